// The coding certification through the real vendor tools of tools/clis/npm,
// against the compliant stand-in model: the tool writes and reads the marker
// files in a throwaway folder, and nothing of its process tree is left.
#include "llm/fornecedores/certificacao_modelo.h"
#include "llm/fornecedores/runtime_oficial_transport.h"
#include "support/historicos_reais.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/modelos/modelo_homologavel.h"

#include "data/base/pastas.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

class CertificacaoPeloCliente : public ComPastas {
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
    original = Pastas::atuais();
    Pastas p = original;
    p.temporaria = QDir(raiz.path()).filePath(QStringLiteral("tmp"));
    QDir().mkpath(p.temporaria);
    Pastas::definir(p);
  }
  void TearDown() override {
    if (!IsSkipped()) Pastas::definir(original);
    RuntimeOficial::definirAmbienteDoProcesso(std::nullopt);
    ComPastas::TearDown();
  }
  // Codex with a provider of its own on the stand-in and an API key signed in.
  void entrarNoCodex() {
    const QString codexHome = home(QStringLiteral(".codex"));
    QDir().mkpath(codexHome);
    QFile cfg(QDir(codexHome).filePath(QStringLiteral("config.toml")));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("model = \"modelo-teste\"\nmodel_provider = \"falso\"\n\n[model_providers.falso]\nname = \"Falso\"\n"
              "base_url = \"" + servidor.urlV1().toUtf8() + "\"\nwire_api = \"responses\"\nrequires_openai_auth = true\n");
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
  }
  ProviderProfile perfil(qint64 limite, const QString &runtime = QStringLiteral("claude"),
                         const QString &modelo = QStringLiteral("sonnet")) const {
    ProviderProfile p;
    p.id = runtime + QStringLiteral("-oficial");
    p.access = ProviderAccess::contaOficial;
    p.runtimeId = runtime;
    p.model = modelo;
    p.modelInfo = Json{{json::u8(modelo), {{"context_window", limite}}}};
    return p;
  }
  CertificacaoCode sondar(ProviderProfile &p, const QString &versao) {
    return rodar(CertificacaoDeModelo::sondarRuntimeOficialCompleta(p.model, p, runtimeOficialTransport(), versao));
  }
  // Gemini CLI with a key of its own on the stand-in; its model router asks
  // first, without streaming.
  void prepararGemini() {
    servidor.definirPadrao(QStringLiteral("gemini_inteira"),
                           modelos::Roteiro::json(200, HistoricosReais::pedacoGemini(
                                                           R"({"complexity_reasoning":"simples","complexity_score":1})")));
    QDir().mkpath(home(QStringLiteral(".gemini")));
    QFile s(home(QStringLiteral(".gemini/settings.json")));
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write(R"({"security":{"auth":{"selectedType":"gemini-api-key"}}})");
    s.close();
    QProcessEnvironment env = RuntimeOficial::ambienteDoProcesso();
    env.insert(QStringLiteral("GOOGLE_GEMINI_BASE_URL"), servidor.url());
    env.insert(QStringLiteral("GEMINI_API_KEY"), QStringLiteral("chave-teste"));
    env.insert(QStringLiteral("GEMINI_CLI_TRUST_WORKSPACE"), QStringLiteral("true"));
    RuntimeOficial::definirAmbienteDoProcesso(env);
    modelo.escrita = {"write_file", "file_path", "content"};
    modelo.leitura = {"read_file", "file_path", ""};
  }
  // Qwen Code signed in to the stand-in as an OpenAI-compatible provider,
  // in the profile's own home as its "/auth" leaves it; false when the
  // tool is not installed.
  bool prepararQwen(const QString &runtime = QStringLiteral("qwen")) {
    const QString bin = QDir(aoLadoDoTeste(VEXORA_CLIS)).filePath(QStringLiteral("node_modules/.bin/qwen"));
    if (!QFileInfo(bin).isExecutable()) return false;
    if (!HistoricosReais::entrarNoQwen(suporte(QStringLiteral("runtimes/") + runtime + QStringLiteral("/home")),
                                       servidor.urlV1()))
      return false;
    // Its file tools take absolute paths only.
    modelo.escrita = {"write_file", "file_path", "content", true};
    modelo.leitura = {"read_file", "file_path", "", true};
    return true;
  }
  // The processes whose environment holds this test's home.
  QList<qint64> processosDoTeste() const {
    QList<qint64> r;
    const QByteArray marca = "HOME=" + home().toUtf8();
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
      bool ok = false;
      const qint64 n = pid.toLongLong(&ok);
      if (!ok) continue;
      QFile env(QStringLiteral("/proc/%1/environ").arg(n));
      if (!env.open(QIODevice::ReadOnly) || !env.readAll().split('\0').contains(marca)) continue;
      QFile st(QStringLiteral("/proc/%1/stat").arg(n));
      const QByteArray l = st.open(QIODevice::ReadOnly) ? st.readAll() : QByteArray();
      const qsizetype fim = l.lastIndexOf(')');
      if (fim > 0 && l.mid(fim + 2, 1) != "Z") r << n;
    }
    return r;
  }
  QStringList pastasTemporarias() const {
    return QDir(Pastas::atuais().temporaria).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  modelos::ServidorDeModelos servidor;
  modelos::ModeloHomologavel modelo;
  Pastas original;
};

