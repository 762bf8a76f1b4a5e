// The chat page as a person sees it: the real QML module in a window over
// the engine in memory, acted on with the keyboard and the mouse.
#include "motor_falso.h"
#include "ui/tela.h"
#include "ui/zade/anexos.h"
#include "ui/zade/regras_do_zade.h"
#include "ui/zade/zade_page.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <gtest/gtest.h>

namespace {

// QTest types into a window one key at a time.
void teclar(QWindow *w, const QString &texto) {
  for (const QChar c : texto) QTest::keyClick(w, c.toLatin1());
}

class TelaDoZade : public ::testing::Test {
protected:
  void abrir(int largura = 1280, int altura = 800, bool escuro = false) {
    tela::prepararGraficos();
    motor.instalar();
    prepararMotorQml(qml);
    QObject::connect(&qml, &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    QQmlComponent c(&qml);
    c.setData(QByteArrayLiteral("import QtQuick\nimport QtQuick.Window\nimport Vexora.Comum\nimport Vexora.Zade\n"
                                "Window { id: j; property bool escuro: false; color: Tema.fundo\n"
                                "  Binding { target: Tema; property: \"escuro\"; value: j.escuro }\n"
                                "  ZadePage { anchors.fill: parent } }"),
              QUrl(QStringLiteral("qrc:/teste/Janela.qml")));
    janela.reset(qobject_cast<QQuickWindow *>(c.create()));
    ASSERT_TRUE(janela) << c.errorString().toStdString();
    janela->setProperty("escuro", escuro);
    janela->resize(largura, altura);
    janela->show();
    janela->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    assentar();
  }
  void TearDown() override {
    if (janela) janela->setProperty("escuro", false);
    janela.reset();
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
  }
  void assentar() {
    for (int i = 0; i < 3; ++i) {
      QTest::qWait(0);
      QCoreApplication::processEvents();
    }
  }
  QQuickItem *item(const QString &nome) { return tela::achar<QQuickItem>(janela.get(), nome); }
  // The list's furthest scroll, as the list reckons it.
  static qreal maximaDaLista(QQuickItem *lista) {
    return lista->property("contentHeight").toReal() - lista->height() + lista->property("originY").toReal();
  }
  // Whether the row ends at the list's bottom edge, past the footer's room.
  bool naBordaDeBaixo(QQuickItem *lista, const QString &linha) {
    QQuickItem *l = item(linha);
    if (!l) return false;
    const qreal fim = l->mapRectToItem(lista, QRectF(0, 0, l->width(), l->height())).bottom();
    return fim <= lista->height() + 1 && fim > lista->height() - 40;
  }
  ZadePageState *estado() { return item(QStringLiteral("ZadePage"))->property("estado").value<ZadePageState *>(); }
  void clicar(const QString &nome) { ASSERT_TRUE(tela::clicar(janela.get(), item(nome))) << nome.toStdString(); }
  // Pressed as a screen reader presses it.
  void apertar(const QString &nome) {
    QQuickItem *i = item(nome);
    ASSERT_TRUE(i) << nome.toStdString();
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(i);
    ASSERT_TRUE(a && a->actionInterface()) << nome.toStdString();
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    assentar();
  }
  void digitar(const QString &texto) {
    item(QStringLiteral("campoDoCompositor"))->forceActiveFocus();
    teclar(janela.get(), texto);
  }

  MotorFalso motor;
  QQmlEngine qml;
  std::unique_ptr<QQuickWindow> janela;
  QStringList avisos;
};

} // namespace

TEST_F(TelaDoZade, EnterEnviaShiftEnterQuebraECtrlEnterQuandoPreferido) {
  abrir();
  digitar(QStringLiteral("primeira linha"));
  QTest::keyClick(janela.get(), Qt::Key_Return, Qt::ShiftModifier);
  teclar(janela.get(), QStringLiteral("segunda"));
  EXPECT_EQ(estado()->textoDoCompositor(), QStringLiteral("primeira linha\nsegunda"));
  // The keypad's Enter is not bound.
  QTest::keyClick(janela.get(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_TRUE(motor.chamadas.isEmpty());
  estado()->definirTexto(QStringLiteral("primeira linha\nsegunda"));
  QTest::keyClick(janela.get(), Qt::Key_Return);
  assentar();
  EXPECT_EQ(motor.chamadas, QStringList{QStringLiteral("send:primeira linha\nsegunda+0")});
  EXPECT_EQ(estado()->textoDoCompositor(), QString());
  EXPECT_EQ(item(QStringLiteral("campoDoCompositor"))->property("text").toString(), QString());
  // The answer runs: stop shows, send queues.
  EXPECT_TRUE(tela::visivel(item(QStringLiteral("compositor-parar"))));
  EXPECT_EQ(estado()->dicaDoEnviar(), QStringLiteral("Mandar para a fila"));
  clicar(QStringLiteral("compositor-parar"));
  EXPECT_TRUE(motor.chamadas.contains(QStringLiteral("stop")));

  // With "send_on_enter" off, Enter breaks the line and Ctrl+Enter sends.
  ServicosDoZade::instance().ganchos.preferencias.enviarComEnter = [] { return false; };
  motor.gerando = false;
  ServicosDoZade::instance().notificar();
  EXPECT_EQ(estado()->dicaDoEnviar(), QStringLiteral("Enviar (Ctrl+Enter)"));
  motor.chamadas.clear();
  digitar(QStringLiteral("a"));
  QTest::keyClick(janela.get(), Qt::Key_Return);
  teclar(janela.get(), QStringLiteral("b"));
  EXPECT_TRUE(motor.chamadas.isEmpty());
  QTest::keyClick(janela.get(), Qt::Key_Return, Qt::ControlModifier);
  assentar();
  EXPECT_EQ(motor.chamadas, QStringList{QStringLiteral("send:a\nb+0")});
}

TEST_F(TelaDoZade, RodapeCompactoAbaixoDe620) {
  abrir(700, 700);
  auto *compositor = item(QStringLiteral("CompositorDaConversa"));
  ASSERT_TRUE(compositor);
  // The footer is the card's width less its 12 px paddings.
  auto larguraDoRodape = [&](double w) {
    janela->resize(int(w), 700);
    assentar();
    return item(QStringLiteral("rodape-compacto")) != nullptr;
  };
  const double margens = janela->width() - item(QStringLiteral("rodape-largo"))->width();
  EXPECT_TRUE(larguraDoRodape(619 + margens));
  EXPECT_FALSE(larguraDoRodape(620 + margens));
}

// The queue as the person sees it: five rows, the refusal for a sixth, the
// confirmation before cancelling, "Continuar" after a pause.
TEST_F(TelaDoZade, FilaNaTela) {
  abrir(1280, 800);
  motor.comecarResposta(QStringLiteral("Pensando"));
  for (int i = 1; i <= 6; ++i) {
    digitar(QStringLiteral("pedido %1").arg(i));
    QTest::keyClick(janela.get(), Qt::Key_Return);
    assentar();
  }
  EXPECT_EQ(motor.fila().size(), 5);
  EXPECT_EQ(item(QStringLiteral("textoDaBarraDoZade"))->property("text").toString(),
            QStringLiteral("A fila está cheia (5). Espere terminar ou limpe a fila."));
  EXPECT_EQ(estado()->textoDoCompositor(), QStringLiteral("pedido 6"));
  const QString primeiro = motor.fila().first().id;
  EXPECT_TRUE(tela::visivel(item(QStringLiteral("linha-fila-") + primeiro)));
  EXPECT_EQ(item(QStringLiteral("posicao-") + primeiro)->property("text").toString(), QStringLiteral("Próxima na fila"));

  apertar(QStringLiteral("cancelar-") + primeiro);
  auto *dialogo = tela::achar(janela.get(), QStringLiteral("confirmarCancelarNaFila"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogo->property("opened").toBool(); }, 3000));
  apertar(QStringLiteral("confirmarCancelarVoltar"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogo->property("visible").toBool(); }, 3000));
  EXPECT_EQ(motor.fila().size(), 5);
  apertar(QStringLiteral("cancelar-") + primeiro);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogo->property("opened").toBool(); }, 3000));
  apertar(QStringLiteral("confirmarCancelarSim"));
  assentar();
  EXPECT_EQ(motor.fila().size(), 4);

  motor.parada = std::pair(QStringLiteral("falhou"), QStringLiteral("Sem rede"));
  ServicosDoZade::instance().notificar();
  assentar();
  EXPECT_EQ(item(QStringLiteral("cabecalhoDaFila"))->property("text").toString(),
            QStringLiteral("4 na fila · em pausa porque a resposta anterior falhou: Sem rede"));
  apertar(QStringLiteral("continuarFila"));
  EXPECT_FALSE(motor.parada);
}

