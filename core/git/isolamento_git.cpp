/*
 * Gives a task its own folder to work in, so the real project changes only when the result is
 * applied. IsolamentoGit::preparar makes a detached git worktree when the project folder is the
 * top of a clean repository, and a copy of the files otherwise. Either kind of area lists its
 * changes with inspecionar and carries them back with aplicar, which first looks for changes in
 * the real project and clears the area away after success. The worktree measures changes from its
 * base commit, the copy from a snapshot commit or from the digests taken while copying. Areas left
 * on disk are found by folder name plus git link or marker file, and old unchanged ones are
 * removed.
 */
#include "core/git/isolamento_git.h"

#include "core/projetos/falhas.h"
#include "core/projetos/git_seguro.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/base/pastas.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent>
#include <algorithm>

namespace {

// 768 * 1024 * 1024 bytes. The error text in copiarProjeto spells out both limits, so the text and
// the constants have to change together.
constexpr qint64 kTetoBytes = 805306368;
constexpr int kTetoArquivos = 30000;

// The clock is read in milliseconds and scaled, so the last three digits are zeros and two calls
// within one millisecond return the same text.
QString agoraMicros() { return QString::number(QDateTime::currentMSecsSinceEpoch() * 1000); }

bool soBrancos(const QString &t) { return t.trimmed().isEmpty(); }

// The option keeps git from escaping non-ASCII bytes in the paths it prints. It goes in front
// because git accepts "-c" only before the subcommand.
QStringList comGit(QStringList a) { return QStringList{QStringLiteral("-c"), QStringLiteral("core.quotePath=false")} + a; }

// A run whose raw output matters (a patch, a "-z" listing).
QCoro::Task<std::optional<SaidaCrua>> gitCru(QString pasta, QStringList argumentos, QByteArray entrada = {}) {
  OpcoesDoProcesso o;
  o.limiteMs = 0;
  o.entrada = entrada;
  OpcoesDoGit g;
  g.processo = o;
  // Read on every run, so a program name set through programaGit() takes effect from the next
  // command.
  g.programa = IsolamentoGit::programaGit();
  const QStringList a = comGit(argumentos);
  try {
    const SaidaCrua r = co_await rodarGit(pasta, a, g);
    co_return r;
  } catch (const FalhaDoProcesso &) {
    // No value means the process itself failed. A git that ran and exited with an error still
    // returns its result, so callers test both the optional and codigo.
    co_return std::nullopt;
  }
}

// cleanPath works on the text alone: it folds "." and ".." but resolves no links, which is why
// aplicar also asks alvoSeguro.
QString juntar(const QString &pasta, const QString &relativo) { return QDir::cleanPath(pasta + QLatin1Char('/') + relativo); }

bool existe(const QString &caminho) {
  // exists() follows links and is false for a link whose target is gone; the second test still
  // counts that link as occupying the name.
  const QFileInfo i(caminho);
  return i.exists() || i.isSymLink();
}

// The real target of a change must stay inside the project and the folder
// fence: a folder the turn made in the copy may be a link in the project.
bool alvoSeguro(const QString &raizReal, const QString &alvo) {
  // The target's folders may not exist yet, so the search climbs to the nearest one that does.
  // With only /p/a on disk, /p/a/b/c.txt is judged by /p/a.
  QString pai = QFileInfo(alvo).absolutePath();
  while (!QFileInfo::exists(pai)) {
    const QString acima = QFileInfo(pai).absolutePath();
    // At the filesystem root the parent is the folder itself; without this exit the loop would
    // never end.
    if (acima == pai) return false;
    pai = acima;
  }
  const QString resolvido = QFileInfo(pai).canonicalFilePath();
  const QString raiz = QFileInfo(raizReal).canonicalFilePath();
  // The slash added to the prefix stops a sibling from passing: /proj2/x starts with /proj but not
  // with /proj/.
  if (raiz.isEmpty() || (resolvido != raiz && !resolvido.startsWith(raiz + QLatin1Char('/')))) return false;
  // The parent may be inside while the target itself is a link leading out, so its destination is
  // checked as well.
  if (QFileInfo(alvo).isSymLink()) {
    const QString destino = QFileInfo(alvo).canonicalFilePath();
    if (!destino.isEmpty() && destino != raiz && !destino.startsWith(raiz + QLatin1Char('/'))) return false;
  }
  // The fence is an optional hook; when none is set, the root test above decides alone. It
  // receives the resolved folder, so a link on the way can't hide the real place.
  const auto &cerca = ganchosDePermissoes().dentroDaCerca;
  return !cerca || cerca(resolvido + QLatin1Char('/') + QFileInfo(alvo).fileName());
}

// The temporary file takes the real one's place (over an existing file on
// every platform).
void substituir(const QString &temporario, const QString &alvo) {
  try {
    ArquivoAtomico::substituirAgora(temporario, alvo);
  } catch (const std::exception &e) {
    // Removes the temporary file on failure, so it doesn't stay behind in the project next to the
    // target.
    QFile::remove(temporario);
    throw Falha(QStringLiteral("não consegui substituir ") + alvo + QStringLiteral(": ") + QString::fromUtf8(e.what()));
  }
}

// Builds the whole copy under a temporary name in the target's folder and swaps it in last, so a
// copy that fails midway leaves the existing target as it was.
void copiarSobre(const QString &origem, const QString &alvo, const QString &sufixo) {
  QDir().mkpath(QFileInfo(alvo).absolutePath());
  const QString temporario = alvo + sufixo + agoraMicros() + QStringLiteral(".tmp");
  // QFile::copy refuses to overwrite, so a leftover with the same name has to go first.
  QFile::remove(temporario);
  if (!QFile::copy(origem, temporario))
    throw Falha(QStringLiteral("não consegui copiar ") + origem + QStringLiteral(" para ") + temporario);
  QFile::setPermissions(temporario, QFile::permissions(origem));
  substituir(temporario, alvo);
}

// One read of the project's file serves the copy and its digest; the folder
// the copy goes into already exists (the walk makes it first).
QString copiarComDigesto(const QString &origem, const QString &alvo) {
  // An empty string signals failure. It can't be mistaken for a digest, since even an empty file
  // yields 64 hex digits.
  QFile de(origem);
  QFile para(alvo);
  if (!de.open(QIODevice::ReadOnly) || !para.open(QIODevice::WriteOnly)) return QString();
  QCryptographicHash h(QCryptographicHash::Sha256);
  QByteArray bloco;
  while (!de.atEnd()) {
    // Blocks of 1 MiB keep memory use flat for large files.
    bloco = de.read(1 << 20);
    // An empty block alone doesn't prove a failure, so the device's error state is consulted too.
    if (bloco.isEmpty() && de.error() != QFileDevice::NoError) return QString();
    h.addData(bloco);
    if (para.write(bloco) != bloco.size()) return QString();
  }
  para.close();
  para.setPermissions(de.permissions());
  return QString::fromLatin1(h.result().toHex());
}

struct CopiaFeita {
  // Relative path and SHA-256 in hex for each file copied. It becomes hashesIniciais, the
  // reference for later comparisons.
  QList<std::pair<QString, QString>> hashes;
  // Text of the notes file at copy time, the common base for _mesclarNotasVexora; it has no value
  // when no notes were read.
  std::optional<QString> notas;
  // When not empty, the copy stopped early and the area is incomplete; preparar turns the text
  // into a Falha and deletes the folder.
  QString erro;
};

// The copy of a project, off the UI thread.
CopiaFeita copiarProjeto(const QString &pasta, const QString &area) {
  CopiaFeita r;
  qint64 bytes = 0;
  int arquivos = 0;
  // Folders still to visit, as paths relative to the project; the empty string stands for the
  // project folder itself.
  QStringList pendentes{QString()};
  const QDir raiz(pasta);
  while (!pendentes.isEmpty()) {
    const QString rel = pendentes.takeFirst();
    const QDir d(rel.isEmpty() ? pasta : juntar(pasta, rel));
    const QFileInfoList itens =
        d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &i : itens) {
      const QString relativo = rel.isEmpty() ? i.fileName() : rel + QLatin1Char('/') + i.fileName();
      if (AreaIsoladaCopia::_ignorar(relativo)) continue;
      // Links are neither copied nor followed, so the walk can't loop or wander out of the
      // project.
      if (i.isSymLink()) continue;
      if (i.isDir()) {
        // The folder is made before it is queued, because copiarComDigesto doesn't create parents.
        // The top folder already exists, made by preparar.
        QDir().mkpath(juntar(area, relativo));
        pendentes << relativo;
        continue;
      }
      if (!i.isFile()) continue;
      bytes += i.size();
      ++arquivos;
      // Tested before the copy, so the file that crosses a limit is never written. File number
      // 30000 still passes; number 30001 stops the walk.
      if (bytes > kTetoBytes || arquivos > kTetoArquivos) {
        r.erro = QStringLiteral("Projeto sem Git ultrapassa o teto seguro da área isolada (768 MB ou 30 mil arquivos). "
                                "Inicialize um repositório Git para usar worktree sem duplicar o projeto inteiro.");
        return r;
      }
      const QString alvo = juntar(area, relativo);
      const QString hash = copiarComDigesto(i.filePath(), alvo);
      if (hash.isEmpty()) {
        r.erro = QStringLiteral("Não consegui copiar ") + i.filePath();
        return r;
      }
      r.hashes.append({relativo, hash});
      // The digest can only tell that the notes changed. Merging needs their original text, so
      // that is kept as well.
      if (AreaIsoladaCopia::_ehNotasVexora(relativo)) {
        QFile f(i.filePath());
        if (f.open(QIODevice::ReadOnly)) r.notas = QString::fromUtf8(f.readAll());
      }
    }
  }
  (void)raiz;
  return r;
}

