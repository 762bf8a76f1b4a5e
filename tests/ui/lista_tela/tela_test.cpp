/*
 * Drives the conversation list's QML in a real window over a seeded database, by mouse, keyboard
 * and accessibility actions. The fixture installs the list's view model, seeds six conversations
 * and wraps a QML snippet in a themed window; tests then find items by object name. Outcomes are
 * read from the window, the view model and the database, usually through timed waits because
 * changes arrive through the event loop. Tests of the root view also install a screen controller
 * before loading. QML objects read the installed view models, so the window and the engine have to
 * go first.
 */
#include "apoio.h"  // tests/ui/lista

#include "ui/comum/barra_desktop.h"
#include "ui/comum/layout_da_tela.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tela.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>

namespace {

// The list's screens over a real database: the drawer alone, and the root
// view that docks it, collapses it and makes it a drawer.
class TelaDaLista : public ComLista {
protected:
  // The base runs first because the list installed below comes from it. Installing and seeding
  // both happen before any QML is loaded.
  void SetUp() override {
    ComLista::SetUp();
    tela::prepararGraficos();
    ListaDeConversas::instalar(lista.get());
    semearVarias();
  }
  // A QML warning collected during the test fails it here, even when every other check passed. The
  // window goes before its engine, and both go before the installed instances that their bindings
  // read.
  void TearDown() override {
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    janela.reset();
    motor.reset();
    ListaDeConversas::instalar(nullptr);
    ControleDaTela::instalar(nullptr);
    ComLista::TearDown();
  }

