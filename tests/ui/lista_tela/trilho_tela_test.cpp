/*
 * Draws the navigation rail and the conversation drawer's account menu in a real QML window and
 * checks geometry, colours, texts, accessible names and the request each click makes. The fixture
 * fills a set of hooks that read its own fields, builds the view model from them and installs it
 * before any QML is loaded. A test sets those fields, calls carregar with a QML body, then finds
 * items by object name and clicks them. Each click ends in a hook that appends a word to pedidos,
 * which is what the tests compare. QML warnings gathered during the run fail the test at teardown.
 */
#include "apoio.h"  // tests/ui/lista

#include "core/shell/idioma.h"
#include "ui/lista/trilho_do_app.h"
#include "ui/tela.h"

#include <QQmlEngine>
#include <algorithm>

namespace {

// The rail and the list's account menu as the real QML draws them, over a
// view model whose hooks record what was asked.
class TelaDoTrilho : public ComLista {
protected:
  // The base goes first because lista comes from it and is installed here. The hooks capture this
  // and read the fields when called, so a test may set conta or naoLidas after SetUp, as long as
  // it does so before carregar or calls modelo->atualizar() afterwards.
  void SetUp() override {
    ComLista::SetUp();
    tela::prepararGraficos();
    ListaDeConversas::instalar(lista.get());
    g.conta.conta = [this] { return conta; };
    g.conta.naoLidas = [this] { return naoLidas; };
    g.conta.ligada = [this] { return ligada; };
    // A summary that is not empty gives the usage row its second line; the menu test expects that
    // row to be 55 high, against 44 for the profile row.
    g.conta.resumoDoUso = [] { return QStringLiteral("42% restante"); };
    // The administrator test gives one shortcut an address below this one and expects it to be
    // left out of the menu.
    g.conta.painelAdmin = [] { return QStringLiteral("https://adm.exemplo.com"); };
    g.conta.atalhosAdministracao = [] {
      return QList<trilho::AtalhoAdmin>{{QStringLiteral("Visão geral"), QStringLiteral("painel"), QStringLiteral("visao")},
                                        {QStringLiteral("Pessoas"), QStringLiteral("pessoa"), QStringLiteral("pessoas")}};
    };
    g.conta.sair = [this]() -> QCoro::Task<bool> {
      pedidos << QStringLiteral("sair");
      co_return true;
    };
    g.vizinhos.equipe = [this] { return equipe; };
    g.vizinhos.mensagens = [this] { return mensagens; };
    g.destinos.biblioteca = [this] { return pedir(QStringLiteral("biblioteca")); };
    g.destinos.ajustes = [this] { return pedir(QStringLiteral("ajustes")); };
    g.destinos.uso = [this] { return pedir(QStringLiteral("uso")); };
    g.destinos.perfil = [this] { return pedir(QStringLiteral("perfil")); };
    // The prefixes "tela:", "lista:" and "url:" keep requests apart that would otherwise leave the
    // same word: settings asked from the rail is "ajustes", from the list's menu "lista:ajustes".
    g.destinos.abrirTela = [this](QString nome) { return pedir(QStringLiteral("tela:") + nome); };
    g.menuDaLista.ajustes = [this] { return pedir(QStringLiteral("lista:ajustes")); };
    g.abrirEndereco = [this](const QUrl &u) { return pedir(QStringLiteral("url:") + u.toString()); };
    // Built once the hooks are filled in, since they are handed over here.
    modelo = std::make_unique<TrilhoDoApp>(g);
    TrilhoDoApp::instalar(modelo.get());
  }
  // Order matters: the window's objects need their engine, so the window goes before it, and the
  // installed pointers are cleared before the view model and the base's list behind them are
  // destroyed.
  void TearDown() override {
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    janela.reset();
    motor.reset();
    TrilhoDoApp::instalar(nullptr);
    ListaDeConversas::instalar(nullptr);
    modelo.reset();
    ComLista::TearDown();
  }
  // Order and repeats are kept, so comparing the whole list also proves that nothing else was
  // asked.
  bool pedir(const QString &o) {
    pedidos << o;
    return true;
  }

