/*
 * Talks to the folder another device shares, sending HTTP/1.1 text over a sealed channel opened
 * anew for each request. A request runs in three stages: the connection and channel opening, the
 * sending of the request and reading of the answer's head, then the body drained piece by piece.
 * The state behind a client is shared with its running requests, so they can outlive the client,
 * and closing it aborts them. Pairing takes the same route with a typed code instead of a key and
 * yields a ready client; the search for devices uses UDP datagrams. A registry keeps one open
 * client per project name.
 */
#include "core/terminal/cliente_de_pasta.h"

#include "core/terminal/canal_da_pasta.h"
#include "core/terminal/servidor_de_pasta.h"
#include "data/base/console.h"
#include "data/base/espera.h"
#include "data/base/espera_de_socket.h"
#include "llm/http.h"
#include "llm/llm_exception.h"

#include <QCoroTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPointer>
#include <QSet>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QUrl>
#include <QUrlQuery>

using namespace std::chrono_literals;

// One deadline for connecting, opening the channel, sending the request and reading the head.
// Without a limit of its own, a request gets 1 ms more per 2000 bytes of body: 10,000,000 bytes
// add 5000 ms, 25 s in all.
std::chrono::milliseconds ClienteDePasta::limiteDaCabeca = 20s;
// Covers a pairing up to the head of the answer; its body then falls under the silence limit.
std::chrono::milliseconds ClienteDePasta::limiteDoPareamento = 12s;
// Counted afresh for each piece of a body, so a long download may take any time as long as it
// keeps moving.
std::chrono::milliseconds ClienteDePasta::limiteDoSilencio = 20s;
// Caps the TCP connection alone, inside the request's deadline, so an absent device is noticed
// before the whole deadline is spent.
std::chrono::milliseconds ClienteDePasta::limiteDaConexao = 6s;

namespace {

void linha(const QString &texto) { console::escrever(QStringLiteral("pasta-rede"), texto); }

const QString kFora = QStringLiteral("Esse caminho está fora da pasta compartilhada.");
// Also the mark by which `lerBytesSeExistir` tells a missing file from other refusals: it compares
// the text, so both places must go on using this constant.
const QString kNaoAchei = QStringLiteral("Não achei esse arquivo no outro aparelho.");

QString respondeu(int status) { return QStringLiteral("O outro aparelho respondeu ") + QString::number(status) + u'.'; }

// The request's target: the path and the query, every reserved character
// encoded, so a path is one value.
QByteArray alvo(const QString &caminho, const QList<QPair<QString, QString>> &consulta) {
  // The value is encoded before it enters the query, since `addQueryItem` expects encoded text:
  // "a&b.txt" goes out as "c=a%26b.txt". Left raw, its "&" would start a second parameter.
  QUrl u;
  u.setPath(caminho);
  if (!consulta.isEmpty()) {
    QUrlQuery q;
    for (const auto &[k, v] : consulta) q.addQueryItem(k, QString::fromLatin1(QUrl::toPercentEncoding(v)));
    u.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
  }
  return u.toEncoded();
}

// The type "rede" is what `parear` looks for to say that the device was not reached.
LlmException semRede(const QString &host, const QString &porque) {
  return LlmException(QStringLiteral("Sem conexão com ") + host + QStringLiteral(": ") + porque, std::nullopt,
                      QStringLiteral("rede"));
}

// Carries no type, and `ehDemora` knows it by its words: changing this sentence means changing the
// test there.
LlmException demorou() { return LlmException(QStringLiteral("A resposta demorou demais e foi encerrada. Tente de novo.")); }

// The missing type matters as much as the words: the `semRede` error for a slow connection also
// says "demorou demais", but has the type "rede" and must count as unreachable.
bool ehDemora(const LlmException &e) { return !e.tipo && e.mensagem.contains(QLatin1String("demorou demais")); }

using Relogio = std::chrono::steady_clock;

// Waits until `pronto` holds or the time is up; false when it is.
QCoro::Task<bool> esperar(CanalDaPasta *c, Relogio::time_point fim, std::function<bool()> pronto) {
  // The condition is tested before the clock, so a channel that is already ready gives true even
  // past the deadline. It is tested again after each wake, because a signal may come before what
  // the caller needs.
  while (!pronto()) {
    // Rounded up: with 0.4 ms left, rounding down would give 0 and end the wait early.
    const auto resta = std::chrono::ceil<std::chrono::milliseconds>(fim - Relogio::now());
    if (resta.count() <= 0) co_return false;
    // Any of the four signals wakes the wait, the fall of the channel among them, so conditions
    // passed in should include `acabou()` or a dead channel holds them until the deadline.
    const std::function<void(QObject *, Espera::Chegou)> ligar = [c](QObject *ctx, Espera::Chegou chegou) {
      QObject::connect(c, &CanalDaPasta::abriu, ctx, chegou);
      QObject::connect(c, &CanalDaPasta::chegou, ctx, chegou);
      QObject::connect(c, &CanalDaPasta::enviou, ctx, chegou);
      QObject::connect(c, &CanalDaPasta::caiu, ctx, chegou);
    };
    Espera espera(c, int(std::min<qint64>(resta.count(), INT_MAX)), ligar, pronto);
    co_await espera;
  }
  co_return true;
}

} // namespace

