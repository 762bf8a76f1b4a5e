// The project panel's rules: paths, names as rows show them, line ends,
// the menu by flags, languages, the minimap and the coverage's freshness.
#include "ui/area/regras_do_projeto_painel.h"

#include "core/codigo/servicos_desenvolvimento.h"

#include <gtest/gtest.h>

TEST(RegrasDoProjetoPainel, CaminhosDaArvore) {
  // The list goes from the root down and holds both ends, the project folder and the folder asked
  // for.
  EXPECT_EQ(ancestraisDaPasta(QStringLiteral("/p/app"), QStringLiteral("/p/app/src/ui")),
            QStringList({"/p/app", "/p/app/src", "/p/app/src/ui"}));
  EXPECT_EQ(ancestraisDaPasta(QStringLiteral("C:\\obra"), QStringLiteral("C:\\obra\\src")), QStringList({"C:\\obra", "C:\\obra\\src"}));
  EXPECT_EQ(pastaPai(QStringLiteral("/p/app/a.txt")), QStringLiteral("/p/app"));
  EXPECT_EQ(pastaPai(QStringLiteral("C:\\obra\\a.txt")), QStringLiteral("C:\\obra"));
  // A path with no separator is its own parent, so code that climbs folders has to stop when the
  // result equals its input.
  EXPECT_EQ(pastaPai(QStringLiteral("a.txt")), QStringLiteral("a.txt"));
  EXPECT_TRUE(dentroDe(QStringLiteral("/p/a/b"), QStringLiteral("/p/a")));
  // Sharing a prefix isn't enough: "/p/ab" begins with "/p/a" but is a sibling, so the match has
  // to end at a separator.
  EXPECT_FALSE(dentroDe(QStringLiteral("/p/ab"), QStringLiteral("/p/a")));
  // Relative paths use "/" even under a root written with backslashes; caminhoNoProjeto goes the
  // other way and takes up the root's own separator.
  EXPECT_EQ(relativoAoProjeto(QStringLiteral("C:\\obra\\src\\a.py"), QStringLiteral("C:\\obra")), QStringLiteral("src/a.py"));
  // A file outside the project gives an empty string, not a path that climbs out with "..".
  EXPECT_EQ(relativoAoProjeto(QStringLiteral("/outra/a.py"), QStringLiteral("/p")), QString());
  EXPECT_EQ(caminhoNoProjeto(QStringLiteral("C:\\obra"), QStringLiteral("src/a.py")), QStringLiteral("C:\\obra\\src\\a.py"));
  // The root "/" already ends in a separator, and a second one must not be added.
  EXPECT_EQ(caminhoNoProjeto(QStringLiteral("/"), QStringLiteral("etc/a")), QStringLiteral("/etc/a"));
  // Groups hold three items and the last one takes what remains: seven items split as 3, 3 and 1.
  EXPECT_EQ(emGrupos(QList<int>{1, 2, 3, 4, 5, 6, 7}), (QList<QList<int>>{{1, 2, 3}, {4, 5, 6}, {7}}));
}

TEST(RegrasDoProjetoPainel, NomesQueMudariamALinhaSaoEscapados) {
  EXPECT_EQ(nomeLegivel(QStringLiteral("a\nb\tc\x01")), QStringLiteral("a\\nb\\tc\\x01"));
  // U+202E reverses the direction of the text after it, so drawn raw it would make the name read
  // differently from what it is.
  EXPECT_EQ(nomeLegivel(QString::fromUtf8("\u202Eexe.txt")), QStringLiteral("\\u202eexe.txt"));
  EXPECT_EQ(nomeLegivel(QString::fromUtf8("caf\xef\xbf\xbd")), QStringLiteral("caf\\ufffd"));
  // Only the troublesome characters are escaped; accented letters, Japanese and spaces pass
  // unchanged.
  EXPECT_EQ(nomeLegivel(QString::fromUtf8("ação 日本.txt")), QString::fromUtf8("ação 日本.txt"));
  EXPECT_TRUE(pastaNuncaMostrada(QStringLiteral(".vexora-trash")));
  EXPECT_FALSE(pastaNuncaMostrada(QStringLiteral("Build")));
}

TEST(RegrasDoProjetoPainel, FinsDeLinhaIdasEVoltas) {
  struct Caso {
    const char *arquivo;
    const char *editor;
    const char *fim;
    bool misto;
  };
  // A file counts as mixed when it has both kinds of break, and also when it has a lone "\r". Its
  // text then reaches the editor unchanged, with "\n" as the line end. A file with no break gets
  // "\n" too.
  const Caso casos[] = {
      {"a\r\nb\r\n", "a\nb\n", "\r\n", false}, {"a\nb", "a\nb", "\n", false}, {"sem quebra", "sem quebra", "\n", false},
      {"a\r\nb\n", "a\r\nb\n", "\n", true},   {"a\rb", "a\rb", "\n", true},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.arquivo);
    const TextoDoEditor t = textoParaEditar(QString::fromLatin1(c.arquivo));
    EXPECT_EQ(t.texto, QString::fromLatin1(c.editor));
    EXPECT_EQ(t.fimDeLinha, QString::fromLatin1(c.fim));
    EXPECT_EQ(t.misto, c.misto);
    // The way back is checked for unmixed files only, since a single fimDeLinha can't record which
    // break each line had.
    if (!c.misto) EXPECT_EQ(textoParaGravar(t.texto, t.fimDeLinha), QString::fromLatin1(c.arquivo));
  }
}

