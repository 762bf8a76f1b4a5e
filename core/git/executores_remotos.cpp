/*
 * Builds two functions that run command lines on a server over SSH. Both end in
 * `executarLimitado`, which applies the time and output limits and turns an overrun into an
 * exception. Connections are held through `QPointer`, so one destroyed in the meantime reads as
 * null.
 */
#include "core/git/executores_remotos.h"

#include "core/ferramentas/busca_em_projeto.h"
#include "core/terminal/protocolo.h"
#include "core/terminal/terminal.h"

#include <QPointer>

namespace {
// Characters of each stream a remote Git line may print: a large file shown
// at a revision fits.
constexpr int kTetoDoGit = 2000000;

// 127 is the shell's code for a command not found, so callers see an ordinary failed run instead
// of an exception.
ResultadoDoProcesso semTerminal() {
  return ResultadoDoProcesso{127, QString(), QStringLiteral("O terminal do servidor não abriu.")};
}

// Within the time limit of this computer's runs. An output within its
// ceiling comes back whole (a file's contents among them); one past it
// fails rather than come back with its middle cut.
QCoro::Task<ResultadoDoProcesso> executarLimitado(QPointer<ClienteSsh> c, QString comando, QString nome, int teto) {
  const int limiteMs = OpcoesDoProcesso{}.limiteMs;
  OpcoesDoExec opcoes;
  opcoes.limite = std::chrono::milliseconds(limiteMs);
  opcoes.teto = teto;
  const ResultadoDoExec r = co_await c->executar(comando, opcoes);
  if (r.estourouOTempo)
    throw FalhaDoProcesso(nome + QStringLiteral(" passou de ") + QString::number(limiteMs / 1000) +
                          QStringLiteral(" segundos no servidor e foi encerrado."));
  if (r.cortado)
    throw FalhaDoProcesso(nome + QStringLiteral(" escreveu mais de ") + QString::number(teto) +
                          QStringLiteral(" caracteres no servidor; a saída foi descartada."));
  // A non-zero exit code is returned, not thrown; judging it is left to the caller.
  co_return ResultadoDoProcesso{r.codigo, QString::fromUtf8(r.saida), QString::fromUtf8(r.erro)};
}
} // namespace

ExecutorDeComando executorNoTerminal(std::function<Terminal *()> terminal,
                                     std::function<QCoro::Task<void>(QString linha)> autorizar) {
  return [terminal, autorizar](QString programa, QStringList argumentos,
                               QString pasta) -> QCoro::Task<ResultadoDoProcesso> {
    // Copied into the coroutine frame before the first wait, since the closure may be gone when it
    // resumes.
    const std::function<QCoro::Task<void>(QString)> pedir = autorizar;
    QPointer<Terminal> t = terminal ? terminal() : nullptr;
    if (!t || !t->conectado() || !t->ssh()) co_return semTerminal();
    // Quoting each piece keeps an argument such as `a b` a single word in the remote shell.
    QStringList partes{aspasDeShell(programa)};
    for (const QString &a : argumentos) partes << aspasDeShell(a);
    const QString linha = naPasta(partes.join(QLatin1Char(' ')), pasta, FormaDoShell::posix);
    // Approval is asked for the exact line that will run; if it throws, nothing is sent.
    if (pedir) co_await pedir(linha);
    // The terminal may have closed or been destroyed during the approval, so it is checked again
    // and the client fetched afresh.
    if (!t || !t->conectado() || !t->ssh()) co_return semTerminal();
    const QPointer<ClienteSsh> ssh = t->ssh();
    ResultadoDoProcesso r = co_await executarLimitado(ssh, linha, programa, kTetoDoGit);
    co_return r;
  };
}

// A null client gives an empty function that callers can test. A connection lost later throws when
// the function is called.
SnapshotsProjeto::ExecutarNoServidor executarPorSsh(ClienteSsh *ssh) {
  if (!ssh) return nullptr;
  QPointer<ClienteSsh> cliente(ssh);
  return [cliente](QString comando) -> QCoro::Task<ResultadoDoProcesso> {
    QPointer<ClienteSsh> c = cliente;
    if (!c) throw FalhaDoProcesso(QStringLiteral("A conexão com o servidor caiu."));
    const QString nome = QStringLiteral("O registro do projeto");
    ResultadoDoProcesso r = co_await executarLimitado(c, comando, nome, OpcoesDoExec{}.teto);
    co_return r;
  };
}
