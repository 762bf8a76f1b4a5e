#include "core/ferramentas/patch_estruturado.h"

#include <gtest/gtest.h>

using E = PatchEstruturado::Estado;

namespace {
Json j(const char *s) { return *json::ler(std::string(s)); }
QString erro(const Json &alteracoes, const E &estado) {
  try {
    PatchEstruturado::planejar(alteracoes, estado);
  } catch (const ErroDeFormato &e) {
    return e.texto();
  }
  return {};
}
} // namespace

TEST(PatchEstruturado, CaminhosDistintosNaOrdem) {
  EXPECT_EQ(PatchEstruturado::caminhos(j(R"([{"caminho":" a.txt "},{"caminho":"b"},{"caminho":"a.txt"}])")),
            (QStringList{"a.txt", "b"}));
  EXPECT_EQ(PatchEstruturado::caminhos(j(R"([{"caminho":12}])")), QStringList{"12"});
}

TEST(PatchEstruturado, PlanoAplicaEmOrdemSobreACopia) {
  const E estado{{"a.txt", QStringLiteral("um\ndois\n")}, {"velho.txt", QStringLiteral("x")}, {"novo.txt", std::nullopt},
                 {"temp.txt", std::nullopt}, {"aaa", QStringLiteral("aaa")}};
  const auto plano = PatchEstruturado::planejar(
      j(R"([{"caminho":"a.txt","trecho_antigo":"um","trecho_novo":"1"},
            {"caminho":"a.txt","modo":"EDITAR","trecho_antigo":"1\ndois","trecho_novo":"1\n2"},
            {"caminho":"novo.txt","modo":"criar","conteudo":null},
            {"caminho":"temp.txt","modo":"criar","conteudo":"t"},
            {"caminho":" temp.txt","modo":"remover"},
            {"caminho":"velho.txt","modo":" Remover "},
            {"caminho":"aaa","trecho_antigo":"aa","trecho_novo":"b"}])"),
      estado);
  EXPECT_EQ(plano, (QList<ArquivoDoPatch>{{"a.txt", QStringLiteral("um\ndois\n"), QStringLiteral("1\n2\n")},
                                          {"novo.txt", std::nullopt, QString()},
                                          {"velho.txt", QStringLiteral("x"), std::nullopt},
                                          {"aaa", QStringLiteral("aaa"), QStringLiteral("ba")}}));
  EXPECT_TRUE(PatchEstruturado::planejar(j(R"([{"caminho":"t","modo":"criar","conteudo":"x"},{"caminho":"t","modo":"remover"}])"),
                                         E{{"t", std::nullopt}})
                  .isEmpty());
}

TEST(PatchEstruturado, ErrosNomeiamAPrimeiraAlteracaoRuim) {
  const E estado{{"a", QStringLiteral("x x")}, {"b", std::nullopt}};
  struct Caso {
    const char *alteracoes;
    const char *erro;
  };
  const Caso casos[] = {
      {"[]", "O patch precisa ter ao menos uma alteração."},
      {R"({"caminho":"a"})", "O patch precisa ter ao menos uma alteração."},
      {R"([1])", "Cada alteração do patch precisa ser um objeto."},
      {R"([{"caminho":"   "}])", "Toda alteração precisa informar o caminho."},
      {R"([{"modo":"criar"}])", "Toda alteração precisa informar o caminho."},
      {R"([{"caminho":"a","modo":"criar","conteudo":""}])", "Não criei a: o arquivo já existe."},
      {R"([{"caminho":"b","modo":"criar"}])", "Não criei b: faltou o conteúdo."},
      {R"([{"caminho":"b","trecho_antigo":"x"}])", "Não editei b: o arquivo não existe."},
      {R"([{"caminho":"a","trecho_antigo":null}])", "Não editei a: trecho_antigo não pode ser vazio."},
      {R"([{"caminho":"a","trecho_antigo":"y"}])", "Não editei a: o trecho antigo não foi encontrado."},
      {R"([{"caminho":"a","trecho_antigo":"x"}])",
       "Não editei a: o trecho antigo aparece mais de uma vez. Inclua mais linhas de contexto."},
      {R"([{"caminho":"b","modo":"remover"}])", "Não removi b: o arquivo não existe."},
      {R"([{"caminho":"a","modo":"mover"}])", "Modo inválido em a: use criar, editar ou remover."},
      // The second file's failure stops the batch; the first is never planned.
      {R"([{"caminho":"b","modo":"criar","conteudo":"novo"},{"caminho":"a","trecho_antigo":"zz"}])",
       "Não editei a: o trecho antigo não foi encontrado."},
  };
  for (const Caso &c : casos) EXPECT_EQ(erro(j(c.alteracoes), estado), QString::fromUtf8(c.erro)) << c.alteracoes;
}
