// The model sheet's filter over a provider of 20,000 models: one keystroke
// of the sheet (filtering and laying out its rows) beside a plain
// QString::contains over the same labels; and the same keystrokes with the
// rows in a ListView laid out after each, beside a bare ListView over a
// plain list model that is filtered and set afresh at each keystroke.
#include "bench/razoes.h"
#include "core/conversa/app_state.h"
#include "data/preferencias/cofre_seguro.h"
#include "ui/zade/folha_de_modelos.h"
#include "ui/zade/servicos_do_zade.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringListModel>
#include <QTemporaryDir>
#include <memory>

namespace {

constexpr int kModelos = 20000;
// Keystrokes that narrow and widen again, as a person types and erases.
const char *const kFiltros[] = {"m", "mo", "modelo-1", "modelo-19", "modelo-199", "modelo-19", "modelo-1", "mo"};
FolhaDeModelos *g_folha = nullptr;
QStringList g_rotulos;
QQuickItem *g_listaDaFolha = nullptr, *g_listaSimples = nullptr;
QStringListModel *g_simples = nullptr;

// The list's layout now, as the next frame would make it, and the rows it
// let go destroyed.
void assentar(QQuickItem *lista) {
  QMetaObject::invokeMethod(lista, "forceLayout");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_FolhaDeModelos(benchmark::State &state) {
  int i = 0;
  for (auto _ : state) {
    g_folha->definirFiltro(QString::fromLatin1(kFiltros[i++ % std::size(kFiltros)]));
    benchmark::DoNotOptimize(g_folha->rowCount());
  }
}

void BM_ContainsSimples(benchmark::State &state) {
  int i = 0;
  for (auto _ : state) {
    const QString f = QString::fromLatin1(kFiltros[i++ % std::size(kFiltros)]);
    int n = 0;
    for (const QString &r : g_rotulos) n += r.contains(f);
    benchmark::DoNotOptimize(n);
  }
}

// The view watches the model only here, so the keystroke above stays the
// model's own work.
void verNaLista(QQuickItem *lista, QObject *modelo) {
  lista->setProperty("model", QVariant::fromValue(modelo));
  assentar(lista);
}

void BM_FolhaNaLista(benchmark::State &state) {
  verNaLista(g_listaDaFolha, g_folha);
  int i = 0;
  for (auto _ : state) {
    g_folha->definirFiltro(QString::fromLatin1(kFiltros[i++ % std::size(kFiltros)]));
    assentar(g_listaDaFolha);
  }
  verNaLista(g_listaDaFolha, nullptr);
}

void BM_ListaSimples(benchmark::State &state) {
  verNaLista(g_listaSimples, g_simples);
  int i = 0;
  for (auto _ : state) {
    const QString f = QString::fromLatin1(kFiltros[i++ % std::size(kFiltros)]);
    QStringList r;
    for (const QString &x : g_rotulos)
      if (x.contains(f)) r << x;
    g_simples->setStringList(r);
    assentar(g_listaSimples);
  }
  verNaLista(g_listaSimples, nullptr);
}

} // namespace

BENCHMARK(BM_FolhaDeModelos)->Unit(benchmark::kMillisecond)->Iterations(64);
BENCHMARK(BM_ContainsSimples)->Unit(benchmark::kMillisecond)->Iterations(64);
BENCHMARK(BM_FolhaNaLista)->Unit(benchmark::kMillisecond)->Iterations(64);
BENCHMARK(BM_ListaSimples)->Unit(benchmark::kMillisecond)->Iterations(64);

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QTemporaryDir pasta;
  Store store(pasta.path(), std::make_shared<CofreEmMemoria>());
  Db db(pasta.path());
  AppState estado(store, db);
  ProviderProfile p;
  p.id = QStringLiteral("p1");
  p.name = QStringLiteral("Muitos");
  for (int i = 0; i < kModelos; ++i) p.models << QStringLiteral("modelo-%1").arg(i);
  p.model = p.models.first();
  estado.providers = {p};
  g_rotulos = p.models;
  ServicosDoZade::instance().ganchos.folhas.estado = [&estado] { return &estado; };
  FolhaDeModelos folha;
  folha.alternarSecao(QStringLiteral("p1"));
  folha.alternarFiltro();
  g_folha = &folha;
  // Each list in a window of its own, the rows as tall as the sheet's.
  QQmlEngine motor;
  const auto janelaCom = [&motor](const char *papel) {
    QQmlComponent c(&motor);
    c.setData(QByteArray("import QtQuick\nimport QtQuick.Window\nWindow { width: 480; height: 800; visible: true\n"
                         "  ListView { objectName: \"lista\"; anchors.fill: parent\n"
                         "    delegate: Text { required property var model; height: 44; text: model.") +
                  papel + "\n } } }",
              QUrl(QStringLiteral("qrc:/bancada/Lista.qml")));
    std::unique_ptr<QQuickWindow> j(qobject_cast<QQuickWindow *>(c.create()));
    if (!j) std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
    return j;
  };
  QStringListModel simples(g_rotulos);
  g_simples = &simples;
  const auto janelaDaFolha = janelaCom("titulo");
  const auto janelaSimples = janelaCom("display");
  if (!janelaDaFolha || !janelaSimples) return 1;
  g_listaDaFolha = janelaDaFolha->findChild<QQuickItem *>(QStringLiteral("lista"));
  g_listaSimples = janelaSimples->findChild<QQuickItem *>(QStringLiteral("lista"));
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("filtro de 20.000 modelos por tecla (limite = QString::contains)", "BM_FolhaDeModelos/iterations:64",
                "BM_ContainsSimples/iterations:64", 0);
  coletor.linha("a mesma tecla com a lista dos modelos na tela (limite = ListView sobre um modelo simples refeito)",
                "BM_FolhaNaLista/iterations:64", "BM_ListaSimples/iterations:64", 0);
  benchmark::Shutdown();
  return 0;
}
