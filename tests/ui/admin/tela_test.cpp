// The administration screens in the program's root, against the account
// stand-in's administration routes on the loopback: the home's counters,
// its failure and a held load, the account list's search, filters, views
// and masking, and the refusals of a demoted account.
#include "app/fiacao_da_administracao.h"
#include "data/base/json.h"
#include "core/conversa/app_state.h"
#include "support/pastas_de_teste.h"
#include "tools/servico/administracao_falsa.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/admin/admin_hub_page.h"
#include "ui/admin/admin_page.h"
#include "ui/admin/admin_ui.h"
#include "ui/admin/vexora_admin_menu.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/lista/trilho_do_app.h"
#include "ui/modulos_qml.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/raiz_da_admin.h"
#include "ui/admin/marcas_na_tela.h"
#include "ui/tela.h"

#include <QAccessible>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QUrlQuery>

namespace {

// Timers fired by the test; a dropped one is gone from the list.
struct RelogioManual {
  // A timer that the test fires by hand. The code under test owns it as a Temporizador, while the
  // clock keeps only a raw pointer to it. "dono" has to be set before the timer is cancelled or
  // destroyed, and the clock has to outlive the timer.
  struct Pendente : Temporizador {
    RelogioManual *dono = nullptr;
    std::function<void()> f;
    // Takes the pointer out of the list, so that disparar() cannot reach a destroyed timer.
    ~Pendente() override { dono->pendentes.removeAll(this); }
    // The object stays alive with its owner and only stops being fired; cancelling twice does no
    // harm.
    void cancelar() override { dono->pendentes.removeAll(this); }
  };
  // In the order the timers were started; the pointers are not owned.
  QList<Pendente *> pendentes;
  // Fires until the list is empty and returns how many ran. A timer started by one of the
  // callbacks runs in the same call, so a callback that restarts itself each time would never let
  // this end.
  int disparar() {
    int n = 0;
    while (!pendentes.isEmpty()) {
      Pendente *p = pendentes.takeFirst();
      ++n;
      // The function is copied before the call because it may destroy its own timer, and with it
      // the stored function.
      const std::function<void()> f = p->f;
      f();
    }
    return n;
  }
};

class Administracao : public ComPastas, public ::testing::WithParamInterface<const char *> {
protected:
  // The data and the hooks are in place before the window opens, so no page can start with the
  // real clock or real timers. A fatal failure skips the test body, but TearDown still runs.
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    chave = raizDaAdmin::criarAdministrador(servico);
    ASSERT_FALSE(chave.isEmpty());
    AdministracaoFalsa &adm = servico.administracao();
    // The values are picked for the list's test. a3 is pending and has the most calls, a4 is the
    // technical account that the list hides, and a5's model name has a colon of its own. Only a1
    // is online here.
    adm.contas = QJsonArray{
        conta("a1", "Ana Souza", "ana@correio.example.org", "user", true, 30, 500, "claude-sonnet"),
        conta("a2", "Mariana Dias", "mari@correio.example.org", "admin", false, 30, 900, "gpt-4o"),
        conta("a3", "Bruno", "bruno@correio.example.org", "pending", false, 99, 10, "gpt-4o"),
        conta("a4", "QA robô", "qa@vexora.local", "user", false, 1, 1, ""),
        conta("a5", "Caio", "caio@correio.example.org", "user", false, 12, 5, "ollama:llama3")};
    // Only one of these is counted as pending: the counter's test expects 1, so "PENDING" in
    // capitals does not count.
    adm.faturas = QJsonArray{QJsonObject{{"status", "pending"}}, QJsonObject{{"status", "PENDING"}},
                             QJsonObject{{"status", "paid"}}};
    // The first report has no "aprovado" and counts as waiting; the second does not, so the
    // counter shows 1.
    adm.relatos = QJsonArray{QJsonObject{{"id", "r1"}}, QJsonObject{{"id", "r2"}, {"aprovado", true}}};

