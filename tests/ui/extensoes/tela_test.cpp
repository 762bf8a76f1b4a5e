// The skills page as a person reaches it: from the settings hub in the
// program's own root composition, over a real store and database, a fresh
// application state and MCP service, real MCP servers, the service
// stand-in's catalogue and a loopback npm registry.
#include "core/conversa/app_state.h"
#include "core/extensoes/instalador_mcp_local.h"
#include "core/extensoes/mcp.h"
#include "core/ferramentas/permissoes.h"
#include "data/banco/db.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/npm/registro_npm_falso.h"
#include "tools/servico/servico_falso.h"
#include "tools/servico/servico_da_conta.h"
#include "core/extensoes/automacoes.h"
#include "core/extensoes/sincronia_da_conta.h"
#include "core/ferramentas/catalogo_executores_externos.h"
#include <QJsonObject>
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/provedores/servicos_dos_provedores.h"
#include "ui/extensoes/habilidades_page.h"
#include "ui/extensoes/regras_mcp.h"
#include "ui/extensoes/servicos_das_extensoes.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/raiz_na_tela.h"
#include "ui/zade/servicos_do_zade.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <QInputMethodEvent>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Single quotes keep a path with spaces as one word of the command line.
QString citar(const QString &s) { return QLatin1Char('\'') + s + QLatin1Char('\''); }

// Runs the installed package's entry script with node, speaking over standard input and output.
// The path is resolved beside the test, so it does not depend on the working directory.
QString comandoEverything() {
  const QString js = QDir(aoLadoDoTeste(VEXORA_MCP_NPM))
                         .filePath(QStringLiteral("node_modules/@modelcontextprotocol/server-everything/dist/index.js"));
  return QStringLiteral("node ") + citar(js) + QStringLiteral(" stdio");
}

// The installer tests' server packed at a version.
QByteArray tarballDe(const QString &versao) {
  // Packing runs npm, so each version is built once per process and shared by later tests,
  // including the second theme's run.
  static QMap<QString, QByteArray> feitos;
  // Static as well, so the folder with the packed sources stays until the process ends and is then
  // removed.
  static QTemporaryDir raiz;
  if (feitos.contains(versao)) return feitos.value(versao);
  const QString pasta = raiz.filePath(versao);
  QDir().mkpath(pasta);
  // The dependency is written as a "file:" path to the copy already on disk, so npm takes it from
  // there instead of asking a registry for it.
  const QString sdk = QDir(aoLadoDoTeste(VEXORA_MCP_NPM)).filePath(QStringLiteral("node_modules/@modelcontextprotocol/sdk"));
  QFile pj(pasta + QStringLiteral("/package.json"));
  pj.open(QIODevice::WriteOnly);
  // The bin entry is what makes npm create node_modules/.bin/vexora-mcp-teste, the path the
  // installation test expects. Both arguments go into one arg call, so a percent sign in the path
  // is not taken for a placeholder.
  pj.write(QStringLiteral(R"({"name":"vexora-mcp-teste","version":"%1","type":"module","bin":{"vexora-mcp-teste":"servidor.mjs"},)"
                          R"("dependencies":{"@modelcontextprotocol/sdk":"file:%2"}})")
               .arg(versao, sdk)
               .toUtf8());
  // Closing flushes the text to disk before npm reads it.
  pj.close();
  QFile::copy(QDir(aoLadoDoTeste(VEXORA_MCP_TESTES)).filePath(QStringLiteral("pacote_mcp/servidor.mjs")),
              pasta + QStringLiteral("/servidor.mjs"));
  QProcess npm;
  npm.setWorkingDirectory(pasta);
  npm.start(QStringLiteral("npm"), {QStringLiteral("pack"), QStringLiteral("--silent")});
  npm.waitForFinished(120000);
  // npm pack prints the name of the archive it wrote, so the last line of the trimmed output is
  // the file to read: for version 1.0.0, "vexora-mcp-teste-1.0.0.tgz" inside the same folder.
  QFile t(QDir(pasta).filePath(QString::fromUtf8(npm.readAllStandardOutput()).trimmed().split(u'\n').last()));
  // A failure gives empty bytes and is not cached; catalogo turns the empty result into a test
  // failure.
  if (!t.open(QIODevice::ReadOnly)) return {};
  return feitos[versao] = t.readAll();
}

// Tells a spoken name from a bare symbol or number: "Ligar" passes, while "", "+" and "2" do not.
bool temLetra(const QString &s) {
  for (QChar c : s)
    if (c.isLetter()) return true;
  return false;
}

