// The service panel over the stand-in: the "tarefas" section with 100,000
// tasks and the runtime's "Capacidades" view with 100,000 entries, each
// from the request to the first frame of its rows and the resident memory
// gained, against a bare ListView of the same rows decoded by nlohmann
// from the same bytes; one search keystroke against a bare loop of
// lower-case `contains` over the same joined texts. Prints the ratios.
#include "bench/administrador_do_bench.h"
#include "core/conversa/app_state.h"
#include "tools/servico/painel_falso.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/admin/admin_ui.h"
#include "ui/modulos_qml.h"
#include "ui/operacoes/painel_admin_page.h"
#include "ui/operacoes/regras_do_painel.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QThread>
#include <cstdio>
#include <malloc.h>

namespace {

// Freed memory goes back first: a measure after another does not reuse
// the heap the one before left.
long residenteKb() {
  malloc_trim(0);
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> p = f.readAll().split(' ');
  return p.size() > 1 ? p[1].toLong() * 4 : 0;
}

void esperar(const std::function<bool()> &pronto) {
  while (!pronto()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Waits for the window's next frame.
void umQuadro(QQuickView &v) {
  bool feito = false;
  auto c = QObject::connect(&v, &QQuickWindow::frameSwapped, [&] { feito = true; });
  v.update();
  esperar([&] { return feito; });
  QObject::disconnect(c);
}

// The bare rows: two texts each.
class LinhasNuas : public QAbstractListModel {
public:
  std::vector<std::pair<QString, QString>> linhas;
  int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(linhas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override {
    const auto &l = linhas[size_t(i.row())];
    return papel == Qt::UserRole + 1 ? l.first : l.second;
  }
  QHash<int, QByteArray> roleNames() const override { return {{Qt::UserRole + 1, "a"}, {Qt::UserRole + 2, "b"}}; }
};

const char *kListaNua = R"(import QtQuick
ListView {
    width: 1080; height: 800
    model: linhasNuas
    delegate: Item {
        required property string a
        required property string b
        width: 1080; height: 54
        Text { text: parent.a; font.pixelSize: 13; font.weight: Font.DemiBold; y: 8 }
        Text { text: parent.b; font.pixelSize: 11; y: 28 }
    }
})";

struct Medida {
  double ms = 0;
  long kb = 0;
};

// The bare way: the same request, decoded by nlohmann, rows of two texts
// in a ListView, to its first frame.
Medida nua(const QString &base, const QString &chave, const QString &secao, const std::function<void(const Json &, LinhasNuas &)> &ler) {
  const long antes = residenteKb();
  QElapsedTimer t;
  t.start();
  auto *m = new LinhasNuas;
  bool fim = false;
  auto pedir = [&]() -> QCoro::Task<void> {
    QbSync cliente(base, chave);
    auto pedido = cliente.painel(secao);
    const Json r = co_await pedido;
    ler(r, *m);
    fim = true;
  };
  auto tarefa = pedir();
  esperar([&] { return fim; });
  QQuickView v;
  v.rootContext()->setContextProperty(QStringLiteral("linhasNuas"), m);
  v.resize(1080, 800);
  v.setSource(QUrl(QStringLiteral("data:text/plain,") + QString::fromUtf8(QUrl::toPercentEncoding(QString::fromUtf8(kListaNua)))));
  v.show();
  umQuadro(v);
  Medida r{t.nsecsElapsed() / 1e6, residenteKb() - antes};
  v.setSource({});
  delete m;
  return r;
}

} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  const int n = argc > 1 ? atoi(argv[1]) : 100000;
  AdministradorDoBench admin([&](ServicoDaConta &servico) {
    servico.painel().gerarTarefas(n);
    servico.painel().gerarCapacidades(n);
  });
  const QString &chave = admin.chave;
  const QString &base = admin.base;

  const Medida tarefasNua = nua(base, chave, QStringLiteral("tarefas"), [](const Json &r, LinhasNuas &m) {
    for (const Json &b : r["bugs"])
      m.linhas.emplace_back(QString::fromStdString(b.value("title", std::string())),
                            QString::fromStdString(b.value("from", std::string())));
  });
  const Medida capacidadesNua = nua(base, chave, QStringLiteral("runtime"), [](const Json &r, LinhasNuas &m) {
    for (auto it = r["capacidades"].begin(); it != r["capacidades"].end(); ++it)
      m.linhas.emplace_back(QString::fromStdString(it.key()), QString::fromStdString(it->dump()));
  });

  auto nossa = [&](const QString &secao, const QString &visao, PainelAdminPageState **vm, QQuickView &v) {
    const long antes = residenteKb();
    QElapsedTimer t;
    t.start();
    prepararMotorQml(*v.engine());
    v.setInitialProperties({{QStringLiteral("secao"), secao}, {QStringLiteral("titulo"), secao}});
    v.resize(1080, 800);
    v.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Operacoes/PainelAdminPage.qml")));
    v.show();
    *vm = v.rootObject()->findChild<PainelAdminPageState *>();
    if (!visao.isEmpty()) (*vm)->setVisaoRuntime(visao);
    esperar([&] { return !(*vm)->carregando(); });
    umQuadro(v);
    return Medida{t.nsecsElapsed() / 1e6, residenteKb() - antes};
  };
  PainelAdminPageState *vm = nullptr;
  auto *vTarefas = new QQuickView;
  const Medida tarefas = nossa(QStringLiteral("tarefas"), {}, &vm, *vTarefas);

  // One keystroke, against a bare loop over the same joined texts.
  std::vector<QString> textos;
  for (const Json &b : vm->dados()["bugs"]) textos.push_back(QString::fromUtf8(painel::textoDeBusca(b)));
  QElapsedTimer t;
  t.start();
  vm->setBusca(QStringLiteral("9"));
  const double msTecla = t.nsecsElapsed() / 1e6;
  t.restart();
  size_t achadas = 0;
  const QString q = QStringLiteral("9");
  for (const QString &x : textos) achadas += x.toLower().contains(q) ? 1 : 0;
  const double msLaco = t.nsecsElapsed() / 1e6;
  const int visiveis = vm->visiveisDaBase();
  delete vTarefas;

  auto *vRuntime = new QQuickView;
  const Medida capacidades = nossa(QStringLiteral("runtime"), QStringLiteral("capacidades"), &vm, *vRuntime);
  const int linhasRuntime = vm->linhas()->rowCount();
  delete vRuntime;

  std::printf("tarefas: %d, visiveis apos a tecla %d (laco nu %zu); capacidades: %d linhas\n", n + 3, visiveis, achadas,
              linhasRuntime);
  std::printf("tarefas, primeiro quadro: %.1f ms contra %.1f ms da lista nua (razao %.2f, alvo <= 1.5)\n", tarefas.ms,
              tarefasNua.ms, tarefas.ms / tarefasNua.ms);
  std::printf("tarefas, memoria ganha: %ld kB contra %ld kB (razao %.2f, alvo <= 1.5)\n", tarefas.kb, tarefasNua.kb,
              double(tarefas.kb) / double(std::max(1L, tarefasNua.kb)));
  std::printf("tecla: %.1f ms contra %.1f ms do laco nu (razao %.2f, alvo <= 2)\n", msTecla, msLaco, msTecla / msLaco);
  std::printf("capacidades, primeiro quadro: %.1f ms contra %.1f ms da lista nua (razao %.2f)\n", capacidades.ms,
              capacidadesNua.ms, capacidades.ms / capacidadesNua.ms);
  std::printf("capacidades, memoria ganha: %ld kB contra %ld kB (razao %.2f)\n", capacidades.kb, capacidadesNua.kb,
              double(capacidades.kb) / double(std::max(1L, capacidadesNua.kb)));
  return 0;
}
