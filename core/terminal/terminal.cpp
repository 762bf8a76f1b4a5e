/*
 * Runs terminals over a local pseudo terminal or a shell channel of an SSH connection, and keeps
 * the registry that gives each conversation its own. Standard output of either kind passes through
 * `_saida`, which feeds the screen and the capture read by `rodar` and `responder`; typing goes
 * the other way through `emulador.aoDigitar`, set at each opening. `conectar` logs in and then
 * calls `abrir`, while a dropped connection goes to `_caiu`, which retries on a timer, turns to
 * `religarPeloCofre` or gives up with a message. The methods are coroutines: after a wait the
 * terminal may be gone or `_ssh` may be another client, so both are checked before members are
 * touched.
 */
#include "core/terminal/terminal.h"

#include "core/ferramentas/permissoes.h"
#include "core/terminal/aguardo.h"
#include "core/terminal/pseudo_terminal.h"
#include "data/base/console.h"
#include "data/base/espera.h"
#include "data/base/guarda.h"
#include "data/preferencias/store.h"

#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcessEnvironment>
#include <QSysInfo>

using namespace std::chrono_literals;

// Hooks filled from outside. Each is tested before its call, so an empty one just leaves its step
// out.
std::function<std::optional<QString>()> Terminal::conversaAtual;
std::function<void(Terminal &, Servidor)> Terminal::aoConectarSsh;
std::function<QCoro::Task<bool>(Terminal &, Servidor)> Terminal::religarPeloCofre;
std::function<QCoro::Task<bool>(DesafioDeIdentidade)> Terminal::confirmarIdentidade;
TemposDoTerminal Terminal::tempos;

namespace {
const QString kCiano = QStringLiteral("\x1b[36m");
const QString kVermelho = QStringLiteral("\x1b[31m");
const QString kAmarelo = QStringLiteral("\x1b[33m");
const QString kCinza = QStringLiteral("\x1b[90m");

// Passwords by user, host and port, shared by the terminals of this process. One enters only after
// a login with it worked, and `esquecerSenha` takes it out.
QHash<QString, QString> &senhasNaMemoria() {
  static QHash<QString, QString> s;
  return s;
}

QCoro::Task<void> dormir(std::chrono::milliseconds ms) { co_await QCoro::sleepFor(ms); }

bool arquivoExiste(const QString &c) { return !c.isEmpty() && QFileInfo(c).isFile(); }

// A key file is read only when it is small enough to be one.
std::optional<QString> lerChave(const QString &caminho) {
  QFileInfo f(caminho);
  // No file, one over 1 MiB or one that cannot be opened all give nothing, and the login then goes
  // on without a key.
  if (!f.isFile() || f.size() > 1024 * 1024) return std::nullopt;
  QFile a(caminho);
  if (!a.open(QIODevice::ReadOnly)) return std::nullopt;
  return QString::fromUtf8(a.readAll());
}
} // namespace

Json Servidor::toJson() const {
  Json j = Json::object();
  j["apelido"] = apelido.toStdString();
  j["host"] = host.toStdString();
  j["porta"] = porta;
  j["usuario"] = usuario.toStdString();
  // The path of the key file, not its contents; the field is left out when there is none.
  if (chave) j["chave"] = chave->toStdString();
  return j;
}

// One command's turn on a terminal: released when the call ends, however.
struct VezDoComando {
  Aguardo<bool> chegou;
};


Terminal::Terminal(ServicosDoTerminal *servicos, QObject *parent)
    : QObject(parent), emulador(80, 24, 8000), _servicos(servicos) {
  // `_semMarcas` holds back text that may be the start of a command marker. If nothing more comes
  // within 40 ms the held text goes to the screen, or a prompt that merely looks like a marker
  // would stay hidden.
  _soltarMarca.setSingleShot(true);
  _soltarMarca.setInterval(40);
  connect(&_soltarMarca, &QTimer::timeout, this, [this] { emulador.escrever(_semMarcas.soltar()); });
}

Terminal::~Terminal() {
  _descartado = true;
  if (_ssh) {
    // Cut before closing, so that the closing does not call back into a terminal that is being
    // destroyed.
    _ssh->disconnect(this);
    _ssh->fechar();
    _ssh->deleteLater();
  }
}

FormaDoShell Terminal::forma() const {
  // The remote side is taken as POSIX, whatever shell this computer uses.
  return destino == Destino::local ? _servicos->formaLocal : FormaDoShell::posix;
}

QString Terminal::titulo() const {
  if (destino == Destino::local) return _servicos->formaLocal == FormaDoShell::powershell ? QStringLiteral("PowerShell") : QFileInfo(_servicos->shell.isEmpty() ? shellLocal() : _servicos->shell).fileName();
  return (servidor ? servidor->usuario : QString()) + QLatin1Char('@') + (servidor ? servidor->host : QString());
}

QString Terminal::_chaveDoServidor(const Servidor &s) {
  return s.usuario + QLatin1Char('@') + s.host + QLatin1Char(':') + QString::number(s.porta);
}

// Goes straight to the screen and not through `_saida`, so these notices never mix with a
// command's captured output.
void Terminal::_linha(const QString &cor, const QString &texto) {
  emulador.escrever(QStringLiteral("\r\n") + cor + texto + QStringLiteral("\x1b[0m\r\n"));
}

void Terminal::_saida(const QString &texto) {
  if (texto.isEmpty()) return;
  // The screen gets the filtered text and the capture the raw one: `rodar` needs the very marker
  // that the filter hides.
  emulador.escrever(_semMarcas.filtrar(texto));
  if (_semMarcas.segurando()) _soltarMarca.start();
  else _soltarMarca.stop();
  if (_captura) {
    _captura->acrescentar(texto);
    Q_EMIT _capturou(texto);
  }
  // Signalled once per opening; `_abrirSessao` clears the flag before it waits.
  if (!_houveSaida) {
    _houveSaida = true;
    Q_EMIT _saiu();
  }
}

