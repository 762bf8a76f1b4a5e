#include "ia_local/motor_local.h"
#include "ia_local/processo_do_motor.h"
#include "llm/http.h"
#include "support/motor_de_teste.h"
#include "support/rodar.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString servidorReal() { return motorDeTeste::servidor(VEXORA_CACHE_DO_MOTOR); }
QString modeloMinimo() { return motorDeTeste::modelo(VEXORA_CACHE_DO_MOTOR, "teste-minimo"); }
QString motorFalso() { return aoLadoDoTeste(VEXORA_MOTOR_FALSO); }

// Port 0 makes the system pick a free one. The listener closes on return, which leaves the port
// for the server to bind.
int portaLivre() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

// Processes events while it waits, so timers, process signals and coroutines go on; a plain sleep
// would stall the engine under test. Answers false when the time runs out.
template <class F> bool ate(F pronto, int ms = 20000) { return QTest::qWaitFor(pronto, ms); }

// An unreadable file and an empty one both give an empty array, so callers that must tell them
// apart check existence separately.
QByteArray lerArquivo(const QString &caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

PedidoDoMotor pedidoDe(const QString &caminho) {
  PedidoDoMotor p;
  p.caminho = caminho;
  p.apelido = QStringLiteral("teste-minimo");
  p.contexto = 2048;
  p.threads = 1; // a shared machine: one thread answers fastest for this model
  return p;
}

// Runs a start and answers its failure's sentence, empty when it started.
QString ligarEFalha(MotorLocal &m, const PedidoDoMotor &p) {
  try {
    rodar(m.ligar(p));
  } catch (const FalhaDoMotor &f) {
    // Only the engine's own failure becomes a sentence; another kind of exception leaves this
    // helper and fails the test.
    return f.mensagem;
  }
  return {};
}

int status(const QString &url, const QString &chave) {
  PedidoHttp p;
  p.url = QUrl(url);
  // An empty key sends no authorization header at all, which is how the refusal without a key is
  // tested.
  if (!chave.isEmpty()) p.cabecalhos << cabecalho("authorization", "Bearer " + chave.toUtf8());
  auto r = rodar(enviarEmFluxo(p, {}, std::chrono::seconds(10)));
  return r->status();
}

bool vivo(qint64 pid) { return processoDoMotor::identidade(pid).has_value(); }

class Motor : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    motor.pasta = dir.filePath(QStringLiteral("ia_local"));
    // A fresh port for each start keeps these tests off the default port, which another engine on
    // the machine may hold.
    motor.acharPorta = [] { return portaLivre(); };
    QProcessEnvironment a = QProcessEnvironment::systemEnvironment();
    a.insert(QStringLiteral("VEXORA_LLAMA_SERVER"), servidorReal());
    motor.ambiente = a;
  }
  // Also runs after a failed ASSERT, so a server started by the motor does not outlive its test.
  void TearDown() override { rodar(motor.desligar()); }

  void usarFalso(const QString &modo) {
    motor.ambiente.insert(QStringLiteral("VEXORA_LLAMA_SERVER"), motorFalso());
    motor.ambiente.insert(QStringLiteral("VEXORA_MOTOR_FALSO"), modo);
  }
  QString arquivoPid() const { return QDir(motor.pasta).filePath(QStringLiteral("motor.pid")); }

  // Declared before motor so that it is destroyed after it: the folder with the log and the pid
  // file outlasts the object that uses them.
  QTemporaryDir dir;
  MotorLocal motor;
};

} // namespace

TEST(MotorLocalRegras, ArgumentosExatosComESemThreads) {
  // The third and fourth values are the GPU layers and the context, 999 and 8192. The path holds a
  // space and must stay one list element, without quotes.
  PedidoDoMotor p{QStringLiteral("/m/a b.gguf"), QStringLiteral("a-b"), 999, 8192, std::nullopt};
  const QStringList sem = MotorLocal::argumentosDoServidor(p, 39281);
  EXPECT_EQ(sem, (QStringList{"--model", "/m/a b.gguf", "--alias", "a-b", "--host", "127.0.0.1", "--port", "39281",
                              "--ctx-size", "8192", "--n-gpu-layers", "999", "--parallel", "1", "--jinja",
                              "--no-webui"}));
  p.threads = 7;
  const QStringList com = MotorLocal::argumentosDoServidor(p, 5);
  // 16 elements without threads plus the flag and its value; the optional pair goes last, so
  // mid(16) is exactly that pair.
  ASSERT_EQ(com.size(), 18);
  EXPECT_EQ(com.mid(16), (QStringList{"--threads", "7"}));
}

