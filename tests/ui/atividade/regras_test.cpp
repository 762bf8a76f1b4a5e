// Live activity's and the usage report's rules by tables: numbers, times,
// initials, the account rows, the filters and orders, the masked names, the
// flags and labels, the CSV cells and file, and the export's name.
#include "ui/operacoes/regras_da_atividade.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace operacoes;

namespace {
// Both helpers turn a table's plain literal into the type a rule takes. The literals hold UTF-8
// bytes, so accents and emoji must go through fromUtf8 before they are compared with a QString.
Json js(const char *t) { return Json::parse(t); }
QString u8(const char *t) { return QString::fromUtf8(t); }
} // namespace

// Each value goes through numeroDe and then _numero. A fraction is cut toward zero (999.9 gives
// 999, -7.8 gives -7), a number past the 64-bit range is held at its limit (1e300), and whatever
// is not a JSON number, the text "12" included, counts as 0.
TEST(RegrasDaAtividade, NumerosHorasEDuracoes) {
  struct Caso {
    const char *valor;
    const char *texto;
  } numeros[] = {{"1234567", "1.234.567"}, {"-1234", "-1.234"}, {"0", "0"},   {"null", "0"},
                 {"\"12\"", "0"},           {"999.9", "999"},    {"-7.8", "-7"}, {"1e300", "9.223.372.036.854.775.807"},
                 {"-9223372036854775808", "-9.223.372.036.854.775.808"}, {"[1]", "0"}};
  for (const Caso &c : numeros) EXPECT_EQ(_numero(numeroDe(js(c.valor))), u8(c.texto)) << c.valor;

  // A moment that is zero, negative, under one second or not representable reads as a dash. NaN
  // and 1e300 have no defined conversion to an integer in C++, so they must be turned away before
  // one is made.
  EXPECT_EQ(_hora(0), u8("—"));
  EXPECT_EQ(_hora(0.5), u8("—"));
  EXPECT_EQ(_hora(-5), u8("—"));
  EXPECT_EQ(_hora(1e300), u8("—"));
  EXPECT_EQ(_hora(std::nan("")), u8("—"));
  const qint64 s = 1'767'000'000;
  // The expected text is built through the machine's own time zone, so the test holds wherever it
  // runs.
  EXPECT_EQ(_hora(double(s)), QDateTime::fromSecsSinceEpoch(s).toLocalTime().toString(QStringLiteral("HH:mm:ss")));

  // From a minute on the seconds are dropped, and from an hour on the minutes stay even when 0:
  // 3900 is 3600 + 300, so "1h 5min", and 7200 is "2h 0min". The pair 59 and 60 pins the change of
  // unit; a negative time is held at 0.
  struct Dur {
    qint64 s;
    const char *texto;
  } duracoes[] = {{3900, "1h 5min"}, {7200, "2h 0min"}, {720, "12min"}, {45, "45s"}, {0, "0s"}, {-30, "0s"}, {59, "59s"}, {60, "1min"}};
  for (const Dur &d : duracoes) EXPECT_EQ(_duracao(d.s), u8(d.texto)) << d.s;

  // The initials come from the first two words, not the first and last: "ana maria souza" gives
  // "AM". An emoji takes two UTF-16 units, so a cut by QChar would leave half of one; the last row
  // expects it whole before the "S".
  struct Ini {
    const char *nome, *iniciais;
  } iniciais[] = {{"Ana Souza", "AS"}, {"  ana   maria souza ", "AM"}, {"Conta sem nome", "CS"}, {"", ""}, {"Zé", "Z"},
                  {"\xF0\x9F\x98\x80 Sol", "\xF0\x9F\x98\x80S"}};
  for (const Ini &i : iniciais) EXPECT_EQ(_iniciais(u8(i.nome)), u8(i.iniciais)) << i.nome;
}

