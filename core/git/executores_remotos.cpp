#include "core/git/executores_remotos.h"

#include "core/ferramentas/busca_em_projeto.h"
#include "core/terminal/protocolo.h"
#include "core/terminal/terminal.h"

#include <QPointer>

namespace {
ResultadoDoProcesso semTerminal() {
  return ResultadoDoProcesso{127, QString(), QStringLiteral("O terminal do servidor não abriu.")};
}
} // namespace

ExecutorDeComando executorNoTerminal(std::function<Terminal *()> terminal,
                                     std::function<QCoro::Task<void>(QString linha)> autorizar) {
  return [terminal, autorizar](QString programa, QStringList argumentos,
                               QString pasta) -> QCoro::Task<ResultadoDoProcesso> {
    const std::function<QCoro::Task<void>(QString)> pedir = autorizar;
    QPointer<Terminal> t = terminal ? terminal() : nullptr;
    if (!t || !t->conectado() || !t->ssh()) co_return semTerminal();
    QStringList partes{aspasDeShell(programa)};
    for (const QString &a : argumentos) partes << aspasDeShell(a);
    const QString linha = naPasta(partes.join(QLatin1Char(' ')), pasta, FormaDoShell::posix);
    if (pedir) co_await pedir(linha);
    if (!t || !t->conectado() || !t->ssh()) co_return semTerminal();
    QPointer<ClienteSsh> ssh = t->ssh();
    const ResultadoDoExec r = co_await ssh->executar(linha);
    co_return ResultadoDoProcesso{r.codigo, QString::fromUtf8(r.saida), QString::fromUtf8(r.erro)};
  };
}

SnapshotsProjeto::ExecutarNoServidor executarPorSsh(ClienteSsh *ssh) {
  if (!ssh) return nullptr;
  QPointer<ClienteSsh> cliente(ssh);
  return [cliente](QString comando) -> QCoro::Task<ResultadoDoProcesso> {
    QPointer<ClienteSsh> c = cliente;
    if (!c) throw FalhaDoProcesso(QStringLiteral("A conexão com o servidor caiu."));
    const ResultadoDoExec r = co_await c->executar(comando);
    co_return ResultadoDoProcesso{r.codigo, QString::fromUtf8(r.saida), QString::fromUtf8(r.erro)};
  };
}
