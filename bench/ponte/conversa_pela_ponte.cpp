// Runs once by hand: `bench_conversa_pela_ponte [cache folder]`. For the real
// llama-server of the cache on teste-minimo and teste-medio, a streamed chat
// of 256 tokens asked by the stand-in phone (tools/ponte/celular.py):
//  - over the LAN bridge (sealed "sse" frames), beside the same body sent
//    straight to llama-server by a bare client (the stand-in phone's own
//    plain request, run beside the engine);
//  - through the account stand-in's relay, beside the same bare client;
// As root, the computer's side runs in a network namespace of its own and the
// phone in a second one joined to it by a veth: at home at 10.77.0.2 to the
// bridge on 10.77.0.1, away from a public-range test address to the relay
// stand-in listening on the computer's; elsewhere (or when namespaces cannot
// be made here) everything runs on the loopback, and the output says which.
// the time to the first content piece and the pieces per second after it,
// with the ratios to the bare client (the bridge gathers pieces for up to
// 60 ms, the expected first-piece difference); and the share of the window
// thread's time spent busy while the phone streams over the LAN. The relay
// stand-in runs on this thread too, so it is left out of the busy share.
// No figure is asserted.
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "ia_local/motor_local.h"
#include "ia_local/ponte/ponte_do_pc.h"
#include "support/rede_de_dois_aparelhos.h"
#include "tools/servico/servico_da_conta.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

constexpr int kVezes = 7;
const char *const kModelos[] = {"teste-minimo", "teste-medio"};
// Set in the computer's namespace: the phone's namespace.
const char *const kNsDoCelular = "VEXORA_NS_DO_CELULAR";

int portaLivre() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

double mediana(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The stand-in phone, one command and one answer a line, awaited on the
// event loop so the bridge keeps answering it.
class Celular {
public:
  explicit Celular(const QString &namespaceDeRede = {}) {
    if (namespaceDeRede.isEmpty()) _p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VEXORA_CELULAR)});
    else
      _p.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), namespaceDeRede,
                                      QStringLiteral("/usr/bin/python3"), QStringLiteral(VEXORA_CELULAR)});
    _p.waitForStarted(10000);
  }
  ~Celular() {
    _p.closeWriteChannel();
    if (!_p.waitForFinished(5000)) _p.kill();
  }
  QCoro::Task<Json> operator()(Json comando) {
    _p.write(QByteArray::fromStdString(json::texto(comando)) + '\n');
    while (!_p.canReadLine() && _p.state() == QProcess::Running)
      co_await qCoro(&_p, &QProcess::readyReadStandardOutput, std::chrono::seconds(120));
    co_return json::ler(QString::fromUtf8(_p.readLine())).value_or(Json::object());
  }

private:
  QProcess _p;
};

// CPU time of the calling thread: the window thread's busy time, since it
// burns none while it waits for events.
qint64 cpuDaThread() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct Medidas {
  std::vector<double> primeiro, porSegundo;
  void somar(const Json &r) {
    if (!r.value("primeiro", Json()).is_number()) return;
    primeiro.push_back(r["primeiro"].get<double>());
    porSegundo.push_back(r.value("porSegundo", 0.0));
  }
};

void imprimir(const char *nome, const char *via, const Medidas &a, const Medidas &direto) {
  std::printf("%s %s: primeiro pedaço %.1f ms (direto %.1f ms, ÷direto %.2f, +%.1f ms); pedaços/s %.0f (direto %.0f, "
              "÷direto %.2f)\n",
              nome, via, mediana(a.primeiro), mediana(direto.primeiro),
              mediana(a.primeiro) / std::max(0.001, mediana(direto.primeiro)),
              mediana(a.primeiro) - mediana(direto.primeiro), mediana(a.porSegundo), mediana(direto.porSegundo),
              mediana(a.porSegundo) / std::max(0.001, mediana(direto.porSegundo)));
}

QCoro::Task<bool> ate(std::function<bool()> cond) {
  for (int i = 0; i < 3000 && !cond(); ++i) co_await QCoro::sleepFor(std::chrono::milliseconds(10));
  co_return cond();
}

