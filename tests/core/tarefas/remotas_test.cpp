// Command tasks on the conversation's SSH server: the start script, the
// nohup and systemd launchers, the monitor's one-line command and the tree
// stop run on a real sshd over the terminal's libssh connection; the
// server's systemd and df are stand-ins first in its PATH where a test
// needs them.

#include "apoio.h"
#include "core/tarefas/scripts_remotos.h"
#include "support/sshd_de_teste.h"

#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

const QString kDisco = QStringLiteral("Tarefa interrompida porque o espaço livre caiu abaixo da reserva configurada. "
                                      "Libere espaço e retome pelo último checkpoint seguro.");
const QString kCerca = QStringLiteral("A missão exige rede bloqueada, mas este sistema não ofereceu uma cerca de rede "
                                      "verificável. A tarefa não foi iniciada.");

class Remotas : public ComTarefas, protected SshdDeTeste {
protected:
  void SetUp() override {
    ComTarefas::SetUp();
    if (!permitido()) GTEST_SKIP() << "unshare --mount não é permitido aqui (os testes de SSH rodam como root)";
    temposAntes = Terminal::tempos;
    // The terminal never reconnects by itself here: the test brings it back.
    Terminal::tempos.religar = [](int) { return std::chrono::milliseconds(3600000); };
    prepararSshd(temporaria(QStringLiteral("ssh")));
    terminal = &terminais->de(QStringLiteral("c1"));
    rodar(terminal->conectar(servidor(QStringLiteral("id_openssh"))));
    ASSERT_TRUE(terminal->conectado());
  }
  void TearDown() override {
    if (tarefas) rodar(tarefas->pararTudo());
    if (terminais) rodar(terminais->fecharTodos());
    parar();
    if (terminal) Terminal::tempos = temposAntes;
    ComTarefas::TearDown();
  }
  QString pastaDaTarefa(const QString &id) const { return d + QStringLiteral("/home/.vexora/tasks/") + id; }
  QByteArray doServidor(const QString &rel) { return ler(QStringLiteral("home/") + rel); }
  // A command whose processes carry this test's mark on their command line.
  QString marcado(const QString &comando) const {
    return QStringLiteral("sh -c '") + comando + QStringLiteral("; true' ") + QString::fromLatin1(marca);
  }

  Terminal *terminal = nullptr;
  TemposDoTerminal temposAntes;
  const QByteArray marca = "vexora-remota-" + QByteArray::number(::getpid()) + "-" +
                           QByteArray(::testing::UnitTest::GetInstance()->current_test_info()->name());
};

using SemServidor = ComTarefas;

} // namespace

