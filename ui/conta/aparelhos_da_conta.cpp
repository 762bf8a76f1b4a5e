/*
 * Turns an account's device list into the chips that QML draws. The value from QML is converted to
 * Json, read into records with normalised fields, grouped by platform and place, sorted, cut to
 * the maximum and returned as plain maps. The label functions build on one another, from country
 * name to place to full label. Nothing is kept between calls except the constant lookup tables.
 */
#include "ui/conta/aparelhos_da_conta.h"

#include "core/conversa/traducao.h"
#include "core/shell/idioma.h"

#include <QHash>
#include <QJsonDocument>
#include <QJSValue>
#include <QJsonValue>
#include <algorithm>

namespace {

// A value's text form: a text as is, anything else as compact JSON; absent is empty.
QString textoDe(const Json &j, const char *chave) { return json::comoTexto(j, chave, QString()); }

} // namespace

QList<AparelhoDaConta> AparelhoDaConta::daLista(const Json &valor) {
  QList<AparelhoDaConta> r;
  if (!valor.is_array()) return r;
  for (const Json &e : valor) {
    if (!e.is_object()) continue;
    AparelhoDaConta a;
    // Lower case is what the platform tables and the grouping key rely on: " Windows " and
    // "windows" have to end up as the same platform.
    a.plataforma = textoDe(e, "plataforma").trimmed().toLower();
    a.versao = textoDe(e, "versao").trimmed();
    // Only a JSON true counts; the text "true" or the number 1 leaves the device offline. contains
    // comes first because reading a missing key of a const Json is undefined.
    a.online = e.contains("online") && e["online"].is_boolean() && e["online"].get<bool>();
    a.vistaEm = json::inteiro(e, "vista_em", 0);
    a.pais = textoDe(e, "pais").trimmed().toUpper();
    if (e.contains("pais_nome") && e["pais_nome"].is_object())
      for (auto it = e["pais_nome"].begin(); it != e["pais_nome"].end(); ++it)
        a.nomesDoPais.insert(json::qs(it.key()), it->is_string() ? json::qs(it->get<std::string>()) : json::qtexto(*it));
    a.cidade = textoDe(e, "cidade").trimmed();
    r.append(std::move(a));
  }
  return r;
}

// With pais "BR" and only an "en" name of "Brazil", the code "fr" gives "Brazil"; with no names at
// all it gives "BR". An empty pais gives an empty text even if names came.
QString AparelhoDaConta::nomeDoPais(const QString &codigoIdioma) const {
  if (pais.isEmpty()) return {};
  for (const QString &c : {codigoIdioma, QStringLiteral("en"), QStringLiteral("pt")})
    if (const auto it = nomesDoPais.constFind(c); it != nomesDoPais.constEnd()) return *it;
  return pais;
}

QString AparelhoDaConta::nomeDoPais() const { return nomeDoPais(Idioma::instance().codigo()); }

// A city without a country is not shown: the place is then empty and rotulo falls back to the
// platform name alone.
QString AparelhoDaConta::lugar() const {
  const QString p = nomeDoPais();
  if (p.isEmpty()) return {};
  return cidade.isEmpty() ? p : p + QStringLiteral(", ") + cidade;
}

QString AparelhoDaConta::rotulo() const {
  const QString l = lugar();
  const QString nome = nomeDaPlataforma(plataforma);
  return l.isEmpty() ? nome : nome + QStringLiteral(" · ") + l;
}

QString nomeDaPlataforma(const QString &p) {
  static const QHash<QString, QString> nomes{
      {QStringLiteral("windows"), QStringLiteral("Windows")}, {QStringLiteral("macos"), QStringLiteral("macOS")},
      {QStringLiteral("linux"), QStringLiteral("Linux")},     {QStringLiteral("android"), QStringLiteral("Android")},
      {QStringLiteral("ios"), QStringLiteral("iPhone")},      {QStringLiteral("web"), QStringLiteral("Web")}};
  // Translated at each call and kept out of the static table, which is filled once and would hold
  // on to the first language.
  if (p.isEmpty()) return traduzir("Aparelho");
  return nomes.value(p, p);
}

QString iconeDaPlataforma(const QString &p) {
  static const QHash<QString, QString> icones{
      {QStringLiteral("windows"), QStringLiteral("\u229E")}, {QStringLiteral("macos"), QStringLiteral("\u2318")},
      {QStringLiteral("linux"), QStringLiteral("\u25A3")},   {QStringLiteral("android"), QStringLiteral("\u25AF")},
      {QStringLiteral("ios"), QStringLiteral("\u25AE")},     {QStringLiteral("web"), QStringLiteral("\u25CE")}};
  return icones.value(p, QStringLiteral("\u2302"));
}

