// Provider pairing: the code's forms, the envelope against python3-
// cryptography as an independent peer, every malformed envelope's sentence,
// and the mailbox against the account stand-in.
#include "llm/llm_exception.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "sync/pareamento.h"
#include "tools/servico/servico_da_conta.h"
#include "tools/servico/social_falso.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

// One answer per operation from the python peer.
Json pelaPython(const Json &operacoes) {
  // The whole batch goes to one process: a JSON array of operations on its standard input, a JSON
  // array of answers on its standard output, matched by position.
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), {aoLadoDoTeste(VEXORA_PAR_PAREAMENTO)});
  p.write(QByteArray::fromStdString(json::texto(operacoes)));
  // Closing the channel is the script's end of input. A reader that waits for the end would
  // otherwise hang until the 60 s limit below.
  p.closeWriteChannel();
  // ADD_FAILURE does not stop the test, so a missing interpreter, a timeout or a non-zero exit
  // returns an empty array and the caller's size assertion stops it before r[0] is read.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << p.readAllStandardError().toStdString();
    return Json::array();
  }
  // Output that does not parse, or parses to something other than an array, also becomes an empty
  // array, and then the caller's size check is what reports it.
  const std::optional<Json> r = json::ler(p.readAllStandardOutput().toStdString());
  return r && r->is_array() ? *r : Json::array();
}

// Fills models and modelInfo so that the envelope test can see that neither travels: the opened
// package has no "models" or "model_info" and the received profile's list is empty.
ProviderProfile perfil() {
  ProviderProfile p;
  p.id = QStringLiteral("meu-provedor");
  p.name = QStringLiteral("Meu provedor");
  p.baseUrl = QStringLiteral("https://api.exemplo.test/v1");
  p.model = QStringLiteral("modelo-a");
  p.models = {QStringLiteral("modelo-a"), QStringLiteral("modelo-b")};
  p.modelInfo = Json{{"modelo-a", {{"ctx", 8000}}}};
  return p;
}

class PareamentoTeste : public ::testing::Test {
protected:
  // The clock is static state, and EnvelopeContraOPython installs a lambda that captures its
  // locals by reference. Left in place, it would be called by a later test after those locals are
  // gone.
  void TearDown() override { Pareamento::relogio() = nullptr; }
  // Hands back the thrown error by value so that a test can check both tipo and mensagem. When f
  // does not throw, the failure is recorded and an error with an empty message is returned, so the
  // caller's comparisons still run. Other exception types pass through.
  template <typename F> PareamentoErro falhaDe(F &&f) {
    try {
      f();
    } catch (const PareamentoErro &e) {
      return e;
    }
    ADD_FAILURE() << "no PareamentoErro";
    return PareamentoErro(PareamentoErro::Tipo::CodigoErrado, {});
  }
  // An envelope's header, changed, sealed back as text.
  static QString mexido(const QString &envelope, const std::function<void(Json &)> &mexer) {
    // The envelope is base64 over a JSON object, so a field can be changed without the code; the
    // ciphertext stays as it was sealed. The dereference requires an envelope that parses, so pass
    // the output of cifrar.
    Json j = *json::ler(Pareamento::_deB64(envelope).toStdString());
    mexer(j);
    return Pareamento::_paraB64(QByteArray::fromStdString(json::texto(j)));
  }
  // Already in normal form, so "abcd-2345" in the tests below is this same code.
  const QString codigo = QStringLiteral("ABCD2345");
};

} // namespace

