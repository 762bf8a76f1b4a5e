#pragma once

// Start of the real program against a bare Qt Quick window, each as a new
// process on one virtual display: the profile they open, the display, and
// the time from the process's start to a line it prints at its first frame,
// with its resident memory at that moment.
#include "bench/status_do_processo.h"
#include "data/banco/db.h"
#include "data/base/json.h"
#include "data/preferencias/store.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdio>
#include <optional>
#include <string>

namespace programa_real {

// What the program prints once its root view is drawn with the list's first
// page, and what the bare window prints at its first frame.
inline const char *const linhaDoPrograma = "[arranque] raiz desenhada";
inline const char *const linhaDaJanelaNua = "[nua] quadro";
inline const char *const argumentoDaJanelaNua = "--janela-nua";

struct Perfil {
  int conversas = 10000;
  int pastas = 200;
  int mensagensPorConversa = 10;
};

struct Medida {
  double segundos = 0;
  double rssMb = 0;
  // The process's own part of it, without the pages of mapped files (the
  // program's and the libraries' code among them).
  double anonimaMb = 0;
};

// The limit: a window of the program's size showing a ListView of 10,000
// plain text rows; prints its line at its first frame. Its own main().
inline int janelaNua(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  QQmlApplicationEngine engine;
  engine.loadData(R"(import QtQuick
Window {
  width: 1280; height: 860; visible: true; color: "#f7f8fb"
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
    std::fprintf(stderr, "%s\n", linhaDaJanelaNua);
    std::fflush(stderr);
  }, Qt::QueuedConnection);
  return app.exec();
}

// A profile in its own folders (home, data, config) and an Xvfb display;
// both go away with the object.
class Bancada {
public:
  explicit Bancada(QString raiz) : _raiz(std::move(raiz)) {
    for (const char *d : {"home", "dados", "config"}) QDir().mkpath(pasta(d));
  }
  ~Bancada() {
    if (_xvfb.state() != QProcess::NotRunning) {
      _xvfb.kill();
      _xvfb.waitForFinished(3000);
    }
  }

  QString pasta(const char *nome) const { return QDir(_raiz).filePath(QString::fromLatin1(nome)); }
  const QString &display() const { return _display; }

  // The database the program opens, with the conversations spread over the
  // folders, and the preference that skips the welcome screen. Seeding is
  // done here, before any measure starts.
  void semear(const Perfil &perfil) {
    QCoreApplication::setOrganizationName(QStringLiteral("Vexora"));
    QCoreApplication::setApplicationName(QStringLiteral("VexoraZade"));
    qputenv("XDG_DATA_HOME", pasta("dados").toUtf8());
    qputenv("XDG_CONFIG_HOME", pasta("config").toUtf8());
    qputenv("HOME", pasta("home").toUtf8());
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
    for (int i = 0; i < perfil.conversas; ++i) {
      const std::string id = "c" + std::to_string(i);
      const qint64 quando = agora - qint64(i) * 3600000;
      conv.bind(1, id);
      conv.bind(2, "Conversa " + std::to_string(i) + " sobre o projeto");
      conv.bind(3, "Pasta " + std::to_string(i % perfil.pastas));
      conv.bind(4, int64_t(quando));
      conv.bind(5, int64_t(quando));
      conv.bind(6, i % 500 == 0 ? 1 : 0);
      conv.exec();
      conv.reset();
      for (int j = 0; j < perfil.mensagensPorConversa; ++j) {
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

  // An Xvfb of its own; without one the programs draw offscreen.
  void ligarTela() {
    _xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                         QStringLiteral("0"), QStringLiteral("1400x1000x24"),
                                         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!_xvfb.waitForStarted(5000)) return;
    QElapsedTimer t;
    t.start();
    while (!_xvfb.canReadLine() && t.elapsed() < 10000) _xvfb.waitForReadyRead(100);
    if (_xvfb.canReadLine()) _display = QStringLiteral(":") + QString::fromLatin1(_xvfb.readLine()).trimmed();
  }

  // Starts `programa`, waits for `linha` on its error output, reads its
  // resident memory, ends it. Nothing when it never printed the line.
  std::optional<Medida> medir(const QString &programa, const QStringList &args, const QString &linha) {
    const QString run = pasta("run") + QString::number(++_rodada);
    QDir().mkpath(run);
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (_display.isEmpty()) {
      env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
      env.insert(QStringLiteral("DISPLAY"), _display);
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
    // The line comes on the error output: the wait must be on that channel,
    // or it sleeps out its whole time while the line is already there.
    p.setReadChannel(QProcess::StandardError);
    while (relogio.elapsed() < 60000 && p.state() == QProcess::Running) {
      p.waitForReadyRead(100);
      saida += p.readAllStandardError();
      if (saida.contains(linha.toUtf8())) {
        m = Medida{relogio.nsecsElapsed() / 1e9, rssMb(p.processId()), anonimaMb(p.processId())};
        break;
      }
    }
    p.terminate();
    if (!p.waitForFinished(5000)) {
      p.kill();
      p.waitForFinished(3000);
    }
    if (!m)
      std::fprintf(stderr, "%s não chegou a \"%s\":\n%s\n", qPrintable(programa), qPrintable(linha), saida.constData());
    return m;
  }

private:
  QString _raiz;
  QString _display;
  QProcess _xvfb;
  int _rodada = 0;
};

} // namespace programa_real