TEST(MotorLocalRegras, VelocidadeDaLinha) {
  // The number wanted is the one before "tokens per second": 81.00 in the first line, not the
  // 12.35 ms per token. The prompt line also contains "eval time" and must be refused, or the
  // speed of reading would pass for that of answering.
  struct Caso {
    const char *linha;
    std::optional<double> v;
  } casos[] = {
      {"eval time = 1234.56 ms / 100 tokens (12.35 ms per token, 81.00 tokens per second)", 81.0},
      {"slot print_timing: id  0 | task 0 |        eval time =    3.61 ms /    20 tokens (    0.19 ms per token,  "
       "5266.08 tokens per second)",
       5266.08},
      {"prompt eval time = 10 ms / 2 tokens ( 5 ms per token, 200.00 tokens per second)", std::nullopt},
      {"eval time = 1 ms, nada mais", std::nullopt},
      {"eval time = ... tokens per second", std::nullopt},
      {"0 tokens per second", std::nullopt},
  };
  for (const Caso &c : casos) EXPECT_EQ(MotorLocal::velocidadeDaLinha(QString::fromUtf8(c.linha)), c.v) << c.linha;
}

TEST(MotorLocalRegras, AmbienteSemVariaveisDoLlamaComAChave) {
  QProcessEnvironment base;
  base.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin"));
  base.insert(QStringLiteral("LLAMA_ARG_TOOLS"), QStringLiteral("all"));
  base.insert(QStringLiteral("LLAMA_ARG_HF_REPO"), QStringLiteral("x/y"));
  base.insert(QStringLiteral("LLAMA_API_KEY"), QStringLiteral("velha"));
  base.insert(QStringLiteral("VEXORA_LLAMA_SERVER"), QStringLiteral("/x"));
  const QProcessEnvironment r = MotorLocal::ambienteDoServidor(base, QStringLiteral("nova"));
  QStringList llama;
  // Variables that begin with LLAMA_ are dropped, since the server would take options from them.
  // VEXORA_LLAMA_SERVER merely contains that text and stays. The old key must give way to the new
  // one.
  for (const QString &k : r.keys())
    if (k.startsWith(u"LLAMA_")) llama << k;
  EXPECT_EQ(llama, QStringList{QStringLiteral("LLAMA_API_KEY")});
  EXPECT_EQ(r.value(QStringLiteral("LLAMA_API_KEY")), QStringLiteral("nova"));
  EXPECT_EQ(r.value(QStringLiteral("PATH")), QStringLiteral("/usr/bin"));
  EXPECT_TRUE(r.contains(QStringLiteral("VEXORA_LLAMA_SERVER")));
}

TEST(MotorLocalRegras, PortaPadraoOcupadaDaOutra) {
  QTcpServer ocupante;
  // Listening fails when another program already holds the port. The result is then still a usable
  // port number, but the comparison below is made only when this test is the holder.
  const bool temos = ocupante.listen(QHostAddress::LocalHost, MotorLocal::kPortaPadrao);
  MotorLocal m;
  const int p = m.acharPorta();
  EXPECT_GT(p, 0);
  if (temos) EXPECT_NE(p, MotorLocal::kPortaPadrao);
}

TEST(MotorLocalRegras, UltimasLinhasDoArquivoDoFim) {
  QTemporaryDir d;
  const QString caminho = d.filePath(QStringLiteral("motor.log"));
  {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 0; i < 100000; ++i) f.write("linha " + QByteArray::number(i) + " é\n");
  }
  const auto l = MotorLocal::ultimasLinhasDoArquivo(caminho);
  ASSERT_TRUE(l);
  ASSERT_EQ(l->size(), 200);
  EXPECT_EQ(l->first(), QStringLiteral("linha 99800 é"));
  EXPECT_EQ(l->last(), QStringLiteral("linha 99999 é"));
  // One line of 6 MB: only the ceiling is read, and nothing whole is in it.
  {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(6 << 20, 'x'));
  }
  const auto longa = MotorLocal::ultimasLinhasDoArquivo(caminho, 200, 1 << 20);
  ASSERT_TRUE(longa);
  EXPECT_LE(longa->join(QString()).size(), (1 << 20) + 65536);
  {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  }
  // An empty file gives an empty list, a missing one gives no value; callers can tell the two
  // apart.
  EXPECT_EQ(MotorLocal::ultimasLinhasDoArquivo(caminho), QStringList());
  EXPECT_FALSE(MotorLocal::ultimasLinhasDoArquivo(d.filePath(QStringLiteral("nao-ha"))));
}