TEST_F(PareamentoTeste, FormasDoCodigo) {
  EXPECT_EQ(Pareamento::normalizar(QStringLiteral("abcd-efgh")), QStringLiteral("ABCDEFGH"));
  EXPECT_EQ(Pareamento::normalizar(QStringLiteral("il0o")), QStringLiteral("1100"));
  EXPECT_EQ(Pareamento::normalizar(QStringLiteral("u")), QStringLiteral("V"));
  // Accented letters are dropped, not reduced to their base letter: blanks, the tab, the hyphen, é
  // and ç all go, and only "AB" is left.
  EXPECT_EQ(Pareamento::normalizar(QStringLiteral(" a é-b\tç ")), QStringLiteral("AB"));
  // The hyphen goes in after the fourth symbol, and only if more follow: four symbols stay bare,
  // and ten still get a single hyphen.
  EXPECT_EQ(Pareamento::formatar(QStringLiteral("abcd")), QStringLiteral("ABCD"));
  EXPECT_EQ(Pareamento::formatar(QStringLiteral("abcd efgh")), QStringLiteral("ABCD-EFGH"));
  EXPECT_EQ(Pareamento::formatar(QStringLiteral("ABCDEFGHJK")), QStringLiteral("ABCD-EFGHJK"));
  // Lengths 5, 7 and 9 are incomplete. The count is taken after normalizing, so the nine
  // characters of "abcd-efgh" are a complete code of eight.
  for (const char *c : {"ABCD5", "ABCDEFG", "ABCDEFGHJ"}) EXPECT_FALSE(Pareamento::codigoCompleto(QLatin1String(c))) << c;
  EXPECT_TRUE(Pareamento::codigoCompleto(QStringLiteral("abcd-efgh")));
  QSet<QString> vistos;
  for (int i = 0; i < 50; ++i) {
    const QString n = Pareamento::novoCodigo();
    ASSERT_EQ(n.size(), 8);
    // A generated code must survive its own normalizing; a U or an O in it would turn into another
    // symbol when the other side types it.
    EXPECT_EQ(Pareamento::normalizar(n), n);
    vistos << n;
  }
  // Allows up to four repeats in fifty draws, yet catches a generator that is stuck or has few
  // distinct results.
  EXPECT_GT(vistos.size(), 45);
  // The QR text carries the code in normal form, without the hyphen, between the fixed prefix and
  // the envelope.
  EXPECT_EQ(Pareamento::textoDoQr(QStringLiteral("abcd-2345"), QStringLiteral("ENV")),
            QStringLiteral("vexorapair:1:ABCD2345:ENV"));
  // Padding is optional on reading: three symbols and the padded four give the same two bytes.
  EXPECT_EQ(Pareamento::_deB64(QStringLiteral("YWI")), QByteArray("ab"));
  EXPECT_EQ(Pareamento::_deB64(QStringLiteral("YWI=")), QByteArray("ab"));
}

// A code of 7 or 9 symbols is refused before any derivation.
TEST_F(PareamentoTeste, CodigoIncompletoAntesDeDerivar) {
  const Pacote p = Pacote::deProvedor(perfil(), QStringLiteral("sk-1"), {});
  for (const QString c : {QStringLiteral("ABCD234"), QStringLiteral("ABCD23456")}) {
    QElapsedTimer t;
    t.start();
    // One entry point per turn: box id, seal, open. The "x" given to decifrar is no envelope, so
    // getting the code's sentence there also shows that the code is checked before the envelope.
    for (int i = 0; i < 3; ++i) {
      const PareamentoErro e = falhaDe([&] {
        if (i == 0) rodar(Pareamento::idDaCaixa(c));
        if (i == 1) rodar(Pareamento::cifrar(p, c));
        if (i == 2) rodar(Pareamento::decifrar(QStringLiteral("x"), c));
      });
      EXPECT_EQ(e.mensagem, QStringLiteral("O código tem 8 letras e números."));
      EXPECT_EQ(e.tipo, PareamentoErro::Tipo::CodigoErrado);
    }
    // The time is the evidence that no key was derived: the three refusals together must fit in 30
    // ms.
    EXPECT_LT(t.elapsed(), 30);
  }
}

