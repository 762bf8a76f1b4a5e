/*
 * Drives AppState through the choices a user makes around a conversation: reasoning level, QB, MCP
 * servers, engine, folder, sync and which conversation is open. Each test gets its state from
 * criar(), and many then replace hooks under a.vizinhos with lambdas so that account, project and
 * extension answers are fixed by the test. Coroutines are run to their end with rodar() before
 * results are read. Checks often look at more than one place, because a change can live in
 * a.current, in the store and in the database. A provider is saved before newConversation()
 * wherever a test uses it, and the new conversation takes its model from there.
 */
#include "com_estado.h"

using Opcoes = ComEstado;

namespace {
// Builds an enabled server that is also compatible with local projects, so a test only has to flip
// the flag it is about. The name is the slug in upper case: slug "a" gives name "A", which is the
// form that shows up in the pinned-conversation refusal text.
regras::FichaMcp servidor(const char *slug, bool exclusivo = false) {
  regras::FichaMcp s;
  s.nome = QString::fromLatin1(slug).toUpper();
  s.slug = QString::fromLatin1(slug);
  s.ligado = true;
  s.exclusivo = exclusivo;
  s.permiteProjetoLocal = true;
  return s;
}
} // namespace

TEST_F(Opcoes, NiveisDeRaciocinioPorModeloECasa) {
  AppState &a = criar();
  ProviderProfile p = perfil(QStringLiteral("p1"), QStringLiteral("m1"));
  // Declared levels are trimmed, lower-cased and deduplicated in their original order: " High ",
  // "high", "LOW" become high, low. The default goes through the same clean-up, so "LOW" matches
  // the list.
  p.modelInfo = Json{{"m1", {{"levels", {" High ", "high", "LOW"}}, {"default", "LOW"}}}};
  ProviderProfile casa = perfil(QStringLiteral("casa"), QStringLiteral("Vexora"), QStringLiteral("vexora"));
  a.providers = {p, casa};
  Conversation c = conversa(QStringLiteral("c1"), QStringLiteral("p1"), QStringLiteral("m1"));
  EXPECT_EQ(a.thinkingLevelsDe(c), (QStringList{QStringLiteral("high"), QStringLiteral("low")}));
  EXPECT_EQ(a.nivelRaciocinioPadraoDe(c), QStringLiteral("low"));
  c.thinking = QStringLiteral(" HIGH ");
  EXPECT_EQ(a.nivelRaciocinioDe(c), QStringLiteral("high"));
  // A level the model does not declare falls back to the model's default, here "low", rather than
  // being passed on.
  c.thinking = QStringLiteral("max");
  EXPECT_EQ(a.nivelRaciocinioDe(c), QStringLiteral("low"));
  // The casa profile carries no modelInfo, so its levels come from the fixed list in regras and
  // its default is "medium".
  Conversation naCasa = conversa(QStringLiteral("c2"), QStringLiteral("casa"), QStringLiteral("Vexora"));
  EXPECT_EQ(a.thinkingLevelsDe(naCasa), regras::niveisDaCasa());
  EXPECT_EQ(a.nivelRaciocinioPadraoDe(naCasa), QStringLiteral("medium"));
  // For an official account the runtime's own list wins over modelInfo, which still declares high
  // and low here. The list has to be assigned again because a.providers holds copies, and changing
  // p alone would not reach it.
  p.access = ProviderAccess::contaOficial;
  p.runtimeId = QStringLiteral("claude");
  a.providers = {p};
  a.vizinhos.provedores.niveisDoRuntimeOficial = [](QString runtime, QString) -> std::optional<QStringList> {
    if (runtime == QLatin1String("codex")) return std::nullopt;
    return QStringList{QStringLiteral("auto")};
  };
  EXPECT_EQ(a.thinkingLevelsDe(c), QStringList{QStringLiteral("auto")});
}

TEST_F(Opcoes, QbUmaVezLigadoNaoDesliga) {
  AppState &a = criar();
  rodar(a.saveProvider(perfil(QStringLiteral("p1"), QStringLiteral("m1"))));
  rodar(a.newConversation());
  a.current->qb = true;
  // The fourth argument is the web mode and the last one is QB. Passing false does not clear a QB
  // flag that is already set, and the requested "sempre" ends up stored as "auto" with web on.
  rodar(a.updateCurrent(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("sempre"), false));
  EXPECT_TRUE(a.current->qb);
  EXPECT_EQ(a.current->webMode, QStringLiteral("auto"));
  EXPECT_TRUE(a.current->web);
  EXPECT_FALSE(a.modoCodigo());
}

