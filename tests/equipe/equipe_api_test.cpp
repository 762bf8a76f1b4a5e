#include "com_servico.h"
#include "data/base/erros.h"
#include "equipe/operacoes_da_equipe.h"
#include "equipe/registros_da_equipe.h"
#include "llm/llm_exception.h"

#include <QBuffer>
#include <QImage>

using namespace std::chrono_literals;

namespace {
using Resposta = ServicoDaConta::Resposta;

// Fills an object key by key, so the result is an object whatever the fields hold, and {} when
// there are none. A repeated name keeps its last value.
Json corpo(std::initializer_list<std::pair<const std::string, Json>> campos) {
  Json j = Json::object();
  for (const auto &[k, v] : campos) j[k] = v;
  return j;
}
// Sets only the body; the deadline and the query keep their defaults.
OpcoesDaEquipe com(Json c) {
  OpcoesDaEquipe o;
  o.corpo = std::move(c);
  return o;
}
// get throws if the value is not text, so an answer without the expected field ends the test
// there.
QString qs(const Json &j) { return QString::fromStdString(j.get<std::string>()); }
} // namespace

class ApiDaEquipe : public ComServico {};

TEST_F(ApiDaEquipe, EnderecosCredencialECache) {
  const QString ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana"));
  // No provider, or a provider without a key: nothing is sent.
  EXPECT_THROW(rodar(EquipeApi::pedir("GET", QStringLiteral("/acesso"))), ErroDeEstado);
  entrar(QString());
  // EXPECT_THROW would not look at the message, so the exception is caught by hand; ADD_FAILURE
  // covers the case where nothing is thrown.
  try {
    rodar(EquipeApi::pedir("GET", QStringLiteral("/acesso")));
    ADD_FAILURE();
  } catch (const ErroDeEstado &e) {
    EXPECT_EQ(e.texto(), EquipeApi::kSemConta);
  }
  EXPECT_TRUE(servico.pedidos().isEmpty());

  // Trailing slashes change nothing; the empty path is the prefix itself.
  entrar(ana, servico.baseUrl() + QStringLiteral("///"));
  const Json acesso = rodar(EquipeApi::pedir("GET", QStringLiteral("/acesso")));
  EXPECT_EQ(acesso["visivel"], true);
  EXPECT_EQ(acesso["equipes"], Json::array());
  const Json nova = rodar(EquipeApi::pedir("POST", QString(), com(corpo({{"nome", "Time"}}))));
  // Exactly these two requests, since the earlier failures sent none. This also guards the indexes
  // used next.
  ASSERT_EQ(servico.pedidos().size(), 2);
  EXPECT_EQ(servico.pedidos()[0].caminho, QByteArrayLiteral("/v1/qb/equipe/acesso"));
  EXPECT_EQ(servico.pedidos()[1].caminho, QByteArrayLiteral("/v1/qb/equipe"));
  EXPECT_EQ(servico.pedidos()[1].cabecalho("Authorization"), "Bearer " + ana.toUtf8());
  EXPECT_EQ(nova["id"].get<std::string>().size(), 32u);
  ASSERT_TRUE(EquipeApi::credencialEmCache());
  EXPECT_EQ(EquipeApi::credencialEmCache()->chave, ana);

  // Another account: nothing cached for it until its first request.
  const QString bia = conta(QStringLiteral("bia@exemplo.com"), QStringLiteral("Bia"));
  entrar(bia);
  // The cached credential belongs to one account. After the switch it no longer counts, so Ana's
  // key cannot go out with a request made for Bia.
  EXPECT_FALSE(EquipeApi::credencialEmCache());
  rodar(EquipeApi::pedir("GET", QStringLiteral("/acesso")));
  EXPECT_EQ(servico.pedidos().last().cabecalho("Authorization"), "Bearer " + bia.toUtf8());
  EXPECT_EQ(EquipeApi::credencialEmCache()->chave, bia);
  EquipeApi::esquecer();
  EXPECT_FALSE(EquipeApi::credencialEmCache());

  // An id is one segment and a query value is encoded whole.
  servico.limparPedidos();
  // No such route exists, so the call fails; what matters is the recorded path, where "/", "?" and
  // "#" became %2F, %3F and %23 and did not split the address.
  EXPECT_THROW(rodar(EquipeApi::pedir("GET", QStringLiteral("/") + QbSync::segmento(QStringLiteral("a/b?c#d")))),
               LlmException);
  EXPECT_EQ(servico.pedidos().last().caminho, QByteArrayLiteral("/v1/qb/equipe/a%2Fb%3Fc%23d"));
  OpcoesDaEquipe q;
  // A bare "+" in a query is often read as a space, so it has to leave as %2B, and the real space
  // as %20.
  q.query = Consulta{{QStringLiteral("token"), QStringLiteral("a+b/c?d:e f")}};
  EXPECT_THROW(rodar(EquipeApi::pedir("GET", QStringLiteral("/convite"), q)), LlmException);
  EXPECT_EQ(servico.pedidos().last().alvo, QByteArrayLiteral("/v1/qb/equipe/convite?token=a%2Bb%2Fc%3Fd%3Ae%20f"));
}

