// The program's window from the keyboard and a screen reader: the real root
// composition over a conversation engine in memory, acted on with keys only.
#include "llm/llm_exception.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tela.h"
#include "ui/zade/lista_do_motor.h"
#include "ui/zade/motor_falso.h"
#include "ui/zade/zade_page.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The shipped program's style of controls (set at start-up in app/), read
// when the first screen is built: every window of this test program looks as
// the person sees it.
const bool estiloDoPrograma = [] {
  qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
  return true;
}();

class Teclado : public ::testing::Test {
protected:
  void abrir(bool entrou = true, QSize tamanho = {1280, 800}, const QString &modo = QStringLiteral("claro")) {
    tela::prepararGraficos();
    motor.instalar();
    ControleDaTela::instalar(&controle);
    qml = std::make_unique<QQmlApplicationEngine>();
    prepararMotorQml(*qml);
    QObject::connect(qml.get(), &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    qml->load(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Raiz/Main.qml")));
    ASSERT_FALSE(qml->rootObjects().isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    janela = qobject_cast<QQuickWindow *>(qml->rootObjects().first());
    ASSERT_TRUE(janela);
    janela->resize(tamanho);
    janela->show();
    janela->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    controle.definirVersao(QStringLiteral("0.1.0"));
    controle.definirAparencia(modo, 1.0, entrou);
    controle.definirFase(QStringLiteral("raiz"));
    tela::assentar(janela);
  }
  void TearDown() override {
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    // The screens go first, then the hooks into this test's engine: the
    // next test of the program must not reach a gone engine.
    qml.reset();
    janela = nullptr;
    ServicosDoZade::instance().ganchos = GanchosDoZade();
    ControleDaTela::instalar(nullptr);
  }

  QQuickItem *item(const char *nome) const { return tela::itemVisivel(janela, QString::fromLatin1(nome)); }
  QObject *objeto(const char *nome) const { return tela::achar(janela, QString::fromLatin1(nome)); }
  QQuickItem *focoAtual() const { return janela->activeFocusItem(); }
  QString focado() const { return focoAtual() ? focoAtual()->objectName() : QString(); }
  ZadePageState *estado() const { return item("ZadePage")->property("estado").value<ZadePageState *>(); }
  void teclar(const QString &texto) {
    for (const QChar c : texto) QTest::keyClick(janela, c.toLatin1());
  }
  void tecla(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(janela, Qt::Key(k), m);
    tela::assentar(janela);
  }
  // Whether `i` sits inside the item named `nome`.
  static bool dentroDe(QQuickItem *i, const QString &nome) {
    for (QQuickItem *p = i; p; p = p->parentItem())
      if (p->objectName() == nome) return true;
    return false;
  }
  static QString nomeAcessivel(QQuickItem *i) {
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(i);
    return a ? a->text(QAccessible::Name) : QString();
  }
  QRectF naCena(QQuickItem *i) const { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); }
  QQuickItem *anel() const { return tela::achar<QQuickItem>(janela, QStringLiteral("anelDeFoco")); }
  bool anelEmVolta(QQuickItem *i) const {
    QQuickItem *a = anel();
    if (!a || !a->isVisible()) return false;
    const QRectF r = naCena(a);
    return r.contains(naCena(i)) && r.width() <= naCena(i).width() + 8;
  }

  MotorFalso motor;
  // The list beside the chat, as the program shows it.
  ListaDoMotor lista{motor};
  ControleDaTela controle{false};
  std::unique_ptr<QQmlApplicationEngine> qml;
  QQuickWindow *janela = nullptr;
  QStringList avisos;
};

} // namespace

// In a conversation the focus starts in the composer; Tab and Shift+Tab leave
// it (Ctrl+Tab types a tab), and the controls after it are reached: the model,
// stop while an answer runs, and send, which Enter presses.
TEST_F(Teclado, FocoComecaNoCompositorTabSaiDeleEEnterApertaOBotao) {
  motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("Olá"), QStringLiteral("completed"));
  abrir();
  EXPECT_EQ(focado(), QStringLiteral("campoDoCompositor"));

