// The usage, notices and invoice screens: their rules by tables, and their
// states against the account service's stand-in over a real store and
// application state; the account's device chips.
#include "core/conversa/app_state.h"
#include "core/shell/idioma.h"
#include "data/base/formatos.h"
#include "data/preferencias/cofre_seguro.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "sync/qb_sync.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/conta/aparelhos_da_conta.h"
#include "ui/conta/regras_do_uso.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/conta/telas_do_uso.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The result of the parse is dereferenced directly, so the text has to be valid JSON. The wrong
// kinds tested below are wrong in their members, never in their syntax.
Json doc(const char *texto) { return *json::ler(std::string(texto)); }

// Consecutive days from 1 January 2025, valued 1, 2, 3 and so on, so the value tells the day: 5
// January holds 5. That lets a test see which days a cut kept.
QList<Json> serie(int dias, const char *membro = "total") {
  QList<Json> r;
  const QDate inicio(2025, 1, 1);
  for (int i = 0; i < dias; ++i) r.append(Json{{"dia", json::u8(uso::textoDoDia(inicio.addDays(i)))}, {membro, i + 1}});
  return r;
}

} // namespace

TEST(RegrasDoUso, ReiniciosEAbreviacoes) {
  // Rests on the edges. Minutes are cut, not rounded (59 s is 0min), one second short of a day
  // still counts in hours, and exactly a day turns into "amanhã". A day and a half reads as 2
  // days, while zero and negative times give no text.
  const QList<std::pair<qint64, QString>> reinicios{
      {59, QStringLiteral("em 0min")},         {3600, QStringLiteral("em 1h 0min")},
      {86399, QStringLiteral("em 23h 59min")}, {86400, QStringLiteral("amanhã")},
      {129600, QStringLiteral("em 2 dias")},   {0, QString()},
      {-5, QString()},                         {42 * 60, QStringLiteral("em 42min")}};
  for (const auto &[s, texto] : reinicios) EXPECT_EQ(uso::reiniciaEm(s), texto) << s;
  // The unit is chosen from the number before rounding, so 999999 stays in thousands and reads
  // "1.000,0 mil"; only 1000000 moves on to "1,0 mi".
  const QList<std::pair<qint64, QString>> abreviados{{999, QStringLiteral("999")},
                                                     {1000, QStringLiteral("1,0 mil")},
                                                     {1500, QStringLiteral("1,5 mil")},
                                                     {999999, QStringLiteral("1.000,0 mil")},
                                                     {1000000, QStringLiteral("1,0 mi")},
                                                     {2000000, QStringLiteral("2,0 mi")}};
  for (const auto &[n, texto] : abreviados) EXPECT_EQ(uso::abreviado(n), texto) << n;
}

TEST(RegrasDoUso, JanelasERecortes) {
  const QList<Json> trinta = serie(30);
  // A window takes at most its own number of days, and a series shorter than the window is
  // returned whole: 12 days for the month.
  EXPECT_EQ(uso::recorte(trinta, uso::Janela::dia, std::nullopt).size(), 1);
  EXPECT_EQ(uso::recorte(trinta, uso::Janela::semana, std::nullopt).size(), 7);
  EXPECT_EQ(uso::recorte(serie(12), uso::Janela::mes, std::nullopt).size(), 12);
  // Both ends are included, so a range that starts and ends on the same day is one day long.
  const uso::Faixa umDia{QDate(2025, 1, 5), QDate(2025, 1, 5)};
  // The plural is used for 1 as well.
  EXPECT_EQ(uso::nomeDaJanela(uso::Janela::personalizado, umDia), QStringLiteral("1 dias"));
  const QList<Json> recortado = uso::recorte(trinta, uso::Janela::personalizado, umDia);
  ASSERT_EQ(recortado.size(), 1);
  // The fifth entry, which shows that the cut goes by the date and not by the position from the
  // end.
  EXPECT_EQ(uso::n(recortado[0], "total"), 5);
  // A range with no day in common with the series gives an empty list, not the nearest days.
  const uso::Faixa fora{QDate(2030, 1, 1), QDate(2030, 1, 9)};
  EXPECT_TRUE(uso::recorte(trinta, uso::Janela::personalizado, fora).isEmpty());
  // The dates appear on the chip only while the custom window is the one chosen, even if a range
  // is already held.
  EXPECT_EQ(uso::rotuloDoPersonalizado(uso::Janela::semana, umDia), QStringLiteral("Personalizado"));
  EXPECT_EQ(uso::rotuloDoPersonalizado(uso::Janela::personalizado, umDia), QStringLiteral("05/01 – 05/01"));

  // "Hoje" over 30 days: one bar, the boxes named by the window.
  Json d = Json::object();
  d["serie_tokens"] = Json::array();
  for (const Json &e : trinta) d["serie_tokens"].push_back(e);
  QVariantMap r = uso::resumo(d, uso::Janela::dia, std::nullopt);
  EXPECT_EQ(r[QStringLiteral("caixaTokens")].toMap()[QStringLiteral("rotulo")].toString(), QStringLiteral("tokens · hoje"));
  EXPECT_EQ(r[QStringLiteral("barrasTokens")].toMap()[QStringLiteral("itens")].toList().size(), 1);
  // Fewer days than a month has, which brings up the note; its 12 is the length of the series.
  d["serie_tokens"] = Json::array();
  for (const Json &e : serie(12)) d["serie_tokens"].push_back(e);
  r = uso::resumo(d, uso::Janela::mes, std::nullopt);
  EXPECT_EQ(r[QStringLiteral("nota")].toString(),
            QStringLiteral("O detalhe por dia existe para os últimos 12 dias; os totais do mês vêm inteiros do servidor."));
}

