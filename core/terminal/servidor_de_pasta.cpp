/*
 * Shares one folder with another device over HTTP and, when a search port is set, answers UDP
 * probes with the HTTP port. Turning it on wires the channel's callbacks and draws a short code
 * and a long key; pairing by code hands out the key, which the other requests must carry. _avaliar
 * judges a request, _atender routes it, and _servir carries it out once _cercar has accepted its
 * paths. Slow work is awaited, so a request can resume after the server object is gone.
 */
#include "core/terminal/servidor_de_pasta.h"

#include "core/codigo/metricas_projeto.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/base/console.h"
#include "data/base/guarda.h"
#include "data/base/json.h"

#include <QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QSysInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <openssl/rand.h>

// Must come before the include. Width 16 matches QString's UTF-16, so patterns and names are
// passed without conversion.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#endif

// Milliseconds one search may take before it answers with what it has found so far.
int ServidorDePasta::orcamentoDaBuscaMs = 5000;

namespace {

void linha(const QString &texto) { console::escrever(QStringLiteral("pasta-rede"), texto); }

QByteArray aleatorios(int n) {
  QByteArray b(n, Qt::Uninitialized);
  // Throws rather than returning, because the buffer is still uninitialized and would otherwise
  // end up in a code or key.
  if (RAND_bytes(reinterpret_cast<unsigned char *>(b.data()), n) != 1) throw ErroDePasta(QStringLiteral("Sem gerador seguro de números."));
  return b;
}

// Uniform in [0, limite) by rejection, so no code is likelier than another.
quint32 uniforme(quint32 limite) {
  const quint64 espaco = quint64(1) << 32;
  // The largest multiple of limite that fits, so limite must not be zero. For 900000 it is
  // 4294800000; the 167296 values above it are drawn again, as they would make the lowest
  // remainders likelier.
  const quint64 teto = espaco - espaco % limite;
  while (true) {
    const QByteArray b = aleatorios(4);
    quint32 v;
    std::memcpy(&v, b.constData(), 4);
    if (v < teto) return v % limite;
  }
}

// Lengths first, then every character, all of them before the verdict.
bool iguais(const QString &a, const QString &b) {
  if (a.size() != b.size()) return false;
  // Differences are gathered without an early exit, so the time taken does not tell how many
  // leading characters matched.
  char16_t d = 0;
  for (qsizetype i = 0; i < a.size(); ++i) d |= char16_t(a[i].unicode() ^ b[i].unicode());
  return d == 0;
}

QString ultimoSegmento(const QString &c) {
  QString s = c;
  while (s.size() > 1 && s.endsWith(u'/')) s.chop(1);
  // "/home/ana/" has become "/home/ana" and gives "ana"; "/" alone gives an empty name.
  const int barra = s.lastIndexOf(u'/');
  return barra < 0 ? s : s.mid(barra + 1);
}

QString filho(const QString &pasta, const QString &nome) {
  if (pasta.endsWith(u'/')) return pasta + nome;
  return pasta + u'/' + nome;
}

// exists() follows links and is false for a broken one; the second test makes such a name count as
// taken.
bool haAlgo(const QFileInfo &fi) { return fi.exists() || fi.isSymLink(); }

QByteArray texto(const Json &j) { return QByteArray::fromStdString(json::texto(j)); }

struct Listagem {
  bool ok = false;
  QByteArray json;
};

// The folder's own entries in the file system's order; links are never
// followed into, a link is never a folder.
Listagem listar(const QString &pasta) {
  Listagem r;
  const QFileInfo fi(pasta);
  if (!fi.isDir() || !fi.isReadable()) return r;
  QDir d(pasta);
  // Hidden and System bring in dot files, broken links and special files that the default filter
  // leaves out.
  d.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  d.setSorting(QDir::Unsorted);
  Json itens = Json::array();
  for (const QFileInfo &e : d.entryInfoList()) {
    const bool ePasta = e.isDir() && !e.isSymLink();
    Json i = Json::object();
    i["nome"] = json::u8(e.fileName());
    i["caminho"] = json::u8(filho(pasta, e.fileName()));
    i["pasta"] = ePasta;
    i["tamanho"] = ePasta ? qint64(0) : std::max<qint64>(0, e.size());
    itens.push_back(std::move(i));
  }
  Json doc = Json::object();
  doc["itens"] = std::move(itens);
  r.ok = true;
  r.json = texto(doc);
  return r;
}

// A compiled expression that gives up, rather than backtracking without end.
class Expressao {
public:
  explicit Expressao(const QString &padrao) {
    int erro = 0;
    PCRE2_SIZE onde = 0;
    // A pattern that does not compile leaves _re null, which valida() reports; casa may be called
    // only when valida() is true.
    _re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(padrao.utf16()), PCRE2_SIZE(padrao.size()), PCRE2_UTF, &erro, &onde,
                        nullptr);
    if (!_re) return;
    _dados = pcre2_match_data_create_from_pattern(_re, nullptr);
    _contexto = pcre2_match_context_create(nullptr);
    // Past either limit pcre2_match returns an error, which casa treats as no match.
    pcre2_set_match_limit(_contexto, 200000);
    pcre2_set_depth_limit(_contexto, 5000);
  }
  ~Expressao() {
    if (_contexto) pcre2_match_context_free(_contexto);
    if (_dados) pcre2_match_data_free(_dados);
    if (_re) pcre2_code_free(_re);
  }
  Expressao(const Expressao &) = delete;
  Expressao &operator=(const Expressao &) = delete;
  bool valida() const { return _re && _dados && _contexto; }
  // Writes to the shared match data although it is const, so one object must not be used by two
  // threads at once.
  bool casa(const QString &t) const {
    return pcre2_match(_re, reinterpret_cast<PCRE2_SPTR>(t.utf16()), PCRE2_SIZE(t.size()), 0, 0, _dados, _contexto) >= 0;
  }

private:
  pcre2_code *_re = nullptr;
  pcre2_match_data *_dados = nullptr;
  pcre2_match_context *_contexto = nullptr;
};

