// The composer's sheets as a person sees them: the real chat page in a
// window, its sheets over a real state, the service stand-in for usage and
// the share link; screenshots of each in light and dark.
#include "core/conversa/com_estado.h"
#include "motor_falso.h"
#include "tools/servico/servico_falso.h"
#include "ui/tela.h"
#include "ui/zade/folha_de_uso.h"
#include "ui/zade/zade_page.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <gtest/gtest.h>

// Waits on an event, never a fixed time, with room for a loaded machine.
#define ESPERAR(condicao) ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(condicao); }, 20000)) << #condicao

namespace {

// Fixture that puts the real page over a real AppState, with a fake engine for answers and a local
// service for usage and sharing. A test first prepares providers and a conversation, then calls
// abrir, then acts through clicar and reads back either the items or the state.
class TelaDasFolhas : public ComEstado {
protected:
  void SetUp() override {
    ComEstado::SetUp();
    // The service has to be listening before any provider is built from its base URL; a result of
    // 0 means it got no port.
    ASSERT_NE(servico.ouvir(), 0);
    criar();
    motor.instalar();
    // The hooks belong to a singleton that outlives the fixture, and the lambdas below capture
    // this, which is why TearDown puts empty hooks back.
    GanchosDoZade &g = ServicosDoZade::instance().ganchos;
    g.folhas.estado = [this] { return estado.get(); };
    g.mcp.externos = [this] { return servidores; };
    // The state gets its MCP servers from the same list the sheet shows, so changing servidores
    // changes both sides together.
    estado->vizinhos.extensoes.mcpExternos = [this] {
      QList<regras::FichaMcp> r;
      for (const ServidorNaFolha &s : servidores) r << s.ficha;
      return r;
    };
    // Without this link a change made in AppState would not reach the page, and waits on the
    // interface would run out. Fields written directly by a test do not pass through here, so
    // those places call notificar themselves.
    QObject::connect(estado.get(), &AppState::mudou, &ServicosDoZade::instance(), &ServicosDoZade::notificar);
  }
  // The window goes first, while the hooks its bindings may call still work. The session keys are
  // static and would otherwise carry over to the next test. QML warnings are checked last, so
  // those raised while the window and the state come down count too: one is enough to fail the
  // test.
  void TearDown() override {
    janela.reset();
    ServicosDoZade::instance().ganchos = GanchosDoZade();
    AppState::chavesDaSessao.clear();
    ComEstado::TearDown();
    EXPECT_TRUE(avisosQml.isEmpty()) << avisosQml.join(QLatin1Char('\n')).toStdString();
  }

