/*
 * Runs an AppState over a real store and database, with its neighbours replaced by lambdas, to
 * check boot, shut-down, the reasons a conversation can't go on, search blocking and rereads. Each
 * test gets its state from criar() and drives coroutines through rodar(), then looks at the
 * state's fields and at what reached the store, the database or the hooks. Hooks that boot must
 * call go in through Vizinhos at construction; the others are assigned to the live state later.
 * The last test differs: it leaves a coroutine suspended and destroys the state under it.
 */
#include "com_estado.h"

#include <QCoroFuture>
#include <QPromise>
#include <QTest>

using Estado = ComEstado;

// Two lives over the same folders. criar() rebuilds the store, the database and the state, so what
// the second half reads came from disk or from the vault, which outlives them.
TEST_F(Estado, BootGuardaEReabreConversaComOpcoes) {
  // Only the id leaves the block: the second criar() destroys the state that `a` refers to, so the
  // reference must not be used after it.
  QString idDaConversa;
  {
    AppState &a = criar();
    rodar(a.boot());
    EXPECT_FALSE(a.configured());
    EXPECT_TRUE(a.reconciliacaoLigada());
    // The key is given with spaces and read back below as "chave-um", so it is trimmed on the way.
    // The first provider saved becomes the active one, and saving p2 does not move that.
    rodar(a.saveProvider(perfil(QStringLiteral("p1"), QStringLiteral("m1")), QStringLiteral("  chave-um  ")));
    rodar(a.saveProvider(perfil(QStringLiteral("p2"), QStringLiteral("m2"))));
    EXPECT_EQ(store->activeProviderId(), QStringLiteral("p1"));
    EXPECT_EQ(rodar(a.keyOf(QStringLiteral("p1"))), QStringLiteral("chave-um"));
    // p2 was saved without a key and adds no entry, hence one entry for two providers.
    EXPECT_EQ(cofre->entradas.size(), 1u);
    const Conversation c = rodar(a.newConversation());
    idDaConversa = c.id;
    EXPECT_EQ(c.providerId, QStringLiteral("p1"));
    EXPECT_EQ(c.title, QStringLiteral("Nova conversa"));
    rodar(a.updateCurrent(QStringLiteral("p2"), QStringLiteral("m2")));
    rodar(a.setThinking(QStringLiteral("high")));
    rodar(a.setWebMode(QStringLiteral("off")));
    rodar(a.encerrar());
    EXPECT_TRUE(a.encerrando);
  }
  AppState &b = criar();
  // Checked before boot, when only the store's init() has run, and again after it: neither step
  // may lose the key or add a second entry.
  EXPECT_EQ(cofre->entradas.size(), 1u);
  EXPECT_EQ(rodar(store->readKey(QStringLiteral("p1"))), QStringLiteral("chave-um"));
  rodar(b.boot());
  EXPECT_EQ(cofre->entradas.size(), 1u);
  EXPECT_EQ(rodar(store->readKey(QStringLiteral("p1"))), QStringLiteral("chave-um"));
  ASSERT_EQ(b.providers.size(), 2);
  EXPECT_EQ(b.providers[0].id, QStringLiteral("p1"));
  EXPECT_EQ(rodar(b.keyOf(QStringLiteral("p1"))), QStringLiteral("chave-um"));
  EXPECT_EQ(rodar(b.keyOf(QStringLiteral("p2"))), QString());
  // Nothing here selects a conversation: boot itself reopened the stored one.
  ASSERT_TRUE(b.current);
  EXPECT_EQ(b.current->id, idDaConversa);
  EXPECT_EQ(b.current->providerId, QStringLiteral("p2"));
  EXPECT_EQ(b.current->model, QStringLiteral("m2"));
  EXPECT_EQ(b.current->thinking, QStringLiteral("high"));
  EXPECT_EQ(b.current->webMode, QStringLiteral("off"));
  EXPECT_FALSE(b.current->web);
  // p1 was active when saved, but the conversation was then switched to p2, and that is the
  // provider in use after reopening.
  EXPECT_EQ(b.activeProvider()->id, QStringLiteral("p2"));
  EXPECT_EQ(b.nivelRaciocinioDe(b.current), QStringLiteral("high"));
  EXPECT_EQ(b.agrupamento, QStringLiteral("projeto"));
}

