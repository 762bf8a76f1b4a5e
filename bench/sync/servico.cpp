// The service client against the plain way of doing the same work, in one
// run against the account stand-in on this thread: 2,000 sequential framed
// "me" calls against curl fetching the same 2,000 addresses in one process
// with "Connection: close" (a new connection each, as the client makes);
// QbConversation.fromJson of a 20 MB conversation (5,000 messages with
// inline images) against nlohmann's parse of the same bytes; 100,000 events
// through QbSync.eventos against curl -N reading the same stream into
// nothing. Prints the three ratios.
#include "sync/qb_sync.h"
#include "tests/sync/servidor_cru.h"
#include "tools/servico/servico_da_conta.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <cstdio>

namespace {

template <typename F> double ms(F f) {
  QElapsedTimer t;
  t.start();
  f();
  return double(t.nsecsElapsed()) / 1e6;
}

// curl runs while this thread serves it.
void esperarCurl(QProcess &p) {
  while (p.state() != QProcess::NotRunning) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void razao(const char *rotulo, double projeto, double limite) {
  std::printf("[bench] %s: projeto %.1f ms, limite %.1f ms, razão %.2fx\n", rotulo, projeto, limite, projeto / limite);
  std::fflush(stdout);
}

QCoro::Task<void> chamarMe(QbSync &qb, int vezes) {
  for (int i = 0; i < vezes; ++i) {
    auto pedido = qb.me();
    co_await pedido;
  }
}

QCoro::Task<size_t> lerEventos(QbSync &qb) {
  size_t n = 0;
  auto g = qb.eventos(0);
  auto it = co_await g.begin();
  while (it != g.end()) {
    ++n;
    co_await ++it;
  }
  co_return n;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  constexpr int kChamadas = 2000;

  // 1. Framed calls.
  ServicoDaConta servico;
  servico.ouvir();
  servico.guardarPedidos = false;
  const QString chave = servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("s"));
  QbSync qb(servico.baseUrl(), chave);
  const double projeto = ms([&] { QCoro::waitFor(chamarMe(qb, kChamadas)); });
  QTemporaryFile lista;
  lista.open();
  const QByteArray url = (servico.baseUrl() + QStringLiteral("/qb/me")).toUtf8();
  for (int i = 0; i < kChamadas; ++i) lista.write("url = \"" + url + "\"\noutput = \"/dev/null\"\n");
  lista.flush();
  const double curl = ms([&] {
    QProcess p;
    p.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-H"), QStringLiteral("Connection: close"),
                                     QStringLiteral("-H"), QStringLiteral("Authorization: Bearer ") + chave,
                                     QStringLiteral("-K"), lista.fileName()});
    esperarCurl(p);
  });
  razao("2.000 chamadas me contra curl (Connection: close)", projeto, curl);

  // 2. A 20 MB conversation.
  QByteArray doc = R"({"id":"c1","title":"Grande","revision":9,"messages":[)";
  const QByteArray imagem = "data:image/png;base64," + QByteArray(3800, 'A');
  for (int i = 0; i < 5000; ++i)
    doc += (i ? "," : "") + QByteArray(R"({"id":"m)") + QByteArray::number(i) +
           R"(","role":"assistant","content":")" + QByteArray(200, 'x') + R"(","created_at":1700000000,"images":[{"url":")" +
           imagem + R"(","index":0}]})";
  doc += "]}";
  constexpr int kLeituras = 5;
  const double modelo = ms([&] {
    for (int i = 0; i < kLeituras; ++i) {
      const QbConversation c = QbConversation::fromJson(Json::parse(doc.constData(), doc.constData() + doc.size()));
      (void)c;
    }
  });
  const double parse = ms([&] {
    for (int i = 0; i < kLeituras; ++i) {
      const Json j = Json::parse(doc.constData(), doc.constData() + doc.size());
      (void)j;
    }
  });
  std::printf("[bench] conversa de %lld bytes\n", qint64(doc.size()));
  razao("QbConversation.fromJson de 20 MB contra o parse do nlohmann", modelo, parse);

  // 3. 100,000 events.
  QByteArray corpo = "event: conversation.updated\n";
  for (int i = 1; i <= 100000; ++i) corpo += "data: {\"id\":\"c\",\"revision\":" + QByteArray::number(i) + "}\n";
  ServidorCru fluxo;
  fluxo.atender = [corpo](const PedidoRecebido &, QTcpSocket *s) {
    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n" + corpo);
    return true;
  };
  QbSync doFluxo(fluxo.base(), chave);
  size_t lidos = 0;
  const double eventos = ms([&] { lidos = QCoro::waitFor(lerEventos(doFluxo)); });
  const double curlN = ms([&] {
    QProcess p;
    p.start(QStringLiteral("curl"), {QStringLiteral("-sN"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                     fluxo.base() + QStringLiteral("/qb/conversations/events?cursor=0")});
    esperarCurl(p);
  });
  std::printf("[bench] %zu eventos lidos\n", lidos);
  razao("100.000 eventos por QbSync.eventos contra curl -N", eventos, curlN);
  return 0;
}