// One request on a sealed channel of its own: the head as the status says,
// then the body as it comes.
class TrocaDaPasta {
public:
  std::unique_ptr<CanalDaPasta, ApagarDepois> canal;
  QString host;
  // 0 means no answer yet, and callers send their request only then; a channel refused at the
  // opening already has its status here.
  int status = 0;
  // Names are kept in lower case, so look them up that way; a repeated header keeps its last
  // value.
  QHash<QByteArray, QByteArray> cabecalhos;
  // Body bytes still to be handed out, those waiting in `sobra` included.
  qint64 falta = 0;
  // Bytes read from the channel and not yet handed out; it starts with whatever arrived together
  // with the head.
  QByteArray sobra;

  // The next piece of the body, nothing at its end.
  QCoro::Task<std::optional<QByteArray>> proximoPedaco(std::chrono::milliseconds limite) {
    // The declared length ends the body, not the closing of the channel. With `falta` 10 and 4
    // bytes in `sobra`, this call returns those 4 and leaves 6 for the next ones, which read the
    // channel.
    if (falta <= 0) co_return std::nullopt;
    if (sobra.isEmpty()) {
      CanalDaPasta *c = canal.get();
      const std::function<bool()> pronto = [c] { return c->disponivel() > 0 || c->acabou(); };
      auto espera = esperar(c, Relogio::now() + limite, pronto);
      const bool veio = co_await espera;
      if (!veio) throw demorou();
      // The wait ended with nothing to read while bytes are still owed: the body was cut short,
      // and it must fail here rather than pass for a complete one.
      if (c->disponivel() == 0) throw semRede(host, QStringLiteral("a ligação caiu no meio da resposta"));
      sobra = c->ler(256 * 1024);
    }
    // Bytes beyond the declared length are never handed out.
    QByteArray pedaco = sobra.left(falta);
    sobra.remove(0, pedaco.size());
    falta -= pedaco.size();
    co_return pedaco;
  }
};

