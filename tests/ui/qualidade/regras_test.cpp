// The rules of answer quality, the problem-reports desk and the charges
// overview by tables: the scoreboard's reading and texts, the reports'
// reading, counters, filters, relative times and decision texts, and the
// charges' reading, filters, order and names.
#include "llm/llm_exception.h"
#include "ui/operacoes/regras_da_qualidade.h"

#include <gtest/gtest.h>

using namespace operacoes;

namespace {
Json js(const char *t) { return Json::parse(t); }
} // namespace

// One answer mixes good values with values of the wrong kind, because a single bad field must not
// cost the rest of the scoreboard. The good count 3 survives between an oversized number and a
// text.
TEST(RegrasDaQualidade, PlacarLeContagensETaxasDoJeitoQueVierem) {
  const Placar p = lerPlacar(js(R"({"total": 1e300, "up": 3, "down": "2", "positive_rate": 5,
      "models": [{"name": "gpt-4o", "total": 4, "up": 3, "down": 1, "positive_rate": 0.75}, 7, "x",
                 {"name": "a\u0007b\nc", "positive_rate": -1}],
      "reasons": "texto", "modes": [{"positive_rate": "0.8"}]})"));
  // 1e300 is a JSON number but fits no 64-bit count, so it reads as 0 instead of overflowing in a
  // cast.
  EXPECT_EQ(p.total, 0);
  EXPECT_EQ(p.up, 3);
  // A count sent as text is not converted: "2" reads as 0.
  EXPECT_EQ(p.down, 0);
  // Rates are held to the range 0 to 1, so 5 becomes 1.0 here and -1 becomes 0.0 in the second
  // model row.
  EXPECT_EQ(p.taxa, 1.0);
  ASSERT_EQ(p.quebras[0].size(), 2u);  // only the objects, in order
  EXPECT_EQ(p.quebras[0][0].nome, QStringLiteral("gpt-4o"));
  EXPECT_EQ(p.quebras[0][0].taxa, 0.75);
  // Each control character turns into one space: the bell and the line break in the name give "a b
  // c", which stays on one line.
  EXPECT_EQ(p.quebras[0][1].nome, QStringLiteral("a b c"));
  EXPECT_EQ(p.quebras[0][1].taxa, 0.0);
  // Index 4 is "reasons", as indiceDaQuebra confirms in the next test. A text where a list belongs
  // gives no rows and no exception.
  EXPECT_TRUE(p.quebras[4].empty());
  ASSERT_EQ(p.quebras[3].size(), 1u);
  EXPECT_EQ(p.quebras[3][0].taxa, 0.0);
  // A top-level array also reads as an empty scoreboard. This reader is more lenient than
  // lerRelatos and lerFaturas, which throw when their list has the wrong kind.
  EXPECT_EQ(lerPlacar(js("[1]")).total, 0);
}

TEST(RegrasDaQualidade, NomesTaxasETonsDoPlacar) {
  struct Nome {
    const char *nome, *texto;
  } nomes[] = {{"incorrect", "Incorreta"},          {"ignored_request", "Não seguiu o pedido"},
               {"looped", "Travou ou repetiu"},     {"tool_failed", "Ferramentas falharam"},
               {"unclear", "Confusa ou incompleta"}, {"offensive", "Ofensiva ou inadequada"},
               {"without_reason", "Sem motivo informado"}, {"unknown", "Não informado"},
               {"", "Não informado"},               {"too_slow", "too_slow"},
               {"Unknown", "Unknown"}};
  // Known codes are matched with their exact case, so "unknown" is translated and "Unknown" passes
  // through as it came. An empty name counts as unknown, and a code without a translation, such as
  // "too_slow", is shown raw.
  for (const Nome &n : nomes) EXPECT_EQ(nomeDaLinha(QString::fromUtf8(n.nome)), QString::fromUtf8(n.texto)) << n.nome;
  // The total matters to the text when the rate is zero: no answers at all gives "0%", while three
  // answers with none positive give "0.0%". The tone looks at the rate alone: 0.8 itself is
  // already "success", 0.79 is "warning", and 0 is "neutral" whatever the total.
  struct Taxa {
    double taxa;
    qint64 total;
    const char *texto, *tom;
  } taxas[] = {{0.875, 8, "87.5%", "success"}, {0.8, 5, "80.0%", "success"}, {0.79, 100, "79.0%", "warning"},
               {0.001, 1000, "0.1%", "warning"}, {0, 0, "0%", "neutral"},   {0, 3, "0.0%", "neutral"},
               {1, 12345, "100.0%", "success"}};
  for (const Taxa &t : taxas) {
    EXPECT_EQ(textoDaTaxa(t.taxa, t.total), QString::fromLatin1(t.texto)) << t.taxa;
    EXPECT_EQ(tomDaTaxa(t.taxa), QString::fromLatin1(t.tom)) << t.taxa;
  }
  // A single negative answer is enough to leave the neutral tone.
  EXPECT_EQ(tomDasNegativas(0), QStringLiteral("neutral"));
  EXPECT_EQ(tomDasNegativas(1), QStringLiteral("warning"));
  // The lookup takes the code used in the answer, not the label on the screen, and gives -1 for a
  // name it does not know.
  EXPECT_EQ(indiceDaQuebra(QStringLiteral("reasons")), 4);
  EXPECT_EQ(indiceDaQuebra(QStringLiteral("Motivos")), -1);
}

