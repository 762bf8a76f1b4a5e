/*
 * Turns a flat list of conversations into display rows: headers followed by the conversations
 * under them. Each conversation gets a group key, a pinned one "fixadas" and the others a date or
 * project key, and is appended to the group with that key. Within a group the input order is kept.
 * Project groups are then sorted, while date groups stay in order of first appearance, so the
 * caller's ordering decides how they follow each other.
 */
#include "data/registros/agrupamento.h"

#include <QTimeZone>
#include <algorithm>

using namespace Qt::StringLiterals;

Agrupamento agrupamentoDeTexto(const QString &nome) {
  if (nome == u"data") return Agrupamento::data;
  if (nome == u"projeto") return Agrupamento::projeto;
  return Agrupamento::nenhum;
}

QString nomeDoAgrupamento(Agrupamento a) {
  switch (a) {
  case Agrupamento::data:
    return u"data"_s;
  case Agrupamento::projeto:
    return u"projeto"_s;
  case Agrupamento::nenhum:
    break;
  }
  return u"nenhum"_s;
}

QString chaveDeData(qint64 quando, const QDateTime &agora) {
  const QDate hoje = agora.date();
  const QDate dia = QDateTime::fromMSecsSinceEpoch(quando, agora.timeZone()).date();
  // Calendar days, not 24-hour spans: a day that gained or lost an hour to
  // daylight saving still counts as one.
  const qint64 dias = dia.daysTo(hoje);
  // A time later than today gives a negative count and also lands in "hoje".
  if (dias < 1) return u"hoje"_s;
  if (dias == 1) return u"ontem"_s;
  // With today 2024-03-10, 2024-03-04 is 6 days back and gives "semana", 2024-03-03 gives "mes"
  // and 2024-02-28 gives "m:2024-02". The week is tested before the month, so it may reach into
  // the previous month.
  if (dias <= 6) return u"semana"_s;
  if (dia.year() == hoje.year() && dia.month() == hoje.month()) return u"mes"_s;
  return u"m:"_s + QString::number(dia.year()) + u'-' + QString::number(dia.month()).rightJustified(2, u'0');
}

QList<LinhaDaLista> agruparConversas(const QList<Conversation> &conversas, Agrupamento agrupamento,
                                     const QStringList &ordemDasPastas,
                                     const QStringList &pastasConhecidas,
                                     const QSet<QString> &recolhidos, const QDateTime &agora) {
  QList<LinhaDaLista> linhas;
  if (agrupamento == Agrupamento::nenhum) {
    for (const Conversation &c : conversas) linhas << LinhaDeConversa{c};
    return linhas;
  }

  struct Grupo {
    QString chave;
    QList<Conversation> conversas;
  };
  std::vector<Grupo> grupos;
  // Finds or creates a group. The reference points into the vector and is valid only until the
  // next group is added, so use it at once.
  auto grupo = [&](const QString &chave) -> Grupo & {
    for (Grupo &g : grupos)
      if (g.chave == chave) return g;
    grupos.push_back({chave, {}});
    return grupos.back();
  };

  if (agrupamento == Agrupamento::projeto)
    for (const QString &pasta : pastasConhecidas)
      if (!pasta.isEmpty()) grupo(u"p:"_s + pasta);

  for (const Conversation &c : conversas) {
    QString chave;
    if (c.pinned)
      chave = u"fixadas"_s;
    else if (agrupamento == Agrupamento::data)
      chave = chaveDeData(c.updatedAt, agora);
    else
      chave = u"p:"_s + c.projeto;
    grupo(chave).conversas << c;
  }

  if (agrupamento == Agrupamento::projeto) {
    // Pinned comes first, then the folders in the given order, then folders missing from it, and
    // "p:" (no project) last. Missing folders share one weight, so the stable sort keeps them in
    // order of appearance.
    auto peso = [&](const Grupo &g) -> qint64 {
      if (g.chave == u"fixadas") return -1;
      if (g.chave == u"p:") return qint64(1) << 30;
      // Drops the two characters of "p:" to get the folder name back.
      const qsizetype i = ordemDasPastas.indexOf(g.chave.mid(2));
      return i < 0 ? ordemDasPastas.size() : i;
    };
    std::stable_sort(grupos.begin(), grupos.end(),
                     [&](const Grupo &a, const Grupo &b) { return peso(a) < peso(b); });
  }

  for (const Grupo &g : grupos) {
    const bool recolhido = recolhidos.contains(g.chave);
    // The count is that of the whole group, even when its rows are skipped below.
    linhas << CabecalhoDeGrupo{g.chave, int(g.conversas.size()), recolhido};
    if (recolhido) continue;
    for (const Conversation &c : g.conversas) linhas << LinhaDeConversa{c};
  }
  return linhas;
}