// Builds the whole stack by hand (store, database, state, permissions, MCP service) and two local
// servers, then opens the root window on them. Tests act through object names in the window and
// check the result both on screen and in mcp. The helpers that find rows also scroll, because a
// list only creates the rows near its visible part.
class TelaDasHabilidades : public ComPastas, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    // The store has to finish loading before the objects below are built on it.
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    permissoes = std::make_unique<Permissoes>(*store);
    permissoes->carregar();
    // Allows the mcp capability before the service that consults these permissions exists, so no
    // test depends on a permission default.
    rodar(permissoes->definir(Capacidade::mcp, Permissao::permitir));
    mcp = std::make_unique<Mcp>(*store, *permissoes);
    // Replaces the service's write of its snapshot with nothing.
    mcp->gravarRetrato = [](QString) {};

    // Zero means that the server could not listen. Both must be up before baseUrl is read further
    // down.
    ASSERT_NE(servico.ouvir(), 0);
    ASSERT_NE(registro.ouvir(), 0);
    // The installer's options are shared by the whole process, so they start from defaults and
    // then point at the loopback registry and this test's own support folder.
    InstaladorMcpLocal::opcoes() = InstaladorMcpLocal::Opcoes();
    InstaladorMcpLocal::opcoes().registro = registro.baseUrl();
    InstaladorMcpLocal::opcoes().suporte = pastas.suporte;
    // Publishes the first version before the window opens, so the first catalogue request already
    // finds it.
    catalogo(QStringLiteral("1.0.0"));
    // Signed out, the catalogue comes from the house provider's address.
    ProviderProfile casa;
    casa.id = QStringLiteral("vexora");
    casa.name = QStringLiteral("Vexora");
    casa.presetId = QStringLiteral("vexora");
    casa.baseUrl = servico.baseUrl() + QStringLiteral("/v1");
    casa.model = QStringLiteral("vexora-1");
    rodar(estado->saveProvider(casa));

    // The hooks are process-wide singletons; starting from defaults drops whatever an earlier test
    // left in them.
    ServicosDaConta::instance().ganchos = GanchosDaConta();

    ServicosDosProvedores::instance().ganchos = GanchosDosProvedores();
    ServicosDaConta::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    ServicosDosProvedores::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    // Saved rather than assumed to be defaults, because TearDown restores exactly these.
    _zade = ServicosDoZade::instance().ganchos;
    ServicosDoZade::instance().ganchos = GanchosDoZade();
    ServicosDoZade::instance().ganchos.estado.configurado = [] { return true; };
    GanchosDosAjustes &g = ServicosDosAjustes::instance().ganchos;
    g = GanchosDosAjustes();
    g.estado = [this]() -> AppState & { return *estado; };
    g.paginas.habilidades = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Extensoes/HabilidadesPage.qml"); };
    GanchosDasExtensoes &x = ServicosDasExtensoes::instance().ganchos;
    x = GanchosDasExtensoes();
    // These lambdas read the pointers when called, not now, and refer to the fixture; TearDown
    // therefore resets the hooks before the members go.
    x.estado = [this]() -> AppState & { return *estado; };
    x.mcp = [this]() -> Mcp & { return *mcp; };

    // Opened after the hooks are set, so that anything the root asks for while loading is answered
    // by this test's objects.
    janela = tela::abrirRaiz(motor, controle, avisos, QSize(1280, 860), modo());
    ASSERT_TRUE(janela);
    _path = qgetenv("PATH");
  }
  void TearDown() override {
    qputenv("PATH", _path);
    // Warnings raised at any time during the test fail it here, listed one per line.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    controle.fecharPagina();
    tela::assentar(janela);
    motor.deleteLater();
    ControleDaTela::instalar(nullptr);
    // Null when SetUp stopped early. The servers are closed while the service, store and
    // permissions they rely on still exist.
    if (mcp) rodar(mcp->fecharTodos());
    ServicosDoZade::instance().ganchos = _zade;
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    ServicosDosProvedores::instance().ganchos = GanchosDosProvedores();
    ServicosDosAjustes::instance().ganchos = GanchosDosAjustes();
    ServicosDasExtensoes::instance().ganchos = GanchosDasExtensoes();
    InstaladorMcpLocal::opcoes() = InstaladorMcpLocal::Opcoes();
    // Waits for pending writes to finish before the base class tears down the folders they go to.
    if (store) rodar(store->gravado());
    ComPastas::TearDown();
  }

  void catalogo(const QString &versao) {
    // Publishes the same version in both places: the registry gets the archive and the service's
    // catalogue gets the entry that names it. Calling it again with a higher version is how a test
    // makes an update appear.
    const QByteArray t = tarballDe(versao);
    // This only leaves catalogo, not the caller, but the failure is still recorded.
    ASSERT_FALSE(t.isEmpty());
    registro.publicar(QStringLiteral("vexora-mcp-teste"), versao, t);
    servico.catalogoMcp = ServicoFalso::catalogoDeExemplo(QStringLiteral("http://127.0.0.1:1/mcp"), comandoEverything(),
                                                          QStringLiteral("vexora-mcp-teste"), versao,
                                                          QStringLiteral("vexora-mcp-teste"));
  }
  // A null parameter falls back to the light theme.
  QString modo() const { return QString::fromLatin1(GetParam() ? GetParam() : "claro"); }
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  QQuickItem *itemNaLista(const QString &nome) {
    // Looks first and scrolls only when the row is not there, so a row already in view does not
    // move.
    if (!item(nome)) mostrar(nome);
    return item(nome);
  }
  bool esperarItem(const QString &nome, int ms = 5000) {
    return QTest::qWaitFor([&] { return item(nome) != nullptr; }, ms);
  }
  // Scrolls the MCP list to the row that holds `nome`, when it is one.
  void mostrar(const QString &nome) {
    MeusServidoresMcpState *s = secao();
    QObject *lista = tela::achar(janela, QStringLiteral("mcp-lista"));
    // Without the MCP tab there is nothing to scroll, and the caller's own lookup then reports the
    // missing item.
    if (!s || !lista) return;
    const auto *linhas = static_cast<LinhasDaLista *>(s->linhas());
    for (int i = 0; i < linhas->linhas().size(); ++i) {
      const QVariantMap &l = linhas->linhas()[i];
      const QString slug = l.value(QStringLiteral("slug")).toString();
      // Matches a row by its own key, or by a part of it whose name ends in the slug:
      // "mcp-mais-everything" ends in "-everything". The check for an empty slug matters, because
      // "-" alone would match a name such as "mcp-categoria-slim-". The first match wins.
      if (l.value(QStringLiteral("chave")).toString() == nome || (!slug.isEmpty() && nome.endsWith(u'-' + slug))) {
        QMetaObject::invokeMethod(lista, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 4 /* Contain */));
        // Lets the list create the rows it has just scrolled to, so the next lookup can find them.
        tela::assentar(janela);
        return;
      }
    }
  }
  bool clicar(const QString &nome) {
    if (!item(nome)) mostrar(nome);
    return tela::clicar(janela, item(nome));
  }
  QString textoDe(const QString &nome) { return item(nome) ? item(nome)->property("text").toString() : QString(); }
  QString nomeAcessivel(const QString &nome) {
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(nome));
    return a ? a->text(QAccessible::Name) : QString();
  }
  // The theme is part of the picture's name, as in "habilidades_catalogo_escuro", so the two runs
  // do not overwrite each other.
  void foto(const QString &nome) { tela::foto(janela, QStringLiteral("habilidades_") + nome + u'_' + modo()); }
  void digitar(const QString &nome, const QString &texto) {
    QQuickItem *campo = item(nome);
    ASSERT_TRUE(campo) << nome.toStdString();
    campo->forceActiveFocus();
    // The whole content is selected first, so the commit below replaces it; a field that already
    // holds a name ends with only the new one.
    QMetaObject::invokeMethod(campo, "selectAll");
    // Text arrives as one input method commit, which carries accents and spaces whole instead of
    // as separate key presses.
    QInputMethodEvent escrita;
    escrita.setCommitString(texto);
    QCoreApplication::sendEvent(campo, &escrita);
    tela::assentar(janela);
  }
  // The page from the hub's destination, on the MCP tab.
  void abrirMcp() {
    controle.abrirPagina(QStringLiteral("ajustes-habilidades"));
    // Each step waits for the result of the one before: the page, then the tab's own button, then
    // the end of the catalogue's loading. Being fatal, they stop the sequence at the first one
    // missing, though the calling test goes on.
    ASSERT_TRUE(esperarItem(QStringLiteral("HabilidadesPage")));
    ASSERT_TRUE(clicar(QStringLiteral("habilidades-aba-mcp")));
    ASSERT_TRUE(esperarItem(QStringLiteral("mcp-adicionar")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("mcp-loja-carregando")); }, 15000));
  }
  // The state object behind the MCP tab, read from the section's property; null while that section
  // is not in the window.
  MeusServidoresMcpState *secao() const {
    QObject *s = tela::achar(janela, QStringLiteral("MeusServidoresMcp"));
    return s ? s->property("estado").value<MeusServidoresMcpState *>() : nullptr;
  }
  QString estadoDe(const QString &slug) {
    const QString nome = QStringLiteral("mcp-estado-") + slug;
    // The row's key differs from the name of its state text, so the scroll goes to the row and the
    // text is then read from it. A server without a row gives an empty string.
    if (!item(nome)) mostrar(QStringLiteral("mcp-servidor-slim-") + slug);
    return textoDe(nome);
  }
  bool esperarEstado(const QString &slug, const std::function<bool(const QString &)> &ok, int ms = 30000) {
    // Reads the text again on every pass, scrolling back if needed, so it follows a row that is
    // rebuilt or moved while the state changes. Conditions that must not accept a missing row have
    // to reject the empty string.
    return QTest::qWaitFor([&] { return ok(estadoDe(slug)); }, ms);
  }
  // The page's transient bar.
  QString barra() {
    QObject *p = tela::achar(janela, QStringLiteral("HabilidadesPage"));
    QObject *t = p ? tela::achar(p, QStringLiteral("textoDaBarra")) : nullptr;
    return t ? t->property("text").toString() : QString();
  }
  // Compares the whole sentence, so a different message in the bar keeps it waiting until the time
  // runs out.
  bool esperarBarra(const QString &texto, int ms = 30000) {
    return QTest::qWaitFor([&] { return barra() == texto; }, ms);
  }
  // The form from the header, filled and saved.
  void adicionarPeloFormulario(const QString &nome, bool local, const QString &enderecoOuComando, const QString &token = {}) {
    ASSERT_TRUE(clicar(QStringLiteral("mcp-adicionar")));
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mcp-formulario")));
    digitar(QStringLiteral("mcp-form-nome"), nome);
    // The kind is chosen before the address or command is typed, because the form shows only the
    // field of the chosen kind.
    ASSERT_TRUE(clicar(local ? QStringLiteral("mcp-form-local") : QStringLiteral("mcp-form-remoto")));
    if (local) {
      digitar(QStringLiteral("mcp-form-comando"), enderecoOuComando);
    } else {
      digitar(QStringLiteral("mcp-form-url"), enderecoOuComando);
      if (!token.isEmpty()) digitar(QStringLiteral("mcp-form-token"), token);
    }
    ASSERT_TRUE(clicar(QStringLiteral("mcp-form-salvar")));
    // Saving closes the form even when the address is refused; the refusal is then read from the
    // bar, as EnderecosRemotos does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::achar(janela, QStringLiteral("mcp-formulario"))->property("visible").toBool(); }, 3000));
  }
  QStringList sobras() {
    QStringList r;
    // Hidden entries are included because the attempt folders it looks for may start with a dot,
    // and such names would be skipped otherwise.
    QDirIterator i(suporte(QStringLiteral("mcp")), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (i.hasNext()) {
      const QString a = i.next();
      // Tests the full path, so anything below a leftover folder is listed too. An empty result
      // means that no download, attempt or set-aside earlier copy remains.
      if (a.contains(u"/downloads") || a.contains(u".install-") || a.contains(u".anterior-")) r << a;
    }
    return r;
  }

  std::shared_ptr<CofreEmMemoria> cofre;
  // The order of these members matters: each one is built on those above it and, since destruction
  // runs in reverse, goes away before them.
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  std::unique_ptr<Permissoes> permissoes;
  std::unique_ptr<Mcp> mcp;
  ServicoFalso servico;
  RegistroNpmFalso registro;
  ControleDaTela controle{false};
  QQmlApplicationEngine motor;
  QQuickWindow *janela = nullptr;
  QStringList avisos;
  // PATH as it stood once the window was open; InstalaPeloDialogoEAtualiza builds its own value in
  // front of it.
  QByteArray _path;

private:
  GanchosDoZade _zade;
};

} // namespace

