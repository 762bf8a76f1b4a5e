// The agent's work cards in the real chat page:
// - a conversation of 1,000 messages whose 500 answers each carry 20 actions
//   (10 of them edits with their diffs), an execution record and its edits
//   card, scrolled end to end with the cards closed and then open: frame
//   times (p50, p95) and resident memory, beside the same conversation with
//   its actions and records stripped (the limit);
// - the diff view of a 100,000-line diff: creation to the first frame that
//   shows it, beside a plain Text of the same text (the limit).
// Each scroll runs in a process of its own, so that one side's memory is not
// counted in the other's. Prints the ratios.
// Run by hand: ./build/bench/zade/bench_zade_cartoes (under xvfb-run for a
// real display; offscreen otherwise).
#include "bench/medidas_de_tela.h"
#include "bench/status_do_processo.h"
#include "ui/modulos_qml.h"
#include "ui/zade/estado_das_sanfonas.h"
#include "ui/zade/servicos_do_zade.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int kMensagens = 1000;
constexpr int kAcoes = 20;
constexpr int kEdicoes = 10;
constexpr int kLinhasDoDiff = 100'000;
// Each step moves 240 of the window's 800 pixels, so successive positions overlap and part of the
// content stays on screen from one frame to the next.
constexpr double kPasso = 240;  // pixels a frame

// `linhas` counts body lines only. The two file headers and one hunk header per 40 body lines come
// on top: 8 gives 11 lines in all, and 100,000 gives 102,502.
QString diffDe(int linhas, int semente) {
  QString t = QStringLiteral("--- a/src/arquivo%1.cpp\n+++ b/src/arquivo%1.cpp\n").arg(semente);
  for (int i = 0; i < linhas; ++i) {
    if (i % 40 == 0) t += QStringLiteral("@@ -%1,40 +%1,40 @@\n").arg(i + 1);
    const int k = i % 3;
    t += (k == 0 ? u'-' : k == 1 ? u'+' : u' ') + QStringLiteral("  int valor%1 = calcular(%1, %2); // linha\n").arg(i).arg(semente);
  }
  return t;
}

// Parity decides the role: even indexes are the user's requests, odd ones the answers. `comAcoes`
// changes neither text, id nor times, so the two sides of the comparison differ only in the
// actions and the execution record.
Message mensagem(int i, bool comAcoes) {
  Message m;
  m.id = QStringLiteral("m%1").arg(i);
  m.conversationId = QStringLiteral("c1");
  m.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
  m.status = QStringLiteral("completed");
  m.createdAt = 1'760'000'000'000 + i * 1000;
  m.updatedAt = m.createdAt;
  ContentPart p;
  p.texto = i % 2 ? QStringLiteral("Pronto: mudei os arquivos do pedido %1 e rodei os testes.").arg(i)
                  : QStringLiteral("Arrume o módulo %1, por favor.").arg(i);
  m.parts = {p};
  if (!(i % 2) || !comAcoes) return m;
  for (int a = 0; a < kAcoes; ++a) {
    AcaoDaIa acao;
    acao.aposTexto = 0;
    // Actions 0 to 9 are edits, each with a small diff. Of 10 to 19, the odd ones are file reads
    // and the even ones commands, five of each.
    if (a < kEdicoes) {
      acao.ferramenta = QStringLiteral("editar_arquivo");
      acao.detalhe = QStringLiteral("/tmp/projeto/src/arquivo%1.cpp").arg(a);
      acao.rotulo = QStringLiteral("Editou src/arquivo%1.cpp").arg(a);
      acao.diferenca = QStringLiteral("+4 -2");
      acao.diff = diffDe(8, a);
    } else {
      acao.ferramenta = a % 2 ? QStringLiteral("ler_arquivo") : QStringLiteral("executar_comando");
      acao.detalhe = QStringLiteral("/tmp/projeto/src/outro%1.cpp").arg(a);
      acao.rotulo = a % 2 ? QStringLiteral("Leu src/outro%1.cpp").arg(a) : QStringLiteral("Rodou npm test");
      acao.saida = QStringLiteral("ok\n");
    }
    m.acoes << acao;
  }
  ExecucaoDaTarefa e;
  e.etapa = QStringLiteral("concluida");
  e.pedido = QStringLiteral("Arrume o módulo %1").arg(i);
  e.criterios = {QStringLiteral("Os testes passam")};
  e.evidencias = {QStringLiteral("OK · npm test")};
  e.pendencias = {QStringLiteral("Revisar o estilo")};
  RegistroDoDiario d;
  d.rotulo = QStringLiteral("Editou src/arquivo0.cpp");
  d.estado = QStringLiteral("preservada");
  e.diario = {d};
  m.execucao = e;
  return m;
}

