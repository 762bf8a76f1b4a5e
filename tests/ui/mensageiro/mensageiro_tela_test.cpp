// The messenger's screens in the program's own window, opened as its layout
// page, over a real messenger state, its sealed store and the account
// stand-in's messenger: the inbox with its pills, picker, banners and
// search; a conversation beside the list and as a page; sending, quoting,
// notes, suggestions and the summary; the template sheet outside the
// window; media inline and through the file layer; a new conversation; in
// both themes.
#include "tela_de_mensagens.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <optional>

TEST_P(TelaDeMensagens, CaixaComPilulasContasFaixasEBusca) {
  // Bia wrote three times (one unread conversation, not three), Caio once on the other number.
  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  chega(kZap, kBia, QStringLiteral("wamid.b1"), QStringLiteral("Bom dia"), agora - 300);
  chega(kZap, kBia, QStringLiteral("wamid.b2"), QStringLiteral("Quero o orçamento da mesa"), agora - 200);
  chega(kZap, kBia, QStringLiteral("wamid.b3"), QStringLiteral("Obrigada"), agora - 100);
  // Caio's message is built by hand so that the contact's name goes in before it is injected. The
  // first search below looks for that name.
  QJsonObject caio = msgJson(kTele, QStringLiteral("caio"), QStringLiteral("t.1"), QStringLiteral("Meu pedido chegou?"), agora - 50);
  caio.insert(QStringLiteral("nome"), QStringLiteral("Caio Souza"));
  falso().injetar(ana, caio);
  esperarFila();
  // The owner's number stopped receiving, while the other imports its history.
  falso().definirJanelas(kZap, {}, false);
  // Taking the entry out makes the wait after opening meaningful: it can end only when the page's
  // own load has put the account's state back. With an old entry left in place it could pass at
  // once.
  estado->estadoDasContas.remove(kTele);
  abrirJanela();
  abrirPagina();
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado->estadoDasContas.contains(kTele); }, 5000));
  // The progress is injected only after the account's state has come in, so that the load cannot
  // land on top of it and wipe the 40.
  falso().injetar(ana, QJsonObject{{QStringLiteral("t"), QStringLiteral("conta_estado")}, {QStringLiteral("conta"), kTele},
                                   {QStringLiteral("historico_progresso"), 40}});
  esperarFila();
  ASSERT_TRUE(esperarItem(linha(kZap, kBia)));
  ASSERT_TRUE(esperarItem(linha(kTele, QStringLiteral("caio"))));
  // Newest first.
  QQuickItem *bia = item(linha(kZap, kBia)), *caioLinha = item(linha(kTele, QStringLiteral("caio")));
  // Caio wrote 50 s ago and Bia's last message is 100 s old, so his row has the smaller y.
  EXPECT_LT(tela::naJanela(caioLinha).top(), tela::naJanela(bia).top());
  EXPECT_TRUE(item(QStringLiteral("mensagens-filtro-conta")));
  EXPECT_TRUE(item(QStringLiteral("pilula-todas")));
  EXPECT_TRUE(item(QStringLiteral("pilula-canal-whatsapp")));
  EXPECT_TRUE(item(QStringLiteral("pilula-canal-telegram")));
  EXPECT_TRUE(item(QStringLiteral("pilula-atribuidas")));
  // The pill counts conversations (Bia's and Caio's, 2), while the badge on Bia's row counts
  // messages (3).
  EXPECT_EQ(item(QStringLiteral("pilula-nao-lidas"))->property("contador").toInt(), 2);
  EXPECT_EQ(item(QStringLiteral("mensagens-nao-lidas-") + kBia)->property("texto").toString(), QStringLiteral("3"));
  // A screen reader reads the row's name, unread count and time.
  const QString lido = nomeAcessivel(bia);
  // Only the beginning is compared, because the time that follows depends on when the test runs.
  EXPECT_TRUE(lido.startsWith(QStringLiteral("Bia Cliente, 3 não lidas, "))) << lido.toStdString();
  // The sync problem wins over the import.
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-faixa-estado")));
  // The page's state object is read from its QML property. value<T *>() gives null when the
  // property holds another type, so the assertion guards the uses below.
  PaginaDeMensagens *vm = item(QStringLiteral("MensagensPage"))->property("estado").value<PaginaDeMensagens *>();
  ASSERT_TRUE(vm);
  EXPECT_EQ(vm->faixa().value(QStringLiteral("texto")).toString(),
            QStringLiteral("Conectado, mas a Meta ainda não está mandando as mensagens para o Vexora. Desconecte e "
                           "conecte de novo pelo WhatsApp Business do celular."));
  foto(QStringLiteral("caixa_larga_faixa_recebendo"));
  // The band holds its wrapped text and the list starts under it.
  const auto faixaInteira = [&] {
    // Both items are looked up again on each poll, since either may still be missing or be laid
    // out anew. Wrapping settles the band's height late, which is why this is polled and not read
    // once.
    QQuickItem *faixa = item(QStringLiteral("mensagens-faixa-estado")), *rolagem = item(QStringLiteral("mensagens-lista"));
    return faixa && rolagem && faixa->height() > 40 && tela::naJanela(faixa).bottom() <= tela::naJanela(rolagem).top();
  };
  EXPECT_TRUE(QTest::qWaitFor(faixaInteira, 3000));
  // Back to receiving: the import shows.
  falso().definirJanelas(kZap, {}, true);
  // The accounts' state comes again, the last account's last.
  estado->estadoDasContas.remove(kTele);
  rodar(estado->carregar());
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado->estadoDasContas.contains(kTele); }, 5000));
  // The progress is sent a second time, after the reload, so that it is the last thing said about
  // this account and the 40% is there to be shown once the stronger banner is gone.
  falso().injetar(ana, QJsonObject{{QStringLiteral("t"), QStringLiteral("conta_estado")}, {QStringLiteral("conta"), kTele},
                                   {QStringLiteral("historico_progresso"), 40}});
  esperarFila();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->faixa().isEmpty(); }, 5000));
  tela::assentar(janela);
  EXPECT_EQ(vm->faixa().value(QStringLiteral("texto")).toString(), QStringLiteral("Importando o histórico do celular… 40%"));
  foto(QStringLiteral("caixa_larga_faixa_importando"));

  // The channel pill keeps Caio only; the account picker keeps Bia only.
  ASSERT_TRUE(clicar(QStringLiteral("pilula-canal-telegram")));
  tela::assentar(janela);
  EXPECT_FALSE(item(linha(kZap, kBia)));
  EXPECT_TRUE(item(linha(kTele, QStringLiteral("caio"))));
  // The pills are a list view, which may not have created, or may hold out of sight, the ones past
  // its edge. It is moved to its end so that the click has a pill to land on.
  QMetaObject::invokeMethod(item(QStringLiteral("mensagens-pilulas")), "positionViewAtEnd");
  tela::assentar(janela);
  ASSERT_TRUE(clicar(QStringLiteral("pilula-atribuidas")));
  // Nothing in this test assigns a conversation to anyone, so this pill has no row to show and the
  // empty text takes the list's place.
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-vazio")));
  EXPECT_EQ(vm->tituloDoVazio(), QStringLiteral("Nada encontrado."));
  // The first pills may have left the view when it went to the end; they are brought back before
  // "todas" is clicked.
  QMetaObject::invokeMethod(item(QStringLiteral("mensagens-pilulas")), "positionViewAtBeginning");
  tela::assentar(janela);
  ASSERT_TRUE(clicar(QStringLiteral("pilula-todas")));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-filtro-conta")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-menu-de-contas")));
  foto(QStringLiteral("caixa_menu_de_contas"));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-conta-") + kZap));
  tela::assentar(janela);
  EXPECT_TRUE(item(linha(kZap, kBia)));
  // Caio's row is hidden by the picker while the unread pill still says 2: it counts over both
  // accounts, whichever one is picked.
  EXPECT_FALSE(item(linha(kTele, QStringLiteral("caio"))));
  // "Não lidas" ignores the picker.
  EXPECT_EQ(item(QStringLiteral("pilula-nao-lidas"))->property("contador").toInt(), 2);
  vm->escolherConta(QString());

  // Search finds a contact's name and a message's text.
  digitar(QStringLiteral("mensagens-busca"), QStringLiteral("Caio"));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-resultados")));
  // At least one result is asked for, not exactly one, because the word may match in more than one
  // place. What counts is that the conversation comes first.
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm->resultados()->rowCount() >= 1; }, 5000));
  EXPECT_EQ(vm->resultados()->linhas().first().value(QStringLiteral("conversaId")).toString(), QStringLiteral("caio"));
  digitar(QStringLiteral("mensagens-busca"), QStringLiteral("orçamento"));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    // The count and the conversation are tested together. The previous search may have left one
    // row, Caio's, and a test on the count alone could pass on that old result before the new one
    // arrives.
    return vm->resultados()->rowCount() == 1 &&
           vm->resultados()->linhas().first().value(QStringLiteral("conversaId")).toString() == kBia;
  }, 5000));
  foto(QStringLiteral("caixa_busca"));
  digitar(QStringLiteral("mensagens-busca"), QStringLiteral("zzzz-nada"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm->resultados()->rowCount() == 0; }, 5000));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-vazio")));
  // Escape empties the search and the list comes back.
  item(QStringLiteral("mensagens-busca"))->forceActiveFocus();
  // Key events go to the item with the active focus, so the search field is given it first.
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(esperarItem(linha(kZap, kBia)));
}