// A row of every key's wrong kind reads as defaults; entries that are not
// objects are skipped; a "resumo" that is a text gives totals of 0.
TEST(RegrasDaAtividade, LeituraDaResposta) {
  // The bad entries stand beside good ones on purpose: 5 and "x" before the first account, 3
  // between two platforms, null after a language and [] after the models. One bad entry must not
  // cost its neighbours.
  const Atividade a = lerAtividade(js(R"({
    "resumo": "muitos", "atualizado_em": 1767000000,
    "data": [5, "x", {"nome": "  Ana  ", "plano": "Pro", "segundos_online": -20, "vista_em": 0,
                      "ambientes": [{"plataforma": "windows", "versao": "1.2"}, 3, {"plataforma": " ", "quantidade": 4}],
                      "linguagens": [{"linguagem": "Rust", "arquivos": 9.9}, null]},
             {"plano": 7, "ambientes": {"plataforma": "linux"}, "linguagens": "Go", "email": "a@b", "id": "u1"}],
    "modelos": [{"total": 5}, {"modelo": "gpt-4o", "total": 2.5, "chamadas": 3, "usuarios": 1}, []],
    "linguagens": {"linguagem": "C"}})"));
  EXPECT_EQ(a.usuariosOnline, 0);
  EXPECT_EQ(a.tokensHoje, 0);
  ASSERT_TRUE(a.atualizadoEm.has_value());
  ASSERT_EQ(a.contas.size(), 2u);
  const ContaOnline &ana = a.contas[0];
  // An account's texts and lists are read through the Atividade that holds it, so a ContaOnline
  // has to be used with its own Atividade.
  EXPECT_EQ(a.nome(ana), u8("Ana"));
  // The reading keeps the negative time as it came; it is _duracao that holds it at 0 for display.
  EXPECT_EQ(ana.segundos, -20);
  EXPECT_EQ(_duracao(ana.segundos), u8("0s"));
  EXPECT_EQ(_hora(ana.vistaEm), u8("—"));
  // A platform with a blank name still counts and keeps its raw " " here. Only its label is
  // replaced, and the quantity is shown as "×4"; the windows entry, which gives no quantity, gets
  // no such part.
  ASSERT_EQ(a.nAmbientes(ana), 2u);
  EXPECT_EQ(_nomesPlataformas(a, ana), (QStringList{u8("windows"), u8(" ")}));
  EXPECT_EQ(_rotuloPlataforma(a.ambiente(ana, 0)), u8("windows · v1.2"));
  EXPECT_EQ(_rotuloPlataforma(a.ambiente(ana, 1)), u8("Plataforma não informada · ×4"));
  EXPECT_EQ(a.nLinguagens(ana), 1u);
  EXPECT_EQ(a.linguagem(ana, 0).arquivos, 9);
  const ContaOnline &outra = a.contas[1];
  // A plan of the wrong kind is absent rather than an empty text. An object or a text where a list
  // belongs reads as an empty list, even when it looks like a single entry.
  EXPECT_FALSE(a.plano(outra).has_value());
  EXPECT_EQ(a.nAmbientes(outra), 0u);
  EXPECT_EQ(a.nLinguagens(outra), 0u);
  // Nothing the page does not show is kept for the search.
  EXPECT_FALSE(chaveDeBusca(a, outra).contains(u8("a@b")));
  EXPECT_FALSE(chaveDeBusca(a, outra).contains(u8("u1")));
  EXPECT_EQ(_nome(a.nome(outra), 1, false), u8("Conta sem nome"));
  EXPECT_EQ(_nome(a.nome(ana), 0, true), u8("Conta protegida 1"));
  EXPECT_EQ(_nome(a.nome(ana), 0, false), u8("Ana"));

  ASSERT_EQ(a.modelos.size(), 2u);
  // A model without a name is kept, with a dash as its label and temModelo false to tell it from a
  // real name. The total 2.5 is cut to a weight of 2.
  EXPECT_EQ(a.modelos[0].etiqueta, u8("—"));
  EXPECT_FALSE(a.modelos[0].temModelo);
  EXPECT_EQ(a.modelos[1].peso, 2);
  EXPECT_TRUE(a.linguagens.empty());
  // The options: blank texts dropped, repeats once, plain code-unit order.
  EXPECT_EQ(a.opcoesPlano, QStringList{u8("Pro")});
  EXPECT_EQ(a.opcoesPlataforma, QStringList{u8("windows")});
  // Only blank texts are dropped; the others keep their spaces, so " c " stays as it is and sorts
  // first, a space coming before "B" and capitals before small letters.
  EXPECT_EQ(_opcoes({{u8("b"), u8("B"), u8(" "), u8("")}, {u8("a"), u8("b"), u8(" c ")}}),
            (QStringList{u8(" c "), u8("B"), u8("a"), u8("b")}));
}