// Boot calls its neighbours in a fixed order, reconciles external runs once, and then repeats that
// on a timer.
TEST_F(Estado, BootLigaOsVizinhosNaOrdemEReconciliaACada10s) {
  QStringList ordem;
  Vizinhos v;
  // Makes a hook that records its name. A QCoro task starts at the call and this one never
  // suspends, so the order noted is the order of the calls, not of the awaits.
  auto marca = [&ordem](const char *n) {
    return [&ordem, n]() -> QCoro::Task<void> {
      ordem << QString::fromLatin1(n);
      co_return;
    };
  };
  v.terminais.ligarTerminais = [&](AppState &) { ordem << QStringLiteral("terminais"); };
  v.tarefas.carregarMissoesLongas = marca("missoes");
  v.configuracao.carregarComandos = marca("comandos");
  v.tarefas.carregarAgentes = marca("agentes");
  v.ferramentas.carregarExecucoesExternas = marca("execucoes");
  v.extensoes.ligarAutomacoes = [&](AppState &, QString id) { ordem << QStringLiteral("automacoes:") + id; };
  // This hook leaves no mark of its own. Its id shows up in "automacoes:ap-1", which proves that
  // boot had the device id before it wired the automations.
  v.conta.garantirIdAparelho = []() -> QCoro::Task<QString> { co_return QStringLiteral("ap-1"); };
  v.extensoes.ligarMcp = [&](AppState &) { ordem << QStringLiteral("mcp"); };
  v.conta.refreshConversations = marca("lista");
  int reconciliacoes = 0;
  v.ferramentas.reconciliarExecucoesExternas = [&]() -> QCoro::Task<void> {
    ++reconciliacoes;
    co_return;
  };
  AppState &a = criar(std::move(v));
  // Saved as "data" before boot and expected as "projeto" after it: boot overwrites the saved
  // grouping.
  rodar(store->setAgrupamento(QStringLiteral("data")));
  rodar(a.boot());
  EXPECT_EQ(ordem, (QStringList{QStringLiteral("terminais"), QStringLiteral("missoes"),
                                QStringLiteral("comandos"), QStringLiteral("agentes"),
                                QStringLiteral("execucoes"), QStringLiteral("automacoes:ap-1"),
                                QStringLiteral("mcp"), QStringLiteral("lista")}));
  EXPECT_EQ(reconciliacoes, 1);
  // No real time passes. 30000 ms at one run per 10 s gives 3 more on top of the one from boot: 1
  // + 3 = 4.
  relogio.avancar(30000);
  EXPECT_EQ(reconciliacoes, 4);
  EXPECT_EQ(store->agrupamentoSalvo(), QStringLiteral("projeto"));
  EXPECT_EQ(store->mcpConversasLegadas(), QStringList());
  EXPECT_FALSE(a.carregandoConta);
}

// One task ends three times: in the foreground, in the background, and in the background with a
// failure. That makes two desktop notices but three conclusions.
TEST_F(Estado, TarefaTerminadaAvisaSoComJanelaAoFundo) {
  QStringList avisosDesktop, conclusoes;
  Vizinhos v;
  v.shell.avisar = [&](QString t, QString x) { avisosDesktop << t + QStringLiteral("|") + x; };
  v.extensoes.registrarConclusaoDeAutomacao = [&](QString id, QString e) { conclusoes << id + e; };
  AppState &a = criar(std::move(v));
  TarefaTerminada t{QStringLiteral("t1"), QStringLiteral("Testes"), QStringLiteral("concluida"), true,
                    QString(), QStringLiteral("npm test")};
  rodar(a._aoTerminarTarefa(t));
  // A fresh state counts as being in the foreground, so the first ending shows nothing on the
  // desktop.
  EXPECT_TRUE(avisosDesktop.isEmpty());
  a.emPrimeiroPlano = false;
  rodar(a._aoTerminarTarefa(t));
  t.terminouNormal = false;
  t.estado = QStringLiteral("falhou");
  // 250 + 3 = 253 characters, more than a notice carries: the body is cut to 200.
  t.saida = QString(250, QLatin1Char('a')) + QStringLiteral("FIM");
  rodar(a._aoTerminarTarefa(t));
  ASSERT_EQ(avisosDesktop.size(), 2);
  EXPECT_EQ(avisosDesktop[0], QStringLiteral("Testes — pronto|npm test"));
  EXPECT_TRUE(avisosDesktop[1].startsWith(QStringLiteral("Testes — falhou|")));
  // Section 1 onwards is all the text after the first bar, so the title is left out of the count.
  EXPECT_EQ(avisosDesktop[1].section(QLatin1Char('|'), 1).size(), 200);
  // The automation neighbour hears of each ending, whether or not the window was in front.
  EXPECT_EQ(conclusoes.size(), 3);
}