QString iconeDoConjuntoDaPlataforma(const QString &p) {
  if (p == u"android" || p == u"ios") return QStringLiteral("celular");
  if (p == u"windows" || p == u"linux" || p == u"macos") return QStringLiteral("computador");
  if (p == u"web") return QStringLiteral("navegador");
  return QStringLiteral("aparelhos");
}

ChipsDosAparelhos chipsDosAparelhos(const QList<AparelhoDaConta> &aparelhos, int maximo) {
  QList<QList<AparelhoDaConta>> grupos;
  QHash<QString, qsizetype> indice;
  for (const AparelhoDaConta &a : aparelhos) {
    // Two devices share a chip when all three parts match, as in "linux|BR|Recife". indice holds
    // positions in grupos, so it is valid only until the sort below.
    const QString chave = a.plataforma + u'|' + a.pais + u'|' + a.cidade;
    const auto it = indice.constFind(chave);
    if (it == indice.constEnd()) {
      indice.insert(chave, grupos.size());
      grupos.append({a});
    } else {
      grupos[*it].append(a);
    }
  }
  auto online = [](const QList<AparelhoDaConta> &g) {
    return std::any_of(g.begin(), g.end(), [](const AparelhoDaConta &a) { return a.online; });
  };
  // Within the same online state, the vistaEm of each group's first device decides, and ties keep
  // the incoming order. Offline 900, online 100 and online 300 come out as online 300, online 100,
  // offline 900.
  std::stable_sort(grupos.begin(), grupos.end(), [&online](const auto &x, const auto &y) {
    const bool ox = online(x), oy = online(y);
    if (ox != oy) return ox;
    return x.first().vistaEm > y.first().vistaEm;
  });
  ChipsDosAparelhos r;
  // With 5 groups, a maximo of 3 shows 3 and leaves a resto of 2; a negative maximo counts as 0,
  // so resto is 5.
  const qsizetype mostrar = std::min<qsizetype>(std::max(maximo, 0), grupos.size());
  for (qsizetype i = 0; i < mostrar; ++i) {
    const QList<AparelhoDaConta> &g = grupos[i];
    ChipDeAparelho c;
    c.online = online(g);
    c.quantos = int(g.size());
    c.rotulo = g.first().rotulo() + (g.size() >= 2 ? QStringLiteral(" ×") + QString::number(g.size()) : QString());
    c.icone = iconeDoConjuntoDaPlataforma(g.first().plataforma);
    QStringList versoes;
    // Versions "1.2", "1.2", "" and "1.3" give the line "v1.2, v1.3"; if none is known, the line
    // is left out.
    for (const AparelhoDaConta &a : g)
      if (!a.versao.isEmpty() && !versoes.contains(a.versao)) versoes << a.versao;
    QStringList linhas{g.first().rotulo()};
    if (!versoes.isEmpty()) linhas << QStringLiteral("v") + versoes.join(QStringLiteral(", v"));
    linhas << (c.online ? traduzir("Online agora") : traduzir("Offline"));
    c.dica = linhas.join(u'\n');
    r.chips.append(std::move(c));
  }
  r.resto = int(grupos.size() - mostrar);
  return r;
}

QVariantMap AparelhosDaConta::chips(const QVariant &aparelhos, int maximo) {
  QVariant valor = aparelhos;
  // A JavaScript array can arrive wrapped in a QJSValue, which has to be unwrapped before the
  // conversion to JSON can see a list.
  if (valor.metaType() == QMetaType::fromType<QJSValue>()) valor = valor.value<QJSValue>().toVariant();
  const QJsonValue v = QJsonValue::fromVariant(valor);
  Json j;
  // Goes through JSON text to get from Qt's type to Json. Anything but an array leaves j null, and
  // daLista then gives no devices, so the result is no chips and a resto of 0.
  if (v.isArray()) j = Json::parse(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact).toStdString(), nullptr, false);
  const ChipsDosAparelhos c = chipsDosAparelhos(AparelhoDaConta::daLista(j), maximo);
  QVariantList lista;
  for (const ChipDeAparelho &chip : c.chips)
    lista.append(QVariantMap{{QStringLiteral("rotulo"), chip.rotulo},
                             {QStringLiteral("dica"), chip.dica},
                             {QStringLiteral("icone"), chip.icone},
                             {QStringLiteral("online"), chip.online}});
  return {{QStringLiteral("chips"), lista}, {QStringLiteral("resto"), c.resto}};
}