TEST(RegrasDaAtividade, FiltrosEOrdens) {
  const Atividade a = lerAtividade(js(R"({"data": [
    {"nome": "Ana", "plano": "Pro", "tokens_hoje": 10, "tokens_periodo": 500, "segundos_online": 30, "aparelhos_online": 1,
     "ambientes": [{"plataforma": "windows"}], "linguagens": [{"linguagem": "Rust"}]},
    {"nome": "Bruno", "plano": "Max", "tokens_hoje": 30, "tokens_periodo": 100, "segundos_online": 10, "aparelhos_online": 3,
     "ambientes": [{"plataforma": "linux"}], "linguagens": [{"linguagem": "Python"}, {"linguagem": "Rust"}]},
    {"nome": "Carla", "plano": "pro", "tokens_hoje": 20, "tokens_periodo": 300, "segundos_online": 90, "aparelhos_online": 2,
     "ambientes": [{"plataforma": "Windows"}]}]})"));
  // _usuariosVisiveis gives positions in a.contas, already filtered and ordered, so the names
  // collected here check both at once.
  auto nomes = [&](const FiltrosDaAtividade &f) {
    QStringList r;
    for (int i : _usuariosVisiveis(a, f)) r << a.nome(a.contas[size_t(i)]).toString();
    return r;
  };
  // The orders run from the largest figure down: today's tokens are 30, 20 and 10 for Bruno, Carla
  // and Ana. The search ignores case and outer spaces, while the plan and platform filters compare
  // exactly: "Pro" leaves out Carla's "pro", and "windows" leaves out her "Windows", which the
  // same word typed as a search finds.
  struct Caso {
    const char *busca, *plano, *plataforma, *linguagem;
    _OrdemAtividade ordem;
    QStringList esperado;
  } casos[] = {
      {"", "", "", "", _OrdemAtividade::tokensHoje, {"Bruno", "Carla", "Ana"}},
      {"", "", "", "", _OrdemAtividade::tokensPeriodo, {"Ana", "Carla", "Bruno"}},
      {"", "", "", "", _OrdemAtividade::tempoOnline, {"Carla", "Ana", "Bruno"}},
      {"", "", "", "", _OrdemAtividade::aparelhos, {"Bruno", "Carla", "Ana"}},
      {"  RUST ", "", "", "", _OrdemAtividade::tokensHoje, {"Bruno", "Ana"}},
      {"windows", "", "", "", _OrdemAtividade::tokensHoje, {"Carla", "Ana"}},
      {"", "Pro", "", "", _OrdemAtividade::tokensHoje, {"Ana"}},
      {"", "", "windows", "", _OrdemAtividade::tokensHoje, {"Ana"}},
      {"", "", "", "Rust", _OrdemAtividade::tokensPeriodo, {"Ana", "Bruno"}},
      {"pro", "", "", "Rust", _OrdemAtividade::tokensHoje, {"Ana"}},
      {"zzz", "", "", "", _OrdemAtividade::tokensHoje, {}},
      // A filter that no account names lets none pass.
      {"", "Ultra", "", "", _OrdemAtividade::tokensHoje, {}},
      {"", "", "macos", "", _OrdemAtividade::tokensHoje, {}},
      {"", "", "", "Go", _OrdemAtividade::tokensHoje, {}},
      // A text with a space spans the key's parts, as the joined key does.
      {"max python", "", "", "", _OrdemAtividade::tokensHoje, {"Bruno"}},
      {"na p", "", "", "", _OrdemAtividade::tokensHoje, {"Ana"}},
      {"rust linux", "", "", "", _OrdemAtividade::tokensHoje, {"Bruno"}},
      {"ANA", "", "", "", _OrdemAtividade::tokensHoje, {"Ana"}},
  };
  // The search key runs name, plan, languages, platforms. Bruno's reads like "bruno max python
  // rust linux", which is why "max python" and "rust linux" both find him; another order of the
  // parts would break those rows.
  for (const Caso &c : casos) {
    FiltrosDaAtividade f;
    f.busca = u8(c.busca);
    f.plano = u8(c.plano);
    f.plataforma = u8(c.plataforma);
    f.linguagem = u8(c.linguagem);
    f.ordem = c.ordem;
    EXPECT_EQ(nomes(f), c.esperado) << c.busca << '|' << c.plano << '|' << c.plataforma << '|' << c.linguagem;
  }
  // The order is not a filter, so changing it leaves the flag false. The flag looks at the search
  // text untrimmed: three spaces already count.
  FiltrosDaAtividade f;
  EXPECT_FALSE(f.temFiltros());
  f.ordem = _OrdemAtividade::aparelhos;
  EXPECT_FALSE(f.temFiltros());
  f.busca = u8("   ");
  EXPECT_TRUE(f.temFiltros());
}

