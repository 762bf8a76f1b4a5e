// The team space across the window: the chat list's merge of 500 shared
// rooms among 10,000 chats (mesclarCompartilhadas) beside a bare
// std::stable_sort of the same pairs, and 1,000 arrivals routed to the top
// banners beside pushing the same records into a bare list model.
#include "equipe/registros_da_equipe.h"
#include "razoes.h"
#include "ui/comum/faixas_do_topo.h"
#include "ui/equipe/avisos_da_equipe.h"
#include "ui/lista/regras_da_lista.h"

#include <QGuiApplication>
#include <QStandardItemModel>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

QList<lista::Entrada> linhas;
QList<lista::SalaCompartilhada> salas;
QList<ChegadaNaCaixa> chegadas;

void montar() {
  for (int i = 0; i < 10'000; ++i) {
    lista::Entrada e;
    e.conversa.id = QString::number(i);
    e.conversa.title = QStringLiteral("Conversa %1").arg(i);
    e.conversa.updatedAt = qint64(1'700'000'000'000) + (i * 7919 % 10'000) * 1000;
    linhas << e;
  }
  for (int i = 0; i < 500; ++i)
    salas << lista::SalaCompartilhada{QStringLiteral("s%1").arg(i), QStringLiteral("Sala %1").arg(i),
                                      1'700'000'000 + (i * 104729 % 10'000), QStringLiteral("t")};
  for (int i = 0; i < 1000; ++i) {
    Json c = Json::object();
    c["id"] = json::u8(QStringLiteral("sala%1").arg(i % 40));
    c["tipo"] = i % 3 == 0 ? "direta" : "canal";
    c["nome"] = json::u8(QStringLiteral("canal %1").arg(i % 40));
    c["equipe_nome"] = "Casa";
    chegadas << ChegadaNaCaixa{ConversaDaCaixa(c), QStringLiteral("Ana Souza"), QString(), QStringLiteral("a1"),
                               QStringLiteral("Mensagem %1").arg(i), 1'700'000'000 + i};
  }
}

void mesclar(benchmark::State &s) {
  const auto atividade = [](const Conversation &c) { return c.updatedAt; };
  const auto ancora = [](const lista::Entrada &e) { return e.tipo == lista::TipoDeEntrada::inicioDosChats; };
  for (auto _ : s) {
    // The list hands over rows it owns (linhasParaMostrar moves them in).
    s.PauseTiming();
    QList<lista::Entrada> proprias = linhas;
    proprias.detach();
    s.ResumeTiming();
    const QList<lista::Entrada> r = lista::mesclarCompartilhadas(std::move(proprias), salas, atividade, ancora);
    benchmark::DoNotOptimize(r.size());
  }
}

void ordenacaoCrua(benchmark::State &s) {
  for (auto _ : s) {
    std::vector<std::pair<qint64, int>> pares;
    pares.reserve(size_t(linhas.size() + salas.size()));
    for (int i = 0; i < linhas.size(); ++i) pares.emplace_back(linhas[i].conversa.updatedAt, i);
    for (int i = 0; i < salas.size(); ++i) pares.emplace_back(salas[i].atividade * 1000, -1 - i);
    std::stable_sort(pares.begin(), pares.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    benchmark::DoNotOptimize(pares.data());
  }
}

void chegadasNasFaixas(benchmark::State &s) {
  FaixasDoTopo faixas([](std::chrono::milliseconds, std::function<void()>) { return std::unique_ptr<TemporizadorDaFaixa>(); });
  for (auto _ : s) {
    for (const ChegadaNaCaixa &c : chegadas) faixas.mostrar(faixaDaChegada(c, nullptr), true);
    benchmark::DoNotOptimize(faixas.quantidade());
    faixas.limpar();
  }
}

void modeloCru(benchmark::State &s) {
  QStandardItemModel m;
  for (auto _ : s) {
    for (const ChegadaNaCaixa &c : chegadas) {
      auto *i = new QStandardItem(c.conversa.nome());
      i->setData(QString(c.autor + QStringLiteral(": ") + c.texto), Qt::UserRole + 1);
      m.insertRow(0, i);
      if (m.rowCount() > FaixasDoTopo::kMaximo) m.removeRow(m.rowCount() - 1);
    }
    benchmark::DoNotOptimize(m.rowCount());
    m.clear();
  }
}

BENCHMARK(mesclar)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(ordenacaoCrua)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(chegadasNasFaixas)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(modeloCru)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  montar();
  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("mesclarCompartilhadas de 10.000 chats e 500 salas", "mesclar/iterations:20",
                "ordenacaoCrua/iterations:20", 0);
  coletor.linha("1.000 chegadas nas faixas do topo, por chegada", "chegadasNasFaixas/iterations:20",
                "modeloCru/iterations:20", 0, 1000);
  return 0;
}
