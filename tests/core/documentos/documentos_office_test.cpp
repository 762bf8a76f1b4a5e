// Word writing and editing as pure operations: paragraphs from text, one
// exact replacement across runs, appended text before the body's section.

#include "core/documentos/documentos.h"
#include "core/documentos/documentos_office.h"
#include "core/documentos/falha_de_formato.h"
#include "core/documentos/pacote_zip.h"

#include <gtest/gtest.h>

namespace {

// Returns the failure's message, or an empty string when nothing was thrown, so comparing with a
// non-empty text proves both that it failed and why. Exceptions of other types pass through and
// fail the test.
QString falha(const std::function<void()> &f) {
  try {
    f();
  } catch (const FalhaDeFormato &e) {
    return e.texto();
  }
  return {};
}

// Builds one paragraph with a bold run for each string. The tests use it for the input and for the
// expected result, so a lost attribute or run property would show as a difference. The text goes
// in unescaped, so callers pass XML such as "&amp;" themselves.
QString paragrafo(const QStringList &runs) {
  QString r = QStringLiteral("<w:p w14:paraId=\"1\"><w:pPr><w:jc w:val=\"left\"/></w:pPr>");
  for (const QString &t : runs) r += QStringLiteral("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">") + t + QStringLiteral("</w:t></w:r>");
  return r + QStringLiteral("</w:p>");
}

TEST(DocumentosOffice, ParagrafosDoTexto) {
  // One "#" gives the title style and "##" the first heading level. Both list marks become the
  // same bullet, the carriage return disappears, a blank line stays as an empty paragraph, and
  // blanks around a heading are trimmed.
  EXPECT_EQ(DocumentosOffice::_blocosWord(QStringLiteral("# Relatório\r\n\n  ## Vendas  \n- item A\n* item B\nTexto & <fim>")),
            QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"Title\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Relatório</w:t></w:r></w:p>"
                           "<w:p/>"
                           "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Vendas</w:t></w:r></w:p>"
                           "<w:p><w:pPr><w:pStyle w:val=\"ListParagraph\"/></w:pPr><w:r><w:t xml:space=\"preserve\">• item A</w:t></w:r></w:p>"
                           "<w:p><w:pPr><w:pStyle w:val=\"ListParagraph\"/></w:pPr><w:r><w:t xml:space=\"preserve\">• item B</w:t></w:r></w:p>"
                           "<w:p><w:r><w:t xml:space=\"preserve\">Texto &amp; &lt;fim&gt;</w:t></w:r></w:p>"));
  // Marks that are not supported stay as plain text: four hashes, a hash with no blank after it, a
  // numbered item and inline bold.
  for (const char *literal : {"#### x", "#x", "1. x", "**x**"})
    EXPECT_EQ(DocumentosOffice::_blocosWord(QString::fromUtf8(literal)),
              QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">") + DocumentosOffice::_xml(QString::fromUtf8(literal)) +
                  QStringLiteral("</w:t></w:r></w:p>"));
  // What XML 1.0 cannot hold goes: controls, lone surrogates, U+FFFE/U+FFFF.
  QString sujo = QStringLiteral("a\u0001b\tc");
  sujo += QChar(0xD800);
  sujo += QChar(0xFFFF);
  sujo += QString::fromUtf8("\U0001F600\"'");
  // The tab is allowed in XML and stays, and so does the emoji, whose two surrogates form a valid
  // pair.
  EXPECT_EQ(DocumentosOffice::_xml(sujo), QString::fromUtf8("ab\tc\U0001F600&quot;&apos;"));
  // Decoding is a single pass, so "&amp;lt;" becomes "&lt;" and not "<". Numeric references are
  // left as they are.
  EXPECT_EQ(DocumentosOffice::_desxml(QStringLiteral("&amp;lt; &#233;")), QStringLiteral("&lt; &#233;"));
  EXPECT_EQ(falha([] { DocumentosOffice::criarWord(QStringLiteral("  \n "), QStringLiteral("t")); }),
            QStringLiteral("O conteúdo do documento está vazio."));
}

