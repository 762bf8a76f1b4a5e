/*
 * Checks how conversations are sorted into the groups of a list: first the key a single timestamp
 * gets relative to a given now, then the whole list that agruparConversas builds by date, by
 * project or with no grouping. The current moment is passed in wherever dates matter, so results
 * don't depend on the clock. Lists are compared through desenho, which flattens headers and rows
 * into one string and so checks order, counts and collapsed state together.
 */
#include "data/registros/agrupamento.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A fixed offset needs no time zone database and has no clock changes, so these cases give the
// same days on every machine.
const QTimeZone fuso = QTimeZone(-3 * 3600);

QDateTime em(int a, int m, int d, int h = 12, int min = 0, const QTimeZone &z = fuso) {
  return QDateTime(QDate(a, m, d), QTime(h, min), z);
}

Conversation conversa(const QString &id, qint64 atualizada = 0, const QString &projeto = {}, bool fixada = false) {
  return Conversation{.id = id, .pinned = fixada, .projeto = projeto, .updatedAt = atualizada};
}

// Headers as "key(count)" or "key(count)-" when collapsed, rows as their id.
QString desenho(const QList<LinhaDaLista> &linhas) {
  QStringList r;
  for (const auto &l : linhas) {
    // A collapsed header still shows its count, so a string such as "hoje(2)-" with no ids after
    // it means two hidden rows.
    if (const auto *c = std::get_if<CabecalhoDeGrupo>(&l))
      r << c->chave + u'(' + QString::number(c->quantidade) + u')' + (c->recolhido ? u"-"_s : QString());
    else
      r << std::get<LinhaDeConversa>(l).conversa.id;
  }
  return r.join(u' ');
}

} // namespace

TEST(Agrupamento, ChaveDeData) {
  struct Caso {
    QDateTime quando, agora;
    const char *chave;
  };
  // The key follows calendar days, not elapsed hours: two minutes across midnight is already
  // "ontem", and a time later than now counts as "hoje". Against 10 February, the 4th is six days
  // back and still "semana", while the 3rd is seven and becomes "mes". 31 January falls under its
  // own month, but 30 December seen from 2 January stays "semana", since the recent days win over
  // the month and year change.
  const Caso casos[] = {
      {em(2025, 2, 9, 23, 59), em(2025, 2, 10, 0, 1), "ontem"},
      {em(2025, 2, 10, 0, 0), em(2025, 2, 10, 23, 59), "hoje"},
      {em(2025, 2, 11, 9, 0), em(2025, 2, 10), "hoje"},
      {em(2025, 2, 8), em(2025, 2, 10), "semana"},
      {em(2025, 2, 4, 0, 0), em(2025, 2, 10, 23, 59), "semana"},
      {em(2025, 2, 3, 23, 59), em(2025, 2, 10, 0, 0), "mes"},
      {em(2025, 1, 31), em(2025, 2, 10), "m:2025-01"},
      {em(2024, 12, 2), em(2025, 2, 10), "m:2024-12"},
      {em(2024, 12, 30), em(2025, 1, 2), "semana"},
      {em(2024, 2, 10), em(2025, 2, 10), "m:2024-02"},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.quando.toString(Qt::ISODate).toStdString() + " / " + c.agora.toString(Qt::ISODate).toStdString());
    // The timestamp carries no zone, so the day it belongs to has to be worked out in the zone of
    // the now argument.
    EXPECT_EQ(chaveDeData(c.quando.toMSecsSinceEpoch(), c.agora), QString::fromUtf8(c.chave));
  }
}

TEST(Agrupamento, OntemNoDiaDaMudancaDeHorario) {
  const QTimeZone berlim("Europe/Berlin");
  if (!berlim.isValid()) GTEST_SKIP() << "sem base de fusos";
  // 30 March 2025 had 23 hours there: its midnight is 23 h before the next.
  EXPECT_EQ(chaveDeData(em(2025, 3, 30, 0, 10, berlim).toMSecsSinceEpoch(), em(2025, 3, 31, 0, 5, berlim)), u"ontem"_s);
  // This pair is 25 h 5 min apart, because 26 October had 25 hours; dividing the difference by 24
  // hours would misjudge such days.
  EXPECT_EQ(chaveDeData(em(2025, 10, 25, 23, 50, berlim).toMSecsSinceEpoch(), em(2025, 10, 26, 23, 55, berlim)), u"ontem"_s);
}

TEST(Agrupamento, PorDataComFixadasPrimeiro) {
  const QDateTime agora = em(2025, 2, 10, 0, 1);
  const qint64 hoje = em(2025, 2, 10, 0, 0).toMSecsSinceEpoch();
  const qint64 ontem = em(2025, 2, 9, 23, 59).toMSecsSinceEpoch();
  const QList<Conversation> cs = {conversa(u"fix"_s, hoje, {}, true), conversa(u"a"_s, hoje), conversa(u"b"_s, ontem),
                                  conversa(u"c"_s, hoje), conversa(u"d"_s, em(2024, 12, 1).toMSecsSinceEpoch())};
  // The pinned row is also from today, yet it counts under "fixadas" alone, so "hoje" has 2.
  // Within a group the rows keep their input order.
  EXPECT_EQ(desenho(agruparConversas(cs, Agrupamento::data, {}, {}, {}, agora)),
            u"fixadas(1) fix hoje(2) a c ontem(1) b m:2024-12(1) d"_s);
  EXPECT_EQ(desenho(agruparConversas(cs, Agrupamento::data, {}, {}, {u"hoje"_s}, agora)),
            u"fixadas(1) fix hoje(2)- ontem(1) b m:2024-12(1) d"_s);
  // Without grouping there are no headers, so a collapsed key left over from the date view hides
  // nothing.
  EXPECT_EQ(desenho(agruparConversas(cs, Agrupamento::nenhum, {}, {}, {u"hoje"_s}, agora)), u"fix a b c d"_s);
}

TEST(Agrupamento, PorProjetoNaOrdemDasPastas) {
  const QList<Conversation> cs = {conversa(u"fix"_s, 0, u"A"_s, true), conversa(u"x"_s, 0, u"A"_s),
                                  conversa(u"w"_s, 0, u"D"_s), conversa(u"z"_s), conversa(u"y"_s, 0, u"C"_s),
                                  conversa(u"x2"_s, 0, u"A"_s)};
  const QStringList ordem = {u"B"_s, u"A"_s};
  // B has no conversations but gets a header because the fourth argument lists it. Folders outside
  // the given order follow it by first appearance, D before C, and conversations without a folder
  // come last even though z precedes y in the input.
  EXPECT_EQ(desenho(agruparConversas(cs, Agrupamento::projeto, ordem, {u"B"_s, u""_s}, {u"p:C"_s})),
            u"fixadas(1) fix p:B(0) p:A(2) x x2 p:D(1) w p:C(1)- p:(1) z"_s);
  // A folder that is neither known nor used has no group.
  EXPECT_EQ(desenho(agruparConversas(cs, Agrupamento::projeto, ordem, {}, {})),
            u"fixadas(1) fix p:A(2) x x2 p:D(1) w p:C(1) y p:(1) z"_s);
}

TEST(Agrupamento, NomeDoAgrupamento) {
  for (Agrupamento a : {Agrupamento::nenhum, Agrupamento::data, Agrupamento::projeto})
    EXPECT_EQ(agrupamentoDeTexto(nomeDoAgrupamento(a)), a);
  // Names are matched by exact case, and an unknown one falls back to no grouping.
  EXPECT_EQ(agrupamentoDeTexto(u"Data"_s), Agrupamento::nenhum);
}
