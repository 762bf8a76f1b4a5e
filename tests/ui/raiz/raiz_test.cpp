#include "core/shell/idioma.h"
#include "ui/comum/idioma_da_tela.h"
#include "ui/permissoes/pedidos_de_autorizacao.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/zade/perguntas_da_ia.h"
#include "ui/tela.h"

#include <QDirIterator>
#include <QQmlEngine>
#include <QSignalSpy>
#include <optional>
#include <vector>
#include <gtest/gtest.h>

namespace {

// The program's window over a fresh view model, as start-up loads it.
class JanelaDoVexora : public ::testing::Test {
protected:
  void SetUp() override {
    tela::prepararGraficos();
    ControleDaTela::instalar(&controle);
    prepararMotorQml(motor);
    QObject::connect(&motor, &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    motor.load(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Raiz/Main.qml")));
    ASSERT_FALSE(motor.rootObjects().isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    janela = qobject_cast<QQuickWindow *>(motor.rootObjects().first());
    ASSERT_TRUE(janela);
    janela->resize(1100, 720);
    janela->show();
    janela->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
  }
  void TearDown() override {
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    ControleDaTela::instalar(nullptr);
  }

  QQuickItem *fase() const {
    auto *l = tela::achar<QQuickItem>(janela, QStringLiteral("fase"));
    return l ? l->property("item").value<QQuickItem *>() : nullptr;
  }
  QQuickItem *item(const char *nome) const { return tela::achar<QQuickItem>(janela, QString::fromLatin1(nome)); }
  QObject *objeto(const char *nome) const { return tela::achar(janela, QString::fromLatin1(nome)); }
  QString focado() const { return janela->activeFocusItem() ? janela->activeFocusItem()->objectName() : QString(); }
  // Lets pending bindings, transitions and the frame run.
  void assentar() {
    QTest::qWait(0);
    QCoreApplication::processEvents();
  }
  bool esperarAberto(QObject *popup, bool aberto) {
    return QTest::qWaitFor([&] { return popup->property("opened").toBool() == aberto &&
                                        popup->property("visible").toBool() == aberto; }, 3000);
  }
  void entrarNaRaiz(const QString &modo = QStringLiteral("claro"), bool entrou = false) {
    controle.definirVersao(QStringLiteral("0.1.0"));
    controle.definirAparencia(modo, 1.0, entrou);
    controle.definirFase(QStringLiteral("raiz"));
    assentar();
  }

  ControleDaTela controle{false};
  QQmlApplicationEngine motor;
  QQuickWindow *janela = nullptr;
  QStringList avisos;
};

QAccessibleInterface *acessivel(QObject *o) { return QAccessible::queryAccessibleInterface(o); }

} // namespace

// Every QML file of the program sits in a module under ui/ and compiles and
// builds without a warning; none lives anywhere else. Every dialog and
// sheet it builds has an accessible name.
TEST(ArquivosQml, TodosEstaoEmModulosECarregamProntos) {
  tela::prepararGraficos();
  QStringList foraDeModulo, fontes;
  const QDir raiz(aoLadoDoTeste(VEXORA_FONTES));
  QDirIterator it(raiz.path(), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString rel = raiz.relativeFilePath(it.next());
    if (rel.startsWith(QLatin1String("build")) || rel.contains(QLatin1String("node_modules")) ||
        rel.startsWith(QLatin1Char('.')) || rel.startsWith(QLatin1String("tests/")))
      continue;
    if (!rel.startsWith(QLatin1String("ui/")) || rel.count(QLatin1Char('/')) < 2) foraDeModulo << rel;
    else fontes << rel;
  }
  EXPECT_TRUE(foraDeModulo.isEmpty()) << foraDeModulo.join(QLatin1Char(' ')).toStdString();
  ASSERT_FALSE(fontes.isEmpty());

  QQmlEngine motor;
  prepararMotorQml(motor);
  QStringList avisos;
  QObject::connect(&motor, &QQmlEngine::warnings, [&](const QList<QQmlError> &erros) {
    for (const QQmlError &e : erros) avisos << e.toString();
  });
  QQuickWindow hospedeira;
  hospedeira.resize(800, 600);
  QStringList semNome;
  for (const QString &rel : fontes) {
    // ui/raiz/Main.qml is the resource Vexora/Raiz/Main.qml; ui/ia_local/ is
    // the module Vexora.IaLocal.
    const QStringList partes = rel.split(QLatin1Char('/'));
    QString modulo;
    for (QString palavra : partes[1].split(QLatin1Char('_'))) {
      palavra[0] = palavra[0].toUpper();
      modulo += palavra;
    }
    const QUrl url(QStringLiteral("qrc:/qt/qml/Vexora/") + modulo + QLatin1Char('/') +
                   partes.mid(2).join(QLatin1Char('/')));
    QQmlComponent c(&motor, url);
    ASSERT_EQ(c.status(), QQmlComponent::Ready) << rel.toStdString() << ": " << c.errorString().toStdString();
    std::unique_ptr<QObject> o(c.create());
    ASSERT_TRUE(o) << rel.toStdString() << ": " << c.errorString().toStdString();
    if (auto *i = qobject_cast<QQuickItem *>(o.get())) i->setParentItem(hospedeira.contentItem());
    QCoreApplication::processEvents();
    // Every dialog and sheet names itself: a screen reader announces it as it opens.
    tela::cadaObjeto(o.get(), [&](QObject *x) {
      if (!x->inherits("QQuickPopup") || !x->property("modal").toBool()) return;
      auto *conteudo = x->property("contentItem").value<QQuickItem *>();
      QAccessibleInterface *a = QAccessible::queryAccessibleInterface(conteudo ? conteudo->parentItem() : nullptr);
      // The app's dialog takes its name from its title, which its caller may give later.
      bool doApp = false;
      for (const QMetaObject *m = x->metaObject(); m && !doApp; m = m->superClass())
        doApp = QByteArray(m->className()).startsWith("DialogoVexora_QMLTYPE");
      // Or a named dialog inside it, which a screen reader enters at once.
      bool dentro = false;
      for (QQuickItem *c : conteudo ? QList<QQuickItem *>{conteudo} + conteudo->childItems() : QList<QQuickItem *>())
        if (QAccessibleInterface *ic = QAccessible::queryAccessibleInterface(c))
          dentro = dentro || (ic->role() == QAccessible::Dialog && !ic->text(QAccessible::Name).trimmed().isEmpty());
      if (!a || (a->text(QAccessible::Name).trimmed().isEmpty() && !dentro &&
                 !(doApp && x->property("title").toString().isEmpty())))
        semNome << rel + QLatin1Char(' ') + x->objectName();
    });
  }
  EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(semNome.isEmpty()) << semNome.join(QLatin1Char('\n')).toStdString();
}

TEST(AparenciaDaRaiz, SoMudaQuandoUmDosTresValoresMudaEEscalaDoTextoFicaNaFaixa) {
  ControleDaTela c(false);
  QSignalSpy mudou(&c, &ControleDaTela::aparenciaMudou);
  c.definirAparencia(QStringLiteral("sistema"), 1.0, false);  // same as at start
  EXPECT_EQ(mudou.count(), 0);
  c.definirAparencia(QStringLiteral("escuro"), 1.0, false);
  c.definirAparencia(QStringLiteral("escuro"), 1.2, false);
  c.definirAparencia(QStringLiteral("escuro"), 1.2, true);
  c.definirAparencia(QStringLiteral("escuro"), 1.2, true);
  EXPECT_EQ(mudou.count(), 3);
  // The desktop's own text scale is 1: held between the font scale and 1.3
  // times it.
  const std::pair<double, double> casos[] = {{1.0, 1.0}, {1.2, 1.2}, {0.7, 0.91}, {0.85, 1.0}, {1.5, 1.5}};
  for (const auto &[fonte, texto] : casos) {
    c.definirAparencia(QStringLiteral("claro"), fonte, false);
    EXPECT_NEAR(c.escalaDoTexto(), texto, 1e-9) << fonte;
  }
}

TEST_F(JanelaDoVexora, AberturaDepoisArranqueQuebradoComOErroEOFocoNele) {
  ASSERT_TRUE(fase());
  EXPECT_EQ(fase()->objectName(), QStringLiteral("TelaArranqueVexora"));
  auto *progresso = item("progressoDoArranque");
  ASSERT_TRUE(progresso);
  EXPECT_EQ(acessivel(progresso)->text(QAccessible::Name), QStringLiteral("Abrindo o Vexora…"));
  tela::foto(janela, QStringLiteral("abertura"));

  controle.definirFase(QStringLiteral("quebrado"), QStringLiteral("banco trancado no boot"),
                       QStringLiteral("#0 Arranque::executarBloco"));
  assentar();
  ASSERT_EQ(fase()->objectName(), QStringLiteral("ArranqueQuebrado"));
  auto *erro = item("erroDoArranque");
  ASSERT_TRUE(erro);
  EXPECT_EQ(erro->property("text").toString(),
            QStringLiteral("banco trancado no boot\n\n#0 Arranque::executarBloco"));
  EXPECT_EQ(focado(), QStringLiteral("erroDoArranque"));
  EXPECT_EQ(acessivel(item("tituloDoArranqueQuebrado"))->text(QAccessible::Name),
            QStringLiteral("O app não conseguiu abrir"));
  EXPECT_TRUE(acessivel(item("explicacaoDoArranqueQuebrado"))->text(QAccessible::Name).startsWith(
      QStringLiteral("Falhou no arranque")));
  EXPECT_TRUE(acessivel(erro)->text(QAccessible::Name).contains(QStringLiteral("banco trancado")));
  const QImage img = tela::foto(janela, QStringLiteral("arranque_quebrado"));
  // Dark page with the light red error text drawn on it.
  EXPECT_EQ(img.pixelColor(5, 5), QColor(QStringLiteral("#0E1117")));
  bool vermelho = false;
  for (int y = 0; y < img.height() && !vermelho; y += 2)
    for (int x = 0; x < img.width() / 2 && !vermelho; ++x)
      vermelho = img.pixelColor(x, y).red() > 200 && img.pixelColor(x, y).green() < 170;
  EXPECT_TRUE(vermelho);
}

TEST_F(JanelaDoVexora, RaizSegueTemaEscalaEPrimeiroProvedorEnquantoRoda) {
  entrarNaRaiz();
  ASSERT_EQ(fase()->objectName(), QStringLiteral("VelorinVuDiv"));
  auto pagina = [&] { return item("paginaInicial")->property("item").value<QQuickItem *>()->objectName(); };
  EXPECT_EQ(pagina(), QStringLiteral("OnboardingPage"));
  EXPECT_TRUE(item("MolduraDesktopVexora")->isVisible());
  EXPECT_EQ(janela->color(), QColor(QStringLiteral("#F7F8FB")));

  // The first provider configured moves the person to the chat page; the
  // theme and the text scale follow at once.
  controle.definirAparencia(QStringLiteral("escuro"), 1.2, true);
  assentar();
  EXPECT_EQ(pagina(), QStringLiteral("Bancada"));
  EXPECT_TRUE(item("ZadePage"));
  EXPECT_EQ(janela->color(), QColor(QStringLiteral("#0E1117")));
  EXPECT_EQ(item("tituloDaConversa")->property("font").value<QFont>().pixelSize(), 18);  // 15 × 1.2

  // A floating window has no frame and never shows the welcome screen.
  controle.definirFlutuante(true);
  controle.definirAparencia(QStringLiteral("claro"), 1.0, false);
  assentar();
  EXPECT_EQ(pagina(), QStringLiteral("ZadePage"));
  EXPECT_FALSE(item("MolduraDesktopVexora")->isVisible());
}

namespace {

bool temLetra(const QString &s) {
  for (const QChar c : s)
    if (c.isLetter()) return true;
  return false;
}

bool dentroDeBotao(QQuickItem *i) {
  for (QQuickItem *p = i ? i->parentItem() : nullptr; p; p = p->parentItem())
    if (p->inherits("QQuickAbstractButton")) return true;
  return false;
}

// What a screen reader finds wrong in the window as it is now: a control
// without words for a name, one in English, a button without a press action,
// a text a person must read that is not exposed.
QStringList faltasDeAcessibilidade(QQuickWindow *janela) {
  QStringList faltas;
  const QStringList ingles{QStringLiteral("Close"), QStringLiteral("OK"), QStringLiteral("Cancel"),
                           QStringLiteral("Yes"), QStringLiteral("No")};
  tela::cadaObjeto(janela, [&](QObject *o) {
    auto *i = qobject_cast<QQuickItem *>(o);
    if (!tela::visivel(i) || i->opacity() == 0) return;
    const bool botao = i->inherits("QQuickAbstractButton");
    const bool texto = i->inherits("QQuickText") && temLetra(i->property("text").toString()) && !dentroDeBotao(i);
    if (!botao && !texto) return;
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(i);
    const QString nome = a ? a->text(QAccessible::Name) : QString();
    const QString quem = i->objectName().isEmpty() ? QString::fromLatin1(i->metaObject()->className()) + QLatin1Char(' ') +
                                                         i->property("text").toString()
                                                   : i->objectName();
    if (botao) {
      if (!temLetra(nome)) faltas << quem + QStringLiteral(": nome \"") + nome + QLatin1Char('"');
      if (ingles.contains(nome)) faltas << quem + QStringLiteral(": em inglês");
      if (!a || !a->actionInterface() ||
          !a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
        faltas << quem + QStringLiteral(": sem ação de apertar");
    } else if (!a || nome.isEmpty() ||
               a->role() == QAccessible::NoRole || a->role() == QAccessible::Client || a->role() == QAccessible::Pane) {
      faltas << quem + QStringLiteral(": texto escondido do leitor de tela");
    }
  });
  return faltas;
}

void apertar(QObject *o) {
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(o);
  ASSERT_TRUE(a && a->actionInterface());
  a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

// A double click answers a dialog twice before its caller runs again: the
// first answer is taken, once.
TEST(PerguntasDaRaiz, CliqueDuploValeAPrimeiraResposta) {
  ControleDaTela controle(false);
  std::vector<std::optional<bool>> saidas;
  std::vector<bool> pareamentos;
  auto saida = [&]() -> QCoro::Task<void> { saidas.push_back(co_await controle.perguntarSaida(1, QStringLiteral("x"))); };
  auto par = [&]() -> QCoro::Task<void> { pareamentos.push_back(co_await controle.perguntarPareamento(QStringLiteral("y"))); };
  auto a = saida();
  controle.responderAlertaSaida(false);
  controle.responderAlertaSaida(true);
  auto b = par();
  controle.responderPareamento(true);
  controle.responderPareamento(false);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(saidas, std::vector<std::optional<bool>>{false});
  EXPECT_EQ(pareamentos, std::vector<bool>{true});

  // The view's model gone while a dialog is open: no exit, no pairing.
  auto outro = std::make_unique<ControleDaTela>(false);
  std::vector<std::optional<bool>> semSaida;
  std::vector<bool> semPar;
  auto saidaSemModelo = [&]() -> QCoro::Task<void> { semSaida.push_back(co_await outro->perguntarSaida(1, QStringLiteral("x"))); };
  auto parSemModelo = [&]() -> QCoro::Task<void> { semPar.push_back(co_await outro->perguntarPareamento(QStringLiteral("y"))); };
  auto c = saidaSemModelo();
  auto d = parSemModelo();
  outro.reset();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(semSaida, std::vector<std::optional<bool>>{std::nullopt});
  EXPECT_EQ(semPar, std::vector<bool>{false});
}

// The dialogs in both themes: each opens with focus on its safe control,
// answers by accessible press, and gives focus back when it closes.
class DialogosDaRaiz : public JanelaDoVexora, public ::testing::WithParamInterface<const char *> {};

TEST_P(DialogosDaRaiz, AbremComFocoRespondemEDevolvemOFoco) {
  const QString modo = QString::fromLatin1(GetParam());
  entrarNaRaiz(modo, true);
  EXPECT_EQ(focado(), QStringLiteral("campoDoCompositor"));  // focus starts where the person writes
  EXPECT_TRUE(faltasDeAcessibilidade(janela).isEmpty()) << faltasDeAcessibilidade(janela).join(QLatin1Char('\n')).toStdString();
  tela::foto(janela, QStringLiteral("raiz_") + modo);

  // Exit alert: "Continuar trabalhando" has the focus and answers false.
  QSignalSpy saida(&controle, &ControleDaTela::alertaSaidaRespondido);
  Q_EMIT controle.pedirAlertaSaida(2, QStringLiteral("Você tem 2 chats trabalhando agora.\n\nSe sair, as respostas e "
                                                     "ferramentas em execução serão interrompidas. Realmente deseja "
                                                     "fechar o Vexora?"));
  QObject *alerta = objeto("AlertaSaidaVexora");
  ASSERT_TRUE(esperarAberto(alerta, true));
  EXPECT_EQ(focado(), QStringLiteral("continuarTrabalhando"));
  EXPECT_TRUE(faltasDeAcessibilidade(janela).isEmpty()) << faltasDeAcessibilidade(janela).join(QLatin1Char('\n')).toStdString();
  tela::foto(janela, QStringLiteral("alerta_saida_") + modo);
  apertar(objeto("continuarTrabalhando"));
  ASSERT_TRUE(esperarAberto(alerta, false));
  ASSERT_EQ(saida.count(), 1);
  EXPECT_FALSE(saida.first().first().toBool());
  EXPECT_EQ(focado(), QStringLiteral("campoDoCompositor"));

  // Pairing: the sentence naming the conversation is read; "Autorizar" says yes.
  QSignalSpy pareamento(&controle, &ControleDaTela::pareamentoRespondido);
  Q_EMIT controle.pedirPareamento(QStringLiteral("Um executor externo pede para trabalhar na conversa “Plano”. "
                                                 "Autorizar este computador?"));
  QObject *dialogo = objeto("DialogoPareamento");
  ASSERT_TRUE(esperarAberto(dialogo, true));
  EXPECT_EQ(focado(), QStringLiteral("cancelarPareamento"));
  EXPECT_TRUE(acessivel(item("textoDoPareamento"))->text(QAccessible::Name).contains(QStringLiteral("“Plano”")));
  EXPECT_TRUE(faltasDeAcessibilidade(janela).isEmpty()) << faltasDeAcessibilidade(janela).join(QLatin1Char('\n')).toStdString();
  tela::foto(janela, QStringLiteral("pareamento_") + modo);
  apertar(objeto("autorizarExecutor"));
  ASSERT_TRUE(esperarAberto(dialogo, false));
  ASSERT_EQ(pareamento.count(), 1);
  EXPECT_TRUE(pareamento.takeFirst().first().toBool());
  // Escape declines.
  Q_EMIT controle.pedirPareamento(QStringLiteral("Um executor externo pede para trabalhar na conversa “Plano”. "
                                                 "Autorizar este computador?"));
  ASSERT_TRUE(esperarAberto(dialogo, true));
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(esperarAberto(dialogo, false));
  ASSERT_EQ(pareamento.count(), 1);
  EXPECT_FALSE(pareamento.first().first().toBool());

  // The SSH key question: the privacy sentence is read, "Agora não" has the
  // focus, Escape says no and a click on "Guardar" says yes.
  QSignalSpy chave(&controle, &ControleDaTela::chaveNaNuvemRespondida);
  Q_EMIT controle.pedirChaveNaNuvem();
  QObject *pergunta = objeto("DialogoChaveNaNuvem");
  ASSERT_TRUE(esperarAberto(pergunta, true));
  EXPECT_EQ(focado(), QStringLiteral("naoGuardarChaveNaNuvem"));
  EXPECT_TRUE(acessivel(item("textoDaChaveNaNuvem"))->text(QAccessible::Name).contains(QStringLiteral("cofre da sua conta")));
  EXPECT_EQ(acessivel(item("guardarChaveNaNuvem"))->text(QAccessible::Name), QStringLiteral("Guardar"));
  EXPECT_TRUE(faltasDeAcessibilidade(janela).isEmpty()) << faltasDeAcessibilidade(janela).join(QLatin1Char('\n')).toStdString();
  tela::foto(janela, QStringLiteral("chave_na_nuvem_") + modo);
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(esperarAberto(pergunta, false));
  ASSERT_EQ(chave.count(), 1);
  EXPECT_FALSE(chave.takeFirst().first().toBool());
  Q_EMIT controle.pedirChaveNaNuvem();
  ASSERT_TRUE(esperarAberto(pergunta, true));
  tela::clicar(janela, item("guardarChaveNaNuvem"));
  ASSERT_TRUE(esperarAberto(pergunta, false));
  ASSERT_EQ(chave.count(), 1);
  EXPECT_TRUE(chave.takeFirst().first().toBool());

  // About: reached from the "Ajuda" menu, closed by "Fechar", focus back on
  // the menu's button.
  item("menu-barra-Ajuda")->forceActiveFocus();
  apertar(objeto("menu-barra-Ajuda"));
  ASSERT_TRUE(esperarAberto(objeto("menu-Ajuda"), true));
  apertar(objeto("menu-sobre"));
  QObject *sobre = objeto("sobreVexora");
  ASSERT_TRUE(esperarAberto(sobre, true));
  EXPECT_EQ(focado(), QStringLiteral("fecharSobre"));
  EXPECT_EQ(acessivel(item("fecharSobre"))->text(QAccessible::Name), QStringLiteral("Fechar"));
  EXPECT_EQ(acessivel(item("versaoNoSobre"))->text(QAccessible::Name), QStringLiteral("Versão 0.1.0"));
  EXPECT_TRUE(faltasDeAcessibilidade(janela).isEmpty()) << faltasDeAcessibilidade(janela).join(QLatin1Char('\n')).toStdString();
  tela::foto(janela, QStringLiteral("sobre_") + modo);
  apertar(objeto("fecharSobre"));
  ASSERT_TRUE(esperarAberto(sobre, false));
  EXPECT_EQ(focado(), QStringLiteral("menu-barra-Ajuda"));

  // A page in the layout takes the focus and gives it back; the transient bar
  // is read.
  item("menu-barra-Arquivo")->forceActiveFocus();
  controle.abrirPagina(QStringLiteral("ajustes"));
  assentar();
  EXPECT_EQ(focado(), QStringLiteral("ajustes-voltar-aplicativo"));  // the wide hub's own way out
  EXPECT_EQ(item("tituloDaPagina")->property("text").toString(), QStringLiteral("Ajustes"));
  Q_EMIT controle.mostrarBarra(QStringLiteral("Conversa aberta no Vexora."));
  QTest::qWaitFor([&] { return item("BarraPassageira")->opacity() == 1.0; }, 2000);
  EXPECT_TRUE(faltasDeAcessibilidade(janela).isEmpty()) << faltasDeAcessibilidade(janela).join(QLatin1Char('\n')).toStdString();
  tela::foto(janela, QStringLiteral("pagina_e_barra_") + modo);
  apertar(objeto("ajustes-voltar-aplicativo"));
  assentar();
  EXPECT_TRUE(controle.paginaNoLayout().isEmpty());
  EXPECT_EQ(focado(), QStringLiteral("menu-barra-Arquivo"));
}

INSTANTIATE_TEST_SUITE_P(Temas, DialogosDaRaiz, ::testing::Values("claro", "escuro"));

// One way out per page: the wide settings hub has "Voltar ao aplicativo" in
// its side menu and no close button over it; narrow, the side menu goes
// and the close button is the way out. A resize moves the focus from the
// way out it hides to the other.
TEST_F(JanelaDoVexora, AjustesLargosTemUmaSoSaida) {
  entrarNaRaiz();
  item("menu-barra-Arquivo")->forceActiveFocus();
  controle.abrirPagina(QStringLiteral("ajustes"));
  assentar();
  QObject *hub = objeto("SettingsPage");
  ASSERT_TRUE(hub);
  const auto largo = [&] { return hub->property("estado").value<QObject *>()->property("largo").toBool(); };
  const auto saidas = [&] {
    QStringList r;
    for (const char *nome : {"fecharPagina", "ajustes-voltar-aplicativo"})
      if (tela::visivel(item(nome))) r << QString::fromLatin1(nome);
    return r;
  };
  ASSERT_TRUE(largo());
  EXPECT_EQ(saidas(), QStringList{QStringLiteral("ajustes-voltar-aplicativo")});
  EXPECT_EQ(focado(), QStringLiteral("ajustes-voltar-aplicativo"));
  tela::foto(janela, QStringLiteral("ajustes_uma_saida"));

  janela->resize(720, 720);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !largo(); }, 3000));
  assentar();
  EXPECT_EQ(saidas(), QStringList{QStringLiteral("fecharPagina")});
  EXPECT_EQ(focado(), QStringLiteral("fecharPagina"));

  janela->resize(1100, 720);
  ASSERT_TRUE(QTest::qWaitFor([&] { return largo(); }, 3000));
  assentar();
  EXPECT_EQ(saidas(), QStringList{QStringLiteral("ajustes-voltar-aplicativo")});
  EXPECT_EQ(focado(), QStringLiteral("ajustes-voltar-aplicativo"));
  QTest::keyClick(janela, Qt::Key_Return);
  assentar();
  EXPECT_TRUE(controle.paginaNoLayout().isEmpty());
}

TEST_F(JanelaDoVexora, BotoesDaMolduraTemNomesNoIdiomaEApertamPeloLeitorDeTela) {
  entrarNaRaiz();
  QSignalSpy acoes(&controle, &ControleDaTela::acaoPedida);
  // The menus' entries and the frame's shortcuts ask the application.
  for (const auto &[menu, entrada] : {std::pair{"menu-barra-Arquivo", "menu-novo"},
                                      std::pair{"menu-barra-Arquivo", "menu-ajustes"},
                                      std::pair{"menu-barra-Ajuda", "menu-relatar"}}) {
    apertar(objeto(menu));
    assentar();
    apertar(objeto(entrada));
    assentar();
  }
  QTest::keyClick(janela, Qt::Key_N, Qt::ControlModifier);
  QTest::keyClick(janela, Qt::Key_Comma, Qt::ControlModifier);
  ASSERT_EQ(acoes.count(), 5);
  EXPECT_EQ(acoes.at(0).first().toString(), QStringLiteral("novo"));
  EXPECT_EQ(acoes.at(1).first().toString(), QStringLiteral("ajustes"));
  EXPECT_EQ(acoes.at(2).first().toString(), QStringLiteral("relatar"));
  EXPECT_EQ(acoes.at(3).first().toString(), QStringLiteral("novo"));
  EXPECT_EQ(acoes.at(4).first().toString(), QStringLiteral("ajustes"));
  EXPECT_EQ(acessivel(objeto("barra-minimizar"))->text(QAccessible::Name), QStringLiteral("Minimizar"));
  EXPECT_EQ(acessivel(objeto("barra-fechar"))->text(QAccessible::Name), QStringLiteral("Fechar janela"));
  // Nothing to go back to, nothing forward: both disabled.
  EXPECT_FALSE(item("barra-voltar")->isEnabled());
  EXPECT_FALSE(item("barra-avancar")->isEnabled());

  // Another display language rebuilds the view with its texts.
  Idioma::instance().aplicar(QStringLiteral("en"));
  IdiomaDaTela::instance().atualizar();
  assentar();
  EXPECT_EQ(acessivel(objeto("barra-fechar"))->text(QAccessible::Name), QStringLiteral("Close window"));
  EXPECT_EQ(acessivel(objeto("menu-barra-Arquivo"))->text(QAccessible::Name), QStringLiteral("File"));
  EXPECT_EQ(item("tituloDasBoasVindas")->property("text").toString(), QStringLiteral("Zade Vexora IA"));
  EXPECT_EQ(focado(), QStringLiteral("comecarAConversar"));  // the welcome screen's first way in
  tela::foto(janela, QStringLiteral("raiz_en"));
  Idioma::instance().aplicar(QStringLiteral("pt"));
  IdiomaDaTela::instance().atualizar();
}

// The permissions page opens from the title bar inside the layout, with its
// own title; a gate's question shows over the root view and its answer goes
// back to the check that asked.
TEST_F(JanelaDoVexora, PermissoesAbremPelaMolduraEPerguntasAparecemSobreARaiz) {
  entrarNaRaiz();
  QSignalSpy acoes(&controle, &ControleDaTela::acaoPedida);
  apertar(objeto("moldura_permissoes"));
  ASSERT_EQ(acoes.count(), 1);
  EXPECT_EQ(acoes.at(0).first().toString(), QStringLiteral("permissoes"));
  controle.abrirPagina(QStringLiteral("permissoes"));
  assentar();
  EXPECT_TRUE(tela::visivel(item("PermissoesPage")));
  EXPECT_FALSE(item("tituloDaPagina")->isVisible());
  EXPECT_EQ(focado(), QStringLiteral("fecharPagina"));

  bool feito = false, resposta = true;
  QCoro::connect(PedidosDeAutorizacao::instance().pedirAutorizacao(Capacidade::arquivos, QStringLiteral("ler /tmp/a")),
                 &controle, [&](bool r) {
                   feito = true;
                   resposta = r;
                 });
  QObject *dialogo = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    dialogo = objeto("DialogoDeAutorizacao");
    return dialogo && dialogo->property("opened").toBool();
  }, 3000));
  EXPECT_EQ(focado(), QStringLiteral("recusar"));
  tela::foto(janela, QStringLiteral("permissoes_na_raiz"));
  apertar(objeto("recusar"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return feito; }, 3000));
  EXPECT_FALSE(resposta);
  assentar();
  EXPECT_EQ(focado(), QStringLiteral("fecharPagina"));  // focus back where it was
  controle.fecharPagina();
}

