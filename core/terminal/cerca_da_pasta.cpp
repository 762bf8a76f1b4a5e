#include "core/terminal/cerca_da_pasta.h"

#include "data/arquivos/pasta_aberta.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace cerca {

namespace {

QString minusculasAscii(QString s) {
  for (QChar &c : s)
    if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + 32);
  return s;
}

bool absoluto(const QString &c, bool windows) {
  if (c.startsWith(u'/')) return true;
  return windows && c.size() >= 3 && c[0].isLetter() && c[0].unicode() < 128 && c[1] == u':' && c[2] == u'/';
}

// A name Windows opens as a device whatever folder it is in, with or
// without an extension.
bool nomeDeAparelho(const QString &segmento) {
  static const QRegularExpression re(QStringLiteral("^(con|prn|aux|nul|com[0-9¹²³]|lpt[0-9¹²³]|conin\\$|conout\\$)$"),
                                     QRegularExpression::CaseInsensitiveOption);
  QString base = segmento.section(u'.', 0, 0);
  while (base.endsWith(u' ')) base.chop(1);
  return re.match(base).hasMatch();
}

} // namespace

QString canonico(const QString &caminho, bool windows) {
  QString c = caminho;
  if (windows) c.replace(u'\\', u'/');
  if (!absoluto(c, windows)) c = QDir::currentPath() + u'/' + c;
  c = QDir::cleanPath(c);
  return windows ? minusculasAscii(c) : c;
}

bool dentro(const QString &raiz, const QString &caminho) {
  if (raiz.isEmpty()) return false;
  if (caminho == raiz) return true;
  const QString prefixo = raiz.endsWith(u'/') ? raiz : raiz + u'/';
  return caminho.size() > prefixo.size() && caminho.startsWith(prefixo);
}

std::optional<QString> permitido(const QString &raiz, const QString &valor, bool windows) {
  if (valor.isEmpty()) return raiz;
  if (valor.contains(QChar(0))) return std::nullopt;
  // UNC shares, "\\?\" and "\\.\" name other machines and raw devices.
  if (valor.startsWith(QLatin1String("\\\\")) || (windows && valor.startsWith(QLatin1String("//"))))
    return std::nullopt;
  QString v = valor;
  if (windows) {
    v.replace(u'\\', u'/');
    const QStringList partes = v.split(u'/', Qt::SkipEmptyParts);
    for (int i = 0; i < partes.size(); ++i) {
      const QString &p = partes[i];
      // A drive letter only at the head; anywhere else ":" names a stream.
      const bool unidade = i == 0 && absoluto(v, true) && p.size() == 2 && p[1] == u':';
      if ((!unidade && p.contains(u':')) || nomeDeAparelho(p)) return std::nullopt;
    }
  }
  const QString junto = absoluto(v, windows) ? v : raiz + u'/' + v;
  QString limpo = QDir::cleanPath(junto);
  if (windows) limpo = minusculasAscii(limpo);
  if (limpo == QLatin1String("..") || limpo.startsWith(QLatin1String("../")) || limpo.contains(QLatin1String("/../")) ||
      limpo.endsWith(QLatin1String("/..")))
    return std::nullopt;
  if (!dentro(raiz, limpo)) return std::nullopt;
  return limpo;
}

bool dentroDaRaizReal(const QString &raizReal, const QString &caminho) {
  // Links followed all the way, dangling ones too: a link to a file that
  // does not exist yet outside the folder is as far out as one that does.
  const std::optional<QString> real = PastaAberta::caminhoReal(caminho);
  return real && dentro(canonico(raizReal), canonico(*real));
}

bool noGit(const QString &raiz, const QString &caminho, bool windows) {
  if (!dentro(raiz, caminho)) return false;
  static const QRegularExpression curto(QStringLiteral("^git~[0-9]+$"));
  QString resto = caminho.mid(raiz.size());
  resto.replace(u'\\', u'/');
  for (QString s : resto.split(u'/', Qt::SkipEmptyParts)) {
    while (s.endsWith(u'.') || s.endsWith(u' ')) s.chop(1);
    s = minusculasAscii(s);
    if (s == u".git" || (windows && curto.match(s).hasMatch())) return true;
  }
  return false;
}

bool tocaNoGit(const QString &raiz, const QString &raizReal, const QString &caminho) {
  if (noGit(raiz, caminho)) return true;
  const std::optional<QString> real = PastaAberta::caminhoReal(caminho);
  // A path whose real one cannot be told is kept away as well.
  return !real || noGit(canonico(raizReal), canonico(*real));
}

} // namespace cerca
