#include "core/terminal/cliente_ssh.h"

#include "core/terminal/aguardo.h"
#include "core/terminal/falhas_ssh.h"
#include "core/terminal/protocolo.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

int ClienteSsh::keepAliveMs = 10000;

struct FioSsh {
  QThread thread;
  TrabalhoSsh *trabalho = nullptr;
  std::atomic<int> fd{-1};
  std::atomic<bool> fechado{false};
};

namespace {
struct Nada {};
template <class T> struct Retorno {
  std::optional<T> valor;
  std::optional<FalhaSsh> falha;
};
// Completes the wait when the job is dropped unrun (the connection ended).
template <class T> struct Entrega {
  Aguardo<Retorno<T>> a;
  ~Entrega() {
    Retorno<T> r;
    r.falha = FalhaSsh(FalhaSsh::Tipo::encerrada, QStringLiteral("a conexão foi encerrada"));
    a.completar(std::move(r));
  }
};

QString erroDoSistema(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

void fecharSocket(int fd) {
#ifdef _WIN32
  ::closesocket(fd);
#else
  ::close(fd);
#endif
}

// The threads of ended connections, kept until they finish (a handshake
// that never ends holds its thread until its socket is shut).
QSet<std::shared_ptr<FioSsh>> &fiosEmEncerramento() {
  static auto *s = new QSet<std::shared_ptr<FioSsh>>;
  return *s;
}

bool chaveCifrada(const QString &pem) {
  if (pem.contains(QLatin1String("ENCRYPTED"))) return true;
  const int a = pem.indexOf(QLatin1String("-----BEGIN OPENSSH PRIVATE KEY-----"));
  if (a < 0) return false;
  const int b = pem.indexOf(QLatin1String("-----END"), a + 10);
  const QByteArray corpo =
      QByteArray::fromBase64(pem.mid(a + 35, b < 0 ? -1 : b - a - 35).remove(QLatin1Char('\n')).remove(QLatin1Char('\r')).toLatin1());
  // "openssh-key-v1\0", then the cipher name as a length-prefixed string.
  if (corpo.size() < 19 || !corpo.startsWith("openssh-key-v1")) return false;
  const auto *p = reinterpret_cast<const uchar *>(corpo.constData() + 15);
  const quint32 n = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
  return corpo.mid(19, int(n)) != "none";
}
} // namespace

class TrabalhoSsh : public QObject {
  Q_OBJECT
public:
  explicit TrabalhoSsh(FioSsh *fio) : _fio(fio) {}
  ~TrabalhoSsh() override { encerrar(); }

  ChaveDoServidor conectar(const QString &host, int porta, const QString &usuario) {
    const int fd = _tcp(host, porta);
    _s = ssh_new();
    const QByteArray h = host.toUtf8(), u = usuario.toUtf8(), tipos = ClienteSsh::tiposDeChaveDoServidor().toLatin1();
    unsigned int p = unsigned(porta);
    int naoLer = 0;
    socket_t sfd = fd;
    ssh_options_set(_s, SSH_OPTIONS_HOST, h.constData());
    ssh_options_set(_s, SSH_OPTIONS_PORT, &p);
    ssh_options_set(_s, SSH_OPTIONS_USER, u.constData());
    // The person's own OpenSSH configuration is read by discovery, not here.
    ssh_options_set(_s, SSH_OPTIONS_PROCESS_CONFIG, &naoLer);
    ssh_options_set(_s, SSH_OPTIONS_HOSTKEYS, tipos.constData());
    ssh_options_set(_s, SSH_OPTIONS_FD, &sfd);
    if (ssh_connect(_s) != SSH_OK) {
      const QString e = QString::fromUtf8(ssh_get_error(_s));
      if (_fio->fechado) throw FalhaSsh(FalhaSsh::Tipo::encerrada, QStringLiteral("a conexão foi encerrada"));
      if (e.contains(QLatin1String("imeout"))) throw FalhaSsh(FalhaSsh::Tipo::semResposta, QStringLiteral("timed out: ") + e);
      throw FalhaSsh(FalhaSsh::Tipo::outra, e);
    }
    ssh_key k = nullptr;
    if (ssh_get_server_publickey(_s, &k) != SSH_OK) throw FalhaSsh(FalhaSsh::Tipo::outra, QString::fromUtf8(ssh_get_error(_s)));
    ChaveDoServidor r;
    r.tipo = QString::fromLatin1(ssh_key_type_to_char(ssh_key_type(k)));
    unsigned char *hash = nullptr;
    size_t n = 0;
    if (ssh_get_publickey_hash(k, SSH_PUBLICKEY_HASH_SHA256, &hash, &n) == SSH_OK) {
      QByteArray b64 = QByteArray(reinterpret_cast<const char *>(hash), qsizetype(n)).toBase64();
      while (b64.endsWith('=')) b64.chop(1);
      r.impressaoDigital = QStringLiteral("SHA256:") + QString::fromLatin1(b64);
      ssh_clean_pubkey_hash(&hash);
    }
    ssh_key_free(k);
    return r;
  }

