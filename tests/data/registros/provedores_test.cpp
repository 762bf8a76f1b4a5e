/*
 * Checks provider profiles read from and written to JSON, the table of presets they can be made
 * from, and the suggestions kept for each conversation. A preset becomes a profile through
 * toProfile, and a saved preset_id later decides skills and limits the JSON does not state.
 * Reading repairs some values and throws PerfilIlegivel for others. The preset table is shared by
 * the whole process, so a test that changes it has to put it back.
 */
#include "data/registros/presets.h"
#include "data/registros/provider_profile.h"
#include "data/registros/sugestoes_de_zade.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
// The result is dereferenced without a check, so the texts passed in must be valid JSON.
Json ler(const char *t) { return *json::ler(std::string(t)); }
}

TEST(PerfilDeProvedor, SoComIdTemOsPadroes) {
  const auto p = ProviderProfile::fromJson(ler(R"({"id":"x"})"));
  EXPECT_EQ(p.name, QString());
  EXPECT_EQ(p.kind, ProviderKind::openai);
  EXPECT_EQ(p.access, ProviderAccess::api);
  EXPECT_TRUE(p.supportsVision);
  EXPECT_FALSE(p.supportsWeb);
  EXPECT_FALSE(p.supportsImageGeneration);
  EXPECT_FALSE(p.fallbackCoding);
  EXPECT_TRUE(p.models.isEmpty());
  EXPECT_TRUE(p.modelosParaMostrar().isEmpty());
  EXPECT_EQ(p.limiteDeResumo(), 12000);
  EXPECT_FALSE(p.usaContaOficial());
}

TEST(PerfilDeProvedor, PerfilAntigoDaCasaGanhaAsHabilidades) {
  // The three skill keys are absent, so the preset decides them, where the profile without a
  // preset above gets false. An explicit false in the JSON wins over the preset, as the last check
  // shows.
  const auto p = ProviderProfile::fromJson(ler(R"({"id":"c","preset_id":"vexora"})"));
  EXPECT_TRUE(p.supportsWeb);
  EXPECT_TRUE(p.supportsImageGeneration);
  EXPECT_TRUE(p.fallbackCoding);
  EXPECT_EQ(p.limiteDeResumo(), 24000);
  const Json j = p.toJson();
  EXPECT_EQ(j["supports_web"], true);
  EXPECT_EQ(j["fallback_coding"], true);
  // Saved explicitly, so a later preset change does not move them.
  EXPECT_FALSE(ProviderProfile::fromJson(ler(R"({"id":"c","preset_id":"vexora","supports_web":false})")).supportsWeb);
}

TEST(PerfilDeProvedor, LeituraTolerante) {
  // Unknown words fall back: kind "mistral" to openai, access "conta" to api. Numbers among the
  // texts become text (7 gives "7"), and fractions are cut, 5000.7 to 5000 and 3.9 to 3.
  const auto p = ProviderProfile::fromJson(ler(
      R"({"id":"m","kind":"mistral","access":"conta","runtime_id":7,"models":["a",2],"resumo_limite":5000.7,"temperature":1,"voltas_ferramenta":3.9})"));
  EXPECT_EQ(p.kind, ProviderKind::openai);
  EXPECT_EQ(p.access, ProviderAccess::api);
  EXPECT_EQ(p.runtimeId, QStringLiteral("7"));
  EXPECT_EQ(p.models, (QStringList{QStringLiteral("a"), QStringLiteral("2")}));
  EXPECT_EQ(p.resumoLimite, 5000);
  EXPECT_EQ(p.limiteDeResumo(), 5000);
  EXPECT_EQ(p.temperature, 1.0);
  EXPECT_EQ(p.voltasFerramenta, 3);
  EXPECT_EQ(ProviderProfile::fromJson(ler(R"({"id":"o","access":"contaOficial","kind":"gemini"})")).access,
            ProviderAccess::contaOficial);
  EXPECT_EQ(paraTexto(ProviderKind::gemini), QStringLiteral("ProviderKind.gemini"));
  EXPECT_EQ(paraTexto(ProviderAccess::contaOficial), QStringLiteral("ProviderAccess.contaOficial"));

  // Where the leniency ends. An unknown word in kind is replaced, but a number there throws. A
  // number inside the models list is converted, but a text in place of the list throws. A limit
  // given as "9" is not parsed either.
  for (const char *ruim : {R"({"name":"sem id"})", R"({"id":3})", R"({"id":"a","name":7})", R"({"id":"a","kind":1})",
                           R"({"id":"a","models":"x"})", R"({"id":"a","builtin":"sim"})", R"({"id":"a","model_info":[]})",
                           R"({"id":"a","temperature":"0.2"})", R"({"id":"a","resumo_limite":"9"})", "[]"})
    EXPECT_THROW(ProviderProfile::fromJson(ler(ruim)), PerfilIlegivel) << ruim;
}

