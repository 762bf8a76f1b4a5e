/*
 * Checks the list of known SSH host keys, which maps host and port, then algorithm, to a
 * fingerprint. conferir compares an offered key with that list, confiar adds to it in memory and
 * then hands the JSON text to aoGravar when that callback is set. carregar replaces the list from
 * stored text. The last test joins both ends through the store and a reopening.
 */
#include "data/preferencias/chaves_conhecidas.h"
#include "data/base/console.h"
#include "store_teste.h"

#include <optional>
#include <stdexcept>

class ChavesConhecidasTest : public ComStore {};

TEST_F(ChavesConhecidasTest, NovoConhecidoTrocado) {
  ChavesConhecidas c;
  const QString t = QStringLiteral("ssh-ed25519");
  EXPECT_EQ(c.conferir(QStringLiteral("srv"), 22, t, QStringLiteral("A")), Reconhecimento::novo);
  rodar(c.confiar(QStringLiteral("srv"), 22, t, QStringLiteral("A"))); // before boot: memory only
  EXPECT_EQ(c.conferir(QStringLiteral("srv"), 22, t, QStringLiteral("A")), Reconhecimento::conhecido);
  EXPECT_EQ(c.conferir(QStringLiteral("srv"), 22, t, QStringLiteral("B")), Reconhecimento::trocado);
  // Host, port and algorithm together pick the entry: port 2222, or ssh-rsa on port 22, has
  // nothing stored, so "B" is novo there and not trocado.
  EXPECT_EQ(c.conferir(QStringLiteral("srv"), 2222, t, QStringLiteral("B")), Reconhecimento::novo);
  EXPECT_EQ(c.conferir(QStringLiteral("srv"), 22, QStringLiteral("ssh-rsa"), QStringLiteral("B")), Reconhecimento::novo);
  // Checking "B" above did not replace the trusted "A"; a change of key needs a call to confiar.
  EXPECT_EQ(c.guardada(QStringLiteral("srv"), 22, t), QStringLiteral("A"));
  EXPECT_EQ(c.guardada(QStringLiteral("outro"), 22, t), std::nullopt);
  EXPECT_FALSE(store->chavesConhecidas().has_value());
}

// Host names are case-insensitive: a changed key must not pass as a new
// server under another spelling.
TEST_F(ChavesConhecidasTest, HostSemDiferencaDeCaixaNemEspacos) {
  ChavesConhecidas c;
  const QString t = QStringLiteral("ssh-ed25519");
  rodar(c.confiar(QStringLiteral("Server.Example"), 22, t, QStringLiteral("A")));
  EXPECT_EQ(ChavesConhecidas::chaveDe(QStringLiteral(" Server.Example "), 22), QStringLiteral("server.example:22"));
  EXPECT_EQ(c.conferir(QStringLiteral("server.example"), 22, t, QStringLiteral("B")), Reconhecimento::trocado);
  EXPECT_EQ(c.conferir(QStringLiteral(" SERVER.example"), 22, t, QStringLiteral("A")), Reconhecimento::conhecido);

  // Lists stored with the host as typed are folded on load.
  c.carregar(QStringLiteral(R"({"Old.Host:22":{"ssh-rsa":"X"}})"));
  EXPECT_EQ(c.conferir(QStringLiteral("old.host"), 22, QStringLiteral("ssh-rsa"), QStringLiteral("Y")), Reconhecimento::trocado);
}

TEST_F(ChavesConhecidasTest, CarregarTolerante) {
  ChavesConhecidas c;
  // Damage costs the smallest part: "a" is a list and is dropped, "b" keeps both algorithms with
  // the number 5 read as text, and "c" is untouched.
  c.carregar(QStringLiteral(R"({"a:22":["x"],"b:22":{"ssh-rsa":"F","n":5},"c:22":{"t":"G"}})"));
  EXPECT_EQ(c.guardada(QStringLiteral("a"), 22, QStringLiteral("x")), std::nullopt);
  EXPECT_EQ(c.guardada(QStringLiteral("b"), 22, QStringLiteral("ssh-rsa")), QStringLiteral("F"));
  EXPECT_EQ(c.guardada(QStringLiteral("b"), 22, QStringLiteral("n")), QStringLiteral("5"));
  EXPECT_EQ(c.guardada(QStringLiteral("c"), 22, QStringLiteral("t")), QStringLiteral("G"));

  std::optional<console::Captura> console(std::in_place);
  c.carregar(QStringLiteral("não é json"));
  const QStringList linhas = console->linhas();
  console.reset();
  // A text that cannot be parsed also clears what the previous load held, so "b" is gone.
  EXPECT_EQ(c.guardada(QStringLiteral("b"), 22, QStringLiteral("ssh-rsa")), std::nullopt);
  ASSERT_EQ(linhas.size(), 1);
  EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("[chaves-conhecidas] nao li o que estava guardado: ")));
  c.carregar(std::nullopt);
  c.carregar(QStringLiteral("   "));
  EXPECT_EQ(c.paraJson(), QStringLiteral("{}"));
}

TEST_F(ChavesConhecidasTest, GravaPeloStoreESobreviveAoReinicio) {
  ChavesConhecidas c;
  c.carregar(store->chavesConhecidas());
  // The callback returns the store's task, so confiar can wait for the save and catch its failure.
  c.aoGravar = [this](QString t) { return store->setChavesConhecidas(t); };
  rodar(c.confiar(QStringLiteral("Srv"), 22, QStringLiteral("ssh-ed25519"), QStringLiteral("SHA256:abc")));
  reabrir();
  ChavesConhecidas d;
  d.carregar(store->chavesConhecidas());
  EXPECT_EQ(d.conferir(QStringLiteral("srv"), 22, QStringLiteral("ssh-ed25519"), QStringLiteral("SHA256:abc")),
            Reconhecimento::conhecido);
  // The exact text shows that "Srv" is folded before it is saved, not just when compared.
  EXPECT_EQ(*store->chavesConhecidas(), QStringLiteral(R"({"srv:22":{"ssh-ed25519":"SHA256:abc"}})"));

  // A failed save is printed and the trust stays in memory.
  d.aoGravar = [](QString) -> QCoro::Task<void> {
    // The co_return below makes this lambda a coroutine, so the exception travels inside the task
    // instead of leaving the call itself.
    throw std::runtime_error("disco cheio");
    co_return;
  };
  std::optional<console::Captura> console(std::in_place);
  rodar(d.confiar(QStringLiteral("h"), 22, QStringLiteral("t"), QStringLiteral("F")));
  const QStringList linhas = console->linhas();
  console.reset();
  ASSERT_EQ(linhas.size(), 1);
  EXPECT_EQ(linhas[0], QStringLiteral("[chaves-conhecidas] nao gravei: disco cheio"));
  EXPECT_EQ(d.conferir(QStringLiteral("h"), 22, QStringLiteral("t"), QStringLiteral("F")), Reconhecimento::conhecido);
}
