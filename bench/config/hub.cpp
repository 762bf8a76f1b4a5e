// The settings hub side by side with bare Qt Quick (the limit), in one run:
// - creating the hub to its first frame with the entry "Conta" drawn,
//   against a bare ListView of the same 45 rows;
// - the menu's refresh for each keystroke of a 30-character search, against
//   filtering the same 35 texts in a bare loop; and the same keystrokes with
//   the hub on screen, its side menu's entries made and let go, against a
//   bare Repeater of those texts over a plain model set afresh each time;
// - the devices page with 1,000 devices to its first frame, against a bare
//   ListView of 1,000 rows.
// Medians of several runs; the ratios are printed last.
// Run by hand: ./build/bench/config/bench_config_hub
#include "core/conversa/app_state.h"
#include "data/preferencias/cofre_seguro.h"
#include "ui/config/regras_dos_ajustes.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/config/settings_page.h"
#include "ui/modulos_qml.h"
#include "bench/medidas_de_tela.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringListModel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using bancada::achar;
using bancada::razao;
using bancada::vezes;

// The devices page that did not show says whether it was still loading, how
// many devices it had and its error.
double primeiroQuadro(QQmlEngine &motor, const QByteArray &qml, const QString &nome) {
  return bancada::primeiroQuadro(motor, qml, nome, [](QQuickWindow &janela) {
    QQuickItem *p = achar(janela.contentItem(), QStringLiteral("SessoesPage"));
    QObject *e = p ? p->property("estado").value<QObject *>() : nullptr;
    std::fprintf(stderr, "  (%d, %d): %s\n", e ? e->property("carregando").toBool() : -1,
                 e ? int(e->property("aparelhos").toList().size()) : -1, e ? qPrintable(e->property("erro").toString()) : "-");
  });
}

constexpr int kRodadas = 7;

const QByteArray kHub = R"(import QtQuick
import QtQuick.Window
import Vexora.Config
Window { width: 1280; height: 800; SettingsPage { anchors.fill: parent } })";

const QByteArray kLista45 = R"(import QtQuick
import QtQuick.Window
Window { width: 1280; height: 800
  ListView { anchors.fill: parent; model: 45
    delegate: Text { objectName: index === 0 ? "primeira" : ""; height: 40; text: "Linha " + index } } })";

const QByteArray kRepetidor = R"(import QtQuick
import QtQuick.Window
Window { width: 1280; height: 800
  Column { Repeater { objectName: "repetidor"
    delegate: Text { required property string display; height: 40; text: display } } } })";

// The entries a keystroke let go, destroyed as the next frame would see.
void soltar() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

const QByteArray kAparelhos = R"(import QtQuick
import QtQuick.Window
import Vexora.Config
Window { width: 1280; height: 800; SessoesPage { anchors.fill: parent } })";

const QByteArray kLista1000 = R"(import QtQuick
import QtQuick.Window
Window { width: 1280; height: 800
  ListView { anchors.fill: parent; model: 1000
    delegate: Text { objectName: index === 0 ? "primeira" : ""; height: 64; text: "Aparelho " + index } } })";

} // namespace