    raizDaAdmin::ligarConta(servico, chave);
    GanchosDaAdmin &g = ganchosDaAdmin();
    g.agora = [] { return QDateTime::fromSecsSinceEpoch(1'767'000'000); };
    // Takes the place of the program's timers. The caller gets the only owning handle, and the
    // clock records the raw pointer before the handle is moved out.
    g.temporizacao = [this](std::chrono::milliseconds ms, bool, std::function<void()> f) {
      // Any timer asked for through this hook must be of 450 ms. The check is an EXPECT because
      // the lambda returns a value, which rules out ASSERT.
      EXPECT_EQ(ms.count(), 450);
      auto t = std::make_unique<RelogioManual::Pendente>();
      t->dono = &relogio;
      t->f = std::move(f);
      relogio.pendentes << t.get();
      return std::unique_ptr<Temporizador>(std::move(t));
    };

    janela = raizDaAdmin::abrir(qml, controle, avisosQml, GetParam(), QSize(1180, 860));
    ASSERT_TRUE(janela) << avisosQml.join(QLatin1Char('\n')).toStdString();
  }
  void TearDown() override {
    // The window closes before the base fixture undoes its part.
    raizDaAdmin::fechar(controle, janela, avisosQml);
    ComPastas::TearDown();
  }

  // Each account gets the same use for today and was last active 45 minutes, or 2700 seconds,
  // before the fixed clock; only the arguments differ.
  static QJsonObject conta(const char *id, const char *nome, const char *email, const char *papel, bool online,
                           int chamadas, int tokens, const char *modelo) {
    return {{"id", id},         {"nome", QString::fromUtf8(nome)}, {"email", email},
            {"papel", papel},   {"online", online},                {"chamadas_30_dias", chamadas},
            {"tokens_30_dias", tokens}, {"tokens_hoje", 6000},     {"modelo_principal", modelo},
            {"ativo_em", 1'767'000'000 - 45 * 60}};
  }
  // Changes the role the program knows. servico.definirPapel changes the one the service knows,
  // and the demotion test uses the two apart.
  void entrar(const QString &papel) { raizDaAdmin::entrar(papel); }

  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  // The theme is added to the name so that the two runs keep separate pictures. Marks without an
  // icon fail the test but do not stop it.
  void foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, nome + QLatin1Char('-') + QString::fromLatin1(GetParam()));
    const QStringList soltas = marcas::semIcone(janela);
    EXPECT_TRUE(soltas.isEmpty()) << nome.toStdString() << ": " << soltas.join(QLatin1Char(' ')).toStdString();
  }
  // Null when the home is not the visible page. The tests use this with lista() to tell which of
  // the two is on top of the stack.
  AdminHubPageState *painel() {
    QQuickItem *p = item(QStringLiteral("AdminHubPage"));
    return p ? p->findChild<AdminHubPageState *>() : nullptr;
  }
  AdminPageState *lista() {
    QQuickItem *p = item(QStringLiteral("AdminPage"));
    return p ? p->findChild<AdminPageState *>() : nullptr;
  }
  // The condition is checked at once, so a reload asked for just before must already have raised
  // carregando; otherwise the old state would pass for the new one.
  bool painelPronto() {
    return QTest::qWaitFor([&] { return painel() && !painel()->carregando(); }, 10000);
  }
  // A silent refresh raises atualizando and not carregando, so both have to be down.
  bool listaPronta() {
    return QTest::qWaitFor([&] { return lista() && !lista()->carregando() && !lista()->atualizando(); }, 10000);
  }
  // Counts every administration request, whatever its method or route. Taken before and after a
  // step, it shows that the step sent nothing.
  int pedidosAdmin() {
    int n = 0;
    for (const auto &p : servico.pedidos()) n += p.caminho.startsWith("/v1/qb/admin/") ? 1 : 0;
    return n;
  }
  // An item that is not there gives an empty text, so a comparison fails instead of crashing.
  QString texto(const QString &nome) { return item(nome) ? item(nome)->property("text").toString() : QString(); }
  // The names as the rows show them, after filter, order and masking; contas() holds the loaded
  // accounts instead. The list page has to be open, as lista() is used without a test for null.
  QStringList nomesDasLinhas() {
    QStringList r;
    ContasDaAdmin *m = lista()->linhas();
    for (int i = 0; i < m->rowCount(); ++i) r << m->data(m->index(i), ContasDaAdmin::Nome).toString();
    return r;
  }

  ServicoDaConta servico;
  QString chave;
  // Declared before the controller and the engine, so it is destroyed after them and a timer still
  // held there can take itself off the list.
  RelogioManual relogio;
  ControleDaTela controle{false};
  QQmlApplicationEngine qml;
  QQuickWindow *janela = nullptr;
  QStringList avisosQml;
};

// The home from the rail's page: four requests, the counters the stand-in's
// answers make, the update pill, and a tile that opens the list on the same
// stack, Escape coming back.
TEST_P(Administracao, PainelContaOsQuatroContadoresEAbreALista) {
  controle.abrirPagina(QStringLiteral("admin-Visão geral"));
  ASSERT_TRUE(painelPronto());
  EXPECT_EQ(painel()->erro(), QString());
  const admin::Contadores c = painel()->contadores();
  EXPECT_EQ(c.contas, 6);  // the administrator and five summaries
  // One of three invoices and one of two reports, by the rules that the fixture's data sets up.
  EXPECT_EQ(c.cobrancasPendentes, 1);
  EXPECT_EQ(c.relatosAguardando, 1);
  // The administrator and a1, the same two that the list's online view shows.
  EXPECT_EQ(c.online, 2);
  // The expected text is formatted from the same instant in local time, so the check holds in any
  // time zone.
  EXPECT_EQ(painel()->atualizado(), QDateTime::fromSecsSinceEpoch(1'767'000'000).toString("'atualizado 'HH:mm"));
  for (const char *rota : {"GET /v1/qb/admin/users", "GET /v1/qb/admin/faturas", "GET /v1/qb/admin/relatos",
                           "GET /v1/qb/admin/atividade"}) {
    const auto p = servico.pedidosDe(QString::fromLatin1(rota));
    // One request for each route, and each carries the signed-in account's key.
    ASSERT_EQ(p.size(), 1) << rota;
    EXPECT_EQ(p[0].cabecalho("Authorization"), "Bearer " + chave.toUtf8());
  }
  EXPECT_TRUE(servico.pedidosDe(QStringLiteral("GET /v1/qb/admin/faturas"))[0].alvo.endsWith("?limite=200"));
  EXPECT_TRUE(servico.pedidosDe(QStringLiteral("GET /v1/qb/admin/atividade"))[0].alvo.endsWith("?janela=90&dias=30"));
  // The target is compared as it was sent, so the comma in the query is still "%2C".
  EXPECT_TRUE(servico.pedidosDe(QStringLiteral("GET /v1/qb/admin/relatos"))[0].alvo.contains(
      "origem=zade-vexora-ia%2Capp-automatico&limite=60"));
  QQuickItem *tile = item(QStringLiteral("admin-contador-1"));
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->property("Accessible.name").toString(), QString());  // attached, read below
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(QStringLiteral("admin-contador-0")));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("contas recentes: 6"));
  foto(QStringLiteral("admin_painel"));

