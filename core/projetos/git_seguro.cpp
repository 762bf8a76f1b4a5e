/*
 * Runs git with command-line settings that override the ones through which a repository's
 * configuration can name programs to run. Fixed overrides cover the keys known beforehand. Filters
 * and remotes carry names chosen by the repository, so a first git call lists them and its output
 * becomes further overrides for the second call, the real one. Both calls go through the same
 * runner, and the caller's leading options are kept in both so that they look at the same
 * repository.
 */
#include "core/projetos/git_seguro.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QTemporaryDir>

namespace {

// An empty folder of the program's own, for hooks: nobody else writes there.
// Should it fail, a path beneath the program's file, which cannot exist.
const QString &pastaSemGanchos() {
  // Both statics are set up once, on first use. The folder object is static too because its
  // destructor deletes the folder, which has to last as long as git may be started.
  static const QString p = []() -> QString {
    static QTemporaryDir d(QDir::tempPath() + QStringLiteral("/vexora-sem-ganchos-XXXXXX"));
    if (d.isValid()) return d.path();
    return QCoreApplication::applicationFilePath() + QStringLiteral("/sem-ganchos");
  }();
  return p;
}

// Leading options of git that take the next argument as their value.
bool tomaValor(const QString &a) {
  static const QSet<QString> com{QStringLiteral("-C"),          QStringLiteral("-c"),
                                 QStringLiteral("--git-dir"),   QStringLiteral("--work-tree"),
                                 QStringLiteral("--namespace"), QStringLiteral("--config-env"),
                                 QStringLiteral("--super-prefix")};
  return com.contains(a);
}

// Where the subcommand is; the size when there is none.
qsizetype inicioDoSubcomando(const QStringList &a) {
  qsizetype i = 0;
  while (i < a.size() && a.at(i).startsWith(QLatin1Char('-'))) i += tomaValor(a.at(i)) ? 2 : 1;
  // For "-C", "/p", "log" this gives 2. A lone "-C" at the end would step past the list, hence the
  // cap at its size. The "--git-dir=x" form is a single argument and takes one step.
  return std::min(i, a.size());
}

// Values given with "-c" take precedence over those in the configuration files, which is what
// makes these overrides work.
void opcao(QStringList &l, const QString &chave, const QString &valor) {
  l << QStringLiteral("-c") << chave + QLatin1Char('=') + valor;
}

} // namespace

