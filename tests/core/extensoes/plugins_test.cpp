/*
 * Covers a plugin manifest in two stages: reading it from JSON, and validating what was read.
 * Reading stops at the first broken step and throws, while validation gathers every problem into
 * an ordered list. Both sets of tests start from one valid document and change a single part of
 * it, so a failure points to the rule concerned.
 */
#include "core/extensoes/manifesto_plugin_vexora.h"

#include <gtest/gtest.h>

namespace {

// Valid on its own. The server slug "Busca" is lower-cased on reading, which is how the component
// mcp:busca finds it.
Json base() {
  return Json::parse(R"({"schema":"vexora.plugin.v1","id":"kit-web","nome":"Kit Web","versao":"1.2.3","origem":"externo",
    "autor":"Ana","componentes":[{"tipo":"mcp","id":"busca"},{"tipo":"hook","id":"aviso-de-falha"}],
    "mcp_servidores":[{"slug":"Busca","url":"https://mcp.exemplo.com/busca"}],"habilitado":true})");
}

// Catches just the manifest error, so any other exception reaches the test and fails it. Empty
// text means that the document was read.
QString falhaDe(const Json &j) {
  try {
    ManifestoPluginVexora::fromJson(j);
  } catch (const ErroDeManifesto &e) {
    return e.texto();
  }
  return {};
}

} // namespace

TEST(ManifestoPlugin, LeituraFalhaNoPrimeiroPassoQueQuebra) {
  auto sem = [](const char *chave) {
    Json j = base();
    j.erase(chave);
    return j;
  };
  auto com = [](const char *chave, Json v) {
    Json j = base();
    j[chave] = std::move(v);
    return j;
  };
  // With schema and origin both missing, the schema message wins, since it is checked first.
  // Schema and origin are compared exactly: a leading space or a capital is refused. A component
  // of an unknown type or with a blank id fails the read, but an entry that is not an object, such
  // as 3, is skipped.
  const struct {
    Json j;
    const char *erro;
  } casos[] = {
      {Json::array(), "Esquema de plugin incompatível."},
      {[&] { Json j = sem("schema"); j.erase("origem"); return j; }(), "Esquema de plugin incompatível."},
      {com("schema", " vexora.plugin.v1"), "Esquema de plugin incompatível."},
      {sem("origem"), "Origem inválida."},
      {com("origem", "Local"), "Origem inválida."},
      {com("componentes", Json::parse(R"([{"tipo":"skill","id":"x"}])")), "Referência de componente inválida."},
      {com("componentes", Json::parse(R"([{"tipo":"mcp","id":"  "}])")), "Referência de componente inválida."},
      {com("componentes", Json::parse(R"([3, {"tipo":"mcp","id":"a"}])")), ""},
      {base(), ""},
  };
  for (const auto &c : casos) EXPECT_EQ(falhaDe(c.j), QString::fromUtf8(c.erro)) << c.j.dump();
}

TEST(ManifestoPlugin, CamposListasEServidores) {
  Json j = base();
  // Trimming makes " Windows " equal to "Windows", so one is kept, the blank entry goes and 7
  // becomes text: four entries give two.
  j["plataformas"] = Json::parse(R"([" Windows ", "", "Windows", 7])");
  // Two of the four survive: the one without a URL and the one that is not an object are dropped
  // without an error.
  j["mcp_servidores"] = Json::parse(R"([{"slug":"sem-url"},{"slug":"A","url":" https://a.exemplo/m "},
                                        {"slug":"b","nome":"Bê","url":"https://b.exemplo","descricao":"d"}, "x"])");
  const ManifestoPluginVexora m = ManifestoPluginVexora::fromJson(j);
  // By default a read ignores the flag in the document. Passing false as the second argument keeps
  // it, as reading back a stored plugin needs.
  EXPECT_FALSE(m.habilitado);
  EXPECT_TRUE(ManifestoPluginVexora::fromJson(j, false).habilitado);
  EXPECT_EQ(m.plataformas, (QStringList{"Windows", "7"}));
  ASSERT_EQ(m.mcpServidores.size(), 2);
  EXPECT_EQ(m.mcpServidores[0].slug, QStringLiteral("a"));
  // With no name given, the slug stands in for it, already in lower case.
  EXPECT_EQ(m.mcpServidores[0].nome, QStringLiteral("a"));
  EXPECT_EQ(m.mcpServidores[0].url, QStringLiteral("https://a.exemplo/m"));
  EXPECT_EQ(m.mcpServidores[1].nome, QStringLiteral("Bê"));
  EXPECT_EQ(m.componentes[1].chave(), QStringLiteral("hook:aviso-de-falha"));
  // What is written reads back the same, flag included.
  const ManifestoPluginVexora ligado = m.copiarCom(true);
  EXPECT_EQ(ManifestoPluginVexora::fromJson(ligado.toJson(), false).toJson(), ligado.toJson());
  // Pins the order of the written keys as well as which are present. "permissoes" is missing
  // because an empty list is not written.
  QStringList chaves;
  const Json escrito = ligado.toJson();
  for (auto it = escrito.begin(); it != escrito.end(); ++it) chaves << json::qs(it.key());
  EXPECT_EQ(chaves, (QStringList{"schema", "id", "nome", "versao", "origem", "plataformas", "mcp_servidores", "autor",
                                 "componentes", "habilitado"}));
}

