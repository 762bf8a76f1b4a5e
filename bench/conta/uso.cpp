// "Uso e limites" and "Meus avisos" beside bare Qt Quick (the limit), in one run:
// - a year of days in both series under a custom window of the whole year:
//   frame times while the window is resized across 20 widths and while the
//   chips switch windows, against a bare Row of 730 plain rectangles of the
//   same heights;
// - "Meus avisos" with 2,000 notices: time to the first frame (the median of
//   five windows), against a bare ListView of 2,000 three-line rows. As in
//   the program, the application state's start refresh of the unread count
//   has read the inbox before the person opens the page (its time is not
//   the page's), and the page draws that answer at once; its own load then
//   asks again and replaces the rows. Then the same first frame in its steps
//   (the page built with its rows, the rows to the frame, and the page's own
//   load to its rows), the model's swap of 2,000 notices alone, and the
//   resident memory each adds once drawn: for the inbox from before the
//   state reads the inbox, so the state's held answer counts; each window
//   in a run of this program of its own ("--memoria avisos" or "--memoria
//   lista") so that neither reuses what the other freed, the inbox's run
//   with the program's allocator settings.
// Both screens load from the account service's stand-in, which answers
// from a thread of its own. The ratios are
// printed last; the bars must stay within 2x and under 50 ms a frame, the
// inbox within 2x.
// Run by hand: ./build/bench/conta/bench_conta_uso (with "--etapas", only
// the inbox's steps, for a profiler).
#include "bench/medidas_de_tela.h"
#include "bench/servico_no_fio.h"
#include "bench/status_do_processo.h"
#include "core/conversa/app_state.h"
#include "core/shell/memoria_do_processo.h"
#include "data/base/json.h"
#include "data/base/no_trabalhador.h"
#include "data/preferencias/cofre_seguro.h"
#include "sync/qb_sync.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/conta/telas_do_uso.h"
#include "ui/modulos_qml.h"

#include <QCoroTask>
#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QProcess>
#include <QTcpSocket>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using bancada::achar;
using bancada::razao;

QJsonObject umAno() {
  QJsonArray serie, tokens;
  const QDate hoje = QDate::currentDate();
  for (int i = 364; i >= 0; --i) {
    const QString dia = hoje.addDays(-i).toString(QStringLiteral("yyyy-MM-dd"));
    serie.append(QJsonObject{{QStringLiteral("dia"), dia}, {QStringLiteral("respostas"), (i * 7) % 40}});
    tokens.append(QJsonObject{{QStringLiteral("dia"), dia}, {QStringLiteral("total"), ((i * 37) % 90) * 1000}});
  }
  return QJsonObject{{QStringLiteral("serie"), serie}, {QStringLiteral("serie_tokens"), tokens},
                     {QStringLiteral("plano"), QJsonObject{{QStringLiteral("nome"), QStringLiteral("Pro")}}}};
}

const QByteArray kAvisos = R"(import QtQuick
import QtQuick.Window
import Vexora.Conta
Window { width: 1200; height: 900; InboxPage { anchors.fill: parent } })";
const QByteArray kListaNua = R"(import QtQuick
import QtQuick.Window
Window { width: 1200; height: 900
  ListView { objectName: "primeira"; anchors.fill: parent; model: 2000
    delegate: Column { width: ListView.view.width; height: 72
      Text { text: "Aviso " + index; font.bold: true }
      Text { text: "O que mudou na sua conta, linha " + index + "." }
      Text { text: "há " + index + " h" } } } })";