namespace {

// Connects and opens the channel by `fim`; the channel may come back
// refused, with the status the other side gave.
QCoro::Task<std::unique_ptr<TrocaDaPasta>> abrirCanal(QString host, int porta, CanalDaPasta::Modo modo, QString segredo,
                                                      Relogio::time_point fim, std::function<void(QObject *)> emCurso) {
  auto socket = std::unique_ptr<QTcpSocket, ApagarDepois>(new QTcpSocket);
  QTcpSocket *s = socket.get();
  // Registered before connecting, so that closing the client can abort an attempt still under way.
  if (emCurso) emCurso(s);
  s->connectToHost(host, quint16(porta));
  // The nearer of the two limits wins: with 20 s left the connection gets 6 s, with 2 s left it
  // gets 2 s. The time may already be over, hence the floor of 0 below.
  const auto prazo = std::chrono::ceil<std::chrono::milliseconds>(
      std::min(fim, Relogio::now() + ClienteDePasta::limiteDaConexao) - Relogio::now());
  EsperaDeSocket conexao(s, EsperaDeSocket::conexao, int(std::max<qint64>(0, prazo.count())));
  const bool ligou = co_await conexao;
  // An unconnected socket has failed and has its own error text; any other state means the attempt
  // was still going when time ran out.
  if (!ligou || s->state() != QAbstractSocket::ConnectedState)
    throw semRede(host, s->state() == QAbstractSocket::UnconnectedState ? s->errorString()
                                                                        : QStringLiteral("a conexão demorou demais para abrir"));
  auto t = std::make_unique<TrocaDaPasta>();
  t->host = host;
  // `release()` ends this function's hold on the socket, which passes to the channel; until here,
  // an exception would have disposed of it.
  t->canal.reset(new CanalDaPasta(socket.release(), modo, segredo));
  CanalDaPasta *c = t->canal.get();
  if (emCurso) emCurso(c);
  const std::function<bool()> pronto = [c] { return c->aberto() || c->acabou(); };
  auto espera = esperar(c, fim, pronto);
  const bool veio = co_await espera;
  if (!veio) throw demorou();
  // A refusal with a status is returned as an answer, for the caller to put into words; a channel
  // that ended without one is a network failure.
  if (!c->aberto()) {
    if (!c->recusa()) throw semRede(host, QStringLiteral("o outro aparelho fechou a ligação"));
    t->status = *c->recusa();
  }
  co_return t;
}

// Sends the request and reads the answer's head by `fim`.
QCoro::Task<void> trocar(TrocaDaPasta &t, QByteArray metodo, QByteArray alvo, QByteArray chave, QByteArray corpo,
                         Relogio::time_point fim) {
  CanalDaPasta *c = t.canal.get();
  QByteArray cabeca = metodo + ' ' + alvo + " HTTP/1.1\r\nHost: pasta\r\n";
  // Pairing has no key yet and passes an empty one, so the line is left out.
  if (!chave.isEmpty()) cabeca += "authorization: Bearer " + chave + "\r\n";
  cabeca += "Content-Length: " + QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n";
  c->escrever(cabeca);
  // A long body goes as the socket drains, not sealed all at once.
  constexpr qint64 kAdiante = 1024 * 1024;
  // A piece is written only while less than 1 MiB waits to leave: a body of 2.5 MiB goes as 1, 1
  // and 0.5. The same deadline runs through all the pieces.
  for (qsizetype i = 0; i < corpo.size();) {
    const std::function<bool()> cabe = [c] { return c->porEnviar() < kAdiante || c->acabou(); };
    auto espera = esperar(c, fim, cabe);
    const bool veio = co_await espera;
    if (!veio) throw demorou();
    // Not an error yet: the other side may have refused or answered before taking the whole body,
    // and the reading below finds that out.
    if (c->acabou()) break;
    const qsizetype n = std::min<qsizetype>(kAdiante, corpo.size() - i);
    c->escrever(corpo.mid(i, n));
    i += n;
  }
  // The head may arrive in several pieces. The blank line is searched for in all that was
  // gathered, so one split between two pieces is still found.
  QByteArray bruto;
  qsizetype fimDaCabeca = -1;
  while (fimDaCabeca < 0) {
    const std::function<bool()> pronto = [c] { return c->disponivel() > 0 || c->acabou(); };
    auto espera = esperar(c, fim, pronto);
    const bool veio = co_await espera;
    if (!veio) throw demorou();
    // The channel ended without a head. A refusal's status then stands as the answer, with no
    // headers and no body.
    if (c->disponivel() == 0) {
      if (c->recusa()) {
        t.status = *c->recusa();
        co_return;
      }
      throw semRede(t.host, QStringLiteral("o outro aparelho fechou a ligação"));
    }
    bruto += c->ler(64 * 1024);
    fimDaCabeca = bruto.indexOf("\r\n\r\n");
    // Stops a peer that never sends the blank line from filling memory.
    if (fimDaCabeca < 0 && bruto.size() > 64 * 1024) throw semRede(t.host, QStringLiteral("resposta fora do protocolo"));
  }
  const QList<QByteArray> linhas = bruto.left(fimDaCabeca).split('\n');
  // "HTTP/1.1 200 OK" splits into three parts and gives 200. `value()` returns an empty item on a
  // short line, so the status can be read before the size is checked.
  const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
  bool ok = false;
  t.status = primeira.value(1).toInt(&ok);
  if (primeira.size() < 2 || !primeira[0].startsWith("HTTP/1.") || !ok)
    throw semRede(t.host, QStringLiteral("resposta fora do protocolo"));
  for (qsizetype i = 1; i < linhas.size(); ++i) {
    const QByteArray l = linhas[i].trimmed();
    // Lines without a colon, or with nothing before it, are skipped.
    const qsizetype dois = l.indexOf(':');
    if (dois > 0) t.cabecalhos.insert(l.left(dois).trimmed().toLower(), l.mid(dois + 1).trimmed());
  }
  // A missing, unreadable or negative length becomes 0, which makes the body empty.
  t.falta = std::max<qint64>(0, t.cabecalhos.value("content-length").toLongLong());
  // The 4 skips the blank line's "\r\n\r\n"; what follows it is already body.
  t.sobra = bruto.mid(fimDaCabeca + 4);
}

// The body, however long it is held up, piece by piece: one that stalls for
// the silence limit or runs past `teto` is dropped.
QCoro::Task<QByteArray> corpoInteiro(TrocaDaPasta &t, qint64 teto, QString grande) {
  // Checked on the declared length before anything is read. As `proximoPedaco` never hands out
  // more than that length, the gathered bytes cannot pass `teto` either.
  if (t.falta > teto) throw ErroDePasta(grande);
  QByteArray tudo;
  while (true) {
    auto proximo = t.proximoPedaco(ClienteDePasta::limiteDoSilencio);
    const std::optional<QByteArray> pedaco = co_await proximo;
    if (!pedaco) break;
    tudo += *pedaco;
  }
  co_return tudo;
}

const QString kRespostaGrande = QStringLiteral("A resposta do outro aparelho é grande demais.");

// Valid JSON that is not an object, such as a list, is refused too, so callers can look up keys
// directly.
Json comoJson(const QByteArray &corpo) {
  const std::optional<Json> j = json::ler(QString::fromUtf8(corpo));
  if (!j || !j->is_object()) throw ErroDePasta(QStringLiteral("O outro aparelho respondeu algo que não entendi."));
  return *j;
}

QString textoDe(const Json &j, const char *chave) { return json::comoTexto(j, chave).value_or(QString()); }

// A missing or malformed list counts as empty, and entries that are not objects are skipped. With
// `soArquivos`, the folder flag and the size keep their defaults.
QList<ItemArquivo> itensDe(const Json &j, bool soArquivos) {
  QList<ItemArquivo> r;
  const auto it = j.find("itens");
  if (it == j.end() || !it->is_array()) return r;
  for (const Json &e : *it) {
    if (!e.is_object()) continue;
    ItemArquivo i;
    i.nome = textoDe(e, "nome");
    i.caminho = textoDe(e, "caminho");
    if (!soArquivos) {
      const auto p = e.find("pasta");
      i.pasta = p != e.end() && p->is_boolean() && p->get<bool>();
      const auto t = e.find("tamanho");
      i.tamanho = t != e.end() ? json::comoInteiro(*t).value_or(0) : 0;
    }
    r << i;
  }
  return r;
}

} // namespace

