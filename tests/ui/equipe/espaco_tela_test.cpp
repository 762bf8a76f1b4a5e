// The team space across the program's window, over a real state and the
// account stand-in: the chat list's "Equipe" section (rows, "mais",
// collapsing kept across restarts, archived rooms, opening a room), arrival
// banners merged per room, and the hub's tasks, memory and usage tabs; in
// both themes.
#include "equipe/caixa_da_equipe.h"
#include "equipe/compartilhar_conversa.h"
#include "equipe/com_servico.h"
#include "equipe/equipe_estado.h"
#include "ui/comum/faixas_do_topo.h"
#include "ui/comum/layout_da_tela.h"
#include "ui/equipe/avisos_da_equipe.h"
#include "ui/equipe/compartilhar_na_tela.h"
#include "ui/equipe/sala_na_tela.h"
#include "ui/equipe/secao_na_tela.h"
#include "ui/lista/lista_de_conversas.h"
#include "ui/raiz_na_tela.h"

#include <QAccessible>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>

// Works the team space in the program's window and checks it from several sides: the items on
// screen, the service's records and requests, and the local store. SetUp creates two people and a
// team and installs the state, inbox, chat list and page hooks that the window uses, but signs
// nobody in. The tests prepare rooms or chats, sign in, and then act; what other people do is
// written straight to the service. Much of what is installed is shared by the process and points
// back into the fixture, so TearDown and the ends of some tests take it out again.
class TelaDoEspaco : public ComServico, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    ComServico::SetUp();
    tela::prepararGraficos();
    acesso = std::make_unique<EquipeEstado>(*estado);
    EquipeEstado::instalar(acesso.get());
    // The inbox, like the team state above, refers to the base class's state; the unique_ptr owns
    // it and the installed pointer only lends it.
    caixa = std::make_unique<CaixaDaEquipe>(*estado);
    CaixaDaEquipe::instalar(caixa.get());
    // Lends the section this test's store, where the collapsed state is kept. TearDown sets it
    // back to null.
    SecaoEquipeNaTela::storeDeTeste() = store.get();
    lista = std::make_unique<ListaDeConversas>(*db, *store);
    ListaDeConversas::instalar(lista.get());
    // Rooms opened from a row or a banner go through this hook to the window's own controller. It
    // captures the fixture, so TearDown has to empty it.
    SalaNaTela::ganchos().abrirPagina = [this](const QString &chave) { controle.abrirPagina(chave); };
    ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana Souza"));
    bia = conta(QStringLiteral("bia@exemplo.com"), QStringLiteral("Bia Lima"));
    idAna = servico.idDe(ana);
    idBia = servico.idDe(bia);
    // Ana owns the team; Bia, signed in here, is a member.
    time = equipes().criarEquipe(idAna, QStringLiteral("Casa"));
    equipes().adicionarMembro(time, idBia);
    // The function gives the key of the page now in the layout, and the connection after it
    // announces each change of that page. One without the other would leave listeners without the
    // key or without the news.
    TelaHospedada::instance().atual = [this] { return controle.paginaNoLayout(); };
    QObject::connect(&controle, &ControleDaTela::paginaNoLayoutMudou, &TelaHospedada::instance(),
                     &TelaHospedada::notificar);
    // Opened last, when the objects its screens look up are in place.
    janela = tela::abrirRaiz(motor, controle, avisos, QSize(1280, 800), modo());
    ASSERT_TRUE(janela);
  }
  void TearDown() override {
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    // The banners belong to a shared instance; one left behind would upset the counts in the next
    // test, which start from none.
    FaixasDoTopo::instance().limpar();
    controle.fecharPagina();
    tela::assentar(janela);
    ControleDaTela::instalar(nullptr);
    SalaNaTela::ganchos() = {};
    // Disposed while the state it was built on still exists; the base class takes that down at the
    // end.
    caixa->dispose();
    CaixaDaEquipe::instalar(nullptr);
    SecaoEquipeNaTela::storeDeTeste() = nullptr;
    // The function captures the fixture and would outlive it.
    TelaHospedada::instance().atual = nullptr;
    EquipeEstado::instalar(nullptr);
    acesso.reset();
    ComServico::TearDown();
  }

  QString modo() const { return QString::fromLatin1(GetParam()); }
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  bool esperarItem(const QString &nome, int ms = 5000) {
    return QTest::qWaitFor([&] { return item(nome) != nullptr; }, ms);
  }
  // Waits up to five seconds for the item, so callers can click something that a request is still
  // bringing. False means it did not appear or the click failed.
  bool clicar(const QString &nome) {
    if (!esperarItem(nome)) return false;
    return tela::clicar(janela, item(nome));
  }
  // Takes the item and not its name, so the caller finds it first; null gives an empty text.
  QString nomeAcessivel(QQuickItem *i) const {
    QAccessibleInterface *a = i ? QAccessible::queryAccessibleInterface(i) : nullptr;
    return a ? a->text(QAccessible::Name) : QString();
  }
  QString texto(const QString &nome) const {
    QQuickItem *i = item(nome);
    return i ? i->property("text").toString() : QString();
  }
  void foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, QStringLiteral("espaco_") + nome + u'_' + modo());
  }
  // The section's rows on screen, of the rooms given.
  int linhasDaSecao() const {
    int n = 0;
    // Counts only the ids a test has put in salas, so the result is 0 with that list empty and
    // also with the section collapsed.
    for (const QString &id : salas)
      if (item(QStringLiteral("equipe-linha-") + id)) ++n;
    return n;
  }
  void rolarSecaoAoFim() {
    QObject *l = tela::achar(janela, QStringLiteral("secao-equipe-lista"));
    ASSERT_TRUE(l);
    tela::assentar(janela);
    // Invoked by name on the QML list. Settling before it lets the rows get their sizes; settling
    // after it lets the rows at the new position appear before anyone looks them up.
    QMetaObject::invokeMethod(l, "positionViewAtEnd");
    tela::assentar(janela);
  }
  // Starts the inbox and waits for its first load. The tests call it after signing in, since the
  // rooms are those of the signed-in person.
  void ligarCaixa() {
    caixa->ligar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return caixa->carregada; }, 5000));
    tela::assentar(janela);
  }

  std::unique_ptr<EquipeEstado> acesso;
  std::unique_ptr<CaixaDaEquipe> caixa;
  std::unique_ptr<ListaDeConversas> lista;
  QString ana, bia, idAna, idBia, time;
  // The room ids that linhasDaSecao looks for; the test that counts rows fills it.
  QStringList salas;
  QQmlApplicationEngine motor;
  ControleDaTela controle{false};
  QStringList avisos;
  QQuickWindow *janela = nullptr;
};

