/*
 * Loads the banner stack and the toast into a real window and checks what is drawn, its sizes and
 * what a click does, once per theme. The components read process-wide singletons, so a test loads
 * the window, puts a notice into a singleton, lets the event loop settle and then finds the items
 * by object name. Because the singletons outlive each test, the fixture empties them before and
 * after and swaps their timers. Warnings from the QML engine are gathered along the way and fail
 * the test at its end.
 */
#include "ui/comum/aviso_flutuante.h"
#include "ui/comum/faixas_do_topo.h"
#include "ui/tela.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>

namespace {

// The banner stack and the toast as the root view places them, over the
// process's registries, in a window of the real QML modules.
class TelaDasFaixas : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    tela::prepararGraficos();
    // A banner or toast left from another test in the process would otherwise be drawn here.
    FaixasDoTopo::instance().limpar();
    AvisosFlutuantes::instance().limpar();
    // Timers that never fire on their own: nothing here waits 6 s.
    FaixasDoTopo::instance().definirTemporizacao(
        [](std::chrono::milliseconds, std::function<void()>) { return std::make_unique<TemporizadorDaFaixa>(); });
    // Banners in this file carry no hour, so each one draws this time, 14:32.
    FaixasDoTopo::instance().agora = [] { return QDateTime(QDate(2026, 5, 6), QTime(14, 32)); };
  }
  void TearDown() override {
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    // The window goes before its engine, as QML objects must not outlive it, and both go before
    // the singletons are emptied, so nothing is left to redraw.
    janela.reset();
    motor.reset();
    FaixasDoTopo::instance().limpar();
    // Puts Qt's timers back for whatever uses the singleton next in this process.
    FaixasDoTopo::instance().definirTemporizacao(temporizacaoDaFaixaDoQt());
    AvisosFlutuantes::instance().limpar();
  }
  void carregar(bool escuro, int largura) {
    motor = std::make_unique<QQmlEngine>();
    prepararMotorQml(*motor);
    // Connected before the component exists, so warnings from loading and creation are caught as
    // well as later ones.
    QObject::connect(motor.get(), &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    QQmlComponent c(motor.get());
    // Stack 8 px from the top, toast 24 px from the bottom. The toast is told the window's width,
    // which the narrow-window test depends on.
    c.setData("import QtQuick\nimport QtQuick.Window\nimport Vexora.Comum\n"
              "Window { id: w; required property bool escuro\ncolor: Tema.fundo\n"
              "Component.onCompleted: Tema.escuro = escuro\n"
              "PilhaDeFaixas { anchors.horizontalCenter: parent.horizontalCenter; y: 8 }\n"
              "BarraDoAvisoFlutuante { anchors.horizontalCenter: parent.horizontalCenter; anchors.bottom: parent.bottom;"
              " anchors.bottomMargin: 24; larguraDaTela: w.width } }",
              QUrl(QStringLiteral("qrc:/teste/Faixas.qml")));
    ASSERT_FALSE(c.isError()) << c.errorString().toStdString();
    // The theme is a required property, so it has to be given at creation. The cast yields null if
    // creation fails or the root is not a window, which the next line catches.
    janela.reset(qobject_cast<QQuickWindow *>(c.createWithInitialProperties({{QStringLiteral("escuro"), escuro}})));
    ASSERT_TRUE(janela);
    janela->resize(largura, 520);
    janela->show();
    // Clicks and item sizes are dependable only once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    assentar();
  }
  // One turn of the event loop may only create the items whose bindings and layout need another,
  // hence several rounds.
  void assentar() {
    for (int i = 0; i < 4; ++i) {
      QTest::qWait(0);
      QCoreApplication::processEvents();
    }
  }
  // Finds the visible items with this name, in the order the tree is walked; the tests take the
  // first as the top banner and the last as the bottom one.
  QList<QQuickItem *> todos(const QString &nome) const {
    QList<QQuickItem *> r;
    tela::cadaObjeto(janela.get(), [&](QObject *o) {
      auto *i = qobject_cast<QQuickItem *>(o);
      if (i && o->objectName() == nome && tela::visivel(i)) r << i;
    });
    return r;
  }
  // Null means nothing visible has the name, so tests use it to check absence too.
  QQuickItem *item(const QString &nome) const {
    const auto r = todos(nome);
    return r.isEmpty() ? nullptr : r.first();
  }
  void foto(const QString &nome, bool escuro) {
    QTest::qWait(300);  // the 260 ms entrance, for the picture
    tela::foto(janela.get(), nome + (escuro ? QStringLiteral("_escuro") : QStringLiteral("_claro")));
  }

  // Declared before the window so that, even without the resets, the window is destroyed first.
  std::unique_ptr<QQmlEngine> motor;
  std::unique_ptr<QQuickWindow> janela;
  // Warnings from the QML engine, not toasts.
  QStringList avisos;
};

// Leaves the hour unset, so the drawn time comes from the fixed clock.
FaixaDoAviso faixa(const QString &id, const QString &autor, const QString &rotulo, const QString &texto) {
  FaixaDoAviso f;
  f.id = id;
  f.autor = autor;
  f.rotulo = rotulo;
  f.texto = texto;
  return f;
}

} // namespace

