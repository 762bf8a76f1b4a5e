// Command tasks on this computer with real processes: their end, their
// stop with the whole tree, the gates and limits at start, and recovery
// after the program was killed.

#include "apoio.h"

#include <QProcess>
#include <QThread>
#include <csignal>
#include <unistd.h>

namespace {

QByteArray lerArquivo(const QString &c) {
  QFile f(c);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using Comandos = ComTarefas;

} // namespace

TEST_F(Comandos, TerminaComZeroEFalhaComDois) {
  const Tarefa a = iniciar(QStringLiteral("echo pronto"), QStringLiteral("  eco  "));
  const Tarefa b = iniciar(QStringLiteral("echo quase; exit 2"));
  EXPECT_EQ(a.titulo, QStringLiteral("eco"));
  EXPECT_EQ(b.titulo, QStringLiteral("echo quase; exit 2"));
  EXPECT_TRUE(a.id.startsWith(u't'));
  EXPECT_TRUE(a.pid);
  EXPECT_EQ(a.nivelIsolamento, QStringLiteral("monitorado"));
  const Tarefa *x = ateTerminar(a.id);
  const Tarefa *y = ateTerminar(b.id);
  ASSERT_TRUE(x && y);
  EXPECT_EQ(x->estado, EstadoTarefa::terminou);
  EXPECT_EQ(x->codigoSaida, 0);
  EXPECT_EQ(x->saida(), QStringLiteral("pronto\n"));
  EXPECT_EQ(y->estado, EstadoTarefa::falhou);
  EXPECT_EQ(y->codigoSaida, 2);
  EXPECT_EQ(rotuloDaConsultaDeTarefa(*y), QStringLiteral("echo quase; exit 2 — falhou (saída 2)"));
  EXPECT_EQ(lerArquivo(x->estadoArquivo), QByteArray("0\n"));
  EXPECT_FALSE(QFile::exists(x->estadoArquivo + QStringLiteral(".tmp")));
  EXPECT_EQ(concluidas.size(), 2);
  // Both are in the file as they ended.
  rodar(tarefas->aguardarGravacoes());
  const Json d = *json::ler(lerArquivo(pastas.suporte + QStringLiteral("/tasks/commands.json")).toStdString());
  EXPECT_EQ(d["versao"], 1);
  ASSERT_EQ(d["tarefas"].size(), 2u);
  EXPECT_EQ(d["tarefas"][1]["estado"], "falhou");
  EXPECT_EQ(d["tarefas"][1]["codigo_saida"], 2);
}

TEST_F(Comandos, ComandoComAspasQuebrasEAcentosChegaIntacto) {
  const QString comando = QStringLiteral("printf '%s\\n' \"aspas \\\"duplas\\\"\" 'e simples'\n"
                                         "echo 'ação — 日本' \"$((1+1))\" ; echo `echo crase`");
  const Tarefa t = iniciar(comando);
  const Tarefa *f = ateTerminar(t.id);
  ASSERT_TRUE(f);
  EXPECT_EQ(QString::fromUtf8(lerArquivo(pastas.suporte + QStringLiteral("/tasks/") + t.id + QStringLiteral("/command.sh"))),
            comando);
  EXPECT_EQ(f->saida(), QStringLiteral("aspas \"duplas\"\ne simples\nação — 日本 2\ncrase\n"));
}

TEST_F(Comandos, SaidaInvalidaEEnormeLidaSoPeloFim) {
  // Invalid UTF-8, then some 300,000 characters: only the tail is kept, at
  // a character boundary.
  const Tarefa t = iniciar(QStringLiteral("printf '\\377\\376 ruim\\n'; i=0; while [ $i -lt 10000 ]; do "
                                          "printf 'linha ção %05d ......................\\n' $i; i=$((i+1)); done"));
  const Tarefa *f = ateTerminar(t.id);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->estado, EstadoTarefa::terminou);
  EXPECT_TRUE(f->saida().startsWith(QStringLiteral("[... início cortado ...]\n")));
  EXPECT_EQ(f->saida().size(), 60000 + 25);
  EXPECT_TRUE(f->saida().endsWith(QStringLiteral("linha ção 09999 ......................\n")));
  EXPECT_FALSE(f->saida().contains(QChar(0xFFFD)));
}

