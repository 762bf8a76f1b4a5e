// An automation's run as the program joins it: the due check starts a real
// agent worker of the conversation through the task store, the turn engine
// answers it through the model stand-in over loopback, and the task's end
// closes the run.
#include "../conversa/com_estado.h"

#include "core/config/perfis_agente.h"
#include "core/conversa/motor_de_turno.h"
#include "core/extensoes/automacoes.h"
#include "core/ferramentas/permissoes.h"
#include "core/tarefas/tarefas.h"
#include "core/tarefas/trabalhadores_do_estado.h"
#include "data/arquivos/log_local.h"
#include "tools/modelos/servidor_de_modelos.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using modelos::ServidorDeModelos;

// Fixture that joins a state, a task store, a turn engine and the automation service around a
// loopback model server. A run leaves through iniciarExecucao into the store and comes back
// through aoConcluirTarefa, the state's task-finished step and registrarConclusao, so a broken
// link on that way shows as a run that stays open.
class AutomacaoComTrabalhador : public ComEstado {
protected:
  void SetUp() override {
    ComEstado::SetUp();
    ASSERT_TRUE(servidor.iniciar());
    servidor.definirPadrao(QStringLiteral("chat"), ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
    TemposDoEstado tempos = curtos();
    // Only the stream deadline departs from the short test times: 5 s, because the answer crosses
    // a real socket.
    tempos.prazoDosStreams = std::chrono::milliseconds(5000);
    AppState &a = criar({}, tempos, true);
    log = std::make_unique<LogLocal>(suporte(QStringLiteral("logs")));
    perfis = std::make_unique<PerfisAgente>(*store);
    permissoes = std::make_unique<Permissoes>(*store);
    // Servicos carries raw pointers, so the fixture has to keep the store, database, log, profiles
    // and permissions alive until tarefas is gone.
    Tarefas::Servicos s;
    s.raiz = suporte(QStringLiteral("tasks"));
    s.store = store.get();
    s.db = db.get();
    s.log = log.get();
    s.perfis = perfis.get();
    s.permissoes = permissoes.get();
    tarefas = std::make_unique<Tarefas>(s);
    // Two directions are joined here: the state's task hooks get the store, then the store gets
    // the state. Both objects must exist by now.
    ligarVizinhosDosTrabalhadores(a.vizinhos.tarefas, *tarefas);
    ligarTrabalhadores(*tarefas, a);
    motor = std::make_unique<MotorDeTurno>(a, VizinhosDoTurno(), relogio.temporizacao());
    motor->ligar();
    ProviderProfile p = perfil(QStringLiteral("p1"), QStringLiteral("m1"));
    // Points p1 at the loopback server, so a worker on p1 with model m1 is answered with the
    // fixture's text.
    p.baseUrl = servidor.urlV1();
    rodar(a.saveProvider(p, QStringLiteral("chave")));
    Conversation c = conversa(QStringLiteral("pai"));
    c.title = QStringLiteral("Conversa pai");
    rodar(db->upsertConversation(c));

    Automacoes::Servicos as;
    as.log = log.get();
    // Microseconds made from two millisecond values: the fixed base plus what the fake clock has
    // moved. After an advance of 20 s this gives (base + 20000) * 1000.
    as.agoraUs = [this] { return (base + relogioDasAutomacoes.agora) * 1000; };
    as.temporizacao = relogioDasAutomacoes.temporizacao();
    automacoes = std::make_unique<Automacoes>(as);
    automacoes->iniciarExecucao = executorDeTrabalhadores(*tarefas);
    // A task's end reaches the service as the program hands it on: the
    // store's callback, the state's task-finished step, its automations hook.
    tarefas->aoConcluirTarefa = [this](const Tarefa &t) {
      TarefaTerminada fim;
      fim.id = t.id;
      fim.titulo = t.titulo;
      fim.estado = nomeDe(t.estado);
      fim.saida = t.saida();
      (void)estado->_aoTerminarTarefa(fim);
    };
    a.vizinhos.extensoes.registrarConclusaoDeAutomacao = [this](QString id, QString fim) {
      (void)automacoes->registrarConclusao(id, fim);
    };
    // Loading comes last, once the start and conclusion callbacks are in place.
    rodar(automacoes->carregar());
  }
  void TearDown() override {
    // googletest runs TearDown even when an ASSERT ended SetUp early, hence the null checks here.
    // The engine's follow-ups are drained first, while the state they work on is still open.
    if (motor) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return motor->acompanhamentosAndando() == 0; }, 15000));
    }
    if (automacoes) rodar(automacoes->encerrar());
    if (tarefas) rodar(tarefas->pararTudo());
    if (estado && !estado->encerrando) rodar(estado->encerrar());
    // The resets wait until the tasks are stopped and the state is closed, because both steps may
    // still run callbacks that reach automacoes through this. The service goes before the store
    // its iniciarExecucao was built over.
    automacoes.reset();
    tarefas.reset();
    motor.reset();
    ComEstado::TearDown();
  }

  Automacao criarAutomacao(const QString &titulo, const QString &perfilId, const QString &provedor,
                           const QString &modelo) {
    NovaAutomacao n;
    n.conversaId = QStringLiteral("pai");
    n.titulo = titulo;
    n.instrucao = QStringLiteral("Liste os arquivos do projeto.");
    n.frequencia = FrequenciaAutomacao::diariamente;
    // One second before base, so the automation is already due when it is created.
    n.quando = base - 1000;
    n.perfil = perfilId;
    n.provedorId = provedor;
    n.modelo = modelo;
    return rodar(automacoes->criar(n));
  }
  // An unknown id reads as a default Automacao, which lets the polling conditions below look at
  // fields without checking the optional.
  Automacao agora(const QString &id) const { return automacoes->porId(id).value_or(Automacao()); }

  ServidorDeModelos servidor;
  std::unique_ptr<LogLocal> log;
  std::unique_ptr<PerfisAgente> perfis;
  std::unique_ptr<Permissoes> permissoes;
  std::unique_ptr<MotorDeTurno> motor;
  std::unique_ptr<Tarefas> tarefas;
  std::unique_ptr<Automacoes> automacoes;
  // Separate from the clock the engine runs on: moving it triggers automation checks without
  // ageing the turn's timers.
  RelogioFalso relogioDasAutomacoes;
  qint64 base = QDateTime::currentMSecsSinceEpoch();
};

} // namespace

