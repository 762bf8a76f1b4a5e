/*
 * Feeds stored exceptions to classificarFalhaOperacional and checks the type, action, code,
 * recoverable flag, delay and label that come back. The fixture installs a reader in
 * falhas::leitor that knows the local LlmFalsa and answers nullopt for anything else, so plain
 * errors are judged by their text while LlmFalsa also brings a status and a kind. Both hooks are
 * globals, which is why the fixture clears them after each of its tests. The tests at the end work
 * without the fixture: one takes enum values to names and back, the other reads system errors with
 * no reader of its own.
 */
#include "core/shell/falha_operacional.h"

#include <gtest/gtest.h>
#include <system_error>

using namespace std::chrono_literals;
using T = TipoFalhaOperacional;
using A = AcaoRecuperacaoOperacional;
using E = EstadoEfeitoOperacional;

namespace {

// Stands in for the transports' model-call failure.
struct LlmFalsa : std::runtime_error {
  LlmFalsa(const char *m, std::optional<int> s = std::nullopt, const char *t = "")
      : std::runtime_error(m), status(s), tipo(QString::fromUtf8(t)) {}
  std::optional<int> status;
  QString tipo;
};

class Classificacao : public ::testing::Test {
protected:
  void SetUp() override {
    // The type inside an exception_ptr shows only by throwing it again, so each catch clause here
    // acts as a type test. The catch-all also covers values that are not std::exception, such as
    // the int 42 thrown further down, and keeps them from leaving the reader.
    falhas::leitor = [](const std::exception_ptr &e) -> std::optional<FalhaLida> {
      try {
        std::rethrow_exception(e);
      } catch (const LlmFalsa &x) {
        FalhaLida f;
        f.deModelo = true;
        f.mensagem = QString::fromUtf8(x.what());
        // texto carries the prefix and mensagem stays bare: "disk full" is read as "LlmException:
        // disk full" in the first and as "disk full" in the second.
        f.texto = QStringLiteral("LlmException: ") + f.mensagem;
        f.status = x.status;
        f.tipo = x.tipo;
        return f;
      } catch (...) {
        return std::nullopt;
      }
    };
  }
  void TearDown() override {
    // TearDown runs even when an assertion stopped the test body. Without these resets the hook
    // that throws, set in RotulosEGanchoDaConta, would still be in place for whatever test runs
    // next in the same process.
    falhas::leitor = nullptr;
    reconhecerRecusaDaConta = nullptr;
  }
};

// One row of the table: the error and options going in, then the six expected results short of the
// label, which is only checked for not being empty. nome is printed on a mismatch to tell the rows
// apart.
struct Caso {
  const char *nome;
  std::exception_ptr erro;
  OpcoesDeClassificacao opcoes;
  T tipo;
  A acao;
  const char *codigo;
  bool recuperavel;
  std::chrono::milliseconds atraso;
};

// make_exception_ptr stores the error without a throw at the call site. A runtime_error is not an
// LlmFalsa, so the reader declines it.
std::exception_ptr texto(const char *m) { return std::make_exception_ptr(std::runtime_error(m)); }
std::exception_ptr llm(const char *m, std::optional<int> s, const char *t = "") {
  return std::make_exception_ptr(LlmFalsa(m, s, t));
}

TEST_F(Classificacao, Tabela) {
  // The option sets steer the action more than the type. With ckpt alone "connection reset" still
  // waits for the network, and it resumes from the checkpoint once the effect is confirmado too;
  // "resource busy" resumes with ckpt alone. troca turns the answer to a 503 from repetirComEspera
  // into trocarMotor and leaves the 2s delay as it was.
  const OpcoesDeClassificacao nada{}, ckpt{.temCheckpoint = true}, troca{.podeTrocarMotor = true};
  // Several rows fit two kinds at once and so fix which one wins. "Cancelado: timeout" is a
  // cancellation and is not retried, a 401 saying "disk full" is a disk problem, "ssh: connection
  // refused" waits for ssh, and an account refusal beats the word "cancelado". Reordering the
  // checks in the classifier shows up in these rows first.
  const std::vector<Caso> casos = {
      {"cancelamento vence timeout", texto("Cancelado: timeout"), nada, T::cancelamento,
       A::encerrarCancelado, "cancelado_pela_pessoa", false, 0ms},
      {"suspenso sem checkpoint", texto("system suspended"), nada, T::suspensao, A::solicitarAcao,
       "sistema_suspenso", false, 0ms},
      {"suspenso com checkpoint", texto("hibernação"), ckpt, T::suspensao, A::retomarCheckpoint,
       "sistema_suspenso", true, 0ms},
      {"reinicio forcado", texto("Reinício forçado do app"), nada, T::atualizacao, A::solicitarAcao,
       "processo_reiniciado", false, 0ms},
      {"401 com disco cheio", llm("disk full", 401), nada, T::disco, A::solicitarAcao,
       "disco_sem_espaco", false, 0ms},
      {"arquivo ocupado", texto("database is locked"), nada, T::disco, A::repetirComEspera,
       "arquivo_ocupado", true, 2s},
      {"arquivo ocupado incerto sem checkpoint", texto("Resource busy"),
       {.estadoEfeito = E::incerto}, T::disco, A::repetirComEspera, "arquivo_ocupado", true, 2s},
      {"arquivo ocupado com checkpoint", texto("resource busy"), ckpt, T::disco,
       A::retomarCheckpoint, "arquivo_ocupado", true, 2s},
      {"403 qualquer texto", llm("algo deu errado", 403), nada, T::credencial, A::solicitarAcao,
       "credencial_rejeitada", false, 0ms},
      {"403 so no texto de erro comum", texto("HTTP 403 Forbidden"), nada, T::credencial,
       A::solicitarAcao, "credencial_rejeitada", false, 0ms},
      {"permissao", texto("open: Permission denied"), nada, T::permissao, A::solicitarAcao,
       "permissao_negada", false, 0ms},
      {"ssh vence rede", texto("ssh: connection refused"), nada, T::ssh, A::aguardarSsh,
       "ssh_indisponivel", true, 8s},
      {"rede em maiusculas", texto("CONNECTION REFUSED by peer"), nada, T::rede, A::aguardarRede,
       "rede_indisponivel", true, 8s},
      {"rede com checkpoint e efeito confirmado", texto("connection reset"),
       {.temCheckpoint = true, .estadoEfeito = E::confirmado}, T::rede, A::retomarCheckpoint,
       "rede_indisponivel", true, 8s},
      {"rede com checkpoint sem efeito", texto("connection reset"), ckpt, T::rede, A::aguardarRede,
       "rede_indisponivel", true, 8s},
      {"429", llm("too many", 429), nada, T::transporte, A::repetirComEspera, "limite_temporario",
       true, 8s},
      {"408", llm("slow", 408), nada, T::transporte, A::repetirComEspera, "transporte_timeout",
       true, 2s},
      {"timeout por texto", texto("Operation timed out"), nada, T::transporte, A::repetirComEspera,
       "transporte_timeout", true, 2s},
      {"processo", texto("process exited with exit code 2"), nada, T::processo, A::solicitarAcao,
       "processo_falhou", false, 0ms},
      {"ferramenta com checkpoint", texto("limite de rodadas"), ckpt, T::ferramenta,
       A::retomarCheckpoint, "ferramenta_nao_concluiu", true, 0ms},
      {"ferramenta sem checkpoint", texto("tool_call inválida"), nada, T::ferramenta,
       A::encerrarFalha, "ferramenta_nao_concluiu", false, 0ms},
      {"503 sem troca", llm("", 503), nada, T::modelo, A::repetirComEspera, "modelo_indisponivel",
       true, 2s},
      {"503 com troca", llm("", 503), troca, T::modelo, A::trocarMotor, "modelo_indisponivel", true,
       2s},
      {"404", llm("not found", 404), nada, T::modelo, A::repetirComEspera, "modelo_indisponivel",
       true, 2s},
      {"resposta vazia", texto("resposta_vazia"), nada, T::modelo, A::repetirComEspera,
       "modelo_indisponivel", true, 2s},
      {"desconhecida com tudo", texto("algo estranho"),
       {.temCheckpoint = true, .podeTrocarMotor = true, .estadoEfeito = E::confirmado},
       T::desconhecida, A::encerrarFalha, "falha_nao_classificada", false, 0ms},
      {"status 400 sem texto", llm("bad request", 400), nada, T::desconhecida, A::encerrarFalha,
       "falha_nao_classificada", false, 0ms},
      {"recusa vence cancelamento", llm("cancelado", 402, "insufficient_credits"), nada, T::conta,
       A::solicitarAcao, "recusa_da_conta", false, 0ms},
      {"recusa pelo texto", texto("daily_limit_reached: acabou por hoje, cancelado"), ckpt, T::conta,
       A::solicitarAcao, "recusa_da_conta", false, 0ms},
      {"codigo de recusa com status 500 nao e recusa", llm("x", 500, "plan_required"), nada,
       T::modelo, A::repetirComEspera, "modelo_indisponivel", true, 2s},
  };
  // EXPECT rather than ASSERT lets one run report all the rows that differ. The delay is compared
  // for failures that cannot be recovered too, and those rows want 0ms.
  for (const Caso &c : casos) {
    const FalhaOperacional f = classificarFalhaOperacional(c.erro, c.opcoes);
    EXPECT_EQ(f.tipo, c.tipo) << c.nome;
    EXPECT_EQ(f.acao, c.acao) << c.nome;
    EXPECT_EQ(f.codigo, QString::fromUtf8(c.codigo)) << c.nome;
    EXPECT_EQ(f.recuperavel, c.recuperavel) << c.nome;
    EXPECT_EQ(f.atraso, c.atraso) << c.nome;
    EXPECT_FALSE(f.rotulo.isEmpty()) << c.nome;
  }
}

TEST_F(Classificacao, RotulosEGanchoDaConta) {
  // Called without options here, so this also relies on the default argument.
  EXPECT_EQ(classificarFalhaOperacional(texto("nada")).rotulo,
            QStringLiteral("a falha exige revisão antes de continuar"));
  EXPECT_EQ(classificarFalhaOperacional(llm("", 429)).rotulo,
            QStringLiteral("o provedor atingiu um limite temporário"));
  // The account client's own check replaces the built-in one.
  reconhecerRecusaDaConta = [](const std::exception_ptr &) { return true; };
  // "qualquer" means nothing to the text rules, so the code can only come from the hook.
  EXPECT_EQ(classificarFalhaOperacional(texto("qualquer")).codigo, QStringLiteral("recusa_da_conta"));
  // A hook that throws counts as one that recognised nothing: classification goes on and still
  // finds the network error in the text.
  reconhecerRecusaDaConta = [](const std::exception_ptr &) -> bool { throw 1; };
  EXPECT_EQ(classificarFalhaOperacional(texto("connection refused")).tipo, T::rede);
  // Not even an unknown thrown value escapes.
  EXPECT_EQ(classificarFalhaOperacional(std::make_exception_ptr(42)).tipo, T::desconhecida);
}

TEST(FalhaOperacionalNomes, IdaEVolta) {
  // The loops walk the enums by number from 0, so they cover each value only while the numbering
  // has no gaps and desconhecida and encerrarFalha stay last. A value added after them would go
  // untested.
  for (int i = 0; i <= int(T::desconhecida); ++i)
    EXPECT_EQ(tipoFalhaDeNome(nomeDe(T(i))), T(i));
  for (int i = 0; i <= int(A::encerrarFalha); ++i)
    EXPECT_EQ(acaoRecuperacaoDeNome(nomeDe(A(i))), A(i));
  // The round trip would still pass if a name changed in both directions at once; this literal
  // pins the spelling itself.
  EXPECT_EQ(nomeDe(A::retomarCheckpoint), QStringLiteral("retomarCheckpoint"));
  // A name that is not known maps to the value that ends the work, not to one that retries.
  EXPECT_EQ(tipoFalhaDeNome(QStringLiteral("futuro")), T::desconhecida);
  EXPECT_EQ(acaoRecuperacaoDeNome(QStringLiteral("futuro")), A::encerrarFalha);
}

TEST(FalhaLidaPadrao, ErroDeRedeDoSistema) {
  // A connection_refused system_error must be marked as a network failure and not as a model one,
  // while a runtime_error with a neutral text gets no such mark.
  const auto f = falhas::ler(std::make_exception_ptr(
      std::system_error(std::make_error_code(std::errc::connection_refused))));
  EXPECT_TRUE(f.rede);
  EXPECT_FALSE(f.deModelo);
  EXPECT_FALSE(falhas::ler(std::make_exception_ptr(std::runtime_error("x"))).rede);
}

} // namespace