  void autenticar(const std::optional<QString> &pem, const QString &senhaDaChave, const std::optional<QString> &senha) {
    // A key that does not open still leaves the password to try; its own
    // failure is told when the password does not serve either.
    std::optional<FalhaSsh> falhaDaChave;
    if (pem && !pem->trimmed().isEmpty()) {
      ssh_key chave = nullptr;
      const QByteArray t = pem->trimmed().toUtf8(), frase = senhaDaChave.toUtf8();
      if (ssh_pki_import_privkey_base64(t.constData(), senhaDaChave.isEmpty() ? nullptr : frase.constData(), nullptr,
                                        nullptr, &chave) != SSH_OK) {
        if (chaveCifrada(*pem))
          falhaDaChave = FalhaSsh(FalhaSsh::Tipo::senhaDaChave, QStringLiteral("passphrase: the key could not be decrypted"));
        else
          falhaDaChave = FalhaSsh(FalhaSsh::Tipo::chaveIlegivel, QStringLiteral("keydecode: unsupported key format"));
      } else {
        const int r = ssh_userauth_publickey(_s, nullptr, chave);
        ssh_key_free(chave);
        if (r == SSH_AUTH_SUCCESS) return _pronto();
        if (r == SSH_AUTH_ERROR) _caiuSeFechou();
      }
    }
    if (senha && !senha->isEmpty()) {
      const QByteArray s = senha->toUtf8();
      const int r = ssh_userauth_password(_s, nullptr, s.constData());
      if (r == SSH_AUTH_SUCCESS) return _pronto();
      if (r == SSH_AUTH_ERROR) _caiuSeFechou();
    }
    if (falhaDaChave) throw *falhaDaChave;
    throw FalhaSsh(FalhaSsh::Tipo::autenticacao, QStringLiteral("auth: permission denied"));
  }

  int abrir(const QString &comando, const QString &termo, int colunas, int linhas) {
    ssh_channel c = ssh_channel_new(_s);
    if (!c || ssh_channel_open_session(c) != SSH_OK) {
      if (c) ssh_channel_free(c);
      throw FalhaSsh(FalhaSsh::Tipo::outra, QString::fromUtf8(ssh_get_error(_s)));
    }
    int r;
    if (!termo.isEmpty()) {
      const QByteArray t = termo.toLatin1();
      r = ssh_channel_request_pty_size(c, t.constData(), colunas, linhas);
      if (r == SSH_OK) r = ssh_channel_request_shell(c);
    } else {
      const QByteArray cmd = comando.toUtf8();
      r = ssh_channel_request_exec(c, cmd.constData());
    }
    if (r != SSH_OK) {
      const QString e = QString::fromUtf8(ssh_get_error(_s));
      ssh_channel_close(c);
      ssh_channel_free(c);
      throw FalhaSsh(FalhaSsh::Tipo::outra, e);
    }
    const int id = _proximo++;
    _canais[id] = c;
    QTimer::singleShot(0, this, [this] { drenar(); });
    return id;
  }

  void escrever(int canal, const QByteArray &b) {
    auto it = _canais.find(canal);
    if (it == _canais.end()) return;
    qsizetype feito = 0;
    while (feito < b.size()) {
      const int n = ssh_channel_write(it->second, b.constData() + feito, uint32_t(b.size() - feito));
      if (n <= 0) break;
      feito += n;
    }
  }
  void redimensionar(int canal, int c, int l) {
    if (auto it = _canais.find(canal); it != _canais.end()) ssh_channel_change_pty_size(it->second, c, l);
  }
  void sinal(int canal, const QString &nome) {
    const QByteArray n = nome.toLatin1();
    if (auto it = _canais.find(canal); it != _canais.end()) ssh_channel_request_send_signal(it->second, n.constData());
  }
  void fecharCanal(int canal) {
    auto it = _canais.find(canal);
    if (it == _canais.end()) return;
    ssh_channel_close(it->second);
    ssh_channel_free(it->second);
    _canais.erase(it);
    _emVoo.erase(canal);
  }
  // The UI thread took in `n` bytes of the channel's output.
  void consumido(int canal, qsizetype n) {
    auto it = _emVoo.find(canal);
    if (it == _emVoo.end()) return;
    const bool parado = it->second >= kEmVooMaximo;
    it->second -= n;
    if (parado && it->second < kEmVooMaximo) drenar();
  }

  sftp_session sftp() {
    if (_sftp) return _sftp;
    _sftp = sftp_new(_s);
    if (!_sftp || sftp_init(_sftp) != SSH_OK) {
      const QString e = QString::fromUtf8(ssh_get_error(_s));
      if (_sftp) sftp_free(_sftp);
      _sftp = nullptr;
      throw FalhaSsh(FalhaSsh::Tipo::outra, QStringLiteral("SFTP: ") + e);
    }
    return _sftp;
  }

  // A session of its own, apart from the one the file client keeps: the
  // executor channel's and the remote folder picker's.
  int abrirSftpDedicada() {
    sftp_session s = sftp_new(_s);
    if (!s || sftp_init(s) != SSH_OK) {
      const QString e = QString::fromUtf8(ssh_get_error(_s));
      if (s) sftp_free(s);
      throw FalhaSsh(FalhaSsh::Tipo::outra, QStringLiteral("SFTP: ") + e);
    }
    const int id = _proximo++;
    _sftps[id] = s;
    return id;
  }