  teclar(QStringLiteral("oi"));
  tecla(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(estado()->textoDoCompositor(), QStringLiteral("oi\t"));
  tecla(Qt::Key_Tab);
  EXPECT_NE(focado(), QStringLiteral("campoDoCompositor"));
  EXPECT_EQ(estado()->textoDoCompositor(), QStringLiteral("oi\t"));
  tecla(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focado(), QStringLiteral("campoDoCompositor"));
  estado()->definirTexto(QStringLiteral("mensagem pelo teclado"));

  // Forward to send; every stop on the way has words for a screen reader.
  QStringList caminho;
  for (int i = 0; i < 8 && focado() != QStringLiteral("compositor-enviar"); ++i) {
    tecla(Qt::Key_Tab);
    caminho << focado();
    EXPECT_FALSE(nomeAcessivel(focoAtual()).isEmpty()) << focado().toStdString();
  }
  ASSERT_EQ(focado(), QStringLiteral("compositor-enviar")) << caminho.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(caminho.contains(QStringLiteral("compositor-seletor-modelo"))) << caminho.join(QLatin1Char(' ')).toStdString();
  tecla(Qt::Key_Return);
  EXPECT_EQ(motor.chamadas, QStringList{QStringLiteral("send:mensagem pelo teclado+0")});

  // The answer runs: stop is on the way back from send, and Enter presses it.
  ASSERT_TRUE(motor.gerando);
  tela::assentar(janela);
  tecla(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(focado(), QStringLiteral("compositor-parar"));
  tecla(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_TRUE(motor.chamadas.contains(QStringLiteral("stop")));
}

// An input method delivers to the focus object of the window's own process
// (the main window and each floating chat window are processes of their own):
// composed text reaches the composer of either, and only the committed text
// stays.
TEST_F(Teclado, TextoCompostoChegaAoCampoFocadoDaJanelaPrincipalEDaFlutuante) {
  for (const bool flutuante : {false, true}) {
    SCOPED_TRACE(flutuante ? "flutuante" : "principal");
    controle.definirFlutuante(flutuante);
    motor.mensagens = {motor.nova(QStringLiteral("user"), QStringLiteral("Olá"), QStringLiteral("completed"))};
    abrir();
    QObject *alvo = QGuiApplication::focusObject();
    ASSERT_TRUE(alvo);
    EXPECT_EQ(alvo->objectName(), QStringLiteral("campoDoCompositor"));
    QInputMethodEvent compondo(QStringLiteral("にほん"), {});
    QCoreApplication::sendEvent(alvo, &compondo);
    QInputMethodEvent confirmado;
    confirmado.setCommitString(QStringLiteral("日本"));
    QCoreApplication::sendEvent(alvo, &confirmado);
    tela::assentar(janela);
    EXPECT_EQ(estado()->textoDoCompositor(), QStringLiteral("日本"));
    TearDown();
  }
}

// Escape stops the running answer from anywhere on the chat page, and does
// nothing when no answer runs; the message actions are reached by Tab.
TEST_F(Teclado, EscParaARespostaEAcoesDaMensagemSaoAlcancadas) {
  motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("Conte uma história longa"),
                                QStringLiteral("completed"));
  motor.comecarResposta(QStringLiteral("Era uma vez"));
  abrir();
  ASSERT_EQ(focado(), QStringLiteral("campoDoCompositor"));
  tecla(Qt::Key_Escape);
  EXPECT_EQ(motor.chamadas, QStringList{QStringLiteral("stop")});
  motor.emStreaming.reset();
  motor.mensagens.last().status = QStringLiteral("completed");
  ServicosDoZade::instance().notificar();
  tela::assentar(janela);
  tecla(Qt::Key_Escape);
  EXPECT_EQ(motor.chamadas, QStringList{QStringLiteral("stop")});

  // Backwards from the composer: the answer's actions, then the question's.
  QStringList caminho;
  for (int i = 0; i < 20 && !caminho.contains(QStringLiteral("acao-editar")); ++i) {
    tecla(Qt::Key_Backtab, Qt::ShiftModifier);
    caminho << focado();
  }
  EXPECT_TRUE(caminho.contains(QStringLiteral("acao-regenerar"))) << caminho.join(QLatin1Char(' ')).toStdString();
  ASSERT_TRUE(caminho.contains(QStringLiteral("acao-editar"))) << caminho.join(QLatin1Char(' ')).toStdString();

  // Enter on "Editar e reenviar" opens the dialog sized to hold its text
  // above its buttons; Tab leaves its text area for them.
  tecla(Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("editarEReenviar")));
  auto *dialogo = qobject_cast<QQuickItem *>(objeto("editarEReenviar")->property("contentItem").value<QObject *>());
  auto *campo = item("campoDeEditarEReenviar");
  auto *reenviar = item("reenviar");
  ASSERT_TRUE(dialogo && campo && reenviar);
  tela::assentar(janela);
  EXPECT_GE(objeto("editarEReenviar")->property("width").toReal(), 400);
  EXPECT_LE(naCena(campo).bottom(), naCena(reenviar).top());
  EXPECT_EQ(focado(), QStringLiteral("campoDeEditarEReenviar"));
  tecla(Qt::Key_Tab);
  EXPECT_NE(focado(), QStringLiteral("campoDeEditarEReenviar"));
  tecla(Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !objeto("editarEReenviar")->property("visible").toBool(); }, 3000));
  EXPECT_TRUE(motor.chamadas == QStringList{QStringLiteral("stop")});  // cancelled: nothing sent
}

