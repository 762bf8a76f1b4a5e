// After a restart: the program killed mid-task finds its task again, and
// every state the files can hold gets the state it should, one bad entry
// costing nothing but itself.

#include "apoio.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Recuperacao = ComTarefas;

void escrever(const QString &c, const QByteArray &b) {
  QDir().mkpath(QFileInfo(c).absolutePath());
  QFile f(c);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(b);
}

QStringList copiasAoLado(const QString &pasta) {
  QStringList r;
  QDirIterator it(pasta, {QStringLiteral("commands.json.corrupt-*")}, QDir::Files);
  while (it.hasNext()) r << it.next();
  return r;
}

} // namespace

// The other half of the first test: a program that starts a task and is
// killed by its parent.
TEST_F(Recuperacao, FilhoQueMorre) {
  const QString raiz = qEnvironmentVariable("VEXORA_TESTE_RAIZ_DAS_TAREFAS");
  if (raiz.isEmpty()) GTEST_SKIP() << "run by ProgramaMortoRetomaATarefa";
  Tarefas::Servicos s = servicos();
  s.raiz = raiz;
  tarefas = std::make_unique<Tarefas>(s);
  const Tarefa t = iniciar(QStringLiteral("read linha < ") + raiz + QStringLiteral("/libera; echo feito:$linha; exit 0"));
  rodar(tarefas->aguardarGravacoes());
  std::printf("pronto %s\n", qPrintable(t.id));
  std::fflush(stdout);
  (void)QTest::qWaitFor([] { return false; }, 120000);
}

TEST_F(Recuperacao, ProgramaMortoRetomaATarefa) {
  const QString raiz = pastas.suporte + QStringLiteral("/tasks");
  QDir().mkpath(raiz);
  ASSERT_EQ(::mkfifo(qPrintable(raiz + QStringLiteral("/libera")), 0600), 0);
  QProcess filho;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VEXORA_TESTE_RAIZ_DAS_TAREFAS"), raiz);
  filho.setProcessEnvironment(env);
  filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=Recuperacao.FilhoQueMorre")});
  // "pronto" comes once the task's process runs and its pid is on disk.
  QByteArray dito;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    dito += filho.readAllStandardOutput();
    return dito.contains("pronto ");
  }, 90000)) << dito.constData();
  ::kill(pid_t(filho.processId()), SIGKILL);
  ASSERT_TRUE(filho.waitForFinished(30000));

  rodar(tarefas->carregarComandos());
  ASSERT_EQ(tarefas->tudo().size(), 1);
  const QString id = tarefas->tudo().first().id;
  EXPECT_EQ(tarefas->porId(id)->estado, EstadoTarefa::rodando);  // its process lives on
  {
    QFile fifo(raiz + QStringLiteral("/libera"));
    ASSERT_TRUE(fifo.open(QIODevice::WriteOnly));
    fifo.write("ok\n");
  }
  const Tarefa *t = ateTerminar(id);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->estado, EstadoTarefa::terminou);
  EXPECT_EQ(t->codigoSaida, 0);
  EXPECT_EQ(t->saida(), QStringLiteral("feito:ok\n"));
  EXPECT_EQ(concluidas, QStringList{id});
}

TEST_F(Recuperacao, CadaEstadoDoArquivoEUmaEntradaRuimSoSePerde) {
  const QString raiz = pastas.suporte + QStringLiteral("/tasks");
  auto pasta = [&](const char *id) -> QString { return raiz + u'/' + QString::fromLatin1(id); };
  escrever(pasta("tA") + QStringLiteral("/exit.code"), "0\r\n");
  escrever(pasta("tA") + QStringLiteral("/output.log"), "saída de A\n");
  escrever(pasta("tB") + QStringLiteral("/exit.code"), "3\n");
  escrever(pasta("tC") + QStringLiteral("/exit.code"), "abc\n");
  escrever(pasta("tD") + QStringLiteral("/exit.code"), "12345678901234567890\n");
  const QString pidVivo = QString::number(::getpid());  // alive, but not a task's process
  auto entrada = [&](const char *id, const char *estado, const QString &extra = {}) {
    return QStringLiteral(R"({"id":"%1","titulo":"%1","comando":"x","conversa_id":"c1","remota":false,"estado":"%2",)"
                          R"("saida_arquivo":"%3/output.log","estado_arquivo":"%3/exit.code"%4})")
        .arg(QString::fromLatin1(id), QString::fromLatin1(estado), pasta(id), extra);
  };
  const QString doc = QStringLiteral(R"({"versao":1,"tarefas":[)") + entrada("tA", "rodando") + u',' +
                      entrada("tB", "rodando") + u',' + entrada("tC", "rodando") + u',' +
                      entrada("tD", "rodando", QStringLiteral(R"(,"pid":)") + pidVivo) + u',' +
                      entrada("tE", "rodando", QStringLiteral(R"(,"inicio":"ontem")")) + QStringLiteral(",7,") +
                      entrada("tF", "terminou", QStringLiteral(R"(,"codigo_saida":0)")) + QStringLiteral("]}");
  escrever(raiz + QStringLiteral("/commands.json"), doc.toUtf8());

  rodar(tarefas->carregarComandos());
  const QList<Tarefa> todas = tarefas->tudo();
  ASSERT_EQ(todas.size(), 5);
  EXPECT_FALSE(tarefas->porId(QStringLiteral("tE")));
  const Tarefa *a = tarefas->porId(QStringLiteral("tA"));
  EXPECT_EQ(a->estado, EstadoTarefa::terminou);
  EXPECT_EQ(a->codigoSaida, 0);
  EXPECT_EQ(a->saida(), QStringLiteral("saída de A\n"));
  EXPECT_EQ(rotuloDaConsultaDeTarefa(*tarefas->porId(QStringLiteral("tB"))), QStringLiteral("tB — falhou (saída 3)"));
  for (const char *id : {"tC", "tD"}) {
    const Tarefa *t = tarefas->porId(QString::fromLatin1(id));
    EXPECT_EQ(t->estado, EstadoTarefa::falhou) << id;
    EXPECT_FALSE(t->codigoSaida) << id;
    EXPECT_TRUE(t->saida().endsWith(QStringLiteral("[processo interrompido antes de gravar a saída final]\n"))) << id;
  }
  EXPECT_EQ(tarefas->porId(QStringLiteral("tF"))->estado, EstadoTarefa::terminou);
  EXPECT_EQ(concluidas, (QStringList{QStringLiteral("tA"), QStringLiteral("tB")}));
  // The file with the bad entry is kept aside, and the event says where.
  const QStringList copias = copiasAoLado(raiz);
  ASSERT_EQ(copias.size(), 1);
  EXPECT_EQ(QFile(copias.first()).size(), doc.toUtf8().size());
  const QString log = linhasDoLog();
  EXPECT_TRUE(log.contains(QStringLiteral("tarefas_estado_invalido")));
  EXPECT_TRUE(log.contains(QStringLiteral("copia_preservada")));
  EXPECT_TRUE(log.contains(QStringLiteral("inicio")));
}