  // One pinned conversation, two in the same folder and three loose ones, whose titles cover
  // right-to-left text, emoji and 10,000 characters. Other tests depend on this set: the folder's
  // count is two, the search expects six in total, and the Arabic message occurs only in "rtl".
  void semearVarias() {
    constexpr qint64 min = 60'000;
    semear(QStringLiteral("f1"), {}, agora - 3 * min, QStringLiteral("oi"), true, QStringLiteral("Roteiro da viagem"));
    semear(QStringLiteral("o1"), QStringLiteral("Obra da casa"), agora - 5 * min, QStringLiteral("oi"), false,
           QStringLiteral("Orçamento do telhado"));
    semear(QStringLiteral("o2"), QStringLiteral("Obra da casa"), agora - 90 * min, QStringLiteral("oi"), false,
           QStringLiteral("Lista de materiais"));
    semear(QStringLiteral("rtl"), {}, agora - 26 * 60 * min, QStringLiteral("مرحبا"), false,
           QStringLiteral("خطة المشروع الجديد"));
    // Times are in milliseconds: 3 * 24 * 60 minutes before now is three days, which the row shows
    // as "3 d".
    semear(QStringLiteral("emo"), {}, agora - 3 * 24 * 60 * min, QStringLiteral("oi"), false,
           QStringLiteral("Festa 🎉🎂 de aniversário"));
    semear(QStringLiteral("longo"), {}, agora - 9 * 24 * 60 * min, QStringLiteral("oi"), false, QString(10'000, u'a'));
  }

  // `corpo` inside a window of that size, with the theme set.
  void carregar(const QByteArray &corpo, int largura, int altura, bool escuro) {
    motor = std::make_unique<QQmlEngine>();
    prepararMotorQml(*motor);
    // Connected before the component is loaded, so warnings raised while it is being created are
    // collected too.
    QObject::connect(motor.get(), &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    QQmlComponent c(motor.get());
    // The snippet becomes the content of a Window that imports the app's modules. The theme is
    // applied when the component completes, from the property passed in at creation.
    c.setData(QByteArrayLiteral("import QtQuick\nimport QtQuick.Window\nimport Vexora.Comum\nimport Vexora.Lista\nimport Vexora.Raiz\n"
                                "Window { required property bool escuro\ncolor: Tema.fundo\n"
                                "Component.onCompleted: Tema.escuro = escuro\n") +
                  corpo + "\n}",
              QUrl(QStringLiteral("qrc:/teste/Tela.qml")));
    ASSERT_FALSE(c.isError()) << c.errorString().toStdString();
    // "escuro" is a required property, so it has to be given at creation; setting it afterwards
    // would be too late. The cast gives null if the root is not a window, which the next line
    // reports.
    janela.reset(qobject_cast<QQuickWindow *>(c.createWithInitialProperties({{QStringLiteral("escuro"), escuro}})));
    ASSERT_TRUE(janela) << c.errorString().toStdString();
    janela->resize(largura, altura);
    janela->show();
    // Clicks and photos need a window that is really on screen, so loading ends only after it is
    // exposed and has settled.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    assentar();
  }
  void assentar() { tela::assentar(janela.get()); }
  // Gives null for an item that is not visible. Tests use that both ways: to wait for something to
  // appear and to check that it has gone.
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela.get(), nome); }
  // ASSERT_* returns from the current function only and needs a void one. After a failed click the
  // calling test still goes on to its next line.
  void clicar(const QString &nome) { ASSERT_TRUE(tela::clicar(janela.get(), item(nome))) << nome.toStdString(); }
  bool aberto(const QString &nome) { return tela::aberto(janela.get(), nome); }
  // The theme suffix keeps the two runs of a test from writing to the same photo name.
  QString foto(const QString &nome, bool escuro) {
    tela::foto(janela.get(), nome + (escuro ? QStringLiteral("_escuro") : QStringLiteral("_claro")));
    return nome;
  }

  // Declared before the window, so the window is destroyed first if the fixture is left to clean
  // up by itself.
  std::unique_ptr<QQmlEngine> motor;
  std::unique_ptr<QQuickWindow> janela;
  QStringList avisos;
};

// The parameter is the theme: true for dark, false for light.
class TelaDaListaNosTemas : public TelaDaLista, public ::testing::WithParamInterface<bool> {};

TEST_P(TelaDaListaNosTemas, ListaMenuDaLinhaRenomearEFichaDaPasta) {
  const bool escuro = GetParam();
  rodar(lista->recarregar());
  carregar("ConversationDrawer { anchors.fill: parent; podeOcultar: true; versao: \"0.1.0\" }", 300, 720, escuro);
  QQuickItem *lv = item(QStringLiteral("listaDeConversas"));
  ASSERT_TRUE(lv);
  // The result is not used here: a list that stayed empty is reported by the check on the first
  // row just below.
  QTest::qWaitFor([&] { return lv->property("count").toInt() > 0; }, 3000);
  ASSERT_TRUE(item(QStringLiteral("linha-f1")));
  EXPECT_TRUE(item(QStringLiteral("grupo-fixadas")));
  EXPECT_TRUE(item(QStringLiteral("grupo-p:Obra da casa")));
  EXPECT_EQ(item(QStringLiteral("linha-emo"))->property("quando").toString(), QStringLiteral("3 d"));
  // A screen reader hears the folder with its count, open or collapsed.
  {
    QAccessibleInterface *ai = QAccessible::queryAccessibleInterface(item(QStringLiteral("grupo-p:Obra da casa")));
    ASSERT_TRUE(ai);
    // The spoken name is the folder's title followed by its number of conversations, here "o1" and
    // "o2".
    EXPECT_EQ(ai->text(QAccessible::Name), QStringLiteral("Obra da casa 2"));
    EXPECT_EQ(ai->text(QAccessible::Description), QStringLiteral("Grupo aberto"));
    lista->alternarGrupo(QStringLiteral("p:Obra da casa"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("linha-o1")); }, 3000));
    // The header is looked up again after the change instead of reusing the earlier interface, as
    // the list may have rebuilt its row.
    ai = QAccessible::queryAccessibleInterface(item(QStringLiteral("grupo-p:Obra da casa")));
    EXPECT_EQ(ai->text(QAccessible::Description), QStringLiteral("Grupo recolhido"));
    // Opened again because the steps below need the row of "o1" and its menu button.
    lista->alternarGrupo(QStringLiteral("p:Obra da casa"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("linha-o1")) != nullptr; }, 3000));
  }
  foto(QStringLiteral("lista_acoplada"), escuro);

  // The row menu, at its button.
  clicar(QStringLiteral("menuDaLinha-o1"));
  ASSERT_TRUE(aberto(QStringLiteral("menuDaConversa")));
  EXPECT_TRUE(item(QStringLiteral("menu-delete")));
  foto(QStringLiteral("menu_da_linha"), escuro);

  // Rename through the dialog; stored at once.
  clicar(QStringLiteral("menu-rename"));
  ASSERT_TRUE(aberto(QStringLiteral("dialogoDaLista")));
  QQuickItem *campo = item(QStringLiteral("campoDoDialogo"));
  ASSERT_TRUE(campo);
  // The dialog starts from the current title, so a small correction does not mean typing it all
  // again.
  EXPECT_EQ(campo->property("text").toString(), QStringLiteral("Orçamento do telhado"));
  campo->setProperty("text", QStringLiteral("Telhado novo"));
  clicar(QStringLiteral("dialogo-salvar"));
  // Reads the stored conversation, not the row on screen, so it passes only once the new title is
  // in the database.
  EXPECT_TRUE(QTest::qWaitFor([&] { return guardada(QStringLiteral("o1"))->title == QLatin1String("Telhado novo"); }, 3000));

  // The folder's menu button, shown while the header is hovered, opens the
  // menu titled by the folder; "Detalhes" opens its card.
  QQuickItem *grupo = item(QStringLiteral("grupo-p:Obra da casa"));
  // The point is the middle of the header, 10 px from its top, converted to window coordinates
  // because that is what mouseMove takes.
  QTest::mouseMove(janela.get(), grupo->mapToScene(QPointF(grupo->width() / 2, 10)).toPoint());
  // The button's parent fades in on hover. Waiting for full opacity keeps the click below from
  // landing during the fade.
  QTest::qWaitFor([&] { return item(QStringLiteral("menu-p:Obra da casa"))->parentItem()->opacity() == 1; }, 2000);
  clicar(QStringLiteral("menu-p:Obra da casa"));
  ASSERT_TRUE(aberto(QStringLiteral("menuDaPasta")));
  // "Detalhes" chosen as a screen reader does.
  QAccessibleInterface *detalhes = QAccessible::queryAccessibleInterface(item(QStringLiteral("menu-detalhes")));
  ASSERT_TRUE(detalhes && detalhes->actionInterface());
  detalhes->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_TRUE(aberto(QStringLiteral("fichaDaPasta")));
  QTest::qWait(50);
  EXPECT_EQ(item(QStringLiteral("tituloDaFicha"))->property("text").toString(), QStringLiteral("Obra da casa"));
  foto(QStringLiteral("ficha_da_pasta"), escuro);
}

