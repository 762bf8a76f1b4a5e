/*
 * Wraps shell commands so that their exit code returns as a marker in the terminal's output, then
 * finds or hides that marker. comandoComMarca adds a print of a token line followed by "[vexora
 * rc=N]", and codigoDaMarca reads N back when the token matches. CapturaDeComando keeps a bounded
 * copy of the output, SaidaDoComando judges the result, and FiltroDaMarca strips the plumbing from
 * the stream shown to a person. The typed text, the token's shape and the expressions in
 * encanamento and textoLimpo describe one format and have to change together.
 */
#include "core/terminal/protocolo.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {
constexpr int kCauda = 8000;

// PowerShell also takes these typographic quotes as single quotes, so each can end a quoted
// string.
bool ehAspaDePowerShell(QChar c) {
  return c == QLatin1Char('\'') || c == QChar(0x2018) || c == QChar(0x2019) || c == QChar(0x201A) ||
         c == QChar(0x201B);
}

QString semFimBranco(QString s) {
  int n = s.size();
  while (n > 0 && s.at(n - 1).isSpace()) --n;
  s.truncate(n);
  return s;
}
} // namespace

void CapturaDeComando::acrescentar(const QString &pedaco) {
  const int n = pedaco.size();
  if (n == 0) return;
  total += n;
  // cauda holds the last 8000 characters whatever is cut elsewhere.
  if (n >= kCauda) cauda = pedaco.right(kCauda);
  else cauda = cauda.right(kCauda - n) + pedaco;
  // With a teto of 1000, inicio takes whole pieces until it holds 500 or more. resto then grows to
  // 1000, and the piece that passes this cuts it to its last 500, so trimming does not happen on
  // each piece.
  if (inicio.size() < teto / 2) {
    inicio += pedaco;
    return;
  }
  resto += pedaco;
  if (resto.size() > teto) {
    resto = resto.right(teto / 2);
    cortado = true;
  }
}

QString CapturaDeComando::texto() const {
  if (!cortado) return inicio + resto;
  return inicio + QStringLiteral("\n[... ") + QString::number(total) +
         QStringLiteral(" caracteres no total; miolo cortado ...]\n") + resto;
}

const QRegularExpression &marcaDoCodigo() {
  // The marker has to start a line and hold digits; the echo of the typed command has "%s" or "$c"
  // there and does not match.
  static const QRegularExpression r(QStringLiteral("(?:^|\\r|\\n)\\[vexora rc=(-?\\d+)\\]"),
                                    QRegularExpression::MultilineOption);
  return r;
}

QString SaidaDoComando::textoLimpo() const {
  static const QRegularExpression comFicha(
      QStringLiteral("\\r?\\n?vexora-[0-9a-f]{16}\\r*\\n\\[vexora rc=-?\\d+\\]\\r?\\n?"));
  static const QRegularExpression marca(QStringLiteral("\\r?\\n?\\[vexora rc=-?\\d+\\]\\r?\\n?"));
  QString t = texto;
  // The form with a token goes first; the shorter expression would take the marker and leave the
  // token line behind.
  t.replace(comFicha, QStringLiteral("\n"));
  t.replace(marca, QStringLiteral("\n"));
  return semFimBranco(t);
}

bool SaidaDoComando::deuCerto() const {
  // The shell's own code decides. Without one, success means no timeout, no lost terminal and no
  // "not found" message.
  if (codigo) return *codigo == 0;
  return !estourouOTempo && !terminalCaiu && !pareceComandoInexistente(texto);
}

QString novaFicha() {
  const quint64 n = QRandomGenerator::system()->generate64();
  // Padded with zeros to the 16 digits the expressions require: 255 gives
  // "vexora-00000000000000ff".
  return QStringLiteral("vexora-") + QStringLiteral("%1").arg(n, 16, 16, QLatin1Char('0'));
}