// One open conversation is carried through all the steps, so the order matters: the first text
// sent becomes wamid.1 and the quoted reply wamid.2, the keyboard walk starts at wamid.2, and the
// count of 2 sent is what the dismissed question is later held against.
TEST_P(TelaDeMensagens, ConversaAoLadoEnviaCitaEPerguntaQuemResponde) {
  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  // 86400 + 600 = 87000 s ago, against 60 s ago for the next message: 24 h 9 min apart, so the two
  // fall on different dates and need two day separators. The 87000 comes back below in the
  // separator's name.
  chega(kZap, kBia, QStringLiteral("wamid.b1"), QStringLiteral("Ontem falei da mesa"), agora - 86400 - 600);
  chega(kZap, kBia, QStringLiteral("wamid.b2"), QStringLiteral("Tem a mesa azul?"), agora - 60);
  esperarFila();
  // 860 is the width at which the list and the conversation still stand side by side.
  // EstreitaEmpilhaAConversa opens at 859 and gets the stacked page, so the two tests together pin
  // the exact point of change.
  abrirJanela(QSize(860, 760));
  abrirPagina();
  ASSERT_TRUE(esperarItem(linha(kZap, kBia)));
  ASSERT_TRUE(clicar(linha(kZap, kBia)));
  // Beside the list at 860.
  const QString aberta = QStringLiteral("mensagens-aberta-") + kZap + u'-' + kBia;
  ASSERT_TRUE(esperarItem(aberta));
  ASSERT_TRUE(esperarItem(QStringLiteral("msg-wamid.b2")));
  EXPECT_TRUE(item(linha(kZap, kBia)));
  // The back button belongs to the stacked layout; beside the list there is nothing to go back to.
  EXPECT_FALSE(item(QStringLiteral("mensagens-voltar")));
  // "lida" up to the last inbound message.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !falso().lidas.isEmpty(); }, 5000));
  // The mark names the newest inbound message, b2, and not b1, which also arrived unread.
  EXPECT_EQ(falso().lidas.last().value(QStringLiteral("ultima")).toString(), QStringLiteral("wamid.b2"));
  EXPECT_EQ(texto(QStringLiteral("mensagens-conversa-nome")), QStringLiteral("Bia Cliente"));
  EXPECT_EQ(texto(QStringLiteral("mensagens-conversa-subtitulo")),
            QStringLiteral("+") + kBia + QStringLiteral("  ·  WhatsApp · Loja"));
  // Two days, two separators; the bubble is read with its text and time.
  EXPECT_TRUE(item(QStringLiteral("dia-") + QDateTime::fromSecsSinceEpoch(agora - 60).date().toString(Qt::ISODate)));
  EXPECT_TRUE(item(QStringLiteral("dia-") + QDateTime::fromSecsSinceEpoch(agora - 87000).date().toString(Qt::ISODate)));
  EXPECT_TRUE(nomeAcessivel(QStringLiteral("msg-wamid.b2")).startsWith(QStringLiteral("Contato: Tem a mesa azul?, ")));
  // Every composer control and the header's menu are named; with an empty
  // field the main button records a voice note.
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mensagens-sugerir")), QStringLiteral("Sugerir resposta"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mensagens-campo")), QStringLiteral("Mensagem"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mensagens-anexar")), QStringLiteral("Anexar"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mensagens-emoji")), QStringLiteral("Emoji"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mensagens-microfone")), QStringLiteral("Gravar áudio"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mensagens-contas")), QStringLiteral("Contas e equipe"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mensagens-conversa-menu")), QStringLiteral("Mais"));
  // The send and the microphone buttons share one place: here the field is empty and only the
  // microphone exists; once text is typed below, only the send button does.
  EXPECT_FALSE(item(QStringLiteral("mensagens-enviar")));

  // A text within the window: sent once, its echo stored once; its bubble
  // is added, the drawn ones kept (no reset of the list).
  digitar(QStringLiteral("mensagens-campo"), QStringLiteral("Tem sim!"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("mensagens-enviar")), QStringLiteral("Enviar"));
  EXPECT_FALSE(item(QStringLiteral("mensagens-microfone")));
  // The view's state object gives access to the row model, where a reset and an insertion can be
  // told apart. On the screen both would look the same.
  ConversaDeMensagens *vm = item(aberta)->property("estado").value<ConversaDeMensagens *>();
  ASSERT_TRUE(vm);
  // The spies are connected before the Return key, so they see the whole change that the send
  // causes and nothing from the opening of the conversation.
  QSignalSpy refeita(vm->linhas(), &QAbstractItemModel::modelReset), entrou(vm->linhas(), &QAbstractItemModel::rowsInserted);
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return falso().enviados.size() == 1; }, 5000));
  ASSERT_TRUE(esperarItem(QStringLiteral("msg-wamid.1")));
  // A model reset makes the view destroy and rebuild its delegates, which would lose the scroll
  // position and the keyboard focus that later steps rely on.
  EXPECT_EQ(refeita.count(), 0);
  // At least one insertion, not exactly one: how many signals the new rows come in is left open,
  // as long as none is a reset.
  EXPECT_GE(entrou.count(), 1);
  EXPECT_EQ(texto(QStringLiteral("mensagens-campo")), QString());
  // b1, b2 and the text just sent make 3. Were the service's echo stored beside the local copy,
  // there would be 4.
  EXPECT_EQ(rodar(banco()->mensagens(kZap, kBia, 50)).size(), 3);
  EXPECT_TRUE(nomeAcessivel(QStringLiteral("msg-wamid.1")).endsWith(QStringLiteral(", Enviada")));

  // A quoted reply carries "responde_a" and draws the quote.
  QQuickItem *b2 = item(QStringLiteral("msg-wamid.b2"));
  // The click has to fall on the bubble, which is the row's second child. value(1) gives null, not
  // a crash, when there are fewer children. A child added before it in the delegate would move
  // this click elsewhere.
  QQuickItem *caixa = b2->childItems().value(1);
  ASSERT_TRUE(caixa);
  const QPointF p = caixa->mapToScene(QPointF(20, 10));
  // mapToScene gives coordinates in the window's scene, which are the ones mouseClick expects for
  // a window.
  QTest::mouseClick(janela, Qt::RightButton, {}, p.toPoint());
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-menu-do-balao")));
  foto(QStringLiteral("menu_do_balao"));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-menu-responder")));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-citando")));
  digitar(QStringLiteral("mensagens-campo"), QStringLiteral("Quanto custa?"));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-enviar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return falso().enviados.size() == 2; }, 5000));
  EXPECT_EQ(falso().enviados.last().value(QStringLiteral("responde_a")).toString(), QStringLiteral("wamid.b2"));
  // The drawn quote is named after the reply that carries it (wamid.2), not after the quoted
  // message (wamid.b2).
  ASSERT_TRUE(esperarItem(QStringLiteral("citada-wamid.2")));
  // The quote leaves the composer with the send; if it stayed, the next text would go out as a
  // reply to b2 as well.
  EXPECT_FALSE(item(QStringLiteral("mensagens-citando")));

  // By the keyboard alone: Shift+Tab from the field reaches the list, whose
  // newest message in sight takes the focus; the arrows walk the messages;
  // the menu key opens the focused one's menu, Escape gives the focus back,
  // and Shift+F10 then "Copiar" copies its text.
  QQuickItem *mensagens = item(QStringLiteral("mensagens-mensagens"));
  ASSERT_TRUE(mensagens);
  item(QStringLiteral("mensagens-campo"))->forceActiveFocus();
  // This may be null while the focus moves between items, hence the null tests before its use in
  // the polled conditions.
  const auto focado = [&] { return janela->activeFocusItem(); };
  // The number of controls between the field and the list is left open, so the loop goes back one
  // stop at a time until the focus is inside the list. The limit of 20 turns a focus trap into a
  // failure instead of an endless loop.
  for (int i = 0; i < 20 && !(focado() && mensagens->isAncestorOf(focado())); ++i) QTest::keyClick(janela, Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_TRUE(focado() && mensagens->isAncestorOf(focado()));
  // Entering the list lands on the newest message, wamid.2, and not on the first one the layout
  // happens to hold.
  EXPECT_EQ(focado()->objectName(), QStringLiteral("msg-wamid.2"));
  EXPECT_EQ(nomeAcessivel(focado()), nomeAcessivel(QStringLiteral("msg-wamid.2")));
  QString anterior = focado()->objectName();
  // Two presses are expected, wamid.2 to wamid.1 to wamid.b2; the 6 only bounds the loop. The
  // check inside it fails on the first press that leaves the focus where it was, which says more
  // than running out of steps.
  for (int i = 0; i < 6 && focado()->objectName() != u"msg-wamid.b2"; ++i) {
    QTest::keyClick(janela, Qt::Key_Up);
    ASSERT_NE(focado()->objectName(), anterior) << "the arrow did not move";
    anterior = focado()->objectName();
  }
  ASSERT_EQ(focado()->objectName(), QStringLiteral("msg-wamid.b2"));
  QTest::keyClick(janela, Qt::Key_Menu);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-menu-do-balao")));
  // Opened from the keyboard, the menu puts the focus on its first entry. The single Tab further
  // down relies on this to reach "Copiar".
  EXPECT_EQ(focado()->objectName(), QStringLiteral("mensagens-menu-responder"));
  QTest::keyClick(janela, Qt::Key_Escape);
  // The focus comes back only once the menu has closed, so it is waited for. On failure the
  // message names what holds the focus instead.
  ASSERT_TRUE(QTest::qWaitFor([&] { return focado() && focado()->objectName() == u"msg-wamid.b2"; }, 3000)) << (focado() ? focado()->objectName().toStdString() + " " + focado()->metaObject()->className() : std::string("nada"));
  QTest::keyClick(janela, Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-menu-do-balao")));
  QTest::keyClick(janela, Qt::Key_Tab);
  ASSERT_EQ(focado()->objectName(), QStringLiteral("mensagens-menu-copiar"));
  QTest::keyClick(janela, Qt::Key_Return);
  // The text is that of the focused message, b2, and not of the newest one, where the walk began.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Tem a mesa azul?"));
  // Choosing an entry gives the focus back to the message, just as Escape did.
  ASSERT_TRUE(QTest::qWaitFor([&] { return focado() && focado()->objectName() == u"msg-wamid.b2"; }, 3000));
  foto(QStringLiteral("balao_pelo_teclado"));

  // Someone answering: asked first; dismissing sends nothing and keeps the text.
  falso().definirPresenca(ana, QJsonObject{{kZap, QJsonObject{{kBia, QJsonObject{{QStringLiteral("nome"), QStringLiteral("Caio")}}}}}});
  // b3 is stamped agora and becomes the last inbound message. Its 24 hours therefore end at agora
  // + 86400, the instant from which the clock steps at the end of this test are counted.
  chega(kZap, kBia, QStringLiteral("wamid.b3"), QStringLiteral("?"), agora);
  esperarFila();
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-faixa-respondendo")));
  digitar(QStringLiteral("mensagens-campo"), QStringLiteral("Já vou ver"));
  // With somebody else answering, the same key that sent the first text opens the question
  // instead.
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-alguem-respondendo")));
  foto(QStringLiteral("conversa_alguem_respondendo"));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-respondendo-cancelar")));
  // The dialog object outlives its closing, so its "opened" property is polled; waiting for the
  // object to vanish would not work.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QObject *d = tela::achar(janela, QStringLiteral("mensagens-alguem-respondendo"));
    return d && !d->property("opened").toBool();
  }, 3000));
  QTest::qWait(50);
  EXPECT_EQ(falso().enviados.size(), 2);
  EXPECT_EQ(texto(QStringLiteral("mensagens-campo")), QStringLiteral("Já vou ver"));
  foto(QStringLiteral("larga_com_conversa"));

  // 10,800 s left: the banner says 3 h.
  ConversaDeMensagens::agoraS = [agora] { return agora + 86400 - 10800; };
  // Replacing the clock function tells nobody. The change notice makes the view work out the time
  // left again: the window ends at agora + 86400 and the clock now says agora + 86400 - 10800,
  // which leaves 10800 s, or 3 h.
  estado->avisarMudanca();
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-faixa-janela")));
  QQuickItem *faixa = item(QStringLiteral("mensagens-faixa-janela"));
  EXPECT_EQ(faixa->property("texto").toString(),
            QStringLiteral("A janela de 24 horas fecha em 3h. Depois disso, só modelos aprovados."));
  foto(QStringLiteral("conversa_faixas"));
  // One second earlier on the clock leaves 10801 s, just over 3 h, and the banner must go.
  // Together with the step above this fixes the limit: shown at 10800, hidden at 10801.
  ConversaDeMensagens::agoraS = [agora] { return agora + 86400 - 10801; };
  estado->avisarMudanca();
  EXPECT_TRUE(esperarSumir(QStringLiteral("mensagens-faixa-janela")));
}

