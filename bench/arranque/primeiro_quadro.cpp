// Start to first frame of the root view with a profile of 10,000
// conversations in 200 folders and 100,000 messages, side by side with a
// bare Qt Quick window's first frame; resident memory of both at that frame.
#include "bench/razoes.h"
#include "data/banco/db.h"
#include "data/base/json.h"
#include "data/preferencias/store.h"

#include <QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int nConversas = 10000;
constexpr int nPastas = 200;
constexpr int nPorConversa = 10;

std::unique_ptr<QTemporaryDir> raiz;
QString display;
std::unique_ptr<QProcess> xvfb;

// What one run saw: time to its first frame line and resident memory then.
struct Medida {
  double segundos = 0;
  double rssMb = 0;
};
std::map<std::string, std::vector<double>> memorias;

QString pasta(const char *nome) { return QDir(raiz->path()).filePath(QString::fromLatin1(nome)); }

double rssMb(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray &l : f.readAll().split('\n'))
    if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// Starts `programa`, waits for `linha` on its error output, measures, ends it.
std::optional<Medida> medir(const QString &programa, const QStringList &args, const QString &linha) {
  static int rodada = 0;
  const QString run = pasta("run") + QString::number(++rodada);
  QDir().mkpath(run);
  QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (display.isEmpty()) {
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  } else {
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  }
  env.insert(QStringLiteral("HOME"), pasta("home"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), pasta("dados"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), pasta("config"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + pasta("sem-barramento"));
  p.setProcessEnvironment(env);
  p.setProgram(programa);
  p.setArguments(args);
  QElapsedTimer relogio;
  relogio.start();
  p.start();
  if (!p.waitForStarted(10000)) return std::nullopt;
  QByteArray saida;
  std::optional<Medida> m;
  while (relogio.elapsed() < 60000 && p.state() == QProcess::Running) {
    p.waitForReadyRead(100);
    saida += p.readAllStandardError();
    if (saida.contains(linha.toUtf8())) {
      m = Medida{relogio.nsecsElapsed() / 1e9, rssMb(p.processId())};
      break;
    }
  }
  p.terminate();
  if (!p.waitForFinished(5000)) {
    p.kill();
    p.waitForFinished(3000);
  }
  if (!m) std::fprintf(stderr, "%s não chegou a \"%s\":\n%s\n", qPrintable(programa), qPrintable(linha), saida.constData());
  return m;
}

void rodar(benchmark::State &st, const char *lado, const QString &programa, const QStringList &args, const QString &linha) {
  for (auto _ : st) {
    const auto m = medir(programa, args, linha);
    if (!m) {
      st.SkipWithError("o programa não desenhou");
      return;
    }
    st.SetIterationTime(m->segundos);
    memorias[lado].push_back(m->rssMb);
  }
}

void BM_PrimeiroQuadro_Programa(benchmark::State &st) {
  rodar(st, "projeto", QStringLiteral(VEXORA_PROGRAMA), {}, QStringLiteral("[arranque] raiz desenhada"));
}
void BM_PrimeiroQuadro_JanelaNua(benchmark::State &st) {
  rodar(st, "limite", QCoreApplication::applicationFilePath(), {QStringLiteral("--janela-nua")},
        QStringLiteral("[nua] quadro"));
}
BENCHMARK(BM_PrimeiroQuadro_Programa)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PrimeiroQuadro_JanelaNua)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The limit: a window of the program's size showing a ListView of 10,000
// plain text rows.
int janelaNua(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  QQmlApplicationEngine engine;
  engine.loadData(R"(import QtQuick
Window {
  width: 1280; height: 800; visible: true; color: "#f7f7f8"
  ListView {
    anchors.fill: parent
    model: 10000
    delegate: Text { required property int index; text: "Conversa " + index; height: 32 }
  }
})");
  auto *w = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
  if (!w) return 1;
  QObject::connect(w, &QQuickWindow::frameSwapped, &app, [] {
    static bool uma = false;
    if (uma) return;
    uma = true;
    std::fprintf(stderr, "[nua] quadro\n");
    std::fflush(stderr);
  }, Qt::QueuedConnection);
  return app.exec();
}