// The edit dialog is built by the first edit, and each later edit shows
// the message it was asked for.
TEST_F(TelaDoZade, EditarEReenviarDaPrimeiraVezEDasSeguintes) {
  const Message primeira = motor.nova(QStringLiteral("user"), QStringLiteral("primeira pergunta"), QStringLiteral("completed"));
  const Message segunda = motor.nova(QStringLiteral("user"), QStringLiteral("segunda pergunta"), QStringLiteral("completed"));
  motor.mensagens << primeira << motor.nova(QStringLiteral("assistant"), QStringLiteral("resposta"), QStringLiteral("completed"))
                  << segunda;
  abrir();
  EXPECT_FALSE(tela::achar(janela.get(), QStringLiteral("editarEReenviar")));

  estado()->acaoDaMensagem(primeira.id, QStringLiteral("edit"));
  assentar();
  auto *dialogo = tela::achar(janela.get(), QStringLiteral("editarEReenviar"));
  ASSERT_TRUE(dialogo);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogo->property("opened").toBool(); }, 3000));
  EXPECT_EQ(item(QStringLiteral("campoDeEditarEReenviar"))->property("text").toString(), QStringLiteral("primeira pergunta"));
  QMetaObject::invokeMethod(dialogo, "close");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogo->property("visible").toBool(); }, 3000));

  estado()->acaoDaMensagem(segunda.id, QStringLiteral("edit"));
  assentar();
  EXPECT_EQ(tela::achar(janela.get(), QStringLiteral("editarEReenviar")), dialogo);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogo->property("opened").toBool(); }, 3000));
  EXPECT_EQ(item(QStringLiteral("campoDeEditarEReenviar"))->property("text").toString(), QStringLiteral("segunda pergunta"));
  item(QStringLiteral("campoDeEditarEReenviar"))->setProperty("text", QStringLiteral("segunda, reescrita"));
  apertar(QStringLiteral("reenviar"));
  EXPECT_TRUE(motor.chamadas.contains(QStringLiteral("edit:") + segunda.id + QStringLiteral(":segunda, reescrita")))
      << motor.chamadas.join(QLatin1Char(' ')).toStdString();
}

// A paste of 5 MB of text keeps the window answering and the whole text.
TEST_F(TelaDoZade, ColarCincoMegabytes) {
  abrir();
  QString grande;
  grande.reserve(5 * 1024 * 1024);
  const QString linha = QStringLiteral("linha de texto colado com algumas palavras para quebrar 0123456789\n");
  while (grande.size() < 5 * 1024 * 1024) grande += linha;
  QGuiApplication::clipboard()->setText(grande);
  item(QStringLiteral("campoDoCompositor"))->forceActiveFocus();
  QElapsedTimer t;
  t.start();
  QTest::keyClick(janela.get(), Qt::Key_V, Qt::ControlModifier);
  assentar();
  const qint64 ms = t.elapsed();
  EXPECT_EQ(estado()->textoColado().size(), grande.size());
  EXPECT_TRUE(tela::visivel(item(QStringLiteral("colagemGrande"))));
  EXPECT_LT(ms, 2000) << ms << " ms";
  // Typing after the paste stays quick.
  t.restart();
  teclar(janela.get(), QStringLiteral("abc"));
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_EQ(estado()->textoDoCompositor(), QStringLiteral("abc"));
  // Sent whole, after what was typed; nothing stays behind.
  QTest::keyClick(janela.get(), Qt::Key_Return);
  assentar();
  ASSERT_EQ(motor.chamadas.size(), 1);
  EXPECT_EQ(motor.chamadas.first().size(), QStringLiteral("send:abc\n\n+0").size() + grande.size());
  EXPECT_TRUE(estado()->textoColado().isEmpty());
  // A short paste goes into the field as usual.
  QGuiApplication::clipboard()->setText(QStringLiteral("curto"));
  QTest::keyClick(janela.get(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(estado()->textoDoCompositor(), QStringLiteral("curto"));
}

// Screenshots of the empty state and of a conversation mid-answer, light
// and dark, at both sizes.
TEST_F(TelaDoZade, Fotos) {
  motor.nome = QStringLiteral("Ana Maria");
  for (const bool escuro : {false, true}) {
    for (const QSize tamanho : {QSize(1280, 800), QSize(860, 700)}) {
      motor.mensagens.clear();
      motor.gerando = false;
      motor.emStreaming.reset();
      abrir(tamanho.width(), tamanho.height(), escuro);
      const QString sufixo = (escuro ? QStringLiteral("_escuro_") : QStringLiteral("_claro_")) +
                             QString::number(tamanho.width()) + QLatin1Char('x') + QString::number(tamanho.height());
      EXPECT_TRUE(tela::visivel(item(QStringLiteral("vexora-empty-content"))));
      tela::foto(janela.get(), QStringLiteral("zade_vazio") + sufixo);

      motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("Me explique como funciona uma fila de envio."), QStringLiteral("completed"));
      Message r = motor.nova(QStringLiteral("assistant"),
                             QStringLiteral("Claro! Uma **fila de envio** guarda as mensagens que você manda enquanto uma resposta ainda está em andamento.\n\n"
                                            "1. A resposta atual termina.\n2. A próxima mensagem da fila é enviada.\n\n```cpp\nwhile (!fila.vazia()) enviar(fila.tirar());\n```\n"),
                             QStringLiteral("completed"));
      r.model = QStringLiteral("modelo-local");
      motor.mensagens << r;
      motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("E se eu parar a resposta?"), QStringLiteral("completed"));
      motor.comecarResposta(QStringLiteral("Se você tocar em **Parar**, a resposta é interrompida e a fila"));
      motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("Mostre um exemplo"), QStringLiteral("queued"));
      ServicosDoZade::instance().notificar();
      assentar();
      motor.acrescentar(QStringLiteral(" fica em pausa até você tocar em Continuar."));
      assentar();
      EXPECT_TRUE(tela::visivel(item(QStringLiteral("listaDeMensagens"))));
      tela::foto(janela.get(), QStringLiteral("zade_conversa") + sufixo);
      janela.reset();
    }
  }
}