TEST_F(Opcoes, SetQbRespeitaContaEMensagens) {
  AppState &a = criar();
  bool pode = false;
  // Captured by reference, so changing pode later changes what the hook answers without installing
  // it again.
  a.vizinhos.conta.podeQb = [&] { return pode; };
  a.vizinhos.extensoes.mcpExternos = [] { return QList<regras::FichaMcp>{servidor("banco")}; };
  rodar(a.saveProvider(perfil(QStringLiteral("p1"), QStringLiteral("m1"))));
  // With no conversation open, setQb() acts on the default for the next conversation. While the
  // account hook answers false, that default stays untouched.
  rodar(a.setQb());
  EXPECT_FALSE(store->defaultQb());
  pode = true;
  rodar(a.setQb());
  EXPECT_TRUE(store->defaultQb());
  // The default is put back first, since a conversation created while it is on would be born as QB
  // and the checks below would prove nothing.
  rodar(store->setDefaultQb(false));
  const Conversation c = rodar(a.newConversation());
  rodar(store->setMcpsPorConversa({{c.id, {QStringLiteral("banco")}}}));
  // One message is enough to make setQb() leave the conversation alone: the flag stays off and the
  // MCP selection survives.
  a.messages = {resposta(QStringLiteral("r"), c.id)};
  rodar(a.setQb());
  EXPECT_FALSE(a.current->qb);
  EXPECT_EQ(store->mcpsPorConversa().value(c.id), QStringList{QStringLiteral("banco")});
  // With the messages gone the switch goes through. It also empties the conversation's external
  // MCP selection, and the flag reaches the database as well as a.current.
  a.messages.clear();
  rodar(a.setQb());
  EXPECT_TRUE(a.current->qb);
  EXPECT_TRUE(store->mcpsPorConversa().value(c.id).isEmpty());
  EXPECT_TRUE(rodar(db->getConversation(c.id))->qb);
}

