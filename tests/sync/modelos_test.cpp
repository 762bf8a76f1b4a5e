// The account's wire models read from JSON fixtures: defaults, the
// whole-number, flag, object and list rules, and the values that fail.
#include "llm/llm_exception.h"
#include "sync/qb_sync.h"

#include <gtest/gtest.h>

namespace {
Json j(const char *texto) { return Json::parse(texto); }
} // namespace

TEST(ModelosDoServico, ConversaVaziaTemOsPadroes) {
  // An object with no keys is valid input, and each field falls back to its default without
  // failing.
  const QbConversation c = QbConversation::fromJson(Json::object());
  EXPECT_EQ(c.id, QString());
  EXPECT_EQ(c.title, QStringLiteral("Sem título"));
  EXPECT_EQ(c.revision, 0);
  EXPECT_EQ(c.createdAt, 0);
  EXPECT_FALSE(c.pinned);
  EXPECT_TRUE(c.messages.isEmpty());
  // Texts take the text form of other values; null is absent.
  const QbConversation d = QbConversation::fromJson(j(R"({"id":42,"title":null,"client_id":true,"revision":3.9})"));
  EXPECT_EQ(d.id, QStringLiteral("42"));
  EXPECT_EQ(d.title, QStringLiteral("Sem título"));
  EXPECT_EQ(d.clientId, QStringLiteral("true"));
  // The fraction is dropped, not rounded: 3.9 gives 3. Further down -2.5 gives -2, so the cut is
  // towards zero.
  EXPECT_EQ(d.revision, 3);
}

TEST(ModelosDoServico, ValoresQueFalhamAParse) {
  // A number written as text is refused, and so is one beyond a signed 64-bit integer, whose limit
  // is about 9.2e18: 1e19 and 18446744073709551615 both pass it. A flag must be a JSON boolean.
  // The nested cases show that one bad message fails the whole conversation.
  const char *ruins[] = {
      R"({"revision":"3"})",       R"({"revision":1e300})",  R"({"revision":1e19})",
      R"({"updated_at":18446744073709551615})",               R"({"pinned":"yes"})",
      R"({"messages":{}})",        R"({"messages":[1]})",    R"({"messages":[{"created_at":"x"}]})",
      R"({"messages":[{"images":{}}]})",                       R"({"messages":[{"deleted_media":["1"]}]})",
  };
  // The fixture is streamed into the failure text, since the line number alone would not tell
  // which entry did not throw.
  for (const char *r : ruins) EXPECT_THROW(QbConversation::fromJson(j(r)), LlmException) << r;
  EXPECT_THROW(QbAccount::fromJson(j(R"({"usage":[]})")), LlmException);
  // The number 1 is not accepted as true.
  EXPECT_THROW(QbAccount::fromJson(j(R"({"features":{"qb_mode":1}})")), LlmException);
  EXPECT_THROW(QbAccount::fromJson(j(R"({"shortcuts":[1]})")), LlmException);
  EXPECT_THROW(QbSessao::fromJson(j(R"({"user":"x"})")), LlmException);
  EXPECT_THROW(QbMemory::fromJson(j(R"({"ativa":"sim"})")), LlmException);
  EXPECT_EQ(QbConversation::fromJson(j(R"({"revision":-2.5})")).revision, -2);
}

