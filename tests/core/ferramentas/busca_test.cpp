// The text search of the tools: its own walk (used where ripgrep cannot run)
// and the ripgrep road give ripgrep's own lines on a real tree.

#include "core/ferramentas/busca_em_projeto.h"
#include "permissoes_abertas.h"
#include "core/ferramentas/despachante.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Builds a small tree on disk and asks the same question of it twice, once through the tool
// "buscar_arquivos" and once through a real rg process started in the same folder. Both answers
// become sorted lists of "path:line:column:text", so a plain list comparison shows any difference.
// The name put in programaRg decides which road the tool takes. The tests need rg to be installed,
// since its output is the expected value.
class Busca : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    // The hooks are shared by the whole process, so they are saved before being opened and put
    // back in TearDown. Otherwise the open permissions would leak into the next test.
    antes = ganchosDePermissoes();
    abrirPermissoes(ganchosDePermissoes());
    arvore = raiz.path() + QStringLiteral("/arvore");
    // The binary file gives its length, 6, because a QByteArray built from a bare literal would
    // stop at the first zero byte and be empty.
    for (const auto &[nome, bytes] : std::vector<std::pair<const char *, QByteArray>>{
             {"src/a.cpp", "int main() {\n  return soma(1, 2);\n}\n// TODO: soma de três\n"},
             {"src/b.h", "int soma(int a, int b);\nint Soma_total();\n"},
             {"docs/c.md", "# Olá, soma\nçãé soma acentuada\n"},
             {"NOTAS.MD", "soma em maiúsculas\n"},
             {"docs/crlf.txt", "primeira soma\r\nsegunda\r\n"},
             {".oculta/h.txt", "soma escondida\n"},
             {"node_modules/x.js", "soma();\n"},
             {"build/y.txt", "soma\n"},
             {"src/vendor/z.c", "soma\n"},
             {"bin.dat", QByteArray("\0soma\0", 6)},
             {"profundo/a/b/c/d.txt", "fim da soma\n"},
             // Past the 400 KB a read of the agent's keeps.
             {"grande.txt", QByteArray("x\n").repeated(225000) + "soma no fim\n"},
         }) {
      const QString c = arvore + QLatin1Char('/') + QString::fromLatin1(nome);
      QDir().mkpath(QFileInfo(c).absolutePath());
      // The file is closed at the end of each round, which flushes its bytes before any search
      // reads them.
      QFile f(c);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    }
    Projeto p;
    p.nome = QStringLiteral("arvore");
    p.caminho = arvore;
    projetos.atual = p;
  }
  void TearDown() override {
    ganchosDePermissoes() = antes;
    ComPastas::TearDown();
  }

  QStringList pelaFerramenta(const QString &programa, const Json &args) {
    ferramentas.ganchos.programaRg = programa;
    ContextoDaChamada c;
    c.projeto = projetos.atual;
    const Acao a = rodar(ferramentas.executar(QStringLiteral("buscar_arquivos"), args, c));
    EXPECT_TRUE(a.ok) << a.texto.toStdString();
    // The tool's sentence for no match becomes an empty list, the same as rg printing nothing.
    if (a.texto == u"Nada encontrado.") return {};
    QStringList l = a.texto.split(QLatin1Char('\n'));
    // Threads in ripgrep may finish files in any order, so both sides are sorted before they are
    // compared.
    l.sort();
    return l;
  }

  // ripgrep itself, with the search's arguments, in the tree.
  QStringList doRipgrep(const Json &args) {
    QProcess rg;
    rg.setWorkingDirectory(arvore);
    const bool regex = args.value("regex", false);
    const bool diferenciar = args.value("diferenciar_maiusculas", true);
    rg.start(QStringLiteral("rg"), argumentosDoRg(QString::fromStdString(args["texto"].get<std::string>()), diferenciar,
                                                 QString::fromStdString(args.value("padrao_arquivo", std::string())), regex));
    EXPECT_TRUE(rg.waitForFinished(20000));
    QStringList l;
    for (QString linha : QString::fromUtf8(rg.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      // The tool's lines carry no "./" and no trailing blanks. The CRLF file would otherwise leave
      // a "\r" after "primeira soma".
      if (linha.startsWith(QLatin1String("./"))) linha = linha.mid(2);
      while (!linha.isEmpty() && linha.back().isSpace()) linha.chop(1);
      l << linha;
    }
    l.sort();
    return l;
  }

  GanchosDePermissoes antes;
  QString arvore;
  Projetos projetos{nullptr};
  Checkpoints checkpoints{QString()};
  Ferramentas ferramentas{&projetos, &checkpoints};
};

} // namespace

TEST_F(Busca, APropriaBuscaEORipgrepDaoAsLinhasDoRipgrep) {
  const std::vector<Json> casos{
      Json{{"texto", "soma"}},
      Json{{"texto", "SOMA"}, {"diferenciar_maiusculas", false}},
      Json{{"texto", "Soma"}},
      Json{{"texto", "acentuada"}},
      Json{{"texto", "s[o]ma\\(\\d"}, {"regex", true}},
      Json{{"texto", "^int \\w+\\("}, {"regex", true}},
      Json{{"texto", "soma"}, {"padrao_arquivo", "*.md"}},
      Json{{"texto", "soma"}, {"padrao_arquivo", "src/**"}},
      Json{{"texto", "nada disso existe"}},
      Json{{"texto", "arquivo cortado"}},
  };
  for (const Json &caso : casos) {
    SCOPED_TRACE(caso.dump());
    // One run of rg per case serves as the expected list for both roads.
    const QStringList esperado = doRipgrep(caso);
    EXPECT_EQ(pelaFerramenta(QStringLiteral("rg"), caso), esperado);
    EXPECT_EQ(pelaFerramenta(QStringLiteral("programa-que-nao-existe"), caso), esperado);
  }
  // The tree's excluded folders and the binary file are really left out.
  const QStringList todas = doRipgrep(Json{{"texto", "soma"}});
  for (const QString &l : todas)
    for (const char *fora : {"node_modules/", "build/", "vendor/", "bin.dat"})
      EXPECT_FALSE(l.contains(QString::fromLatin1(fora))) << l.toStdString();
  EXPECT_TRUE(todas.contains(QStringLiteral(".oculta/h.txt:1:1:soma escondida")));
  // Columns count bytes: "çãé" takes 6 and the space 1, so "soma" starts at 8. Counted in
  // characters it would be 5.
  EXPECT_TRUE(todas.contains(QStringLiteral("docs/c.md:2:8:çãé soma acentuada")));
  // The filler is 225000 lines of 2 bytes, 450000 in all, so this match is found only if the
  // search reads past 409600 bytes.
  EXPECT_TRUE(todas.contains(QStringLiteral("grande.txt:225001:1:soma no fim")));
}


// Enough lines end the search at once: ripgrep is let go (killed and
// reaped by the event loop) and the lines read so far are the answer.
TEST_F(Busca, RipgrepParaNoLimite) {
  // Which two lines arrive first is not fixed, so the test checks their number and that each holds
  // the searched word.
  const QStringList linhas = pelaFerramenta(QStringLiteral("rg"), Json{{"texto", "soma"}, {"limite", 2}});
  ASSERT_EQ(linhas.size(), 2) << linhas.join(u'\n').toStdString();
  for (const QString &l : linhas) EXPECT_TRUE(l.contains(QStringLiteral("soma"))) << l.toStdString();
}