TEST_P(TelaDeMensagens, EstreitaEmpilhaAConversa) {
  chega(kZap, kBia, QStringLiteral("wamid.b1"), QStringLiteral("Oi"));
  esperarFila();
  // One pixel less than the width used by the test of the conversation beside the list.
  abrirJanela(QSize(859, 760));
  abrirPagina();
  ASSERT_TRUE(esperarItem(linha(kZap, kBia)));
  foto(QStringLiteral("caixa_estreita"));
  ASSERT_TRUE(clicar(linha(kZap, kBia)));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-voltar")));
  ASSERT_TRUE(esperarItem(QStringLiteral("msg-wamid.b1")));
  // In this layout the conversation takes the list's place, so the row has to disappear and not
  // merely be covered.
  EXPECT_TRUE(esperarSumir(linha(kZap, kBia)));
  foto(QStringLiteral("conversa_como_pagina"));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-voltar")));
  ASSERT_TRUE(esperarItem(linha(kZap, kBia)));
}

namespace {

// A turn of the mouse wheel over the item's centre.
void rodarARoda(QQuickWindow *janela, QQuickItem *sobre, int graus) {
  // Static, so that the stamps keep growing over all calls: 1020, 1040, 1060. A flickable works
  // out its speed from the time between wheel events, and a stamp that did not advance would leave
  // it no time to divide by.
  static quint64 quando = 1000;
  const QPointF p = sobre->mapToScene(QPointF(sobre->width() / 2, sobre->height() / 2));
  // Only the angle delta is filled in, as a plain mouse does; the pixel delta is empty. Whatever
  // the parameter's name suggests, Qt counts this delta in eighths of a degree, 120 to a usual
  // notch, so the -360 used below is three notches towards the end.
  QWheelEvent e(p, janela->mapToGlobal(p), {}, QPoint(0, graus), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                false);
  e.setTimestamp(quando += 20);
  // sendEvent delivers before it returns, so the event can live on the stack. The window passes it
  // on to the item under the point.
  QCoreApplication::sendEvent(janela, &e);
}

} // namespace

