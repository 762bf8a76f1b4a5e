// The review's pure rules: names, sizes and pages, the summary's tiles and
// sections, and the evidence text a pull request receives.

#include "ui/revisao/regras_da_revisao.h"

#include <gtest/gtest.h>

namespace {

// Hashes are plain short strings here, because the rules compare them and don't compute them.
// `existia` defaults to true, so a case about a new file must pass false. Review state and the
// restored flag keep their defaults until a test sets them.
ArquivoDoCheckpoint arquivo(const char *caminho, const char *antes, const char *depois, bool existia = true) {
  ArquivoDoCheckpoint a;
  a.caminho = QString::fromUtf8(caminho);
  a.hashAntes = QString::fromUtf8(antes);
  a.hashDepois = QString::fromUtf8(depois);
  a.existia = existia;
  return a;
}

TEST(RegrasDaRevisao, NomesTamanhosEPaginas) {
  // Each row holds a path, its expected name and its expected folder. Both kinds of slash split,
  // and the folder keeps its last slash. With no slash, or with nothing but slashes, both calls
  // give the whole text back, so neither result is empty.
  const QList<std::tuple<const char *, const char *, const char *>> nomes = {
      {"src/app/main.cpp", "main.cpp", "src/app/"},
      {"C:\\proj\\a.txt", "a.txt", "C:\\proj\\"},
      {"README.md", "README.md", "README.md"},
      {"///", "///", "///"},
  };
  for (const auto &[c, b, p] : nomes) {
    EXPECT_EQ(revisao::base(QString::fromUtf8(c)), QString::fromUtf8(b)) << c;
    EXPECT_EQ(revisao::pasta(QString::fromUtf8(c)), QString::fromUtf8(p)) << c;
  }
  // Units step by 1024 and the unit is picked before rounding: 1536 / 1024 gives 1.5 KB, while
  // 1048575 is one byte short of a megabyte and so reads 1024.0 KB.
  const QList<std::pair<qint64, const char *>> tamanhos = {
      {0, "0 B"}, {512, "512 B"}, {1023, "1023 B"}, {1536, "1.5 KB"}, {1048575, "1024.0 KB"}, {2097152, "2.0 MB"}};
  for (const auto &[n, t] : tamanhos) EXPECT_EQ(revisao::bytes(n), QString::fromUtf8(t)) << n;
  // A page holds 120 lines, rounded up, so 121 lines need 2 pages. Zero lines still make one page,
  // and 5000000 lines, which would need 41667 pages, stop at the cap of 9999.
  const QList<std::pair<int, int>> paginas = {{0, 1}, {1, 1}, {120, 1}, {121, 2}, {240, 2}, {241, 3}, {5000000, 9999}};
  for (const auto &[l, p] : paginas) EXPECT_EQ(revisao::paginas(l), p) << l;

  // A file that did not exist before is new whatever its hashes say. For one that existed, "-" as
  // the later hash means deleted.
  EXPECT_EQ(revisao::estadoDoArquivo(arquivo("a", "", "x", false)), QStringLiteral("novo"));
  EXPECT_EQ(revisao::estadoDoArquivo(arquivo("a", "x", "-")), QStringLiteral("apagado"));
  EXPECT_EQ(revisao::estadoDoArquivo(arquivo("a", "x", "y")), QStringLiteral("editado"));
}

TEST(RegrasDaRevisao, FiltroMantemAOrdem) {
  const QList<ArquivoDoCheckpoint> todos = {arquivo("src/Main.cpp", "a", "b"), arquivo("doc/x.md", "a", "b"),
                                            arquivo("src/util.cpp", "a", "b")};
  // Reduces the records to their paths, so one comparison checks both which files stayed and their
  // order.
  auto caminhos = [](const QList<ArquivoDoCheckpoint> &l) {
    QStringList r;
    for (const ArquivoDoCheckpoint &a : l) r << a.caminho;
    return r;
  };
  // The filter is trimmed first, so blanks alone count as no filter and all three files stay.
  EXPECT_EQ(caminhos(revisao::filtrados(todos, QStringLiteral("  "))).size(), 3);
  // Case is ignored as well: " SRC " becomes a match for both src paths, and doc/x.md drops out.
  EXPECT_EQ(caminhos(revisao::filtrados(todos, QStringLiteral(" SRC "))),
            (QStringList{QStringLiteral("src/Main.cpp"), QStringLiteral("src/util.cpp")}));
  EXPECT_TRUE(revisao::filtrados(todos, QStringLiteral("nada")).isEmpty());
}

TEST(RegrasDaRevisao, MetricasESecoes) {
  QList<ArquivoDoCheckpoint> arquivos = {arquivo("a", "1", "2"), arquivo("b", "1", "2"), arquivo("c", "1", "2")};
  // One file is accepted, one is both restored and rejected, and one is undecided, so each tile
  // has a different mix to count.
  arquivos[0].revisao = QStringLiteral("aceita");
  arquivos[1].restaurado = true;
  arquivos[1].revisao = QStringLiteral("rejeitada");
  QList<AcaoDaIa> acoes;
  acoes << AcaoDaIa{QStringLiteral("rodar_comando"), QStringLiteral("Testes"), QStringLiteral("ctest"), true};
  acoes << AcaoDaIa{QStringLiteral("editar_arquivo"), QStringLiteral("Editar"), QStringLiteral("a"), false};
  acoes << AcaoDaIa{QStringLiteral("rodar_comando"), QStringLiteral("Build"), QStringLiteral("ninja"), false};
  const QList<MetricaDaRevisao> m = revisao::metricas(arquivos, acoes);
  // Commands are counted by tool name whether or not they succeeded: ctest and ninja make 2, and
  // the edit is left out. List equality also fixes the order of the tiles.
  const QList<MetricaDaRevisao> esperadas = {{QStringLiteral("Arquivos alterados"), 3},
                                             {QStringLiteral("Aceitos"), 1},
                                             {QStringLiteral("Restaurados"), 1},
                                             {QStringLiteral("Comandos"), 2}};
  EXPECT_EQ(m, esperadas);

  ExecucaoDaTarefa e;
  // Only the criteria are filled in, so the sections for evidence and pending items must be
  // absent, not empty. Each command's mark comes from its success flag.
  e.criterios = {QStringLiteral("compila")};
  const QList<SecaoDaRevisao> s = revisao::secoes(acoes, e);
  const QList<SecaoDaRevisao> secoes = {{QStringLiteral("Critérios de aceite"), {QStringLiteral("compila")}},
                                        {QStringLiteral("Comandos executados"), {QStringLiteral("✓ ctest"), QStringLiteral("✕ ninja")}}};
  EXPECT_EQ(s, secoes);
  EXPECT_TRUE(revisao::secoes({}, ExecucaoDaTarefa{}).isEmpty());
}

TEST(RegrasDaRevisao, TextoDeEvidencias) {
  ExecucaoDaTarefa e;
  e.etapa = QStringLiteral("concluida");
  // The first item's line breaks collapse into single spaces, the second is blank and disappears,
  // and the third has its address redacted.
  e.evidencias = {QStringLiteral("ctest passou\n\n12 testes"), QStringLiteral(" \r\n "), QStringLiteral("avisar pessoa@exemplo.com")};
  e.pendencias = {QStringLiteral("documentar")};
  QList<AcaoDaIa> acoes;
  acoes << AcaoDaIa{QStringLiteral("rodar_comando"), QStringLiteral("T"), QStringLiteral("x"), false};
  // The last file has equal hashes, so it is neither counted nor listed. The other two share a
  // base name and both stay in the list.
  const QList<ArquivoDoCheckpoint> arquivos = {arquivo("src/a.cpp", "1", "2"), arquivo("lib/a.cpp", "1", "2"),
                                               arquivo("igual.txt", "1", "1")};
  const QString t = revisao::evidenciasMarkdown(acoes, arquivos, e);
  EXPECT_EQ(t, QStringLiteral("## Evidências do Vexora\n\n- Estado: concluida\n- Arquivos alterados: 2\n"
                              "- Ações executadas: 1 (1 falharam)\n\n### Arquivos\n\n- `a.cpp`\n- `a.cpp`\n\n"
                              "### Verificações\n\n- ctest passou 12 testes\n- avisar [E-MAIL REDIGIDO]\n\n"
                              "### Pendências\n\n- documentar\n\n_Gerado pelo Vexora após confirmação da pessoa._\n"));

  // No actions: zero of zero; 41 files list 40 names.
  QList<ArquivoDoCheckpoint> muitos;
  // The helper copies the characters into a QString within this statement, while the temporary
  // behind qPrintable still exists.
  for (int i = 0; i < 41; ++i) muitos << arquivo(qPrintable(QStringLiteral("f%1.txt").arg(i)), "1", "2");
  const QString m = revisao::evidenciasMarkdown({}, muitos, ExecucaoDaTarefa{});
  EXPECT_TRUE(m.contains(QStringLiteral("- Ações executadas: 0 (0 falharam)\n")));
  EXPECT_TRUE(m.contains(QStringLiteral("- Arquivos alterados: 41\n")));
  EXPECT_EQ(m.count(QStringLiteral("- `f")), 40);
}

TEST(RegrasDaRevisao, EvidenciasCortadasEm9500) {
  // Pending items fill the text up to a chosen length.
  auto comTamanho = [](int alvo) {
    // Measures the text without pending items, subtracts the 20 characters that the heading and
    // bullet add, and fills the rest. If the bare text had 200 characters, a target of 9500 would
    // leave 9280 for the item.
    ExecucaoDaTarefa e;
    const QString base = revisao::evidenciasMarkdown({}, {}, e);
    const int extra = alvo - int(base.size()) - int(QStringLiteral("\n### Pendências\n\n- \n").size());
    e.pendencias = {QString(extra, QLatin1Char('p'))};
    return revisao::evidenciasMarkdown({}, {}, e);
  };
  const QString inteiro = comTamanho(9500);
  EXPECT_EQ(inteiro.size(), 9500);
  EXPECT_TRUE(inteiro.endsWith(QStringLiteral("_\n")));
  const QString cortado = comTamanho(9501);
  // The cut keeps 9500 characters and then adds a line break and an ellipsis, hence 9502.
  EXPECT_EQ(cortado.size(), 9502);
  EXPECT_TRUE(cortado.endsWith(QStringLiteral("\n…")));
}

} // namespace

