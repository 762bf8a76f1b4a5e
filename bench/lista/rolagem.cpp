// The conversation list with 10,000 stored conversations in 200 folders:
// the time from creating the window to its first frame with rows, and the
// frame times while the list scrolls through every row it shows, with the
// resident memory after each; side by side with a bare Qt Quick window
// showing a ListView of 10,000 plain text rows (the limit).
// Run by hand: ./build/bench/lista/bench_lista_rolagem
#include "data/banco/db.h"
#include "data/preferencias/store.h"
#include "ui/lista/lista_de_conversas.h"
#include "ui/modulos_qml.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <algorithm>
#include <functional>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kConversas = 10'000;
constexpr int kPastas = 200;

template <typename T> T esperar(QCoro::Task<T> &&t) { return QCoro::waitFor(std::move(t)); }
inline void esperar(QCoro::Task<void> &&t) { QCoro::waitFor(std::move(t)); }
template <typename A> QCoro::Task<void> aguardar(A a) { co_await a; }

std::string u8(const QString &s) { return QFile::encodeName(s).toStdString(); }

double residenteMb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray &l : f.readAll().split('\n'))
    if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

void semear(const QString &pasta) {
  {
    Db db(pasta);
    esperar(aguardar(db.db()));
    esperar(db.fechar());
  }
  SQLite::Database c(u8(QDir(pasta).filePath(QStringLiteral("velorin_qb.db"))), SQLite::OPEN_READWRITE);
  c.exec("PRAGMA journal_mode = WAL");
  SQLite::Transaction t(c);
  SQLite::Statement conv(c, "INSERT INTO conversations (id, title, conta, projeto, created_at, updated_at, pinned) "
                            "VALUES (?, ?, '', ?, ?, ?, ?)");
  SQLite::Statement msg(c, "INSERT INTO messages (id, conversation_id, role, content_json, created_at, "
                           "updated_at) VALUES (?, ?, 'user', '[{\"type\":\"text\",\"text\":\"oi\"}]', ?, ?)");
  const qint64 agora = QDateTime::currentMSecsSinceEpoch();
  for (int i = 0; i < kConversas; ++i) {
    const std::string id = "c" + std::to_string(i);
    conv.bind(1, id);
    conv.bind(2, "Conversa " + std::to_string(i) + " sobre o projeto");
    conv.bind(3, "Pasta " + std::to_string(i % kPastas));
    conv.bind(4, int64_t(agora - i * 60'000LL));
    conv.bind(5, int64_t(agora - i * 60'000LL));
    conv.bind(6, i % 1000 == 0 ? 1 : 0);
    conv.exec();
    conv.reset();
    msg.bind(1, id + "-0");
    msg.bind(2, id);
    msg.bind(3, int64_t(agora - i * 60'000LL));
    msg.bind(4, int64_t(agora - i * 60'000LL));
    msg.exec();
    msg.reset();
  }
  t.commit();
}

struct Medida {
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
Medida medir(const QByteArray &qml, const std::function<void()> &antesDeRolar = {}) {
  Medida m;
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
  m.mb = residenteMb();
  return m;
}

void linha(const char *rotulo, double projeto, double limite, double meta, const char *unidade) {
  std::printf("[bench] %s: projeto %.2f %s, limite %.2f %s, razão %.2fx", rotulo, projeto, unidade, limite, unidade,
              limite > 0 ? projeto / limite : 0.0);
  if (meta > 0) std::printf(" (meta até %.1fx)", meta);
  std::printf("\n");
}

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  QTemporaryDir pasta;
  semear(pasta.path());

  // The limit first: its memory is the smaller one.
  const Medida limite = medir(QByteArrayLiteral(
      "import QtQuick\nWindow { ListView { objectName: \"listaDeConversas\"; anchors.fill: parent; model: 10000\n"
      "delegate: Text { required property int index; width: ListView.view.width; height: 38\n"
      "text: \"Conversa \" + index + \" sobre o projeto\" } } }"));

  Db db(pasta.path());
  Store store(pasta.path());
  esperar(store.init());
  ListaDeConversas lista(db, store);
  ListaDeConversas::instalar(&lista);
  // The first frame shows the first page, as at start; then every stored
  // conversation is loaded and the list scrolls through all of its rows
  // (each folder shows its first 20, as it does for a person).
  const Medida nossa = medir(
      QByteArrayLiteral("import QtQuick\nimport Vexora.Lista\nWindow { ConversationDrawer { anchors.fill: parent } }"),
      [&] {
        for (int i = 0; i < kConversas / 50 - 1; ++i) lista.carregarMais();
        QElapsedTimer t;
        t.start();
        while ((lista.carregando() || lista.conversasCarregadas() < kConversas) && t.elapsed() < 60'000)
          QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
      });
  ListaDeConversas::instalar(nullptr);

  std::printf("[bench] lista: %d conversas em %d pastas; %d quadros rolando (limite %d), pior quadro %.2f ms "
              "(limite %.2f ms)\n",
              kConversas, kPastas, nossa.quadros, limite.quadros, nossa.pior, limite.pior);
  linha("início até o primeiro quadro", nossa.inicioMs, limite.inicioMs, 2.0, "ms");
  linha("quadro rolando p50", nossa.p50, limite.p50, 0, "ms");
  linha("quadro rolando p95 (meta 16 ms)", nossa.p95, limite.p95, 0, "ms");
  linha("memória residente", nossa.mb, limite.mb, 0, "MB");
  esperar(db.fechar());
  return 0;
}