TEST_F(Remotas, TerminaFalhaEEntraNaPastaNoServidor) {
  const QString comando = QStringLiteral("printf '%s\\n' \"aspas \\\"duplas\\\"\" 'e simples'\n"
                                         "echo 'ação — 日本' \"$((1+1))\"");
  const Tarefa a = iniciar(comando);
  const Tarefa b = iniciar(QStringLiteral("echo quase; exit 2"));
  const QString pasta = d + QStringLiteral("/home/it's aqui");
  QDir().mkpath(pasta);
  const Tarefa c = rodar(tarefas->iniciar(QStringLiteral("pwd"), QStringLiteral("c1"), {}, OpcoesDeInicio{{}, pasta, true}));
  EXPECT_TRUE(a.remota);
  EXPECT_TRUE(a.pid && *a.pid > 0);
  EXPECT_EQ(a.saidaArquivo, QStringLiteral("$HOME/.vexora/tasks/") + a.id + QStringLiteral("/output.log"));
  EXPECT_EQ(a.estadoArquivo, QStringLiteral("$HOME/.vexora/tasks/") + a.id + QStringLiteral("/exit.code"));
  // No user systemd session on this server.
  EXPECT_EQ(a.nivelIsolamento, QStringLiteral("monitorado"));
  EXPECT_EQ(a.mecanismoIsolamento, QStringLiteral("monitor Vexora"));
  EXPECT_EQ(a.diagnosticoIsolamento, QStringLiteral("A sessão systemd do usuário não está disponível; o Vexora "
                                                    "acompanha a tarefa sem prometer uma cerca nativa."));
  EXPECT_TRUE(a.alvoIsolamento.isEmpty());
  for (const QString &id : {a.id, b.id, c.id}) ASSERT_TRUE(ateTerminar(id));
  const Tarefa *x = tarefas->porId(a.id), *y = tarefas->porId(b.id), *z = tarefas->porId(c.id);
  EXPECT_EQ(x->estado, EstadoTarefa::terminou);
  EXPECT_EQ(x->codigoSaida, 0);
  EXPECT_EQ(x->saida(), QStringLiteral("aspas \"duplas\"\ne simples\nação — 日本 2\n"));
  EXPECT_EQ(QString::fromUtf8(doServidor(QStringLiteral(".vexora/tasks/") + a.id + QStringLiteral("/command.sh"))), comando);
  EXPECT_EQ(doServidor(QStringLiteral(".vexora/tasks/") + a.id + QStringLiteral("/exit.code")), QByteArray("0\n"));
  EXPECT_EQ(y->estado, EstadoTarefa::falhou);
  EXPECT_EQ(y->codigoSaida, 2);
  EXPECT_EQ(z->saida(), pasta + u'\n');
  EXPECT_EQ(concluidas.size(), 3);

  // A fenced network needs the server's systemd.
  rodar(store->setPoliticaRedeTarefaLonga(QStringLiteral("bloqueada")));
  const Tarefa f = iniciar(QStringLiteral("touch \"$HOME/rodou\""));
  EXPECT_EQ(f.estado, EstadoTarefa::falhou);
  EXPECT_TRUE(f.saida().contains(kCerca));
  EXPECT_FALSE(QFile::exists(d + QStringLiteral("/home/rodou")));
}

// The program loses the server and restarts meanwhile: the task goes on
// there, and the first tick with the connection back finds its end.
TEST_F(Remotas, SobreviveAQuedaEAoReinicioETerminaNaVolta) {
  const Tarefa t = iniciar(QStringLiteral("while [ ! -f \"$HOME/libera\" ]; do sleep 0.1; done; echo fim"));
  ASSERT_EQ(t.estado, EstadoTarefa::rodando);
  matarSessoes();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !terminal->conectado(); }, 20000));
  rodar(tarefas->aguardarGravacoes());
  criar();
  rodar(tarefas->carregarComandos());
  ASSERT_EQ(tarefas->tudo().size(), 1);
  EXPECT_EQ(tarefas->porId(t.id)->estado, EstadoTarefa::rodando);
  escrever(QStringLiteral("home/libera"), "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return doServidor(QStringLiteral(".vexora/tasks/") + t.id + QStringLiteral("/exit.code")) == "0\n"; }, 30000));
  EXPECT_EQ(tarefas->porId(t.id)->estado, EstadoTarefa::rodando);  // nothing to ask yet
  rodar(terminal->conectar(servidor(QStringLiteral("id_openssh"))));
  const Tarefa *f = ateTerminar(t.id);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->estado, EstadoTarefa::terminou);
  EXPECT_EQ(f->saida(), QStringLiteral("fim\n"));
  EXPECT_EQ(concluidas, QStringList{t.id});
}

TEST_F(Remotas, PararLevaAArvoreDoServidor) {
  const Tarefa t = iniciar(marcado(QStringLiteral("sleep 300")) + QStringLiteral(" & ") +
                           marcado(QStringLiteral("sleep 301")) + QStringLiteral(" & wait"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return comMarca(marca).size() >= 2; }, 30000));
  EXPECT_TRUE(rodar(tarefas->parar(t.id)));
  const Tarefa *p = tarefas->porId(t.id);
  EXPECT_EQ(p->estado, EstadoTarefa::parada);
  EXPECT_TRUE(p->saida().endsWith(QStringLiteral("[parada por você]\n")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return comMarca(marca).isEmpty() && !vivo(*t.pid); }, 30000));
  EXPECT_FALSE(rodar(tarefas->parar(t.id)));
  EXPECT_TRUE(concluidas.isEmpty());
}

