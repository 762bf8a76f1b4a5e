/*
 * Turns the agent's recorded work into a list of changed files, and a file path into a command
 * that runs or tests it. The changes come from the last assistant message of the conversation that
 * carries an execution record, whose tab-separated lines are parsed, normalised to "/" and
 * stripped of repeats. The same relative-path check guards both the change list and the command. A
 * separate text search returns the offsets of a term.
 */
#include "core/projetos/mudancas_observadas.h"

#include <QRegularExpression>
#include <QSet>

QString nomeDe(TipoMudancaObservada t) {
  switch (t) {
  case TipoMudancaObservada::adicionada: return QStringLiteral("adicionada");
  case TipoMudancaObservada::modificada: return QStringLiteral("modificada");
  case TipoMudancaObservada::removida: return QStringLiteral("removida");
  }
  return {};
}

std::optional<ExecucaoDaTarefa> execucaoObservadaDaConversa(const QList<Message> &mensagens,
                                                            const QString &conversaId) {
  // Walks from the end of the list, so the latest by position wins; assistant messages without a
  // record are passed over.
  for (auto it = mensagens.crbegin(); it != mensagens.crend(); ++it)
    if (it->conversationId == conversaId && it->role == u"assistant" && it->execucao) return it->execucao;
  return std::nullopt;
}

QList<MudancaObservada> mudancasObservadasDaConversa(const QList<Message> &mensagens, const QString &conversaId) {
  const std::optional<ExecucaoDaTarefa> e = execucaoObservadaDaConversa(mensagens, conversaId);
  if (!e) return {};
  QList<MudancaObservada> r;
  QSet<QString> vistos;
  for (const QString &linha : e->mudancasNaArea) {
    const QStringList partes = linha.split(QLatin1Char('\t'));
    // A line is a letter, a tab and a path, as in "M\tsrc/a.py"; one with no tab or with a second
    // tab is dropped.
    if (partes.size() != 2) continue;
    // Slashes are unified before the check and the repeat test, so "src\a.py" and "src/a.py" count
    // as one path.
    const QString caminho = QString(partes[1]).replace(QLatin1Char('\\'), QLatin1Char('/')).trimmed();
    if (!relativoSeguro(caminho)) continue;
    // The path is claimed before its kind is read: a later line for it is
    // skipped even when this one is dropped.
    if (vistos.contains(caminho)) continue;
    vistos.insert(caminho);
    const QString letra = partes[0].trimmed().toUpper();
    if (letra == u"A") r.append({caminho, TipoMudancaObservada::adicionada});
    else if (letra == u"M") r.append({caminho, TipoMudancaObservada::modificada});
    else if (letra == u"D") r.append({caminho, TipoMudancaObservada::removida});
  }
  return r;
}

// Expects "/" separators, which is why callers convert backslashes first. "src/a.py" passes; "/a",
// "C:/a", "src//a", "src/" and "../a" do not. Only a whole part equal to ".." is refused, so
// "a..b" is accepted.
bool relativoSeguro(const QString &c) {
  static const QRegularExpression unidade(QStringLiteral("^[A-Za-z]:/"));
  if (c.isEmpty() || c.startsWith(QLatin1Char('/')) || c.contains(QChar(0)) || unidade.match(c).hasMatch())
    return false;
  for (const QString &p : c.split(QLatin1Char('/')))
    if (p.isEmpty() || p == u"..") return false;
  return true;
}

