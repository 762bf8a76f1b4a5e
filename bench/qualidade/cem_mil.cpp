// The charges overview and the problem-reports desk fed 100,000 rows by the
// stand-in's mode that ignores "limite": the load from the request to the
// rows ready and the resident memory it gains, against the same request
// decoded by nlohmann alone; one search keystroke against a bare loop of
// lower-case `contains` over the same joined texts; the charges' order flip
// against `std::sort` by "criado_em"; a status chip of the desk against a
// bare filter loop. Prints the ratios.
#include "core/conversa/app_state.h"
#include "tools/servico/administracao_falsa.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/admin/admin_ui.h"
#include "ui/operacoes/faturas_admin_page.h"
#include "ui/operacoes/relatos_admin_page.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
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

double ms(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// The same request decoded by nlohmann alone, its rows counted.
double leituraNua(const QString &base, const QString &chave, bool relatos, size_t &linhas) {
  QElapsedTimer t;
  t.start();
  bool fim = false;
  auto ler = [&]() -> QCoro::Task<void> {
    QbSync cliente(base, chave);
    auto pedido = relatos ? cliente.relatos(QString()) : cliente.adminFaturas();
    const Json r = co_await pedido;
    linhas = r[relatos ? "relatos" : "data"].size();
    fim = true;
  };
  auto tarefa = ler();
  esperar([&] { return fim; });
  return ms(t);
}

} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  const int n = argc > 1 ? atoi(argv[1]) : 100000;
  // The stand-in answers from a thread of its own.
  QThread fio;
  fio.start();
  QObject noFio;
  noFio.moveToThread(&fio);
  ServicoDaConta *servico = nullptr;
  QString chave, base;
  QMetaObject::invokeMethod(
      &noFio,
      [&] {
        servico = new ServicoDaConta;
        servico->guardarPedidos = false;
        servico->ouvir();
        chave = servico->criarConta(QStringLiteral("chefe@vexora.example.org"), QStringLiteral("senha"));
        servico->definirPapel(chave, QStringLiteral("admin"));
        servico->administracao().volume = n;
        base = servico->baseUrl();
      },
      Qt::BlockingQueuedConnection);

  AppState &s = AppState::instance();
  ProviderProfile p;
  p.id = QStringLiteral("conta");
  p.baseUrl = base;
  p.qbSync = true;
  s.providers = {p};
  AppState::chavesDaSessao[p.id] = chave;
  QbAccount c;
  c.email = QStringLiteral("chefe@vexora.example.org");
  c.role = QStringLiteral("admin");
  s.conta = c;
  QElapsedTimer t;

  // ---- charges
  size_t nuas = 0;
  long antes = residenteKb();
  const double msNuaF = leituraNua(base, chave, false, nuas);
  const long ganhoNuaF = residenteKb() - antes;
  antes = residenteKb();
  t.start();
  FaturasAdminPageState faturas;
  esperar([&] { return !faturas.carregando(); });
  const double msF = ms(t);
  const long ganhoF = residenteKb() - antes;
  t.restart();
  faturas.setBusca(QStringLiteral("pessoa 99"));
  const double msBuscaF = ms(t);
  t.restart();
  size_t achadas = 0;
  for (const operacoes::Fatura &f : faturas.dados().faturas)
    if (f.busca.toLower().contains(QStringLiteral("pessoa 99"))) ++achadas;
  const double msLacoF = ms(t);
  faturas.setBusca(QString());
  t.restart();
  faturas.setNovasPrimeiro(false);
  const double msOrdem = ms(t);
  std::vector<qint64> datas;
  for (const operacoes::Fatura &f : faturas.dados().faturas) datas.push_back(f.criadoEm);
  t.restart();
  std::sort(datas.begin(), datas.end());
  const double msSort = ms(t);

  // ---- reports
  antes = residenteKb();
  const double msNuaR = leituraNua(base, chave, true, nuas);
  const long ganhoNuaR = residenteKb() - antes;
  antes = residenteKb();
  t.restart();
  RelatosAdminPageState relatos;
  esperar([&] { return !relatos.carregando(); });
  const double msR = ms(t);
  const long ganhoR = residenteKb() - antes;
  t.restart();
  relatos.setBusca(QStringLiteral("login"));
  const double msBuscaR = ms(t);
  t.restart();
  size_t achados = 0;
  for (const operacoes::Relato &r : relatos.relatos())
    if (r.busca.toLower().contains(QStringLiteral("login")) && !r.aprovado && !r.encerrado) ++achados;
  const double msLacoR = ms(t);
  relatos.setBusca(QString());
  t.restart();
  relatos.setFiltroStatus(QStringLiteral("encerrados"));
  const double msChip = ms(t);
  t.restart();
  size_t fechados = 0;
  for (const operacoes::Relato &r : relatos.relatos()) fechados += r.encerrado ? 1 : 0;
  const double msFiltro = ms(t);

  std::printf("cobrancas: %d linhas (%d visiveis, %zu achadas)\n", faturas.nFaturas(), faturas.nVisiveis(), achadas);
  std::printf("  carga: %.1f ms contra %.1f ms da leitura nua (razao %.2f, alvo <= 1.5)\n", msF, msNuaF, msF / msNuaF);
  std::printf("  memoria ganha: %ld kB contra %ld kB (razao %.2f, alvo <= 1.5)\n", ganhoF, ganhoNuaF,
              ganhoNuaF > 0 ? double(ganhoF) / double(ganhoNuaF) : 0.0);
  std::printf("  tecla: %.1f ms contra %.1f ms do laco nu (razao %.2f, alvo <= 2)\n", msBuscaF, msLacoF,
              msBuscaF / msLacoF);
  std::printf("  ordem: %.1f ms contra %.1f ms do std::sort (razao %.2f)\n", msOrdem, msSort, msOrdem / msSort);
  std::printf("relatos: %d linhas (%zu achados, %zu encerrados)\n", relatos.nRelatos(), achados, fechados);
  std::printf("  carga: %.1f ms contra %.1f ms da leitura nua (razao %.2f, alvo <= 1.5)\n", msR, msNuaR, msR / msNuaR);
  std::printf("  memoria ganha: %ld kB contra %ld kB (razao %.2f, alvo <= 1.5)\n", ganhoR, ganhoNuaR,
              ganhoNuaR > 0 ? double(ganhoR) / double(ganhoNuaR) : 0.0);
  std::printf("  tecla: %.1f ms contra %.1f ms do laco nu (razao %.2f, alvo <= 2)\n", msBuscaR, msLacoR,
              msBuscaR / msLacoR);
  std::printf("  chip: %.1f ms contra %.1f ms do filtro nu (razao %.2f)\n", msChip, msFiltro, msChip / msFiltro);
  QMetaObject::invokeMethod(&noFio, [&] { delete servico; }, Qt::BlockingQueuedConnection);
  fio.quit();
  fio.wait();
  return 0;
}