  ASSERT_TRUE(clicar(QStringLiteral("admin-contador-0")));
  ASSERT_TRUE(listaPronta());
  QQuickItem *pilha = item(QStringLiteral("admin-pilha"));
  ASSERT_TRUE(pilha);
  // Two pages deep: the list was pushed over the home and did not replace it, which is why Escape
  // can go back.
  EXPECT_EQ(pilha->property("depth").toInt(), 2);
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return painel() && !lista(); }, 3000));
  QTest::keyClick(janela, Qt::Key_Escape);
  // The second Escape finds only the home on the stack and closes the whole page.
  ASSERT_TRUE(QTest::qWaitFor([&] { return controle.paginaNoLayout().isEmpty(); }, 3000));
}

// By keyboard alone: Tab from the refresh button reaches the first counter,
// Enter opens the list, Escape comes back to the home.
TEST_P(Administracao, PainelPeloTeclado) {
  controle.abrirPagina(QStringLiteral("admin-Visão geral"));
  ASSERT_TRUE(painelPronto());
  tela::assentar(janela);
  QQuickItem *atualizar = item(QStringLiteral("admin-painel-atualizar"));
  ASSERT_TRUE(atualizar);
  // The focus is put on the button directly, so this test fixes only the step from it to the first
  // counter and not the stops before it.
  atualizar->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Tab);
  ASSERT_TRUE(janela->activeFocusItem());
  EXPECT_EQ(janela->activeFocusItem()->objectName(), QStringLiteral("admin-contador-0"));
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(listaPronta());
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return painel() && !lista(); }, 3000));
}

// One of the four answered 500: the error box with the readable message,
// and the counters keep the values of the load before.
TEST_P(Administracao, PainelComUmaFalhaMostraACaixaEGuardaOsContadores) {
  controle.abrirPagina(QStringLiteral("admin-Visão geral"));
  ASSERT_TRUE(painelPronto());
  // The script answers a single request: the retry at the end succeeds with nothing to undo. Its
  // last value, false, means that the answer is not held back. The route is written without the
  // administration prefix.
  servico.administracao().roteirizar(
      QStringLiteral("GET /faturas"),
      {500, QByteArrayLiteral(R"({"error": {"message": "Base de cobranças fora do ar.", "type": "server"}})"), false});
  ASSERT_TRUE(clicar(QStringLiteral("admin-painel-atualizar")));
  ASSERT_TRUE(painelPronto());
  EXPECT_FALSE(painel()->erro().isEmpty());
  EXPECT_FALSE(painel()->erro().startsWith(QStringLiteral("Exception")));
  EXPECT_TRUE(item(QStringLiteral("admin-painel-erro")));
  // The counters leave the screen, but the state keeps the numbers and the time of the last good
  // load.
  EXPECT_FALSE(item(QStringLiteral("admin-painel-contadores")));
  EXPECT_EQ(painel()->contadores().contas, 6);
  EXPECT_FALSE(painel()->atualizado().isEmpty());
  foto(QStringLiteral("admin_painel_falhou"));
  ASSERT_TRUE(clicar(QStringLiteral("admin-erro-tentar")));
  ASSERT_TRUE(painelPronto());
  EXPECT_TRUE(painel()->erro().isEmpty());
}

// Two loads overlap, the first held: the second's counters stay when the
// first answers after it.
TEST_P(Administracao, PainelGuardaOsContadoresDaCargaMaisNova) {
  AdministracaoFalsa &adm = servico.administracao();
  // Scripted before the page opens, so the home's first load is the one held.
  adm.roteirizar(QStringLiteral("GET /users"), {200, {}, true});
  controle.abrirPagina(QStringLiteral("admin-Visão geral"));
  // The first load has to be caught before the data changes and the second one starts; otherwise
  // the second could take the held answer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return adm.seguradas(QStringLiteral("GET /users")) == 1; }, 5000));
  // Makes the two loads tell apart: the earlier count is 6 and this account makes it 7.
  adm.contas.append(conta("a6", "Nova", "nova@correio.example.org", "user", false, 0, 0, ""));
  painel()->carregar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return painel()->contadores().contas == 7; }, 5000));
  // The newest load ends the loading state; the first still runs.
  EXPECT_FALSE(painel()->carregando());
  ASSERT_TRUE(adm.soltar(QStringLiteral("GET /users")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !painel()->carregando(); }, 5000));
  // The loading flag is already down, so nothing announces the late answer. This pause gives it
  // time to arrive and, if it were accepted, to change the count.
  QTest::qWait(50);
  EXPECT_EQ(painel()->contadores().contas, 7);
  EXPECT_TRUE(painel()->erro().isEmpty());
}

