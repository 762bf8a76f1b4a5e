// Social sign-in against the account stand-in: the browser authorisation
// and its polling on a clock that runs at once, the sign-in and sign-up
// trades with their proofs of ownership, the linked logins, and the
// service's failures as the screens receive them.
#include "support/rodar.h"
#include "sync/login_social.h"
#include "tools/servico/servico_da_conta.h"
#include "tools/servico/social_falso.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

class LoginSocialTeste : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so no test goes on without a
    // listening service.
    ASSERT_NE(servico.ouvir(), 0);
    servico.definirRelogio([this] { return relogio; });
    LoginSocial::Ganchos &g = LoginSocial::ganchos();
    g.agoraMs = [this] { return relogio; };
    // Stands for the pause between polls. It must move the clock before it returns: with a clock
    // that stands still, a pending authorisation would never reach its time limit.
    g.esperar = [this](milliseconds ms) -> QCoro::Task<void> {
      relogio += ms.count();
      ++pausas;
      co_return;
    };
    // The person's browser: it opens the page and answers as `decisao` says.
    g.abrirNoNavegador = [this](const QUrl &u) {
      // Noted before the refusal below, so `abertos` counts attempts to open a page, including
      // those that fail.
      abertos << u;
      if (!navegadorAbre) return false;
      const QString state = QUrlQuery(u).queryItemValue(QStringLiteral("state"));
      // The answer is given while the page is being opened, before the client's first poll. With
      // no decision the authorisation stays pending.
      if (decisao) servico.social().decidir(state, *decisao);
      return true;
    };
  }
  // The hooks capture `this`, which dies with the test. Putting the defaults back stops a later
  // test from calling into a destroyed fixture, and also undoes a changed `limiteDoPedido`.
  void TearDown() override { LoginSocial::ganchos() = LoginSocial::Ganchos(); }

  // Runs the whole browser step to its end and returns the credential. A failure leaves as an
  // exception, which `falhaDe` can catch.
  CredencialSocial autorizar(const QString &provedor = QStringLiteral("google"),
                             const QString &purpose = QStringLiteral("login")) {
    return rodar(LoginSocial::credencial(servico.baseUrl(), provedor, purpose));
  }
  // Returns a copy of the error so that a test can check several of its fields. Exceptions of
  // other types pass through and fail the test.
  template <typename F> ErroLoginSocial falhaDe(F &&f) {
    try {
      f();
    } catch (const ErroLoginSocial &e) {
      return e;
    }
    // Not fatal: the test is marked as failed and goes on with a blank error, so the caller's
    // comparisons still run.
    ADD_FAILURE() << "no ErroLoginSocial";
    return ErroLoginSocial({}, {});
  }

  ServicoDaConta servico;
  qint64 relogio = 1'000'000;
  int pausas = 0;
  QList<QUrl> abertos;
  bool navegadorAbre = true;
  // Three states: true accepts, false refuses, and empty leaves the person undecided.
  std::optional<bool> decisao = true;
};

// `criar` selects the mode that is sent: false gives "signin", true gives "signup".
LoginSocial::Entrada comCriar(bool criar, bool aceitou) {
  LoginSocial::Entrada e;
  e.criar = criar;
  e.aceitou = aceitou;
  return e;
}

} // namespace

