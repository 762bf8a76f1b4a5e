// The hooks page as a person reaches it: from the settings hub in the
// program's own root composition, over a real store, database and hook
// catalogue file, with the catalogue's own event bus.
#include "core/conversa/app_state.h"
#include "core/extensoes/catalogo_hooks_vexora.h"
#include "core/extensoes/catalogo_plugins_vexora.h"
#include "core/extensoes/mcp.h"
#include "core/ferramentas/permissoes.h"
#include "ui/extensoes/automacoes_vexora_page.h"
#include "data/banco/db.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "ui/extensoes/par_da_loja.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/extensoes/servicos_das_extensoes.h"
#include "ui/modulos_qml.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/raiz_na_tela.h"
#include "ui/zade/servicos_do_zade.h"

#include <QAccessible>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QInputMethodEvent>
#include <QQmlApplicationEngine>
#include <gtest/gtest.h>

namespace {

// Drives the hooks and plugins page through the real root window. SetUp builds the store,
// database, catalogues and MCP registry over test folders, hands them to the interface through the
// callbacks of three service singletons, and opens the window last. The tests then click, type and
// press keys on items found by object name, and compare what the page shows with what the
// catalogues and the bus hold. Saves finish asynchronously, so results are mostly awaited rather
// than read straight after a click. TearDown detaches the singletons before the objects behind
// them are destroyed.
class TelaDosHooks : public ComPastas, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    // The catalogue is built on the fixture's own bus, so a test can read bus.hooks() to see which
    // hooks are really in force, apart from what the file or the page says.
    catalogo = std::make_unique<CatalogoHooksVexora>(bus, suporte(QStringLiteral("hooks/catalogo.json")));
    permissoes = std::make_unique<Permissoes>(*store);
    permissoes->carregar();
    mcp = std::make_unique<Mcp>(*store, *permissoes);
    // An empty callback replaces the registry's own, so that step does nothing during these tests.
    mcp->gravarRetrato = [](QString) {};
    // The plugin catalogue gets a raw pointer to the registry: installing a plugin adds servers
    // there, and mcp must outlive plugins.
    plugins = std::make_unique<CatalogoPluginsVexora>(suporte(QStringLiteral("plugins/catalogo.json")), mcp.get());

    // These callbacks are kept and put back in TearDown, while the other two singletons are simply
    // reset to their defaults. Starting from a fresh value keeps settings of earlier tests out of
    // this one.
    _zade = ServicosDoZade::instance().ganchos;
    ServicosDoZade::instance().ganchos = GanchosDoZade();
    ServicosDoZade::instance().ganchos.estado.configurado = [] { return true; };
    GanchosDosAjustes &g = ServicosDosAjustes::instance().ganchos;
    g = GanchosDosAjustes();
    // The explicit reference return type matters: without it the lambda would deduce a plain
    // AppState and try to return a copy. The pointer is followed at call time, through this.
    g.estado = [this]() -> AppState & { return *estado; };
    g.paginas.automacoes = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Extensoes/AutomacoesVexoraPage.qml"); };
    GanchosDasExtensoes &x = ServicosDasExtensoes::instance().ganchos;
    x = GanchosDasExtensoes();
    x.estado = [this]() -> AppState & { return *estado; };
    x.hooks = [this]() -> CatalogoHooksVexora & { return *catalogo; };
    x.mcp = [this]() -> Mcp & { return *mcp; };
    x.plugins = [this]() -> CatalogoPluginsVexora & { return *plugins; };
    // Stands in for the file picker and ignores its argument. It answers with the list as it is at
    // that moment, so a test must fill arquivosEscolhidos before clicking.
    x.escolherArquivos = [this](QString) -> QCoro::Task<QStringList> { co_return arquivosEscolhidos; };