// A long conversation builds rows only for what is in sight plus the list's
// cache, whatever the rows' heights before they are laid out; and so it does
// when the list moves to the end.
TEST_F(TelaDoZade, MilMensagensConstroemSoAsLinhasAVista) {
  auto nova = [&](int i) {
    return motor.nova(i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                      i % 2 ? QStringLiteral("Resposta **%1** com uma lista:\n\n- um\n- dois\n").arg(i)
                            : QStringLiteral("Pergunta número %1?").arg(i),
                      QStringLiteral("completed"));
  };
  motor.mensagens << nova(0);
  abrir(1280, 800);
  QQuickItem *lista = item(QStringLiteral("listaDeMensagens"));
  ASSERT_TRUE(lista);
  auto *conteudo = lista->property("contentItem").value<QQuickItem *>();
  ASSERT_TRUE(conteudo);
  // Every row built arrives as a child item of the list's content.
  int construidas = 0;
  qsizetype filhos = conteudo->childItems().size();
  QObject contagem;
  QObject::connect(conteudo, &QQuickItem::childrenChanged, &contagem, [&] {
    const qsizetype agora = conteudo->childItems().size();
    if (agora > filhos) construidas += int(agora - filhos);
    filhos = agora;
  });
  for (int i = 1; i < 1000; ++i) motor.mensagens << nova(i);
  ServicosDoZade::instance().notificar();
  assentar();
  auto vivas = [&] {
    int n = 0;
    tela::cadaObjeto(janela.get(), [&](QObject *o) {
      if (o->objectName().startsWith(QStringLiteral("viva-"))) ++n;
    });
    return n;
  };
  // 800 px of window and 600 px of cache each side hold a few dozen rows.
  EXPECT_GT(vivas(), 0);
  EXPECT_LE(construidas, 100);
  QMetaObject::invokeMethod(lista, "positionViewAtEnd");
  assentar();
  EXPECT_LE(construidas, 200);
  EXPECT_LE(vivas(), 100);
  EXPECT_TRUE(item(QStringLiteral("viva-m1000")));

  // Once settled at the end, nothing in the list moves on its own: the
  // window draws no frame after frame while the person only reads.
  int quadros = 0;
  QObject::connect(janela.get(), &QQuickWindow::frameSwapped, &contagem, [&] { ++quadros; });
  QTest::qWait(300);
  EXPECT_LE(quadros, 5);

  // Scrolled back a long way, "Ir para o fim" glides to the newest message,
  // however far the list's estimate of the rows between was off, and shows
  // rows on every frame of the way; there, the rows it built stay still.
  // Only the last window of the way glides: every frame of the rest would
  // build the rows it passes, and a glide paced by frames waits for them.
  lista->setProperty("contentY", lista->property("contentY").toReal() - 20000);
  estado()->rolou(true, lista->property("contentY").toReal(), 1e9, false);
  assentar();
  int vazios = 0;
  // Counted from the request on: a frame of the scroll back may still come.
  qreal maisLonge = 0;
  bool pedido = false;
  QObject::connect(estado(), &ZadePageState::rolarParaOFim, &contagem, [&] { pedido = true; });
  QObject::connect(janela.get(), &QQuickWindow::frameSwapped, &contagem, [&] {
    if (pedido) maisLonge = std::max(maisLonge, maximaDaLista(lista) - lista->property("contentY").toReal());
    bool algum = false;
    tela::cadaObjeto(janela.get(), [&](QObject *o) {
      auto *linha = qobject_cast<QQuickItem *>(o);
      if (algum || !linha || !o->objectName().startsWith(QStringLiteral("viva-"))) return;
      const qreal y = linha->mapToItem(lista, QPointF(0, 0)).y();
      algum = y < lista->height() && y + linha->height() > 0;
    });
    if (!algum) ++vazios;
  });
  clicar(QStringLiteral("irParaOFim"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return naBordaDeBaixo(lista, QStringLiteral("viva-m1000")); }, 5000));
  EXPECT_EQ(vazios, 0);
  EXPECT_LE(maisLonge, 2 * lista->height());
  // Over a second: a row's clock, if it ran, would tick in it.
  quadros = 0;
  QTest::qWait(1100);
  EXPECT_LE(quadros, 5);
}

// A conversation opens at its newest message, though its rows, placed at a
// typical height, grow once laid out.
TEST_F(TelaDoZade, ConversaAbreNaMensagemMaisNova) {
  const QString longa = QStringLiteral("Uma linha da resposta que ocupa a largura.\n\n").repeated(8);
  for (int i = 0; i < 12; ++i)
    motor.mensagens << motor.nova(i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                  i % 2 ? longa : QStringLiteral("Pergunta %1?").arg(i), QStringLiteral("completed"));
  abrir(1280, 800);
  QQuickItem *lista = item(QStringLiteral("listaDeMensagens"));
  ASSERT_TRUE(lista);
  EXPECT_TRUE(QTest::qWaitFor([&] { return naBordaDeBaixo(lista, QStringLiteral("viva-m12")); }, 5000));
  tela::foto(janela.get(), QStringLiteral("zade-conversa-aberta-no-fim"));
}

// While it follows, the list keeps the end of the live answer in sight as
// the answer reveals its text. A drag of the scroll bar stops the following
// as a drag of the list does: the answer's next pieces leave the view where
// the person put it, and a drag back to the end follows again.
TEST_F(TelaDoZade, BarraDeRolagemArrastadaParaDeSeguirAResposta) {
  const QString longa = QStringLiteral("Uma linha da resposta que ocupa a largura.\n\n").repeated(8);
  for (int i = 0; i < 6; ++i)
    motor.mensagens << motor.nova(i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                  i % 2 ? longa : QStringLiteral("Pergunta %1?").arg(i), QStringLiteral("completed"));
  motor.comecarResposta(QStringLiteral("A resposta começa."));
  abrir(1280, 800);
  QQuickItem *lista = item(QStringLiteral("listaDeMensagens"));
  auto *barra = item(QStringLiteral("rolagemDasMensagens"));
  ASSERT_TRUE(lista && barra);
  auto *puxador = barra->property("contentItem").value<QQuickItem *>();
  ASSERT_TRUE(puxador);
  auto noFim = [&] { return lista->property("contentY").toReal() >= maximaDaLista(lista) - 1; };
  ASSERT_TRUE(QTest::qWaitFor(noFim, 5000));
  ASSERT_TRUE(estado()->seguindoOFim());

  // The handle dragged by the mouse to a height in the window.
  auto arrastar = [&](int ate) {
    const QPoint de = puxador->mapToScene(QPointF(puxador->width() / 2, puxador->height() / 2)).toPoint();
    QTest::mousePress(janela.get(), Qt::LeftButton, {}, de);
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(janela.get(), QPoint(de.x(), de.y() + (ate - de.y()) * i / 4));
    QTest::mouseRelease(janela.get(), Qt::LeftButton, {}, QPoint(de.x(), ate));
    assentar();
  };
  arrastar(300);
  EXPECT_FALSE(estado()->seguindoOFim());
  EXPECT_TRUE(item(QStringLiteral("irParaOFim"))->isVisible());
  const qreal onde = lista->property("contentY").toReal();
  for (int i = 0; i < 5; ++i) {
    motor.acrescentar(QStringLiteral("Mais um parágrafo %1.\n\n").arg(i));
    assentar();
  }
  // Still where it was left, give or take the pixel the layout rounds to.
  EXPECT_NEAR(lista->property("contentY").toReal(), onde, 1.0);
  EXPECT_FALSE(noFim());

  arrastar(janela->height() - 2);
  EXPECT_TRUE(estado()->seguindoOFim());
  // Only pressed, the bar leaves the following as it was.
  arrastar(int(puxador->mapToScene(QPointF(0, puxador->height() / 2)).y()));
  EXPECT_TRUE(estado()->seguindoOFim());
  EXPECT_FALSE(item(QStringLiteral("irParaOFim"))->isVisible());
  motor.acrescentar(QStringLiteral("O último parágrafo.\n\n"));
  EXPECT_TRUE(QTest::qWaitFor(noFim, 5000));
}

