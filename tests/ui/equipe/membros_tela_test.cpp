// The members tab managed in the program's own window over the account
// stand-in: the owner gives and takes the admin role, removes after the
// question, blocks, is refused leaving a team of three in the service's
// words, passes ownership and sees the tab as an administrator, leaves and
// deletes; the switcher's choice survives a new access state on the same
// store; and a second person joins by a pasted link with the keyboard
// alone. In both themes.
#include "equipe/com_servico.h"
#include "equipe/equipe_estado.h"
#include "ui/raiz_na_tela.h"

#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QSignalSpy>

class MembrosNaTela : public ComServico, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    ComServico::SetUp();
    tela::prepararGraficos();
    acesso = std::make_unique<EquipeEstado>(*estado);
    EquipeEstado::instalar(acesso.get());
    ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana"));
    bia = conta(QStringLiteral("bia@exemplo.com"), QStringLiteral("Bia"));
    caio = conta(QStringLiteral("caio@exemplo.com"), QStringLiteral("Caio"));
    dani = conta(QStringLiteral("dani@exemplo.com"), QStringLiteral("Dani"));
    casa = equipes().criarEquipe(servico.idDe(ana), QStringLiteral("Casa"));
    equipes().adicionarMembro(casa, servico.idDe(bia));
    equipes().adicionarMembro(casa, servico.idDe(caio));
    equipes().adicionarMembro(casa, servico.idDe(dani), QStringLiteral("admin"));
    outra = equipes().criarEquipe(servico.idDe(ana), QStringLiteral("Outra"));
    janela = tela::abrirRaiz(motor, controle, avisos, QSize(1100, 800), modo());
    ASSERT_TRUE(janela);
  }
  void TearDown() override {
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    controle.fecharPagina();
    tela::assentar(janela);
    ControleDaTela::instalar(nullptr);
    EquipeEstado::instalar(nullptr);
    acesso.reset();
    ComServico::TearDown();
  }

  QString modo() const { return QString::fromLatin1(GetParam()); }
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  bool esperarItem(const QString &nome, int ms = 5000) {
    return QTest::qWaitFor([&] { return item(nome) != nullptr; }, ms);
  }
  bool esperarSumir(const QString &nome, int ms = 5000) {
    return QTest::qWaitFor([&] { return item(nome) == nullptr; }, ms);
  }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  // Reached by the keyboard (it scrolls into sight) and pressed with Enter.
  bool teclar(const QString &nome) {
    QQuickItem *i = item(nome);
    if (!i) return false;
    i->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(janela, Qt::Key_Return);
    return true;
  }
  QString nomeAcessivel(const QString &nome) const {
    QAccessibleInterface *a = item(nome) ? QAccessible::queryAccessibleInterface(item(nome)) : nullptr;
    return a ? a->text(QAccessible::Name) : QString();
  }
  void foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, QStringLiteral("membros_") + nome + u'_' + modo());
  }
  QString aviso() const {
    QQuickItem *t = tela::itemVisivel(janela, QStringLiteral("textoDaBarra"));
    return t ? t->property("text").toString() : QString();
  }
  bool esperarAviso(const QString &texto) {
    return QTest::qWaitFor([&] { return aviso() == texto; }, 5000);
  }
  void abrir() {
    controle.abrirPagina(QStringLiteral("equipe"));
    ASSERT_TRUE(esperarItem(QStringLiteral("EquipePage")));
    tela::assentar(janela);
  }
  void abrirMembros(const QString &equipe) {
    ASSERT_TRUE(esperarItem(QStringLiteral("equipe-abas-") + equipe));
    ASSERT_TRUE(clicar(QStringLiteral("equipe-aba-membros")));
    ASSERT_TRUE(esperarItem(QStringLiteral("equipe-membros-lista")));
  }
  // The open menu's values, in order.
  QStringList menuAberto() {
    QStringList valores;
    QObject *aberto = nullptr;
    const bool abriu = QTest::qWaitFor([&] {
      tela::cadaObjeto(janela, [&](QObject *o) {
        if (o->objectName() == u"menuNoPonteiro" && o->property("opened").toBool()) aberto = o;
      });
      return aberto != nullptr;
    }, 3000);
    if (!abriu) return valores;
    tela::assentar(janela);
    for (const QVariant &v : aberto->property("itens").toList()) valores << v.toMap().value(QStringLiteral("valor")).toString();
    return valores;
  }
  QStringList menuDe(const QString &conta) {
    if (!clicar(QStringLiteral("equipe-menu-") + servico.idDe(conta))) return {};
    return menuAberto();
  }
  // The confirmation's question, once it is open.
  QString pergunta() {
    if (!tela::aberto(janela, QStringLiteral("equipe-confirmacao"))) return {};
    tela::assentar(janela);
    QObject *d = tela::achar(janela, QStringLiteral("equipe-confirmacao"));
    return d->property("texto").toString();
  }
  bool dialogoFechado(const char *nome) {
    return QTest::qWaitFor([&] {
      QObject *d = tela::achar(janela, QString::fromUtf8(nome));
      return !d || !d->property("opened").toBool();
    }, 3000);
  }
  void escrever(const QString &texto) {
    QInputMethodEvent escrita;
    escrita.setCommitString(texto);
    QCoreApplication::sendEvent(janela->activeFocusItem(), &escrita);
    tela::assentar(janela);
  }
  QString comFoco() const { return janela->activeFocusItem() ? janela->activeFocusItem()->objectName() : QString(); }

  std::unique_ptr<EquipeEstado> acesso;
  QString ana, bia, caio, dani, casa, outra;
  QQmlApplicationEngine motor;
  ControleDaTela controle{false};
  QStringList avisos;
  QQuickWindow *janela = nullptr;
};

