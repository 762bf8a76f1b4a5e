// A person's first sessions with the shipped program. The test case at the
// bottom starts a private session bus with a Secret Service on it, then runs
// this program twice over one fresh profile: the first session goes from the
// welcome screen through the provider picker and the provider page to a
// streamed answer and a send queue; the second one, a restart, finds the
// conversation and the key again. Each session boots the program's own
// composition in its process and acts on the real root view by objectName.
#include "app/aplicativo.h"
#include "core/conversa/app_state.h"
#include "core/conversa/motor_de_turno.h"
#include "data/base/pastas.h"
#include "support/rodar.h"
#include "tools/modelos/servidor_de_modelos.h"
#include "ui/tela.h"
#include "ui/zade/zade_page.h"

#include <QAccessible>
#include <QDirIterator>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using modelos::Json;

const QString chaveDigitada = QStringLiteral("sk-pessoa-7f3a9c");
const QString respostaPadrao = QStringLiteral("Olá! Como posso ajudar você hoje? 🙂");

// The program of one session, in the profile the parent test gives.
class Sessao : public ::testing::Test {
protected:
  void SetUp() override {
    perfil = qEnvironmentVariable("VEXORA_PESSOA_PERFIL");
    if (perfil.isEmpty()) GTEST_SKIP() << "a session of PessoaNoPrograma, run by it";
    QDir r(perfil);
    Pastas p;
    for (const char *n : {"suporte", "tmp", "home"}) r.mkpath(QString::fromLatin1(n));
    p.suporte = r.filePath(QStringLiteral("suporte"));
    p.temporaria = r.filePath(QStringLiteral("tmp"));
    p.home = r.filePath(QStringLiteral("home"));
    Pastas::definir(p);
    // The services are the process's: the window stays until the process ends.
    aplicativo = new Aplicativo(QStringList{});
    aplicativo->aoFicarPronto = [this](Aplicativo &) { pronto = true; };
    aplicativo->iniciar();
    ASSERT_TRUE(QTest::qWaitFor([this] { return pronto && aplicativo->janela(); }, 60000));
    janela = aplicativo->janela()->janela();
    ASSERT_TRUE(janela);
    tamanho(1280, 800);
  }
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
  bool aparece(const QString &nome, int ms = 10000) {
    return QTest::qWaitFor([&] { return tela::visivel(item(nome)); }, ms);
  }
  // A click in the middle of the control; one outside the window's view is
  // pressed as a screen reader presses it.
  void tocar(const QString &nome) {
    QQuickItem *i = item(nome);
    ASSERT_TRUE(tela::visivel(i)) << nome.toStdString();
    const QPoint meio = i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint();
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
  // Into a field: click it, select what it holds, type over it (ASCII: one
  // key a character).
  void escrever(const QString &campo, const QString &texto) {
    QQuickItem *editavel = nullptr;
    tela::cadaObjeto(item(campo), [&](QObject *o) {
      if (!editavel && (o->inherits("QQuickTextInput") || o->inherits("QQuickTextEdit")))
        editavel = qobject_cast<QQuickItem *>(o);
    });
    ASSERT_TRUE(tela::visivel(editavel)) << campo.toStdString();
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

Json pedaco(const char *texto) {
  return Json{{"id", "x"}, {"object", "chat.completion.chunk"}, {"model", "m1"},
              {"choices", Json::array({Json{{"index", 0}, {"delta", Json{{"content", texto}}}, {"finish_reason", nullptr}}})}};
}

} // namespace

// First start on a fresh profile: welcome screen, provider picker, provider
// page over the loopback model stand-in, one answered message, then six
// messages during a held answer and the queue panel's controls.
TEST_F(Sessao, PrimeiraVez) {
  modelos::ServidorDeModelos modelo;
  ASSERT_TRUE(modelo.iniciar());
  modelo.definirModelos(Json::array({Json{{"id", "m1"}}, Json{{"id", "m2"}}}));
  modelo.definirPadrao(QStringLiteral("chat"), modelos::ServidorDeModelos::fixture(QStringLiteral("texto_simples")));

  ASSERT_TRUE(aparece(QStringLiteral("OnboardingPage")));
  fotos(QStringLiteral("boas_vindas"));

  // "Tenho a chave de outro provedor" opens the picker; its custom preset
  // opens the provider page.
  tocar(QStringLiteral("tenhoAChave"));
  auto *seletor = item<QObject>(QStringLiteral("SeletorDeProvedor"));
  ASSERT_TRUE(seletor);
  ASSERT_TRUE(QTest::qWaitFor([&] { return seletor->property("opened").toBool(); }, 5000));
  tela::foto(janela, QStringLiteral("seletor_de_provedor_claro_1280x800"));
  ASSERT_TRUE(aparece(QStringLiteral("preset-custom")));
  tocar(QStringLiteral("preset-custom"));
  ASSERT_TRUE(aparece(QStringLiteral("ProviderPage")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !seletor->property("visible").toBool(); }, 5000));

  // A wrong key, then a server that is not there: the page says why, and
  // nothing is stored.
  escrever(QStringLiteral("campoNome"), QStringLiteral("Servidor da sala"));
  escrever(QStringLiteral("campoUrlBase"), modelo.urlV1());
  escrever(QStringLiteral("campoChave"), QStringLiteral("sk-errada"));
  modelo.enfileirar(QStringLiteral("modelos"), modelos::Roteiro::json(401, Json{{"error", {{"message", "Invalid API key"}}}}));
  tocar(QStringLiteral("testarProvedor"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return mostra(QStringLiteral("mensagemDoProvedor"), QStringLiteral("Chave rejeitada (HTTP 401)")); }, 15000));
  escrever(QStringLiteral("campoUrlBase"), QStringLiteral("http://127.0.0.1:1/v1"));
  tocar(QStringLiteral("testarProvedor"));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return tela::visivel(item(QStringLiteral("mensagemDoProvedor"))) &&
           !mostra(QStringLiteral("mensagemDoProvedor"), QStringLiteral("Chave rejeitada")) &&
           item(QStringLiteral("testarProvedor"))->isEnabled();
  }, 15000));
  EXPECT_FALSE(mostra(QStringLiteral("mensagemDoProvedor"), QStringLiteral("sk-errada")));
  EXPECT_TRUE(AppState::instance().providers.isEmpty());

  escrever(QStringLiteral("campoUrlBase"), modelo.urlV1());
  escrever(QStringLiteral("campoChave"), chaveDigitada);
  tocar(QStringLiteral("testarProvedor"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return mostra(QStringLiteral("mensagemDoProvedor"), QStringLiteral("2 modelo(s) disponíveis.")); }, 15000));
  EXPECT_EQ(modelo.ultimo().cabecalho("Authorization"), QByteArray("Bearer ") + chaveDigitada.toUtf8());
  fotos(QStringLiteral("provedor"));
  tocar(QStringLiteral("salvarProvedor"));
  ASSERT_TRUE(aparece(QStringLiteral("ZadePage"), 15000));
  ASSERT_EQ(AppState::instance().providers.size(), 1);
  const ProviderProfile perfilSalvo = AppState::instance().providers.first();
  EXPECT_EQ(perfilSalvo.name, QStringLiteral("Servidor da sala"));
  EXPECT_EQ(perfilSalvo.model, QStringLiteral("m1"));

  // A first conversation asks how it will be used.
  if (tela::visivel(item(QStringLiteral("escolha-conversar")))) tocar(QStringLiteral("escolha-conversar"));
  ASSERT_TRUE(aparece(QStringLiteral("campoDoCompositor")));
  fotos(QStringLiteral("vazio"));

  escrever(QStringLiteral("campoDoCompositor"), QStringLiteral("Oi, tudo bem?"));
  enter();
  ASSERT_TRUE(QTest::qWaitFor([&] { return mostra(QStringLiteral("listaDeMensagens"), QStringLiteral("Como posso ajudar")); }, 15000));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const auto l = mensagens("role = 'assistant'");
    return l.size() == 1 && l[0].status == "completed";
  }, 15000));
  {
    const auto l = mensagens();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].role, "user");
    EXPECT_NE(l[0].texto.find("Oi, tudo bem?"), std::string::npos);
    EXPECT_NE(l[1].texto.find(respostaPadrao.toStdString()), std::string::npos) << l[1].texto;
  }
  EXPECT_TRUE(pagina()->textoDoCompositor().isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([] { return MotorDeTurno::instance().acompanhamentosAndando() == 0; }, 20000));

  // The next answer holds after its first words.
  modelos::Roteiro preso = modelos::Roteiro::eventos({pedaco("Vou pensar com calma "), pedaco("nessa pergunta")}, false);
  preso.pendurar = true;
  modelo.enfileirar(preso);
  escrever(QStringLiteral("campoDoCompositor"), QStringLiteral("Conte uma historia longa"));
  enter();
  ASSERT_TRUE(QTest::qWaitFor([&] { return mostra(QStringLiteral("listaDeMensagens"), QStringLiteral("nessa pergunta")); }, 15000));
  ASSERT_TRUE(pagina()->gerando());
  fotos(QStringLiteral("conversa_no_meio"));

  // Six messages typed meanwhile: five wait, the sixth is refused and stays typed.
  for (int i = 1; i <= 6; ++i) {
    const QString texto = QStringLiteral("Na fila %1").arg(i);
    escrever(QStringLiteral("campoDoCompositor"), texto);
    enter();
    if (i <= 5) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return filaGuardada().size() == i; }, 10000)) << i;
    } else {
      ASSERT_TRUE(QTest::qWaitFor([&] { return pagina()->textoDoCompositor() == texto; }, 10000));
    }
  }
  ASSERT_TRUE(aparece(QStringLiteral("textoDaBarraDoZade")));
  EXPECT_EQ(item(QStringLiteral("textoDaBarraDoZade"))->property("text").toString(),
            QStringLiteral("A fila está cheia (5). Espere terminar ou limpe a fila."));
  EXPECT_EQ(filaGuardada(), (QStringList{QStringLiteral("Na fila 1"), QStringLiteral("Na fila 2"), QStringLiteral("Na fila 3"),
                                         QStringLiteral("Na fila 4"), QStringLiteral("Na fila 5")}));
  EXPECT_TRUE(pagina()->gerando());
  EXPECT_EQ(mensagens("role = 'assistant' AND status = 'streaming'").size(), 1u);
  ASSERT_TRUE(aparece(QStringLiteral("PainelDaFilaDaConversa")));
  EXPECT_EQ(item(QStringLiteral("cabecalhoDaFila"))->property("text").toString(),
            QStringLiteral("5 na fila · vou mandando uma de cada vez"));
  for (int i = 1; i <= 5; ++i)
    EXPECT_TRUE(aparece(QStringLiteral("linha-fila-") + idNaFila(QStringLiteral("Na fila %1").arg(i)), 2000)) << i;
  // Queued messages stay out of the message list.
  EXPECT_FALSE(mostra(QStringLiteral("listaDeMensagens"), QStringLiteral("Na fila 1")));
  // The panel is drawn between the list and the composer.
  QQuickItem *caixa = item(QStringLiteral("cabecalhoDaFila"));
  EXPECT_GT(caixa->width(), 300);
  EXPECT_GE(caixa->mapToScene({0, 0}).y(), item(QStringLiteral("listaDeMensagens"))->mapToScene({0, item(QStringLiteral("listaDeMensagens"))->height()}).y());
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("barraDoZade"))->opacity() == 1.0; }, 3000));
  EXPECT_LE(item(QStringLiteral("barraDoZade"))->mapToScene({0, item(QStringLiteral("barraDoZade"))->height()}).y(),
            caixa->mapToScene({0, 0}).y());
  tela::foto(janela, QStringLiteral("fila_cheia_claro_1280x800"));

  // Down one place, through the label's menu.
  const QString primeira = idNaFila(QStringLiteral("Na fila 1"));
  auto *menu = item<QObject>(QStringLiteral("menuDaFila"));
  ASSERT_TRUE(menu);
  abrir(QStringLiteral("opcoes-") + primeira, menu);
  tocar(QStringLiteral("fila-baixo"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return filaGuardada().value(0) == u"Na fila 2"; }, 5000));
  // A popup still fading out (or its modal shade) takes the next click.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 5000));
  EXPECT_EQ(filaGuardada(), (QStringList{QStringLiteral("Na fila 2"), QStringLiteral("Na fila 1"), QStringLiteral("Na fila 3"),
                                         QStringLiteral("Na fila 4"), QStringLiteral("Na fila 5")}));

  // Cancelling asks first.
  const QString terceira = idNaFila(QStringLiteral("Na fila 3"));
  auto *confirmar = item<QObject>(QStringLiteral("confirmarCancelarNaFila"));
  ASSERT_TRUE(confirmar);
  abrir(QStringLiteral("cancelar-") + terceira, confirmar);
  tocar(QStringLiteral("confirmarCancelarSim"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return filaGuardada().size() == 4; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !confirmar->property("visible").toBool(); }, 5000));
  EXPECT_EQ(filaGuardada(), (QStringList{QStringLiteral("Na fila 2"), QStringLiteral("Na fila 1"), QStringLiteral("Na fila 4"),
                                         QStringLiteral("Na fila 5")}));
  EXPECT_TRUE(mensagens("id = '" + terceira.toStdString() + "'").empty());

  // Paused, the queue keeps its messages when the running answer stops.
  abrir(QStringLiteral("opcoes-") + idNaFila(QStringLiteral("Na fila 2")), menu);
  tocar(QStringLiteral("fila-alternar"));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return item(QStringLiteral("cabecalhoDaFila"))->property("text").toString() ==
           u"4 na fila · em pausa porque você desativou a fila";
  }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 5000));
  tocar(QStringLiteral("compositor-parar"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return mensagens("role = 'assistant' AND status = 'streaming'").empty(); }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !AppState::instance()._conversaOcupada(pagina()->conversaId()); }, 10000));
  assentar();
  EXPECT_EQ(item(QStringLiteral("cabecalhoDaFila"))->property("text").toString(),
            QStringLiteral("4 na fila · em pausa porque você desativou a fila"));
  EXPECT_EQ(filaGuardada().size(), 4);
  EXPECT_EQ(mensagens("role = 'assistant'").size(), 2u);

  // "Continuar" sends them one at a time, in the stored order.
  tocar(QStringLiteral("continuarFila"));
  const bool drenou = QTest::qWaitFor([&] { return filaGuardada().isEmpty() && mensagens("role = 'assistant' AND status = 'completed'").size() == 5; }, 30000);
  if (!drenou)
    for (const Linha &m : mensagens()) std::cout << m.role << " " << m.status << " " << m.texto.substr(0, 80) << std::endl;
  ASSERT_TRUE(drenou);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::visivel(item(QStringLiteral("PainelDaFilaDaConversa"))); }, 5000));
  QStringList perguntas;
  for (const Linha &m : mensagens("role = 'user'")) {
    const Json j = Json::parse(m.texto, nullptr, false);
    if (j.is_array() && !j.empty()) perguntas << QString::fromStdString(j[0].value("text", ""));
  }
  EXPECT_EQ(perguntas, (QStringList{QStringLiteral("Oi, tudo bem?"), QStringLiteral("Conte uma historia longa"),
                                    QStringLiteral("Na fila 2"), QStringLiteral("Na fila 1"), QStringLiteral("Na fila 4"),
                                    QStringLiteral("Na fila 5")}));
  // The refused sixth is still in the composer, never sent.
  EXPECT_EQ(pagina()->textoDoCompositor(), QStringLiteral("Na fila 6"));
  std::cout << "[pessoa] perfil " << perfilSalvo.id.toStdString() << std::endl;
}