TEST_F(Opcoes, McpExclusivoCasaETrava) {
  AppState &a = criar();
  a.vizinhos.extensoes.mcpExternos = [] {
    return QList<regras::FichaMcp>{servidor("a"), servidor("b"), servidor("x", true)};
  };
  // Collects each slug passed to the connect hook, in order, so repeated connections are counted
  // too.
  QStringList conectados;
  a.vizinhos.extensoes.conectarMcp = [&](QString s) { conectados << s; };
  rodar(a.saveProvider(perfil(QStringLiteral("p1"), QStringLiteral("m1"))));
  const Conversation c = rodar(a.newConversation());
  // std::nullopt means the change was accepted; a refusal comes back as the text to show.
  // Selecting an external MCP also turns web search off for the conversation.
  EXPECT_EQ(rodar(a.alternarMcpNaConversa(QStringLiteral("a"), true)), std::nullopt);
  EXPECT_FALSE(a.current->web);
  EXPECT_EQ(a.current->webMode, QStringLiteral("off"));
  EXPECT_EQ(rodar(a.alternarMcpNaConversa(QStringLiteral("b"), true)), std::nullopt);
  // What is offered is the selection plus the house server: a and b were chosen, vexora_casa is
  // added. Passing std::nullopt asks about the current conversation.
  EXPECT_EQ(a.mcpsOferecidosEm(std::nullopt),
            (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("vexora_casa")}));
  // An exclusive server pushes out the others and the house server too, so the offered list
  // shrinks to x alone.
  EXPECT_EQ(rodar(a.alternarMcpNaConversa(QStringLiteral("x"), true)), std::nullopt);
  EXPECT_EQ(a.mcpsSelecionadosDe(std::nullopt), QStringList{QStringLiteral("x")});
  EXPECT_EQ(a.mcpsOferecidosEm(std::nullopt), QStringList{QStringLiteral("x")});
  // The exclusion works in both directions: choosing an ordinary server drops the exclusive one
  // instead of joining it.
  EXPECT_EQ(rodar(a.alternarMcpNaConversa(QStringLiteral("a"), true)), std::nullopt);
  EXPECT_EQ(a.mcpsSelecionadosDe(std::nullopt), QStringList{QStringLiteral("a")});
  // Four accepted selections, four connections: a, b, x, then a again. Having been connected
  // before does not skip the call.
  EXPECT_EQ(conectados.size(), 4);
  EXPECT_EQ(rodar(a.escopoMcpDaConversa(c.id)),
            (QStringList{QStringLiteral("a"), QStringLiteral("vexora_casa")}));

  // Pins the current selection to the conversation. From here on the pinned server can be neither
  // removed nor joined by an ordinary one, and each case has its own message.
  a._cravarMcpsDe(*a.current);
  EXPECT_EQ(store->mcpsCravados().value(c.id), QStringList{QStringLiteral("a")});
  EXPECT_EQ(rodar(a.alternarMcpNaConversa(QStringLiteral("a"), false)),
            QStringLiteral("Este MCP ficou fixo nesta conversa. Para usar outro, abra uma nova conversa."));
  EXPECT_EQ(rodar(a.alternarMcpNaConversa(QStringLiteral("b"), true)),
            QStringLiteral("Esta conversa está ligada a A. Para usar outro MCP, abra uma nova conversa."));
  // The "utilidade" category is the exception to the pin: the same request for b that was refused
  // just above is now accepted.
  rodar(store->setCategoriasMcp({{QStringLiteral("b"), QStringLiteral("utilidade")}}));
  EXPECT_EQ(rodar(a.alternarMcpNaConversa(QStringLiteral("b"), true)), std::nullopt);
  EXPECT_TRUE(a._instrucaoMcpDe(std::nullopt).contains(QStringLiteral("Estes servidores são fixos")));

  // A legacy conversation is never pinned.
  rodar(store->setMcpConversasLegadas({c.id}));
  EXPECT_TRUE(a.mcpsCravadosDe(std::nullopt).isEmpty());

  // QB takes precedence over everything selected so far: external servers are refused, and the
  // offered list is empty, without even the house server.
  a.current->qb = true;
  EXPECT_EQ(rodar(a.alternarMcpNaConversa(QStringLiteral("a"), true)),
            QStringLiteral("A QB usa somente as ferramentas próprias dela. Abra um chat novo para usar MCP externo."));
  EXPECT_TRUE(a.mcpsOferecidosEm(std::nullopt).isEmpty());
}

TEST_F(Opcoes, RecusasDeMcpPorEstadoEContexto) {
  AppState &a = criar();
  // Each of the three servers breaks exactly one condition, so each refusal can be traced to a
  // single flag.
  auto desligado = servidor("d");
  desligado.ligado = false;
  auto outro = servidor("o");
  outro.referenciaLocal = true;
  auto soZade = servidor("z");
  soZade.permiteProjetoLocal = false;
  a.vizinhos.extensoes.mcpExternos = [=] { return QList<regras::FichaMcp>{desligado, outro, soZade}; };
  a.current = conversa(QStringLiteral("c1"));
  // The house server is accepted although the hook's list does not contain it.
  EXPECT_EQ(rodar(a.alternarMcpNaConversa(QStringLiteral("vexora_casa"), true)), std::nullopt);
  EXPECT_EQ(rodar(a.alternarMcpNaConversa(QStringLiteral("d"), true)),
            QStringLiteral("Ative este servidor MCP em Habilidades antes de usá-lo."));
  EXPECT_TRUE(rodar(a.alternarMcpNaConversa(QStringLiteral("o"), true))->startsWith(QStringLiteral("Este MCP foi instalado como processo")));
  // The local-project refusal needs both sides: a server with permiteProjetoLocal off and a
  // conversation that has a project. It is therefore set only now, after the other refusals were
  // checked.
  a.current->projeto = QStringLiteral("app");
  EXPECT_EQ(rodar(a.alternarMcpNaConversa(QStringLiteral("z"), true)),
            QStringLiteral("Este MCP não pode ser usado junto de projeto local. Altere a compatibilidade dele em Habilidades."));
}