// A shell discards what is typed before it has set up its line editor: the
// session counts as open once it printed its first output (its prompt), or
// after a few seconds of silence.
QCoro::Task<void> Terminal::_esperarPrimeiraSaida() {
  const std::function<void(QObject *, Espera::Chegou)> ligar = [this](QObject *ctx, Espera::Chegou c) {
    connect(this, &Terminal::_saiu, ctx, c);
  };
  // Covers output that came before the wait began, whose signal would otherwise be missed.
  const std::function<bool()> pronto = [this] { return _houveSaida; };
  Espera e(this, 5000, ligar, pronto);
  co_await e;
}

Terminal &Terminal::instance() {
  std::optional<QString> id;
  if (conversaAtual) id = conversaAtual();
  return Terminais::instance().de(id);
}

// Opening -----------------------------------------------------------------

QCoro::Task<bool> Terminal::abrir(std::optional<QString> pasta) {
  // Refusal and failure are answered, not thrown: the reason goes into `falha` and the result is
  // `aberto`. A terminal already open answers true at once, without looking at `pasta`.
  if (aberto) co_return true;
  Guarda eu(this, false);
  const Capacidade gate = destino == Destino::local ? Capacidade::terminalLocal : Capacidade::terminalSsh;
  Permissoes *p = _servicos->permissoes;
  if (p && p->de(gate) == Permissao::negar) {
    const QString t = QStringLiteral("Bloqueado: ") + CapacidadeInfo::nome(gate) + QStringLiteral(" está desligado nos Ajustes.");
    // The panel's banner says it, in the person's language; written into
    // the screen too it came again at every try, cut to the width of the
    // moment.
    falha = t;
    GUARDADO(eu, co_await p->anotar(gate, QStringLiteral("abrir terminal"), QStringLiteral("bloqueado")));
    _notificar();
    co_return false;
  }
  falha.reset();
  try {
    GUARDADO(eu, co_await _abrirSessao(pasta));
    aberto = true;
    if (p) {
      const QString pedido = QStringLiteral("abrir terminal em ") + (pasta ? *pasta : titulo());
      GUARDADO(eu, co_await p->anotar(gate, pedido, QStringLiteral("aberto")));
    }
  } catch (const std::exception &e) {
    // The terminal may have gone during the wait; no member can be touched then.
    if (!eu) co_return false;
    falha = textoDaFalha(e);
    _linha(kVermelho, *falha);
  }
  _notificar();
  co_return aberto;
}

QCoro::Task<void> Terminal::_abrirSessao(std::optional<QString> pasta) {
  // A decoder keeps the bytes of a character cut between two pieces. New ones keep a leftover of
  // the last session out of this one, and two are needed because the error stream may interleave
  // with the output.
  _decodificador = QStringDecoder(QStringDecoder::Utf8);
  _decodificadorDeErro = QStringDecoder(QStringDecoder::Utf8);
  if (destino == Destino::local) {
    // The folder asked for comes first, then the services' working folder, then the home folder; a
    // blank name counts as none.
    QString dir = pasta && !pasta->trimmed().isEmpty() ? *pasta
                  : _servicos->pastaDeTrabalho         ? _servicos->pastaDeTrabalho()
                                                       : QDir::homePath();
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TERM"), QStringLiteral("xterm-256color"));
    auto pty = PseudoTerminal::criar();
    QString erro;
    const QString shell = _servicos->shell.isEmpty() ? shellLocal() : _servicos->shell;
    if (!pty->iniciar(shell, {}, dir, env, emulador.colunas(), emulador.linhas(), &erro)) throw std::runtime_error(erro.toStdString());
    PseudoTerminal *bruto = pty.get();
    connect(bruto, &PseudoTerminal::saida, this, [this](QByteArray b) { _saida(_decodificador.decode(b)); });
    connect(bruto, &PseudoTerminal::terminou, this, [this, bruto](int) {
      // A process already replaced or closed must not end the session that came after it.
      if (_pty.get() != bruto) return;
      // Destroyed from the event loop, not inside its own signal.
      _pty.release()->deleteLater();
      _fimDaSessao();
    });
    // The bare pointer holds because `_esquecerSessao` clears both hooks in the same turn that
    // lets the process go, before the event loop deletes it.
    emulador.aoDigitar = [bruto](QString t) { bruto->escrever(t.toUtf8()); };
    emulador.aoRedimensionar = [bruto](int c, int l) { bruto->redimensionar(c, l); };
    _pty = std::move(pty);
    _houveSaida = false;
    co_await _esperarPrimeiraSaida();
    co_return;
  }
  // `pasta` has no effect from here on: a remote shell starts where the server puts it, and
  // `rodar` puts the folder in the command line instead.
  if (!_ssh || !_ssh->ativo()) throw std::runtime_error("Sem conexão. Escolha um servidor primeiro.");
  QPointer<ClienteSsh> c = _ssh;
  Guarda eu(this);
  GUARDADO(eu, const int canal = co_await c->abrirShell(QStringLiteral("xterm-256color"), emulador.colunas(), emulador.linhas()));
  // During the wait the connection may have dropped or been replaced; a channel number means
  // nothing on another client.
  if (!c || c != _ssh) throw std::runtime_error("Sem conexão. Escolha um servidor primeiro.");
  // From here the `dados` handler lets this channel's output through; data from other channels is
  // ignored.
  _canalShell = canal;
  _houveSaida = false;
  // Holds a weak pointer and the channel number, so a key typed after the client is gone does
  // nothing.
  emulador.aoDigitar = [c, canal](QString t) {
    if (c) c->escrever(canal, t.toUtf8());
  };
  emulador.aoRedimensionar = [c, canal](int col, int lin) {
    if (c) c->redimensionar(canal, col, lin);
  };
  co_await _esperarPrimeiraSaida();
}

