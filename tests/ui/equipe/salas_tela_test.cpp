// The team rooms in the program's own window over a real state and the
// account stand-in: the hub's "Conversas" tab wide and narrow, a channel
// made by keyboard and opened beside the list, a group room with a message
// sent by Enter, a direct room, a shared AI room as a page of its own with
// its queue, and the no-access view; in both themes.
#include "equipe/caixa_da_equipe.h"
#include "equipe/com_servico.h"
#include "equipe/equipe_estado.h"
#include "core/conversa/falsos.h"
#include "ui/equipe/aba_das_conversas.h"
#include "ui/equipe/pagina_da_equipe.h"
#include "ui/equipe/sala_na_tela.h"
#include "ui/raiz_na_tela.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QQmlApplicationEngine>

// Opens the real window once for each test and theme, with Ana and Bia in one team. Rooms are made
// by the tests, which then sign in, start the inbox and open the hub, so its first list already
// has them.
class TelaDasSalas : public ComServico, public ::testing::WithParamInterface<const char *> {
protected:
  // The access state, the inbox and the hooks are reached through process-wide pointers, so they
  // are put in place before the window is opened and taken out again in TearDown.
  void SetUp() override {
    ComServico::SetUp();
    tela::prepararGraficos();
    acesso = std::make_unique<EquipeEstado>(*estado);
    EquipeEstado::instalar(acesso.get());
    caixa = std::make_unique<CaixaDaEquipe>(*estado);
    CaixaDaEquipe::instalar(caixa.get());
    // The window's hooks, as the program's wiring assigns them.
    SalaNaTela::ganchos().abrirPagina = [this](const QString &chave) { controle.abrirPagina(chave); };
    ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana Souza"));
    bia = conta(QStringLiteral("bia@exemplo.com"), QStringLiteral("Bia Lima"));
    idAna = servico.idDe(ana);
    idBia = servico.idDe(bia);
    time = equipes().criarEquipe(idAna, QStringLiteral("Casa"));
    equipes().adicionarMembro(time, idBia);
    // Warnings raised while the window lives are gathered in avisos, which TearDown requires to be
    // empty.
    janela = tela::abrirRaiz(motor, controle, avisos, QSize(1280, 800), modo());
    ASSERT_TRUE(janela);
  }
  // The order matters. The page is closed and the window settled while the inbox and the access
  // state still exist, since the page's items use them. Each shared pointer is then set to null
  // before its object is destroyed, so nothing can find a dead one. The hook holds this fixture's
  // address and is emptied for the same reason.
  void TearDown() override {
    // A single stray warning fails the test. A test that causes one on purpose has to take it out
    // of the list before it ends.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    controle.fecharPagina();
    tela::assentar(janela);
    ControleDaTela::instalar(nullptr);
    SalaNaTela::ganchos() = {};
    CaixaDaEquipe::instalar(nullptr);
    caixa.reset();
    EquipeEstado::instalar(nullptr);
    acesso.reset();
    ComServico::TearDown();
  }

  QString modo() const { return QString::fromLatin1(GetParam()); }
  // Finds an item by object name among those on screen and gives null when there is none, so a
  // null result also serves as the check that something is hidden.
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  bool esperarItem(const QString &nome, int ms = 5000) {
    return QTest::qWaitFor([&] { return item(nome) != nullptr; }, ms);
  }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  // A missing item, or one with no accessible side, gives an empty name, so a comparison fails
  // with a readable message instead of a crash.
  QString nomeAcessivel(QQuickItem *i) const {
    QAccessibleInterface *a = i ? QAccessible::queryAccessibleInterface(i) : nullptr;
    return a ? a->text(QAccessible::Name) : QString();
  }
  // The theme is part of the picture's name, so the second run does not overwrite the first.
  void foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, QStringLiteral("salas_") + nome + u'_' + modo());
  }
  // Sends the text as one input-method commit instead of key by key, so no keyboard layout is
  // involved. The focus is set first so that the Return pressed afterwards goes to the same field.
  // It returns nothing because ASSERT_TRUE can only be used in a void function.
  void escrever(QQuickItem *campo, const QString &texto) {
    ASSERT_TRUE(campo);
    campo->forceActiveFocus();
    QInputMethodEvent escrita;
    escrita.setCommitString(texto);
    QCoreApplication::sendEvent(campo, &escrita);
    tela::assentar(janela);
  }
  void abrirHub() {
    controle.abrirPagina(QStringLiteral("equipe"));
    ASSERT_TRUE(esperarItem(QStringLiteral("EquipePage")));
    tela::assentar(janela);
  }
  // Looks only below the given item. Names such as "equipe-compositor" belong to the kind of view
  // and not to one room, so the search has to start from the right room.
  QQuickItem *dentro(QQuickItem *raiz, const QString &nome) const { return tela::itemVisivel(raiz, nome); }

  std::unique_ptr<EquipeEstado> acesso;
  std::unique_ptr<CaixaDaEquipe> caixa;
  QString ana, bia, idAna, idBia, time;
  QQmlApplicationEngine motor;
  ControleDaTela controle{false};
  QStringList avisos;
  QQuickWindow *janela = nullptr;
};

