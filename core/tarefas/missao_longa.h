#pragma once

// Long missions: multi-cycle Code work bound to one conversation, within a
// time and cost budget. `MissoesLongas` keeps at most one mission per
// conversation, the regression scenarios drawn from negative feedback on
// mission answers, and the one file ("long_tasks/missions.json") in which
// both survive restarts. It decides; the application state drives.

#include "core/conversa/sinal.h"
#include "core/shell/falha_operacional.h"
#include "data/base/json.h"
#include "data/registros/message.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <optional>

class Store;

enum class EstadoMissaoLonga {
  ativa,            // a cycle runs or is about to run
  aguardandoTarefa, // waiting for the mission's durable tasks, or for their result to be checked
  aguardandoRede,   // waiting for the network before the next cycle
  aguardandoSsh,    // waiting for the SSH connection before the next cycle
  pausada,          // stopped at a safe point; needs the person
  concluida,        // finished with a valid completion receipt
  limiteAtingido,   // time or budget exhausted
  parada,           // stopped by the person
};
QString nomeDe(EstadoMissaoLonga e);
std::optional<EstadoMissaoLonga> estadoMissaoDeNome(const QString &nome);
// `ativa`, `aguardandoTarefa`, `aguardandoRede` or `aguardandoSsh`.
bool emAndamento(EstadoMissaoLonga e);

enum class EstadoRevisaoRegressao { aguardando, aprovada, descartada, retirada };
QString nomeDe(EstadoRevisaoRegressao e);

enum class ComportamentoPerdaMissao { aguardar, pausar };

// One durable background command of a mission; pending while it has no end.
struct TarefaDaMissao {
  QString id;
  qint64 iniciadaEm = 0;
  std::optional<qint64> terminouEm;
  std::optional<bool> ok;
  QString resumo;

  bool pendente() const { return !terminouEm; }
  TarefaDaMissao concluir(qint64 fim, const QString &resumo, bool ok) const;
  Json toJson() const;
  bool operator==(const TarefaDaMissao &) const = default;
};

// One entry of a mission's failure history.
struct FalhaDaMissao {
  qint64 em = 0;
  QString motivo;
  QString codigo;
  TipoFalhaOperacional tipo = TipoFalhaOperacional::desconhecida;
  AcaoRecuperacaoOperacional acao = AcaoRecuperacaoOperacional::encerrarFalha;

  Json toJson() const;
  bool operator==(const FalhaDaMissao &) const = default;
};

struct MissaoLonga {
  QString id;          // "ml-<start ms>-<conversation id>"
  QString conversaId;  // the store's key
  QString pedido;
  QString provedorId;
  QString modelo;
  qint64 iniciadaEm = 0;
  qint64 atualizadaEm = 0;
  EstadoMissaoLonga estado = EstadoMissaoLonga::pausada;
  qint64 ciclo = 0;
  QStringList plano;
  QString ultimaMensagemId;
  QString ultimoCheckpoint;
  QString proximoPasso;
  QString executor;
  QString projetoId;
  QString executorId;
  // Absent: the policy's ceiling applies; 0 or less: no ceiling.
  std::optional<qint64> orcamentoMaximoCentavos;
  qint64 custoCentavos = 0;
  QString assinaturaProgresso;
  qint64 repeticoesSemProgresso = 0;
  QList<FalhaDaMissao> falhas;
  QList<TarefaDaMissao> tarefas;

  bool emAndamento() const { return ::emAndamento(estado); }
  int tarefasPendentes() const;
  // From the start to now while in progress, else to the last change.
  qint64 duracaoMs(qint64 agora) const;
  // An `ativa` mission with nothing left in a durable task is mid-cycle.
  bool podeFecharComSeguranca() const;

  Json toJson() const;
  // Throws ErroDaMissao for a field of the wrong kind.
  static MissaoLonga fromJson(const Json &j);
  bool operator==(const MissaoLonga &) const = default;
};

// A sanitized regression scenario: no text of the conversation.
struct CenarioRegressaoMissao {
  QString id;
  QString origemHash;
  QString motivo;
  QString cenario;
  QString estadoResposta;
  QString estadoMissao;
  qint64 ciclo = 0;
  bool temCheckpoint = false;
  QStringList codigosFalha;
  qint64 tarefasDuraveis = 0;
  qint64 criadoEm = 0;
  qint64 atualizadoEm = 0;
  EstadoRevisaoRegressao estado = EstadoRevisaoRegressao::aguardando;

  CenarioRegressaoMissao revisar(qint64 agora, EstadoRevisaoRegressao novo) const;
  Json toJson() const;
  // None when its id or origin is blank; throws ErroDaMissao for a field of
  // the wrong kind.
  static std::optional<CenarioRegressaoMissao> fromJson(const Json &j);
  bool operator==(const CenarioRegressaoMissao &) const = default;
};

// The policy every decision takes, read afresh from the preferences.
struct PoliticaMissaoLonga {
  bool missoesAtivas = true;
  bool continuarAutomaticamente = true;
  std::chrono::milliseconds duracaoMaxima = std::chrono::minutes(480);
  int maxSimultaneas = 4;
  ComportamentoPerdaMissao perdaRede = ComportamentoPerdaMissao::aguardar;
  ComportamentoPerdaMissao perdaSsh = ComportamentoPerdaMissao::aguardar;
  qint64 orcamentoCentavos = 0;
};
PoliticaMissaoLonga politicaTarefasLongas(const Store &store);