// Follows the section through its states in one run: shortened, expanded, with archived rooms,
// with a room open, collapsed, and last with arrivals.
TEST_P(TelaDoEspaco, SecaoDaListaComSalasArquivadasEFaixas) {
  const QString geral = equipes().criarSala(time, idAna, QStringLiteral("canal"), QStringLiteral("geral"));
  const QString grupo = equipes().criarSala(time, idAna, QStringLiteral("grupo"), QStringLiteral("Projeto"), {idBia});
  const QString direta = equipes().criarSala(time, idAna, QStringLiteral("direta"), QString(), {idBia});
  QStringList outros;
  for (int i = 1; i <= 7; ++i)
    outros << equipes().criarSala(time, idAna, QStringLiteral("canal"), QStringLiteral("sala %1").arg(i));
  // Ten rooms: one channel, one group, one direct room and seven more channels.
  salas = QStringList{geral, grupo, direta} + outros;
  // Posted before the inbox starts, so these messages come with its first load. Those posted after
  // ligarCaixaDaEquipe further down come as arrivals and raise banners.
  equipes().postar(grupo, idAna, QJsonObject{{QStringLiteral("texto"), QStringLiteral("**Bom dia**, time")}});
  equipes().postar(direta, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("Já vou")}});
  for (int i = 0; i < 3; ++i)
    equipes().postar(geral, idAna, QJsonObject{{QStringLiteral("texto"), QStringLiteral("aviso %1").arg(i)}});
  entrar(bia);
  // One of the ten archived by Bia: nine rooms and one archived.
  OpcoesDaEquipe o;
  o.corpo = Json{{"arquivada", true}};
  // Sent with Bia's sign-in, so the room is archived for her; it has to come after entrar and
  // before the inbox loads.
  rodar(EquipeApi::pedir("POST", QStringLiteral("/sala/") + outros.last() + QStringLiteral("/prefs"), o));
  ligarCaixa();

  ASSERT_TRUE(esperarItem(QStringLiteral("secao-equipe-cabecalho")));
  // Nine rooms remain and the short section shows eight, which leaves the "mais 1" checked below.
  // The result is kept so that a picture can be taken before the assertion ends the test.
  const bool oito = QTest::qWaitFor([&] { return linhasDaSecao() == 8; }, 5000);
  if (!oito) foto(QStringLiteral("falha_secao"));
  ASSERT_TRUE(oito) << linhasDaSecao() << " " << caixa->conversas.size() << " " << avisos.join(u'\n').toStdString();
  // The button and the archived row scroll with the rooms.
  rolarSecaoAoFim();
  EXPECT_EQ(texto(QStringLiteral("secao-equipe-mais")), QStringLiteral("mais 1"));
  EXPECT_EQ(item(QStringLiteral("secao-equipe-chevron"))->property("nome").toString(), QStringLiteral("aberto"));
  // The group previews its author's first name; Bia's own message has a tick.
  QQuickItem *linhaDoGrupo = item(QStringLiteral("equipe-linha-") + grupo);
  ASSERT_TRUE(linhaDoGrupo);
  // Two rules in one text: "Ana Souza" is cut to "Ana", and the ** marks around "Bom dia" are
  // gone.
  EXPECT_EQ(tela::itemVisivel(linhaDoGrupo, QStringLiteral("equipe-linha-previa"))->property("text").toString(),
            QStringLiteral("Ana: Bom dia, time"));
  QQuickItem *linhaDaDireta = item(QStringLiteral("equipe-linha-") + direta);
  ASSERT_TRUE(linhaDaDireta);
  // How far the message has got is not fixed by the test, so one of the three ticks is enough.
  EXPECT_TRUE(tela::itemVisivel(linhaDaDireta, QStringLiteral("tique-enviado")) ||
              tela::itemVisivel(linhaDaDireta, QStringLiteral("tique-entregue")) ||
              tela::itemVisivel(linhaDaDireta, QStringLiteral("tique-lida")));
  const QString nomeDoGeral = nomeAcessivel(item(QStringLiteral("equipe-linha-") + geral));
  // Start and end are compared and the part between them is left open, as the test does not fix
  // it. "aviso 2" is the last of the three posts.
  EXPECT_TRUE(nomeDoGeral.startsWith(QStringLiteral("# geral, Ana: aviso 2, "))) << nomeDoGeral.toStdString();
  EXPECT_TRUE(nomeDoGeral.endsWith(QStringLiteral(", 3 não lidas"))) << nomeDoGeral.toStdString();
  // The header's total: the channel's 3 and the group's 1.
  EXPECT_EQ(nomeAcessivel(item(QStringLiteral("secao-equipe-cabecalho"))), QStringLiteral("Equipe, 4 não lidas, aberta"));
  foto(QStringLiteral("secao_aberta"));

  ASSERT_TRUE(clicar(QStringLiteral("secao-equipe-mais")));
  // The window may not have room for nine rows at once, so the button's new label also counts as a
  // sign that the section has opened.
  ASSERT_TRUE(QTest::qWaitFor([&] { return linhasDaSecao() >= 9 || texto(QStringLiteral("secao-equipe-mais")) == QStringLiteral("Mostrar menos"); }, 3000));
  rolarSecaoAoFim();
  EXPECT_EQ(texto(QStringLiteral("secao-equipe-mais")), QStringLiteral("Mostrar menos"));

  // The archived rooms: their row, then the room under it.
  tela::assentar(janela);
  EXPECT_TRUE(nomeAcessivel(item(QStringLiteral("secao-equipe-arquivadas"))).startsWith(QStringLiteral("Arquivadas (1)")));
  ASSERT_TRUE(clicar(QStringLiteral("secao-equipe-arquivadas")));
  // The archived room was not in the section before; clicking the "Arquivadas" row brings it in.
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-linha-") + outros.last()));
  rolarSecaoAoFim();
  foto(QStringLiteral("secao_arquivadas"));

  // Opened by a click: the layout hosts the room and its row is highlighted.
  QMetaObject::invokeMethod(tela::achar(janela, QStringLiteral("secao-equipe-lista")), "positionViewAtBeginning");
  tela::assentar(janela);
  // A click needs the row on screen, and the archived rooms were at the other end; hence the
  // scroll back to the top.
  ASSERT_TRUE(clicar(QStringLiteral("equipe-linha-") + geral));
  ASSERT_TRUE(esperarItem(QStringLiteral("sala-") + geral));
  // The row is found anew in each poll and its map read again, since the highlight comes as fresh
  // data and not as a change to an item held here.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QQuickItem *l = item(QStringLiteral("equipe-linha-") + geral);
    return l && l->property("sala").toMap().value("selecionada").toBool();
  }, 3000));
  tela::assentar(janela);
  // Collapsed by the keyboard, and kept for the next start.
  QQuickItem *cabecalho = item(QStringLiteral("secao-equipe-cabecalho"));
  ASSERT_TRUE(cabecalho);
  // Focus is set by hand because the key goes to the focused item.
  cabecalho->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Space);
  ASSERT_TRUE(QTest::qWaitFor([&] { return linhasDaSecao() == 0; }, 3000));
  EXPECT_TRUE(nomeAcessivel(item(QStringLiteral("secao-equipe-cabecalho"))).endsWith(QStringLiteral("recolhida")));
  // The store is written after the rows have gone, so the value is waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return store->lerBool(SecaoEquipeNaTela::kPreferencia, false); }, 3000));
  // A new object has nothing but the store to go by, just as after a restart.
  EXPECT_TRUE(SecaoEquipeNaTela().recolhida());
  foto(QStringLiteral("secao_recolhida"));
  // The open room is the one about to get messages, so it is closed before the banners are
  // counted.
  controle.fecharPagina();
  tela::assentar(janela);

  // Arrivals while the window is in front: one banner per room, merged.
  ligarCaixaDaEquipe(janela->contentItem(), caixa.get());
  equipes().postar(geral, idAna, QJsonObject{{QStringLiteral("texto"), QStringLiteral("Reunião às 15h")}});
  // The first banner is awaited before the second post, so that the merge is seen as a step of its
  // own.
  ASSERT_TRUE(QTest::qWaitFor([&] { return FaixasDoTopo::instance().quantidade() == 1; }, 5000));
  equipes().postar(geral, idAna, QJsonObject{{QStringLiteral("texto"), QStringLiteral("Sala 2")}});
  // The second message for the same room raises the count on its banner to 2 instead of adding
  // another banner.
  ASSERT_TRUE(QTest::qWaitFor([&] { return FaixasDoTopo::instance().faixa(0).repeticoes == 2; }, 5000));
  equipes().postar(grupo, idAna, QJsonObject{{QStringLiteral("texto"), QStringLiteral("<b>oi</b>")}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return FaixasDoTopo::instance().quantidade() == 2; }, 5000));
  tela::assentar(janela);
  // The newest banner stands at index 0: the group's arrival has moved the channel's to 1.
  EXPECT_EQ(FaixasDoTopo::tituloDe(FaixasDoTopo::instance().faixa(1)), QStringLiteral("Casa · geral"));
  // A merged banner shows the latest text, and the author's full name where the list rows use the
  // first name.
  EXPECT_EQ(FaixasDoTopo::corpoDe(FaixasDoTopo::instance().faixa(1)), QStringLiteral("Ana Souza: Sala 2"));
  EXPECT_EQ(FaixasDoTopo::tituloDe(FaixasDoTopo::instance().faixa(0)), QStringLiteral("Projeto"));
  EXPECT_EQ(texto(QStringLiteral("novasDaFaixa")), QStringLiteral("2 novas"));
  foto(QStringLiteral("faixas"));
  // A tap opens the room.
  FaixasDoTopo::instance().tocar(FaixasDoTopo::instance().chaveDe(1));
  // The banner was reached by its key; the tap runs through the hook set in SetUp to the window's
  // controller.
  ASSERT_TRUE(esperarItem(QStringLiteral("sala-") + geral));
}

