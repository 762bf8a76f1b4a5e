// The PDF extractor: content operators and maps over small hand-made files,
// and a corpus made by LibreOffice, Ghostscript and qpdf read beside
// pdftotext.

#include "core/documentos/pdf_texto.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// One indirect object of a hand-made file. With no fluxo the object has no stream at all, which
// differs from an empty one.
struct ObjPdf {
  int numero;
  QByteArray dicionario;
  std::optional<QByteArray> fluxo = std::nullopt;
};

// Writes the objects in the order given, with no cross-reference table, so the extractor has to
// find them by scanning for "n 0 obj". The trailer's /Root names object 1 even where that object
// is a page and not a catalog. `cauda` lands between the last object and the trailer.
QByteArray pdfDe(const std::vector<ObjPdf> &objs, const QByteArray &cauda = {}) {
  QByteArray r = "%PDF-1.4\n";
  for (const ObjPdf &o : objs) {
    r += QByteArray::number(o.numero) + " 0 obj\n" + o.dicionario;
    if (o.fluxo) r += "\nstream\n" + *o.fluxo + "\nendstream";
    r += "\nendobj\n";
  }
  return r + cauda + "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
}

// One page whose font /F1 is `fonte` (object 2) and whose content is `conteudo`;
// `extras` go after them (a ToUnicode map as object 4, say).
QByteArray pagina(const QByteArray &conteudo, const QByteArray &fonte = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                  std::vector<ObjPdf> extras = {}) {
  // The /Length of 0 does not match the content, so these tests also require the end of a stream
  // to be found without relying on it.
  std::vector<ObjPdf> o = {{1, "<< /Type /Page /Resources << /Font << /F1 2 0 R >> >> /Contents 3 0 R >>"},
                           {2, fonte},
                           {3, "<< /Length 0 >>", conteudo}};
  for (auto &e : extras) o.push_back(std::move(e));
  return pdfDe(o);
}

// Gives a bare zlib stream, the form /FlateDecode expects; qCompress would put four bytes of
// length in front.
QByteArray deflate(const QByteArray &b) {
  // compress needs room for the worst case and then stores the real size in n, to which the buffer
  // is cut. Left uncut, the stream would end in stray zero bytes.
  uLongf n = compressBound(uLong(b.size()));
  QByteArray r(qsizetype(n), '\0');
  compress(reinterpret_cast<Bytef *>(r.data()), &n, reinterpret_cast<const Bytef *>(b.constData()), uLong(b.size()));
  r.resize(qsizetype(n));
  return r;
}

// Puts text and reason in one string, the reason marked by "!", so a table can expect either and a
// refusal cannot pass for extracted text.
QString texto(const QByteArray &pdf) {
  const ResultadoPdf r = PdfTexto::extrair(pdf);
  return r.motivo ? QStringLiteral("!") + *r.motivo : r.texto;
}

