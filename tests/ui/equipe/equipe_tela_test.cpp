// The team hub in the program's own window, opened as its layout page, over
// a real state and the account stand-in's team service: the empty page, a
// new team by keyboard, invitations by e-mail and their card on the invited
// person's hub, the members tab seen by the owner and by a member, and the
// cap that refuses what is not a whole number; in both themes.
#include "equipe/com_servico.h"
#include "equipe/equipe_estado.h"
#include "ui/raiz_na_tela.h"

#include <QAccessible>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>

// Drives the team hub by clicks, keys and input-method events against a local account service,
// then checks both what the window shows and which requests the service received. SetUp builds the
// state, installs it for the page and opens the window; TearDown takes this apart in a fixed
// order. The test is one long story in which later stages use the team, the invitation and the cap
// made by earlier ones. Requests finish on their own time, so most steps poll for a result instead
// of reading it at once. The test parameter is the theme, which modo() gives to the window and to
// the picture names.
class TelaDaEquipe : public ComServico, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    ComServico::SetUp();
    tela::prepararGraficos();
    // Built on the base class's state, so ComServico::SetUp must have run. The install call below
    // hands out a raw pointer while acesso keeps the ownership.
    acesso = std::make_unique<EquipeEstado>(*estado);
    EquipeEstado::instalar(acesso.get());
    ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana"));
    bia = conta(QStringLiteral("bia@exemplo.com"), QStringLiteral("Bia"));
    // Ana has a photo on the service; Bia's path names another host.
    QImage img(64, 64, QImage::Format_RGB32);
    // One flat colour is enough: the test looks for the picture item in the row, not for its
    // pixels.
    img.fill(QColor(0xF5, 0x9E, 0x0B));
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    equipes().definirFoto(servico.idDe(ana), png);
    outro.ouvir();
    // In a URL, what stands before an "@" in the authority is user information, so this path put
    // straight after a host name would send the request to outro. The port is part of the path,
    // which is why outro listens first.
    equipes().definirCaminhoDaFoto(servico.idDe(bia), QStringLiteral("@127.0.0.1:") + QString::number(outro.porta()) +
                                                          QStringLiteral("/x"));
    janela = tela::abrirRaiz(motor, controle, avisos, QSize(1100, 800), modo());
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the test may use janela
    // without checking it again.
    ASSERT_TRUE(janela);
  }
  void TearDown() override {
    // One entry left in the list given to abrirRaiz fails the test, even when its own checks
    // passed.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    controle.fecharPagina();
    tela::assentar(janela);
    // The engine is a member and outlives TearDown, so the installed pointers are cleared before
    // acesso is freed; otherwise they would dangle.
    ControleDaTela::instalar(nullptr);
    EquipeEstado::instalar(nullptr);
    acesso.reset();
    ComServico::TearDown();
  }

  QString modo() const { return QString::fromLatin1(GetParam()); }
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  // Runs the event loop while it polls and returns false on a timeout, leaving the caller to
  // decide how bad that is.
  bool esperarItem(const QString &nome, int ms = 5000) {
    return QTest::qWaitFor([&] { return item(nome) != nullptr; }, ms);
  }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  QString nomeAcessivel(const QString &nome) const {
    // An item that is not found, or has no accessible interface, gives an empty name: the
    // comparison then fails instead of crashing.
    QAccessibleInterface *a = item(nome) ? QAccessible::queryAccessibleInterface(item(nome)) : nullptr;
    return a ? a->text(QAccessible::Name) : QString();
  }
  void foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, QStringLiteral("equipe_") + nome + u'_' + modo());
  }
  // Selects the old text before committing the new one, so the commit replaces it: "5000" typed
  // over "abc" leaves "5000", not "abc5000". The assertion inside returns from this helper alone;
  // the calling test goes on.
  void digitar(const QString &nome, const QString &texto) {
    QQuickItem *campo = item(nome);
    ASSERT_TRUE(campo) << nome.toStdString();
    campo->forceActiveFocus();
    QMetaObject::invokeMethod(campo, "selectAll");
    QInputMethodEvent escrita;
    escrita.setCommitString(texto);
    QCoreApplication::sendEvent(campo, &escrita);
    tela::assentar(janela);
  }
  // A dialog that cannot be found counts as closed.
  bool dialogoAberto(const char *nome) {
    QObject *d = tela::achar(janela, QString::fromUtf8(nome));
    return d && d->property("opened").toBool();
  }
  QString aviso() const {
    QQuickItem *t = tela::itemVisivel(janela, QStringLiteral("textoDaBarra"));
    return t ? t->property("text").toString() : QString();
  }
  void abrir() {
    controle.abrirPagina(QStringLiteral("equipe"));
    ASSERT_TRUE(esperarItem(QStringLiteral("EquipePage")));
    tela::assentar(janela);
  }

  std::unique_ptr<EquipeEstado> acesso;
  ServicoDaConta outro;
  QString ana, bia;
  QQmlApplicationEngine motor;
  ControleDaTela controle{false};
  QStringList avisos;
  QQuickWindow *janela = nullptr;
};

