/*
 * Remembers, in maps that the caller keeps, which conversations the service did not have, and
 * reads the revision number out of a 409.
 */
#include "sync/ausentes_no_servidor.h"

#include "llm/llm_exception.h"
#include "sync/regras_do_espaco.h"

#include <QRegularExpression>

// Expired entries go before the size limit is applied, so they take no places. Marking an id again
// renews its time.
AusentesNoServidor::Mapa AusentesNoServidor::marcar(const Mapa &mapa, const QString &id, qint64 agora) {
  Mapa r;
  for (auto it = mapa.begin(); it != mapa.end(); ++it)
    if (it.value() >= agora - kValidade) r.insert(it.key(), it.value());
  r.insert(id, agora);
  return espaco::osMaisNovos(r, kMaximo);
}

bool AusentesNoServidor::contem(const Mapa &mapa, const QString &id, qint64 agora) {
  const auto it = mapa.find(id);
  // An entry exactly kValidade old still counts, as in marcar; the two comparisons must stay
  // alike.
  return it != mapa.end() && it.value() >= agora - kValidade;
}

std::optional<qint64> revisaoDoConflito(const LlmException &erro) {
  if (erro.status != 409) return std::nullopt;
  QString mensagem;
  if (erro.detalhes && erro.detalhes->is_object()) {
    const Json &d = *erro.detalhes;
    // The decoded error object, whole or under "error".
    const Json &objeto = d.contains("error") && d["error"].is_object() ? d["error"] : d;
    if (const auto it = objeto.find("message"); it != objeto.end() && it->is_string())
      mensagem = json::qs(it->get<std::string>());
  }
  static const QRegularExpression padrao(QStringLiteral("revis[aã]o\\s*\\(?\\s*(\\d+)"));
  const QRegularExpressionMatch m = padrao.match(mensagem);
  if (!m.hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 n = m.captured(1).toLongLong(&ok);
  // Digits too large for 64 bits fail the conversion and give none, not a wrong revision.
  return ok ? std::optional<qint64>(n) : std::nullopt;
}
