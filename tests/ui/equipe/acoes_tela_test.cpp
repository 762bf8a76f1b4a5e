// A room's actions in the program's own window over a real state and the
// account stand-in: the message sheet by right click and long press with
// each of its actions, the room menu as a popup and as a sheet with mute,
// archive, rename and leave, and a shared AI room's model, place and usage;
// in both themes.
#include "equipe/caixa_da_equipe.h"
#include "equipe/com_servico.h"
#include "equipe/equipe_estado.h"
#include "ui/equipe/sala_na_tela.h"
#include "ui/raiz_na_tela.h"

#include <QAccessible>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>

class TelaDasAcoes : public ComServico, public ::testing::WithParamInterface<const char *> {
protected:
  // The base goes first because it provides estado and servico, used right below. EquipeEstado and
  // CaixaDaEquipe are installed before the window is opened, so whatever loads in it already finds
  // them. A fatal failure here makes gtest skip the test body but still run TearDown.
  void SetUp() override {
    ComServico::SetUp();
    tela::prepararGraficos();
    acesso = std::make_unique<EquipeEstado>(*estado);
    EquipeEstado::instalar(acesso.get());
    caixa = std::make_unique<CaixaDaEquipe>(*estado);
    CaixaDaEquipe::instalar(caixa.get());
    // These hooks are static and capture this fixture, which is why TearDown clears them. Opening
    // a room from any part of the program ends up in this test's controle.
    SalaNaTela::ganchos().abrirPagina = [this](const QString &chave) { controle.abrirPagina(chave); };
    // Keeps the copied text in a field, so the copy action is checked without reading the system
    // clipboard.
    SalaNaTela::ganchos().copiar = [this](const QString &t) { copiado = t; };
    ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana Souza"));
    bia = conta(QStringLiteral("bia@exemplo.com"), QStringLiteral("Bia Lima"));
    // conta() returns the key that goes out as the Bearer value and that entrar() takes, while the
    // equipes() calls want the person's id. The two are not interchangeable, so both are kept.
    idAna = servico.idDe(ana);
    idBia = servico.idDe(bia);
    // Bia owns the team; Ana is a member.
    time = equipes().criarEquipe(idBia, QStringLiteral("Casa"));
    equipes().adicionarMembro(time, idAna);
    // At 1280 px the tests begin in the wide layout, and those about the narrow one resize the
    // window themselves. The avisos list is handed over here and read back in TearDown.
    janela = tela::abrirRaiz(motor, controle, avisos, QSize(1280, 800), modo());
    ASSERT_TRUE(janela);
  }
  void TearDown() override {
    // Anything gathered in avisos during the run fails the test, even when all its own checks
    // passed.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    // The page is closed and the window left to settle while caixa and acesso are still installed,
    // so objects being destroyed with the page can still reach them.
    controle.fecharPagina();
    tela::assentar(janela);
    // Members are destroyed in reverse order of declaration, so controle goes before motor.
    // Clearing the installed pointer now keeps it from dangling while the engine is taken down.
    ControleDaTela::instalar(nullptr);
    // Drops every hook, including those a single test set with references to its own locals. Left
    // in place, they would be called by the next test on objects that no longer exist.
    SalaNaTela::ganchos() = {};
    // Each pointer is uninstalled before its object is reset, in the reverse of the order in
    // SetUp; the other way round would leave a moment with a pointer to a destroyed object.
    CaixaDaEquipe::instalar(nullptr);
    caixa.reset();
    EquipeEstado::instalar(nullptr);
    acesso.reset();
    ComServico::TearDown();
  }