TEST(RegrasDoUso, BarrasMedidoresEMarcas) {
  // Heights run from 2 to 84, in proportion to the highest value: 50 of 100 is 42. A zero keeps 2,
  // so the day stays visible.
  EXPECT_DOUBLE_EQ(uso::alturaDaBarra(0, 1), 2);
  EXPECT_DOUBLE_EQ(uso::alturaDaBarra(50, 100), 42);
  EXPECT_DOUBLE_EQ(uso::alturaDaBarra(100, 100), 84);
  // Here the highest value is itself 0, and the second entry has no total at all. Both must come
  // out as bars of the lowest height, without a label and without a division by zero.
  const QVariantMap zeros = uso::barras({Json{{"dia", "2025-03-07"}, {"total", 0}}, Json{{"dia", "x"}}}, "total");
  for (const QVariant &b : zeros[QStringLiteral("itens")].toList()) {
    EXPECT_DOUBLE_EQ(b.toMap()[QStringLiteral("altura")].toDouble(), 2);
    EXPECT_TRUE(b.toMap()[QStringLiteral("rotulo")].toString().isEmpty());
  }
  EXPECT_EQ(zeros[QStringLiteral("itens")].toList()[0].toMap()[QStringLiteral("dica")].toString(), QStringLiteral("2025-03-07: 0"));
  // A day that is not a date is shown as it came.
  EXPECT_EQ(uso::barras({Json{{"dia", "ontem"}}}, "total")[QStringLiteral("inicio")].toString(), QStringLiteral("ontem"));

  struct Caso {
    qint64 usado, teto;
    const char *nivel, *valores, *rodape;
  };
  // The levels change at exact points: 74% is still normal and 75% is already "perto". Over the
  // ceiling, the share stops at 100% and the rest at 0. A ceiling of 0 means none, so only the
  // amount used is shown.
  const QList<Caso> casos{{150, 100, "acima", "150 / 100", "100% · 0 tokens restantes"},
                          {75, 100, "perto", "75 / 100", "75% · 25 tokens restantes"},
                          {74, 100, "normal", "74 / 100", "74% · 26 tokens restantes"},
                          {5, 0, "aberto", "5", "tokens · sem teto"}};
  for (const Caso &c : casos) {
    const uso::Medidor m = uso::medidor(c.usado, c.teto, QStringLiteral("tokens"));
    EXPECT_EQ(m.nivel, QString::fromLatin1(c.nivel)) << c.usado;
    EXPECT_EQ(m.valores, QString::fromUtf8(c.valores));
    EXPECT_EQ(m.rodape, QString::fromUtf8(c.rodape));
  }
  // The caller passes the bare time, and the gauge puts "Reinicia" in front.
  EXPECT_EQ(uso::medidor(1, 2, QStringLiteral("tokens"), QStringLiteral("amanhã")).reinicia, QStringLiteral("Reinicia amanhã"));

  const QList<std::pair<QString, QString>> marcas{{QStringLiteral("gpt-4o-mini"), QStringLiteral("GP")},
                                                  {QStringLiteral("Meta-Llama-3"), QStringLiteral("LL")},
                                                  {QStringLiteral("muse-meta"), QStringLiteral("MU")},
                                                  {QStringLiteral("deepseek-r1"), QStringLiteral("DE")},
                                                  {QStringLiteral("x1"), QStringLiteral("X")},
                                                  {QStringLiteral("4.5"), QStringLiteral("??")},
                                                  {QStringLiteral("gemini-2"), QStringLiteral("GE")}};
  for (const auto &[nome, letras] : marcas) EXPECT_EQ(uso::marca(nome).letras, letras) << nome.toStdString();
  EXPECT_TRUE(uso::marca(QStringLiteral("borvela-coder")).brilho);
}