    // Opened after every callback is in place, because loading the interface may already call
    // them. If this fails, the test body is skipped but TearDown still runs.
    janela = tela::abrirRaiz(motor, controle, avisos, QSize(1100, 760), modo());
    ASSERT_TRUE(janela);
  }
  void TearDown() override {
    // Any message collected in avisos during the test fails it, even when all its own checks
    // passed.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    controle.fecharPagina();
    tela::assentar(janela);
    motor.deleteLater();
    ControleDaTela::instalar(nullptr);
    // The callbacks set in SetUp capture this. They are replaced here, while the fixture is still
    // alive, so none is left pointing at a destroyed one.
    ServicosDoZade::instance().ganchos = _zade;
    ServicosDosAjustes::instance().ganchos = GanchosDosAjustes();
    ServicosDasExtensoes::instance().ganchos = GanchosDasExtensoes();
    // Connections are closed and pending store writes awaited before the base class tears down the
    // folders. The null checks cover a SetUp that stopped early.
    if (mcp) rodar(mcp->fecharTodos());
    if (store) rodar(store->gravado());
    ComPastas::TearDown();
  }

  QString modo() const { return QString::fromLatin1(GetParam()); }
  // Gives null when nothing matches, which the tests also use to assert that something is not on
  // the page.
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  // Returns as soon as the item appears and runs the event loop meanwhile; false means it was
  // still missing after ms milliseconds.
  bool esperarItem(const QString &nome, int ms = 5000) {
    return QTest::qWaitFor([&] { return item(nome) != nullptr; }, ms);
  }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  // A missing item and an item with empty text both give an empty string, so an isEmpty() check on
  // its own does not prove the item is there.
  QString textoDe(const QString &nome) { return item(nome) ? item(nome)->property("text").toString() : QString(); }
  void foto(const QString &nome) { tela::foto(janela, QStringLiteral("hooks_") + nome + u'_' + modo()); }
  // Enters text as an input method commit, not as single key presses. The ASSERT leaves only this
  // helper when the field is missing; the calling test goes on.
  void digitar(const QString &nome, const QString &texto) {
    QQuickItem *campo = item(nome);
    ASSERT_TRUE(campo) << nome.toStdString();
    campo->forceActiveFocus();
    // With everything selected, the committed text replaces the old content instead of being
    // inserted into it.
    QMetaObject::invokeMethod(campo, "selectAll");
    QInputMethodEvent escrita;
    escrita.setCommitString(texto);
    QCoreApplication::sendEvent(campo, &escrita);
    tela::assentar(janela);
  }
  // Looks for the toast's text inside the page, not in the whole window. No page or no toast gives
  // an empty string.
  QString barra() {
    QObject *p = tela::achar(janela, QStringLiteral("AutomacoesVexoraPage"));
    QObject *t = p ? tela::achar(p, QStringLiteral("textoDaBarra")) : nullptr;
    return t ? t->property("text").toString() : QString();
  }
  // Needs the exact text, and would accept a toast that is already showing. Within each test the
  // awaited texts differ, so an earlier toast cannot satisfy a later wait.
  bool esperarBarra(const QString &texto) {
    return QTest::qWaitFor([&] { return barra() == texto; }, 10000);
  }
  void abrir() {
    controle.abrirPagina(QStringLiteral("ajustes-automacoes"));
    ASSERT_TRUE(esperarItem(QStringLiteral("AutomacoesVexoraPage")));
    tela::assentar(janela);
  }
  // A dialog that does not exist and one that is hidden both count as closed.
  bool dialogoAberto() {
    QObject *d = tela::achar(janela, QStringLiteral("hook-dialogo"));
    return d && d->property("visible").toBool();
  }
  void abrirDialogo() {
    ASSERT_TRUE(clicar(QStringLiteral("hooks-novo")));
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("hook-dialogo")));
    tela::assentar(janela);
  }
  // Setting currentIndex from code does not emit activated, which a ComboBox sends only for a
  // choice made by the user. It is invoked by hand so that the page's handler runs too.
  void escolherAcao(int i) {
    QQuickItem *l = item(QStringLiteral("hook-acao"));
    ASSERT_TRUE(l);
    l->setProperty("currentIndex", i);
    QMetaObject::invokeMethod(l, "activated", Q_ARG(int, i));
    tela::assentar(janela);
  }
  // False both for a disabled button and for a missing one, so a false result alone does not show
  // that the dialog is open.
  bool criarHabilitado() { return item(QStringLiteral("hook-criar")) && item(QStringLiteral("hook-criar"))->isEnabled(); }

  // Members are destroyed in reverse order of declaration: plugins goes before the mcp it points
  // to, and catalogo before its bus. Keep that order when adding members.
  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  EventosVexora bus;
  std::unique_ptr<CatalogoHooksVexora> catalogo;
  std::unique_ptr<Permissoes> permissoes;
  std::unique_ptr<Mcp> mcp;
  std::unique_ptr<CatalogoPluginsVexora> plugins;
  QStringList arquivosEscolhidos;
  ControleDaTela controle{false};
  QQmlApplicationEngine motor;
  QQuickWindow *janela = nullptr;
  QStringList avisos;