// The owner goes through the three tabs, then a plain member opens the memory tab to show what is
// kept from her.
TEST_P(TelaDoEspaco, AbasDeTarefasMemoriaEUso) {
  // The second record has an empty room and a word in place of the token count, to show that the
  // tab copes with both.
  equipes().definirUsoDaEquipe(time, {QJsonObject{{QStringLiteral("nome"), QStringLiteral("Bia Lima")},
                                                  {QStringLiteral("sala"), QStringLiteral("Vendas")},
                                                  {QStringLiteral("prompts"), 12},
                                                  {QStringLiteral("tokens"), 3400},
                                                  {QStringLiteral("pago_por"), QStringLiteral("equipe")}},
                                      QJsonObject{{QStringLiteral("nome"), QStringLiteral("Ana Souza")},
                                                  {QStringLiteral("sala"), QString()},
                                                  {QStringLiteral("prompts"), 1},
                                                  {QStringLiteral("tokens"), QStringLiteral("muitos")},
                                                  {QStringLiteral("pago_por"), QStringLiteral("proprio")}}});
  entrar(ana);
  controle.abrirPagina(QStringLiteral("equipe"));
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-aba-tarefas")));

  // Tasks: the empty text, a task given to Bia, its state changed.
  ASSERT_TRUE(clicar(QStringLiteral("equipe-aba-tarefas")));
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-tarefas-vazia")));
  EXPECT_TRUE(texto(QStringLiteral("equipe-tarefas-vazia")).contains(QStringLiteral("\"@nome cuida disso\"")));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-nova-tarefa")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-tarefa")));
  QQuickItem *campo = item(QStringLiteral("equipe-campo-tarefa"));
  ASSERT_TRUE(campo);
  campo->forceActiveFocus();
  QInputMethodEvent escrita;
  // The blanks around the title must be gone from the task the service stores.
  escrita.setCommitString(QStringLiteral("  Revisar o contrato  "));
  QCoreApplication::sendEvent(campo, &escrita);
  QObject *responsavel = tela::achar(janela, QStringLiteral("equipe-responsavel"));
  ASSERT_TRUE(responsavel);
  // Three entries: "Ninguém ainda" and the two members. The members come from the service, hence
  // the wait before one is picked.
  ASSERT_TRUE(QTest::qWaitFor([&] { return responsavel->property("count").toInt() == 3; }, 5000));
  // "Ninguém ainda", then the members: Bia is not the owner listed first.
  responsavel->setProperty("currentIndex", 2);
  foto(QStringLiteral("dialogo_tarefa"));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-criar-tarefa")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().tarefasDe(time).size() == 1; }, 5000));
  const QJsonObject tarefa = equipes().tarefasDe(time)[0].toObject();
  EXPECT_EQ(tarefa.value(QStringLiteral("titulo")).toString(), QStringLiteral("Revisar o contrato"));
  // Shows that the choice in the box reached the request; a task without a person would have an
  // empty value here.
  EXPECT_FALSE(tarefa.value(QStringLiteral("responsavel_id")).toString().isEmpty());
  const QString idDaTarefa = tarefa.value(QStringLiteral("id")).toString();
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-tarefa-") + idDaTarefa));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-tarefa-menu-") + idDaTarefa));
  // The result is kept for the same reason as in the section's test: a picture of the menu first,
  // then the assertion.
  const bool cancelou = clicar(QStringLiteral("equipe-tarefa-estado-cancelada"));
  if (!cancelou) foto(QStringLiteral("falha_menu"));
  ASSERT_TRUE(cancelou) << avisos.join(u'\n').toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] {
    // The strike-through comes once the change has been sent and shown, so row and title are
    // looked up anew in each poll and either may be missing for a while.
    QQuickItem *l = item(QStringLiteral("equipe-tarefa-") + idDaTarefa);
    QQuickItem *t = l ? tela::itemVisivel(l, QStringLiteral("equipe-tarefa-titulo")) : nullptr;
    return t && t->property("font").value<QFont>().strikeOut();
  }, 5000));
  EXPECT_TRUE(nomeAcessivel(item(QStringLiteral("equipe-tarefa-") + idDaTarefa)).startsWith(QStringLiteral("Revisar o contrato, Cancelada · ")));
  foto(QStringLiteral("tarefas"));

  // Memory: the owner teaches, edits, and deletes after the question.
  ASSERT_TRUE(clicar(QStringLiteral("equipe-aba-memoria")));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-nova-memoria")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-memoria")));
  QQuickItem *pergunta = item(QStringLiteral("equipe-campo-pergunta"));
  ASSERT_TRUE(pergunta);
  // The text is set on the field directly; typing was already covered by the task dialog.
  pergunta->setProperty("text", QStringLiteral("Qual o horário?"));
  item(QStringLiteral("equipe-campo-resposta"))->setProperty("text", QStringLiteral("Das 9h às 18h"));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-salvar-memoria")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !servico.pedidosDe(QStringLiteral("POST /v1/qb/equipe/") + time + QStringLiteral("/memoria")).isEmpty(); }, 5000));
  // Asks the service itself for the entry, because its id names the row and its menu on screen.
  const Json memoria = rodar(EquipeApi::pedir("GET", QStringLiteral("/") + time + QStringLiteral("/memoria")));
  ASSERT_EQ(memoria["data"].size(), 1u);
  const QString entrada = equipe::texto(memoria["data"][0], "id");
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-memoria-") + entrada));
  // Title and subtitle are joined by a comma, and the line break inside the subtitle stays in the
  // accessible name.
  EXPECT_EQ(nomeAcessivel(item(QStringLiteral("equipe-memoria-") + entrada)),
            QStringLiteral("Qual o horário?, Das 9h às 18h\nPor Ana Souza"));
  foto(QStringLiteral("memoria"));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-memoria-menu-") + entrada));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-memoria-opcoes")));
  tela::assentar(janela);
  foto(QStringLiteral("menu_da_memoria"));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-memoria-apagar")));
  // Asked first: nothing is deleted until the person agrees.
  tela::assentar(janela);
  EXPECT_TRUE(servico.pedidosDe(QStringLiteral("DELETE /v1/qb/equipe/memoria/") + entrada).isEmpty());
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);
  // Escape answers no. Checked a second time, since the first check ran while the question was
  // still open.
  EXPECT_TRUE(servico.pedidosDe(QStringLiteral("DELETE /v1/qb/equipe/memoria/") + entrada).isEmpty());

  // Usage: as the service sends it.
  ASSERT_TRUE(clicar(QStringLiteral("equipe-aba-uso")));
  // Waiting for the second row, index 1, means that both are there when the loop reads them.
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-uso-linha-1")));
  QStringList subtitulos, tokens;
  for (int i = 0; i < 2; ++i) {
    QQuickItem *l = item(QStringLiteral("equipe-uso-linha-") + QString::number(i));
    ASSERT_TRUE(l) << i;
    subtitulos << tela::itemVisivel(l, QStringLiteral("equipe-uso-subtitulo"))->property("text").toString();
    tokens << tela::itemVisivel(l, QStringLiteral("equipe-uso-tokens"))->property("text").toString();
  }
  // Looked up anywhere in the list, as the order of the rows is not what is tested.
  EXPECT_TRUE(subtitulos.contains(QStringLiteral("Vendas · 12 pedidos · pago pela equipe"))) << subtitulos.join(u'|').toStdString();
  EXPECT_TRUE(subtitulos.contains(QStringLiteral("Conversa · 1 pedidos"))) << subtitulos.join(u'|').toStdString();
  EXPECT_TRUE(tokens.contains(QStringLiteral("3400 tokens")));
  EXPECT_TRUE(tokens.contains(QStringLiteral("muitos tokens")));
  foto(QStringLiteral("uso"));

  // A plain member sees neither the button nor the row menus.
  controle.fecharPagina();
  tela::assentar(janela);
  entrar(bia);
  controle.abrirPagina(QStringLiteral("equipe"));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-aba-memoria")));
  // The entry is awaited first, so the checks below look at a loaded tab; on one still empty a
  // missing button would prove nothing. It also shows that the entry survived the question.
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-memoria-") + entrada));
  tela::assentar(janela);
  EXPECT_FALSE(item(QStringLiteral("equipe-nova-memoria")));
  EXPECT_FALSE(item(QStringLiteral("equipe-memoria-menu-") + entrada));
}