TEST(RegrasDaQualidade, RelatosLidosContadosEFiltrados) {
  const std::vector<Relato> r = lerRelatos(js(R"({"relatos": [
      {"id": 1, "titulo": "Login falhou", "solicitante": "ana", "prioridade": "ALTA"},
      {"id": "r2", "titulo": "Tela branca", "descricao": "Depois do login falhou tudo", "aprovado": true},
      {"id": "r3", "titulo": "Fechado aprovado", "aprovado": true, "status": "done"},
      {"id": "r4", "titulo": "Fechado esperando", "aprovado": false, "status": "done", "prioridade": "alta"},
      {"id": "r5", "titulo": "Texto", "aprovado": "true", "status": "DONE", "dossie": "login", "fluxo": "login",
       "prioridade": 5},
      "nao e objeto"]})"));
  ASSERT_EQ(r.size(), 5u);
  // A numeric id is accepted and kept as text, so the decisions can send it back as a string.
  EXPECT_EQ(r[0].id, QStringLiteral("1"));
  // Priority ignores case, unlike status, where "DONE" in the fifth report does not count as
  // closed.
  EXPECT_TRUE(r[0].alta);
  // The fifth report has the right words in the wrong kinds. The text "true" is no approval,
  // "DONE" is not "done", and the number 5 is no priority, so each flag stays false.
  EXPECT_FALSE(r[4].aprovado);
  EXPECT_FALSE(r[4].encerrado);
  EXPECT_FALSE(r[4].alta);
  // The counters overlap. r4 is closed and still counts both as waiting and as high priority,
  // while r3 is approved but closed and so is left out of the approved ones.
  const ContagemDeRelatos c = contarRelatos(r);
  EXPECT_EQ(c.aguardando, 3);  // r1, r4 (closed but never approved), r5
  EXPECT_EQ(c.aprovados, 1);
  EXPECT_EQ(c.alta, 2);
  // The expected values are positions in r, in the order received. The "aguardando" filter leaves
  // closed reports out, so it shows 2 rows where the counter of the same name says 3.
  struct Caso {
    const char *status, *prioridade, *busca;
    std::vector<int> visiveis;
  } casos[] = {{"aguardando", "todas", "", {0, 4}},
               {"aprovados", "todas", "", {1}},
               {"encerrados", "todas", "", {2, 3}},
               {"todos", "todas", "", {0, 1, 2, 3, 4}},
               {"todos", "alta", "", {0, 3}},
               {"todos", "normal", "", {1, 2, 4}},
               {"todos", "todas", "  LOGIN ", {0, 1}},  // not the dossier nor the flow
               {"todos", "todas", "ana", {0}},
               {"aguardando", "alta", "tela", {}}};
  // The search is trimmed and ignores case. "  LOGIN " finds the first report by its title and the
  // second by its description; "ana" finds one by its requester.
  for (const Caso &k : casos)
    EXPECT_EQ(relatosVisiveis(r, QString::fromLatin1(k.status), QString::fromLatin1(k.prioridade),
                              QString::fromLatin1(k.busca)),
              k.visiveis)
        << k.status << " " << k.prioridade << " " << k.busca;
  // A missing or null list means no reports. A list of another kind throws instead, which lets a
  // caller tell an empty desk from a broken answer.
  EXPECT_TRUE(lerRelatos(js(R"({"x": 1})")).empty());
  EXPECT_TRUE(lerRelatos(js(R"({"relatos": null})")).empty());
  EXPECT_THROW(lerRelatos(js(R"({"relatos": "texto"})")), LlmException);
}

