/*
 * Builds the list of ready-made providers and keeps it in one table for the whole process, created
 * on first use. Lookup by id walks that table and hands out pointers into it, and toProfile turns
 * an entry into a profile with its own id. The house entry is filled from two file-level
 * addresses, so definirCasa changes both and then rebuilds the table, while dominioDaCasa derives
 * its answer from the model address on each call. For that reason definirCasa belongs before any
 * code keeps a pointer to an entry.
 */
#include "data/registros/presets.h"

#include <QUrl>

namespace {

// Starting values, in force until definirCasa replaces them. montar copies both into the house
// entry, so changing them without a rebuild leaves an existing table as it was.
QString baseDaCasa = QStringLiteral("https://api.vexora.ia/v1");
QString contaDaCasa = QStringLiteral("https://vexora.ia/conta");

// Reads the house addresses when called, so a later call yields the new ones. The order of the
// appends is the order callers see.
QList<Preset> montar() {
  using K = ProviderKind;
  using A = ProviderAccess;
  auto conta = [](const char *id, const char *nome, K k, const char *runtime, const char *modelo,
                  const char *dica, QStringList modelos) {
    return Preset{QString::fromUtf8(id), QString::fromUtf8(nome), k,
                  QStringLiteral("runtime://") + QString::fromUtf8(runtime),
                  QString::fromUtf8(modelo), std::nullopt, QString::fromUtf8(dica), false,
                  A::contaOficial, QString::fromUtf8(runtime), std::move(modelos)};
  };
  // Entries reached by address and key; runtimeId and the model list stay empty. An unset chave
  // leaves the entry without a key page, as for the local servers.
  auto api = [](const char *id, const char *nome, K k, const char *base, const char *modelo,
                std::optional<QString> chave, const char *dica) {
    return Preset{QString::fromUtf8(id), QString::fromUtf8(nome), k, QString::fromUtf8(base),
                  QString::fromUtf8(modelo), std::move(chave), QString::fromUtf8(dica), false,
                  A::api, QString(), QStringList()};
  };
  auto s = [](const char *t) { return std::optional<QString>(QString::fromUtf8(t)); };

  QList<Preset> p;
  p << conta("conta-codex", "OpenAI Codex (minha conta)", K::openai, "codex", "auto",
             "Usa a assinatura conectada no cliente oficial Codex.", {"auto"});
  p << conta("conta-claude", "Claude (minha conta)", K::anthropic, "claude", "sonnet",
             "Usa a assinatura conectada no cliente oficial Claude Code.",
             {"sonnet", "opus", "fable", "haiku"});
  p << conta("conta-gemini", "Google Gemini (minha conta)", K::gemini, "gemini", "auto",
             "Usa a conta Google conectada no Gemini CLI oficial.",
             {"auto", "pro", "flash", "flash-lite"});
  p << conta("conta-copilot", "GitHub Copilot (minha conta)", K::openai, "copilot", "auto",
             "Usa a assinatura da conta autenticada no GitHub Copilot CLI.",
             {"auto", "claude-sonnet-5.5", "claude-fable-5.1", "claude-opus-5.5",
              "claude-haiku-5.5", "gpt-6.1-sol", "gpt-6-astra", "gpt-6-sol", "gpt-6-luna",
              "gemini-4-argon", "gemini-3.8-flash", "mai-code-1.1-flash", "grok-4.7", "kimi-k3"});
  p << conta("conta-qwen", "Qwen Alibaba (minha conta)", K::openai, "qwen", "auto",
             "Usa o Coding Plan ou a chave da Alibaba configurados no Qwen Code oficial.",
             {"auto"});
  // The suffixed runtime name gives this entry a runtimeId and base address of its own, apart from
  // the plain "qwen" entry.
  p << conta("conta-zai", "Z.ai (minha conta)", K::openai, "qwen-zai", "auto",
             "Usa a conta Z.ai configurada como provedor oficial de terceiros no Qwen Code.",
             {"auto"});
  p << conta("conta-deepseek", "DeepSeek (minha conta)", K::openai, "qwen-deepseek", "auto",
             "Usa a conta DeepSeek configurada como provedor oficial de terceiros no Qwen Code.",
             {"auto"});
  p << conta("conta-muse", "Muse Code (minha conta)", K::openai, "muse", "auto",
             "Usa a conta Meta conectada no cliente oficial Muse Code.", {"auto"});
  // The base goes in empty because the helper takes a C string, while the house address is a
  // QString that can change at run time.
  Preset casa = api("vexora", "Vexora (Quimbo)", K::openai, "", "Vexora", contaDaCasa,
                    "Provedor sugerido. Crie a conta e use sua chave pessoal.");
  // Must come before the append, which stores a copy of casa.
  casa.baseUrl = baseDaCasa;
  casa.featured = true;
  p << casa;
  p << api("openai", "OpenAI", K::openai, "https://api.openai.com/v1", "gpt-4o-mini",
           s("https://platform.openai.com/api-keys"), "");
  p << api("anthropic", "Anthropic (Claude)", K::anthropic, "https://api.anthropic.com/v1",
           "claude-sonnet-4-5", s("https://console.anthropic.com/settings/keys"), "");
  p << api("zai", "Z.ai (GLM)", K::openai, "https://api.z.ai/api/paas/v4", "glm-4.6",
           s("https://z.ai/manage-apikey/apikey-list"), "Compatível com OpenAI.");
  p << api("muse", "Muse Code (Meta)", K::openai, "https://api.llama.com/v1", "muse-code",
           s("https://llama.developer.meta.com"),
           "Use sua própria chave da Meta Model API; o uso é cobrado na sua conta.");
  p << api("gemini", "Google Gemini", K::gemini, "https://generativelanguage.googleapis.com/v1beta",
           "gemini-2.0-flash", s("https://aistudio.google.com/app/apikey"), "");
  p << api("deepseek", "DeepSeek", K::openai, "https://api.deepseek.com/v1", "deepseek-chat",
           s("https://platform.deepseek.com/api_keys"), "");
  p << api("groq", "Groq", K::openai, "https://api.groq.com/openai/v1", "llama-3.3-70b-versatile",
           s("https://console.groq.com/keys"), "");
  p << api("openrouter", "OpenRouter", K::openai, "https://openrouter.ai/api/v1", "openrouter/auto",
           s("https://openrouter.ai/keys"), "");
  p << api("xai", "xAI (Grok)", K::openai, "https://api.x.ai/v1", "grok-2-latest",
           s("https://console.x.ai"), "");
  p << api("mistral", "Mistral", K::openai, "https://api.mistral.ai/v1", "mistral-large-latest",
           s("https://console.mistral.ai/api-keys"), "");
  // The local servers name no default model, since what they can run depends on this computer.
  p << api("ollama", "Ollama", K::openai, "http://127.0.0.1:11434/v1", "", std::nullopt,
           "Modelos do Ollama rodando neste computador.");
  p << api("lmstudio", "LM Studio", K::openai, "http://127.0.0.1:1234/v1", "", std::nullopt,
           "Servidor local compatível com OpenAI do LM Studio.");
  p << api("llamacpp", "llama.cpp", K::openai, "http://127.0.0.1:8080/v1", "", std::nullopt,
           "Servidor local do llama.cpp em modo OpenAI.");
  p << api("custom", "Personalizado (compatível com OpenAI)", K::openai, "", "", std::nullopt,
           "Qualquer endpoint /v1/chat/completions.");
  return p;
}

// Built on the first call, with the addresses in force at that moment. The reference is mutable so
// that definirCasa can replace the contents.
QList<Preset> &tabela() {
  static QList<Preset> t = montar();
  return t;
}

} // namespace

