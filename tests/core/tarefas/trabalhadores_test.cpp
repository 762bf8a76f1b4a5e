// Delegated workers end to end: the task store and the application state
// joined as the program joins them, the turn engine answering through the
// model stand-in over loopback, on a real database.

#include "../conversa/com_estado.h"
#include "../ferramentas/permissoes_abertas.h"

#include "core/conversa/motor_de_turno.h"
#include "core/ferramentas/despachante.h"
#include "core/ferramentas/permissoes.h"
#include "core/tarefas/coordenador_equipes.h"
#include "core/tarefas/ramos_de_tarefas.h"
#include "core/tarefas/tarefas.h"
#include "core/tarefas/trabalhadores_do_estado.h"
#include "data/arquivos/log_local.h"
#include "tools/modelos/servidor_de_modelos.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using modelos::Roteiro;
using modelos::ServidorDeModelos;

// One streamed piece of an answer. The null finish_reason marks it as not the last one.
Json pedaco(const char *texto) {
  return Json{{"id", "x"}, {"object", "chat.completion.chunk"}, {"model", "m1"},
              {"choices", Json::array({Json{{"index", 0}, {"delta", Json{{"content", texto}}}, {"finish_reason", nullptr}}})}};
}

// An answer that starts and never ends: the worker stays at work.
Roteiro pendurada() {
  // The piece of text matters: aoTrabalho waits for a live message with some text in it before a
  // test acts on the worker.
  Roteiro r = Roteiro::eventos({pedaco("Trabalhando")}, false);
  r.pendurar = true;
  return r;
}

QStringList tipos(const Tarefa &t) {
  QStringList r;
  for (const EventoTarefa &e : t.eventos) r << e.tipo;
  return r;
}

// A tool without parameters. It only has to appear in the offers, which the tests compare by name.
FerramentaSpec ferramentaChamada(const char *nome) {
  FerramentaSpec f;
  f.nome = QString::fromUtf8(nome);
  f.descricao = f.nome;
  f.parametros = Json{{"type", "object"}, {"properties", Json::object()}};
  return f;
}

