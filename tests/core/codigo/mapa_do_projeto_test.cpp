/*
 * Pins down how a project map ranks its files for a request, how it is written out as text, and
 * how it survives a trip through JSON. The tests share one hand-built map, in which each file
 * exists to take part in, or stay out of, one scoring rule. Changing an entry there therefore
 * changes the expected lists and the expected text as well. Results are compared in order, since
 * the ranking itself is part of what is promised.
 */
#include "core/codigo/mapa_do_projeto.h"

#include <gtest/gtest.h>

namespace {

ArquivoIndexado arquivo(const char *caminho, QStringList simbolos = {}, QStringList importacoes = {}, bool teste = false) {
  ArquivoIndexado a;
  a.caminho = QString::fromUtf8(caminho);
  a.linguagem = QStringLiteral("Dart");
  a.simbolos = std::move(simbolos);
  a.importacoes = std::move(importacoes);
  a.teste = teste;
  return a;
}

// The order of the files matters: TextoDoMapa edits index 1, which must stay
// lib/pedido_service.dart. The file under lib/a/b/c has a symbol but lies too deep for the
// fallback list, and lib/tela.dart is shallow but has no symbol, so neither appears when nothing
// scores.
MapaDoProjeto mapa() {
  MapaDoProjeto m;
  m.raiz = QStringLiteral("/proj");
  m.arquivos = {
      arquivo("lib/a/b/c/fundo.dart", {QStringLiteral("class Fundo · linha 1")}),
      arquivo("lib/pedido_service.dart", {QStringLiteral("class PedidoService · linha 3")}),
      arquivo("lib/tela.dart", {}, {QStringLiteral("pedido_service.dart")}),
      arquivo("lib/util.dart", {QStringLiteral("função formatarPedido · linha 9")}),
      arquivo("pubspec.yaml"),
      arquivo("test/pedido_service_test.dart", {}, {}, true),
  };
  m.marcadores = {QStringLiteral("pubspec.yaml")};
  // These counts are set by hand and not derived from the list above, where arquivo() labels even
  // pubspec.yaml as Dart. YAML is given first, yet the text must put Dart 5 ahead of YAML 1.
  m.linguagens = {{QStringLiteral("YAML"), 1}, {QStringLiteral("Dart"), 5}};
  m.comandos = {QStringLiteral("flutter test")};
  m.dependencias = {QStringLiteral("http")};
  m.atividadeGit = {{QStringLiteral("lib/util.dart"), 40}};
  return m;
}

QStringList caminhos(const QList<ArquivoIndexado> &l) {
  QStringList r;
  for (const ArquivoIndexado &a : l) r << a.caminho;
  return r;
}

}  // namespace

TEST(MapaDoProjeto, RelevanciaPorPedido) {
  const MapaDoProjeto m = mapa();
  // For "o pedido", lib/util.dart has 7 for its symbol and passes the 11 (4 + 7) of
  // lib/pedido_service.dart only through its Git activity: 7 + 6 = 13. In the first case that same
  // activity does not bring it in, because nothing else scored it.
  const std::pair<const char *, QStringList> casos[] = {
      // 10 for the name with extension in the path; 4 for the import that
      // holds it, plus 3 from the neighbour rule.
      {"corrija pedido_service.dart", {QStringLiteral("lib/pedido_service.dart"), QStringLiteral("lib/tela.dart")}},
      // "pedido": 4 per path, 7 per symbol, 4 per import; Git activity adds
      // at most 6 to a scored file; ties go in path order.
      {"o pedido",
       {QStringLiteral("lib/util.dart"), QStringLiteral("lib/pedido_service.dart"), QStringLiteral("lib/tela.dart"),
        QStringLiteral("test/pedido_service_test.dart")}},
      // Nothing scored: shallow files with symbols, and the markers.
      {"para com uma que ab", {QStringLiteral("lib/pedido_service.dart"), QStringLiteral("lib/util.dart"),
                                QStringLiteral("pubspec.yaml")}},
      {"", {QStringLiteral("lib/pedido_service.dart"), QStringLiteral("lib/util.dart"), QStringLiteral("pubspec.yaml")}},
  };
  for (const auto &[pedido, esperado] : casos)
    EXPECT_EQ(caminhos(m.relevantes(QString::fromUtf8(pedido))).join(u'|').toStdString(), esperado.join(u'|').toStdString())
        << pedido;
  // Three of the four files found are in lib, so the folder must appear once, joined to the root.
  EXPECT_EQ(m.diretoriosRelevantes(QStringLiteral("o pedido")),
            (QStringList{QStringLiteral("/proj/lib"), QStringLiteral("/proj/test")}));
}

