// The clipboard readers of the attachments against a real X clipboard whose
// owner is another program (xclip), as a file manager's copy or a
// screenshot tool leaves it. The parent test starts a private Xvfb and runs
// this program again on it with the xcb platform; the child does the work.
#include "motor_falso.h"
#include "support/rodar.h"
#include "ui/tela.h"
#include "ui/zade/anexos.h"
#include "ui/zade/zade_page.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

const char *const kPasta = "VEXORA_AREA_X_PASTA";

// Hands `dados` to xclip as the clipboard's `tipo`; xclip stays behind as the
// selection's owner until another program takes it or the display ends.
void copiarComXclip(const QByteArray &tipo, const QByteArray &dados) {
  QProcess x;
  x.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                    QString::fromLatin1(tipo), QStringLiteral("-i")});
  ASSERT_TRUE(x.waitForStarted(10000));
  x.write(dados);
  x.closeWriteChannel();
  ASSERT_TRUE(x.waitForFinished(30000));
  ASSERT_EQ(x.exitCode(), 0) << x.readAllStandardError().toStdString();
}

} // namespace

TEST(AreaDeTransferenciaX, Filho) {
  const QString pasta = qEnvironmentVariable(kPasta);
  if (pasta.isEmpty()) GTEST_SKIP() << "run by AreaDeTransferenciaX.OutroProgramaEODono";
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

  // Two files copied as a file manager copies them, one of them with a space
  // and one that was deleted after the copy.
  const QString a = pasta + QStringLiteral("/nota.txt"), b = pasta + QStringLiteral("/relatório final.txt");
  for (const QString &c : {a, b}) {
    QFile f(c);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("conteúdo de " + c.toUtf8());
  }
  const QString sumido = pasta + QStringLiteral("/sumido.txt");
  const QByteArray lista = QUrl::fromLocalFile(a).toEncoded() + "\r\n" + QUrl::fromLocalFile(b).toEncoded() + "\r\n" +
                           QUrl::fromLocalFile(sumido).toEncoded() + "\r\n";
  copiarComXclip("text/uri-list", lista);
  QStringList lidos;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    lidos = anexos::arquivosCopiados();
    return !lidos.isEmpty();
  }, 30000));
  EXPECT_EQ(lidos, (QStringList{a, b, sumido}));

  // Pasted: the two files are attached, the deleted one has its notice.
  anexos::Vizinhos &v = anexos::vizinhos();
  const anexos::Vizinhos antes = v;
  const QString biblioteca = pasta + QStringLiteral("/biblioteca");
  QDir().mkpath(biblioteca);
  v.pastaDosDocumentos = [biblioteca] { return biblioteca; };
  QStringList avisos;
  const anexos::ColagemDeAnexos colagem =
      rodar(anexos::anexarDaAreaDeTransferencia([&avisos](const QString &t, bool) { avisos << t; }));
  v = antes;
  EXPECT_TRUE(colagem.tinha);
  ASSERT_EQ(colagem.partes.size(), 2);
  EXPECT_EQ(colagem.partes[1].nome, QStringLiteral("relatório final.txt"));
  EXPECT_TRUE(colagem.partes[1].lido);
  ASSERT_EQ(avisos.size(), 1);
  EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("sumido.txt: "))) << avisos[0].toStdString();

  // A screenshot tool's picture: its PNG bytes as they were copied.
  QImage img(640, 360, QImage::Format_RGB32);
  img.fill(QColor(20, 120, 200));
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  ASSERT_TRUE(img.save(&buf, "PNG"));
  copiarComXclip("image/png", png);
  QByteArray imagem;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    imagem = anexos::imagemCopiada();
    return !imagem.isEmpty();
  }, 30000));
  EXPECT_TRUE(anexos::arquivosCopiados().isEmpty());
  const QImage lida = QImage::fromData(imagem);
  EXPECT_EQ(lida.size(), QSize(640, 360));

  // In the composer of the real page: Ctrl+Shift+V with the two files,
  // Ctrl+V with the picture, and text over the selection.
  MotorFalso motor;
  motor.instalar();
  v.pastaDosDocumentos = [biblioteca] { return biblioteca; };
  v.guardarImagem = [biblioteca](QByteArray bytes) -> QCoro::Task<std::pair<QString, QString>> {
    const QString c = biblioteca + QStringLiteral("/colada.png");
    QFile f(c);
    if (QImage::fromData(bytes).isNull() || !f.open(QIODevice::WriteOnly)) throw std::runtime_error("imagem inválida");
    f.write(bytes);
    co_return std::pair(c, QStringLiteral("image/png"));
  };
  QQmlEngine qml;
  prepararMotorQml(qml);
  QQmlComponent c(&qml);
  c.setData(QByteArrayLiteral("import QtQuick\nimport QtQuick.Window\nimport Vexora.Zade\n"
                              "Window { width: 1000; height: 700; ZadePage { anchors.fill: parent } }"),
            QUrl(QStringLiteral("qrc:/teste/Janela.qml")));
  std::unique_ptr<QQuickWindow> janela(qobject_cast<QQuickWindow *>(c.create()));
  ASSERT_TRUE(janela) << c.errorString().toStdString();
  janela->show();
  janela->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
  auto *pagina = tela::achar<QQuickItem>(janela.get(), QStringLiteral("ZadePage"));
  ASSERT_TRUE(pagina);
  auto *estado = pagina->property("estado").value<ZadePageState *>();
  auto *campo = tela::achar<QQuickItem>(janela.get(), QStringLiteral("campoDoCompositor"));
  ASSERT_TRUE(estado && campo);
  campo->forceActiveFocus();
  for (const char l : {'a', 'b', 'c', 'd', 'e', 'f'}) QTest::keyClick(janela.get(), l);

  copiarComXclip("text/uri-list", QUrl::fromLocalFile(a).toEncoded() + "\r\n" + QUrl::fromLocalFile(b).toEncoded());
  ASSERT_TRUE(QTest::qWaitFor([] { return anexos::arquivosCopiados().size() == 2; }, 30000));
  QTest::keyClick(janela.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado->anexosPendentes().size() == 2; }, 60000));
  EXPECT_EQ(estado->anexosPendentes()[0].nome, QStringLiteral("nota.txt"));
  EXPECT_EQ(estado->textoDoCompositor(), QStringLiteral("abcdef"));

  copiarComXclip("image/png", png);
  ASSERT_TRUE(QTest::qWaitFor([] { return !anexos::imagemCopiada().isEmpty(); }, 30000));
  QTest::keyClick(janela.get(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado->anexosPendentes().size() == 3; }, 60000));
  EXPECT_EQ(estado->anexosPendentes()[2].type, QStringLiteral("image"));

  copiarComXclip("UTF8_STRING", "olá");
  ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::clipboard()->text() == QStringLiteral("olá"); }, 30000));
  QMetaObject::invokeMethod(campo, "select", Q_ARG(int, 2), Q_ARG(int, 4));
  QTest::keyClick(janela.get(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado->textoDoCompositor() == QStringLiteral("aboláef"); }, 30000))
      << estado->textoDoCompositor().toStdString();
  EXPECT_EQ(estado->anexosPendentes().size(), 3);
  janela.reset();
  v = antes;
  ServicosDoZade::instance().ganchos = GanchosDoZade();
}

// The parent: a private Xvfb, and this program again on it.
TEST(AreaDeTransferenciaX, OutroProgramaEODono) {
  if (!qEnvironmentVariableIsEmpty(kPasta)) GTEST_SKIP();
  QTemporaryDir pasta;
  QProcessEnvironment env;
  env.insert(QString::fromLatin1(kPasta), pasta.path());
  const tela::SaidaNoX r = tela::rodarNoXvfb(QStringLiteral("AreaDeTransferenciaX.Filho"), env);
  if (!r.existe) GTEST_SKIP() << "sem xclip ou Xvfb";
  ASSERT_TRUE(r.terminou) << r.saida.toStdString();
  EXPECT_TRUE(r.passou) << r.saida.toStdString();
}
