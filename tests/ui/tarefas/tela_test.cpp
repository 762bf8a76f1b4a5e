// The tasks panel in the program's own window: the work area's "Tarefas"
// side panel over a real task store (local commands that ran, a remote one
// that runs, workers behind stand-in executors), a real team coordinator,
// the conversation's agentic turns, and the "Tarefas" page of every
// conversation. Tabs, rows, details, the agent view, the team card and the
// guidance box, by mouse, keyboard and screen reader, in both themes.

#include "../../data/preferencias/store_teste.h"
#include "core/extensoes/automacoes.h"
#include "core/ferramentas/permissoes.h"
#include "core/tarefas/coordenador_equipes.h"
#include "core/tarefas/selecao_de_tarefas.h"
#include "core/tarefas/tarefas.h"
#include "core/terminal/terminal.h"
#include "data/preferencias/chaves_conhecidas.h"
#include "ui/area/area_trabalho.h"
#include "ui/extensoes/servicos_das_extensoes.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tarefas/servicos_do_painel_de_tarefas.h"
#include "ui/tela.h"
#include "ui/zade/lista_do_motor.h"
#include "ui/zade/motor_falso.h"

#include <QQmlApplicationEngine>
#include <gtest/gtest.h>

namespace {

// QTest types into a window one key at a time.
void teclar(QWindow *w, const QString &texto) {
  // toLatin1 turns a character outside Latin-1 into a null character, so the texts typed here have
  // to stay within that range; the tests type plain ASCII only.
  for (const QChar c : texto) QTest::keyClick(w, c.toLatin1());
}

// An assistant turn of conversation c1 with its execution record filled in. The callers vary only
// the id, the stage, the status, whether it can be resumed and the time; the one time stamps the
// creation, the update and the execution alike.
Message turno(const QString &id, const QString &etapa, const QString &status, bool retomada, qint64 quando) {
  Message m;
  m.id = id;
  m.conversationId = QStringLiteral("c1");
  m.role = QStringLiteral("assistant");
  m.status = status;
  m.createdAt = m.updatedAt = quando;
  ExecucaoDaTarefa e;
  e.etapa = etapa;
  e.pedido = QStringLiteral("Corrigir o login");
  e.retomadaDisponivel = retomada;
  e.pontoSeguro = QStringLiteral("checkpoint 3");
  e.evidencias = {QStringLiteral("testes verdes")};
  e.pendencias = {QStringLiteral("revisar o cache")};
  e.atualizadaEm = quando;
  m.execucao = e;
  return m;
}

// Each test gets its own store, services and window, built in SetUp and run once per theme name.
// The services are registered in process-wide singletons, which is why TearDown has to undo by
// hand what destroying the fixture would not.
class TelaDasTarefas : public ComStore, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    ComStore::SetUp();
    tela::prepararGraficos();
    permissoes = std::make_unique<Permissoes>(*store);
    // Granted before the services below are built, because montarTarefas goes on to run a real
    // local shell command through them.
    rodar(permissoes->definir(Capacidade::terminalLocal, Permissao::permitir));
    ServicosDoTerminal st;
    st.store = store.get();
    st.permissoes = permissoes.get();
    st.chaves = &chaves;
    st.pastaDeTrabalho = [this] { return pastas.temporaria; };
    terminais = std::make_unique<Terminais>(st);
    // The order matters. The window comes last because its QML reads the installed task store, the
    // team coordinator and the hooks as it loads and as the panel opens.
    montarTarefas();
    montarConversa();
    montarJanela();
  }
  void TearDown() override {
    AreaTrabalho &a = AreaTrabalho::instance();
    // AreaTrabalho is a singleton, so a panel left showing would carry over into the next test. It
    // is dealt with while the window and the hooks still exist.
    if (a.painelAberto()) a.abrirPainelEm(a.painelAtual());
    controle.fecharPagina();
    // A QML warning raised at any point after the engine was created fails the test here, even
    // when every other expectation passed. The check comes before the engine goes, so warnings
    // from its destruction do not count.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    // The window goes before the things it is bound to. Left to the destructor, avisos would
    // already be gone when the engine died, since it is declared later, and the warnings handler
    // writes into it.
    qml.reset();
    listaDoMotor.reset();
    ControleDaTela::instalar(nullptr);
    // These hooks are lambdas that captured this fixture, while the singletons outlive it. Empty
    // hooks keep a later test from calling into a destroyed object.
    ServicosDoPainelDeTarefas::instance().ganchos = GanchosDoPainelDeTarefas();
    // HistoricoAbasELimpeza ends with a tab request still pending; without this the next panel to
    // open would find it.
    ServicosDoPainelDeTarefas::instance().pedirAba(std::nullopt);
    ServicosDasExtensoes::instance().ganchos = GanchosDasExtensoes();
    // Work still under way is brought to an end before the base class tears down. The null checks
    // cover a SetUp whose montarTarefas stopped at a failed ASSERT: gtest still runs TearDown,
    // with tarefas or equipes unset.
    if (automacoes) rodar(automacoes->encerrar());
    if (equipes) rodar(equipes->aguardarGravacoes());
    if (tarefas) rodar(tarefas->pararTudo());
    // The globals let go of both objects here, as the objects themselves die with the fixture
    // right after.
    CoordenadorEquipes::instalar(nullptr);
    Tarefas::instalar(nullptr);
    ComStore::TearDown();
  }

  // Fills one task store from two sides: entries written to disk and loaded back, then a command
  // and workers started live. The counts the tests expect come from this mix and from the two
  // turns of montarConversa, so adding an entry here changes them.
  void montarTarefas() {
    // The store as a restart finds it: two that ended, one that runs on the
    // server, one of another conversation.
    const qint64 agora = QDateTime::currentMSecsSinceEpoch();
    const QString raiz = pastas.suporte + QStringLiteral("/tasks");
    QDir().mkpath(raiz);
    // One entry of the saved list. An entry without an end time has no "fim" key at all, and only
    // a remote one names its output and exit code files. "$HOME" stays as literal text here;
    // nothing in this code expands it.
    auto entrada = [&](const char *id, const char *titulo, const char *estado, qint64 inicio, std::optional<qint64> fim,
                       const char *conversa = "c1", bool remota = false) {
      Json j{{"id", id},       {"titulo", titulo},   {"comando", "make"}, {"conversa_id", conversa},
             {"remota", remota}, {"estado", estado}, {"inicio", inicio}};
      if (fim) j["fim"] = *fim;
      if (remota) {
        j["saida_arquivo"] = std::string("$HOME/.vexora/tasks/") + id + "/output.log";
        j["estado_arquivo"] = std::string("$HOME/.vexora/tasks/") + id + "/exit.code";
      }
      return j;
    };
    // The times are chosen for the text of the rows. t-limpa lasted 300000 - 290000 = 10000 ms,
    // shown as "10s"; t-remota started 65 s ago, shown as "1min" and some seconds, which leaves 55
    // s before it would turn into "2min".
    Json lista = Json::array({entrada("t-limpa", "Limpar o cache", "terminou", agora - 300000, agora - 290000),
                              entrada("t-parada", "Servidor de testes", "parada", agora - 200000, agora - 100000),
                              entrada("t-remota", "Build no servidor", "rodando", agora - 65000, std::nullopt, "c1", true),
                              entrada("t-outra", "Backup da outra", "terminou", agora - 50000, agora - 40000, "c2")});
    // By position: entry 0 is t-limpa, so it has to stay first in the list.
    lista[0]["codigo_saida"] = 0;
    QFile f(raiz + QStringLiteral("/commands.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(json::texto(Json{{"versao", 1}, {"tarefas", lista}})));
    // Closing flushes the buffer, so carregarComandos finds the whole file on disk.
    f.close();

    Tarefas::Servicos s;
    s.raiz = raiz;
    s.store = store.get();
    s.permissoes = permissoes.get();
    s.terminais = terminais.get();
    tarefas = std::make_unique<Tarefas>(s);
    Tarefas::instalar(tarefas.get());
    // Workers behind stand-in executors: they take the work and keep at it.
    tarefas->executarTrabalhador = [](Tarefa) -> QCoro::Task<void> { co_return; };
    tarefas->pausarTrabalhador = [](Tarefa) -> QCoro::Task<bool> { co_return true; };
    tarefas->retomarTrabalhador = [](Tarefa) -> QCoro::Task<bool> { co_return true; };
    tarefas->cancelarTrabalhador = [](Tarefa) -> QCoro::Task<bool> { co_return true; };
    // The text is noted before the answer is given, so a refused guidance counts in orientacoes
    // too. aceitaOrientacao is read on each call, which lets a test switch from refusal to
    // acceptance halfway.
    tarefas->orientarTrabalhador = [this](Tarefa, QString texto) -> QCoro::Task<bool> {
      orientacoes << texto;
      co_return aceitaOrientacao;
    };
    rodar(tarefas->carregarComandos());
    // One that really ran here and failed with exit status 2.
    const Tarefa falha = rodar(tarefas->iniciar(QStringLiteral("printf 'compilando\\nerro: falta ;\\n'; exit 2"),
                                                QStringLiteral("c1"), QStringLiteral("Compilar"), {}));
    // falha is a copy from the moment of the start, so the state is looked up again by id on each
    // poll. The wait is long because a real shell process has to run and end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tarefas->porId(falha.id)->estado != EstadoTarefa::rodando; }, 60000));
    falhou = falha.id;
    OpcoesDoTrabalhador o;
    o.orcamentoTokens = 50000;
    o.escopo = QStringLiteral("tests/");
    o.permissoesHerdadas = {{QStringLiteral("arquivos"), QStringLiteral("permitir")},
                            {QStringLiteral("terminalLocal"), QStringLiteral("negar")}};
    // This worker's id is kept in agente, and most row names in the tests are built from it.
    agente = rodar(tarefas->iniciarTrabalhador(QStringLiteral("c1"), QStringLiteral("Revise os testes"), QString(),
                                               QStringLiteral("Revisora de testes"), o))
                 .id;
    // The same id serves as the task and as its agent. The model name given here is what the agent
    // view shows at the end of its state line.
    rodar(tarefas->vincularAgente(agente, agente, QStringLiteral("modelo-local")));
    rodar(tarefas->registrarUsoAgente(agente, 1200));
    // The events carry the raw tool names, ler_arquivo and rodar_comando. The agent view is
    // expected to show them as words, so "Iniciou ler_arquivo" with its detail reads "Iniciou Ler
    // arquivo · src/login.cpp".
    rodar(tarefas->registrarEventoDaConversaFilha(agente, QStringLiteral("antes_ferramenta"),
                                                  QStringLiteral("Iniciou ler_arquivo"), QStringLiteral("src/login.cpp")));
    rodar(tarefas->registrarEventoDaConversaFilha(agente, QStringLiteral("falha_ferramenta"),
                                                  QStringLiteral("Falhou rodar_comando")));
    rodar(tarefas->registrarEventoDaConversaFilha(agente, QStringLiteral("checkpoint"),
                                                  QStringLiteral("Checkpoint persistido")));

    // A team of a and b, b after a: a's worker runs.
    CoordenadorEquipes::Servicos e;
    e.pasta = pastas.suporte + QStringLiteral("/equipes");
    equipes = std::make_unique<CoordenadorEquipes>(e);
    CoordenadorEquipes::instalar(equipes.get());
    // Starting a front creates a worker in the same task store, titled after the front. That is
    // why the team adds one to the running tasks and why its agent view is headed "API de login".
    equipes->iniciarFrente = [this](PlanoEquipeAgentes, FrenteAgente f, QString instrucao) -> QCoro::Task<Tarefa> {
      const Tarefa t = co_await tarefas->iniciarTrabalhador(QStringLiteral("c1"), instrucao, QString(), f.titulo);
      co_return t;
    };
    PlanoEquipeAgentes p;
    p.id = QStringLiteral("equipe-1");
    p.conversaId = QStringLiteral("c1");
    FrenteAgente a;
    a.id = QStringLiteral("a");
    a.titulo = QStringLiteral("API de login");
    a.ownership = {QStringLiteral("src/api"), QStringLiteral("src/auth"), QStringLiteral("docs/api")};
    FrenteAgente b;
    b.id = QStringLiteral("b");
    b.titulo = QStringLiteral("Tela de login");
    // While a is unfinished, b is not ready, so iniciarProntas starts a alone. The card then
    // counts 0 of 2 done, with its second row disabled.
    b.dependencias = {QStringLiteral("a")};
    b.ownership = {QStringLiteral("ui/login")};
    p.frentes = {a, b};
    // The plan is added first because the two calls after it refer to the team by its id.
    rodar(equipes->adicionar(p));
    rodar(equipes->iniciarProntas(p.id));
    rodar(equipes->registrarMensagem(p.id, MensagemEquipeAgentes(QStringLiteral("a"), QStringLiteral("b"),
                                                                   QStringLiteral("rota /login pronta"),
                                                                   TipoMensagemEquipe::handoff, 1)));
  }

  void montarConversa() {
    motor.conversa.codigo = true;
    const qint64 agora = QDateTime::currentMSecsSinceEpoch();
    // Both turns are at the same stage, "executando"; the status and the resumable flag set them
    // apart. The streaming one belongs under "Agora", the completed but resumable one in the
    // history.
    motor.mensagens = {turno(QStringLiteral("m-viva"), QStringLiteral("executando"), QStringLiteral("streaming"), false, agora),
                       turno(QStringLiteral("m-parou"), QStringLiteral("executando"), QStringLiteral("completed"), true,
                             agora - 400000)};
    motor.instalar();
    GanchosDoPainelDeTarefas &g = ServicosDoPainelDeTarefas::instance().ganchos;
    g.estado.mensagens = [this] { return motor.mensagens; };
    // Any worker gets the same two messages, tied to its own id. They are numbered from 0 in the
    // view, so mensagemDoAgente-1 is the reply and its presence means both have arrived.
    g.estado.mensagensDoTrabalhador = [](Tarefa t) -> QCoro::Task<QList<Message>> {
      Message pedido;
      pedido.id = QStringLiteral("f1");
      pedido.conversationId = t.id;
      pedido.role = QStringLiteral("user");
      pedido.parts = {ContentPart::text(QStringLiteral("Foque nos testes de login."))};
      // Copied from the request to keep the same conversation; what differs is set below.
      Message resposta = pedido;
      resposta.id = QStringLiteral("f2");
      resposta.role = QStringLiteral("assistant");
      resposta.model = QStringLiteral("modelo-local");
      resposta.parts = {ContentPart::text(QStringLiteral("Li os testes; dois falham no cache."))};
      co_return QList<Message>{pedido, resposta};
    };
    // The automations and the long task as the program wires them: two
    // automations of this conversation and one of another in a real store,
    // their panel, and the long-task card (the conversation has none).
    Automacoes::Servicos sa;
    sa.arquivo = pastas.suporte + QStringLiteral("/automations/automations.json");
    automacoes = std::make_unique<Automacoes>(sa);
    rodar(automacoes->carregar());
    // Two for c1 and one for c2: the side panel has to count 2, the page of every conversation 3.
    for (const char *c : {"c1", "c1", "c2"}) {
      NovaAutomacao n;
      n.conversaId = QString::fromLatin1(c);
      n.titulo = QStringLiteral("Resumo do dia");
      n.instrucao = QStringLiteral("Resuma os commits de hoje.");
      n.frequencia = FrequenciaAutomacao::diariamente;
      // 86400000 ms is one day ahead, so none of them falls due while a test runs.
      n.quando = agora + 86400000;
      rodar(automacoes->criar(n));
    }
    ServicosDasExtensoes::instance().ganchos.automacoes = [this]() -> Automacoes & { return *automacoes; };
    g.automacoes.daConversa = [this](QString id) { return int(automacoes->daConversa(id).size()); };
    g.automacoes.todas = [this] { return int(automacoes->tudo().size()); };
    g.automacoes.painel = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Extensoes/AutomacoesPainel.qml")); };
    // With no long task visible, its tab shows no counter and its body shows the empty state,
    // although the card's address is still supplied.
    g.missoes.visivel = [](QString) { return false; };
    g.missoes.conversasVisiveis = [] { return QStringList(); };
    g.missoes.cartao = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Zade/CartaoDaTarefaLonga.qml")); };
  }

  void montarJanela() {
    AreaTrabalho &a = AreaTrabalho::instance();
    // Starts from empty hooks, since the singleton may still hold those of the test before.
    a.ganchos = GanchosDaAreaTrabalho();
    a.ganchos.estado.idDaConversaAtual = [this] { return std::optional<QString>(motor.conversa.id); };
    a.ganchos.estado.codigoAtual = [] { return true; };
    a.ganchos.estado.modoQbAtual = [] { return false; };
    a.ganchos.paineis.tarefas = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Tarefas/TarefasPainel.qml")); };
    a.ganchos.atividade.falhasNaoVistas = [](QString id) { return FalhasRecentes::instance().naoVistas(id); };
    // Called once the hooks are in place, because the area can learn the current conversation only
    // through them.
    a.conversaPodeTerMudado();
    ControleDaTela::instalar(&controle);
    listaDoMotor = std::make_unique<ListaDoMotor>(motor);
    qml = std::make_unique<QQmlApplicationEngine>();
    prepararMotorQml(*qml);
    // Connected before the load, so the errors of a broken QML file are caught too and printed by
    // the assertion on the root objects.
    QObject::connect(qml.get(), &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    qml->load(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Raiz/Main.qml")));
    ASSERT_FALSE(qml->rootObjects().isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    janela = qobject_cast<QQuickWindow *>(qml->rootObjects().first());
    // A fixed size keeps the layout, and so the photos and click positions, independent of the
    // window's default.
    janela->resize(1400, 860);
    janela->show();
    // Key presses go to the item with active focus, which needs an active window.
    janela->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    controle.definirVersao(QStringLiteral("0.1.0"));
    controle.definirAparencia(QString::fromLatin1(GetParam()), 1.0, true);
    controle.definirFase(QStringLiteral("raiz"));
    // The workbench shows up only some time after the phase changes, so SetUp waits for it before
    // handing over to the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("Bancada"); }, 5000));
    tela::assentar(janela);
  }

  // Opens the side panel and waits for its rows.
  QQuickItem *abrirPainel() {
    AreaTrabalho::instance().mostrarPainelEm(Painel::tarefas);
    (void)QTest::qWaitFor([&] { return item(QStringLiteral("tarefa-") + agente); }, 5000);
    tela::assentar(janela);
    return item(QStringLiteral("TarefasPainel"));
  }
  // Gives null when no visible item has the name, so the tests use it both to find items and to
  // show that one is absent.
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  QQuickItem *em(QQuickItem *raiz, const QString &nome) const { return tela::itemVisivel(raiz, nome); }
  // A missing item reads as "<nenhum>", not as an empty text, so a failed comparison tells the two
  // apart.
  QString texto(QQuickItem *raiz, const QString &nome) const {
    QQuickItem *i = em(raiz, nome);
    return i ? i->property("text").toString() : QStringLiteral("<nenhum>");
  }
  // An ASSERT leaves only the function it stands in, so after a failed click the calling test
  // still goes on.
  void clicar(QQuickItem *i) { ASSERT_TRUE(tela::clicar(janela, i)); }
  void aba(const char *chave) {
    clicar(item(QStringLiteral("aba-") + QString::fromLatin1(chave)));
    tela::assentar(janela);
  }
  // The theme is part of the photo's name, as in "tarefas-agora-claro"; without it the second run
  // would use the same name as the first.
  QString foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, nome + u'-' + QString::fromLatin1(GetParam()));
    return nome;
  }
  // Some shown text under `raiz` holds `texto`.
  bool mostra(QQuickItem *raiz, const QString &texto) const {
    bool achou = false;
    tela::cadaObjeto(raiz, [&](QObject *o) {
      auto *i = qobject_cast<QQuickItem *>(o);
      if (i && i->isVisible() && i->property("text").toString().contains(texto)) achou = true;
    });
    return achou;
  }
  // The badge keeps its number in its own property "texto", not in "text". A hidden badge gives an
  // empty string.
  QString contador(const char *chave) {
    QQuickItem *i = item(QStringLiteral("tarefas-contador-") + QString::fromLatin1(chave));
    return i ? i->property("texto").toString() : QString();
  }

  // Members are destroyed from the last to the first, so each service stands after those it was
  // given a pointer to: terminais after permissoes and chaves, tarefas after terminais, and
  // equipes after tarefas, which its start hook uses.
  std::unique_ptr<Permissoes> permissoes;
  ChavesConhecidas chaves;
  std::unique_ptr<Terminais> terminais;
  std::unique_ptr<Tarefas> tarefas;
  std::unique_ptr<CoordenadorEquipes> equipes;
  std::unique_ptr<Automacoes> automacoes;
  QString falhou, agente;
  QStringList orientacoes;
  bool aceitaOrientacao = true;
  MotorFalso motor;
  ControleDaTela controle{false};
  std::unique_ptr<ListaDoMotor> listaDoMotor;
  std::unique_ptr<QQmlApplicationEngine> qml;
  // Owned by the engine in qml, so it dangles once TearDown resets that.
  QQuickWindow *janela = nullptr;
  QStringList avisos;
};

} // namespace

TEST_P(TelaDasTarefas, AgoraComTurnosTarefasEquipe) {
  // The command that exited with status 2 in SetUp is the unseen failure. At least one, not
  // exactly one, since the count lives in a process-wide singleton.
  EXPECT_GE(FalhasRecentes::instance().naoVistas(QStringLiteral("c1")), 1);
  QQuickItem *painel = abrirPainel();
  ASSERT_TRUE(painel);
  // Showing the panel is what clears its conversation's failure badge.
  EXPECT_TRUE(QTest::qWaitFor([] { return FalhasRecentes::instance().naoVistas(QStringLiteral("c1")) == 0; }, 5000));
  // Two workers (one of the team), the remote command, the live turn.
  EXPECT_EQ(contador("agora"), QStringLiteral("4"));
  // t-limpa, t-parada, the command that failed and the resumable turn m-parou. t-outra belongs to
  // c2 and is left out.
  EXPECT_EQ(contador("historico"), QStringLiteral("4"));
  EXPECT_EQ(contador("automacoes"), QStringLiteral("2"));
  EXPECT_FALSE(item(QStringLiteral("tarefas-contador-longa")));
  // The list beside the chat holds the conversations and marks the open one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("linha-anterior-1")); }, 3000));
  QQuickItem *aberta = item(QStringLiteral("linha-c1"));
  ASSERT_TRUE(aberta);
  EXPECT_TRUE(aberta->property("selecionada").toBool());
  EXPECT_FALSE(item(QStringLiteral("linha-anterior-1"))->property("selecionada").toBool());
  ASSERT_TRUE(item(QStringLiteral("equipe-equipe-1")));
  EXPECT_EQ(texto(item(QStringLiteral("equipe-equipe-1")), QStringLiteral("contagemDaEquipe")), QStringLiteral("0/2"));
  EXPECT_TRUE(item(QStringLiteral("tarefa-principal-m-viva")));
  EXPECT_FALSE(item(QStringLiteral("tarefa-principal-m-parou")));

  // The remote command: its meta line, and its details on a tap.
  QQuickItem *remota = item(QStringLiteral("tarefa-t-remota"));
  ASSERT_TRUE(remota);
  // The seconds depend on how long SetUp took, so only the start and the end of the line are
  // compared.
  EXPECT_TRUE(texto(remota, QStringLiteral("metaDaLinha")).startsWith(QStringLiteral("rodando · 1min ")));
  EXPECT_TRUE(texto(remota, QStringLiteral("metaDaLinha")).endsWith(QStringLiteral(" · SSH")));
  EXPECT_TRUE(em(remota, QStringLiteral("parar")));
  EXPECT_FALSE(em(remota, QStringLiteral("pausar")));
  clicar(em(remota, QStringLiteral("cabecaDaLinha")));
  // The row is looked up by name again on each poll, because the list may rebuild its rows and
  // leave an older pointer dangling.
  EXPECT_TRUE(QTest::qWaitFor([&] { return em(item(QStringLiteral("tarefa-t-remota")), QStringLiteral("detalhesDaTarefa")); }, 3000));
  foto(QStringLiteral("tarefas-agora"));

  // A running worker: stop always, pause on hover; pausing turns it into
  // resume.
  QQuickItem *w = item(QStringLiteral("tarefa-") + agente);
  ASSERT_TRUE(w);
  QQuickItem *pausar = em(w, QStringLiteral("pausar"));
  ASSERT_TRUE(pausar);
  // The button exists and counts as visible before the hover; only its parent's opacity hides it.
  // That is why em finds it here and the opacity has to be checked apart.
  EXPECT_EQ(pausar->parentItem()->opacity(), 0.0);
  // Aims near the top of the row, not its middle, so the pointer stays on the head line even if
  // the row is open.
  QTest::mouseMove(janela, w->mapToScene(QPointF(w->width() / 2, 17)).toPoint());
  tela::assentar(janela);
  EXPECT_EQ(pausar->parentItem()->opacity(), 1.0);
  clicar(pausar);
  EXPECT_TRUE(QTest::qWaitFor([&] { return tarefas->porId(agente)->estado == EstadoTarefa::pausada; }, 3000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return em(item(QStringLiteral("tarefa-") + agente), QStringLiteral("retomar")); }, 3000));
  clicar(em(item(QStringLiteral("tarefa-") + agente), QStringLiteral("retomar")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return tarefas->porId(agente)->estado == EstadoTarefa::rodando; }, 3000));

  // The team card opens its running front's worker.
  QQuickItem *cartao = item(QStringLiteral("equipe-equipe-1"));
  clicar(em(cartao, QStringLiteral("cabecaDaSecao")));
  foto(QStringLiteral("tarefas-equipe"));
  QQuickItem *frente = em(cartao, QStringLiteral("frente-0"));
  ASSERT_TRUE(frente);
  // The rows follow the order of the plan: 0 is a, 1 is b. Having no worker yet, b has nothing to
  // open.
  EXPECT_FALSE(em(cartao, QStringLiteral("frente-1"))->isEnabled());
  clicar(frente);
  EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("vistaDoAgente")); }, 3000));
  // The title tells that the front's own worker was opened, not the separate one named "Revisora
  // de testes".
  EXPECT_EQ(texto(item(QStringLiteral("vistaDoAgente")), QStringLiteral("tituloDoAgente")), QStringLiteral("API de login"));
}

