// A 2,000-line markdown answer streamed at 50 pieces a second into a
// conversation of 1,000 messages, in the real chat page: frame times
// (median, p95), the UI thread's busy share and resident memory; beside the
// same window idle (redrawn at the same rate) and beside the whole text set
// at once in one plain Text (the limit). Prints the ratios. Run under a
// display (xvfb-run) with QSG_RENDER_LOOP=basic.
#include "ui/modulos_qml.h"
#include "ui/zade/servicos_do_zade.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString resposta() {
  QString t;
  int linha = 0;
  for (int secao = 0; linha < 2000; ++secao) {
    t += QStringLiteral("## Seção %1\n\n").arg(secao);
    t += QStringLiteral("Um parágrafo com **negrito**, *itálico*, `código` e um [link](https://example.com/%1).\n\n").arg(secao);
    t += QStringLiteral("- item um\n- item dois com `x`\n  1. aninhado\n  2. outro\n\n");
    t += QStringLiteral("| coluna | valor |\n|---|---:|\n");
    for (int r = 0; r < 4; ++r) t += QStringLiteral("| c%1 | %2 |\n").arg(r).arg(r * secao);
    t += QStringLiteral("\n```cpp\n");
    for (int c = 0; c < 8; ++c) t += QStringLiteral("int v%1 = f(%1); // comentário\n").arg(c);
    t += QStringLiteral("```\n\n");
    linha += 2 + 2 + 5 + 7 + 11;
  }
  return t;
}

Message mensagem(int i, const QString &papel, const QString &texto, const QString &status = QStringLiteral("completed")) {
  Message m;
  m.id = QStringLiteral("m%1").arg(i);
  m.conversationId = QStringLiteral("c1");
  m.role = papel;
  m.status = status;
  m.createdAt = 1'760'000'000'000 + i * 1000;
  m.updatedAt = m.createdAt;
  ContentPart p;
  p.texto = texto;
  m.parts = {p};
  return m;
}

struct Medida {
  double mediana = 0, p95 = 0, ocupado = 0, rssMb = 0;
  int quadros = 0;
};

double rssMb() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> campos = f.readAll().split(' ');
  return campos.size() > 1 ? campos[1].toDouble() * 4096 / (1024 * 1024) : 0;
}

// Runs `passo` every 20 ms for `vezes` times and measures the frames and
// the time the event loop was not waiting.
Medida medir(QQuickWindow *janela, int vezes, const std::function<void(int)> &passo) {
  std::vector<double> quadros;
  QElapsedTimer relogio;
  relogio.start();
  qint64 inicioDoQuadro = 0;
  auto c1 = QObject::connect(janela, &QQuickWindow::beforeFrameBegin, janela, [&] { inicioDoQuadro = relogio.nsecsElapsed(); }, Qt::DirectConnection);
  auto c2 = QObject::connect(janela, &QQuickWindow::afterFrameEnd, janela, [&] {
    quadros.push_back((relogio.nsecsElapsed() - inicioDoQuadro) / 1e6);
  }, Qt::DirectConnection);
  qint64 esperando = 0, desde = 0;
  auto *d = QAbstractEventDispatcher::instance();
  auto c3 = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [&] { desde = relogio.nsecsElapsed(); });
  auto c4 = QObject::connect(d, &QAbstractEventDispatcher::awake, [&] {
    if (desde) esperando += relogio.nsecsElapsed() - desde;
    desde = 0;
  });
  const qint64 comeco = relogio.nsecsElapsed();
  QEventLoop laco;
  int n = 0;
  QTimer t;
  t.setTimerType(Qt::PreciseTimer);
  t.setInterval(20);
  QObject::connect(&t, &QTimer::timeout, [&] {
    if (n == vezes) {
      t.stop();
      QTimer::singleShot(200, &laco, &QEventLoop::quit);
      return;
    }
    passo(n++);
  });
  t.start();
  laco.exec();
  const double total = (relogio.nsecsElapsed() - comeco) / 1e6;
  QObject::disconnect(c1);
  QObject::disconnect(c2);
  QObject::disconnect(c3);
  QObject::disconnect(c4);
  Medida m;
  m.quadros = int(quadros.size());
  if (!quadros.empty()) {
    std::sort(quadros.begin(), quadros.end());
    m.mediana = quadros[quadros.size() / 2];
    m.p95 = quadros[std::min(quadros.size() - 1, size_t(quadros.size() * 0.95))];
  }
  m.ocupado = 1.0 - (esperando / 1e6) / total;
  m.rssMb = rssMb();
  return m;
}