// The list: the text narrows at once and one silent load goes 450 ms after
// the last key with that text; technical accounts hidden and counted; the
// filters and chips; the views; masking; the own row.
TEST_P(Administracao, ListaBuscaFiltraOrdenaEMascara) {
  controle.abrirPagina(QStringLiteral("admin-Gerenciamento de contas"));
  ASSERT_TRUE(listaPronta());
  AdminPageState *vm = lista();
  // contas() keeps all six, the technical account included; the rows leave that one out and so
  // show five.
  EXPECT_EQ(vm->contas().size(), 6u);
  EXPECT_EQ(vm->escondidas(), 1);
  EXPECT_EQ(nomesDasLinhas(), (QStringList{"Chefe", "Ana Souza", "Mariana Dias", "Bruno", "Caio"}));
  EXPECT_EQ(texto(QStringLiteral("admin-contas-tecnicas")).contains(QStringLiteral("1 contas técnicas ocultas")), true);
  foto(QStringLiteral("admin_lista"));

  const int antes = int(servico.pedidosDe(QStringLiteral("GET /v1/qb/admin/users")).size());
  QQuickItem *campo = item(QStringLiteral("admin-contas-busca"));
  ASSERT_TRUE(campo);
  campo->forceActiveFocus();
  // Key events made by hand, with no key code and only the character's text. They go to the
  // window, which passes them to the focused field.
  for (const QChar c : QStringLiteral("ana")) {
    QKeyEvent desce(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(janela, &desce);
    QKeyEvent sobe(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(janela, &sobe);
  }
  // "ana" begins one name and sits inside "Mariana", so two rows stay. The rows narrow from the
  // loaded data, before any request.
  EXPECT_EQ(nomesDasLinhas(), (QStringList{"Ana Souza", "Mariana Dias"}));
  EXPECT_EQ(int(servico.pedidosDe(QStringLiteral("GET /v1/qb/admin/users")).size()), antes);
  // Three keys started three timers, but each new one replaced the one before, whose pointer left
  // the list.
  EXPECT_EQ(relogio.disparar(), 1);  // only the last key's pause is alive
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm->atualizando() || !vm->carregando(); }, 2000));
  ASSERT_TRUE(listaPronta());
  const auto depois = servico.pedidosDe(QStringLiteral("GET /v1/qb/admin/users"));
  // Three letters cost a single load, and it carries the whole text.
  ASSERT_EQ(int(depois.size()), antes + 1);
  EXPECT_TRUE(depois.last().alvo.endsWith("?q=ana"));
  EXPECT_EQ(nomesDasLinhas(), (QStringList{"Ana Souza", "Mariana Dias"}));

  // The field and the state are both cleared, then the pause is fired so that the unfiltered
  // accounts are loaded again before the filters are tried.
  campo->setProperty("text", QString());
  vm->setBusca(QString());
  relogio.disparar();
  ASSERT_TRUE(listaPronta());
  vm->selecionarFiltro(QStringLiteral("papel:usuarios"));
  // Administrators and the pending account drop out, and the technical one stays hidden, so two of
  // the six remain.
  EXPECT_EQ(nomesDasLinhas(), (QStringList{"Ana Souza", "Caio"}));
  EXPECT_TRUE(item(QStringLiteral("admin-chip-papel")));
  // Only the first colon separates the kind from the value, since this model's name has one too.
  // The filter adds to the role chosen before and does not replace it.
  vm->selecionarFiltro(QStringLiteral("modelo:ollama:llama3"));
  EXPECT_EQ(nomesDasLinhas(), (QStringList{"Caio"}));
  // One row shown out of six loaded; the total includes the hidden technical account.
  EXPECT_EQ(vm->resultado(), QStringLiteral("1 de 6"));
  foto(QStringLiteral("admin_lista_filtrada"));
  // Clicking a chip takes off its own filter only, so two clicks are needed to clear both.
  ASSERT_TRUE(clicar(QStringLiteral("admin-chip-modelo")));
  ASSERT_TRUE(clicar(QStringLiteral("admin-chip-papel")));
  EXPECT_EQ(vm->filtroPapel(), QStringLiteral("todos"));

  ASSERT_TRUE(clicar(QStringLiteral("admin-vista-ranking")));
  // The order agrees with the 30-day tokens, 900, 500 and 5, with the administrator last. The
  // pending account has no place, although its 10 tokens are more than the third row's 5.
  EXPECT_EQ(nomesDasLinhas(), (QStringList{"Mariana Dias", "Ana Souza", "Caio", "Chefe"}));
  ContasDaAdmin *m = vm->linhas();
  EXPECT_EQ(m->data(m->index(0), ContasDaAdmin::Posicao).toString(), QStringLiteral("#1"));
  EXPECT_FALSE(m->data(m->index(2), ContasDaAdmin::RankingMudo).toBool());
  EXPECT_TRUE(m->data(m->index(3), ContasDaAdmin::RankingMudo).toBool());
  EXPECT_TRUE(m->data(m->index(3), ContasDaAdmin::Minha).toBool());
  foto(QStringLiteral("admin_lista_ranking"));
  ASSERT_TRUE(clicar(QStringLiteral("admin-vista-online")));
  EXPECT_EQ(nomesDasLinhas(), (QStringList{"Chefe", "Ana Souza"}));
  // Back to the first order, because the checks below go by row number: index 2 is a2 again.
  ASSERT_TRUE(clicar(QStringLiteral("admin-vista-contas")));

  ASSERT_TRUE(clicar(QStringLiteral("contas-privacidade")));
  EXPECT_TRUE(vm->ocultarIdentidades());
  // The number is the row's position counted from 1, so index 2 reads 3. The letter comes from the
  // masked name too: "C" and not the "M" of the real one.
  EXPECT_EQ(m->data(m->index(2), ContasDaAdmin::Nome).toString(), QStringLiteral("Conta protegida 3"));
  EXPECT_EQ(m->data(m->index(2), ContasDaAdmin::Email).toString(), QStringLiteral("Identidade protegida"));
  EXPECT_EQ(m->data(m->index(2), ContasDaAdmin::Letra).toString(), QStringLiteral("C"));
  // The accessibility tree carries the masked texts only.
  tela::assentar(janela);
  QStringList lidos;
  tela::arvore(QAccessible::queryAccessibleInterface(janela), [&](QAccessibleInterface *i) {
    lidos << i->text(QAccessible::Name) << i->text(QAccessible::Description);
  });
  EXPECT_FALSE(lidos.join(u'|').contains(QStringLiteral("Mariana")));
  EXPECT_TRUE(lidos.join(u'|').contains(QStringLiteral("Conta protegida 3")));
  foto(QStringLiteral("admin_lista_mascarada"));

  // Resized last and with the masking still on; this part only takes the picture of the narrow
  // layout.
  janela->resize(760, 860);
  tela::assentar(janela);
  foto(QStringLiteral("admin_lista_estreita"));
}

