#pragma once

// One session of a person with the shipped program: a run of the test
// program of its own that boots the program's composition in-process over a
// profile the parent test gives, and acts on the real root view by
// objectName. The parent runs its sessions one after another over one
// profile, with a private session bus and a Secret Service on it.
#include "app/aplicativo.h"
#include "core/conversa/app_state.h"
#include "core/conversa/motor_de_turno.h"
#include "data/base/json.h"
#include "data/base/pastas.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "ui/tela.h"
#include "ui/zade/zade_page.h"

#include <QAccessible>
#include <QDirIterator>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <iostream>

namespace pessoa {

using Json = nlohmann::ordered_json;

// Set in the sessions' environment only: a session run on its own skips.
inline const char *const variavelDoPerfil = "VEXORA_PESSOA_PERFIL";

// The program of one session, in the profile the parent test gives.
class Sessao : public ::testing::Test {
protected:
  void SetUp() override {
    perfil = qEnvironmentVariable(variavelDoPerfil);
    if (perfil.isEmpty()) GTEST_SKIP() << "a session of PessoaNoPrograma, run by it";
    Pastas::definir(pastasSob(perfil));
    // The what's-new pop-up would cover the screens a session acts on; only
    // the sessions about it keep its check.
    Aplicativo::configurar = [this](Aplicativo &a) {
      if (!comNovidades()) a.novidades.conferirNaAbertura = {};
    };
    // The services are the process's: the window stays until the process ends.
    aplicativo = new Aplicativo(QStringList{});
    aplicativo->aoFicarPronto = [this](Aplicativo &) { pronto = true; };
    aplicativo->iniciar();
    Aplicativo::configurar = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([this] { return pronto && aplicativo->janela(); }, 60000));
    janela = aplicativo->janela()->janela();
    ASSERT_TRUE(janela);
    tamanho(1280, 800);
  }
  virtual bool comNovidades() const { return false; }
  void TearDown() override {
    // Titles and summaries of the answers end before the process does.
    (void)QTest::qWaitFor([] { return MotorDeTurno::instance().acompanhamentosAndando() == 0; }, 20000);
  }

