// The account record, its tabs, the sent notices and the broadcasts: the
// text rules by tables, then the states against the account stand-in's
// administration routes on the loopback (actions, numbered reloads and
// loads, refusals, ids that would move a request elsewhere).
#include "core/conversa/app_state.h"
#include "support/pastas_de_teste.h"
#include "tools/servico/administracao_falsa.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/admin/admin_account_sheet.h"
#include "ui/admin/admin_ui.h"
#include "ui/admin/regras_da_ficha.h"
#include "data/base/formatos.h"
#include "llm/llm_exception.h"
#include "support/rodar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace ficha;

namespace {
// Checks the administration screens at two levels. The rule tests feed small JSON texts to pure
// functions and compare results by table, while the service tests drive the state objects against
// an in-process account service, waiting on signals and then inspecting both the state and the
// recorded requests. Time comes from one fixed clock, so relative labels do not depend on when the
// run happens. The service tests share the application singleton and the hooks, which the fixture
// fills before each test and clears after it.
Json js(const char *t) { return Json::parse(t); }
const QDateTime kAgora = QDateTime::fromSecsSinceEpoch(1'767'000'000);
} // namespace

TEST(RegrasDaFicha, NumerosTextosDatasETempos) {
  // Fractions are cut toward zero (12.9 gives 12, -3.5 gives -3) and numeric text is trimmed and
  // accepted. Null, booleans, words and a value too large for 64 bits, such as 1e300, all give 0
  // instead of an error.
  struct N {
    const char *json;
    qint64 valor;
  } numeros[] = {{"12", 12}, {"\"12\"", 12}, {"12.9", 12}, {"-3.5", -3}, {"1e300", 0}, {"\"abc\"", 0},
                 {"null", 0}, {"true", 0},  {"\" 7 \"", 7}};
  for (const N &n : numeros) EXPECT_EQ(inteiroDe(js(n.json)), n.valor) << n.json;
  EXPECT_EQ(numero(js("1234567")), QStringLiteral("1.234.567"));

  const qint64 a = kAgora.toSecsSinceEpoch();
  // Each row sits on a boundary: 59 seconds ago is still "agora" and 60 is "1 min". Units are cut,
  // not rounded, so 23 h 59 min reads "23 h". A time slightly ahead of the clock counts as now,
  // and from 30 days on the date itself is shown.
  struct Q {
    qint64 s;
    // The last row's expected text comes from the same formatter, so the switch to a date is
    // checked without fixing the date's format or time zone.
    QString texto;
  } quandos[] = {{0, "—"}, {a - 59, "agora"}, {a + 100, "agora"}, {a - 60, "1 min"}, {a - (23 * 3600 + 59 * 60), "23 h"},
                 {a - 29 * 86400, "29 d"}, {a - 30 * 86400, formatarDataEpoch(a - 30 * 86400)}};
  for (const Q &q : quandos) EXPECT_EQ(quando(q.s, kAgora), q.texto) << q.s;

  // Zero means no figure and gives the dash, while 59 seconds is a real duration and gives "0min".
  // 3900 seconds is one hour plus 300 seconds, so "1h 5min".
  struct D {
    qint64 s;
    const char *texto;
  } duracoes[] = {{0, "—"}, {59, "0min"}, {3600, "1h 0min"}, {3900, "1h 5min"}};
  for (const D &d : duracoes) EXPECT_EQ(duracao(d.s), QString::fromUtf8(d.texto)) << d.s;

  // Below 86400 seconds the text gives hours and minutes; from there it rounds to whole days.
  // 129599 is just under a day and a half and still reads "amanhã", while 129600 is exactly 1.5
  // days and becomes "em 2 dias".
  struct R {
    qint64 s;
    const char *texto;
  } reinicios[] = {{0, ""}, {59, "em 0min"}, {86399, "em 23h 59min"}, {86400, "amanhã"}, {129599, "amanhã"},
                   {129600, "em 2 dias"}};
  for (const R &r : reinicios)
    EXPECT_EQ(reiniciaEm(Json{{"dia_em", r.s}}), QString::fromUtf8(r.texto)) << r.s;
}

TEST(RegrasDaFicha, PapelPlanoEGrupos) {
  // The label wins over the role, so an admin labelled "gerente" shows as "Gerente". A label of
  // blanks counts as absent and the role decides; with neither, the person is a plain user.
  struct P {
    const char *detalhe, *papel;
  } papeis[] = {{R"({"rotulo": "usuario"})", "Usuário"}, {R"({"rotulo": "gerente", "papel": "admin"})", "Gerente"},
                {R"({"rotulo": "   ", "papel": "pending"})", "Suspenso"}, {R"({"papel": "admin"})", "Administrador"},
                {R"({})", "Usuário"}};
  for (const P &p : papeis) EXPECT_EQ(papelBonito(js(p.detalhe)), QString::fromUtf8(p.papel)) << p.detalhe;

  // The plan may arrive as bare text or as an object with a code, and both must give the same
  // name. Without a code the dash stands in.
  EXPECT_EQ(nomeDoPlano(js(R"("pro")")), QStringLiteral("pro"));
  EXPECT_EQ(nomeDoPlano(js(R"({"code": "pro"})")), QStringLiteral("pro"));
  EXPECT_EQ(nomeDoPlano(js(R"({})")), QStringLiteral("—"));

  // In these rows the free group disappears when another group is there to show, and stays when it
  // is the only one. The remaining groups keep the order they were sent in. A "grupos" that is not
  // a list gives nothing.
  struct G {
    const char *detalhe;
    QStringList grupos;
  } grupos[] = {
      {R"({"grupos": ["gratis", "pro"], "grupo_gratuito": "gratis", "ilimitado": true})", {"pro"}},
      {R"({"grupos": ["gratis"], "grupo_gratuito": "gratis"})", {"gratis"}},
      {R"({"grupos": ["gratis", "beta"], "grupo_gratuito": "gratis", "plano": {"grupo": "gratis"}})", {"beta"}},
      {R"({"grupos": ["pro", "gratis", "beta"], "grupo_gratuito": "gratis", "plano": {"grupo": "pro"}})", {"pro", "beta"}},
      {R"({"grupos": "nada", "grupo_gratuito": "gratis"})", {}},
  };
  for (const G &g : grupos) EXPECT_EQ(gruposParaMostrar(js(g.detalhe)), g.grupos) << g.detalhe;
}

TEST(RegrasDaFicha, HistoricoFaturasRecibosEPaginas) {
  // Subscription and charge share a colour on purpose, so the icon is what tells them apart.
  EXPECT_EQ(visualHistorico("assinatura").cor, visualHistorico("cobranca").cor);
  EXPECT_NE(visualHistorico("assinatura").icone, visualHistorico("cobranca").icone);
  // The empty and the unknown category fall back to the look of "conta", so a category added by
  // the service still gets a usable row.
  for (const char *c : {"conta", "", "outra"}) {
    EXPECT_EQ(visualHistorico(c).cor, QStringLiteral("primary"));
    EXPECT_EQ(visualHistorico(c).rotulo, QStringLiteral("Conta"));
  }
  // Matching ignores case, including the accented Ã. "não lido" contains "lido" but must come out
  // amber and not green, so the unread state has to be told apart before the read one.
  struct E {
    const char *estado, *cor;
  } estados[] = {{"NÃO LIDO", "#B45309"}, {"não lido", "#B45309"}, {"lido", "#15803D"}, {"Estornado", "error"},
                 {"aguardando", "#B45309"}, {"concluído", "#15803D"}, {"qualquer", "muted"}, {"", "muted"}};
  for (const E &e : estados) EXPECT_EQ(corEstadoHistorico(QString::fromUtf8(e.estado)), QString::fromLatin1(e.cor)) << e.estado;
  // Both spellings of cancelled are accepted. An unknown status is shown as pending, never as
  // paid.
  struct S {
    const char *status, *rotulo;
  } status[] = {{"paid", "Paga"}, {"cancelled", "Cancelada"}, {"canceled", "Cancelada"}, {"expired", "Vencida"},
                {"refunded", "Estornada"}, {"outro", "Pendente"}};
  for (const S &s : status) EXPECT_EQ(statusFatura(s.status).rotulo, QString::fromUtf8(s.rotulo)) << s.status;
  EXPECT_EQ(statusFatura("outro").cor, QStringLiteral("#B45309"));

  const Json recibo = js(R"({"numero": "R1", "produto": "Vexora IA", "plano_nome": "Pro", "valor_centavos": 4990,
                             "metodo": "pix", "pago_em": 0, "emitente": "Zade"})");
  const QStringList linhas = textoDoRecibo(recibo, "BRL").split(u'\n');
  ASSERT_EQ(linhas.size(), 5);
  EXPECT_EQ(linhas[0], QStringLiteral("Vexora IA — Pro"));
  EXPECT_EQ(linhas[1], QStringLiteral("Comprovante R1"));
  // Only the end of this line is compared; what stands before the method is left open.
  EXPECT_TRUE(linhas[2].endsWith(QStringLiteral(" · pix")));
  // A receipt with no key at all still gives five lines and seven rows.
  EXPECT_EQ(textoDoRecibo(Json::object(), "BRL").split(u'\n').size(), 5);
  // Even a list in place of the receipt object gives the full seven rows, so the dialog's layout
  // does not depend on the data.
  EXPECT_EQ(linhasDoRecibo(js("[]"), "BRL").size(), 7u);