// Joins the state, the turn engine, the task store and the team coordinator over one database and
// a local model server. A delegation goes from the store to the state, which opens the child
// conversation; the engine answers there, and the end comes back through aoConcluirTarefa. The
// fixture owns every service, and the store holds plain pointers to them, so they have to outlive
// it.
class Trabalhadores : public ComEstado {
protected:
  // The order counts: the server must be listening before the provider takes its address, and the
  // state must exist before the tasks and the engine are joined to it.
  void SetUp() override {
    ComEstado::SetUp();
    ASSERT_TRUE(servidor.iniciar());
    // By default an answer comes to its end, so a worker finishes on its own. Tests that need one
    // kept running switch the default to pendurada().
    servidor.definirPadrao(QStringLiteral("chat"), ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
    TemposDoEstado tempos = curtos();
    tempos.prazoDosStreams = std::chrono::milliseconds(5000);
    // The follower's waits go by a tenth of their length, on a clock of their
    // own: the engine's timers stay on the test's clock, which nothing moves.
    const Pausa breve = [](std::chrono::milliseconds ms) -> QCoro::Task<void> { co_await QCoro::sleepFor(ms / 10); };
    AppState &a = criar({}, tempos, true, breve);
    log = std::make_unique<LogLocal>(pastas.suporte + QStringLiteral("/logs"));
    perfis = std::make_unique<PerfisAgente>(*store);
    permissoes = std::make_unique<Permissoes>(*store);
    montarTarefas();
    VizinhosDoTurno vt;
    // The whole catalogue of these tests. The lists a worker inherits, and the shorter ones it is
    // offered, are all cut from these three names.
    vt.catalogo = [](bool) {
      return std::vector<FerramentaSpec>{ferramentaChamada("ler_arquivo"), ferramentaChamada("rodar_comando"), ferramentaChamada("delegar_em_segundo_plano")};
    };
    motor = std::make_unique<MotorDeTurno>(a, std::move(vt), relogio.temporizacao());
    motor->ligar();
    ProviderProfile p = perfil(QStringLiteral("p1"), QStringLiteral("m1"));
    p.baseUrl = servidor.urlV1();
    rodar(a.saveProvider(p, QStringLiteral("chave")));
    // Three parents, because the device's limit needs a conversation that has no workers yet. The
    // system prompt is set so that a test can find it at the head of the child's own.
    for (const char *id : {"pai", "outra", "terceira"}) {
      Conversation c = conversa(QString::fromUtf8(id));
      c.title = QStringLiteral("Conversa ") + c.id;
      c.systemPrompt = QStringLiteral("Responda em português.");
      rodar(db->upsertConversation(c));
    }
  }
  // Takes things down from the users to the used: the followers end, the coordinator finishes its
  // pending work, the tasks stop, the state closes, and then the store goes before the engine. The
  // checks for null are there because a failed assertion in SetUp leaves some of the members
  // unset.
  void TearDown() override {
    if (motor) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return motor->acompanhamentosAndando() == 0; }, 15000));
    }
    if (equipes) rodar(equipes->aguardarPendencias());
    if (tarefas) rodar(tarefas->pararTudo());
    if (estado && !estado->encerrando) rodar(estado->encerrar());
    tarefas.reset();
    motor.reset();
    ComEstado::TearDown();
  }

  // The store as start-up joins it to the state.
  void montarTarefas() {
    Tarefas::Servicos s;
    s.raiz = pastas.suporte + QStringLiteral("/tasks");
    s.store = store.get();
    s.db = db.get();
    s.log = log.get();
    s.perfis = perfis.get();
    s.permissoes = permissoes.get();
    tarefas = std::make_unique<Tarefas>(s);
    // A task's end reaches the state as the program's callback hands it on.
    tarefas->aoConcluirTarefa = [this](const Tarefa &t) {
      // Leaves a trace such as "id:terminou", by which a test can tell that the completion hook
      // ran, how often, and with which final state.
      concluidas << t.id + u':' + nomeDe(t.estado);
      TarefaTerminada fim;
      fim.id = t.id;
      fim.titulo = t.titulo;
      fim.estado = nomeDe(t.estado);
      fim.saida = t.saida();
      fim.comando = t.comando;
      (void)estado->_aoTerminarTarefa(fim);
    };
    // Two joints in opposite directions: the first gives the state its way to the tasks, the
    // second gives the tasks the state as their executor. Without the second a delegation is
    // refused, as RecusasDaDelegacao shows with a bare store.
    ligarVizinhosDosTrabalhadores(estado->vizinhos.tarefas, *tarefas);
    ligarTrabalhadores(*tarefas, *estado);
    CoordenadorEquipes::Servicos e;
    e.pasta = pastas.suporte + QStringLiteral("/equipes");
    e.log = log.get();
    equipes = std::make_unique<CoordenadorEquipes>(e);
    // Needs the task store already built, since the coordinator's fronts run as its tasks.
    ligarEquipesAoEstado(estado->vizinhos.equipe, *equipes, *tarefas, *permissoes);
    estado->vizinhos.equipe.ligarEquipes(*estado);
  }

  // The instruction is padded on purpose; the tests expect it trimmed in the task and in the
  // child's first message. A refusal leaves here as an exception.
  Tarefa delegar(const QString &pai = QStringLiteral("pai"), const QString &titulo = QStringLiteral("Frente"),
                 OpcoesDoTrabalhador o = {}, const QString &perfil = {}) {
    return rodar(tarefas->iniciarTrabalhador(pai, QStringLiteral("  Liste os arquivos do projeto.  "), perfil, titulo,
                                             std::move(o)));
  }
  // Gives up after 20 seconds and returns the task in whatever state it is, or null for an unknown
  // id, so callers still have to check the state. The pointer leads into the store and shows later
  // changes.
  const Tarefa *ate(const QString &id, EstadoTarefa e) {
    (void)QTest::qWaitFor([&] { return tarefas->porId(id) && tarefas->porId(id)->estado == e; }, 20000);
    return tarefas->porId(id);
  }
  // Waits until the worker's endless answer has begun to arrive.
  bool aoTrabalho(const QString &id) {
    // Three things have to hold: the child conversation exists, it is generating, and its live
    // message has text. Pausing or cancelling earlier would test a worker that has not begun to
    // answer.
    return QTest::qWaitFor([&] {
      const Tarefa *t = tarefas->porId(id);
      if (!t || t->conversaFilhaId.isEmpty() || !estado->conversaGerando(t->conversaFilhaId)) return false;
      const auto viva = estado->mensagemViva(t->conversaFilhaId);
      return viva && !viva->text().isEmpty();
    }, 20000);
  }
  // A missing conversation comes back as an empty one, so an expectation on it fails instead of
  // the test crashing.
  Conversation filha(const QString &id) { return rodar(db->getConversation(id)).value_or(Conversation{}); }

  ServidorDeModelos servidor;
  std::unique_ptr<LogLocal> log;
  std::unique_ptr<PerfisAgente> perfis;
  std::unique_ptr<Permissoes> permissoes;
  std::unique_ptr<MotorDeTurno> motor;
  std::unique_ptr<Tarefas> tarefas;
  std::unique_ptr<CoordenadorEquipes> equipes;
  QStringList concluidas;
};

} // namespace