// Every file of a folder by its digest, with the skip rule.
QList<std::pair<QString, QString>> digestosDe(const QString &pasta) {
  // Uses the same walk and skip rules as copiarProjeto; if the two differed, files would show up
  // as added or deleted without anyone touching them.
  QList<std::pair<QString, QString>> r;
  QStringList pendentes{QString()};
  while (!pendentes.isEmpty()) {
    const QString rel = pendentes.takeFirst();
    const QDir d(rel.isEmpty() ? pasta : juntar(pasta, rel));
    for (const QFileInfo &i : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
      const QString relativo = rel.isEmpty() ? i.fileName() : rel + QLatin1Char('/') + i.fileName();
      if (AreaIsoladaCopia::_ignorar(relativo) || i.isSymLink()) continue;
      if (i.isDir()) pendentes << relativo;
      else if (i.isFile()) r.append({relativo, AreaIsoladaCopia::_hash(i.filePath())});
    }
  }
  return r;
}

// The first recorded file of the real project that is missing or changed.
std::optional<QString> primeiroMudado(const QString &raizReal, const QList<std::pair<QString, QString>> &hashes) {
  // Looks only at files recorded at copy time. A file added to the real project since then isn't
  // reported here; inspecionar and aplicar check for it where a new file of the task would land on
  // it.
  for (const auto &[rel, hash] : hashes) {
    // The notes may change on both sides, because aplicar merges them instead of overwriting them.
    if (AreaIsoladaCopia::_ehNotasVexora(rel)) continue;
    const QString real = juntar(raizReal, rel);
    // A file that is gone, replaced by a folder or unreadable counts as changed too, since _hash
    // then gives an empty text.
    if (!QFileInfo(real).isFile() || AreaIsoladaCopia::_hash(real) != hash) return rel;
  }
  return std::nullopt;
}

} // namespace

// Reads alternating status and path fields ended by NUL. "M\0a.txt\0A\0b.txt\0" splits into five
// parts, the last one empty, and gives (M, a.txt) and (A, b.txt). The pairing relies on
// --no-renames, as a rename record would carry two paths.
QList<std::pair<QString, QString>> listaNomeStatusZ(const QByteArray &saida) {
  QList<std::pair<QString, QString>> r;
  const QList<QByteArray> campos = saida.split('\0');
  for (qsizetype i = 0; i + 1 < campos.size(); i += 2) {
    const QString status = QString::fromUtf8(campos[i]).trimmed();
    const QString caminho = QString::fromUtf8(campos[i + 1]);
    if (status.isEmpty() || caminho.isEmpty()) break;
    r.append({status, caminho});
  }
  return r;
}

// ---------------------------------------------------------------- areas

QString AreaIsoladaDeTarefa::rotulo() const { return QFileInfo(caminho).fileName(); }

// Starts from the full real project and replaces only the path, with apelido cleared, so the
// remaining fields stay as they were.
Projeto AreaIsoladaDeTarefa::projeto() const {
  Projeto p = projetoReal;
  p.caminho = caminho;
  p.apelido.clear();
  return p;
}

