// The work area in the program's own window: the root view shows the chat
// page inside it, with the header's panel buttons, the side panel, the
// terminal dock, their handles and shortcuts.
#include "ui/area/area_trabalho.h"
#include "ui/area/seletor_de_projeto.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tela.h"
#include "ui/zade/lista_do_motor.h"
#include "ui/zade/motor_falso.h"

#include <QQmlApplicationEngine>
#include <gtest/gtest.h>

namespace {

// Runs against the process-wide AreaTrabalho, so its state outlives a test and TearDown has to
// undo it. The parameter is the theme's name. A fatal failure in SetUp skips the test body but not
// TearDown.
class TelaDaBancada : public ::testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    tela::prepararGraficos();
    motor.conversa.codigo = true;
    motor.instalar();
    AreaTrabalho &a = AreaTrabalho::instance();
    a.ganchos = GanchosDaAreaTrabalho();
    a.ganchos.estado.idDaConversaAtual = [this] { return std::optional<QString>(motor.conversa.id); };
    a.ganchos.estado.codigoAtual = [this] { return motor.conversa.codigo; };
    a.ganchos.estado.modoQbAtual = [] { return false; };
    // Only resumo gets a page here; a panel without one shows the notice that the first test looks
    // for.
    a.ganchos.paineis.resumo = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Zade/ResumoPainel.qml")); };
    a.conversaPodeTerMudado();
    ControleDaTela::instalar(&controle);
    prepararMotorQml(qml);
    // Connected before the load, so warnings raised while Main.qml is being built are collected
    // too.
    QObject::connect(&qml, &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Raiz/Main.qml")));
    ASSERT_FALSE(qml.rootObjects().isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    janela = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
    janela->resize(1400, 860);
    janela->show();
    janela->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    controle.definirVersao(QStringLiteral("0.1.0"));
    controle.definirAparencia(QString::fromLatin1(GetParam()), 1.0, true);
    controle.definirFase(QStringLiteral("raiz"));
    // The page appears after the phase changes, so its items are awaited for up to 5 seconds
    // instead of being looked up at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("Bancada") && item("acoes-da-bancada-no-cabecalho"); }, 5000));
    tela::assentar(janela);
  }
  void TearDown() override {
    // The layout is the process's: the next test starts closed.
    AreaTrabalho &a = AreaTrabalho::instance();
    // Asking for the panel already open closes it, but asking while it is closed would open it,
    // hence the check first.
    if (a.painelAberto()) a.abrirPainelEm(a.painelAtual());
    if (a.docaAberta()) a.alternarDoca();
    // A QML warning collected during the test fails it, even if its own checks passed.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    // Its hooks hold this test: the next test of the process finds none.
    a.ganchos = GanchosDaAreaTrabalho();
    ControleDaTela::instalar(nullptr);
  }
  // Finds visible items only, so a null result is how the tests see that a panel or the dock is
  // closed.
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  // Names of the visible buttons in child order, empty when the header row is not shown. The
  // prefix painel- has 7 characters, so painel-resumo gives resumo.
  QStringList botoes() const {
    QStringList r;
    auto *linha = item(QStringLiteral("acoes-da-bancada-no-cabecalho"));
    for (QQuickItem *c : linha ? linha->childItems() : QList<QQuickItem *>())
      if (c->objectName().startsWith(QLatin1String("painel-")) && c->isVisible()) r << c->objectName().mid(7);
    return r;
  }
  void teclar(Qt::Key k, Qt::KeyboardModifiers m) {
    QTest::keyClick(janela, k, m);
    tela::assentar(janela);
  }
  // A handle dragged by the mouse, in steps as a person drags.
  void arrastar(QQuickItem *puxador, QPointF d) {
    // The mouse events are sent to the window, so the handle's centre is converted from its own
    // coordinates to the scene's.
    const QPoint de = puxador->mapToScene(QPointF(puxador->width() / 2, puxador->height() / 2)).toPoint();
    QTest::mousePress(janela, Qt::LeftButton, {}, de);
    // For d = (-30, 0) the moves land at -10, -20 and -30 from the start, and the release at the
    // full distance.
    for (int i = 1; i <= 3; ++i) QTest::mouseMove(janela, de + (d * i / 3).toPoint());
    QTest::mouseRelease(janela, Qt::LeftButton, {}, de + d.toPoint());
    tela::assentar(janela);
  }

  MotorFalso motor;
  // The list beside the chat, as the program shows it.
  ListaDoMotor lista{motor};
  ControleDaTela controle{false};
  // Declared after the objects the screen uses, so the engine and its items are destroyed while
  // those still exist.
  QQmlApplicationEngine qml;
  QQuickWindow *janela = nullptr;
  QStringList avisos;
};

} // namespace

