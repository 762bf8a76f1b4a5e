/*
 * Derives what a conversation's agent changed from its last execution record, and condenses that
 * into a signature text that can be compared. For a single file it builds the command that runs or
 * tests it, quoted for the shell the caller names: the path is normalised, checked as relative,
 * matched to a known extension and only then quoted. A text search completes the set. Its
 * functions keep no state beyond constant tables and patterns.
 */
#include "core/projetos/observacao_ide.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Entries are lower case without the dot, the form _extensao returns; a new one also needs a
// branch in comandoContextualDoArquivo, or its command would lack a program.
const QSet<QString> &executaveis() {
  static const QSet<QString> s = {QStringLiteral("dart"), QStringLiteral("py"),   QStringLiteral("js"),
                                  QStringLiteral("mjs"),  QStringLiteral("cjs"),  QStringLiteral("sh"),
                                  QStringLiteral("bash"), QStringLiteral("zsh"),  QStringLiteral("ps1"),
                                  QStringLiteral("rb"),   QStringLiteral("php"),  QStringLiteral("go"),
                                  QStringLiteral("java")};
  return s;
}

QString comBarras(const QString &c) { return QString(c).replace(QLatin1Char('\\'), QLatin1Char('/')); }

// One word of the shell: POSIX single quotes (a quote inside closes, is
// given in double quotes, and reopens); for cmd, double quotes with every
// "%" doubled, since a batch file expands variables even inside quotes.
std::optional<QString> citar(const QString &c, ShellDasTarefas shell) {
  // it's becomes 'it'"'"'s', which the shell joins back into one word.
  if (shell == ShellDasTarefas::posix)
    return QLatin1Char('\'') + QString(c).replace(QLatin1Char('\''), QStringLiteral("'\"'\"'")) + QLatin1Char('\'');
  // A double quote would end the quoted word and a control character such as a line break could
  // end the command, so cmd gets no command for such a name.
  for (QChar ch : c)
    if (ch == u'"' || ch.unicode() < 0x20) return std::nullopt;
  // 100%.py becomes "100%%.py".
  return QLatin1Char('"') + QString(c).replace(QLatin1Char('%'), QStringLiteral("%%")) + QLatin1Char('"');
}

} // namespace

QString nomeDe(TipoMudancaObservada tipo) {
  switch (tipo) {
  case TipoMudancaObservada::adicionada: return QStringLiteral("adicionada");
  case TipoMudancaObservada::removida: return QStringLiteral("removida");
  // Leaves the switch for the shared return, so a value outside the enumeration also reads as
  // modified.
  case TipoMudancaObservada::modificada: break;
  }
  return QStringLiteral("modificada");
}

// The search runs backwards and needs all three: this conversation, the assistant role and a
// record. A newer answer without a record therefore does not hide an older one that has it.
std::optional<ExecucaoDaTarefa> execucaoObservadaDaConversa(const QList<Message> &mensagens, const QString &conversaId) {
  for (auto m = mensagens.crbegin(); m != mensagens.crend(); ++m)
    if (m->conversationId == conversaId && m->role == u"assistant" && m->execucao) return m->execucao;
  return std::nullopt;
}

QList<MudancaObservada> mudancasObservadasDaConversa(const QList<Message> &mensagens, const QString &conversaId) {
  const std::optional<ExecucaoDaTarefa> e = execucaoObservadaDaConversa(mensagens, conversaId);
  QList<MudancaObservada> r;
  if (!e) return r;
  QSet<QString> vistos;
  for (const QString &linha : e->mudancasNaArea) {
    const QStringList partes = linha.split(QLatin1Char('\t'));
    // Exactly a kind and a path are expected, so a rename-like line with two paths is dropped.
    if (partes.size() != 2) continue;
    // Converting before the check and the repeat test makes "a\b.py" and "a/b.py" the same entry.
    const QString caminho = comBarras(partes[1]).trimmed();
    if (!_relativoSeguro(caminho)) continue;
    // The path is claimed before its kind is read: a later line for it is
    // skipped even when this one is dropped.
    if (vistos.contains(caminho)) continue;
    // With "A\ta.py" followed by "D\ta.py" only the addition is listed: the first line for a path
    // wins.
    vistos.insert(caminho);
    const QString tipo = partes[0].trimmed().toUpper();
    if (tipo == u"A") r << MudancaObservada{caminho, TipoMudancaObservada::adicionada};
    else if (tipo == u"M") r << MudancaObservada{caminho, TipoMudancaObservada::modificada};
    else if (tipo == u"D") r << MudancaObservada{caminho, TipoMudancaObservada::removida};
  }
  return r;
}

// The promotion state comes first, then the changes in record order: state "x" with a.py added and
// b.py removed gives "x|adicionada:a.py|removida:b.py". Reordered changes give a different text.
// No record and a record with neither state nor changes both give "|".
QString assinaturaDaObservacao(const QList<Message> &mensagens, const QString &conversaId) {
  const std::optional<ExecucaoDaTarefa> e = execucaoObservadaDaConversa(mensagens, conversaId);
  QStringList mudancas;
  for (const MudancaObservada &m : mudancasObservadasDaConversa(mensagens, conversaId))
    mudancas << nomeDe(m.tipo) + QLatin1Char(':') + m.caminho;
  return (e ? e->estadoDaPromocao : QString()) + QLatin1Char('|') + mudancas.join(QLatin1Char('|'));
}