  // Wraps corpo in a Window and shows it at the given size. The engine is replaced first, so a
  // test that loads a second time must reset janela beforehand, or the old window would outlive
  // its engine.
  void carregar(const QByteArray &corpo, int largura, int altura, bool escuro) {
    motor = std::make_unique<QQmlEngine>();
    prepararMotorQml(*motor);
    // Connected before the component is made, so that warnings from its creation and first
    // bindings are collected too.
    QObject::connect(motor.get(), &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    QQmlComponent c(motor.get());
    // The body lands inside the Window, where parent is the window's content item; with kRail the
    // rail thus takes the window's full height. The theme is set from escuro once the Window
    // completes.
    c.setData(QByteArrayLiteral("import QtQuick\nimport QtQuick.Window\nimport Vexora.Comum\nimport Vexora.Lista\n"
                                "Window { required property bool escuro\ncolor: Tema.fundo\n"
                                "Component.onCompleted: Tema.escuro = escuro\n") +
                  corpo + "\n}",
              QUrl(QStringLiteral("qrc:/teste/Trilho.qml")));
    ASSERT_FALSE(c.isError()) << c.errorString().toStdString();
    // escuro is a required property, so creation fails unless it is passed here. The cast yields
    // null when nothing was created, which the next check reports with the component's error text.
    janela.reset(qobject_cast<QQuickWindow *>(c.createWithInitialProperties({{QStringLiteral("escuro"), escuro}})));
    ASSERT_TRUE(janela) << c.errorString().toStdString();
    janela->resize(largura, altura);
    janela->show();
    // Sizes, positions and clicks mean little until the window is exposed; assentar then lets the
    // layout settle.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    assentar();
  }
  void assentar() { tela::assentar(janela.get()); }
  // Tests take a null answer as proof that a control is not shown, so dereference the result only
  // for a name that must be there.
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela.get(), nome); }
  void clicar(const QString &nome) { ASSERT_TRUE(tela::clicar(janela.get(), item(nome))) << nome.toStdString(); }
  bool aberto(const QString &nome) { return tela::aberto(janela.get(), nome); }
  // The object has to exist, so a misspelt name gives false and does not pass as closed. Polling
  // for up to three seconds leaves room for a closing animation.
  bool fechado(const QString &nome) {
    QObject *o = tela::achar(janela.get(), nome);
    return o && QTest::qWaitFor([&] { return !o->property("visible").toBool(); }, 3000);
  }
  // The suffix keeps the pictures of the two theme runs apart.
  QString foto(const QString &nome, bool escuro) {
    tela::foto(janela.get(), nome + (escuro ? QStringLiteral("_escuro") : QStringLiteral("_claro")));
    return nome;
  }
  // The icons carry their colour in a property called "cor", hence the second argument. The item
  // must be visible, as the pointer is used unchecked.
  QColor cor(const QString &nome, const char *p = "color") { return item(nome)->property(p).value<QColor>(); }
  // Scene coordinates make items with different parents comparable.
  double yNaCena(const QString &nome) { return item(nome)->mapToScene(QPointF(0, 0)).y(); }

  GanchosDoTrilho g;
  std::unique_ptr<TrilhoDoApp> modelo;
  // Left empty, it stands for nobody signed in, and the rail then has no plan badge.
  std::optional<Json> conta;
  int naoLidas = 0;
  bool ligada = false;
  // The first value says whether the button exists, the second how much is unread: {true, 0} shows
  // a button without a badge, and a default value shows no button.
  trilho::Presenca equipe, mensagens;
  QStringList pedidos;
  std::unique_ptr<QQmlEngine> motor;
  // Declared after motor, so that plain member destruction would also take the window before the
  // engine.
  std::unique_ptr<QQuickWindow> janela;
  QStringList avisos;
};

// Only the inner element; carregar supplies the imports and the window around it.
constexpr auto kRail = "VexoraRail { height: parent.height; atual: \"inicio\" }";

// The parameter is true for the dark theme.
class TrilhoNosTemas : public TelaDoTrilho, public ::testing::WithParamInterface<bool> {};