// Session end and dropped connections ---------------------------------------

void Terminal::_esquecerSessao() {
  aberto = false;
  emulador.aoDigitar = nullptr;
  emulador.aoRedimensionar = nullptr;
  if (_pty) _pty.release()->deleteLater();
  _canalShell = -1;
}

void Terminal::_fimDaSessao() {
  _esquecerSessao();
  // A shell can end because the person left it or because the connection died under it. Only the
  // second case goes on to reconnection.
  if (_ssh && !_ssh->ativo()) {
    _caiu(_ssh);
    return;
  }
  _linha(kAmarelo, QStringLiteral("[sessão encerrada]"));
  _notificar();
}

QCoro::Task<void> Terminal::_caiu(QPointer<ClienteSsh> c) {
  // One drop can arrive twice, by the client's own signal and by the end of its channel. The first
  // call clears `_ssh`, so the second stops here.
  if (!_ssh || c != _ssh) co_return;
  Guarda eu(this);
  ClienteSsh *velho = _ssh;
  _ssh = nullptr;
  velho->disconnect(this);
  velho->fechar();
  velho->deleteLater();
  _esquecerSessao();
  const QString semCredencial =
      QStringLiteral("A conexão caiu e este aparelho não tem uma chave ou senha disponível para reconectar sozinho.");
  if (!servidor) {
    falha = semCredencial;
    _notificar();
    _linha(kVermelho, QStringLiteral("[a conexão caiu]"));
    co_return;
  }
  falha = QStringLiteral("A conexão caiu. Verificando a credencial protegida.");
  _notificar();
  // A copy, because `servidor` may change during the waits below.
  const Servidor s = *servidor;
  // A credential on this device leads to the timed retries. Without one the vault hook gets a
  // single try, and only when that fails too is the person told.
  GUARDADO(eu, const bool local = co_await temCredencialLocal(s));
  if (local) {
    falha = QStringLiteral("A conexão caiu. O Vexora está tentando religar sozinho.");
    _notificar();
    _agendarReligamento();
    co_return;
  }
  if (religarPeloCofre) {
    bool ok = false;
    try {
      GUARDADO(eu, ok = co_await religarPeloCofre(*this, s));
    } catch (const std::exception &) {
      // An error in the hook counts as a plain no.
      ok = false;
    }
    if (!eu) co_return;
    if (ok) co_return;
  }
  falha = semCredencial;
  _notificar();
  _linha(kVermelho, QStringLiteral("[a conexão caiu]"));
}

// Automatic reconnection ------------------------------------------------------

void Terminal::_agendarReligamento() {
  // One timer at a time: a second drop does not shorten or double the wait under way.
  if (_religador) return;
  if (tentativas < 5) {
    ++tentativas;
    // The wait grows with the attempts: 2, 4, 6, 8 and 10 seconds for the five of them.
    const int segundos = std::clamp(2 * tentativas, 2, 12);
    _linha(kAmarelo, QStringLiteral("[a conexão caiu; religando em ") + QString::number(segundos) + QStringLiteral("s (") +
                         QString::number(tentativas) + QStringLiteral("/5)]"));
    _religador = new QTimer(this);
    _religador->setSingleShot(true);
    connect(_religador, &QTimer::timeout, this, [this] { _religar(); });
    _religador->start(tempos.religar(segundos));
    return;
  }
  // Nothing is scheduled any more; the count returns to zero when a person connects, and a later
  // drop then has five attempts again.
  falha = QStringLiteral("Não consegui religar após 5 tentativas. Use Reconectar para tentar novamente.");
  _notificar();
  _linha(kVermelho, QStringLiteral("[não consegui religar; use Reconectar]"));
}

void Terminal::_cancelarReligamento() {
  if (_religador) {
    _religador->stop();
    _religador->deleteLater();
    _religador = nullptr;
  }
  tentativas = 0;
}

QCoro::Task<void> Terminal::_religar() {
  // Cleared first, since `_agendarReligamento` refuses to schedule while a timer is set.
  if (_religador) {
    _religador->deleteLater();
    _religador = nullptr;
  }
  // The person may have connected, or disconnected, while the timer ran.
  if (conectado() || conectando || !servidor) co_return;
  Guarda eu(this);
  try {
    const Servidor s = *servidor;
    // No key or password is passed: `_conectar` looks them up by itself. The key's passphrase
    // comes from the last login that worked.
    const std::optional<QString> nada, frase = senhaDaChave;
    GUARDADO(eu, co_await _conectar(s, nada, nada, frase, true));
    tentativas = 0;
  } catch (const std::exception &e) {
    if (!eu) co_return;
    console::escrever(QStringLiteral("terminal"), QStringLiteral("religamento falhou: ") + textoDaFalha(e));
    // This is what chains the attempts: each failure schedules the next until the five are spent.
    if (!conectado()) _agendarReligamento();
  }
}

// Connecting ------------------------------------------------------------------

QCoro::Task<void> Terminal::conectar(Servidor s, std::optional<QString> chavePrivada, std::optional<QString> senha,
                                     std::optional<QString> senhaDaChave) {
  // Not automatic, so a pending retry is cancelled and the count starts over.
  co_await _conectar(std::move(s), std::move(chavePrivada), std::move(senha), std::move(senhaDaChave), false);
}

