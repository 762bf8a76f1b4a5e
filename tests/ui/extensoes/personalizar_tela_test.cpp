// The personalisation hub from the rail, signed in: its layout at 760 and
// 759 wide, the installed list, the shared search and Ctrl+F, the refresh,
// the skills as sectioned cards, and the add menu's plugin by link, over
// the service stand-in and the HTTPS store peer.
#include "core/extensoes/acoes_de_plugins.h"
#include "core/extensoes/manifesto_plugin_vexora.h"
#include "ui/config/personalizar_page.h"
#include "ui/extensoes/par_da_loja.h"
#include "ui/extensoes/tela_com_conta.h"

namespace {

// The entries are chosen to land in different places: "qb" is dropped, "internet" and "memoria"
// are active, "visao" is available but off, "audio" and "cloudflare" are unavailable, and
// "database_read" leaves the skills for the connections. Only one of the two connections is
// connected. The order matters as well, because a test changes "visao" by its index, 3.
const char *kCatalogo = R"([
  {"id": "qb", "nome": "Conta Vexora", "ligada": true},
  {"id": "internet", "nome": "Busca na internet", "descricao": "Procura antes de responder", "disponivel": true, "ligada": true},
  {"id": "memoria", "nome": "Memória", "descricao": "Lembra de você", "tipo": "integrada"},
  {"id": "visao", "nome": "Visão", "descricao": "Lê as imagens anexadas", "disponivel": true},
  {"id": "audio", "nome": "Áudio", "motivo": "Só no plano Pro"},
  {"id": "cloudflare", "nome": "Cloudflare"},
  {"id": "database_read", "nome": "Banco de dados", "disponivel": true},
  {"id": "google_agenda", "nome": "Agenda", "categoria": "conexao", "grupo": "Google", "tipo": "conectar", "conectado": true, "conta": "ana@gmail.example"},
  {"id": "github", "nome": "GitHub", "categoria": "conexao", "grupo": "GitHub", "tipo": "conectar"}
])";

Json manifesto(const char *id, const char *nome, const char *descricao = "") {
  Json j = Json::parse(R"({"schema":"vexora.plugin.v1","versao":"1.0.0","origem":"externo","autor":"Ana Souza",
    "permissoes":["rede_externa"]})");
  const std::string slug = std::string(id) + "-mcp";
  j["mcp_servidores"] = Json::array({Json{{"slug", slug}, {"nome", nome}, {"url", "https://mcp.exemplo.com/" + slug}}});
  j["componentes"] = Json::array({Json{{"tipo", "mcp"}, {"id", slug}}});
  j["id"] = id;
  j["nome"] = nome;
  j["descricao"] = descricao;
  return j;
}