TEST(MapaDoProjeto, TextoDoMapa) {
  MapaDoProjeto m = mapa();
  m.arquivos[1].simbolos.clear();
  // Twelve symbols and nine imports exceed what one line of the text shows: it stops at S7 and at
  // i5, that is, eight and six.
  for (int i = 0; i < 12; ++i) m.arquivos[1].simbolos << QStringLiteral("class S%1 · linha %1").arg(i);
  for (int i = 0; i < 9; ++i) m.arquivos[1].importacoes << QStringLiteral("i%1").arg(i);
  m.truncado = true;
  const QString esperado = QStringLiteral(
      "# Mapa local e incremental do projeto\n"
      "Raiz: /proj (6 arquivos indexados, índice limitado).\n"
      "Linguagens: Dart 5, YAML 1.\n"
      "Marcadores: pubspec.yaml.\n"
      "Dependências detectadas: http.\n"
      "Comandos prováveis de verificação:\n"
      "- flutter test\n"
      "Testes conhecidos: 1 arquivo(s).\n"
      "Arquivos e símbolos relevantes para este pedido:\n"
      "- lib/pedido_service.dart [Dart] — class S0 · linha 0; class S1 · linha 1; class S2 · linha 2; class S3 · "
      "linha 3; class S4 · linha 4; class S5 · linha 5; class S6 · linha 6; class S7 · linha 7 · usa i0, i1, i2, i3, "
      "i4, i5\n"
      "- lib/tela.dart [Dart] · usa pedido_service.dart\n"
      "Use este mapa para escolher o contexto; confirme no arquivo antes de editar. Depois de alterar, execute o "
      "analisador/teste adequado acima.");
  EXPECT_EQ(m.contextoPara(QStringLiteral("pedido_service.dart")).toStdString(), esperado.toStdString());

  // The opposite case: no truncation, so no "índice limitado", and a lone file with neither symbol
  // nor marker, so the section of relevant files is left out altogether.
  MapaDoProjeto vazio;
  vazio.raiz = QStringLiteral("C:\\proj");
  vazio.arquivos = {arquivo("a.txt")};
  const QString t = vazio.contextoPara(QString());
  EXPECT_TRUE(t.contains(QStringLiteral("Raiz: C:\\proj (1 arquivos indexados).\n")));
  EXPECT_TRUE(t.contains(QStringLiteral("Testes conhecidos: 0 arquivo(s).")));
  EXPECT_FALSE(t.contains(QStringLiteral("relevantes")));
}

TEST(MapaDoProjeto, JsonDeIdaEVolta) {
  const MapaDoProjeto m = mapa();
  const Json j = m.toJson();
  EXPECT_TRUE(json::qs(j.dump()).startsWith(QStringLiteral("{\"versao\":1,\"raiz\":\"/proj\",\"atualizado_em\"")));
  EXPECT_EQ(MapaDoProjeto::fromJson(j), m);
  // An element with an empty path, or one that is not a map, is dropped alone, and the rest still
  // equals the original.
  Json semCaminho = j;
  semCaminho["arquivos"].push_back(Json{{"caminho", ""}});
  semCaminho["arquivos"].push_back(42);
  EXPECT_EQ(MapaDoProjeto::fromJson(semCaminho), m);
  // A list of the wrong type, by contrast, rejects the whole map. The copy is taken afresh before
  // the version is changed, or the bad "comandos" would still decide the result.
  Json errado = j;
  errado["comandos"] = "x";
  EXPECT_FALSE(MapaDoProjeto::fromJson(errado));
  errado = j;
  errado["versao"] = 1.9;
  EXPECT_TRUE(MapaDoProjeto::fromJson(errado));
}