  // The names of the folder's subfolders: entries whose mode says
  // directory. Links, entries without a mode and names no folder can have
  // ("/", control characters, bytes that are not UTF-8) are left out.
  QStringList subpastas(int id, const QString &pasta) {
    sftp_session s = sftpDedicada(id);
    const QByteArray p = pasta.toUtf8();
    sftp_dir d = sftp_opendir(s, p.constData());
    if (!d) throw falhaDaPasta(sftp_get_error(s));
    QStringList r;
    while (sftp_attributes a = sftp_readdir(s, d)) {
      const bool ehPasta = (a->flags & SSH_FILEXFER_ATTR_PERMISSIONS) && ((a->permissions >> 12) & 0xF) == 4;
      QStringDecoder utf8(QStringDecoder::Utf8);
      const QString n = a->name ? utf8.decode(QByteArrayView(a->name)) : QString();
      bool limpo = !utf8.hasError() && !n.isEmpty() && !n.contains(u'/');
      for (const QChar c : n)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) limpo = false;
      if (ehPasta && limpo && n != QLatin1String(".") && n != QLatin1String("..")) r << n;
      sftp_attributes_free(a);
    }
    const bool acabou = sftp_dir_eof(d);
    sftp_closedir(d);
    if (!acabou) throw falhaDaPasta(sftp_get_error(s));
    return r;
  }

  static FalhaSsh falhaDaPasta(int codigo) {
    if (codigo == SSH_FX_PERMISSION_DENIED) return FalhaSsh(FalhaSsh::Tipo::outra, QStringLiteral("permission denied"));
    if (codigo == SSH_FX_NO_SUCH_FILE || codigo == SSH_FX_NO_SUCH_PATH)
      return FalhaSsh(FalhaSsh::Tipo::outra, QStringLiteral("Esta pasta não existe no servidor."));
    return FalhaSsh(FalhaSsh::Tipo::outra, QStringLiteral("Não consegui ler esta pasta (SFTP %1).").arg(codigo));
  }

  sftp_session sftpDedicada(int id) {
    auto it = _sftps.find(id);
    if (it == _sftps.end()) throw FalhaSsh(FalhaSsh::Tipo::encerrada, QStringLiteral("A sessão SFTP foi fechada."));
    return it->second;
  }
  void fecharSftpDedicada(int id) {
    auto it = _sftps.find(id);
    if (it == _sftps.end()) return;
    sftp_free(it->second);
    _sftps.erase(it);
  }

  void drenar() {
    if (!_s || _caiu) return;
    static thread_local char buf[65536];
    QList<int> terminados;
    bool parado = false;
    for (auto &[id, c] : _canais) {
      qsizetype &voo = _emVoo[id];
      for (int erro = 0; erro < 2; ++erro) {
        while (voo < kEmVooMaximo) {
          const int n = ssh_channel_read_nonblocking(c, buf, sizeof buf, erro);
          if (n > 0) {
            voo += n;
            Q_EMIT dados(id, QByteArray(buf, n), erro == 1);
            continue;
          }
          if (n == SSH_ERROR) {
            _cair(QString::fromUtf8(ssh_get_error(_s)));
            return;
          }
          break;
        }
      }
      // Unread until the UI thread catches up: the server's window holds
      // back the rest, as a pseudo-terminal read on the UI thread does.
      if (voo >= kEmVooMaximo) {
        parado = true;
        continue;
      }
      if (ssh_channel_is_eof(c) || ssh_channel_is_closed(c)) {
        if (ssh_channel_poll(c, 0) <= 0 && ssh_channel_poll(c, 1) <= 0) terminados << id;
      }
    }
    for (int id : terminados) {
      auto it = _canais.find(id);
      const int codigo = ssh_channel_get_exit_status(it->second);
      ssh_channel_close(it->second);
      ssh_channel_free(it->second);
      _canais.erase(it);
      _emVoo.erase(id);
      Q_EMIT canalTerminou(id, codigo);
    }
    // While a channel waits, what the socket holds for it would wake the
    // watcher without end; the timer reads the other channels meanwhile.
    if (_leitor) _leitor->setEnabled(!parado);
    if (!ssh_is_connected(_s)) _cair(QString::fromUtf8(ssh_get_error(_s)));
  }