  // Opens a fresh window at the given width and theme, dropping the previous one. State, engine
  // and fake services stay, so a test can call this repeatedly and see the same conversation in
  // another size or colour.
  void abrir(int largura, bool escuro) {
    janela.reset();
    tela::prepararGraficos();
    // One QML engine serves all windows of a test. The warnings are connected inside this branch
    // so that each is recorded once, not once per window opened.
    if (!qml) {
      qml = std::make_unique<QQmlEngine>();
      prepararMotorQml(*qml);
      QObject::connect(qml.get(), &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
        for (const QQmlError &e : erros) avisosQml << e.toString();
      });
    }
    QQmlComponent c(qml.get());
    // The Binding copies the window's escuro into Tema, so setting that one property from C++
    // switches the theme of the whole page. The URL gives the inline source a base address and a
    // name in error messages.
    c.setData(QByteArrayLiteral("import QtQuick\nimport QtQuick.Window\nimport Vexora.Comum\nimport Vexora.Zade\n"
                                "Window { id: j; property bool escuro: false; color: Tema.fundo\n"
                                "  Binding { target: Tema; property: \"escuro\"; value: j.escuro }\n"
                                "  ZadePage { anchors.fill: parent } }"),
              QUrl(QStringLiteral("qrc:/teste/JanelaDasFolhas.qml")));
    // The cast gives null both when the component fails to load and when its root is not a window;
    // the error string tells which.
    janela.reset(qobject_cast<QQuickWindow *>(c.create()));
    ASSERT_TRUE(janela) << c.errorString().toStdString();
    janela->setProperty("escuro", escuro);
    janela->resize(largura, 800);
    janela->show();
    janela->requestActivate();
    // Popups and key events need a window that is really on screen, and the first layout has to
    // settle before items are measured or clicked. A fatal assertion leaves only this helper, and
    // for that reason it returns void.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    tela::assentar(janela.get());
  }
  // Finds only what is visible, and gives null otherwise, so a test can also use it to assert that
  // something is not shown. To inspect a closed popup, use tela::achar.
  QQuickItem *item(const QString &nome) { return tela::itemVisivel(janela.get(), nome); }
  // The sheets' own refresh of the lists (refused here) can rebuild their
  // rows on a busy machine: a row replaced before the click is found again.
  void clicar(const QString &nome) {
    bool clicou = false;
    (void)QTest::qWaitFor([&] { return clicou = tela::clicar(janela.get(), item(nome)); }, 5000);
    ASSERT_TRUE(clicou) << nome.toStdString();
  }
  void foto(const QString &nome, bool escuro) {
    tela::assentar(janela.get());
    // The theme goes into the name so that the light and dark passes of one test do not overwrite
    // each other.
    tela::foto(janela.get(), nome + (escuro ? QStringLiteral("_escuro") : QStringLiteral("_claro")));
  }
  void fecharPopups() {
    QTest::keyClick(janela.get(), Qt::Key_Escape);
    tela::assentar(janela.get());
  }

  // Two providers of the person's keys; the conversation on the first, whose
  // model offers four levels.
  void provedoresComChave() {
    ProviderProfile a = perfil(QStringLiteral("a"), QStringLiteral("gpt-a1"));
    a.name = QStringLiteral("Alfa");
    a.baseUrl = QStringLiteral("http://127.0.0.1:9/v1");
    a.models = {QStringLiteral("gpt-a1"), QStringLiteral("gpt-a2"), QStringLiteral("mini-a3")};
    // gpt-a1 brings its levels, a default and a description; gpt-a2 is offline, with a badge and a
    // hint; mini-a3 has no entry and stands for a model nothing is known about.
    a.modelInfo = *json::ler(std::string(R"({"gpt-a1":{"levels":["off","low","medium","high"],"default":"medium",
        "descricao":"Rápido e barato"},"gpt-a2":{"selo":"Novo","status":"offline","status_hint":"Em manutenção"}})"));
    ProviderProfile b = perfil(QStringLiteral("b"), QStringLiteral("b-um"));
    b.name = QStringLiteral("Beta");
    b.baseUrl = QStringLiteral("http://127.0.0.1:9/v1");
    b.models = {QStringLiteral("b-um"), QStringLiteral("b-dois")};
    estado->providers = {a, b};
    // The providers are saved before the conversation that names one of them, and the conversation
    // is then opened from the database, so estado->current is the one the state itself loaded.
    rodar(estado->salvarProvedores());
    Conversation c = conversa(QStringLiteral("c1"), QStringLiteral("a"), QStringLiteral("gpt-a1"));
    rodar(estado->gravarConversa(c));
    rodar(estado->openConversation(QStringLiteral("c1")));
  }
  void casa(const QByteArray &uso) {
    ProviderProfile c = perfil(QStringLiteral("casa"), QStringLiteral("borvela"), QStringLiteral("vexora"));
    c.baseUrl = servico.baseUrl() + QStringLiteral("/v1");
    c.qbSync = true;
    c.models = {QStringLiteral("borvela")};
    // The account's key is kept only in the session map, which TearDown empties.
    AppState::chavesDaSessao.insert(QStringLiteral("casa"), QStringLiteral("chave-da-conta"));
    estado->providers = {c};
    rodar(estado->salvarProvedores());
    Conversation cv = conversa(QStringLiteral("c1"), QStringLiteral("casa"), QStringLiteral("borvela"));
    rodar(estado->gravarConversa(cv));
    rodar(estado->openConversation(QStringLiteral("c1")));
    servico.usos = {uso};
  }
  static ServidorNaFolha servidor(const char *nome, const char *estadoDoServidor, bool ligado = true) {
    ServidorNaFolha s;
    s.ficha.nome = QString::fromUtf8(nome);
    // Rows are named after the slug, the name in lower case: "Arquivos" is found as
    // mcp-conversa-arquivos.
    s.ficha.slug = s.ficha.nome.toLower();
    s.ficha.ligado = ligado;
    // Allowed for local and remote projects alike, so the kind of project open does not decide
    // what a test sees.
    s.ficha.permiteProjetoLocal = s.ficha.permiteProjetoRemoto = true;
    s.estado = QString::fromLatin1(estadoDoServidor);
    s.ferramentas = 14;
    s.processo = true;
    return s;
  }

  MotorFalso motor;
  ServicoFalso servico;
  QList<ServidorNaFolha> servidores;
  // The window is declared after the engine, so it is destroyed first; QML objects must not
  // outlive the engine that made them.
  std::unique_ptr<QQmlEngine> qml;
  std::unique_ptr<QQuickWindow> janela;
  QStringList avisosQml;
};

} // namespace

