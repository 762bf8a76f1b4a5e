// The administration's rules by tables: tones, counts, grids, the home's
// counters, the account list's reading, technical accounts, the visible
// rows, the figures, the filter values and the last-access texts.
#include "llm/llm_exception.h"
#include "ui/admin/regras_da_admin.h"
#include "ui/admin/vexora_admin_menu.h"
#include "ui/comum/provedor_de_icones.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace admin;

namespace {
// The cases feed the rules raw JSON text: contas passes it through js and then lerContas, so the
// tables of accounts obey the same reading rules that LeituraDasContas checks.
Json js(const char *t) { return Json::parse(t); }
std::vector<Conta> contas(const char *t) { return lerContas(js(t)); }
// visiveis answers with indices into the account vector, in display order, so c must be the same
// vector that was filtered.
QStringList nomes(const std::vector<Conta> &c, const std::vector<int> &v) {
  QStringList r;
  for (int i : v) r << c[size_t(i)].nome;
  return r;
}
} // namespace

TEST(RegrasDaAdmin, TomDoStatus) {
  // Matching does not trim: " paid" with its leading space is neutral while "PAID" is success. A
  // missing status and an unknown word both fall back to neutral.
  struct Caso {
    std::optional<QString> status;
    Tom tom;
  } casos[] = {{QStringLiteral("PAID"), Tom::success},      {QStringLiteral(" paid"), Tom::neutral},
               {std::nullopt, Tom::neutral},                {QStringLiteral("Aprovado"), Tom::success},
               {QStringLiteral("no ar"), Tom::success},     {QStringLiteral("WAITING"), Tom::warning},
               {QStringLiteral("offline"), Tom::danger},    {QStringLiteral("qualquer"), Tom::neutral}};
  for (const Caso &c : casos) EXPECT_EQ(tomDoStatus(c.status), c.tom) << c.status.value_or("-").toStdString();
}

TEST(RegrasDaAdmin, ContagemEGrades) {
  // The singular is for exactly one, zero takes the plural, and the "2 de 5" form appears when
  // fewer are shown than exist.
  EXPECT_EQ(contagemDeResultados(1, 1), QStringLiteral("1 resultado"));
  EXPECT_EQ(contagemDeResultados(0, 0), QStringLiteral("0 resultados"));
  EXPECT_EQ(contagemDeResultados(2, 5), QStringLiteral("2 de 5"));
  // The widths sit on both sides of each limit: 1080, 820 and 610 are inclusive, and just below
  // 610 the grid drops from three columns straight to one. max caps the result, so 1200 with a max
  // of 3 gives 3 although the width alone would allow 5.
  struct Caso {
    double w;
    int max, colunas;
  } casos[] = {{1080, 5, 5}, {1079, 5, 4}, {820, 5, 4}, {819, 5, 3}, {610, 5, 3}, {609, 5, 1}, {1200, 3, 3}, {900, 4, 4}};
  for (const Caso &c : casos) EXPECT_EQ(colunasDaGrade(c.w, c.max), c.colunas) << c.w << " " << c.max;
  EXPECT_EQ(colunasDosAtalhos(919), 1);
  EXPECT_EQ(colunasDosAtalhos(920), 2);
}

TEST(RegrasDaAdmin, ContadoresDoPainel) {
  // The four arguments are the answers for accounts, charges, reports and the online summary, in
  // that order.
  const Contadores c = contadoresDoPainel(
      js(R"({"data": [{}, {}, 3]})"),
      js(R"({"data": [{"status": "pending"}, {"status": "PENDING"}, {"status": "waiting"}, {"status": "paid"}, 7]})"),
      js(R"({"relatos": [{}, {"aprovado": true}, {"aprovado": "true"}, {"aprovado": false}]})"),
      js(R"({"resumo": {"usuarios_online": 4.9}})"));
  // The accounts are counted by list length, so even the bare 3 counts.
  EXPECT_EQ(c.contas, 3);
  // Status is compared without regard to case; "waiting" is not pending here, and the bare 7 is
  // skipped instead of failing.
  EXPECT_EQ(c.cobrancasPendentes, 2);
  // Only a boolean true takes a report out of the queue: the empty object, the text "true" and
  // false all still wait.
  EXPECT_EQ(c.relatosAguardando, 3);
  // A fractional count is cut, not rounded: 4.9 becomes 4.
  EXPECT_EQ(c.online, 4);
  // Absent lists and summary read as none.
  const Contadores v = contadoresDoPainel(js("{}"), js("{}"), js("{}"), js(R"({"resumo": "texto"})"));
  EXPECT_EQ(v.contas + v.online + v.cobrancasPendentes + v.relatosAguardando, 0);
  // A present value of the wrong kind fails the load.
  EXPECT_THROW(contadoresDoPainel(js(R"({"data": "x"})"), js("{}"), js("{}"), js("{}")), LlmException);
  EXPECT_THROW(contadoresDoPainel(js("{}"), js("{}"), js(R"({"relatos": {}})"), js("{}")), LlmException);
  // A resumo that is not an object reads as none, as above, but inside a real object a quoted "3"
  // throws.
  EXPECT_THROW(contadoresDoPainel(js("{}"), js("{}"), js("{}"), js(R"({"resumo": {"usuarios_online": "3"}})")),
               LlmException);
}