// The user's systemd, played by stand-ins that record their arguments and
// run the unit's command: the probe answers yes, the unit carries the
// limits, its main pid is the task's, and a stop stops the unit.
TEST_F(Remotas, SystemdDoUsuarioImpoeOsLimitesDaUnidade) {
  programaNoServidor(QStringLiteral("systemd-run"), R"x(#!/bin/sh
printf '%s\n' "$*" >> "$HOME/systemd-run.args"
espera=0; unidade=''
while [ $# -gt 0 ]; do
  case "$1" in
    --wait) espera=1 ;;
    --unit=*) unidade="${1#--unit=}" ;;
    --*) ;;
    *) break ;;
  esac
  shift
done
if [ "$espera" = 1 ]; then exec "$@"; fi
nohup "$@" >/dev/null 2>&1 </dev/null &
printf '%s' "$!" > "$HOME/unidade-$unidade.pid"
)x");
  programaNoServidor(QStringLiteral("systemctl"), R"x(#!/bin/sh
printf '%s\n' "$*" >> "$HOME/systemctl.args"
# A unit's stop ends its whole cgroup: here, the tree under its main pid.
matar() {
  for f in $(ps -eo pid=,ppid= | awk -v p="$1" '$2 == p {print $1}'); do matar "$f"; done
  kill "$1" 2>/dev/null
}
for u; do :; done
case "$*" in
  *show*) cat "$HOME/unidade-$u.pid" 2>/dev/null || printf '0' ;;
  *stop*) matar "$(cat "$HOME/unidade-$u.pid")"; true ;;
esac
)x");
  QProcess getconf;
  getconf.start(QStringLiteral("getconf"), {QStringLiteral("_NPROCESSORS_ONLN")});
  ASSERT_TRUE(getconf.waitForFinished(10000));
  const int nucleos = getconf.readAllStandardOutput().trimmed().toInt();

  const Tarefa t = iniciar(QStringLiteral("echo pelo systemd"));
  EXPECT_EQ(t.nivelIsolamento, QStringLiteral("forte"));
  EXPECT_EQ(t.mecanismoIsolamento, QStringLiteral("systemd/cgroup"));
  EXPECT_EQ(t.alvoIsolamento, QStringLiteral("vexora-task-") + t.id);
  EXPECT_EQ(t.diagnosticoIsolamento, QStringLiteral("CPU, memória, processos filhos e encerramento são impostos pelo "
                                                    "cgroup da tarefa."));
  ASSERT_TRUE(t.pid);
  EXPECT_EQ(QByteArray::number(*t.pid), doServidor(QStringLiteral("unidade-vexora-task-") + t.id + QStringLiteral(".pid")));
  const Tarefa *f = ateTerminar(t.id);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->estado, EstadoTarefa::terminou);
  EXPECT_EQ(f->saida(), QStringLiteral("pelo systemd\n"));
  const QStringList args = QString::fromUtf8(doServidor(QStringLiteral("systemd-run.args"))).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(args.size(), 2);
  EXPECT_TRUE(args[0].startsWith(QStringLiteral("--user --quiet --wait --collect --unit=vexora-probe-"))) << args[0].toStdString();
  EXPECT_TRUE(args[0].endsWith(QStringLiteral(" --property=MemoryMax=64M --property=TasksMax=4 /bin/true")));
  EXPECT_EQ(args[1], QStringLiteral("--user --quiet --collect --unit=vexora-task-%1 --property=MemoryMax=4096M "
                                    "--property=TasksMax=64 --property=CPUQuota=%2% /bin/sh %3/run.sh")
                         .arg(t.id)
                         .arg(nucleos * 90)
                         .arg(pastaDaTarefa(t.id)));

  // The fence rides on the unit, and a stop stops the unit.
  rodar(store->setPoliticaRedeTarefaLonga(QStringLiteral("bloqueada")));
  const Tarefa s = iniciar(marcado(QStringLiteral("sleep 302")));
  ASSERT_EQ(s.estado, EstadoTarefa::rodando);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !comMarca(marca).isEmpty(); }, 30000));
  EXPECT_TRUE(rodar(tarefas->parar(s.id)));
  EXPECT_TRUE(QString::fromUtf8(doServidor(QStringLiteral("systemctl.args")))
                  .contains(QStringLiteral("--user stop vexora-task-") + s.id));
  const QString ultima = QString::fromUtf8(doServidor(QStringLiteral("systemd-run.args"))).split(u'\n', Qt::SkipEmptyParts).last();
  EXPECT_TRUE(ultima.contains(QStringLiteral(" --property=IPAddressDeny=any /bin/sh "))) << ultima.toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return comMarca(marca).isEmpty(); }, 30000));
}