// Rewrites paths in a text so they point to the real project: with the area /areas/x and the
// project /proj, "/areas/x/src/a.cpp" becomes "/proj/src/a.cpp". An empty caminho is refused
// because replacing an empty string would insert raizReal between all the characters.
QString AreaIsoladaDeTarefa::noProjetoReal(const QString &texto) const {
  if (texto.isEmpty() || caminho.isEmpty()) return texto;
  QString t = texto;
  t.replace(caminho, raizReal);
  return t;
}

// Without validarDestino, podeAplicar is true once the new files have been registered. With it,
// the real project must also be clean and the patch must pass a trial run; a refusal carries its
// reason in motivo.
QCoro::Task<InspecaoDaAreaIsolada> AreaIsoladaGit::inspecionar(bool validarDestino) {
  InspecaoDaAreaIsolada r;
  // "-N" registers new files in the index without their content. Plain git diff leaves untracked
  // files out, so without this step they would be missing from the list and the patch.
  const QStringList aAdd{QStringLiteral("add"), QStringLiteral("-N"), QStringLiteral(".")};
  const _GitResult add = co_await IsolamentoGit::_git(caminho, aAdd);
  if (!add.ok) {
    r.motivo = QStringLiteral("Não foi possível preparar a comparação da área isolada.");
    co_return r;
  }
  // Compares the working files with the base commit, not with HEAD, so commits made inside the
  // area count as changes too.
  const QStringList aDiff{QStringLiteral("diff"), QStringLiteral("--name-status"), QStringLiteral("--no-renames"),
                          QStringLiteral("-z"), base};
  const std::optional<SaidaCrua> d = co_await gitCru(caminho, aDiff);
  if (d && d->codigo == 0)
    for (const auto &[status, c] : listaNomeStatusZ(d->saida)) r.mudancas.append({status.left(1), c});
  r.podeAplicar = true;
  if (!validarDestino) co_return r;
  // Back to false, so that each early return below reads as a refusal.
  r.podeAplicar = false;
  const QStringList aStatus{QStringLiteral("status"), QStringLiteral("--porcelain=v1")};
  const _GitResult s = co_await IsolamentoGit::_git(raizReal, aStatus);
  // The porcelain status prints nothing for a clean tree, so any text means pending changes.
  if (!s.ok || !soBrancos(s.saida)) {
    r.motivo = QStringLiteral("O projeto de destino mudou durante a tarefa.");
    co_return r;
  }
  const QStringList aPatch{QStringLiteral("diff"), QStringLiteral("--binary"), base};
  // Uses gitCru because _git decodes the output to text and trims it, which would damage a patch.
  const std::optional<SaidaCrua> patch = co_await gitCru(caminho, aPatch);
  if (!patch || patch->codigo != 0) {
    r.motivo = QStringLiteral("Não foi possível gerar o patch isolado.");
    co_return r;
  }
  // git apply rejects empty input as an error, so an area without changes skips the trial.
  if (!patch->saida.isEmpty()) {
    const _GitResult c = co_await _gitApply(patch->saida, true);
    if (!c.ok) {
      r.motivo = QStringLiteral("As alterações não encaixam mais no projeto de destino.");
      co_return r;
    }
  }
  r.podeAplicar = true;
  co_return r;
}

// Runs in the real project and feeds the patch through standard input, the final "-". With checar
// it is a trial that writes nothing. Without it the changes reach the working files but not the
// index, and git applies either the whole patch or none of it.
QCoro::Task<_GitResult> AreaIsoladaGit::_gitApply(QByteArray patch, bool checar) {
  QStringList a{QStringLiteral("apply")};
  if (checar) a << QStringLiteral("--check");
  a << QStringLiteral("--binary") << QStringLiteral("-");
  const std::optional<SaidaCrua> r = co_await gitCru(raizReal, a, patch);
  if (!r) co_return _GitResult{false, QStringLiteral("Não consegui iniciar o git.")};
  co_return _GitResult{r->codigo == 0, QString::fromUtf8(r->saida + r->erro).trimmed()};
}

QCoro::Task<void> AreaIsoladaGit::_limpar() {
  // The area still holds the task's changes after an apply, and git refuses to remove such a
  // worktree without --force.
  const QStringList a{QStringLiteral("worktree"), QStringLiteral("remove"), QStringLiteral("--force"), caminho};
  const _GitResult r = co_await IsolamentoGit::_git(raizReal, a);
  if (!r.ok) {
    // Drops the records of worktrees whose folder no longer exists. Its result is ignored, as the
    // changes have already been applied.
    const QStringList p{QStringLiteral("worktree"), QStringLiteral("prune")};
    co_await IsolamentoGit::_git(raizReal, p);
  }
}

QCoro::Task<QStringList> AreaIsoladaGit::aplicar() {
  // A second call does nothing and returns an empty list.
  if (aplicada) co_return QStringList();
  const QString preservada = QStringLiteral(" A área foi preservada em ") + caminho + QLatin1Char('.');
  const QStringList aStatus{QStringLiteral("status"), QStringLiteral("--porcelain=v1")};
  // Checked again here because the project may have changed since an earlier inspection.
  const _GitResult s = co_await IsolamentoGit::_git(raizReal, aStatus);
  if (!s.ok || !soBrancos(s.saida))
    throw Falha(QStringLiteral("O projeto real mudou durante a tarefa. A área isolada foi preservada em ") + caminho +
                QLatin1Char('.'));
  const QStringList aAdd{QStringLiteral("add"), QStringLiteral("-N"), QStringLiteral(".")};
  const _GitResult add = co_await IsolamentoGit::_git(caminho, aAdd);
  if (!add.ok) throw Falha(QStringLiteral("Não foi possível preparar o patch isolado.") + preservada);
  const QStringList aPatch{QStringLiteral("diff"), QStringLiteral("--binary"), base};
  const std::optional<SaidaCrua> patch = co_await gitCru(caminho, aPatch);
  if (!patch || patch->codigo != 0) throw Falha(QStringLiteral("Não foi possível gerar o patch isolado.") + preservada);
  // These names serve only the returned list, as absolute paths in the real project, with deleted
  // files included.
  const QStringList aNomes{QStringLiteral("diff"), QStringLiteral("--name-only"), QStringLiteral("-z"), base};
  const std::optional<SaidaCrua> nomes = co_await gitCru(caminho, aNomes);
  QStringList lista;
  if (nomes && nomes->codigo == 0)
    for (const QByteArray &n : nomes->saida.split('\0'))
      if (!n.isEmpty()) lista << juntar(raizReal, QString::fromUtf8(n));
  if (!patch->saida.isEmpty()) {
    // The trial run separates a patch that no longer fits from one that fails while being written,
    // and each gets its own message.
    const _GitResult c = co_await _gitApply(patch->saida, true);
    if (!c.ok)
      throw Falha(QStringLiteral("O patch não encaixa mais no projeto real: ") + c.saida +
                  QStringLiteral(". A área foi preservada em ") + caminho + QLatin1Char('.'));
    const _GitResult a = co_await _gitApply(patch->saida, false);
    if (!a.ok)
      throw Falha(QStringLiteral("A aplicação segura do patch falhou: ") + a.saida +
                  QStringLiteral(". A área foi preservada em ") + caminho + QLatin1Char('.'));
  }
  // Set before the cleanup, so a later call returns early whatever becomes of the folder.
  aplicada = true;
  co_await _limpar();
  co_return lista;
}