namespace {

QString nomeMinusculo(const QString &caminho) {
  const QString c = QString(caminho).replace(QLatin1Char('\\'), QLatin1Char('/'));
  return c.mid(c.lastIndexOf(QLatin1Char('/')) + 1).toLower();
}

// "src/A.Test.PY" gives "py", and a name without a dot gives an empty text, which is not in the
// list of runnable extensions.
QString extensao(const QString &caminho) {
  const QString n = nomeMinusculo(caminho);
  const qsizetype p = n.lastIndexOf(QLatin1Char('.'));
  return p < 0 ? QString() : n.mid(p + 1);
}

const QStringList &executaveis() {
  static const QStringList e = {"dart", "py", "js", "mjs", "cjs", "sh", "bash", "zsh", "ps1", "rb", "php", "go", "java"};
  return e;
}

// One literal word for the task's shell: within double quotes a name such
// as "$(rm -rf ~).py" would run, so the shell's own literal quotes are used
// (PowerShell on Windows, POSIX sh here).
QString citar(const QString &s) {
#ifdef Q_OS_WIN
  QString r = s;
  // PowerShell also takes these typographic marks as single quotes, so each one is doubled to
  // stand for itself.
  for (const QChar q : {QChar(u'\''), QChar(0x2018), QChar(0x2019), QChar(0x201A), QChar(0x201B)})
    r.replace(q, QString(q) + q);
  return QLatin1Char('\'') + r + QLatin1Char('\'');
#else
  // A quote closes the word, is given escaped and reopens it: it's becomes 'it'\''s'.
  return QLatin1Char('\'') + QString(s).replace(QLatin1String("'"), QLatin1String("'\\''")) + QLatin1Char('\'');
#endif
}

} // namespace

bool arquivoExecutavelNoVexora(const QString &caminho) { return executaveis().contains(extensao(caminho)); }

bool arquivoDeTesteNoVexora(const QString &caminho) {
  if (!arquivoExecutavelNoVexora(caminho)) return false;
  const QString n = nomeMinusculo(caminho);
  // The leading mark and trailing dot keep "contest.py" out while "a_test.py" and "a.spec.js"
  // match.
  for (const char *m : {"_test.", ".test.", "_spec.", ".spec."})
    if (n.contains(QLatin1String(m))) return true;
  return n.startsWith(QLatin1String("test_"));
}

// On a POSIX shell "src\it's.py" becomes python 'src/it'\''s.py'. A test is offered only for a
// file named like one. For shell, PowerShell, Ruby, PHP and Java files the command is the same
// with or without the test flag.
std::optional<QString> comandoContextualDoArquivo(const QString &caminho, bool teste) {
  const QString c = QString(caminho).replace(QLatin1Char('\\'), QLatin1Char('/')).trimmed();
  if (!relativoSeguro(c) || !arquivoExecutavelNoVexora(c)) return std::nullopt;
  if (teste && !arquivoDeTesteNoVexora(c)) return std::nullopt;
  const QString e = extensao(c);
  QString prefixo;
  if (e == u"dart") prefixo = teste ? QStringLiteral("dart test ") : QStringLiteral("dart run ");
  else if (e == u"py") prefixo = teste ? QStringLiteral("python -m pytest ") : QStringLiteral("python ");
  else if (e == u"js" || e == u"mjs" || e == u"cjs") prefixo = teste ? QStringLiteral("node --test ") : QStringLiteral("node ");
  else if (e == u"sh" || e == u"bash" || e == u"zsh") prefixo = QStringLiteral("bash ");
  else if (e == u"ps1") prefixo = QStringLiteral("powershell.exe -NoProfile -File ");
  else if (e == u"rb") prefixo = QStringLiteral("ruby ");
  else if (e == u"php") prefixo = QStringLiteral("php ");
  else if (e == u"go") prefixo = teste ? QStringLiteral("go test ") : QStringLiteral("go run ");
  else prefixo = QStringLiteral("java ");
  return prefixo + citar(c);
}

QList<qsizetype> ocorrenciasNoTexto(const QString &texto, const QString &termo) {
  const auto baixar = [](const QString &s) {
    QString r(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i) r[i] = s[i].toLower();
    return r;
  };
  const QString agulha = baixar(termo.trimmed());
  // An empty needle would be found everywhere without advancing the search.
  if (agulha.isEmpty()) return {};
  const QString palheiro = baixar(texto);
  QList<qsizetype> r;
  // For a term longer than the text the bound is negative and the loop does not run.
  for (qsizetype de = 0; de <= palheiro.size() - agulha.size();) {
    const qsizetype p = palheiro.indexOf(agulha, de);
    if (p < 0) break;
    r.append(p);
    // Jumping past the match keeps results from overlapping: "aa" in "aaaa" gives 0 and 2.
    de = p + agulha.size();
  }
  return r;
}