TEST(RegrasDoProjetoPainel, MenuPorFlags) {
  // Flattens the menu into names, in order. An option without an action is a separator and shows
  // as "|", so the grouping is checked along with the entries.
  const auto acoes = [](const ItemArquivo &i, FlagsDoItem f) {
    QStringList r;
    for (const OpcaoDoItem &o : opcoesDoItem(i, f)) r << (o.acao ? nomeDe(*o.acao) : QStringLiteral("|"));
    return r;
  };
  const ItemArquivo pasta{QStringLiteral("src"), QStringLiteral("/p/src"), true, 0};
  const ItemArquivo html{QStringLiteral("index.html"), QStringLiteral("/p/index.html"), false, 0};
  FlagsDoItem f;
  f.podeEditar = true;
  f.abreEmIde = true;
  EXPECT_EQ(acoes(pasta, f), QStringList({"abrir", "abrirEmIde", "|", "novoArquivo", "novaPasta", "|", "renomear", "excluir"}));
  // The flags set for the folder stay on, so the file's menu is the result of all three together.
  // It still has no novoArquivo or novaPasta, which the folder's menu has.
  f.previa = true;
  EXPECT_EQ(acoes(html, f), QStringList({"abrir", "visualizar", "baixar", "abrirEmIde", "abrirNoVexora", "abrirNoNavegador",
                                         "|", "renomear", "excluir"}));
  // Without flags only opening remains, and no separator is left hanging after it.
  EXPECT_EQ(acoes(pasta, FlagsDoItem{}), QStringList({"abrir"}));
}

TEST(RegrasDoProjetoPainel, LinguagemPeloNome) {
  // Case is ignored and the last extension decides, so "a.tar.gz" is looked up by "gz". Unknown or
  // absent extensions fall back to plaintext. std::pair deduces const char * for each literal,
  // which gives the braced list a single element type.
  for (const auto &[nome, ling] :
       {std::pair{"Index.HTML", "xml"}, std::pair{"script.PS1", "powershell"}, std::pair{"lib.h", "plaintext"},
        std::pair{"README", "plaintext"}, std::pair{"a.tar.gz", "plaintext"}, std::pair{".gitignore", "plaintext"},
        std::pair{"main.cc", "cpp"}, std::pair{"x.go", "go"}})
    EXPECT_EQ(linguagemDoArquivo(QString::fromLatin1(nome)), QString::fromLatin1(ling)) << nome;
}

TEST(RegrasDoProjetoPainel, MinimapaECobertura) {
  QStringList linhas;
  // Line lengths repeat from 0 to 99. The first line is empty, and still the first bar is 5.0 and
  // not 0.
  for (int i = 0; i < 9000; ++i) linhas << QString(i % 100, u'x');
  const QList<double> b = barrasDoMinimapa(linhas.join(u'\n'));
  // 9000 lines come down to 90 bars, while the 51 lines below, made by 50 breaks, keep one bar
  // each.
  EXPECT_EQ(b.size(), 90);
  EXPECT_EQ(b.first(), 5.0);
  EXPECT_EQ(barrasDoMinimapa(QString(50, u'\n')).size(), 51);
  // Of the nine characters six count: the three letters and the spaces of one side. That gives 6 *
  // 1.15 = 6.9, above the 5.0 of an empty line.
  EXPECT_DOUBLE_EQ(barrasDoMinimapa(QStringLiteral("   abc   ")).first(), 6 * 1.15);

  EXPECT_EQ(percentual(66.666), QStringLiteral("66.7%"));
  const qint64 inicio = 1'000'000, fim = 2'000'000;
  // The fourth argument is tested against the run's limits: 3000 before the start is refused, 4000
  // after the end is accepted and 6000 after it is not.
  EXPECT_FALSE(relatorioDaExecucao(false, inicio, fim, inicio - 3000, fim));
  EXPECT_TRUE(relatorioDaExecucao(false, inicio, fim, fim + 4000, fim));
  EXPECT_FALSE(relatorioDaExecucao(false, inicio, fim, fim + 6000, fim));
  // With a start but no end, a much later time is still accepted.
  EXPECT_TRUE(relatorioDaExecucao(false, inicio, std::nullopt, 9'000'000, 9'000'000));
  // A true first argument is enough with no times at all; with false, as below, a missing start
  // means refusal.
  EXPECT_TRUE(relatorioDaExecucao(true, std::nullopt, std::nullopt, std::nullopt, 0));
  EXPECT_FALSE(relatorioDaExecucao(false, std::nullopt, std::nullopt, inicio, fim));
}