TEST_F(LoginSocialTeste, NovaContaPeloNavegadorEDepoisEntraNela) {
  const CredencialSocial c = autorizar();
  ASSERT_EQ(abertos.size(), 1);
  EXPECT_EQ(abertos[0].path(), QStringLiteral("/social/autorizar"));
  // The client waits once before it first asks, and that first poll already finds the decision.
  EXPECT_EQ(pausas, 1);
  const auto inicio = servico.pedidosDe(QStringLiteral("POST /v1/qb/social/iniciar"));
  ASSERT_EQ(inicio.size(), 1);
  EXPECT_EQ(inicio[0].json(), (QJsonObject{{QStringLiteral("app"), QStringLiteral("vexora")},
                                           {QStringLiteral("provider"), QStringLiteral("google")},
                                           {QStringLiteral("purpose"), QStringLiteral("login")}}));
  EXPECT_EQ(inicio[0].cabecalho("X-Vexora-Client"), "velorin-qb");
  // Nobody is signed in yet, so the start request must carry no key.
  EXPECT_TRUE(inicio[0].cabecalho("Authorization").isEmpty());

  // Signing in with a login nobody has: the screen asks for the terms.
  const ErroLoginSocial semConta =
      falhaDe([&] { rodar(LoginSocial::entrar(servico.baseUrl(), c, comCriar(false, true))); });
  EXPECT_EQ(semConta.tipo, QStringLiteral("account_not_found"));
  EXPECT_EQ(json::str(semConta.erro, "email"), QStringLiteral("ana@gmail.example"));
  const QJsonObject enviado = servico.pedidosDe(QStringLiteral("POST /v1/qb/auth/social")).last().json();
  EXPECT_EQ(enviado.value(QStringLiteral("mode")), QStringLiteral("signin"));
  EXPECT_EQ(enviado.value(QStringLiteral("accepted")), true);
  // An unused proof is left out of the body, not sent as an empty text.
  EXPECT_FALSE(enviado.contains(QStringLiteral("senha")));

  // Uses the same credential as the failed attempt: "account_not_found" must not use it up, or the
  // person would have to go through the browser again after accepting the terms.
  const std::optional<QbSessao> s = rodar(LoginSocial::entrar(servico.baseUrl(), c, comCriar(true, true)));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->email, QStringLiteral("ana@gmail.example"));
  EXPECT_FALSE(servico.idDe(s->apiKey).isEmpty());
  EXPECT_EQ(servico.pedidosDe(QStringLiteral("POST /v1/qb/auth/social")).last().json().value(QStringLiteral("mode")),
            QStringLiteral("signup"));

  // The next time the same login finds its account.
  const std::optional<QbSessao> outra = rodar(LoginSocial::entrar(servico.baseUrl(), autorizar(), {}));
  ASSERT_TRUE(outra);
  // The same user id shows that the second sign-in found the account and did not make another.
  EXPECT_EQ(outra->userId, s->userId);
}

TEST_F(LoginSocialTeste, ContaExistentePedeSenhaOuCodigoDoEmail) {
  servico.criarConta(QStringLiteral("ana@gmail.example"), QStringLiteral("senha-certa"));
  // One credential serves all the attempts below, so neither a wrong password nor a wrong code may
  // spend it.
  const CredencialSocial c = autorizar();
  const ErroLoginSocial pedido = falhaDe([&] { rodar(LoginSocial::entrar(servico.baseUrl(), c, {})); });
  EXPECT_EQ(pedido.tipo, QStringLiteral("link_required"));
  EXPECT_EQ(pedido.emailMascarado(), QStringLiteral("a**@gmail.example"));
  EXPECT_EQ(pedido.metodos(), (QStringList{QStringLiteral("senha"), QStringLiteral("codigo")}));

  LoginSocial::Entrada errada;
  errada.senha = QStringLiteral("senha-errada");
  EXPECT_EQ(falhaDe([&] { rodar(LoginSocial::entrar(servico.baseUrl(), c, errada)); }).tipo,
            QStringLiteral("invalid_credentials"));

  LoginSocial::Entrada mandar;
  mandar.enviarCodigo = true;
  // An empty result without an exception means that the code was sent and there is no session yet.
  EXPECT_FALSE(rodar(LoginSocial::entrar(servico.baseUrl(), c, mandar)));
  const QString codigo = servico.social().codigoDe(QStringLiteral("ana@gmail.example"));
  ASSERT_EQ(codigo.size(), 6);

  LoginSocial::Entrada codigoErrado;
  // Picks a code that is sure to be wrong: "111111", unless that is the real one, in which case
  // "222222".
  codigoErrado.codigo = codigo == u"111111" ? QStringLiteral("222222") : QStringLiteral("111111");
  const ErroLoginSocial invalido =
      falhaDe([&] { rodar(LoginSocial::entrar(servico.baseUrl(), c, codigoErrado)); });
  EXPECT_EQ(invalido.tipo, QStringLiteral("invalid_code"));
  EXPECT_FALSE(invalido.mensagem.isEmpty());

  LoginSocial::Entrada certo;
  certo.codigo = codigo;
  const std::optional<QbSessao> s = rodar(LoginSocial::entrar(servico.baseUrl(), c, certo));
  ASSERT_TRUE(s);
  // The session has the key of the account made at the start, so the login was joined to it.
  EXPECT_EQ(s->apiKey, servico.chaveDe(QStringLiteral("ana@gmail.example")));
  EXPECT_EQ(servico.social().vinculosDe(s->userId).value(QStringLiteral("google")),
            QStringLiteral("ana@gmail.example"));
}

