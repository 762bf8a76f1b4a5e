// The service's quota refusals: read from a model-call failure or from their
// stored text, and when the quota comes back; and the privacy texts.
#include "llm/llm_exception.h"
#include "sync/privacidade.h"
#include "sync/recusa_da_conta.h"

#include <gtest/gtest.h>

namespace {
// Each failure built here carries the same sentence, and the round trip further down expects it
// word for word after the code, so changing it here changes that expectation too.
LlmException falha(const char *tipo, std::optional<int> status, Json detalhes = Json::object()) {
  return LlmException(QStringLiteral("Você chegou ao limite."), status, QString::fromLatin1(tipo), detalhes);
}
} // namespace

// A refusal needs both a known type and a status that fits it. insufficient_credits is accepted
// with 402 or with no status but not with 500, and guest_limit is accepted with 429 but not with
// 401.
TEST(RecusaDaConta, DaFalhaDoModeloPeloTipoEPeloStatus) {
  struct Caso {
    const char *nome;
    LlmException erro;
    // An empty value means the failure is no quota refusal and de must return nothing.
    std::optional<TipoRecusaDaConta> tipo;
  };
  // The type is compared exactly, so upper case does not match. The last row has the code only in
  // its message: an LlmException without a type is not recognised by its text, even though
  // "guest_limit: " at the start would be enough in a stored one.
  const Caso casos[] = {
      {"sem saldo, 402", falha("insufficient_credits", 402), TipoRecusaDaConta::semSaldo},
      {"sem saldo, 500", falha("insufficient_credits", 500), std::nullopt},
      {"sem saldo, sem status", falha("insufficient_credits", std::nullopt), TipoRecusaDaConta::semSaldo},
      {"plano exigido, 402", falha("plan_required", 402), TipoRecusaDaConta::planoExigido},
      {"limite do plano, 429", falha("daily_limit_reached", 429), TipoRecusaDaConta::limiteDoPlano},
      {"limite externo, 429", falha("external_usage_limit", 429), TipoRecusaDaConta::limiteExterno},
      {"convidado, 429", falha("guest_limit", 429), TipoRecusaDaConta::limiteConvidado},
      {"convidado, 401", falha("guest_limit", 401), std::nullopt},
      {"outro tipo", falha("rate_limited", 429), std::nullopt},
      {"tipo em maiúsculas", falha("GUEST_LIMIT", 429), std::nullopt},
      {"sem tipo", LlmException(QStringLiteral("guest_limit: x"), 429), std::nullopt},
  };
  for (const Caso &c : casos) {
    const auto r = RecusaDaConta::de(c.erro);
    // The fatal form stops the test on a mismatch, so below the continue both optionals are known
    // to hold a value. The same goes for the type inside the exception, since the row without one
    // expects no refusal.
    ASSERT_EQ(r.has_value(), c.tipo.has_value()) << c.nome;
    if (!r) continue;
    EXPECT_EQ(r->tipo(), *c.tipo) << c.nome;
    EXPECT_EQ(r->codigo(), *c.erro.tipo) << c.nome;
    EXPECT_EQ(r->mensagem(), c.erro.mensagem) << c.nome;
    // The same through the generic failure value.
    EXPECT_TRUE(RecusaDaConta::de(std::make_exception_ptr(c.erro))) << c.nome;
  }
}

// Stored text has the form code, colon, space, message. Outer blanks and extra ones before the
// message are trimmed, so "  daily_limit_reached:  Volta amanhã.  " yields "Volta amanhã.".
// Without the space after the colon, or with other words ahead of the code, nothing is recognised.
TEST(RecusaDaConta, DoTextoGuardadoSoNoComeco) {
  struct Caso {
    const char *nome;
    QString texto;
    std::optional<TipoRecusaDaConta> tipo;
    QString mensagem;
  };
  const Caso casos[] = {
      {"limite do plano", QStringLiteral("  daily_limit_reached:  Volta amanhã.  "), TipoRecusaDaConta::limiteDoPlano,
       QStringLiteral("Volta amanhã.")},
      {"convidado", QStringLiteral("guest_limit: Crie uma conta."), TipoRecusaDaConta::limiteConvidado,
       QStringLiteral("Crie uma conta.")},
      {"sem o espaço", QStringLiteral("guest_limit:Crie uma conta."), std::nullopt, {}},
      {"depois de outras palavras", QStringLiteral("Exception: guest_limit: Crie."), std::nullopt, {}},
      {"em maiúsculas", QStringLiteral("GUEST_LIMIT: Crie."), std::nullopt, {}},
      {"vazio", QString(), std::nullopt, {}},
  };
  for (const Caso &c : casos) {
    const auto r = RecusaDaConta::de(c.texto);
    ASSERT_EQ(r.has_value(), c.tipo.has_value()) << c.nome;
    if (!r) continue;
    EXPECT_EQ(r->tipo(), *c.tipo) << c.nome;
    EXPECT_EQ(r->mensagem(), c.mensagem) << c.nome;
    EXPECT_TRUE(r->detalhes().empty()) << c.nome;
    // A plain failure is read by its text.
    EXPECT_TRUE(RecusaDaConta::de(std::make_exception_ptr(std::runtime_error(c.texto.toStdString())))) << c.nome;
  }
  // Inputs with nothing to read give no refusal: an absent text, a null exception pointer, and a
  // thrown int. The last does not derive from std::exception, so de has to cope with it without
  // letting it escape.
  EXPECT_FALSE(RecusaDaConta::de(std::optional<QString>()));
  EXPECT_FALSE(RecusaDaConta::de(std::exception_ptr()));
  EXPECT_FALSE(RecusaDaConta::de(std::make_exception_ptr(42)));
}

