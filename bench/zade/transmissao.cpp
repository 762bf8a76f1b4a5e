// A 2,000-line markdown answer streamed at 50 pieces a second into a
// conversation of 1,000 messages, in the real chat page: frame times
// (median, p95), the UI thread's busy share and resident memory; beside the
// same window idle (redrawn at the same rate) and beside the whole text set
// at once in one plain Text (the limit). Prints the ratios, of the medians
// with --benchmark_repetitions=N. Run under a display (xvfb-run) with
// QSG_RENDER_LOOP=basic.
//
// Each of the three runs is a process of its own, so that one run's memory
// is not counted in the next. A frame is timed from the window's update
// request to the end of the frame: polishing (where text is laid out) is
// part of it.
#include "ui/modulos_qml.h"
#include "ui/zade/servicos_do_zade.h"

#include <QProcess>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace {

QString resposta() {
  QString t;
  int linha = 0;
  for (int secao = 0; linha < 2000; ++secao) {
    t += QStringLiteral("## Seção %1\n\n").arg(secao);
    t += QStringLiteral("Um parágrafo com **negrito**, *itálico*, `código` e um [link](https://example.com/%1).\n\n").arg(secao);
    t += QStringLiteral("- item um\n- item dois com `x`\n  1. aninhado\n  2. outro\n\n");
    t += QStringLiteral("| coluna | valor |\n|---|---:|\n");
    for (int r = 0; r < 4; ++r) t += QStringLiteral("| c%1 | %2 |\n").arg(r).arg(r * secao);
    t += QStringLiteral("\n```cpp\n");
    for (int c = 0; c < 8; ++c) t += QStringLiteral("int v%1 = f(%1); // comentário\n").arg(c);
    t += QStringLiteral("```\n\n");
    linha += 2 + 2 + 5 + 7 + 11;
  }
  return t;
}

Message mensagem(int i, const QString &papel, const QString &texto, const QString &status = QStringLiteral("completed")) {
  Message m;
  m.id = QStringLiteral("m%1").arg(i);
  m.conversationId = QStringLiteral("c1");
  m.role = papel;
  m.status = status;
  m.createdAt = 1'760'000'000'000 + i * 1000;
  m.updatedAt = m.createdAt;
  ContentPart p;
  p.texto = texto;
  m.parts = {p};
  return m;
}

struct Medida {
  double mediana = 0, p95 = 0, ocupado = 0, rssMb = 0;
  int quadros = 0;
};

double rssMb() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> campos = f.readAll().split(' ');
  return campos.size() > 1 ? campos[1].toDouble() * 4096 / (1024 * 1024) : 0;
}

// Milliseconds of processor time the calling (UI) thread has used.
double cpuDaThread() {
#if defined(Q_OS_UNIX)
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
#else
  return 0;
#endif
}

// The start of a frame: the update request the render loop answers by
// polishing, synchronising and drawing.
class InicioDoQuadro : public QObject {
public:
  InicioDoQuadro(QElapsedTimer &relogio) : _relogio(relogio) {}
  qint64 inicio = -1;

protected:
  bool eventFilter(QObject *o, QEvent *e) override {
    if (e->type() == QEvent::UpdateRequest && inicio < 0) inicio = _relogio.nsecsElapsed();
    return QObject::eventFilter(o, e);
  }

private:
  QElapsedTimer &_relogio;
};

// Runs `passo` on a 20 ms clock until `vezes` steps are due, and measures
// the frames and the processor time of the UI thread over the wall time.
Medida medir(QQuickWindow *janela, int vezes, const std::function<void(int)> &passo) {
  std::vector<double> quadros;
  QElapsedTimer relogio;
  relogio.start();
  InicioDoQuadro inicio(relogio);
  janela->installEventFilter(&inicio);
  auto c1 = QObject::connect(janela, &QQuickWindow::beforeFrameBegin, janela, [&] {
    if (inicio.inicio < 0) inicio.inicio = relogio.nsecsElapsed();
  }, Qt::DirectConnection);
  auto c2 = QObject::connect(janela, &QQuickWindow::afterFrameEnd, janela, [&] {
    if (inicio.inicio >= 0) quadros.push_back((relogio.nsecsElapsed() - inicio.inicio) / 1e6);
    inicio.inicio = -1;
  }, Qt::DirectConnection);
  const double cpuNoComeco = cpuDaThread();
  const qint64 comeco = relogio.nsecsElapsed();
  QEventLoop laco;
  int n = 0;
  QTimer t;
  t.setTimerType(Qt::PreciseTimer);
  t.setInterval(20);
  // The pieces arrive on the clock, 50 a second, whether the window keeps
  // up or not: a late tick applies every piece due by then.
  QObject::connect(&t, &QTimer::timeout, [&] {
    const int devido = int((relogio.nsecsElapsed() - comeco) / 20'000'000) + 1;
    if (n >= vezes) {
      t.stop();
      QTimer::singleShot(200, &laco, &QEventLoop::quit);
      return;
    }
    n = std::min(vezes, devido);
    passo(n - 1);
  });
  t.start();
  laco.exec();
  const double total = (relogio.nsecsElapsed() - comeco) / 1e6;
  janela->removeEventFilter(&inicio);
  QObject::disconnect(c1);
  QObject::disconnect(c2);
  Medida m;
  m.quadros = int(quadros.size());
  if (!quadros.empty()) {
    std::sort(quadros.begin(), quadros.end());
    m.mediana = quadros[quadros.size() / 2];
    m.p95 = quadros[std::min(quadros.size() - 1, size_t(quadros.size() * 0.95))];
  }
  m.ocupado = (cpuDaThread() - cpuNoComeco) / total;
  m.rssMb = rssMb();
  return m;
}

