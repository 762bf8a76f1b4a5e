#pragma once

#include "core/conversa/app_state.h"
#include "core/conversa/fechamento_de_tarefa.h"
#include "core/conversa/prompt_do_sistema.h"

#include "llm/ciclo_de_ferramentas.h"
#include "llm/fallback_de_motor.h"
#include "llm/llm_transport.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// Why a conversation's queue is paused.
enum class MotivoDaParada { desativada, interrompida, falhou, reaberta };

struct ParadaDaFila {
  QString detalhe;
  MotivoDaParada motivo = MotivoDaParada::desativada;
  bool operator==(const ParadaDaFila &) const = default;
};

// What the turn calls of services that other areas build. Each default is
// harmless: no tools, no memory, no instructions, no execution record.
// The long mission of a foreground code conversation, at a turn's start
// and end (tasks layer). Without it a turn runs as a turn of its own.
struct InicioDoCicloNoTurno {
  Conversation conversa;
  // The turn's own request, and the open conversation's last user text.
  QString pedido;
  QString ultimoTexto;
  // The record of a pending durable resume.
  std::optional<ExecucaoDaTarefa> retomada;
  QString modelo;
  QString provedorId;
};
struct CicloNoTurno {
  // Missions are on and none more may run now: the turn waits in the queue.
  bool semVaga = false;
  // The record the cycle's request starts.
  std::optional<ExecucaoDaTarefa> execucao;
};
struct ContinuacaoDaMissao {
  QString conversaId;
  QString mensagemId;
  std::chrono::milliseconds atraso{0};
  qint64 ciclo = 0;
  QString missaoId;
};
struct MissaoDoTurno {
  // Throws with the pause's sentence when the mission's binding changed.
  std::function<QCoro::Task<CicloNoTurno>(InicioDoCicloNoTurno)> iniciarCiclo =
      [](InicioDoCicloNoTurno) -> QCoro::Task<CicloNoTurno> { co_return CicloNoTurno{}; };
  // The cycle's end, once the answer is saved: what to continue with, if anything.
  std::function<QCoro::Task<std::optional<ContinuacaoDaMissao>>(Conversation, std::optional<qint64> custoCentavos,
                                                                 Message resposta)>
      concluirCiclo = [](Conversation, std::optional<qint64>, Message)
      -> QCoro::Task<std::optional<ContinuacaoDaMissao>> { co_return std::nullopt; };
  // The turn's end failed before the cycle's end ran (texto already translated).
  std::function<QCoro::Task<void>(Conversation, std::optional<qint64> custoCentavos, std::optional<Message> resposta,
                                  QString texto)>
      registrarFalha = [](Conversation, std::optional<qint64>, std::optional<Message>, QString)
      -> QCoro::Task<void> { co_return; };
  std::function<void(ContinuacaoDaMissao)> continuar = [](ContinuacaoDaMissao) {};
};

