/*
 * Checks how two copies of one conversation become one: which of them stays, how their messages
 * are merged without repeating an utterance, how message ids are renamed, and when two texts count
 * as the same. The small builders set few fields, and desenho flattens a merged list into one
 * string, so order, conversation, id and parent are compared at once. The cases are plain calls on
 * values with no shared state, so their order does not matter.
 */
#include "data/registros/juncao_de_conversas.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

Message msg(const QString &conv, const QString &id, const QString &role, const QString &texto, qint64 em,
            std::optional<QString> pai = std::nullopt) {
  return Message{.id = id, .conversationId = conv, .parentId = pai, .role = role,
                 .parts = {ContentPart::text(texto)}, .createdAt = em, .updatedAt = em};
}

// Writes a message as conversation/id<parent, with "-" for no parent: f2 answering f1 in F reads
// F/f2<f1. Text and times are left out, so a test that cares about them has to check them apart.
QString desenho(const QList<Message> &ms) {
  QStringList r;
  for (const auto &m : ms) r << m.conversationId + u'/' + m.id + u'<' + m.parentId.value_or(u"-"_s);
  return r.join(u' ');
}

Conversation conversa(const QString &id, qint64 criada, std::optional<QString> remoto) {
  return Conversation{.id = id, .remoteId = remoto, .createdAt = criada};
}

} // namespace

// The pair holds the staying conversation first. Having no server copy outweighs age: local stays
// although it is newer (200 against 100). Between two with server copies the older one stays, 50
// before 100.
TEST(Juncao, QuemFica) {
  const auto local = conversa(u"local"_s, 200, std::nullopt);
  const auto remota = conversa(u"remota"_s, 100, u"r"_s);
  EXPECT_EQ(quemFica(remota, local).first.id, u"local"_s);
  EXPECT_EQ(quemFica(local, remota).first.id, u"local"_s);
  EXPECT_EQ(quemFica(local, remota).second.id, u"remota"_s);
  const auto outraRemota = conversa(u"outra"_s, 50, u"r2"_s);
  EXPECT_EQ(quemFica(remota, outraRemota).first.id, u"outra"_s);
  // A blank server id is no server copy.
  const auto branco = conversa(u"branco"_s, 300, u"  "_s);
  EXPECT_EQ(quemFica(remota, branco).first.id, u"branco"_s);
  // With the same age and no server copy on either side the first argument stays, so here the
  // order of the call decides.
  const auto gemea = conversa(u"gemea"_s, 200, std::nullopt);
  EXPECT_EQ(quemFica(local, gemea).first.id, u"local"_s);
  EXPECT_EQ(quemFica(gemea, local).first.id, u"gemea"_s);
}

TEST(Juncao, HistoricosSemRepetirFalas) {
  const QList<Message> fica = {msg(u"F"_s, u"f1"_s, u"user"_s, u"Olá   mundo"_s, 10),
                               msg(u"F"_s, u"f2"_s, u"assistant"_s, u"oi"_s, 20, u"f1"_s),
                               msg(u"F"_s, u"f3"_s, u"user"_s, u"de novo"_s, 30)};
  // s1 equals f1 once case and runs of whitespace are folded, so it is dropped even though it is
  // older (5 against 10).
  const QList<Message> sai = {msg(u"S"_s, u"s1"_s, u"user"_s, u"  olá mundo\n"_s, 5)};
  EXPECT_EQ(desenho(juntarHistoricos(u"F"_s, sai, fica)), u"F/f1<- F/f2<f1 F/f3<-"_s);

  // Same words under another role are another utterance; empty ones never match.
  const QList<Message> sai2 = {msg(u"S"_s, u"s1"_s, u"assistant"_s, u"OLÁ MUNDO"_s, 15),
                               msg(u"S"_s, u"s2"_s, u"user"_s, u""_s, 16, u"s1"_s),
                               msg(u"S"_s, u"s3"_s, u"user"_s, u"fora"_s, 17, u"nao-veio"_s)};
  const QList<Message> fica2 = {msg(u"F"_s, u"f1"_s, u"user"_s, u""_s, 10), msg(u"F"_s, u"f2"_s, u"user"_s, u"Olá mundo"_s, 12)};
  // No texts match, so all five messages stay, ordered by time: 10, 12, 15, 16, 17. Leaving
  // messages get "~j" even without a clash. A parent that moved along follows its new name (s1
  // becomes s1~j), while one that is not in the list stays as written (nao-veio).
  const QList<Message> r = juntarHistoricos(u"F"_s, sai2, fica2);
  EXPECT_EQ(desenho(r), u"F/f1<- F/f2<- F/s1~j<- F/s2~j<s1~j F/s3~j<nao-veio"_s);
  EXPECT_EQ(r[2].text(), u"OLÁ MUNDO"_s);
  EXPECT_EQ(r[2].createdAt, 15);
}

