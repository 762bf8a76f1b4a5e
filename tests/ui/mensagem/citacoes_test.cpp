/*
 * Checks the path of a numbered source marker from answer text to chip: "[1]" is rewritten as a
 * Markdown link to source 1, the parser reads that link, and it counts as a citation when its text
 * and address both match the source. Two further functions deal with a source list typed at the
 * end of an answer, one turning it into sources, the other dropping it when sources are already
 * known. The cases are mostly tables of input and exact output, where unchanged text means the
 * function declined. Labels, card widths and the kinds of inline code are covered too.
 */
#include "impressao.h"
#include "ui/mensagem/citacoes.h"
#include "ui/mensagem/markdown.h"
#include "ui/mensagem/links_da_conversa.h"

#include <gtest/gtest.h>

using namespace citacoes;

namespace {
WebSource fonte(const char *link, const char *titulo = "", const char *site = "") {
  WebSource f;
  f.link = QString::fromUtf8(link);
  f.title = QString::fromUtf8(titulo);
  f.siteName = QString::fromUtf8(site);
  return f;
}
QString u(const char *s) { return QString::fromUtf8(s); }
} // namespace

TEST(Citacoes, MarcadoresViramLinksForaDeCodigo) {
  const QList<WebSource> uma{fonte("https://a.com/x(1)")};
  // With one source, "[2]", "[0]" and "[100]" are out of range and stay. So do markers in closed
  // code spans, after an unclosed backtick, after "!" and in an existing link. A "~~~" line does
  // not close a fence opened with backticks. Parentheses in the address become %28 and %29, since
  // a bare ")" could end the link's target early.
  const std::pair<const char *, const char *> casos[] = {
      {"Diz [1].", "Diz [1](https://a.com/x%281%29)."},
      {"[2] e [0] e [100]", "[2] e [0] e [100]"},
      {"![1] imagem", "![1] imagem"},
      {"[1](https://outro.com) já é link", "[1](https://outro.com) já é link"},
      {"`[1]` e ``a ` [1]`` e [1]", "`[1]` e ``a ` [1]`` e [1](https://a.com/x%281%29)"},
      {"`aberto [1]", "`aberto [1]"},
      {"```\n[1]\n~~~\n[1]\n```\n[1]", "```\n[1]\n~~~\n[1]\n```\n[1](https://a.com/x%281%29)"},
      {"  ~~~py\n[1]\n~~~\n[1]", "  ~~~py\n[1]\n~~~\n[1](https://a.com/x%281%29)"},
      {"[１] largo", "[１] largo"},
      {"sem colchete", "sem colchete"},
  };
  for (const auto &[entrada, saida] : casos) EXPECT_EQ(markdownComCitacoesInline(u(entrada), uma), u(saida)) << entrada;
  // A source that is not a web address leaves its marker as typed.
  EXPECT_EQ(markdownComCitacoesInline(u("ver [1]"), {fonte("javascript:alert(1)")}), u("ver [1]"));
  EXPECT_EQ(markdownComCitacoesInline(u("ver [1]"), {}), u("ver [1]"));
  // Of a thousand sources only one- and two-digit markers link.
  QList<WebSource> mil;
  // Counting from 1 puts address f99 at marker 99. "[100]" stays as typed although a hundredth
  // source exists.
  for (int i = 1; i <= 1000; ++i) mil << fonte(QStringLiteral("https://f%1.com/").arg(i).toUtf8().constData());
  EXPECT_EQ(markdownComCitacoesInline(u("[99] [100] [1000]"), mil), u("[99](https://f99.com/) [100] [1000]"));
}

// A link holding brackets, backticks or a break cannot reshape the answer.
TEST(Citacoes, EnderecoHostilVaiCodificadoInteiro) {
  // The "](" inside the address would close the link early if it were copied as it is.
  const QList<WebSource> f{fonte("https://a.com/a](javascript:x)'!*")};
  const QString r = markdownComCitacoesInline(u("[1]"), f);
  ASSERT_TRUE(r.startsWith(u("[1](https://a.com/a"))) << r.toStdString();
  // Strips "[1](" (four characters) and the final ")": for "[1](abc)", 8 long, mid(4, 3) gives
  // "abc".
  const QString alvo = r.mid(4, r.size() - 5);
  for (const QChar c : u("()[]'")) EXPECT_FALSE(alvo.contains(c)) << r.toStdString();
  const DocumentoMd d = markdown::analisar(r);
  ASSERT_EQ(d.blocos.size(), 1);
  ASSERT_EQ(d.blocos[0].links.size(), 1);
  // Encoding may change the spelling but not the destination, so both sides are compared in their
  // comparable form.
  EXPECT_EQ(links::enderecoComparavel(d.blocos[0].links[0].alvo), links::enderecoComparavel(f[0].link));
}

