/*
 * Checks how a page of the version history is read from JSON, how page addresses are built and how
 * a fetch can fail. The first test parses text alone, while the second sets up an answer on the
 * fixture's host before each `carregar`.
 */
#include "novidades/apoio.h"

#include "novidades/historico_atualizacoes.h"

TEST(Historico, LeituraDasPaginas) {
  const auto p = PaginaHistoricoAtualizacoes::fromJson(Json::parse(R"({
    "versoes": [{"quando": 0, "version_name": "1.0", "version_code": 10, "notes": " n ",
                 "detalhes": [{"titulo": "A", "itens": ["x"]}]}, "texto", {"version_code": 9.7}]})"));
  // The bare text among the three entries is skipped and not counted. The page size and the total,
  // both absent, therefore read as 2.
  ASSERT_EQ(p.versoes.size(), 2);
  EXPECT_EQ(p.versoes[0].quando, QDateTime::fromSecsSinceEpoch(0));
  EXPECT_EQ(p.versoes[0].notas, QStringLiteral("n"));
  EXPECT_EQ(p.versoes[0].detalhes.size(), 1);
  EXPECT_EQ(p.versoes[1].versionCode, 9);
  EXPECT_EQ(p.versoes[1].notas, QString());
  EXPECT_EQ(p.pagina, 1);
  EXPECT_EQ(p.porPagina, 2);
  EXPECT_EQ(p.total, 2);
  EXPECT_EQ(p.totalPaginas, 1);
  EXPECT_EQ(p.plataforma, QString());
  // A wrong type or an out-of-range time in a known field rejects the whole page, unlike a stray
  // entry in the list.
  for (const char *ruim : {R"({"pagina": "2"})", R"({"versoes": [{"quando": 1e20}]})",
                           R"({"versoes": [{"version_code": "3"}]})", R"({"total_paginas": true})"})
    EXPECT_THROW(PaginaHistoricoAtualizacoes::fromJson(Json::parse(ruim)), FalhaDeAtualizacao) << ruim;
}

using HistoricoNoHost = ComAtualizador;

TEST_F(HistoricoNoHost, PaginasDoMesmoHost) {
  HistoricoAtualizacoes h(host.url(QString::fromLatin1(kManifesto)));
  EXPECT_EQ(h.urlDaPagina(3).path(), QStringLiteral("/dl/abc/win/historico/pagina-3.json"));
  // Page numbers start at 1, so zero and negatives are raised to 1.
  EXPECT_EQ(h.urlDaPagina(0).path(), QStringLiteral("/dl/abc/win/historico/pagina-1.json"));
  EXPECT_EQ(h.urlDaPagina(-2), h.urlDaPagina(1));

  host.publicar("/dl/abc/win/historico/pagina-2.json",
                R"({"pagina": 2, "total_paginas": 3, "plataforma": "windows", "versoes": [{"version_name": "Ação"}]})",
                "application/json; charset=ISO-8859-1");
  const auto p = rodar(h.carregar(2));
  EXPECT_EQ(p.pagina, 2);
  // UTF-8 whatever the content type says.
  EXPECT_EQ(p.versoes.value(0).versionName, QStringLiteral("Ação"));
  EXPECT_EQ(host.pedidos().last().cabecalhos.value("accept"), QByteArray("application/json"));

  // Even 204 and 304, which are not error codes, count as failures because they bring no page.
  for (int status : {204, 304, 404, 500}) {
    host.falhar("/dl/abc/win/historico/pagina-2.json", {site::Falha::Tipo::status, 0, status});
    try {
      rodar(h.carregar(2));
      ADD_FAILURE() << status;
    } catch (const FalhaDeAtualizacao &e) {
      EXPECT_EQ(e.mensagem, QStringLiteral("histórico respondeu ") + QString::number(status));
    }
  }
  host.publicar("/dl/abc/win/historico/pagina-2.json", QByteArray(5 * 1024 * 1024, ' '));
  EXPECT_ANY_THROW(rodar(h.carregar(2)));
  // This is valid JSON, but a page must be an object.
  host.publicar("/dl/abc/win/historico/pagina-2.json", "[1,2]");
  EXPECT_THROW(rodar(h.carregar(2)), FalhaDeAtualizacao);
}