// Joins the signed-in window of the base fixture to the store peer. A test installs plugins and
// sets servers first, then calls abrir(), and only after that may it use hub(), instalados() or
// larguraDoHub(), which need the page on screen.
class TelaDoHub : public TelaComConta {
protected:
  void SetUp() override {
    TelaComConta::SetUp();
    ASSERT_TRUE(par.iniciar());
    // The store catalogue wraps each manifest under "manifesto", while kits/plugin.json is the
    // bare manifest. "kit-link" is left out of the catalogue, so the link is the only way the
    // tests reach it.
    par.publicar(QStringLiteral("plugins/catalogo.json"),
                 Json::array({Json{{"manifesto", manifesto("kit-web", "Kit Web", "Busca na web")}},
                              Json{{"manifesto", manifesto("kit-dados", "Kit de Dados")}}}));
    par.publicar(QStringLiteral("mcp/catalogo.json"), Json::array());
    par.publicar(QStringLiteral("kits/plugin.json"), manifesto("kit-link", "Kit por Link", "Veio de um link"));
  }
  // A fresh install is off, as the "Desligado" names in the tests show, so switching the plugin on
  // is a second action, run after the install has gone through rodar().
  void instalar(const char *id, const char *nome, bool ligado) {
    rodar(plugins->instalar(ManifestoPluginVexora::fromJson(manifesto(id, nome)), {}, AcoesDePlugins::permissoes()));
    if (ligado) rodar(plugins->definirHabilitado(QString::fromLatin1(id), true, {}, AcoesDePlugins::permissoes()));
  }
  // One server on, one off and one carrying the house slug: only "Docs remotos" may show up as
  // installed. The list is assigned straight to the field, so the change signal is emitted here by
  // hand.
  void servidores() {
    ServidorMcp a;
    a.nome = QStringLiteral("Docs remotos");
    a.url = QStringLiteral("https://127.0.0.1:1/mcp");
    ServidorMcp b = a;
    b.nome = QStringLiteral("Desligado");
    b.ligado = false;
    ServidorMcp casa = a;
    casa.nome = QStringLiteral("Vexora");
    casa.slugGuardado = kSlugDaCasa;
    mcp->servidores = {a, b, casa};
    Q_EMIT mcp->mudou();
  }
  // The hub from the rail, its body `largura` wide.
  void abrir(int largura = 1000) {
    iniciar(kCatalogo, par.url(QStringLiteral("v1")));
    ASSERT_TRUE(esperarItem(QStringLiteral("trilho-personalizar")));
    ASSERT_TRUE(clicar(QStringLiteral("trilho-personalizar")));
    ASSERT_TRUE(esperarItem(QStringLiteral("personalizar")));
    larguraDoHub(largura);
    // This proves only that something is listed. Plugins, skills, connections and servers all feed
    // the same list, so a test that needs the whole of it waits for its full count as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub() && !hub()->instalados().isEmpty(); }, 10000));
  }
  // The body's width can be set only through the window's. Each pass adds the difference still
  // missing: a body of 900 with 760 wanted narrows the window by 140, lets the layout settle and
  // measures again, in case the rest of the window changed width too. After three passes the
  // assertion reports what is left.
  void larguraDoHub(int largura) {
    for (int i = 0; i < 3 && item(QStringLiteral("personalizar"))->width() != largura; ++i) {
      janela->resize(janela->width() + int(largura - item(QStringLiteral("personalizar"))->width()), janela->height());
      tela::assentar(janela);
    }
    ASSERT_EQ(item(QStringLiteral("personalizar"))->width(), largura);
  }
  // Null while the page is not on screen, which is why abrir() checks it inside its wait. The
  // other helpers use the result directly and so need the hub open.
  PersonalizarPageState *hub() {
    QQuickItem *p = item(QStringLiteral("personalizar"));
    return p ? p->property("estado").value<PersonalizarPageState *>() : nullptr;
  }
  // Keeps the hub's own order, so comparing the result with a list checks the order as well as the
  // members.
  QStringList instalados() {
    QStringList r;
    for (const QVariant &v : hub()->instalados()) r << v.toMap().value(QStringLiteral("identificador")).toString();
    return r;
  }
  void foto(const QString &nome) { tela::foto(janela, QStringLiteral("personalizar_") + nome + u'_' + modo()); }
  // Names the item whose presence shows that a section's content has arrived. For the plugins it
  // is a card from the store catalogue, so waiting for it also waits for the peer's answer; a name
  // not listed falls through to the skills.
  static QString corpoDa(const QString &secao) {
    if (secao == u"plugins") return QStringLiteral("plugin-cartao-kit-web");
    if (secao == u"conexoes") return QStringLiteral("habilidades-corpo-conexao");
    if (secao == u"mcp") return QStringLiteral("habilidades-corpo-mcp");
    return QStringLiteral("habilidades-corpo-habilidade");
  }

  // GoogleTest builds a new fixture for each test, so each run has its own certificate, port and
  // published files.
  ParDaLoja par;
};

} // namespace