private:
  GanchosDoZade _zade;
};

} // namespace

// From an empty page: the dialog enables "Criar" once an identifier and an
// event are there, in either order; the hook lands switched off; its switch
// puts it on the bus at once; removing asks nothing.
TEST_P(TelaDosHooks, CriaLigaERemoveUmHook) {
  abrir();
  EXPECT_EQ(textoDe(QStringLiteral("hooks-vazio")), QStringLiteral("Nenhum hook ainda."));
  foto(QStringLiteral("vazia"));
  abrirDialogo();
  EXPECT_FALSE(criarHabilitado());
  // The chips read as words, not as the stored names.
  EXPECT_EQ(textoDe(QStringLiteral("hook-evento-tarefaConcluida")), QStringLiteral("Tarefa concluída"));
  // An event without an identifier is only half of what the button needs, so it stays disabled.
  ASSERT_TRUE(clicar(QStringLiteral("hook-evento-tarefaConcluida")));
  EXPECT_FALSE(criarHabilitado());
  // The spaces around the identifier are deliberate: the toast and the object names below expect
  // "aviso-de-falha" without them.
  digitar(QStringLiteral("hook-id"), QStringLiteral("  aviso-de-falha "));
  EXPECT_TRUE(criarHabilitado());
  // A second click on a chip unselects it. That leaves an identifier without an event, the other
  // half of the condition, and keeps this event out of the summary checked later.
  ASSERT_TRUE(clicar(QStringLiteral("hook-evento-tarefaConcluida")));
  EXPECT_FALSE(criarHabilitado());
  ASSERT_TRUE(clicar(QStringLiteral("hook-evento-falhaFerramenta")));
  ASSERT_TRUE(clicar(QStringLiteral("hook-evento-tarefaFalhou")));
  digitar(QStringLiteral("hook-campo"), QStringLiteral("O agente parou"));
  foto(QStringLiteral("dialogo"));
  ASSERT_TRUE(clicar(QStringLiteral("hook-criar")));
  EXPECT_TRUE(esperarBarra(QStringLiteral("Hook criado (desligado): aviso-de-falha")));
  ASSERT_TRUE(esperarItem(QStringLiteral("hook-aviso-de-falha")));
  EXPECT_EQ(textoDe(QStringLiteral("hook-resumo-aviso-de-falha")), QStringLiteral("Aviso · Falha de ferramenta, Tarefa falhou"));
  ASSERT_EQ(catalogo->itens().size(), 1);
  // For the notice action, the dialog's free field is stored under the key "texto".
  EXPECT_EQ(catalogo->itens()[0].config("texto"), QStringLiteral("O agente parou"));
  EXPECT_FALSE(catalogo->itens()[0].habilitado);
  // The hook is in the catalogue but not on the bus, since only a hook that is switched on belongs
  // there.
  EXPECT_TRUE(bus.hooks().isEmpty());
  EXPECT_FALSE(item(QStringLiteral("hooks-vazio")));

  ASSERT_TRUE(clicar(QStringLiteral("hook-chave-aviso-de-falha")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return bus.hooks().size() == 1; }, 5000));
  EXPECT_TRUE(item(QStringLiteral("hook-chave-aviso-de-falha"))->property("checked").toBool());
  foto(QStringLiteral("lista"));
  ASSERT_TRUE(clicar(QStringLiteral("hook-remover-aviso-de-falha")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return catalogo->itens().isEmpty(); }, 5000));
  // The hook was on when it was removed, so removal has to take it off the bus as well as out of
  // the catalogue.
  EXPECT_TRUE(bus.hooks().isEmpty());
  EXPECT_TRUE(esperarItem(QStringLiteral("hooks-vazio")));
}

