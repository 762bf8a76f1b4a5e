// The settings hub as a person reaches it: in the program's own window and
// root composition, over a real store and database and a fresh application
// state; the hub's hooks stand in for the window and the browser.
#include "core/codigo/comandos_salvos.h"
#include "core/config/cerebro.h"
#include "core/ferramentas/pesquisa_web.h"
#include "tools/pesquisa/servidor_de_pesquisa.h"
#include "core/config/perfis_agente.h"
#include "core/config/personalidade.h"
#include "core/conversa/app_state.h"
#include "core/git/isolamento_git.h"
#include "data/arquivos/arquivo_atomico.h"
#include "core/shell/ambiente.h"
#include "core/shell/idioma.h"
#include "core/terminal/integracao_navegador.h"
#include "data/base/json.h"
#include "data/preferencias/cofre_seguro.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "ui/comum/idioma_da_tela.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/config/settings_page.h"
#include "ui/conta/pagina_legal.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/provedores/atualizacao_dos_provedores.h"
#include "ui/provedores/servicos_dos_provedores.h"
#include "core/provedores/atualizador_de_provedores.h"
#include "ui/navegador/estado_da_integracao_navegador.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tela.h"
#include "support/respostas_do_modelo.h"
#include "tools/modelos/servidor_de_modelos.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/zade/servicos_do_zade.h"

#include <QClipboard>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QWebSocket>
#include "sync/privacidade.h"

#include "sync/memorias_da_conta.h"
#include "tools/servico/servico_da_conta.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The pages reach a test's own services through the hub's hooks: they are
// let go before those services end, however the test ends.
struct SoltaOsServicos {
  // Declare an object of this type after the services that the hooks refer to. Locals are
  // destroyed in reverse order, so it then runs before they go, also when an ASSERT returns early
  // from the test.
  ~SoltaOsServicos() { ServicosDosAjustes::instance().ganchos.configuracao = GanchosDosAjustes::Configuracao(); }
};

// Each test gets a store, a database and a state of its own and drives the real window by object
// names. The parameter is the theme. The hooks live in process-wide singletons and capture this
// fixture, so SetUp fills them and TearDown empties them. QML warnings gathered on the way make
// the test fail at its end.
class TelaDosAjustes : public ComPastas, public ::testing::WithParamInterface<const char *> {
protected:
  // The order matters: the folders exist before the store opens in them, the store is initialised
  // before the database and the state are built, and the hooks are set before the engine loads the
  // window that uses them. When an ASSERT here fails, the test body is skipped and TearDown still
  // runs.
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    // Shared and kept in the fixture so that a test can open a second Store over the same secrets,
    // as a restart would.
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    // Each group of hooks is replaced by a default one before being filled, so nothing that an
    // earlier test assigned can still be called.
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    ServicosDosProvedores::instance().ganchos = GanchosDosProvedores();
    ServicosDaConta::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    ServicosDosProvedores::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    // These hooks are saved and put back in TearDown, unlike the other groups, which go back to
    // their defaults.
    _zade = ServicosDoZade::instance().ganchos;
    ServicosDoZade::instance().ganchos = GanchosDoZade();
    ServicosDoZade::instance().ganchos.estado.configurado = [] { return true; };

    GanchosDosAjustes &g = ServicosDosAjustes::instance().ganchos;
    g = GanchosDosAjustes();
    g.estado = [this]() -> AppState & { return *estado; };
    // Reads the member when called, so a test can set bandeja to false before it opens the hub.
    g.janela.bandejaSuportada = [this] { return bandeja; };
    // No browser is started: the address is recorded for the test to compare, and true reports
    // that it opened.
    g.janela.abrirEndereco = [this](const QUrl &u) {
      navegados << u.toString();
      return true;
    };
    g.paginas.permissoes = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Permissoes/PermissoesPage.qml"); };

    // The program's own theme wiring: the state's notifications reach the
    // root view's appearance.
    QObject::connect(estado.get(), &AppState::mudou, &controle, [this] {
      // The state's enum becomes the word the controller takes; a mode that is neither dark nor
      // light counts as the system's. The text scale is read from the store at each notification,
      // which is how a moved slider reaches the window.
      const QString modo = estado->themeMode == ThemeMode::dark    ? QStringLiteral("escuro")
                           : estado->themeMode == ThemeMode::light ? QStringLiteral("claro")
                                                                   : QStringLiteral("sistema");
      controle.definirAparencia(modo, store->fontScale(), true);
    });
    // Installed before load(), and the warnings are connected before it too, so that messages
    // given while the window is being created are also collected.
    ControleDaTela::instalar(&controle);
    prepararMotorQml(motor);
    QObject::connect(&motor, &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    motor.load(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Raiz/Main.qml")));
    ASSERT_FALSE(motor.rootObjects().isEmpty()) << avisos.join(u'\n').toStdString();
    janela = qobject_cast<QQuickWindow *>(motor.rootObjects().first());
    ASSERT_TRUE(janela);
    janela->resize(1280, 800);
    janela->show();
    // Clicks, keys and focus need a window that is really on screen, so the test does not go on
    // until it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    // The field is assigned without a notification, so the controller is told separately below.
    // Both must agree: otherwise the next mudou would send the state's mode to the controller and
    // switch the theme in the middle of a test.
    estado->themeMode = modo() == u"escuro" ? ThemeMode::dark : ThemeMode::light;
    controle.definirVersao(QStringLiteral("0.1.0"));
    controle.definirAparencia(modo(), 1.0, true);
    controle.definirFase(QStringLiteral("raiz"));
    tela::assentar(janela);
  }
  // A QML warning in any step fails the test here, even when its own checks passed. The hooks are
  // then emptied because their functions point to this fixture, which is about to be destroyed.
  void TearDown() override {
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    motor.deleteLater();
    ControleDaTela::instalar(nullptr);
    ServicosDoZade::instance().ganchos = _zade;
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    ServicosDosProvedores::instance().ganchos = GanchosDosProvedores();
    ServicosDosAjustes::instance().ganchos = GanchosDosAjustes();
    ComPastas::TearDown();
  }

  // A null parameter counts as the light theme.
  QString modo() const { return QString::fromLatin1(GetParam() ? GetParam() : "claro"); }
  // The tests read a null result as "not on the screen", so EXPECT_FALSE on it is how they check
  // that something is hidden or gone. Look an item up again after each step that may rebuild the
  // page, instead of keeping the pointer.
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  // Handles events while it waits, for up to three seconds, so that a page still loading can
  // finish.
  bool esperarItem(const QString &nome) { return QTest::qWaitFor([&] { return item(nome) != nullptr; }, 3000); }
  // Looked up once pending changes have settled, so that a row the page
  // is about to rebuild is not the one clicked.
  bool clicar(const QString &nome) {
    tela::assentar(janela);
    return tela::clicar(janela, item(nome));
  }
  // A control that may sit below the fold, pressed as a screen reader does.
  bool apertar(const QString &nome) {
    // Goes through the accessibility interface, without a pointer position, so a control that is
    // scrolled away or covered can still be pressed. A name that is not on the screen, or a
    // control without actions, gives false, which the callers turn into a failure.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(nome));
    if (!a || !a->actionInterface()) return false;
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    tela::assentar(janela);
    return true;
  }
  // The text a screen reader would say. A missing item gives an empty string, the same as an item
  // without a name, so compare it with the expected words rather than with emptiness.
  QString nomeAcessivel(const QString &nome) {
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(nome));
    return a ? a->text(QAccessible::Name) : QString();
  }
  // Gives an empty string both when nothing has the focus and when the focused item has no object
  // name.
  QString focado() const {
    QQuickItem *f = janela->activeFocusItem();
    return f ? f->objectName() : QString();
  }
  // The theme is part of the name, so the pictures of the two runs of a test do not replace each
  // other.
  void foto(const QString &nome) { tela::foto(janela, QStringLiteral("ajustes_") + nome + u'_' + modo()); }
  // Replaces the whole content: everything is selected, then the text arrives as one input-method
  // commit, which also carries accents that have no key of their own. A missing field ends this
  // helper, not the test that called it.
  void digitar(const QString &nome, const QString &texto) {
    QQuickItem *campo = item(nome);
    ASSERT_TRUE(campo) << nome.toStdString();
    campo->forceActiveFocus();
    QMetaObject::invokeMethod(campo, "selectAll");
    QInputMethodEvent escrita;
    escrita.setCommitString(texto);
    QCoreApplication::sendEvent(campo, &escrita);
    tela::assentar(janela);
  }
  // Null when the hub is closed, which tests use to wait for its closing. The page owns the
  // object, so ask again after closing and reopening instead of keeping it.
  SettingsPageState *hub() const {
    QObject *p = tela::achar(janela, QStringLiteral("SettingsPage"));
    return p ? p->property("estado").value<SettingsPageState *>() : nullptr;
  }
  // A missing item and an empty text look the same here. Where the difference matters, check
  // item() first.
  QString textoDe(const QString &nome) { return item(nome) ? item(nome)->property("text").toString() : QString(); }
  // The key is "ajustes" alone or followed by a destination, as in "ajustes-uso". The wait ends as
  // soon as some hub exists, so an earlier hub has to be closed and settled before another is
  // opened.
  void abrir(const QString &chave) {
    controle.abrirPagina(chave);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub() != nullptr; }, 3000));
    tela::assentar(janela);
  }
  // The destinations the side menu shows, by title.
  QStringList menuLateral() {
    // The titles come from the object names after the 16 characters of the prefix. Those names
    // stay Portuguese when the display language changes, so the expected lists do not depend on
    // it. The order is that of the walk through the objects.
    QStringList r;
    tela::cadaObjeto(janela, [&](QObject *o) {
      auto *i = qobject_cast<QQuickItem *>(o);
      if (i && tela::visivel(i) && o->objectName().startsWith(u"ajustes-desktop-"))
        r << o->objectName().mid(16);
    });
    return r;
  }

  // Members are destroyed in reverse order. The state refers to the store and the database, so it
  // comes after them, and the engine comes after the state and the controller, so the QML objects
  // go before what they read.
  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  bool bandeja = true;
  QStringList navegados;
  ControleDaTela controle{false};
  QQmlApplicationEngine motor;
  QQuickWindow *janela = nullptr;
  QStringList avisos;

private:
  GanchosDoZade _zade;
};

} // namespace

// Ctrl+, opens the hub in the layout, on "Conta"; a search keeps the
// destinations it finds, in any form of the word, and says so when none is
// left; every entry, the search and the rows are named for a screen reader.
TEST_P(TelaDosAjustes, HubAbreNaContaEBuscaAchaOsDestinos) {
  // The title bar's shortcut asks the application, which opens the page
  // the action names (as Aplicativo does).
  QObject::connect(&controle, &ControleDaTela::acaoPedida, &controle, [this](const QString &a) { controle.abrirPagina(a); });
  // The comma with Control asks for an action, and the connection above turns the action's name
  // into a page. Without that connection the key would reach the controller and open nothing.
  QTest::keyClick(janela, Qt::Key_Comma, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return hub() != nullptr; }, 3000));
  tela::assentar(janela);
  ASSERT_TRUE(esperarItem(QStringLiteral("ajustes-menu-lateral")));
  EXPECT_TRUE(item(QStringLiteral("ajustes-desktop-Conta"))->property("atual").toBool());
  EXPECT_EQ(textoDe(QStringLiteral("ajustes-titulo-secao")), QStringLiteral("Conta"));
  EXPECT_TRUE(item(QStringLiteral("idioma-dropdown")));
  // The signed-out count with a tray, the same 32 the rules test expects for an account without
  // credits and with a window.
  EXPECT_EQ(menuLateral().size(), 32);
  EXPECT_FALSE(menuLateral().contains(u"Créditos"_qs));
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  foto(QStringLiteral("largo"));

  // The entry a search keeps keeps its delegate.
  const QPointer<QQuickItem> memoria = item(u"ajustes-desktop-Memória"_qs);
  ASSERT_TRUE(memoria);
  for (const char *busca : {"memoria", "MEMÓRIA", " Memória "}) {
    digitar(QStringLiteral("pesquisa-ajustes"), QString::fromUtf8(busca));
    EXPECT_EQ(menuLateral(), QStringList{"Memória"}) << busca;
    // The QPointer becomes null if its item is deleted, so equality shows that the very same entry
    // survived the filtering and was not built again under the same name.
    EXPECT_EQ(item(u"ajustes-desktop-Memória"_qs), memoria.data()) << busca;
  }
  digitar(QStringLiteral("pesquisa-ajustes"), QStringLiteral("permissao"));
  EXPECT_EQ(menuLateral(), QStringList{"Permissões"});
  digitar(QStringLiteral("pesquisa-ajustes"), QStringLiteral("zzz"));
  EXPECT_TRUE(menuLateral().isEmpty());
  EXPECT_TRUE(item(QStringLiteral("ajustes-nada-encontrado")));
  foto(QStringLiteral("nada_encontrado"));
  ASSERT_TRUE(clicar(QStringLiteral("limpar-pesquisa-ajustes")));
  EXPECT_EQ(menuLateral().size(), 32);
  // Clearing gives the focus back to the field, so that the person can type another search at
  // once.
  EXPECT_EQ(focado(), QStringLiteral("pesquisa-ajustes"));

  // Signing in adds the account's pages at once.
  estado->conta = QbAccount::fromJson(*json::ler(QStringLiteral(R"j({"name":"Ana","email":"ana@exemplo.com"})j")));
  // Assigning the account announces nothing by itself; the open menu follows after this
  // notification.
  estado->notifyListeners();
  tela::assentar(janela);
  // The three extra pages need a provider that syncs, not just an account, so the expected count
  // follows what the state says: 35 with one and 32 without.
  EXPECT_EQ(menuLateral().size(), estado->syncProvider() ? 35 : 32);
}

// From the keyboard alone: Enter in the search opens its first match;
// Escape clears the search, and with none left closes the hub.
TEST_P(TelaDosAjustes, EnterAbreOPrimeiroAchadoEEscapeLimpaEFecha) {
  abrir(QStringLiteral("ajustes"));
  ASSERT_TRUE(esperarItem(QStringLiteral("ajustes-menu-lateral")));
  digitar(QStringLiteral("pesquisa-ajustes"), QStringLiteral("aparencia"));
  QTest::keyClick(janela, Qt::Key_Return);
  tela::assentar(janela);
  // Enter went to the first result without the menu being touched; the section title shows which
  // one it opened.
  EXPECT_EQ(textoDe(QStringLiteral("ajustes-titulo-secao")), QStringLiteral("Aparência"));
  // Opening a destination may have moved the focus. Escape clears the search from its field, so
  // the field gets the focus back first.
  item(QStringLiteral("pesquisa-ajustes"))->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);
  // The first Escape empties the search and leaves the hub open with its 32 entries; the second,
  // with nothing left to clear, closes it. One key press must not do both.
  EXPECT_EQ(hub()->busca(), QString());
  EXPECT_EQ(menuLateral().size(), 32);
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return hub() == nullptr; }, 3000));
}

// Opening "Uso e limites" highlights it while its page is open; closing the
// page highlights "Conta" again and gives the focus back to the entry. A
// page opened from a row leaves the current destination alone.
TEST_P(TelaDosAjustes, PaginasDoConteudoEODestinoAtual) {
  abrir(QStringLiteral("ajustes"));
  ASSERT_TRUE(esperarItem(QStringLiteral("ajustes-desktop-Uso e limites")));
  item(QStringLiteral("ajustes-desktop-Uso e limites"))->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Return);
  tela::assentar(janela);
  // The fixture gives the hub an address just for the permissions page, and this destination is
  // expected to show the placeholder, still with its own title and back button.
  ASSERT_TRUE(esperarItem(QStringLiteral("ajustes-pagina-indisponivel")));
  EXPECT_EQ(textoDe(QStringLiteral("ajustes-pagina-titulo")), QStringLiteral("Uso e limites"));
  EXPECT_TRUE(item(QStringLiteral("ajustes-desktop-Uso e limites"))->property("atual").toBool());
  EXPECT_FALSE(item(QStringLiteral("ajustes-desktop-Conta"))->property("atual").toBool());
  // The focus moves into the page that opened, so that Escape from the keyboard closes this page
  // and not the whole hub.
  EXPECT_EQ(focado(), QStringLiteral("ajustes-pagina-voltar"));
  foto(QStringLiteral("pagina_por_construir"));
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);
  EXPECT_FALSE(item(QStringLiteral("ajustes-pagina-titulo")));
  EXPECT_TRUE(item(QStringLiteral("ajustes-desktop-Conta"))->property("atual").toBool());
  // The focus returns to the entry that opened the page, so someone using the keyboard goes on
  // from the same place in the menu.
  EXPECT_EQ(focado(), QStringLiteral("ajustes-desktop-Uso e limites"));

  // A/B: closing B highlights "Conta"; A's completion changes nothing.
  ASSERT_TRUE(apertar(QStringLiteral("ajustes-desktop-Aparência")));
  EXPECT_EQ(textoDe(QStringLiteral("ajustes-titulo-secao")), QStringLiteral("Aparência"));
  ASSERT_TRUE(apertar(QStringLiteral("ajustes-desktop-Sobre")));
  // This page is opened by a row inside "Sobre", not by an entry of the menu. "Sobre" therefore
  // stays highlighted both while the page is open and after it closes.
  ASSERT_TRUE(apertar(QStringLiteral("ajustes-como-vexora-funciona")));
  ASSERT_TRUE(esperarItem(QStringLiteral("ajustes-pagina-titulo")));
  EXPECT_EQ(textoDe(QStringLiteral("ajustes-pagina-titulo")), QStringLiteral("Como o Vexora funciona"));
  EXPECT_TRUE(item(QStringLiteral("ajustes-desktop-Sobre"))->property("atual").toBool());
  ASSERT_TRUE(clicar(QStringLiteral("ajustes-pagina-voltar")));
  EXPECT_TRUE(item(QStringLiteral("ajustes-desktop-Sobre"))->property("atual").toBool());
  EXPECT_EQ(textoDe(QStringLiteral("ajustes-titulo-secao")), QStringLiteral("Sobre"));

  // The permissions destination opens the permissions page itself.
  ASSERT_TRUE(apertar(QStringLiteral("ajustes-desktop-Permissões")));
  // Here the hook's address is loaded, so the real page appears instead of the placeholder, and
  // its entry is highlighted.
  ASSERT_TRUE(esperarItem(QStringLiteral("PermissoesPage")));
  EXPECT_TRUE(item(QStringLiteral("ajustes-desktop-Permissões"))->property("atual").toBool());
}