// A delegation answers in a child conversation of its own, which the
// engine runs like any other; the answer is the task's result.
TEST_F(Trabalhadores, DelegacaoRespondeNumaConversaFilha) {
  OpcoesDoTrabalhador o;
  o.escopo = QStringLiteral("  só a pasta src  ");
  const Tarefa nova = delegar(QStringLiteral("pai"), QStringLiteral("  "), o);
  EXPECT_TRUE(nova.id.startsWith(u'a'));
  // The blank title passed above gives way to a default one.
  EXPECT_EQ(nova.titulo, QStringLiteral("Trabalho delegado"));
  EXPECT_EQ(nova.comando, QStringLiteral("Liste os arquivos do projeto."));
  EXPECT_EQ(nova.escopo, QStringLiteral("só a pasta src"));
  EXPECT_EQ(nova.estado, EstadoTarefa::rodando);
  // What is inherited is the parent's full offer, with the delegation tool still in it. That tool
  // is dropped later, when the worker's own request is made.
  ASSERT_TRUE(nova.ferramentasHerdadas);
  EXPECT_EQ(*nova.ferramentasHerdadas, (QStringList{QStringLiteral("ler_arquivo"), QStringLiteral("rodar_comando"),
                                                    QStringLiteral("delegar_em_segundo_plano")}));

  const Tarefa *t = ate(nova.id, EstadoTarefa::terminou);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->estado, EstadoTarefa::terminou) << t->saida().toStdString();
  EXPECT_EQ(t->saida(), QStringLiteral("Olá! Como posso ajudar você hoje? 🙂"));
  // Task and child conversation share one id. Later tests rely on this when they read the child,
  // or speak as the worker, through the task's id.
  EXPECT_EQ(t->conversaFilhaId, nova.id);
  EXPECT_EQ(t->modelo, QStringLiteral("m1"));
  EXPECT_EQ(t->tokensUsados, 30);
  EXPECT_EQ(t->nivelIsolamento, QStringLiteral("conversa técnica isolada"));
  EXPECT_EQ(t->alvoIsolamento, QStringLiteral("pai"));
  EXPECT_EQ(tipos(*t), (QStringList{QStringLiteral("delegacao"), QStringLiteral("inicio"), QStringLiteral("conclusao")}));
  // Exactly one entry: the hook ran once for this end.
  EXPECT_EQ(concluidas, QStringList{nova.id + QStringLiteral(":terminou")});

  const Conversation c = filha(nova.id);
  EXPECT_TRUE(c.segundoPlano);
  EXPECT_EQ(c.conversaPaiId, QStringLiteral("pai"));
  EXPECT_EQ(c.estadoSegundoPlano, QStringLiteral("concluida"));
  EXPECT_EQ(c.title, QStringLiteral("Trabalho delegado"));
  EXPECT_FALSE(c.sincroniza);
  // The child's prompt is built in three parts: the parent's own, the worker's rules, and the
  // trimmed scope at the very end.
  EXPECT_TRUE(c.systemPrompt.startsWith(QStringLiteral("Responda em português.\n\nVocê é um trabalhador interno")));
  EXPECT_TRUE(c.systemPrompt.endsWith(QStringLiteral("\n\nEscopo obrigatório desta delegação: só a pasta src")));
  const QList<Message> m = rodar(db->listMessages(nova.id));
  ASSERT_EQ(m.size(), 2);
  EXPECT_EQ(m[0].role, QStringLiteral("user"));
  EXPECT_EQ(m[0].text(), QStringLiteral("Liste os arquivos do projeto."));
  // The worker's own conversation is offered no delegation.
  const Json pedido = servidor.ultimo().json();
  // Read from the request the server really received, so it checks what the model was offered and
  // not just what the engine would list.
  QStringList oferecidas;
  for (const Json &f : pedido["tools"]) oferecidas << json::qs(f["function"]["name"].get<std::string>());
  EXPECT_EQ(oferecidas, (QStringList{QStringLiteral("ler_arquivo"), QStringLiteral("rodar_comando")}));

  // Its messages reach only through its own parent.
  EXPECT_EQ(rodar(estado->mensagensDoTrabalhador(Tarefas::trabalhadorDe(*t))).size(), 2);
  // The same worker with another parent's id. The answer is an empty list and not an error.
  Trabalhador alheio = Tarefas::trabalhadorDe(*t);
  alheio.conversaId = QStringLiteral("outra");
  EXPECT_TRUE(rodar(estado->mensagensDoTrabalhador(alheio)).isEmpty());

  // Guidance reopens an ended worker; its output then holds each result.
  ASSERT_TRUE(rodar(tarefas->orientar(nova.id, QStringLiteral("  Agora só os .h  "))));
  t = ate(nova.id, EstadoTarefa::terminou);
  // Waits on the text and not on the state alone, because the output has to hold the first answer
  // as well as the one that follows the guidance.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tarefas->porId(nova.id)->saida().count(QStringLiteral("Olá!")) == 2; },
                              20000));
  EXPECT_TRUE(t->saida().contains(QStringLiteral("\n\n[orientação] Agora só os .h\nOlá!")));
  // Two messages from the delegation and two from the guidance: the same child conversation goes
  // on.
  EXPECT_EQ(rodar(db->listMessages(nova.id)).size(), 4);
}