// The frame: tabs read with their counts; signed out the skills tabs say
// why they are empty; the MCP tab's catalogue groups the offered items, the
// house server and closed items left out; a search finds items by name.
TEST_P(TelaDasHabilidades, AbasContagensECatalogo) {
  controle.abrirPagina(QStringLiteral("ajustes-habilidades"));
  ASSERT_TRUE(esperarItem(QStringLiteral("HabilidadesPage")));
  // The message can come after the page itself, so it is awaited before the counts are read.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("habilidades-mensagem-habilidade")); }, 5000));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("habilidades-aba-habilidade")), QStringLiteral("Habilidades: 0"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("habilidades-aba-conexao")), QStringLiteral("Conexões: 0"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("habilidades-aba-mcp")), QStringLiteral("MCP: 0"));
  EXPECT_EQ(textoDe(QStringLiteral("habilidades-mensagem-habilidade")),
            QStringLiteral("Entre na sua conta para escolher as habilidades."));
  foto(QStringLiteral("aba_habilidades"));

  abrirMcp();
  EXPECT_TRUE(item(QStringLiteral("mcp-nada")));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mcp-nuvem")), QStringLiteral("Entre na conta para sincronizar MCPs remotos."));
  EXPECT_FALSE(item(QStringLiteral("mcp-sincronizar")));
  EXPECT_TRUE(item(QStringLiteral("mcp-loja-titulo")));
  // Uses itemNaLista because the categories and cards further down do not exist until the list is
  // scrolled to them.
  for (const char *c : {"mcp-categoria-slim-", "mcp-categoria-slim-Desenvolvimento", "mcp-categoria-slim-Produtividade",
                        "mcp-loja-slim-remoto_exemplo", "mcp-loja-slim-pacote_npm", "mcp-loja-acao-pacote_npm",
                        "mcp-loja-sem-acao-em_breve", "mcp-loja-sem-acao-sem_plataforma"})
    EXPECT_TRUE(itemNaLista(QString::fromUtf8(c))) << c;
  EXPECT_FALSE(item(QStringLiteral("mcp-loja-slim-vexora_casa")));
  EXPECT_FALSE(item(QStringLiteral("mcp-loja-slim-fechado")));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mcp-loja-sem-acao-em_breve")), QStringLiteral("Em breve"));
  // The page was opened and its tabs were changed, yet the catalogue was requested from the
  // service once.
  EXPECT_EQ(servico.pedidosDoCatalogo, 1);
  foto(QStringLiteral("catalogo"));

  // The catalogue card's sheet.
  ASSERT_TRUE(clicar(QStringLiteral("mcp-loja-slim-remoto_exemplo")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mcp-loja-ficha")));
  EXPECT_EQ(textoDe(QStringLiteral("mcp-loja-ficha-acao")), QStringLiteral("Conectar"));
  foto(QStringLiteral("ficha_do_catalogo"));
  QTest::keyClick(janela, Qt::Key_Escape);
  // The sheet remains in the window as an object after closing, so its visible property is what
  // tells.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::achar(janela, QStringLiteral("mcp-loja-ficha"))->property("visible").toBool(); }, 3000));

  // The spaces and capitals are deliberate: the search has to trim and ignore case to find the npm
  // package from "  PACOTE ".
  digitar(QStringLiteral("habilidades-busca-mcp"), QStringLiteral("  PACOTE "));
  EXPECT_TRUE(item(QStringLiteral("mcp-loja-slim-pacote_npm")));
  EXPECT_FALSE(item(QStringLiteral("mcp-loja-slim-remoto_exemplo")));
  // This filter narrows to active servers, so the whole catalogue section goes, even the card that
  // the search still matches.
  ASSERT_TRUE(clicar(QStringLiteral("habilidades-filtro-mcp-ativas")));
  EXPECT_FALSE(item(QStringLiteral("mcp-loja-titulo")));
  EXPECT_FALSE(item(QStringLiteral("mcp-loja-slim-pacote_npm")));
}

// A server added by hand with server-everything's command goes from
// "Conectando…" to its tool count; its sheet lists the tools; renaming keeps
// the slug; switching off shows "Desligado" at once; removal asks first.
TEST_P(TelaDasHabilidades, ServidorLocalPeloFormulario) {
  abrirMcp();
  adicionarPeloFormulario(QStringLiteral("Everything"), true, comandoEverything());
  // Both texts are accepted because a quick server may have its tools listed before the first look
  // at the row.
  EXPECT_TRUE(esperarEstado(QStringLiteral("everything"), [](const QString &t) {
    return t == u"Conectando…" || t.endsWith(u"ferramentas");
  }, 5000)) << estadoDe(QStringLiteral("everything")).toStdString();
  ASSERT_TRUE(esperarEstado(QStringLiteral("everything"), [](const QString &t) { return t.contains(u"ferramentas"); }));
  // The expected count is taken from the service instead of being written here, so another release
  // of the package with more tools does not break the test.
  const int n = int(mcp->ferramentasDe(*mcp->porSlug(QStringLiteral("everything"))).size());
  ASSERT_GT(n, 3);
  // The count once: the ready state is the count.
  EXPECT_EQ(estadoDe(QStringLiteral("everything")), QString::number(n) + QStringLiteral(" ferramentas"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("habilidades-aba-mcp")), QStringLiteral("MCP: 1"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mcp-chave-everything")), QStringLiteral("Ligar Everything"));
  EXPECT_TRUE(nomeAcessivel(QStringLiteral("mcp-servidor-slim-everything")).startsWith(u"Everything, "));
  // The catalogue's item with the same name is installed already.
  EXPECT_FALSE(item(QStringLiteral("mcp-loja-slim-tudo_local")) && mcp->porSlug(QStringLiteral("everything"))->nome == u"Everything local");

  ASSERT_TRUE(clicar(QStringLiteral("mcp-servidor-slim-everything")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mcp-ficha-compacta")));
  EXPECT_EQ(textoDe(QStringLiteral("mcp-ficha-contagem")), QStringLiteral("O que ele sabe fazer (") + QString::number(n) + u')');
  foto(QStringLiteral("ficha_do_servidor"));
  // Filtering changes the number in the heading too: it counts the tools shown, and "echo" leaves
  // one.
  digitar(QStringLiteral("mcp-ficha-busca"), QStringLiteral("echo"));
  EXPECT_EQ(textoDe(QStringLiteral("mcp-ficha-contagem")), QStringLiteral("O que ele sabe fazer (1)"));
  ASSERT_TRUE(clicar(QStringLiteral("mcp-ficha-renomear")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mcp-renomear-dialogo")));
  digitar(QStringLiteral("mcp-renomear-nome"), QStringLiteral("  Tudo de referência  "));
  QTest::keyClick(janela, Qt::Key_Return);
  // The lookup still uses the slug made from the first name, so finding the new name there shows
  // that the rename left the slug alone. The surrounding spaces typed above are gone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return mcp->porSlug(QStringLiteral("everything"))->nome == u"Tudo de referência"; }, 5000));
  EXPECT_TRUE(item(QStringLiteral("mcp-servidor-slim-everything")));

  ASSERT_TRUE(clicar(QStringLiteral("mcp-chave-everything")));
  EXPECT_TRUE(esperarEstado(QStringLiteral("everything"), [](const QString &t) { return t.startsWith(u"Desligado"); }, 3000))
      << estadoDe(QStringLiteral("everything")).toStdString();
  // The count stays known while the server is off: with 10 tools the row reads "Desligado · 10
  // ferramentas".
  EXPECT_EQ(estadoDe(QStringLiteral("everything")), QStringLiteral("Desligado · ") + QString::number(n) + QStringLiteral(" ferramentas"));

  // Removal asks; "Cancelar" keeps the server.
  ASSERT_TRUE(clicar(QStringLiteral("mcp-mais-everything")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mcp-menu")));
  ASSERT_TRUE(clicar(QStringLiteral("menu-remover")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mcp-remover-dialogo")));
  ASSERT_TRUE(clicar(QStringLiteral("mcp-remover-nao")));
  EXPECT_TRUE(mcp->porSlug(QStringLiteral("everything")));
  // The menu closed with the first choice, so the way to the dialog is walked again, this time to
  // confirm.
  ASSERT_TRUE(clicar(QStringLiteral("mcp-mais-everything")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mcp-menu")));
  ASSERT_TRUE(clicar(QStringLiteral("menu-remover")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mcp-remover-dialogo")));
  ASSERT_TRUE(clicar(QStringLiteral("mcp-remover-sim")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !mcp->porSlug(QStringLiteral("everything")); }, 5000));
  EXPECT_TRUE(esperarItem(QStringLiteral("mcp-nada")));
}

// Remote addresses: http to another host with a token is refused with the
// token sentence; without a token it is saved with the plain-http warning;
// "http://127.0.0.1" with a token is saved without a warning. The form of
// both kinds, and the token never shown.
TEST_P(TelaDasHabilidades, EnderecosRemotos) {
  abrirMcp();
  ASSERT_TRUE(clicar(QStringLiteral("mcp-adicionar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mcp-formulario")));
  // The suggested limit for a tool call, in minutes; it matches the 300 seconds that RegrasMcp
  // expects for an empty field.
  EXPECT_EQ(textoDe(QStringLiteral("mcp-form-minutos")), QStringLiteral("5"));
  EXPECT_EQ(item(QStringLiteral("mcp-form-token"))->property("echoMode").toInt(), 2);  // password
  foto(QStringLiteral("formulario_remoto"));
  ASSERT_TRUE(clicar(QStringLiteral("mcp-form-local")));
  EXPECT_TRUE(item(QStringLiteral("mcp-form-comando")));
  EXPECT_FALSE(item(QStringLiteral("mcp-form-url")));
  foto(QStringLiteral("formulario_local"));
  ASSERT_TRUE(clicar(QStringLiteral("mcp-form-cancelar")));

  adicionarPeloFormulario(QStringLiteral("Fora"), false, QStringLiteral("http://exemplo.com/mcp"), QStringLiteral("segredo-123"));
  EXPECT_TRUE(esperarBarra(QStringLiteral("Com token, o endereço precisa ser https — em http o token atravessa a rede em texto puro e qualquer um no caminho o lê."), 5000)) << barra().toStdString();
  // Nothing was stored by the refusal, so the same name is free for the next attempt and gives the
  // slug "fora" again.
  EXPECT_FALSE(mcp->porSlug(QStringLiteral("fora")));

  adicionarPeloFormulario(QStringLiteral("Fora"), false, QStringLiteral("http://exemplo.com/mcp"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return mcp->porSlug(QStringLiteral("fora")).has_value(); }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return barra().contains(u"http"); }, 5000));
  EXPECT_EQ(barra(), *CercaMcp::aviso(QStringLiteral("http://exemplo.com/mcp")));

  // A loopback address does not leave the machine, so plain http with a token is accepted here,
  // unlike the outside host above.
  adicionarPeloFormulario(QStringLiteral("Aqui"), false, QStringLiteral("http://127.0.0.1:1/mcp"), QStringLiteral("segredo-456"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return mcp->porSlug(QStringLiteral("aqui")).has_value(); }, 5000));
  EXPECT_EQ(mcp->porSlug(QStringLiteral("aqui"))->url, QStringLiteral("http://127.0.0.1:1/mcp"));
  EXPECT_EQ(CercaMcp::aviso(QStringLiteral("http://127.0.0.1:1/mcp")), std::nullopt);
  EXPECT_FALSE(barra().contains(u"segredo"));
  // Only requires that the row leaves "Conectando…" for some other text; which one is left open.
  // The empty string is rejected so that a missing row does not count.
  EXPECT_TRUE(esperarEstado(QStringLiteral("aqui"), [](const QString &t) { return !t.isEmpty() && t != u"Conectando…"; }));
}

// Signed in, the account's servers arrive by the sync (one defined with a
// command on another computer as a reference that does not run here), the
// cloud mark says so, and a failed sync shows its reason and the button
// that tries again.
TEST_P(TelaDasHabilidades, ServidoresDaContaEEstadoDaSincronia) {
  ServicoDaConta conta;
  ASSERT_NE(conta.ouvir(), 0);
  const QString chave = conta.criarConta(QStringLiteral("ana@x.com"), QStringLiteral("senha-1"));
  conta.outroAparelhoMudaMcp(chave, QStringLiteral("docs"),
                             QJsonObject{{QStringLiteral("nome"), QStringLiteral("Docs da equipe")},
                                         {QStringLiteral("url"), QStringLiteral("http://127.0.0.1:9/docs")},
                                         {QStringLiteral("ligado"), false}});
  conta.outroAparelhoMudaMcp(chave, QStringLiteral("arquivos_do_pc"),
                             QJsonObject{{QStringLiteral("nome"), QStringLiteral("Arquivos do PC")},
                                         {QStringLiteral("comando"), QStringLiteral("touch /tmp/nao-roda-aqui")}});
  ProviderProfile qb;
  qb.id = QStringLiteral("conta");
  qb.name = QStringLiteral("Vexora");
  qb.baseUrl = conta.baseUrl();
  qb.qbSync = true;
  // Added straight to the list in memory, not through saveProvider, and taken out again at the end
  // of the test.
  estado->providers << qb;
  Automacoes::Servicos sa;
  sa.arquivo = pastas.suporte + QStringLiteral("/automacoes.json");
  Automacoes automacoes(sa);
  CatalogoExecutoresExternos executores(pastas.suporte + QStringLiteral("/executores.json"));
  SincroniaDaConta sincronia(*store, *mcp, automacoes, executores);
  const QString base = conta.baseUrl();
  // The address and key are captured by value. A coroutine lambda reads its captures from the
  // closure itself, so the closure stored in sincronia.acesso must live until the rounds have
  // finished.
  sincronia.acesso = [base, chave]() -> QCoro::Task<std::optional<AcessoDaConta>> {
    co_return AcessoDaConta{base, chave, QStringLiteral("conta-ana")};
  };
  sincronia.notificar = [this] { estado->notifyListeners(); };
  // Holds the rounds started by the button, so they can be run to their end while the local
  // objects they use still exist.
  std::vector<QCoro::Task<void>> rodadas;
  // These hooks refer to locals of this test and must be replaced before it returns, which the
  // assignment to x near the end does.
  GanchosDasExtensoes::Conta &x = ServicosDasExtensoes::instance().ganchos.conta;
  x.sincronizandoMcps = [&] { return sincronia.sincronizandoMcps; };
  x.erroDaSincronizacaoMcp = [&] { return sincronia.erroDosMcps; };
  x.sincronizarMcps = [&] { rodadas.push_back(sincronia.sincronizarMcps()); };
  // The first round runs to completion before the page opens, so the rows are there from the
  // start.
  rodar(sincronia.sincronizarMcps());
  ASSERT_TRUE(mcp->porSlug(QStringLiteral("docs")));
  ASSERT_TRUE(mcp->porSlug(QStringLiteral("arquivos_do_pc")));
  // The command typed on the other computer is not carried over: the server arrives as a
  // reference, with nothing that could be started here.
  EXPECT_TRUE(mcp->porSlug(QStringLiteral("arquivos_do_pc"))->comando.isEmpty());

  abrirMcp();
  EXPECT_EQ(estadoDe(QStringLiteral("arquivos_do_pc")),
            QStringLiteral("Incompatível neste aparelho · requer o computador onde foi instalado"));
  EXPECT_TRUE(item(QStringLiteral("mcp-servidor-slim-docs")));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mcp-nuvem")), QStringLiteral("MCPs remotos sincronizados com a sua conta."));
  foto(QStringLiteral("conta"));

  // Scripts a 503 for the request that lists the servers, so the next round fails with a reason.
  conta.roteirizar(QStringLiteral("GET /v1/qb/mcps"), ServicoDaConta::Resposta::de(503));
  ASSERT_TRUE(clicar(QStringLiteral("mcp-sincronizar")));
  // Waits for both conditions, since the mark shows the error properly only once the round is
  // over.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sincronia.erroDosMcps.isEmpty() && !sincronia.sincronizandoMcps; }, 10000));
  tela::assentar(janela);
  EXPECT_TRUE(nomeAcessivel(QStringLiteral("mcp-nuvem")).startsWith(QStringLiteral("Não foi possível sincronizar agora: ")))
      << nomeAcessivel(QStringLiteral("mcp-nuvem")).toStdString();
  EXPECT_TRUE(item(QStringLiteral("mcp-sincronizar")));
  foto(QStringLiteral("conta_erro"));
  // The hooks go first, so the window can no longer start a round; then the provider leaves the
  // list, and last the started rounds are run out.
  x = GanchosDasExtensoes::Conta();
  estado->providers.removeLast();
  for (QCoro::Task<void> &t : rodadas) rodar(std::move(t));
}

// Every state a row can show, side by side: ready, off, connecting, failed,
// defined on another device, and an update the catalogue offers.
TEST_P(TelaDasHabilidades, EstadosDasLinhas) {
  auto local = [](const char *nome, const QString &comando) {
    ServidorMcp s;
    s.nome = QString::fromUtf8(nome);
    s.comando = comando;
    return s;
  };
  // An empty optional means that the server was added without an error text.
  EXPECT_EQ(rodar(mcp->adicionar(local("Pronto", comandoEverything()), true)), std::nullopt);
  ServidorMcp desligado = local("Desligado", comandoEverything());
  // Switched off before it is added, so it is never started.
  desligado.ligado = false;
  rodar(mcp->adicionar(desligado));
  // This process stays alive but never answers the handshake, which holds the row at "Conectando…"
  // for the length of the test.
  rodar(mcp->adicionar(local("Conectando", QStringLiteral("sleep 120"))));
  // Ends at once with an error code, so the connection fails without a long wait.
  rodar(mcp->adicionar(local("Falhou", QStringLiteral("exit 3"))));
  ServidorMcp outro = local("Outro computador", QString());
  // Marked as defined elsewhere and without a command, as the sync would deliver it; the slug is
  // given outright instead of being made from the name.
  outro.referenciaLocal = true;
  outro.slugGuardado = QStringLiteral("outro_computador");
  rodar(mcp->adicionar(outro));
  ServidorMcp velho = local("Pacote npm", QStringLiteral("'/x/mcp/pacote_npm/0.9.0/node_modules/.bin/vexora-mcp-teste'"));
  // The slug has to equal the catalogue item's, since that is what pairs the two. The recorded
  // 0.9.0 against the offered 1.0.0 gives the update mark. The path need not exist, because the
  // server is off.
  velho.slugGuardado = QStringLiteral("pacote_npm");
  velho.versaoCatalogo = QStringLiteral("0.9.0");
  velho.ligado = false;
  rodar(mcp->adicionar(velho));
  abrirMcp();
  // Failure is the state that takes time to settle, so it is awaited before the other rows are
  // read.
  ASSERT_TRUE(esperarEstado(QStringLiteral("falhou"), [](const QString &t) { return !t.isEmpty() && t != u"Conectando…"; }));
  EXPECT_TRUE(estadoDe(QStringLiteral("pronto")).endsWith(u"ferramentas"));
  EXPECT_EQ(estadoDe(QStringLiteral("conectando")), QStringLiteral("Conectando…"));
  EXPECT_EQ(estadoDe(QStringLiteral("outro_computador")),
            QStringLiteral("Incompatível neste aparelho · requer o computador onde foi instalado"));
  // Reading the state just above has scrolled this row into view, so its switch exists here.
  EXPECT_FALSE(item(QStringLiteral("mcp-chave-outro_computador"))->isEnabled());
  EXPECT_EQ(estadoDe(QStringLiteral("pacote_npm")), QStringLiteral("Atualização · 0.9.0 → 1.0.0"));
  EXPECT_TRUE(item(QStringLiteral("mcp-atualizar-pacote_npm")));
  EXPECT_TRUE(nomeAcessivel(QStringLiteral("mcp-servidor-slim-falhou")).startsWith(u"Falhou, "));
  foto(QStringLiteral("estados"));
  ASSERT_TRUE(clicar(QStringLiteral("mcp-mais-falhou")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mcp-menu")));
  EXPECT_TRUE(item(QStringLiteral("menu-reconectar")));
  QTest::keyClick(janela, Qt::Key_Escape);
}

// A managed npm item installs through the dialog (steps, byte counts,
// verification) into "{support}/mcp/<slug>/<version>", shows "Instalado e
// testado" and its tools; a raised version shows the update mark and
// "Atualizar" installs it beside the old one; a corrupted digest fails in
// the dialog, leaving the earlier installation and no attempt files.
TEST_P(TelaDasHabilidades, InstalaPeloDialogoEAtualiza) {
  // npm waits for the test's word before it starts, so the running dialog
  // can be seen.
  const QString sinal = temporaria(QStringLiteral("pode-instalar"));
  const QString bin = temporaria(QStringLiteral("bin"));
  QDir().mkpath(bin);
  QFile npm(bin + QStringLiteral("/npm"));
  ASSERT_TRUE(npm.open(QIODevice::WriteOnly));
  // Looked up before PATH changes; afterwards the search would find the wrapper, which would then
  // call itself.
  const QString real = QStandardPaths::findExecutable(QStringLiteral("npm"));
  // The wrapper sleeps in short steps until the signal file exists and then becomes the real npm
  // with the same arguments, so the installer sees its ordinary output and exit code.
  npm.write("#!/bin/sh\nwhile [ ! -e '" + sinal.toUtf8() + "' ]; do sleep 0.05; done\nexec '" + real.toUtf8() + "' \"$@\"\n");
  // Has to be closed before it is run: the text must be on disk, and a file still open for writing
  // cannot be executed.
  npm.close();
  npm.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Placed first, so the wrapper wins over the real npm. SetUp has already packed version 1.0.0 by
  // now, so that step was not held up.
  qputenv("PATH", bin.toLocal8Bit() + ':' + _path);

  abrirMcp();
  ASSERT_TRUE(clicar(QStringLiteral("mcp-loja-acao-pacote_npm")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mcp-instalacao")));
  // The wrapper keeps npm waiting, so this step stays on screen until the signal is given and
  // cannot be missed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("mcp-instalacao-etapa")) == u"Instalando dependências"; }, 20000))
      << textoDe(QStringLiteral("mcp-instalacao-etapa")).toStdString();
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mcp-instalacao-etapa")), QStringLiteral("Instalando dependências"));
  // Zero is the policy that closes a popup neither on Escape nor on a click outside.
  EXPECT_EQ(tela::achar(janela, QStringLiteral("mcp-instalacao"))->property("closePolicy").toInt(), 0);
  foto(QStringLiteral("instalacao_rodando"));
  QTest::keyClick(janela, Qt::Key_Escape);  // cannot be dismissed while it runs
  EXPECT_TRUE(tela::achar(janela, QStringLiteral("mcp-instalacao"))->property("visible").toBool());
  // Creating the file is the signal; its content does not matter. From here on the wrapper passes
  // every npm call straight through.
  QFile(sinal).open(QIODevice::WriteOnly);
  ASSERT_TRUE(esperarItem(QStringLiteral("mcp-instalacao-continuar"), 60000));
  EXPECT_EQ(textoDe(QStringLiteral("mcp-instalacao-etapa")), QStringLiteral("Pacote instalado"));
  foto(QStringLiteral("instalacao_feita"));
  ASSERT_TRUE(clicar(QStringLiteral("mcp-instalacao-continuar")));
  // The bar's sentence comes after the dialog is left, once the new server has been tried.
  EXPECT_TRUE(esperarBarra(QStringLiteral("Instalado e testado"), 30000)) << barra().toStdString();
  const QString exe = suporte(QStringLiteral("mcp/pacote_npm/1.0.0/node_modules/.bin/vexora-mcp-teste"));
  ASSERT_TRUE(mcp->porSlug(QStringLiteral("pacote_npm")));
  // The path is quoted and the catalogue's argument follows it outside the quotes.
  EXPECT_EQ(mcp->porSlug(QStringLiteral("pacote_npm"))->comando, citar(exe) + QStringLiteral(" stdio"));
  EXPECT_EQ(mcp->porSlug(QStringLiteral("pacote_npm"))->versaoCatalogo, QStringLiteral("1.0.0"));
  EXPECT_TRUE(esperarEstado(QStringLiteral("pacote_npm"), [](const QString &t) { return t.startsWith(u"1 ferramentas"); }));
  EXPECT_TRUE(sobras().isEmpty()) << sobras().join(u' ').toStdString();

  // The catalogue raises the version: the page opened again shows the mark.
  catalogo(QStringLiteral("1.1.0"));
  // An open page keeps the catalogue it has loaded; closing and opening it makes it ask again.
  controle.fecharPagina();
  tela::assentar(janela);
  abrirMcp();
  ASSERT_TRUE(esperarEstado(QStringLiteral("pacote_npm"), [](const QString &t) { return t.startsWith(u"Atualização"); }, 5000));
  // The row may carry more after the versions, such as a tool count, so only the first two parts
  // between the separators are compared.
  EXPECT_EQ(estadoDe(QStringLiteral("pacote_npm")).section(QStringLiteral(" · "), 0, 1), QStringLiteral("Atualização · 1.0.0 → 1.1.0"));
  ASSERT_TRUE(clicar(QStringLiteral("mcp-atualizar-pacote_npm")));
  ASSERT_TRUE(esperarItem(QStringLiteral("mcp-instalacao-continuar"), 60000));
  ASSERT_TRUE(clicar(QStringLiteral("mcp-instalacao-continuar")));
  EXPECT_TRUE(esperarBarra(QStringLiteral("Instalado e testado"), 30000)) << barra().toStdString();
  EXPECT_EQ(mcp->porSlug(QStringLiteral("pacote_npm"))->versaoCatalogo, QStringLiteral("1.1.0"));
  // Each version has its own folder, so the executable of 1.0.0 is still in place beside that of
  // 1.1.0.
  EXPECT_TRUE(QFileInfo::exists(exe));
  EXPECT_TRUE(QFileInfo::exists(suporte(QStringLiteral("mcp/pacote_npm/1.1.0/node_modules/.bin/vexora-mcp-teste"))));

  // A corrupted download of a newer version fails in the dialog.
  catalogo(QStringLiteral("1.2.0"));
  // Set after publishing: the entry and its digest describe the good archive, while the bytes
  // served no longer match them.
  registro.modo = RegistroNpmFalso::Modo::corrompido;
  controle.fecharPagina();
  tela::assentar(janela);
  abrirMcp();
  ASSERT_TRUE(esperarItem(QStringLiteral("mcp-atualizar-pacote_npm")));
  ASSERT_TRUE(clicar(QStringLiteral("mcp-atualizar-pacote_npm")));
  // The button for trying again stands for the failed end, as the one for continuing stands for
  // success.
  ASSERT_TRUE(esperarItem(QStringLiteral("mcp-instalacao-tentar"), 30000));
  EXPECT_EQ(textoDe(QStringLiteral("mcp-instalacao-etapa")), QStringLiteral("A instalação não terminou"));
  EXPECT_EQ(textoDe(QStringLiteral("mcp-instalacao-detalhe")), QStringLiteral("O pacote baixado não confere com o SHA-512 publicado."));
  foto(QStringLiteral("instalacao_falhou"));
  ASSERT_TRUE(clicar(QStringLiteral("mcp-instalacao-fechar")));
  // The record still names the last version that installed, so the failed attempt did not replace
  // a working server.
  EXPECT_EQ(mcp->porSlug(QStringLiteral("pacote_npm"))->versaoCatalogo, QStringLiteral("1.1.0"));
  EXPECT_TRUE(sobras().isEmpty()) << sobras().join(u' ').toStdString();
  EXPECT_FALSE(QFileInfo::exists(suporte(QStringLiteral("mcp/pacote_npm/1.2.0"))));
}

// Every shown control and text of the MCP tab has words for a screen
// reader, and buttons answer the press action.
TEST_P(TelaDasHabilidades, LeitorDeTela) {
  // A server in the list brings the row's switch and menu button into the check, not only the
  // header and the catalogue. The lambda is called on the spot to build the record.
  rodar(mcp->adicionar([] {
    ServidorMcp s;
    s.nome = QStringLiteral("Everything");
    s.comando = comandoEverything();
    return s;
  }(), true));
  abrirMcp();
  QStringList faltas;
  tela::cadaObjeto(janela, [&](QObject *o) {
    auto *i = qobject_cast<QQuickItem *>(o);
    // Hidden or fully transparent items are skipped, as they are not offered to the person at that
    // moment.
    if (!tela::visivel(i) || i->opacity() == 0) return;
    // Narrows the check to buttons and what derives from them, such as switches. The class is
    // named by text because its header is not part of Qt's public interface.
    if (!i->inherits("QQuickAbstractButton")) return;
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(i);
    const QString nome = a ? a->text(QAccessible::Name) : QString();
    // A name made only of a symbol or a number is reported like a missing one. A named control
    // must still offer a press or, as switches may, a toggle action.
    if (!temLetra(nome)) faltas << i->objectName() + QStringLiteral(": sem nome");
    else if (!a->actionInterface() || !a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()) &&
                                          !a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()))
      faltas << i->objectName() + QStringLiteral(": sem ação");
  });
  // Problems are gathered first, so one run lists every control at fault.
  EXPECT_TRUE(faltas.isEmpty()) << faltas.join(u'\n').toStdString();
}

// Runs each test of the fixture twice; the value reaches the window through modo().
INSTANTIATE_TEST_SUITE_P(Temas, TelaDasHabilidades, ::testing::Values("claro", "escuro"));

TEST(RegrasMcp, MinutosBytesEAtualizacao) {
  // The result is held between 1 and 30 minutes: "0" becomes 60 seconds and "45" becomes 1800.
  // Text that is not a number, or none, gives the default of 300, and spaces around a number are
  // ignored.
  for (const auto &[texto, segundos] : std::initializer_list<std::pair<const char *, qint64>>{
           {"0", 60}, {"45", 1800}, {"abc", 300}, {"", 300}, {" 7 ", 420}})
    EXPECT_EQ(regras_mcp::segundosDosMinutos(QString::fromUtf8(texto)), segundos) << texto;
  // 90 seconds is a minute and a half and is shown as 2, not cut down to 1.
  EXPECT_EQ(regras_mcp::minutosDosSegundos(90), QStringLiteral("2"));
  // The unit changes at exactly 1024: 1023 stays in bytes without a decimal, while 524288 is 512
  // times 1024 and so still in KB.
  EXPECT_EQ(regras_mcp::bytes(1023), QStringLiteral("1023 B"));
  EXPECT_EQ(regras_mcp::bytes(1024), QStringLiteral("1.0 KB"));
  EXPECT_EQ(regras_mcp::bytes(1048576), QStringLiteral("1.0 MB"));
  EXPECT_EQ(regras_mcp::bytes(524288), QStringLiteral("512.0 KB"));

  ItemDaLoja i;
  i.slug = QStringLiteral("p");
  i.comando = QStringLiteral("npx p@2.0.0");
  i.pacoteNpm = QStringLiteral("p");
  i.versaoNpm = QStringLiteral("2.0.0");
  i.binNpm = QStringLiteral("p");
  ServidorMcp s;
  // A Windows path in double quotes, with no recorded version, so the installed version can be
  // known only from the folder name in it.
  s.comando = QStringLiteral("\"C:\\u\\mcp\\p\\2.0.0\\node_modules\\.bin\\p.cmd\"");
  EXPECT_FALSE(regras_mcp::temAtualizacao(s, i));  // the version is in the path
  // The path still says 2.0.0, which no longer matches the offered 2.1.0.
  i.versaoNpm = QStringLiteral("2.1.0");
  EXPECT_TRUE(regras_mcp::temAtualizacao(s, i));
  // The recorded version is enough by itself, although the path still names 2.0.0; the spaces
  // around it do not count.
  s.versaoCatalogo = QStringLiteral(" 2.1.0 ");
  EXPECT_FALSE(regras_mcp::temAtualizacao(s, i));
  // Without a catalogue item there is nothing to compare with, so no update is offered.
  EXPECT_FALSE(regras_mcp::temAtualizacao(s, std::nullopt));

  // The path plays no part in the comparison; a different host or a different scheme is enough to
  // tell two addresses apart.
  EXPECT_TRUE(regras_mcp::mesmaOrigem(QStringLiteral("https://api.vexora.ia/mcp/x"), QStringLiteral("https://api.vexora.ia/v1")));
  EXPECT_FALSE(regras_mcp::mesmaOrigem(QStringLiteral("https://outro.com/mcp"), QStringLiteral("https://api.vexora.ia/v1")));
  EXPECT_FALSE(regras_mcp::mesmaOrigem(QStringLiteral("http://api.vexora.ia/mcp"), QStringLiteral("https://api.vexora.ia/v1")));
  // Indexes outside the three tabs are brought to the nearest end, 2 or 0, instead of being
  // refused.
  EXPECT_EQ(HabilidadesPageState::abaLimitada(5), 2);
  EXPECT_EQ(HabilidadesPageState::abaLimitada(-1), 0);
}

// The form's record: exclusive clears both project switches; the local kind
// drops the address and token; an edited server keeps its slug.
TEST(RegrasMcp, RegistroDoFormulario) {
  regras_mcp::ValoresDoFormulario v;
  v.nome = QStringLiteral("  Meu  ");
  v.url = QStringLiteral(" https://x/mcp ");
  v.token = QStringLiteral("t");
  v.minutos = QStringLiteral("3");
  v.exclusivo = true;
  // Both are switched on beforehand, so the cleared values below can come only from the exclusive
  // setting.
  v.permiteProjetoLocal = v.permiteProjetoRemoto = true;
  ServidorMcp antigo;
  antigo.nome = QStringLiteral("Antigo");
  // Passing the server being edited is what keeps its slug: the name becomes "Meu", but the slug
  // is still the one made from "Antigo".
  ServidorMcp r = regras_mcp::registroDoFormulario(v, antigo, std::nullopt, QString());
  EXPECT_EQ(r.nome, QStringLiteral("Meu"));
  EXPECT_EQ(r.slug(), QStringLiteral("antigo"));
  EXPECT_EQ(r.url, QStringLiteral("https://x/mcp"));
  EXPECT_FALSE(r.permiteProjetoLocal || r.permiteProjetoRemoto);
  // Three minutes from the form, stored as seconds.
  EXPECT_EQ(r.timeoutFerramentaSegundos, 180);
  // The address and token are left filled in, as when a person changes the kind after typing, so
  // the record itself has to drop them.
  v.local = true;
  // With no earlier server this is a new record, and its command comes from the last argument.
  r = regras_mcp::registroDoFormulario(v, std::nullopt, std::nullopt, QStringLiteral("node a.js"));
  EXPECT_TRUE(r.url.isEmpty() && r.token.isEmpty());
  EXPECT_EQ(r.comando, QStringLiteral("node a.js"));
}
