// The notes vault over a real folder made by each test: the path rule, the
// fence with links pointing out, the listing's limits, and the seven tools
// with a scripted permission answer.

#include "core/documentos/cofre_obsidian.h"
#include "support/rodar.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture object for each TEST_F, so every test starts with its own
// temporary folder, an empty `pedidos` list and approval turned on. The vault's hooks write into
// these fields, which lets a test see what was stored or asked without a real settings store or a
// person.
class Cofre : public ::testing::Test {
protected:
  void SetUp() override {
    raiz = tmp.filePath(QStringLiteral("cofre"));
    fora = tmp.filePath(QStringLiteral("fora"));
    // This folder is what makes `testar` report `pareceCofre`; a test that needs the opposite
    // answer removes it.
    QDir().mkpath(raiz + QStringLiteral("/.obsidian"));
    QDir().mkpath(fora);
    // The hooks have to be in place before `definir` runs at the end of this method, because
    // connecting already stores the preference through this one.
    cofre.ganchos.gravarPreferencia = [this](QString t) -> QCoro::Task<void> {
      preferencia = t;
      co_return;
    };
    cofre.ganchos.portaNegada = [this] { return negada; };
    // The request is recorded before the answer is given, so refused writes show up in `pedidos`
    // too. An empty list therefore proves that nobody was asked, not merely that nobody agreed.
    cofre.ganchos.autorizar = [this](QString pedido) -> QCoro::Task<bool> {
      pedidos << pedido;
      co_return aprovar;
    };
    // A fixed clock keeps the dated file names predictable: 2024-03-04 is a Monday, hence the
    // "segunda" in the daily note's name.
    cofre.agora = [] { return QDateTime(QDate(2024, 3, 4), QTime(10, 0)); };
    rodar(cofre.definir(QStringLiteral("cofre"), raiz));
  }
  // Writes straight to the disk, past the vault and its permission hook, and makes missing parent
  // folders first. With no `base` the path is taken under `raiz`. A failed open ends only this
  // helper, not the calling test, although the test is still marked as failed.
  void escrever(const QString &rel, const QByteArray &bytes, const QString &base = {}) {
    const QString p = QDir(base.isEmpty() ? raiz : base).filePath(rel);
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  // A missing file and an empty one both come back as an empty array, so comparing with non-empty
  // bytes also proves that the file exists.
  QByteArray ler(const QString &rel) {
    QFile f(QDir(raiz).filePath(rel));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Goes through `executar`, the entry point that takes a tool by name, so the tests see the label
  // and text a caller gets and not an inner method's result.
  ResultadoDoCofre chamar(const char *nome, Json args = Json::object()) {
    return rodar(cofre.executar(QString::fromUtf8(nome), std::move(args)));
  }
  // Lists folders and hidden entries as well as plain files, so a write that leaked out would be
  // seen even if it left just an empty folder or a hidden temporary file.
  QStringList arquivosFora() {
    QStringList r;
    QDirIterator it(fora, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) r << it.next();
    return r;
  }

  // Deletes the whole tree when it is destroyed. Members go in reverse order of declaration, so
  // the vault is gone before its folder is.
  QTemporaryDir tmp;
  QString raiz, fora;
  CofreObsidian cofre;
  QString preferencia;
  // Read by the hook at the moment of the call, so a test can flip it halfway through and the same
  // vault reacts without being connected again.
  bool negada = false;
  bool aprovar = true;
  QStringList pedidos;
};

} // namespace

// With `nota` set, a missing ".md" is added; without it, the path is only cleaned. An accepted
// path is compared with `limpo`, and a refused one by the exact message of its exception.
TEST(CaminhoSeguro, LimpaOuRecusaComAFraseCerta) {
  struct Caso {
    QString dado;
    bool nota;
    QString limpo;  // empty: refused
    QString recusa;
  };
  // The refusal quotes the path exactly as it was given, blanks and NUL included, so each expected
  // message is built from the raw input and not from a cleaned form.
  const QString relativo = QStringLiteral(" recusado: use um caminho relativo ao cofre, sem \"..\".");
  // " ./Notas//Ideias/ " loses its blanks, the "./", the doubled slash and the last slash, then
  // gains ".md"; an existing ".MD" counts as the extension and is kept. "Notas/../x.md" is refused
  // although it would resolve inside the vault. The ".obsidian" folder is refused at the top of
  // the vault but accepted below "Notas".
  const Caso casos[] = {
      {QStringLiteral(" ./Notas//Ideias/ "), true, QStringLiteral("Notas/Ideias.md"), {}},
      {QStringLiteral("Notas\\Ideias.MD"), true, QStringLiteral("Notas/Ideias.MD"), {}},
      {QStringLiteral("Notas/.obsidian/x.md"), false, QStringLiteral("Notas/.obsidian/x.md"), {}},
      {QStringLiteral("../x.md"), true, {}, QStringLiteral("Caminho \"../x.md\"") + relativo},
      {QStringLiteral("Notas/../x.md"), true, {}, QStringLiteral("Caminho \"Notas/../x.md\"") + relativo},
      {QStringLiteral("/x.md"), true, {}, QStringLiteral("Caminho \"/x.md\"") + relativo},
      {QStringLiteral("C:/x.md"), true, {}, QStringLiteral("Caminho \"C:/x.md\"") + relativo},
      {QStringLiteral("  "), true, {}, QStringLiteral("Caminho \"  \"") + relativo},
      {QStringLiteral("a") + QChar(0) + QStringLiteral("b.md"), true, {},
       QStringLiteral("Caminho \"a") + QChar(0) + QStringLiteral("b.md\"") + relativo},
      {QStringLiteral(".obsidian/app.json"), false, {},
       QStringLiteral("A pasta \".obsidian\" é do próprio Obsidian e fica fora do alcance.")},
      {QStringLiteral(".trash/x.md"), true, {}, QStringLiteral("A pasta \".trash\" é do próprio Obsidian e fica fora do alcance.")},
  };
  for (const Caso &c : casos) {
    if (!c.limpo.isEmpty()) {
      EXPECT_EQ(caminhoSeguro(c.dado, c.nota), c.limpo) << c.dado.toStdString();
      continue;
    }
    // Without the explicit failure after the call, a path that was wrongly accepted would pass
    // unnoticed. An exception of another type is not caught here, and GoogleTest reports it as a
    // failure.
    try {
      caminhoSeguro(c.dado, c.nota);
      ADD_FAILURE() << "accepted " << c.dado.toStdString();
    } catch (const CaminhoForaDoCofre &e) {
      EXPECT_EQ(e.mensagem, c.recusa);
    }
  }
}

TEST(RegrasDoCofre, DatasNomesTrechosEFrontmatter) {
  const QDate dia(2024, 3, 4);
  // Text in square brackets is copied as it is, and its letters are not read as date tokens.
  EXPECT_EQ(obsidian::formatarDataObsidian(dia, QStringLiteral("[Diário] YYYY-MM-DD dddd")),
            QStringLiteral("Diário 2024-03-04 segunda"));
  EXPECT_EQ(obsidian::formatarDataObsidian(dia, QStringLiteral("DD/MM/YYYY")), QStringLiteral("04/03/2024"));
  // The longest token wins: "MMMM" gives "dezembro", "MMM" gives "dez" and "M" gives "12". A
  // single "D" has no leading zero.
  EXPECT_EQ(obsidian::formatarDataObsidian(QDate(2024, 12, 7), QStringLiteral("D MMMM YY, ddd MMM M")),
            QStringLiteral("7 dezembro 24, sáb dez 12"));
  // Characters a file name cannot carry become blanks, and the ends are then trimmed. When nothing
  // is left, as in the next case, a default name is used; a long name stops at 80 units.
  EXPECT_EQ(obsidian::nomeDeArquivo(QStringLiteral("a/b:c?")), QStringLiteral("a b c"));
  EXPECT_EQ(obsidian::nomeDeArquivo(QStringLiteral(" #[]^ ")), QStringLiteral("Conversa"));
  EXPECT_EQ(obsidian::nomeDeArquivo(QString(90, u'x')), QString(80, u'x'));
  // Both pieces are joined by one blank line and the result ends in one newline. A first piece
  // made only of white space counts as empty, so the next case has no blank line at the top.
  EXPECT_EQ(obsidian::juntar(QStringLiteral("x"), QStringLiteral("  y  ")), QStringLiteral("x\n\ny\n"));
  EXPECT_EQ(obsidian::juntar(QStringLiteral(" \n"), QStringLiteral("y")), QStringLiteral("y\n"));
  EXPECT_EQ(obsidian::comFrontmatter(QStringLiteral(" corpo "), {QStringLiteral("a"), QStringLiteral("b")}),
            QStringLiteral("---\ntags:\n  - a\n  - b\n---\n\ncorpo\n"));
  // A text that already opens with a frontmatter block keeps it untouched, and the tag "a" is not
  // merged into it. With no tags at all, no block is added.
  EXPECT_EQ(obsidian::comFrontmatter(QStringLiteral("\n---\nx: 1\n---\ncorpo"), {QStringLiteral("a")}),
            QStringLiteral("---\nx: 1\n---\ncorpo\n"));
  EXPECT_EQ(obsidian::comFrontmatter(QStringLiteral("c"), {}), QStringLiteral("c\n"));
  // A match near the start: no leading mark, a trailing one.
  const QString nota = QString(30, u'a') + QStringLiteral(" alvo ") + QString(464, u'b');
  // The note has 30 + 6 + 464 = 500 units and the match starts at 31, close enough to the start
  // for the excerpt to begin there but too far from the end to reach it.
  const QString trecho = obsidian::trechoEm(nota, {QStringLiteral("alvo")});
  EXPECT_FALSE(trecho.startsWith(QStringLiteral("…")));
  EXPECT_TRUE(trecho.endsWith(QStringLiteral("…")));
  // The limit covers the kept text only: 60000 units stay, the marker comes on top of them, and
  // its number is what was dropped, 70000 - 60000.
  EXPECT_EQ(obsidian::cortar(QString(70000, u'x'), 60000),
            QString(60000, u'x') + QStringLiteral("\n[… cortado: 10000 caracteres]"));
  struct Tag {
    const char *texto;
    const char *tag;
    bool tem;
  };
  // A nested tag counts for its parent, a longer word such as "#projetos" does not, and a value in
  // the frontmatter counts without "#". "c++" and "(" hold characters with a meaning in regular
  // expressions, and they have to match as plain text.
  const Tag tags[] = {
      {"Hoje #projeto feito", "projeto", true},     {"#projeto/x", "projeto", true},
      {"---\ntipo: projeto\n---\ncorpo", "projeto", true}, {"Sobre #projetos", "projeto", false},
      {"usa #c++ aqui", "c++", true},              {"nada (", "(", false},
  };
  for (const Tag &t : tags)
    EXPECT_EQ(obsidian::temTag(QString::fromUtf8(t.texto), QString::fromUtf8(t.tag)), t.tem) << t.texto;
}

// Latin-1 text takes a table, anything else the whole general rule: both
// must give the same, unit for unit.
TEST(RegrasDoCofre, NormalizarPelaTabelaEPelaRegraGeral) {
  QString latinos;
  for (char16_t c = 1; c <= 0xFF; ++c) latinos += QChar(c);
  // The single "Ω" lies outside Latin-1 and sends the whole string through the general rule, so
  // one comparison covers all 255 units from 1 to 0xFF on both paths.
  EXPECT_EQ(obsidian::normalizar(latinos + u'Ω'), obsidian::normalizar(latinos) + u'ω');
  const std::pair<const char *, const char *> casos[] = {
      {"ORÇAMENTO Aprovado", "orcamento aprovado"}, {"ÀÉÎÕÜ àéîõü Ññ", "aeiou aeiou nn"},
      {"Maçã Ωmega", "maca ωmega"}, {"Straße ÿ µ", "straße ÿ µ"}, {"", ""},
  };
  for (const auto &[de, para] : casos)
    EXPECT_EQ(obsidian::normalizar(QString::fromUtf8(de)), QString::fromUtf8(para)) << de;
}

TEST_F(Cofre, ConexaoTesteEPreferencia) {
  EXPECT_TRUE(cofre.configurado());
  // The stored JSON is compared as text, so the order of its keys and the lack of blanks matter
  // here.
  EXPECT_EQ(preferencia, QStringLiteral("{\"raiz\":\"") + raiz + QStringLiteral("\",\"nome\":\"cofre\"}"));
  escrever(QStringLiteral("a.md"), "a");
  escrever(QStringLiteral("b/c.md"), "c");
  escrever(QStringLiteral("d.txt"), "d");
  const TesteDoCofre t = rodar(cofre.testar());
  // Notes are counted through subfolders and only by the ".md" extension: "a.md" and "b/c.md"
  // count, "d.txt" does not.
  EXPECT_EQ(t.notas, 2);
  EXPECT_TRUE(t.pareceCofre);
  QDir(raiz + QStringLiteral("/.obsidian")).removeRecursively();
  EXPECT_FALSE(rodar(cofre.testar()).pareceCofre);
  QDir(raiz).removeRecursively();
  // A missing ".obsidian" folder only changes a flag, while a missing root is an error that
  // `testar` throws, with the lost path in its message.
  try {
    rodar(cofre.testar());
    ADD_FAILURE();
  } catch (const std::exception &e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("A pasta do cofre não existe mais: ") + raiz);
  }
  CofreObsidian outro;
  // Unreadable settings leave the vault unconfigured instead of throwing.
  outro.carregar(QStringLiteral("{nao e json"));
  EXPECT_FALSE(outro.configurado());
  outro.carregar(QStringLiteral("{\"raiz\":\"/x\",\"nome\":\"x\"}"));
  EXPECT_EQ(outro.nome(), QStringLiteral("x"));
  rodar(cofre.desconectar());
  EXPECT_FALSE(cofre.configurado());
  EXPECT_TRUE(preferencia.isEmpty());
  EXPECT_TRUE(cofre.especs().empty());
  // After disconnecting, a call still returns a normal result whose label tells the reason; it
  // does not throw.
  const ResultadoDoCofre r = chamar("obsidian_ler", {{"caminho", "a"}});
  EXPECT_EQ(r.rotulo, QStringLiteral("Obsidian não conectado"));
}

