#include "core/documentos/pdf_texto.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <zlib.h>

#include <cmath>
#include <memory>
#include <vector>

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

struct Obj {
  QString dicionario;
  std::optional<QByteArray> dados;
};

struct CMap {
  int largura = 1;
  std::shared_ptr<const Mapa> mapa;
};


const QRegularExpression &reObjeto() {
  static const QRegularExpression r(QString::fromUtf8(R"((\d+)\s+(\d+)\s+obj\b)"));
  return r;
}
const QRegularExpression &reSubconjunto() {
  static const QRegularExpression r(QString::fromUtf8(R"(/BaseFont\s*/[A-Z]{6}\+)"));
  return r;
}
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

// Positions of a word met scanning forward: each search starts where the
// last answer lay, so a file with no "endobj" is not scanned once per object.
class Proximo {
public:
  Proximo(const QString &texto, QString palavra) : _texto(texto), _palavra(std::move(palavra)) {}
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

struct Leitor {
  std::vector<std::pair<qint64, Obj>> objetos;
  QHash<qint64, size_t> indice;
  qint64 inflado = 0;

  void guardar(qint64 numero, Obj o, bool substituir) {
    const auto i = indice.constFind(numero);
    if (i != indice.cend()) {
      if (substituir) objetos[*i].second = std::move(o);
      return;
    }
    indice.insert(numero, objetos.size());
    objetos.emplace_back(numero, std::move(o));
  }
  const Obj *de(qint64 numero) const {
    const auto i = indice.constFind(numero);
    return i == indice.cend() ? nullptr : &objetos[*i].second;
  }

  // Every kept stream counts against the file's bound, raw ones too: with
  // one "endstream" at the end, each object's data would run to it.
  std::optional<QByteArray> descomprimir(const QString &dic, const QByteArray &bytes, qsizetype de,
                                         qsizetype n) {
    if (n <= 0) return std::nullopt;
    const qint64 teto = std::min(PdfTexto::kTetoDoFluxo, PdfTexto::kTetoDoArquivo - inflado);
    if (teto <= 0) return std::nullopt;
    if (dic.contains(QLatin1String("/FlateDecode"))) {
      const QByteArray cru = QByteArray::fromRawData(bytes.constData() + de, n);
      auto r = inflar(cru, false, teto);
      if (!r) r = inflar(cru, true, teto);
      if (r) inflado += r->size();
      return r;
    }
    if (dic.contains(QLatin1String("/Filter")) || n > teto) return std::nullopt;
    inflado += n;
    return bytes.mid(de, n);
  }
};

std::optional<qint64> inteiroDe(const QString &dic, const QString &chave) {
  const QRegularExpression r(QRegularExpression::escape(chave) + QString::fromUtf8(R"(\s+(\d+))"));
  const auto m = r.match(dic);
  if (!m.hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 v = m.captured(1).toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

std::optional<qint64> refDe(const QString &dic) {
  const auto m = reToUnicode().match(dic);
  if (!m.hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 v = m.captured(1).toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

void abrirObjStm(Leitor &l, const Obj &o) {
  const auto n = inteiroDe(o.dicionario, QStringLiteral("/N"));
  const auto first = inteiroDe(o.dicionario, QStringLiteral("/First"));
  if (!n || !first) return;
  const QString dados = QString::fromLatin1(*o.dados);
  if (dados.size() < *first) return;
  const QStringList fichas =
      dados.left(qsizetype(*first)).trimmed().split(QRegularExpression(QStringLiteral(R"(\s+)")), Qt::SkipEmptyParts);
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
    fim = std::clamp<qint64>(fim, inicio, dados.size());
    l.guardar(numero, Obj{dados.mid(qsizetype(inicio), qsizetype(fim - inicio)), std::nullopt}, false);
  }
}

void lerObjetos(Leitor &l, const QString &t, const QByteArray &bytes) {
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
    const qsizetype s = stream.depois(inicio);
    Obj o;
    if (s != -1 && s < fim) {
      o.dicionario = t.mid(inicio, s - inicio);
      qsizetype d = s + 6;
      if (d < t.size() && t[d] == u'\r') ++d;
      if (d < t.size() && t[d] == u'\n') ++d;
      const qsizetype e = endstream.depois(d);
      if (e != -1) o.dados = l.descomprimir(o.dicionario, bytes, d, e - d);
    } else {
      o.dicionario = t.mid(inicio, fim - inicio);
    }
    l.guardar(numero, std::move(o), true);
  }
  const size_t diretos = l.objetos.size();
  for (size_t i = 0; i < diretos; ++i) {
    const Obj o = l.objetos[i].second;
    if (o.dados && o.dicionario.contains(QLatin1String("/ObjStm"))) abrirObjStm(l, o);
  }
}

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
    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return {};
    const char32_t c = v;
    return QString::fromUcs4(&c, 1);
  }
  QString u = utf16(hex);
  if (u.isEmpty()) return u;
  u[u.size() - 1] = QChar(char16_t(u.back().unicode() + k));
  return u;
}

CMap lerCMap(const QString &texto, qint64 &codigos) {
  auto mapa = std::make_shared<Mapa>();
  bool largo = false;
  auto por = [&](quint32 c, QString s) {
    if (codigos >= PdfTexto::kTetoDeCodigos) return;
    ++codigos;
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
      for (quint32 k = 0; itens.hasNext(); ++k) por(*baixo + k, utf16(itens.next().captured(1)));
    }
    auto trios = reTrio().globalMatch(b);
    while (trios.hasNext()) {
      const auto p = trios.next();
      const auto baixo = codigo(p.captured(1));
      const auto alto = codigo(p.captured(2));
      if (!baixo || !alto || *alto < *baixo || *alto - *baixo > 65535) continue;
      const QString destino = p.captured(3);
      for (quint32 c = *baixo; c <= *alto && codigos < PdfTexto::kTetoDeCodigos; ++c)
        por(c, destinoDaFaixa(destino, c - *baixo));
    }
  }
  CMap r;
  r.largura = largo ? 2 : 1;
  const auto espaco = reCodespace().match(texto);
  if (espaco.hasMatch()) {
    const auto item = reHex().match(espaco.captured(1));
    if (item.hasMatch()) r.largura = std::clamp<int>(int((item.captured(1).size() + 1) / 2), 1, 2);
  }
  r.mapa = std::move(mapa);
  return r;
}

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