// Four running workers fill a conversation and eight the device; a paused
// one counts in neither.
TEST_F(Trabalhadores, QuatroPorConversaEOitoNoAparelho) {
  // Answers that do not end keep each worker running, so the places stay taken for the whole test.
  servidor.definirPadrao(QStringLiteral("chat"), pendurada());
  QStringList ids;
  // The first worker alone gets a budget, which is used further down to pause it and free a place.
  OpcoesDoTrabalhador comOrcamento;
  comOrcamento.orcamentoTokens = 1000;
  ids << delegar(QStringLiteral("pai"), QStringLiteral("Frente"), comOrcamento).id;
  for (int i = 0; i < 3; ++i) ids << delegar(QStringLiteral("pai")).id;
  // A refusal is an exception, so reaching the line after the call means that the worker was
  // accepted.
  try {
    delegar(QStringLiteral("pai"));
    ADD_FAILURE() << "a fifth worker was accepted";
  } catch (const std::exception &e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Esta conversa já tem 4 trabalhadores rodando. Aguarde ou "
                                                          "cancele um deles antes de delegar outro."));
  }
  // Four here and four in "pai" make eight, with each conversation still within its own limit.
  // "terceira" has none, so its refusal can come from the device's limit alone.
  for (int i = 0; i < 4; ++i) ids << delegar(QStringLiteral("outra")).id;
  try {
    delegar(QStringLiteral("terceira"));
    ADD_FAILURE() << "a ninth worker was accepted";
  } catch (const std::exception &e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("O Vexora já tem 8 trabalhadores rodando neste aparelho. "
                                                          "Aguarde ou cancele um deles antes de delegar outro."));
  }
  // The two refused delegations left no task behind.
  EXPECT_EQ(tarefas->tudo().size(), 8);

  // The 600 and 500 tokens of a budget of 1,000 pause the worker mid-turn.
  ASSERT_TRUE(aoTrabalho(ids[0]));
  const QString filha0 = tarefas->porId(ids[0])->conversaFilhaId;
  // The result tells whether this use went over the budget: 600 of 1000 does not, 600 + 500 = 1100
  // does.
  EXPECT_FALSE(rodar(tarefas->registrarUsoAgente(filha0, 600)));
  EXPECT_TRUE(rodar(tarefas->registrarUsoAgente(filha0, 500)));
  const Tarefa *pausada = tarefas->porId(ids[0]);
  EXPECT_EQ(pausada->estado, EstadoTarefa::pausada);
  // A pause is not an end, so no end time is set and the worker can still be resumed.
  EXPECT_FALSE(pausada->fim);
  ASSERT_GE(pausada->eventos.size(), 2);
  // The budget event comes just before the pause it causes, hence the last but one.
  const EventoTarefa &orcamento = pausada->eventos[pausada->eventos.size() - 2];
  EXPECT_EQ(orcamento.tipo, QStringLiteral("orcamento"));
  EXPECT_EQ(orcamento.detalhe, QStringLiteral("1100/1000"));
  EXPECT_EQ(pausada->eventos.last().tipo, QStringLiteral("pausa"));
  EXPECT_EQ(filha(filha0).estadoSegundoPlano, QStringLiteral("pausada"));
  // The pause also stops the answer under way, and not just the task's own state.
  EXPECT_FALSE(estado->conversaGerando(filha0));

  // With three running and one paused, the conversation takes another.
  const Tarefa quinta = delegar(QStringLiteral("pai"));
  EXPECT_EQ(quinta.estado, EstadoTarefa::rodando);
}

