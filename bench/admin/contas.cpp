// The account list over 100,000 accounts served by the stand-in: the load
// from the request to the rows ready, against the same request decoded on
// a worker alone; the worst lateness of a 16 ms timer on the window's
// thread meanwhile; one keystroke narrowing the rows against a bare loop of
// lower-case `contains`; the ranking against `std::stable_sort`. Prints the
// ratios.
#include "bench/administrador_do_bench.h"
#include "core/conversa/app_state.h"
#include "tools/servico/administracao_falsa.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/admin/admin_page.h"
#include "ui/admin/admin_ui.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

long residenteKb() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> p = f.readAll().split(' ');
  return p.size() > 1 ? p[1].toLong() * 4 : 0;
}

void esperar(const std::function<bool()> &pronto) {
  while (!pronto()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  const int n = argc > 1 ? atoi(argv[1]) : 100000;
  AdministradorDoBench admin([&](ServicoDaConta &servico) {
    servico.administracao().gerarContas(n);
  });
  const QString &chave = admin.chave;
  const ProviderProfile &p = admin.perfil;

  // The bare way: the same request, decoded on a worker, rows counted.
  QElapsedTimer t;
  t.start();
  bool fim = false;
  size_t linhasNuas = 0;
  auto leituraNua = [&]() -> QCoro::Task<void> {
    QbSync cliente(p.baseUrl, chave);
    auto pedido = cliente.adminContas(QString());
    const Json r = co_await pedido;
    linhasNuas = r["data"].size();
    fim = true;
  };
  auto nua = leituraNua();
  esperar([&] { return fim; });
  const double msNua = t.nsecsElapsed() / 1e6;

  // Ours, with a 16 ms timer watching the thread.
  qint64 pior = 0, ultimo = 0;
  QElapsedTimer relogio;
  QTimer vigia;
  vigia.setTimerType(Qt::PreciseTimer);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    const qint64 agora = relogio.elapsed();
    pior = std::max(pior, agora - ultimo - 16);
    ultimo = agora;
  });
  const long antes = residenteKb();
  relogio.start();
  vigia.start(16);
  t.restart();
  AdminPageState estado;
  esperar([&] { return !estado.carregando(); });
  const double msNossa = t.nsecsElapsed() / 1e6;
  vigia.stop();
  const long ganho = residenteKb() - antes;

  // One keystroke.
  t.restart();
  estado.setBusca(QStringLiteral("ana"));
  const double msBusca = t.nsecsElapsed() / 1e6;
  t.restart();
  size_t achadas = 0;
  const QString q = QStringLiteral("ana");
  for (const admin::Conta &x : estado.contas())
    if (x.nome.toLower().contains(q) || x.email.toLower().contains(q)) ++achadas;
  const double msLaco = t.nsecsElapsed() / 1e6;
  estado.setBusca(QString());

  // The ranking.
  t.restart();
  estado.setVista(QStringLiteral("ranking"));
  const double msRanking = t.nsecsElapsed() / 1e6;
  std::vector<std::pair<double, double>> pares;
  for (const admin::Conta &x : estado.contas()) pares.emplace_back(x.chamadas30, x.tokens30);
  t.restart();
  std::stable_sort(pares.begin(), pares.end(), [](const auto &a, const auto &b) {
    return a.first != b.first ? a.first > b.first : a.second > b.second;
  });
  const double msSort = t.nsecsElapsed() / 1e6;

  std::printf("contas: %zu (nua %zu), linhas visiveis %d, achadas %zu\n", estado.contas().size(), linhasNuas,
              estado.nVisiveis(), achadas);
  std::printf("carga: %.1f ms contra %.1f ms da leitura nua (razao %.2f, alvo <= 1.5)\n", msNossa, msNua,
              msNossa / msNua);
  std::printf("memoria residente ganha na carga: %ld kB\n", ganho);
  std::printf("pior atraso de um timer de 16 ms: %lld ms (alvo < 50)\n", static_cast<long long>(pior));
  std::printf("tecla: %.1f ms contra %.1f ms do laco nu (razao %.2f, alvo <= 2)\n", msBusca, msLaco, msBusca / msLaco);
  std::printf("ranking: %.1f ms contra %.1f ms do stable_sort (razao %.2f)\n", msRanking, msSort, msRanking / msSort);
  return 0;
}