TEST(PerfilDeProvedor, ModelosVisiveis) {
  auto p = ProviderProfile::fromJson(ler(R"({"id":"f","models":["a","b","c"],"modelos_visiveis":["b","z"]})"));
  // The filter can only narrow the real list: z is not among the models, so b alone is left.
  EXPECT_EQ(p.modelosParaMostrar(), QStringList{QStringLiteral("b")});
  EXPECT_TRUE(p.temFiltroDeModelos());
  // A filter that matches no model counts as no filter, so all three models are shown instead of
  // an empty list. The empty filter below behaves the same.
  p.modelosVisiveis = QStringList{QStringLiteral("z")};
  EXPECT_EQ(p.modelosParaMostrar().size(), 3);
  EXPECT_FALSE(p.temFiltroDeModelos());
  p.modelosVisiveis = QStringList{};
  EXPECT_EQ(p.modelosParaMostrar().size(), 3);
}

TEST(PerfilDeProvedor, JsonComAs26ChavesEmOrdemECopiaFunda) {
  auto p = ProviderProfile::fromJson(ler(R"({"id":"x","model_info":{"m":{"rotulo":"M"}}})"));
  const Json j = p.toJson();
  std::vector<std::string> chaves;
  // Collects the keys in the order the object yields them, so the comparison fails on a moved key
  // as well as on a missing one.
  for (auto it = j.begin(); it != j.end(); ++it) chaves.push_back(it.key());
  const std::vector<std::string> esperadas = {
      "id", "name", "kind", "base_url", "model", "models", "preset_id", "docs_url", "key_url", "temperature",
      "system_prompt", "supports_vision", "builtin", "guest_access", "qb_sync", "supports_web",
      "supports_image_generation", "model_info", "auto_resumo", "resumo_limite", "modelos_visiveis",
      "fallback_coding", "access", "runtime_id", "voltas_ferramenta", "minutos_ciclo_ferramentas"};
  EXPECT_EQ(chaves, esperadas);
  // An unset value is written as null and its key is kept, which is why all 26 keys are there even
  // for a nearly empty profile.
  EXPECT_TRUE(j["preset_id"].is_null());
  // The JSON holds the short word, not the form with the type name that paraTexto returns
  // (ProviderKind.gemini).
  EXPECT_EQ(j["kind"], "openai");
  EXPECT_EQ(j["access"], "api");
  auto c = p.copy();
  EXPECT_EQ(c, p);
  // Writes into a nested object of the copy. If the two profiles shared model_info, p would now
  // read "outro" as well.
  c.modelInfo["m"]["rotulo"] = "outro";
  EXPECT_EQ(p.modelInfo["m"]["rotulo"], "M");
  EXPECT_EQ(ProviderProfile::fromJson(j), p);
}

TEST(PerfilDeProvedor, LimiteRecomendadoPorPreset) {
  // An id outside the three tiers, such as custom, gets the same 12000 as no id at all.
  // limiteDeResumo gives these figures when the profile sets no limit of its own, as with the
  // 24000 of vexora above.
  const std::vector<std::pair<std::optional<QString>, qint64>> casos = {
      {QStringLiteral("openai"), 24000}, {QStringLiteral("anthropic"), 24000}, {QStringLiteral("vexora"), 24000},
      {QStringLiteral("gemini"), 24000}, {QStringLiteral("groq"), 16000}, {QStringLiteral("deepseek"), 16000},
      {QStringLiteral("mistral"), 16000}, {QStringLiteral("xai"), 16000}, {QStringLiteral("openrouter"), 16000},
      {QStringLiteral("ollama"), 8000}, {QStringLiteral("lmstudio"), 8000}, {QStringLiteral("vexora-local"), 8000},
      {QStringLiteral("custom"), 12000}, {std::nullopt, 12000}};
  for (const auto &[id, limite] : casos) EXPECT_EQ(limiteDeResumoRecomendado(id), limite) << id.value_or("none").toStdString();
}