// One long walk in which each step starts from the screen the last one left. Steps can't be moved
// without checking the counts, which build up: three rooms and then four, one message in the group
// and then two.
TEST_P(TelaDasSalas, ConversasSalasFilaESemAcesso) {
  const QString grupo = equipes().criarSala(time, idAna, QStringLiteral("grupo"), QStringLiteral("Dupla"), {idBia});
  const QString direta = equipes().criarSala(time, idAna, QStringLiteral("direta"), QString(), {idBia});
  const QString ia = equipes().criarSala(time, idAna, QStringLiteral("ia"), QStringLiteral("Planejamento"));
  // This is the group's first message, which makes Ana's "Oi" the second.
  equipes().postar(grupo, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("Bom dia, **time**!")}});
  entrar(ana);
  caixa->ligar();
  abrirHub();
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-sala-") + grupo));
  // At 1280 wide the hub keeps a pane beside the list, with a placeholder until a room is chosen.
  // The narrow part further down expects it to be absent.
  EXPECT_TRUE(item(QStringLiteral("equipe-sem-conversa")));
  EXPECT_TRUE(item(QStringLiteral("equipe-secao-canais")));
  EXPECT_TRUE(item(QStringLiteral("equipe-novo-canal")));  // Ana owns the team
  foto(QStringLiteral("conversas_largo"));

  // "# geral" by keyboard: it opens beside the list.
  ASSERT_TRUE(clicar(QStringLiteral("equipe-novo-canal")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-sala")));
  escrever(item(QStringLiteral("equipe-campo-sala")), QStringLiteral("geral"));
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().salasDe(time).size() == 4; }, 5000));
  const QString canal = equipes().salasDe(time).last();
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-sala-aberta-") + canal));
  EXPECT_NE(canal, grupo);
  // The title is waited for apart from the view, since the view can be on screen before the room's
  // name is. The "# " is added for a channel; only "geral" was typed.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QQuickItem *t = item(QStringLiteral("equipe-sala-titulo"));
    return t && t->property("text").toString() == u"# geral";
  }, 5000));

  // The group: "Oi" by Enter shows at once and then its tick.
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-") + grupo));
  QQuickItem *aberta = nullptr;
  // The predicate also stores the item it finds, so the lookups that follow can search inside this
  // room.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (aberta = item(QStringLiteral("equipe-sala-aberta-") + grupo)) != nullptr; }, 5000));
  QQuickItem *compositor = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (compositor = dentro(aberta, QStringLiteral("equipe-compositor"))) != nullptr; }, 5000));
  // Screen readers get these names. The composer's also tells the rooms apart: here it is a
  // message, in the AI room a request that joins the queue.
  EXPECT_EQ(nomeAcessivel(compositor), QStringLiteral("Mensagem (@ para mencionar)"));
  EXPECT_EQ(nomeAcessivel(dentro(aberta, QStringLiteral("equipe-anexar"))), QStringLiteral("Anexar"));
  EXPECT_EQ(nomeAcessivel(dentro(aberta, QStringLiteral("equipe-mencionar"))), QStringLiteral("Mencionar"));
  EXPECT_EQ(nomeAcessivel(dentro(aberta, QStringLiteral("equipe-enviar"))), QStringLiteral("Enviar"));
  escrever(compositor, QStringLiteral("Oi"));
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().mensagensDe(grupo).size() == 2; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dentro(aberta, QStringLiteral("tique-enviado")) != nullptr; }, 5000));
  EXPECT_EQ(nomeAcessivel(dentro(aberta, QStringLiteral("tique-enviado"))), QStringLiteral("Enviada"));
  EXPECT_EQ(equipes().mensagensDe(grupo).last().value(QStringLiteral("texto")).toString(), QStringLiteral("Oi"));
  // Sending must empty the composer, or a second Enter would send "Oi" again.
  EXPECT_TRUE(compositor->property("text").toString().isEmpty());
  // Bia has now seen up to the second message, Ana's "Oi", and the tick goes from sent to read.
  equipes().marcarVista(grupo, idBia, 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dentro(aberta, QStringLiteral("tique-lida")) != nullptr; }, 5000));
  // The sent copy's bubble, kept for reuse once the stored message took its
  // row, is not on screen (nor read) beside it.
  const std::function<int(const QQuickItem *)> baloes = [&](const QQuickItem *i) {
    // An item counts if it is visible and named as a bubble. An item hidden by itself or by a
    // parent counts as zero, so a bubble kept for reuse adds nothing. The lambda is held in a
    // std::function because it calls itself on the children.
    int n = i->isVisible() && i->objectName().startsWith(u"equipe-balao-") ? 1 : 0;
    for (const QQuickItem *f : i->childItems()) n += baloes(f);
    return n;
  };
  // One bubble for each stored message; 3 would mean the sent copy is still drawn next to the
  // message that took its place.
  EXPECT_EQ(baloes(aberta), 2);
  equipes().digitar(grupo, idBia, true);
  // The subtitle is looked up again at each poll, and it uses Bia's first name although the
  // account is "Bia Lima".
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QQuickItem *s = dentro(aberta, QStringLiteral("equipe-sala-subtitulo"));
    return s && s->property("text").toString() == u"Bia digitando…";
  }, 5000));
  foto(QStringLiteral("sala_grupo"));

  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-") + direta));
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-sala-aberta-") + direta));
  // The direct room was made with an empty name, so its title has to come from the other person.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QQuickItem *t = item(QStringLiteral("equipe-sala-titulo"));
    return t && t->property("text").toString() == u"Bia Lima";
  }, 5000));
  foto(QStringLiteral("sala_direta"));

  // The AI room opens as a page of its own, with its queue.
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-") + ia));
  // The group and the direct room opened as "equipe-sala-aberta-" beside the list. The AI room
  // gives "sala-" even in the wide window.
  ASSERT_TRUE(esperarItem(QStringLiteral("sala-") + ia));
  QQuickItem *pagina = item(QStringLiteral("sala-") + ia);
  // Posted while the page is open. In an AI room a message becomes a request in the queue, so this
  // takes the first place, ahead of Ana's.
  equipes().postar(ia, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("Resuma a reunião")}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return (compositor = dentro(pagina, QStringLiteral("equipe-compositor"))) != nullptr; }, 5000));
  // The composer can be there before its name fits the kind of room, so the name is waited for as
  // well.
  ASSERT_TRUE(QTest::qWaitFor([&] { return nomeAcessivel(compositor) == u"Pedido para a IA (entra na fila)"; }, 5000));
  escrever(compositor, QStringLiteral("Liste as tarefas"));
  QTest::keyClick(janela, Qt::Key_Return);
  // Bia's request and then Ana's, in the order they were sent; the indexes used below depend on
  // it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().filaDe(ia).size() == 2; }, 5000));
  // Starts the first request, so Bia's row reads as being answered while Ana's stays in the queue
  // and can still be cancelled.
  equipes().iaComecar(ia);
  // Index 1 is Ana's own request. Its id names both its row and its cancel button.
  const QString minha = equipes().filaDe(ia)[1].toObject().value(QStringLiteral("id")).toString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dentro(pagina, QStringLiteral("equipe-cancelar-") + minha) != nullptr; }, 5000));
  EXPECT_TRUE(dentro(pagina, QStringLiteral("equipe-fila")));
  // What a screen reader hears of the queue: each row's author, prompt and
  // state as a list item, and the cancel button on the person's own.
  const auto lido = [&](const QString &nome, const QString &esperado, QAccessible::Role papel) {
    // The item is fetched again at each poll, since a reply may have replaced the row, and name
    // and role must match at the same moment.
    return QTest::qWaitFor([&] {
      QQuickItem *i = dentro(pagina, nome);
      QAccessibleInterface *a = i ? QAccessible::queryAccessibleInterface(i) : nullptr;
      return a && a->text(QAccessible::Name) == esperado && a->role() == papel;
    }, 5000);
  };
  const QString daBia = equipes().filaDe(ia)[0].toObject().value(QStringLiteral("id")).toString();
  EXPECT_TRUE(lido(QStringLiteral("equipe-fila-titulo"), QStringLiteral("Fila de pedidos · a IA responde um de cada vez"),
                   QAccessible::StaticText));
  EXPECT_TRUE(lido(QStringLiteral("equipe-fila-") + daBia, QStringLiteral("Bia Lima: Resuma a reunião, respondendo agora"),
                   QAccessible::ListItem));
  EXPECT_TRUE(lido(QStringLiteral("equipe-fila-") + minha, QStringLiteral("Ana Souza: Liste as tarefas, na fila"), QAccessible::ListItem));
  EXPECT_TRUE(lido(QStringLiteral("equipe-cancelar-") + minha, QStringLiteral("Cancelar"), QAccessible::Button));
  // Ana may cancel only her own request, so Bia's row has no such button. Ana's button was found
  // just above, so the rows are known to be drawn by now.
  EXPECT_FALSE(dentro(pagina, QStringLiteral("equipe-cancelar-") + daBia));
  foto(QStringLiteral("sala_ia"));
  // The queue's rows are made again by each reply: found again until the click lands.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tela::clicar(janela, dentro(pagina, QStringLiteral("equipe-cancelar-") + minha)); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().filaDe(ia).size() == 1; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dentro(pagina, QStringLiteral("equipe-cancelar-") + minha) == nullptr; }, 5000));
  // Finishing Bia's request empties the queue, and the whole queue box must go with it instead of
  // staying as an empty frame.
  equipes().iaTerminar(ia, QStringLiteral("## Resumo\n\n- **três** pontos"));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QQuickItem *l = dentro(pagina, QStringLiteral("equipe-fila"));
    return l == nullptr;
  }, 5000));
  foto(QStringLiteral("sala_ia_resposta"));

  // Taken out: the no-access view.
  equipes().tirarDaSala(ia, idAna);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dentro(pagina, QStringLiteral("equipe-sala-sem-acesso")) != nullptr; }, 5000));
  foto(QStringLiteral("sem_acesso"));
  ASSERT_TRUE(tela::clicar(janela, dentro(pagina, QStringLiteral("equipe-sala-fechar"))));
  // Closing from the no-access view must leave no page behind in the layout.
  ASSERT_TRUE(QTest::qWaitFor([&] { return controle.paginaNoLayout().isEmpty(); }, 5000));

  // Narrow: the list alone, and a channel opens as a page.
  janela->resize(800, 800);
  abrirHub();
  // The lambda in the message runs only if the assertion fails, so the extra picture is taken just
  // in that case.
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-sala-") + grupo)) << [&] { foto(QStringLiteral("depurar")); return ""; }();
  EXPECT_FALSE(item(QStringLiteral("equipe-sem-conversa")));
  foto(QStringLiteral("conversas_estreito"));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-") + grupo));
  // The same click that opened this group beside the list at 1280 opens it as a page at 800.
  ASSERT_TRUE(esperarItem(QStringLiteral("sala-") + grupo));

  // The members tab's "Conversa direta" opens the direct room with Bia.
  abrirHub();
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-aba-membros")));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-aba-membros")));
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-menu-") + idBia));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-menu-") + idBia));
  // The menu is built after the click, so its entry is waited for before it is clicked.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("menu-direta")) != nullptr; }, 3000));
  ASSERT_TRUE(clicar(QStringLiteral("menu-direta")));
  ASSERT_TRUE(esperarItem(QStringLiteral("sala-") + direta));
  EXPECT_EQ(equipes().salasDe(time).size(), 4);  // the one there is, no new one

  // A notice's room opens through the hub once the team is chosen.
  controle.fecharPagina();
  // The page was closed first, so the direct room found at the end can't be the one left open by
  // the step before. The request is made while no hub is open and has to be kept until the hub
  // starts with this team.
  PaginaDaEquipe::pedirAbertura(time, {}, direta);
  abrirHub();
  ASSERT_TRUE(esperarItem(QStringLiteral("sala-") + direta));
}