bool pulada(const QString &caminho) {
  QString c = caminho;
  c.replace(u'\\', u'/');
  // The slashes on both sides make whole folder names match: "/p/build/" is skipped, "/p/rebuild/"
  // is not. Callers therefore add a slash to a folder's path.
  for (const char *p : {"/node_modules/", "/.git/", "/build/", "/.dart_tool/"})
    if (c.contains(QLatin1String(p))) return true;
  return false;
}

QByteArray buscar(const QString &pasta, const QString &padrao, int teto, int orcamentoMs) {
  Json itens = Json::array();
  Json doc = Json::object();
  const Expressao re(padrao);
  QStringList achados;
  // An empty or invalid pattern, or a ceiling of zero or less, answers with an empty list and not
  // an error.
  if (!padrao.isEmpty() && re.valida() && teto > 0) {
    QString base = pasta;
    base.replace(u'\\', u'/');
    // The closing slash lets the pattern see paths relative to the folder: with "/p/",
    // "/p/src/a.cpp" is matched as "src/a.cpp".
    if (!base.endsWith(u'/')) base += u'/';
    QElapsedTimer relogio;
    relogio.start();
    QStringList pilha{pasta};
    while (!pilha.isEmpty() && achados.size() < teto && relogio.elapsed() < orcamentoMs) {
      const QString atual = pilha.takeLast();
      QDir d(atual);
      d.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
      d.setSorting(QDir::Unsorted);
      // Gathered first and pushed in reverse, since takeLast takes the newest: a and b go on as b,
      // a, and a is walked first.
      QStringList subpastas;
      for (const QFileInfo &e : d.entryInfoList()) {
        // Skipping links keeps a link to a parent folder from making the walk circle.
        if (e.isSymLink()) continue;
        const QString c = filho(atual, e.fileName());
        if (e.isDir()) {
          if (!pulada(c + u'/')) subpastas << c;
          continue;
        }
        if (pulada(c)) continue;
        QString rel = c;
        rel.replace(u'\\', u'/');
        if (rel.startsWith(base)) rel = rel.mid(base.size());
        if (re.casa(rel)) {
          achados << c;
          if (achados.size() >= teto) break;
        }
        if (relogio.elapsed() >= orcamentoMs) break;
      }
      // Depth first, in the file system's order.
      for (auto i = subpastas.crbegin(); i != subpastas.crend(); ++i) pilha << *i;
    }
  }
  // Sorting comes after the cut, so a full list holds the first matches met in the walk, not the
  // first in the alphabet.
  achados.sort();
  for (const QString &c : std::as_const(achados)) {
    Json i = Json::object();
    i["nome"] = json::u8(ultimoSegmento(c));
    i["caminho"] = json::u8(c);
    itens.push_back(std::move(i));
  }
  doc["itens"] = std::move(itens);
  return texto(doc);
}