  void encerrar() {
    if (_leitor) _leitor->setEnabled(false);
    for (auto &[id, c] : _canais) {
      ssh_channel_close(c);
      ssh_channel_free(c);
    }
    _canais.clear();
    if (_sftp) sftp_free(_sftp);
    _sftp = nullptr;
    for (auto &[id, s] : _sftps) sftp_free(s);
    _sftps.clear();
    if (_s) {
      if (ssh_is_connected(_s)) ssh_disconnect(_s);
      ssh_free(_s);
      _s = nullptr;
    } else if (_fio->fd >= 0) {
      fecharSocket(_fio->fd);
    }
    _fio->fd = -1;
  }

Q_SIGNALS:
  void dados(int canal, QByteArray bytes, bool erro);
  void canalTerminou(int canal, int codigo);
  void caiu(QString motivo);

private:
  int _tcp(const QString &host, int porta) {
    addrinfo dica{};
    dica.ai_family = AF_UNSPEC;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo *lista = nullptr;
    const QByteArray h = host.toUtf8(), p = QByteArray::number(porta);
    const int g = ::getaddrinfo(h.constData(), p.constData(), &dica, &lista);
    if (g != 0)
      throw FalhaSsh(FalhaSsh::Tipo::nomeNaoEncontrado,
                     QStringLiteral("failed host lookup: ") + QString::fromLocal8Bit(::gai_strerror(g)));
    int ultimo = 0;
    for (addrinfo *a = lista; a; a = a->ai_next) {
      const int fd = int(::socket(a->ai_family, a->ai_socktype, a->ai_protocol));
      if (fd < 0) {
        ultimo = errno;
        continue;
      }
      _fio->fd = fd;
      if (_fio->fechado) break;
      if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
        ::freeaddrinfo(lista);
        int um = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&um), sizeof um);
        return fd;
      }
      ultimo = errno;
      _fio->fd = -1;
      fecharSocket(fd);
    }
    ::freeaddrinfo(lista);
    if (_fio->fechado) throw FalhaSsh(FalhaSsh::Tipo::encerrada, QStringLiteral("a conexão foi encerrada"));
    if (ultimo == ECONNREFUSED)
      throw FalhaSsh(FalhaSsh::Tipo::portaRecusada, QStringLiteral("connection refused: ") + erroDoSistema(ultimo));
    if (ultimo == ETIMEDOUT || ultimo == ENETUNREACH || ultimo == EHOSTUNREACH)
      throw FalhaSsh(FalhaSsh::Tipo::semResposta, QStringLiteral("timed out: ") + erroDoSistema(ultimo));
    throw FalhaSsh(FalhaSsh::Tipo::outra, erroDoSistema(ultimo));
  }

  void _caiuSeFechou() {
    if (!ssh_is_connected(_s)) throw FalhaSsh(FalhaSsh::Tipo::outra, QString::fromUtf8(ssh_get_error(_s)));
  }

  void _pronto() {
    _leitor = new QSocketNotifier(ssh_get_fd(_s), QSocketNotifier::Read, this);
    connect(_leitor, &QSocketNotifier::activated, this, [this] { drenar(); });
    auto *vez = new QTimer(this);
    connect(vez, &QTimer::timeout, this, [this] { drenar(); });
    vez->start(25);
    auto *vivo = new QTimer(this);
    connect(vivo, &QTimer::timeout, this, [this] {
      if (_s && !_caiu && ssh_send_ignore(_s, "") != SSH_OK) _cair(QString::fromUtf8(ssh_get_error(_s)));
    });
    vivo->start(ClienteSsh::keepAliveMs);
  }

  void _cair(const QString &motivo) {
    if (_caiu) return;
    _caiu = true;
    if (_leitor) _leitor->setEnabled(false);
    Q_EMIT caiu(motivo);
  }

  FioSsh *_fio;
  ssh_session _s = nullptr;
  sftp_session _sftp = nullptr;
  std::map<int, sftp_session> _sftps;
  std::map<int, ssh_channel> _canais;
  // Output handed to the UI thread and not yet taken in, per channel.
  static constexpr qsizetype kEmVooMaximo = 256 * 1024;
  std::map<int, qsizetype> _emVoo;
  int _proximo = 1;
  QSocketNotifier *_leitor = nullptr;
  bool _caiu = false;
};

ClienteSsh::ClienteSsh(QObject *parent) : QObject(parent), _fio(std::make_shared<FioSsh>()) {
  _fio->trabalho = new TrabalhoSsh(_fio.get());
  _fio->trabalho->moveToThread(&_fio->thread);
  connect(_fio->trabalho, &TrabalhoSsh::dados, this, &ClienteSsh::_aoChegar, Qt::QueuedConnection);
  connect(_fio->trabalho, &TrabalhoSsh::canalTerminou, this, &ClienteSsh::canalTerminou, Qt::QueuedConnection);
  connect(_fio->trabalho, &TrabalhoSsh::caiu, this, &ClienteSsh::_aoCair, Qt::QueuedConnection);
  _fio->thread.start();
}

ClienteSsh::~ClienteSsh() { fechar(); }

void ClienteSsh::_aoCair(const QString &motivo) {
  if (_fechado) return;
  _ativo = false;
  Q_EMIT caiu(motivo);
}

void ClienteSsh::_aoChegar(int canal, const QByteArray &bytes, bool erro) {
  QPointer<ClienteSsh> eu(this);
  Q_EMIT dados(canal, bytes, erro);
  // Every listener has taken it in: the channel may be read on.
  if (!eu || !_fio) return;
  QMetaObject::invokeMethod(_fio->trabalho, [t = _fio->trabalho, canal, n = bytes.size()] { t->consumido(canal, n); },
                            Qt::QueuedConnection);
}

void ClienteSsh::fechar() {
  if (_fechado) return;
  _fechado = true;
  _ativo = false;
  _arquivos.reset();
  std::shared_ptr<FioSsh> fio = std::move(_fio);
  fio->fechado = true;
  // A handshake or a read stuck on the socket ends when it is shut.
  if (const int fd = fio->fd; fd >= 0) ::shutdown(fd, 2);
  fiosEmEncerramento().insert(fio);
  FioSsh *f = fio.get();
  QObject::connect(&f->thread, &QThread::finished, QCoreApplication::instance(), [f] {
    auto &s = fiosEmEncerramento();
    for (auto it = s.begin(); it != s.end(); ++it)
      if (it->get() == f) {
        f->thread.wait();
        s.erase(it);
        break;
      }
  }, Qt::QueuedConnection);
  QMetaObject::invokeMethod(f->trabalho, [f] {
    delete f->trabalho;
    f->trabalho = nullptr;
    f->thread.quit();
  }, Qt::QueuedConnection);
}