// The check finds both due: the one on a fixed engine runs as a worker of
// its conversation under its title, and its task's end records "terminou";
// the one naming a profile that does not exist is refused by the store
// before any task, and says so.
TEST_F(AutomacaoComTrabalhador, ORodarComecaUmTrabalhadorESuaConclusaoFicaRegistrada) {
  const Automacao fixa = criarAutomacao(QStringLiteral("Inventário"), {}, QStringLiteral("p1"), QStringLiteral("m1"));
  const Automacao fantasma = criarAutomacao(QStringLiteral("Sem perfil"), QStringLiteral("fantasma"), {}, {});
  relogioDasAutomacoes.avancar(20000);
  EXPECT_NE(fixa.id, fantasma.id);
  ASSERT_TRUE(QTest::qWaitFor([&] { return agora(fantasma.id).ultimoEstado == u"falhou ao iniciar"; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !agora(fixa.id).ultimaTarefaId.isEmpty(); }, 10000));
  const QString tarefaId = agora(fixa.id).ultimaTarefaId;
  const Tarefa *t = tarefas->porId(tarefaId);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->conversaId, QStringLiteral("pai"));
  EXPECT_EQ(t->titulo, QStringLiteral("Inventário"));
  EXPECT_EQ(t->comando, QStringLiteral("Liste os arquivos do projeto."));
  ASSERT_TRUE(t->perfilAgente);
  // The automation named no profile, so the worker carries one made up from its provider and
  // model, under this fixed id.
  EXPECT_EQ(json::str(*t->perfilAgente, "id"), QStringLiteral("motor-da-automacao"));
  EXPECT_EQ(json::str(*t->perfilAgente, "modelo"), QStringLiteral("m1"));
  // One task for two due automations: the refused one left nothing in the store.
  EXPECT_EQ(tarefas->tudo().size(), 1);

  ASSERT_TRUE(QTest::qWaitFor([&] { return !agora(fixa.id).executando; }, 20000));
  EXPECT_EQ(tarefas->porId(tarefaId)->estado, EstadoTarefa::terminou);
  EXPECT_EQ(tarefas->porId(tarefaId)->saida(), QStringLiteral("Olá! Como posso ajudar você hoje? 🙂"));
  const Automacao feita = agora(fixa.id);
  EXPECT_EQ(feita.ultimoEstado, QStringLiteral("terminou"));
  EXPECT_EQ(feita.execucoes, 1);
  // The next run counts from the scheduled time, not from when the check ran: base - 1000 plus one
  // day of 86400000 ms, although the clock already stood at base + 20000.
  EXPECT_EQ(feita.proximaExecucao, base - 1000 + 86400000);

  log->esvaziar();
  QFile f(suporte(QStringLiteral("logs/vexora.jsonl")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString linhas = QString::fromUtf8(f.readAll());
  // The log holds JSON lines, so the quotes around the profile name appear escaped, with a
  // backslash before each.
  EXPECT_TRUE(linhas.contains(QStringLiteral(
      "O perfil de agente \\\"fantasma\\\" não existe ou não se aplica ao projeto desta conversa.")))
      << linhas.toStdString();
}