// Shares a chat kept on this device with the team, tries the same chat again, and gives up on
// another.
TEST_P(TelaDoEspaco, CompartilharUmChatComAEquipe) {
  Conversation c;
  c.id = QStringLiteral("chat-1");
  c.title = QStringLiteral("Plano do trimestre");
  // The chat is stored before its message, which refers to it by id.
  rodar(db->upsertConversation(c));
  Message m;
  m.id = QStringLiteral("m1");
  m.conversationId = c.id;
  m.role = QStringLiteral("user");
  ContentPart p;
  p.texto = QStringLiteral("Qual o plano?");
  m.parts = {p};
  rodar(db->upsertMessage(m));
  entrar(ana);
  // The picker offers the teams already loaded, so they are fetched before it opens.
  rodar(acesso->carregar());
  // A shared object that borrows raw pointers from the fixture; the end of the test sets them back
  // to null.
  CompartilharNaTela &compartilhar = CompartilharNaTela::instance();
  compartilhar.db = db.get();
  compartilhar.estado = estado.get();
  compartilhar.caixa = caixa.get();
  QStringList barras;
  // Collects the messages in a local list, captured by reference, so this hook too must be removed
  // before the test returns.
  CompartilharNaTela::avisar() = [&](const QString &t) { barras << t; };

  // From the menu's "Compartilhar com a equipe": the team is chosen already.
  compartilhar.iniciar(c.id, true);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("com-quem-tela")));
  ASSERT_TRUE(esperarItem(QStringLiteral("com-quem-eq:") + time + QStringLiteral(":todos")));
  // The team is chosen in advance, so confirming works without another click.
  EXPECT_TRUE(item(QStringLiteral("com-quem-confirmar"))->isEnabled());
  foto(QStringLiteral("seletor"));
  ASSERT_TRUE(clicar(QStringLiteral("com-quem-confirmar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !barras.isEmpty(); }, 5000));
  // The message comes after the room has been made, which is why the service is read only now.
  EXPECT_EQ(barras.first(), QStringLiteral("Conversa compartilhada com Casa."));
  const QStringList salas = equipes().salasDe(time);
  ASSERT_EQ(salas.size(), 1);
  ASSERT_TRUE(esperarItem(QStringLiteral("sala-") + salas[0]));
  // The chat's single message went along into the new room.
  EXPECT_EQ(equipes().mensagensDe(salas[0]).size(), 1);

  // Again: its people open instead, and no second room is made.
  controle.fecharPagina();
  tela::assentar(janela);
  compartilhar.iniciar(c.id, true);
  // The same call now takes another way, because the chat already has a room.
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("pessoas-da-conversa-tela")));
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);
  EXPECT_EQ(equipes().salasDe(time).size(), 1);

  // Cancelling the picker sends nothing.
  Conversation outra;
  outra.id = QStringLiteral("chat-2");
  outra.title = QStringLiteral("Outra");
  rodar(db->upsertConversation(outra));
  compartilhar.iniciar(outra.id, false);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("com-quem-tela")));
  // Called with false, so no team is preferred and the personal choice is on offer.
  ASSERT_TRUE(esperarItem(QStringLiteral("com-quem-pessoal")));
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);
  EXPECT_TRUE(servico.pedidosDe(QStringLiteral("POST /v1/qb/equipe/compartilhar")).isEmpty());
  compartilhar.db = nullptr;
  compartilhar.estado = nullptr;
  compartilhar.caixa = nullptr;
  CompartilharNaTela::avisar() = nullptr;
}

