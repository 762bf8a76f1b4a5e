/*
 * Handles the sources of an answer in three ways. It links "[n]" markers to their source, walking
 * the text line by line and leaving code alone. It recognises a bibliography typed at the end,
 * either extracting its links as sources or cutting it when sources are already at hand; in doubt,
 * both return the text untouched. It also turns each source into the map the interface reads, with
 * its labels, and back again. Addresses that are to be opened pass through
 * links::uriWebSeguraDaConversa first.
 */
#include "ui/mensagem/citacoes.h"

#include "ui/mensagem/links_da_conversa.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace citacoes {

namespace {

// Matches a heading at the start of a line, with or without "#" marks, and needs the colon. The
// match ends after the colon and its blanks, so entries typed on the same line stay outside it.
const QRegularExpression &cabecalho() {
  static const QRegularExpression r(
      QStringLiteral("^[ \\t]*(?:#{1,6}[ \\t]*)?(?:fontes|sources|refer[eêÊ]ncias|references)[ \\t]*:[ \\t]*"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
  return r;
}

// The last match is taken because an answer can use such a heading earlier, and only a section
// running to the end of the text is a candidate.
std::optional<QRegularExpressionMatch> ultimoCabecalho(const QString &texto) {
  std::optional<QRegularExpressionMatch> ultimo;
  auto it = cabecalho().globalMatch(texto);
  while (it.hasNext()) ultimo = it.next();
  return ultimo;
}

// "texto\n\n" passes and "texto\n" does not: without an empty line the heading word counts as part
// of the paragraph.
bool terminaEmLinhaVazia(const QString &antes) {
  static const QRegularExpression r(QStringLiteral("\\n\\s*\\n\\s*$"));
  return r.match(antes).hasMatch();
}

QString semBrancoNoFim(const QString &s) {
  qsizetype fim = s.size();
  while (fim > 0 && s.at(fim - 1).isSpace()) --fim;
  return s.left(fim);
}

// A fence line's marker ("```" or "~~~"), or empty.
QString marcaDaCerca(const QString &linha) {
  qsizetype i = 0;
  while (i < linha.size() && (linha[i] == u' ' || linha[i] == u'\t')) ++i;
  const QStringView resto = QStringView(linha).mid(i);
  if (resto.startsWith(u"```")) return QStringLiteral("```");
  if (resto.startsWith(u"~~~")) return QStringLiteral("~~~");
  return {};
}

// Copies the line while replacing markers. With two sources, "[2]" becomes a link to the second,
// while "[7]" and "[0]" stay as typed.
QString reescreverLinha(const QString &linha, const QList<WebSource> &fontes) {
  // The lookahead skips a marker already followed by "(", which is a link and would otherwise be
  // wrapped twice.
  static const QRegularExpression marcador(QStringLiteral("\\[(\\d{1,2})\\](?!\\()"));
  QString r;
  r.reserve(linha.size() + 16);
  qsizetype i = 0;
  while (i < linha.size()) {
    const QChar c = linha[i];
    if (c == u'`') {
      qsizetype k = 0;
      while (i + k < linha.size() && linha[i + k] == u'`') ++k;
      // A code span closes at a run as long as the one that opened it; with no closing run, the
      // rest of the line is copied as it is.
      const qsizetype fecho = linha.indexOf(QString(k, u'`'), i + k);
      if (fecho < 0) {
        r += QStringView(linha).mid(i);
        return r;
      }
      r += QStringView(linha).mid(i, fecho + k - i);
      i = fecho + k;
      continue;
    }
    // After "!" the bracket opens an image's alternative text, not a citation.
    if (c == u'[' && (i == 0 || linha[i - 1] != u'!')) {
      // Anchored at i: a plain match would search ahead, and jumping to its end would lose the
      // text in between.
      const auto m = marcador.match(linha, i, QRegularExpression::NormalMatch,
                                    QRegularExpression::AnchorAtOffsetMatchOption);
      if (m.hasMatch()) {
        const int n = m.captured(1).toInt();
        std::optional<QUrl> url;
        if (n >= 1 && n <= fontes.size()) url = links::uriWebSeguraDaConversa(fontes[n - 1].link);
        if (url) r += QStringLiteral("[%1](%2)").arg(n).arg(links::enderecoParaMarkdown(*url));
        else r += m.captured(0);
        i = m.capturedEnd();
        continue;
      }
    }
    r += c;
    ++i;
  }
  return r;
}

WebSource fonteTextual(const QString &titulo, const QUrl &url) {
  WebSource f;
  f.title = titulo;
  f.link = url.toString();
  f.siteName = hostDaFonte(f.link);
  return f;
}

} // namespace

// The fence state runs across lines: a fence is closed by the same marker that opened it, so "~~~"
// inside a "```" block is content. A fence left open keeps the rest of the text unlinked.
QString markdownComCitacoesInline(const QString &texto, const QList<WebSource> &fontes) {
  if (texto.isEmpty() || fontes.isEmpty() || !texto.contains(u'[')) return texto;
  const QStringList linhas = texto.split(u'\n');
  QStringList saida;
  saida.reserve(linhas.size());
  QString cerca;
  for (const QString &linha : linhas) {
    const QString marca = marcaDaCerca(linha);
    if (!marca.isEmpty()) {
      if (cerca.isEmpty()) cerca = marca;
      else if (marca == cerca) cerca.clear();
      saida << linha;
      continue;
    }
    saida << (cerca.isEmpty() && linha.contains(u'[') ? reescreverLinha(linha, fontes) : linha);
  }
  return saida.join(u'\n');
}

// Example: "Texto.", an empty line, then "Fontes: [A](link), [B](link)". The links are picked out,
// the leftover ", " holds only separators, and the result is two sources with the body "Texto.".
BibliografiaTextual separarBibliografiaTextual(const QString &texto) {
  // Returned at every refusal: no sources and the whole text, so a caller can use the body either
  // way.
  BibliografiaTextual nada{{}, texto};
  if (texto.trimmed().isEmpty()) return nada;
  const auto m = ultimoCabecalho(texto);
  if (!m) return nada;
  const QString antes = texto.left(m->capturedStart());
  // A text that opens with the heading is accepted; otherwise an empty line has to come before it.
  if (!antes.trimmed().isEmpty() && !terminaEmLinhaVazia(antes)) return nada;
  const QString resto = texto.mid(m->capturedEnd());
  static const QRegularExpression link(QStringLiteral("\\[([^\\]\\n]+)\\]\\((https?://[^\\s)]+)\\)"));
  QList<std::pair<QString, QString>> achados;
  QString sobra;
  qsizetype pos = 0;
  auto it = link.globalMatch(resto);
  while (it.hasNext()) {
    const auto l = it.next();
    sobra += QStringView(resto).mid(pos, l.capturedStart() - pos);
    pos = l.capturedEnd();
    achados.push_back({l.captured(1), l.captured(2)});
  }
  if (achados.isEmpty()) return nada;
  sobra += QStringView(resto).mid(pos);
  // Bullets and commas between links pass, but a word or a digit does not: a list numbered "1."
  // keeps the section in the text.
  static const QRegularExpression soSeparadores(QStringLiteral("^[\\s,;:.•\\-–—]*$"));
  if (!soSeparadores.match(sobra).hasMatch()) return nada;
  QList<WebSource> fontes;
  QSet<QString> vistos;
  for (const auto &[rotulo, endereco] : achados) {
    const auto url = links::uriWebSeguraDaConversa(endereco);
    if (!url) continue;
    const QString chave = url->toString();
    // Repeated addresses are dropped, and the first label typed for one wins.
    if (vistos.contains(chave)) continue;
    vistos.insert(chave);
    fontes.push_back(fonteTextual(rotulo, *url));
  }
  if (fontes.isEmpty()) return nada;
  return {fontes, semBrancoNoFim(antes)};
}

// Each entry must look like a reference: a "[3]", a circled number, a web address or a domain
// name. One line of ordinary prose is enough to keep the section. The list of sources only has to
// be non-empty; the entries are not compared with it.
QString textoSemBibliografiaDuplicada(const QString &texto, const QList<WebSource> &fontes) {
  if (texto.trimmed().isEmpty() || fontes.isEmpty()) return texto;
  const auto m = ultimoCabecalho(texto);
  if (!m) return texto;
  const QString antes = texto.left(m->capturedStart());
  if (!terminaEmLinhaVazia(antes)) return texto;
  const QString secao = texto.mid(m->capturedStart()).trimmed();
  QStringList linhas = secao.split(u'\n');
  QStringList entradas;
  // The heading's own line can carry the first entry: "Fontes: [1] Site" leaves "[1] Site".
  const QString primeira = linhas.takeFirst().remove(cabecalho()).trimmed();
  if (!primeira.isEmpty()) entradas << primeira;
  for (const QString &l : linhas)
    if (!l.trimmed().isEmpty()) entradas << l.trimmed();
  static const QRegularExpression referencia(
      QStringLiteral("(?:\\[\\d+\\]|[①②③④⑤⑥⑦⑧⑨⑩⑪⑫⑬⑭⑮⑯⑰⑱⑲⑳]|https?://|\\b(?:www\\.)?[a-z0-9-]+(?:\\.[a-z0-9-]+)+\\b)"),
      QRegularExpression::CaseInsensitiveOption);
  if (entradas.isEmpty()) return texto;
  for (const QString &e : entradas)
    if (!referencia.match(e).hasMatch()) return texto;
  return semBrancoNoFim(antes);
}

// A link that does not parse is returned whole, so that there is still something to show as a
// label.
QString hostDaFonte(const QString &link) {
  const QUrl url(link);
  if (!url.isValid()) return link;
  QString host = url.host();
  if (host.startsWith(QStringLiteral("www."))) host = host.mid(4);
  return host;
}

QString rotuloDaFonteInline(const WebSource &fonte, int n) {
  for (const QString &s : {fonte.siteName.trimmed(), hostDaFonte(fonte.link).trimmed(), fonte.title.trimmed()})
    if (!s.isEmpty()) return s;
  return QStringLiteral("[%1]").arg(n);
}

// Counts code points, not UTF-16 units, so an emoji is never cut in half. 24 pass unchanged; 25
// become 23 plus the ellipsis.
QString rotuloCurtoDaFonte(const QString &rotulo) {
  const QList<uint> pontos = rotulo.toUcs4();
  if (pontos.size() <= 24) return rotulo;
  return QString::fromUcs4(reinterpret_cast<const char32_t *>(pontos.constData()), 23) + u'…';
}

int citacaoDoLink(const QString &rotulo, const QString &alvo, const QList<WebSource> &fontes) {
  QStringList enderecos;
  // An address that cannot be compared still takes its place as an empty string: position i has to
  // remain citation i + 1.
  for (const WebSource &f : fontes) enderecos << links::enderecoComparavel(f.link).value_or(QString());
  return links::numeroDaCitacao(rotulo, alvo, enderecos);
}

QVariantMap mapaDaFonte(const WebSource &f, int n, int total) {
  const QString rotulo = rotuloDaFonteInline(f, n);
  // Unlike the label, this never falls back to the title or the number.
  const QString site = f.siteName.trimmed().isEmpty() ? hostDaFonte(f.link) : f.siteName.trimmed();
  const QString data = f.publishedAt.trimmed();
  const QUrl imagem(f.imageUrl);
  const QString esquema = imagem.scheme().toLower();
  const auto web = links::uriWebSeguraDaConversa(f.link);
  return {{QStringLiteral("n"), n},
          {QStringLiteral("total"), total},
          {QStringLiteral("titulo"), f.title},
          {QStringLiteral("link"), f.link},
          {QStringLiteral("site"), site},
          {QStringLiteral("host"), hostDaFonte(f.link)},
          {QStringLiteral("rotulo"), rotulo},
          {QStringLiteral("rotuloCurto"), rotuloCurtoDaFonte(rotulo)},
          {QStringLiteral("segunda"), data.isEmpty() ? f.snippet.trimmed() : data},
          {QStringLiteral("imagem"),
           imagem.isValid() && (esquema == u"http" || esquema == u"https") ? f.imageUrl : QString()},
          {QStringLiteral("web"), web.has_value()},
          {QStringLiteral("siteName"), f.siteName},
          {QStringLiteral("snippet"), f.snippet},
          {QStringLiteral("imageUrl"), f.imageUrl},
          {QStringLiteral("publishedAt"), f.publishedAt}};
}

QVariantList mapasDasFontes(const QList<WebSource> &fontes) {
  QVariantList r;
  r.reserve(fontes.size());
  for (int i = 0; i < fontes.size(); ++i) r << mapaDaFonte(fontes[i], i + 1, int(fontes.size()));
  return r;
}

// Reads the source's own fields, not the derived "site" and "imagem", so a trip through the map
// does not replace the original values. A missing key gives an empty string.
WebSource fonteDoMapa(const QVariantMap &m) {
  WebSource f;
  f.title = m.value(QStringLiteral("titulo")).toString();
  f.link = m.value(QStringLiteral("link")).toString();
  f.snippet = m.value(QStringLiteral("snippet")).toString();
  f.siteName = m.value(QStringLiteral("siteName")).toString();
  f.imageUrl = m.value(QStringLiteral("imageUrl")).toString();
  f.publishedAt = m.value(QStringLiteral("publishedAt")).toString();
  return f;
}

// Examples: a small card in 280 gets 201.6; a row of 720 gives (720 - 16) / 3, about 234.7; a row
// of 400 would give 328 and is held at 260.
double larguraDoCartaoDeFonte(double largura, bool pequeno) {
  if (pequeno) return std::clamp(0.72 * largura, 174.0, 218.0);
  if (largura >= 720) return std::clamp((largura - 16) / 3, 220.0, 276.0);
  return std::clamp(0.82 * largura, 220.0, 260.0);
}

} // namespace citacoes