// The server's free space, as df answers it: too little refuses the start,
// and a disk that fills while the task runs interrupts it.
TEST_F(Remotas, ReservaDeDiscoDoServidor) {
  programaNoServidor(QStringLiteral("df"), R"x(#!/bin/sh
printf 'Filesystem 1024-blocks Used Available Capacity Mounted on\n/dev/teste 100 1 %s 1%% /\n' "$(cat "$HOME/df.kib")"
)x");
  escrever(QStringLiteral("home/df.kib"), "100");
  try {
    iniciar(QStringLiteral("true"));
    ADD_FAILURE() << "started without disk";
  } catch (const std::exception &e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Pouco espaço livre para iniciar a tarefa. Libere espaço ou "
                                                          "reduza a reserva em Tarefas longas."));
  }
  EXPECT_TRUE(tarefas->tudo().isEmpty());
  EXPECT_TRUE(linhasDoLog().contains(QStringLiteral("\"destino\":\"ssh\"")));

  escrever(QStringLiteral("home/df.kib"), "999999999");
  const Tarefa t = iniciar(marcado(QStringLiteral("sleep 303")));
  ASSERT_EQ(t.estado, EstadoTarefa::rodando);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !comMarca(marca).isEmpty(); }, 30000));
  escrever(QStringLiteral("home/df.kib"), "100");
  const Tarefa *f = ateTerminar(t.id);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->estado, EstadoTarefa::falhou);
  EXPECT_TRUE(f->saida().endsWith(u'\n' + kDisco + u'\n'));
  EXPECT_TRUE(QTest::qWaitFor([&] { return concluidas == QStringList{t.id}; }, 30000));
  EXPECT_TRUE(linhasDoLog().contains(QStringLiteral("\"tarefa_interrompida_por_disco\"")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return comMarca(marca).isEmpty(); }, 30000));
}

TEST_F(SemServidor, TerminalSemConexaoFalhaComAFrase) {
  terminais->de(QStringLiteral("c1")).destino = Destino::ssh;
  const Tarefa t = iniciar(QStringLiteral("true"));
  EXPECT_TRUE(t.remota);
  EXPECT_EQ(t.estado, EstadoTarefa::falhou);
  EXPECT_EQ(t.saida(), QStringLiteral("Sem conexão com o servidor."));
  EXPECT_EQ(concluidas, QStringList{t.id});
}