// Members of the wrong kind read as 0, empty lists and empty objects.
TEST(RegrasDoUso, DocumentoTortoNaoQuebra) {
  // Nearly every member has the wrong kind or an impossible size: text for a flag, a list for an
  // object, a negative count, a limit too large for a 64-bit integer. The summary, the models and
  // the costs are all built from it.
  const Json torto = doc(R"({"ilimitado":"sim","hoje":[1,2],"serie":{"a":1},"serie_tokens":[1,"x",{"dia":3,"total":"9"}],
    "mes_tokens":{"tokens":-5,"limite_tokens":1e300},"externo":{"limite":0,"chamadas":5},
    "redefinicoes_uso":{"data":[{"estado":"disponivel"},{"id":7,"estado":"usada"}]},
    "modelos_tokens":[{"modelo":42,"total":1000000000000000,"custo_centavos":"3"}],"mes":"x","total":12.9})");
  const QVariantMap r = uso::resumo(torto, uso::Janela::personalizado, std::nullopt);
  EXPECT_EQ(r[QStringLiteral("grade")].toList()[2].toMap()[QStringLiteral("valor")].toString(), QStringLiteral("0 / 0"));
  // The fraction of 12.9 is dropped, not rounded up to 13.
  EXPECT_EQ(r[QStringLiteral("total")].toMap()[QStringLiteral("valor")].toString(), QStringLiteral("12"));
  EXPECT_EQ(r[QStringLiteral("mes")].toMap()[QStringLiteral("valor")].toString(), QStringLiteral("0"));
  const QVariantList red = r[QStringLiteral("redefinicoes")].toList();
  // The reset without an id is still listed, as being available is what counts; the used one is
  // left out.
  ASSERT_EQ(red.size(), 1);
  // With no expiry given, a dash stands in its place.
  EXPECT_EQ(red[0].toMap()[QStringLiteral("expira")].toString(), QStringLiteral("Expira em —"));
  const QVariantMap m = uso::modelos(torto);
  // A name that came as a number is shown as its digits.
  EXPECT_EQ(m[QStringLiteral("porToken")].toList()[0].toMap()[QStringLiteral("modelo")].toString(), QStringLiteral("42"));
  const QVariantMap c = uso::custos(torto);
  // The cost came as text and no charge is given, so both read as 0, and the banner says that
  // nothing was charged.
  EXPECT_EQ(c[QStringLiteral("faixa")].toString(), QStringLiteral("O seu plano está cobrindo este consumo — nada foi cobrado."));
  // A null document must go through as well; it simply has no API section.
  EXPECT_FALSE(uso::resumo(Json(), uso::Janela::dia, std::nullopt)[QStringLiteral("api")].toMap()[QStringLiteral("tem")].toBool());
  // No models at all, so the average has nothing to divide by and is given as zero money.
  EXPECT_EQ(uso::custos(Json::object())[QStringLiteral("mediaPorModelo")].toString(), formatarDinheiro(0));
}

TEST(RegrasDoUso, GruposETemposDosAvisos) {
  // A fixed present, so that the groups don't depend on when the test runs.
  const qint64 agora = 1'750'000'000;
  struct Caso {
    qint64 atras;
    const char *grupo, *quando;
  };
  // Elapsed days are counted whole: 6 days and 23 hours is still "há 6 d" and this week. From 7
  // days on the text becomes a date; nullptr marks those rows.
  const QList<Caso> casos{{30, "Hoje", "há 0 min"},
                          {90 * 60, "Hoje", "há 1 h"},
                          {25 * 3600, "Ontem", "há 1 d"},
                          {6 * 86400 + 23 * 3600, "Esta semana", "há 6 d"},
                          {7 * 86400, "Este mês", nullptr},
                          {30 * 86400, "Mais antigos", nullptr}};
  for (const Caso &c : casos) {
    EXPECT_EQ(uso::grupo(agora - c.atras, agora), QString::fromUtf8(c.grupo)) << c.atras;
    const QString quando = uso::quando(agora - c.atras, agora);
    // The expected date is built in local time from the same instant, so this holds in whatever
    // time zone the test runs.
    if (c.quando) EXPECT_EQ(quando, QString::fromUtf8(c.quando));
    else EXPECT_EQ(quando, QDateTime::fromSecsSinceEpoch(agora - c.atras).toString(QStringLiteral("dd/MM")));
  }
  // A notice without a time sorts with the oldest and shows no time.
  EXPECT_EQ(uso::grupo(std::nullopt, agora), QStringLiteral("Mais antigos"));
  EXPECT_TRUE(uso::quando(std::nullopt, agora).isEmpty());
  // A time ahead of the present, as when two clocks disagree, counts as today.
  EXPECT_EQ(uso::grupo(agora + 5000, agora), QStringLiteral("Hoje"));
  EXPECT_FALSE(uso::criadoEm(doc(R"({"criado_em":"ontem"})")));
}

TEST(RegrasDoUso, FaturasPorAbaESituacao) {
  QList<Json> cinco;
  // One charge per status. Waiting and pending are counted in the same tab, and refunded only in
  // the total, so the three narrower tabs add up to 4 of the 5.
  for (const char *s : {"paid", "waiting", "pending", "expired", "refunded"}) cinco.append(Json{{"status", s}});
  const auto n = uso::contarFaturas(cinco);
  EXPECT_EQ(n[uso::AbaFatura::todas], 5);
  EXPECT_EQ(n[uso::AbaFatura::aguardando], 2);
  EXPECT_EQ(n[uso::AbaFatura::pagas], 1);
  EXPECT_EQ(n[uso::AbaFatura::vencidas], 1);
  // The status is matched letter for letter, so capitals don't count as paid.
  EXPECT_FALSE(uso::faturaPaga(Json{{"status", "PAID"}}));
  // A status with no wording of its own is shown as it came, in the muted colour.
  EXPECT_EQ(uso::situacao(QStringLiteral("refunded")).rotulo, QStringLiteral("refunded"));
  EXPECT_EQ(uso::situacao(QStringLiteral("refunded")).cor, QStringLiteral("suave"));
  EXPECT_EQ(uso::situacao(QStringLiteral("paid")).cor, QStringLiteral("#16A34A"));
  // The number comes as a number and not as text, and a payment time of 0 stands for none, so the
  // receipt shows a dash for the date.
  const Json recibo = doc(R"({"produto":"Vexora Pro","plano_nome":"Pro","numero":123,"valor_centavos":4990,
                              "metodo":"pix","pago_em":0,"emitente":"Zade Ltda"})");
  // The amount goes through the same formatter as the screen, so this pins the order of the lines
  // and not the way money is written.
  EXPECT_EQ(uso::textoDoComprovante(recibo),
            QStringLiteral("Vexora Pro — Pro\nComprovante 123\n") + formatarDinheiro(4990) +
                QStringLiteral(" · pix\nPago em —\nZade Ltda"));
}