TEST(RegrasDaQualidade, QuandoDoRelato) {
  // A fixed present makes the relative texts independent of the clock of the machine.
  const QDateTime agora = QDateTime::fromString(QStringLiteral("2026-03-15T12:00:00Z"), Qt::ISODate);
  // Writes the moment s seconds before the fixed present in UTC; a negative s lies in the future.
  auto antes = [&](qint64 s) { return agora.addSecs(-s).toUTC().toString(Qt::ISODate); };
  // Minutes and hours are truncated, not rounded: 90 seconds give "1min", and 11:00:00.250 is 59
  // min 59.75 s ago, so "59min". A future date keeps its minus sign. 01:00 at +14:00 on the 16th
  // is 11:00 UTC on the 15th, hence "1h". Beyond the days written as "3d", the text becomes the
  // local day and month.
  struct Caso {
    QString criado;
    QString texto;
  } casos[] = {{antes(90), QStringLiteral("1min")},
               {antes(0), QStringLiteral("0min")},
               {antes(-5 * 60), QStringLiteral("-5min")},
               {antes(3 * 3600), QStringLiteral("3h")},
               {antes(30 * 3600), QStringLiteral("ontem")},
               {antes(3 * 86400), QStringLiteral("3d")},
               {antes(10 * 86400), agora.addSecs(-10 * 86400).toLocalTime().toString(QStringLiteral("dd/MM"))},
               {QStringLiteral("2026-03-15T11:00:00.250Z"), QStringLiteral("59min")},
               {QStringLiteral("2026-03-16T01:00:00+14:00"), QStringLiteral("1h")},
               {QStringLiteral("2026-13-45"), QString()},
               {QString(), QString()},
               {QStringLiteral("ontem"), QString()}};
  for (const Caso &c : casos) EXPECT_EQ(quando(c.criado, agora), c.texto) << c.criado.toStdString();
  // Without a zone it is local time.
  const QString local = agora.toLocalTime().addSecs(-120).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
  // Reading this text as UTC would shift it by the machine's offset, so the check tells the two
  // readings apart wherever local time is not UTC.
  EXPECT_EQ(quando(local, agora), QStringLiteral("2min"));
}

TEST(RegrasDaQualidade, TextosDaDecisao) {
  EXPECT_EQ(tituloDaDecisao(QStringLiteral("approve")), QStringLiteral("Aprovar este conserto?"));
  EXPECT_EQ(tituloDaDecisao(QStringLiteral("requeue")), QStringLiteral("Devolver para a fila?"));
  EXPECT_EQ(tituloDaDecisao(QStringLiteral("complete")), QStringLiteral("Encerrar este relato?"));
  // Approving explains its consequence, while closing shows just the title it was given.
  EXPECT_TRUE(textoDaDecisao(QStringLiteral("approve"), QStringLiteral("T")).startsWith(QStringLiteral("A aprovação")));
  EXPECT_EQ(textoDaDecisao(QStringLiteral("complete"), QStringLiteral("T")), QStringLiteral("T"));
  // Acceptance needs the boolean true in "ok"; the text "true" is a refusal even though its error
  // is then shown. An error that is an object appears as compact JSON, and an answer without one
  // falls back to the general sentence. An empty dossier adds no second line.
  struct Caso {
    const char *acao, *resposta, *barra;
    bool aceita;
  } casos[] = {
      {"approve", R"({"ok": true, "dossie": "D-12"})", "Aprovado. Foi para a fila de conserto.\nD-12", true},
      {"approve", R"({"ok": true, "dossie": ""})", "Aprovado. Foi para a fila de conserto.", true},
      {"requeue", R"({"ok": true})", "Devolvido para a fila.", true},
      {"complete", R"({"ok": true})", "Encerrado.", true},
      {"approve", R"({"ok": "true", "error": "Já aprovado."})", "Já aprovado.", false},
      {"approve", R"({"ok": false, "error": {"code": 7}})", R"({"code":7})", false},
      {"complete", R"({"ok": false})", "Não consegui decidir agora.", false},
      {"complete", R"([true])", "Não consegui decidir agora.", false}};
  for (const Caso &c : casos) {
    // Starts at the opposite of the expected value, so a call that leaves the output parameter
    // untouched fails the check.
    bool aceita = !c.aceita;
    EXPECT_EQ(barraDaDecisao(QString::fromLatin1(c.acao), js(c.resposta), aceita), QString::fromUtf8(c.barra))
        << c.resposta;
    EXPECT_EQ(aceita, c.aceita) << c.resposta;
  }
}