TEST_F(TelaDasFolhas, AFolhaDeModelosFiltraEscolheEOCartaoAplicaSoOSolto) {
  provedoresComChave();
  for (const bool escuro : {false, true}) {
    abrir(1280, escuro);
    clicar(QStringLiteral("compositor-seletor-modelo"));
    ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("folhaDeModelos")));
    ASSERT_TRUE(item(QStringLiteral("seletor-secao-raciocinio")));
    // The conversation has chosen no level, so this is the default from the model's info,
    // "medium".
    EXPECT_EQ(item(QStringLiteral("nivel-de-esforco-selecionado"))->property("text").toString(), QStringLiteral("Médio"));
    ESPERAR(item(QStringLiteral("model-a-gpt-a1")));
    foto(QStringLiteral("folha_modelos"), escuro);
    // The click puts the focus in the search field; the keys that follow are sent to the window
    // and land there.
    clicar(QStringLiteral("seletor-buscar-modelo"));
    for (const char c : {'d', 'o'}) QTest::keyClick(janela.get(), c);
    ESPERAR(item(QStringLiteral("model-b-b-dois")));
    // A keystroke that keeps a row keeps its delegate.
    const QPointer<QQuickItem> linha = item(QStringLiteral("model-b-b-dois"));
    for (const char c : {'i', 's'}) QTest::keyClick(janela.get(), c);
    tela::assentar(janela.get());
    // The QPointer turns null if the row is destroyed, so this fails both when the delegate was
    // replaced by a new one and when it vanished.
    EXPECT_EQ(item(QStringLiteral("model-b-b-dois")), linha.data());
    EXPECT_FALSE(item(QStringLiteral("model-a-gpt-a1")));
    foto(QStringLiteral("folha_modelos_filtrada"), escuro);
    fecharPopups();
  }

  // The card: a drag over "low" and "off" previews, the release applies once.
  clicar(QStringLiteral("compositor-seletor-modelo"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("folhaDeModelos")));
  QQuickItem *deslizante = item(QStringLiteral("controle-deslizante-de-esforco"));
  ASSERT_TRUE(deslizante);
  // Four levels share the track at 0, 1/3, 2/3 and 1 of its width, so the press lands on "medium",
  // the current level, and changes nothing by itself. The drag ends 8 pixels from the left edge,
  // on "off", having passed over "low".
  const QPointF inicio = deslizante->mapToScene(QPointF(deslizante->width() * 2 / 3, deslizante->height() / 2));
  const QPointF fim = deslizante->mapToScene(QPointF(8, deslizante->height() / 2));
  QTest::mousePress(janela.get(), Qt::LeftButton, {}, inicio.toPoint());
  // The path is cut into ten moves because a single jump would never visit the level in between.
  for (int i = 1; i <= 10; ++i)
    QTest::mouseMove(janela.get(), (inicio + (fim - inicio) * (i / 10.0)).toPoint());
  tela::assentar(janela.get());
  EXPECT_EQ(item(QStringLiteral("nivel-de-esforco-selecionado"))->property("text").toString(), QStringLiteral("Off"));
  // While the button is down only the text in the card follows the drag; the conversation keeps
  // its level until the release.
  EXPECT_EQ(estado->nivelRaciocinioDe(estado->current), QStringLiteral("medium"));
  QTest::mouseRelease(janela.get(), Qt::LeftButton, {}, fim.toPoint());
  ESPERAR((estado->nivelRaciocinioDe(estado->current)) == (QStringLiteral("off")));
  // "Restaurar padrão" gives the default back; the sheet stays open.
  clicar(QStringLiteral("restaurar-esforco-padrao"));
  // Clearing the choice falls back to the model's own default, which is "medium" again.
  ESPERAR((estado->nivelRaciocinioDe(estado->current)) == (QStringLiteral("medium")));
  EXPECT_TRUE(tela::aberto(janela.get(), QStringLiteral("folhaDeModelos")));

  // A model switched off refuses with its hint; another is stored on the conversation.
  clicar(QStringLiteral("model-a-gpt-a2"));
  EXPECT_EQ(estado->current->model, QStringLiteral("gpt-a1"));
  clicar(QStringLiteral("model-provider-b"));
  clicar(QStringLiteral("model-b-b-dois"));
  ESPERAR((estado->current->model) == (QStringLiteral("b-dois")));
  // Read back from the database, since estado->current alone would only prove the change in
  // memory.
  const auto lida = rodar(db->getConversation(QStringLiteral("c1")));
  ASSERT_TRUE(lida);
  EXPECT_EQ(lida->model, QStringLiteral("b-dois"));
  // Choosing a model closes the sheet. It is looked up with achar because item would no longer
  // find it once hidden.
  ESPERAR(!tela::achar(janela.get(), QStringLiteral("folhaDeModelos"))->property("opened").toBool());
}