// Pause, resume and cancel through the child conversation; a cancelled
// worker takes no more guidance.
TEST_F(Trabalhadores, PausaRetomaECancela) {
  servidor.definirPadrao(QStringLiteral("chat"), pendurada());
  const QString id = delegar().id;
  ASSERT_TRUE(aoTrabalho(id));
  ASSERT_TRUE(rodar(tarefas->pausar(id)));
  EXPECT_EQ(tarefas->porId(id)->estado, EstadoTarefa::pausada);
  // A worker that is already paused cannot be paused again; the call says so by returning false
  // and does not throw.
  EXPECT_FALSE(rodar(tarefas->pausar(id)));
  EXPECT_EQ(filha(id).estadoSegundoPlano, QStringLiteral("pausada"));

  // Set before the resume, so that the new turn gets an answer that ends and the worker can
  // finish.
  servidor.definirPadrao(QStringLiteral("chat"), ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
  ASSERT_TRUE(rodar(tarefas->retomar(id)));
  EXPECT_EQ(tipos(*tarefas->porId(id)).last(), QStringLiteral("retomada"));
  const Tarefa *t = ate(id, EstadoTarefa::terminou);
  ASSERT_EQ(t->estado, EstadoTarefa::terminou);
  const QList<Message> m = rodar(db->listMessages(id));
  ASSERT_GE(m.size(), 3);
  // Resuming speaks to the worker through a user message in the child. Only those are collected,
  // as the interrupted answer may lie between them.
  QStringList textos;
  for (const Message &x : m)
    if (x.role == u"user") textos << x.text();
  EXPECT_EQ(textos.last(), QStringLiteral("Continue exatamente do último checkpoint confirmado. Não repita ações já "
                                          "concluídas; verifique o estado atual antes de alterar algo."));

  // Back to the endless answer, so that the second worker is still at work when it is cancelled.
  servidor.definirPadrao(QStringLiteral("chat"), pendurada());
  const QString outro = delegar().id;
  ASSERT_TRUE(aoTrabalho(outro));
  ASSERT_TRUE(rodar(tarefas->parar(outro)));
  t = tarefas->porId(outro);
  EXPECT_EQ(t->estado, EstadoTarefa::parada);
  EXPECT_TRUE(t->saida().contains(QStringLiteral("\n[agente cancelado por você]\n")));
  EXPECT_TRUE(tipos(*t).contains(QStringLiteral("cancelamento")));
  EXPECT_EQ(filha(outro).estadoSegundoPlano, QStringLiteral("cancelada"));
  // The follower's end of the cancelled answer runs the completion hook.
  EXPECT_TRUE(QTest::qWaitFor([&] { return concluidas.contains(outro + QStringLiteral(":parada")); }, 20000))
      << concluidas.join(u' ').toStdString() << " seguido=" << estado->_trabalhadoresAcompanhados.contains(outro)
      << " ocupada=" << estado->_conversaOcupada(outro) << " fila=" << estado->_temFilaAndando(outro);
  // An ended worker can be reopened by guidance, a cancelled one cannot. Stopping it twice is
  // refused too.
  EXPECT_FALSE(rodar(tarefas->orientar(outro, QStringLiteral("continue"))));
  EXPECT_FALSE(rodar(tarefas->parar(outro)));
}

// Guidance that cannot reach the child leaves the worker and its child as
// they were.
TEST_F(Trabalhadores, OrientacaoRecusadaDevolveOEstadoAnterior) {
  const QString id = delegar().id;
  const Tarefa *t = ate(id, EstadoTarefa::terminou);
  ASSERT_EQ(t->estado, EstadoTarefa::terminou);
  // Copies, because t leads into the store and would show any change that the refused guidance
  // made.
  const std::optional<qint64> fim = t->fim;
  const QString saida = t->saida();
  // A send already starting there puts guidance in a queue that takes none.
  estado->limiteDaFila = 0;
  // Marks a send as starting in the child, so guidance has to go to the queue, whose limit is now
  // 0. The mark is taken off again at once, or the conversation would go on looking busy in the
  // teardown.
  estado->_enviandoEm.insert(id);
  EXPECT_FALSE(rodar(tarefas->orientar(id, QStringLiteral("mais uma coisa"))));
  estado->_enviandoEm.remove(id);
  t = tarefas->porId(id);
  EXPECT_EQ(t->estado, EstadoTarefa::terminou);
  EXPECT_EQ(t->fim, fim);
  EXPECT_EQ(t->saida(), saida);
  EXPECT_EQ(filha(id).estadoSegundoPlano, QStringLiteral("concluida"));
  // Blank guidance is refused on its own account, with the conversation free again.
  EXPECT_FALSE(rodar(tarefas->orientar(id, QStringLiteral("   "))));
}

// After a restart, a worker that was running is stopped and its child
// conversation reads "interrompida"; ended ones keep their state and what
// "agents.json" adds.
TEST_F(Trabalhadores, ReinicioInterrompeQuemRodava) {
  const QString pronto = delegar().id;
  ASSERT_EQ(ate(pronto, EstadoTarefa::terminou)->estado, EstadoTarefa::terminou);
  servidor.definirPadrao(QStringLiteral("chat"), pendurada());
  OpcoesDoTrabalhador o;
  o.orcamentoTokens = 5000;
  const QString rodando = delegar(QStringLiteral("pai"), QStringLiteral("Longa"), o).id;
  ASSERT_TRUE(aoTrabalho(rodando));
  // The second store knows just what is on disk, so the pending writes must have landed before it
  // reads.
  rodar(tarefas->aguardarGravacoes());

  // A second program over the same files, the first one never stopped.
  Tarefas::Servicos s;
  // The same root and database as the fixture's store, but no executor is joined: loading does not
  // need one, and the worker that was running must not start again.
  s.raiz = pastas.suporte + QStringLiteral("/tasks");
  s.db = db.get();
  s.log = log.get();
  Tarefas depois(s);
  rodar(depois.carregarAgentes());
  ASSERT_EQ(depois.tudo().size(), 2);
  const Tarefa *r = depois.porId(rodando);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->estado, EstadoTarefa::parada);
  EXPECT_EQ(r->conversaId, QStringLiteral("pai"));
  EXPECT_EQ(r->comando, QStringLiteral("Liste os arquivos do projeto."));
  // The budget and the instruction come back from the files, so the stopped worker still says what
  // it was asked to do.
  EXPECT_EQ(r->orcamentoTokens, 5000);
  // The interruption adds no event of its own; the list ends where the first program left it.
  EXPECT_EQ(tipos(*r), (QStringList{QStringLiteral("delegacao"), QStringLiteral("inicio")}));
  EXPECT_EQ(filha(rodando).estadoSegundoPlano, QStringLiteral("interrompida"));
  const Tarefa *p = depois.porId(pronto);
  EXPECT_EQ(p->estado, EstadoTarefa::terminou);
  EXPECT_EQ(p->saida(), QStringLiteral("Olá! Como posso ajudar você hoje? 🙂"));
  EXPECT_EQ(depois.tudo().first().id, rodando);  // the most recently updated first
}

