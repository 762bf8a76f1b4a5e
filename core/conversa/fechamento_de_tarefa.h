#pragma once

#include "data/registros/message.h"
#include "data/registros/provider_profile.h"
#include "llm/llm_event.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One change found in an isolated work area: a kind letter and a path.
struct MudancaNaAreaIsolada {
  QString tipo;
  QString caminho;
  QString serializada() const { return tipo + QLatin1Char('\t') + caminho; }
};

struct InspecaoDaAreaIsolada {
  QList<MudancaNaAreaIsolada> mudancas;
  bool podeAplicar = false;
  QString motivo;
};

// A detached worktree or copy area a code task worked in, as the projects
// layer hands it over.
class AreaIsolada {
public:
  virtual ~AreaIsolada() = default;
  virtual QCoro::Task<InspecaoDaAreaIsolada> inspecionar(bool conferirDestino) = 0;
  // Applies the changes to the real project; the project paths that changed.
  virtual QCoro::Task<QStringList> aplicar() = 0;
  virtual QString noProjetoReal(const QString &caminho) const = 0;
  virtual QString rotulo() const = 0;
  virtual QString pasta() const = 0;
};

// What an audit of a task's work found: the open problems (unrecovered
// failures among them), the verifications and changes that succeeded, and
// whether a material action, a change of the project or a hand-off did.
struct AuditoriaDaTarefa {
  QStringList pendencias;
  QStringList verificacoes;
  QStringList alteracoes;
  QStringList falhas;
  bool acaoMaterial = false;
  bool alterouProjeto = false;
  bool transferiuTrabalho = false;
  // Some successful change needs a verification (exempt files need none).
  bool alteracaoAVerificar = false;
  // Every item that passed as a verification, repeats included.
  qint64 comandosDeVerificacao = 0;
};

// What the end of a completed turn knows about where its changes went.
struct FinalizacaoDaTarefa {
  // The files the isolated work area reported as applied (none without one).
  QStringList arquivosDaArea;
  // An isolated area was in use for this turn's own changes.
  bool usouArea = false;
  QString erroDePersistencia;
  // Some route of the turn was offered tools, or works through an official
  // vendor account.
  bool ferramentasDisponiveis = true;
  bool persistenciaConfirmada = true;
};

// The coding metrics of one run.
struct MetricasDoTurno {
  // Absent when the provider reported no cost.
  std::optional<qint64> custoCentavos;
  qint64 duracaoMs = 0;
  qint64 falhas = 0;
  qint64 trocasDeMotor = 0;
  qint64 ferramentas = 0;
  qint64 rodadas = 0;
  QString status;
  qint64 testes = 0;
  qint64 tokens = 0;
};

// The neighbours the closing calls: the deterministic conclusion of the task
// layer, the projects layer's area helpers and the coding metrics. Each
// default is the neutral answer of a layer that is not there.
struct ServicosDoFechamento {
  std::function<std::optional<AuditoriaDaTarefa>(const ExecucaoDaTarefa &, const QList<AcaoDaIa> &)>
      auditarExecucao = [](const ExecucaoDaTarefa &, const QList<AcaoDaIa> &) -> std::optional<AuditoriaDaTarefa> {
    return std::nullopt;
  };
  // Sets the record's stage ("concluida", "transferida" or "bloqueada"), its
  // pending items and receipt.
  std::function<AuditoriaDaTarefa(ExecucaoDaTarefa &, const QList<AcaoDaIa> &, qint64 agora,
                                  const FinalizacaoDaTarefa &)>
      finalizar = [](ExecucaoDaTarefa &e, const QList<AcaoDaIa> &, qint64 agora, const FinalizacaoDaTarefa &) {
        e.etapa = QStringLiteral("concluida");
        e.atualizadaEm = agora;
        return AuditoriaDaTarefa{};
      };
  std::function<void(ExecucaoDaTarefa &, qint64 agora, const QString &etapa, const QStringList &falhas,
                     const QStringList &pendencias, bool persistenciaConfirmada)>
      registrarEncerramento = [](ExecucaoDaTarefa &, qint64, const QString &, const QStringList &,
                                 const QStringList &, bool) {};
  std::function<AuditoriaDaTarefa(const QList<AcaoDaIa> &)> auditarAcoes = [](const QList<AcaoDaIa> &) {
    return AuditoriaDaTarefa{};
  };
  // Each finished action of a turn with a record, as evidence.
  std::function<void(ExecucaoDaTarefa &, const AcaoDaIa &, qint64 agora)> registrarAcao =
      [](ExecucaoDaTarefa &, const AcaoDaIa &, qint64) {};
  // The tool loop's check after each pass in code mode.
  std::function<AuditoriaDaTarefa(const std::vector<RespostaFerramenta> &, bool exigeAcao, bool exigeAlteracao)>
      auditarRespostas = [](const std::vector<RespostaFerramenta> &, bool, bool) { return AuditoriaDaTarefa{}; };
  // Rewrites the answer's texts, attachments and actions from the area's
  // paths to the real project's.
  std::function<void(Message &, const AreaIsolada &)> rebasearArtefatos = [](Message &, const AreaIsolada &) {};
  std::function<void(const QString &projeto, const QStringList &caminhos)> invalidarMapa =
      [](const QString &, const QStringList &) {};
  std::function<QCoro::Task<void>(MetricasDoTurno)> registrarMetricas = [](MetricasDoTurno) -> QCoro::Task<void> {
    co_return;
  };
  std::function<void(const Message &, const QString &modelo, const ProviderProfile &, int rodadas,
                     const AuditoriaDaTarefa &)>
      sincronizarEvidencia = [](const Message &, const QString &, const ProviderProfile &, int,
                                const AuditoriaDaTarefa &) {};
};

// One answer's closing, handed by the turn after its stream ended and
// before its final save.
struct FechamentoDaTarefa {
  std::shared_ptr<Message> resposta;
  std::shared_ptr<AreaIsolada> area;
  QString projetoInicial;
  std::function<QCoro::Task<void>()> esperarInspecoes = []() -> QCoro::Task<void> { co_return; };
  std::function<QCoro::Task<void>()> salvarAgora = []() -> QCoro::Task<void> { co_return; };
  // The session lets go of the area (and the answer leaves the table of
  // answers in areas when it was promoted).
  std::function<void(bool promovida)> soltarArea = [](bool) {};
  bool ferramentasDisponiveis = true;
  int rodadas = 0;
  std::optional<qint64> custoCentavos;
  QString modelo;
  ProviderProfile perfil;
  std::function<qint64()> agora;
};

// Promotes or preserves the isolated area, closes the execution record,
// sets the answer's duration and records the coding metrics, in that order.
QCoro::Task<void> fecharTarefaDeCodigo(FechamentoDaTarefa f, ServicosDoFechamento s);
