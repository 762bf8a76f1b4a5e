/*
 * Reads loosely shaped JSON from the service into bounded display texts, numbers, health flags and
 * search keys. A recursive writer, stopped by size and depth, lies under textoDe and
 * jsonIndentado, and textoDe in turn feeds the search text, the field lookup, the number parsing
 * and the runtime values. Filtering takes two steps: textoDeBusca and saudavel are worked out for
 * an item, then passa compares them with a query prepared in the same form. Nothing is kept
 * between calls, but the pointers returned by lista point into the JSON passed in, which must
 * outlive them.
 */
#include "ui/operacoes/regras_do_painel.h"

#include "data/base/traducao.h"

#include <cmath>

namespace painel {

namespace {
QString t(const char *s) { return traducao::traduzir(QString::fromUtf8(s)); }

// The client refuses deeper answers; this only keeps a hand-made value from
// running the stack out.
constexpr int kNiveis = 100;

// With the default handler dump() throws on invalid UTF-8; here the bad bytes become replacement
// characters.
std::string escalar(const Json &v) {
  return v.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

// Writes `v` into `s` until it holds `teto` bytes; false once cut.
bool escrever(const Json &v, std::string &s, size_t teto, int recuo, int nivel) {
  if (s.size() >= teto) return false;
  // A negative recuo means compact output, with no breaks at all. With recuo 2, an entry at level
  // 1 starts on a new line after two spaces.
  auto quebra = [&](int n) {
    if (recuo < 0) return;
    s += '\n';
    s.append(size_t(recuo) * size_t(n), ' ');
  };
  if (v.is_object() || v.is_array()) {
    // Returning false unwinds every level at once, so the open brackets stay unclosed and the
    // caller adds its cut mark.
    if (nivel >= kNiveis) {
      s += "…";
      return false;
    }
    const bool obj = v.is_object();
    s += obj ? '{' : '[';
    if (v.empty()) {
      s += obj ? '}' : ']';
      return s.size() < teto;
    }
    bool primeiro = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!primeiro) s += ',';
      primeiro = false;
      quebra(nivel + 1);
      if (obj) {
        // Keys go through the same writer as values so that they are quoted and escaped.
        s += escalar(Json(it.key()));
        s += recuo < 0 ? ":" : ": ";
      }
      // Stopping here keeps the cost of a huge list near the ceiling rather than near its full
      // size.
      if (!escrever(*it, s, teto, recuo, nivel + 1)) return false;
      if (s.size() >= teto) return false;
    }
    quebra(nivel);
    s += obj ? '}' : ']';
    return s.size() < teto;
  }
  // A scalar is written whole before the size is checked, so one long text can carry `s` far past
  // the ceiling; cortado trims the excess.
  s += escalar(v);
  return s.size() < teto;
}

// At most teto + 8 bytes are decoded, so an oversized text is not converted whole. The mark comes
// on top of the ceiling: with 4096 and "…" the result can have 4097 characters.
QString cortado(std::string s, qsizetype teto, const char *marca) {
  QString r = QString::fromUtf8(s.data(), qsizetype(std::min(s.size(), size_t(teto) + 8)));
  if (r.size() > teto) r.truncate(teto);
  return r + QString::fromUtf8(marca);
}
} // namespace

QString textoDe(const Json &v, qsizetype teto) {
  if (v.is_string()) {
    const std::string &s = v.get_ref<const std::string &>();
    // Comparing bytes is enough: a text never has more UTF-16 units than UTF-8 bytes, so one that
    // fits in bytes also fits in characters.
    if (qsizetype(s.size()) <= teto) return QString::fromStdString(s);
    return cortado(s, teto, "…");
  }
  std::string s;
  if (escrever(v, s, size_t(teto), -1, 0) && qsizetype(s.size()) <= teto) return QString::fromStdString(s);
  return cortado(std::move(s), teto, "…");
}