// Runs through the rail with everything present: 100 unread messages must read "99+", 3 unread
// notices "3", and the team's single one shows as a dot.
TEST_P(TrilhoNosTemas, DestinosSelosMenuDaContaESairQueFica) {
  const bool escuro = GetParam();
  conta = json::ler(QStringLiteral(R"j({"name":"Ana Lima","plan":"pro_mensal","plan_label":"Pro"})j"));
  naoLidas = 3;
  ligada = true;
  equipe = {true, 1};
  mensagens = {true, 100};
  carregar(kRail, 420, 760, escuro);
  QQuickItem *rail = item(QStringLiteral("vexora-trilho-desktop"));
  ASSERT_TRUE(rail);
  EXPECT_EQ(rail->width(), 55);

  // The current destination: full text colour on the highest surface at
  // 90 %; the others muted on transparent.
  const QColor texto = escuro ? QColor(0xE3, 0xE6, 0xED) : QColor(0x18, 0x1C, 0x25);
  const QColor mudo = escuro ? QColor(0xA9, 0xB0, 0xBE) : QColor(0x5A, 0x62, 0x72);
  EXPECT_EQ(cor(QStringLiteral("trilho-inicio-icone"), "cor"), texto);
  EXPECT_EQ(cor(QStringLiteral("trilho-biblioteca-icone"), "cor"), mudo);
  const QColor fundo = cor(QStringLiteral("trilho-inicio-fundo"));
  // A small tolerance, because the alpha is stored as an integer and does not come back as exactly
  // 0.9.
  EXPECT_NEAR(fundo.alphaF(), 0.9, 0.01);
  // rgb() leaves the alpha out, so the colour is compared apart from the 90 % checked above.
  EXPECT_EQ(fundo.rgb(), escuro ? QColor(0x22, 0x28, 0x36).rgb() : QColor(0xEE, 0xF1, 0xF6).rgb());
  EXPECT_EQ(cor(QStringLiteral("trilho-biblioteca-fundo")).alpha(), 0);
  EXPECT_TRUE(item(QStringLiteral("trilho-inicio-ponto")));
  EXPECT_TRUE(item(QStringLiteral("trilho-equipe-ponto")));
  EXPECT_TRUE(item(QStringLiteral("trilho-iaLocal-marca")));
  EXPECT_EQ(item(QStringLiteral("trilho-mensagens-selo-texto"))->property("text").toString(), QStringLiteral("99+"));
  EXPECT_TRUE(item(QStringLiteral("trilho-indicador-plano")));
  EXPECT_EQ(item(QStringLiteral("trilho-perfil-avisos-texto"))->property("text").toString(), QStringLiteral("3"));
  // The footer sits at the bottom of a tall window.
  EXPECT_GT(yNaCena(QStringLiteral("trilho-perfil")), 760 - 60);
  foto(QStringLiteral("trilho"), escuro);

  clicar(QStringLiteral("trilho-biblioteca"));
  clicar(QStringLiteral("trilho-ajustes"));
  EXPECT_EQ(pedidos, (QStringList{"biblioteca", "ajustes"}));

  // The account menu, over the account button, in its order.
  clicar(QStringLiteral("trilho-perfil"));
  ASSERT_TRUE(aberto(QStringLiteral("trilho-menu-conta")));
  QTest::qWait(50);
  const QStringList ordem = {"cabecalho", "perfil", "uso", "ajustes", "ajuda", "sair"};
  // Comparing each entry with the one before it proves the whole order: six names, five
  // comparisons.
  for (qsizetype i = 1; i < ordem.size(); ++i)
    EXPECT_LT(yNaCena(QStringLiteral("trilho-conta-") + ordem[i - 1]), yNaCena(QStringLiteral("trilho-conta-") + ordem[i]))
        << ordem[i].toStdString();
  EXPECT_EQ(item(QStringLiteral("trilho-conta-cabecalho"))->height(), 62);
  EXPECT_EQ(item(QStringLiteral("trilho-conta-uso"))->height(), 55);  // with the usage summary
  EXPECT_EQ(item(QStringLiteral("trilho-conta-perfil"))->height(), 44);
  // A popup is not an item and cannot be mapped to the scene, so its content item is used to show
  // that the menu starts at 48 or further right.
  QQuickItem *menu = qobject_cast<QQuickItem *>(tela::achar(janela.get(), QStringLiteral("trilho-menu-conta"))->property("contentItem").value<QObject *>());
  ASSERT_TRUE(menu);
  EXPECT_GE(menu->mapToScene(QPointF(0, 0)).x(), 48);
  foto(QStringLiteral("trilho_menu_conta"), escuro);
  clicar(QStringLiteral("trilho-conta-uso"));
  EXPECT_EQ(pedidos.last(), QStringLiteral("uso"));

  // "Sair" asks; "Ficar" keeps the person signed in.
  clicar(QStringLiteral("trilho-perfil"));
  ASSERT_TRUE(aberto(QStringLiteral("trilho-menu-conta")));
  clicar(QStringLiteral("trilho-conta-sair"));
  ASSERT_TRUE(aberto(QStringLiteral("trilho-dialogo-sair")));
  QTest::qWait(50);
  foto(QStringLiteral("trilho_sair"), escuro);
  clicar(QStringLiteral("dialogo-ficar"));
  // Waiting for the dialog to close first gives a sign-out time to be recorded before its absence
  // is checked.
  EXPECT_TRUE(fechado(QStringLiteral("trilho-dialogo-sair")));
  EXPECT_FALSE(pedidos.contains(QStringLiteral("sair")));
}

