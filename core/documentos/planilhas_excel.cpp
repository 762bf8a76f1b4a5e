/*
 * Builds a one-sheet XLSX package from a JSON grid, and changes chosen cells of an existing
 * package by splicing its text. Both paths turn a JSON value into a cell element through _celula
 * and pack their parts with zipDeTextos. An edit unpacks the file, finds the sheet's part through
 * the workbook and its relationships, replaces that one entry and packs the others with the bytes
 * it read. Inside the sheet, changes are grouped by row number and merged in a forward pass,
 * repeated when a row turns up after its number was already written. Input that cannot be used
 * ends in FalhaDeFormato with a message in Portuguese.
 */
#include "core/documentos/planilhas_excel.h"

#include "core/documentos/documentos.h"
#include "core/documentos/documentos_office.h"
#include "core/documentos/falha_de_formato.h"
#include "core/documentos/pacote_zip.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace {

const char *kDecl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
const char *kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Element content: the three escapes the format needs, and nothing XML 1.0
// cannot hold. In an attribute a double quote is escaped too.
QString xmlDe(const QString &t, bool atributo = false) {
  QString r;
  for (const QChar c : DocumentosOffice::_xml(t)) r += c;
  // Apostrophes can stay plain in both uses, since the attribute built from this text, the sheet
  // name, is delimited by double quotes.
  r.replace(QLatin1String("&apos;"), QLatin1String("'"));
  if (!atributo) r.replace(QLatin1String("&quot;"), QLatin1String("\""));
  return r;
}

