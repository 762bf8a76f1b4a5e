#include "core/terminal/cliente_de_pasta.h"

#include "core/terminal/servidor_de_pasta.h"
#include "data/base/console.h"
#include "llm/http.h"
#include "llm/llm_transport.h"

#include <QCoroTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSet>
#include <QStringDecoder>
#include <QUdpSocket>
#include <QUrl>
#include <QUrlQuery>

using namespace std::chrono_literals;

std::chrono::milliseconds ClienteDePasta::limiteDaCabeca = 20s;
std::chrono::milliseconds ClienteDePasta::limiteDoPareamento = 12s;
std::chrono::milliseconds ClienteDePasta::limiteDoSilencio = 20s;

namespace {

void linha(const QString &texto) { console::escrever(QStringLiteral("pasta-rede"), texto); }

const QString kFora = QStringLiteral("Esse caminho está fora da pasta compartilhada.");
const QString kNaoAchei = QStringLiteral("Não achei esse arquivo no outro aparelho.");

QString respondeu(int status) { return QStringLiteral("O outro aparelho respondeu ") + QString::number(status) + u'.'; }

QUrl endereco(const QString &host, int porta, const QString &caminho, const QList<QPair<QString, QString>> &consulta = {}) {
  QUrl u;
  u.setScheme(QStringLiteral("http"));
  u.setHost(host);
  u.setPort(porta);
  u.setPath(caminho);
  if (!consulta.isEmpty()) {
    QUrlQuery q;
    // Every reserved character travels encoded, so a path is one value.
    for (const auto &[k, v] : consulta)
      q.addQueryItem(k, QString::fromLatin1(QUrl::toPercentEncoding(v)));
    u.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
  }
  return u;
}

bool ehDemora(const LlmException &e) { return !e.tipo && e.mensagem.contains(QLatin1String("demorou demais")); }

// The body, however long it is held up, piece by piece: one that stalls for
// the silence limit or runs past `teto` is dropped.
QCoro::Task<QByteArray> corpoInteiro(RespostaHttp &r, qint64 teto, QString grande) {
  QByteArray tudo;
  const qint64 anunciado = r.cabecalho("content-length").toLongLong();
  if (anunciado > teto) throw ErroDePasta(grande);
  if (anunciado > 0) tudo.reserve(anunciado);
  while (true) {
    auto proximo = r.proximoPedaco(ClienteDePasta::limiteDoSilencio);
    const std::optional<QByteArray> pedaco = co_await proximo;
    if (!pedaco) break;
    if (tudo.size() + pedaco->size() > teto) throw ErroDePasta(grande);
    tudo += *pedaco;
  }
  co_return tudo;
}

const QString kRespostaGrande = QStringLiteral("A resposta do outro aparelho é grande demais.");

Json comoJson(const QByteArray &corpo) {
  const std::optional<Json> j = json::ler(QString::fromUtf8(corpo));
  if (!j || !j->is_object()) throw ErroDePasta(QStringLiteral("O outro aparelho respondeu algo que não entendi."));
  return *j;
}

QString textoDe(const Json &j, const char *chave) { return json::comoTexto(j, chave).value_or(QString()); }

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

struct ClienteDePasta::Estado {
  QString host;
  int porta = 0;
  QString chave;
  bool fechado = false;
  std::vector<std::weak_ptr<Cancelamento>> emCurso;

  void fechar() {
    fechado = true;
    for (const auto &c : emCurso)
      if (auto x = c.lock()) x->cancelar();
    emCurso.clear();
  }

  // Sends and reads the head; a refusal is the person's sentence.
  static QCoro::Task<std::unique_ptr<RespostaHttp>> pedir(std::shared_ptr<Estado> e, QByteArray metodo, QString caminho,
                                                          QList<QPair<QString, QString>> consulta, QByteArray corpo = {},
                                                          std::optional<std::chrono::milliseconds> limite = std::nullopt) {
    if (e->fechado)
      throw LlmException(QStringLiteral("A ligação com o outro aparelho foi fechada."), std::nullopt, QStringLiteral("rede"));
    PedidoHttp p;
    p.metodo = metodo;
    p.url = endereco(e->host, e->porta, caminho, consulta);
    p.cabecalhos = {cabecalho("authorization", "Bearer " + e->chave.toUtf8())};
    p.corpo = std::move(corpo);
    p.seguirRedirecoes = false;
    auto cancelamento = std::make_shared<Cancelamento>();
    std::erase_if(e->emCurso, [](const std::weak_ptr<Cancelamento> &c) { return c.expired(); });
    e->emCurso.push_back(cancelamento);
    // A big body spends its time on the wire before the head can come: allow
    // it at 2 MB/s on top.
    const auto prazo = limite.value_or(limiteDaCabeca + std::chrono::milliseconds(p.corpo.size() / 2000));
    auto envio = enviarEmFluxo(std::move(p), cancelamento, prazo);
    std::unique_ptr<RespostaHttp> r = co_await envio;
    const int s = r->status();
    if (s == 401)
      throw ErroDePasta(
          QStringLiteral("O outro aparelho não reconheceu esta ligação. Ele pode ter parado de compartilhar — peça o código de novo."));
    if (s == 403) throw ErroDePasta(kFora);
    if (s == 404) throw ErroDePasta(kNaoAchei);
    if (s >= 400) throw ErroDePasta(respondeu(s));
    co_return r;
  }