// Shared rooms among the chats: a room shared by another member has the
// room's menu, whose details open the room; the chat this person shared opens
// its room on a tap and has the room's menu with a row that leads to the
// chat's own menu; a chat not shared offers "Adicionar pessoas", which starts
// sharing it.
TEST_P(TelaDoEspaco, MenusDasSalasCompartilhadasNaLista) {
  // Stores a chat with one message; the id with "-m" added keeps the two messages apart.
  const auto conversa = [this](const QString &id, const QString &titulo) {
    Conversation c;
    c.id = id;
    c.title = titulo;
    c.createdAt = c.updatedAt = QDateTime::currentMSecsSinceEpoch();
    rodar(db->upsertConversation(c));
    // The list leaves out chats without a message.
    Message m;
    m.id = id + QStringLiteral("-m");
    m.conversationId = id;
    m.role = QStringLiteral("user");
    m.parts = {ContentPart::text(QStringLiteral("oi"))};
    m.createdAt = m.updatedAt = c.createdAt;
    rodar(db->upsertMessage(m));
  };
  conversa(QStringLiteral("chat-1"), QStringLiteral("Plano do trimestre"));
  conversa(QStringLiteral("chat-2"), QStringLiteral("Ideias soltas"));
  // Created without a member list; Bia still gets to see it, as a member of the team.
  const QString daAna = equipes().criarSala(time, idAna, QStringLiteral("ia"), QStringLiteral("Roteiro de vendas"));
  entrar(bia);
  Json a = Json::object();
  a["id"] = json::u8(idBia);
  a["email"] = "bia@exemplo.com";
  // The account carries the service's own id for Bia, so the program and the service's records
  // speak of the same person.
  estado->conta = QbAccount::fromJson(a);
  rodar(acesso->carregar());
  // Bia's own chat, shared with the team before.
  OpcoesDaEquipe o;
  // "origem" ties the room to the local chat "chat-1"; the rows and menus below rest on that link.
  // Empty members stand for the whole team.
  o.corpo = Json{{"tipo", "ia"}, {"titulo", "Plano do trimestre"}, {"origem", "chat-1"},
                 {"membros", Json::array()}, {"mensagens", Json::array()}};
  const Json feita = rodar(EquipeApi::pedir("POST", QStringLiteral("/") + time + QStringLiteral("/salas"), o));
  const QString daBia = json::comoTexto(feita, "id", QString());
  ASSERT_FALSE(daBia.isEmpty());

  // The program's list hooks, over this test's inbox and sharing host.
  CompartilharNaTela &compartilhar = CompartilharNaTela::instance();
  compartilhar.db = db.get();
  compartilhar.estado = estado.get();
  compartilhar.caixa = caixa.get();
  // A reference to the list's own hooks: each assignment below takes effect in the list itself.
  GanchosDaLista &g = lista->ganchos();
  // The ids of the loaded chats go to the inbox, so that a room made from one of them is not
  // listed a second time beside its chat.
  g.salasCompartilhadas = [this] {
    QSet<QString> locais;
    for (const Conversation &c : lista->carregadas()) locais.insert(c.id);
    QList<lista::SalaCompartilhada> r;
    for (const ConversaDaCaixa &c : caixa->compartilhadasParaChats(locais))
      r << lista::SalaCompartilhada{c.id(), c.nome(), c.atividade(), c.equipeId()};
    return r;
  };
  // Asked with a chat's id, not a room's. An empty answer means that the chat is not shared, and
  // the list then treats it as an ordinary one.
  g.compartilhadaDe = [this](const QString &id) -> std::optional<lista::SalaCompartilhada> {
    const std::optional<ConversaDaCaixa> c = caixa->compartilhadaDe(id);
    if (!c) return std::nullopt;
    return lista::SalaCompartilhada{c->id(), c->nome(), c->atividade(), c->equipeId()};
  };
  g.abrirSala = [](QString sala, QString equipe) { SalaNaTela::abrirSalaDaEquipe(sala, equipe); };
  // Searches the inbox for the room's full record; an unknown room gives an empty map.
  g.registroDaSala = [this](const QString &sala) -> QVariantMap {
    for (const ConversaDaCaixa &c : caixa->conversas)
      if (c.id() == sala) return acoes_equipe::paraVariant(c.mapa()).toMap();
    return {};
  };
  g.podeAdicionarPessoas = [this] { return compartilhar::podeAdicionarPessoas(*estado); };
  // False: sharing from this menu entry does not prefer the team.
  g.compartilharConversa = [](QString id) { CompartilharNaTela::instance().iniciar(id, false); };
  g.telaHospedada = [] { return TelaHospedada::instance().chave(); };
  // The list does not watch the inbox or the layout by itself here; these two connections tell it
  // when rooms or the open page have changed.
  QObject::connect(caixa.get(), &CaixaDaEquipe::mudou, lista.get(), &ListaDeConversas::salasMudaram);
  QObject::connect(&TelaHospedada::instance(), &TelaHospedada::mudou, lista.get(), &ListaDeConversas::telaMudou);
  // Started after the hooks and connections, so the change that its first load announces already
  // reaches the list.
  ligarCaixa();
  rodar(lista->recarregar());
  ASSERT_TRUE(esperarItem(QStringLiteral("linha-") + daAna));
  // A picture of the list is taken before the assertion below stops the test.
  if (!esperarItem(QStringLiteral("linha-chat-1"))) foto(QStringLiteral("falha_menus"));
  ASSERT_TRUE(item(QStringLiteral("linha-chat-1")));
  // The chat Bia shared shows once, as her chat.
  EXPECT_FALSE(item(QStringLiteral("linha-") + daBia));

  // The room shared by Ana: the room's menu, no row of a chat on this device.
  ASSERT_TRUE(clicar(QStringLiteral("menuDaLinha-") + daAna));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conversa-menu")));
  EXPECT_TRUE(esperarItem(QStringLiteral("conversa-menu-fixar")));
  // Read after another entry of the menu has appeared, so the row is truly absent and not just
  // late.
  EXPECT_FALSE(item(QStringLiteral("conversa-menu-local")));
  foto(QStringLiteral("menu_da_sala_compartilhada"));
  ASSERT_TRUE(clicar(QStringLiteral("conversa-menu-dados")));
  ASSERT_TRUE(esperarItem(QStringLiteral("sala-") + daAna));
  controle.fecharPagina();
  tela::assentar(janela);

  // Bia's shared chat: a tap opens its room, and its row is the selected one.
  ASSERT_TRUE(clicar(QStringLiteral("linha-chat-1")));
  // The tap leads to the room made from the chat, not to the chat itself.
  ASSERT_TRUE(esperarItem(QStringLiteral("sala-") + daBia));
  // The open page is named after the room and the row after the chat, so the highlight depends on
  // the link between the two ids.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QQuickItem *l = item(QStringLiteral("linha-chat-1"));
    return l && l->property("selecionada").toBool();
  }, 3000));
  controle.fecharPagina();
  tela::assentar(janela);
  // Its menu is the room's, with the row for the chat's own menu, chosen by
  // the keyboard.
  ASSERT_TRUE(clicar(QStringLiteral("menuDaLinha-chat-1")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conversa-menu")));
  ASSERT_TRUE(esperarItem(QStringLiteral("conversa-menu-local")));
  EXPECT_EQ(nomeAcessivel(item(QStringLiteral("conversa-menu-local"))), QStringLiteral("Opções do chat neste aparelho"));
  foto(QStringLiteral("menu_do_chat_compartilhado"));
  item(QStringLiteral("conversa-menu-local"))->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Return);
  // The room's menu gives way to the chat's own one, a different object with entries of its own.
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("menuDaConversa")));
  ASSERT_TRUE(esperarItem(QStringLiteral("menu-rename")));
  EXPECT_TRUE(item(QStringLiteral("menu-pessoas")));
  foto(QStringLiteral("menu_do_chat_no_aparelho"));
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);

  // A chat not shared: "Adicionar pessoas" starts sharing it.
  ASSERT_TRUE(clicar(QStringLiteral("menuDaLinha-chat-2")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("menuDaConversa")));
  // This chat has no room, so its own menu opens at once and needs no row leading to it.
  EXPECT_FALSE(item(QStringLiteral("conversa-menu-local")));
  ASSERT_TRUE(esperarItem(QStringLiteral("menu-pessoas")));
  EXPECT_EQ(nomeAcessivel(item(QStringLiteral("menu-pessoas"))), QStringLiteral("Adicionar pessoas"));
  ASSERT_TRUE(clicar(QStringLiteral("menu-pessoas")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("com-quem-tela")));
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);
  // Opening the picker and leaving it with Escape sends nothing.
  EXPECT_TRUE(servico.pedidosDe(QStringLiteral("POST /v1/qb/equipe/compartilhar")).isEmpty());
  // Empty hooks replace the ones set above; those capture the fixture and must not be called once
  // it is gone.
  g = GanchosDaLista();
  compartilhar.db = nullptr;
  compartilhar.estado = nullptr;
  compartilhar.caixa = nullptr;
}

// Each test of this fixture runs once in each of the two themes.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDoEspaco, ::testing::Values("claro", "escuro"));
