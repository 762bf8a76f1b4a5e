/*
 * Checks the messenger's encryption from three sides: envelopes sealed for one device, texts
 * sealed with a local key, and the device's own 32-byte secret. Envelopes and local seals are also
 * exchanged with a separate peer through peloPar, so that both ends agree on the format and not
 * just this code with itself. The tests pin down how each kind of failure shows: a bad envelope
 * throws, a local seal that does not open gives an empty text, and a secret that can be neither
 * read nor replaced raises a state error. The secret's tests share a fixture whose in-memory vault
 * can be told to refuse reads or writes.
 */
#include "core/ferramentas/canal_executor_crypto.h"
#include "data/base/cripto.h"
#include "data/base/erros.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "llm/imagens.h"
#include "mensagens/cripto_mensagens.h"
#include "par_mensagens.h"
#include "support/rodar.h"
#include "tools/servico/mensageiro_falso.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QString kAparelho = QStringLiteral("ap-1");

QString b64(const QByteArray &b) { return CanalExecutorCrypto::_b64(b); }
// Dereferences the result unchecked, so it is only for text known to decode.
QByteArray deB64(const QString &t) { return *CanalExecutorCrypto::_deB64(t); }

// Members are initialised in the order they are declared, so privada must stay above publica,
// which is computed from it.
struct Par {
  QByteArray privada = cripto::aleatorio(32);
  QByteArray publica = cripto::x25519Publica(privada);
};

} // namespace

TEST(EnvelopeDaFila, AbreOQueOServicoEOParSelam) {
  const Par par;
  const QString doServico = MensageiroFalso::selar(kAparelho, par.publica, R"({"t":"msg","texto":"olá"})");
  const Json a = rodar(CriptoMensagens::abrirEnvelope(kAparelho, doServico, par.privada));
  EXPECT_EQ(a["texto"], "olá");
  // With the trailing "=" of a padded text, the same.
  QString comIgual = doServico;
  while (comIgual.size() % 4) comIgual += u'=';
  EXPECT_EQ(rodar(CriptoMensagens::abrirEnvelope(kAparelho, comIgual, par.privada)), a);

  // The peer takes a list of operations and answers with a list of results, one here, hence the
  // size check before r[0] is read.
  const Json r = peloPar(Json::array({Json{{"op", "selar"}, {"aparelho", "ap-1"}, {"publica", json::u8(b64(par.publica))},
                                           {"claro", R"({"t":"lida","conta":"whatsapp:1"})"}}}));
  ASSERT_EQ(r.size(), 1u);
  const Json b = rodar(CriptoMensagens::abrirEnvelope(kAparelho, json::qs(r[0]), par.privada));
  EXPECT_EQ(b["conta"], "whatsapp:1");
}

