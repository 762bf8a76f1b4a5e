// The messenger's screens over a real sealed store: the inbox of 50,000
// conversations to its first drawn page (and the resident memory it adds)
// beside a bare ListView of 50,000 rows of two plain texts; a conversation of
// 20,000 messages to its first 80 drawn and each "Mensagens anteriores" page
// beside the bare list; a six-letter search typed with a pause after each
// letter beside `BancoMensagens.buscar` alone; and the longest frame while
// 100 messages arrive with the page open. Prints the ratios.
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "medidas_de_tela.h"
#include "mensagens/mensagens_api.h"
#include "mensagens/mensagens_estado.h"
#include "status_do_processo.h"
#include "ui/mensageiro/conversa_de_mensagens.h"
#include "ui/mensageiro/pagina_de_mensagens.h"
#include "ui/modulos_qml.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Smaller with MENSAGEIRO_BENCH_ESCALA (a divisor), for a quick look.
const int kEscala = std::max(1, qEnvironmentVariableIntValue("MENSAGEIRO_BENCH_ESCALA"));
const int kConversas = 50'000 / kEscala, kMensagens = 20'000 / kEscala;
const QString kConta = QStringLiteral("whatsapp:1");
const QString kLonga = QStringLiteral("5511900000000");

template <typename T> QCoro::Task<T> tarefa(Pendente<T> p) { co_return co_await p; }
template <typename T> T esperar(Pendente<T> &&p) { return QCoro::waitFor(tarefa<T>(std::move(p))); }
template <typename T> T esperar(QCoro::Task<T> &&t) { return QCoro::waitFor(std::move(t)); }

MensagemMsg mensagem(const QString &conversa, const QString &id, qint64 ts, const QString &texto) {
  MensagemMsg m;
  m.contaId = kConta;
  m.conversaId = conversa;
  m.id = id;
  m.ts = ts;
  m.origem = QStringLiteral("webhook");
  m.texto = texto;
  return m;
}

void encher(BancoMensagens &b) {
  const qint64 base = QDateTime::currentSecsSinceEpoch() - kConversas - kMensagens - 10;
  for (int c = 0; c < kConversas; ++c) {
    if (c % 1000 == 0) esperar(b.comecarLote());
    const QString id = QStringLiteral("55119%1").arg(c, 8, 10, QLatin1Char('0'));
    esperar(b.gravarMensagem(mensagem(id, QStringLiteral("m%1").arg(c), base + c,
                                      QStringLiteral("Olá, queria saber do pedido %1 que fiz ontem").arg(c)),
                             {}, QStringLiteral("Cliente %1").arg(c)));
    if (c % 1000 == 999) esperar(b.concluirLote());
  }
  for (int i = 0; i < kMensagens; ++i) {
    if (i % 1000 == 0) esperar(b.comecarLote());
    esperar(b.gravarMensagem(mensagem(kLonga, QStringLiteral("l%1").arg(i), base + kConversas + i,
                                      QStringLiteral("Mensagem %1 da conversa longa").arg(i)),
                             {}, QStringLiteral("Conversa longa")));
    if (i % 1000 == 999) esperar(b.concluirLote());
  }
}

QByteArray janela(const QByteArray &corpo) {
  return QByteArray("import QtQuick\nimport QtQuick.Controls\nimport Vexora.Comum\nimport Vexora.Mensageiro\n"
                    "Window { width: 1100; height: 800; visible: true\n") +
         corpo + "\n}\n";
}