// Held through `shared_ptr` by each running request, so it stays valid when the client is
// destroyed in the middle of one.
struct ClienteDePasta::Estado {
  QString host;
  int porta = 0;
  QString chave;
  bool fechado = false;
  // Sockets and channels of the running requests, not owned: the pointers turn null when the
  // objects are deleted.
  std::vector<QPointer<QObject>> emCurso;

  // Final: nothing sets `fechado` back, and later requests are refused before they connect.
  void fechar() {
    fechado = true;
    for (const QPointer<QObject> &o : emCurso) {
      if (auto *c = qobject_cast<CanalDaPasta *>(o.data())) c->abortar();
      else if (auto *s = qobject_cast<QTcpSocket *>(o.data())) s->abort();
    }
    emCurso.clear();
  }

  // Sends and reads the head; a refusal is the person's sentence.
  static QCoro::Task<std::unique_ptr<TrocaDaPasta>> pedir(std::shared_ptr<Estado> e, QByteArray metodo, QString caminho,
                                                          QList<QPair<QString, QString>> consulta, QByteArray corpo = {},
                                                          std::optional<std::chrono::milliseconds> limite = std::nullopt) {
    if (e->fechado)
      throw LlmException(QStringLiteral("A ligação com o outro aparelho foi fechada."), std::nullopt, QStringLiteral("rede"));
    // A big body spends its time on the wire before the head can come: allow
    // it at 2 MB/s on top.
    const auto fim = Relogio::now() + limite.value_or(limiteDaCabeca + std::chrono::milliseconds(corpo.size() / 2000));
    // Drops the entries of finished requests, which would otherwise pile up for as long as the
    // client lives.
    std::erase_if(e->emCurso, [](const QPointer<QObject> &o) { return o.isNull(); });
    const std::function<void(QObject *)> emCurso = [e](QObject *o) { e->emCurso.emplace_back(o); };
    auto abertura = abrirCanal(e->host, e->porta, CanalDaPasta::Modo::chave, e->chave, fim, emCurso);
    std::unique_ptr<TrocaDaPasta> t = co_await abertura;
    if (t->status == 0) {
      auto troca = trocar(*t, metodo, alvo(caminho, consulta), e->chave.toUtf8(), std::move(corpo), fim);
      co_await troca;
    }
    // Asked again because the client may have been closed during the waits above; an answer that
    // still made it is discarded.
    if (e->fechado)
      throw LlmException(QStringLiteral("A ligação com o outro aparelho foi fechada."), std::nullopt, QStringLiteral("rede"));
    // Refusals at the channel's opening and those answered to the request meet here and get the
    // same sentences. The task returns with the body still unread, for the caller to drain.
    const int s = t->status;
    if (s == 401)
      throw ErroDePasta(
          QStringLiteral("O outro aparelho não reconheceu esta ligação. Ele pode ter parado de compartilhar — peça o código de novo."));
    if (s == 403) throw ErroDePasta(kFora);
    if (s == 404) throw ErroDePasta(kNaoAchei);
    if (s >= 400) throw ErroDePasta(respondeu(s));
    co_return t;
  }