// The tab style: each tab is heard as a tab, the open one checked. A press
// by a screen reader and a click both open a tab, and the open one stays
// the list's: the tab left behind is no longer checked.
TEST_P(TelaDaListaNosTemas, AbasSeDizemAbasEMarcamAAberta) {
  const bool escuro = GetParam();
  lista->definirEstilo(QStringLiteral("abas"));
  // The style takes effect a moment after it is set. Loading the drawer before that could show the
  // other style, without any tabs.
  ASSERT_TRUE(QTest::qWaitFor([&] { return lista->temAbas(); }, 3000));
  rodar(lista->recarregar());
  carregar("ConversationDrawer { anchors.fill: parent }", 300, 720, escuro);
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("aba-2")) != nullptr; }, 3000));
  // Returns the names of the checked tabs and, on the way, verifies that each is exposed with the
  // tab role. Since it returns a list, two checked tabs at once show up as two names rather than
  // passing unnoticed.
  const auto marcadas = [&] {
    QStringList r;
    for (const char *n : {"aba-0", "aba-1", "aba-2"}) {
      QAccessibleInterface *ai = QAccessible::queryAccessibleInterface(item(QString::fromLatin1(n)));
      EXPECT_TRUE(ai && ai->role() == QAccessible::PageTab) << n;
      if (ai && ai->state().checked) r << QString::fromLatin1(n);
    }
    return r;
  };
  // The list tells the tabs of its open one a moment after it changed.
  const auto soMarcada = [&](const char *n) {
    const QStringList so{QString::fromLatin1(n)};
    // Polls until exactly this tab is checked. Each poll also repeats the role check in marcadas,
    // so a tab that loses its role during the change fails the test.
    return QTest::qWaitFor([&] { return marcadas() == so; }, 3000);
  };
  EXPECT_EQ(marcadas(), QStringList{QStringLiteral("aba-0")});
  foto(QStringLiteral("lista_abas"), escuro);
  // Presses the tab through its accessibility action, the path a screen reader takes, with no
  // mouse event involved.
  const auto peloLeitor = [&](const char *n) {
    QAccessibleInterface *ai = QAccessible::queryAccessibleInterface(item(QString::fromLatin1(n)));
    ASSERT_TRUE(ai && ai->actionInterface());
    ai->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    assentar();
  };
  peloLeitor("aba-1");
  // The view model is checked first and the tabs after it, so a failure tells whether the choice
  // or its display went wrong.
  EXPECT_TRUE(QTest::qWaitFor([&] { return lista->abaAtual() == 1; }, 3000));
  EXPECT_TRUE(soMarcada("aba-1")) << marcadas().join(u' ').toStdString();
  clicar(QStringLiteral("aba-2"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return lista->abaAtual() == 2; }, 3000));
  EXPECT_TRUE(soMarcada("aba-2")) << marcadas().join(u' ').toStdString();
  // The open tab pressed again stays open; then the first one by the mouse.
  peloLeitor("aba-2");
  clicar(QStringLiteral("aba-2"));
  // Read without waiting for a change, since none is expected. A tab that toggled itself off when
  // pressed again would leave this list empty.
  EXPECT_EQ(marcadas(), QStringList{QStringLiteral("aba-2")});
  clicar(QStringLiteral("aba-0"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return lista->abaAtual() == 0; }, 3000));
  EXPECT_TRUE(soMarcada("aba-0")) << marcadas().join(u' ').toStdString();
  // A tab opened from elsewhere is the one checked, after a press too.
  peloLeitor("aba-1");
  // In QML, assigning to a bound property removes its binding. If a press did that to a tab's
  // checked state, the tab would no longer follow the list; changing the tab from code right after
  // a press shows that it still does.
  lista->irParaAba(2);
  EXPECT_TRUE(QTest::qWaitFor([&] { return lista->abaAtual() == 2; }, 3000));
  EXPECT_TRUE(soMarcada("aba-2")) << marcadas().join(u' ').toStdString();
}