TEST_F(ApiDaEquipe, RespostasFalhasEPrazo) {
  entrar(conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana")));
  // Scripts fixed answers for single routes, keyed by method and path; other routes keep their
  // normal behaviour, which the last request of this test relies on.
  servico.roteirizar(QStringLiteral("GET /v1/qb/equipe/vazio"), Resposta::de(200, ""));
  servico.roteirizar(QStringLiteral("GET /v1/qb/equipe/lista"), Resposta::de(200, "[1, 2]"));
  servico.roteirizar(QStringLiteral("GET /v1/qb/equipe/conflito"), Resposta::de(409, R"({"error": {"message": "x"}})"));
  servico.roteirizar(QStringLiteral("GET /v1/qb/equipe/calado"), Resposta::de(200, "{}").silenciosa());
  // An empty body is read as {} and a top-level array is wrapped under "data", so callers can look
  // up a key in either case.
  EXPECT_EQ(rodar(EquipeApi::pedir("GET", QStringLiteral("/vazio"))), Json::object());
  EXPECT_EQ(rodar(EquipeApi::pedir("GET", QStringLiteral("/lista"))), Json::parse(R"({"data": [1, 2]})"));
  try {
    rodar(EquipeApi::pedir("GET", QStringLiteral("/conflito")));
    ADD_FAILURE();
  } catch (const LlmException &e) {
    EXPECT_EQ(e.status, 409);
    // For a 409 the text is the fixed one of QbSync, not the "x" from the body.
    EXPECT_EQ(e.mensagem, QbSync::kConflito);
  }
  OpcoesDaEquipe curto;
  // Short, so that the silent answer runs past the deadline without slowing the test.
  curto.prazo = 300ms;
  try {
    rodar(EquipeApi::pedir("GET", QStringLiteral("/calado"), curto));
    ADD_FAILURE();
  } catch (const LlmException &e) {
    // With no answer there is no status, and this is how a timeout differs from an error sent by
    // the service.
    EXPECT_FALSE(e.status);
    EXPECT_EQ(e.mensagem, QbSync::kDemorou);
  }
  // The next request goes on as before.
  EXPECT_EQ(rodar(EquipeApi::pedir("GET", QStringLiteral("/acesso")))["visivel"], true);
}

// Two people on one stand-in: roles enforced, invitations by link and by
// e-mail, and the service's refusals in its own words.
TEST_F(ApiDaEquipe, PapeisConvitesEMembros) {
  const QString ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana"));
  const QString bia = conta(QStringLiteral("bia@exemplo.com"), QStringLiteral("Bia"));
  const QString caio = conta(QStringLiteral("caio@exemplo.com"), QStringLiteral("Caio"));
  entrar(ana);
  EXPECT_THROW(rodar(EquipeApi::pedir("POST", QString(), com(corpo({{"nome", "   "}})))), LlmException);
  const QString equipe = qs(rodar(EquipeApi::pedir("POST", QString(), com(corpo({{"nome", "Time"}}))))["id"]);
  const QString caminho = QStringLiteral("/") + QbSync::segmento(equipe);
  const Json link = rodar(EquipeApi::pedir("POST", caminho + QStringLiteral("/convites"),
                                           com(corpo({{"link", true}, {"horas", 72}}))));
  const QString endereco = qs(link["link"]);
  ASSERT_FALSE(endereco.isEmpty());

  // Bia pastes the whole link; she joins as a member.
  entrar(bia);
  OpcoesDaEquipe q;
  // The whole link is sent as the token, both to look at the invitation and to accept it, so the
  // service has to find the token inside it.
  q.query = Consulta{{QStringLiteral("token"), endereco}};
  const Json visto = rodar(EquipeApi::pedir("GET", QStringLiteral("/convite"), q));
  EXPECT_EQ(visto["equipe_nome"], "Time");
  EXPECT_EQ(visto["convidado_por"], "Ana");
  EXPECT_EQ(rodar(EquipeApi::pedir("POST", QStringLiteral("/convite/aceitar"), com(corpo({{"token", json::u8(endereco)}}))))["equipe_id"],
            json::u8(equipe));
  const QList<Json> membros = rodar(membrosDaEquipe(equipe));
  ASSERT_EQ(membros.size(), 2);
  // The owner comes first and Bia, who joined later, second.
  EXPECT_EQ(membros[1]["nome"], "Bia");
  EXPECT_EQ(membros[1]["papel"], "membro");
  // A member's invitation is refused with the service's sentence.
  try {
    rodar(EquipeApi::pedir("POST", caminho + QStringLiteral("/convites"), com(corpo({{"email", "caio@exemplo.com"}}))));
    ADD_FAILURE();
  } catch (const LlmException &e) {
    EXPECT_EQ(e.status, 403);
    EXPECT_EQ(textoDoErroDaEquipe(e), QStringLiteral("Só administradores convidam."));
  }

  // The owner makes Bia admin; an admin's role change and admin invitation are refused.
  entrar(ana);
  const QString idBia = servico.idDe(bia);
  // From here on Bia is an admin, which lets her invite ordinary members but neither change the
  // owner's role nor invite another admin.
  rodar(EquipeApi::pedir("PATCH", caminho + QStringLiteral("/membros/") + QbSync::segmento(idBia),
                         com(corpo({{"papel", "admin"}}))));
  entrar(bia);
  EXPECT_THROW(rodar(EquipeApi::pedir("PATCH", caminho + QStringLiteral("/membros/") + QbSync::segmento(servico.idDe(ana)),
                                      com(corpo({{"papel", "membro"}})))),
               LlmException);
  EXPECT_THROW(rodar(EquipeApi::pedir("POST", caminho + QStringLiteral("/convites"),
                                      com(corpo({{"email", "caio@exemplo.com"}, {"papel", "admin"}})))),
               LlmException);
  rodar(EquipeApi::pedir("POST", caminho + QStringLiteral("/convites"), com(corpo({{"email", "caio@exemplo.com"}}))));
  const QList<Json> pendentes = equipe::mapas(rodar(EquipeApi::pedir("GET", caminho + QStringLiteral("/convites"))), "data");
  // The link is still listed although Bia has already joined through it, and the e-mail follows it
  // because it was made later.
  ASSERT_EQ(pendentes.size(), 2);  // the link and the e-mail
  EXPECT_EQ(pendentes[1]["tipo"], "email");
  // The invitation named no role, so it got the lowest one used here.
  EXPECT_EQ(pendentes[1]["papel"], "membro");

  // Caio sees the card and declines; the invitation is gone.
  entrar(caio);
  const Json acesso = rodar(EquipeApi::pedir("GET", QStringLiteral("/acesso")));
  ASSERT_EQ(acesso["convites"].size(), 1u);
  // The token read from the card is what identifies the invitation when it is declined.
  const ConviteEquipe convite = ConviteEquipe::deJson(acesso["convites"][0]);
  EXPECT_EQ(convite.equipeNome, QStringLiteral("Time"));
  EXPECT_EQ(convite.convidadoPor, QStringLiteral("Bia"));
  rodar(EquipeApi::pedir("POST", QStringLiteral("/convite/recusar"), com(corpo({{"token", json::u8(convite.token)}}))));
  EXPECT_EQ(rodar(EquipeApi::pedir("GET", QStringLiteral("/acesso")))["convites"], Json::array());
  // Someone outside the team does not see it.
  EXPECT_THROW(rodar(EquipeApi::pedir("GET", caminho)), LlmException);

  // The owner of a team of two may not leave; after passing ownership she may.
  entrar(ana);
  try {
    rodar(EquipeApi::pedir("POST", caminho + QStringLiteral("/sair")));
    ADD_FAILURE();
  } catch (const LlmException &e) {
    EXPECT_EQ(e.status, 403);
    EXPECT_FALSE(textoDoErroDaEquipe(e).isEmpty());
  }
  rodar(EquipeApi::pedir("POST", QStringLiteral("/bloqueio"), com(corpo({{"user_id", json::u8(idBia)}, {"bloquear", true}}))));
  EXPECT_EQ(rodar(EquipeApi::pedir("GET", caminho))["bloqueados"], Json::array({json::u8(idBia)}));
  // Ownership has to pass before the second attempt to leave; the first was refused with 403
  // because Ana was still the owner.
  rodar(EquipeApi::pedir("POST", caminho + QStringLiteral("/transferir"), com(corpo({{"user_id", json::u8(idBia)}}))));
  EXPECT_EQ(equipes().papelDe(equipe, idBia), QStringLiteral("dono"));
  rodar(EquipeApi::pedir("POST", caminho + QStringLiteral("/sair")));
  // An empty role means that the person is no longer in the team.
  EXPECT_TRUE(equipes().papelDe(equipe, servico.idDe(ana)).isEmpty());
  const QJsonArray registro = equipes().registro(equipe);
  // first() and last() need at least one entry, so the test stops here if the log is empty.
  ASSERT_FALSE(registro.isEmpty());
  // The log runs from newest to oldest: the departure just made comes first and the team's
  // creation last.
  EXPECT_EQ(registro.first().toObject().value(QStringLiteral("acao")).toString(), QStringLiteral("saiu"));
  EXPECT_EQ(registro.last().toObject().value(QStringLiteral("acao")).toString(), QStringLiteral("criou"));
}

TEST_F(ApiDaEquipe, FotosSoNaOrigemDoServico) {
  const QString ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana"));
  const QString id = servico.idDe(ana);
  entrar(ana);
  // A small real image, so the bytes fetched later can be compared with the ones stored.
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::red);
  QByteArray png;
  QBuffer b(&png);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  equipes().definirFoto(id, png);
  // Besides making the team, this first request fills the credential cache; without it the
  // dereference of credencialEmCache below would have no value to read.
  const QString equipe = qs(rodar(EquipeApi::pedir("POST", QString(), com(corpo({{"nome", "Time"}}))))["id"]);
  const QString foto = qs(rodar(membrosDaEquipe(equipe))[0]["foto"]);
  const CredencialDaEquipe c = *EquipeApi::credencialEmCache();

  const QUrl url = EquipeApi::enderecoNoServico(c.baseUrl, foto);
  ASSERT_TRUE(url.isValid());
  // The last argument is the size cap in bytes, 1 << 20 = 1,048,576, which this tiny picture is
  // well under.
  EXPECT_EQ(rodar(EquipeApi::buscarComChave(c, url, 1 << 20)), png);
  // Without the key the stand-in refuses.
  EXPECT_THROW(rodar(EquipeApi::buscarComChave(CredencialDaEquipe{c.baseUrl, QStringLiteral("vx-outra")}, url, 1 << 20)),
               LlmException);
  // Past the cap the body is dropped.
  equipes().definirFoto(id, QByteArray(3 << 20, 'x'));
  EXPECT_THROW(rodar(EquipeApi::buscarComChave(c, url, 1 << 20)), LlmException);

  // Paths that would name another host, and other origins.
  ServicoDaConta outro;
  ASSERT_NE(outro.ouvir(), 0);
  const QString porta = QString::number(outro.porta());
  // Joined to the base as text, "@" would turn the real host into user information, and
  // ".outro.example" would lengthen the host name into another one. A full address and an empty
  // path are refused too.
  for (const QString &caminho : QStringList{QStringLiteral("@127.0.0.1:") + porta + QStringLiteral("/x"),
                                            QStringLiteral(".outro.example/x"), QStringLiteral("http://127.0.0.1:") + porta,
                                            QString()})
    EXPECT_FALSE(EquipeApi::enderecoNoServico(c.baseUrl, caminho).isValid()) << caminho.toStdString();
  // Plain http is accepted for the loopback address used above but not for a named host, where
  // https is required. A trailing slash on the base does no harm.
  EXPECT_FALSE(EquipeApi::enderecoNoServico(QStringLiteral("http://servico.example/v1"), QStringLiteral("/x")).isValid());
  EXPECT_TRUE(EquipeApi::enderecoNoServico(QStringLiteral("https://servico.example/v1/"), QStringLiteral("/x")).isValid());
  // The address is made by hand here, bypassing enderecoNoServico, so the fetch has to compare
  // origins itself; a different port is already another origin.
  EXPECT_THROW(rodar(EquipeApi::buscarComChave(c, QUrl(outro.baseUrl() + QStringLiteral("/x")), 1 << 20)), LlmException);
  // A redirect to the other port is not followed with the key.
  servico.roteirizar(QStringLiteral("GET ") + url.path(),
                     Resposta::de(302, "").com("Location", (outro.baseUrl() + QStringLiteral("/x")).toUtf8()));
  EXPECT_THROW(rodar(EquipeApi::buscarComChave(c, url, 1 << 20)), LlmException);
  // Holds whether or not the second service was contacted: no request it recorded may carry the
  // key.
  for (const auto &p : outro.pedidos()) EXPECT_TRUE(p.cabecalho("Authorization").isEmpty());

  // Trailing slashes are trimmed and the base's /v1 is not doubled. The room id stays one segment
  // (s%2F1) and the "+" in the attachment id becomes %2B.
  EXPECT_EQ(EquipeApi::enderecoDoAnexo(QStringLiteral("http://127.0.0.1:9/v1//"), QStringLiteral("s/1"), QStringLiteral("a+b"))
                .toString(QUrl::FullyEncoded),
            QStringLiteral("http://127.0.0.1:9/v1/qb/equipe/sala/s%2F1/anexo?id=a%2Bb"));
  // Percent-encoding leaves dots as they are, so an id of ".." would act as a step up in the path;
  // the result is an empty address instead.
  EXPECT_TRUE(EquipeApi::enderecoDoAnexo(QStringLiteral("http://127.0.0.1:9"), QStringLiteral(".."), QStringLiteral("a")).isEmpty());
}