struct VizinhosDoTurno {
  // The catalogue's tool specs for a conversation's mode.
  std::function<std::vector<FerramentaSpec>(bool modoCodigo)> catalogo = [](bool) {
    return std::vector<FerramentaSpec>();
  };
  // Tools of the offered MCP servers, the notes vault and the messenger.
  std::function<std::vector<FerramentaSpec>(const Conversation &)> ferramentasExtras =
      [](const Conversation &) { return std::vector<FerramentaSpec>(); };
  // Whether a project's language servers may be offered.
  std::function<bool(const QString &projeto)> linguagemPermitida = [](const QString &) {
    return false;
  };
  // The tools section of the prompt; with an isolated area its folder is the
  // working folder the model is told.
  std::function<QString(const std::vector<FerramentaSpec> &, const std::optional<ProjetoConhecido> &,
                        const QString &pastaDaArea)>
      instrucaoDeFerramentas = [](const std::vector<FerramentaSpec> &, const std::optional<ProjetoConhecido> &,
                                  const QString &) { return QString(); };
  std::function<QString(const QString &conta, const QString &projeto)> perfisDeAgente =
      [](const QString &, const QString &) { return QString(); };
  std::function<QCoro::Task<QString>(QString chave, std::optional<ProjetoConhecido>)> ondeRoda =
      [](QString, std::optional<ProjetoConhecido>) -> QCoro::Task<QString> { co_return QString(); };
  // Instruction files of the home folder, of a project and of the folders
  // the request touches.
  std::function<QCoro::Task<QString>(std::optional<ProjetoConhecido>, QString pedido, QString conversaId)> instrucoes =
      [](std::optional<ProjetoConhecido>, QString, QString) -> QCoro::Task<QString> { co_return QString(); };
  // The map of a project on this computer fitted to the request (coding
  // intelligence); empty without one. It never fails the turn.
  std::function<QCoro::Task<QString>(std::optional<ProjetoConhecido>, QString pedido)> contextoDoMapa =
      [](std::optional<ProjetoConhecido>, QString) -> QCoro::Task<QString> { co_return QString(); };
  // The execution record a code-mode action request starts with.
  std::function<std::optional<ExecucaoDaTarefa>(qint64 agora, bool qb, bool codigo, QString pedido)>
      iniciarExecucao = [](qint64, bool, bool, QString) -> std::optional<ExecucaoDaTarefa> {
    return std::nullopt;
  };
  // The local engine's detour of a turn to another engine.
  std::function<QCoro::Task<std::optional<RotaDeMotor>>(ProviderProfile, QString)> desvio;
  // The transport of a profile.
  std::function<std::shared_ptr<LlmTransport>(const ProviderProfile &)> transporte =
      [](const ProviderProfile &p) { return transportFor(PerfilDoTransporte::deJson(p.toJson())); };
  // A readable document's text for the model.
  std::function<QString(const QString &nome, const QString &texto)> documentoParaOModelo =
      [](const QString &nome, const QString &texto) {
        return QStringLiteral("[") + nome + QStringLiteral("]\n") + texto;
      };
  // A read document's text again, from the attachment's own copy, when the
  // text stored beside it is gone; none when it does not read.
  std::function<QCoro::Task<std::optional<QString>>(QString caminho)> lerDocumento =
      [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
  // Masks personal data in a diagnostic before it is stored.
  std::function<QString(const QString &)> sanitizar = [](const QString &t) { return t; };
  // Desktop notices and the keep-alive service.
  std::function<void(QString texto)> iniciarServico = [](QString) {};
  std::function<void()> pararServico = [] {};
  std::function<void(QString titulo, QString corpo, int id)> avisar = [](QString, QString, int) {};
  std::function<void()> tocarSom = [] {};
  std::function<void()> vibrar = [] {};
  // The isolated work area of a code task in a local project (projects
  // layer): it binds the area to the session's answer. Unset while that
  // layer makes no areas; an unset hook or no area leaves the task on the
  // project itself, a failure (the area could not be made) fails the turn.
  std::function<QCoro::Task<std::shared_ptr<AreaIsolada>>(ProjetoConhecido, std::shared_ptr<Message>)>
      prepararArea;
  // What closing a code task calls of the task, project and metrics layers.
  ServicosDoFechamento fechamento;
  MissaoDoTurno missao;
};

// Silence limits and guards of one streamed call.
struct TemposDoTurno {
  std::chrono::milliseconds silencio{120000};
  std::chrono::milliseconds silencioQb{240000};
  std::chrono::milliseconds guardaDoFim{45000};
};

// The turn engine of the application state: the send queues, the turn with
// its routes, the stream listener and the finish. `ligar` puts it behind the
// state's turn hooks.
class MotorDeTurno : public QObject {
  Q_OBJECT
public:
  MotorDeTurno(AppState &estado, VizinhosDoTurno vizinhos = {},
               Temporizacao temporizacao = temporizacaoDoQt(), TemposDoTurno tempos = {},
               QObject *parent = nullptr);
  ~MotorDeTurno() override;

  static MotorDeTurno &instance();

  // Assigns the state's turn and queue hooks to this engine.
  void ligar();

  AppState &estado;
  VizinhosDoTurno vizinhos;

  // Queue.
  QList<Message> filaDe(const QString &conversaId) const;
  QList<Message> fila() const;
  int posicaoNaFila(const Message &m) const;
  std::optional<ParadaDaFila> filaParadaDe(const QString &conversaId) const;
  bool _temFilaAndando(const QString &conversaId) const;
  bool algumaFilaAndando() const;
  QCoro::Task<ResultadoEnvio> _enfileirar(Conversation c, QString texto, QList<ContentPart> anexos,
                                          std::optional<OrigemDoRecado> origem = std::nullopt);
  // A message another conversation's turn put into this one's queue.
  QCoro::Task<ResultadoEnvio> _enfileirarRecado(QString conversaId, QString texto, OrigemDoRecado origem);
  // Which conversation and turn sent a queued message, when another did.
  std::optional<OrigemDoRecado> origemDe(const QString &mensagemId) const;
  QCoro::Task<void> _reenfileirarAguardandoVaga(Conversation c, Message m);
  void _agendarFila();
  QCoro::Task<void> _drenar();
  void _pausarFila(const QString &conversaId, MotivoDaParada motivo, const QString &detalhe);
  void _restaurarFila(const QString &conversaId);
  QCoro::Task<void> retomarFilaEm(std::optional<QString> conversaId);
  QCoro::Task<void> _retomarFilaDepoisDeReligar(QString conversaId);
  void desativarFilaEm(const QString &conversaId);
  QCoro::Task<void> _reordenarFila(Conversation c);
  QCoro::Task<void> _persistirOrdemDaFila(QString conversaId);
  QCoro::Task<bool> removerDaFilaEm(QString conversaId, QString mensagemId);
  QCoro::Task<bool> moverMensagemDaFilaParaBaixo(QString conversaId, QString mensagemId);
  QCoro::Task<bool> editarMensagemNaFila(QString conversaId, QString mensagemId, QString texto);
  QCoro::Task<bool> redirecionarMensagemDaFila(QString conversaId, QString mensagemId);
  // Forgets both entries of a conversation (deleted, or the account changed).
  void esquecerFilaDe(const QString &conversaId);
  void esquecerFilas();
  // The last drain pass started (a test waits on it).
  QCoro::Task<void> drenagem();