  // `limite` bounds only the part up to the head; the body is held to the silence limit.
  static QCoro::Task<Json> pedirJson(std::shared_ptr<Estado> e, QByteArray metodo, QString caminho,
                                QList<QPair<QString, QString>> consulta, QByteArray corpo = {},
                                std::optional<std::chrono::milliseconds> limite = std::nullopt) {
    auto pedido = pedir(e, metodo, caminho, std::move(consulta), std::move(corpo), limite);
    std::unique_ptr<TrocaDaPasta> t = co_await pedido;
    auto leitura = corpoInteiro(*t, RespostaHttp::kMaximoDoCorpo, kRespostaGrande);
    const QByteArray b = co_await leitura;
    co_return comoJson(b);
  }
};

ClienteDePasta::ClienteDePasta(QString host, int porta, QString chave) : _e(std::make_shared<Estado>()) {
  _e->host = std::move(host);
  _e->porta = porta;
  _e->chave = std::move(chave);
}

// Requests still running are aborted and end on their own copy of the shared state.
ClienteDePasta::~ClienteDePasta() { _e->fechar(); }

QString ClienteDePasta::host() const { return _e->host; }
int ClienteDePasta::porta() const { return _e->porta; }
QString ClienteDePasta::chave() const { return _e->chave; }
void ClienteDePasta::fechar() { _e->fechar(); }

QCoro::Task<Json> ClienteDePasta::ola(std::optional<std::chrono::milliseconds> limite) {
  return Estado::pedirJson(_e, "GET", QStringLiteral("/ola"), {}, {}, limite);
}