// A group's pictures drawn through the key, a file as its chip with its
// size, a picture that cannot be read as its name; under the person's
// latest message the photos of those who read it, five and "+1", read
// aloud with their first names.
TEST_P(TelaDasSalas, FotosDosAnexosEQuemLeu) {
  // Bia and the five below make six readers, one more than the stack of photos shows.
  QStringList outros{idBia};
  for (const char *nome : {"Caio Reis", "Davi Melo", "Eva Prado", "Fabi Luz", "Gil Neto"}) {
    const QString n = QString::fromLatin1(nome);
    const QString id = servico.idDe(conta(n.section(u' ', 0, 0).toLower() + QStringLiteral("@exemplo.com"), n));
    equipes().adicionarMembro(time, id);
    outros << id;
  }
  const QString grupo = equipes().criarSala(time, idAna, QStringLiteral("grupo"), QStringLiteral("Fotos"), outros);
  QImage pomar(640, 360, QImage::Format_RGB32);
  pomar.fill(QColor(0x2e, 0x8b, 0x57));
  QByteArray png;
  {
    // The buffer lives in a block of its own, so it is closed before the bytes are used.
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    pomar.save(&b, "PNG");
  }
  const auto anexo = [](const QString &nome, const QString &tipo, const QByteArray &bytes) {
    return QJsonObject{{QStringLiteral("nome"), nome}, {QStringLiteral("tipo"), tipo},
                       {QStringLiteral("base64"), QString::fromLatin1(bytes.toBase64())}};
  };
  const QJsonObject postada = equipes().postar(
      grupo, idBia,
      QJsonObject{{QStringLiteral("texto"), QStringLiteral("O pomar hoje")},
                  {QStringLiteral("anexos"), QJsonArray{anexo(QStringLiteral("pomar.png"), QStringLiteral("image/png"), png),
                                                        anexo(QStringLiteral("notas.txt"), QStringLiteral("text/plain"), QByteArray(1500, 'x')),
                                                        anexo(QStringLiteral("quebrada.png"), QStringLiteral("image/png"), QByteArray("não é png"))}}});
  const QJsonArray anexos = postada.value(QStringLiteral("anexos")).toArray();
  ASSERT_EQ(anexos.size(), 3);
  const auto idDe = [&](int i) { return anexos[i].toObject().value(QStringLiteral("id")).toString(); };
  entrar(ana);
  caixa->ligar();
  abrirHub();
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-sala-") + grupo));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-") + grupo));
  QQuickItem *aberta = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (aberta = item(QStringLiteral("equipe-sala-aberta-") + grupo)) != nullptr; }, 5000));

  // The picture loads through the key; the file and the broken picture are text.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QQuickItem *a = dentro(aberta, QStringLiteral("equipe-anexo-") + idDe(0));
    QQuickItem *i = a ? dentro(a, QStringLiteral("equipe-anexo-imagem")) : nullptr;
    // Status 1 is the Image type's Ready. The height is checked as well, so the picture must be
    // both loaded and laid out at 200.
    return i && i->property("status").toInt() == 1 && i->height() == 200;
  }, 8000));
  EXPECT_EQ(nomeAcessivel(dentro(aberta, QStringLiteral("equipe-anexo-") + idDe(0))), QStringLiteral("pomar.png"));
  // The file holds 1500 bytes, shown as whole kilobytes: 1500 / 1024 gives 1.
  EXPECT_EQ(nomeAcessivel(dentro(aberta, QStringLiteral("equipe-anexo-") + idDe(1))), QStringLiteral("notas.txt · 1 KB"));
  // Whether the bytes are a picture is known only after they are loaded, so this waits for the
  // image to be gone and the name to stand in its place.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QQuickItem *a = dentro(aberta, QStringLiteral("equipe-anexo-") + idDe(2));
    return a && !dentro(a, QStringLiteral("equipe-anexo-imagem")) && nomeAcessivel(a) == u"quebrada.png";
  }, 8000));
  // Shows that the picture came through the account's attachment route for this room.
  EXPECT_FALSE(servico.pedidosDe(QStringLiteral("GET /v1/qb/equipe/sala/") + grupo + QStringLiteral("/anexo")).isEmpty());

  // Ana's "Oi", read by all six: five photos and "+1" under it alone.
  QQuickItem *compositor = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (compositor = dentro(aberta, QStringLiteral("equipe-compositor"))) != nullptr; }, 5000));
  escrever(compositor, QStringLiteral("Oi"));
  QTest::keyClick(janela, Qt::Key_Return);
  // "Oi" must be stored before anyone is marked as having seen message 2.
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().mensagensDe(grupo).size() == 2; }, 5000));
  for (const QString &id : std::as_const(outros)) equipes().marcarVista(grupo, id, 2);
  QQuickItem *visto = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (visto = dentro(aberta, QStringLiteral("equipe-visto"))) != nullptr; }, 5000));
  // The spoken text names all six, although only five photos are drawn.
  EXPECT_EQ(nomeAcessivel(visto), QStringLiteral("Lida por Bia, Caio, Davi, Eva, Fabi, Gil"));
  QQuickItem *pilha = dentro(visto, QStringLiteral("pilha-de-fotos"));
  ASSERT_TRUE(pilha);
  // Five photos and a remainder of one add up to the six readers.
  EXPECT_EQ(pilha->property("_mostradas").toInt(), 5);
  EXPECT_EQ(pilha->property("_resto").toInt(), 1);
  // Below its own bubble.
  QQuickItem *balao = dentro(aberta, QStringLiteral("equipe-balao-") + equipes().mensagensDe(grupo).last().value(QStringLiteral("id")).toString());
  ASSERT_TRUE(balao);
  // The two items have different parents, so their own y values can't be compared. Both are mapped
  // to the scene, and the top of the readers' row must be at or below the bottom of the bubble.
  EXPECT_GE(visto->mapToScene({0, 0}).y(), balao->mapToScene({0, balao->height()}).y());
  foto(QStringLiteral("sala_fotos_e_visto"));
  // The picture that cannot be read says so once, as a failed image does.
  avisos.removeIf([](const QString &a) { return a.contains(u"QQuickImage: foto indisponível"); });
}

