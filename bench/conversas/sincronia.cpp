// A full conversation sync against the plain way of moving the same bytes,
// in one run against the account stand-in on this thread: `sincronizar`
// of N conversations (20 messages each; N = 2,000 unless given, 10,000 for
// the full account) into an empty database, against curl fetching the same
// list pages in order and the same N conversations with --parallel
// --parallel-max 6 in one process. Prints the ratio.
#include "core/conversa/app_state.h"
#include "data/preferencias/cofre_seguro.h"
#include "tools/servico/servico_da_conta.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>

namespace {

template <typename F> double ms(F f) {
  QElapsedTimer t;
  t.start();
  f();
  return double(t.nsecsElapsed()) / 1e6;
}

void esperarCurl(QProcess &p) {
  while (p.state() != QProcess::NotRunning) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int n = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 2000;
  ServicoDaConta servico;
  servico.ouvir();
  const QString chave = servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-boa-1"));
  for (int i = 0; i < n; ++i) {
    QJsonArray msgs;
    for (int j = 0; j < 20; ++j)
      msgs.append(QJsonObject{{QStringLiteral("role"), j % 2 ? QStringLiteral("assistant") : QStringLiteral("user")},
                              {QStringLiteral("content"), QStringLiteral("mensagem %1 da conversa %2, com algum texto "
                                                                         "para pesar como uma de verdade")
                                                              .arg(j)
                                                              .arg(i)}});
    servico.outroAparelhoCriaConversa(chave, QStringLiteral("Conversa %1").arg(i), msgs);
  }

  QTemporaryDir pasta;
  auto cofre = std::make_shared<CofreEmMemoria>();
  Store store(pasta.path(), cofre);
  QCoro::waitFor(store.init());
  Db db(pasta.path());
  AppState estado(store, db);
  ProviderProfile p;
  p.id = QStringLiteral("conta");
  p.name = QStringLiteral("Vexora");
  p.baseUrl = servico.baseUrl();
  p.model = QStringLiteral("vexora-zade");
  p.qbSync = true;
  estado.providers = {p};
  QCoro::waitFor(store.writeKey(p.id, chave));
  servico.limparPedidos();
  const int paginas = (n + 49) / 50;
  int aplicadas = 0;
  const double projeto = ms([&] { aplicadas = QCoro::waitFor(estado.sincronizar(paginas)); });

  // The floor: the same pages (in order, each names the next) and the same
  // conversations, six at a time.
  QTemporaryFile lista;
  lista.open();
  for (const ServicoDaConta::Pedido &pedido : servico.pedidos()) {
    if (pedido.metodo != "GET" || !pedido.caminho.startsWith("/v1/qb/conversations")) continue;
    lista.write("url = \"" + servico.raiz().toUtf8() + pedido.alvo + "\"\noutput = \"/dev/null\"\n");
  }
  lista.flush();
  const double curl = ms([&] {
    QProcess c;
    c.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--parallel"), QStringLiteral("--parallel-max"),
                                     QStringLiteral("6"), QStringLiteral("-H"),
                                     QStringLiteral("Authorization: Bearer ") + chave, QStringLiteral("-K"), lista.fileName()});
    esperarCurl(c);
  });
  std::printf("[bench] sincronizar %d conversas (%d aplicadas, %d páginas) contra curl: projeto %.1f ms, limite %.1f ms, "
              "razão %.2fx\n",
              n, aplicadas, paginas, projeto, curl, projeto / curl);
  std::fflush(stdout);
  QCoro::waitFor(estado.encerrar());
  return 0;
}
