/*
 * Points the application's shared service singletons at objects owned by the running test, and
 * drives the resulting window by object name. SetUp fills the hooks but opens no window; a test
 * then calls iniciar, which stores the skills, signs in and loads the root, so lookups, clicks and
 * typing depend on that call. The hooks hold lambdas over the fixture, so they are valid only
 * while it lives, and TearDown closes the page before it starts replacing them. Warnings gathered
 * in avisos along the way fail the test at the end.
 */
#pragma once

// The skills screens and the personalisation hub as a signed-in person
// reaches them, in the program's own root composition, with a real plugin
// catalogue.

#include "core/extensoes/catalogo_plugins_vexora.h"
#include "ui/extensoes/com_conta.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/provedores/servicos_dos_provedores.h"
#include "ui/lista/trilho_do_app.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/raiz_na_tela.h"
#include "ui/zade/servicos_do_zade.h"

#include <QInputMethodEvent>
#include <QQmlApplicationEngine>

class TelaComConta : public ComConta, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    tela::prepararGraficos();
    ComConta::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so it is checked here
    // before mcp is used.
    if (HasFatalFailure()) return;
    plugins = std::make_unique<CatalogoPluginsVexora>(suporte(QStringLiteral("plugins/catalogo.json")), mcp.get());

    ServicosDaConta::instance().ganchos = GanchosDaConta();

    ServicosDosProvedores::instance().ganchos = GanchosDosProvedores();
    ServicosDaConta::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    ServicosDosProvedores::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    // Kept so that TearDown can put back the hooks found here, where the account, provider and
    // settings services simply get defaults.
    _zade = ServicosDoZade::instance().ganchos;
    ServicosDoZade::instance().ganchos = GanchosDoZade();
    ServicosDoZade::instance().ganchos.estado.configurado = [] { return true; };
    GanchosDosAjustes &g = ServicosDosAjustes::instance().ganchos;
    g = GanchosDosAjustes();
    g.estado = [this]() -> AppState & { return *estado; };
    g.paginas.habilidades = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Extensoes/HabilidadesPage.qml"); };
    // Only the plugins hook changes here; the other hooks of this service keep what they held.
    ServicosDasExtensoes::instance().ganchos.plugins = [this]() -> CatalogoPluginsVexora & { return *plugins; };

    // The rail as the program wires it.
    GanchosDoTrilho t;
    t.destinos.personalizar = [this] {
      controle.abrirPagina(QStringLiteral("personalizar"));
      return true;
    };
    trilho = std::make_unique<TrilhoDoApp>(t);
    TrilhoDoApp::instalar(trilho.get());
  }

  // Signed in on `base` (the service's address, the stand-in's when empty),
  // with `catalogo` as the account's skills; then the root composition.
  void iniciar(const char *catalogo, QString base = {}) { iniciar(QJsonDocument::fromJson(catalogo).array(), base); }
  void iniciar(QJsonArray catalogo, QString base = {}) {
    // The skills go in before the sign-in, so whatever reads them from then on finds them.
    // Malformed JSON given to the text overload ends as an empty array, not as an error.
    servico.conexoes.habilidades = std::move(catalogo);
    entrar(base);

    janela = tela::abrirRaiz(motor, controle, avisos, QSize(1280, 860), modo());
    ASSERT_TRUE(janela);
  }

  void TearDown() override {
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    // Still null when a test never called iniciar or the root failed to open.
    if (janela) {
      controle.fecharPagina();
      tela::assentar(janela);
    }
    motor.deleteLater();
    ControleDaTela::instalar(nullptr);
    TrilhoDoApp::instalar(nullptr);
    ServicosDoZade::instance().ganchos = _zade;
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    ServicosDosProvedores::instance().ganchos = GanchosDosProvedores();
    ServicosDosAjustes::instance().ganchos = GanchosDosAjustes();
    ComConta::TearDown();
  }

  QString modo() const { return QString::fromLatin1(GetParam() ? GetParam() : "claro"); }
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  bool esperarItem(const QString &nome, int ms = 10000) {
    return QTest::qWaitFor([&] { return item(nome) != nullptr; }, ms);
  }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  QString textoDe(const QString &nome) { return item(nome) ? item(nome)->property("text").toString() : QString(); }
  QString nomeAcessivel(QObject *o) {
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(o);
    return a ? a->text(QAccessible::Name) : QString();
  }
  QString nomeAcessivel(const QString &nome) { return nomeAcessivel(item(nome)); }
  bool habilitado(const QString &nome) { return item(nome) && item(nome)->isEnabled(); }
  void digitar(const QString &nome, const QString &texto) {
    QQuickItem *campo = item(nome);
    ASSERT_TRUE(campo) << nome.toStdString();
    campo->forceActiveFocus();
    // Selecting all makes the committed text replace the old content instead of joining it.
    QMetaObject::invokeMethod(campo, "selectAll");
    QInputMethodEvent escrita;
    escrita.setCommitString(texto);
    QCoreApplication::sendEvent(campo, &escrita);
    tela::assentar(janela);
  }
  // The text of the notice of the page named `pagina`.
  QString aviso(const QString &pagina = QStringLiteral("HabilidadesPage")) {
    QObject *p = tela::achar(janela, pagina);
    QObject *t = p ? tela::achar(p, QStringLiteral("textoDaBarra")) : nullptr;
    return t ? t->property("text").toString() : QString();
  }
  bool esperarAviso(const QString &texto, const QString &pagina = QStringLiteral("HabilidadesPage")) {
    return QTest::qWaitFor([&] { return aviso(pagina) == texto; }, 10000);
  }
  // A popup that cannot be found counts as closed; one that exists must have its visible property
  // turn false within 3 seconds.
  bool fechado(const QString &popup) {
    return QTest::qWaitFor([&] {
      QObject *o = tela::achar(janela, popup);
      return !o || !o->property("visible").toBool();
    }, 3000);
  }

  std::unique_ptr<CatalogoPluginsVexora> plugins;
  std::unique_ptr<TrilhoDoApp> trilho;
  ControleDaTela controle{false};
  QQmlApplicationEngine motor;
  QQuickWindow *janela = nullptr;
  QStringList avisos;

private:
  GanchosDoZade _zade;
};