TEST_F(TelaDasFolhas, OSeletorMcpSemServidorComServidoresENaQb) {
  provedoresComChave();
  // One server ready, one switched off and one in error, so that the three kinds of row are in the
  // same picture.
  servidores = {servidor("Arquivos", "pronto"), servidor("Tempo", "desligado", false), servidor("Busca", "erro")};
  servidores[2].erro = QStringLiteral("Exception: timeout");
  for (const bool escuro : {false, true}) {
    // The flag is written straight into the conversation, which emits no signal, so the page has
    // to be told by hand. Each pass starts from a conversation outside QB.
    estado->current->qb = false;
    ServicosDoZade::instance().notificar();
    abrir(1280, escuro);
    ASSERT_TRUE(item(QStringLiteral("pastilha-mcp")));
    clicar(QStringLiteral("pastilha-mcp"));
    ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("seletorMcpDaConversa")));
    ESPERAR(item(QStringLiteral("mcp-conversa-arquivos")));
    foto(QStringLiteral("mcp_servidores"), escuro);
    // Switching one on shows at once. Its row is a check box that says
    // whether it is on; a screen reader's press switches it off again.
    if (!escuro) {
      clicar(QStringLiteral("mcp-conversa-arquivos"));
      ESPERAR((estado->mcpsSelecionadosDe(estado->current)) == (QStringList{QStringLiteral("arquivos")}));
      // The total counts each server listed, including the one switched off and the one in error.
      ESPERAR((item(QStringLiteral("mcp-conversa-contador"))->property("text").toString()) == (QStringLiteral("1/3")));
      // The rows are built again as the list changes: looked up each time.
      const auto caixa = [&] { return QAccessible::queryAccessibleInterface(item(QStringLiteral("mcp-conversa-arquivos"))); };
      // A row caught in the middle of a rebuild has no interface and reads as not checked. The
      // wait for "unchecked" below therefore asks for the row as well, or a missing row would
      // pass.
      const auto marcada = [&] { QAccessibleInterface *c = caixa(); return c && c->state().checked; };
      ESPERAR(marcada());
      ASSERT_TRUE(caixa()->actionInterface());
      EXPECT_EQ(caixa()->role(), QAccessible::CheckBox);
      // Presses through the accessibility interface, with no mouse event, as a screen reader
      // would.
      caixa()->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
      ESPERAR(estado->mcpsSelecionadosDe(estado->current).isEmpty());
      ESPERAR(caixa() && !marcada());
      clicar(QStringLiteral("mcp-conversa-arquivos"));
      // Left switched on, so the conversation goes into the QB step with a selection of its own.
      ESPERAR((estado->mcpsSelecionadosDe(estado->current)) == (QStringList{QStringLiteral("arquivos")}));
    }
    estado->current->qb = true;
    ServicosDoZade::instance().notificar();
    ESPERAR(item(QStringLiteral("mcp-conversa-aviso-qb")));
    foto(QStringLiteral("mcp_qb"), escuro);
    estado->current->qb = false;
    // The list is emptied to show the sheet with no servers and put back afterwards; the
    // notification at the top of the next pass makes the page read it again.
    const auto guardados = servidores;
    servidores.clear();
    ServicosDoZade::instance().notificar();
    ESPERAR(item(QStringLiteral("mcp-conversa-vazio")));
    foto(QStringLiteral("mcp_sem_servidor"), escuro);
    servidores = guardados;
    fecharPopups();
  }
}