TEST_P(MembrosNaTela, ODonoGereOsMembrosPassaAPosseSaiEApaga) {
  entrar(ana);
  abrir();
  const QString idBia = servico.idDe(bia), idCaio = servico.idDe(caio), idDani = servico.idDe(dani);

  // The switcher lists both teams; its choice survives a new state on the same store.
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-seletor")));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("equipe-seletor")), QStringLiteral("Trocar de equipe: Casa"));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-seletor")));
  EXPECT_EQ(menuAberto(), (QStringList{casa, outra, QString(), QStringLiteral("+nova"), QStringLiteral("+link")}));
  // The entries read their names; the divider is not read at all.
  QStringList faltas;
  for (const QString &f : tela::faltasDeAcessibilidade(janela))
    if (f.startsWith(u"menu-")) faltas << f;
  EXPECT_EQ(faltas, QStringList());
  foto(QStringLiteral("seletor"));
  ASSERT_TRUE(clicar(QStringLiteral("menu-") + outra));
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-abas-") + outra));
  ASSERT_TRUE(QTest::qWaitFor([&] { return store->lerTexto(EquipeEstado::kPreferencia) == outra; }, 3000));
  controle.fecharPagina();
  tela::assentar(janela);
  EquipeEstado::instalar(nullptr);
  acesso = std::make_unique<EquipeEstado>(*estado);
  EquipeEstado::instalar(acesso.get());
  abrir();
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-abas-") + outra));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-seletor")));
  ASSERT_FALSE(menuAberto().isEmpty());
  ASSERT_TRUE(clicar(QStringLiteral("menu-") + casa));
  abrirMembros(casa);

  // The owner's menus: each row by its role.
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-membro-") + idBia));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("equipe-membro-") + idBia), QStringLiteral("Bia, Membro, bia@exemplo.com"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("equipe-membro-") + idDani), QStringLiteral("Dani, Admin, dani@exemplo.com"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("equipe-menu-") + idBia), QStringLiteral("Ações de Bia"));
  EXPECT_EQ(menuDe(bia), (QStringList{QStringLiteral("direta"), QStringLiteral("admin"), QStringLiteral("transferir"),
                                      QStringLiteral("remover"), QStringLiteral("bloquear")}));
  foto(QStringLiteral("menu_do_dono"));
  EXPECT_EQ(tela::faltasDeAcessibilidade(janela), QStringList());
  // Made admin without a question, and back.
  ASSERT_TRUE(clicar(QStringLiteral("menu-admin")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return nomeAcessivel(QStringLiteral("equipe-membro-") + idBia).startsWith(u"Bia, Admin"); }, 5000));
  EXPECT_EQ(equipes().papelDe(casa, idBia), QStringLiteral("admin"));
  EXPECT_EQ(menuDe(bia), (QStringList{QStringLiteral("direta"), QStringLiteral("membro"), QStringLiteral("transferir"),
                                      QStringLiteral("remover"), QStringLiteral("bloquear")}));
  ASSERT_TRUE(clicar(QStringLiteral("menu-membro")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return nomeAcessivel(QStringLiteral("equipe-membro-") + idBia).startsWith(u"Bia, Membro"); }, 5000));

  // Removing asks first; "Cancelar" keeps the member, "Confirmar" removes.
  ASSERT_FALSE(menuDe(caio).isEmpty());
  ASSERT_TRUE(clicar(QStringLiteral("menu-remover")));
  EXPECT_EQ(pergunta(), QStringLiteral("Remover Caio da equipe? O que a pessoa escreveu fica; as conversas de IA dela passam "
                                       "para o dono da equipe."));
  foto(QStringLiteral("confirmacao"));
  EXPECT_EQ(tela::faltasDeAcessibilidade(janela), QStringList());
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(dialogoFechado("equipe-confirmacao"));
  EXPECT_EQ(equipes().papelDe(casa, idCaio), QStringLiteral("membro"));
  ASSERT_FALSE(menuDe(caio).isEmpty());
  ASSERT_TRUE(clicar(QStringLiteral("menu-remover")));
  ASSERT_FALSE(pergunta().isEmpty());
  ASSERT_TRUE(clicar(QStringLiteral("equipe-confirmar")));
  ASSERT_TRUE(esperarSumir(QStringLiteral("equipe-membro-") + idCaio));
  EXPECT_TRUE(equipes().papelDe(casa, idCaio).isEmpty());

  // Blocking: the notice, then the subtitle and the menu follow the reload.
  ASSERT_FALSE(menuDe(bia).isEmpty());
  ASSERT_TRUE(clicar(QStringLiteral("menu-bloquear")));
  ASSERT_TRUE(esperarAviso(QStringLiteral("Pessoa bloqueada.")));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return nomeAcessivel(QStringLiteral("equipe-membro-") + idBia) == u"Bia, Membro, bia@exemplo.com · bloqueada por você";
  }, 5000));
  EXPECT_TRUE(menuDe(bia).contains(QStringLiteral("desbloquear")));
  QTest::keyClick(janela, Qt::Key_Escape);

  // The owner of three asks, then the stand-in refuses in its own words.
  ASSERT_TRUE(teclar(QStringLiteral("equipe-sair")));
  EXPECT_EQ(pergunta(), QStringLiteral("Antes de sair, passe a posse para outra pessoa da equipe."));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-confirmar")));
  ASSERT_TRUE(esperarAviso(QStringLiteral("Passe a posse para outra pessoa antes de sair da equipe.")));
  EXPECT_EQ(equipes().papelDe(casa, servico.idDe(ana)), QStringLiteral("dono"));
  foto(QStringLiteral("dono"));
  EXPECT_EQ(tela::faltasDeAcessibilidade(janela), QStringList());

  // Ownership passes after "Confirmar"; the header and the tab now read an admin.
  ASSERT_FALSE(menuDe(dani).isEmpty());
  ASSERT_TRUE(clicar(QStringLiteral("menu-transferir")));
  EXPECT_EQ(pergunta(), QStringLiteral("Passar a posse da equipe para Dani?"));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-confirmar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("equipe-resumo")) &&
                                           item(QStringLiteral("equipe-resumo"))->property("text").toString() ==
                                               u"3 membros · Admin"; }, 5000));
  EXPECT_EQ(equipes().papelDe(casa, idDani), QStringLiteral("dono"));
  ASSERT_TRUE(esperarSumir(QStringLiteral("equipe-paga")));
  EXPECT_FALSE(item(QStringLiteral("equipe-apagar")));
  EXPECT_TRUE(item(QStringLiteral("equipe-convidar-email")));
  // An administrator: on the owner only a direct room and blocking; on a member also removal.
  EXPECT_EQ(menuDe(dani), (QStringList{QStringLiteral("direta"), QStringLiteral("bloquear")}));
  QTest::keyClick(janela, Qt::Key_Escape);
  EXPECT_EQ(menuDe(bia), (QStringList{QStringLiteral("direta"), QStringLiteral("remover"), QStringLiteral("desbloquear")}));
  QTest::keyClick(janela, Qt::Key_Escape);
  foto(QStringLiteral("admin"));

  // Leaving: the plain question, then a hub without that team.
  ASSERT_TRUE(teclar(QStringLiteral("equipe-sair")));
  EXPECT_EQ(pergunta(), QStringLiteral("Sair desta equipe?"));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-confirmar")));
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-abas-") + outra));
  // The other team starts again on its first tab.
  EXPECT_TRUE(esperarSumir(QStringLiteral("equipe-membros-lista")));
  EXPECT_TRUE(equipes().papelDe(casa, servico.idDe(ana)).isEmpty());
  EXPECT_EQ(acesso->equipes.size(), 1);

  // Deleting the last team asks, then leaves the empty page.
  abrirMembros(outra);
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-apagar")));
  ASSERT_TRUE(teclar(QStringLiteral("equipe-apagar")));
  EXPECT_EQ(pergunta(), QStringLiteral("Apagar a equipe para todos? Conversas, canais, tarefas e memória da equipe serão "
                                       "apagados de vez."));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-confirmar")));
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-nova")));
  EXPECT_TRUE(equipes().equipesDe(servico.idDe(ana)).isEmpty());
}

