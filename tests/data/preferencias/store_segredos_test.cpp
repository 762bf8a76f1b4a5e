/*
 * Checks how the store splits credentials between the vault and the preferences file. Secrets go
 * to vault entries whose names carry a prefix and an id or a SHA-256 digest, while lists, key
 * paths and expiry times stay in the preferences. The tests write through the store, then look at
 * the fixture's vault, the raw file or the log to see where the text ended up. Reopening the store
 * stands for a restart, which also moves old plain tokens into the vault. Switches on the
 * fixture's vault make it refuse reads, writes or removals, so the order of steps and the error
 * texts can be checked.
 */
#include "store_teste.h"
#include "data/base/console.h"

#include "data/arquivos/log_local.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace {

// The digest as the system's own sha256sum computes it over the same bytes.
QString sha256sum(const QByteArray &bytes) {
  // The "-" makes sha256sum read standard input. The write channel must be closed before waiting:
  // without the end of input the process would not finish and the wait would run into its 5000 ms
  // limit. The output starts with 64 hexadecimal digits followed by a file name, hence left(64).
  QProcess p;
  p.start(QStringLiteral("sha256sum"), {QStringLiteral("-")});
  EXPECT_TRUE(p.waitForStarted(5000));
  p.write(bytes);
  p.closeWriteChannel();
  EXPECT_TRUE(p.waitForFinished(5000));
  return QString::fromLatin1(p.readAllStandardOutput().left(64));
}
QByteArray comDono(const char *dono, const char *conexao) {
  return QByteArray(dono) + '\0' + QByteArray(conexao);
}


// Calls esvaziar before opening the log, so that entries of the running test are in the file when
// it is read. A file that does not open gives an empty array.
QByteArray logInteiro() {
  LogLocal::instance().esvaziar();
  QFile f(QDir(LogLocal::pasta()).filePath(QStringLiteral("vexora.jsonl")));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A well-formed channel id: "pair-" and 32 lower-case hexadecimal digits. CanaisDoExecutor shows
// which variations are refused.
const QString canal = QStringLiteral("pair-0123456789abcdef0123456789abcdef");
// Exactly the shortest secret a channel accepts: 32 characters pass, and the same text cut to 31
// is refused further down.
const QString segredo32 = QStringLiteral("s").repeated(32);

} // namespace

// The helpers read the vault's map directly rather than through the store, so a test sees the raw
// entry name and a wrong prefix or digest cannot be hidden by a matching read.
class SegredosTest : public ComStore {
protected:
  bool noCofre(const QString &nome) const { return cofre->entradas.count(nome) == 1; }
  // A missing entry gives an empty text instead of the exception that at() would throw, so a wrong
  // name shows up as a failed comparison with the expected secret.
  QString doCofre(const QString &nome) const { return noCofre(nome) ? cofre->entradas.at(nome) : QString(); }
};

