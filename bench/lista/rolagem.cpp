// The conversation list with 10,000 stored conversations in 200 folders,
// side by side with a bare Qt Quick window showing a ListView of 10,000
// plain text rows (the limit):
// - start to the first frame of the main window with the list's first page
//   (the real program against the bare window, each a new process);
// - scrolling the list through every row it shows, 60 px a frame: frame
//   times p50, p95 and worst, and the resident memory after it, each side in
//   a process of its own so neither counts the other's memory.
// Run by hand: ./build/bench/lista/bench_lista_rolagem
#include "bench/programa_real.h"
#include "bench/status_do_processo.h"
#include "core/shell/memoria_do_processo.h"
#include "ui/lista/lista_de_conversas.h"
#include "ui/modulos_qml.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kConversas = 10'000;
constexpr int kPastas = 200;
constexpr int kRodadas = 5;

struct Rolagem {
  double inicioMs = 0;
  double p50 = 0, p95 = 0, pior = 0;
  int quadros = 0;
  double mb = 0;
};

double percentil(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Creates the window from `qml`, waits for its first frame with rows, then
// scrolls the ListView named "listaDeConversas" from top to bottom, 60 px a
// frame, timing each frame.
Rolagem rolar(const QByteArray &qml, const std::function<void()> &antesDeRolar = {}) {
  Rolagem m;
  QElapsedTimer relogio;
  relogio.start();
  QQmlEngine motor;
  prepararMotorQml(motor);
  QQmlComponent c(&motor);
  c.setData(qml, QUrl(QStringLiteral("qrc:/bancada/Janela.qml")));
  std::unique_ptr<QQuickWindow> janela(qobject_cast<QQuickWindow *>(c.create()));
  if (!janela) {
    std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
    return m;
  }
  QQuickItem *lista = janela->findChild<QQuickItem *>(QStringLiteral("listaDeConversas"));
  janela->resize(300, 800);
  janela->show();
  bool pronto = false;
  QObject::connect(janela.get(), &QQuickWindow::frameSwapped, janela.get(), [&] {
    if (!pronto && lista && lista->property("count").toInt() > 0) {
      pronto = true;
      m.inicioMs = relogio.nsecsElapsed() / 1e6;
    }
  });
  while (!pronto && relogio.elapsed() < 60'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  if (!lista) return m;
  if (antesDeRolar) antesDeRolar();

  std::vector<double> tempos;
  QElapsedTimer quadro;
  bool fim = false;
  auto passo = [&] {
    const double altura = lista->property("contentHeight").toDouble() - lista->height();
    const double y = lista->property("contentY").toDouble();
    if (y >= altura - 1) {
      fim = true;
      return;
    }
    quadro.start();
    lista->setProperty("contentY", std::min(altura, y + 60));
  };
  QObject::connect(janela.get(), &QQuickWindow::frameSwapped, janela.get(), [&] {
    if (fim || !quadro.isValid()) return;
    tempos.push_back(quadro.nsecsElapsed() / 1e6);
    quadro.invalidate();
    QMetaObject::invokeMethod(janela.get(), passo, Qt::QueuedConnection);
  });
  passo();
  QElapsedTimer limite;
  limite.start();
  while (!fim && limite.elapsed() < 300'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  m.p50 = percentil(tempos, 0.5);
  m.p95 = percentil(tempos, 0.95);
  m.pior = tempos.empty() ? 0 : *std::max_element(tempos.begin(), tempos.end());
  m.quadros = int(tempos.size());
  m.mb = rssMb();
  return m;
}

// One side's scrolling, in this process: "limite" or "projeto" over the
// profile in `pasta`; prints its figures on one line for the caller.
int rolarUmLado(int argc, char **argv, const QString &lado, const QString &pasta) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The program's own allocator settings, made at its start.
  if (lado != QLatin1String("limite")) ajustarMemoriaDoProcesso();
  QGuiApplication app(argc, argv);
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  Rolagem m;
  if (lado == QLatin1String("limite")) {
    m = rolar(QByteArrayLiteral(
        "import QtQuick\nWindow { ListView { objectName: \"listaDeConversas\"; anchors.fill: parent; model: 10000\n"
        "delegate: Text { required property int index; width: ListView.view.width; height: 38\n"
        "text: \"Conversa \" + index + \" sobre o projeto\" } } }"));
  } else {
    Db db(pasta);
    Store store(pasta);
    QCoro::waitFor(store.init());
    ListaDeConversas lista(db, store);
    ListaDeConversas::instalar(&lista);
    // The first frame shows the first page, as at start; then every stored
    // conversation is loaded and the list scrolls through all of its rows
    // (each folder shows its first 20, as it does for a person).
    m = rolar(QByteArrayLiteral("import QtQuick\nimport Vexora.Lista\nWindow { ConversationDrawer { anchors.fill: parent } }"),
              [&] {
                for (int i = 0; i < kConversas / 50 - 1; ++i) lista.carregarMais();
                QElapsedTimer t;
                t.start();
                while ((lista.carregando() || lista.conversasCarregadas() < kConversas) && t.elapsed() < 60'000)
                  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
              });
    ListaDeConversas::instalar(nullptr);
    QCoro::waitFor(db.fechar());
  }
  std::printf("[medida] %.3f %.3f %.3f %.3f %d %.1f\n", m.inicioMs, m.p50, m.p95, m.pior, m.quadros, m.mb);
  return m.quadros > 0 ? 0 : 1;
}

std::optional<Rolagem> rolarEmOutroProcesso(const QString &lado, const QString &pasta) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--rolar"), lado, pasta});
  if (!p.waitForFinished(600'000)) return std::nullopt;
  for (const QByteArray &l : p.readAllStandardOutput().split('\n')) {
    if (!l.startsWith("[medida] ")) continue;
    Rolagem m;
    if (std::sscanf(l.constData(), "[medida] %lf %lf %lf %lf %d %lf", &m.inicioMs, &m.p50, &m.p95, &m.pior, &m.quadros,
                    &m.mb) == 6)
      return m;
  }
  return std::nullopt;
}

double mediana(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void linha(const char *rotulo, double projeto, double limite, double meta, const char *unidade) {
  std::printf("[bench] %s: projeto %.2f %s, limite %.2f %s, razão %.2fx", rotulo, projeto, unidade, limite, unidade,
              limite > 0 ? projeto / limite : 0.0);
  if (meta > 0) std::printf(" (meta até %.1fx) %s", meta, limite > 0 && projeto / limite <= meta ? "ok" : "ACIMA DA META");
  std::printf("\n");
}

} // namespace

int main(int argc, char **argv) {
  if (argc > 1 && qstrcmp(argv[1], programa_real::argumentoDaJanelaNua) == 0) return programa_real::janelaNua(argc, argv);
  if (argc > 3 && qstrcmp(argv[1], "--rolar") == 0)
    return rolarUmLado(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

  QCoreApplication app(argc, argv);
  QTemporaryDir raiz;
  programa_real::Bancada bancada(raiz.path());
  bancada.semear({kConversas, kPastas, 1});
  const QString perfil = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  bancada.ligarTela();

  // Start: alternating runs, so a busy moment of the machine hits both.
  std::vector<double> inicioProjeto, inicioLimite;
  for (int i = 0; i < kRodadas; ++i) {
    if (const auto m = bancada.medir(QStringLiteral(VEXORA_PROGRAMA), {}, QString::fromLatin1(programa_real::linhaDoPrograma)))
      inicioProjeto.push_back(m->segundos * 1e3);
    if (const auto m = bancada.medir(QCoreApplication::applicationFilePath(),
                                     {QString::fromLatin1(programa_real::argumentoDaJanelaNua)},
                                     QString::fromLatin1(programa_real::linhaDaJanelaNua)))
      inicioLimite.push_back(m->segundos * 1e3);
  }

  const auto limite = rolarEmOutroProcesso(QStringLiteral("limite"), perfil);
  const auto nossa = rolarEmOutroProcesso(QStringLiteral("projeto"), perfil);
  std::printf("[bench] lista: %d conversas em %d pastas; tela %s\n", kConversas, kPastas,
              bancada.display().isEmpty() ? "offscreen (sem Xvfb)" : qPrintable(bancada.display()));
  if (!inicioProjeto.empty() && !inicioLimite.empty())
    linha("início até o primeiro quadro da janela principal com a lista (mediana de 5)", mediana(inicioProjeto),
          mediana(inicioLimite), 2.0, "ms");
  else
    std::printf("[bench] início: um dos lados não desenhou\n");
  if (!limite || !nossa) {
    std::printf("[bench] rolagem: um dos lados não rolou\n");
    return 1;
  }
  std::printf("[bench] rolagem: %d quadros (limite %d), pior quadro %.2f ms (limite %.2f ms)\n", nossa->quadros,
              limite->quadros, nossa->pior, limite->pior);
  linha("lista sozinha: criação até o primeiro quadro com linhas", nossa->inicioMs, limite->inicioMs, 0, "ms");
  linha("quadro rolando p50", nossa->p50, limite->p50, 0, "ms");
  linha("quadro rolando p95 (meta 16 ms)", nossa->p95, limite->p95, 0, "ms");
  linha("memória residente depois de rolar, cada lado no seu processo", nossa->mb, limite->mb, 0, "MB");
  return 0;
}