// Climbs a ladder of reasons: no provider, no account, no folder, no connection. Each step removes
// the reason before it to uncover the next, so the order of the assignments matters.
TEST_F(Estado, PorQueNaoDaParaConversar) {
  AppState &a = criar();
  a.vizinhos.projetos.projetosRecentes = [] {
    return QList<ProjetoConhecido>{
        {QStringLiteral("remoto"), OndeMora::ssh, QStringLiteral("ana"), QStringLiteral("srv"), {}, {}},
        {QStringLiteral("rede"), OndeMora::rede, {}, QStringLiteral("pc-casa"), QStringLiteral(""), {}},
        {QStringLiteral("local"), OndeMora::local, {}, {}, {}, {}}};
  };
  // The hook captures this by reference, so assigning to the local changes what the state sees at
  // its next question. Empty means there is no terminal.
  std::optional<EstadoDoTerminal> terminal;
  a.vizinhos.terminais.terminalDe = [&](QString) { return terminal; };

  // An absent reason turns into an empty one here, so the checks for "nothing in the way" ask the
  // optional itself instead.
  auto titulo = [&]() { return a.porQueNaoDaParaConversar().value_or(MotivoSemConversa{}); };
  EXPECT_EQ(titulo(), (MotivoSemConversa{QStringLiteral("Nenhum modelo configurado."),
                                         QStringLiteral("Escolha um provedor de IA para começar."),
                                         QStringLiteral("Configurar")}));

  ProviderProfile casa = perfil(QStringLiteral("casa"), QStringLiteral("Vexora"), QStringLiteral("vexora"));
  casa.qbSync = true;
  a.providers = {casa};
  // While the account is being restored the user is told to wait, with no button. Only when the
  // flag drops does the same missing account offer "Entrar".
  a.carregandoConta = true;
  EXPECT_EQ(titulo(), (MotivoSemConversa{QStringLiteral("Reconectando sua conta…"),
                                         QStringLiteral("Restaurando o login da última sessão. Aguarde um instante."),
                                         std::nullopt}));
  a.carregandoConta = false;
  EXPECT_EQ(titulo().acao, QStringLiteral("Entrar"));
  EXPECT_EQ(titulo().titulo, QStringLiteral("Não conectado à sua conta Vexora."));
  // A default account object is enough to lift this reason; the test stores no key for the
  // provider.
  a.conta = QbAccount();
  EXPECT_FALSE(a.porQueNaoDaParaConversar());

  Conversation c = conversa(QStringLiteral("c1"), QStringLiteral("casa"), QStringLiteral("Vexora"));
  c.codigo = true;
  a.current = c;
  EXPECT_EQ(titulo().titulo, QStringLiteral("Escolha a pasta do projeto."));
  EXPECT_EQ(titulo().acao, QStringLiteral("Escolher pasta"));
  // The folder is demanded only of an empty conversation: with one message in it, and still no
  // project, it may go on.
  a.messages = {resposta(QStringLiteral("r"), QStringLiteral("c1"))};
  EXPECT_FALSE(a.porQueNaoDaParaConversar());

  a.current->projeto = QStringLiteral("remoto");
  // The spaces around the failure text are trimmed before it is quoted. The third flag is false
  // here; the later value with it true lets the conversation go on.
  terminal = EstadoDoTerminal{true, false, false, QStringLiteral(" chave recusada ")};
  auto m = titulo();
  EXPECT_EQ(m.titulo, QStringLiteral("Sem conexão com ana@srv."));
  EXPECT_EQ(m.detalhe, QStringLiteral("Motivo da falha: chave recusada\nEsta conversa trabalha nesse "
                                      "servidor. Corrija o motivo e reconecte para continuar."));
  EXPECT_EQ(m.acao, QStringLiteral("Reconectar"));
  // The pending automatic retry is read from these two fields. The terminal has not changed since
  // the last check, yet the title and the end of the detail do.
  a._religadorAgendado = true;
  a._conversaReligando = QStringLiteral("c1");
  m = titulo();
  EXPECT_EQ(m.titulo, QStringLiteral("Reconectando sozinho com ana@srv…"));
  EXPECT_TRUE(m.detalhe.endsWith(QStringLiteral("Estou tentando reconectar sozinho — se quiser não esperar, use o botão.")));
  // An attempt under way outranks the scheduled retry and takes the button away.
  terminal->conectando = true;
  EXPECT_EQ(titulo().titulo, QStringLiteral("Reconectando com ana@srv…"));
  EXPECT_EQ(titulo().acao, std::nullopt);
  terminal = EstadoDoTerminal{true, false, true, {}};
  EXPECT_FALSE(a.porQueNaoDaParaConversar());
  // With no terminal to ask, the conversation's presence in _religando is what marks an attempt
  // under way. Once that is cleared the plain sentence returns, without the "Motivo da falha"
  // line, as there is no failure text to quote.
  terminal.reset();
  a._religadorAgendado = false;
  a._religando.insert(QStringLiteral("c1"));
  EXPECT_EQ(titulo().detalhe, QStringLiteral("Abrindo uma nova sessão SSH. Isso pode levar até 15 segundos."));
  a._religando.clear();
  EXPECT_EQ(titulo().titulo, QStringLiteral("Sem conexão com ana@srv."));
  EXPECT_EQ(titulo().detalhe, QStringLiteral("Esta conversa trabalha nesse servidor. Corrija o motivo e reconecte para continuar."));

  // A network folder depends on a client, not on a terminal. It offers no button, since the new
  // code has to come from the other device.
  a.current->projeto = QStringLiteral("rede");
  EXPECT_EQ(titulo(), (MotivoSemConversa{QStringLiteral("Sem ligação com pc-casa."),
                                         QStringLiteral("Peça o código de novo no aparelho que está compartilhando."),
                                         std::nullopt}));
  a.vizinhos.terminais.clienteDePastaEmRede = [](QString) { return true; };
  EXPECT_FALSE(a.porQueNaoDaParaConversar());
  a.current->projeto = QStringLiteral("local");
  EXPECT_FALSE(a.porQueNaoDaParaConversar());
  // A project that is not among the recent ones gives no reason to stop.
  a.current->projeto = QStringLiteral("desconhecido");
  EXPECT_FALSE(a.porQueNaoDaParaConversar());
}