// Every control reached by Tab is ringed, the accent button and the text
// areas too; a click puts the ring away until the keyboard is used again.
TEST_F(Teclado, AnelDeFocoEmVoltaDoQueOTecladoAlcanca) {
  abrir(false);
  auto *comecar = item("comecarAConversar");
  ASSERT_TRUE(comecar);
  EXPECT_EQ(focado(), QStringLiteral("comecarAConversar"));  // the first way in
  ASSERT_TRUE(anel());
  EXPECT_FALSE(anel()->isVisible());  // no key pressed yet
  tecla(Qt::Key_Tab);
  tecla(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(focado(), QStringLiteral("comecarAConversar"));
  EXPECT_TRUE(anelEmVolta(comecar));
  const QImage img = tela::foto(janela, QStringLiteral("anel_no_botao_principal"));
  // The ring's accent shows just outside the accent button.
  const QRectF r = naCena(comecar);
  bool achou = false;
  for (int x = int(r.left()) + 10; x < int(r.right()) - 10 && !achou; ++x)
    for (int dy = 1; dy <= 4 && !achou; ++dy) achou = img.pixelColor(x, int(r.top()) - dy) == QColor(QStringLiteral("#2563EB"));
  EXPECT_TRUE(achou);

  QTest::mouseClick(janela, Qt::LeftButton, {}, QPoint(5, janela->height() - 5));
  tela::assentar(janela);
  EXPECT_FALSE(anel()->isVisible()) << focado().toStdString();
}

// The provider page covers the welcome screen: Shift+Tab from it goes round
// its own controls, every one named, and never into the screen under it. The
// instruction's text area gives Tab back; the key field tells its name and
// neither its text nor its length.
TEST_F(Teclado, PaginaDoProvedorTemCadeiaDeFocoPropriaECampoDeSenhaCalado) {
  abrir(false);
  QQuickItem *boasVindas = item("OnboardingPage");
  ASSERT_TRUE(boasVindas);
  QQuickItem *provedor = tela::achar<QQuickItem>(janela, QStringLiteral("ProviderPage"));
  ASSERT_TRUE(provedor);
  provedor->setProperty("presetId", QStringLiteral("custom"));
  provedor->setVisible(true);
  QMetaObject::invokeMethod(provedor, "abrir");
  tela::assentar(janela);
  ASSERT_TRUE(dentroDe(focoAtual(), QStringLiteral("campoChave")));
  teclar(QStringLiteral("sk-segredo"));
  tela::assentar(janela);

  QAccessibleInterface *chave = QAccessible::queryAccessibleInterface(focoAtual());
  ASSERT_TRUE(chave);
  EXPECT_EQ(chave->text(QAccessible::Name), QStringLiteral("Chave de API"));
  EXPECT_FALSE(chave->text(QAccessible::Value).contains(QStringLiteral("segredo")));
  EXPECT_TRUE(chave->state().passwordEdit);
  if (QAccessibleTextInterface *t = chave->textInterface()) {
    EXPECT_EQ(t->characterCount(), 0);
    EXPECT_FALSE(t->text(0, 10).contains(QStringLiteral("segredo")));
  }
  // Shown on screen, the key is read too; hidden again, it is not.
  QQuickItem *entrada = focoAtual();
  QQuickItem *olho = item("mostrarChave");
  ASSERT_TRUE(olho);
  olho->forceActiveFocus(Qt::TabFocusReason);
  tecla(Qt::Key_Return);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(entrada)->text(QAccessible::Value).contains(QStringLiteral("segredo")));
  tecla(Qt::Key_Return);
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(entrada)->text(QAccessible::Value).contains(QStringLiteral("segredo")));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(entrada)->text(QAccessible::Name), QStringLiteral("Chave de API"));
  entrada->forceActiveFocus(Qt::TabFocusReason);

  QStringList caminho;
  int instrucao = -1;
  for (int i = 0; i < 40; ++i) {
    tecla(Qt::Key_Backtab, Qt::ShiftModifier);
    QQuickItem *f = focoAtual();
    ASSERT_TRUE(f);
    caminho << (f->objectName().isEmpty() ? QString::fromLatin1(f->metaObject()->className()) : f->objectName());
    EXPECT_TRUE(dentroDe(f, QStringLiteral("ProviderPage")) || dentroDe(f, QStringLiteral("MolduraDesktopVexora")))
        << caminho.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(nomeAcessivel(f).isEmpty()) << caminho.join(QLatin1Char(' ')).toStdString();
    if (f->objectName() == QStringLiteral("campoInstrucao") && instrucao < 0) instrucao = i;
  }
  ASSERT_GE(instrucao, 0) << caminho.join(QLatin1Char(' ')).toStdString();
  EXPECT_NE(caminho.value(instrucao + 1), QStringLiteral("campoInstrucao"));
}