struct Fontes {
  QHash<QString, std::shared_ptr<const Mapa>> mapas;
  QHash<QString, int> larguras;
  QSet<QString> marcadas;
};

struct Conteudo {
  explicit Conteudo(const Fontes &f) : fontes(f) {}
  const Fontes &fontes;
  QString saida;
  const Mapa *mapa = nullptr;
  std::shared_ptr<const Mapa> segura;
  int largura = 1;
  QString ultimoNome;
  double corpo = 12, escala = 1, avanco = 0;
  std::optional<std::pair<double, double>> posicao;
  bool naQuebra = true, naLista = false, semMapa = false;
  std::vector<double> operandos;

  double alturaViva() const { return std::clamp(std::abs(corpo * escala), 1.0, 200.0); }
  void escrever(const QString &p) {
    if (p.isEmpty()) return;
    saida += p;
    naQuebra = p.endsWith(u' ') || p.endsWith(u'\n');
  }
  void espaco() {
    if (!naQuebra) escrever(QStringLiteral(" "));
  }
  void quebra() {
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
    QString s;
    if (mapa && mapa->isEmpty()) {
      semMapa = true;
      return;
    }
    if (!mapa) {
      if (!b.isEmpty() && fontes.marcadas.contains(ultimoNome)) semMapa = true;
      for (const char c : b) porByte(s, uchar(c));
    } else {
      for (qsizetype i = 0; i < b.size();) {
        uint c = uchar(b[i]);
        if (largura == 2 && i + 1 < b.size()) {
          c = c * 256 + uchar(b[i + 1]);
          i += 2;
        } else {
          i += 1;
        }
        const auto m = mapa->constFind(c);
        if (m != mapa->cend()) s += *m;
        else if (!(hex && largura == 2)) porByte(s, c);
      }
    }
    escrever(s);
    avanco += double(s.size()) * alturaViva() * 0.5;
  }
  void operador(QStringView op) {
    const size_t n = operandos.size();
    if (op == u"Tf") {
      const auto m = fontes.mapas.constFind(ultimoNome);
      segura = m == fontes.mapas.cend() ? nullptr : *m;
      mapa = segura.get();
      largura = fontes.larguras.value(ultimoNome, 1);
      if (n >= 1) corpo = operandos[n - 1];
    } else if (op == u"Td" || op == u"TD") {
      if (n >= 1 && std::abs(operandos[n - 1]) > 0.01) {
        quebra();
        posicao.reset();
        avanco = 0;
      } else if (n >= 2) {
        if (operandos[n - 2] - avanco > 0.22 * alturaViva()) espaco();
        avanco = 0;
      }
    } else if (op == u"Tm") {
      if (n < 6) return;
      const double d = operandos[n - 3], x = operandos[n - 2], y = operandos[n - 1];
      escala = d == 0 ? 1 : d;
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
    }
  }