INSTANTIATE_TEST_SUITE_P(Temas, TrilhoNosTemas, ::testing::Values(false, true));

TEST_F(TelaDoTrilho, SeloDasMensagensPelaContagemEAusentesNaoOcupamLugar) {
  mensagens = {true, 0};
  carregar(kRail, 200, 760, false);
  EXPECT_TRUE(item(QStringLiteral("trilho-mensagens")));
  EXPECT_FALSE(item(QStringLiteral("trilho-mensagens-selo")));
  // The first element names the pair type and the other two convert to it. The values sit on both
  // sides of the limit: 99 is written out, 100 becomes "99+".
  for (const auto &[n, texto] : {std::pair{1, "1"}, {99, "99"}, {100, "99+"}}) {
    mensagens.naoLidas = n;
    // Changing the field alone tells the view model nothing; this call makes it read the hooks
    // again.
    modelo->atualizar();
    assentar();
    QQuickItem *selo = item(QStringLiteral("trilho-mensagens-selo-texto"));
    ASSERT_TRUE(selo) << n;
    EXPECT_EQ(selo->property("text").toString(), QString::fromLatin1(texto));
  }
  // No team and no messenger: the divider and settings follow "IA local".
  mensagens = {};
  modelo->atualizar();
  assentar();
  EXPECT_FALSE(item(QStringLiteral("trilho-mensagens")));
  EXPECT_FALSE(item(QStringLiteral("trilho-equipe")));
  QQuickItem *ia = item(QStringLiteral("trilho-iaLocal"));
  // The divider is expected 56 below the top of "IA local", give or take one, so the two absent
  // buttons leave no gap between them.
  EXPECT_NEAR(yNaCena(QStringLiteral("trilho-divisor")), ia->mapToScene(QPointF(0, 0)).y() + 52 + 4, 1);
  // No account: no plan badge.
  EXPECT_FALSE(item(QStringLiteral("trilho-indicador-plano")));
  // A window too short for every button: the rail scrolls, the footer
  // below the destinations.
  janela->resize(200, 300);
  assentar();
  QQuickItem *rolagem = item(QStringLiteral("trilho-rolagem"));
  ASSERT_TRUE(rolagem);
  // The content being taller than the window's 300 shows that there is something to scroll.
  EXPECT_GT(rolagem->property("contentHeight").toDouble(), 300);
  EXPECT_GT(yNaCena(QStringLiteral("trilho-perfil")), yNaCena(QStringLiteral("trilho-ajustes")) + 40);
}

