// A room of 100,000 messages opened through the window's hook: the time to
// the first frame with its newest bubble, the resident memory after opening
// and after scrolling to the oldest message and back, and the frame times
// while scrolling; then a burst of 1,000 events released one after another
// by the account stand-in into the open room (new messages, reactions, read
// marks, typing on and off), the window thread's own processor time per
// applied event. Beside them, a bare window with a ListView over the same
// 100,000 texts, and per event the same reply parsed and one row appended to
// a bare list model under it. Each side runs in a process of its own (the
// first argument names it); without one both run and the ratios are printed.
#include "core/conversa/app_state.h"
#include "data/banco/db.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "equipe/caixa_da_equipe.h"
#include "conta_da_bancada.h"
#include "equipe/equipe_api.h"
#include "equipe/equipe_estado.h"
#include "equipe/sala_da_equipe.h"
#include "medidas_de_tela.h"
#include "../esperar_ate.h"
#include "status_do_processo.h"
#include "tools/servico/equipe_falsa.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/equipe/sala_na_tela.h"
#include "ui/modulos_qml.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QQmlContext>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <ctime>

namespace {

constexpr int kMensagens = 100'000;
int kEventos = 1000;

double cpuDoFio() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double percentil(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void razaoMb(const char *rotulo, double projeto, double limite) {
  std::printf("[bench] %s: projeto +%.1f MB, limite +%.1f MB, razão %.2fx\n", rotulo, projeto, limite,
              limite > 0 ? projeto / limite : 0.0);
}

void medida(const char *nome, double valor) { std::printf("medida %s %.3f\n", nome, valor); }

// Woken every 50 ms at most: the window thread's own time is measured.
bool esperar(const std::function<bool()> &pronto, int ms = 60'000) { return esperarAte(pronto, ms, 50); }

// The frames of a window, counted as they are swapped.
struct Quadros {
  int n = 0;
  explicit Quadros(QQuickWindow *w) {
    QObject::connect(w, &QQuickWindow::frameSwapped, w, [this] { ++n; });
  }
  bool proximo(QQuickWindow *w) {
    const int antes = n;
    w->update();
    return esperar([&] { return n > antes; }, 10'000);
  }
};

// From the newest row to the oldest and back, `passos` frames each way at
// the same speed near each end: each step's milliseconds to its frame.
std::vector<double> rolar(QQuickWindow *w, QQuickItem *lista, Quadros &quadros, int passos) {
  std::vector<double> ms;
  const auto passo = [&](double dy) {
    QElapsedTimer t;
    t.start();
    lista->setProperty("contentY", lista->property("contentY").toDouble() + dy);
    quadros.proximo(w);
    ms.push_back(t.nsecsElapsed() / 1e6);
  };
  for (int i = 0; i < passos; ++i) passo(-400);
  QMetaObject::invokeMethod(lista, "positionViewAtBeginning");
  quadros.proximo(w);
  for (int i = 0; i < passos; ++i) passo(400);
  QMetaObject::invokeMethod(lista, "positionViewAtEnd");
  quadros.proximo(w);
  return ms;
}

// The stand-in on a thread of its own, so the window thread's time is the
// client's alone: Ana and Bia in one team, a channel of 100,000 messages.
struct Servico {
  QThread fio;
  QObject contexto;
  ServicoDaConta *s = nullptr;
  QString chave, ana, bia, casa, canal, ultima;
  Servico() {
    fio.start();
    contexto.moveToThread(&fio);
    em([this] {
      s = new ServicoDaConta;
      if (!s->ouvir()) return;
      chave = s->criarConta(QStringLiteral("ana@exemplo.com"), QStringLiteral("senha"), QStringLiteral("Ana Souza"));
      ana = s->idDe(chave);
      bia = s->idDe(s->criarConta(QStringLiteral("bia@exemplo.com"), QStringLiteral("senha"), QStringLiteral("Bia Lima")));
      casa = s->equipe().criarEquipe(ana, QStringLiteral("Casa"));
      s->equipe().adicionarMembro(casa, bia);
      canal = s->equipe().criarSala(casa, ana, QStringLiteral("canal"), QStringLiteral("cheio"));
      s->equipe().encherSala(canal, bia, kMensagens);
      ultima = s->equipe().mensagensDe(canal).last().value(QStringLiteral("id")).toString();
      // The whole room's answer made once here, so that the heap the
      // stand-in's thread takes to write it is not counted as the room's.
      s->equipe().atender("GET", {QStringLiteral("sala"), canal}, QByteArrayLiteral("desde=0&espera=0"), {},
                          EquipeFalsa::Pessoa{bia, QStringLiteral("Bia Lima"), QStringLiteral("bia@exemplo.com")});
    });
  }
  ~Servico() {
    em([this] { delete s; });
    fio.quit();
    fio.wait();
  }
  void em(const std::function<void()> &f) { QMetaObject::invokeMethod(&contexto, f, Qt::BlockingQueuedConnection); }
  // Event `i` of the burst, as the stand-in releases it; the service's counter after it.
  qint64 evento(int i) {
    qint64 seq = 0;
    em([&] {
      EquipeFalsa &e = s->equipe();
      const QList<QJsonObject> todas = e.mensagensDe(canal);
      const QJsonObject ultimaMsg = todas.last();
      switch (i % 10) {
      case 3:
        e.marcarVista(canal, bia, ultimaMsg.value(QStringLiteral("ordem")).toInteger());
        break;
      case 5:
        e.digitar(canal, bia, true);
        break;
      case 7:
        e.digitar(canal, bia, false);
        break;
      case 9:
        e.atender("POST", {QStringLiteral("mensagem"), ultimaMsg.value(QStringLiteral("id")).toString(), QStringLiteral("reacao")},
                  {}, QByteArrayLiteral("{\"emoji\":\"\xF0\x9F\x91\x8D\"}"),
                  EquipeFalsa::Pessoa{bia, QStringLiteral("Bia Lima"), QStringLiteral("bia@exemplo.com")});
        break;
      default:
        e.postar(canal, bia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("Evento %1 da rajada").arg(i)}});
      }
      seq = e.seq();
    });
    return seq;
  }
  // A room reply as the stand-in gives one after event `i`: that message,
  // the room's marks and its record.
  QByteArray respostaDe(qint64 seq, const QJsonObject &mensagem) {
    QByteArray r;
    em([&] {
      r = QJsonDocument(QJsonObject{{QStringLiteral("completo"), false},
                                    {QStringLiteral("mensagens"), QJsonArray{mensagem}},
                                    {QStringLiteral("leituras"), QJsonObject{{bia, s->equipe().leituraDe(canal, bia)}}},
                                    {QStringLiteral("seq"), seq},
                                    {QStringLiteral("fila"), QJsonArray()},
                                    {QStringLiteral("presenca"), QJsonArray()},
                                    {QStringLiteral("vistas"), QJsonObject()},
                                    {QStringLiteral("sala"), s->equipe().registroDaSala(canal, ana)}})
              .toJson(QJsonDocument::Compact);
    });
    return r;
  }
};

// The bare side: a ListView over the same texts, then per event the reply
// parsed and one row appended.
void cru() {
  const double rss0 = rssMb();
  QStringList textos;
  textos.reserve(kMensagens);
  for (int i = 0; i < kMensagens; ++i) textos << QStringLiteral("Mensagem número %1 da sala cheia.").arg(i + 1);
  QQmlEngine motor;
  QStringListModel modelo(textos);
  textos.clear();
  QElapsedTimer relogio;
  relogio.start();
  QQmlComponent c(&motor);
  c.setData("import QtQuick\nWindow { width: 900; height: 1000; visible: true\n property alias lista: lista\n"
            " ListView { id: lista; objectName: \"lista\"; anchors.fill: parent; model: modeloCru\n"
            "  onCountChanged: positionViewAtEnd()\n  Component.onCompleted: positionViewAtEnd()\n"
            "  delegate: Text { required property int index; required property string display\n"
            "   objectName: index === lista.count - 1 ? \"ultima\" : \"\"; width: lista.width; height: 48; text: display } } }\n",
            QUrl(QStringLiteral("qrc:/bancada/Cru.qml")));
  motor.rootContext()->setContextProperty(QStringLiteral("modeloCru"), &modelo);
  std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow *>(c.create()));
  if (!w) {
    std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
    return;
  }
  Quadros quadros(w.get());
  double primeiro = 0;
  QObject::connect(w.get(), &QQuickWindow::frameSwapped, w.get(), [&] {
    if (primeiro == 0 && bancada::achar(w->contentItem(), QStringLiteral("ultima"))) primeiro = relogio.nsecsElapsed() / 1e6;
  });
  w->show();
  esperar([&] { return primeiro > 0; });
  medida("primeiro", primeiro);
  medida("rss_aberta", rssMb() - rss0);
  QQuickItem *lista = w->property("lista").value<QQuickItem *>();
  const std::vector<double> ms = rolar(w.get(), lista, quadros, 150);
  medida("rss_rolada", rssMb() - rss0);
  medida("quadro_p50", percentil(ms, 0.5));
  medida("quadro_p95", percentil(ms, 0.95));
  medida("quadro_pior", percentil(ms, 1.0));

  // The replies the burst's messages would come in, made before the clock starts.
  Servico servico;
  std::vector<QByteArray> respostas;
  for (int i = 0; i < kEventos; ++i) {
    const qint64 seq = servico.evento(i);
    QJsonObject m;
    servico.em([&] { m = servico.s->equipe().mensagensDe(servico.canal).last(); });
    respostas.push_back(servico.respostaDe(seq, m));
  }
  const double cpu0 = cpuDoFio();
  for (const QByteArray &b : respostas) {
    const std::optional<RespostaDaSala> r = RespostaDaSala::deBytes(b);
    const int n = modelo.rowCount();
    modelo.insertRows(n, 1);
    modelo.setData(modelo.index(n), r && !r->mensagens.isEmpty() ? r->mensagens.last().texto() : QString());
    quadros.proximo(w.get());
  }
  medida("evento", (cpuDoFio() - cpu0) / kEventos);
}

// The room: opened through the window's hook as the layout's page, then the burst.
void sala() {
  QTemporaryDir pasta;
  const double rss0 = rssMb();
  Servico servico;
  if (servico.ultima.isEmpty()) {
    std::fprintf(stderr, "o serviço não subiu\n");
    return;
  }
  Store store(pasta.path(), std::make_shared<CofreEmMemoria>());
  QCoro::waitFor(store.init());
  Db db(pasta.path());
  AppState estado(store, db);
  QString base;
  servico.em([&] { base = servico.s->baseUrl(); });
  entrarNaBancada(estado, base, servico.chave, servico.ana);
  EquipeEstado acesso(estado);
  EquipeEstado::instalar(&acesso);
  {
    CaixaDaEquipe caixa(estado);
    CaixaDaEquipe::instalar(&caixa);
    QQmlEngine motor;
    prepararMotorQml(motor);
    QQmlComponent c(&motor);
    c.setData("import QtQuick\nimport Vexora.Equipe\nWindow { width: 900; height: 1000; visible: true\n"
              " property alias pagina: pagina\n PaginaDaSala { id: pagina; anchors.fill: parent } }\n",
              QUrl(QStringLiteral("qrc:/bancada/Sala.qml")));
    std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow *>(c.create()));
    if (!w) {
      std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
      return;
    }
    // As the program's engine does once its window exists.
    motor.setIncubationController(w->incubationController());
    Quadros quadros(w.get());
    w->show();
    quadros.proximo(w.get());
    const double rssVazia = rssMb();
    QObject *pagina = w->property("pagina").value<QObject *>();
    SalaNaTela::ganchos().abrirPagina = [pagina](const QString &chave) { pagina->setProperty("chave", chave); };
    const QString balao = QStringLiteral("equipe-balao-") + servico.ultima;
    double primeiro = 0;
    QElapsedTimer relogio;
    QObject::connect(w.get(), &QQuickWindow::frameSwapped, w.get(), [&] {
      if (primeiro == 0 && bancada::achar(w->contentItem(), balao)) primeiro = relogio.nsecsElapsed() / 1e6;
    });
    relogio.start();
    SalaNaTela::abrirSalaDaEquipe(servico.canal, servico.casa);
    if (!esperar([&] { return primeiro > 0; }, 120'000)) {
      std::fprintf(stderr, "o balão mais novo não chegou ao quadro\n");
      return;
    }
    medida("primeiro", primeiro);
    QQuickItem *lista = bancada::achar(w->contentItem(), QStringLiteral("equipe-sala-mensagens"));
    QQuickItem *pag = bancada::achar(w->contentItem(), QStringLiteral("sala-") + servico.canal);
    SalaNaTela *tela = pag ? pag->findChild<SalaNaTela *>() : nullptr;
    SalaPageState *s = tela ? tela->estado() : nullptr;
    if (!lista || !s) {
      std::fprintf(stderr, "a sala não tem %s\n", lista ? "o estado" : "a lista");
      return;
    }
    // The memory once the room holds every message, as the bare list does.
    if (!esperar([&] { return s->mensagens()->rowCount() >= kMensagens; }, 120'000)) {
      std::fprintf(stderr, "a sala não chegou a todas as mensagens\n");
      return;
    }
    quadros.proximo(w.get());
    medida("rss_aberta", rssMb() - rssVazia);
    medida("rss_servico", rssVazia - rss0);
    const std::vector<double> ms = rolar(w.get(), lista, quadros, 150);
    medida("rss_rolada", rssMb() - rssVazia);
    medida("quadro_p50", percentil(ms, 0.5));
    medida("quadro_p95", percentil(ms, 0.95));
    medida("quadro_pior", percentil(ms, 1.0));

    // The burst: each event waited for until the room has applied its reply and drawn it.
    int aplicados = 0;
    const double cpu0 = cpuDoFio();
    for (int i = 0; i < kEventos; ++i) {
      const qint64 seq = servico.evento(i);
      if (!esperar([&] { return s->_seqDaSala >= seq; }, 30'000)) break;
      quadros.proximo(w.get());
      ++aplicados;
    }
    medida("evento", aplicados == kEventos ? (cpuDoFio() - cpu0) / kEventos : 0);
    if (aplicados != kEventos) std::fprintf(stderr, "só %d de %d eventos aplicados\n", aplicados, kEventos);
    w.reset();
    SalaNaTela::ganchos() = {};
    CaixaDaEquipe::instalar(nullptr);
  }
  EquipeEstado::instalar(nullptr);
  EquipeApi::esquecer();
  EquipeApi::estado() = nullptr;
  QCoro::waitFor(estado.encerrar());
}

// Each side in a process of its own; its "medida" lines by name.
QMap<QString, double> lado(const QString &programa, const QString &nome) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(programa, {nome, QString::number(kEventos)});
  p.waitForFinished(-1);
  QMap<QString, double> r;
  for (const QByteArray &l : p.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> partes = l.split(' ');
    if (partes.size() == 3 && partes[0] == "medida") r.insert(QString::fromUtf8(partes[1]), partes[2].toDouble());
  }
  return r;
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QGuiApplication app(argc, argv);
  const QString modo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  if (argc > 2) kEventos = std::max(1, std::atoi(argv[2]));
  if (modo == u"sala") {
    sala();
    return 0;
  }
  if (modo == u"cru") {
    cru();
    return 0;
  }
  if (argc > 1) kEventos = std::max(1, std::atoi(argv[1]));
  const QMap<QString, double> projeto = lado(QCoreApplication::applicationFilePath(), QStringLiteral("sala"));
  const QMap<QString, double> limite = lado(QCoreApplication::applicationFilePath(), QStringLiteral("cru"));
  std::printf("[bench] sala de %d mensagens por abrirSalaDaEquipe: primeiro quadro com o balão mais novo %.1f ms "
              "(lista crua %.1f ms); memória +%.1f MB aberta, +%.1f MB depois de rolar à mais antiga e voltar "
              "(lista crua +%.1f e +%.1f MB); quadros ao rolar p50 %.2f, p95 %.2f, pior %.2f ms (crua %.2f, %.2f, %.2f)\n",
              kMensagens, projeto.value(QStringLiteral("primeiro")), limite.value(QStringLiteral("primeiro")),
              projeto.value(QStringLiteral("rss_aberta")), projeto.value(QStringLiteral("rss_rolada")),
              limite.value(QStringLiteral("rss_aberta")), limite.value(QStringLiteral("rss_rolada")),
              projeto.value(QStringLiteral("quadro_p50")), projeto.value(QStringLiteral("quadro_p95")),
              projeto.value(QStringLiteral("quadro_pior")), limite.value(QStringLiteral("quadro_p50")),
              limite.value(QStringLiteral("quadro_p95")), limite.value(QStringLiteral("quadro_pior")));
  std::printf("[bench] rajada de %d eventos na sala aberta: o fio da janela %.3f ms por evento aplicado (crua: a "
              "mesma resposta lida e uma linha a mais %.3f ms)\n",
              kEventos, projeto.value(QStringLiteral("evento")), limite.value(QStringLiteral("evento")));
  bancada::razao("sala de 100.000 mensagens, primeiro quadro", projeto.value(QStringLiteral("primeiro")),
                 limite.value(QStringLiteral("primeiro")));
  razaoMb("sala de 100.000 mensagens, memória aberta", projeto.value(QStringLiteral("rss_aberta")),
                 limite.value(QStringLiteral("rss_aberta")));
  razaoMb("sala de 100.000 mensagens, memória depois de rolar", projeto.value(QStringLiteral("rss_rolada")),
                 limite.value(QStringLiteral("rss_rolada")));
  bancada::razao("sala de 100.000 mensagens, quadro p95 ao rolar", projeto.value(QStringLiteral("quadro_p95")),
                 limite.value(QStringLiteral("quadro_p95")));
  bancada::razao("rajada de eventos, fio da janela por evento", projeto.value(QStringLiteral("evento")),
                 limite.value(QStringLiteral("evento")));
  return 0;
}