TEST(Citacoes, BibliografiaDigitadaViraFichas) {
  {
    const auto b = separarBibliografiaTextual(
        u("Texto.\n\nFontes:\n- [Um](https://www.um.com/a)\n- [Dois](https://dois.org/b)\n"));
    EXPECT_EQ(b.corpo, u("Texto."));
    ASSERT_EQ(b.fontes.size(), 2);
    EXPECT_EQ(b.fontes[0].title, u("Um"));
    EXPECT_EQ(b.fontes[0].link, u("https://www.um.com/a"));
    EXPECT_EQ(b.fontes[0].siteName, u("um.com"));
    EXPECT_TRUE(b.fontes[0].snippet.isEmpty());
  }
  // The same address twice gives one chip; a heading at the very start leaves no body.
  {
    const auto b = separarBibliografiaTextual(u("## Sources: [A](https://a.com) • [B](https://a.com)"));
    // QString compares null and empty as equal, so either passes.
    EXPECT_EQ(b.corpo, QString());
    EXPECT_EQ(b.fontes.size(), 1);
  }
  const char *ficam[] = {
      "Texto.\n\nFontes:\n1. [Um](https://um.com)\n",           // a numbered item
      "Texto.\n\nFontes:\nveja [Um](https://um.com) aqui\n",    // prose
      "Texto.\nFontes:\n[Um](https://um.com)\n",                // no empty line before
      "Texto.\n\nFontes\n[Um](https://um.com)\n",               // no colon
      "Texto.\n\nFontes:\n[Um](ftp://um.com)\n",                // no web link
      "Texto.\n\nReferências: nada",                            // no link
  };
  // A section that fails one condition is left whole: no sources come out and the text returns
  // unchanged, never half cut.
  for (const char *t : ficam) {
    const auto b = separarBibliografiaTextual(u(t));
    EXPECT_TRUE(b.fontes.isEmpty()) << t;
    EXPECT_EQ(b.corpo, u(t)) << t;
  }
}

TEST(Citacoes, BibliografiaRepetidaSaiSoQuandoSoRepete) {
  const QList<WebSource> f{fonte("https://a.com")};
  const std::pair<const char *, const char *> casos[] = {
      {"Resposta.\n\nReferências:\n[1] a.com\n② https://b.org\nwww.exemplo.com.br", "Resposta."},
      {"Resposta.\n\n### REFERENCES: [1]\n\n", "Resposta."},
      {"Resposta.\n\nReferências:\n[1] a.com\nisto é prosa\n", nullptr},
      {"Referências:\n[1] a.com", nullptr},
      {"Resposta.\nReferências:\n[1] a.com", nullptr},
      {"Resposta.\n\nReferências:", nullptr},
  };
  for (const auto &[entrada, saida] : casos)
    EXPECT_EQ(textoSemBibliografiaDuplicada(u(entrada), f), saida ? u(saida) : u(entrada)) << entrada;
  // Without known sources the typed list repeats nothing, so it stays.
  EXPECT_EQ(textoSemBibliografiaDuplicada(u("R.\n\nFontes: [1]"), {}), u("R.\n\nFontes: [1]"));
}