QString jsonIndentado(const Json &v, int recuo, qsizetype teto) {
  std::string s;
  if (escrever(v, s, size_t(teto), recuo, 0) && qsizetype(s.size()) <= teto) return QString::fromStdString(s);
  return cortado(std::move(s), teto, "\n[…]");
}

QSet<QString> capacidades(const Json &dados) {
  QSet<QString> r;
  if (!dados.is_object()) return r;
  const auto it = dados.find("_capabilities");
  if (it == dados.end() || !it->is_array()) return r;
  for (const Json &e : *it) r.insert(textoDe(e, 256));
  return r;
}

// The pointers refer to elements inside `dados`; changing or destroying it leaves them dangling.
std::vector<const Json *> lista(const Json &dados, const char *chave) {
  std::vector<const Json *> r;
  if (!dados.is_object()) return r;
  const auto it = dados.find(chave);
  if (it == dados.end() || !it->is_array()) return r;
  r.reserve(it->size());
  for (const Json &e : *it)
    if (e.is_object()) r.push_back(&e);
  return r;
}

// Unlike lista, this copies each value, so the items stand apart from `objeto`.
std::vector<Json> itensDoObjeto(const Json &objeto) {
  std::vector<Json> r;
  if (!objeto.is_object()) return r;
  r.reserve(objeto.size());
  for (auto it = objeto.begin(); it != objeto.end(); ++it) {
    Json i = Json::object();
    i["nome"] = it.key();
    i["valor"] = *it;
    r.push_back(std::move(i));
  }
  return r;
}

bool saudavel(const Json &item) {
  // Null counts as absent, which lets the next key decide.
  auto valor = [&](const char *k) -> const Json * {
    const auto it = item.find(k);
    if (it == item.end() || it->is_null()) return nullptr;
    return &*it;
  };
  if (!item.is_object()) return true;
  // The first key present decides alone. "responde" must be exactly true to be healthy, while
  // "ativo" and "enabled" are unhealthy only when exactly false. So {"responde": 1} is unhealthy
  // and {"ativo": 1} is healthy.
  if (const Json *v = valor("responde")) return v->is_boolean() && v->get<bool>();
  if (const Json *v = valor("ativo")) return !(v->is_boolean() && !v->get<bool>());
  if (const Json *v = valor("enabled")) return !(v->is_boolean() && !v->get<bool>());
  const Json *st = valor("status");
  if (!st) st = valor("estado");
  const QString s = st ? textoDe(*st, 64).toLower() : QString();
  static const QStringList ruins{"failed", "error", "offline", "fora", "expired"};
  // A missing or unknown status counts as healthy; only the listed words, in any case, do not.
  return !ruins.contains(s);
}

QByteArray textoDeBusca(const Json &item) {
  QString r;
  if (!item.is_object()) return {};
  for (auto it = item.begin(); it != item.end(); ++it) {
    if (r.size() >= kTetoDaBusca) break;
    if (!r.isEmpty()) r += u' ';
    // Each value gets only the room that is left, so later values are cut first. Keys are not part
    // of the text.
    r += textoDe(*it, kTetoDaBusca - r.size());
  }
  // The separator and the "…" can overshoot: with one character left the space takes it, textoDe
  // gets a ceiling of 0 and may still return "…".
  if (r.size() > kTetoDaBusca) r.truncate(kTetoDaBusca);
  return r.toLower().toUtf8();
}

// `consulta` must arrive already trimmed, lower-cased and in UTF-8, since the comparison is
// bytewise. A chip other than the two named lets both states through.
bool passa(const QByteArray &texto, bool bom, const QByteArray &consulta, const QString &filtroEstado) {
  if (filtroEstado == u"ativos" && !bom) return false;
  if (filtroEstado == u"atencao" && bom) return false;
  return consulta.isEmpty() || texto.contains(consulta);
}