int main(int argc, char **argv) {
  qputenv("QSG_RENDER_LOOP", "basic");
  QGuiApplication app(argc, argv);
  QTemporaryDir pasta;
  auto cofre = std::make_shared<CofreEmMemoria>();
  Store store(pasta.path(), cofre);
  QCoro::waitFor(store.init());
  Db db(pasta.path());
  AppState estado(store, db);
  ProviderProfile conta;
  conta.id = QStringLiteral("casa");
  conta.qbSync = true;
  estado.providers << conta;
  Json resposta = Json::object();
  resposta["data"] = Json::array();
  for (int i = 0; i < 1000; ++i)
    resposta["data"].push_back({{"aparelho_id", std::to_string(i)},
                                {"nome", "Aparelho " + std::to_string(i)},
                                {"plataforma", i % 2 ? "android" : "windows"},
                                {"versao", "1.0"},
                                {"vista_em", 1'700'000'000 + i}});
  GanchosDosAjustes &g = ServicosDosAjustes::instance().ganchos;
  g.estado = [&]() -> AppState & { return estado; };
  g.janela.bandejaSuportada = [] { return true; };
  g.janela.agoraMs = [] { return qint64(1'700'100'000'000); };
  g.aparelhos.listar = [&](QString) -> QCoro::Task<Json> { co_return Json(resposta); };

  QQmlEngine motor;
  prepararMotorQml(motor);
  // Once each before measuring: the types and files are compiled.
  primeiroQuadro(motor, kHub, QStringLiteral("ajustes-desktop-Conta"));
  primeiroQuadro(motor, kLista45, QStringLiteral("primeira"));

  const double hub = vezes(kRodadas, [&] { return primeiroQuadro(motor, kHub, QStringLiteral("ajustes-desktop-Conta")); });
  const double lista45 = vezes(kRodadas, [&] { return primeiroQuadro(motor, kLista45, QStringLiteral("primeira")); });

  const QString busca = QStringLiteral("configuracoes de aparencia xyz");
  SettingsPageState vm;
  const double porTecla = vezes(kRodadas, [&] {
    QElapsedTimer r;
    r.start();
    for (int i = 1; i <= busca.size(); ++i) vm.setBusca(busca.left(i));
    vm.setBusca(QString());
    return r.nsecsElapsed() / 1e6 / busca.size();
  });
  QStringList textos;
  for (const ajustes::Destino &d : ajustes::destinos({true, true})) textos << d.titulo;
  const double laco = vezes(kRodadas, [&] {
    QElapsedTimer r;
    r.start();
    int achados = 0;
    for (int i = 1; i <= busca.size(); ++i) {
      const QString b = busca.left(i).toLower();
      for (const QString &t : textos) achados += t.toLower().contains(b);
    }
    if (achados < 0) std::printf("%d", achados);
    return r.nsecsElapsed() / 1e6 / busca.size();
  });

  // On screen: the hub's own state, read from the page.
  double naTela = 0, repetidor = 0;
  {
    QQmlComponent c(&motor);
    c.setData(kHub, QUrl(QStringLiteral("qrc:/bancada/Janela.qml")));
    std::unique_ptr<QQuickWindow> janela(qobject_cast<QQuickWindow *>(c.create()));
    if (janela) janela->show();
    QElapsedTimer espera;
    espera.start();
    while (janela && !achar(janela->contentItem(), QStringLiteral("ajustes-desktop-Conta")) && espera.elapsed() < 60'000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QQuickItem *pagina = janela ? achar(janela->contentItem(), QStringLiteral("SettingsPage")) : nullptr;
    auto *doHub = pagina ? pagina->property("estado").value<SettingsPageState *>() : nullptr;
    if (doHub)
      naTela = vezes(kRodadas, [&] {
        QElapsedTimer r;
        r.start();
        for (int i = 1; i <= busca.size(); ++i) {
          doHub->setBusca(busca.left(i));
          soltar();
        }
        doHub->setBusca(QString());
        soltar();
        return r.nsecsElapsed() / 1e6 / busca.size();
      });
    else
      std::fprintf(stderr, "sem o hub na tela\n");
  }
  {
    QQmlComponent c(&motor);
    c.setData(kRepetidor, QUrl(QStringLiteral("qrc:/bancada/Janela.qml")));
    std::unique_ptr<QQuickWindow> janela(qobject_cast<QQuickWindow *>(c.create()));
    QStringListModel modelo(textos);
    if (QObject *rep = janela ? janela->findChild<QObject *>(QStringLiteral("repetidor")) : nullptr)
      rep->setProperty("model", QVariant::fromValue<QObject *>(&modelo));
    if (janela) janela->show();
    repetidor = vezes(kRodadas, [&] {
      QElapsedTimer r;
      r.start();
      for (int i = 1; i <= busca.size(); ++i) {
        const QString b = busca.left(i).toLower();
        QStringList vistos;
        for (const QString &t : textos)
          if (t.toLower().contains(b)) vistos << t;
        modelo.setStringList(vistos);
        soltar();
      }
      modelo.setStringList(textos);
      soltar();
      return r.nsecsElapsed() / 1e6 / busca.size();
    });
  }

  primeiroQuadro(motor, kAparelhos, QStringLiteral("aparelho-0"));
  const double aparelhos = vezes(kRodadas, [&] { return primeiroQuadro(motor, kAparelhos, QStringLiteral("aparelho-0")); });
  const double lista1000 = vezes(kRodadas, [&] { return primeiroQuadro(motor, kLista1000, QStringLiteral("primeira")); });

  razao("hub até o primeiro quadro com \"Conta\" / ListView de 45 linhas", hub, lista45);
  razao("busca: atualização por tecla / filtro dos 35 textos num laço", porTecla, laco);
  razao("busca com o menu na tela: tecla com as entradas feitas e soltas / Repeater dos mesmos textos refeito", naTela,
        repetidor);
  razao("aparelhos: 1.000 aparelhos até o primeiro quadro / ListView de 1.000 linhas", aparelhos, lista1000);
  return 0;
}
