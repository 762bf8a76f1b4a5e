// The assistant's configuration beside the bare work it rests on, in one run:
// - `PerfisAgente.carregar` and `salvar` with 1,000 stored profiles, against
//   nlohmann's parse and dump of the same text;
// - `instrucaoPara` over 1,000 profiles of 10 accounts, against a bare filter
//   of the same records;
// - the memory page with 10,000 memories to its first frame, against a bare
//   ListView of 10,000 rows.
// Medians of several runs; the ratios are printed last.
// Run by hand: ./build/bench/config/bench_config_perfis
#include "core/config/perfis_agente.h"
#include "core/conversa/app_state.h"
#include "data/preferencias/cofre_seguro.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/modulos_qml.h"
#include "bench/medidas_de_tela.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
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

// Used by every timed measure below; an odd count leaves one middle run for a median.
constexpr int kRodadas = 7;

// Returns wall time in milliseconds read from the nanosecond counter, so 2,500,000 ns comes back
// as 2.5.
double ms(const std::function<void()> &f) {
  QElapsedTimer r;
  r.start();
  f();
  return r.nsecsElapsed() / 1e6;
}

const QByteArray kMemoria = R"(import QtQuick
import QtQuick.Window
import Vexora.Config
Window { width: 1280; height: 800; MemoriaPage { anchors.fill: parent } })";

// Only row 0 carries the object name that main waits for. At 60 px a row, the 800 px window shows
// about 14 rows, and ListView creates delegates just for those and its cache, not for all 10,000.
const QByteArray kLista10000 = R"(import QtQuick
import QtQuick.Window
Window { width: 1280; height: 800
  ListView { anchors.fill: parent; model: 10000
    delegate: Text { objectName: index === 0 ? "primeira" : ""; height: 60; text: "Lembrança " + index } } })";

} // namespace

int main(int argc, char **argv) {
  // Qt Quick reads this when it creates its render loop, so it has to be set before any window
  // exists. The basic loop renders on the GUI thread.
  qputenv("QSG_RENDER_LOOP", "basic");
  QGuiApplication app(argc, argv);
  QTemporaryDir pasta;
  Store store(pasta.path(), std::make_shared<CofreEmMemoria>());
  QCoro::waitFor(store.init());
  QCoro::waitFor(store.gravar(QStringLiteral("conta_local"), Json("c0")));

  // 1,000 profiles of 10 accounts, stored as the service stores them.
  Json lista = Json::array();
  // The account cycles with i % 10, so each of c0 to c9 gets 100 profiles; c3 gets perfil-3,
  // perfil-13 and so on up to perfil-993.
  for (int i = 0; i < 1000; ++i) {
    PerfilAgente p;
    p.id = QStringLiteral("perfil-%1").arg(i);
    p.nome = QStringLiteral("Especialista %1").arg(i);
    p.descricao = QStringLiteral("Revisa a frente %1 do projeto.").arg(i);
    p.conta = QStringLiteral("c%1").arg(i % 10);
    p.ferramentasPermitidas = QStringList{QStringLiteral("ler_arquivo"), QStringLiteral("editar_arquivo")};
    p.systemPrompt = QStringLiteral("Aponte riscos e proponha testes.");
    p.criadoEm = p.atualizadoEm = 1'700'000'000'000 + i;
    lista.push_back(p.toJson());
  }
  const std::string texto = lista.dump();
  // The store receives the very text that the bare parse reads below, so both sides of that ratio
  // start from the same 1,000 profiles.
  QCoro::waitFor(store.setPerfisAgente(QString::fromStdString(texto)));
  PerfisAgente perfis(store);

  const double carregar = vezes(kRodadas, [&] { return ms([&] { perfis.carregar(); }); });
  const double parse = vezes(kRodadas, [&] { return ms([&] { (void)Json::parse(texto); }); });
  // A copy that keeps its id, so the saves below are of an already stored profile. first() needs a
  // non-empty list.
  PerfilAgente novo = perfis.todos().first();
  const double salvar = vezes(kRodadas, [&] {
    return ms([&] {
      // novo is captured by reference, so the prompt grows by one full stop per run and each save
      // carries a text different from the last.
      novo.systemPrompt += u'.';
      QCoro::waitFor(perfis.salvar(novo));
    });
  });
  // Parsed outside the timer, so the dump measure covers serialisation alone.
  const Json doc = Json::parse(texto);
  const double dump = vezes(kRodadas, [&] { return ms([&] { (void)doc.dump(); }); });

  const double instrucao = vezes(kRodadas, [&] { return ms([&] { (void)perfis.instrucaoPara(QStringLiteral("c3"), {}); }); });
  // Taken once, before timing, so the bare filter does not pay for fetching the list.
  const QList<PerfilAgente> todos = perfis.todos();
  const double filtro = vezes(kRodadas, [&] {
    return ms([&] {
      QStringList linhas;
      for (const PerfilAgente &p : todos)
        if (p.conta == u"c3") linhas << p.nome;
      // Uses the result after the loop. The 100 profiles of c3 keep the list non-empty, so nothing
      // is printed.
      if (linhas.isEmpty()) std::printf("-");
    });
  });

  // 10,000 memories of the account on a real database.
  Db db(pasta.path());
  for (int i = 0; i < 10000; ++i) {
    Memoria m;
    // Zero padding to five digits makes text order agree with numeric order: 7 gives m00007 and
    // the last one is m09999.
    m.id = QStringLiteral("m%1").arg(i, 5, 10, QLatin1Char('0'));
    m.texto = QStringLiteral("Prefere respostas curtas sobre o assunto %1.").arg(i);
    m.conta = QStringLiteral("c0");
    m.origem = QStringLiteral("conversa");
    m.createdAt = m.updatedAt = 1'700'000'000'000 + i;
    QCoro::waitFor(db.upsertMemoria(m));
  }
  AppState estado(store, db);
  GanchosDosAjustes &g = ServicosDosAjustes::instance().ganchos;
  // The hook hands out a reference to the local estado. The engine is declared after it and so is
  // destroyed first.
  g.estado = [&]() -> AppState & { return estado; };
  QQmlEngine motor;
  prepararMotorQml(motor);
  // Built from the id of the last memory inserted, which is also the one with the highest
  // timestamps.
  const QString primeira = QStringLiteral("memoria-m09999");
  // These two calls discard their times: one-off costs such as loading the QML modules fall here
  // and not in the measured runs.
  primeiroQuadro(motor, kMemoria, primeira);
  primeiroQuadro(motor, kLista10000, QStringLiteral("primeira"));
  const double memoria = vezes(kRodadas, [&] { return primeiroQuadro(motor, kMemoria, primeira); });
  const double lista10000 = vezes(kRodadas, [&] { return primeiroQuadro(motor, kLista10000, QStringLiteral("primeira")); });

  razao("carregar 1.000 perfis / parse do mesmo texto", carregar, parse);
  razao("salvar com 1.000 perfis / dump do mesmo documento", salvar, dump);
  razao("instrucaoPara sobre 1.000 perfis de 10 contas / filtro simples", instrucao, filtro);
  razao("memória: 10.000 lembranças até o primeiro quadro / ListView de 10.000 linhas", memoria, lista10000);
  return 0;
}
