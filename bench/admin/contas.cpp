// The account list over 100,000 accounts served by the stand-in: the load
// from the request to the rows ready, against the same request decoded on
// a worker alone; the worst lateness of a 16 ms timer on the window's
// thread meanwhile; from the request to the first rows drawn, and the
// memory gained, against a bare TableView of the same rows (name, e-mail,
// model, tokens) decoded from the same bytes on a worker; one keystroke
// narrowing the rows against a bare loop of lower-case `contains`; the
// ranking against `std::stable_sort`. Prints the ratios.
#include "bench/medidas_de_tela.h"
#include "data/base/memoria_livre.h"
#include "bench/administrador_do_bench.h"
#include "core/conversa/app_state.h"
#include "tools/servico/administracao_falsa.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/admin/admin_page.h"
#include "ui/admin/admin_ui.h"
#include "ui/modulos_qml.h"

#include <QAbstractTableModel>
#include <QProcess>
#include <QQmlContext>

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

// The bare table: name, e-mail, model, tokens.
class TabelaNua : public QAbstractTableModel {
public:
  int rowCount(const QModelIndex & = {}) const override { return int(_linhas.size()); }
  int columnCount(const QModelIndex & = {}) const override { return 4; }
  QVariant data(const QModelIndex &i, int papel) const override {
    if (papel != Qt::DisplayRole || !i.isValid()) return {};
    return _linhas[size_t(i.row())][size_t(i.column())];
  }
  QHash<int, QByteArray> roleNames() const override { return {{Qt::DisplayRole, "display"}}; }
  void trocar(std::vector<std::array<QString, 4>> l) {
    beginResetModel();
    _linhas = std::move(l);
    endResetModel();
  }

private:
  std::vector<std::array<QString, 4>> _linhas;
};

} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  const int n = argc > 1 ? atoi(argv[1]) : 100000;
  AdministradorDoBench admin([&](ServicoDaConta &servico) {
    servico.administracao().gerarContas(n);
  });
  const QString &chave = admin.chave;
  const ProviderProfile &p = admin.perfil;

  QQmlEngine motor;
  prepararMotorQml(motor);
  TabelaNua tabela;
  motor.rootContext()->setContextProperty(QStringLiteral("tabelaNua"), &tabela);
  // One side from the request to its first rows drawn: milliseconds, and
  // the resident memory it keeps (the allocator's free pages handed back
  // before each reading).
  const auto desenhar = [&](bool nua) -> std::pair<double, long> {
    devolverMemoriaLivre();
    const long antes = residenteKb();
    double ms = 0;
    if (nua) {
      auto encher = [&]() -> QCoro::Task<void> {
        QbSync cliente(p.baseUrl, chave);
        auto pedido = cliente.adminContas(QString());
        const Json r = co_await pedido;
        std::vector<std::array<QString, 4>> l;
        l.reserve(r["data"].size());
        for (const Json &o : r["data"])
          l.push_back({json::str(o, "nome"), json::str(o, "email"), json::str(o, "modelo_principal"),
                       QString::number(json::comoInteiro(o.value("tokens_30_dias", Json())).value_or(0))});
        tabela.trocar(std::move(l));
      };
      auto cheia = encher();
      ms = bancada::primeiroQuadro(motor, R"(import QtQuick
Window { width: 1100; height: 800
  TableView { anchors.fill: parent; model: tabelaNua
    delegate: Item { id: celula; required property string display; implicitWidth: 260; implicitHeight: 56
      Text { objectName: "celula-nua"; text: celula.display } } } })", QStringLiteral("celula-nua"));
    } else {
      ms = bancada::primeiroQuadro(motor, R"(import QtQuick
import Vexora.Admin
Window { width: 1100; height: 800; AdminPage { anchors.fill: parent } })", QStringLiteral("admin-conta-0"));
    }
    devolverMemoriaLivre();
    return {ms, residenteKb() - antes};
  };
  if (argc > 2) {
    // A run for one side's memory alone.
    std::printf("%ld\n", desenhar(qstrcmp(argv[2], "nua") == 0).second);
    return 0;
  }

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
  devolverMemoriaLivre();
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

  // From the request to the first rows drawn: a bare TableView, then ours.
  // Each side's memory is read in a run of this program of its own: in one
  // process the other side's freed pages and arenas blur it.
  const auto memoriaDe = [&](const char *lado) -> long {
    QProcess filho;
    filho.start(QCoreApplication::applicationFilePath(), {QString::number(n), QString::fromLatin1(lado)});
    if (!filho.waitForFinished(300000)) return 0;
    return filho.readAllStandardOutput().trimmed().toLong();
  };
  const long ganhoDaNua = memoriaDe("nua"), ganhoDaNossa = memoriaDe("nossa");
  const double msTabelaNua = desenhar(true).first, msPagina = desenhar(false).first;

  std::printf("contas: %zu (nua %zu), linhas visiveis %d, achadas %zu\n", estado.contas().size(), linhasNuas,
              estado.nVisiveis(), achadas);
  std::printf("carga: %.1f ms contra %.1f ms da leitura nua (razao %.2f, alvo <= 1.5)\n", msNossa, msNua,
              msNossa / msNua);
  std::printf("memoria residente ganha na carga: %ld kB\n", ganho);
  std::printf("ate as primeiras linhas desenhadas: %.1f ms contra %.1f ms da TableView nua (razao %.2f, alvo <= 1.5)\n",
              msPagina, msTabelaNua, msPagina / msTabelaNua);
  std::printf("memoria ganha ate elas: %ld kB contra %ld kB da TableView nua (razao %.2f, alvo <= 1.5)\n", ganhoDaNossa,
              ganhoDaNua, ganhoDaNua > 0 ? double(ganhoDaNossa) / double(ganhoDaNua) : 0.0);
  std::printf("pior atraso de um timer de 16 ms: %lld ms (alvo < 50)\n", static_cast<long long>(pior));
  std::printf("tecla: %.1f ms contra %.1f ms do laco nu (razao %.2f, alvo <= 2)\n", msBusca, msLaco, msBusca / msLaco);
  std::printf("ranking: %.1f ms contra %.1f ms do stable_sort (razao %.2f)\n", msRanking, msSort, msRanking / msSort);
  return 0;
}