TEST(RegrasDaAtividade, IconesETonsDosPlanos) {
  // The match is by part of the text in any case, and the order of the checks matters: "Windows on
  // Android" holds both names and must come out as android.
  struct Caso {
    const char *texto, *icone;
  } icones[] = {{"Android 14", "android"}, {"windows", "windows"}, {"Linux", "linux"}, {"macOS", "laptop"},
                {"iOS", "laptop"},         {"web", "web"},         {"", "aparelhos"},   {"Windows on Android", "android"}};
  for (const Caso &c : icones) EXPECT_EQ(_iconePlataforma(u8(c.texto)), u8(c.icone)) << c.texto;
  // "Max" is tested before "Pro", so "Max Pro" gets the warning tone; a plan that matches nothing
  // is neutral.
  struct Tom {
    const char *plano, *tom;
  } tons[] = {{"Max Pro", "warning"}, {"Plus", "brand"}, {"PRO anual", "brand"}, {"admin", "success"}, {"Free", "neutral"}, {"", "neutral"}};
  for (const Tom &t : tons) EXPECT_EQ(tomDoPlano(u8(t.plano)), u8(t.tom)) << t.plano;
}

TEST(RegrasDoRelatorio, BandeirasNomesECidades) {
  // Two ASCII letters in either case become a flag. The other codes give the globe, "é1" among
  // them: it has two characters, but they are not two letters from A to Z.
  struct Caso {
    const char *codigo, *bandeira;
  } casos[] = {{"BR", "\xF0\x9F\x87\xA7\xF0\x9F\x87\xB7"}, {"br", "\xF0\x9F\x87\xA7\xF0\x9F\x87\xB7"},
               {"B1", "🌐"}, {"", "🌐"}, {"bra", "🌐"}, {"é1", "🌐"}};
  for (const Caso &c : casos) EXPECT_EQ(bandeiraDoPais(u8(c.codigo)), u8(c.bandeira)) << c.codigo;

  // The name falls back from the language asked for to English, then Portuguese, then the
  // country's code, and last to an empty text. An empty or non-text name is passed over, so an
  // "en" of "" leads on to "Brasil".
  struct Nome {
    const char *linha, *idioma, *nome;
  } nomes[] = {{R"({"pais": "BR", "pais_nome": {"pt": "Brasil", "en": "Brazil", "ja": "ブラジル"}})", "ja", "ブラジル"},
               {R"({"pais": "BR", "pais_nome": {"pt": "Brasil", "en": "Brazil"}})", "es", "Brazil"},
               {R"({"pais": "BR", "pais_nome": {"pt": "Brasil", "en": ""}})", "es", "Brasil"},
               {R"({"pais": "BR", "pais_nome": ["Brasil"]})", "pt", "BR"},
               {R"({"pais_nome": {"en": 5}})", "en", ""}};
  for (const Nome &n : nomes) EXPECT_EQ(_nomeDoPais(js(n.linha), u8(n.idioma)), u8(n.nome)) << n.linha;

  // The region is left out when it repeats the city, as in Lisboa, and parts that are missing
  // leave no stray comma. Without a "pais_nome" the country shows as its code.
  struct Cidade {
    const char *linha, *rotulo;
  } cidades[] = {{R"({"cidade": " São Paulo ", "regiao": "SP", "pais": "BR"})", "São Paulo, SP, BR"},
                 {R"({"cidade": "Lisboa", "regiao": "Lisboa", "pais": "PT"})", "Lisboa, PT"},
                 {R"({"cidade": "Porto", "pais": "PT"})", "Porto, PT"},
                 {R"({"regiao": "SP"})", "Cidade desconhecida, SP"}};
  for (const Cidade &c : cidades) EXPECT_EQ(rotuloDaCidade(js(c.linha), u8("pt")), u8(c.rotulo)) << c.linha;

  EXPECT_EQ(rotuloDoModo(u8("vexora")), u8("Vexora (agente)"));
  EXPECT_EQ(rotuloDoModo(u8("outro")), u8("outro"));
  EXPECT_EQ(iconeDoModo(u8("outro")), u8("○"));
}