// The catalogue's refusals are the page's toast, and the dialog opens each
// time as new.
TEST_P(TelaDosHooks, RecusasViramAvisoEODialogoVoltaLimpo) {
  abrir();
  // Here acao is the position in the action drop-down: 0 for a notice, 1 for a command, 2 for
  // HTTP. In the last two cases the identifier is accepted, so the refusal comes from the field's
  // content.
  const struct {
    int acao;
    const char *id, *campo, *aviso;
  } casos[] = {
      {0, "Aviso", "", "ID de hook inválido."},
      {2, "web", "http://exemplo.com/h", "Hook de HTTP exige uma URL https."},
      {1, "cmd", "   ", "Hook de comando precisa de um comando."},
  };
  for (const auto &c : casos) {
    abrirDialogo();
    // On the second and third passes these checks prove the reset: the pass before left its own
    // identifier and a chosen event behind, and the second pass also left index 2 in the
    // drop-down.
    EXPECT_EQ(item(QStringLiteral("hook-acao"))->property("currentIndex").toInt(), 0);
    EXPECT_TRUE(textoDe(QStringLiteral("hook-id")).isEmpty());
    EXPECT_TRUE(textoDe(QStringLiteral("hook-campo")).isEmpty());
    EXPECT_FALSE(item(QStringLiteral("hook-evento-teste"))->property("checked").toBool());
    escolherAcao(c.acao);
    digitar(QStringLiteral("hook-id"), QString::fromUtf8(c.id));
    digitar(QStringLiteral("hook-campo"), QString::fromUtf8(c.campo));
    ASSERT_TRUE(clicar(QStringLiteral("hook-evento-teste")));
    // The button is enabled even for a command of three spaces: the dialog asks only for an
    // identifier and an event, and the catalogue judges the rest.
    ASSERT_TRUE(clicar(QStringLiteral("hook-criar")));
    EXPECT_TRUE(esperarBarra(QString::fromUtf8(c.aviso))) << barra().toStdString();
    // A refusal closes the dialog too. The wait keeps the next pass from taking the closing dialog
    // for a newly opened one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogoAberto(); }, 3000));
  }
  EXPECT_TRUE(catalogo->itens().isEmpty());
}

// A hook saved elsewhere shows up while the page is open; one of an action
// that cannot be saved here reads by its label.
TEST_P(TelaDosHooks, MudancasDeForaAparecem) {
  abrir();
  HookVexora h;
  h.id = QStringLiteral("de-outra-tela");
  h.eventos = {TipoEventoVexora::compactacao};
  // Saved straight into the catalogue without touching the page, so the row can appear only if the
  // page follows the catalogue's changes.
  rodar(catalogo->salvar(h));
  EXPECT_TRUE(esperarItem(QStringLiteral("hook-de-outra-tela")));
  // Read from a file written by hand, where such actions can stand.
  QFile f(catalogo->_arquivo());
  // Truncating drops the hook saved above. After the reload the catalogue holds only the two
  // written here, hence the last check of this test.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(R"({"schema":"vexora.hooks.v1","hooks":[
    {"id":"do-agente","eventos":["checkpoint","teste"],"acao":"agente","habilitado":false},
    {"id":"de-mcp","eventos":["teste"],"acao":"mcp","habilitado":false}]})");
  // Closing flushes the buffered text to disk, so carregar() reads the whole file.
  f.close();
  rodar(catalogo->carregar());
  ASSERT_TRUE(esperarItem(QStringLiteral("hook-do-agente")));
  // Stored names become labels, in the file's order: "checkpoint" reads "Ponto de desfazer" and
  // "teste" reads "Teste rodado".
  EXPECT_EQ(textoDe(QStringLiteral("hook-resumo-do-agente")), QStringLiteral("Agente · Ponto de desfazer, Teste rodado"));
  EXPECT_EQ(textoDe(QStringLiteral("hook-resumo-de-mcp")), QStringLiteral("MCP · Teste rodado"));
  EXPECT_FALSE(item(QStringLiteral("hook-de-outra-tela")));
}