// A bare list of `n` rows of two plain texts.
QByteArray listaCrua(int n) {
  return janela("ListView { objectName: \"crua\"; anchors.fill: parent; model: " + QByteArray::number(n) +
                "\n delegate: Column { width: ListView.view.width; height: 72\n"
                " Text { objectName: \"linha-crua\"; text: \"Cliente \" + index }\n Text { text: \"Olá, queria saber do pedido\" } } }");
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QGuiApplication app(argc, argv);
  QTemporaryDir pasta;
  auto cofre = std::make_shared<CofreEmMemoria>();
  Store store(pasta.path(), cofre);
  esperar(store.init());
  MensagensApi::ganchos().minhaConta = []() -> std::optional<QString> { return QStringLiteral("u-bench"); };
  MensagensEstado::Opcoes o;
  o.lugar = LugarDoBanco{pasta.filePath(QStringLiteral("mensagens")), {&store}};
  auto dono = std::make_unique<MensagensEstado>(o);
  MensagensEstado &estado = *dono;
  ContaMensageiro conta;
  conta.dados = Json{{"id", kConta.toStdString()}, {"canal", "whatsapp"}, {"apelido", "Loja"}, {"papel", "dono"}};
  estado.contas = {conta};
  MensagensEstado::instance() = &estado;
  std::shared_ptr<BancoMensagens> b = esperar(estado.banco());
  std::fprintf(stderr, "[bench] enchendo %d conversas e uma de %d mensagens…\n", kConversas, kMensagens);
  encher(*b);

  QQmlEngine motor;
  prepararMotorQml(motor);
  // The bare list first: its memory is the limit's growth.
  const double antesCrua = rssMb();
  const double crua = bancada::primeiroQuadro(motor, listaCrua(kConversas), QStringLiteral("linha-crua"));
  const double cresceCrua = rssMb() - antesCrua;
  const double antes = rssMb();
  const QString primeira = QStringLiteral("mensagens-conversa-") + kConta + QStringLiteral("-") + kLonga;
  const double caixa = bancada::primeiroQuadro(
      motor, janela("MensagensPage { objectName: \"pagina\"; anchors.fill: parent }"), primeira);
  const double cresce = rssMb() - antes;
  bancada::razao(qPrintable(QStringLiteral("caixa de %1 conversas até a primeira página").arg(kConversas)), caixa, crua);
  std::printf("[bench] memória: a caixa cresce %.1f MB, a lista crua %.1f MB, razão %.2fx (meta até 2.00x)\n", cresce,
              cresceCrua, cresceCrua > 0 ? cresce / cresceCrua : 0.0);

  // A conversation of 20,000 messages: its first 80 drawn, then an older page.
  // The inbox's full listing, read after its first page, still holds the
  // store's worker: a read queued behind it returns once it is done, so the
  // conversation is not timed waiting for the measurement before it.
  esperar(b->conversa(kConta, kLonga));
  const double conversa = bancada::primeiroQuadro(
      motor,
      janela("ConversaMensagensView { anchors.fill: parent; aoLado: true; contaId: \"" + kConta.toUtf8() +
             "\"; conversaId: \"" + kLonga.toUtf8() + "\" }"),
      QStringLiteral("msg-l%1").arg(kMensagens - 1));
  const double crua80 = bancada::primeiroQuadro(motor, listaCrua(80), QStringLiteral("linha-crua"));
  bancada::razao(qPrintable(QStringLiteral("conversa de %1 mensagens até as 80 primeiras").arg(kMensagens)), conversa, crua80);

  {
    ConversaDeMensagens vm;
    vm.setContaId(kConta);
    vm.setConversaId(kLonga);
    vm.iniciar();
    QElapsedTimer r;
    r.start();
    while (!vm.carregou() && r.elapsed() < 30'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::vector<double> paginas;
    for (int i = 0; i < 5; ++i) {
      const int antesN = vm.linhas()->rowCount();
      QElapsedTimer t;
      t.start();
      vm.carregarAntigas();
      while (vm.linhas()->rowCount() == antesN && t.elapsed() < 30'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      paginas.push_back(t.nsecsElapsed() / 1e6);
    }
    QElapsedTimer t;
    t.start();
    esperar(b->mensagens(kConta, kLonga, 80, 1));
    std::printf("[bench] página de \"Mensagens anteriores\": mediana %.3f ms (o banco sozinho lê 80 em %.3f ms)\n",
                bancada::mediana(paginas), t.nsecsElapsed() / 1e6);
  }

  // A six-letter search typed letter by letter, one reload per pause.
  {
    PaginaDeMensagens::pausaDaBuscaMs = 0;
    PaginaDeMensagens vm;
    const QString palavra = QStringLiteral("mensag");
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= palavra.size(); ++i) {
      const int alvo = vm.concluidas() + 1;
      vm.buscar(palavra.left(i));
      while (vm.concluidas() < alvo && t.elapsed() < 120'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    const double digitada = t.nsecsElapsed() / 1e6;
    QElapsedTimer s;
    s.start();
    for (int i = 1; i <= palavra.size(); ++i) esperar(b->buscar(palavra.left(i), {kConta}));
    bancada::razao("busca de seis letras (uma recarga por pausa)", digitada, s.nsecsElapsed() / 1e6);
    std::printf("[bench] (a recarga também lê as %d conversas; a busca do banco sozinha não)\n", kConversas);
  }

  // The longest frame while 100 messages arrive with the page open.
  {
    QQmlComponent c(&motor);
    c.setData(janela("MensagensPage { anchors.fill: parent }"), QUrl(QStringLiteral("qrc:/bancada/Janela.qml")));
    std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow *>(c.create()));
    QElapsedTimer r;
    r.start();
    while (r.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The offscreen loop sleeps between frames, so a gap between frames is
    // not a frame's cost: the longest single turn of the event loop is.
    double pior = 0;
    const qint64 agora = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < 100; ++i) {
      esperar(b->gravarMensagem(mensagem(QStringLiteral("55119%1").arg(i * 37, 8, 10, QLatin1Char('0')),
                                         QStringLiteral("novo%1").arg(i), agora + i, QStringLiteral("Chegou agora")),
                                {}));
      estado.avisarMudanca();
      QElapsedTimer pausa;
      pausa.start();
      while (pausa.elapsed() < 20) {
        QElapsedTimer volta;
        volta.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        pior = std::max(pior, volta.nsecsElapsed() / 1e6);
      }
    }
    std::printf("[bench] 100 eventos com a página aberta: a volta mais longa do laço de eventos %.1f ms (meta até 50 ms)\n", pior);
  }
  // Reloads the last page started still hold the store on its worker: let
  // them end before the program does (OpenSSL goes with the exit handlers).
  {
    QElapsedTimer fim;
    fim.start();
    while (fim.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // As the program ends: the state lets go of the store before it closes.
  MensagensEstado::instance() = nullptr;
  b.reset();
  dono.reset();
  esperar(BancoMensagens::fechar());
  std::fflush(stdout);
  return 0;
}