TEST_P(MembrosNaTela, EntraPorUmLinkColadoSoComOTeclado) {
  entrar(ana);
  OpcoesDaEquipe o;
  o.corpo = Json{{"link", true}, {"horas", 72}};
  const QString link =
      json::qtexto(rodar(EquipeApi::pedir("POST", QStringLiteral("/") + casa + QStringLiteral("/convites"), o))["link"]);
  ASSERT_FALSE(link.isEmpty());
  // Eva is in no team.
  const QString eva = conta(QStringLiteral("eva@exemplo.com"), QStringLiteral("Eva"));
  entrar(eva);
  abrir();
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-nova")));
  const QString idEva = servico.idDe(eva);

  // Escape leaves the dialog; a 100 KB paste is cut and refused in the service's words.
  item(QStringLiteral("equipe-tenho-convite"))->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-link")));
  tela::assentar(janela);
  EXPECT_EQ(comFoco(), QStringLiteral("equipe-campo-convite"));
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(dialogoFechado("equipe-dialogo-link"));
  item(QStringLiteral("equipe-tenho-convite"))->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-link")));
  tela::assentar(janela);
  escrever(QString(100 * 1024, u'x'));
  EXPECT_EQ(item(QStringLiteral("equipe-campo-convite"))->property("text").toString().size(), 4096);
  QTest::keyClick(janela, Qt::Key_Tab);
  QTest::keyClick(janela, Qt::Key_Tab);
  EXPECT_EQ(comFoco(), QStringLiteral("equipe-continuar"));
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !aviso().isEmpty(); }, 5000));
  EXPECT_NE(aviso(), QStringLiteral("Você entrou na equipe."));

  // The link itself: the question, "Entrar na equipe" by Enter, the notice, the team.
  item(QStringLiteral("equipe-tenho-convite"))->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-link")));
  tela::assentar(janela);
  escrever(QStringLiteral("  ") + link + QStringLiteral(" "));
  foto(QStringLiteral("dialogo_link"));
  QTest::keyClick(janela, Qt::Key_Tab);
  QTest::keyClick(janela, Qt::Key_Tab);
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-convite")));
  tela::assentar(janela);
  QObject *d = tela::achar(janela, QStringLiteral("equipe-dialogo-convite"));
  EXPECT_EQ(d->property("texto").toString(), QStringLiteral("Ana convidou você para a equipe \"Casa\"."));
  EXPECT_EQ(comFoco(), QStringLiteral("equipe-aceitar-convite"));
  foto(QStringLiteral("dialogo_convite"));
  EXPECT_EQ(tela::faltasDeAcessibilidade(janela), QStringList());
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(esperarAviso(QStringLiteral("Você entrou na equipe.")));
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-abas-") + casa));
  EXPECT_EQ(equipes().papelDe(casa, idEva), QStringLiteral("membro"));

  // The owner's tab, started afresh for her on the same team, lists Eva and
  // the owner's own controls, not the member's view left by Eva.
  QSignalSpy recarga(acesso.get(), &EquipeEstado::mudou);
  entrar(ana);
  ASSERT_TRUE(recarga.wait(5000));
  tela::assentar(janela);
  abrirMembros(casa);
  EXPECT_TRUE(esperarItem(QStringLiteral("equipe-membro-") + idEva));
  EXPECT_TRUE(esperarItem(QStringLiteral("equipe-convidar-email")));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("equipe-membro-") + servico.idDe(ana)), QStringLiteral("Ana (você), Dono, ana@exemplo.com"));
}

INSTANTIATE_TEST_SUITE_P(Temas, MembrosNaTela, ::testing::Values("claro", "escuro"));