// A long inbox straight from the store: rows past the first screen get
// their contacts' names as they scroll into view, and a row written again
// (a draft) shows its new texts.
TEST_P(TelaDeMensagens, CaixaLongaAbreCadaLinhaAoAparecer) {
  const int n = 150;
  // Eight digits padded with zeros after a fixed start: 7 gives 5511900000007. Each index gets its
  // own number, and all have the same length.
  auto numero = [](int i) { return QStringLiteral("55119%1").arg(i, 8, 10, QLatin1Char('0')); };
  std::shared_ptr<BancoMensagens> b = banco();
  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  // The 150 writes go into the store as one batch, closed by concluirLote before anything reads
  // them.
  rodar(b->comecarLote());
  for (int i = 0; i < n; ++i) {
    MensagemMsg m;
    m.contaId = kZap;
    m.conversaId = numero(i);
    m.id = QStringLiteral("w.l%1").arg(i);
    // Each message is one second older than the one before, so row 0 is the newest, at the top,
    // and row 149 is the last of the list.
    m.ts = agora - 1000 - i;
    m.origem = QStringLiteral("webhook");
    m.texto = QStringLiteral("Pedido %1").arg(i);
    rodar(b->gravarMensagem(m, {}, QStringLiteral("Cliente %1").arg(i)));
  }
  rodar(b->concluirLote());
  // Writing straight to the store goes past the messenger's state, so the state is told by hand
  // that something changed. The draft saved further down needs the same call.
  estado->avisarMudanca();
  abrirJanela(QSize(1100, 800));
  abrirPagina();
  ASSERT_TRUE(esperarItem(linha(kZap, numero(0))));
  EXPECT_TRUE(nomeAcessivel(linha(kZap, numero(0))).startsWith(QStringLiteral("Cliente 0, ")))
      << nomeAcessivel(linha(kZap, numero(0))).toStdString();

  rodar(b->guardarRascunho(kZap, numero(1), QStringLiteral("vou ver")));
  estado->avisarMudanca();
  // Row 1 is already drawn with "Pedido 1" when the draft is saved. The wait ends only if the
  // existing row takes the new text, without being scrolled away and back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return nomeAcessivel(linha(kZap, numero(1))).endsWith(u"Rascunho: vou ver"); }, 5000))
      << nomeAcessivel(linha(kZap, numero(1))).toStdString();

  // By the wheel to the end of the list.
  const QString ultima = linha(kZap, numero(n - 1));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The row is looked for before the wheel is turned, so the scrolling stops as soon as the
        // last row exists. A list view creates its rows only around what is in sight, so the row's
        // existence shows that the list got there.
        if (item(ultima)) return true;
        // The polled condition does the scrolling itself: one turn of the wheel for each poll,
        // leaving the event loop time between turns to move the list and create rows.
        if (QQuickItem *lista = item(QStringLiteral("mensagens-lista"))) rodarARoda(janela, lista, -360);
        return false;
      },
      20000));
  // The row can exist before its contact has been read from the store, so the name has a wait of
  // its own.
  ASSERT_TRUE(QTest::qWaitFor([&] { return nomeAcessivel(ultima).startsWith(QStringLiteral("Cliente 149, ")); }, 5000))
      << nomeAcessivel(ultima).toStdString();
  EXPECT_TRUE(nomeAcessivel(ultima).endsWith(u"Pedido 149"));
  foto(QStringLiteral("caixa_longa_no_fim"));
}

// The template sheet is taken through choosing, going back, choosing again, sending and an empty
// list. The trips back check two things at once: the field objects are kept while hidden, and yet
// no text typed for one template shows up in the next.
TEST_P(TelaDeMensagens, ForaDaJanelaEnviaUmModeloAprovado) {
  // Bia's last message is 2 days old: the window is closed.
  chega(kZap, kBia, QStringLiteral("wamid.b1"), QStringLiteral("Oi"), QDateTime::currentSecsSinceEpoch() - 2 * 86400);
  esperarFila();
  abrirJanela();
  abrirPagina();
  ASSERT_TRUE(esperarItem(linha(kZap, kBia)));
  ASSERT_TRUE(clicar(linha(kZap, kBia)));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-fora-da-janela")));
  // Outside the window no free text can be sent, so the field is absent altogether, not just
  // disabled, and the template button stands in its place.
  EXPECT_FALSE(item(QStringLiteral("mensagens-campo")));
  foto(QStringLiteral("conversa_fora_da_janela"));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-enviar-modelo")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-folha-modelos")));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-modelo-retomar_contato")));
  foto(QStringLiteral("folha_lista"));
  // The unsupported one cannot be chosen.
  EXPECT_FALSE(item(QStringLiteral("mensagens-modelo-promocao_com_imagem"))->isEnabled());
  // "variaveis" 10 with "{{ 1 }}" and "{{10}}": ten fields.
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-modelo-aviso_de_pedido")));
  // The fields are numbered from 0, so the tenth is var-9. Two placeholders in the text still give
  // ten fields, because the highest number decides.
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-modelo-var-9")));
  digitar(QStringLiteral("mensagens-modelo-var-0"), QStringLiteral("4471"));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-modelo-voltar")));
  // "Voltar" hides the fields with their texts; another template starts empty.
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-modelo-retomar_contato")));
  // item() does not return a hidden field, while tela::achar still finds its object. The pair of
  // checks shows that the field is out of sight but alive, with "4471" still in it.
  EXPECT_FALSE(item(QStringLiteral("mensagens-modelo-var-0")));
  EXPECT_EQ(tela::achar(janela, QStringLiteral("mensagens-modelo-var-0"))->property("text").toString(),
            QStringLiteral("4471"));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-modelo-retomar_contato")));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-modelo-var-1")));
  // This template has two placeholders, so var-0 and var-1 exist and the eight further fields of
  // the previous template are gone.
  EXPECT_FALSE(item(QStringLiteral("mensagens-modelo-var-2")));
  // This is the check that "4471", left behind in the first field, does not leak into another
  // template.
  EXPECT_EQ(texto(QStringLiteral("mensagens-modelo-var-0")), QString());
  // An empty field blocks the send.
  digitar(QStringLiteral("mensagens-modelo-var-0"), QStringLiteral("Bia"));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-modelo-enviar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return barra() == u"Preencha todos os campos do modelo."; }, 3000));
  EXPECT_TRUE(falso().modelosEnviados.isEmpty());
  // The value is "Loja $1 \" once the C++ escape is read. A dollar with a digit and a backslash
  // have a meaning in replacement strings, so the preview and the sent value must show them
  // untouched.
  digitar(QStringLiteral("mensagens-modelo-var-1"), QStringLiteral("Loja $1 \\"));
  EXPECT_EQ(texto(QStringLiteral("mensagens-modelo-previa")),
            QStringLiteral("Olá Bia, aqui é da Loja $1 \\. Podemos continuar?"));
  foto(QStringLiteral("folha_preenchendo"));
  // "Voltar" keeps both values behind the list; the same template chosen
  // again starts empty, its preview back to the placeholders.
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-modelo-voltar")));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-modelo-aviso_de_pedido")));
  EXPECT_EQ(tela::achar(janela, QStringLiteral("mensagens-modelo-var-1"))->property("text").toString(),
            QStringLiteral("Loja $1 \\"));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-modelo-retomar_contato")));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-modelo-var-1")));
  EXPECT_EQ(texto(QStringLiteral("mensagens-modelo-var-0")), QString());
  EXPECT_EQ(texto(QStringLiteral("mensagens-modelo-var-1")), QString());
  // The preview is compared as well as the fields: it must go back with them, not keep the values
  // of the earlier attempt.
  EXPECT_EQ(texto(QStringLiteral("mensagens-modelo-previa")),
            QStringLiteral("Olá {{1}}, aqui é da {{2}}. Podemos continuar?"));
  digitar(QStringLiteral("mensagens-modelo-var-0"), QStringLiteral("Bia"));
  digitar(QStringLiteral("mensagens-modelo-var-1"), QStringLiteral("Loja $1 \\"));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-modelo-enviar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return falso().modelosEnviados.size() == 1; }, 5000));
  const QJsonObject enviado = falso().modelosEnviados.first();
  EXPECT_EQ(enviado.value(QStringLiteral("nome")).toString(), QStringLiteral("retomar_contato"));
  // The values travel in the order of the placeholders: the first for {{1}}, the second for {{2}}.
  EXPECT_EQ(enviado.value(QStringLiteral("variaveis")).toArray(),
            (QJsonArray{QStringLiteral("Bia"), QStringLiteral("Loja $1 \\")}));
  ASSERT_TRUE(esperarItem(QStringLiteral("modelo-wamid.1")));
  foto(QStringLiteral("conversa_modelo_enviado"));

  // A list with no templates shows the notice; none and no notice, the standard text.
  falso().definirModelos(kZap, QJsonObject{{QStringLiteral("modelos"), QJsonArray()}});
  // The button is still there after the send: a template going out is not a message from the
  // contact, so the 24-hour window stays closed.
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-enviar-modelo")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-folha-modelos")));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-modelos-aviso")));
  EXPECT_EQ(texto(QStringLiteral("mensagens-modelos-aviso")),
            QStringLiteral("Nenhum modelo aprovado nesta conta. Crie e aprove modelos no Gerenciador do WhatsApp da Meta."));
  foto(QStringLiteral("folha_vazia"));
}

