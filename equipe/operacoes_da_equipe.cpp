/*
 * Loads a team's members and turns failures and epoch seconds into short texts for the screens.
 * The exception_ptr overload unwraps a failure and hands it to the other one, which goes from the
 * most specific text it can find to a general sentence. Nothing here keeps state between calls.
 */
#include "equipe/operacoes_da_equipe.h"

#include "data/base/erros.h"
#include "data/base/traducao.h"
#include "equipe/equipe_api.h"
#include "equipe/registros_da_equipe.h"
#include "llm/llm_exception.h"

using traducao::traduzir;

QCoro::Task<QList<Json>> membrosDaEquipe(QString equipeId) {
  auto pedido = EquipeApi::pedir("GET", QStringLiteral("/") + QbSync::segmento(equipeId));
  const Json r = co_await pedido;
  co_return equipe::mapas(r, "membros");
}

QString textoDoErroDaEquipe(const std::exception &falha) {
  if (const auto *e = dynamic_cast<const LlmException *>(&falha)) {
    // A missing, non-object or blank "message" falls through to the exception's own mensagem.
    if (e->detalhes && e->detalhes->is_object()) {
      const QString m = equipe::texto(*e->detalhes, "message").trimmed();
      if (!m.isEmpty()) return m;
    }
    return e->mensagem;
  }
  if (const auto *e = dynamic_cast<const ErroDeEstado *>(&falha)) return e->texto();
  return traduzir(QStringLiteral("Não consegui falar com o servidor agora. Tente de novo."));
}

QString textoDoErroDaEquipe(const std::exception_ptr &falha) {
  try {
    // Rethrowing is how the object inside the pointer is reached; a null pointer, or something
    // thrown that is no std::exception, ends at the general sentence.
    if (falha) std::rethrow_exception(falha);
  } catch (const std::exception &e) {
    return textoDoErroDaEquipe(e);
  } catch (...) {
  }
  return traduzir(QStringLiteral("Não consegui falar com o servidor agora. Tente de novo."));
}

namespace equipe {

QString _horaDaLista(qint64 segundos, const QDateTime &agora) {
  if (segundos <= 0) return {};
  const QDateTime d = QDateTime::fromSecsSinceEpoch(segundos).toLocalTime();
  // Compares local calendar days, not 24-hour spans: 23:50 seen at 00:10 shows the date.
  if (d.date() == agora.toLocalTime().date()) return d.toString(QStringLiteral("HH:mm"));
  return d.toString(QStringLiteral("dd/MM"));
}

QString _data(qint64 segundos) {
  if (segundos <= 0) return {};
  return QDateTime::fromSecsSinceEpoch(segundos).toLocalTime().toString(QStringLiteral("dd/MM HH:mm"));
}

QString _inicial(const QString &texto) {
  const QString t = texto.trimmed();
  if (t.isEmpty()) return QStringLiteral("?");
  // A whole character: a surrogate pair is not cut in two.
  const qsizetype n = t.at(0).isHighSurrogate() && t.size() > 1 ? 2 : 1;
  return t.left(n).toUpper();
}

} // namespace equipe