  // Without a usable "paginacao" object the answer counts as page 1 of 1, and the total is the
  // number of rows received. Each field falls back separately: 2.7 is cut to 2, the text "9" is
  // not taken as a number and gives 1, and the missing total becomes the 3 rows.
  struct PG {
    const char *resposta;
    qint64 linhas, pagina, paginas, total;
  } paginas[] = {{R"({})", 0, 1, 1, 0},
                 {R"({"paginacao": "texto"})", 4, 1, 1, 4},
                 {R"({"paginacao": {"pagina": 2, "paginas": 5, "total": 47}})", 10, 2, 5, 47},
                 {R"({"paginacao": {"pagina": 2.7, "paginas": "9"}})", 3, 2, 1, 3}};
  for (const PG &p : paginas) {
    const Paginacao x = lerPaginacao(js(p.resposta), p.linhas);
    EXPECT_EQ(x.pagina, p.pagina) << p.resposta;
    EXPECT_EQ(x.paginas, p.paginas) << p.resposta;
    EXPECT_EQ(x.total, p.total) << p.resposta;
  }
  EXPECT_EQ(textoDoPaginador({2, 5, 47}), QStringLiteral("Página 2 de 5 · 47"));
}

TEST(RegrasDaFicha, PresenteIdsEPedidos) {
  // Quantity must be 1 to 20 and validity 1 to 365 days, both ends included. Input is trimmed and
  // leading zeros are fine, so "05" gives 5, but a sign or an exponent is refused: "1e3" is not
  // read as 1000.
  struct C {
    const char *q, *v;
    bool ok;
    int quantidade;
  } casos[] = {{"05", "30", true, 5}, {"20", "365", true, 20}, {"21", "30", false, 0}, {"0", "30", false, 0},
               {"", "30", false, 0},  {"1e3", "30", false, 0}, {"1", "366", false, 0}, {"1", "0", false, 0},
               {" 3 ", "7", true, 3}, {"-1", "7", false, 0}};
  for (const C &c : casos) {
    const auto p = lerPresente(c.q, c.v);
    EXPECT_EQ(p.has_value(), c.ok) << c.q << " " << c.v;
    if (p) {
      EXPECT_EQ(p->quantidade, c.quantidade);
    }
  }
  EXPECT_EQ(linhaDoPresente({5, 30}), QStringLiteral("5 × Redefinições completas · 30 dias"));
  // These would vanish or climb a level as a path segment, so percent-encoding cannot rescue them.
  // The ids in the next loop look worse but are fine once encoded, and "..." has no special
  // meaning in a path.
  for (const char *id : {"", ".", ".."}) EXPECT_FALSE(idValido(id)) << id;
  for (const char *id : {"x/../../aviso", "a?b#c", "...", "ção"}) EXPECT_TRUE(idValido(QString::fromUtf8(id))) << id;
  // Each call must give a fresh id, since the service treats a repeated one as the same gift.
  const QString a = novoPedidoDeRedefinicao(), b = novoPedidoDeRedefinicao();
  EXPECT_NE(a, b);
  ASSERT_TRUE(a.startsWith(QStringLiteral("reset-uso-")));
  // Ten characters of prefix and 36 of UUID, so the UUID is written with hyphens but without
  // braces.
  EXPECT_EQ(a.size(), 10 + 36);
  EXPECT_EQ(QUuid::fromString(a.mid(10)).version(), QUuid::Random);
  // The secret is trimmed before it is searched for. The password is sent trimmed, so a message
  // quoting it would not contain the outer blanks.
  EXPECT_EQ(semSegredo(QStringLiteral("senha ruim: segredo123!"), QStringLiteral(" segredo123! ")),
            QStringLiteral("senha ruim: •••"));
}

