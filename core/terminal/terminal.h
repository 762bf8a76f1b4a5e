#pragma once

// Every conversation's terminal: a local shell in a pseudo-terminal or an
// interactive shell on an SSH server, the registry that maps conversations
// to terminals, and the agent's commands run in them.

#include "core/terminal/cliente_ssh.h"
#include "core/terminal/emulador.h"
#include "core/terminal/falhas_ssh.h"
#include "core/terminal/protocolo.h"
#include "data/base/json.h"
#include "data/preferencias/chaves_conhecidas.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class Store;
class Permissoes;
class PseudoTerminal;
class Terminal;

enum class Destino { local, ssh };

struct Servidor {
  QString apelido;
  QString host;
  int porta = 22;
  QString usuario;
  std::optional<QString> chave;
  Json toJson() const;
  bool mesmoQue(const QString &h, const QString &u, int p) const { return host == h && usuario == u && porta == p; }
};

struct DesafioDeIdentidade {
  QString host;
  int porta = 22;
  QString tipo;
  QString impressaoDigital;
  std::optional<QString> anterior;
  Reconhecimento reconhecimento = Reconhecimento::novo;
};

// What a terminal reaches of other services; a test gives its own.
struct ServicosDoTerminal {
  Store *store = nullptr;
  Permissoes *permissoes = nullptr;
  ChavesConhecidas *chaves = nullptr;
  std::function<QString()> pastaDeTrabalho;
  std::function<QString()> nomeDoComputador;
  // The project's state recorded before a command run in a folder.
  std::function<QCoro::Task<void>(QString pasta)> antesDeComandoLocal;
  std::function<QCoro::Task<void>(ClienteSsh *, QString pasta)> antesDeComandoRemoto;
  // The shell the local terminal starts, and the form of its lines.
  QString shell;
  FormaDoShell formaLocal = FormaDoShell::posix;
};

// The waits of the protocol and the reconnection; tests shorten them.
struct TemposDoTerminal {
  std::chrono::milliseconds consulta{120};
  std::chrono::milliseconds limiteTotal{std::chrono::seconds(2700)};
  std::function<std::chrono::milliseconds(QString)> silencio = silencioMaximoParaComando;
  std::chrono::milliseconds quietudeDaResposta{900};
  std::chrono::milliseconds limiteDaResposta{20000};
  // The wait of an automatic reconnect, given its seconds.
  std::function<std::chrono::milliseconds(int segundos)> religar = [](int s) {
    return std::chrono::milliseconds(s * 1000);
  };
};

class Terminal : public QObject {
  Q_OBJECT
public:
  explicit Terminal(ServicosDoTerminal *servicos, QObject *parent = nullptr);
  ~Terminal() override;

  Emulador emulador;
  Destino destino = Destino::local;
  std::optional<Servidor> servidor;
  bool aberto = false;
  std::optional<QString> falha;
  std::optional<TipoDaFalhaSsh> tipoDaFalha;
  std::optional<QDateTime> ultimaConexao;
  std::optional<std::chrono::milliseconds> latencia;
  bool conectando = false;
  int tentativas = 0;
  std::optional<QString> senhaDaChave;

  // The authenticated SSH connection, if any.
  ClienteSsh *ssh() const { return _ssh; }

  // Hooks shared by all terminals.
  static std::function<std::optional<QString>()> conversaAtual;
  static std::function<void(Terminal &, Servidor)> aoConectarSsh;
  static std::function<QCoro::Task<bool>(Terminal &, Servidor)> religarPeloCofre;
  static std::function<QCoro::Task<bool>(DesafioDeIdentidade)> confirmarIdentidade;
  static TemposDoTerminal tempos;

  QCoro::Task<bool> abrir(std::optional<QString> pasta = std::nullopt);
  QCoro::Task<void> conectar(Servidor s, std::optional<QString> chavePrivada = std::nullopt,
                             std::optional<QString> senha = std::nullopt,
                             std::optional<QString> senhaDaChave = std::nullopt);
  QCoro::Task<void> desconectar();
  QCoro::Task<void> fechar();
  QCoro::Task<void> usarLocal();
  void limpar();
  void limparFalha();
  void registrarFalha(const QString &texto, TipoDaFalhaSsh tipo);
  QCoro::Task<void> arquivarZade(QString nome, QString texto);

