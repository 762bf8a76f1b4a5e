// The in-app browser in the program's own window: opened from the header's
// button beside the chat page, an address typed and sent from the keyboard,
// a local page shown by the web engine, its report as the model reads it,
// the tab strip's limit and what a screen reader reads. Screenshots in both
// themes.
#include "data/base/json.h"
#include "support/rodar.h"
#include "ui/area/area_trabalho.h"
#include "ui/navegador/estado_do_navegador_painel.h"
#include "ui/navegador/sessao_de_navegador.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tela.h"
#include "ui/zade/motor_falso.h"

#include <QHttpServer>
#include <QQmlApplicationEngine>
#include <gtest/gtest.h>

namespace {

// What looks wrong on it, one of each: an image that does not load, an
// element off the left edge, text cut by its box, a small button and a
// fixed overlay over most of the screen.
constexpr char kPagina[] = R"html(<!doctype html><html><head><title>Página de teste</title></head>
<body style="margin:0;font:16px sans-serif">
<main><h1>Olá do navegador</h1>
<img src="/falta.png" alt="quebrada" width="40" height="40">
<div style="position:absolute;left:-400px;top:200px;width:200px;height:30px">fora</div>
<div style="width:80px;height:20px;overflow:hidden;white-space:nowrap">um texto longo demais para a caixa</div>
<button style="width:20px;height:20px;padding:0">x</button>
</main>
<div style="position:fixed;left:0;top:0;width:90vw;height:90vh;pointer-events:none;box-sizing:border-box;background:rgba(37,99,235,0.06);border:2px dashed rgba(37,99,235,0.6)"></div>
</body></html>)html";

// The theme name given as the parameter feeds the conversation id, the window's appearance and the
// suffix of the screenshots. The QML engine is declared after the screen controller, the fake chat
// engine and the server, so it is destroyed before the objects its pages may still use.
class TelaDoNavegador : public ::testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    tela::prepararGraficos();
    servidor.route(QStringLiteral("/pagina.html"), [] {
      return QHttpServerResponse(QByteArrayLiteral("text/html; charset=utf-8"), QByteArray(kPagina));
    });
    // Port 0 lets the system pick a free port, so parallel runs do not collide; a result of 0
    // means listening failed.
    porta = servidor.listen(QHostAddress::LocalHost, 0);
    ASSERT_GT(porta, 0);
    // The hooks are shared by the whole process, so they go back to their defaults before this
    // test sets its own answer for the gate.
    ganchosDoNavegador() = GanchosDoNavegador();
    ganchosDoNavegador().permissao = [] { return QStringLiteral("permitir"); };

    // One id per theme keeps the second run from finding the tabs of the first in the shared
    // session registry; TearDown discards the session by this same id.
    motor.conversa.id = QStringLiteral("conversa-") + QString::fromLatin1(GetParam());
    motor.instalar();
    AreaTrabalho &a = AreaTrabalho::instance();
    a.ganchos = GanchosDaAreaTrabalho();
    a.ganchos.estado.idDaConversaAtual = [this] { return std::optional<QString>(motor.conversa.id); };
    a.ganchos.estado.codigoAtual = [] { return false; };
    a.ganchos.estado.modoQbAtual = [] { return false; };
    a.ganchos.paineis.navegador = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Navegador/NavegadorPainel.qml")); };
    // Comes after the hooks are replaced, so whatever it asks of them is answered for this test's
    // conversation.
    a.conversaPodeTerMudado();
    ControleDaTela::instalar(&controle);
    prepararMotorQml(qml);
    // Connected before the load, so warnings raised while Main.qml is built are kept too. They
    // explain a failed load below, and TearDown fails the test if there are any.
    QObject::connect(&qml, &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Raiz/Main.qml")));
    ASSERT_FALSE(qml.rootObjects().isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    janela = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
    janela->resize(1400, 900);
    janela->show();
    janela->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    controle.definirVersao(QStringLiteral("0.1.0"));
    controle.definirAparencia(QString::fromLatin1(GetParam()), 1.0, true);
    controle.definirFase(QStringLiteral("raiz"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("painel-navegador")); }, 5000));
    tela::assentar(janela);
  }
  void TearDown() override {
    AreaTrabalho &a = AreaTrabalho::instance();
    if (a.painelAberto()) a.abrirPainelEm(a.painelAtual());
    tela::assentar(janela);
    // Checked after the window settles, so warnings raised while the panel changes also count.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    Navegadores::instance().descartar(motor.conversa.id);
    ControleDaTela::instalar(nullptr);
    qml.clearComponentCache();
    ganchosDoNavegador() = GanchosDoNavegador();
  }
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  // A missing item or one without an accessible interface gives an empty name, so the comparison
  // fails with a readable message instead of a crash.
  QString nomeAcessivel(const QString &nome) const {
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(item(nome));
    return i ? i->text(QAccessible::Name) : QString();
  }
  // Null while the panel is not on the screen, which lets a wait call it again and again until the
  // panel appears.
  EstadoDoNavegadorPainel *estado() const {
    auto *p = item(QStringLiteral("NavegadorPainel"));
    return p ? p->property("estado").value<EstadoDoNavegadorPainel *>() : nullptr;
  }
  void foto(const char *nome) { tela::foto(janela, QString::fromLatin1(nome) + u'-' + QString::fromLatin1(GetParam())); }

  QHttpServer servidor;
  quint16 porta = 0;
  MotorFalso motor;
  ControleDaTela controle{false};
  QQmlApplicationEngine qml;
  QQuickWindow *janela = nullptr;
  QStringList avisos;
};

} // namespace