namespace {

// Gives each test its own account service with a signed-in administrator, and points the global
// application state at it. GoogleTest builds a new fixture object per test, but AppState and the
// hooks are global, so whatever SetUp() writes there has to be undone in TearDown().
class FichaNoServico : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    // The service must be listening before its base URL goes into the profile below. A failure
    // here is fatal and keeps the test body from running.
    ASSERT_NE(servico.ouvir(), 0);
    chave = servico.criarConta(QStringLiteral("chefe@vexora.example.org"), QStringLiteral("senha123"), QStringLiteral("Chefe"));
    servico.definirPapel(chave, QStringLiteral("admin"));
    AdministracaoFalsa &adm = servico.administracao();
    const auto conta = [](const char *id, const char *nome, const char *email, const char *papel) {
      return QJsonObject{{"id", id}, {"nome", QString::fromUtf8(nome)}, {"email", email}, {"papel", papel}};
    };
    // One account per case the tests need: a plain user, an administrator, a suspended person, a
    // technical address and an id full of slashes. A broadcast gift reaches just the first and the
    // last, so adding an account here can change the expected count of 2.
    adm.contas = QJsonArray{conta("a1", "Ana Souza", "ana@correio.example.org", "user"),
                            conta("a2", "Mariana", "mari@correio.example.org", "admin"),
                            conta("a3", "Bruno", "bruno@correio.example.org", "pending"),
                            conta("a4", "QA robô", "qa@vexora.local", "user"),
                            conta("x/../../aviso", "Pontos", "pontos@correio.example.org", "user")};
    AppState &s = AppState::instance();
    ProviderProfile p;
    p.id = QStringLiteral("conta-vexora");
    p.name = QStringLiteral("Vexora");
    p.baseUrl = servico.baseUrl();
    p.qbSync = true;
    s.providers = {p};
    // The session key is kept beside the profile, in a map indexed by profile id, so the id used
    // here must match the one in the providers list.
    AppState::chavesDaSessao[p.id] = chave;
    QbAccount c;
    c.email = QStringLiteral("chefe@vexora.example.org");
    c.role = QStringLiteral("admin");
    s.conta = c;
    GanchosDaAdmin &g = ganchosDaAdmin();
    // The return type is spelled out because a lambda returning auto would give a copy of the
    // state instead of the shared object.
    g.estado = []() -> AppState & { return AppState::instance(); };
    g.agora = [] { return kAgora; };
  }
  // Puts back default hooks and empties the global state before the base class cleans up, so a
  // later test does not inherit this administrator or the fixed clock.
  void TearDown() override {
    ganchosDaAdmin() = GanchosDaAdmin();
    AppState &s = AppState::instance();
    s.providers.clear();
    s.conta.reset();
    AppState::chavesDaSessao.clear();
    ComPastas::TearDown();
  }
  // Opens the record as the list does and waits for it.
  bool abrir(DifusaoDaAdmin &d, const QString &id) {
    d.abrir(id);
    // Waiting here keeps the event loop running, which the request and its answer depend on. On
    // timeout it returns false, so callers wrap it in ASSERT_TRUE.
    return QTest::qWaitFor([&] { return d.ficha()->aberta(); }, 10000);
  }
  // Gives empty text when no bar was emitted, so a test that must tell "no message" from "empty
  // message" has to look at the spy's count.
  QString ultimaBarra(QSignalSpy &s) { return s.isEmpty() ? QString() : s.last().at(0).toString(); }
  // Keeps the order of arrival, so last() is the newest matching request and an index is the
  // position among requests of that method.
  QList<ServicoDaConta::Pedido> admin(const char *metodo) {
    QList<ServicoDaConta::Pedido> r;
    for (const auto &p : servico.pedidos())
      if (p.metodo == metodo && p.caminho.startsWith("/v1/qb/admin/")) r << p;
    return r;
  }
  ServicoDaConta servico;
  QString chave;
};

} // namespace