void imprimir(const char *nome, const Medida &m) {
  std::printf("%-28s quadros %5d  mediana %7.2f ms  p95 %7.2f ms  UI ocupada %5.1f%%  RSS %7.1f MB\n", nome, m.quadros,
              m.mediana, m.p95, m.ocupado * 100, m.rssMb);
}

void razoes(const char *nome, const Medida &a, const Medida &b) {
  std::printf("razões %-20s mediana %.2f  p95 %.2f  UI ocupada %.2f  RSS %.2f\n", nome,
              a.mediana / std::max(0.01, b.mediana), a.p95 / std::max(0.01, b.p95), a.ocupado / std::max(0.001, b.ocupado),
              a.rssMb / std::max(0.1, b.rssMb));
}

// One run as its own process: the line it prints, read back.
std::optional<Medida> rodarFase(const char *fase, double *msDoLimite) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fase"), QString::fromLatin1(fase)});
  if (!p.waitForFinished(300000) || p.exitCode() != 0) return std::nullopt;
  for (const QByteArray &l : p.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> c = l.trimmed().split(' ');
    if (c.size() == 7 && c[0] == "medida") {
      Medida m;
      m.quadros = c[1].toInt();
      m.mediana = c[2].toDouble();
      m.p95 = c[3].toDouble();
      m.ocupado = c[4].toDouble();
      m.rssMb = c[5].toDouble();
      if (msDoLimite) *msDoLimite = c[6].toDouble();
      return m;
    }
  }
  return std::nullopt;
}

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Each figure's median over the runs.
Medida medianaDe(const std::vector<Medida> &v) {
  auto de = [&](double Medida::*campo) {
    std::vector<double> x;
    for (const Medida &m : v) x.push_back(m.*campo);
    return mediana(x);
  };
  Medida m;
  m.mediana = de(&Medida::mediana);
  m.p95 = de(&Medida::p95);
  m.ocupado = de(&Medida::ocupado);
  m.rssMb = de(&Medida::rssMb);
  std::vector<double> q;
  for (const Medida &x : v) q.push_back(x.quadros);
  m.quadros = int(mediana(q));
  return m;
}

