// The real Claude Code and Codex (tools/clis/npm) through the transport, against the
// model stand-in: no account, its home in the test's folder.
#include "llm/fornecedores/runtime_oficial_transport.h"
#include "support/historicos_reais.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QFileInfo>

namespace {

class FerramentasDeVerdade : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    const QString bin = QDir(aoLadoDoTeste(VEXORA_CLIS)).filePath(QStringLiteral("node_modules/.bin"));
    if (!QFileInfo(QDir(bin).filePath(QStringLiteral("claude"))).isExecutable() ||
        QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
      GTEST_SKIP() << "Claude Code não está instalado em tools/clis/npm (scripts/setup)";
    ASSERT_TRUE(servidor.iniciar());
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/local/bin:/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("ANTHROPIC_BASE_URL"), servidor.url());
    env.insert(QStringLiteral("ANTHROPIC_API_KEY"), QStringLiteral("sk-teste"));
    env.insert(QStringLiteral("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"), QStringLiteral("1"));
    env.insert(QStringLiteral("DISABLE_AUTOUPDATER"), QStringLiteral("1"));
    RuntimeOficial::definirAmbienteDoProcesso(env);
  }
  void TearDown() override {
    RuntimeOficial::definirAmbienteDoProcesso(std::nullopt);
    ComPastas::TearDown();
  }
  modelos::ServidorDeModelos servidor;
};

TEST_F(FerramentasDeVerdade, ResponderPeloTransporteComAConversaInteira) {
  const EstadoRuntimeOficial e = rodar(RuntimeOficial::estado(QStringLiteral("claude")));
  EXPECT_TRUE(e.conectado) << e.detalhe.toStdString();
  EXPECT_EQ(e.detalhe, QStringLiteral("Conectado · chave de API"));

  servidor.definirPadrao(QStringLiteral("anthropic"),
                         HistoricosReais::respostaAnthropic("Resposta do modelo.", "claude-sonnet-4-5-20250929"));
  QString conversa;
  while (conversa.size() < 20000) conversa += QStringLiteral("& | %PATH% ^ \" ' $(id) ");
  PerfilDoTransporte p;
  p.access = QStringLiteral("contaOficial");
  p.runtimeId = QStringLiteral("claude");
  std::vector<OutMessage> ms;
  ms.emplace_back(QStringLiteral("user"), conversa);
  RuntimeOficialTransport t;
  const auto evs = rodar(t.zade(QString(), std::move(ms), QStringLiteral("sonnet"), {}, p).todos());
  QString texto, modelo;
  for (const LlmEvent &ev : evs) {
    if (ev.type == u"delta") texto += ev.text;
    if (ev.type == u"modelo_real") modelo = ev.text;
  }
  ASSERT_FALSE(evs.empty());
  EXPECT_EQ(evs.back().type, QStringLiteral("done")) << (evs.back().error ? evs.back().error->toStdString() : "");
  EXPECT_EQ(texto, QStringLiteral("Resposta do modelo."));
  EXPECT_EQ(modelo, QStringLiteral("claude-sonnet-4-5-20250929"));
  // The conversation reached the endpoint unchanged, through standard input.
  bool achou = false;
  for (const auto &pedido : servidor.pedidos()) {
    const auto corpo = json::ler(pedido.corpo.toStdString());
    if (pedido.rota != u"anthropic" || !corpo || !corpo->contains("messages")) continue;
    for (const Json &m : (*corpo)["messages"]) {
      const Json &c = m["content"];
      std::vector<Json> blocos = c.is_array() ? std::vector<Json>(c.begin(), c.end()) : std::vector<Json>{{{"text", c}}};
      for (const Json &b : blocos)
        if (b.contains("text") && b["text"].is_string() &&
            QString::fromStdString(b["text"].get<std::string>()).contains(QStringLiteral("[USER]\n") + conversa.trimmed()))
          achou = true;
    }
  }
  EXPECT_TRUE(achou);
}

} // namespace

namespace {

// Codex with a provider of its own on the stand-in and an API key signed in.
TEST_F(FerramentasDeVerdade, CodexPeloTransporteComSuaConta) {
  const QString codexHome = home(QStringLiteral(".codex"));
  QDir().mkpath(codexHome);
  QFile cfg(QDir(codexHome).filePath(QStringLiteral("config.toml")));
  ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
  cfg.write("model = \"modelo-teste\"\nmodel_provider = \"falso\"\n\n[model_providers.falso]\nname = \"Falso\"\nbase_url = \"" +
            servidor.urlV1().toUtf8() + "\"\nwire_api = \"responses\"\nrequires_openai_auth = true\n");
  cfg.close();
  QProcessEnvironment env = RuntimeOficial::ambienteDoProcesso();
  env.insert(QStringLiteral("CODEX_HOME"), codexHome);
  RuntimeOficial::definirAmbienteDoProcesso(env);
  QProcess login;
  login.setProcessEnvironment(env);
  login.start(QDir(aoLadoDoTeste(VEXORA_CLIS)).filePath(QStringLiteral("node_modules/.bin/codex")),
              {QStringLiteral("login"), QStringLiteral("--with-api-key")});
  login.write("sk-teste\n");
  login.closeWriteChannel();
  ASSERT_TRUE(login.waitForFinished(30000));
  ASSERT_EQ(login.exitCode(), 0) << login.readAll().toStdString();

  const EstadoRuntimeOficial e = rodar(RuntimeOficial::estado(QStringLiteral("codex")));
  EXPECT_EQ(e, (EstadoRuntimeOficial{true, true, QStringLiteral("Conectado"), true})) << e.detalhe.toStdString();
  servidor.definirPadrao(QStringLiteral("responses"), HistoricosReais::respostaResponses("Feito pelo Codex."));
  PerfilDoTransporte p;
  p.access = QStringLiteral("contaOficial");
  p.runtimeId = QStringLiteral("codex");
  std::vector<OutMessage> ms;
  ms.emplace_back(QStringLiteral("user"), QStringLiteral("diga & | % ^ \""));
  RuntimeOficialTransport t;
  const auto evs = rodar(t.zade(QString(), std::move(ms), QStringLiteral("modelo-teste"), {}, p).todos());
  ASSERT_FALSE(evs.empty());
  EXPECT_EQ(evs.back().type, QStringLiteral("done")) << (evs.back().error ? evs.back().error->toStdString() : "");
  QString texto;
  for (const LlmEvent &ev : evs)
    if (ev.type == u"delta") texto += ev.text;
  EXPECT_EQ(texto, QStringLiteral("Feito pelo Codex."));
}

} // namespace
