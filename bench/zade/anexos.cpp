// Forty documents made by LibreOffice (PDF, docx, xlsx, pptx, 1 to 5 MB)
// attached in one pick in the real chat page: the time to the last chip and
// the UI thread's longest stall while they are read, beside the same bytes
// read by `Documentos::lerBytes` in a plain loop (the limit) and beside the
// same window idle for as long. The window is asked for a frame every 16 ms
// in both. Prints the ratios. Run under a display (xvfb-run) with
// QSG_RENDER_LOOP=basic; needs soffice.
#include "core/documentos/documentos.h"
#include "ui/modulos_qml.h"
#include "ui/zade/anexos.h"
#include "ui/zade/servicos_do_zade.h"
#include "ui/zade/zade_page.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>
#include "../esperar_ate.h"

namespace {

// Main sets this from its QTemporaryDir before anything is written. The sources, the converted
// files, the copies, the LibreOffice profile and the library folder all lie under it.
QString pasta;

void escrever(const QString &nome, const QByteArray &b) {
  QFile f(pasta + QLatin1Char('/') + nome);
  f.open(QIODevice::WriteOnly);
  f.write(b);
}

// A picture of noise: what no compression shrinks, so a few of them give
// the documents their megabytes (each its own: a repeated picture is stored
// once).
QByteArray ruido(int largura, int altura, quint32 semente) {
  // RGB32 holds one 32-bit word per pixel, which is why a row can be filled through a quint32
  // pointer. The generator is seeded by the caller, so the same seed gives the same picture on
  // every run.
  QImage img(largura, altura, QImage::Format_RGB32);
  QRandomGenerator r(semente);
  for (int y = 0; y < altura; ++y) {
    auto *linha = reinterpret_cast<quint32 *>(img.scanLine(y));
    // RGB32 expects the top byte to be 0xff, so the random word is forced opaque: 0x00123456
    // becomes 0xff123456.
    for (int x = 0; x < largura; ++x) linha[x] = r.generate() | 0xff000000u;
  }
  QByteArray png;
  QBuffer b(&png);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  // The flat OpenDocument sources carry pictures as text inside office:binary-data, hence base64.
  // A 900 by 600 picture has 1,620,000 bytes of colour, which comes to a little over 2.1 MB of
  // text.
  return png.toBase64();
}

QByteArray paragrafos(int n) {
  QByteArray t;
  for (int i = 0; i < n; ++i)
    t += "<text:p>Parágrafo " + QByteArray::number(i) +
         " do relatório trimestral: vendas, custos, prazos e a lista de pendências da equipe.</text:p>\n";
  return t;
}

// Both flat sources open with these namespaces. The trailing space matters: the office:mimetype
// attribute is appended straight after it.
const QByteArray kNomes =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
    "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.2\" ";

QByteArray imagem(const QByteArray &b64, const char *x, const char *y) {
  return QByteArray("<draw:frame text:anchor-type=\"as-char\" svg:x=\"") + x + "\" svg:y=\"" + y +
         "\" svg:width=\"12cm\" svg:height=\"7cm\"><draw:image><office:binary-data>" + b64 +
         "</office:binary-data></draw:image></draw:frame>";
}

// The four kinds, each made once by LibreOffice from a flat source of ours
// and copied ten times under names of their own.
QStringList fazerDocumentos() {
  QByteArray odt = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document " + kNomes +
                   "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>\n" +
                   paragrafos(400);
  // The seeds are 0 to 2 here and 10 to 12 in the slides, so no picture repeats. The text comes to
  // 400 + 3 * 200 = 1000 paragraphs, with the numbering starting again at 0 in each block.
  for (int i = 0; i < 3; ++i) odt += "<text:p>" + imagem(ruido(900, 600, quint32(i)), "0cm", "0cm") + "</text:p>\n" + paragrafos(200);
  odt += "</office:text></office:body></office:document>\n";
  escrever(QStringLiteral("relatorio.fodt"), odt);
  QByteArray odp = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document " + kNomes +
                   "office:mimetype=\"application/vnd.oasis.opendocument.presentation\"><office:body>"
                   "<office:presentation>\n";
  for (int i = 0; i < 3; ++i)
    odp += "<draw:page draw:name=\"s" + QByteArray::number(i) +
           "\"><draw:frame svg:x=\"1cm\" svg:y=\"1cm\" svg:width=\"24cm\" svg:height=\"3cm\"><draw:text-box>"
           "<text:p>Slide " + QByteArray::number(i) + ": metas, riscos e próximos passos</text:p></draw:text-box>"
           "</draw:frame>" + imagem(ruido(900, 600, quint32(10 + i)), "1cm", "5cm") + "</draw:page>\n";
  odp += "</office:presentation></office:body></office:document>\n";
  escrever(QStringLiteral("apresentacao.fodp"), odp);
  QByteArray csv = "mes;regiao;vendas;custo;margem\n";
  QRandomGenerator r(11);
  // The month column cycles from 1 to 12 and the other columns are random, which keeps the sheet
  // from shrinking to almost nothing when it is compressed. QByteArray::number ignores the locale,
  // so the decimal mark is always a point and never clashes with the semicolons.
  for (int i = 0; i < 60000; ++i)
    csv += QByteArray::number(i % 12 + 1) + ";R" + QByteArray::number(r.bounded(40)) + ";" +
           QByteArray::number(r.bounded(1000000)) + ";" + QByteArray::number(r.bounded(800000)) + ";" +
           QByteArray::number(r.generateDouble(), 'f', 6) + "\n";
  escrever(QStringLiteral("planilha.csv"), csv);

  const auto converter = [](const QString &formato, const QStringList &fontes) {
    QProcess p;
    p.setWorkingDirectory(pasta);
    p.start(QStringLiteral("soffice"), QStringList{QStringLiteral("--headless"),
                                                   QStringLiteral("-env:UserInstallation=file://") + pasta +
                                                       QStringLiteral("/perfil"),
                                                   QStringLiteral("--convert-to"), formato,
                                                   QStringLiteral("--outdir"), pasta} +
                                           fontes);
    // The conversions run one after the other, each given up to ten minutes. The outcome is not
    // read here; the size check further down tells whether the file was made.
    p.waitForFinished(600000);
  };
  converter(QStringLiteral("docx"), {QStringLiteral("relatorio.fodt")});
  converter(QStringLiteral("pdf"), {QStringLiteral("relatorio.fodt")});
  converter(QStringLiteral("pptx"), {QStringLiteral("apresentacao.fodp")});
  converter(QStringLiteral("xlsx:Calc MS Excel 2007 XML"),
            {QStringLiteral("--infilter=CSV:59,34,76,1"), QStringLiteral("planilha.csv")});

  QStringList escolhidos;
  for (const QString &feito : {QStringLiteral("relatorio.docx"), QStringLiteral("relatorio.pdf"),
                               QStringLiteral("apresentacao.pptx"), QStringLiteral("planilha.xlsx")}) {
    const QString origem = pasta + QLatin1Char('/') + feito;
    const qint64 tamanho = QFileInfo(origem).size();
    // QFileInfo gives size 0 for a file that does not exist, so this catches both a missing and an
    // empty result. The empty list returned makes main stop, since it insists on 40 paths.
    if (tamanho <= 0) {
      std::fprintf(stderr, "o LibreOffice não fez %s\n", qPrintable(feito));
      return {};
    }
    std::printf("%-18s %6.2f MB\n", qPrintable(feito), double(tamanho) / (1024 * 1024));
    QDir().mkpath(pasta + QStringLiteral("/escolha"));
    for (int i = 0; i < 10; ++i) {
      // The number in front makes each name unique, from 0-relatorio.docx to 9-relatorio.docx.
      // Four kinds times ten copies give the 40 paths, grouped by kind.
      const QString copia = pasta + QStringLiteral("/escolha/") + QString::number(i) + QLatin1Char('-') + feito;
      QFile::copy(origem, copia);
      escolhidos << copia;
    }
  }
  return escolhidos;
}

struct Medida {
  // All are in milliseconds. The two frame figures are gaps between the ends of successive frames,
  // not the time spent drawing one.
  double ms = 0, maiorParada = 0, maiorQuadro = 0, quadroMediano = 0;
  // This counts gaps, so N frames drawn give N - 1.
  int quadros = 0;
};

// Until `pronto` says so: the longest gap of a 1 ms timer (the UI thread's
// stall) and the frames the window drew on a 16 ms request.
Medida medir(QQuickWindow *janela, const std::function<bool()> &pronto) {
  Medida m;
  QElapsedTimer relogio;
  relogio.start();
  std::vector<double> quadros;
  // The -1 means no frame has been seen, so the first one only sets the starting point. The tick
  // starts at 0 instead, so a stall between the start of the clock and the first tick is counted
  // too.
  qint64 ultimoQuadro = -1, ultimoTique = 0;
  // The direct connection takes the time at the moment the signal is emitted, on the emitting
  // thread. With the basic render loop that is the UI thread, so `quadros` and `ultimoQuadro` need
  // no lock; a threaded render loop would break this.
  auto c = QObject::connect(janela, &QQuickWindow::afterFrameEnd, janela, [&] {
    const qint64 agora = relogio.nsecsElapsed();
    if (ultimoQuadro >= 0) quadros.push_back((agora - ultimoQuadro) / 1e6);
    ultimoQuadro = agora;
  }, Qt::DirectConnection);
  QTimer tique;
  tique.setTimerType(Qt::PreciseTimer);
  tique.setInterval(1);
  QObject::connect(&tique, &QTimer::timeout, [&] {
    const qint64 agora = relogio.nsecsElapsed();
    // A blocked event loop delivers no ticks, so the gap shows how long it was held: ticks at 5.0
    // and 42.5 ms record a stall of 37.5 ms. Only the largest is kept.
    m.maiorParada = std::max(m.maiorParada, (agora - ultimoTique) / 1e6);
    ultimoTique = agora;
  });
  QTimer pedirQuadro;
  pedirQuadro.setInterval(16);
  // A window with nothing to change draws no frames, so each is asked for. This gives the idle
  // window frames to compare with.
  QObject::connect(&pedirQuadro, &QTimer::timeout, janela, [janela] { janela->update(); });
  tique.start();
  pedirQuadro.start();
  // The limit is a whole day, so in practice it is `pronto` that ends the wait.
  esperarAte(pronto, 24 * 3600 * 1000);
  m.ms = relogio.nsecsElapsed() / 1e6;
  // The slot holds references to locals of this function while the window lives on and is measured
  // again, so it must be disconnected before returning. The timers are locals and stop by
  // themselves.
  QObject::disconnect(c);
  m.quadros = int(quadros.size());
  if (!quadros.empty()) {
    std::sort(quadros.begin(), quadros.end());
    // After sorting, this is the middle gap, or the upper of the two middle ones: with four gaps
    // it takes the third. With no gaps the frame figures stay at 0.
    m.quadroMediano = quadros[quadros.size() / 2];
    m.maiorQuadro = quadros.back();
  }
  return m;
}

void imprimir(const char *nome, const Medida &m) {
  std::printf("%-26s %8.0f ms  maior parada da UI %7.1f ms  quadros %5d  mediano %6.1f ms  maior %7.1f ms\n", nome,
              m.ms, m.maiorParada, m.quadros, m.quadroMediano, m.maiorQuadro);
}

} // namespace