// The scripts as text, and the monitor's answer read.
TEST(ScriptsRemotos, IniciarComPastaEUnidade) {
  const QString s = scriptIniciarRemoto(QStringLiteral("tX"), QStringLiteral("echo 'oi'"), QStringLiteral("/srv/it's"),
                                        lancadorNohupRemoto());
  const QStringList l = s.split(u'\n');
  ASSERT_EQ(l.size(), 16);  // 13 lines, the launcher's two, after the last line feed
  EXPECT_EQ(l[1], QStringLiteral("dir=\"$HOME/.vexora/tasks/tX\""));
  EXPECT_EQ(l[3], QStringLiteral("printf '%s' 'ZWNobyAnb2kn' | base64 -d > \"$dir/command.sh\""));
  EXPECT_EQ(l[6], QStringLiteral("cd -- '/srv/it'\"'\"'s' && /bin/sh \"$HOME/.vexora/tasks/tX/command.sh\" >> "
                                 "\"$HOME/.vexora/tasks/tX/output.log\" 2>&1"));
  EXPECT_EQ(l[8] + u'\n' + l[9], QStringLiteral("printf '%s\n' \"$rc\" > \"$HOME/.vexora/tasks/tX/exit.code.tmp\""));
  EXPECT_EQ(l[13], QStringLiteral("nohup \"$dir/run.sh\" >/dev/null 2>&1 </dev/null &"));
  EXPECT_EQ(l[14], QStringLiteral("printf '%s\\n' \"$!\""));
  EXPECT_TRUE(l[15].isEmpty());

  EXPECT_EQ(_scriptIniciarSystemdRemoto(QStringLiteral("u"), 100, 512, 4, false).split(u'\n')[3], QString());
  const QString semRede = _scriptIniciarSystemdRemoto(QStringLiteral("vexora-task-tX"), 90, 4096, 64, true);
  EXPECT_TRUE(semRede.contains(QStringLiteral("--unit='vexora-task-tX' --property=MemoryMax=4096M "
                                              "--property=TasksMax=64$quota --property=IPAddressDeny=any /bin/sh "
                                              "\"$dir/run.sh\"")));
  // The quota on a server of four processors.
  QTemporaryDir bin;
  QFile g(bin.filePath(QStringLiteral("getconf")));
  ASSERT_TRUE(g.open(QIODevice::WriteOnly));
  g.write("#!/bin/sh\necho 4\n");
  g.close();
  g.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  QProcess sh;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PATH"), bin.path() + u':' + env.value(QStringLiteral("PATH")));
  sh.setProcessEnvironment(env);
  const QStringList cabeca = semRede.split(u'\n').mid(0, 4);
  sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), cabeca.join(u'\n') + QStringLiteral("\nprintf '%s' \"$quota\"")});
  ASSERT_TRUE(sh.waitForFinished(10000));
  EXPECT_EQ(sh.readAllStandardOutput(), QByteArray(" --property=CPUQuota=360%"));

  EXPECT_EQ(comandoMonitorRemoto(QStringLiteral("/a\"b/exit.code"), QStringLiteral("/a\"b/output.log")),
            QStringLiteral("if [ -f \"/a\\\"b/exit.code\" ]; then printf 'RC:'; cat \"/a\\\"b/exit.code\"; fi; printf "
                           "'\\nOUT:'; tail -c 60000 \"/a\\\"b/output.log\" 2>/dev/null || true"));
}

TEST(ScriptsRemotos, RespostaDoMonitor) {
  struct Caso {
    const char *resposta;
    std::optional<QString> saida;
    std::optional<qint64> codigo;
  };
  const Caso casos[] = {
      {"RC:0\n\nOUT:pronto\n", QStringLiteral("pronto\n"), 0},
      {"RC: 3 \n\nOUT:", std::nullopt, 3},
      {"\nOUT:ainda\n", QStringLiteral("ainda\n"), std::nullopt},
      {"RC:abc\n\nOUT:x", QStringLiteral("x"), std::nullopt},
      {"RC:99999999999999999999\n\nOUT:", std::nullopt, std::nullopt},
      // A tail cut inside a character starts at the next one.
      {"\nOUT:\xa7\xc3\xa3o", QStringLiteral("ão"), std::nullopt},
  };
  for (const Caso &c : casos) {
    const LeituraDoMonitorRemoto l = lerMonitorRemoto(QByteArray(c.resposta));
    EXPECT_EQ(l.saida, c.saida) << c.resposta;
    EXPECT_EQ(l.codigo, c.codigo) << c.resposta;
  }
}