TEST_F(Opcoes, NovaConversaReaproveitaECorrigeOMotorDaCasa) {
  AppState &a = criar();
  rodar(a.saveProvider(perfil(QStringLiteral("casa"), QStringLiteral("vexora"), QStringLiteral("vexora"))));
  std::optional<QString> projetoAberto;
  // Reads projetoAberto by reference, so a project can be opened halfway through the test.
  a.vizinhos.projetos.projetoAtual = [&] { return projetoAberto; };
  QStringList conexoes;
  a.vizinhos.terminais.conectarEReligar = [&](QString id, QString p) { conexoes << id + QStringLiteral(":") + p; };
  const Conversation primeira = rodar(a.newConversation());
  EXPECT_EQ(primeira.model, QStringLiteral("vexora"));
  EXPECT_FALSE(primeira.codigo);
  // A conversation that is still empty is handed back instead of creating another. Passing false
  // as the third argument asks for a new one regardless.
  EXPECT_EQ(rodar(a.newConversation()).id, primeira.id);
  EXPECT_NE(rodar(a.newConversation(std::nullopt, std::nullopt, false)).id, primeira.id);

  projetoAberto = QStringLiteral("app");
  // An open project turns the new conversation into a code one and swaps the house engine: the
  // saved profile says "vexora", the conversation gets "Zelvi". The terminal hook fires once, for
  // this conversation only, because the earlier ones had no project.
  const Conversation codigo = rodar(a.newConversation(std::nullopt, std::nullopt, false));
  EXPECT_EQ(codigo.projeto, QStringLiteral("app"));
  EXPECT_EQ(codigo.model, QStringLiteral("Zelvi"));
  EXPECT_TRUE(codigo.codigo);
  EXPECT_TRUE(rodar(db->getConversation(codigo.id))->codigo);
  EXPECT_EQ(conexoes, QStringList{codigo.id + QStringLiteral(":app")});

  // A QB default beats the open project: the conversation is not a code one and the engine is
  // "vexora" again. The default is used up by that creation, so it reads false afterwards.
  rodar(store->setDefaultQb(true));
  const Conversation qb = rodar(a.newConversation(std::nullopt, std::nullopt, false));
  EXPECT_TRUE(qb.qb);
  EXPECT_FALSE(qb.codigo);
  EXPECT_EQ(qb.model, QStringLiteral("vexora"));
  EXPECT_FALSE(store->defaultQb());
}

TEST_F(Opcoes, McpsDaTelaLimpaVaoParaANovaConversaENovoZadeEsquece) {
  AppState &a = criar();
  a.vizinhos.extensoes.mcpExternos = [] { return QList<regras::FichaMcp>{servidor("a")}; };
  rodar(a.saveProvider(perfil(QStringLiteral("p1"), QStringLiteral("m1"))));
  EXPECT_TRUE(a.precisaEscolherModo());
  // No conversation exists yet, so the choice is kept in the same map under QString() as key.
  // Making it also settles the question behind precisaEscolherModo().
  rodar(a.escolherMcp(QStringLiteral("a")));
  EXPECT_FALSE(a.precisaEscolherModo());
  EXPECT_EQ(store->mcpsPorConversa().value(QString()), QStringList{QStringLiteral("a")});
  // Creation moves the pending choice to the new conversation's id. The old entry must go, or the
  // next new conversation would inherit it as well.
  const Conversation c = rodar(a.newConversation(std::nullopt, std::nullopt, false));
  EXPECT_EQ(store->mcpsPorConversa().value(c.id), QStringList{QStringLiteral("a")});
  EXPECT_FALSE(store->mcpsPorConversa().contains(QString()));
  rodar(a.novoZade());
  rodar(a.alternarMcpNaConversa(QStringLiteral("a"), true));
  // Starting over on a blank screen discards a choice that was never attached to a conversation,
  // and the mode has to be chosen again.
  rodar(a.novoZade());
  EXPECT_FALSE(store->mcpsPorConversa().contains(QString()));
  EXPECT_FALSE(a.current);
  EXPECT_FALSE(store->activeConversationId());
  EXPECT_TRUE(a.precisaEscolherModo());
}