TEST_F(SegredosTest, NomesDasEntradasConferemComSha256sum) {
  // Ties the store's digest to an independent program first; the entry names below are then built
  // with that program and not with the code under test.
  EXPECT_EQ(Store::digest(QStringLiteral("abc")), sha256sum("abc"));

  // The three ids share the prefix "apikey_" and enter the name as they are, without a digest.
  rodar(store->writeKey(QStringLiteral("p1"), QStringLiteral("k1")));
  rodar(store->writeKey(QStringLiteral("executor_e1"), QStringLiteral("k2")));
  rodar(store->writeKey(QStringLiteral("quimbo-nuvem"), QStringLiteral("k3")));
  rodar(store->writeSearchKey(QStringLiteral("s1"), QStringLiteral("k4")));
  rodar(store->gravarSegredo(QStringLiteral("mensagens_chave_banco"), QStringLiteral("k5")));
  rodar(store->salvarTokensNavegador({{QStringLiteral("aba"), QStringLiteral("k6")}}));
  rodar(store->salvarCanalExecutor(canal, segredo32, QDateTime::currentSecsSinceEpoch() + 60));
  EXPECT_EQ(doCofre(QStringLiteral("apikey_p1")), QStringLiteral("k1"));
  EXPECT_EQ(doCofre(QStringLiteral("apikey_executor_e1")), QStringLiteral("k2"));
  EXPECT_EQ(doCofre(QStringLiteral("apikey_quimbo-nuvem")), QStringLiteral("k3"));
  EXPECT_EQ(doCofre(QStringLiteral("search_key_s1")), QStringLiteral("k4"));
  EXPECT_EQ(doCofre(QStringLiteral("mensagens_chave_banco")), QStringLiteral("k5"));
  EXPECT_EQ(doCofre(QStringLiteral("browser_extension_tokens")), QStringLiteral("{\"aba\":\"k6\"}"));
  EXPECT_EQ(doCofre(QStringLiteral("executor_channel_") + canal), segredo32);

  // MCP: slug from "slug", else from "nome" with every other run folded to "_".
  rodar(store->setServidoresMcp(QStringLiteral(
      R"([{"nome":"Meu Servidor!","token":"t1"},{"nome":"São Paulo","token":"t2"},{"slug":"  git ","nome":"x","token":"t3"}])")));
  // Letters are lowered, a run of other characters becomes one "_", and none is left at the end:
  // "Meu Servidor!" gives "meu_servidor". The "ã" counts as such a character, so "São Paulo" gives
  // "s_o_paulo". The third server has both fields and "slug" wins, trimmed to "git".
  EXPECT_EQ(doCofre(QStringLiteral("mcp_token_") + sha256sum("meu_servidor")), QStringLiteral("t1"));
  EXPECT_EQ(doCofre(QStringLiteral("mcp_token_") + sha256sum("s_o_paulo")), QStringLiteral("t2"));
  EXPECT_EQ(doCofre(QStringLiteral("mcp_token_") + sha256sum("git")), QStringLiteral("t3"));

  // SSH without an owner, with a guest, and with an account.
  const QString host = QStringLiteral(" Host.Example ");
  rodar(store->writeSshPassword(host, 22, QStringLiteral("Root"), QStringLiteral("pw1")));
  EXPECT_EQ(doCofre(QStringLiteral("ssh_password_") + sha256sum("Root@host.example:22")), QStringLiteral("pw1"));
  // A guest address counts as no owner, so the name below is hashed without an owner part. Port
  // 2222 keeps this entry apart from pw1.
  rodar(store->setContaLocal(QStringLiteral("abc@convidado.vexora.local")));
  rodar(store->writeSshPassword(host, 2222, QStringLiteral("Root"), QStringLiteral("pw2")));
  EXPECT_EQ(doCofre(QStringLiteral("ssh_password_") + sha256sum("Root@host.example:2222")), QStringLiteral("pw2"));
  rodar(store->setContaLocal(QStringLiteral(" Ana@X.com ")));
  rodar(store->writeSshPassword(host, 22, QStringLiteral("Root"), QStringLiteral("pw3")));
  EXPECT_EQ(doCofre(QStringLiteral("ssh_password_") + sha256sum(comDono("ana@x.com", "Root@host.example:22"))),
            QStringLiteral("pw3"));
  // The key path is no secret and goes to the preferences, not to the vault. Its name also lowers
  // the user, unlike the password entry: " Root " becomes "root". The path itself is stored
  // trimmed.
  rodar(store->writeSshKeyPath(host, 22, QStringLiteral(" Root "), QStringLiteral(" /k/id ")));
  EXPECT_EQ(store->valor(QStringLiteral("ssh_key_path_") + sha256sum(comDono("ana@x.com", "root@host.example:22"))),
            Json("/k/id"));
  rodar(store->writeSshLastConnection(host, 22, QStringLiteral("Root"), 1234));
  EXPECT_EQ(store->valor(QStringLiteral("ssh_last_connection_") +
                         sha256sum(comDono("ana@x.com", "root@host.example:22"))),
            Json(1234));
  // Written for "Root" and read for "root": both spellings reach the same preference.
  EXPECT_EQ(store->readSshLastConnection(host, 22, QStringLiteral("root")), 1234);
}

