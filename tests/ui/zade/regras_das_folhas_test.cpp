// The sheets' rules: badges, level texts, token and money formatting, the
// reset texts, the quota at its end, the meter's label and the MCP labels.
#include "ui/zade/regras_das_folhas.h"
#include "ui/zade/regras_do_zade.h"
#include "ui/zade/resumo_painel.h"

#include <gtest/gtest.h>
#include <limits>

// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in QString's own
// namespace, the global one, and not in the unnamed namespace below. It is inline because another
// test source defines the same function, and both may be linked into one program.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace folhas;

namespace {
// The parse result is dereferenced without a check, so each literal passed here has to be valid
// JSON.
Json j(const char *t) { return *json::ler(std::string(t)); }
} // namespace

TEST(RegrasDasFolhas, SelosDoModeloSemRepeticaoEComValoresDeQualquerTipo) {
  // Badges come out in the order selo, plano, credit, trimmed, with blanks and repeats dropped:
  // "Pro" in both fields gives one badge. The credit badge needs the boolean true or cobranca
  // "credito"; the string "sim" gives nothing.
  struct Caso {
    const char *info;
    QStringList selos;
  } casos[] = {
      {R"("nao e mapa")", {}},
      {"null", {}},
      {R"({"selo":" Novo ","plano":"Pro"})", {"Novo", "Pro"}},
      {R"({"selo":"Pro","plano":"Pro","cobranca":"credito"})", {"Pro", "crédito"}},
      {R"({"credito":true})", {"crédito"}},
      {R"({"credito":"sim"})", {}},
      // Numbers and lists read as their JSON text.
      {R"({"selo":7,"plano":[1,2]})", {"7", "[1,2]"}},
      {R"({"selo":"","plano":"  "})", {}},
  };
  for (const Caso &c : casos) EXPECT_EQ(selosDoModelo(j(c.info)), c.selos) << c.info;
  // A 10,000-character badge stays one badge (the row cuts it on screen).
  const QString longo(10000, u'x');
  Json info = Json::object();
  info["selo"] = longo.toStdString();
  EXPECT_EQ(selosDoModelo(info), QStringList{longo});
}

TEST(RegrasDasFolhas, TextosDosNiveis) {
  // Ids match by exact case: "HIGH" is not "high", so like the unknown "turbo" it is shown with
  // its first letter raised and no phrase. An empty id borrows the label of "auto" but not its
  // phrase.
  struct Caso {
    const char *id, *rotulo, *frase;
  } casos[] = {
      {"auto", "automático", "o modelo decide"},
      {"off", "off", "responde direto, o mais rápido"},
      {"minimal", "mínimo", "quase sem pensar, bem rápido"},
      {"low", "pouco", "mais rápido"},
      {"medium", "médio", "equilíbrio entre rapidez e cuidado"},
      {"high", "bastante", "pensa mais antes de responder"},
      {"xhigh", "muito", "pensa bem mais, mais lento"},
      {"max", "ao máximo", "o mais profundo e o mais lento"},
      {"turbo", "Turbo", ""},
      {"HIGH", "HIGH", ""},
      {"", "automático", ""},
  };
  for (const Caso &c : casos) {
    EXPECT_EQ(zade::rotuloDoNivelDeRaciocinio(QString::fromUtf8(c.id)), QString::fromUtf8(c.rotulo)) << c.id;
    EXPECT_EQ(fraseDoNivelDeRaciocinio(QString::fromUtf8(c.id)), QString::fromUtf8(c.frase)) << c.id;
  }
  EXPECT_EQ(maiuscula(QStringLiteral("médio")), QStringLiteral("Médio"));
  // An empty string has no first letter to raise and must come back empty.
  EXPECT_EQ(maiuscula(QString()), QString());
}