TEST_F(Cofre, ListagemPulaPastasDoObsidianEParaEmVinteMil) {
  escrever(QStringLiteral(".obsidian/x.md"), "x");
  escrever(QStringLiteral(".trash/x.md"), "x");
  escrever(QStringLiteral(".git/x.md"), "x");
  escrever(QStringLiteral("Ideias.MD"), "maiúscula");
  escrever(QStringLiteral("Sub/nota.md"), "n");
  ArmazemPasta pasta(raiz);
  const QList<ItemDoCofre> itens = rodar(pasta.listar());
  // Five files were written and one is listed: three sit in skipped dot folders, and "Ideias.MD"
  // is left out for its upper-case extension. The same note can still be read when its path is
  // given, as checked below.
  ASSERT_EQ(itens.size(), 1);
  EXPECT_EQ(itens[0].caminho, QStringLiteral("Sub/nota.md"));
  EXPECT_EQ(rodar(pasta.ler(QStringLiteral("Ideias.MD"))), QStringLiteral("maiúscula"));
  for (int i = 0; i < 25000; ++i) {
    // Constructing the QFile does not touch the disk, so the folder made on the first pass is in
    // time for the open below. The 25000 files are more than the listing's ceiling, which cuts the
    // list short without an error.
    QFile f(raiz + QStringLiteral("/muitas/%1.md").arg(i));
    if (i == 0) QDir().mkpath(raiz + QStringLiteral("/muitas"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(rodar(pasta.listar()).size(), ArmazemPasta::kTetoDaListagem);
  // A search lists only its folder and stops at what it reads.
  EXPECT_EQ(rodar(pasta.listar(QStringLiteral("Sub"))), itens);
  EXPECT_EQ(rodar(pasta.listar(QStringLiteral("muitas"), 10)).size(), 10);
  // A folder is matched by its whole name: "Su" is a prefix of "Sub" but names no folder, so the
  // list is empty.
  EXPECT_TRUE(rodar(pasta.listar(QStringLiteral("Su"))).isEmpty());
}

// Covers a link to a folder, a link to a file and a link whose target does not exist, for reading,
// creating and appending.
TEST_F(Cofre, LinksParaForaNaoSaoLidosNemGravados) {
  escrever(QStringLiteral("segredo.md"), "segredo", fora);
  ASSERT_TRUE(QFile::link(fora, raiz + QStringLiteral("/x")));
  ASSERT_TRUE(QFile::link(fora + QStringLiteral("/segredo.md"), raiz + QStringLiteral("/atalho.md")));
  // Nothing exists behind this link, so a plain existence check would call the name free, and
  // creating the note through it would put "nada.md" in the outside folder.
  ASSERT_TRUE(QFile::link(fora + QStringLiteral("/nada.md"), raiz + QStringLiteral("/quebrado.md")));
  const QString fim = QStringLiteral(" aponta para fora do cofre.");
  struct Caso {
    const char *ferramenta;
    Json args;
    QString caminho;
  };
  const Caso casos[] = {
      {"obsidian_ler", {{"caminho", "x/segredo.md"}}, QStringLiteral("x/segredo.md")},
      {"obsidian_ler", {{"caminho", "atalho"}}, QStringLiteral("atalho.md")},
      {"obsidian_criar", {{"caminho", "x/y/z/nota.md"}, {"conteudo", "oi"}}, QStringLiteral("x/y/z/nota.md")},
      {"obsidian_criar", {{"caminho", "quebrado.md"}, {"conteudo", "oi"}}, QStringLiteral("quebrado.md")},
      {"obsidian_anexar", {{"caminho", "atalho.md"}, {"texto", "mais"}}, QStringLiteral("atalho.md")},
  };
  for (const Caso &c : casos) {
    const ResultadoDoCofre r = chamar(c.ferramenta, c.args);
    EXPECT_FALSE(r.ok) << c.ferramenta;
    EXPECT_EQ(r.rotulo, QStringLiteral("Caminho recusado")) << c.ferramenta;
    EXPECT_EQ(r.saida, QStringLiteral("Caminho \"") + c.caminho + u'"' + fim) << c.ferramenta;
  }
  // The path is checked before permission is sought, so a person is never asked to approve one of
  // these writes. The next check shows that the outside folder still holds just its one file.
  EXPECT_TRUE(pedidos.isEmpty());
  EXPECT_EQ(arquivosFora(), QStringList{fora + QStringLiteral("/segredo.md")});
}

TEST_F(Cofre, LeListaEBusca) {
  escrever(QStringLiteral("Projetos/Ação.md"), "---\ntags: [projeto]\n---\nPlano da obra, acao nova.");
  escrever(QStringLiteral("Projetos/Sub/velho.md"), "#projetos antigos, nada de obra");
  escrever(QStringLiteral("Diario/hoje.md"), QByteArray("obra ").repeated(30) + "#projeto/x");
  escrever(QStringLiteral("longa.md"), QByteArray(70000, 'x'));
  escrever(QStringLiteral("c.md"), "linguagem #c++ sempre");

  // The name is given without ".md", which is added, and a note longer than 60000 units is still a
  // success: it comes back cut, with the marker at its end.
  ResultadoDoCofre r = chamar("obsidian_ler", {{"caminho", "longa"}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Leu longa.md"));
  EXPECT_TRUE(r.saida.endsWith(QStringLiteral("\n[… cortado: 10000 caracteres]")));
  r = chamar("obsidian_ler", {{"caminho", "sumiu"}});
  EXPECT_EQ(r.saida, QStringLiteral("Erro no Obsidian: Não existe nota em \"sumiu.md\"."));

  // The total counts notes at all depths, while the lines below it show only the direct children,
  // folders first and with a slash.
  r = chamar("obsidian_listar");
  EXPECT_EQ(r.saida, QStringLiteral("Cofre: 5 nota(s) no total.\nDiario/\nProjetos/\nc.md\nlonga.md"));
  EXPECT_EQ(r.rotulo, QStringLiteral("Listou o cofre"));
  r = chamar("obsidian_listar", {{"pasta", "Projetos"}});
  EXPECT_EQ(r.saida, QStringLiteral("Projetos: 2 nota(s) no total.\nSub/\nAção.md"));
  r = chamar("obsidian_listar", {{"pasta", "Nada"}});
  EXPECT_EQ(r.saida, QStringLiteral("Pasta vazia ou inexistente: \"Nada\"."));

  // Accents and case do not matter; the name scores 5, the body up to 20.
  r = chamar("obsidian_buscar", {{"consulta", "AÇÃO"}});
  EXPECT_EQ(r.saida.section(u'\n', 0, 0), QStringLiteral("1 nota(s) com \"AÇÃO\" (de 5); as 1 mais relevantes:"));
  EXPECT_TRUE(r.saida.contains(QStringLiteral("• Projetos/Ação.md\n  ")));
  // "Diario/hoje.md" holds the word 30 times, against once in each of the two "Projetos" notes, so
  // it ranks first even with the body's score capped at 20.
  r = chamar("obsidian_buscar", {{"consulta", "obra"}, {"limite", 99}});
  EXPECT_TRUE(r.saida.startsWith(QStringLiteral("3 nota(s) com \"obra\" (de 5); as 3 mais relevantes:\n\n• Diario/hoje.md")));
  // A limit of zero is raised to one, so a search with matches still shows one.
  r = chamar("obsidian_buscar", {{"consulta", "obra"}, {"limite", 0}});
  EXPECT_TRUE(r.saida.contains(QStringLiteral("as 1 mais relevantes")));
  // A note has to hold all the words: three notes have "obra", but just one of them also has
  // "plano".
  r = chamar("obsidian_buscar", {{"consulta", "obra plano"}});
  EXPECT_TRUE(r.saida.startsWith(QStringLiteral("1 nota(s)")));
  // The "#" and the case of the wanted tag are ignored. The frontmatter tag and "#projeto/x"
  // match, while "#projetos" is a different tag, which leaves two of the three notes with "obra".
  r = chamar("obsidian_buscar", {{"consulta", "obra"}, {"tag", "#Projeto"}});
  EXPECT_TRUE(r.saida.startsWith(QStringLiteral("2 nota(s)"))) << r.saida.toStdString();
  r = chamar("obsidian_buscar", {{"consulta", "linguagem"}, {"tag", "c++"}});
  EXPECT_TRUE(r.saida.startsWith(QStringLiteral("1 nota(s)")));
  r = chamar("obsidian_buscar", {{"consulta", "obra"}, {"pasta", "Projetos"}});
  EXPECT_TRUE(r.saida.contains(QStringLiteral("(de 2)")));
  // One-letter words are dropped, so this query has nothing left to search for.
  r = chamar("obsidian_buscar", {{"consulta", "a b"}});
  EXPECT_EQ(r.rotulo, QStringLiteral("Busca vazia"));
  r = chamar("obsidian_buscar", {{"consulta", "zzz"}});
  EXPECT_EQ(r.saida, QStringLiteral("Nenhuma nota com \"zzz\" (procurei em 5 notas)."));
  EXPECT_EQ(r.rotulo, QStringLiteral("Buscou \"zzz\" no Obsidian"));
  // An argument of the wrong type becomes a failed result and does not escape as an exception.
  r = chamar("obsidian_buscar", {{"consulta", "obra"}, {"limite", "muitos"}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Falhou"));
  EXPECT_TRUE(pedidos.isEmpty());
}

TEST_F(Cofre, GravacoesPedemAprovacaoESaoConferidas) {
  // Refused: nothing is written.
  aprovar = false;
  ResultadoDoCofre r = chamar("obsidian_criar", {{"caminho", "Ideias"}, {"conteudo", "oi"}});
  EXPECT_EQ(r.rotulo, QStringLiteral("Recusado no Obsidian"));
  EXPECT_EQ(r.saida, QStringLiteral("A pessoa não aprovou a gravação no Obsidian. Nada foi gravado."));
  EXPECT_FALSE(QFileInfo::exists(raiz + QStringLiteral("/Ideias.md")));
  // Stops the test when the list is empty, since the index below would then be out of range. The
  // request shows the completed path and the final content, ending newline included, so the person
  // approves what would really be written.
  ASSERT_EQ(pedidos.size(), 1);
  EXPECT_EQ(pedidos[0], QStringLiteral("Criar a nota \"Ideias.md\" no Obsidian:\noi\n"));

  aprovar = true;
  // Tags are cleaned before they are written: the "#" and the blanks go, and the empty one is
  // dropped.
  r = chamar("obsidian_criar", {{"caminho", "Ideias"}, {"conteudo", "oi"}, {"tags", {"#a", " b ", ""}}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Criou Ideias.md"));
  EXPECT_EQ(r.saida, QStringLiteral("Gravado e conferido em \"Ideias.md\"."));
  EXPECT_EQ(ler(QStringLiteral("Ideias.md")), QByteArray("---\ntags:\n  - a\n  - b\n---\n\noi\n"));
  // Creating never replaces a note. "Ideias" and "Ideias.md" name the same file, so the second
  // call is turned away; appending has the opposite rule and refuses a note that does not exist.
  r = chamar("obsidian_criar", {{"caminho", "Ideias.md"}, {"conteudo", "de novo"}});
  EXPECT_EQ(r.rotulo, QStringLiteral("Já existe: Ideias.md"));
  r = chamar("obsidian_criar", {{"caminho", "Novas/Pasta/n.md"}, {"conteudo", "x"}});
  EXPECT_TRUE(r.ok);

  r = chamar("obsidian_anexar", {{"caminho", "Ideias"}, {"texto", "  mais  "}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Acrescentou em Ideias.md"));
  EXPECT_EQ(ler(QStringLiteral("Ideias.md")), QByteArray("---\ntags:\n  - a\n  - b\n---\n\noi\n\nmais\n"));
  r = chamar("obsidian_anexar", {{"caminho", "Falta"}, {"texto", "x"}});
  EXPECT_EQ(r.rotulo, QStringLiteral("Não existe: Falta.md"));

  // The daily note follows the vault's own settings.
  escrever(QStringLiteral(".obsidian/daily-notes.json"), R"({"folder":" Diário ","format":"[Dia] YYYY-MM-DD dddd"})");
  // Without `texto` the tool only reads, so it answers that the note is missing and does not
  // create it. With `texto`, the first call creates the note and later ones append to it.
  r = chamar("obsidian_nota_do_dia");
  EXPECT_EQ(r.saida, QStringLiteral("A nota de hoje (\"Diário/Dia 2024-03-04 segunda.md\") ainda não existe."));
  r = chamar("obsidian_nota_do_dia", {{"texto", " primeira "}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(ler(QStringLiteral("Diário/Dia 2024-03-04 segunda.md")), QByteArray("primeira\n"));
  r = chamar("obsidian_nota_do_dia", {{"texto", "segunda"}});
  EXPECT_EQ(r.rotulo, QStringLiteral("Anotou na nota de hoje"));
  EXPECT_EQ(ler(QStringLiteral("Diário/Dia 2024-03-04 segunda.md")), QByteArray("primeira\n\nsegunda\n"));
  // The part before the first colon is the request's heading, which names the action and the note;
  // the text to be written comes after it.
  EXPECT_EQ(pedidos.last().section(u':', 0, 0), QStringLiteral("Acrescentar na nota de hoje \"Diário/Dia 2024-03-04 segunda.md\""));
  r = chamar("obsidian_nota_do_dia");
  EXPECT_EQ(r.saida, QStringLiteral("primeira\n\nsegunda\n"));

  r = chamar("obsidian_salvar_conversa", {{"titulo", "Ideia"}, {"conteudo", "Resumo."}, {"tags", {"x"}}});
  EXPECT_EQ(r.rotulo, QStringLiteral("Salvou Vexora/2024-03-04 Ideia.md"));
  EXPECT_EQ(ler(QStringLiteral("Vexora/2024-03-04 Ideia.md")),
            QByteArray("---\nfonte: vexora\ndata: 2024-03-04\ntags:\n  - vexora\n  - x\n---\n\n# Ideia\n\nResumo.\n"));
  // The same title on the same day would give the same file name, so the second conversation gets
  // " (2)" and the first stays as it was.
  r = chamar("obsidian_salvar_conversa", {{"titulo", "Ideia"}, {"conteudo", "Outro."}});
  EXPECT_EQ(r.rotulo, QStringLiteral("Salvou Vexora/2024-03-04 Ideia (2).md"));
  // Two writes of one note never share a temporary file.
  QStringList sobras;
  QDirIterator it(raiz, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString a = it.next();
    // Looks at the file name only. The temporary folder's own path may well contain "tmp", and
    // testing the full path would then flag every note.
    if (QFileInfo(a).fileName().contains(QStringLiteral("tmp"))) sobras << a;
  }
  EXPECT_TRUE(sobras.isEmpty()) << sobras.join(u' ').toStdString();
}

TEST_F(Cofre, PortaNegadaFerramentasETabela) {
  const std::vector<FerramentaSpec> especs = cofre.especs();
  ASSERT_EQ(especs.size(), 7u);
  EXPECT_EQ(especs[0].nome, QStringLiteral("obsidian_buscar"));
  EXPECT_EQ(especs[0].parametros["required"], Json::array({"consulta"}));
  EXPECT_EQ(especs[0].parametros["properties"]["limite"], (Json{{"type", "integer"}, {"minimum", 1}, {"maximum", 30}}));
  EXPECT_EQ(especs[6].nome, QStringLiteral("obsidian_salvar_conversa"));
  struct Efeito {
    const char *nome;
    bool escreve;
  };
  // An unknown name counts as writing, so a tool missing from the table falls on the cautious
  // side. The daily note counts as writing too, although it only reads when no text is given,
  // because the answer depends on the name alone.
  for (const Efeito e : {Efeito{"obsidian_buscar", false}, {"obsidian_ler", false}, {"obsidian_listar", false},
                         {"obsidian_criar", true}, {"obsidian_anexar", true}, {"obsidian_nota_do_dia", true},
                         {"obsidian_salvar_conversa", true}, {"obsidian_outra", true}})
    EXPECT_EQ(CofreObsidian::escreve(QString::fromUtf8(e.nome)), e.escreve) << e.nome;
  ResultadoDoCofre r = chamar("obsidian_outra");
  EXPECT_EQ(r.saida, QStringLiteral("Ferramenta desconhecida: obsidian_outra"));
  // The vault is still connected here; the denial alone empties the tool list and also stops a
  // call made directly by name.
  negada = true;
  EXPECT_TRUE(cofre.especs().empty());
  r = chamar("obsidian_ler", {{"caminho", "a"}});
  EXPECT_EQ(r.rotulo, QStringLiteral("Obsidian bloqueado"));
  // A content address cannot be opened here: every call says so.
  negada = false;
  // Connecting accepts the address without complaint, and the failure shows up only when a tool
  // tries to use it.
  rodar(cofre.definir(QStringLiteral("fone"), QStringLiteral("content://x")));
  r = chamar("obsidian_listar");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Falhou"));
}
