/*
 * Closes a code task's answer once its stream has ended. Changes made in an isolated area are
 * first promoted to the real project or left in the area, and that outcome can turn a completed
 * answer into a blocked one. The resulting status then selects how the execution record is closed,
 * and the metrics are taken last from the settled answer. The steps share the answer through a
 * reference, while textoDaArea, persistidos and confirmada carry the area's outcome to the record.
 */
#include "core/conversa/fechamento_de_tarefa.h"

#include "core/conversa/retomada_duravel.h"
#include "core/conversa/traducao.h"
#include "data/base/console.h"
#include "llm/fallback_de_motor.h"
#include "llm/llm_exception.h"

#include <stdexcept>

namespace {

// Lets a refused promotion take the same catch path as a real error. The message is stored as
// UTF-8, which textoDoErro reads back.
class FalhaDaPromocao : public std::runtime_error {
public:
  explicit FalhaDaPromocao(const QString &m) : std::runtime_error(m.toStdString()) {}
};

QString textoDoErro(const std::exception_ptr &e) {
  try {
    std::rethrow_exception(e);
  } catch (const LlmException &x) {
    return x.mensagem;
  } catch (const std::exception &x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
    return QStringLiteral("erro desconhecido");
  }
}

// The failure as the person may read it: the area's folder by its name.
QString erroSeguroDaArea(const QString &erro, const AreaIsolada &area) {
  QString t = erro;
  // The empty check matters: QString::replace with an empty search text would insert the label
  // around every character.
  if (!area.pasta().isEmpty()) t.replace(area.pasta(), area.rotulo());
  return t;
}

QString pontoDaArea(const AreaIsolada &area) {
  return traduzir("Área temporária do Vexora") + QStringLiteral(" · ") + area.rotulo();
}

QStringList serializadas(const InspecaoDaAreaIsolada &i) {
  QStringList r;
  for (const MudancaNaAreaIsolada &m : i.mudancas) r << m.serializada();
  return r;
}

} // namespace

