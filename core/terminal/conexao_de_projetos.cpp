/*
 * Connects a conversation's terminal to its SSH project and keeps retrying while that conversation
 * stays open. conectarProjetoRemoto makes one attempt, first with a credential of this computer
 * and then with the key from the account's vault. When it fails, _agendarReligacao arms a timer
 * whose _tentarReligar makes the next attempt, until one succeeds, the target changes or the kind
 * of failure makes retrying pointless. Failed project names are remembered in _falhasDeSsh, and
 * the conversation being retried is held in the shared AppState. The last methods work from a
 * server instead of a name: they record its connection as a project or reconnect its terminal.
 */
#include "core/terminal/conexao_de_projetos.h"

#include "core/conversa/app_state.h"
#include "data/base/console.h"
#include "data/base/guarda.h"

#include <QHostInfo>

namespace {

const QString kTag = QStringLiteral("ssh-projeto");

// Whatever becomes of the attempt, the conversation leaves the set of those
// connecting and the screens hear of it.
struct FimDaTentativa {
  QPointer<AppState> estado;
  QString id;
  ~FimDaTentativa() {
    if (!estado) return;
    estado->_religando.remove(id);
    estado->notifyListeners();
  }
};

} // namespace

ConexaoDeProjetos::ConexaoDeProjetos(AppState &estado, Terminais &terminais, ServicosDaConexao s, QObject *parent)
    : QObject(parent), servicos(std::move(s)), _estado(estado), _terminais(terminais) {
  if (!servicos.esteAparelho) servicos.esteAparelho = [] { return QHostInfo::localHostName(); };
  // Single shot, because each retry is armed only after the previous attempt has failed, with a
  // wait of its own.
  _religador.setSingleShot(true);
  connect(&_religador, &QTimer::timeout, this, [this] { _tentarReligar(); });
}

std::optional<Projeto> ConexaoDeProjetos::_projetoSsh(const QString &nome) const {
  for (const Projeto &p : servicos.recentes())
    if (p.onde == OndeMora::ssh && p.nome == nome) return p;
  return std::nullopt;
}

void ConexaoDeProjetos::_terminalMudou() { _estado.notifyListeners(); }

void ConexaoDeProjetos::_notificar() { _estado.notifyListeners(); }