TEST_P(TelaDasTarefas, HistoricoAbasELimpeza) {
  abrirPainel();
  aba("historico");
  QQuickItem *f = item(QStringLiteral("historico-") + falhou);
  ASSERT_TRUE(f);
  const QString meta = texto(f, QStringLiteral("metaDaLinha"));
  // Checked in pieces, because the duration and the time around the exit status change from run to
  // run.
  EXPECT_TRUE(meta.startsWith(QStringLiteral("falhou · "))) << meta.toStdString();
  EXPECT_TRUE(meta.contains(QStringLiteral(" · saída 2 · "))) << meta.toStdString();
  // A failure's meta line in the error colour, a success's in the muted one.
  const bool escuro = QString::fromLatin1(GetParam()) == u"escuro";
  EXPECT_EQ(em(f, QStringLiteral("metaDaLinha"))->property("color").value<QColor>(), QColor(escuro ? "#FFB4AB" : "#BA1A1A"));
  QQuickItem *limpa = item(QStringLiteral("historico-t-limpa"));
  EXPECT_TRUE(texto(limpa, QStringLiteral("metaDaLinha")).startsWith(QStringLiteral("concluída · 10s · ")));
  EXPECT_EQ(em(limpa, QStringLiteral("metaDaLinha"))->property("color").value<QColor>(), QColor(escuro ? "#A9B0BE" : "#5A6272"));
  EXPECT_FALSE(em(f, QStringLiteral("parar")));
  EXPECT_TRUE(item(QStringLiteral("tarefa-principal-m-parou")));
  EXPECT_TRUE(texto(item(QStringLiteral("tarefa-principal-m-parou")), QStringLiteral("metaDaLinha"))
                  .startsWith(QStringLiteral("Execução pronta para retomar · ")));
  // The failed command's output, from its end.
  clicar(em(f, QStringLiteral("alternarDetalhes")));
  QQuickItem *saida = nullptr;
  // The lambda assigns and tests in one go: saida keeps the item found by the last poll, or null
  // if none came.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (saida = em(item(QStringLiteral("historico-") + falhou), QStringLiteral("saidaDaTarefa"))); }, 3000));
  EXPECT_EQ(saida->property("text").toString(), QStringLiteral("compilando\nerro: falta ;\n"));
  // The turn's details.
  clicar(em(item(QStringLiteral("tarefa-principal-m-parou")), QStringLiteral("cabecaDaLinha")));
  foto(QStringLiteral("tarefas-historico"));

  // The long task and the automations are built: their tabs show them,
  // never a "not in this version".
  aba("longa");
  EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("sem-tarefa-longa")); }, 3000));
  EXPECT_FALSE(mostra(item(QStringLiteral("corpo-longa")), QStringLiteral("nesta versão")));
  foto(QStringLiteral("tarefas-longa"));
  aba("automacoes");
  EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("AutomacoesPainel")); }, 3000));
  EXPECT_FALSE(mostra(item(QStringLiteral("corpo-automacoes")), QStringLiteral("nesta versão")));
  foto(QStringLiteral("tarefas-automacoes"));

  // A tab asked for while the panel shows: taken and cleared; another
  // value stays pending.
  ServicosDoPainelDeTarefas::instance().pedirAba(QStringLiteral("historico"));
  tela::assentar(janela);
  EXPECT_TRUE(item(QStringLiteral("historico-") + falhou));
  EXPECT_FALSE(ServicosDoPainelDeTarefas::instance().pedidoDeAba());
  // "outra" is no tab's key, so the panel leaves the request alone and stays on the history, where
  // the next click expects it. TearDown clears the request.
  ServicosDoPainelDeTarefas::instance().pedirAba(QStringLiteral("outra"));
  tela::assentar(janela);
  EXPECT_EQ(ServicosDoPainelDeTarefas::instance().pedidoDeAba(), QStringLiteral("outra"));

  clicar(item(QStringLiteral("limpar-terminadas")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("historico-") + falhou); }, 3000));
  // Clearing removes ended tasks from the store. This row comes from a message of the
  // conversation, so it stays, and with no ended task left the button itself goes.
  EXPECT_TRUE(item(QStringLiteral("tarefa-principal-m-parou")));
  EXPECT_FALSE(item(QStringLiteral("limpar-terminadas")));
}

