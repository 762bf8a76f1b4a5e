#pragma once
// The shipped program run under a private virtual display, with its own
// folders, session bus, accessibility bus and credential vault, for the
// tests that drive it from outside as a person and a screen reader do.

#include "support/pastas_de_teste.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// One Xvfb for the whole program, on a display number it picks itself.
class TelaVirtual {
public:
  static TelaVirtual &instance() {
    static TelaVirtual t;
    return t;
  }
  QString display;
  ~TelaVirtual() {
    _x.kill();
    _x.waitForFinished(3000);
  }

private:
  TelaVirtual() {
    // -noreset: without it the server resets as its last client goes, and
    // a program started at that moment cannot connect.
    _x.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                      QStringLiteral("0"), QStringLiteral("1400x1000x24"),
                                      QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!_x.waitForStarted(5000)) return;
    if (QTest::qWaitFor([this] { return _x.canReadLine(); }, 10000))
      display = QStringLiteral(":") + QString::fromLatin1(_x.readLine()).trimmed();
  }
  QProcess _x;
};

// A run of the real program in its own folders.
class Programa {
public:
  Programa(const QString &raiz, const QString &binario) {
    _p.setProgram(binario);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), TelaVirtual::instance().display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), raiz + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), raiz + QStringLiteral("/dados"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), raiz + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), raiz + QStringLiteral("/run"));
    env.insert(QStringLiteral("TMPDIR"), raiz + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + raiz +
                                                               QStringLiteral("/sem-barramento"));
    _p.setProcessEnvironment(env);
    QObject::connect(&_p, &QProcess::readyReadStandardError, [this] { saida += QString::fromUtf8(_p.readAllStandardError()); });
  }
  ~Programa() {
    if (_p.state() != QProcess::NotRunning) {
      _p.kill();
      _p.waitForFinished(3000);
    }
  }
  void iniciar(const QStringList &args = {}) {
    _p.setArguments(args);
    _p.start();
  }
  bool esperar(const QString &texto, int ms = 20000) {
    return QTest::qWaitFor([&] { return saida.contains(texto); }, ms);
  }
  // The same, written after the first `desde` characters of the output.
  bool esperarDepois(qsizetype desde, const QString &texto, int ms = 20000) {
    return QTest::qWaitFor([&] { return saida.indexOf(texto, desde) >= 0; }, ms);
  }
  // The word after `prefixo` once its line is whole: the program's error
  // output arrives in pieces, the prefix before the rest.
  QString esperarPalavra(const QString &prefixo, int ms = 20000) {
    const QRegularExpression linha(QRegularExpression::escape(prefixo) + QStringLiteral(R"((\S+)\r?\n)"));
    QString palavra;
    static_cast<void>(QTest::qWaitFor([&] { return !(palavra = linha.match(saida).captured(1)).isEmpty(); }, ms));
    return palavra;
  }
  QProcess &processo() { return _p; }
  // One variable of the program's environment, before it starts.
  void definir(const QString &nome, const QString &valor) {
    QProcessEnvironment env = _p.processEnvironment();
    env.insert(nome, valor);
    _p.setProcessEnvironment(env);
  }
  QString saida;

private:
  QProcess _p;
};