// A known sentence is pulled out of the text around it, a known code is turned into a friendly
// sentence, and an admin gets the raw text.
TEST_F(Estado, ErroParaTelaComAdminEFrasesDoMotor) {
  AppState &a = criar();
  bool admin = false;
  a.vizinhos.conta.souAdmin = [&] { return admin; };
  AppState::frasesJaLegiveis = {QStringLiteral("A IA local está desligada.")};
  EXPECT_EQ(a.erroParaTela(QStringLiteral("LlmException: A IA local está desligada. [rota]")),
            QStringLiteral("A IA local está desligada."));
  EXPECT_EQ(a.erroParaTela(QStringLiteral("resposta_vazia: x")),
            QStringLiteral("O modelo não conseguiu responder desta vez. Tente de novo."));
  admin = true;
  EXPECT_EQ(a.erroParaTela(QStringLiteral("resposta_vazia: x")), QStringLiteral("resposta_vazia: x"));
  // The list is static, shared by every AppState in the process, so it is emptied before another
  // test runs. EXPECT checks go on after a failure, so they don't skip this line.
  AppState::frasesJaLegiveis.clear();
}

// Follows one blocked request: the verdict, the notice stored for it, and the continuation that
// turns the internet on and has the request answered.
TEST_F(Estado, BloqueioDePesquisaEContinuacao) {
  AppState &a = criar();
  ProviderProfile p = perfil(QStringLiteral("p1"), QStringLiteral("m1"));
  // With a provider that can search, the block means "switched off". Without this flag the verdict
  // would be "unavailable", as checked further down.
  p.supportsWeb = true;
  rodar(a.saveProvider(p));
  Conversation c = rodar(a.newConversation());
  rodar(a.setWebMode(QStringLiteral("off")));
  const QString pedido = QStringLiteral("pesquise na internet o preço do dólar hoje");
  // The mode alone blocks nothing: a text that asks for no search passes even when it is off.
  EXPECT_EQ(a._bloqueioDePesquisa(*a.current, QStringLiteral("bom dia")), std::nullopt);
  const auto r = a._bloqueioDePesquisa(*a.current, pedido);
  ASSERT_EQ(r, ResultadoEnvio::internetDesligada);
  rodar(a._registrarBloqueioDePesquisa(*a.current, pedido, {}, *r));
  ASSERT_EQ(a.messages.size(), 2);
  // A copy, not a reference: the continuation removes this message from the list, and its id is
  // still needed for the second try.
  const Message aviso = a.messages[1];
  EXPECT_EQ(aviso.status, QStringLiteral("blocked"));
  EXPECT_EQ(aviso.error, QStringLiteral("internet_desligada"));
  EXPECT_EQ(aviso.parentId, a.messages[0].id);
  // Both messages come from one call, so a strictly later time is what keeps the notice after the
  // request when they are ordered by time.
  EXPECT_GT(aviso.createdAt, a.messages[0].createdAt);

  QStringList gerados;
  a.vizinhos.motor.gerar = [&](QString id) -> QCoro::Task<void> {
    gerados << id;
    co_return;
  };
  // Drops the notice, sets the mode to "on" and calls the engine once. The request is the one
  // message left, in memory and in the database, so it is not sent twice.
  EXPECT_TRUE(rodar(a.ativarInternetEContinuarEm(c.id, aviso.id)));
  EXPECT_EQ(gerados, QStringList{c.id});
  EXPECT_EQ(a.current->webMode, QStringLiteral("on"));
  EXPECT_EQ(a.messages.size(), 1);
  EXPECT_EQ(rodar(db->listMessages(c.id)).size(), 1);
  EXPECT_EQ(rodar(db->getConversation(c.id))->webMode, QStringLiteral("on"));
  // A second try finds no notice.
  EXPECT_FALSE(rodar(a.ativarInternetEContinuarEm(c.id, aviso.id)));

  // Without any search at hand the block says it is unavailable.
  a.providers[0].supportsWeb = false;
  // The mode is already "on" after the continuation, so the verdict now rests on the provider's
  // missing support.
  EXPECT_EQ(a._bloqueioDePesquisa(*a.current, pedido), ResultadoEnvio::internetIndisponivel);
  // qb mode and an active MCP server never block, and read "off".
  a.vizinhos.extensoes.mcpExternos = [] {
    regras::FichaMcp s;
    s.nome = QStringLiteral("Banco");
    s.slug = QStringLiteral("banco");
    s.ligado = true;
    return QList<regras::FichaMcp>{s};
  };
  // The slug ties this conversation to the server above, which is also switched on.
  rodar(store->setMcpsPorConversa({{c.id, {QStringLiteral("banco")}}}));
  EXPECT_EQ(a._bloqueioDePesquisa(*a.current, pedido), std::nullopt);
  // The mode was last set to "on"; the "off" read here is worked out from the active server.
  EXPECT_EQ(a.modoPesquisaDe(a.current), QStringLiteral("off"));
  rodar(a.setWebMode(QStringLiteral("on")));
  EXPECT_EQ(rodar(db->getConversation(c.id))->webMode, QStringLiteral("on"));
}