TEST_P(TelaDasTarefas, VistaDoAgenteEOrientacao) {
  abrirPainel();
  // A tap on a worker's row opens the agent view; the same tap on a command's row unfolds its
  // details in place.
  clicar(em(item(QStringLiteral("tarefa-") + agente), QStringLiteral("cabecaDaLinha")));
  QQuickItem *vista = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (vista = item(QStringLiteral("vistaDoAgente"))); }, 3000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return em(vista, QStringLiteral("mensagemDoAgente-1")); }, 3000));
  EXPECT_EQ(texto(vista, QStringLiteral("tituloDoAgente")), QStringLiteral("Revisora de testes"));
  EXPECT_TRUE(texto(vista, QStringLiteral("estadoDoAgente")).startsWith(QStringLiteral("Agente auxiliar · rodando · ")));
  EXPECT_TRUE(texto(vista, QStringLiteral("estadoDoAgente")).endsWith(QStringLiteral(" · modelo-local")));
  clicar(em(em(vista, QStringLiteral("diario-do-agente")), QStringLiteral("cabecaDaSecao")));
  // Its log names the tools by their words.
  EXPECT_TRUE(QTest::qWaitFor([&] { return mostra(vista, QStringLiteral("Iniciou Ler arquivo · src/login.cpp")); }, 3000));
  EXPECT_TRUE(mostra(vista, QStringLiteral("Falhou Rodar comando")));
  EXPECT_FALSE(mostra(vista, QStringLiteral("rodar_comando")));
  foto(QStringLiteral("tarefas-agente"));

  // Guidance from the footer: Enter sends; a refusal says so and keeps it.
  QQuickItem *campo = em(vista, QStringLiteral("campoDeOrientacao"));
  ASSERT_TRUE(campo);
  // teclar types into the window, not into an item, so the field needs the focus first.
  campo->forceActiveFocus();
  aceitaOrientacao = false;
  teclar(janela, QStringLiteral("Use o mock"));
  QTest::keyClick(janela, Qt::Key_Return);
  // The refused attempt is already in orientacoes, so the accepted one below makes it 2.
  EXPECT_TRUE(QTest::qWaitFor([&] { return orientacoes.size() == 1; }, 3000));
  EXPECT_TRUE(QTest::qWaitFor([&] {
    QQuickItem *b = tela::itemVisivel(item(QStringLiteral("TarefasPainel")), QStringLiteral("textoDaBarra"));
    return b && b->property("text").toString() == u"Não foi possível orientar este trabalhador.";
  }, 3000));
  EXPECT_EQ(campo->property("text").toString(), QStringLiteral("Use o mock"));
  aceitaOrientacao = true;
  clicar(em(vista, QStringLiteral("enviarOrientacao")));
  // Both conditions are polled together, since the field empties only after the answer has come
  // back.
  EXPECT_TRUE(QTest::qWaitFor([&] { return orientacoes.size() == 2 && campo->property("text").toString().isEmpty(); }, 3000));
  EXPECT_EQ(orientacoes.last(), QStringLiteral("Use o mock"));

  // Escape goes back to the list, where the guided worker's row came open;
  // its own guidance box works the same.
  QTest::keyClick(janela, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("vistaDoAgente")); }, 3000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return em(item(QStringLiteral("tarefa-") + agente), QStringLiteral("detalhesDaTarefa")); }, 3000));
  clicar(em(item(QStringLiteral("tarefa-") + agente), QStringLiteral("orientarTrabalhador")));
  QQuickItem *caixa = em(item(QStringLiteral("tarefa-") + agente), QStringLiteral("caixaDeOrientacao"));
  ASSERT_TRUE(caixa);
  // No focus is set by hand this time: opening the box has to put the cursor in its field, or
  // these keys would go elsewhere.
  teclar(janela, QStringLiteral("   "));
  QTest::keyClick(janela, Qt::Key_Return);
  // Leaves time for a send to go through, so that the unchanged count below means something.
  tela::assentar(janela);
  EXPECT_EQ(orientacoes.size(), 2);  // blank: nothing sent
  teclar(janela, QStringLiteral("So o cache"));
  QTest::keyClick(janela, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !em(item(QStringLiteral("tarefa-") + agente), QStringLiteral("caixaDeOrientacao")); }, 3000));
  // Three blanks were typed into the same box just before, and none of them may reach the worker.
  EXPECT_EQ(orientacoes.last(), QStringLiteral("So o cache"));
  EXPECT_TRUE(em(item(QStringLiteral("tarefa-") + agente), QStringLiteral("detalhesDaTarefa")));

  // The back button too.
  clicar(em(item(QStringLiteral("tarefa-") + agente), QStringLiteral("cabecaDaLinha")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("voltar-lista-agentes")); }, 3000));
  clicar(item(QStringLiteral("voltar-lista-agentes")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("tarefa-") + agente); }, 3000));
}