TEST_F(Opcoes, AbrirConversasGanhaAUltimaEMostraARespostaViva) {
  AppState &a = criar();
  rodar(a.saveProvider(perfil(QStringLiteral("p1"), QStringLiteral("m1"))));
  Conversation ca = conversa(QStringLiteral("a"));
  Conversation cb = conversa(QStringLiteral("b"));
  rodar(db->upsertConversation(ca));
  rodar(db->upsertConversation(cb));
  Message gravada = resposta(QStringLiteral("r1"), QStringLiteral("b"), QStringLiteral("parcial"));
  rodar(db->upsertMessage(gravada));
  // A separate copy with longer text than the stored row, so the final check can tell which of the
  // two is displayed.
  auto viva = std::make_shared<Message>(gravada);
  viva->parts = {ContentPart::text(QStringLiteral("parcial e mais"))};
  a._sessaoDe(QStringLiteral("b")).viva = viva;

  // Conversation a is requested first but waited for last. The most recent request must win, so
  // finishing a's open late may not replace b in a.current or in the stored active id.
  auto abrirA = a.openConversation(QStringLiteral("a"));
  rodar(a.openConversation(QStringLiteral("b")));
  rodar(std::move(abrirA));
  ASSERT_TRUE(a.current);
  EXPECT_EQ(a.current->id, QStringLiteral("b"));
  // Still one message: the live answer takes the place of the stored row with the same id instead
  // of being appended to it.
  ASSERT_EQ(a.messages.size(), 1);
  EXPECT_EQ(a.messages[0].text(), QStringLiteral("parcial e mais"));
  EXPECT_EQ(store->activeConversationId(), QStringLiteral("b"));

  // An unknown id leaves no conversation open, rather than keeping b on screen.
  rodar(a.openConversation(QStringLiteral("nao-existe")));
  EXPECT_FALSE(a.current);
}

TEST_F(Opcoes, AbrirFilhaAbreAMaeECodigoSemProjetoViraConversa) {
  AppState &a = criar();
  Conversation mae = conversa(QStringLiteral("mae"));
  Conversation filha = conversa(QStringLiteral("filha"));
  filha.conversaPaiId = QStringLiteral("mae");
  filha.segundoPlano = true;
  Conversation solta = conversa(QStringLiteral("solta"));
  solta.segundoPlano = true;
  Conversation codigo = conversa(QStringLiteral("codigo"));
  codigo.codigo = true;
  for (const auto &c : {mae, filha, solta, codigo}) rodar(db->upsertConversation(c));
  Message m = resposta(QStringLiteral("m"), QStringLiteral("codigo"), QStringLiteral("oi"));
  m.status = QStringLiteral("completed");
  rodar(db->upsertMessage(m));
  // Opening a background child shows its parent. A background conversation without a parent opens
  // nothing, so mae stays current after the second call.
  rodar(a.openConversation(QStringLiteral("filha")));
  EXPECT_EQ(a.current->id, QStringLiteral("mae"));
  rodar(a.openConversation(QStringLiteral("solta")));
  EXPECT_EQ(a.current->id, QStringLiteral("mae"));
  // A code conversation with no project is turned into an ordinary one on opening, and the change
  // is written to the database, not just to a.current.
  rodar(a.openConversation(QStringLiteral("codigo")));
  EXPECT_FALSE(a.current->codigo);
  EXPECT_FALSE(rodar(db->getConversation(QStringLiteral("codigo")))->codigo);
  EXPECT_TRUE(a.lugarTravado(conversa(QStringLiteral("x"))) == false);
}