// The same profile started again: no welcome screen, the conversation is
// shown again, and the key comes back from the vault.
TEST_F(Sessao, Reaberta) {
  ASSERT_TRUE(aparece(QStringLiteral("ZadePage"), 15000));
  EXPECT_FALSE(tela::visivel(item(QStringLiteral("OnboardingPage"))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return mostra(QStringLiteral("listaDeMensagens"), QStringLiteral("Oi, tudo bem?")); }, 15000));
  EXPECT_TRUE(mostra(QStringLiteral("listaDeMensagens"), QStringLiteral("Como posso ajudar")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return mostra(QStringLiteral("listaDeMensagens"), QStringLiteral("Na fila 5")); }, 15000));
  ASSERT_EQ(AppState::instance().providers.size(), 1);
  AppState::chavesDaSessao.clear();
  EXPECT_EQ(rodar(AppState::instance().keyOf(AppState::instance().providers.first().id)), chaveDigitada);
  tela::foto(janela, QStringLiteral("reaberta_claro_1280x800"));
}

// The two sessions over one fresh profile and one Secret Service.
TEST(PessoaNoPrograma, BoasVindasProvedorConversaFilaEReinicio) {
  if (!qEnvironmentVariableIsEmpty("VEXORA_PESSOA_PERFIL")) GTEST_SKIP();
  if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
    GTEST_SKIP() << "sem dbus-daemon ou gnome-keyring";
  QTemporaryDir raiz;
  ASSERT_TRUE(raiz.isValid());
  QDir r(raiz.path());
  for (const char *d : {"perfil", "cofre/dados", "cofre/run"}) r.mkpath(QString::fromLatin1(d));
  QFile::setPermissions(r.filePath(QStringLiteral("cofre/run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), r.filePath(QStringLiteral("cofre")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), r.filePath(QStringLiteral("cofre/dados")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), r.filePath(QStringLiteral("cofre/run")));
  QProcess barramento;
  barramento.setProcessEnvironment(env);
  barramento.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address=1")});
  ASSERT_TRUE(barramento.waitForStarted(5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return barramento.canReadLine(); }, 10000));
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(barramento.readLine()).trimmed());

  QProcess cofre;
  cofre.setProcessEnvironment(env);
  cofre.setProcessChannelMode(QProcess::MergedChannels);
  cofre.start(QStringLiteral("gnome-keyring-daemon"),
              {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
  ASSERT_TRUE(cofre.waitForStarted(5000));
  cofre.write("senha-do-teste");
  cofre.closeWriteChannel();
  const auto servicoPronto = [&] {
    QProcess q;
    q.setProcessEnvironment(env);
    q.start(QStringLiteral("dbus-send"), {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                          QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                                          QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                                          QStringLiteral("string:org.freedesktop.secrets")});
    q.waitForFinished(5000);
    return q.readAllStandardOutput().contains("boolean true");
  };
  ASSERT_TRUE(QTest::qWaitFor(servicoPronto, 15000));

  env.insert(QStringLiteral("VEXORA_PESSOA_PERFIL"), r.filePath(QStringLiteral("perfil")));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  const auto sessao = [&](const char *nome) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=Sessao.") + QString::fromLatin1(nome)});
    const bool fim = p.waitForFinished(240000);
    const QString saida = QString::fromUtf8(p.readAll());
    EXPECT_TRUE(fim) << nome;
    EXPECT_EQ(p.exitCode(), 0) << nome << ":\n" << saida.right(6000).toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("[  PASSED  ] 1 test"))) << saida.right(3000).toStdString();
    return saida;
  };
  sessao("PrimeiraVez");
  // The key is nowhere in the profile's files: it went to the vault.
  QDirIterator it(r.filePath(QStringLiteral("perfil")), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains(chaveDigitada.toUtf8())) << f.fileName().toStdString();
  }
  sessao("Reaberta");

  cofre.kill();
  cofre.waitForFinished(3000);
  barramento.kill();
  barramento.waitForFinished(3000);
}