class ProgramaReal : public ::testing::Test {
protected:
  void SetUp() override {
    if (TelaVirtual::instance().display.isEmpty()) GTEST_SKIP() << "sem Xvfb";
    ASSERT_TRUE(raiz.isValid());
    for (const char *d : {"home", "dados", "config", "run", "tmp"}) QDir(raiz.path()).mkpath(QString::fromLatin1(d));
    QFile::setPermissions(raiz.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QString achar(const QString &nome) {
    QDirIterator it(raiz.path(), {nome}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
  }
  QString lerLog() {
    QFile f(achar(QStringLiteral("vexora.jsonl")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  QTemporaryDir raiz;
};

inline bool vivo(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray s = stat.readAll();
  const qsizetype fim = s.lastIndexOf(')');
  return fim > 0 && s.size() > fim + 2 && s[fim + 2] != 'Z';
}

// A private session bus of its own.
class Barramento {
public:
  Barramento() {
    // A service the bus starts on demand (the accessibility bus's launcher
    // when asked before ours owns its name) runs in the daemon's
    // environment: without a runtime folder of its own it puts its socket in
    // the user's cache folder, where every other test's bus replaces it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (_run.isValid()) env.insert(QStringLiteral("XDG_RUNTIME_DIR"), _run.path());
    env.remove(QStringLiteral("DISPLAY"));
    _d.setProcessEnvironment(env);
    _d.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                             QStringLiteral("--print-address=1")});
    if (_d.waitForStarted(5000) && QTest::qWaitFor([this] { return _d.canReadLine(); }, 10000))
      endereco = QString::fromUtf8(_d.readLine()).trimmed();
  }
  ~Barramento() {
    _d.kill();
    _d.waitForFinished(3000);
  }
  // What `gdbus call` prints for one call on this bus, or empty.
  QString chamar(const QString &destino, const QString &caminho, const QString &metodo, const QStringList &args) {
    return chamarEm(endereco, destino, caminho, metodo, args);
  }
  // The same on the bus at `endereco`.
  static QString chamarEm(const QString &endereco, const QString &destino, const QString &caminho,
                          const QString &metodo, const QStringList &args) {
    QProcess g;
    g.start(QStringLiteral("gdbus"), QStringList{QStringLiteral("call"), QStringLiteral("--address"), endereco,
                                                 QStringLiteral("--dest"), destino, QStringLiteral("--object-path"),
                                                 caminho, QStringLiteral("--method"), metodo, QStringLiteral("--")} +
                                        args);
    if (!g.waitForFinished(10000) || g.exitCode() != 0) return {};
    return QString::fromUtf8(g.readAllStandardOutput());
  }
  QString endereco;

private:
  QTemporaryDir _run;
  QProcess _d;
};

// The virtual display as it is now, saved beside the test under `nome`;
// a null image when the capture failed.
inline QImage capturarTela(const QString &nome) {
  const QString foto = aoLadoDoTeste(VEXORA_PASTA_DE_BUILD) + QLatin1Char('/') + nome;
  QProcess captura;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), TelaVirtual::instance().display);
  captura.setProcessEnvironment(env);
  captura.start(aoLadoDoTeste(VEXORA_CAPTURA), {foto});
  if (!captura.waitForFinished(20000) || captura.exitCode() != 0) return {};
  return QImage(foto);
}

// A private session bus with the accessibility bus on it, as a desktop's
// session has, for the program and a reader client.
class BarramentoAcessivel {
public:
  // `pastaPropria`: for several buses on one display (several programs side
  // by side). The launcher puts its socket in the runtime folder (else one
  // per user, the next launcher's over it) and names it on the display's
  // root window (one for the whole display): with this, in the folder
  // given, and found through the session bus alone.
  explicit BarramentoAcessivel(const QString &pastaPropria = {}) {
    if (sessao.endereco.isEmpty()) return;
    env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessao.endereco);
    env.insert(QStringLiteral("DISPLAY"), TelaVirtual::instance().display);
    // The launcher's socket in a folder of this bus: in the shared cache
    // folder it is named by the display alone, and another run's bus on the
    // same display number unlinks it as it ends.
    QProcessEnvironment doLancador = env;
    if (!pastaPropria.isEmpty()) {
      QDir().mkpath(pastaPropria);
      QFile::setPermissions(pastaPropria, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      doLancador.insert(QStringLiteral("XDG_RUNTIME_DIR"), pastaPropria);
      // A second bus on the same display: without the display its launcher
      // leaves the display's bus property to the first one's.
      doLancador.remove(QStringLiteral("DISPLAY"));
    } else if (_pasta.isValid()) {
      env.insert(QStringLiteral("XDG_RUNTIME_DIR"), _pasta.path());
      doLancador = env;
    }
    _lancador.setProcessEnvironment(doLancador);
    _lancador.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
    if (!_lancador.waitForStarted(5000)) return;
    // The program registers with the bus's registry once, at its start: on a
    // busy machine both must be up first, or it goes unread for its whole run.
    const QRegularExpression entreAspas(QStringLiteral("'([^']+)'"));
    // Asked before the launcher owns its name, the bus would start another.
    if (!QTest::qWaitFor([&] {
          return sessao
              .chamar(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                      QStringLiteral("org.freedesktop.DBus.NameHasOwner"), {QStringLiteral("org.a11y.Bus")})
              .contains(QStringLiteral("true"));
        }, 30000))
      return;
    QString endereco;
    if (!QTest::qWaitFor([&] {
          endereco = entreAspas
                         .match(sessao.chamar(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                              QStringLiteral("org.a11y.Bus.GetAddress"), {}))
                         .captured(1);
          return !endereco.isEmpty();
        }, 30000))
      return;
    pronto = QTest::qWaitFor([&] {
      return !Barramento::chamarEm(endereco, QStringLiteral("org.a11y.atspi.Registry"),
                                   QStringLiteral("/org/a11y/atspi/accessible/root"),
                                   QStringLiteral("org.freedesktop.DBus.Peer.Ping"), {})
                  .isEmpty();
    }, 30000);
  }
  ~BarramentoAcessivel() {
    _cofre.kill();
    _cofre.waitForFinished(3000);
    // Asked to end, the launcher takes its bus daemon with it; killed, it
    // leaves the daemon running.
    _lancador.terminate();
    if (!_lancador.waitForFinished(3000)) {
      _lancador.kill();
      _lancador.waitForFinished(3000);
    }
  }
  // The desktop's credential vault (a Secret Service) on the same bus, its
  // files under `pasta`; whether it answers there.
  bool abrirCofre(const QString &pasta) {
    QDir r(pasta);
    for (const char *d : {"dados", "run"}) r.mkpath(QString::fromLatin1(d));
    QFile::setPermissions(r.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment e = env;
    e.insert(QStringLiteral("HOME"), pasta);
    e.insert(QStringLiteral("XDG_DATA_HOME"), r.filePath(QStringLiteral("dados")));
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), r.filePath(QStringLiteral("run")));
    _cofre.setProcessEnvironment(e);
    _cofre.setProcessChannelMode(QProcess::MergedChannels);
    _cofre.start(QStringLiteral("gnome-keyring-daemon"),
                 {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!_cofre.waitForStarted(5000)) return false;
    _cofre.write("senha-do-teste");
    _cofre.closeWriteChannel();
    return QTest::qWaitFor([&] {
      return sessao.chamar(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                           QStringLiteral("org.freedesktop.DBus.NameHasOwner"), {QStringLiteral("org.freedesktop.secrets")})
          .contains(QStringLiteral("true"));
    }, 15000);
  }
  static bool existe() {
    return QFile::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")) &&
           QFile::exists(QStringLiteral("/usr/lib/python3/dist-packages/pyatspi"));
  }
  // The program, seen by the bus.
  void ligar(Programa &p) {
    QProcessEnvironment e = p.processo().processEnvironment();
    e.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessao.endereco);
    e.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    p.processo().setProcessEnvironment(e);
  }
  // Runs a reader script to its end, this process's event loop turning
  // meanwhile (the model stand-in lives in it); its output, merged.
  QString rodarScript(const QString &script, const QStringList &args, int ms = 60000) {
    QProcess leitor;
    leitor.setProcessEnvironment(env);
    leitor.setProcessChannelMode(QProcess::MergedChannels);
    QString saida;
    QObject::connect(&leitor, &QProcess::readyRead, [&] { saida += QString::fromUtf8(leitor.readAll()); });
    leitor.start(QStringLiteral("/usr/bin/python3"), QStringList{script} + args);
    if (!QTest::qWaitFor([&] { return leitor.state() == QProcess::NotRunning; }, ms)) {
      leitor.kill();
      leitor.waitForFinished(3000);
      saida += QStringLiteral("\n(o leitor passou do tempo)");
    }
    saida += QString::fromUtf8(leitor.readAll());
    return saida;
  }
  Barramento sessao;
  QProcessEnvironment env;
  bool pronto = false;

private:
  QTemporaryDir _pasta;
  QProcess _lancador, _cofre;
};

// The shipped program on a private accessibility bus, drawn, and a reader
// script run over it to its end; the script's output.
inline QString leitorNoPrograma(const QString &pasta, const QString &script, int ms = 60000) {
  BarramentoAcessivel a11y;
  if (!a11y.pronto) return QStringLiteral("(sem barramento de acessibilidade)");
  Programa p(pasta, aoLadoDoTeste(VEXORA_PROGRAMA));
  a11y.ligar(p);
  p.iniciar();
  if (!p.esperar(QStringLiteral("[arranque] raiz desenhada"))) return QStringLiteral("(programa não desenhou)\n") + p.saida;
  return a11y.rodarScript(script, {}, ms);
}