// Whatever the cause, the caller sees the same exception type, so code that handles a bad envelope
// needs a single catch.
TEST(EnvelopeDaFila, OQueNuncaAbreEEnvelopeInvalido) {
  const Par par;
  const QByteArray bom = deB64(MensageiroFalso::selar(kAparelho, par.publica, R"({"t":"msg"})"));
  QByteArray alterado = bom;
  // Flipping one bit keeps the length and the encoding valid, so the rejection has to come from
  // the decryption. The envelope has 71 bytes here, 60 of overhead and 11 of text, so index 50
  // exists.
  alterado[50] = char(alterado[50] ^ 1);
  QByteArray etiqueta = bom;
  etiqueta[etiqueta.size() - 1] = char(etiqueta[etiqueta.size() - 1] ^ 0x80);
  QByteArray zerada = bom;
  zerada.replace(0, 32, QByteArray(32, '\0'));
  // The cases fail at different stages. Some are not decodable or too short (59 bytes, one under
  // the minimum), some decode but do not decrypt, and the last three are sealed correctly but hold
  // something other than a JSON object. The "outro aparelho" case uses the right key with another
  // device id, which shows that the id takes part in the seal.
  const struct {
    const char *nome;
    QString envelope;
    QString aparelho;
    QByteArray privada;
  } casos[] = {
      {"não é base64url", QStringLiteral("!!não é base64!!"), kAparelho, par.privada},
      {"59 bytes", b64(cripto::aleatorio(59)), kAparelho, par.privada},
      {"vazio", QString(), kAparelho, par.privada},
      {"10 MB", b64(cripto::aleatorio(10 << 20)), kAparelho, par.privada},
      {"texto cifrado alterado", b64(alterado), kAparelho, par.privada},
      {"etiqueta alterada", b64(etiqueta), kAparelho, par.privada},
      {"chave do serviço zerada", b64(zerada), kAparelho, par.privada},
      {"outro aparelho", b64(bom), QStringLiteral("ap-2"), par.privada},
      {"outra chave", b64(bom), kAparelho, Par().privada},
      {"uma lista", MensageiroFalso::selar(kAparelho, par.publica, "[1,2]"), kAparelho, par.privada},
      {"60 bytes sem texto", MensageiroFalso::selar(kAparelho, par.publica, ""), kAparelho, par.privada},
      {"UTF-8 inválido", MensageiroFalso::selar(kAparelho, par.publica, "{\"a\":\"\xff\"}"), kAparelho, par.privada},
  };
  for (const auto &c : casos) {
    EXPECT_THROW(rodar(CriptoMensagens::abrirEnvelope(c.aparelho, c.envelope, c.privada)), EnvelopeInvalido) << c.nome;
  }
  // Sealing an empty text gives exactly 60 bytes, which ties the 59-byte case above to the real
  // minimum.
  EXPECT_EQ(deB64(MensageiroFalso::selar(kAparelho, par.publica, "")).size(), 60);
}

TEST(SeloLocal, VoltaComAChaveCertaEVazioDoContrario) {
  const QByteArray chave = cripto::aleatorio(32);
  const QString a = rodar(CriptoMensagens::selarLocal(chave, QStringLiteral("Oi, tudo bem? 😀")));
  const QString b = rodar(CriptoMensagens::selarLocal(chave, QStringLiteral("Oi, tudo bem? 😀")));
  // The same key and text seal differently each time, so sealed texts cannot be compared to find
  // equal messages.
  EXPECT_NE(a, b);
  EXPECT_EQ(rodar(CriptoMensagens::abrirLocal(chave, a)), QStringLiteral("Oi, tudo bem? 😀"));
  // A wrong key, a seal that is too short (27 bytes) or an altered one gives an empty text and no
  // exception. Callers therefore cannot tell such a failure from an empty text, which is itself
  // sealed as empty.
  EXPECT_EQ(rodar(CriptoMensagens::abrirLocal(cripto::aleatorio(32), a)), QString());
  EXPECT_EQ(rodar(CriptoMensagens::selarLocal(chave, QString())), QString());
  EXPECT_EQ(rodar(CriptoMensagens::abrirLocal(chave, QString())), QString());
  EXPECT_EQ(rodar(CriptoMensagens::abrirLocal(chave, b64(cripto::aleatorio(27)))), QString());
  QByteArray alterado = deB64(a);
  alterado[14] = char(alterado[14] ^ 4);
  EXPECT_EQ(rodar(CriptoMensagens::abrirLocal(chave, b64(alterado))), QString());
  // Text that is not base64url is the exception to that rule: it throws a format error.
  EXPECT_THROW(rodar(CriptoMensagens::abrirLocal(chave, QStringLiteral("*não*"))), ErroDeFormato);
  // The peer opens what was sealed here.
  const Json r = peloPar(Json::array({Json{{"op", "abrir_local"}, {"chave", json::u8(b64(chave))}, {"selado", json::u8(a)}}}));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], "Oi, tudo bem? 😀");
}