// A team of more rooms than the list shows: the first screenful builds only
// the rows in sight, Tab from the search walks every room, the list
// following the focus down to the last one, and Enter opens it.
TEST_P(TelaDasSalas, TabPercorreTodasAsSalasDaListaLonga) {
  // Thirty groups, more than fit the window, so some rows must be out of sight at first.
  QStringList grupos;
  for (int i = 0; i < 30; ++i)
    grupos << equipes().criarSala(time, idAna, QStringLiteral("grupo"), QStringLiteral("Grupo %1").arg(i), {idBia});
  entrar(ana);
  caixa->ligar();
  abrirHub();
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-secao-grupos")));
  // Waits for any one of the groups, because which rows come first depends on the list's order.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return std::any_of(grupos.cbegin(), grupos.cend(), [&](const QString &g) { return item(QStringLiteral("equipe-sala-") + g); });
  }, 5000));
  tela::assentar(janela);
  const auto feitas = [&] {
    return std::count_if(grupos.cbegin(), grupos.cend(), [&](const QString &g) {
      return tela::itemVisivel(janela, QStringLiteral("equipe-sala-") + g) != nullptr;
    });
  };
  // Fewer rows than rooms shows that the list builds rows as they come into sight. If it built all
  // thirty, the Tab walk below would prove nothing about scrolling.
  EXPECT_LT(feitas(), grupos.size());
  QQuickItem *busca = item(QStringLiteral("equipe-busca"));
  ASSERT_TRUE(busca);
  busca->forceActiveFocus(Qt::TabFocusReason);
  QSet<QString> focadas;
  QString ultima;
  // The walk ends as soon as each room has had the focus once. The limit of 200 leaves room for
  // other stops on the way and ends the loop if the focus gets stuck.
  for (int i = 0; i < 200 && focadas.size() < grupos.size(); ++i) {
    QTest::keyClick(janela, Qt::Key_Tab);
    tela::assentar(janela);
    const QQuickItem *f = janela->activeFocusItem();
    // The focus may be on something inside a row, so the search climbs the parents to the nearest
    // item named as a room.
    for (const QQuickItem *p = f; p; p = p->parentItem())
      if (p->objectName().startsWith(u"equipe-sala-")) {
        // "equipe-sala-" has 12 characters, so what is left is the room's id.
        ultima = p->objectName().mid(12);
        focadas.insert(ultima);
        break;
      }
  }
  // Comparing sets makes the order and repeated visits irrelevant, while a missing room or an
  // unexpected name still fails.
  EXPECT_EQ(focadas, QSet<QString>(grupos.cbegin(), grupos.cend()));
  // Enter opens the room the focus is on, beside the list or as its page.
  QTest::keyClick(janela, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return item(QStringLiteral("equipe-sala-aberta-") + ultima) || item(QStringLiteral("sala-") + ultima);
  }, 5000)) << ultima.toStdString();
}