// Megabytes of resident memory a window adds once drawn, in this run:
// measured before `antesDaJanela` runs and the window is made, and after its
// first frame has settled.
double memoriaDe(QQmlEngine &motor, const QByteArray &qml, const QString &nome, const std::function<void()> &antesDaJanela = {}) {
  const double antes = rssMb();
  if (antesDaJanela) antesDaJanela();
  QQmlComponent c(&motor);
  c.setData(qml, QUrl(QStringLiteral("qrc:/bancada/Janela.qml")));
  std::unique_ptr<QQuickWindow> janela(qobject_cast<QQuickWindow *>(c.create()));
  if (!janela) return -1;
  bool pronto = false;
  QObject::connect(janela.get(), &QQuickWindow::frameSwapped, janela.get(),
                   [&] { pronto = pronto || achar(janela->contentItem(), nome); });
  janela->show();
  QElapsedTimer t;
  t.start();
  while (!pronto && t.elapsed() < 60'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // The frames after the first (the glyphs, the scroll bar) settle.
  for (int i = 0; i < 10; ++i) {
    janela->requestUpdate();
    QElapsedTimer q;
    q.start();
    while (q.elapsed() < 20) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return pronto ? rssMb() - antes : -1;
}

// Milliseconds until the window has drawn the frame after `mudar`.
double quadro(QQuickWindow &janela, const std::function<void()> &mudar) {
  bool pronto = false;
  auto c = QObject::connect(&janela, &QQuickWindow::frameSwapped, &janela, [&] { pronto = true; });
  QElapsedTimer t;
  t.start();
  mudar();
  janela.requestUpdate();
  while (!pronto && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  QObject::disconnect(c);
  return t.nsecsElapsed() / 1e6;
}

std::unique_ptr<QQuickWindow> janelaDe(QQmlEngine &motor, const QByteArray &qml) {
  QQmlComponent c(&motor);
  c.setData(qml, QUrl(QStringLiteral("qrc:/bancada/Janela.qml")));
  std::unique_ptr<QQuickWindow> j(qobject_cast<QQuickWindow *>(c.create()));
  if (!j) std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
  return j;
}

// Where an inbox window's first frame goes, in milliseconds from its
// creation: the page built (with the state's answer in its rows), the first
// frame with the list, and the page's own load until its answer is in the
// rows (after the first frame: it does not hold it up).
struct Etapas {
  double criada = 0, quadro = 0, propria = 0;
};
Etapas etapasDosAvisos(QQmlEngine &motor) {
  Etapas e;
  QElapsedTimer relogio;
  relogio.start();
  auto janela = janelaDe(motor, kAvisos);
  if (!janela) return e;
  e.criada = relogio.nsecsElapsed() / 1e6;
  auto *vm = janela->findChild<InboxPageState *>();
  if (!vm) return e;
  // The next change with the list shown is the page's own answer drawn.
  QObject::connect(vm, &InboxPageState::mudou, janela.get(), [&] {
    if (e.propria == 0 && !vm->carregando()) e.propria = relogio.nsecsElapsed() / 1e6;
  });
  QObject::connect(janela.get(), &QQuickWindow::frameSwapped, janela.get(), [&] {
    if (e.quadro == 0 && achar(janela->contentItem(), QStringLiteral("listaDeAvisos"))) e.quadro = relogio.nsecsElapsed() / 1e6;
  });
  janela->show();
  while ((e.quadro == 0 || e.propria == 0) && relogio.elapsed() < 60'000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return e;
}

double cpuDoFio() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Lets what a closed window left running (its load's answer, the count)
// end before the next window is timed.
void assentar() {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 150) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// One GET of the inbox on a bare socket of this thread, the request's own
// parts apart: from the request written to the answer's first byte (the
// stand-in reading it and writing out its notices) and from there to the
// last byte (the transfer).
struct Cru {
  double primeiro = 0, ultimo = 0;
  QByteArray corpo;
};
Cru getCru(const QUrl &base, const QString &chave) {
  Cru r;
  QTcpSocket s;
  s.connectToHost(base.host(), quint16(base.port()));
  QElapsedTimer t;
  t.start();
  while (s.state() != QAbstractSocket::ConnectedState && t.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  QByteArray lido;
  t.restart();
  s.write("GET " + base.path().toUtf8() + "/qb/inbox HTTP/1.1\r\nHost: " + base.host().toUtf8() + "\r\nAuthorization: Bearer " + chave.toUtf8() +
          "\r\nAccept: application/json\r\nConnection: close\r\n\r\n");
  qint64 tamanho = -1, cabeca = -1;
  while (t.elapsed() < 10'000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    const QByteArray b = s.readAll();
    if (!b.isEmpty() && lido.isEmpty()) r.primeiro = t.nsecsElapsed() / 1e6;
    lido += b;
    if (cabeca < 0 && (cabeca = lido.indexOf("\r\n\r\n")) >= 0) {
      const qsizetype i = lido.toLower().indexOf("content-length:");
      if (i >= 0) tamanho = lido.mid(i + 15, lido.indexOf("\r\n", i) - i - 15).trimmed().toLongLong();
      cabeca += 4;
    }
    if (cabeca >= 0 && ((tamanho >= 0 && lido.size() - cabeca >= tamanho) || s.state() != QAbstractSocket::ConnectedState)) break;
  }
  r.ultimo = t.nsecsElapsed() / 1e6;
  if (cabeca >= 0) r.corpo = lido.mid(cabeca);
  return r;
}

struct Quadros {
  double mediana = 0, pior = 0;
};
Quadros medir(std::vector<double> v) {
  Quadros q;
  if (v.empty()) return q;
  q.pior = *std::max_element(v.begin(), v.end());
  q.mediana = bancada::mediana(std::move(v));
  return q;
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QSG_RENDER_LOOP", "basic");
  // The inbox's memory run takes the program's allocator settings, set as
  // the program sets them, before any thread.
  if (argc > 2 && std::strcmp(argv[1], "--memoria") == 0 && std::strcmp(argv[2], "avisos") == 0) ajustarMemoriaDoProcesso();
  QGuiApplication app(argc, argv);
  // "--memoria avisos|lista": only that window's resident memory.
  const QString memoria = app.arguments().size() > 2 && app.arguments()[1] == u"--memoria" ? app.arguments()[2] : QString();
  QTemporaryDir pasta;
  Store store(pasta.path(), std::make_shared<CofreEmMemoria>());
  QCoro::waitFor(store.init());
  Db db(pasta.path());
  AppState estado(store, db);
  // The stand-in answers from a thread of its own: the window's thread
  // then does only what the program does with the answer.
  QString chave;
  ServicoNoFio servico([&](ServicoDaConta &s) {
    chave = s.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-boa-1"));
    s.definirUso(chave, umAno());
    const qint64 agora = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < 2000; ++i)
      s.avisarCom(chave, QJsonObject{{QStringLiteral("id"), QStringLiteral("a%1").arg(i)},
                                     {QStringLiteral("titulo"), QStringLiteral("Aviso %1").arg(i)},
                                     {QStringLiteral("texto"), QStringLiteral("O que mudou na sua conta, linha %1.").arg(i)},
                                     {QStringLiteral("lida"), true},
                                     {QStringLiteral("criado_em"), double(agora - i * 3600)}});
  });
  ProviderProfile p;
  p.id = QStringLiteral("casa");
  p.baseUrl = servico.base;
  p.qbSync = true;
  estado.providers.append(p);
  AppState::chavesDaSessao.insert(p.id, chave);
  ServicosDaConta::instance().ganchos.estado = [&]() -> AppState & { return estado; };

  QQmlEngine motor;
  prepararMotorQml(motor);

  if (!memoria.isEmpty()) {
    // The inbox's side: the state's start refresh reads the inbox after
    // the baseline.
    const double mb = memoria == u"avisos"
                          ? memoriaDe(motor, kAvisos, QStringLiteral("listaDeAvisos"), [&] { QCoro::waitFor(estado.atualizarNaoLidas()); })
                          : memoriaDe(motor, kListaNua, QStringLiteral("primeira"));
    std::printf("memoria %.2f\n", mb);
    return mb < 0 ? 1 : 0;
  }
  // "--etapas": only the inbox's first frame, forty windows, for a profiler.
  if (app.arguments().value(1) == u"--etapas") {
    QCoro::waitFor(estado.atualizarNaoLidas());
    std::vector<double> c, q, r;
    for (int i = 0; i < 40; ++i) {
      const Etapas e = etapasDosAvisos(motor);
      c.push_back(e.criada);
      q.push_back(e.quadro - e.criada);
      r.push_back(e.propria - e.criada);
      assentar();
    }
    std::printf("[bench] avisos: página criada %.2f ms, dali ao quadro %.2f ms, da criação à carga própria nas linhas %.2f ms\n",
                bancada::mediana(c), bancada::mediana(q), bancada::mediana(r));
    return 0;
  }
  // The resident memory of one window, from a run of its own.
  const auto memoriaNoutraExecucao = [&](const char *qual) {
    QProcess filho;
    filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memoria"), QString::fromLatin1(qual)});
    if (!filho.waitForFinished(120'000)) filho.kill();
    const QString saida = QString::fromUtf8(filho.readAllStandardOutput());
    return QStringView(saida).mid(saida.lastIndexOf(QStringLiteral("memoria ")) + 8).trimmed().toDouble();
  };

  // ---- the bars
  auto uso = janelaDe(motor, R"(import QtQuick
import QtQuick.Window
import Vexora.Conta
Window { width: 1200; height: 900; UsoPage { anchors.fill: parent } })");
  if (!uso) return 1;
  uso->show();
  QElapsedTimer espera;
  espera.start();
  UsoPageState *vm = nullptr;
  while (espera.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    vm = uso->findChild<UsoPageState *>();
    if (vm && vm->temDocumento()) break;
  }
  if (!vm || !vm->temDocumento()) {
    std::fprintf(stderr, "o uso não carregou: %s\n", vm ? qPrintable(vm->erro()) : "-");
    return 1;
  }
  const QDate hoje = QDate::currentDate();
  quadro(*uso, [&] { vm->definirFaixa(hoje.addDays(-364), hoje); });
  std::vector<double> larguras, janelas;
  for (int i = 0; i < 20; ++i) larguras.push_back(quadro(*uso, [&] { uso->resize(700 + (i % 10) * 60, 900); }));
  for (int i = 0; i < 20; ++i)
    janelas.push_back(quadro(*uso, [&] {
      if (i % 4 == 3) vm->definirFaixa(hoje.addDays(-364), hoje);
      else vm->escolherJanela(i % 4);
    }));
  const Quadros qUso = medir(larguras), qJanelas = medir(janelas);
  uso.reset();

  auto nua = janelaDe(motor, R"(import QtQuick
import QtQuick.Window
Window { width: 1200; height: 900
  Column { width: parent.width
    Repeater { model: 2
      Row { width: parent.width; height: 108
        Repeater { model: 365
          Rectangle { y: 108 - height; width: parent.width / 365; height: 2 + (index * 37) % 82; color: "#2563EB" } } } } } })");
  if (!nua) return 1;
  nua->show();
  quadro(*nua, [] {});
  std::vector<double> nuas, nuasTrocadas;
  for (int i = 0; i < 20; ++i) nuas.push_back(quadro(*nua, [&] { nua->resize(700 + (i % 10) * 60, 900); }));
  QQuickItem *coluna = nua->contentItem()->childItems().value(0);
  for (int i = 0; i < 20; ++i)
    nuasTrocadas.push_back(quadro(*nua, [&] { if (coluna) coluna->setOpacity(i % 2 ? 1.0 : 0.99); }));
  const Quadros qNua = medir(nuas), qNuaTrocada = medir(nuasTrocadas);
  nua.reset();

  // ---- the inbox
  {
    InboxPageState so;
    QElapsedTimer t;
    t.start();
    QCoro::waitFor(so._carregar());
    std::printf("[bench] carga dos avisos sem tela: %lld ms\n", t.elapsed());
    QbSync c(servico.base, chave);
    t.restart();
    QCoro::waitFor(c.inbox());
    std::printf("[bench] GET /inbox: %lld ms\n", t.elapsed());
  }
  // The request in its parts (medians of five).
  {
    std::vector<double> chaves, primeiros, transferencias, leituras, voltas, inboxes;
    for (int i = 0; i < 5; ++i) {
      QElapsedTimer t;
      t.start();
      QCoro::waitFor(estado.keyOf(p.id));
      chaves.push_back(t.nsecsElapsed() / 1e6);
      const Cru cru = getCru(QUrl(servico.base), chave);
      primeiros.push_back(cru.primeiro);
      transferencias.push_back(cru.ultimo - cru.primeiro);
      t.restart();
      const std::optional<Json> j = json::ler(std::string(cru.corpo.constData(), size_t(cru.corpo.size())));
      leituras.push_back(t.nsecsElapsed() / 1e6);
      if (!j) std::printf("[bench] corpo ilegível (%lld bytes)\n", qint64(cru.corpo.size()));
      t.restart();
      QCoro::waitFor(noTrabalhador([] { return 0; }));
      voltas.push_back(t.nsecsElapsed() / 1e6);
      QbSync c(servico.base, chave);
      t.restart();
      QCoro::waitFor(c.inbox());
      inboxes.push_back(t.nsecsElapsed() / 1e6);
      if (i == 0) std::printf("[bench] avisos, corpo: %lld bytes\n", qint64(cru.corpo.size()));
    }
    std::printf("[bench] avisos, partes do pedido: chave %.2f ms, até o primeiro byte %.2f ms, transferência %.2f ms, "
                "leitura do JSON %.2f ms, ida e volta ao trabalhador %.2f ms; QbSync.inbox inteiro %.2f ms\n",
                bancada::mediana(chaves), bancada::mediana(primeiros), bancada::mediana(transferencias),
                bancada::mediana(leituras), bancada::mediana(voltas), bancada::mediana(inboxes));
  }
  // The state's start refresh, as the program runs it before the person
  // opens the page.
  QCoro::waitFor(estado.atualizarNaoLidas());
  std::vector<double> rodadasDosAvisos, rodadasDaLista;
  for (int i = 0; i < 5; ++i) {
    rodadasDosAvisos.push_back(bancada::primeiroQuadro(motor, kAvisos, QStringLiteral("listaDeAvisos")));
    assentar();
    rodadasDaLista.push_back(bancada::primeiroQuadro(motor, kListaNua, QStringLiteral("primeira")));
    assentar();
  }
  const double avisos = bancada::mediana(rodadasDosAvisos), lista = bancada::mediana(rodadasDaLista);
  // The same first frame in its steps (medians of five more windows).
  std::vector<double> criadas, quadros, proprias;
  for (int i = 0; i < 5; ++i) {
    const Etapas e = etapasDosAvisos(motor);
    criadas.push_back(e.criada);
    quadros.push_back(e.quadro - e.criada);
    proprias.push_back(e.propria - e.criada);
    assentar();
  }
  // The model's swap alone, the window thread's processor time: 2,000 other
  // notices (a reset), then the same ones read again (rows signalled only
  // where they changed).
  std::vector<double> trocasNovas, trocasIguais;
  {
    QbSync c(servico.base, chave);
    auto primeira = std::make_shared<const Json>(QCoro::waitFor(c.inbox()));
    auto segunda = std::make_shared<const Json>(QCoro::waitFor(c.inbox()));
    const auto avisosDe = [](const Json &r) {
      std::vector<const Json *> v;
      for (const Json &a : r.at("data")) v.push_back(&a);
      return v;
    };
    for (int i = 0; i < 5; ++i) {
      LinhasDosAvisos modelo;
      double t = cpuDoFio();
      modelo.trocar(primeira, avisosDe(*primeira), 1'750'000'000);
      trocasNovas.push_back(cpuDoFio() - t);
      t = cpuDoFio();
      modelo.trocar(segunda, avisosDe(*segunda), 1'750'000'000);
      trocasIguais.push_back(cpuDoFio() - t);
    }
  }
  const double memoriaDosAvisos = memoriaNoutraExecucao("avisos"), memoriaDaLista = memoriaNoutraExecucao("lista");

  std::printf("[bench] quadros do uso ao redimensionar: mediana %.2f ms, pior %.2f ms\n", qUso.mediana, qUso.pior);
  std::printf("[bench] quadros do uso ao trocar a janela: mediana %.2f ms, pior %.2f ms\n", qJanelas.mediana, qJanelas.pior);
  razao("uso, quadro ao redimensionar (365 + 365 dias)", qUso.mediana, qNua.mediana);
  razao("uso, quadro ao trocar a janela", qJanelas.mediana, qNuaTrocada.mediana);
  razao("avisos, primeiro quadro (2.000)", avisos, lista);
  std::printf("[bench] avisos, etapas do primeiro quadro: página criada com as linhas guardadas %.2f ms, "
              "dali ao quadro %.2f ms; da criação à carga própria da página nas linhas %.2f ms\n",
              bancada::mediana(criadas), bancada::mediana(quadros), bancada::mediana(proprias));
  std::printf("[bench] avisos, troca do modelo (processador do fio da janela): outra lista %.2f ms, a mesma lida de novo %.2f ms\n",
              bancada::mediana(trocasNovas), bancada::mediana(trocasIguais));
  std::printf("[bench] avisos, memória residente (2.000): projeto %.2f MB, limite %.2f MB, razão %.2fx\n",
              memoriaDosAvisos, memoriaDaLista, memoriaDaLista > 0 ? memoriaDosAvisos / memoriaDaLista : 0.0);
  const bool ok = qUso.pior <= 50 && qJanelas.pior <= 50 && qUso.mediana <= 2 * std::max(qNua.mediana, 1.0) &&
                  avisos <= 2 * lista && memoriaDosAvisos <= 2 * memoriaDaLista;
  std::printf("[bench] %s\n", ok ? "dentro dos limites" : "FORA DOS LIMITES");
  return 0;
}