template <class T> QCoro::Task<T> ClienteSsh::_noFio(std::function<T(TrabalhoSsh &)> f) {
  if (!_fio || _fio->fechado) throw FalhaSsh(FalhaSsh::Tipo::encerrada, QStringLiteral("a conexão foi encerrada"));
  auto entrega = std::make_shared<Entrega<T>>();
  Aguardo<Retorno<T>> a = entrega->a;
  FioSsh *fio = _fio.get();
  QMetaObject::invokeMethod(fio->trabalho, [fio, f, entrega]() mutable {
    Retorno<T> r;
    try {
      r.valor = f(*fio->trabalho);
    } catch (const FalhaSsh &e) {
      r.falha = e;
    } catch (const std::exception &e) {
      r.falha = FalhaSsh(FalhaSsh::Tipo::outra, QString::fromUtf8(e.what()));
    }
    entrega->a.completar(std::move(r));
    entrega.reset();
  }, Qt::QueuedConnection);
  entrega.reset();
  Retorno<T> r = co_await a;
  if (r.falha) throw FalhaSsh(*r.falha);
  co_return std::move(*r.valor);
}

QCoro::Task<ChaveDoServidor> ClienteSsh::conectar(QString host, int porta, QString usuario) {
  const std::function<ChaveDoServidor(TrabalhoSsh &)> f = [host, porta, usuario](TrabalhoSsh &t) {
    return t.conectar(host, porta, usuario);
  };
  ChaveDoServidor k = co_await _noFio(f);
  co_return k;
}

QCoro::Task<void> ClienteSsh::autenticar(std::optional<QString> pem, QString senhaDaChave, std::optional<QString> senha) {
  const std::function<Nada(TrabalhoSsh &)> f = [pem, senhaDaChave, senha](TrabalhoSsh &t) {
    t.autenticar(pem, senhaDaChave, senha);
    return Nada{};
  };
  co_await _noFio(f);
  _ativo = !_fechado;
}

QCoro::Task<int> ClienteSsh::abrirShell(QString termo, int colunas, int linhas) {
  const std::function<int(TrabalhoSsh &)> f = [termo, colunas, linhas](TrabalhoSsh &t) {
    return t.abrir(QString(), termo, colunas, linhas);
  };
  const int id = co_await _noFio(f);
  co_return id;
}

QCoro::Task<int> ClienteSsh::abrirExec(QString comando) {
  const std::function<int(TrabalhoSsh &)> f = [comando](TrabalhoSsh &t) { return t.abrir(comando, QString(), 0, 0); };
  const int id = co_await _noFio(f);
  co_return id;
}

namespace {
// One command's run: what it printed, within its ceilings, and its end.
struct Exec {
  explicit Exec(int teto) : saida(teto), erro(teto) {}
  CapturaDeComando saida;
  CapturaDeComando erro;
  QStringDecoder decodificadorDaSaida{QStringDecoder::Utf8};
  QStringDecoder decodificadorDoErro{QStringDecoder::Utf8};
  int canal = -1;
  std::optional<FalhaSsh> falha;
  // The exit status; none when the limit passed first.
  Aguardo<std::optional<int>> fim;
};

// The channel opens apart from the wait, so that the limit also covers an
// opening that never ends; one that opens after the limit goes at once.
QCoro::Task<void> abrirParaExec(QPointer<ClienteSsh> c, QString comando, std::shared_ptr<Exec> x) {
  try {
    if (!c) throw FalhaSsh(FalhaSsh::Tipo::encerrada, QStringLiteral("a conexão caiu"));
    const int id = co_await c->abrirExec(comando);
    if (x->fim.pronto()) {
      if (c) c->encerrarCanal(id);
      co_return;
    }
    x->canal = id;
  } catch (const FalhaSsh &f) {
    x->falha = f;
  } catch (const std::exception &e) {
    x->falha = FalhaSsh(FalhaSsh::Tipo::outra, QString::fromUtf8(e.what()));
  }
  if (x->falha) x->fim.completar(-1);
}
} // namespace

QCoro::Task<ResultadoDoExec> ClienteSsh::executar(QString comando, OpcoesDoExec opcoes) {
  auto x = std::make_shared<Exec>(opcoes.teto);
  Exec *e = x.get();
  QPointer<ClienteSsh> eu(this);
  QObject ctx;
  connect(this, &ClienteSsh::dados, &ctx, [e](int c, QByteArray b, bool erro) {
    if (c != e->canal) return;
    if (erro) e->erro.acrescentar(e->decodificadorDoErro.decode(b));
    else e->saida.acrescentar(e->decodificadorDaSaida.decode(b));
  });
  connect(this, &ClienteSsh::canalTerminou, &ctx, [e](int c, int codigo) {
    if (c == e->canal) e->fim.completar(codigo);
  });
  connect(this, &ClienteSsh::caiu, &ctx, [e](QString) { e->fim.completar(-1); });
  connect(this, &QObject::destroyed, &ctx, [e] { e->fim.completar(-1); });
  if (opcoes.limite.count() > 0) QTimer::singleShot(opcoes.limite, &ctx, [e] { e->fim.completar(std::nullopt); });
  // Signals are queued: the channel's output arrives after its id is known.
  abrirParaExec(this, comando, x);
  Aguardo<std::optional<int>> fim = x->fim;
  const std::optional<int> codigo = co_await fim;
  if (x->falha) throw FalhaSsh(*x->falha);
  ResultadoDoExec r;
  if (codigo) {
    if (*codigo == -1 && (!eu || !_ativo)) throw FalhaSsh(FalhaSsh::Tipo::encerrada, QStringLiteral("a conexão caiu"));
    r.codigo = *codigo;
  } else {
    r.estourouOTempo = true;
    if (eu && x->canal >= 0) encerrarCanal(x->canal);
  }
  r.saida = x->saida.texto().toUtf8();
  r.erro = x->erro.texto().toUtf8();
  r.cortado = x->saida.cortado || x->erro.cortado;
  co_return r;
}