// The order of `chaves` is the order of preference: for {"nome": "  ", "id": 7} and the keys nome,
// id, the blank name is skipped and the result is "7".
QString txt(const Json &item, const QStringList &chaves, const QString &padrao, qsizetype teto) {
  if (item.is_object())
    for (const QString &k : chaves) {
      const auto it = item.find(k.toStdString());
      if (it == item.end() || it->is_null()) continue;
      const QString s = textoDe(*it, teto);
      if (!s.trimmed().isEmpty()) return s;
    }
  return padrao;
}

double num(const Json &v) {
  if (v.is_number()) {
    const double d = v.get<double>();
    return std::isfinite(d) ? d : 0;
  }
  bool ok = false;
  const double d = textoDe(v, 64).trimmed().toDouble(&ok);
  return ok && std::isfinite(d) ? d : 0;
}

QString milhar(const Json &v) {
  const double r = std::round(num(v));
  // Also catches the negative zero that rounding -0.4 yields, so no sign appears.
  if (r == 0) return QStringLiteral("0");
  const QString digitos = QString::number(std::fabs(r), 'f', 0);
  QString s;
  for (qsizetype i = 0; i < digitos.size(); ++i) {
    // A dot goes wherever the digits left are a multiple of three: in 1234567 before the 2 and the
    // 5. The sign is added afterwards so that it does not count as a digit.
    if (i > 0 && (digitos.size() - i) % 3 == 0) s += u'.';
    s += digitos.at(i);
  }
  return r < 0 ? u'-' + s : s;
}

// With two decimals -0.004 becomes "0.00", while -0.05 keeps its sign because a 5 remains once
// zeros and the point are removed.
QString fixo(double v, int casas) {
  if (!std::isfinite(v)) v = 0;
  QString s = QString::number(v, 'f', casas);
  // "-0.00" reads as a negative amount that is not there.
  if (s.startsWith(u'-') && s.mid(1).remove(u'0').remove(u'.').isEmpty()) s.remove(0, 1);
  return s;
}

QString valorRuntime(const Json *v) {
  if (!v || v->is_null()) return QStringLiteral("—");
  if (v->is_boolean()) return v->get<bool>() ? t("Ativo") : t("Inativo");
  if (v->is_number() || v->is_string()) return textoDe(*v, 4096);
  if (v->is_object()) {
    // The first of these keys that is not null stands for the whole object. It goes through
    // textoDe, so {"ok": true} reads "true", not the label for a plain boolean.
    for (const char *k : {"status", "state", "ok"}) {
      const auto it = v->find(k);
      if (it != v->end() && !it->is_null()) return textoDe(*it, 4096);
    }
    return QString::number(v->size()) + u' ' + t("campos");
  }
  if (v->is_array()) return QString::number(v->size()) + u' ' + t("itens");
  return QStringLiteral("—");
}

// Icons and tones repeat every four pairs, so the fifth counter looks like the first; reordering
// the pairs changes their colours.
QVariantList contadores(const QList<QPair<QString, QString>> &pares) {
  static const char *icones[] = {"lista", "certo", "aviso", "abaixo"};
  static const char *tons[] = {"brand", "success", "warning", "brand"};
  QVariantList r;
  for (int i = 0; i < pares.size(); ++i)
    r << QVariantMap{{QStringLiteral("icone"), QString::fromUtf8(icones[i % 4])},
                     {QStringLiteral("valor"), pares[i].first},
                     {QStringLiteral("rotulo"), pares[i].second},
                     {QStringLiteral("legenda"), QString()},
                     {QStringLiteral("tom"), QString::fromLatin1(tons[i % 4])},
                     {QStringLiteral("tocavel"), false}};
  return r;
}

bool temChips(const QString &secao, const QString &visaoRegras) {
  if (secao == u"regras") return visaoRegras == u"personalizadas";
  return secao == u"frota" || secao == u"motores" || secao == u"tarefas" || secao == u"mcps";
}

QString textoDoAr(bool noAr) { return noAr ? t("No ar") : t("Fora"); }

} // namespace painel