// `repeticoes` runs of each phase, interleaved so that a change in the
// machine's load touches all three alike; the medians are compared.
int comparar(int repeticoes) {
  std::vector<Medida> paradas, transmitindos, limites;
  std::vector<double> msDosLimites;
  for (int i = 0; i < repeticoes; ++i) {
    double msDoLimite = 0;
    const auto parada = rodarFase("parada", nullptr);
    const auto transmitindo = rodarFase("transmitindo", nullptr);
    const auto noLimite = rodarFase("limite", &msDoLimite);
    if (!parada || !transmitindo || !noLimite) {
      std::fprintf(stderr, "uma das medidas falhou\n");
      return 1;
    }
    paradas.push_back(*parada);
    transmitindos.push_back(*transmitindo);
    limites.push_back(*noLimite);
    msDosLimites.push_back(msDoLimite);
  }
  const auto parada = std::optional<Medida>(medianaDe(paradas));
  const auto transmitindo = std::optional<Medida>(medianaDe(transmitindos));
  const auto noLimite = std::optional<Medida>(medianaDe(limites));
  const double msDoLimite = mediana(msDosLimites);
  std::printf("Resposta de %lld caracteres em 500 pedaços, 50 por segundo, sobre 1.000 mensagens%s\n",
              qint64(resposta().size()),
              repeticoes > 1 ? qPrintable(QStringLiteral(" (medianas de %1 rodadas)").arg(repeticoes)) : "");
  imprimir("janela parada", *parada);
  imprimir("transmitindo", *transmitindo);
  imprimir("limite (um Text simples)", *noLimite);
  std::printf("texto inteiro no Text simples: %.1f ms\n", msDoLimite);
  razoes("transmitindo/parada", *transmitindo, *parada);
  razoes("transmitindo/limite", *transmitindo, *noLimite);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QSG_RENDER_LOOP", "basic");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int f = int(args.indexOf(QStringLiteral("--fase")));
  if (f < 0 || f + 1 >= args.size()) {
    // The same flag as the other benchmarks' (Google Benchmark's).
    int repeticoes = 1;
    for (const QString &a : args)
      if (a.startsWith(QStringLiteral("--benchmark_repetitions=")))
        repeticoes = std::max(1, a.section(u'=', 1).toInt());
    return comparar(repeticoes);
  }
  const QString fase = args.at(f + 1);

  QList<Message> mensagens;
  for (int i = 0; i < 1000; ++i)
    mensagens << mensagem(i, i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                          i % 2 ? QStringLiteral("Resposta **%1** com uma lista:\n\n- um\n- dois\n").arg(i)
                                : QStringLiteral("Pergunta número %1?").arg(i));
  bool gerando = false;
  std::optional<QString> viva;
  GanchosDoZade &g = ServicosDoZade::instance().ganchos;
  Conversation conversa;
  conversa.id = QStringLiteral("c1");
  const bool limiteSo = fase == u"limite";
  if (!limiteSo) {
    g.estado.conversaAtual = [&] { return std::optional<Conversation>(conversa); };
    g.estado.mensagens = [&] { return mensagens; };
    g.estado.mensagemEmStreaming = [&] { return viva; };
    g.estado.gerando = [&] { return gerando; };
    g.estado.configurado = [] { return true; };
  }

  QQmlEngine motor;
  prepararMotorQml(motor);
  QQmlComponent c(&motor);
  // The limit's window holds only the plain Text, so that its memory is the
  // text's alone.
  c.setData(limiteSo ? QByteArray("import QtQuick\nimport QtQuick.Window\n"
                                  "Window { width: 1280; height: 800; visible: true\n"
                                  "  Flickable { anchors.fill: parent; contentHeight: limite.height\n"
                                  "    Text { id: limite; objectName: \"limite\"; width: parent.width; wrapMode: Text.Wrap; "
                                  "textFormat: Text.PlainText } } }")
                     : QByteArray("import QtQuick\nimport QtQuick.Window\nimport Vexora.Zade\n"
                                  "Window { width: 1280; height: 800; visible: true\n"
                                  "  ZadePage { anchors.fill: parent } }"),
            QUrl(QStringLiteral("qrc:/bench/Janela.qml")));
  std::unique_ptr<QQuickWindow> janela(qobject_cast<QQuickWindow *>(c.create()));
  if (!janela) {
    std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
    return 1;
  }
  QElapsedTimer espera;
  espera.start();
  while (espera.elapsed() < 1500) app.processEvents();

  const QString texto = resposta();
  const int pedacos = 500;  // ten seconds at 50 a second
  const qsizetype tamanho = (texto.size() + pedacos - 1) / pedacos;
  Medida m;
  double msDoLimite = 0;
  if (fase == u"parada") {
    m = medir(janela.get(), pedacos, [&](int) { janela->update(); });
  } else if (fase == u"transmitindo") {
    mensagens << mensagem(1000, QStringLiteral("user"), QStringLiteral("Escreva o documento inteiro."));
    mensagens << mensagem(1001, QStringLiteral("assistant"), QString(), QStringLiteral("streaming"));
    viva = QStringLiteral("m1001");
    gerando = true;
    ServicosDoZade::instance().notificar();
    m = medir(janela.get(), pedacos, [&](int i) {
      mensagens.last().parts.first().texto = texto.left(std::min(texto.size(), (i + 1) * tamanho));
      mensagens.last().updatedAt += 20;
      ServicosDoZade::instance().notificar();
    });
  } else {
    auto *limite = janela->findChild<QQuickItem *>(QStringLiteral("limite"));
    QElapsedTimer definir;
    definir.start();
    limite->setProperty("text", texto);
    limite->polish();
    app.processEvents();
    msDoLimite = definir.nsecsElapsed() / 1e6;
    m = medir(janela.get(), pedacos, [&](int) { janela->update(); });
  }
  std::printf("medida %d %.3f %.3f %.4f %.1f %.1f\n", m.quadros, m.mediana, m.p95, m.ocupado, m.rssMb, msDoLimite);
  return 0;
}
