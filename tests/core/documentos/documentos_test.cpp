// Attachment reading: names, sizes and the model's wrapping by tables; Office
// files made by LibreOffice and archives built here read to their text forms
// or to their reasons.

#include "core/documentos/documentos.h"
#include "support/rodar.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zip.h>

namespace {

using Entradas = std::vector<std::pair<QString, QByteArray>>;

// A ZIP archive of these entries (a name ending in "/" is a folder).
QByteArray zipDe(const Entradas &entradas) {
  // The archive lives in a temporary folder that goes away when this function returns, so its
  // bytes are read back into memory first.
  QTemporaryDir d;
  const QByteArray caminho = d.filePath(QStringLiteral("a.zip")).toUtf8();
  int erro = 0;
  zip_t *z = zip_open(caminho.constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
  EXPECT_TRUE(z);
  // libzip does not copy a buffer given to zip_source_buffer; it reads it when the archive is
  // closed. This list shares the bytes of the entries and keeps them alive until zip_close has
  // run.
  std::vector<QByteArray> guardados;
  guardados.reserve(entradas.size());
  for (const auto &[nome, bytes] : entradas) {
    const QByteArray n = nome.toUtf8();
    // A folder entry has no content, so it gets no buffer and no source. The trailing slash alone
    // decides, which lets a test store a folder under the name of a part.
    if (nome.endsWith(u'/')) {
      zip_dir_add(z, n.constData(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    guardados.push_back(bytes);
    // The last argument, 0, tells libzip not to free the buffer: the bytes belong to guardados,
    // and a free by libzip would release memory that QByteArray owns.
    zip_source_t *s = zip_source_buffer(z, guardados.back().constData(), zip_uint64_t(guardados.back().size()), 0);
    EXPECT_GE(zip_file_add(z, n.constData(), s, ZIP_FL_ENC_UTF_8), 0) << n.constData();
  }
  // Entries are only queued until here. zip_close compresses and writes them, so the file must not
  // be opened for reading before this line.
  EXPECT_EQ(zip_close(z), 0);
  QFile f(QString::fromUtf8(caminho));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

// Builds the smallest package the tests need for a .docx: the body goes unescaped into
// word/document.xml. Callers must therefore escape their own text, and can also pass markup that
// is cut short on purpose.
QByteArray docxDe(const QByteArray &corpo) {
  return zipDe({{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                {QStringLiteral("word/document.xml"), "<w:document><w:body>" + corpo + "</w:body></w:document>"}});
}

// Folds a reading into one string so that a table needs a single expected column: the text itself,
// or "!" followed by the reason. An empty file, for example, shows as its reason and not as an
// empty string.
QString lido(const QByteArray &bytes, const QString &nome) {
  const LeituraDoc r = Documentos::lerBytes(bytes, nome);
  return r.motivo ? QStringLiteral("!") + *r.motivo : r.texto;
}

TEST(Documentos, NomesTiposETamanhos) {
  // The extension is what follows the last dot of the last path segment, in lower case, with both
  // slash and backslash as separators. The dot in "a/b.c/Dockerfile" belongs to a folder and does
  // not count. Makefile and Dockerfile serve as their own extension, while README, a leading dot
  // and a final dot give none.
  const std::vector<std::pair<const char *, const char *>> extensoes = {
      {"Relatório.PDF", "pdf"}, {"Makefile", "makefile"}, {"archive.tar.gz", "gz"}, {"README", ""},
      {".env", ""},             {"x.", ""},               {"C:\\pasta\\Nota.Docx", "docx"}, {"a/b.c/Dockerfile", "dockerfile"}};
  for (const auto &[n, e] : extensoes)
    EXPECT_EQ(Documentos::extensaoDe(QString::fromUtf8(n)), QString::fromUtf8(e)) << n;
  // Text-like formats share text/plain, and a type the table does not serve, such as .ppt, falls
  // back to octet-stream.
  EXPECT_EQ(Documentos::mimeDe(QStringLiteral("a.json")), QStringLiteral("text/plain"));
  EXPECT_EQ(Documentos::mimeDe(QStringLiteral("a.ppt")), QStringLiteral("application/octet-stream"));
  EXPECT_EQ(Documentos::mimeDe(QStringLiteral("a.JPEG")), QStringLiteral("image/jpeg"));
  EXPECT_EQ(Documentos::mimeDe(QStringLiteral("a.xlsx")),
            QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
  // A label is either a set name, as Word for .doc, or the extension in capitals; without an
  // extension it is empty.
  EXPECT_EQ(Documentos::rotuloDe(QStringLiteral("archive.tar.gz")), QStringLiteral("GZ"));
  EXPECT_EQ(Documentos::rotuloDe(QStringLiteral("a.doc")), QStringLiteral("Word"));
  EXPECT_EQ(Documentos::rotuloDe(QStringLiteral("README")), QString());
  // A name without an extension is refused by the library just as .exe is, so the answer does not
  // depend on a list of bad endings alone.
  EXPECT_FALSE(Documentos::permitidoNaBiblioteca(QStringLiteral("setup.exe")));
  EXPECT_FALSE(Documentos::permitidoNaBiblioteca(QStringLiteral("README")));
  EXPECT_TRUE(Documentos::permitidoNaBiblioteca(QStringLiteral("a.pdf")));
  // The test ignores case and leaves .svg out, since that format holds vectors and not pixels.
  EXPECT_TRUE(Documentos::ehImagemRaster(QStringLiteral("f.WebP")));
  EXPECT_FALSE(Documentos::ehImagemRaster(QStringLiteral("f.svg")));
  // The unit is picked from the byte count before rounding. 1536 / 1024 is 1.5 and shows as 2 KB;
  // 1048575 is one byte short of a megabyte, so it stays in KB and rounds up to 1024 KB. Megabytes
  // carry one decimal with a comma.
  const std::vector<std::pair<qint64, const char *>> tamanhos = {
      {1023, "1023 B"}, {1024, "1 KB"}, {1536, "2 KB"}, {1048575, "1024 KB"}, {1048576, "1,0 MB"}, {1572864, "1,5 MB"}};
  for (const auto &[n, t] : tamanhos) EXPECT_EQ(Documentos::tamanhoEscrito(n), QString::fromUtf8(t)) << n;
}

TEST(Documentos, ParaOModeloCortaEm60MilUnidades) {
  // Exactly at the limit nothing is cut: the result is header, text and footer, three lines. The
  // text holds no line break, so the line count shows whether a notice was added.
  const QString exato(60000, u'a');
  QStringList l = Documentos::paraOModelo(QStringLiteral("n.pdf"), exato).split(u'\n');
  ASSERT_EQ(l.size(), 3);
  EXPECT_EQ(l[0], QStringLiteral("[Documento anexado: n.pdf]"));
  EXPECT_EQ(l[2], QStringLiteral("[fim do documento: n.pdf]"));
  // One unit more drops the "b" and puts the notice between the text and the footer, so a fourth
  // line appears.
  l = Documentos::paraOModelo(QStringLiteral("n.pdf"), exato + u'b').split(u'\n');
  ASSERT_EQ(l.size(), 4);
  EXPECT_EQ(l[1], exato);
  EXPECT_EQ(l[2], QStringLiteral("[documento cortado aqui: é maior que cabe numa mensagem]"));
  // Never half of a surrogate pair.
  const QString par = QString(59999, u'a') + QString::fromUtf8("\U0001F600") + u'c';
  // The emoji takes two UTF-16 units, at positions 59999 and 60000. A plain cut after 60000 units
  // would keep its first half, so the cut steps back and leaves 59999.
  EXPECT_EQ(Documentos::paraOModelo(QStringLiteral("n"), par).split(u'\n')[1].size(), 59999);
}

TEST(Documentos, TextoSimplesEMotivosPorTipo) {
  // Decimal 65 is "A" and hexadecimal 42 is "B". "&#12z;" is no number, so it stays in the text as
  // written.
  EXPECT_EQ(semEntidade(QStringLiteral("&#65;&#x42;&#12z;")), QStringLiteral("AB&#12z;"));
  // Entities are decoded in one pass. "&amp;lt;" becomes "&lt;" and stops there; a second pass
  // over the output would turn it into "<" and change what the document says.
  EXPECT_EQ(semEntidade(QStringLiteral("&amp;lt; &lt;b&gt; &quot;&apos;")), QStringLiteral("&lt; <b> \"'"));
  // The expected column has the form that lido returns, with "!" in front of a reason.
  struct Caso {
    QByteArray bytes;
    const char *nome;
    const char *esperado;
  };
  // Bytes that are not valid UTF-8 are read as a single-byte Latin encoding, so both spellings of
  // "ação" agree, and a leading byte order mark is dropped. Line ends are unified, spaces at line
  // ends go, and a run of blank lines shrinks to one. The mark's literal is split because the "c"
  // of "com" is a hexadecimal digit and would extend the escape before it.
  const Caso casos[] = {
      {QByteArray("a\xe7\xe3o"), "a.txt", "ação"},
      {QByteArray("a\xc3\xa7\xc3\xa3o"), "a.md", "ação"},
      {"\xef\xbb\xbf" "com marca", "a.csv", "com marca"},
      {"a\r\n\r\n\r\n  \r\nb  \r\n", "a.txt", "a\n\nb"},
      {"\n\n  \n", "a.txt", "!o arquivo não tem texto dentro"},
      {"x", "f.png", "!formato que o app não sabe ler"},
      {"x", "README", "!formato que o app não sabe ler"},
      {"x", "velho.ppt", "!formato antigo do Office — precisa de conta para ler no servidor, ou salve como .docx, "
                         ".xlsx ou PDF"},
      {"não é zip", "a.docx", "!o arquivo parece danificado"},
      {"%PDF-1.4\n", "a.pdf", "!não consegui abrir o miolo do arquivo"},
  };
  for (const Caso &c : casos) EXPECT_EQ(lido(c.bytes, QString::fromUtf8(c.nome)), QString::fromUtf8(c.esperado)) << c.nome;
  // The entry point for background work takes the bytes and the name as one argument and must give
  // the same reading as lerBytes.
  EXPECT_EQ(lerDocumentoNoFundo({QByteArray("oi"), QStringLiteral("x.txt")}).texto, QStringLiteral("oi"));
}

TEST(Documentos, PacotesOfficeMontadosAqui) {
  struct Caso {
    const char *nome;
    QByteArray zip;
    const char *esperado;
  };
  // The workbook names one sheet although the package below has two. The first heading comes from
  // here with its entity decoded, and the second falls back to "Planilha 2".
  const QByteArray wb = "<workbook><sheets><sheet name=\"Vendas &amp; cia\" sheetId=\"1\"/></sheets></workbook>";
  // Cells point into this list by position from zero. Entry 1 is split into two runs, "u" and "m
  // ", which must join into one string; counting runs instead of entries would shift "dois" away
  // from index 2.
  const QByteArray ss = "<sst><si><t>zero</t></si><si><r><t>u</t></r><r><t xml:space=\"preserve\">m </t></r></si>"
                        "<si><t>dois</t></si></sst>";
  // Row 1 keeps its empty middle cell: "1 |  | um". Row 2 has no cells and gives no line. In row 3
  // index 99 is past the list and reads as empty, followed by the inline text and the boolean as
  // 1. Row 4 ends in an empty cell and a bad index, so those are trimmed and "7" remains. Row 5 is
  // blank and disappears.
  const QByteArray folha1 = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" s=\"1\"/>"
                            "<c r=\"C1\" t=\"s\"><v>1</v></c></row><row r=\"2\"/><row r=\"3\"><c t=\"s\"><v>99</v></c>"
                            "<c t=\"inlineStr\"><is><t>em &lt;linha&gt;</t></is></c><c t=\"b\"><v>1</v></c></row>"
                            "<row r=\"4\"><c><v>7</v></c><c/><c t=\"s\"><v>x</v></c></row>"
                            "<row r=\"5\"><c><v> </v></c></row></sheetData></worksheet>";
  // Neither the row nor the cell carries a reference here, so the reader must cope without the r
  // attribute.
  const QByteArray folha2 = "<worksheet><sheetData><row><c t=\"s\"><v>2</v></c></row></sheetData></worksheet>";
  // Runs of one paragraph join without a space, "Tí" and "tulo" giving "Título". The empty
  // paragraph and the one of spaces add no line.
  const QByteArray slide = "<p:sld><a:p><a:r><a:t>Tí</a:t></a:r><a:r><a:t>tulo</a:t></a:r></a:p><a:p></a:p>"
                           "<a:p><a:r><a:t>  </a:t></a:r></a:p></p:sld>";
  // Ten thousand media entries come before the slides, so the slides are found only if the reader
  // gets through a long entry list.
  Entradas muitas;
  for (int i = 0; i < 10000; ++i)
    muitas.push_back({QStringLiteral("ppt/media/x%1.bin").arg(i), QByteArray::number(i)});
  muitas.push_back({QStringLiteral("ppt/slides/slide10.xml"), "<a:p><a:t>dez</a:t></a:p>"});
  muitas.push_back({QStringLiteral("ppt/slides/slide2.xml"), "<a:p><a:t>dois</a:t></a:p>"});
  // This name leaves the package root through "..", so it is not a slide of the package and its
  // text "fora" must not show up in the result.
  muitas.push_back({QStringLiteral("../ppt/slides/slide3.xml"), "<a:p><a:t>fora</a:t></a:p>"});
  // In a.docx a tab element becomes a tab, a page break a new line, and the empty paragraphs a
  // single blank line. d.docx has a folder where the document part belongs, which counts as no
  // part. In e.docx the paragraph that never closes is dropped and the closed one kept. p.xlsx
  // stores sheet2 before sheet1, yet the sheets read by number. In m.pptx slide2 precedes slide10,
  // which text order would reverse, and headings count positions, so slide2 is "Slide 1".
  const Caso casos[] = {
      {"a.docx", docxDe("<w:p><w:r><w:t>A</w:t></w:r><w:r><w:tab/><w:t xml:space=\"preserve\">B &amp; C &#233;</w:t>"
                        "</w:r><w:r><w:br w:type=\"page\"/><w:t>D</w:t></w:r></w:p><w:p/><w:p><w:pPr/></w:p>"
                        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>célula</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"),
       "A\tB & C é\nD\n\ncélula"},
      {"b.docx", docxDe("<w:p></w:p><w:p><w:r><w:t></w:t></w:r></w:p>"), "!o arquivo não tem texto dentro"},
      {"c.docx", zipDe({{QStringLiteral("word/outro.xml"), "<w:p><w:t>x</w:t></w:p>"}}), "!o arquivo parece danificado"},
      {"d.docx", zipDe({{QStringLiteral("word/document.xml/"), {}}}), "!o arquivo parece danificado"},
      {"e.docx", docxDe("<w:p><w:r><w:t>fechado</w:t></w:r></w:p><w:p><w:r><w:t>aberto"), "fechado"},
      {"p.xlsx",
       zipDe({{QStringLiteral("xl/workbook.xml"), wb},
              {QStringLiteral("xl/sharedStrings.xml"), ss},
              {QStringLiteral("xl/worksheets/sheet2.xml"), folha2},
              {QStringLiteral("xl/worksheets/sheet1.xml"), folha1}}),
       "## Vendas & cia\n1 |  | um\n | em <linha> | 1\n7\n\n## Planilha 2\ndois"},
      {"s.pptx", zipDe({{QStringLiteral("ppt/slides/slide1.xml"), slide}}), "## Slide 1\nTítulo"},
      {"m.pptx", zipDe(muitas), "## Slide 1\ndois\n\n## Slide 2\ndez"},
  };
  for (const Caso &c : casos) EXPECT_EQ(lido(c.zip, QString::fromUtf8(c.nome)), QString::fromUtf8(c.esperado)) << c.nome;
}

// A part that inflates past its bound reads as damaged, in bounded memory.
TEST(Documentos, PacoteQueInflaDemaisEstaDanificado) {
  // The padding alone is one byte over the bound for a part, so the part is too large whatever the
  // markup around it adds.
  const QByteArray grande(int(Documentos::kTetoDaParte) + 1, ' ');
  const QByteArray bomba = docxDe("<w:p><w:t>x</w:t></w:p>" + grande);
  // Repeated spaces compress to very little. Staying under 2 MiB (2 << 20 bytes) shows that the
  // archive itself is small and that only the inflated part is big.
  ASSERT_LT(bomba.size(), 2 << 20);
  EXPECT_EQ(lido(bomba, QStringLiteral("b.docx")), QStringLiteral("!o arquivo parece danificado"));
}

// Duplicate names (Python writes them; libzip refuses to): the first one counts.
TEST(Documentos, NomesRepetidosValeOPrimeiro) {
  // The archive is written by an outside process into this folder, which must outlive both the
  // process and the reading.
  QTemporaryDir d;
  const QString z = d.filePath(QStringLiteral("dup.docx"));
  QProcess p;
  // zipfile warns about the repeated name, and "-W ignore" keeps that warning off the error
  // output. The path travels as an argument and not inside the script, so it needs no quoting.
  p.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral("-W"), QStringLiteral("ignore"), QStringLiteral("-c"),
           QStringLiteral("import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n"
                          "z.writestr('word/document.xml','<w:p><w:t>primeiro</w:t></w:p>')\n"
                          "z.writestr('word/document.xml','<w:p><w:t>segundo</w:t></w:p>')\nz.close()"),
           z});
  // This also fails when python3 could not be started, so the exit code below is that of a
  // finished run.
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  QFile f(z);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The whole path is passed as the name; its .docx ending is what picks the reader.
  const QString r = lido(f.readAll(), z);
  // Two outcomes are accepted, the first entry's text or a refusal of the package. Text from the
  // second entry, or both joined, fails.
  EXPECT_TRUE(r == QStringLiteral("primeiro") || r == QStringLiteral("!o arquivo parece danificado")) << r.toStdString();
}

TEST(Documentos, LerUmArquivoDoDisco) {
  QTemporaryDir d;
  // A missing file comes back as a reason in the result and not as an exception, so callers have
  // one place to look.
  EXPECT_EQ(rodar(Documentos::ler(d.filePath(QStringLiteral("sumido.txt")))).motivo,
            QStringLiteral("o arquivo sumiu da pasta"));
  QFile grande(d.filePath(QStringLiteral("g.txt")));
  ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
  // Resizing gives the file its length without writing that much data. One byte past the limit is
  // enough to be refused.
  ASSERT_TRUE(grande.resize(Documentos::kTetoDeTamanho + 1));
  grande.close();
  EXPECT_EQ(rodar(Documentos::ler(grande.fileName())).motivo, QStringLiteral("passa do teto de tamanho"));
  // Opening with WriteOnly empties the file again, so the size from the step before does not carry
  // over.
  ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
  grande.write("no limite");
  // The limit itself is still allowed: the file has exactly kTetoDeTamanho bytes, the text first
  // and zero bytes after it.
  ASSERT_TRUE(grande.resize(Documentos::kTetoDeTamanho));
  grande.close();
  // "no limite" has nine characters; the comparison stops there because the filler behind it is
  // not of interest.
  EXPECT_EQ(rodar(Documentos::ler(grande.fileName())).texto.left(9), QStringLiteral("no limite"));
}

TEST(Documentos, CopiaDaNuvemGravadaUmaVez) {
  QTemporaryDir d;
  // Neither folder of this path exists yet, so storing the first copy has to create both.
  const QString pasta = d.filePath(QStringLiteral("biblioteca/nuvem"));
  // A well-formed id here is 32 lower-case hexadecimal characters; the refused cases below each
  // break one such rule.
  const QString id(32, u'a');
  const QString c = rodar(Documentos::guardarDaNuvem("abc", id, QStringLiteral("Nota.PDF"), pasta));
  // The stored name is built from the id and the lower-cased extension. "Nota" does not take part,
  // so two names for the same id lead to the same file.
  EXPECT_EQ(c, pasta + QLatin1Char('/') + id + QStringLiteral(".pdf"));
  // Same id and length: the copy there is kept, not written again.
  EXPECT_EQ(rodar(Documentos::guardarDaNuvem("xyz", id, QStringLiteral("Nota.pdf"), pasta)), c);
  QFile f(c);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Still "abc" although "xyz" was passed: both have three bytes, and the comparison is by length
  // and not by content.
  EXPECT_EQ(f.readAll(), QByteArray("abc"));
  // The same QFile is opened again below, and opening one that is already open fails.
  f.close();
  // Four bytes against three: the length differs, so this time the copy is replaced.
  rodar(Documentos::guardarDaNuvem("abcd", id, QStringLiteral("Nota.pdf"), pasta));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("abcd"));
  // One thing is wrong in each row: capitals in the id, no bytes, an extension that is not
  // accepted, and an id of 33 characters.
  for (const auto &[bytes, i, nome] : std::vector<std::tuple<QByteArray, QString, QString>>{
           {"x", QString(32, u'A'), QStringLiteral("a.pdf")},
           {QByteArray(), id, QStringLiteral("a.pdf")},
           {"x", id, QStringLiteral("a.zip")},
           {"x", id + u'0', QStringLiteral("a.pdf")}}) {
    try {
      rodar(Documentos::guardarDaNuvem(bytes, i, nome, pasta));
      // Reached only when the call returned normally, which means the bad input was stored.
      ADD_FAILURE() << "stored " << nome.toStdString();
    } catch (const std::exception &e) {
      EXPECT_STREQ(e.what(), "arquivo da nuvem inválido");
    }
  }
}

// Documents, workbooks and presentations that LibreOffice writes.
TEST(Documentos, ArquivosDoLibreOffice) {
  QTemporaryDir d;
  // The file closes at the end of the lambda, which flushes it to disk before LibreOffice starts.
  // A failed ASSERT in here leaves the lambda and not the test.
  auto escrever = [&](const char *nome, const QByteArray &b) {
    QFile f(d.filePath(QString::fromUtf8(nome)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
  };
  // The bold word makes the converter split the sentence into several runs, and the text must
  // still read back as one unbroken sentence.
  escrever("texto.html", "<html><head><meta charset=\"utf-8\"></head><body><p>.</p><h1>Relatório &amp; notas</h1>"
                         "<p>Primeiro parágrafo com <b>negrito</b> e itálico.</p><ul><li>item um</li></ul></body></html>");
  // The trailing empty cells and the row of commas check that neither leaves separators or blank
  // lines in the result.
  escrever("tabela.csv", "Nome,Valor,Nota\nmaçã,1.5,\nbanana,2,ok\n,,\n");
  // The flat form of a presentation is one plain XML file, so it can be written here as a string
  // without building a package.
  escrever("slides.fodp",
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.3\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.presentation\"><office:body><office:presentation>"
           "<draw:page draw:name=\"p1\"><draw:frame svg:x=\"1cm\" svg:y=\"1cm\" svg:width=\"20cm\" svg:height=\"3cm\">"
           "<draw:text-box><text:p>Primeiro slide &amp; título</text:p><text:p>Segunda linha</text:p></draw:text-box>"
           "</draw:frame></draw:page><draw:page draw:name=\"p2\"><draw:frame svg:x=\"1cm\" svg:y=\"1cm\" "
           "svg:width=\"20cm\" svg:height=\"3cm\"><draw:text-box><text:p>Outro slide</text:p></draw:text-box>"
           "</draw:frame></draw:page></office:presentation></office:body></office:document>");
  // A private profile keeps the conversion apart from a LibreOffice that the user has open, whose
  // instance would otherwise share or lock the default profile.
  const QString perfil = QStringLiteral("-env:UserInstallation=file://") + d.filePath(QStringLiteral("perfil"));
  for (const QStringList &args :
       {QStringList{"--convert-to", "docx:MS Word 2007 XML", "texto.html"}, QStringList{"--infilter=CSV:44,34,76", "--convert-to", "xlsx", "tabela.csv"},
        QStringList{"--convert-to", "pptx", "slides.fodp"}}) {
    QProcess p;
    p.setWorkingDirectory(d.path());
    p.start(QStringLiteral("soffice"), QStringList{QStringLiteral("--headless"), perfil} + args);
    // The wait is long because the first run also has to create the profile.
    ASSERT_TRUE(p.waitForFinished(180000));
    ASSERT_EQ(p.exitCode(), 0) << args.join(u' ').toStdString();
    // The exit code is not enough for this check: an "Error" on the error output fails the test as
    // well.
    ASSERT_FALSE(p.readAllStandardError().contains("Error")) << args.join(u' ').toStdString();
  }
  // The converted file lands in the working directory with the source's base name, so texto.html
  // is read back as texto.docx.
  auto ler = [&](const char *nome) { return rodar(Documentos::ler(d.filePath(QString::fromUtf8(nome)))); };
  const LeituraDoc docx = ler("texto.docx");
  // Stops here with the reason as the message, since the text checks below mean nothing for a
  // failed reading.
  ASSERT_TRUE(docx.ok()) << docx.motivo.value_or(QString()).toStdString();
  EXPECT_TRUE(docx.texto.contains(QStringLiteral("Relatório & notas\n"))) << docx.texto.toStdString();
  EXPECT_TRUE(docx.texto.contains(QStringLiteral("Primeiro parágrafo com negrito e itálico.")));
  EXPECT_TRUE(docx.texto.contains(QStringLiteral("item um")));
  // LibreOffice names the sheet after the CSV file, hence the heading. The "maçã" row loses its
  // empty last cell and the row of commas is gone.
  EXPECT_EQ(ler("tabela.xlsx").texto, QStringLiteral("## tabela\nNome | Valor | Nota\nmaçã | 1.5\nbanana | 2 | ok"));
  EXPECT_EQ(ler("slides.pptx").texto,
            QStringLiteral("## Slide 1\nPrimeiro slide & título\nSegunda linha\n\n## Slide 2\nOutro slide"));
}

} // namespace
