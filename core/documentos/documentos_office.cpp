/*
 * Builds Word and PowerPoint packages from text or JSON, and edits existing ones by swapping exact
 * pieces of text inside their paragraphs. To create, helpers write each part as an XML string,
 * along with the content types and relationships that tie the parts together, and zipDeTextos
 * packs them. To edit, the parts are read into memory, only the document or the slides named are
 * decoded and changed, and the package is written again with the other parts' bytes as they were.
 * Relationship ids, style ids and part names must agree between the helpers. Refused input throws
 * FalhaDeFormato, and no partial package is returned.
 */
#include "core/documentos/documentos_office.h"

#include "core/documentos/documentos.h"
#include "core/documentos/falha_de_formato.h"
#include "core/documentos/pacote_zip.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringDecoder>

#include <zip.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace {

const char *kDeclaracao = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
const char *kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char *kTiposNs = "http://schemas.openxmlformats.org/package/2006/content-types";
const char *kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const char *kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

QString decl() { return QString::fromUtf8(kDeclaracao); }

// Lets callers pass loosely typed JSON: null gives an empty text, a string its own characters
// without quotes, and anything else its compact JSON form, so the number 12 becomes "12". The
// replace handler puts a replacement character where invalid UTF-8 would otherwise make dump
// throw.
QString textoDe(const Json &j) {
  if (j.is_null()) return {};
  if (j.is_string()) return QString::fromStdString(j.get<std::string>());
  return QString::fromStdString(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Each triple is id, type and target. The values are written without escaping, so they must
// already be fit for an XML attribute. Targets are relative to the folder of the part that owns
// the relationships: from word/document.xml, "styles.xml" means word/styles.xml.
QString relacoes(const std::vector<std::array<QString, 3>> &triplas) {
  QString r = decl() + QStringLiteral("<Relationships xmlns=\"") + QString::fromUtf8(kRelsNs) + QStringLiteral("\">");
  for (const auto &[id, tipo, alvo] : triplas)
    r += QStringLiteral("<Relationship Id=\"") + id + QStringLiteral("\" Type=\"") + tipo + QStringLiteral("\" Target=\"") +
         alvo + QStringLiteral("\"/>");
  return r + QStringLiteral("</Relationships>");
}

QString rel(const char *ultimo) { return QString::fromUtf8(kRel) + QString::fromUtf8(ultimo); }
// Core properties belong to the package conventions and not to officeDocument, so this type cannot
// be built with rel and its prefix.
QString relCore() {
  return QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties");
}

// The two defaults cover rels and xml files by extension. A part that needs a type of its own must
// be listed in overrides, or it would count as plain application/xml and Office would not know its
// role. Part names here start with a slash, unlike the entry names in the zip.
QString tipos(const std::vector<std::pair<QString, QString>> &overrides) {
  QString r = decl() + QStringLiteral("<Types xmlns=\"") + QString::fromUtf8(kTiposNs) +
              QStringLiteral("\"><Default Extension=\"rels\" ContentType=\"application/"
                             "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                             "ContentType=\"application/xml\"/>");
  for (const auto &[parte, tipo] : overrides)
    r += QStringLiteral("<Override PartName=\"") + parte + QStringLiteral("\" ContentType=\"") + tipo +
         QStringLiteral("\"/>");
  return r + QStringLiteral("</Types>");
}

QString propriedadesPrincipais(const QString &titulo) {
  // One reading of the clock serves both fields, so a new file shows the same creation and
  // modification time.
  const QString agora = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  return decl() +
         QStringLiteral("<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
                        "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                        "xmlns:dcterms=\"http://purl.org/dc/terms/\" xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
                        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>") +
         DocumentosOffice::_xml(titulo.trimmed()) +
         QStringLiteral("</dc:title><dc:creator>Vexora</dc:creator><cp:lastModifiedBy>Vexora</cp:lastModifiedBy>"
                        "<dcterms:created xsi:type=\"dcterms:W3CDTF\">") +
         agora + QStringLiteral("</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">") + agora +
         QStringLiteral("</dcterms:modified></cp:coreProperties>");
}

QString propriedadesDoAplicativo(const QString &aplicativo, std::optional<int> slides = std::nullopt) {
  QString r = decl() +
              QStringLiteral("<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
                             "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"><Application>") +
              DocumentosOffice::_xml(aplicativo) + QStringLiteral("</Application><AppVersion>16.0000</AppVersion>");
  if (slides)
    r += QStringLiteral("<PresentationFormat>Widescreen</PresentationFormat><Slides>") + QString::number(*slides) +
         QStringLiteral("</Slides><Notes>0</Notes><HiddenSlides>0</HiddenSlides>");
  return r + QStringLiteral("</Properties>");
}

// The package's file entries in their order, the first of each name; a
// broken archive or an unreadable part is a damaged file.
std::vector<std::pair<QString, QByteArray>> entradasDoPacote(const QByteArray &original) {
  std::vector<std::pair<QString, QByteArray>> entradas;
  try {
    const PacoteZip z(original, Documentos::kTetoDaParte, Documentos::kTetoDoPacote);
    for (const QString &nome : z.nomes())
      if (!nome.endsWith(u'/') &&
          std::none_of(entradas.begin(), entradas.end(), [&](const auto &e) { return e.first == nome; }))
        entradas.emplace_back(nome, *z.bytesDe(nome));
  } catch (const std::runtime_error &) {
    throw FalhaDeFormato(QStringLiteral("O arquivo parece danificado: não abre como pacote do Office."));
  }
  return entradas;
}

const char *kPml = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                   "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
// The empty root group with which a shape tree must begin. It takes shape id 1, so the boxes of a
// slide are numbered from 2.
const char *kGrupo = "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr>"
                     "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
                     "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>";

// Makes a text box without fill, outline or inner margins. off and ext are finished elements in
// EMU, 914400 to the inch. paragrafos must hold at least one finished a:p, and nome goes in
// unescaped.
QString caixa(int id, const QString &nome, const char *off, const char *ext, const char *ancora, const QString &paragrafos) {
  return QStringLiteral("<p:sp><p:nvSpPr><p:cNvPr id=\"") + QString::number(id) + QStringLiteral("\" name=\"") + nome +
         QStringLiteral("\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>") + QString::fromUtf8(off) +
         QString::fromUtf8(ext) +
         QStringLiteral("</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/><a:ln><a:noFill/></a:ln>"
                        "</p:spPr><p:txBody><a:bodyPr wrap=\"square\" lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\" anchor=\"") +
         QString::fromUtf8(ancora) + QStringLiteral("\"/><a:lstStyle/>") + paragrafos + QStringLiteral("</p:txBody></p:sp>");
}

QStringList topicos(const Json &slide) {
  QStringList r;
  // The contains test has to come first: operator[] on a const Json must not be given a missing
  // key.
  const Json *t = slide.is_object() && slide.contains("topicos") ? &slide["topicos"] : nullptr;
  // A topicos array wins even when it is empty; conteudo is then not looked at.
  if (t && t->is_array()) {
    for (const Json &x : *t) {
      const QString s = textoDe(x).trimmed();
      if (!s.isEmpty()) r << s;
    }
  } else {
    static const QRegularExpression linha(QStringLiteral("\r?\n")), marca(QStringLiteral("^[-•]\\s*"));
    const QString c = slide.is_object() && slide.contains("conteudo") ? textoDe(slide["conteudo"]) : QString();
    for (QString s : c.split(linha)) {
      // A leading dash or bullet goes, since slideXml adds its own: "- Custos" becomes "Custos".
      s = s.trimmed().remove(marca);
      if (!s.isEmpty()) r << s;
    }
  }
  return r.mid(0, 30);
}

// n is the slide's one-based place and serves only as a fallback: a missing or null titulo gives
// "Slide 3" for n = 3, while a titulo that is present but blank leaves the title empty.
QString slideXml(const Json &slide, int n) {
  const Json *t = slide.is_object() && slide.contains("titulo") && !slide["titulo"].is_null() ? &slide["titulo"] : nullptr;
  const QString titulo = (t ? textoDe(*t) : QStringLiteral("Slide ") + QString::number(n)).trimmed();
  QString corpo;
  // Font sizes are in hundredths of a point, so 2400 is 24 pt. The negative indent puts the bullet
  // at 342900 - 285750 = 57150 EMU, while wrapped lines keep the full margin.
  for (const QString &b : topicos(slide))
    corpo += QStringLiteral("<a:p><a:pPr marL=\"342900\" indent=\"-285750\"><a:buChar char=\"•\"/></a:pPr><a:r>"
                            "<a:rPr lang=\"pt-BR\" sz=\"2400\"/><a:t>") +
             DocumentosOffice::_xml(b) + QStringLiteral("</a:t></a:r><a:endParaRPr lang=\"pt-BR\" sz=\"2400\"/></a:p>");
  // A text body must have a paragraph, so a slide without items gets an empty one.
  if (corpo.isEmpty()) corpo = QStringLiteral("<a:p><a:endParaRPr lang=\"pt-BR\" sz=\"2400\"/></a:p>");
  const QString tituloP = QStringLiteral("<a:p><a:r><a:rPr lang=\"pt-BR\" sz=\"3200\" b=\"1\"/><a:t>") +
                          DocumentosOffice::_xml(titulo) +
                          QStringLiteral("</a:t></a:r><a:endParaRPr lang=\"pt-BR\" sz=\"3200\"/></a:p>");
  // Both boxes sit centred on a slide 12192000 EMU wide: the title has 685800 on the left and
  // 12192000 - 685800 - 10820400 = 685800 on the right, the body 914400 on both sides. The title
  // ends at 457200 + 1143000 = 1600200, above the body's top at 1828800.
  return decl() + QStringLiteral("<p:sld ") + QString::fromUtf8(kPml) + QStringLiteral("><p:cSld><p:spTree>") +
         QString::fromUtf8(kGrupo) +
         caixa(2, QStringLiteral("Título"), "<a:off x=\"685800\" y=\"457200\"/>", "<a:ext cx=\"10820400\" cy=\"1143000\"/>",
               "ctr", tituloP) +
         caixa(3, QStringLiteral("Conteúdo"), "<a:off x=\"914400\" y=\"1828800\"/>",
               "<a:ext cx=\"10363200\" cy=\"4114800\"/>", "t", corpo) +
         QStringLiteral("</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>");
}

// The layout list cites rId1, so the master's relationships, written in criarPowerPoint, must give
// that id to the layout. The colour map ties names such as bg1 and tx1 to the colours that tema
// defines.
QString mestre() {
  return decl() + QStringLiteral("<p:sldMaster ") + QString::fromUtf8(kPml) +
         QStringLiteral("><p:cSld><p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill><a:effectLst/>"
                        "</p:bgPr></p:bg><p:spTree>") +
         QString::fromUtf8(kGrupo) +
         QStringLiteral("</p:spTree></p:cSld><p:clrMap accent1=\"accent1\" accent2=\"accent2\" accent3=\"accent3\" "
                        "accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" bg1=\"lt1\" bg2=\"lt2\" "
                        "folHlink=\"folHlink\" hlink=\"hlink\" tx1=\"dk1\" tx2=\"dk2\"/><p:sldLayoutIdLst>"
                        "<p:sldLayoutId id=\"1\" r:id=\"rId1\"/></p:sldLayoutIdLst><p:txStyles><p:titleStyle>"
                        "<a:lvl1pPr algn=\"l\"><a:defRPr sz=\"3200\" b=\"1\"/></a:lvl1pPr></p:titleStyle><p:bodyStyle>"
                        "<a:lvl1pPr marL=\"342900\" indent=\"-285750\"><a:defRPr sz=\"2400\"/></a:lvl1pPr></p:bodyStyle>"
                        "<p:otherStyle><a:defPPr><a:defRPr lang=\"pt-BR\"/></a:defPPr></p:otherStyle></p:txStyles>"
                        "</p:sldMaster>");
}

// A blank layout without placeholders. A slide must refer to a layout, but slideXml draws its own
// text boxes and takes no position from here.
QString leiaute() {
  return decl() + QStringLiteral("<p:sldLayout ") + QString::fromUtf8(kPml) +
         QStringLiteral(" type=\"blank\" preserve=\"1\"><p:cSld name=\"Em branco\"><p:spTree>") + QString::fromUtf8(kGrupo) +
         QStringLiteral("</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>");
}

// The colour scheme needs all twelve entries in this order: dk1, lt1, dk2, lt2, the six accents,
// hlink and folHlink. phClr stands for the colour of whatever shape uses the style.
QString tema() {
  auto cor = [](const char *nome, const char *rgb) -> QString {
    return QStringLiteral("<a:") + QString::fromUtf8(nome) + QStringLiteral("><a:srgbClr val=\"") + QString::fromUtf8(rgb) +
           QStringLiteral("\"/></a:") + QString::fromUtf8(nome) + u'>';
  };
  const QString solido = QStringLiteral("<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>");
  auto linha = [&](const char *w) -> QString {
    return QStringLiteral("<a:ln w=\"") + QString::fromUtf8(w) + QStringLiteral("\">") + solido + QStringLiteral("</a:ln>");
  };
  const QString efeito = QStringLiteral("<a:effectStyle><a:effectLst/></a:effectStyle>");
  // The format scheme needs at least three fills, three lines, three effects and three background
  // fills, which is why solido and efeito are repeated. Line widths are in EMU, 12700 to the
  // point: 0.5, 1 and 1.5 pt.
  return decl() +
         QStringLiteral("<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Vexora\">"
                        "<a:themeElements><a:clrScheme name=\"Vexora\"><a:dk1><a:sysClr val=\"windowText\" "
                        "lastClr=\"000000\"/></a:dk1><a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>") +
         cor("dk2", "203864") + cor("lt2", "E9EFF7") + cor("accent1", "5067A5") + cor("accent2", "2CB5A0") +
         cor("accent3", "ED7D31") + cor("accent4", "A5A5A5") + cor("accent5", "FFC000") + cor("accent6", "70AD47") +
         cor("hlink", "0563C1") + cor("folHlink", "954F72") +
         QStringLiteral("</a:clrScheme><a:fontScheme name=\"Vexora\"><a:majorFont><a:latin typeface=\"Aptos Display\"/>"
                        "<a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Aptos\"/>"
                        "<a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
                        "<a:fmtScheme name=\"Vexora\"><a:fillStyleLst>") +
         solido +
         QStringLiteral("<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"/></a:gs>"
                        "<a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"><a:tint val=\"50000\"/></a:schemeClr></a:gs>"
                        "</a:gsLst><a:lin ang=\"5400000\" scaled=\"0\"/></a:gradFill>") +
         solido + QStringLiteral("</a:fillStyleLst><a:lnStyleLst>") + linha("6350") + linha("12700") + linha("19050") +
         QStringLiteral("</a:lnStyleLst><a:effectStyleLst>") + efeito + efeito + efeito +
         QStringLiteral("</a:effectStyleLst><a:bgFillStyleLst>") + solido + solido + solido +
         QStringLiteral("</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>");
}

// The style ids here are the ones _blocosWord writes, so a renamed id must change in both places,
// or those paragraphs lose their look. Sizes are in half-points: 22 is 11 pt, and the title's 40
// is 20 pt.
QString estilosWord() {
  auto estilo = [](const char *id, const char *nome, bool proximo, const char *ppr, const char *rpr) -> QString {
    QString s = QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"") + QString::fromUtf8(id) +
                QStringLiteral("\"><w:name w:val=\"") + QString::fromUtf8(nome) +
                QStringLiteral("\"/><w:basedOn w:val=\"Normal\"/>");
    // Pressing Enter after a title or heading goes back to Normal; ListParagraph names no next
    // style, so a list goes on as a list.
    if (proximo) s += QStringLiteral("<w:next w:val=\"Normal\"/>");
    if (*ppr) s += QStringLiteral("<w:pPr>") + QString::fromUtf8(ppr) + QStringLiteral("</w:pPr>");
    if (*rpr) s += QStringLiteral("<w:rPr>") + QString::fromUtf8(rpr) + QStringLiteral("</w:rPr>");
    return s + QStringLiteral("</w:style>");
  };
  return decl() + QStringLiteral("<w:styles xmlns:w=\"") + QString::fromUtf8(kW) +
         QStringLiteral("\"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Aptos\" w:hAnsi=\"Aptos\"/>"
                        "<w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>"
                        "<w:spacing w:after=\"160\" w:line=\"276\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
                        "</w:docDefaults><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
                        "<w:name w:val=\"Normal\"/></w:style>") +
         estilo("Title", "Title", true, "<w:spacing w:after=\"300\"/>",
                "<w:b/><w:color w:val=\"203864\"/><w:sz w:val=\"40\"/>") +
         estilo("Heading1", "heading 1", true, "<w:keepNext/><w:spacing w:before=\"280\" w:after=\"120\"/>",
                "<w:b/><w:color w:val=\"2F5597\"/><w:sz w:val=\"30\"/>") +
         estilo("Heading2", "heading 2", true, "<w:keepNext/><w:spacing w:before=\"220\" w:after=\"80\"/>",
                "<w:b/><w:color w:val=\"4472C4\"/><w:sz w:val=\"26\"/>") +
         estilo("ListParagraph", "List Paragraph", false, "<w:ind w:left=\"720\" w:hanging=\"360\"/>", "") +
         QStringLiteral("</w:styles>");
}

// Strict, without a fallback encoding, because the text is written back: a part decoded by
// guesswork would come out changed all over, not only where it was edited.
QString utf8Estrito(const QByteArray &b) {
  QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString t = d(b);
  if (d.hasError()) throw FalhaDeFormato(QStringLiteral("O documento não está em UTF-8 válido."));
  return t;
}

QString citado(const QString &t) { return u'"' + t + u'"'; }


// Half-open range of positions in the XML string, both tags included. It is stale as soon as that
// string changes.
struct Trecho {
  qsizetype inicio, fim;
};

// Paragraph units "<tag\b[^>]*>[\s\S]*?</tag>", found without rescanning
// the part for every unclosed one.
std::vector<Trecho> paragrafos(const QString &xml, const QString &tag) {
  std::vector<Trecho> r;
  const QString abre = u'<' + tag, fecha = QStringLiteral("</") + tag + u'>';
  qsizetype de = 0;
  while (true) {
    const qsizetype i = xml.indexOf(abre, de);
    if (i == -1) break;
    const qsizetype depois = i + abre.size();
    // Stands in for the pattern's word boundary: w:pPr is passed over, while w:p followed by a
    // space, slash or bracket is taken. A self-closed w:p has no end tag of its own, so its unit
    // runs to the end of the next paragraph.
    if (depois < xml.size() && (xml[depois].isLetterOrNumber() || xml[depois] == u'_')) {
      de = depois;
      continue;
    }
    const qsizetype gt = xml.indexOf(u'>', depois);
    if (gt == -1) break;
    const qsizetype f = xml.indexOf(fecha, gt + 1);
    if (f == -1) break;
    r.push_back({i, f + fecha.size()});
    de = f + fecha.size();
  }
  return r;
}

// Group 1 is the raw text, and substituirNosDeTexto relies on its position to write back. w:tab
// and w:tbl do not match, because white space or the closing bracket must follow the name.
const QRegularExpression &reRunW() {
  static const QRegularExpression r(QString::fromUtf8(R"(<w:t(?:\s[^>]*)?>([\s\S]*?)</w:t>)"));
  return r;
}
const QRegularExpression &reRunA() {
  static const QRegularExpression r(QString::fromUtf8(R"(<a:t(?:\s[^>]*)?>([\s\S]*?)</a:t>)"));
  return r;
}

// The runs an edit rewrites keep their character references as the
// characters they stand for: escaped again, "&#233;" would read "&#233;".
QString semReferencias(const QString &t) {
  static const QRegularExpression ref(QString::fromUtf8(R"(&#(x?)([0-9A-Fa-f]+);)"));
  QString r;
  qsizetype de = 0;
  auto it = ref.globalMatch(t);
  while (it.hasNext()) {
    const auto m = it.next();
    bool ok = false;
    const uint v = m.captured(2).toUInt(&ok, m.capturedLength(1) ? 16 : 10);
    r += QStringView(t).mid(de, m.capturedStart() - de);
    if (ok && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
      const char32_t c = v;
      r += QString::fromUcs4(&c, 1);
    } else {
      r += m.captured();
    }
    de = m.capturedEnd();
  }
  return r + QStringView(t).mid(de);
}

// Meant for run text that has been through _desxml: the source caf&#233; &amp; p&#227;o arrives as
// caf&#233; & p&#227;o and leaves as café &amp; pão. Numeric references must become characters
// before _xml, which would otherwise escape their ampersand.
QString deRun(const QString &t) { return DocumentosOffice::_xml(semReferencias(t)); }

// One visible phrase may be split over several runs, so the search is made on the joined text and
// mapped back. The first run touched keeps what precedes the match and takes all the new text, the
// last keeps what follows, and those between are emptied; the new text thus has the first run's
// formatting. With runs "Valor: 1", "0" and "0 reais", changing "100" to "250" gives "Valor: 250",
// "" and " reais".
QString substituirNosDeTexto(const QString &paragrafo, const QString &antigo, const QString &novo,
                             const QRegularExpression &reRun) {
  // inicio and tamanho measure the raw XML within the paragraph, while texto is decoded. The
  // lengths differ once a reference is present: &amp; takes five characters raw and one decoded.
  struct Run {
    qsizetype inicio, tamanho;
    QString texto;
  };
  std::vector<Run> runs;
  QString junto;
  auto it = reRun.globalMatch(paragrafo);
  while (it.hasNext()) {
    const auto m = it.next();
    runs.push_back({m.capturedStart(1), m.capturedLength(1), DocumentosOffice::_desxml(m.captured(1))});
    junto += runs.back().texto;
  }
  const qsizetype s = junto.indexOf(antigo);
  const qsizetype e = s + antigo.size();
  int primeiro = -1, ultimo = -1;
  qsizetype c = 0;
  for (int j = 0; j < int(runs.size()); ++j) {
    const qsizetype n = runs[j].texto.size();
    // c is where this run starts in junto, and the run is touched if [c, c + n) overlaps [s, e).
    // In the example above s = 7 and e = 10, and the runs start at 0, 8 and 9, so all three are
    // touched. When nothing was found s is -1, and the first test keeps e from being used.
    if (s >= 0 && c < e && s < c + n) {
      if (primeiro < 0) primeiro = j;
      ultimo = j;
    }
    c += n;
  }
  if (primeiro < 0) throw FalhaDeFormato(QStringLiteral("Não consegui mapear o texto no documento."));
  // Only the runs the occurrence touches are written again; the new text
  // is the model's own, taken literally.
  std::vector<std::optional<QString>> novos(runs.size());
  const QString novoXml = DocumentosOffice::_xml(novo);
  c = 0;
  for (int j = 0; j < int(runs.size()); ++j) {
    const QString &t = runs[j].texto;
    // s - c and e - c turn positions in junto into positions within this run. When one run holds
    // the whole match, both of its sides are kept around the new text.
    if (j == primeiro && j == ultimo) novos[j] = deRun(t.left(s - c)) + novoXml + deRun(t.mid(e - c));
    else if (j == primeiro) novos[j] = deRun(t.left(s - c)) + novoXml;
    else if (j == ultimo) novos[j] = deRun(t.mid(e - c));
    else if (j > primeiro && j < ultimo) novos[j] = QString();
    c += t.size();
  }
  QString r = paragrafo;
  // From the last run to the first, so that a replacement of another length does not shift the
  // positions still to be used. An unset entry leaves its run untouched, while a set but empty one
  // clears it.
  for (int j = int(runs.size()) - 1; j >= 0; --j)
    if (novos[j]) r.replace(runs[j].inicio, runs[j].tamanho, *novos[j]);
  return r;
}

} // namespace

// Escapes text for element content and attributes alike. Characters that XML 1.0 forbids are
// dropped, since a single one makes the whole part unreadable to a parser: lone surrogates,
// 0xFFFE, 0xFFFF and the controls below 32 other than tab, line feed and carriage return.
QString DocumentosOffice::_xml(const QString &texto) {
  QString r;
  r.reserve(texto.size());
  for (qsizetype i = 0; i < texto.size(); ++i) {
    const QChar c = texto[i];
    const char16_t u = c.unicode();
    // A valid surrogate pair is copied whole here, so a surrogate that reaches the next test is a
    // lone one.
    if (c.isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
      r += c;
      r += texto[++i];
      continue;
    }
    if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF) continue;
    if (u < 32 && u != 9 && u != 10 && u != 13) continue;
    switch (u) {
    case '&': r += QLatin1String("&amp;"); break;
    case '<': r += QLatin1String("&lt;"); break;
    case '>': r += QLatin1String("&gt;"); break;
    case '"': r += QLatin1String("&quot;"); break;
    case '\'': r += QLatin1String("&apos;"); break;
    default: r += c;
    }
  }
  return r;
}

// Undoes the five named references and leaves numeric ones as written; deRun deals with those
// later. The ampersand comes last, so &amp;lt; gives &lt; and not a bracket.
QString DocumentosOffice::_desxml(const QString &texto) {
  QString t = texto;
  t.replace(QLatin1String("&lt;"), QLatin1String("<"));
  t.replace(QLatin1String("&gt;"), QLatin1String(">"));
  t.replace(QLatin1String("&quot;"), QLatin1String("\""));
  t.replace(QLatin1String("&apos;"), QLatin1String("'"));
  t.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return t;
}

// Each line becomes a paragraph of its own, blank ones included. Heading levels are shifted by
// one: "# " is the title, "## " is Heading1 and "### " is Heading2. The space after the signs is
// required, so "#tag" stays ordinary text.
QString DocumentosOffice::_blocosWord(const QString &texto) {
  static const QRegularExpression item(QString::fromUtf8(R"(^[-*]\s+)"));
  QString t = texto;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  QString r;
  for (const QString &bruta : t.split(u'\n')) {
    const QString linha = bruta.trimmed();
    if (linha.isEmpty()) {
      r += QStringLiteral("<w:p/>");
      continue;
    }
    // List items get a typed bullet character and the ListParagraph indent, so the package needs
    // no numbering part: "- Custos" is written as "• Custos".
    QString estilo, corpo = linha;
    if (linha.startsWith(QLatin1String("### "))) estilo = QStringLiteral("Heading2"), corpo = linha.mid(4);
    else if (linha.startsWith(QLatin1String("## "))) estilo = QStringLiteral("Heading1"), corpo = linha.mid(3);
    else if (linha.startsWith(QLatin1String("# "))) estilo = QStringLiteral("Title"), corpo = linha.mid(2);
    else if (const auto m = item.match(linha); m.hasMatch())
      estilo = QStringLiteral("ListParagraph"), corpo = QStringLiteral("• ") + linha.mid(m.capturedEnd());
    r += QStringLiteral("<w:p>");
    if (!estilo.isEmpty()) r += QStringLiteral("<w:pPr><w:pStyle w:val=\"") + estilo + QStringLiteral("\"/></w:pPr>");
    // Without xml:space, Word may drop a space at the end or start of a run, such as the one left
    // over from "##  Custos".
    r += QStringLiteral("<w:r><w:t xml:space=\"preserve\">") + _xml(corpo) + QStringLiteral("</w:t></w:r></w:p>");
  }
  return r;
}

// The text must occur exactly once in the whole part, so that an edit cannot land on another
// occurrence than the one meant. It may cross runs but not paragraphs, for each paragraph is
// searched by itself. apresentacao switches from Word's w:p and w:t to a:p and a:t.
QString DocumentosOffice::_substituirUnicoEmParagrafos(const QString &xml, const QString &antigo, const QString &novo,
                                                       bool apresentacao) {
  // An empty text would be found at once, and the counting loop, which advances by antigo.size(),
  // would never move on.
  if (antigo.isEmpty()) throw FalhaDeFormato(QStringLiteral("O texto antigo não pode ser vazio."));
  const QRegularExpression &reRun = apresentacao ? reRunA() : reRunW();
  int total = 0;
  std::optional<Trecho> achado;
  for (const Trecho &p : paragrafos(xml, apresentacao ? QStringLiteral("a:p") : QStringLiteral("w:p"))) {
    // Only text nodes are joined; tabs and line breaks have none, so the words on both sides of
    // one adjoin here.
    QString visivel;
    auto it = reRun.globalMatch(QStringView(xml).mid(p.inicio, p.fim - p.inicio).toString());
    while (it.hasNext()) visivel += _desxml(it.next().captured(1));
    // Occurrences are counted without overlap: "aa" counts once in "aaa" and twice in "aaaa".
    // achado ends up as the last one, which is used only when it is also the sole one.
    for (qsizetype i = visivel.indexOf(antigo); i != -1; i = visivel.indexOf(antigo, i + antigo.size())) {
      ++total;
      achado = p;
    }
  }
  if (total == 0) throw FalhaDeFormato(QStringLiteral("Não achei o texto exato ") + citado(antigo) + u'.');
  if (total > 1)
    throw FalhaDeFormato(QStringLiteral("O texto ") + citado(antigo) + QStringLiteral(" aparece ") + QString::number(total) +
                         QStringLiteral(" vezes; envie mais contexto."));
  const QString novoParagrafo =
      substituirNosDeTexto(xml.mid(achado->inicio, achado->fim - achado->inicio), antigo, novo, reRun);
  QString r = xml;
  r.replace(achado->inicio, achado->fim - achado->inicio, novoParagrafo);
  return r;
}

// titulo goes only into the document properties; a heading on the page has to come from conteudo.
// The page is A4 in twentieths of a point, 11906 by 16838, with margins of 1440, one inch. sectPr
// must stay the last child of the body, where editarWord looks for it.
QByteArray DocumentosOffice::criarWord(const QString &conteudo, const QString &titulo) {
  if (conteudo.trimmed().isEmpty()) throw FalhaDeFormato(QStringLiteral("O conteúdo do documento está vazio."));
  const QString documento =
      decl() + QStringLiteral("<w:document xmlns:w=\"") + QString::fromUtf8(kW) + QStringLiteral("\"><w:body>") +
      _blocosWord(conteudo) +
      QStringLiteral("<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                     "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>"
                     "</w:body></w:document>");
  const QString doc = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml");
  // The document, the styles and the two property parts each have an override, and each is reached
  // by a relationship from the root or from document.xml. A further part would need both.
  return zipDeTextos({
      {QStringLiteral("[Content_Types].xml"),
       tipos({{QStringLiteral("/word/document.xml"), doc + QStringLiteral(".document.main+xml")},
              {QStringLiteral("/word/styles.xml"), doc + QStringLiteral(".styles+xml")},
              {QStringLiteral("/docProps/core.xml"), QStringLiteral("application/vnd.openxmlformats-package.core-properties+xml")},
              {QStringLiteral("/docProps/app.xml"),
               QStringLiteral("application/vnd.openxmlformats-officedocument.extended-properties+xml")}})
           .toUtf8()},
      {QStringLiteral("_rels/.rels"),
       relacoes({{QStringLiteral("rId1"), rel("officeDocument"), QStringLiteral("word/document.xml")},
                 {QStringLiteral("rId2"), relCore(), QStringLiteral("docProps/core.xml")},
                 {QStringLiteral("rId3"), rel("extended-properties"), QStringLiteral("docProps/app.xml")}})
           .toUtf8()},
      {QStringLiteral("word/document.xml"), documento.toUtf8()},
      {QStringLiteral("word/_rels/document.xml.rels"),
       relacoes({{QStringLiteral("rId1"), rel("styles"), QStringLiteral("styles.xml")}}).toUtf8()},
      {QStringLiteral("word/styles.xml"), estilosWord().toUtf8()},
      {QStringLiteral("docProps/core.xml"), propriedadesPrincipais(titulo).toUtf8()},
      {QStringLiteral("docProps/app.xml"), propriedadesDoAplicativo(QStringLiteral("Microsoft Office Word")).toUtf8()},
  });
}

// Swaps are applied in order, each on the result of those before it, and the new paragraphs are
// added last, so no swap can hit them. One failing swap throws, and the earlier ones are discarded
// with it.
QByteArray DocumentosOffice::editarWord(const QByteArray &original, const Json &substituicoes, const QString &acrescentar) {
  if (original.isEmpty() || original.size() > Documentos::kTetoDeTamanho)
    throw FalhaDeFormato(QStringLiteral("O documento está vazio ou passa de 20 MB."));
  const bool comTrocas = substituicoes.is_array() && !substituicoes.empty();
  if (!comTrocas && acrescentar.trimmed().isEmpty())
    throw FalhaDeFormato(QStringLiteral("Informe uma substituição ou um conteúdo para acrescentar."));
  std::unique_ptr<PacoteZip> z;
  try {
    z = std::make_unique<PacoteZip>(original, Documentos::kTetoDaParte, Documentos::kTetoDoPacote);
  } catch (const std::runtime_error &) {
    throw FalhaDeFormato(QStringLiteral("O arquivo parece danificado: não abre como pacote do Office."));
  }
  std::vector<std::pair<QString, QByteArray>> entradas;
  QString xml;
  bool achou = false;
  try {
    for (const QString &nome : z->nomes()) {
      if (nome.endsWith(u'/') || std::any_of(entradas.begin(), entradas.end(), [&](const auto &e) { return e.first == nome; }))
        continue;
      entradas.emplace_back(nome, *z->bytesDe(nome));
      if (nome == u"word/document.xml") {
        xml = utf8Estrito(entradas.back().second);
        achou = true;
      }
    }
  } catch (const std::runtime_error &e) {
    // FalhaDeFormato can be caught here too, since utf8Estrito throws it inside the loop. It goes
    // on unchanged, so that its message about UTF-8 is not replaced by the general one.
    if (dynamic_cast<const FalhaDeFormato *>(&e)) throw;
    throw FalhaDeFormato(QStringLiteral("O arquivo parece danificado: uma parte do pacote não se lê."));
  }
  if (!achou) throw FalhaDeFormato(QStringLiteral("DOCX sem document.xml."));
  // A missing antigo becomes an empty text and is refused by the replacement; a missing novo is an
  // empty text too and deletes the match.
  if (comTrocas)
    for (const Json &t : substituicoes)
      xml = _substituirUnicoEmParagrafos(xml, textoDe(t.is_object() && t.contains("antigo") ? t["antigo"] : Json()),
                                         textoDe(t.is_object() && t.contains("novo") ? t["novo"] : Json()));
  if (!acrescentar.trimmed().isEmpty()) {
    if (!xml.contains(QLatin1String("<w:sectPr"))) throw FalhaDeFormato(QStringLiteral("DOCX sem seção editável."));
    // The body's own section properties are its last child: the paragraphs
    // go right before them, never into a paragraph that ends a section.
    qsizetype ponto = xml.lastIndexOf(QLatin1String("</w:body>"));
    if (ponto == -1) throw FalhaDeFormato(QStringLiteral("DOCX sem seção editável."));
    QStringView antes = QStringView(xml).left(ponto).trimmed();
    // The section properties may be written in full or self-closed. The self-closed ending may
    // also belong to another element, such as an empty paragraph, so the next test asks whether
    // the last w:sectPr begins after the last paragraph end tag; otherwise the insertion point
    // stays at the end of the body.
    if (antes.endsWith(QLatin1String("</w:sectPr>")) || antes.endsWith(QLatin1String("/>"))) {
      const qsizetype s = xml.lastIndexOf(QLatin1String("<w:sectPr"), ponto);
      const qsizetype fechaParagrafo = xml.lastIndexOf(QLatin1String("</w:p>"), ponto);
      if (s > fechaParagrafo) ponto = s;
    }
    xml.insert(ponto, _blocosWord(acrescentar));
  }
  for (auto &[nome, bytes] : entradas)
    if (nome == u"word/document.xml") bytes = xml.toUtf8();
  return zipDeTextos(entradas);
}

// Slide n ties together a part slideN.xml, the relationship rId(n + 1), the list id 255 + n and a
// content type. rId1 is taken by the master, and slide ids must be 256 or more. Slide 3 thus has
// slide3.xml, rId4 and id 258.
QByteArray DocumentosOffice::criarPowerPoint(const Json &slides, const QString &titulo) {
  if (!slides.is_array() || slides.empty() || slides.size() > 200)
    throw FalhaDeFormato(QStringLiteral("Informe entre 1 e 200 slides."));
  const QString pml = QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml");
  std::vector<std::pair<QString, QByteArray>> entradas;
  QString ids;
  std::vector<std::array<QString, 3>> relacoesDaApresentacao = {
      {QStringLiteral("rId1"), rel("slideMaster"), QStringLiteral("slideMasters/slideMaster1.xml")}};
  std::vector<std::pair<QString, QString>> overrides = {
      {QStringLiteral("/ppt/presentation.xml"), pml + QStringLiteral(".presentation.main+xml")},
      {QStringLiteral("/ppt/slideMasters/slideMaster1.xml"), pml + QStringLiteral(".slideMaster+xml")},
      {QStringLiteral("/ppt/slideLayouts/slideLayout1.xml"), pml + QStringLiteral(".slideLayout+xml")},
      {QStringLiteral("/ppt/theme/theme1.xml"), QStringLiteral("application/vnd.openxmlformats-officedocument.theme+xml")},
      {QStringLiteral("/docProps/core.xml"), QStringLiteral("application/vnd.openxmlformats-package.core-properties+xml")},
      {QStringLiteral("/docProps/app.xml"), QStringLiteral("application/vnd.openxmlformats-officedocument.extended-properties+xml")}};
  for (int n = 1; n <= int(slides.size()); ++n) {
    const QString s = QString::number(n), rid = QStringLiteral("rId") + QString::number(n + 1);
    ids += QStringLiteral("<p:sldId id=\"") + QString::number(255 + n) + QStringLiteral("\" r:id=\"") + rid + QStringLiteral("\"/>");
    relacoesDaApresentacao.push_back({rid, rel("slide"), QStringLiteral("slides/slide") + s + QStringLiteral(".xml")});
    overrides.push_back({QStringLiteral("/ppt/slides/slide") + s + QStringLiteral(".xml"), pml + QStringLiteral(".slide+xml")});
    entradas.emplace_back(QStringLiteral("ppt/slides/slide") + s + QStringLiteral(".xml"), slideXml(slides[size_t(n - 1)], n).toUtf8());
    entradas.emplace_back(QStringLiteral("ppt/slides/_rels/slide") + s + QStringLiteral(".xml.rels"),
                          relacoes({{QStringLiteral("rId1"), rel("slideLayout"), QStringLiteral("../slideLayouts/slideLayout1.xml")}})
                              .toUtf8());
  }
  // The slide size is the one slideXml places its boxes for; a change here calls for new positions
  // there.
  const QString apresentacao =
      decl() + QStringLiteral("<p:presentation ") + QString::fromUtf8(kPml) +
      QStringLiteral("><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst><p:sldIdLst>") + ids +
      QStringLiteral("</p:sldIdLst><p:sldSz cx=\"12192000\" cy=\"6858000\" type=\"screen16x9\"/><p:notesSz cx=\"6858000\" "
                     "cy=\"9144000\"/><p:defaultTextStyle><a:defPPr><a:defRPr lang=\"pt-BR\"/></a:defPPr></p:defaultTextStyle>"
                     "</p:presentation>");
  entradas.emplace_back(QStringLiteral("[Content_Types].xml"), tipos(overrides).toUtf8());
  entradas.emplace_back(QStringLiteral("_rels/.rels"),
                        relacoes({{QStringLiteral("rId1"), rel("officeDocument"), QStringLiteral("ppt/presentation.xml")},
                                  {QStringLiteral("rId2"), relCore(), QStringLiteral("docProps/core.xml")},
                                  {QStringLiteral("rId3"), rel("extended-properties"), QStringLiteral("docProps/app.xml")}})
                            .toUtf8());
  entradas.emplace_back(QStringLiteral("ppt/presentation.xml"), apresentacao.toUtf8());
  entradas.emplace_back(QStringLiteral("ppt/_rels/presentation.xml.rels"), relacoes(relacoesDaApresentacao).toUtf8());
  entradas.emplace_back(QStringLiteral("ppt/slideMasters/slideMaster1.xml"), mestre().toUtf8());
  // rId1 is fixed by the list in mestre. The theme's id is not cited in the master's XML; it is
  // found by the relationship type.
  entradas.emplace_back(QStringLiteral("ppt/slideMasters/_rels/slideMaster1.xml.rels"),
                        relacoes({{QStringLiteral("rId1"), rel("slideLayout"), QStringLiteral("../slideLayouts/slideLayout1.xml")},
                                  {QStringLiteral("rId2"), rel("theme"), QStringLiteral("../theme/theme1.xml")}})
                            .toUtf8());
  entradas.emplace_back(QStringLiteral("ppt/slideLayouts/slideLayout1.xml"), leiaute().toUtf8());
  entradas.emplace_back(QStringLiteral("ppt/slideLayouts/_rels/slideLayout1.xml.rels"),
                        relacoes({{QStringLiteral("rId1"), rel("slideMaster"), QStringLiteral("../slideMasters/slideMaster1.xml")}})
                            .toUtf8());
  entradas.emplace_back(QStringLiteral("ppt/theme/theme1.xml"), tema().toUtf8());
  entradas.emplace_back(QStringLiteral("docProps/core.xml"), propriedadesPrincipais(titulo).toUtf8());
  entradas.emplace_back(QStringLiteral("docProps/app.xml"),
                        propriedadesDoAplicativo(QStringLiteral("Microsoft Office PowerPoint"), int(slides.size())).toUtf8());
  return zipDeTextos(entradas);
}

QByteArray DocumentosOffice::editarPowerPoint(const QByteArray &original, const Json &substituicoes) {
  if (original.isEmpty() || original.size() > Documentos::kTetoDeTamanho)
    throw FalhaDeFormato(QStringLiteral("O apresentação está vazio ou passa de 20 MB."));
  if (!substituicoes.is_array() || substituicoes.empty())
    throw FalhaDeFormato(QStringLiteral("Informe ao menos uma substituição."));
  std::vector<std::pair<QString, QByteArray>> entradas = entradasDoPacote(original);
  // Decoded text of the slides under edit, by part name. The first swap on a slide decodes it and
  // later ones go on from the changed text; decoding again would lose the earlier swaps.
  std::map<QString, QString> editados;
  for (const Json &t : substituicoes) {
    const Json *n = t.is_object() && t.contains("slide") ? &t["slide"] : nullptr;
    // Checked as a double before the cast, so a huge number cannot overflow int. Fractions are
    // rounded down: 2.7 means slide 2, while 0.5 becomes 0 and is refused.
    if (!n || !n->is_number() || std::floor(n->get<double>()) < 1 || std::floor(n->get<double>()) > 200)
      throw FalhaDeFormato(QStringLiteral("O número do slide precisa começar em 1."));
    const int numero = int(std::floor(n->get<double>()));
    const QString parte = QStringLiteral("ppt/slides/slide") + QString::number(numero) + QStringLiteral(".xml");
    if (!editados.count(parte)) {
      const auto e = std::find_if(entradas.begin(), entradas.end(), [&](const auto &x) { return x.first == parte; });
      if (e == entradas.end()) throw FalhaDeFormato(QStringLiteral("Não achei o slide ") + QString::number(numero) + u'.');
      editados[parte] = utf8Estrito(e->second);
    }
    // t is known to be an object by now, since n was found in it. As in editarWord, a missing novo
    // deletes the match.
    editados[parte] = _substituirUnicoEmParagrafos(editados[parte], textoDe(t.contains("antigo") ? t["antigo"] : Json()),
                                                   textoDe(t.contains("novo") ? t["novo"] : Json()), true);
  }
  for (auto &[nome, bytes] : entradas)
    if (const auto e = editados.find(nome); e != editados.end()) bytes = e->second.toUtf8();
  return zipDeTextos(entradas);
}

// Writes a zip entirely in memory: libzip fills a buffer source, which is then read back into the
// result. The byte arrays are only borrowed and are read when the archive is closed, so entradas
// must stay alive and unchanged for the whole call.
QByteArray zipDeTextos(const std::vector<std::pair<QString, QByteArray>> &entradas) {
  zip_error_t erro;
  zip_error_init(&erro);
  zip_source_t *fonte = zip_source_buffer_create(nullptr, 0, 0, &erro);
  zip_t *z = fonte ? zip_open_from_source(fonte, ZIP_TRUNCATE, &erro) : nullptr;
  zip_error_fini(&erro);
  if (!z) {
    // Ownership passes to the archive only when opening succeeds, so on failure fonte still has to
    // be freed here.
    if (fonte) zip_source_free(fonte);
    throw FalhaDeFormato(QStringLiteral("Não consegui montar o pacote do arquivo."));
  }
  // Closing or discarding the archive releases its hold on the source. This extra reference keeps
  // the buffer readable afterwards, and each way out below gives it back with zip_source_free.
  zip_source_keep(fonte);
  for (const auto &[nome, bytes] : entradas) {
    zip_source_t *s = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    const QByteArray n = nome.toUtf8();
    const zip_int64_t i = s ? zip_file_add(z, n.constData(), s, ZIP_FL_ENC_UTF_8) : -1;
    // A source that was added belongs to the archive; one that was refused must be freed here.
    // Discarding drops the half-built archive without writing it.
    if (i < 0) {
      if (s) zip_source_free(s);
      zip_discard(z);
      zip_source_free(fonte);
      throw FalhaDeFormato(QStringLiteral("Não consegui montar o pacote do arquivo."));
    }
    zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, 0);
  }
  // Compression and writing happen here. A failed close leaves the archive open, so it must still
  // be discarded.
  if (zip_close(z) != 0) {
    zip_discard(z);
    zip_source_free(fonte);
    throw FalhaDeFormato(QStringLiteral("Não consegui montar o pacote do arquivo."));
  }
  QByteArray r;
  zip_stat_t st;
  if (zip_source_open(fonte) == 0) {
    zip_source_stat(fonte, &st);
    r.resize(qsizetype(st.size));
    const zip_int64_t lidos = zip_source_read(fonte, r.data(), st.size);
    zip_source_close(fonte);
    // A short read is emptied so that it ends in the same exception as a buffer that could not be
    // opened, and a cut-off package is not returned.
    if (lidos != zip_int64_t(st.size)) r.clear();
  }
  zip_source_free(fonte);
  if (r.isEmpty()) throw FalhaDeFormato(QStringLiteral("Não consegui montar o pacote do arquivo."));
  return r;
}