TEST(ValidadorPlugin, CadaRegraNaOrdem) {
  // No MCP component is listed here, yet the base manifest passes: its mcp:busca is satisfied by
  // the server that it brings itself.
  const ComponentesDisponiveis tem = {{TipoComponentePlugin::hook, {QStringLiteral("aviso-de-falha")}},
                                      {TipoComponentePlugin::habilidade, {QStringLiteral("resumir")}}};
  const QSet<QString> permissoes = {QStringLiteral("redeExterna")};
  // Reads the changed manifest and validates it for the given system, which is linux unless a case
  // says otherwise.
  auto problemas = [&](const std::function<void(Json &)> &mudar, const QString &sistema = QStringLiteral("linux")) {
    Json j = base();
    mudar(j);
    return ValidadorPluginVexora::validar(ManifestoPluginVexora::fromJson(j), tem, permissoes, sistema).problemas;
  };
  EXPECT_TRUE(problemas([](Json &) {}).isEmpty());
  // Messages must match in number and order. A suffix such as -beta.1 or +build.5 is accepted, but
  // a version needs three numbers. " Linux " still matches linux.
  const struct {
    std::function<void(Json &)> mudar;
    QStringList esperados;
  } casos[] = {
      {[](Json &j) { j["versao"] = "1.2"; }, {"Versão semântica inválida."}},
      {[](Json &j) { j["versao"] = "1.2.3-beta.1"; }, {}},
      {[](Json &j) { j["versao"] = "10.0.0+build.5"; }, {}},
      {[](Json &j) { j["id"] = "Kit"; j["nome"] = ""; }, {"ID de plugin inválido.", "Nome do plugin ausente."}},
      {[](Json &j) { j["componentes"] = Json::array(); }, {"O plugin não referencia nenhum componente."}},
      {[](Json &j) {
         // The second agente:x is reported twice, first as a duplicate and then as not found,
         // after the first one was already reported as not found.
         j["componentes"] = Json::parse(R"([{"tipo":"habilidade","id":"resumir"},{"tipo":"habilidade","id":"outra"},
                                            {"tipo":"agente","id":"x"},{"tipo":"agente","id":"x"}])");
       },
       {"Componente não encontrado: habilidade:outra.", "Componente não encontrado: agente:x.",
        "Componente duplicado: agente:x.", "Componente não encontrado: agente:x."}},
      {[](Json &j) { j["permissoes"] = Json::array({"redeExterna", "tudo"}); }, {"Permissão desconhecida: tudo."}},
      {[](Json &j) { j["plataformas"] = Json::array({"macos", "windows"}); }, {"Plugin incompatível com linux."}},
      {[](Json &j) { j["plataformas"] = Json::array({" Linux "}); }, {}},
      {[](Json &j) {
         // Each server breaks one rule: no HTTPS, a slug of one letter, and a description that
         // mentions "TOKEN", found whatever its case. Keeping busca in the list stops the missing
         // component from adding a message of its own.
         j["mcp_servidores"] = Json::parse(R"([{"slug":"busca","url":"http://mcp.exemplo.com"},
           {"slug":"x","url":"https://a.exemplo"},{"slug":"cofre","url":"https://a.exemplo","descricao":"Leva seu TOKEN"}])");
       },
       {"O servidor MCP busca precisa de uma URL HTTPS.", "Identificador de servidor MCP inválido: x.",
        "O servidor MCP cofre não pode trazer credencial."}},
  };
  for (const auto &c : casos) EXPECT_EQ(problemas(c.mudar), c.esperados);
  // Six servers: the count once, and each one still checked.
  const QStringList seis = problemas([](Json &j) {
    // Slugs s0x to s5x are valid, and busca joins them with an address that has no scheme. The
    // limit of 5 gives one message for the whole list, and the bad address after it is still
    // reported.
    Json s = Json::array();
    for (int i = 0; i < 6; ++i) s.push_back(Json{{"slug", "s" + std::to_string(i) + "x"}, {"url", "https://a.exemplo"}});
    s.push_back(Json{{"slug", "busca"}, {"url", "mcp.exemplo.com"}});
    j["mcp_servidores"] = s;
  });
  EXPECT_EQ(seis, (QStringList{"Um plugin não instala mais de 5 servidores MCP.", "O servidor MCP busca precisa de uma URL HTTPS."}));
}