QCoro::Task<int> ClienteSsh::abrirSftp() {
  const std::function<int(TrabalhoSsh &)> f = [](TrabalhoSsh &t) { return t.abrirSftpDedicada(); };
  const int id = co_await _noFio(f);
  co_return id;
}

QCoro::Task<QStringList> ClienteSsh::subpastas(int sftp, QString pasta) {
  const std::function<QStringList(TrabalhoSsh &)> f = [sftp, pasta](TrabalhoSsh &t) { return t.subpastas(sftp, pasta); };
  QStringList r = co_await _noFio(f);
  co_return r;
}

void ClienteSsh::fecharSftp(int sftp) {
  if (!_fio) return;
  QMetaObject::invokeMethod(_fio->trabalho, [t = _fio->trabalho, sftp] { t->fecharSftpDedicada(sftp); }, Qt::QueuedConnection);
}

void ClienteSsh::escrever(int canal, const QByteArray &bytes) {
  if (!_fio) return;
  QMetaObject::invokeMethod(_fio->trabalho, [t = _fio->trabalho, canal, bytes] { t->escrever(canal, bytes); },
                            Qt::QueuedConnection);
}
void ClienteSsh::redimensionar(int canal, int colunas, int linhas) {
  if (!_fio) return;
  QMetaObject::invokeMethod(_fio->trabalho, [t = _fio->trabalho, canal, colunas, linhas] {
    t->redimensionar(canal, colunas, linhas);
  }, Qt::QueuedConnection);
}
void ClienteSsh::sinal(int canal, const QString &nome) {
  if (!_fio) return;
  QMetaObject::invokeMethod(_fio->trabalho, [t = _fio->trabalho, canal, nome] { t->sinal(canal, nome); },
                            Qt::QueuedConnection);
}
void ClienteSsh::fecharCanal(int canal) {
  if (!_fio) return;
  QMetaObject::invokeMethod(_fio->trabalho, [t = _fio->trabalho, canal] { t->fecharCanal(canal); }, Qt::QueuedConnection);
}
void ClienteSsh::encerrarCanal(int canal) {
  sinal(canal, QStringLiteral("KILL"));
  fecharCanal(canal);
}

QString ClienteSsh::impressaoDigital(const QByteArray &blob) {
  QByteArray h = QCryptographicHash::hash(blob, QCryptographicHash::Sha256).toBase64();
  while (h.endsWith('=')) h.chop(1);
  return QStringLiteral("SHA256:") + QString::fromLatin1(h);
}

QString ClienteSsh::tiposDeChaveDoServidor() {
  return QStringLiteral("ssh-ed25519,rsa-sha2-512,rsa-sha2-256,ecdsa-sha2-nistp521,ecdsa-sha2-nistp384,"
                        "ecdsa-sha2-nistp256,ssh-rsa");
}

// Files over SFTP, on the connection's own thread.
class ArquivosSftp : public ClienteDeArquivos {
public:
  explicit ArquivosSftp(ClienteSsh *c) : _c(c) {}

  template <class T> QCoro::Task<T> fio(std::function<T(sftp_session)> f) { return naSessao<T>(_c, std::nullopt, f); }
  // On the connection's thread, in its shared session or a dedicated one.
  template <class T>
  static QCoro::Task<T> naSessao(QPointer<ClienteSsh> c, std::optional<int> dedicada, std::function<T(sftp_session)> f) {
    if (!c) throw FalhaSsh(FalhaSsh::Tipo::encerrada, QStringLiteral("Sem conexão com o servidor."));
    const std::function<T(TrabalhoSsh &)> g = [f, dedicada](TrabalhoSsh &t) {
      return f(dedicada ? t.sftpDedicada(*dedicada) : t.sftp());
    };
    T r = co_await c->_noFio(g);
    co_return r;
  }
  static FalhaSsh falha(sftp_session s, const QString &oque, const QString &caminho) {
    return FalhaSsh(FalhaSsh::Tipo::outra, oque + QStringLiteral(" ") + caminho + QStringLiteral(" (SFTP ") +
                                               QString::number(sftp_get_error(s)) + QStringLiteral(")"));
  }