// Three calls: with no provider of the house, with one but no key, and with both. Only the last
// one reaches the neighbour and gets results.
TEST_F(Estado, PesquisaDaCasaPedeContaEMapeiaResultados) {
  AppState &a = criar();
  int limitePedido = -1;
  a.vizinhos.conta.pesquisarNaCasa = [&](QString, QString chave, QString, int limite) -> QCoro::Task<QList<Json>> {
    limitePedido = limite;
    EXPECT_EQ(chave, QStringLiteral("k"));
    // Three shapes of result: link with snippet, url with trecho, and no address at all. The last
    // one is dropped, which leaves two.
    co_return QList<Json>{Json{{"link", " https://exemplo.com/a "}, {"title", "A"}, {"snippet", "s"}},
                          Json{{"url", "nao-e-url"}, {"trecho", "t"}},
                          Json{{"title", "sem url"}}};
  };
  EXPECT_THROW(rodar(a._pesquisarInternetNaCasa(QStringLiteral("q"))), FalhaPesquisa);
  ProviderProfile casa = perfil(QStringLiteral("casa"), QStringLiteral("Vexora"), QStringLiteral("vexora"));
  casa.qbSync = true;
  rodar(a.saveProvider(casa));
  a.conta = QbAccount();
  // Caught by hand because the sentence matters, not just the type; ADD_FAILURE is reached only if
  // nothing was thrown.
  try {
    rodar(a._pesquisarInternetNaCasa(QStringLiteral("q")));
    ADD_FAILURE();
  } catch (const FalhaPesquisa &f) {
    EXPECT_EQ(f.frase, QStringLiteral("A conta Vexora precisa ser reconectada."));
  }
  rodar(store->writeKey(QStringLiteral("casa"), QStringLiteral("k")));
  const auto r = rodar(a._pesquisarInternetNaCasa(QStringLiteral("q"), 50));
  EXPECT_EQ(limitePedido, 50);
  ASSERT_EQ(r.size(), 2);
  // The address is trimmed, and the source is its host.
  EXPECT_EQ(r[0].url, QStringLiteral("https://exemplo.com/a"));
  EXPECT_EQ(r[0].fonte, QStringLiteral("exemplo.com"));
  // Without a title the address stands in for it, and as that has no host the source falls back to
  // the service's name.
  EXPECT_EQ(r[1].titulo, QStringLiteral("nao-e-url"));
  EXPECT_EQ(r[1].fonte, QStringLiteral("Vexora"));
}