// Decides whether the server's key is accepted. A known key passes without a question. With
// `confirmarIdentidade` set the person decides, for a new key and for a changed one alike; without
// it a new key is trusted and recorded on first sight, while a changed one is refused.
QCoro::Task<bool> conferirIdentidade(ChavesConhecidas *cc, ChaveDoServidor k, QString host, int porta,
                                     std::shared_ptr<std::optional<IdentidadeDoServidorMudou>> mudou,
                                     std::function<void(ChaveDoServidor)> anotarNova) {
  const Reconhecimento r = cc->conferir(host, porta, k.tipo, k.impressaoDigital);
  if (r == Reconhecimento::conhecido) co_return true;
  const auto anterior = cc->guardada(host, porta, k.tipo);
  if (Terminal::confirmarIdentidade) {
    const DesafioDeIdentidade d{host, porta, k.tipo, k.impressaoDigital, anterior, r};
    auto pergunta = Terminal::confirmarIdentidade(d);
    const bool aceitou = co_await pergunta;
    if (aceitou) {
      co_await cc->confiar(host, porta, k.tipo, k.impressaoDigital);
      co_return true;
    }
    // Only a changed key fills `mudou`, which is how `_conectar` tells it from a new key the
    // person declined.
    if (r == Reconhecimento::trocado)
      *mudou = IdentidadeDoServidorMudou(host, porta, k.tipo, anterior.value_or(QStringLiteral("?")), k.impressaoDigital);
    co_return false;
  }
  if (r == Reconhecimento::novo) {
    co_await cc->confiar(host, porta, k.tipo, k.impressaoDigital);
    if (anotarNova) anotarNova(k);
    co_return true;
  }
  *mudou = IdentidadeDoServidorMudou(host, porta, k.tipo, anterior.value_or(QStringLiteral("?")), k.impressaoDigital);
  co_return false;
}

QCoro::Task<bool> Terminal::_conferirChave(ChaveDoServidor k, QString host, int porta,
                                           std::shared_ptr<std::optional<IdentidadeDoServidorMudou>> mudou) {
  ChavesConhecidas *cc = _servicos->chaves ? _servicos->chaves : &ChavesConhecidas::instance();
  Guarda eu(this, false);
  // The check waits for a person's answer and the terminal may close meanwhile, so the notice goes
  // through a weak pointer.
  QPointer<Terminal> ainda(this);
  const std::function<void(ChaveDoServidor)> anotar = [ainda](ChaveDoServidor c) {
    if (ainda) ainda->_linha(kCinza, QStringLiteral("Identidade anotada: ") + c.tipo + QLatin1Char(' ') + c.impressaoDigital);
  };
  auto conferencia = conferirIdentidade(cc, k, host, porta, mudou, anotar);
  GUARDADO(eu, const bool aceita = co_await conferencia);
  co_return aceita;
}