TEST(DocumentosOffice, UmaTrocaExataPorParagrafo) {
  struct Caso {
    QString xml;
    const char *antigo, *novo;
    QString esperado;
  };
  // The old text occurs once in each paragraph, which shows that uniqueness is judged over the
  // whole document and not one paragraph at a time.
  const QString dois = paragrafo({QStringLiteral("x y")}) + paragrafo({QStringLiteral("x y")});
  // In the first case the runs join to "Olá mundo!". The nine units of the old text cover the
  // first two runs and the "do" of the third, so "Oi" lands in the first, the second is left empty
  // and the third keeps "!". Matching is done on decoded text, so "a & b" finds "a &amp; b", and
  // new text is escaped, so "&#65;" stays literal and does not turn into "A".
  const Caso casos[] = {
      // The new text takes the run where the old one begins; runs between
      // are emptied, the rest kept.
      {paragrafo({QStringLiteral("Olá "), QStringLiteral("mun"), QStringLiteral("do!")}), "Olá mundo", "Oi",
       paragrafo({QStringLiteral("Oi"), QString(), QStringLiteral("!")})},
      {paragrafo({QStringLiteral("a &amp; b")}), "a & b", "c < d", paragrafo({QStringLiteral("c &lt; d")})},
      // A run the edit does not touch keeps its bytes; a rewritten one
      // keeps its character references' meaning.
      {paragrafo({QStringLiteral("caf&#233; "), QStringLiteral("velho &#233;")}), "velho", "novo",
       paragrafo({QStringLiteral("caf&#233; "), QStringLiteral("novo é")})},
      {paragrafo({QStringLiteral("fim")}), "fim", "&#65;", paragrafo({QStringLiteral("&amp;#65;")})},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(DocumentosOffice::_substituirUnicoEmParagrafos(c.xml, QString::fromUtf8(c.antigo), QString::fromUtf8(c.novo)),
              c.esperado)
        << c.antigo;
  const QString um = paragrafo({QStringLiteral("ab ab")});
  EXPECT_EQ(falha([&] { DocumentosOffice::_substituirUnicoEmParagrafos(dois, QStringLiteral("x"), QStringLiteral("z")); }),
            QStringLiteral("O texto \"x\" aparece 2 vezes; envie mais contexto."));
  EXPECT_EQ(falha([&] { DocumentosOffice::_substituirUnicoEmParagrafos(um, QStringLiteral("ab"), QStringLiteral("z")); }),
            QStringLiteral("O texto \"ab\" aparece 2 vezes; envie mais contexto."));
  // A match cannot run from the end of one paragraph into the start of the next, so "y x" is not
  // found here.
  EXPECT_EQ(falha([&] { DocumentosOffice::_substituirUnicoEmParagrafos(dois, QStringLiteral("y x"), QStringLiteral("z")); }),
            QStringLiteral("Não achei o texto exato \"y x\"."));
  EXPECT_EQ(falha([&] { DocumentosOffice::_substituirUnicoEmParagrafos(dois, QString(), QStringLiteral("z")); }),
            QStringLiteral("O texto antigo não pode ser vazio."));
}

TEST(DocumentosOffice, EdicaoGuardaAsOutrasPartesEAcrescentaNoFim) {
  const QByteArray novo = DocumentosOffice::criarWord(QStringLiteral("# Título\nprimeiro\nsegundo"), QStringLiteral("T"));
  const PacoteZip antes(novo, 1 << 30, 1 << 30);
  // Replacements run in order, each on the result of the one before: "primeiro" becomes "um", and
  // the second pair then finds that "um" and turns it into "1".
  const QByteArray editado = DocumentosOffice::editarWord(
      novo, Json::array({{{"antigo", "primeiro"}, {"novo", "um"}}, {{"antigo", "um"}, {"novo", "1"}}}),
      QStringLiteral("## Fim"));
  const PacoteZip depois(editado, 1 << 30, 1 << 30);
  EXPECT_EQ(depois.nomes(), antes.nomes());
  // Only the main document part may change; the others have to come out with the same bytes, or an
  // edit could damage styles or relationships it never meant to touch.
  for (const QString &n : antes.nomes())
    if (n != u"word/document.xml") {
      EXPECT_EQ(*depois.bytesDe(n), *antes.bytesDe(n)) << n.toStdString();
    }
  EXPECT_EQ(Documentos::lerBytes(editado, QStringLiteral("a.docx")).texto, QStringLiteral("Título\n1\nsegundo\nFim"));
  const QString xml = *depois.parte(QStringLiteral("word/document.xml"));
  // The section properties have to stay the last element of the body, so new paragraphs go just
  // before them.
  EXPECT_TRUE(xml.contains(QStringLiteral("Fim</w:t></w:r></w:p><w:sectPr>")));

  // Two sections: the appended text goes before the body's own one, not
  // into the paragraph that ends the first.
  const QString duasSecoes = QStringLiteral("<w:document><w:body><w:p><w:pPr><w:sectPr><w:pgSz/></w:sectPr></w:pPr>"
                                            "<w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p>"
                                            "<w:sectPr><w:pgSz/></w:sectPr></w:body></w:document>");
  // A package with this single part is enough for an edit, and an empty list of replacements is
  // accepted as long as there is text to append.
  const QByteArray pacote = zipDeTextos({{QStringLiteral("word/document.xml"), duasSecoes.toUtf8()}});
  const QString fim = *PacoteZip(DocumentosOffice::editarWord(pacote, Json::array(), QStringLiteral("c")), 1 << 30, 1 << 30)
                           .parte(QStringLiteral("word/document.xml"));
  EXPECT_TRUE(fim.endsWith(QStringLiteral("<w:t>b</w:t></w:r></w:p><w:p><w:r><w:t xml:space=\"preserve\">c</w:t></w:r></w:p>"
                                          "<w:sectPr><w:pgSz/></w:sectPr></w:body></w:document>")))
      << fim.toStdString();

  struct Caso {
    QByteArray bytes;
    Json trocas;
    const char *acrescentar, *mensagem;
  };
  // The oversized input is one byte over the ceiling. Blank text to append counts as none, so with
  // no replacements there is nothing to do. In the last case the first replacement would succeed,
  // but the second finds nothing and the whole edit fails.
  const Caso casos[] = {
      {QByteArray(), Json::array(), "x", "O documento está vazio ou passa de 20 MB."},
      {QByteArray(Documentos::kTetoDeTamanho + 1, 'x'), Json::array(), "x", "O documento está vazio ou passa de 20 MB."},
      {novo, Json::array(), "  ", "Informe uma substituição ou um conteúdo para acrescentar."},
      {zipDeTextos({{QStringLiteral("word/outro.xml"), "<x/>"}}), Json::array(), "x", "DOCX sem document.xml."},
      {zipDeTextos({{QStringLiteral("word/document.xml"), "<w:body><w:p/></w:body>"}}), Json::array(), "x",
       "DOCX sem seção editável."},
      {novo, Json::array({{{"antigo", "segundo"}, {"novo", "x"}}, {{"antigo", "nada"}}}), "", "Não achei o texto exato \"nada\"."},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(falha([&] { DocumentosOffice::editarWord(c.bytes, c.trocas, QString::fromUtf8(c.acrescentar)); }),
              QString::fromUtf8(c.mensagem));
  // Only checks that the input is refused with some message, without fixing its wording.
  EXPECT_FALSE(falha([] { DocumentosOffice::editarWord("não é zip", Json::array(), QStringLiteral("x")); }).isEmpty());
}

TEST(DocumentosOffice, ApresentacaoNova) {
  Json topicos = Json::array();
  // One topic more than a slide takes: the text read back goes from "t30" straight to the second
  // slide, so "t31" is dropped.
  for (int i = 1; i <= 31; ++i) topicos.push_back(QStringLiteral("t%1").arg(i).toStdString());
  // Loose input is accepted: the number 7 becomes the title's text, and `topicos` that is not a
  // list gives way to the lines of `conteudo`, with the "- " removed. An empty object still makes
  // a slide, titled by its position.
  const QByteArray pptx = DocumentosOffice::criarPowerPoint(
      Json::array({{{"titulo", 7}, {"topicos", topicos}}, {{"topicos", "não é lista"}, {"conteudo", "a\r\n- b"}}, Json::object()}),
      QStringLiteral(" Aula "));
  const PacoteZip z(pptx, 1 << 30, 1 << 30);
  // The first relationship id belongs to the slide master, so slide n uses rId(n + 1): three
  // slides take rId2 to rId4, with slide ids counting up from 256.
  EXPECT_TRUE(z.parte(QStringLiteral("ppt/presentation.xml"))
                  ->contains(QStringLiteral("<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/><p:sldId id=\"257\" r:id=\"rId3\"/>"
                                            "<p:sldId id=\"258\" r:id=\"rId4\"/></p:sldIdLst>")));
  EXPECT_TRUE(z.parte(QStringLiteral("ppt/_rels/presentation.xml.rels"))->contains(QStringLiteral("Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideMaster\"")));
  EXPECT_TRUE(z.parte(QStringLiteral("docProps/core.xml"))->contains(QStringLiteral("<dc:title>Aula</dc:title>")));
  EXPECT_TRUE(z.parte(QStringLiteral("docProps/app.xml"))->contains(QStringLiteral("<Slides>3</Slides>")));
  const QString lido = Documentos::lerBytes(pptx, QStringLiteral("a.pptx")).texto;
  EXPECT_TRUE(lido.startsWith(QStringLiteral("## Slide 1\n7\nt1\n")));
  EXPECT_TRUE(lido.contains(QStringLiteral("t30\n\n## Slide 2\nSlide 2\na\nb\n\n## Slide 3\nSlide 3"))) << lido.toStdString();
  // A text body needs at least one paragraph, so a slide with no content gets an empty one.
  EXPECT_TRUE(z.parte(QStringLiteral("ppt/slides/slide3.xml"))
                  ->contains(QStringLiteral("<a:lstStyle/><a:p><a:endParaRPr lang=\"pt-BR\" sz=\"2400\"/></a:p></p:txBody>")));
  // The two counts just outside the accepted range of 1 to 200.
  for (const int n : {0, 201}) {
    Json slides = Json::array();
    for (int i = 0; i < n; ++i) slides.push_back(Json::object());
    EXPECT_EQ(falha([&] { DocumentosOffice::criarPowerPoint(slides, QString()); }), QStringLiteral("Informe entre 1 e 200 slides."));
  }
  // The slide number has to be a JSON number: the string "2" is not converted, and it gets the
  // same message as a number below 1.
  EXPECT_EQ(falha([&] { DocumentosOffice::editarPowerPoint(pptx, Json::array({{{"slide", "2"}, {"antigo", "a"}}})); }),
            QStringLiteral("O número do slide precisa começar em 1."));
  EXPECT_EQ(falha([&] { DocumentosOffice::editarPowerPoint(pptx, Json::array({{{"slide", 4}, {"antigo", "a"}}})); }),
            QStringLiteral("Não achei o slide 4."));
  // A second replacement sees what the first wrote.
  const QByteArray editado = DocumentosOffice::editarPowerPoint(
      pptx, Json::array({{{"slide", 2}, {"antigo", "b"}, {"novo", "bê"}}, {{"slide", 2}, {"antigo", "bê"}, {"novo", "B & C"}}}));
  // "b" becomes "bê" and then "B & C", which comes back unescaped when read. The line "a" before
  // it shows that the neighbouring paragraph was left alone.
  EXPECT_TRUE(Documentos::lerBytes(editado, QStringLiteral("a.pptx")).texto.contains(QStringLiteral("\na\nB & C\n")));
}

} // namespace
