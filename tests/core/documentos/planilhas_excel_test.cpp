// Workbooks written and edited as pure operations: cells by value type,
// the sheet found by name, untouched cells and parts kept byte for byte.

#include "core/documentos/documentos.h"
#include "core/documentos/documentos_office.h"
#include "core/documentos/falha_de_formato.h"
#include "core/documentos/pacote_zip.h"
#include "core/documentos/planilhas_excel.h"

#include <gtest/gtest.h>

namespace {

// Runs f and hands back the message of a FalhaDeFormato, or an empty string when f returns
// normally. Comparing with QString() therefore asserts that nothing was refused; an exception of
// another type passes through and fails the test.
QString falha(const std::function<void()> &f) {
  try {
    f();
  } catch (const FalhaDeFormato &e) {
    return e.texto();
  }
  return {};
}

// The part has to exist in the package, since the result is dereferenced without a check.
QString folhaDe(const QByteArray &xlsx, const char *parte = "xl/worksheets/sheet1.xml") {
  return *PacoteZip(xlsx, 1 << 30, 1 << 30).parte(QString::fromUtf8(parte));
}

TEST(PlanilhasExcel, ColunasECelulas) {
  // Column letters count in base 26 with no zero digit, so the pairs sit on the carries: 26 is Z
  // and 27 is AA, 702 is 26*26+26 (ZZ) and 703 needs a third letter. XFD is 24*676+6*26+4 = 16384,
  // the last column allowed.
  for (const auto &[n, l] : std::vector<std::pair<int, const char *>>{{1, "A"}, {26, "Z"}, {27, "AA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}}) {
    EXPECT_EQ(PlanilhasExcel::_coluna(n), QString::fromUtf8(l));
    // The digit makes the letters a full cell reference, so the reverse reading has to stop where
    // the row number starts.
    EXPECT_EQ(PlanilhasExcel::_indiceDaColuna(QString::fromUtf8(l) + QStringLiteral("9")), n);
  }
  EXPECT_EQ(falha([] { PlanilhasExcel::_coluna(16385); }), QStringLiteral("A planilha passou do limite de colunas."));
  // The null writes no cell but keeps its place, which puts "x" in C1. Text starting with "="
  // becomes a formula stored without that sign, while a lone "=" stays text. The dimension takes
  // the widest row, four cells, and the row count: A1:D3.
  const QString folha = folhaDe(PlanilhasExcel::criar(Json::array({Json::array({1, nullptr, "x"}), Json::array({true, "=SUM(A1:A1)"}),
                                                                   Json::array({"=", " a ", 2.5, "<&>\"'"})}),
                                                      QString()));
  EXPECT_TRUE(folha.contains(QStringLiteral(
      "<dimension ref=\"A1:D3\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>"
      "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"b\"><v>1</v></c><c r=\"B2\"><f>SUM(A1:A1)</f><v></v></c></row>"
      "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>=</t></is></c><c r=\"B3\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> a </t></is></c>"
      "<c r=\"C3\"><v>2.5</v></c><c r=\"D3\" t=\"inlineStr\"><is><t>&lt;&amp;&gt;\"'</t></is></c></row></sheetData>")))
      << folha.toStdString();
  // With no rows the dimension still names one cell, A1:A1.
  EXPECT_TRUE(folhaDe(PlanilhasExcel::criar(Json::array(), QString())).contains(QStringLiteral("<dimension ref=\"A1:A1\"/>")));
  // Unlike the lone "=" above, this one has something after the sign, so it is taken as a formula
  // and then found blank.
  EXPECT_EQ(falha([] { PlanilhasExcel::criar(Json::array({Json::array({"= "})}), QString()); }), QStringLiteral("A fórmula está vazia."));
  Json longe = Json::array();
  // Nulls produce no cells, so a row of 16385 of them passes; only the value put in the last place
  // below needs column 16385 and hits the limit.
  for (int i = 0; i < 16385; ++i) longe.push_back(nullptr);
  EXPECT_EQ(falha([&] { PlanilhasExcel::criar(Json::array({longe}), QString()); }), QString());
  longe.back() = 1;
  EXPECT_EQ(falha([&] { PlanilhasExcel::criar(Json::array({longe}), QString()); }), QStringLiteral("A planilha passou do limite de colunas."));
  const QString limite = QStringLiteral("O nome da aba deve ter até 31 caracteres e não pode conter \\ / * ? : [ ].");
  // 31 characters is the last length accepted; one more, or a forbidden character, gives the same
  // message.
  EXPECT_EQ(falha([] { PlanilhasExcel::criar(Json::array(), QString(31, u'a')); }), QString());
  EXPECT_EQ(falha([] { PlanilhasExcel::criar(Json::array(), QString(32, u'a')); }), limite);
  EXPECT_EQ(falha([] { PlanilhasExcel::criar(Json::array(), QStringLiteral("a/b")); }), limite);
  // A double quote in the sheet's name keeps the workbook well-formed.
  EXPECT_TRUE(folhaDe(PlanilhasExcel::criar(Json::array(), QStringLiteral("Diz \"oi\"")), "xl/workbook.xml")
                  .contains(QStringLiteral("name=\"Diz &quot;oi&quot;\"")));
}

TEST(PlanilhasExcel, EdicaoPorReferencia) {
  // Each row is there for a case: row 1 has an attribute and a styled empty cell, row 2 holds a
  // single cell, row 3 is self-closed, the next has no number, and mergeCells follows the grid.
  const QString folha = QStringLiteral(
      "<worksheet><dimension ref=\"A1:B4\"/><sheetData>"
      "<row r=\"1\" ht=\"20\"><c r=\"A1\" s=\"3\"/><c r=\"B1\"><v>5</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>"
      "<row r=\"3\" spans=\"1:2\"/>"
      "<row><c><v>sem r</v></c></row>"
      "<row r=\"4\"><c r=\"A4\"><v>9</v></c></row>"
      "</sheetData><mergeCells count=\"0\"/></worksheet>");
  struct Caso {
    Json alteracoes;
    QString esperado;
  };
  // References may be lower case. A written cell is replaced whole, so A1 loses its s="3". A
  // change with neither value nor formula deletes the cell. In row 5, C5 is given first yet lands
  // after A5, and its formula wins over the value 1. Writing B3 opens the self-closed row and
  // keeps its spans.
  const Caso casos[] = {
      {Json::array({{{"celula", "b1"}, {"valor", 7}}}),
       QStringLiteral("<row r=\"1\" ht=\"20\"><c r=\"A1\" s=\"3\"/><c r=\"B1\"><v>7</v></c></row>")},
      {Json::array({{{"celula", "A1"}, {"valor", "a"}}}),
       QStringLiteral("<row r=\"1\" ht=\"20\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c><c r=\"B1\"><v>5</v></c></row>")},
      {Json::array({{{"celula", "A2"}}}), QStringLiteral("</row><row r=\"3\" spans=\"1:2\"/>")},
      {Json::array({{{"celula", "C5"}, {"formula", "=A1*2"}, {"valor", 1}}, {{"celula", "A5"}, {"valor", false}}}),
       QStringLiteral("<row r=\"4\"><c r=\"A4\"><v>9</v></c></row><row r=\"5\"><c r=\"A5\" t=\"b\"><v>0</v></c>"
                      "<c r=\"C5\"><f>A1*2</f><v></v></c></row></sheetData><mergeCells count=\"0\"/>")},
      {Json::array({{{"celula", "B3"}, {"valor", 1}}}),
       QStringLiteral("<row r=\"3\" spans=\"1:2\"><c r=\"B3\"><v>1</v></c></row><row><c><v>sem r</v></c></row>")},
      {Json::array({{{"celula", "B3"}, {"valor", 1}}, {{"celula", "A5"}, {"valor", 2}}}),
       QStringLiteral("<row r=\"3\" spans=\"1:2\"><c r=\"B3\"><v>1</v></c></row><row><c><v>sem r</v></c></row>"
                      "<row r=\"4\"><c r=\"A4\"><v>9</v></c></row><row r=\"5\"><c r=\"A5\"><v>2</v></c></row></sheetData>")},
  };
  for (const Caso &c : casos) {
    const QString r = PlanilhasExcel::_editarFolha(folha, c.alteracoes);
    EXPECT_TRUE(r.contains(c.esperado)) << c.alteracoes.dump() << "\n" << r.toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("<row><c><v>sem r</v></c></row>"))) << "a row without its number was lost";
    // The dimension is left as it was, even when C5 falls outside A1:B4.
    EXPECT_TRUE(r.startsWith(QStringLiteral("<worksheet><dimension ref=\"A1:B4\"/><sheetData>")));
  }
  // The table's fragment for this deletion also occurs in the unedited sheet, because row 2 ends
  // in </row> too. Only this check shows that the emptied row went away.
  EXPECT_FALSE(PlanilhasExcel::_editarFolha(folha, Json::array({{{"celula", "A2"}}})).contains(QStringLiteral("r=\"2\"")));
  // In turn: row zero, four letters, an eight-digit row and no reference at all. The message shows
  // the reference in upper case, so aaaa1 is reported as AAAA1.
  for (const char *ruim : {"A0", "aaaa1", "A12345678", ""})
    EXPECT_EQ(falha([&] { PlanilhasExcel::_editarFolha(folha, Json::array({{{"celula", ruim}, {"valor", 1}}})); }),
              QStringLiteral("Célula inválida: \"") + QString::fromUtf8(ruim).toUpper() + QStringLiteral("\". Use A1, B2, C3…"));
  // A self-closed sheetData is refused, whereas an empty open and close pair can be edited, as the
  // package test below does.
  EXPECT_EQ(falha([] { PlanilhasExcel::_editarFolha(QStringLiteral("<worksheet><sheetData/></worksheet>"),
                                                    Json::array({{{"celula", "A1"}, {"valor", 1}}})); }),
            QStringLiteral("A planilha não possui uma grade editável."));
}

// The sheet is read as XML: a ">" inside an attribute, comments, text
// outside the basic plane and rows out of order are carried as written.
TEST(PlanilhasExcel, FolhaLidaComoXml) {
  // The emoji takes four bytes in UTF-8 and two units in a QString, so offsets counted in whole
  // characters would cut the text after it in the wrong place. The commented row 9 and the second
  // sheetData must not be taken for rows of the grid.
  const QString folha = QString::fromUtf8(
      "<?xml version=\"1.0\"?>\r\n<worksheet xmlns=\"m\"><sheetData>\n"
      "  <row r=\"3\" x:a='1>0'><c r=\"A3\"><is><t>\xF0\x9F\x98\x80 &amp;</t></is></c>\n  </row><!-- <row r=\"9\"> -->\n"
      "  <row r=\"1\"><c r=\"A1\"><v>1</v></c></row>\n"
      "</sheetData><sheetData><row r=\"2\"/></sheetData></worksheet>");
  const QString antes = folha.left(folha.indexOf(QStringLiteral("  <row r=\"1\">")));
  // Row 1 turns up after row 3: it is edited in place, not written twice.
  EXPECT_EQ(PlanilhasExcel::_editarFolha(folha, Json::array({{{"celula", "B1"}, {"valor", 2}}})),
            antes + QStringLiteral("  <row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>\n") +
                folha.mid(folha.indexOf(QStringLiteral("</sheetData>"))));
  // Deleting A3 empties row 3, which is removed, and the new row 2 goes where row 3 stood, ahead
  // of the comment. The row 2 in the second sheetData is neither edited nor counted as existing.
  EXPECT_EQ(PlanilhasExcel::_editarFolha(folha, Json::array({{{"celula", "A3"}}, {{"celula", "B2"}, {"valor", 1}}})),
            folha.left(folha.indexOf(QStringLiteral("<row r=\"3\""))) +
                QStringLiteral("<row r=\"2\"><c r=\"B2\"><v>1</v></c></row><!-- <row r=\"9\"> -->\n") +
                folha.mid(folha.indexOf(QStringLiteral("  <row r=\"1\">"))));
  // The unclosed cell makes the sheet malformed, and the edit fails instead of returning a patched
  // text.
  EXPECT_EQ(falha([] { PlanilhasExcel::_editarFolha(QStringLiteral("<worksheet><sheetData><row r=\"1\"><c r=\"A1\"></row></sheetData></worksheet>"),
                                                    Json::array({{{"celula", "A1"}, {"valor", 1}}})); }),
            QStringLiteral("O arquivo parece danificado: a aba não é um XML válido."));
}

TEST(PlanilhasExcel, EdicaoDoPacoteAchaAAbaEGuardaOResto) {
  // The two targets are written differently: one is relative to xl/, the other starts at the
  // package root. The second sheet's name is escaped, so it must be decoded before it is compared.
  const QByteArray base = zipDeTextos({
      {QStringLiteral("xl/workbook.xml"),
       "<workbook><sheets><sheet name=\"Resumo\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"D&amp;ados\" sheetId=\"2\" r:id=\"rId7\"/></sheets></workbook>"},
      {QStringLiteral("xl/_rels/workbook.xml.rels"),
       "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId7\" Target=\"/xl/worksheets/outra.xml\"/></Relationships>"},
      {QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>"},
      {QStringLiteral("xl/worksheets/outra.xml"), "<worksheet><sheetData></sheetData></worksheet>"},
      {QStringLiteral("xl/sharedStrings.xml"), "<sst/>"},
  });
  // The name matches despite the outer spaces and the different case: " d&ADOS " finds
  // "D&amp;ados", then rId7, then outra.xml.
  const QByteArray editado = PlanilhasExcel::editar(base, Json::array({{{"celula", "B2"}, {"valor", "novo"}}}), QStringLiteral(" d&ADOS "));
  const PacoteZip antes(base, 1 << 30, 1 << 30), depois(editado, 1 << 30, 1 << 30);
  EXPECT_EQ(depois.nomes(), antes.nomes());
  for (const QString &n : antes.nomes())
    if (n != u"xl/worksheets/outra.xml") {
      // Compared as raw bytes, so even a harmless rewrite of another part would fail.
      EXPECT_EQ(*depois.bytesDe(n), *antes.bytesDe(n)) << n.toStdString();
    }
  EXPECT_EQ(folhaDe(editado, "xl/worksheets/outra.xml"),
            QStringLiteral("<worksheet><sheetData><row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>novo</t></is></c></row></sheetData></worksheet>"));
  // An empty sheet name selects the first sheet, here the one behind rId1.
  EXPECT_TRUE(folhaDe(PlanilhasExcel::editar(base, Json::array({{{"celula", "A1"}, {"valor", 2}}}), QString()))
                  .contains(QStringLiteral("<v>2</v>")));
  struct Caso {
    QByteArray bytes;
    Json alteracoes;
    const char *aba, *mensagem;
  };
  const Json uma = Json::array({{{"celula", "A1"}, {"valor", 1}}});
  // Each input stops at a different step, and the message tells which. The last two packages both
  // lack the relations part: a sheet with an r:id gets as far as missing it, while one without an
  // r:id is turned down as having no initial sheet.
  const Caso casos[] = {
      {QByteArray(), uma, "", "A planilha está vazia ou passa de 20 MB."},
      {QByteArray(Documentos::kTetoDeTamanho + 1, 'x'), uma, "", "A planilha está vazia ou passa de 20 MB."},
      {base, Json::array(), "", "Informe ao menos uma célula para editar."},
      {base, uma, "Nada", "Não achei a aba \"Nada\"."},
      {zipDeTextos({{QStringLiteral("x.xml"), "<x/>"}}), uma, "", "Arquivo XLSX sem workbook."},
      {zipDeTextos({{QStringLiteral("xl/workbook.xml"), "<workbook/>"}}), uma, "", "Arquivo XLSX sem planilhas."},
      {zipDeTextos({{QStringLiteral("xl/workbook.xml"), "<sheet name=\"a\" r:id=\"rId1\"/>"}}), uma, "", "Workbook sem relações."},
      {zipDeTextos({{QStringLiteral("xl/workbook.xml"), "<sheet name=\"a\"/>"}}), uma, "", "Não achei a aba inicial."},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(falha([&] { PlanilhasExcel::editar(c.bytes, c.alteracoes, QString::fromUtf8(c.aba)); }), QString::fromUtf8(c.mensagem))
        << c.mensagem;
}

} // namespace