// Keyboard and screen reader: every control is named and pressable, Tab
// walks the dialog in reading order, Escape closes it.
TEST_P(TelaDosHooks, TecladoELeitorDeTela) {
  abrir();
  abrirDialogo();
  // Opening the dialog already puts the focus on the identifier, which is where the Tab walk
  // starts.
  EXPECT_TRUE(item(QStringLiteral("hook-id"))->hasActiveFocus());
  QTest::keyClick(janela, Qt::Key_Tab);
  tela::assentar(janela);
  EXPECT_TRUE(item(QStringLiteral("hook-acao"))->hasActiveFocus());
  QTest::keyClick(janela, Qt::Key_Tab);
  tela::assentar(janela);
  EXPECT_TRUE(item(QStringLiteral("hook-campo"))->hasActiveFocus());
  QStringList faltas;
  // Visits the whole window, page and dialog alike, and gathers every failing control so that one
  // run reports them all. Objects that are not items arrive as null after the cast, so the
  // visibility test must come before any use of i.
  tela::cadaObjeto(janela, [&](QObject *o) {
    auto *i = qobject_cast<QQuickItem *>(o);
    if (!tela::visivel(i) || i->opacity() == 0) return;
    // Types are matched by class name because these Qt Quick classes are not in the public
    // headers; inherits() also accepts types derived from them.
    if (!i->inherits("QQuickAbstractButton") && !i->inherits("QQuickTextField")) return;
    // A drop-down's text is its face; the box itself carries the name.
    if (i->parentItem() && i->parentItem()->inherits("QQuickComboBox")) return;
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(i);
    const QString nome = a ? a->text(QAccessible::Name) : QString();
    // A control without an accessible interface has an empty name and is reported here, so the
    // branch below can use a without a null check. That branch accepts a toggle action in place of
    // a press.
    if (nome.trimmed().isEmpty()) faltas << i->objectName() + QStringLiteral(": sem nome");
    else if (i->inherits("QQuickAbstractButton") &&
             (!a->actionInterface() ||
              (!a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()) &&
               !a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()))))
      faltas << i->objectName() + QStringLiteral(": sem ação");
  });
  EXPECT_TRUE(faltas.isEmpty()) << faltas.join(u'\n').toStdString();
  // A chip pressed by the screen reader is chosen like a click.
  QAccessibleInterface *ficha = QAccessible::queryAccessibleInterface(item(QStringLiteral("hook-evento-checkpoint")));
  ASSERT_TRUE(ficha && ficha->actionInterface());
  ficha->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  tela::assentar(janela);
  EXPECT_TRUE(item(QStringLiteral("hook-evento-checkpoint"))->property("checked").toBool());
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogoAberto(); }, 3000));
  // Escape must close just the dialog and leave the page behind it open.
  EXPECT_TRUE(item(QStringLiteral("AutomacoesVexoraPage")));
}

namespace {

// Builds a manifest with one server and one hook; only id and name vary. A component of type mcp
// refers to a server by its slug, so the two must change together. The manifest says "habilitado":
// true, yet the tests expect the plugin to be installed switched off.
Json manifestoDaTela(const char *id, const char *nome) {
  Json j = Json::parse(R"({"schema":"vexora.plugin.v1","versao":"1.0.0","origem":"externo","autor":"Ana",
    "descricao":"Busca na web pelo servidor do kit.","permissoes":["rede_externa"],
    "mcp_servidores":[{"slug":"busca-kit","nome":"Busca do kit","url":"https://mcp.exemplo.com/busca"}],
    "componentes":[{"tipo":"mcp","id":"busca-kit"},{"tipo":"hook","id":"aviso-do-kit"}],"habilitado":true})");
  j["id"] = id;
  j["nome"] = nome;
  return j;
}


} // namespace

