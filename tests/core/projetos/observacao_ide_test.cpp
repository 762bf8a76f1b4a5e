// What the project panel observes of a conversation's agent work, the run
// and test commands per file (run for real with hostile names under bash,
// sh and node), and the editor's find offsets.

#include "core/projetos/observacao_ide.h"
#include "support/pastas_de_teste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Checks what is read from the agent's execution records, how file names are sorted into runnable
// and test files, the shell commands built for them, and the offsets of a text search. This helper
// makes the messages: a nullopt list leaves the message without a record, while an empty list
// gives it a record with no changes, and the first test depends on that difference. Most tests
// compare tables in memory. ComandosDeVerdade writes real scripts and starts real shells, to show
// that a built command reaches the file it names.
Message resposta(const QString &conversa, std::optional<QStringList> mudancas, const char *estado = "") {
  Message m;
  m.conversationId = conversa;
  m.role = QStringLiteral("assistant");
  if (mudancas) {
    ExecucaoDaTarefa e;
    e.mudancasNaArea = *mudancas;
    e.estadoDaPromocao = QString::fromUtf8(estado);
    m.execucao = e;
  }
  return m;
}

const QString c1 = QStringLiteral("c1");

TEST(ObservacaoIde, UltimaExecucaoDaConversaValeInteira) {
  // Carries a record on purpose and is then given the user role, so it shows that the role decides
  // and not just the presence of a record.
  Message pessoa = resposta(c1, QStringList{QStringLiteral("M\tda-pessoa.py")});
  pessoa.role = QStringLiteral("user");
  const QList<Message> ms = {
      resposta(c1, QStringList{QStringLiteral("M\tantiga.py")}),
      resposta(c1, QStringList{}, "aplicada"),
      resposta(c1, std::nullopt),
      pessoa,
      resposta(QStringLiteral("c2"), QStringList{QStringLiteral("M\toutra.py")}),
  };
  // The later record counts even with no changes.
  EXPECT_TRUE(mudancasObservadasDaConversa(ms, c1).isEmpty());
  // Stops the test before the dereference below, which would be undefined on an empty optional.
  ASSERT_TRUE(execucaoObservadaDaConversa(ms, c1));
  EXPECT_EQ(execucaoObservadaDaConversa(ms, c1)->estadoDaPromocao, QStringLiteral("aplicada"));
  EXPECT_EQ(mudancasObservadasDaConversa(ms, QStringLiteral("c2")),
            (QList<MudancaObservada>{{QStringLiteral("outra.py"), TipoMudancaObservada::modificada}}));
  EXPECT_FALSE(execucaoObservadaDaConversa(ms, QStringLiteral("c3")));
  // The signature is the state, a bar, then the changes joined by bars. With no record both sides
  // are empty and the bar alone remains.
  EXPECT_EQ(assinaturaDaObservacao(ms, QStringLiteral("c3")), QStringLiteral("|"));
}

TEST(ObservacaoIde, LinhasDasMudancas) {
  struct Caso {
    const char *nome;
    QStringList linhas;
    QList<MudancaObservada> esperado;
  };
  using T = TipoMudancaObservada;
  // A line claims its path before its type is looked at, so "X" blocks the later "A" for the same
  // file. A path that ends in a slash is refused like one with an empty segment inside, while a
  // leading "./" is kept as written.
  const QList<Caso> casos = {
      {"repetida e barras invertidas",
       {"M\tsrc/a.py", " m \t  src\\b.py  ", "D\tsrc/a.py"},
       {{"src/a.py", T::modificada}, {"src/b.py", T::modificada}}},
      {"o caminho é tomado antes do tipo", {"X\tsrc/a.py", "A\tsrc/a.py", "A\tnovo.txt"}, {{"novo.txt", T::adicionada}}},
      {"tipos e peças", {"R\tnovo.py", "M", "M\ta\tb", "D\tvelho.py"}, {{"velho.py", T::removida}}},
      {"caminhos inseguros", {"M\t/etc/passwd", "M\tC:/x.txt", "M\ta/../b", "M\ta//b", "M\t", "M\ta/", "A\t./a.txt"},
       {{"./a.txt", T::adicionada}}},
  };
  for (const Caso &c : casos) {
    const QList<Message> ms = {resposta(c1, c.linhas, "ativa")};
    EXPECT_EQ(mudancasObservadasDaConversa(ms, c1), c.esperado) << c.nome;
  }
  const QList<Message> ms = {resposta(c1, QStringList{QStringLiteral("A\tx.py"), QStringLiteral("D\ty.py")}, "ativa")};
  EXPECT_EQ(assinaturaDaObservacao(ms, c1), QStringLiteral("ativa|adicionada:x.py|removida:y.py"));
}