// A long streaming answer draws only the pieces near the band the list
// shows: every piece in the window is drawn whichever way the person
// scrolls, pieces far off are skipped, and the finished answer draws all.
TEST_F(TelaDoZade, RespostaLongaDesenhaSoOsPedacosPertoDaJanela) {
  motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("Escreva o relatório."), QStringLiteral("completed"));
  motor.comecarResposta();
  abrir(1280, 800);
  auto *vista = item(QStringLiteral("respostaTransmitida"));
  QString paragrafo = QStringLiteral("Um parágrafo longo do relatório com **negrito** e `código`, que segue por um bom trecho. ");
  paragrafo = paragrafo.repeated(6) + QStringLiteral("\n\n");
  for (int i = 0; i < 40; ++i) {
    motor.acrescentar(QStringLiteral("Parte %1: ").arg(i) + paragrafo);
    if (!vista) vista = item(QStringLiteral("respostaTransmitida"));
    if (vista) vista->property("estado").value<QObject *>()->setProperty("animacoesDesligadas", true);
    assentar();
  }
  ASSERT_TRUE(vista);
  auto pedacos = [&] {
    QList<QQuickItem *> l;
    tela::cadaObjeto(janela.get(), [&](QObject *o) {
      if (o->objectName().startsWith(QStringLiteral("pedaco-"))) l << qobject_cast<QQuickItem *>(o);
    });
    return l;
  };
  // Every piece that shows in the window is drawn; returns how many are not.
  auto conferir = [&](const char *onde) {
    int ocultos = 0;
    for (QQuickItem *p : pedacos()) {
      const QRectF r = p->mapRectToScene(QRectF(0, 0, p->width(), p->height()));
      if (r.bottom() >= 0 && r.top() <= janela->height()) {
        EXPECT_EQ(p->opacity(), 1.0) << onde;
      }
      if (p->opacity() == 0) ++ocultos;
    }
    return ocultos;
  };
  EXPECT_GE(pedacos().size(), 20);
  EXPECT_GT(conferir("no fim"), 0);
  tela::foto(janela.get(), QStringLiteral("zade-resposta-longa-fim"));
  QQuickItem *lista = item(QStringLiteral("listaDeMensagens"));
  QMetaObject::invokeMethod(lista, "positionViewAtBeginning");
  assentar();
  EXPECT_GT(conferir("no começo"), 0);
  tela::foto(janela.get(), QStringLiteral("zade-resposta-longa-comeco"));
  lista->setProperty("contentY", lista->property("contentY").toReal() + 1500);
  assentar();
  conferir("no meio");
  tela::foto(janela.get(), QStringLiteral("zade-resposta-longa-meio"));

  Message &r = motor.mensagens.last();
  r.status = QStringLiteral("completed");
  motor.emStreaming.reset();
  motor.gerando = false;
  ServicosDoZade::instance().notificar();
  assentar();
  EXPECT_EQ(conferir("terminada"), 0);
}

// A new answer streaming under a very long finished one: the long row is
// built once and stays, however the rows under it grow (it used to be
// released and built again over and over, each time from a placeholder
// height, while the list held on to its end).
TEST_F(TelaDoZade, RespostaLongaAcimaDaQueChegaNaoEhRefeita) {
  QString longa;
  for (int secao = 0; secao < 60; ++secao) {
    longa += QStringLiteral("## Seção %1\n\nUm parágrafo com **negrito** e `código`.\n\n").arg(secao);
    longa += QStringLiteral("| coluna | valor |\n|---|---:|\n| a | %1 |\n| b | %2 |\n\n").arg(secao).arg(2 * secao);
    longa += QStringLiteral("```cpp\nint v = f(%1);\nint w = g(v);\n```\n\n").arg(secao);
  }
  motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("O relatório."), QStringLiteral("completed"));
  Message anterior = motor.nova(QStringLiteral("assistant"), longa, QStringLiteral("completed"));
  motor.mensagens << anterior;
  motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("E agora?"), QStringLiteral("completed"));
  motor.comecarResposta();
  abrir(1280, 800);
  const QString nome = QStringLiteral("viva-") + anterior.id;
  QPointer<QQuickItem> linha;
  int construcoes = 0;
  for (int i = 0; i < 60; ++i) {
    motor.acrescentar(QStringLiteral("Linha %1 da nova resposta.\n\n").arg(i));
    for (int k = 0; k < 3; ++k) {
      QTest::qWait(5);
      QQuickItem *agora = item(nome);
      if (agora && agora != linha) {
        ++construcoes;
        linha = agora;
      }
    }
  }
  EXPECT_LE(construcoes, 2);
  // And the list still ends at the new answer.
  QQuickItem *lista = item(QStringLiteral("listaDeMensagens"));
  const QString viva = QStringLiteral("viva-") + *motor.emStreaming;
  EXPECT_TRUE(QTest::qWaitFor([&] { return naBordaDeBaixo(lista, viva); }, 3000));
}

// A long streamed answer of headings, lists, tables and code, in both
// themes: the end while it streams, its start scrolled back to, and the
// finished answer.
TEST_F(TelaDoZade, RespostaLongaComCodigoTabelasEListasNosDoisTemas) {
  for (const bool escuro : {false, true}) {
    motor.mensagens.clear();
    motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("Escreva o documento inteiro."),
                                  QStringLiteral("completed"));
    motor.comecarResposta();
    abrir(1280, 800, escuro);
    const QString tema = escuro ? QStringLiteral("_escuro") : QStringLiteral("_claro");
    QQuickItem *vista = nullptr;
    for (int secao = 0; secao < 14; ++secao) {
      QString t = QStringLiteral("## Seção %1\n\n").arg(secao);
      t += QStringLiteral("Um parágrafo com **negrito**, *itálico*, `código` e um [link](https://example.com/%1).\n\n").arg(secao);
      t += QStringLiteral("- item um\n- item dois com `x`\n  1. aninhado\n  2. outro\n\n");
      t += QStringLiteral("| coluna | valor |\n|---|---:|\n");
      for (int r = 0; r < 4; ++r) t += QStringLiteral("| c%1 | %2 |\n").arg(r).arg(r * secao);
      t += QStringLiteral("\n```cpp\n");
      for (int c = 0; c < 6; ++c) t += QStringLiteral("int v%1 = f(%1); // comentário\n").arg(c);
      t += QStringLiteral("```\n\n");
      motor.acrescentar(t);
      if (!vista) vista = item(QStringLiteral("respostaTransmitida"));
      if (vista) vista->property("estado").value<QObject *>()->setProperty("animacoesDesligadas", true);
      assentar();
    }
    ASSERT_TRUE(vista);
    QQuickItem *lista = item(QStringLiteral("listaDeMensagens"));
    QMetaObject::invokeMethod(lista, "positionViewAtEnd");
    assentar();
    tela::foto(janela.get(), QStringLiteral("zade-resposta-rica-transmitindo-fim") + tema);
    QMetaObject::invokeMethod(lista, "positionViewAtBeginning");
    assentar();
    tela::foto(janela.get(), QStringLiteral("zade-resposta-rica-transmitindo-comeco") + tema);

    motor.mensagens.last().status = QStringLiteral("completed");
    motor.emStreaming.reset();
    motor.gerando = false;
    ServicosDoZade::instance().notificar();
    for (int i = 0; i < 20; ++i) assentar();
    QMetaObject::invokeMethod(lista, "positionViewAtEnd");
    assentar();
    tela::foto(janela.get(), QStringLiteral("zade-resposta-rica-terminada") + tema);
    janela.reset();
  }
}