// The store lists the service's catalogue; a card installs through the
// review, switched off with its servers added off, and then reads
// "instalado"; a manifest by plain http link is refused, one by https link
// installs the same way; switching it on with its hook missing says so;
// removal keeps its servers.
TEST_P(TelaDosHooks, LojaRevisaoELigarUmPlugin) {
  ParDaLoja par;
  ASSERT_TRUE(par.iniciar());
  // Each entry of the store's list wraps its manifest under the key "manifesto".
  par.publicar(QStringLiteral("catalogo.json"),
               Json::array({Json{{"manifesto", manifestoDaTela("kit-web", "Kit Web")}},
                            Json{{"manifesto", manifestoDaTela("kit-dados", "Kit de Dados")}}}));
  // The kit's hook exists when it is installed.
  HookVexora h;
  h.id = QStringLiteral("aviso-do-kit");
  h.eventos = {TipoEventoVexora::teste};
  rodar(catalogo->salvar(h));
  abrir();
  EXPECT_EQ(textoDe(QStringLiteral("plugins-vazio")), QStringLiteral("Nenhum plugin instalado."));
  // The page's own state object is reached through its property, so that the store's source can be
  // set to the test server. This has to happen before the store is opened, which is when the list
  // is wanted.
  auto *vm = item(QStringLiteral("AutomacoesVexoraPage"))->property("estado").value<AutomacoesVexoraState *>();
  ASSERT_TRUE(vm);
  vm->acoes()->fonteDaLoja = par.url(QStringLiteral("catalogo.json"));
  ASSERT_TRUE(clicar(QStringLiteral("plugins-loja")));
  ASSERT_TRUE(esperarItem(QStringLiteral("loja-instalar-kit-web"), 20000));
  foto(QStringLiteral("loja"));
  ASSERT_TRUE(clicar(QStringLiteral("loja-instalar-kit-web")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("plugin-ficha")));
  tela::assentar(janela);
  EXPECT_EQ(textoDe(QStringLiteral("plugin-ficha-de")), QStringLiteral("De: Ana · 1.0.0"));
  // The permissions by the gates' names, not their keys.
  EXPECT_EQ(textoDe(QStringLiteral("plugin-ficha-permissoes")), QStringLiteral("Rede externa em tarefas"));
  foto(QStringLiteral("revisao"));
  ASSERT_TRUE(clicar(QStringLiteral("plugin-ficha-instalar")));
  EXPECT_TRUE(esperarBarra(QStringLiteral("Instalado (desligado): Kit Web")));
  // Only the installed card changes; the other one still offers its install button.
  ASSERT_TRUE(esperarItem(QStringLiteral("loja-instalado-kit-web")));
  EXPECT_TRUE(item(QStringLiteral("loja-instalar-kit-dados")));
  ASSERT_EQ(plugins->itens().size(), 1);
  EXPECT_FALSE(plugins->itens()[0].habilitado);
  ASSERT_TRUE(mcp->porSlug(QStringLiteral("busca-kit")));
  EXPECT_FALSE(mcp->porSlug(QStringLiteral("busca-kit"))->ligado);

  // A plain http link is refused before any network access.
  ASSERT_TRUE(clicar(QStringLiteral("loja-link")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("plugin-link")));
  digitar(QStringLiteral("plugin-link-endereco"), QStringLiteral("http://127.0.0.1:1/kit.json"));
  ASSERT_TRUE(clicar(QStringLiteral("plugin-link-continuar")));
  EXPECT_TRUE(esperarBarra(QStringLiteral("Informe um endereço HTTPS de manifesto.")));
  // By an https link: reviewed, then installed off with its server off.
  Json porLink = manifestoDaTela("kit-link", "Kit do Link");
  // The slug "busca-kit" is already registered by the first plugin, so this one brings its own,
  // changed both in the server and in the component that names it. Its hook component stays the
  // same and still exists.
  porLink["mcp_servidores"][0]["slug"] = "busca-link";
  porLink["componentes"][0]["id"] = "busca-link";
  par.publicar(QStringLiteral("kit-link.json"), porLink);
  ASSERT_TRUE(clicar(QStringLiteral("loja-link")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("plugin-link")));
  digitar(QStringLiteral("plugin-link-endereco"), par.url(QStringLiteral("kit-link.json")));
  ASSERT_TRUE(clicar(QStringLiteral("plugin-link-continuar")));
  // The review dialog is the same object used for the first plugin, so being open is not enough:
  // the title shows that the linked manifest has been loaded.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QObject *f = tela::achar(janela, QStringLiteral("plugin-ficha"));
    return f && f->property("opened").toBool() && f->property("title").toString() == u"Kit do Link";
  }, 20000));
  tela::assentar(janela);
  ASSERT_TRUE(clicar(QStringLiteral("plugin-ficha-instalar")));
  EXPECT_TRUE(esperarBarra(QStringLiteral("Instalado (desligado): Kit do Link")));
  ASSERT_EQ(plugins->itens().size(), 2);
  // Plugins stand in order of installation: kit-web at 0, kit-link at 1. The wait for the switch
  // further down relies on index 0.
  EXPECT_FALSE(plugins->itens()[1].habilitado);
  ASSERT_TRUE(mcp->porSlug(QStringLiteral("busca-link")));
  EXPECT_FALSE(mcp->porSlug(QStringLiteral("busca-link"))->ligado);

  ASSERT_TRUE(clicar(QStringLiteral("loja-voltar")));
  ASSERT_TRUE(esperarItem(QStringLiteral("plugin-kit-web")));
  EXPECT_EQ(textoDe(QStringLiteral("plugin-componentes-kit-web")), QStringLiteral("MCP: busca-kit, Hook: aviso-do-kit"));
  foto(QStringLiteral("plugins"));
  // Its hook removed since, switching it on is refused until it is back.
  rodar(catalogo->remover(h.id));
  ASSERT_TRUE(clicar(QStringLiteral("plugin-chave-kit-web")));
  EXPECT_TRUE(esperarBarra(QStringLiteral("Componente não encontrado: hook:aviso-do-kit.")));
  // After the refusal the switch has to fall back to off, matching the catalogue rather than the
  // click.
  EXPECT_FALSE(item(QStringLiteral("plugin-chave-kit-web"))->property("checked").toBool());
  rodar(catalogo->salvar(h));
  ASSERT_TRUE(clicar(QStringLiteral("plugin-chave-kit-web")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return plugins->itens()[0].habilitado; }, 5000));
  ASSERT_TRUE(clicar(QStringLiteral("plugin-remover-kit-web")));
  // The plugin installed by link remains, so the count goes from 2 to 1, not to 0.
  ASSERT_TRUE(QTest::qWaitFor([&] { return plugins->itens().size() == 1; }, 5000));
  EXPECT_TRUE(mcp->porSlug(QStringLiteral("busca-kit")));
}