// ---------------------------------------------------------------- copy area

QString AreaIsoladaCopia::_hash(const QString &arquivo) {
  // An empty result means the file couldn't be opened. It equals no recorded digest, because
  // copiarProjeto stops at an empty one.
  QFile f(arquivo);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(&f);
  return QString::fromLatin1(h.result().toHex());
}

// Accepts either slash and any letter case, so ".Vexora\Notas.md" matches too.
bool AreaIsoladaCopia::_ehNotasVexora(const QString &relativo) {
  QString r = relativo;
  r.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return r.toLower() == u".vexora/notas.md";
}

// Decides what stays out of the copy and out of the change lists; a path skipped here is never
// carried back to the real project.
bool AreaIsoladaCopia::_ignorar(const QString &relativo) {
  QString r = relativo;
  r.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QStringList partes = r.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (partes.isEmpty()) return false;
  // The folder itself must not be skipped, or the walk would never reach the notes in it:
  // ".vexora" and ".vexora/notas.md" give false, ".vexora/x.json" gives true.
  if (partes.first().toLower() == u".vexora") return partes.size() > 1 && !_ehNotasVexora(r);
  // The backups of an apply that failed are not a change of the turn.
  if (partes.first().startsWith(QLatin1String(".vexora_transacao_"))) return true;
  // Compared with each part of the path, at any depth and with exact case: "src/build/x.cpp" is
  // skipped, "src/Build/x.cpp" isn't.
  static const QSet<QString> fora{QStringLiteral(".git"),   QStringLiteral(".dart_tool"), QStringLiteral(".gradle"),
                                  QStringLiteral(".idea"),  QStringLiteral(".vs"),        QStringLiteral(".vscode"),
                                  QStringLiteral("build"),  QStringLiteral("dist"),       QStringLiteral("node_modules"),
                                  QStringLiteral("target")};
  for (const QString &p : partes)
    if (fora.contains(p)) return true;
  return false;
}

// No value means the file wasn't there at copy time, which is how callers recognise a file created
// by the task.
std::optional<QString> AreaIsoladaCopia::_hashInicial(const QString &relativo) const {
  for (const auto &[rel, h] : hashesIniciais)
    if (rel == relativo) return h;
  return std::nullopt;
}