// A question's words follow its gate: a file is used, not executed, and its
// change is undone with the turn; a command has no undo. A long path breaks
// after its separators, never inside a name.
TEST_F(JanelaDoVexora, PerguntaDaPortaFalaDoQueAPortaGuarda) {
  struct Caso {
    Capacidade porta;
    QString pedido;
    const char *titulo, *aceitar, *sempre, *foto;
    bool semDesfazer;
  };
  const QString caminho = QStringLiteral(
      "/home/pessoa/projetos/um-projeto-de-nome-comprido/documentacao/referencia-da-api/versao-dois/README.md");
  const Caso casos[] = {
      {Capacidade::arquivos, caminho, "A IA quer usar este arquivo", "Permitir uma vez", "Sempre este caminho",
       "pergunta_de_arquivo", false},
      {Capacidade::terminalLocal, QStringLiteral("npm run build"), "A IA quer executar isto", "Executar uma vez",
       "Sempre este comando", "pergunta_de_comando", true},
  };
  for (const char *modo : {"claro", "escuro"}) {
    entrarNaRaiz(QString::fromLatin1(modo));
    for (const Caso &c : casos) {
      SCOPED_TRACE(std::string(modo) + " " + c.titulo);
      bool feito = false;
      QCoro::connect(PedidosDeAutorizacao::instance().pedirAutorizacao(c.porta, c.pedido), &controle,
                     [&](bool) { feito = true; });
      QObject *dialogo = nullptr;
      ASSERT_TRUE(QTest::qWaitFor([&] {
        dialogo = objeto("DialogoDeAutorizacao");
        return dialogo && dialogo->property("opened").toBool();
      }, 3000));
      (void)QTest::qWaitFor([&] { return !dialogo->property("enter").value<QObject *>() ||
                                   !dialogo->property("enter").value<QObject *>()->property("running").toBool(); }, 1000);
      assentar();
      auto dentro = [&](const char *nome) -> QQuickItem * {
        for (const char *parte : {"header", "contentItem", "footer"})
          if (auto *i = tela::achar<QQuickItem>(dialogo->property(parte).value<QQuickItem *>(), QString::fromLatin1(nome)))
            return i;
        return nullptr;
      };
      ASSERT_TRUE(dentro("tituloDoDialogo") && dentro("executarUmaVez") && dentro("notaDaPergunta"));
      EXPECT_EQ(dentro("tituloDoDialogo")->property("text").toString(), QString::fromUtf8(c.titulo));
      EXPECT_EQ(dentro("executarUmaVez")->property("text").toString(), QString::fromUtf8(c.aceitar));
      EXPECT_EQ(dentro("sempreEsteComando")->property("text").toString(), QString::fromUtf8(c.sempre));
      const QString nota = dentro("notaDaPergunta")->property("text").toString();
      EXPECT_EQ(nota.contains(QStringLiteral("Não há desfazer")), c.semDesfazer) << nota.toStdString();
      // Every line of the box ends at a separator or at the end.
      QQuickItem *corpo = dentro("textoDaPergunta");
      const QString mostrado = corpo->property("text").toString();
      qreal antes = -1;
      int linhas = 0;
      for (int i = 0; i < mostrado.size(); ++i) {
        QRectF r;
        QMetaObject::invokeMethod(corpo, "positionToRectangle", Q_RETURN_ARG(QRectF, r), Q_ARG(int, i));
        if (i > 0 && r.y() > antes + 1) {
          ++linhas;
          EXPECT_TRUE(mostrado.at(i - 1) == u'/' || mostrado.at(i - 1) == u' ' || mostrado.at(i - 1) == u'-')
              << "quebra em " << mostrado.left(i).toStdString();
        }
        antes = r.y();
      }
      if (c.porta == Capacidade::arquivos) EXPECT_GE(linhas, 1);
      tela::foto(janela, QString::fromLatin1(c.foto) + QLatin1Char('_') + QString::fromLatin1(modo));
      apertar(dentro("recusar"));
      ASSERT_TRUE(QTest::qWaitFor([&] { return feito; }, 3000));
      ASSERT_TRUE(QTest::qWaitFor([&] { return !objeto("DialogoDeAutorizacao"); }, 3000));
    }
  }
}