// Crosses both directions: Python opens what C++ sealed and C++ opens what Python sealed, so a
// mistake shared by cifrar and decifrar still shows. The answers are r[0] the box id, r[1] the
// opened plaintext, r[2] a package without a key, r[3] a package without a profile.
TEST_F(PareamentoTeste, EnvelopeContraOPython) {
  const Pacote p = Pacote::deProvedor(perfil(), QStringLiteral("sk-segredo-de-teste"), QStringLiteral("Notebook"));
  EXPECT_EQ(p.expiraEm - p.criadoEm, 120'000);
  const QString e1 = rodar(Pareamento::cifrar(p, codigo));
  const QString e2 = rodar(Pareamento::cifrar(p, QStringLiteral("abcd-2345")));
  // Same package and same code, yet different text: sealing must not be deterministic.
  EXPECT_NE(e1, e2);
  // The envelope uses the URL-safe base64 alphabet without padding, so it can stand in a QR text
  // or an address without escaping.
  EXPECT_FALSE(e1.contains(u'=') || e1.contains(u'+') || e1.contains(u'/'));
  const Json pacoteSemChave = Pacote::deProvedor(perfil(), QString(), QString()).toJson();
  const Json r = pelaPython(Json::array({
      {{"op", "id"}, {"codigo", "ABCD2345"}},
      {{"op", "abrir"}, {"codigo", "ABCD2345"}, {"envelope", json::u8(e1)}},
      {{"op", "selar"}, {"codigo", "ABCD2345"}, {"claro", json::texto(pacoteSemChave)}, {"x", pacoteSemChave["expira_em"]}},
      {{"op", "selar"}, {"codigo", "ABCD2345"}, {"claro", R"({"chave":"k","expira_em":9999999999999})"}, {"x", 9999999999999}},
  }));
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(rodar(Pareamento::idDaCaixa(QStringLiteral("abcd-2345"))), json::qs(r[0]["r"].get<std::string>()));
  EXPECT_EQ(rodar(Pareamento::idDaCaixa(codigo)).size(), 16);
  // The plaintext as written: keys in order, no model list.
  const Json aberto = *json::ler(r[1]["r"].get<std::string>());
  EXPECT_EQ(aberto, p.toJson());
  EXPECT_FALSE(aberto["provedor"].contains("models"));
  EXPECT_FALSE(aberto["provedor"].contains("model_info"));
  EXPECT_EQ(aberto["origem"], "Notebook");

  // An empty key is a legal package: the profile arrives and chave is simply empty.
  const Pacote recebido = rodar(Pareamento::decifrar(json::qs(r[2]["r"].get<std::string>()), codigo));
  EXPECT_EQ(recebido.provedor.id, QStringLiteral("meu-provedor"));
  EXPECT_TRUE(recebido.chave.isEmpty());
  EXPECT_TRUE(recebido.provedor.models.isEmpty());
  // A package without a profile looks like a wrong code.
  EXPECT_EQ(falhaDe([&] { rodar(Pareamento::decifrar(json::qs(r[3]["r"].get<std::string>()), codigo)); }).mensagem,
            QStringLiteral("Código incorreto."));

  // The last symbol differs by one, 6 for 5; the code is complete, so the refusal comes from
  // opening the envelope.
  EXPECT_EQ(falhaDe([&] { rodar(Pareamento::decifrar(e1, QStringLiteral("ABCD2346"))); }).mensagem,
            QStringLiteral("Código incorreto."));
  // Moves the header's expiry one second later without sealing again. The header is bound to the
  // ciphertext, so a postponed expiry fails exactly as a wrong code does.
  const QString adiado = mexido(e1, [](Json &j) { j["x"] = j["x"].get<qint64>() + 1000; });
  EXPECT_EQ(falhaDe([&] { rodar(Pareamento::decifrar(adiado, codigo)); }).mensagem, QStringLiteral("Código incorreto."));
  // Blanks and line ends around a pasted envelope are ignored.
  EXPECT_EQ(rodar(Pareamento::decifrar(QStringLiteral("  ") + e1 + QStringLiteral("\n"), codigo)).chave,
            QStringLiteral("sk-segredo-de-teste"));

  // Once its two minutes pass, the package is refused as expired.
  Pareamento::relogio() = [&] { return p.expiraEm + 1; };
  QElapsedTimer t;
  t.start();
  // The same envelope opened a moment ago with this code; only the clock has moved, to one
  // millisecond past expiraEm. The expiry is read from the header before the key is derived, which
  // the 30 ms limit below checks.
  const PareamentoErro vencido = falhaDe([&] { rodar(Pareamento::decifrar(e1, codigo)); });
  EXPECT_EQ(vencido.tipo, PareamentoErro::Tipo::PareamentoExpirado);
  EXPECT_EQ(vencido.mensagem, QStringLiteral("Este pareamento expirou. Gere outro no computador."));
  EXPECT_LT(t.elapsed(), 30) << "derived a key for an expired envelope";
}

// Each header case changes one field of a good envelope, so it reaches that field's own check. A
// wrong "v" gets the version sentence; the other damage gets the unrecognised one.
TEST_F(PareamentoTeste, EnvelopesMalFormados) {
  const Pacote p = Pacote::deProvedor(perfil(), QStringLiteral("sk-1"), {});
  const QString bom = rodar(Pareamento::cifrar(p, codigo));
  const QString versao = QStringLiteral("Este pacote veio de outra versão do app.");
  const QString irreconhecivel = QStringLiteral("Não reconheci este pacote de pareamento.");
  struct Caso {
    const char *nome;
    QString envelope;
    QString frase;
  };
  // "v" is compared by type as well as value, so the text "1" is another version. 999 and 2000001
  // lie outside the accepted range of "it". The 16 bytes of "c" decode properly and are still
  // refused. The 5 MB text is valid base64 symbols throughout.
  const QList<Caso> casos = {
      {"v 2", mexido(bom, [](Json &j) { j["v"] = 2; }), versao},
      {"sem v", mexido(bom, [](Json &j) { j.erase("v"); }), versao},
      {"v texto", mexido(bom, [](Json &j) { j["v"] = "1"; }), versao},
      {"it 999", mexido(bom, [](Json &j) { j["it"] = 999; }), irreconhecivel},
      {"it 2000001", mexido(bom, [](Json &j) { j["it"] = 2000001; }), irreconhecivel},
      {"k outro", mexido(bom, [](Json &j) { j["k"] = "pbkdf2-sha1/aes-cbc"; }), irreconhecivel},
      {"c de 16 bytes", mexido(bom, [](Json &j) { j["c"] = json::u8(Pareamento::_paraB64(QByteArray(16, 'a'))); }), irreconhecivel},
      {"x texto", mexido(bom, [](Json &j) { j["x"] = "amanhã"; }), irreconhecivel},
      {"n quebrado", mexido(bom, [](Json &j) { j["n"] = "@@@"; }), irreconhecivel},
      {"base64 quebrado", QStringLiteral("%%%não é base64%%%"), irreconhecivel},
      {"não é objeto", Pareamento::_paraB64("[1,2,3]"), irreconhecivel},
      {"5 MB", QString(5 * 1024 * 1024, u'A'), irreconhecivel},
  };
  for (const Caso &c : casos) {
    const PareamentoErro e = falhaDe([&] { rodar(Pareamento::decifrar(c.envelope, codigo)); });
    EXPECT_EQ(e.mensagem, c.frase) << c.nome;
    // The messages can reach the screen, so the provider key must not appear in one, whichever
    // check failed.
    EXPECT_FALSE(e.mensagem.contains(QStringLiteral("sk-1"))) << c.nome;
  }
  // Changing "x" also breaks the seal, so an expiry error here, and not a wrong code, shows that
  // the date is judged before the envelope is opened.
  const PareamentoErro passado =
      falhaDe([&] { rodar(Pareamento::decifrar(mexido(bom, [](Json &j) { j["x"] = 1000; }), codigo)); });
  EXPECT_EQ(passado.tipo, PareamentoErro::Tipo::PareamentoExpirado);
}

TEST_F(PareamentoTeste, CaixaNoServico) {
  ServicoDaConta servico;
  ASSERT_NE(servico.ouvir(), 0);
  // The extra slashes must be trimmed, or the address would hold an empty segment before "qb".
  Rendezvous r(servico.baseUrl() + QStringLiteral("//"));
  EXPECT_EQ(r._url(QStringLiteral("abc")).toString(), servico.baseUrl() + QStringLiteral("/qb/pareamento/abc"));
  const QString id = QStringLiteral("AAAAAAAAAAAAAAAA");
  const QDateTime expira = rodar(r.publicar(QStringLiteral("envelope"), id));
  // The box lasts 120 s; asking for more than 100 leaves 20 s of slack for a slow run.
  EXPECT_GT(expira.toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch() + 100);
  const auto publicado = servico.pedidosDe(QStringLiteral("POST /v1/qb/pareamento"));
  ASSERT_EQ(publicado.size(), 1);
  // The mailbox is used without an account: the request carries no Authorization header.
  EXPECT_TRUE(publicado[0].cabecalho("Authorization").isEmpty());
  EXPECT_EQ(publicado[0].cabecalho("Content-Type"), "application/json");
  try {
    // An id in use is refused with 409, and the fetch further down still returns "envelope", so
    // the refused publication did not replace the first.
    rodar(r.publicar(QStringLiteral("outro"), id));
    ADD_FAILURE();
  } catch (const RendezvousErro &e) {
    EXPECT_EQ(e.tipoDoServico, QStringLiteral("pairing_id_taken"));
    EXPECT_EQ(e.status, 409);
  }
  EXPECT_EQ(rodar(r.buscar(id)), QStringLiteral("envelope"));
  rodar(r.apagar(id));
  EXPECT_TRUE(servico.social().caixas().isEmpty());
  try {
    rodar(r.buscar(id));
    ADD_FAILURE();
  } catch (const RendezvousErro &e) {
    EXPECT_TRUE(e.naoEncontrado());
  }
  // A success answer without a package is still an error, and tipoDoServico is "pairing_empty"
  // although the scripted body names no error type.
  servico.roteirizar(QStringLiteral("GET /v1/qb/pareamento/*"), ServicoDaConta::Resposta::de(200, "{}"));
  try {
    rodar(r.buscar(id));
    ADD_FAILURE();
  } catch (const RendezvousErro &e) {
    EXPECT_EQ(e.mensagem, QStringLiteral("pacote vazio"));
    EXPECT_EQ(e.tipoDoServico, QStringLiteral("pairing_empty"));
  }
  // A silent service gives up within the limit, as no pairing error.
  const milliseconds antes = Rendezvous::limite();
  // The limit is static and shared by the clients of this process, so the old value is kept and
  // put back below.
  Rendezvous::limite() = 300ms;
  servico.roteirizar(QStringLiteral("GET /v1/qb/pareamento/*"), ServicoDaConta::Resposta::de(200).silenciosa());
  QElapsedTimer t;
  t.start();
  EXPECT_THROW(rodar(r.buscar(id)), LlmException);
  EXPECT_LT(t.elapsed(), 3000);
  // Deleting is best effort: with a base that is no address, apagar returns without throwing.
  rodar(Rendezvous(QStringLiteral("nada disso")).apagar(id));
  Rendezvous::limite() = antes;
  // A box lasts two minutes.
  qint64 agora = 1'000'000;
  // The service reads agora by reference, so adding to it ages the box: 121'000 ms is one second
  // past its 120'000.
  servico.definirRelogio([&] { return agora; });
  rodar(r.publicar(QStringLiteral("e"), QStringLiteral("BBBBBBBBBBBBBBBB")));
  agora += 121'000;
  // The scripted answers go first, so that this fetch is answered from the box's own age.
  servico.limparRoteiros();
  EXPECT_THROW(rodar(r.buscar(QStringLiteral("BBBBBBBBBBBBBBBB"))), RendezvousErro);
}
