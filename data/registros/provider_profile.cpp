/*
 * Converts provider profiles to and from their stored JSON and answers questions derived from
 * them, such as which models to show and when to compact. Reading goes through small typed helpers
 * that share one policy: a missing or null key takes a default, and a value of the wrong type
 * throws PerfilIlegivel. Writing emits unset optionals as null, which reading treats as absent, so
 * the two directions agree. Copying and the header's equality both rest on this JSON form, so a
 * field left out of toJson would be ignored by them too.
 */
#include "data/registros/provider_profile.h"

#include <cmath>

// An unknown or differently cased name falls back to openai instead of failing, so such a profile
// still loads.
ProviderKind kindFromString(const QString &nome) {
  if (nome == QLatin1String("anthropic")) return ProviderKind::anthropic;
  if (nome == QLatin1String("gemini")) return ProviderKind::gemini;
  return ProviderKind::openai;
}

ProviderAccess providerAccessFromString(const QString &nome) {
  return nome == QLatin1String("contaOficial") ? ProviderAccess::contaOficial : ProviderAccess::api;
}

// These names are what toJson stores, so they must match the ones kindFromString accepts.
QString nomeDe(ProviderKind k) {
  switch (k) {
  case ProviderKind::anthropic: return QStringLiteral("anthropic");
  case ProviderKind::gemini: return QStringLiteral("gemini");
  case ProviderKind::openai: break;
  }
  return QStringLiteral("openai");
}

QString nomeDe(ProviderAccess a) {
  return a == ProviderAccess::contaOficial ? QStringLiteral("contaOficial") : QStringLiteral("api");
}

QString paraTexto(ProviderKind k) { return QStringLiteral("ProviderKind.") + nomeDe(k); }
QString paraTexto(ProviderAccess a) { return QStringLiteral("ProviderAccess.") + nomeDe(a); }

// An id in none of the lists gets the same 12000 as no preset at all; "groq" gives 16000, while
// "conta-claude" is unlisted and gives 12000.
qint64 limiteDeResumoRecomendado(const std::optional<QString> &presetId) {
  if (!presetId) return 12000;
  static const QStringList grandes{"openai", "anthropic", "vexora", "gemini"};
  static const QStringList medios{"groq", "deepseek", "mistral", "xai", "openrouter"};
  static const QStringList locais{"ollama", "lmstudio", "vexora-local"};
  if (grandes.contains(*presetId)) return 24000;
  if (medios.contains(*presetId)) return 16000;
  if (locais.contains(*presetId)) return 8000;
  return 12000;
}

namespace {

// Never returns, so readers can use the value right after their type check, and lerInteiroOpt
// needs no return after calling it.
[[noreturn]] void ilegivel(const char *chave) {
  throw PerfilIlegivel(std::string("perfil de provedor ilegível: \"") + chave + "\"");
}

// A present null counts as absent.
const Json *campo(const Json &j, const char *chave) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return nullptr;
  return &*it;
}

// The lenient reader: a value that is not a string is turned into text instead of rejecting the
// profile, unlike lerTexto. It serves list elements, "access" and "runtime_id".
QString textoDe(const Json &v) {
  return v.is_string() ? json::qs(v.get<std::string>()) : json::qtexto(v);
}

QString lerTexto(const Json &j, const char *chave, const QString &padrao = {}) {
  const Json *v = campo(j, chave);
  if (!v) return padrao;
  if (!v->is_string()) ilegivel(chave);
  return json::qs(v->get<std::string>());
}

// Keeps absent apart from empty: a missing or null key gives nullopt, while "" gives a filled
// optional holding an empty string.
std::optional<QString> lerTextoOpt(const Json &j, const char *chave) {
  if (!campo(j, chave)) return std::nullopt;
  return lerTexto(j, chave);
}

bool lerBool(const Json &j, const char *chave, bool padrao) {
  const Json *v = campo(j, chave);
  if (!v) return padrao;
  if (!v->is_boolean()) ilegivel(chave);
  return v->get<bool>();
}

// The false passed on is never the result of a missing key, because campo has already found a
// value.
std::optional<bool> lerBoolOpt(const Json &j, const char *chave) {
  if (!campo(j, chave)) return std::nullopt;
  return lerBool(j, chave, false);
}

std::optional<qint64> lerInteiroOpt(const Json &j, const char *chave) {
  const Json *v = campo(j, chave);
  if (!v) return std::nullopt;
  if (auto i = json::comoInteiro(*v)) return i;
  ilegivel(chave);
}

// An empty array gives an empty list, not nullopt; only a missing or null key gives nullopt.
std::optional<QStringList> lerListaOpt(const Json &j, const char *chave) {
  const Json *v = campo(j, chave);
  if (!v) return std::nullopt;
  if (!v->is_array()) ilegivel(chave);
  QStringList r;
  for (const auto &e : *v) r << textoDe(e);
  return r;
}

Json opt(const std::optional<QString> &v) { return v ? Json(json::u8(*v)) : Json(nullptr); }
Json lista(const QStringList &l) {
  Json a = Json::array();
  for (const auto &s : l) a.push_back(json::u8(s));
  return a;
}

} // namespace