// What another window wrote shows up in the open conversation, except while a
// turn runs in it; an unchanged reread does not repaint.
TEST_F(Estado, RecargaExternaTrazOQueOutraJanelaGravou) {
  AppState &a = criar();
  const Conversation c = rodar(a.newConversation(std::nullopt, std::nullopt, false));
  Message m = resposta(QStringLiteral("m-fora"), c.id, QStringLiteral("da janela flutuante"));
  m.status = QStringLiteral("done");
  // Written straight to the database, behind the state's back, as another window would do.
  rodar(db->upsertMessage(m));

  SessaoDeConversa &s = a._sessaoDe(c.id);
  s.gerando = true;
  rodar(a.recarregarConversaExterna(c.id));
  EXPECT_TRUE(a.messages.isEmpty());

  s.gerando = false;
  // avisos counts the mudou signal, so the differences below are the number of repaints asked for.
  const int antes = avisos;
  rodar(a.recarregarConversaExterna(c.id));
  ASSERT_EQ(a.messages.size(), 1);
  EXPECT_EQ(a.messages[0].id, QStringLiteral("m-fora"));
  EXPECT_EQ(avisos, antes + 1);
  rodar(a.recarregarConversaExterna(c.id));
  // An id that is not the open conversation changes nothing and gives no signal.
  rodar(a.recarregarConversaExterna(QStringLiteral("outra")));
  EXPECT_EQ(avisos, antes + 1);

  // A rename from the list keeps the conversation's time and shows at once,
  // even while a turn runs.
  Conversation renomeada = *rodar(db->getConversation(c.id));
  renomeada.title = QStringLiteral("Plano novo");
  rodar(db->upsertConversation(renomeada));
  rodar(a.recarregarConversaExterna(c.id));
  EXPECT_EQ(a.current->title, QStringLiteral("Plano novo"));
  EXPECT_EQ(avisos, antes + 2);
  s.gerando = true;
  renomeada.title = QStringLiteral("Plano de agora");
  rodar(db->upsertConversation(renomeada));
  rodar(a.recarregarConversaExterna(c.id));
  EXPECT_EQ(a.current->title, QStringLiteral("Plano de agora"));
  EXPECT_EQ(a.messages.size(), 1);
  // An idle session lets the shut-down in TearDown finish without waiting for it.
  s.gerando = false;
}