// A picture sent as a data text is drawn in the row's avatar, decoded at
// its size; one that does not decode, one sent as an address, and any while
// masked leave the letter.
TEST_P(Administracao, ListaDesenhaAFotoQueOServicoManda) {
  // Far larger than the avatar, so that the size check below can tell a reduced decoding from a
  // full one.
  QImage quadrado(400, 400, QImage::Format_RGB32);
  quadrado.fill(QColor("#D47B12"));
  QByteArray png;
  QBuffer b(&png);
  b.open(QIODevice::WriteOnly);
  quadrado.save(&b, "PNG");
  const QString boa = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
  AdministracaoFalsa &adm = servico.administracao();
  adm.contas = QJsonArray{conta("a1", "Ana Souza", "ana@correio.example.org", "user", true, 30, 500, "gpt-4o"),
                          conta("a2", "Bia", "bia@correio.example.org", "user", false, 20, 400, "gpt-4o"),
                          conta("a3", "Caio", "caio@correio.example.org", "user", false, 10, 300, "gpt-4o")};
  // toObject() gives copies, so changing them leaves the array as it was; it has to be built again
  // from the changed objects.
  QJsonObject a1 = adm.contas[0].toObject(), a2 = adm.contas[1].toObject(), a3 = adm.contas[2].toObject();
  a1["foto"] = boa;
  // Valid base64 of bytes that are not an image, so the failure comes from decoding the picture
  // and not from reading the text.
  a2["foto"] = QString(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(QByteArray("nada de imagem").toBase64()));
  a3["foto"] = QString(servico.baseUrl() + QStringLiteral("/foto.png"));
  adm.contas = QJsonArray{a1, a2, a3};
  controle.abrirPagina(QStringLiteral("admin-Gerenciamento de contas"));
  ASSERT_TRUE(listaPronta());
  ContasDaAdmin *m = lista()->linhas();
  const QStringList esperadas{QString(), boa, QString(), QString()};  // the administrator's own row first
  ASSERT_EQ(m->rowCount(), 4);
  // The pictures that are refused are already empty in the model, so the row has nothing to try to
  // draw.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m->data(m->index(i), ContasDaAdmin::Foto).toString(), esperadas[i]) << i;
  // Image.Ready is 1.
  auto pronto = [&](int i) {
    // Gives null for a missing row, a missing portrait or a picture that has not loaded, so the
    // two negative checks hold in each of these cases.
    QQuickItem *l = item(QStringLiteral("admin-conta-%1").arg(i));
    QQuickItem *r = l ? l->findChild<QQuickItem *>(QStringLiteral("admin-conta-retrato")) : nullptr;
    return r && r->property("status").toInt() == 1 ? r : nullptr;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return pronto(1); }, 5000));
  // The limit is the avatar's 34 units in device pixels, plus one for rounding: 35 at a ratio of 1
  // and 69 at 2, against the 400 of the source.
  EXPECT_LE(pronto(1)->implicitWidth(), 34 * janela->devicePixelRatio() + 1);
  EXPECT_FALSE(pronto(2));
  EXPECT_FALSE(pronto(3));
  EXPECT_TRUE(servico.pedidosDe(QStringLiteral("GET /v1/foto.png")).isEmpty());
  foto(QStringLiteral("admin_lista_com_foto"));
  ASSERT_TRUE(clicar(QStringLiteral("contas-privacidade")));
  EXPECT_EQ(m->data(m->index(1), ContasDaAdmin::Foto).toString(), QString());
  // The drawn picture has to go as well, not only the model's value; the row may take a moment to
  // follow.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !pronto(1); }, 3000));
}