// One long run over a single panel: start page, typed address, report, then tabs. The later steps
// depend on the page loaded by the earlier ones, so their order matters.
TEST_P(TelaDoNavegador, PaginaLocalPeloTecladoERelatorioDoQueParecerErrado) {
  ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("painel-navegador"))));
  // A real web engine is starting here, hence the long limit. The null check comes first because
  // the panel may not exist yet; leaving "preparando" can also mean an error, which the next check
  // tells apart.
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado() && estado()->corpo() != u"preparando"; }, 30000));
  EstadoDoNavegadorPainel *vm = estado();
  ASSERT_EQ(vm->corpo(), QStringLiteral("inicio")) << vm->aba()->erroTexto().toStdString();
  ASSERT_TRUE(item(QStringLiteral("InicioDoNavegador")));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("enderecoDoNavegador")), QStringLiteral("Pesquise ou digite uma URL"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("aba-0")), QStringLiteral("Nova aba"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("novaAba")), QStringLiteral("Nova aba"));
  foto("navegador_inicio");

  // The address from the keyboard alone.
  QQuickItem *campo = item(QStringLiteral("enderecoDoNavegador"));
  ASSERT_TRUE(campo);
  campo->forceActiveFocus();
  const QString endereco = QStringLiteral("http://127.0.0.1:") + QString::number(porta) + QStringLiteral("/pagina.html");
  // Real key presses go to whatever holds the focus, so the field must have it first. The address
  // is plain ASCII, so converting each character to Latin-1 loses nothing.
  for (const QChar c : endereco) QTest::keyClick(janela, c.toLatin1());
  QTest::keyClick(janela, Qt::Key_Return);
  // The title can arrive while the page is still loading, so both conditions are needed before the
  // page is measured.
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm->aba()->titulo() == u"Página de teste" && !vm->aba()->carregando(); }, 30000))
      << vm->aba()->titulo().toStdString();
  EXPECT_EQ(vm->corpo(), QStringLiteral("pagina"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("aba-0")), QStringLiteral("Página de teste"));
  ASSERT_TRUE(vm->vista() && tela::visivel(vm->vista()));
  tela::assentar(janela);
  // The page fills the panel's body.
  QQuickItem *corpo = item(QStringLiteral("corpoDoNavegador"));
  ASSERT_TRUE(corpo);
  // Both corners are mapped to the scene because the two items may have different parents, and
  // local positions would not compare.
  EXPECT_EQ(QRectF(vm->vista()->mapToScene({0, 0}), vm->vista()->size()), QRectF(corpo->mapToScene({0, 0}), corpo->size()));
  EXPECT_GT(corpo->height(), 400);
  foto("navegador_pagina");

  // What the model reads of the open tab.
  SessaoDeNavegador *s = Navegadores::instance().existente(motor.conversa.id);
  ASSERT_TRUE(s);
  const std::optional<QString> relatorio = rodar(s->conteudoDaAbaAtiva());
  ASSERT_TRUE(relatorio);
  const std::optional<Json> j = json::ler(*relatorio);
  ASSERT_TRUE(j && j->is_object()) << relatorio->toStdString();
  EXPECT_EQ((*j)["title"], "Página de teste");
  EXPECT_EQ((*j)["url"], endereco.toStdString());
  EXPECT_NE((*j).value("text", "").find("Olá do navegador"), std::string::npos) << j->dump();
  // Each flaw planted in the page must be counted exactly once. The off-screen box, for example,
  // starts at -400 and is 200 wide, so it ends at -200, and the overlay covers 0.9 × 0.9 = 81% of
  // the viewport.
  const Json &c = (*j)["visual"]["contagens"];
  EXPECT_EQ(c["imagensQuebradas"], 1) << c.dump();
  EXPECT_EQ(c["elementosForaDaTela"], 1) << c.dump();
  EXPECT_EQ(c["textosCortados"], 1) << c.dump();
  EXPECT_EQ(c["alvosPequenos"], 1) << c.dump();
  EXPECT_EQ(c["overlaysGrandes"], 1) << c.dump();
  EXPECT_EQ((*j)["visual"]["regioes"].size(), 1u);

  // Tabs: a new one from its button shows the start page; the ninth is
  // refused with a bar; closing from the keyboard goes back to the page.
  ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("novaAba"))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm->corpo() == u"inicio"; }, 30000));
  // Two tabs exist already, the page's and the one from the button, so counting from 2 adds six
  // and reaches the limit of eight.
  for (int i = 2; i < SessaoDeNavegador::kMaximoDeAbas; ++i) ASSERT_TRUE(vm->novaAba());
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm->corpo() == u"inicio"; }, 30000));
  QQuickItem *nova = item(QStringLiteral("novaAba"));
  nova->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Return);
  tela::assentar(janela);
  EXPECT_EQ(s->quantidade(), SessaoDeNavegador::kMaximoDeAbas);
  // More than one bar may be in the window, so one with the right sentence is enough. The number 8
  // is written in the text and must follow the constant if that changes.
  bool barra = false;
  for (QQuickItem *b : janela->findChildren<QQuickItem *>(QStringLiteral("textoDaBarra")))
    barra = barra || b->property("text").toString() == u"Limite de 8 abas neste navegador.";
  EXPECT_TRUE(barra);
  foto("navegador_abas");
  // Closes from the highest index down, so index 0, the tab with the local page, is the one left.
  // The focus is set again each round because the button just pressed goes away with its tab. A
  // key press that closed nothing would keep this loop going.
  while (s->quantidade() > 1) {
    item(QStringLiteral("fechar-aba-") + QString::number(s->quantidade() - 1))->forceActiveFocus();
    QTest::keyClick(janela, Qt::Key_Return);
    tela::assentar(janela);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm->corpo() == u"pagina"; }, 5000));
  EXPECT_TRUE(tela::visivel(vm->vista()));
}

// Runs the test once per theme; the strings go straight to the controller as theme names.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDoNavegador, ::testing::Values("claro", "escuro"));
