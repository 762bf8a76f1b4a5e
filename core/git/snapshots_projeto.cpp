/*
 * Records checkpoints of a project through Git plumbing commands, here or on a server. The local
 * path runs the steps one process at a time and then writes a JSON record beside the other
 * snapshots; the remote path sends the same steps as one shell script and reads its one-line
 * answer. Both take their identifier from _id() and mark folders without Git in _semGit, which
 * semDesfazerDeComando consults afterwards. A failed step is thrown to the caller, so it stays
 * distinct from the empty result that means no snapshot was made.
 */
#include "core/git/snapshots_projeto.h"

#include "core/projetos/falhas.h"
#include "core/projetos/git_seguro.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/arquivos/log_local.h"
#include "data/base/json.h"
#include "data/base/pastas.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString agoraIso() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

QCoro::Task<void> registrar(Json dados) {
  const QString evento = QStringLiteral("snapshot_projeto");
  const QString nivel = QStringLiteral("info");
  co_await LogLocal::instance().registrar(evento, nivel, std::move(dados));
}

// One step of the snapshot: its trimmed output, or its error as the failure.
QCoro::Task<QString> passo(QString git, QStringList args, OpcoesDoProcesso o) {
  OpcoesDoGit g;
  g.processo = std::move(o);
  g.programa = std::move(git);
  // The folder argument stays empty because the callers put "-C" and the repository root at the
  // front of the arguments.
  const SaidaCrua r = co_await rodarGit(QString(), args, g);
  if (r.codigo != 0) throw Falha(QString::fromUtf8(r.erro).trimmed());
  // Trimming matters beyond looks: the hashes from write-tree and commit-tree end in a newline and
  // become arguments of the next step.
  co_return QString::fromUtf8(r.saida).trimmed();
}

} // namespace

// The object is never destroyed, so code that still runs while the program exits can use it.
SnapshotsProjeto &SnapshotsProjeto::instance() {
  static SnapshotsProjeto *s = new SnapshotsProjeto;
  return *s;
}

QString SnapshotsProjeto::_id() {
  const QDateTime agora = QDateTime::currentDateTimeUtc();
  // Two snapshots in one microsecond still get two identifiers.
  static qint64 ultimo = 0;
  qint64 micros = agora.toMSecsSinceEpoch() * 1000;
  // The clock gives milliseconds, so the product is a multiple of 1000: two calls in millisecond 5
  // get 5000 and 5001. The number also keeps rising if the clock is set back.
  if (micros <= ultimo) micros = ultimo + 1;
  ultimo = micros;
  QString id = agora.toString(Qt::ISODateWithMs) + QLatin1Char('-') +
               QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') + QString::number(micros);
  // The identifier becomes part of a file name, a Git reference and a quoted shell string, so
  // colons, slashes and quotes must not survive: "03:04:05.678Z" becomes "03-04-05.678Z".
  static const QRegularExpression fora(QStringLiteral("[^A-Za-z0-9_.-]"));
  id.replace(fora, QStringLiteral("-"));
  return id;
}

// Holds both the temporary indexes and the JSON records. Without a support folder it falls back to
// a temporary one named after the process, so that two processes do not share it.
QString SnapshotsProjeto::_raiz() {
  QString base = Pastas::atuais().suporte;
  if (base.isEmpty())
    base = QDir::tempPath() + QStringLiteral("/vexora-snapshots-test-") + QString::number(QCoreApplication::applicationPid());
  const QString raiz = base + QStringLiteral("/project-snapshots");
  QDir().mkpath(raiz);
  return raiz;
}

// The lookup compares text exactly after the same trimming the two snapshot methods do before
// inserting. False also covers a folder that was not checked yet.
bool SnapshotsProjeto::semDesfazerDeComando(const QString &pasta) const {
  const QString p = pasta.trimmed();
  return !p.isEmpty() && _semGit.contains(p);
}