TEST(Citacoes, RotulosLarguraEChip) {
  EXPECT_EQ(rotuloDaFonteInline(fonte("https://www.site.com/x", "T", " Site "), 1), u("Site"));
  EXPECT_EQ(rotuloDaFonteInline(fonte("https://www.site.com/x", "T"), 1), u("site.com"));
  EXPECT_EQ(rotuloDaFonteInline(fonte("http://[x", " T "), 1), u("http://[x"));
  EXPECT_EQ(rotuloDaFonteInline(fonte("sem-host", " T "), 1), u("T"));
  EXPECT_EQ(rotuloDaFonteInline(fonte("", " T "), 2), u("T"));
  EXPECT_EQ(rotuloDaFonteInline(fonte(""), 3), u("[3]"));
  // Length counts whole characters, not UTF-16 units: 28 letters and 2 emoji make 30, cut to 23
  // plus the ellipsis. The next text has 24 characters in 26 units and stays whole.
  const QString trinta = QString(u'a').repeated(28) + u("😀😀");
  EXPECT_EQ(rotuloCurtoDaFonte(trinta), QString(u'a').repeated(23) + u'…');
  const QString vinteQuatro = QString(u'b').repeated(22) + u("😀😀");
  EXPECT_EQ(rotuloCurtoDaFonte(vinteQuatro), vinteQuatro);
  EXPECT_DOUBLE_EQ(larguraDoCartaoDeFonte(1000, false), 276);
  EXPECT_DOUBLE_EQ(larguraDoCartaoDeFonte(600, false), 260);
  EXPECT_DOUBLE_EQ(larguraDoCartaoDeFonte(250, true), 180);
  EXPECT_DOUBLE_EQ(larguraDoCartaoDeFonte(100, false), 220);
  const QList<WebSource> f{fonte("https://a.com/p"), fonte("https://b.com/q")};
  // Returns the source's number counted from 1, or 0 for an ordinary link. The text must be that
  // number, bare or in brackets, and the address must be that source's: "1" with the second
  // source's address gives 0.
  EXPECT_EQ(citacaoDoLink(u("1"), u("https://a.com/p"), f), 1);
  EXPECT_EQ(citacaoDoLink(u("[2]"), u("https://b.com/q"), f), 2);
  EXPECT_EQ(citacaoDoLink(u("[3]"), u("https://b.com/q"), f), 0);
  EXPECT_EQ(citacaoDoLink(u("1"), u("https://b.com/q"), f), 0);
  EXPECT_EQ(citacaoDoLink(u("um"), u("https://a.com/p"), f), 0);
}

// The renderer draws a citation link as a chip with the source's label and
// any other link as an ordinary one.
TEST(Citacoes, RendererDesenhaChipSoParaCitacao) {
  EstiloMd e;
  // Sources are handed to the parser already in comparable form, and their position gives the
  // number: the first is 1.
  e.fontes = {FonteMd{*links::enderecoComparavel(u("https://a.com/p")), u("a.com")}};
  const DocumentoMd d = markdown::analisar(u("Veja [1](https://a.com/p) e [1](https://b.com) e [x](https://a.com/p)."), e);
  ASSERT_EQ(d.blocos.size(), 1);
  const auto &ls = d.blocos[0].links;
  ASSERT_EQ(ls.size(), 3);
  EXPECT_EQ(ls[0].citacao, 1);
  // Right number, wrong address; the next link has the right address but text that is no number.
  EXPECT_EQ(ls[1].citacao, 0);
  EXPECT_EQ(ls[2].citacao, 0);
  // The chip's globe is the icon set's, in the muted text colour.
  EXPECT_EQ(d.blocos[0].html.count(u("<img src=\"image://icone/navegador/5a6272\"")), 1);
  EXPECT_TRUE(d.blocos[0].html.contains(u("a.com")));
}

// What an inline code span names, and the chip the renderer draws for it.
TEST(ReferenciasDaConversa, TipoDoCodigoEmLinha) {
  using T = links::TipoReferenciaDaConversa;
  const std::pair<const char *, T> casos[] = {
      {"db:usuarios", T::banco},        {"POSTGRES", T::banco},           {"schema.sql", T::banco},
      {"src/components", T::pasta},     {"C:\\Users\\me\\Docs", T::pasta}, {"app.py", T::arquivo},
      {"notas.txt", T::arquivo},        {"/api/users", T::codigo},        {"fetch(url)", T::codigo},
      {"https://a.com/b/c", T::codigo}, {"https://a.com/b/i.html", T::arquivo}, {"lib/x.py", T::arquivo},
  };
  for (const auto &[t, esperado] : casos) EXPECT_EQ(links::tipoReferenciaDaConversa(u(t)), esperado) << t;
  const DocumentoMd d = markdown::analisar(u("Abra `app.py`, a pasta `src/ui`, o banco `db:x` e chame `f()`."));
  ASSERT_EQ(d.blocos.size(), 1);
  const QString &h = d.blocos[0].html;
  // Each kind's icon of the set: a file in the accent, the others muted.
  EXPECT_EQ(h.count(u("image://icone/documento/2563eb")), 1);
  EXPECT_EQ(h.count(u("image://icone/pasta/5a6272")), 1);
  EXPECT_EQ(h.count(u("image://icone/servidor/5a6272")), 1);
  // The plain text keeps the words of the code spans without backticks or any trace of the icons.
  EXPECT_EQ(d.blocos[0].plano, u("Abra app.py, a pasta src/ui, o banco db:x e chame f()."));
}