TEST_F(TelaDasFolhas, AFolhaDeUsoViaApiDaCasaDoAdministradorESemTeto) {
  provedoresComChave();
  for (const bool escuro : {false, true}) {
    abrir(1280, escuro);
    // A provider that uses the person's own key has no plan to measure, so the meter shows "API"
    // in place of a percentage.
    ESPERAR((item(QStringLiteral("medidor-rotulo"))->property("text").toString()) == (QStringLiteral("API")));
    clicar(QStringLiteral("medidor-da-conversa"));
    ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("folhaDeUso")));
    EXPECT_EQ(item(QStringLiteral("uso-titulo"))->property("text").toString(), QStringLiteral("Uso e limites · Via API"));
    foto(QStringLiteral("uso_api"), escuro);
    fecharPopups();
  }
  // Nine of ten answers used, a debt of 1234 cents and 5400 seconds to the reset, which is an hour
  // and a half.
  casa(R"({"hoje":{"respostas":9,"limite":10,"tokens":310000,"limite_tokens":1000000},"semana":{"respostas":31,"limite":70},
           "plano":{"nome":"Pro"},"creditos":{"saldo_centavos":-1234},"reinicia":{"dia_em":5400}})");
  for (const bool escuro : {false, true}) {
    abrir(1280, escuro);
    clicar(QStringLiteral("medidor-da-conversa"));
    ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("folhaDeUso")));
    // The sheet opens before the service has answered, so the balance is waited for, not read at
    // once.
    ESPERAR((item(QStringLiteral("uso-saldo"))->property("text").toString()) == (QStringLiteral("-R$ 12,34")));
    ESPERAR(item(QStringLiteral("uso-faixa-0")));
    foto(QStringLiteral("uso_casa"), escuro);
    fecharPopups();
  }
  // Only the account in memory changes; the usage answer is still the previous one. Bars are
  // numbered from zero, so the wait is for a third one.
  estado->conta = QbAccount::fromJson(*json::ler(std::string(R"({"role":"Admin"})")));
  for (const bool escuro : {false, true}) {
    abrir(1280, escuro);
    clicar(QStringLiteral("medidor-da-conversa"));
    ESPERAR((item(QStringLiteral("uso-titulo"))->property("text").toString()) == (QStringLiteral("Limites de uso do plano · Administrador")));
    ESPERAR(item(QStringLiteral("uso-faixa-2")));
    foto(QStringLiteral("uso_admin"), escuro);
    fecharPopups();
  }
  // The account has to go before the next answer is shown, or the title would still say
  // "Administrador" in place of the plan's name.
  estado->conta.reset();
  servico.usos = {QByteArrayLiteral(R"({"ilimitado":true,"plano":{"label":"Livre"},"creditos":{"saldo_centavos":500}})")};
  for (const bool escuro : {false, true}) {
    abrir(1280, escuro);
    clicar(QStringLiteral("medidor-da-conversa"));
    ESPERAR((item(QStringLiteral("uso-titulo"))->property("text").toString()) == (QStringLiteral("Limites de uso do plano · Livre")));
    clicar(QStringLiteral("sanfona-contexto-2"));
    foto(QStringLiteral("uso_sem_teto"), escuro);
    fecharPopups();
  }
}