ProviderProfile ProviderProfile::fromJson(const Json &j) {
  if (!j.is_object()) throw PerfilIlegivel("perfil de provedor ilegível: não é um objeto");
  // "id" is the one key without a default. Only its presence and type are checked, so an empty
  // string passes.
  if (!campo(j, "id")) ilegivel("id");
  ProviderProfile p;
  p.id = lerTexto(j, "id");
  p.name = lerTexto(j, "name");
  p.kind = kindFromString(lerTexto(j, "kind", QStringLiteral("openai")));
  p.baseUrl = lerTexto(j, "base_url");
  p.model = lerTexto(j, "model");
  p.models = lerListaOpt(j, "models").value_or(QStringList{});
  p.presetId = lerTextoOpt(j, "preset_id");
  p.docsUrl = lerTextoOpt(j, "docs_url");
  p.keyUrl = lerTextoOpt(j, "key_url");
  if (const Json *t = campo(j, "temperature")) {
    if (!t->is_number()) ilegivel("temperature");
    p.temperature = t->get<double>();
  }
  p.systemPrompt = lerTexto(j, "system_prompt");
  p.supportsVision = lerBool(j, "supports_vision", true);
  p.builtin = lerBool(j, "builtin", false);
  p.guestAccess = lerBool(j, "guest_access", false);
  p.qbSync = lerBool(j, "qb_sync", false);
  // Only a default for the three reads that use it: a stored false still wins for a house profile.
  // An unset presetId compares unequal.
  const bool daCasa = p.presetId == QStringLiteral("vexora");
  p.supportsWeb = lerBool(j, "supports_web", daCasa);
  p.supportsImageGeneration = lerBool(j, "supports_image_generation", daCasa);
  if (const Json *mi = campo(j, "model_info")) {
    if (!mi->is_object()) ilegivel("model_info");
    p.modelInfo = *mi;
  }
  p.autoResumo = lerBoolOpt(j, "auto_resumo");
  p.resumoLimite = lerInteiroOpt(j, "resumo_limite");
  p.modelosVisiveis = lerListaOpt(j, "modelos_visiveis");
  p.fallbackCoding = lerBool(j, "fallback_coding", daCasa);
  // When the key is missing, the member's own default stays: api here, an empty runtimeId below.
  if (const Json *a = campo(j, "access")) p.access = providerAccessFromString(textoDe(*a));
  if (const Json *r = campo(j, "runtime_id")) p.runtimeId = textoDe(*r);
  p.voltasFerramenta = lerInteiroOpt(j, "voltas_ferramenta");
  p.minutosCicloFerramentas = lerInteiroOpt(j, "minutos_ciclo_ferramentas");
  return p;
}

Json ProviderProfile::toJson() const {
  Json j = Json::object();
  j["id"] = json::u8(id);
  j["name"] = json::u8(name);
  j["kind"] = json::u8(nomeDe(kind));
  j["base_url"] = json::u8(baseUrl);
  j["model"] = json::u8(model);
  j["models"] = lista(models);
  j["preset_id"] = opt(presetId);
  j["docs_url"] = opt(docsUrl);
  j["key_url"] = opt(keyUrl);
  j["temperature"] = temperature ? Json(*temperature) : Json(nullptr);
  j["system_prompt"] = json::u8(systemPrompt);
  j["supports_vision"] = supportsVision;
  j["builtin"] = builtin;
  j["guest_access"] = guestAccess;
  j["qb_sync"] = qbSync;
  j["supports_web"] = supportsWeb;
  j["supports_image_generation"] = supportsImageGeneration;
  // modelInfo is a public member that may hold something else, and fromJson rejects a "model_info"
  // that is neither null nor an object.
  j["model_info"] = modelInfo.is_object() ? modelInfo : Json::object();
  j["auto_resumo"] = autoResumo ? Json(*autoResumo) : Json(nullptr);
  j["resumo_limite"] = resumoLimite ? Json(*resumoLimite) : Json(nullptr);
  j["modelos_visiveis"] = modelosVisiveis ? lista(*modelosVisiveis) : Json(nullptr);
  j["fallback_coding"] = fallbackCoding;
  j["access"] = json::u8(nomeDe(access));
  j["runtime_id"] = json::u8(runtimeId);
  j["voltas_ferramenta"] = voltasFerramenta ? Json(*voltasFerramenta) : Json(nullptr);
  j["minutos_ciclo_ferramentas"] =
      minutosCicloFerramentas ? Json(*minutosCicloFerramentas) : Json(nullptr);
  return j;
}

// Goes through text and back, so the copy passes the same reading rules as a stored profile.
ProviderProfile ProviderProfile::copy() const {
  return fromJson(*json::ler(json::texto(toJson())));
}

// Keeps the order of models, not of the filter. With models a, b, c, the filter c, a, x shows a,
// c; the filter x matches nothing and shows all three, so a stale filter never empties the picker.
QStringList ProviderProfile::modelosParaMostrar() const {
  if (!modelosVisiveis || modelosVisiveis->isEmpty()) return models;
  QStringList r;
  for (const auto &m : models)
    if (modelosVisiveis->contains(m)) r << m;
  return r.isEmpty() ? models : r;
}

// Judged by effect: a filter that hides nothing, or matches nothing, counts as no filter.
bool ProviderProfile::temFiltroDeModelos() const {
  return modelosParaMostrar().size() < models.size();
}

// A stored limit wins whatever its value, zero included.
qint64 ProviderProfile::limiteDeResumo() const {
  return resumoLimite ? *resumoLimite : limiteDeResumoRecomendado(presetId);
}