  void assentar() {
    for (int i = 0; i < 4; ++i) {
      QCoreApplication::processEvents();
      QTest::qWait(0);
    }
  }
  void tamanho(int l, int a) {
    janela->resize(l, a);
    janela->show();
    janela->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(janela));
    assentar();
  }
  void tema(bool escuro) {
    AppState::instance().themeMode = escuro ? ThemeMode::dark : ThemeMode::light;
    AppState::instance().notifyListeners();
    assentar();
  }
  // Every theme at both sizes, back to light at 1280 × 800.
  void fotos(const QString &nome) {
    for (const bool escuro : {false, true})
      for (const QSize t : {QSize(1280, 800), QSize(860, 700)}) {
        tema(escuro);
        tamanho(t.width(), t.height());
        tela::foto(janela, nome + (escuro ? QStringLiteral("_escuro_") : QStringLiteral("_claro_")) +
                               QString::number(t.width()) + QLatin1Char('x') + QString::number(t.height()));
      }
    tema(false);
    tamanho(1280, 800);
  }

  template <typename T = QQuickItem> T *item(const QString &nome) { return tela::achar<T>(janela, nome); }
  // The shown one, where a list keeps hidden rows of the same name.
  QQuickItem *visivel(const QString &nome) { return tela::itemVisivel(janela, nome); }
  bool aparece(const QString &nome, int ms = 10000) {
    return QTest::qWaitFor([&] { return tela::visivel(item(nome)); }, ms);
  }
  // A click in the middle of the control; one outside the window's view is
  // pressed as a screen reader presses it.
  void tocar(const QString &nome) {
    QQuickItem *i = item(nome);
    ASSERT_TRUE(tela::visivel(i)) << nome.toStdString();
    // A list laying out after a change (slower on a busy machine) moves and
    // remakes its rows: the click waits until the button stands still, found
    // again by name each frame, or it lands on a neighbour's button.
    const auto centro = [&i] { return i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint(); };
    QPoint meio = centro();
    for (int volta = 0; volta < 100; ++volta) {
      QSignalSpy quadro(janela, &QQuickWindow::frameSwapped);
      if (!quadro.wait(50)) break;  // nothing drawn, so nothing moved
      i = item(nome);
      ASSERT_TRUE(tela::visivel(i)) << nome.toStdString();
      const QPoint agora = centro();
      if (agora == meio) break;
      meio = agora;
    }
    if (QRect(QPoint(), janela->size()).contains(meio)) {
      QTest::mouseClick(janela, Qt::LeftButton, {}, meio);
    } else {
      QAccessibleInterface *a = QAccessible::queryAccessibleInterface(i);
      ASSERT_TRUE(a && a->actionInterface()) << nome.toStdString();
      a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    assentar();
  }
  // A popup opened from a row of the queue panel: the click can land while
  // the panel is still laying out its rows after a change, so a menu that
  // did not open is asked for once more through the button's press action.
  void abrir(const QString &botao, QObject *popup) {
    tocar(botao);
    if (QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 1500)) return;
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(botao));
    ASSERT_TRUE(a && a->actionInterface()) << botao.toStdString();
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 5000)) << botao.toStdString();
  }
  // A field the page scrolled away from (a message that came in keeps the
  // buttons in view) is scrolled back into its view first, as a person
  // scrolls up before clicking it. The page's own scroll runs from a timer
  // queued behind the message, so the field must stay in view across a turn
  // of the event loop.
  void rolarAte(QQuickItem *i) {
    QQuickItem *p = i->parentItem();
    while (p && !p->inherits("QQuickFlickable")) p = p->parentItem();
    if (!p) return;
    const bool visto = QTest::qWaitFor([&] {
      assentar();
      const QRectF r = i->mapRectToItem(p, QRectF(0, 0, i->width(), i->height()));
      const qreal y = p->property("contentY").toReal();
      qreal novo = y;
      if (r.top() < 0) novo = y + r.top();
      else if (r.bottom() > p->height()) novo = y + r.bottom() - p->height();
      if (novo == y) return true;
      p->setProperty("contentY", novo);
      return false;
    }, 5000);
    ASSERT_TRUE(visto);
  }
  // Into a field: click it, select what it holds, type over it (ASCII: one
  // key a character).
  void escrever(const QString &campo, const QString &texto) {
    QQuickItem *editavel = nullptr;
    tela::cadaObjeto(item(campo), [&](QObject *o) {
      if (!editavel && (o->inherits("QQuickTextInput") || o->inherits("QQuickTextEdit")))
        editavel = qobject_cast<QQuickItem *>(o);
    });
    ASSERT_TRUE(tela::visivel(editavel)) << campo.toStdString();
    rolarAte(editavel);
    QTest::mouseClick(janela, Qt::LeftButton, {},
                      editavel->mapToScene(QPointF(editavel->width() / 2, editavel->height() / 2)).toPoint());
    assentar();
    ASSERT_TRUE(editavel->hasActiveFocus()) << campo.toStdString();
    QTest::keyClick(janela, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : texto) QTest::keyClick(janela, c.toLatin1());
    assentar();
  }
  void enter() {
    QTest::keyClick(janela, Qt::Key_Return);
    assentar();
  }
  ZadePageState *pagina() {
    QQuickItem *p = item(QStringLiteral("ZadePage"));
    return p ? p->property("estado").value<ZadePageState *>() : nullptr;
  }
  // Some text item under the named one shows this text.
  bool mostra(const QString &onde, const QString &texto) {
    QQuickItem *raiz = item(onde);
    if (!tela::visivel(raiz)) return false;
    bool achou = false;
    tela::cadaObjeto(raiz, [&](QObject *o) {
      auto *i = qobject_cast<QQuickItem *>(o);
      if (!achou && i && i->isVisible() && i->property("text").toString().contains(texto)) achou = true;
    });
    return achou;
  }

  // The program's database file, read apart from the program.
  struct Linha {
    std::string id, role, status, texto;
  };
  std::vector<Linha> mensagens(const std::string &onde = "1") {
    std::vector<Linha> l;
    QDirIterator it(perfil, {QStringLiteral("velorin_qb.db")}, QDir::Files, QDirIterator::Subdirectories);
    if (!it.hasNext()) return l;
    SQLite::Database db(it.next().toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT id, role, status, content_json FROM messages WHERE " + onde +
                                " ORDER BY created_at, rowid");
    while (q.executeStep())
      l.push_back({q.getColumn(0).getString(), q.getColumn(1).getString(), q.getColumn(2).getString(),
                   q.getColumn(3).getString()});
    return l;
  }
  // The stored queue: the texts of the "queued" rows in sending order.
  QStringList filaGuardada() {
    QStringList t;
    for (const Linha &m : mensagens("status = 'queued'")) {
      const Json j = Json::parse(m.texto, nullptr, false);
      QString texto;
      if (j.is_array())
        for (const Json &p : j)
          if (p.value("type", "") == "text") texto += QString::fromStdString(p.value("text", ""));
      t << texto;
    }
    return t;
  }
  QString idNaFila(const QString &texto) {
    for (const Message &m : MotorDeTurno::instance().filaDe(pagina()->conversaId()))
      if (m.text() == texto) return m.id;
    return {};
  }

  QString perfil;
  Aplicativo *aplicativo = nullptr;
  QQuickWindow *janela = nullptr;
  bool pronto = false;
};