// A new message in one room brings its row to the top of its section
// through the inbox alone, and the other rows stay the items they were.
TEST_P(TelaDasSalas, UmaMensagemNovaSobeSoALinhaDaSuaSala) {
  const QString antiga = equipes().criarSala(time, idAna, QStringLiteral("grupo"), QStringLiteral("Antiga"), {idBia});
  const QString recente = equipes().criarSala(time, idAna, QStringLiteral("grupo"), QStringLiteral("Recente"), {idBia});
  auto agora = std::make_shared<qint64>(QDateTime::currentSecsSinceEpoch() - 100);
  equipes().agoraS = [agora] { return *agora; };
  equipes().postar(antiga, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("primeira")}});
  // One second between the messages gives the rooms different times, so their order doesn't rest
  // on a tie.
  ++*agora;
  equipes().postar(recente, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("segunda")}});
  entrar(ana);
  caixa->ligar();
  abrirHub();
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-sala-") + antiga));
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-sala-") + recente));
  tela::assentar(janela);
  // A QPointer becomes null if its row is destroyed, so a list that rebuilt its rows would fail
  // the wait below instead of leaving a stale address.
  const QPointer<QQuickItem> a = item(QStringLiteral("equipe-sala-") + antiga);
  const QPointer<QQuickItem> b = item(QStringLiteral("equipe-sala-") + recente);
  // A smaller y is higher up: the room with the later message starts on top, and the next message
  // has to reverse this.
  EXPECT_LT(b->y(), a->y());
  ++*agora;
  equipes().postar(antiga, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("de novo")}});
  // Nothing here asks for a reload. The new text and the new order both have to come through the
  // running inbox.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    tela::assentar(janela);
    return a && b && nomeAcessivel(a).contains(u"Bia: de novo") && a->y() < b->y();
  }, 8000)) << nomeAcessivel(a).toStdString();
  // The same addresses as before the message: the row was moved, not replaced by a new one with
  // the same name.
  EXPECT_EQ(item(QStringLiteral("equipe-sala-") + antiga), a.data());
  EXPECT_EQ(item(QStringLiteral("equipe-sala-") + recente), b.data());
  // The untouched room keeps its own unread count and last message. The name runs as room, unread
  // count, then sender and text.
  EXPECT_EQ(nomeAcessivel(b), QStringLiteral("Recente, 1 não lidas, Bia: segunda"));
}