QCoro::Task<void> Terminal::_conectar(Servidor s, std::optional<QString> chavePrivada, std::optional<QString> senha,
                                      std::optional<QString> frase, bool automatico) {
  Guarda eu(this);
  // An automatic attempt keeps the count, or the limit of five would never be reached.
  if (!automatico) _cancelarReligamento();
  {
    // Closing the previous session and connection as `desconectar` does.
    const int t = tentativas;
    if (_religador && automatico) {
      _religador->deleteLater();
      _religador = nullptr;
    }
    // The old shell and client go first, so that their late signals cannot reach the new session.
    GUARDADO(eu, co_await fechar());
    if (_ssh) {
      ClienteSsh *v = _ssh;
      _ssh = nullptr;
      v->disconnect(this);
      v->fechar();
      v->deleteLater();
    }
    tentativas = t;
  }
  Store *store = _servicos->store;
  QString caminho = s.chave ? s.chave->trimmed() : QString();
  // A path that no longer leads to a file is dropped, and the remembered one is tried when the
  // caller gave no key text. If found it also goes into `s`, so that `servidor` carries it into
  // later reconnections.
  if (!arquivoExiste(caminho)) caminho.clear();
  if (!chavePrivada && caminho.isEmpty() && store) {
    const auto lembrado = store->readSshKeyPath(s.host, s.porta, s.usuario);
    if (lembrado) {
      const QString l = lembrado->trimmed();
      if (arquivoExiste(l)) {
        s.chave = l;
        caminho = l;
      }
    }
  }
  servidor = s;
  destino = Destino::ssh;
  falha.reset();
  QString senhaUsada = senha.value_or(QString());
  // The password given wins, then the one in memory, then the stored one. An empty password counts
  // as given: nothing is looked up and the login goes without one.
  if (!senha) {
    const auto m = senhasNaMemoria().constFind(_chaveDoServidor(s));
    if (m != senhasNaMemoria().cend()) senhaUsada = *m;
    else if (store) {
      GUARDADO(eu, const auto guardada = co_await store->readSshPassword(s.host, s.porta, s.usuario));
      senhaUsada = guardada.value_or(QString());
    }
  }
  conectando = true;
  // Measures the whole login up to the end of `autenticar`, any question about the identity
  // included, not one round trip.
  QElapsedTimer relogio;
  relogio.start();
  _notificar();
  _linha(kCiano, QStringLiteral("Conectando em ") + s.usuario + QLatin1Char('@') + s.host + QLatin1Char(':') +
                     QString::number(s.porta) + QStringLiteral("..."));
  bool usouChave = false;
  auto mudou = std::make_shared<std::optional<IdentidadeDoServidorMudou>>();
  QPointer<ClienteSsh> cliente = new ClienteSsh(this);
  _ssh = cliente;
  try {
    GUARDADO(eu, const ChaveDoServidor k = co_await cliente->conectar(s.host, s.porta, s.usuario));
    // Another connection or a disconnection may have taken over during the wait; this attempt then
    // ends as closed.
    if (!cliente || cliente != _ssh) throw FalhaSsh(FalhaSsh::Tipo::encerrada, QStringLiteral("a conexão foi encerrada"));
    // Comes before `autenticar`, so that no credential is sent to a server whose key was not
    // accepted.
    GUARDADO(eu, const bool aceita = co_await _conferirChave(k, s.host, s.porta, mudou));
    if (!aceita) throw FalhaSsh(FalhaSsh::Tipo::outra, QStringLiteral("host key rejected"));
    std::optional<QString> pem = chavePrivada;
    // Key text given by the caller wins over the file.
    if (!pem && !caminho.isEmpty()) pem = lerChave(caminho);
    usouChave = pem && !pem->trimmed().isEmpty();
    std::optional<QString> senhaDaConexao;
    if (!senhaUsada.isEmpty()) senhaDaConexao = senhaUsada;
    GUARDADO(eu, co_await cliente->autenticar(pem, frase.value_or(QString()), senhaDaConexao));
    if (!cliente || cliente != _ssh) throw FalhaSsh(FalhaSsh::Tipo::encerrada, QStringLiteral("a conexão foi encerrada"));
    latencia = std::chrono::milliseconds(relogio.elapsed());
    ultimaConexao = QDateTime::currentDateTime();
    if (store) {
      try {
        GUARDADO(eu, co_await store->writeSshLastConnection(s.host, s.porta, s.usuario, QDateTime::currentMSecsSinceEpoch()));
      } catch (const std::exception &e) {
        // Failing to record the time does not undo a login that worked.
        console::escrever(QStringLiteral("terminal"), QStringLiteral("não consegui guardar a última conexão: ") + textoDaFalha(e));
      }
    }
    // Connected only after the login: until here a failure travels as an exception, so a first
    // login that fails does not start the timed retries.
    connect(cliente, &ClienteSsh::caiu, this, [this, cliente](QString) { _caiu(cliente); });
    connect(cliente, &ClienteSsh::dados, this, [this](int canal, QByteArray b, bool erro) {
      if (canal != _canalShell) return;
      // The error stream goes to the screen only and never into a command's capture.
      if (erro) emulador.escrever(_decodificadorDeErro.decode(b));
      else _saida(_decodificador.decode(b));
    });
    connect(cliente, &ClienteSsh::canalTerminou, this, [this](int canal, int) {
      if (canal == _canalShell) _fimDaSessao();
    });
    // Kept only now that the server has accepted the login, so a mistyped password is not
    // remembered. If the store fails, the copy in memory still serves this run.
    if (!senhaUsada.isEmpty()) {
      senhasNaMemoria().insert(_chaveDoServidor(s), senhaUsada);
      if (store) {
        try {
          GUARDADO(eu, co_await store->writeSshPassword(s.host, s.porta, s.usuario, senhaUsada));
        } catch (const std::exception &e) {
          console::escrever(QStringLiteral("terminal"), QStringLiteral("não consegui guardar senha no cofre: ") + textoDaFalha(e));
        }
      }
    }
    // The path is remembered only when the key came from the file, not from text given by the
    // caller.
    if (!chavePrivada && !caminho.isEmpty() && store) {
      GUARDADO(eu, co_await store->writeSshKeyPath(s.host, s.porta, s.usuario, caminho));
    }
    // Kept in this object so that `_religar` can open the key again without asking.
    senhaDaChave = frase;
    destino = Destino::ssh;
    GUARDADO(eu, co_await abrir());
    // Not awaited: the terminal is usable while the remote folder is being prepared.
    _prepararCasaRemota(cliente);
    if (aoConectarSsh) aoConectarSsh(*this, s);
    conectando = false;
    _notificar();
  } catch (const std::exception &e) {
    if (!eu) throw;
    // Takes down only its own client. If a newer connection has replaced it, that one stays.
    if (_ssh == cliente && cliente) {
      _ssh = nullptr;
      cliente->disconnect(this);
      cliente->fechar();
      cliente->deleteLater();
    }
    const bool foiMudanca = mudou->has_value();
    // A changed identity explains the failure better than the generic refusal thrown above, so it
    // takes precedence.
    falha = foiMudanca ? motivoDaFalha(**mudou) : motivoDaFalha(e, !senhaUsada.isEmpty(), usouChave);
    _linha(kVermelho, *falha);
    conectando = false;
    _notificar();
    // Thrown with its own type, so that callers can tell a changed key from an ordinary failure.
    if (foiMudanca) throw IdentidadeDoServidorMudou(**mudou);
    throw;
  }
}

QCoro::Task<void> Terminal::_prepararCasaRemota(QPointer<ClienteSsh> c) {
  // A convenience on the remote side: a failure is written to the console and the session goes on.
  if (!c) co_return;
  const QString nome = _servicos->nomeDoComputador ? _servicos->nomeDoComputador() : QSysInfo::machineHostName();
  const QString login = servidor ? servidor->usuario : QString();
  const QString host = servidor ? servidor->host : QString();
  // Names from this computer and from the person go as data: single
  // quotes, where nothing runs.
  const QString cmd = QStringLiteral("mkdir -p ~/.vexora/chats ~/.vexora/logs && printf '%s conectado por %s (%s@%s)\\n' "
                                     "\"$(date '+%Y-%m-%d %H:%M:%S')\" ") +
                      aspasDeShell(nome) + QLatin1Char(' ') + aspasDeShell(login) + QLatin1Char(' ') + aspasDeShell(host) +
                      QStringLiteral(" >> ~/.vexora/logs/conexoes.log");
  try {
    const ResultadoDoExec r = co_await c->executar(cmd);
    if (r.codigo != 0)
      console::escrever(QStringLiteral("vexora-remoto"), QStringLiteral("nao preparei ~/.vexora: ") + QString::fromUtf8(r.erro));
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("vexora-remoto"), QStringLiteral("nao preparei ~/.vexora: ") + textoDaFalha(e));
  }
}

