// The local monitor against real loads: memory, processor, process count
// and a real small disk each interrupt the task with their sentence and
// event, and nothing of the tree is left. Periods pass on the test's clock.

#include "apoio.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <unistd.h>

namespace {

class Limites : public ComTarefas {
protected:
  // Every process that carries this run's mark in its environment.
  QList<qint64> marcados() const {
    QList<qint64> r;
    for (const QString &n : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      bool ok = false;
      const qint64 pid = n.toLongLong(&ok);
      if (!ok) continue;
      QFile f(QStringLiteral("/proc/") + n + QStringLiteral("/environ"));
      if (f.open(QIODevice::ReadOnly) && f.readAll().contains(marca) && !zumbi(pid)) r << pid;
    }
    return r;
  }
  QString marcado(const QString &comando) const {
    return QStringLiteral("export ") + QString::fromLatin1(marca) + QStringLiteral("; ") + comando;
  }
  // Runs the load, waits for the interruption and checks what it leaves.
  void interrompe(const QString &comando, const QString &evento, const QString &frase) {
    const Tarefa t = iniciar(marcado(comando));
    const Tarefa *f = ateTerminar(t.id, 180000);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->estado, EstadoTarefa::falhou);
    EXPECT_FALSE(f->codigoSaida);
    EXPECT_TRUE(f->saida().endsWith(u'\n' + frase + u'\n')) << f->saida().right(300).toStdString();
    // The end is announced once the tree is down and the event logged.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !concluidas.isEmpty(); }, 60000));
    EXPECT_EQ(concluidas, QStringList{t.id});
    EXPECT_TRUE(linhasDoLog().contains(QStringLiteral("\"") + evento + QStringLiteral("\"")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return marcados().isEmpty(); }, 30000)) << marcados().size() << " left";
  }
  const QByteArray marca = "VEXORA_TESTE_MARCA=" + QByteArray::number(::getpid()) + "_" +
                           QByteArray(::testing::UnitTest::GetInstance()->current_test_info()->name());
};

const QString kMemoria = QStringLiteral("Tarefa interrompida porque a árvore de processos ultrapassou o limite de memória "
                                        "configurado. Ajuste o limite ou retome pelo último checkpoint seguro.");
const QString kCpu = QStringLiteral("Tarefa interrompida porque a árvore de processos manteve uso de CPU acima do limite "
                                    "configurado. Ajuste o limite ou retome pelo último checkpoint seguro.");
const QString kProcessos = QStringLiteral("Tarefa interrompida porque a árvore abriu mais processos que o limite "
                                          "configurado. Ajuste o limite ou retome pelo último checkpoint seguro.");
const QString kDisco = QStringLiteral("Tarefa interrompida porque o espaço livre caiu abaixo da reserva configurada. "
                                      "Libere espaço e retome pelo último checkpoint seguro.");

} // namespace

TEST_F(Limites, MemoriaDeUmFilho) {
  rodar(store->setMemoriaMaximaPorTarefaLongaMb(512));
  rodar(store->setCpuMaximaPorTarefaLongaPercentual(100));
  interrompe(QStringLiteral("/usr/bin/python3 -c \"b = b'x' * (700 * 1048576); import time; time.sleep(300)\""),
             QStringLiteral("tarefa_interrompida_por_memoria"), kMemoria);
}

TEST_F(Limites, ProcessadorAcimaTresVezesSeguidas) {
  rodar(store->setCpuMaximaPorTarefaLongaPercentual(25));
  // Four spinners a core (fewer than the process limit): on a machine busy
  // with other work the tree still takes well over a quarter of it.
  interrompe(QStringLiteral("/usr/bin/python3 -c \"import multiprocessing as m, time\n"
                            "def f():\n  while True: pass\n"
                            "ps = [m.Process(target=f) for _ in range(min(4 * m.cpu_count(), 48))]\n"
                            "[p.start() for p in ps]\ntime.sleep(300)\""),
             QStringLiteral("tarefa_interrompida_por_cpu"), kCpu);
}

TEST_F(Limites, ArvoreQueSeMultiplica) {
  rodar(store->setMaxProcessosPorTarefaLonga(4));
  rodar(store->setCpuMaximaPorTarefaLongaPercentual(100));
  // A bounded fork bomb: every shell starts two more, six levels deep.
  interrompe(QStringLiteral("f() { if [ \"$1\" -gt 0 ]; then f $(($1 - 1)) & f $(($1 - 1)) & fi; sleep 300; }; f 5"),
             QStringLiteral("tarefa_interrompida_por_processos"), kProcessos);
}

// The other half of the next test, inside its own mount namespace with a
// small tmpfs where the tasks live.
TEST_F(Limites, DiscoFilho) {
  const QString disco = qEnvironmentVariable("VEXORA_TESTE_TMPFS");
  if (disco.isEmpty()) GTEST_SKIP() << "run by DiscoPequenoDeVerdade";
  Tarefas::Servicos s = servicos();
  s.raiz = disco + QStringLiteral("/tasks");
  s.espacoLivre = {};  // the volume's real free space
  tarefas = std::make_unique<Tarefas>(s);
  tarefas->aoConcluirTarefa = [this](const Tarefa &t) { concluidas << t.id; };
  rodar(store->setCpuMaximaPorTarefaLongaPercentual(100));
  rodar(store->setReservaMinimaDiscoTarefaLongaMb(256));
  interrompe(QStringLiteral("dd if=/dev/zero of=") + disco + QStringLiteral("/grande bs=1M count=120 2>/dev/null; sleep 300"),
             QStringLiteral("tarefa_interrompida_por_disco"), kDisco);
}

TEST_F(Limites, DiscoPequenoDeVerdade) {
  if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
    GTEST_SKIP() << "needs root and unshare for a private tmpfs";
  const QString disco = pastas.temporaria + QStringLiteral("/disco");
  QDir().mkpath(disco);
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VEXORA_TESTE_TMPFS"), disco);
  env.insert(QStringLiteral("VEXORA_TESTE_PROGRAMA"), QCoreApplication::applicationFilePath());
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("unshare"),
          {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
           QStringLiteral("mount -t tmpfs -o size=320m tmpfs \"$VEXORA_TESTE_TMPFS\" && exec \"$VEXORA_TESTE_PROGRAMA\" "
                          "--gtest_filter=Limites.DiscoFilho")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 240000));
  const QByteArray saida = p.readAll();
  EXPECT_EQ(p.exitCode(), 0) << saida.constData();
  EXPECT_TRUE(saida.contains("[  PASSED  ] 1 test")) << saida.constData();
}