// The tab's avatars: a group with a photo shows it (its group icon until it
// loads), one without the teal group tile, a direct room its person with the
// online dot, a channel the square hash tile.
TEST_P(TelaDasSalas, AvataresDasSalasNaAba) {
  // One room for each kind of avatar. The group with a photo and the one without differ in nothing
  // else that matters here.
  const QString comFoto = equipes().criarSala(time, idAna, QStringLiteral("grupo"), QStringLiteral("Com foto"), {idBia});
  const QString semFoto = equipes().criarSala(time, idAna, QStringLiteral("grupo"), QStringLiteral("Sem foto"), {idBia});
  const QString canal = equipes().criarSala(time, idAna, QStringLiteral("canal"), QStringLiteral("geral"));
  const QString direta = equipes().criarSala(time, idAna, QStringLiteral("direta"), QString(), {idBia});
  QImage pomar(120, 120, QImage::Format_RGB32);
  // A single flat colour, so the pixel in the middle of the drawn photo can be compared exactly.
  pomar.fill(QColor(0xd9, 0x46, 0x2e));
  QByteArray png;
  {
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    pomar.save(&b, "PNG");
  }
  const QJsonObject corpo{{QStringLiteral("foto"), QJsonObject{{QStringLiteral("tipo"), QStringLiteral("image/png")},
                                                             {QStringLiteral("base64"), QString::fromLatin1(png.toBase64())}}}};
  ASSERT_EQ(equipes().atender("PATCH", {QStringLiteral("sala"), comFoto}, {}, QJsonDocument(corpo).toJson(),
                              EquipeFalsa::Pessoa{idAna, QStringLiteral("Ana Souza"), QStringLiteral("ana@exemplo.com")}).status, 200);
  entrar(ana);
  caixa->ligar();
  abrirHub();
  for (const QString &s : {comFoto, semFoto, canal, direta}) ASSERT_TRUE(esperarItem(QStringLiteral("equipe-sala-") + s));
  // Looks inside one room's row, since the parts of an avatar have the same names in each row.
  const auto em = [&](const QString &sala, const char *nome) { return dentro(item(QStringLiteral("equipe-sala-") + sala), QString::fromLatin1(nome)); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return em(comFoto, "foto-imagem") != nullptr; }, 5000));
  // Once the photo is drawn, the icon that held its place must be gone.
  EXPECT_FALSE(em(comFoto, "equipe-avatar-tipo"));
  const QImage quadro = janela->grabWindow();
  QQuickItem *imagem = em(comFoto, "foto-imagem");
  const QPointF centro = imagem->mapToScene({imagem->width() / 2, imagem->height() / 2});
  // The grabbed image is in device pixels and the scene in logical ones, so the point is scaled:
  // at a ratio of 2, (30, 40) is read at (60, 80).
  const qreal dpr = quadro.devicePixelRatio();
  EXPECT_EQ(quadro.pixelColor(int(centro.x() * dpr), int(centro.y() * dpr)).name(), QStringLiteral("#d9462e"));
  QQuickItem *grupo = em(semFoto, "equipe-avatar-tipo");
  ASSERT_TRUE(grupo);
  // The radius tells the tiles apart: 20 for the group here, 11 for the squarer channel tile
  // below.
  EXPECT_EQ(grupo->property("radius").toReal(), 20);
  EXPECT_FALSE(em(semFoto, "equipe-avatar-foto"));
  ASSERT_TRUE(em(canal, "equipe-avatar-tipo"));
  EXPECT_EQ(em(canal, "equipe-avatar-tipo")->property("radius").toReal(), 11);
  QQuickItem *pessoa = em(direta, "equipe-avatar-foto");
  ASSERT_TRUE(pessoa);
  EXPECT_EQ(pessoa->property("nome").toString(), QStringLiteral("Bia Lima"));
  // The seed is the person's id and not the name shown beside it.
  EXPECT_EQ(pessoa->property("semente").toString(), idBia);
  // Bia never signs in during this test, so her photo has no online dot.
  EXPECT_FALSE(em(direta, "foto-online"));
  foto(QStringLiteral("avatares"));
}

// Runs each test of the suite in both themes; the value is what modo() returns.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDasSalas, ::testing::Values("claro", "escuro"));

// Tests the tab's data and its models without a window; each test makes its own team and inbox.
class AbaDasConversasSemTela : public ComServico {};

