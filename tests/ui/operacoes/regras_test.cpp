// The service panel's rules by tables: health, search, texts, numbers,
// runtime values, capabilities, the counters' positions, bounded texts.
#include "ui/operacoes/imagem_do_agente.h"
#include "ui/operacoes/regras_do_painel.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

using namespace painel;

namespace {
// A malformed literal throws and fails the test, so a typing slip in a table cannot pass for a
// null value.
Json js(const char *t) { return Json::parse(t); }
// A value nested `n` deep, built without recursion.
Json aninhado(int n) {
  // The value is wrapped from the inside out: aninhado(2) gives [[1]].
  Json v = 1;
  for (int i = 0; i < n; ++i) {
    Json a = Json::array();
    // Moved and not copied: a copy would walk the whole depth built so far on every round.
    a.push_back(std::move(v));
    v = std::move(a);
  }
  return v;
}
} // namespace

// A "responde" that is the text "true" does not count as true. A null "ativo" gives way to
// "enabled", the text "false" does not switch an item off, and a status word is matched in either
// case but not with a space before it. An item that says nothing is healthy.
TEST(RegrasDoPainel, Saude) {
  struct Caso {
    const char *item;
    bool bom;
  } casos[] = {{R"({"responde": "true"})", false}, {R"({"responde": true, "ativo": false})", true},
               {R"({"responde": null, "ativo": false})", false}, {R"({"ativo": null, "enabled": false})", false},
               {R"({"ativo": "false"})", true},   {R"({"status": "Offline"})", false},
               {R"({"estado": "expired"})", false}, {R"({"status": " fora"})", true},
               {R"({"status": 5})", true},         {R"({})", true}};
  for (const Caso &c : casos) EXPECT_EQ(saudavel(js(c.item)), c.bom) << c.item;
}

