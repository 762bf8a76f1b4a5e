// The account record over the stand-in: the history tab over 100,000 events
// of one account against a bare TableView fed the same 12 rows by a plain
// QNetworkAccessManager GET of the same address (first page shown, each page
// turn, resident memory after 500 turns against after the first); then the
// "Uso" tab built from a detail with a 365-day series and 1,000 models per
// list against a bare ListView of the same rows. Prints the ratios.
#include "bench/administrador_do_bench.h"
#include "tools/servico/administracao_falsa.h"
#include "ui/admin/admin_account_sheet.h"
#include "ui/admin/admin_ui.h"
#include "ui/modulos_qml.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The second field of statm is the resident size in pages, counted here as 4 kB each: 25000 pages
// give 100000 kB. Gives 0 when the file can't be opened.
long residenteKb() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> p = f.readAll().split(' ');
  return p.size() > 1 ? p[1].toLong() * 4 : 0;
}

// Turns the event loop in slices of up to 5 ms until the condition holds or the time is up. The
// last call to pronto counts a condition that came true in the final slice; false means the time
// ran out.
bool esperar(const std::function<bool()> &pronto, int ms = 60000) {
  QElapsedTimer t;
  t.start();
  while (!pronto() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return pronto();
}

// Works on its own copy, so the caller's samples keep their order. An even count gives the upper
// of the two middle values: 1, 2, 3, 4 gives 3. No samples give 0.
double mediana(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The bare table's rows.
class Tabela : public QAbstractTableModel {
public:
  std::vector<std::array<QString, 3>> linhas;
  int rowCount(const QModelIndex & = {}) const override { return int(linhas.size()); }
  int columnCount(const QModelIndex & = {}) const override { return 3; }
  QVariant data(const QModelIndex &i, int papel) const override {
    if (papel != Qt::DisplayRole || !i.isValid()) return {};
    return linhas[size_t(i.row())][size_t(i.column())];
  }
  QHash<int, QByteArray> roleNames() const override { return {{Qt::DisplayRole, "display"}}; }
  // The swap happens between the two reset calls, so the view drops its old indexes and reads the
  // new row count afterwards.
  void trocar(std::vector<std::array<QString, 3>> l) {
    beginResetModel();
    linhas = std::move(l);
    endResetModel();
  }
};

// Waits for the next frame the window shows.
bool proximoQuadro(QQuickWindow *j) {
  bool visto = false;
  const auto c = QObject::connect(j, &QQuickWindow::frameSwapped, j, [&] { visto = true; });
  // An idle window draws nothing by itself; without this request the wait could run its full 10
  // seconds.
  j->requestUpdate();
  const bool ok = esperar([&] { return visto; }, 10000);
  // The connected lambda holds a reference to the local flag, so it has to be cut before this
  // function returns.
  QObject::disconnect(c);
  return ok;
}

// Builds a window from QML text and gives the caller its ownership. When the text doesn't yield a
// window, the QML errors go to stderr and the result is null.
std::unique_ptr<QQuickWindow> janela(QQmlEngine &motor, const QByteArray &qml) {
  QQmlComponent c(&motor);
  c.setData(qml, QUrl(QStringLiteral("qrc:/bancada/Ficha.qml")));
  std::unique_ptr<QQuickWindow> j(qobject_cast<QQuickWindow *>(c.create()));
  if (!j) std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
  return j;
}

} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  const int eventos = argc > 1 ? atoi(argv[1]) : 100000;
  const int voltas = argc > 2 ? atoi(argv[2]) : 500;
  // Seeds three accounts and puts the whole history on g1, the account both sides read below.
  AdministradorDoBench admin([&](ServicoDaConta &servico) {
    servico.administracao().gerarContas(3);
    servico.administracao().gerarHistorico(QStringLiteral("g1"), eventos);
  });
  const QString &base = admin.base;
  const QString &chave = admin.chave;

  QQmlEngine motor;
  prepararMotorQml(motor);

  // ---- the bare table
  Tabela tabela;
  // Set before the window is created, so that the name already resolves when its bindings are
  // first evaluated.
  motor.rootContext()->setContextProperty(QStringLiteral("tabelaNua"), &tabela);
  QNetworkAccessManager rede;
  QElapsedTimer t;
  // Started before the window exists: the first page's time covers compiling the QML, creating the
  // window, the request and the frame, as it does for our side.
  t.start();
  auto nua = janela(motor, "import QtQuick\nWindow { width: 800; height: 900; visible: true\n"
                           "TableView { anchors.fill: parent; model: tabelaNua\n"
                           "delegate: Text { required property string display; text: display; width: 260; height: 60 } } }");
  // One full page turn of the bare side: request, decoding on this thread, model reset and the
  // next frame. It returns only after that frame or a timeout, so the caller can time the call as
  // a whole.
  const auto paginaNua = [&](int pagina) {
    QNetworkRequest r(QUrl(base + QStringLiteral("/qb/admin/users/g1/historico?pagina=%1&limite=12").arg(pagina)));
    r.setRawHeader("Authorization", "Bearer " + chave.toUtf8());
    QNetworkReply *resposta = rede.get(r);
    esperar([&] { return resposta->isFinished(); });
    const QJsonArray data = QJsonDocument::fromJson(resposta->readAll()).object().value(QStringLiteral("data")).toArray();
    resposta->deleteLater();
    std::vector<std::array<QString, 3>> l;
    for (const QJsonValue &v : data) {
      const QJsonObject o = v.toObject();
      l.push_back({o.value(QStringLiteral("titulo")).toString(), o.value(QStringLiteral("estado")).toString(),
                   o.value(QStringLiteral("ator")).toString()});
    }
    tabela.trocar(std::move(l));
    proximoQuadro(nua.get());
  };
  paginaNua(1);
  const double msPrimeiraNua = t.nsecsElapsed() / 1e6;
  std::vector<double> voltasNuas;
  // At most 100 turns are sampled, starting at page 2 because page 1 is timed apart: 500 turns
  // asked for read pages 2 to 101, and 50 read pages 2 to 51.
  for (int i = 2; i <= std::min(voltas, 100) + 1; ++i) {
    t.restart();
    paginaNua(i);
    voltasNuas.push_back(t.nsecsElapsed() / 1e6);
  }
  // Closed before our side starts, so that its rendering doesn't share the thread with the next
  // measurements.
  nua.reset();

  // ---- ours
  t.restart();
  auto nossa = janela(motor, "import QtQuick\nimport Vexora.Admin\nWindow { width: 800; height: 900; visible: true\n"
                             "AbaPaginadaAdmin { anchors.fill: parent; tipo: \"historico\"; contaId: \"g1\" } }");
  // The tab's state object is looked up inside the window, so the loop below can turn pages
  // directly and watch its loading flag.
  AbaDaFichaAdmin *aba = nossa ? nossa->findChild<AbaDaFichaAdmin *>() : nullptr;
  if (!aba) return 1;
  esperar([&] { return !aba->carregando(); });
  proximoQuadro(nossa.get());
  const double msPrimeira = t.nsecsElapsed() / 1e6;
  // Read once the first page is drawn, so the window, the engine and the first rows are in the
  // baseline and the later difference shows only what the turns add.
  const long depoisDaPrimeira = residenteKb();
  std::vector<double> voltasNossas, aplicadas;
  // Each turn gives two readings from the same start: one when loading ends and one after the next
  // frame. Their difference is the cost of drawing.
  for (int i = 0; i < voltas; ++i) {
    t.restart();
    aba->proxima();
    esperar([&] { return !aba->carregando(); });
    aplicadas.push_back(t.nsecsElapsed() / 1e6);
    proximoQuadro(nossa.get());
    voltasNossas.push_back(t.nsecsElapsed() / 1e6);
  }
  const long depoisDasVoltas = residenteKb();
  std::printf("historico: %d eventos, pagina %d apos %d voltas (%s)\n", eventos, aba->pagina(), voltas,
              qPrintable(aba->paginador()));
  nossa.reset();

  // ---- the "Uso" tab from a large detail
  Json serie = Json::array(), modelos = Json::array(), respostas = Json::array();
  // The product comes before the remainder, so totals climb by 37 a day and wrap below 9000: day
  // 243 gives 8991 and day 244 gives 28.
  for (int i = 0; i < 365; ++i) serie.push_back({{"dia", "2026-01-" + std::to_string(i)}, {"total", i * 37 % 9000}});
  for (int i = 0; i < 1000; ++i) {
    modelos.push_back({{"modelo", "modelo-" + std::to_string(i)}, {"total", 1000 - i}});
    respostas.push_back({{"modelo", "modelo-" + std::to_string(i)}, {"respostas", 1000 - i}});
  }
  FichaContaAdminState ficha;
  // Opened before the clock restarts: the time below covers creating the window, reading uso and
  // drawing the list, not this call.
  ficha.abrir(Json{{"id", "g1"}, {"nome", "Pessoa"}, {"tokens", {{"serie", serie}, {"modelos", modelos}}}, {"modelos", respostas}});
  motor.rootContext()->setContextProperty(QStringLiteral("fichaGrande"), &ficha);
  t.restart();
  auto folha = janela(motor, "import QtQuick\nimport Vexora.Admin\nWindow { width: 800; height: 900; visible: true\n"
                             "ListaDaFicha { anchors.fill: parent; itens: fichaGrande.uso } }");
  proximoQuadro(folha.get());
  const double msFolha = t.nsecsElapsed() / 1e6;
  folha.reset();
  QStringList linhas;
  // As many rows as the detail has entries: 365 days and two lists of 1000 models, 2365 in all.
  for (int i = 0; i < 365 + 2000; ++i) linhas << QStringLiteral("linha %1").arg(i);
  motor.rootContext()->setContextProperty(QStringLiteral("linhasNuas"), linhas);
  t.restart();
  auto lista = janela(motor, "import QtQuick\nWindow { width: 800; height: 900; visible: true\n"
                             "ListView { anchors.fill: parent; model: linhasNuas\n"
                             "delegate: Text { required property string modelData; text: modelData; height: 24 } } }");
  proximoQuadro(lista.get());
  const double msLista = t.nsecsElapsed() / 1e6;
  lista.reset();

  const double mNossa = mediana(voltasNossas), mNua = mediana(voltasNuas);
  std::printf("primeira pagina: %.1f ms contra %.1f ms da TableView nua (razao %.2f, alvo <= 1.5)\n", msPrimeira,
              msPrimeiraNua, msPrimeira / msPrimeiraNua);
  std::printf("virada de pagina (mediana): %.1f ms contra %.1f ms (razao %.2f, alvo <= 1.5)\n", mNossa, mNua,
              mNossa / mNua);
  std::printf("  dos quais a resposta aplicada: %.1f ms (mediana)\n", mediana(aplicadas));
  std::printf("memoria residente apos %d voltas: %+ld kB sobre a da primeira pagina (alvo < 5120)\n", voltas,
              depoisDasVoltas - depoisDaPrimeira);
  std::printf("aba Uso com 365 dias e 1.000 modelos por lista: %.1f ms contra %.1f ms da ListView nua (razao %.2f)\n",
              msFolha, msLista, msFolha / msLista);
  return 0;
}