TEST_P(TelaDeMensagens, NotaSugestoesEResumo) {
  chega(kZap, kBia, QStringLiteral("wamid.b1"), QStringLiteral("Quero a mesa"));
  esperarFila();
  // One usable answer, one of spaces only and one of 10,000 characters. The middle one is dropped
  // and the long one moves up, so the chips are 0 and 1 and there is no chip 2.
  falso().sugestoes = QJsonArray{QStringLiteral("Claro! Qual cor?"), QStringLiteral("   "), QString(10000, u'x')};
  falso().resumo = QStringLiteral("Bia quer a mesa <b>azul</b>.");
  abrirJanela();
  abrirPagina();
  // The row may or may not be drawn by now. A first click is tried, and if it finds nothing the
  // row is waited for and clicked once more.
  ASSERT_TRUE(clicar(linha(kZap, kBia)) || (esperarItem(linha(kZap, kBia)) && clicar(linha(kZap, kBia))));
  ASSERT_TRUE(esperarItem(QStringLiteral("msg-wamid.b1")));

  // Suggestions: the blank one dropped; a chip fills the field.
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-sugerir")));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-sugestao-1")));
  EXPECT_FALSE(item(QStringLiteral("mensagens-sugestao-2")));
  // The excerpt sent to the assistant holds the conversation's one message.
  EXPECT_EQ(falso().pedidosDaIa.last().value(QStringLiteral("trecho")).toArray().size(), 1);
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-sugestao-0")));
  // The chip only fills the field. That nothing was sent by it is covered by the check on the
  // empty list of sent texts further down.
  EXPECT_EQ(texto(QStringLiteral("mensagens-campo")), QStringLiteral("Claro! Qual cor?"));
  foto(QStringLiteral("conversa_sugestoes"));

  // The summary, shown as plain text.
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-conversa-menu")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-menu-da-conversa")));
  EXPECT_TRUE(item(QStringLiteral("mensagens-menu-nota")));
  EXPECT_TRUE(item(QStringLiteral("mensagens-menu-atribuir")));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-menu-resumir")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-resumo")));
  // The comparison is with the raw answer, tags included: "<b>" has to be read as characters.
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto(QStringLiteral("mensagens-resumo-texto")) == falso().resumo; }, 5000));
  foto(QStringLiteral("resumo"));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-resumo-fechar")));

  // A note: centred, sent as a note, note mode off after it.
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-conversa-menu")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-menu-da-conversa")));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-menu-nota")));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-modo-nota")));
  digitar(QStringLiteral("mensagens-campo"), QStringLiteral("Cliente antiga, dar desconto"));
  foto(QStringLiteral("conversa_modo_nota"));
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return falso().notas.size() == 1; }, 5000));
  ASSERT_TRUE(esperarItem(QStringLiteral("nota-nota.1")));
  EXPECT_FALSE(item(QStringLiteral("mensagens-modo-nota")));
  // Neither the note nor the chosen suggestion has gone out to the contact: notes travel on a list
  // of their own.
  EXPECT_TRUE(falso().enviados.isEmpty());
  QQuickItem *nota = item(QStringLiteral("nota-nota.1"));
  EXPECT_TRUE(nomeAcessivel(nota).startsWith(QStringLiteral("Nota interna · ")));
  foto(QStringLiteral("conversa_nota"));

  // A failing suggestion says so in the bar.
  falso().falharIa = true;
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-sugerir")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return barra() == u"A IA não respondeu agora."; }, 5000));
}