QCoro::Task<void> fecharTarefaDeCodigo(FechamentoDaTarefa f, ServicosDoFechamento s) {
  // Stays valid across suspensions because f, held by value in the coroutine, keeps the shared
  // pointer.
  Message &r = *f.resposta;
  const bool usouArea = static_cast<bool>(f.area);
  QString textoDaArea;
  QStringList persistidos;
  bool confirmada = true;

  if (usouArea) {
    AreaIsolada &area = *f.area;
    std::optional<AuditoriaDaTarefa> auditoria;
    if (r.execucao) auditoria = s.auditarExecucao(*r.execucao, r.acoes);
    const bool completa = r.status == QLatin1String("completed");
    // Without an audit, the completed status alone allows promotion. An audit with open items
    // keeps the changes in the area.
    if (completa && (!auditoria || auditoria->pendencias.isEmpty())) {
      bool promovida = false;
      try {
        // Pending inspections must end before the area is examined and applied.
        co_await f.esperarInspecoes();
        if (r.execucao) {
          r.execucao->estadoDaPromocao = QStringLiteral("conferindo");
          r.execucao->atualizadaEm = f.agora();
          co_await f.salvarAgora();
        }
        const InspecaoDaAreaIsolada inspecao = co_await area.inspecionar(true);
        if (r.execucao) {
          r.execucao->mudancasNaArea = serializadas(inspecao);
          // The stage is saved before any file is applied, so an interruption leaves "aplicando"
          // on record. A conflict is saved as well before the throw below.
          r.execucao->estadoDaPromocao = inspecao.podeAplicar ? QStringLiteral("aplicando") : QStringLiteral("conflito");
          r.execucao->atualizadaEm = f.agora();
          co_await f.salvarAgora();
        }
        if (!inspecao.podeAplicar)
          throw FalhaDaPromocao(inspecao.motivo.isEmpty()
                                    ? QStringLiteral("A promoção segura encontrou um conflito no destino.")
                                    : inspecao.motivo);
        const QStringList aplicados = co_await area.aplicar();
        for (const MudancaNaAreaIsolada &m : inspecao.mudancas) persistidos << m.caminho;
        s.rebasearArtefatos(r, area);
        promovida = true;
        if (r.execucao) {
          r.execucao->estadoDaPromocao = QStringLiteral("aplicada");
          r.execucao->atualizadaEm = f.agora();
        }
        s.invalidarMapa(f.projetoInicial, aplicados);
      } catch (...) {
        // A handler cannot use co_await, so the blocked state is set here in memory only, without
        // calling salvarAgora.
        const std::exception_ptr falha = std::current_exception();
        try {
          // A failed promotion must not report its files as persisted.
          persistidos.clear();
          textoDaArea = QStringLiteral("isolamento_git: ") + erroSeguroDaArea(textoDoErro(falha), area);
          if (r.execucao && r.execucao->checkpoint) {
            for (ArquivoDoCheckpoint &a : r.execucao->checkpoint->arquivos) {
              const QString real = area.noProjetoReal(a.caminho);
              // Only a path that differs in the real project gets a separate destination.
              if (real != a.caminho) a.caminhoDestino = real;
            }
          }
          r.status = QStringLiteral("blocked");
          r.error = textoDaArea;
          if (r.execucao) {
            r.execucao->etapa = QStringLiteral("bloqueada");
            r.execucao->estadoDaPromocao = QStringLiteral("conflito");
            r.execucao->pendencias = {textoDaArea};
            r.execucao->retomadaDisponivel = true;
            r.execucao->pontoSeguro = pontoDaArea(area);
            r.execucao->atualizadaEm = f.agora();
          }
          confirmada = false;
        } catch (...) {
          // The area is released even if recording the failure throws, as the rethrow skips the
          // normal release below.
          f.soltarArea(false);
          throw;
        }
      }
      f.soltarArea(promovida);
    } else {
      co_await f.esperarInspecoes();
      try {
        const InspecaoDaAreaIsolada inspecao = co_await area.inspecionar(false);
        // The list of changes is only informative here, so a failed inspection is ignored and the
        // record keeps what it had.
        if (r.execucao) r.execucao->mudancasNaArea = serializadas(inspecao);
      } catch (...) {
      }
      if (r.execucao) {
        r.execucao->estadoDaPromocao = QStringLiteral("preservada");
        r.execucao->retomadaDisponivel = true;
        r.execucao->pontoSeguro = pontoDaArea(area);
        r.execucao->atualizadaEm = f.agora();
        co_await f.salvarAgora();
      }
      f.soltarArea(false);
      textoDaArea = completa
                        ? QStringLiteral("A área isolada foi preservada porque a verificação ainda tem pendências.")
                        : QStringLiteral("A área isolada foi preservada porque a execução não terminou com sucesso.");
      confirmada = false;
    }
  }

  if (r.execucao) {
    ExecucaoDaTarefa &e = *r.execucao;
    const qint64 agora = f.agora();
    // Also reached when the area was kept because of open items: the status is still completed,
    // and finalizar receives the reason and an unconfirmed persistence.
    if (r.status == QLatin1String("completed")) {
      FinalizacaoDaTarefa fim;
      fim.arquivosDaArea = persistidos;
      fim.usouArea = usouArea && !e.origemRetomadaId;
      fim.erroDePersistencia = textoDaArea;
      fim.ferramentasDisponiveis = f.ferramentasDisponiveis;
      fim.persistenciaConfirmada = confirmada;
      const AuditoriaDaTarefa auditoria = s.finalizar(e, r.acoes, agora, fim);
      if (auditoria.pendencias.isEmpty()) {
        // With nothing pending, only handed-over work can still be resumed.
        const bool transferida = e.etapa == QLatin1String("transferida");
        e.retomadaDisponivel = transferida;
        e.pontoSeguro = transferida ? descreverPontoSeguro(e) : QString();
      } else {
        r.status = QStringLiteral("blocked");
        // Open items block an answer that claimed completion. Items "a" and "b" give
        // "verificacao_pendente: a | b".
        r.error = QStringLiteral("verificacao_pendente: ") + auditoria.pendencias.join(QStringLiteral(" | "));
        e.retomadaDisponivel = true;
        e.pontoSeguro = descreverPontoSeguro(e);
      }
    } else {
      const bool falhou = r.status == QLatin1String("failed");
      const bool cancelada = r.status == QLatin1String("cancelled");
      // The engine diagnosis is made only for failed answers, from the saved error text.
      const bool recuperavel =
          falhou && diagnosticarFalhaDoMotor(LlmException(r.error.value_or(QString()))).recuperavel;
      // A status other than cancelled or failed falls to "bloqueada", which includes the one set
      // by a failed promotion.
      const QString etapa = cancelada ? QStringLiteral("cancelada")
                            : falhou  ? QStringLiteral("falhou")
                                      : QStringLiteral("bloqueada");
      QStringList pendencias;
      const QString erro = r.error.value_or(QString()).trimmed();
      if (!erro.isEmpty()) pendencias << erro;
      else if (cancelada) pendencias << QStringLiteral("A tarefa foi interrompida antes da conclusão.");
      e.etapa = etapa;
      // Work kept in an area can be resumed whatever the error was; without an area, only a
      // recoverable failure can.
      e.retomadaDisponivel = usouArea || recuperavel;
      e.pontoSeguro = usouArea || recuperavel ? descreverPontoSeguro(e) : QString();
      e.pendencias = pendencias;
      e.atualizadaEm = agora;
      s.registrarEncerramento(e, agora, etapa, falhou ? pendencias : QStringList(), pendencias, confirmada);
    }
    // Runs after both branches, when the stage and the resume flag have been set.
    frearRetomadaRepetida(e, f.agora(), traduzir(textoDoFreioDeRetomada()));
  }

  // A duration already measured is kept. Otherwise a start at 1000 and a clock of 4500 give 3500,
  // set here because the metrics read it.
  if (!r.duracaoMs) r.duracaoMs = f.agora() - r.createdAt;

  if (r.execucao) {
    const AuditoriaDaTarefa acoes = s.auditarAcoes(r.acoes);
    MetricasDoTurno m;
    m.custoCentavos = f.custoCentavos;
    m.duracaoMs = r.duracaoMs.value_or(0);
    for (const AcaoDaIa &a : r.acoes) m.falhas += a.ok ? 0 : 1;
    m.trocasDeMotor = r.execucao->trocasDeMotor.size();
    m.ferramentas = r.acoes.size();
    m.rodadas = f.rodadas;
    m.status = r.status;
    m.testes = acoes.comandosDeVerificacao;
    m.tokens = r.tokensIn.value_or(0) + r.tokensOut.value_or(0);
    // A failure to store the metrics is only logged, so the evidence call below still happens.
    try {
      co_await s.registrarMetricas(m);
    } catch (...) {
      console::escrever(QStringLiteral("metricas-coding"),
                        QStringLiteral("não foi possível gravar: ") + textoDoErro(std::current_exception()));
    }
    s.sincronizarEvidencia(r, f.modelo, f.perfil, f.rodadas, acoes);
  }
}