// The first 20 by the sort figure; the file holds every row.
TEST(RegrasDoRelatorio, SecoesOrdenadasELimitadas) {
  // Accounts rise with i while tokens fall (100 - i), so the two sorts must pick opposite ends:
  // c24 leads by accounts and c0 by tokens. The 7 added last is no object and must not be counted.
  Json r = Json::object();
  r["cidades"] = Json::array();
  for (int i = 0; i < 25; ++i) r["cidades"].push_back(Json{{"cidade", "c" + std::to_string(i)}, {"contas", i}, {"tokens", 100 - i}});
  r["cidades"].push_back(7);
  const auto linhas = linhasDaSecao(r, "cidades");
  EXPECT_EQ(linhas.size(), 25u);
  // The entries are dereferenced below: they point at rows, so r and linhas have to stay alive
  // while they are read.
  auto porContas = maioresDaSecao(linhas, u8("contas"));
  ASSERT_EQ(porContas.size(), 20u);
  EXPECT_EQ((*porContas.front())["contas"], 24);
  auto porTokens = maioresDaSecao(linhas, u8("tokens"));
  EXPECT_EQ((*porTokens.front())["tokens"], 100);
  EXPECT_EQ(maioresDaSecao({}, u8("contas")).size(), 0u);
}

TEST(RegrasDoRelatorio, CelulasDoCsv) {
  // A comma, semicolon, quote, CR or LF puts the cell in quotes, with inner quotes doubled. A text
  // that starts with =, +, -, @, tab or CR first gets an apostrophe, and that goes inside the
  // quotes. Real numbers are left alone: -12 stays -12 while the text "-x" becomes '-x.
  struct Caso {
    const char *valor, *celula;
  } casos[] = {
      {R"x("simples")x", "simples"},
      {R"x("São Paulo, SP")x", "\"São Paulo, SP\""},
      {R"x("a;b")x", "\"a;b\""},
      {R"x("diz \"oi\"")x", "\"diz \"\"oi\"\"\""},
      {R"x("linha\nnova")x", "\"linha\nnova\""},
      {R"x("cr\rlf")x", "\"cr\rlf\""},
      {R"x("=1+1")x", "'=1+1"},
      {R"x("+55")x", "'+55"},
      {R"x("-x")x", "'-x"},
      {R"x("@SUM(A1)")x", "'@SUM(A1)"},
      {R"x("\tx")x", "'\tx"},
      {R"x("\rx")x", "\"'\rx\""},
      {R"x("=HYPERLINK(\"a\",\"b\")")x", "\"'=HYPERLINK(\"\"a\"\",\"\"b\"\")\""},
      {"-12", "-12"},
      {"3.5", "3.5"},
      {"null", ""},
      {R"x("")x", ""},
      {"[1,2]", "\"[1,2]\""},
  };
  for (const Caso &c : casos) EXPECT_EQ(_celulaCsv(js(c.valor)), u8(c.celula)) << c.valor;
}