// What a conflict save writes for the editor's text: the side exactly while
// the editor is as filled, and its CR LF ends kept through an edit.
TEST(RegrasDaRevisao, ResultadoDoConflito) {
  // `comoOEditorMostrou` is the side as the editor gave it back right after loading, and is empty
  // when that reading was not taken. `editor` is the text at the moment of saving.
  struct Caso {
    const char *nome;
    QString lado;
    std::optional<QString> comoOEditorMostrou;
    QString editor;
    QString gravado;
  };
  // In the first row the editor shows U+2028 as a line break and U+00A0 as a space, yet the
  // untouched text saves the original characters. CR LF returns after an edit when every line of
  // the side had it. With mixed ends, or without a reading, the editor's text is written as it
  // stands.
  const QList<Caso> casos = {
      {"intocado", "a\r\nb\u2028c\u00a0\r\n", QStringLiteral("a\nb\nc \n"), "a\nb\nc \n", "a\r\nb\u2028c\u00a0\r\n"},
      {"editado com CR LF", "a\r\nb\r\n", QStringLiteral("a\nb\n"), "a\nx\n", "a\r\nx\r\n"},
      {"editado com fins mistos", "a\r\nb\n", QStringLiteral("a\nb\n"), "x\ny\n", "x\ny\n"},
      {"editado com LF", "a\nb\n", QStringLiteral("a\nb\n"), "a\nb\nc", "a\nb\nc"},
      {"sem leitura do editor", "a\nb\n", std::nullopt, "z", "z"},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(revisao::resultadoDoConflito(c.lado, c.comoOEditorMostrou, c.editor), c.gravado) << c.nome;
}
