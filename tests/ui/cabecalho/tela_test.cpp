/*
 * Shows the conversation header and its menu in a real QML window, once per theme, and works them
 * by object name with clicks and keys. The QML creates the menu's model itself, so the hooks go
 * into the shared ServicosDoCabecalho instance, which the fixture saves and restores around each
 * test. A test calls carregar() first, then acts, checks and takes pictures. QML warnings gathered
 * on the way fail the test in TearDown.
 */
#include "data/banco/db.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "ui/tela.h"
#include "ui/zade/cabecalho/menu_da_conversa.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>

namespace {

// The header with its menu button as the chat page hosts it, in a window
// of the real QML modules, over a real database.
class TelaDoCabecalho : public ComPastas, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    db = std::make_unique<Db>(suporte());
    Conversation c;
    c.id = QStringLiteral("c1");
    c.title = QStringLiteral("Orçamento do telhado e da calha");
    c.projeto = QStringLiteral("Obra da casa");
    c.createdAt = c.updatedAt = 1'780'000'000'000;
    rodar(db->upsertConversation(c));
    GanchosDoMenuDaConversa &g = ServicosDoCabecalho::instance().ganchos;
    // The shared hooks are copied before being cleared. Starting from empty ones means that only
    // what is set below exists, which is why the menu has no "lado" entry here.
    anteriores = g;
    g = {};
    g.banco.conversa = [this](QString id) { return db->getConversation(id); };
    g.banco.mensagens = [this](QString id) { return db->listMessages(id); };
    // This holds a copy of the conversation taken at setup. A rename changes only the database, so
    // tests must look for the new title there.
    g.estado.naMemoria = [c](QString id) { return id == c.id ? std::optional<Conversation>(c) : std::nullopt; };
    // Reads the stored conversation and writes it back with only the title changed, so its project
    // and times survive.
    g.estado.renomear = [this](QString id, QString t) -> QCoro::Task<bool> {
      auto c = co_await db->getConversation(id);
      c->title = t;
      co_await db->upsertConversation(*c);
      co_return true;
    };
    g.estado.fixar = [](QString, bool) -> QCoro::Task<bool> { co_return true; };
    g.estado.copiar = [](QString) {};
    g.janelas.abrir = [](QString) { return ResultadoJanelaFlutuante::abriu; };
  }
  // The window goes before the engine that runs its QML. The old hooks return before the database
  // closes, so the shared instance is not left with hooks over a closed one.
  void TearDown() override {
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    janela.reset();
    motor.reset();
    ServicosDoCabecalho::instance().ganchos = anteriores;
    rodar(db->fechar());
    db.reset();
    ComPastas::TearDown();
  }
  // Wraps the given QML in a window and waits until it is exposed and settled. The text must be
  // valid inside a Window body, since the closing brace is added here.
  void carregar(bool escuro, const QByteArray &cabecalho) {
    motor = std::make_unique<QQmlEngine>();
    prepararMotorQml(*motor);
    // Connected before the component is created, so warnings raised while it loads are gathered
    // too.
    QObject::connect(motor.get(), &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    QQmlComponent c(motor.get());
    c.setData("import QtQuick\nimport QtQuick.Window\nimport Vexora.Comum\nimport Vexora.Zade\n"
              "Window { required property bool escuro\ncolor: Tema.fundo\n"
              "Component.onCompleted: Tema.escuro = escuro\n" +
                  cabecalho + "\n}",
              QUrl(QStringLiteral("qrc:/teste/Cabecalho.qml")));
    ASSERT_FALSE(c.isError()) << c.errorString().toStdString();
    // The theme is a required property and so has to be given at creation. The cast yields null if
    // creation fails or the root is not a window, which the next check catches.
    janela.reset(qobject_cast<QQuickWindow *>(c.createWithInitialProperties({{QStringLiteral("escuro"), escuro}})));
    ASSERT_TRUE(janela);
    janela->resize(720, 560);
    janela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    assentar();
  }
  void assentar() { tela::assentar(janela.get()); }
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela.get(), nome); }
  void clicar(const QString &nome) { ASSERT_TRUE(tela::clicar(janela.get(), item(nome))) << nome.toStdString(); }
  bool aberto(const QString &nome) { return tela::aberto(janela.get(), nome); }
  // The theme is part of the picture's name, so the light and dark runs do not overwrite each
  // other.
  void foto(const QString &nome, bool escuro) {
    tela::foto(janela.get(), nome + (escuro ? QStringLiteral("_escuro") : QStringLiteral("_claro")));
  }

  std::unique_ptr<Db> db;
  GanchosDoMenuDaConversa anteriores;
  std::unique_ptr<QQmlEngine> motor;
  std::unique_ptr<QQuickWindow> janela;
  QStringList avisos;
};