// Two loads overlap, and the one that began first is answered last. Its older list must not
// replace the newer one.
TEST_F(AbaDasConversasSemTela, ACargaComecadaPorUltimoVence) {
  const QString ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana"));
  const QString time = equipes().criarEquipe(servico.idDe(ana), QStringLiteral("Casa"));
  entrar(ana);
  CaixaDaEquipe caixa(*estado);
  // The tab lives in the inner block below, so it is destroyed before this pointer is cleared and
  // before the inbox goes.
  CaixaDaEquipe::instalar(&caixa);
  RelogioFalso relogio;
  {
    AbaDasConversas aba;
    aba.temporizacao = relogio.temporizacao();
    const QString rota = QStringLiteral("GET /v1/qb/equipe/") + time + QStringLiteral("/salas");
    // The first load is answered late, with the list as it was before the room.
    servico.roteirizar(rota, ServicoDaConta::Resposta::propria().atrasada(300));
    // Setting the team starts the first load by itself, which is why one request is expected next
    // with no call to carregar.
    aba.definirEquipeId(time);
    // The room is made only after the first request has arrived, so that request belongs to the
    // time before it. Without this wait the first answer might already hold the room.
    ASSERT_TRUE(QTest::qWaitFor([&] { return servico.pedidosDe(rota).size() == 1; }, 5000));
    const QString sala = equipes().criarSala(time, servico.idDe(ana), QStringLiteral("canal"), QStringLiteral("geral"));
    aba.carregar();
    // The second load overtakes the delayed one and brings the new room.
    ASSERT_TRUE(QTest::qWaitFor([&] { return aba.salas.size() == 1; }, 5000));
    aba.definirSalaSelecionada(sala);
    // The count includes the late load although its list is not used, so at 2 both answers are in
    // and the checks that follow look at the final state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return aba.cargasTerminadas == 2; }, 5000));
    EXPECT_EQ(aba.salas.size(), 1);
    // A late, empty list could also have dropped the selection, so that is checked along with the
    // rows.
    EXPECT_EQ(aba.salaSelecionada(), sala);
  }
  CaixaDaEquipe::instalar(nullptr);
}

namespace {

// Every change a model tells its views, as one line each.
struct Sinais {
  // The lines of every model listened to go into this one list, so it also records the order
  // between models. The connections hold this object's address, so it has to stay in place while
  // they are active.
  QStringList vistos;
  void ouvir(QAbstractItemModel *m, const QString &nome) {
    QObject::connect(m, &QAbstractItemModel::rowsInserted, m, [=, this](const QModelIndex &, int a, int b) {
      vistos << nome + QStringLiteral(": inseridas %1-%2").arg(a).arg(b);
    });
    QObject::connect(m, &QAbstractItemModel::rowsRemoved, m, [=, this](const QModelIndex &, int a, int b) {
      vistos << nome + QStringLiteral(": removidas %1-%2").arg(a).arg(b);
    });
    // Qt gives the target as a position counted before the move. For a row going up, that is where
    // it lands: row 6 moved to the top of the groups reads "movida 6 para 2". For a row going
    // down, it would be one more than its final row.
    QObject::connect(m, &QAbstractItemModel::rowsMoved, m,
                     [=, this](const QModelIndex &, int a, int, const QModelIndex &, int para) {
                       vistos << nome + QStringLiteral(": movida %1 para %2").arg(a).arg(para);
                     });
    QObject::connect(m, &QAbstractItemModel::dataChanged, m,
                     [=, this](const QModelIndex &a, const QModelIndex &b, const QList<int> &papeis) {
                       QStringList nomes;
                       // Roles are written by name, so an expected line says which fields were
                       // redrawn and fails if more than those are.
                       for (int p : papeis) nomes << QString::fromLatin1(m->roleNames().value(p));
                       vistos << nome + QStringLiteral(": dados %1-%2 ").arg(a.row()).arg(b.row()) + nomes.join(u',');
                     });
    // A reset or a new layout would make a view redo everything. They are recorded so that one
    // shows up as an extra line; no case below expects either.
    QObject::connect(m, &QAbstractItemModel::modelReset, m, [=, this] { vistos << nome + QStringLiteral(": refeito"); });
    QObject::connect(m, &QAbstractItemModel::layoutChanged, m, [=, this] { vistos << nome + QStringLiteral(": rearranjado"); });
  }
};

} // namespace