// Every control of the rail is read out by a name in words, in the display
// language; glyphs are not read on their own.
TEST_F(TelaDoTrilho, LeitorDeTelaLeNomesNoIdiomaEApertaOsBotoes) {
  conta = json::ler(QStringLiteral(R"j({"name":"Ana","plan":"free"})j"));
  mensagens = {true, 4};
  // Set before loading, so the controls are built with English names. The instance is shared
  // across the process, so Portuguese is put back near the end.
  Idioma::instance().aplicar(QStringLiteral("en"));
  carregar(kRail, 200, 760, false);
  QStringList botoes;
  tela::arvore(QAccessible::queryAccessibleInterface(janela.get()), [&](QAccessibleInterface *i) {
    if (i->state().invisible) return;
    const QString nome = i->text(QAccessible::Name);
    if (i->role() == QAccessible::Button) {
      botoes << nome;
      // One letter is enough: "Messages (4)" passes, a name made of a glyph alone does not. Static
      // text below may also consist of digits.
      EXPECT_TRUE(std::any_of(nome.begin(), nome.end(), [](QChar c) { return c.isLetter(); })) << nome.toStdString();
    }
    if (i->role() == QAccessible::StaticText && !nome.isEmpty())
      EXPECT_TRUE(std::any_of(nome.begin(), nome.end(), [](QChar c) { return c.isLetterOrNumber(); }))
          << nome.toStdString();
  });
  for (const char *n : {"Home", "Library", "Long tasks", "SSH connections", "Customize", "Settings",
                        "Messages (4)", "Account and settings", "Current plan: free"})
    EXPECT_TRUE(botoes.contains(QString::fromUtf8(n))) << n << " in " << botoes.join(u'|').toStdString();
  // Pressed as a screen reader does: the free plan's badge opens the usage.
  QAccessibleInterface *selo = QAccessible::queryAccessibleInterface(item(QStringLiteral("trilho-indicador-plano")));
  ASSERT_TRUE(selo && selo->actionInterface());
  // Goes through the accessibility action and not the mouse, so it fails if the badge can only be
  // clicked.
  selo->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  Idioma::instance().aplicar(QStringLiteral("pt"));
  EXPECT_EQ(pedidos, QStringList{"uso"});
}

class AdminNosTemas : public TelaDoTrilho, public ::testing::WithParamInterface<bool> {};

// For an administrator the same badge opens a menu, where the free plan's badge asks for the
// usage.
TEST_P(AdminNosTemas, SeloDoAdministradorAbreOMenuAdminENuncaOUso) {
  const bool escuro = GetParam();
  // One listed shortcut and the two administration screens fill admin-1 to admin-3. The shortcut
  // with a description gets a row of 55, the screen without one a row of 44.
  conta = json::ler(QStringLiteral(R"j({"name":"Caio","role":"admin","plan":"admin","shortcuts":[
      {"titulo":"Eventos","descricao":"Ingressos e check-in","icone":"eventos","url":"https://e.exemplo.com"},
      {"titulo":"Painel antigo","icone":"painel","url":"https://adm.exemplo.com/painel/x"}]})j"));
  carregar(kRail, 460, 760, escuro);
  clicar(QStringLiteral("trilho-indicador-plano"));
  ASSERT_TRUE(aberto(QStringLiteral("trilho-menu-admin")));
  QTest::qWait(50);
  EXPECT_FALSE(pedidos.contains(QStringLiteral("uso")));
  EXPECT_TRUE(item(QStringLiteral("admin-1")));  // Eventos
  EXPECT_TRUE(item(QStringLiteral("admin-3")));  // the second administration screen
  EXPECT_FALSE(item(QStringLiteral("admin-4")));  // the panel's own shortcut is not listed
  EXPECT_EQ(item(QStringLiteral("admin-1"))->height(), 55);
  EXPECT_EQ(item(QStringLiteral("admin-2"))->height(), 44);
  foto(QStringLiteral("trilho_menu_admin"), escuro);
  clicar(QStringLiteral("admin-2"));
  EXPECT_EQ(pedidos, QStringList{"tela:admin-Visão geral"});
}

INSTANTIATE_TEST_SUITE_P(Temas, AdminNosTemas, ::testing::Values(false, true));

class MenuDaListaNosTemas : public TelaDoTrilho, public ::testing::WithParamInterface<bool> {};