// An SSH project's banners: reconnecting by itself (busy, its own key) and
// offline with the person's Reconectar, pressed from the keyboard's screen
// reader; light and dark.
TEST_F(TelaDoZade, FaixasDeReconexaoDoProjetoRemoto) {
  motor.conversa.projeto = QStringLiteral("servidor da obra");
  bool reconectando = false, religa = false;
  for (const bool escuro : {false, true}) {
    const QString sufixo = escuro ? QStringLiteral("_escuro") : QStringLiteral("_claro");
    motor.chamadas.clear();
    religa = false;
    reconectando = true;
    motor.motivo = MotivoSemConversa{QStringLiteral("Reconectando sozinho com ana@srv.obra…"),
                                     QStringLiteral("A conexão caiu; tento de novo em instantes."), QStringLiteral("Reconectar")};
    abrir(1280, 800, escuro);
    GanchosDoZade::Estado &e = ServicosDoZade::instance().ganchos.estado;
    e.reconectandoProjeto = [&] { return reconectando; };
    e.conectarProjetoRemoto = [&](QString id, QString projeto, bool forcar) -> QCoro::Task<bool> {
      motor.chamadas << QStringLiteral("conectar:") + id + QLatin1Char(':') + projeto +
                            (forcar ? QStringLiteral(":forcado") : QString());
      if (religa) motor.motivo.reset();
      co_return religa;
    };
    ServicosDoZade::instance().notificar();
    assentar();
    QQuickItem *faixa = item(QStringLiteral("zade-reconectando"));
    ASSERT_TRUE(tela::visivel(faixa));
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(tela::itemVisivel(janela.get(), QStringLiteral("estado-da-superficie")));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text(QAccessible::Name),
              QStringLiteral("Reconectando sozinho com ana@srv.obra…. A conexão caiu; tento de novo em instantes."));
    tela::foto(janela.get(), QStringLiteral("zade_reconectando") + sufixo);

    reconectando = false;
    motor.motivo = MotivoSemConversa{QStringLiteral("Sem conexão com ana@srv.obra."),
                                     QStringLiteral("O servidor recusou a chave SSH configurada."), QStringLiteral("Reconectar")};
    ServicosDoZade::instance().notificar();
    assentar();
    EXPECT_FALSE(item(QStringLiteral("zade-reconectando")));
    tela::foto(janela.get(), QStringLiteral("zade_sem_conexao") + sufixo);
    religa = true;
    QQuickItem *acao = tela::itemVisivel(janela.get(), QStringLiteral("estado-da-superficie-acao"));
    if (!acao) acao = tela::itemVisivel(janela.get(), QStringLiteral("estado-da-superficie-acao-abaixo"));
    ASSERT_TRUE(acao);
    QAccessibleInterface *botao = QAccessible::queryAccessibleInterface(acao);
    ASSERT_TRUE(botao && botao->actionInterface());
    EXPECT_EQ(botao->text(QAccessible::Name), QStringLiteral("Reconectar"));
    botao->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    assentar();
    EXPECT_EQ(motor.chamadas, QStringList{QStringLiteral("conectar:c1:servidor da obra:forcado")});
    ServicosDoZade::instance().notificar();
    assentar();
    EXPECT_TRUE(item(QStringLiteral("zade-disponivel")));
    janela.reset();
  }
  // The hooks held this test's locals.
  ServicosDoZade::instance().ganchos = GanchosDoZade();
  motor.conversa.projeto.clear();
}

namespace {

ComandoSalvo comando(const QString &nome, const QString &descricao = {}, bool doProjeto = false) {
  return ComandoSalvo{nome, QStringLiteral("texto de ") + nome, descricao, doProjeto};
}

MapaDoProjeto mapaDeTeste() {
  MapaDoProjeto m;
  m.raiz = QStringLiteral("/tmp/projeto");
  ArquivoIndexado a;
  a.caminho = QStringLiteral("src/pedido.cpp");
  a.linguagem = QStringLiteral("C++");
  a.simbolos = {QStringLiteral("pedirPizza"), QStringLiteral("Pedido")};
  ArquivoIndexado b;
  b.caminho = QStringLiteral("README.md");
  b.linguagem = QStringLiteral("Markdown");
  ArquivoIndexado c;
  c.caminho = QStringLiteral("src/util.cpp");
  c.linguagem = QStringLiteral("C++");
  c.simbolos = {QStringLiteral("pesar")};
  m.arquivos = {b, a, c};
  return m;
}

} // namespace

// "/" lists the saved commands over the field, which keeps the focus: the
// arrows move the highlight, Enter takes the row instead of sending, Escape
// closes, and a screen reader reads each row by kind, label and detail.
TEST_F(TelaDoZade, BarraListaOsComandosEOTecladoEscolhe) {
  for (int i = 0; i < 10; ++i) motor.comandos << comando(QStringLiteral("cmd%1").arg(i));
  motor.comandos.prepend(comando(QStringLiteral("resumo"), QStringLiteral("Resume o texto")));
  motor.projeto = QStringLiteral("/tmp/projeto");
  abrir();
  EXPECT_TRUE(motor.cargas.contains(QStringLiteral("comandos:/tmp/projeto")));
  auto *campo = item(QStringLiteral("campoDoCompositor"));
  digitar(QStringLiteral("/"));
  assentar();
  auto *menu = item(QStringLiteral("MenuDeAtalhos"));
  ASSERT_TRUE(tela::visivel(menu));
  tela::assentar(janela.get());
  EXPECT_EQ(menu->property("temSugestao").toBool(), true);
  auto *lista = item(QStringLiteral("sugestoesDoMenu"));
  EXPECT_EQ(lista->property("count").toInt(), 8);
  QAccessibleInterface *linha = QAccessible::queryAccessibleInterface(tela::achar<QQuickItem>(menu, QStringLiteral("sugestao-0")));
  ASSERT_TRUE(linha);
  EXPECT_EQ(linha->text(QAccessible::Name), QStringLiteral("Comando: /resumo, Resume o texto"));

  // Narrowing keeps the rows in their order; an upper-case letter lists nothing.
  teclar(janela.get(), QStringLiteral("cmd"));
  assentar();
  EXPECT_EQ(lista->property("count").toInt(), 8);
  QTest::keyClick(janela.get(), Qt::Key_Down);
  QTest::keyClick(janela.get(), Qt::Key_Down);
  QTest::keyClick(janela.get(), Qt::Key_Up);
  EXPECT_EQ(lista->property("currentIndex").toInt(), 1);
  QTest::keyClick(janela.get(), Qt::Key_Return);
  assentar();
  EXPECT_EQ(estado()->textoDoCompositor(), QStringLiteral("/cmd1 "));
  EXPECT_EQ(campo->property("cursorPosition").toInt(), 6);
  EXPECT_FALSE(tela::visivel(menu));
  EXPECT_TRUE(campo->hasActiveFocus());
  EXPECT_TRUE(motor.chamadas.filter(QStringLiteral("send:")).isEmpty());

  // Escape closes the menu; Enter then sends as the composer binds it.
  estado()->definirTexto(QString());
  assentar();
  teclar(janela.get(), QStringLiteral("/r"));
  assentar();
  ASSERT_TRUE(tela::visivel(menu));
  QTest::keyClick(janela.get(), Qt::Key_Escape);
  assentar();
  EXPECT_FALSE(tela::visivel(menu));
  EXPECT_TRUE(campo->hasActiveFocus());
  QTest::keyClick(janela.get(), Qt::Key_Return);
  assentar();
  EXPECT_EQ(motor.chamadas.filter(QStringLiteral("send:")), QStringList{QStringLiteral("send:/r+0")});

  // A capital after the slash, or a selection, lists nothing.
  teclar(janela.get(), QStringLiteral("/C"));
  assentar();
  EXPECT_FALSE(tela::visivel(menu));
}