// Runs the suite twice, light first and then dark.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDaListaNosTemas, ::testing::Values(false, true));

TEST_F(TelaDaLista, ApagarPerguntaEApagaDoBanco) {
  rodar(lista->recarregar());
  carregar("ConversationDrawer { anchors.fill: parent }", 300, 720, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("linha-emo")) != nullptr; }, 3000));
  clicar(QStringLiteral("menuDaLinha-emo"));
  ASSERT_TRUE(aberto(QStringLiteral("menuDaConversa")));
  clicar(QStringLiteral("menu-delete"));
  ASSERT_TRUE(aberto(QStringLiteral("dialogoDaLista")));
  // This conversation is not synced, so the dialog speaks of this device only. The text for a
  // synced one is checked in the account test further down.
  EXPECT_EQ(item(QStringLiteral("corpoDoDialogo"))->property("text").toString(),
            QStringLiteral("Isso remove as mensagens deste aparelho."));
  clicar(QStringLiteral("dialogo-apagar"));
  // First the stored conversation has to disappear, then its row. Checking both shows that the
  // list follows the database.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !guardada(QStringLiteral("emo")); }, 3000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("linha-emo")) == nullptr; }, 3000));
}

TEST_F(TelaDaLista, BuscaNoCampoAchaPelaMensagem) {
  rodar(lista->recarregar());
  carregar("ConversationDrawer { anchors.fill: parent }", 300, 720, false);
  clicar(QStringLiteral("alternarBusca"));
  QQuickItem *campo = item(QStringLiteral("campoDeBusca"));
  // Opening the search has to focus the field by itself: the keys below are sent to the window and
  // reach whatever has the focus.
  ASSERT_TRUE(campo && campo->hasActiveFocus());
  for (const char c : {'m', 'r', 'h', 'b'}) QTest::keyClick(janela.get(), c);  // no match
  campo->setProperty("text", QStringLiteral("مرحبا"));
  // The word is in the message of "rtl" and not in its title, so this match can come only from
  // searching message text.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ids() == QStringList{QStringLiteral("rtl")}; }, 5000));
  clicar(QStringLiteral("alternarBusca"));
  // Closing the search also drops its filter, which brings back the six seeded conversations.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ids().size() == 6; }, 5000));
}

// The root view: the list docked beside the chat's slot from 900 px, hidden
// by the title bar's toggle, a drawer below 900 px; the bar drives the window.
class RaizNosTemas : public TelaDaLista, public ::testing::WithParamInterface<bool> {};