// Opened with a first destination: the rail's "Uso" opens its page; an id
// that names no present destination opens nothing.
// Where the data lives: the account group says it for the state of the
// account (no account here), and "Sobre" holds the whole privacy text.
TEST_P(TelaDosAjustes, PrivacidadeNaContaENoSobre) {
  abrir(QStringLiteral("ajustes"));
  ASSERT_TRUE(esperarItem(QStringLiteral("ajustes-onde-ficam-os-dados")));
  const auto subtitulo = [&](const QString &linha) {
    // Gathers the text of all objects below the row, because title and subtitle are separate
    // items. contains() on the list looks for an equal element, so the whole sentence must be
    // there, not a part of it.
    QStringList textos;
    for (QObject *o : item(linha)->findChildren<QObject *>())
      if (o->property("text").isValid()) textos << o->property("text").toString();
    return textos;
  };
  EXPECT_TRUE(subtitulo(QStringLiteral("ajustes-onde-ficam-os-dados")).contains(Privacidade::semConta()));
  ASSERT_TRUE(apertar(QStringLiteral("ajustes-desktop-Sobre")));
  ASSERT_TRUE(esperarItem(QStringLiteral("ajustes-privacidade")));
  EXPECT_TRUE(subtitulo(QStringLiteral("ajustes-privacidade")).contains(Privacidade::completa()));
  foto(QStringLiteral("sobre_privacidade"));
}

TEST_P(TelaDosAjustes, DestinoInicial) {
  // The part after "ajustes-" is a destination's id, not its title.
  abrir(QStringLiteral("ajustes-uso"));
  ASSERT_TRUE(esperarItem(QStringLiteral("ajustes-pagina-titulo")));
  EXPECT_EQ(textoDe(QStringLiteral("ajustes-pagina-titulo")), QStringLiteral("Uso e limites"));
  // abrir() waits just for a hub to exist, and the old one would satisfy that. Closing it and
  // letting the window settle makes sure that the next key is read by a new hub.
  controle.fecharPagina();
  tela::assentar(janela);
  // Signed out there is no such destination. The hub still opens, showing "Conta", but with no
  // page and with no entry highlighted, as the loop below checks.
  abrir(QStringLiteral("ajustes-creditos"));
  EXPECT_FALSE(item(QStringLiteral("ajustes-pagina-titulo")));
  EXPECT_EQ(textoDe(QStringLiteral("ajustes-titulo-secao")), QStringLiteral("Conta"));
  for (const QString &t : menuLateral())
    EXPECT_FALSE(item(QStringLiteral("ajustes-desktop-") + t)->property("atual").toBool()) << t.toStdString();
  controle.fecharPagina();
  tela::assentar(janela);
  abrir(QStringLiteral("ajustes-aparencia"));
  EXPECT_EQ(textoDe(QStringLiteral("ajustes-titulo-secao")), QStringLiteral("Aparência"));
}

// From 1280 px to a narrow window the hub becomes the full list, keeping
// the search and the destination; chips filter it; a section replaces it
// and the back button or Escape closes the section.
TEST_P(TelaDosAjustes, LayoutEstreitoComFichasESecao) {
  abrir(QStringLiteral("ajustes-conversa"));
  digitar(QStringLiteral("pesquisa-ajustes"), QStringLiteral("git"));
  // The resize crosses from the wide layout to the narrow one with a search typed and a
  // destination chosen, and both must survive the change of layout.
  janela->resize(700, 800);
  tela::assentar(janela);
  // The destination's section stays open; back goes to the menu.
  ASSERT_TRUE(esperarItem(QStringLiteral("ajustes-detalhe-mobile-Conversa")));
  EXPECT_EQ(textoDe(QStringLiteral("ajustes-titulo-barra")), QStringLiteral("Conversa"));
  ASSERT_TRUE(clicar(QStringLiteral("ajustes-voltar-secao")));
  ASSERT_TRUE(esperarItem(QStringLiteral("ajustes-menu-mobile")));
  EXPECT_FALSE(item(QStringLiteral("ajustes-menu-lateral")));
  EXPECT_EQ(textoDe(QStringLiteral("pesquisa-ajustes")), QStringLiteral("git"));
  // Going back to the list hides the section but does not forget the destination; it is needed if
  // the window becomes wide again.
  EXPECT_EQ(hub()->destinoAtualId(), QStringLiteral("conversa"));
  EXPECT_TRUE(item(QStringLiteral("ajustes-mobile-Worktrees")));
  ASSERT_TRUE(clicar(QStringLiteral("ajustes-grupo-IA")));
  EXPECT_TRUE(item(QStringLiteral("ajustes-nada-encontrado-mobile")));
  EXPECT_EQ(textoDe(QStringLiteral("ajustes-nada-encontrado-mobile")), QStringLiteral("Nenhuma configuração encontrada."));
  foto(QStringLiteral("estreito_nada"));
  ASSERT_TRUE(clicar(QStringLiteral("limpar-pesquisa-ajustes")));
  EXPECT_TRUE(item(QStringLiteral("ajustes-mobile-Memória")));
  EXPECT_FALSE(item(QStringLiteral("ajustes-mobile-Conta")));
  ASSERT_TRUE(clicar(QStringLiteral("ajustes-grupo-Todos")));
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  foto(QStringLiteral("estreito"));

  ASSERT_TRUE(apertar(QStringLiteral("ajustes-mobile-Aparência")));
  ASSERT_TRUE(esperarItem(QStringLiteral("ajustes-detalhe-mobile-Aparência")));
  EXPECT_EQ(textoDe(QStringLiteral("ajustes-titulo-barra")), QStringLiteral("Aparência"));
  EXPECT_TRUE(item(QStringLiteral("aparencia-conversa-layout")));
  foto(QStringLiteral("estreito_aparencia"));
  // Escape closes just the innermost level, the section. The hub has to be still there two lines
  // below.
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);
  EXPECT_TRUE(item(QStringLiteral("ajustes-menu-mobile")));
  EXPECT_TRUE(hub());  // the hub stays open

  // Wide again, the hub shows the last destination opened in the narrow layout, "Aparência", and
  // not the "Conversa" it was opened with.
  janela->resize(1280, 800);
  tela::assentar(janela);
  EXPECT_TRUE(item(QStringLiteral("ajustes-menu-lateral")));
  EXPECT_EQ(textoDe(QStringLiteral("ajustes-titulo-secao")), QStringLiteral("Aparência"));
}

// At 860 × 700 every destination of the menu shows its controls whole
// across the window: none starts left of it or ends past its right edge,
// unless it sits in a row that scrolls sideways by itself.
TEST_P(TelaDosAjustes, CadaDestinoCabeNaJanelaDe860Por700) {
  janela->resize(860, 700);
  abrir(QStringLiteral("ajustes"));
  ASSERT_TRUE(esperarItem(QStringLiteral("ajustes-menu-lateral")));
  // The titles are taken once, before anything is pressed, and the loop follows this copy while
  // the pages change. The minimum of 30 below keeps an empty menu from passing the test without
  // checking anything.
  const QStringList destinos = menuLateral();
  ASSERT_GE(destinos.size(), 30);
  // Looks for a scrolling area among the item's parents whose content is wider than itself. What
  // lies outside the window there can be scrolled into view. The extra pixel keeps rounding from
  // making an ordinary page look like such a row.
  const auto rolaDeLado = [](QQuickItem *i) {
    for (QQuickItem *p = i->parentItem(); p; p = p->parentItem())
      if (p->inherits("QQuickFlickable") && p->property("contentWidth").toReal() > p->width() + 1) return true;
    return false;
  };
  QStringList fora;
  QSet<QString> destinosVistos;
  int controles = 0;
  for (const QString &destino : destinos) {
    // A destination without an entry is noted and the loop goes on, so one run reports all the
    // misfits instead of stopping at the first.
    if (!apertar(QStringLiteral("ajustes-desktop-") + destino)) {
      fora << destino + QStringLiteral(": sem entrada");
      continue;
    }
    tela::assentar(janela);
    tela::cadaObjeto(janela, [&](QObject *o) {
      auto *i = qobject_cast<QQuickItem *>(o);
      // Keeps visible controls with a width. Popup items, fully transparent controls and those in
      // a sideways row are left out, since their position says nothing about whether the page
      // fits.
      if (!i || !tela::visivel(i) || !i->inherits("QQuickControl") || i->inherits("QQuickPopupItem") ||
          i->width() <= 0 || i->opacity() == 0 || rolaDeLado(i))
        return;
      const QRectF r = tela::naJanela(i);
      ++controles;
      // Finding the content area among the parents shows that the control belongs to the
      // destination and not to the menu beside it. A destination that drew nothing of its own
      // would be missing from this set at the end.
      for (QQuickItem *p = i->parentItem(); p; p = p->parentItem())
        if (p->objectName() == u"ajustes-pilha") destinosVistos.insert(destino);
      // One pixel of tolerance on each side absorbs rounding. The entry carries the destination,
      // the control's name, or its class when it has none, and both edges, enough to find it.
      if (r.left() < -1 || r.right() > janela->width() + 1)
        fora << destino + QStringLiteral(": ") + (o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName()) +
                    QStringLiteral(" de %1 a %2").arg(r.left()).arg(r.right());
    });
    // A destination shown as a page covers the sections, so it is closed before the next entry is
    // pressed.
    if (item(QStringLiteral("ajustes-pagina-voltar"))) clicar(QStringLiteral("ajustes-pagina-voltar"));
  }
  fora.removeDuplicates();
  // Each destination put controls of its own beside the menu.
  EXPECT_EQ(destinosVistos.size(), destinos.size()) << QStringList(destinosVistos.cbegin(), destinosVistos.cend()).join(u", ").toStdString();
  // Guards the filters above: if they began to leave out nearly everything, nothing would be found
  // outside the window and the test would pass for the wrong reason.
  EXPECT_GT(controles, 20 * destinos.size());
  EXPECT_TRUE(fora.isEmpty()) << fora.join(u'\n').toStdString();
  apertar(QStringLiteral("ajustes-desktop-Aparência"));
  foto(QStringLiteral("860x700"));
}

// Every switch and segment writes its preference and the open screens
// follow: the theme, the text size, the chips, the switch rows.
TEST_P(TelaDosAjustes, PreferenciasMudamNaHora) {
  abrir(QStringLiteral("ajustes-conversa"));
  ASSERT_TRUE(esperarItem(QStringLiteral("ajustes-chave-send_on_enter")));
  // Starts listening before the first press, so that the notification of that change is counted.
  QSignalSpy notificou(estado.get(), &AppState::mudou);
  EXPECT_TRUE(item(QStringLiteral("ajustes-chave-send_on_enter"))->property("checked").toBool());
  ASSERT_TRUE(apertar(QStringLiteral("ajustes-chave-send_on_enter")));
  // The preference may be written after the press returns, so the store is polled. The switch is
  // read after that, to show that the screen follows the stored value.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !store->sendOnEnter(); }, 3000));
  tela::assentar(janela);
  EXPECT_FALSE(item(QStringLiteral("ajustes-chave-send_on_enter"))->property("checked").toBool());
  EXPECT_GE(notificou.count(), 1);
  EXPECT_TRUE(nomeAcessivel(QStringLiteral("ajustes-chave-send_on_enter")).startsWith(u"Enter envia"_qs));
  foto(QStringLiteral("conversa"));

  ASSERT_TRUE(apertar(QStringLiteral("ajustes-desktop-Aparência")));
  // The opposite of the theme the test runs in. Pressing the current one would change nothing, and
  // the checks below would prove nothing.
  const QString outro = modo() == u"escuro" ? QStringLiteral("light") : QStringLiteral("dark");
  ASSERT_TRUE(apertar(QStringLiteral("aparencia-tema-") + outro));
  // Reads the raw stored word. The next check goes further along the path: the state notifies, the
  // fixture's connection passes the mode on, and the controller turns dark or light.
  ASSERT_TRUE(QTest::qWaitFor([&] { return store->lerTexto(QStringLiteral("theme")) == outro; }, 3000));
  tela::assentar(janela);
  EXPECT_EQ(controle.escuro(), outro == u"dark");
  EXPECT_TRUE(item(QStringLiteral("aparencia-tema-") + outro)->property("escolhida").toBool());
  foto(QStringLiteral("aparencia_trocada"));

  ASSERT_TRUE(apertar(QStringLiteral("aparencia-conversa-layout-full")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return store->layoutDaConversa() == u"full"; }, 3000));
  // This row depends on the source cards being shown: it is there now and must be gone after the
  // switch just below turns the cards off.
  EXPECT_TRUE(item(QStringLiteral("aparencia-conversa-tamanho-fontes")));
  ASSERT_TRUE(apertar(QStringLiteral("aparencia-conversa-fontes")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !store->mostrarCartoesDeFontes(); }, 3000));
  tela::assentar(janela);
  EXPECT_FALSE(item(QStringLiteral("aparencia-conversa-tamanho-fontes")));

  // The slider stores every step it passes and the whole text follows.
  QQuickItem *deslizador = item(QStringLiteral("aparencia-tamanho-texto"));
  ASSERT_TRUE(deslizador);
  deslizador->forceActiveFocus();
  QStringList passos;
  // Each key press must be stored before the next one is sent, otherwise a step that was skipped
  // could go unnoticed. The steps are 0.05 from 1.0, so the third expects 1.15; the comparison
  // leaves room for floating-point error.
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(janela, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(store->fontScale() - (1.0 + 0.05 * (i + 1))) < 1e-9; }, 3000)) << i;
    passos << QString::number(store->fontScale(), 'f', 2);
  }
  EXPECT_EQ(passos, (QStringList{"1.05", "1.10", "1.15", "1.20"}));
  tela::assentar(janela);
  // The window's scale comes through the state's notification, so this shows that the last step
  // reached the screen and not just the store.
  EXPECT_DOUBLE_EQ(controle.escalaDaFonte(), 1.2);
}

// A stored value out of range reads as the row's default.
TEST_P(TelaDosAjustes, ValoresGuardadosRuinsLeemComoOPadrao) {
  for (const auto &[chave, valor] : {std::pair{"font_scale", Json(100)}, {"layout_da_conversa", Json("wide")},
                                     {"idioma", Json("fr")}, {"theme", Json("blue")}})
    rodar(store->gravar(QString::fromLatin1(chave), valor));
  abrir(QStringLiteral("ajustes-aparencia"));
  // The raw values were written before the hub opened. The scale of 100 must show as 1.4, so a
  // number too large does not go back to 1.0. The unknown words give the "boxed" layout, the first
  // language of the list and the system's theme.
  ASSERT_TRUE(esperarItem(QStringLiteral("aparencia-tamanho-texto")));
  EXPECT_DOUBLE_EQ(item(QStringLiteral("aparencia-tamanho-texto"))->property("value").toDouble(), 1.4);
  EXPECT_TRUE(item(QStringLiteral("aparencia-conversa-layout-boxed"))->property("escolhida").toBool());
  ASSERT_TRUE(apertar(QStringLiteral("ajustes-desktop-Conta")));
  EXPECT_EQ(item(QStringLiteral("idioma-dropdown"))->property("currentIndex").toInt(), 0);
  EXPECT_EQ(store->themeMode(), ThemeMode::system);
}