TEST_F(SegredosTest, CofreRecusaLeiturasGravacoesERemocoes) {
  rodar(store->writeKey(QStringLiteral("p"), QStringLiteral("chave-secreta-1")));
  EXPECT_EQ(rodar(store->readKey(QStringLiteral("p"))), QStringLiteral("chave-secreta-1"));
  // Writing an empty key removes the entry, so the next read answers as if there had never been
  // one.
  rodar(store->writeKey(QStringLiteral("p"), QString()));
  EXPECT_EQ(rodar(store->readKey(QStringLiteral("p"))), std::nullopt);

  // Stored while the vault still accepts writes, so the refusals below have an entry to leave
  // untouched.
  rodar(store->writeKey(QStringLiteral("q"), QStringLiteral("chave-secreta-2")));
  cofre->recusarLeituras = cofre->recusarGravacoes = cofre->recusarRemocoes = true;
  cofre->motivo = QStringLiteral("recusou agora");
  console::Captura console;
  // A refused read looks like a missing entry to the caller, and a refused delete is swallowed
  // too. Writes differ: they throw, since the caller would otherwise believe the secret was kept.
  EXPECT_EQ(rodar(store->readKey(QStringLiteral("q"))), std::nullopt);
  EXPECT_EQ(rodar(store->readSearchKey(QStringLiteral("q"))), std::nullopt);
  EXPECT_EQ(rodar(store->readSshPassword(QStringLiteral("h"), 22, QStringLiteral("u"))), std::nullopt);
  EXPECT_TRUE(rodar(store->tokensNavegador()).isEmpty());
  EXPECT_NO_THROW(rodar(store->deleteKey(QStringLiteral("q"))));
  EXPECT_NO_THROW(rodar(store->deleteSearchKey(QStringLiteral("q"))));
  EXPECT_NO_THROW(rodar(store->deleteSshPassword(QStringLiteral("h"), 22, QStringLiteral("u"))));

  // With 36 characters it passes the 32-character minimum of a channel secret, so
  // salvarCanalExecutor gets as far as the vault instead of failing on the format.
  const QString s3 = QStringLiteral("chave-secreta-3-0123456789abcdefghij");
  // Kept as functions so that each write starts inside the try block of the loop and the trace can
  // name its index.
  const std::vector<std::function<QCoro::Task<void>()>> recusadas = {
      [&] { return store->writeKey(QStringLiteral("q"), s3); },
      [&] { return store->writeSearchKey(QStringLiteral("q"), s3); },
      [&] { return store->gravarSegredo(QStringLiteral("mensagens_aparelho_1"), s3); },
      [&] { return store->writeSshPassword(QStringLiteral("h"), 22, QStringLiteral("u"), s3); },
      [&] { return store->salvarTokensNavegador({{QStringLiteral("t"), s3}}); },
      [&] { return store->salvarCanalExecutor(canal, s3, 1); },
  };
  // Even a vault that names the secret in its error does not get it shown.
  cofre->motivo = QStringLiteral("recusou ") + s3 + QStringLiteral(" agora");
  for (size_t n = 0; n < recusadas.size(); ++n) {
    SCOPED_TRACE(n);
    try {
      rodar(recusadas[n]());
      ADD_FAILURE() << "não recusou";
    } catch (const CofreIndisponivel &e) {
      // The start of the vault's reason must survive while the secret in its middle must not: the
      // text is masked, not dropped as a whole.
      EXPECT_TRUE(e.texto().startsWith(QStringLiteral("cofre indisponível: recusou ")));
      EXPECT_FALSE(e.texto().contains(QStringLiteral("chave-secreta-3")));
    }
  }
  // An empty value means removal, yet through writeKey a refusal still throws, while deleteKey
  // above stayed silent. The old entry remains in the vault.
  EXPECT_THROW(rodar(store->writeKey(QStringLiteral("q"), QString())), CofreIndisponivel);
  EXPECT_EQ(cofre->entradas.at(QStringLiteral("apikey_q")), QStringLiteral("chave-secreta-2"));
  // The refused secret left no trace in the channel list, so no listed channel points at a secret
  // that was not saved.
  EXPECT_FALSE(store->contem(QStringLiteral("executor_channels")));

  // The shared beginning "chave-secreta" covers all three test secrets at once, in the console
  // here and in the log below.
  for (const auto &l : console.linhas()) EXPECT_FALSE(l.contains(QStringLiteral("chave-secreta"))) << l.toStdString();
  EXPECT_FALSE(logInteiro().contains("chave-secreta"));
}