// From 760 wide a side menu with the sections and what is installed; at
// 759 tabs and the strip of installed chips. Installed are the plugins (on
// or off), the skills on, the connections connected and the MCP servers
// on, never the house server.
TEST_P(TelaDoHub, LarguraMenuEInstalados) {
  instalar("kit-ligado", "Kit Ligado", true);
  instalar("kit-desligado", "Kit Desligado", false);
  servidores();
  abrir(760);
  // Five is two plugins, one skill, one connection and one server. "Memória" reads as active on
  // its card but is built in, so it is not counted as installed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return instalados().size() == 5; }, 10000));
  EXPECT_EQ(instalados(), (QStringList{QStringLiteral("plugin-kit-ligado"), QStringLiteral("plugin-kit-desligado"),
                                       QStringLiteral("habilidade-internet"), QStringLiteral("conexao-google_agenda"),
                                       QStringLiteral("mcp-docs_remotos")}));
  EXPECT_TRUE(item(QStringLiteral("personalizar-menu")));
  EXPECT_FALSE(item(QStringLiteral("personalizar-abas")));
  // The server was given no stored slug, and its identifier follows from its name: "Docs remotos"
  // becomes "docs_remotos".
  EXPECT_TRUE(item(QStringLiteral("personalizar-instalado-mcp-docs_remotos")));
  EXPECT_EQ(textoDe(QStringLiteral("personalizar-titulo")), QStringLiteral("Habilidades"));
  // The current section has to be told to assistive technology too, as a button in the selected
  // state, and not by its looks alone.
  QAccessibleInterface *entrada = QAccessible::queryAccessibleInterface(item(QStringLiteral("personalizar-secao-habilidades")));
  ASSERT_TRUE(entrada);
  EXPECT_EQ(entrada->role(), QAccessible::Button);
  EXPECT_TRUE(entrada->state().selected);
  ASSERT_TRUE(esperarItem(QStringLiteral("habilidade-cartao-internet")));
  foto(QStringLiteral("habilidades_larga"));
  for (const char *s : {"plugins", "conexoes", "mcp"}) {
    ASSERT_TRUE(clicar(QStringLiteral("personalizar-secao-") + QLatin1String(s)));
    ASSERT_TRUE(esperarItem(corpoDa(QLatin1String(s))));
    tela::assentar(janela);
    foto(QLatin1String(s) + QStringLiteral("_larga"));
  }

  // The same open page is narrowed by one pixel, so this also covers the change from one form to
  // the other while running, not just a page built narrow.
  larguraDoHub(759);
  EXPECT_FALSE(item(QStringLiteral("personalizar-menu")));
  EXPECT_TRUE(item(QStringLiteral("personalizar-abas")));
  QQuickItem *faixa = item(QStringLiteral("personalizar-instalados-faixa"));
  ASSERT_TRUE(faixa);
  EXPECT_EQ(nomeAcessivel(faixa), QStringLiteral("Instalados"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(faixa)->role(), QAccessible::Grouping);
  // An installed plugin goes to the installed plugins.
  ASSERT_TRUE(clicar(QStringLiteral("personalizar-secao-habilidades")));
  // Text is left in the search on purpose: following an installed entry has to clear it, or the
  // plugin it leads to could be filtered out of the list.
  digitar(QStringLiteral("personalizar-busca"), QStringLiteral("busca"));
  ASSERT_TRUE(clicar(QStringLiteral("personalizar-instalado-plugin-kit-desligado")));
  EXPECT_EQ(hub()->secao(), QStringLiteral("plugins"));
  EXPECT_TRUE(hub()->meusPlugins());
  EXPECT_TRUE(textoDe(QStringLiteral("personalizar-busca")).isEmpty());
  ASSERT_TRUE(esperarItem(QStringLiteral("plugin-meu-kit-desligado")));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("plugin-meu-kit-desligado")), QStringLiteral("Kit Desligado, Desligado"));
  // The count takes in both plugins, whether on or off.
  EXPECT_EQ(nomeAcessivel(QStringLiteral("plugins-aba-meus")), QStringLiteral("Meus plugins · 2"));
  foto(QStringLiteral("plugins_estreita"));
  for (const char *s : {"habilidades", "conexoes", "mcp"}) {
    ASSERT_TRUE(clicar(QStringLiteral("personalizar-secao-") + QLatin1String(s)));
    ASSERT_TRUE(esperarItem(corpoDa(QLatin1String(s))));
    tela::assentar(janela);
    foto(QLatin1String(s) + QStringLiteral("_estreita"));
  }
}