void Preset::definirCasa(const QString &baseDoModelo, const QString &paginaDaConta) {
  baseDaCasa = baseDoModelo;
  contaDaCasa = paginaDaConta;
  // Has to follow the two assignments, because montar reads them. The list object stays the same,
  // so a reference from presets() sees the new entries, but pointers obtained earlier from
  // presetById must not be used afterwards.
  tabela() = montar();
}

// Only one leading "api." comes off: host "api.api.x" would give "api.x". An address without a
// host gives an empty string.
QString Preset::dominioDaCasa() {
  QString host = QUrl(baseDaCasa).host().toLower();
  if (host.startsWith(QLatin1String("api."))) host.remove(0, 4);
  return host;
}

const QList<Preset> &presets() { return tabela(); }

// Null means either no id or no match; the comparison is exact, including case. The table owns the
// entry, so callers must not delete it.
const Preset *presetById(const std::optional<QString> &id) {
  if (!id) return nullptr;
  for (const auto &p : presets())
    if (p.id == *id) return &p;
  return nullptr;
}

// The preset's own id goes into presetId and the caller supplies the profile's id, so several
// profiles can come from one preset. Fields not set here, such as temperature and resumoLimite,
// keep their unset defaults.
ProviderProfile Preset::toProfile(const QString &novoId) const {
  ProviderProfile p;
  p.id = novoId;
  p.name = name;
  p.kind = kind;
  p.baseUrl = baseUrl;
  p.model = model;
  p.models = models;
  p.presetId = id;
  p.keyUrl = keyUrl;
  p.systemPrompt.clear();
  p.supportsVision = true;
  p.builtin = false;
  p.guestAccess = false;
  p.qbSync = false;
  // The same id turns these three flags on by default in ProviderProfile::fromJson; keep both
  // places in step.
  const bool casa = id == QLatin1String("vexora");
  p.supportsWeb = casa;
  p.supportsImageGeneration = casa;
  p.fallbackCoding = casa;
  p.modelInfo = Json::object();
  p.access = access;
  p.runtimeId = runtimeId;
  return p;
}