TEST(ObservacaoIde, ExtensoesETestes) {
  // The extension is what follows the last dot of the last path segment, in lower case. So the dot
  // in "dir.d/arq" does not count, "nome." has none, and ".bashrc" gives "bashrc", which is not a
  // runnable type.
  const QList<std::pair<const char *, const char *>> extensoes = {
      {"a/b.PY", "py"}, {"a\\b.tar.gz", "gz"}, {".bashrc", "bashrc"}, {"nome.", ""}, {"Makefile", ""}, {"dir.d/arq", ""}};
  for (const auto &[c, e] : extensoes) EXPECT_EQ(_extensao(QString::fromUtf8(c)), QString::fromUtf8(e)) << c;
  EXPECT_FALSE(arquivoExecutavelNoVexora(QStringLiteral(".bashrc")));
  EXPECT_TRUE(arquivoExecutavelNoVexora(QStringLiteral("tools\\run.SH")));
  for (const char *t : {"tests/test_api.py", "web/app.test.js", "app/main_test.go", "x.spec.rb", "a_spec.php"})
    EXPECT_TRUE(arquivoDeTesteNoVexora(QString::fromUtf8(t))) << t;
  // "latest.py" contains "test" with no separator before it, and "test_notas.txt" has the right
  // name but a type that does not run.
  for (const char *t : {"src/app.py", "test_notas.txt", "latest.py", "README.md"})
    EXPECT_FALSE(arquivoDeTesteNoVexora(QString::fromUtf8(t))) << t;
}