TEST(ModelosDoServico, MensagemGuardaSoImagensEmbutidasEArquivosComId) {
  // Good and unfit entries are mixed on purpose. Inside a message, an unfit image, file or source
  // is skipped and its neighbours are kept, unlike an unfit message in a conversation, which
  // throws.
  const QbMessage m = QbMessage::fromJson(j(R"({
    "id":"m1","role":"assistant","content":"oi","created_at":5,
    "images":[{"url":"https://x.test/a.png","index":0},{"url":"data:image/png;base64,AAA","index":2,"sensitive":true},
              7,{"url":"data:image/jpeg;base64,BBB","sensitive":"true"}],
    "deleted_media":[1,2.7,null],
    "files":[{"id":"f1","name":"a.pdf","size":10,"type":"image","sensitive":true},{"name":"sem id"},"x",
             {"id":"v","video":{"id":"0123456789abcdef0123456789abcdef","duracao":2.5}},
             {"id":"V","video":{"id":"0123456789ABCDEF0123456789ABCDEF"}},
             {"id":"c","video":{"id":"0123456789abcdef0123456789abcde"}}],
    "sources":[{"title":"t","link":"https://a.test"},{"title":"sem link"},3]
  })"));
  EXPECT_EQ(m.role, QStringLiteral("assistant"));
  // The image with a web address and the bare 7 are dropped. The two embedded ones keep their
  // order.
  EXPECT_EQ(m.images, QStringList({QStringLiteral("data:image/png;base64,AAA"), QStringLiteral("data:image/jpeg;base64,BBB")}));
  // This list and imageSensitive run parallel to images: position n in each belongs to the same
  // picture. The second image gives no index and gets 0.
  EXPECT_EQ(m.imageIndexes, QList<qint64>({2, 0}));
  // The text "true" reads as false here and does not throw, which is milder than the rule for
  // "pinned".
  EXPECT_EQ(m.imageSensitive, QList<bool>({true, false}));
  // Here unfit numbers are converted, not skipped: 2.7 becomes 2 and null becomes 0.
  EXPECT_EQ(m.deletedMedia, QList<qint64>({1, 2, 0}));
  // Six entries go in. The one without an id and the bare "x" are dropped, which leaves f1, v, V
  // and c.
  ASSERT_EQ(m.files.size(), 4);
  EXPECT_TRUE(m.files[0].image);
  EXPECT_TRUE(m.files[0].sensitive);
  EXPECT_EQ(m.files[0].mime, QStringLiteral("application/octet-stream"));
  // A video is kept when its id is 32 lowercase hexadecimal digits. Otherwise only the video part
  // is dropped and the file stays in the list.
  EXPECT_TRUE(m.files[1].video);
  EXPECT_FALSE(m.files[2].video); // capitals
  EXPECT_FALSE(m.files[3].video); // 31 digits
  ASSERT_EQ(m.sources.size(), 1);
  EXPECT_EQ(m.sources[0].link, QStringLiteral("https://a.test"));

  const Json info = infoDoVideoSincronizado(*m.files[1].video, m.files[1]);
  // Comparing the text fixes the order of the keys too. "id" comes from the video and "cloud_id"
  // from the file that holds it. The file gave no size, so bytes is 0.
  EXPECT_EQ(json::texto(info), R"({"id":"0123456789abcdef0123456789abcdef","estado":"pronto","fase":"pronto",)"
                               R"("progresso":100,"duracao":2.5,"sensivel":false,"cloud_id":"v","bytes":0})");
  EXPECT_THROW(infoDoVideoSincronizado(j(R"({"duracao":"2"})"), m.files[1]), LlmException);
  // A missing duration is written as 0.0, the number 720 turns into text, and the null "tipo" is
  // left out altogether.
  EXPECT_EQ(json::texto(infoDoVideoSincronizado(j(R"({"id":"x","resolucao":720,"tipo":null})"), QbCloudFile())),
            R"({"id":"x","estado":"pronto","fase":"pronto","progresso":100,"duracao":0.0,"resolucao":"720",)"
            R"("sensivel":false,"cloud_id":"","bytes":0})");
}

