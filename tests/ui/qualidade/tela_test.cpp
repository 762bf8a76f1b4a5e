// Answer quality, the problem-reports desk and the charges overview in the
// program's root, against the account stand-in's administration routes on
// the loopback: what each page asks and shows, the filters and taps, the
// decisions with their dialog, overlapping loads, the keyboard, and the
// refusals of a demoted account.
#include "core/conversa/app_state.h"
#include "support/pastas_de_teste.h"
#include "tools/servico/administracao_falsa.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/admin/admin_ui.h"
#include "ui/modulos_qml.h"
#include "ui/operacoes/faturas_admin_page.h"
#include "ui/operacoes/feedback_admin_page.h"
#include "ui/operacoes/relatos_admin_page.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/raiz_da_admin.h"
#include "ui/tela.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQmlApplicationEngine>

namespace {

// The present as the pages see it. The dates of the reports are counted back from it, which keeps
// texts such as "1min" fixed.
const QDateTime kAgora = QDateTime::fromSecsSinceEpoch(1'767'000'000);

// Provider, platform and mode are the same for every rating, so the breakdowns that vary are
// models and reasons. The reason is left out of the object when empty, which is how a rating
// without one is stored.
QJsonObject avaliacao(int diasAtras, bool up, const char *modelo, const char *motivo = "") {
  QJsonObject a{{"dias_atras", diasAtras}, {"up", up},        {"model", modelo},
                {"provider", "vexora"},    {"platform", "windows"}, {"mode", "chat"}};
  if (*motivo) a["reason"] = motivo;
  return a;
}

// Runs the real pages in a window against a service owned by the test, once for each theme. SetUp
// fills the service, connects the account and opens the window, in that order. The tests then
// press items by their object names, read the page's state object, and check the requests the
// service recorded.
class Qualidade : public ComPastas, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    // The graphics are prepared before anything opens a window.
    tela::prepararGraficos();
    chave = raizDaAdmin::criarAdministrador(servico);
    ASSERT_FALSE(chave.isEmpty());
    AdministracaoFalsa &adm = servico.administracao();
    // The ages decide the totals: 3 ratings fall within 7 days, 4 within 30 and 5 within 90. The
    // three positive ones are at most 10 days old, so the rate at 30 days is 3 of 4. One model is
    // "unknown" and one is empty, to show how both are named.
    adm.avaliacoes = QJsonArray{avaliacao(1, true, "gpt-4o"), avaliacao(2, true, "gpt-4o"),
                                avaliacao(3, false, "unknown", "looped"), avaliacao(10, true, ""),
                                avaliacao(60, false, "claude-sonnet", "too_slow")};
    // Writes a UTC date the given number of seconds before kAgora, in the form the reports use.
    auto iso = [](qint64 s) { return kAgora.addSecs(-s).toUTC().toString(Qt::ISODate); };
    // Four reports belong to the two origins the page asks for by default, and r5 to another. r4
    // is closed but was never approved, so it counts as waiting without being listed as such. The
    // dossier of r2 contains "login" so that a search reaching dossiers would be noticed.
    adm.relatos = QJsonArray{
        QJsonObject{{"id", "r1"}, {"titulo", "Login falhou"}, {"descricao", "Login falhou no celular"},
                    {"solicitante", "ana@correio.example.org"}, {"origem", "zade-vexora-ia"},
                    {"fluxo", "entrar"}, {"prioridade", "ALTA"}, {"criado_em", iso(90)}},
        QJsonObject{{"id", "r2"}, {"titulo", "Tela branca"}, {"descricao", "Abre e fica branca"},
                    {"origem", "app-automatico"}, {"dossie", "login D-9"}, {"criado_em", iso(3 * 3600)}},
        QJsonObject{{"id", "r3"}, {"titulo", "Consertado"}, {"aprovado", true}, {"solicitante", "bia"},
                    {"origem", "zade-vexora-ia"}, {"criado_em", iso(30 * 3600)}},
        QJsonObject{{"id", "r4"}, {"titulo", "Fechado"}, {"status", "done"}, {"origem", "zade-vexora-ia"},
                    {"criado_em", iso(3 * 86400)}},
        QJsonObject{{"id", "r5"}, {"titulo", "De outro app"}, {"origem", "outro-app"}, {"criado_em", iso(10)}}};
    // A currency other than the default BRL shows that the page takes it from the answer.
    adm.moeda = QStringLiteral("USD");
    // Each charge covers one case: paid with a plan name, waiting with just a plan code, expired
    // without a date, and a status that has no translation.
    adm.faturas = QJsonArray{
        QJsonObject{{"id", "fx-1"}, {"nome", "Ana Souza"}, {"email", "ana@correio.example.org"},
                    {"plano_nome", "Pro Anual"}, {"criado_em", 1'766'000'000}, {"valor_centavos", 1990},
                    {"status", "paid"}},
        QJsonObject{{"id", "fx-2"}, {"nome", "Bruno"}, {"email", "bruno@correio.example.org"}, {"plano", "plus"},
                    {"criado_em", 1'766'500'000}, {"valor_centavos", 990}, {"status", "waiting"}},
        QJsonObject{{"id", "fx-3"}, {"nome", "Caio"}, {"valor_centavos", 500}, {"status", "expired"}},
        QJsonObject{{"id", "fx-4"}, {"nome", "Dora"}, {"criado_em", 1'765'000'000}, {"valor_centavos", 300},
                    {"status", "refunded"}}};

    raizDaAdmin::ligarConta(servico, chave);
    GanchosDaAdmin &g = ganchosDaAdmin();
    // The clock is replaced before the window opens, so the first texts already use the fixed
    // present.
    g.agora = [] { return kAgora; };

    // The QML warnings are collected during loading and printed if no window comes out of it.
    janela = raizDaAdmin::abrir(qml, controle, avisosQml, GetParam(), QSize(1180, 860));
    ASSERT_TRUE(janela) << avisosQml.join(QLatin1Char('\n')).toStdString();
  }
  void TearDown() override {
    // The window and its controller are closed first, while the folders prepared by ComPastas
    // still exist.
    raizDaAdmin::fechar(controle, janela, avisosQml);
    ComPastas::TearDown();
  }
  void entrar(const QString &papel) { raizDaAdmin::entrar(papel); }

  // Finds an item by object name among those visible, and gives null for one that is hidden or
  // absent. The tests use that null to check that a panel is not shown.
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  // The window settles before the picture is taken, and the theme in the name keeps the two runs
  // from overwriting each other.
  void foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, nome + QLatin1Char('-') + QString::fromLatin1(GetParam()));
  }
public:
  // The state object is a child of the page's item. While the page is not visible the result is
  // null, which callers use both to wait for a page and to check that it has gone.
  template <typename T> T *estado(const char *pagina) {
    QQuickItem *p = item(QString::fromLatin1(pagina));
    return p ? p->findChild<T *>() : nullptr;
  }
  FeedbackAdminPageState *placar() { return estado<FeedbackAdminPageState>("FeedbackAdminPage"); }
  RelatosAdminPageState *mesa() { return estado<RelatosAdminPageState>("RelatosAdminPage"); }
  FaturasAdminPageState *cobrancas() { return estado<FaturasAdminPageState>("FaturasAdminPage"); }
  // The administration stack has settled on its home.
  bool deVoltaAoPainel() {
    // The depth alone is not enough: a stack can report its new depth while the transition still
    // runs. The test also waits until it is no longer busy and the home's counter is visible, so
    // the next click lands on something that stays put.
    return QTest::qWaitFor([&] {
      QQuickItem *p = item(QStringLiteral("admin-pilha"));
      return p && p->property("depth").toInt() == 1 && !p->property("busy").toBool() &&
             item(QStringLiteral("admin-contador-3"));
    }, 5000);
  }
  // Takes the getter instead of a pointer, because the page may not exist yet when the wait
  // begins; the getter is asked again on each turn. After a click it relies on the page having
  // already entered its loading state, or the wait would end on the old data.
  template <typename T> bool pronto(T *(Qualidade::*achar)()) {
    return QTest::qWaitFor([&] { return (this->*achar)() && !(this->*achar)()->carregando(); }, 10000);
  }
  // Gives the recorded requests of one route in order of arrival, so position 0 is the request
  // made on opening.
  QList<ServicoDaConta::Pedido> pedidos(const char *rota) { return servico.pedidosDe(QString::fromLatin1(rota)); }
  QString metrica(const QVariantList &m, int i, const char *chave) { return m[i].toMap()[chave].toString(); }
  // The visible list holds positions in the full list, so each title is looked up through its
  // position. The result is in screen order.
  QStringList titulos() {
    QStringList r;
    for (int i : mesa()->_visiveis()) r << mesa()->relatos()[size_t(i)].titulo;
    return r;
  }
  // Reads the rows of the model, so the names come out already filtered and sorted.
  QStringList nomesDasFaturas() {
    QStringList r;
    FaturasDaAdmin *m = cobrancas()->linhas();
    for (int i = 0; i < m->rowCount(); ++i) r << m->em(i)->nome;
    return r;
  }
  // Sends a press and a release for each character, with the text in the event and no key code.
  // The events go to the window and reach the item with the focus, so a test must give the field
  // the focus first.
  void digitar(const QString &texto) {
    for (const QChar c : texto) {
      QKeyEvent desce(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(janela, &desce);
      QKeyEvent sobe(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(janela, &sobe);
    }
  }
  // Lets the window settle, then walks the accessibility tree. The names are what a screen reader
  // would get, which may differ from the texts drawn.
  QStringList nomesAcessiveis() {
    tela::assentar(janela);
    QStringList r;
    tela::arvore(QAccessible::queryAccessibleInterface(janela),
                 [&](QAccessibleInterface *i) { r << i->text(QAccessible::Name); });
    return r;
  }

  // Members are destroyed in reverse order: the QML engine goes before the controller and the
  // service that its pages use.
  ServicoDaConta servico;
  QString chave;
  ControleDaTela controle{false};
  QQmlApplicationEngine qml;
  QQuickWindow *janela = nullptr;
  QStringList avisosQml;
};

// ------------------------------------------------------------- feedback

// Opening asks for 30 days; the tiles and the rows of the breakdown; the
// reasons chip redraws without a request; 90 days asks again and keeps it.
TEST_P(Qualidade, PlacarPedeOPeriodoEMostraAQuebra) {
  controle.abrirPagina(QStringLiteral("admin-Qualidade das respostas"));
  ASSERT_TRUE(pronto(&Qualidade::placar));
  FeedbackAdminPageState *vm = placar();
  // Exactly one request on opening; a page that loaded both on creation and on display would make
  // two.
  ASSERT_EQ(pedidos("GET /v1/qb/admin/feedback").size(), 1);
  EXPECT_TRUE(pedidos("GET /v1/qb/admin/feedback")[0].alvo.endsWith("/feedback?days=30"));
  EXPECT_EQ(vm->erro(), QString());
  const QVariantList m = vm->metricas();
  // The rating from 60 days ago is outside the period, which leaves 4, with 3 positive and 1
  // negative.
  EXPECT_EQ(metrica(m, 0, "valor"), QStringLiteral("4"));
  EXPECT_EQ(metrica(m, 1, "valor"), QStringLiteral("3"));
  EXPECT_EQ(metrica(m, 2, "valor"), QStringLiteral("1"));
  EXPECT_EQ(metrica(m, 2, "tom"), QStringLiteral("warning"));
  // 3 of 4 is 0.75, below the 0.8 where the success tone begins.
  EXPECT_EQ(metrica(m, 3, "valor"), QStringLiteral("75.0%"));
  EXPECT_EQ(metrica(m, 3, "tom"), QStringLiteral("warning"));
  LinhasDeFeedback *l = vm->linhas();
  // The "unknown" model and the empty one stay separate rows, although both are shown with the
  // same name.
  ASSERT_EQ(l->rowCount(), 3);
  auto linha = [&](int i) { return l->data(l->index(i), LinhasDeFeedback::Linha).toMap(); };
  EXPECT_EQ(linha(0)["nome"].toString(), QStringLiteral("gpt-4o"));
  // The thumbs are icons beside the counts; a screen reader hears words.
  EXPECT_EQ(linha(0)["up"].toString(), QStringLiteral("2"));
  QAccessibleInterface *primeira = QAccessible::queryAccessibleInterface(item(QStringLiteral("feedback-linha-0")));
  ASSERT_TRUE(primeira);
  EXPECT_TRUE(primeira->text(QAccessible::Name).startsWith(QStringLiteral("gpt-4o, 2 positivas, ")))
      << primeira->text(QAccessible::Name).toStdString();
  // Both gpt-4o ratings are positive, and a count of zero negatives keeps the neutral tone.
  EXPECT_EQ(linha(0)["tomDown"].toString(), QStringLiteral("neutral"));
  EXPECT_EQ(linha(1)["nome"].toString(), QStringLiteral("Não informado"));  // "unknown"
  EXPECT_EQ(linha(2)["nome"].toString(), QStringLiteral("Não informado"));  // empty
  EXPECT_TRUE(item(QStringLiteral("feedback-linha-2")));
  foto(QStringLiteral("qualidade_placar"));

  ASSERT_TRUE(clicar(QStringLiteral("feedback-quebra-reasons")));
  EXPECT_EQ(vm->quebra(), QStringLiteral("reasons"));
  // All breakdowns arrive in the same answer, so changing the chip reads data already held.
  EXPECT_EQ(pedidos("GET /v1/qb/admin/feedback").size(), 1);
  // The one negative rating within 30 days has the reason "looped". Its row has no positive
  // answers, so the fraction of its bar is 0.
  ASSERT_EQ(l->rowCount(), 1);
  EXPECT_EQ(linha(0)["nome"].toString(), QStringLiteral("Travou ou repetiu"));
  EXPECT_EQ(linha(0)["fracao"].toDouble(), 0.0);

  ASSERT_TRUE(clicar(QStringLiteral("feedback-periodo-90")));
  ASSERT_TRUE(pronto(&Qualidade::placar));
  ASSERT_EQ(pedidos("GET /v1/qb/admin/feedback").size(), 2);
  EXPECT_TRUE(pedidos("GET /v1/qb/admin/feedback")[1].alvo.endsWith("/feedback?days=90"));
  // Changing the period loads new figures but leaves the chosen breakdown alone.
  EXPECT_EQ(vm->quebra(), QStringLiteral("reasons"));
  EXPECT_EQ(vm->periodo(), 90);
  // The wider period brings in the rating from 60 days ago. Its reason has no translation, so the
  // code itself is the name.
  ASSERT_EQ(l->rowCount(), 2);
  EXPECT_EQ(linha(1)["nome"].toString(), QStringLiteral("too_slow"));
  EXPECT_TRUE(item(QStringLiteral("feedback-periodo-90"))->property("checked").toBool());
  EXPECT_FALSE(item(QStringLiteral("feedback-periodo-30"))->property("checked").toBool());
}

// The tiles' texts and tones for the answers the rules name, and a
// breakdown absent from the answer: the empty state, no request.
TEST_P(Qualidade, PlacarTaxasTonsEVazio) {
  AdministracaoFalsa &adm = servico.administracao();
  // A scripted answer serves one request; afterwards the service answers from its own data again.
  // The last field tells it to hold the answer until soltar is called, and is off here. The rate
  // of 0.8 sits exactly on the boundary of the success tone.
  adm.roteirizar(QStringLiteral("GET /feedback"),
                 {200, R"({"total": 5, "up": 4, "down": 0, "positive_rate": 0.8,
                          "models": [{"name": "gpt-4o", "total": 5, "up": 4, "down": 0, "positive_rate": 0.8}]})", false});
  controle.abrirPagina(QStringLiteral("admin-Qualidade das respostas"));
  ASSERT_TRUE(pronto(&Qualidade::placar));
  FeedbackAdminPageState *vm = placar();
  EXPECT_EQ(metrica(vm->metricas(), 3, "valor"), QStringLiteral("80.0%"));
  EXPECT_EQ(metrica(vm->metricas(), 3, "tom"), QStringLiteral("success"));
  EXPECT_EQ(metrica(vm->metricas(), 2, "tom"), QStringLiteral("neutral"));
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(QStringLiteral("feedback-metrica-3")));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("taxa positiva: 80.0%"));
  // The count is taken just before the click, so the comparison covers that click alone.
  const int antes = int(pedidos("GET /v1/qb/admin/feedback").size());
  ASSERT_TRUE(clicar(QStringLiteral("feedback-quebra-reasons")));
  // The scripted answer carries models and no reasons, which reads as an empty breakdown and not
  // as a failure.
  EXPECT_TRUE(item(QStringLiteral("feedback-vazio")));
  EXPECT_EQ(int(pedidos("GET /v1/qb/admin/feedback").size()), antes);

  // This answer lacks "up" and "down", yet the rate tile follows "positive_rate". At 0.79 it is
  // just below the boundary.
  adm.roteirizar(QStringLiteral("GET /feedback"), {200, R"({"total": 100, "positive_rate": 0.79})", false});
  ASSERT_TRUE(clicar(QStringLiteral("feedback-atualizar")));
  ASSERT_TRUE(pronto(&Qualidade::placar));
  EXPECT_EQ(metrica(vm->metricas(), 3, "valor"), QStringLiteral("79.0%"));
  EXPECT_EQ(metrica(vm->metricas(), 3, "tom"), QStringLiteral("warning"));

  // The scripts are used up by now, so the service computes this answer from the emptied list. A
  // total of zero gives "0%" without a decimal.
  adm.avaliacoes = QJsonArray();
  ASSERT_TRUE(clicar(QStringLiteral("feedback-periodo-7")));
  ASSERT_TRUE(pronto(&Qualidade::placar));
  EXPECT_EQ(metrica(vm->metricas(), 0, "valor"), QStringLiteral("0"));
  EXPECT_EQ(metrica(vm->metricas(), 3, "valor"), QStringLiteral("0%"));
  EXPECT_EQ(metrica(vm->metricas(), 3, "tom"), QStringLiteral("neutral"));
  EXPECT_TRUE(item(QStringLiteral("feedback-vazio")));
  foto(QStringLiteral("qualidade_vazio"));

  // A failure of the server replaces the whole scoreboard with an error panel, and its text must
  // not expose the name of an exception class.
  adm.roteirizar(QStringLiteral("GET /feedback"),
                 {503, R"({"error": {"message": "Placar fora do ar.", "type": "server"}})", false});
  ASSERT_TRUE(clicar(QStringLiteral("feedback-atualizar")));
  ASSERT_TRUE(pronto(&Qualidade::placar));
  EXPECT_FALSE(vm->erro().isEmpty());
  EXPECT_FALSE(vm->erro().startsWith(QStringLiteral("Exception")));
  EXPECT_TRUE(item(QStringLiteral("feedback-erro")));
  EXPECT_FALSE(item(QStringLiteral("feedback-placar")));
  foto(QStringLiteral("qualidade_falhou"));
  // Trying again gets an ordinary answer, which has to clear the error kept from the failed load.
  ASSERT_TRUE(clicar(QStringLiteral("feedback-tentar")));
  ASSERT_TRUE(pronto(&Qualidade::placar));
  EXPECT_TRUE(vm->erro().isEmpty());
}

// The 30-day answer held until after the 90-day one: the 90-day figures
// stay, and only the newest load ends the loading state.
TEST_P(Qualidade, PlacarGuardaACargaMaisNova) {
  AdministracaoFalsa &adm = servico.administracao();
  // Holds the first answer, so the load made on opening stays pending while a second one starts.
  adm.roteirizar(QStringLiteral("GET /feedback"), {200, {}, true});
  controle.abrirPagina(QStringLiteral("admin-Qualidade das respostas"));
  // Without this wait the second request could reach the service first and take the held script in
  // its place.
  ASSERT_TRUE(QTest::qWaitFor([&] { return adm.seguradas(QStringLiteral("GET /feedback")) == 1; }, 5000));
  ASSERT_TRUE(placar());
  placar()->setPeriodo(90);
  ASSERT_TRUE(pronto(&Qualidade::placar));
  // The total tells the answers apart: 5 belongs to 90 days, and the 30-day answer would show 4.
  EXPECT_EQ(placar()->placar().total, 5);
  ASSERT_TRUE(adm.soltar(QStringLiteral("GET /feedback")));
  // Position 0 is the held request. Its status shows that the service has sent the late answer,
  // and the short wait after it gives the client time to receive it. Without both, the checks
  // below could pass before the stale answer arrived.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pedidos("GET /v1/qb/admin/feedback")[0].status == 200; }, 5000));
  QTest::qWait(50);
  EXPECT_EQ(placar()->placar().total, 5);
  EXPECT_EQ(placar()->periodo(), 90);
  // The late answer must not switch the loading state back on either.
  EXPECT_FALSE(placar()->carregando());
}

// ------------------------------------------------------------- reports

// The counters, their taps, the switch's query, the search, and a row
// opened to its description, flow and dossier.
TEST_P(Qualidade, MesaContaFiltraEAbreORelato) {
  controle.abrirPagina(QStringLiteral("admin-Relatos"));
  ASSERT_TRUE(pronto(&Qualidade::mesa));
  RelatosAdminPageState *vm = mesa();
  ASSERT_EQ(pedidos("GET /v1/qb/admin/relatos").size(), 1);
  // The comma between the two origins is percent-encoded in the query.
  EXPECT_TRUE(pedidos("GET /v1/qb/admin/relatos")[0].alvo.endsWith(
      "/relatos?origem=zade-vexora-ia%2Capp-automatico&limite=60"));
  EXPECT_EQ(vm->nRelatos(), 4);  // newest first, not the other app's
  // The three waiting are r1, r2 and r4, which is closed but was never approved. The list under
  // the "aguardando" filter leaves r4 out, so two titles follow a counter of three.
  EXPECT_EQ(vm->contagem().aguardando, 3);
  EXPECT_EQ(vm->contagem().aprovados, 1);
  EXPECT_EQ(vm->contagem().alta, 1);
  EXPECT_EQ(vm->linhaDeEspera(), QStringLiteral("3 esperando o seu aval"));
  EXPECT_EQ(titulos(), (QStringList{"Login falhou", "Tela branca"}));
  // The first number counts the rows shown, the second the reports loaded.
  EXPECT_EQ(vm->resultado(), QStringLiteral("2 de 4"));
  RelatosDaAdmin *m = vm->linhas();
  const QVariantMap primeira = m->data(m->index(0), RelatosDaAdmin::Linha).toMap();
  EXPECT_EQ(primeira["quando"].toString(), QStringLiteral("1min"));
  EXPECT_EQ(primeira["cor"].toString(), QStringLiteral("erro"));
  // The second report came from "app-automatico", and that origin sets the flag.
  EXPECT_TRUE(m->data(m->index(1), RelatosDaAdmin::Linha).toMap()["automatico"].toBool());
  // A row is read as one sentence: requester, title, age and state.
  const QStringList lidos = nomesAcessiveis();
  EXPECT_TRUE(lidos.contains(QStringLiteral("ana@correio.example.org, Login falhou, 1min, aguardando")))
      << lidos.join(u'|').toStdString();
  EXPECT_TRUE(lidos.contains(QStringLiteral("aguardando: 3")));
  foto(QStringLiteral("relatos_mesa"));

  ASSERT_TRUE(clicar(QStringLiteral("relatos-contador-1")));
  EXPECT_EQ(vm->filtroStatus(), QStringLiteral("aprovados"));
  EXPECT_EQ(titulos(), (QStringList{"Consertado"}));
  ASSERT_TRUE(clicar(QStringLiteral("relatos-status-todos")));
  ASSERT_TRUE(clicar(QStringLiteral("relatos-contador-2")));
  // The third counter sets the priority filter and not the status, and the matching chip must
  // follow it.
  EXPECT_EQ(vm->filtroPrioridade(), QStringLiteral("alta"));
  EXPECT_TRUE(item(QStringLiteral("relatos-prioridade-alta"))->property("checked").toBool());
  EXPECT_EQ(titulos(), (QStringList{"Login falhou"}));
  ASSERT_TRUE(clicar(QStringLiteral("relatos-prioridade-todas")));
  ASSERT_TRUE(clicar(QStringLiteral("relatos-contador-0")));
  EXPECT_EQ(vm->filtroStatus(), QStringLiteral("aguardando"));

  QQuickItem *campo = item(QStringLiteral("relatos-busca"));
  ASSERT_TRUE(campo);
  // The typed keys go to whatever has the focus, so the field takes it before them.
  campo->forceActiveFocus();
  digitar(QStringLiteral("login"));
  EXPECT_EQ(vm->busca(), QStringLiteral("login"));
  EXPECT_EQ(titulos(), (QStringList{"Login falhou"}));  // not "Tela branca" by its dossier
  // Clears the search through the state, so both rows are back for the steps below.
  vm->setBusca(QString());

  ASSERT_TRUE(clicar(QStringLiteral("relato-cabeca-0")));
  tela::assentar(janela);
  QQuickItem *descricao = item(QStringLiteral("relato-descricao"));
  ASSERT_TRUE(descricao);
  EXPECT_EQ(descricao->property("text").toString(), QStringLiteral("Login falhou no celular"));
  // The line joins the report's origin and its flow with a middle dot.
  EXPECT_EQ(item(QStringLiteral("relato-fluxo"))->property("text").toString(), QStringLiteral("zade-vexora-ia · entrar"));
  ASSERT_TRUE(clicar(QStringLiteral("relato-cabeca-1")));
  tela::assentar(janela);
  bool achouDossie = false;
  // Searches the whole object tree by name and text together, so another object with the same name
  // cannot decide the result.
  tela::cadaObjeto(janela, [&](QObject *o) {
    if (o->objectName() == u"relato-dossie" && o->property("text").toString() == u"login D-9") achouDossie = true;
  });
  EXPECT_TRUE(achouDossie);
  foto(QStringLiteral("relatos_aberto"));

  // Turning the switch off sends an empty origin, which the service takes as no filter. The report
  // of the other program then brings the count to 5.
  ASSERT_TRUE(clicar(QStringLiteral("relatos-so-deste-app")));
  ASSERT_TRUE(pronto(&Qualidade::mesa));
  EXPECT_FALSE(vm->soDesteApp());
  ASSERT_EQ(pedidos("GET /v1/qb/admin/relatos").size(), 2);
  EXPECT_TRUE(pedidos("GET /v1/qb/admin/relatos")[1].alvo.endsWith("/relatos?origem=&limite=60"));
  EXPECT_EQ(vm->nRelatos(), 5);
}

// Approving asks first; Escape sends nothing; "Confirmar" sends one
// request, the two-line bar shows and the reload moves the report to
// "aprovados". A refusal shows its error and reloads nothing; "Encerrar"
// closes.
TEST_P(Qualidade, MesaDecideDepoisDeConfirmar) {
  controle.abrirPagina(QStringLiteral("admin-Relatos"));
  ASSERT_TRUE(pronto(&Qualidade::mesa));
  RelatosAdminPageState *vm = mesa();
  // The second row is r2, which already has a dossier, so the bar after the approval has a second
  // line to show.
  ASSERT_TRUE(clicar(QStringLiteral("relato-cabeca-1")));
  ASSERT_TRUE(clicar(QStringLiteral("relato-aprovar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("relatos-decisao")));
  EXPECT_EQ(vm->perguntaTitulo(), QStringLiteral("Aprovar este conserto?"));
  foto(QStringLiteral("relatos_decisao"));
  QTest::keyClick(janela, Qt::Key_Escape);
  // The dialog must have closed before the requests are counted, otherwise the check would run
  // while the question was still open.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->perguntando(); }, 3000));
  EXPECT_TRUE(pedidos("POST /v1/qb/admin/relatos").isEmpty());

  // Cancelling leaves the row open, so its button can be pressed again without reopening it.
  ASSERT_TRUE(clicar(QStringLiteral("relato-aprovar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("relatos-decisao")));
  ASSERT_TRUE(clicar(QStringLiteral("relatos-confirmar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->ultimaBarra().isEmpty(); }, 5000));
  ASSERT_EQ(pedidos("POST /v1/qb/admin/relatos").size(), 1);
  // The body carries the report's id and not its row number, which would depend on the filters.
  EXPECT_EQ(pedidos("POST /v1/qb/admin/relatos")[0].json(), (QJsonObject{{"id", "r2"}, {"acao", "approve"}}));
  EXPECT_EQ(vm->ultimaBarra(), QStringLiteral("Aprovado. Foi para a fila de conserto.\nlogin D-9"));
  // The bar appears before the reload is over. Waiting for the loading state alone could succeed
  // before the reload even began, so the number of requests is part of the condition.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pedidos("GET /v1/qb/admin/relatos").size() == 2 && !vm->carregando(); },
                              5000));
  // r2 has left the waiting filter and joins r3 among the approved.
  EXPECT_EQ(titulos(), (QStringList{"Login falhou"}));
  EXPECT_EQ(vm->contagem().aprovados, 2);
  foto(QStringLiteral("relatos_aprovado"));

  // The answer has status 200, but "ok" is the text "true" and not the boolean, so it counts as a
  // refusal and its error goes to the bar.
  servico.administracao().roteirizar(QStringLiteral("POST /relatos"),
                                     {200, R"({"ok": "true", "error": "Fila cheia."})", false});
  ASSERT_TRUE(clicar(QStringLiteral("relato-cabeca-0")));
  ASSERT_TRUE(clicar(QStringLiteral("relato-aprovar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("relatos-decisao")));
  ASSERT_TRUE(clicar(QStringLiteral("relatos-confirmar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm->ultimaBarra() == u"Fila cheia."; }, 5000));
  // Gives an unwanted reload time to reach the service before the count is checked.
  QTest::qWait(50);
  EXPECT_EQ(pedidos("GET /v1/qb/admin/relatos").size(), 2);

  ASSERT_TRUE(clicar(QStringLiteral("relato-encerrar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("relatos-decisao")));
  // The question for closing shows the title of the report and nothing else.
  EXPECT_EQ(vm->perguntaTexto(), QStringLiteral("Login falhou"));
  ASSERT_TRUE(clicar(QStringLiteral("relatos-confirmar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm->ultimaBarra() == u"Encerrado."; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return pedidos("GET /v1/qb/admin/relatos").size() == 3 && !vm->carregando(); },
                              5000));
  // The waiting filter still applies and no row passes it, although four reports are loaded. The
  // page shows the state for filtered lists here.
  EXPECT_TRUE(titulos().isEmpty());
  EXPECT_TRUE(item(QStringLiteral("relatos-filtrados")));
  foto(QStringLiteral("relatos_vazio"));
  vm->setFiltroStatus(QStringLiteral("encerrados"));
  // The list keeps the newest first: r1 is 90 seconds old and r4 three days.
  EXPECT_EQ(titulos(), (QStringList{"Login falhou", "Fechado"}));
}

// By keyboard alone: Tab walks the counters, the switch, the search, the
// chips and the rows; Enter opens a row and presses its button; Enter
// confirms in the dialog.
TEST_P(Qualidade, MesaPeloTeclado) {
  controle.abrirPagina(QStringLiteral("admin-Relatos"));
  ASSERT_TRUE(pronto(&Qualidade::mesa));
  tela::assentar(janela);
  QQuickItem *atualizar = item(QStringLiteral("relatos-atualizar"));
  ASSERT_TRUE(atualizar);
  // The refresh button is the starting point, so the first Tab should land on the first counter.
  atualizar->forceActiveFocus();
  QStringList ordem;
  // Sixteen steps leave room over the 13 expected, so a stray stop shows up in the list instead of
  // ending the walk early. The loop stops at the first row.
  for (int i = 0; i < 16; ++i) {
    QTest::keyClick(janela, Qt::Key_Tab);
    // Guards the next line, which reads the name of the focused item.
    ASSERT_TRUE(janela->activeFocusItem());
    ordem << janela->activeFocusItem()->objectName();
    if (ordem.last() == u"relato-cabeca-0") break;
  }
  const QStringList esperada{"relatos-contador-0",   "relatos-contador-1",  "relatos-contador-2",
                             "relatos-so-deste-app", "relatos-busca",       "relatos-status-aguardando",
                             "relatos-status-aprovados", "relatos-status-encerrados", "relatos-status-todos",
                             "relatos-prioridade-todas", "relatos-prioridade-alta", "relatos-prioridade-normal",
                             "relato-cabeca-0"};
  EXPECT_EQ(ordem, esperada);
  QTest::keyClick(janela, Qt::Key_Return);
  tela::assentar(janela);
  ASSERT_TRUE(item(QStringLiteral("relato-descricao")));
  QTest::keyClick(janela, Qt::Key_Tab);
  // The closing button comes before the approving one in Tab order, so approving takes one more
  // step.
  EXPECT_EQ(janela->activeFocusItem()->objectName(), QStringLiteral("relato-encerrar"));
  QTest::keyClick(janela, Qt::Key_Tab);
  EXPECT_EQ(janela->activeFocusItem()->objectName(), QStringLiteral("relato-aprovar"));
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("relatos-decisao")));
  tela::assentar(janela);
  // The dialog opens with the focus on cancel. Pressing Enter again at this point would send
  // nothing; confirming takes a Tab first.
  EXPECT_EQ(janela->activeFocusItem()->objectName(), QStringLiteral("relatos-cancelar"));
  QTest::keyClick(janela, Qt::Key_Tab);
  EXPECT_EQ(janela->activeFocusItem()->objectName(), QStringLiteral("relatos-confirmar"));
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !mesa()->ultimaBarra().isEmpty(); }, 5000));
  // One Enter sends one decision; the key that opened the dialog must not also confirm it.
  EXPECT_EQ(pedidos("POST /v1/qb/admin/relatos").size(), 1);
}

// The switch flipped twice, the first answer held: the second's reports
// stay when the first lands after it.
TEST_P(Qualidade, MesaGuardaACargaMaisNova) {
  controle.abrirPagina(QStringLiteral("admin-Relatos"));
  ASSERT_TRUE(pronto(&Qualidade::mesa));
  AdministracaoFalsa &adm = servico.administracao();
  // The script is set after the first load, so the next request is the one held.
  adm.roteirizar(QStringLiteral("GET /relatos"), {200, {}, true});
  ASSERT_TRUE(clicar(QStringLiteral("relatos-so-deste-app")));
  // The held request must have arrived before the switch is pressed again, or the script would
  // catch the wrong one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return adm.seguradas(QStringLiteral("GET /relatos")) == 1; }, 5000));
  ASSERT_TRUE(clicar(QStringLiteral("relatos-so-deste-app")));
  ASSERT_TRUE(pronto(&Qualidade::mesa));
  // With the switch on again there are 4 reports. The held answer was for every origin and would
  // show 5.
  EXPECT_EQ(mesa()->nRelatos(), 4);
  ASSERT_TRUE(adm.soltar(QStringLiteral("GET /relatos")));
  // Position 1 is the held request, after the one made on opening. The wait that follows lets its
  // late answer reach the page.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pedidos("GET /v1/qb/admin/relatos")[1].status == 200; }, 5000));
  QTest::qWait(100);
  EXPECT_EQ(mesa()->nRelatos(), 4);
  EXPECT_TRUE(mesa()->soDesteApp());
}

// ------------------------------------------------------------- charges

// Totals in the answer's currency, the chips and the tiles' taps, the
// search by id and plan, the order, and a charge without a date.
TEST_P(Qualidade, CobrancasFiltraBuscaEOrdena) {
  controle.abrirPagina(QStringLiteral("admin-Cobranças"));
  ASSERT_TRUE(pronto(&Qualidade::cobrancas));
  FaturasAdminPageState *vm = cobrancas();
  ASSERT_EQ(pedidos("GET /v1/qb/admin/faturas").size(), 1);
  EXPECT_TRUE(pedidos("GET /v1/qb/admin/faturas")[0].alvo.endsWith("/faturas?limite=200"));
  // Only the paid charge of 1990 cents counts as received; the refunded one does not.
  EXPECT_EQ(metrica(vm->metricas(), 0, "valor"), QStringLiteral("USD 19,90"));
  // The charge in "waiting" counts as pending, as it also does for the filter below.
  EXPECT_EQ(metrica(vm->metricas(), 1, "valor"), QStringLiteral("USD 9,90"));
  EXPECT_EQ(metrica(vm->metricas(), 1, "tom"), QStringLiteral("warning"));
  // Without a filter the legend gives the plain count; with one it turns into "1 de 4".
  EXPECT_EQ(metrica(vm->metricas(), 2, "legenda"), QStringLiteral("4 resultados"));
  // Caio has no date and comes last, while the others go from the newest date to the oldest.
  EXPECT_EQ(nomesDasFaturas(), (QStringList{"Bruno", "Ana Souza", "Dora", "Caio"}));
  FaturasDaAdmin *m = vm->linhas();
  const QVariantMap caio = m->data(m->index(3), FaturasDaAdmin::Linha).toMap();
  // The missing date is written as a dash at the end of the detail line.
  EXPECT_TRUE(caio["detalhe"].toString().endsWith(QStringLiteral(" · —")));
  const QStringList lidos = nomesAcessiveis();
  EXPECT_TRUE(lidos.contains(QStringLiteral("Bruno, USD 9,90, pendente"))) << lidos.join(u'|').toStdString();
  EXPECT_TRUE(lidos.contains(QStringLiteral("Recebido nesta lista: USD 19,90")));
  foto(QStringLiteral("cobrancas"));

  ASSERT_TRUE(clicar(QStringLiteral("faturas-status-pending")));
  EXPECT_EQ(nomesDasFaturas(), (QStringList{"Bruno"}));
  const QVariantMap bruno = m->data(m->index(0), FaturasDaAdmin::Linha).toMap();
  EXPECT_EQ(bruno["status"].toString(), QStringLiteral("pendente"));
  EXPECT_EQ(bruno["tom"].toString(), QStringLiteral("warning"));
  EXPECT_EQ(metrica(vm->metricas(), 2, "legenda"), QStringLiteral("1 de 4"));
  // The tile for received money is also a shortcut to the paid filter, so its chip has to become
  // checked.
  ASSERT_TRUE(clicar(QStringLiteral("faturas-metrica-0")));
  EXPECT_EQ(vm->filtro(), QStringLiteral("paid"));
  EXPECT_TRUE(item(QStringLiteral("faturas-status-paid"))->property("checked").toBool());

  QQuickItem *campo = item(QStringLiteral("faturas-busca"));
  ASSERT_TRUE(campo);
  campo->forceActiveFocus();
  // The leading space stays in the field and is ignored in the comparison. The match comes from
  // the plan name "Pro Anual".
  digitar(QStringLiteral(" ANUAL"));
  EXPECT_EQ(nomesDasFaturas(), (QStringList{"Ana Souza"}));
  ASSERT_TRUE(clicar(QStringLiteral("faturas-metrica-2")));
  // The total tile clears the status filter and leaves the search alone; the field's own button
  // clears that.
  EXPECT_EQ(vm->filtro(), QString());
  EXPECT_EQ(vm->busca(), QStringLiteral(" ANUAL"));
  EXPECT_TRUE(item(QStringLiteral("faturas-status-todos"))->property("checked").toBool());
  ASSERT_TRUE(clicar(QStringLiteral("faturas-limpar")));
  EXPECT_EQ(vm->busca(), QString());
  vm->setBusca(QStringLiteral("fx-4"));
  // Dora has no text like this in her name, so the match comes from the charge's id.
  EXPECT_EQ(nomesDasFaturas(), (QStringList{"Dora"}));
  vm->setBusca(QStringLiteral("xyz"));
  EXPECT_TRUE(item(QStringLiteral("faturas-nenhuma")));
  foto(QStringLiteral("cobrancas_vazia"));
  vm->setBusca(QString());

  ASSERT_TRUE(clicar(QStringLiteral("faturas-ordem")));
  EXPECT_FALSE(vm->novasPrimeiro());
  // Reversing the order reverses the whole list, so the charge without a date moves to the top.
  EXPECT_EQ(nomesDasFaturas(), (QStringList{"Caio", "Dora", "Ana Souza", "Bruno"}));
  EXPECT_EQ(item(QStringLiteral("faturas-ordem"))->property("dica").toString(), QStringLiteral("Mais antigas primeiro"));

  // The status is 200 and the list is valid, but a total sent as text makes lerFaturas throw. The
  // page turns that into its sentence for invalid answers.
  servico.administracao().roteirizar(QStringLiteral("GET /faturas"),
                                     {200, R"({"data": [], "pendente_centavos": "10"})", false});
  ASSERT_TRUE(clicar(QStringLiteral("faturas-atualizar")));
  ASSERT_TRUE(pronto(&Qualidade::cobrancas));
  EXPECT_EQ(vm->erro(), QStringLiteral("Resposta inválida do servidor."));
  // A broken answer keeps the earlier charges, unlike the refusal of a demoted account, which
  // empties the page.
  EXPECT_EQ(vm->nFaturas(), 4);  // the charges before stay
  foto(QStringLiteral("cobrancas_falhou"));
}

// ------------------------------------------------------------- access

// The home's tiles and counters open the three pages on the same stack.
TEST_P(Qualidade, PainelAbreAsTresPaginas) {
  controle.abrirPagina(QStringLiteral("admin-Visão geral"));
  // The counters of the home page appear once it has loaded, so the click waits for them.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("admin-contador-2")); }, 10000));
  ASSERT_TRUE(clicar(QStringLiteral("admin-contador-2")));
  ASSERT_TRUE(pronto(&Qualidade::cobrancas));
  // Escape takes the open page off the stack; the next click has to wait until the home is back
  // and still.
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(deVoltaAoPainel());
  ASSERT_TRUE(clicar(QStringLiteral("admin-contador-3")));
  ASSERT_TRUE(pronto(&Qualidade::mesa));
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(deVoltaAoPainel());
  // (The second "Gestão" tile is live activity's.)
  for (int i = 2; i <= 4; ++i) {
    const QString nome = QStringLiteral("admin-gestao-%1").arg(i);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(nome); }, 3000)) << i;
    ASSERT_TRUE(clicar(nome));
    // Waits for whichever of the three pages opens first, so a tile leading to the wrong one fails
    // at the checks below and not by running out of time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cobrancas() || mesa() || placar(); }, 5000)) << i;
    EXPECT_TRUE(i != 2 || cobrancas());
    EXPECT_TRUE(i != 3 || mesa());
    EXPECT_TRUE(i != 4 || placar());
    QTest::keyClick(janela, Qt::Key_Escape);
    ASSERT_TRUE(deVoltaAoPainel());
    // After going back, each getter must give null, which shows that no page was left visible
    // above the home.
    EXPECT_TRUE(!cobrancas() && !mesa() && !placar());
  }
}

// Demoted on the service: the next load of each page shows the refusal
// and none of what it held.
TEST_P(Qualidade, ContaRebaixadaEsvaziaAsTresPaginas) {
  controle.abrirPagina(QStringLiteral("admin-Qualidade das respostas"));
  ASSERT_TRUE(pronto(&Qualidade::placar));
  // The role changes on the service while the client keeps its key, so the page learns of it from
  // the refusal of its next load.
  servico.definirPapel(chave, QStringLiteral("user"));
  ASSERT_TRUE(clicar(QStringLiteral("feedback-atualizar")));
  ASSERT_TRUE(pronto(&Qualidade::placar));
  // Only the end of the sentence is compared, which leaves room for a text before it.
  EXPECT_TRUE(placar()->erro().endsWith(QStringLiteral("Só administradores.")));
  EXPECT_EQ(placar()->placar().total, 0);
  EXPECT_EQ(placar()->linhas()->rowCount(), 0);
  // The role is restored so that the next page can load its data first.
  servico.definirPapel(chave, QStringLiteral("admin"));

  controle.abrirPagina(QStringLiteral("admin-Relatos"));
  ASSERT_TRUE(pronto(&Qualidade::mesa));
  // Proves the desk held something, so the zero checked below really comes from emptying it.
  ASSERT_GT(mesa()->nRelatos(), 0);
  servico.definirPapel(chave, QStringLiteral("user"));
  ASSERT_TRUE(clicar(QStringLiteral("relatos-atualizar")));
  ASSERT_TRUE(pronto(&Qualidade::mesa));
  EXPECT_TRUE(mesa()->erro().endsWith(QStringLiteral("Só administradores.")));
  EXPECT_EQ(mesa()->nRelatos(), 0);
  // The counters must be emptied along with the list, or the page would still reveal how many
  // reports wait.
  EXPECT_EQ(mesa()->contagem().aguardando, 0);
  foto(QStringLiteral("relatos_recusado"));
  servico.definirPapel(chave, QStringLiteral("admin"));

  controle.abrirPagina(QStringLiteral("admin-Cobranças"));
  ASSERT_TRUE(pronto(&Qualidade::cobrancas));
  servico.definirPapel(chave, QStringLiteral("user"));
  ASSERT_TRUE(clicar(QStringLiteral("faturas-atualizar")));
  ASSERT_TRUE(pronto(&Qualidade::cobrancas));
  EXPECT_TRUE(cobrancas()->erro().endsWith(QStringLiteral("Só administradores.")));
  EXPECT_EQ(cobrancas()->nFaturas(), 0);
  // The currency goes back to the default as well: the amount reads in reais although the earlier
  // answer was in USD.
  EXPECT_EQ(metrica(cobrancas()->metricas(), 0, "valor"), QStringLiteral("R$ 0,00"));

  // Signed out: the sentence alone, no request.
  AppState::instance().providers.clear();
  // With the account and the providers gone, there is nothing to send a request with.
  AppState::instance().conta.reset();
  // Counts the requests on every route, so a call to some other address would show as well.
  const int antes = int(servico.pedidos().size());
  ASSERT_TRUE(clicar(QStringLiteral("faturas-atualizar")));
  ASSERT_TRUE(pronto(&Qualidade::cobrancas));
  EXPECT_EQ(cobrancas()->erro(), QStringLiteral("Entre na sua conta Vexora."));
  EXPECT_EQ(int(servico.pedidos().size()), antes);
}

// By keyboard alone on the other two pages: the segments and chips of the
// scoreboard, Enter choosing 90 days; the tiles, search, chips and order
// button of the charges, Enter pressing them.
TEST_P(Qualidade, PlacarECobrancasPeloTeclado) {
  // Gives the focus to the named item, presses Tab the given number of times and returns the names
  // met. The focus stays on the last one, which the steps below make use of.
  auto caminho = [&](const char *inicio, int passos) {
    QQuickItem *i = item(QString::fromLatin1(inicio));
    // A fatal assertion returns nothing, which a lambda with a result does not allow. The missing
    // item is therefore recorded as a failure and an empty list returned.
    EXPECT_TRUE(i);
    if (!i) return QStringList();
    i->forceActiveFocus();
    QStringList r;
    for (int n = 0; n < passos; ++n) {
      QTest::keyClick(janela, Qt::Key_Tab);
      // A step that leaves nothing focused is recorded as an empty name, which keeps the positions
      // aligned with the expected list.
      r << (janela->activeFocusItem() ? janela->activeFocusItem()->objectName() : QString());
    }
    return r;
  };
  controle.abrirPagina(QStringLiteral("admin-Qualidade das respostas"));
  ASSERT_TRUE(pronto(&Qualidade::placar));
  tela::assentar(janela);
  EXPECT_EQ(caminho("feedback-atualizar", 8),
            (QStringList{"feedback-periodo-7", "feedback-periodo-30", "feedback-periodo-90", "feedback-quebra-models",
                         "feedback-quebra-providers", "feedback-quebra-platforms", "feedback-quebra-modes",
                         "feedback-quebra-reasons"}));
  item(QStringLiteral("feedback-periodo-90"))->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(pronto(&Qualidade::placar));
  EXPECT_EQ(placar()->periodo(), 90);

  controle.abrirPagina(QStringLiteral("admin-Cobranças"));
  ASSERT_TRUE(pronto(&Qualidade::cobrancas));
  tela::assentar(janela);
  EXPECT_EQ(caminho("faturas-atualizar", 9),
            (QStringList{"faturas-metrica-0", "faturas-metrica-1", "faturas-metrica-2", "faturas-busca",
                         "faturas-status-todos", "faturas-status-paid", "faturas-status-pending",
                         "faturas-status-expired", "faturas-ordem"}));
  // The ninth Tab left the focus on the order button, so Enter presses it without another step.
  QTest::keyClick(janela, Qt::Key_Return);
  EXPECT_FALSE(cobrancas()->novasPrimeiro());
  item(QStringLiteral("faturas-metrica-1"))->forceActiveFocus();
  // Enter on the pending tile must do the same as a click: set the filter.
  QTest::keyClick(janela, Qt::Key_Return);
  EXPECT_EQ(cobrancas()->filtro(), QStringLiteral("pending"));
}

// Hostile answers: a 1 MB description and a 100 kB dossier on one line
// open without holding the window; "relatos" a text fails with the
// invalid-answer sentence and keeps the reports; a decision refused with an
// object shows its text form; a scoreboard of the wrong kinds reads 0.
TEST_P(Qualidade, RespostasHostisTerminamNumEstadoClaro) {
  AdministracaoFalsa &adm = servico.administracao();
  // Works on a copy of the list and puts it back, so the four reports the page normally shows are
  // still there.
  QJsonArray relatos = adm.relatos;
  // Besides its size, this report has an impossible date and a numeric priority, so both readings
  // are tested in the real page.
  relatos.append(QJsonObject{{"id", "grande"}, {"titulo", "Grande"}, {"origem", "zade-vexora-ia"},
                             {"descricao", QString(1'000'000, u'x')}, {"dossie", QString(100'000, u'y')},
                             {"criado_em", "2026-13-45"}, {"prioridade", 5}});
  adm.relatos = relatos;
  controle.abrirPagina(QStringLiteral("admin-Relatos"));
  ASSERT_TRUE(pronto(&Qualidade::mesa));
  RelatosAdminPageState *vm = mesa();
  // Narrows the list to this one report, which makes it row 0 whatever the order.
  vm->setBusca(QStringLiteral("grande"));
  ASSERT_EQ(vm->nVisiveis(), 1);
  QElapsedTimer t;
  // The clock covers both the click and the settling of the window, where a long text would cost
  // its layout time.
  t.start();
  ASSERT_TRUE(clicar(QStringLiteral("relato-cabeca-0")));
  tela::assentar(janela);
  EXPECT_LT(t.elapsed(), 3000);
  QQuickItem *descricao = item(QStringLiteral("relato-descricao"));
  ASSERT_TRUE(descricao);
  // The text on screen is a shortened one: at most 20001 characters of the million received.
  EXPECT_LE(descricao->property("text").toString().size(), 20001);
  // A date that cannot be read gives an empty text, and the row is still shown.
  EXPECT_EQ(vm->linhas()->data(vm->linhas()->index(0), RelatosDaAdmin::Linha).toMap()["quando"].toString(), QString());
  foto(QStringLiteral("relatos_hostil"));

  // The error is an object and not a sentence, so the bar has to show it as compact JSON.
  adm.roteirizar(QStringLiteral("POST /relatos"), {200, R"({"ok": false, "error": {"motivo": "trancado"}})", false});
  // Its buttons sit below the long description, out of view.
  vm->pedirDecisao(0, QStringLiteral("approve"));
  // The dialog was requested through the state for row 0, so from here on the path is the same as
  // after a press of the button.
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("relatos-decisao")));
  ASSERT_TRUE(clicar(QStringLiteral("relatos-confirmar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->ultimaBarra().isEmpty(); }, 5000));
  EXPECT_EQ(vm->ultimaBarra(), QStringLiteral(R"({"motivo":"trancado"})"));

  adm.roteirizar(QStringLiteral("GET /relatos"), {200, R"({"relatos": "texto"})", false});
  ASSERT_TRUE(clicar(QStringLiteral("relatos-atualizar")));
  ASSERT_TRUE(pronto(&Qualidade::mesa));
  EXPECT_EQ(vm->erro(), QStringLiteral("Resposta inválida do servidor."));
  // The four usual reports and the large one stay; the search hides rows without removing them
  // from this count.
  EXPECT_EQ(vm->nRelatos(), 5);
  EXPECT_TRUE(item(QStringLiteral("relatos-erro")));

  // Each figure at the top has the wrong kind or is out of range, and so reads as 0. The one model
  // row is usable: its null character becomes a space, and its rate of 5 is held to 1.
  adm.roteirizar(QStringLiteral("GET /feedback"),
                 {200, R"({"total": 1e300, "up": "3", "down": "x", "positive_rate": "0.8",
                          "models": [{"name": "a\u0000b", "total": 2, "positive_rate": 5}]})", false});
  controle.abrirPagina(QStringLiteral("admin-Qualidade das respostas"));
  ASSERT_TRUE(pronto(&Qualidade::placar));
  // Wrong kinds in the figures are no error for the page. With a total of 0 the rate tile shows
  // "0%".
  EXPECT_EQ(placar()->erro(), QString());
  EXPECT_EQ(metrica(placar()->metricas(), 0, "valor"), QStringLiteral("0"));
  EXPECT_EQ(metrica(placar()->metricas(), 3, "valor"), QStringLiteral("0%"));
  LinhasDeFeedback *l = placar()->linhas();
  ASSERT_EQ(l->rowCount(), 1);
  EXPECT_EQ(l->data(l->index(0), LinhasDeFeedback::Linha).toMap()["nome"].toString(), QStringLiteral("a b"));
  EXPECT_EQ(l->data(l->index(0), LinhasDeFeedback::Linha).toMap()["fracao"].toDouble(), 1.0);
}

// Runs every test of the fixture in both themes. The value is handed to the window when it opens
// and becomes part of the picture names.
INSTANTIATE_TEST_SUITE_P(Temas, Qualidade, ::testing::Values("claro", "escuro"));

} // namespace