TEST(Presets, TabelaDos23) {
  const auto &t = presets();
  // Stops the test on a wrong count, since the checks below read the table by position and by id.
  ASSERT_EQ(t.size(), 23);
  QStringList ids;
  for (const auto &p : t) ids << p.id;
  EXPECT_EQ(ids, (QStringList{"conta-codex", "conta-claude", "conta-gemini", "conta-copilot", "conta-qwen", "conta-zai",
                              "conta-deepseek", "conta-muse", "vexora", "openai", "anthropic", "zai", "muse", "gemini",
                              "deepseek", "groq", "openrouter", "xai", "mistral", "ollama", "lmstudio", "llamacpp",
                              "custom"}));
  int destaques = 0;
  for (const auto &p : t) {
    // Adds the flag as 0 or 1. The sum must be 1, and a later check names vexora as the one.
    destaques += p.featured;
    if (p.access == ProviderAccess::contaOficial) {
      EXPECT_TRUE(p.baseUrl.startsWith(QStringLiteral("runtime://") + p.runtimeId)) << p.id.toStdString();
      EXPECT_FALSE(p.keyUrl.has_value());
    } else if (p.id != QLatin1String("custom")) {
      // Plain http is accepted only for this machine with a port. The custom preset is exempt
      // because its address is empty, which is checked below.
      EXPECT_TRUE(p.baseUrl.startsWith(QStringLiteral("https://")) || p.baseUrl.startsWith(QStringLiteral("http://127.0.0.1:")))
          << p.id.toStdString();
      EXPECT_TRUE(p.runtimeId.isEmpty());
    }
  }
  EXPECT_EQ(destaques, 1);
  EXPECT_TRUE(presetById(QStringLiteral("vexora"))->featured);
  EXPECT_EQ(presetById(QStringLiteral("conta-copilot"))->models.size(), 14);
  EXPECT_EQ(presetById(QStringLiteral("ollama"))->baseUrl, QStringLiteral("http://127.0.0.1:11434/v1"));
  // Splitting at "/" gives the scheme, an empty piece and the host as 0 to 2, so from 3 on only
  // the path remains.
  EXPECT_EQ(presetById(QStringLiteral("groq"))->baseUrl.section('/', 3), QStringLiteral("openai/v1"));
  EXPECT_EQ(t.last().baseUrl, QString());

  const Preset *claude = presetById(QStringLiteral("conta-claude"));
  ASSERT_TRUE(claude);
  EXPECT_EQ(claude->model, QStringLiteral("sonnet"));
  EXPECT_EQ(claude->models.size(), 4);
  EXPECT_EQ(claude->kind, ProviderKind::anthropic);
  // An unknown id and a missing one both give a null pointer, so the result needs a check before
  // use unless the id is known to be in the table.
  EXPECT_EQ(presetById(QStringLiteral("nenhum")), nullptr);
  EXPECT_EQ(presetById(std::nullopt), nullptr);
}