// "@" after a space offers the project's files, then its symbols; Tab takes
// the row and the text after the caret stays. Inside a word, or with no
// project, "@" offers nothing.
TEST_F(TelaDoZade, ArrobaCompletaArquivosESimbolosDoProjeto) {
  motor.projeto = QStringLiteral("/tmp/projeto");
  motor.mapa = mapaDeTeste();
  abrir();
  auto *campo = item(QStringLiteral("campoDoCompositor"));
  estado()->definirTexto(QStringLiteral("veja  agora"));
  assentar();
  campo->forceActiveFocus();
  campo->setProperty("cursorPosition", 5);
  teclar(janela.get(), QStringLiteral("@pe"));
  assentar();
  EXPECT_EQ(motor.cargas.filter(QStringLiteral("mapa:")), QStringList{QStringLiteral("mapa:/tmp/projeto")});
  auto *lista = item(QStringLiteral("sugestoesDoMenu"));
  ASSERT_TRUE(tela::visivel(lista));
  ASSERT_EQ(lista->property("count").toInt(), 4);
  tela::assentar(janela.get());
  auto nome = [&](int i) {
    auto *linha = tela::achar<QQuickItem>(lista, QStringLiteral("sugestao-%1").arg(i));
    return linha ? QAccessible::queryAccessibleInterface(linha)->text(QAccessible::Name) : QString();
  };
  EXPECT_EQ(nome(0), QStringLiteral("Arquivo: src/pedido.cpp, C++"));
  EXPECT_EQ(nome(1), QStringLiteral("Símbolo: pedirPizza, src/pedido.cpp"));
  EXPECT_EQ(nome(3), QStringLiteral("Símbolo: pesar, src/util.cpp"));
  QTest::keyClick(janela.get(), Qt::Key_Down);
  QTest::keyClick(janela.get(), Qt::Key_Down);
  QTest::keyClick(janela.get(), Qt::Key_Down);
  QTest::keyClick(janela.get(), Qt::Key_Tab);
  assentar();
  EXPECT_EQ(estado()->textoDoCompositor(), QStringLiteral("veja @src/util.cpp  agora"));
  EXPECT_TRUE(campo->hasActiveFocus());
  // The map is loaded once per project.
  teclar(janela.get(), QStringLiteral(" @"));
  assentar();
  EXPECT_EQ(motor.cargas.filter(QStringLiteral("mapa:")).size(), 1);
  EXPECT_EQ(lista->property("count").toInt(), 3);  // every file: the query is empty
  for (const bool escuro : {false, true}) {
    janela->setProperty("escuro", escuro);
    assentar();
    tela::foto(janela.get(), escuro ? QStringLiteral("zade_atalhos_escuro") : QStringLiteral("zade_atalhos_claro"));
  }
  janela->setProperty("escuro", false);
  // Inside a word, nothing.
  estado()->definirTexto(QStringLiteral("email@pe"));
  assentar();
  campo->setProperty("cursorPosition", 8);
  assentar();
  EXPECT_FALSE(tela::visivel(item(QStringLiteral("MenuDeAtalhos"))));
}

TEST_F(TelaDoZade, ArrobaSemProjetoNaoSugereNada) {
  motor.mapa = mapaDeTeste();
  abrir();
  digitar(QStringLiteral("@pe"));
  assentar();
  EXPECT_FALSE(tela::visivel(item(QStringLiteral("MenuDeAtalhos"))));
  EXPECT_TRUE(motor.cargas.filter(QStringLiteral("mapa:")).isEmpty());
}

namespace {

// The attachment module's outside world for one test: files land in a
// scratch library, images are stored as they come.
struct AnexosDeTeste {
  anexos::Vizinhos antes = anexos::vizinhos();
  QTemporaryDir raiz;
  QStringList escolhidos;
  int escolhas = 0;
  int guardadas = 0;
  AnexosDeTeste() {
    anexos::Vizinhos &v = anexos::vizinhos();
    v.pastaDosDocumentos = [this] { return raiz.path(); };
    v.guardarImagem = [this](QByteArray bytes) -> QCoro::Task<std::pair<QString, QString>> {
      const QImage img = QImage::fromData(bytes);
      if (img.isNull()) throw std::runtime_error("imagem inválida ou formato não suportado");
      const QString c = raiz.filePath(QStringLiteral("guardada-%1.jpg").arg(++guardadas));
      img.save(c, "JPG");
      co_return std::pair(c, QStringLiteral("image/jpeg"));
    };
    v.escolherArquivos = [this]() -> QCoro::Task<QStringList> {
      ++escolhas;
      co_return QStringList(escolhidos);  // a member would be moved out
    };
  }
  ~AnexosDeTeste() { anexos::vizinhos() = antes; }
  QString arquivo(const QString &nome, const QByteArray &bytes) {
    QFile f(raiz.filePath(nome));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
  }
  QString png(const QString &nome) {
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::blue);
    img.save(raiz.filePath(nome), "PNG");
    return raiz.filePath(nome);
  }
};

} // namespace

// Ctrl+V with files copied in a file manager attaches them (the image
// first) and types nothing; with a screenshot, one image; with text, the
// text over the selection. Ctrl+Shift+V is the same.
TEST_F(TelaDoZade, CtrlVAnexaArquivosEImagemOuColaOTexto) {
  AnexosDeTeste a;
  abrir();
  QStringList avisosDaPagina;
  QObject::connect(estado(), &ZadePageState::aviso,
                   [&](const QString &t, bool erro, bool) { avisosDaPagina << (erro ? QStringLiteral("!") : QString()) + t; });
  auto *campo = item(QStringLiteral("campoDoCompositor"));
  digitar(QStringLiteral("abcdefghi"));
  auto *dados = new QMimeData;
  dados->setUrls({QUrl::fromLocalFile(a.arquivo(QStringLiteral("b.txt"), "texto b")),
                  QUrl::fromLocalFile(a.png(QStringLiteral("a.png"))),
                  QUrl::fromLocalFile(a.arquivo(QStringLiteral("setup.exe"), "MZ")),
                  QUrl::fromLocalFile(a.raiz.filePath(QStringLiteral("apagado.txt")))});
  QGuiApplication::clipboard()->setMimeData(dados);
  QTest::keyClick(janela.get(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado()->anexosPendentes().size() == 2; }, 3000));
  EXPECT_EQ(estado()->anexosPendentes()[0].type, QStringLiteral("image"));
  EXPECT_EQ(estado()->anexosPendentes()[1].nome, QStringLiteral("b.txt"));
  EXPECT_EQ(estado()->textoDoCompositor(), QStringLiteral("abcdefghi"));
  EXPECT_EQ(avisosDaPagina, (QStringList{QStringLiteral("!setup.exe: tipo de arquivo não suportado."),
                                         QStringLiteral("!apagado.txt: arquivo não encontrado.")}));
  EXPECT_TRUE(campo->hasActiveFocus());

  // A screenshot: one image.
  QImage tela(16, 16, QImage::Format_RGB32);
  tela.fill(Qt::green);
  QGuiApplication::clipboard()->setImage(tela);
  QTest::keyClick(janela.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado()->anexosPendentes().size() == 3; }, 3000));
  EXPECT_EQ(estado()->anexosPendentes()[2].type, QStringLiteral("image"));

  // Text over the selection "def", the caret after it.
  QGuiApplication::clipboard()->setText(QStringLiteral("X"));
  QMetaObject::invokeMethod(campo, "select", Q_ARG(int, 3), Q_ARG(int, 6));
  QTest::keyClick(janela.get(), Qt::Key_V, Qt::ControlModifier);
  assentar();
  EXPECT_EQ(estado()->textoDoCompositor(), QStringLiteral("abcXghi"));
  EXPECT_EQ(campo->property("cursorPosition").toInt(), 4);
  // V alone is typed.
  QTest::keyClick(janela.get(), Qt::Key_V);
  EXPECT_EQ(estado()->textoDoCompositor(), QStringLiteral("abcXvghi"));
}

