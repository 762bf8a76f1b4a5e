// The composer's 16 MiB attachment and the conversation list's messenger
// section: reading, base64 and the upload to the stand-in beside curl
// posting the same JSON body from a file, with the peak resident growth
// against the file's size; and the section over 50,000 stored
// conversations with one event every 100 ms, the UI thread's own processor
// time per event open beside collapsed. Prints the ratios.
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "medidas_de_tela.h"
#include "mensagens/mensageiros.h"
#include "mensagens/mensagens_api.h"
#include "mensagens/mensagens_estado.h"
#include "status_do_processo.h"
#include "tools/servico/mensageiro_falso.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/mensageiro/secao_de_mensagens.h"
#include "ui/modulos_qml.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <malloc.h>
#include <sys/resource.h>

namespace {

// Unset, non-numeric or negative values come out as 1, so the division below never meets zero. A
// scale of 10 gives 5,000 conversations.
const int kEscala = std::max(1, qEnvironmentVariableIntValue("MENSAGEIRO_BENCH_ESCALA"));
const int kConversas = 50'000 / kEscala;
const QString kConta = QStringLiteral("whatsapp:1");

// Wraps the awaitable in a task, which `esperar` hands to `QCoro::waitFor`. The parameter is taken
// by value so that the coroutine's frame owns it while suspended.
template <typename T> QCoro::Task<T> tarefa(Pendente<T> p) { co_return co_await p; }
template <typename T> T esperar(Pendente<T> &&p) { return QCoro::waitFor(tarefa<T>(std::move(p))); }
template <typename T> T esperar(QCoro::Task<T> &&t) { return QCoro::waitFor(std::move(t)); }
QCoro::Task<QString> texto(QString s) { co_return s; }

// The UI thread's own processor time, in milliseconds.
double cpuDoFio() {
  // RUSAGE_THREAD counts the calling thread alone, so this has to be called on the UI thread, and
  // work done by the store's worker stays out. One second plus 250,000 µs gives 1,250 ms.
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The peak resident set since the last reset, in MB.
double picoMb() { return statusMb("VmHWM:"); }
// Writing 5 to clear_refs makes Linux set VmHWM back to the current resident size. If the file
// can't be opened the old peak stands, and `picoMb` still reports it.
void zerarPico() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

MensagemMsg mensagem(const QString &conversa, const QString &id, qint64 ts) {
  MensagemMsg m;
  m.contaId = kConta;
  m.conversaId = conversa;
  m.id = id;
  m.ts = ts;
  m.origem = QStringLiteral("webhook");
  m.texto = QStringLiteral("Olá, queria saber do pedido que fiz ontem");
  return m;
}

} // namespace

int main(int argc, char **argv) {
  // Set before the application object exists, because Qt picks its platform plugin while
  // constructing it.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Line buffering matters in the child: its stdout is a pipe, and it enters the event loop right
  // after printing. With full buffering the parent would wait for a line that stays in the buffer.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QGuiApplication app(argc, argv);
  QTemporaryDir pasta;

  // ---- the 16 MiB attachment --------------------------------------------------------------
  // The stand-in in a child process of its own: its memory is not ours.
  if (argc > 1 && qstrcmp(argv[1], "--servidor") == 0) {
    // Static, so the timer's lambda below can name it without a capture.
    static ServicoDaConta servico;
    servico.ouvir();
    const QString chave = servico.criarConta(QStringLiteral("ana@exemplo.com"), QStringLiteral("senha"), QStringLiteral("Ana"));
    servico.mensageiro().definirContas(servico.idDe(chave),
                                       QJsonArray{QJsonObject{{QStringLiteral("id"), kConta},
                                                              {QStringLiteral("canal"), QStringLiteral("generico")},
                                                              {QStringLiteral("papel"), QStringLiteral("dono")}}});
    // Only the last upload is kept.
    QObject::connect(&servico, &QObject::destroyed, [] {});
    // Each 50 ms tick drops at most one upload, the oldest, and stops at one left, so two can be
    // held for a moment.
    QTimer limpeza;
    QObject::connect(&limpeza, &QTimer::timeout, [] {
      if (servico.mensageiro().anexos.size() > 1) servico.mensageiro().anexos.removeFirst();
    });
    limpeza.start(50);
    // The parent splits this line on spaces and expects exactly three fields: address, key and
    // account id, in that order.
    std::printf("%s %s %s\n", qPrintable(servico.baseUrl()), qPrintable(chave), qPrintable(servico.idDe(chave)));
    return app.exec();
  }
  // Runs this same program again in its server role and waits for one full line, or for the child
  // to stop running.
  QProcess filho;
  filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--servidor")});
  filho.waitForStarted(10000);
  while (!filho.canReadLine() && filho.state() == QProcess::Running) filho.waitForReadyRead(100);
  const QStringList linha = QString::fromUtf8(filho.readLine()).trimmed().split(u' ');
  // A child that died or never started leaves an empty line, which splits into one empty field and
  // ends here.
  if (linha.size() != 3) {
    std::fprintf(stderr, "o serviço não começou\n");
    return 1;
  }
  const QString baseUrl = linha[0], chave = linha[1], eu = linha[2];
  GanchosDoMensageiro &g = MensagensApi::ganchos();
  // The hooks hold their own copies of the child's address, key and id, and must be in place
  // before the first send.
  g.minhaConta = [eu]() -> std::optional<QString> { return eu; };
  g.provedor = [baseUrl]() -> std::optional<GanchosDoMensageiro::Provedor> {
    return GanchosDoMensageiro::Provedor{QStringLiteral("casa"), baseUrl};
  };
  g.chaveDe = [chave](QString) { return texto(chave); };
  const QString arquivo = pasta.filePath(QStringLiteral("anexo.bin"));
  {
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    QByteArray bloco(1 << 20, '\0');
    for (int i = 0; i < 16; ++i) {
      // The pattern shifts with the block: byte 2 of block 1 is 131 + 14 = 145, while in block 0
      // it is 14.
      for (int j = 0; j < bloco.size(); ++j) bloco[j] = char((i * 131 + j * 7) & 0xFF);
      f.write(bloco);
    }
  }
  // The scope above has closed the file, so its size is final: 16,777,216 bytes give 16.0.
  const double tamanhoMb = QFileInfo(arquivo).size() / 1048576.0;
  ContaMensageiro conta;
  conta.dados = Json{{"id", kConta.toStdString()}, {"canal", "generico"}, {"papel", "dono"}};
  const std::shared_ptr<Mensageiro> m = Mensageiros::de(QStringLiteral("generico"));
  auto enviar = [&] {
    // Read afresh on each call, since the measured time is meant to include reading the file.
    QFile f(arquivo);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.read(qint64(16) << 20);
    esperar(m->enviarAnexo(conta, QStringLiteral("5511900000000"), bytes, QStringLiteral("ap"), QStringLiteral("Segue"),
                           QStringLiteral("application/octet-stream"), QStringLiteral("anexo.bin"), false));
  };
  enviar();  // the connection and the stand-in's first answer
  // Each send's own peak, from what is resident once freed memory is
  // handed back: what the allocator keeps of the send before is not its.
  double cresce = 0;
  const double nosso = bancada::vezes(5, [&] {
    malloc_trim(0);
    // The order counts: trim, take the baseline, then reset the peak, so that `picoMb() - antes`
    // covers this send alone.
    const double antes = rssMb();
    zerarPico();
    QElapsedTimer t;
    t.start();
    enviar();
    const double ms = t.nsecsElapsed() / 1e6;
    // Taken after `ms`, so reading the process status isn't timed. The largest growth of the five
    // rounds is kept, while the time is their median.
    cresce = std::max(cresce, picoMb() - antes);
    return ms;
  });
  // curl with the same body, already written to a file.
  const QString corpo = pasta.filePath(QStringLiteral("corpo.json"));
  {
    QFile f(arquivo);
    f.open(QIODevice::ReadOnly);
    // Built once, outside the timing: curl only posts it, while our side encodes in every round.
    // Base64 turns the 16,777,216 bytes into 22,369,624 characters.
    const Json j{{"dados", f.readAll().toBase64().toStdString()}, {"tipo", "application/octet-stream"}, {"nome", "anexo.bin"},
                 {"legenda", "Segue"}, {"aparelho", "ap"}};
    QFile c(corpo);
    c.open(QIODevice::WriteOnly);
    c.write(QByteArray::fromStdString(j.dump()));
  }
  // The account id holds a colon, so it is percent-encoded: `whatsapp:1` becomes `whatsapp%3A1`.
  const QString url = baseUrl + QStringLiteral("/qb/mensagens/conta/") + QString::fromLatin1(QUrl::toPercentEncoding(kConta)) +
                      QStringLiteral("/conversa/5511900000000/anexo");
  const double curl = bancada::vezes(5, [&] {
    QElapsedTimer t;
    t.start();
    QProcess p;
    // Each round pays for starting curl and opening a new connection. The empty `Expect:` header
    // stops curl from asking for a 100-continue before sending a large body.
    p.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-X"),
                                     QStringLiteral("POST"), QStringLiteral("-H"), QStringLiteral("Authorization: Bearer ") + chave,
                                     QStringLiteral("-H"), QStringLiteral("Content-Type: application/json"),
                                     QStringLiteral("-H"), QStringLiteral("Expect:"),
                                     QStringLiteral("--data-binary"), QStringLiteral("@") + corpo, url});
    p.waitForFinished(60000);
    return t.nsecsElapsed() / 1e6;
  });
  bancada::razao("anexo de 16 MiB: leitura, base64 e envio (meta até 2.00x)", nosso, curl);
  std::printf("[bench] pico de memória durante o envio: %.1f MB a mais para um arquivo de %.1f MB, razão %.2fx (meta abaixo de 4.00x)\n",
              cresce, tamanhoMb, cresce / tamanhoMb);

  // ---- the list's section over 50,000 conversations -------------------------------------------
  auto cofre = std::make_shared<CofreEmMemoria>();
  Store store(pasta.path(), cofre);
  esperar(store.init());
  MensagensEstado::Opcoes o;
  // The state's options carry a pointer to `store`, so `store` is declared before `dono` and
  // outlives it.
  o.lugar = LugarDoBanco{pasta.filePath(QStringLiteral("mensagens")), {&store}};
  auto dono = std::make_unique<MensagensEstado>(o);
  MensagensEstado &estado = *dono;
  estado.contas = {conta};
  MensagensEstado::instance() = &estado;
  std::shared_ptr<BancoMensagens> b = esperar(estado.banco());
  std::fprintf(stderr, "[bench] enchendo %d conversas…\n", kConversas);
  // Puts every stored message in the past: the newest is 1,001 seconds old, so the events sent
  // later, stamped from now on, are newer than all of them.
  const qint64 base = QDateTime::currentSecsSinceEpoch() - kConversas - 1000;
  for (int c = 0; c < kConversas; ++c) {
    if (c % 1000 == 0) esperar(b->comecarLote());
    const QString id = QStringLiteral("55119%1").arg(c, 8, 10, QLatin1Char('0'));
    esperar(b->gravarMensagem(mensagem(id, QStringLiteral("m%1").arg(c), base + c), {}, QStringLiteral("Cliente %1").arg(c)));
    // The second condition closes a short last batch: a scale of 7 gives 7,142 conversations, and
    // the batch opened at 7,000 ends at 7,141.
    if (c % 1000 == 999 || c == kConversas - 1) esperar(b->concluirLote());
  }
  bool recolhida = false;
  // Captures the local by reference, so `medir` switches the section's state by changing the
  // variable before it creates the window.
  SecaoDeMensagens::ganchos().lerRecolhida = [&recolhida] { return recolhida; };
  QQmlEngine motor;
  prepararMotorQml(motor);
  auto medir = [&](bool fechada) {
    recolhida = fechada;
    QQmlComponent c(&motor);
    // With MENSAGEIRO_BENCH_SEM_QUADROS set the window is never shown, which leaves the cost of
    // drawing out of the figures.
    c.setData(QByteArray("import QtQuick\nimport Vexora.Mensageiro\nWindow { width: 320; height: 800; visible: ") +
                  (qEnvironmentVariableIsSet("MENSAGEIRO_BENCH_SEM_QUADROS") ? "false" : "true") + "\n"
              " SecaoMensagens { width: 300 } }\n",
              QUrl(QStringLiteral("qrc:/bancada/Janela.qml")));
    std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow *>(c.create()));
    QElapsedTimer r;
    r.start();
    {
      // Gives the section 1.5 seconds to load and draw before the processor time is first read, so
      // startup isn't charged to the events.
      QEventLoop laco;
      QTimer::singleShot(1500, &laco, &QEventLoop::quit);
      laco.exec();
    }
    const int eventos = 30;
    const qint64 agora = QDateTime::currentSecsSinceEpoch();
    const double cpu0 = cpuDoFio();
    for (int i = 0; i < eventos; ++i) {
      // The id follows the filling loop's format, so events land on stored conversations: the
      // highest, 29 × 37 = 1,073, exists while `kConversas` is above it. `fechada` goes into the
      // message id as 1 or 0, which keeps the second pass from repeating the first one's ids.
      esperar(b->gravarMensagem(mensagem(QStringLiteral("55119%1").arg(i * 37, 8, 10, QLatin1Char('0')),
                                         QStringLiteral("e%1-%2").arg(fechada).arg(i), agora + i),
                                {}));
      // Each event is one more unread message, as the state counts it: the
      // header shows the new total open or collapsed.
      ++estado.naoLidas;
      estado.avisarMudanca();
      // Asleep between events: only the work of each counts.
      QEventLoop laco;
      QTimer::singleShot(100, &laco, &QEventLoop::quit);
      laco.exec();
    }
    // Includes this thread's share of writing each message, which both passes pay alike.
    return (cpuDoFio() - cpu0) / eventos;
  };
  const double fechada = medir(true);
  const double aberta = medir(false);
  bancada::razao(qPrintable(QStringLiteral("seção de mensagens sobre %1 conversas, tempo do fio da tela por evento, aberta "
                                           "contra recolhida (meta até 1.50x)")
                                .arg(kConversas)),
                 aberta, fechada);
  // Teardown runs from the outside in: the global pointer goes first, then this function's share
  // of the store, then the state, and only then is the store closed.
  MensagensEstado::instance() = nullptr;
  // The reloads still on the store's worker end before the program does.
  b.reset();
  dono.reset();
  esperar(BancoMensagens::fechar());
  // The child sits in its event loop with no exit of its own, so it is killed, then waited for so
  // that `filho` isn't destroyed while it runs.
  filho.kill();
  filho.waitForFinished(5000);
  return 0;
}
