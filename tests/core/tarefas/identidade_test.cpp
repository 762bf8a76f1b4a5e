// A task's pid that the system gave to another program: neither the stop
// nor the monitor touches that program, whether the task's file holds the
// launcher's identity or is an older one without it; and a launcher killed
// by a signal ends its task instead of leaving it running with a pid that
// is free for anyone.

#include "apoio.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

QByteArray lerTudo(const QString &caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fields of /proc/<pid>/stat after the name: state is the first.
QList<QByteArray> camposDe(qint64 pid) {
  const QByteArray s = lerTudo(QStringLiteral("/proc/%1/stat").arg(pid));
  const qsizetype fim = s.lastIndexOf(')');
  return fim < 0 ? QList<QByteArray>{} : s.mid(fim + 2).split(' ');
}

// The identity a task's file keeps, read by the test on its own: the boot,
// the start time (field 22 of stat) and the program.
QString identidadeNoArquivo(qint64 pid) {
  const QList<QByteArray> c = camposDe(pid);
  const QString boot = QString::fromLatin1(lerTudo(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed());
  const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
  return QStringLiteral(R"(,"identidade_pid":{"inicio":"%1/%2","executavel":"%3"})")
      .arg(boot, QString::fromLatin1(c.value(19)), exe);
}

// The live members of a session.
QList<qint64> daSessao(qint64 sessao) {
  QList<qint64> r;
  for (const QString &n : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool ok = false;
    const qint64 pid = n.toLongLong(&ok);
    if (!ok) continue;
    const QList<QByteArray> c = camposDe(pid);
    if (c.size() > 3 && c[0] != "Z" && c[3].toLongLong() == sessao) r << pid;
  }
  return r;
}

std::unique_ptr<QProcess> iniciarSessao(const QString &programa, const QStringList &argumentos) {
  auto p = std::make_unique<QProcess>();
  p->setChildProcessModifier([] { ::setsid(); });
  p->start(programa, argumentos);
  return p->waitForStarted() ? std::move(p) : nullptr;
}

// A program given exactly the pid `alvo`: in a private pid namespace the
// last pid handed out is ours to set.
std::unique_ptr<QProcess> comOPid(qint64 alvo, const QString &programa, const QStringList &argumentos) {
  for (int tentativa = 0; tentativa < 50; ++tentativa) {
    QFile ultimo(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
    if (!ultimo.open(QIODevice::WriteOnly) || ultimo.write(QByteArray::number(alvo - 1)) < 0) return nullptr;
    ultimo.close();
    std::unique_ptr<QProcess> p = iniciarSessao(programa, argumentos);
    if (p && p->processId() == alvo) return p;
    if (p) {
      p->kill();
      p->waitForFinished();
    }
  }
  return nullptr;
}

class Identidade : public ComTarefas {};

} // namespace

// Run by NumeroDeOutroProgramaNaoEMorto inside its own pid namespace.
TEST_F(Identidade, EspacoFilho) {
  if (!qEnvironmentVariableIsSet("VEXORA_TESTE_NS_PID")) GTEST_SKIP() << "run by NumeroDeOutroProgramaNaoEMorto";
  rodar(store->setMaxProcessosPorTarefaLonga(4));
  rodar(store->setCpuMaximaPorTarefaLongaPercentual(100));
  const QString raiz = pastas.suporte + QStringLiteral("/tasks");
  int n = 0;
  for (const bool pararPelaPessoa : {true, false})
    for (const bool comIdentidade : {true, false}) {
      SCOPED_TRACE(std::string(pararPelaPessoa ? "parar" : "monitor") + (comIdentidade ? " com" : " sem") +
                   " identidade");
      const QString id = QStringLiteral("t%1").arg(++n);
      const QString pasta = raiz + u'/' + id;
      QDir().mkpath(pasta);
      // The launcher as the task left it: its own session, the task's
      // folder on its command line.
      std::unique_ptr<QProcess> lancador =
          iniciarSessao(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("read x; :"), pasta});
      ASSERT_TRUE(lancador);
      const qint64 pid = lancador->processId();
      const QString doc =
          QStringLiteral(R"({"versao":1,"tarefas":[{"id":"%1","titulo":"%1","comando":"x","conversa_id":"c1",)"
                         R"("remota":false,"estado":"rodando","pid":%2,"saida_arquivo":"%3/output.log",)"
                         R"("estado_arquivo":"%3/exit.code"%4}]})")
              .arg(id, QString::number(pid), pasta, comIdentidade ? identidadeNoArquivo(pid) : QString());
      QFile f(raiz + QStringLiteral("/commands.json"));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(doc.toUtf8());
      f.close();
      Tarefas::Servicos s = servicos();
      // A stop meets the pid before any tick could.
      if (pararPelaPessoa) s.tique = std::chrono::hours(1);
      tarefas = std::make_unique<Tarefas>(s);
      int avisos = 0;
      QObject::connect(tarefas.get(), &Tarefas::mudou, [&] { ++avisos; });
      rodar(tarefas->carregarComandos());
      // The loading's notice and the first check's, done with the process
      // still there.
      ASSERT_TRUE(QTest::qWaitFor([&] { return avisos >= 2; }, 10000));
      ASSERT_EQ(tarefas->porId(id)->estado, EstadoTarefa::rodando);

      // The task's process goes; its pid goes to a tree of seven.
      lancador->kill();
      ASSERT_TRUE(lancador->waitForFinished());
      std::unique_ptr<QProcess> outro = comOPid(
          pid, QStringLiteral("/bin/sh"),
          {QStringLiteral("-c"), QStringLiteral("for i in 1 2 3 4 5 6; do sleep 300 & done; wait")});
      ASSERT_TRUE(outro) << "the pid did not come back";
      ASSERT_TRUE(QTest::qWaitFor([&] { return daSessao(pid).size() == 7; }, 10000));

      if (pararPelaPessoa) {
        rodar(tarefas->parar(id));
      } else {
        const Tarefa *t = ateTerminar(id, 15000);
        ASSERT_TRUE(t);
        EXPECT_NE(t->estado, EstadoTarefa::rodando);
      }
      EXPECT_EQ(daSessao(pid).size(), 7) << "the other program's tree was killed";
      EXPECT_EQ(outro->state(), QProcess::Running);
      const Tarefa *t = tarefas->porId(id);
      ASSERT_TRUE(t);
      EXPECT_NE(t->estado, EstadoTarefa::rodando);
      if (pararPelaPessoa) {
        EXPECT_TRUE(t->saida().contains(comIdentidade ? QStringLiteral("já é de outro programa")
                                                      : QStringLiteral("sem a sua identidade")))
            << t->saida().toStdString();
      }
      tarefas.reset();
      ::kill(-pid_t(pid), SIGKILL);
      outro->waitForFinished();
    }
}

TEST_F(Identidade, NumeroDeOutroProgramaNaoEMorto) {
  if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
    GTEST_SKIP() << "needs root and unshare for a private pid namespace";
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VEXORA_TESTE_NS_PID"), QStringLiteral("1"));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("unshare"), {QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc"),
                                      QCoreApplication::applicationFilePath(),
                                      QStringLiteral("--gtest_filter=Identidade.EspacoFilho")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 240000));
  const QByteArray saida = p.readAll();
  EXPECT_EQ(p.exitCode(), 0) << saida.constData();
  EXPECT_TRUE(saida.contains("[  PASSED  ] 1 test")) << saida.constData();
}

// The launcher killed by a signal writes no exit status: its end alone
// ends the task, with the shell's status for that signal.
TEST_F(Identidade, LancadorMortoPorSinalEncerraATarefa) {
  const Tarefa t = iniciar(QStringLiteral("sleep 300"));
  ASSERT_TRUE(t.pid);
  rodar(tarefas->aguardarGravacoes());
  EXPECT_TRUE(lerTudo(pastas.suporte + QStringLiteral("/tasks/commands.json")).contains("\"identidade_pid\""));
  ::kill(pid_t(*t.pid), SIGKILL);
  const Tarefa *f = ateTerminar(t.id, 30000);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->estado, EstadoTarefa::falhou);
  EXPECT_EQ(f->codigoSaida, 128 + SIGKILL);
  EXPECT_EQ(concluidas, QStringList{t.id});
  ::kill(-pid_t(*t.pid), SIGKILL);  // the command the launcher left behind
}
