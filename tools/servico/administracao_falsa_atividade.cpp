// The live activity and the usage report of the administration stand-in.
#include "tools/servico/administracao_falsa.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QUrlQuery>

namespace {

// Compact form puts the whole body on one line with no spaces, so tests that compare bytes depend
// on it.
QByteArray js(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// A name missing from the query gives an empty string, and the toInt() that callers apply then
// turns that into 0. Percent escapes are decoded before the value is returned.
QString consulta(const QByteArray &bruta, const QString &nome) {
  const QUrlQuery q(QString::fromUtf8(bruta));
  return q.queryItemValue(nome, QUrl::FullyDecoded);
}

// Tells a parameter that is absent from one that is present but empty, which consulta() cannot do
// because both come back as an empty string.
bool tem(const QByteArray &bruta, const QString &nome) { return QUrlQuery(QString::fromUtf8(bruta)).hasQueryItem(nome); }

// The rows with `chave` multiplied by the period.
QJsonArray doPeriodo(const QJsonArray &linhas, const char *chave, int dias) {
  // Works on copies, so the stored rankings keep their one-day figures and each request scales
  // them afresh.
  QJsonArray r;
  for (const QJsonValue &v : linhas) {
    // A row that is not an object goes through unchanged, so a test can place malformed rows in a
    // ranking and see them arrive as they are.
    if (!v.isObject()) {
      r.append(v);
      continue;
    }
    QJsonObject o = v.toObject();
    const QString k = QString::fromLatin1(chave);
    // Scales only a number. A missing or textual figure stays as it was, since writing through
    // o[k] would otherwise add the key. With 1234 files and 7 days the row answers 8638.
    if (o.value(k).isDouble()) o[k] = o.value(k).toDouble() * dias;
    r.append(o);
  }
  return r;
}

// The rows generated in _atividade() index these tables with literal moduli, 4 for the plans and 6
// for the other two. A change in the length of a table needs the matching modulus changed too.
const char *const kPlanos[] = {"Free", "Plus", "Pro", "Max"};
const char *const kPlataformas[] = {"windows", "linux", "macos", "android", "ios", "web"};
const char *const kLinguagens[] = {"C++", "Python", "TypeScript", "Rust", "Go", "Kotlin"};

} // namespace

QByteArray AdministracaoFalsa::_atividade(const QByteArray &q) const {
  // A missing or non-numeric "dias" reads as 0, which makes the scaled ranking figures 0 as well.
  const int dias = consulta(q, QStringLiteral("dias")).toInt();
  // The count goes into a copy. Stored in `resumo` itself it would look like a value set by the
  // test, and later requests would stop counting.
  QJsonObject resumoAgora = resumo;
  if (!resumoAgora.contains(QStringLiteral("usuarios_online"))) {
    // Three sources are added up: the listed rows, the generated ones and the accounts flagged
    // online. With 3 rows in `online`, a volume of 10 and 2 flagged accounts the answer is 15. The
    // flagged accounts add to this figure but bring no row into "data".
    int n = int(online.size()) + volumeOnline;
    for (const QJsonValue &c : _todas()) n += c.toObject().value(QStringLiteral("online")).toBool() ? 1 : 0;
    resumoAgora[QStringLiteral("usuarios_online")] = n;
  }
  QJsonArray data = online;
  // A generated row depends on its index and the clock alone, so the order and most figures repeat
  // between requests. Row 5, for instance, is a Plus account (5 % 4 = 1) on web with Kotlin (5 % 6
  // = 5), 185 seconds online (5 * 37), with 3 devices and version 1.5. Its "vista_em" lies 5
  // seconds back, and the remainder by 90 keeps that distance below a minute and a half.
  for (int i = 0; i < volumeOnline; ++i)
    data.append(QJsonObject{
        {QStringLiteral("nome"), QStringLiteral("Pessoa %1 Online").arg(i)},
        {QStringLiteral("plano"), QString::fromLatin1(kPlanos[i % 4])},
        {QStringLiteral("segundos_online"), (i * 37) % 20000},
        {QStringLiteral("aparelhos_online"), 1 + i % 3},
        {QStringLiteral("tokens_hoje"), (i * 7919) % 100000},
        {QStringLiteral("tokens_periodo"), (i * 104729) % 1000000},
        {QStringLiteral("chamadas_periodo"), i % 500},
        {QStringLiteral("vista_em"), (agoraS ? agoraS() : 1'767'000'000) - i % 90},
        {QStringLiteral("ambientes"),
         QJsonArray{QJsonObject{{QStringLiteral("plataforma"), QString::fromLatin1(kPlataformas[i % 6])},
                                {QStringLiteral("versao"), QStringLiteral("1.%1").arg(i % 9)}}}},
        {QStringLiteral("linguagens"),
         QJsonArray{QJsonObject{{QStringLiteral("linguagem"), QString::fromLatin1(kLinguagens[i % 6])},
                                {QStringLiteral("arquivos"), i % 40}}}}});
  // The two rankings scale different keys, "total" for models and "arquivos" for languages, while
  // their other columns, such as "usuarios", are the same for any period. "janela" and "dias"
  // return as the numbers that were read, so a caller can match the answer to its request.
  QJsonObject r{{QStringLiteral("resumo"), resumoAgora},
                {QStringLiteral("data"), data},
                {QStringLiteral("modelos"), doPeriodo(modelos, "total", dias)},
                {QStringLiteral("linguagens"), doPeriodo(linguagens, "arquivos", dias)},
                {QStringLiteral("janela"), consulta(q, QStringLiteral("janela")).toInt()},
                {QStringLiteral("dias"), dias}};
  // Without a clock the key is left out altogether, whereas "vista_em" above falls back to a fixed
  // instant.
  if (agoraS) r[QStringLiteral("atualizado_em")] = agoraS();
  return js(r);
}

QByteArray AdministracaoFalsa::_relatorioUso(const QByteArray &q) const {
  const int dias = consulta(q, QStringLiteral("dias")).toInt();
  // The day is taken in UTC, so the machine's time zone does not move the dates. The fixed
  // fallback instant keeps them the same from run to run when no clock is set.
  const QDate hoje = QDateTime::fromSecsSinceEpoch(agoraS ? agoraS() : 1'767'000'000, Qt::UTC).date();
  // Starting from a copy lets any key a test puts in `relatorio` reach the answer. The three keys
  // assigned next replace whatever the copy held under those names.
  QJsonObject r = relatorio;
  // The period counts both of its ends, hence the minus one: 7 days ending on 2025-03-10 start on
  // 2025-03-04, and 1 day starts and ends today. A "de" given in the query is echoed as text
  // without being checked as a date.
  r[QStringLiteral("de")] = tem(q, QStringLiteral("de")) ? consulta(q, QStringLiteral("de"))
                                                         : hoje.addDays(-(dias - 1)).toString(Qt::ISODate);
  r[QStringLiteral("ate")] = tem(q, QStringLiteral("ate")) ? consulta(q, QStringLiteral("ate")) : hoje.toString(Qt::ISODate);
  // The plan is only echoed, as an empty string when not given; the rows of the report are not
  // filtered by it.
  r[QStringLiteral("plano")] = consulta(q, QStringLiteral("plano"));
  if (volumeCidades > 0) {
    // toArray() gives a copy, and an empty array when the report has no "cidades", so the
    // generated cities follow whatever is there. They have to be written back under the key after
    // the loop.
    QJsonArray cidades = r.value(QStringLiteral("cidades")).toArray();
    for (int i = 0; i < volumeCidades; ++i)
      cidades.append(QJsonObject{{QStringLiteral("cidade"), QStringLiteral("Cidade %1").arg(i)},
                                 {QStringLiteral("regiao"), QStringLiteral("Região %1, SP").arg(i % 27)},
                                 {QStringLiteral("pais"), QStringLiteral("BR")},
                                 {QStringLiteral("pais_nome"), QJsonObject{{QStringLiteral("pt"), QStringLiteral("Brasil")},
                                                                           {QStringLiteral("en"), QStringLiteral("Brazil")}}},
                                 {QStringLiteral("contas"), i % 1000},
                                 {QStringLiteral("sessoes"), i % 1500},
                                 {QStringLiteral("chamadas"), i % 7000},
                                 {QStringLiteral("tokens"), (i * 7919) % 1000000}});
    r[QStringLiteral("cidades")] = cidades;
  }
  return js(r);
}

// Replaces the online rows, both rankings and the report outright, so anything a test put there
// before the call is lost. `resumo` and the two generated volumes are left alone.
void AdministracaoFalsa::semearAtividade() {
  // The clock is read once, here, and the "vista_em" times are stored as absolute values. Set
  // `agoraS` before seeding if they are to agree with it; without one the real time is used.
  const qint64 agora = agoraS ? agoraS() : QDateTime::currentSecsSinceEpoch();
  // "quantidade" is written only above 1, so a single device is told by the absence of the key. In
  // the seed only the linux entry, with 3, carries it.
  auto ambiente = [](const char *p, const char *v, int n) {
    QJsonObject o{{QStringLiteral("plataforma"), QString::fromLatin1(p)}, {QStringLiteral("versao"), QString::fromLatin1(v)}};
    if (n > 1) o[QStringLiteral("quantidade")] = n;
    return o;
  };
  auto linguagem = [](const char *l, int n) {
    return QJsonObject{{QStringLiteral("linguagem"), QString::fromLatin1(l)}, {QStringLiteral("arquivos"), n}};
  };
  // The rows differ in shape on purpose of coverage: one has two environments and two languages,
  // one has a repeated environment, and the last has an empty version and no "linguagens" key at
  // all.
  online = QJsonArray{
      QJsonObject{{QStringLiteral("nome"), QStringLiteral("Ana Souza")}, {QStringLiteral("plano"), QStringLiteral("Pro")},
                  {QStringLiteral("segundos_online"), 3900}, {QStringLiteral("aparelhos_online"), 2},
                  {QStringLiteral("tokens_hoje"), 12000}, {QStringLiteral("tokens_periodo"), 340000},
                  {QStringLiteral("chamadas_periodo"), 210}, {QStringLiteral("vista_em"), agora - 20},
                  {QStringLiteral("ambientes"), QJsonArray{ambiente("windows", "1.4.2", 1), ambiente("android", "1.4.0", 1)}},
                  {QStringLiteral("linguagens"), QJsonArray{linguagem("TypeScript", 120), linguagem("Python", 14)}}},
      QJsonObject{{QStringLiteral("nome"), QStringLiteral("Bruno Lima")}, {QStringLiteral("plano"), QStringLiteral("Max")},
                  {QStringLiteral("segundos_online"), 720}, {QStringLiteral("aparelhos_online"), 1},
                  {QStringLiteral("tokens_hoje"), 48000}, {QStringLiteral("tokens_periodo"), 90000},
                  {QStringLiteral("chamadas_periodo"), 45}, {QStringLiteral("vista_em"), agora - 5},
                  {QStringLiteral("ambientes"), QJsonArray{ambiente("linux", "1.4.2", 3)}},
                  {QStringLiteral("linguagens"), QJsonArray{linguagem("Rust", 40)}}},
      QJsonObject{{QStringLiteral("nome"), QStringLiteral("Carla Dias")}, {QStringLiteral("plano"), QStringLiteral("Free")},
                  {QStringLiteral("segundos_online"), 45}, {QStringLiteral("aparelhos_online"), 1},
                  {QStringLiteral("tokens_hoje"), 300}, {QStringLiteral("tokens_periodo"), 1200},
                  {QStringLiteral("chamadas_periodo"), 3}, {QStringLiteral("vista_em"), agora - 60},
                  {QStringLiteral("ambientes"), QJsonArray{ambiente("macos", "", 1)}}}};
  // The total is the figure for one day, because _atividade() multiplies it by the period: 9000
  // becomes 270000 for 30 days. The calls and users are answered as given here.
  auto modelo = [](const char *m, int total, int chamadas, int usuarios) {
    return QJsonObject{{QStringLiteral("modelo"), QString::fromLatin1(m)}, {QStringLiteral("total"), total},
                       {QStringLiteral("chamadas"), chamadas}, {QStringLiteral("usuarios"), usuarios}};
  };
  modelos = QJsonArray{modelo("claude-sonnet", 9000, 300, 40), modelo("gpt-4o", 7000, 250, 31),
                       modelo("gemini-pro", 3000, 90, 12), modelo("deepseek-chat", 1000, 40, 5)};
  auto lingua = [](const char *l, int usuarios, int arquivos) {
    return QJsonObject{{QStringLiteral("linguagem"), QString::fromLatin1(l)}, {QStringLiteral("usuarios"), usuarios},
                       {QStringLiteral("arquivos"), arquivos}};
  };
  linguagens = QJsonArray{lingua("TypeScript", 30, 1234), lingua("Python", 22, 800), lingua("Rust", 5, 90)};
  // Takes the row by value and adds the four measures to whichever identifying keys it came with,
  // so modes, platforms, countries and cities share the same columns.
  auto linha = [](QJsonObject o, int contas, int sessoes, int chamadas, int tokens) {
    o[QStringLiteral("contas")] = contas;
    o[QStringLiteral("sessoes")] = sessoes;
    o[QStringLiteral("chamadas")] = chamadas;
    o[QStringLiteral("tokens")] = tokens;
    return o;
  };
  // Brazil is named in four languages and Portugal in two, so a reader looking for "es" or "ja"
  // finds no name for the second one.
  const QJsonObject brasil{{QStringLiteral("pt"), QStringLiteral("Brasil")}, {QStringLiteral("en"), QStringLiteral("Brazil")},
                           {QStringLiteral("es"), QStringLiteral("Brasil")}, {QStringLiteral("ja"), QStringLiteral("ブラジル")}};
  const QJsonObject portugal{{QStringLiteral("pt"), QStringLiteral("Portugal")}, {QStringLiteral("en"), QStringLiteral("Portugal")}};
  // The totals equal the sum of the two countries: 1100 + 134 = 1234 accounts, 5000 + 678 = 5678
  // sessions, and likewise for calls and tokens. Change them together. The modes, platforms and
  // cities do not add up to the totals.
  relatorio = QJsonObject{
      {QStringLiteral("totais"), QJsonObject{{QStringLiteral("contas"), 1234}, {QStringLiteral("sessoes"), 5678},
                                             {QStringLiteral("chamadas"), 91011}, {QStringLiteral("tokens"), 12345678}}},
      {QStringLiteral("planos"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("plus")}, {QStringLiteral("label"), QStringLiteral("Plus")}},
                                            QJsonObject{{QStringLiteral("code"), QStringLiteral("pro")}, {QStringLiteral("label"), QStringLiteral("Pro")}}}},
      {QStringLiteral("modos"), QJsonArray{linha({{QStringLiteral("modo"), QStringLiteral("zade")}}, 900, 3000, 50000, 8000000),
                                           linha({{QStringLiteral("modo"), QStringLiteral("code")}}, 300, 1200, 30000, 9000000),
                                           linha({{QStringLiteral("modo"), QStringLiteral("api")}}, 1, 10, 200, 50000)}},
      {QStringLiteral("plataformas"), QJsonArray{linha({{QStringLiteral("plataforma"), QStringLiteral("windows")}}, 700, 2500, 40000, 6000000),
                                                 linha({{QStringLiteral("plataforma"), QStringLiteral("android")}}, 400, 2000, 30000, 3000000)}},
      {QStringLiteral("paises"), QJsonArray{linha({{QStringLiteral("pais"), QStringLiteral("BR")}, {QStringLiteral("pais_nome"), brasil}}, 1100, 5000, 80000, 11000000),
                                            linha({{QStringLiteral("pais"), QStringLiteral("PT")}, {QStringLiteral("pais_nome"), portugal}}, 134, 678, 11011, 1345678)}},
      {QStringLiteral("cidades"), QJsonArray{linha({{QStringLiteral("cidade"), QStringLiteral("São Paulo")}, {QStringLiteral("regiao"), QStringLiteral("SP")},
                                                    {QStringLiteral("pais"), QStringLiteral("BR")}, {QStringLiteral("pais_nome"), brasil}}, 600, 2400, 40000, 6000000),
                                             linha({{QStringLiteral("cidade"), QStringLiteral("Lisboa")}, {QStringLiteral("regiao"), QStringLiteral("Lisboa")},
                                                    {QStringLiteral("pais"), QStringLiteral("PT")}, {QStringLiteral("pais_nome"), portugal}}, 100, 500, 9000, 1000000)}}};
}