// Each message stands for one way of handling media: an image that decodes, one that does not, a
// document that opens, one that is refused, a place, a type of another kind and a reply to a
// message that is not there. They share one conversation, so a row that breaks would show beside
// the others.
TEST_P(TelaDeMensagens, MidiaEmLinhaEPelaCamadaDeArquivos) {
  // A phone's photo, wider than any screen draws it.
  falso().definirMidia(kZap, QStringLiteral("m-foto"), png(QColor(0x25, 0x63, 0xEB), QSize(1600, 1200)));
  falso().definirMidia(kZap, QStringLiteral("m-pdf"), QByteArrayLiteral("%PDF-1.4\n%%EOF\n"));
  falso().definirMidia(kZap, QStringLiteral("m-exe"), QByteArrayLiteral("MZ\x90"));
  falso().definirMidia(kZap, QStringLiteral("m-ruim"), QByteArrayLiteral("nao e imagem"));
  auto midia = [](const char *id, const char *mime, const char *nome) {
    return QJsonObject{{QStringLiteral("midia"), QJsonObject{{QStringLiteral("id"), QString::fromLatin1(id)},
                                                             {QStringLiteral("mime"), QString::fromLatin1(mime)},
                                                             {QStringLiteral("nome"), QString::fromUtf8(nome)}}}};
  };
  QJsonObject foto1 = midia("m-foto", "image/png", "");
  foto1.insert(QStringLiteral("tipo"), QStringLiteral("image"));
  // The type carries a parameter after the semicolon. The extension must come from the part before
  // it, which the ".pdf" ending checked below confirms.
  QJsonObject pdf = midia("m-pdf", "application/pdf; charset=binary", "");
  pdf.insert(QStringLiteral("tipo"), QStringLiteral("document"));
  // The name ends in two extensions; the last one decides, and it belongs to a program.
  QJsonObject exe = midia("m-exe", "application/x-msdownload", "nota.pdf.exe");
  exe.insert(QStringLiteral("tipo"), QStringLiteral("document"));
  QJsonObject ruim = midia("m-ruim", "image/jpeg", "");
  ruim.insert(QStringLiteral("tipo"), QStringLiteral("image"));
  QJsonObject local{{QStringLiteral("tipo"), QStringLiteral("location")}};
  QJsonObject estranho{{QStringLiteral("tipo"), QStringLiteral("enquete_3d")}};
  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  chega(kZap, kBia, QStringLiteral("w.foto"), QString(), agora - 50, foto1);
  chega(kZap, kBia, QStringLiteral("w.ruim"), QString(), agora - 40, ruim);
  chega(kZap, kBia, QStringLiteral("w.pdf"), QString(), agora - 30, pdf);
  chega(kZap, kBia, QStringLiteral("w.exe"), QString(), agora - 20, exe);
  chega(kZap, kBia, QStringLiteral("w.loc"), QStringLiteral("Rua A, 10"), agora - 10, local);
  chega(kZap, kBia, QStringLiteral("w.x"), QString(), agora - 5, estranho);
  // The quoted id belongs to no message here. The reply must still draw its quote frame, as
  // checked below on citada-w.cita.
  QJsonObject cita{{QStringLiteral("responde_a"), QStringLiteral("sumiu")}};
  chega(kZap, kBia, QStringLiteral("w.cita"), QStringLiteral("Sobre aquilo"), agora - 2, cita);
  esperarFila();
  abrirJanela(QSize(1100, 900));
  abrirPagina();
  ASSERT_TRUE(esperarItem(linha(kZap, kBia)));
  ASSERT_TRUE(clicar(linha(kZap, kBia)));
  ASSERT_TRUE(esperarItem(QStringLiteral("midia-m-pdf")));
  // The oldest rows, at the top.
  QMetaObject::invokeMethod(item(QStringLiteral("mensagens-mensagens")), "positionViewAtEnd");
  // The photo is the oldest message, 50 s back, so its row is the last of a list whose newest rows
  // come first. The view is moved to the end to have it created.
  ASSERT_TRUE(esperarItem(QStringLiteral("midia-imagem-m-foto")));
  EXPECT_EQ(item(QStringLiteral("citada-w.cita"))->childItems().size() >= 1, true);
  ASSERT_TRUE(esperarItem(QStringLiteral("midia-caixa-m-ruim")));
  foto(QStringLiteral("baloes_midia"));
  // Decoded at the width the bubble draws, not the photo's 1,600.
  QQuickItem *pequena = item(QStringLiteral("midia-imagem-m-foto"));
  EXPECT_EQ(pequena->implicitWidth(), 260);
  // The shape is kept: 260 × 1200 / 1600 = 195.
  EXPECT_EQ(pequena->height(), 195);
  // The picture opens zoomed, decoded at the dialog's size; the one that
  // does not decode stays a box.
  ASSERT_TRUE(clicar(QStringLiteral("midia-imagem-m-foto")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-imagem-zoom-m-foto"), 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QQuickItem *g = item(QStringLiteral("mensagens-imagem-grande-m-foto"));
    // Status 1 is Image.Ready in QML. The file is decoded in its own time after the dialog opens,
    // and the sizes compared below mean nothing before that.
    return g && g->property("status").toInt() == 1;
  }, 10000));
  QQuickItem *grande = item(QStringLiteral("mensagens-imagem-grande-m-foto"));
  QObject *dialogo = tela::achar(janela, QStringLiteral("mensagens-imagem-zoom-m-foto"));
  ASSERT_TRUE(dialogo);
  // Wider than the bubble's 260, so the dialog decoded the file again and did not stretch the
  // small picture; the next two checks keep that decoding within the dialog.
  EXPECT_GT(grande->implicitWidth(), 260);
  EXPECT_LE(grande->implicitWidth(), dialogo->property("width").toReal());
  EXPECT_LE(grande->implicitHeight(), dialogo->property("height").toReal());
  foto(QStringLiteral("imagem_ampliada"));
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-imagem-fechar-m-foto")));
  // The dialog is given time to leave the screen, so that the next click reaches the bubble under
  // it.
  tela::assentar(janela);
  // The PDF goes to the file layer as a ".pdf" from a private folder.
  ASSERT_TRUE(clicar(QStringLiteral("midia-m-pdf")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return abertos.size() == 1; }, 5000));
  // The message gave no file name, so one is made from the media id, with the extension that its
  // type calls for.
  EXPECT_TRUE(abertos.first().endsWith(QStringLiteral("/mensagem-m-pdf.pdf"))) << abertos.first().toStdString();
  EXPECT_FALSE(QFileInfo(QFileInfo(abertos.first()).absolutePath()).permissions() & QFileDevice::ReadOther);
  // "nota.pdf.exe" never opens, and says why.
  ASSERT_TRUE(clicar(QStringLiteral("midia-m-exe")));
  ASSERT_TRUE(esperarItem(QStringLiteral("midia-erro-m-exe")));
  EXPECT_EQ(texto(QStringLiteral("midia-erro-m-exe")), QStringLiteral("Este arquivo pode executar programas e não abre por aqui."));
  // An opening by mistake would come a moment after the tap; the pause lets it show before the
  // count is read.
  QTest::qWait(50);
  EXPECT_EQ(abertos.size(), 1);
  // The device copy stays: the picture was downloaded once.
  EXPECT_TRUE(QFile::exists(arquivoDaMidia(estado->pasta(), kZap, QStringLiteral("m-foto"))));
  foto(QStringLiteral("baloes_midia_bloqueada"));
}

namespace {

// A program of the system run to its end; its standard output, or nothing
// when it fails.
std::optional<QByteArray> rodarPrograma(const QString &programa, const QStringList &args) {
  QProcess p;
  p.start(programa, args);
  // waitForFinished is false when the program could not start as well as when 30 s ran out. The
  // exit code means something only after a normal exit, so the status is tested before it.
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  // A success that printed nothing still gives a filled optional holding an empty array. Callers
  // can therefore test the optional alone to know that the program worked, as for ffmpeg, which
  // writes its result to a file.
  return p.readAllStandardOutput();
}

} // namespace