// Two searches overlap, the first held: the second's rows stay.
TEST_P(Administracao, ListaGuardaALinhaDaBuscaMaisNova) {
  controle.abrirPagina(QStringLiteral("admin-Gerenciamento de contas"));
  ASSERT_TRUE(listaPronta());
  AdministracaoFalsa &adm = servico.administracao();
  AdminPageState *vm = lista();
  // Scripted after the opening load has ended, so the search for "b" is the one held.
  adm.roteirizar(QStringLiteral("GET /users"), {200, {}, true});
  vm->setBusca(QStringLiteral("b"));
  relogio.disparar();
  // The first search must have taken the held answer before the second is sent.
  ASSERT_TRUE(QTest::qWaitFor([&] { return adm.seguradas(QStringLiteral("GET /users")) == 1; }, 5000));
  vm->setBusca(QStringLiteral("caio"));
  relogio.disparar();
  // contas() holds loaded accounts, and the local filter does not shorten it. One account
  // therefore means that the second search's answer has arrived.
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm->contas().size() == 1; }, 5000));
  ASSERT_TRUE(adm.soltar(QStringLiteral("GET /users")));
  // Nothing signals an answer that is ignored, so the late one is given 200 ms to do its harm.
  QTest::qWait(200);
  ASSERT_EQ(vm->contas().size(), 1u);
  EXPECT_EQ(vm->contas()[0].nome, QStringLiteral("Caio"));
  EXPECT_FALSE(vm->atualizando());
}

// Demoted on the service while the list is open: its 403 sentence, and
// nothing loaded before stays. Once the program knows the new role, no
// request leaves and the screen says why.
TEST_P(Administracao, ContaRebaixadaNadaFicaNaTelaENadaSai) {
  controle.abrirPagina(QStringLiteral("admin-Gerenciamento de contas"));
  ASSERT_TRUE(listaPronta());
  ASSERT_FALSE(lista()->contas().empty());
  // Only the service knows of the change so far; the program still takes the account for an
  // administrator, so the request goes out and is refused.
  servico.definirPapel(chave, QStringLiteral("user"));
  ASSERT_TRUE(clicar(QStringLiteral("admin-contas-atualizar")));
  ASSERT_TRUE(listaPronta());
  // The service's sentence is checked as the ending, which leaves room for words the screen puts
  // before it.
  EXPECT_TRUE(lista()->erro().endsWith(QStringLiteral("Só administradores."))) << lista()->erro().toStdString();
  EXPECT_TRUE(lista()->contas().empty());
  // What was derived from the accounts goes with them: the rows, the figures at the top and the
  // list of models.
  EXPECT_EQ(lista()->linhas()->rowCount(), 0);
  EXPECT_EQ(lista()->figurasDaTela()[0].toMap()[QStringLiteral("valor")].toString(), QStringLiteral("0"));
  EXPECT_TRUE(lista()->modelos().isEmpty());
  foto(QStringLiteral("admin_lista_recusada"));

  entrar(QStringLiteral("user"));
  // Counted after the refused request, so an equal number later shows that the program itself
  // turned the load down.
  const int antes = pedidosAdmin();
  ASSERT_TRUE(clicar(QStringLiteral("admin-contas-atualizar")));
  ASSERT_TRUE(listaPronta());
  EXPECT_EQ(lista()->erro(), QStringLiteral("Esta conta não tem acesso à administração."));
  EXPECT_EQ(pedidosAdmin(), antes);

  controle.abrirPagina(QStringLiteral("admin-Visão geral"));
  ASSERT_TRUE(painelPronto());
  EXPECT_EQ(painel()->erro(), QStringLiteral("Esta conta não tem acesso à administração."));
  EXPECT_EQ(pedidosAdmin(), antes);
  // The home never loaded in this test, so it has no time of update to show.
  EXPECT_TRUE(painel()->atualizado().isEmpty());
  foto(QStringLiteral("admin_painel_recusado"));
}

// Signed out: the screens' own sentences, alone, and no request.
TEST_P(Administracao, SemContaNenhumPedido) {
  // SetUp signed the account in, so both places that hold it in the state are emptied before a
  // page opens.
  AppState::instance().providers.clear();
  AppState::instance().conta.reset();
  controle.abrirPagina(QStringLiteral("admin-Gerenciamento de contas"));
  ASSERT_TRUE(listaPronta());
  EXPECT_EQ(lista()->erro(), QStringLiteral("Entre na sua conta."));
  controle.abrirPagina(QStringLiteral("admin-Visão geral"));
  ASSERT_TRUE(painelPronto());
  EXPECT_EQ(painel()->erro(), QStringLiteral("Entre na sua conta Vexora."));
  // The count covers the whole test, the set-up included.
  EXPECT_EQ(pedidosAdmin(), 0);
}