// The action table through the stand-in: suspension and back, the label
// toggle, the gift's body, each reloaded and written as an event; a refused
// action shows the service's sentence and leaves the detail.
TEST_F(FichaNoServico, AcoesDaTabelaRecarregamEViramEventos) {
  DifusaoDaAdmin d;
  ASSERT_TRUE(abrir(d, QStringLiteral("a1")));
  FichaContaAdminState *f = d.ficha();
  // Attached after the record has opened, so the counts below start at the first action.
  QSignalSpy barras(f, &FichaContaAdminState::barra);
  EXPECT_FALSE(f->suspensa());
  // The row is computed from the loaded detail, so the same id offers the opposite action once the
  // state changes. The test sends what the row says and does not choose the action itself.
  QVariantMap l = f->linhaDaAcao(QStringLiteral("suspensao"));
  EXPECT_EQ(l.value("acao"), QStringLiteral("desativar"));
  EXPECT_TRUE(l.value("destrutiva").toBool());
  f->agir(l.value("acao").toString(), l.value("valor").toString());
  // The bar comes after the reload that follows the POST, which is why the new state can be read
  // right after this wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return barras.size() == 1; }, 10000));
  EXPECT_EQ(ultimaBarra(barras), QStringLiteral("Feito. A pessoa foi avisada na caixa dela."));
  EXPECT_TRUE(f->suspensa());
  // An action without an argument still sends "valor" as empty text; the whole body is compared,
  // so a missing or extra key fails.
  EXPECT_EQ(admin("POST").last().json(), (QJsonObject{{"acao", "desativar"}, {"valor", ""}}));
  EXPECT_TRUE(f->cabecalho().value("selos").toList().last().toMap().value("perigo").toBool());
  l = f->linhaDaAcao(QStringLiteral("suspensao"));
  EXPECT_EQ(l.value("acao"), QStringLiteral("ativar"));
  EXPECT_FALSE(l.value("destrutiva").toBool());

  f->presentear(QStringLiteral("05"), QStringLiteral("365"), QStringLiteral("  Obrigado  "));
  ASSERT_TRUE(QTest::qWaitFor([&] { return barras.size() == 2; }, 10000));
  const QJsonObject presente = admin("POST").last().json();
  EXPECT_EQ(presente.value("acao"), QStringLiteral("presente_reset_uso"));
  // The quantity travels as text, normalised from "05" to "5", while the validity is a JSON
  // number. Mixing up the two types would break one of these checks.
  EXPECT_EQ(presente.value("valor"), QStringLiteral("5"));
  // The -1 default is returned when the value is not an integer number, so a validity sent as text
  // cannot pass.
  EXPECT_EQ(presente.value("validade_dias").toInteger(-1), 365);
  EXPECT_TRUE(presente.value("validade_dias").isDouble());
  EXPECT_EQ(presente.value("motivo"), QStringLiteral("Obrigado"));
  EXPECT_TRUE(presente.value("request_id").toString().startsWith("reset-uso-"));
  const int posts = int(admin("POST").size());
  f->presentear(QStringLiteral("21"), QStringLiteral("30"), {});
  // The refusal happens before any request, so its bar is there at once and needs no wait. It is
  // the third bar, which is why the next wait is for four.
  EXPECT_EQ(ultimaBarra(barras), QStringLiteral("Informe quantidade de 1 a 20 e validade de 1 a 365 dias."));
  EXPECT_EQ(admin("POST").size(), posts);

  // The history tab sees both events, newest first, with the actor.
  AbaDaFichaAdmin aba;
  aba.setTipo(QStringLiteral("historico"));
  aba.setContaId(QStringLiteral("a1"));
  // Choosing the account starts the load at once, so carregando() is already true when this wait
  // begins.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !aba.carregando(); }, 10000));
  ASSERT_GE(aba.linhas().size(), 2);
  EXPECT_EQ(aba.linhas()[0].toMap().value("categoria"), QStringLiteral("Presente"));
  EXPECT_EQ(aba.linhas()[1].toMap().value("titulo"), QStringLiteral("Conta suspensa"));
  EXPECT_EQ(aba.linhas()[1].toMap().value("ator"), QStringLiteral("Responsável: chefe@vexora.example.org"));

  // Demoted meanwhile: the stand-in's refusal in the bar, the detail stays,
  // and the tab's next page shows the refusal without rows or counters.
  servico.definirPapel(chave, QStringLiteral("user"));
  f->agir(QStringLiteral("ativar"), {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return barras.size() == 4; }, 10000));
  // The refused reactivation must not touch the detail: the account stays suspended on screen, as
  // it is in the service.
  EXPECT_TRUE(f->suspensa());
  EXPECT_NE(ultimaBarra(barras), QString());
  EXPECT_FALSE(ultimaBarra(barras).startsWith(QStringLiteral("Feito")));
  aba.carregar(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !aba.carregando(); }, 10000));
  EXPECT_NE(aba.erro(), QString());
  // Rows from the earlier load are dropped when a load fails, so old data does not stand beside
  // the error.
  EXPECT_TRUE(aba.linhas().isEmpty());
  EXPECT_EQ(aba.contadores().first(), QStringLiteral("0 eventos"));
}

// The label toggle on an administrator sends "gerente", then "admin"; the
// house coding model is granted plainly and withdrawn destructively.
TEST_F(FichaNoServico, RotuloECoderAlternam) {
  DifusaoDaAdmin d;
  ASSERT_TRUE(abrir(d, QStringLiteral("a2")));
  FichaContaAdminState *f = d.ficha();
  QSignalSpy barras(f, &FichaContaAdminState::barra);
  EXPECT_TRUE(f->admin());
  // The row is read again on each pass because the first change flips it: the account starts as
  // plain admin, so "gerente" is offered first and "admin" after the reload.
  for (const char *esperado : {"gerente", "admin"}) {
    const QVariantMap l = f->linhaDaAcao(QStringLiteral("rotulo"));
    EXPECT_EQ(l.value("valor"), QString::fromLatin1(esperado));
    const qsizetype antes = barras.size();
    f->agir(l.value("acao").toString(), l.value("valor").toString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return barras.size() == antes + 1; }, 10000));
  }
  EXPECT_EQ(admin("POST")[0].json().value("valor"), QStringLiteral("gerente"));
  EXPECT_EQ(admin("POST")[1].json().value("valor"), QStringLiteral("admin"));
  QVariantMap coder = f->linhaDaAcao(QStringLiteral("coder"));
  EXPECT_EQ(coder.value("valor"), QStringLiteral("ligar"));
  EXPECT_FALSE(coder.value("destrutiva").toBool());
  f->agir(coder.value("acao").toString(), coder.value("valor").toString());
  // Two label changes and this grant make three bars.
  ASSERT_TRUE(QTest::qWaitFor([&] { return barras.size() == 3; }, 10000));
  coder = f->linhaDaAcao(QStringLiteral("coder"));
  EXPECT_EQ(coder.value("valor"), QStringLiteral("desligar"));
  EXPECT_TRUE(coder.value("destrutiva").toBool());
  // An administrator has no access zone; the granted card tells the use.
  bool zona = false;
  QString descricao;
  // The card is looked for inside each group of actions because only the fuller list carries the
  // description; the same walk shows that no group has the access zone title.
  for (const QVariant &v : f->acoes()) {
    const QVariantMap m = v.toMap();
    zona = zona || m.value("titulo") == QStringLiteral("Zona de acesso");
    for (const QVariant &a : m.value("acoes").toList())
      if (a.toMap().value("id") == QStringLiteral("coder")) descricao = a.toMap().value("descricao").toString();
  }
  EXPECT_FALSE(zona);
  EXPECT_EQ(descricao, QStringLiteral("Motor forte para programar, da conta da casa. · usou 0/20 nesta hora, 0/80 hoje, 0/300 na semana"));
}