// The legal rows open only web addresses, at the site the setting names.
TEST_P(TelaDosAjustes, LinhasDoSobreAbremASite) {
  // The site's page opens inside the program (here without its web view);
  // its browser button hands the address to the launcher.
  PaginaLegalState::fonteDaVisaoPadrao() = QString();
  // The legal page opens addresses through the account's hook, not the hub's. Both write to the
  // same list, so the counts below cover the two ways out.
  ServicosDaConta::instance().ganchos.abrirEndereco = [this](const QUrl &u) {
    navegados << u.toString();
    return true;
  };
  // The site is stored with a slash at its end; the address expected below has a single slash
  // before the page's name.
  rodar(store->gravar(QStringLiteral("site_da_casa"), Json("https://exemplo.com/")));
  abrir(QStringLiteral("ajustes-sobre"));
  ASSERT_TRUE(apertar(QStringLiteral("ajustes-legal-termos")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("PaginaLegal")));
  // The row by itself opened the page inside the program. An address is recorded after the page's
  // own button is pressed.
  EXPECT_TRUE(navegados.isEmpty());
  ASSERT_TRUE(apertar(QStringLiteral("legal-abrir-fora")));
  EXPECT_EQ(navegados, QStringList{"https://exemplo.com/termos/"});
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);
  // The default is static and shared by the whole process, so it is set back for the tests that
  // come later.
  PaginaLegalState::fonteDaVisaoPadrao() = QStringLiteral("qrc:/qt/qml/Vexora/Conta/VisaoLegal.qml");
  // An address that is not the web never opens there.
  rodar(store->gravar(QStringLiteral("site_da_casa"), Json("file:///etc")));
  // The setting was written behind the hub's back, so its rows are rebuilt before one of them is
  // pressed.
  hub()->reconstruir();
  tela::assentar(janela);
  QSignalSpy aviso(hub(), &SettingsPageState::aviso);
  ASSERT_TRUE(apertar(QStringLiteral("ajustes-legal-privacidade")));
  // The count is still the 1 from the first half of the test: the refused address was not handed
  // over, and the person gets one notice instead.
  EXPECT_EQ(navegados.size(), 1);
  EXPECT_EQ(aviso.count(), 1);
  foto(QStringLiteral("sobre"));
}

// Signed in, the account group holds the sync rows: the two switches with
// their states and "Sincronizar agora", which runs the sync and tells what
// it brought or why it could not, and the live state.
TEST_P(TelaDosAjustes, ContaMostraALinhaDeSincronizarEOsInterruptores) {
  ServicoDaConta servico;
  ASSERT_NE(servico.ouvir(), 0);
  const QString chave = servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-boa-1"));
  servico.outroAparelhoCriaConversa(chave, QStringLiteral("Receita de pão"),
                                    QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                                           {QStringLiteral("content"), QStringLiteral("pão?")}},
                                               QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                           {QStringLiteral("content"), QStringLiteral("farinha")}}});
  // A profile with qbSync is what makes the rest of the program see an account that syncs. Its key
  // goes to the store under the profile's id, where the sync looks for it. Both are in place
  // before the hub opens, so no notification is needed.
  ProviderProfile p;
  p.id = QStringLiteral("conta");
  p.name = QStringLiteral("Vexora");
  p.baseUrl = servico.baseUrl();
  p.model = QStringLiteral("vexora-zade");
  p.qbSync = true;
  estado->providers = {p};
  rodar(store->writeKey(p.id, chave));
  abrir(QStringLiteral("ajustes"));
  ASSERT_TRUE(esperarItem(QStringLiteral("ajustes-sincronizar-agora")));
  EXPECT_TRUE(item(QStringLiteral("ajustes-chave-auto_sync")));
  EXPECT_TRUE(item(QStringLiteral("ajustes-chave-tempo_real")));
  EXPECT_TRUE(nomeAcessivel(QStringLiteral("ajustes-sincronizar-agora")).startsWith(QStringLiteral("Sincronizar agora")));

  ASSERT_TRUE(clicar(QStringLiteral("ajustes-sincronizar-agora")));
  // Waits on the words of the row itself, since they are the result the person gets. The database
  // is checked afterwards, to show that the conversation counted there was really stored.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return nomeAcessivel(QStringLiteral("ajustes-sincronizar-agora")).contains(QStringLiteral("1 conversa baixada."));
  }, 10000)) << nomeAcessivel(QStringLiteral("ajustes-sincronizar-agora")).toStdString();
  EXPECT_TRUE(rodar(db->listConversations()).size() == 1);
  EXPECT_TRUE(nomeAcessivel(QStringLiteral("ajustes-sincronizar-agora")).contains(QStringLiteral("Tempo real desconectado.")));
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  foto(QStringLiteral("sincronia"));

  // By keyboard: Enter on the focused row runs it again.
  item(QStringLiteral("ajustes-sincronizar-agora"))->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Return);
  // The second run finds nothing new, so the text must change from the earlier count to "already
  // up to date" instead of keeping the old words.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return nomeAcessivel(QStringLiteral("ajustes-sincronizar-agora")).contains(QStringLiteral("Tudo já estava atualizado."));
  }, 10000)) << nomeAcessivel(QStringLiteral("ajustes-sincronizar-agora")).toStdString();

  // The service gone: the row says so and a retry waits.
  servico.roteirizar(QStringLiteral("GET /v1/qb/conversations"), ServicoDaConta::Resposta::de(503).repetida(-1));
  ASSERT_TRUE(clicar(QStringLiteral("ajustes-sincronizar-agora")));
  // Both conditions are needed: an error while the run is still going is not yet its final state,
  // and the words of the row are read right after this.
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado->erroSync.has_value() && !estado->sincronizando; }, 10000));
  tela::assentar(janela);
  EXPECT_TRUE(nomeAcessivel(QStringLiteral("ajustes-sincronizar-agora")).contains(*estado->erroSync));
  EXPECT_TRUE(estado->retrySyncPendente());
  // Back, the retry clears the text: the failed run's count is not told.
  servico.limparRoteiros();
  // Stands for the connection coming back. The pending retry runs without a click on the row.
  estado->tentarSyncPendenteAoVoltar();
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const QString linha = nomeAcessivel(QStringLiteral("ajustes-sincronizar-agora"));
    return !estado->erroSync && !estado->sincronizando && !linha.contains(QStringLiteral("Não consegui"));
  }, 10000)) << nomeAcessivel(QStringLiteral("ajustes-sincronizar-agora")).toStdString();
  // The exact text shows that the retry left neither the error nor a count, just the title and the
  // live state.
  EXPECT_EQ(nomeAcessivel(QStringLiteral("ajustes-sincronizar-agora")).toStdString(),
            "Sincronizar agora, Tempo real desconectado.");
  EXPECT_FALSE(estado->retrySyncPendente());

  // The live switch off is stored and leaves nothing connected.
  ASSERT_TRUE(apertar(QStringLiteral("ajustes-chave-tempo_real")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !store->tempoReal(); }, 3000));
  EXPECT_FALSE(estado->eventosLigados());
  estado->desligarEventos();
}

// Turning the SSH key switch off stores it and asks; "Deixar como está"
// deletes nothing, "Apagar do servidor" reports the count; the switch stays
// off either way.
TEST_P(TelaDosAjustes, ChaveSshDesligadaPerguntaSeApagaAsChaves) {
  int pedidos = 0;
  // The hook is a coroutine whose captures live in the stored function, so the hook has to stay in
  // place until the task ends. The 2 it returns is the number the notice must tell.
  ServicosDosAjustes::instance().ganchos.conta.apagarChavesDoCofre = [&]() -> QCoro::Task<int> {
    ++pedidos;
    co_return 2;
  };
  abrir(QStringLiteral("ajustes"));
  ASSERT_TRUE(apertar(QStringLiteral("ajustes-chave-chave_na_nuvem")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("ajustes-apagar-chaves")));
  // The preference is already off while the question is open: the answer decides about the keys on
  // the server, not about the switch.
  EXPECT_FALSE(store->chaveNaNuvem());
  // The focus starts on the choice that deletes nothing, so pressing Enter at once does no harm.
  EXPECT_EQ(focado(), QStringLiteral("ajustes-chaves-deixar"));
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  foto(QStringLiteral("apagar_chaves"));
  ASSERT_TRUE(apertar(QStringLiteral("ajustes-chaves-deixar")));
  EXPECT_EQ(pedidos, 0);

  // On again, because the question comes with the change from on to off. This is what allows the
  // second answer to be tried.
  ASSERT_TRUE(apertar(QStringLiteral("ajustes-chave-chave_na_nuvem")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return store->chaveNaNuvem(); }, 3000));
  tela::assentar(janela);
  // Created after the first round, so that a count of 1 belongs to the deletion.
  QSignalSpy aviso(hub(), &SettingsPageState::aviso);
  ASSERT_TRUE(apertar(QStringLiteral("ajustes-chave-chave_na_nuvem")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("ajustes-apagar-chaves")));
  ASSERT_TRUE(apertar(QStringLiteral("ajustes-chaves-apagar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return aviso.count() == 1; }, 3000));
  EXPECT_EQ(aviso.first().first().toString(), QStringLiteral("2 chave(s) apagada(s) do servidor."));
  EXPECT_EQ(pedidos, 1);
  EXPECT_FALSE(store->chaveNaNuvem());
}

// The devices page: signed out it shows its sentence and asks nothing;
// signed in it lists the devices, marks this one without an "x", and
// forgets another after the confirmation, then reads the list again.
TEST_P(TelaDosAjustes, AparelhosDaConta) {
  int listas = 0;
  QStringList esquecidos;
  // The second device has no name, no time and a space in its id, to show how the page fills in a
  // missing name and that the id is used unchanged.
  Json resposta = Json::parse(R"j({"data":[
    {"aparelho_id":"eu","nome":"Notebook","plataforma":"linux","versao":"0.1","vista_em":0,"este":true},
    {"aparelho_id":"a b","nome":"","plataforma":"tv","versao":""}]})j");
  GanchosDosAjustes::Aparelhos &a = ServicosDosAjustes::instance().ganchos.aparelhos;
  // Counts the requests. It returns a copy of the answer, so the page can consume it and a second
  // request gets the same list.
  a.listar = [&](QString) -> QCoro::Task<Json> {
    ++listas;
    co_return Json(resposta);
  };
  a.esquecer = [&](QString id) -> QCoro::Task<void> {
    esquecidos << id;
    co_return;
  };
  // A fixed clock in milliseconds, so that the ages on the page do not depend on the day the test
  // runs.
  ServicosDosAjustes::instance().ganchos.janela.agoraMs = [] { return qint64(1'741'348'800'000); };
  abrir(QStringLiteral("ajustes"));
  // Calls the page's own method, with the address the services give for this id, instead of
  // pressing an entry. The two last arguments are left empty.
  QMetaObject::invokeMethod(tela::achar(janela, QStringLiteral("SettingsPage")), "abrirPagina",
                            Q_ARG(QString, ServicosDosAjustes::instance().paginaDe(QStringLiteral("sessoes"))),
                            Q_ARG(QString, QStringLiteral("Aparelhos")), Q_ARG(QString, QString()), Q_ARG(QString, QString()));
  ASSERT_TRUE(esperarItem(QStringLiteral("sessoes-erro")));
  EXPECT_EQ(textoDe(QStringLiteral("sessoes-erro")), QStringLiteral("Entre na sua conta para ver onde ela está sendo usada."));
  // Showing the sentence is not enough: without an account the service must not have been asked at
  // all.
  EXPECT_EQ(listas, 0);
  foto(QStringLiteral("aparelhos_sem_conta"));

  // Signed in: the list, this device first.
  ProviderProfile conta;
  conta.id = QStringLiteral("casa");
  conta.name = QStringLiteral("Vexora");
  conta.qbSync = true;
  estado->providers << conta;
  // The provider was added without a notification; the refresh button makes the page look at the
  // account again and ask for the list.
  ASSERT_TRUE(apertar(QStringLiteral("sessoes-atualizar")));
  ASSERT_TRUE(esperarItem(QStringLiteral("aparelho-eu")));
  EXPECT_EQ(listas, 1);
  // This device carries the mark and has no button to remove it, while the other device has the
  // button.
  EXPECT_TRUE(item(QStringLiteral("sessoes-este")));
  EXPECT_FALSE(item(QStringLiteral("sessoes-tirar-eu")));
  ASSERT_TRUE(item(QStringLiteral("sessoes-tirar-a b")));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("sessoes-tirar-a b")), QStringLiteral("Tirar da lista Aparelho sem nome"));
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  foto(QStringLiteral("aparelhos"));
  // Cancelling sends nothing; "Tirar da lista" forgets and reads again.
  ASSERT_TRUE(apertar(QStringLiteral("sessoes-tirar-a b")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("sessoes-confirmar")));
  // The focus starts on Cancel, so an early Enter removes nothing.
  EXPECT_EQ(focado(), QStringLiteral("sessoes-cancelar"));
  ASSERT_TRUE(apertar(QStringLiteral("sessoes-cancelar")));
  EXPECT_TRUE(esquecidos.isEmpty());
  ASSERT_TRUE(apertar(QStringLiteral("sessoes-tirar-a b")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("sessoes-confirmar")));
  ASSERT_TRUE(apertar(QStringLiteral("sessoes-tirar")));
  // The second request for the list follows the removal, so the page shows what the service holds
  // and does not just take the row away.
  ASSERT_TRUE(QTest::qWaitFor([&] { return listas == 2; }, 3000));
  // One entry, with the space still in it: the cancelled attempt sent nothing, and the hook
  // receives the id before any escaping.
  EXPECT_EQ(esquecidos, QStringList{"a b"});
}

// An administrator gets the administration block; the search "admin"
// shows every shortcut with the block open and its header not tappable;
// for anyone else it finds nothing.
TEST_P(TelaDosAjustes, BlocoDeAdministracao) {
  // The hook offers the shortcuts whoever the person is. The checks before and after the account
  // is set show that the role decides whether the block appears.
  ServicosDosAjustes::instance().ganchos.conta.atalhosAdministracao = [] {
    return QList<AtalhoDosAjustes>{{QStringLiteral("Usuários"), QStringLiteral("\u263A"), QString()},
                                   {QStringLiteral("Planos"), QStringLiteral("\u2630"), QString()}};
  };
  abrir(QStringLiteral("ajustes"));
  digitar(QStringLiteral("pesquisa-ajustes"), QStringLiteral("admin"));
  EXPECT_TRUE(item(QStringLiteral("ajustes-nada-encontrado")));
  EXPECT_FALSE(item(QStringLiteral("ajustes-admin-bloco-desktop")));

  // The role comes with the account. The search typed earlier is still there, so the block appears
  // already open in place of the notice that nothing was found.
  estado->conta = QbAccount::fromJson(*json::ler(QStringLiteral(R"j({"name":"Ana","role":"admin"})j")));
  estado->notifyListeners();
  tela::assentar(janela);
  ASSERT_TRUE(esperarItem(QStringLiteral("ajustes-admin-bloco-desktop")));
  EXPECT_FALSE(item(QStringLiteral("ajustes-nada-encontrado")));
  EXPECT_TRUE(item(QStringLiteral("ajustes-admin-Usuários")));
  EXPECT_TRUE(item(QStringLiteral("ajustes-admin-Planos")));
  // The search keeps the block open, so its header is disabled while there is search text.
  EXPECT_FALSE(item(QStringLiteral("ajustes-admin-sanfona-desktop"))->isEnabled());
  foto(QStringLiteral("administracao"));
  // A shortcut's page is highlighted while open, and no destination is.
  ASSERT_TRUE(apertar(QStringLiteral("ajustes-admin-Planos")));
  // The shortcut itself is marked while its page is open, and the mark goes away with the page.
  EXPECT_TRUE(item(QStringLiteral("ajustes-admin-Planos"))->property("atual").toBool());
  EXPECT_EQ(textoDe(QStringLiteral("ajustes-pagina-titulo")), QStringLiteral("Planos"));
  ASSERT_TRUE(apertar(QStringLiteral("ajustes-pagina-voltar")));
  EXPECT_FALSE(item(QStringLiteral("ajustes-admin-Planos"))->property("atual").toBool());
  // Folded without a search; the header unfolds it.
  ASSERT_TRUE(clicar(QStringLiteral("limpar-pesquisa-ajustes")));
  // Without the search the block folds and its rows leave the screen, until the header, enabled
  // again, is pressed.
  EXPECT_FALSE(item(QStringLiteral("ajustes-admin-Planos")));
  ASSERT_TRUE(apertar(QStringLiteral("ajustes-admin-sanfona-desktop")));
  EXPECT_TRUE(item(QStringLiteral("ajustes-admin-Planos")));
  estado->conta.reset();
  estado->notifyListeners();
}

// No tray (a floating chat window): no "Janela" destination and no section.
TEST_P(TelaDosAjustes, SemBandejaNaoHaJanela) {
  // Set before the hub opens, because the hook is asked while the destinations are being built.
  // The hub is asked for the very destination that will be missing.
  bandeja = false;
  abrir(QStringLiteral("ajustes-janela"));
  EXPECT_FALSE(menuLateral().contains(u"Janela"_qs));
  // One less than the usual 32 signed out. The absent destination falls back to "Conta" and does
  // not leave an empty area.
  EXPECT_EQ(menuLateral().size(), 31);
  EXPECT_EQ(textoDe(QStringLiteral("ajustes-titulo-secao")), QStringLiteral("Conta"));
}