std::optional<int> codigoDaMarca(const QString &janela, const QString &ficha) {
  // Looked for often while a command runs: most windows hold no marker at all.
  if (!janela.contains(QLatin1String("[vexora rc="))) return std::nullopt;
  if (ficha.isEmpty()) {
    const auto m = marcaDoCodigo().match(janela);
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    const int c = m.captured(1).toInt(&ok);
    // A number too large for int gives no code.
    return ok ? std::optional<int>(c) : std::nullopt;
  }
  // The token must stand on the line just above, so a marker from another command is passed over.
  const QRegularExpression r(QStringLiteral("(?:^|\\r|\\n)") + QRegularExpression::escape(ficha) +
                                 QStringLiteral("\\r*\\n\\[vexora rc=(-?\\d+)\\]"),
                             QRegularExpression::MultilineOption);
  const auto m = r.match(janela);
  if (!m.hasMatch()) return std::nullopt;
  bool ok = false;
  const int c = m.captured(1).toInt(&ok);
  return ok ? std::optional<int>(c) : std::nullopt;
}

namespace {
// The POSIX echo of the printf `comandoComMarca` types after the command.
// A line wider than the terminal comes back from the line editor wrapped:
// at each edge a character is written again after a carriage return, so
// any character after the first may follow "<char>\r".
QString ecoDoPrintf() {
  // A wrap at the "i" of printf comes back as "pri\rintf": the optional group takes "i\r" and the
  // literal then matches "i".
  const QString quebra = QStringLiteral("(?:[^\\r\\n]\\r)?");
  auto literal = [&](QStringView texto) {
    QString r;
    for (const QChar c : texto) r += quebra + QRegularExpression::escape(QString(c));
    return r;
  };
  return QStringLiteral("(?:;") + literal(u" ") + QStringLiteral("| )") + literal(u"printf '\\nvexora-") +
         QStringLiteral("(?:") + quebra + QStringLiteral("[0-9a-f]){16}") + literal(u"\\n[vexora rc=%s]\\n' \"$?\"");
}

// The echo of what `comandoComMarca` types, and the marker lines it prints.
const QRegularExpression &encanamento() {
  // Three forms: the POSIX echo, the PowerShell echo and the printed marker. Only the PowerShell
  // one fills group 1, by which filtrar recognises it.
  static const QRegularExpression r(
      ecoDoPrintf() +
      QStringLiteral("|\\$__vexora=\\[Text\\.Encoding\\]::UTF8\\.GetString\\(\\[Convert\\]::FromBase64String\\('"
                     "([A-Za-z0-9+/=]{0,65535})'\\)\\); \\$__vexora_ok=\\$true; try \\{ Invoke-Expression \\$__vexora; "
                     "\\$__vexora_ok=\\$\\? \\} catch \\{ Write-Error \\$_; \\$__vexora_ok=\\$false \\}; "
                     "if\\(\\$__vexora_ok\\)\\{\\$c=0\\}else\\{\\$c=1\\}; \"`nvexora-[0-9a-f]{16}`n\\[vexora rc=\\$c\\]\""
                     "|(\\r?\\n)?vexora-[0-9a-f]{16}\\r*\\n\\[vexora rc=-?\\d{1,10}\\]\\r?\\n"));
  return r;
}

// Every form of the plumbing holds a "v" and begins at most this many
// characters before its first one (the echo's "; printf '\\n" with a wrap
// before each character): text further from a "v" is passed without
// running the expression over it.
constexpr qsizetype kAntesDoV = 64;

qsizetype inicioPossivel(const QString &t, qsizetype desde) {
  // With the first "v" at 5000 the search starts at 4936. With none, the last 64 characters are
  // still searched, since a form cut off before its "v" may begin there.
  const qsizetype v = t.indexOf(u'v', desde);
  return std::max(desde, (v < 0 ? t.size() : v) - kAntesDoV);
}
} // namespace

