/*
 * Drives the MCP service over the store and vault of the shared fixture, and checks what a change
 * leaves in memory, in the saved list, in the account queue and in the categories. A change enters
 * through the service and is then read back from the store, since that is what a restart or an
 * account sync starts from. Operations are coroutines run to completion by rodar, and reiniciar
 * plays a restart over the same saved data.
 */
#include "mcp_teste.h"

#include <QDir>
#include <QFile>

namespace {
// Absent or unreadable text becomes a null document of size 0, so a size assertion fails before an
// element is read.
Json documento(const std::optional<QString> &t) { return t ? json::ler(*t).value_or(Json()) : Json(); }
} // namespace

class ServicoMcp : public ComMcp {};

// A remote server added with a token is stored without it, its token in the
// vault, and comes back from the vault after a restart; with the vault
// unreadable it shows the sentence and is not connected.
TEST_F(ServicoMcp, TokenFicaNoCofreEVoltaAposReiniciar) {
  ServidorMcp s;
  s.nome = QStringLiteral("Remoto");
  s.url = QStringLiteral("http://127.0.0.1:9/mcp");
  s.token = QStringLiteral("segredo-123");
  s.ligado = false;
  // An empty result means success; a refusal comes back as the sentence to show.
  EXPECT_FALSE(rodar(mcp->adicionar(s)));
  const QString guardado = store->servidoresMcp().value_or(QString());
  EXPECT_FALSE(guardado.contains(QStringLiteral("segredo-123")));
  const Json lista = documento(guardado);
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_TRUE(lista[0]["token_no_cofre"].get<bool>());
  EXPECT_FALSE(lista[0].contains("token"));
  EXPECT_FALSE(QString::fromStdString(documento(retrato).dump()).contains(QStringLiteral("segredo")));
  EXPECT_EQ(json::str(documento(retrato)[0], "tipo"), QStringLiteral("remoto"));

  reiniciar();
  ASSERT_TRUE(mcp->porSlug(QStringLiteral("remoto")));
  EXPECT_EQ(mcp->porSlug(QStringLiteral("remoto"))->token, QStringLiteral("segredo-123"));
  EXPECT_EQ(estado(QStringLiteral("remoto")), EstadoMcp::desligado);

  cofre->recusarLeituras = true;
  reiniciar();
  // The server is still switched off, yet the unreadable credential decides the state: erro wins
  // over desligado.
  EXPECT_EQ(estado(QStringLiteral("remoto")), EstadoMcp::erro);
  EXPECT_EQ(mcp->erroDe(*mcp->porSlug(QStringLiteral("remoto"))),
            QStringLiteral("Credencial MCP indisponível no cofre seguro deste aparelho."));

  cofre->recusarLeituras = false;
  // Reads work again and writes fail. The whole add is refused, so no server is left behind
  // without its token.
  cofre->recusarGravacoes = true;
  s.nome = QStringLiteral("Outro");
  EXPECT_EQ(rodar(mcp->adicionar(s)).value_or(QString()),
            QStringLiteral("Não foi possível proteger a credencial MCP no cofre seguro deste aparelho."));
  EXPECT_FALSE(mcp->porSlug(QStringLiteral("outro")));
}

// One unreadable element costs only itself; the raw text is kept aside
// before the next save.
TEST_F(ServicoMcp, ElementoIlegivelNaoLevaOsSeguintes) {
  rodar(store->setServidoresMcp(QStringLiteral(R"([{"nome":"A"},{"nome":"B"}])")));
  // Written behind the store's back, as an older or damaged copy would be.
  const QString cru = QStringLiteral(R"([{"nome":"A"},5,"x",{"nome":"B","comando":"true"}])");
  rodar(store->gravar(QStringLiteral("mcp_servidores"), json::u8(cru)));
  mcp->carregar();
  // The number and the bare string are dropped and the two objects keep their order, which puts B
  // at index 1.
  ASSERT_EQ(mcp->servidores.size(), 2);
  EXPECT_EQ(mcp->servidores[1].nome, QStringLiteral("B"));
  const QStringList guardados =
      QDir(pastas.suporte).entryList({QStringLiteral("mcp_servidores.*.ilegivel.json")}, QDir::Files);
  ASSERT_EQ(guardados.size(), 1);
  QFile f(QDir(pastas.suporte).filePath(guardados[0]));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()), cru);
}