TEST(PdfTexto, ConteudoViraLinhasEspacosETextos) {
  struct Caso {
    const char *conteudo;
    const char *esperado;
  };
  // Spaces come from positions. In a TJ array -20 is kerning and -300, 3.6 points at size 12, is a
  // gap between words. Td counts from the start of the line, not from the end of the text shown:
  // "AB" in Helvetica 12 is about 16 points wide, so moving 30 leaves a gap and moving 10 does
  // not. A change in height starts a new line. In strings, \101 is octal for "A", balanced
  // parentheses need no escape, the odd digit in <4> is completed with a zero to 0x40, and an
  // unclosed string still gives its text.
  const Caso casos[] = {
      {"BT /F1 12 Tf 72 700 Td (A) Tj 0 -14 Td (B) Tj ET", "A\nB"},
      {"BT /F1 12 Tf [(Hel) -20 (lo) -300 (World)] TJ ET", "Hello World"},
      {"BT /F1 12 Tf (AB) Tj 30 0 Td (C) Tj ET", "AB C"},
      {"BT /F1 12 Tf (AB) Tj 10 0 Td (C) Tj ET", "ABC"},
      {"BT /F1 12 Tf (a\\(b\\)c\\101) Tj ET", "a(b)cA"},
      {"BT /F1 12 Tf (x(y)z) Tj ET", "x(y)z"},
      {"BT /F1 12 Tf <48656C6C6F> Tj ET", "Hello"},
      {"BT /F1 12 Tf <4> Tj ET", "@"},
      // The ' operator's string goes on the next line.
      {"BT /F1 12 Tf (linha\\\ncontinua) Tj (\\223aspas\\224) ' ET", "linhacontinua\n\u201caspas\u201d"},
      {"BT /F1 12 Tf (um) Tj 20 TL <646f6973> ' 1 2 (tres) \" ET", "um\ndois\ntres"},
      {"BT /F1 10 Tf 1 0 0 1 72 700 Tm (Um) Tj 1 0 0 1 72 680 Tm (Dois) Tj 1 0 0 1 120 680 Tm (Tres) Tj ET",
       "Um\nDois Tres"},
      {"BT /F1 12 Tf (sem fim", "sem fim"},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(texto(pagina(c.conteudo)), QString::fromUtf8(c.esperado)) << c.conteudo;
}

TEST(PdfTexto, MapasDeCaracteres) {
  // The map is object 4, which the loop below adds to the page as an extra object.
  const QByteArray comMapa = "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Sans /ToUnicode 4 0 R >>";
  struct Caso {
    const char *cmap;
    const char *conteudo;
    const char *esperado;
  };
  // The number of bytes in a code comes from the code space or, without one, from the codes:
  // 0x0101 is past 255, so two bytes are read, while <0020> to <0022> fit in one although written
  // with four digits. Ranges count up from their target or take it from an array. Had the range of
  // 131,073 codes been honoured, "Z" (0x5A) would read as 0x41 + 0x5A, a control character, and
  // not as itself.
  const Caso casos[] = {
      {"begincodespacerange <00> <FF> endcodespacerange beginbfchar <01> <0041> endbfchar", "BT /F1 9 Tf <01> Tj ET",
       "A"},
      // Codes past 255 and no code space: two bytes a code.
      {"beginbfchar <0101> <00E7> <0102> <0061> endbfchar", "BT /F1 9 Tf <01010102> Tj ET", "ça"},
      {"beginbfrange <0020> <0022> <0041> endbfrange", "BT /F1 9 Tf <202122> Tj ET", "ABC"},
      {"beginbfrange <01> <02> [<0066> <006F>] endbfrange", "BT /F1 9 Tf <0102> Tj ET", "fo"},
      // A ligature's range reads every unit, surrogates pair up.
      {"begincodespacerange <00> <FF> endcodespacerange beginbfrange <05> <05> <00660069> endbfrange "
       "beginbfchar <06> <D83DDE00> endbfchar",
       "BT /F1 9 Tf <0506> Tj ET", "fi\U0001F600"},
      // A range wider than 65,536 codes is ignored; an unmapped code of a
      // one-byte map falls back to the byte.
      {"begincodespacerange <00> <FF> endcodespacerange beginbfrange <000000> <020000> <0041> endbfrange "
       "beginbfchar <01> <0042> endbfchar",
       "BT /F1 9 Tf (\\001Z) Tj ET", "BZ"},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(texto(pagina(c.conteudo, comMapa, {{4, "<< >>", QByteArray(c.cmap)}})), QString::fromUtf8(c.esperado))
        << c.cmap;
}

TEST(PdfTexto, MotivosDaFalha) {
  // A Type0 font's codes need not be characters, so without a ToUnicode map the bytes are not read
  // as letters and the file gets a reason instead.
  const QByteArray semMapa = pagina("BT /F1 9 Tf <0102> Tj ET", "<< /Type /Font /Subtype /Type0 /BaseFont /X >>");
  // The image's bytes begin with "BT", the operator that opens text, but an image stream is not
  // searched for text.
  const QByteArray imagem = pdfDe({{1, "<< /Type /XObject /Subtype /Image /Width 1 >>", QByteArray("BT lixo")}});
  // Code 1 maps to a control character, 2 to a private-use one, 3 to "a".
  const QByteArray estranha = "<< /Type /Font /Subtype /TrueType /ToUnicode 4 0 R >>";
  const QByteArray mapaEstranho = "begincodespacerange <00> <FF> endcodespacerange "
                                  "beginbfchar <01> <0001> <02> <E000> <03> <0061> endbfchar";
  // Of 100 letters, `embaralhado` has four control characters and four private-use ones, `quase`
  // seven control characters. Eight bad ones are refused and seven accepted, so the two kinds must
  // be counted together for the first to fail.
  QByteArray embaralhado = "BT /F1 9 Tf <", quase = "BT /F1 9 Tf <";
  for (int i = 0; i < 100; ++i) embaralhado += i < 4 ? "01" : i < 8 ? "02" : "03";
  for (int i = 0; i < 100; ++i) quase += i < 7 ? "01" : "03";
  QByteArray protegidoNoInicio = pagina("BT /F1 9 Tf (ok) Tj ET");
  // Byte 20 is just inside the page's dictionary: 9 bytes of header, 8 of "1 0 obj" and 3 of "<<
  // ". An /Encrypt there, more than 3,000 bytes before the trailer, does not make the file a
  // protected one.
  protegidoNoInicio.insert(20, "/Encrypt 9 0 R\n" + QByteArray(3100, ' '));
  struct Caso {
    QByteArray pdf;
    const char *esperado;
  };
  // Four bytes are too short to be taken for a file, and the header must sit at the very first
  // byte, so one leading space is enough to refuse. The appended trailer's /Encrypt points at an
  // object that does not exist and still gives the password reason, ahead of the readable content.
  const Caso casos[] = {
      {"%PDF", "!arquivo vazio"},
      {" %PDF-1.4 1 0 obj", "!não parece um PDF"},
      {pagina("BT (a) Tj ET") + "trailer << /Encrypt 5 0 R >>", "!protegido por senha"},
      {protegidoNoInicio, "ok"},
      {"%PDF-1.4\nnada aqui\n", "!não consegui abrir o miolo do arquivo"},
      {semMapa, "!as letras deste PDF não trazem mapa de caracteres"},
      {imagem, "!este PDF não tem texto — parece digitalizado (imagem)"},
      {pagina(embaralhado + "> Tj ET", estranha, {{4, "<< >>", mapaEstranho}}), "!o texto saiu embaralhado"},
  };
  for (const Caso &c : casos) EXPECT_EQ(texto(c.pdf), QString::fromUtf8(c.esperado)) << c.pdf.left(60).toStdString();
  // One bad letter fewer than in the table's last case, and the text is accepted.
  EXPECT_TRUE(PdfTexto::extrair(pagina(quase + "> Tj ET", estranha, {{4, "<< >>", mapaEstranho}})).ok());
}

TEST(PdfTexto, FluxosFiltrosEObjetosEmFluxo) {
  // Flate streams inflate; another filter leaves its stream unread.
  EXPECT_EQ(texto(pdfDe({{1, "<< /Type /Page /Contents [3 0 R 4 0 R] >>"},
                         {3, "<< /Filter /FlateDecode >>", deflate("BT (comprimido) Tj ET")},
                         {4, "<< /Filter /DCTDecode >>", QByteArray("BT (jpeg) Tj ET")}})),
            QStringLiteral("comprimido"));
  // A direct object wins over the same number inside an object stream: the
  // font of the stream (a Type0 with no map) would hide the text.
  const QByteArray objStm = "<< /Type /ObjStm /N 1 /First 4 >>";
  const QByteArray direto = pdfDe({{1, "<< /Type /Page /Resources << /Font << /F1 5 0 R >> >> /Contents 3 0 R >>"},
                                   {6, objStm, QByteArray("5 0 ") + "<< /Type /Font /Subtype /Type0 >>"},
                                   {5, "<< /Type /Font /Subtype /Type1 >>"},
                                   {3, "<< >>", QByteArray("BT /F1 9 Tf (direto) Tj ET")}});
  EXPECT_EQ(texto(direto), QStringLiteral("direto"));
  // The same file without the direct object 5. It proves that the object stream is really read;
  // otherwise the previous check would pass without testing which object wins.
  const QByteArray soNoFluxo = pdfDe({{1, "<< /Type /Page /Resources << /Font << /F1 5 0 R >> >> /Contents 3 0 R >>"},
                                      {6, objStm, QByteArray("5 0 ") + "<< /Type /Font /Subtype /Type0 >>"},
                                      {3, "<< >>", QByteArray("BT /F1 9 Tf (escondido) Tj ET")}});
  EXPECT_EQ(texto(soNoFluxo), QStringLiteral("!as letras deste PDF não trazem mapa de caracteres"));
}

// Only the pages' content is read, in the page tree's order, with the forms
// it invokes; a font program's bytes are never taken for text.
TEST(PdfTexto, SoOConteudoDasPaginas) {
  // The order comes from /Kids, so object 4 is read before object 3, and the node that lists
  // itself must not loop. Font and forms are inherited from the /Pages node. /Fm10 stands before
  // /Fm1, so matching a name by its prefix would pick the wrong form. Object 12 is an array whose
  // two streams count as one content: BT opens in the first and ET closes in the second. Object 10
  // and the form 11 are not invoked by the content, so their text stays out.
  const QByteArray pdf = pdfDe({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [4 0 R 2 0 R 3 0 R] /Count 2 /Resources << /Font << /F1 9 0 R >> "
          "/XObject << /Fm10 11 0 R /Fm1 8 0 R >> >> >>"},
      {3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>"},
      {4, "<< /Type /Page /Parent 2 0 R /Contents 12 0 R >>"},
      {5, "<< >>", QByteArray("BT /F1 9 Tf (segunda) Tj ET /Fm1 Do")},
      {6, "<< >>", QByteArray("BT /F1 9 Tf (primeira) Tj")},
      {7, "<< >>", QByteArray("ET")},
      // A form that invokes itself shows its text once.
      {8, "<< /Type /XObject /Subtype /Form /BBox [0 0 9 9] >>", QByteArray("BT /F1 9 Tf (da forma) Tj ET /Fm1 Do")},
      {9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
      {10, "<< /Length1 24 >>", QByteArray("BT /F1 9 Tf (lixo) Tj ET")},
      {11, "<< /Type /XObject /Subtype /Form >>", QByteArray("BT /F1 9 Tf (outra forma) Tj ET")},
      {12, "[6 0 R 7 0 R]"},
  });
  EXPECT_EQ(texto(pdf), QStringLiteral("primeira\n\nsegunda\nda forma"));
  // Cut before its pages, a file gives its content, not its font program.
  EXPECT_EQ(texto(pdfDe({{3, "<< >>", QByteArray("BT (sem pagina) Tj ET")},
                         {4, "<< /Type /FontDescriptor /FontFile2 5 0 R >>"},
                         {5, "<< /Length1 24 >>", QByteArray("BT (fonte) Tj ET")}})),
            QStringLiteral("sem pagina"));
}

// A simple font without a character map reads its glyph names; names with
// no known meaning give no letters.
TEST(PdfTexto, NomesDosGlifos) {
  const QByteArray fonte = "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Texto /Encoding 4 0 R >>";
  // A number in /Differences sets the code and the names after it take the following ones: C, a,
  // ccedilla, atilde and o are 1 to 5, uni00e9 is 33 and #41 is 38.
  const QByteArray codificacao = "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [1 /C /a /ccedilla "
                                 "/atilde /o 32 /space /uni00e9 /u1F600 /f_i /A.sc /quoteright /#41] >>";
  // The octal escapes \041 to \046 are codes 33 to 38. /f_i gives two letters, /A.sc drops its
  // suffix and /#41 is the name "A" written in hexadecimal. The "x" is not in /Differences and
  // comes from the base encoding.
  EXPECT_EQ(texto(pagina("BT /F1 9 Tf (\\001\\002\\003\\004\\005 \\041\\042\\043\\044\\045x\\046) Tj ET", fonte,
                         {{4, codificacao}})),
            QString::fromUtf8("Cação é\U0001F600fiA\u2019xA"));
  // The codes 65 and 66 would read as "AB", but names such as g17 replace them and say nothing of
  // the letter, so a reason is better than a guess.
  const QByteArray semSentido = "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Cod "
                                "/Encoding << /Differences [65 /g17 /g18] >> >>";
  EXPECT_EQ(texto(pagina("BT /F1 9 Tf (AB) Tj ET", semSentido)),
            QStringLiteral("!as letras deste PDF não trazem mapa de caracteres"));
}

// A string's glyphs sit left to right; right-to-left words among them are
// given in reading order, numbers and Latin words kept as they read.
TEST(PdfTexto, DireitaParaEsquerdaEmOrdemDeLeitura) {
  // The map below gives code 9 two characters, lam and alef, so one glyph must keep its inner
  // order when the letters around it are reversed.
  const QByteArray fonte = "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arab /ToUnicode 4 0 R >>";
  // م ر ح ب ا, space, 1 2, the lam-alef ligature, س, a b.
  const QByteArray cmap = "begincodespacerange <00> <FF> endcodespacerange beginbfchar <01> <0645> <02> <0631> "
                          "<03> <062D> <04> <0628> <05> <0627> <06> <0020> <07> <0031> <08> <0032> <09> <06440627> "
                          "<0A> <0633> <0B> <0061> <0C> <0062> endbfchar";
  struct Caso {
    const char *conteudo;
    const char *esperado;
  };
  // The strings list glyphs from left to right, so <0504030201> is the word backwards and must be
  // turned round. In the second case "12" keeps its digits in order between two turned words. The
  // third turns meem, ligature, seen into seen, lam, alef, meem. For the direction of a line, five
  // Arabic letters outweigh the two of "ab", so the Arabic comes first; against the six of
  // "ababab" they lose and the line stays left to right.
  const Caso casos[] = {
      {"BT /F1 9 Tf <0504030201> Tj ET", "مرحبا"},
      {"BT /F1 9 Tf [<0504030201> -300 <0708060504030201>] TJ ET", "مرحبا 12 مرحبا"},
      {"BT /F1 9 Tf <01090A> Tj ET", "سلام"},
      // The line reads in the direction most of its letters take.
      {"BT /F1 9 Tf <0B0C060504030201> Tj ET", "مرحبا ab"},
      {"BT /F1 9 Tf <0B0C0B0C0B0C060504030201> Tj ET", "ababab مرحبا"},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(texto(pagina(c.conteudo, fonte, {{4, "<< >>", QByteArray(cmap)}})), QString::fromUtf8(c.esperado))
        << c.conteudo;
}

// Hostile files answer a reason or text within bounded memory and time.
TEST(PdfTexto, EntradasHostis) {
  QByteArray muitos = "%PDF-1.4\n";
  // 100,000 objects without a stream or a page. Any work that compares objects with each other
  // would show here as a test that takes far too long.
  for (int i = 0; i < 100000; ++i) muitos += QByteArray::number(i) + " 0 obj << /A " + QByteArray::number(i) + " >>\n";
  EXPECT_EQ(texto(muitos), QStringLiteral("!este PDF não tem texto — parece digitalizado (imagem)"));
  // No "endobj" nor "endstream" at all.
  QByteArray semFim = "%PDF-1.4\n";
  // Each stream could run to the end of the file, so searching that far for all 20,000 of them
  // would cost quadratic time. Any reason will do; what matters is that an answer comes.
  for (int i = 0; i < 20000; ++i) semFim += QByteArray::number(i) + " 0 obj << >> stream\nBT (x) Tj ET\n";
  EXPECT_TRUE(PdfTexto::extrair(semFim).motivo);
  // The 10,000 open parentheses are balanced and belong to the string. A reader that called itself
  // once per level would risk the stack.
  QByteArray fundo = "BT (" + QByteArray(10000, '(') + "meio" + QByteArray(10000, ')') + ") Tj ET";
  EXPECT_TRUE(texto(pagina(fundo)).contains(QStringLiteral("meio")));
  // 20,971,520 digits make 10,485,760 bytes of 0x44, which is "D".
  const QByteArray hex = "BT <" + QByteArray(20 << 20, '4') + "> Tj ET";
  EXPECT_TRUE(texto(pagina(hex)).startsWith(QStringLiteral("DDDD")));
  // A small map that would name gigabytes of codes stops at its bound.
  QByteArray cmap = "beginbfrange\n";
  // The ranges are 65,536 codes wide, so none is dropped by the rule on wide ranges; together they
  // name 6,553,600 codes, and a bound on the total has to stop them. The first starts at 0x10000
  // and the last at 0x640000, the two values in the string below.
  for (int i = 0; i < 100; ++i) cmap += "<" + QByteArray::number(i * 65536 + 65536, 16).rightJustified(8, '0') + "> <" +
                                       QByteArray::number(i * 65536 + 131071, 16).rightJustified(8, '0') + "> <0041>\n";
  cmap += "endbfrange";
  const QString r = texto(pagina("BT /F1 9 Tf <0001000000640000> Tj ET",
                                 "<< /Type /Font /Subtype /Type0 /ToUnicode 4 0 R >>", {{4, "<< >>", cmap}}));
  EXPECT_EQ(r, QStringLiteral("!este PDF não tem texto — parece digitalizado (imagem)"));
  // A stream that would inflate past its bound is skipped as undecodable.
  const QByteArray bomba = deflate(QByteArray(300 << 20, ' '));
  EXPECT_EQ(texto(pdfDe({{1, "<< /Type /Page /Contents [3 0 R 4 0 R] >>"},
                         {3, "<< /Filter /FlateDecode >>", bomba},
                         {4, "<< >>", QByteArray("BT (resto) Tj ET")}})),
            QStringLiteral("resto"));
  // Cut files still give what they hold.
  const QByteArray inteiro = pagina("BT /F1 9 Tf (inteiro) Tj ET");
  // Cuts right after the nine letters of "endstream". The endobj and the trailer are gone, but the
  // page and the font come before the content and are whole.
  EXPECT_EQ(texto(inteiro.left(inteiro.indexOf("endstream") + 9)), QStringLiteral("inteiro"));
}

// ---------------------------------------------------------------- corpus

// pdftotext marks right-to-left lines with embedding controls.
QStringList palavras(QString t) {
  // Removes the direction marks and embedding controls, which would otherwise stick to words and
  // make equal ones differ. Splitting at any white space leaves line breaks out of the comparison.
  t.remove(QRegularExpression(QStringLiteral("[\u200E\u200F\u202A-\u202E]")));
  return t.split(QRegularExpression(QStringLiteral(R"(\s+)")), Qt::SkipEmptyParts);
}

// 1 − the edit distance of the word sequences over the longer one.
double semelhanca(const QString &a, const QString &b) {
  const QStringList x = palavras(a), y = palavras(b);
  // Two empty texts count as equal; without this line the division at the end would be zero by
  // zero.
  if (x.isEmpty() && y.isEmpty()) return 1;
  std::vector<int> antes(y.size() + 1), agora(y.size() + 1);
  // Row zero: reaching the first j words of y from nothing takes j insertions. Two rows are
  // enough, since a cell depends on the row above and on its left neighbour.
  for (qsizetype j = 0; j <= y.size(); ++j) antes[j] = int(j);
  for (qsizetype i = 1; i <= x.size(); ++i) {
    agora[0] = int(i);
    for (qsizetype j = 1; j <= y.size(); ++j)
      agora[j] = std::min({antes[j] + 1, agora[j - 1] + 1, antes[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1)});
    // After the swap the finished row is in `antes`, which is why the result is read from there.
    // With x empty the loop does not run and row zero already holds the answer. "a b c" against "a
    // x c" has distance 1, giving 1 - 1/3, about 0.67.
    std::swap(antes, agora);
  }
  return 1.0 - double(antes[y.size()]) / double(std::max(x.size(), y.size()));
}

// Runs a program inside `pasta`, so arguments can be bare file names. The exit status is checked
// beside the code because the code means nothing after a crash; a program that does not start or
// takes over three minutes also gives false.
bool rodarPrograma(const QString &programa, const QStringList &args, const QString &pasta) {
  QProcess p;
  p.setWorkingDirectory(pasta);
  p.start(programa, args);
  return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A text document whose paragraphs are in `fonte`, right to left when `rtl`.
QByteArray fodt(const char *fonte, bool rtl, const QStringList &paragrafos) {
  const QByteArray f = fonte;
  QByteArray r = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                 "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                 "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                 "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
                 "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\" "
                 "office:mimetype=\"application/vnd.oasis.opendocument.text\">"
                 "<office:font-face-decls><style:font-face style:name=\"" + f + "\" svg:font-family=\"" + f +
                 "\"/></office:font-face-decls><office:automatic-styles>"
                 "<style:style style:name=\"P1\" style:family=\"paragraph\"><style:paragraph-properties " +
                 (rtl ? "fo:text-align=\"end\" style:writing-mode=\"rl-tb\"" : "") +
                 "/><style:text-properties style:font-name=\"" + f + "\" style:font-name-asian=\"" + f +
                 "\" style:font-name-complex=\"" + f + "\"/></style:style></office:automatic-styles>"
                 "<office:body><office:text>";
  for (const QString &p : paragrafos) r += "<text:p text:style-name=\"P1\">" + p.toUtf8() + "</text:p>";
  return r + "</office:text></office:body></office:document>";
}

// Makes the corpus once for the whole suite, because starting the office program is slow, and the
// tests share the folder. Later steps read what earlier ones wrote: the sources come first, then
// the converted PDFs, then the qpdf variants, which are made from lo.pdf.
class CorpusPdf : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    pasta = new QTemporaryDir;
    const QString d = pasta->path();
    auto escrever = [&](const char *nome, const QByteArray &b) {
      QFile f(d + QLatin1Char('/') + QLatin1String(nome));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(b);
    };
    // Holds what extraction tends to lose: accents, words that fonts set with ligatures, an "ﬁ"
    // already written as one character, curly quotes, a dash and table cells.
    escrever("lo.html", "<html><head><meta charset=\"utf-8\"></head><body><p>O fluxo de efficient offices fica ótimo. Ação, coração e maçã.</p>"
                        "<p>Segunda linha com números 1234 e 56,78; ﬁm do “texto” — travessão.</p>"
                        "<table><tr><td>célula um</td><td>célula dois</td></tr></table></body></html>");
    escrever("gs.ps", "%!PS\n/Helvetica findfont 14 scalefont setfont\n72 720 moveto (Texto do Ghostscript em "
                      "duas linhas) show\n72 700 moveto (segunda linha: efficient final) show\nshowpage\n");
    // An image of 8 by 8 samples of 8 bits needs 64 bytes, hence 128 hexadecimal digits. The page
    // has no text at all.
    escrever("imagem.ps", "%!PS\n72 500 translate 200 200 scale\n8 8 8 [8 0 0 8 0 0] {<" + QByteArray(128, 'f') +
                              ">} image\nshowpage\n");
    // A font program of a few hundred glyphs holds the bytes "BT" somewhere.
    escrever("ja.fodt", fodt("IPAGothic", false,
                             {QStringLiteral("日本語の文書から文字を取り出す試験です。東京都の天気は晴れ、気温は二十度でした。"),
                              QStringLiteral("会議の議事録、予算案、契約書、請求書、報告書を毎月作成して提出します。"),
                              QStringLiteral("春夏秋冬、山川草木、鳥獣虫魚、風雨雷電、東西南北、上下左右、前後内外。"),
                              QStringLiteral("図書館で歴史と経済と科学と芸術の本を借りて、週末に家で読みました。"),
                              QStringLiteral("電車が駅に到着すると乗客は急いで階段を降り、改札口へ向かいました。")}));
    escrever("ar.fodt", fodt("Arab", true, arabe));
    // The profile lives in the temporary folder, so a LibreOffice already open by the same user
    // neither takes over the job nor blocks it.
    ASSERT_TRUE(rodarPrograma(QStringLiteral("soffice"),
                              {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=file://") + d +
                                                                 QStringLiteral("/perfil"),
                               QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("lo.html"),
                               QStringLiteral("ja.fodt"), QStringLiteral("ar.fodt")},
                              d));
    ASSERT_TRUE(rodarPrograma(QStringLiteral("ps2pdf"), {QStringLiteral("gs.ps"), QStringLiteral("gs.pdf")}, d));
    ASSERT_TRUE(rodarPrograma(QStringLiteral("ps2pdf"), {QStringLiteral("imagem.ps"), QStringLiteral("imagem.pdf")}, d));
    // The values after --encrypt are the user password, the owner password and the key length.
    // With user password "u" the file cannot be opened without it; with an empty one it opens for
    // anyone although encrypted, so its text has to be extracted. The weak-crypto option is there
    // because qpdf refuses to write the old ciphers without it.
    for (const auto &[saida, opcoes] : std::vector<std::pair<QString, QStringList>>{
             {"objstm.pdf", {"--object-streams=generate"}},
             {"cru.pdf", {"--stream-data=uncompress"}},
             {"linear.pdf", {"--linearize"}},
             {"protegido.pdf", {"--encrypt", "u", "o", "256", "--"}},
             {"protegido40.pdf", {"--allow-weak-crypto", "--encrypt", "u", "o", "40", "--"}},
             {"protegidolinear.pdf", {"--linearize", "--encrypt", "u", "o", "256", "--"}},
             {"aberto256.pdf", {"--encrypt", "", "dono", "256", "--"}},
             {"aberto256r5.pdf", {"--encrypt", "", "dono", "256", "--force-R5", "--"}},
             // Its only /Encrypt is at the start, in the first page's trailer.
             {"aberto256linear.pdf", {"--linearize", "--encrypt", "", "dono", "256", "--"}},
             {"aberto128aes.pdf", {"--encrypt", "", "dono", "128", "--use-aes=y", "--", "--object-streams=generate"}},
             {"aberto128.pdf", {"--allow-weak-crypto", "--encrypt", "", "dono", "128", "--use-aes=n", "--"}},
             {"aberto40.pdf", {"--allow-weak-crypto", "--encrypt", "", "dono", "40", "--"}}}) {
      QStringList args = opcoes;
      args << QStringLiteral("lo.pdf") << saida;
      ASSERT_TRUE(rodarPrograma(QStringLiteral("qpdf"), args, d)) << saida.toStdString();
    }
  }
  // Deleting the QTemporaryDir removes the folder with everything the suite wrote.
  static void TearDownTestSuite() { delete pasta; }
  static QByteArray ler(const QString &nome) {
    QFile f(pasta->filePath(nome));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The "-" sends pdftotext's result to standard output. If the program is missing the reference
  // is empty, which gives a similarity of 0 to any extracted text and fails the test.
  static QString referencia(const QString &nome) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pasta->filePath(nome), QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  static inline QTemporaryDir *pasta = nullptr;
  // Serves both as the source of ar.fodt and as the expected text. The 2024 puts a left-to-right
  // number inside a right-to-left line.
  static inline const QStringList arabe = {QStringLiteral("مرحبا بالعالم هذا نص عربي للاختبار"),
                                           QStringLiteral("السطر الثاني فيه كلمات أخرى والرقم 2024 هنا"),
                                           QStringLiteral("نكتب الكلمات من اليمين إلى اليسار في كل سطر")};
};

TEST_F(CorpusPdf, TextoComoOPdftotextEMotivosDosOutros) {
  // The same document goes through different packings: object streams, no compression, linearized,
  // and encryption with an empty user password. Extraction has to see through them all.
  for (const QString nome : {"lo.pdf", "objstm.pdf", "cru.pdf", "linear.pdf", "gs.pdf", "ja.pdf", "aberto256.pdf",
                             "aberto256r5.pdf", "aberto256linear.pdf", "aberto128aes.pdf", "aberto128.pdf",
                             "aberto40.pdf"}) {
    const ResultadoPdf r = PdfTexto::extrair(ler(nome));
    ASSERT_TRUE(r.ok()) << nome.toStdString() << ": " << r.motivo.value_or(QString()).toStdString();
    // Compared by words and not exactly, since two extractors may differ in where they split or
    // order a few of them.
    const double s = semelhanca(r.texto, referencia(nome));
    EXPECT_GE(s, 0.9) << nome.toStdString() << "\n" << r.texto.toStdString() << "\n---\n"
                      << referencia(nome).toStdString();
  }
  EXPECT_TRUE(PdfTexto::extrair(ler(QStringLiteral("lo.pdf"))).texto.contains(QStringLiteral("“texto” — travessão")));
  // Arabic reads word for word as written. pdftotext puts the two letters
  // of the lam-alef ligature the wrong way round and joins a number to the
  // word after it.
  const ResultadoPdf ar = PdfTexto::extrair(ler(QStringLiteral("ar.pdf")));
  // The original paragraphs are the measure here, and the match must be exact, word by word and in
  // order.
  EXPECT_EQ(palavras(ar.texto), palavras(arabe.join(u'\n'))) << ar.texto.toStdString();
  // The lower bar leaves room for the differences described above: over the 23 words of the text,
  // three edits give 0.87 and four give 0.83.
  EXPECT_GE(semelhanca(ar.texto, referencia(QStringLiteral("ar.pdf"))), 0.85);
  // These need the password "u", whatever the key length and even when the file is linearized.
  for (const QString nome : {"protegido.pdf", "protegido40.pdf", "protegidolinear.pdf"})
    EXPECT_EQ(PdfTexto::extrair(ler(nome)).motivo, QStringLiteral("protegido por senha")) << nome.toStdString();
  EXPECT_EQ(PdfTexto::extrair(ler(QStringLiteral("imagem.pdf"))).motivo,
            QStringLiteral("este PDF não tem texto — parece digitalizado (imagem)"));
}

} // namespace
