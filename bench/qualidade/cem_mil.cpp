// The charges overview and the problem-reports desk fed 100,000 rows by the
// stand-in's mode that ignores "limite": the load from the request to the
// rows ready and the resident memory it gains, against the same request
// decoded by nlohmann alone; each page in a window to its first frame with
// the rows, against a bare Qt Quick ListView of the same rows decoded by
// nlohmann from the same bytes; one search keystroke against a bare loop of
// lower-case `contains` over the same joined texts; the charges' order flip
// against `std::sort` by "criado_em"; a status chip of the desk against a
// bare filter loop. Prints the ratios.
#include "bench/administrador_do_bench.h"
#include "tools/servico/administracao_falsa.h"
#include "ui/admin/admin_ui.h"
#include "ui/operacoes/faturas_admin_page.h"
#include "ui/operacoes/relatos_admin_page.h"
#include "ui/modulos_qml.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStringListModel>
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

// Waits for the window's next frame.
void proximoQuadro(QQuickWindow &janela) {
  bool quadro = false;
  const QMetaObject::Connection c = QObject::connect(&janela, &QQuickWindow::frameSwapped, [&] { quadro = true; });
  janela.update();
  esperar([&] { return quadro; });
  QObject::disconnect(c);
}

// The page in a window of its own, from its creation (which loads) to the
// first frame drawn once its rows are ready.
double quadroDaPagina(QQmlEngine &motor, const char *pagina, long &ganho) {
  const long antes = residenteKb();
  QElapsedTimer t;
  t.start();
  QQuickView vista(&motor, nullptr);
  vista.resize(1100, 800);
  vista.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Operacoes/") + QString::fromLatin1(pagina)));
  vista.show();
  QObject *vm = vista.rootObject() ? vista.rootObject()->property("estado").value<QObject *>() : nullptr;
  if (!vm) return -1;
  esperar([&] { return !vm->property("carregando").toBool(); });
  proximoQuadro(vista);
  ganho = residenteKb() - antes;
  return ms(t);
}

// The bare way: the same request decoded by nlohmann, one text per row in a
// list model, a ListView of plain texts, to its first frame.
double quadroNu(QQmlEngine &motor, const QString &base, const QString &chave, bool relatos, long &ganho) {
  const long antes = residenteKb();
  QElapsedTimer t;
  t.start();
  QStringList linhas;
  bool fim = false;
  auto ler = [&]() -> QCoro::Task<void> {
    QbSync cliente(base, chave);
    auto pedido = relatos ? cliente.relatos(QString()) : cliente.adminFaturas();
    const Json r = co_await pedido;
    // Every field a row shows or searches, joined into its one text.
    static const char *const deRelatos[] = {"id", "titulo", "descricao", "solicitante", "origem",
                                            "fluxo", "dossie", "prioridade", "status", "criado_em"};
    static const char *const deFaturas[] = {"id", "nome", "email", "plano_nome", "status"};
    for (const Json &o : r[relatos ? "relatos" : "data"]) {
      QString texto;
      if (relatos)
        for (const char *k : deRelatos) texto += QString::fromStdString(o.value(k, std::string())) + u' ';
      else
        for (const char *k : deFaturas) texto += QString::fromStdString(o.value(k, std::string())) + u' ';
      if (!relatos) texto += QString::number(o.value("valor_centavos", 0LL)) + u' ' +
                             QString::number(o.value("criado_em", 0LL));
      linhas << texto;
    }
    fim = true;
  };
  auto tarefa = ler();
  esperar([&] { return fim; });
  QStringListModel modelo(linhas);
  QQuickView vista(&motor, nullptr);
  QQmlComponent componente(&motor);
  componente.setData("import QtQuick\nListView { property var linhas; model: linhas; "
                     "delegate: Text { required property string display; text: display } }",
                     QUrl());
  QQuickItem *lista = qobject_cast<QQuickItem *>(componente.createWithInitialProperties(
      {{QStringLiteral("linhas"), QVariant::fromValue<QObject *>(&modelo)}}));
  if (!lista) return -1;
  vista.resize(1100, 800);
  lista->setParentItem(vista.contentItem());
  lista->setSize(QSizeF(1100, 800));
  vista.show();
  proximoQuadro(vista);
  ganho = residenteKb() - antes;
  const double r = ms(t);
  delete lista;
  return r;
}

} // namespace

int main(int argc, char **argv) {
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  QGuiApplication app(argc, argv);
  const int n = argc > 1 ? atoi(argv[1]) : 100000;
  AdministradorDoBench admin([&](ServicoDaConta &servico) { servico.administracao().volume = n; });
  const QString &base = admin.base;
  const QString &chave = admin.chave;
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
  // ---- first frames, in windows
  QQmlEngine motor;
  prepararMotorQml(motor);
  long gNuF = 0, gF = 0, gNuR = 0, gR = 0;
  const double qNuF = quadroNu(motor, base, chave, false, gNuF);
  const double qF = quadroDaPagina(motor, "FaturasAdminPage.qml", gF);
  const double qNuR = quadroNu(motor, base, chave, true, gNuR);
  const double qR = quadroDaPagina(motor, "RelatosAdminPage.qml", gR);
  std::printf("primeiro quadro das cobrancas: %.1f ms contra %.1f ms da ListView nua (razao %.2f, alvo <= 1.5); "
              "memoria %ld kB contra %ld kB\n", qF, qNuF, qF / qNuF, gF, gNuF);
  std::printf("primeiro quadro dos relatos: %.1f ms contra %.1f ms da ListView nua (razao %.2f, alvo <= 1.5); "
              "memoria %ld kB contra %ld kB\n", qR, qNuR, qR / qNuR, gR, gNuR);
  return 0;
}