// A page in the layout covers the chat page: Tab stays on the page, the rail
// and the frame.
TEST_F(Teclado, PaginaNoLayoutTiraAConversaDaCadeiaDeFoco) {
  abrir();
  controle.abrirPagina(QStringLiteral("permissoes"));
  tela::assentar(janela);
  EXPECT_EQ(focado(), QStringLiteral("fecharPagina"));
  for (int i = 0; i < 30; ++i) {
    tecla(Qt::Key_Tab);
    ASSERT_FALSE(dentroDe(focoAtual(), QStringLiteral("ZadePage"))) << focado().toStdString();
  }
  controle.fecharPagina();
  tela::assentar(janela);
  EXPECT_EQ(focado(), QStringLiteral("campoDoCompositor"));  // back where it was
}

// "sistema" follows the desktop's colour scheme as it changes; the View menu
// chooses light, dark or system, from the keyboard.
TEST_F(Teclado, TemaSegueOSistemaEOMenuExibirEscolhe) {
  abrir(true, {1280, 800}, QStringLiteral("sistema"));
  const QPalette original = QGuiApplication::palette();
  EXPECT_EQ(janela->color(), QColor(QStringLiteral("#F7F8FB")));
  QPalette escura = original;
  escura.setColor(QPalette::Window, QColor(QStringLiteral("#202020")));
  escura.setColor(QPalette::WindowText, QColor(QStringLiteral("#F0F0F0")));
  QGuiApplication::setPalette(escura);
  tela::assentar(janela);
  EXPECT_TRUE(controle.escuro());
  EXPECT_EQ(janela->color(), QColor(QStringLiteral("#0E1117")));
  QGuiApplication::setPalette(original);
  tela::assentar(janela);
  EXPECT_EQ(janela->color(), QColor(QStringLiteral("#F7F8FB")));

  QSignalSpy escolhas(&controle, &ControleDaTela::temaEscolhido);
  item("menu-barra-Exibir")->forceActiveFocus(Qt::TabFocusReason);
  tecla(Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("menu-Exibir")));
  auto *escuro = item("menu-tema:escuro");
  ASSERT_TRUE(escuro);
  escuro->forceActiveFocus(Qt::TabFocusReason);
  tecla(Qt::Key_Return);
  ASSERT_EQ(escolhas.count(), 1);
  EXPECT_EQ(escolhas.first().first().toString(), QStringLiteral("escuro"));
  EXPECT_EQ(controle.modoTema(), QStringLiteral("escuro"));
  EXPECT_EQ(janela->color(), QColor(QStringLiteral("#0E1117")));
  controle.escolherTema(QStringLiteral("qualquer"));
  EXPECT_EQ(escolhas.count(), 1);
  // The shortcuts stand in one column at the menu's right edge.
  item("menu-barra-Exibir")->forceActiveFocus(Qt::TabFocusReason);
  tecla(Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("menu-Exibir")));
  QQuickItem *a = item("atalho-lateral"), *b = item("atalho-telaCheia");
  ASSERT_TRUE(a && b);
  EXPECT_DOUBLE_EQ(naCena(a).right(), naCena(b).right());
}