// What a screen reader finds, and the keyboard alone.
TEST_P(TelaDasTarefas, LeitorDeTelaETeclado) {
  QQuickItem *painel = abrirPainel();
  ASSERT_TRUE(painel);
  QStringList nomes, semNome;
  tela::arvore(QAccessible::queryAccessibleInterface(janela), [&](QAccessibleInterface *i) {
    auto *dono = qobject_cast<QQuickItem *>(i->object());
    // The walk starts at the window, so what is hidden, is not a QML item or lies outside the
    // panel is skipped.
    if (i->state().invisible || !dono || !painel->isAncestorOf(dono)) return;
    const QString n = i->text(QAccessible::Name);
    // Only buttons and tabs are required to have a name. One without is noted by its role number,
    // which the failure message prints.
    if (i->role() == QAccessible::Button || i->role() == QAccessible::PageTab) {
      if (n.trimmed().isEmpty()) semNome << QString::number(int(i->role()));
      else nomes << n;
    }
  });
  EXPECT_TRUE(semNome.isEmpty()) << semNome.join(u',').toStdString();
  // The tab's spoken name includes its count, so the badge's number is not lost to someone who
  // cannot see it.
  EXPECT_TRUE(nomes.contains(QStringLiteral("Agora, 4"))) << nomes.join(u'|').toStdString();
  EXPECT_TRUE(nomes.contains(QStringLiteral("Automações, 2")));
  EXPECT_TRUE(nomes.contains(QStringLiteral("Parar")));
  bool linha = false;
  for (const QString &n : nomes) linha = linha || n.startsWith(QStringLiteral("Build no servidor, rodando · "));
  EXPECT_TRUE(linha);

  // Tab from the tab bar reaches the rows; Enter on one opens it.
  clicar(item(QStringLiteral("aba-agora")));
  QQuickItem *cabeca = em(item(QStringLiteral("tarefa-t-remota")), QStringLiteral("cabecaDaLinha"));
  bool chegou = false;
  // Bounded at 40 presses, so a row that Tab cannot reach fails the test instead of looping
  // forever.
  for (int i = 0; i < 40 && !chegou; ++i) {
    QTest::keyClick(janela, Qt::Key_Tab);
    chegou = cabeca->hasActiveFocus();
  }
  ASSERT_TRUE(chegou);
  QTest::keyClick(janela, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return em(item(QStringLiteral("tarefa-t-remota")), QStringLiteral("detalhesDaTarefa")); }, 3000));
}