QCoro::Task<void> Terminal::arquivarZade(QString nome, QString texto) {
  // Appends the text to a file in the remote chats folder. Without a connection nothing happens,
  // and a failure only reaches the console.
  QPointer<ClienteSsh> c = _ssh;
  if (!c) co_return;
  QString n = nome;
  // The name goes unquoted into the command, so anything but ASCII letters, digits, dot,
  // underscore and hyphen becomes an underscore: "conversa 1/a" turns into "conversa_1_a".
  for (QChar &ch : n)
    if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && ch != QLatin1Char('.') && ch != QLatin1Char('_') && ch != QLatin1Char('-'))
      ch = QLatin1Char('_');
  // Base64 has no character that a shell expands inside double quotes, so quotes, dollar signs and
  // line breaks in the text arrive as they are.
  const QString b64 = QString::fromLatin1(texto.toUtf8().toBase64());
  const QString cmd = QStringLiteral("mkdir -p ~/.vexora/chats && printf %s \"") + b64 +
                      QStringLiteral("\" | base64 -d >> ~/.vexora/chats/") + n;
  try {
    const ResultadoDoExec r = co_await c->executar(cmd);
    if (r.codigo != 0)
      console::escrever(QStringLiteral("vexora-remoto"), QStringLiteral("nao arquivei chat: ") + QString::fromUtf8(r.erro));
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("vexora-remoto"), QStringLiteral("nao arquivei chat: ") + textoDaFalha(e));
  }
}

// Closing -----------------------------------------------------------------------

QCoro::Task<void> Terminal::fechar() {
  if (_pty) {
    auto pty = std::move(_pty);
    // Cut before the kill, or `terminou` would run `_fimDaSessao` and announce an end that was
    // asked for.
    pty->disconnect(this);
    pty->matar();
    pty.release()->deleteLater();
  }
  if (_ssh && _canalShell >= 0) _ssh->encerrarCanal(_canalShell);
  const bool estava = aberto;
  _esquecerSessao();
  if (estava || true) _notificar();
  co_return;
}

QCoro::Task<void> Terminal::desconectar() {
  Guarda eu(this);
  // First, so that no timer fires during the closing and connects again.
  _cancelarReligamento();
  GUARDADO(eu, co_await fechar());
  if (_ssh) {
    ClienteSsh *v = _ssh;
    _ssh = nullptr;
    v->disconnect(this);
    v->fechar();
    v->deleteLater();
  }
  // With no server remembered, `religarCaidos` passes over this terminal.
  servidor.reset();
  if (destino == Destino::ssh) destino = Destino::local;
  conectando = false;
  _notificar();
}

QCoro::Task<void> Terminal::usarLocal() {
  if (destino == Destino::local) co_return;
  Guarda eu(this);
  // Only the remote shell is closed. The SSH client stays connected, unlike in `desconectar`.
  GUARDADO(eu, co_await fechar());
  destino = Destino::local;
  _notificar();
}

void Terminal::limpar() {
  emulador.limpar();
  _notificar();
}

void Terminal::limparFalha() {
  tipoDaFalha.reset();
  if (falha) {
    falha.reset();
    _notificar();
  }
}

void Terminal::registrarFalha(const QString &texto, TipoDaFalhaSsh tipo) {
  falha = texto.trimmed();
  tipoDaFalha = tipo;
  _notificar();
}

// Credentials -----------------------------------------------------------------

QCoro::Task<bool> Terminal::temCredencialLocal(Servidor s) {
  // Goes from the cheapest source to the dearest: the key file, the remembered path, the password
  // in memory and last the store, which may make the caller wait. It only tells that a credential
  // exists, not that the server will take it.
  if (s.chave && arquivoExiste(s.chave->trimmed())) co_return true;
  Store *store = Terminais::instance().servicos.store;
  const auto lembrado = store ? store->readSshKeyPath(s.host, s.porta, s.usuario) : std::nullopt;
  if (lembrado && arquivoExiste(lembrado->trimmed())) co_return true;
  if (senhasNaMemoria().contains(_chaveDoServidor(s))) co_return true;
  if (!store) co_return false;
  const auto senha = co_await store->readSshPassword(s.host, s.porta, s.usuario);
  co_return senha && !senha->isEmpty();
}

QCoro::Task<void> Terminal::esquecerSenha(Servidor s) {
  // Memory is cleared even without a store. The remembered key path goes too, so the next login
  // starts with nothing looked up.
  senhasNaMemoria().remove(_chaveDoServidor(s));
  Store *store = Terminais::instance().servicos.store;
  if (!store) co_return;
  co_await store->deleteSshPassword(s.host, s.porta, s.usuario);
  co_await store->deleteSshKeyPath(s.host, s.porta, s.usuario);
}

std::chrono::seconds esperaParaReligar(int tentativa) {
  static const int esperas[] = {2, 5, 10, 20, 30, 60};
  // Attempts count from 1 and stay on the last step: attempt 1 waits 2 s, attempt 3 waits 10 s,
  // attempt 6 and beyond wait 60 s. Zero or less counts as the first.
  const int i = std::min(tentativa > 1 ? tentativa - 1 : 0, 5);
  return std::chrono::seconds(esperas[i]);
}

// Commands ----------------------------------------------------------------------

