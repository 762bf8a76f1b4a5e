// The personalisation hub beside bare Qt Quick (the limit), in one run:
// - the hub to its first frame, on its skills section, with 200 installed
//   plugins and 500 skills drawn as cards, against a bare GridView of the
//   same 500 cards;
// - the skills section's refresh for each keystroke of a search over those
//   500 skills, against filtering the same texts in a bare loop;
// - the icon colour of 100,000 keys, against a bare loop of the same hash.
// Medians of several runs; the ratios are printed last.
// Run by hand: ./build/bench/config/bench_config_personalizar
#include "bench/medidas_de_tela.h"
#include "core/conversa/app_state.h"
#include "core/extensoes/acoes_de_plugins.h"
#include "core/extensoes/catalogo_plugins_vexora.h"
#include "core/extensoes/manifesto_plugin_vexora.h"
#include "core/extensoes/mcp.h"
#include "core/ferramentas/permissoes.h"
#include "data/base/pastas.h"
#include "data/preferencias/cofre_seguro.h"
#include "ui/comum/cartao_personalizar.h"
#include "ui/extensoes/habilidades_page.h"
#include "ui/extensoes/regras_das_habilidades.h"
#include "ui/extensoes/servicos_das_extensoes.h"
#include "ui/modulos_qml.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using bancada::razao;
using bancada::vezes;

constexpr int kRodadas = 7;
// Sets both the catalogue size and the count main waits for. The model of 500 in kGrade is a
// separate literal and has to be changed along with it.
constexpr int kHabilidades = 500;

const QByteArray kHub = R"(import QtQuick
import QtQuick.Window
import Vexora.Config
Window { width: 1280; height: 860; PersonalizarPage { anchors.fill: parent } })";

// Cells of 480 px give two columns in a 1280 px window, the same number main sets on the section's
// state. At 64 px a row, about 14 rows fit, so most of the 500 cells lie outside the first frame.
const QByteArray kGrade = R"(import QtQuick
import QtQuick.Window
Window { width: 1280; height: 860
  GridView { anchors.fill: parent; model: 500; cellWidth: 480; cellHeight: 64
    delegate: Row { objectName: index === 0 ? "primeira" : ""; spacing: 12
      Rectangle { width: 38; height: 38; radius: 10; color: "#2563EB" }
      Column { Text { text: "Habilidade " + index; font.bold: true } Text { text: "Descrição " + index } } } } })";