// Each installed tool of tools/clis/npm, signed in to the stand-in.
struct Cliente {
  const char *runtime, *modelo, *versao;
};

class CadaCliente : public CertificacaoPeloCliente, public testing::WithParamInterface<Cliente> {};

TEST_P(CadaCliente, CumpreAsSeisProvas) {
  const QString runtime = QString::fromLatin1(GetParam().runtime);
  const QString modeloDoPerfil = QString::fromLatin1(GetParam().modelo);
  const QString versao = QString::fromLatin1(GetParam().versao);
  if (runtime == u"codex") entrarNoCodex();
  if (runtime == u"gemini") prepararGemini();
  if (runtime == u"qwen" && !prepararQwen()) GTEST_SKIP() << "Qwen Code não está instalado em tools/clis/npm (scripts/setup)";
  ProviderProfile p = perfil(200000, runtime, modeloDoPerfil);
  const CertificacaoCode c = sondar(p, versao);
  for (const auto &[k, v] : c.provas) EXPECT_TRUE(v.aprovado) << nomeDe(k).toStdString() << ": " << v.detalhe.toStdString();
  EXPECT_EQ(c.estado, EstadoCertificacaoCode::aprovado) << c.motivo.toStdString();
  EXPECT_EQ(c.motivo, "Matriz Code do cliente oficial aprovada.");
  const Json &cc = p.modelInfo[json::u8(modeloDoPerfil)]["certificacao_code"];
  EXPECT_EQ(json::texto(cc["ambiente"]), QStringLiteral(R"({"contrato":1,"sistema":"windows","runtime":"%1","versao_runtime":"%2"})")
                                             .arg(runtime, versao)
                                             .toStdString());
  std::vector<std::string> ordem;
  for (auto it = cc["provas"].begin(); it != cc["provas"].end(); ++it) ordem.push_back(it.key());
  EXPECT_EQ(ordem, (std::vector<std::string>{"ferramentas", "streaming", "timeout", "contextoLongo", "retomada", "cancelamento"}));
  // The whole filler reached the model, through standard input: the first
  // request that carries it carries it to its last line.
  const QString filler = CertificacaoDeModelo::_contextoParaLimite(200000, QStringLiteral("x"));
  ASSERT_EQ(filler.size(), 175000);
  const QByteArray cabeca = filler.left(filler.indexOf(u'\n')).toUtf8();
  const auto primeiro = std::find_if(servidor.pedidos().begin(), servidor.pedidos().end(),
                                     [&](const auto &pedido) { return pedido.corpo.contains(cabeca); });
  ASSERT_NE(primeiro, servidor.pedidos().end());
  EXPECT_GT(primeiro->corpo.size(), 175000);
  EXPECT_TRUE(primeiro->corpo.contains("MARCADOR_FINAL=vexora-"));
  // Its folder is gone and nothing of the tool's tree runs on (npm's codex
  // launcher and its native binary, Gemini CLI's relaunched child).
  EXPECT_TRUE(pastasTemporarias().isEmpty()) << pastasTemporarias().join(u' ').toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return processosDoTeste().isEmpty(); }, 3000)) << processosDoTeste().size();
  // Another installed version turns the approval into a claim.
  EXPECT_EQ(CertificacaoDeModelo::avaliar(p, modeloDoPerfil,
                                          CertificacaoDeModelo::assinaturaAmbiente(modeloDoPerfil, p, versao + u".1"))
                .estado,
            EstadoCertificacaoCode::declarado);
  if (runtime == u"codex" && !c.completa())
    for (const auto &pedido : servidor.pedidos())
      if (pedido.rota == u"responses") {
        QStringList nomes;
        for (const Json &t : pedido.json().value("tools", Json::array()))
          nomes << QString::fromStdString(t.value("name", std::string()));
        ADD_FAILURE() << "tools: " << nomes.join(u',').toStdString();
        break;
      }
}

INSTANTIATE_TEST_SUITE_P(Clientes, CadaCliente,
                         testing::Values(Cliente{"claude", "sonnet", "2.1.328"}, Cliente{"codex", "modelo-teste", "0.169.0"},
                                         Cliente{"gemini", "pro", "0.61.0"}, Cliente{"qwen", "modelo-teste", "0.24.4"}),
                         [](const testing::TestParamInfo<Cliente> &i) { return std::string(i.param.runtime); });

