// The coding scoreboard kept on this computer: what one turn records, the
// caps and bounds, unreadable stored text, the summary and the replay.
#include "core/codigo/metricas_coding.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Each test gets its own store, backed by a vault in memory. The base class must be set up first,
// because the store is opened on its folder.
class MetricasCodingTest : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    // The clock is fixed, so the stored day is predictable. A three-digit year also shows that the
    // day is padded to four digits, as "0987-03-04".
    metricas = std::make_unique<MetricasCoding>(*store, [] { return QDate(987, 3, 4); });
  }
  void TearDown() override {
    // Released in reverse order of creation: the metrics object was built on the store, and the
    // store on the folders that the base class then tears down.
    metricas.reset();
    store.reset();
    ComPastas::TearDown();
  }
  // The cost stays unset here, so a test that wants one must give it. What this struct calls
  // trocasDeMotor is stored and summed as "fallbacks".
  MetricasDoTurno turno(const QString &status, qint64 duracao = 1000) {
    MetricasDoTurno t;
    t.status = status;
    t.duracaoMs = duracao;
    t.ferramentas = 3;
    t.testes = 1;
    t.falhas = 1;
    t.trocasDeMotor = 0;
    t.rodadas = 2;
    t.tokens = 500;
    return t;
  }
  std::shared_ptr<CofreEmMemoria> cofre = std::make_shared<CofreEmMemoria>();
  std::unique_ptr<Store> store;
  std::unique_ptr<MetricasCoding> metricas;
};

TEST_F(MetricasCodingTest, UmTurnoGravadoNaFormaGuardada) {
  MetricasDoTurno t = turno(QStringLiteral("completed"));
  t.custoCentavos = 12;
  // The spy has to be connected before the turn is recorded, or the signal would go uncounted.
  QSignalSpy mudou(metricas.get(), &MetricasCoding::mudou);
  rodar(metricas->registrar(t));
  EXPECT_EQ(mudou.count(), 1);
  ASSERT_TRUE(store->eventosMetricasCoding().has_value());
  EXPECT_EQ(*store->eventosMetricasCoding(),
            QStringLiteral("[{\"dia\":\"0987-03-04\",\"status\":\"completed\",\"ferramentas\":3,\"testes\":1,"
                           "\"falhas\":1,\"fallbacks\":0,\"duracao_ms\":1000,\"rodadas\":2,\"tokens\":500,"
                           "\"custo_centavos\":12}]"));
  // Written through: a store read again from disk has it.
  rodar(store->gravado());
  // Opened on the same folder with the same vault object, so what it reads can be compared with
  // what the first store wrote.
  Store relida(pastas.suporte, cofre);
  rodar(relida.init());
  EXPECT_EQ(MetricasCoding(relida).eventos().size(), 1);
}

TEST_F(MetricasCodingTest, DesligadoNaoGrava) {
  // Switching the metrics off makes registrar finish without error and without creating the stored
  // key, not even as an empty list.
  rodar(store->setMetricasCoding(false));
  rodar(metricas->registrar(turno(QStringLiteral("completed"))));
  EXPECT_TRUE(metricas->eventos().isEmpty());
  EXPECT_FALSE(store->eventosMetricasCoding().has_value());
}

TEST_F(MetricasCodingTest, EstadosELimites) {
  // "streaming" is not a final status, so it is recorded as failed. The 90000000 ms are 25 hours
  // and are cut to 86400000, a full day.
  MetricasDoTurno t = turno(QStringLiteral("streaming"), 90000000);
  t.tokens = -5;
  t.ferramentas = 20000;
  t.trocasDeMotor = 5000;
  // A negative cost becomes 0 but still counts as reported, unlike an unset one, which leaves the
  // field empty.
  t.custoCentavos = -1;
  rodar(metricas->registrar(t));
  const EventoMetricaCoding e = metricas->eventos().at(0);
  EXPECT_EQ(e.status, QStringLiteral("failed"));
  EXPECT_EQ(e.duracaoMs, 86400000);
  EXPECT_EQ(e.tokens, 0);
  EXPECT_EQ(e.ferramentas, 10000);
  EXPECT_EQ(e.fallbacks, 1000);
  EXPECT_EQ(e.custoCentavos, 0);
  // Without a reported cost, no key at all.
  rodar(metricas->registrar(turno(QStringLiteral("cancelled"))));
  EXPECT_FALSE(metricas->eventos().at(1).custoCentavos.has_value());
  EXPECT_FALSE(metricas->eventos().at(1).toJson().contains("custo_centavos"));
}