// The profile the program opens: the database and the preference that skips
// the welcome screen, in the folders the program reads.
void semearPerfil() {
  QCoreApplication::setOrganizationName(QStringLiteral("Vexora"));
  QCoreApplication::setApplicationName(QStringLiteral("VexoraZade"));
  qputenv("XDG_DATA_HOME", pasta("dados").toUtf8());
  qputenv("XDG_CONFIG_HOME", pasta("config").toUtf8());
  qputenv("HOME", pasta("home").toUtf8());
  for (const char *d : {"home", "dados", "config"}) QDir().mkpath(pasta(d));
  const QString suporte = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QDir().mkpath(suporte);
  {
    Db db(suporte);
    QCoro::waitFor([](Db &d) -> QCoro::Task<void> { co_await d.db(); }(db));
    QCoro::waitFor(db.fechar());
  }
  SQLite::Database c(QDir(suporte).filePath(Db::nomeDoArquivo).toStdString(), SQLite::OPEN_READWRITE);
  c.exec("PRAGMA synchronous = OFF");
  SQLite::Transaction t(c);
  SQLite::Statement conv(c, "INSERT INTO conversations (id, title, projeto, created_at, updated_at, pinned) "
                            "VALUES (?, ?, ?, ?, ?, ?)");
  SQLite::Statement msg(c, "INSERT INTO messages (id, conversation_id, role, content_json, created_at, "
                           "updated_at) VALUES (?, ?, ?, ?, ?, ?)");
  const qint64 agora = QDateTime::currentMSecsSinceEpoch();
  for (int i = 0; i < nConversas; ++i) {
    const std::string id = "c" + std::to_string(i);
    const qint64 quando = agora - qint64(i) * 3600000;
    conv.bind(1, id);
    conv.bind(2, "Conversa " + std::to_string(i));
    conv.bind(3, "pasta-" + std::to_string(i % nPastas));
    conv.bind(4, int64_t(quando));
    conv.bind(5, int64_t(quando));
    conv.bind(6, i % 500 == 0 ? 1 : 0);
    conv.exec();
    conv.reset();
    for (int j = 0; j < nPorConversa; ++j) {
      msg.bind(1, id + "-" + std::to_string(j));
      msg.bind(2, id);
      msg.bind(3, j % 2 ? "assistant" : "user");
      Json partes = Json::array();
      partes.push_back(Json{{"type", "text"}, {"text", "Mensagem " + std::to_string(j) + " " + std::string(100, 'x')}});
      msg.bind(4, json::texto(partes));
      msg.bind(5, int64_t(quando + j));
      msg.bind(6, int64_t(quando + j));
      msg.exec();
      msg.reset();
    }
  }
  t.commit();
  c.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  Store store(suporte);
  QCoro::waitFor(store.init());
  QCoro::waitFor(store.gravar(QStringLiteral("pula_boasvindas"), true));
  QCoro::waitFor(store.gravado());
}

void iniciarTela() {
  xvfb = std::make_unique<QProcess>();
  xvfb->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                       QStringLiteral("0"), QStringLiteral("1400x1000x24"), QStringLiteral("-nolisten"),
                                       QStringLiteral("tcp")});
  if (!xvfb->waitForStarted(5000)) return;
  QElapsedTimer t;
  t.start();
  while (!xvfb->canReadLine() && t.elapsed() < 10000) xvfb->waitForReadyRead(100);
  if (xvfb->canReadLine()) display = QStringLiteral(":") + QString::fromLatin1(xvfb->readLine()).trimmed();
}

double media(const std::vector<double> &v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0 : s / v.size();
}

} // namespace

int main(int argc, char **argv) {
  if (argc > 1 && qstrcmp(argv[1], "--janela-nua") == 0) return janelaNua(argc, argv);
  QCoreApplication app(argc, argv);
  raiz = std::make_unique<QTemporaryDir>();
  semearPerfil();
  iniciarTela();
  std::printf("[bench] tela: %s\n", display.isEmpty() ? "offscreen (sem Xvfb)" : qPrintable(display));
  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("primeiro quadro da raiz (10.000 conversas, 100.000 mensagens)",
                "BM_PrimeiroQuadro_Programa/iterations:5/manual_time",
                "BM_PrimeiroQuadro_JanelaNua/iterations:5/manual_time", 2.0);
  const auto p = memorias.find("projeto");
  const auto l = memorias.find("limite");
  if (p != memorias.end() && l != memorias.end()) {
    const double d = media(p->second) - media(l->second);
    std::printf("[bench] memória residente no primeiro quadro: projeto %.1f MB, limite %.1f MB, diferença %.1f MB "
                "(meta até 30 MB) %s\n",
                media(p->second), media(l->second), d, d <= 30 ? "ok" : "ACIMA DA META");
  }
  benchmark::Shutdown();
  if (xvfb) {
    xvfb->kill();
    xvfb->waitForFinished(3000);
  }
  return 0;
}