// Refusals come before any task exists; an executor's refusal ends the task
// with its sentence.
TEST_F(Trabalhadores, RecusasDaDelegacao) {
  struct Caso {
    const char *pai;
    const char *perfil;
    const char *frase;
  };
  // A parent that does not exist, and a profile that does not. The second name is padded, and its
  // sentence quotes it trimmed.
  const Caso casos[] = {
      {"sumiu", "", "A conversa que delegou este trabalho não existe mais."},
      {"pai", " Revisora ", "O perfil de agente \"Revisora\" não existe ou não se aplica ao projeto desta conversa."},
  };
  for (const Caso &c : casos) {
    try {
      delegar(QString::fromUtf8(c.pai), QStringLiteral("x"), {}, QString::fromUtf8(c.perfil));
      ADD_FAILURE() << c.frase;
    } catch (const std::exception &e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.frase));
    }
  }
  EXPECT_TRUE(tarefas->tudo().isEmpty());

  // A profile pinned to an engine this device no longer has.
  PerfilAgente fixo;
  // The id and the name differ, so the test can tell which of them the lookup below matched.
  fixo.id = QStringLiteral("fixo");
  fixo.nome = QStringLiteral("Fixa");
  fixo.modoModelo = ModeloPerfilAgente::fixo;
  fixo.provedorId = QStringLiteral("sumido");
  fixo.modelo = QStringLiteral("m9");
  fixo.ferramentasPermitidas = QStringList{QStringLiteral("ler_arquivo")};
  rodar(perfis->salvar(fixo));
  // Finds the profile by its id without regard to case, since the name is "Fixa". The delegation
  // itself is accepted; the missing engine shows up later, when the executor starts, and so ends a
  // task that already exists.
  const QString id = delegar(QStringLiteral("pai"), QStringLiteral("x"), {}, QStringLiteral("FIXO")).id;
  const Tarefa *t = ate(id, EstadoTarefa::falhou);
  ASSERT_EQ(t->estado, EstadoTarefa::falhou);
  EXPECT_EQ(t->saida(), QStringLiteral("O provedor fixado no perfil \"Fixa\" não está mais configurado neste aparelho."));
  EXPECT_EQ(t->resumo(0)["perfil_agente"], "Fixa");
  // The profile's list narrows what the worker may use, although the parent has the other tool.
  EXPECT_TRUE(t->permiteFerramenta(QStringLiteral("ler_arquivo")));
  EXPECT_FALSE(t->permiteFerramenta(QStringLiteral("rodar_comando")));

  // Without the executor nothing is delegated.
  Tarefas::Servicos s;
  // A root of its own keeps this bare store away from the fixture's files.
  s.raiz = pastas.suporte + QStringLiteral("/outras");
  Tarefas sem(s);
  try {
    rodar(sem.iniciarTrabalhador(QStringLiteral("pai"), QStringLiteral("x"), {}, {}));
    ADD_FAILURE();
  } catch (const std::exception &e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("O executor de agentes ainda não foi inicializado."));
  }
}

// A worker's tool list is its parent's offer, cut to what it inherited and
// to its profile's list.
TEST_F(Trabalhadores, FerramentasDoTrabalhador) {
  // The workers stay running while the engine is asked for their tools. Three of them fit within
  // the limit of four per conversation.
  servidor.definirPadrao(QStringLiteral("chat"), pendurada());
  PerfilAgente so;
  so.id = QStringLiteral("so-comandos");
  so.nome = QStringLiteral("Só comandos");
  so.ferramentasPermitidas = QStringList{QStringLiteral("rodar_comando")};
  rodar(perfis->salvar(so));
  // A parent whose engine is not configured here hands down an empty list.
  Conversation semMotor = conversa(QStringLiteral("sem-motor"), QStringLiteral("sumido"));
  // The second argument above names a provider that is not configured here.
  rodar(db->upsertConversation(semMotor));
  struct Caso {
    const char *pai;
    const char *perfil;
    QStringList oferecidas;
  };
  // The parent offers three tools. Without a profile the worker loses delegation and keeps two;
  // with the profile one is left. In the last row the inherited list is empty, which means no
  // tools at all and not an absence of limits.
  const Caso casos[] = {
      {"pai", "", {QStringLiteral("ler_arquivo"), QStringLiteral("rodar_comando")}},
      {"pai", "so-comandos", {QStringLiteral("rodar_comando")}},
      {"sem-motor", "", {}},
  };
  for (const Caso &caso : casos) {
    const QString id = delegar(QString::fromUtf8(caso.pai), QStringLiteral("x"), {}, QString::fromUtf8(caso.perfil)).id;
    ASSERT_TRUE(aoTrabalho(id)) << caso.pai << caso.perfil;
    const Conversation c = filha(id);
    // The child has a provider even in the last row, where its parent's is missing; otherwise
    // there would be nothing to dereference here.
    const ProviderProfile p = *estado->provedorDaConversa(c);
    QStringList nomes;
    for (const FerramentaSpec &f : motor->ferramentasPara(p, QStringLiteral("m1"), c)) nomes << f.nome;
    EXPECT_EQ(nomes, caso.oferecidas) << caso.pai << caso.perfil;
  }
  // The parent itself is not cut.
  const Conversation pai = rodar(db->getConversation(QStringLiteral("pai"))).value();
  // All three, delegation included, which shows that the cuts apply to the worker's conversation
  // and not to the engine as a whole.
  EXPECT_EQ(motor->ferramentasPara(*estado->provedorDaConversa(pai), QStringLiteral("m1"), pai).size(), 3u);
}

