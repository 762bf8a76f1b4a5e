/*
 * Exercises the assembler that joins streamed pieces of tool calls, each piece addressed by slot
 * number. Pieces may come in any slot order with any field absent; progresso can be read between
 * them, and fechar hands over the finished calls and empties the assembler. The last test compares
 * the incremental progress with a plain full scan after every piece.
 */
#include "llm/montador_de_chamadas.h"

#include <gtest/gtest.h>
#include <random>

using Op = std::optional<std::string>;

TEST(Montador, OrdemIdsENomes) {
  MontadorDeChamadas m;
  m.pedaco(2, "c2", "ler_arquivo", R"({"caminho":)");
  m.pedaco(0, "c0", "listar", "{}");
  m.pedaco(1, std::nullopt, "x", std::nullopt);
  m.pedaco(2, "", std::nullopt, R"("a.txt"})");
  m.pedaco(1, "novo", "", "");
  m.pedaco(1, "ultimo", std::nullopt, std::nullopt);
  m.pedaco(4, "c4", std::nullopt, R"({"sem":"nome"})");
  m.pedaco(3, std::nullopt, "ler_arquivo", "  ");
  auto c = m.fechar();
  // Four of five slots survive: slot 4 never got a name. Empty ids and names don't erase earlier
  // ones, and a later non-empty id wins, so slot 1 ends as "ultimo" and keeps the name "x".
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].id, "c0");
  EXPECT_EQ(c[1].id, "ultimo");
  EXPECT_EQ(c[2].id, "c2");
  EXPECT_EQ(c[2].argumentos.dump(), R"({"caminho":"a.txt"})");
  // No id ever came, so tool name and slot number form one. Blank arguments count as an empty
  // object, not as invalid.
  EXPECT_EQ(c[3].id, "ler_arquivo_3");
  EXPECT_TRUE(c[3].argumentos.empty());
  EXPECT_FALSE(c[3].argumentosInvalidos);
  EXPECT_TRUE(m.fechar().empty());
}

TEST(Montador, ArgumentosInvalidosGuardamOTextoBruto) {
  // The first is cut short; the others are valid JSON but not objects. The raw text is kept
  // without the surrounding spaces.
  for (const char *bruto : {R"({"a": 1, "b)", "[1,2]", "42"}) {
    MontadorDeChamadas m;
    m.pedaco(0, "i", "t", std::string(" ") + bruto + " ");
    auto c = m.fechar();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_TRUE(c[0].argumentosInvalidos) << bruto;
    EXPECT_TRUE(c[0].argumentos.empty());
    EXPECT_EQ(c[0].argumentosBrutos, QString::fromUtf8(bruto));
  }
}

TEST(Montador, ProgressoDeEscrita) {
  const std::string args = R"({"caminho": "C:\\pasta\\sub\\novo.py", "conteudo": "a\nb\nc\n"})";
  MontadorDeChamadas m;
  m.pedaco(0, "w", "escrever_arquivo", args);
  auto p = m.progresso(0);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->arquivo, "novo.py");
  EXPECT_EQ(p->ferramenta, "escrever_arquivo");
  // The path also holds a backslash followed by n, in "\\novo.py"; the count is 3 because it
  // starts at the "conteudo" key.
  EXPECT_EQ(p->linhas, 3);
  MontadorDeChamadas outro;
  outro.pedaco(0, "w", "ler_arquivo", args);
  EXPECT_FALSE(outro.progresso(0));
  EXPECT_FALSE(outro.progresso(9));
  MontadorDeChamadas editar;
  editar.pedaco(0, "e", "editar_arquivo", R"({"caminho":"src/a.dart","antigo":"x\ny","novo":"z"})");
  EXPECT_EQ(editar.progresso(0)->linhas, 0);
  EXPECT_EQ(editar.progresso(0)->arquivo, "a.dart");
}

// Reference answers: the whole buffer scanned from scratch.
static std::pair<std::string, int> varreduraCompleta(const std::string &b) {
  int linhas = 0;
  // Counts byte pairs without decoding JSON, so an escaped backslash followed by n counts too.
  if (auto pos = b.find("\"conteudo\""); pos != std::string::npos)
    for (size_t i = pos; i + 1 < b.size(); ++i)
      if (b[i] == '\\' && b[i + 1] == 'n') ++linhas;
  std::string caminho;
  for (size_t pos = b.find("\"caminho\""); pos != std::string::npos; pos = b.find("\"caminho\"", pos + 1)) {
    size_t i = pos + 9;
    while (i < b.size() && isspace((unsigned char)b[i])) ++i;
    if (i >= b.size() || b[i] != ':') continue;
    ++i;
    while (i < b.size() && isspace((unsigned char)b[i])) ++i;
    if (i >= b.size() || b[i] != '"') continue;
    const size_t fecha = b.find('"', i + 1);
    // A path whose closing quote hasn't arrived is not reported, so no partial file name shows.
    if (fecha == std::string::npos) continue;
    caminho = b.substr(i + 1, fecha - i - 1);
    break;
  }
  const size_t corte = caminho.find_last_of("/\\");
  return {corte == std::string::npos ? caminho : caminho.substr(corte + 1), linhas};
}

TEST(Montador, ContagemIncrementalIgualAVarreduraCompleta) {
  const std::vector<std::string> textos = {
      R"({"caminho" : "a/b/c.txt", "conteudo": "x\ny\\n\nz\n\n"})",
      R"({"conteudo": "\n\n\n", "caminho": "depois.md"})",
      R"({"caminho":x, "caminho": "ok.txt", "conteudo":"\\\\n\n"})",
      R"({"xcaminho\"": 1, "caminho"  :  "d\\e.txt","conteudo":"1\n2\n3\n4"})",
  };
  std::mt19937 rng(7);
  for (const auto &t : textos) {
    for (int rodada = 0; rodada < 30; ++rodada) {
      MontadorDeChamadas m;
      std::string recebido;
      size_t i = 0;
      while (i < t.size()) {
        // Pieces of 1 to 4 bytes cut through keys and escapes; the fixed seed keeps failures
        // repeatable.
        const size_t n = std::min<size_t>(t.size() - i, 1 + rng() % 4);
        // The name is sent with every piece: it must replace the earlier one, since a joined name
        // would no longer be a writing tool.
        m.pedaco(0, std::nullopt, "escrever_arquivo", t.substr(i, n));
        recebido += t.substr(i, n);
        i += n;
        auto p = m.progresso(0);
        auto [arquivo, linhas] = varreduraCompleta(recebido);
        ASSERT_EQ(p->linhas, linhas) << recebido;
        ASSERT_EQ(p->arquivo.toStdString(), arquivo) << recebido;
      }
    }
  }
}