// A real WebP sticker drawn by ffmpeg and a real Opus voice note spoken by
// espeak-ng: the sticker shows inline at its size under its own name, the
// audio is a card that hands the same bytes, as an ".ogg" ffprobe reads, to
// the file layer only when tapped.
TEST_P(TelaDeMensagens, FigurinhaEAudioDeVerdade) {
  // The folder and the generated files are removed when this object goes, at the end of the test.
  QTemporaryDir obra;
  ASSERT_TRUE(obra.isValid());
  const QString webp = obra.filePath(QStringLiteral("f.webp")), wav = obra.filePath(QStringLiteral("v.wav")),
                ogg = obra.filePath(QStringLiteral("v.ogg"));
  // One frame of plain colour, 96 × 80. A machine without ffmpeg or its libwebp encoder fails
  // here, before the messenger is involved.
  ASSERT_TRUE(rodarPrograma(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                                       QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                                                       QStringLiteral("-i"), QStringLiteral("color=c=0x25D366:s=96x80"),
                                                       QStringLiteral("-frames:v"), QStringLiteral("1"),
                                                       QStringLiteral("-c:v"), QStringLiteral("libwebp"), webp}));
  ASSERT_TRUE(rodarPrograma(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("pt"), QStringLiteral("-w"),
                                                          wav, QStringLiteral("Oi, o pedido chegou?")}));
  ASSERT_TRUE(rodarPrograma(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                                       QStringLiteral("error"), QStringLiteral("-i"), wav,
                                                       QStringLiteral("-c:a"), QStringLiteral("libopus"),
                                                       QStringLiteral("-b:a"), QStringLiteral("24k"), ogg}));
  QFile fw(webp), fo(ogg);
  ASSERT_TRUE(fw.open(QIODevice::ReadOnly) && fo.open(QIODevice::ReadOnly));
  const QByteArray figurinha = fw.readAll(), audio = fo.readAll();
  ASSERT_FALSE(figurinha.isEmpty());
  // A floor on the size, so that an almost empty file from the speech program does not pass for a
  // voice note.
  ASSERT_GT(audio.size(), 1000);
  falso().definirMidia(kZap, QStringLiteral("m-fig"), figurinha);
  falso().definirMidia(kZap, QStringLiteral("m-voz"), audio);
  auto midia = [](const char *tipo, const char *id, const char *mime, bool voz) {
    return QJsonObject{{QStringLiteral("tipo"), QString::fromLatin1(tipo)},
                       {QStringLiteral("voz"), voz},
                       {QStringLiteral("midia"), QJsonObject{{QStringLiteral("id"), QString::fromLatin1(id)},
                                                             {QStringLiteral("mime"), QString::fromLatin1(mime)}}}};
  };
  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  chega(kZap, kBia, QStringLiteral("w.fig"), QString(), agora - 20, midia("sticker", "m-fig", "image/webp", false));
  // As with the PDF, the type has a parameter, and the ".ogg" expected below comes from the part
  // before the semicolon.
  chega(kZap, kBia, QStringLiteral("w.voz"), QString(), agora - 10, midia("audio", "m-voz", "audio/ogg; codecs=opus", true));
  esperarFila();
  abrirJanela(QSize(1100, 900));
  abrirPagina();
  ASSERT_TRUE(esperarItem(linha(kZap, kBia)));
  ASSERT_TRUE(clicar(linha(kZap, kBia)));
  ASSERT_TRUE(esperarItem(QStringLiteral("midia-imagem-m-fig")));
  QQuickItem *fig = item(QStringLiteral("midia-imagem-m-fig"));
  EXPECT_EQ(fig->width(), 120);
  // 96×80 at 120 wide, give or take the decoder's rounding.
  EXPECT_NEAR(fig->height(), 100, 0.5);
  EXPECT_EQ(nomeAcessivel(fig), QStringLiteral("Figurinha"));
  // The box is what a picture that cannot be decoded leaves in its place, so its absence shows
  // that the WebP was really read.
  EXPECT_FALSE(item(QStringLiteral("midia-caixa-m-fig")));
  // The audio waits for a tap before it downloads anything.
  ASSERT_TRUE(esperarItem(QStringLiteral("midia-m-voz")));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("midia-m-voz")), QStringLiteral("Áudio"));
  // The device copy does not exist yet, although the bubble is drawn. This has to be read before
  // the tap, which creates it.
  EXPECT_FALSE(QFile::exists(arquivoDaMidia(estado->pasta(), kZap, QStringLiteral("m-voz"))));
  foto(QStringLiteral("baloes_figurinha_audio"));
  ASSERT_TRUE(clicar(QStringLiteral("midia-m-voz")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return abertos.size() == 1; }, 5000));
  const QString aberto = abertos.first();
  EXPECT_TRUE(aberto.endsWith(QStringLiteral("/mensagem-m-voz.ogg"))) << aberto.toStdString();
  QFile entregue(aberto);
  ASSERT_TRUE(entregue.open(QIODevice::ReadOnly));
  EXPECT_EQ(entregue.readAll(), audio);
  const std::optional<QByteArray> codec =
      rodarPrograma(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                                QStringLiteral("stream=codec_name"), QStringLiteral("-of"),
                                                QStringLiteral("csv=p=0"), aberto});
  ASSERT_TRUE(codec);
  // The output ends in a line break, which trimmed() takes off before the comparison.
  EXPECT_EQ(codec->trimmed(), QByteArray("opus"));
  // The sticker was never handed to the system.
  EXPECT_EQ(abertos.size(), 1);
}

// Four messages of our own, one for each delivery status, check the tick, its colour, the reason
// for a failure and the words that tell who or what wrote them. They are injected as the service
// would report them, not sent from the composer.
TEST_P(TelaDeMensagens, MarcasOrigensEMenuVazio) {
  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  chega(kZap, kBia, QStringLiteral("w.in"), QStringLiteral("Oi"), agora - 100);
  auto minha = [&](const char *id, const char *status, QJsonObject extra) {
    QJsonObject m = msgJson(kZap, kBia, QString::fromLatin1(id), QStringLiteral("Resposta ") + QString::fromLatin1(status), agora - 50);
    m.insert(QStringLiteral("minha"), true);
    m.insert(QStringLiteral("status"), QString::fromLatin1(status));
    // The extras go in last, and insert replaces an existing key, so a caller can override any of
    // the fields set above.
    for (auto it = extra.begin(); it != extra.end(); ++it) m.insert(it.key(), it.value());
    falso().injetar(ana, m);
  };
  minha("w.sent", "sent", {});
  // Written by another member of the team, whose first name alone is what the bubble shows: "Carla
  // Dias" gives "Carla".
  minha("w.del", "delivered", {{QStringLiteral("por"), QJsonObject{{QStringLiteral("id"), QStringLiteral("outra")}, {QStringLiteral("nome"), QStringLiteral("Carla Dias")}}}});
  // Two origins at once, the assistant and the phone. They are joined in a fixed order, "pela IA ·
  // pelo celular", and neither hides the other.
  minha("w.read", "read", {{QStringLiteral("origem"), QStringLiteral("eco")}, {QStringLiteral("pela_ia"), true}});
  minha("w.fail", "failed", {{QStringLiteral("erro"), QStringLiteral("<b>Número</b> sem WhatsApp.")}});
  esperarFila();
  abrirJanela(QSize(1100, 900));
  abrirPagina();
  ASSERT_TRUE(esperarItem(linha(kZap, kBia)));
  ASSERT_TRUE(clicar(linha(kZap, kBia)));
  ASSERT_TRUE(esperarItem(QStringLiteral("msg-w.fail")));
  const auto icone = [&](const char *chave) { return item(QString::fromUtf8(chave))->property("nome").toString(); };
  EXPECT_EQ(icone("tique-w.sent"), QStringLiteral("certo"));
  EXPECT_EQ(icone("tique-w.del"), QStringLiteral("certoDuplo"));
  EXPECT_EQ(icone("tique-w.read"), QStringLiteral("certoDuplo"));
  // Delivered and read share the same double tick, so the colour is the only thing that tells them
  // apart on the screen.
  EXPECT_EQ(item(QStringLiteral("tique-w.read"))->property("cor").value<QColor>(), QColor(0x34, 0xB7, 0xF1));
  EXPECT_EQ(icone("tique-w.fail"), QStringLiteral("aviso"));
  // The service's reason for the failure, under the text and never read as markup.
  ASSERT_TRUE(esperarItem(QStringLiteral("erro-w.fail")));
  EXPECT_EQ(texto(QStringLiteral("erro-w.fail")), QStringLiteral("<b>Número</b> sem WhatsApp."));
  EXPECT_EQ(item(QStringLiteral("erro-w.fail"))->property("textFormat").toInt(), int(Qt::PlainText));
  EXPECT_TRUE(nomeAcessivel(QStringLiteral("erro-w.fail")).contains(QStringLiteral("sem WhatsApp")));
  // The line for the reason exists only on the message that failed.
  EXPECT_FALSE(item(QStringLiteral("erro-w.read")));
  EXPECT_TRUE(nomeAcessivel(QStringLiteral("msg-w.read")).endsWith(QStringLiteral(", Lida")));
  QQuickItem *vista = item(QStringLiteral("mensagens-aberta-") + kZap + u'-' + kBia);
  ASSERT_TRUE(vista);
  ConversaDeMensagens *vm = vista->property("estado").value<ConversaDeMensagens *>();
  ASSERT_TRUE(vm);
  QString origemDel, origemRead;
  // The origin is read from the model's rows by message id, since the order of four messages with
  // the same time is not something to count on.
  for (const QVariantMap &l : vm->linhas()->linhas()) {
    if (l.value(QStringLiteral("id")).toString() == u"w.del") origemDel = l.value(QStringLiteral("origem")).toString();
    if (l.value(QStringLiteral("id")).toString() == u"w.read") origemRead = l.value(QStringLiteral("origem")).toString();
  }
  EXPECT_EQ(origemDel, QStringLiteral("Carla"));
  EXPECT_EQ(origemRead, QStringLiteral("pela IA · pelo celular"));
  // A text's menu copies it to the clipboard.
  vm->copiar(QStringLiteral("Oi"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Oi"));
  EXPECT_EQ(vm->menuDe(QStringLiteral("w.in")).value(QStringLiteral("copiar")).toBool(), true);
  foto(QStringLiteral("baloes_marcas"));
}

// The dialog is opened three times, with spaces, letters and a number, to tell apart what is
// stopped on this side and what the service refuses.
TEST_P(TelaDeMensagens, NovaConversaAbreNoTopo) {
  // A minute old: the new conversation, stamped now, is then the newest.
  chega(kZap, kBia, QStringLiteral("wamid.b1"), QStringLiteral("Oi"), QDateTime::currentSecsSinceEpoch() - 60);
  esperarFila();
  abrirJanela();
  abrirPagina();
  ASSERT_TRUE(esperarItem(linha(kZap, kBia)));
  // Spaces only: nothing is asked.
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-nova-conversa")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-dialogo-nova")));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-nova-conta")));
  foto(QStringLiteral("dialogo_nova_conversa"));
  digitar(QStringLiteral("mensagens-novo-numero"), QStringLiteral("   "));
  QTest::keyClick(janela, Qt::Key_Return);
  tela::assentar(janela);
  // The spaces are dropped on this side and the request is never made, while the letters below do
  // go out and come back refused.
  EXPECT_TRUE(falso().novas.isEmpty());
  // Letters: the service refuses, and the bar says so.
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-nova-conversa")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-dialogo-nova")));
  digitar(QStringLiteral("mensagens-novo-numero"), QStringLiteral("abc"));
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return barra() == u"Número inválido."; }, 5000));
  // A number: the new conversation opens, listed at the top.
  ASSERT_TRUE(clicar(QStringLiteral("mensagens-nova-conversa")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("mensagens-dialogo-nova")));
  digitar(QStringLiteral("mensagens-novo-numero"), QStringLiteral("55 11 93333 0000"));
  QTest::keyClick(janela, Qt::Key_Return);
  // The conversation's id has the digits only, while the service is sent the number exactly as
  // typed, spaces included; the check on the last request below confirms it.
  const QString nova = QStringLiteral("5511933330000");
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-aberta-") + kZap + u'-' + nova));
  ASSERT_TRUE(esperarItem(linha(kZap, nova)));
  EXPECT_LT(tela::naJanela(item(linha(kZap, nova))).top(), tela::naJanela(item(linha(kZap, kBia))).top());
  EXPECT_EQ(falso().novas.last().value(QStringLiteral("numero")).toString(), QStringLiteral("55 11 93333 0000"));
  // No inbound message yet: the window is closed.
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-fora-da-janela")));
}