// Gemini CLI and Qwen Code relaunch themselves as a child: after the
// cancellation proof and after the timeout proof nothing of the tree is left.
class ClienteQueSeRelanca : public CertificacaoPeloCliente, public testing::WithParamInterface<Cliente> {};

TEST_P(ClienteQueSeRelanca, CancelarEPrazoEncerramAArvore) {
  const QString runtime = QString::fromLatin1(GetParam().runtime);
  const QString modeloDoPerfil = QString::fromLatin1(GetParam().modelo);
  if (runtime == u"gemini") prepararGemini();
  if (runtime == u"qwen" && !prepararQwen()) GTEST_SKIP() << "Qwen Code não está instalado em tools/clis/npm (scripts/setup)";
  const ProviderProfile p = perfil(200000, runtime, modeloDoPerfil);
  const PerfilDoTransporte t = PerfilDoTransporte::deJson(p.toJson());
  const QString pasta = QDir(raiz.path()).filePath(QStringLiteral("pasta"));
  QDir().mkpath(pasta);
  ZadeOptions o = CertificacaoDeModelo::opcoesPadrao();
  o.modoCodigo = true;
  o.pasta = pasta;
  const ResultadoProvaCode cancelar = rodar(CertificacaoDeModelo::_provarCancelamento(
      QString(), modeloDoPerfil, t, runtimeOficialTransport(), o, QStringLiteral("Homologacao.")));
  EXPECT_TRUE(cancelar.aprovado) << cancelar.detalhe.toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return processosDoTeste().isEmpty(); }, 2000)) << processosDoTeste().size();
  const ResultadoProvaCode prazo = rodar(CertificacaoDeModelo::_provarTimeoutReal(
      QString(), modeloDoPerfil, t, runtimeOficialTransport(), o, QStringLiteral("Homologacao.")));
  EXPECT_TRUE(prazo.aprovado) << prazo.detalhe.toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return processosDoTeste().isEmpty(); }, 2000)) << processosDoTeste().size();
}

INSTANTIATE_TEST_SUITE_P(Clientes, ClienteQueSeRelanca,
                         testing::Values(Cliente{"gemini", "pro", "0.61.0"}, Cliente{"qwen", "modelo-teste", "0.24.4"}),
                         [](const testing::TestParamInfo<Cliente> &i) { return std::string(i.param.runtime); });

TEST_F(CertificacaoPeloCliente, MarcadorErradoEJanelaCurta) {
  // A tool that writes another value fails the tool and context proofs.
  modelo.falhas.perdeOMarcador = true;
  ProviderProfile p = perfil(200000);
  const CertificacaoCode c = sondar(p, QStringLiteral("2.1.328"));
  EXPECT_EQ(c.estado, EstadoCertificacaoCode::reprovado);
  ASSERT_TRUE(c.provas.achar(ProvaCode::ferramentas));
  EXPECT_FALSE(c.provas.achar(ProvaCode::ferramentas)->aprovado);
  EXPECT_EQ(c.provas.achar(ProvaCode::contextoLongo)->detalhe, "O marcador final se perdeu no contexto extenso.");
  EXPECT_TRUE(c.provas.achar(ProvaCode::streaming)->aprovado);
  EXPECT_TRUE(QTest::qWaitFor([&] { return processosDoTeste().isEmpty(); }, 3000));

  // A limit below the minimum runs no tool at all.
  servidor.limpar();
  ProviderProfile q = perfil(65535);
  const CertificacaoCode r = sondar(q, QStringLiteral("2.1.328"));
  EXPECT_EQ(r.estado, EstadoCertificacaoCode::reprovado);
  EXPECT_EQ(r.motivo, "O modelo não informou um limite de contexto certificável.");
  EXPECT_EQ(q.modelInfo["sonnet"]["certificacao_code"]["provas"].size(), 1u);
  EXPECT_TRUE(servidor.pedidos().isEmpty());
  EXPECT_TRUE(pastasTemporarias().isEmpty());
}

// The working folder goes without following a link left inside it.
TEST(CertificacaoPasta, RemoverNaoSegueElos) {
  QTemporaryDir fora;
  ASSERT_TRUE(fora.isValid());
  QFile alvo(QDir(fora.path()).filePath(QStringLiteral("guardado.txt")));
  ASSERT_TRUE(alvo.open(QIODevice::WriteOnly));
  alvo.write("fica");
  alvo.close();
  QString caminho;
  {
    QTemporaryDir d(QDir(fora.path()).filePath(QStringLiteral("vexora-homologacao-runtime-XXXXXX")));
    caminho = d.path();
    ASSERT_TRUE(QFile::link(fora.path(), QDir(d.path()).filePath(QStringLiteral("casa"))));
    ASSERT_TRUE(QFile::link(alvo.fileName(), QDir(d.path()).filePath(QStringLiteral("arquivo"))));
  }
  EXPECT_FALSE(QFileInfo::exists(caminho));
  EXPECT_TRUE(QFileInfo::exists(alvo.fileName()));
}

} // namespace