// The header takes temProjeto from the menu's own model, so the project stored in SetUp reaches
// the icon through the hooks and not through a literal here.
const QByteArray kCabecalho =
    "ConversationHeader { width: parent.width; titulo: \"Orçamento do telhado e da calha\"\n"
    "  temProjeto: menu.modelo.temProjeto; codigo: true\n"
    "  MenuDaConversa { id: menu; conversaId: \"c1\"; naoLidas: 3; comAvisos: true; comCompartilhar: true } }";

} // namespace

TEST_P(TelaDoCabecalho, MenuAbreJuntoAoBotaoERenomeiaPeloDialogo) {
  const bool escuro = GetParam();
  carregar(escuro, kCabecalho);
  ASSERT_TRUE(item(QStringLiteral("ConversationHeader")));
  // The folder is expected although codigo is also true, so having a project decides the icon.
  EXPECT_EQ(item(QStringLiteral("iconeDoCabecalho"))->property("nome").toString(), QStringLiteral("pasta"));
  EXPECT_TRUE(item(QStringLiteral("menu-conversa-nao-lido")));
  QQuickItem *botao = item(QStringLiteral("menu-conversa-c1"));
  ASSERT_TRUE(botao);
  // Screen readers must hear the unread count as well, so the accessible name is checked and not
  // just the visible dot.
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(botao);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Mais opções da conversa · Meus avisos (3)"));
  foto(QStringLiteral("cabecalho"), escuro);

  clicar(QStringLiteral("menu-conversa-c1"));
  ASSERT_TRUE(aberto(QStringLiteral("dropdownDaConversa")));
  for (const char *v : {"nome", "pin", "share", "copiar", "janela", "avisos"})
    EXPECT_TRUE(item(QStringLiteral("menu-conversa-item-") + QString::fromLatin1(v))) << v;
  EXPECT_FALSE(item(QStringLiteral("menu-conversa-item-lado")));  // no workspace mosaic here
  // 268 px wide under the button, kept 8 px inside the window's right edge.
  QQuickItem *dropdown = item(QStringLiteral("menu-conversa-item-nome"))->window()->contentItem();
  (void)dropdown;
  // The popup is handled as a plain object, so its geometry is read by property name. In a window
  // 720 wide the right edge may reach 712, which puts x at 444 or less.
  QObject *popup = tela::achar(janela.get(), QStringLiteral("dropdownDaConversa"));
  EXPECT_EQ(popup->property("width").toDouble(), 268);
  EXPECT_LE(popup->property("x").toDouble() + 268, janela->width() - 8);
  EXPECT_GE(popup->property("y").toDouble(), botao->mapToScene(QPointF(0, botao->height())).y());
  QTest::qWait(200);  // the 140 ms entrance, for the picture
  foto(QStringLiteral("menu_da_conversa"), escuro);

  clicar(QStringLiteral("menu-conversa-item-nome"));
  ASSERT_TRUE(aberto(QStringLiteral("dialogoRenomearConversa")));
  QQuickItem *campo = item(QStringLiteral("campoRenomearConversa"));
  ASSERT_TRUE(campo);
  EXPECT_EQ(campo->property("text").toString(), QStringLiteral("Orçamento do telhado e da calha"));
  EXPECT_TRUE(campo->hasActiveFocus());
  campo->setProperty("text", QStringLiteral("Telhado novo"));
  // The key goes to the window and reaches the field only because it has focus, as checked above.
  QTest::keyClick(janela.get(), Qt::Key_Return);
  // The rename finishes asynchronously, so the database is read again on each try, for up to three
  // seconds.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return rodar(db->getConversation(QStringLiteral("c1")))->title == QLatin1String("Telhado novo"); }, 3000));
}

TEST_P(TelaDoCabecalho, TintaDoModoQbVenceADoCodigo) {
  const bool escuro = GetParam();
  // Both flags are on, because only then does the colour show which one wins.
  carregar(escuro, "ConversationHeader { objectName: \"comQb\"; width: parent.width; titulo: \"Suporte\"; qb: true; codigo: true }");
  const QColor cor = item(QStringLiteral("comQb"))->property("color").value<QColor>();
  // Comparing channels instead of an exact colour lets the same check hold in both themes.
  EXPECT_GT(cor.green(), cor.blue());  // green over the bar, not slate blue
  foto(QStringLiteral("cabecalho_qb"), escuro);
}

// Runs each test twice, with false named "claro" and true named "escuro" in the test's name.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDoCabecalho, ::testing::Values(false, true),
                         [](const auto &i) { return i.param ? std::string("escuro") : std::string("claro"); });
