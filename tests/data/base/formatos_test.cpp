/*
 * Checks how numbers, money, counts and dates are written for each language, how typed numbers are
 * read back, and how sync failures become messages for the user. The language, the translation and
 * the error reader are global hooks that the code under test calls, so each test installs the ones
 * it needs and the fixture clears them afterwards. The last test covers cancelling a task without
 * letting its failure escape.
 */
#include "data/base/formatos.h"
#include "data/base/traducao.h"
#include "support/rodar.h"

#include <QCoroTimer>
#include <gtest/gtest.h>
#include <system_error>

using namespace std::chrono_literals;

namespace {

class Formatos : public ::testing::Test {
protected:
  // These hooks outlive a single test, so a lambda left here would change the language or the
  // error handling of the next one.
  void TearDown() override {
    traducao::codigoAtual = nullptr;
    traducao::texto = nullptr;
    falhas::leitor = nullptr;
  }
  // The lambda holds its own copy of the code, so it stays valid after this call returns.
  void idioma(const char *c) {
    const QString codigo = QString::fromLatin1(c);
    traducao::codigoAtual = [codigo] { return codigo; };
  }
};

TEST_F(Formatos, Numeros) {
  struct Caso { double v; int casas; const char *codigo; const char *esperado; };
  // Portuguese, Spanish and French group with dots and use a decimal comma; English and Japanese
  // do the reverse. A negative number of places acts as zero, so 0.5 with -3 rounds to "1".
  const std::vector<Caso> casos = {
      {1234567.891, 2, "pt", "1.234.567,89"}, {1234567.891, 2, "es", "1.234.567,89"},
      {1234567.891, 2, "en", "1,234,567.89"}, {1234567.891, 2, "ja", "1,234,567.89"},
      {-5, 0, "pt", "-5"},                    {999, 0, "pt", "999"},
      {1000, 0, "pt", "1.000"},               {1000, 0, "fr", "1.000"},
      {12, 3, "en", "12.000"},                {0.5, -3, "pt", "1"},
      {-1234.5, 1, "en", "-1,234.5"},         {123456, 0, "en", "123,456"},
  };
  for (const auto &c : casos)
    EXPECT_EQ(formatarNumero(c.v, c.casas, QString::fromLatin1(c.codigo)), QString::fromUtf8(c.esperado))
        << c.v << " " << c.codigo;
  // With no language argument, the formatter asks the hook for the current one.
  idioma("en");
  EXPECT_EQ(formatarNumero(1234.5, 1), QStringLiteral("1,234.5"));
  idioma("fr");
  EXPECT_EQ(formatarNumero(1234.5, 1), QStringLiteral("1.234,5"));
}

TEST_F(Formatos, Dinheiro) {
  struct Caso { const char *codigo; qint64 centavos; const char *moeda; const char *esperado; };
  // Amounts are whole cents, so 123456 is 1234.56. BRL and a blank currency print R$, followed by
  // a space in Portuguese but not in English or Japanese. Other codes are put in capitals and keep
  // their space even in English, and a minus sign goes before the symbol.
  const std::vector<Caso> casos = {
      {"pt", 123456, "BRL", "R$ 1.234,56"}, {"en", 123456, "BRL", "R$1,234.56"},
      {"en", 123456, "usd", "USD 1,234.56"}, {"pt", -250, "BRL", "-R$ 2,50"},
      {"ja", 5, " ", "R$0.05"},              {"es", 100, "eu", "EU 1,00"},
      {"en", 100, "$", "$1.00"},
  };
  for (const auto &c : casos) {
    idioma(c.codigo);
    EXPECT_EQ(formatarDinheiro(c.centavos, QString::fromUtf8(c.moeda)), QString::fromUtf8(c.esperado))
        << c.codigo << " " << c.centavos;
  }
}

// A count agrees with its noun and writes its number as the language does.
TEST_F(Formatos, ContagemConcordaEAgrupa) {
  // Translates only for English and returns the key unchanged otherwise, so the Portuguese cases
  // see the original nouns.
  traducao::texto = [](const QString &f) -> QString {
    if (traducao::codigo() != u"en") return f;
    return f == u"arquivo" ? QStringLiteral("file") : f == u"arquivos" ? QStringLiteral("files") : f;
  };
  struct Caso { const char *codigo; qint64 n; const char *esperado; };
  // Only exactly 1 takes the singular; 0 and -1 take the plural.
  const std::vector<Caso> casos = {
      {"pt", 0, "0 arquivos"}, {"pt", 1, "1 arquivo"}, {"pt", 2, "2 arquivos"},
      {"pt", 310000, "310.000 arquivos"}, {"en", 1, "1 file"}, {"en", 1234567, "1,234,567 files"},
      {"pt", -1, "-1 arquivos"},
  };
  for (const auto &c : casos) {
    idioma(c.codigo);
    EXPECT_EQ(traducao::contagem(c.n, QStringLiteral("arquivo"), QStringLiteral("arquivos")), QString::fromUtf8(c.esperado))
        << c.codigo << " " << c.n;
  }
}

TEST_F(Formatos, Datas) {
  // Built in local time, as is the epoch conversion at the end of this test, so the result does
  // not depend on the machine's time zone.
  const QDateTime quando(QDate(2024, 3, 5), QTime(9, 7));
  struct Caso { const char *codigo; bool ano; bool hora; const char *esperado; };
  // Portuguese, Spanish and French put the day first and English the month; Japanese starts with
  // the year, and without it shows month/day as English does.
  const std::vector<Caso> casos = {
      {"pt", true, true, "05/03/2024 · 09:07"}, {"en", true, true, "03/05/2024 · 09:07"},
      {"ja", true, true, "2024/03/05 · 09:07"}, {"pt", false, false, "05/03"},
      {"en", false, false, "03/05"},            {"ja", false, false, "03/05"},
      {"es", true, false, "05/03/2024"},        {"fr", true, false, "05/03/2024"},
  };
  for (const auto &c : casos) {
    idioma(c.codigo);
    EXPECT_EQ(formatarData(quando, c.ano, c.hora), QString::fromUtf8(c.esperado)) << c.codigo;
  }
  // Zero and negative epochs mean no date and give the placeholder, which the caller can replace.
  EXPECT_EQ(formatarDataEpoch(0), QStringLiteral("—"));
  EXPECT_EQ(formatarDataEpoch(-3, true, false, QStringLiteral("-")), QStringLiteral("-"));
  idioma("pt");
  EXPECT_EQ(formatarDataEpoch(quando.toSecsSinceEpoch(), true, true),
            QStringLiteral("05/03/2024 · 09:07"));
}

TEST_F(Formatos, NumeroDigitado) {
  struct Caso { const char *codigo; const char *texto; std::optional<NumeroLocalizado> esperado; };
  // The separator's meaning follows the language: "1.000" is the integer 1000 in Spanish but the
  // decimal 1.0 in English. Currency signs, units and outer spaces are ignored, while text without
  // digits or with a minus between digits gives no value.
  const std::vector<Caso> casos = {
      {"pt", "R$ 1.234,56", 1234.56},  {"en", "1,234.56", 1234.56},
      {"pt", "abc", std::nullopt},     {"pt", "  42 ", qint64(42)},
      {"en", "-7", qint64(-7)},        {"es", "1.000", qint64(1000)},
      {"en", "1.000", 1.0},            {"pt", "1-2", std::nullopt},
      {"ja", "3.5 kg", 3.5},           {"fr", "2,5", 2.5},
  };
  for (const auto &c : casos) {
    idioma(c.codigo);
    EXPECT_EQ(parsearNumeroLocalizado(QString::fromUtf8(c.texto)), c.esperado)
        << c.codigo << " " << c.texto;
  }
}

// Plays the part of a model error. It stores tipo as a bare pointer, so it must be given text that
// outlives it, such as the literals used below.
struct LlmFalsa : std::runtime_error {
  LlmFalsa(const char *m, std::optional<int> s, const char *t)
      : std::runtime_error(m), status(s), tipo(t) {}
  std::optional<int> status;
  const char *tipo;
};

TEST_F(Formatos, FalhasDeSync) {
  // An exception_ptr can only be examined by rethrowing it. Errors of any other type return
  // nullopt, which leaves them to the general classification.
  falhas::leitor = [](const std::exception_ptr &e) -> std::optional<FalhaLida> {
    try {
      std::rethrow_exception(e);
    } catch (const LlmFalsa &x) {
      FalhaLida f;
      f.deModelo = true;
      f.mensagem = f.texto = QString::fromUtf8(x.what());
      f.status = x.status;
      f.tipo = QString::fromLatin1(x.tipo);
      return f;
    } catch (...) {
      return std::nullopt;
    }
  };
  const QString rede = QStringLiteral("Não consegui falar com o servidor agora. Vou tentar de novo sozinho.");
  const QString sessao = QStringLiteral("Sua sessão expirou. Entre de novo na conta para sincronizar.");
  const QString outra =
      QStringLiteral("Não consegui terminar a sincronização agora. Vou tentar de novo sozinho.");
  struct Caso { std::exception_ptr erro; bool ehRede; QString texto; };
  // The timeout wording counts as a network failure only without a status; with 504 it gets the
  // general message. Both 401 and 403 ask for a new sign-in, and a system timeout is recognised
  // even though the reader returns nullopt for it.
  const std::vector<Caso> casos = {
      {std::make_exception_ptr(LlmFalsa("caiu", std::nullopt, "rede")), true, rede},
      {std::make_exception_ptr(LlmFalsa("A resposta demorou demais (60 s)", std::nullopt, "")), true, rede},
      {std::make_exception_ptr(LlmFalsa("A resposta demorou demais", 504, "")), false, outra},
      {std::make_exception_ptr(LlmFalsa("proibido", 403, "")), false, sessao},
      {std::make_exception_ptr(LlmFalsa("expirou", 401, "")), false, sessao},
      {std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::timed_out))), true, rede},
      {std::make_exception_ptr(std::runtime_error("FormatException: json")), false, outra},
  };
  for (size_t i = 0; i < casos.size(); ++i) {
    EXPECT_EQ(falhaDeRede(casos[i].erro), casos[i].ehRede) << i;
    EXPECT_EQ(textoDaFalhaDeSync(casos[i].erro), casos[i].texto) << i;
  }
  // Installed after the loop, whose expected texts are untranslated. The prefix shows that the
  // finished sentence goes through translation.
  traducao::texto = [](const QString &s) -> QString { return QStringLiteral("EN:") + s; };
  EXPECT_EQ(textoDaFalhaDeSync(casos[0].erro), QString(QStringLiteral("EN:") + rede));
}

TEST_F(Formatos, CancelarEmSilencio) {
  // An empty function is accepted and does nothing.
  rodar(cancelarEmSilencio(nullptr));
  bool cancelou = false;
  // The flag is set after the suspension, so it shows that the cancellation was awaited to its end
  // and not merely started.
  rodar(cancelarEmSilencio([&]() -> QCoro::Task<void> {
    co_await QCoro::sleepFor(1ms);
    cancelou = true;
  }));
  EXPECT_TRUE(cancelou);
  // Throws after suspending, so the error arrives through the awaited task and not from the first
  // call, and must still be swallowed.
  EXPECT_NO_THROW(rodar(cancelarEmSilencio([]() -> QCoro::Task<void> {
    co_await QCoro::sleepFor(1ms);
    throw std::runtime_error("socket fechado");
  })));
}

} // namespace