TEST_F(Opcoes, ProvedoresMotorDeReservaERealocacao) {
  AppState &a = criar();
  EXPECT_FALSE(a.activeProvider());
  EXPECT_FALSE(a.provedorDaConversa(std::nullopt));
  EXPECT_FALSE(a.motorDeReserva());
  // This is a static member, shared by all AppState objects in the process, which is why the test
  // clears it at the end.
  AppState::provedoresQueSaemDoAr = {QStringLiteral("vexora-local")};
  rodar(a.saveProvider(perfil(QStringLiteral("vexora-local"), QStringLiteral("llama"), QStringLiteral("vexora-local"))));
  rodar(a.saveProvider(perfil(QStringLiteral("terceiro"), QStringLiteral("gpt"))));
  Conversation c = conversa(QStringLiteral("c1"), QStringLiteral("vexora-local"), QStringLiteral("llama"));
  rodar(db->upsertConversation(c));
  a.conversations = {c};
  rodar(a.removeProvider(QStringLiteral("vexora-local")));
  EXPECT_TRUE(a.conversaSemMotor(c));
  const QString aviso = QStringLiteral("IA local desligada — continuando no Vexora.");
  // The result is the number of conversations moved. The notice names the house engine, but the
  // only provider left is "terceiro", so the stored text is reworded to name the real destination.
  EXPECT_EQ(rodar(a.realocarConversasDoProvedor(aviso, QStringLiteral("recusa"))), 1);
  EXPECT_EQ(a.avisoDoMotor(QStringLiteral("c1")), QStringLiteral("IA local desligada — continuando em Provedor terceiro."));
  EXPECT_EQ(rodar(db->getConversation(QStringLiteral("c1")))->providerId, QStringLiteral("terceiro"));
  EXPECT_EQ(a.conversations[0].model, QStringLiteral("gpt"));

  // Once a house provider exists it is preferred over "terceiro", and the notice already fits, so
  // it is kept word for word.
  rodar(a.saveProvider(perfil(QStringLiteral("casa"), QStringLiteral("Vexora"), QStringLiteral("vexora"))));
  Conversation c2 = conversa(QStringLiteral("c2"), QStringLiteral("vexora-local"), QStringLiteral("llama"));
  rodar(db->upsertConversation(c2));
  a.conversations = {c2};
  EXPECT_EQ(rodar(a.realocarConversasDoProvedor(aviso, QStringLiteral("recusa"))), 1);
  EXPECT_EQ(a.avisoDoMotor(QStringLiteral("c2")), aviso);
  const int antes = avisos;
  // Dismissing a notice that does not exist must not signal a change; only the real dismissal
  // raises the counter, by exactly one.
  a.dispensarAvisoDoMotor(QStringLiteral("sem-aviso"));
  EXPECT_EQ(avisos, antes);
  a.dispensarAvisoDoMotor(QStringLiteral("c2"));
  EXPECT_EQ(avisos, antes + 1);
  AppState::provedoresQueSaemDoAr.clear();
}

TEST_F(Opcoes, RotulosDoModeloNaCasa) {
  AppState &a = criar();
  bool admin = false;
  a.vizinhos.conta.souAdmin = [&] { return admin; };
  a.vizinhos.provedores.nomeLegivelDeModeloOficial = [](QString m) {
    return m == QLatin1String("claude-sonnet-4-5") ? QStringLiteral("Sonnet 4.5") : QString();
  };
  ProviderProfile casa = perfil(QStringLiteral("casa"), QStringLiteral("Vexora"), QStringLiteral("vexora"));
  // "publico" has a label marked as public, while "m" carries a status and the model it routes to,
  // so each entry feeds a different lookup below.
  casa.modelInfo = Json{{"publico", {{"rotulo", "Modelo Aberto"}, {"nome_publico", true}}},
                        {"m", {{"status", "beta"}, {"routes_to", "outro"}}}};
  rodar(a.saveProvider(casa));
  // Without admin rights the underlying model name is hidden behind a house label. Only an entry
  // with nome_publico set shows its own label.
  EXPECT_EQ(a.rotuloDoModelo(QStringLiteral("claude-sonnet-4-5")), QStringLiteral("Vexora 1.0"));
  EXPECT_EQ(a.rotuloDoModelo(QStringLiteral("vexora-qb")), QStringLiteral("Borvela"));
  EXPECT_EQ(a.rotuloDoModelo(QStringLiteral("publico")), QStringLiteral("Modelo Aberto"));
  // For an admin the same id resolves to the readable name given by the hook. With another
  // provider's id, an unknown model is returned as it is.
  admin = true;
  EXPECT_EQ(a.rotuloDoModelo(QStringLiteral("claude-sonnet-4-5")), QStringLiteral("Sonnet 4.5"));
  EXPECT_EQ(a.rotuloDoModelo(QStringLiteral("x-1"), QStringLiteral("outro")), QStringLiteral("x-1"));
  EXPECT_EQ(a.statusDoModelo(casa, QStringLiteral("m")), (std::pair{QStringLiteral("beta"), QStringLiteral("outro")}));
  EXPECT_EQ(a.statusDoModelo(casa, QStringLiteral("publico")), std::nullopt);
  // Only "Vexora" is dropped for these flags; the rest keep their order, including an id that is
  // not a house engine.
  EXPECT_EQ(a.motoresDoModo({QStringLiteral("Zelvi"), QStringLiteral("Vexora"), QStringLiteral("x")}, true, true),
            (QStringList{QStringLiteral("Zelvi"), QStringLiteral("x")}));
}