TEST_P(TelaDasFaixas, PilhaMostraAsTresMaisNovasComContagemEHora) {
  const bool escuro = GetParam();
  carregar(escuro, 900);
  EXPECT_FALSE(item(QStringLiteral("pilhaDeFaixas")));  // nothing until a banner comes
  FaixasDoTopo &p = FaixasDoTopo::instance();
  int abertas = 0;
  FaixaDoAviso obra = faixa(QStringLiteral("sala-obra"), QStringLiteral("Bruno Lima"), QStringLiteral("Obra da casa"),
                            QStringLiteral("Chegou o orçamento do telhado, dá uma olhada quando puder"));
  obra.aoTocar = [&] { ++abertas; };
  p.mostrar(faixa(QStringLiteral("direto-ana"), QStringLiteral("Ana Souza"), QString(),
                  QStringLiteral("Oi! Você viu a mensagem de ontem?")));
  p.mostrar(obra);
  p.mostrar(faixa(QStringLiteral("sala-viagem"), QStringLiteral("Carla Dias"), QStringLiteral("Viagem 🎒"),
                  QStringLiteral("Reservei o hotel")));
  // Same id as two calls earlier: the room's banner is counted twice and returns to the top,
  // giving the order obra, viagem, ana with three cards, not four.
  p.mostrar(obra);
  assentar();
  ASSERT_TRUE(item(QStringLiteral("pilhaDeFaixas")));
  const auto cartoes = todos(QStringLiteral("faixa-do-topo"));
  ASSERT_EQ(cartoes.size(), 3);
  // Newest on top, with the thread's count.
  const auto titulos = todos(QStringLiteral("tituloDaFaixa"));
  EXPECT_EQ(titulos.first()->property("text").toString(), QStringLiteral("Obra da casa"));
  EXPECT_EQ(item(QStringLiteral("novasDaFaixa"))->property("text").toString(), QStringLiteral("2 novas"));
  // The bottom card is the direct message, so its body has no author before the text.
  EXPECT_EQ(todos(QStringLiteral("corpoDaFaixa")).last()->property("text").toString(),
            QStringLiteral("Oi! Você viu a mensagem de ontem?"));
  EXPECT_EQ(item(QStringLiteral("horaDaFaixa"))->property("text").toString(), QStringLiteral("14:32"));
  // A screen reader gets the title, then the body with its author, in one name.
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(QStringLiteral("cartaoDaFaixa")));
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->text(QAccessible::Name).startsWith(QStringLiteral("Obra da casa. Bruno Lima: Chegou")));
  foto(QStringLiteral("faixas_do_topo"), escuro);

  // A click dismisses the banner and runs its action.
  QQuickItem *topo = item(QStringLiteral("cartaoDaFaixa"));
  // Aims at the middle of the width and 20 px below the card's top, mapped from the card to the
  // window, where the click is sent.
  QTest::mouseClick(janela.get(), Qt::LeftButton, {}, topo->mapToScene(QPointF(topo->width() / 2, 20)).toPoint());
  assentar();
  EXPECT_EQ(abertas, 1);
  EXPECT_EQ(todos(QStringLiteral("faixa-do-topo")).size(), 2);
}

TEST_P(TelaDasFaixas, AvisoFlutuanteFicaComABarraVaziaAteAAcao) {
  const bool escuro = GetParam();
  carregar(escuro, 900);
  int tentou = 0;
  AvisosFlutuantes::instance().mostrar({QStringLiteral("Não consegui reconectar: o servidor recusou a chave"),
                                        QStringLiteral("Tentar de novo"), [&] { ++tentou; }});
  assentar();
  QQuickItem *aviso = item(QStringLiteral("avisoFlutuante"));
  ASSERT_TRUE(aviso);
  // In a window of 900 the toast keeps its full width of 560.
  EXPECT_EQ(aviso->width(), 560);
  EXPECT_EQ(item(QStringLiteral("acaoDoAvisoFlutuante"))->property("text").toString(), QStringLiteral("Tentar de novo"));
  foto(QStringLiteral("aviso_flutuante"), escuro);
  // Its 8 s run out (the bar's animation brought to its end): still there, bar empty.
  QObject *contagem = nullptr;
  tela::cadaObjeto(aviso, [&](QObject *o) {
    // Looked up by class name because the type is private to Qt Quick; the first one under the
    // toast is taken as the countdown.
    if (!contagem && o->inherits("QQuickNumberAnimation")) contagem = o;
  });
  ASSERT_TRUE(contagem);
  EXPECT_EQ(contagem->property("duration").toInt(), 8000);
  // Jumps to the animation's end value, sparing the test the 8 s.
  QMetaObject::invokeMethod(contagem, "complete");
  assentar();
  EXPECT_TRUE(item(QStringLiteral("avisoFlutuante")));
  EXPECT_EQ(item(QStringLiteral("restoDoAvisoFlutuante"))->width(), 0);
  QQuickItem *botao = item(QStringLiteral("acaoDoAvisoFlutuante"));
  // The button must still work after the bar has emptied: the click runs the action once and takes
  // the toast away.
  QTest::mouseClick(janela.get(), Qt::LeftButton, {}, botao->mapToScene(QPointF(botao->width() / 2, botao->height() / 2)).toPoint());
  assentar();
  EXPECT_EQ(tentou, 1);
  EXPECT_FALSE(item(QStringLiteral("avisoFlutuante")));
}

TEST_P(TelaDasFaixas, AvisoFlutuanteNumaTelaEstreitaOcupaALarguraDaBarra) {
  carregar(GetParam(), 700);
  AvisosFlutuantes::instance().mostrar({QStringLiteral("Não consegui reconectar"), {}, {}});
  assentar();
  ASSERT_TRUE(item(QStringLiteral("avisoFlutuante")));
  // At 700 the toast takes the window less 24, that is 676, wider than the 560 it has at 900.
  EXPECT_EQ(item(QStringLiteral("avisoFlutuante"))->width(), 700 - 24);
  // An empty action label leaves the button out.
  EXPECT_FALSE(item(QStringLiteral("acaoDoAvisoFlutuante")));
}

// Runs each test twice, false as claro and true as escuro, which also names the two runs.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDasFaixas, ::testing::Values(false, true),
                         [](const auto &i) { return i.param ? std::string("escuro") : std::string("claro"); });
