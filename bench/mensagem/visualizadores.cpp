// The viewers beside the plain way of showing the same thing (the limit):
// the file viewer's code, markdown and sheet views opening a 5 MB file, to
// their first frame and to the frame where the body is laid out, beside a
// bare TextEdit given the same text; the lightbox's first frame with a
// 24-megapixel JPEG beside a bare Image of it; the citation rewrite of a
// 2,000-line answer with 50 sources beside md4c's parse of the same text.
// Prints the ratios.
#include "../medidas_de_tela.h"
#include "ui/mensagem/citacoes.h"
#include "ui/modulos_qml.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQmlContext>
#include <QTemporaryDir>
#include <cstdio>
#include <md4c.h>

namespace {

// Milliseconds to the first frame that shows `primeiro`, and to the first
// that shows `completo`.
std::pair<double, double> doisQuadros(QQmlEngine &motor, const QByteArray &qml, const QString &primeiro,
                                      const QString &completo) {
  // The clock starts before the QML is compiled, so both times take in parsing, object creation
  // and rendering, not just the wait for a frame.
  QElapsedTimer relogio;
  relogio.start();
  QQmlComponent c(&motor);
  c.setData(qml, QUrl(QStringLiteral("qrc:/bancada/Janela.qml")));
  // create() gives null when the QML has errors, and the cast gives null when the root isn't a
  // window. Either way the caller gets {0, 0}, the same zeros that mean a name was never seen.
  std::unique_ptr<QQuickWindow> janela(qobject_cast<QQuickWindow *>(c.create()));
  if (!janela) {
    std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
    return {0, 0};
  }
  // Zero means "not seen yet". The handler below writes each time once, at the first swapped frame
  // where the name is found, and later frames leave it alone.
  double a = 0, b = 0;
  // The window is also the context object, so the handler runs on the window's own thread even if
  // the signal comes from a render thread. That lets it walk the item tree while the loop below is
  // pumping events.
  QObject::connect(janela.get(), &QQuickWindow::frameSwapped, janela.get(), [&] {
    const double agora = relogio.nsecsElapsed() / 1e6;
    if (a == 0 && bancada::achar(janela->contentItem(), primeiro)) a = agora;
    if (b == 0 && bancada::achar(janela->contentItem(), completo)) b = agora;
  });
  janela->show();
  while ((a == 0 || b == 0) && relogio.elapsed() < 120'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // After 120 s without the body the time is reported as missing and b goes back as 0, while a may
  // still hold a valid first frame.
  if (b == 0) std::fprintf(stderr, "sem %s em %lld ms\n", qPrintable(completo), relogio.elapsed());
  return {a, b};
}

// The window's closing brace is added here, so corpo must have balanced braces of its own. The
// header already imports Controls and Vexora.Mensagem for it.
QByteArray janelaCom(const QString &corpo) {
  return (QStringLiteral("import QtQuick\nimport QtQuick.Controls\nimport Vexora.Mensagem\n"
                         "ApplicationWindow { width: 1000; height: 760; visible: true\n") + corpo + u'}').toUtf8();
}

// A short write counts as failure. The file is closed when f goes out of scope, so the bytes are
// handed over before the caller opens the same path.
bool gravar(const QString &caminho, const QByteArray &b) {
  QFile f(caminho);
  return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

QByteArray cincoMb(const QByteArray &linha) {
  QByteArray r;
  // 5 << 20 is 5,242,880 bytes. The loop stops at the first line that reaches it, so the result
  // may run over by part of a line. The counter makes each line differ: the first row of the sheet
  // is "nome,valor,nota,mais,0" plus a newline, 23 bytes.
  r.reserve(5 << 20);
  for (int i = 0; r.size() < (5 << 20); ++i) r += linha + QByteArray::number(i) + '\n';
  return r;
}

} // namespace

int main(int argc, char **argv) {
  // Qt picks its platform plugin while the application object is built, so this must come first. A
  // platform already set in the environment wins over offscreen.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);
  // One engine serves every case, and it keeps the QML types it has loaded. The order of cases
  // therefore matters: the first one also pays for loading types that later ones find ready.
  QQmlEngine motor;
  prepararMotorQml(motor);
  QTemporaryDir pasta;

  // The viewer: code, markdown and a sheet of 5 MB each.
  const struct {
    // corpo is the object name whose appearance marks the body as laid out. It differs by kind of
    // file, so a new entry needs the name its own view uses.
    const char *nome, *rotulo, *corpo;
    QByteArray conteudo;
  } arquivos[] = {
      {"grande.cpp", "código de 5 MB", "visualizador-codigo", cincoMb("int valor = calcular(x, y); // linha ")},
      {"grande.md", "markdown de 5 MB", "corpoDoVisualizador-markdown", cincoMb("Um parágrafo com **negrito** e `código` número ")},
      {"grande.csv", "planilha de 5 MB", "visualizador-planilha", cincoMb("nome,valor,nota,mais,")},
  };
  for (const auto &a : arquivos) {
    const QString caminho = pasta.filePath(QString::fromLatin1(a.nome));
    if (!gravar(caminho, a.conteudo)) return 1;
    // The two-argument form of arg() fills both places in one pass, so a percent sign in the path
    // can't be taken for a placeholder.
    const QByteArray nosso = janelaCom(QStringLiteral("VisualizadorArquivo { anchors.fill: parent; arquivo: ({caminho: \"%1\", nome: \"%2\"}) }")
                                            .arg(caminho, QString::fromLatin1(a.nome)));
    const auto [primeiro, completo] = doisQuadros(motor, nosso, QStringLiteral("visualizadorArquivo"), QString::fromLatin1(a.corpo));
    // Set after the viewer has been timed and before the baseline is built: the conversion from
    // UTF-8 stays out of both times, and textoDoLimite already exists when the TextEdit binds to
    // it.
    motor.rootContext()->setContextProperty(QStringLiteral("textoDoLimite"), QString::fromUtf8(a.conteudo));
    const QByteArray limite = janelaCom(QStringLiteral("ScrollView { anchors.fill: parent; TextEdit { objectName: \"limite\"; text: textoDoLimite; readOnly: true } }"));
    const double lim = bancada::primeiroQuadro(motor, limite, QStringLiteral("limite"));
    std::printf("[bench] visualizador, %s: primeiro quadro %.1f ms, corpo pronto %.1f ms\n", a.rotulo, primeiro, completo);
    const QByteArray rotulo = QByteArray("visualizador ") + a.rotulo + " (corpo pronto) / TextEdit";
    // Only the body time enters the ratio, as the TextEdit has its whole text from the start. The
    // viewer's first frame is just printed.
    bancada::razao(rotulo.constData(), completo, lim);
  }

  // The lightbox with a 24-megapixel JPEG.
  {
    // 6000 x 4000 is 24,000,000 pixels, about 96 MB at four bytes each before compression.
    QImage foto(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < foto.height(); ++y) {
      auto *l = reinterpret_cast<QRgb *>(foto.scanLine(y));
      // The three channels change at different rates, so the JPEG isn't one flat colour. At x =
      // 300, y = 10 the pixel is (44, 10, 54).
      for (int x = 0; x < foto.width(); ++x) l[x] = qRgb(x % 256, y % 256, (x + y) % 256);
    }
    const QString jpeg = pasta.filePath(QStringLiteral("foto.jpg"));
    if (!foto.save(jpeg, "JPEG", 90)) return 1;
    const double nosso = bancada::vezes(3, [&] {
      // The extra Item takes the awaited name only once the lightbox is open and its frame item
      // reports "pronta". pronto() walks the children recursively, and since it runs inside a
      // binding, the properties it reads bring it back when they change.
      const QByteArray qml = janelaCom(QStringLiteral(
          "LightboxDeImagens { id: l; fontes: [\"%1\"]; Component.onCompleted: open() }\n"
          "Item { objectName: l.opened && l.contentItem && pronto(l.contentItem) ? \"lightboxPronto\" : \"\"; "
          "function pronto(i) { if (i.objectName === \"quadroDoLightbox\" && i.estado === \"pronta\") return true; "
          "for (let k = 0; k < i.children.length; ++k) if (pronto(i.children[k])) return true; return false } }\n").arg(jpeg));
      return bancada::primeiroQuadro(motor, qml, QStringLiteral("lightboxPronto"));
    });
    const double limite = bancada::vezes(3, [&] {
      // The name stays empty until the image is decoded, so a frame without the picture can't end
      // the timing. cache: false makes each repeat decode the file again.
      const QByteArray qml = janelaCom(QStringLiteral(
          "Image { objectName: status === Image.Ready ? \"imagemPronta\" : \"\"; anchors.fill: parent; "
          "fillMode: Image.PreserveAspectFit; asynchronous: true; cache: false; source: \"file:%1\" }").arg(jpeg));
      return bancada::primeiroQuadro(motor, qml, QStringLiteral("imagemPronta"));
    });
    bancada::razao("lightbox, JPEG de 24 MP / Image", nosso, limite);
  }

  // Citations: 50 sources cited along a 2,000-line answer.
  {
    QList<WebSource> fontes;
    for (int i = 1; i <= 50; ++i) {
      WebSource f;
      f.title = QStringLiteral("Fonte %1").arg(i);
      f.link = QStringLiteral("https://exemplo%1.com/artigo?id=%1").arg(i);
      f.siteName = QStringLiteral("Exemplo %1").arg(i);
      fontes << f;
    }
    QString texto;
    for (int l = 0; l < 2000; ++l)
      texto += QStringLiteral("Linha %1 com um fato citado [%2] e outro [%3], mais texto corrido.\n")
                   .arg(l).arg(l % 50 + 1).arg((l * 7) % 50 + 1);
    // Converted outside the timed part, so the md4c figure holds parsing alone.
    const QByteArray utf8 = texto.toUtf8();
    const double nosso = bancada::vezes(9, [&] {
      QElapsedTimer t;
      t.start();
      const QString r = citacoes::markdownComCitacoesInline(texto, fontes);
      // Reading the result keeps the call in use, and an empty answer shows up as 0 ms.
      return r.isEmpty() ? 0.0 : t.nsecsElapsed() / 1e6;
    });
    const double limite = bancada::vezes(9, [&] {
      QElapsedTimer t;
      t.start();
      // Zeroing the struct sets abi_version to 0, which md4c requires. The callbacks return 0
      // because any other value would stop the parse early, and they do no work, so only the
      // parser is timed.
      MD_PARSER p{};
      p.flags = MD_FLAG_TABLES;
      p.enter_block = [](MD_BLOCKTYPE, void *, void *) { return 0; };
      p.leave_block = [](MD_BLOCKTYPE, void *, void *) { return 0; };
      p.enter_span = [](MD_SPANTYPE, void *, void *) { return 0; };
      p.leave_span = [](MD_SPANTYPE, void *, void *) { return 0; };
      p.text = [](MD_TEXTTYPE, const MD_CHAR *, MD_SIZE, void *) { return 0; };
      md_parse(utf8.constData(), MD_SIZE(utf8.size()), &p, nullptr);
      return t.nsecsElapsed() / 1e6;
    });
    bancada::razao("citações de 2.000 linhas e 50 fontes / md4c", nosso, limite);
  }
  return 0;
}