QString FiltroDaMarca::filtrar(const QString &pedaco) {
  QString t = _pendente + pedaco;
  _pendente.clear();
  QString r;
  r.reserve(t.size());
  qsizetype desde = 0;
  auto emitir = [&](QStringView v) {
    if (v.isEmpty()) return;
    r += v;
    // Kept between calls, so a marker at the start of a piece still knows whether the line before
    // it was ended.
    _fimDeLinha = v.back() == u'\n' || v.back() == u'\r';
  };
  QRegularExpressionMatchIterator it = encanamento().globalMatch(t, inicioPossivel(t, 0));
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    emitir(QStringView(t).mid(desde, m.capturedStart() - desde));
    // An echo is told from a printed marker by its "%" or "$"; only the printed one may add a line
    // break.
    if (m.capturedLength(1) > 0) {
      // PowerShell's wrapper: the command it carries is what the person
      // reads.
      emitir(QString::fromUtf8(QByteArray::fromBase64(m.captured(1).toLatin1())));
    } else if (m.captured(0).contains(QLatin1String("[vexora rc=")) && !m.captured(0).contains(u'%') &&
               !m.captured(0).contains(u'$') && !_fimDeLinha) {
      // Output that did not end its own line still does, before the prompt.
      emitir(u"\r\n");
    }
    desde = m.capturedEnd();
  }
  // A tail that may still grow into a marker waits for the next piece.
  const QRegularExpressionMatch parcial = encanamento().match(t, inicioPossivel(t, desde),
                                                              QRegularExpression::PartialPreferFirstMatch);
  qsizetype fim = t.size();
  // A piece ending in "abc\nvexo" shows "abc" and holds the rest. Even a trailing space or
  // semicolon is held, as it may begin the echo.
  if (parcial.hasPartialMatch()) fim = parcial.capturedStart();
  emitir(QStringView(t).mid(desde, fim - desde));
  _pendente = t.mid(fim);
  return r;
}

QString FiltroDaMarca::soltar() {
  // For the end of the stream: a held tail can no longer become a marker and is shown as it is.
  QString r = std::exchange(_pendente, QString());
  if (!r.isEmpty()) _fimDeLinha = r.back() == u'\n' || r.back() == u'\r';
  return r;
}

QString comandoComMarca(const QString &linha, bool local, const QString &ficha) {
  return comandoComMarca(linha, local ? FormaDoShell::powershell : FormaDoShell::posix, ficha);
}

QString comandoComMarca(const QString &linha, FormaDoShell forma, const QString &ficha) {
  QString s = semFimBranco(linha);
  // Another separator follows, and ";;" is a syntax error in a POSIX shell. "ls ; ;" is reduced to
  // "ls".
  while (s.endsWith(QLatin1Char(';'))) {
    s.chop(1);
    s = s.trimmed();
  }
  if (s.isEmpty()) return linha;
  // Such a line waits for more input, and the print would become part of it; it goes out unmarked,
  // so no code comes back.
  if (s.endsWith(QLatin1Char('\\')) || s.endsWith(QLatin1Char('|')) || s.endsWith(QLatin1String("&&")))
    return linha;
  if (forma == FormaDoShell::powershell) {
    // Base64 needs no escaping of the command's quotes or line breaks inside the quoted string.
    const QString b64 = QString::fromLatin1(s.toUtf8().toBase64());
    const QString marca = ficha.isEmpty() ? QStringLiteral("\"[vexora rc=$c]\"")
                                          : QStringLiteral("\"`n") + ficha + QStringLiteral("`n[vexora rc=$c]\"");
    // $? is saved straight after the command, before another statement replaces it. The code here
    // is just 0 or 1.
    return QStringLiteral("$__vexora=[Text.Encoding]::UTF8.GetString([Convert]::FromBase64String('") + b64 +
           QStringLiteral("')); $__vexora_ok=$true; try { Invoke-Expression $__vexora; $__vexora_ok=$? } catch { "
                          "Write-Error $_; $__vexora_ok=$false }; if($__vexora_ok){$c=0}else{$c=1}; ") +
           marca;
  }
  // A final "&" already separates commands, and "& ;" would not parse.
  const QString sep = s.endsWith(QLatin1Char('&')) ? QStringLiteral(" ") : QStringLiteral("; ");
  // The leading line break puts the token at the start of a line even when the output did not end
  // its own.
  const QString formato = ficha.isEmpty() ? QStringLiteral("'\\n[vexora rc=%s]\\n'")
                                          : QStringLiteral("'\\n") + ficha + QStringLiteral("\\n[vexora rc=%s]\\n'");
  return s + sep + QStringLiteral("printf ") + formato + QStringLiteral(" \"$?\"");
}

