// The account on this device against the plain way, in one run against the
// account stand-in on this thread: 20 sign-ins, each on a fresh state
// (entrarNaConta until the account is loaded, the MCP sync's default and
// the device registered), against curl sending the same requests in the
// same order in one process (the floor of the network part); 10,000
// garantirIdAparelho calls on a fresh store against reading the same
// preference directly. Prints the two ratios.
#include "core/conversa/app_state.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/registros/presets.h"
#include "tools/servico/servico_da_conta.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

template <typename F> double ms(F f) {
  QElapsedTimer t;
  t.start();
  f();
  return double(t.nsecsElapsed()) / 1e6;
}

void razao(const char *rotulo, double projeto, double limite) {
  std::printf("[bench] %s: projeto %.1f ms, limite %.1f ms, razão %.2fx\n", rotulo, projeto, limite, projeto / limite);
  std::fflush(stdout);
}

template <typename T> T esperar(QCoro::Task<T> t) { return QCoro::waitFor(std::move(t)); }
void esperar(QCoro::Task<void> t) { QCoro::waitFor(std::move(t)); }

struct Aparelho {
  QTemporaryDir pasta;
  std::shared_ptr<CofreEmMemoria> cofre = std::make_shared<CofreEmMemoria>();
  std::unique_ptr<Store> store = std::make_unique<Store>(pasta.path(), cofre);
  std::unique_ptr<Db> db = std::make_unique<Db>(pasta.path());
  std::unique_ptr<AppState> estado;
  Aparelho() {
    esperar(store->init());
    estado = std::make_unique<AppState>(*store, *db);
  }
  ~Aparelho() {
    esperar(estado->encerrar());
    estado.reset();
  }
};

QCoro::Task<void> idsDoAparelho(AppState &a, int vezes) {
  for (int i = 0; i < vezes; ++i) {
    auto id = a.garantirIdAparelho();
    co_await id;
  }
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  constexpr int kEntradas = 20;
  ServicoDaConta servico;
  servico.ouvir();
  Preset::definirCasa(servico.baseUrl(), servico.raiz() + QStringLiteral("/conta"));

  // 1. The sign-in chain, to the device registered.
  double projeto = 0;
  QList<ServicoDaConta::Pedido> daPrimeira;
  for (int i = 0; i < kEntradas; ++i) {
    const QString email = QStringLiteral("pessoa%1@exemplo.test").arg(i);
    servico.criarConta(email, QStringLiteral("senha-boa-1"), QStringLiteral("Pessoa"));
    Aparelho ap;
    esperar(ap.estado->boot());
    servico.limparPedidos();
    const QString chave = servico.chaveDe(email);
    projeto += ms([&] {
      esperar(ap.estado->entrarNaConta(email, {}, {}, QStringLiteral("signin"), QStringLiteral("senha-boa-1")));
      while (servico.sessoes(chave).isEmpty()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    });
    if (i == 0) daPrimeira = servico.pedidos();
  }
  // The same requests, in order, in one curl process.
  QStringList argumentos;
  for (const ServicoDaConta::Pedido &p : daPrimeira) {
    if (!argumentos.isEmpty()) argumentos << QStringLiteral("--next");
    argumentos << QStringLiteral("-s") << QStringLiteral("-o") << QStringLiteral("/dev/null") << QStringLiteral("-X")
               << QString::fromLatin1(p.metodo);
    for (const auto &[nome, valor] : p.cabecalhos)
      if (nome.compare("host", Qt::CaseInsensitive) != 0 && nome.compare("content-length", Qt::CaseInsensitive) != 0)
        argumentos << QStringLiteral("-H") << QString::fromLatin1(nome + ": " + valor);
    if (!p.corpo.isEmpty()) argumentos << QStringLiteral("--data-binary") << QString::fromUtf8(p.corpo);
    argumentos << servico.raiz() + QString::fromLatin1(p.alvo);
  }
  std::printf("[bench] %lld pedidos por entrada\n", qint64(daPrimeira.size()));
  const double curl = ms([&] {
    for (int i = 0; i < kEntradas; ++i) {
      QProcess p;
      p.start(QStringLiteral("curl"), argumentos);
      while (p.state() != QProcess::NotRunning) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
  });
  razao("20 entradas na conta até o aparelho registrado contra curl com os mesmos pedidos", projeto, curl);

  // 2. 10,000 device ids on a fresh store.
  constexpr int kIds = 10000;
  Aparelho ap;
  const double ids = ms([&] { esperar(idsDoAparelho(*ap.estado, kIds)); });
  qint64 soma = 0;
  const double leitura = ms([&] {
    for (int i = 0; i < kIds; ++i) soma += ap.store->idAparelho().trimmed().size();
  });
  std::printf("[bench] %lld caracteres lidos\n", soma);
  razao("10.000 garantirIdAparelho contra ler a preferência", ids, leitura);
  return 0;
}
