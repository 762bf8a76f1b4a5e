/*
 * Checks the conversion between a Conversation and its database row, in both directions and also
 * through JSON. Column names and their order are pinned down exactly, absent or null values must
 * give the defaults, and a value of the wrong type must throw instead of being converted.
 */
#include "data/registros/conversation.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Conversation, LinhaEmOrdemEIdaEVolta) {
  Conversation c{.id = u"c1"_s, .title = u"Título"_s, .providerId = u"p"_s, .model = u"m"_s,
                 .remoteId = u"r1"_s, .temperature = 0.7, .revision = 3, .pinned = true,
                 .tituladaPorIa = true, .vision = false, .codigo = true, .sincroniza = false,
                 .segundoPlano = true, .webMode = u"on"_s, .projeto = u"proj"_s, .conta = u"a@b"_s,
                 .origem = u"o"_s, .conversaPaiId = u"pai"_s, .createdAt = 10, .updatedAt = 20};
  const Linha l = c.toRow();
  // Adding, renaming or moving a column in toRow breaks this list and the JSON text below, which
  // follows the same order.
  EXPECT_EQ(l.nomes().join(u','),
            u"id,remote_id,title,provider_id,model,system_prompt,temperature,revision,pinned,sync_state,"
            "titulada_ia,thinking,web,web_mode,vision,qb,codigo,projeto,conta,sincroniza,segundo_plano,origem,"
            "origem_remota,conversa_pai_id,estado_segundo_plano,created_at,updated_at"_s);
  // Flags are stored as the integers 0 and 1, not as JSON booleans. Fields not set above show
  // their defaults, such as "local" for sync_state and "auto" for thinking.
  EXPECT_EQ(json::texto(l.paraJson()),
            R"({"id":"c1","remote_id":"r1","title":"Título","provider_id":"p","model":"m","system_prompt":"",)"
            R"("temperature":0.7,"revision":3,"pinned":1,"sync_state":"local","titulada_ia":1,"thinking":"auto",)"
            R"("web":0,"web_mode":"on","vision":0,"qb":0,"codigo":1,"projeto":"proj","conta":"a@b","sincroniza":0,)"
            R"("segundo_plano":1,"origem":"o","origem_remota":"","conversa_pai_id":"pai","estado_segundo_plano":"",)"
            R"("created_at":10,"updated_at":20})");
  EXPECT_EQ(Conversation::fromRow(l), c);
  EXPECT_EQ(Conversation::fromRow(Linha::deJson(l.paraJson())), c);

  const Linha nova = Conversation{.id = u"c2"_s}.toRow();
  // Unset optional values keep their column and hold null there, which tells "no temperature"
  // apart from a temperature of 0.
  EXPECT_TRUE(ehNulo(*nova.valor(u"remote_id")));
  EXPECT_TRUE(ehNulo(*nova.valor(u"temperature")));
}

TEST(Conversation, LinhaIncompletaTomaPadroes) {
  // A null column and a missing one both give the default, which for vision and sincroniza is
  // true. The integer 1 is accepted as a temperature, since whole numbers may arrive without a
  // fraction.
  const Conversation c = Conversation::fromRow(
      Linha{{u"id"_s, u"c"_s}, {u"vision"_s, {}}, {u"sincroniza"_s, {}}, {u"title"_s, {}}, {u"temperature"_s, qint64(1)}});
  EXPECT_TRUE(c.vision);
  EXPECT_TRUE(c.sincroniza);
  EXPECT_EQ(c.title, QString());
  EXPECT_EQ(c.temperature, 1.0);
  EXPECT_EQ(c.syncState, u"local"_s);
  EXPECT_EQ(c.thinking, u"auto"_s);
  EXPECT_EQ(c.webMode, u"auto"_s);
  EXPECT_FALSE(c.remoteId);
  EXPECT_EQ(c.createdAt, 0);

  // Being nonzero is not enough for a flag: 2 and 5 read as false. The true default of sincroniza
  // covers null, not an unexpected number.
  const Conversation d = Conversation::fromRow(
      Linha{{u"id"_s, u"c"_s}, {u"pinned"_s, qint64(2)}, {u"vision"_s, qint64(0)}, {u"sincroniza"_s, qint64(5)}});
  EXPECT_FALSE(d.pinned);
  EXPECT_FALSE(d.vision);
  EXPECT_FALSE(d.sincroniza);
}

TEST(Conversation, ValorDeTipoErradoFalha) {
  // The id has no default, so a row without it fails. Number and text are not converted into each
  // other either: "3" is no revision and 3 is no title.
  EXPECT_THROW(Conversation::fromRow(Linha{{u"title"_s, u"t"_s}}), ErroDeTipo);
  EXPECT_THROW(Conversation::fromRow(Linha{{u"id"_s, u"c"_s}, {u"revision"_s, u"3"_s}}), ErroDeTipo);
  EXPECT_THROW(Conversation::fromRow(Linha{{u"id"_s, u"c"_s}, {u"title"_s, qint64(3)}}), ErroDeTipo);
  EXPECT_THROW(Conversation::fromRow(Linha{{u"id"_s, u"c"_s}, {u"temperature"_s, u"quente"_s}}), ErroDeTipo);
}
