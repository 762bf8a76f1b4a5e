// The usage sheet open while a 2,000-piece answer streams into a
// conversation of 1,000 messages, in the real chat page over a real state:
// how often the sheet rebuilds (at most once per 180 ms), the UI thread's
// time per notification and the frame times, beside the same stream with the
// sheet closed. Prints the ratios, of the medians with
// --benchmark_repetitions=N. Run under a display (xvfb-run) with
// QSG_RENDER_LOOP=basic; each run is a process of its own.
#include "bench/zade/fluxo_na_tela.h"
#include "core/conversa/app_state.h"
#include "data/preferencias/cofre_seguro.h"
#include "ui/modulos_qml.h"
#include "ui/zade/folha_de_uso.h"
#include "ui/zade/servicos_do_zade.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// At the 50 pieces a second of `fluxo::medir`, the stream lasts about 40 seconds.
constexpr int kPedacos = 2000;

// The object named `nome` anywhere under `o`: popups live beside the items.
QObject *achar(QObject *o, const QString &nome) {
  // Null is accepted, so callers can pass the result of a lookup unchecked.
  if (!o) return nullptr;
  if (o->objectName() == nome) return o;
  for (QObject *c : o->children())
    if (QObject *a = achar(c, nome)) return a;
  // Ownership and visual nesting are separate trees in Qt Quick: an item can sit visually under a
  // parent that doesn't own it. Both are searched, depth first, and the first match wins.
  if (auto *i = qobject_cast<QQuickItem *>(o))
    for (QQuickItem *c : i->childItems())
      if (QObject *a = achar(c, nome)) return a;
  return nullptr;
}

// Returns when `pronto` holds or the time runs out, without saying which, so a caller that needs
// the condition must test it again. With no `pronto` it waits the whole time while still handling
// events.
void esperar(QGuiApplication &app, int ms, const std::function<bool()> &pronto = {}) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms && !(pronto && pronto())) app.processEvents(QEventLoop::AllEvents, 5);
}

// One phase: "fechada" or "aberta". Reports the frames, then the UI thread's
// milliseconds per notification and the sheet's rebuilds per second.
int fase(QGuiApplication &app, bool aberta) {
  // Declared first so that it is destroyed last: the directory is removed only after the state,
  // database and store that use it are gone.
  QTemporaryDir pasta;
  Store store(pasta.path(), std::make_shared<CofreEmMemoria>());
  Db db(pasta.path());
  AppState estado(store, db);
  ProviderProfile p;
  p.id = QStringLiteral("p1");
  p.name = QStringLiteral("Com chave");
  p.baseUrl = QStringLiteral("http://127.0.0.1:9/v1");
  p.models = {QStringLiteral("modelo")};
  p.model = p.models.first();
  estado.providers = {p};
  Conversation c;
  c.id = QStringLiteral("c1");
  c.providerId = p.id;
  c.model = p.model;
  estado.current = c;
  estado.conversations = {c};
  for (int i = 0; i < 1000; ++i)
    estado.messages << fluxo::mensagem(i, i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                i % 2 ? QStringLiteral("Resposta **%1** com uma lista:\n\n- um\n- dois\n").arg(i)
                                      : QStringLiteral("Pergunta número %1?").arg(i));
  // The hooks below capture `gerando` and `viva` by reference. Changing them later is enough to
  // switch the page to streaming at the next notification.
  bool gerando = false;
  std::optional<QString> viva;
  GanchosDoZade &g = ServicosDoZade::instance().ganchos;
  g.folhas.estado = [&] { return &estado; };
  g.estado.conversaAtual = [&] { return estado.current; };
  g.estado.mensagens = [&] { return estado.messages; };
  g.estado.mensagemEmStreaming = [&] { return viva; };
  g.estado.gerando = [&] { return gerando; };
  g.estado.configurado = [] { return true; };

  QQmlEngine motor;
  prepararMotorQml(motor);
  QQmlComponent componente(&motor);
  componente.setData(QByteArray("import QtQuick\nimport QtQuick.Window\nimport Vexora.Zade\n"
                                "Window { width: 1280; height: 800; visible: true\n"
                                "  ZadePage { anchors.fill: parent } }"),
                     QUrl(QStringLiteral("qrc:/bench/Janela.qml")));
  std::unique_ptr<QQuickWindow> janela(qobject_cast<QQuickWindow *>(componente.create()));
  if (!janela) {
    std::fprintf(stderr, "%s\n", qPrintable(componente.errorString()));
    return 1;
  }
  // Lets the page load and settle, so that startup doesn't count as streaming.
  esperar(app, 1500);
  QObject *folha = nullptr;
  if (aberta) {
    QObject *medidor = achar(janela->contentItem(), QStringLiteral("medidor-da-conversa"));
    // Invoking the signal by name emits it as a real click would, so the sheet opens by the page's
    // own path.
    if (!medidor || !QMetaObject::invokeMethod(medidor, "clicked")) {
      std::fprintf(stderr, "sem o medidor da conversa\n");
      return 1;
    }
    // The lookup is repeated on each pass, since the sheet may not exist until the click is
    // handled. It starts at the window rather than its content item in order to reach popups.
    esperar(app, 5000, [&] {
      folha = achar(janela.get(), QStringLiteral("folhaDeUso"));
      return folha && folha->property("opened").toBool();
    });
    if (!folha || !folha->property("opened").toBool()) {
      std::fprintf(stderr, "a folha de uso não abriu\n");
      return 1;
    }
    esperar(app, 500);
  }
  // Without a sheet this gives 0, so the closed phase reports no rebuilds instead of failing.
  const auto reconstrucoes = [&] {
    auto *vm = folha ? qobject_cast<EstadoDaFolhaDeUso *>(folha->property("vm").value<QObject *>()) : nullptr;
    return vm ? vm->reconstrucoes() : 0;
  };

  QString texto;
  for (int i = 0; texto.size() < kPedacos * 18; ++i)
    texto += QStringLiteral("Parágrafo %1 da resposta, com **ênfase** e `código`.\n\n").arg(i);
  // Rounded up, so that the pieces together cover the whole text: 36,010 characters give 19 per
  // piece, and 2,000 of those reach 38,000. The min in the step below cuts the excess.
  const qsizetype tamanho = (texto.size() + kPedacos - 1) / kPedacos;
  estado.messages << fluxo::mensagem(1000, QStringLiteral("user"), QStringLiteral("Escreva o documento inteiro."));
  estado.messages << fluxo::mensagem(1001, QStringLiteral("assistant"), QString(), QStringLiteral("streaming"));
  // Must equal the id `fluxo::mensagem` builds for index 1001, the empty answer that was just
  // appended.
  viva = QStringLiteral("m1001");
  gerando = true;
  ServicosDoZade::instance().notificar();
  // Taken after the sheet is open, so that the rebuilds made while opening it are subtracted.
  const int antes = reconstrucoes();
  QElapsedTimer relogio;
  relogio.start();
  int avisos = 0;
  // Each step sets the whole prefix up to piece i, not just one piece. When `medir` skips indexes
  // after a late tick, say from 0 to 3, the text still holds all four pieces. `avisos` therefore
  // counts the notifications made, which can be fewer than the pieces.
  const fluxo::Medida m = fluxo::medir(janela.get(), kPedacos, [&](int i) {
    estado.messages.last().parts.first().texto = texto.left(std::min(texto.size(), (i + 1) * tamanho));
    estado.messages.last().updatedAt += 20;
    ServicosDoZade::instance().notificar();
    ++avisos;
  });
  const double segundos = relogio.nsecsElapsed() / 1e9;
  // Busy share times wall time gives the UI thread's processor time, drawing included, spread over
  // the notifications: 0.30 of 40 s is 12,000 ms, or 6 ms each over 2,000.
  const double msPorAviso = m.ocupado * segundos * 1e3 / std::max(1, avisos);
  // The order of the extras is what `comparar` reads: index 0 is the milliseconds per
  // notification, index 1 the rebuilds per second.
  fluxo::relatar(m, {msPorAviso, (reconstrucoes() - antes) / std::max(0.001, segundos)});
  return 0;
}