// A file chosen in the picker installs without review, switched off; a
// file whose manifest names a skill is refused for it.
TEST_P(TelaDosHooks, InstalaDeUmArquivo) {
  QTemporaryDir dir;
  Json comHabilidade = manifestoDaTela("kit-skill", "Kit Skill");
  // No skill called "resumir" is set up in this test, and the server list is emptied, so the skill
  // is the one component that can be refused.
  comHabilidade["componentes"] = Json::parse(R"([{"tipo":"habilidade","id":"resumir"}])");
  comHabilidade["mcp_servidores"] = Json::array();
  Json bom = manifestoDaTela("kit-arquivo", "Kit do Arquivo");
  // The hook component is left out because this test saves no hook. The server that remains is
  // brought by the manifest itself.
  bom["componentes"] = Json::parse(R"([{"tipo":"mcp","id":"busca-kit"}])");
  // Each file closes when f leaves scope at the end of its pass, so both are fully written before
  // the page reads them.
  for (const auto &[nome, j] : {std::pair{"skill.json", comHabilidade}, std::pair{"bom.json", bom}}) {
    QFile f(dir.filePath(QString::fromUtf8(nome)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(j.dump()));
  }
  abrir();
  arquivosEscolhidos = {dir.filePath(QStringLiteral("skill.json"))};
  ASSERT_TRUE(clicar(QStringLiteral("plugins-arquivo")));
  EXPECT_TRUE(esperarBarra(QStringLiteral("Componente não encontrado: habilidade:resumir.")));
  arquivosEscolhidos = {dir.filePath(QStringLiteral("bom.json"))};
  ASSERT_TRUE(clicar(QStringLiteral("plugins-arquivo")));
  EXPECT_TRUE(esperarBarra(QStringLiteral("Plugin instalado (desligado): Kit do Arquivo")));
  ASSERT_TRUE(esperarItem(QStringLiteral("plugin-kit-arquivo")));
  EXPECT_FALSE(plugins->itens()[0].habilitado);
  // An empty list is what the picker gives when nothing is chosen; the click must then leave the
  // one installed plugin as it is.
  arquivosEscolhidos.clear();
  ASSERT_TRUE(clicar(QStringLiteral("plugins-arquivo")));
  EXPECT_EQ(plugins->itens().size(), 1);
}

// The values reach the tests through modo(), which picks the theme and ends each picture's name,
// as in "hooks_vazia_claro". The six tests therefore make twelve runs.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDosHooks, ::testing::Values("claro", "escuro"));