  QCoro::Task<std::optional<QByteArray>> lerBytesSeExistir(QString caminho) override {
    const std::function<std::optional<QByteArray>(sftp_session)> f = [caminho](sftp_session s) -> std::optional<QByteArray> {
      const QByteArray c = caminho.toUtf8();
      sftp_file a = sftp_open(s, c.constData(), O_RDONLY, 0);
      if (!a) {
        if (sftp_get_error(s) == SSH_FX_NO_SUCH_FILE) return std::nullopt;
        throw falha(s, QStringLiteral("Não consegui abrir"), caminho);
      }
      QByteArray r;
      char buf[32768];
      for (;;) {
        const ssize_t n = sftp_read(a, buf, sizeof buf);
        if (n < 0) {
          sftp_close(a);
          throw falha(s, QStringLiteral("Não consegui ler"), caminho);
        }
        if (n == 0) break;
        r.append(buf, qsizetype(n));
      }
      sftp_close(a);
      return r;
    };
    auto r = co_await fio(f);
    co_return r;
  }

  static void criarPastas(sftp_session s, const QString &pasta) {
    if (pasta.isEmpty() || pasta == QLatin1String("/") || pasta == QLatin1String(".")) return;
    const QByteArray p = pasta.toUtf8();
    sftp_attributes at = sftp_stat(s, p.constData());
    if (at) {
      sftp_attributes_free(at);
      return;
    }
    const int barra = pasta.lastIndexOf(QLatin1Char('/'));
    if (barra > 0) criarPastas(s, pasta.left(barra));
    if (sftp_mkdir(s, p.constData(), 0755) != SSH_OK && sftp_get_error(s) != SSH_FX_FILE_ALREADY_EXISTS)
      throw falha(s, QStringLiteral("Não consegui criar a pasta"), pasta);
  }