TEST(AparelhosDaConta, ListaPaisesERotulos) {
  // Whatever is not a list gives no devices, and neither does a list whose entries aren't objects.
  EXPECT_TRUE(AparelhoDaConta::daLista(Json()).isEmpty());
  EXPECT_TRUE(AparelhoDaConta::daLista(doc(R"({"a":1})")).isEmpty());
  EXPECT_TRUE(AparelhoDaConta::daLista(doc(R"(["a","b"])")).isEmpty());
  // The first entry has the right members with awkward values: spaces and capitals in the
  // platform, "true" as text, which does not count as online, and a time out of range, which reads
  // as 0. The other two lack members, yet are kept.
  const auto l = AparelhoDaConta::daLista(doc(R"([{"plataforma":" Windows ","pais":"br","pais_nome":{"pt":"Brasil","en":"Brazil"},
      "cidade":"Recife","online":"true","vista_em":1e300},{"plataforma":"linux","cidade":"Lisboa"},{"pais":"pt","pais_nome":[1]}])"));
  ASSERT_EQ(l.size(), 3);
  EXPECT_EQ(l[0].plataforma, QStringLiteral("windows"));
  EXPECT_FALSE(l[0].online);
  EXPECT_EQ(l[0].vistaEm, 0);
  // A language the service did not name falls back to English.
  EXPECT_EQ(l[0].nomeDoPais(QStringLiteral("ja")), QStringLiteral("Brazil"));
  EXPECT_EQ(l[0].nomeDoPais(QStringLiteral("pt")), QStringLiteral("Brasil"));
  // The city is left out when there is no country to go with it.
  EXPECT_EQ(l[1].rotulo(), QStringLiteral("Linux"));
  // The country's names came as a list, so its code in capitals is used instead.
  EXPECT_EQ(l[2].nomeDoPais(QStringLiteral("pt")), QStringLiteral("PT"));
  EXPECT_EQ(l[2].rotulo(), QStringLiteral("Aparelho · PT"));
  EXPECT_EQ(nomeDaPlataforma(QStringLiteral("Windows")), QStringLiteral("Windows"));
  // The icon is looked up in lower case only: "Windows" gets the same one as an unknown platform.
  // Devices read through daLista are already lowered.
  EXPECT_EQ(iconeDaPlataforma(QStringLiteral("Windows")), iconeDaPlataforma(QStringLiteral("outro")));
  EXPECT_EQ(nomeDaPlataforma(QStringLiteral("ios")), QStringLiteral("iPhone"));
}

TEST(AparelhosDaConta, ChipsAgrupadosOnlinePrimeiro) {
  // Six groups, the offline one seen last first of the offline ones, the
  // only online one first of all.
  const auto seis = AparelhoDaConta::daLista(doc(R"([
    {"plataforma":"windows","pais":"BR","cidade":"Recife","vista_em":10},
    {"plataforma":"macos","vista_em":99},
    {"plataforma":"linux","vista_em":5,"online":true},
    {"plataforma":"android","vista_em":4},
    {"plataforma":"ios","vista_em":3},
    {"plataforma":"web","vista_em":2}])"));
  // Six groups and room for four, so two remain as the rest.
  const ChipsDosAparelhos c = chipsDosAparelhos(seis, 4);
  ASSERT_EQ(c.chips.size(), 4);
  EXPECT_EQ(c.resto, 2);
  // Seen at 5, long before the 99 of macOS, yet first because it is online; the time seen only
  // orders devices within the same state.
  EXPECT_EQ(c.chips[0].rotulo, QStringLiteral("Linux"));
  EXPECT_TRUE(c.chips[0].online);
  EXPECT_EQ(c.chips[1].rotulo, QStringLiteral("macOS"));
  EXPECT_EQ(c.chips[0].dica, QStringLiteral("Linux\nOnline agora"));

  const auto dois = AparelhoDaConta::daLista(doc(R"([
    {"plataforma":"windows","pais":"BR","pais_nome":{"pt":"Brasil"},"cidade":"Recife","versao":"1.2"},
    {"plataforma":"windows","pais":"BR","pais_nome":{"pt":"Brasil"},"cidade":"Recife","versao":"1.2"}])"));
  const ChipsDosAparelhos d = chipsDosAparelhos(dois, 4);
  ASSERT_EQ(d.chips.size(), 1);
  EXPECT_EQ(d.chips[0].rotulo, QStringLiteral("Windows · Brasil, Recife ×2"));
  // The hint describes the device itself, so the count stays on the label and out of here.
  EXPECT_EQ(d.chips[0].dica, QStringLiteral("Windows · Brasil, Recife\nv1.2\nOffline"));
  EXPECT_EQ(d.resto, 0);

  QVariantList muitos;
  // Every third entry is a bare number and must be skipped. The others carry i % 50 as platform,
  // and since 3 and 50 share no factor, all 50 values still occur.
  for (int i = 0; i < 10000; ++i) muitos.append(i % 3 ? QVariant(QVariantMap{{QStringLiteral("plataforma"), QString::number(i % 50)}}) : QVariant(i));
  const QVariantMap m = AparelhosDaConta::chips(muitos, 4);
  EXPECT_EQ(m[QStringLiteral("chips")].toList().size(), 4);
  // Fifty groups less the four shown.
  EXPECT_EQ(m[QStringLiteral("resto")].toInt(), 46);
}