QCoro::Task<std::optional<SaidaDoComando>> Terminal::rodar(QString comando, std::optional<QString> pasta, QString escopo) {
  // Types the command into the visible shell with a marker after it, then watches the captured
  // output for that marker, which carries the exit code. Nothing is returned when the line is
  // empty or the terminal cannot be opened.
  Guarda eu(this, std::optional<SaidaDoComando>());
  const QString cmd = comando.trimmed();
  const QString dir = pasta.value_or(QString()).trimmed();
  const QString linha = naPasta(cmd, dir, forma());
  if (linha.isEmpty()) co_return std::nullopt;
  const Capacidade gate = destino == Destino::local ? Capacidade::terminalLocal : Capacidade::terminalSsh;
  Permissoes *p = _servicos->permissoes;
  if (p) {
    // Asked before joining the queue, so a question waiting for the person does not hold up other
    // commands.
    GUARDADO(eu, co_await p->exigirComando(gate, linha, escopo));
  }
  if (!dir.isEmpty()) {
    if (destino == Destino::ssh && _servicos->antesDeComandoRemoto) {
      GUARDADO(eu, co_await _servicos->antesDeComandoRemoto(_ssh, dir));
    } else if (destino == Destino::local && _servicos->antesDeComandoLocal) {
      GUARDADO(eu, co_await _servicos->antesDeComandoLocal(dir));
    }
  }
  // One command at a time: a second call waits for the first to answer.
  if (_ocupado) {
    auto vez = std::make_shared<VezDoComando>();
    _fila.push_back(vez);
    Aguardo<bool> a = vez->chegou;
    co_await a;
    if (!eu) co_return std::nullopt;
  }
  // After a wait in the queue this is already true: the turn is handed over without clearing it,
  // so no third call can slip in between.
  _ocupado = true;
  struct Liberar {
    QPointer<Terminal> t;
    // A destructor, so the turn is passed on by a return, an exception or a coroutine that is
    // dropped. If the terminal is gone there is nobody to pass it to.
    ~Liberar() {
      if (!t) return;
      if (t->_fila.empty()) {
        t->_ocupado = false;
        return;
      }
      auto proxima = t->_fila.front();
      t->_fila.pop_front();
      proxima->chegou.completar(true);
    }
  } liberar{this};
  if (!aberto) {
    std::optional<QString> onde;
    if (!dir.isEmpty()) onde = dir;
    GUARDADO(eu, const bool abriu = co_await abrir(onde));
    if (!abriu) co_return std::nullopt;
  }
  if (p) {
    GUARDADO(eu, co_await p->anotar(gate, linha, QStringLiteral("executado pela IA")));
  }
  // Started before typing, so that no output of a quick command is missed.
  _captura.emplace();
  // Made anew for each command, so a marker left on the screen by an earlier one is not taken for
  // this one's.
  const QString ficha = novaFicha();
  if (emulador.aoDigitar) emulador.aoDigitar(comandoComMarca(linha, forma(), ficha) + QStringLiteral("\r"));
  QElapsedTimer desde;
  desde.start();
  const auto silencio = tempos.silencio(cmd);
  qint64 atividade = 0;
  qint64 vistoTotal = 0;
  SaidaDoComando r;
  // The marker is looked for as soon as a piece of output may have ended
  // it (its last character came), the silence and the time limit at least
  // every `consulta`.
  const std::function<void(QObject *, Espera::Chegou)> ligar = [this](QObject *ctx, Espera::Chegou c) {
    connect(this, &Terminal::_capturou, ctx, [c](const QString &pedaco) {
      if (pedaco.contains(u']')) c();
    });
    connect(this, &Terminal::mudou, ctx, c);
  };
  // Ends the wait early when the session closed or the capture was taken away.
  const std::function<bool()> acabou = [this] { return !aberto || !_captura; };
  for (;;) {
    Espera e(this, int(tempos.consulta.count()), ligar, acabou);
    GUARDADO(eu, co_await e);
    if (!_captura) _captura.emplace();
    // The marker comes at the end, so the last 4000 characters are enough to search, however long
    // the output is.
    const QString janela = _captura->cauda.size() > 4000 ? _captura->cauda.right(4000) : _captura->cauda;
    const auto codigo = codigoDaMarca(janela, ficha);
    if (codigo) {
      r.codigo = *codigo;
      break;
    }
    // Looked at after the marker: a command that finished just before the session closed still
    // gives its code.
    if (!aberto) {
      r.terminalCaiu = true;
      break;
    }
    const qint64 agora = desde.elapsed();
    // Activity is growth of the total since the last look. With a silence limit of 5000 ms and the
    // last growth seen at 3000, the command counts as quiet from 8001 on.
    if (_captura->total != vistoTotal) atividade = agora;
    const bool calado = agora - atividade > silencio.count();
    if (calado || agora > tempos.limiteTotal.count()) {
      // A quiet command whose last output looks like a question is left running, for `responder`
      // to answer.
      if (calado && pareceEsperandoResposta(janela)) {
        r.esperandoResposta = true;
      } else {
        // Ctrl+C, so that a stuck command does not swallow the next one typed into the same shell.
        if (emulador.aoDigitar) emulador.aoDigitar(QString(QChar(0x03)));
        r.estourouOTempo = true;
      }
      break;
    }
    vistoTotal = _captura->total;
  }
  r.texto = _captura->texto();
  _captura.reset();
  // The command ended: screens read the output again.
  _notificar();
  co_return r;
}