// True means the terminal is connected, including when it already was. The refusals before the
// attempt starts leave a passing failure on the terminal, except for an empty name, which touches
// nothing. With forcar, an earlier failure of this project is forgotten first.
QCoro::Task<bool> ConexaoDeProjetos::conectarProjetoRemoto(QString id, QString nome, bool forcar) {
  if (nome.isEmpty()) co_return false;
  const std::optional<Projeto> projeto = _projetoSsh(nome);
  Terminal &t = _terminais.de(id);
  QPointer<Terminal> terminal(&t);
  if (!projeto) {
    t.registrarFalha(QStringLiteral("Não encontrei esta pasta na sua conta; ressincronize e tente de novo."),
                     TipoDaFalhaSsh::passageira);
    co_return false;
  }
  // This runs again on each attempt for the same terminal. Qt can only recognise a repeated
  // connection when the slot is a member function, so a lambda here would not work with
  // UniqueConnection.
  connect(&t, &Terminal::mudou, this, &ConexaoDeProjetos::_terminalMudou, Qt::UniqueConnection);
  if (t.conectado()) co_return true;
  if (t.conectando) {
    t.registrarFalha(QStringLiteral("Já estou tentando conectar esta pasta agora; aguarde um instante."),
                     TipoDaFalhaSsh::passageira);
    co_return false;
  }
  if (forcar) _falhasDeSsh.remove(nome);
  if (_falhasDeSsh.contains(nome)) {
    t.registrarFalha(QStringLiteral("Já tentei conectar esta pasta e não deu; toque em reconectar para tentar de novo agora."),
                     TipoDaFalhaSsh::passageira);
    co_return false;
  }
  // The set also covers the waits in which the terminal itself is not connecting yet, such as the
  // vault lookup.
  if (_estado._religando.contains(id)) {
    t.registrarFalha(QStringLiteral("Já existe uma conexão em andamento para esta conversa."), TipoDaFalhaSsh::passageira);
    co_return false;
  }
  _estado._religando.insert(id);
  t.limparFalha();
  _notificar();
  // Built only after the id was inserted: its destructor removes the id on each way out from here,
  // while the refusals above return without it and so cannot remove the entry of an attempt still
  // running.
  const FimDaTentativa fim{QPointer<AppState>(&_estado), id};
  Guarda eu(this, false);

  Servidor s;
  s.apelido = projeto->nome;
  s.host = projeto->host;
  s.porta = projeto->porta;
  s.usuario = projeto->usuario;
  if (!projeto->chave.trimmed().isEmpty()) s.chave = projeto->chave.trimmed();
  QString falhaLocal;
  // True only during the vault lookup, so the handler below can tell a failed lookup, reported as
  // a credential problem, from a failed connection, whose kind comes from the exception.
  bool doCofre = false;
  std::optional<QString> erro;
  std::optional<TipoDaFalhaSsh> tipo;
  try {
    GUARDADO(eu, const bool temLocal = co_await Terminal::temCredencialLocal(s));
    if (temLocal && terminal) {
      std::optional<QString> local;
      try {
        GUARDADO(eu, co_await terminal->conectar(s));
      } catch (const std::exception &e) {
        // A local failure does not end the attempt. Its text is kept and the vault is tried next;
        // the later messages about a missing key are written only when there was no local failure
        // to hide.
        local = terminal ? terminal->falha.value_or(textoDaFalha(e)).trimmed() : textoDaFalha(e);
        // Its kind decides whether retrying can help.
        if (terminal) terminal->registrarFalha(*local, tipoDaFalhaSsh(e));
      }
      if (!local) {
        _falhasDeSsh.remove(nome);
        co_return true;
      }
      falhaLocal = *local;
    }
    if (!terminal) co_return false;
    const std::optional<LeitorDoCofreSsh> cofre = servicos.cofre();
    if (!cofre) {
      if (falhaLocal.isEmpty())
        terminal->registrarFalha(QStringLiteral("Este aparelho não tem a chave SSH e não está conectado à conta Vexora "
                                                "para buscá-la no cofre."),
                                 TipoDaFalhaSsh::credencial);
      // From here on, unforced attempts for this name are refused at once, until a forced one or a
      // success removes it.
      _falhasDeSsh.insert(nome);
      co_return false;
    }
    doCofre = true;
    GUARDADO(eu, const CredencialSshNuvem c = co_await localizarCredencialSshNuvem(*cofre, *projeto, _terminais.servicos.store));
    doCofre = false;
    if (c.pronta() && terminal) {
      // The path of the local key file is dropped from this copy, so the connection goes by the
      // vault's key alone.
      Servidor semChave = s;
      semChave.chave.reset();
      std::optional<QString> frase;
      if (!c.senhaLocal.isEmpty()) frase = c.senhaLocal;
      // The vault's key lives only in this call: never a file, never a line.
      GUARDADO(eu, co_await terminal->conectar(semChave, c.chavePem, std::nullopt, frase));
      _falhasDeSsh.remove(nome);
      co_return true;
    }
    if (terminal && falhaLocal.isEmpty())
      terminal->registrarFalha(QStringLiteral("Não encontrei uma chave SSH para este servidor neste aparelho nem no cofre da conta."),
                               TipoDaFalhaSsh::credencial);
    _falhasDeSsh.insert(nome);
    co_return false;
  } catch (const std::exception &e) {
    erro = textoDaFalha(e);
    tipo = doCofre ? TipoDaFalhaSsh::credencial : tipoDaFalhaSsh(e);
    // A failure text already on the terminal is kept, but its kind is still replaced below,
    // because _agendarReligacao decides by that kind whether to retry.
    if (terminal && !terminal->falha)
      terminal->registrarFalha(doCofre ? QStringLiteral("Não consegui buscar a chave SSH no cofre da conta. Confira a "
                                                        "conexão com o Vexora e tente novamente.")
                                       : motivoDaFalha(e),
                               *tipo);
  }
  // The object may have been destroyed during a wait, so this comes before its members are
  // touched.
  if (!eu) co_return false;
  _falhasDeSsh.insert(nome);
  if (terminal && terminal->falha && tipo) {
    terminal->tipoDaFalha = *tipo;
    Q_EMIT terminal->mudou();
  }
  console::escrever(kTag, QStringLiteral("nao conectei ") + nome + QStringLiteral(" sozinho: ") + erro.value_or(QString()));
  co_return false;
}

// Opening a conversation asks for every project; only one on an SSH server
// has a connection to make, and no terminal is made for the others.
void ConexaoDeProjetos::conectarEReligar(QString id, QString projeto) {
  if (!_projetoSsh(projeto)) return;
  _conectarEReligar(id, projeto);
}

QCoro::Task<void> ConexaoDeProjetos::_conectarEReligar(QString id, QString projeto) {
  Guarda eu(this);
  // Not forced: a project that failed before is refused here without a new connection. That
  // refusal counts as passing, so a retry is scheduled, and the retry does force.
  GUARDADO(eu, const bool ok = co_await conectarProjetoRemoto(id, projeto, false));
  if (ok) {
    pararReligador();
    servicos.retomarFila(id);
    co_return;
  }
  _agendarReligacao(id, projeto);
}

void ConexaoDeProjetos::_agendarReligacao(const QString &id, const QString &projeto) {
  const bool atual = _estado.current && _estado.current->id == id;
  Terminal *t = _terminais.existente(id);
  // A wrong credential or a changed host identity will not mend by waiting, so those kinds end the
  // retries.
  const bool semSaida =
      t && t->tipoDaFalha && (*t->tipoDaFalha == TipoDaFalhaSsh::credencial || *t->tipoDaFalha == TipoDaFalhaSsh::identidade);
  if (!atual || !_projetoSsh(projeto) || semSaida) {
    pararReligador();
    _notificar();
    return;
  }
  _religador.stop();
  _estado._conversaReligando = id;
  _projetoReligando = projeto;
  // Counted before the wait is chosen: the first failure asks for the wait of attempt 1, the
  // second for that of attempt 2. pararReligador sets the count back to 0.
  ++_tentativasDeReligar;
  const std::chrono::seconds espera = esperaParaReligar(_tentativasDeReligar);
  _religador.start(servicos.espera(espera));
  _estado._religadorAgendado = true;
  Q_EMIT religacaoAgendada(espera);
  _notificar();
}

