// "Uso e limites" and "Meus avisos" beside bare Qt Quick (the limit), in one run:
// - a year of days in both series under a custom window of the whole year:
//   frame times while the window is resized across 20 widths and while the
//   chips switch windows, against a bare Row of 730 plain rectangles of the
//   same heights;
// - "Meus avisos" with 2,000 notices: time to the first frame (its load from
//   the stand-in included), against a bare ListView of 2,000 three-line rows.
// Both screens load from the account service's stand-in. The ratios are
// printed last; the bars must stay within 2x and under 50 ms a frame, the
// inbox within 2x.
// Run by hand: ./build/bench/conta/bench_conta_uso
#include "bench/medidas_de_tela.h"
#include "core/conversa/app_state.h"
#include "data/preferencias/cofre_seguro.h"
#include "sync/qb_sync.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/conta/telas_do_uso.h"
#include "ui/modulos_qml.h"

#include <QCoroTask>
#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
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
  QGuiApplication app(argc, argv);
  QTemporaryDir pasta;
  Store store(pasta.path(), std::make_shared<CofreEmMemoria>());
  QCoro::waitFor(store.init());
  Db db(pasta.path());
  AppState estado(store, db);
  ServicoDaConta servico;
  servico.ouvir();
  const QString chave = servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-boa-1"));
  servico.definirUso(chave, umAno());
  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  for (int i = 0; i < 2000; ++i)
    servico.avisarCom(chave, QJsonObject{{QStringLiteral("id"), QStringLiteral("a%1").arg(i)},
                                         {QStringLiteral("titulo"), QStringLiteral("Aviso %1").arg(i)},
                                         {QStringLiteral("texto"), QStringLiteral("O que mudou na sua conta, linha %1.").arg(i)},
                                         {QStringLiteral("lida"), true},
                                         {QStringLiteral("criado_em"), double(agora - i * 3600)}});
  ProviderProfile p;
  p.id = QStringLiteral("casa");
  p.baseUrl = servico.baseUrl();
  p.qbSync = true;
  estado.providers.append(p);
  AppState::chavesDaSessao.insert(p.id, chave);
  ServicosDaConta::instance().ganchos.estado = [&]() -> AppState & { return estado; };

  QQmlEngine motor;
  prepararMotorQml(motor);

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
    QbSync c(servico.baseUrl(), chave);
    t.restart();
    QCoro::waitFor(c.inbox());
    std::printf("[bench] GET /inbox: %lld ms\n", t.elapsed());
  }
  const double avisos = bancada::primeiroQuadro(motor, R"(import QtQuick
import QtQuick.Window
import Vexora.Conta
Window { width: 1200; height: 900; InboxPage { anchors.fill: parent } })", QStringLiteral("listaDeAvisos"));
  const double lista = bancada::primeiroQuadro(motor, R"(import QtQuick
import QtQuick.Window
Window { width: 1200; height: 900
  ListView { objectName: "primeira"; anchors.fill: parent; model: 2000
    delegate: Column { width: ListView.view.width; height: 72
      Text { text: "Aviso " + index; font.bold: true }
      Text { text: "O que mudou na sua conta, linha " + index + "." }
      Text { text: "há " + index + " h" } } } })", QStringLiteral("primeira"));

  std::printf("[bench] quadros do uso ao redimensionar: mediana %.2f ms, pior %.2f ms\n", qUso.mediana, qUso.pior);
  std::printf("[bench] quadros do uso ao trocar a janela: mediana %.2f ms, pior %.2f ms\n", qJanelas.mediana, qJanelas.pior);
  razao("uso, quadro ao redimensionar (365 + 365 dias)", qUso.mediana, qNua.mediana);
  razao("uso, quadro ao trocar a janela", qJanelas.mediana, qNuaTrocada.mediana);
  razao("avisos, primeiro quadro (2.000)", avisos, lista);
  const bool ok = qUso.pior <= 50 && qJanelas.pior <= 50 && qUso.mediana <= 2 * std::max(qNua.mediana, 1.0) &&
                  avisos <= 2 * lista;
  std::printf("[bench] %s\n", ok ? "dentro dos limites" : "FORA DOS LIMITES");
  return 0;
}
