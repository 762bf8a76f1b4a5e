#include "apoio.h"

#include <QAbstractItemModelTester>

TEST_F(ComLista, PaginaDeCinquentaCresceEAgrupaPorPasta) {
  for (int i = 0; i < 130; ++i)
    semear(QStringLiteral("c") + QString::number(i), i % 2 ? QStringLiteral("Obra") : QString(), agora - i * 60'000);
  QAbstractItemModelTester verificador(lista.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  rodar(lista->recarregar());
  // The open folder's other 40 join the page of 50.
  EXPECT_TRUE(QTest::qWaitFor([&] { return lista->conversasCarregadas() == 90; }, 5000));
  EXPECT_TRUE(lista->paginacao());
  // The folder's header counts the whole database; its rows stop at 20.
  const int obra = linhaDe(QStringLiteral("g|p:Obra"));
  ASSERT_GE(obra, 0);
  EXPECT_EQ(lista->data(lista->index(obra), ListaDeConversas::Contagem).toInt(), 65);
  EXPECT_EQ(papel(obra, ListaDeConversas::Rotulo), QStringLiteral("Obra"));
  EXPECT_GE(linhaDe(QStringLiteral("m|p:Obra")), 0);
  EXPECT_EQ(papel(linhaDe(QStringLiteral("c|c0")), ListaDeConversas::Quando), QStringLiteral("agora"));

  // Paging appends: the rows already shown are not rebuilt.
  QSignalSpy reinicios(lista.get(), &QAbstractItemModel::modelReset);
  lista->carregarMais();
  rodar(lista->recarregar());
  EXPECT_TRUE(QTest::qWaitFor([&] { return lista->conversasCarregadas() == 115; }, 5000));
  lista->carregarMais();
  rodar(lista->recarregar());
  EXPECT_EQ(lista->conversasCarregadas(), 130);
  EXPECT_FALSE(lista->paginacao());
  EXPECT_EQ(reinicios.count(), 0);
}

// A page of 50 knows from a 51st whether there is more; a search with
// blanks around it starts a page again.
TEST_F(ComLista, PaginaSabePeloQuinquagesimoPrimeiro) {
  for (int i = 0; i < 50; ++i) semear(QStringLiteral("c") + QString::number(i), {}, agora - i * 60'000);
  rodar(lista->recarregar());
  EXPECT_EQ(lista->conversasCarregadas(), 50);
  EXPECT_FALSE(lista->paginacao());
  semear(QStringLiteral("c50"), {}, agora - 50 * 60'000);
  rodar(lista->recarregar());
  EXPECT_EQ(lista->conversasCarregadas(), 50);
  EXPECT_TRUE(lista->paginacao());
  for (int i = 51; i < 120; ++i) semear(QStringLiteral("c") + QString::number(i), {}, agora - i * 60'000);
  lista->carregarMais();
  rodar(lista->recarregar());
  EXPECT_EQ(lista->conversasCarregadas(), 100);
  lista->buscar(QStringLiteral("  Conversa  "));
  rodar(lista->recarregar());
  EXPECT_EQ(lista->conversasCarregadas(), 50);
  EXPECT_TRUE(lista->paginacao());
}

// Open folders bring their conversations beyond the page, six folders at
// most per read and each once; the loose group never draws collapsed.
TEST_F(ComLista, PastasAbertasSeCompletamSeisPorLeitura) {
  // 50 recent loose ones fill the page; each folder's 30 are older, 12 of
  // folder "A" inside the page's reach once the loose ones are fewer.
  for (int i = 0; i < 38; ++i) semear(QStringLiteral("s") + QString::number(i), {}, agora - i * 1000);
  for (int i = 0; i < 30; ++i) semear(QStringLiteral("a") + QString::number(i), QStringLiteral("A"), agora - 100'000 - i * 1000);
  rodar(store->setGruposRecolhidos({QStringLiteral("p:")}));
  rodar(lista->recarregar());
  const auto naPasta = [&](const QString &p) {
    int n = 0;
    for (const Conversation &c : lista->carregadas()) n += c.projeto == p;
    return n;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return naPasta(QStringLiteral("A")) == 30; }, 5000));
  EXPECT_EQ(lista->conversasCarregadas(), 68);
  const int solta = linhaDe(QStringLiteral("g|p:"));
  if (solta >= 0) EXPECT_FALSE(lista->data(lista->index(solta), ListaDeConversas::Recolhido).toBool());
  EXPECT_GE(linhaDe(QStringLiteral("c|s0")), 0);
  // Collapsed and opened again before the next read: nothing twice.
  lista->alternarGrupo(QStringLiteral("p:A"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return linhaDe(QStringLiteral("c|a0")) < 0; }, 3000));
  lista->alternarGrupo(QStringLiteral("p:A"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return linhaDe(QStringLiteral("c|a0")) >= 0; }, 3000));
  EXPECT_EQ(lista->conversasCarregadas(), 68);

  // Eight folders past the page, "A" collapsed: one read completes six.
  lista->alternarGrupo(QStringLiteral("p:A"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return linhaDe(QStringLiteral("c|a0")) < 0; }, 3000));
  for (int p = 0; p < 8; ++p)
    for (int i = 0; i < 3; ++i)
      semear(QStringLiteral("f%1-%2").arg(p).arg(i), QStringLiteral("F%1").arg(p), agora - 10'000'000 - p * 10'000 - i);
  rodar(lista->recarregar());
  const auto completas = [&] {
    int n = 0;
    for (int p = 0; p < 8; ++p) n += naPasta(QStringLiteral("F%1").arg(p)) == 3;
    return n;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return completas() == 6; }, 5000));
  // A seventh folder's read would be queued before this one.
  (void)guardada(QStringLiteral("f7-0"));
  EXPECT_EQ(completas(), 6);
}