TEST(RegrasDasFolhas, TokensEPercentuais) {
  // The units are powers of 1024, and a whole quotient drops its decimal: 128000 / 1024 is exactly
  // 125, while 32000 / 1024 = 31.25 shows as 31.3k. The unit is picked before rounding, so
  // 1048575, one short of a million-unit, stays in k and reads 1024.0k.
  struct Caso {
    qint64 n;
    const char *texto;
  } casos[] = {{0, "0"}, {1023, "1023"}, {1024, "1k"}, {1536, "1.5k"}, {2048, "2k"}, {1048575, "1024.0k"},
               {1048576, "1M"}, {1572864, "1.5M"}, {32000, "31.3k"}, {128000, "125k"}, {96000, "93.8k"}};
  for (const Caso &c : casos) EXPECT_EQ(tokensCompactos(c.n), QString::fromLatin1(c.texto)) << c.n;
  // A total of zero or below answers 0.0% instead of being divided by.
  EXPECT_EQ(percentual(0, 0), QStringLiteral("0.0%"));
  EXPECT_EQ(percentual(5, -1), QStringLiteral("0.0%"));
  EXPECT_EQ(percentual(96000, 128000), QStringLiteral("75.0%"));
  EXPECT_EQ(cabecalhoDaJanela(false, false, true, 32000, 128000, 0.25), QStringLiteral("31.3k / 125k (25%)"));
  // The flags are tried in order: the first hides the second, and both hide the numbers. With the
  // third one false there is no window to divide by, so no figures are shown.
  EXPECT_EQ(cabecalhoDaJanela(true, true, true, 1, 1, 1), QStringLiteral("Via API"));
  EXPECT_EQ(cabecalhoDaJanela(false, true, true, 1, 1, 1), QStringLiteral("automático"));
  EXPECT_EQ(cabecalhoDaJanela(false, false, false, 1, 0, 0), QStringLiteral("Não informado"));
}

TEST(RegrasDasFolhas, OMedidorArredondaEFicaAmbarEm85) {
  EXPECT_EQ(rotuloDoMedidor(true, true, 1000, 0.5), QStringLiteral("API"));
  EXPECT_EQ(rotuloDoMedidor(false, true, 1000, 0.5), QStringLiteral("automático"));
  // A window of 0 shows a dash, whatever the fraction says.
  EXPECT_EQ(rotuloDoMedidor(false, false, 0, 0.5), QStringLiteral("—"));
  // Text and colour have to agree at the limit, so the tone follows the rounded value: 0.845 is
  // 84.5%, shown as 85% and already amber, while 0.844 rounds to 84% and stays muted.
  EXPECT_EQ(rotuloDoMedidor(false, false, 1000, 0.845), QStringLiteral("85%"));
  EXPECT_EQ(tomDoMedidor(false, 0.845), QStringLiteral("ambar"));
  EXPECT_EQ(rotuloDoMedidor(false, false, 1000, 0.844), QStringLiteral("84%"));
  EXPECT_EQ(tomDoMedidor(false, 0.844), QStringLiteral("muted"));
  EXPECT_EQ(tomDoMedidor(true, 0.99), QStringLiteral("primaria"));
}

TEST(RegrasDasFolhas, ContadoresDoUsoDeQualquerTipo) {
  // One value of each awkward kind: a negative is kept, 10.9 loses its fraction, the string "12"
  // is not converted and counts as 0. 1e30 does not fit in a qint64, where a plain cast would be
  // undefined behaviour, so the test asks only for a positive result.
  const Json hoje = j(R"({"respostas":-3,"limite":10.9,"tokens":"12","limite_tokens":1e30,"x":[1],"y":null})");
  EXPECT_EQ(numeroDoUso(hoje, "respostas"), -3);
  EXPECT_EQ(numeroDoUso(hoje, "limite"), 10);
  EXPECT_EQ(numeroDoUso(hoje, "tokens"), 0);
  EXPECT_GT(numeroDoUso(hoje, "limite_tokens"), 0);
  EXPECT_EQ(numeroDoUso(hoje, "x"), 0);
  EXPECT_EQ(numeroDoUso(hoje, "y"), 0);
  EXPECT_EQ(numeroDoUso(hoje, "ausente"), 0);
  // The whole answer may have the wrong shape too: a list in place of the object reads as 0, and a
  // number where "hoje" should hold an object gives an empty object.
  EXPECT_EQ(numeroDoUso(j("[1]"), "respostas"), 0);
  EXPECT_TRUE(objetoDoUso(j(R"({"hoje":5})"), "hoje").empty());
}