// A first action's reload that answers late does not put back the state
// before a second action; closing the record during a held POST shows no
// bar, closing it during the reload still reports.
TEST_F(FichaNoServico, SoARecargaMaisNovaEscreveEFecharCalaOPost) {
  DifusaoDaAdmin d;
  ASSERT_TRUE(abrir(d, QStringLiteral("a1")));
  FichaContaAdminState *f = d.ficha();
  QSignalSpy barras(f, &FichaContaAdminState::barra);
  AdministracaoFalsa &adm = servico.administracao();
  // The last field holds the answer until soltar() is called. The script covers one request, so
  // the reload of the second action passes freely.
  adm.roteirizar(QStringLiteral("GET /users/a1"), {200, {}, true});
  f->agir(QStringLiteral("desativar"), {});
  // A held reload means that its POST is already done. Without this wait the second action could
  // overtake the first and the order under test would be lost.
  ASSERT_TRUE(QTest::qWaitFor([&] { return adm.seguradas(QStringLiteral("GET /users/a1")) == 1; }, 10000));
  f->agir(QStringLiteral("ativar"), {});
  // This first bar belongs to the second action, because the first action is still waiting for its
  // reload.
  ASSERT_TRUE(QTest::qWaitFor([&] { return barras.size() == 1; }, 10000));
  EXPECT_FALSE(f->suspensa());
  ASSERT_TRUE(adm.soltar(QStringLiteral("GET /users/a1")));
  // The older action still reports its result; only its outdated detail is thrown away.
  ASSERT_TRUE(QTest::qWaitFor([&] { return barras.size() == 2; }, 10000));
  EXPECT_FALSE(f->suspensa());  // the held reload said "pending"

  adm.roteirizar(QStringLiteral("POST /users/a1"), {200, {}, true});
  f->agir(QStringLiteral("reset_senha"), {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return adm.seguradas(QStringLiteral("POST /users/a1")) == 1; }, 10000));
  // Closing while the POST has no answer yet drops the report, unlike the close during the reload
  // further down.
  f->fechar();
  adm.soltar(QStringLiteral("POST /users/a1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return adm.seguradas(QStringLiteral("POST /users/a1")) == 0; }, 10000));
  // There is no signal to wait for when nothing should happen, so this leaves time for a wrong bar
  // to show up before the count is checked.
  QTest::qWait(200);
  EXPECT_EQ(barras.size(), 2);

  ASSERT_TRUE(abrir(d, QStringLiteral("a1")));
  adm.roteirizar(QStringLiteral("GET /users/a1"), {200, {}, true});
  f->agir(QStringLiteral("desativar"), {});
  // Once the reload is held, the suspension has been carried out in the service, so the person at
  // the screen must still be told even though the record closes.
  ASSERT_TRUE(QTest::qWaitFor([&] { return adm.seguradas(QStringLiteral("GET /users/a1")) == 1; }, 10000));
  f->fechar();
  adm.soltar(QStringLiteral("GET /users/a1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return barras.size() == 3; }, 10000));
  EXPECT_EQ(ultimaBarra(barras), QStringLiteral("Feito. A pessoa foi avisada na caixa dela."));
  EXPECT_FALSE(f->suspensa());  // closed: not updated
}

// The password goes once, in that request's body only; a failure that quotes
// it is scrubbed; a 7-character one is not sent.
TEST_F(FichaNoServico, SenhaSoNoCorpoEFalhaSemEla) {
  DifusaoDaAdmin d;
  ASSERT_TRUE(abrir(d, QStringLiteral("a1")));
  FichaContaAdminState *f = d.ficha();
  QSignalSpy barras(f, &FichaContaAdminState::barra);
  // Seven characters are too few even when both fields agree, and eight are refused when they
  // differ; both conditions have to hold.
  EXPECT_FALSE(f->senhaAceita(QStringLiteral("1234567"), QStringLiteral("1234567")));
  EXPECT_FALSE(f->senhaAceita(QStringLiteral("12345678"), QStringLiteral("12345679")));
  EXPECT_TRUE(f->senhaAceita(QStringLiteral("12345678"), QStringLiteral("12345678")));
  // Sends nothing and shows no bar. Either would break the single bar and the single POST expected
  // below.
  f->trocarSenha(QStringLiteral("  abc1234  "));  // 7 once trimmed
  f->trocarSenha(QStringLiteral("Nova-Senha-9"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return barras.size() == 1; }, 10000));
  const auto posts = admin("POST");
  ASSERT_EQ(posts.size(), 1);
  // The whole body is compared, so the password appears in "valor" and no further field carries
  // it.
  EXPECT_EQ(posts[0].json(), (QJsonObject{{"acao", "senha"}, {"valor", "Nova-Senha-9"}}));
  for (const auto &p : servico.pedidos()) {
    if (&p == &posts[0]) continue;
    EXPECT_FALSE(p.alvo.contains("Nova-Senha-9"));
  }
  // The scripted refusal quotes the password, as a careless service might. It is answered at once,
  // because the last field is false.
  servico.administracao().roteirizar(
      QStringLiteral("POST /users/a1"),
      {400, R"({"error": {"message": "Senha Outra-Senha-7 fraca.", "type": "invalid_request"}})", false});
  f->trocarSenha(QStringLiteral("Outra-Senha-7"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return barras.size() == 2; }, 10000));
  EXPECT_FALSE(ultimaBarra(barras).contains(QStringLiteral("Outra-Senha-7"))) << ultimaBarra(barras).toStdString();
}

// An id with "/" opens its own record and acts on it, each request on one
// encoded segment; "." and ".." are refused before anything is sent.
TEST_F(FichaNoServico, IdsComBarraEPontosFicamNoSeuSegmento) {
  DifusaoDaAdmin d;
  // The list and the record have separate bars: an id refused before opening is reported by the
  // list, and actions on an open record by the record.
  QSignalSpy barrasDaLista(&d, &DifusaoDaAdmin::barra);
  ASSERT_TRUE(abrir(d, QStringLiteral("x/../../aviso")));
  FichaContaAdminState *f = d.ficha();
  // The name proves that the right record was opened, not just some record.
  EXPECT_EQ(f->cabecalho().value("nome"), QStringLiteral("Pontos"));
  QSignalSpy barras(f, &FichaContaAdminState::barra);
  f->mensagem(QStringLiteral("Olá, tudo bem?"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return barras.size() == 1; }, 10000));
  EXPECT_EQ(ultimaBarra(barras), QStringLiteral("Feito. A pessoa foi avisada na caixa dela."));
  for (const auto &p : servico.pedidos()) {
    if (!p.caminho.startsWith("/v1/qb/admin/")) continue;
    // The slashes must arrive as %2F. Left plain, "users/x/../../aviso" would resolve to "aviso",
    // the route for notices to everybody.
    EXPECT_EQ(p.caminho, "/v1/qb/admin/users/x%2F..%2F..%2Faviso") << p.caminho.constData();
  }
  // Checks the effect as well as the path: the message to one person must not have become a
  // general notice.
  EXPECT_TRUE(servico.administracao().avisosGerais.isEmpty());
  f->fechar();
  const int antes = int(servico.pedidos().size());
  for (const char *id : {"", ".", ".."}) {
    // Cleared on each pass so that every id has to produce its own bar; otherwise the first
    // refusal would satisfy the waits for the others.
    barrasDaLista.clear();
    d.abrir(QString::fromLatin1(id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !barrasDaLista.isEmpty(); }, 2000)) << id;
    EXPECT_EQ(ultimaBarra(barrasDaLista), QStringLiteral("Identificador inválido."));
  }
  // The request count must not move for any of the three ids, since the check happens before the
  // network.
  EXPECT_EQ(servico.pedidos().size(), antes);
}