QCoro::Task<QList<ItemArquivo>> ClienteDePasta::listar(QString pasta) {
  auto pedido = Estado::pedirJson(_e, "GET", QStringLiteral("/listar"), {{QStringLiteral("c"), pasta}});
  const Json j = co_await pedido;
  co_return itensDe(j, false);
}

QCoro::Task<QList<ItemArquivo>> ClienteDePasta::buscar(QString pasta, QString expressao) {
  // The ceiling of 200 is only sent along; the list that comes back is not cut here.
  auto pedido = Estado::pedirJson(_e, "GET", QStringLiteral("/buscar"),
                             {{QStringLiteral("c"), pasta}, {QStringLiteral("re"), expressao}, {QStringLiteral("teto"), QStringLiteral("200")}});
  const Json j = co_await pedido;
  co_return itensDe(j, true);
}

QCoro::Task<bool> ClienteDePasta::existe(QString caminho) {
  auto pedido = Estado::pedirJson(_e, "GET", QStringLiteral("/existe"), {{QStringLiteral("c"), caminho}});
  const Json j = co_await pedido;
  const auto it = j.find("existe");
  // An answer without a boolean "existe" counts as false.
  co_return it != j.end() && it->is_boolean() && it->get<bool>();
}

QCoro::Task<QByteArray> ClienteDePasta::lerBytes(QString arquivo) {
  // The body is the file's raw bytes, so this goes through `pedir` and not the JSON path.
  auto pedido = Estado::pedir(_e, "GET", QStringLiteral("/ler"), {{QStringLiteral("c"), arquivo}});
  std::unique_ptr<TrocaDaPasta> r = co_await pedido;
  auto leitura = corpoInteiro(*r, ServidorDePasta::kTetoDoArquivo,
                              QStringLiteral("Esse arquivo do outro aparelho passa de %1 MB.")
                                  .arg(ServidorDePasta::kTetoDoArquivo / (1024 * 1024)));
  QByteArray b = co_await leitura;
  co_return b;
}

QCoro::Task<std::optional<QByteArray>> ClienteDePasta::lerBytesSeExistir(QString arquivo) {
  try {
    auto leitura = lerBytes(arquivo);
    QByteArray b = co_await leitura;
    co_return b;
  } catch (const ErroDePasta &e) {
    // Only the missing file becomes an empty result. Other refusals and network failures go on to
    // the caller, who would otherwise take an unreachable file for one that does not exist.
    if (e.mensagem != kNaoAchei) throw;
  }
  co_return std::nullopt;
}

namespace {
// The answer's body is read to its end and dropped, so finishing normally means it arrived whole.
// A failure does not prove that nothing changed: the answer may have been lost after the work was
// done.
QCoro::Task<void> semResultado(std::shared_ptr<ClienteDePasta::Estado> e, QByteArray metodo, QString caminho,
                               QList<QPair<QString, QString>> consulta, QByteArray corpo = {}) {
  auto pedido = ClienteDePasta::Estado::pedir(e, metodo, caminho, std::move(consulta), std::move(corpo));
  std::unique_ptr<TrocaDaPasta> r = co_await pedido;
  auto leitura = corpoInteiro(*r, RespostaHttp::kMaximoDoCorpo, kRespostaGrande);
  co_await leitura;
}
} // namespace

QCoro::Task<void> ClienteDePasta::gravarBytes(QString arquivo, QByteArray bytes) {
  // Checked before any connection is opened. This function is not a coroutine itself, so the
  // exception leaves at the call and not at the `co_await`.
  if (bytes.size() > ServidorDePasta::kTetoDoArquivo)
    throw ErroDePasta(QStringLiteral("O arquivo passa de %1 MB e não vai para o outro aparelho.")
                          .arg(ServidorDePasta::kTetoDoArquivo / (1024 * 1024)));
  return semResultado(_e, "POST", QStringLiteral("/gravar"), {{QStringLiteral("c"), arquivo}}, std::move(bytes));
}