namespace {
// A neighbour that holds boot or shut-down until the test opens it. What it
// needs lives in its own frame, not in the hook that the state owns.
struct Portao {
  QPromise<void> promessa;
  bool chegou = false;
  // The promise has to be started for finish() to end it normally; a QPromise destroyed unfinished
  // cancels its future instead.
  Portao() { promessa.start(); }
  void abrir() { promessa.finish(); }
};
QCoro::Task<void> esperarNo(Portao *p) {
  // Set before the wait, so the test can tell that the routine has reached the gate and is about
  // to suspend there.
  p->chegou = true;
  co_await p->promessa.future();
}
QCoro::Task<QString> esperarTextoNo(Portao *p) {
  co_await esperarNo(p);
  co_return QStringLiteral("aparelho");
}
} // namespace

// The state is destroyed while boot or shut-down waits on a neighbour: when
// the neighbour answers, the routine ends without touching it (run under
// AddressSanitizer to see a touch).
TEST_F(Estado, DestruidoNoMeioDoBootOuDoEncerramentoNadaMaisOToca) {
  struct Caso {
    const char *onde;
    std::function<void(Vizinhos &, Portao *)> segurar;
    // True when the gate holds shut-down, which then needs a complete boot first.
    bool noEncerramento;
  };
  const std::vector<Caso> casos = {
      {"missões longas",
       [](Vizinhos &v, Portao *p) { v.tarefas.carregarMissoesLongas = [p] { return esperarNo(p); }; },
       false},
      {"id do aparelho",
       [](Vizinhos &v, Portao *p) { v.conta.garantirIdAparelho = [p] { return esperarTextoNo(p); }; },
       false},
      {"automações",
       [](Vizinhos &v, Portao *p) { v.extensoes.carregarAutomacoes = [p] { return esperarNo(p); }; },
       false},
      {"lista",
       [](Vizinhos &v, Portao *p) { v.conta.refreshConversations = [p] { return esperarNo(p); }; },
       false},
      {"tarefas no fim",
       [](Vizinhos &v, Portao *p) { v.tarefas.pararTarefas = [p] { return esperarNo(p); }; },
       true},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.onde);
    // Declared before the routine, so it is destroyed after it: the suspended frame keeps a
    // pointer to this gate.
    Portao portao;
    Vizinhos v;
    c.segurar(v, &portao);
    AppState &a = criar(std::move(v));
    if (c.noEncerramento) rodar(a.boot());
    // The task runs at once up to the gate and is kept, not awaited, so it can be resumed after
    // the state is gone.
    QCoro::Task<void> rotina = c.noEncerramento ? a.encerrar() : a.boot();
    // Without this the state could be destroyed before the routine had suspended, and the case
    // would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return portao.chegou; }, 10000));
    // The order is the point: destroy first, open the gate afterwards. With no state left,
    // TearDown also skips its own shut-down.
    estado.reset();
    portao.abrir();
    // The routine still has to reach its end, not hang, after its owner has gone.
    rodar(std::move(rotina));
  }
}