TEST_P(MenuDaListaNosTemas, AbreNoLugarEEntradaFechaAGavetaEAbre) {
  const bool escuro = GetParam();
  conta = json::ler(QStringLiteral(R"j({"name":"Bia Souza","papel":"gerente","plan":"pro_mensal","shortcuts":[
      {"titulo":"Clientes","descricao":"Carteira e contratos","icone":"cliente","url":"https://c.exemplo.com"}]})j"));
  naoLidas = 12;
  // The list is read before the drawer is built, so the drawer starts from loaded data.
  rodar(lista->recarregar());
  // escolhas counts the drawer's escolheu signals, which makes them readable from C++ as a
  // property.
  carregar("ConversationDrawer { id: d; objectName: \"gaveta\"; anchors.fill: parent; acoplada: false\n"
           "property int escolhas: 0\nonEscolheu: escolhas++ }",
           300, 720, escuro);
  ASSERT_TRUE(item(QStringLiteral("menuDaConta-cabecalho")));
  EXPECT_EQ(item(QStringLiteral("menuDaConta-nome"))->property("text").toString(), QStringLiteral("Bia Souza"));
  EXPECT_TRUE(item(QStringLiteral("menuDaConta-selo")));
  EXPECT_TRUE(item(QStringLiteral("menuDaConta-modoLocal")));  // no account service linked
  EXPECT_EQ(item(QStringLiteral("menuDaConta-avisos-texto"))->property("text").toString(), QStringLiteral("12"));
  // The menu starts folded; the click on its header brings the entries.
  EXPECT_FALSE(item(QStringLiteral("menuDaConta-perfil")));
  clicar(QStringLiteral("menuDaConta-cabecalho"));
  ASSERT_TRUE(item(QStringLiteral("menuDaConta-perfil")));
  EXPECT_EQ(item(QStringLiteral("menuDaConta-avisos-direita"))->property("text").toString(), QStringLiteral("12"));
  EXPECT_TRUE(item(QStringLiteral("menuDaConta-ferramentas")));
  EXPECT_TRUE(item(QStringLiteral("menuDaConta-ferramenta-0")));
  foto(QStringLiteral("menu_da_conta_lista"), escuro);

  clicar(QStringLiteral("menuDaConta-ferramenta-0"));
  EXPECT_EQ(pedidos, QStringList{"url:https://c.exemplo.com"});
  EXPECT_TRUE(item(QStringLiteral("menuDaConta-perfil")));  // stays open
  // The tool's row is a link, opened once by a screen reader's press.
  QAccessibleInterface *elo = QAccessible::queryAccessibleInterface(item(QStringLiteral("menuDaConta-ferramenta-0")));
  ASSERT_TRUE(elo && elo->actionInterface());
  EXPECT_EQ(elo->role(), QAccessible::Link);
  EXPECT_EQ(elo->text(QAccessible::Name), QStringLiteral("Clientes"));
  EXPECT_EQ(elo->text(QAccessible::Description), QStringLiteral("Carteira e contratos"));
  elo->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(pedidos, (QStringList{"url:https://c.exemplo.com", "url:https://c.exemplo.com"}));

  clicar(QStringLiteral("menuDaConta-ajustes"));
  EXPECT_EQ(pedidos.last(), QStringLiteral("lista:ajustes"));
  // Opening the tool twice did not raise the signal; only the settings entry did, so the count is
  // 1.
  EXPECT_EQ(item(QStringLiteral("gaveta"))->property("escolhas").toInt(), 1);
  // The drawer closed and opened again shows the entries folded.
  QQuickItem *gaveta = item(QStringLiteral("gaveta"));
  gaveta->setVisible(false);
  gaveta->setVisible(true);
  assentar();
  EXPECT_TRUE(item(QStringLiteral("menuDaConta-cabecalho")));
  EXPECT_FALSE(item(QStringLiteral("menuDaConta-perfil")));

  // The docked list has no account menu.
  janela.reset();
  carregar("ConversationDrawer { anchors.fill: parent; acoplada: true }", 300, 720, escuro);
  EXPECT_FALSE(item(QStringLiteral("menuDaConta-cabecalho")));
}

INSTANTIATE_TEST_SUITE_P(Temas, MenuDaListaNosTemas, ::testing::Values(false, true));

} // namespace