TEST_F(TelaDasFolhas, AFaixaLargaEstreitaEAguardandoProjeto) {
  provedoresComChave();
  GanchosDoZade &g = ServicosDoZade::instance().ganchos;
  // The hooks below read these locals by reference: changing a variable and calling notificar is
  // enough to move the strip to another state.
  bool codigo = true;
  // The second value tells whether the project is remote, and ends up as "Remoto" in the strip's
  // place.
  std::optional<std::pair<QString, bool>> projeto = std::pair{QStringLiteral("loja-web"), true};
  g.estado.modoCodigo = [&codigo] { return codigo; };
  g.faixa.projetoAberto = [&projeto] { return projeto; };
  g.faixa.servidorDoTerminal = [] { return std::optional<QString>(QString()); };
  servidores = {servidor("Arquivos", "pronto")};
  rodar(estado->alternarMcpNaConversa(QStringLiteral("arquivos"), true, estado->current));
  for (const bool escuro : {false, true}) {
    abrir(1280, escuro);
    QQuickItem *faixa = item(QStringLiteral("faixa-de-trabalho"));
    ASSERT_TRUE(faixa);
    EXPECT_EQ(faixa->property("lugar").toString(), QStringLiteral("loja-web · Remoto"));
    EXPECT_EQ(faixa->property("mcp").toString(), QStringLiteral("MCP · Arquivos"));
    EXPECT_EQ(faixa->property("etapa").toString(), QStringLiteral("Pronto"));
    foto(QStringLiteral("faixa_larga"), escuro);
    // Narrow while an answer runs: the step shows only its spinner.
    motor.gerando = true;
    ServicosDoZade::instance().notificar();
    abrir(520, escuro);
    ESPERAR(item(QStringLiteral("etapa-mobile-animada")));
    foto(QStringLiteral("faixa_estreita"), escuro);
    motor.gerando = false;
    // A project can come from the hook or from the conversation itself; both are emptied here so
    // that the strip is left with no place to work in.
    projeto.reset();
    estado->current->projeto.clear();
    ServicosDoZade::instance().notificar();
    abrir(1280, escuro);
    ESPERAR((item(QStringLiteral("faixa-de-trabalho"))->property("etapa").toString()) == (QStringLiteral("Aguardando projeto")));
    // Without the workspace's picker the pill leads nowhere, and says so by having no chevron.
    EXPECT_FALSE(item(QStringLiteral("faixa-de-trabalho"))->property("acaoNaEtapa").toBool());
    foto(QStringLiteral("faixa_aguardando_projeto"), escuro);
    // Gives the project back for the dark pass. The conversation's own projeto stays empty, so
    // from then on the place comes from the hook alone.
    projeto = std::pair{QStringLiteral("loja-web"), true};
  }
  // The person still choosing between chat and code: no strip.
  motor.precisaEscolherModo = true;
  ServicosDoZade::instance().notificar();
  tela::assentar(janela.get());
  // The page settles first, since an absence checked too early would say nothing about the final
  // layout.
  EXPECT_FALSE(item(QStringLiteral("faixa-de-trabalho")));
}