TEST(Presets, ParaPerfil) {
  // The profile takes the new id it is given and remembers its origin in presetId, so several
  // profiles can come from one preset.
  const auto casa = presetById(QStringLiteral("vexora"))->toProfile(QStringLiteral("novo-1"));
  EXPECT_EQ(casa.id, QStringLiteral("novo-1"));
  EXPECT_EQ(casa.presetId, QStringLiteral("vexora"));
  EXPECT_TRUE(casa.supportsWeb && casa.supportsImageGeneration && casa.fallbackCoding && casa.supportsVision);
  EXPECT_FALSE(casa.builtin || casa.guestAccess || casa.qbSync);
  EXPECT_TRUE(casa.keyUrl.has_value());
  const auto openai = presetById(QStringLiteral("openai"))->toProfile(QStringLiteral("novo-2"));
  EXPECT_FALSE(openai.supportsWeb || openai.supportsImageGeneration || openai.fallbackCoding);
  EXPECT_TRUE(openai.supportsVision);
  EXPECT_EQ(openai.model, QStringLiteral("gpt-4o-mini"));
  const Json j = openai.toJson();
  // Settings the preset does not decide stay null, which keeps "not chosen" apart from a chosen
  // value.
  for (const char *k : {"docs_url", "temperature", "auto_resumo", "resumo_limite", "modelos_visiveis",
                        "voltas_ferramenta", "minutos_ciclo_ferramentas"})
    EXPECT_TRUE(j[k].is_null()) << k;
  const auto copilot = presetById(QStringLiteral("conta-copilot"))->toProfile(QStringLiteral("c"));
  EXPECT_TRUE(copilot.usaContaOficial());
  EXPECT_EQ(copilot.runtimeId, QStringLiteral("copilot"));
  EXPECT_EQ(copilot.models.size(), 14);

  // Has to be a copy: definirCasa changes the entry in the shared table, and through a pointer the
  // old addresses would already be lost when they are restored below.
  const Preset antes = *presetById(QStringLiteral("vexora"));
  Preset::definirCasa(QStringLiteral("https://casa.test/v1"), QStringLiteral("https://casa.test/conta"));
  EXPECT_EQ(presetById(QStringLiteral("vexora"))->baseUrl, QStringLiteral("https://casa.test/v1"));
  EXPECT_EQ(presetById(QStringLiteral("vexora"))->keyUrl, QStringLiteral("https://casa.test/conta"));
  // Puts the old addresses back for tests that run later in the same process. The checks above are
  // EXPECTs, which do not end the test, so this line is reached even when one of them fails.
  Preset::definirCasa(antes.baseUrl, *antes.keyUrl);
}

TEST(SugestoesDeZade, TresPorConversaTituloSubstituiNoLugar) {
  SugestoesDeZade s;
  QSignalSpy avisos(&s, &SugestoesDeZade::mudou);
  auto sug = [](const char *id, const char *titulo) {
    return SugestaoDeZade{QString::fromUtf8(id), QStringLiteral("c1"), QString::fromUtf8(titulo),
                          QStringLiteral("p"), QStringLiteral("m"), QString()};
  };
  s.registrar(sug("sug-1", "Um"));
  s.registrar(sug("sug-2", "Dois"));
  s.registrar(sug("sug-3", "Três"));
  // A conversation holds three suggestions, so the fourth pushes out the oldest, sug-1, and sug-2
  // moves to the front.
  s.registrar(sug("sug-4", "Quatro"));
  auto l = s.de(QStringLiteral("c1"));
  ASSERT_EQ(l.size(), 3);
  EXPECT_EQ(l[0].id, QStringLiteral("sug-2"));
  // "  dois " equals "Dois" once trimmed and compared without case. The new suggestion therefore
  // takes that place at index 0 with its own id, and nothing else is pushed out.
  const auto nova = s.registrar(sug("sug-5", "  dois "));
  EXPECT_EQ(nova.id, QStringLiteral("sug-5"));
  l = s.de(QStringLiteral("c1"));
  ASSERT_EQ(l.size(), 3);
  EXPECT_EQ(l[0].id, QStringLiteral("sug-5"));
  EXPECT_TRUE(s.de(std::nullopt).isEmpty());
  s.dispensar(QStringLiteral("sug-3"));
  EXPECT_EQ(s.de(QStringLiteral("c1")).size(), 2);
  const int antes = avisos.count();
  // An unknown id removes nothing but still emits mudou, so a listener cannot take the signal as
  // proof that the list changed.
  s.dispensar(QStringLiteral("ninguem"));
  EXPECT_EQ(s.de(QStringLiteral("c1")).size(), 2);
  EXPECT_EQ(avisos.count(), antes + 1);
  // Five calls to registrar, the replacement included, and two to dispensar make 7 signals, one
  // for each call.
  EXPECT_EQ(avisos.count(), 7);
}