QCoro::Task<void> ClienteDePasta::criarArquivo(QString arquivo) {
  return semResultado(_e, "POST", QStringLiteral("/criar-arquivo"), {{QStringLiteral("c"), arquivo}});
}

QCoro::Task<void> ClienteDePasta::criarPasta(QString pasta) {
  return semResultado(_e, "POST", QStringLiteral("/criar-pasta"), {{QStringLiteral("c"), pasta}});
}

QCoro::Task<void> ClienteDePasta::mover(QString origem, QString destino) {
  return semResultado(_e, "POST", QStringLiteral("/mover"), {{QStringLiteral("de"), origem}, {QStringLiteral("para"), destino}});
}

QCoro::Task<void> ClienteDePasta::remover(QString arquivo) {
  return semResultado(_e, "DELETE", QStringLiteral("/remover"), {{QStringLiteral("c"), arquivo}});
}

QCoro::Task<MetricasProjeto> ClienteDePasta::metricas(QString pasta) {
  auto pedido = Estado::pedirJson(_e, "GET", QStringLiteral("/metricas"), {{QStringLiteral("c"), pasta}});
  const Json j = co_await pedido;
  co_return MetricasProjeto::fromMap(j);
}

// ------------------------------------------------------------------ pairing

QCoro::Task<ResultadoDoPareamento> ClienteDePasta::parear(QString codigo, QString host, int porta) {
  // One deadline for the opening and the exchange together.
  const auto fim = Relogio::now() + limiteDoPareamento;
  Json j;
  try {
    // The code opens the channel and never travels itself.
    auto abertura = abrirCanal(host, porta, CanalDaPasta::Modo::codigo, codigo.trimmed(), fim, {});
    std::unique_ptr<TrocaDaPasta> t = co_await abertura;
    if (t->status == 0) {
      auto troca = trocar(*t, "POST", "/parear", {}, "{}", fim);
      co_await troca;
    }
    const int s = t->status;
    // In pairing, 403 means a wrong code, while in `pedir` it means a path outside the folder; the
    // two must not share their sentences.
    if (s == 403) throw ErroDePasta(QStringLiteral("Código errado. Confira o que está na tela do outro aparelho."));
    if (s == 503) throw ErroDePasta(QStringLiteral("O outro aparelho parou de compartilhar."));
    if (s >= 400) throw ErroDePasta(respondeu(s));
    auto leitura = corpoInteiro(*t, 64 * 1024, kRespostaGrande);
    const QByteArray b = co_await leitura;
    j = comoJson(b);
  } catch (const LlmException &e) {
    // Network errors are turned into sentences for the person here; the `ErroDePasta` ones thrown
    // above are of another type and pass this catch untouched.
    if (ehDemora(e)) throw ErroDePasta(QStringLiteral("O outro aparelho não respondeu a tempo."));
    if (e.tipo == u"rede") throw ErroDePasta(QStringLiteral("Não alcancei esse aparelho. Os dois estão no mesmo wi-fi?"));
    throw;
  }
  ResultadoDoPareamento r;
  r.aparelho = textoDe(j, "aparelho");
  r.pasta = textoDe(j, "pasta");
  r.raiz = textoDe(j, "raiz");
  // Later requests use the key from the answer, not the code, which served only for this exchange.
  r.cliente = std::make_shared<ClienteDePasta>(host, porta, textoDe(j, "chave"));
  co_return r;
}

// ------------------------------------------------------------------ search

QStringList ClienteDePasta::enderecosDaProcura() {
  // The general broadcast, and the loopback to find a share on this same computer.
  QStringList r{QStringLiteral("255.255.255.255"), QStringLiteral("127.0.0.1")};
  // Every network is taken as a /24.
  for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
    if (a.protocol() != QAbstractSocket::IPv4Protocol || a.isLoopback() || a.isLinkLocal()) continue;
    const QStringList partes = a.toString().split(u'.');
    if (partes.size() != 4) continue;
    const QString b = partes[0] + u'.' + partes[1] + u'.' + partes[2] + QStringLiteral(".255");
    if (!r.contains(b)) r << b;
  }
  return r;
}