TEST_P(RaizNosTemas, AcoplaRecolheViraGavetaEABarraMandaNaJanela) {
  const bool escuro = GetParam();
  rodar(lista->recarregar());
  ControleDaTela controle(false);
  // Installed, and given its phase and theme, before the root view is loaded, because the view
  // reads it from its first binding on.
  ControleDaTela::instalar(&controle);
  controle.definirVersao(QStringLiteral("0.1.0"));
  controle.definirAparencia(escuro ? QStringLiteral("escuro") : QStringLiteral("claro"), 1.0, true);
  controle.definirFase(QStringLiteral("raiz"));
  carregar("VelorinVuDiv { anchors.fill: parent }", 1200, 760, escuro);
  QQuickItem *acoplada = item(QStringLiteral("listaAcoplada"));
  ASSERT_TRUE(acoplada);
  EXPECT_TRUE(acoplada->isVisible());
  EXPECT_EQ(acoplada->width(), 300);
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("linha-f1")) != nullptr; }, 3000));
  // The open chat is a new one, in no row: no row is marked as open.
  for (const char *id : {"linha-f1", "linha-o1", "linha-o2", "linha-emo"})
    EXPECT_FALSE(item(QString::fromLatin1(id))->property("selecionada").toBool()) << id;
  foto(QStringLiteral("raiz_lista_acoplada"), escuro);

  // The title bar's toggle and Ctrl+B hide and show it.
  EXPECT_TRUE(ComandosDaBarraDesktop::instance().temLateral());
  clicar(QStringLiteral("barra-lateral"));
  EXPECT_FALSE(acoplada->isVisible());
  foto(QStringLiteral("raiz_lista_recolhida"), escuro);
  QTest::keyClick(janela.get(), Qt::Key_B, Qt::ControlModifier);
  assentar();
  EXPECT_TRUE(acoplada->isVisible());

  // The bar with its "Editar" menu open.
  clicar(QStringLiteral("menu-barra-Editar"));
  ASSERT_TRUE(aberto(QStringLiteral("menu-Editar")));
  // The whole window is photographed, then its top 300 px are cut out and saved apart, to show the
  // bar and the open menu at full size.
  tela::foto(janela.get(), QStringLiteral("barra_de_titulo_") + (escuro ? QStringLiteral("escuro") : QStringLiteral("claro")))
      .copy(0, 0, 1200, 300)
      .save(tela::pastaDeFotos() + QStringLiteral("/barra_de_titulo_recorte_") +
            (escuro ? QStringLiteral("escuro") : QStringLiteral("claro")) + QStringLiteral(".png"));
  // Closes the menu, which would otherwise still be open over the window when the bar's buttons
  // are clicked.
  QTest::keyClick(janela.get(), Qt::Key_Escape);
  assentar();

  // Maximise, restore, full screen: the real window's state.
  EXPECT_FALSE(item(QStringLiteral("barra-voltar"))->isEnabled());
  EXPECT_FALSE(item(QStringLiteral("barra-avancar"))->isEnabled());
  clicar(QStringLiteral("barra-maximizar"));
  // The window system applies state changes in its own time, so each one is waited for instead of
  // read at once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return janela->windowStates().testFlag(Qt::WindowMaximized); }, 3000));
  // Maximising swaps the button: "barra-maximizar" gives way to "barra-restaurar", which has to be
  // visible before it can be clicked.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("barra-restaurar")) != nullptr; }, 3000));
  clicar(QStringLiteral("barra-restaurar"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !janela->windowStates().testFlag(Qt::WindowMaximized); }, 3000));
  // F11 toggles full screen only without modifiers, so Ctrl+F11 must leave the window as it is.
  QTest::keyClick(janela.get(), Qt::Key_F11, Qt::ControlModifier);
  assentar();
  EXPECT_FALSE(janela->windowStates().testFlag(Qt::WindowFullScreen));
  QTest::keyClick(janela.get(), Qt::Key_F11);
  EXPECT_TRUE(QTest::qWaitFor([&] { return janela->windowStates().testFlag(Qt::WindowFullScreen); }, 3000));
  QTest::keyClick(janela.get(), Qt::Key_F11);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !janela->windowStates().testFlag(Qt::WindowFullScreen); }, 3000));
  // The size after leaving full screen is up to the window system. Setting it again gives the next
  // step a known width above the 900 px limit.
  janela->resize(1200, 760);
  assentar();

  // Below 900 px the list is a drawer that the toggle opens.
  janela->resize(760, 760);
  assentar();
  EXPECT_FALSE(acoplada->isVisible());
  clicar(QStringLiteral("barra-lateral"));
  ASSERT_TRUE(aberto(QStringLiteral("gavetaDeConversas")));
  QTest::qWait(400);  // the drawer's slide-in
  foto(QStringLiteral("raiz_lista_gaveta"), escuro);

  // Opening a conversation from the drawer closes it.
  QQuickItem *naGaveta = item(QStringLiteral("listaNaGaveta"));
  ASSERT_TRUE(naGaveta);
  lista->abrir(QStringLiteral("f1"));
  // Looked up with achar rather than item, because a drawer that has closed is no longer visible
  // and its "opened" property still has to be read.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !tela::achar(janela.get(), QStringLiteral("gavetaDeConversas"))->property("opened").toBool(); }, 3000));
  EXPECT_EQ(atual, QStringLiteral("f1"));

  janela->resize(1200, 760);
  assentar();
  // The window and engine go while the local controller still exists, since the root view reads
  // it. Destroying the view also withdraws the sidebar command, which the last check confirms.
  janela.reset();
  motor.reset();
  EXPECT_FALSE(ComandosDaBarraDesktop::instance().temLateral());
}

