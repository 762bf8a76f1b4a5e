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
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>

class TelaDasAcoes : public ComServico, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    ComServico::SetUp();
    tela::prepararGraficos();
    acesso = std::make_unique<EquipeEstado>(*estado);
    EquipeEstado::instalar(acesso.get());
    caixa = std::make_unique<CaixaDaEquipe>(*estado);
    CaixaDaEquipe::instalar(caixa.get());
    SalaNaTela::ganchos().abrirPagina = [this](const QString &chave) { controle.abrirPagina(chave); };
    SalaNaTela::ganchos().copiar = [this](const QString &t) { copiado = t; };
    ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana Souza"));
    bia = conta(QStringLiteral("bia@exemplo.com"), QStringLiteral("Bia Lima"));
    idAna = servico.idDe(ana);
    idBia = servico.idDe(bia);
    // Bia owns the team; Ana is a member.
    time = equipes().criarEquipe(idBia, QStringLiteral("Casa"));
    equipes().adicionarMembro(time, idAna);
    janela = tela::abrirRaiz(motor, controle, avisos, QSize(1280, 800), modo());
    ASSERT_TRUE(janela);
  }
  void TearDown() override {
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    controle.fecharPagina();
    tela::assentar(janela);
    ControleDaTela::instalar(nullptr);
    SalaNaTela::ganchos() = {};
    CaixaDaEquipe::instalar(nullptr);
    caixa.reset();
    EquipeEstado::instalar(nullptr);
    acesso.reset();
    ComServico::TearDown();
  }

  QString modo() const { return QString::fromLatin1(GetParam()); }
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  bool esperarItem(const QString &nome, int ms = 5000) {
    return QTest::qWaitFor([&] { return item(nome) != nullptr; }, ms);
  }
  bool clicar(const QString &nome) {
    if (!esperarItem(nome)) return false;
    return tela::clicar(janela, item(nome));
  }
  QString nomeAcessivel(QQuickItem *i) const {
    QAccessibleInterface *a = i ? QAccessible::queryAccessibleInterface(i) : nullptr;
    return a ? a->text(QAccessible::Name) : QString();
  }
  void foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, QStringLiteral("acoes_") + nome + u'_' + modo());
  }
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
      QQuickItem *b = item(QStringLiteral("equipe-balao-") + mensagem);
      if (!b) return false;
      tela::assentar(janela);
      const QPoint p = b->mapToScene(QPointF(b->width() / 2, b->height() / 2)).toPoint();
      if (direito) {
        QTest::mouseClick(janela, Qt::RightButton, Qt::NoModifier, p);
      } else {
        QTest::mousePress(janela, Qt::LeftButton, Qt::NoModifier, p);
        QTest::qWait(1000);
        QTest::mouseRelease(janela, Qt::LeftButton, Qt::NoModifier, p);
      }
      return tela::aberto(janela, QStringLiteral("equipe-folha-mensagem"), 500);
    }, 8000));
    tela::assentar(janela);
  }
  // The sheet's rows, by their keys, in order (the reactions first).
  QStringList rotulosDaFolha() {
    QStringList r;
    auto *folha = tela::achar<QObject>(janela, QStringLiteral("equipe-folha-mensagem"));
    tela::cadaObjeto(folha, [&](QObject *o) {
      auto *i = qobject_cast<QQuickItem *>(o);
      if (i && i->isVisible() && o->inherits("QQuickItemDelegate")) r << nomeAcessivel(i);
    });
    return r;
  }
  // The record the room screen holds now.
  QVariantMap registro() const {
    QVariantMap r;
    tela::cadaObjeto(janela, [&](QObject *o) {
      if (auto *t = qobject_cast<SalaNaTela *>(o); t && t->estado()) r = t->estado()->registro();
    });
    return r;
  }
  QString aviso() const {
    auto *b = tela::achar<QObject>(janela, QStringLiteral("equipe-sala-aviso"));
    return b ? b->property("texto").toString() : QString();
  }
  QString idDaMensagem(const QString &sala, int i) {
    return equipes().mensagensDe(sala).value(i).value(QStringLiteral("id")).toString();
  }

  std::unique_ptr<EquipeEstado> acesso;
  std::unique_ptr<CaixaDaEquipe> caixa;
  QString ana, bia, idAna, idBia, time, copiado;
  QQmlApplicationEngine motor;
  ControleDaTela controle{false};
  QStringList avisos;
  QQuickWindow *janela = nullptr;
};