// paraGravar and de must stay inverse for type, code and message. Details are not written, so
// after reloading only the sentence is left to tell when the quota returns.
TEST(RecusaDaConta, GuardadaEReconhecidaGuardaTipoCodigoEMensagemEPerdeOsDetalhes) {
  const auto viva = RecusaDaConta::de(falha("daily_limit_reached", 429, Json::parse(R"({"usage":{"tokens":5}})")));
  ASSERT_TRUE(viva);
  EXPECT_FALSE(viva->detalhes().empty());
  EXPECT_EQ(viva->paraGravar(), QStringLiteral("daily_limit_reached: Você chegou ao limite."));
  const auto lida = RecusaDaConta::de(viva->paraGravar());
  ASSERT_TRUE(lida);
  EXPECT_EQ(lida->tipo(), viva->tipo());
  EXPECT_EQ(lida->codigo(), viva->codigo());
  EXPECT_EQ(lida->mensagem(), viva->mensagem());
  EXPECT_TRUE(lida->detalhes().empty());
}

TEST(RecusaDaConta, QuandoACotaVolta) {
  struct Caso {
    const char *nome;
    const char *tipo;
    QString mensagem;
    const char *detalhes;
    RetornoDaCota retorno;
    // Empty when the return is unknown, so that no sentence is shown instead of a vague one.
    std::optional<QString> texto;
  };
  const QString meiaNoite = QStringLiteral("A cota do plano volta à meia-noite (horário de Brasília).");
  const QString mes = QStringLiteral("A cota do plano volta no dia 1º do próximo mês.");
  // Usage numbers are tried before the sentence: 500 of 500 monthly tokens gives next month even
  // though the message says "amanhã". Going over also counts, as with 11 messages of 10. A limit
  // of 0 is no limit, so 9 of 0 falls through to "dia 1" in the sentence. Numbers stored as
  // strings are not counted, and a usage that is an array must not throw. The sentence is matched
  // without regard to case, and "amanha" works without its accent.
  const Caso casos[] = {
      {"mês gasto vence o amanhã da frase", "daily_limit_reached", QStringLiteral("Volta amanhã."),
       R"({"usage":{"tokens_month":500,"token_limit_month":500}})", RetornoDaCota::proximoMes, mes},
      {"tokens do dia", "daily_limit_reached", QStringLiteral("Limite."), R"({"usage":{"tokens":9,"token_limit":9}})",
       RetornoDaCota::amanha, meiaNoite},
      {"mensagens do dia", "daily_limit_reached", QStringLiteral("Limite."),
       R"({"usage":{"messages":11,"message_limit":10}})", RetornoDaCota::amanha, meiaNoite},
      {"limites zerados leem a frase", "daily_limit_reached", QStringLiteral("Só no dia 1."),
       R"({"usage":{"tokens_month":9,"token_limit_month":0,"messages":3}})", RetornoDaCota::proximoMes, mes},
      {"uso em texto conta 0", "daily_limit_reached", QStringLiteral("Limite."),
       R"({"usage":{"tokens":"9","token_limit":"9"}})", RetornoDaCota::desconhecido, std::nullopt},
      {"amanha sem acento", "daily_limit_reached", QStringLiteral("VOLTA AMANHA"), "{}", RetornoDaCota::amanha,
       meiaNoite},
      {"semana", "daily_limit_reached", QStringLiteral("A cota da Semana acabou."), "{}",
       RetornoDaCota::janelaDaSemana,
       QStringLiteral("A cota da semana volta aos poucos, conforme os dias mais antigos saem da conta.")},
      {"nada a dizer", "daily_limit_reached", QStringLiteral("Limite do plano."), R"({"usage":[1]})",
       RetornoDaCota::desconhecido, std::nullopt},
      {"outro tipo nunca diz", "guest_limit", QStringLiteral("Volta amanhã."),
       R"({"usage":{"tokens_month":500,"token_limit_month":500}})", RetornoDaCota::desconhecido, std::nullopt},
  };
  for (const Caso &c : casos) {
    // Status 429 suits both types in the table, so each row must be recognised and only the return
    // time is in question.
    const auto r = RecusaDaConta::de(LlmException(c.mensagem, 429, QString::fromLatin1(c.tipo), Json::parse(c.detalhes)));
    ASSERT_TRUE(r) << c.nome;
    EXPECT_EQ(r->retorno(), c.retorno) << c.nome;
    EXPECT_EQ(textoDoRetorno(*r), c.texto) << c.nome;
  }
}

// The short text is compared whole with the two variants, while the contents are pinned only by an
// opening sentence and one fragment. Rewording either of those has to be repeated here.
TEST(Privacidade, CurtaSegueAConta) {
  EXPECT_EQ(Privacidade::curta(true), Privacidade::comConta());
  EXPECT_EQ(Privacidade::curta(false), Privacidade::semConta());
  EXPECT_TRUE(Privacidade::semConta().startsWith(QStringLiteral("Sem conta, as conversas ficam só neste aparelho.")));
  EXPECT_TRUE(Privacidade::completa().contains(QStringLiteral("em \"Chave SSH vai para a nuvem sozinha\";")));
}