INSTANTIATE_TEST_SUITE_P(Temas, RaizNosTemas, ::testing::Values(false, true));

// Beside a hosted screen the docked list stays, except beside the settings
// screens and the team space, where the screen takes the list's column too;
// closing the screen brings the list back as it was.
TEST_F(TelaDaLista, ListaAcopladaFicaForaAoLadoDosAjustesEDaEquipe) {
  rodar(lista->recarregar());
  ControleDaTela controle(false);
  ControleDaTela::instalar(&controle);
  controle.definirAparencia(QStringLiteral("claro"), 1.0, true);
  controle.definirFase(QStringLiteral("raiz"));
  carregar("VelorinVuDiv { anchors.fill: parent }", 1200, 760, false);
  QQuickItem *acoplada = item(QStringLiteral("listaAcoplada"));
  QQuickItem *pagina = tela::achar<QQuickItem>(janela.get(), QStringLiteral("PaginaNoLayout"));
  ASSERT_TRUE(acoplada && pagina);
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("linha-f1")) != nullptr; }, 3000));
  // Measured before any screen opens, as the reference for where a screen without the list has to
  // start.
  const double colunaDaLista = acoplada->mapToScene({}).x();

  struct Caso {
    const char *tela;
    bool comLista;
  };
  // The screens open one after another without closing in between, so the list also has to come
  // back when a screen that hides it gives way to one that keeps it. "ajustes-uso" is a settings
  // screen and hides the list, while "uso" is not and keeps it.
  for (const Caso &c : {Caso{"permissoes", true}, Caso{"ajustes", false}, Caso{"relatar", true},
                        Caso{"ajustes-uso", false}, Caso{"equipe", false}, Caso{"uso", true}}) {
    controle.abrirPagina(QString::fromLatin1(c.tela));
    assentar();
    EXPECT_TRUE(tela::visivel(pagina)) << c.tela;
    EXPECT_EQ(acoplada->isVisible(), c.comLista) << c.tela;
    // Beside the list the page starts 301 px further right: the list's 300 px and one more between
    // them. Without the list it starts exactly where the list did.
    EXPECT_EQ(pagina->mapToScene({}).x(), c.comLista ? colunaDaLista + 301 : colunaDaLista) << c.tela;
    if (!c.comLista) foto(QStringLiteral("raiz_tela_sem_lista_") + QString::fromLatin1(c.tela), false);
  }
  controle.fecharPagina();
  assentar();
  EXPECT_TRUE(acoplada->isVisible());
  EXPECT_TRUE(item(QStringLiteral("linha-f1")));

  // A screen the registry hosts counts the same.
  TelasNoLayout::instance().abrir(QStringLiteral("equipe"));
  assentar();
  EXPECT_FALSE(acoplada->isVisible());
  // The registry is a process-wide instance, so a screen left open here would still be open for
  // the next test.
  TelasNoLayout::instance().fechar();
  assentar();
  EXPECT_TRUE(acoplada->isVisible());
  janela.reset();  // before the view model it reads
  motor.reset();
}

} // namespace