TEST_P(TelaDasAcoes, FolhaDaMensagemEMenuDaSala) {
  const QString grupo = equipes().criarSala(time, idBia, QStringLiteral("grupo"), QStringLiteral("Dupla"), {idAna});
  equipes().postar(grupo, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("Revisar o contrato\naté sexta")}});
  equipes().postar(grupo, idAna, QJsonObject{{QStringLiteral("texto"), QStringLiteral("Combinado")}});
  const QString daBia = idDaMensagem(grupo, 0), minha = idDaMensagem(grupo, 1);
  entrar(ana);
  caixa->ligar();
  abrirSala(grupo);

  // Bia's message by right click: what a member may do with another's message.
  abrirFolha(daBia, true);
  EXPECT_EQ(rotulosDaFolha(), (QStringList{"Responder", "Copiar", "Transformar em tarefa", "Denunciar mensagem",
                                           "Bloquear Bia Lima"}));
  EXPECT_EQ(nomeAcessivel(item(QString::fromUtf8("equipe-reagir-\U0001F44D"))), QStringLiteral("Reagir: Curtir"));
  foto(QStringLiteral("folha_da_mensagem"));
  ASSERT_TRUE(clicar(QString::fromUtf8("equipe-reagir-\U0001F44D")));
  ASSERT_TRUE(esperarItem(QString::fromUtf8("equipe-reacao-\U0001F44D")));
  EXPECT_EQ(nomeAcessivel(item(QString::fromUtf8("equipe-reacao-\U0001F44D"))), QStringLiteral("Reagir: Curtir, 1"));

  abrirFolha(daBia, false);
  ASSERT_TRUE(clicar(QStringLiteral("equipe-acao-copiar")));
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
  ASSERT_TRUE(clicar(QStringLiteral("equipe-motivo-1")));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return aviso() == u"Denúncia enviada ao dono da equipe. Obrigado por avisar.";
  }, 5000));

  // Reply: the strip shows, and the next send carries "responde_a".
  abrirFolha(daBia, true);
  ASSERT_TRUE(clicar(QStringLiteral("equipe-acao-responder")));
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-respondendo")));
  QQuickItem *compositor = item(QStringLiteral("equipe-compositor"));
  ASSERT_TRUE(compositor && compositor->hasActiveFocus());
  QInputMethodEvent escrita;
  escrita.setCommitString(QStringLiteral("Pode deixar"));
  QCoreApplication::sendEvent(compositor, &escrita);
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().mensagensDe(grupo).size() == 3; }, 5000));
  EXPECT_EQ(equipes().mensagensDe(grupo).last().value(QStringLiteral("responde_a")).toString(), daBia);

  // Ana's own message: "Lida por" with its groups, and deleting after its question.
  abrirFolha(minha, true);
  EXPECT_EQ(rotulosDaFolha(), (QStringList{"Responder", "Lida por", "Copiar", "Transformar em tarefa", "Apagar mensagem"}));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-info-mensagem")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-folha-lido-por")));
  EXPECT_TRUE(esperarItem(QStringLiteral("equipe-lido-por")));
  foto(QStringLiteral("lido_por"));
  QTest::keyClick(janela, Qt::Key_Escape);
  abrirFolha(minha, true);
  ASSERT_TRUE(clicar(QStringLiteral("equipe-acao-apagar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-confirmar")));
  EXPECT_FALSE(equipes().mensagensDe(grupo)[1].value(QStringLiteral("apagada")).toBool());
  ASSERT_TRUE(clicar(QStringLiteral("equipe-confirmar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().mensagensDe(grupo)[1].value(QStringLiteral("apagada")).toBool(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return nomeAcessivel(item(QStringLiteral("equipe-balao-") + minha)).contains(u"Mensagem apagada"); }, 5000));

  // Blocking: the notice, and the next poll asks for the room from its start.
  abrirFolha(daBia, true);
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
  EXPECT_TRUE(tela::achar<QObject>(janela, QStringLiteral("conversa-menu"))->property("largo").toBool());
  foto(QStringLiteral("menu_largo"));
  ASSERT_TRUE(clicar(QStringLiteral("conversa-menu-silenciar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-escolha")));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-silenciar-8")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().registroDaSala(grupo, idAna).value(QStringLiteral("silenciada")).toBool(); }, 5000));
  // The room's record comes again with the change.
  ASSERT_TRUE(QTest::qWaitFor([&] { return registro().value(QStringLiteral("silenciada")).toBool(); }, 8000));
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
  ASSERT_TRUE(QTest::qWaitFor([&] { return controle.paginaNoLayout().isEmpty(); }, 5000));
  EXPECT_FALSE(equipes().registroDaSala(grupo, idBia).value(QStringLiteral("membros")).toArray().contains(idAna));
}

TEST_P(TelaDasAcoes, SalaDeIaModeloNuvemEUso) {
  const QString ia = equipes().criarSala(time, idAna, QStringLiteral("ia"), QStringLiteral("Planejamento"));
  equipes().definirOnde(ia, QStringLiteral("pc"), idBia);
  equipes().definirPausada(ia, QStringLiteral("O PC da Bia desligou."));
  equipes().postar(ia, idAna, QJsonObject{{QStringLiteral("texto"), QStringLiteral("Resuma")}});
  equipes().iaComecar(ia);
  equipes().iaTerminar(ia, QStringLiteral("Resumo pronto."));
  entrar(ana);
  caixa->ligar();
  abrirSala(ia);
  // The AI runs on Bia's computer: its notice comes first.
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-pc")));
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
  QTest::keyClick(janela, Qt::Key_Escape);
  equipes().definirUso(ia, {QJsonObject{{QStringLiteral("nome"), QStringLiteral("Ana Souza")}, {QStringLiteral("prompts"), 3},
                                        {QStringLiteral("tokens"), 1200}, {QStringLiteral("pago_por"), QStringLiteral("equipe")}}});
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-uso")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-folha-uso")));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    auto *l = tela::achar<QObject>(janela, QStringLiteral("equipe-uso-lista"));
    return l && l->property("count").toInt() == 1;
  }, 5000));
  foto(QStringLiteral("uso"));
  QTest::keyClick(janela, Qt::Key_Escape);

  // Under 600 px "Uso por pessoa" moves into "Mais opções".
  janela->resize(560, 800);
  tela::assentar(janela);
  EXPECT_FALSE(item(QStringLiteral("equipe-sala-uso")));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-sala-acoes")));
  ASSERT_TRUE(clicar(QStringLiteral("conversa-menu-uso")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-folha-uso")));
}

TEST_P(TelaDasAcoes, MenuDaLinhaNaAbaDeConversas) {
  const QString canal = equipes().criarSala(time, idBia, QStringLiteral("canal"), QStringLiteral("geral"));
  entrar(ana);
  caixa->ligar();
  controle.abrirPagina(QStringLiteral("equipe"));
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-sala-") + canal));
  tela::assentar(janela);
  QQuickItem *linha = item(QStringLiteral("equipe-sala-") + canal);
  QTest::mouseClick(janela, Qt::RightButton, Qt::NoModifier, linha->mapToScene(QPointF(40, 20)).toPoint());
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conversa-menu")));
  // A member sees no archive-for-the-team row in a channel.
  EXPECT_FALSE(item(QStringLiteral("conversa-menu-arquivar-canal")));
  ASSERT_TRUE(clicar(QStringLiteral("conversa-menu-fixar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().registroDaSala(canal, idAna).value(QStringLiteral("fixada")).toBool(); }, 5000));
}

TEST_P(TelaDasAcoes, PessoasDaConversa) {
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
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("pessoas-da-conversa")); }, 3000));
  // By keyboard: the button, Enter, the rows by the arrows, Enter.
  item(QStringLiteral("equipe-sala-acoes"))->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conversa-menu")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("conversa-menu-pessoas")) && item(QStringLiteral("conversa-menu-pessoas"))->hasActiveFocus(); }, 3000));
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("pessoas-da-conversa-tela")));
  ASSERT_TRUE(esperarItem(QStringLiteral("pessoas-linha-") + idBia));
  EXPECT_EQ(item(QStringLiteral("pessoas-resumo"))->property("text").toString(), QStringLiteral("A equipe toda vê esta conversa."));
  EXPECT_TRUE(nomeAcessivel(item(QStringLiteral("pessoas-linha-") + idAna)).startsWith(u"Você, Dono da conversa"));
  EXPECT_FALSE(item(QStringLiteral("pessoas-menu-") + idAna));  // the owner's row
  foto(QStringLiteral("pessoas_dialogo"));

  // The whole-team switch: off sends "tirar" with an empty list, on sends "todos".
  servico.limparPedidos();
  ASSERT_TRUE(clicar(QStringLiteral("pessoas-toda-equipe")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !equipes().registroDaSala(ia, idAna).value(QStringLiteral("toda_equipe")).toBool(); }, 5000));
  const auto desligar = servico.pedidosDe(QStringLiteral("POST /v1/qb/equipe/sala/") + ia + QStringLiteral("/pessoas"));
  ASSERT_EQ(desligar.size(), 1);
  EXPECT_EQ(desligar[0].json(), (QJsonObject{{QStringLiteral("tirar"), QJsonArray()}}));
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
  EXPECT_EQ(equipes().registroDaSala(grupo, idAna).value(QStringLiteral("membros")).toArray().size(), 2);
  ASSERT_TRUE(clicar(QStringLiteral("equipe-confirmar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().registroDaSala(grupo, idAna).value(QStringLiteral("membros")).toArray().size() == 1; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("pessoas-linha-") + idBia); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Temas, TelaDasAcoes, ::testing::Values("claro", "escuro"));