TEST(RegrasDasFolhas, DinheiroReinicioECotaNoFim) {
  // Amounts are in cents, and the sign goes before the currency: -1234 is -R$ 12,34.
  EXPECT_EQ(reais(-1234), QStringLiteral("-R$ 12,34"));
  EXPECT_EQ(reais(5), QStringLiteral("R$ 0,05"));
  EXPECT_EQ(reais(0), QStringLiteral("R$ 0,00"));
  // Minus 2^53, the edge past which a double no longer holds each integer; the cents must come out
  // exact.
  EXPECT_EQ(reais(-9007199254740992LL), QStringLiteral("-R$ 90071992547409,92"));
  // The lowest qint64 has no positive counterpart, so simply negating it to get the digits would
  // overflow.
  EXPECT_EQ(reais(std::numeric_limits<qint64>::min()), QStringLiteral("-R$ 92233720368547758,08"));

  // Seconds left. Nothing is said at zero or below, and under a day the minutes are cut, so 59 s
  // is 0min. Beyond tomorrow, days go to the nearest whole: 129600 s is 1.5 days and reads 2,
  // while 10^12 s is 11574074.07 days and reads 11574074.
  struct Caso {
    qint64 s;
    const char *texto;
  } casos[] = {{0, ""}, {-5, ""}, {59, "em 0min"}, {3600, "em 1h 0min"}, {5400, "em 1h 30min"},
               {86400, "amanhã"}, {129600, "em 2 dias"}, {1'000'000'000'000LL, "em 11574074 dias"}};
  for (const Caso &c : casos) EXPECT_EQ(reiniciaEm(c.s), QString::fromUtf8(c.texto)) << c.s;

  // Nine answers out of ten count as the end and eight do not; tokens reach it on their own at 900
  // of 1000. Setting the second argument or clearing the third silences it, and a limit of 0 means
  // there is no share to measure, even with 5 used.
  EXPECT_TRUE(cotaNoFim(j(R"({"respostas":9,"limite":10})"), false, true));
  EXPECT_FALSE(cotaNoFim(j(R"({"respostas":8,"limite":10})"), false, true));
  EXPECT_TRUE(cotaNoFim(j(R"({"tokens":900,"limite_tokens":1000})"), false, true));
  EXPECT_FALSE(cotaNoFim(j(R"({"respostas":9,"limite":10})"), true, true));
  EXPECT_FALSE(cotaNoFim(j(R"({"respostas":9,"limite":10})"), false, false));
  EXPECT_FALSE(cotaNoFim(j(R"({"respostas":5,"limite":0})"), false, true));

  // With an empty balance the text appears only while the second argument is false. A negative
  // balance has no explanation of its own, unless the last argument brings the administrator's
  // text.
  EXPECT_EQ(explicacaoDoCredito(0, true, false), QString());
  EXPECT_EQ(explicacaoDoCredito(0, false, false), QStringLiteral("Sem saldo. Com crédito, você continua quando a cota acabar."));
  EXPECT_EQ(explicacaoDoCredito(10, true, false), QStringLiteral("É daqui que o próximo pedido vai sair."));
  EXPECT_EQ(explicacaoDoCredito(10, false, false), QStringLiteral("Guardado para quando a cota do plano acabar."));
  EXPECT_EQ(explicacaoDoCredito(-1234, false, false), QString());
  EXPECT_EQ(explicacaoDoCredito(-1234, false, true), QStringLiteral("Créditos não são consumidos no acesso administrativo."));
}

TEST(RegrasDasFolhas, NotasDaJanela) {
  // Each line turns off one more flag than the one before, so the expected texts spell out the
  // priority from first to last; swapping two checks in notaDaJanela would break one of these
  // lines.
  EXPECT_TRUE(notaDaJanela(true, true, true, true, true).startsWith(QStringLiteral("O contexto, o consumo")));
  EXPECT_EQ(notaDaJanela(false, true, true, true, true), QStringLiteral("Resumindo agora..."));
  EXPECT_EQ(notaDaJanela(false, false, true, true, true),
            QStringLiteral("A Borvela administra o contexto automaticamente entre as etapas."));
  EXPECT_EQ(notaDaJanela(false, false, false, true, true), QStringLiteral("Total real do provedor; divisão estimada pelo Vexora."));
  EXPECT_EQ(notaDaJanela(false, false, false, true, false), QStringLiteral("Estimativa local atualizada durante a conversa."));
  EXPECT_EQ(notaDaJanela(false, false, false, false, false), QStringLiteral("Este modelo/API não informou uma janela de contexto."));
}

