// "Testar Code" of a Claude Code or Qwen Code profile with the real tool of
// tools/clis/npm against the compliant stand-in model: the account answers
// once, the four runs pass in a throwaway folder, and the profile is stored
// with the installed version in its certification.
#include "core/conversa/app_state.h"
#include "data/base/pastas.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/registros/presets.h"
#include "llm/fornecedores/runtime_oficial_transport.h"
#include "support/historicos_reais.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/modelos/modelo_homologavel.h"
#include "ui/provedores/provider_page.h"
#include "ui/provedores/servicos_dos_provedores.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

class TestarCodeDeVerdade : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    const QString bin = QDir(aoLadoDoTeste(VEXORA_CLIS)).filePath(QStringLiteral("node_modules/.bin"));
    if (!QFileInfo(QDir(bin).filePath(QStringLiteral("claude"))).isExecutable() ||
        QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
      GTEST_SKIP() << "Claude Code não está instalado em tools/clis/npm (scripts/setup)";
    ASSERT_TRUE(servidor.iniciar());
    modelo.contagemEmDuasMensagens = true;
    modelo.instalarEm(servidor);
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/local/bin:/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("ANTHROPIC_BASE_URL"), servidor.url());
    env.insert(QStringLiteral("ANTHROPIC_API_KEY"), QStringLiteral("sk-teste"));
    env.insert(QStringLiteral("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"), QStringLiteral("1"));
    env.insert(QStringLiteral("DISABLE_AUTOUPDATER"), QStringLiteral("1"));
    RuntimeOficial::definirAmbienteDoProcesso(env);
    temporaria = Pastas::atuais();
    Pastas p = temporaria;
    p.temporaria = QDir(raiz.path()).filePath(QStringLiteral("tmp"));
    QDir().mkpath(p.temporaria);
    Pastas::definir(p);
    // As app/ registers it.
    fabrica = fabricasDeTransporte().runtimeOficial;
    fabricasDeTransporte().runtimeOficial = []() -> std::shared_ptr<LlmTransport> { return runtimeOficialTransport(); };
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    auto &g = ServicosDosProvedores::instance().ganchos;
    g = GanchosDosProvedores();
    g.estado = [this]() -> AppState & { return *estado; };
    armado = true;
  }
  void TearDown() override {
    if (armado) {
      ServicosDosProvedores::instance().ganchos = GanchosDosProvedores();
      estado.reset();
      db.reset();
      store.reset();
      fabricasDeTransporte().runtimeOficial = fabrica;
      Pastas::definir(temporaria);
    }
    RuntimeOficial::definirAmbienteDoProcesso(std::nullopt);
    ComPastas::TearDown();
  }

  modelos::ServidorDeModelos servidor;
  modelos::ModeloHomologavel modelo;
  Pastas temporaria;
  std::function<std::shared_ptr<LlmTransport>()> fabrica;
  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  bool armado = false;
};

} // namespace

// A vendor tool's preset, the default model its profile keeps and the
// version of tools/clis/npm.
struct Cliente {
  const char *preset, *modelo, *versao;
};

class CadaCliente : public TestarCodeDeVerdade, public testing::WithParamInterface<Cliente> {};