#include "tools/modelos/servidor_de_modelos.h"

TEST_F(Opcoes, ModelosDoProvedorPeloTransporteEmLoopback) {
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  servidor.definirModelos(Json::array({Json{{"id", "m-a"}}, Json{{"id", "m-b"}}}));
  // A model server is no account service: its probe is refused.
  Vizinhos v;
  v.conta.sondarConta = [](ProviderProfile, QString) -> QCoro::Task<regras::Disponibilidade> {
    co_return regras::Disponibilidade::recusada;
  };
  // The refusing probe is handed over at creation, so it is already in place when the provider is
  // saved.
  AppState &a = criar(std::move(v));
  ProviderProfile p = perfil(QStringLiteral("p1"), QStringLiteral("m-a"));
  p.baseUrl = servidor.urlV1();
  // Starts on so that the check after fetching proves it was switched off.
  p.qbSync = true;
  rodar(a.saveProvider(p, QStringLiteral("segredo")));
  // The fetched list is returned and also written to the profile in memory and to the store, so
  // three places must agree. The key given to saveProvider() travels as a bearer token.
  const QStringList lista = rodar(a.fetchModels(a.providers[0]));
  EXPECT_EQ(lista, (QStringList{QStringLiteral("m-a"), QStringLiteral("m-b")}));
  EXPECT_EQ(a.providers[0].models, lista);
  EXPECT_FALSE(a.providers[0].qbSync);
  EXPECT_EQ(store->loadProviders()[0].models, lista);
  EXPECT_EQ(servidor.ultimo().cabecalho("authorization"), QByteArray("Bearer segredo"));
}

TEST_F(Opcoes, TrocaDeMotorFicaNoRegistroDaResposta) {
  AppState &a = criar();
  rodar(db->upsertConversation(conversa(QStringLiteral("c1"))));
  SessaoDeConversa &s = a._sessaoDe(QStringLiteral("c1"));
  auto r = std::make_shared<Message>(resposta(QStringLiteral("r1"), QStringLiteral("c1")));
  const RotaDeMotor de{perfil(QStringLiteral("p1"), QStringLiteral("m1")), QStringLiteral("m1"), {}};
  const RotaDeMotor para{perfil(QStringLiteral("p2"), QStringLiteral("m2")), QStringLiteral("m2"), {}};
  // The answer has no execution record yet, so there is nowhere to note the switch and no message
  // is written to the database.
  rodar(a._registrarTrocaDeMotor(de, r, QStringLiteral("sem crédito"), para, s));
  EXPECT_TRUE(rodar(db->listMessages(QStringLiteral("c1"))).isEmpty());
  ExecucaoDaTarefa e;
  e.pendencias = {QStringLiteral("algo")};
  r->execucao = e;
  // With a record present the switch is saved: the model becomes m2, pending items are cleared and
  // the stage is "recuperando". Exactly one switch is listed, since the first call left no trace.
  // It also schedules a repaint on the session.
  rodar(a._registrarTrocaDeMotor(de, r, QStringLiteral("sem crédito"), para, s));
  const auto gravada = rodar(db->listMessages(QStringLiteral("c1")));
  ASSERT_EQ(gravada.size(), 1);
  EXPECT_EQ(gravada[0].model, QStringLiteral("m2"));
  ASSERT_TRUE(gravada[0].execucao);
  EXPECT_EQ(gravada[0].execucao->etapa, QStringLiteral("recuperando"));
  EXPECT_TRUE(gravada[0].execucao->pendencias.isEmpty());
  ASSERT_EQ(gravada[0].execucao->trocasDeMotor.size(), 1);
  EXPECT_EQ(gravada[0].execucao->trocasDeMotor[0].provedorAnterior, QStringLiteral("p1"));
  EXPECT_EQ(gravada[0].execucao->trocasDeMotor[0].modeloNovo, QStringLiteral("m2"));
  EXPECT_TRUE(s.pinturaAgendada);
}

