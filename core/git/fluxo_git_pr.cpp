// The pull-request members of the Git flow: gh reads and writes the pull
// request of the current branch, and the branch is brought up to date from
// its base by fetch and rebase. Nothing is forced, merged by force or
// deleted.
#include "core/git/fluxo_git.h"

#include "data/base/json.h"

#include <QRegularExpression>

namespace {

ResultadoGit recusa(const QString &texto) { return ResultadoGit{false, texto, QString()}; }

// Present and not null; text as is, anything else in its JSON form.
std::optional<QString> campo(const Json &o, const char *chave) { return json::comoTexto(o, chave); }

const QString gh = QStringLiteral("gh");

} // namespace

// Compares without case. Any other text, a pending or empty one included, counts as not finished
// well, and both ciAprovada and reexecutarCheck build on that.
bool CheckPullRequest::terminouBem() const {
  const QString s = situacao.toUpper();
  return s == u"SUCCESS" || s == u"PASS" || s == u"SKIPPING";
}

// Takes the digits after "/actions/runs/", so a link ending in "/actions/runs/123/job/456" gives
// 123. A check from another service has no such part and gives nothing, as does a number too large
// for 64 bits.
std::optional<qint64> CheckPullRequest::execucaoId() const {
  static const QRegularExpression re(QStringLiteral("/actions/runs/(\\d+)"));
  const QRegularExpressionMatch m = re.match(link);
  if (!m.hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 n = m.captured(1).toLongLong(&ok);
  return ok ? std::optional<qint64>(n) : std::nullopt;
}

// One check that is still running or failed is enough to withhold approval.
bool EstadoPullRequest::ciAprovada() const {
  if (checks.isEmpty()) return false;
  for (const CheckPullRequest &c : checks)
    if (!c.terminouBem()) return false;
  return true;
}

// Turns the JSON of gh into a state. `existe` is set only at the end, so each early return for a
// malformed answer reads as "no pull request" and never as a half-filled one.
EstadoPullRequest FluxoGit::_lerPullRequest(const QString &texto) {
  const std::optional<Json> lido = json::ler(texto);
  if (!lido || !lido->is_object()) return {};
  const Json &o = *lido;
  EstadoPullRequest pr;
  // A missing or null list means no checks and the pull request is still read; a value of another
  // type rejects the whole answer.
  if (o.contains("statusCheckRollup") && !o["statusCheckRollup"].is_null()) {
    const Json &lista = o["statusCheckRollup"];
    if (!lista.is_array()) return {};
    for (const Json &c : lista) {
      if (!c.is_object()) continue;
      CheckPullRequest k;
      // GitHub lists two kinds of entry here: check runs carry name, conclusion and detailsUrl,
      // while commit statuses carry context, state and targetUrl. The fallbacks on these three
      // lines bring both into one form.
      k.nome = campo(c, "name").value_or(campo(c, "context").value_or(QStringLiteral("Check")));
      k.situacao = campo(c, "conclusion").value_or(campo(c, "state").value_or(campo(c, "status").value_or(QString())));
      k.link = campo(c, "detailsUrl").value_or(campo(c, "targetUrl").value_or(QString()));
      pr.checks << k;
    }
  }
  if (o.contains("number") && !o["number"].is_null()) {
    const std::optional<int> n = json::comoInt(o["number"]);
    // A number that is there but does not fit an int rejects the answer, while a missing or null
    // one leaves 0.
    if (!n) return {};
    pr.numero = *n;
  }
  pr.url = campo(o, "url").value_or(QString());
  pr.estado = campo(o, "state").value_or(QString());
  pr.revisao = campo(o, "reviewDecision").value_or(QString());
  pr.mesclavel = campo(o, "mergeable").value_or(QString());
  pr.existe = true;
  return pr;
}

QCoro::Task<EstadoPullRequest> FluxoGit::pullRequestAtual() {
  const QStringList a{QStringLiteral("pr"), QStringLiteral("view"), QStringLiteral("--json"),
                      QStringLiteral("number,url,state,reviewDecision,mergeable,baseRefName,headRefName,"
                                     "statusCheckRollup")};
  // The cap is far above the default 1200 because a cut answer is no longer whole JSON, and a long
  // list of checks would pass the default.
  const ResultadoGit r = co_await _rodar(gh, a, 120000);
  if (!r.ok || r.saida.trimmed().isEmpty()) co_return EstadoPullRequest{};
  co_return _lerPullRequest(r.saida);
}

QCoro::Task<ResultadoGit> FluxoGit::mesclarPr(QString estrategia) {
  estrategia = estrategia.trimmed().toLower();
  // The strategy is pasted behind "--" to form an option, so only these three words may reach gh:
  // "Squash " is normalised to "squash" and becomes "--squash".
  if (estrategia != u"merge" && estrategia != u"squash" && estrategia != u"rebase")
    co_return recusa(QStringLiteral("Estratégia de merge inválida."));
  // No number is given, so gh picks the pull request of the current branch.
  const QStringList a{QStringLiteral("pr"), QStringLiteral("merge"), QStringLiteral("--") + estrategia};
  ResultadoGit r = co_await _rodar(gh, a);
  co_return r;
}

QCoro::Task<ResultadoGit> FluxoGit::comentarPr(QString texto) {
  texto = texto.trimmed();
  if (texto.size() < 3 || texto.size() > 10000)
    co_return recusa(QStringLiteral("Comentário precisa ter entre 3 e 10000 caracteres."));
  const QStringList a{QStringLiteral("pr"), QStringLiteral("comment"), QStringLiteral("--body"), texto};
  ResultadoGit r = co_await _rodar(gh, a);
  co_return r;
}

// Comments on one line of the pull request's diff. Two reads come first, for the number and head
// commit and then for the repository's name, because the API call needs all three; a failed read
// is returned as it is and nothing is posted.
QCoro::Task<ResultadoGit> FluxoGit::comentarLinhaPr(QString caminho, QString comentario, int linha) {
  caminho = caminho.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
  comentario = comentario.trimmed();
  // Here ".." is refused only as a whole folder name: "a/../b" fails and "a..b" passes.
  // Backslashes were turned into slashes just before, so "a\..\b" is caught as well.
  if (caminho.isEmpty() || caminho.startsWith(QLatin1Char('/')) || caminho.split(QLatin1Char('/')).contains(u"..") ||
      caminho.contains(QChar(0)) || linha < 1 || comentario.size() < 3 || comentario.size() > 10000)
    co_return recusa(QStringLiteral("Arquivo, linha ou comentário inválido."));
  const QStringList vista{QStringLiteral("pr"), QStringLiteral("view"), QStringLiteral("--json"),
                          QStringLiteral("number,headRefOid")};
  const ResultadoGit pr = co_await _rodar(gh, vista, 8000);
  if (!pr.ok) co_return pr;
  const QStringList repositorioDoGh{QStringLiteral("repo"), QStringLiteral("view"), QStringLiteral("--json"),
                                    QStringLiteral("nameWithOwner")};
  const ResultadoGit repo = co_await _rodar(gh, repositorioDoGh, 8000);
  if (!repo.ok) co_return repo;
  const std::optional<Json> a = json::ler(pr.saida);
  const std::optional<Json> b = json::ler(repo.saida);
  if (!a || !a->is_object() || !b || !b->is_object())
    co_return recusa(QStringLiteral("Resposta do gh ilegível: não é um objeto JSON."));
  // A missing or null number leaves 0, which the identity check below refuses.
  int numero = 0;
  if (a->contains("number") && !(*a)["number"].is_null()) {
    const std::optional<int> n = json::comoInt((*a)["number"]);
    if (!n) co_return recusa(QStringLiteral("Resposta do gh ilegível: \"number\" não é um número."));
    numero = *n;
  }
  const QString commit = campo(*a, "headRefOid").value_or(QString());
  const QString repositorio = campo(*b, "nameWithOwner").value_or(QString());
  // The name is placed in the API path as owner/name, so one without a slash could not form the
  // address.
  if (numero <= 0 || commit.isEmpty() || !repositorio.contains(QLatin1Char('/')))
    co_return recusa(QStringLiteral("PR sem identidade completa."));
  // With -f gh sends the value as plain text, so a comment such as "true" stays text; -F converts
  // it, so line=12 goes as the number 12. The side RIGHT is the new version of the file, and
  // `linha` is therefore a line number in that version.
  const QStringList args{QStringLiteral("api"),
                         QStringLiteral("repos/") + repositorio + QStringLiteral("/pulls/") +
                             QString::number(numero) + QStringLiteral("/comments"),
                         QStringLiteral("--method"), QStringLiteral("POST"),
                         QStringLiteral("-f"), QStringLiteral("body=") + comentario,
                         QStringLiteral("-f"), QStringLiteral("commit_id=") + commit,
                         QStringLiteral("-f"), QStringLiteral("path=") + caminho,
                         QStringLiteral("-F"), QStringLiteral("line=") + QString::number(linha),
                         QStringLiteral("-f"), QStringLiteral("side=RIGHT")};
  ResultadoGit r = co_await _rodar(gh, args, 12000);
  co_return r;
}

// The same rules as nomeDeBranchOk, with room for 128 characters instead of 80.
bool FluxoGit::nomeDeBaseOk(const QString &nome) {
  static const QRegularExpression re(QStringLiteral("^[a-zA-Z0-9][a-zA-Z0-9._/-]{0,127}$"));
  return re.match(nome).hasMatch() && !nome.contains(QLatin1String("..")) && !nome.endsWith(QLatin1Char('/')) &&
         !nome.endsWith(QLatin1String(".lock"));
}

// For "main" this runs "fetch origin main" and then "rebase origin/main". The order matters: the
// rebase uses the remote-tracking branch, which the fetch brings up to date, so a failed fetch
// stops here.
QCoro::Task<ResultadoGit> FluxoGit::atualizarComBase(QString base) {
  base = base.trimmed();
  if (!nomeDeBaseOk(base)) co_return recusa(QStringLiteral("Branch base inválida."));
  const QStringList buscar{QStringLiteral("fetch"), QStringLiteral("origin"), base};
  const ResultadoGit f = co_await _gitDaPessoa(buscar);
  if (!f.ok) co_return f;
  const QStringList rebase{QStringLiteral("rebase"), QStringLiteral("origin/") + base};
  // A rebase that meets conflicts comes back with ok false and stays in progress; the conflicted
  // files can then be listed with conflitos. The larger cap leaves room for Git's account of them.
  ResultadoGit r = co_await _gitDaPessoa(rebase, 20000);
  co_return r;
}

QCoro::Task<ResultadoGit> FluxoGit::reexecutarCheck(CheckPullRequest check) {
  const std::optional<qint64> id = check.execucaoId();
  if (!id || check.terminouBem())
    co_return recusa(QStringLiteral("Este check não possui uma execução falha reexecutável."));
  // The id names the whole run, not the single check: with --failed, gh runs again the failed jobs
  // of that run and what depends on them.
  const QStringList a{QStringLiteral("run"), QStringLiteral("rerun"), QString::number(*id), QStringLiteral("--failed")};
  ResultadoGit r = co_await _rodar(gh, a);
  co_return r;
}