// The strip's step says what the conversation can do, in one colour per
// kind: ready, nothing to answer with, a failed task.
TEST_F(TelaDasFolhas, AEtapaDaFaixaSegueOEstadoDeVerdade) {
  provedoresComChave();
  abrir(1280, false);
  // The items are looked up on each use instead of being kept, because abrir builds a new window
  // further down.
  const auto etapa = [&] { return item(QStringLiteral("faixa-etapa")); };
  const auto faixa = [&] { return item(QStringLiteral("faixa-de-trabalho")); };
  ESPERAR(etapa());
  EXPECT_EQ(faixa()->property("etapa").toString(), QStringLiteral("Pronto"));
  EXPECT_EQ(faixa()->property("tom").toString(), QStringLiteral("pronto"));
  // Kept as a reference: the failed state is later compared with it for being different, without
  // tying the test to exact colours.
  const QColor pronto = etapa()->property("cor").value<QColor>();

  const QList<ProviderProfile> antes = estado->providers;
  // The providers are removed only in memory, without saving, so the copy is enough to bring them
  // back.
  estado->providers.clear();
  ServicosDoZade::instance().notificar();
  ESPERAR((faixa()->property("etapa").toString()) == (QStringLiteral("Sem modelo")));
  EXPECT_EQ(faixa()->property("tom").toString(), QStringLiteral("atencao"));
  foto(QStringLiteral("faixa_sem_modelo"), false);

  estado->providers = antes;
  // The message itself is "completed"; what failed is the task recorded in execucao. The strip has
  // to follow the task and not the status of the message.
  Message r = motor.nova(QStringLiteral("assistant"), QStringLiteral("Não deu."), QStringLiteral("completed"));
  ExecucaoDaTarefa e;
  e.etapa = QStringLiteral("falhou");
  r.execucao = e;
  // The question goes in before the answer, leaving the failed task on the last message.
  motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("Rode os testes"), QStringLiteral("completed")) << r;
  ServicosDoZade::instance().notificar();
  ESPERAR((faixa()->property("etapa").toString()) == (QStringLiteral("A tarefa falhou")));
  EXPECT_EQ(faixa()->property("tom").toString(), QStringLiteral("falhou"));
  EXPECT_NE(etapa()->property("cor").value<QColor>(), pronto);
  foto(QStringLiteral("faixa_falhou"), false);
  abrir(1280, true);
  ESPERAR((faixa()->property("etapa").toString()) == (QStringLiteral("A tarefa falhou")));
  foto(QStringLiteral("faixa_falhou"), true);
}