// Each gate has its own words, and only what cannot be taken back says so.
TEST(PalavrasDaPergunta, SeguemAPortaEOTipo) {
  struct Caso {
    Capacidade porta;
    TipoDePergunta tipo;
    const char *titulo, *aceitar;
    bool semDesfazer;
  };
  const Caso casos[] = {
      {Capacidade::terminalLocal, TipoDePergunta::comum, "A IA quer executar isto", "Executar uma vez", true},
      {Capacidade::terminalSsh, TipoDePergunta::comum, "A IA quer executar isto", "Executar uma vez", true},
      {Capacidade::arquivos, TipoDePergunta::comum, "A IA quer usar este arquivo", "Permitir uma vez", false},
      {Capacidade::navegador, TipoDePergunta::comum, "A IA quer usar o navegador", "Permitir uma vez", false},
      {Capacidade::mensagens, TipoDePergunta::comum, "A IA quer usar suas mensagens", "Permitir uma vez", false},
      {Capacidade::controleAparelho, TipoDePergunta::comum, "A IA quer controlar o aparelho", "Permitir uma vez", true},
      {Capacidade::arquivos, TipoDePergunta::confirmacao, "Confirme esta ação sensível", "Permitir uma vez", false},
      {Capacidade::terminalLocal, TipoDePergunta::rede, "Liberar rede nesta tarefa", "Liberar nesta tarefa", false},
  };
  for (const Caso &c : casos) {
    const PalavrasDaPergunta p = PedidosDeAutorizacao::palavrasDe(c.porta, c.tipo);
    SCOPED_TRACE(c.titulo);
    EXPECT_EQ(p.titulo, QString::fromUtf8(c.titulo));
    EXPECT_EQ(p.aceitar, QString::fromUtf8(c.aceitar));
    EXPECT_EQ(p.nota.contains(QStringLiteral("Não há desfazer")), c.semDesfazer) << p.nota.toStdString();
    EXPECT_FALSE(p.sempre.isEmpty());
  }
}