TEST_F(Comandos, PortaELimitesRecusamAntesDeExistirTarefa) {
  rodar(permissoes->definir(Capacidade::terminalLocal, Permissao::negar));
  try {
    rodar(tarefas->iniciar(QStringLiteral("true"), QStringLiteral("c1"), {}, OpcoesDeInicio{{}, {}, false}));
    ADD_FAILURE() << "started with the gate off";
  } catch (const std::exception &e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Terminal deste computador está desligado nos Ajustes."));
  }
  EXPECT_THROW(iniciar(QStringLiteral("true")), SemPermissao);
  EXPECT_TRUE(tarefas->tudo().isEmpty());

  rodar(permissoes->definir(Capacidade::terminalLocal, Permissao::permitir));
  espaco = [](QString) { return std::optional<qint64>(100 * 1048576); };
  try {
    iniciar(QStringLiteral("true"));
    ADD_FAILURE() << "started without disk";
  } catch (const std::exception &e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Pouco espaço livre para iniciar a tarefa. Libere espaço ou "
                                                          "reduza a reserva em Tarefas longas."));
  }
  espaco = [](QString) { return std::nullopt; };  // unmeasured: logged, not blocking
  QStringList ids;
  for (int i = 0; i < 4; ++i) ids << iniciar(QStringLiteral("sleep 60")).id;
  try {
    iniciar(QStringLiteral("true"));
    ADD_FAILURE() << "a fifth local task started";
  } catch (const std::exception &e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Limite de processos locais atingido. Aguarde uma tarefa "
                                                          "terminar ou aumente o limite em Tarefas longas."));
  }
  EXPECT_EQ(tarefas->tudo().size(), 4);
  const QString log = linhasDoLog();
  EXPECT_TRUE(log.contains(QStringLiteral("tarefa_espaco_insuficiente")));
  EXPECT_TRUE(log.contains(QStringLiteral("tarefa_espaco_indisponivel")));
  rodar(tarefas->pararTudo());
  for (const QString &id : ids) EXPECT_EQ(tarefas->porId(id)->estado, EstadoTarefa::parada);
}

TEST_F(Comandos, RedeBloqueadaFalhaSemRodarNada) {
  rodar(store->setPoliticaRedeTarefaLonga(QStringLiteral("bloqueada")));
  const Tarefa t = iniciar(QStringLiteral("echo nao > ") + pastas.temporaria + QStringLiteral("/rodou"));
  EXPECT_EQ(t.estado, EstadoTarefa::falhou);
  EXPECT_EQ(t.politicaRede, QStringLiteral("bloqueada"));
  EXPECT_TRUE(t.saida().contains(QStringLiteral("A missão exige rede bloqueada, mas este sistema não ofereceu uma "
                                                "cerca de rede verificável. A tarefa não foi iniciada.")));
  EXPECT_FALSE(t.pid);
  EXPECT_FALSE(QFile::exists(pastas.temporaria + QStringLiteral("/rodou")));
  EXPECT_EQ(concluidas, QStringList{t.id});
}

TEST_F(Comandos, PararLevaAArvoreToda) {
  const QByteArray marca = "vexora-marca-" + QByteArray::number(::getpid());
  const QString m = QString::fromLatin1(marca);
  const Tarefa t = iniciar(QStringLiteral("sh -c 'sleep 300; true' ") + m + QStringLiteral(" & sh -c 'sh -c \"sleep 301; true\" ") +
                           m + QStringLiteral("; true' ") + m + QStringLiteral(" & wait"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return comMarca(marca).size() >= 3; }, 30000));
  EXPECT_TRUE(rodar(tarefas->parar(t.id)));
  const Tarefa *p = tarefas->porId(t.id);
  EXPECT_EQ(p->estado, EstadoTarefa::parada);
  EXPECT_TRUE(p->saida().endsWith(QStringLiteral("[parada por você]\n")));
  EXPECT_TRUE(p->fim);
  EXPECT_TRUE(QTest::qWaitFor([&] { return comMarca(marca).isEmpty() && !vivo(*t.pid); }, 30000));
  EXPECT_FALSE(rodar(tarefas->parar(t.id)));
  EXPECT_FALSE(rodar(tarefas->parar(QStringLiteral("t-nenhuma"))));
  EXPECT_TRUE(concluidas.isEmpty());  // a stop is not an end
}

TEST_F(Comandos, LimparTerminadasGuardaAsQueRodam) {
  const Tarefa a = iniciar(QStringLiteral("true"));
  const Tarefa b = iniciar(QStringLiteral("sleep 60"));
  ateTerminar(a.id);
  rodar(tarefas->limparTerminadas());
  ASSERT_EQ(tarefas->tudo().size(), 1);
  EXPECT_EQ(tarefas->tudo().first().id, b.id);
}