TEST(ObservacaoIde, TabelaDeComandos) {
  struct Caso {
    const char *caminho;
    bool teste;
    ShellDasTarefas shell;
    std::optional<QString> comando;
  };
  const auto posix = ShellDasTarefas::posix;
  const auto cmd = ShellDasTarefas::cmd;
  // The quoting follows the shell. For posix the name goes in single quotes, and an apostrophe
  // closes them, stands in double quotes and opens them again. For cmd it goes in double quotes
  // with each percent sign doubled, since a batch file reads %% as one, and a name holding a
  // double quote gets no command. A leading dash gains "./" so that the interpreter does not take
  // the name for an option.
  const QList<Caso> casos = {
      {"tests/test_api.py", true, posix, QStringLiteral("python -m pytest 'tests/test_api.py'")},
      {"tests/test_api.py", false, posix, QStringLiteral("python 'tests/test_api.py'")},
      {"src/app.py", true, posix, std::nullopt},
      {"app/main.go", false, posix, QStringLiteral("go run 'app/main.go'")},
      {"app/main_test.go", true, posix, QStringLiteral("go test 'app/main_test.go'")},
      {"web/app.test.js", true, posix, QStringLiteral("node --test 'web/app.test.js'")},
      {"lib/x.mjs", false, posix, QStringLiteral("node 'lib/x.mjs'")},
      {"bin/main.dart", false, posix, QStringLiteral("dart run 'bin/main.dart'")},
      {"test/a_test.dart", true, posix, QStringLiteral("dart test 'test/a_test.dart'")},
      {"run.zsh", true, posix, std::nullopt},
      {"run.zsh", false, posix, QStringLiteral("bash 'run.zsh'")},
      {"a.rb", false, posix, QStringLiteral("ruby 'a.rb'")},
      {"a.php", false, posix, QStringLiteral("php 'a.php'")},
      {"A.java", false, posix, QStringLiteral("java 'A.java'")},
      {"script.ps1", false, cmd, QStringLiteral("powershell.exe -NoProfile -File \"script.ps1\"")},
      {"script.ps1", false, posix, QStringLiteral("pwsh -NoProfile -File 'script.ps1'")},
      {"src\\app.py", false, cmd, QStringLiteral("python \"src/app.py\"")},
      {"100%.py", false, cmd, QStringLiteral("python \"100%%.py\"")},
      {"a\"b.py", false, cmd, std::nullopt},
      {"a\"b.py", false, posix, QStringLiteral("python 'a\"b.py'")},
      {"it's.py", false, posix, QStringLiteral("python 'it'\"'\"'s.py'")},
      {"-x.py", false, posix, QStringLiteral("python './-x.py'")},
      {"-x.py", false, cmd, QStringLiteral("python \"./-x.py\"")},
      {"README.md", false, posix, std::nullopt},
      {"Makefile", false, posix, std::nullopt},
      {"/abs/run.sh", false, posix, std::nullopt},
      {"../run.sh", false, posix, std::nullopt},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(comandoContextualDoArquivo(QString::fromUtf8(c.caminho), c.teste, c.shell), c.comando) << c.caminho;
}

// Each hostile name runs only its own file: the script writes the name it
// was started as, and nothing else is created.
class ComandosDeVerdade : public ComPastas {};

TEST_F(ComandosDeVerdade, NomesHostisRodamSoOArquivo) {
  const QString pasta = raiz.path() + QStringLiteral("/projeto");
  QDir().mkpath(pasta + QStringLiteral("/sub"));
  // Command substitution, a closing apostrophe, an option-like dash, a separator, a line break, a
  // direction mark and a variable. In those with "touch pwned", wrong quoting would leave a file
  // of that name behind.
  const QStringList nomes = {
      QStringLiteral("`touch pwned`.sh"), QStringLiteral("$(touch pwned).sh"), QStringLiteral("a'b;touch pwned'.sh"),
      QStringLiteral("-x.sh"),           QStringLiteral("a b & touch pwned.sh"), QStringLiteral("linha\nnova.sh"),
      QStringLiteral("sub/\u202Egnp.sh"), QStringLiteral("\"$HOME\".sh"),
  };
  const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
  for (const QString &nome : nomes) {
    for (const QString &ext : {QStringLiteral("sh"), QStringLiteral("js")}) {
      // Without node on the machine the js half is skipped and the sh half still runs.
      if (ext == u"js" && node.isEmpty()) continue;
      // Drops the two letters "sh" and keeps the dot, so "-x.sh" becomes "-x.js".
      const QString rel = nome.chopped(2) + ext;
      QFile f(pasta + QLatin1Char('/') + rel);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << rel.toStdString();
      f.write(ext == u"sh" ? QByteArray("printf '%s' \"$0\" > saida\n")
                           : QByteArray("require('fs').writeFileSync('saida', process.argv[1])\n"));
      // Flushes the script to disk before the shell started below reads it.
      f.close();
      const std::optional<QString> comando = comandoContextualDoArquivo(rel, false, ShellDasTarefas::posix);
      ASSERT_TRUE(comando) << rel.toStdString();
      // As the background task runs it (sh reads the command file), and
      // under bash.
      for (const QString &shell : {QStringLiteral("sh"), QStringLiteral("bash")}) {
        // Removes the output of the run before, which would otherwise pass for this one's if the
        // command wrote nothing.
        QFile::remove(pasta + QStringLiteral("/saida"));
        // Sits one level above the project folder, so the command file does not mix with the files
        // under test.
        QFile script(pasta + QStringLiteral("/../command.sh"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(comando->toUtf8() + '\n');
        script.close();
        QProcess p;
        // The command names the file relative to the project, and the script writes saida into the
        // current folder, so both depend on this.
        p.setWorkingDirectory(pasta);
        // The shell gets the path of the command file and not the command as an argument, so the
        // name is parsed once, by the shell that runs it.
        p.start(shell, {script.fileName()});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << shell.toStdString() << " " << comando->toStdString() << p.readAllStandardError().toStdString();
        QFile saida(pasta + QStringLiteral("/saida"));
        ASSERT_TRUE(saida.open(QIODevice::ReadOnly)) << shell.toStdString() << " " << comando->toStdString();
        const QString lido = QString::fromUtf8(saida.readAll());
        // The name comes back as given, with the "./" put before a leading dash, or as the full
        // path that node places in argv[1].
        EXPECT_TRUE(lido == rel || lido == QStringLiteral("./") + rel || lido.endsWith(QLatin1Char('/') + rel))
            << lido.toStdString() << " / " << rel.toStdString();
        EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("/pwned"))) << comando->toStdString();
      }
    }
  }
}

TEST(ObservacaoIde, OcorrenciasNoProprioTexto) {
  EXPECT_EQ(ocorrenciasNoTexto(QStringLiteral("Abc abc ABC"), QStringLiteral(" abc ")), (QList<qsizetype>{0, 4, 8}));
  EXPECT_EQ(ocorrenciasNoTexto(QStringLiteral("aaaa"), QStringLiteral("aa")), (QList<qsizetype>{0, 2}));
  EXPECT_TRUE(ocorrenciasNoTexto(QStringLiteral("texto"), QStringLiteral("   ")).isEmpty());
  EXPECT_TRUE(ocorrenciasNoTexto(QStringLiteral("ab"), QStringLiteral("abc")).isEmpty());
  // "İ" lower-cases to two characters: offsets taken in a lower-cased copy
  // would land one past each later match.
  const QString t = QStringLiteral("İstanbul x istanbul X");
  const QList<qsizetype> r = ocorrenciasNoTexto(t, QStringLiteral("x"));
  // "İstanbul" takes offsets 0 to 7, so the first "x" is at 9 and the last at 20. A lower-cased
  // copy would give 10 and 21.
  ASSERT_EQ(r, (QList<qsizetype>{9, 20}));
  for (qsizetype i : r) EXPECT_EQ(t.mid(i, 1).toLower(), QStringLiteral("x"));
  // Accented letters match across case as well, and "Ç" and "Ã" take one position each, so the
  // second word starts at 7.
  EXPECT_EQ(ocorrenciasNoTexto(QStringLiteral("Ação e AÇÃO"), QStringLiteral("ação")), (QList<qsizetype>{0, 7}));
}

} // namespace