TEST_F(TelaDasFolhas, OPainelDeCompartilhamentoCopiaEDerruba) {
  // An empty usage answer is enough here, as only sharing is exercised.
  casa("{}");
  // The share works on a conversation the service knows, so it gets a remote id, and a message to
  // have something to share.
  estado->current->remoteId = QStringLiteral("r1");
  motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("oi"), QStringLiteral("completed"));
  for (const bool escuro : {false, true}) {
    for (const int largura : {1280, 700}) {
      abrir(largura, escuro);
      // Asked for through the service singleton, with no menu in between; the panel opens once the
      // link has come back, hence the long wait.
      ServicosDoZade::instance().pedirCompartilhamento(QStringLiteral("c1"));
      ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("painelDeCompartilhamento"), 20000));
      EXPECT_EQ(item(QStringLiteral("link-compartilhado"))->property("text").toString(),
                QStringLiteral("https://vexora.app/c/abc123"));
      tela::assentar(janela.get());
      // Both answers whole inside the sheet or dialog, at its inner padding.
      QObject *painel = tela::achar(janela.get(), QStringLiteral("painelDeCompartilhamento"));
      // An empty string means the button lies whole inside the panel; any other text tells how it
      // falls outside and is printed on failure.
      for (const char *botao : {"copiar-link", "parar-de-compartilhar"})
        EXPECT_EQ(tela::foraDoQuadro(janela.get(), painel, item(QString::fromLatin1(botao))), QString())
            << botao << " " << largura;
      foto(largura > 900 ? QStringLiteral("compartilhar") : QStringLiteral("compartilhar_estreito"), escuro);
      fecharPopups();
    }
  }
  ServicosDoZade::instance().pedirCompartilhamento(QStringLiteral("c1"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("painelDeCompartilhamento"), 20000));
  clicar(QStringLiteral("copiar-link"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://vexora.app/c/abc123"));
  // Copying closes the panel, so it has to be asked for again before the other button can be
  // tried.
  ESPERAR(!tela::achar(janela.get(), QStringLiteral("painelDeCompartilhamento"))->property("opened").toBool());
  ServicosDoZade::instance().pedirCompartilhamento(QStringLiteral("c1"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("painelDeCompartilhamento"), 20000));
  clicar(QStringLiteral("parar-de-compartilhar"));
  // Each opening makes one request: two themes by two widths give 4, the two openings after the
  // loop make 6, and the removal is the 7th. Copying the link sends nothing. Another opening added
  // to this test changes the number.
  ESPERAR(servico.compartilhamentos().size() == 7);
  EXPECT_TRUE(servico.compartilhamentos().last().caminho.startsWith(QStringLiteral("DELETE ")));
  ESPERAR(!tela::achar(janela.get(), QStringLiteral("painelDeCompartilhamento"))->property("opened").toBool());
}

// The model sheet as a screen reader meets it: each row reads its model, its
// badges, whether it is switched off and whether it is the one chosen; the
// reasoning slider reads its level in words, and the arrow keys move it.
TEST_F(TelaDasFolhas, AFolhaDeModelosSeLeNoLeitorDeTela) {
  provedoresComChave();
  abrir(1280, false);
  clicar(QStringLiteral("compositor-seletor-modelo"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("folhaDeModelos")));
  ESPERAR(item(QStringLiteral("model-a-gpt-a1")));
  // A row without an interface gives a readable text, so the comparison fails with a message
  // instead of crashing on a null pointer.
  const auto leitura = [&](const char *nome) {
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(QString::fromLatin1(nome)));
    return a ? a->text(QAccessible::Name) : QStringLiteral("(sem interface)");
  };
  EXPECT_EQ(leitura("model-provider-a"), QStringLiteral("Alfa, 3 modelos"));
  // The parts follow a fixed order: id, badges, description or switched-off state with its hint,
  // and the selection. mini-a3, with no info at all, reads as its id alone.
  EXPECT_EQ(leitura("model-a-gpt-a1"), QStringLiteral("gpt-a1, Rápido e barato, selecionado"));
  EXPECT_EQ(leitura("model-a-gpt-a2"), QStringLiteral("gpt-a2, Novo, desligado, Em manutenção"));
  EXPECT_EQ(leitura("model-a-mini-a3"), QStringLiteral("mini-a3"));
  EXPECT_EQ(leitura("model-provider-b"), QStringLiteral("Beta, 2 modelos"));

  QQuickItem *deslizante = item(QStringLiteral("controle-deslizante-de-esforco"));
  ASSERT_TRUE(deslizante);
  // Kept across the key press below, since the slider stays in place while its value changes.
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(deslizante);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->role(), QAccessible::Slider);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Pensar"));
  // The name stays fixed and the level goes in the description, in the words of the interface
  // instead of a position number.
  EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("Médio"));
  // Key events go to the item with focus, so the slider needs it first. Unlike a drag, which waits
  // for the release, one arrow press applies right away: left of "medium" is "low".
  deslizante->forceActiveFocus();
  QTest::keyClick(janela.get(), Qt::Key_Left);
  ESPERAR((estado->nivelRaciocinioDe(estado->current)) == (QStringLiteral("low")));
  EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("Pouco"));
  fecharPopups();
}