TEST_F(Opcoes, SugestaoViraConversaTitulada) {
  AppState &a = criar();
  rodar(a.saveProvider(perfil(QStringLiteral("p1"), QStringLiteral("m1"))));
  // An empty conversation that a plain newConversation() would reuse. The suggestion must get its
  // own conversation all the same.
  const Conversation vazia = rodar(a.newConversation());
  const SugestaoDeZade s = SugestoesDeZade::instance().registrar(
      {QStringLiteral("sug-1"), vazia.id, QStringLiteral("Revisar testes"), QStringLiteral("revise"),
       QStringLiteral("porque sim"), QString()});
  // Opening a suggestion consumes it, so the registry, a shared instance, no longer lists it under
  // the conversation it came from.
  const Conversation c = rodar(a.abrirSugestaoDeZade(s));
  EXPECT_NE(c.id, vazia.id);
  EXPECT_EQ(c.title, QStringLiteral("Revisar testes"));
  EXPECT_TRUE(rodar(db->getConversation(c.id))->tituladaPorIa);
  EXPECT_TRUE(SugestoesDeZade::instance().de(vazia.id).isEmpty());
}

// A move the state refuses (the conversation keeps its folder) is answered
// as refused, so the list says so instead of showing it moved.
TEST_F(Opcoes, MoverParaPastaRecusadoResponde) {
  AppState &a = criar();
  Conversation solta = conversa(QStringLiteral("solta"));
  Conversation naPasta = conversa(QStringLiteral("na-pasta"));
  naPasta.projeto = QStringLiteral("Obras");
  for (const auto &c : {solta, naPasta}) rodar(db->upsertConversation(c));
  EXPECT_TRUE(rodar(a.moverParaProjeto(QStringLiteral("solta"), QStringLiteral("Obras"))));
  EXPECT_EQ(rodar(db->getConversation(QStringLiteral("solta")))->projeto, QStringLiteral("Obras"));
  // Asking for the folder the conversation is already in counts as success, although nothing has
  // to move.
  EXPECT_TRUE(rodar(a.moverParaProjeto(QStringLiteral("solta"), QStringLiteral("Obras"))));
  // Entering a folder from none is allowed, but changing from one folder to another is refused. An
  // id that does not exist is answered as refused too.
  EXPECT_FALSE(rodar(a.moverParaProjeto(QStringLiteral("na-pasta"), QStringLiteral("Casa"))));
  EXPECT_EQ(rodar(db->getConversation(QStringLiteral("na-pasta")))->projeto, QStringLiteral("Obras"));
  EXPECT_FALSE(rodar(a.moverParaProjeto(QStringLiteral("nenhuma"), QStringLiteral("Casa"))));
}

// Turning sync back on drops the remote link, so the conversation goes up
// as a new one; turning it off keeps the link.
TEST_F(Opcoes, AlternarSincroniaDesligaELigaComoNova) {
  AppState &a = criar();
  Conversation c = conversa(QStringLiteral("c1"));
  c.remoteId = QStringLiteral("r-1");
  c.syncState = QStringLiteral("synced");
  rodar(db->upsertConversation(c));
  rodar(a.alternarSincronia(QStringLiteral("c1")));
  auto lida = rodar(db->getConversation(QStringLiteral("c1")));
  EXPECT_FALSE(lida->sincroniza);
  EXPECT_EQ(lida->remoteId, std::optional<QString>(QStringLiteral("r-1")));
  // The same call goes the other way, as it toggles the stored value. The row is read again
  // because lida is a copy taken before the change.
  rodar(a.alternarSincronia(QStringLiteral("c1")));
  lida = rodar(db->getConversation(QStringLiteral("c1")));
  EXPECT_TRUE(lida->sincroniza);
  EXPECT_FALSE(lida->remoteId);
  EXPECT_EQ(lida->syncState, QStringLiteral("local"));
  // An unknown id has to complete quietly; there is no result to check.
  rodar(a.alternarSincronia(QStringLiteral("nenhuma")));
}