// Null gives an empty text, a string its own characters, and anything else its compact JSON: the
// array 1, 2 becomes "[1,2]". The replace handler makes dump substitute invalid UTF-8 instead of
// throwing.
QString textoDe(const Json &j) {
  if (j.is_null()) return {};
  if (j.is_string()) return QString::fromStdString(j.get<std::string>());
  return QString::fromStdString(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Looks an attribute up in the raw text between a tag's name and its end. The name must follow a
// space or the start, so "name" is not found inside "codename". It goes into the pattern unescaped
// and must hold no regex characters. The value comes back still XML-escaped.
std::optional<QString> atributo(const QString &atributos, const char *nome) {
  const QRegularExpression r(QStringLiteral("(?:^|\\s)") + QString::fromLatin1(nome) +
                             QStringLiteral("\\s*=\\s*(?:\"([^\"']*)\"|'([^\"']*)')"));
  const auto m = r.match(atributos);
  if (!m.hasMatch()) return std::nullopt;
  // Group 2 starts at -1 when it took no part in the match, so an empty double-quoted value
  // returns an empty string, which callers can tell from a missing attribute.
  return m.capturedLength(1) || m.capturedStart(2) < 0 ? m.captured(1) : m.captured(2);
}

// Refuses bad bytes instead of replacing them: the text is written back into the package, where a
// replacement character would silently alter cells.
QString utf8Estrito(const QByteArray &b) {
  QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoder returns a lazy proxy, so the conversion happens on assignment to QString; with
  // auto here, hasError would be asked before anything was decoded. Stateless makes a sequence cut
  // off at the end count as an error.
  QString t = d(b);
  if (d.hasError()) throw FalhaDeFormato(QStringLiteral("A planilha não está em UTF-8 válido."));
  return t;
}

// A blank name falls back to the default. The limit of 31 is measured after trimming, in UTF-16
// units, so a character outside the basic plane counts as two.
QString nomeDaAba(const QString &aba) {
  const QString n = aba.trimmed().isEmpty() ? QStringLiteral("Planilha1") : aba.trimmed();
  static const QRegularExpression proibido(QString::fromUtf8(R"([\\/*?:\[\]])"));
  if (n.size() > 31 || proibido.match(n).hasMatch())
    throw FalhaDeFormato(QStringLiteral("O nome da aba deve ter até 31 caracteres e não pode conter \\ / * ? : [ ]."));
  return n;
}

} // namespace

// Column number, from 1, to letters. The digits run from 1 to 26 with no zero, hence the n - 1 in
// both steps: 28 gives 27 % 26 = 1, "B", then 27 / 26 = 1, "A", so "AB". The upper bound 16384 is
// "XFD".
QString PlanilhasExcel::_coluna(qint64 n) {
  if (n < 1 || n > 16384) throw FalhaDeFormato(QStringLiteral("A planilha passou do limite de colunas."));
  QString r;
  while (n >= 1) {
    r.prepend(QChar(u'A' + char16_t((n - 1) % 26)));
    n = (n - 1) / 26;
  }
  return r;
}

// Inverse of _coluna. It stops at the first character outside A to Z, so a whole reference may be
// passed: "AB12" gives 1 * 26 + 2 = 28. Letters must already be upper case; a text that does not
// start with one gives 0.
int PlanilhasExcel::_indiceDaColuna(const QString &ref) {
  int n = 0;
  for (const QChar c : ref) {
    if (c < u'A' || c > u'Z') break;
    n = n * 26 + (c.unicode() - u'A' + 1);
  }
  return n;
}

// The JSON type picks the cell's form, and text is stored inline in the cell, so no shared string
// table has to be kept in step. `ref` goes into the attribute unescaped; callers pass one they
// built or matched against a pattern.
QString PlanilhasExcel::_celula(const QString &ref, const Json &valor, bool formula) {
  auto comFormula = [&](const QString &f) -> QString {
    QString t = f.trimmed();
    // One leading "=" is dropped because the file format stores formulas without it: "=A1+B1" is
    // written as "A1+B1". The empty value element carries no cached result, as nothing is
    // calculated here.
    if (t.startsWith(u'=')) t.remove(0, 1);
    if (t.isEmpty()) throw FalhaDeFormato(QStringLiteral("A fórmula está vazia."));
    return QStringLiteral("<c r=\"") + ref + QStringLiteral("\"><f>") + xmlDe(t) + QStringLiteral("</f><v></v></c>");
  };
  if (formula) return comFormula(textoDe(valor));
  if (valor.is_number()) {
    QString v;
    if (valor.is_number_integer()) v = QString::fromStdString(valor.dump());
    else {
      const double d = valor.get<double>();
      // JSON has no notation for NaN or infinity and dump would write "null", which is no cell
      // number.
      if (!std::isfinite(d))
        throw FalhaDeFormato(QStringLiteral("Valor numérico inválido em ") + ref + QLatin1Char('.'));
      // Whole values lose their decimal part: 3.0 is written "3", where dump would give "3.0". The
      // 1e15 bound keeps the cast within qint64; larger values, such as 1e20, go through dump.
      v = d == std::floor(d) && std::abs(d) < 1e15 ? QString::number(qint64(d)) : QString::fromStdString(valor.dump());
    }
    return QStringLiteral("<c r=\"") + ref + QStringLiteral("\"><v>") + v + QStringLiteral("</v></c>");
  }
  if (valor.is_boolean())
    return QStringLiteral("<c r=\"") + ref + QStringLiteral("\" t=\"b\"><v>") +
           (valor.get<bool>() ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral("</v></c>");
  const QString t = textoDe(valor);
  // A lone "=" stays text, while "= " counts as a formula and is then rejected as empty once
  // trimmed.
  if (t.startsWith(u'=') && t.size() > 1) return comFormula(t);
  // Without xml:space, a reader may drop spaces at the ends of the text. The empty test comes
  // first because front and back need at least one character.
  const bool preservar = !t.isEmpty() && (t.front().isSpace() || t.back().isSpace());
  return QStringLiteral("<c r=\"") + ref + QStringLiteral("\" t=\"inlineStr\"><is><t") +
         (preservar ? QStringLiteral(" xml:space=\"preserve\"") : QString()) + u'>' + xmlDe(t) +
         QStringLiteral("</t></is></c>");
}

// Position in the JSON arrays decides the reference, so gaps keep their place: a first row of 1,
// null, 3 writes A1 and C1. Rows that are not arrays or have no values write nothing but still use
// up their number. A `linhas` that is not an array gives an empty sheet.
QByteArray PlanilhasExcel::criar(const Json &linhas, const QString &aba) {
  const QString nome = nomeDaAba(aba);
  QString folha;
  // Starts at 1 so an empty sheet still declares the range A1:A1. It grows with written cells
  // only, while the range's height counts every input row: a row of 1, null, 3 followed by an
  // empty row declares A1:C2.
  qint64 largura = 1;
  const qint64 n = linhas.is_array() ? qint64(linhas.size()) : 0;
  for (qint64 i = 0; i < n; ++i) {
    const Json &linha = linhas[size_t(i)];
    QString celulas;
    if (linha.is_array())
      for (size_t j = 0; j < linha.size(); ++j) {
        if (linha[j].is_null()) continue;
        // _coluna throws past the column limit, so a row that is too wide fails the whole call
        // instead of being cut.
        celulas += _celula(_coluna(qint64(j) + 1) + QString::number(i + 1), linha[j], false);
        largura = std::max<qint64>(largura, qint64(j) + 1);
      }
    if (!celulas.isEmpty())
      folha += QStringLiteral("<row r=\"") + QString::number(i + 1) + QStringLiteral("\">") + celulas + QStringLiteral("</row>");
  }
  const QString decl = QString::fromUtf8(kDecl), ns = QString::fromUtf8(kMain);
  // Prefix of the relationship types, and also the namespace bound to "r" in the workbook.
  const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
  const QString tipo = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml");
  // The parts name one another, so paths and ids must change together: the sheet's r:id "rId1" has
  // to match the workbook relationship that targets worksheets/sheet1.xml, and each Override has
  // to name a part in this list.
  return zipDeTextos({
      {QStringLiteral("[Content_Types].xml"),
       (decl + QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
                              "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                              "<Override PartName=\"/xl/workbook.xml\" ContentType=\"") +
        tipo + QStringLiteral(".sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"") + tipo +
        QStringLiteral(".worksheet+xml\"/><Override PartName=\"/xl/styles.xml\" ContentType=\"") + tipo +
        QStringLiteral(".styles+xml\"/></Types>"))
           .toUtf8()},
      {QStringLiteral("_rels/.rels"),
       (decl + QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rId1\" Type=\"") +
        rel + QStringLiteral("/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"))
           .toUtf8()},
      {QStringLiteral("xl/workbook.xml"),
       (decl + QStringLiteral("<workbook xmlns=\"") + ns + QStringLiteral("\" xmlns:r=\"") + rel +
        QStringLiteral("\"><sheets><sheet name=\"") + xmlDe(nome, true) +
        QStringLiteral("\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"))
           .toUtf8()},
      {QStringLiteral("xl/_rels/workbook.xml.rels"),
       (decl + QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rId1\" Type=\"") +
        rel + QStringLiteral("/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"") + rel +
        QStringLiteral("/styles\" Target=\"styles.xml\"/></Relationships>"))
           .toUtf8()},
      {QStringLiteral("xl/styles.xml"),
       (decl + QStringLiteral("<styleSheet xmlns=\"") + ns +
        QStringLiteral("\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><fills "
                       "count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills><borders count=\"1\"><border/>"
                       "</borders><cellStyleXfs count=\"1\"><xf/></cellStyleXfs><cellXfs count=\"1\"><xf xfId=\"0\"/>"
                       "</cellXfs></styleSheet>"))
           .toUtf8()},
      {QStringLiteral("xl/worksheets/sheet1.xml"),
       (decl + QStringLiteral("<worksheet xmlns=\"") + ns + QStringLiteral("\"><dimension ref=\"A1:") + _coluna(largura) +
        QString::number(std::max<qint64>(n, 1)) +
        QStringLiteral("\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetFormatPr "
                       "defaultRowHeight=\"15\"/><sheetData>") +
        folha + QStringLiteral("</sheetData></worksheet>"))
           .toUtf8()},
  });
}

namespace {

// A change of one cell ready to write: its new XML, or none to clear it.
struct Mudanca {
  // Trimmed and in upper case, the form in which the references read from the sheet are compared
  // with it.
  QString ref;
  // Counted from 1 and derived from `ref`; it decides where a new cell goes within its row.
  int coluna = 0;
  std::optional<QString> xml;
};
using MudancasPorLinha = std::map<int, std::vector<Mudanca>>;
using Celulas = std::vector<std::pair<QString, QString>>;  // reference in upper case (may be empty), XML

// Checks every change before returning, so one bad reference rejects the whole list. The map puts
// rows in ascending order, which the merge relies on, while changes within a row keep list order,
// so the last one for a cell wins.
MudancasPorLinha prepararMudancas(const Json &alteracoes) {
  // Seven digits at most keep the row number within int, and a leading zero is refused.
  static const QRegularExpression referencia(QStringLiteral("^([A-Z]{1,3})([1-9][0-9]{0,6})$"));
  MudancasPorLinha porLinha;
  for (const Json &a : alteracoes) {
    // An item that is not an object yields an empty reference and fails the match below, so the
    // later lookups by key run on objects only.
    const QString ref = (a.is_object() && a.contains("celula") ? textoDe(a["celula"]) : QString()).trimmed().toUpper();
    const auto m = referencia.match(ref);
    if (!m.hasMatch())
      throw FalhaDeFormato(QStringLiteral("Célula inválida: \"") + ref + QStringLiteral("\". Use A1, B2, C3…"));
    Mudanca mud{ref, PlanilhasExcel::_indiceDaColuna(ref), std::nullopt};
    // "formula" takes precedence over "valor". A cell is cleared by a null or absent "valor"; a
    // null "formula" reads as empty text and is rejected.
    if (a.contains("formula")) mud.xml = PlanilhasExcel::_celula(ref, a["formula"], true);
    else if (a.contains("valor") && !a["valor"].is_null()) mud.xml = PlanilhasExcel::_celula(ref, a["valor"], false);
    porLinha[m.captured(2).toInt()].push_back(std::move(mud));
  }
  return porLinha;
}

// Changes in list order: a cell keeps its place, a new one goes before the
// first cell further right.
void aplicar(Celulas &celulas, const std::vector<Mudanca> &mudancas) {
  for (const Mudanca &m : mudancas) {
    auto atual = std::find_if(celulas.begin(), celulas.end(), [&](const auto &c) { return c.first == m.ref; });
    if (!m.xml) {
      // Clearing a cell that is not there does nothing.
      if (atual != celulas.end()) celulas.erase(atual);
    } else if (atual != celulas.end()) {
      atual->second = *m.xml;
    } else {
      // Cells without a reference are passed over, since their column is not known from their
      // text. With A1 and D1 present, B1 goes before D1; with nothing further right, the new cell
      // goes last.
      auto pos = std::find_if(celulas.begin(), celulas.end(), [&](const auto &c) {
        return !c.first.isEmpty() && PlanilhasExcel::_indiceDaColuna(c.first) > m.coluna;
      });
      celulas.insert(pos, {m.ref, *m.xml});
    }
  }
}

// A row left with nothing in it is not written.
QString linhaEscrita(const QString &atributos, const Celulas &celulas, const QString &resto) {
  if (celulas.empty() && resto.isEmpty()) return {};
  // `atributos` must bring its own leading space, as nothing separates it from the tag name here.
  QString r = QStringLiteral("<row") + atributos + u'>';
  for (const auto &c : celulas) r += c.second;
  return r + resto + QStringLiteral("</row>");
}

// If the changes only clear cells, no cell results and the text is empty, so clearing in a row the
// file lacks does not create it.
QString linhaNova(int numero, const std::vector<Mudanca> &mudancas) {
  Celulas celulas;
  aplicar(celulas, mudancas);
  return linhaEscrita(QStringLiteral(" r=\"") + QString::number(numero) + u'"', celulas, QString());
}

// The noreturn mark lets reescreverFolha end in this call without a return value.
[[noreturn]] void abaDanificada() {
  throw FalhaDeFormato(QStringLiteral("O arquivo parece danificado: a aba não é um XML válido."));
}

// One pass of the reader over the sheet, copying its text as it is except
// for the rows a change touches. The reader's offsets give where a tag
// ends; it starts at the last "<" before that, as no attribute value may
// hold one. Rows are in ascending order in a sound file; when a row turns
// up after a new one of its number was already written (nothing), the
// caller passes again knowing every row there is.
std::optional<QString> reescreverFolha(const QString &xml, const std::function<MudancasPorLinha()> &preparar,
                                       const std::set<int> *conhecidas, std::set<int> &vistas) {
  QXmlStreamReader leitor(xml);
  // Names are then compared as the file writes them, prefix included, which is why qualifiedName
  // is used throughout.
  leitor.setNamespaceProcessing(false);
  // Both helpers hold only right after a start or end tag was read, when the offset stands just
  // past its ">".
  auto inicioDaTag = [&] { return xml.lastIndexOf(u'<', leitor.characterOffset() - 1); };
  auto fechadaEmSi = [&] { return xml[leitor.characterOffset() - 2] == u'/'; };
  while (!leitor.atEnd() && !(leitor.readNext() == QXmlStreamReader::StartElement && leitor.qualifiedName() == u"sheetData")) {
  }
  if (leitor.hasError()) abaDanificada();
  // A self-closed grid has no end tag of its own before which new rows could be inserted.
  if (leitor.tokenType() != QXmlStreamReader::StartElement || fechadaEmSi()) throw FalhaDeFormato(QStringLiteral("A planilha não possui uma grade editável."));
  // Called only once the grid is found, so a damaged sheet is reported before a bad reference. The
  // map must outlive the loop, as `proxima` points into it.
  const MudancasPorLinha mudancas = preparar();

  QString saida;
  saida.reserve(xml.size() + 64 * qsizetype(mudancas.size()));
  // Everything before this offset has been copied or replaced. Calls to trocar must therefore come
  // with ascending ranges that do not overlap.
  qsizetype copiado = 0;
  auto trocar = [&](qsizetype de, qsizetype ate, const QString &por) {
    saida += QStringView(xml).mid(copiado, de - copiado);
    saida += por;
    copiado = ate;
  };
  // Row numbers already written, new or merged, so that no change is applied twice.
  std::set<int> feitas;
  auto proxima = mudancas.begin();
  // New rows below `numero` go before `onde`; those the file holds further on wait for theirs.
  auto novasAntes = [&](std::optional<int> numero, qsizetype onde) {
    QString novas;
    // `proxima` only moves forward and also steps over rows it does not write. With rows 1 and 5
    // in the file and changes in 3 and 5, meeting row 5 writes row 3 before it and stops; row 5 is
    // then merged in place.
    for (; proxima != mudancas.end() && (!numero || proxima->first < *numero); ++proxima)
      if (!feitas.count(proxima->first) && !(conhecidas && conhecidas->count(proxima->first))) {
        novas += linhaNova(proxima->first, proxima->second);
        feitas.insert(proxima->first);
      }
    if (!novas.isEmpty()) trocar(onde, onde, novas);
  };

  while (!leitor.atEnd()) {
    const auto token = leitor.readNext();
    // Each child is consumed whole, down to its end tag, so an end seen at this level can only be
    // that of sheetData.
    if (token == QXmlStreamReader::EndElement) {  // the grid's own end
      novasAntes(std::nullopt, inicioDaTag());
      saida += QStringView(xml).mid(copiado);
      return saida;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    if (leitor.qualifiedName() != u"row") {
      leitor.skipCurrentElement();
      continue;
    }
    const qsizetype inicio = inicioDaTag(), fimDaAbertura = leitor.characterOffset();
    const bool fechada = fechadaEmSi();
    bool ok = false;
    const int numero = leitor.attributes().value(QLatin1String("r")).toInt(&ok);
    // A row without a usable number cannot be matched to a change; it is skipped here and goes out
    // with the next stretch copied.
    if (!ok || numero < 1) {
      leitor.skipCurrentElement();
      continue;
    }
    vistas.insert(numero);
    // Must run before the lookup below: it may write this very number's predecessors, and their
    // place is ahead of this row's tag.
    novasAntes(numero, inicio);
    const auto minhas = mudancas.find(numero);
    if (minhas == mudancas.end() || feitas.count(numero)) {
      // Example: the file holds row 5 and then row 3, and row 3 changes. Meeting 5 writes 3 as
      // new, so the real 3 arrives too late and this pass's output is dropped. A repeated row
      // number also ends here; once `conhecidas` is given, the later copy is left as it stands.
      if (minhas != mudancas.end() && !conhecidas) return std::nullopt;  // written as new before it
      leitor.skipCurrentElement();
      continue;
    }
    feitas.insert(numero);
    Celulas celulas;
    QString resto;  // what else the row holds, after its cells
    // For an empty element the reader reports a separate end without moving on in the text, so the
    // offset still marks the end of the tag.
    if (fechada) leitor.skipCurrentElement();  // the reader still gives its end
    else
      while (leitor.readNext() != QXmlStreamReader::EndElement) {
        if (leitor.hasError()) abaDanificada();
        if (!leitor.isStartElement()) continue;
        const qsizetype de = inicioDaTag();
        const bool celula = leitor.qualifiedName() == u"c";
        const QString ref = celula ? leitor.attributes().value(QLatin1String("r")).toString().toUpper() : QString();
        leitor.skipCurrentElement();
        // Cut from the source instead of rebuilt, so an untouched cell in a changed row keeps its
        // attributes and content exactly.
        const QString texto = xml.mid(de, leitor.characterOffset() - de);
        if (celula) celulas.emplace_back(ref, texto);
        else resto += texto;
      }
    if (leitor.hasError()) abaDanificada();
    aplicar(celulas, minhas->second);
    // Skips the four characters of "<row" and drops the closing ">" or "/>". For <row r="3"
    // ht="20"/>, 20 characters long, it takes 20 - 2 - 4 = 14, from the space before r to the last
    // quote.
    const QString atributos = xml.mid(inicio + 4, fimDaAbertura - (fechada ? 2 : 1) - inicio - 4);
    trocar(inicio, leitor.characterOffset(), linhaEscrita(atributos, celulas, resto));
  }
  // Reached when the reader stops, by error or end of text, before the grid closes.
  abaDanificada();
}

} // namespace

// Rows and cells written without their number or reference, and rows
// written as empty elements, stay where they stood: only the rows a change
// touches are written again, and every other byte of the part is kept.
QString PlanilhasExcel::_editarFolha(const QString &xml, const Json &alteracoes) {
  const std::function<MudancasPorLinha()> preparar = [&] { return prepararMudancas(alteracoes); };
  std::set<int> vistas;
  if (auto r = reescreverFolha(xml, preparar, nullptr, vistas)) return *r;
  // A copy, because the second pass goes on inserting into `vistas` while it consults this set.
  const std::set<int> todas = vistas;
  // The dereference holds because none is returned only when `conhecidas` is null; with a set
  // given, the pass returns text or throws.
  return *reescreverFolha(xml, preparar, &todas, vistas);
}

QByteArray PlanilhasExcel::editar(const QByteArray &original, const Json &alteracoes, const QString &aba) {
  if (original.isEmpty() || original.size() > Documentos::kTetoDeTamanho)
    throw FalhaDeFormato(QStringLiteral("A planilha está vazia ou passa de 20 MB."));
  if (!alteracoes.is_array() || alteracoes.empty())
    throw FalhaDeFormato(QStringLiteral("Informe ao menos uma célula para editar."));
  std::unique_ptr<PacoteZip> z;
  try {
    z = std::make_unique<PacoteZip>(original, Documentos::kTetoDaParte, Documentos::kTetoDoPacote);
  } catch (const std::runtime_error &) {
    throw FalhaDeFormato(QStringLiteral("O arquivo parece danificado: não abre como pacote do Office."));
  }
  // A list instead of a map, so the parts are packed again in their original order. Folder entries
  // are left out, and of a repeated name the first is kept.
  std::vector<std::pair<QString, QByteArray>> entradas;
  try {
    for (const QString &nome : z->nomes())
      if (!nome.endsWith(u'/') &&
          std::none_of(entradas.begin(), entradas.end(), [&](const auto &e) { return e.first == nome; }))
        entradas.emplace_back(nome, *z->bytesDe(nome));
  } catch (const std::runtime_error &) {
    throw FalhaDeFormato(QStringLiteral("O arquivo parece danificado: uma parte do pacote não se lê."));
  }
  auto parte = [&](const QString &nome) -> std::optional<QByteArray> {
    for (const auto &[n, b] : entradas)
      if (n == nome) return b;
    return std::nullopt;
  };
  // Sheet names are matched without regard to case or outer spaces; an empty request takes the
  // first sheet in the workbook.
  const QString pedida = aba.trimmed().toLower();
  const auto wb = parte(QStringLiteral("xl/workbook.xml"));
  if (!wb) throw FalhaDeFormato(QStringLiteral("Arquivo XLSX sem workbook."));
  // The word boundary keeps the enclosing "sheets" element from matching. What is captured is the
  // attribute text, which is what `abas` holds.
  static const QRegularExpression reAba(QString::fromUtf8(R"(<sheet\b([^>]*)/?>)"));
  QStringList abas;
  auto it = reAba.globalMatch(QString::fromUtf8(*wb));
  while (it.hasNext()) abas << it.next().captured(1);
  if (abas.isEmpty()) throw FalhaDeFormato(QStringLiteral("Arquivo XLSX sem planilhas."));
  qsizetype escolhida = -1;
  for (qsizetype i = 0; i < abas.size() && escolhida < 0; ++i)
    if (pedida.isEmpty() || DocumentosOffice::_desxml(atributo(abas[i], "name").value_or(QString())).toLower() == pedida)
      escolhida = i;
  if (escolhida < 0) throw FalhaDeFormato(QStringLiteral("Não achei a aba \"") + aba + QStringLiteral("\"."));
  QString caminho;
  const auto id = atributo(abas[escolhida], "r:id");
  if (!id) {
    // With no relationship id, the part is taken by position: the second sheet gives
    // xl/worksheets/sheet2.xml.
    caminho = QStringLiteral("xl/worksheets/sheet") + QString::number(escolhida + 1) + QStringLiteral(".xml");
  } else {
    const auto rels = parte(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!rels) throw FalhaDeFormato(QStringLiteral("Workbook sem relações."));
    static const QRegularExpression reRel(QString::fromUtf8(R"(<Relationship\b([^>]*)/?>)"));
    auto r = reRel.globalMatch(QString::fromUtf8(*rels));
    std::optional<QString> alvo;
    while (r.hasNext() && !alvo) {
      const QString at = r.next().captured(1);
      // `id` has a value here, so a relationship without an Id cannot compare equal.
      if (atributo(at, "Id") == id) alvo = atributo(at, "Target").value_or(QString());
    }
    if (!alvo) throw FalhaDeFormato(QStringLiteral("Não achei o arquivo da aba \"") + aba + QStringLiteral("\"."));
    // A target starting with "/" counts from the package root, and other targets from xl/:
    // "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml". One that already starts with
    // "xl/" is taken as it is.
    caminho = alvo->startsWith(u'/') ? alvo->mid(1) : alvo->startsWith(QLatin1String("xl/")) ? *alvo : QStringLiteral("xl/") + *alvo;
  }
  auto folha = std::find_if(entradas.begin(), entradas.end(), [&](const auto &e) { return e.first == caminho; });
  if (folha == entradas.end())
    throw FalhaDeFormato(QStringLiteral("Não achei a aba ") +
                         (aba.trimmed().isEmpty() ? QStringLiteral("inicial") : u'"' + aba + u'"') + u'.');
  // Replaced in place, so the part keeps its name and position. If decoding or editing throws,
  // nothing is returned and the caller's `original` is unchanged.
  folha->second = _editarFolha(utf8Estrito(folha->second), alteracoes).toUtf8();
  return zipDeTextos(entradas);
}