// Choosing English in "Idioma" redraws every screen in English; a search
// word still finds its row ("lembranças" finds "Memory"); choosing the
// language already shown changes nothing.
TEST_P(TelaDosAjustes, IdiomaTrocaERedesenhaTudo) {
  abrir(QStringLiteral("ajustes"));
  ASSERT_TRUE(esperarItem(QStringLiteral("idioma-dropdown")));
  QQuickItem *lista = item(QStringLiteral("idioma-dropdown"));
  // Setting the index from code does not emit activated, which a choice made by a person does. The
  // signal is therefore sent by hand with the same index, or the page would not take the change.
  lista->setProperty("currentIndex", 2);
  QMetaObject::invokeMethod(lista, "activated", Q_ARG(int, 2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("ajustes-titulo-secao")) == u"Account"; }, 5000));
  EXPECT_EQ(Idioma::instance().codigo(), QStringLiteral("en"));
  // The object name stays in Portuguese and the title follows the language. That is why the
  // helpers go on finding entries by the same names after the change.
  EXPECT_EQ(item(QStringLiteral("ajustes-desktop-Memória"))->property("titulo").toString(), QStringLiteral("Memory"));
  digitar(QStringLiteral("pesquisa-ajustes"), QStringLiteral("lembranças"));
  EXPECT_EQ(menuLateral(), QStringList{"Memória"});
  foto(QStringLiteral("em_ingles"));
  // The language belongs to the whole process, so Portuguese is set again and the screens redrawn
  // before the next test.
  Idioma::instance().aplicar(QStringLiteral("pt"));
  IdiomaDaTela::instance().atualizar();
  tela::assentar(janela);
}

// The keyboard: Tab walks from the search into the menu's entries in order,
// Enter opens one, Escape comes back.
TEST_P(TelaDosAjustes, TecladoPercorreOMenu) {
  abrir(QStringLiteral("ajustes"));
  ASSERT_TRUE(esperarItem(QStringLiteral("pesquisa-ajustes")));
  item(QStringLiteral("pesquisa-ajustes"))->forceActiveFocus();
  QStringList ordem;
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(janela, Qt::Key_Tab);
    tela::assentar(janela);
    // Collects where the focus is after each Tab, so the comparison covers the order and would
    // also show a stop that was not expected.
    ordem << focado();
  }
  EXPECT_EQ(ordem, (QStringList{"ajustes-desktop-Conta", "ajustes-desktop-Meu perfil", "ajustes-desktop-Uso e limites",
                                "ajustes-desktop-Importar histórico"}));
  // A fifth Tab goes on from the four above and reaches "Conta e assinatura". That one is a
  // section and not a page, so its title shows in the section area and the focus stays on the
  // entry.
  QTest::keyClick(janela, Qt::Key_Tab);
  QTest::keyClick(janela, Qt::Key_Return);
  tela::assentar(janela);
  EXPECT_EQ(textoDe(QStringLiteral("ajustes-titulo-secao")), QStringLiteral("Conta e assinatura"));
  EXPECT_EQ(focado(), QStringLiteral("ajustes-desktop-Conta e assinatura"));
}

// The read-only pages: on Windows the technology page names this platform
// and only its card is "Este aparelho"; the discover page has its eight
// cards in order, in the display language.
TEST_P(TelaDosAjustes, PaginasDeLeitura) {
  abrir(QStringLiteral("ajustes-sobre"));
  ASSERT_TRUE(apertar(QStringLiteral("ajustes-como-vexora-funciona")));
  ASSERT_TRUE(esperarItem(QStringLiteral("TecnologiaPage")));
  EXPECT_EQ(textoDe(QStringLiteral("tecnologia-titulo")), QStringLiteral("Vexora para Windows"));
  EXPECT_TRUE(item(QStringLiteral("runtime-atual")));
  EXPECT_TRUE(item(QStringLiteral("aviso-atraso-apple")));
  // Searches the object tree and not just what is visible, since the cards further down are part
  // of the page too.
  for (const char *p : {"android", "windows", "linux", "macos", "ios", "web"})
    EXPECT_TRUE(tela::achar(janela, QStringLiteral("plataforma-") + QString::fromLatin1(p))) << p;
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  foto(QStringLiteral("tecnologia"));
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);
  EXPECT_FALSE(item(QStringLiteral("TecnologiaPage")));

  ASSERT_TRUE(apertar(QStringLiteral("ajustes-desktop-O que dá para fazer aqui")));
  ASSERT_TRUE(esperarItem(QStringLiteral("DescobrirPage")));
  QStringList cartoes;
  tela::cadaObjeto(janela, [&](QObject *o) {
    // Takes the names after the 8 characters of the prefix, in the order in which the objects are
    // met. The list below fixes both the set of cards and their order.
    if (o->objectName().startsWith(u"recurso-")) cartoes << o->objectName().mid(8);
  });
  EXPECT_EQ(cartoes, (QStringList{"nuvem", "comandos", "mencao", "loja", "git", "missoes", "equipes", "revisao"}));
  foto(QStringLiteral("descobrir"));
}

// The system tools page on a PATH of its own: it shows what the probe
// finds, counts what is missing, and installs Git through the installer's
// stand-in (working, failure, retry, success, cancel).
TEST_P(TelaDosAjustes, FerramentasDoSistemaComOPathDoTeste) {
  QTemporaryDir pasta;
  // Writes a small shell script and makes it executable. Without that permission the file could
  // not be run as a program from the PATH.
  auto escrever = [&](const QString &nome, const QByteArray &corpo) {
    QFile f(QDir(pasta.path()).filePath(nome));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + corpo + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  };
  // Five programs that answer with a version; "gh" is left out on purpose and is the one missing
  // in the first count.
  for (const char *p : {"git", "node", "npm", "python3", "docker"})
    escrever(QString::fromLatin1(p), QByteArray("echo '") + p + " 1.2.3'");
  // The installer's stand-in: progress lines, then the exit code the file
  // "codigo" holds; "trava" keeps it running.
  const QString codigo = QDir(pasta.path()).filePath(QStringLiteral("codigo"));
  // The script calls sleep and cat by their full paths because the PATH of this test holds nothing
  // but its own folder. It reads the exit code from the file at the end of each run, so the test
  // can change the result between two attempts.
  escrever(QStringLiteral("instalador"), QByteArray("echo 'Baixando'; echo 'Instalando Git'; ") +
                                             "[ -f " + QFile::encodeName(pasta.path()) + "/trava ] && /bin/sleep 30; " +
                                             "exit $(/bin/cat " + QFile::encodeName(codigo) + ")");
  auto codigoDoInstalador = [&](const char *c) {
    QFile f(codigo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c);
  };
  // The first installation is to fail.
  codigoDoInstalador("1");
  const QByteArray path = qgetenv("PATH");
  // The PATH becomes this folder alone, so programs installed on the machine are not found. It is
  // set before the Ambiente is created, and the old value returns on the last line.
  qputenv("PATH", QFile::encodeName(pasta.path()));
  Ambiente ambiente;
  ambiente.programaDoInstalador = QDir(pasta.path()).filePath(QStringLiteral("instalador"));
  ServicosDosAjustes::instance().ganchos.ambiente = [&]() -> Ambiente & { return ambiente; };

  abrir(QStringLiteral("ajustes-ferramentas-sistema"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ferramentas-aviso")) != nullptr; }, 10000));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("ferramentas-aviso")).isEmpty(), true);
  // Reads the notice from the page's state object and looks the page up on each call, so the waits
  // below see the current text.
  auto aviso = [&] { return tela::achar(janela, QStringLiteral("FerramentasSistemaPage"))->property("estado")
                                .value<QObject *>()->property("aviso").toString(); };
  EXPECT_EQ(aviso(), QStringLiteral("Falta 1 programa."));
  EXPECT_TRUE(item(QStringLiteral("ferramenta-acao-gh")));
  // "gh" can just be downloaded, through the browser hook, while Git further down gets "Instalar"
  // and the installer's dialog.
  EXPECT_EQ(textoDe(QStringLiteral("ferramenta-acao-gh")), QStringLiteral("Baixar"));
  EXPECT_FALSE(item(QStringLiteral("ferramenta-acao-git")));
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  foto(QStringLiteral("ferramentas"));
  ASSERT_TRUE(apertar(QStringLiteral("ferramenta-acao-gh")));
  EXPECT_EQ(navegados, QStringList{"https://cli.github.com/"});

  // Two programs fewer plus "gh" make the three of the next notice. The page notices when it is
  // asked to check again.
  for (const char *p : {"git", "docker"}) QFile::remove(QDir(pasta.path()).filePath(QString::fromLatin1(p)));
  ASSERT_TRUE(apertar(QStringLiteral("ferramentas-conferir")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return aviso() == u"Faltam 3 programas."; }, 10000));
  tela::assentar(janela);
  EXPECT_EQ(textoDe(QStringLiteral("ferramenta-acao-git")), QStringLiteral("Instalar"));

  // Git: a failure, then a retry that succeeds once git is on the PATH.
  ASSERT_TRUE(apertar(QStringLiteral("ferramenta-acao-git")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("DialogoInstalacaoFerramenta")));
  // The retry button appears once the installer has ended with an error, so waiting for it is
  // waiting for the failure.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("instalacao-tentar")) != nullptr; }, 10000));
  EXPECT_EQ(textoDe(QStringLiteral("instalacao-etapa")), QStringLiteral("A instalação falhou"));
  EXPECT_FALSE(textoDe(QStringLiteral("instalacao-detalhe")).isEmpty());
  tela::assentar(janela);
  foto(QStringLiteral("instalacao_falhou"));
  codigoDoInstalador("0");
  escrever(QStringLiteral("git"), "echo 'git version 2.99'");
  // Both parts were changed before this press: the exit code is 0 and a git script is in the
  // folder again, so the installer's result and the program found agree.
  ASSERT_TRUE(apertar(QStringLiteral("instalacao-tentar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("instalacao-concluir")) != nullptr; }, 10000))
      << textoDe(QStringLiteral("instalacao-etapa")).toStdString() << ": " << textoDe(QStringLiteral("instalacao-detalhe")).toStdString();
  EXPECT_EQ(textoDe(QStringLiteral("instalacao-etapa")), QStringLiteral("Git instalado e pronto para uso."));
  foto(QStringLiteral("instalacao_concluida"));
  ASSERT_TRUE(apertar(QStringLiteral("instalacao-concluir")));
  // Closing the finished dialog makes the page check again: Git is there, and "docker" and "gh"
  // are still missing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return aviso() == u"Faltam 2 programas."; }, 10000));

  // Cancel while it works: false, and no new check.
  QFile::remove(QDir(pasta.path()).filePath(QStringLiteral("git")));
  // Drops what the Ambiente remembers of the Git it found. The script has just been deleted, and
  // the check below has to count three again.
  ambiente.esquecer();
  ASSERT_TRUE(apertar(QStringLiteral("ferramentas-conferir")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return aviso() == u"Faltam 3 programas."; }, 10000));
  // Opening for writing creates the empty file that the script looks for, so the installer keeps
  // running long enough to be cancelled.
  QFile(QDir(pasta.path()).filePath(QStringLiteral("trava"))).open(QIODevice::WriteOnly);
  ASSERT_TRUE(apertar(QStringLiteral("ferramenta-acao-git")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("instalacao-cancelar")) != nullptr; }, 5000));
  EXPECT_EQ(focado(), QStringLiteral("instalacao-cancelar"));
  foto(QStringLiteral("instalacao_trabalhando"));
  ASSERT_TRUE(apertar(QStringLiteral("instalacao-cancelar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::achar(janela, QStringLiteral("DialogoInstalacaoFerramenta"))->property("opened").toBool(); }, 3000));
  // The count from before the attempt is still shown: a cancelled installation does not change the
  // notice.
  EXPECT_EQ(aviso(), QStringLiteral("Faltam 3 programas."));
  qputenv("PATH", path);
}

// The task-isolation page over real areas made by the isolation service: a
// clean worktree and a copy with a change. The root field (placeholder,
// trim, Enter, picker, default), the switches, the limit's clamping, the
// confirmed removal of a clean area, one that changed meanwhile kept, the
// file manager and its failure, and refresh while loading.
TEST_P(TelaDosAjustes, WorktreesComAreasReais) {
  QTemporaryDir base;
  // The name and e-mail go on the command line, so the commit works on a machine without a Git
  // configuration. The result is the exit code, 0 for success, which the ASSERTs below compare.
  const auto git = [](const QString &pasta, const QStringList &args) {
    QProcess p;
    p.setWorkingDirectory(pasta);
    p.start(QStringLiteral("git"), QStringList{QStringLiteral("-c"), QStringLiteral("user.name=t"), QStringLiteral("-c"),
                                               QStringLiteral("user.email=t@t")} + args);
    p.waitForFinished(60000);
    return p.exitCode();
  };
  // Creates the parent folders first, so the first file of a repository or folder also creates its
  // place.
  const auto escrever = [](const QString &caminho, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  };
  const QString repo = base.filePath(QStringLiteral("repo"));
  escrever(repo + QStringLiteral("/README.md"), "# r\n");
  ASSERT_EQ(git(repo, {QStringLiteral("init"), QStringLiteral("-q")}), 0);
  ASSERT_EQ(git(repo, {QStringLiteral("add"), QStringLiteral("-A")}), 0);
  ASSERT_EQ(git(repo, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("um")}), 0);
  // A folder that is no repository, with a space in its name. The isolation service works on a
  // copy of it, where the repository gets a worktree.
  const QString solta = base.filePath(QStringLiteral("sem git"));
  escrever(solta + QStringLiteral("/a.txt"), "a\n");
  const QString raizAreas = base.filePath(QStringLiteral("áreas"));
  OpcoesDaArea o;
  // No fetch and no cleanup while the areas are being made: the test needs no network, and an area
  // cannot disappear before the page lists it.
  o.buscarUpstream = false;
  o.limpezaAutomatica = false;
  o.raizWorktrees = raizAreas;
  // Uses the same service as the program and returns the folder of the area, or an empty string if
  // there is none, which the ASSERTs below catch.
  const auto preparar = [&](const QString &pasta, const QString &tarefa) {
    Projeto p;
    p.nome = QFileInfo(pasta).fileName();
    p.caminho = pasta;
    const std::shared_ptr<AreaIsoladaDeTarefa> a = rodar(IsolamentoGit::preparar(p, tarefa, o));
    return a ? a->caminho : QString();
  };
  const QString limpa = preparar(repo, QStringLiteral("limpa"));
  const QString mexida = preparar(solta, QStringLiteral("mexida"));
  ASSERT_FALSE(limpa.isEmpty());
  ASSERT_FALSE(mexida.isEmpty());
  // The change is made in the area and not in the original folder. It makes this area one that
  // must be preserved, with no button to remove it.
  escrever(mexida + QStringLiteral("/a.txt"), "mudou\n");
  const QString nomeLimpa = QFileInfo(limpa).fileName();
  const QString nomeMexida = QFileInfo(mexida).fileName();

  GanchosDosAjustes &g = ServicosDosAjustes::instance().ganchos;
  QStringList abertas;
  bool abre = true;
  // Records the folder and answers with the current value of abre, so the test can later pretend
  // that the file manager did not start.
  g.worktrees.abrirPasta = [&](QString pasta) {
    abertas << pasta;
    return abre;
  };
  std::optional<QString> escolhida;
  QStringList pedidos;
  // Records the folder the picker would open at and the label of its button, and answers with
  // whatever escolhida holds at that moment; nothing there means that the person cancelled.
  g.worktrees.escolherPasta = [&](QString inicial, QString confirmar) -> QCoro::Task<std::optional<QString>> {
    pedidos << inicial + u'|' + confirmar;
    const std::optional<QString> copia = escolhida;
    co_return copia;
  };

  abrir(QStringLiteral("ajustes-worktrees"));
  ASSERT_TRUE(esperarItem(QStringLiteral("WorktreesPage")));
  EXPECT_EQ(textoDe(QStringLiteral("ajustes-pagina-titulo")), QStringLiteral("Worktrees"));
  QObject *vm = tela::achar(janela, QStringLiteral("WorktreesPage"))->property("estado").value<QObject *>();
  ASSERT_TRUE(vm);
  // The loading runs in the background. Call this after each step that starts one, before reading
  // rows that the loading will replace.
  const auto carregado = [&] { return QTest::qWaitFor([&] { return !vm->property("carregando").toBool(); }, 30000); };
  ASSERT_TRUE(carregado());
  tela::assentar(janela);
  // Empty root: the placeholder names the default folder, which has no areas.
  EXPECT_EQ(textoDe(QStringLiteral("worktrees-raiz-padrao")), IsolamentoGit::resolverRaiz(QString()));
  EXPECT_TRUE(textoDe(QStringLiteral("worktrees-raiz-padrao")).endsWith(QStringLiteral("/areas_de_tarefa")));
  EXPECT_TRUE(item(QStringLiteral("worktrees-vazio")));
  EXPECT_EQ(textoDe(QStringLiteral("worktrees-limite")), QStringLiteral("15"));
  foto(QStringLiteral("worktrees_vazia"));

  // A root typed with spaces and confirmed with Enter is stored trimmed.
  digitar(QStringLiteral("worktrees-raiz"), QStringLiteral("  ") + raizAreas + QStringLiteral("  "));
  // Enter confirms the field. Expected in the store is the path without the spaces around it, and
  // the list is then read from the new root.
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return store->raizWorktrees() == raizAreas; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm->property("areas").toList().size() == 2; }, 30000));
  tela::assentar(janela);
  EXPECT_EQ(textoDe(QStringLiteral("worktrees-contagem")), QStringLiteral("Áreas neste computador · 2"));
  EXPECT_EQ(item(QStringLiteral("worktree-estado-") + nomeLimpa)->property("texto").toString(), QStringLiteral("Limpa"));
  EXPECT_EQ(item(QStringLiteral("worktree-estado-") + nomeMexida)->property("texto").toString(), QStringLiteral("Preservada"));
  // The button to remove exists for the clean area alone. The changed one has none, so the page
  // offers no way to lose that work.
  EXPECT_TRUE(item(QStringLiteral("worktree-remover-") + nomeLimpa));
  EXPECT_FALSE(item(QStringLiteral("worktree-remover-") + nomeMexida));
  // The colour warns about the preserved area. It differs from the clean one and has its own value
  // in each theme, so that it stays readable on both backgrounds.
  const QColor ambar = item(QStringLiteral("worktree-icone-") + nomeMexida)->property("cor").value<QColor>();
  EXPECT_NE(ambar, item(QStringLiteral("worktree-icone-") + nomeLimpa)->property("cor").value<QColor>());
  EXPECT_EQ(ambar, modo() == u"escuro" ? QColor(QStringLiteral("#FBBF24")) : QColor(QStringLiteral("#B45309")));
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  EXPECT_EQ(nomeAcessivel(QStringLiteral("worktree-abrir-") + nomeLimpa), QStringLiteral("Abrir pasta ") + nomeLimpa);
  foto(QStringLiteral("worktrees"));

  // The keyboard: from the root field, Tab reaches the buttons, switches
  // and the limit in order.
  item(QStringLiteral("worktrees-raiz"))->forceActiveFocus();
  QStringList ordem;
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(janela, Qt::Key_Tab);
    tela::assentar(janela);
    ordem << focado();
  }
  // Three controls of the root, the second switch, the limit and the refresh button. A new control
  // between them has to be added to this list in its place.
  EXPECT_EQ(ordem, (QStringList{"worktrees-escolher", "worktrees-restaurar", "worktrees-buscar-upstream",
                                "worktrees-limpeza", "worktrees-limite", "worktrees-atualizar"}));

  // The switches store at once.
  ASSERT_TRUE(apertar(QStringLiteral("worktrees-buscar-upstream")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !store->worktreesBuscarUpstream(); }, 5000));
  ASSERT_TRUE(apertar(QStringLiteral("worktrees-limpeza")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !store->worktreesLimpezaAutomatica(); }, 5000));
  tela::assentar(janela);
  EXPECT_FALSE(item(QStringLiteral("worktrees-limpeza"))->property("checked").toBool());

  // The limit shows what was stored: 0 and text read 15, 250 reads 100.
  for (const auto &[digitado, guardado] : {std::pair{"0", "15"}, {"250", "100"}, {"abc", "15"}, {"7", "7"}}) {
    SCOPED_TRACE(digitado);
    // After Enter the field is rewritten with the stored value, so both are compared. The rows
    // depend on each other: "abc" comes after 100 and must give 15, showing that bad text does not
    // keep the previous limit.
    digitar(QStringLiteral("worktrees-limite"), QString::fromLatin1(digitado));
    QTest::keyClick(janela, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("worktrees-limite")) == QLatin1String(guardado); }, 5000));
    EXPECT_EQ(store->worktreesLimite(), QString::fromLatin1(guardado).toLongLong());
  }
  ASSERT_TRUE(carregado());

  // Opening: the file manager gets the folder; when it does not start the
  // person is told.
  ASSERT_TRUE(apertar(QStringLiteral("worktree-abrir-") + nomeMexida));
  // The hook got the full path of the area, not the short name that the row shows.
  EXPECT_EQ(abertas, QStringList{mexida});
  // From here on the hook reports a failure, and the message must appear in the bar.
  abre = false;
  ASSERT_TRUE(apertar(QStringLiteral("worktree-abrir-") + nomeLimpa));
  ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("textoDaBarra")).startsWith(u"Não foi possível abrir: "); }, 5000));

  // Removal asks first; Cancel keeps the area, Remover removes it.
  ASSERT_TRUE(apertar(QStringLiteral("worktree-remover-") + nomeLimpa));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("worktrees-confirmar")));
  EXPECT_EQ(focado(), QStringLiteral("worktrees-cancelar"));
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  foto(QStringLiteral("worktrees_confirmar"));
  // Escape closes the question alone: the folder still exists and the page below it is still open.
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::achar(janela, QStringLiteral("worktrees-confirmar"))->property("opened").toBool(); }, 3000));
  EXPECT_TRUE(QFileInfo::exists(limpa));
  EXPECT_TRUE(item(QStringLiteral("WorktreesPage")));
  ASSERT_TRUE(apertar(QStringLiteral("worktree-remover-") + nomeLimpa));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("worktrees-confirmar")));
  ASSERT_TRUE(apertar(QStringLiteral("worktrees-remover")));
  // The list gets shorter once the removal is done, so the disk is checked after this wait. The
  // changed area must not have been touched.
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm->property("areas").toList().size() == 1; }, 30000));
  EXPECT_FALSE(QFileInfo::exists(limpa));
  EXPECT_TRUE(QFileInfo::exists(mexida));

  // An area that changed between the listing and the removal stays.
  const QString outra = preparar(repo, QStringLiteral("outra"));
  // Made after the last listing, so the page learns of this area through the refresh below.
  ASSERT_FALSE(outra.isEmpty());
  const QString nomeOutra = QFileInfo(outra).fileName();
  // Refresh is off while the load runs.
  QQuickItem *atualizar = item(QStringLiteral("worktrees-atualizar"));
  ASSERT_TRUE(atualizar);
  // Sends the signal without letting the window settle, as apertar() would. The loading is then
  // still running when the next line checks that the button is disabled.
  QMetaObject::invokeMethod(atualizar, "clicked");
  EXPECT_FALSE(atualizar->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm->property("areas").toList().size() == 2; }, 30000));
  tela::assentar(janela);
  // The page has listed the area as clean and still offers to remove it. The change comes after
  // that, so the service has to look again at the moment of removal.
  escrever(outra + QStringLiteral("/README.md"), "mudou\n");
  ASSERT_TRUE(apertar(QStringLiteral("worktree-remover-") + nomeOutra));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("worktrees-confirmar")));
  ASSERT_TRUE(apertar(QStringLiteral("worktrees-remover")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("textoDaBarra")) == u"A área mudou e foi preservada."; }, 30000));
  ASSERT_TRUE(carregado());
  tela::assentar(janela);
  // The refusal has to leave the folder in place, and the row now shows the state found by the new
  // listing.
  EXPECT_TRUE(QFileInfo::exists(outra));
  EXPECT_EQ(item(QStringLiteral("worktree-estado-") + nomeOutra)->property("texto").toString(), QStringLiteral("Preservada"));

  // The picker opens at the resolved root with "Escolher"; a pick is saved.
  escolhida = base.filePath(QStringLiteral("outra raiz"));
  ASSERT_TRUE(apertar(QStringLiteral("worktrees-escolher")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return store->raizWorktrees() == *escolhida; }, 5000));
  // The picker starts at the root in use, in its canonical form, with "Escolher" on its button.
  // One entry means that it was opened once.
  EXPECT_EQ(pedidos, QStringList{IsolamentoGit::canonica(raizAreas) + QStringLiteral("|Escolher")});
  ASSERT_TRUE(carregado());
  tela::assentar(janela);
  EXPECT_EQ(textoDe(QStringLiteral("worktrees-raiz")), *escolhida);
  // The chosen root was never filled, so the page shows its empty state and not the areas of the
  // previous root.
  EXPECT_TRUE(item(QStringLiteral("worktrees-vazio")));
  // Restore default empties the root.
  ASSERT_TRUE(apertar(QStringLiteral("worktrees-restaurar")));
  // The default is stored as an empty root, not as the path of the default folder.
  ASSERT_TRUE(QTest::qWaitFor([&] { return store->raizWorktrees().isEmpty(); }, 5000));
  tela::assentar(janela);
  EXPECT_EQ(textoDe(QStringLiteral("worktrees-raiz")), QString());

  // Escape leaves the page.
  item(QStringLiteral("worktrees-raiz"))->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);
  EXPECT_FALSE(item(QStringLiteral("WorktreesPage")));
}

