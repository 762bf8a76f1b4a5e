// The MCP catalogue as the client reads it: items of every shape, the
// whole-or-nothing rule, the fetch against the service stand-in, and the
// rules that tie items and skills to installed servers.
#include "core/extensoes/loja_mcp.h"
#include "support/rodar.h"
#include "tools/servico/servico_falso.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// QByteArray built from a C string stops at the first NUL, so a document given here must not hold
// a raw one.
ResultadoLojaMcp ler(const char *doc) { return lerLojaMcp(QByteArray(doc)); }

// Keeps the order of the items, so comparing its result checks the order as well as the selection.
QStringList slugs(const ResultadoLojaMcp &r) {
  QStringList s;
  for (const ItemDaLoja &i : r.itens) s << i.slug;
  return s;
}

} // namespace

// The first item gives fields unexpected types or spellings, and the second gives null where lists
// belong. Neither may make the read fail: each odd value has to settle into text, false or an
// empty list.
TEST(LojaMcp, ItemLeCadaCampoComSeusPadroes) {
  const auto r = ler(R"({"servidores":[
    {"slug":"a","nome":"A","visibilidade":" Publica ","versao_npm":1.2,"usa_conta":"true","recomendado":true,
     "ferramentas":[{"nome":"x","descricao":null},{"nome":7}],"plataformas":["Windows",3,true],"documentacao":[1],
     "estado":null},
    {"slug":"b","visibilidade":"publica","ferramentas":null,"plataformas":null,"estado":"Disponivel"}]})");
  ASSERT_FALSE(r.erro);
  ASSERT_EQ(r.itens.size(), 2);
  const ItemDaLoja &a = r.itens[0];
  // The value was " Publica ": it is trimmed and lower-cased before being compared, otherwise this
  // item would have been left out and the size check above would fail.
  EXPECT_EQ(a.visibilidade, QStringLiteral("publica"));
  EXPECT_EQ(a.versaoNpm, QStringLiteral("1.2"));
  EXPECT_FALSE(a.usaConta);  // only the JSON value true
  EXPECT_TRUE(a.recomendado);
  ASSERT_EQ(a.ferramentas.size(), 2);
  // A number given as a name becomes its text, and the tool is kept rather than dropped.
  EXPECT_EQ(a.ferramentas[1].nome, QStringLiteral("7"));
  EXPECT_EQ(a.ferramentas[0].descricao, QString());
  EXPECT_EQ(a.plataformas, (QStringList{"Windows", "3", "true"}));
  // The platform asked for is matched without regard to case or outer spaces, so " windows " meets
  // the listed "Windows".
  EXPECT_TRUE(a.compativelCom(QStringLiteral(" windows ")));
  // A null estado counts as available, while a present one must be spelled exactly.
  EXPECT_TRUE(a.disponivel());
  EXPECT_FALSE(r.itens[1].disponivel());  // "Disponivel" is another word
  // A null platform list reads as an empty one, and an empty list is compatible with no system
  // rather than with all of them.
  EXPECT_FALSE(r.itens[1].compativelCom(QStringLiteral("Windows")));
}

// The fields are filled in stages so that one assignment explains the last change: with command,
// package and version set the item is local but not managed, and adding binNpm alone turns the
// managed check true.
TEST(LojaMcp, DerivadosDoItem) {
  ItemDaLoja i;
  EXPECT_FALSE(i.local());
  i.comando = QStringLiteral("npx -y pacote@1.0.0");
  i.pacoteNpm = QStringLiteral("pacote");
  i.versaoNpm = QStringLiteral("1.0.0");
  EXPECT_TRUE(i.local());
  EXPECT_FALSE(i.instalacaoNpmGerenciada());  // no bin
  i.binNpm = QStringLiteral("pacote");
  EXPECT_TRUE(i.instalacaoNpmGerenciada());
}

// What is offered: public items only, never the house server or the
// maker's own services, whatever their case.
TEST(LojaMcp, ItensOferecidos) {
  // Six items go in and one comes out. A missing visibility is not taken as public, capitals do
  // not get VEXORA_CASA through, and the spaces around " playwright " do not hide that slug from
  // the exclusion.
  const auto r = ler(R"({"servidores":[
    {"slug":"sem_visibilidade"},
    {"slug":"VEXORA_CASA","visibilidade":"publica"},
    {"slug":" playwright ","visibilidade":"publica"},
    {"slug":"vexora_github","visibilidade":"publica"},
    {"slug":"fica","visibilidade":"publica"},
    {"slug":"fechado","visibilidade":"fechada"}]})");
  EXPECT_EQ(slugs(r), QStringList{"fica"});
}