QCoro::Task<std::shared_ptr<AreaIsoladaCopia>> AreaIsoladaCopia::preparar(Projeto projeto, QString tarefa, QString raiz) {
  if (projeto.onde != OndeMora::local) co_return std::shared_ptr<AreaIsoladaCopia>();
  const QString pasta = IsolamentoGit::canonica(projeto.caminho);
  if (!QFileInfo(pasta).isDir()) co_return std::shared_ptr<AreaIsoladaCopia>();
  raiz = IsolamentoGit::resolverRaiz(raiz);
  const QString area = juntar(raiz, IsolamentoGit::nomeDaArea(pasta, tarefa, true));
  if (!QDir().mkpath(area))
    throw Falha(QStringLiteral("Não foi possível criar a pasta da área isolada em ") + raiz + QLatin1Char('.'));
  auto a = std::make_shared<AreaIsoladaCopia>();
  a->projetoReal = projeto;
  a->raizReal = pasta;
  a->caminho = area;
  std::exception_ptr falha;
  try {
    // listar and remover recognise a copy by this marker. It is written before the files, so even
    // an interrupted copy can be identified.
    const QString marca = juntar(area, QString::fromLatin1(IsolamentoGit::kMarcaDaCopia));
    QDir().mkpath(QFileInfo(marca).absolutePath());
    QFile m(marca);
    if (!m.open(QIODevice::WriteOnly)) throw Falha(QStringLiteral("Não foi possível marcar a área isolada em ") + area);
    m.write(pasta.toUtf8());
    m.close();
    // Runs on a worker thread; the error comes back as text and is thrown here.
    const CopiaFeita copia = co_await QtConcurrent::run(copiarProjeto, pasta, area);
    if (!copia.erro.isEmpty()) throw Falha(copia.erro);
    a->hashesIniciais = copia.hashes;
    a->notasIniciais = copia.notas;
    const QStringList aInit{QStringLiteral("init"), QStringLiteral("--quiet")};
    const _GitResult init = co_await IsolamentoGit::_git(area, aInit);
    // A failed init is tolerated: temGit stays false and changes are found by digest. Once init
    // has worked, a failing step below aborts the whole preparation.
    if (init.ok) {
      // The identity belongs to this repository, so the commit doesn't depend on the user's git
      // settings, and signing is off so no key is needed. --allow-empty lets a project without
      // files have a snapshot as well.
      const QList<QStringList> passos{
          {QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Vexora Snapshot")},
          {QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("snapshot@vexora.local")},
          {QStringLiteral("config"), QStringLiteral("commit.gpgsign"), QStringLiteral("false")},
          {QStringLiteral("add"), QStringLiteral("--all")},
          {QStringLiteral("commit"), QStringLiteral("--quiet"), QStringLiteral("--allow-empty"), QStringLiteral("-m"),
           QStringLiteral("snapshot seguro antes da tarefa")}};
      for (const QStringList &p : passos) {
        const _GitResult r = co_await IsolamentoGit::_git(area, p);
        if (!r.ok) throw Falha(QStringLiteral("Falha ao preparar cofre local: ") + r.saida);
      }
      // Set only after the commit exists, because _mudancasComGit compares with HEAD.
      a->temGit = true;
    }
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    // A half-built area is deleted before the error goes on to the caller.
    QDir(area).removeRecursively();
    std::rethrow_exception(falha);
  }
  co_return a;
}

QCoro::Task<QList<AreaIsoladaCopia::_MudancaCofre>> AreaIsoladaCopia::_mudancasComGit() {
  const QStringList aAdd{QStringLiteral("add"), QStringLiteral("-N"), QStringLiteral(".")};
  const _GitResult add = co_await IsolamentoGit::_git(caminho, aAdd);
  if (!add.ok) throw Falha(QStringLiteral("Não foi possível preparar os arquivos novos do cofre: ") + add.saida);
  const QStringList aDiff{QStringLiteral("diff"), QStringLiteral("--name-status"), QStringLiteral("--no-renames"),
                          QStringLiteral("-z"), QStringLiteral("HEAD")};
  const std::optional<SaidaCrua> d = co_await gitCru(caminho, aDiff);
  if (!d || d->codigo != 0)
    throw Falha(QStringLiteral("Não foi possível comparar o cofre: ") +
                (d ? QString::fromUtf8(d->erro).trimmed() : QStringLiteral("o git não iniciou")));
  QList<_MudancaCofre> r;
  // The skip rule is applied again, since the task may have created build folders that git lists
  // as new.
  for (const auto &[status, c] : listaNomeStatusZ(d->saida))
    if (!_ignorar(c)) r.append({status, c});
  co_return r;
}

QCoro::Task<QList<AreaIsoladaCopia::_MudancaCofre>> AreaIsoladaCopia::_mudancasPorHashes() {
  const QList<std::pair<QString, QString>> agora = co_await QtConcurrent::run(digestosDe, caminho);
  // Each recorded path is taken out as it is compared, so what remains at the end is new. With
  // a=1, b=2 recorded and b=9, c=3 found, the result is D for a, M for b and A for c.
  QMap<QString, QString> restantes;
  for (const auto &[rel, h] : agora) restantes.insert(rel, h);
  QList<_MudancaCofre> r;
  for (const auto &[rel, h] : hashesIniciais) {
    if (!restantes.contains(rel)) r.append({QStringLiteral("D"), rel});
    else if (restantes.value(rel) != h) r.append({QStringLiteral("M"), rel});
    restantes.remove(rel);
  }
  for (auto it = restantes.cbegin(); it != restantes.cend(); ++it) r.append({QStringLiteral("A"), it.key()});
  std::sort(r.begin(), r.end(), [](const _MudancaCofre &a, const _MudancaCofre &b) { return a.caminho < b.caminho; });
  co_return r;
}

// Both ways return git-style letters with relative paths; aplicar takes "D" as a deletion and
// anything else as content to carry over.
QCoro::Task<QList<AreaIsoladaCopia::_MudancaCofre>> AreaIsoladaCopia::_mudancas() {
  if (temGit) {
    QList<_MudancaCofre> r = co_await _mudancasComGit();
    co_return r;
  }
  QList<_MudancaCofre> r = co_await _mudancasPorHashes();
  co_return r;
}

QCoro::Task<InspecaoDaAreaIsolada> AreaIsoladaCopia::inspecionar(bool validarDestino) {
  const QList<_MudancaCofre> mudancas = co_await _mudancas();
  InspecaoDaAreaIsolada r;
  for (const _MudancaCofre &m : mudancas) r.mudancas.append({m.status.left(1), m.caminho});
  if (validarDestino) {
    // Compares file contents on a worker thread, as reading the whole project can take long.
    const std::optional<QString> mudado = co_await QtConcurrent::run(primeiroMudado, raizReal, hashesIniciais);
    if (mudado) {
      r.motivo = QStringLiteral("O projeto de destino mudou durante a tarefa.");
    } else {
      // A file the task created must not land on one that appeared in the real project meanwhile.
      // The digest check can't see it, as that name was never recorded.
      for (const _MudancaCofre &m : mudancas)
        if (m.status != u"D" && !_hashInicial(m.caminho) && existe(juntar(raizReal, m.caminho))) {
          r.motivo = QStringLiteral("Um arquivo novo com o mesmo nome apareceu no projeto de destino.");
          break;
        }
    }
  }
  // An empty motivo is the approval, so podeAplicar is always true when the destination isn't
  // checked.
  r.podeAplicar = r.motivo.isEmpty();
  co_return r;
}

// Three-way merge of the copied text, the area's text and the real text. Returns true only when
// the real file was written.
bool AreaIsoladaCopia::_mesclarNotasVexora(const QString &arquivoDaArea, const QString &arquivoReal) {
  const auto ler = [](const QString &c) {
    QFile f(c);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  const QString gravada = notasIniciais.value_or(QString());
  const QString daArea = ler(arquivoDaArea);
  const bool realExiste = QFileInfo(arquivoReal).isFile();
  const QString real = realExiste ? ler(arquivoReal) : QString();
  if (daArea == real) return false;
  QString novo;
  // The real notes changed since the copy, so they are kept and only the task's additions go in.
  if (realExiste && real != gravada) {
    if (daArea == gravada) return false;
    // The task only appended. From "a\n", with "a\nb\n" in the area and "a\nc\n" in the project,
    // the tail is "b\n" and the result is "a\nc\nb\n".
    if (daArea.startsWith(gravada)) {
      const QString resto = daArea.mid(gravada.size());
      // If the real notes already end with this tail, adding it again would duplicate it.
      if (resto.isEmpty() || real.endsWith(resto)) return false;
      novo = real;
      // Keeps the first added line from being glued to a last line that has no line break.
      if (!real.isEmpty() && !real.endsWith(QLatin1Char('\n')) && !resto.startsWith(QLatin1Char('\n')))
        novo += QLatin1Char('\n');
      novo += resto;
    } else {
      // The task also edited earlier text, so the merge goes by whole lines: non-blank lines of
      // the area that the real file lacks are added at its end. Lines the task deleted stay in the
      // real file.
      static const QRegularExpression quebra(QStringLiteral("\r?\n"));
      const QStringList linhasReais = real.split(quebra);
      QStringList novas;
      for (const QString &l : daArea.split(quebra))
        if (!l.trimmed().isEmpty() && !linhasReais.contains(l)) novas << l;
      if (novas.isEmpty()) return false;
      // Trailing white space is cut so the added lines follow the last text directly.
      QString base = real;
      while (!base.isEmpty() && base.back().isSpace()) base.chop(1);
      novo = base + QLatin1Char('\n') + novas.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
  } else {
    // The real notes are as they were at copy time, or missing, so the area's version replaces
    // them whole.
    novo = daArea;
  }
  QDir().mkpath(QFileInfo(arquivoReal).absolutePath());
  const QString temporario = arquivoReal + QStringLiteral(".vexora-") + agoraMicros() + QStringLiteral(".tmp");
  QFile t(temporario);
  if (!t.open(QIODevice::WriteOnly)) throw Falha(QStringLiteral("não consegui gravar ") + temporario);
  t.write(novo.toUtf8());
  t.flush();
  t.close();
  substituir(temporario, arquivoReal);
  return true;
}

QCoro::Task<QStringList> AreaIsoladaCopia::aplicar() {
  if (aplicada) co_return QStringList();
  const std::optional<QString> mudado = co_await QtConcurrent::run(primeiroMudado, raizReal, hashesIniciais);
  if (mudado)
    throw Falha(QStringLiteral("O projeto real mudou durante a tarefa (") + *mudado +
                QStringLiteral("). A cópia segura foi preservada em ") + caminho + QLatin1Char('.'));
  const QList<_MudancaCofre> mudancas = co_await _mudancas();
  // Holds the originals of the files about to change. The prefix is the one _ignorar skips, so a
  // folder left by a failed attempt isn't taken for a change of the task.
  const QString transacao = juntar(caminho, QStringLiteral(".vexora_transacao_") + agoraMicros());
  QDir().mkpath(transacao);
  // Runs parallel to mudancas, by index, and tells the rollback whether a file was there before.
  QList<bool> existia;
  for (const _MudancaCofre &m : mudancas) {
    const QString real = juntar(raizReal, m.caminho);
    const bool e = QFileInfo(real).isFile();
    existia << e;
    if (e) {
      const QString copia = juntar(transacao, m.caminho);
      QDir().mkpath(QFileInfo(copia).absolutePath());
      // All backups are made before the first write, so a failure here leaves the real project
      // untouched.
      if (!QFile::copy(real, copia)) throw Falha(QStringLiteral("Não consegui guardar a cópia de ") + real);
    }
  }
  QStringList lista;
  QString erro;
  qsizetype feitas = 0;
  try {
    for (const _MudancaCofre &m : mudancas) {
      const QString real = juntar(raizReal, m.caminho);
      const QString daArea = juntar(caminho, m.caminho);
      // Counted before the work, so a change that fails halfway is rolled back as well.
      feitas++;
      if (!alvoSeguro(raizReal, real))
        throw Falha(QStringLiteral("O caminho ") + m.caminho +
                    QStringLiteral(" leva para fora do projeto ou das pastas permitidas por um link; nada dele foi gravado."));
      if (_ehNotasVexora(m.caminho)) {
        // Deleting the notes in the area doesn't delete them in the project.
        if (m.status == u"D") continue;
        if (QFileInfo(daArea).isFile() && _mesclarNotasVexora(daArea, real)) lista << real;
        continue;
      }
      if (m.status != u"D" && !_hashInicial(m.caminho) && existe(real))
        throw Falha(QStringLiteral("Um arquivo novo com o mesmo nome apareceu no projeto real durante a tarefa (") +
                    m.caminho + QStringLiteral("). A cópia segura foi preservada em ") + caminho + QLatin1Char('.'));
      if (m.status == u"D") {
        // A file already gone is fine; only a failed removal is an error.
        if (existe(real) && !QFile::remove(real)) throw Falha(QStringLiteral("não consegui apagar ") + real);
      } else {
        // A changed path that isn't a regular file in the area is passed over and stays out of the
        // returned list.
        if (!QFileInfo(daArea).isFile()) continue;
        copiarSobre(daArea, real, QStringLiteral(".vexora-"));
      }
      lista << real;
    }
  } catch (const std::exception &e) {
    erro = QString::fromUtf8(e.what());
  }
  if (!erro.isEmpty()) {
    QStringList falhas;
    // Undoes the changes in reverse, starting with the one that failed: if the third of five
    // fails, feitas is 3 and indexes 2, 1 and 0 are handled.
    for (qsizetype i = feitas - 1; i >= 0; --i) {
      const _MudancaCofre &m = mudancas.at(i);
      const QString real = juntar(raizReal, m.caminho);
      try {
        if (existia.at(i)) {
          if (alvoSeguro(raizReal, real)) copiarSobre(juntar(transacao, m.caminho), real, QStringLiteral(".vexora-rollback-"));
        } else if (existe(real) && alvoSeguro(raizReal, real)) {
          QFile::remove(real);
        }
      } catch (const std::exception &e) {
        // One failed restore is noted and the loop goes on, so the other files still get their
        // turn.
        falhas << m.caminho + QStringLiteral(": ") + QString::fromUtf8(e.what());
      }
    }
    // The backups stay on disk when a restore failed, since they then hold the original content.
    if (falhas.isEmpty()) QDir(transacao).removeRecursively();
    if (!falhas.isEmpty())
      throw Falha(QStringLiteral("A aplicação falhou e o rollback não conseguiu restaurar todo o conjunto: ") +
                  falhas.join(QStringLiteral(" | ")) + QStringLiteral(". Erro original: ") + erro);
    throw Falha(QStringLiteral("A aplicação transacional falhou e todas as mudanças foram revertidas: ") + erro);
  }
  QDir(transacao).removeRecursively();
  aplicada = true;
  // The result is ignored: a folder that can't be deleted doesn't undo a finished apply.
  co_await IsolamentoGit::limparAreaAplicadaComRetentativa(caminho);
  co_return lista;
}

// ---------------------------------------------------------------- service

QString &IsolamentoGit::programaGit() {
  // Returns a reference to one shared value, so assigning to it changes the program for later git
  // runs.
  static QString g = QStringLiteral("git");
  return g;
}

QString IsolamentoGit::canonica(const QString &caminho) {
  const QString c = QFileInfo(caminho).canonicalFilePath();
  // canonicalFilePath is empty for a path that doesn't exist; the absolute, cleaned path is used
  // then, with links unresolved.
  QString r = c.isEmpty() ? QDir::cleanPath(QDir::current().absoluteFilePath(caminho)) : c;
#ifdef Q_OS_WIN
  // Windows paths usually ignore case, so folding it lets equal folders compare equal and give the
  // same digest in nomeDaArea.
  r = QDir::fromNativeSeparators(r).toLower();
#endif
  return r;
}

// A path already resolved comes out the same, so AreaIsoladaCopia::preparar can resolve again the
// root it gets from IsolamentoGit::preparar.
QString IsolamentoGit::resolverRaiz(const QString &raizWorktrees) {
  const QString r = raizWorktrees.trimmed();
  if (!r.isEmpty()) return canonica(r);
  return canonica(Pastas::atuais().suporte + QStringLiteral("/areas_de_tarefa"));
}

// "fix: login" becomes "fix--login". The cut at 32 characters and the fallback for an empty name
// keep the result within what temFormaDeArea accepts.
QString IsolamentoGit::nomeSeguro(const QString &tarefa) {
  static const QRegularExpression fora(QStringLiteral("[^a-zA-Z0-9_-]"));
  QString s = tarefa;
  s.replace(fora, QStringLiteral("-"));
  s = s.left(32);
  return s.isEmpty() ? QStringLiteral("tarefa") : s;
}

QString IsolamentoGit::nomeDaArea(const QString &pastaCanonica, const QString &tarefa, bool copia) {
  QByteArray base = pastaCanonica.toUtf8() + '|' + tarefa.toUtf8();
  // Gives a copy and a worktree of the same project and task different digests.
  if (copia) base += "|copia";
  const QString digesto = QString::fromLatin1(QCryptographicHash::hash(base, QCryptographicHash::Sha256).toHex().left(16));
  static qint64 ultimo = 0;
  qint64 micros = QDateTime::currentMSecsSinceEpoch() * 1000;
  // Keeps the number growing within this process: a second area in the same millisecond, or after
  // the clock moved back, gets the last number plus one.
  if (micros <= ultimo) micros = ultimo + 1;
  ultimo = micros;
  return nomeSeguro(tarefa) + QLatin1Char('-') + digesto + QLatin1Char('-') + QString::number(micros);
}

bool IsolamentoGit::temFormaDeArea(const QString &nome) {
  // Mirrors the pattern built by nomeDaArea, such as
  // "fix-login-0123456789abcdef-1700000000000000". listar and remover pass over other names, so
  // the two must change together.
  static const QRegularExpression forma(QStringLiteral("^[a-zA-Z0-9_-]{1,32}-[0-9a-f]{16}-[0-9]{13,}$"));
  return forma.match(nome).hasMatch();
}

QCoro::Task<_GitResult> IsolamentoGit::_git(QString pasta, QStringList argumentos) {
  const std::optional<SaidaCrua> r = co_await gitCru(pasta, argumentos);
  if (!r) co_return _GitResult{false, QStringLiteral("Não consegui iniciar o git.")};
  // Standard output and error are joined, so a failed result carries git's own message for the
  // user.
  co_return _GitResult{r->codigo == 0, QString::fromUtf8(r->saida + r->erro).trimmed()};
}

// Returns null for a project that isn't local, a path that isn't a folder or a repository whose
// HEAD can't be read. Failing to create the area throws instead.
QCoro::Task<std::shared_ptr<AreaIsoladaDeTarefa>> IsolamentoGit::preparar(Projeto projeto, QString tarefa,
                                                                         OpcoesDaArea opcoes) {
  if (projeto.onde != OndeMora::local) co_return std::shared_ptr<AreaIsoladaDeTarefa>();
  const QString pasta = canonica(projeto.caminho);
  if (!QFileInfo(pasta).isDir()) co_return std::shared_ptr<AreaIsoladaDeTarefa>();
  const QString raiz = resolverRaiz(opcoes.raizWorktrees);
  if (QFileInfo(raiz).exists() && !QFileInfo(raiz).isDir())
    throw Falha(QStringLiteral("A pasta das áreas isoladas não é uma pasta: ") + raiz);
  if (opcoes.limpezaAutomatica) {
    // Asked for right before the cleanup, so areas in use at that moment are left alone.
    const QSet<QString> emUso = opcoes.emUso ? opcoes.emUso() : QSet<QString>();
    co_await limparAntigas(raiz, opcoes.manterLimpas, emUso);
  }
  const QStringList aTopo{QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")};
  const _GitResult topo = co_await _git(pasta, aTopo);
  // In a subfolder of a repository, a worktree would hold the whole repository instead of the
  // project folder, so the files are copied.
  bool copia = !topo.ok || canonica(topo.saida.trimmed()) != pasta;
  if (!copia) {
    const QStringList aStatus{QStringLiteral("status"), QStringLiteral("--porcelain=v1")};
    const _GitResult s = co_await _git(pasta, aStatus);
    // A worktree starts from a commit and would lack uncommitted work; a copy takes the files as
    // they are now.
    copia = !s.ok || !soBrancos(s.saida);
  }
  if (copia) {
    std::shared_ptr<AreaIsoladaCopia> c = co_await AreaIsoladaCopia::preparar(projeto, tarefa, raiz);
    co_return c;
  }
  if (opcoes.buscarUpstream) {
    const QStringList aRemoto{QStringLiteral("remote")};
    const _GitResult remotos = co_await _git(pasta, aRemoto);
    if (remotos.ok && !soBrancos(remotos.saida)) {
      OpcoesDoGit o;
      // The fetch is a best effort limited to 12 seconds, and its errors are swallowed, so working
      // offline still gives an area. It doesn't move the local HEAD used below.
      o.processo.limiteMs = 12000;
      o.programa = programaGit();
      const QStringList aFetch{QStringLiteral("fetch"), QStringLiteral("--all"), QStringLiteral("--prune")};
      try {
        co_await rodarGit(pasta, aFetch, o);
      } catch (...) {
      }
    }
  }
  const QStringList aHead{QStringLiteral("rev-parse"), QStringLiteral("HEAD")};
  const _GitResult head = co_await _git(pasta, aHead);
  if (!head.ok || soBrancos(head.saida)) co_return std::shared_ptr<AreaIsoladaDeTarefa>();
  const QString area = juntar(raiz, nomeDaArea(pasta, tarefa, false));
  if (!QDir().mkpath(raiz))
    throw Falha(QStringLiteral("Não foi possível criar a pasta das áreas isoladas em ") + raiz + QLatin1Char('.'));
  // --detach checks out the commit without a branch: none is created, and git's refusal to check
  // out one branch in two places doesn't apply.
  const QStringList aAdd{QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("--detach"), area,
                         head.saida.trimmed()};
  const _GitResult add = co_await _git(pasta, aAdd);
  if (!add.ok) throw Falha(QStringLiteral("Não foi possível criar a área isolada: ") + add.saida);
  auto a = std::make_shared<AreaIsoladaGit>();
  a->projetoReal = projeto;
  a->raizReal = pasta;
  a->caminho = area;
  // Stays fixed as the reference for every later diff, even if HEAD moves.
  a->base = head.saida.trimmed();
  co_return a;
}

QCoro::Task<QList<WorktreeGerenciada>> IsolamentoGit::listar(QString raiz) {
  raiz = resolverRaiz(raiz);
  QList<WorktreeGerenciada> r;
  if (!QFileInfo(raiz).isDir()) co_return r;
  const QFileInfoList itens = QDir(raiz).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QFileInfo &i : itens) {
    if (i.isSymLink() || !temFormaDeArea(i.fileName())) continue;
    WorktreeGerenciada w;
    w.caminho = i.absoluteFilePath();
    w.modificadaEm = i.lastModified();
    const QStringList aStatus{QStringLiteral("status"), QStringLiteral("--porcelain=v1")};
    const _GitResult s = co_await _git(w.caminho, aStatus);
    // A failed status also counts as preserved, so an area whose state is unknown isn't cleaned
    // up.
    w.preservada = !s.ok || !soBrancos(s.saida);
    // A linked worktree has a ".git" file naming another repository.
    if (QFileInfo(w.caminho + QStringLiteral("/.git")).isFile()) {
      const QStringList aComum{QStringLiteral("rev-parse"), QStringLiteral("--git-common-dir")};
      const _GitResult c = co_await _git(w.caminho, aComum);
      // git may answer with a relative path, so it is resolved against the area before comparing.
      // A repository of its own points back to its own .git and isn't a linked worktree.
      const QString comum = c.ok ? canonica(QDir(w.caminho).absoluteFilePath(c.saida.trimmed())) : QString();
      w.ehWorktree = c.ok && !comum.isEmpty() && comum != canonica(w.caminho + QStringLiteral("/.git"));
    }
    const bool copia = QFileInfo(juntar(w.caminho, QString::fromLatin1(kMarcaDaCopia))).isFile();
    // A folder with a matching name but neither sign is left out, so the cleanup never sees it.
    if (w.ehWorktree || copia) r << w;
  }
  // Newest first; limparAntigas relies on this order.
  std::sort(r.begin(), r.end(), [](const WorktreeGerenciada &a, const WorktreeGerenciada &b) {
    return a.modificadaEm > b.modificadaEm;
  });
  co_return r;
}

QCoro::Task<int> IsolamentoGit::limparAntigas(QString raiz, qint64 limite, QSet<QString> emUso) {
  // Zero or less means the default of 15, and larger values stop at 100: 500 keeps 100.
  const qint64 manter = limite > 0 ? std::clamp<qint64>(limite, 1, 100) : 15;
  const QList<WorktreeGerenciada> todas = co_await listar(raiz);
  QList<WorktreeGerenciada> limpas;
  for (const WorktreeGerenciada &w : todas)
    if (!w.preservada && !emUso.contains(canonica(w.caminho))) limpas << w;
  if (limpas.size() <= manter) co_return 0;
  int removidas = 0;
  // Goes from the oldest back to index manter: with 18 clean areas and 15 to keep, it removes
  // indexes 17, 16 and 15.
  for (qsizetype i = limpas.size() - 1; i >= manter; --i) {
    const bool foi = co_await remover(limpas.at(i));
    if (foi) ++removidas;
  }
  co_return removidas;
}

QCoro::Task<bool> IsolamentoGit::remover(WorktreeGerenciada area) {
  if (!temFormaDeArea(QFileInfo(area.caminho).fileName())) co_return false;
  const bool copia = QFileInfo(juntar(area.caminho, QString::fromLatin1(kMarcaDaCopia))).isFile();
  if (!area.ehWorktree && !copia) co_return false;
  const QStringList aStatus{QStringLiteral("status"), QStringLiteral("--porcelain=v1")};
  // The status is asked again because the area may have changed since it was listed; a deletion
  // can't be undone.
  const _GitResult s = co_await _git(area.caminho, aStatus);
  if (!s.ok || !soBrancos(s.saida)) co_return false;
  if (!area.ehWorktree) {
    const bool foi = co_await limparAreaAplicadaComRetentativa(area.caminho);
    co_return foi;
  }
  const QStringList aComum{QStringLiteral("rev-parse"), QStringLiteral("--git-common-dir")};
  const _GitResult c = co_await _git(area.caminho, aComum);
  if (!c.ok || soBrancos(c.saida)) co_return false;
  const QString comum = QDir::cleanPath(QDir(area.caminho).absoluteFilePath(c.saida.trimmed()));
  // Names the repository with --git-dir, so git doesn't have to run inside the folder it is
  // deleting.
  const QStringList aRemove{QStringLiteral("--git-dir"), comum, QStringLiteral("worktree"), QStringLiteral("remove"),
                            QStringLiteral("--force"), area.caminho};
  const std::optional<SaidaCrua> r = co_await gitCru(QString(), aRemove);
  if (!r) co_return false;
  // What counts is that the folder is gone, so an error from git is accepted in that case.
  co_return r->codigo == 0 || !QFileInfo::exists(area.caminho);
}

QCoro::Task<bool> IsolamentoGit::limparAreaAplicadaComRetentativa(QString pasta) {
  // Up to 8 attempts with growing pauses of 160, 320 and so on up to 1120 ms, 4480 ms in all,
  // which gives a program still holding a file time to let go. A folder that doesn't exist counts
  // as removed.
  for (int tentativa = 1; tentativa <= 8; ++tentativa) {
    if (!QFileInfo::exists(pasta) || QDir(pasta).removeRecursively()) co_return true;
    if (tentativa < 8) co_await QCoro::sleepFor(std::chrono::milliseconds(160 * tentativa));
  }
  co_return false;
}