namespace {

// A signed-in person: the house profile on the stand-in, its key in the
// session's keys.
class TelasDoUso : public ComPastas {
protected:
  // Sets up the state and the account but signs nobody in; a test does that by calling entrar, so
  // the signed-out case can be checked first on the same page object.
  void SetUp() override {
    ComPastas::SetUp();
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    // Holds this fixture, so it is taken out again in TearDown.
    ServicosDaConta::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    ASSERT_NE(servico.ouvir(), 0);
    chave = servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-boa-1"));
    // Shortens the time the pages wait for an answer, so that the request which is never answered
    // ends in 1.5 seconds. The setting is shared by the process, so TearDown restores it to 20
    // seconds.
    telas_da_conta::prazo() = std::chrono::milliseconds(1500);
  }
  void TearDown() override {
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    telas_da_conta::prazo() = std::chrono::milliseconds(20000);
    // Also fine for a test that never signed in: removing an absent key does nothing.
    AppState::chavesDaSessao.remove(QStringLiteral("casa-teste"));
    // The state refers to the store and the database, so it has to go before them.
    estado.reset();
    db.reset();
    store.reset();
    ComPastas::TearDown();
  }
  // Both halves are needed: the profile that points at the service, and the key filed under the
  // same id.
  void entrar() {
    ProviderProfile p;
    p.id = QStringLiteral("casa-teste");
    p.baseUrl = servico.baseUrl();
    p.qbSync = true;
    estado->providers.append(p);
    AppState::chavesDaSessao.insert(p.id, chave);
  }
  int pedidosDe(const QString &rota) const { return int(servico.pedidosDe(rota).size()); }
  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  ServicoDaConta servico;
  QString chave;
};

// As with any parse through QJsonDocument here, text that can't be read yields an empty object and
// no error.
QJsonObject objeto(const char *texto) { return QJsonDocument::fromJson(texto).object(); }

} // namespace

TEST_F(TelasDoUso, UsoSemContaDizSemPrefixoERedefinicaoMandaOIdCodificado) {
  UsoPageState tela;
  // Called directly and run to its end, so there is no need to wait on signals or for a window.
  rodar(tela._carregar());
  EXPECT_FALSE(tela.temDocumento());
  EXPECT_EQ(tela.erro(), QStringLiteral("Entre na sua conta para ver o seu uso."));

  entrar();
  // The first id has a slash and dots. Put into the address as it stands, it would lead to another
  // path, so it has to travel encoded as one segment.
  servico.definirUso(chave, objeto(R"({"ilimitado":true,"hoje":{"tokens":10,"limite_tokens":100},
      "redefinicoes_uso":{"data":[{"id":"../payments","estado":"disponivel","expira_em":0},{"id":"r2","estado":"usada"}]}})"));
  rodar(tela._carregar());
  ASSERT_TRUE(tela.temDocumento());
  EXPECT_TRUE(tela.erro().isEmpty());
  const QVariantList medidores = tela.resumo()[QStringLiteral("medidores")].toList();
  // The account is unlimited, and that wins over the limit of 100 given for today.
  EXPECT_EQ(medidores[0].toMap()[QStringLiteral("nivel")].toString(), QStringLiteral("aberto"));
  ASSERT_EQ(tela.resumo()[QStringLiteral("redefinicoes")].toList().size(), 1);

  QSignalSpy barras(&tela, &UsoPageState::barra);
  rodar(tela._usarRedefinicao(QStringLiteral("../payments")));
  // The service got the id back whole, which shows that the encoding was undone only on its side.
  EXPECT_EQ(servico.redefinicoesPedidas(chave), QStringList{QStringLiteral("../payments")});
  ASSERT_EQ(barras.size(), 1);
  EXPECT_EQ(barras[0][0].toString(), QStringLiteral("Limites redefinidos com sucesso."));
  // Once redeemed, the reset is no longer offered.
  EXPECT_TRUE(tela.resumo()[QStringLiteral("redefinicoes")].toList().isEmpty());
  EXPECT_TRUE(tela.redimindo().isEmpty());

  // A refusal shows its message; the document stays.
  servico.roteirizar(QStringLiteral("POST /v1/qb/usage/resets/r9/redeem"),
                     ServicoDaConta::Resposta::de(400, R"({"error":{"type":"invalid_request","message":"Essa redefinição já foi usada."}})"));
  // This id is not in the document; the request goes out all the same, and the service decides.
  rodar(tela._usarRedefinicao(QStringLiteral("r9")));
  ASSERT_EQ(barras.size(), 2);
  // The service's own sentence is shown, without the type of the error.
  EXPECT_EQ(barras[1][0].toString(), QStringLiteral("Essa redefinição já foi usada."));
  EXPECT_TRUE(tela.temDocumento());
  // An empty id can't be redeemed.
  EXPECT_FALSE(tela.podeRedefinir(QString()));
}

// A slow older load that ends after a newer one changes nothing.
TEST_F(TelasDoUso, CargaAntigaNaoSobrescreveANova) {
  entrar();
  servico.definirUso(chave, objeto(R"({"plano":{"nome":"Velho"}})"));
  // Delays the first load by 400 ms, so that the second one, started later, ends before it.
  servico.roteirizar(QStringLiteral("GET /v1/qb/usage"), ServicoDaConta::Resposta::propria().atrasada(400));
  UsoPageState tela;
  auto antiga = tela._carregar();
  servico.definirUso(chave, objeto(R"({"plano":{"nome":"Novo"}})"));
  rodar(tela._carregar());
  // Awaited last on purpose: its late end must not put the old document back. The task is moved
  // in, as rodar takes it over.
  rodar(std::move(antiga));
  EXPECT_EQ(tela.resumo()[QStringLiteral("grade")].toList()[0].toMap()[QStringLiteral("valor")].toString(), QStringLiteral("Novo"));
}