QCoro::Task<QList<AparelhoNaRede>> ClienteDePasta::procurar(OpcoesDaProcura opcoes) {
  auto socket = std::make_unique<QUdpSocket>();
  // Shared with the handler below, which fills it while this coroutine sleeps.
  auto achados = std::make_shared<QList<AparelhoNaRede>>();
  QUdpSocket *s = socket.get();
  QObject::connect(s, &QUdpSocket::errorOccurred, s, [s](QAbstractSocket::SocketError) {
    linha(QStringLiteral("socket da procura: ") + s->errorString());
  });
  QObject::connect(s, &QUdpSocket::readyRead, s, [s, achados] {
    // Empties the queue: `readyRead` does not come again while a datagram is left unread.
    while (s->hasPendingDatagrams()) {
      const QNetworkDatagram d = s->receiveDatagram(64 * 1024);
      if (!d.isValid()) continue;
      QStringDecoder utf8(QStringDecoder::Utf8);
      const QString t = utf8.decode(d.data());
      if (utf8.hasError()) continue;
      const std::optional<Json> j = json::ler(t);
      if (!j || !j->is_object()) continue;
      const auto p = j->find("porta");
      const qint64 porta = p != j->end() ? json::comoInteiro(*p).value_or(0) : 0;
      // Whatever reaches this port lands here, so an answer without a usable port is ignored.
      if (porta <= 0 || porta > 65535) continue;
      AparelhoNaRede a;
      a.aparelho = json::comoTexto(*j, "aparelho").value_or(QStringLiteral("?"));
      a.pasta = json::comoTexto(*j, "pasta").value_or(QString());
      QHostAddress de = d.senderAddress();
      bool ok = false;
      const QHostAddress v4(de.toIPv4Address(&ok));
      a.endereco = ok ? v4.toString() : de.toString();
      a.porta = int(porta);
      // One device may answer several of the probes, so an equal entry is kept once.
      if (!achados->contains(a)) achados->append(a);
    }
  });
  // Port 0 lets the system choose a free one, and the answers come back to it. A failure here
  // gives an empty list, not an exception.
  if (!s->bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
    linha(QStringLiteral("procura: ") + s->errorString());
    co_return QList<AparelhoNaRede>();
  }
  QStringList enderecos;
  if (opcoes.enderecos) enderecos = *opcoes.enderecos;
  else {
    enderecos = enderecosDaProcura();
  }
  for (const QString &e : std::as_const(enderecos))
    s->writeDatagram(ServidorDePasta::kSondagem, QHostAddress(e), opcoes.porta);
  // The search lasts the full time even when answers come early, since there is no telling how
  // many devices will reply.
  co_await QCoro::sleepFor(opcoes.espera);
  s->close();
  QList<AparelhoNaRede> r = *achados;
  // Upper and lower case sort together; the order among equal names is not fixed.
  std::sort(r.begin(), r.end(), [](const AparelhoNaRede &a, const AparelhoNaRede &b) {
    return a.aparelho.toLower() < b.aparelho.toLower();
  });
  co_return r;
}

// ------------------------------------------------------------------ registry

PastasEmRede &PastasEmRede::instance() {
  static auto *p = new PastasEmRede;
  return *p;
}

ClienteDePasta *PastasEmRede::de(const std::optional<Projeto> &projeto) {
  if (!projeto || projeto->onde != OndeMora::rede || projeto->ficha.isEmpty()) return nullptr;
  // The name alone is the key: a client already there is returned even if the project now has
  // another host, port or `ficha`. Call `fechar` with the name first for new values to take
  // effect.
  auto &c = _mapa[projeto->nome];
  if (!c) c = std::make_shared<ClienteDePasta>(projeto->host, projeto->porta, projeto->ficha);
  return c.get();
}

void PastasEmRede::fechar(const QString &nome) {
  const auto it = _mapa.find(nome);
  if (it == _mapa.end()) return;
  (*it)->fechar();
  // Kept after closing because `de` hands out bare pointers: a caller still holding one finds a
  // closed client that refuses requests, not freed memory.
  _fechados.push_back(*it);
  _mapa.erase(it);
}