// The phone's commands, made outside the coroutine (GCC cannot keep a
// braced list of literals in a coroutine's frame).
Json comando(const char *cmd) { return Json{{"cmd", cmd}}; }
Json conectarEm(const QString &endereco, quint16 porta) {
  return Json{{"cmd", "conectar"}, {"endereco", json::u8(endereco)}, {"porta", porta}};
}
Json parear(const QString &qr) { return Json{{"cmd", "parear"}, {"qr", json::u8(qr)}, {"id", "cel-1"}, {"nome", "Banco"}}; }
Json ola() { return Json{{"cmd", "ola"}, {"id", "cel-1"}}; }
Json pelaNuvem(const QString &base, const QString &chave) {
  return Json{{"cmd", "nuvem"}, {"base", json::u8(base)}, {"chave", json::u8(chave)}, {"canal", "k1"}};
}
Json corpoDoChat() {
  return Json{{"stream", true}, {"max_tokens", 256}, {"ignore_eos", true},
              {"messages", Json::array({{{"role", "user"}, {"content", "olá"}}})}};
}
Json direto(const MotorLocal &motor, const QString &apelido) {
  Json c{{"cmd", "direto"}, {"url", json::u8(motor.baseUrl() + QStringLiteral("/chat/completions"))},
         {"chave", json::u8(motor.chave)}, {"corpo", corpoDoChat()}};
  c["corpo"]["model"] = json::u8(apelido);
  return c;
}
Json pelaPonte() { return Json{{"cmd", "medir"}, {"objeto", {{"op", "zade"}, {"id", "c1"}, {"corpo", corpoDoChat()}}}}; }