// The parent's side: a fresh profile, a session bus and a Secret Service of
// its own, and each session run as this program filtered to one test.
class Ambiente {
public:
  static bool disponivel() {
    return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty();
  }
  // False, with the reason in `falha`, when the bus or the vault did not start.
  bool iniciar() {
    if (!_raiz.isValid()) {
      falha = "sem pasta temporária";
      return false;
    }
    QDir r(_raiz.path());
    for (const char *d : {"perfil", "cofre/dados", "cofre/run"}) r.mkpath(QString::fromLatin1(d));
    QFile::setPermissions(r.filePath(QStringLiteral("cofre/run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    _env = QProcessEnvironment::systemEnvironment();
    _env.insert(QStringLiteral("HOME"), r.filePath(QStringLiteral("cofre")));
    _env.insert(QStringLiteral("XDG_DATA_HOME"), r.filePath(QStringLiteral("cofre/dados")));
    _env.insert(QStringLiteral("XDG_RUNTIME_DIR"), r.filePath(QStringLiteral("cofre/run")));
    _barramento.setProcessEnvironment(_env);
    _barramento.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address=1")});
    if (!_barramento.waitForStarted(5000) || !QTest::qWaitFor([&] { return _barramento.canReadLine(); }, 10000)) {
      falha = "o barramento não começou";
      return false;
    }
    _env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(_barramento.readLine()).trimmed());

    _cofre.setProcessEnvironment(_env);
    _cofre.setProcessChannelMode(QProcess::MergedChannels);
    _cofre.start(QStringLiteral("gnome-keyring-daemon"),
                 {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!_cofre.waitForStarted(5000)) {
      falha = "o cofre não começou";
      return false;
    }
    _cofre.write("senha-do-teste");
    _cofre.closeWriteChannel();
    const auto servicoPronto = [&] {
      QProcess q;
      q.setProcessEnvironment(_env);
      q.start(QStringLiteral("dbus-send"), {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                            QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                                            QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                                            QStringLiteral("string:org.freedesktop.secrets")});
      q.waitForFinished(5000);
      return q.readAllStandardOutput().contains("boolean true");
    };
    if (!QTest::qWaitFor(servicoPronto, 15000)) {
      falha = "o cofre não apareceu no barramento";
      return false;
    }
    _env.insert(QString::fromLatin1(variavelDoPerfil), perfil());
    _env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return true;
  }
  ~Ambiente() {
    for (QProcess *p : {&_cofre, &_barramento}) {
      p->kill();
      p->waitForFinished(3000);
    }
  }

  QString perfil() const { return QDir(_raiz.path()).filePath(QStringLiteral("perfil")); }
  // A variable of every session's environment.
  void definir(const QString &nome, const QString &valor) { _env.insert(nome, valor); }

  // Runs the one test `filtro` names in a process of its own; its output.
  QString sessao(const QString &filtro) {
    QProcess p;
    p.setProcessEnvironment(_env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filtro});
    const bool fim = p.waitForFinished(240000);
    const QString saida = QString::fromUtf8(p.readAll());
    EXPECT_TRUE(fim) << filtro.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << filtro.toStdString() << ":\n" << saida.right(6000).toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("[  PASSED  ] 1 test"))) << saida.right(3000).toStdString();
    return saida;
  }

  std::string falha;

private:
  QTemporaryDir _raiz;
  QProcessEnvironment _env;
  QProcess _barramento, _cofre;
};

} // namespace pessoa