QCoro::Task<QString> Terminal::responder(QString texto, bool enter) {
  // Types an answer into a program that is waiting and returns what it prints. No marker is added,
  // so the end is guessed from quiet and there is no exit code.
  if (!aberto) co_return QStringLiteral("O terminal não está aberto.");
  Guarda eu(this, QString());
  // A command's capture may be under way. It is set aside and put back at the end, so this
  // exchange does not enter it.
  std::optional<CapturaDeComando> guardada = std::move(_captura);
  _captura.emplace(40000);
  if (emulador.aoDigitar) emulador.aoDigitar(enter ? texto + QStringLiteral("\r") : texto);
  QElapsedTimer desde;
  desde.start();
  qint64 mudanca = 0;
  qint64 visto = 0;
  while (desde.elapsed() < tempos.limiteDaResposta.count()) {
    GUARDADO(eu, co_await dormir(tempos.consulta));
    if (!_captura) break;
    if (_captura->total != visto) {
      visto = _captura->total;
      mudanca = desde.elapsed();
    } else if (desde.elapsed() - mudanca > tempos.quietudeDaResposta.count()) {
      break;
    }
  }
  const QString r = _captura ? _captura->texto() : QString();
  _captura = std::move(guardada);
  _notificar();
  co_return r;
}

// The registry ------------------------------------------------------------------

Terminais::Terminais(ServicosDoTerminal s, QObject *parent) : QObject(parent), servicos(std::move(s)) {}

Terminais &Terminais::instance() {
  // Never freed, so no terminal is torn down among the other statics when the process exits.
  static auto *t = new Terminais(ServicosDoTerminal{});
  return *t;
}

Terminal &Terminais::de(const std::optional<QString> &id) {
  // A missing id and an empty one share a single terminal under this key.
  const QString chave = id && !id->isEmpty() ? *id : QStringLiteral("_avulsa");
  for (const auto &[k, t] : std::as_const(_mapa))
    if (k == chave && t) return *t;
  // Created on first request, so the answer is always a terminal; `existente` looks without
  // creating.
  auto *t = new Terminal(&servicos, this);
  _mapa.append({chave, t});
  return *t;
}

Terminal *Terminais::existente(const std::optional<QString> &id) const {
  const QString chave = id && !id->isEmpty() ? *id : QStringLiteral("_avulsa");
  for (const auto &[k, t] : _mapa)
    if (k == chave) return t;
  return nullptr;
}

std::optional<QString> Terminais::idDe(const Terminal &t) const {
  // The shared terminal answers nothing, just like one that is not in the registry: its internal
  // key does not leak out as a conversation.
  for (const auto &[k, x] : _mapa)
    if (x == &t) return k == QLatin1String("_avulsa") ? std::nullopt : std::optional<QString>(k);
  return std::nullopt;
}

QList<Terminal *> Terminais::todos() const {
  QList<Terminal *> r;
  for (const auto &[k, t] : _mapa)
    if (t) r << t;
  return r;
}

Terminal *Terminais::conectadoEm(const QString &host, const QString &usuario, int porta) const {
  for (Terminal *t : todos())
    if (t->conectado() && t->servidor && t->servidor->mesmoQue(host, usuario, porta)) return t;
  return nullptr;
}

Terminal *Terminais::terminalEm(const QString &host, const QString &usuario, int porta) const {
  Terminal *conectando = nullptr, *ultimo = nullptr;
  for (Terminal *t : todos()) {
    if (!t->servidor || !t->servidor->mesmoQue(host, usuario, porta)) continue;
    // A connected terminal wins at once. Otherwise one that is still connecting is preferred, and
    // failing that the last one that remembers this server.
    if (t->conectado()) return t;
    if (t->conectando) conectando = t;
    ultimo = t;
  }
  return conectando ? conectando : ultimo;
}

namespace {
void descartarTerminal(Terminal *t) {
  // Screens hear nothing more from a terminal on its way out, and the deletion waits for the event
  // loop because coroutines or signals may still be running on it.
  t->blockSignals(true);
  t->deleteLater();
}
} // namespace

QCoro::Task<void> Terminais::descartar(QString id) {
  QPointer<Terminal> t;
  for (int i = 0; i < _mapa.size(); ++i)
    if (_mapa[i].first == id) {
      t = _mapa[i].second;
      // Out of the registry before the first wait, so a request for the same id meanwhile gets a
      // new terminal and not the one being closed.
      _mapa.removeAt(i);
      break;
    }
  if (!t) co_return;
  co_await t->fechar();
  // Checked again after each wait, since the terminal may be deleted while it closes.
  if (t) co_await t->desconectar();
  if (t) descartarTerminal(t);
  Q_EMIT mudou();
}

QCoro::Task<void> Terminais::fecharTodos() {
  // Works on a copy with the registry already empty, so terminals created during the waits are not
  // closed along with the old ones.
  const auto copia = _mapa;
  _mapa.clear();
  for (const auto &[k, p] : copia) {
    QPointer<Terminal> t = p;
    if (!t) continue;
    try {
      co_await t->fechar();
      if (t) co_await t->desconectar();
    } catch (...) {
      if (t) descartarTerminal(t);
      throw;
    }
    if (t) descartarTerminal(t);
  }
  Q_EMIT mudou();
}

QCoro::Task<void> Terminais::religarCaidos() {
  // One terminal after another, each held by a weak pointer because it can go away while another
  // is being reconnected. Those without a server, or already connected or connecting, are passed
  // over.
  for (const QPointer<Terminal> t : todos()) {
    if (!t || !t->servidor || t->conectado() || t->conectando) continue;
    const Servidor s = *t->servidor;
    const bool local = co_await Terminal::temCredencialLocal(s);
    if (!t) continue;
    if (local) {
      try {
        // A connection as if asked by the person, so the terminal's count of attempts starts over.
        co_await t->conectar(s);
      } catch (const std::exception &e) {
        // The failure is logged and the next terminal still gets its try.
        console::escrever(QStringLiteral("terminal"), QStringLiteral("nao religuei ") + s.host + QStringLiteral(": ") + textoDaFalha(e));
      }
    } else if (Terminal::religarPeloCofre) {
      try {
        co_await Terminal::religarPeloCofre(*t, s);
      } catch (const std::exception &) {
      }
    }
  }
}