// The "+" opens the controls sheet; "Arquivos" closes it and attaches what
// the picker gave, with a notice for what it refused.
TEST_F(TelaDoZade, FolhaDeControlesAnexaArquivos) {
  AnexosDeTeste a;
  a.escolhidos = {a.png(QStringLiteral("foto.JPG")), a.arquivo(QStringLiteral("relatorio.txt"), "relatório"),
                  a.arquivo(QStringLiteral("setup.exe"), "MZ")};
  abrir();
  QStringList avisosDaPagina;
  QObject::connect(estado(), &ZadePageState::aviso, [&](const QString &t, bool, bool) { avisosDaPagina << t; });
  clicar(QStringLiteral("compositor-anexar"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("folhaDeControles")));
  tela::assentar(janela.get());
  EXPECT_EQ(janela->activeFocusItem()->objectName(), QStringLiteral("controles-arquivos"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item(QStringLiteral("controles-arquivos")))->text(QAccessible::Name),
            QStringLiteral("Arquivos, Fotos, PDF, Word, Excel, texto · no máximo 20 MB"));
  tela::foto(janela.get(), QStringLiteral("zade_controles_claro"));
  // With the home provider, the service reads what the app cannot.
  anexos::vizinhos().temProvedorDaCasa = [] { return true; };
  ServicosDoZade::instance().notificar();
  assentar();
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(item(QStringLiteral("controles-arquivos")))
                  ->text(QAccessible::Name)
                  .endsWith(QStringLiteral("\no que o app não ler é lido no servidor do Vexora")));
  janela->setProperty("escuro", true);
  assentar();
  tela::foto(janela.get(), QStringLiteral("zade_controles_escuro"));
  janela->setProperty("escuro", false);
  QTest::keyClick(janela.get(), Qt::Key_Space);
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado()->anexosPendentes().size() == 2; }, 3000));
  EXPECT_FALSE(tela::achar(janela.get(), QStringLiteral("folhaDeControles"))->property("visible").toBool());
  EXPECT_EQ(avisosDaPagina, QStringList{QStringLiteral("setup.exe: tipo de arquivo não suportado.")});
  tela::assentar(janela.get());
  tela::foto(janela.get(), QStringLiteral("zade_anexos_claro"));
  janela->setProperty("escuro", true);
  assentar();
  tela::foto(janela.get(), QStringLiteral("zade_anexos_escuro"));
}

// The approval chip shows the preset in force and switches it; full access
// applies only after "Liberar tudo"; gates matching no preset read
// "Personalizado"; a QB conversation has no chip. Its presets are radio
// buttons, the one in force checked however the others were pressed.
TEST_F(TelaDoZade, ChipDePoliticaTrocaOPresetEConfirmaOAcessoCompleto) {
  QString politica = QStringLiteral("solicitar");
  QStringList aplicadas;
  auto ligar = [&] {
    GanchosDoZade &g = ServicosDoZade::instance().ganchos;
    g.politica.atual = [&] { return politica; };
    g.politica.aplicar = [&](QString p) -> QCoro::Task<void> {
      aplicadas << p;
      politica = p;
      ServicosDoZade::instance().notificar();
      co_return;
    };
  };
  abrir();
  ligar();
  ServicosDoZade::instance().notificar();
  auto *chip = item(QStringLiteral("chip-politica"));
  ASSERT_TRUE(tela::visivel(chip));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(chip)->text(QAccessible::Name),
            QStringLiteral("Política de aprovação: Solicitar"));
  apertar(QStringLiteral("chip-politica"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("escolhaDePolitica")));
  tela::assentar(janela.get());
  EXPECT_EQ(janela->activeFocusItem()->objectName(), QStringLiteral("politica-solicitar"));
  const auto marcadas = [&] {
    QStringList r;
    for (const char *p : {"solicitar", "aprovarPorMim", "acessoCompleto"}) {
      QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(QStringLiteral("politica-") + QLatin1String(p)));
      EXPECT_TRUE(a && a->role() == QAccessible::RadioButton) << p;
      if (a && a->state().checked) r << QLatin1String(p);
    }
    return r;
  };
  EXPECT_EQ(marcadas(), QStringList{QStringLiteral("solicitar")});
  tela::foto(janela.get(), QStringLiteral("zade_politica_claro"));
  janela->setProperty("escuro", true);
  assentar();
  tela::foto(janela.get(), QStringLiteral("zade_politica_escuro"));
  janela->setProperty("escuro", false);
  clicar(QStringLiteral("politica-aprovarPorMim"));
  EXPECT_EQ(aplicadas, QStringList{QStringLiteral("aprovarPorMim")});
  EXPECT_EQ(item(QStringLiteral("rotulo-politica"))->property("text").toString(), QStringLiteral("Aprovar"));

  // Full access: "Cancelar" leaves the gates; "Liberar tudo" applies it.
  apertar(QStringLiteral("chip-politica"));
  apertar(QStringLiteral("politica-acessoCompleto"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("confirmarAcessoCompleto")));
  tela::foto(janela.get(), QStringLiteral("zade_politica_confirmar_claro"));
  apertar(QStringLiteral("cancelarAcessoCompleto"));
  EXPECT_EQ(aplicadas.size(), 1);
  apertar(QStringLiteral("chip-politica"));
  apertar(QStringLiteral("politica-acessoCompleto"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("confirmarAcessoCompleto")));
  apertar(QStringLiteral("liberarTudo"));
  EXPECT_EQ(aplicadas, (QStringList{QStringLiteral("aprovarPorMim"), QStringLiteral("acessoCompleto")}));
  EXPECT_EQ(item(QStringLiteral("rotulo-politica"))->property("text").toString(), QStringLiteral("Acesso completo"));

  // Custom gates; "Ajuste fino" opens the permissions page.
  politica.clear();
  ServicosDoZade::instance().notificar();
  assentar();
  EXPECT_EQ(item(QStringLiteral("rotulo-politica"))->property("text").toString(), QStringLiteral("Personalizado"));
  apertar(QStringLiteral("chip-politica"));
  EXPECT_TRUE(tela::visivel(item(QStringLiteral("politica-personalizada"))));
  apertar(QStringLiteral("politica-ajuste-fino"));
  EXPECT_EQ(motor.telasAbertas, QStringList{QStringLiteral("permissoes")});

  // Set from elsewhere after the clicks, the preset in force is the one checked.
  politica = QStringLiteral("solicitar");
  ServicosDoZade::instance().notificar();
  apertar(QStringLiteral("chip-politica"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("escolhaDePolitica")));
  tela::assentar(janela.get());
  EXPECT_EQ(marcadas(), QStringList{QStringLiteral("solicitar")});
}