// Wraps the entries in an object under "data". The two flags run on cycles of 3 and 5, so all four
// combinations occur: h0 is unavailable but on, h1 available but off, h3 neither, h5 both.
Json catalogo() {
  Json r = Json::object();
  r["data"] = Json::array();
  for (int i = 0; i < kHabilidades; ++i)
    r["data"].push_back({{"id", "h" + std::to_string(i)},
                         {"nome", "Habilidade " + std::to_string(i)},
                         {"descricao", "Descrição da habilidade " + std::to_string(i)},
                         {"disponivel", i % 3 != 0},
                         {"ligada", i % 5 == 0}});
  return r;
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QSG_RENDER_LOOP", "basic");
  QGuiApplication app(argc, argv);
  QTemporaryDir pasta;
  // The readable copy of the skills goes to the run's own home.
  Pastas::definir({pasta.path(), QDir::tempPath(), pasta.filePath(QStringLiteral("home"))});
  // Secrets stay in memory, and the other files go to the temporary folder, which is declared
  // first and therefore removed after the objects using it are gone.
  auto cofre = std::make_shared<CofreEmMemoria>();
  Store store(pasta.path(), cofre);
  QCoro::waitFor(store.init());
  Db db(pasta.path());
  AppState estado(store, db);
  // The account is put straight into the provider list, as this run does not call boot().
  ProviderProfile conta;
  conta.id = QStringLiteral("casa");
  conta.qbSync = true;
  estado.providers << conta;
  Permissoes permissoes(store);
  Mcp mcp(store, permissoes);
  // Replaces the hook with one that does nothing, so installing 200 servers does not include its
  // work.
  mcp.gravarRetrato = [](QString) {};
  CatalogoPluginsVexora plugins(pasta.filePath(QStringLiteral("plugins.json")), &mcp);
  for (int i = 0; i < 200; ++i) {
    // A plugin groups at least one component: its own MCP server here.
    Json m = Json::parse(R"({"schema":"vexora.plugin.v1","versao":"1.0.0","origem":"externo","autor":"Ana",
      "permissoes":["rede_externa"]})");
    // The slug ties the two lists together: the component of type mcp uses as its id the slug of
    // the server declared beside it. For i = 7 both say servidor-7.
    const std::string slug = "servidor-" + std::to_string(i);
    m["mcp_servidores"] = Json::array({Json{{"slug", slug}, {"nome", slug}, {"url", "https://mcp.exemplo.com/" + slug}}});
    m["componentes"] = Json::array({Json{{"tipo", "mcp"}, {"id", slug}}});
    m["id"] = "plugin-" + std::to_string(i);
    m["nome"] = "Plugin " + std::to_string(i);
    QCoro::waitFor(plugins.instalar(ManifestoPluginVexora::fromJson(m), {}, AcoesDePlugins::permissoes()));
  }
  // Built once, so a request for the skills costs a copy and not the building of 500 entries.
  const Json resposta = catalogo();
  GanchosDasExtensoes &g = ServicosDasExtensoes::instance().ganchos;
  g.estado = [&]() -> AppState & { return estado; };
  g.mcp = [&]() -> Mcp & { return mcp; };
  g.plugins = [&]() -> CatalogoPluginsVexora & { return plugins; };
  // The coroutine has no suspension point, so its reply is ready at once. It returns a copy, which
  // leaves resposta intact for the following runs.
  g.conta.habilidades = [&]() -> QCoro::Task<Json> { co_return Json(resposta); };

  QQmlEngine motor;
  prepararMotorQml(motor);
  const QString cartao = QStringLiteral("habilidade-cartao-h0");
  // Without the card the hub's own words say why.
  bancada::primeiroQuadro(motor, kHub, cartao, [](QQuickWindow &j) {
    // A std::function so that the lambda can call itself. A hidden item returns before its
    // children are visited, so a hidden subtree prints nothing; an item without a text property is
    // skipped but its children are still walked. Output goes to stderr, apart from the ratios.
    std::function<void(QQuickItem *)> dizer = [&](QQuickItem *i) {
      if (!i->isVisible()) return;
      const QVariant texto = i->property("text");
      if (texto.isValid() && !texto.toString().isEmpty()) std::fprintf(stderr, "  %s\n", qPrintable(texto.toString()));
      for (QQuickItem *c : i->childItems()) dizer(c);
    };
    dizer(j.contentItem());
  });
  bancada::primeiroQuadro(motor, kGrade, QStringLiteral("primeira"));
  // The engine was already warmed by the two discarded calls above, so both measures start with
  // their modules loaded.
  const double hub = vezes(kRodadas, [&] { return bancada::primeiroQuadro(motor, kHub, cartao); });
  const double grade = vezes(kRodadas, [&] { return bancada::primeiroQuadro(motor, kGrade, QStringLiteral("primeira")); });

  // The search: the section's state rebuilds its rows and cards.
  HabilidadesPageState secao;
  secao.definirCategoriaFixa(QStringLiteral("habilidade"));
  secao.definirColunas(2);
  // The loop below keeps the event loop turning until the catalogue is in. It has no time limit,
  // so the reply must hold at least kHabilidades entries.
  secao.recarregar();
  while (secao.catalogo().size() < kHabilidades) QCoreApplication::processEvents();
  // Twelve characters. The first eleven prefixes match all 500 names; the final 4 narrows them to
  // 4, 40 to 49 and 400 to 499, which is 111.
  const QString busca = QStringLiteral("habilidade 4");
  const double porTecla = vezes(kRodadas, [&] {
    QElapsedTimer r;
    r.start();
    for (int i = 1; i <= busca.size(); ++i) {
      secao.definirBusca(busca.left(i));
      // Events are drained inside the timer after each change, so work queued by one keystroke is
      // counted and does not pile up for the next.
      QCoreApplication::processEvents();
    }
    secao.definirBusca(QString());
    QCoreApplication::processEvents();
    // Twelve prefixes plus the cleared search make 13 updates, hence the + 1.
    return r.nsecsElapsed() / 1e6 / (busca.size() + 1);
  });
  QStringList textos;
  // Search texts are gathered before timing, so the bare loop measures only lowercasing and
  // matching.
  for (const Json &e : secao.catalogo()) textos << habilidades::textoDeBusca(e);
  const double laco = vezes(kRodadas, [&] {
    QElapsedTimer r;
    r.start();
    int achados = 0;
    // Starts at 0 and includes the full length, which gives the same 13 searches. The empty prefix
    // plays the part of the cleared search and matches every text.
    for (int i = 0; i <= busca.size(); ++i) {
      const QString b = busca.left(i).trimmed().toLower();
      for (const QString &t : textos) achados += t.toLower().contains(b);
    }
    // A count of matches is not negative, so this prints nothing; it only makes use of the result.
    if (achados < 0) std::printf("%d", achados);
    return r.nsecsElapsed() / 1e6 / (busca.size() + 1);
  });

  QStringList chaves;
  for (int i = 0; i < 100'000; ++i) chaves << QStringLiteral("plugin-") + QString::number(i);
  const double cores = vezes(kRodadas, [&] {
    QElapsedTimer r;
    r.start();
    quint64 soma = 0;
    for (const QString &c : chaves) soma += corDoIconePersonalizar(c);
    if (soma == 1) std::printf("-");
    return r.nsecsElapsed() / 1e6;
  });
  const double hashes = vezes(kRodadas, [&] {
    static constexpr QRgb paleta[8] = {0xFF2563EB, 0xFF7C3AED, 0xFF0D9488, 0xFFD97706,
                                       0xFFDB2777, 0xFF16A34A, 0xFF4F46E5, 0xFFDC2626};
    QElapsedTimer r;
    r.start();
    // 64 bits are needed: 100,000 opaque colours of up to 0xFFFFFFFF add up to about 4.3e14, far
    // beyond 32 bits.
    quint64 soma = 0;
    for (const QString &c : chaves) {
      quint32 h = 0;
      // The mask keeps 31 bits, and unsigned wrap-around does not disturb them. For "ab", h goes
      // 97, then 97 * 31 + 98 = 3105; 3105 % 8 is 1, which picks the second colour.
      for (const QChar u : c) h = (h * 31u + u.unicode()) & 0x7FFFFFFFu;
      soma += paleta[h % 8];
    }
    // Each palette entry is at least 0xFF000000, so the sum cannot be 1 and the test only uses the
    // result.
    if (soma == 1) std::printf("-");
    return r.nsecsElapsed() / 1e6;
  });

  razao("hub com 200 plugins e 500 habilidades até o primeiro quadro / GridView de 500 cartões", hub, grade);
  razao("busca nas 500 habilidades: atualização por tecla / filtro dos mesmos textos num laço", porTecla, laco);
  razao("cor do ícone de 100.000 chaves / o mesmo hash num laço", cores, hashes);
  return 0;
}