// The real server, on a model whose path holds spaces, quotes, "é" and an
// emoji, with the inherited environment asking for its built-in tools.
TEST_F(Motor, LigaNoLoopbackComChaveSoNoAmbienteEDesligaSemDeixarProcesso) {
  const QString estranho = dir.filePath(QStringLiteral("pasta \"com\" aspas é 🦙/") + QString(150, u'm') +
                                        QStringLiteral(" modelo 'x'.gguf"));
  QDir().mkpath(QFileInfo(estranho).absolutePath());
  ASSERT_TRUE(QFile::copy(modeloMinimo(), estranho));
  // Both variables would change the server if they were inherited. The check of /proc below shows
  // that neither got through.
  motor.ambiente.insert(QStringLiteral("LLAMA_ARG_TOOLS"), QStringLiteral("all"));
  motor.ambiente.insert(QStringLiteral("LLAMA_ARG_CORS_ORIGINS"), QStringLiteral("*"));
  int avisos = 0;
  QObject::connect(&motor, &MotorLocal::mudou, [&] { ++avisos; });
  ASSERT_EQ(ligarEFalha(motor, pedidoDe(estranho)), QString());
  EXPECT_EQ(motor.estado, EstadoDoMotor::ligado);
  // A successful start signals more than once, as the state passes through ligando before ligado.
  EXPECT_GT(avisos, 1);
  ASSERT_TRUE(motor.porta);
  EXPECT_EQ(motor.baseUrl(), QStringLiteral("http://127.0.0.1:%1/v1").arg(*motor.porta));
  // 32 lowercase hex digits, which is 128 bits.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(motor.chave).hasMatch());
  const QString chave = motor.chave;

  // The pid file: pid, start time and program, for the person alone.
  const QStringList pid = QString::fromUtf8(lerArquivo(arquivoPid())).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(pid.size(), 3);
  const qint64 p = pid.at(0).toLongLong();
  // The program is compared by its canonical path, with links resolved; a cache path that goes
  // through a link would not match otherwise.
  EXPECT_EQ(processoDoMotor::identidade(p),
            (processoDoMotor::Identidade{pid.at(1), QFileInfo(servidorReal()).canonicalFilePath()}));
  // Qt's permission flags use one hex digit for each class, so 0x0077 covers group and others, and
  // both must have none.
  EXPECT_EQ(QFile(arquivoPid()).permissions() & 0x0077, QFileDevice::Permissions());
  EXPECT_EQ(QFile(motor.arquivoDeLog()).permissions() & 0x0077, QFileDevice::Permissions());

  // Its command line is the arguments alone; the key is in its environment only.
  const QList<QByteArray> cmd = lerArquivo(QStringLiteral("/proc/%1/cmdline").arg(p)).split('\0');
  QStringList args;
  // Entry 0 is the program itself. Each argument ends in a NUL, so split leaves an empty last
  // entry that the bound i + 1 leaves out.
  for (int i = 1; i + 1 < cmd.size(); ++i) args << QString::fromUtf8(cmd.at(i));
  EXPECT_EQ(args, MotorLocal::argumentosDoServidor(pedidoDe(estranho), *motor.porta));
  EXPECT_FALSE(lerArquivo(QStringLiteral("/proc/%1/cmdline").arg(p)).contains(chave.toUtf8()));
  QStringList llama;
  for (const QByteArray &v : lerArquivo(QStringLiteral("/proc/%1/environ").arg(p)).split('\0'))
    if (v.startsWith("LLAMA_")) llama << QString::fromUtf8(v);
  // Exactly one LLAMA_ entry, although the test inserted two others before the start.
  EXPECT_EQ(llama, QStringList{QStringLiteral("LLAMA_API_KEY=") + chave});

  EXPECT_EQ(status(motor.baseUrl() + QStringLiteral("/models"), QString()), 401);
  EXPECT_EQ(status(motor.baseUrl() + QStringLiteral("/models"), chave), 200);

  // An answer prints its timing line: the speed follows.
  PedidoHttp chat;
  chat.metodo = "POST";
  chat.url = QUrl(motor.baseUrl() + QStringLiteral("/chat/completions"));
  chat.cabecalhos << cabecalho("authorization", "Bearer " + chave.toUtf8())
                  << cabecalho("content-type", "application/json");
  chat.corpo = R"({"messages":[{"role":"user","content":"olá"}],"max_tokens":4})";
  auto r = rodar(enviarEmFluxo(chat, {}, std::chrono::seconds(60)));
  EXPECT_EQ(r->status(), 200);
  rodar(r->lerTudo(std::chrono::seconds(60)));
  // The timing line reaches the motor through the server's output, apart from the HTTP answer, so
  // it may arrive after the body was read.
  EXPECT_TRUE(ate([&] { return motor.tokensPorSegundo.has_value(); }));
  EXPECT_GT(motor.tokensPorSegundo.value_or(0), 0);

  const QString log = QString::fromUtf8(lerArquivo(motor.arquivoDeLog()));
  EXPECT_TRUE(log.startsWith(u"\n=== ")) << log.left(200).toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral(" llama-server --model ") + estranho + QStringLiteral(" --alias ")));
  EXPECT_TRUE(log.contains(u"eval time"));
  // The header in the log repeats the whole command line; the key must not turn up there or in the
  // server's own output.
  EXPECT_FALSE(log.contains(chave));
  EXPECT_LE(motor.ultimasLinhasDoLog().size(), MotorLocal::kLinhasGuardadas);

  rodar(motor.desligar());
  EXPECT_EQ(motor.estado, EstadoDoMotor::desligado);
  EXPECT_FALSE(motor.pedido);
  EXPECT_FALSE(motor.porta);
  EXPECT_TRUE(motor.chave.isEmpty());
  EXPECT_FALSE(QFile::exists(arquivoPid()));
  // Checked without waiting: desligar may finish only once the process is gone.
  EXPECT_FALSE(vivo(p));
  EXPECT_TRUE(QString::fromUtf8(lerArquivo(motor.arquivoDeLog())).contains(u"=== saiu com "));

  // A new start: a new key.
  ASSERT_EQ(ligarEFalha(motor, pedidoDe(estranho)), QString());
  EXPECT_NE(motor.chave, chave);
}