TEST_F(Recuperacao, ArquivoIlegivelFicaDeLadoEOProximoGravaTudo) {
  const QString raiz = pastas.suporte + QStringLiteral("/tasks");
  for (const QByteArray &ruim : {QByteArray("{\"versao\":1,\"tarefas\":[{\"id\":\"t1\""), QByteArray("[1,2,3]"),
                                 QByteArray("{\"tarefas\":{\"id\":\"t1\"}}")}) {
    for (const QString &c : copiasAoLado(raiz)) QFile::remove(c);
    escrever(raiz + QStringLiteral("/commands.json"), ruim);
    rodar(tarefas->carregarComandos());
    EXPECT_TRUE(tarefas->tudo().isEmpty()) << ruim.constData();
    ASSERT_EQ(copiasAoLado(raiz).size(), 1u) << ruim.constData();
  }
  const Tarefa t = iniciar(QStringLiteral("true"));
  ateTerminar(t.id);
  rodar(tarefas->aguardarGravacoes());
  QFile f(raiz + QStringLiteral("/commands.json"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const std::optional<Json> d = json::ler(f.readAll().toStdString());
  ASSERT_TRUE(d);
  EXPECT_EQ((*d)["tarefas"][0]["id"], json::u8(t.id));
}

// The monitor reads a task's files on a worker: a read that hangs (here the
// output log is a pipe whose writer comes late) leaves the service's thread
// free, and the text lands on it once the read ends.
TEST_F(Recuperacao, LeituraQuePrendeNaoPrendeOFioDoServico) {
  const QString raiz = pastas.suporte + QStringLiteral("/tasks");
  const QString pasta = raiz + QStringLiteral("/tL");
  QDir().mkpath(pasta);
  const QByteArray cano = QFile::encodeName(pasta + QStringLiteral("/output.log"));
  ASSERT_EQ(::mkfifo(cano.constData(), 0600), 0);
  escrever(raiz + QStringLiteral("/commands.json"),
           QStringLiteral(R"({"versao":1,"tarefas":[{"id":"tL","titulo":"tL","comando":"x","conversa_id":"c1",)"
                          R"("remota":false,"estado":"rodando","saida_arquivo":"%1/output.log",)"
                          R"("estado_arquivo":"%1/exit.code"}]})")
               .arg(pasta)
               .toUtf8());
  QObject aqui;
  std::promise<void> respondeu;
  std::future<void> resposta = respondeu.get_future();
  bool livreDuranteALeitura = false;
  std::thread escritor([&] {
    // Open returns once the reader has its end open.
    const int fd = ::open(cano.constData(), O_WRONLY);
    QMetaObject::invokeMethod(&aqui, [&] { respondeu.set_value(); }, Qt::QueuedConnection);
    // Bounded only for a held thread, which can never answer.
    livreDuranteALeitura = resposta.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    (void)!::write(fd, "olá\n", 5);
    ::close(fd);
  });
  rodar(tarefas->carregarComandos());
  escritor.join();
  EXPECT_TRUE(livreDuranteALeitura);
  const Tarefa *t = tarefas->porId(QStringLiteral("tL"));
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->saida().startsWith(QStringLiteral("olá\n"))) << t->saida().toStdString();
}