// The worker tools as the model calls them, through the dispatcher.
TEST_F(Trabalhadores, FerramentasDaConversaPrincipal) {
  Projetos projetos{nullptr};
  Checkpoints checkpoints{QString()};
  Ferramentas ferramentas{&projetos, &checkpoints};
  // The permission hooks are shared by the whole process, so they are saved here and put back at
  // the end, or later tests would run with them open.
  const GanchosDePermissoes antes = ganchosDePermissoes();
  abrirPermissoes(ganchosDePermissoes());
  // A store without an executor. Registering on it adds no branch, so the model is not offered a
  // delegation that could not run.
  Tarefas::Servicos s;
  s.raiz = pastas.suporte + QStringLiteral("/outras");
  Tarefas sem(s);
  registrarRamosDeTrabalhadores(ferramentas, sem, *permissoes);
  EXPECT_FALSE(ferramentas.temRamo(QStringLiteral("delegar_em_segundo_plano")));
  registrarRamosDeTrabalhadores(ferramentas, *tarefas, *permissoes);
  EXPECT_TRUE(ferramentas.temRamo(QStringLiteral("delegar_em_segundo_plano")));

  servidor.definirPadrao(QStringLiteral("chat"), pendurada());
  // Captured by reference in chamar: changing conversaId between calls changes which conversation
  // is speaking.
  ContextoDaChamada contexto;
  contexto.conversaId = QStringLiteral("pai");
  auto chamar = [&](const char *nome, const Json &args) {
    PedidoFerramenta p;
    p.id = QStringLiteral("x");
    p.nome = QString::fromUtf8(nome);
    p.argumentos = args;
    return rodar(ferramentas.atender(p, contexto));
  };
  RespostaFerramenta r =
      chamar("delegar_em_segundo_plano", Json{{"instrucao", "Revise os testes"}, {"titulo", "Testes"}, {"orcamento_tokens", 900.7}});
  ASSERT_TRUE(r.ok) << r.texto.toStdString();
  EXPECT_EQ(r.rotulo, QStringLiteral("Delegou Testes"));
  // The id is read from the text the model gets: what stands between "id=" and the next full stop.
  const QString id = r.texto.section(QStringLiteral("id="), 1).section(u'.', 0, 0);
  const Tarefa *t = tarefas->porId(id);
  ASSERT_TRUE(t);
  // The budget of 900.7 passed above loses its fraction.
  EXPECT_EQ(t->orcamentoTokens, 900);
  EXPECT_EQ(t->permissoesHerdadas.value(QStringLiteral("arquivos")), QStringLiteral("perguntar"));
  ASSERT_TRUE(aoTrabalho(id));

  r = chamar("ver_trabalhos_em_segundo_plano", Json::object());
  EXPECT_EQ(r.rotulo, QStringLiteral("1 trabalhador(es)"));
  // From another conversation the worker cannot be seen, guided or cancelled. It is reported as
  // not found, in the same way as an id that does not exist.
  contexto.conversaId = QStringLiteral("outra");
  r = chamar("ver_trabalhos_em_segundo_plano", Json{{"id", json::u8(id)}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Trabalhador ") + id + QStringLiteral(" não encontrado"));
  r = chamar("cancelar_trabalho_em_segundo_plano", Json{{"id", json::u8(id)}});
  EXPECT_FALSE(r.ok);

  // From the worker's own conversation nothing more is delegated.
  contexto.conversaId = id;
  r = chamar("delegar_em_segundo_plano", Json{{"instrucao", "Outra coisa"}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Não abriu outro trabalhador"));
  // Leads from the worker's conversation back to the parent that delegated it.
  EXPECT_EQ(ferramentas.ganchos.comandos.conversaDoTrabalhador(id), std::optional<QString>(QStringLiteral("pai")));

  contexto.conversaId = QStringLiteral("pai");
  // The worker is still answering at this point, so guidance is accepted in mid-turn as well as
  // after an end.
  r = chamar("orientar_trabalho_em_segundo_plano", Json{{"id", json::u8(id)}, {"orientacao", "foque no parser"}});
  EXPECT_TRUE(r.ok) << r.texto.toStdString();
  EXPECT_EQ(r.rotulo, QStringLiteral("Orientou Testes"));
  r = chamar("cancelar_trabalho_em_segundo_plano", Json{{"id", json::u8(id)}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.texto, QStringLiteral("Trabalhador ") + id + QStringLiteral(" cancelado."));
  // A budget given as text is refused and not read as zero or as no budget.
  r = chamar("delegar_em_segundo_plano", Json{{"instrucao", "x"}, {"orcamento_tokens", "muitos"}});
  EXPECT_FALSE(r.ok);
  ganchosDePermissoes() = antes;
}

// A team of a and b, b depending on a: a runs, and once its worker answers
// b starts with a's summary among its dependencies.
TEST_F(Trabalhadores, EquipeRodaAFrenteQueDependeDepois) {
  Projetos projetos{nullptr};
  Checkpoints checkpoints{QString()};
  Ferramentas ferramentas{&projetos, &checkpoints};
  const GanchosDePermissoes antes = ganchosDePermissoes();
  abrirPermissoes(ganchosDePermissoes());
  registrarRamosDeTrabalhadores(ferramentas, *tarefas, *permissoes);
  registrarRamosDeEquipes(ferramentas, *tarefas, *equipes);
  EXPECT_TRUE(ferramentas.temRamo(QStringLiteral("criar_equipe_de_agentes")));
  ContextoDaChamada contexto;
  contexto.conversaId = QStringLiteral("pai");
  auto chamar = [&](const char *nome, const Json &args) {
    PedidoFerramenta p;
    p.id = QStringLiteral("x");
    p.nome = QString::fromUtf8(nome);
    p.argumentos = args;
    return rodar(ferramentas.atender(p, contexto));
  };
  // One front with nothing but an id does not make a team.
  EXPECT_FALSE(chamar("criar_equipe_de_agentes", Json{{"frentes", Json::array({Json{{"id", "a"}}})}}).ok);
  // Each front names the paths it owns, and these become the scope of its worker: "src/parser" for
  // a. The dependencies refer to the fronts' ids and not to their titles.
  const Json frentes = Json::array({Json{{"id", "a"}, {"titulo", "Parser"}, {"ownership", Json::array({"src/parser"})}},
                                    Json{{"id", "b"}, {"titulo", "Docs"}, {"ownership", Json::array({"docs"})}, {"dependencias", Json::array({"a"})}}});
  RespostaFerramenta r = chamar("criar_equipe_de_agentes", Json{{"frentes", frentes}});
  ASSERT_TRUE(r.ok) << r.texto.toStdString();
  EXPECT_EQ(r.rotulo, QStringLiteral("Criou equipe com 2 frentes"));
  const Json resposta = *json::ler(r.texto);
  // Only a is started by the call; b has to wait for it.
  ASSERT_EQ(resposta["iniciadas"].size(), 1u);
  const QString a = json::qs(resposta["iniciadas"][0].get<std::string>());
  EXPECT_EQ(tarefas->porId(a)->escopo, QStringLiteral("src/parser"));

  // Two workers run here one after the other, hence the longer wait. The plan is asked for again
  // on each pass, so its changes are seen.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const auto p = equipes->porConversa(QStringLiteral("pai"));
    return p && p->finalizado();
  }, 30000));
  const PlanoEquipeAgentes p = *equipes->porConversa(QStringLiteral("pai"));
  EXPECT_EQ(p.frentes[0].estado, EstadoFrenteAgente::concluida);
  // A front's summary is its worker's answer, and it is this text that b receives.
  EXPECT_EQ(p.frentes[0].resumo, QStringLiteral("Olá! Como posso ajudar você hoje? 🙂"));
  const Tarefa *b = tarefas->porId(p.frentes[1].tarefaId);
  ASSERT_TRUE(b);
  // b's instruction is put together when it starts and not when the team is created, or a's
  // summary could not be in it.
  EXPECT_TRUE(b->comando.endsWith(QStringLiteral("Dependências concluídas:\n- Parser: Olá! Como posso ajudar você hoje? 🙂")))
      << b->comando.toStdString();

  // A worker of the team reads its plan and writes to the coordinator.
  contexto.conversaId = b->conversaFilhaId;
  r = chamar("ver_equipe_de_agentes", Json::object());
  EXPECT_TRUE(r.ok);
  // The message type has to match exactly: the capital letter is enough for a refusal, while
  // "decisao" passes just below.
  r = chamar("enviar_mensagem_equipe", Json{{"tipo", "Decisao"}, {"para", "coordenador"}, {"resumo", "x"}});
  EXPECT_FALSE(r.ok);
  r = chamar("enviar_mensagem_equipe", Json{{"tipo", "decisao"}, {"para", "coordenador"}, {"resumo", "docs prontas"}});
  EXPECT_TRUE(r.ok) << r.texto.toStdString();
  // One message, so the refused one was not stored.
  EXPECT_EQ(equipes->porConversa(QStringLiteral("pai"))->mensagens.size(), 1);
  contexto.conversaId = QStringLiteral("pai");
  // The parent conversation is the coordinator's side, and the same kind of message is refused
  // when it comes from there.
  r = chamar("enviar_mensagem_equipe", Json{{"tipo", "decisao"}, {"para", "coordenador"}, {"resumo", "x"}});
  EXPECT_EQ(r.rotulo, QStringLiteral("Mensagem de equipe recusada"));
  ganchosDePermissoes() = antes;
}