// Bad answers end in the invalid-answer sentence; the window stays.
TEST_P(Administracao, RespostasMalFormadasFalhamACarga) {
  AdministracaoFalsa &adm = servico.administracao();
  // Both answers are valid JSON with a value of the wrong type: a text where the list of accounts
  // goes, and a text where a number goes.
  adm.roteirizar(QStringLiteral("GET /users"), {200, QByteArrayLiteral(R"({"data": "texto"})"), false});
  adm.roteirizar(QStringLiteral("GET /atividade"), {200, QByteArrayLiteral(R"({"resumo": {"usuarios_online": "3"}})"), false});
  controle.abrirPagina(QStringLiteral("admin-Visão geral"));
  ASSERT_TRUE(painelPronto());
  EXPECT_EQ(painel()->erro(), QStringLiteral("Resposta inválida do servidor."));
  // The home's load used up the earlier script, so the list gets its own: an id that is a number,
  // and an element that is not an object.
  adm.roteirizar(QStringLiteral("GET /users"), {200, QByteArrayLiteral(R"({"data": [{"id": 1}, 2]})"), false});
  controle.abrirPagina(QStringLiteral("admin-Gerenciamento de contas"));
  ASSERT_TRUE(listaPronta());
  EXPECT_EQ(lista()->erro(), QStringLiteral("Resposta inválida do servidor."));
  EXPECT_TRUE(item(QStringLiteral("admin-contas-erro")));
  // Nested deeper than any answer: refused before it is decoded. Brackets
  // inside a text do not count.
  const QByteArray fundo = QByteArray(150, '[') + QByteArray(150, ']');
  // 150 nested lists inside the outer object, in an answer whose "data" is a good empty list, so
  // only the depth can be the reason for the refusal.
  adm.roteirizar(QStringLiteral("GET /users"), {200, "{\"data\": [], \"x\": " + fundo + "}", false});
  lista()->carregar(false);
  ASSERT_TRUE(listaPronta());
  EXPECT_EQ(lista()->erro(), QStringLiteral("Resposta inválida do servidor."));
  // 300 brackets, twice as many as were refused above, but within a name. The account has nothing
  // but that name, so missing fields do not fail the load either.
  adm.roteirizar(QStringLiteral("GET /users"),
                 {200, "{\"data\": [{\"nome\": \"" + QByteArray(300, '[') + "\"}]}", false});
  lista()->carregar(false);
  ASSERT_TRUE(listaPronta());
  EXPECT_EQ(lista()->erro(), QString());
  ASSERT_EQ(lista()->contas().size(), 1u);
}