// "Pensar" in the controls sheet opens the level choice: the slider starts
// at the current level, moving it changes only the header, Enter applies
// it; "Restaurar padrão" applies the default; a level unknown to the model
// starts at the first stop.
TEST_F(TelaDoZade, EscolhaDoNivelDeRaciocinio) {
  abrir();
  QString nivel = QStringLiteral("medium");
  QStringList escolhidos;
  GanchosDoZade &g = ServicosDoZade::instance().ganchos;
  g.raciocinio.niveis = [] { return QStringList{QStringLiteral("low"), QStringLiteral("medium"), QStringLiteral("high")}; };
  g.raciocinio.nivel = [&] { return nivel; };
  g.raciocinio.padrao = [] { return QStringLiteral("medium"); };
  g.raciocinio.escolher = [&](QString n) -> QCoro::Task<void> {
    escolhidos << n;
    nivel = n;
    ServicosDoZade::instance().notificar();
    co_return;
  };
  ServicosDoZade::instance().notificar();
  clicar(QStringLiteral("compositor-anexar"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("folhaDeControles")));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item(QStringLiteral("controles-pensar")))->text(QAccessible::Name),
            QStringLiteral("Pensar, médio"));
  apertar(QStringLiteral("controles-pensar"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("seletor-visual-de-esforco")));
  tela::assentar(janela.get());
  auto *deslizante = item(QStringLiteral("controle-deslizante-de-esforco"));
  EXPECT_TRUE(deslizante->hasActiveFocus());
  EXPECT_EQ(deslizante->property("value").toDouble(), 1.0);
  QTest::keyClick(janela.get(), Qt::Key_Right);
  assentar();
  EXPECT_EQ(item(QStringLiteral("nivel-de-esforco-selecionado"))->property("text").toString(), QStringLiteral("bastante"));
  EXPECT_TRUE(escolhidos.isEmpty());
  for (const bool escuro : {false, true}) {
    janela->setProperty("escuro", escuro);
    assentar();
    tela::foto(janela.get(), escuro ? QStringLiteral("zade_nivel_escuro") : QStringLiteral("zade_nivel_claro"));
  }
  janela->setProperty("escuro", false);
  QTest::keyClick(janela.get(), Qt::Key_Return);
  assentar();
  EXPECT_EQ(escolhidos, QStringList{QStringLiteral("high")});

  nivel = QStringLiteral("xhigh");
  ServicosDoZade::instance().notificar();
  clicar(QStringLiteral("compositor-anexar"));
  apertar(QStringLiteral("controles-pensar"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("seletor-visual-de-esforco")));
  EXPECT_EQ(item(QStringLiteral("controle-deslizante-de-esforco"))->property("value").toDouble(), 0.0);
  // A level other than the default marks the "+" (with the mark itself when compact).
  auto *mais = item(QStringLiteral("compositor-anexar"));
  EXPECT_TRUE(mais->property("marcado").toBool());
  apertar(QStringLiteral("restaurar-esforco-padrao"));
  EXPECT_EQ(escolhidos, (QStringList{QStringLiteral("high"), QStringLiteral("medium")}));
  EXPECT_FALSE(mais->property("marcado").toBool());
}

TEST(RegrasDoZade, RotulosDosNiveisDeRaciocinio) {
  const std::pair<const char *, const char *> casos[] = {
      {"", "automático"}, {"auto", "automático"}, {"off", "off"}, {"medium", "médio"}, {"max", "ao máximo"},
      {"turbo", "Turbo"}, {"Medium", "Medium"}};
  for (const auto &[id, rotulo] : casos)
    EXPECT_EQ(zade::rotuloDoNivelDeRaciocinio(QString::fromUtf8(id)), QString::fromUtf8(rotulo)) << id;
}

// The type chip: its colour, label and tooltip by type, the label left out
// when compact, lighter in the dark theme.
TEST_F(TelaDoZade, PastilhaDoTipoPorModoETema) {
  abrir();
  auto *chip = item(QStringLiteral("pastilha-tipo-zade"));
  ASSERT_TRUE(tela::visivel(chip));
  EXPECT_EQ(chip->property("rotulo").toString(), QStringLiteral("Zade"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(chip)->text(QAccessible::Name),
            QStringLiteral("Zade: Conversa de chat: perguntas, textos e ideias."));
  chip->setProperty("tipo", QStringLiteral("code"));
  EXPECT_EQ(chip->property("rotulo").toString(), QStringLiteral("Code"));
  const QColor claro = chip->property("base").value<QColor>();
  janela->setProperty("escuro", true);
  assentar();
  const QColor escuro = chip->property("base").value<QColor>();
  EXPECT_GT(escuro.lightness(), claro.lightness());
  chip->setProperty("compacto", true);
  EXPECT_EQ(chip->property("rotulo").toString(), QString());
}

// Enter while an input method composes in the composer sends nothing.
TEST_F(TelaDoZade, EnterDuranteAComposicaoNaoEnvia) {
  abrir();
  digitar(QStringLiteral("oi"));
  QInputMethodEvent compondo(QStringLiteral("にほん"), {});
  QCoreApplication::sendEvent(item(QStringLiteral("campoDoCompositor")), &compondo);
  QTest::keyClick(janela.get(), Qt::Key_Return);
  assentar();
  EXPECT_TRUE(motor.chamadas.filter(QStringLiteral("send:")).isEmpty());
}

// The agent's invitations of this conversation show as cards at the top
// right; the close button (as a screen reader presses it) dismisses one, and
// Enter on a card opens it: the new chat gets the prompt in its composer,
// unsent.
TEST_F(TelaDoZade, ConvitesAbremOutroChatOuSaoDispensados) {
  SugestoesDeZade &s = SugestoesDeZade::instance();
  const SugestaoDeZade login{QStringLiteral("sug-1"), QStringLiteral("c1"), QStringLiteral("Refatorar o login"),
                             QStringLiteral("Refatore o módulo de login em funções pequenas."),
                             QStringLiteral("O login é outro assunto e merece um chat só dele."), QStringLiteral("loja")};
  const SugestaoDeZade deploy{QStringLiteral("sug-2"), QStringLiteral("c1"), QStringLiteral("Planejar o deploy"),
                              QStringLiteral("Planeje o deploy."), QString(), QString()};
  const SugestaoDeZade alheia{QStringLiteral("sug-3"), QStringLiteral("c9"), QStringLiteral("De outra conversa"),
                              QStringLiteral("x"), QString(), QString()};
  for (const bool escuro : {false, true}) {
    for (const SugestaoDeZade &x : {login, deploy, alheia}) s.registrar(x);
    abrir(1280, 800, escuro);
    std::optional<SugestaoDeZade> aberta;
    ServicosDoZade::instance().ganchos.estado.abrirSugestaoDeZade = [&](SugestaoDeZade x) -> QCoro::Task<bool> {
      aberta = x;
      SugestoesDeZade::instance().dispensar(x.id);
      co_return true;
    };
    assentar();
    ASSERT_TRUE(tela::visivel(item(QStringLiteral("convite-sug-1"))));
    ASSERT_TRUE(tela::visivel(item(QStringLiteral("convite-sug-2"))));
    EXPECT_FALSE(item(QStringLiteral("convite-sug-3")));
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(QStringLiteral("convite-sug-1")));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Abrir em outro chat: Refatorar o login"));
    EXPECT_EQ(a->text(QAccessible::Description), login.motivo);
    tela::foto(janela.get(), escuro ? QStringLiteral("zade_convites_escuro") : QStringLiteral("zade_convites_claro"));

    apertar(QStringLiteral("convite-fechar-sug-2"));
    EXPECT_FALSE(item(QStringLiteral("convite-sug-2")));
    EXPECT_FALSE(aberta);

    item(QStringLiteral("convite-sug-1"))->forceActiveFocus();
    QTest::keyClick(janela.get(), Qt::Key_Return);
    assentar();
    ASSERT_TRUE(aberta);
    EXPECT_EQ(aberta->id, QStringLiteral("sug-1"));
    EXPECT_EQ(estado()->textoDoCompositor(), login.prompt);
    EXPECT_TRUE(motor.chamadas.filter(QStringLiteral("send:")).isEmpty());
    EXPECT_FALSE(item(QStringLiteral("convite-sug-1")));
    EXPECT_FALSE(tela::visivel(item(QStringLiteral("ConvitesDeZade"))));
    s.dispensar(alheia.id);
    janela.reset();
    ServicosDoZade::instance().ganchos = GanchosDoZade();
  }
}