TEST_F(MetricasCodingTest, QuatrocentosNoMaximoOsMaisAntigosSaem) {
  // The list is stored directly, filled to the limit, with tokens numbering the entries from 0 to
  // 399. One more turn must push out entry 0, so the first one left has 1 and the size stays 400.
  Json lista = Json::array();
  for (int i = 0; i < 400; ++i) {
    EventoMetricaCoding e;
    e.dia = QStringLiteral("2025-01-01");
    e.status = QStringLiteral("completed");
    e.tokens = i;
    lista.push_back(e.toJson());
  }
  rodar(store->setEventosMetricasCoding(json::qtexto(lista)));
  MetricasDoTurno t = turno(QStringLiteral("blocked"));
  t.tokens = 999999;
  rodar(metricas->registrar(t));
  const QList<EventoMetricaCoding> eventos = metricas->eventos();
  ASSERT_EQ(eventos.size(), 400);
  EXPECT_EQ(eventos.first().tokens, 1);
  EXPECT_EQ(eventos.last().tokens, 999999);
  EXPECT_EQ(eventos.last().status, QStringLiteral("blocked"));
}

TEST_F(MetricasCodingTest, TurnosQueTerminamJuntosSaoTodosContados) {
  // All three are started before any is awaited. Each adds to the same stored list, so if two of
  // them worked from the same old copy, the later write would erase the other's turn.
  auto a = metricas->registrar(turno(QStringLiteral("completed")));
  auto b = metricas->registrar(turno(QStringLiteral("failed")));
  auto c = metricas->registrar(turno(QStringLiteral("blocked")));
  rodar(std::move(a));
  rodar(std::move(b));
  rodar(std::move(c));
  EXPECT_EQ(metricas->eventos().size(), 3);
}

TEST_F(MetricasCodingTest, TextoIlegivelDaPlacarVazio) {
  // In these cases one bad number spoils the whole list: in the last text the sound first element
  // is lost along with the one whose count is out of range.
  const char *textos[] = {
      "não é json",
      "{\"status\":\"completed\"}",
      "[{\"status\":\"completed\",\"tokens\":\"dez\"}]",
      "[{\"status\":\"completed\"},{\"status\":\"failed\",\"testes\":1e300}]",
  };
  for (const char *t : textos) {
    rodar(store->setEventosMetricasCoding(QString::fromUtf8(t)));
    EXPECT_TRUE(metricas->eventos().isEmpty()) << t;
    EXPECT_EQ(metricas->resumo().tarefas, 0) << t;
  }
  // The next turn replaces the unreadable text.
  rodar(metricas->registrar(turno(QStringLiteral("completed"))));
  EXPECT_EQ(metricas->eventos().size(), 1);
  // Elements with a status of none of the four, or not maps, drop alone.
  rodar(store->setEventosMetricasCoding(QStringLiteral(
      "[1,{\"status\":\"streaming\"},{\"status\":\"completed\",\"tokens\":2.9,\"dia\":5},{\"dia\":\"x\"}]")));
  const QList<EventoMetricaCoding> e = metricas->eventos();
  // Of the four elements only the completed one stays, with 2.9 cut to 2 and the numeric day
  // turned into text.
  ASSERT_EQ(e.size(), 1);
  EXPECT_EQ(e[0].tokens, 2);
  EXPECT_EQ(e[0].dia, QStringLiteral("5"));
}