// Both roles share one window: Ana creates, invites and sets the cap, then Bia signs in and sees
// the same team as a member.
TEST_P(TelaDaEquipe, CriarConvidarEVerComoDonoEMembro) {
  entrar(ana);
  abrir();
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-nova")));
  EXPECT_TRUE(item(QStringLiteral("equipe-tenho-convite")));
  foto(QStringLiteral("vazia"));

  // A name of blanks sends nothing; a name and Enter creates the team.
  ASSERT_TRUE(clicar(QStringLiteral("equipe-nova")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-nova")));
  foto(QStringLiteral("dialogo_nova"));
  digitar(QStringLiteral("equipe-campo-nome"), QStringLiteral("   "));
  QTest::keyClick(janela, Qt::Key_Return);
  // Enter on a blank name still closes the dialog. Waiting for that first gives the check for no
  // request its meaning.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogoAberto("equipe-dialogo-nova"); }, 3000));
  tela::assentar(janela);
  EXPECT_TRUE(servico.pedidosDe(QStringLiteral("POST /v1/qb/equipe")).isEmpty());
  ASSERT_TRUE(clicar(QStringLiteral("equipe-nova")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-nova")));
  digitar(QStringLiteral("equipe-campo-nome"), QStringLiteral("Time Azul"));
  QTest::keyClick(janela, Qt::Key_Return);
  const QString idAna = servico.idDe(ana);
  // The rooms come first; the members are the second tab.
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-aba-membros")));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-aba-membros")));
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-membro-") + idAna));
  // Read from the service, not the screen. With no team, value(0) gives an empty string, which the
  // next assertion catches.
  const QString equipe = equipes().equipesDe(idAna).value(0);
  ASSERT_FALSE(equipe.isEmpty());
  EXPECT_TRUE(item(QStringLiteral("equipe-abas-") + equipe));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("equipe-membro-") + idAna), QStringLiteral("Ana (você), Dono, ana@exemplo.com"));
  // The owner gets no menu on her own row; the same row does have one when Bia looks at it later.
  EXPECT_FALSE(item(QStringLiteral("equipe-menu-") + idAna));
  // The photo the stand-in serves shows in the row, fetched with the key.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    // The row is looked up again in each poll, so one rebuilt by a reload is still found.
    QQuickItem *linha = item(QStringLiteral("equipe-membro-") + idAna);
    return linha && tela::itemVisivel(linha, QStringLiteral("foto-imagem"));
  }, 5000));
  EXPECT_FALSE(servico.pedidosDe(QStringLiteral("GET /v1/qb/equipe/foto/") + idAna).isEmpty());
  EXPECT_EQ(item(QStringLiteral("equipe-resumo"))->property("text").toString(), QStringLiteral("1 membros · Dono"));
  EXPECT_EQ(acesso->ativa()->id, equipe);

  // An e-mail invitation to Bia is listed with "Reenviar".
  ASSERT_TRUE(clicar(QStringLiteral("equipe-convidar-email")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-email")));
  foto(QStringLiteral("dialogo_email"));
  digitar(QStringLiteral("equipe-campo-email"), QStringLiteral("bia@exemplo.com"));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-enviar-convite")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return equipes().convitesPendentes(equipe).size() == 1; }, 5000));
  const QJsonArray pendentes = equipes().convitesPendentes(equipe);
  ASSERT_EQ(pendentes.size(), 1);
  // This id names the resend button on Ana's side and the card with its accept and refuse buttons
  // on Bia's.
  const QString convite = pendentes[0].toObject().value(QStringLiteral("id")).toString();
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-reenviar-") + convite));
  ASSERT_TRUE(QTest::qWaitFor([&] { return aviso() == QStringLiteral("Convite enviado."); }, 3000));

  // "A equipe paga" moves once the reload brings it; a cap of "abc" is refused and nothing is sent.
  ASSERT_TRUE(clicar(QStringLiteral("equipe-paga")));
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-editar-teto")));
  EXPECT_TRUE(item(QStringLiteral("equipe-paga"))->property("checked").toBool());
  EXPECT_EQ(item(QStringLiteral("equipe-teto"))->property("text").toString(), QStringLiteral("Sem teto"));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-editar-teto")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-teto")));
  digitar(QStringLiteral("equipe-campo-teto"), QStringLiteral("abc"));
  // The switch above may already have sent a PATCH to this address, so the refusal is judged by
  // the count not growing, not by an empty list.
  const qsizetype patches = servico.pedidosDe(QStringLiteral("PATCH /v1/qb/equipe/") + equipe).size();
  ASSERT_TRUE(clicar(QStringLiteral("equipe-salvar-teto")));
  EXPECT_TRUE(dialogoAberto("equipe-dialogo-teto"));
  EXPECT_TRUE(item(QStringLiteral("equipe-teto-recusa")));
  foto(QStringLiteral("dialogo_teto"));
  EXPECT_EQ(servico.pedidosDe(QStringLiteral("PATCH /v1/qb/equipe/") + equipe).size(), patches);
  digitar(QStringLiteral("equipe-campo-teto"), QStringLiteral("5000"));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-salvar-teto")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("equipe-teto")) &&
                                           item(QStringLiteral("equipe-teto"))->property("text").toString() == u"5000"; }, 5000));
  foto(QStringLiteral("dono"));

  // The link: "3 dias" puts the stand-in's link on the clipboard.
  ASSERT_TRUE(clicar(QStringLiteral("equipe-criar-link")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("equipe-dialogo-validade")));
  foto(QStringLiteral("dialogo_validade"));
  // The item is named by hours: three days are 3 x 24 = 72.
  ASSERT_TRUE(clicar(QStringLiteral("equipe-validade-72")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return aviso() == QStringLiteral("Link copiado. Quem abrir entra na equipe."); }, 5000));
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(equipes().inicioDosLinks));

  // Bia's hub shows the card; accepting makes her a member who may only block.
  entrar(bia);
  // The page is not opened again after the change of account: the hub already on screen has to
  // show Bia's invitation by itself.
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-convite-") + convite));
  EXPECT_TRUE(item(QStringLiteral("equipe-recusar-") + convite));
  foto(QStringLiteral("convite"));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-aceitar-") + convite));
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-aba-membros")));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-aba-membros")));
  ASSERT_TRUE(esperarItem(QStringLiteral("equipe-menu-") + idAna));
  EXPECT_FALSE(item(QStringLiteral("equipe-convidar-email")));
  EXPECT_FALSE(item(QStringLiteral("equipe-paga")));
  EXPECT_FALSE(item(QStringLiteral("equipe-apagar")));
  ASSERT_TRUE(clicar(QStringLiteral("equipe-menu-") + idAna));
  QObject *menu = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    menu = tela::achar(janela, QStringLiteral("menuNoPonteiro"));
    return menu && menu->property("opened").toBool();
  }, 3000));
  QStringList valores;
  for (const QVariant &v : menu->property("itens").toList()) valores << v.toMap().value(QStringLiteral("valor")).toString();
  // The lists are compared whole, so an extra entry or another order fails too.
  EXPECT_EQ(valores, (QStringList{QStringLiteral("direta"), QStringLiteral("bloquear")}));
  foto(QStringLiteral("membro"));
  QTest::keyClick(janela, Qt::Key_Escape);
  // A photo path that names another host is never fetched: the disc shows.
  QQuickItem *minha = item(QStringLiteral("equipe-membro-") + servico.idDe(bia));
  ASSERT_TRUE(minha);
  EXPECT_TRUE(tela::itemVisivel(minha, QStringLiteral("foto-disco")));
  // A disc could also stand in while a picture is on its way; the empty request list shows that
  // outro was not contacted.
  EXPECT_TRUE(outro.pedidos().isEmpty());
}

// Runs the whole story once per theme, each time with a fresh fixture.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDaEquipe, ::testing::Values("claro", "escuro"));