TEST_F(SegredosTest, ProvedorComChaveNaoDeixaChaveNoDisco) {
  ProviderProfile p;
  p.id = QStringLiteral("meu");
  p.name = QStringLiteral("Meu provedor");
  p.presetId = QStringLiteral("openai");
  rodar(store->saveProviders({p}));
  rodar(store->writeKey(p.id, QStringLiteral("sk-proj-CHAVEMUITOSECRETA")));
  rodar(store->setActiveProvider(p.id));
  // Reopening forces the values through the file, and the raw bytes are then searched without the
  // store's help.
  reabrir();
  QFile f(store->caminhoDoArquivo());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray disco = f.readAll();
  // Finding the profile name first shows that the right file was read and has content; without it
  // the search for the key would prove little.
  EXPECT_TRUE(disco.contains("Meu provedor"));
  EXPECT_FALSE(disco.contains("CHAVEMUITOSECRETA"));
  ASSERT_EQ(store->loadProviders().size(), 1);
  EXPECT_EQ(store->loadProviders().first(), p);
  // The key comes back after the restart because the vault, not the file, holds it.
  EXPECT_EQ(rodar(store->readKey(p.id)), QStringLiteral("sk-proj-CHAVEMUITOSECRETA"));
}

// One damaged profile must not hide the others, and the save that follows must
// not destroy the text it could not read.
TEST_F(SegredosTest, ListaDeProvedoresSobreviveAElementoDanificado) {
  // Five elements, of which "a" and "c" can be read. The others have a number as name, no id, or
  // are a bare text.
  const std::string guardado =
      R"([{"id":"a","name":"A"},{"id":"b","name":7},{"name":"sem id"},"lixo",{"id":"c","kind":"anthropic"}])";
  rodar(store->gravar(QStringLiteral("providers"), guardado));
  auto lidos = store->loadProviders();
  ASSERT_EQ(lidos.size(), 2);
  EXPECT_EQ(lidos[0].id, QStringLiteral("a"));
  EXPECT_EQ(lidos[1].kind, ProviderKind::anthropic);
  EXPECT_EQ(store->valor(QStringLiteral("providers")), Json(guardado)); // reading rewrites nothing

  // Saving the two readable profiles would lose the other three elements, so the old text is first
  // copied to preferencias-ilegiveis under a name starting with "providers-".
  lidos[0].name = QStringLiteral("A2");
  rodar(store->saveProviders(lidos));
  const auto aparte = QDir(suporte(QStringLiteral("preferencias-ilegiveis"))).entryList({QStringLiteral("providers-*")});
  ASSERT_EQ(aparte.size(), 1);
  QFile f(suporte(QStringLiteral("preferencias-ilegiveis/") + aparte.first()));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The copy must equal the stored text byte for byte, so that the lost elements can be recovered
  // from it.
  EXPECT_EQ(f.readAll().toStdString(), guardado);
  EXPECT_TRUE(logInteiro().contains("preferencia_ilegivel_guardada"));
  reabrir();
  ASSERT_EQ(store->loadProviders().size(), 2);
  EXPECT_EQ(store->loadProviders()[0].name, QStringLiteral("A2"));

  // A sound list is saved without copies aside.
  rodar(store->saveProviders(store->loadProviders()));
  // The count stays at one, the copy made by the earlier save.
  EXPECT_EQ(QDir(suporte(QStringLiteral("preferencias-ilegiveis"))).entryList({QStringLiteral("providers-*")}).size(), 1);
}