  // The parameter, "claro" or "escuro", picks the theme of the window and also ends the name of
  // each picture.
  QString modo() const { return QString::fromLatin1(GetParam()); }
  // Null stands for "not shown", so the tests use this both to find an item and to assert its
  // absence. The pointer should not be kept over a change of state, since lists and panels build
  // their items again.
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  bool esperarItem(const QString &nome, int ms = 5000) {
    // qWaitFor keeps the event loop running between tries, so replies arrive and items get created
    // while this waits.
    return QTest::qWaitFor([&] { return item(nome) != nullptr; }, ms);
  }
  bool clicar(const QString &nome) {
    // Waits up to 5 s for the item and then looks it up again for the click. A missing item gives
    // false, which the callers turn into a failure with ASSERT_TRUE.
    if (!esperarItem(nome)) return false;
    return tela::clicar(janela, item(nome));
  }
  QString nomeAcessivel(QQuickItem *i) const {
    // A null item gives an empty string, so a comparison against a missing item fails, or a poll
    // goes on, instead of crashing.
    QAccessibleInterface *a = i ? QAccessible::queryAccessibleInterface(i) : nullptr;
    return a ? a->text(QAccessible::Name) : QString();
  }
  void foto(const QString &nome) {
    tela::assentar(janela);
    // The theme is part of the name, so the two runs don't overwrite each other: "motivo" in the
    // light run becomes "acoes_motivo_claro".
    tela::foto(janela, QStringLiteral("acoes_") + nome + u'_' + modo());
  }
  // Passes `time` as the team, so it suits rooms made in that team; a personal chat has another
  // team id and is opened directly in its own test. The helper returns void because ASSERT needs
  // that, and a failed ASSERT leaves the helper, not the test that called it.
  void abrirSala(const QString &id) {
    SalaNaTela::abrirSalaDaEquipe(id, time);
    ASSERT_TRUE(esperarItem(QStringLiteral("sala-") + id));
    tela::assentar(janela);
  }
  // The bubble of a message; `direito`: a right click, else a long press.
  void abrirFolha(const QString &mensagem, bool direito) {
    // A bubble drawn by the markdown renderer grows as its blocks come in:
    // pressed again where it is now until the sheet opens.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      // Looked up again at each try, because the bubble may have been created or replaced since
      // the last one.
      QQuickItem *b = item(QStringLiteral("equipe-balao-") + mensagem);
      if (!b) return false;
      tela::assentar(janela);
      // The centre is worked out after the window settles and again at each try: a point taken
      // before the bubble grew could fall outside it or on its neighbour.
      const QPoint p = b->mapToScene(QPointF(b->width() / 2, b->height() / 2)).toPoint();
      if (direito) {
        QTest::mouseClick(janela, Qt::RightButton, Qt::NoModifier, p);
      } else {
        QTest::mousePress(janela, Qt::LeftButton, Qt::NoModifier, p);
        // Held for a second, above Qt's usual press-and-hold interval of 800 ms, so that the press
        // counts as long and not as a plain click.
        QTest::qWait(1000);
        QTest::mouseRelease(janela, Qt::LeftButton, Qt::NoModifier, p);
      }
      // The short wait decides whether this try worked. A missed long press costs at least 1.5 s,
      // the hold plus this wait, so the 8 s limit leaves room for about five tries.
      return tela::aberto(janela, QStringLiteral("equipe-folha-mensagem"), 500);
    }, 8000));
    tela::assentar(janela);
  }
  // The sheet's rows, by their keys, in order (the reactions first).
  QStringList rotulosDaFolha() {
    QStringList r;
    // The walk starts at the sheet, not at the window, so rows of other menus that happen to exist
    // stay out of the list.
    auto *folha = tela::achar<QObject>(janela, QStringLiteral("equipe-folha-mensagem"));
    tela::cadaObjeto(folha, [&](QObject *o) {
      auto *i = qobject_cast<QQuickItem *>(o);
      // Rows are recognised by Qt Quick class name as text, since those classes have no public C++
      // header. What is returned is the accessible name, so the tests compare what a screen reader
      // would say. Hidden rows are skipped, which lets an exact comparison also prove that an
      // action is not offered.
      if (i && i->isVisible() && (o->inherits("QQuickItemDelegate") || o->inherits("QQuickMenuItem"))) r << nomeAcessivel(i);
    });
    return r;
  }
  // The record the room screen holds now.
  QVariantMap registro() const {
    QVariantMap r;
    // Walks all objects of the window and keeps the record of the last room screen that has a
    // state. With no such screen the map is empty, its lookups give empty or false values, and
    // polls on them simply go on.
    tela::cadaObjeto(janela, [&](QObject *o) {
      if (auto *t = qobject_cast<SalaNaTela *>(o); t && t->estado()) r = t->estado()->registro();
    });
    return r;
  }
  QString aviso() const {
    // Empty when the notice doesn't exist yet, so it can be polled from the moment an action is
    // clicked.
    auto *b = tela::achar<QObject>(janela, QStringLiteral("equipe-sala-aviso"));
    return b ? b->property("texto").toString() : QString();
  }
  QString idDaMensagem(const QString &sala, int i) {
    // `i` counts from 0 in posting order. An index past the end gives an empty id instead of
    // failing here.
    return equipes().mensagensDe(sala).value(i).value(QStringLiteral("id")).toString();
  }

  // Owned here but reached by the program through the pointers installed in SetUp, so they must
  // outlive every page.
  std::unique_ptr<EquipeEstado> acesso;
  std::unique_ptr<CaixaDaEquipe> caixa;
  // The account keys, the matching person ids, the id of the team and the last text sent to the
  // copy hook.
  QString ana, bia, idAna, idBia, time, copiado;
  QQmlApplicationEngine motor;
  ControleDaTela controle{false};
  QStringList avisos;
  // Set by abrirRaiz and not deleted by the fixture.
  QQuickWindow *janela = nullptr;
};