TEST(RegrasDasFolhas, RotulosDoMcpEDaFaixa) {
  EXPECT_EQ(rotuloMcp({}), QString());
  EXPECT_EQ(rotuloMcp({QStringLiteral("Arquivos")}), QStringLiteral("MCP · Arquivos"));
  EXPECT_EQ(rotuloMcp({QStringLiteral("A"), QStringLiteral("B")}), QStringLiteral("MCP · 2 ativos"));
  // The "Exception:" prefix and the run of spaces after it are stripped, leaving only the cause.
  EXPECT_EQ(estadoMcp(QStringLiteral("erro"), 0, QStringLiteral("Exception:   timeout")), QStringLiteral("timeout"));
  EXPECT_EQ(estadoMcp(QStringLiteral("pronto"), 12, {}), QStringLiteral("12 ferramentas"));
  EXPECT_EQ(estadoMcp(QStringLiteral("desligado"), 0, {}), QStringLiteral("Desligado em Habilidades"));
  EXPECT_EQ(estadoMcp(QStringLiteral("incompativel"), 0, {}), QStringLiteral("Requer o computador onde foi instalado"));
  EXPECT_EQ(estadoMcp(QStringLiteral("conectando"), 0, {}), QStringLiteral("Conectando…"));

  // The name is trimmed, and a blank one takes its separator with it, so no " · " is left hanging.
  EXPECT_EQ(textoDoLugar(QStringLiteral(" app "), QStringLiteral("Remoto")), QStringLiteral("app · Remoto"));
  EXPECT_EQ(textoDoLugar(QStringLiteral("  "), QStringLiteral("Neste aparelho")), QStringLiteral("Neste aparelho"));
  // The spoken label joins its parts with a full stop and skips the empty ones, as the second call
  // shows, where place and MCP are both missing.
  EXPECT_EQ(rotuloFaladoDaFaixa(QStringLiteral("vibeCoding"), QStringLiteral("app · Remoto"), QStringLiteral(" MCP · A "),
                                QStringLiteral("Pronto")),
            QStringLiteral("Vexora Code. app · Remoto. MCP · A. Pronto"));
  EXPECT_EQ(rotuloFaladoDaFaixa(QStringLiteral("qbSuporte"), {}, {}, QStringLiteral("Respondendo")),
            QStringLiteral("Vexora QB. Respondendo"));
}

TEST(RegrasDasFolhas, SoUmLinkHttpsEAceito) {
  // Accepted means a string, with the https scheme and a host after it. The javascript row uses
  // the delimiter j because its text contains a closing parenthesis followed by a quote, which
  // would end a plain raw string early.
  struct Caso {
    const char *resposta;
    bool aceito;
  } casos[] = {
      {R"({"url":"https://vexora.app/c/1"})", true},
      {R"({"url":"http://vexora.app/c/1"})", false},
      {R"j({"url":"javascript:alert(1)"})j", false},
      {R"({"url":"https://"})", false},
      {R"({"url":7})", false},
      {R"({})", false},
      {R"([])", false},
  };
  for (const Caso &c : casos) EXPECT_EQ(linkDeCompartilhamento(j(c.resposta)).has_value(), c.aceito) << c.resposta;
  Json longo = Json::object();
  // A link of about 100 KB is still accepted: length is not a reason to refuse.
  longo["url"] = "https://vexora.app/c/" + std::string(100 * 1024, 'a');
  EXPECT_TRUE(linkDeCompartilhamento(longo).has_value());

  EXPECT_EQ(hostDaFonte(QStringLiteral("https://exemplo.com/a?b")), QStringLiteral("exemplo.com"));
  // Text that is no URL comes back unchanged, so the source still has something to show.
  EXPECT_EQ(hostDaFonte(QStringLiteral("nada disso")), QStringLiteral("nada disso"));
}

TEST(RegrasDasFolhas, FontesUmaVezPorLinkEImagensComCaminho) {
  // f1 is in both messages and must be listed once; the blank link is dropped. The scheme plays no
  // part in this list, so the javascript entry stays as the second source.
  Message a, b;
  WebSource f1{QStringLiteral("Um"), QStringLiteral("https://a.com/x")};
  WebSource vazio{QStringLiteral("Sem link"), QStringLiteral("  ")};
  WebSource outra{QString(), QStringLiteral("javascript:alert(1)")};
  a.sources = {f1, vazio};
  b.sources = {f1, outra};
  ContentPart img;
  img.type = QStringLiteral("image");
  img.path = QStringLiteral("/tmp/x.jpg");
  // Two near misses for the image list: an image with no path, and a path on a part that is not an
  // image.
  ContentPart semCaminho;
  semCaminho.type = QStringLiteral("image");
  ContentPart doc;
  doc.type = QStringLiteral("document");
  doc.path = QStringLiteral("/tmp/x.pdf");
  a.parts = {img, semCaminho, doc};
  const QList<WebSource> fontes = ResumoDaConversa::fontesDe({a, b});
  ASSERT_EQ(fontes.size(), 2);
  EXPECT_EQ(fontes.at(0).link, QStringLiteral("https://a.com/x"));
  EXPECT_EQ(fontes.at(1).link, QStringLiteral("javascript:alert(1)"));
  EXPECT_EQ(ResumoDaConversa::imagensDe({a, b}), QStringList{QStringLiteral("/tmp/x.jpg")});
}