TEST_F(SegredosTest, McpSeparaTokensDosServidores) {
  rodar(store->setServidoresMcp(QStringLiteral(
      R"([{"nome":"Meu Servidor!","url":"https://m","token":"tok-1","token_indisponivel":true},{"slug":"livre","nome":"L"}])")));
  const auto salvo = json::ler(*store->servidoresMcp());
  ASSERT_TRUE(salvo && salvo->is_array());
  // The token leaves the list and "token_no_cofre" marks where it went. The incoming
  // "token_indisponivel" is dropped, as a token was just stored. The second server has no token
  // and gets no mark.
  EXPECT_EQ((*salvo)[0], (Json{{"nome", "Meu Servidor!"}, {"url", "https://m"}, {"token_no_cofre", true}}));
  EXPECT_EQ((*salvo)[1], (Json{{"slug", "livre"}, {"nome", "L"}}));
  EXPECT_EQ(store->tokenMcp(QStringLiteral("meu_servidor")), QStringLiteral("tok-1"));

  // A refused token stops the save before the list is written.
  cofre->recusarGravacoes = true;
  try {
    rodar(store->setServidoresMcp(QStringLiteral(R"([{"slug":"novo","token":"tok-2"}])")));
    ADD_FAILURE();
  } catch (const CofreIndisponivel &e) {
    // The message is a fixed text about the MCP credential here, not the reason given by the
    // vault.
    EXPECT_EQ(e.texto(), QStringLiteral("cofre indisponível: não foi possível proteger a credencial MCP neste aparelho"));
  }
  // Still the two servers from before: "novo" did not enter the list because its token is stored
  // first.
  EXPECT_EQ(json::ler(*store->servidoresMcp())->size(), 2u);
  EXPECT_THROW(rodar(store->salvarTokenMcp(QStringLiteral("x"), QStringLiteral("t"))), CofreIndisponivel);
  cofre->recusarGravacoes = false;

  cofre->recusarRemocoes = true;
  try {
    rodar(store->apagarTokenMcp(QStringLiteral("meu_servidor")));
    ADD_FAILURE();
  } catch (const CofreIndisponivel &e) {
    EXPECT_EQ(e.texto(), QStringLiteral("cofre indisponível: não foi possível remover a credencial MCP deste aparelho"));
  }
  // Even when the vault refuses the removal, the token is forgotten in memory, so this session
  // stops using it. The vault entry stays, which is why it reappears after the reopening below.
  EXPECT_EQ(store->tokenMcp(QStringLiteral("meu_servidor")), std::nullopt);
  cofre->recusarRemocoes = false;

  // At the next start the token comes back from the vault.
  reabrir();
  EXPECT_EQ(store->tokenMcp(QStringLiteral("meu_servidor")), QStringLiteral("tok-1"));
  EXPECT_FALSE(store->servidoresMcp()->contains(QStringLiteral("tok-1")));
}

TEST_F(SegredosTest, InicioTiraTokensAntigosDasPreferencias) {
  // gravar bypasses setServidoresMcp and leaves the tokens in the preferences as plain text, the
  // state that the next start has to clean up.
  rodar(store->gravar(QStringLiteral("mcp_servidores"),
                      R"([{"slug":"a","token":"tok-a"},{"slug":"b","token":"tok-b"}])"));
  // This queue entry carries two tokens, "solto" outside and "tok-c" inside "servidor". Both must
  // leave the file, and the inner one is the one kept for "c".
  rodar(store->gravar(QStringLiteral("mcp_fila_sync"),
                      R"([{"id":1,"operacao":"salvar","slug":"c","token":"solto","servidor":{"slug":"c","token":"tok-c"}}])"));
  // Refuses a single entry name, so the tokens of "a" and "c" still get through and one failure is
  // seen not to stop the others.
  cofre->recusarGravacaoDe.insert(QStringLiteral("mcp_token_") + Store::digest(QStringLiteral("b")));
  reabrir();
  const Json servidores = *json::ler(*store->servidoresMcp());
  EXPECT_EQ(servidores[0], (Json{{"slug", "a"}, {"token_no_cofre", true}}));
  // The token of "b" is removed from the preferences although the vault refused it.
  // "token_indisponivel" records that it has to be supplied again, and tokenMcp answers nothing
  // for it.
  EXPECT_EQ(servidores[1], (Json{{"slug", "b"}, {"token_no_cofre", true}, {"token_indisponivel", true}}));
  EXPECT_EQ(store->tokenMcp(QStringLiteral("a")), QStringLiteral("tok-a"));
  EXPECT_EQ(store->tokenMcp(QStringLiteral("b")), std::nullopt);
  EXPECT_EQ(store->tokenMcp(QStringLiteral("c")), QStringLiteral("tok-c"));
  const auto fila = store->filaSyncMcp();
  ASSERT_EQ(fila.size(), 1);
  EXPECT_EQ(fila[0], (Json{{"id", 1}, {"operacao", "salvar"}, {"slug", "c"}, {"servidor", {{"slug", "c"}, {"token_no_cofre", true}}}}));
  // Waits for pending writes; the file read next could otherwise still hold the text from before
  // the clean-up.
  rodar(store->gravado());
  QFile f(store->caminhoDoArquivo());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray disco = f.readAll();
  for (const char *t : {"tok-a", "tok-b", "tok-c", "solto"}) EXPECT_FALSE(disco.contains(t)) << t;
}

// The queue holds one entry per server: a thousand of them, never fewer
// (the MCP service refuses a change beyond them).
TEST_F(SegredosTest, FilaMcpGuardaMilEPreservaOQueNaoLeu) {
  QList<Json> fila;
  // Ids run from 0 to 1049. The first thousand are kept, so the last one read is 999, and the
  // token of an entry is stripped on the way.
  for (int n = 0; n < 1050; ++n) fila << Json{{"id", n}, {"operacao", "apagar"}, {"slug", "s"}, {"token", "x"}};
  rodar(store->setFilaSyncMcp(fila));
  const auto lida = store->filaSyncMcp();
  ASSERT_EQ(lida.size(), Store::kTetoDaFilaMcp);
  EXPECT_EQ(lida.back()["id"], 999);
  EXPECT_FALSE(lida.front().contains("token"));

  const std::string danificada = R"([{"id":1,"operacao":"apagar","slug":"a"},"quebrado",{"id":2,"operacao":"apagar","slug":"b"}])";
  rodar(store->gravar(QStringLiteral("mcp_fila_sync"), danificada));
  ASSERT_EQ(store->filaSyncMcp().size(), 2);
  // Writing back the two readable entries replaces the text with "quebrado" in it, so that text is
  // set aside first, as with the providers.
  rodar(store->setFilaSyncMcp(store->filaSyncMcp()));
  const auto aparte = QDir(suporte(QStringLiteral("preferencias-ilegiveis"))).entryList({QStringLiteral("mcp_fila_sync-*")});
  ASSERT_EQ(aparte.size(), 1);
  QFile f(suporte(QStringLiteral("preferencias-ilegiveis/") + aparte.first()));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().toStdString(), danificada);
  EXPECT_EQ(store->filaSyncMcp().size(), 2);
}

TEST_F(SegredosTest, SshDeConvidadoPassaParaAContaAoEntrar) {
  rodar(store->setContaLocal(QStringLiteral("x1@convidado.vexora.local")));
  rodar(store->writeSshPassword(QStringLiteral("srv"), 22, QStringLiteral("dev"), QStringLiteral("pw")));
  rodar(store->writeSshKeyPath(QStringLiteral("srv"), 22, QStringLiteral("dev"), QStringLiteral("/id")));
  // The digest without an owner part: the guest's password is stored the same way as one saved
  // before any login.
  const QString semDono = QStringLiteral("ssh_password_") + sha256sum("dev@srv:22");
  ASSERT_TRUE(noCofre(semDono));

  rodar(store->setContaLocal(QStringLiteral("ana@x.com")));
  // After the login and a read, the password is found under the account's name and the ownerless
  // entry is gone: it was moved, not copied. That matters for the next account.
  EXPECT_EQ(rodar(store->readSshPassword(QStringLiteral("srv"), 22, QStringLiteral("dev"))), QStringLiteral("pw"));
  EXPECT_FALSE(noCofre(semDono));
  EXPECT_TRUE(noCofre(QStringLiteral("ssh_password_") + sha256sum(comDono("ana@x.com", "dev@srv:22"))));
  EXPECT_EQ(store->readSshKeyPath(QStringLiteral("SRV"), 22, QStringLiteral("Dev")), QStringLiteral("/id"));
  EXPECT_FALSE(store->contem(QStringLiteral("ssh_key_path_") + sha256sum("dev@srv:22")));

  // Another account does not inherit them.
  rodar(store->setContaLocal(QStringLiteral("bia@x.com")));
  // The ownerless entries were already taken over by Ana, so nothing is left that Bia could
  // receive.
  EXPECT_EQ(rodar(store->readSshPassword(QStringLiteral("srv"), 22, QStringLiteral("dev"))), std::nullopt);
  EXPECT_EQ(store->readSshKeyPath(QStringLiteral("srv"), 22, QStringLiteral("dev")), std::nullopt);
  EXPECT_EQ(store->readSshLastConnection(QStringLiteral("srv"), 22, QStringLiteral("dev")), std::nullopt);

  // Users differing in case: two passwords, one key path.
  rodar(store->writeSshPassword(QStringLiteral("h"), 22, QStringLiteral("Root"), QStringLiteral("A")));
  rodar(store->writeSshPassword(QStringLiteral("h"), 22, QStringLiteral("root"), QStringLiteral("B")));
  // The password entry keeps the user's case, so "A" is not overwritten by "B". The key path below
  // lowers it, and both spellings share one value.
  EXPECT_EQ(rodar(store->readSshPassword(QStringLiteral("h"), 22, QStringLiteral("Root"))), QStringLiteral("A"));
  EXPECT_EQ(rodar(store->readSshPassword(QStringLiteral("h"), 22, QStringLiteral("root"))), QStringLiteral("B"));
  rodar(store->writeSshKeyPath(QStringLiteral("h"), 22, QStringLiteral("Root"), QStringLiteral("/k")));
  EXPECT_EQ(store->readSshKeyPath(QStringLiteral("h"), 22, QStringLiteral("root")), QStringLiteral("/k"));
  // A blank path removes the preference, and through the shared name it is gone for "Root" as
  // well.
  rodar(store->writeSshKeyPath(QStringLiteral("h"), 22, QStringLiteral("root"), QStringLiteral("  ")));
  EXPECT_EQ(store->readSshKeyPath(QStringLiteral("h"), 22, QStringLiteral("Root")), std::nullopt);
}

TEST_F(SegredosTest, AdocaoAntesDaLimpezaDaConta) {
  // No account is set yet, so the password starts in an ownerless entry.
  rodar(store->writeSshPassword(QStringLiteral("srv"), 22, QStringLiteral("dev"), QStringLiteral("pw")));
  rodar(store->setContaLocal(QStringLiteral("ana@x.com")));
  // The explicit call moves the entry without a read of the password beforehand, so a wipe of the
  // account's data can find it under its owner.
  rodar(store->adotarCredenciaisSshSemDono(QStringLiteral("srv"), 22, QStringLiteral("dev")));
  EXPECT_TRUE(noCofre(QStringLiteral("ssh_password_") + sha256sum(comDono("ana@x.com", "dev@srv:22"))));
  EXPECT_FALSE(noCofre(QStringLiteral("ssh_password_") + sha256sum("dev@srv:22")));
}

TEST_F(SegredosTest, CanaisDoExecutor) {
  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  // Refused in turn: upper-case digits in the id, a secret of 31 characters, an id that is too
  // short, and a valid id with a letter in front, which shows that the match covers the start of
  // the text.
  for (const auto &[id, seg] : std::vector<std::pair<QString, QString>>{
           {QStringLiteral("pair-0123456789ABCDEF0123456789abcdef"), segredo32},
           {canal, segredo32.left(31)},
           {QStringLiteral("pair-123"), segredo32},
           {QStringLiteral("x") + canal, segredo32}}) {
    try {
      rodar(store->salvarCanalExecutor(id, seg, agora + 60));
      ADD_FAILURE() << id.toStdString();
    } catch (const FormatoInvalido &e) {
      EXPECT_STREQ(e.what(), "canal executor inválido");
    }
  }
  // The format is checked before the vault is touched, so none of the refused calls left an entry.
  EXPECT_TRUE(cofre->entradas.empty());

  const QString vivo = QStringLiteral("pair-") + QStringLiteral("a").repeated(32);
  const QString vencido = QStringLiteral("pair-") + QStringLiteral("b").repeated(32);
  const QString semSegredo = QStringLiteral("pair-") + QStringLiteral("c").repeated(32);
  // The id is given with blanks around it and is stored trimmed; the later checks use the bare id.
  rodar(store->salvarCanalExecutor(QStringLiteral("  ") + vivo + QStringLiteral(" "), segredo32, agora + 600));
  // Saved as still valid; the map is edited below to make it expire, so the test does not have to
  // wait for the clock.
  rodar(store->salvarCanalExecutor(vencido, segredo32, agora + 1, QStringLiteral("r-c2")));
  rodar(store->salvarCanalExecutor(semSegredo, segredo32, agora + 600));
  // The conversation a channel was accepted for comes back with it.
  rodar(store->salvarCanalExecutor(vivo, segredo32, agora + 600, QStringLiteral(" r-c1 ")));
  // Takes the secret away behind the store's back, leaving a listed channel whose secret cannot be
  // read.
  cofre->entradas.erase(QStringLiteral("executor_channel_") + semSegredo);
  // The expiry is compared with whole seconds: "now" itself is expired.
  Json mapa = *json::ler(*store->lerTexto(QStringLiteral("executor_channels")));
  mapa[json::u8(vencido)] = agora;
  rodar(store->gravar(QStringLiteral("executor_channels"), json::texto(mapa)));

  // Reading the channels also tidies them: the expired one loses its secret, its place in the map
  // and its conversation. The one without a secret is left out of the answer but stays listed, as
  // a vault that fails now may answer later.
  const auto canais = rodar(store->canaisExecutor());
  ASSERT_EQ(canais.size(), 1);
  EXPECT_EQ(canais[0].id, vivo);
  EXPECT_EQ(canais[0].segredo, segredo32);
  EXPECT_EQ(canais[0].expiraEm, agora + 600);
  // Saving the live channel a second time added its conversation, trimmed from " r-c1 ".
  EXPECT_EQ(canais[0].conversaId, QStringLiteral("r-c1"));
  EXPECT_FALSE(noCofre(QStringLiteral("executor_channel_") + vencido));
  EXPECT_EQ(*store->lerTexto(QStringLiteral("executor_channel_conversations")), QStringLiteral(R"({"%1":"r-c1"})").arg(vivo));
  const Json depois = *json::ler(*store->lerTexto(QStringLiteral("executor_channels")));
  EXPECT_FALSE(depois.contains(json::u8(vencido)));
  EXPECT_TRUE(depois.contains(json::u8(semSegredo))); // unreadable, not removed

  // The wipe deletes the listed channel secrets and the account's keys only.
  rodar(store->gravarSegredo(QStringLiteral("executor_channel_pair-fora"), segredo32));
  rodar(store->writeKey(QStringLiteral("p"), QStringLiteral("k")));
  rodar(store->setPastas({QStringLiteral("x")}));
  rodar(store->setLastSync(5));
  rodar(store->setSendOnEnter(false));
  rodar(store->setRetratoConta(Json{{"nome", "Ana"}}));
  rodar(store->apagarDadosDaConta());
  EXPECT_FALSE(store->contem(QStringLiteral("executor_channels")));
  EXPECT_FALSE(noCofre(QStringLiteral("executor_channel_") + vivo));
  EXPECT_TRUE(noCofre(QStringLiteral("executor_channel_pair-fora")));
  EXPECT_TRUE(noCofre(QStringLiteral("apikey_p")));
  EXPECT_FALSE(store->contem(QStringLiteral("pastas_zade")));
  EXPECT_FALSE(store->contem(QStringLiteral("last_sync")));
  EXPECT_FALSE(store->contem(QStringLiteral("retrato_conta")));
  // Pressing Enter to send is on by default, so false here shows that the wipe kept the
  // preference.
  EXPECT_FALSE(store->sendOnEnter());
}

TEST_F(SegredosTest, TokensDoNavegador) {
  // The number 2 is read as the text "2". In the second round the JSON is valid but is no object,
  // and the answer is an empty map rather than an error.
  rodar(store->gravarSegredo(QStringLiteral("browser_extension_tokens"), QStringLiteral(R"({"a":"1","b":2})")));
  const auto t = rodar(store->tokensNavegador());
  EXPECT_EQ(t.value(QStringLiteral("a")), QStringLiteral("1"));
  EXPECT_EQ(t.value(QStringLiteral("b")), QStringLiteral("2"));
  rodar(store->gravarSegredo(QStringLiteral("browser_extension_tokens"), QStringLiteral("[1]")));
  EXPECT_TRUE(rodar(store->tokensNavegador()).isEmpty());
}

// Without a Secret Service on this machine the product's vault refuses and
// says why; it never falls back to a file.
TEST_F(SegredosTest, CofreDoSistemaSemSecretServiceDizOMotivo) {
  // Points the session bus at a socket that does not exist, before the vault is created, so the
  // outcome does not depend on the desktop where the test runs.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vexora-sem-dbus");
  // A store of its own, with the product's vault in place of the one the fixture supplies.
  Store s(pastas.suporte, std::make_shared<CofreDoSistema>(QStringLiteral("VexoraZadeTeste")));
  rodar(s.init());
  try {
    rodar(s.writeKey(QStringLiteral("p"), QStringLiteral("chave-de-teste")));
    ADD_FAILURE() << "o cofre aceitou sem Secret Service";
  } catch (const CofreIndisponivel &e) {
    EXPECT_TRUE(e.texto().startsWith(QStringLiteral("cofre indisponível: "))) << e.texto().toStdString();
    EXPECT_TRUE(e.texto().contains(QStringLiteral("Secret Service"))) << e.texto().toStdString();
    EXPECT_FALSE(e.texto().contains(QStringLiteral("chave-de-teste")));
  }
  EXPECT_EQ(rodar(s.readKey(QStringLiteral("p"))), std::nullopt);
  // The variable belongs to the whole process and would otherwise reach the tests that run
  // afterwards.
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}
