/*
 * Decides which history entries are listed, how they are split into pages and how gate and time
 * are written. The functions keep no state: filtrarHistorico() narrows the list in its original
 * order, and paginaDoHistorico() cuts a page from whatever list it is given.
 */
#include "ui/permissoes/regras_do_historico.h"

#include "core/shell/idioma.h"

bool registroFoiBloqueado(const Registro &r) {
  const QString d = r.decisao.toLower();
  // Any other decision, even an unknown one, counts as carried out for the filters.
  return d == QLatin1String("bloqueado") || d == QLatin1String("negado");
}

QList<Registro> filtrarHistorico(const QList<Registro> &entradas, const QString &busca, const QString &porta,
                                 FiltroDoHistorico filtro) {
  const QString q = busca.trimmed().toLower();
  QList<Registro> r;
  for (const Registro &e : entradas) {
    if (!porta.isEmpty() && e.porta != porta) continue;
    const bool bloqueado = registroFoiBloqueado(e);
    if (filtro == FiltroDoHistorico::realizados && bloqueado) continue;
    if (filtro == FiltroDoHistorico::bloqueados && !bloqueado) continue;
    if (!q.isEmpty() && !e.pedido.toLower().contains(q) && !e.porta.toLower().contains(q) &&
        !e.decisao.toLower().contains(q))
      continue;
    r << e;
  }
  return r;
}

int paginasDoHistorico(int total) { return total == 0 ? 1 : (total - 1) / kPorPagina + 1; }

QList<Registro> paginaDoHistorico(const QList<Registro> &entradas, int pagina) {
  if (entradas.isEmpty()) return {};
  // An index out of range lands on the nearest page: with 45 entries, page 7 becomes 2 and yields
  // the last 5.
  const int p = std::clamp(pagina, 0, int((entradas.size() - 1) / kPorPagina));
  return entradas.mid(p * kPorPagina, kPorPagina);
}

QString nomeDaCapacidade(const QString &porta) {
  const auto c = CapacidadeInfo::deId(porta);
  return c ? Idioma::instance().texto(CapacidadeInfo::nome(*c)) : porta;
}

QString quandoDoRegistro(const QDateTime &quando) {
  return quando.toLocalTime().toString(QStringLiteral("dd/MM HH:mm"));
}