  // The turn.
  QCoro::Task<void> _generate(std::optional<Conversation> conversa = std::nullopt,
                              std::optional<Message> pedido = std::nullopt);
  std::vector<FerramentaSpec> ferramentasPara(const ProviderProfile &p, const QString &modelo,
                                             const Conversation &c);
  std::vector<FerramentaSpec> _ferramentasSemLimite(const ProviderProfile &p, const QString &modelo,
                                                   const Conversation &c);
  static bool modeloPodeGerarImagem(const ProviderProfile &p, const QString &modelo);
  static bool deveUsarFerramentasLocais(bool podeQb, bool qbDaConversa) { return !(podeQb && qbDaConversa); }
  QCoro::Task<std::vector<OutMessage>> _buildContext(ProviderProfile p, Conversation c,
                                                     QList<Message> mensagens);
  bool capacidadeDoModeloEm(const Conversation &c, const QString &capacidade);

  // Turns of this engine still running (a test and the shut-down wait on it).
  int turnosAndando() const { return _turnos; }
  // Titles, summaries and memories of finished answers still being made.
  int acompanhamentosAndando() const { return _acompanhamentos; }

Q_SIGNALS:
  void turnoTerminou(const QString &conversaId);

private:
  struct Turno;
  struct Escuta;
  QCoro::Task<bool> _preparar(std::shared_ptr<Turno> t);
  QCoro::Task<void> _rotas(std::shared_ptr<Turno> t);
  QCoro::Task<void> _escutar(std::shared_ptr<Turno> t, std::vector<OutMessage> contexto,
                             std::vector<FerramentaSpec> ferramentas, QString chave,
                             RotaDeMotor rota, QString prompt);
  static QCoro::Task<RespostaFerramenta> _chamarFerramenta(QPointer<MotorDeTurno> eu, std::shared_ptr<Turno> t,
                                                         std::shared_ptr<Escuta> e,
                                                         std::shared_ptr<EstadoDaChamada> chamada,
                                                         PedidoFerramenta p);
  QCoro::Task<void> _terminar(std::shared_ptr<Turno> t);
  QCoro::Task<void> _falharCedo(std::shared_ptr<Turno> t, QString texto);
  QCoro::Task<void> _tratarFalhaDoTurno(std::shared_ptr<Turno> t, QString erro);
  // Touches the conversation's newest stored form (the turn's copy is as old
  // as the turn) and saves it; nothing once the engine is gone.
  QCoro::Task<std::optional<Conversation>> _gravarConversaDoTurno(std::shared_ptr<Turno> t);
  QCoro::Task<void> _limpar(std::shared_ptr<Turno> t);
  QCoro::Task<QString> _promptDaRota(std::shared_ptr<Turno> t, const RotaDeMotor &rota,
                                     const std::vector<FerramentaSpec> &ferramentas);
  void _substituirNaLista(const Message &m);
  void _soltarFila(const QString &conversaId);
  QCoro::Task<void> _fecharTarefa(std::shared_ptr<Turno> t);
  bool _depoisDaResposta(std::shared_ptr<Turno> t, const Conversation &c);

  Temporizacao _temporizacao;
  TemposDoTurno _tempos;
  std::map<QString, QList<Message>> _filas;
  std::vector<QString> _ordemDasFilas;
  std::map<QString, ParadaDaFila> _filasParadas;
  std::map<QString, OrigemDoRecado> _origens;
  bool _drenando = false;
  bool _maisUmaPassada = false;
  std::shared_ptr<Conclusao> _drenagem;
  int _turnos = 0;
  int _acompanhamentos = 0;
};