// Takes the vector by value, so sorting leaves the caller's order alone. The rank is rounded to
// the nearest sample rather than interpolated: with 100 samples, p = 0.95 gives 94.05 + 0.5, cut
// to index 94. An empty vector gives 0, and the min keeps the index inside the vector.
double percentil(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// The figures of one scroll. They travel from the child process to its parent as a line of text,
// so a new field has to be added both to the printf in `rolarUmLado` and to the sscanf in
// `rolarEmOutroProcesso`.
struct Rolagem {
  double p50 = 0, p95 = 0, mb = 0;
  int quadros = 0;
};

// One scroll in this process: "limite" (actions stripped), "fechados" or
// "abertos"; prints its figures on one line for the caller.
int rolarUmLado(const QString &lado) {
  // Only "limite" strips the actions. "fechados" has no branch of its own: it is the full
  // conversation with no card state written.
  const bool comAcoes = lado != u"limite";
  QList<Message> mensagens;
  for (int i = 0; i < kMensagens; ++i) mensagens << mensagem(i, comAcoes);
  // The open state is written before the page is created, under keys made of the message id and a
  // suffix, such as "m1#tarefa". That makes three keys for each of the 500 answers.
  if (lado == u"abertos")
    for (const Message &m : mensagens)
      if (m.role == u"assistant")
        for (const char *s : {"#tarefa", "#arquivos", "#ferramentas-0"})
          EstadoDasSanfonas::grava(m.id + QLatin1String(s), true);
  Conversation conversa;
  conversa.id = QStringLiteral("c1");
  // The hooks capture `conversa` and `mensagens` by reference, so both must outlive the window
  // that reads them. They are declared before the engine and the window, and locals are destroyed
  // in reverse order.
  GanchosDoZade &g = ServicosDoZade::instance().ganchos;
  g.estado.conversaAtual = [&] { return std::optional<Conversation>(conversa); };
  g.estado.mensagens = [&] { return mensagens; };
  g.estado.mensagemEmStreaming = [] { return std::optional<QString>(); };
  g.estado.gerando = [] { return false; };
  g.estado.configurado = [] { return true; };

  QQmlEngine motor;
  prepararMotorQml(motor);
  QQmlComponent c(&motor);
  c.setData("import QtQuick\nimport QtQuick.Window\nimport Vexora.Zade\n"
            "Window { width: 1280; height: 800; visible: true\n  ZadePage { anchors.fill: parent } }",
            QUrl(QStringLiteral("qrc:/bench/Janela.qml")));
  // The cast gives null both when the QML fails to load and when its root is not a window, so one
  // test covers the two cases. Declared after the engine, the window is destroyed before it.
  std::unique_ptr<QQuickWindow> janela(qobject_cast<QQuickWindow *>(c.create()));
  if (!janela) {
    std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
    return 1;
  }
  QElapsedTimer espera;
  espera.start();
  QQuickItem *lista = nullptr;
  // The loop runs for the full three seconds even once the list is found, which keeps the page's
  // loading and first layouts out of the frame times.
  while (espera.elapsed() < 3000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!lista) lista = bancada::achar(janela->contentItem(), QStringLiteral("listaDeMensagens"));
  }
  if (!lista) {
    std::fprintf(stderr, "sem a lista de mensagens\n");
    return 1;
  }
  // The list follows the newest message: start from the top.
  lista->setProperty("contentY", lista->property("originY"));
  // Handles the events caused by the jump to the top before the first step is timed.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();

  std::vector<double> tempos;
  QElapsedTimer quadro;
  bool fim = false;
  // `passo` and the frameSwapped handler drive each other: a step starts the clock and moves the
  // list, the swap records the time and queues the next step. One step is therefore in flight at a
  // time, and the scroll goes as fast as frames come out. At the end of the list `passo` sets
  // `fim` and moves nothing.
  auto passo = [&] {
    if (lista->property("atYEnd").toBool()) {
      fim = true;
      return;
    }
    quadro.start();
    lista->setProperty("contentY", lista->property("contentY").toDouble() + kPasso);
  };
  QObject::connect(janela.get(), &QQuickWindow::frameSwapped, janela.get(), [&] {
    // The clock is valid only between a step and its frame, so a swap that no step asked for adds
    // no sample.
    if (fim || !quadro.isValid()) return;
    tempos.push_back(quadro.nsecsElapsed() / 1e6);
    quadro.invalidate();
    // Queued, so the next step runs from the event loop after the current frame has finished, not
    // inside the swap signal.
    QMetaObject::invokeMethod(janela.get(), passo, Qt::QueuedConnection);
  });
  passo();
  // Ten minutes at most, shorter than the fifteen the parent waits. A scroll that stalls can thus
  // still report the frames it got before the parent gives up.
  QElapsedTimer limite;
  limite.start();
  while (!fim && limite.elapsed() < 600'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  Rolagem m;
  m.p50 = percentil(tempos, 0.5);
  m.p95 = percentil(tempos, 0.95);
  m.quadros = int(tempos.size());
  // Read while the window and its list are still alive, so the figure includes what the scroll
  // left in memory.
  m.mb = rssMb();
  std::printf("[medida] %.3f %.3f %d %.1f\n", m.p50, m.p95, m.quadros, m.mb);
  return m.quadros > 0 ? 0 : 1;
}

std::optional<Rolagem> rolarEmOutroProcesso(const char *lado) {
  QProcess p;
  // Error output goes straight to the terminal, which leaves standard output for the line parsed
  // below.
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--rolar"), QString::fromLatin1(lado)});
  // False covers both a child that did not start and one that ran out of time. In the second case
  // the destructor of `p` kills it.
  if (!p.waitForFinished(900'000)) return std::nullopt;
  for (const QByteArray &l : p.readAllStandardOutput().split('\n')) {
    if (!l.startsWith("[medida] ")) continue;
    Rolagem m;
    // Accepted only with all four fields, in the order the child prints them.
    if (std::sscanf(l.constData(), "[medida] %lf %lf %d %lf", &m.p50, &m.p95, &m.quadros, &m.mb) == 4) return m;
  }
  return std::nullopt;
}

// A limit of zero prints a ratio of 0.00x instead of dividing by it. Otherwise 9 ms against 6 ms
// prints 1.50x.
void linha(const char *rotulo, double projeto, double limite, const char *unidade) {
  std::printf("[bench] %s: projeto %.2f %s, limite %.2f %s, razão %.2fx\n", rotulo, projeto, unidade, limite, unidade,
              limite > 0 ? projeto / limite : 0.0);
}

// The diff view against a plain Text, both over the same 100,000 lines: the
// median of 3 rounds each, from creating the window to its first frame.
void diffGrande() {
  QQmlEngine motor;
  prepararMotorQml(motor);
  // Set before either window is created, since both bind to `textoDoDiff`. Sharing one string
  // keeps its generation out of the measured time.
  motor.rootContext()->setContextProperty(QStringLiteral("textoDoDiff"), diffDe(kLinhasDoDiff, 1));
  const double projeto = bancada::vezes(3, [&] {
    return bancada::primeiroQuadro(motor,
                                   "import QtQuick\nimport QtQuick.Window\nimport Vexora.Zade\n"
                                   "Window { width: 1280; height: 800\n"
                                   "  DiffColorido { width: parent.width; texto: textoDoDiff } }",
                                   QStringLiteral("linhasDoDiff"));
  });
  // PlainText is set explicitly, since a Text's default format first inspects the string for rich
  // text.
  const double limite = bancada::vezes(3, [&] {
    return bancada::primeiroQuadro(motor,
                                   "import QtQuick\nimport QtQuick.Window\n"
                                   "Window { width: 1280; height: 800\n"
                                   "  Text { objectName: \"limite\"; width: parent.width; textFormat: Text.PlainText; "
                                   "text: textoDoDiff } }",
                                   QStringLiteral("limite"));
  });
  linha("diff de 100.000 linhas: criação até o primeiro quadro (mediana de 3)", projeto, limite, "ms");
}

} // namespace

int main(int argc, char **argv) {
  // The basic loop draws on the GUI thread, so the frameSwapped handler can touch `tempos` and
  // `quadro` without a lock. It has to be chosen before the first window exists.
  qputenv("QSG_RENDER_LOOP", "basic");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The child's entry: with "--rolar" and a side, the process measures that side alone and exits.
  if (argc > 2 && qstrcmp(argv[1], "--rolar") == 0) return rolarUmLado(QString::fromLocal8Bit(argv[2]));

  // Each call waits for its child to end, so the three sides run one after another and don't
  // compete for the processor.
  const auto limite = rolarEmOutroProcesso("limite");
  const auto fechados = rolarEmOutroProcesso("fechados");
  const auto abertos = rolarEmOutroProcesso("abertos");
  std::printf("[bench] cartões: %d mensagens, %d ações por resposta (%d edições), com registro de execução\n",
              kMensagens, kAcoes, kEdicoes);
  // Every ratio needs the stripped side as its divisor, so one missing side ends the run before
  // the diff is measured.
  if (!limite || !fechados || !abertos) {
    std::printf("[bench] rolagem: um dos lados não rolou\n");
    return 1;
  }
  std::printf("[bench] rolagem de ponta a ponta, %.0f px por quadro: %d quadros fechados, %d abertos, %d sem ações\n",
              kPasso, fechados->quadros, abertos->quadros, limite->quadros);
  linha("cartões fechados, quadro p50", fechados->p50, limite->p50, "ms");
  linha("cartões fechados, quadro p95", fechados->p95, limite->p95, "ms");
  linha("cartões fechados, memória residente", fechados->mb, limite->mb, "MB");
  linha("cartões abertos, quadro p50", abertos->p50, limite->p50, "ms");
  linha("cartões abertos, quadro p95", abertos->p95, limite->p95, "ms");
  linha("cartões abertos, memória residente", abertos->mb, limite->mb, "MB");
  diffGrande();
  return 0;
}