TEST_F(LoginSocialTeste, RecusaNoNavegadorEAppleSemNavegador) {
  decisao = false;
  const ErroLoginSocial recusa = falhaDe([&] { autorizar(); });
  EXPECT_EQ(recusa.tipo, QStringLiteral("provider_error"));
  EXPECT_EQ(recusa.mensagem, QStringLiteral("Não foi possível entrar."));

  const ErroLoginSocial apple = falhaDe([&] { autorizar(QStringLiteral("apple")); });
  EXPECT_EQ(apple.tipo, QStringLiteral("apple_unavailable"));
  // Still the one request from the refused attempt above: "apple" fails before the service is
  // asked.
  EXPECT_TRUE(servico.pedidosDe(QStringLiteral("POST /v1/qb/social/iniciar")).size() == 1);

  navegadorAbre = false;
  EXPECT_EQ(falhaDe([&] { autorizar(); }).tipo, QStringLiteral("navegador"));
}

// The start answer comes from the service: anything short of a state, a poll
// key and a web address never reaches the browser.
TEST_F(LoginSocialTeste, InicioSemChaveOuComEnderecoQueNaoEPaginaFalha) {
  // One defect per body: no poll key, two schemes that are not web pages, plain http to another
  // host, no address, and JSON that is not an object.
  const char *corpos[] = {
      R"x({"state":"s1","url":"http://127.0.0.1:9/social/autorizar?state=s1"})x",
      R"x({"state":"s1","poll_key":"k","url":"javascript:alert(1)"})x",
      R"x({"state":"s1","poll_key":"k","url":"file:///etc/passwd"})x",
      R"x({"state":"s1","poll_key":"k","url":"http://exemplo.invalid/autorizar"})x",
      R"x({"state":"s1","poll_key":"k"})x",
      R"x([1,2])x",
  };
  for (const char *corpo : corpos) {
    // A scripted answer replaces the service's own for one request to that route, so it is queued
    // again in each round.
    servico.roteirizar(QStringLiteral("POST /v1/qb/social/iniciar"), ServicoDaConta::Resposta::de(200, corpo));
    const ErroLoginSocial e = falhaDe([&] { autorizar(QStringLiteral("facebook")); });
    EXPECT_EQ(e.tipo, QStringLiteral("start")) << corpo;
    EXPECT_EQ(e.mensagem, QStringLiteral("Não consegui abrir o Facebook agora.")) << corpo;
  }
  EXPECT_TRUE(abertos.isEmpty());
  // An https page does.
  servico.roteirizar(QStringLiteral("POST /v1/qb/social/iniciar"),
                     ServicoDaConta::Resposta::de(200, R"x({"state":"s1","poll_key":"k","url":"https://x.example/a"})x"));
  servico.roteirizar(QStringLiteral("POST /v1/qb/social/estado"),
                     ServicoDaConta::Resposta::de(200, R"x({"status":"consumed"})x"));
  // "consumed" also ends the wait with success, and the credential holds the state and poll key
  // from the scripted start.
  const CredencialSocial c = autorizar();
  EXPECT_EQ(c.state, QStringLiteral("s1"));
  EXPECT_EQ(c.pollKey, QStringLiteral("k"));
  ASSERT_EQ(abertos.size(), 1);
}

// Failures of one poll leave the wait going; 540 s of "pending" end it.
TEST_F(LoginSocialTeste, EsperaAtravessaFalhasEVenceEm540s) {
  // Without a decision, the service answers "pending" once the three scripted answers below are
  // used up.
  decisao.reset();
  servico.roteirizar(QStringLiteral("POST /v1/qb/social/estado"), ServicoDaConta::Resposta::de(500));
  servico.roteirizar(QStringLiteral("POST /v1/qb/social/estado"),
                     ServicoDaConta::Resposta::de(502, "<html><body>Bad gateway</body></html>")
                         .com("Content-Type", "text/html"));
  servico.roteirizar(QStringLiteral("POST /v1/qb/social/estado"),
                     ServicoDaConta::Resposta::de(200, R"x({"status":"done"})x"));
  autorizar();
  EXPECT_EQ(pausas, 3);
  // Three pauses of 2 s: 1,000,000 + 6,000 = 1,006,000 ms. A failed poll does not lengthen the
  // next pause.
  EXPECT_EQ(relogio, 1'000'000 + 3 * 2'000);

  pausas = 0;
  servico.limparPedidos();
  EXPECT_EQ(falhaDe([&] { autorizar(); }).tipo, QStringLiteral("expired"));
  // 540,000 ms / 2,000 ms = 270 pauses, with one poll after each.
  EXPECT_EQ(pausas, 270);
  EXPECT_EQ(servico.pedidosDe(QStringLiteral("POST /v1/qb/social/estado")).size(), 270);

  // The service's own "expired" ends it at once.
  pausas = 0;
  // With no validity left, the 2 s of the first pause already make the state too old, so the first
  // poll ends the wait.
  servico.social().validadeDoEstadoMs = 0;
  relogio += 1;
  EXPECT_EQ(falhaDe([&] { autorizar(); }).mensagem, QStringLiteral("A autorização expirou. Tente novamente."));
  EXPECT_EQ(pausas, 1);
}

TEST_F(LoginSocialTeste, TelaQueSaiEncerraAEsperaSemFalha) {
  decisao.reset();
  int perguntas = 0;
  // Says no three times and yes from the fourth question on.
  const std::function<bool()> cancelado = [&] { return ++perguntas > 3; };
  EXPECT_THROW(rodar(LoginSocial::credencial(servico.baseUrl(), QStringLiteral("google"), QStringLiteral("login"),
                                             cancelado)),
               LoginSocialCancelado);
  // An upper bound, so the test does not fix how often the client asks between two polls.
  EXPECT_LE(servico.pedidosDe(QStringLiteral("POST /v1/qb/social/estado")).size(), 2);
}

TEST_F(LoginSocialTeste, ErrosDoServicoComoATelaOsRecebe) {
  // Made-up values will do, as the scripted answers do not depend on them.
  const CredencialSocial c{QStringLiteral("s"), QStringLiteral("k")};
  // Numbers among the methods come as text; control characters stay in the
  // text, which the screens show plain.
  servico.roteirizar(
      QStringLiteral("POST /v1/qb/auth/social"),
      ServicoDaConta::Resposta::de(
          409, R"x({"error":{"type":"link_required","email":"a\u0007*@x.example","metodos":["senha",3]}})x"));
  // The extra slashes at the end of the base must be trimmed; the path checked below has none
  // doubled.
  const ErroLoginSocial e = falhaDe([&] { rodar(LoginSocial::entrar(servico.baseUrl() + "//", c, {})); });
  EXPECT_EQ(e.tipo, QStringLiteral("link_required"));
  EXPECT_EQ(e.metodos(), (QStringList{QStringLiteral("senha"), QStringLiteral("3")}));
  EXPECT_EQ(e.emailMascarado(), QStringLiteral("a\u0007*@x.example"));
  EXPECT_EQ(servico.pedidos().last().caminho, "/v1/qb/auth/social");

  servico.roteirizar(QStringLiteral("POST /v1/qb/auth/social"),
                     ServicoDaConta::Resposta::de(502, "<html><h1>502 Bad Gateway</h1></html>")
                         .com("Content-Type", "text/html"));
  const ErroLoginSocial html = falhaDe([&] { rodar(LoginSocial::entrar(servico.baseUrl(), c, {})); });
  // A body that is not the service's JSON gives no type, so a screen has just the message to go
  // by: it names the status and shows no markup.
  EXPECT_TRUE(html.tipo.isEmpty());
  EXPECT_TRUE(html.mensagem.contains(QStringLiteral("502"))) << html.mensagem.toStdString();
  EXPECT_FALSE(html.mensagem.contains(u'<'));

  // Shortens the wait for an answer that does not come. It holds for the rest of this test, until
  // `TearDown`.
  LoginSocial::ganchos().limiteDoPedido = 300ms;
  servico.roteirizar(QStringLiteral("POST /v1/qb/auth/social"), ServicoDaConta::Resposta::de(200).silenciosa());
  const ErroLoginSocial demora = falhaDe([&] { rodar(LoginSocial::entrar(servico.baseUrl(), c, {})); });
  EXPECT_EQ(demora.tipo, QStringLiteral("timeout"));
  EXPECT_EQ(demora.mensagem, QStringLiteral("O servidor demorou demais para responder. Tente novamente."));
}

TEST_F(LoginSocialTeste, VinculaEDesvinculaComAChaveDaConta) {
  const QString chave = servico.criarConta(QStringLiteral("ana@vexora.example"), QStringLiteral("x"));
  Json v = rodar(LoginSocial::vinculos(servico.baseUrl(), chave));
  EXPECT_FALSE(json::booleano(v["google"], "conectado"));
  const auto pedido = servico.pedidosDe(QStringLiteral("GET /v1/qb/conta/social"));
  ASSERT_EQ(pedido.size(), 1);
  // Unlike the sign-in requests, those on linked logins identify the account by its key.
  EXPECT_EQ(pedido[0].cabecalho("Authorization"), "Bearer " + chave.toUtf8());
  EXPECT_TRUE(pedido[0].corpo.isEmpty());

  // A login credential does not link, a link credential does.
  const CredencialSocial login = autorizar();
  EXPECT_EQ(falhaDe([&] { rodar(LoginSocial::vincular(servico.baseUrl(), chave, login)); }).tipo,
            QStringLiteral("invalid_state"));
  // The purpose is fixed when the authorisation starts, so linking needs a new trip through the
  // browser.
  v = rodar(LoginSocial::vincular(servico.baseUrl(), chave, autorizar(QStringLiteral("google"), QStringLiteral("link"))));
  EXPECT_TRUE(json::booleano(v["google"], "conectado"));
  EXPECT_EQ(json::str(v["google"], "email"), QStringLiteral("ana@gmail.example"));
  // Unlinking returns the updated state of the links, so no second query is needed.
  v = rodar(LoginSocial::desvincular(servico.baseUrl(), chave, QStringLiteral("google")));
  EXPECT_FALSE(json::booleano(v["google"], "conectado"));
  EXPECT_EQ(servico.pedidosDe(QStringLiteral("POST /v1/qb/conta/social/desvincular")).last().json(),
            (QJsonObject{{QStringLiteral("provider"), QStringLiteral("google")}}));

  // The key never goes in the clear to another computer.
  servico.limparPedidos();
  const ErroLoginSocial retida =
      falhaDe([&] { rodar(LoginSocial::vinculos(QStringLiteral("http://exemplo.invalid/v1"), chave)); });
  // The error can reach a screen, so its text must not contain the key.
  EXPECT_FALSE(retida.mensagem.contains(chave));
  EXPECT_TRUE(servico.pedidos().isEmpty());
  // Here the address is allowed and the request goes out; it is the service that rejects the key.
  EXPECT_EQ(falhaDe([&] { rodar(LoginSocial::vinculos(servico.baseUrl(), QStringLiteral("vx-errada"))); }).tipo,
            QStringLiteral("invalid_credentials"));
}