TEST(RegrasDaAdmin, LeituraDasContas) {
  EXPECT_THROW(contas(R"({"data": "texto"})"), LlmException);
  // One element that is not an object rejects the whole list, unlike the counters, which tolerate
  // it.
  EXPECT_THROW(contas(R"({"data": [{}, 5]})"), LlmException);
  EXPECT_TRUE(contas("{}").empty());
  const auto c = contas(R"({"data": [{"id": 7, "nome": " Ana ", "papel": 5, "ativo_em": 1e300,
      "chamadas_30_dias": 1e300, "tokens_hoje": "9", "online": "true", "aparelhos_online": 2},
      {"id": "b", "papel": null, "ativo_em": -4, "modelo_principal": "  gpt-4o ",
       "aparelhos": [{"plataforma": "Windows", "pais": "br", "cidade": "Recife", "online": true},
                     {"plataforma": "windows", "pais": "BR", "cidade": "Recife"}, 3,
                     {"plataforma": "ios"}, {"plataforma": "android"}, {"plataforma": "linux"},
                     {"plataforma": ""}]}]})");
  // ASSERT stops the test here, since the checks below index both accounts.
  ASSERT_EQ(c.size(), 2u);
  // Numeric id and papel become text, so 7 reads as "7".
  EXPECT_EQ(c[0].id, QStringLiteral("7"));
  EXPECT_EQ(c[0].papel, QStringLiteral("5"));
  EXPECT_FALSE(c[0].admin());
  // 1e300 does not fit an integer, so it reads as 0 instead of being converted out of range; the
  // calls figure below follows the same rule.
  EXPECT_EQ(c[0].ativoEm, 0);
  EXPECT_EQ(numero(c[0].chamadas30), QStringLiteral("0"));
  // Quoted values are not coerced: "9" gives no tokens and "true" does not mean online.
  EXPECT_EQ(c[0].tokensHoje, 0);
  EXPECT_FALSE(c[0].online);
  EXPECT_EQ(c[0].aparelhosOnline, QStringLiteral("2"));
  EXPECT_EQ(c[1].papel, QString());
  // modelo is trimmed while modeloBruto keeps the received spaces.
  EXPECT_EQ(c[1].modelo, QStringLiteral("gpt-4o"));
  EXPECT_EQ(c[1].modeloBruto, QStringLiteral("  gpt-4o "));
  // This account has no aparelhos_online, so the text comes from its device list, where one entry
  // is online.
  EXPECT_EQ(c[1].aparelhosOnline, QStringLiteral("1"));
  // Same platform, country and city share one chip; at most four.
  ASSERT_EQ(c[1].chips.size(), 4u);
  EXPECT_EQ(c[1].chips[0].texto, QStringLiteral("Windows · Recife"));
  // The merged chip is online although the second Windows entry carries no online flag.
  EXPECT_TRUE(c[1].chips[0].online);
  EXPECT_EQ(c[1].chips[1].texto, QStringLiteral("iPhone"));
  // The Windows pair, ios, android and linux fill the four chips, leaving one more to be
  // announced.
  EXPECT_EQ(c[1].chipsAMais, 1);
}