TEST_P(TelaDeMensagens, MensagensAnterioresUmaPaginaPorVez) {
  const qint64 base = QDateTime::currentSecsSinceEpoch() - 1000;
  // One second apart, with ids from w.000 to w.099: the order is fixed, and the message that opens
  // in sight is w.099.
  for (int i = 0; i < 100; ++i)
    chega(kZap, kBia, QStringLiteral("w.%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Mensagem %1").arg(i), base + i);
  esperarFila();
  abrirJanela();
  abrirPagina();
  ASSERT_TRUE(esperarItem(linha(kZap, kBia)));
  ASSERT_TRUE(clicar(linha(kZap, kBia)));
  ASSERT_TRUE(esperarItem(QStringLiteral("msg-w.099")));
  QQuickItem *vista = item(QStringLiteral("mensagens-aberta-") + kZap + u'-' + kBia);
  ASSERT_TRUE(vista);
  ConversaDeMensagens *vm = vista->property("estado").value<ConversaDeMensagens *>();
  ASSERT_TRUE(vm);
  auto mensagens = [&] {
    int n = 0;
    // The day separators are rows of the same model, so they are left out of the count.
    for (const QVariantMap &l : vm->linhas()->linhas()) n += l.value(QStringLiteral("tipo")).toString() != u"dia";
    return n;
  };
  // The first page, and the reload once the read mark lands keeps it and five more.
  EXPECT_GE(mensagens(), 80);
  EXPECT_TRUE(vm->temMais());

  // Two taps while the page is read: one page in front, once.
  vm->carregarAntigas();
  // The second call comes while the first is still reading and must be ignored; otherwise the same
  // older page could be put in front twice.
  vm->carregarAntigas();
  // Up to 85 messages can be there without any older page: the first 80 and the five more of the
  // reload. Only a count above 85 shows that the page asked for has come.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->carregandoAntigas() && mensagens() > 85; }, 5000));
  // A second page loaded by mistake would land a little later, and the pause lets it show in the
  // exact count of 100.
  QTest::qWait(50);
  EXPECT_EQ(mensagens(), 100);
  EXPECT_FALSE(vm->temMais());
}

// The draft is followed through its whole life: typed, saved as the page closes, shown in the
// inbox, put back in the field, and cleared by the send from both the store and the list.
TEST_P(TelaDeMensagens, RascunhoFicaAoFecharEVoltaAoCampo) {
  chega(kZap, kBia, QStringLiteral("wamid.b1"), QStringLiteral("Oi"));
  esperarFila();
  abrirJanela();
  abrirPagina();
  ASSERT_TRUE(esperarItem(linha(kZap, kBia)));
  ASSERT_TRUE(clicar(linha(kZap, kBia)));
  ASSERT_TRUE(esperarItem(QStringLiteral("mensagens-campo")));
  digitar(QStringLiteral("mensagens-campo"), QStringLiteral("Volto já"));
  // Closed before the pause ends: the draft is saved as the view goes.
  controle.fecharPagina();
  tela::assentar(janela);
  // The save finishes after the page is gone, so the store itself is asked until the draft is
  // there. Opening again before that could read the old state.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rodar(banco()->conversa(kZap, kBia))->rascunho == u"Volto já"; }, 5000));
  abrirPagina();
  ASSERT_TRUE(esperarItem(linha(kZap, kBia)));
  // The state object is fetched from the new page, since the one of the page closed above went
  // with it.
  PaginaDeMensagens *vm = item(QStringLiteral("MensagensPage"))->property("estado").value<PaginaDeMensagens *>();
  ASSERT_TRUE(QTest::qWaitFor([&] {
    // The row count is tested first, because the list may still be empty in the first polls and
    // row 0 would not exist.
    return vm->linhas()->rowCount() > 0 &&
           vm->linhas()->linha(0).value(QStringLiteral("previa")).toString() == u"Rascunho: Volto já";
  }, 5000));
  ASSERT_TRUE(clicar(linha(kZap, kBia)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto(QStringLiteral("mensagens-campo")) == u"Volto já"; }, 5000));
  foto(QStringLiteral("conversa_com_rascunho"));
  // Sent, the row reads the message, not the draft it was: the emptied
  // draft reaches the list too (it kept "Rascunho: Volto já").
  item(QStringLiteral("mensagens-campo"))->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return falso().enviados.size() == 1; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] {
    // The prefix changes with the content, from "Rascunho: " to "Você: ", though the text is the
    // same, so a preview left over from the draft cannot pass.
    return vm->linhas()->rowCount() > 0 && vm->linhas()->linha(0).value(QStringLiteral("previa")).toString() == u"Você: Volto já";
  }, 5000)) << vm->linhas()->linha(0).value(QStringLiteral("previa")).toString().toStdString();
  // The stored draft is checked besides the row, since the next opening of the conversation fills
  // the field from the store.
  EXPECT_EQ(rodar(banco()->conversa(kZap, kBia))->rascunho, QString());
}

// Each test above runs twice, once in the light theme and once in the dark one, with the name of
// the theme as its parameter.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDeMensagens, ::testing::Values("claro", "escuro"));