// The pattern and the split know only "/", so a path must have its backslashes converted before it
// comes here. Splitting makes a doubled or trailing slash show up as an empty part, which is
// refused along with "..".
bool _relativoSeguro(const QString &caminho) {
  static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:/"));
  if (caminho.isEmpty() || caminho.startsWith(QLatin1Char('/')) || caminho.contains(QChar(0)) ||
      drive.match(caminho).hasMatch())
    return false;
  for (const QString &parte : caminho.split(QLatin1Char('/')))
    if (parte.isEmpty() || parte == u"..") return false;
  return true;
}

QString _extensao(const QString &caminho) {
  const QString c = comBarras(caminho);
  // When there is no slash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole name.
  const QString nome = c.mid(c.lastIndexOf(QLatin1Char('/')) + 1);
  const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
  // Taking the dot from the name alone keeps a folder such as "v1.2/run" from lending its dot to a
  // file without extension.
  return ponto < 0 ? QString() : nome.mid(ponto + 1).toLower();
}

bool arquivoExecutavelNoVexora(const QString &caminho) { return executaveis().contains(_extensao(caminho)); }

// Only the file name counts, so "test_data/a.py" is not a test while "data/test_a.py" is. The name
// must also have a runnable extension: "test_a.txt" is refused.
bool arquivoDeTesteNoVexora(const QString &caminho) {
  const QString c = comBarras(caminho);
  const QString nome = c.mid(c.lastIndexOf(QLatin1Char('/')) + 1).toLower();
  if (!arquivoExecutavelNoVexora(nome)) return false;
  return nome.contains(u"_test.") || nome.contains(u".test.") || nome.contains(u"_spec.") ||
         nome.contains(u".spec.") || nome.startsWith(u"test_");
}

ShellDasTarefas shellDasTarefasDestaPlataforma() {
#ifdef Q_OS_WIN
  return ShellDasTarefas::cmd;
#else
  return ShellDasTarefas::posix;
#endif
}

std::optional<QString> comandoContextualDoArquivo(const QString &caminho, bool teste, ShellDasTarefas shell) {
  // Trimming comes after the slash conversion and before the checks, so the text that is checked
  // is the text that gets quoted.
  QString c = comBarras(caminho).trimmed();
  if (!_relativoSeguro(c) || !arquivoExecutavelNoVexora(c)) return std::nullopt;
  if (teste && !arquivoDeTesteNoVexora(c)) return std::nullopt;
  // A name that begins with "-" would be read as an option.
  if (c.startsWith(QLatin1Char('-'))) c.prepend(QStringLiteral("./"));
  // Quoting follows the "./" step so that the prefix lands inside the quotes; "-x.py" ends up as
  // python './-x.py' on POSIX.
  const std::optional<QString> citado = citar(c, shell);
  if (!citado) return std::nullopt;
  // Read from the unquoted path, since the closing quote would otherwise become part of the
  // extension.
  const QString ext = _extensao(c);
  QString programa;
  if (ext == u"dart") programa = teste ? QStringLiteral("dart test ") : QStringLiteral("dart run ");
  else if (ext == u"py") programa = teste ? QStringLiteral("python -m pytest ") : QStringLiteral("python ");
  else if (ext == u"js" || ext == u"mjs" || ext == u"cjs") programa = teste ? QStringLiteral("node --test ") : QStringLiteral("node ");
  else if (ext == u"sh" || ext == u"bash" || ext == u"zsh") programa = QStringLiteral("bash ");
  // PowerShell is "powershell.exe" on Windows and "pwsh" elsewhere.
  else if (ext == u"ps1")
    programa = shell == ShellDasTarefas::cmd ? QStringLiteral("powershell.exe -NoProfile -File ")
                                             : QStringLiteral("pwsh -NoProfile -File ");
  else if (ext == u"rb") programa = QStringLiteral("ruby ");
  else if (ext == u"php") programa = QStringLiteral("php ");
  else if (ext == u"go") programa = teste ? QStringLiteral("go test ") : QStringLiteral("go run ");
  else if (ext == u"java") programa = QStringLiteral("java ");
  // Each program text ends in a space, which separates it from the quoted path.
  return programa + *citado;
}

QList<qsizetype> ocorrenciasNoTexto(const QString &texto, const QString &termo) {
  // Qt's case-insensitive search folds letter by letter, keeping lengths,
  // so offsets and lengths hold in the text itself (lower-casing the whole
  // text would shift them after a letter such as "İ").
  const QString agulha = termo.trimmed();
  QList<qsizetype> r;
  if (agulha.isEmpty()) return r;
  qsizetype de = 0;
  // The bound is the last place where the term still fits; it is negative for a term longer than
  // the text, which skips the loop.
  while (de <= texto.size() - agulha.size()) {
    const qsizetype i = texto.indexOf(agulha, de, Qt::CaseInsensitive);
    if (i < 0) break;
    r << i;
    // Resumes after the whole match, so "aa" in "aaa" is reported once, at 0.
    de = i + agulha.size();
  }
  return r;
}
