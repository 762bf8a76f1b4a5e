/*
 * Runs the everyday Git and gh commands of one folder and turns each outcome into a ResultadoGit
 * or an EstadoGit. Names, paths, references and messages are checked first, and a bad one is
 * answered with a refusal before its command runs. Commands that only read go through _git, which
 * neutralises the repository's own commands; writes go through _gitDaPessoa, and gh calls straight
 * through _rodar. These routes share one executor and end in `resultado`, which joins, trims and
 * cuts the text. A FalhaDoProcesso becomes a result with ok false, while other exceptions travel
 * on to the caller.
 */
#include "core/git/fluxo_git.h"

#include "core/projetos/git_seguro.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// A refusal has the shape of a failed run, so a caller handles both the same way and can show
// `saida` as the reason.
ResultadoGit recusa(const QString &texto) { return ResultadoGit{false, texto, QString()}; }

// These are options of git itself, not of a subcommand, so they must come before it: "diff"
// becomes "git -c core.quotePath=false --literal-pathspecs diff".
QStringList comGit(QStringList argumentos) {
  return QStringList{QStringLiteral("-c"), QStringLiteral("core.quotePath=false"),
                     QStringLiteral("--literal-pathspecs")} +
         argumentos;
}

ResultadoGit resultado(const ResultadoDoProcesso &p, int limiteCaracteres) {
  const QString texto = QString(p.saida + p.erro).trimmed();
  ResultadoGit r;
  r.ok = p.codigo == 0;
  // Taken before the cut, so an address beyond the cap is still found.
  r.url = FluxoGit::urlNoTexto(texto);
  if (texto.size() > limiteCaracteres) {
    int corte = limiteCaracteres;
    // A cut between the two halves of a surrogate pair would leave a broken character, so it moves
    // back by one. With a cap of 1200 and a high surrogate as the 1200th unit, 1199 units are
    // kept, and the ellipsis comes on top of them.
    if (corte > 0 && texto.at(corte - 1).isHighSurrogate()) --corte;
    r.saida = texto.left(corte) + QStringLiteral("…");
  } else {
    r.saida = texto;
  }
  return r;
}

// One git run through the flow's runner, as the neutral runs take it. Its
// own function: a coroutine must not read a lambda's captures.
QCoro::Task<SaidaCrua> peloExecutor(ExecutorDeComando executor, QString pasta, QStringList argumentos) {
  const QString git = QStringLiteral("git");
  const ResultadoDoProcesso r = co_await executor(git, argumentos, pasta);
  // A runner that keeps no bytes (a server's) gives its text.
  co_return SaidaCrua{r.codigo, r.bytes.isEmpty() ? r.saida.toUtf8() : r.bytes, r.erro.toUtf8()};
}

bool temQuebra(const QString &t) { return t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r')); }

// Tells whether the text holds a code below 0x20 or 0x7f, which takes in tab, line breaks and NUL.
// Accented letters pass.
bool temControle(const QString &t) {
  for (QChar c : t)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
  return false;
}

} // namespace

FluxoGit::FluxoGit(QString pasta, ExecutorDeComando executor) : pasta(std::move(pasta)), executor(std::move(executor)) {}

// Gives the first https address, running up to the next blank, so punctuation stuck to its end is
// kept. A plain http address does not match, and no match gives a null string.
QString FluxoGit::urlNoTexto(const QString &texto) {
  static const QRegularExpression re(QStringLiteral("https://[^\\s]+"));
  const QRegularExpressionMatch m = re.match(texto);
  return m.hasMatch() ? m.captured(0) : QString();
}

// Accepts one revision of up to 80 characters, such as "HEAD~2" or "stash@{0}". The first
// character must be a letter or digit, so Git never takes the value for an option, and ".." is
// refused, which rules out ranges.
bool FluxoGit::_refOk(const QString &ref) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._/^~@{}-]{0,79}$"));
  return re.match(ref).hasMatch() && !ref.contains(QLatin1String(".."));
}

// Allows up to 80 characters and then refuses forms the pattern lets through but Git does not
// accept: "a..b", "feature/" and "x.lock". The first character keeps the name from being read as
// an option.
bool FluxoGit::nomeDeBranchOk(const QString &nome) {
  static const QRegularExpression re(QStringLiteral("^[a-zA-Z0-9][a-zA-Z0-9._/-]{0,79}$"));
  return re.match(nome).hasMatch() && !nome.contains(QLatin1String("..")) && !nome.endsWith(QLatin1Char('/')) &&
         !nome.endsWith(QLatin1String(".lock"));
}