// Tabs: the filter asks page 1, the pager pages, a held older load does
// not overwrite the newer search; a page of 13 rows when 12 were asked
// shows 12.
TEST_F(FichaNoServico, AbasPaginamEAMaisNovaVence) {
  AbaDaFichaAdmin aba;
  aba.setTipo(QStringLiteral("conversas"));
  aba.setContaId(QStringLiteral("a1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !aba.carregando(); }, 10000));
  // Ten rows to a page and 47 in total make five pages.
  EXPECT_EQ(aba.paginador(), QStringLiteral("Página 1 de 5 · 47"));
  EXPECT_EQ(aba.linhas().size(), 10);
  EXPECT_FALSE(aba.podeAnterior());
  aba.proxima();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !aba.carregando(); }, 10000));
  aba.proxima();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !aba.carregando(); }, 10000));
  EXPECT_EQ(aba.pagina(), 3);
  // Started from page 3 on purpose: a filter that kept the page number would ask for a page that
  // the shorter result may not have.
  aba.escolherFiltro(QStringLiteral("fixadas"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !aba.carregando(); }, 10000));
  const QByteArray alvo = servico.pedidos().last().alvo;
  EXPECT_TRUE(alvo.contains("pagina=1") && alvo.contains("status=fixadas")) << alvo.constData();
  // The counters describe the whole account, so the total stays at 47 even with a filter chosen.
  EXPECT_EQ(aba.contadores(), (QStringList{"47 no total", "9 arquivadas", "7 fixadas"}));

  AdministracaoFalsa &adm = servico.administracao();
  adm.roteirizar(QStringLiteral("GET /users/a1/conversas"), {200, {}, true});
  aba.setBusca(QStringLiteral("Conversa 1"));
  aba.carregar(1);
  // The older load has to be waiting in the service before the newer one starts, or the race would
  // not take place.
  ASSERT_TRUE(QTest::qWaitFor([&] { return adm.seguradas(QStringLiteral("GET /users/a1/conversas")) == 1; }, 10000));
  // The blanks are trimmed from the search. The call after it clears the filter and starts the
  // newer load.
  aba.setBusca(QStringLiteral("  Conversa 22 "));
  aba.escolherFiltro(QString());
  // Loading ends with the newer answer even though the older request is still held.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !aba.carregando(); }, 10000));
  EXPECT_EQ(aba.linhas().size(), 1);
  adm.soltar(QStringLiteral("GET /users/a1/conversas"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return adm.seguradas(QStringLiteral("GET /users/a1/conversas")) == 0; }, 10000));
  // Gives the late answer time to do damage before the rows are looked at again.
  QTest::qWait(200);
  ASSERT_EQ(aba.linhas().size(), 1);
  EXPECT_EQ(aba.linhas()[0].toMap().value("titulo"), QStringLiteral("Conversa 22"));

  QJsonArray treze;
  for (int i = 0; i < 13; ++i) treze.append(QJsonObject{{"titulo", QString::number(i)}});
  // The page figures are deliberately absurd and the total is missing, to show what the tab does
  // with them as sent.
  adm.roteirizar(QStringLiteral("GET /users/a1/historico"),
                 {200, QJsonDocument(QJsonObject{{"data", treze}, {"paginacao", QJsonObject{{"pagina", -3}, {"paginas", 1e9}}}})
                           .toJson(),
                  false});
  AbaDaFichaAdmin hist;
  hist.setTipo(QStringLiteral("historico"));
  hist.setContaId(QStringLiteral("a1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !hist.carregando(); }, 10000));
  EXPECT_EQ(hist.linhas().size(), 12);
  // The figures are shown as received, without being forced into a range. The missing total falls
  // back to the 12 rows kept, not to the 13 sent.
  EXPECT_EQ(hist.paginador(), QStringLiteral("Página -3 de 1000000000 · 12"));
  EXPECT_FALSE(hist.podeAnterior());
}

// Invoices: a paid one has a receipt, a pending one none; an unpaid
// invoice's receipt is 404 in the stand-in.
TEST_F(FichaNoServico, FaturasEComprovante) {
  AbaDaFichaAdmin aba;
  // A receipt that arrives goes out through one signal and a failure through the other, so both
  // need a spy.
  QSignalSpy recibos(&aba, &AbaDaFichaAdmin::comprovante);
  QSignalSpy barras(&aba, &AbaDaFichaAdmin::barra);
  aba.setTipo(QStringLiteral("faturas"));
  aba.setContaId(QStringLiteral("a1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !aba.carregando(); }, 10000));
  const QVariantMap paga = aba.linhas()[0].toMap(), pendente = aba.linhas()[2].toMap();
  EXPECT_TRUE(paga.value("comprovante").toBool());
  EXPECT_FALSE(pendente.value("comprovante").toBool());
  aba.verComprovante(paga.value("id").toString());
  ASSERT_TRUE(QTest::qWaitFor([&] { return recibos.size() == 1; }, 10000));
  // The signal carries the rows for the dialog first and the plain text second, with the same
  // counts as in the rule tests.
  EXPECT_EQ(recibos[0][0].toList().size(), 7);
  EXPECT_EQ(recibos[0][1].toString().split(u'\n').size(), 5);
  // The row does not offer a receipt, but the method is called anyway, to reach the service's
  // refusal and the sentence shown for it.
  aba.verComprovante(pendente.value("id").toString());
  ASSERT_TRUE(QTest::qWaitFor([&] { return barras.size() == 1; }, 10000));
  EXPECT_TRUE(barras[0][0].toString().startsWith(QStringLiteral("Comprovante indisponível. ")));
}

// Broadcasts and the sent notices: an empty title goes as "", two letters
// send nothing, the gift's bounds, a repeated request id gives once, a
// take-down reloads and a held older load does not bring it back.
TEST_F(FichaNoServico, DifusoesEAvisosEnviados) {
  DifusaoDaAdmin d;
  QSignalSpy barras(&d, &DifusaoDaAdmin::barra);
  // Two letters once trimmed: no request and no bar. The next call has three and is the one that
  // counts.
  d.avisoParaTodos(QString(), QStringLiteral(" Oi "));
  d.avisoParaTodos(QString(), QStringLiteral("Oi!"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return barras.size() == 1; }, 10000));
  EXPECT_EQ(ultimaBarra(barras), QStringLiteral("Enviado. Todo mundo vê na caixa de avisos."));
  auto posts = admin("POST");
  ASSERT_EQ(posts.size(), 1);
  EXPECT_EQ(posts[0].json(), (QJsonObject{{"destino", "*"}, {"titulo", ""}, {"texto", "Oi!"}}));

  // Out-of-range input gives ok false and a bar at once. The valid check after it adds no bar, so
  // the broadcast brings the third.
  EXPECT_FALSE(d.conferirPresente(QStringLiteral("21"), QStringLiteral("30")).value("ok").toBool());
  EXPECT_EQ(ultimaBarra(barras), QStringLiteral("Informe quantidade de 1 a 20 e validade de 1 a 365 dias."));
  const QVariantMap ok = d.conferirPresente(QStringLiteral("1"), QStringLiteral("30"));
  EXPECT_EQ(ok.value("linha"), QStringLiteral("1 × Redefinições completas · 30 dias"));
  d.redefinicoesParaTodos(1, 30, QStringLiteral("Presente da Quimbo"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return barras.size() == 3; }, 10000));
  // Eligible: Ana and Pontos (not the administrators, the suspended or the
  // technical account).
  EXPECT_EQ(ultimaBarra(barras), QStringLiteral("Redefinições enviadas com sucesso. 2 contas."));
  posts = admin("POST");
  const QJsonObject corpo = posts.last().json();
  // In a broadcast the quantity goes as a number, whereas the gift to a single account sends it as
  // text under "valor".
  EXPECT_EQ(corpo.value("quantidade").toInteger(), 1);
  EXPECT_EQ(corpo.value("validade_dias").toInteger(), 30);
  EXPECT_EQ(corpo.value("destino"), QStringLiteral("todos"));
  EXPECT_EQ(servico.administracao().redefinicoesDadas.value("a1"), 1);

  // The notices load on construction, without a call to carregar(). It must come after the
  // broadcast above to find its one notice.
  AvisosGlobaisState avisos;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !avisos.carregando(); }, 10000));
  ASSERT_EQ(avisos.avisos().size(), 1);
  EXPECT_TRUE(avisos.avisos()[0].toMap().value("linha").toString().endsWith(QStringLiteral("0 pessoas leram")));
  const QString id = avisos.avisos()[0].toMap().value("id").toString();
  AdministracaoFalsa &adm = servico.administracao();
  // Holds the load started next, so it is older than the reload that follows the take-down and
  // comes back after it.
  adm.roteirizar(QStringLiteral("GET /aviso"), {200, {}, true});
  avisos.carregar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return adm.seguradas(QStringLiteral("GET /aviso")) == 1; }, 10000));
  avisos.apagar(id);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !avisos.carregando(); }, 10000));
  EXPECT_TRUE(avisos.avisos().isEmpty());
  adm.soltar(QStringLiteral("GET /aviso"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return adm.seguradas(QStringLiteral("GET /aviso")) == 0; }, 10000));
  QTest::qWait(200);
  // The late list must not bring the deleted notice back, even though it belongs to a successful
  // load.
  EXPECT_TRUE(avisos.avisos().isEmpty());
  QSignalSpy barrasAvisos(&avisos, &AvisosGlobaisState::barra);
  // Deleting the same notice again is refused, and that refusal reaches the person as a bar.
  avisos.apagar(id);
  ASSERT_TRUE(QTest::qWaitFor([&] { return barrasAvisos.size() == 1; }, 10000));  // 404 now

  servico.definirPapel(chave, QStringLiteral("user"));
  avisos.carregar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !avisos.carregando(); }, 10000));
  EXPECT_NE(avisos.erro(), QString());
}