// The screens a person meets first, at 1280 x 800 and 860 x 700, light and
// dark, saved for a person to look at: the welcome screen, the provider page,
// a conversation, its message menu and edit dialog, the permission page and,
// narrow, the conversation drawer.
class FotosDasTelas : public Teclado, public ::testing::WithParamInterface<std::tuple<int, const char *>> {};

TEST_P(FotosDasTelas, TelasPrincipais) {
  const auto [largura, modoC] = GetParam();
  const QString modo = QString::fromLatin1(modoC);
  const QSize tamanho = largura == 1280 ? QSize(1280, 800) : QSize(860, 700);
  const QString sufixo = QStringLiteral("_%1_").arg(largura) + modo;
  motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("Como somo uma lista em Python?"),
                                QStringLiteral("completed"));
  Message r = motor.nova(QStringLiteral("assistant"),
                         QStringLiteral("Use `sum`:\n\n```python\nnumeros = [1, 2, 3]\nprint(sum(numeros))\n```\n\n"
                                        "| entrada | saída |\n|---|---|\n| [1, 2, 3] | 6 |\n| [] | 0 |\n"),
                         QStringLiteral("completed"));
  r.model = QStringLiteral("modelo-local");
  motor.mensagens << r;
  abrir(false, tamanho, modo);
  tela::foto(janela, QStringLiteral("boas_vindas") + sufixo);

  QQuickItem *provedor = tela::achar<QQuickItem>(janela, QStringLiteral("ProviderPage"));
  ASSERT_TRUE(provedor);
  provedor->setProperty("presetId", QStringLiteral("custom"));
  provedor->setVisible(true);
  QMetaObject::invokeMethod(provedor, "abrir");
  tela::assentar(janela);
  // The temperature as Portuguese writes a decimal.
  QObject *temperatura = tela::achar(janela, QStringLiteral("rotuloDaTemperatura"));
  ASSERT_TRUE(temperatura);
  EXPECT_EQ(temperatura->property("text").toString(), QStringLiteral("Temperatura · 0,7"));
  tela::foto(janela, QStringLiteral("provedor") + sufixo);
  // A failed test's message is scrolled into view; "Salvar" stays in view.
  QQuickItem *testar = item("testarProvedor");
  ASSERT_TRUE(testar);
  testar->forceActiveFocus(Qt::TabFocusReason);
  tecla(Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("mensagemDoProvedor") != nullptr; }, 5000));
  tela::assentar(janela);
  tela::assentar(janela);
  QQuickItem *rolagem = item("rolagemDoProvedor");
  QQuickItem *mensagem = item("mensagemDoProvedor");
  QQuickItem *salvar = item("salvarProvedor");
  ASSERT_TRUE(rolagem && mensagem && salvar);
  EXPECT_TRUE(naCena(rolagem).contains(naCena(mensagem))) << naCena(mensagem).bottom() << " > " << naCena(rolagem).bottom();
  EXPECT_TRUE(naCena(provedor).contains(naCena(salvar))) << naCena(salvar).bottom() << " > " << naCena(provedor).bottom();
  tela::foto(janela, QStringLiteral("provedor_com_mensagem") + sufixo);
  provedor->setVisible(false);

  controle.definirAparencia(modo, 1.0, true);
  tela::assentar(janela);
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("acao-mais") != nullptr; }, 3000));
  tela::assentar(janela);
  tela::foto(janela, QStringLiteral("conversa") + sufixo);
  // Selected text in the composer reads in its own colour over the selection.
  estado()->definirTexto(QStringLiteral("um texto selecionado no compositor"));
  QQuickItem *campo = item("campoDoCompositor");
  ASSERT_TRUE(campo);
  QMetaObject::invokeMethod(campo, "selectAll");
  tela::assentar(janela);
  EXPECT_EQ(campo->property("selectedTextColor").value<QColor>(), campo->property("color").value<QColor>());
  tela::foto(janela, QStringLiteral("compositor_com_selecao") + sufixo);
  estado()->definirTexto(QString());

  // The message menu of the question, at the window's right edge: inside
  // the window.
  QQuickItem *mais = nullptr;
  tela::cadaObjeto(janela, [&](QObject *o) {
    auto *i = qobject_cast<QQuickItem *>(o);
    if (tela::visivel(i) && o->objectName() == QStringLiteral("acao-mais") &&
        (!mais || naCena(i).right() > naCena(mais).right()))
      mais = i;
  });
  ASSERT_TRUE(mais);
  mais->forceActiveFocus(Qt::TabFocusReason);
  tecla(Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("menuDaMensagem")));
  tela::assentar(janela);
  auto *menu = qobject_cast<QQuickItem *>(objeto("menuDaMensagem")->property("contentItem").value<QObject *>());
  ASSERT_TRUE(menu);
  const QRectF m = naCena(menu);
  EXPECT_LE(m.right(), janela->width() - 4);
  EXPECT_GE(m.left(), 4);
  tela::foto(janela, QStringLiteral("menu_da_mensagem") + sufixo);
  tecla(Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !objeto("menuDaMensagem")->property("visible").toBool(); }, 3000));

  QQuickItem *editar = nullptr;
  tela::cadaObjeto(janela, [&](QObject *o) {
    auto *i = qobject_cast<QQuickItem *>(o);
    if (!editar && tela::visivel(i) && o->objectName() == QStringLiteral("acao-editar")) editar = i;
  });
  ASSERT_TRUE(editar);
  editar->forceActiveFocus(Qt::TabFocusReason);
  tecla(Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("editarEReenviar")));
  tela::assentar(janela);
  tela::foto(janela, QStringLiteral("editar_e_reenviar") + sufixo);
  tecla(Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !objeto("editarEReenviar")->property("visible").toBool(); }, 3000));

  controle.abrirPagina(QStringLiteral("permissoes"));
  tela::assentar(janela);
  tela::foto(janela, QStringLiteral("permissoes") + sufixo);
  controle.fecharPagina();
  tela::assentar(janela);

  if (largura < 900) {
    QObject *gaveta = objeto("gavetaDeConversas");
    ASSERT_TRUE(gaveta);
    QMetaObject::invokeMethod(gaveta, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return gaveta->property("position").toReal() == 1.0; }, 3000));
    tela::assentar(janela);
    // A scrim over the messages it covers.
    EXPECT_TRUE(tela::visivel(item("veuDaGaveta")));
    tela::foto(janela, QStringLiteral("gaveta") + sufixo);
    QMetaObject::invokeMethod(gaveta, "close");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gaveta->property("visible").toBool(); }, 3000));
  }
}