// The ".." test looks at the whole text and not at folder names, so a file called "a..b" is
// refused too. An empty path passes, and historico relies on that to mean the whole project.
bool FluxoGit::caminhoOk(const QString &c) {
  return !c.startsWith(QLatin1Char('-')) && !c.contains(QLatin1String("..")) && !temControle(c);
}

// Compares without case or outer blanks, so " Main " is protected, as is "release/1.2". An empty
// name counts as protected because a detached head has no branch to name.
bool branchProtegida(const QString &branch) {
  const QString b = branch.trimmed().toLower();
  static const QStringList fixas{QStringLiteral("main"),     QStringLiteral("master"),   QStringLiteral("trunk"),
                                 QStringLiteral("develop"),  QStringLiteral("producao"), QStringLiteral("production")};
  return b.isEmpty() || fixas.contains(b) || b.startsWith(QLatin1String("release/"));
}

// Runs the program exactly as given, without the neutral wrapping or the options of comGit.
// Callers that run git add those options themselves.
QCoro::Task<ResultadoGit> FluxoGit::_rodar(QString programa, QStringList argumentos, int limiteCaracteres) {
  ResultadoDoProcesso p;
  try {
    p = co_await executor(programa, argumentos, pasta);
  } catch (const FalhaDoProcesso &e) {
    co_return recusa(e.texto);
  }
  // Any other failure (a refused command line on a server) reaches the
  // caller as it is.
  co_return resultado(p, limiteCaracteres);
}

QCoro::Task<ResultadoDoProcesso> FluxoGit::_gitNeutro(QStringList argumentos) {
  const ExecutorDeComando ex = executor;
  const QString p = pasta;
  // The lambda is no coroutine: it only hands copies of the runner and folder to peloExecutor,
  // whose own frame keeps them alive while the command runs.
  const git_seguro::RodarArgumentos rodar = [ex, p](QStringList a) { return peloExecutor(ex, p, std::move(a)); };
  const QStringList a = comGit(argumentos);
  const SaidaCrua c = co_await git_seguro::rodarNeutro(rodar, a);
  // The bytes are carried beside the decoded text because decoding replaces invalid UTF-8; the
  // conflict code reads the bytes of a stage from here.
  co_return ResultadoDoProcesso{c.codigo, QString::fromUtf8(c.saida), QString::fromUtf8(c.erro), c.saida};
}

QCoro::Task<ResultadoGit> FluxoGit::_git(QStringList argumentos, int limiteCaracteres) {
  ResultadoDoProcesso p;
  try {
    p = co_await _gitNeutro(argumentos);
  } catch (const FalhaDoProcesso &e) {
    co_return recusa(e.texto);
  }
  co_return resultado(p, limiteCaracteres);
}

QCoro::Task<ResultadoGit> FluxoGit::_gitDaPessoa(QStringList argumentos, int limiteCaracteres) {
  const QString git = QStringLiteral("git");
  const QStringList a = comGit(argumentos);
  ResultadoGit r = co_await _rodar(git, a, limiteCaracteres);
  co_return r;
}

// A non-zero exit code is still a value, so the caller can tell "Git said no" from "Git did not
// run". The text of the FalhaDoProcesso is dropped.
QCoro::Task<std::optional<ResultadoDoProcesso>> FluxoGit::_gitBruto(QStringList argumentos) {
  std::optional<ResultadoDoProcesso> r;
  try {
    ResultadoDoProcesso p = co_await _gitNeutro(argumentos);
    r = std::move(p);
  } catch (const FalhaDoProcesso &) {
  }
  co_return r;
}