// The "Tarefas" page a notice opens: every conversation, no team card.
TEST_P(TelaDasTarefas, PaginaDeTodasAsConversas) {
  controle.abrirPagina(QStringLiteral("tarefas"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("TarefasPage")); }, 5000));
  QQuickItem *pagina = item(QStringLiteral("TarefasPage"));
  EXPECT_EQ(texto(pagina, QStringLiteral("tituloDaPagina")), QStringLiteral("Tarefas"));
  EXPECT_FALSE(em(pagina, QStringLiteral("equipe-equipe-1")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return em(pagina, QStringLiteral("tarefa-t-remota")); }, 3000));
  QQuickItem *todas = em(pagina, QStringLiteral("tarefas-contador-automacoes"));
  ASSERT_TRUE(todas);
  // Two of c1 and one of c2; the side panel of c1 shows 2 for the same store.
  EXPECT_EQ(todas->property("texto").toString(), QStringLiteral("3"));
  clicar(em(pagina, QStringLiteral("aba-historico")));
  // This one belongs to c2 and was left out of the side panel's history, so finding it shows that
  // the page is not limited to the open conversation.
  EXPECT_TRUE(em(pagina, QStringLiteral("historico-t-outra")));
  foto(QStringLiteral("tarefas-pagina"));
}

// With the empty prefix, a test's name ends in its theme's position: /0 is "claro" and /1 is
// "escuro".
INSTANTIATE_TEST_SUITE_P(, TelaDasTarefas, ::testing::Values("claro", "escuro"));