// "Personalidade": a ready tone or the person's own text built with
// shortcuts, stored only on save; a failed write says why and can be
// retried.
TEST_P(TelaDosAjustes, PersonalidadeEscolheMontaESalva) {
  // The fixture leaves this function of the store unset. The instruction compared further down is
  // expected with the core's builder in place.
  store->promptDaPersonalidade = promptDaPersonalidade;
  QSignalSpy notificou(estado.get(), &AppState::mudou);
  abrir(QStringLiteral("ajustes-personalidade"));
  ASSERT_TRUE(esperarItem(QStringLiteral("personalidade-tom")));
  // Nothing has been changed, so neither of the two save buttons can be pressed, and the field for
  // the person's own text is not shown.
  EXPECT_FALSE(item(QStringLiteral("personalidade-salvar"))->isEnabled());
  EXPECT_FALSE(item(QStringLiteral("personalidade-salvar-topo"))->isEnabled());
  EXPECT_FALSE(item(QStringLiteral("prompt-personalidade")));
  EXPECT_EQ(textoDe(QStringLiteral("personalidade-descricao")),
            QStringLiteral("Humana, atenta e conversacional, sem perder clareza."));
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  foto(QStringLiteral("personalidade"));

  // From the keyboard: the tone list down to "Personalizada".
  item(QStringLiteral("personalidade-tom"))->forceActiveFocus();
  // Four steps down from the tone selected at first reach the last, "Personalizada", which brings
  // up the text field with a starting text.
  for (int i = 0; i < 4; ++i) QTest::keyClick(janela, Qt::Key_Down);
  tela::assentar(janela);
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("prompt-personalidade")) != nullptr; }, 3000));
  EXPECT_TRUE(textoDe(QStringLiteral("prompt-personalidade")).startsWith(QStringLiteral("Você é o Vexora")));
  EXPECT_TRUE(item(QStringLiteral("personalidade-salvar"))->isEnabled());

  digitar(QStringLiteral("prompt-personalidade"), QStringLiteral("Fale como um colega."));
  // The same shortcut is pressed twice and must add its line once. The one pressed last goes to
  // the end, so the order is that of the presses and not that of the buttons.
  ASSERT_TRUE(apertar(QStringLiteral("personalidade-atalho-4")));
  ASSERT_TRUE(apertar(QStringLiteral("personalidade-atalho-4")));
  ASSERT_TRUE(apertar(QStringLiteral("personalidade-atalho-0")));
  const QString montado = QStringLiteral(
      "Fale como um colega.\n- Prefira frases e parágrafos curtos.\n"
      "- Puxe assunto: reconheça algo relevante que eu disse antes de responder.");
  EXPECT_EQ(textoDe(QStringLiteral("prompt-personalidade")), montado);
  // The field fades in. Waiting for full opacity keeps the accessibility check and the picture
  // from catching it halfway.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("personalidade-instrucoes"))->opacity() == 1; }, 3000));
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  foto(QStringLiteral("personalidade_personalizada"));

  ASSERT_TRUE(clicar(QStringLiteral("personalidade-salvar-topo")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("textoDaBarra")) == u"Personalidade aplicada a todos os chats."; }, 5000));
  EXPECT_EQ(store->personalidade(), TomPersonalidade::personalizada);
  // What the model will receive: the text as built, a blank line and the fixed closing part. The
  // person's own text is therefore not all of the instruction.
  EXPECT_EQ(store->instrucaoDePersonalidade(), montado + QStringLiteral("\n\n") + kFechoDaPersonalidade);
  EXPECT_GE(notificou.size(), 1);
  EXPECT_FALSE(item(QStringLiteral("personalidade-salvar"))->isEnabled());

  // A pasted megabyte: the field keeps its limit.
  digitar(QStringLiteral("prompt-personalidade"), QStringLiteral("Seja breve. ").repeated(1024 * 1024 / 12));
  // The 12 characters repeated come to about a million, and the field keeps the first 8000 and
  // stays usable.
  EXPECT_EQ(textoDe(QStringLiteral("prompt-personalidade")).size(), 8000);

  // The preference file's place taken by a folder: the write fails.
  const auto limite = ArquivoAtomico::limiteDaTroca;
  // Shortens the time that replacing a file may take, so the failure comes quickly. The limit is
  // static, so the old value is put back after the check.
  ArquivoAtomico::limiteDaTroca = std::chrono::milliseconds(100);
  const QString arquivo = store->caminhoDoArquivo();
  ASSERT_TRUE(QFile::remove(arquivo));
  // A folder with something in it now stands where the file was, so the new file cannot be moved
  // into its place.
  ASSERT_TRUE(QDir().mkpath(arquivo + QStringLiteral("/x")));
  ASSERT_TRUE(apertar(QStringLiteral("personalidade-salvar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("textoDaBarra")).startsWith(u"Não consegui salvar a personalidade: "); }, 10000));
  // The choice is still unsaved, so the button stays enabled for another attempt.
  EXPECT_TRUE(item(QStringLiteral("personalidade-salvar"))->isEnabled());
  ArquivoAtomico::limiteDaTroca = limite;
  QDir(arquivo).removeRecursively();
}

// "Perfis de agentes": created in the editor with a fixed model and tools
// restricted to two native and one MCP tool, read back the same after a
// restart; refusals keep the editor as typed; deleting asks first.
TEST_P(TelaDosAjustes, PerfisDeAgentesCriaRecusaEExclui) {
  rodar(store->gravar(QStringLiteral("conta_local"), Json("Ana@X.com")));
  PerfisAgente perfis(*store);
  // The host is a parameter because two projects below share the name "app" and differ just in the
  // server.
  auto projeto = [](const QString &nome, const QString &host) {
    ProjetoDoPerfil p;
    p.nome = nome;
    p.onde = QStringLiteral("ssh");
    p.host = host;
    p.caminho = QStringLiteral("/srv/") + nome;
    return p;
  };
  perfis.projetos = [&] {
    PerfisAgente::Projetos r;
    r.conhecidos = {projeto(QStringLiteral("app"), QStringLiteral("um")), projeto(QStringLiteral("app"), QStringLiteral("dois"))};
    return r;
  };
  GanchosDosAjustes &g = ServicosDosAjustes::instance().ganchos;
  // Gives out a reference to a local object, so the guard declared just below is needed to clear
  // this hook before that object goes.
  g.configuracao.perfis = [&]() -> PerfisAgente & { return perfis; };
  g.configuracao.ferramentasMcp = [] { return QList<QPair<QString, QString>>{{QStringLiteral("GitHub"), QStringLiteral("mcp__github__issues")}}; };
  const SoltaOsServicos solta;
  ProviderProfile prov;
  prov.id = QStringLiteral("prov-1");
  prov.name = QStringLiteral("Servidor local");
  prov.model = QStringLiteral("modelo-a");
  prov.models = {QStringLiteral("modelo-a"), QStringLiteral("modelo-b")};
  estado->providers = {prov};

  abrir(QStringLiteral("ajustes-agentes"));
  ASSERT_TRUE(esperarItem(QStringLiteral("criar-perfil-agente")));
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  foto(QStringLiteral("perfis_vazio"));
  ASSERT_TRUE(clicar(QStringLiteral("criar-perfil-agente")));
  ASSERT_TRUE(esperarItem(QStringLiteral("perfil-agente-nome")));
  EXPECT_EQ(focado(), QStringLiteral("perfil-agente-nome"));
  EXPECT_EQ(textoDe(QStringLiteral("perfil-agente-titulo")), QStringLiteral("Novo perfil de agente"));

  // Nothing typed: the field says so and nothing is saved.
  ASSERT_TRUE(clicar(QStringLiteral("salvar-perfil-agente")));
  // The message sits at the field, and the editor stays open for the steps that follow.
  EXPECT_EQ(textoDe(QStringLiteral("perfil-agente-erro-nome")), QStringLiteral("Informe um nome."));

  // A name that looks like markup: it must be stored and read back letter by letter.
  digitar(QStringLiteral("perfil-agente-nome"), QStringLiteral("<b>Revisora</b>"));
  digitar(QStringLiteral("perfil-agente-descricao"), QStringLiteral("Revisa diffs."));
  // The number in the name is the colour as a decimal; it is the same value as 0xFF48D3E7, which
  // the saved profile is compared with.
  ASSERT_TRUE(clicar(QStringLiteral("perfil-cor-4282962919")));
  item(QStringLiteral("perfil-agente-modo-modelo"))->forceActiveFocus();
  // One step down changes the way the model is chosen to a fixed one, which brings up the provider
  // and model lists. A step in the model list then goes from "modelo-a" to "modelo-b".
  QTest::keyClick(janela, Qt::Key_Down);
  tela::assentar(janela);
  ASSERT_TRUE(esperarItem(QStringLiteral("perfil-agente-provedor")));
  item(QStringLiteral("perfil-agente-modelo"))->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Down);
  tela::assentar(janela);
  ASSERT_TRUE(apertar(QStringLiteral("perfil-agente-restringir")));
  for (const char *f : {"perfil-ferramenta-ler_arquivo", "perfil-ferramenta-editar_arquivo", "perfil-ferramenta-mcp__github__issues"})
    ASSERT_TRUE(apertar(QString::fromLatin1(f))) << f;
  // This tool is not offered to a profile, while an ordinary built-in one, on the next line, is.
  EXPECT_FALSE(item(QStringLiteral("perfil-ferramenta-delegar_em_segundo_plano")));
  EXPECT_TRUE(item(QStringLiteral("perfil-ferramenta-gerar_imagem")));
  // A built-in tool by its words, an MCP server's by its own name.
  EXPECT_EQ(item(QStringLiteral("perfil-ferramenta-editar_arquivo"))->property("rotulo").toString(),
            QStringLiteral("Editar arquivo · Nativas"));
  EXPECT_TRUE(item(QStringLiteral("perfil-ferramenta-mcp__github__issues"))->property("rotulo").toString()
                  .startsWith(QStringLiteral("mcp__github__issues · ")));
  digitar(QStringLiteral("perfil-agente-system-prompt"), QStringLiteral("Aponte riscos."));
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  foto(QStringLiteral("perfil_editor"));
  ASSERT_TRUE(clicar(QStringLiteral("salvar-perfil-agente")));
  // The editor closes after a successful save, so a name field that is gone means it was accepted.
  // If it stays, the message prints the errors of each field.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("perfil-agente-nome")) == nullptr; }, 5000))
      << textoDe(QStringLiteral("textoDaBarra")).toStdString() << textoDe(QStringLiteral("perfil-agente-erro-nome")).toStdString()
      << textoDe(QStringLiteral("perfil-agente-erro-provedor")).toStdString() << textoDe(QStringLiteral("perfil-agente-erro-modelo")).toStdString();
  ASSERT_EQ(perfis.todos().size(), 1);
  const PerfilAgente salvo = perfis.todos()[0];
  ASSERT_TRUE(esperarItem(QStringLiteral("perfil-agente-") + salvo.id));
  EXPECT_EQ(salvo.nome, QStringLiteral("<b>Revisora</b>"));
  // The account was stored with capitals, and the profile holds it in lower case.
  EXPECT_EQ(salvo.conta, QStringLiteral("ana@x.com"));
  EXPECT_EQ(salvo.cor, 0xFF48D3E7u);
  EXPECT_EQ(salvo.modoModelo, ModeloPerfilAgente::fixo);
  EXPECT_EQ(salvo.provedorId, QStringLiteral("prov-1"));
  EXPECT_EQ(salvo.modelo, QStringLiteral("modelo-b"));
  // The tools come back sorted by name, not in the order in which they were pressed.
  EXPECT_EQ(salvo.ferramentasPermitidas, QStringList({"editar_arquivo", "ler_arquivo", "mcp__github__issues"}));
  EXPECT_EQ(salvo.systemPrompt, QStringLiteral("Aponte riscos."));
  foto(QStringLiteral("perfis"));

  // After a restart the stored text reads back as the same profile.
  Store relida(pastas.suporte, cofre);
  // A second store over the same folder and vault reads from the disk, without anything the first
  // one holds in memory.
  rodar(relida.init());
  PerfisAgente depois(relida);
  depois.carregar();
  ASSERT_EQ(depois.todos().size(), 1);
  EXPECT_EQ(depois.todos()[0], salvo);
  // Fixes the order of the first fields and that the markup in the name is stored as typed. The id
  // is new in each run, so it is taken from the saved profile.
  EXPECT_TRUE(relida.perfisAgente()->startsWith(QStringLiteral(R"([{"id":")") + salvo.id +
                                                QStringLiteral(R"(","nome":"<b>Revisora</b>","cor":4282962919,"descricao")")));

  // The same name again, then a project name two servers share: the
  // editor stays open with what was typed.
  ASSERT_TRUE(apertar(QStringLiteral("novo-perfil-flutuante")));
  ASSERT_TRUE(esperarItem(QStringLiteral("perfil-agente-nome")));
  // Other capitals and spaces around the name do not make it a new one. The refusal must also
  // leave the field exactly as typed, spaces included.
  digitar(QStringLiteral("perfil-agente-nome"), QStringLiteral(" <B>revisora</B> "));
  ASSERT_TRUE(clicar(QStringLiteral("salvar-perfil-agente")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("textoDaBarra")) == u"Já existe um perfil com este nome neste escopo."; }, 5000));
  EXPECT_EQ(textoDe(QStringLiteral("perfil-agente-nome")), QStringLiteral(" <B>revisora</B> "));
  ASSERT_TRUE(clicar(QStringLiteral("perfil-escopo-projeto")));
  item(QStringLiteral("perfil-agente-projeto"))->forceActiveFocus();
  // Chooses a project whose name two servers share, so the name alone does not tell which is
  // meant, and the profile is refused.
  QTest::keyClick(janela, Qt::Key_Down);
  ASSERT_TRUE(clicar(QStringLiteral("salvar-perfil-agente")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("textoDaBarra")) == u"Revise os campos obrigatórios."; }, 5000));
  EXPECT_TRUE(item(QStringLiteral("salvar-perfil-agente"))->isEnabled());
  // Neither refusal added a profile.
  EXPECT_EQ(perfis.todos().size(), 1);
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("perfil-agente-nome")) == nullptr; }, 5000));

  ASSERT_TRUE(clicar(QStringLiteral("perfil-excluir-") + salvo.id));
  // The profile is still there while the question is open; the list is empty after the second
  // button.
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("perfil-confirmar-exclusao")));
  ASSERT_TRUE(clicar(QStringLiteral("perfil-excluir")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return perfis.todos().isEmpty(); }, 5000));
  ASSERT_TRUE(esperarItem(QStringLiteral("criar-perfil-agente")));
}