QCoro::Task<EstadoGit> FluxoGit::estado() {
  const QStringList aTopo{QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")};
  const ResultadoGit topo = co_await _git(aTopo);
  // Outside a repository the answer is the default state, and neither the other Git commands nor
  // gh is run.
  if (!topo.ok) co_return EstadoGit{};
  // The four together; the status uncut, so that every changed file counts.
  const QStringList aBranch{QStringLiteral("branch"), QStringLiteral("--show-current")};
  // A refresh only reads: without the index's optional lock it never makes
  // a write the person started meanwhile fail on "index.lock".
  const QStringList aStatus{QStringLiteral("--no-optional-locks"), QStringLiteral("status"),
                            QStringLiteral("--porcelain=v1")};
  const QStringList aRemoto{QStringLiteral("remote")};
  const QStringList aGh{QStringLiteral("auth"), QStringLiteral("status")};
  const QString gh = QStringLiteral("gh");
  // A QCoro task starts when it is called, so all four commands are under way before the first
  // co_await below. Awaiting each call in place would run them one after another.
  QCoro::Task<ResultadoGit> tBranch = _git(aBranch);
  QCoro::Task<ResultadoGit> tStatus = _git(aStatus, std::numeric_limits<int>::max() - 1);
  QCoro::Task<ResultadoGit> tRemoto = _git(aRemoto);
  QCoro::Task<ResultadoGit> tGh = _rodar(gh, aGh);
  const ResultadoGit b = co_await std::move(tBranch);
  const ResultadoGit s = co_await std::move(tStatus);
  const ResultadoGit r = co_await std::move(tRemoto);
  const ResultadoGit g = co_await std::move(tGh);
  EstadoGit e;
  e.repositorio = true;
  // On a detached head Git prints nothing here, which leaves the name empty.
  e.branch = b.saida.trimmed();
  if (s.ok) {
    for (const QString &linha : s.saida.split(QLatin1Char('\n'))) {
      QString l = linha;
      while (!l.isEmpty() && l.back().isSpace()) l.chop(1);
      // Splitting an empty status still gives one empty line; skipping it keeps the list empty for
      // a clean tree.
      if (!l.isEmpty()) e.alteracoes << l;
    }
  }
  e.temRemoto = r.ok && !r.saida.trimmed().isEmpty();
  // Also false when gh could not be started, since _rodar turns that failure into a refusal.
  e.ghAutenticado = g.ok;
  co_return e;
}

QCoro::Task<ResultadoGit> FluxoGit::diff(bool staged) {
  QStringList a{QStringLiteral("diff"), QStringLiteral("--no-ext-diff"), QStringLiteral("--unified=3")};
  // With --cached the diff compares the index with the last commit; without it, the working files
  // with the index.
  if (staged) a << QStringLiteral("--cached");
  ResultadoGit r = co_await _git(a, 120000);
  co_return r;
}

QCoro::Task<ResultadoGit> FluxoGit::criarBranch(QString nome) {
  nome = nome.trimmed();
  if (!nomeDeBranchOk(nome)) co_return recusa(QStringLiteral("Nome de branch inválido."));
  // With -c, Git creates the branch and moves to it, and fails if the name already exists.
  const QStringList a{QStringLiteral("switch"), QStringLiteral("-c"), nome};
  ResultadoGit r = co_await _gitDaPessoa(a);
  co_return r;
}

QCoro::Task<ResultadoGit> FluxoGit::commit(QString mensagem) {
  mensagem = mensagem.trimmed();
  // The length is measured after trimming, so "  ok " counts as 2 and is refused. A line break
  // gets the same refusal, which keeps the message to a single line.
  if (mensagem.size() < 3 || mensagem.size() > 240 || temQuebra(mensagem))
    co_return recusa(QStringLiteral("Use uma mensagem de commit entre 3 e 240 caracteres."));
  const QStringList aAdd{QStringLiteral("add"), QStringLiteral("--all")};
  // Stages new, changed and deleted files alike. If the commit itself then fails, they stay
  // staged.
  const ResultadoGit add = co_await _gitDaPessoa(aAdd);
  if (!add.ok) co_return add;
  const QStringList a{QStringLiteral("commit"), QStringLiteral("-m"), mensagem};
  ResultadoGit r = co_await _gitDaPessoa(a);
  co_return r;
}

QCoro::Task<ResultadoGit> FluxoGit::push() {
  const QStringList aBranch{QStringLiteral("branch"), QStringLiteral("--show-current")};
  const ResultadoGit b = co_await _git(aBranch);
  const QString branch = b.saida.trimmed();
  if (!b.ok || branch.isEmpty()) co_return recusa(QStringLiteral("Crie ou selecione uma branch antes de enviar."));
  // Naming the remote and branch makes the first push of a new branch work like later ones, and
  // records the upstream.
  const QStringList a{QStringLiteral("push"), QStringLiteral("--set-upstream"), QStringLiteral("origin"), branch};
  ResultadoGit r = co_await _gitDaPessoa(a);
  co_return r;
}

QCoro::Task<ResultadoGit> FluxoGit::guardar(QString descricao) {
  descricao = descricao.trimmed();
  if (descricao.size() > 120 || temQuebra(descricao)) co_return recusa(QStringLiteral("Descrição longa demais."));
  QStringList a{QStringLiteral("stash"), QStringLiteral("push"), QStringLiteral("--include-untracked")};
  // Without a description -m is left out, and Git writes its own message for the entry.
  if (!descricao.isEmpty()) a << QStringLiteral("-m") << descricao;
  ResultadoGit r = co_await _gitDaPessoa(a);
  co_return r;
}

QCoro::Task<ResultadoGit> FluxoGit::guardados() {
  const QStringList a{QStringLiteral("stash"), QStringLiteral("list")};
  ResultadoGit r = co_await _git(a, 8000);
  co_return r;
}

QCoro::Task<ResultadoGit> FluxoGit::retomarGuardado() {
  // With no entry named, Git takes the newest one. If applying it ends in conflicts, Git keeps the
  // entry in the list.
  const QStringList a{QStringLiteral("stash"), QStringLiteral("pop")};
  ResultadoGit r = co_await _gitDaPessoa(a);
  co_return r;
}

QCoro::Task<ResultadoGit> FluxoGit::restaurar(QStringList caminhos, QString origem) {
  QStringList limpos;
  for (const QString &c : caminhos)
    if (!c.trimmed().isEmpty()) limpos << c.trimmed();
  if (limpos.isEmpty())
    co_return recusa(QStringLiteral("Diga quais arquivos restaurar. Restaurar a pasta inteira apagaria também o que "
                                    "a pessoa escreveu à mão."));
  // Every path is checked before Git runs, so one bad path refuses the whole request and no file
  // is touched.
  for (const QString &c : limpos)
    if (!caminhoOk(c)) co_return recusa(QStringLiteral("Caminho inválido: ") + c);
  origem = origem.trimmed();
  if (!origem.isEmpty() && !_refOk(origem)) co_return recusa(QStringLiteral("Referência inválida."));
  QStringList a{QStringLiteral("restore")};
  if (!origem.isEmpty()) a << QStringLiteral("--source=") + origem;
  // Only the working files change; the index stays as it was. Without `origem` the content comes
  // from the index, otherwise from that revision. The "--" ends the options, so what follows can
  // only be paths.
  a << QStringLiteral("--worktree") << QStringLiteral("--") << limpos;
  ResultadoGit r = co_await _gitDaPessoa(a);
  co_return r;
}

QCoro::Task<ResultadoGit> FluxoGit::mostrar(QString ref) {
  ref = ref.trimmed();
  if (!_refOk(ref)) co_return recusa(QStringLiteral("Referência inválida."));
  const QStringList a{QStringLiteral("show"), QStringLiteral("--stat"), QStringLiteral("--patch"),
                      QStringLiteral("--no-ext-diff"), ref};
  ResultadoGit r = co_await _git(a, 120000);
  co_return r;
}

QCoro::Task<ResultadoGit> FluxoGit::historico(QString arquivo, int limite) {
  arquivo = arquivo.trimmed();
  if (!caminhoOk(arquivo)) co_return recusa(QStringLiteral("Caminho inválido."));
  // Out-of-range limits are brought in rather than refused: 0 becomes 1 and 500 becomes 200.
  const int n = std::clamp(limite, 1, 200);
  QStringList a{QStringLiteral("log"), QStringLiteral("--date=short"),
                QStringLiteral("--pretty=format:%h %ad %an — %s"), QStringLiteral("-n"), QString::number(n)};
  if (!arquivo.isEmpty()) a << QStringLiteral("--") << arquivo;
  ResultadoGit r = co_await _git(a, 20000);
  co_return r;
}

QCoro::Task<ResultadoGit> FluxoGit::abrirPr(QString corpo, QString titulo) {
  titulo = titulo.trimmed();
  if (titulo.size() < 3 || titulo.size() > 240) co_return recusa(QStringLiteral("Título da PR inválido."));
  // Title and body are both passed, even when the body is empty, so gh has no need to prompt for
  // them.
  const QStringList a{QStringLiteral("pr"),      QStringLiteral("create"), QStringLiteral("--title"),
                      titulo,                   QStringLiteral("--body"), corpo.trimmed()};
  const QString gh = QStringLiteral("gh");
  ResultadoGit r = co_await _rodar(gh, a);
  co_return r;
}