// The stand-in's own answers through the real client: an unknown action is
// 400, an unpaid invoice's receipt and an unknown notice are 404, a
// repeated gift request id answers as the first and gives nothing twice.
TEST_F(FichaNoServico, RotasDoServicoRecusamOQueNaoConhecem) {
  QbSync cliente(servico.baseUrl(), chave, std::chrono::seconds(20));
  // Turns a call into a plain number: 200 when it completes, the HTTP status when it throws, and
  // -1 for an LlmException without a status, so a transport failure is not mistaken for a refusal.
  const auto status = [&](QCoro::Task<Json> tarefa) -> int {
    try {
      rodar(std::move(tarefa));
    } catch (const LlmException &e) {
      return e.status.value_or(-1);
    }
    return 200;
  };
  EXPECT_EQ(status(cliente.adminAjustar(QStringLiteral("a1"), QStringLiteral("explodir"), Json(""))), 400);
  EXPECT_EQ(status(cliente.adminConta(QStringLiteral("ninguem"))), 404);
  EXPECT_EQ(status(cliente.adminComprovanteConta(QStringLiteral("a1"), QStringLiteral("fat-1-2"))), 404);
  EXPECT_EQ(status(cliente.adminApagarAviso(QStringLiteral("av-99"))), 404);
  // The service refuses a two-letter text by itself, so the minimum length does not rest on the
  // screen alone.
  EXPECT_EQ(status(cliente.adminAviso(QStringLiteral("Oi"), QString())), 400);
  const Json a = rodar(cliente.adminPresentearRedefinicoesUso(QStringLiteral("x"), 3, QStringLiteral("reset-uso-1"), 7));
  const Json b = rodar(cliente.adminPresentearRedefinicoesUso(QStringLiteral("x"), 3, QStringLiteral("reset-uso-1"), 7));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.value("destinatarios", -1), 2);
  // Three and not six: the second call with the same request id repeated the answer without giving
  // anything again.
  EXPECT_EQ(servico.administracao().redefinicoesDadas.value("a1"), 3);
  EXPECT_EQ(rodar(cliente.adminConta(QStringLiteral("a1")))["redefinicoes_uso"]["disponiveis"], 3);
  // Bounds, checked by the service as well.
  EXPECT_EQ(status(cliente.adminPresentearRedefinicoesUso(QStringLiteral("x"), 21, QStringLiteral("reset-uso-2"), 7)), 400);
}