TEST(RegrasDaQualidade, FaturasLidasFiltradasEOrdenadas) {
  const Faturas f = lerFaturas(js(R"({"moeda": " usd", "faturado_centavos": 1500.9, "pendente_centavos": 0,
      "data": [
        {"id": "f1", "nome": "Ana", "email": "ana@x.org", "plano_nome": "Pro Anual", "plano": "pro",
         "criado_em": 300, "valor_centavos": 1990, "status": "paid"},
        {"id": "F2-ABC", "nome": "Bruno", "plano": "plus", "criado_em": 100, "status": "waiting",
         "valor_centavos": 1e300},
        {"id": "f3", "nome": "Caio", "criado_em": "ontem", "status": "Paid", "valor_centavos": "10"},
        {"id": "f4", "nome": "Dora", "criado_em": 200, "status": "pending"},
        {"id": "f5", "nome": "Eva", "criado_em": 400, "status": "expired"},
        [1]]})"));
  ASSERT_EQ(f.faturas.size(), 5u);
  // The reader keeps the currency exactly as sent, space included; trimming and capitals are left
  // to dinheiro, which writes " usd" as "USD".
  EXPECT_EQ(f.moeda, QStringLiteral(" usd"));
  // Fractions of a cent are cut, not rounded: 1500.9 gives 1500.
  EXPECT_EQ(f.recebido, 1500);
  // The plan's name wins over its code, and the code fills in when the name is missing, as for the
  // second charge.
  EXPECT_EQ(f.faturas[0].plano, QStringLiteral("Pro Anual"));
  EXPECT_EQ(f.faturas[1].plano, QStringLiteral("plus"));
  // Inside a charge, an amount that is out of range or of the wrong kind becomes 0 and the charge
  // stays in the list.
  EXPECT_EQ(f.faturas[1].valor, 0);
  // A date that is not a number becomes 0, the value that data writes as a dash.
  EXPECT_EQ(f.faturas[2].criadoEm, 0);
  EXPECT_EQ(f.faturas[2].valor, 0);
  // The expected values are positions in f.faturas. The dates are 300, 100, none, 200 and 400, so
  // newest first gives 4, 0, 3, 1, 2. Oldest first is the exact reverse, which puts the undated
  // charge at the top.
  struct Caso {
    const char *filtro, *busca;
    bool novas;
    std::vector<int> visiveis;
  } casos[] = {{"", "", true, {4, 0, 3, 1, 2}},   // no date sorts last
               {"", "", false, {2, 1, 3, 0, 4}},
               {"pending", "", true, {3, 1}},      // "waiting" too
               {"paid", "", true, {0}},            // not "Paid"
               {"expired", "", true, {4}},
               {"", " f2-abc ", true, {1}},        // the id
               {"", "ANUAL", true, {0}},           // the plan's name
               {"", "plus", true, {}},             // not the plan's code
               {"", "ana@x", true, {0}}};
  for (const Caso &k : casos)
    EXPECT_EQ(faturasVisiveis(f.faturas, QString::fromLatin1(k.filtro), QString::fromLatin1(k.busca), k.novas),
              k.visiveis)
        << k.filtro << " " << k.busca << " " << k.novas;
  // An empty object is a valid answer: no charges, and the currency falls back to BRL.
  EXPECT_EQ(lerFaturas(js("{}")).moeda, QStringLiteral("BRL"));
  // The list and the totals are strict where a single charge is lenient. A textual total throws,
  // although the textual amount of f3 above just read as 0.
  EXPECT_THROW(lerFaturas(js(R"({"data": {}})")), LlmException);
  EXPECT_THROW(lerFaturas(js(R"({"data": [], "pendente_centavos": "10"})")), LlmException);
  EXPECT_THROW(lerFaturas(js(R"({"faturado_centavos": true})")), LlmException);
}

TEST(RegrasDaQualidade, NomesCoresDinheiroEDatasDasFaturas) {
  struct Caso {
    const char *status, *nome, *cor;
  } casos[] = {{"paid", "paga", "pago"},       {"expired", "vencida", "expirado"}, {"pending", "pendente", "outro"},
               {"waiting", "pendente", "outro"}, {"refunded", "refunded", "outro"}, {"Paid", "Paid", "outro"}};
  // The name and the colour are chosen separately: "waiting" shares its name with "pending", while
  // an unknown status keeps its own text and takes the colour "outro".
  for (const Caso &c : casos) {
    EXPECT_EQ(nomeDoStatus(QString::fromLatin1(c.status)), QString::fromLatin1(c.nome));
    EXPECT_EQ(corDoStatus(QString::fromLatin1(c.status)), QString::fromLatin1(c.cor));
  }
  // Amounts are whole cents with a comma for decimals and a dot for thousands. BRL gets its
  // symbol; another currency is written as its code.
  EXPECT_EQ(dinheiro(123456, QStringLiteral("BRL")), QStringLiteral("R$ 1.234,56"));
  EXPECT_EQ(dinheiro(990, QStringLiteral(" usd")), QStringLiteral("USD 9,90"));
  EXPECT_EQ(data(0), QStringLiteral("—"));
  // The day depends on the machine's time zone, so the expected text comes from the same local
  // conversion instead of a fixed date.
  EXPECT_EQ(data(86400 * 40), QDateTime::fromSecsSinceEpoch(86400 * 40).toString(QStringLiteral("dd/MM/yyyy")));
}
