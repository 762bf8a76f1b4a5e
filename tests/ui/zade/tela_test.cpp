// The chat page as a person sees it: the real QML module in a window over
// the engine in memory, acted on with the keyboard and the mouse.
#include "motor_falso.h"
#include "ui/tela.h"
#include "ui/zade/zade_page.h"

#include <QClipboard>
#include <QElapsedTimer>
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
      if (r.bottom() >= 0 && r.top() <= janela->height()) EXPECT_EQ(p->opacity(), 1.0) << onde;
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