TEST(RegrasDaAdmin, ContaTecnicaEAPropria) {
  // Either the email or the name is enough. The domain must end in a reserved one, so
  // example.com.br stays ordinary, and the name must start with the marker: " convidado" with a
  // leading space does not count.
  struct Caso {
    const char *email, *nome;
    bool tecnica;
  } casos[] = {{"a@EXAMPLE.com", "Ana", true},     {"a@b.local", "Ana", true},      {"a@b.invalido", "", true},
               {"a@b.invalid", "", true},          {"a@example.com.br", "", false}, {"", "QA robô", true},
               {"", "qa", false},                  {"", "Convidado", true},         {"", " convidado", false},
               {"", "Teste da Ana", true},         {"", "ctf 1", true},             {"ana@x.org", "Ana", false}};
  for (const Caso &c : casos)
    EXPECT_EQ(ehDeSistema(QString::fromUtf8(c.email), QString::fromUtf8(c.nome)), c.tecnica) << c.email << c.nome;
  EXPECT_TRUE(ehMinha(QStringLiteral("Ana@X.org"), QStringLiteral("ana@x.org")));
  // Two empty emails must not match, or an account without an email would pass for the user's own.
  EXPECT_FALSE(ehMinha(QString(), QString()));
  EXPECT_FALSE(ehMinha(QStringLiteral("ana@x.org"), std::nullopt));
}

TEST(RegrasDaAdmin, LinhasVisiveis) {
  const auto c = contas(R"({"data": [
      {"nome": "Ana", "email": "ana@x.org", "papel": "admin", "online": true, "chamadas_30_dias": 10, "tokens_30_dias": 5, "modelo_principal": "a:b"},
      {"nome": "Bia", "email": "bia@x.org", "papel": "pending", "chamadas_30_dias": 99},
      {"nome": "Caio", "email": "caio@x.org", "papel": "user", "chamadas_30_dias": 10, "tokens_30_dias": 50},
      {"nome": "Convidado", "email": "g@x.org", "papel": "user", "online": true},
      {"nome": "Dani", "email": "ana.d@y.local", "papel": "user", "chamadas_30_dias": 1}]})");
  // By default the technical accounts are hidden: Convidado by name and Dani by the .local email.
  // Suspended Bia still shows.
  Filtros f;
  EXPECT_EQ(nomes(c, visiveis(c, f)), (QStringList{"Ana", "Bia", "Caio"}));
  f.mostrarTecnicas = true;
  EXPECT_EQ(visiveis(c, f).size(), 5u);
  f.mostrarTecnicas = false;
  // A search lists the technical ones that match.
  f.busca = QStringLiteral(" ANA ");
  EXPECT_EQ(nomes(c, visiveis(c, f)), (QStringList{"Ana", "Dani"}));
  f.busca.clear();
  // "usuarios" leaves out both the admin and the pending account, and "suspensas" below selects
  // papel "pending".
  f.papel = QStringLiteral("usuarios");
  EXPECT_EQ(nomes(c, visiveis(c, f)), (QStringList{"Caio"}));
  f.papel = QStringLiteral("suspensas");
  EXPECT_EQ(nomes(c, visiveis(c, f)), (QStringList{"Bia"}));
  f.papel = QStringLiteral("todos");
  f.modelo = QStringLiteral("a:b");
  EXPECT_EQ(nomes(c, visiveis(c, f)), (QStringList{"Ana"}));
  f.modelo.clear();
  f.vista = QStringLiteral("online");
  // Convidado is online too but stays hidden as technical.
  EXPECT_EQ(nomes(c, visiveis(c, f)), (QStringList{"Ana"}));
  // The ranking leaves the suspended out; a tie goes by the 30-day tokens.
  f.vista = QStringLiteral("ranking");
  // Bia's 99 calls do not count because she is suspended. Ana and Caio tie at 10 calls, and Caio's
  // 50 tokens beat Ana's 5.
  EXPECT_EQ(nomes(c, visiveis(c, f)), (QStringList{"Caio", "Ana"}));
  EXPECT_EQ(c[1].nome, QStringLiteral("Bia"));  // the loaded order stays

  // The figures cover all five accounts whatever the list shows, so online includes the hidden
  // Convidado; only escondidas depends on the flag.
  const Figuras g = figuras(c, false, 1000);
  EXPECT_EQ(g.contas, 5);
  EXPECT_EQ(g.online, 2);
  EXPECT_EQ(g.escondidas, 2);
  EXPECT_EQ(figuras(c, true, 1000).escondidas, 0);
  EXPECT_EQ(modelos(c), QStringList{"a:b"});
}

TEST(RegrasDaAdmin, FiguraDosAtivosETokens) {
  const auto c = contas(R"({"data": [{"ativo_em": 395200}, {"ativo_em": 395199}, {}, {"tokens_hoje": 12000.7},
                                    {"tokens_hoje": 345}]})");
  const Figuras f = figuras(c, true, 1000000);
  // Seven days are 604800 seconds, and 1000000 - 604800 = 395200: that instant still counts, one
  // second earlier does not, nor does an account without a last access.
  EXPECT_EQ(f.ativos7d, 1);
  // 12000.7 + 345 loses its fraction and gives 12345.
  EXPECT_EQ(f.tokensHoje, 12345);
}