// The skills section is the skills page as cards in sections, each card
// one button "<title>, <state>"; its add button switches the skill on and
// disables every other until the answer is stored and the house tool
// server reloaded. Ctrl+F from the section's body puts the focus in the
// search; the refresh empties the last catalogue until the body loads it
// again.
TEST_P(TelaDoHub, CartoesBuscaEAtualizar) {
  abrir();
  ASSERT_TRUE(esperarItem(QStringLiteral("habilidade-cartao-internet")));
  EXPECT_EQ(textoDe(QStringLiteral("personalizar-titulo")), QStringLiteral("Habilidades"));
  // Titles are gathered by walking the window's objects, and hidden ones are skipped. The counts
  // come from the catalogue: "internet" and "memoria" make 2, "visao" makes 1, "audio" and
  // "cloudflare" make 2.
  QStringList titulos;
  tela::cadaObjeto(janela, [&](QObject *o) {
    if (o->objectName().startsWith(QLatin1String("habilidades-secao-")) && tela::visivel(qobject_cast<QQuickItem *>(o)))
      titulos << o->property("texto").toString();
  });
  EXPECT_EQ(titulos, (QStringList{QStringLiteral("Ativas · 2"), QStringLiteral("Disponíveis · 1"),
                                  QStringLiteral("Indisponíveis nesta conta · 2")}));
  // Inside the hub the skills page drops its own filter and search field, since the field in the
  // header serves all sections.
  EXPECT_FALSE(item(QStringLiteral("habilidades-filtro-habilidade-todos")));
  EXPECT_FALSE(item(QStringLiteral("habilidades-busca-habilidade")));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("habilidade-cartao-memoria")), QStringLiteral("Memória, Ativa"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("habilidade-cartao-visao")), QStringLiteral("Visão, Desligada"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("habilidade-cartao-audio")), QStringLiteral("Áudio, Indisponível nesta conta"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item(QStringLiteral("habilidade-cartao-visao")))->role(), QAccessible::Button);
  EXPECT_FALSE(tela::achar(janela, QStringLiteral("habilidade-cartao-database_read")));

  // The 600 ms delay opens a gap in which the switch has been asked for but not answered; the
  // checks on the vanished button and on the reload count depend on it.
  ConexoesFalsas::Resposta lenta;
  lenta.atrasoMs = 600;
  QJsonArray depois = servico.conexoes.habilidades;
  // toObject() returns a copy, so the changed entry has to be written back into the array before
  // the answer is built from it.
  QJsonObject visao = depois[3].toObject();
  visao[QStringLiteral("ligada")] = true;
  depois[3] = visao;
  lenta.corpo = QJsonDocument(QJsonObject{{QStringLiteral("data"), depois}}).toJson(QJsonDocument::Compact);
  servico.conexoes.roteiro[QStringLiteral("POST /skills")] = {lenta};
  ASSERT_TRUE(clicar(QStringLiteral("habilidade-ligar-visao")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("habilidade-ligar-visao")); }, 3000));
  // Still zero while the answer is pending: the house tool server must not reload before the
  // service has stored the switch. The next wait then expects exactly one reload.
  EXPECT_EQ(recargasDaCasa, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return recargasDaCasa == 1; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return nomeAcessivel(QStringLiteral("habilidade-cartao-visao")) == u"Visão, Ativa"; }, 5000));
  EXPECT_TRUE(instalados().contains(QStringLiteral("habilidade-visao")));

  // Ctrl+F from a card.
  item(QStringLiteral("habilidade-cartao-visao"))->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_F, Qt::ControlModifier);
  tela::assentar(janela);
  EXPECT_TRUE(item(QStringLiteral("personalizar-busca"))->hasActiveFocus());
  // Outer spaces and letter case do not count: this finds "Visão" and leaves "Busca na internet"
  // out.
  digitar(QStringLiteral("personalizar-busca"), QStringLiteral("  VIS "));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("habilidade-cartao-internet")); }, 3000));
  EXPECT_TRUE(item(QStringLiteral("habilidade-cartao-visao")));
  foto(QStringLiteral("busca"));

  // Refresh: the catalogue is empty until the new body has loaded it.
  servico.conexoes.roteiro[QStringLiteral("GET /skills")] = {{200, lenta.corpo, 600, false}};
  ASSERT_TRUE(clicar(QStringLiteral("personalizar-atualizar")));
  // Read straight after the click, while the scripted answer is still 600 ms away. That answer
  // repeats the body with "visao" on, so the skill leaves the installed list and then returns to
  // it.
  EXPECT_TRUE(HabilidadesPageState::ultimoCatalogo().lista().isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !instalados().contains(QStringLiteral("habilidade-visao")); }, 3000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return instalados().contains(QStringLiteral("habilidade-visao")); }, 5000));
  // The refresh keeps the search exactly as typed, spaces included; trimming is for matching only.
  EXPECT_EQ(textoDe(QStringLiteral("personalizar-busca")), QStringLiteral("  VIS "));
}