TEST_F(MetricasCodingTest, Resumo) {
  // With no turns the average must be 0 and not the result of a division by zero. The cost key is
  // absent, while the flag saying whether a cost was reported is present and false.
  const ResumoMetricasCoding vazio = metricas->resumo();
  EXPECT_EQ(vazio.tarefas, 0);
  EXPECT_EQ(vazio.rodadasMedias, 0.0);
  EXPECT_FALSE(vazio.toJson().contains("custo_centavos"));
  EXPECT_FALSE(vazio.toJson()["custo_informado_pelo_provedor"].get<bool>());

  // The three turns give durations of 3001 ms, whose mean is cut to 1000, and 2 + 3 + 2 = 7
  // rounds. Every turn carries falhas = 1, yet the summary expects 1 and not 3: there the field
  // counts turns that ended as failed. The cancelled turn counts only in the total of tasks.
  MetricasDoTurno a = turno(QStringLiteral("completed"), 1000);
  MetricasDoTurno b = turno(QStringLiteral("failed"), 1000);
  b.custoCentavos = 12;
  b.rodadas = 3;
  MetricasDoTurno c = turno(QStringLiteral("cancelled"), 1001);
  c.trocasDeMotor = 2;
  for (const MetricasDoTurno &t : {a, b, c}) rodar(metricas->registrar(t));
  const ResumoMetricasCoding r = metricas->resumo();
  EXPECT_EQ(r.tarefas, 3);
  EXPECT_EQ(r.concluidas, 1);
  EXPECT_EQ(r.bloqueadas, 0);
  EXPECT_EQ(r.falhas, 1);
  EXPECT_EQ(r.testes, 3);
  EXPECT_EQ(r.fallbacks, 2);
  EXPECT_EQ(r.duracaoMediaMs, 1000);
  EXPECT_DOUBLE_EQ(r.rodadasMedias, 7.0 / 3.0);
  EXPECT_EQ(r.tokens, 1500);
  EXPECT_EQ(r.custoCentavos, 12);
  EXPECT_TRUE(r.custoInformadoPeloProvedor);
  // The order of the keys is checked too, not just their presence.
  std::vector<std::string> chaves;
  const Json j = r.toJson();
  for (auto it = j.begin(); it != j.end(); ++it) chaves.push_back(it.key());
  EXPECT_EQ(chaves, (std::vector<std::string>{"tarefas", "concluidas", "bloqueadas", "falhas", "testes", "fallbacks",
                                              "duracao_media_ms", "rodadas_medias", "tokens", "custo_centavos",
                                              "custo_informado_pelo_provedor"}));
}

TEST_F(MetricasCodingTest, SomasQueNaoEstouram) {
  // Stored directly, so registrar's bounds have not touched these values. Two of the largest
  // 64-bit number would wrap to a negative sum: the token total must stop at the maximum, and the
  // mean duration must stay positive.
  rodar(store->setEventosMetricasCoding(QStringLiteral(
      "[{\"status\":\"completed\",\"tokens\":9223372036854775807,\"duracao_ms\":9223372036854775807},"
      "{\"status\":\"completed\",\"tokens\":9223372036854775807,\"duracao_ms\":9223372036854775807}]")));
  const ResumoMetricasCoding r = metricas->resumo();
  EXPECT_EQ(r.tokens, std::numeric_limits<qint64>::max());
  EXPECT_GT(r.duracaoMediaMs, 0);
}

TEST_F(MetricasCodingTest, ReplayDosCemMaisNovosELimpar) {
  // The rounds number the entries from 0 to 149. The replay runs from newest to oldest and stops
  // at a hundred, hence 149 first and 149 - 99 = 50 last.
  Json lista = Json::array();
  for (int i = 0; i < 150; ++i) {
    EventoMetricaCoding e;
    e.status = QStringLiteral("completed");
    e.rodadas = i;
    lista.push_back(e.toJson());
  }
  rodar(store->setEventosMetricasCoding(json::qtexto(lista)));
  const Json replay = metricas->replaySanitizado();
  ASSERT_EQ(replay.size(), 100u);
  EXPECT_EQ(replay[0]["rodadas"].get<int>(), 149);
  EXPECT_EQ(replay[99]["rodadas"].get<int>(), 50);
  QSignalSpy mudou(metricas.get(), &MetricasCoding::mudou);
  // Clearing removes the stored key itself instead of leaving an empty list, and announces the
  // change once.
  rodar(metricas->limpar());
  EXPECT_EQ(mudou.count(), 1);
  EXPECT_FALSE(store->eventosMetricasCoding().has_value());
  EXPECT_EQ(metricas->resumo().tarefas, 0);
}

}  // namespace
