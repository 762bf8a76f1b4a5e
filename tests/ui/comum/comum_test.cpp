/*
 * Checks that a page loader swaps a page that cannot be built for a readable error view, and
 * recovers once given a good page. The test writes one broken and one valid QML file to a
 * temporary folder, opens a window whose loader points at the broken one, inspects the error text,
 * then changes the window's pagina property to reach the valid one.
 */
#include "ui/tela.h"

#include <QFile>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Relative addresses in the QML resolve against base, which need not exist as a file. Failures are
// recorded without stopping, so the caller must still check for null.
std::unique_ptr<QQuickWindow> janelaCom(QQmlEngine &motor, const QByteArray &qml, const QUrl &base) {
  QQmlComponent c(&motor);
  c.setData(qml, base);
  if (c.status() != QQmlComponent::Ready) {
    ADD_FAILURE() << c.errorString().toStdString();
    return nullptr;
  }
  std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow *>(c.create()));
  if (w) {
    w->resize(640, 360);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get())) ADD_FAILURE() << "janela não apareceu";
  }
  return w;
}

} // namespace

// A page that fails to build (here, a fractional pixel size, the fault that
// once left the broken-start screen blank) is replaced by the in-screen
// error view, which shows why and can be read and copied.
TEST(CarregadorSeguro, PaginaQueNaoCompilaViraOErroNaTelaComOMotivo) {
  tela::prepararGraficos();
  QTemporaryDir pasta;
  QFile quebrada(pasta.filePath(QStringLiteral("Quebrada.qml")));
  ASSERT_TRUE(quebrada.open(QIODevice::WriteOnly));
  quebrada.write("import QtQuick\nText { text: \"oi\"; font.pixelSize: 12.5 }\n");
  quebrada.close();
  QFile boa(pasta.filePath(QStringLiteral("Boa.qml")));
  ASSERT_TRUE(boa.open(QIODevice::WriteOnly));
  boa.write("import QtQuick\nRectangle { objectName: \"Boa\"; color: \"green\" }\n");
  boa.close();

  // Declared before the window so that it is destroyed after it; the window's objects need their
  // engine while they live.
  QQmlEngine motor;
  prepararMotorQml(motor);
  auto w = janelaCom(motor,
                     "import QtQuick\nimport Vexora.Comum\n"
                     "Window { property url pagina: Qt.resolvedUrl(\"Quebrada.qml\")\n"
                     "  CarregadorSeguro { objectName: \"carregador\"; anchors.fill: parent; source: pagina } }\n",
                     QUrl::fromLocalFile(pasta.filePath(QStringLiteral("janela.qml"))));
  ASSERT_TRUE(w);
  auto *carregador = tela::achar<QQuickItem>(w.get(), QStringLiteral("carregador"));
  ASSERT_TRUE(carregador);
  auto *pagina = carregador->property("item").value<QQuickItem *>();
  ASSERT_TRUE(pagina);
  EXPECT_EQ(pagina->objectName(), QStringLiteral("ErroNaTela"));
  auto *texto = tela::achar<QQuickItem>(pagina, QStringLiteral("erroNaTela"));
  ASSERT_TRUE(texto);
  const QString erro = texto->property("text").toString();
  EXPECT_TRUE(erro.contains(QStringLiteral("Quebrada.qml"))) << erro.toStdString();
  // The message must give the cause as well as the file: pixelSize takes an int, and 12.5 is not
  // one.
  EXPECT_TRUE(erro.contains(QStringLiteral("int"))) << erro.toStdString();
  EXPECT_EQ(QAccessible::queryAccessibleInterface(texto)->text(QAccessible::Name), erro);
  tela::foto(w.get(), QStringLiteral("erro_na_tela"));

  // The next page that builds replaces the error view.
  w->setProperty("pagina", QUrl::fromLocalFile(pasta.filePath(QStringLiteral("Boa.qml"))));
  QCoreApplication::processEvents();
  pagina = carregador->property("item").value<QQuickItem *>();
  ASSERT_TRUE(pagina);
  EXPECT_EQ(pagina->objectName(), QStringLiteral("Boa"));
}