TEST(RegrasDaAdmin, ValoresDoMenuDeFiltros) {
  QString papel = QStringLiteral("todos"), modelo;
  EXPECT_TRUE(selecionarFiltro(QStringLiteral("papel:admins"), papel, modelo));
  EXPECT_EQ(papel, QStringLiteral("admins"));
  // Only the first colon separates the kind from the value, since model names contain colons
  // themselves.
  EXPECT_TRUE(selecionarFiltro(QStringLiteral("modelo:ollama:llama3:8b"), papel, modelo));
  EXPECT_EQ(modelo, QStringLiteral("ollama:llama3:8b"));
  EXPECT_FALSE(selecionarFiltro(QStringLiteral("outro:x"), papel, modelo));
  EXPECT_TRUE(selecionarFiltro(QStringLiteral("limpar:"), papel, modelo));
  EXPECT_EQ(papel, QStringLiteral("todos"));
  EXPECT_TRUE(modelo.isEmpty());
}

TEST(RegrasDaAdmin, UltimoAcesso) {
  // A fixed present keeps the ages independent of the clock. A future time reads as "agora", and
  // from 30 days on the text turns into a date.
  const QDateTime agora = QDateTime::fromSecsSinceEpoch(1'700'000'000);
  const qint64 s = agora.toSecsSinceEpoch();
  struct Caso {
    qint64 t;
    QString texto;
  } casos[] = {{0, "Nunca acessou"},
               {-5, "Nunca acessou"},
               {s + 500, "agora"},
               {s - 59, "agora"},
               {s - 45 * 60, "45 min atrás"},
               {s - 3 * 3600, "3 h atrás"},
               {s - 29 * 86400, "29 dias atrás"},
               {s - 30 * 86400, QDateTime::fromSecsSinceEpoch(s - 30 * 86400).toString("dd/MM/yyyy")}};
  // The expected date is formatted from the same instant in local time, so the case holds in any
  // time zone.
  for (const Caso &c : casos) EXPECT_EQ(ultimoAcesso(c.t, agora), c.texto) << c.t;
}

TEST(MenuDaAdministracao, DozeEntradasDistintasNaOrdem) {
  const auto a = atalhosAdministracaoVexora();
  // A second call is compared title by title, so the order must be the same on every call.
  const auto b = atalhosAdministracaoVexora();
  ASSERT_EQ(a.size(), 12);
  QSet<QString> titulos;
  for (int i = 0; i < a.size(); ++i) {
    titulos << a[i].titulo;
    EXPECT_EQ(a[i].titulo, b[i].titulo);
  }
  // The set drops repeats, so twelve titles left in it means that none is duplicated.
  EXPECT_EQ(titulos.size(), 12);
  EXPECT_EQ(a[0].titulo, QStringLiteral("Visão geral"));
  EXPECT_EQ(a[1].titulo, QStringLiteral("Gerenciamento de contas"));
  EXPECT_EQ(a[11].titulo, QStringLiteral("Runtime"));
  EXPECT_EQ(a[5].pagina.secao, QStringLiteral("mcps"));
  EXPECT_EQ(a[5].pagina.tituloDoPainel, QStringLiteral("Servidores MCP"));
  // Only the screens of this version are offered: the seven sections of
  // the service panel among them, entries 6-12.
  const auto d = atalhosDisponiveis();
  ASSERT_EQ(d.size(), 12);
  EXPECT_EQ(d[1].titulo, QStringLiteral("Gerenciamento de contas"));
  EXPECT_EQ(d[4].titulo, QStringLiteral("Qualidade das respostas"));
  EXPECT_EQ(d[4].pagina.fonte, admin::kFonteDaQualidade);
  EXPECT_EQ(d[5].titulo, QStringLiteral("Servidores MCP"));
  for (int i = 5; i < 12; ++i) EXPECT_EQ(a[i].pagina.fonte, admin::kFonteDoPainelDeServico) << i;
  // The rail and the settings draw each entry's icon from the program's set.
  for (const AtalhoAdministracao &x : a) EXPECT_TRUE(ProvedorDeIcones::existe(x.icone)) << x.titulo.toStdString();
}
