// The MCP side of the skills page beside the plain way, in one run:
// - fetching and reading a 2 MB catalogue of 2,000 items from the service
//   stand-in, against curl fetching the same bytes plus nlohmann parsing them;
// - the MCP tab's first frame with 200 servers and the 2,000 items loaded,
//   against a bare ListView of the same rows;
// - a fresh install of the test package through the install dialog's state
//   against `npm install --prefix` of the same archive by hand, and a
//   repeated install (nothing downloaded) against `node --version` alone.
// Medians of several runs; the ratios are printed last.
// Run by hand: ./build/bench/extensoes/bench_extensoes_loja_mcp
#include "core/conversa/app_state.h"
#include "core/extensoes/instalador_mcp_local.h"
#include "core/extensoes/loja_mcp.h"
#include "core/extensoes/mcp.h"
#include "core/ferramentas/permissoes.h"
#include "data/banco/db.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "tools/npm/registro_npm_falso.h"
#include "tools/servico/servico_falso.h"
#include "ui/extensoes/habilidades_page.h"
#include "ui/extensoes/servicos_das_extensoes.h"
#include "ui/modulos_qml.h"
#include "bench/medidas_de_tela.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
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
using bancada::primeiroQuadro;

// Run count for the quicker measurements. The two that install into a new folder each time pass 3
// instead, since each of their runs is long.
constexpr int kRodadas = 5;

// Wall-clock time of one call in milliseconds with its fraction kept: 1,500,000 ns gives 1.5. The
// clock stops when f returns, so asynchronous work has to be waited for inside f.
double msDe(const std::function<void()> &f) {
  QElapsedTimer t;
  t.start();
  f();
  return t.nsecsElapsed() / 1e6;
}

// Blocks until the program ends or ten minutes pass. Standard output is read and dropped, while
// error output goes straight to the bench's own stderr, which is where a failing command shows.
void rodarProcesso(const QString &programa, const QStringList &args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(programa, args);
  p.waitForFinished(600'000);
  p.readAllStandardOutput();
}

// Builds a small npm package in pasta and returns the bytes of its archive. The SDK dependency is
// a file: path into VEXORA_MCP_NPM, so npm takes it from disk and not from a registry.
QByteArray empacotar(const QString &pasta) {
  QDir().mkpath(pasta);
  const QString sdk = QStringLiteral(VEXORA_MCP_NPM) + QStringLiteral("/node_modules/@modelcontextprotocol/sdk");
  QFile pj(pasta + QStringLiteral("/package.json"));
  pj.open(QIODevice::WriteOnly);
  pj.write(QStringLiteral(R"({"name":"vexora-mcp-teste","version":"1.0.0","type":"module","bin":{"vexora-mcp-teste":"servidor.mjs"},)"
                          R"("dependencies":{"@modelcontextprotocol/sdk":"file:%1"}})").arg(sdk).toUtf8());
  // QFile buffers its writes; closing here puts the whole manifest on disk before npm, a separate
  // process, reads it.
  pj.close();
  QFile::copy(QStringLiteral(VEXORA_PACOTE_MCP) + QStringLiteral("/servidor.mjs"), pasta + QStringLiteral("/servidor.mjs"));
  QProcess npm;
  npm.setWorkingDirectory(pasta);
  npm.start(QStringLiteral("npm"), {QStringLiteral("pack"), QStringLiteral("--silent")});
  npm.waitForFinished(120'000);
  // npm pack prints the archive's name as its last line. Without trimmed() the final newline would
  // make the last piece of the split an empty string.
  QFile t(pasta + u'/' + QString::fromUtf8(npm.readAllStandardOutput()).trimmed().split(u'\n').last());
  t.open(QIODevice::ReadOnly);
  return t.readAll();
}

} // namespace

int main(int argc, char **argv) {
  // Must be set before the first window exists. The basic loop renders on the GUI thread, so the
  // frameSwapped handlers run there and may walk the item tree directly.
  qputenv("QSG_RENDER_LOOP", "basic");
  QGuiApplication app(argc, argv);
  // Declared before the store and the database that live in it, so it is destroyed, and the folder
  // deleted, after both of them.
  QTemporaryDir pasta;
  auto cofre = std::make_shared<CofreEmMemoria>();
  Store store(pasta.path(), cofre);
  QCoro::waitFor(store.init());
  Db db(pasta.path());
  AppState estado(store, db);
  Permissoes permissoes(store);
  permissoes.carregar();
  Mcp mcp(store, permissoes);
  // An empty hook: whatever Mcp hands to it during the runs goes nowhere.
  mcp.gravarRetrato = [](QString) {};

  // 1. The catalogue: 2,000 items, about 2 MB.
  ServicoFalso servico;
  servico.ouvir();
  QByteArray doc = R"({"servidores":[)";
  // Each item is about 1.1 KB, 900 bytes of it padding in the description. The modulo spreads the
  // items over 12 categories, so item 14 lands in "Categoria 2".
  for (int i = 0; i < 2000; ++i)
    doc += (i ? "," : "") + QByteArray(R"({"slug":"item_)") + QByteArray::number(i) + R"(","nome":"Item )" +
           QByteArray::number(i) + R"(","categoria":"Categoria )" + QByteArray::number(i % 12) +
           R"(","visibilidade":"publica","url":"https://exemplo.com/mcp","descricao":")" + QByteArray(900, 'd') +
           R"(","ferramentas":[{"nome":"a","descricao":"b"}],"plataformas":["Windows"]})";
  doc += "]}";
  servico.catalogoMcp = doc;
  const QString base = servico.baseUrl() + QStringLiteral("/v1");
  std::printf("[bench] catálogo de %lld bytes\n", qint64(doc.size()));
  const double busca = vezes(kRodadas, [&] {
    return msDe([&] { QCoro::waitFor(buscarLojaMcpDetalhado(base)); });
  });
  const QString endereco = enderecoDaLojaMcp(base);
  const double curl = vezes(kRodadas, [&] {
    return msDe([&] {
      QProcess p;
      p.start(QStringLiteral("curl"), {QStringLiteral("-s"), endereco});
      // The stand-in answers on this thread: the loop runs while curl reads.
      while (p.state() != QProcess::NotRunning) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      const QByteArray corpo = p.readAllStandardOutput();
      // With the last argument false a malformed body gives a discarded value and throws nothing.
      // The parse stays inside the timed call because the other side's time includes reading the
      // catalogue too.
      const Json j = Json::parse(corpo.constData(), corpo.constData() + corpo.size(), nullptr, false);
      (void)j;
    });
  });

  // 2. The MCP tab with 200 servers (switched off: nothing starts) and the
  // catalogue loaded, against a bare list of as many rows.
  for (int i = 0; i < 200; ++i) {
    ServidorMcp s;
    s.nome = QStringLiteral("Servidor ") + QString::number(i);
    s.comando = QStringLiteral("node s.js");
    s.ligado = false;
    mcp.servidores << s;
  }
  ProviderProfile casa;
  casa.id = QStringLiteral("vexora");
  casa.presetId = QStringLiteral("vexora");
  casa.baseUrl = base;
  estado.providers << casa;
  // The hooks belong to a shared instance but return references to locals of main, so they hold
  // only while estado and mcp live. They are set before any page or section state is created.
  GanchosDasExtensoes &g = ServicosDasExtensoes::instance().ganchos;
  g.estado = [&]() -> AppState & { return estado; };
  g.mcp = [&]() -> Mcp & { return mcp; };
  QQmlEngine motor;
  prepararMotorQml(motor);
  const QByteArray aba = R"(import QtQuick
