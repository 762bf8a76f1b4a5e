// The stand-in's routes for the three pages, through the real client: the
// reports' origins, order and "limite", the decisions it takes and refuses,
// the charges' "limite", the scoreboard's period, and the mode that ignores
// "limite".
#include "llm/llm_exception.h"
#include "support/rodar.h"
#include "sync/qb_sync.h"
#include "tools/servico/administracao_falsa.h"
#include "tools/servico/servico_da_conta.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Each test gets its own service and an administrator's key, so the lists it fills and the
// requests it counts start fresh. SetUp must run before cliente, which needs both the address and
// the key.
class ServicoDaQualidade : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(servico.ouvir(), 0);
    chave = servico.criarConta(QStringLiteral("chefe@vexora.example.org"), QStringLiteral("senha123"));
    servico.definirPapel(chave, QStringLiteral("admin"));
  }
  // Builds a new client from the current address and key. The role lives on the service, so
  // changing it needs no new key.
  QbSync cliente() { return QbSync(servico.baseUrl(), chave, std::chrono::seconds(20)); }
  ServicoDaConta servico;
  QString chave;
};

TEST_F(ServicoDaQualidade, RelatosPorOrigemMaisNovosPrimeiroEDecisoes) {
  AdministracaoFalsa &adm = servico.administracao();
  // Odd numbers carry this program's origin, which gives 35 of the 70. Minutes wrap at 60, so the
  // last ten reports repeat the dates of the first ten.
  for (int i = 0; i < 70; ++i)
    adm.relatos.append(QJsonObject{{"id", QStringLiteral("r%1").arg(i)},
                                   {"origem", i % 2 ? "zade-vexora-ia" : "outro"},
                                   {"criado_em", QStringLiteral("2026-01-01T00:%1:00Z").arg(i % 60, 2, 10, QLatin1Char('0'))}});
  QbSync c = cliente();
  // The origins travel as one comma-separated text. The 35 matches stay under the limit of 60, so
  // this size tests the filter alone.
  const Json deste = rodar(c.relatos(QStringLiteral("zade-vexora-ia,app-automatico")));
  ASSERT_EQ(deste["relatos"].size(), 35u);
  const Json todos = rodar(c.relatos(QString()));
  ASSERT_EQ(todos["relatos"].size(), 60u);  // "limite"
  // The newest is number 59; number 69 was appended last but carries minute 09. The order
  // therefore comes from the dates, not from insertion.
  EXPECT_EQ(todos["relatos"][0]["criado_em"], "2026-01-01T00:59:00Z");
  EXPECT_TRUE(servico.pedidosDe(QStringLiteral("GET /v1/qb/admin/relatos")).last().alvo.endsWith("?origem=&limite=60"));

  // The cases run in order against the same report, each one starting from the state the previous
  // one left. Reordering them changes the expected answers.
  struct Caso {
    const char *id, *acao;
    bool ok;
    const char *erro;
  } casos[] = {{"r1", "requeue", false, "Só um relato aprovado volta para a fila."},
               {"r1", "approve", true, ""},
               {"r1", "approve", false, "Este relato já foi aprovado."},
               {"r1", "requeue", true, ""},
               {"r1", "complete", true, ""},
               {"r1", "approve", false, "Este relato já foi encerrado."},
               {"nada", "approve", false, "Relato não encontrado."},
               {"r2", "apagar", false, "Decisão desconhecida."}};
  for (const Caso &k : casos) {
    const Json r = rodar(c.decidirRelato(QString::fromLatin1(k.id), QString::fromLatin1(k.acao)));
    // The default is the opposite of the expected value, so an answer without "ok" fails.
    EXPECT_EQ(r.value("ok", !k.ok), k.ok) << k.id << " " << k.acao;
    EXPECT_EQ(QString::fromStdString(r.value("error", std::string())), QString::fromUtf8(k.erro)) << k.acao;
  }
  // r1 ends both approved and closed, and its last approval was refused as closed, so that state
  // is checked first.
  const QJsonObject r1 = adm.relatos.at(1).toObject();
  EXPECT_TRUE(r1.value("aprovado").toBool());
  EXPECT_EQ(r1.value("status").toString(), QStringLiteral("done"));
  EXPECT_EQ(r1.value("dossie").toString(), QStringLiteral("D-1"));

  // Refused to an account that is not an administrator.
  servico.definirPapel(chave, QStringLiteral("user"));
  QbSync recusado = cliente();
  // The missing role surfaces as an exception, unlike the refused decisions above, which come back
  // as ordinary answers with "ok" false. The next check makes sure the report was left unchanged.
  EXPECT_THROW(rodar(recusado.decidirRelato(QStringLiteral("r3"), QStringLiteral("approve"))), LlmException);
  EXPECT_FALSE(adm.relatos.at(3).toObject().value("aprovado").toBool());
}

TEST_F(ServicoDaQualidade, FaturasPlacarEModoQueIgnoraOLimite) {
  AdministracaoFalsa &adm = servico.administracao();
  for (int i = 0; i < 250; ++i)
    adm.faturas.append(QJsonObject{{"id", QStringLiteral("f%1").arg(i)}, {"status", "paid"}, {"valor_centavos", 100}});
  adm.avaliacoes = QJsonArray{QJsonObject{{"dias_atras", 0}, {"up", true}, {"model", "m"}},
                              QJsonObject{{"dias_atras", 40}, {"up", false}, {"model", "m"}}};
  QbSync c = cliente();
  // The total covers the charges returned, not the ones stored: 200 of 100 cents make 20000, where
  // all 250 would make 25000.
  const Json f = rodar(c.adminFaturas());
  EXPECT_EQ(f["data"].size(), 200u);
  EXPECT_EQ(f["faturado_centavos"], 20000);
  // The rating from 40 days ago falls outside 30 days and inside 90, so the totals 1 and 2 tell
  // the periods apart.
  const Json p30 = rodar(c.adminFeedback(30));
  EXPECT_EQ(p30["total"], 1);
  EXPECT_EQ(p30["positive_rate"], 1.0);
  const Json p90 = rodar(c.adminFeedback(365));  // the client holds it to 90
  EXPECT_EQ(p90["total"], 2);
  EXPECT_EQ(p90["models"][0]["down"], 1);
  // A negative rating stored without a reason is still counted in that breakdown, under its own
  // code.
  EXPECT_EQ(p90["reasons"][0]["name"], "without_reason");
  EXPECT_TRUE(servico.pedidosDe(QStringLiteral("GET /v1/qb/admin/feedback")).last().alvo.endsWith("?days=90"));

  // With the volume set, both lists come back with 1000 entries, although 250 charges and no
  // reports were stored. The client passes on what it receives without cutting it to the limit it
  // asked for.
  adm.volume = 1000;
  EXPECT_EQ(rodar(c.adminFaturas())["data"].size(), 1000u);
  EXPECT_EQ(rodar(c.relatos(QString()))["relatos"].size(), 1000u);
}

} // namespace