TEST_P(CadaCliente, HomologadoPelaPagina) {
  const Cliente cliente = GetParam();
  ProviderProfile perfil = presetById(QString::fromLatin1(cliente.preset))->toProfile(QStringLiteral("perfil1"));
  if (perfil.runtimeId == u"qwen") {
    if (!QFileInfo(QDir(aoLadoDoTeste(VEXORA_CLIS)).filePath(QStringLiteral("node_modules/.bin/qwen"))).isExecutable())
      GTEST_SKIP() << "Qwen Code não está instalado em tools/clis/npm (scripts/setup)";
    // Signed in to the stand-in as its "/auth" leaves the profile's home.
    ASSERT_TRUE(HistoricosReais::entrarNoQwen(suporte(QStringLiteral("runtimes/qwen/home")), servidor.urlV1()));
    // Its file tools take absolute paths only.
    modelo.escrita = {"write_file", "file_path", "content", true};
    modelo.leitura = {"read_file", "file_path", "", true};
  }
  // The model's entry carries its window, as no listing of the tool does.
  perfil.modelInfo = Json{{cliente.modelo, {{"context_window", 200000}}}};
  rodar(estado->saveProvider(perfil));
  ProviderPageState p;
  p.iniciarComPerfil(QStringLiteral("perfil1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.estadoDaConta().has_value(); }, 30000));
  rodar(p._test());
  ASSERT_TRUE(p.mensagemDeSucesso()) << p.mensagem().toStdString();
  EXPECT_TRUE(p.mensagem().contains(QStringLiteral("\nConta validada pelo cliente oficial; o Vexora não copiou seu token.\n")))
      << p.mensagem().toStdString();
  EXPECT_TRUE(p.mensagem().endsWith(QStringLiteral("Code: homologação completa — Matriz Code do cliente oficial aprovada.")))
      << p.mensagem().toStdString();
  EXPECT_EQ(p.detalheDoEstado(), perfil.name);
  EXPECT_EQ(p.matrizCode().value("pilula").toString(), QStringLiteral("6/6"));
  EXPECT_TRUE(p.matrizCode().value("completa").toBool());
  // The account was validated by one real request.
  EXPECT_TRUE(std::any_of(servidor.pedidos().begin(), servidor.pedidos().end(), [](const auto &pedido) {
    return pedido.corpo.contains("Responda somente com a palavra OK.");
  }));
  // Stored with the tool's version, and its folder is gone.
  ASSERT_EQ(estado->providers.size(), 1);
  const Json &cc = estado->providers.first().modelInfo[cliente.modelo]["certificacao_code"];
  EXPECT_EQ(cc["estado"], "aprovado");
  EXPECT_EQ(cc["ambiente"]["versao_runtime"], json::u8(p.versaoInstalada().trimmed()));
  EXPECT_TRUE(QString::fromStdString(cc["ambiente"]["versao_runtime"].get<std::string>()).startsWith(QString::fromLatin1(cliente.versao)));
  EXPECT_TRUE(QDir(Pastas::atuais().temporaria).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Clientes, CadaCliente,
                         testing::Values(Cliente{"conta-claude", "sonnet", "2.1.328"}, Cliente{"conta-qwen", "auto", "0.24.4"}),
                         [](const testing::TestParamInfo<Cliente> &i) {
                           std::string n = i.param.preset;
                           return n.substr(n.find('-') + 1);
                         });

// Qwen Code's state cannot tell a signed-in profile from another, so a
// profile whose home holds no sign-in gets as far as the account's
// validation: the tool's own refusal is the message, and nothing is
// certified or run in a throwaway folder.
TEST_F(TestarCodeDeVerdade, QwenSemEntrarParaNaValidacao) {
  if (!QFileInfo(QDir(aoLadoDoTeste(VEXORA_CLIS)).filePath(QStringLiteral("node_modules/.bin/qwen"))).isExecutable())
    GTEST_SKIP() << "Qwen Code não está instalado em tools/clis/npm (scripts/setup)";
  ProviderProfile zai = presetById(QStringLiteral("conta-zai"))->toProfile(QStringLiteral("zai1"));
  zai.modelInfo = Json{{"auto", {{"context_window", 200000}}}};
  rodar(estado->saveProvider(zai));
  ProviderPageState p;
  p.iniciarComPerfil(QStringLiteral("zai1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.estadoDaConta().has_value(); }, 30000));
  rodar(p._test());
  EXPECT_FALSE(p.mensagemDeSucesso());
  EXPECT_TRUE(p.mensagem().contains(QStringLiteral("No auth type is selected"))) << p.mensagem().toStdString();
  ASSERT_EQ(estado->providers.size(), 1);
  EXPECT_FALSE(estado->providers.first().modelInfo["auto"].contains("certificacao_code"));
  EXPECT_TRUE(servidor.pedidos().isEmpty());
  EXPECT_TRUE(QDir(Pastas::atuais().temporaria).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}