// "Plugin por link" from the add menu, which the keyboard reaches too: the
// address, the review, and the hub ends on "Meus plugins"; the store lists
// what is left to install and what is installed; a removal asks first.
TEST_P(TelaDoHub, PluginPorLinkTerminaEmMeusPlugins) {
  // "kit-dados" is also in the store catalogue, so the store later has one plugin already
  // installed and one, "kit-web", still to install.
  instalar("kit-dados", "Kit de Dados", false);
  abrir();
  // From the keyboard: the search, the refresh, the add menu; Escape
  // closes the menu.
  item(QStringLiteral("personalizar-busca"))->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Tab);
  EXPECT_TRUE(item(QStringLiteral("personalizar-atualizar"))->hasActiveFocus());
  QTest::keyClick(janela, Qt::Key_Tab);
  EXPECT_TRUE(item(QStringLiteral("personalizar-adicionar"))->hasActiveFocus());
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("personalizar-adicionar-menu")));
  QTest::keyClick(janela, Qt::Key_Escape);
  EXPECT_TRUE(fechado(QStringLiteral("personalizar-adicionar-menu")));
  // In both forms of the header Tab leaves it, onwards into the body and
  // back to the sections, instead of going round the field and buttons.
  for (int largura : {1000, 759}) {
    larguraDoHub(largura);
    tela::assentar(janela);
    item(QStringLiteral("personalizar-adicionar"))->forceActiveFocus();
    QTest::keyClick(janela, Qt::Key_Tab);
    EXPECT_TRUE(item(QStringLiteral("personalizar-corpo"))->isAncestorOf(janela->activeFocusItem()))
        << largura << " " << janela->activeFocusItem()->objectName().toStdString();
    item(QStringLiteral("personalizar-busca"))->forceActiveFocus();
    QTest::keyClick(janela, Qt::Key_Backtab);
    // Which item comes before the search depends on the header's form and on what is installed, so
    // either a section or an installed entry is accepted by its prefix.
    const QString antes = janela->activeFocusItem()->objectName();
    EXPECT_TRUE(antes.startsWith(QStringLiteral("personalizar-secao-")) || antes.startsWith(QStringLiteral("personalizar-instalado-")))
        << largura << " " << antes.toStdString();
    // And back into it on the field.
    QTest::keyClick(janela, Qt::Key_Tab);
    EXPECT_TRUE(item(QStringLiteral("personalizar-busca"))->hasActiveFocus())
        << largura << " " << janela->activeFocusItem()->objectName().toStdString();
  }
  larguraDoHub(1000);

  ASSERT_TRUE(clicar(QStringLiteral("personalizar-adicionar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("personalizar-adicionar-menu")));
  tela::assentar(janela);
  foto(QStringLiteral("menu_adicionar"));
  ASSERT_TRUE(clicar(QStringLiteral("menu-link")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("plugin-link")));
  digitar(QStringLiteral("plugin-link-endereco"), par.url(QStringLiteral("kits/plugin.json")));
  ASSERT_TRUE(clicar(QStringLiteral("plugin-link-continuar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("plugin-ficha"), 20000));
  tela::assentar(janela);
  ASSERT_TRUE(clicar(QStringLiteral("plugin-ficha-instalar")));
  // Nothing in this test has picked a section, so the move to the plugins, on the installed tab,
  // comes from the install itself.
  ASSERT_TRUE(QTest::qWaitFor([&] { return hub()->secao() == u"plugins" && hub()->meusPlugins(); }, 10000));
  ASSERT_TRUE(esperarItem(QStringLiteral("plugin-meu-kit-link")));
  // The keyboard is back on the add button, not at the window's start.
  EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("personalizar-adicionar"))->hasActiveFocus(); }, 3000));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("plugin-meu-kit-link")), QStringLiteral("Kit por Link, Desligado"));

  ASSERT_TRUE(clicar(QStringLiteral("plugins-aba-loja")));
  ASSERT_TRUE(esperarItem(QStringLiteral("plugin-instalar-kit-web"), 20000));
  // An installed plugin keeps its card in the store but loses the install button, and its
  // accessible name says so instead.
  EXPECT_FALSE(item(QStringLiteral("plugin-instalar-kit-dados")));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("plugin-cartao-kit-dados")), QStringLiteral("Kit de Dados, instalado"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item(QStringLiteral("plugin-cartao-kit-dados")))->text(QAccessible::Description),
            QStringLiteral("de Ana Souza"));
  foto(QStringLiteral("loja"));

  ASSERT_TRUE(clicar(QStringLiteral("plugin-menu-kit-dados")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("plugin-menu")));
  ASSERT_TRUE(clicar(QStringLiteral("menu-remover")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("plugin-remover-dialogo")));
  EXPECT_EQ(tela::achar(janela, QStringLiteral("plugin-remover-dialogo"))->property("title").toString(),
            QStringLiteral("Remover Kit de Dados?"));
  ASSERT_TRUE(clicar(QStringLiteral("plugin-remover-sim")));
  // Two plugins were installed by now, "kit-dados" and "kit-link", so one is left. The store then
  // offers the removed one again without being reopened.
  ASSERT_TRUE(QTest::qWaitFor([&] { return plugins->itens().size() == 1; }, 5000));
  ASSERT_TRUE(esperarItem(QStringLiteral("plugin-instalar-kit-dados")));
}

// Each test above runs once per theme, two runs in all.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDoHub, ::testing::Values("claro", "escuro"));
