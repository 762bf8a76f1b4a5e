#include "app/fiacao_do_git.h"

#include "core/conversa/app_state.h"
#include "core/conversa/motor_de_turno.h"
#include "core/ferramentas/busca_em_projeto.h"
#include "core/ferramentas/despachante.h"
#include "core/git/processo_git.h"
#include "core/git/ramos_git.h"
#include "core/git/snapshots_projeto.h"
#include "core/terminal/terminal.h"

#include <QPointer>

namespace {

// A Git line on the server goes through the conversation's terminal, which
// asks the permission of each line and runs one command at a time.
ExecutorDeComando executorNoTerminal(QString conversaId) {
  return [conversaId](QString programa, QStringList argumentos, QString pasta) -> QCoro::Task<ResultadoDoProcesso> {
    QPointer<Terminal> t = Terminais::instance().existente(conversaId);
    if (!t || !t->conectado())
      co_return ResultadoDoProcesso{127, QString(), QStringLiteral("O terminal do servidor não abriu.")};
    QStringList partes{aspasDeShell(programa)};
    for (const QString &a : argumentos) partes << aspasDeShell(a);
    const QString linha = partes.join(QLatin1Char(' '));
    const std::optional<SaidaDoComando> s = co_await t->rodar(linha, pasta);
    if (!s) co_return ResultadoDoProcesso{127, QString(), QStringLiteral("O terminal do servidor não abriu.")};
    const int codigo = s->codigo ? *s->codigo : (s->deuCerto() ? 0 : 1);
    co_return ResultadoDoProcesso{codigo, s->textoLimpo(), QString()};
  };
}

} // namespace

void ligarGit(AppState &estado, VizinhosDoTurno &turno, Ferramentas &ferramentas, ServicosDoTerminal &terminal) {
  (void)turno;
  registrarRamosGit(ferramentas);
  ganchosDoGit().executorNoServidor = [](QString conversaId) { return executorNoTerminal(conversaId); };

  // Every command a terminal runs in a project folder is snapshotted first;
  // a snapshot that fails stops the command.
  terminal.antesDeComandoLocal = [](QString pasta) -> QCoro::Task<void> {
    co_await SnapshotsProjeto::instance().antesDeComandoLocal(pasta);
  };
  terminal.antesDeComandoRemoto = [](ClienteSsh *ssh, QString pasta) -> QCoro::Task<void> {
    QPointer<ClienteSsh> cliente(ssh);
    SnapshotsProjeto::ExecutarNoServidor executar;
    if (ssh)
      executar = [cliente](QString comando) -> QCoro::Task<ResultadoDoProcesso> {
        QPointer<ClienteSsh> c = cliente;
        if (!c) throw FalhaDoProcesso(QStringLiteral("A conexão com o servidor caiu."));
        const ResultadoDoExec r = co_await c->executar(comando);
        co_return ResultadoDoProcesso{r.codigo, QString::fromUtf8(r.saida), QString::fromUtf8(r.erro)};
      };
    co_await SnapshotsProjeto::instance().antesDeComandoRemoto(executar, pasta);
  };
  ferramentas.ganchos.semDesfazerDeComando = [](QString pasta) {
    return SnapshotsProjeto::instance().semDesfazerDeComando(pasta);
  };

  // The review's short status runs through the Git runner: its limit ends
  // the process tree and no credential prompt waits on a terminal.
  Vizinhos::Projetos &p = estado.vizinhos.projetos;
  p.contextoGitDaRevisao = [pastaDe = p.pastaGitDaRevisao](QString conversa) -> QCoro::Task<std::optional<QString>> {
    if (!pastaDe) co_return std::nullopt;
    const std::optional<QString> pasta = co_await pastaDe(conversa);
    if (!pasta) co_return std::nullopt;
    const QStringList a{QStringLiteral("-C"), *pasta, QStringLiteral("status"), QStringLiteral("--short"),
                        QStringLiteral("--branch")};
    OpcoesDoProcesso o;
    o.limiteMs = 3000;
    const QString git = QStringLiteral("git");
    SaidaCrua r;
    try {
      r = co_await rodarProcesso(git, a, QString(), o);
    } catch (const FalhaDoProcesso &) {
      co_return std::nullopt;
    }
    const QString saida = QString::fromUtf8(r.saida).trimmed();
    if (r.codigo != 0 || saida.isEmpty()) co_return std::nullopt;
    co_return saida;
  };
}