// Keeps a handle on the vault beside the store built over it, so a test can damage entries or make
// the vault refuse while the store goes on using it.
class SegredoDoAparelho : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
  }
  // Each call goes through the whole lookup again, as a new start of the program would.
  QByteArray ler() { return rodar(segredo32DoAparelho(CofreDasMensagens{store.get()}, kNome, arquivo())); }
  QString arquivo() const { return suporte(QStringLiteral("mensagens/") + kNome + QStringLiteral(".par")); }
  const QString kNome = QStringLiteral("mensagens_aparelho_123");
  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
};

TEST_F(SegredoDoAparelho, CriadoUmaVezNoCofreEDepoisLido) {
  const QByteArray a = ler();
  EXPECT_EQ(a.size(), 32);
  EXPECT_EQ(deB64(cofre->entradas.at(kNome)), a);
  EXPECT_EQ(ler(), a);
  // While the vault accepts writes, no copy of the secret is left on disk.
  EXPECT_FALSE(QFileInfo::exists(arquivo()));
  // A damaged entry (31 bytes, not base64url) is replaced while the vault works.
  for (const QString &ruim : {b64(cripto::aleatorio(31)), QStringLiteral("#não é base64#")}) {
    cofre->entradas[kNome] = ruim;
    const QByteArray novo = ler();
    EXPECT_EQ(novo.size(), 32);
    EXPECT_NE(novo, a);
    EXPECT_EQ(deB64(cofre->entradas.at(kNome)), novo);
  }
}

TEST_F(SegredoDoAparelho, CofreQueRecusaGravarDeixaOArquivoSoDoDono) {
  cofre->recusarGravacoes = true;
  const QByteArray a = ler();
  ASSERT_TRUE(QFileInfo::exists(arquivo()));
  const QFileDevice::Permissions soDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  // On Unix, Qt also reports the current user's rights as the User flags, next to the Owner ones.
  // They are masked out so that the comparison covers owner, group and others: 0600 for the file,
  // 0700 for its folder.
  EXPECT_EQ(QFile::permissions(arquivo()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), soDono);
  EXPECT_EQ(QFile::permissions(suporte(QStringLiteral("mensagens"))) &
                ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
            soDono | QFileDevice::ExeOwner);
  // The next start reads the vault as absent and finds the file.
  cofre->recusarGravacoes = false;
  EXPECT_EQ(ler(), a);
  // The secret found in the file is not copied into the vault, even though writing works again.
  EXPECT_TRUE(cofre->entradas.empty());
  // With the vault unreadable the file still serves.
  cofre->recusarLeituras = true;
  EXPECT_EQ(ler(), a);
}

TEST_F(SegredoDoAparelho, CofreIlegivelSemArquivoNaoInventaOutro) {
  cofre->recusarLeituras = true;
  // True only for a state error with this exact text. Returning normally or a different message
  // gives false, and another exception type escapes and fails the test.
  const auto indisponivel = [&] {
    try {
      ler();
    } catch (const ErroDeEstado &e) {
      return e.texto() == u"cofre do sistema indisponível agora";
    }
    return false;
  };
  EXPECT_TRUE(indisponivel());
  // A folder or a file that holds no secret is no fallback either.
  QDir().mkpath(arquivo());
  EXPECT_TRUE(indisponivel());
  QDir(arquivo()).removeRecursively();
  QDir().mkpath(suporte(QStringLiteral("mensagens")));
  QFile f(arquivo());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(b64(cripto::aleatorio(31)).toLatin1());
  f.close();
  EXPECT_TRUE(indisponivel());
  // Nothing was written during any of these failures, so a secret that the vault still holds but
  // cannot read now is not replaced by a new one.
  EXPECT_EQ(cofre->gravacoes, 0);
  // No store set up yet counts as an unavailable vault.
  EXPECT_THROW(rodar(segredo32DoAparelho(CofreDasMensagens{}, kNome, suporte(QStringLiteral("x.par")))), ErroDeEstado);
}