TEST_F(ServicoMcp, FilaDaContaRenomeioECategorias) {
  int sincronias = 0;
  mcp->sincronizarConta = [&] { ++sincronias; };
  ServidorMcp s = local(QStringLiteral("Meu Servidor"), QStringLiteral("true"));
  s.ligado = false;
  rodar(mcp->adicionar(s));
  rodar(mcp->remover(*mcp->porSlug(QStringLiteral("meu_servidor"))));
  QList<Json> fila = store->filaSyncMcp();
  // The deletion took the place of the pending save for the same slug, so one entry is left, while
  // the account was asked to sync after both changes.
  ASSERT_EQ(fila.size(), 1);
  EXPECT_EQ(json::str(fila[0], "operacao"), QStringLiteral("apagar"));
  EXPECT_EQ(sincronias, 2);

  rodar(mcp->adicionar(s));
  EXPECT_FALSE(rodar(mcp->renomear(s, QStringLiteral("   "))));
  // 150 characters are cut to 100. The slug stays with the first name, and the queued save is
  // replaced by one with the new name, so the queue still holds one entry.
  const auto novo = rodar(mcp->renomear(s, QString(150, u'n')));
  ASSERT_TRUE(novo);
  EXPECT_EQ(novo->nome.size(), 100);
  EXPECT_EQ(novo->slug(), QStringLiteral("meu_servidor"));
  fila = store->filaSyncMcp();
  ASSERT_EQ(fila.size(), 1);
  EXPECT_EQ(json::str(fila[0]["servidor"], "nome"), QString(100, u'n'));
  EXPECT_TRUE(fila[0]["servidor"]["referencia_local"].get<bool>());

  // The house server is never queued.
  ServidorMcp casa;
  casa.nome = QStringLiteral("Vexora Casa");
  casa.url = QStringLiteral("https://127.0.0.1:9/mcp/casa");
  casa.ligado = false;
  rodar(mcp->adicionar(casa));
  // Still the one entry of the local server; externos leaves the house server out as well.
  EXPECT_EQ(store->filaSyncMcp().size(), 1);
  EXPECT_EQ(mcp->externos().size(), 1);

  EXPECT_EQ(mcp->categoriaDe(QStringLiteral("meu_servidor")), CategoriaMcp::sistema);
  rodar(mcp->definirCategoria(QStringLiteral("meu_servidor"), CategoriaMcp::utilidade));
  EXPECT_EQ(store->categoriasMcp().value(QStringLiteral("meu_servidor")), QStringLiteral("utilidade"));
  // sistema is the default, so choosing it removes the stored entry instead of saving it.
  rodar(mcp->definirCategoria(QStringLiteral("meu_servidor"), CategoriaMcp::sistema));
  EXPECT_FALSE(store->categoriasMcp().contains(QStringLiteral("meu_servidor")));

  // A reference is never switched and stays incompatible.
  ServidorMcp ref;
  ref.nome = QStringLiteral("Ref");
  ref.referenciaLocal = true;
  rodar(mcp->substituirRemotosDaConta({ref}, true));
  rodar(mcp->alternar(*mcp->porSlug(QStringLiteral("ref")), false));
  EXPECT_TRUE(mcp->porSlug(QStringLiteral("ref"))->ligado);
  EXPECT_EQ(estado(QStringLiteral("ref")), EstadoMcp::incompativel);
  // The local process stays through the merge, the house server too.
  EXPECT_TRUE(mcp->porSlug(QStringLiteral("meu_servidor")));
  EXPECT_TRUE(mcp->porSlug(kSlugDaCasa));
}