import QtQuick.Window
import Vexora.Extensoes
Window { width: 1280; height: 800; MeusServidoresMcp { anchors.fill: parent } })";
  // Rows are 58 pixels high in an 800-pixel window, so about 14 are visible. ListView builds only
  // the delegates in and near the view, which keeps this baseline's first frame nearly independent
  // of the row count. Row 0 alone carries the object name the probe searches for.
  const QByteArray nua = R"(import QtQuick
import QtQuick.Window
Window { width: 1280; height: 800
  ListView { anchors.fill: parent; model: 2214
    delegate: Text { objectName: index === 0 ? "primeira" : ""; height: 58; text: "Linha " + index } } })";
  // The frame in which the first server row is drawn once the catalogue
  // has arrived.
  const QString alvo = QStringLiteral("mcp-servidor-slim-servidor_0");
  // Times one tab from before its QML is compiled until the first frame that meets the conditions
  // below. A result of 0 means that the window was not created or that no such frame came within
  // 60 seconds.
  auto quadroDaAba = [&] {
    QElapsedTimer r;
    r.start();
    QQmlComponent c(&motor);
    c.setData(aba, QUrl(QStringLiteral("qrc:/bancada/Aba.qml")));
    // create() hands the object to the caller, so the unique_ptr closes the window at the end of
    // each run. A root that is not a window turns into null here.
    std::unique_ptr<QQuickWindow> janela(qobject_cast<QQuickWindow *>(c.create()));
    if (!janela) {
      std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
      return 0.0;
    }
    double ms = 0;
    // A frame counts once the section has stopped loading and the first server row exists. Earlier
    // frames, drawn while the catalogue is still on its way, are passed over, and the ms == 0 test
    // keeps later ones from overwriting the time.
    QObject::connect(janela.get(), &QQuickWindow::frameSwapped, janela.get(), [&] {
      QQuickItem *s = achar(janela->contentItem(), QStringLiteral("MeusServidoresMcp"));
      auto *e = s ? s->property("estado").value<MeusServidoresMcpState *>() : nullptr;
      if (ms == 0 && e && !e->carregando() && achar(janela->contentItem(), alvo)) ms = r.nsecsElapsed() / 1e6;
    });
    janela->show();
    while (ms == 0 && r.elapsed() < 60'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return ms;
  };
  // One discarded pass of each window. The engine is shared, so loading the QML modules and types
  // for the first time stays out of the medians.
  quadroDaAba();
  primeiroQuadro(motor, nua, QStringLiteral("primeira"));
  const double tab = vezes(kRodadas, quadroDaAba);
  const double lista = vezes(kRodadas, [&] { return primeiroQuadro(motor, nua, QStringLiteral("primeira")); });

  // 3. The installer through the dialog's state, against npm and node by hand.
  RegistroNpmFalso registro;
  registro.ouvir();
  const QByteArray tarball = empacotar(pasta.filePath(QStringLiteral("pacote")));
  registro.publicar(QStringLiteral("vexora-mcp-teste"), QStringLiteral("1.0.0"), tarball);
  const QString arquivo = pasta.filePath(QStringLiteral("pacote.tgz"));
  {
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    f.write(tarball);
  }
  // These options are shared by the whole process, so this one assignment sends the installs below
  // to the local registry.
  InstaladorMcpLocal::opcoes().registro = registro.baseUrl();
  ItemDaLoja item;
  item.slug = QStringLiteral("pacote_npm");
  item.nome = QStringLiteral("Pacote npm");
  item.comando = QStringLiteral("npx -y vexora-mcp-teste@1.0.0");
  item.pacoteNpm = QStringLiteral("vexora-mcp-teste");
  item.versaoNpm = QStringLiteral("1.0.0");
  item.binNpm = QStringLiteral("vexora-mcp-teste");
  MeusServidoresMcpState secao;
  QCoreApplication::processEvents();
  // Numbers the folders. Raising it gives the next install an empty place to work in; leaving it
  // alone makes installs share one.
  int vez = 0;
  // Uses a new dialog state per run and starts the clock only at iniciar(), so building the dialog
  // is not timed. The dialog gets just the slug and the command, which is why secao must have its
  // catalogue loaded before the first call.
  auto instalarPeloDialogo = [&] {
    InstaladorMcpLocal::opcoes().suporte = pasta.filePath(QStringLiteral("suporte-") + QString::number(vez));
    InstalacaoMcpState dialogo;
    dialogo.definirSecao(&secao);
    dialogo.setProperty("item", item.slug);
    dialogo.setProperty("comando", item.comando);
    return msDe([&] {
      dialogo.iniciar();
      while (dialogo.rodando()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      // An error is printed, yet the run's time is still returned, so stderr has to be read along
      // with the ratios.
      if (!dialogo.erro().isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(dialogo.erro()));
    });
  };
  // The section's catalogue must hold the item: the service serves it.
  servico.catalogoMcp = R"({"servidores":[{"slug":"pacote_npm","nome":"Pacote npm","visibilidade":"publica","comando":"npx -y vexora-mcp-teste@1.0.0","pacote_npm":"vexora-mcp-teste","versao_npm":"1.0.0","bin_npm":"vexora-mcp-teste","plataformas":["Windows"]}]})";
  // Loading is asynchronous. The loop holds the installs back until the one-item catalogue has
  // arrived.
  secao.carregarLoja();
  while (secao.carregando()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const double novo = vezes(3, [&] {
    ++vez;
    return instalarPeloDialogo();
  });
  // Each run gets its own empty prefix. Audit, funding notes and the progress bar are off, so npm
  // does little beyond the install itself.
  const double porNpm = vezes(3, [&] {
    const QString destino = pasta.filePath(QStringLiteral("manual-") + QString::number(++vez));
    return msDe([&] {
      rodarProcesso(QStringLiteral("npm"), {QStringLiteral("install"), QStringLiteral("--prefix"), destino,
                                            QStringLiteral("--no-audit"), QStringLiteral("--no-fund"),
                                            QStringLiteral("--progress=false"), arquivo});
    });
  });
  // vez is not raised here, so these runs share one support folder: once the first has filled it,
  // the others find the package in place.
  const double repetido = vezes(kRodadas, instalarPeloDialogo);
  const double node = vezes(kRodadas, [&] { return msDe([&] { rodarProcesso(QStringLiteral("node"), {QStringLiteral("--version")}); }); });

  // The measured time goes first and its baseline second, in this call and the three after it.
  razao("catálogo de 2.000 itens (2 MB) contra curl + nlohmann", busca, curl);
  razao("primeiro quadro da aba MCP (200 servidores, 2.000 itens) contra ListView nua", tab, lista);
  razao("instalação nova pelo diálogo contra npm install --prefix à mão", novo, porNpm);
  razao("instalação repetida contra node --version", repetido, node);
  return 0;
}
