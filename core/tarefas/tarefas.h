#pragma once

// Every background task of every conversation: the store, its two files
// and its recovery, command tasks on this computer with their monitor and
// resource limits, and their stop.

#include "core/conversa/sinal.h"
#include "core/conversa/temporizador.h"
#include "core/conversa/trabalhadores.h"
#include "core/tarefas/isolamento_tarefa.h"
#include "core/tarefas/tarefa.h"
#include "core/terminal/cliente_ssh.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QProcess;
class SessaoRemota;
class Store;
class Permissoes;
class Terminais;
class LogLocal;
class Db;
class PerfisAgente;

struct OpcoesDeInicio {
  QString escopo;
  std::optional<QString> pasta;
  bool porIA = true;
};

// The named arguments of a delegation.
struct OpcoesDoTrabalhador {
  QString escopo;
  QString modelo;
  qint64 orcamentoTokens = 0;
  QMap<QString, QString> permissoesHerdadas;
  QString provedorId;
};

class Tarefas : public QObject {
  Q_OBJECT
public:
  // What the store reaches outside; a test gives its own. Unset services
  // are the process-wide ones.
  struct Servicos {
    QString raiz;  // the task root; empty: "tasks" under the support folder
    Store *store = nullptr;
    Permissoes *permissoes = nullptr;
    Terminais *terminais = nullptr;
    LogLocal *log = nullptr;
    Db *db = nullptr;
    PerfisAgente *perfis = nullptr;
    std::function<qint64()> agora;
    Temporizacao temporizacao;
    std::chrono::milliseconds tique{1000};
    // The period of a remote task's monitor.
    std::chrono::milliseconds tiqueRemoto{3000};
    // Free bytes of the volume of a local path, none when it cannot be
    // measured.
    std::function<std::optional<qint64>(QString caminho)> espacoLivre;
    // The project snapshot taken before a command runs in a folder.
    std::function<QCoro::Task<void>(QString pasta)> antesDeComandoLocal;
  };

  Tarefas();
  explicit Tarefas(Servicos servicos, QObject *parent = nullptr);
  ~Tarefas() override;
  static Tarefas &instance();
  static void instalar(Tarefas *t);

  // Called once per ended task with the very record the store holds.
  std::function<void(const Tarefa &)> aoConcluirTarefa;

  // The application state's side of workers, installed at start before the
  // stores load. Unset, delegation refuses and the others answer false.
  std::function<QCoro::Task<void>(Tarefa)> executarTrabalhador;
  std::function<QCoro::Task<bool>(Tarefa, QString orientacao)> orientarTrabalhador;
  std::function<QCoro::Task<bool>(Tarefa)> pausarTrabalhador;
  std::function<QCoro::Task<bool>(Tarefa)> retomarTrabalhador;
  std::function<QCoro::Task<bool>(Tarefa)> cancelarTrabalhador;
  std::function<QCoro::Task<FotografiaDelegacao>(QString paiId)> fotografarDelegacao;

  QList<Tarefa> tudo() const;
  const Tarefa *porId(const QString &id) const;
  QList<Tarefa> daConversa(const QString &conversaId) const;
  const Tarefa *porConversaFilha(const QString &conversaId) const;
  QCoro::Task<void> limparTerminadas();

  QCoro::Task<void> carregarComandos();

  // Throws with the sentence to show when a check refuses, before any task
  // exists.
  QCoro::Task<Tarefa> iniciar(QString comando, QString conversaId, QString titulo, OpcoesDeInicio opcoes = {});
  QCoro::Task<bool> parar(QString id);

  // Delegated workers. Starts a worker in a child conversation of the
  // conversation: the one entry of the tool, automations and teams. Throws
  // with the sentence to show (the limits of 4 per conversation and 8 on the
  // device, an unknown profile, a parent gone) before any task exists; the
  // task is returned at once, its executor runs behind it.
  QCoro::Task<Tarefa> iniciarTrabalhador(QString conversaId, QString instrucao, QString perfil, QString titulo,
                                         OpcoesDoTrabalhador opcoes = {});
  QCoro::Task<void> carregarAgentes();
  QCoro::Task<void> vincularAgente(QString id, QString filhaId, QString modelo);
  QCoro::Task<void> concluirAgente(QString id, EstadoTarefa estado, QString resultado,
                                   std::optional<QString> modelo = std::nullopt);
  // True when the budget is reached (the worker is then paused).
  QCoro::Task<bool> registrarUsoAgente(QString filhaId, qint64 tokens);
  QCoro::Task<bool> pausar(QString id);
  QCoro::Task<bool> retomar(QString id);
  QCoro::Task<bool> orientar(QString id, QString orientacao);
  QCoro::Task<void> registrarEventoDaConversaFilha(QString filhaId, QString tipo, QString rotulo,
                                                   QString detalhe = {});
  void _isolarTrabalhador(const QString &id, const IsolamentoDoTrabalhador &iso);
  static Trabalhador trabalhadorDe(const Tarefa &t);
  QCoro::Task<void> pararTudo();
  // Waits for every file write queued so far.
  QCoro::Task<void> aguardarGravacoes() const;