// What a decision left the mission in, and whether the application continues
// it on its own after `atraso`.
struct DecisaoDaMissao {
  MissaoLonga missao;
  bool continuar = false;
  std::chrono::milliseconds atraso{0};
};

// A failure of the missions' service itself (a record that does not read,
// a changed binding at a cycle's start).
class ErroDaMissao : public std::runtime_error {
public:
  explicit ErroDaMissao(const QString &frase) : std::runtime_error(frase.toStdString()), frase(frase) {}
  QString frase;
};

// The arguments of a cycle's start.
struct InicioDeCiclo {
  qint64 agora = 0;
  QString conversaId;
  QString executor;
  QString executorId;
  QString modelo;
  QString pedido;
  QStringList plano;
  PoliticaMissaoLonga politica;
  QString projetoId;
  QString provedorId;
};

class MissoesLongas : public QObject {
  Q_OBJECT
public:
  struct Servicos {
    // The "long_tasks" folder; empty: under the support folder.
    QString raiz;
    std::function<qint64()> agora;
  };

  MissoesLongas();
  explicit MissoesLongas(Servicos s, QObject *parent = nullptr);
  static MissoesLongas &instance();
  static void instalar(MissoesLongas *m);

  // Replaces the contents with the file's.
  QCoro::Task<void> carregar();

  std::optional<MissaoLonga> daConversa(const QString &conversaId) const;
  // Newest change first.
  QList<MissaoLonga> tudo() const;
  int emAndamento() const;
  // Newest change first.
  QList<CenarioRegressaoMissao> regressoes() const;
  QList<CenarioRegressaoMissao> aguardandoRevisao() const;
  QCoro::Task<void> migrarProjetoLegado(QString antigo, QString conversaId, QString novo);

  // Cycles and failure policy.
  bool podeIniciarCiclo(const QString &conversaId, const PoliticaMissaoLonga &p) const;
  // None when missions are off or no slot is free; throws ErroDaMissao with
  // the pause's sentence when the mission's project or executor changed.
  QCoro::Task<std::optional<MissaoLonga>> iniciarCiclo(InicioDeCiclo inicio);
  QCoro::Task<std::optional<DecisaoDaMissao>> concluirCiclo(qint64 agora, QString conversaId,
                                                            std::optional<qint64> custoCentavos, Message mensagem,
                                                            PoliticaMissaoLonga p);
  QCoro::Task<void> registrarFalhaDeFinalizacao(qint64 agora, QString conversaId, std::optional<qint64> custoCentavos,
                                                Message mensagem, QString texto);
  // A durable background command the agent started in the mission.
  QCoro::Task<void> registrarTarefa(qint64 agora, QString conversaId, QString tarefaId);
  // Records the task's end; true when no task of the mission is pending any
  // more. A mission no longer in progress keeps its state.
  QCoro::Task<bool> concluirTarefa(qint64 agora, QString conversaId, QString resumo, bool ok, QString tarefaId);
  QCoro::Task<std::optional<DecisaoDaMissao>> prepararRetomadaAposReinicio(qint64 agora, QString conversaId,
                                                                           Message mensagem, PoliticaMissaoLonga p);
  QCoro::Task<std::optional<DecisaoDaMissao>> validarEsperaDeInfraestrutura(qint64 agora, QString conversaId,
                                                                            PoliticaMissaoLonga p);
  QCoro::Task<void> pausar(QString conversaId, QString motivo);
  QCoro::Task<void> parar(QString conversaId, QString motivo);
  QCoro::Task<void> atualizarObjetivo(QString conversaId, QString texto);

  // Regression review.
  QCoro::Task<void> registrarFeedbackParaRegressao(qint64 agora, QString avaliacao, QString conversaId,
                                                   QString status, QString mensagemId, QString motivo);
  QCoro::Task<bool> revisarRegressao(qint64 agora, bool aprovar, QString id);
  // Counts and states only: no id, text, path or code.
  Json resumoSanitizado() const;

  // Every write scheduled so far has finished.
  QCoro::Task<void> aguardarGravacoes() const { return _gravacoes.esperar(); }

  static QString _cortar(const QString &texto, qsizetype limite);
  static QStringList _planoSeguro(const QStringList &plano);
  static QString _assinaturaDoProgresso(const ExecucaoDaTarefa &e);
  static EstadoEfeitoOperacional _estadoDoEfeito(const ExecucaoDaTarefa &e);
  QString _raiz() const;
  QString _arquivo() const;
  QCoro::Task<void> _persistir();

Q_SIGNALS:
  void mudou();

private:
  qint64 _agora() const { return _s.agora(); }
  MissaoLonga *_missao(const QString &conversaId);
  // Persists, then notifies: a failed write fails the operation unnotified.
  QCoro::Task<void> _gravarENotificar();
  void _registrarFalha(MissaoLonga &m, const QString &texto, qint64 agora, const FalhaOperacional &f);
  DecisaoDaMissao _politicaDeFalha(MissaoLonga &m, const ExecucaoDaTarefa *e, const QString &texto, qint64 agora,
                                   const PoliticaMissaoLonga &p);
  QString _preservarEstadoInvalido();
  std::optional<QString> _limiteAlcancado(const MissaoLonga &m, qint64 agora, const PoliticaMissaoLonga &p) const;
  int _emAndamentoFora(const QString &conversaId) const;

  Servicos _s;
  std::map<QString, MissaoLonga> _missoes;
  QList<CenarioRegressaoMissao> _regressoes;
  CadeiaDeTarefas _gravacoes;
  std::optional<QString> _ilegivel;
};
