/*
 * Recognizes the account service's refusals in a thrown failure or a stored error text and works
 * out when a spent quota returns. The `de` overloads end in a match against one code table and
 * give nothing when no code fits. A refusal then answers `retorno` from its usage details first
 * and its message second, and `textoDoRetorno` turns that answer into a sentence for the screen.
 */
#include "sync/recusa_da_conta.h"

#include "data/base/traducao.h"
#include "llm/llm_exception.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<const char *, TipoRecusaDaConta>, 5> kCodigos{{
    {"insufficient_credits", TipoRecusaDaConta::semSaldo},
    {"plan_required", TipoRecusaDaConta::planoExigido},
    {"daily_limit_reached", TipoRecusaDaConta::limiteDoPlano},
    {"external_usage_limit", TipoRecusaDaConta::limiteExterno},
    {"guest_limit", TipoRecusaDaConta::limiteConvidado},
}};

// At or over a positive limit.
bool esgotado(const Json &uso, const char *usado, const char *limite) {
  // A limit of 0 never counts as reached: 0 used of 0 is not spent, 50 of 50 is.
  const qint64 l = json::inteiro(uso, limite);
  return l > 0 && json::inteiro(uso, usado) >= l;
}

} // namespace

std::optional<RecusaDaConta> RecusaDaConta::de(const LlmException &e) {
  if (!e.tipo) return std::nullopt;
  if (e.status && *e.status != 402 && *e.status != 429) return std::nullopt;
  for (const auto &[codigo, tipo] : kCodigos)
    if (*e.tipo == QLatin1String(codigo))
      return RecusaDaConta(tipo, *e.tipo, e.mensagem,
                           e.detalhes && e.detalhes->is_object() ? *e.detalhes : Json::object());
  return std::nullopt;
}

std::optional<RecusaDaConta> RecusaDaConta::de(const QString &texto) {
  const QString t = texto.trimmed();
  for (const auto &[codigo, tipo] : kCodigos) {
    // The separator belongs to the prefix, so a longer code that merely begins with a known one
    // does not match. "guest_limit: Entre" gives the message "Entre".
    const QString prefixo = QLatin1String(codigo) + QStringLiteral(": ");
    if (t.startsWith(prefixo))
      return RecusaDaConta(tipo, QLatin1String(codigo), t.mid(prefixo.size()).trimmed(), Json::object());
  }
  return std::nullopt;
}

std::optional<RecusaDaConta> RecusaDaConta::de(const std::optional<QString> &texto) {
  return texto ? de(*texto) : std::nullopt;
}

std::optional<RecusaDaConta> RecusaDaConta::de(const std::exception_ptr &e) {
  if (!e) return std::nullopt;
  try {
    std::rethrow_exception(e);
  } catch (const LlmException &l) {
    // A model failure that is no refusal ends here with nothing; its text is not tried as a second
    // chance.
    return de(l);
  } catch (const std::exception &x) {
    return de(QString::fromUtf8(x.what()));
  } catch (...) {
  }
  return std::nullopt;
}

RetornoDaCota RecusaDaConta::retorno() const {
  if (_tipo != TipoRecusaDaConta::limiteDoPlano) return RetornoDaCota::desconhecido;
  const auto uso = _detalhes.find("usage");
  if (uso != _detalhes.end() && uso->is_object()) {
    // The month goes before the day: with both spent, tomorrow's renewal would still leave the
    // month's quota at its limit.
    if (esgotado(*uso, "tokens_month", "token_limit_month")) return RetornoDaCota::proximoMes;
    if (esgotado(*uso, "tokens", "token_limit") || esgotado(*uso, "messages", "message_limit"))
      return RetornoDaCota::amanha;
  }
  // Reached when the details settle nothing, as for a refusal read back from text, whose details
  // are empty.
  const QString m = _mensagem.toLower();
  if (m.contains(QStringLiteral("dia 1"))) return RetornoDaCota::proximoMes;
  if (m.contains(QStringLiteral("amanhã")) || m.contains(QStringLiteral("amanha"))) return RetornoDaCota::amanha;
  if (m.contains(QStringLiteral("semana"))) return RetornoDaCota::janelaDaSemana;
  return RetornoDaCota::desconhecido;
}

std::optional<QString> textoDoRetorno(const RecusaDaConta &r) {
  switch (r.retorno()) {
  case RetornoDaCota::amanha:
    return traducao::traduzir(QStringLiteral("A cota do plano volta à meia-noite (horário de Brasília)."));
  case RetornoDaCota::proximoMes:
    return traducao::traduzir(QStringLiteral("A cota do plano volta no dia 1º do próximo mês."));
  case RetornoDaCota::janelaDaSemana:
    return traducao::traduzir(
        QStringLiteral("A cota da semana volta aos poucos, conforme os dias mais antigos saem da conta."));
  case RetornoDaCota::desconhecido:
    break;
  }
  return std::nullopt;
}
