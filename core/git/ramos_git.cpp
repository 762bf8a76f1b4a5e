// The agent's ten Git tools: one routine reads the repository's state,
// keeps commits and pushes off protected branches and runs one flow.
#include "core/git/ramos_git.h"

#include "core/conversa/traducao.h"
#include "core/ferramentas/despachante.h"
#include "core/git/fluxo_git.h"
#include "core/projetos/falhas.h"
#include "core/projetos/ganchos_de_permissoes.h"

namespace {

// Each name here is registered with the same routine, ramoGit. A new name also needs its own
// branch in rodarFluxo, because a name that matches none there is handled as git_guardar.
const QStringList kFerramentas{
    QStringLiteral("git_estado"),   QStringLiteral("git_diff"),      QStringLiteral("git_branch"),
    QStringLiteral("git_commit"),   QStringLiteral("git_push"),      QStringLiteral("git_historico"),
    QStringLiteral("git_mostrar"),  QStringLiteral("git_restaurar"), QStringLiteral("git_guardar"),
    QStringLiteral("abrir_pr")};

Acao acao(const QString &nome, bool ok, QString resumo, QString texto, QString detalhe) {
  Acao a;
  a.nome = nome;
  a.ok = ok;
  a.resumo = std::move(resumo);
  a.texto = std::move(texto);
  a.detalhe = std::move(detalhe);
  return a;
}

QString sim(bool v) { return v ? QStringLiteral("sim") : QStringLiteral("não"); }

// `limite` as the model sent it: a number or its text, 20 otherwise.
int limiteDe(const Json &args) {
  // A missing or null value means 20, while zero and negative numbers are passed on as they came.
  if (!args.contains("limite") || args["limite"].is_null()) return 20;
  const Json &v = args["limite"];
  // Clamping comes before the narrowing to int, so 5000000000 becomes 1000000 instead of wrapping
  // to an unrelated number.
  if (v.is_number_integer()) return int(std::clamp<qint64>(v.get<qint64>(), -1000000, 1000000));
  // A fraction loses its decimals, 7.9 giving 7. The clamp has to come first, since converting a
  // double outside int's range is undefined.
  if (v.is_number()) return int(std::clamp(v.get<double>(), -1e6, 1e6));
  bool ok = false;
  // Text counts only when the whole of it is an integer: " 15 " gives 15, but "15.5" and "abc"
  // give 20.
  const int n = _comoTexto(v).trimmed().toInt(&ok);
  return ok ? n : 20;
}

// A missing or null list comes back empty, and blank entries are dropped; order and duplicates
// stay. A single string is refused with a Falha rather than taken as a list of one.
QStringList caminhosDe(const Json &args) {
  QStringList r;
  if (!args.contains("caminhos") || args["caminhos"].is_null()) return r;
  const Json &v = args["caminhos"];
  if (!v.is_array()) throw Falha(QStringLiteral("caminhos precisa ser uma lista de arquivos."));
  for (const Json &x : v) {
    const QString t = _comoTexto(x).trimmed();
    if (!t.isEmpty()) r << t;
  }
  return r;
}

// The default applies only when _textoOpcional returns no value; an empty string it returns is
// kept.
QString texto(const Json &args, const char *chave, const QString &padrao = {}) {
  return _textoOpcional(args, chave).value_or(padrao);
}

// The parameters are references held across awaits, so the caller must keep the name, flow and
// arguments alive until the task ends. ramoGit does so by awaiting it with its own locals.
QCoro::Task<ResultadoGit> rodarFluxo(const QString &nome, FluxoGit &fluxo, const Json &args) {
  if (nome == u"git_diff") {
    // Only a real JSON true selects the prepared diff; the text "true" counts as false.
    const bool preparado = args.contains("preparado") && args["preparado"].is_boolean() && args["preparado"].get<bool>();
    { ResultadoGit r = co_await fluxo.diff(preparado); co_return r; }
  }
  if (nome == u"git_branch") { ResultadoGit r = co_await fluxo.criarBranch(texto(args, "nome")); co_return r; }
  if (nome == u"git_commit") { ResultadoGit r = co_await fluxo.commit(texto(args, "mensagem")); co_return r; }
  if (nome == u"git_push") { ResultadoGit r = co_await fluxo.push(); co_return r; }
  if (nome == u"abrir_pr") { ResultadoGit r = co_await fluxo.abrirPr(texto(args, "corpo"), texto(args, "titulo")); co_return r; }
  if (nome == u"git_historico") { ResultadoGit r = co_await fluxo.historico(texto(args, "arquivo"), limiteDe(args)); co_return r; }
  if (nome == u"git_mostrar") { ResultadoGit r = co_await fluxo.mostrar(texto(args, "ref")); co_return r; }
  if (nome == u"git_restaurar") {
    const QStringList caminhos = caminhosDe(args);
    { ResultadoGit r = co_await fluxo.restaurar(caminhos, texto(args, "origem")); co_return r; }
  }
  // This point is reached for git_guardar. Only "retomar" and "listar" are told apart, so a
  // missing or unknown acao stores the work.
  const QString qual = texto(args, "acao", QStringLiteral("guardar")).trimmed();
  if (qual == u"retomar") { ResultadoGit r = co_await fluxo.retomarGuardado(); co_return r; }
  if (qual == u"listar") { ResultadoGit r = co_await fluxo.guardados(); co_return r; }
  { ResultadoGit r = co_await fluxo.guardar(texto(args, "descricao")); co_return r; }
}

// The order matters: find the project, choose a runner, read the state, apply the refusals that
// depend on that state, and only then run the flow. Missing projects and denied permission leave
// as exceptions, while refusals based on the state come back as an Acao with ok false.
QCoro::Task<Acao> ramoGit(Ferramentas *f, Quadro &q) {
  const QString nome = q.ferramenta.nome;
  // The conversation's own project wins over the one currently open. It is copied, so switching
  // projects during an await does not move this call to another folder.
  const std::optional<Projeto> p = q.contexto.projeto ? q.contexto.projeto : f->projetos().atual;
  if (!p) throw Falha(QStringLiteral("Abra um projeto antes de usar o Git."));
  if (p->onde == OndeMora::rede)
    throw Falha(QStringLiteral("O Git precisa de um terminal na máquina que tem a pasta. Conecte o executor daquele "
                               "aparelho e tente de novo."));
  const Json args = q.argumentos;
  ExecutorDeComando executor;
  if (p->onde == OndeMora::ssh) {
    // Each line is asked by the server's terminal itself.
    const GanchosDoGit &g = ganchosDoGit();
    executor = g.executorNoServidor ? g.executorNoServidor(q.contexto.conversaId) : executorSemTerminal();
  } else {
    const QString porta = q.ferramenta.capacidade;
    // Permission is settled before FluxoGit exists, so not even the state is read on this computer
    // without it.
    const bool permitido = co_await ganchosDePermissoes().autorizar(porta, nome);
    if (!permitido) throw RecusaDePorta(porta, nome);
    executor = ganchosDoGit().executorLocal;
  }
  FluxoGit fluxo(p->caminho, executor);
  // One reading of the state serves all the checks below and the git_estado answer.
  const EstadoGit e = co_await fluxo.estado();
  if (!e.repositorio)
    co_return acao(nome, false, traduzir("Não é um repositório Git"), QStringLiteral("Esta pasta não é um repositório Git."),
                   p->caminho);
  // Only committing and pushing are held back. git_branch still works on a protected branch, which
  // is how the model gets off it.
  if ((nome == u"git_commit" || nome == u"git_push") && branchProtegida(e.branch))
    co_return acao(nome, false, traduzir("Branch protegida"),
                   QStringLiteral("A branch atual é \"") + e.branch +
                       QStringLiteral("\". Crie uma branch com git_branch antes de registrar ou enviar o trabalho."),
                   e.branch);
  if (nome == u"git_estado") {
    QStringList linhas{QStringLiteral("branch: ") + e.branch, QStringLiteral("remoto: ") + sim(e.temRemoto),
                       QStringLiteral("gh autenticado: ") + sim(e.ghAutenticado),
                       QStringLiteral("alterados: ") + QString::number(e.alteracoes.size())};
    // At most 50 changes are listed; with 63, the list ends in "… mais 13".
    for (qsizetype i = 0; i < std::min<qsizetype>(50, e.alteracoes.size()); ++i)
      linhas << QStringLiteral("  ") + e.alteracoes.at(i);
    if (e.alteracoes.size() > 50)
      linhas << QStringLiteral("  … mais ") + QString::number(e.alteracoes.size() - 50);
    QString t = linhas.join(QLatin1Char('\n'));
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    co_return acao(nome, true, traduzir("Git") + QStringLiteral(": ") + e.branch, t, p->caminho);
  }
  if (nome == u"abrir_pr" && !e.ghAutenticado)
    co_return acao(nome, false, traduzir("gh não autenticado"),
                   QStringLiteral("O gh não está autenticado neste aparelho. Rode \"gh auth login\" e tente de novo — "
                                  "eu não guardo credencial sua."),
                   p->caminho);
  const ResultadoGit r = co_await rodarFluxo(nome, fluxo, args);
  // The detail is the flow's URL when it returned one, and the branch name otherwise.
  co_return acao(nome, r.ok, traduzir(r.ok ? "Git" : "Falhou") + QStringLiteral(": ") + nome, r.saida,
                 r.url.isEmpty() ? e.branch : r.url);
}

} // namespace

// One shared object, created on first use and returned by reference, so a hook replaced here takes
// effect in later tool calls.
GanchosDoGit &ganchosDoGit() {
  static GanchosDoGit g;
  return g;
}

ExecutorDeComando executorSemTerminal() {
  // The lambda captures nothing, so a task it has started does not depend on the lambda staying
  // alive.
  return [](QString, QStringList, QString) -> QCoro::Task<ResultadoDoProcesso> {
    co_return ResultadoDoProcesso{127, QString(), QStringLiteral("O terminal do servidor não abriu.")};
  };
}

// The registered branches hold a plain pointer to `f` and must not be called after it is gone. The
// Quadro is likewise passed by reference and has to outlive the task.
void registrarRamosGit(Ferramentas &f) {
  Ferramentas *fp = &f;
  for (const QString &n : kFerramentas) f.registrarRamo(n, [fp](Quadro &q) { return ramoGit(fp, q); });
}