TEST_F(Motor, ModelosQueOServidorNaoAbre) {
  const QString naoGguf = dir.filePath(QStringLiteral("texto.gguf"));
  const QString cortado = dir.filePath(QStringLiteral("cortado.gguf"));
  const QString vazio = dir.filePath(QStringLiteral("vazio.gguf"));
  {
    QFile f(naoGguf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("isto não é um modelo\n");
    QFile c(cortado);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    // The first 200,000 bytes keep a valid beginning, so this file fails later in loading than the
    // text file does. The enclosing block closes the three files, so their bytes are on disk
    // before a server opens them.
    c.write(lerArquivo(modeloMinimo()).left(200000));
    QFile v(vazio);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
  }
  const QString abrir = QStringLiteral("O motor não conseguiu abrir este modelo (arquivo incompatível ou corrompido).");
  for (const QString &m : {naoGguf, cortado, vazio}) {
    EXPECT_EQ(ligarEFalha(motor, pedidoDe(m)), abrir) << m.toStdString();
    EXPECT_EQ(motor.estado, EstadoDoMotor::erro);
    EXPECT_EQ(motor.mensagem, abrir);
    EXPECT_FALSE(QFile::exists(arquivoPid()));
    // A failed start keeps the request, while a plain desligar clears it. The same object must
    // also accept the next start after each failure.
    EXPECT_TRUE(motor.pedido);
  }
  EXPECT_EQ(ligarEFalha(motor, pedidoDe(dir.filePath(QStringLiteral("nao-ha.gguf")))),
            QStringLiteral("O arquivo do modelo não foi encontrado."));
  // A missing server program has its own sentence. The model given here is a good one, so the
  // failure cannot be blamed on it.
  motor.ambiente.insert(QStringLiteral("VEXORA_LLAMA_SERVER"), dir.filePath(QStringLiteral("nao-ha/llama-server")));
  EXPECT_EQ(ligarEFalha(motor, pedidoDe(modeloMinimo())),
            QStringLiteral("O motor de IA local não veio neste pacote. Reinstale o Vexora pela versão mais recente."));
}

TEST_F(Motor, FalhasDoMotorSubstituto) {
  struct Caso {
    const char *modo;
    const char *mensagem;
  } casos[] = {
      {"sem-memoria", "Faltou memória para este modelo. Escolha um menor ou diminua o contexto."},
      {"codigo-3", "O motor parou (código 3). Veja o registro do motor."},
  };
  for (const Caso &c : casos) {
    usarFalso(QString::fromLatin1(c.modo));
    EXPECT_EQ(ligarEFalha(motor, pedidoDe(modeloMinimo())), QString::fromUtf8(c.mensagem)) << c.modo;
    EXPECT_EQ(motor.estado, EstadoDoMotor::erro);
    EXPECT_FALSE(QFile::exists(arquivoPid()));
  }
  EXPECT_TRUE(QString::fromUtf8(lerArquivo(motor.arquivoDeLog())).contains(u"=== saiu com 3"));
}

TEST_F(Motor, CargaLentaMostraLigandoAtePrazo) {
  usarFalso(QStringLiteral("carga-lenta"));
  // With a probe every 50 ms the load is asked about many times before the 1.5 s run out, so it is
  // the limit that ends the start, not a single failed probe.
  motor.limiteDeCarga = std::chrono::milliseconds(1500);
  motor.intervaloDeCarga = std::chrono::milliseconds(50);
  bool viuLigando = false;
  // ligando has passed by the time ligarEFalha returns, so it is caught inside the signal and kept
  // with |=.
  QObject::connect(&motor, &MotorLocal::mudou, [&] { viuLigando |= motor.estado == EstadoDoMotor::ligando; });
  EXPECT_EQ(ligarEFalha(motor, pedidoDe(modeloMinimo())),
            QStringLiteral("O modelo demorou demais para carregar. Veja o registro do motor."));
  EXPECT_TRUE(viuLigando);
  EXPECT_EQ(motor.estado, EstadoDoMotor::erro);
  EXPECT_FALSE(QFile::exists(arquivoPid()));
}

TEST_F(Motor, SegundoLigarDuranteAEsperaTomaOLugar) {
  usarFalso(QStringLiteral("carga-lenta"));
  motor.intervaloDeCarga = std::chrono::milliseconds(50);
  std::optional<QString> primeiro;
  // The lambda needs a name: its coroutine reaches the captures through the lambda object, which
  // must live until the coroutine ends. A temporary would be gone at the first suspension.
  auto corpo = [&]() -> QCoro::Task<void> {
    try {
      co_await motor.ligar(pedidoDe(modeloMinimo()));
      primeiro = QString();
    } catch (const FalhaDoMotor &f) {
      primeiro = f.mensagem;
    }
  };
  auto t = corpo();
  // The pid file shows that the first process was started, so the second ligar interrupts a load
  // under way and not a start that had yet to launch anything.
  ASSERT_TRUE(ate([&] { return QFile::exists(arquivoPid()); }));
  const qint64 pid1 = lerArquivo(arquivoPid()).split('\n').first().toLongLong();
  usarFalso(QString());
  ASSERT_EQ(ligarEFalha(motor, pedidoDe(modeloMinimo())), QString());
  ASSERT_TRUE(ate([&] { return primeiro.has_value(); }));
  // The start that was overtaken returns normally instead of throwing; an empty string here
  // differs from no value, which would mean it never ended.
  EXPECT_EQ(*primeiro, QString());
  EXPECT_EQ(motor.estado, EstadoDoMotor::ligado);
  EXPECT_FALSE(vivo(pid1));
}

TEST_F(Motor, SilencioMataNaSextaFalha) {
  usarFalso(QStringLiteral("mudo"));
  motor.intervaloDeVigia = std::chrono::milliseconds(30);
  // A silent engine holds each check 3 s: a short probe keeps the test short.
  motor.sondarSaude = [](QUrl u, QString k) -> QCoro::Task<std::optional<int>> {
    PedidoHttp p;
    p.url = u;
    p.cabecalhos << cabecalho("authorization", "Bearer " + k.toUtf8());
    try {
      auto r = co_await enviarEmFluxo(p, {}, std::chrono::milliseconds(100));
      co_return r->status();
    } catch (...) {
      co_return std::nullopt;
    }
  };
  ASSERT_EQ(ligarEFalha(motor, pedidoDe(modeloMinimo())), QString());
  const qint64 pid = lerArquivo(arquivoPid()).split('\n').first().toLongLong();
  ASSERT_TRUE(ate([&] { return motor.estado == EstadoDoMotor::erro; }));
  EXPECT_EQ(motor.mensagem, QStringLiteral("O motor da IA local parou de responder."));
  EXPECT_FALSE(motor.porta);
  EXPECT_FALSE(QFile::exists(arquivoPid()));
  // The state turns to erro without a promise that the process has already ended, hence the wait.
  EXPECT_TRUE(ate([&] { return !vivo(pid); }));
  EXPECT_TRUE(QString::fromUtf8(lerArquivo(motor.arquivoDeLog())).contains(u"=== parou de responder ao /health"));
}

TEST_F(Motor, CincoFalhasEUmaRespostaMantem) {
  usarFalso(QString());
  motor.intervaloDeVigia = std::chrono::milliseconds(20);
  int chamadas = 0;
  motor.sondarSaude = [&](QUrl, QString) -> QCoro::Task<std::optional<int>> {
    ++chamadas;
    // The first answers the load; then five misses, a 200, five misses, a 200...
    if (chamadas == 1) co_return 200;
    // Calls 2 to 6 miss and call 7 answers, then again at 13 and 19. Without a reset on an answer,
    // call 8 would be the sixth miss and end the engine.
    co_return (chamadas - 1) % 6 == 0 ? std::optional<int>(200) : std::nullopt;
  };
  ASSERT_EQ(ligarEFalha(motor, pedidoDe(modeloMinimo())), QString());
  // More than 20 calls take the watch past three of those resets.
  ASSERT_TRUE(ate([&] { return chamadas > 20; }));
  EXPECT_EQ(motor.estado, EstadoDoMotor::ligado);
}

TEST_F(Motor, TeimosoSaiPelaForca) {
  usarFalso(QStringLiteral("teimoso"));
  ASSERT_EQ(ligarEFalha(motor, pedidoDe(modeloMinimo())), QString());
  const qint64 pid = lerArquivo(arquivoPid()).split('\n').first().toLongLong();
  rodar(motor.desligar());
  // No wait here: the task may not finish while a process that resists ending is still alive.
  EXPECT_FALSE(vivo(pid));
  EXPECT_EQ(motor.estado, EstadoDoMotor::desligado);
}

TEST_F(Motor, SaidaEnormeFicaNoLogENaoNaMemoria) {
  // The first mode stresses the number of lines, the second the length of a single one; the memory
  // kept must stay bounded in both.
  for (const QString &modo : {QStringLiteral("log-enorme"), QStringLiteral("linha-enorme")}) {
    usarFalso(modo);
    ASSERT_EQ(ligarEFalha(motor, pedidoDe(modeloMinimo())), QString());
    // The log on disk must pass 50 MiB, so the output is not cut there. Writing that much needs
    // the longer limit of 60 s.
    ASSERT_TRUE(ate([&] { return QFileInfo(motor.arquivoDeLog()).size() > (50 << 20); }, 60000)) << modo.toStdString();
    qint64 total = 0;
    for (const QString &l : motor.ultimasLinhasDoLog()) total += l.size();
    EXPECT_LE(motor.ultimasLinhasDoLog().size(), MotorLocal::kLinhasGuardadas);
    // The ceiling is the number of lines kept times 65,536 characters each. The cast makes the
    // product 64 bits wide.
    EXPECT_LE(total, qint64(MotorLocal::kLinhasGuardadas) * 65536);
    rodar(motor.desligar());
    // The next start begins the log anew.
    usarFalso(QString());
    ASSERT_EQ(ligarEFalha(motor, pedidoDe(modeloMinimo())), QString());
    EXPECT_LT(QFileInfo(motor.arquivoDeLog()).size(), 4096);
    rodar(motor.desligar());
  }
}

TEST_F(Motor, LogAcimaDe4MiBRecomecaAntesDoInicio) {
  usarFalso(QString());
  QDir().mkpath(motor.pasta);
  // The two sides of the limit: one byte above it the log restarts, exactly at it the new run is
  // appended. Hence a file under 4,096 bytes in one case and one larger than before in the other.
  for (const qint64 tamanho : {MotorLocal::kTetoDoLog + 1, MotorLocal::kTetoDoLog}) {
    {
      QFile f(motor.arquivoDeLog());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(QByteArray(tamanho, 'a'));
    }
    ASSERT_EQ(ligarEFalha(motor, pedidoDe(modeloMinimo())), QString());
    rodar(motor.desligar());
    const qint64 depois = QFileInfo(motor.arquivoDeLog()).size();
    if (tamanho > MotorLocal::kTetoDoLog) EXPECT_LT(depois, 4096);
    else EXPECT_GT(depois, tamanho);
  }
}

TEST_F(Motor, DesligarSemProcessoESilencioso) {
  QDir().mkpath(motor.pasta);
  {
    QFile f(arquivoPid());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("123");
  }
  motor.pedido = pedidoDe(QStringLiteral("/x"));
  motor.mensagem = QStringLiteral("antes");
  int avisos = 0;
  QObject::connect(&motor, &MotorLocal::mudou, [&] { ++avisos; });
  // With true, the stop removes the pid file and signals once but leaves request and message as
  // they were. The plain call further down clears both.
  rodar(motor.desligar(true));
  EXPECT_FALSE(QFile::exists(arquivoPid()));
  EXPECT_EQ(avisos, 1);
  EXPECT_TRUE(motor.pedido);
  EXPECT_EQ(motor.mensagem, QStringLiteral("antes"));
  rodar(motor.desligar());
  EXPECT_FALSE(motor.pedido);
  EXPECT_TRUE(motor.mensagem.isEmpty());
}

// A leftover server named in "motor.pid" with its start time and program
// is ended; a file of the old form, another program, another start, this
// program's own pid or no number at all kill nothing.
TEST_F(Motor, OrfaoSoQuandoPidInicioEProgramaConferem) {
  QDir().mkpath(motor.pasta);
  const auto escrever = [&](const QByteArray &texto) {
    QFile f(arquivoPid());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto);
  };
  const auto servidor = [&](const QString &programa) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment a = QProcessEnvironment::systemEnvironment();
    a.insert(QStringLiteral("LLAMA_API_KEY"), QStringLiteral("k"));
    p->setProcessEnvironment(a);
    // Started outside the motor, as a process left by an earlier run would be; the motor can learn
    // of it only through the pid file.
    p->start(programa, MotorLocal::argumentosDoServidor(pedidoDe(modeloMinimo()), portaLivre()));
    EXPECT_TRUE(p->waitForStarted());
    return p;
  };
  // Another folder's copy of the server, as a person's own would be.
  const QString outro = dir.filePath(QStringLiteral("meu/llama-server"));
  QDir().mkpath(QFileInfo(outro).absolutePath());
  ASSERT_TRUE(QFile::copy(servidorReal(), outro));
  auto deles = servidor(outro);
  auto nosso = servidor(servidorReal());
  const auto idDeles = processoDoMotor::identidade(deles->processId());
  const auto idNosso = processoDoMotor::identidade(nosso->processId());
  // Both identities are dereferenced below, so the test stops here if either process could not be
  // identified.
  ASSERT_TRUE(idDeles && idNosso);
  const QByteArray pidDeles = QByteArray::number(deles->processId());
  const QByteArray pidNosso = QByteArray::number(nosso->processId());

  // Each entry fails on at least one point. The last two are the near misses: right pid and start
  // with another program, then right pid and program with start time 1, as when a pid is reused.
  const QByteArray casos[] = {
      "",
      "abc",
      QByteArray::number(QCoreApplication::applicationPid()),
      pidDeles,  // the old form: the pid alone
      pidNosso + "\n",
      pidDeles + "\n" + idDeles->inicio.toUtf8() + "\n" + servidorReal().toUtf8() + "\n",
      pidNosso + "\n1\n" + idNosso->executavel.toUtf8() + "\n",
  };
  for (const QByteArray &c : casos) {
    escrever(c);
    rodar(motor.matarOrfao());
    // The file goes even when nothing is ended, so a stale record is not examined again at the
    // next start.
    EXPECT_FALSE(QFile::exists(arquivoPid())) << c.toStdString();
    EXPECT_EQ(deles->state(), QProcess::Running) << c.toStdString();
    EXPECT_EQ(nosso->state(), QProcess::Running) << c.toStdString();
  }
  // The same pid as in the refused cases, now with matching start and program: only the full match
  // ends the process.
  escrever(pidNosso + "\n" + idNosso->inicio.toUtf8() + "\n" + idNosso->executavel.toUtf8() + "\n");
  rodar(motor.matarOrfao());
  EXPECT_TRUE(nosso->waitForFinished(10000));
  EXPECT_EQ(deles->state(), QProcess::Running);
  // The motor never owned this process, so TearDown would not end it.
  deles->kill();
  deles->waitForFinished();
}