namespace {

// A question of the agent, answered through `responder` once it completes.
struct Resposta {
  bool feita = false;
  std::optional<QString> valor;
};

void perguntar(QObject *contexto, Resposta &r, const QString &texto, const QStringList &opcoes, bool outra) {
  QCoro::connect(PerguntasDaIA::instance().pedirRespostaDaPessoa(texto, opcoes, outra), contexto,
                 [&r](std::optional<QString> v) {
                   r.feita = true;
                   r.valor = v;
                 });
}

} // namespace

// The agent's question over the root view: plain text with the hidden
// characters shown, the focus on the first option, an option given back
// trimmed, and a second question shown once the first has closed.
TEST_F(JanelaDoVexora, PerguntaDaIAApareceSobreARaizUmaDeCadaVez) {
  entrarNaRaiz();
  Resposta a, b;
  perguntar(&controle, a, QStringLiteral("Apago a pasta <b>build</b>?\u202E ok"),
            {QStringLiteral("  Sim, apague  "), QStringLiteral("Não")}, false);
  perguntar(&controle, b, QStringLiteral("Qual nome?"), {}, true);
  ASSERT_EQ(PerguntasDaIA::instance().quantidade(), 2);
  ASSERT_TRUE(objeto("PerguntasDaIANaTela"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("DialogoPergunta")));
  EXPECT_EQ(objeto("textoDaPergunta")->property("text").toString(),
            QStringLiteral("Apago a pasta <b>build</b>?\\u{202E} ok"));
  EXPECT_EQ(focado(), QStringLiteral("opcao:Sim, apague"));
  EXPECT_EQ(acessivel(objeto("opcao:Sim, apague"))->text(QAccessible::Name), QStringLiteral("Sim, apague"));
  EXPECT_FALSE(tela::visivel(item("pergunta:outra")));
  // A press outside does not close it.
  QTest::mouseClick(janela, Qt::LeftButton, {}, QPoint(5, janela->height() - 5));
  assentar();
  EXPECT_TRUE(objeto("DialogoPergunta")->property("opened").toBool());
  tela::foto(janela, QStringLiteral("pergunta_claro"));
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return a.feita; }, 3000));
  EXPECT_EQ(a.valor, std::optional<QString>(QStringLiteral("Sim, apague")));
  EXPECT_FALSE(b.feita);

  // The second: only the free answer. Enter on a blank one keeps it open;
  // Shift+Enter breaks the line; Enter sends it trimmed.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QObject *t = objeto("textoDaPergunta");
    return t && t->property("text").toString() == u"Qual nome?" && tela::visivel(item("pergunta:outra"));
  }, 3000));
  tela::assentar(janela);
  EXPECT_EQ(focado(), QStringLiteral("pergunta:outra"));
  QTest::keyClick(janela, Qt::Key_Space);
  QTest::keyClick(janela, Qt::Key_Return);
  assentar();
  EXPECT_FALSE(b.feita);
  for (const char c : {'A', 'n', 'a'}) QTest::keyClick(janela, c);
  // Enter while an input method composes settles the composition, never sends.
  {
    QInputMethodEvent compondo(QStringLiteral("にほん"), {});
    QCoreApplication::sendEvent(item("pergunta:outra"), &compondo);
    QTest::keyClick(janela, Qt::Key_Return);
    assentar();
    EXPECT_FALSE(b.feita);
    QInputMethodEvent fim;
    QCoreApplication::sendEvent(item("pergunta:outra"), &fim);
  }
  QTest::keyClick(janela, Qt::Key_Return, Qt::ShiftModifier);
  for (const char c : {'M', 'a', 'r', 'i', 'a', ' '}) QTest::keyClick(janela, c);
  EXPECT_EQ(item("pergunta:outra")->property("text").toString(), QStringLiteral(" Ana\nMaria "));
  EXPECT_FALSE(b.feita);
  QTest::keyClick(janela, Qt::Key_Enter, Qt::KeypadModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return b.feita; }, 3000));
  EXPECT_EQ(b.valor, std::optional<QString>(QStringLiteral("Ana\nMaria")));
  EXPECT_EQ(PerguntasDaIA::instance().quantidade(), 0);
}