TEST(RegrasDoPainel, BuscaOlhaValoresENaoChavesEOChip) {
  const QByteArray a = textoDeBusca(js(R"({"nome": "xABCx", "n": 12, "l": [1, "Dois"], "z": null})"));
  // The values are joined by spaces in the order they were written and lower-cased: "xABCx" gives
  // xabcx, then 12, then the list as compact JSON, then null.
  EXPECT_EQ(a, QByteArray("xabcx 12 [1,\"dois\"] null"));
  EXPECT_TRUE(passa(a, true, "abc", QStringLiteral("todos")));
  // The searched word is only the key here, and the search text is just "1".
  EXPECT_FALSE(passa(textoDeBusca(js(R"({"abc": 1})")), true, "abc", QStringLiteral("todos")));
  EXPECT_TRUE(passa(a, true, {}, QStringLiteral("ativos")));
  EXPECT_FALSE(passa(a, true, {}, QStringLiteral("atencao")));
  EXPECT_TRUE(passa(a, false, {}, QStringLiteral("atencao")));
  // The text matches, but the item is not healthy and the chip asks for active ones: search and
  // chip must both agree.
  EXPECT_FALSE(passa(a, false, "abc", QStringLiteral("ativos")));
  // Accents are lower-cased and found as they are typed.
  EXPECT_TRUE(passa(textoDeBusca(js(R"({"t": "AÇÃO Núcleo"})")), true, QStringLiteral("ção núc").toUtf8(),
                    QStringLiteral("todos")));
  // A huge item's search text is bounded.
  Json grande = Json::object();
  // The first value alone is longer than the cap, so the second one has no room left.
  grande["a"] = std::string(200'000, 'q');
  grande["b"] = "fim";
  EXPECT_LE(QString::fromUtf8(textoDeBusca(grande)).size(), kTetoDaBusca);
  // The limit is measured in decoded characters, not in bytes. Deep nesting must be cut as well,
  // with one character of tolerance.
  EXPECT_LE(QString::fromUtf8(textoDeBusca(Json{{"x", aninhado(5000)}})).size(), kTetoDaBusca + 1);
}

// The keys are tried in order and the first one with a value that is neither null nor blank wins.
// Its text comes back with its spaces, so " A " is not trimmed, and a dash stands in when no key
// has a value.
TEST(RegrasDoPainel, Textos) {
  const QStringList ks{QStringLiteral("title"), QStringLiteral("titulo")};
  EXPECT_EQ(txt(js(R"({"title": "  ", "titulo": "X"})"), ks), QStringLiteral("X"));
  EXPECT_EQ(txt(js(R"({"title": " A "})"), ks), QStringLiteral(" A "));
  EXPECT_EQ(txt(js(R"({})"), ks), QStringLiteral("—"));
  EXPECT_EQ(txt(js(R"({"title": null, "titulo": 7})"), ks), QStringLiteral("7"));
  // An explicit fallback replaces the dash, even by an empty text.
  EXPECT_EQ(txt(js(R"({"title": ""})"), ks, QString()), QString());
  // A rule's body opens whole in its editor: only display texts are cut.
  Json longo = Json::object();
  longo["title"] = std::string(100'000, 'x');
  EXPECT_EQ(txt(longo, ks, {}, kTetoDoCorpo).size(), 100'000);
  EXPECT_LT(txt(longo, ks).size(), 5000);
}

// Texts are read as numbers after trimming, and what is not a number counts as 0. The thousands
// form rounds halves away from zero, so 2.5 gives 3 and -1500.5 gives -1.501, and a value that
// rounds to zero loses its minus sign, as -0.4 does.
TEST(RegrasDoPainel, Numeros) {
  struct Caso {
    const char *valor;
    double num;
    const char *milhar;
  } casos[] = {{"1234567", 1234567, "1.234.567"}, {"\"1234567\"", 1234567, "1.234.567"},
               {"null", 0, "0"},                  {"-0.4", -0.4, "0"},
               {"2.5", 2.5, "3"},                 {"-2.5", -2.5, "-3"},
               {"-1500.5", -1500.5, "-1.501"},    {"999", 999, "999"},
               {"\"abc\"", 0, "0"},               {"\"85.4\"", 85.4, "85"},
               {"\" 8080 \"", 8080, "8.080"},     {"true", 0, "0"},
               {"{}", 0, "0"}};
  for (const Caso &c : casos) {
    EXPECT_DOUBLE_EQ(num(js(c.valor)), c.num) << c.valor;
    EXPECT_EQ(milhar(js(c.valor)), QString::fromUtf8(c.milhar)) << c.valor;
  }
  // A finite but huge number writes all its digits; it never fails.
  EXPECT_TRUE(milhar(js("1e300")).startsWith(QStringLiteral("1.000.000")));
  EXPECT_EQ(fixo(num(js("\"abc\"")), 2), QStringLiteral("0.00"));
  // With two decimals -0.001 rounds to zero and must not be written as "-0.00".
  EXPECT_EQ(fixo(-0.001, 2), QStringLiteral("0.00"));
  EXPECT_EQ(fixo(85.4, 0), QStringLiteral("85"));
  EXPECT_EQ(fixo(0.12345, 4), QStringLiteral("0.1235"));
}

// Booleans become words and lists are counted. An object shows its "status" before its "ok", so
// {"status": "up", "ok": false} gives "up". With no usable entry its fields are counted, and a
// null "state" is such a case, giving "1 campos".
TEST(RegrasDoPainel, ValorDoRuntime) {
  struct Caso {
    const char *valor;
    const char *texto;
  } casos[] = {{"true", "Ativo"},     {"false", "Inativo"},     {"12", "12"},
               {"\"ok\"", "ok"},      {R"({"ok": true})", "true"}, {R"({"a": 1, "b": 2})", "2 campos"},
               {"[1, 2, 3]", "3 itens"}, {R"({"status": "up", "ok": false})", "up"}, {R"({"state": null})", "1 campos"}};
  for (const Caso &c : casos) {
    const Json v = js(c.valor);
    EXPECT_EQ(valorRuntime(&v), QString::fromUtf8(c.texto)) << c.valor;
  }
  // The function takes a pointer, so a missing field and a field that holds null can both be
  // passed. They read the same, as a dash.
  EXPECT_EQ(valorRuntime(nullptr), QStringLiteral("—"));
  const Json nulo;
  EXPECT_EQ(valorRuntime(&nulo), QStringLiteral("—"));
}

TEST(RegrasDoPainel, CapacidadesPeloTextoDeCadaElemento) {
  EXPECT_EQ(capacidades(js(R"({"_capabilities": ["add", 1, true]})")),
            (QSet<QString>{QStringLiteral("add"), QStringLiteral("1"), QStringLiteral("true")}));
  // A bare text is not a list and grants nothing, even when it spells a capability's name.
  EXPECT_TRUE(capacidades(js(R"({"_capabilities": "add"})")).isEmpty());
  EXPECT_TRUE(capacidades(js(R"({})")).isEmpty());
  Json muitas = Json::object();
  muitas["_capabilities"] = Json::array();
  for (int i = 0; i < 10000; ++i) muitas["_capabilities"].push_back("a" + std::to_string(i));
  EXPECT_EQ(capacidades(muitas).size(), 10000);
}

TEST(RegrasDoPainel, ListasPulamOQueNaoEObjeto) {
  const Json d = js(R"({"l": [1, {"a": 1}, "x", {"b": 2}], "n": {"a": 1}})");
  // Of the four elements the two objects stay, in order. A key that holds an object, or is
  // missing, gives an empty list instead of failing.
  EXPECT_EQ(lista(d, "l").size(), 2u);
  EXPECT_TRUE(lista(d, "n").empty());
  EXPECT_TRUE(lista(d, "falta").empty());
  // Each key becomes a row of its own with the key under "nome" and the value under "valor". The
  // written order is kept, z before a.
  const std::vector<Json> itens = itensDoObjeto(js(R"({"z": 1, "a": [2]})"));
  ASSERT_EQ(itens.size(), 2u);
  EXPECT_EQ(itens[0], js(R"({"nome": "z", "valor": 1})"));
  EXPECT_EQ(itens[1], js(R"({"nome": "a", "valor": [2]})"));
}

TEST(RegrasDoPainel, ContadoresPorPosicao) {
  const QVariantList c = contadores({{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}, {"5", "e"}});
  ASSERT_EQ(c.size(), 5);
  // The tone comes from the position alone. From the fourth on it is the first one's again, and
  // the fifth also repeats the first one's icon.
  const char *tons[] = {"brand", "success", "warning", "brand", "brand"};
  for (int i = 0; i < 5; ++i) {
    const QVariantMap m = c[i].toMap();
    EXPECT_EQ(m.value("tom").toString(), QString::fromLatin1(tons[i])) << i;
    EXPECT_EQ(m.value("legenda").toString(), QString());
    EXPECT_FALSE(m.value("tocavel").toBool());
  }
  EXPECT_EQ(c[4].toMap().value("icone"), c[0].toMap().value("icone"));
  EXPECT_NE(c[1].toMap().value("icone"), c[0].toMap().value("icone"));
}

TEST(RegrasDoPainel, CorposDosDetalhesSaoLimitadosEComMarca) {
  EXPECT_EQ(jsonIndentado(js(R"({"a": [1, {"b": null}], "c": {}})"), 2),
            QStringLiteral("{\n  \"a\": [\n    1,\n    {\n      \"b\": null\n    }\n  ],\n  \"c\": {}\n}"));
  EXPECT_EQ(jsonIndentado(js(R"({"a": 1})"), 1), QStringLiteral("{\n \"a\": 1\n}"));
  // Nested 100,000 deep: written without running the stack out, cut.
  const QString fundo = jsonIndentado(aninhado(100'000), 2);
  // The extra characters leave room for the closing mark, which is added after the cut.
  EXPECT_LE(fundo.size(), kTetoDoCorpo + 8);
  EXPECT_TRUE(fundo.endsWith(QStringLiteral("[…]")));
  // Nested 20,000 deep would be 800 MB indented: cut at the body's cap.
  Json largo = Json::array();
  // Wide where the case above is deep: each entry takes 28 characters with its quotes, comma, line
  // break and indent, about 5.6 million in all.
  for (int i = 0; i < 200'000; ++i) largo.push_back("texto longo o bastante");
  const QString corpo = jsonIndentado(largo, 2);
  EXPECT_LE(corpo.size(), kTetoDoCorpo + 8);
  EXPECT_TRUE(corpo.endsWith(QStringLiteral("[…]")));
}

TEST(RegrasDoPainel, FotoDoAgenteSoDeEnderecosDaWebOuDadosDeImagem) {
  QImage i(4, 4, QImage::Format_RGB32);
  i.fill(Qt::red);
  QByteArray png;
  QBuffer b(&png);
  b.open(QIODevice::WriteOnly);
  i.save(&b, "PNG");
  const QString dados = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
  struct Caso {
    QString foto;
    bool aceita;
  } casos[] = {{QStringLiteral(" https://cdn.example.org/a.png "), true},
               {QStringLiteral("http://cdn.example.org/a.png"), true},
               {QStringLiteral("file:///etc/passwd"), false},
               {QStringLiteral("javascript:x"), false},
               {QStringLiteral("data:image/png;base64,@@@@"), false},
               {QStringLiteral("data:image/png;base64,") + QString(5 * 1024 * 1024, u'A'), false},
               {QStringLiteral("data:text/html;base64,") + QString::fromLatin1(png.toBase64()), false},
               {dados, true}};
  // A refused picture comes back as an empty text. The message keeps 60 characters, as one of the
  // cases is megabytes long.
  for (const Caso &c : casos) EXPECT_EQ(!operacoes::fotoSegura(c.foto).isEmpty(), c.aceita) << c.foto.left(60).toStdString();
  EXPECT_EQ(operacoes::fotoSegura(QStringLiteral(" https://cdn.example.org/a.png ")),
            QStringLiteral("https://cdn.example.org/a.png"));
}

TEST(RegrasDoPainel, ImagemEscritaComoJpegDentroDe480) {
  QImage grande(4000, 3000, QImage::Format_ARGB32);
  // Half transparent on purpose: JPEG has no alpha channel, so the conversion has to cope with
  // losing it.
  grande.fill(QColor(20, 120, 200, 128));
  const std::optional<QByteArray> j = operacoes::jpegDe(grande);
  ASSERT_TRUE(j);
  EXPECT_TRUE(j->startsWith("\xFF\xD8\xFF"));
  EXPECT_LE(j->size(), operacoes::kTetoDaImagem);
  QBuffer b;
  b.setData(*j);
  b.open(QIODevice::ReadOnly);
  QImageReader r(&b);
  EXPECT_EQ(r.format(), QByteArray("jpeg"));
  // The longer side shrinks to 480 and the other follows: 4000 / 480 is 8.33, and 3000 / 8.33 is
  // 360.
  EXPECT_EQ(r.size(), QSize(480, 360));
  // A null image gives no bytes at all, not an empty JPEG.
  EXPECT_FALSE(operacoes::jpegDe(QImage()));
}