TEST_F(ComLista, BuscaPorPalavraDaMensagemEAUltimaBuscaVence) {
  semear(QStringLiteral("a"), {}, agora - 1000, QStringLiteral("receita de pão"));
  semear(QStringLiteral("b"), {}, agora - 2000, QStringLiteral("plano de viagem"));
  semear(QStringLiteral("c"), {}, agora - 3000, QStringLiteral("viagem ao Japão 🗾"));
  rodar(lista->recarregar());
  EXPECT_EQ(ids(), (QStringList{"a", "b", "c"}));
  // Keystrokes without waiting: only the last one's answer is shown.
  lista->buscar(QStringLiteral("v"));
  lista->buscar(QStringLiteral("via"));
  lista->buscar(QStringLiteral("viagem"));
  rodar(lista->recarregar());
  EXPECT_EQ(ids(), (QStringList{"b", "c"}));
  lista->buscar(QStringLiteral("Japão"));
  (void)QTest::qWaitFor([&] { return !lista->carregando(); }, 5000);
  EXPECT_EQ(ids(), QStringList{"c"});
  lista->buscar(QString());
  (void)QTest::qWaitFor([&] { return !lista->carregando(); }, 5000);
  EXPECT_EQ(ids().size(), 3);
}

TEST_F(ComLista, FixarRenomearMoverEApagarFicamGuardadosDepoisDeReabrir) {
  semear(QStringLiteral("a"), {}, agora - 1000);
  semear(QStringLiteral("b"), {}, agora - 2000);
  semear(QStringLiteral("c"), {}, agora - 3000);
  rodar(lista->recarregar());
  EXPECT_TRUE(rodar(lista->fixar(QStringLiteral("c"))));
  const QString longo = QString(10'000, u'x');
  EXPECT_TRUE(rodar(lista->renomear(QStringLiteral("b"), QStringLiteral("  ") + longo + QStringLiteral(" "))));
  EXPECT_TRUE(rodar(lista->criarPastaEMover(QStringLiteral("a"), QStringLiteral("  Casa  "))));
  EXPECT_TRUE(rodar(lista->renomear(QStringLiteral("c"), QStringLiteral("   "))));
  EXPECT_EQ(ids().first(), QStringLiteral("c"));  // pinned first
  // "Chats" counts the one row under it: "c" is pinned above, "a" in a folder.
  EXPECT_EQ(lista->semPasta(), 2);
  EXPECT_EQ(lista->chatsNaSecao(), 1);

  abrir();
  rodar(lista->recarregar());
  EXPECT_TRUE(guardada(QStringLiteral("c"))->pinned);
  EXPECT_EQ(guardada(QStringLiteral("c"))->title, QStringLiteral("Sem título"));
  EXPECT_EQ(guardada(QStringLiteral("b"))->title, longo);
  EXPECT_EQ(guardada(QStringLiteral("a"))->projeto, QStringLiteral("Casa"));
  EXPECT_EQ(store->pastas(), QStringList{QStringLiteral("Casa")});
  // The row never lays out the whole 10,000 characters.
  EXPECT_LE(papel(linhaDe(QStringLiteral("c|b")), ListaDeConversas::Titulo).size(), 300);
  EXPECT_GE(linhaDe(QStringLiteral("g|p:Casa")), 0);

  // "Sem pasta" takes it out; the same folder again changes nothing.
  EXPECT_TRUE(rodar(lista->moverParaPasta(QStringLiteral("a"), QStringLiteral("Casa"))));
  EXPECT_TRUE(rodar(lista->moverParaPasta(QStringLiteral("a"), QString())));
  EXPECT_EQ(guardada(QStringLiteral("a"))->projeto, QString());
  // A blank new folder creates and moves nothing.
  EXPECT_FALSE(rodar(lista->criarPastaEMover(QStringLiteral("a"), QStringLiteral("  "))));

  EXPECT_TRUE(rodar(lista->apagar(QStringLiteral("b"))));
  abrir();
  rodar(lista->recarregar());
  EXPECT_FALSE(guardada(QStringLiteral("b")));
  EXPECT_EQ(ids(), (QStringList{"c", "a"}));
}

TEST_F(ComLista, ExcluirPastaAlcancaTodasAsConversasDoBanco) {
  // Far more than the page holds: the folder's rows beyond it count too.
  for (int i = 0; i < 140; ++i) semear(QStringLiteral("o") + QString::number(i), QStringLiteral("Obra"), agora - i);
  semear(QStringLiteral("solta"), {}, agora - 10'000);
  rodar(store->setPastas({QStringLiteral("Obra"), QStringLiteral("Vazia")}));
  rodar(lista->recarregar());
  EXPECT_EQ(rodar(lista->contarNaPasta(QStringLiteral("Obra"))), 140);

  // An empty folder goes at once; one with conversations is refused unless
  // told what to do with them.
  EXPECT_TRUE(rodar(lista->excluirPasta(QStringLiteral("Vazia"), QString())));
  QSignalSpy falhas(lista.get(), &ListaDeConversas::falhou);
  EXPECT_FALSE(rodar(lista->excluirPasta(QStringLiteral("Obra"), QString())));
  EXPECT_EQ(falhas.count(), 1);
  EXPECT_EQ(rodar(lista->contarNaPasta(QStringLiteral("Obra"))), 140);

  EXPECT_TRUE(rodar(lista->excluirPasta(QStringLiteral("Obra"), QStringLiteral("levar"))));
  EXPECT_EQ(rodar(lista->contarNaPasta(QStringLiteral("Obra"))), 0);
  EXPECT_FALSE(guardada(QStringLiteral("o139")));
  EXPECT_TRUE(guardada(QStringLiteral("solta")));
  EXPECT_TRUE(store->pastas().isEmpty());
  EXPECT_EQ(ids(), QStringList{QStringLiteral("solta")});
}

TEST_F(ComLista, TirarDaPastaERenomearPastaLevamTodas) {
  for (int i = 0; i < 70; ++i) semear(QStringLiteral("o") + QString::number(i), QStringLiteral("A"), agora - i);
  rodar(store->setPastas({QStringLiteral("A")}));
  rodar(store->setGruposRecolhidos({QStringLiteral("p:A")}));
  rodar(lista->recarregar());
  EXPECT_TRUE(rodar(lista->renomearPasta(QStringLiteral("A"), QStringLiteral("  B "))));
  EXPECT_EQ(rodar(lista->contarNaPasta(QStringLiteral("B"))), 70);
  EXPECT_EQ(store->gruposRecolhidos(), QStringList{QStringLiteral("p:B")});
  EXPECT_FALSE(rodar(lista->renomearPasta(QStringLiteral("B"), QStringLiteral("B"))));
  EXPECT_TRUE(rodar(lista->excluirPasta(QStringLiteral("B"), QStringLiteral("tirar"))));
  EXPECT_EQ(rodar(lista->contarNaPasta(QStringLiteral("B"))), 0);
  EXPECT_EQ(guardada(QStringLiteral("o69"))->projeto, QString());
}

TEST_F(ComLista, ReordenarPastasArrastandoCabecalhos) {
  for (const char *p : {"A", "B", "C"}) semear(QString::fromLatin1(p), QString::fromLatin1(p), agora);
  rodar(lista->recarregar());
  EXPECT_TRUE(rodar(lista->reordenarPastas(QStringLiteral("C"), QStringLiteral("A"))));
  EXPECT_EQ(store->ordemPastas(), (QStringList{"C", "A", "B"}));
  EXPECT_LT(linhaDe(QStringLiteral("g|p:C")), linhaDe(QStringLiteral("g|p:A")));
  EXPECT_FALSE(rodar(lista->reordenarPastas(QStringLiteral("B"), QStringLiteral("B"))));
}

// Writes that fail (here a reader window whose channel to the main one is
// down) tell the bar and leave the stored rows as they were.
TEST_F(ComLista, FalhaDeGravacaoAvisaENaoMudaOGuardado) {
  semear(QStringLiteral("a"), {}, agora, QStringLiteral("oi"), false, QStringLiteral("Original"));
  rodar(db->fechar());
  db = std::make_unique<Db>(suporte());
  db->usarEscritorRemoto([](QString, Json) -> QCoro::Task<Json> {
    throw std::runtime_error("canal fechado");
    co_return Json::object();
  });
  lista = std::make_unique<ListaDeConversas>(*db, *store);
  rodar(lista->recarregar());
  QSignalSpy falhas(lista.get(), &ListaDeConversas::falhou);
  EXPECT_FALSE(rodar(lista->renomear(QStringLiteral("a"), QStringLiteral("Novo"))));
  EXPECT_FALSE(rodar(lista->fixar(QStringLiteral("a"))));
  EXPECT_FALSE(rodar(lista->moverParaPasta(QStringLiteral("a"), QStringLiteral("x"))));
  ASSERT_EQ(falhas.count(), 3);
  EXPECT_EQ(falhas.first().first().toString(), QStringLiteral("Não foi possível renomear a conversa."));
  EXPECT_EQ(guardada(QStringLiteral("a"))->title, QStringLiteral("Original"));
  EXPECT_FALSE(guardada(QStringLiteral("a"))->pinned);
}

// The state's notice that follows the list's own read (the state took its
// conversations from it) reads nothing again; a later change of the state
// reads.
TEST_F(ComLista, AvisoDoEstadoQueSegueALeituraDaListaNaoLeDeNovo) {
  semear(QStringLiteral("a"), {}, agora);
  QString assinatura = QStringLiteral("-|0");
  lista->ganchos().assinatura = [&assinatura] { return assinatura; };
  rodar(lista->recarregar());
  // A read shows itself starting and ending.
  QSignalSpy leituras(lista.get(), &ListaDeConversas::estadoMudou);
  assinatura = QStringLiteral("-|1");
  lista->estadoLido();
  lista->estadoMudou_();
  EXPECT_EQ(leituras.count(), 0);
  assinatura = QStringLiteral("a|1");
  lista->estadoMudou_();
  EXPECT_TRUE(QTest::qWaitFor([&] { return leituras.count() >= 2 && !lista->carregando(); }, 5000));
  EXPECT_EQ(lista->conversasCarregadas(), 1);
}

TEST_F(ComLista, SelecaoSegueAConversaAtualEGruposRecolhem) {
  semear(QStringLiteral("a"), {}, agora);
  semear(QStringLiteral("b"), QStringLiteral("P"), agora);
  rodar(lista->recarregar());
  lista->abrir(QStringLiteral("a"));
  lista->estadoMudou_();
  EXPECT_TRUE(lista->data(lista->index(linhaDe(QStringLiteral("c|a"))), ListaDeConversas::Selecionada).toBool());
  EXPECT_FALSE(lista->data(lista->index(linhaDe(QStringLiteral("c|b"))), ListaDeConversas::Selecionada).toBool());
  lista->alternarGrupo(QStringLiteral("p:P"));
  (void)QTest::qWaitFor([&] { return linhaDe(QStringLiteral("c|b")) < 0; }, 3000);
  EXPECT_LT(linhaDe(QStringLiteral("c|b")), 0);
  EXPECT_TRUE(lista->data(lista->index(linhaDe(QStringLiteral("g|p:P"))), ListaDeConversas::Recolhido).toBool());
  EXPECT_EQ(store->gruposRecolhidos(), QStringList{QStringLiteral("p:P")});
}

// The team inbox's shared rooms among the chats: by activity with the chat a
// room came from raised to it and marked, the search on the room's name,
// and a room's row opening the room, not a conversation.
TEST_F(ComLista, SalasCompartilhadasEntreOsChatsAbremASala) {
  semear(QStringLiteral("a"), {}, agora - 10 * 60'000);
  semear(QStringLiteral("b"), {}, agora - 20 * 60'000);
  QList<lista::SalaCompartilhada> salas{{QStringLiteral("r1"), QStringLiteral("Vendas"), (agora - 15 * 60'000) / 1000, QStringLiteral("t1")}};
  lista->ganchos().salasCompartilhadas = [&salas] { return salas; };
  // "b" was shared and its room is the most active of all.
  lista->ganchos().compartilhadaDe = [this](const QString &id) -> std::optional<lista::SalaCompartilhada> {
    if (id == u"b") return lista::SalaCompartilhada{QStringLiteral("rb"), QStringLiteral("B"), agora / 1000, QStringLiteral("t1")};
    return std::nullopt;
  };
  QStringList abertas;
  lista->ganchos().abrirSala = [&](QString sala, QString equipe) { abertas << sala + u'@' + equipe; };
  rodar(lista->recarregar());
  const int a = linhaDe(QStringLiteral("c|a")), b = linhaDe(QStringLiteral("c|b")), r = linhaDe(QStringLiteral("s|r1"));
  ASSERT_GE(r, 0);
  EXPECT_LT(b, a);
  EXPECT_LT(a, r);
  EXPECT_TRUE(lista->data(lista->index(b), ListaDeConversas::Compartilhada).toBool());
  EXPECT_FALSE(lista->data(lista->index(a), ListaDeConversas::Compartilhada).toBool());
  EXPECT_TRUE(lista->data(lista->index(r), ListaDeConversas::Compartilhada).toBool());
  EXPECT_EQ(papel(r, ListaDeConversas::IdDaEquipe), QStringLiteral("t1"));
  EXPECT_EQ(papel(r, ListaDeConversas::Tipo), QStringLiteral("sala"));
  lista->abrirSala(papel(r, ListaDeConversas::Id), papel(r, ListaDeConversas::IdDaEquipe));
  EXPECT_EQ(abertas, QStringList{QStringLiteral("r1@t1")});
  // The shared chat's row opens its room too, where its history goes on.
  lista->abrir(QStringLiteral("b"));
  EXPECT_EQ(abertas, (QStringList{QStringLiteral("r1@t1"), QStringLiteral("rb@t1")}));
  EXPECT_TRUE(atual.isEmpty());

  lista->buscar(QStringLiteral("vend"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return linhaDe(QStringLiteral("c|a")) < 0; }, 5000));
  EXPECT_GE(linhaDe(QStringLiteral("s|r1")), 0);
}

// The row menu's "Adicionar pessoas" follows the account's e-mail and
// shares only a loaded chat; a shared row's room menu needs the inbox's
// record, and a shared chat's has the row that leads to its own menu.
TEST_F(ComLista, MenuDaLinhaAdicionaPessoasEMenuDaSala) {
  semear(QStringLiteral("a"), {}, agora - 10 * 60'000);
  semear(QStringLiteral("b"), {}, agora - 20 * 60'000);
  rodar(lista->recarregar());
  const auto valores = [this] {
    QStringList r;
    for (const QVariant &v : lista->itensDoMenu(QStringLiteral("a"))) r << v.toMap().value("valor").toString();
    return r;
  };
  EXPECT_FALSE(valores().contains(u"pessoas"));
  bool comEmail = false;
  QStringList compartilhadas;
  lista->ganchos().podeAdicionarPessoas = [&comEmail] { return comEmail; };
  EXPECT_FALSE(valores().contains(u"pessoas"));
  lista->ganchos().compartilharConversa = [&](QString id) { compartilhadas << id; };
  EXPECT_FALSE(valores().contains(u"pessoas"));
  comEmail = true;
  const QStringList v = valores();
  ASSERT_TRUE(v.contains(u"pessoas"));
  EXPECT_EQ(v.indexOf(u"pessoas"), v.indexOf(u"delete") - 1) << v.join(u' ').toStdString();
  lista->adicionarPessoas(QStringLiteral("a"));
  lista->adicionarPessoas(QStringLiteral("nao-carregada"));
  EXPECT_EQ(compartilhadas, QStringList{QStringLiteral("a")});

  lista->ganchos().compartilhadaDe = [](const QString &id) -> std::optional<lista::SalaCompartilhada> {
    if (id == u"b") return lista::SalaCompartilhada{QStringLiteral("rb"), QStringLiteral("B"), 1, QStringLiteral("t1")};
    return std::nullopt;
  };
  EXPECT_TRUE(lista->menuDaSala(QStringLiteral("b"), false).isEmpty());
  QStringList pedidas;
  lista->ganchos().registroDaSala = [&pedidas](const QString &sala) -> QVariantMap {
    pedidas << sala;
    if (sala != u"rb" && sala != u"r1") return {};
    return {{QStringLiteral("id"), sala}, {QStringLiteral("equipe_id"), QStringLiteral("t1")}};
  };
  const QVariantMap doChat = lista->menuDaSala(QStringLiteral("b"), false);
  EXPECT_EQ(doChat.value("sala").toString(), QStringLiteral("rb"));
  EXPECT_EQ(doChat.value("equipe").toString(), QStringLiteral("t1"));
  const QVariantList extras = doChat.value("extras").toList();
  ASSERT_EQ(extras.size(), 1);
  EXPECT_EQ(extras[0].toMap().value("valor").toString(), QStringLiteral("local"));
  EXPECT_EQ(extras[0].toMap().value("rotulo").toString(), QStringLiteral("Opções do chat neste aparelho"));
  const QVariantMap daSala = lista->menuDaSala(QStringLiteral("r1"), true);
  EXPECT_EQ(daSala.value("sala").toString(), QStringLiteral("r1"));
  EXPECT_TRUE(daSala.value("extras").toList().isEmpty());
  // A chat that is not shared, and a room the inbox no longer lists.
  EXPECT_TRUE(lista->menuDaSala(QStringLiteral("a"), false).isEmpty());
  EXPECT_TRUE(lista->menuDaSala(QStringLiteral("r2"), true).isEmpty());
  EXPECT_EQ(pedidas, (QStringList{QStringLiteral("rb"), QStringLiteral("r1"), QStringLiteral("r2")}));
}
