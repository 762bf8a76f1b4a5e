/*
 * Drives Git operations on one folder and keeps the repository state, the pull request and the
 * last output for the view. The public actions wrap a FluxoGit call in a lambda and pass it to
 * _executar, which runs it, stores its output and starts _atualizar. Each coroutine asks
 * _obterPasta for the folder first and gives up when there is none. This object may be destroyed
 * while a coroutine waits, so a QPointer is tested after each co_await before members are touched.
 */
#include "ui/revisao/fluxo_git_guiado.h"

#include <QPointer>

FluxoGitGuiado::FluxoGitGuiado(PastaGit pastaGit, QString evidencias, QObject *parent)
    : QObject(parent), _pastaGit(std::move(pastaGit)), _evidencias(std::move(evidencias)) {
  atualizar();
}

void FluxoGitGuiado::setEvidencias(const QString &e) {
  if (e == _evidencias) return;
  _evidencias = e;
  Q_EMIT mudou();
}

QVariantMap FluxoGitGuiado::pr() const {
  QVariantList checks;
  // At most six checks go out, in their own order, so a check's place in this list is the index
  // `reexecutar` takes.
  for (qsizetype i = 0; i < std::min<qsizetype>(_pr.checks.size(), 6); ++i) {
    const CheckPullRequest &c = _pr.checks[i];
    checks << QVariantMap{{QStringLiteral("nome"), c.nome},
                          {QStringLiteral("situacao"), c.situacao},
                          {QStringLiteral("ok"), c.terminouBem()},
                          {QStringLiteral("reexecutavel"), !c.terminouBem() && c.execucaoId().has_value()}};
  }
  return {{QStringLiteral("existe"), _pr.existe},
          {QStringLiteral("linha"), QString(QStringLiteral("PR #") + QString::number(_pr.numero) +
                                                QStringLiteral(" · ") + _pr.estado)},
          {QStringLiteral("ciAprovada"), _pr.ciAprovada()},
          {QStringLiteral("revisao"), _pr.revisao},
          {QStringLiteral("checks"), checks}};
}

// _pastaGit is called once at most. Its answer is kept for the object's life, and an exception
// counts as no folder.
QCoro::Task<std::optional<QString>> FluxoGitGuiado::_obterPasta() {
  if (!_pastaLida) {
    _pastaLida = true;
    QPointer<FluxoGitGuiado> eu(this);
    std::optional<QString> p;
    try {
      if (_pastaGit) {
        std::optional<QString> lida = co_await _pastaGit();
        p = lida;
      }
    } catch (...) {
      p.reset();
    }
    if (!eu) co_return std::nullopt;
    _pasta = p;
  }
  // A copy: GCC 12 moves a member named by co_return.
  const std::optional<QString> copia = _pasta;
  co_return copia;
}

void FluxoGitGuiado::atualizar() { _atualizar(); }

// Publishes in two steps, the repository state first and then the pull request, so the panel
// needn't wait for the second query.
QCoro::Task<void> FluxoGitGuiado::_atualizar() {
  QPointer<FluxoGitGuiado> eu(this);
  const std::optional<QString> pasta = co_await _obterPasta();
  if (!eu || !pasta || pasta->isEmpty()) co_return;
  const quint64 leitura = ++_leitura;
  FluxoGit f(*pasta, executor);
  const EstadoGit e = co_await f.estado();
  // A refresh after an action may overtake an earlier one: reading 1 then finds _leitura at 2 and
  // stops, so older state can't replace newer.
  if (!eu || leitura != _leitura) co_return;
  // The first reading shows the panel; the pull request follows.
  _estado = e;
  Q_EMIT mudou();
  if (!e.repositorio || !e.ghAutenticado) {
    // With no repository or no gh login the pull request isn't queried, and the one from an
    // earlier reading is cleared.
    _pr = {};
    Q_EMIT mudou();
    co_return;
  }
  const EstadoPullRequest pr = co_await f.pullRequestAtual();
  if (!eu || leitura != _leitura) co_return;
  _pr = pr;
  Q_EMIT mudou();
}

// `acao` is taken by value, so it lives in this coroutine's frame and keeps the strings its lambda
// captured alive until the operation ends. The flow `f` lives there too, which lets the lambda
// take it by reference.
QCoro::Task<void> FluxoGitGuiado::_executar(std::function<QCoro::Task<ResultadoGit>(FluxoGit &)> acao) {
  if (_ocupado) co_return;
  QPointer<FluxoGitGuiado> eu(this);
  const std::optional<QString> pasta = co_await _obterPasta();
  if (!eu || !pasta || pasta->isEmpty()) co_return;
  _ocupado = true;
  Q_EMIT mudou();
  FluxoGit f(*pasta, executor);
  const ResultadoGit r = co_await acao(f);
  if (!eu) co_return;
  _ocupado = false;
  _saida = r.saida;
  _saidaDoPainel = false;
  Q_EMIT mudou();
  // Runs after a failed operation as well, since it may have changed the repository part of the
  // way.
  _atualizar();
}