  static QCoro::Task<Json> pedirJson(std::shared_ptr<Estado> e, QByteArray metodo, QString caminho,
                                QList<QPair<QString, QString>> consulta, QByteArray corpo = {},
                                std::optional<std::chrono::milliseconds> limite = std::nullopt) {
    auto pedido = pedir(e, metodo, caminho, std::move(consulta), std::move(corpo), limite);
    std::unique_ptr<RespostaHttp> r = co_await pedido;
    auto leitura = corpoInteiro(*r, RespostaHttp::kMaximoDoCorpo, kRespostaGrande);
    const QByteArray b = co_await leitura;
    co_return comoJson(b);
  }
};

ClienteDePasta::ClienteDePasta(QString host, int porta, QString chave) : _e(std::make_shared<Estado>()) {
  _e->host = std::move(host);
  _e->porta = porta;
  _e->chave = std::move(chave);
}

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
  auto pedido = Estado::pedirJson(_e, "GET", QStringLiteral("/buscar"),
                             {{QStringLiteral("c"), pasta}, {QStringLiteral("re"), expressao}, {QStringLiteral("teto"), QStringLiteral("200")}});
  const Json j = co_await pedido;
  co_return itensDe(j, true);
}

QCoro::Task<bool> ClienteDePasta::existe(QString caminho) {
  auto pedido = Estado::pedirJson(_e, "GET", QStringLiteral("/existe"), {{QStringLiteral("c"), caminho}});
  const Json j = co_await pedido;
  const auto it = j.find("existe");
  co_return it != j.end() && it->is_boolean() && it->get<bool>();
}

QCoro::Task<QByteArray> ClienteDePasta::lerBytes(QString arquivo) {
  auto pedido = Estado::pedir(_e, "GET", QStringLiteral("/ler"), {{QStringLiteral("c"), arquivo}});
  std::unique_ptr<RespostaHttp> r = co_await pedido;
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
    if (e.mensagem != kNaoAchei) throw;
  }
  co_return std::nullopt;
}

namespace {
QCoro::Task<void> semResultado(std::shared_ptr<ClienteDePasta::Estado> e, QByteArray metodo, QString caminho,
                               QList<QPair<QString, QString>> consulta, QByteArray corpo = {}) {
  auto pedido = ClienteDePasta::Estado::pedir(e, metodo, caminho, std::move(consulta), std::move(corpo));
  std::unique_ptr<RespostaHttp> r = co_await pedido;
  auto leitura = corpoInteiro(*r, RespostaHttp::kMaximoDoCorpo, kRespostaGrande);
  co_await leitura;
}
} // namespace

QCoro::Task<void> ClienteDePasta::gravarBytes(QString arquivo, QByteArray bytes) {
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
  Json corpo = Json::object();
  corpo["codigo"] = json::u8(codigo.trimmed());
  PedidoHttp p;
  p.metodo = "POST";
  p.url = endereco(host, porta, QStringLiteral("/parear"));
  p.corpo = QByteArray::fromStdString(json::texto(corpo));
  p.seguirRedirecoes = false;
  auto cancelamento = std::make_shared<Cancelamento>();
  Json j;
  try {
    auto envio = enviarEmFluxo(std::move(p), cancelamento, limiteDoPareamento);
    std::unique_ptr<RespostaHttp> r = co_await envio;
    const int s = r->status();
    if (s == 403) throw ErroDePasta(QStringLiteral("Código errado. Confira o que está na tela do outro aparelho."));
    if (s == 503) throw ErroDePasta(QStringLiteral("O outro aparelho parou de compartilhar."));
    if (s >= 400) throw ErroDePasta(respondeu(s));
    auto leitura = corpoInteiro(*r, 64 * 1024, kRespostaGrande);
    const QByteArray b = co_await leitura;
    j = comoJson(b);
  } catch (const LlmException &e) {
    cancelamento->cancelar();
    if (ehDemora(e)) throw ErroDePasta(QStringLiteral("O outro aparelho não respondeu a tempo."));
    if (e.tipo == u"rede") throw ErroDePasta(QStringLiteral("Não alcancei esse aparelho. Os dois estão no mesmo wi-fi?"));
    throw;
  }
  cancelamento->cancelar();
  ResultadoDoPareamento r;
  r.aparelho = textoDe(j, "aparelho");
  r.pasta = textoDe(j, "pasta");
  r.raiz = textoDe(j, "raiz");
  r.cliente = std::make_shared<ClienteDePasta>(host, porta, textoDe(j, "chave"));
  co_return r;
}

// ------------------------------------------------------------------ search

QStringList ClienteDePasta::enderecosDaProcura() {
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
  auto achados = std::make_shared<QList<AparelhoNaRede>>();
  QUdpSocket *s = socket.get();
  QObject::connect(s, &QUdpSocket::errorOccurred, s, [s](QAbstractSocket::SocketError) {
    linha(QStringLiteral("socket da procura: ") + s->errorString());
  });
  QObject::connect(s, &QUdpSocket::readyRead, s, [s, achados] {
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
      if (porta <= 0 || porta > 65535) continue;
      AparelhoNaRede a;
      a.aparelho = json::comoTexto(*j, "aparelho").value_or(QStringLiteral("?"));
      a.pasta = json::comoTexto(*j, "pasta").value_or(QString());
      QHostAddress de = d.senderAddress();
      bool ok = false;
      const QHostAddress v4(de.toIPv4Address(&ok));
      a.endereco = ok ? v4.toString() : de.toString();
      a.porta = int(porta);
      if (!achados->contains(a)) achados->append(a);
    }
  });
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
  co_await QCoro::sleepFor(opcoes.espera);
  s->close();
  QList<AparelhoNaRede> r = *achados;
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
  auto &c = _mapa[projeto->nome];
  if (!c) c = std::make_shared<ClienteDePasta>(projeto->host, projeto->porta, projeto->ficha);
  return c.get();
}

void PastasEmRede::fechar(const QString &nome) {
  const auto it = _mapa.find(nome);
  if (it == _mapa.end()) return;
  (*it)->fechar();
  _fechados.push_back(*it);
  _mapa.erase(it);
}
