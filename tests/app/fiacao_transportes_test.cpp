#include "app/fiacao.h"
#include "data/base/falha_lida.h"
#include "llm/fallback_de_motor.h"

#include <gtest/gtest.h>

// Checks that ligarTransportes installs the failure hooks and that status 429, a network failure
// and status 401 each get their own diagnosis.
TEST(FiacaoDosTransportes, DiagnosticoUsaAClassificacaoReal) {
  ligarTransportes();
  ASSERT_TRUE(vizinhosDoMotor().classificar);
  ASSERT_TRUE(vizinhosDoMotor().recusaDaConta);
  ASSERT_TRUE(falhas::leitor);
  const LlmException limite(QStringLiteral("Limite de uso atingido (HTTP 429)"), 429);
  EXPECT_EQ(falhas::ler(std::make_exception_ptr(limite)).status, 429);
  EXPECT_EQ(diagnosticarFalhaDoMotor(limite).tipo, TipoDeFalhaDoMotor::limiteTemporario);
  // With no HTTP status, only the text and the "rede" mark are left to tell this failure's type.
  const LlmException rede(QStringLiteral("Sem conexão com x: recusada"), std::nullopt, QStringLiteral("rede"));
  EXPECT_EQ(diagnosticarFalhaDoMotor(rede).tipo, TipoDeFalhaDoMotor::conexao);
  EXPECT_EQ(diagnosticarFalhaDoMotor(LlmException(QStringLiteral("Chave rejeitada (HTTP 401)"), 401)).tipo,
            TipoDeFalhaDoMotor::credencial);
}
