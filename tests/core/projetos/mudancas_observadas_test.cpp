// The panel's readings of the agent's work: observed changes, run and test
// commands by extension, and find's occurrences.
#include "core/projetos/mudancas_observadas.h"

#include <gtest/gtest.h>

namespace {

// Checks how the records kept in a conversation's messages become a list of typed file changes,
// which command fits a file, and where a search term occurs. This helper builds an assistant
// message with an execution record whose lines have the form type, tab, path. The functions under
// test get messages, paths and text as arguments, so no file is touched and the cases do not
// depend on one another.
Message resposta(const QString &conversa, QStringList mudancas, const QString &promocao = {}) {
  Message m;
  m.conversationId = conversa;
  m.role = QStringLiteral("assistant");
  ExecucaoDaTarefa e;
  e.mudancasNaArea = std::move(mudancas);
  e.estadoDaPromocao = promocao;
  m.execucao = e;
  return m;
}

} // namespace

TEST(MudancasObservadas, UltimaRespostaComRegistroDaConversaDecide) {
  Message pessoa;
  pessoa.conversationId = QStringLiteral("c1");
  pessoa.role = QStringLiteral("user");
  // Has no execution record, so although it comes after the third message it does not hide that
  // one's changes.
  Message semRegistro = pessoa;
  semRegistro.role = QStringLiteral("assistant");
  const QList<Message> msgs = {
      resposta(QStringLiteral("c1"), {"A\tvelho.txt"}),
      resposta(QStringLiteral("c2"), {"A\toutra.txt"}),
      resposta(QStringLiteral("c1"),
               {"M\tsrc/a.py", " m \t src\\b.py ", "D\tsrc/a.py", "X\tsrc/c.py", "A\tsrc/c.py", "R\tnovo.py",
                "A", "A\tum\tdois", "A\t/etc/passwd", "A\tC:/x.txt", "A\ta/../b", "A\ta//b", "A\t", "A\t./a.txt",
                "D\tsumiu.txt"}),
      semRegistro, pessoa};
  // The first line for a path wins, so the later "D" for src/a.py is dropped. "X" is no known type
  // but still claims src/c.py, which is why the "A" after it is missing. Type and path are
  // trimmed, the type's case is ignored and backslashes become slashes. Lines without exactly two
  // pieces, absolute paths, ".." and empty segments are left out.
  const QList<MudancaObservada> esperado = {{"src/a.py", TipoMudancaObservada::modificada},
                                            {"src/b.py", TipoMudancaObservada::modificada},
                                            {"./a.txt", TipoMudancaObservada::adicionada},
                                            {"sumiu.txt", TipoMudancaObservada::removida}};
  EXPECT_EQ(mudancasObservadasDaConversa(msgs, QStringLiteral("c1")), esperado);
  // A later record with no changes hides the earlier one's.
  QList<Message> depois = msgs;
  depois << resposta(QStringLiteral("c1"), {});
  EXPECT_TRUE(mudancasObservadasDaConversa(depois, QStringLiteral("c1")).isEmpty());
  EXPECT_FALSE(execucaoObservadaDaConversa(msgs, QStringLiteral("c3")));
}

TEST(MudancasObservadas, ComandosPorExtensaoComOCaminhoComoUmaPalavraSo) {
  struct Caso {
    const char *caminho;
    bool teste;
    // nullopt means no command is offered: the file is no test when one was asked for, its type
    // cannot be run, or its path is absolute.
    std::optional<QString> comando;
  };
  const Caso casos[] = {
      {"tests/test_api.py", true, QStringLiteral("python -m pytest 'tests/test_api.py'")},
      {"tests/test_api.py", false, QStringLiteral("python 'tests/test_api.py'")},
      {"src/app.py", true, std::nullopt},
      {"script.ps1", false, QStringLiteral("powershell.exe -NoProfile -File 'script.ps1'")},
      {"script.ps1", true, std::nullopt},
      {"app/main.go", false, QStringLiteral("go run 'app/main.go'")},
      {"app/main_test.go", true, QStringLiteral("go test 'app/main_test.go'")},
      {"web/app.test.js", true, QStringLiteral("node --test 'web/app.test.js'")},
      {"lib\\x_spec.rb", true, QStringLiteral("ruby 'lib/x_spec.rb'")},
      {"README.md", false, std::nullopt},
      {"Makefile", false, std::nullopt},
      {"/abs/run.sh", false, std::nullopt},
      {".bashrc", false, std::nullopt},
      {"fim.", false, std::nullopt},
      // A name the shell would expand inside double quotes stays literal.
      {"$(touch x)`y`\".sh", false, QStringLiteral("bash '$(touch x)`y`\".sh'")},
      {"it's.sh", false, QStringLiteral("bash 'it'\\''s.sh'")},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(comandoContextualDoArquivo(QString::fromUtf8(c.caminho), c.teste), c.comando) << c.caminho;
  // The case of the name is ignored, but the name alone is not enough: the extension must be that
  // of a runnable language too.
  EXPECT_TRUE(arquivoDeTesteNoVexora(QStringLiteral("Test_Algo.PY")));
  EXPECT_FALSE(arquivoDeTesteNoVexora(QStringLiteral("test_notas.md")));
}

TEST(MudancasObservadas, OcorrenciasSemSobreposicaoIgnorandoCaixa) {
  EXPECT_EQ(ocorrenciasNoTexto(QStringLiteral("Abc abc ABC"), QStringLiteral(" abc ")), QList<qsizetype>({0, 4, 8}));
  // After the match at 0 the search goes on at 2, so the overlapping match at 1 is not counted.
  EXPECT_EQ(ocorrenciasNoTexto(QStringLiteral("aaaa"), QStringLiteral("aa")), QList<qsizetype>({0, 2}));
  // The term is trimmed first, and an empty one finds nothing instead of matching at each
  // position.
  EXPECT_TRUE(ocorrenciasNoTexto(QStringLiteral("aaaa"), QStringLiteral("   ")).isEmpty());
  // "İ" lowers to two letters in full case mapping; offsets stay those of
  // the text itself.
  EXPECT_EQ(ocorrenciasNoTexto(QStringLiteral("İx foo FOO"), QStringLiteral("foo")), QList<qsizetype>({3, 7}));
}