// `ns` empty: all on the loopback; else the phone's namespace, this process
// being in the computer's.
QCoro::Task<int> medir(QString cache, QString ns) {
  const bool emCasa = !ns.isEmpty();
  std::printf("%s\n", emCasa ? "celular em outro namespace de rede (10.77.0.2; fora de casa 203.0.113.7), "
                                "o computador em 10.77.0.1"
                              : "tudo no loopback (sem namespaces de rede aqui)");
  const QString servidor = QDir(cache).filePath(QStringLiteral("llama-server"));
  if (!QFileInfo(servidor).isExecutable()) {
    std::fprintf(stderr, "llama-server não está em %s: rode scripts/setup\n", qPrintable(cache));
    co_return 1;
  }
  ServicoDaConta servico;
  // Open to the phone's namespace; the computer reaches it on the loopback.
  servico.ouvir(0, emCasa ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(QHostAddress::LocalHost));
  const QString baseDoCelular =
      emCasa ? QStringLiteral("http://%1:%2/v1").arg(RedeDeDoisAparelhos::kForaA).arg(servico.porta()) : servico.baseUrl();
  const QString chaveDaConta = servico.criarConta(QStringLiteral("ana@exemplo.com"), QStringLiteral("s"));
  for (const char *nome : kModelos) {
    const QString apelido = QString::fromLatin1(nome);
    MotorLocal motor;
    motor.ambiente.insert(QStringLiteral("VEXORA_LLAMA_SERVER"), servidor);
    motor.acharPorta = [] { return portaLivre(); };
    const PedidoDoMotor pedido{QDir(cache).filePath(apelido + QStringLiteral(".gguf")), apelido, 0, 8192, 2};
    co_await motor.ligar(pedido);
    if (motor.estado != EstadoDoMotor::ligado) {
      std::fprintf(stderr, "%s: o motor não ligou: %s\n", nome, qPrintable(motor.mensagem));
      co_return 1;
    }
    QTemporaryDir pasta;
    Store store(pasta.filePath(QStringLiteral("dados")), std::make_shared<CofreEmMemoria>());
    co_await store.init();
    PonteDoPc::Ajustes ajustes;
    ajustes.endereco = emCasa ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(QHostAddress::LocalHost);
    ajustes.portaTcp = 0;
    ajustes.portaDescoberta = 0;
    const CredencialDaConta credencial{servico.baseUrl(), chaveDaConta};
    PonteDoPc ponte(
        [&] { return MotorParaPonte{QStringLiteral("ligado"), QUrl(motor.baseUrl()), motor.chave, apelido}; },
        [credencial]() -> QCoro::Task<std::optional<CredencialDaConta>> { co_return credencial; }, &store, ajustes);
    co_await ponte.carregar(pasta.filePath(QStringLiteral("ia_local")));
    co_await ponte.definirUsarNoCelular(true, true);
    if (!co_await ate([&] { return ponte.nuvemConectada(); })) {
      std::fprintf(stderr, "o repasse não conectou\n");
      co_return 1;
    }

    // The phone, and the bare client beside the engine.
    Celular celular(ns), cliente;
    const Json conectar =
        conectarEm(emCasa ? RedeDeDoisAparelhos::kEnderecoA : QStringLiteral("127.0.0.1"), *ponte.portaEmUso());
    co_await celular(conectar);
    const ConviteDaPonte convite = co_await ponte.novoConvite();
    co_await celular(parear(convite.paraQr()));
    co_await celular(comando("fechar"));
    co_await celular(conectar);
    if (!(co_await celular(ola())).contains("estado")) {
      std::fprintf(stderr, "o celular não entrou\n");
      co_return 1;
    }
    const Json aoMotor = direto(motor, apelido), pelaPonteAoMotor = pelaPonte();

    Medidas lan, lanDireto, nuvem, nuvemDireto;
    co_await cliente(aoMotor);  // the engine warmed up
    QElapsedTimer duracao;
    qint64 tempoMedido = 0, ocupado = 0;
    for (int i = 0; i < kVezes; ++i) {
      duracao.start();
      const qint64 cpu = cpuDaThread();
      lan.somar(co_await celular(pelaPonteAoMotor));
      ocupado += cpuDaThread() - cpu;
      tempoMedido += duracao.nsecsElapsed();
      lanDireto.somar(co_await cliente(aoMotor));
    }
    const double fatia = tempoMedido ? 100.0 * double(ocupado) / double(tempoMedido) : 0;

    co_await celular(comando("fechar"));
    co_await celular(pelaNuvem(baseDoCelular, chaveDaConta));
    if (!(co_await celular(ola())).contains("estado")) {
      std::fprintf(stderr, "o celular não entrou pelo repasse\n");
      co_return 1;
    }
    for (int i = 0; i < kVezes; ++i) {
      nuvem.somar(co_await celular(pelaPonteAoMotor));
      nuvemDireto.somar(co_await cliente(aoMotor));
    }
    imprimir(nome, "pela rede de casa", lan, lanDireto);
    imprimir(nome, "pelo repasse da conta", nuvem, nuvemDireto);
    std::printf("%s: a thread da janela ocupada %.1f%% do tempo enquanto o celular recebe pela rede de casa\n", nome,
                fatia);
    co_await ponte.encerrar();
    co_await motor.desligar();
  }
  co_return 0;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QString cache = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  if (cache.isEmpty()) cache = QStringLiteral(VEXORA_CACHE_DO_MOTOR);
  QString ns = qEnvironmentVariable(kNsDoCelular);
  if (ns.isEmpty() && ::geteuid() == 0) {
    // This program again inside the computer's namespace, the phone's named.
    RedeDeDoisAparelhos rede;
    QString porque;
    if (rede.montar(&porque) && rede.montarForaDeCasa(&porque)) {
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QString::fromLatin1(kNsDoCelular), rede.b);
      QProcess pc;
      pc.setProcessEnvironment(env);
      pc.setProcessChannelMode(QProcess::ForwardedChannels);
      pc.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), rede.a,
                                      QCoreApplication::applicationFilePath(), cache});
      if (!pc.waitForFinished(1800000)) {
        pc.kill();
        pc.waitForFinished(3000);
        std::fprintf(stderr, "a medida nos namespaces não terminou em 30 min\n");
        return 1;
      }
      return pc.exitStatus() == QProcess::NormalExit ? pc.exitCode() : 1;
    }
    std::fprintf(stderr, "sem namespaces de rede aqui (%s): no loopback\n", qPrintable(porque));
  }
  int rc = 1;
  QTimer::singleShot(0, [&] {
    [](QString c, QString n, int &saida) -> QCoro::Task<void> {
      saida = co_await medir(c, n);
      QCoreApplication::quit();
    }(cache, ns, rc);
  });
  app.exec();
  return rc;
}