// One malformed part loses the whole catalogue; a document without items
// is an empty catalogue.
TEST(LojaMcp, DocumentoRuimFalhaInteiro) {
  struct Caso {
    const char *doc;
    bool falha;
  };
  // The item holding a bad "ferramentas" has no visibility and would not be offered anyway, yet it
  // still fails the document: shape is checked on every item, not just on those that would be
  // shown. A "servidores" that is missing or null is the harmless case, unlike one of the wrong
  // type.
  for (const Caso &c : {Caso{R"([])", true}, Caso{R"("texto")", true}, Caso{"não é json", true},
                        Caso{R"({"servidores":{}})", true}, Caso{R"({"servidores":[1]})", true},
                        Caso{R"({"servidores":[{"slug":"a","visibilidade":"publica"},"x"]})", true},
                        Caso{R"({"servidores":[{"ferramentas":{}}]})", true},
                        Caso{R"({"servidores":[{"ferramentas":[1]}]})", true},
                        Caso{R"({"servidores":[{"plataformas":"Windows"}]})", true},
                        Caso{R"({"outra":1})", false}, Caso{R"({"servidores":null})", false}}) {
    const auto r = ler(c.doc);
    EXPECT_EQ(r.erro.has_value(), c.falha) << c.doc;
    // Holds for failures too. In the case with a good item followed by "x", the good one must not
    // be left in the result.
    EXPECT_TRUE(r.itens.isEmpty()) << c.doc;
    if (c.falha) EXPECT_EQ(*r.erro, kFalhaDaLojaMcp);
  }
}

// Names with control and bidirectional characters are kept as they are
// (the screen shows them as plain text); an item of 10,000 tools is read.
TEST(LojaMcp, NomesEstranhosEMuitasFerramentas) {
  QByteArray doc = R"({"servidores":[{"slug":"s","visibilidade":"publica","nome":"a\u0007b\u202Ec","ferramentas":[)";
  // The comma goes before each entry but the first: i = 0 adds {"nome":"t0"} and i = 1 adds
  // ,{"nome":"t1"}, which leaves no trailing comma to break the JSON.
  for (int i = 0; i < 10000; ++i) doc += (i ? "," : "") + QByteArray(R"({"nome":"t)") + QByteArray::number(i) + "\"}";
  doc += "]}]}";
  const auto r = lerLojaMcp(doc);
  ASSERT_EQ(r.itens.size(), 1);
  EXPECT_EQ(r.itens[0].nome, QStringLiteral("a\u0007b\u202Ec"));
  EXPECT_EQ(r.itens[0].ferramentas.size(), 10000);
}

TEST(LojaMcp, EnderecoDoCatalogo) {
  struct Caso {
    const char *base, *endereco;
  };
  for (const Caso &c : {Caso{"https://api.exemplo.com/v1", "https://api.exemplo.com/mcp/catalogo.json"},
                        Caso{" https://api.exemplo.com:8443/v1?x=1#f ", "https://api.exemplo.com:8443/mcp/catalogo.json"},
                        Caso{"http://127.0.0.1:9000/v1", "http://127.0.0.1:9000/mcp/catalogo.json"},
                        Caso{"http://localhost/v1", "http://localhost/mcp/catalogo.json"},
                        // The catalogue decides what code runs: never in the clear.
                        Caso{"http://api.exemplo.com/v1", ""}, Caso{"ftp://api.exemplo.com", ""},
                        Caso{"não é endereço", ""}, Caso{"", ""}})
    EXPECT_EQ(enderecoDaLojaMcp(QString::fromUtf8(c.base)), QString::fromUtf8(c.endereco)) << c.base;
}

