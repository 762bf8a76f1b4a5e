// A 2,000-line markdown answer streamed at 50 pieces a second into a
// conversation of 1,000 messages, in the real chat page: frame times
// (median, p95), the UI thread's busy share and resident memory; beside the
// same window idle (redrawn at the same rate) and beside the whole text set
// at once in one plain Text (the limit). Prints the ratios, of the medians
// with --benchmark_repetitions=N. Run under a display (xvfb-run) with
// QSG_RENDER_LOOP=basic.
//
// Each of the three runs is a process of its own, so that one run's memory
// is not counted in the next. A frame is timed from the window's update
// request to the end of the frame: polishing (where text is laid out) is
// part of it.
#include "bench/zade/fluxo_na_tela.h"
#include "core/shell/memoria_do_processo.h"
#include "ui/modulos_qml.h"
#include "ui/zade/servicos_do_zade.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using namespace fluxo;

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

// `repeticoes` runs of each phase, interleaved so that a change in the
// machine's load touches all three alike; the medians are compared.
int comparar(int repeticoes) {
  std::vector<Medida> paradas, transmitindos, limites;
  std::vector<double> msDosLimites;
  for (int i = 0; i < repeticoes; ++i) {
    std::vector<double> doLimite;
    const auto parada = rodarFase("parada");
    const auto transmitindo = rodarFase("transmitindo");
    const auto noLimite = rodarFase("limite", &doLimite);
    if (!parada || !transmitindo || !noLimite) {
      std::fprintf(stderr, "uma das medidas falhou\n");
      return 1;
    }
    paradas.push_back(*parada);
    transmitindos.push_back(*transmitindo);
    limites.push_back(*noLimite);
    msDosLimites.push_back(doLimite.empty() ? 0 : doLimite.front());
  }
  const auto parada = std::optional<Medida>(medianaDe(paradas));
  const auto transmitindo = std::optional<Medida>(medianaDe(transmitindos));
  const auto noLimite = std::optional<Medida>(medianaDe(limites));
  const double msDoLimite = mediana(msDosLimites);
  std::printf("Resposta de %lld caracteres em 500 pedaços, 50 por segundo, sobre 1.000 mensagens%s\n",
              qint64(resposta().size()),
              repeticoes > 1 ? qPrintable(QStringLiteral(" (medianas de %1 rodadas)").arg(repeticoes)) : "");
  imprimir("janela parada", *parada);
  imprimir("transmitindo", *transmitindo);
  imprimir("limite (um Text simples)", *noLimite);
  std::printf("texto inteiro no Text simples: %.1f ms\n", msDoLimite);
  std::printf("memória a mais transmitindo que parada: RSS %.1f MB, anônima %.1f MB\n",
              transmitindo->rssMb - parada->rssMb, transmitindo->anonimaMb - parada->anonimaMb);
  razoes("transmitindo/parada", *transmitindo, *parada);
  razoes("transmitindo/limite", *transmitindo, *noLimite);
  return 0;
}

} // namespace

using fluxo::Medida;
using fluxo::medir;

int main(int argc, char **argv) {
  qputenv("QSG_RENDER_LOOP", "basic");
  // The program's own allocator settings, made at its start; the limit's
  // bare window keeps the library's.
  bool limite = false;
  for (int i = 1; i + 1 < argc; ++i)
    limite = limite || (qstrcmp(argv[i], "--fase") == 0 && qstrcmp(argv[i + 1], "limite") == 0);
  if (!limite) ajustarMemoriaDoProcesso();
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int f = int(args.indexOf(QStringLiteral("--fase")));
  if (f < 0 || f + 1 >= args.size()) {
    // The same flag as the other benchmarks' (Google Benchmark's).
    int repeticoes = 1;
    for (const QString &a : args)
      if (a.startsWith(QStringLiteral("--benchmark_repetitions=")))
        repeticoes = std::max(1, a.section(u'=', 1).toInt());
    return comparar(repeticoes);
  }
  const QString fase = args.at(f + 1);

  QList<Message> mensagens;
  for (int i = 0; i < 1000; ++i)
    mensagens << fluxo::mensagem(i, i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                          i % 2 ? QStringLiteral("Resposta **%1** com uma lista:\n\n- um\n- dois\n").arg(i)
                                : QStringLiteral("Pergunta número %1?").arg(i));
  bool gerando = false;
  std::optional<QString> viva;
  GanchosDoZade &g = ServicosDoZade::instance().ganchos;
  Conversation conversa;
  conversa.id = QStringLiteral("c1");
  const bool limiteSo = fase == u"limite";
  if (!limiteSo) {
    g.estado.conversaAtual = [&] { return std::optional<Conversation>(conversa); };
    g.estado.mensagens = [&] { return mensagens; };
    g.estado.mensagemEmStreaming = [&] { return viva; };
    g.estado.gerando = [&] { return gerando; };
    g.estado.configurado = [] { return true; };
  }

  QQmlEngine motor;
  prepararMotorQml(motor);
  QQmlComponent c(&motor);
  // The limit's window holds only the plain Text, so that its memory is the
  // text's alone.
  c.setData(limiteSo ? QByteArray("import QtQuick\nimport QtQuick.Window\n"
                                  "Window { width: 1280; height: 800; visible: true\n"
                                  "  Flickable { anchors.fill: parent; contentHeight: limite.height\n"
                                  "    Text { id: limite; objectName: \"limite\"; width: parent.width; wrapMode: Text.Wrap; "
                                  "textFormat: Text.PlainText } } }")
                     : QByteArray("import QtQuick\nimport QtQuick.Window\nimport Vexora.Zade\n"
                                  "Window { width: 1280; height: 800; visible: true\n"
                                  "  ZadePage { anchors.fill: parent } }"),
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
  Medida m;
  double msDoLimite = 0;
  if (fase == u"parada") {
    m = medir(janela.get(), pedacos, [&](int) { janela->update(); });
  } else if (fase == u"transmitindo") {
    mensagens << fluxo::mensagem(1000, QStringLiteral("user"), QStringLiteral("Escreva o documento inteiro."));
    mensagens << fluxo::mensagem(1001, QStringLiteral("assistant"), QString(), QStringLiteral("streaming"));
    viva = QStringLiteral("m1001");
    gerando = true;
    ServicosDoZade::instance().notificar();
    m = medir(janela.get(), pedacos, [&](int i) {
      mensagens.last().parts.first().texto = texto.left(std::min(texto.size(), (i + 1) * tamanho));
      mensagens.last().updatedAt += 20;
      ServicosDoZade::instance().notificar();
    });
  } else {
    auto *limite = janela->findChild<QQuickItem *>(QStringLiteral("limite"));
    QElapsedTimer definir;
    definir.start();
    limite->setProperty("text", texto);
    limite->polish();
    app.processEvents();
    msDoLimite = definir.nsecsElapsed() / 1e6;
    m = medir(janela.get(), pedacos, [&](int) { janela->update(); });
  }
  fluxo::relatar(m, {msDoLimite});
  return 0;
}