TEST(ModelosDoServico, ContaECopiaLocal) {
  const QbAccount vazia = QbAccount::fromJson(Json::object());
  EXPECT_TRUE(vazia.ilimitado);
  EXPECT_EQ(vazia.mensagens, 0);
  EXPECT_EQ(vazia.role, QStringLiteral("user"));
  // Without a label, the plan's own name is shown.
  EXPECT_EQ(QbAccount::fromJson(j(R"({"plan":"pro"})")).planLabel, QStringLiteral("pro"));

  // The prefix is 22 characters long, so the whole address has exactly the largest size allowed.
  const QString avatar = QStringLiteral("data:image/png;base64,") + QString(QbAccount::kMaiorAvatar - 22, u'A');
  ASSERT_EQ(avatar.size(), QbAccount::kMaiorAvatar);
  Json fonte = j(R"({"id":"u","name":"Ana","email":"a@b.c","role":"admin","conversations":3,"plan":"pro",
    "plan_label":"Pro","features":{"qb_mode":true},"usage":{"mensagens":4,"limite_mensagens":50,"ilimitado":false,
    "semana":9,"limite_semana":300},"usage_external":{"chamadas":1,"limite":10},
    "shortcuts":[{"id":"s","titulo":"T","descricao":"D","icone":"i","url":"https://x.test"}],"papel":"gerente"})");
  fonte["avatar_url"] = json::u8(avatar);
  const QbAccount a = QbAccount::fromJson(fonte);
  const Json copia = a.toLocalSnapshot();
  EXPECT_EQ(copia.begin().key(), "avatar_url");
  const QbAccount b = QbAccount::fromJson(copia);
  // Reading a snapshot back and taking another must give the same text, so nothing the snapshot
  // holds is lost between the two.
  EXPECT_EQ(json::texto(b.toLocalSnapshot()), json::texto(copia));
  EXPECT_EQ(b.avatarUrl, avatar);
  EXPECT_EQ(b.limiteSemana, 300);
  EXPECT_FALSE(b.ilimitado);
  ASSERT_EQ(b.shortcuts.size(), 1);
  EXPECT_EQ(b.shortcuts[0].url, QStringLiteral("https://x.test"));

  // One character over the limit and the avatar is left out of the snapshot, while the rest is
  // still written.
  fonte["avatar_url"] = json::u8(avatar + u'A');
  EXPECT_FALSE(QbAccount::fromJson(fonte).toLocalSnapshot().contains("avatar_url"));
  fonte["avatar_url"] = "https://x.test/a.png";
  EXPECT_FALSE(QbAccount::fromJson(fonte).toLocalSnapshot().contains("avatar_url"));
}

TEST(ModelosDoServico, MemoriaSessaoETempos) {
  // Tells seconds from milliseconds by size. 99999999999 is still seconds and is multiplied by
  // 1000, while 100000000000 is already milliseconds and stays. Zero and negative values come back
  // unchanged.
  EXPECT_EQ(QbMemory::_ms(Json(1700000000)), 1700000000000LL);
  EXPECT_EQ(QbMemory::_ms(Json(1700000000000LL)), 1700000000000LL);
  EXPECT_EQ(QbMemory::_ms(Json(0)), 0);
  EXPECT_EQ(QbMemory::_ms(Json(-5)), -5);
  EXPECT_EQ(QbMemory::_ms(Json(99999999999LL)), 99999999999000LL);
  EXPECT_EQ(QbMemory::_ms(Json(100000000000LL)), 100000000000LL);
  const QbMemory m = QbMemory::fromJson(j(R"({"id":"m","texto":"x","created_at":1700000000,"revisao":4})"));
  EXPECT_TRUE(m.ativa);
  EXPECT_EQ(m.origem, QStringLiteral("da sua conta"));
  EXPECT_EQ(m.createdAt, 1700000000000LL);
  EXPECT_EQ(m.revisao, 4);
  // A session without a "user" object is accepted and leaves the user's fields empty, whereas a
  // "user" that is not an object throws.
  const QbSessao s = QbSessao::fromJson(j(R"({"api_key":"vx-1"})"));
  EXPECT_EQ(s.apiKey, QStringLiteral("vx-1"));
  EXPECT_TRUE(s.userId.isEmpty());
  EXPECT_TRUE(s.email.isEmpty());
  QbEvent e;
  e.dados = j(R"({"id":7,"revision":12.9})");
  EXPECT_EQ(e.id(), QStringLiteral("7"));
  EXPECT_EQ(e.revision(), 12);
  e.dados = j(R"({"revision":"12"})");
  // Assigning the data checks nothing. The failure comes when revision() is called, so a reader of
  // events must expect it there.
  EXPECT_THROW(e.revision(), LlmException);
}