  QCoro::Task<std::optional<SaidaDoComando>> rodar(QString comando, std::optional<QString> pasta = std::nullopt,
                                                   QString escopo = {});
  QCoro::Task<QString> responder(QString texto, bool enter);

  QString titulo() const;
  bool conectado() const { return _ssh && _ssh->ativo(); }
  FormaDoShell forma() const;

  static Terminal &instance();
  static QCoro::Task<bool> temCredencialLocal(Servidor s);
  static QCoro::Task<void> esquecerSenha(Servidor s);
  static QString _chaveDoServidor(const Servidor &s);

Q_SIGNALS:
  void mudou();
  // The session printed something (the shell is ready for input).
  void _saiu();
  // A running command's capture received output.
  void _capturou(const QString &pedaco);

private:
  QCoro::Task<void> _esperarPrimeiraSaida();
  QCoro::Task<void> _conectar(Servidor s, std::optional<QString> chavePrivada, std::optional<QString> senha,
                              std::optional<QString> senhaDaChave, bool automatico);
  QCoro::Task<void> _abrirSessao(std::optional<QString> pasta);
  QCoro::Task<bool> _conferirChave(ChaveDoServidor k, QString host, int porta,
                                   std::shared_ptr<std::optional<IdentidadeDoServidorMudou>> mudou);
  QCoro::Task<void> _prepararCasaRemota(QPointer<ClienteSsh> c);
  QCoro::Task<void> _caiu(QPointer<ClienteSsh> c);
  void _fimDaSessao();
  void _agendarReligamento();
  QCoro::Task<void> _religar();
  void _cancelarReligamento();
  void _linha(const QString &cor, const QString &texto);
  void _saida(const QString &texto);
  void _esquecerSessao();
  void _notificar() { Q_EMIT mudou(); }

  ServicosDoTerminal *_servicos;
  std::unique_ptr<PseudoTerminal> _pty;
  QPointer<ClienteSsh> _ssh;
  int _canalShell = -1;
  std::optional<CapturaDeComando> _captura;
  QStringDecoder _decodificador{QStringDecoder::Utf8};
  QStringDecoder _decodificadorDeErro{QStringDecoder::Utf8};
  QTimer *_religador = nullptr;
  // The screen shows the agent's commands without the marker plumbing; a
  // tail held as a possible marker is shown when nothing follows soon.
  FiltroDaMarca _semMarcas;
  QTimer _soltarMarca;
  // Commands on one terminal wait their turn.
  bool _ocupado = false;
  std::deque<std::shared_ptr<struct VezDoComando>> _fila;
  friend struct VezDoComando;
  friend class Terminais;
  bool _descartado = false;
  bool _houveSaida = false;

public:
  // Only for the registry and tests: the capture now receiving output.
  const std::optional<CapturaDeComando> &captura() const { return _captura; }
};

// The host-key check of a connection: a known key passes; a new or changed
// one goes to `Terminal.confirmarIdentidade`, and without it a new key is
// trusted (`anotarNova` then tells it) and a changed one refused. A refused
// change is left in `mudou`.
QCoro::Task<bool> conferirIdentidade(ChavesConhecidas *chaves, ChaveDoServidor k, QString host, int porta,
                                     std::shared_ptr<std::optional<IdentidadeDoServidorMudou>> mudou,
                                     std::function<void(ChaveDoServidor)> anotarNova = {});

// esperaParaReligar: the projects service's wait before its own attempt.
std::chrono::seconds esperaParaReligar(int tentativa);

class Terminais : public QObject {
  Q_OBJECT
public:
  explicit Terminais(ServicosDoTerminal servicos, QObject *parent = nullptr);
  static Terminais &instance();

  ServicosDoTerminal servicos;

  Terminal &de(const std::optional<QString> &id = std::nullopt);
  // The existing terminal of a key, never created.
  Terminal *existente(const std::optional<QString> &id) const;
  std::optional<QString> idDe(const Terminal &t) const;
  Terminal *conectadoEm(const QString &host, const QString &usuario, int porta) const;
  Terminal *terminalEm(const QString &host, const QString &usuario, int porta) const;
  QCoro::Task<void> descartar(QString id);
  QCoro::Task<void> fecharTodos();
  QCoro::Task<void> religarCaidos();
  QList<Terminal *> todos() const;

Q_SIGNALS:
  void mudou();

private:
  QList<QPair<QString, QPointer<Terminal>>> _mapa;
};