// "Memória" signed in, merging with the account stand-in on a real
// database: the same fact typed here and on another device shows once, with
// this device's text, and the account keeps one; with the account refusing,
// forgetting keeps the memory and the page says so.
TEST_P(TelaDosAjustes, MemoriaNaContaMesclaAoAbrirEEsquecerSemContaAvisa) {
  rodar(store->gravar(QStringLiteral("conta_local"), Json("ana@x.com")));
  ServicoDaConta servico;
  ASSERT_NE(servico.ouvir(), 0);
  const QString chave = servico.criarConta(QStringLiteral("ana@x.com"), QStringLiteral("senha-1"));
  // Differs from this device's "Gosto de café!" in capitals, spaces and the final mark, and must
  // be taken as the same memory. The second one has no counterpart here.
  servico.outroAparelhoCriaMemoria(chave, QStringLiteral("gosto de   café"));
  servico.outroAparelhoCriaMemoria(chave, QStringLiteral("Trabalho com dados"));
  Memoria minha;
  minha.id = QStringLiteral("m-cafe");
  minha.texto = QStringLiteral("Gosto de café!");
  minha.conta = QStringLiteral("ana@x.com");
  minha.origem = QStringLiteral("você escreveu");
  minha.automatica = false;
  // "local" marks a memory that the account has not received yet.
  minha.syncState = QStringLiteral("local");
  minha.createdAt = minha.updatedAt = 10;
  rodar(db->upsertMemoria(minha));
  ProviderProfile conta;
  conta.id = QStringLiteral("casa-memoria");
  conta.name = QStringLiteral("Vexora");
  conta.baseUrl = servico.baseUrl();
  conta.qbSync = true;
  estado->providers << conta;
  // The key goes into the static map of the session and not into the vault. The map outlives the
  // test, so the entry is removed at the end.
  AppState::chavesDaSessao.insert(conta.id, chave);
  const QString base = servico.baseUrl();
  estado->vizinhos.conta.sincronizarMemorias = [&, base, chave]() -> QCoro::Task<int> {
    QbSync qb(base, chave);
    auto mescla = mesclarMemorias(*db, qb, QStringLiteral("ana@x.com"), relogioDaMesclaDoSistema());
    const int n = co_await mescla;
    co_return n;
  };
  estado->vizinhos.conta.apagarMemoriaNaConta = [base, chave](QString id) -> QCoro::Task<void> {
    QbSync qb(base, chave);
    auto pedido = qb.apagarMemoria(id);
    co_await pedido;
  };

  abrir(QStringLiteral("ajustes-memoria"));
  // One memory here and two in the account make three, and the pair that says the same becomes
  // one, so both sides end with two.
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.memorias(chave).size() == 2 && rodar(db->listMemorias(QStringLiteral("ana@x.com"))).size() == 2; }, 5000));
  QStringList textos;
  for (const QJsonValue &v : servico.memorias(chave)) textos << v.toObject().value(QStringLiteral("texto")).toString();
  textos.sort();
  // Of the two spellings, the one written on this device stays in the account.
  EXPECT_EQ(textos, (QStringList{QStringLiteral("Gosto de café!"), QStringLiteral("Trabalho com dados")}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("memoria-m-cafe")) != nullptr; }, 5000));
  EXPECT_TRUE(item(QStringLiteral("memoria-sincronizar")));
  // The count follows the merge's last write.
  EXPECT_TRUE(QTest::qWaitFor([&] { return estado->memorias == 2; }, 5000)) << estado->memorias;
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  foto(QStringLiteral("memoria_conta"));

  // The account refuses: the memory stays here and the page says why.
  auto *vm = item(QStringLiteral("MemoriaPage"))->property("estado").value<QObject *>();
  ASSERT_TRUE(vm);
  // The page's state is known here just as a QObject, so the signal is named by its text.
  QSignalSpy avisos(vm, SIGNAL(aviso(QString)));
  // Scripted for a single answer, so the next deletion goes through without the script being
  // cleared.
  servico.roteirizar(QStringLiteral("DELETE /v1/qb/memories/*"), ServicoDaConta::Resposta::de(503));
  ASSERT_TRUE(clicar(QStringLiteral("memoria:apagar:m-cafe")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("memoria-pergunta")));
  ASSERT_TRUE(clicar(QStringLiteral("memoria:confirmar-apagar")));
  // First the request has to have reached the service, then the notice has to arrive. Without the
  // first wait a notice with another cause could pass for the refusal.
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.pedidos().size() > 0 && servico.pedidos().last().metodo == "DELETE"; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !avisos.isEmpty(); }, 5000));
  EXPECT_TRUE(avisos.last().first().toString().startsWith(QStringLiteral("Não foi possível apagar esta lembrança da conta.")))
      << avisos.last().first().toString().toStdString();
  // The deletion in the account comes first: when it fails nothing is deleted here either, so the
  // two sides stay equal.
  EXPECT_EQ(rodar(db->listMemorias(QStringLiteral("ana@x.com"))).size(), 2);
  EXPECT_EQ(servico.memorias(chave).size(), 2);
  foto(QStringLiteral("memoria_conta_recusada"));
  // Reachable again, forgetting reaches the account.
  ASSERT_TRUE(clicar(QStringLiteral("memoria:apagar:m-cafe")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("memoria-pergunta")));
  ASSERT_TRUE(clicar(QStringLiteral("memoria:confirmar-apagar")));
  // The account is awaited first, and the memory here must then be gone as well.
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.memorias(chave).size() == 1; }, 5000));
  EXPECT_EQ(rodar(db->listMemorias(QStringLiteral("ana@x.com"))).size(), 1);
  AppState::chavesDaSessao.remove(conta.id);
  estado->providers.removeLast();
}