INSTANTIATE_TEST_SUITE_P(TamanhosETemas, FotosDasTelas,
                         ::testing::Combine(::testing::Values(1280, 860), ::testing::Values("claro", "escuro")));

// The sign-in screen inside the root, by keyboard: sign-up's three checks
// in order, the password field read as a password, the sentence of a
// refused sign-in in its box, the mode switch keeping what was typed, and a
// sign-in that closes the page; light and dark pictures of both modes.
TEST_F(Teclado, TelaDaContaConfereOFormularioEEntraPeloTeclado) {
  struct Chamada {
    QString email, indicacao, nome, modo, senha;
  };
  QList<Chamada> chamadas;
  bool recusar = true;
  GanchosDaConta &g = ServicosDaConta::instance().ganchos;
  g.entrarNaConta = [&](QString email, QString indicacao, QString nome, QString modo,
                        QString senha) -> QCoro::Task<void> {
    chamadas << Chamada{email, indicacao, nome, modo, senha};
    if (recusar) throw LlmException(QStringLiteral("recusada"), 401, QStringLiteral("invalid_credentials"));
    co_return;
  };
  for (const QString modo : {QStringLiteral("claro"), QStringLiteral("escuro")}) {
    chamadas.clear();
    recusar = true;
    abrir(false, {1280, 800}, modo);
    controle.abrirPagina(QStringLiteral("conta-criar"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("ContaPage") != nullptr; }, 3000));
    tela::assentar(janela);
    EXPECT_EQ(focado(), QStringLiteral("conta-nome"));
    EXPECT_EQ(item("conta-titulo")->property("text").toString(), QStringLiteral("Criar conta"));
    teclar(QStringLiteral("Ana"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(focado(), QStringLiteral("conta-email"));
    teclar(QStringLiteral("a@b"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(focado(), QStringLiteral("conta-senha"));
    QQuickItem *senha = focoAtual();
    teclar(QStringLiteral("curta7!"));
    tecla(Qt::Key_Return);
    auto erro = [&] {
      QQuickItem *e = item("conta-erro-texto");
      return e ? e->property("text").toString() : QString();
    };
    EXPECT_EQ(erro(), QStringLiteral("Informe um e-mail válido."));
    QQuickItem *email = item("conta-email");
    email->forceActiveFocus(Qt::TabFocusReason);
    teclar(QStringLiteral(".co"));
    senha->forceActiveFocus(Qt::TabFocusReason);
    tecla(Qt::Key_Return);
    EXPECT_EQ(erro(), QStringLiteral("A senha precisa de pelo menos 8 caracteres."));
    // A press takes the focus from the field: the person goes back to it.
    senha->forceActiveFocus(Qt::TabFocusReason);
    teclar(QStringLiteral("x"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(erro(), QStringLiteral("Para criar a conta, aceite os Termos de Uso e a Política de Privacidade."));
    EXPECT_TRUE(chamadas.isEmpty());
    // The error box and the password field as a screen reader meets them.
    QAccessibleInterface *caixa = QAccessible::queryAccessibleInterface(item("conta-erro"));
    ASSERT_TRUE(caixa);
    EXPECT_EQ(caixa->text(QAccessible::Name), erro());
    QAccessibleInterface *campo = QAccessible::queryAccessibleInterface(senha);
    ASSERT_TRUE(campo);
    EXPECT_EQ(campo->text(QAccessible::Name), QStringLiteral("Senha"));
    EXPECT_TRUE(campo->state().passwordEdit);
    EXPECT_FALSE(campo->text(QAccessible::Value).contains(QStringLiteral("curta")));
    tela::foto(janela, QStringLiteral("conta_criar_com_erro_") + modo);

    // The terms box pressed as a screen reader does.
    QQuickItem *termos = item("conta-termos");
    QAccessibleInterface *caixaDosTermos = QAccessible::queryAccessibleInterface(termos);
    ASSERT_TRUE(caixaDosTermos && caixaDosTermos->actionInterface());
    caixaDosTermos->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    tela::assentar(janela);
    EXPECT_TRUE(termos->property("checked").toBool());
    senha->forceActiveFocus(Qt::TabFocusReason);
    tecla(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chamadas.isEmpty() && !erro().isEmpty(); }, 3000));
    EXPECT_EQ(chamadas[0].email, QStringLiteral("a@b.co"));
    EXPECT_EQ(chamadas[0].nome, QStringLiteral("Ana"));
    EXPECT_EQ(chamadas[0].modo, QStringLiteral("signup"));
    EXPECT_EQ(chamadas[0].senha, QStringLiteral("curta7!x"));
    EXPECT_EQ(erro(), QStringLiteral("E-mail ou senha não conferem. A senha diferencia letras maiúsculas e minúsculas."));

    // Sign-in mode keeps the typed fields; a 1-character password goes.
    QQuickItem *alternar = item("conta-alternar-modo");
    alternar->forceActiveFocus(Qt::TabFocusReason);
    tecla(Qt::Key_Return);
    EXPECT_EQ(item("conta-titulo")->property("text").toString(), QStringLiteral("Entrar"));
    EXPECT_TRUE(erro().isEmpty());
    EXPECT_FALSE(item("conta-nome"));
    EXPECT_EQ(item("conta-email")->property("text").toString(), QStringLiteral("a@b.co"));
    tela::foto(janela, QStringLiteral("conta_entrar_") + modo);
    recusar = false;
    senha = item("conta-senha");
    QMetaObject::invokeMethod(senha, "selectAll");
    senha->forceActiveFocus(Qt::TabFocusReason);
    teclar(QStringLiteral("z"));
    tecla(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controle.paginaNoLayout().isEmpty(); }, 3000));
    ASSERT_EQ(chamadas.size(), 2);
    EXPECT_EQ(chamadas[1].modo, QStringLiteral("signin"));
    EXPECT_EQ(chamadas[1].senha, QStringLiteral("z"));
    EXPECT_EQ(chamadas[1].nome, QStringLiteral("Ana"));
    EXPECT_TRUE(ServicosDaConta::instance().entrou);
    tela::assentar(janela);
    EXPECT_FALSE(tela::achar(janela, QStringLiteral("conta-senha")));
    qml.reset();
    janela = nullptr;
  }
  g = GanchosDaConta();
}