QString naPasta(const QString &comando, const QString &pasta, FormaDoShell forma) {
  const QString p = pasta.trimmed();
  if (comando.isEmpty() || p.isEmpty()) return comando;
  if (forma == FormaDoShell::powershell)
    return QStringLiteral("Set-Location -LiteralPath ") + aspasDePowerShell(p) + QStringLiteral("; ") + comando;
  QString q = p;
  // Closes the quotes, adds a quoted apostrophe and opens them again: it's becomes 'it'"'"'s'.
  q.replace(QLatin1Char('\''), QStringLiteral("'\"'\"'"));
  // "--" keeps a folder beginning with a dash from being read as an option, and "&&" skips the
  // command if the folder cannot be entered.
  return QStringLiteral("cd -- '") + q + QStringLiteral("' && ") + comando;
}

std::chrono::milliseconds silencioMaximoParaComando(const QString &comando) {
  static const QRegularExpression rapidos[] = {
      QRegularExpression(QStringLiteral("\\bnode(?:\\.exe)?\\s+--check\\b")),
      QRegularExpression(QStringLiteral("\\bphp(?:\\.exe)?\\s+-l\\b")),
      QRegularExpression(QStringLiteral("\\bpython(?:3|\\.exe)?\\s+-m\\s+py_compile\\b")),
  };
  static const QRegularExpression pyC(QStringLiteral("\\bpython(?:3|\\.exe)?\\s+-c\\b"));
  const QString c = comando.trimmed().toLower();
  for (const auto &r : rapidos)
    if (r.match(c).hasMatch()) return std::chrono::seconds(45);
  // The text is in lower case by now, so "HTMLParser" is found too. Other python -c commands get
  // the full 300 s.
  if (pyC.match(c).hasMatch() && (c.contains(QLatin1String("htmlparser")) || c.contains(QLatin1String("ast.parse")) ||
                                  c.contains(QLatin1String("compile("))))
    return std::chrono::seconds(45);
  return std::chrono::seconds(300);
}

bool pareceEsperandoResposta(const QString &texto) {
  // A program waiting for an answer usually leaves the cursor on the line of its question, so an
  // ended line counts as none.
  if (texto.isEmpty() || texto.endsWith(QLatin1Char('\n')) || texto.endsWith(QLatin1Char('\r'))) return false;
  static const QRegularExpression quebras(QStringLiteral("[\\r\\n]+"));
  const QStringList pedacos = texto.split(quebras);
  QString ultima;
  for (auto it = pedacos.crbegin(); it != pedacos.crend(); ++it)
    if (!it->trimmed().isEmpty()) {
      ultima = it->trimmed();
      break;
    }
  if (ultima.isEmpty() || ultima.size() > 300) return false;
  // "Password:" and "Overwrite [y/N]" match, "Done." does not; a question mark may have up to 24
  // characters after it.
  static const QRegularExpression prompt(
      QStringLiteral("(\\?[^\\n]{0,24}$)|(:\\s*$)|(\\[[^\\]]{1,12}\\]\\s*$)|(\\([^)]{1,16}\\)\\s*$)|(›\\s*$)|(❯\\s*$)|"
                     "(>\\s*$)"),
      QRegularExpression::CaseInsensitiveOption);
  return prompt.match(ultima).hasMatch();
}

bool pareceComandoInexistente(const QString &texto) {
  const QString t = texto.toLower();
  return t.contains(QLatin1String("command not found")) ||
         t.contains(QStringLiteral("não é reconhecido como um comando")) ||
         t.contains(QLatin1String("nao e reconhecido como um comando")) ||
         t.contains(QLatin1String("is not recognized as an internal or external command")) ||
         t.contains(QStringLiteral("não foi encontrado o termo")) ||
         (t.contains(QLatin1String("the term '")) && t.contains(QLatin1String("is not recognized")));
}

QString aspasDePowerShell(const QString &texto) {
  QString r;
  r.reserve(texto.size() + 2);
  r += QLatin1Char('\'');
  for (QChar c : texto) {
    r += c;
    // Doubling keeps the quote inside the string: it's becomes 'it''s'.
    if (ehAspaDePowerShell(c)) r += c;
  }
  r += QLatin1Char('\'');
  return r;
}
