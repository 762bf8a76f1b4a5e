// Finding the tools, their environment, account state and model lists,
// against the stand-in tool on a search path of its own.
#include "ferramentas.h"
#include "llm/fornecedores/app_server_codex.h"
#include "support/rodar.h"

#include <QFileInfo>
#include <algorithm>

namespace {

class Consultas : public ComFerramentas {};

TEST_F(Consultas, AchaSoNomesDeComandoNoPath) {
  EXPECT_EQ(rodar(RuntimeOficial::executavel(QStringLiteral("claude"))), QDir(bin()).filePath(QStringLiteral("claude")));
  // The three Qwen profiles are one command.
  EXPECT_EQ(rodar(RuntimeOficial::executavel(QStringLiteral("qwen-deepseek"))), QDir(bin()).filePath(QStringLiteral("qwen")));
  EXPECT_FALSE(rodar(RuntimeOficial::executavel(QStringLiteral("muse"))));
  EXPECT_FALSE(rodar(RuntimeOficial::executavel(QStringLiteral("outro"))));
  // An id that is a path is never taken as one, even where it exists.
  QDir().mkpath(QDir(bin()).filePath(QStringLiteral("sub")));
  QFile::copy(aoLadoDoTeste(VEXORA_FERRAMENTA_FALSA), QDir(bin()).filePath(QStringLiteral("sub/x")));
  for (const QString &id : {QStringLiteral("sub/x"), QStringLiteral("../bin/claude"), QString(300, QLatin1Char('a'))})
    EXPECT_FALSE(rodar(RuntimeOficial::executavel(id))) << id.left(20).toStdString();
}

TEST_F(Consultas, PastasDoQwenSobOSuporte) {
  const QProcessEnvironment env = rodar(RuntimeOficial::_prepararAmbiente(QStringLiteral("qwen-zai")));
  EXPECT_EQ(env.value(QStringLiteral("QWEN_HOME")), suporte(QStringLiteral("runtimes/qwen-zai/home")));
  EXPECT_TRUE(QFileInfo(suporte(QStringLiteral("runtimes/qwen-zai/home"))).isDir());
  EXPECT_TRUE(QFileInfo(suporte(QStringLiteral("runtimes/qwen-zai/runtime"))).isDir());
  EXPECT_EQ(env.value(QStringLiteral("FERRAMENTA_ROTEIRO")), caminhoDoRoteiro());
}

// The state and the version asked together, as the official page does, and
// the version block's own ask: one "--version" run among them; asked again
// once it ended, a run of its own.
TEST_F(Consultas, UmaVersaoParaQuemPerguntaJunto) {
  roteiro({{"gemini", {{"--version", {{"saida", "0.61.0\n"}, {"anotar", true}, {"demora", 0.3}}}}}});
  auto sondas = [&] {
    const std::vector<Json> r = registros();
    return std::count_if(r.begin(), r.end(), [](const Json &j) { return j.contains("sonda"); });
  };
  auto estado = RuntimeOficial::estado(QStringLiteral("gemini"));
  auto versao = RuntimeOficial::versaoInstalada(QStringLiteral("gemini"));
  auto outra = RuntimeOficial::versaoInstalada(QStringLiteral("gemini"));
  const EstadoRuntimeOficial e = rodar(std::move(estado));
  EXPECT_TRUE(e.instalado);
  EXPECT_EQ(e.detalhe, QStringLiteral("0.61.0"));
  EXPECT_EQ(rodar(std::move(versao)), QStringLiteral("0.61.0"));
  EXPECT_EQ(rodar(std::move(outra)), QStringLiteral("0.61.0"));
  EXPECT_EQ(sondas(), 1);
  EXPECT_EQ(rodar(RuntimeOficial::versaoInstalada(QStringLiteral("gemini"))), QStringLiteral("0.61.0"));
  EXPECT_EQ(sondas(), 2);
}

TEST_F(Consultas, EstadoDeCadaFerramenta) {
  roteiro({{"claude", {{"auth status", {{"saida", "aviso\n{\"loggedIn\": true, \"authMethod\": \"api_key\"}\n"}}}}},
           {"gemini", {{"--version", {{"saida", "0.61.0\n"}}}}},
           {"qwen", {{"--version", {{"saida", ""}, {"codigo", 3}}}}},
           {"codex", {{"app_server", {{"banners", {"Codex app server", "{\"id\":\"1\"}"}},
                                      {"resultado", {{"account", {{"type", "apiKey"}}}}}}}}}});
  EXPECT_EQ(rodar(RuntimeOficial::estado(QStringLiteral("claude"))),
            (EstadoRuntimeOficial{true, true, QStringLiteral("Conectado · chave de API"), true}));
  EXPECT_EQ(rodar(RuntimeOficial::estado(QStringLiteral("gemini"))),
            (EstadoRuntimeOficial{true, false, QStringLiteral("0.61.0"), false}));
  EXPECT_EQ(rodar(RuntimeOficial::estado(QStringLiteral("qwen"))),
            (EstadoRuntimeOficial{true, false, QStringLiteral("Conta não conectada."), false}));
  EXPECT_EQ(rodar(RuntimeOficial::estado(QStringLiteral("codex"))),
            (EstadoRuntimeOficial{true, true, QStringLiteral("Conectado"), true}));
  const auto regs = registros();
  ASSERT_FALSE(regs.empty());
  EXPECT_EQ(regs.back()["app_server"]["method"], "account/read");
  EXPECT_EQ(regs.back()["app_server"]["params"], Json({{"refreshToken", false}}));

  QFile::remove(QDir(bin()).filePath(QStringLiteral("copilot")));
  const EstadoRuntimeOficial sem = rodar(RuntimeOficial::estado(QStringLiteral("copilot")));
  EXPECT_EQ(sem.detalhe, QStringLiteral("Cliente oficial copilot não encontrado neste computador."));
  EXPECT_TRUE(sem.recusa());
  EXPECT_TRUE(rodar(RuntimeOficial::estado(QStringLiteral("muse"))).recusa());
}

TEST_F(Consultas, StatusDoClaudeSemConta) {
  roteiro({{"claude", {{"auth status", {{"saida", "{\"loggedIn\": false, \"authMethod\": \"none\"}"}, {"codigo", 1}}}}}});
  const EstadoRuntimeOficial e = rodar(RuntimeOficial::estado(QStringLiteral("claude")));
  EXPECT_FALSE(e.conectado);
  EXPECT_TRUE(e.recusa());
  EXPECT_EQ(e.detalhe, QStringLiteral("Conta não conectada."));
}

TEST_F(Consultas, AppServerPassaPorBannersOutrosIdsELinhasEnormes) {
  roteiro({{"codex", {{"app_server", {{"banners", {"WARNING: banner", "[1,2]"}}, {"linha_enorme_mb", 10},
                                      {"resultado", {{"ok", true}}}}}}}});
  const QString codex = QDir(bin()).filePath(QStringLiteral("codex"));
  PedidoAoAppServer p{QStringLiteral("x/y"), Json::object(), 8000};
  EXPECT_EQ(rodar(AppServerCodex::perguntar(codex, p, RuntimeOficial::ambienteDoProcesso())), Json({{"ok", true}}));
  EXPECT_EQ(AppServerCodex::mensagemDeInicio(),
            QByteArray(R"({"method":"initialize","id":1,"params":{"clientInfo":{"name":"vexora","title":"Vexora","version":"1"}}})"
                       "\n"));
  EXPECT_EQ(AppServerCodex::mensagemIniciado(), QByteArray("{\"method\":\"initialized\",\"params\":{}}\n"));
}

TEST_F(Consultas, ListasDeModelos) {
  roteiro(*json::ler(std::string(R"({
    "codex": {"app_server": {"resultado": {"data": [{"id": "gpt-5", "displayName": "GPT-5"}, {"id": "gpt-5.1", "isDefault": true}]}}},
    "copilot": {"help config": {"saida": "  `model`: o modelo\n    - \"gpt-5\"\n    - \"claude-sonnet-4.5\"\n\n"}}})")));
  PerfilDoTransporte codex;
  codex.runtimeId = QStringLiteral("codex");
  EXPECT_EQ(rodar(RuntimeOficial::modelos(codex)), (QStringList{QStringLiteral("gpt-5"), QStringLiteral("gpt-5.1")}));
  EXPECT_EQ(codex.model, QStringLiteral("gpt-5.1"));
  EXPECT_EQ(codex.modelInfo["gpt-5"]["display_name"], "GPT-5");
  EXPECT_EQ(registros().back()["app_server"]["params"], Json({{"limit", 100}, {"includeHidden", false}}));

  PerfilDoTransporte copilot;
  copilot.runtimeId = QStringLiteral("copilot");
  EXPECT_EQ(rodar(RuntimeOficial::modelos(copilot)),
            (QStringList{QStringLiteral("auto"), QStringLiteral("gpt-5"), QStringLiteral("claude-sonnet-4.5")}));
  EXPECT_EQ(copilot.model, QStringLiteral("auto"));

  PerfilDoTransporte claude;
  claude.runtimeId = QStringLiteral("claude");
  claude.model = QStringLiteral("opus");
  claude.modelInfo["sonnet"] = {{"rotulo", "Sonnet 4.5"}};
  claude.modelInfo["_padrao_da_conta"] = "sonnet";
  EXPECT_EQ(rodar(RuntimeOficial::modelos(claude)),
            (QStringList{QStringLiteral("sonnet"), QStringLiteral("opus"), QStringLiteral("fable"), QStringLiteral("haiku")}));
  EXPECT_EQ(claude.model, QStringLiteral("opus"));
  EXPECT_EQ(claude.modelInfo["sonnet"]["rotulo"], "Sonnet 4.5");
  EXPECT_EQ(claude.modelInfo["haiku"]["rotulo"], "Haiku");

  // A tool that gives no list falls back on the stored ones.
  roteiro(Json::object());
  PerfilDoTransporte semLista;
  semLista.runtimeId = QStringLiteral("copilot");
  semLista.model = QStringLiteral("gpt-5");
  EXPECT_EQ(rodar(RuntimeOficial::modelos(semLista)), QStringList{QStringLiteral("gpt-5")});
  semLista.models = {QStringLiteral("a"), QStringLiteral("b")};
  EXPECT_EQ(rodar(RuntimeOficial::modelos(semLista)), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

} // namespace