  // A literal string from its opening parenthesis; false when it runs to
  // the end of the content, which ends the scan.
  bool literal(const QString &t, qsizetype &i, QByteArray &b) {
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
        case '\n': break;
        default:
          if (e >= '0' && e <= '7') {
            int v = e - '0';
            for (int k = 0; k < 2 && i < t.size() && t[i] >= u'0' && t[i] <= u'7'; ++k, ++i)
              v = v * 8 + (t[i].unicode() - '0');
            b += char(v & 0xFF);
          } else {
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

  void ler(const QString &t) {
    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n) {
      const QChar c = t[i];
      if (c == u'(') {
        QByteArray b;
        const bool fechou = literal(t, i, b);
        if (fechou) antesDeProximaLinha(t, i);
        mostrar(b, false);
        if (!fechou) return;
      } else if (c == u'[') {
        naLista = true;
        ++i;
      } else if (c == u']') {
        naLista = false;
        ++i;
      } else if (c == u'<') {
        if (i + 1 < n && t[i + 1] == u'<') {
          i += 2;
          continue;
        }
        const qsizetype fim = t.indexOf(u'>', i + 1);
        if (fim == -1) return;
        QByteArray b;
        int meio = -1;
        for (qsizetype k = i + 1; k < fim; ++k) {
          if (!ehHex(t[k])) continue;
          const char16_t h = t[k].unicode();
          const int v = h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10;
          if (meio < 0) meio = v;
          else {
            b += char(meio * 16 + v);
            meio = -1;
          }
        }
        if (meio >= 0) b += char(meio * 16);
        i = fim + 1;
        antesDeProximaLinha(t, i);
        mostrar(b, true);
      } else if (c == u'/' && i + 1 < n && ehNome(t[i + 1])) {
        qsizetype k = i + 1;
        while (k < n && ehNome(t[k])) ++k;
        ultimoNome = t.mid(i, k - i);
        i = k;
      } else if (const qsizetype fim = numero(t, i); fim > i) {
        const double v = t.mid(i, fim - i).toDouble();
        if (naLista && v <= -140 && !naQuebra) escrever(QStringLiteral(" "));
        operandos.push_back(v);
        if (operandos.size() > 6) operandos.erase(operandos.begin());
        i = fim;
      } else if (ehOperador(c)) {
        qsizetype k = i;
        while (k < n && ehOperador(t[k])) ++k;
        operador(QStringView(t).mid(i, k - i));
        i = k;
      } else {
        ++i;
      }
    }
  }

  // The ' and " operators move to the next line before they show their
  // string: shown as read, the string would join the line before it.
  void antesDeProximaLinha(const QString &t, qsizetype i) {
    while (i < t.size() && t[i].isSpace()) ++i;
    if (i >= t.size() || (t[i] != u'\'' && t[i] != u'"')) return;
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
  return ruins * 100 < todos * 8;
}

} // namespace

ResultadoPdf PdfTexto::extrair(const QByteArray &bytes) {
  auto falha = [](const char *m) { return ResultadoPdf{QString(), QString::fromUtf8(m)}; };
  if (bytes.size() < 5) return falha("arquivo vazio");
  const QString t = QString::fromLatin1(bytes);
  if (!t.startsWith(QLatin1String("%PDF"))) return falha("não parece um PDF");
  if (t.right(3000).contains(QLatin1String("/Encrypt"))) return falha("protegido por senha");
  Leitor l;
  lerObjetos(l, t, bytes);
  if (l.objetos.empty()) return falha("não consegui abrir o miolo do arquivo");

  QHash<qint64, CMap> cmaps;
  qint64 codigos = 0;
  for (const auto &[numero, o] : l.objetos) {
    const auto ref = refDe(o.dicionario);
    if (!ref || cmaps.contains(*ref)) continue;
    const Obj *alvo = l.de(*ref);
    if (!alvo || !alvo->dados) continue;
    CMap m = lerCMap(QString::fromLatin1(*alvo->dados), codigos);
    if (!m.mapa->isEmpty()) cmaps.insert(*ref, std::move(m));
  }

  Fontes fontes;
  const auto vazio = std::make_shared<const Mapa>();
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
      } else if (f->dicionario.contains(QLatin1String("/Type0"))) {
        fontes.mapas.insert(k, vazio);
        fontes.larguras.insert(k, 2);
        fontes.marcadas.insert(k);
      } else if (f->dicionario.contains(QLatin1String("/Differences")) ||
                 reSubconjunto().match(f->dicionario).hasMatch()) {
        fontes.marcadas.insert(k);
      }
    }
  }

  QString saida;
  bool semMapa = false;
  for (const auto &[numero, o] : l.objetos) {
    if (!o.dados || o.dicionario.contains(QLatin1String("/Subtype /Image")) ||
        o.dicionario.contains(QLatin1String("/Subtype/Image")))
      continue;
    if (!o.dados->contains("BT")) continue;
    Conteudo c(fontes);
    c.ler(QString::fromLatin1(*o.dados));
    semMapa = semMapa || c.semMapa;
    if (!c.saida.trimmed().isEmpty()) saida += c.saida + u'\n';
  }
  const QString texto = arrumar(saida);
  if (!texto.isEmpty()) {
    if (pareceTexto(texto)) return ResultadoPdf{texto, std::nullopt};
    return falha("o texto saiu embaralhado");
  }
  if (semMapa) return falha("as letras deste PDF não trazem mapa de caracteres");
  return falha("este PDF não tem texto — parece digitalizado (imagem)");
}