  QString _raiz() const;
  QCoro::Task<void> _persistir();

Q_SIGNALS:
  void mudou();

private:
  struct Monitor;
  Tarefa *_mut(const QString &id);
  qint64 _agora() const;
  Store &_store() const;
  LogLocal &_log() const;
  void _notificar() { Q_EMIT mudou(); }
  void _notificarConclusaoSeCanonica(const QString &id);

  QCoro::Task<void> _persistirAgora();
  QString _preservarEstadoInvalido();
  void _registrarEstadoInvalido(const QString &caminho, const QString &falha);
  QCoro::Task<void> _recuperar(QString id);

  QCoro::Task<void> _iniciarLocal(QString id);
  QCoro::Task<void> _iniciarRemota(QString id);
  void _falhouAoIniciar(const QString &id, const QString &erro);
  QCoro::Task<void> _validarRecursosAntesDeIniciar(std::optional<QString> pasta, bool remota, ClienteSsh *cliente);
  QCoro::Task<void> _validarEspacoMedido(QString destino, std::optional<qint64> livre, qint64 reserva);

  // Refreshes the output from the output log and gives the wrapper's exit
  // status, both read on a worker.
  QCoro::Task<std::optional<qint64>> _lerArquivos(QString id);
  // Whether the task's launcher still lives and is still the task's.
  QCoro::Task<bool> _launcherVivo(QString id);
  // A task whose launcher is gone without an exit status fails.
  QCoro::Task<void> _semProcesso(QString id, bool anunciar);
  QCoro::Task<void> _encerrou(QString id, qint64 codigo);

  void _monitorarLocal(const QString &id);
  QCoro::Task<void> _verificarTarefaLocal(QString id);
  QCoro::Task<bool> _discoAbaixoDaReserva(QString id);
  QCoro::Task<bool> _discoRemotoAbaixoDaReserva(QString id, QPointer<ClienteSsh> cliente);
  // The open SSH connection of a conversation's terminal, if any.
  ClienteSsh *_clienteDe(const QString &conversaId) const;
  QCoro::Task<bool> _suportaSystemdRemoto(QPointer<ClienteSsh> cliente, bool semRede);
  void _monitorarRemota(const QString &id);
  QCoro::Task<void> _verificarTarefaRemota(QString id);
  // A command on the task's connection, killed with the task's stop.
  QCoro::Task<std::optional<ResultadoDoExec>> _executarRemoto(QString id, QPointer<ClienteSsh> cliente, QString comando,
                                                             int abrirMs, int fimMs);
  // Stops whatever of a task still runs: its fence, its tree here or on the
  // server, its SSH session. Every step is best effort. Gives the line the
  // output gets when a local pid was left alone for not being the task's.
  QCoro::Task<QString> _pararProcessos(Tarefa t);
  QCoro::Task<bool> _memoriaAcimaDoTeto(QString id);
  QCoro::Task<bool> _cpuAcimaDoTeto(QString id);
  QCoro::Task<bool> _processosAcimaDoTeto(QString id);
  QCoro::Task<void> _interromperPorRecurso(QString id, QString evento, QString frase);
  void _registrarFalhaMonitor(const QString &id, const QString &erro);
  void _limparMonitor(const QString &id);
  QCoro::Task<void> _aguardarFimProcesso(QProcess *p);
  QCoro::Task<bool> _pararAgente(QString id);
  QCoro::Task<void> _executar(QString id);
  Db &_db() const;
  PerfisAgente &_perfis() const;

  Servicos _s;
  QList<Tarefa> _tarefas;
  QHash<QString, std::shared_ptr<QProcess>> _processos;
  QHash<QString, std::shared_ptr<SessaoRemota>> _sessoes;
  QHash<QString, std::shared_ptr<Monitor>> _monitores;
  QSet<QString> _verificando;
  QSet<QString> _parando;
  QHash<QString, qint64> _codigosVistos;
  CadeiaDeTarefas _filaDeGravacao;
  std::optional<QString> _estadoInvalido;
};