// "Deixar a IA decidir" and the time on screen both close with nothing; a
// question of a megabyte and six long options scroll inside the dialog.
TEST_F(JanelaDoVexora, PerguntaDaIASemRespostaELonga) {
  entrarNaRaiz(QStringLiteral("escuro"));
  Resposta a;
  QStringList longas;
  for (int i = 0; i < 6; ++i) longas << QString(2000, QLatin1Char('a' + i));
  perguntar(&controle, a, QStringLiteral("Qual caminho? ").repeated(75000), longas, true);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("DialogoPergunta")));
  tela::assentar(janela);
  QObject *dialogo = objeto("DialogoPergunta");
  auto *rolagem = item("rolagemDaPergunta");
  ASSERT_TRUE(rolagem);
  EXPECT_LE(dialogo->property("height").toDouble(), janela->height());
  EXPECT_LE(rolagem->width(), 540);
  EXPECT_GT(rolagem->property("contentHeight").toDouble(), rolagem->height());
  // The answers stay in view under the scrolling question.
  QQuickItem *primeira = tela::itemVisivel(janela, QStringLiteral("opcao:") + longas.first());
  ASSERT_TRUE(primeira);
  EXPECT_EQ(tela::foraDoQuadro(janela, dialogo, primeira), QString());
  EXPECT_GE(primeira->mapToScene(QPointF()).y(), rolagem->mapToScene(QPointF(0, rolagem->height())).y());
  EXPECT_EQ(tela::foraDoQuadro(janela, dialogo, item("deixarAIADecidir")), QString());
  EXPECT_NEAR(tela::folgaAMaisADireita(dialogo, item("deixarAIADecidir")), 0, 0.5);
  tela::foto(janela, QStringLiteral("pergunta_longa_escuro"));
  apertar(objeto("deixarAIADecidir"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return a.feita; }, 3000));
  EXPECT_FALSE(a.valor);

  const auto antes = PerguntasDaIA::instance().limite;
  PerguntasDaIA::instance().limite = std::chrono::milliseconds(50);
  Resposta b;
  perguntar(&controle, b, QStringLiteral("Sigo?"), {QStringLiteral("Sim")}, false);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("DialogoPergunta")));
  tela::foto(janela, QStringLiteral("pergunta_escuro"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return b.feita; }, 3000));
  EXPECT_FALSE(b.valor);
  PerguntasDaIA::instance().limite = antes;
  controle.definirAparencia(QStringLiteral("claro"), 1.0, false);
}