TEST(Juncao, IdsRepetidosGanhamSufixo) {
  // The longer list is the base even when it is the leaving one.
  const QList<Message> sai = {msg(u"S"_s, u"m1"_s, u"user"_s, u"primeira"_s, 1),
                              msg(u"S"_s, u"m1"_s, u"user"_s, u"segunda"_s, 2)};
  // Both m1 and m1~j are taken here, so "~" is added until a name is free: the leaving messages
  // become m1~j~ and m1~j~~.
  const QList<Message> fica = {msg(u"F"_s, u"m1"_s, u"user"_s, u"terceira"_s, 3),
                               msg(u"F"_s, u"m1~j"_s, u"assistant"_s, u"quarta"_s, 4, u"m1"_s)};
  // Equal counts: the staying history is the base and keeps its ids.
  EXPECT_EQ(desenho(juntarHistoricos(u"F"_s, sai, fica)), u"F/m1~j~<- F/m1~j~~<- F/m1<- F/m1~j<m1"_s);
  const QList<Message> fica1 = {msg(u"F"_s, u"m1"_s, u"user"_s, u"terceira"_s, 3)};
  EXPECT_EQ(desenho(juntarHistoricos(u"F"_s, sai, fica1)), u"F/m1~j<- F/m1~j~<- F/m1<-"_s);
}

TEST(Juncao, FalasComparaveis) {
  EXPECT_EQ(falaComparavel(u"  Uma\t\nFALA  aqui "_s), u"uma fala aqui"_s);
  // The emoji takes two UTF-16 units, which makes 401. A cut at 400 would keep half of it, so 399
  // units remain.
  const QString longa = QString(399, u'a') + u"😀";
  EXPECT_EQ(falaComparavel(longa), QString(399, u'a'));
  EXPECT_EQ(falaComparavel(QString(500, u'B')).size(), 400);

  struct Caso {
    QString a, b;
    bool mesma;
  };
  // A text that starts with the other one matches only if the shorter has 12 characters or more:
  // 11 fail, 12 pass, in either argument order. Shorter texts must be equal after folding, and two
  // empty ones do not match.
  const Caso casos[] = {
      {u"abcdefghijk"_s, u"abcdefghijk e mais"_s, false},
      {u"abcdefghijkl"_s, u"abcdefghijkl e mais"_s, true},
      {u"ABCDEFGHIJKL e mais"_s, u"abcdefghijkl"_s, true},
      {u"Oi  tudo"_s, u"oi tudo"_s, true},
      {u""_s, u""_s, false},
      {u"  "_s, u"x"_s, false},
      {u"oi"_s, u"ola"_s, false},
  };
  for (const auto &c : casos) EXPECT_EQ(mesmasFalas(c.a, c.b), c.mesma) << c.a.toStdString() << " / " << c.b.toStdString();
}

TEST(Juncao, PrimeiraFalaGemeaEResumo) {
  const QList<Message> ms = {msg(u"c"_s, u"1"_s, u"assistant"_s, u"bem-vindo"_s, 1), msg(u"c"_s, u"2"_s, u"user"_s, u"  "_s, 2),
                             msg(u"c"_s, u"3"_s, u"user"_s, u" quero ajuda "_s, 3)};
  EXPECT_EQ(primeiraFalaDaPessoa(ms), u"quero ajuda"_s);
  EXPECT_EQ(primeiraFalaDaPessoa({}), QString());

  struct Caso {
    Conversation c;
    bool pode;
  };
  // For account eu a conversation qualifies when its account is eu or unset, its server id is
  // missing or blank, it synchronises and it does not run in the background. Each false row breaks
  // just one of these.
  const Caso casos[] = {
      {Conversation{.id = u"a"_s}, true},
      {Conversation{.id = u"a"_s, .conta = u"eu"_s}, true},
      {Conversation{.id = u"a"_s, .conta = u"outra"_s}, false},
      {Conversation{.id = u"a"_s, .remoteId = u"r"_s}, false},
      {Conversation{.id = u"a"_s, .remoteId = u" "_s}, true},
      {Conversation{.id = u"a"_s, .sincroniza = false}, false},
      {Conversation{.id = u"a"_s, .segundoPlano = true}, false},
  };
  for (const auto &c : casos) EXPECT_EQ(podeSerGemeaPendente(c.c, u"eu"_s), c.pode);

  EXPECT_EQ(resumoDaJuncao(u"chegada"_s, u"client_id"_s, 3), u"conversa duplicada juntada: caminho=chegada criterio=client_id pares=3"_s);
}