// The settings hub's administration block and the rail's administration
// pop-up, through the program's own wiring: the twelve entries in order,
// the home opening in the hub's own stack, a service-panel entry on its
// section (from the block and from the home's tile), the list from the
// compact menu, an entry found by the hub's search; the rail's entries open
// the same screens as pages of the layout.
TEST_P(Administracao, MenusDaAdministracaoNosAjustesENoTrilho) {
  GanchosDosAjustes &ga = ServicosDosAjustes::instance().ganchos;
  // The settings' hooks get the same application state that the fixture signed in to.
  ga.estado = []() -> AppState & { return AppState::instance(); };
  ligarAdministracaoNosAjustes(ga, ga.estado);
  TrilhoDoApp *trilho = TrilhoDoApp::create(nullptr, nullptr);
  const GanchosDoTrilho antes = trilho->ganchos();
  // The rail reads its account through this hook, so the role given here is what makes it offer
  // the administration menu.
  trilho->ganchos().conta.conta = [] { return json::ler(QStringLiteral(R"j({"name":"Chefe","role":"admin"})j")); };
  ligarAdministracaoNoTrilho(trilho->ganchos(), ga.estado, [this]() -> ControleDaTela & { return controle; });
  // The hooks were changed behind the rail's back; the signal makes what depends on them read them
  // again.
  Q_EMIT trilho->mudou();
  // The rail and the settings' hooks outlive the test, and one hook holds the fixture's address. A
  // destructor puts them back, so it also happens when an ASSERT leaves the test early.
  struct Restaura {
    TrilhoDoApp *t;
    GanchosDoTrilho g;
    ~Restaura() {
      t->ganchos() = g;
      ServicosDosAjustes::instance().ganchos = GanchosDosAjustes();
    }
  } restaura{trilho, antes};
  QStringList titulos;
  for (const AtalhoAdministracao &a : atalhosAdministracaoVexora()) titulos << a.titulo;
  ASSERT_EQ(titulos.size(), 12);

  // The rail: its badge opens the pop-up, whose last twelve entries are
  // the list's, in order.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("trilho-indicador-plano")); }, 3000));
  ASSERT_TRUE(clicar(QStringLiteral("trilho-indicador-plano")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("trilho-menu-admin")));
  tela::assentar(janela);
  QStringList noTrilho;
  // Entries are numbered without gaps, so the loop stops at the first number that is not on
  // screen.
  for (int i = 0; QQuickItem *e = item(QStringLiteral("admin-%1").arg(i)); ++i)
    noTrilho << QAccessible::queryAccessibleInterface(e)->text(QAccessible::Name);
  // Must hold before the cut below, which counts twelve back from the end.
  ASSERT_GE(noTrilho.size(), 12);
  EXPECT_EQ(noTrilho.mid(noTrilho.size() - 12), titulos);
  // Entries may come before the twelve, so positions are counted from here: with 14 in the pop-up,
  // the first is 2 and the one clicked next is "admin-7".
  const int primeiro = int(noTrilho.size()) - 12;
  ASSERT_TRUE(clicar(QStringLiteral("admin-%1").arg(primeiro + 5)));  // "Servidores MCP"
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("PainelAdminPage")); }, 5000));
  EXPECT_EQ(controle.paginaNoLayout(), QStringLiteral("admin-Servidores MCP"));
  EXPECT_EQ(item(QStringLiteral("PainelAdminPage"))->property("secao").toString(), QStringLiteral("mcps"));
  // The page is closed so that the hub opens on a clean layout.
  controle.fecharPagina();
  tela::assentar(janela);

  // The hub, wide: the block folded, unfolded by its header.
  controle.abrirPagina(QStringLiteral("ajustes"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ajustes-admin-sanfona-desktop")); }, 5000));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item(QStringLiteral("ajustes-admin-sanfona-desktop")))->text(QAccessible::Name),
            QStringLiteral("Administração, 12"));
  ASSERT_TRUE(clicar(QStringLiteral("ajustes-admin-sanfona-desktop")));
  for (const QString &t : titulos) EXPECT_TRUE(item(QStringLiteral("ajustes-admin-") + t)) << t.toStdString();
  ASSERT_TRUE(clicar(QStringLiteral("ajustes-admin-Visão geral")));
  ASSERT_TRUE(painelPronto());
  // The title in the hub's header shows that the home opened inside the hub and not as a page of
  // its own.
  EXPECT_EQ(texto(QStringLiteral("ajustes-pagina-titulo")), QStringLiteral("Visão geral"));
  EXPECT_EQ(painel()->contadores().contas, 6);
  foto(QStringLiteral("admin_nos_ajustes"));
  // The home's "Servidores MCP" tile opens the panel on its section, on
  // the hub's stack; back comes to the home.
  QQuickItem *tile = item(QStringLiteral("admin-operacao-1"));
  ASSERT_TRUE(tile);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(tile)->text(QAccessible::Name), QStringLiteral("Servidores MCP"));
  // The tile may lie below the visible part of the home, where a click would miss it.
  tela::trazerAVista(tile);
  ASSERT_TRUE(tela::clicar(janela, tile));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("PainelAdminPage")); }, 5000));
  EXPECT_EQ(item(QStringLiteral("PainelAdminPage"))->property("secao").toString(), QStringLiteral("mcps"));
  EXPECT_EQ(texto(QStringLiteral("ajustes-pagina-titulo")), QStringLiteral("Servidores MCP"));
  QTest::keyClick(janela, Qt::Key_Escape);
  // Escape takes one page off the hub's stack at a time: first the panel, then the home. Each is
  // waited for before the next key.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("PainelAdminPage")) && painel(); }, 3000));
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !painel(); }, 3000));
  // A panel entry of the block opens on its section.
  ASSERT_TRUE(clicar(QStringLiteral("ajustes-admin-Motores")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("PainelAdminPage")); }, 5000));
  EXPECT_EQ(item(QStringLiteral("PainelAdminPage"))->property("secao").toString(), QStringLiteral("motores"));
  // This time the way back is the header's button and not Escape.
  ASSERT_TRUE(clicar(QStringLiteral("ajustes-pagina-voltar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("PainelAdminPage")); }, 3000));

  // The search finds an entry by its title, the block unfolded.
  QQuickItem *busca = item(QStringLiteral("pesquisa-ajustes"));
  ASSERT_TRUE(busca);
  busca->forceActiveFocus();
  // Typed in lower case, while the entry's title has a capital: the search has to ignore case.
  for (const QChar c : QStringLiteral("runtime")) {
    QKeyEvent desce(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(janela, &desce);
    QKeyEvent sobe(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(janela, &sobe);
  }
  tela::assentar(janela);
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ajustes-admin-Runtime")); }, 3000));
  EXPECT_FALSE(item(QStringLiteral("ajustes-admin-Motores")));
  // Cleared so that the filter does not carry over to the compact layout, where all twelve rows
  // are expected.
  ASSERT_TRUE(clicar(QStringLiteral("limpar-pesquisa-ajustes")));
  tela::assentar(janela);

  // Compact: the administration group's rows, the list opened from one.
  controle.fecharPagina();
  // The hub is closed while the size changes and opened again, so that it is built in its compact
  // form.
  janela->resize(560, 860);
  tela::assentar(janela);
  controle.abrirPagina(QStringLiteral("ajustes"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ajustes-admin-sanfona-mobile")); }, 5000));
  // The group may already be unfolded, and a click would then fold it, so the header is clicked
  // only when its rows are not on screen.
  if (!item(QStringLiteral("ajustes-mobile-Gerenciamento de contas"))) {
    ASSERT_TRUE(clicar(QStringLiteral("ajustes-admin-sanfona-mobile")));
  }
  for (const QString &t : titulos) EXPECT_TRUE(item(QStringLiteral("ajustes-mobile-") + t)) << t.toStdString();
  foto(QStringLiteral("admin_nos_ajustes_compacto"));
  ASSERT_TRUE(clicar(QStringLiteral("ajustes-mobile-Gerenciamento de contas")));
  ASSERT_TRUE(listaPronta());
  // All six accounts, so the list opened from the settings loads the same data as the one opened
  // as a page.
  EXPECT_EQ(lista()->contas().size(), 6u);
}

// Each test above runs once for each theme.
INSTANTIATE_TEST_SUITE_P(Temas, Administracao, ::testing::Values("claro", "escuro"));

} // namespace