QCoro::Task<std::optional<SnapshotDoProjeto>> SnapshotsProjeto::antesDeComandoLocal(QString pasta) {
  pasta = pasta.trimmed();
  if (pasta.isEmpty()) co_return std::nullopt;
  if (!QFileInfo(pasta).isDir()) throw Falha(QStringLiteral("A pasta do projeto nao existe: ") + pasta);
  // An earlier mark is dropped first, since the folder may have become a repository meanwhile; it
  // is set again below if Git is still unusable.
  _semGit.remove(pasta);
  const QString git = programaGit;
  Json semGitNoLog = Json::object();
  semGitNoLog["tipo"] = "sem_git";
  semGitNoLog["projeto"] = json::u8(pasta);
  bool achouGit = false;
  SaidaCrua topo;
  QString raizGit, commitHead;
  try {
    const QStringList a{QStringLiteral("-C"), pasta, QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")};
    OpcoesDoGit o;
    o.programa = git;
    topo = co_await rodarGit(QString(), a, o);
  } catch (const FalhaDoProcesso &) {
    // A Git process that fails with FalhaDoProcesso here counts as a folder without Git, so the
    // person's command can still run.
    topo.codigo = -1;
  }
  if (topo.codigo == 0) {
    // From here on the repository's top is used, so for a project in a subfolder the snapshot
    // covers the whole repository.
    raizGit = QString::fromUtf8(topo.saida).trimmed();
    const QStringList aHead{QStringLiteral("-C"), raizGit, QStringLiteral("rev-parse"), QStringLiteral("HEAD")};
    OpcoesDoGit simples;
    simples.programa = git;
    const SaidaCrua head = co_await rodarGit(QString(), aHead, simples);
    // A repository without commits fails this test and is treated as having no Git, because
    // read-tree and the checkpoint's parent both need a HEAD.
    achouGit = head.codigo == 0;
    commitHead = QString::fromUtf8(head.saida).trimmed();
  }
  if (!achouGit) {
    // No Git: the folder is marked, and the command runs without undo.
    _semGit.insert(pasta);
    co_await registrar(semGitNoLog);
    co_return std::nullopt;
  }
  const QString id = _id();
  const QString raiz = _raiz();
  const QString indice = raiz + QStringLiteral("/index-") + id + QStringLiteral(".tmp");
  OpcoesDoProcesso o;
  // This variable sends read-tree and add to the temporary index. Without it, `add -A` would stage
  // everything in the person's own index.
  o.extras.insert(QStringLiteral("GIT_INDEX_FILE"), indice);
  // Author and committer are given explicitly so that commit-tree works even where no Git identity
  // is configured.
  for (const char *k : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"}) o.extras.insert(QString::fromLatin1(k), QStringLiteral("Vexora Checkpoint"));
  for (const char *k : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"}) o.extras.insert(QString::fromLatin1(k), QString::fromLatin1(kEmail));
  const QString referencia = QStringLiteral("refs/vexora/checkpoints/") + id;
  std::exception_ptr falha;
  try {
    const QStringList base{QStringLiteral("-C"), raizGit};
    // Starting from HEAD keeps tracked files that the ignore rules cover; from an empty index, the
    // next step would leave them out of the tree.
    const QStringList a1 = base + QStringList{QStringLiteral("read-tree"), QStringLiteral("HEAD")};
    co_await passo(git, a1, o);
    // Takes in edits, deletions and untracked files, but not untracked files that are ignored.
    const QStringList a2 = base + QStringList{QStringLiteral("add"), QStringLiteral("-A"), QStringLiteral("--"), QStringLiteral(".")};
    co_await passo(git, a2, o);
    const QStringList a3 = base + QStringList{QStringLiteral("write-tree")};
    const QString arvore = co_await passo(git, a3, o);
    // commit-tree only creates a commit object; it moves no branch and runs on the HEAD read above
    // as parent.
    const QStringList a4 = base + QStringList{QStringLiteral("commit-tree"), arvore, QStringLiteral("-p"), commitHead,
                                              QStringLiteral("-m"), QStringLiteral("Vexora checkpoint ") + id};
    const QString commit = co_await passo(git, a4, o);
    // The reference keeps the commit reachable, so Git's garbage collection does not prune it.
    const QStringList a5 = base + QStringList{QStringLiteral("update-ref"), referencia, commit};
    co_await passo(git, a5, o);
    Json m = Json::object();
    m["id"] = json::u8(id);
    m["criado_em"] = json::u8(agoraIso());
    m["tipo"] = "git";
    m["projeto"] = json::u8(raizGit);
    m["referencia"] = json::u8(referencia);
    m["commit"] = json::u8(commit);
    // Written after update-ref, so a record appears only once its reference has been created.
    co_await ArquivoAtomico::gravarBytes(raiz + QLatin1Char('/') + id + QStringLiteral(".json"),
                                         QByteArray::fromStdString(json::texto(m)));
    Json d = Json::object();
    d["tipo"] = "git";
    d["id"] = json::u8(id);
    co_await registrar(d);
  } catch (...) {
    falha = std::current_exception();
  }
  // The failure was stored rather than left to propagate so that the temporary index is removed on
  // both paths before it is thrown again.
  QFile::remove(indice);
  if (falha) std::rethrow_exception(falha);
  co_return SnapshotDoProjeto{id};
}

// `id` goes into the script without escaping and must therefore come from _id(), whose characters
// need none inside single quotes.
QString SnapshotsProjeto::_scriptRemoto(const QString &pasta, const QString &id) {
  QString p = pasta;
  // Closes the quoted string, adds a quote in double quotes and opens it again, so /srv/d'or is
  // written '/srv/d'"'"'or'.
  p.replace(QLatin1Char('\''), QStringLiteral("'\"'\"'"));
  const QString l = QStringLiteral("\n");
  // With `set -eu` a failing step ends the script with a nonzero code, which the caller reports,
  // and the trap removes the temporary index on that path too. A folder without Git is no failure:
  // it exits 0 and answers sem_git.
  return QStringLiteral("set -eu") + l + QStringLiteral("root='") + p + QStringLiteral("'") + l + QStringLiteral("id='") + id +
         QStringLiteral("'") + l +
         QStringLiteral("if git -C \"$root\" rev-parse --is-inside-work-tree >/dev/null 2>&1; then") + l +
         QStringLiteral("  idx=$(mktemp)") + l + QStringLiteral("  trap 'rm -f \"$idx\"' EXIT") + l +
         QStringLiteral("  export GIT_INDEX_FILE=\"$idx\"") + l + QStringLiteral("  git -C \"$root\" read-tree HEAD") + l +
         QStringLiteral("  git -C \"$root\" add -A -- .") + l + QStringLiteral("  tree=$(git -C \"$root\" write-tree)") + l +
         QStringLiteral("  head=$(git -C \"$root\" rev-parse HEAD)") + l + QStringLiteral("  commit=$(printf '%s") + l +
         QStringLiteral("' \"Vexora checkpoint $id\" | git -C \"$root\" -c user.name='Vexora Checkpoint' -c user.email='") +
         QString::fromLatin1(kEmail) + QStringLiteral("' commit-tree \"$tree\" -p \"$head\")") + l +
         QStringLiteral("  git -C \"$root\" update-ref \"refs/vexora/checkpoints/$id\" \"$commit\"") + l +
         QStringLiteral("  printf 'git:%s") + l + QStringLiteral("' \"refs/vexora/checkpoints/$id\"") + l +
         QStringLiteral("else") + l + QStringLiteral("  printf 'sem_git:%s") + l + QStringLiteral("' \"$root\"") + l +
         QStringLiteral("fi") + l;
}

// Without a runner or a path there is nothing to do, and the empty result is returned without
// marking the folder.
QCoro::Task<std::optional<SnapshotDoProjeto>> SnapshotsProjeto::antesDeComandoRemoto(ExecutarNoServidor executar,
                                                                                    QString pasta) {
  pasta = pasta.trimmed();
  if (!executar || pasta.isEmpty()) co_return std::nullopt;
  const QString id = _id();
  const ResultadoDoProcesso r = co_await executar(_scriptRemoto(pasta, id));
  if (r.codigo != 0) throw Falha(QStringLiteral("Nao consegui proteger o projeto remoto: ") + r.erro.trimmed());
  const QString saida = r.saida.trimmed();
  // Only the first colon separates, so "sem_git:/srv/a:b" still yields the whole path /srv/a:b.
  const qsizetype doisPontos = saida.indexOf(QLatin1Char(':'));
  const QString antes = doisPontos < 0 ? saida : saida.left(doisPontos);
  // The identifier was chosen before the script ran, so the reference printed after "git:" need
  // not be parsed.
  if (antes != u"sem_git") co_return SnapshotDoProjeto{id};
  _semGit.insert(pasta);
  Json d = Json::object();
  d["tipo"] = "sem_git";
  d["id"] = json::u8(id);
  d["projeto"] = json::u8(doisPontos < 0 ? QString() : saida.mid(doisPontos + 1));
  co_await registrar(d);
  co_return std::nullopt;
}
