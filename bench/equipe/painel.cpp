// The conversation panel's first frame beside a room of 100,000 held
// messages (6 thumbnails, 4 files, 4 links and 8 people shown): its media
// gathered from the messages, its data built and the panel drawn, against a
// bare Column of the same rows. Prints the ratio.
#include "equipe/acoes_da_conversa.h"
#include "medidas_de_tela.h"
#include "ui/equipe/painel_na_tela.h"
#include "ui/modulos_qml.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>

namespace {

QList<QPair<QList<AnexoDaSala>, QString>> mensagens() {
  QList<QPair<QList<AnexoDaSala>, QString>> r;
  r.reserve(100'000);
  for (int i = 0; i < 100'000; ++i) {
    QList<AnexoDaSala> anexos;
    if (i % 10'000 == 0)
      anexos << AnexoDaSala{QString::number(i), QStringLiteral("foto%1.png").arg(i),
                            i % 20'000 == 0 ? QStringLiteral("image/png") : QStringLiteral("application/pdf"), 2048};
    QString texto = QStringLiteral("Mensagem %1 sobre o andamento do projeto, com algumas palavras a mais.").arg(i);
    if (i % 25'000 == 0) texto += QStringLiteral(" Veja https://exemplo.com/pagina/%1.").arg(i);
    r << qMakePair(anexos, texto);
  }
  return r;
}

QByteArray janela(const QByteArray &corpo) {
  return QByteArray("import QtQuick\nimport QtQuick.Controls\nimport Vexora.Comum\nimport Vexora.Equipe\n"
                    "Window { width: 400; height: 1600; visible: true\n") +
         corpo + "\n}\n";
}

// Milliseconds from creating the panel to its first frame with the people drawn.
double painelAte(QQmlEngine &motor, const QList<QPair<QList<AnexoDaSala>, QString>> &pares) {
  QElapsedTimer relogio;
  relogio.start();
  QQmlComponent c(&motor);
  QByteArray pessoas;
  for (int i = 1; i <= 8; ++i) pessoas += "{ id: \"u" + QByteArray::number(i) + "\", nome: \"Pessoa " + QByteArray::number(i) + "\" },";
  c.setData(janela("PainelDaConversa { anchors.fill: parent; comFechar: true\n sala: ({ id: \"s1\", tipo: \"grupo\", nome: "
                   "\"Dupla\", pode_gerenciar: true, pessoas: [" + pessoas + "] }) }"),
            QUrl(QStringLiteral("qrc:/bancada/Janela.qml")));
  std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow *>(c.create()));
  if (!w) {
    std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
    return 0;
  }
  // The room's own gathering, as the room screen hands it over.
  if (auto *tela = w->findChild<PainelNaTela *>()) tela->definirMidias(equipe::MidiasDaConversa::de(pares));
  double ms = 0;
  QObject::connect(w.get(), &QQuickWindow::frameSwapped, w.get(), [&] {
    if (ms == 0 && bancada::achar(w->contentItem(), QStringLiteral("painel-pessoa-u8")) &&
        bancada::achar(w->contentItem(), QStringLiteral("painel-link-3")))
      ms = relogio.nsecsElapsed() / 1e6;
  });
  w->show();
  while (ms == 0 && relogio.elapsed() < 60'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  if (ms == 0) std::fprintf(stderr, "o painel não chegou ao quadro pedido\n");
  return ms;
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QGuiApplication app(argc, argv);
  QQmlEngine motor;
  prepararMotorQml(motor);
  const auto pares = mensagens();
  painelAte(motor, pares);  // the engine's first use of these types
  const QByteArray cru =
      "Column { anchors.fill: parent\n"
      " Repeater { model: 6; delegate: Rectangle { width: 74; height: 74; color: \"#ddd\" } }\n"
      " Repeater { model: 8; delegate: Text { height: 48; text: \"Arquivo ou link \" + index } }\n"
      " Repeater { model: 8; delegate: Text { objectName: index === 7 ? \"ultima\" : \"\"; height: 48; text: \"Pessoa \" + index } } }";
  bancada::primeiroQuadro(motor, janela(cru), QStringLiteral("ultima"));
  const double painel = bancada::vezes(5, [&] { return painelAte(motor, pares); });
  const double coluna = bancada::vezes(5, [&] { return bancada::primeiroQuadro(motor, janela(cru), QStringLiteral("ultima")); });
  bancada::razao("painel da conversa ao lado de 100.000 mensagens até o primeiro quadro", painel, coluna);
  return 0;
}