QByteArray ok() { return QByteArrayLiteral(R"({"ok":true})"); }

} // namespace

ServidorDePasta::ServidorDePasta(QObject *parent) : QObject(parent) {
  nomeDoAparelho = [] { return QSysInfo::machineHostName(); };
  agoraMs = [] {
    // Starts on the first call and counts elapsed time, so changing the computer's date does not
    // shorten a pause.
    static QElapsedTimer t = [] {
      QElapsedTimer x;
      x.start();
      return x;
    }();
    return t.elapsed();
  };
}

ServidorDePasta::~ServidorDePasta() = default;

ServidorDePasta &ServidorDePasta::instance() {
  // Never deleted, so its destructor does not run while the process is shutting down.
  static auto *s = new ServidorDePasta;
  return *s;
}

int ServidorDePasta::porta() const { return _http ? int(_http->porta()) : 0; }

qint64 ServidorDePasta::pausaAposErros(int erros) {
  if (erros <= 0) return 0;
  // Doubles from one second: 1 error gives 1000, 2 give 2000, 6 give 32000, and from 7 on 64000 is
  // cut to 60000. The inner minimum keeps the shift small however many errors there are.
  return std::min<qint64>(60000, qint64(1000) << std::min(erros - 1, 6));
}

void ServidorDePasta::_notificar() {
  ++_mudancas;
  Q_EMIT mudou();
}