namespace git_seguro {

QStringList opcoesNeutras() {
  const QString vazia = pastaSemGanchos();
  // A name inside the empty folder, so that no program is found under it when git wants to check a
  // signature.
  const QString semPrograma = vazia + QStringLiteral("/sem-programa");
  QStringList l;
  opcao(l, QStringLiteral("core.fsmonitor"), QStringLiteral("false"));
  opcao(l, QStringLiteral("core.hooksPath"), vazia);
  opcao(l, QStringLiteral("core.pager"), QStringLiteral("cat"));
  // The plain ssh of the system, so that a fetch still reaches its remote.
  opcao(l, QStringLiteral("core.sshCommand"), QStringLiteral("ssh"));
  opcao(l, QStringLiteral("core.askPass"), QString());
  opcao(l, QStringLiteral("credential.helper"), QString());
  opcao(l, QStringLiteral("diff.external"), QString());
  for (const char *k : {"gpg.program", "gpg.openpgp.program", "gpg.ssh.program", "gpg.x509.program"})
    opcao(l, QString::fromLatin1(k), semPrograma);
  opcao(l, QStringLiteral("log.showSignature"), QStringLiteral("false"));
  opcao(l, QStringLiteral("protocol.ext.allow"), QStringLiteral("never"));
  // A submodule's own configuration is not in the query below: Git is not
  // sent into its working tree.
  opcao(l, QStringLiteral("submodule.recurse"), QStringLiteral("false"));
  opcao(l, QStringLiteral("diff.ignoreSubmodules"), QStringLiteral("dirty"));
  return l;
}

QStringList consultaDosComandos() {
  // Prints one "scope, tab, key" line per match, without values, which is the form that
  // comandosNeutros parses.
  return {QStringLiteral("config"), QStringLiteral("--show-scope"), QStringLiteral("--name-only"),
          QStringLiteral("--get-regexp"),
          QStringLiteral("^(filter\\..*\\.(clean|smudge|process)|remote\\..*\\.uploadpack)$")};
}

// Turns the query's output into overrides for the filters and remotes named by the repository.
// Empty output gives an empty list; no value at all means that a name cannot be overridden and git
// must not run.
std::optional<QStringList> comandosNeutros(const QString &consulta) {
  QStringList filtros, remotos;
  for (const QString &linha : consulta.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const qsizetype tab = linha.indexOf(QLatin1Char('\t'));
    const QString escopo = tab < 0 ? QString() : linha.left(tab);
    const QString chave = linha.mid(tab + 1).trimmed();
    // These scopes belong to the user, the machine or the command line and are kept. Lines without
    // a scope are treated like the repository's own.
    if (escopo == u"global" || escopo == u"system" || escopo == u"command") continue;
    const qsizetype ponto = chave.lastIndexOf(QLatin1Char('.'));
    const qsizetype primeiro = chave.indexOf(QLatin1Char('.'));
    if (ponto <= primeiro) continue;
    // The name lies between the first and the last dot and may hold dots itself:
    // "remote.a.b.uploadpack" gives "a.b".
    const QString nome = chave.mid(primeiro + 1, ponto - primeiro - 1);
    // "-c" ends the key at its first "=".
    if (nome.contains(QLatin1Char('='))) return std::nullopt;
    QStringList &lista = chave.startsWith(QLatin1String("filter.")) ? filtros : remotos;
    // A filter with both clean and smudge set appears twice in the output but needs its overrides
    // once, since all three commands are covered below.
    if (!lista.contains(nome)) lista << nome;
  }
  QStringList l;
  for (const QString &f : filtros) {
    const QString base = QStringLiteral("filter.") + f;
    for (const char *v : {".clean", ".smudge", ".process"}) opcao(l, base + QLatin1String(v), QString());
    // A required filter that does nothing would make git fail; without the requirement the content
    // passes through unchanged.
    opcao(l, base + QStringLiteral(".required"), QStringLiteral("false"));
  }
  for (const QString &r : remotos)
    opcao(l, QStringLiteral("remote.") + r + QStringLiteral(".uploadpack"), QStringLiteral("git-upload-pack"));
  return l;
}

QStringList argumentosNeutros(const QStringList &argumentos, const QStringList &comandos) {
  const qsizetype i = inicioDoSubcomando(argumentos);
  // The overrides follow the caller's leading options, since the last "-c" for a single-valued key
  // wins, and precede the subcommand, where git still accepts them.
  QStringList l = argumentos.mid(0, i) + opcoesNeutras() + comandos;
  if (i >= argumentos.size()) return l;
  const QString sub = argumentos.at(i);
  l << sub;
  static const QSet<QString> mostramMudancas{
      QStringLiteral("diff"),      QStringLiteral("diff-files"), QStringLiteral("diff-index"),
      QStringLiteral("diff-tree"), QStringLiteral("show"),       QStringLiteral("log"),
      QStringLiteral("whatchanged"), QStringLiteral("format-patch")};
  // These go right after the subcommand, because anything behind a "--" is read as a path: "diff",
  // "--", "a" becomes "diff", "--no-textconv", "--no-ext-diff", "--", "a".
  if (mostramMudancas.contains(sub)) l << QStringLiteral("--no-textconv") << QStringLiteral("--no-ext-diff");
  else if (sub == u"blame" || sub == u"annotate") l << QStringLiteral("--no-textconv");
  return l + argumentos.mid(i + 1);
}

QStringList argumentosDaConsulta(const QStringList &argumentos) {
  // Leading options such as "-C" stay, so that the query reads the configuration of the repository
  // the command will use.
  return argumentos.mid(0, inicioDoSubcomando(argumentos)) + consultaDosComandos();
}

QCoro::Task<SaidaCrua> rodarNeutro(RodarArgumentos rodar, QStringList argumentos) {
  const QStringList aConsulta = argumentosDaConsulta(argumentos);
  const SaidaCrua consulta = co_await rodar(aConsulta);
  // 1: the configuration names none of them.
  if (consulta.codigo != 0 && consulta.codigo != 1) co_return consulta;
  const std::optional<QStringList> comandos = comandosNeutros(QString::fromUtf8(consulta.saida));
  if (!comandos) {
    SaidaCrua recusa;
    // 128 is the code git itself uses for fatal errors, so callers can handle this refusal like
    // one of those.
    recusa.codigo = 128;
    recusa.erro = QByteArrayLiteral("A configuração deste repositório dá a um filtro ou remoto um nome com \"=\", "
                                    "que não consigo neutralizar; o Git não foi rodado.");
    co_return recusa;
  }
  const QStringList a = argumentosNeutros(argumentos, *comandos);
  const SaidaCrua r = co_await rodar(a);
  co_return r;
}

} // namespace git_seguro

QCoro::Task<SaidaCrua> rodarGit(QString pasta, QStringList argumentos, OpcoesDoGit opcoes) {
  // Here the arguments go through unchanged, in a single process and with the repository's
  // configuration in force. Otherwise git is started up to twice.
  if (opcoes.comConfiguracaoDoRepositorio) {
    const SaidaCrua r = co_await rodarProcesso(opcoes.programa, argumentos, pasta, opcoes.processo);
    co_return r;
  }
  const QString programa = opcoes.programa;
  const OpcoesDoProcesso processo = opcoes.processo;
  // Called once for the query and once for the command, so it captures copies and moves only its
  // own argument list.
  const git_seguro::RodarArgumentos rodar = [programa, pasta, processo](QStringList a) {
    return rodarProcesso(programa, std::move(a), pasta, processo);
  };
  const SaidaCrua r = co_await git_seguro::rodarNeutro(rodar, argumentos);
  co_return r;
}