void imprimir(const char *nome, const Medida &m) {
  std::printf("%-28s quadros %5d  mediana %7.2f ms  p95 %7.2f ms  UI ocupada %5.1f%%  RSS %7.1f MB\n", nome, m.quadros,
              m.mediana, m.p95, m.ocupado * 100, m.rssMb);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QSG_RENDER_LOOP", "basic");
  QGuiApplication app(argc, argv);
  QList<Message> mensagens;
  for (int i = 0; i < 1000; ++i)
    mensagens << mensagem(i, i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                          i % 2 ? QStringLiteral("Resposta **%1** com uma lista:\n\n- um\n- dois\n").arg(i)
                                : QStringLiteral("Pergunta número %1?").arg(i));
  bool gerando = false;
  std::optional<QString> viva;
  GanchosDoZade &g = ServicosDoZade::instance().ganchos;
  Conversation conversa;
  conversa.id = QStringLiteral("c1");
  g.estado.conversaAtual = [&] { return std::optional<Conversation>(conversa); };
  g.estado.mensagens = [&] { return mensagens; };
  g.estado.mensagemEmStreaming = [&] { return viva; };
  g.estado.gerando = [&] { return gerando; };
  g.estado.configurado = [] { return true; };

  QQmlEngine motor;
  prepararMotorQml(motor);
  QQmlComponent c(&motor);
  c.setData("import QtQuick\nimport QtQuick.Window\nimport Vexora.Zade\n"
            "Window { width: 1280; height: 800; visible: true\n"
            "  ZadePage { id: p; objectName: \"pagina\"; anchors.fill: parent; visible: !limite.visible }\n"
            "  Flickable { anchors.fill: parent; contentHeight: limite.height; visible: limite.visible\n"
            "    Text { id: limite; objectName: \"limite\"; visible: false; width: parent.width; wrapMode: Text.Wrap; textFormat: Text.PlainText } } }",
            QUrl(QStringLiteral("qrc:/bench/Janela.qml")));
  std::unique_ptr<QQuickWindow> janela(qobject_cast<QQuickWindow *>(c.create()));
  if (!janela) {
    std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
    return 1;
  }
  QElapsedTimer espera;
  espera.start();
  while (espera.elapsed() < 1500) app.processEvents();

  const QString texto = resposta();
  const int pedacos = 500;  // ten seconds at 50 a second
  const qsizetype tamanho = (texto.size() + pedacos - 1) / pedacos;

  const Medida parada = medir(janela.get(), pedacos, [&](int) { janela->update(); });

  mensagens << mensagem(1000, QStringLiteral("user"), QStringLiteral("Escreva o documento inteiro."));
  mensagens << mensagem(1001, QStringLiteral("assistant"), QString(), QStringLiteral("streaming"));
  viva = QStringLiteral("m1001");
  gerando = true;
  ServicosDoZade::instance().notificar();
  const Medida transmitindo = medir(janela.get(), pedacos, [&](int i) {
    mensagens.last().parts.first().texto = texto.left(std::min(texto.size(), (i + 1) * tamanho));
    mensagens.last().updatedAt += 20;
    ServicosDoZade::instance().notificar();
  });

  auto *limite = janela->findChild<QQuickItem *>(QStringLiteral("limite"));
  limite->setVisible(true);
  QElapsedTimer definir;
  definir.start();
  limite->setProperty("text", texto);
  app.processEvents();
  const double msDoLimite = definir.nsecsElapsed() / 1e6;
  const Medida noLimite = medir(janela.get(), pedacos, [&](int) { janela->update(); });

  std::printf("Resposta de %lld caracteres em %d pedaços, 50 por segundo, sobre 1.000 mensagens\n",
              qint64(texto.size()), pedacos);
  imprimir("janela parada", parada);
  imprimir("transmitindo", transmitindo);
  imprimir("limite (um Text simples)", noLimite);
  std::printf("texto inteiro no Text simples: %.1f ms\n", msDoLimite);
  std::printf("razões transmitindo/parada: mediana %.2f  p95 %.2f  UI ocupada %.2f  RSS %.2f\n",
              transmitindo.mediana / std::max(0.01, parada.mediana), transmitindo.p95 / std::max(0.01, parada.p95),
              transmitindo.ocupado / std::max(0.001, parada.ocupado), transmitindo.rssMb / std::max(0.1, parada.rssMb));
  std::printf("razões transmitindo/limite: mediana %.2f  p95 %.2f  UI ocupada %.2f  RSS %.2f\n",
              transmitindo.mediana / std::max(0.01, noLimite.mediana), transmitindo.p95 / std::max(0.01, noLimite.p95),
              transmitindo.ocupado / std::max(0.001, noLimite.ocupado), transmitindo.rssMb / std::max(0.1, noLimite.rssMb));
  return 0;
}