// One long walk through a single group, where each part relies on what the earlier ones left. The
// messages keep their places: 0 is Bia's, 1 is Ana's, 2 is the reply sent on the way. Leaving the
// group has to stay last, since it closes the room.
TEST_P(TelaDasAcoes, FolhaDaMensagemEMenuDaSala) {
  const QString grupo = equipes().criarSala(time, idBia, QStringLiteral("grupo"), QStringLiteral("Dupla"), {idAna});
  equipes().postar(grupo, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("Revisar o contrato\naté sexta")}});
  equipes().postar(grupo, idAna, QJsonObject{{QStringLiteral("texto"), QStringLiteral("Combinado")}});
  // The ids are taken before anything else is posted, and they name the bubbles for the rest of
  // the test.
  const QString daBia = idDaMensagem(grupo, 0), minha = idDaMensagem(grupo, 1);
  entrar(ana);
  caixa->ligar();
  abrirSala(grupo);

  // Bia's message by right click: what a member may do with another's message.
  abrirFolha(daBia, true);
  // An exact list, so it also proves that "Lida por" and "Apagar mensagem" are not offered on
  // another person's message.
  EXPECT_EQ(rotulosDaFolha(), (QStringList{"Responder", "Copiar", "Transformar em tarefa", "Denunciar mensagem",
                                           "Bloquear Bia Lima"}));
  EXPECT_EQ(nomeAcessivel(item(QString::fromUtf8("equipe-reagir-\U0001F44D"))), QStringLiteral("Reagir: Curtir"));
  foto(QStringLiteral("folha_da_mensagem"));
  ASSERT_TRUE(clicar(QString::fromUtf8("equipe-reagir-\U0001F44D")));
  ASSERT_TRUE(esperarItem(QString::fromUtf8("equipe-reacao-\U0001F44D")));
  // The chip under the bubble adds the count to the same label, so the first reaction reads
  // "Reagir: Curtir, 1".
  EXPECT_EQ(nomeAcessivel(item(QString::fromUtf8("equipe-reacao-\U0001F44D"))), QStringLiteral("Reagir: Curtir, 1"));

  // From here on the long press must lead to the same sheet as the right click.
  abrirFolha(daBia, false);
  ASSERT_TRUE(clicar(QStringLiteral("equipe-acao-copiar")));
  // Copying keeps both lines of the message; the task made below from the same text takes only the
  // first, "Revisar o contrato", as its title.
  EXPECT_EQ(copiado, QStringLiteral("Revisar o contrato\naté sexta"));

  abrirFolha(daBia, true);
  ASSERT_TRUE(clicar(QStringLiteral("equipe-acao-tarefa")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().tarefasDe(time).size() == 1; }, 5000));
  EXPECT_EQ(equipes().tarefasDe(time)[0].toObject().value(QStringLiteral("titulo")).toString(), QStringLiteral("Revisar o contrato"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return aviso() == u"Tarefa criada."; }, 5000))
      << aviso().toStdString();

  abrirFolha(daBia, true);
  ASSERT_TRUE(clicar(QStringLiteral("equipe-denunciar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-escolha")));
  foto(QStringLiteral("motivo"));
  // Picking the reason is the last step of a report: no confirmation follows, and the notice is
  // awaited straight away.
  ASSERT_TRUE(clicar(QStringLiteral("equipe-motivo-1")));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return aviso() == u"Denúncia enviada ao dono da equipe. Obrigado por avisar.";
  }, 5000));

  // Reply: the strip shows, and the next send carries "responde_a".
  abrirFolha(daBia, true);
  ASSERT_TRUE(clicar(QStringLiteral("equipe-acao-responder")));
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-respondendo")));
  QQuickItem *compositor = item(QStringLiteral("equipe-compositor"));
  // Choosing reply must put the focus in the composer by itself; the text below is sent to it with
  // no click first.
  ASSERT_TRUE(compositor && compositor->hasActiveFocus());
  // An input method event commits the whole text at once, independent of the keyboard layout. The
  // Return key then sends it.
  QInputMethodEvent escrita;
  escrita.setCommitString(QStringLiteral("Pode deixar"));
  QCoreApplication::sendEvent(compositor, &escrita);
  QTest::keyClick(janela, Qt::Key_Return);
  // Two seeded messages plus this reply make 3, so the last one is the message to inspect.
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().mensagensDe(grupo).size() == 3; }, 5000));
  EXPECT_EQ(equipes().mensagensDe(grupo).last().value(QStringLiteral("responde_a")).toString(), daBia);

  // Ana's own message: "Lida por" with its groups, and deleting after its question.
  abrirFolha(minha, true);
  // On her own message Ana gets "Lida por" and "Apagar mensagem", while reporting and blocking are
  // gone.
  EXPECT_EQ(rotulosDaFolha(), (QStringList{"Responder", "Lida por", "Copiar", "Transformar em tarefa", "Apagar mensagem"}));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-info-mensagem")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-folha-lido-por")));
  EXPECT_TRUE(esperarItem(QStringLiteral("equipe-lido-por")));
  foto(QStringLiteral("lido_por"));
  QTest::keyClick(janela, Qt::Key_Escape);
  abrirFolha(minha, true);
  ASSERT_TRUE(clicar(QStringLiteral("equipe-acao-apagar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-confirmar")));
  // With the question still open nothing may have been deleted yet, so the flag is checked before
  // the confirming click.
  EXPECT_FALSE(equipes().mensagensDe(grupo)[1].value(QStringLiteral("apagada")).toBool());
  ASSERT_TRUE(clicar(QStringLiteral("equipe-confirmar")));
  // A deleted message is flagged, not taken out of the list, which is why index 1 still points at
  // it. The bubble keeps its id too, and only its text changes, a little later.
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().mensagensDe(grupo)[1].value(QStringLiteral("apagada")).toBool(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return nomeAcessivel(item(QStringLiteral("equipe-balao-") + minha)).contains(u"Mensagem apagada"); }, 5000));

  // Blocking: the notice, and the next poll asks for the room from its start.
  abrirFolha(daBia, true);
  // Opening the room may already have asked with desde=0. The log is cleared after the sheet is
  // open and just before blocking, so only a request made later can satisfy the check below.
  servico.limparPedidos();
  ASSERT_TRUE(clicar(QStringLiteral("equipe-acao-bloquear")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().bloqueadosPor(idAna).contains(idBia); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return aviso() == u"Pessoa bloqueada."; }, 5000));
  equipes().postar(grupo, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("ainda aqui")}});
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (const auto &p : servico.pedidosDe(QStringLiteral("GET /v1/qb/equipe/sala/") + grupo))
      if (p.alvo.contains("desde=0")) return true;
    return false;
  }, 8000));

  // The room menu, wide: a popup at the button.
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-acoes")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conversa-menu")));
  EXPECT_EQ(nomeAcessivel(item(QStringLiteral("conversa-menu-silenciar"))), QStringLiteral("Silenciar notificações"));
  // The popup and the sheet share the object name, and `largo` tells which form is showing.
  EXPECT_TRUE(tela::achar<QObject>(janela, QStringLiteral("conversa-menu"))->property("largo").toBool());
  foto(QStringLiteral("menu_largo"));
  ASSERT_TRUE(clicar(QStringLiteral("conversa-menu-silenciar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-escolha")));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-silenciar-8")));
  // registroDaSala gives the room as the given person sees it; muting, archiving and pinning are
  // read from Ana's view.
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().registroDaSala(grupo, idAna).value(QStringLiteral("silenciada")).toBool(); }, 5000));
  // The room's record comes again with the change.
  ASSERT_TRUE(QTest::qWaitFor([&] { return registro().value(QStringLiteral("silenciada")).toBool(); }, 8000));
  // Reopened only after the screen's own record says silenciada: the label follows that record,
  // and a menu opened too early would still read "Silenciar notificações".
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-acoes")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conversa-menu")));
  EXPECT_EQ(nomeAcessivel(item(QStringLiteral("conversa-menu-silenciar"))), QStringLiteral("Reativar notificações"));
  ASSERT_TRUE(clicar(QStringLiteral("conversa-menu-arquivar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().registroDaSala(grupo, idAna).value(QStringLiteral("arquivada")).toBool(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return aviso() == u"Conversa arquivada. Ela fica em Arquivadas.";
  }, 5000));

  // Narrow: the same menu as a sheet; leaving asks first and closes the room.
  janela->resize(800, 800);
  tela::assentar(janela);
  // registro() is empty while no room screen holds a record, so waiting for the type makes sure
  // the menu opens over a loaded room after the resize.
  ASSERT_TRUE(QTest::qWaitFor([&] { return registro().value(QStringLiteral("tipo")).toString() == u"grupo"; }, 5000));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-acoes")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conversa-menu")));
  EXPECT_FALSE(tela::achar<QObject>(janela, QStringLiteral("conversa-menu"))->property("largo").toBool());
  EXPECT_TRUE(esperarItem(QStringLiteral("menuComSecoes-alca")));
  foto(QStringLiteral("menu_estreito"));
  ASSERT_TRUE(clicar(QStringLiteral("conversa-menu-sair")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-confirmar")));
  foto(QStringLiteral("sair"));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-confirmar")));
  // An empty page name means that the room was closed, not merely covered by something else.
  ASSERT_TRUE(QTest::qWaitFor([&] { return controle.paginaNoLayout().isEmpty(); }, 5000));
  // Read through Bia, who is still a member, since Ana has just left the group.
  EXPECT_FALSE(equipes().registroDaSala(grupo, idBia).value(QStringLiteral("membros")).toArray().contains(idAna));
}

TEST_P(TelaDasAcoes, SalaDeIaModeloNuvemEUso) {
  // Seeds a room with several states at once: it runs on a computer, its queue is paused with a
  // reason, and one question has been answered. The later parts change these one by one, from
  // place to pause.
  const QString ia = equipes().criarSala(time, idAna, QStringLiteral("ia"), QStringLiteral("Planejamento"));
  equipes().definirOnde(ia, QStringLiteral("pc"), idBia);
  equipes().definirPausada(ia, QStringLiteral("O PC da Bia desligou."));
  equipes().postar(ia, idAna, QJsonObject{{QStringLiteral("texto"), QStringLiteral("Resuma")}});
  // The answer is started and then finished, which puts it after the question: index 0 is Ana's
  // message and index 1 the AI's.
  equipes().iaComecar(ia);
  equipes().iaTerminar(ia, QStringLiteral("Resumo pronto."));
  entrar(ana);
  caixa->ligar();
  abrirSala(ia);
  // The AI runs on Bia's computer: its notice comes first.
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-pc")));
  // Closed before the bubbles are pressed, so the clicks below reach the room and not the notice.
  QTest::keyClick(janela, Qt::Key_Escape);

  // The AI's answer: reactions, "Copiar" and "Transformar em tarefa" only.
  abrirFolha(idDaMensagem(ia, 1), true);
  EXPECT_EQ(rotulosDaFolha(), (QStringList{"Copiar", "Transformar em tarefa"}));
  QTest::keyClick(janela, Qt::Key_Escape);

  // The model dialog: "Borvela Coder".
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-menu")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-menu-modelo")));
  foto(QStringLiteral("menu_do_modelo"));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-menu-modelo")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-escolha")));
  foto(QStringLiteral("modelo"));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-modelo-Borvela Coder")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().registroDaSala(ia, idAna).value(QStringLiteral("modelo")).toString() == u"Borvela Coder"; }, 5000));

  // "Rodar na nuvem do Vexora", then the check item.
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-menu")));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-menu-nuvem")));
  // The place was seeded as "pc", so reading "nuvem" proves a change and not a default.
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().registroDaSala(ia, idAna).value(QStringLiteral("onde")).toString() == u"nuvem"; }, 5000));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-menu")));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-menu-reserva")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().registroDaSala(ia, idAna).value(QStringLiteral("reserva_nuvem")).toBool(); }, 5000));

  // The paused queue's "Usar a nuvem" resumes it.
  ASSERT_TRUE(clicar(QStringLiteral("equipe-usar-nuvem")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().registroDaSala(ia, idAna).value(QStringLiteral("pausada")).toString().isEmpty(); }, 5000));

  // Usage: nobody yet, then rows.
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-uso")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-folha-uso")));
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-uso-vazio")));
  // The sheet is closed and opened again around the new figures, so the second opening is what has
  // to show them.
  QTest::keyClick(janela, Qt::Key_Escape);
  equipes().definirUso(ia, {QJsonObject{{QStringLiteral("nome"), QStringLiteral("Ana Souza")}, {QStringLiteral("prompts"), 3},
                                        {QStringLiteral("tokens"), 1200}, {QStringLiteral("pago_por"), QStringLiteral("equipe")}}});
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-uso")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-folha-uso")));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    auto *l = tela::achar<QObject>(janela, QStringLiteral("equipe-uso-lista"));
    // One person was put into the usage, so the list must hold exactly one row.
    return l && l->property("count").toInt() == 1;
  }, 5000));
  foto(QStringLiteral("uso"));
  QTest::keyClick(janela, Qt::Key_Escape);

  // Under 600 px "Uso por pessoa" moves into "Mais opções".
  janela->resize(560, 800);
  tela::assentar(janela);
  // The button must be gone from the header, not just moved out of reach; the menu row below then
  // has to lead to the same sheet.
  EXPECT_FALSE(item(QStringLiteral("equipe-sala-uso")));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-acoes")));
  ASSERT_TRUE(clicar(QStringLiteral("conversa-menu-uso")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-folha-uso")));
}

TEST_P(TelaDasAcoes, MenuDaLinhaNaAbaDeConversas) {
  // Bia makes the channel without a member list, yet Ana must find it among her conversations and
  // be able to act on it.
  const QString canal = equipes().criarSala(time, idBia, QStringLiteral("canal"), QStringLiteral("geral"));
  entrar(ana);
  caixa->ligar();
  controle.abrirPagina(QStringLiteral("equipe"));
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-sala-") + canal));
  tela::assentar(janela);
  QQuickItem *linha = item(QStringLiteral("equipe-sala-") + canal);
  // The press lands 40 px in and 20 px down from the row's own corner, turned into window
  // coordinates.
  QTest::mouseClick(janela, Qt::RightButton, Qt::NoModifier, linha->mapToScene(QPointF(40, 20)).toPoint());
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conversa-menu")));
  // A member sees no archive-for-the-team row in a channel.
  EXPECT_FALSE(item(QStringLiteral("conversa-menu-arquivar-canal")));
  ASSERT_TRUE(clicar(QStringLiteral("conversa-menu-fixar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().registroDaSala(canal, idAna).value(QStringLiteral("fixada")).toBool(); }, 5000));
  // "Dados da conversa" from a row opens the room.
  QTest::mouseClick(janela, Qt::RightButton, Qt::NoModifier, item(QStringLiteral("equipe-sala-") + canal)->mapToScene(QPointF(40, 20)).toPoint());
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conversa-menu")));
  ASSERT_TRUE(clicar(QStringLiteral("conversa-menu-dados")));
  // The open room has a name of its own, "equipe-sala-aberta-" plus the id, so the list row can't
  // be mistaken for it.
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-sala-aberta-") + canal));
}

TEST_P(TelaDasAcoes, PessoasDaConversa) {
  // Ana creates both rooms and so owns them, which gives her the switch and the removal tested
  // below. The AI room has no member list and is open to the whole team; the group names Bia.
  const QString ia = equipes().criarSala(time, idAna, QStringLiteral("ia"), QStringLiteral("Planejamento"));
  const QString grupo = equipes().criarSala(time, idAna, QStringLiteral("grupo"), QStringLiteral("Dupla"), {idBia});
  entrar(ana);
  caixa->ligar();
  abrirSala(ia);
  // The photo stack opens the people.
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-fotinhas")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("pessoas-da-conversa-tela")));
  ASSERT_TRUE(esperarItem(QStringLiteral("pessoas-linha-") + idBia));
  QTest::keyClick(janela, Qt::Key_Escape);
  // Waits until the people view is really gone; keys sent while it closes could still go to it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("pessoas-da-conversa")); }, 3000));
  // By keyboard: the button, Enter, the rows by the arrows, Enter.
  item(QStringLiteral("equipe-sala-acoes"))->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conversa-menu")));
  // Each key waits for the focus to arrive first. A Down sent before the first row has the focus
  // would be lost, and the Return after it would open the wrong row.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("conversa-menu-dados")) && item(QStringLiteral("conversa-menu-dados"))->hasActiveFocus(); }, 3000));
  QTest::keyClick(janela, Qt::Key_Down);
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("conversa-menu-pessoas")) && item(QStringLiteral("conversa-menu-pessoas"))->hasActiveFocus(); }, 3000));
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("pessoas-da-conversa-tela")));
  ASSERT_TRUE(esperarItem(QStringLiteral("pessoas-linha-") + idBia));
  EXPECT_EQ(item(QStringLiteral("pessoas-resumo"))->property("text").toString(), QStringLiteral("A equipe toda vê esta conversa."));
  // Only the start is compared, leaving the rest of the row's label free.
  EXPECT_TRUE(nomeAcessivel(item(QStringLiteral("pessoas-linha-") + idAna)).startsWith(u"Você, Dono da conversa"));
  EXPECT_FALSE(item(QStringLiteral("pessoas-menu-") + idAna));  // the owner's row
  foto(QStringLiteral("pessoas_dialogo"));

  // The whole-team switch: off sends "tirar" with an empty list, on sends "todos".
  servico.limparPedidos();
  ASSERT_TRUE(clicar(QStringLiteral("pessoas-toda-equipe")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !equipes().registroDaSala(ia, idAna).value(QStringLiteral("toda_equipe")).toBool(); }, 5000));
  const auto desligar = servico.pedidosDe(QStringLiteral("POST /v1/qb/equipe/sala/") + ia + QStringLiteral("/pessoas"));
  // The log was cleared just before the click, so exactly one request proves that the switch sends
  // once.
  ASSERT_EQ(desligar.size(), 1);
  EXPECT_EQ(desligar[0].json(), (QJsonObject{{QStringLiteral("tirar"), QJsonArray()}}));
  // With the team switch off, access goes by named people. Ana and Bia remain, and the summary
  // changes from the whole team to "2 pessoas".
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("pessoas-resumo"))->property("text").toString() == u"2 pessoas · só elas veem esta conversa"; }, 5000));
  ASSERT_TRUE(clicar(QStringLiteral("pessoas-toda-equipe")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().registroDaSala(ia, idAna).value(QStringLiteral("toda_equipe")).toBool(); }, 5000));
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("pessoas-da-conversa")); }, 3000));

  // A group: no switch; removing Bia asks first.
  controle.fecharPagina();
  janela->resize(640, 800);
  abrirSala(grupo);
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-acoes")));
  ASSERT_TRUE(clicar(QStringLiteral("conversa-menu-pessoas")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("pessoas-da-conversa-tela")));
  ASSERT_TRUE(esperarItem(QStringLiteral("pessoas-menu-") + idBia));
  EXPECT_FALSE(item(QStringLiteral("pessoas-toda-equipe")));
  foto(QStringLiteral("pessoas_pagina"));
  ASSERT_TRUE(clicar(QStringLiteral("pessoas-menu-") + idBia));
  ASSERT_TRUE(clicar(QStringLiteral("pessoas-tirar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-confirmar")));
  // Both are still members while the question is open; after the confirmation the count falls from
  // 2 to 1, and then Bia's row disappears.
  EXPECT_EQ(equipes().registroDaSala(grupo, idAna).value(QStringLiteral("membros")).toArray().size(), 2);
  ASSERT_TRUE(clicar(QStringLiteral("equipe-confirmar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().registroDaSala(grupo, idAna).value(QStringLiteral("membros")).toArray().size() == 1; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("pessoas-linha-") + idBia); }, 5000));
}

// A PNG of one colour, as bytes.
static QByteArray png(QColor cor, int lado = 40) {
  QImage i(lado, lado, QImage::Format_RGB32);
  i.fill(cor);
  QByteArray b;
  // QBuffer writes straight into `b`, so the image is encoded in memory with no file on disk.
  QBuffer buf(&b);
  buf.open(QIODevice::WriteOnly);
  i.save(&buf, "PNG");
  return b;
}

// Covers the panel in both its forms, beside the messages and as a sheet, and switches between
// them by setting the width of the room's body to the pixel. The first half edits the room from
// the panel; leaving it comes last because that closes the page.
TEST_P(TelaDasAcoes, PainelDaConversaAoLadoEComoFolha) {
  const QString grupo = equipes().criarSala(time, idAna, QStringLiteral("grupo"), QStringLiteral("Dupla"), {idBia});
  // The attachments go in as base64 with their types: the image must end up as a thumbnail and the
  // PDF as a file row. The PDF is just 3000 filler bytes, since only its listing is checked.
  equipes().postar(grupo, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("o plano")},
                                             {QStringLiteral("anexos"), QJsonArray{
                                                  QJsonObject{{QStringLiteral("nome"), QStringLiteral("mapa.png")},
                                                              {QStringLiteral("tipo"), QStringLiteral("image/png")},
                                                              {QStringLiteral("base64"), QString::fromLatin1(png(Qt::darkCyan).toBase64())}},
                                                  QJsonObject{{QStringLiteral("nome"), QStringLiteral("contrato.pdf")},
                                                              {QStringLiteral("tipo"), QStringLiteral("application/pdf")},
                                                              {QStringLiteral("base64"), QString::fromLatin1(QByteArray(3000, 'p').toBase64())}}}}});
  // Two addresses in one text, of which only the https one may become a link.
  equipes().postar(grupo, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("veja https://a.example/doc e javascript:alert(1)")}});
  const QString imagem = equipes().mensagensDe(grupo)[0].value(QStringLiteral("anexos")).toArray()[0].toObject().value(QStringLiteral("id")).toString();
  QList<QUrl> abertos;
  // Records the address instead of starting a browser, and returns true to report that it was
  // opened.
  SalaNaTela::ganchos().abrirNoNavegador = [&](const QUrl &u) {
    abertos << u;
    return true;
  };
  QString escolhida;
  // Reads `escolhida` when it runs, so setting the path just before a click decides which file
  // that click "chooses".
  SalaNaTela::ganchos().escolherImagem = [&]() -> QCoro::Task<std::optional<QString>> { co_return escolhida; };
  entrar(ana);
  caixa->ligar();
  abrirSala(grupo);

  // The body 860 px wide: the title opens the panel beside the messages.
  QQuickItem *corpo = item(QStringLiteral("equipe-sala-corpo"));
  ASSERT_TRUE(corpo);
  // The width of everything beside the body. If the body took 900 of 1280 px, this would be 380,
  // and 860 px of body would need a window of 1240. It holds as long as the rest keeps its width,
  // which the check after the resize confirms.
  const int fora = janela->width() - int(corpo->width());
  janela->resize(fora + 860, 800);
  tela::assentar(janela);
  ASSERT_EQ(int(item(QStringLiteral("equipe-sala-corpo"))->width()), 860);
  // The title takes clicks only once it is enabled, so being visible is not enough to go on.
  ASSERT_TRUE(QTest::qWaitFor([&] { QQuickItem *p = item(QStringLiteral("equipe-sala-perfil")); return p && p->isEnabled(); }, 5000));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-perfil")));
  const QString painel = QStringLiteral("painel-") + grupo;
  ASSERT_TRUE(esperarItem(painel));
  // The sheet must not even exist here, which is stricter than not being visible.
  EXPECT_FALSE(tela::achar<QObject>(janela, QStringLiteral("equipe-folha-perfil")));
  EXPECT_EQ(item(QStringLiteral("painel-dados-nome"))->property("text").toString(), QStringLiteral("Dupla"));
  EXPECT_TRUE(item(QStringLiteral("painel-dados-subtitulo"))->property("text").toString().startsWith(QString::fromUtf8("Grupo · Casa · 2 pessoas")));
  EXPECT_EQ(nomeAcessivel(item(QStringLiteral("painel-dados-descricao"))), QStringLiteral("Adicionar descrição"));
  for (const char *a : {"painel-acao-pessoas", "painel-acao-fixar", "painel-acao-silenciar", "painel-acao-arquivar",
                        "painel-dados-foto", "painel-dados-fechar", "painel-adicionar-pessoas", "painel-sair", "painel-limpar"})
    EXPECT_TRUE(item(QString::fromLatin1(a))) << a;
  EXPECT_TRUE(item(QStringLiteral("painel-excluir")));  // Ana made the group
  // The media: the count, the thumbnail fetched with the key, the file, one link (not the script).
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QQuickItem *m = item(QStringLiteral("painel-miniatura-") + imagem);
    QQuickItem *i = m ? tela::itemVisivel(m, QStringLiteral("painel-miniatura-imagem")) : nullptr;
    // In Qt Quick an Image status of 1 is Ready, so the picture was fetched and decoded and not
    // only placed.
    return i && i->property("status").toInt() == 1;
  }, 8000));
  const auto buscas = servico.pedidosDe(QStringLiteral("GET /v1/qb/equipe/sala/") + grupo + QStringLiteral("/anexo"));
  ASSERT_FALSE(buscas.isEmpty());
  EXPECT_EQ(buscas[0].cabecalho("Authorization"), QByteArray("Bearer ") + ana.toUtf8());
  EXPECT_TRUE(item(QStringLiteral("painel-arquivo-") +
                   equipes().mensagensDe(grupo)[0].value(QStringLiteral("anexos")).toArray()[1].toObject().value(QStringLiteral("id")).toString()));
  // Links are numbered from 0, so the absence of number 1 shows that the javascript text was left
  // out.
  EXPECT_FALSE(item(QStringLiteral("painel-link-1")));
  ASSERT_TRUE(clicar(QStringLiteral("painel-link-0")));
  ASSERT_EQ(abertos.size(), 1);
  EXPECT_EQ(abertos[0], QUrl(QStringLiteral("https://a.example/doc")));
  // The people: Ana reads as "Você", the owner of the conversation.
  EXPECT_EQ(nomeAcessivel(item(QStringLiteral("painel-pessoa-") + idAna)), QString::fromUtf8("Você, Dono da conversa"));
  EXPECT_EQ(nomeAcessivel(item(QStringLiteral("painel-pessoa-") + idBia)), QStringLiteral("Bia Lima"));
  foto(QStringLiteral("painel_ao_lado"));

  // The description: asked, sent, and shown once the room reloads.
  ASSERT_TRUE(clicar(QStringLiteral("painel-dados-descricao")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-texto")));
  QQuickItem *campo = item(QStringLiteral("equipe-campo-texto"));
  ASSERT_TRUE(campo);
  QInputMethodEvent escrita;
  // The spaces at both ends are there on purpose: the saved description must be "Contratos da
  // casa" without them.
  escrita.setCommitString(QStringLiteral("  Contratos da casa  "));
  QCoreApplication::sendEvent(campo, &escrita);
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return equipes().registroDaSala(grupo, idAna).value(QStringLiteral("descricao")).toString() == u"Contratos da casa";
  }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QQuickItem *d = item(QStringLiteral("painel-dados-descricao"));
    return d && nomeAcessivel(d) == u"Contratos da casa";
  }, 8000));

  // The photo: one byte over 4 MiB is refused; a PNG goes, and both programs' records then carry it.
  const qsizetype mudancas = servico.pedidosDe(QStringLiteral("PATCH /v1/qb/equipe/sala/") + grupo).size();
  escolhida = pastas.suporte + QStringLiteral("/grande.png");
  {
    QFile f(escolhida);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4 MiB is 4 x 1024 x 1024 = 4,194,304 bytes, and this is one more. Resizing gives the length
    // without writing an image, so the refusal has to come from the size. The block closes the
    // file before the click that reads it.
    ASSERT_TRUE(f.resize(4'194'305));
  }
  ASSERT_TRUE(clicar(QStringLiteral("painel-dados-foto")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return aviso() == u"Anexo grande demais (até 4 MB)."; }, 5000)) << aviso().toStdString();
  // The count hasn't moved, so the large file was refused before anything was sent.
  EXPECT_EQ(servico.pedidosDe(QStringLiteral("PATCH /v1/qb/equipe/sala/") + grupo).size(), mudancas);
  escolhida = pastas.suporte + QStringLiteral("/foto.png");
  {
    QFile f(escolhida);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(png(Qt::darkMagenta, 120));
  }
  ASSERT_TRUE(clicar(QStringLiteral("painel-dados-foto")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !registro().value(QStringLiteral("foto")).toString().isEmpty(); }, 8000))
      << servico.pedidosDe(QStringLiteral("PATCH /v1/qb/equipe/sala/") + grupo).size() << " " << aviso().toStdString();
  EXPECT_FALSE(equipes().registroDaSala(grupo, idBia).value(QStringLiteral("foto")).toString().isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([&] {
    bool pronta = false;
    tela::cadaObjeto(item(painel), [&](QObject *o) {
      // Other pictures may carry the same object name, so the source must also contain this room's
      // id, and the image must be loaded.
      if (o->objectName() == u"foto-imagem" && o->property("status").toInt() == 1 && o->property("source").toString().contains(grupo)) pronta = true;
    });
    return pronta;
  }, 8000));

  // A quick action goes through the room's actions: pinning, by Tab and Enter from the description.
  item(QStringLiteral("painel-dados-descricao"))->forceActiveFocus();
  // Presses Tab until the pin button has the focus, four times at most, so a broken focus order
  // ends in a failed check and not in an endless loop.
  for (int i = 0; i < 4 && !item(QStringLiteral("painel-acao-fixar"))->hasActiveFocus(); ++i) QTest::keyClick(janela, Qt::Key_Tab);
  ASSERT_TRUE(item(QStringLiteral("painel-acao-fixar"))->hasActiveFocus());
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().registroDaSala(grupo, idAna).value(QStringLiteral("fixada")).toBool(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return nomeAcessivel(item(QStringLiteral("painel-acao-fixar"))) == u"Fixada"; }, 8000));
  // The title closes it again, and so does its own button.
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-perfil")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item(painel); }, 3000));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-perfil")));
  ASSERT_TRUE(clicar(QStringLiteral("painel-dados-fechar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item(painel); }, 3000));

  // 859 px: the sheet, by keyboard; leaving from it closes the room.
  auto folhaAberta = [&] {
    // False both when the sheet was never created and when it exists but is closed. `opened` turns
    // true only after the opening animation has ended.
    QObject *f = tela::achar(janela, QStringLiteral("equipe-folha-perfil"));
    return f && f->property("opened").toBool();
  };
  // One pixel less than before is enough to change the form: 860 px puts the panel beside the
  // messages, 859 px makes it a sheet.
  janela->resize(fora + 859, 800);
  tela::assentar(janela);
  item(QStringLiteral("equipe-sala-perfil"))->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-folha-perfil")));
  EXPECT_FALSE(item(painel));
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-perfil")));
  // The sheet has no close button of its own and goes away with Escape.
  EXPECT_FALSE(item(QStringLiteral("painel-dados-fechar")));
  foto(QStringLiteral("painel_folha"));
  QTest::keyClick(janela, Qt::Key_Escape);
  // The sheet must be closed before the title is clicked again, otherwise the click could land on
  // the sheet.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !folhaAberta(); }, 3000));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-perfil")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-folha-perfil")));
  ASSERT_TRUE(clicar(QStringLiteral("painel-sair")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-confirmar")));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-confirmar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return controle.paginaNoLayout().isEmpty(); }, 5000));
  EXPECT_FALSE(folhaAberta());
  EXPECT_FALSE(equipes().registroDaSala(grupo, idBia).value(QStringLiteral("membros")).toArray().contains(idAna));
}

// Moves two personal chats into the team through the picker: first in the wide layout with a
// chosen member, then in the narrow one with the whole team.
TEST_P(TelaDasAcoes, LevarParaAEquipePeloSeletor) {
  const QString chat = equipes().criarConversaPessoal(idAna, QStringLiteral("Roteiro"));
  entrar(ana);
  // Loads the signed-in person's teams up front, since the picker below has to offer one of them.
  rodar(acesso->carregar());
  caixa->ligar();
  // A personal chat doesn't belong to `time` yet, so its current team is asked for instead of
  // using abrirSala.
  SalaNaTela::abrirSalaDaEquipe(chat, equipes().equipeDaSala(chat));
  ASSERT_TRUE(esperarItem(QStringLiteral("sala-") + chat));
  tela::assentar(janela);
  // The entry for moving concerns personal chats, so the menu is opened only after the screen's
  // record says that this is one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return registro().value(QStringLiteral("pessoal")).toBool(); }, 5000));
  // "Dados da conversa" opens the panel, whose footer offers the move too.
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-acoes")));
  ASSERT_TRUE(clicar(QStringLiteral("conversa-menu-dados")));
  ASSERT_TRUE(esperarItem(QStringLiteral("painel-") + chat));
  EXPECT_TRUE(item(QStringLiteral("painel-levar")));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-acoes")));
  ASSERT_TRUE(clicar(QStringLiteral("conversa-menu-levar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("com-quem-tela")));
  ASSERT_TRUE(esperarItem(QStringLiteral("com-quem-eq:") + time + QStringLiteral(":todos")));
  EXPECT_FALSE(item(QStringLiteral("com-quem-pessoal")));
  EXPECT_EQ(tela::achar<QObject>(janela, QStringLiteral("com-quem-confirmar"))->property("text").toString(), QStringLiteral("Levar"));
  foto(QStringLiteral("levar_dialogo"));
  // The choices are radio buttons, the picker's own choice checked, by a
  // click too. Looked up each time: the rows are built again as it changes.
  const auto marcada = [&](const QString &opcao) {
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(QStringLiteral("com-quem-eq:") + time + opcao));
    EXPECT_TRUE(a && a->role() == QAccessible::RadioButton) << opcao.toStdString();
    return a && a->state().checked;
  };
  // The whole team is the choice the picker starts with; the second move below relies on that and
  // confirms straight away.
  EXPECT_TRUE(marcada(QStringLiteral(":todos")));
  EXPECT_FALSE(marcada(QStringLiteral(":escolher")));
  // Chosen members: Bia, then "Levar".
  ASSERT_TRUE(clicar(QStringLiteral("com-quem-eq:") + time + QStringLiteral(":escolher")));
  // The people appear only after the option for choosing members is picked, so the first of them
  // is awaited before clicking.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("com-quem-pessoa-") + idBia) != nullptr; }, 5000));
  EXPECT_TRUE(marcada(QStringLiteral(":escolher")));
  EXPECT_FALSE(marcada(QStringLiteral(":todos")));
  ASSERT_TRUE(clicar(QStringLiteral("com-quem-pessoa-") + idBia));
  ASSERT_TRUE(clicar(QStringLiteral("com-quem-confirmar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().equipeDaSala(chat) == time; }, 5000));
  const auto levar = servico.pedidosDe(QStringLiteral("POST /v1/qb/equipe/sala/") + chat + QStringLiteral("/levar"));
  ASSERT_EQ(levar.size(), 1);
  // The body names Bia only; Ana, who does the moving, is not listed.
  EXPECT_EQ(levar[0].json(), (QJsonObject{{QStringLiteral("equipe_id"), time}, {QStringLiteral("membros"), QJsonArray{idBia}}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return aviso() == u"Conversa levada para Casa."; }, 5000)) << aviso().toStdString();
  // Now the team's: the panel offers taking it out instead.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("painel-tirar")) != nullptr; }, 8000));
  EXPECT_FALSE(item(QStringLiteral("painel-levar")));

  // Narrow: the picker as a sheet, for a second shared chat.
  const QString outro = equipes().criarConversaPessoal(idAna, QStringLiteral("Rascunho"));
  controle.fecharPagina();
  janela->resize(640, 800);
  tela::assentar(janela);
  SalaNaTela::abrirSalaDaEquipe(outro, equipes().equipeDaSala(outro));
  ASSERT_TRUE(esperarItem(QStringLiteral("sala-") + outro));
  ASSERT_TRUE(QTest::qWaitFor([&] { return registro().value(QStringLiteral("pessoal")).toBool(); }, 5000));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-acoes")));
  ASSERT_TRUE(clicar(QStringLiteral("conversa-menu-levar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("com-quem-tela")));
  ASSERT_TRUE(esperarItem(QStringLiteral("com-quem-eq:") + time + QStringLiteral(":todos")));
  foto(QStringLiteral("levar_folha"));
  ASSERT_TRUE(clicar(QStringLiteral("com-quem-confirmar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().equipeDaSala(outro) == time; }, 5000));
  EXPECT_EQ(servico.pedidosDe(QStringLiteral("POST /v1/qb/equipe/sala/") + outro + QStringLiteral("/levar"))[0].json().value("membros"),
            QJsonArray());
}

// Every test above runs twice, with index 0 for "claro" and 1 for "escuro" at the end of its gtest
// name.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDasAcoes, ::testing::Values("claro", "escuro"));