void ServidorDePasta::_novoCodigo() {
  // Gives 100000 to 999999, so the code has six digits and no leading zero.
  _codigo = QString::number(100000 + uniforme(900000));
  // 24 bytes become 32 characters without padding. As the key changes together with the code,
  // devices paired earlier get 401 until they pair again.
  _chave = QString::fromLatin1(aleatorios(24).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  _errados = 0;
}

QCoro::Task<QString> ServidorDePasta::ligar(QString pasta) {
  // Earlier sharing ends first, so a failure further down leaves the server off. The state is
  // filled in only once the port is open.
  co_await desligar();
  const QFileInfo fi(pasta);
  if (pasta.trimmed().isEmpty() || !fi.isDir()) throw ErroDePasta(QStringLiteral("Essa pasta não existe mais aqui."));
  const QString raiz = cerca::canonico(fi.absoluteFilePath());
  // Kept beside _raiz with links resolved, because _cercar checks a path against both.
  const QString real = fi.canonicalFilePath();
  auto http = std::make_unique<ServidorHttpDaPasta>([this](const PedidoHttpDaPasta &p) { return _avaliar(p); },
                                                    [this](PedidoHttpDaPasta p, RespostaHttpDaPasta r) {
                                                      _atender(std::move(p), std::move(r));
                                                    });
  http->porteiro.chave = [this] { return _chave; };
  http->porteiro.tentarCodigo = [this] { return _tentarCodigo(); };
  http->porteiro.tentou = [this](bool certo) { _tentou(certo); };
  QString erro;
  // Port 0 lets the system pick a free one, which porta() then reports.
  if (!http->ouvir(endereco, 0, &erro))
    throw ErroDePasta(QStringLiteral("Não consegui abrir uma porta para compartilhar: ") + erro);
  _raiz = raiz;
  _raizReal = real;
  _errosSeguidos = 0;
  _pausaAte = 0;
  _novoCodigo();
  _http = std::move(http);
  // Being found is optional: when the bind fails it is logged and sharing goes on without it.
  if (portaDaProcura != 0) {
    auto udp = std::make_unique<QUdpSocket>();
    if (udp->bind(endereco, portaDaProcura, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
      // Answers stay on the local network: one hop.
      const int ttl = 1;
#ifdef _WIN32
      const SOCKET fd = SOCKET(udp->socketDescriptor());
#else
      const int fd = int(udp->socketDescriptor());
#endif
      ::setsockopt(fd, IPPROTO_IP, IP_TTL, reinterpret_cast<const char *>(&ttl), sizeof ttl);
      connect(udp.get(), &QUdpSocket::readyRead, this, &ServidorDePasta::_responderProcuras);
      connect(udp.get(), &QUdpSocket::errorOccurred, this, [s = udp.get()](QAbstractSocket::SocketError) {
        linha(QStringLiteral("socket da procura: ") + s->errorString());
      });
      _procura = std::move(udp);
    } else {
      linha(QStringLiteral("sem porta de procura: ") + udp->errorString());
    }
  }
  _notificar();
  co_return QString(_codigo);
}

QCoro::Task<void> ServidorDePasta::desligar() {
  _http.reset();
  _procura.reset();
  _raiz.clear();
  _raizReal.clear();
  _codigo.clear();
  // With no key, _avaliar refuses everything except pairing, which _parear refuses while _http is
  // null.
  _chave.clear();
  _errados = 0;
  // Emitted even if nothing was shared, so a successful ligar notifies twice, once for off and
  // once for on.
  _notificar();
  co_return;
}

QByteArray ServidorDePasta::_ola() const {
  Json j = Json::object();
  j["aparelho"] = json::u8(nomeDoAparelho());
  j["raiz"] = json::u8(_raiz);
  j["pasta"] = json::u8(ultimoSegmento(_raiz));
  return texto(j);
}

std::optional<QString> ServidorDePasta::_cercar(const QString &valor, bool escrita) const {
  const std::optional<QString> c = cerca::permitido(_raiz, valor);
  // Both tests must pass, one against the root's path and one against the real root; callers turn
  // nullopt into 403.
  if (!c || !cerca::dentroDaRaizReal(_raizReal, *c)) return std::nullopt;
  // The folder's Git data is read, never changed, from the other device.
  if (escrita && cerca::tocaNoGit(_raiz, _raizReal, *c)) return std::nullopt;
  return c;
}

AvaliacaoDoPedido ServidorDePasta::_avaliar(const PedidoHttpDaPasta &p) {
  AvaliacaoDoPedido a;
  const qint64 tamanho = p.cabecalho("content-length").toLongLong();
  // Pairing is judged before the key, which a new device does not have yet.
  if (p.caminho == u"/parear") {
    if (tamanho > kTetoDoPareamento) a.recusa = 400;
    a.tetoDoCorpo = kTetoDoPareamento;
    return a;
  }
  const QString dado = QString::fromUtf8(p.cabecalho("authorization"));
  // The empty test matters while sharing is off: a bare "Bearer " would otherwise equal the
  // expected text.
  if (_chave.isEmpty() || !iguais(dado, QStringLiteral("Bearer ") + _chave)) {
    a.recusa = 401;
    return a;
  }
  // Only /gravar carries a file in its body; the other requests get 64 KiB.
  a.tetoDoCorpo = p.caminho == u"/gravar" ? kTetoDoArquivo : 64 * 1024;
  return a;
}

void ServidorDePasta::_atender(PedidoHttpDaPasta p, RespostaHttpDaPasta r) {
  if (p.caminho == u"/parear") {
    _parear(p, r);
    return;
  }
  _servir(std::move(p), std::move(r));
}

PorteiroDoCanal::Vez ServidorDePasta::_tentarCodigo() {
  if (!_http) return {{}, 503, {}};
  // One try at a time, so tries are counted one after the other.
  if (!_tentativa.expired()) return {{}, 409, {}};
  // Codes are not even looked at until the pause after a wrong one ends.
  if (agoraMs() < _pausaAte) return {{}, 403, {}};
  // Its value means nothing, only its lifetime does: _tentativa expires when the caller drops the
  // last copy, which frees the turn even if no verdict was reported.
  auto vez = std::make_shared<int>(0);
  _tentativa = vez;
  return {_codigo, 0, vez};
}

void ServidorDePasta::_tentou(bool certo) {
  if (certo) {
    _errados = 0;
    _errosSeguidos = 0;
    _pausaAte = 0;
    return;
  }
  // _errados counts against the current code and restarts with a new one, while _errosSeguidos
  // runs on. Three wrong tries pause for 1, 2 and 4 seconds and replace the code; a fourth pauses
  // for 8.
  ++_errados;
  ++_errosSeguidos;
  _pausaAte = agoraMs() + pausaAposErros(_errosSeguidos);
  if (_errados >= 3) {
    _novoCodigo();
    _notificar();
  }
}

void ServidorDePasta::_parear(const PedidoHttpDaPasta &p, RespostaHttpDaPasta &r) {
  if (!_http) {
    r.responder(503);
    return;
  }
  // The code was proven as the channel opened.
  if (!p.pareadoPorCodigo) {
    r.responder(403);
    return;
  }
  Json a = Json::object();
  a["chave"] = json::u8(_chave);
  a["aparelho"] = json::u8(nomeDoAparelho());
  a["raiz"] = json::u8(_raiz);
  a["pasta"] = json::u8(ultimoSegmento(_raiz));
  r.responderJson(texto(a));
}

// The request and response are taken by value because the coroutine can outlive the call that
// started it.
QCoro::Task<void> ServidorDePasta::_servir(PedidoHttpDaPasta p, RespostaHttpDaPasta r) {
  Guarda eu(this);
  const QString caminho = p.caminho;
  // Decoded fully before _cercar sees it, so the path that is checked is the path that is used:
  // "%2F" is already a slash.
  auto valor = [&p](const char *nome) { return p.consulta.queryItemValue(QLatin1String(nome), QUrl::FullyDecoded); };
  try {
    if (caminho == u"/ola") {
      r.responderJson(_ola());
      co_return;
    }
    static const QStringList conhecidos = {QStringLiteral("/listar"),        QStringLiteral("/metricas"),
                                           QStringLiteral("/existe"),        QStringLiteral("/ler"),
                                           QStringLiteral("/gravar"),        QStringLiteral("/criar-arquivo"),
                                           QStringLiteral("/criar-pasta"),   QStringLiteral("/mover"),
                                           QStringLiteral("/remover"),       QStringLiteral("/buscar")};
    if (!conhecidos.contains(caminho)) {
      r.responder(404);
      co_return;
    }
    if (caminho == u"/mover") {
      // Both ends count as writes, so moving something out of the Git data is refused just like
      // moving something in.
      const std::optional<QString> de = _cercar(valor("de"), true), para = _cercar(valor("para"), true);
      if (!de || !para || *de == _raiz) {
        r.responder(403);
        co_return;
      }
      const QFileInfo origem(*de), destino(*para);
      if (!haAlgo(origem)) {
        r.responder(404);
        co_return;
      }
      if (haAlgo(destino)) {
        r.responder(409);
        co_return;
      }
      if (!QFileInfo(destino.absolutePath()).isDir()) {
        r.responder(404);
        co_return;
      }
      const bool ePasta = origem.isDir() && !origem.isSymLink();
      // A folder cannot go inside itself, as in moving /a to /a/b.
      if (ePasta && cerca::dentro(*de, *para)) {
        r.responder(400);
        co_return;
      }
      if (!origem.isSymLink() && !origem.isFile() && !origem.isDir()) throw ErroDePasta(QStringLiteral("tipo de item não suportado"));
      // A rename, never a copy: a link moves as a link.
      if (!QDir().rename(*de, *para)) throw ErroDePasta(QStringLiteral("não consegui mover ") + *de);
      r.responderJson(ok());
      co_return;
    }
    static const QStringList escritas = {QStringLiteral("/gravar"), QStringLiteral("/criar-arquivo"),
                                         QStringLiteral("/criar-pasta"), QStringLiteral("/remover")};
    const std::optional<QString> c = _cercar(valor("c"), escritas.contains(caminho));
    if (!c) {
      r.responder(403);
      co_return;
    }
    const QFileInfo fi(*c);
    if (caminho == u"/listar") {
      const QString pasta = *c;
      // Runs on the thread pool, so a slow disk does not hold up this thread's event loop.
      QFuture<Listagem> leitura = QtConcurrent::run(listar, pasta);
      GUARDADO(eu, const Listagem l = co_await leitura);
      if (!l.ok) r.responder(500);
      else r.responderJson(l.json);
    } else if (caminho == u"/metricas") {
      auto coleta = coletarMapaMetricasProjetoLocal(*c);
      GUARDADO(eu, const Json m = co_await coleta);
      r.responderJson(texto(m));
    } else if (caminho == u"/existe") {
      Json j = Json::object();
      j["existe"] = haAlgo(fi);
      r.responderJson(texto(j));
    } else if (caminho == u"/ler") {
      if (!fi.isFile()) {
        r.responder(404);
        co_return;
      }
      auto arquivo = std::make_unique<QFile>(*c);
      if (!arquivo->open(QIODevice::ReadOnly)) throw ErroDePasta(arquivo->errorString());
      r.responderArquivo(std::move(arquivo));
    } else if (caminho == u"/gravar") {
      // Missing parent folders are created here, whereas /criar-arquivo and /criar-pasta fail
      // without them.
      const QString pasta = fi.absolutePath();
      if (!QDir().mkpath(pasta)) throw ErroDePasta(QStringLiteral("não consegui criar ") + pasta);
      // Read now, because the body is moved away on the next line.
      const qint64 n = p.corpo.size();
      auto escrita = ArquivoAtomico::gravarBytes(*c, std::move(p.corpo));
      GUARDADO(eu, co_await escrita);
      Json j = Json::object();
      j["ok"] = true;
      j["bytes"] = n;
      r.responderJson(texto(j));
    } else if (caminho == u"/criar-arquivo" || caminho == u"/criar-pasta") {
      if (haAlgo(fi)) {
        r.responder(409);
        co_return;
      }
      if (!QFileInfo(fi.absolutePath()).isDir()) throw ErroDePasta(QStringLiteral("a pasta de ") + *c + QStringLiteral(" não existe"));
      if (caminho == u"/criar-pasta") {
        if (!QDir().mkdir(*c)) throw ErroDePasta(QStringLiteral("não consegui criar ") + *c);
      } else {
        QFile f(*c);
        // NewOnly refuses a file that appeared after the test above, so nothing is overwritten. A
        // new QFileInfo then looks at the disk again to tell that case, 409, from other failures,
        // 500.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
          r.responder(haAlgo(QFileInfo(*c)) ? 409 : 500);
          co_return;
        }
      }
      r.responderJson(ok());
    } else if (caminho == u"/remover") {
      if (fi.isFile() && !QFile::remove(*c)) throw ErroDePasta(QStringLiteral("não consegui remover ") + *c);
      r.responderJson(ok());
    } else if (caminho == u"/buscar") {
      const QString re = valor("re");
      bool ehNumero = false;
      int teto = valor("teto").toInt(&ehNumero);
      // A missing or unreadable ceiling becomes 200; zero or a negative number is kept and finds
      // nothing.
      if (!ehNumero) teto = 200;
      const QString pasta = *c;
      const int orcamento = orcamentoDaBuscaMs;
      QFuture<QByteArray> busca = QtConcurrent::run(buscar, pasta, re, teto, orcamento);
      GUARDADO(eu, const QByteArray achados = co_await busca);
      r.responderJson(achados);
    }
  } catch (const std::exception &e) {
    // The server may have been destroyed during an await, and then nothing more is answered.
    // Otherwise the detail goes to the log and the other device sees only 500.
    if (!eu) co_return;
    linha(caminho + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    r.responder(500);
  }
}

void ServidorDePasta::_responderProcuras() {
  QUdpSocket *s = _procura.get();
  // Takes every waiting datagram, since readyRead is not emitted again while one is left unread.
  while (s && s->hasPendingDatagrams()) {
    // A datagram longer than a probe with some white space is no probe: it
    // is dropped unread.
    const bool grande = s->pendingDatagramSize() > kSondagem.size() + 64;
    const QNetworkDatagram d = s->receiveDatagram(grande ? 0 : 256);
    if (grande || !_http || !d.isValid() || d.senderPort() <= 0) continue;
    if (QString::fromUtf8(d.data()).trimmed().toUtf8() != kSondagem) continue;
    // Anyone on the network may ask: the answer says where to pair, never
    // whose computer or which folder.
    Json j = Json::object();
    j["porta"] = porta();
    if (s->writeDatagram(texto(j), d.senderAddress(), quint16(d.senderPort())) < 0)
      linha(QStringLiteral("resposta da procura: ") + s->errorString());
  }
}