void FluxoGitGuiado::verDiff() {
  _executar([](FluxoGit &f) { return f.diff(); });
}

void FluxoGitGuiado::criarBranch(const QString &nome) {
  _executar([nome](FluxoGit &f) { return f.criarBranch(nome); });
}

void FluxoGitGuiado::commit(const QString &mensagem) {
  _executar([mensagem](FluxoGit &f) { return f.commit(mensagem); });
}

void FluxoGitGuiado::enviar() {
  _executar([](FluxoGit &f) { return f.push(); });
}

void FluxoGitGuiado::abrirPr(const QString &titulo, const QString &descricao) {
  _executar([titulo, descricao](FluxoGit &f) { return f.abrirPr(descricao, titulo); });
}

void FluxoGitGuiado::comentarPr(const QString &texto) {
  _executar([texto](FluxoGit &f) { return f.comentarPr(texto); });
}

void FluxoGitGuiado::comentarLinha(const QString &arquivo, const QString &linha, const QString &comentario) {
  bool ok = false;
  // " 12 " gives 12, while "12a" and an empty text end here.
  const int n = linha.trimmed().toInt(&ok);
  if (!ok) return;
  _executar([arquivo, comentario, n](FluxoGit &f) { return f.comentarLinhaPr(arquivo, comentario, n); });
}

void FluxoGitGuiado::publicarEvidencias() {
  // The copy fixes the text at the moment of the request; `setEvidencias` may replace the member
  // while the comment is being sent.
  const QString e = _evidencias;
  _executar([e](FluxoGit &f) { return f.comentarPr(e); });
}

void FluxoGitGuiado::atualizarComBase(const QString &base) {
  _executar([base](FluxoGit &f) { return f.atualizarComBase(base); });
}

void FluxoGitGuiado::prepararMescla() { _prepararMescla(); }

QCoro::Task<void> FluxoGitGuiado::_prepararMescla() {
  QPointer<FluxoGitGuiado> eu(this);
  const std::optional<QString> pasta = co_await _obterPasta();
  if (!eu || !pasta || pasta->isEmpty()) co_return;
  FluxoGit f(*pasta, executor);
  // Asked again instead of using _pr, which may be older than the last check run. _pr itself stays
  // as it was.
  const EstadoPullRequest pr = co_await f.pullRequestAtual();
  if (!eu) co_return;
  if (pr.existe && pr.ciAprovada() && pr.mesclavel.toUpper() == u"MERGEABLE") {
    Q_EMIT mesclaPossivel();
    co_return;
  }
  _saida = QStringLiteral("A PR precisa estar mesclável e com CI aprovado.");
  _saidaDoPainel = true;
  Q_EMIT mudou();
}

void FluxoGitGuiado::mesclar() {
  _executar([](FluxoGit &f) { return f.mesclarPr(); });
}

void FluxoGitGuiado::reexecutar(int check) {
  // The same limit as in `pr`: with eight checks, indexes 0 to 5 pass and 6 is refused.
  if (check < 0 || check >= std::min<qsizetype>(_pr.checks.size(), 6)) return;
  // Copied because a refresh may replace _pr while the operation runs.
  const CheckPullRequest c = _pr.checks[check];
  _executar([c](FluxoGit &f) { return f.reexecutarCheck(c); });
}

void FluxoGitGuiado::abrirConflitos() { _abrirConflitos(); }

QCoro::Task<void> FluxoGitGuiado::_abrirConflitos() {
  if (_ocupado) co_return;
  QPointer<FluxoGitGuiado> eu(this);
  const std::optional<QString> pasta = co_await _obterPasta();
  if (!eu || !pasta || pasta->isEmpty()) co_return;
  _ocupado = true;
  Q_EMIT mudou();
  FluxoGit f(*pasta, executor);
  const QStringList lista = co_await f.conflitos();
  if (!eu) co_return;
  // The panel is busy just for the reading; it is released before the dialog opens.
  _ocupado = false;
  if (lista.isEmpty()) {
    _saida = QStringLiteral("Nenhum conflito encontrado.");
    _saidaDoPainel = true;
    Q_EMIT mudou();
    co_return;
  }
  Q_EMIT mudou();
  // The panel is the parent, so a dialog model that never ends is deleted with it.
  auto *c = new ConflitosDoGit(*pasta, lista, executor, this);
  connect(c, &ConflitosDoGit::encerrado, this, [this, c](const QString &mensagem) {
    // An empty message, as when the person closes the dialog, leaves the previous output on
    // screen.
    if (!mensagem.isEmpty()) {
      _saida = mensagem;
      _saidaDoPainel = false;
    }
    Q_EMIT mudou();
    // The model is still inside its own signal here, so it must not be deleted at once.
    c->deleteLater();
    _atualizar();
  });
  Q_EMIT conflitosAbertos(c);
}