// "Memória" on a real database, signed out: added, edited, switched off
// and forgotten here only; the memory block then leaves the inactive one
// out.
TEST_P(TelaDosAjustes, MemoriaLocalAcrescentaEditaDesligaEEsquece) {
  rodar(store->gravar(QStringLiteral("conta_local"), Json("ana@x.com")));
  int naConta = 0;
  // Both hooks just count. The count must still be 0 at the end, which shows that nothing done
  // here asked the account.
  estado->vizinhos.conta.apagarMemoriaNaConta = [&](QString) -> QCoro::Task<void> { ++naConta; co_return; };
  estado->vizinhos.conta.sincronizarMemorias = [&]() -> QCoro::Task<int> { ++naConta; co_return 0; };
  Memoria antiga;
  antiga.id = QStringLiteral("m-auto");
  // Holds markup and a character that reverses the writing direction; the edit field below must
  // show the text unchanged.
  antiga.texto = QStringLiteral("Usa <i>Linux</i> \u202Eatrás");
  antiga.conta = QStringLiteral("ana@x.com");
  antiga.remoteId = QStringLiteral("r1");
  antiga.origem = QStringLiteral("conversa");
  // Already known to the account, with a remote id. That is what makes a later edit count as a
  // pending change and not as a new memory.
  antiga.syncState = QStringLiteral("synced");
  antiga.createdAt = antiga.updatedAt = 10;
  rodar(db->upsertMemoria(antiga));

  abrir(QStringLiteral("ajustes-memoria"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("memoria-m-auto")) != nullptr; }, 5000));
  // Without an account there is nothing to merge with, so that button is missing, while forgetting
  // everything is still offered.
  EXPECT_FALSE(item(QStringLiteral("memoria-sincronizar")));
  EXPECT_TRUE(item(QStringLiteral("memoria-apagar-tudo")));
  ASSERT_TRUE(clicar(QStringLiteral("memoria-lembrar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("memoria-dialogo")));
  EXPECT_EQ(focado(), QStringLiteral("memoria-campo"));
  digitar(QStringLiteral("memoria-campo"), QStringLiteral("  Prefere respostas curtas.  "));
  ASSERT_TRUE(clicar(QStringLiteral("memoria-salvar")));
  QList<Memoria> guardadas;
  // The list puts the latest change first, so index 0 is the new memory and not the older one
  // written with time 10.
  ASSERT_TRUE(QTest::qWaitFor([&] { guardadas = rodar(db->listMemorias(QStringLiteral("ana@x.com"))); return guardadas.size() == 2; }, 5000));
  const Memoria nova = guardadas[0];
  // Stored without the spaces around it, marked as written by the person and still to be sent to
  // an account.
  EXPECT_EQ(nova.texto, QStringLiteral("Prefere respostas curtas."));
  EXPECT_EQ(nova.origem, QStringLiteral("você escreveu"));
  EXPECT_FALSE(nova.automatica);
  EXPECT_EQ(nova.syncState, QStringLiteral("local"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("memoria-") + nova.id) != nullptr; }, 5000));
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  foto(QStringLiteral("memoria"));

  // The synced one is edited, then switched off.
  ASSERT_TRUE(clicar(QStringLiteral("memoria-m-auto")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("memoria-dialogo")));
  EXPECT_EQ(textoDe(QStringLiteral("memoria-campo")), antiga.texto);
  digitar(QStringLiteral("memoria-campo"), QStringLiteral("Usa Linux e Windows"));
  ASSERT_TRUE(clicar(QStringLiteral("memoria-salvar")));
  // The edit moves this memory to the front, hence index 0 again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rodar(db->listMemorias(QStringLiteral("ana@x.com")))[0].texto == u"Usa Linux e Windows"; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("memoria:ativa:m-auto")) != nullptr; }, 5000));
  ASSERT_TRUE(apertar(QStringLiteral("memoria:ativa:m-auto")));
  // The extra argument asks for the active memories alone: one is left there, while the plain list
  // still holds both.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rodar(db->listMemorias(QStringLiteral("ana@x.com"), true)).size() == 1; }, 5000));
  const Memoria editada = rodar(db->listMemorias(QStringLiteral("ana@x.com")))[0];
  // "dirty" means that the account holds an older version; a memory that was never sent would stay
  // "local".
  EXPECT_EQ(editada.syncState, QStringLiteral("dirty"));
  EXPECT_FALSE(editada.ativa);
  Cerebro cerebro(*db, *store);
  // The text that goes along with a conversation: the active memory is in it, and the one switched
  // off is not, although it is still stored.
  const QString bloco = rodar(cerebro.blocoDeMemoria());
  EXPECT_TRUE(bloco.contains(QStringLiteral("Prefere respostas curtas.")));
  EXPECT_FALSE(bloco.contains(QStringLiteral("Linux")));

  // Forgotten one by one after the question, then all; the account is
  // never asked while signed out.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("memoria:apagar:") + nova.id) != nullptr; }, 5000));
  ASSERT_TRUE(clicar(QStringLiteral("memoria:apagar:") + nova.id));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("memoria-pergunta")));
  ASSERT_TRUE(clicar(QStringLiteral("memoria:confirmar-apagar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rodar(db->listMemorias(QStringLiteral("ana@x.com"))).size() == 1; }, 5000));
  // Waits until the deleted row has gone as well, so that the next click meets the rebuilt page.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("memoria-apagar-tudo")) != nullptr && item(QStringLiteral("memoria-") + nova.id) == nullptr; }, 5000));
  ASSERT_TRUE(clicar(QStringLiteral("memoria-apagar-tudo")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("memoria-pergunta")));
  ASSERT_TRUE(clicar(QStringLiteral("memoria:confirmar-apagar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("memoria-vazia")) != nullptr; }, 5000));
  EXPECT_TRUE(rodar(db->listMemorias(QStringLiteral("ana@x.com"))).isEmpty());
  // The state's own counter has to follow the database down to zero.
  EXPECT_EQ(estado->memorias, 0);
  EXPECT_EQ(naConta, 0);
  foto(QStringLiteral("memoria_vazia"));
}

// "Contexto" without a provider, with another vendor's, with the house's
// self-managed model; "Resumir agora" folds a 20-message conversation
// through the model stand-in.
TEST_P(TelaDosAjustes, ContextoMostraOsValoresEResume) {
  abrir(QStringLiteral("ajustes-contexto"));
  ASSERT_TRUE(esperarItem(QStringLiteral("contexto-valor-janela")));
  // The page opens without provider or conversation: the values say what is missing, the live
  // count is absent, and summarising is disabled.
  EXPECT_EQ(textoDe(QStringLiteral("contexto-valor-modelo")), QStringLiteral("Não selecionado"));
  EXPECT_EQ(textoDe(QStringLiteral("contexto-valor-janela")), QStringLiteral("Escolha um provedor"));
  EXPECT_EQ(textoDe(QStringLiteral("contexto-valor-resumo")), QStringLiteral("Ativo a partir de 12k tokens"));
  EXPECT_FALSE(item(QStringLiteral("contexto-vivo")));
  EXPECT_FALSE(item(QStringLiteral("contexto-provedor")));
  EXPECT_FALSE(item(QStringLiteral("contexto-resumir"))->isEnabled());

  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  ProviderProfile outro;
  outro.id = QStringLiteral("outro");
  outro.name = QStringLiteral("Outro");
  outro.presetId = QStringLiteral("openai");
  outro.baseUrl = servidor.urlV1();
  outro.model = QStringLiteral("m1");
  // Switches the automatic summary off for this provider, which the page must say. Asking for a
  // summary by hand still works further down.
  outro.autoResumo = false;
  estado->providers = {outro};
  Conversation c;
  c.id = QStringLiteral("c1");
  c.title = QStringLiteral("Longa");
  c.providerId = outro.id;
  c.createdAt = 1;
  rodar(db->upsertConversation(c));
  QList<Message> lista;
  // Roles alternate, beginning with the user. The ids are padded to two digits, so that sorting
  // them as text keeps their order, and the times grow by 10. Each text is repeated to give the
  // messages some length.
  for (int i = 0; i < 20; ++i) {
    Message m;
    m.id = QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0'));
    m.conversationId = c.id;
    m.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
    m.parts << ContentPart::text(QStringLiteral("fala número %1 ").arg(i).repeated(20));
    m.createdAt = m.updatedAt = 1000 + i * 10;
    m.status = QStringLiteral("completed");
    rodar(db->upsertMessage(m));
    lista << m;
  }
  // The conversation is placed directly in the state, after being stored in the database with the
  // same content. The notification makes the page read it.
  estado->current = c;
  estado->messages = lista;
  estado->notifyListeners();
  tela::assentar(janela);
  EXPECT_EQ(textoDe(QStringLiteral("contexto-valor-janela")), QStringLiteral("Pertence à API configurada"));
  EXPECT_EQ(textoDe(QStringLiteral("contexto-valor-resumo")), QStringLiteral("Desligado neste provedor"));
  // The number depends on how tokens are estimated, so just the words after it are compared.
  EXPECT_TRUE(textoDe(QStringLiteral("contexto-valor-vivo")).endsWith(QStringLiteral(" tokens estimados")));
  EXPECT_TRUE(item(QStringLiteral("contexto-provedor")));
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  foto(QStringLiteral("contexto"));

  // The answer is queued before the click, because the page asks the model straight away.
  servidor.enfileirar(respostas::texto(QStringLiteral("- falaram de tudo")));
  ASSERT_TRUE(clicar(QStringLiteral("contexto-resumir")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("textoDaBarra")) == u"Resumo atualizado. O histórico original continua salvo."; }, 20000));
  const QList<Message> guardadas = rodar(db->listMessages(c.id));
  int compactadas = 0, resumos = 0;
  for (const Message &m : guardadas) {
    // A message that was folded stays in the database with a mark, and the summary is a message
    // with a role of its own. Some but not all of the twenty are marked, so the rest remain as
    // they were.
    compactadas += m.compacted;
    resumos += m.role == u"summary";
  }
  EXPECT_EQ(resumos, 1);
  EXPECT_GT(compactadas, 0);
  EXPECT_LT(compactadas, 20);

  // The house's own service with a model that manages its own context.
  ProviderProfile casa;
  casa.id = QStringLiteral("casa");
  casa.name = QStringLiteral("Vexora");
  casa.presetId = QStringLiteral("vexora");
  casa.builtin = true;
  casa.model = QStringLiteral("borvela");
  estado->providers = {casa};
  // The conversation remembers its provider and its model. The first is moved to the new profile
  // and the second emptied, so that the profile's model is the one shown.
  estado->current->providerId = casa.id;
  estado->current->model.clear();
  estado->notifyListeners();
  tela::assentar(janela);
  EXPECT_EQ(textoDe(QStringLiteral("contexto-valor-janela")), QStringLiteral("Gerenciada pela Borvela"));
  EXPECT_EQ(textoDe(QStringLiteral("contexto-explicacao")),
            QStringLiteral("A Borvela recebe o histórico vivo e administra o contexto entre os motores e etapas."));
  // The house's own service has no provider settings to open, so the row that leads to them is
  // gone.
  EXPECT_FALSE(item(QStringLiteral("contexto-provedor")));
}

// "Comandos salvos" over real folders: the person's and the project's; a
// refused name reopens the editor with what was typed; "Excluir" deletes
// the file.
TEST_P(TelaDosAjustes, ComandosDaPessoaEDoProjeto) {
  QTemporaryDir projeto;
  QDir().mkpath(projeto.filePath(QStringLiteral(".vexora/comandos")));
  QDir().mkpath(suporte(QStringLiteral("comandos")));
  auto escrever = [](const QString &caminho, const QByteArray &conteudo) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
  };
  // The first line, with ">", is the description and the rest is the command. This is the same
  // layout that the page writes further down.
  escrever(projeto.filePath(QStringLiteral(".vexora/comandos/rev.md")), "> Revisão do time\nRevise o diff.");
  escrever(suporte(QStringLiteral("comandos/nota.md")), "Anote <b>tudo</b> \xE2\x80\xAE sobre {{argumento}}.");
  // Bytes that are not valid UTF-8. Such a file must not keep the good commands from being listed.
  escrever(suporte(QStringLiteral("comandos/ruim.md")), "\xFF\xFE texto");
  ComandosSalvos comandos(pastas.suporte);
  GanchosDosAjustes &g = ServicosDosAjustes::instance().ganchos;
  // Both hooks give out locals of this test, so the guard follows them.
  g.configuracao.comandos = [&]() -> ComandosSalvos & { return comandos; };
  g.configuracao.pastaDoProjetoAberto = [&] { return projeto.path(); };
  const SoltaOsServicos solta;

  abrir(QStringLiteral("ajustes-comandos"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("comando-rev")) != nullptr; }, 5000));
  EXPECT_TRUE(item(QStringLiteral("comando-nota")));
  EXPECT_TRUE(item(QStringLiteral("comando-editar-nota")));
  // The project's command is listed but can be neither edited nor deleted here; the person's own
  // can.
  EXPECT_FALSE(item(QStringLiteral("comando-editar-rev")));
  EXPECT_FALSE(item(QStringLiteral("comando-excluir-rev")));
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  foto(QStringLiteral("comandos"));

  ASSERT_TRUE(clicar(QStringLiteral("comandos-novo")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("comando-editor")));
  // The capital is not what gets this name refused, since "Ata" is accepted below and becomes
  // ata.md. "con" is a device name that Windows reserves, so a file could not be called that
  // there.
  digitar(QStringLiteral("comando-nome"), QStringLiteral("Con"));
  digitar(QStringLiteral("comando-descricao"), QStringLiteral("Ata da reunião"));
  digitar(QStringLiteral("comando-texto"), QStringLiteral("Escreva a ata de {{argumento}}."));
  ASSERT_TRUE(clicar(QStringLiteral("comando-salvar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("textoDaBarra")) == u"O nome do comando aceita letras minúsculas, números, - e _."; }, 5000));
  // After the refusal the editor comes back by itself, so the test waits for it to be open again
  // before reading the fields.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tela::aberto(janela, QStringLiteral("comando-editor")); }, 5000));
  EXPECT_EQ(textoDe(QStringLiteral("comando-nome")), QStringLiteral("Con"));
  EXPECT_EQ(textoDe(QStringLiteral("comando-texto")), QStringLiteral("Escreva a ata de {{argumento}}."));
  EXPECT_FALSE(QFile::exists(suporte(QStringLiteral("comandos/con.md"))));
  digitar(QStringLiteral("comando-nome"), QStringLiteral("Ata"));
  ASSERT_TRUE(clicar(QStringLiteral("comando-salvar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("comando-ata")) != nullptr; }, 5000));
  QFile ata(suporte(QStringLiteral("comandos/ata.md")));
  ASSERT_TRUE(ata.open(QIODevice::ReadOnly));
  // The whole file is compared: the description after "> ", the text on the next line and a final
  // line break.
  EXPECT_EQ(ata.readAll(), QByteArray("> Ata da reunião\nEscreva a ata de {{argumento}}.\n"));

  ASSERT_TRUE(clicar(QStringLiteral("comando-excluir-ata")));
  // The button deletes at once, without a question.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("comando-ata")) == nullptr; }, 5000));
  EXPECT_FALSE(QFile::exists(suporte(QStringLiteral("comandos/ata.md"))));
}

// "Servidores de pesquisa" against the search stand-in: SearXNG, Brave
// Search and Tavily added and tested, keys only in the vault; removing the
// active one goes back to the house's search.
TEST_P(TelaDosAjustes, PesquisaComServidoresProprios) {
  pesquisa::ServidorDePesquisa stand;
  ASSERT_TRUE(stand.iniciar());
  // Two results, which the test of the connection further down has to count.
  stand.definirAchados({{QStringLiteral("Qt"), QStringLiteral("https://doc.qt.io/"), QStringLiteral("Documentação")},
                        {QStringLiteral("Vexora"), QStringLiteral("https://vexora.example.com/"), QStringLiteral("Site")}});
  PesquisaWeb pw;
  // Reads the servers from the store, as the program does when it starts.
  pw.carregar(*store);
  ServicosDosAjustes::instance().ganchos.configuracao.pesquisa = [&]() -> PesquisaWeb & { return pw; };
  const SoltaOsServicos solta;
  abrir(QStringLiteral("ajustes-pesquisa"));
  ASSERT_TRUE(esperarItem(QStringLiteral("pesquisa-vazio")));
  EXPECT_TRUE(textoDe(QStringLiteral("pesquisa-info")).contains(QStringLiteral("No automático")));
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  foto(QStringLiteral("pesquisa_vazia"));
  ASSERT_TRUE(clicar(QStringLiteral("pesquisa-modo-off")));
  EXPECT_EQ(store->defaultWebMode(), QStringLiteral("off"));

  // Runs the form from beginning to end for one kind of server. The kind is the number of steps
  // down in its list. An ASSERT that fails in here leaves this function but not the test.
  auto adicionar = [&](int tipo, const QString &nome, const QString &caminho, const QString &chave) {
    const qsizetype antes = pw.servidores().size();
    ASSERT_TRUE(clicar(QStringLiteral("pesquisa-adicionar")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tela::aberto(janela, QStringLiteral("pesquisa-formulario")); }, 5000));
    EXPECT_EQ(textoDe(QStringLiteral("pesquisa-endereco")), QStringLiteral("https://pesquisa.example.com/"));
    item(QStringLiteral("pesquisa-tipo"))->forceActiveFocus();
    for (int i = 0; i < tipo; ++i) QTest::keyClick(janela, Qt::Key_Down);
    tela::assentar(janela);
    if (tipo == 3) EXPECT_EQ(textoDe(QStringLiteral("pesquisa-endereco")), QStringLiteral("https://api.tavily.com/search"));
    digitar(QStringLiteral("pesquisa-nome"), nome);
    digitar(QStringLiteral("pesquisa-endereco"), stand.url() + caminho);
    // These kinds need a key: saving without one is refused in the form, which stays open. Kind 0
    // is saved without a key.
    if (tipo >= 2) {
      ASSERT_TRUE(clicar(QStringLiteral("pesquisa-salvar")));
      ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("pesquisa-mensagem")) == u"Informe a chave de API deste servidor."; }, 5000));
    }
    digitar(QStringLiteral("pesquisa-chave"), chave);
    ASSERT_TRUE(clicar(QStringLiteral("pesquisa-testar")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("pesquisa-mensagem")).startsWith(u"Conexão confirmada: 2 resultados"); }, 20000))
        << textoDe(QStringLiteral("pesquisa-mensagem")).toStdString();
    foto(QStringLiteral("pesquisa_formulario_") + QString::number(tipo));
    ASSERT_TRUE(clicar(QStringLiteral("pesquisa-salvar")));
    // The new server is the last of the list and becomes the active one by being saved.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      const QList<ServidorPesquisa> lista = pw.servidores();
      return lista.size() == antes + 1 && pw.idAtivo() == lista.constLast().id;
    }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("textoDaBarra")) == u"Servidor de pesquisa salvo e ativado."; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::aberto(janela, QStringLiteral("pesquisa-formulario")); }, 5000));
  };
  adicionar(0, QStringLiteral("Meu SearXNG"), QStringLiteral("/"), QString());
  adicionar(2, QStringLiteral("Brave"), QStringLiteral("/res/v1/web/search"), QStringLiteral("bsk-segredo"));
  // The key has spaces around it and has to be in the vault without them.
  adicionar(3, QStringLiteral("Tavily"), QStringLiteral("/search"), QStringLiteral(" tvly-segredo "));
  ASSERT_EQ(pw.servidores().size(), 3);
  const ServidorPesquisa tavily = pw.servidores()[2];
  EXPECT_EQ(pw.idAtivo(), tavily.id);
  EXPECT_FALSE(textoDe(QStringLiteral("pesquisa-info")).contains(QStringLiteral("No automático")));
  // The keys are in the vault alone, never in the stored preferences.
  QStringList segredos;
  for (const ServidorPesquisa &v : pw.servidores())
    if (const auto k = rodar(store->readSearchKey(v.id))) segredos << *k;
  EXPECT_TRUE(segredos.contains(QStringLiteral("bsk-segredo")));
  EXPECT_TRUE(segredos.contains(QStringLiteral("tvly-segredo"))) << segredos.join(u'|').toStdString();
  // Waits until the pending writes have ended; the file read next would otherwise not show what is
  // finally stored.
  rodar(store->gravado());
  QFile prefs(store->caminhoDoArquivo());
  ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
  const QByteArray guardado = prefs.readAll();
  EXPECT_FALSE(guardado.contains("bsk-segredo"));
  EXPECT_FALSE(guardado.contains("tvly-segredo"));
  foto(QStringLiteral("pesquisa"));

  // A bad address is refused in the form; the form keeps what was typed.
  // Below the fold, behind the floating button: pressed as a screen reader does.
  ASSERT_TRUE(apertar(QStringLiteral("pesquisa-editar-") + tavily.id));
  ASSERT_TRUE(QTest::qWaitFor([&] { return tela::aberto(janela, QStringLiteral("pesquisa-formulario")); }, 5000));
  // The hint that a key is stored may come after the form has opened, so it is awaited. The field
  // itself stays empty: the stored key is not shown.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QQuickItem *chave = item(QStringLiteral("pesquisa-chave"));
    return chave && chave->property("placeholderText").toString() == u"Já guardada — deixe vazio para manter";
  }, 5000)) << textoDe(QStringLiteral("pesquisa-nome")).toStdString();
  EXPECT_EQ(textoDe(QStringLiteral("pesquisa-chave")), QString());
  // The bracket of the address is never closed, so it cannot be read as an address.
  digitar(QStringLiteral("pesquisa-endereco"), QStringLiteral("http://[::1"));
  ASSERT_TRUE(clicar(QStringLiteral("pesquisa-salvar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("pesquisa-mensagem")) == u"O endereço do servidor é inválido."; }, 5000));
  EXPECT_EQ(textoDe(QStringLiteral("pesquisa-endereco")), QStringLiteral("http://[::1"));
  ASSERT_TRUE(clicar(QStringLiteral("pesquisa-cancelar")));

  ASSERT_TRUE(apertar(QStringLiteral("pesquisa-remover-") + tavily.id));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("pesquisa-confirmar-remocao")));
  ASSERT_TRUE(clicar(QStringLiteral("pesquisa-remover")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return pw.servidores().size() == 2; }, 5000));
  // The server removed was the active one. The choice goes to the house's search and not to
  // another server of the list, and the first entry is shown as selected.
  EXPECT_EQ(pw.idAtivo(), PesquisaWeb::kDaCasa);
  tela::assentar(janela);
  EXPECT_TRUE(textoDe(QStringLiteral("pesquisa-info")).contains(QStringLiteral("No automático")));
  EXPECT_EQ(item(QStringLiteral("pesquisa-servidor-ativo"))->property("currentIndex").toInt(), 0);
}