// The compact record from thin details: a bare "__legacy", a bare-text
// plan, an administrator (label toggle, no suspension) and a user (the
// reverse); odd figures read as 0 or as sent.
TEST(FichaCompacta, AcoesEFigurasDeDetalhesMagros) {
  const auto ids = [](const QVariantMap &m) {
    QStringList r;
    for (const QVariant &a : m.value("acoes").toList()) r << a.toMap().value("id").toString();
    return r;
  };
  // No service and no hooks here: the record is opened directly from a JSON detail, so these
  // results depend on that text alone.
  FichaContaAdminState f;
  f.abrir(js(R"({"__legacy": true})"));
  EXPECT_TRUE(f.legada());
  QVariantMap c = f.compacta()[0].toMap();
  EXPECT_EQ(c.value("plano"), QString());
  EXPECT_EQ(c.value("cota"), QStringLiteral("Plano sem teto diário de tokens."));
  // Without a role the account counts as a user, so suspension is offered and the label toggle is
  // not.
  EXPECT_EQ(ids(c), (QStringList{"aviso", "senha", "link", "suspensao"}));
  EXPECT_EQ(c.value("tokens").toList()[0].toMap().value("valor"), QStringLiteral("0"));

  // The bare plan text, the label and the monthly percentage of 1e300 are the odd parts; opening
  // the record must cope with all of them.
  f.abrir(js(R"({"__legacy": true, "papel": "admin", "rotulo": "gerente", "plano": "pro",
                 "tokens": {"hoje": 10, "limite": 100, "percentual": 10, "limite_mes": 5, "percentual_mes": 1e300}})"));
  c = f.compacta()[0].toMap();
  EXPECT_EQ(c.value("plano"), QStringLiteral("pro"));
  EXPECT_EQ(ids(c), (QStringList{"aviso", "senha", "link", "rotulo"}));
  // The toggle names the state it leads to: an administrator shown as "gerente" is offered the way
  // back to admin.
  EXPECT_EQ(c.value("acoes").toList()[3].toMap().value("titulo"), QStringLiteral("Mostrar como admin"));
  // Only the daily part is compared: 10 of 100 tokens is 10%. What follows for the month is left
  // open.
  EXPECT_TRUE(c.value("cota").toString().startsWith(QStringLiteral("10% da cota de hoje (10/100) · ")));

  // The full sheet from the same thin detail: no presence section, the
  // fourth tile "—", the header's "?" and "Conta sem nome".
  f.abrir(js(R"({"nome": "", "papel": "pending"})"));
  EXPECT_FALSE(f.legada());
  EXPECT_EQ(f.cabecalho().value("letra"), QStringLiteral("?"));
  EXPECT_EQ(f.cabecalho().value("nome"), QStringLiteral("Conta sem nome"));
  const QVariantList r = f.resumo();
  EXPECT_EQ(r[1].toMap().value("itens").toList()[3].toMap().value("valor"), QStringLiteral("—"));
  EXPECT_EQ(r.size(), 4);  // title, tiles, "Conta", "Vínculos e permissões"
  // The "pending" role means suspended, so the row offers reactivation.
  EXPECT_EQ(f.linhaDaAcao(QStringLiteral("suspensao")).value("acao"), QStringLiteral("ativar"));
}