int comparar(int repeticoes) {
  std::vector<fluxo::Medida> fechadas, abertas;
  std::vector<double> msFechada, msAberta, porSegundo;
  // The phases alternate within each round, so a slow drift of the machine weighs on both sides
  // alike.
  for (int i = 0; i < repeticoes; ++i) {
    std::vector<double> xf, xa;
    const auto f = fluxo::rodarFase("fechada", &xf);
    const auto a = fluxo::rodarFase("aberta", &xa);
    // `rodarFase` also accepts a line without extras, hence the size checks before indexing. One
    // failed phase ends the whole comparison.
    if (!f || !a || xf.size() < 2 || xa.size() < 2) {
      std::fprintf(stderr, "uma das medidas falhou\n");
      return 1;
    }
    fechadas.push_back(*f);
    abertas.push_back(*a);
    msFechada.push_back(xf[0]);
    msAberta.push_back(xa[0]);
    porSegundo.push_back(xa[1]);
  }
  const fluxo::Medida f = fluxo::medianaDe(fechadas), a = fluxo::medianaDe(abertas);
  std::printf("Resposta em %d pedaços, 50 por segundo, sobre 1.000 mensagens%s\n", kPedacos,
              repeticoes > 1 ? qPrintable(QStringLiteral(" (medianas de %1 rodadas)").arg(repeticoes)) : "");
  fluxo::imprimir("folha de uso fechada", f);
  fluxo::imprimir("folha de uso aberta", a);
  const double mf = fluxo::mediana(msFechada), ma = fluxo::mediana(msAberta);
  // The ceiling is the rebuild interval turned into a rate: 180 ms gives 1000 / 180, or 5.56 a
  // second.
  std::printf("UI por aviso: fechada %.3f ms, aberta %.3f ms; reconstruções da folha: %.2f por segundo (teto %.2f)\n", mf,
              ma, fluxo::mediana(porSegundo), 1000.0 / temposDaFolhaDeUso().reconstrucao.count());
  fluxo::razoes("aberta/fechada", a, f);
  std::printf("razões %-20s UI por aviso %.2f\n", "aberta/fechada", ma / std::max(0.001, mf));
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  // With the basic loop, drawing happens on the UI thread, so the thread time read by `medir`
  // includes it and its frame handlers run on that same thread.
  qputenv("QSG_RENDER_LOOP", "basic");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int f = int(args.indexOf(QStringLiteral("--fase")));
  // No phase name means this is the parent, which compares. A repetition count that isn't a number
  // reads as 0 and is raised to 1.
  if (f < 0 || f + 1 >= args.size()) {
    int repeticoes = 1;
    for (const QString &a : args)
      if (a.startsWith(QStringLiteral("--benchmark_repetitions=")))
        repeticoes = std::max(1, a.section(u'=', 1).toInt());
    return comparar(repeticoes);
  }
  // Any name other than "aberta" runs the closed phase.
  return fase(app, args.at(f + 1) == u"aberta");
}