// Against the service stand-in: the document at "/mcp/catalogo.json" of the
// base address's host, its failures, and one of 2,000 items.
TEST(LojaMcp, BuscaNoServico) {
  ServicoFalso servico;
  ASSERT_NE(servico.ouvir(), 0);
  const QString base = servico.baseUrl() + QStringLiteral("/v1");
  servico.catalogoMcp = ServicoFalso::catalogoDeExemplo(QStringLiteral("http://127.0.0.1:1/mcp"), QStringLiteral("node x.js"),
                                                        QStringLiteral("@vexora/mcp-teste"), QStringLiteral("1.0.0"),
                                                        QStringLiteral("mcp-teste"));
  auto r = rodar(buscarLojaMcpDetalhado(base));
  ASSERT_FALSE(r.erro) << r.erro->toStdString();
  // The items come back in this exact order, since the comparison is between whole lists.
  EXPECT_EQ(slugs(r), (QStringList{"remoto_exemplo", "tudo_local", "pacote_npm", "configurar", "em_breve", "sem_plataforma"}));
  EXPECT_TRUE(r.itens[2].instalacaoNpmGerenciada());
  // One fetch makes exactly one request, so a retry or a second lookup would show up here.
  EXPECT_EQ(servico.pedidosDoCatalogo, 1);

  for (int status : {404, 500}) {
    servico.statusDoCatalogo = status;
    r = rodar(buscarLojaMcpDetalhado(base));
    // An empty optional never equals a value, so this also proves that an error was set.
    EXPECT_EQ(r.erro, kFalhaDaLojaMcp) << status;
  }
  // The status has to go back to 200 first, or the 500 left by the loop would explain the next
  // failure instead of the size.
  servico.statusDoCatalogo = 200;
  servico.catalogoMcp = QByteArray(9 * 1024 * 1024, ' ');  // past the limit
  EXPECT_EQ(rodar(buscarLojaMcpDetalhado(base)).erro, kFalhaDaLojaMcp);

  // About 890 bytes for each of 2,000 items makes some 1.78 million bytes, well below the 9 MiB
  // body refused above.
  QByteArray grande = R"({"servidores":[)";
  for (int i = 0; i < 2000; ++i)
    grande += (i ? "," : "") + QByteArray(R"({"slug":"s)") + QByteArray::number(i) +
              R"(","nome":"Servidor","visibilidade":"publica","categoria":"C","descricao":")" + QByteArray(800, 'd') + "\"}";
  grande += "]}";
  servico.catalogoMcp = grande;
  r = rodar(buscarLojaMcpDetalhado(base));
  ASSERT_FALSE(r.erro);
  EXPECT_EQ(r.itens.size(), 2000);

  // Nothing listens there.
  EXPECT_EQ(rodar(buscarLojaMcpDetalhado(QStringLiteral("http://127.0.0.1:1/v1"))).erro, kFalhaDaLojaMcp);
}

TEST(LojaMcp, IdentidadeEHabilidades) {
  // Letters are lower-cased and each run of other characters becomes one underscore, with none
  // left at the ends: " (" gives a single "_" and the final ")" disappears.
  EXPECT_EQ(_identidadeMcp(QStringLiteral("Meu Servidor (Teste)")), QStringLiteral("meu_servidor_teste"));
  EXPECT_EQ(_identidadeMcp(QStringLiteral("--x--")), QStringLiteral("x"));

  // Each server can match by a different route. The first has a stored slug that differs from its
  // name, the second matches through the last part of its URL, and the third has a URL ending in
  // the generic "mcp".
  ServidorMcp porNome;
  porNome.nome = QStringLiteral("meu servidor");
  porNome.slugGuardado = QStringLiteral("outro");
  ServidorMcp porUrl;
  porUrl.nome = QStringLiteral("Z");
  porUrl.url = QStringLiteral("https://exemplo.com/api/meu_servidor");
  ServidorMcp mcp;
  mcp.nome = QStringLiteral("Y");
  mcp.url = QStringLiteral("https://outro.com/mcp");

  const Json meu = {{"id", "h1"}, {"mcp_servidor", "Meu-Servidor"}};
  EXPECT_TRUE(habilidadePertenceAoServidorMcp(meu, porNome));
  EXPECT_TRUE(habilidadePertenceAoServidorMcp(meu, porUrl));
  EXPECT_FALSE(habilidadePertenceAoServidorMcp(meu, mcp));
  // The name "Y" cannot match here, so the match has to come from the URL, whose path is "mcp".
  EXPECT_TRUE(habilidadePertenceAoServidorMcp(Json{{"mcp_servidor", "mcp"}}, mcp));
  // A blank server field must not match by accident: the skill then belongs to no server.
  EXPECT_FALSE(habilidadePertenceAoServidorMcp(Json{{"id", "desconhecida"}, {"mcp_servidor", ""}}, porNome));
  EXPECT_EQ(servidorMcpDaHabilidade(Json{{"mcp_servidor", 12}}), QStringLiteral("12"));
}