// The browser bridge's page over a bridge on a port of its own: the
// extension's files prepared, a code made and a browser paired with it
// shown, disconnected, and the site settings kept and pushed.
TEST_P(TelaDosAjustes, NavegadoresConectados) {
  OpcoesDaIntegracaoNavegador o;
  // Port 0 lets the system choose a free one, so the test does not collide with a bridge already
  // running. The real port is read back from the object when the browser connects.
  o.porta = 0;
  IntegracaoNavegador ponte(*store, o);
  GanchosDaIntegracaoNavegador &gi = ganchosDaIntegracaoNavegador();
  // Declared after the bridge, so it is destroyed first and empties the global hooks while the
  // bridge they refer to still exists.
  struct Solta {
    ~Solta() { ganchosDaIntegracaoNavegador() = GanchosDaIntegracaoNavegador(); }
  } solta;
  gi = GanchosDaIntegracaoNavegador();
  gi.ponte = [&]() -> IntegracaoNavegador & { return ponte; };
  QStringList copiados, pastasAbertas, programas;
  gi.copiar = [&](QString t) { copiados << t; };
  gi.abrirPasta = [&](QString p) {
    pastasAbertas << p;
    return true;
  };
  gi.abrirPrograma = [&](QString programa, QStringList args) {
    programas << programa + u' ' + args.join(u' ');
    return true;
  };
  // Finds one browser and not the other, so the same test sees both the whole preparation and its
  // refusal.
  gi.localizarNavegador = [](QString qual) -> QCoro::Task<std::optional<QString>> {
    co_return qual == u"chrome" ? std::optional<QString>(QStringLiteral("/opt/chrome/chrome")) : std::nullopt;
  };
  ServicosDosAjustes::instance().ganchos.paginas.navegadores = [] {
    return QStringLiteral("qrc:/qt/qml/Vexora/Navegador/IntegracaoNavegadorPage.qml");
  };

  abrir(QStringLiteral("ajustes-navegadores"));
  ASSERT_TRUE(esperarItem(QStringLiteral("IntegracaoNavegadorPage")));
  // Opening the page is what starts the bridge, with the switch showing it as active.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ponte.ouvindo(); }, 5000));
  EXPECT_TRUE(item(QStringLiteral("integracao-ativa"))->property("checked").toBool());
  EXPECT_EQ(nomeAcessivel(QStringLiteral("chip-Google Chrome")), QStringLiteral("Google Chrome"));

  // Chrome: the files copied out, the folder on the clipboard and opened,
  // then the browser's extensions page. Edge is not installed here.
  const QString pasta = QDir(pastas.suporte).filePath(QStringLiteral("extensao-navegador"));
  ASSERT_TRUE(apertar(QStringLiteral("preparar-chrome")));
  // Starting the browser is the last of the steps, so the copied path and the opened folder can be
  // compared right after it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !programas.isEmpty(); }, 5000));
  EXPECT_EQ(programas, QStringList{QStringLiteral("/opt/chrome/chrome chrome://extensions")});
  // The clipboard gets the path as the system writes it, for the person to paste, while the hook
  // that opens the folder gets the plain one.
  EXPECT_EQ(copiados, QStringList{QDir::toNativeSeparators(pasta)});
  EXPECT_EQ(pastasAbertas, QStringList{pasta});
  // Each file of the extension must have arrived with some content; a copy that is empty would not
  // load in the browser.
  for (const QString &rel : EstadoDaIntegracaoNavegador::arquivosDaExtensao())
    EXPECT_TRUE(QFileInfo(QDir(pasta).filePath(rel)).size() > 0) << rel.toStdString();
  ASSERT_TRUE(apertar(QStringLiteral("preparar-edge")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("erroDaIntegracao")); }, 5000));
  EXPECT_TRUE(textoDe(QStringLiteral("erroDaIntegracao")).contains(QStringLiteral("não achei o Microsoft Edge instalado")));
  // The missing browser gives an error and starts nothing, so the count stays at the one program
  // from before.
  EXPECT_EQ(programas.size(), 1);

  // A code, and a browser that pairs with it and greets.
  ASSERT_TRUE(apertar(QStringLiteral("gerar-codigo")));
  ASSERT_TRUE(esperarItem(QStringLiteral("codigoDePareamento")));
  const QString codigo = textoDe(QStringLiteral("codigoDePareamento"));
  EXPECT_EQ(codigo.size(), 6);
  // The origin given here is that of an extension. The bridge sees it when the connection is
  // opened.
  QWebSocket par(QStringLiteral("chrome-extension://abcdefghijklmnopabcdefghijklmnop"));
  QList<Json> recebidos;
  // Keeps the messages that can be read as JSON, in their order; the checks below look at the last
  // one.
  QObject::connect(&par, &QWebSocket::textMessageReceived, [&](const QString &t) {
    if (auto j = json::ler(t)) recebidos << *j;
  });
  par.open(QUrl(QStringLiteral("ws://127.0.0.1:") + QString::number(ponte.porta()) + QStringLiteral("/ws")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return par.state() == QAbstractSocket::ConnectedState; }, 5000));
  par.sendTextMessage(json::qtexto(Json{{"type", "pair"}, {"code", codigo.toStdString()}, {"browser", "Google Chrome"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !recebidos.isEmpty(); }, 5000));
  // The pairing with the code shown is answered with a token. The browser appears in the list
  // after it greets with that token, which is the next message.
  ASSERT_EQ(recebidos.last()["ok"], true) << recebidos.last().dump();
  par.sendTextMessage(json::qtexto(Json{{"type", "hello"}, {"token", recebidos.last()["token"]},
                                        {"browser", "Google Chrome"}, {"version", "1.0.0"}}));
  ASSERT_TRUE(esperarItem(QStringLiteral("cliente-0")));
  tela::assentar(janela);
  // The code has been used, so it is no longer shown.
  EXPECT_FALSE(item(QStringLiteral("codigoDePareamento")));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("chip-Google Chrome")), QStringLiteral("Google Chrome, conectado"));
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  foto(QStringLiteral("navegadores_conectados"));

  // A blocked site, written any way, is kept by its host and pushed.
  digitar(QStringLiteral("campoDoSite"), QStringLiteral("  HTTPS://Banco.Exemplo.com/entrar  "));
  QTest::keyClick(janela, Qt::Key_Return);
  // The scheme, the path, the spaces and the capitals are dropped, and just the host is stored.
  ASSERT_TRUE(QTest::qWaitFor([&] { return store->sitesBloqueadosNavegador() == QStringList{"banco.exemplo.com"}; }, 5000));
  // The connected browser gets the new settings without asking for them.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return recebidos.last()["type"] == "config" &&
           recebidos.last()["config"]["blocked"] == Json::array({"banco.exemplo.com"});
  }, 5000)) << recebidos.last().dump();
  ASSERT_TRUE(esperarItem(QStringLiteral("site-0")));
  EXPECT_TRUE(textoDe(QStringLiteral("campoDoSite")).isEmpty());
  ASSERT_TRUE(apertar(QStringLiteral("remover-site-0")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return store->sitesBloqueadosNavegador().isEmpty(); }, 5000));

  // Disconnecting closes the browser's socket with 1008.
  ASSERT_TRUE(apertar(QStringLiteral("desconectar-0")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return par.state() == QAbstractSocket::UnconnectedState; }, 5000));
  EXPECT_EQ(par.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("cliente-0")); }, 5000));
  // Disconnecting also forgets the token, so the browser would have to pair again.
  EXPECT_TRUE(rodar(store->tokensNavegador()).isEmpty());
  // The page goes before the bridge, a local of this test, comes to its end.
  controle.fecharPagina();
  tela::assentar(janela);
}

// The provider list: the update row over one card per profile. Each card
// says how its profile reaches its models, which is in use, its chips
// (default first, "+" the rest) and, for an official account, its tool's
// version; a failed refresh stays under its card in red.
TEST_P(TelaDosAjustes, ProvedoresEmCartoesComALinhaDeAtualizacoes) {
  // Takes the fields the cards depend on. The models are moved in, and the last argument is the
  // default one.
  const auto perfil = [](const char *id, const char *nome, const char *base, QStringList modelos, const char *padrao) {
    ProviderProfile p;
    p.id = QString::fromLatin1(id);
    p.name = QString::fromUtf8(nome);
    p.baseUrl = QString::fromLatin1(base);
    p.models = std::move(modelos);
    p.model = QString::fromLatin1(padrao);
    return p;
  };
  // An official account has no address of its own: its access and the id of its tool say how it
  // reaches the models.
  const auto oficial = [&](const char *id, const char *runtime, QStringList modelos) {
    ProviderProfile p = perfil(id, id, "", std::move(modelos), "");
    p.access = ProviderAccess::contaOficial;
    p.runtimeId = QString::fromLatin1(runtime);
    p.presetId = QStringLiteral("conta-") + p.runtimeId;
    return p;
  };
  QTcpServer fechado;
  // Listens on a free port and closes it again, which gives an address where nothing answers, so
  // the refresh at the end can fail.
  ASSERT_TRUE(fechado.listen(QHostAddress::LocalHost));
  const QByteArray semServidor = "http://127.0.0.1:" + QByteArray::number(fechado.serverPort()) + "/v1";
  fechado.close();
  ProviderProfile casa = perfil("casa", "Conta", "https://api.vexora.ia/v1", {"vexora-1"}, "vexora-1");
  // This preset makes the card show the title of the house's service and not the name given to the
  // profile.
  casa.presetId = QStringLiteral("vexora");
  ProviderProfile filtrado = perfil("propria", "Chave da empresa", "http://172.15.0.9/v1", {"a", "b", "c", "d", "e"}, "b");
  // Two of the five models are visible, which the caption has to say as 2/5.
  filtrado.modelosVisiveis = QStringList{"b", "d"};
  estado->providers = {casa,
                       oficial("codex", "codex", {"gpt-5", "gpt-5-mini"}),
                       oficial("claude", "claude", {}),
                       perfil("lan", "Servidor de casa", "http://192.168.1.20:8080/v1", {"m1", "m2", "m3", "m4", "m5", "m6"}, "m4"),
                       filtrado,
                       perfil("parado", "Parado", semServidor.constData(), {"x"}, "x")};
  // The active one is neither the first nor the last of the list, so the mark of the one in use
  // cannot be right just by position.
  rodar(estado->setActiveProvider(QStringLiteral("lan")));

  AtualizadorDeProvedores atualizador(*estado);
  // Puts the states in place directly, so no tool is run and no version is looked up.
  atualizador._por(QStringLiteral("codex"), {.instalada = QStringLiteral("0.169.0"), .ultima = QStringLiteral("0.170.0"), .disponivel = true});
  EstadoAtualizacaoProvedor claude{.instalada = QStringLiteral("2.1.328"), .ultima = QStringLiteral("2.1.358"), .disponivel = true,
                                   .erro = QStringLiteral("A atualização terminou, mas a versão continua 2.1.328.")};
  claude.passoManual = QStringLiteral("claude update");
  // With no update left to offer, this tool is not in the count, which is why the title below says
  // 1 although two tools are behind.
  claude.disponivel = false;
  atualizador._por(QStringLiteral("claude"), claude);
  // The screens reach this local object through a singleton; the guard below unlinks it before it
  // is destroyed.
  AtualizacaoDosProvedores::instance().ligar(&atualizador);
  struct Solta {
    ~Solta() { AtualizacaoDosProvedores::instance().ligar(nullptr); }
  } solta;

  abrir(QStringLiteral("ajustes"));
  ASSERT_TRUE(apertar(QStringLiteral("ajustes-desktop-Provedores")));
  ASSERT_TRUE(esperarItem(QStringLiteral("cartao-provedor-lan")));
  EXPECT_EQ(textoDe(QStringLiteral("provedores-atualizar-titulo")), QStringLiteral("Atualizações disponíveis: 1"));
  EXPECT_EQ(textoDe(QStringLiteral("provedores-botao-atualizar-todos")), QStringLiteral("Atualizar todos"));

  struct Caso { const char *id, *titulo, *estado; bool tocavel; };
  for (const Caso &c : {Caso{"casa", "Vexora", "Conectado", false}, Caso{"codex", "codex", "Conta oficial", true},
                        Caso{"lan", "Servidor de casa", "Local", true}, Caso{"propria", "Chave da empresa", "Chave própria", true},
                        Caso{"parado", "Parado", "Local", true}}) {
    const QString id = QString::fromLatin1(c.id);
    SCOPED_TRACE(c.id);
    EXPECT_EQ(textoDe(QStringLiteral("provedor-titulo-") + id), QString::fromUtf8(c.titulo));
    QQuickItem *estadoDoCartao = item(QStringLiteral("provedor-estado-") + id);
    ASSERT_TRUE(estadoDoCartao);
    EXPECT_EQ(estadoDoCartao->property("rotulo").toString(), QString::fromUtf8(c.estado));
    EXPECT_EQ(item(QStringLiteral("provedor-configurar-") + id) != nullptr, c.tocavel);
  }
  EXPECT_TRUE(item(QStringLiteral("provedor-em-uso-lan")));
  EXPECT_FALSE(item(QStringLiteral("provedor-em-uso-codex")));
  // Six models, "m4" the default: its chip first, three more and "+2".
  QStringList fichas;
  // Walks through this card's chips alone and cuts the 15 characters of the prefix. The visible
  // ones are compared in order.
  tela::cadaObjeto(item(QStringLiteral("provedor-fichas-lan")), [&](QObject *o) {
    if (o->objectName().startsWith(u"provedor-ficha-") && tela::visivel(qobject_cast<QQuickItem *>(o)))
      fichas << o->objectName().mid(15);
  });
  EXPECT_EQ(fichas, (QStringList{"m4", "m1", "m2", "m3"}));
  // Six models less the four chips shown leave two for the last chip.
  EXPECT_EQ(item(QStringLiteral("provedor-alem-lan"))->property("visible").toBool(), true);
  EXPECT_EQ(textoDe(QStringLiteral("provedor-legenda-propria")), QStringLiteral("Modelos ativos · 2/5"));
  EXPECT_EQ(textoDe(QStringLiteral("provedor-legenda-claude")), QStringLiteral("Nenhum modelo carregado ainda."));

  // The compact version blocks: Codex has an update, Claude's failed and
  // left its manual step, which is copied as it is.
  EXPECT_EQ(textoDe(QStringLiteral("provedor-versao-codex")), QStringLiteral("Codex 0.169.0"));
  EXPECT_EQ(item(QStringLiteral("provedor-selo-atualizacao-codex"))->property("rotulo").toString(),
            QStringLiteral("Atualização disponível · 0.170.0"));
  EXPECT_TRUE(item(QStringLiteral("provedor-atualizar-cli-codex")));
  EXPECT_EQ(textoDe(QStringLiteral("provedor-erro-claude")), QStringLiteral("A atualização terminou, mas a versão continua 2.1.328."));
  EXPECT_FALSE(item(QStringLiteral("provedor-atualizar-cli-claude")));
  // Emptied first, so that the text found afterwards comes from the button.
  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(apertar(QStringLiteral("passo-manual-copiar")));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("claude update"));
  foto(QStringLiteral("provedores"));
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();

  // An update's line while it runs replaces its button; the row is busy.
  atualizador._por(QStringLiteral("codex"), atualizador.estadoDe(QStringLiteral("codex")).copiar(
                                                {.atualizando = true, .linha = QStringLiteral("added 1 package in 2s")}));
  // The line of the running tool takes the place of the button to update, and the button for all
  // is gone too, so a second run cannot be started from here.
  ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("provedor-linha-codex")) == u"added 1 package in 2s"; }, 3000));
  EXPECT_FALSE(item(QStringLiteral("provedor-atualizar-cli-codex")));
  EXPECT_FALSE(item(QStringLiteral("provedores-botao-atualizar-todos")));
  foto(QStringLiteral("provedores_atualizando"));
  // Ends the update: the installed version equals the latest, and the title goes back to saying
  // that all is up to date.
  atualizador._por(QStringLiteral("codex"), {.instalada = QStringLiteral("0.170.0"), .ultima = QStringLiteral("0.170.0")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("provedores-atualizar-titulo")) == u"Provedores da sua conta em dia"; }, 3000));
  EXPECT_EQ(textoDe(QStringLiteral("provedores-botao-atualizar-todos")), QStringLiteral("Conferir"));

  // A refresh that cannot reach its server says so under its card.
  ASSERT_TRUE(apertar(QStringLiteral("provedor-atualizar-parado")));
  // Nothing listens on that port, so the refresh fails and the reason has to appear under this
  // card.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !textoDe(QStringLiteral("provedor-erro-modelos-parado")).isEmpty(); }, 15000));
  // Once it has failed the button works again, so the person can try once more.
  EXPECT_TRUE(item(QStringLiteral("provedor-atualizar-parado"))->isEnabled());

  // The switch off is stored and starts nothing.
  ASSERT_TRUE(apertar(QStringLiteral("provedores-atualizar-auto")));
  // Reads with true as the default, so the wait ends when the switch has really been written as
  // off.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !store->lerBool(QStringLiteral("provedores_atualizar_auto"), true); }, 3000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("provedores-atualizar-auto"))->property("checked").toBool(); }, 3000));
  EXPECT_FALSE(atualizador.conferindo);

  // A card opens its provider's page; the house provider's opens nothing.
  ASSERT_TRUE(clicar(QStringLiteral("provedor-configurar-lan")));
  // The page that opens is closed again before the local updater is unlinked.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tela::achar(janela, QStringLiteral("ProviderPage")) != nullptr; }, 5000));
  controle.fecharPagina();
  tela::assentar(janela);
}

// Each test of the fixture runs twice, once per theme. The words are the ones that modo() returns,
// and "escuro" is the one SetUp compares with.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDosAjustes, ::testing::Values("claro", "escuro"));