TEST_F(TelasDoUso, AvisosMarcadosNaHoraContagemSegueEFalhaDasLidasGuardaALista) {
  InboxPageState tela;
  rodar(tela._carregar());
  EXPECT_EQ(tela.erro(), QStringLiteral("Entre na sua conta para ver a caixa."));
  entrar();
  // Stops the clock of the screens 30 seconds after the first notice. The function is shared by
  // the process, so the test puts the real clock back at its end.
  telas_da_conta::agoraEmSegundos() = [] { return qint64(1'750'000'000); };
  servico.avisarCom(chave, objeto(R"({"id":"a/1","titulo":"Presente","texto":"Ganhou","tipo":"presente","lida":false,"criado_em":1749999970})"));
  // Has no time, so it falls under the oldest heading.
  servico.avisarCom(chave, objeto(R"({"id":"a2","titulo":"Antigo","lida":true})"));
  rodar(tela._carregar());
  EXPECT_TRUE(tela.erro().isEmpty());
  const QVariantList v = tela.visiveis();
  ASSERT_EQ(v.size(), 2);
  EXPECT_EQ(v[0].toMap()[QStringLiteral("cabecalho")].toString(), QStringLiteral("HOJE"));
  EXPECT_EQ(v[0].toMap()[QStringLiteral("quando")].toString(), QStringLiteral("há 0 min"));
  // Unread on the page, though the service has marked it by now: the rows show the answer as it
  // was read, before the marking.
  EXPECT_FALSE(v[0].toMap()[QStringLiteral("lida")].toBool());
  EXPECT_EQ(v[1].toMap()[QStringLiteral("cabecalho")].toString(), QStringLiteral("MAIS ANTIGOS"));
  EXPECT_TRUE(tela.algumaNaoLida());
  EXPECT_EQ(pedidosDe(QStringLiteral("POST /v1/qb/inbox/lidas")), 1);
  for (const QJsonValue &a : servico.avisosDe(chave)) EXPECT_TRUE(a.toObject().value(QStringLiteral("lida")).toBool());
  tela.definirSoNaoLidas(true);
  EXPECT_EQ(tela.visiveis().size(), 1);

  // Closing an unread one marks it (its id one segment) and reloads.
  rodar(tela._fechou(QStringLiteral("a/1"), false));
  EXPECT_EQ(pedidosDe(QStringLiteral("POST /v1/qb/inbox/a%2F1")), 1);
  EXPECT_FALSE(tela.algumaNaoLida());
  // The filter for unread ones is still on, and after the reload nothing is left for it to show.
  EXPECT_TRUE(tela.visiveis().isEmpty());
  const int inboxes = pedidosDe(QStringLiteral("GET /v1/qb/inbox"));
  // Already read, so closing it causes no further read of the list.
  rodar(tela._fechou(QStringLiteral("a2"), true));
  EXPECT_EQ(pedidosDe(QStringLiteral("GET /v1/qb/inbox")), inboxes);

  // A failing automatic marking keeps the list and still refreshes the count.
  servico.avisarCom(chave, objeto(R"({"id":"a3","titulo":"Novo","lida":false,"criado_em":1749999000})"));
  // Refuses the automatic marking that follows the next load. That step is only a courtesy, so its
  // failure must not reach the page as an error.
  servico.roteirizar(QStringLiteral("POST /v1/qb/inbox/lidas"), ServicoDaConta::Resposta::de(500));
  rodar(tela._carregar());
  EXPECT_TRUE(tela.erro().isEmpty());
  EXPECT_EQ(tela.visiveis().size(), 1);
  // The count comes from the service, where the notice is still unread because the marking was
  // refused.
  EXPECT_EQ(estado->naoLidas, 1);
  telas_da_conta::agoraEmSegundos() = [] { return QDateTime::currentSecsSinceEpoch(); };
}

// The page is made with the answer the unread count read and keeps its
// rows when its own load brings the same notices: only the changed rows
// are signalled, and a notice added since resets the list.
TEST_F(TelasDoUso, AvisosGuardadosDesenhadosNaHoraETrocadosPelaCargaPropria) {
  // The state first holds an answer in which a1 is unread, then a1 is marked behind its back. The
  // page has to start from the held answer and end on the new one.
  entrar();
  telas_da_conta::agoraEmSegundos() = [] { return qint64(1'750'000'000); };
  servico.avisarCom(chave, objeto(R"({"id":"a1","titulo":"Presente","lida":false,"criado_em":1749999970})"));
  servico.avisarCom(chave, objeto(R"({"id":"a2","titulo":"Antigo","lida":true,"criado_em":1747000000})"));
  rodar(estado->atualizarNaoLidas());
  ASSERT_TRUE(estado->avisosGuardados());
  // Read elsewhere since: the page's own load sees a1 read.
  rodar(QbSync(servico.baseUrl(), chave).marcarTodasLidas());
  // Taken after the setup has done its own reads, so that only those of the page are compared.
  const int inboxes = pedidosDe(QStringLiteral("GET /v1/qb/inbox"));

  InboxPageState tela;
  // In the rows as it is made, without the indicator.
  EXPECT_FALSE(tela.carregando());
  EXPECT_EQ(tela.linhas()->rowCount(), 2);
  // The spies are attached after the page was made, so the first filling of the rows is not
  // counted.
  QSignalSpy reinicios(tela.linhas(), &QAbstractItemModel::modelReset);
  QSignalSpy mudancas(tela.linhas(), &QAbstractItemModel::dataChanged);
  // Started but not yet run to its end: up to the call to rodar the page still shows the held
  // rows, with a1 unread.
  auto carga = tela._carregar();
  EXPECT_FALSE(tela.carregando());
  QVariantList v = tela.visiveis();
  ASSERT_EQ(v.size(), 2);
  EXPECT_FALSE(v[0].toMap()[QStringLiteral("lida")].toBool());
  EXPECT_EQ(v[1].toMap()[QStringLiteral("cabecalho")].toString(), QStringLiteral("MAIS ANTIGOS"));
  EXPECT_TRUE(tela.algumaNaoLida());
  rodar(std::move(carga));
  // Compared as "more than", since the unread count may read the same address too.
  EXPECT_GT(pedidosDe(QStringLiteral("GET /v1/qb/inbox")), inboxes);
  v = tela.visiveis();
  ASSERT_EQ(v.size(), 2);
  EXPECT_TRUE(v[0].toMap()[QStringLiteral("lida")].toBool());
  EXPECT_FALSE(tela.algumaNaoLida());
  // A reset would make a view build all its rows anew and lose its place, so with the same notices
  // it must not occur.
  EXPECT_EQ(reinicios.size(), 0);
  // One signal, covering row 0 alone: a1 became read and a2 did not change.
  ASSERT_EQ(mudancas.size(), 1);
  EXPECT_EQ(mudancas[0][0].toModelIndex().row(), 0);
  EXPECT_EQ(mudancas[0][1].toModelIndex().row(), 0);
  // Nothing was marked: the load found every notice read.
  EXPECT_EQ(pedidosDe(QStringLiteral("POST /v1/qb/inbox/lidas")), 1);

  // A notice more is another list.
  servico.avisarCom(chave, objeto(R"({"id":"a3","titulo":"Novo","lida":true,"criado_em":1749999000})"));
  rodar(tela._carregar());
  // A different set of notices can't be patched row by row, so here the reset is right.
  EXPECT_EQ(reinicios.size(), 1);
  EXPECT_EQ(tela.visiveis().size(), 3);
  // The filter still narrows the rows it shares with the state.
  servico.avisarCom(chave, objeto(R"({"id":"a4","titulo":"Agora","lida":false,"criado_em":1749999990})"));
  rodar(tela._carregar());
  tela.definirSoNaoLidas(true);
  v = tela.visiveis();
  ASSERT_EQ(v.size(), 1);
  EXPECT_EQ(v[0].toMap()[QStringLiteral("id")].toString(), QStringLiteral("a4"));
  // In the full list a4 follows a3, which is also from today, and so would carry no heading.
  // Filtered, it is the first of its group, so the headings have to be worked out again.
  EXPECT_EQ(v[0].toMap()[QStringLiteral("cabecalho")].toString(), QStringLiteral("HOJE"));
  telas_da_conta::agoraEmSegundos() = [] { return QDateTime::currentSecsSinceEpoch(); };
}

// A slow read that ends after a newer one leaves the newer answer held;
// another profile's answer, or none once signed out, is never shown.
TEST_F(TelasDoUso, AvisosGuardadosSoOsDaLeituraMaisNovaEDoPerfilDeAgora) {
  entrar();
  servico.avisarCom(chave, objeto(R"({"id":"a1","titulo":"Um","lida":false,"criado_em":1749999970})"));
  // Slows only the first of the two reads, which makes the older one end last.
  servico.roteirizar(QStringLiteral("GET /v1/qb/inbox"), ServicoDaConta::Resposta::propria().atrasada(400));
  auto antiga = estado->atualizarNaoLidas();
  // The stand-in answers from this thread: the old answer is taken once
  // its request arrived.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pedidosDe(QStringLiteral("GET /v1/qb/inbox")) == 1; }, 5000));
  // Added once the first answer has been taken, so the old answer holds one notice and the new one
  // two. The size checked below tells which of them was kept.
  servico.avisarCom(chave, objeto(R"({"id":"a2","titulo":"Dois","lida":false,"criado_em":1749999980})"));
  rodar(estado->atualizarNaoLidas());
  rodar(std::move(antiga));
  std::shared_ptr<const Json> guardada = estado->avisosGuardados();
  ASSERT_TRUE(guardada);
  EXPECT_EQ(guardada->at("data").size(), 2u);

  // A read out when the account's key changed is not kept.
  servico.roteirizar(QStringLiteral("GET /v1/qb/inbox"), ServicoDaConta::Resposta::propria().atrasada(300));
  // The third read of the list, caught between its request and its answer.
  auto durante = estado->atualizarNaoLidas();
  ASSERT_TRUE(QTest::qWaitFor([&] { return pedidosDe(QStringLiteral("GET /v1/qb/inbox")) == 3; }, 5000));
  // Forgetting must also reach the read in progress; clearing only what is held would let the late
  // answer bring the notices back.
  estado->esquecerAvisos();
  rodar(std::move(durante));
  EXPECT_FALSE(estado->avisosGuardados());

  // Held under another base address: the page shows nothing of it.
  rodar(estado->atualizarNaoLidas());
  ASSERT_TRUE(estado->avisosGuardados());
  // Only the address changes while the profile keeps its id: what is held counts for the address
  // it was read from.
  estado->providers[0].baseUrl = QStringLiteral("http://127.0.0.1:9/v1");
  EXPECT_FALSE(estado->avisosGuardados());
  estado->providers.clear();
  InboxPageState tela;
  auto carga = tela._carregar();
  // Checked while the load is still pending, so the held notices don't flash up even for a moment.
  EXPECT_TRUE(tela.visiveis().isEmpty());
  rodar(std::move(carga));
  EXPECT_EQ(tela.erro(), QStringLiteral("Entre na sua conta para ver a caixa."));
  EXPECT_TRUE(tela.vazio());
  // Signed out, the state's next refresh drops what it held.
  rodar(estado->atualizarNaoLidas());
  // Brings back the same profile as before. If the state had merely hidden the answer while signed
  // out, it would match again here; it is gone because the refresh dropped it.
  estado->providers.append(ProviderProfile{});
  estado->providers[0].id = QStringLiteral("casa-teste");
  estado->providers[0].baseUrl = servico.baseUrl();
  estado->providers[0].qbSync = true;
  EXPECT_FALSE(estado->avisosGuardados());
}

TEST_F(TelasDoUso, FaturasPaginamPorVinteEComprovanteCopia) {
  entrar();
  QJsonArray cobrancas;
  // More than two pages of 20. The first charge has a number for its id and is the only paid one,
  // and all amounts are text, which must not stop the list.
  for (int i = 0; i < 45; ++i)
    cobrancas.append(QJsonObject{{QStringLiteral("id"), i == 0 ? QJsonValue(7) : QJsonValue(QStringLiteral("c%1").arg(i))},
                                 {QStringLiteral("status"), i == 0 ? QStringLiteral("paid") : QStringLiteral("pending")},
                                 {QStringLiteral("valor_centavos"), QStringLiteral("texto")},
                                 {QStringLiteral("plano_nome"), QStringLiteral("Pro")}});
  servico.definirPagamentos(chave, cobrancas);
  // The numeric id 7 is asked for as the text "7".
  servico.definirComprovante(chave, QStringLiteral("7"), objeto(R"({"produto":"Vexora","plano_nome":"Pro","numero":"N1",
      "valor_centavos":990,"metodo":"pix","pago_em":1700000000,"emitente":"Zade"})"));
  FaturasPageState tela;
  // Replaces the check for an administrator, so the test decides the answer.
  tela.souAdmin = [] { return false; };
  rodar(tela._carregar());
  // Twenty at a time: 45 leaves 25, then 5, then no button.
  EXPECT_EQ(tela.linhas().size(), 20);
  EXPECT_EQ(tela.carregarMaisTexto(), QStringLiteral("Carregar mais (25)"));
  tela.carregarMais();
  EXPECT_EQ(tela.carregarMaisTexto(), QStringLiteral("Carregar mais (5)"));
  tela.carregarMais();
  EXPECT_TRUE(tela.carregarMaisTexto().isEmpty());
  EXPECT_EQ(tela.totalTexto(), QStringLiteral("45 cobranças"));
  EXPECT_EQ(tela.abas()[2].toString(), QStringLiteral("Pagas (1)"));
  tela.escolherAba(2);
  // The tab filters all the charges, not just those already shown.
  EXPECT_EQ(tela.linhas().size(), 1);
  EXPECT_EQ(tela.cartao()[QStringLiteral("titulo")].toString(), QStringLiteral("Plano gratuito"));
  // Takes effect without another load, as the card is worked out when it is asked for.
  tela.souAdmin = [] { return true; };
  EXPECT_EQ(tela.cartao()[QStringLiteral("titulo")].toString(), QStringLiteral("Acesso da casa"));

  QSignalSpy recibos(&tela, &FaturasPageState::comprovante);
  QSignalSpy barras(&tela, &FaturasPageState::barra);
  rodar(tela._verComprovante(QStringLiteral("7")));
  ASSERT_EQ(recibos.size(), 1);
  EXPECT_EQ(recibos[0][0].toMap()[QStringLiteral("metodo")].toString(), QStringLiteral("PIX"));
  // Copies the receipt that was opened last, so one has to be opened first.
  tela.copiarComprovante();
  EXPECT_EQ(QGuiApplication::clipboard()->text().split(u'\n').size(), 5);
  EXPECT_EQ(barras.last()[0].toString(), QStringLiteral("Comprovante copiado"));

  // A receipt that 404s, and one that never comes: a notice, the list stays.
  rodar(tela._verComprovante(QStringLiteral("nada")));
  EXPECT_EQ(barras.size(), 2);
  // This address never answers, so the call ends only through the 1.5 second limit set in SetUp.
  servico.roteirizar(QStringLiteral("GET /v1/qb/payments/7/comprovante"), ServicoDaConta::Resposta::de(200).silenciosa());
  rodar(tela._verComprovante(QStringLiteral("7")));
  EXPECT_EQ(barras.size(), 3);
  // Neither failure announced a receipt: each one raised a notice and left the list as it was.
  EXPECT_EQ(recibos.size(), 1);
  EXPECT_EQ(tela.linhas().size(), 1);
}
