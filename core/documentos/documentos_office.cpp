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
#include <memory>

namespace {

const char *kDeclaracao = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
const char *kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char *kTiposNs = "http://schemas.openxmlformats.org/package/2006/content-types";
const char *kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const char *kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

QString decl() { return QString::fromUtf8(kDeclaracao); }

QString relacoes(const std::vector<std::array<QString, 3>> &triplas) {
  QString r = decl() + QStringLiteral("<Relationships xmlns=\"") + QString::fromUtf8(kRelsNs) + QStringLiteral("\">");
  for (const auto &[id, tipo, alvo] : triplas)
    r += QStringLiteral("<Relationship Id=\"") + id + QStringLiteral("\" Type=\"") + tipo + QStringLiteral("\" Target=\"") +
         alvo + QStringLiteral("\"/>");
  return r + QStringLiteral("</Relationships>");
}

QString rel(const char *ultimo) { return QString::fromUtf8(kRel) + QString::fromUtf8(ultimo); }
QString relCore() {
  return QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties");
}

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

QString propriedadesDoAplicativo(const QString &aplicativo) {
  return decl() +
         QStringLiteral("<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
                        "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"><Application>") +
         DocumentosOffice::_xml(aplicativo) + QStringLiteral("</Application><AppVersion>16.0000</AppVersion></Properties>");
}

QString estilosWord() {
  auto estilo = [](const char *id, const char *nome, bool proximo, const char *ppr, const char *rpr) -> QString {
    QString s = QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"") + QString::fromUtf8(id) +
                QStringLiteral("\"><w:name w:val=\"") + QString::fromUtf8(nome) +
                QStringLiteral("\"/><w:basedOn w:val=\"Normal\"/>");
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

QString utf8Estrito(const QByteArray &b) {
  QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString t = d(b);
  if (d.hasError()) throw FalhaDeFormato(QStringLiteral("O documento não está em UTF-8 válido."));
  return t;
}

QString citado(const QString &t) { return u'"' + t + u'"'; }

QString textoDe(const Json &j) {
  if (j.is_null()) return {};
  if (j.is_string()) return QString::fromStdString(j.get<std::string>());
  return QString::fromStdString(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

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

const QRegularExpression &reRunW() {
  static const QRegularExpression r(QString::fromUtf8(R"(<w:t(?:\s[^>]*)?>([\s\S]*?)</w:t>)"));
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

QString deRun(const QString &t) { return DocumentosOffice::_xml(semReferencias(t)); }

QString substituirNosDeTexto(const QString &paragrafo, const QString &antigo, const QString &novo) {
  struct Run {
    qsizetype inicio, tamanho;
    QString texto;
  };
  std::vector<Run> runs;
  QString junto;
  auto it = reRunW().globalMatch(paragrafo);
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
    if (j == primeiro && j == ultimo) novos[j] = deRun(t.left(s - c)) + novoXml + deRun(t.mid(e - c));
    else if (j == primeiro) novos[j] = deRun(t.left(s - c)) + novoXml;
    else if (j == ultimo) novos[j] = deRun(t.mid(e - c));
    else if (j > primeiro && j < ultimo) novos[j] = QString();
    c += t.size();
  }
  QString r = paragrafo;
  for (int j = int(runs.size()) - 1; j >= 0; --j)
    if (novos[j]) r.replace(runs[j].inicio, runs[j].tamanho, *novos[j]);
  return r;
}

} // namespace

QString DocumentosOffice::_xml(const QString &texto) {
  QString r;
  r.reserve(texto.size());
  for (qsizetype i = 0; i < texto.size(); ++i) {
    const QChar c = texto[i];
    const char16_t u = c.unicode();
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

QString DocumentosOffice::_desxml(const QString &texto) {
  QString t = texto;
  t.replace(QLatin1String("&lt;"), QLatin1String("<"));
  t.replace(QLatin1String("&gt;"), QLatin1String(">"));
  t.replace(QLatin1String("&quot;"), QLatin1String("\""));
  t.replace(QLatin1String("&apos;"), QLatin1String("'"));
  t.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return t;
}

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
    QString estilo, corpo = linha;
    if (linha.startsWith(QLatin1String("### "))) estilo = QStringLiteral("Heading2"), corpo = linha.mid(4);
    else if (linha.startsWith(QLatin1String("## "))) estilo = QStringLiteral("Heading1"), corpo = linha.mid(3);
    else if (linha.startsWith(QLatin1String("# "))) estilo = QStringLiteral("Title"), corpo = linha.mid(2);
    else if (const auto m = item.match(linha); m.hasMatch())
      estilo = QStringLiteral("ListParagraph"), corpo = QStringLiteral("• ") + linha.mid(m.capturedEnd());
    r += QStringLiteral("<w:p>");
    if (!estilo.isEmpty()) r += QStringLiteral("<w:pPr><w:pStyle w:val=\"") + estilo + QStringLiteral("\"/></w:pPr>");
    r += QStringLiteral("<w:r><w:t xml:space=\"preserve\">") + _xml(corpo) + QStringLiteral("</w:t></w:r></w:p>");
  }
  return r;
}

QString DocumentosOffice::_substituirUnicoEmParagrafos(const QString &xml, const QString &antigo, const QString &novo) {
  if (antigo.isEmpty()) throw FalhaDeFormato(QStringLiteral("O texto antigo não pode ser vazio."));
  int total = 0;
  std::optional<Trecho> achado;
  for (const Trecho &p : paragrafos(xml, QStringLiteral("w:p"))) {
    QString visivel;
    auto it = reRunW().globalMatch(QStringView(xml).mid(p.inicio, p.fim - p.inicio).toString());
    while (it.hasNext()) visivel += _desxml(it.next().captured(1));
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
      substituirNosDeTexto(xml.mid(achado->inicio, achado->fim - achado->inicio), antigo, novo);
  QString r = xml;
  r.replace(achado->inicio, achado->fim - achado->inicio, novoParagrafo);
  return r;
}

QByteArray DocumentosOffice::criarWord(const QString &conteudo, const QString &titulo) {
  if (conteudo.trimmed().isEmpty()) throw FalhaDeFormato(QStringLiteral("O conteúdo do documento está vazio."));
  const QString documento =
      decl() + QStringLiteral("<w:document xmlns:w=\"") + QString::fromUtf8(kW) + QStringLiteral("\"><w:body>") +
      _blocosWord(conteudo) +
      QStringLiteral("<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                     "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>"
                     "</w:body></w:document>");
  const QString doc = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml");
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
    if (dynamic_cast<const FalhaDeFormato *>(&e)) throw;
    throw FalhaDeFormato(QStringLiteral("O arquivo parece danificado: uma parte do pacote não se lê."));
  }
  if (!achou) throw FalhaDeFormato(QStringLiteral("DOCX sem document.xml."));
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

QByteArray zipDeTextos(const std::vector<std::pair<QString, QByteArray>> &entradas) {
  zip_error_t erro;
  zip_error_init(&erro);
  zip_source_t *fonte = zip_source_buffer_create(nullptr, 0, 0, &erro);
  zip_t *z = fonte ? zip_open_from_source(fonte, ZIP_TRUNCATE, &erro) : nullptr;
  zip_error_fini(&erro);
  if (!z) {
    if (fonte) zip_source_free(fonte);
    throw FalhaDeFormato(QStringLiteral("Não consegui montar o pacote do arquivo."));
  }
  zip_source_keep(fonte);
  for (const auto &[nome, bytes] : entradas) {
    zip_source_t *s = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    const QByteArray n = nome.toUtf8();
    const zip_int64_t i = s ? zip_file_add(z, n.constData(), s, ZIP_FL_ENC_UTF_8) : -1;
    if (i < 0) {
      if (s) zip_source_free(s);
      zip_discard(z);
      zip_source_free(fonte);
      throw FalhaDeFormato(QStringLiteral("Não consegui montar o pacote do arquivo."));
    }
    zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, 0);
  }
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
    if (lidos != zip_int64_t(st.size)) r.clear();
  }
  zip_source_free(fonte);
  if (r.isEmpty()) throw FalhaDeFormato(QStringLiteral("Não consegui montar o pacote do arquivo."));
  return r;
}