int main(int argc, char **argv) {
  // Qt Quick reads this when it chooses its render loop, so it has to be set before any window
  // exists.
  qputenv("QSG_RENDER_LOOP", "basic");
  QGuiApplication app(argc, argv);
  QTemporaryDir raiz;
  pasta = raiz.path();
  const QStringList escolhidos = fazerDocumentos();
  if (escolhidos.size() != 40) return 1;

  // The limit: each file's bytes read to text one after the other.
  QElapsedTimer t;
  // The timed loop includes opening and reading the files, not just the extraction of text. It
  // runs before the window is created, so no drawing shares the thread with it.
  t.start();
  qint64 caracteres = 0;
  for (const QString &c : escolhidos) {
    QFile f(c);
    f.open(QIODevice::ReadOnly);
    caracteres += Documentos::lerBytes(f.readAll(), QFileInfo(c).fileName()).texto.size();
  }
  const double msDoLimite = t.nsecsElapsed() / 1e6;

  Conversation conversa;
  conversa.id = QStringLiteral("c1");
  GanchosDoZade &g = ServicosDoZade::instance().ganchos;
  // The hooks refer to `conversa` and `escolhidos` in main, which must therefore outlive every
  // call the page makes to them.
  g.estado.conversaAtual = [&] { return std::optional<Conversation>(conversa); };
  g.estado.configurado = [] { return true; };
  anexos::Vizinhos &v = anexos::vizinhos();
  // This stands in for the file dialog: the coroutine finishes without suspending and hands over
  // all 40 paths as a single pick.
  v.escolherArquivos = [&]() -> QCoro::Task<QStringList> { co_return QStringList(escolhidos); };
  const QString biblioteca = pasta + QStringLiteral("/biblioteca");
  QDir().mkpath(biblioteca);
  v.pastaDosDocumentos = [biblioteca] { return biblioteca; };

  // The engine is declared before the window so that it is destroyed after it, as objects created
  // from QML need their engine while they live.
  QQmlEngine motor;
  prepararMotorQml(motor);
  QQmlComponent c(&motor);
  c.setData(QByteArray("import QtQuick\nimport QtQuick.Window\nimport Vexora.Zade\n"
                       "Window { width: 1280; height: 800; visible: true\n"
                       "  ZadePage { anchors.fill: parent } }"),
            QUrl(QStringLiteral("qrc:/bench/Janela.qml")));
  // The result is null both when the QML fails to load and when its root is not a window.
  std::unique_ptr<QQuickWindow> janela(qobject_cast<QQuickWindow *>(c.create()));
  if (!janela) {
    std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
    return 1;
  }
  // The page gets a second and a half of event processing, so that loading and the first frames
  // weigh less on the measurement.
  QElapsedTimer espera;
  espera.start();
  while (espera.elapsed() < 1500) app.processEvents();
  auto *pagina = janela->findChild<QQuickItem *>(QStringLiteral("ZadePage"));
  auto *estado = pagina ? pagina->property("estado").value<ZadePageState *>() : nullptr;
  if (!estado) {
    std::fprintf(stderr, "a página não tem estado\n");
    return 1;
  }

  estado->anexarArquivos();
  // The wait ends when the page lists 40 pending attachments. That says nothing of whether their
  // text was read, so the parts marked `lido` are counted separately below.
  const Medida anexando = medir(janela.get(), [estado] { return estado->anexosPendentes().size() >= 40; });
  qint64 lidos = 0;
  for (const ContentPart &p : estado->anexosPendentes()) lidos += p.lido ? 1 : 0;
  const double duracao = anexando.ms;
  QElapsedTimer parado;
  parado.start();
  // The idle run lasts as long as the attaching did, because a longer sample has more chances of
  // catching a long gap and the two maxima would not compare.
  const Medida ociosa = medir(janela.get(), [&parado, duracao] { return parado.elapsed() >= qint64(duracao); });

  std::printf("40 documentos (%lld lidos), %lld caracteres de texto\n", lidos, caracteres);
  imprimir("anexando pela página", anexando);
  imprimir("janela ociosa", ociosa);
  std::printf("%-26s %8.0f ms\n", "lerBytes num laço (limite)", msDoLimite);
  // The floors of 1.0 and 0.1 ms keep the divisions away from zero, as when the idle window
  // recorded no gap between frames. A longest stall of 30 ms against 1.5 ms idle prints as 20.00.
  std::printf("razões: até o último chip / limite %.2f; maior parada anexando / ociosa %.2f; maior quadro anexando / "
              "ocioso %.2f\n",
              duracao / std::max(1.0, msDoLimite), anexando.maiorParada / std::max(0.1, ociosa.maiorParada),
              anexando.maiorQuadro / std::max(0.1, ociosa.maiorQuadro));
  return 0;
}
