#pragma once

// Automations: an instruction bound to one conversation that a background
// agent worker carries out once at a chosen moment, or again every hour, day
// or week. One document holds them; a 20 s check starts the due ones through
// the executor the application gives, and the end of the worker's task
// closes the run.

#include "core/conversa/sinal.h"
#include "core/conversa/temporizador.h"
#include "data/base/json.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class LogLocal;
class Tarefas;

enum class FrequenciaAutomacao { umaVez, aCadaHora, diariamente, semanalmente };

namespace frequencias {
QList<FrequenciaAutomacao> todas();
// Stored by its name, compared exactly.
QString nome(FrequenciaAutomacao f);
std::optional<FrequenciaAutomacao> deNome(const QString &nome);
// Exact elapsed durations, not calendar steps; 0 for a single run.
qint64 periodoMs(FrequenciaAutomacao f);
} // namespace frequencias

// A record whose number field holds something else: the reader cannot go on
// with it.
class ErroDeAutomacao : public std::runtime_error {
public:
  explicit ErroDeAutomacao(const QString &m) : std::runtime_error(m.toStdString()) {}
};

struct Automacao {
  QString id;
  QString titulo;
  QString instrucao;
  QString perfil;
  QString provedorId;
  QString modelo;
  QString conversaId;
  FrequenciaAutomacao frequencia = FrequenciaAutomacao::umaVez;
  // Milliseconds since the epoch.
  qint64 proximaExecucao = 0;
  bool ativa = true;
  bool executando = false;
  std::optional<qint64> ultimaExecucao;
  QString ultimoEstado;
  QString ultimaTarefaId;
  qint64 execucoes = 0;
  QString aparelhoId;
  qint64 revisao = 0;
  bool pendenteSync = true;
  qint64 executarAgoraEm = 0;
  qint64 executarAgoraConfirmadoEm = 0;

  // None for a record without its id, conversation, instruction, a known
  // frequency or a positive moment; throws ErroDeAutomacao for a number
  // field that holds no number. Reading the document (`recuperarInterrompida`)
  // turns a run left going into "interrompida".
  static std::optional<Automacao> fromJson(const Json &j, bool recuperarInterrompida = true);
  Json toJson() const;
};

struct NovaAutomacao {
  QString conversaId;
  QString titulo;
  QString instrucao;
  FrequenciaAutomacao frequencia = FrequenciaAutomacao::umaVez;
  qint64 quando = 0;
  QString perfil;
  QString provedorId;
  QString modelo;
};

class Automacoes : public QObject {
  Q_OBJECT
public:
  struct Servicos {
    // The document; empty: "automations/automations.json" in the support
    // folder.
    QString arquivo;
    LogLocal *log = nullptr;
    // Microseconds since the epoch.
    std::function<qint64()> agoraUs;
    Temporizacao temporizacao;
  };

  Automacoes();
  explicit Automacoes(Servicos s, QObject *parent = nullptr);
  static Automacoes &instance();

  // Assigned by the application at start: the run's starter (answers the
  // background task's id), this device's id and the account exchange, which
  // is called without waiting.
  std::function<QCoro::Task<QString>(Automacao)> iniciarExecucao;
  QString aparelhoId;
  std::function<void()> sincronizarConta;

  QCoro::Task<void> carregar();
  QCoro::Task<void> verificarVencidas();
  QCoro::Task<void> executarAgora(QString id);
  QCoro::Task<void> registrarConclusao(QString tarefaId, QString estado);
  // Throws std::invalid_argument without a conversation or an instruction.
  QCoro::Task<Automacao> criar(NovaAutomacao nova);
  // Throws std::invalid_argument for an unknown id or no instruction, and
  // ErroDeEstado while it runs.
  QCoro::Task<void> atualizar(QString id, NovaAutomacao campos);
  QCoro::Task<void> definirAtiva(QString id, bool ativa);
  QCoro::Task<void> excluir(QString id);
  // Stops the due check and waits for the pending writes.
  QCoro::Task<void> encerrar();

  QList<Automacao> tudo() const { return _lista; }
  QList<Automacao> daConversa(const QString &conversaId) const;
  std::optional<Automacao> porId(const QString &id) const;
  // The service's clock, in milliseconds since the epoch: screens take
  // "now" from it.
  qint64 agoraMs() const { return _agoraMs(); }

  // The account exchange's two halves: what goes out, and the merge of the
  // reply (answers the ids to run now). The merge throws for an element it
  // cannot read.
  QList<Json> paraSincronia() const;
  QCoro::Task<QStringList> aplicarSincronia(QList<Json> recebidas, QString aparelho);

  QString _arquivo() const;
  // The tombstones, in the order they were made: id and revision.
  QList<std::pair<QString, qint64>> apagadas() const { return _apagadas; }

  static constexpr std::chrono::milliseconds kIntervalo{20000};

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _despachar(QString id, qint64 momento, bool manual);
  QCoro::Task<void> _persistir();
  QCoro::Task<void> _persistirAgora();
  QString _preservarInvalido();
  void _registrarInvalido(const QString &falha);
  void _sincronizar();
  Automacao *_mut(const QString &id);
  qint64 _agoraUs() const;
  qint64 _agoraMs() const;
  LogLocal &_log() const;

  Servicos _s;
  QList<Automacao> _lista;
  // Deleted ids with their revision, kept until the account confirms them.
  QList<std::pair<QString, qint64>> _apagadas;
  QSet<QString> _despachando;
  CadeiaDeTarefas _gravacoes;
  std::optional<QString> _aPreservar;
  std::unique_ptr<Temporizador> _timer;
};

// The executor of the application: an agent worker of the automation's
// conversation, with its instruction, profile and title, on its fixed engine
// when it has one; answers the worker task's id.
std::function<QCoro::Task<QString>(Automacao)> executorDeTrabalhadores(Tarefas &tarefas);