  QCoro::Task<void> gravarBytes(QString caminho, QByteArray bytes) override {
    const std::function<Nada(sftp_session)> f = [caminho, bytes](sftp_session s) {
      const int barra = caminho.lastIndexOf(QLatin1Char('/'));
      if (barra > 0) criarPastas(s, caminho.left(barra));
      const QString tmp = caminho + QStringLiteral(".vexora-tmp");
      const QByteArray t = tmp.toUtf8(), c = caminho.toUtf8();
      sftp_file a = sftp_open(s, t.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (!a) throw falha(s, QStringLiteral("Não consegui gravar"), caminho);
      qsizetype feito = 0;
      while (feito < bytes.size()) {
        const ssize_t n = sftp_write(a, bytes.constData() + feito, size_t(std::min<qsizetype>(bytes.size() - feito, 32768)));
        if (n <= 0) {
          sftp_close(a);
          sftp_unlink(s, t.constData());
          throw falha(s, QStringLiteral("Não consegui gravar"), caminho);
        }
        feito += n;
      }
      sftp_close(a);
      if (sftp_rename(s, t.constData(), c.constData()) != SSH_OK) {
        sftp_unlink(s, c.constData());
        if (sftp_rename(s, t.constData(), c.constData()) != SSH_OK) {
          sftp_unlink(s, t.constData());
          throw falha(s, QStringLiteral("Não consegui gravar"), caminho);
        }
      }
      return Nada{};
    };
    co_await fio(f);
  }

  QCoro::Task<void> remover(QString caminho) override {
    const std::function<Nada(sftp_session)> f = [caminho](sftp_session s) {
      const QByteArray c = caminho.toUtf8();
      if (sftp_unlink(s, c.constData()) != SSH_OK && sftp_rmdir(s, c.constData()) != SSH_OK &&
          sftp_get_error(s) != SSH_FX_NO_SUCH_FILE)
        throw falha(s, QStringLiteral("Não consegui remover"), caminho);
      return Nada{};
    };
    co_await fio(f);
  }

  QCoro::Task<QList<ItemArquivo>> listar(QString pasta) override {
    const std::function<QList<ItemArquivo>(sftp_session)> f = [pasta](sftp_session s) {
      const QByteArray p = pasta.toUtf8();
      sftp_dir d = sftp_opendir(s, p.constData());
      if (!d) throw falha(s, QStringLiteral("Não consegui listar"), pasta);
      QList<ItemArquivo> r;
      while (sftp_attributes a = sftp_readdir(s, d)) {
        const QString n = QString::fromUtf8(a->name);
        if (n != QLatin1String(".") && n != QLatin1String("..")) {
          ItemArquivo i;
          i.nome = n;
          i.caminho = pasta.endsWith(QLatin1Char('/')) ? QString(pasta + n) : QString(pasta + QLatin1Char('/') + n);
          i.pasta = a->type == SSH_FILEXFER_TYPE_DIRECTORY;
          i.tamanho = qint64(a->size);
          r << i;
        }
        sftp_attributes_free(a);
      }
      sftp_closedir(d);
      return r;
    };
    auto r = co_await fio(f);
    co_return r;
  }

  QCoro::Task<bool> existe(QString caminho) override {
    const std::function<bool(sftp_session)> f = [caminho](sftp_session s) {
      const QByteArray c = caminho.toUtf8();
      sftp_attributes a = sftp_stat(s, c.constData());
      if (a) sftp_attributes_free(a);
      return a != nullptr;
    };
    const bool r = co_await fio(f);
    co_return r;
  }

  QCoro::Task<void> mover(QString origem, QString destino) override {
    const std::function<Nada(sftp_session)> f = [origem, destino](sftp_session s) {
      const QByteArray o = origem.toUtf8(), d = destino.toUtf8();
      if (sftp_rename(s, o.constData(), d.constData()) != SSH_OK) throw falha(s, QStringLiteral("Não consegui mover"), origem);
      return Nada{};
    };
    co_await fio(f);
  }

  QCoro::Task<void> criarPasta(QString caminho) override {
    const std::function<Nada(sftp_session)> f = [caminho](sftp_session s) {
      criarPastas(s, caminho);
      return Nada{};
    };
    co_await fio(f);
  }

  QCoro::Task<void> criarArquivo(QString caminho) override {
    const std::function<Nada(sftp_session)> f = [caminho](sftp_session s) {
      const QByteArray c = caminho.toUtf8();
      sftp_file a = sftp_open(s, c.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (!a) throw falha(s, QStringLiteral("Não consegui criar"), caminho);
      sftp_close(a);
      return Nada{};
    };
    co_await fio(f);
  }

private:
  QPointer<ClienteSsh> _c;
};

// The executor channel's read-only view of the server's files.
class SftpDoCanal : public SftpDoExecutor {
public:
  SftpDoCanal(ClienteSsh *c, int id) : _c(c), _id(id) {}
  ~SftpDoCanal() override {
    if (!_c || !_c->_fio || _c->_fio->fechado) return;
    QMetaObject::invokeMethod(_c->_fio->trabalho, [t = _c->_fio->trabalho, id = _id] { t->fecharSftpDedicada(id); },
                              Qt::QueuedConnection);
  }

  template <class T> QCoro::Task<T> fio(std::function<T(sftp_session)> f) {
    return ArquivosSftp::naSessao<T>(_c, _id, f);
  }

  static AtributosRemotos atributos(sftp_attributes a) {
    AtributosRemotos r;
    switch (a->type) {
    case SSH_FILEXFER_TYPE_REGULAR: r.tipo = AtributosRemotos::Tipo::arquivo; break;
    case SSH_FILEXFER_TYPE_DIRECTORY: r.tipo = AtributosRemotos::Tipo::pasta; break;
    case SSH_FILEXFER_TYPE_SYMLINK: r.tipo = AtributosRemotos::Tipo::link; break;
    default: r.tipo = AtributosRemotos::Tipo::outro; break;
    }
    r.tamanho = qint64(a->size);
    return r;
  }

  QCoro::Task<std::optional<AtributosRemotos>> examinar(QString caminho) override {
    const std::function<std::optional<AtributosRemotos>(sftp_session)> f =
        [caminho](sftp_session s) -> std::optional<AtributosRemotos> {
      const QByteArray c = caminho.toUtf8();
      sftp_attributes a = sftp_lstat(s, c.constData());
      if (!a) {
        if (sftp_get_error(s) == SSH_FX_NO_SUCH_FILE) return std::nullopt;
        throw ArquivosSftp::falha(s, QStringLiteral("Não consegui examinar"), caminho);
      }
      const AtributosRemotos r = atributos(a);
      sftp_attributes_free(a);
      return r;
    };
    auto r = co_await fio(f);
    co_return r;
  }

  QCoro::Task<QList<EntradaRemota>> listar(QString pasta) override {
    const std::function<QList<EntradaRemota>(sftp_session)> f = [pasta](sftp_session s) {
      const QByteArray p = pasta.toUtf8();
      sftp_dir d = sftp_opendir(s, p.constData());
      if (!d) throw ArquivosSftp::falha(s, QStringLiteral("Não consegui listar"), pasta);
      QList<EntradaRemota> r;
      while (sftp_attributes a = sftp_readdir(s, d)) {
        r << EntradaRemota{QString::fromUtf8(a->name), atributos(a)};
        sftp_attributes_free(a);
      }
      sftp_closedir(d);
      return r;
    };
    auto r = co_await fio(f);
    co_return r;
  }

  QCoro::Task<QByteArray> lerInicio(QString caminho, qint64 maximo) override {
    const std::function<QByteArray(sftp_session)> f = [caminho, maximo](sftp_session s) {
      const QByteArray c = caminho.toUtf8();
      sftp_file a = sftp_open(s, c.constData(), O_RDONLY, 0);
      if (!a) throw ArquivosSftp::falha(s, QStringLiteral("Não consegui abrir"), caminho);
      QByteArray r;
      char buf[32768];
      while (r.size() < maximo) {
        const ssize_t n = sftp_read(a, buf, size_t(std::min<qint64>(sizeof buf, maximo - r.size())));
        if (n < 0) {
          sftp_close(a);
          throw ArquivosSftp::falha(s, QStringLiteral("Não consegui ler"), caminho);
        }
        if (n == 0) break;
        r.append(buf, qsizetype(n));
      }
      sftp_close(a);
      return r;
    };
    auto r = co_await fio(f);
    co_return r;
  }

private:
  QPointer<ClienteSsh> _c;
  int _id;
};

QCoro::Task<std::shared_ptr<SftpDoExecutor>> ClienteSsh::abrirSftpDoExecutor() {
  const std::function<int(TrabalhoSsh &)> f = [](TrabalhoSsh &t) { return t.abrirSftpDedicada(); };
  const int id = co_await _noFio(f);
  co_return std::make_shared<SftpDoCanal>(this, id);
}

ClienteDeArquivos *ClienteSsh::arquivos() {
  if (!_arquivos) _arquivos = std::make_unique<ArquivosSftp>(this);
  return _arquivos.get();
}

#include "cliente_ssh.moc"
