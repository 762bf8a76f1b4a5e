// The team inbox with the hub's "Conversas" tab shown: 1,000 inbox answers
// of 500 rooms, each handed to the inbox, which has the tab load the team's
// rooms from the account stand-in (on a thread of its own, over the
// loopback) and redraw its sections; per answer, the time to the redrawn
// frame, beside parsing the same answers alone, and the tab's request
// alone; and the window thread's own processor time per answer (the
// request's reading, the rows told and the frame) beside the same for the
// tab's request alone. Prints the ratios. The first argument gives fewer answers.
#include "core/conversa/app_state.h"
#include "data/banco/db.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "equipe/caixa_da_equipe.h"
#include "conta_da_bancada.h"
#include "equipe/equipe_api.h"
#include "equipe/equipe_estado.h"
#include "medidas_de_tela.h"
#include "tools/servico/equipe_falsa.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/equipe/aba_das_conversas.h"
#include "ui/modulos_qml.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <ctime>

namespace {

double cpuDoFio() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

template <typename T> T esperar(QCoro::Task<T> &&t) { return QCoro::waitFor(std::move(t)); }

constexpr int kSalas = 500;
// Answers handed to the tab: 1,000 unless the first argument says fewer.
int kRespostas = 1000;

// Answer `n` of the inbox: every room, the last message of one of them new.
QByteArray resposta(const QStringList &salas, const QString &equipe, int n) {
  Json conversas = Json::array();
  for (int i = 0; i < salas.size(); ++i) {
    Json c = Json::object();
    c["id"] = json::u8(salas[i]);
    c["tipo"] = i % 3 == 0 ? "canal" : i % 3 == 1 ? "grupo" : "direta";
    c["nome"] = json::u8(QStringLiteral("sala %1").arg(i));
    c["equipe_id"] = json::u8(equipe);
    c["nao_lidas"] = i == n % salas.size() ? 1 : 0;
    const int versao = i == n % salas.size() ? n : 0;
    c["ultima"] = Json{{"id", json::u8(QStringLiteral("m%1-%2").arg(i).arg(versao))},
                       {"texto", json::u8(QStringLiteral("Mensagem %1 da sala %2").arg(versao).arg(i))},
                       {"autor", "Bia Lima"},
                       {"quando", 1'700'000'000 + versao}};
    conversas.push_back(std::move(c));
  }
  return QByteArray::fromStdString(Json{{"conversas", conversas}, {"seq", n + 1}}.dump());
}

void rodar() {
  QTemporaryDir pasta;
  // The stand-in serves from a thread of its own, so the window thread's
  // time is the client's alone.
  QThread fio;
  fio.start();
  ServicoDaConta *s = nullptr;
  QString chave, ana, casa;
  QStringList salas;
  QObject contexto;
  contexto.moveToThread(&fio);
  QMetaObject::invokeMethod(&contexto, [&] {
    s = new ServicoDaConta;
    if (!s->ouvir()) return;
    chave = s->criarConta(QStringLiteral("ana@exemplo.com"), QStringLiteral("senha"), QStringLiteral("Ana Souza"));
    ana = s->idDe(chave);
    const QString bia = s->idDe(s->criarConta(QStringLiteral("bia@exemplo.com"), QStringLiteral("senha"), QStringLiteral("Bia Lima")));
    casa = s->equipe().criarEquipe(ana, QStringLiteral("Casa"));
    s->equipe().adicionarMembro(casa, bia);
    for (int i = 0; i < kSalas; ++i) {
      const QString sala = i % 3 == 2 ? s->equipe().criarSala(casa, ana, QStringLiteral("grupo"), QStringLiteral("sala %1").arg(i), {bia})
                                      : s->equipe().criarSala(casa, ana, QStringLiteral("canal"), QStringLiteral("sala %1").arg(i));
      s->equipe().postar(sala, bia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("Mensagem da sala %1").arg(i)}});
      salas << sala;
    }
  }, Qt::BlockingQueuedConnection);
  if (salas.size() != kSalas) {
    std::fprintf(stderr, "o serviço não subiu\n");
    return;
  }
  std::vector<QByteArray> respostas;
  for (int i = 0; i < kRespostas; ++i) respostas.push_back(resposta(salas, casa, i));

  // The bare side: parsing the same answers alone.
  double cru = 0;
  {
    QElapsedTimer r;
    r.start();
    for (const QByteArray &b : respostas) {
      const std::optional<Json> j = json::ler(b.toStdString());
      if (!j) std::fprintf(stderr, "resposta ilegível\n");
    }
    cru = r.nsecsElapsed() / 1e6 / kRespostas;
  }

  Store store(pasta.path(), std::make_shared<CofreEmMemoria>());
  esperar(store.init());
  Db db(pasta.path());
  AppState estado(store, db);
  QString base;
  QMetaObject::invokeMethod(&contexto, [&] { base = s->baseUrl(); }, Qt::BlockingQueuedConnection);
  entrarNaBancada(estado, base, chave, ana);
  EquipeEstado acesso(estado);
  EquipeEstado::instalar(&acesso);
  {
    CaixaDaEquipe caixa(estado);
    CaixaDaEquipe::instalar(&caixa);
    QQmlEngine motor;
    prepararMotorQml(motor);
    // The tab's first load: the window thread's own time from the window's
    // making to the first frame with the rooms' rows, and how many it built.
    const double cpuDaCarga = cpuDoFio();
    QElapsedTimer relogioDaCarga;
    relogioDaCarga.start();
    QQmlComponent c(&motor);
    c.setData("import QtQuick\nimport Vexora.Equipe\nWindow { width: 1280; height: 800; visible: true\n"
              " property alias aba: aba\n AbaConversas { id: aba; anchors.fill: parent; equipeId: \"" +
                  casa.toUtf8() + "\"; souAdmin: true } }\n",
              QUrl(QStringLiteral("qrc:/bancada/Caixa.qml")));
    std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow *>(c.create()));
    // As the program's engine does once its window exists: what the tab
    // loads asynchronously then incubates between frames.
    if (w) motor.setIncubationController(w->incubationController());
    QObject *aba = w ? w->property("aba").value<QObject *>() : nullptr;
    AbaDasConversas *modelo = aba ? aba->property("modeloDaAba").value<AbaDasConversas *>() : nullptr;
    if (!modelo) {
      std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
    } else {
      // Wakes the waits below now and then, should nothing else come.
      QTimer despertador;
      despertador.start(100);
      QElapsedTimer espera;
      espera.start();
      int quadros = 0;
      double fioDaCarga = 0;
      const std::function<int(const QQuickItem *)> linhasEm = [&](const QQuickItem *i) {
        int n = i->objectName().startsWith(u"equipe-sala-") ? 1 : 0;
        for (const QQuickItem *f : i->childItems()) n += linhasEm(f);
        return n;
      };
      const auto linhas = [&] { return linhasEm(w->contentItem()); };
      QObject::connect(w.get(), &QQuickWindow::frameSwapped, w.get(), [&] {
        ++quadros;
        if (fioDaCarga == 0 && modelo->cargasTerminadas > 0 && linhas() > 0) fioDaCarga = cpuDoFio() - cpuDaCarga;
      });
      w->show();
      while (fioDaCarga == 0 && espera.elapsed() < 30'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
      // The list builds the rows in sight alone.
      std::printf("[bench] a primeira carga da aba com %d salas: o fio da janela %.1f ms até o quadro com as "
                  "salas, %.1f ms de relógio; %d linhas feitas\n",
                  kSalas, fioDaCarga, double(relogioDaCarga.elapsed()), linhas());
      std::vector<double> paredes, fio;
      for (int i = 0; i < kRespostas; ++i) {
        // A new message in one room, which the answer announces and the
        // tab's load then brings.
        QMetaObject::invokeMethod(&contexto, [&] {
          s->equipe().postar(salas[i % kSalas], ana, QJsonObject{{QStringLiteral("texto"), QStringLiteral("Nova %1").arg(i)}});
        }, Qt::BlockingQueuedConnection);
        const int antes = modelo->cargasTerminadas;
        QElapsedTimer r;
        r.start();
        const double cpu0 = cpuDoFio();
        const std::optional<Json> j = json::ler(respostas[size_t(i)].toStdString());
        if (j) caixa.aplicar(*j);
        // The tab's load answered, then the frame that draws it; the thread
        // sleeps while it waits, so its processor time is the client's work.
        while (modelo->cargasTerminadas == antes && r.elapsed() < 30'000)
          QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        const int q = quadros;
        // A room out of sight changes nothing drawn: the next frame still ends the answer.
        w->update();
        while (quadros == q && r.elapsed() < 30'000)
          QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        paredes.push_back(r.nsecsElapsed() / 1e6);
        fio.push_back(cpuDoFio() - cpu0);
        if ((i + 1) % 100 == 0) std::fprintf(stderr, "%d respostas\n", i + 1);
      }
      // The tab's own request alone, as it goes to the stand-in.
      std::vector<double> fioDoPedido;
      const double pedido = bancada::vezes(5, [&] {
        QElapsedTimer r;
        r.start();
        const double cpu0 = cpuDoFio();
        auto t = EquipeApi::pedir("GET", QStringLiteral("/") + casa + QStringLiteral("/salas"));
        bool pronto = false;
        auto fim = [](QCoro::Task<Json> t, bool *pronto) -> QCoro::Task<void> {
          co_await t;
          *pronto = true;
        }(std::move(t), &pronto);
        while (!pronto && r.elapsed() < 30'000)
          QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        fioDoPedido.push_back(cpuDoFio() - cpu0);
        return r.nsecsElapsed() / 1e6;
      });
      const double parede = bancada::mediana(paredes);
      std::printf("[bench] %d respostas da caixa de %d salas com a aba Conversas: mediana %.3f ms da resposta ao "
                  "quadro redesenhado (pior %.3f ms); o pedido das salas da aba sozinho %.3f ms\n",
                  kRespostas, kSalas, parede, *std::max_element(paredes.begin(), paredes.end()), pedido);
      std::printf("[bench] o fio da janela ocupado por resposta: mediana %.3f ms (pior %.3f ms); pelo pedido das salas "
                  "sozinho %.3f ms\n",
                  bancada::mediana(fio), *std::max_element(fio.begin(), fio.end()), bancada::mediana(fioDoPedido));
      bancada::razao("resposta da caixa com a aba Conversas, até o quadro por resposta", parede, cru);
      bancada::razao("resposta da caixa com a aba Conversas, o fio da janela por resposta", bancada::mediana(fio), cru);
    }
    w.reset();
    CaixaDaEquipe::instalar(nullptr);
  }
  EquipeEstado::instalar(nullptr);
  EquipeApi::esquecer();
  EquipeApi::estado() = nullptr;
  esperar(estado.encerrar());
  QMetaObject::invokeMethod(&contexto, [&] { delete s; }, Qt::BlockingQueuedConnection);
  fio.quit();
  fio.wait();
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QGuiApplication app(argc, argv);
  if (argc > 1) kRespostas = std::max(1, std::atoi(argv[1]));
  rodar();
  return 0;
}