TEST_P(TelaDaBancada, SeteBotoesNumaConversaDeCodigoECincoNumaDeChat) {
  EXPECT_EQ(botoes(), QStringList({"projeto", "arquivo", "biblioteca", "resumo", "terminal", "navegador", "tarefas"}));
  auto *resumo = item(QStringLiteral("painel-resumo"));
  ASSERT_TRUE(resumo);
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(resumo);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Resumo  ·  Ctrl+Alt+S"));
  EXPECT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

  // The summary opens beside the conversation and column and panel share
  // the width.
  ASSERT_TRUE(tela::clicar(janela, resumo));
  auto *lateral = item(QStringLiteral("painelLateral"));
  ASSERT_TRUE(lateral);
  EXPECT_EQ(lateral->width(), AreaTrabalho::instance().largura());
  EXPECT_TRUE(item(QStringLiteral("ResumoPainel")));
  EXPECT_TRUE(item(QStringLiteral("resumo-c1")));
  EXPECT_EQ(item(QStringLiteral("tituloDoPainel"))->property("text").toString(), QStringLiteral("Resumo"));
  // A kind not built yet says so.
  teclar(Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
  auto *sem = item(QStringLiteral("semConteudo"));
  ASSERT_TRUE(sem);
  EXPECT_EQ(sem->property("text").toString(), QStringLiteral("Este painel ainda não está disponível nesta versão."));
  tela::foto(janela, QStringLiteral("bancada-painel-") + QString::fromLatin1(GetParam()));

  motor.conversa.codigo = false;
  // Changing the field signals nothing; this call makes the header and the panels follow the
  // hooks' new answer.
  AreaTrabalho::instance().conversaPodeTerMudado();
  tela::assentar(janela);
  EXPECT_EQ(botoes(), QStringList({"arquivo", "biblioteca", "resumo", "navegador", "tarefas"}));
  teclar(Qt::Key_J, Qt::ControlModifier);
  EXPECT_FALSE(item(QStringLiteral("doca")));
  // Back to a code conversation, because TearDown closes what the area reports as open, and a dock
  // or panel the conversation does not allow is reported closed.
  motor.conversa.codigo = true;
  AreaTrabalho::instance().conversaPodeTerMudado();
}

TEST_P(TelaDaBancada, AtalhosAbremEFechamPaineisEADoca) {
  AreaTrabalho &a = AreaTrabalho::instance();
  struct Caso {
    Qt::Key tecla;
    Qt::KeyboardModifiers mods;
    bool painel;
    QString qual;
    bool doca;
  };
  const Qt::KeyboardModifiers ca = Qt::ControlModifier | Qt::AltModifier;
  // The steps form one sequence, each starting from the state the last one left. Ctrl+Alt+S twice
  // opens and closes; with projeto open it replaces the panel. Ctrl+Alt+T shows the terminal in
  // the side panel, apart from the dock, which Ctrl+J opens and Ctrl with the backquote key
  // closes.
  const Caso passos[] = {
      {Qt::Key_S, ca, true, "resumo", false},       {Qt::Key_S, ca, false, "resumo", false},
      {Qt::Key_P, ca, true, "projeto", false},      {Qt::Key_S, ca, true, "resumo", false},
      {Qt::Key_N, ca, true, "navegador", false},    {Qt::Key_T, ca, true, "terminal", false},
      {Qt::Key_J, Qt::ControlModifier, true, "terminal", true},
      {Qt::Key_QuoteLeft, Qt::ControlModifier, true, "terminal", false},
      // Another modifier is another combination.
      {Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier, true, "terminal", false},
      {Qt::Key_T, ca, false, "terminal", false},
  };
  for (const Caso &c : passos) {
    teclar(c.tecla, c.mods);
    // Area and window are both compared, so a state change that the screen does not follow fails
    // as well. The panel's name is expected even after it closes.
    EXPECT_EQ(a.painelAberto(), c.painel) << c.qual.toStdString();
    EXPECT_EQ(nomeDe(a.painelAtual()), c.qual);
    EXPECT_EQ(a.docaAberta(), c.doca) << c.qual.toStdString();
    EXPECT_EQ(item(QStringLiteral("painelLateral")) != nullptr, c.painel);
    EXPECT_EQ(item(QStringLiteral("doca")) != nullptr, c.doca);
  }
}

TEST_P(TelaDaBancada, PuxadoresRedimensionamPainelEDoca) {
  AreaTrabalho &a = AreaTrabalho::instance();
  a.mostrarPainelEm(Painel::resumo);
  teclar(Qt::Key_J, Qt::ControlModifier);
  ASSERT_TRUE(item(QStringLiteral("doca")));
  // Read instead of assumed, since the sizes live in the shared area and SetUp does not reset
  // them.
  const double largura = a.largura(), altura = a.altura();
  auto *pagina = item(QStringLiteral("ZadePage"));
  ASSERT_TRUE(pagina);

  // The handle moves left to widen the panel: -30 across gives +30 in width. The dock's handle
  // works the same way upwards.
  arrastar(item(QStringLiteral("puxadorDoPainel")), QPointF(-30, 0));
  EXPECT_EQ(a.largura(), largura + 30);
  EXPECT_EQ(item(QStringLiteral("painelLateral"))->width(), largura + 30);
  arrastar(item(QStringLiteral("puxadorDaDoca")), QPointF(0, -30));
  EXPECT_EQ(a.altura(), altura + 30);
  EXPECT_EQ(item(QStringLiteral("doca"))->height(), altura + 30);
  // The dock lies under the conversation only; the panel runs beside both.
  EXPECT_LE(pagina->mapToScene(QPointF(0, pagina->height())).y(), item(QStringLiteral("doca"))->mapToScene({}).y());
  EXPECT_EQ(item(QStringLiteral("painelLateral"))->height(), item(QStringLiteral("Bancada"))->height());
  EXPECT_TRUE(item(QStringLiteral("doca-c1")));
  tela::foto(janela, QStringLiteral("bancada-doca-") + QString::fromLatin1(GetParam()));
  // Drags both handles back by the same distance, because TearDown closes the panel and the dock
  // but leaves their sizes.
  arrastar(item(QStringLiteral("puxadorDoPainel")), QPointF(30, 0));
  arrastar(item(QStringLiteral("puxadorDaDoca")), QPointF(0, 30));
}

TEST_P(TelaDaBancada, OTetoDoMosaicoSegueOTamanhoDaJanela) {
  AreaTrabalho &a = AreaTrabalho::instance();
  EXPECT_EQ(a.tetoDoMosaico(), 3);
  // At this height the conversation has less than 600 but still 300 or more, which allows one. The
  // ceiling follows the layout of the items, so the result is awaited.
  janela->resize(1400, 500);
  EXPECT_TRUE(QTest::qWaitFor([&] { return a.tetoDoMosaico() == 1; }, 3000));
  // A narrow window has no docked list: the whole width is the work area's.
  janela->resize(660, 860);
  EXPECT_TRUE(QTest::qWaitFor([&] { return a.tetoDoMosaico() == 0; }, 3000)) << item("Bancada")->width();
  janela->resize(1400, 860);
  EXPECT_TRUE(QTest::qWaitFor([&] { return a.tetoDoMosaico() == 3; }, 3000));
}

// The selector opens under the header with the recent projects, the open
// one marked, takes the keyboard, and Escape leaves nothing chosen.
TEST_P(TelaDaBancada, SeletorDeProjetoAbreMarcaOAbertoEFechaComEsc) {
  SeletorDeProjeto &s = SeletorDeProjeto::instance();
  QList<Projeto> recentes;
  for (const char *nome : {"site", "api", "fotos"}) {
    Projeto p;
    p.nome = QString::fromLatin1(nome);
    p.caminho = QStringLiteral("/home/ana/") + p.nome;
    recentes << p;
  }
  // api becomes the only project given a host, second in the list, so the remoto request below can
  // be told from the full one.
  recentes[1].onde = OndeMora::ssh;
  recentes[1].host = QStringLiteral("servidor");
  s.ganchos = GanchosDoSeletorDeProjeto();
  // The hooks refer to this test's local variables, so they are cleared on the last line, before
  // those go away.
  s.ganchos.projetos.recentes = [&] { return recentes; };
  s.ganchos.projetos.atual = [&] { return std::optional<Projeto>(recentes[0]); };
  QStringList abertos;
  s.ganchos.projetos.abrir = [&](Projeto p) -> QCoro::Task<void> {
    abertos << p.nome;
    co_return;
  };
  s.pedir(QStringLiteral("todos"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("seletorDeProjeto")));
  tela::assentar(janela);
  EXPECT_EQ(item(QStringLiteral("tituloDoSeletor"))->property("text").toString(), QStringLiteral("Selecionar projeto"));
  EXPECT_FALSE(item(QStringLiteral("buscaDoSeletor")));  // three projects: no search
  auto *primeiro = item(QStringLiteral("projeto-0"));
  ASSERT_TRUE(primeiro);
  EXPECT_TRUE(primeiro->hasActiveFocus());
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(primeiro);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("site, Outro aparelho, aberto"));
  EXPECT_TRUE(item(QStringLiteral("acao-local")));
  EXPECT_TRUE(item(QStringLiteral("acao-nenhum")));
  tela::foto(janela, QStringLiteral("seletor-") + QString::fromLatin1(GetParam()));
  QTest::keyClick(janela, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !s.aberto(); }, 3000));

  // With only remote projects listed, the rows are numbered from zero again: projeto-0 is now api,
  // not site.
  s.pedir(QStringLiteral("remoto"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("seletorDeProjeto")));
  tela::assentar(janela);
  EXPECT_EQ(item(QStringLiteral("tituloDoSeletor"))->property("text").toString(), QStringLiteral("Selecionar conexão"));
  ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("projeto-0"))));
  // The exact list also shows that Escape chose nothing in the first opening.
  EXPECT_TRUE(QTest::qWaitFor([&] { return abertos == QStringList{QStringLiteral("api")}; }, 3000));
  s.ganchos = GanchosDoSeletorDeProjeto();
}

// Each test above runs once per theme. The name also ends the photo names, so one theme's pictures
// do not share a name with the other's.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDaBancada, ::testing::Values("claro", "escuro"));