// The tab's rows are told apart by room: a load that changes one room moves
// or redraws that row alone, one that changes nothing tells nothing, and a
// search or a selection touches only the rows it changes.
TEST_F(AbaDasConversasSemTela, UmaSalaQueMudaMexeSoNaSuaLinha) {
  const QString ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana Souza"));
  const QString idAna = servico.idDe(ana);
  const QString idBia = servico.idDe(conta(QStringLiteral("bia@exemplo.com"), QStringLiteral("Bia Lima")));
  const QString time = equipes().criarEquipe(idAna, QStringLiteral("Casa"));
  equipes().adicionarMembro(time, idBia);
  // Not today, so each row's time stays a date while the messages come.
  auto agora = std::make_shared<qint64>(1'700'000'000);
  equipes().agoraS = [agora] { return *agora; };
  QStringList g;
  // Each group gets one message, a second after the one before, so with the newest first they
  // start as g4, g3, g2, g1, g0.
  for (int i = 0; i < 5; ++i) {
    g << equipes().criarSala(time, idAna, QStringLiteral("grupo"), QStringLiteral("g%1").arg(i), {idBia});
    ++*agora;
    equipes().postar(g[i], idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("oi %1").arg(i)}});
  }
  // The channel has no message and stays out of the groups' order; the last case archives it.
  const QString canal = equipes().criarSala(time, idAna, QStringLiteral("canal"), QStringLiteral("geral"));
  entrar(ana);
  CaixaDaEquipe caixa(*estado);
  CaixaDaEquipe::instalar(&caixa);
  RelogioFalso relogio;
  {
    AbaDasConversas aba;
    aba.temporizacao = relogio.temporizacao();
    aba.definirEquipeId(time);
    // The listeners are attached only after the first load, so filling the empty lists is not
    // recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return aba.cargasTerminadas == 1; }, 5000));
    Sinais sinais;
    // The testers check each model's own consistency at every change and stop the run on a fault.
    // They are kept here so that they live through all the cases.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> verificadores;
    const auto ouvir = [&](QAbstractItemModel *m, const QString &nome) {
      ASSERT_TRUE(m);
      verificadores.push_back(std::make_unique<QAbstractItemModelTester>(m, QAbstractItemModelTester::FailureReportingMode::Fatal));
      sinais.ouvir(m, nome);
    };
    ouvir(aba.secoes(), QStringLiteral("secoes"));
    ouvir(aba.arquivadas(), QStringLiteral("arquivadas"));
    ouvir(aba.lista(), QStringLiteral("lista"));
    // The group section's rooms, in the list's order.
    const auto chaves = [&] {
      LinhasDasSalas *l = aba.lista();
      // The role numbers are looked up by name, so the test does not depend on how the model
      // numbers them.
      const int secao = l->roleNames().key("secao"), linha = l->roleNames().key("tipoDaLinha");
      QStringList r;
      for (int i = 0; i < l->rowCount(); ++i)
        if (l->index(i).data(secao).toString() == u"grupo" && l->index(i).data(linha).toString() == u"sala")
          r << l->linhas()[i].chave;
      return r;
    };
    ASSERT_EQ(chaves(), (QStringList{g[4], g[3], g[2], g[1], g[0]}));
    const auto recarregar = [&] {
      // The count is taken before the load starts, so the wait ends with this load and not with an
      // earlier one.
      const int antes = aba.cargasTerminadas;
      aba.carregar();
      return QTest::qWaitFor([&] { return aba.cargasTerminadas > antes; }, 5000);
    };
    // Advances the clock, posts as Bia and reloads. The text is the same each time, so a second
    // message in the same room changes its unread count but not its preview.
    const auto mensagem = [&](int i) {
      ++*agora;
      equipes().postar(g[i], idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("nova")}});
      return recarregar();
    };
    // The list's rows: the AI section's empty row, "# geral", the five
    // groups, the direct section's empty row (and the archived group's last).
    const struct {
      const char *caso;
      std::function<bool()> fazer;
      // The expected rows can be worked out from the list: row 0 is the AI section's empty row, 1
      // the channel, 2 to 6 the groups and 7 the direct section's empty row. A message to g0, last
      // at row 6, moves it to 2. The search for g1 removes rows 1 to 5, the channel and the four
      // groups above it, then inserts an empty row at 1 for the channels.
      QStringList sinais;
      QStringList ordem;
    } casos[] = {
        {"a message in the oldest room", [&] { return mensagem(0); },
         {QStringLiteral("lista: movida 6 para 2"), QStringLiteral("lista: dados 2-2 previa,naoLidas")},
         {g[0], g[4], g[3], g[2], g[1]}},
        {"another in the room on top", [&] { return mensagem(0); },
         {QStringLiteral("lista: dados 2-2 naoLidas")}, {g[0], g[4], g[3], g[2], g[1]}},
        {"a load that changes nothing", recarregar, {}, {g[0], g[4], g[3], g[2], g[1]}},
        {"a message in a middle room", [&] { return mensagem(2); },
         {QStringLiteral("lista: movida 5 para 2"), QStringLiteral("lista: dados 2-2 previa,naoLidas")},
         {g[2], g[0], g[4], g[3], g[1]}},
        {"the room chosen", [&] { aba.definirSalaSelecionada(g[3]); return true; },
         {QStringLiteral("lista: dados 5-5 selecionada")}, {g[2], g[0], g[4], g[3], g[1]}},
        {"a search", [&] { aba.definirBusca(QStringLiteral(" G1 ")); return true; },
         {QStringLiteral("secoes: dados 1-1 quantas"), QStringLiteral("secoes: dados 2-2 quantas"),
          QStringLiteral("lista: removidas 1-5"), QStringLiteral("lista: inseridas 1-1")},
         {g[1]}},
        {"the search cleared", [&] { aba.definirBusca(QString()); return true; },
         {QStringLiteral("secoes: dados 1-1 quantas"), QStringLiteral("secoes: dados 2-2 quantas"),
          QStringLiteral("lista: removidas 1-1"), QStringLiteral("lista: inseridas 1-5")},
         {g[2], g[0], g[4], g[3], g[1]}},
        {"the channel archived",
         [&] {
           // Archives through the account's own route and then reloads. The channel leaves row 1,
           // its section's empty row takes that place, and the archived row is added after the
           // direct section's, at 8.
           OpcoesDaEquipe o;
           o.corpo = Json{{"arquivar", true}};
           rodar(EquipeApi::pedir("POST", QStringLiteral("/sala/") + canal + QStringLiteral("/arquivar"), std::move(o)));
           return recarregar();
         },
         {QStringLiteral("secoes: dados 1-1 quantas"), QStringLiteral("arquivadas: inseridas 0-0"),
          QStringLiteral("lista: removidas 1-1"), QStringLiteral("lista: inseridas 1-1"), QStringLiteral("lista: inseridas 8-8")},
         {g[2], g[0], g[4], g[3], g[1]}},
    };
    // The cases share one tab and run in order, each starting from the rows the last one left, so
    // they can't be reordered or run alone.
    for (const auto &c : casos) {
      SCOPED_TRACE(c.caso);
      // Forgets the earlier lines, so each case is compared with its own changes only.
      sinais.vistos.clear();
      ASSERT_TRUE(c.fazer());
      // An exact comparison: for the load that changes nothing the list is empty, so any signal at
      // all fails it.
      EXPECT_EQ(sinais.vistos, c.sinais);
      EXPECT_EQ(chaves(), c.ordem);
    }
    // The groups' order is the same before and after the channel was archived, so the count is
    // what confirms it here.
    EXPECT_EQ(aba.quantasArquivadas(), 1);
  }
  CaixaDaEquipe::instalar(nullptr);
}