TEST(RegrasDoRelatorio, ArquivoCsv) {
  // The sections stand here in another order than the file must write them, so the line checks
  // below also pin the order: countries, cities, modes, platforms.
  const Json r = js(R"({"de": "2026-01-01", "ate": "2026-01-30", "plano": "a,b",
    "modos": [{"modo": "code", "contas": 1}],
    "plataformas": [{"plataforma": "=cmd", "tokens": -5}],
    "paises": [{"pais": "BR", "pais_nome": {"pt": "Brasil"}, "contas": 3, "sessoes": 4, "chamadas": 5, "tokens": 6}],
    "cidades": [{"cidade": "São Paulo, SP", "regiao": "SP", "pais": "BR"}, 9]})");
  const QString csv = csvDoRelatorio(r, u8("pt"));
  const QByteArray bytes = csv.toUtf8();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  // The byte-order mark is three bytes in UTF-8 but a single QChar, so mid(1) removes exactly the
  // mark.
  const QStringList linhas = csv.mid(1).split(QStringLiteral("\r\n"));
  ASSERT_EQ(linhas.size(), 6);  // header, four rows, the empty after the last CR LF
  EXPECT_EQ(linhas[0], u8("secao,chave,pais,pais_nome,regiao,cidade,contas,sessoes,chamadas,tokens,de,ate,plano"));
  EXPECT_EQ(linhas[1], u8("paises,BR,BR,Brasil,,,3,4,5,6,2026-01-01,2026-01-30,\"a,b\""));
  // A city's key joins country, region and city with slashes, and is quoted as a whole for the
  // comma inside it. Missing figures are written as 0, a missing country name as an empty cell.
  EXPECT_EQ(linhas[2], u8("cidades,\"BR/SP/São Paulo, SP\",BR,,SP,\"São Paulo, SP\",0,0,0,0,2026-01-01,2026-01-30,\"a,b\""));
  EXPECT_EQ(linhas[3], u8("modos,code,,,,,1,0,0,0,2026-01-01,2026-01-30,\"a,b\""));
  EXPECT_EQ(linhas[4], u8("plataformas,'=cmd,,,,,0,0,0,-5,2026-01-01,2026-01-30,\"a,b\""));
  EXPECT_EQ(linhas[5], QString());
}

TEST(RegrasDoRelatorio, NomeDoArquivo) {
  // Characters other than ASCII letters, digits, dots and hyphens become a hyphen, one for one:
  // "../../x" turns into "..-..-x" and "São" into "S-o". An empty plan adds no part, while an
  // empty last day leaves its hyphen, as in "CON-.csv".
  struct Caso {
    const char *de, *ate, *plano, *nome;
  } casos[] = {{"2026-01-01", "2026-01-30", "", "vexora-relatorio-2026-01-01-2026-01-30.csv"},
               {"2026-01-01", "2026-01-30", "pro", "vexora-relatorio-2026-01-01-2026-01-30-pro.csv"},
               {"../../x", "a\\b", "a/b", "vexora-relatorio-..-..-x-a-b-a-b.csv"},
               {"CON", "", "", "vexora-relatorio-CON-.csv"},
               {"São", "é", "", "vexora-relatorio-S-o--.csv"}};
  for (const Caso &c : casos) EXPECT_EQ(nomeDoCsv(u8(c.de), u8(c.ate), u8(c.plano)), u8(c.nome)) << c.de;
  // The cut to 120 characters has to fall before the extension, or a long name would lose its
  // ".csv".
  const QString longo = nomeDoCsv(QString(500, u'x'), u8("y"), QString());
  EXPECT_EQ(longo.size(), 120);
  EXPECT_TRUE(longo.endsWith(u8(".csv")));
  EXPECT_FALSE(longo.contains(u'/'));
}