QCoro::Task<void> ConexaoDeProjetos::_tentarReligar() {
  // Copied because both members can be cleared or given another target while the attempt below is
  // suspended.
  const QString id = _estado._conversaReligando, projeto = _projetoReligando;
  if (id.isEmpty() || !_estado.current || _estado.current->id != id) {
    pararReligador();
    _notificar();
    co_return;
  }
  Terminal *t = _terminais.existente(id);
  if (t && t->conectado()) {
    pararReligador();
    _notificar();
    co_return;
  }
  Guarda eu(this);
  GUARDADO(eu, const bool ok = co_await conectarProjetoRemoto(id, projeto, true));
  // Left or replaced while it tried: the new target is someone else's.
  if (_estado._conversaReligando != id) co_return;
  if (ok) {
    pararReligador();
    _notificar();
    servicos.retomarFila(id);
    co_return;
  }
  _agendarReligacao(id, projeto);
}

// Clearing the conversation id also reaches a retry already under way: when it resumes, its own id
// no longer matches and it neither schedules again nor resumes the queue.
void ConexaoDeProjetos::pararReligador() {
  _religador.stop();
  _tentativasDeReligar = 0;
  _estado._conversaReligando.clear();
  _estado._religadorAgendado = false;
  _projetoReligando.clear();
}

// Matches the server by host, user and port, not by name. A known project is the starting point of
// the new record, so its fields not set here survive; otherwise the name falls back from the alias
// to the host, and the folder for a user dev becomes /home/dev.
void ConexaoDeProjetos::adotarConexaoSsh(Terminal &t, Servidor s) {
  try {
    std::optional<Projeto> achado;
    for (const Projeto &p : servicos.recentes())
      if (p.onde == OndeMora::ssh && s.mesmoQue(p.host, p.usuario, p.porta)) {
        achado = p;
        break;
      }
    Json j = achado ? achado->toJson() : Json::object();
    QString nome = achado ? achado->nome : QString();
    if (nome.isEmpty()) nome = s.apelido.trimmed().isEmpty() ? s.host : s.apelido.trimmed();
    j["nome"] = json::u8(nome);
    j["caminho"] = json::u8(achado && !achado->caminho.isEmpty() ? achado->caminho : QStringLiteral("/home/") + s.usuario);
    j["onde"] = "ssh";
    j["host"] = json::u8(s.host);
    j["usuario"] = json::u8(s.usuario);
    j["porta"] = s.porta;
    j["dono"] = json::u8(servicos.esteAparelho());
    // The key path used for this connection wins over the one already recorded; with neither, the
    // field is left out.
    const QString chave = s.chave && !s.chave->trimmed().isEmpty() ? s.chave->trimmed()
                          : achado                                 ? achado->chave
                                                                   : QString();
    if (chave.isEmpty()) j.erase("chave");
    else j["chave"] = json::u8(chave);
    const Projeto p = Projeto::fromJson(j);
    // The pointer and the project are parameters, not captures: a coroutine copies its parameters
    // into its own frame, while captures would vanish with this temporary lambda at the first
    // suspension. It needs its own handler because nobody awaits it.
    [](QPointer<ConexaoDeProjetos> eu, Projeto p) -> QCoro::Task<void> {
      if (!eu) co_return;
      try {
        co_await eu->servicos.registrarSemAbrir(p);
      } catch (const std::exception &e) {
        console::escrever(kTag, QStringLiteral("nao adotei a conexao: ") + textoDaFalha(e));
      }
    }(QPointer<ConexaoDeProjetos>(this), p);
    servicos.guardarChaveNaNuvem(p, s, t.senhaDaChave);
  } catch (const std::exception &e) {
    console::escrever(kTag, QStringLiteral("nao adotei a conexao: ") + textoDaFalha(e));
  }
}

QCoro::Task<bool> ConexaoDeProjetos::reconectarTerminalPeloCofre(Terminal &t, Servidor s) {
  const std::optional<QString> id = _terminais.idDe(t);
  std::optional<Projeto> achado;
  for (const Projeto &p : servicos.recentes())
    if (p.onde == OndeMora::ssh && s.mesmoQue(p.host, p.usuario, p.porta)) {
      achado = p;
      break;
    }
  // Without a registered conversation or a known project for this server, nothing is attempted and
  // the terminal is left as it was.
  if (!id || !achado) co_return false;
  // Forced, so a failure remembered from an earlier attempt does not refuse this one.
  const bool ok = co_await conectarProjetoRemoto(*id, achado->nome, true);
  co_return ok;
}