// Signed into an account: the folder menu offers "Ressincronizar", which
// waits for the workspace merge and says so in the bar; deleting a synced
// conversation asks for every device and tells the account's refusal.
class ContaNosTemas : public TelaDaLista, public ::testing::WithParamInterface<bool> {};

TEST_P(ContaNosTemas, RessincronizarPastasEApagarEmTodosOsAparelhos) {
  const bool escuro = GetParam();
  int sincronias = 0;
  QStringList emTodos;
  // A reference to the list's own hooks: replacing one here takes effect at once, without building
  // the list again. The end of the test uses this to sign out.
  GanchosDaLista &g = lista->ganchos();
  g.temConta = [] { return true; };
  g.contaLigada = [] { return true; };
  g.sincronizarEspaco = [&sincronias]() -> QCoro::Task<void> {
    ++sincronias;
    co_return;
  };
  // Returning a text means the account refused. The conversation then has to stay in the database
  // and the text has to reach the bar.
  g.apagarEmTodosOsAparelhos = [&emTodos](QString id) -> QCoro::Task<std::optional<QString>> {
    emTodos << id;
    co_return QStringLiteral("Não apaguei: a conta não confirmou a exclusão. Sem conexão.");
  };
  rodar(lista->recarregar());
  ControleDaTela controle(false);
  ControleDaTela::instalar(&controle);
  controle.definirVersao(QStringLiteral("0.1.0"));
  controle.definirAparencia(escuro ? QStringLiteral("escuro") : QStringLiteral("claro"), 1.0, true);
  controle.definirFase(QStringLiteral("raiz"));
  carregar("VelorinVuDiv { anchors.fill: parent }", 1200, 760, escuro);
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("grupo-p:Obra da casa")) != nullptr; }, 3000));

  QQuickItem *grupo = item(QStringLiteral("grupo-p:Obra da casa"));
  QTest::mouseMove(janela.get(), grupo->mapToScene(QPointF(grupo->width() / 2, 10)).toPoint());
  QTest::qWaitFor([&] { return item(QStringLiteral("menu-p:Obra da casa"))->parentItem()->opacity() == 1; }, 2000);
  clicar(QStringLiteral("menu-p:Obra da casa"));
  ASSERT_TRUE(aberto(QStringLiteral("menuDaPasta")));
  QQuickItem *sync = item(QStringLiteral("menu-sincronizar"));
  ASSERT_TRUE(sync);
  QAccessibleInterface *ai = QAccessible::queryAccessibleInterface(sync);
  ASSERT_TRUE(ai);
  EXPECT_EQ(ai->text(QAccessible::Name), QStringLiteral("Ressincronizar"));
  EXPECT_EQ(ai->text(QAccessible::Description), QStringLiteral("Puxa pastas e projetos da sua conta de novo"));
  foto(QStringLiteral("menu_da_pasta_com_ressincronizar"), escuro);
  clicar(QStringLiteral("menu-sincronizar"));
  EXPECT_EQ(sincronias, 1);
  // The list's transient bar: the docked list's own.
  auto naBarra = [&](const QString &texto) {
    bool achou = false;
    tela::cadaObjeto(janela.get(), [&](QObject *o) {
      // The text alone is not enough: a bar can hold a message while invisible, so its opacity
      // must be above zero as well.
      if (o->objectName() == QLatin1String("barraDaLista") && o->property("texto").toString() == texto &&
          o->property("opacity").toDouble() > 0)
        achou = true;
    });
    return achou;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return naBarra(QStringLiteral("Sincronizado.")); }, 3000));

  // A synced conversation: the dialog names every device, and the
  // account's refusal reaches the bar.
  Conversation o1 = *guardada(QStringLiteral("o1"));
  o1.sincroniza = true;
  // Writes the flag straight to the database. The dialog opened next must already use the wording
  // for a synced conversation.
  rodar(db->upsertConversation(o1));
  clicar(QStringLiteral("menuDaLinha-o1"));
  ASSERT_TRUE(aberto(QStringLiteral("menuDaConversa")));
  clicar(QStringLiteral("menu-delete"));
  ASSERT_TRUE(aberto(QStringLiteral("dialogoDaLista")));
  EXPECT_TRUE(item(QStringLiteral("corpoDoDialogo"))->property("text").toString().startsWith(
      QStringLiteral("Esta conversa está sincronizada.")));
  foto(QStringLiteral("apagar_conversa_sincronizada"), escuro);
  // Leaving with Escape must not delete. The check further down shows it: after the second dialog
  // is confirmed, the account has been asked exactly once for "o1".
  QTest::keyClick(janela.get(), Qt::Key_Escape);
  assentar();
  EXPECT_FALSE(aberto(QStringLiteral("dialogoDaLista")));
  clicar(QStringLiteral("menuDaLinha-o1"));
  ASSERT_TRUE(aberto(QStringLiteral("menuDaConversa")));
  clicar(QStringLiteral("menu-delete"));
  ASSERT_TRUE(aberto(QStringLiteral("dialogoDaLista")));
  clicar(QStringLiteral("dialogo-apagar"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return emTodos == QStringList{QStringLiteral("o1")}; }, 3000));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return naBarra(QStringLiteral("Não apaguei: a conta não confirmou a exclusão. Sem conexão.")); }, 3000));
  // The refusal leaves the local copy in place, so the conversation is not lost here while it
  // still exists in the account.
  EXPECT_TRUE(guardada(QStringLiteral("o1")));

  // The cloud item follows the conversation's flag, and asks before the
  // state flips it.
  QStringList nuvem;
  // Flips the stored flag as the account would. The write is awaited before the hook returns true,
  // so the new value is in the database when the list hears of it.
  g.alternarSincronia = [&nuvem, this](QString id) -> QCoro::Task<bool> {
    nuvem << id;
    Conversation c = *guardada(id);
    c.sincroniza = !c.sincroniza;
    auto escrita = db->upsertConversation(c);
    co_await escrita;
    co_return true;
  };
  // One full round through the row's cloud item: open the menu, choose it, compare the dialog's
  // title and press the given button. The title depends on the flag: "Tirar da nuvem?" for a
  // synced conversation, "Mandar para a nuvem?" for a local one.
  const auto cloud = [&](const char *titulo, const char *botao) {
    clicar(QStringLiteral("menuDaLinha-o1"));
    ASSERT_TRUE(aberto(QStringLiteral("menuDaConversa")));
    ASSERT_TRUE(item(QStringLiteral("menu-nuvem")));
    clicar(QStringLiteral("menu-nuvem"));
    ASSERT_TRUE(aberto(QStringLiteral("dialogoDaLista")));
    QString noTitulo;
    tela::cadaObjeto(janela.get(), [&](QObject *o) {
      if (o->objectName() == QLatin1String("dialogoDaLista")) noTitulo = o->property("title").toString();
    });
    EXPECT_EQ(noTitulo, QString::fromUtf8(titulo));
    // Compared as a string_view because == on two char pointers would compare addresses, not text.
    if (std::string_view(botao) == "cancelar") foto(QStringLiteral("tirar_da_nuvem"), escuro);
    clicar(QStringLiteral("dialogo-") + QString::fromLatin1(botao));
  };
  cloud("Tirar da nuvem?", "cancelar");
  // Cancelling never reaches the hook, so nothing has been logged yet.
  EXPECT_TRUE(nuvem.isEmpty());
  cloud("Tirar da nuvem?", "sim");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !guardada(QStringLiteral("o1"))->sincroniza; }, 3000));
  EXPECT_EQ(nuvem, QStringList{QStringLiteral("o1")});
  // The database already has the new flag, but the list learns of it a little later. Without this
  // second wait the next dialog could still open with the old title.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !lista->sincronizaNaConta(QStringLiteral("o1")); }, 3000));
  cloud("Mandar para a nuvem?", "sim");
  EXPECT_TRUE(QTest::qWaitFor([&] { return guardada(QStringLiteral("o1"))->sincroniza; }, 3000));
  // Signed out, the item is gone.
  g.temConta = [] { return false; };
  clicar(QStringLiteral("menuDaLinha-o1"));
  ASSERT_TRUE(aberto(QStringLiteral("menuDaConversa")));
  // The hook was replaced while the window stayed open, so the menu has to ask again each time it
  // opens instead of remembering the earlier answer.
  EXPECT_FALSE(item(QStringLiteral("menu-nuvem")));
  QTest::keyClick(janela.get(), Qt::Key_Escape);
}

INSTANTIATE_TEST_SUITE_P(Temas, ContaNosTemas, ::testing::Values(false, true));
