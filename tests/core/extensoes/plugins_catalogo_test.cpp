/*
 * Checks how plugins are installed, switched, removed and stored, and how their manifests are
 * fetched from a catalogue or a link. The first fixture puts a plugin catalogue on top of a live
 * MCP service, because installing a plugin also adds servers there and the two must stay in step.
 * The second serves files from a local HTTPS process so that downloads run over real TLS.
 * Manifests start from one valid document that each test bends, and refusals are compared by their
 * exact message.
 */
#include "core/extensoes/catalogo_plugins_vexora.h"
#include "core/extensoes/loja_plugins.h"
#include "core/extensoes/mcp.h"
#include "data/base/erros.h"
#include "mcp_teste.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

namespace {

// Makes a manifest that passes validation when the id is valid, with one hook as its component. A
// null componentes selects that default, so a test that wants no components has to pass an empty
// array, which is a different value.
Json manifesto(const char *id, Json servidores = Json::array(), Json componentes = Json()) {
  Json j = Json::parse(R"({"schema":"vexora.plugin.v1","nome":"Kit","versao":"1.0.0","origem":"externo","autor":"Ana"})");
  j["id"] = id;
  j["mcp_servidores"] = std::move(servidores);
  j["componentes"] = componentes.is_null() ? Json::parse(R"([{"tipo":"hook","id":"aviso-de-falha"}])") : componentes;
  return j;
}

// Empty text means that nothing was thrown, so tests can compare the message or just ask whether
// there was one.
QString erroDoPlugin(const std::function<void()> &f) {
  try {
    f();
  } catch (const std::exception &e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}

// The catalogue holds a plain pointer to the service owned by the base fixture. reiniciar()
// replaces that service without rebuilding cat, so a test must not use cat after calling it.
class CatalogoDePlugins : public ComMcp {
protected:
  void SetUp() override {
    ComMcp::SetUp();
    cat = std::make_unique<CatalogoPluginsVexora>(suporte(QStringLiteral("plugins/catalogo.json")), mcp.get());
  }
  void TearDown() override {
    // Released before the base fixture destroys the service that it points to.
    cat.reset();
    ComMcp::TearDown();
  }
  // Goes through fromJson with its default second argument, which drops the "habilitado" flag, and
  // grants no permissions.
  ManifestoPluginVexora instalar(const Json &j) {
    return rodar(cat->instalar(ManifestoPluginVexora::fromJson(j), tem, {}));
  }
  QStringList slugs() const {
    QStringList r;
    for (const ServidorMcp &s : mcp->servidores) r << s.slug();
    return r;
  }
  // The hook used by manifesto() is the one component known to exist, so any other reference fails
  // unless the plugin brings it as its own server.
  ComponentesDisponiveis tem = {{TipoComponentePlugin::hook, {QStringLiteral("aviso-de-falha")}}};
  std::unique_ptr<CatalogoPluginsVexora> cat;
};

} // namespace

TEST_F(CatalogoDePlugins, InstalaDesligadoComSeusServidoresDesligados) {
  Json j = manifesto("kit-web", Json::parse(R"([{"slug":"busca","nome":"Busca","url":"https://mcp.exemplo.com/b"}])"),
                     Json::parse(R"([{"tipo":"mcp","id":"busca"},{"tipo":"hook","id":"aviso-de-falha"}])"));
  // The manifest asks to be on from the start, and the installation has to ignore that.
  j["habilitado"] = true;
  const ManifestoPluginVexora m = instalar(j);
  EXPECT_FALSE(m.habilitado);
  ASSERT_TRUE(mcp->porSlug(QStringLiteral("busca")));
  EXPECT_FALSE(mcp->porSlug(QStringLiteral("busca"))->ligado);
  EXPECT_EQ(erroDoPlugin([&] { instalar(j); }), QStringLiteral("Plugin já instalado: kit-web."));

  // Switching on checks again; a hook gone since makes it refuse.
  rodar(cat->definirHabilitado(QStringLiteral("kit-web"), true, tem, {}));
  EXPECT_TRUE(cat->itens()[0].habilitado);
  // Switching off works even with no components available, so a plugin whose parts are gone can
  // still be turned off.
  rodar(cat->definirHabilitado(QStringLiteral("kit-web"), false, {}, {}));
  EXPECT_EQ(erroDoPlugin([&] { rodar(cat->definirHabilitado(QStringLiteral("kit-web"), true, {}, {})); }),
            QStringLiteral("Componente não encontrado: hook:aviso-de-falha."));
  // The refusal happened before the flag changed.
  EXPECT_FALSE(cat->itens()[0].habilitado);
  EXPECT_EQ(erroDoPlugin([&] { rodar(cat->definirHabilitado(QStringLiteral("outro"), true, tem, {})); }),
            QStringLiteral("Plugin não encontrado: outro."));

  // Another catalogue over the same file reads the stored flags.
  rodar(cat->definirHabilitado(QStringLiteral("kit-web"), true, tem, {}));
  // Reads the same file through a separate object, so the flag seen below comes from disk and not
  // from memory.
  CatalogoPluginsVexora outro(cat->_arquivo(), mcp.get());
  rodar(outro.carregar());
  ASSERT_EQ(outro.itens().size(), 1);
  EXPECT_TRUE(outro.itens()[0].habilitado);

  // Removal keeps the servers it added.
  rodar(cat->remover(QStringLiteral("kit-web")));
  // Removing an id that is no longer there is accepted silently: a throw here would fail the test.
  rodar(cat->remover(QStringLiteral("kit-web")));
  EXPECT_TRUE(cat->itens().isEmpty());
  EXPECT_TRUE(mcp->porSlug(QStringLiteral("busca")));
}

TEST_F(CatalogoDePlugins, RecusasNaoDeixamMeioPlugin) {
  // Every problem at once, in rule order, and no server added.
  const Json ruim = manifesto("X", Json::parse(R"([{"slug":"busca","url":"http://mcp.exemplo.com"}])"),
                              Json::parse(R"([{"tipo":"habilidade","id":"nada"}])"));
  // The problems are joined with one space, servers first, then the id, then the components. "X"
  // breaks the id rule by itself.
  EXPECT_EQ(erroDoPlugin([&] { instalar(ruim); }),
            QStringLiteral("O servidor MCP busca precisa de uma URL HTTPS. ID de plugin inválido. "
                           "Componente não encontrado: habilidade:nada."));
  EXPECT_TRUE(mcp->servidores.isEmpty());

  // The person's own server of the same slug: kept when the address is the
  // same, the plugin refused before anything is added when it is not.
  ServidorMcp meu;
  // The token matters later: it shows whether an installation overwrote the person's entry.
  meu.nome = QStringLiteral("meu");
  meu.slugGuardado = QStringLiteral("meu");
  meu.url = QStringLiteral("https://meu.exemplo/mcp");
  meu.token = QStringLiteral("segredo");
  ASSERT_FALSE(rodar(mcp->adicionar(meu)));
  // "novo" comes before the clash on purpose. Adding servers one at a time would leave it behind,
  // so the check below finding just "meu" proves that all addresses are compared before any is
  // added.
  const Json choque = manifesto("kit-choque", Json::parse(R"([{"slug":"novo","url":"https://novo.exemplo"},
                                                              {"slug":"meu","url":"https://outro.exemplo/mcp"}])"));
  EXPECT_EQ(erroDoPlugin([&] { instalar(choque); }),
            QStringLiteral("Não instalei Kit: o servidor meu já existe neste aparelho."));
  EXPECT_EQ(slugs(), QStringList{QStringLiteral("meu")});
  const Json igual = manifesto("kit-igual", Json::parse(R"([{"slug":"meu","url":"https://meu.exemplo/mcp"}])"));
  instalar(igual);
  // The shared server stays on with its token, although servers that a plugin adds arrive switched
  // off.
  EXPECT_TRUE(mcp->porSlug(QStringLiteral("meu"))->ligado);
  EXPECT_EQ(mcp->porSlug(QStringLiteral("meu"))->token, QStringLiteral("segredo"));

  // Counts kit-igual alone, so neither refused plugin was recorded.
  EXPECT_EQ(cat->itens().size(), 1);
}

// An installation is one step: a catalogue that cannot be written leaves
// neither the plugin nor the servers it brought, here or after a restart;
// a server of the person's own that it shares stays.
TEST_F(CatalogoDePlugins, GravacaoQueFalhaNaoDeixaNadaDoPlugin) {
  ServidorMcp meu;
  meu.nome = QStringLiteral("meu");
  meu.slugGuardado = QStringLiteral("meu");
  meu.url = QStringLiteral("https://meu.exemplo/mcp");
  ASSERT_FALSE(rodar(mcp->adicionar(meu)));
  // A plain file takes the name of the folder that should hold catalogo.json, so the catalogue
  // cannot be written there.
  QFile bloqueio(suporte(QStringLiteral("plugins")));
  ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
  bloqueio.close();
  // The shared server sits between two new ones, so undoing must pick out busca and mapa and leave
  // meu, rather than cut the list at some point.
  const Json j = manifesto("kit-web", Json::parse(R"([{"slug":"busca","url":"https://mcp.exemplo.com/b"},
                                                      {"slug":"meu","url":"https://meu.exemplo/mcp"},
                                                      {"slug":"mapa","url":"https://mcp.exemplo.com/m"}])"));
  EXPECT_FALSE(erroDoPlugin([&] { instalar(j); }).isEmpty());
  EXPECT_TRUE(cat->itens().isEmpty());
  EXPECT_EQ(slugs(), QStringList{QStringLiteral("meu")});
  // Looking again after a restart shows that the undo also reached the store, not just the list in
  // memory.
  reiniciar();
  EXPECT_EQ(slugs(), QStringList{QStringLiteral("meu")});
}

TEST_F(CatalogoDePlugins, CatalogoRuimVaiDeLado) {
  const QByteArray um = QByteArray::fromStdString(manifesto("kit-web").dump());
  // Four ways to be unreadable: cut-off JSON, another catalogue schema, the same plugin id twice,
  // and an entry that is not a valid manifest. The two copies in the third case are valid by
  // themselves, so the repetition is what fails.
  for (const QByteArray &c : {QByteArray("{"), QByteArray(R"({"schema":"vexora.plugin-catalog.v2","plugins":[]})"),
                              QByteArray(R"({"schema":"vexora.plugin-catalog.v1","plugins":[)" + um + "," + um + "]}"),
                              QByteArray(R"({"schema":"vexora.plugin-catalog.v1","plugins":[{"schema":"x"}]})")}) {
    QDir().mkpath(suporte(QStringLiteral("plugins")));
    // Written anew in each round, since loading a bad file moves it out of the way.
    QFile f(cat->_arquivo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c);
    f.close();
    rodar(cat->carregar());
    EXPECT_TRUE(cat->itens().isEmpty()) << c.toStdString();
  }
  // All four rounds run in quick succession, and each must still leave its own file: the names
  // given to set-aside copies may not collide.
  EXPECT_EQ(QDir(suporte(QStringLiteral("plugins"))).entryList({QStringLiteral("catalogo.json.corrupt-*")}).size(), 4);
}

TEST(LojaDePlugins, CatalogoPulaEntradasRuins) {
  const Json bom = manifesto("kit-web");
  Json semAutor = manifesto("kit-anonimo");
  semAutor["autor"] = "  ";
  Json outroEsquema = manifesto("kit-novo");
  outroEsquema["schema"] = "vexora.plugin.v2";
  Json repetido = manifesto("kit-web");
  // The same id with another name, so the check on the name shows that the first entry wins.
  repetido["nome"] = "Segundo";
  const Json entradas = Json::array({Json{{"manifesto", bom}, {"url", "x"}}, 3, Json{{"manifesto", "x"}},
                                     Json{{"manifesto", semAutor}}, Json{{"manifesto", outroEsquema}},
                                     Json{{"manifesto", repetido}}});
  // The same six entries are read as a bare list and under "plugins", and both forms give the one
  // good plugin.
  for (const Json &doc : {entradas, Json{{"plugins", entradas}}}) {
    const auto itens = LojaPlugins::lerCatalogo(json::qtexto(doc));
    ASSERT_EQ(itens.size(), 1);
    EXPECT_EQ(itens[0].manifesto.nome, QStringLiteral("Kit"));
  }
  // A bad entry is skipped, but a "plugins" that is not a list fails the whole read.
  EXPECT_EQ(erroDoPlugin([] { LojaPlugins::lerCatalogo(QStringLiteral(R"({"plugins":{}})")); }),
            QStringLiteral("O catálogo precisa ser uma lista de plugins."));
}

namespace {

// The hook tests' HTTPS peer serving a folder, trusted through the
// process's TLS configuration as the program's own trust would be.
class LojaNoPar : public ::testing::Test {
protected:
  // The order matters: the certificate must exist before it can be trusted or served, and the port
  // is known only once the peer has started.
  void SetUp() override {
    const QString cert = dir.filePath(QStringLiteral("c.pem")), chave = dir.filePath(QStringLiteral("k.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
                   "-subj", "/CN=loja", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", chave, "-out", cert});
    ASSERT_TRUE(openssl.waitForFinished(30000) && openssl.exitCode() == 0);
    QFile f(cert);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Adds the certificate to a copy of the earlier settings, leaving the usual authorities in
    // place.
    QSslConfiguration c = antes;
    c.addCaCertificate(QSslCertificate(f.readAll()));
    QSslConfiguration::setDefaultConfiguration(c);
    QDir().mkpath(dir.filePath(QStringLiteral("www")));
    par.start(QStringLiteral("/usr/bin/python3"),
              {arquivoDoTeste("par_https.py"), cert, chave, dir.filePath(QStringLiteral("www"))});
    ASSERT_TRUE(par.waitForStarted(10000));
    // The first line that the peer prints is its port. Waiting for it also keeps a test from
    // connecting too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return par.canReadLine(); }, 20000));
    porta = par.readLine().trimmed().toInt();
  }
  void TearDown() override {
    // The default TLS settings belong to the whole process, so they are put back or later tests
    // would trust this certificate too.
    QSslConfiguration::setDefaultConfiguration(antes);
    par.kill();
    par.waitForFinished(5000);
  }
  void publicar(const char *nome, const QByteArray &corpo) {
    QFile f(dir.filePath(QStringLiteral("www/") + QString::fromUtf8(nome)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(corpo);
  }
  QString url(const QString &caminho) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(porta).arg(caminho); }
  // Initialised when the fixture is constructed, before SetUp changes the default, so it holds the
  // settings to go back to.
  QSslConfiguration antes = QSslConfiguration::defaultConfiguration();
  QTemporaryDir dir;
  QProcess par;
  int porta = 0;
};

} // namespace

TEST_F(LojaNoPar, ManifestoPorLinkECatalogoDoServico) {
  Json j = manifesto("kit-web");
  j["habilitado"] = true;
  publicar("kit.json", QByteArray::fromStdString(j.dump()));
  Json sem = manifesto("kit-anonimo");
  sem.erase("autor");
  publicar("anonimo.json", QByteArray::fromStdString(sem.dump()));
  publicar("lista.json", "[1,2]");
  publicar("catalogo.json", QByteArray::fromStdString(Json::array({Json{{"manifesto", j}}}).dump()));
  const LojaPlugins &loja = LojaPlugins::instance();
  // The spaces before the link are trimmed before the HTTPS check.
  const ManifestoPluginVexora m = rodar(loja.manifestoDeUrl(QStringLiteral("  ") + url(QStringLiteral("/kit.json"))));
  EXPECT_EQ(m.id, QStringLiteral("kit-web"));
  EXPECT_FALSE(m.habilitado);

  // The cases cover the address, the HTTP status, the size, the JSON type and the missing author.
  // 614,400 bytes is 600 × 1024, which is over the limit of 512 × 1024 = 524,288.
  const struct {
    QString endereco;
    const char *erro;
  } casos[] = {
      {url(QStringLiteral("/kit.json")).replace(QStringLiteral("https:"), QStringLiteral("http:")),
       "Informe um endereço HTTPS de manifesto."},
      {url(QStringLiteral("/nao")), "O catálogo respondeu 404."},
      {url(QStringLiteral("/tamanho/614400")), "O arquivo passou do tamanho aceito."},
      {url(QStringLiteral("/lista.json")), "O manifesto precisa ser um objeto JSON."},
      {url(QStringLiteral("/anonimo.json")), "Manifesto sem autor não é instalável."},
  };
  for (const auto &c : casos)
    EXPECT_EQ(erroDoPlugin([&] { rodar(loja.manifestoDeUrl(c.endereco)); }), QString::fromUtf8(c.erro))
        << c.endereco.toStdString();
  // Exactly the limit is accepted.
  EXPECT_EQ(rodar(loja._baixar(url(QStringLiteral("/tamanho/524288")))).size(), 524288);

  // The host and port of the service address are kept, and its /v1 gives way to the catalogue
  // path.
  EXPECT_EQ(LojaPlugins::fontePadrao(url(QStringLiteral("/v1"))), url(QStringLiteral("/plugins/catalogo.json")));
  const auto itens = rodar(loja.catalogo(LojaPlugins::fontePadrao(url(QStringLiteral("/v1")))));
  ASSERT_EQ(itens.size(), 1);
  EXPECT_EQ(itens[0].manifesto.id, QStringLiteral("kit-web"));
}
