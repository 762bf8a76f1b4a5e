/*
 * Pulls readable text out of a PDF by scanning the file with regular expressions instead of
 * following its cross-reference table. `PdfTexto::extrair` fixes the order: index the objects in a
 * `Leitor`, settle the cipher, open object streams, build the font maps, then run each page's
 * content through `Conteudo`. The cipher must be set before a stream is asked for, because the
 * decoded result is cached in its `Obj`. The file is viewed as Latin-1, one character a byte, so
 * positions in the text are also positions in the raw bytes. Shared budgets bound the decoded
 * bytes, the mapped codes and the content read.
 */
#include "core/documentos/pdf_texto.h"

#include "core/documentos/pdf_cripto.h"
#include "core/documentos/pdf_glifos.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <zlib.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// Inflates zlib data, or headerless deflate when `cru` is set (negative window bits tell zlib so).
// A result comes back only when the stream reaches its end mark within `teto`; cut or damaged data
// gives nullopt, not the part read so far.
std::optional<QByteArray> inflar(const QByteArray &dados, bool cru, qint64 teto) {
  z_stream z{};
  if (inflateInit2(&z, cru ? -MAX_WBITS : MAX_WBITS) != Z_OK) return std::nullopt;
  QByteArray saida;
  char pedaco[65536];
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados.constData()));
  z.avail_in = uInt(dados.size());
  int r = Z_OK;
  while (r == Z_OK) {
    z.next_out = reinterpret_cast<Bytef *>(pedaco);
    z.avail_out = sizeof pedaco;
    r = inflate(&z, Z_NO_FLUSH);
    const qsizetype n = qsizetype(sizeof pedaco - z.avail_out);
    // Checked before the append; the error code then leads through the common exit, where
    // `inflateEnd` runs and nullopt is returned.
    if (saida.size() + n > teto) {
      r = Z_MEM_ERROR;
      break;
    }
    saida.append(pedaco, n);
    if (r == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  inflateEnd(&z);
  if (r != Z_STREAM_END) return std::nullopt;
  return saida;
}

namespace {

using Mapa = QHash<quint32, QString>;

// An object's stream is decoded the first time something asks for it:
// images and font programs are never inflated.
struct Obj {
  QString dicionario;
  qint64 geracao = 0;
  // Where the raw stream starts in the file and its length; `de` stays -1 for an object without a
  // stream, including those unpacked from object streams.
  qsizetype de = -1, n = 0;
  mutable std::optional<QByteArray> dados;
  // Set before decoding and kept on failure, so a stream that cannot be decoded is not tried
  // again.
  mutable bool lido = false;
};

// How many bytes make one code (1 or 2) and what text each code stands for. The map is shared, so
// many font names can point at it without a copy.
struct CMap {
  int largura = 1;
  std::shared_ptr<const Mapa> mapa;
};


// Like the getters after it, compiles its pattern on first use and returns that same object from
// then on.
const QRegularExpression &reObjeto() {
  static const QRegularExpression r(QString::fromUtf8(R"((\d+)\s+(\d+)\s+obj\b)"));
  return r;
}
// A font name with a subset tag, such as `/BaseFont /ABCDEF+Name`. `lerFontes` uses it to spot
// fonts whose codes may not be ordinary letters.
const QRegularExpression &reSubconjunto() {
  static const QRegularExpression r(QString::fromUtf8(R"(/BaseFont\s*/[A-Z]{6}\+)"));
  return r;
}
// Matches any name followed by a reference, such as `/F1 12 0 R` but also `/Parent 3 0 R`, so the
// caller has to check that the target is a font.
const QRegularExpression &reFontes() {
  static const QRegularExpression r(QString::fromUtf8(R"(/([A-Za-z0-9#_.+-]+)\s+(\d+)\s+\d+\s+R)"));
  return r;
}
const QRegularExpression &reToUnicode() {
  static const QRegularExpression r(QString::fromUtf8(R"(/ToUnicode\s+(\d+)\s+(\d+)\s+R)"));
  return r;
}
const QRegularExpression &reBfchar() {
  static const QRegularExpression r(QString::fromUtf8(R"(beginbfchar([\s\S]*?)endbfchar)"));
  return r;
}
const QRegularExpression &reBfrange() {
  static const QRegularExpression r(QString::fromUtf8(R"(beginbfrange([\s\S]*?)endbfrange)"));
  return r;
}
const QRegularExpression &reCodespace() {
  static const QRegularExpression r(QString::fromUtf8(R"(begincodespacerange([\s\S]*?)endcodespacerange)"));
  return r;
}
const QRegularExpression &rePar() {
  static const QRegularExpression r(QString::fromUtf8(R"(<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>)"));
  return r;
}
const QRegularExpression &reParComLista() {
  static const QRegularExpression r(QString::fromUtf8(R"(<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*\[([\s\S]*?)\])"));
  return r;
}
const QRegularExpression &reTrio() {
  static const QRegularExpression r(QString::fromUtf8(R"(<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>)"));
  return r;
}
const QRegularExpression &reHex() {
  static const QRegularExpression r(QString::fromUtf8(R"(<([0-9A-Fa-f]+)>)"));
  return r;
}
// The lookahead keeps operators that merely start with R, as in `1 0 RG`, from passing for a
// reference.
const QRegularExpression &reRef() {
  static const QRegularExpression r(QString::fromUtf8(R"((\d+)\s+(\d+)\s+R(?![A-Za-z]))"));
  return r;
}
// The lookahead keeps `/Type /Pages`, a node of the tree, from counting as a page.
const QRegularExpression &rePagina() {
  static const QRegularExpression r(QString::fromUtf8(R"(/Type\s*/Page(?![A-Za-z0-9#_.+-]))"));
  return r;
}
const QRegularExpression &reCatalogo() {
  static const QRegularExpression r(QString::fromUtf8(R"(/Type\s*/Catalog(?![A-Za-z0-9#_.+-]))"));
  return r;
}
const QRegularExpression &reForma() {
  static const QRegularExpression r(QString::fromUtf8(R"(/Subtype\s*/Form(?![A-Za-z0-9#_.+-]))"));
  return r;
}
// A match has either a code in group 1 or a glyph name in group 2; the name may be empty.
const QRegularExpression &reDiferenca() {
  static const QRegularExpression r(QString::fromUtf8(R"((\d+)|/([^\s/\[\]()<>{}%]*))"));
  return r;
}

// Positions of a word met scanning forward: each search starts where the
// last answer lay, so a file with no "endobj" is not scanned once per object.
class Proximo {
public:
  Proximo(const QString &texto, QString palavra) : _texto(texto), _palavra(std::move(palavra)) {}
  // Positions asked for must not go backwards. With the answer 500 held, asking from 100 and then
  // from 300 gives 500 with no new search; asking from 501 searches again. Once the word is not
  // found, -1 is final.
  qsizetype depois(qsizetype de) {
    if (_em == -1 && _buscado) return -1;
    if (!_buscado || (_em != -1 && _em < de)) {
      _em = _texto.indexOf(_palavra, de);
      _buscado = true;
    }
    return _em;
  }

private:
  const QString &_texto;
  QString _palavra;
  qsizetype _em = -1;
  bool _buscado = false;
};

// The file's objects in order of first appearance, with an index by object number. It keeps a
// reference to the bytes, which must outlive it. `inflado` is mutable because streams are decoded
// lazily through const methods.
struct Leitor {
  explicit Leitor(const QByteArray &b) : bytes(b) {}
  const QByteArray &bytes;
  std::vector<std::pair<qint64, Obj>> objetos;
  QHash<qint64, size_t> indice;
  std::optional<CifraPdf> cifra;
  mutable qint64 inflado = 0;

  // With `substituir`, a later definition of a number takes over the earlier one's slot, as
  // incremental updates need; without it, the first one stands.
  void guardar(qint64 numero, Obj o, bool substituir) {
    const auto i = indice.constFind(numero);
    if (i != indice.cend()) {
      if (substituir) objetos[*i].second = std::move(o);
      return;
    }
    indice.insert(numero, objetos.size());
    objetos.emplace_back(numero, std::move(o));
  }
  // The pointer leads into `objetos`, so a later `guardar` that makes the vector grow leaves it
  // dangling.
  const Obj *de(qint64 numero) const {
    const auto i = indice.constFind(numero);
    return i == indice.cend() ? nullptr : &objetos[*i].second;
  }
  // Null both for an object without a stream and for one that could not be decoded; callers treat
  // the two alike.
  const QByteArray *dados(qint64 numero) const {
    const Obj *o = de(numero);
    if (!o || o->de < 0) return nullptr;
    if (!o->lido) {
      o->lido = true;
      o->dados = descomprimir(*o, numero);
    }
    return o->dados ? &*o->dados : nullptr;
  }

  // Every kept stream counts against the file's bound, raw ones too: with
  // one "endstream" at the end, each object's data would run to it.
  std::optional<QByteArray> descomprimir(const Obj &o, qint64 numero) const {
    if (o.n <= 0) return std::nullopt;
    // A stream may take the smaller of its own bound and what is left of the file's. When the
    // file's share is used up, later streams give nothing.
    const qint64 teto = std::min(PdfTexto::kTetoDoFluxo, PdfTexto::kTetoDoArquivo - inflado);
    if (teto <= 0) return std::nullopt;
    const QString &dic = o.dicionario;
    // A view on the file's bytes without a copy; the copy is made only if the data is kept as it
    // is.
    QByteArray cru = QByteArray::fromRawData(bytes.constData() + o.de, o.n);
    // Cross-reference streams are stored in clear even in a ciphered file, so deciphering one
    // would ruin it.
    if (cifra && !dic.contains(QLatin1String("/XRef"))) cru = cifra->decifrar(cru, numero, o.geracao);
    if (dic.contains(QLatin1String("/FlateDecode"))) {
      // The second attempt reads the data as deflate without the zlib header.
      auto r = inflar(cru, false, teto);
      if (!r) r = inflar(cru, true, teto);
      if (r) inflado += r->size();
      return r;
    }
    // Data under another filter, such as `/DCTDecode`, is refused, since its coded bytes would be
    // read as text.
    if (dic.contains(QLatin1String("/Filter")) || cru.size() > teto) return std::nullopt;
    inflado += cru.size();
    // Turns the view into a copy of its own, so the cached data does not hang on the file's
    // buffer.
    cru.detach();
    return cru;
  }
};

// First integer written after the key, at any depth. The whitespace required after it keeps `/R`
// from matching `/Root`. A missing key or a number too large for qint64 gives nullopt.
std::optional<qint64> inteiroDe(const QString &dic, const QString &chave) {
  const QRegularExpression r(QRegularExpression::escape(chave) + QString::fromUtf8(R"(\s+(-?\d+))"));
  const auto m = r.match(dic);
  if (!m.hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 v = m.captured(1).toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// The object number of the font's `/ToUnicode` stream; the generation is not kept, as objects are
// indexed by number alone.
std::optional<qint64> refDe(const QString &dic) {
  const auto m = reToUnicode().match(dic);
  if (!m.hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 v = m.captured(1).toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// Object numbers of the references in order, duplicates kept: `[12 0 R 15 0 R]` gives 12 and 15.
std::vector<qint64> refsEm(const QString &t) {
  std::vector<qint64> r;
  auto it = reRef().globalMatch(t);
  while (it.hasNext()) {
    bool ok = false;
    const qint64 n = it.next().captured(1).toLongLong(&ok);
    if (ok) r.push_back(n);
  }
  return r;
}

bool ehNome(QChar c);
bool lerLiteral(const QString &t, qsizetype &i, QByteArray &b);

// The value of a key in a dictionary's text as written: a dictionary or an
// array with its brackets, a reference or a token. The key is looked for at
// any depth, as everything here is.
QString valorCru(const QString &dic, QLatin1String chave) {
  const QString k = QLatin1Char('/') + chave;
  for (qsizetype p = dic.indexOf(k); p != -1; p = dic.indexOf(k, p + 1)) {
    qsizetype i = p + k.size();
    // The match is only the start of a longer name, as `/O` is of `/OE`, so the search goes on.
    if (i < dic.size() && ehNome(dic[i])) continue;
    while (i < dic.size() && dic[i].isSpace()) ++i;
    if (i >= dic.size()) return {};
    const bool dicionario = dic.mid(i, 2) == QLatin1String("<<");
    if (dicionario || dic[i] == u'[') {
      const QString abre = dicionario ? QStringLiteral("<<") : QStringLiteral("["),
                    fecha = dicionario ? QStringLiteral(">>") : QStringLiteral("]");
      int fundo = 0;
      // Counts nesting of this bracket kind, so `<< /A << /B 1 >> >>` ends at the outer close. An
      // unclosed value runs to the end of the text.
      for (qsizetype j = i; j < dic.size();) {
        if (QStringView(dic).mid(j).startsWith(abre)) {
          ++fundo;
          j += abre.size();
        } else if (QStringView(dic).mid(j).startsWith(fecha)) {
          j += fecha.size();
          if (--fundo == 0) return dic.mid(i, j - i);
        } else {
          ++j;
        }
      }
      return dic.mid(i);
    }
    if (dic[i] == u'(') {
      qsizetype j = i;
      QByteArray b;
      // Called just to find where the string ends, because it may hold escaped or nested
      // parentheses; the text is returned as written.
      lerLiteral(dic, j, b);
      return dic.mid(i, j - i);
    }
    if (dic[i] == u'<') {
      const qsizetype j = dic.indexOf(u'>', i);
      return j == -1 ? dic.mid(i) : dic.mid(i, j + 1 - i);
    }
    // Tried before the plain token, which would stop at the first space and return `12` for `12 0
    // R`.
    const auto m = reRef().match(dic, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (m.hasMatch()) return m.captured(0);
    // Starts one past the first character so that the slash of a name value such as `/Identity`
    // does not end it at once.
    qsizetype j = i + 1;
    while (j < dic.size() && !dic[j].isSpace() && dic[j] != u'/' && dic[j] != u'>' && dic[j] != u'[' && dic[j] != u'(')
      ++j;
    return dic.mid(i, j - i);
  }
  return {};
}

// The same value with a reference followed to its object's text.
QString valorDe(const Leitor &l, const QString &dic, QLatin1String chave) {
  const QString v = valorCru(dic, chave);
  const auto m = reRef().match(v, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
  // Followed only when the reference is the entire value; an array of references is returned as
  // written. A reference to an unknown object gives an empty text.
  if (!m.hasMatch() || m.capturedLength(0) != v.size()) return v;
  const Obj *o = l.de(m.captured(1).toLongLong());
  return o ? o->dicionario : QString();
}

// Unpacks an object stream: a header of number and offset pairs, then the bodies, with offsets
// counted from `/First`. With `/First 11` and the header `11 0 12 25`, object 11 takes positions
// 11 to 35 and object 12 runs from 36 to the end.
void abrirObjStm(Leitor &l, qint64 numeroDoFluxo) {
  const Obj *o = l.de(numeroDoFluxo);
  const QByteArray *bytes = l.dados(numeroDoFluxo);
  if (!o || !bytes) return;
  const auto n = inteiroDe(o->dicionario, QStringLiteral("/N"));
  const auto first = inteiroDe(o->dicionario, QStringLiteral("/First"));
  if (!n || !first) return;
  // A copy on purpose: `guardar` in the loop can move the vector, after which `o` and `bytes` no
  // longer point at anything valid.
  const QString dados = QString::fromLatin1(*bytes);
  if (*first < 0 || dados.size() < *first) return;
  const QStringList fichas =
      dados.left(qsizetype(*first)).trimmed().split(QRegularExpression(QStringLiteral(R"(\s+)")), Qt::SkipEmptyParts);
  // Limited by the pairs really present, so an `/N` that is too large does not read past the list.
  const qsizetype pares = std::min<qint64>(*n, fichas.size() / 2);
  for (qsizetype p = 0; p < pares; ++p) {
    bool ok1 = false, ok2 = false;
    const qint64 numero = fichas[2 * p].toLongLong(&ok1);
    const qint64 desvio = fichas[2 * p + 1].toLongLong(&ok2);
    if (!ok1 || !ok2) continue;
    const qint64 inicio = *first + desvio;
    if (inicio < 0 || inicio >= dados.size()) continue;
    qint64 fim = dados.size();
    if (p + 1 < pares) {
      bool ok3 = false;
      const qint64 proximo = fichas[2 * (p + 1) + 1].toLongLong(&ok3);
      if (ok3) fim = *first + proximo;
    }
    // Offsets may be out of order or past the end; the clamp then gives an empty or shortened body
    // instead of a negative length.
    fim = std::clamp<qint64>(fim, inicio, dados.size());
    Obj dentro;
    dentro.dicionario = dados.mid(qsizetype(inicio), qsizetype(fim - inicio));
    // An object already indexed wins over the packed one of the same number.
    l.guardar(numero, std::move(dentro), false);
  }
}

// Indexes every `n g obj` in the file. The dictionary is the text up to `stream`, or the entire
// body when there is none. The stream's length comes from the search for `endstream`, not from
// `/Length`.
void lerObjetos(Leitor &l, const QString &t) {
  Proximo endobj(t, QStringLiteral("endobj"));
  Proximo stream(t, QStringLiteral("stream"));
  Proximo endstream(t, QStringLiteral("endstream"));
  // A body also ends where the next object starts: without "endobj" each
  // would hold the rest of the file.
  std::vector<QRegularExpressionMatch> achados;
  auto it = reObjeto().globalMatch(t);
  while (it.hasNext()) achados.push_back(it.next());
  for (size_t a = 0; a < achados.size(); ++a) {
    const auto &m = achados[a];
    bool ok = false;
    const qint64 numero = m.captured(1).toLongLong(&ok);
    if (!ok) continue;
    const qsizetype inicio = m.capturedEnd(0);
    qsizetype fim = endobj.depois(inicio);
    const qsizetype seguinte = a + 1 < achados.size() ? achados[a + 1].capturedStart(0) : t.size();
    if (fim == -1 || fim > seguinte) fim = seguinte;
    // The word counts only when it lies before the end of this object; otherwise it belongs to a
    // later one.
    const qsizetype s = stream.depois(inicio);
    Obj o;
    o.geracao = m.captured(2).toLongLong();
    if (s != -1 && s < fim) {
      o.dicionario = t.mid(inicio, s - inicio);
      qsizetype d = s + 6;
      // Skips the line break after the keyword, written as CRLF or LF; a lone CR is accepted too.
      if (d < t.size() && t[d] == u'\r') ++d;
      if (d < t.size() && t[d] == u'\n') ++d;
      const qsizetype e = endstream.depois(d);
      // Without an `endstream` the object keeps its dictionary but has no data.
      if (e != -1) {
        o.de = d;
        o.n = e - d;
      }
    } else {
      o.dicionario = t.mid(inicio, fim - inicio);
    }
    // The last definition in the file wins.
    l.guardar(numero, std::move(o), true);
  }
}

// Object streams open once the file's cipher is known: their bytes are
// ciphered as any stream's.
void abrirObjStms(Leitor &l) {
  // The count is taken first because unpacking appends to the vector. The loop goes by index, as
  // iterators would not survive that growth.
  const size_t diretos = l.objetos.size();
  for (size_t i = 0; i < diretos; ++i)
    if (l.objetos[i].second.dicionario.contains(QLatin1String("/ObjStm"))) abrirObjStm(l, l.objetos[i].first);
}

// Reads hex digits as UTF-16 units of four digits: `00480069` gives "Hi". A last group of three
// gets a zero on its right, and one or two spare digits are dropped. An unpaired surrogate makes
// the whole result empty.
QString utf16(const QString &hex) {
  std::vector<char16_t> u;
  qsizetype i = 0;
  while (hex.size() - i >= 3) {
    QString grupo = hex.mid(i, 4);
    if (grupo.size() == 3) grupo += u'0';
    u.push_back(char16_t(grupo.toUShort(nullptr, 16)));
    i += 4;
  }
  for (size_t k = 0; k < u.size(); ++k) {
    if (QChar::isHighSurrogate(u[k])) {
      if (k + 1 >= u.size() || !QChar::isLowSurrogate(u[k + 1])) return {};
      ++k;
    } else if (QChar::isLowSurrogate(u[k])) {
      return {};
    }
  }
  return QString(reinterpret_cast<const QChar *>(u.data()), qsizetype(u.size()));
}

// Eight hex digits are the most a quint32 can hold; longer codes are refused.
std::optional<quint32> codigo(const QString &hex) {
  if (hex.size() > 8) return std::nullopt;
  bool ok = false;
  const uint v = hex.toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  return v;
}

// The text a range's destination gives to its k-th code: one character
// for a destination of one code unit, else the destination's units with
// the last one moved on by k (ligatures, surrogate pairs).
QString destinoDaFaixa(const QString &hex, quint32 k) {
  if (hex.size() <= 4) {
    const quint32 v = hex.toUInt(nullptr, 16) + k;
    // Moving on by k can land on a surrogate or past the last Unicode character, neither of which
    // is text.
    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return {};
    const char32_t c = v;
    return QString::fromUcs4(&c, 1);
  }
  QString u = utf16(hex);
  if (u.isEmpty()) return u;
  // `<00660069>` with k = 1 gives "fj": the first unit stays and the last moves on.
  u[u.size() - 1] = QChar(char16_t(u.back().unicode() + k));
  return u;
}

// Builds the code-to-text map from the `bfchar` and `bfrange` blocks, then settles the code width.
// `codigos` belongs to the caller and runs on through all the maps of a file, so the bound holds
// for them together.
CMap lerCMap(const QString &texto, qint64 &codigos) {
  auto mapa = std::make_shared<Mapa>();
  bool largo = false;
  auto por = [&](quint32 c, QString s) {
    if (codigos >= PdfTexto::kTetoDeCodigos) return;
    ++codigos;
    // A code above 255 cannot fit in one byte, which makes two bytes the default width.
    if (c > 255) largo = true;
    mapa->insert(c, std::move(s));
  };
  auto blocos = reBfchar().globalMatch(texto);
  while (blocos.hasNext()) {
    const QString b = blocos.next().captured(1);
    auto pares = rePar().globalMatch(b);
    while (pares.hasNext()) {
      const auto p = pares.next();
      if (const auto c = codigo(p.captured(1))) por(*c, utf16(p.captured(2)));
    }
  }
  auto faixas = reBfrange().globalMatch(texto);
  while (faixas.hasNext()) {
    const QString b = faixas.next().captured(1);
    auto listas = reParComLista().globalMatch(b);
    while (listas.hasNext()) {
      const auto p = listas.next();
      const auto baixo = codigo(p.captured(1));
      if (!baixo) continue;
      auto itens = reHex().globalMatch(p.captured(3));
      // In the list form each code has its own destination: `<01> <03> [<0041> <0042> <0043>]`
      // maps 1, 2 and 3 to A, B and C. The list's length decides how many codes are mapped, not
      // the upper limit.
      for (quint32 k = 0; itens.hasNext(); ++k) por(*baixo + k, utf16(itens.next().captured(1)));
    }
    auto trios = reTrio().globalMatch(b);
    while (trios.hasNext()) {
      const auto p = trios.next();
      const auto baixo = codigo(p.captured(1));
      const auto alto = codigo(p.captured(2));
      // Reversed ranges and those of more than 65536 codes are passed over.
      if (!baixo || !alto || *alto < *baixo || *alto - *baixo > 65535) continue;
      const QString destino = p.captured(3);
      // The budget is tested here as well, so that the loop ends once `por` would ignore the
      // codes.
      for (quint32 c = *baixo; c <= *alto && codigos < PdfTexto::kTetoDeCodigos; ++c)
        por(c, destinoDaFaixa(destino, c - *baixo));
    }
  }
  CMap r;
  r.largura = largo ? 2 : 1;
  const auto espaco = reCodespace().match(texto);
  if (espaco.hasMatch()) {
    const auto item = reHex().match(espaco.captured(1));
    // A declared code space overrides the guess: `<00>` means one byte, `<0000>` two, and wider
    // codes are held to two.
    if (item.hasMatch()) r.largura = std::clamp<int>(int((item.captured(1).size() + 1) / 2), 1, 2);
  }
  r.mapa = std::move(mapa);
  return r;
}

// Text for the listed codes between 128 and 159; 0 means no entry, and `porByte` then uses the
// code itself.
char16_t winAnsi(uint c) {
  switch (c) {
  case 128: return 0x20AC;
  case 133: return 0x2026;
  case 138: return 0x0160;
  case 145: return 0x2018;
  case 146: return 0x2019;
  case 147: return 0x201C;
  case 148: return 0x201D;
  case 149: return 0x2022;
  case 150: return 0x2013;
  case 151: return 0x2014;
  case 153: return 0x2122;
  case 154: return 0x0161;
  default: return 0;
  }
}

// Tells where a name ends. `valorCru` relies on it to separate a key from a longer one, and the
// content reader to cut font and form names.
bool ehNome(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '#' || u == '_' ||
         u == '.' || u == '+' || u == '-';
}
bool ehDigito(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
bool ehOperador(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '*' || u == '\'' || u == '"';
}
bool ehHex(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// A literal string from its opening parenthesis at i; false when it runs to
// the end of the text.
bool lerLiteral(const QString &t, qsizetype &i, QByteArray &b) {
  // The opening parenthesis counts as the first level, so inner balanced pairs stay in the string:
  // `(a(b)c)` gives `a(b)c`. On success i is left just after the closing one.
  int fundo = 1;
  ++i;
  while (i < t.size()) {
    const char16_t c = t[i].unicode();
    if (c == '\\') {
      if (i + 1 >= t.size()) return false;
      const char16_t e = t[i + 1].unicode();
      i += 2;
      switch (e) {
      case 'n': b += '\n'; break;
      case 'r': b += '\r'; break;
      case 't': b += '\t'; break;
      case 'b': b += '\b'; break;
      case 'f': b += '\f'; break;
      // A backslash before a line feed joins the two lines and adds nothing.
      case '\n': break;
      default:
        if (e >= '0' && e <= '7') {
          int v = e - '0';
          // Up to three octal digits in all: `\101` is 65, the letter A. Values above 255 keep
          // their low byte.
          for (int k = 0; k < 2 && i < t.size() && t[i] >= u'0' && t[i] <= u'7'; ++k, ++i)
            v = v * 8 + (t[i].unicode() - '0');
          b += char(v & 0xFF);
        } else {
          // Other escaped characters stand for themselves, which covers `\(`, `\)` and `\\`.
          b += char(e & 0xFF);
        }
      }
      continue;
    }
    if (c == '(') ++fundo;
    else if (c == ')' && --fundo == 0) {
      ++i;
      return true;
    }
    b += char(c & 0xFF);
    ++i;
  }
  return false;
}

QByteArray lerHex(QStringView t) {
  QByteArray b;
  int meio = -1;
  for (const QChar ch : t) {
    // Spaces and other characters between digits are ignored.
    if (!ehHex(ch)) continue;
    const char16_t h = ch.unicode();
    const int v = h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10;
    if (meio < 0) meio = v;
    else {
      b += char(meio * 16 + v);
      meio = -1;
    }
  }
  // An odd last digit is the high half of its byte: `<414>` gives 41 40.
  if (meio >= 0) b += char(meio * 16);
  return b;
}

// The bytes of a string value as written in a dictionary.
QByteArray cadeia(const QString &v) {
  if (v.startsWith(u'(')) {
    QByteArray b;
    qsizetype i = 0;
    lerLiteral(v, i, b);
    return b;
  }
  if (v.startsWith(u'<')) return lerHex(QStringView(v).mid(1, v.indexOf(u'>') - 1));
  return {};
}

// Bidirectional class of a piece of text: its first strong character's.
enum class Sentido { neutro, ltr, rtl, numero };
// A letter settles the direction at once, while a digit is only remembered: "12" is `numero`,
// "12a" is `ltr`. Surrogate pairs are joined first, so that the class is that of the whole
// character.
Sentido sentidoDe(QStringView s) {
  Sentido r = Sentido::neutro;
  for (qsizetype i = 0; i < s.size(); ++i) {
    char32_t c = s[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(s[i].unicode(), s[i + 1].unicode());
      ++i;
    }
    switch (QChar::direction(c)) {
    case QChar::DirL: return Sentido::ltr;
    case QChar::DirR:
    case QChar::DirAL: return Sentido::rtl;
    case QChar::DirEN:
    case QChar::DirAN:
      if (r == Sentido::neutro) r = Sentido::numero;
      break;
    default: break;
    }
  }
  return r;
}
bool temRtl(QStringView s) {
  // The comparison spares Latin text the Unicode lookup, since right-to-left letters start above
  // it.
  for (const QChar c : s)
    if (c.unicode() >= 0x0590 && (c.direction() == QChar::DirR || c.direction() == QChar::DirAL)) return true;
  return false;
}

// The glyphs of one string come in the order they sit on the line, left to
// right; right-to-left words among them read from the other end. Turns the
// pieces (one a glyph) back to reading order.
QString emOrdemDeLeitura(std::vector<QStringView> pecas) {
  std::vector<Sentido> s;
  qsizetype rtl = 0, ltr = 0;
  for (const QStringView p : pecas) {
    s.push_back(sentidoDe(p));
    if (s.back() == Sentido::rtl) ++rtl;
    else if (s.back() == Sentido::ltr) ++ltr;
  }
  // Reverses each run that starts and ends in a piece `eDe` takes and holds
  // none that `eContra` takes.
  auto virar = [&](auto eDe, auto eContra) {
    // Neutral pieces inside a run turn with it, while those after its last matching piece stay
    // where they are. `s` is reversed along with `pecas` to keep the classes aligned.
    for (size_t i = 0; i < s.size();) {
      if (!eDe(s[i])) {
        ++i;
        continue;
      }
      size_t fim = i, j = i;
      while (j < s.size() && !eContra(s[j])) {
        if (eDe(s[j])) fim = j;
        ++j;
      }
      std::reverse(pecas.begin() + qsizetype(i), pecas.begin() + qsizetype(fim) + 1);
      std::reverse(s.begin() + qsizetype(i), s.begin() + qsizetype(fim) + 1);
      i = fim + 1;
    }
  };
  const auto eRtl = [](Sentido x) { return x == Sentido::rtl; };
  const auto eLtr = [](Sentido x) { return x == Sentido::ltr || x == Sentido::numero; };
  const auto eLatino = [](Sentido x) { return x == Sentido::ltr; };
  // Mostly right-to-left: everything is reversed, then the Latin words and numbers are turned
  // back. With capitals for Hebrew, "12 CBA" becomes "ABC 21" and then "ABC 12".
  if (rtl >= ltr) {
    std::reverse(pecas.begin(), pecas.end());
    std::reverse(s.begin(), s.end());
    virar(eLtr, eRtl);
  } else {
    // Mostly left-to-right: just the right-to-left runs are turned, so "see CBA now" becomes "see
    // ABC now".
    virar(eRtl, eLatino);
  }
  QString r;
  for (const QStringView p : pecas) r += p;
  return r;
}

// What `Conteudo` needs to know of fonts, keyed by resource name with its slash, such as "/F1".
// `marcadas` holds the names whose codes cannot be relied on to be letters.
struct Fontes {
  QHash<QString, std::shared_ptr<const Mapa>> mapas;
  QHash<QString, int> larguras;
  QSet<QString> marcadas;
};

// Runs a content stream and collects its text in `saida`. It tracks the font, the position and an
// estimate of the width shown, and from these decides where spaces and line breaks go. State lasts
// from one `ler` to the next, so a page's streams continue each other.
struct Conteudo {
  explicit Conteudo(const Fontes &f) : fontes(f) {}
  const Fontes &fontes;
  // A form XObject invoked by name.
  std::function<void(const QString &)> aoDo;
  QString saida;
  // Glyphs shown since the last move, kept apart until the next one so
  // that a right-to-left run can be put in reading order.
  QString trecho;
  // Where each piece starts in `trecho`; the next start, or the end of `trecho`, closes it.
  std::vector<qsizetype> pecas;
  bool trechoRtl = false;
  // Null means that bytes are read as characters; an empty map means that no letter can be known;
  // otherwise codes are looked up.
  const Mapa *mapa = nullptr;
  // Shares ownership of the map that `mapa` points to.
  std::shared_ptr<const Mapa> segura;
  int largura = 1;
  QString ultimoNome;
  double corpo = 12, escala = 1, avanco = 0;
  // Position given by the last `Tm`, absent after a line break made by another operator.
  std::optional<std::pair<double, double>> posicao;
  // `naQuebra` tells that the text so far ends in a space or a line break; it starts true so that
  // no space opens the text.
  bool naQuebra = true, naLista = false, semMapa = false;
  std::vector<double> operandos;

  // The unit for the gap thresholds, held between 1 and 200 so that odd sizes do not upset them.
  double alturaViva() const { return std::clamp(std::abs(corpo * escala), 1.0, 200.0); }
  void peca(const QString &p) {
    if (p.isEmpty()) return;
    if (!trechoRtl && temRtl(p)) trechoRtl = true;
    pecas.push_back(trecho.size());
    trecho += p;
    naQuebra = p.endsWith(u' ') || p.endsWith(u'\n');
  }
  // Moves the pending glyphs to `saida`, reordered only if a right-to-left letter was among them.
  // It must run before anything else is written to `saida`, or the order is lost.
  void fechar() {
    if (trecho.isEmpty()) return;
    if (!trechoRtl) {
      saida += trecho;
    } else {
      std::vector<QStringView> v;
      for (size_t k = 0; k < pecas.size(); ++k)
        v.push_back(QStringView(trecho).mid(pecas[k], (k + 1 < pecas.size() ? pecas[k + 1] : trecho.size()) - pecas[k]));
      saida += emOrdemDeLeitura(std::move(v));
      // Reordering may have brought another character to the end, so the flag is worked out again.
      naQuebra = saida.endsWith(u' ') || saida.endsWith(u'\n');
    }
    trecho.clear();
    pecas.clear();
    trechoRtl = false;
  }
  void espaco() {
    if (naQuebra) return;
    fechar();
    saida += u' ';
    naQuebra = true;
  }
  void quebra() {
    // Pending glyphs go out first, because the test on the end of `saida` has to see them. Breaks
    // at the start and repeated breaks are dropped.
    fechar();
    if (saida.isEmpty() || saida.endsWith(u'\n')) return;
    saida += u'\n';
    naQuebra = true;
  }
  static void porByte(QString &s, uint c) {
    if (const char16_t w = winAnsi(c)) s += QChar(w);
    else if (c >= 32 || c == 10 || c == 9) {
      const char32_t u = c;
      if (c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) s += QString::fromUcs4(&u, 1);
    }
  }
  void mostrar(const QByteArray &b, bool hex) {
    // Without a usable map nothing is shown, as guessed letters would be wrong; the flag lets
    // `extrair` give the reason.
    if (mapa && mapa->isEmpty()) {
      semMapa = true;
      return;
    }
    const qsizetype antes = trecho.size();
    QString s;
    if (!mapa) {
      if (!b.isEmpty() && fontes.marcadas.contains(ultimoNome)) semMapa = true;
      for (const char c : b) {
        s.clear();
        porByte(s, uchar(c));
        peca(s);
      }
    } else {
      for (qsizetype i = 0; i < b.size();) {
        uint c = uchar(b[i]);
        // The high byte comes first: 01 02 is code 258. A spare last byte is read as a code of its
        // own.
        if (largura == 2 && i + 1 < b.size()) {
          c = c * 256 + uchar(b[i + 1]);
          i += 2;
        } else {
          i += 1;
        }
        s.clear();
        const auto m = mapa->constFind(c);
        if (m != mapa->cend()) {
          // A glyph named by no known name: its letter is unknown.
          if (m->isEmpty()) semMapa = true;
          s = *m;
        } else if (!(hex && largura == 2)) {
          porByte(s, c);
        }
        peca(s);
      }
    }
    // Each character is taken to be half the text height wide: ten at size 12 count as 60.
    avanco += double(trecho.size() - antes) * alturaViva() * 0.5;
  }
  void operador(QStringView op) {
    const size_t n = operandos.size();
    // The font's name arrived earlier as a name token and its size as the last number. A name
    // without a map leaves `mapa` null.
    if (op == u"Tf") {
      const auto m = fontes.mapas.constFind(ultimoNome);
      segura = m == fontes.mapas.cend() ? nullptr : *m;
      mapa = segura.get();
      largura = fontes.larguras.value(ultimoNome, 1);
      if (n >= 1) corpo = operandos[n - 1];
    } else if (op == u"Td" || op == u"TD") {
      fechar();
      // A vertical move starts a new line.
      if (n >= 1 && std::abs(operandos[n - 1]) > 0.01) {
        quebra();
        posicao.reset();
        avanco = 0;
      } else if (n >= 2) {
        // The move is compared with the width already shown. At size 12, five characters count as
        // 30 and the threshold is 2.64: a move of 40 gives a space, one of 31 does not.
        if (operandos[n - 2] - avanco > 0.22 * alturaViva()) espaco();
        avanco = 0;
      }
    } else if (op == u"Tm") {
      if (n < 6) return;
      fechar();
      // Of the six numbers, the fourth is the vertical scale and the last two are the position. A
      // scale of zero counts as 1.
      const double d = operandos[n - 3], x = operandos[n - 2], y = operandos[n - 1];
      escala = d == 0 ? 1 : d;
      // Shifts of up to 0.3 of the height, such as small raised text, stay on the same line.
      if (posicao && std::abs(y - posicao->second) > 0.3 * alturaViva()) {
        quebra();
        avanco = 0;
        posicao = {x, y};
        return;
      }
      if (posicao && x - posicao->first - avanco > 0.22 * alturaViva()) espaco();
      avanco = 0;
      posicao = {x, y};
    } else if (op == u"T*" || op == u"ET" || op == u"BT" || op == u"'" || op == u"\"") {
      quebra();
      posicao.reset();
      avanco = 0;
    } else if (op == u"Do" && aoDo) {
      // The page's pending text must come before the form's, which is written to this same object.
      fechar();
      aoDo(ultimoNome);
    }
  }

  // `lerAteOFim` can return early on an unfinished string; flushing here covers each of its exits.
  void ler(const QString &t) {
    lerAteOFim(t);
    fechar();
  }

  void lerAteOFim(const QString &t) {
    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n) {
      const QChar c = t[i];
      if (c == u'(') {
        QByteArray b;
        const bool fechou = lerLiteral(t, i, b);
        if (fechou) antesDeProximaLinha(t, i);
        mostrar(b, false);
        // The string ran to the end of the stream; what was read of it has been shown.
        if (!fechou) return;
      } else if (c == u'[') {
        naLista = true;
        ++i;
      } else if (c == u']') {
        naLista = false;
        ++i;
      } else if (c == u'<') {
        if (i + 1 < n && t[i + 1] == u'<') {
          // Only the brackets are skipped, so a dictionary's contents pass through as ordinary
          // tokens.
          i += 2;
          continue;
        }
        const qsizetype fim = t.indexOf(u'>', i + 1);
        if (fim == -1) return;
        const QByteArray b = lerHex(QStringView(t).mid(i + 1, fim - i - 1));
        i = fim + 1;
        antesDeProximaLinha(t, i);
        mostrar(b, true);
      } else if (c == u'/' && i + 1 < n && ehNome(t[i + 1])) {
        qsizetype k = i + 1;
        while (k < n && ehNome(t[k])) ++k;
        // Kept with its slash, as the keys in `Fontes` and the form lookup expect.
        ultimoNome = t.mid(i, k - i);
        i = k;
      } else if (const qsizetype fim = numero(t, i); fim > i) {
        const double v = t.mid(i, fim - i).toDouble();
        // In a `TJ` array a large negative number widens the gap: `[(Hello) -250 (World)]` gives
        // "Hello World", while a -20 of kerning adds nothing. The space goes in as a piece, so the
        // run stays whole for reordering.
        if (naLista && v <= -140 && !naQuebra) peca(QStringLiteral(" "));
        operandos.push_back(v);
        // Six is the most an operator here needs (`Tm`), and operators read from the end of the
        // list.
        if (operandos.size() > 6) operandos.erase(operandos.begin());
        i = fim;
      } else if (ehOperador(c)) {
        qsizetype k = i;
        while (k < n && ehOperador(t[k])) ++k;
        operador(QStringView(t).mid(i, k - i));
        i = k;
      } else {
        // Unknown characters are passed one at a time, so the loop always moves forward.
        ++i;
      }
    }
  }

  // The ' and " operators move to the next line before they show their
  // string: shown as read, the string would join the line before it.
  void antesDeProximaLinha(const QString &t, qsizetype i) {
    while (i < t.size() && t[i].isSpace()) ++i;
    if (i >= t.size() || (t[i] != u'\'' && t[i] != u'"')) return;
    // A quote followed by more operator characters is not one of these two operators.
    if (i + 1 < t.size() && ehOperador(t[i + 1])) return;
    quebra();
    posicao.reset();
    avanco = 0;
  }

  // End of the number "[-+]?[0-9]*\.?[0-9]+" at i, or i when there is none.
  static qsizetype numero(const QString &t, qsizetype i) {
    qsizetype k = i;
    if (k < t.size() && (t[k] == u'-' || t[k] == u'+')) ++k;
    qsizetype d = k;
    while (d < t.size() && ehDigito(t[d])) ++d;
    // The point counts only with a digit after it: "-.5" is read whole, while "12." ends after 12.
    if (d < t.size() && t[d] == u'.' && d + 1 < t.size() && ehDigito(t[d + 1])) {
      qsizetype e = d + 1;
      while (e < t.size() && ehDigito(t[e])) ++e;
      return e;
    }
    return d > k ? d : i;
  }
};

QString arrumar(QString t) {
  t.replace(u'\r', u'\n');
  const QStringList linhas = t.split(u'\n');
  QStringList kept;
  for (QString l : linhas) {
    qsizetype e = l.size();
    while (e > 0 && l[e - 1].isSpace()) --e;
    l.truncate(e);
    if (!l.isEmpty()) kept << l;
    else if (!kept.isEmpty() && !kept.last().isEmpty()) kept << l;
  }
  return kept.join(u'\n').trimmed();
}

bool pareceTexto(const QString &t) {
  if (t.trimmed().isEmpty()) return false;
  qint64 ruins = 0, todos = 0;
  for (const char32_t c : t.toUcs4()) {
    ++todos;
    if ((c < 32 && c != 9 && c != 10) || (c >= 0xE000 && c <= 0xF8FF) || c == 0xFFFD) ++ruins;
  }
  // Rejects text with 8% or more control, private-use or replacement characters: 7 in 100 pass, 8
  // do not.
  return ruins * 100 < todos * 8;
}

// The encryption dictionary, when the file is ciphered: named near its
// end, or (a linearized file) by the first page's trailer at its start,
// where a stray "/Encrypt" must name a real one.
std::optional<QString> dicionarioDaCifra(const Leitor &l, const QString &t) {
  // The trailer normally lies in the last 3000 characters, so the tail is tried before the scan of
  // the entire file.
  const QString cauda = t.right(3000);
  if (cauda.contains(QLatin1String("/Encrypt"))) return valorDe(l, cauda, QLatin1String("Encrypt"));
  for (qsizetype p = t.indexOf(QLatin1String("/Encrypt")); p != -1; p = t.indexOf(QLatin1String("/Encrypt"), p + 1)) {
    const QString dic = valorDe(l, t.mid(p, 200), QLatin1String("Encrypt"));
    if (dic.contains(QLatin1String("/Filter")) && dic.contains(QLatin1String("/U"))) return dic;
  }
  return std::nullopt;
}

// The standard handler's key when the file opens with the empty password.
std::optional<CifraPdf> abrirCifra(const QString &dic, const QString &t) {
  if (!dic.contains(QLatin1String("/Standard"))) return std::nullopt;
  ParametrosDaCifra p;
  p.v = int(inteiroDe(dic, QStringLiteral("/V")).value_or(0));
  p.r = int(inteiroDe(dic, QStringLiteral("/R")).value_or(0));
  p.bits = int(inteiroDe(dic, QStringLiteral("/Length")).value_or(40));
  p.p = qint32(inteiroDe(dic, QStringLiteral("/P")).value_or(0));
  p.o = cadeia(valorCru(dic, QLatin1String("O")));
  p.u = cadeia(valorCru(dic, QLatin1String("U")));
  p.oe = cadeia(valorCru(dic, QLatin1String("OE")));
  p.ue = cadeia(valorCru(dic, QLatin1String("UE")));
  // Only an explicit `false` turns this off; a missing key counts as true.
  p.cifraMetadados = valorCru(dic, QLatin1String("EncryptMetadata")) != QLatin1String("false");
  // The slash is cut off, so `/AESV2` becomes "AESV2". Without a `/CFM` the method stays empty,
  // and `CifraPdf::abrir` goes by V below 4.
  if (valorCru(dic, QLatin1String("StmF")) == QLatin1String("/Identity")) p.metodo = "Identity";
  else p.metodo = valorCru(dic, QLatin1String("CFM")).mid(1).toLatin1();
  // The last trailer's /ID: its first string salts the key.
  for (qsizetype id = t.lastIndexOf(QLatin1String("/ID")); id != -1;
       id = id > 0 ? t.lastIndexOf(QLatin1String("/ID"), id - 1) : -1) {
    const QString v = valorCru(t.mid(id, 1000), QLatin1String("ID"));
    if (!v.startsWith(u'[')) continue;
    // Past the bracket, `cadeia` reads one string and ignores the second.
    p.id = cadeia(v.mid(1).trimmed());
    break;
  }
  return CifraPdf::abrir(p);
}

// The pages in reading order, down the catalogue's page tree; a file
// whose tree cannot be walked gives its page objects in file order.
std::vector<const Obj *> paginas(const Leitor &l) {
  std::vector<const Obj *> r;
  std::vector<std::pair<qint64, int>> pilha;
  for (const auto &[n, o] : l.objetos)
    if (reCatalogo().match(o.dicionario).hasMatch()) {
      const auto raiz = refsEm(valorCru(o.dicionario, QLatin1String("Pages")));
      // A later catalogue replaces an earlier one as the starting point.
      if (!raiz.empty()) pilha = {{raiz.front(), 0}};
    }
  QSet<qint64> vistos;
  while (!pilha.empty()) {
    const auto [n, fundo] = pilha.back();
    pilha.pop_back();
    // The visited set stops a tree that loops back on itself, and the depth limit stops one that
    // goes too deep.
    if (fundo > 64 || vistos.contains(n)) continue;
    vistos.insert(n);
    const Obj *o = l.de(n);
    if (!o) continue;
    if (rePagina().match(o->dicionario).hasMatch()) {
      r.push_back(o);
      continue;
    }
    const auto filhos = refsEm(valorDe(l, o->dicionario, QLatin1String("Kids")));
    // Pushed in reverse because the stack gives back the last one first: kids 3, 5, 7 are visited
    // as 3, 5, 7.
    for (auto f = filhos.rbegin(); f != filhos.rend(); ++f) pilha.emplace_back(*f, fundo + 1);
  }
  if (r.empty())
    for (const auto &[n, o] : l.objetos)
      if (rePagina().match(o.dicionario).hasMatch()) r.push_back(&o);
  return r;
}

// A page's content streams: one reference, an array of them, or a
// reference to such an array.
std::vector<qint64> conteudosDe(const Leitor &l, const QString &pagina) {
  const QString v = valorCru(pagina, QLatin1String("Contents"));
  const std::vector<qint64> refs = refsEm(v);
  // A single reference to an object without a stream must be an array: `8 0 R`, where object 8 is
  // `[9 0 R 10 0 R]`, gives 9 and 10.
  if (!v.startsWith(u'[') && refs.size() == 1)
    if (const Obj *o = l.de(refs.front()); o && o->de < 0) return refsEm(o->dicionario);
  return refs;
}

// A page's resources, inherited from the page tree when it has none.
QString recursosDe(const Leitor &l, QString dic) {
  // The limit ends the climb when `/Parent` links form a circle.
  for (int i = 0; i < 32; ++i) {
    const QString r = valorDe(l, dic, QLatin1String("Resources"));
    if (!r.isEmpty()) return r;
    const auto pai = refsEm(valorCru(dic, QLatin1String("Parent")));
    const Obj *o = pai.empty() ? nullptr : l.de(pai.front());
    if (!o) return {};
    dic = o->dicionario;
  }
  return {};
}

std::optional<qint64> xobjetoDe(const Leitor &l, const QString &recursos, const QString &nome) {
  const QString xo = valorDe(l, recursos, QLatin1String("XObject"));
  for (qsizetype p = xo.indexOf(nome); p != -1; p = xo.indexOf(nome, p + 1)) {
    const qsizetype i = p + nome.size();
    // The name must end here, or `/Im1` would also match `/Im10`.
    if (i >= xo.size() || !xo[i].isSpace()) continue;
    const auto m = reRef().match(xo, i + 1, QRegularExpression::NormalMatch,
                                 QRegularExpression::AnchorAtOffsetMatchOption);
    if (m.hasMatch()) return m.captured(1).toLongLong();
  }
  return std::nullopt;
}

// Codes of a simple font's /Differences to the text of their glyph names;
// a name with no known meaning maps to nothing.
std::shared_ptr<const Mapa> diferencas(const QString &lista) {
  // A number sets the code and each name takes the next one: `[65 /A /B 97 /a]` maps 65, 66 and
  // 97. A `.notdef` adds no entry but still uses up its code.
  auto m = std::make_shared<Mapa>();
  quint32 codigo = 0;
  auto it = reDiferenca().globalMatch(lista);
  while (it.hasNext()) {
    const auto d = it.next();
    if (d.capturedLength(1)) {
      codigo = d.captured(1).toUInt();
      continue;
    }
    QByteArray nome = d.captured(2).toLatin1();
    // Names may write a character as `#` and two hex digits, so `#41` is A.
    if (nome.contains('#')) nome = QByteArray::fromPercentEncoding(nome, '#');
    if (codigo <= 255 && nome != ".notdef") m->insert(codigo, textoDoGlifo(QString::fromLatin1(nome)));
    ++codigo;
  }
  return m;
}

// First parses each `/ToUnicode` stream once, however many fonts share it, then gives each font
// name its best source: that map, else its `/Differences`, else a mark that the letters may be
// unknown.
Fontes lerFontes(const Leitor &l) {
  QHash<qint64, CMap> cmaps;
  qint64 codigos = 0;
  for (const auto &[numero, o] : l.objetos) {
    const auto ref = refDe(o.dicionario);
    if (!ref || cmaps.contains(*ref)) continue;
    const QByteArray *dados = l.dados(*ref);
    if (!dados) continue;
    CMap m = lerCMap(QString::fromLatin1(*dados), codigos);
    // Empty maps are not kept, so their fonts go on to the other sources.
    if (!m.mapa->isEmpty()) cmaps.insert(*ref, std::move(m));
  }

  Fontes fontes;
  const auto vazio = std::make_shared<const Mapa>();
  QHash<qint64, std::shared_ptr<const Mapa>> porNomes;
  for (const auto &[numero, o] : l.objetos) {
    auto it = reFontes().globalMatch(o.dicionario);
    while (it.hasNext()) {
      const auto m = it.next();
      bool ok = false;
      const qint64 alvo = m.captured(2).toLongLong(&ok);
      const Obj *f = ok ? l.de(alvo) : nullptr;
      if (!f || !f->dicionario.contains(QLatin1String("/Font"))) continue;
      const QString k = QLatin1Char('/') + m.captured(1);
      const auto ref = refDe(f->dicionario);
      if (ref && cmaps.contains(*ref)) {
        const CMap &c = cmaps[*ref];
        fontes.mapas.insert(k, c.mapa);
        fontes.larguras.insert(k, c.largura);
        continue;
      }
      if (f->dicionario.contains(QLatin1String("/Type0"))) {
        // Codes of a composite font without a character map are not letters; the shared empty map
        // makes `mostrar` skip them.
        fontes.mapas.insert(k, vazio);
        fontes.larguras.insert(k, 2);
        fontes.marcadas.insert(k);
        continue;
      }
      // Worked out once per font object; a null entry records that it has no list.
      if (!porNomes.contains(alvo)) {
        const QString lista = valorCru(valorDe(l, f->dicionario, QLatin1String("Encoding")), QLatin1String("Differences"));
        porNomes.insert(alvo, lista.isEmpty() ? nullptr : diferencas(lista));
      }
      if (const auto &nomes = porNomes[alvo]; nomes && !nomes->isEmpty()) {
        fontes.mapas.insert(k, nomes);
        fontes.larguras.insert(k, 1);
      } else if (f->dicionario.contains(QLatin1String("/Differences")) ||
                 reSubconjunto().match(f->dicionario).hasMatch()) {
        fontes.marcadas.insert(k);
      }
    }
  }
  return fontes;
}

// A file cut before its pages (or made without them) still gives the text
// of its streams that read as content: never a font program, a character
// map, a picture or an object stream.
std::vector<qint64> fluxosSemPagina(const Leitor &l) {
  static const QRegularExpression reNaoTexto(QStringLiteral(R"(/(?:FontFile\d?|ToUnicode)\s+(\d+)\s+\d+\s+R)"));
  QSet<qint64> fora;
  for (const auto &[n, o] : l.objetos) {
    auto it = reNaoTexto.globalMatch(o.dicionario);
    while (it.hasNext()) fora.insert(it.next().captured(1).toLongLong());
  }
  std::vector<qint64> r;
  for (const auto &[n, o] : l.objetos) {
    if (o.de < 0 || fora.contains(n)) continue;
    const QString &d = o.dicionario;
    if (d.contains(QLatin1String("/Subtype /Image")) || d.contains(QLatin1String("/Subtype/Image")) ||
        d.contains(QLatin1String("/ObjStm")) || d.contains(QLatin1String("/XRef")))
      continue;
    // Decoding is needed to look for "BT", the operator that opens a text block, and counts
    // against the file's bound.
    if (const QByteArray *dados = l.dados(n); dados && dados->contains("BT")) r.push_back(n);
  }
  return r;
}

// The text of one page, the forms it invokes included.
struct LeituraDaPagina {
  const Leitor &l;
  Conteudo c;
  // Refers to the count owned by `extrair`, shared by all the pages.
  qint64 &orcamento;
  // A stack: the last entry serves the content being read, and forms push their own.
  std::vector<QString> recursos;
  QSet<qint64> abertas;

  LeituraDaPagina(const Leitor &leitor, const Fontes &fontes, qint64 &o) : l(leitor), c(fontes), orcamento(o) {
    // The callback keeps `this`, so the object must stay where it was built.
    c.aoDo = [this](const QString &nome) { forma(nome); };
  }
  // The streams are read one after the other, never joined: a page may
  // name one stream many times over.
  void ler(const std::vector<qint64> &fluxos, const QString &proprios) {
    recursos.push_back(proprios);
    for (const qint64 n : fluxos) {
      const QByteArray *d = l.dados(n);
      if (!d) continue;
      // The budget is charged at each reading, not once per stream, so repeated references use it
      // up and end the page.
      if (d->size() > orcamento) return;
      orcamento -= d->size();
      c.ler(QString::fromLatin1(*d));
    }
  }
  // A form shows its own content; one already open (a form that invokes
  // itself) is not opened again.
  void forma(const QString &nome) {
    // The page takes the first entry, which allows forms nested twelve deep.
    if (recursos.size() > 12) return;
    const auto n = xobjetoDe(l, recursos.back(), nome);
    const Obj *o = n ? l.de(*n) : nullptr;
    if (!o || abertas.contains(*n) || !reForma().match(o->dicionario).hasMatch()) return;
    const QByteArray *d = l.dados(*n);
    if (!d || d->size() > orcamento) return;
    orcamento -= d->size();
    const QString proprios = valorDe(l, o->dicionario, QLatin1String("Resources"));
    // A form without resources of its own uses those of the content that invoked it.
    recursos.push_back(proprios.isEmpty() ? recursos.back() : proprios);
    abertas.insert(*n);
    c.ler(QString::fromLatin1(*d));
    // Released afterwards, so the page can show the same form again.
    abertas.remove(*n);
    recursos.pop_back();
  }
};

} // namespace

// Runs the whole extraction and returns either the text or a message saying why there is none. The
// checks go from the general to the particular, so the message names the first obstacle met.
ResultadoPdf PdfTexto::extrair(const QByteArray &bytes) {
  auto falha = [](const char *m) { return ResultadoPdf{QString(), QString::fromUtf8(m)}; };
  if (bytes.size() < 5) return falha("arquivo vazio");
  const QString t = QString::fromLatin1(bytes);
  if (!t.startsWith(QLatin1String("%PDF"))) return falha("não parece um PDF");
  Leitor l(bytes);
  lerObjetos(l, t);
  if (const auto cifra = dicionarioDaCifra(l, t)) {
    // Must come before object streams and fonts are read, since both decode streams. A cipher
    // scheme not supported gives the same message as a password.
    l.cifra = abrirCifra(*cifra, t);
    if (!l.cifra) return falha("protegido por senha");
  }
  if (l.objetos.empty()) return falha("não consegui abrir o miolo do arquivo");
  abrirObjStms(l);
  const Fontes fontes = lerFontes(l);

  // Only what pages show is read: font programs and other streams may hold
  // any bytes, "BT" among them.
  std::vector<std::pair<std::vector<qint64>, QString>> leituras;
  // The object pointers are good here because nothing more is indexed after `abrirObjStms`.
  for (const Obj *p : paginas(l)) leituras.emplace_back(conteudosDe(l, p->dicionario), recursosDe(l, p->dicionario));
  if (leituras.empty())
    for (const qint64 n : fluxosSemPagina(l)) leituras.emplace_back(std::vector<qint64>{n}, QString());
  QString saida;
  bool semMapa = false;
  qint64 orcamento = kTetoDoArquivo;
  for (const auto &[fluxos, recursos] : leituras) {
    // A new reader for each page, so font and position do not carry over.
    LeituraDaPagina pagina(l, fontes, orcamento);
    pagina.ler(fluxos, recursos);
    semMapa = semMapa || pagina.c.semMapa;
    if (!pagina.c.saida.trimmed().isEmpty()) saida += pagina.c.saida + u'\n';
  }
  const QString texto = arrumar(saida);
  if (!texto.isEmpty()) {
    if (pareceTexto(texto)) return ResultadoPdf{texto, std::nullopt};
    return falha("o texto saiu embaralhado");
  }
  // Reached only when no text came out; text found next to unmapped fonts is returned as usual.
  if (semMapa) return falha("as letras deste PDF não trazem mapa de caracteres");
  return falha("este PDF não tem texto — parece digitalizado (imagem)");
}
