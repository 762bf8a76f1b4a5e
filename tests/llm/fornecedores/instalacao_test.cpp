// Versions, plans, manual steps, output lines and the installation's
// estimates as tables; the registry query against the npm registry
// stand-in; updates through the real npm into the test's own prefix; and
// installs from an installer script served on loopback.
#include "ferramentas.h"
#include "llm/llm_exception.h"
#include "support/rodar.h"
#include "tools/npm/registro_npm_falso.h"

#include <QCoroSignal>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <csignal>

namespace {

class Instalacao : public ComFerramentas {
protected:
  void SetUp() override {
    ComFerramentas::SetUp();
    anteriores = RuntimeOficial::enderecos();
  }
  void TearDown() override {
    RuntimeOficial::enderecos() = anteriores;
    ComFerramentas::TearDown();
  }
  EnderecosOficiais anteriores;
};

// A loopback server answering every request with one script.
class ServidorDeScript : public QObject {
public:
  explicit ServidorDeScript(QByteArray script) : _script(std::move(script)) {
    connect(&_s, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *c = _s.nextPendingConnection()) {
        connect(c, &QTcpSocket::disconnected, c, &QObject::deleteLater);
        connect(c, &QTcpSocket::readyRead, c, [this, c] {
          if (!c->readAll().contains("\r\n\r\n")) return;
          c->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                   QByteArray::number(_script.size()) + "\r\n\r\n" + _script);
          c->disconnectFromHost();
        });
      }
    });
    _s.listen(QHostAddress::LocalHost, 0);
  }
  QString url() const { return QStringLiteral("http://127.0.0.1:%1/install.sh").arg(_s.serverPort()); }

private:
  QTcpServer _s;
  QByteArray _script;
};

int rodarSh(const QString &texto) {
  QProcess p;
  p.start(QStringLiteral("sh"), {QStringLiteral("-c"), texto});
  p.waitForFinished(30000);
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool vivo(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

} // namespace

TEST(VersoesOficiais, NumeroEComparacao) {
  struct {
    const char *texto, *numero;
  } numeros[] = {{"codex-cli 0.46.0", "0.46.0"}, {"v2.1.3-beta Claude Code", "2.1.3"}, {"1.2", ""}, {"", ""}, {"١.٢.٣", ""}};
  for (const auto &c : numeros)
    EXPECT_EQ(RuntimeOficial::versaoNumerica(QString::fromUtf8(c.texto)), QString::fromUtf8(c.numero)) << c.texto;
  struct {
    const char *a, *b;
    int r;
  } comparacoes[] = {{"2.0.10", "2.0.9", 1}, {"1.2", "1.3.0", 0}, {"1.3.0", "1.3.0", 0}, {"0.45.0", "0.46.0", -1},
                     {"99999999999999999999.0.0", "1.0.0", -1}};
  for (const auto &c : comparacoes)
    EXPECT_EQ(RuntimeOficial::compararVersoes(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.r) << c.a << " " << c.b;
}

TEST_F(Instalacao, OrigemDoCliente) {
  using O = OrigemDoCliente;
  struct {
    const char *caminho;
    O origem;
  } casos[] = {{"C:\\Users\\ana\\AppData\\Roaming\\npm\\claude.cmd", O::npm},
               {"C:\\Users\\ana\\AppData\\Local\\Microsoft\\WinGet\\Links\\copilot.exe", O::winget},
               {"C:\\Users\\ana\\.local\\bin\\claude.exe", O::instaladorOficial},
               {"C:\\Program Files\\Vexora\\data\\runtime\\codex\\codex.exe", O::embutidoNoVexora},
               {"/home/ana/.npm-global/bin/codex", O::npm}};
  for (const auto &c : casos) EXPECT_EQ(RuntimeOficial::origemDoCliente(QString::fromUtf8(c.caminho)), c.origem) << c.caminho;
  // An npm global command is a link into lib/node_modules.
  const QString alvo = QDir(raiz.path()).filePath(QStringLiteral("prefixo/lib/node_modules/@openai/codex/bin/codex.js"));
  QDir().mkpath(QFileInfo(alvo).path());
  QFile(alvo).open(QIODevice::WriteOnly);
  const QString link = QDir(raiz.path()).filePath(QStringLiteral("prefixo/codex"));
  ASSERT_TRUE(QFile::link(alvo, link));
  EXPECT_EQ(RuntimeOficial::origemDoCliente(link), O::npm);
  EXPECT_EQ(RuntimeOficial::origemDoCliente(QDir(bin()).filePath(QStringLiteral("claude"))), O::instaladorOficial);
}

TEST_F(Instalacao, PlanosDoWindowsComoTexto) {
  const QString w = QStringLiteral("windows");
  const QStringList ps{QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"), QStringLiteral("-Command")};
  const auto codex = RuntimeOficial::planoDeInstalacao(QStringLiteral("codex"), w);
  EXPECT_EQ(codex.programa, QStringLiteral("powershell.exe"));
  EXPECT_EQ(codex.argumentos, ps + QStringList{QStringLiteral("irm ") + RuntimeOficial::enderecos().codexPs1 + QStringLiteral(" | iex")});
  EXPECT_TRUE(RuntimeOficial::enderecos().codexPs1.endsWith(QStringLiteral("/codex/install.ps1")));
  EXPECT_EQ(codex.pagina, RuntimeOficial::paginaDeInstalacao(QStringLiteral("codex")));
  EXPECT_EQ(RuntimeOficial::planoDeInstalacao(QStringLiteral("gemini"), w).argumentos.last(),
            QStringLiteral("$npm = Get-Command npm.cmd -ErrorAction SilentlyContinue; if (-not $npm) { winget install --id "
                           "OpenJS.NodeJS.LTS --exact --accept-source-agreements --accept-package-agreements --silent; $env:Path += "
                           "';C:\\Program Files\\nodejs'; $npm = Get-Command npm.cmd -ErrorAction SilentlyContinue }; if (-not $npm) { "
                           "throw 'Node.js 20+ nao foi encontrado.' }; & $npm.Source install -g @google/gemini-cli"));
  const auto copilot = RuntimeOficial::planoDeInstalacao(QStringLiteral("copilot"), w);
  EXPECT_EQ(copilot.programa, QStringLiteral("winget.exe"));
  EXPECT_EQ(copilot.argumentos.join(u' '),
            QStringLiteral("install --id GitHub.Copilot --exact --accept-source-agreements --accept-package-agreements --silent"));
  EXPECT_TRUE(RuntimeOficial::planoDeInstalacao(QStringLiteral("qwen-zai"), w).argumentos.last().contains(
      QStringLiteral("/installation/install-qwen-standalone.ps1 | iex")));
  for (const auto &[id, frase] : {std::pair{"muse", "O cliente oficial Muse Code ainda não oferece versão para Windows."},
                                  std::pair{"outro", "Runtime oficial desconhecido: outro"}}) {
    try {
      RuntimeOficial::planoDeInstalacao(QString::fromLatin1(id), w);
      ADD_FAILURE() << id;
    } catch (const LlmException &e) {
      EXPECT_EQ(e.mensagem, QString::fromUtf8(frase));
    }
  }

  // Updates and their manual steps, from the tool's origin.
  const QString npmCmd = QStringLiteral("C:\\Users\\ana\\AppData\\Roaming\\npm\\claude.cmd");
  const QString codexOficial = QStringLiteral("C:\\Users\\ana\\.codex\\bin\\codex.exe");
  const QString wingetCopilot = QStringLiteral("C:\\Users\\ana\\AppData\\Local\\Microsoft\\WinGet\\Links\\copilot.exe");
  struct {
    const char *id;
    QString exe;
    const char *passo;
  } passos[] = {
      {"claude", npmCmd, "claude update"},
      {"codex", codexOficial, nullptr},  // the install command again
      {"codex", QStringLiteral("C:\\Users\\ana\\AppData\\Roaming\\npm\\codex.cmd"), "npm install -g @openai/codex@latest"},
      {"copilot", wingetCopilot, "winget upgrade --id GitHub.Copilot --exact --accept-source-agreements --accept-package-agreements --silent"},
      {"gemini", QStringLiteral("C:\\x\\gemini.exe"), "npm install -g @google/gemini-cli@latest"},
      {"muse", QStringLiteral("C:\\x\\muse.exe"), "https://github.com/muse-code/muse-code-sdk"},
  };
  for (const auto &c : passos) {
    const QString esperado = c.passo ? QString::fromUtf8(c.passo) : codex.argumentos.last();
    EXPECT_EQ(RuntimeOficial::passoManualDeAtualizacao(QString::fromLatin1(c.id), c.exe, w), esperado) << c.id;
  }
  // Nobody asking: npm, WinGet or the tool's own command, never the
  // vendor's script again.
  for (const auto &[c, sozinho] : {std::pair{passos[0], true}, std::pair{passos[1], false}, std::pair{passos[2], true},
                                  std::pair{passos[3], true}, std::pair{passos[4], true}, std::pair{passos[5], false}})
    EXPECT_EQ(RuntimeOficial::atualizaSemAssistencia(QString::fromLatin1(c.id), c.exe, w), sozinho) << c.id << " " << c.exe.toStdString();
  EXPECT_FALSE(RuntimeOficial::atualizaSemAssistencia(QStringLiteral("codex"), QStringLiteral("/home/ana/.local/bin/codex"), QStringLiteral("linux")));
  EXPECT_FALSE(RuntimeOficial::atualizaSemAssistencia(QStringLiteral("qwen"), QStringLiteral("/home/ana/.local/bin/qwen"), QStringLiteral("linux")));
  EXPECT_TRUE(RuntimeOficial::atualizaSemAssistencia(QStringLiteral("claude"), QStringLiteral("/home/ana/.local/bin/claude"), QStringLiteral("linux")));
  const auto npm = RuntimeOficial::planoDeAtualizacao(QStringLiteral("gemini"), QStringLiteral("C:\\x\\gemini.exe"), w);
  EXPECT_EQ(npm.programa, QStringLiteral("cmd.exe"));
  EXPECT_EQ(npm.argumentos.join(u' '), QStringLiteral("/d /c npm install -g @google/gemini-cli@latest"));
  try {
    RuntimeOficial::planoDeAtualizacao(QStringLiteral("muse"), QStringLiteral("/x"), w);
    ADD_FAILURE();
  } catch (const LlmException &e) {
    EXPECT_EQ(e.mensagem, QStringLiteral("Cliente sem atualização automática: muse"));
  }
}

// Here the plans download the script to a private file and run it only when
// the download succeeded: a failed download is a failed install.
TEST_F(Instalacao, PlanosDestaMaquinaFalhamComODownload) {
  RuntimeOficial::enderecos().claudeSh = QStringLiteral("http://127.0.0.1:1/install.sh");
  const auto claude = RuntimeOficial::planoDeInstalacao(QStringLiteral("claude"));
  EXPECT_EQ(claude.programa, QStringLiteral("sh"));
  ASSERT_EQ(claude.argumentos.size(), 2);
  EXPECT_EQ(claude.argumentos[0], QStringLiteral("-c"));
  EXPECT_EQ(claude.argumentos[1], QStringLiteral("t=$(mktemp) && curl -fsSL 'http://127.0.0.1:1/install.sh' -o \"$t\" && bash \"$t\"; "
                                                  "s=$?; rm -f \"$t\"; exit $s"));
  EXPECT_NE(rodarSh(claude.argumentos[1]), 0);
  // The old pipe would have said 0.
  EXPECT_EQ(rodarSh(QStringLiteral("curl -fsSL http://127.0.0.1:1/install.sh | sh")), 0);
  ServidorDeScript s("echo ok; exit 3\n");
  RuntimeOficial::enderecos().codexSh = s.url() + QStringLiteral("?a='b'");
  const QString texto = RuntimeOficial::planoDeInstalacao(QStringLiteral("codex")).argumentos[1];
  std::optional<int> codigo;
  QProcess p;
  p.start(QStringLiteral("sh"), {QStringLiteral("-c"), texto});
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000));
  EXPECT_EQ(p.exitCode(), 3);
  EXPECT_EQ(RuntimeOficial::planoDeInstalacao(QStringLiteral("gemini")).argumentos[1],
            QStringLiteral("command -v npm >/dev/null 2>&1 || { echo 'Node.js 20+ e npm sao necessarios' >&2; exit 127; }; "
                           "npm install -g @google/gemini-cli"));
  const auto npm = RuntimeOficial::planoDeAtualizacao(QStringLiteral("gemini"), QStringLiteral("/x/gemini"));
  EXPECT_EQ(npm.argumentos, (QStringList{QStringLiteral("-lc"), QStringLiteral("npm install -g @google/gemini-cli@latest")}));
}

TEST(VersoesOficiais, LinhaSeguraEEstimativas) {
  const QString home = QStringLiteral("/home/ana");
  EXPECT_EQ(RuntimeOficial::_linhaSeguraDaInstalacao(QStringLiteral("  a\r\n\r\nb\nc  "), home), QStringLiteral("a b c"));
  EXPECT_EQ(RuntimeOficial::_linhaSeguraDaInstalacao(QStringLiteral("de /home/ana/x para /home/ana/y"), home),
            QStringLiteral("de [pasta pessoal]/x para [pasta pessoal]/y"));
  const QString longa = RuntimeOficial::_linhaSeguraDaInstalacao(QString(300, QLatin1Char('z')), home);
  EXPECT_EQ(longa, QString(240, QLatin1Char('z')) + QStringLiteral("…"));
  EXPECT_FALSE(RuntimeOficial::_linhaSeguraDaInstalacao(QStringLiteral("token sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123456789"), home)
                   .contains(QStringLiteral("abcdefghijklmnop")));
  EXPECT_TRUE(RuntimeOficial::_linhaSeguraDaInstalacao(QStringLiteral("\n\n"), home).isEmpty());

  EXPECT_NEAR(progressoVisualDaInstalacao(45000, std::nullopt, QStringLiteral("codex")), 0.50, 1e-9);
  EXPECT_NEAR(progressoVisualDaInstalacao(0, std::nullopt, QStringLiteral("codex")), 0.12, 1e-9);
  EXPECT_NEAR(progressoVisualDaInstalacao(200000, std::nullopt, QStringLiteral("codex")), 0.88, 1e-9);
  EXPECT_NEAR(progressoVisualDaInstalacao(1000, 1.7, QStringLiteral("codex")), 1.0, 1e-9);
  EXPECT_EQ(tempoRestanteVisualDaInstalacao(45000, QStringLiteral("codex")), 45000);
  EXPECT_EQ(tempoRestanteVisualDaInstalacao(90001, QStringLiteral("codex")), std::nullopt);
  EXPECT_EQ(duracaoEsperadaDaInstalacaoMs(QStringLiteral("gemini")), 180000);
  EXPECT_EQ(duracaoEsperadaDaInstalacaoMs(QStringLiteral("qwen")), 120000);
  EXPECT_EQ(_tempo(45000), QStringLiteral("00:45"));
  EXPECT_EQ(_tempo(754999), QStringLiteral("12:34"));
}

TEST_F(Instalacao, UltimaVersaoPublicadaNoRegistro) {
  RegistroNpmFalso registro;
  ASSERT_NE(registro.ouvir(), 0);
  RuntimeOficial::enderecos().registroNpm = registro.baseUrl() + QStringLiteral("/");
  registro.publicar(QStringLiteral("@openai/codex"), QStringLiteral("0.45.0"), "a");
  registro.publicar(QStringLiteral("@openai/codex"), QStringLiteral("0.46.0"), "b");
  registro.publicar(QStringLiteral("@qwen-code/qwen-code"), QStringLiteral("0.1.2"), "c");
  EXPECT_EQ(rodar(RuntimeOficial::ultimaVersaoPublicada(QStringLiteral("codex"))), QStringLiteral("0.46.0"));
  EXPECT_EQ(registro.caminhos.last(), QByteArray("/@openai%2Fcodex/latest"));
  EXPECT_EQ(rodar(RuntimeOficial::ultimaVersaoPublicada(QStringLiteral("qwen-zai"))), QStringLiteral("0.1.2"));
  EXPECT_EQ(registro.caminhos.last(), QByteArray("/@qwen-code%2Fqwen-code/latest"));
  EXPECT_TRUE(rodar(RuntimeOficial::ultimaVersaoPublicada(QStringLiteral("muse"))).isEmpty());
  EXPECT_TRUE(rodar(RuntimeOficial::ultimaVersaoPublicada(QStringLiteral("gemini"))).isEmpty());  // 404

  auto http = [](int status, const QByteArray &corpo) -> QByteArray {
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo;
  };
  const QByteArray caminho = "/@openai%2Fcodex/latest";
  for (const QByteArray &cru : {http(500, R"({"version":"9.9.9"})"), http(200, "nao json"), http(200, R"({"version":5})"),
                                http(200, R"({"version":"1.2"})"), http(200, "[\"0.1.0\"]"),
                                http(200, "{\"version\":\"1.0.0\",\"x\":\"" + QByteArray(5 * 1024 * 1024, 'x') + "\"}")}) {
    registro.respostasCruas[caminho] = cru;
    EXPECT_TRUE(rodar(RuntimeOficial::ultimaVersaoPublicada(QStringLiteral("codex"))).isEmpty()) << cru.left(40).toStdString();
  }
  registro.respostasCruas.clear();

  // Installed 1.0.0 (the stand-in's answer) against the published one.
  registro.publicar(QStringLiteral("@anthropic-ai/claude-code"), QStringLiteral("1.0.1"), "d");
  const ConferenciaDeVersao c = rodar(RuntimeOficial::conferirVersao(QStringLiteral("claude")));
  EXPECT_EQ(c.instalada, QStringLiteral("1.0.0"));
  EXPECT_EQ(c.ultima, QStringLiteral("1.0.1"));
  EXPECT_TRUE(c.atualizacaoDisponivel);
  RuntimeOficial::enderecos().registroNpm = QStringLiteral("http://127.0.0.1:1");
  const ConferenciaDeVersao semRede = rodar(RuntimeOficial::conferirVersao(QStringLiteral("claude")));
  EXPECT_EQ(semRede.instalada, QStringLiteral("1.0.0"));
  EXPECT_FALSE(semRede.atualizacaoDisponivel);
}

TEST_F(Instalacao, VersaoInstaladaDeSaidasRuins) {
  struct {
    Json roteiro;
    const char *versao;
  } casos[] = {{Json{{"--version", {{"saida", "v2.1.3-beta (Claude Code)\n"}}}}, "v2.1.3-beta (Claude Code)"},
               {Json{{"--version", {{"saida", ""}}}}, ""},
               {Json{{"--version", {{"saida", "1.0.0\n"}, {"codigo", 2}}}}, ""}};
  for (const auto &c : casos) {
    roteiro({{"claude", c.roteiro}});
    EXPECT_EQ(rodar(RuntimeOficial::versaoInstalada(QStringLiteral("claude"))), QString::fromUtf8(c.versao));
  }
  roteiro({{"claude", {{"--version", {{"saida", std::string(10 * 1024 * 1024, 'v')}}}}}});
  const QString enorme = rodar(RuntimeOficial::versaoInstalada(QStringLiteral("claude")));
  EXPECT_LE(enorme.size(), 501);
  EXPECT_TRUE(rodar(RuntimeOficial::versaoInstalada(QStringLiteral("muse"))).isEmpty());
}

TEST_F(Instalacao, UmaAtualizacaoPorVez) {
  // The update of Claude Code is the tool's own "update", which here waits.
  roteiro({{"claude", {{"nunca_termina", true}}}});
  RuntimeOficial::limiteDaAtualizacao() = std::chrono::milliseconds(1500);
  auto primeira = RuntimeOficial::atualizar(QStringLiteral("claude"));
  const ResultadoAtualizacaoRuntime segunda = rodar(RuntimeOficial::atualizar(QStringLiteral("gemini")));
  EXPECT_FALSE(segunda.ok);
  EXPECT_EQ(segunda.mensagem, QStringLiteral("Já existe uma atualização em andamento."));
  const ResultadoAtualizacaoRuntime r = rodar(std::move(primeira));
  RuntimeOficial::limiteDaAtualizacao() = std::chrono::milliseconds(600000);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.mensagem, QStringLiteral("O atualizador oficial terminou (código -1), mas a versão não mudou."));
  EXPECT_EQ(r.passoManual, QStringLiteral("claude update"));
  const ResultadoAtualizacaoRuntime muse = rodar(RuntimeOficial::atualizar(QStringLiteral("muse")));
  EXPECT_EQ(muse.mensagem, QStringLiteral("Cliente oficial não encontrado neste computador."));
}

// The vendor's script, served on loopback, writes the tool's command into
// the search path; one that fails to download shows curl's own line; one
// cancelled midway leaves no process of its tree.
TEST_F(Instalacao, InstaladorDoFabricante) {
  const QString destino = QDir(bin()).filePath(QStringLiteral("muse-nao"));
  ASSERT_TRUE(QFile::remove(QDir(bin()).filePath(QStringLiteral("claude"))));
  const QByteArray script = "echo \"instalando em " + home().toUtf8() + "/.local/bin\"\n"
                            "printf '#!/bin/sh\\necho 2.1.0\\n' > '" + bin().toUtf8() + "/claude'\n"
                            "chmod +x '" + bin().toUtf8() + "/claude'\n"
                            "echo pronto\n";
  ServidorDeScript servidor(script);
  RuntimeOficial::enderecos().claudeSh = servidor.url();
  std::vector<ProgressoInstalacaoRuntime> relatos;
  const std::function<void(ProgressoInstalacaoRuntime)> relatar = [&](ProgressoInstalacaoRuntime p) { relatos.push_back(p); };
  const ResultadoInstalacaoRuntime r = rodar(RuntimeOficial::instalar(QStringLiteral("claude"), relatar));
  EXPECT_TRUE(r.pronto) << r.mensagem.toStdString();
  EXPECT_EQ(r.mensagem, QStringLiteral("Cliente oficial instalado com sucesso."));
  ASSERT_GE(relatos.size(), 5u);
  EXPECT_EQ(relatos.front().etapa, QStringLiteral("Preparando instalação"));
  EXPECT_EQ(relatos.front().fracao, 0.08);
  bool pastaEscondida = false;
  for (const auto &p : relatos) pastaEscondida |= p.detalhe == u"instalando em [pasta pessoal]/.local/bin";
  EXPECT_TRUE(pastaEscondida);
  EXPECT_EQ(relatos.back().etapa, QStringLiteral("Instalação concluída"));
  EXPECT_EQ(relatos.back().fracao, 1.0);
  // Installed now: nothing runs.
  EXPECT_EQ(rodar(RuntimeOficial::instalar(QStringLiteral("claude"))).mensagem, QStringLiteral("Cliente oficial claude já está instalado."));
  EXPECT_EQ(rodar(RuntimeOficial::instalar(QStringLiteral("muse"))).mensagem,
            QStringLiteral("Este cliente oficial não está disponível neste aparelho."));

  // A download that fails: curl's line, not "finished but not found".
  ASSERT_TRUE(QFile::remove(QDir(bin()).filePath(QStringLiteral("claude"))));
  RuntimeOficial::enderecos().claudeSh = QStringLiteral("http://127.0.0.1:1/install.sh");
  const ResultadoInstalacaoRuntime falhou = rodar(RuntimeOficial::instalar(QStringLiteral("claude")));
  EXPECT_FALSE(falhou.pronto);
  EXPECT_TRUE(falhou.mensagem.startsWith(QStringLiteral("curl: (7)"))) << falhou.mensagem.toStdString();

  // Cancelled midway: the script and its child end; a second install waits for none.
  const QString pids = QDir(raiz.path()).filePath(QStringLiteral("pids"));
  ServidorDeScript lento("sleep 300 & echo $! > '" + pids.toUtf8() + "'; echo $$ >> '" + pids.toUtf8() + "'; echo esperando; wait\n");
  RuntimeOficial::enderecos().claudeSh = lento.url();
  bool esperando = false;
  const std::function<void(ProgressoInstalacaoRuntime)> ver = [&](ProgressoInstalacaoRuntime p) { esperando |= p.detalhe == u"esperando"; };
  auto tarefa = RuntimeOficial::instalar(QStringLiteral("claude"), ver);
  ASSERT_TRUE(QTest::qWaitFor([&] { return esperando; }, 20000));
  EXPECT_TRUE(RuntimeOficial::instalando());
  EXPECT_EQ(rodar(RuntimeOficial::instalar(QStringLiteral("gemini"))).mensagem, QStringLiteral("Já existe uma instalação em andamento."));
  RuntimeOficial::cancelarInstalacao();
  EXPECT_EQ(rodar(std::move(tarefa)).mensagem, QStringLiteral("Instalação cancelada."));
  EXPECT_FALSE(RuntimeOficial::instalando());
  QFile f(pids);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  for (const QByteArray &l : f.readAll().split('\n'))
    if (!l.trimmed().isEmpty()) EXPECT_TRUE(QTest::qWaitFor([&] { return !vivo(l.trimmed().toLongLong()); }, 5000)) << l.toStdString();
  (void)destino;
}

// The install-script addresses a run may be pointed at: https, or http on
// this computer's loopback; anything else is refused and the vendor's stays.
TEST(VersoesOficiais, InstaladoresDoAmbiente) {
  const EnderecosOficiais antes = RuntimeOficial::enderecos();
  QProcessEnvironment env;
  env.insert(QStringLiteral("VEXORA_INSTALADOR_CLAUDE"), QStringLiteral(" http://127.0.0.1:8123/install.sh "));
  env.insert(QStringLiteral("VEXORA_INSTALADOR_CODEX"), QStringLiteral("https://espelho.exemplo/codex.sh"));
  env.insert(QStringLiteral("VEXORA_INSTALADOR_COPILOT"), QStringLiteral("http://exemplo.com/copilot.sh"));
  env.insert(QStringLiteral("VEXORA_INSTALADOR_QWEN"), QStringLiteral("file:///etc/passwd"));
  env.insert(QStringLiteral("VEXORA_INSTALADOR_MUSE"), QStringLiteral("javascript:alert(1)"));
  const QStringList recusados = RuntimeOficial::definirInstaladoresDoAmbiente(env);
  const EnderecosOficiais &e = RuntimeOficial::enderecos();
  EXPECT_EQ(e.claudeSh, QStringLiteral("http://127.0.0.1:8123/install.sh"));
  EXPECT_EQ(e.codexSh, QStringLiteral("https://espelho.exemplo/codex.sh"));
  EXPECT_EQ(e.copilotSh, antes.copilotSh);
  EXPECT_EQ(e.qwenSh, antes.qwenSh);
  EXPECT_EQ(e.museSh, antes.museSh);
  EXPECT_EQ(recusados.size(), 3) << recusados.join(u'|').toStdString();
  EXPECT_TRUE(RuntimeOficial::planoDeInstalacao(QStringLiteral("claude"), QStringLiteral("linux"))
                  .argumentos.last()
                  .contains(QStringLiteral("'http://127.0.0.1:8123/install.sh'")));
  RuntimeOficial::enderecos() = antes;
}

// Gemini CLI through the real npm, its registry the stand-in and its prefix
// the test's folder: installed from nothing, then updated.
TEST_F(Instalacao, GeminiPeloNpmDeVerdade) {
  if (QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty()) GTEST_SKIP() << "npm ausente";
  RegistroNpmFalso registro;
  ASSERT_NE(registro.ouvir(), 0);
  auto pacote = [&](const char *versao) {
    const QString pasta = QDir(raiz.path()).filePath(QStringLiteral("pacote-%1/package").arg(QString::fromLatin1(versao)));
    QDir().mkpath(pasta);
    QFile pj(QDir(pasta).filePath(QStringLiteral("package.json")));
    pj.open(QIODevice::WriteOnly);
    pj.write("{\"name\":\"@google/gemini-cli\",\"version\":\"" + QByteArray(versao) + "\",\"bin\":{\"gemini\":\"cli.js\"}}");
    pj.close();
    QFile cli(QDir(pasta).filePath(QStringLiteral("cli.js")));
    cli.open(QIODevice::WriteOnly);
    cli.write("#!/usr/bin/env node\nconsole.log('" + QByteArray(versao) + "')\n");
    cli.close();
    const QString tgz = pasta + QStringLiteral(".tgz");
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("-czf"), tgz, QStringLiteral("-C"), QFileInfo(pasta).path(), QStringLiteral("package")});
    tar.waitForFinished();
    QFile t(tgz);
    t.open(QIODevice::ReadOnly);
    registro.publicar(QStringLiteral("@google/gemini-cli"), QString::fromLatin1(versao), t.readAll(),
                      {{QStringLiteral("gemini"), QStringLiteral("cli.js")}});
  };
  pacote("1.0.0");
  ASSERT_TRUE(QFile::remove(QDir(bin()).filePath(QStringLiteral("gemini"))));
  const QString prefixo = QDir(raiz.path()).filePath(QStringLiteral("npm-global"));
  QProcessEnvironment env = RuntimeOficial::ambienteDoProcesso();
  env.insert(QStringLiteral("npm_config_registry"), registro.baseUrl() + QStringLiteral("/"));
  env.insert(QStringLiteral("npm_config_prefix"), prefixo);
  env.insert(QStringLiteral("npm_config_cache"), QDir(raiz.path()).filePath(QStringLiteral("npm-cache")));
  env.insert(QStringLiteral("npm_config_update_notifier"), QStringLiteral("false"));
  env.insert(QStringLiteral("npm_config_audit"), QStringLiteral("false"));
  env.insert(QStringLiteral("npm_config_fund"), QStringLiteral("false"));
  env.insert(QStringLiteral("PATH"), prefixo + QStringLiteral("/bin:") + env.value(QStringLiteral("PATH")));
  RuntimeOficial::definirAmbienteDoProcesso(env);
  RuntimeOficial::enderecos().registroNpm = registro.baseUrl();

  const ResultadoInstalacaoRuntime r = rodar(RuntimeOficial::instalar(QStringLiteral("gemini")));
  EXPECT_TRUE(r.pronto) << r.mensagem.toStdString();
  EXPECT_TRUE(QFileInfo::exists(prefixo + QStringLiteral("/bin/gemini")));
  EXPECT_EQ(rodar(RuntimeOficial::versaoInstalada(QStringLiteral("gemini"))), QStringLiteral("1.0.0"));
  EXPECT_EQ(RuntimeOficial::origemDoCliente(prefixo + QStringLiteral("/bin/gemini")), OrigemDoCliente::npm);

  pacote("1.1.0");
  EXPECT_TRUE(rodar(RuntimeOficial::conferirVersao(QStringLiteral("gemini"))).atualizacaoDisponivel);
  QStringList linhas;
  const std::function<void(QString)> aoLer = [&](QString l) { linhas << l; };
  const ResultadoAtualizacaoRuntime a = rodar(RuntimeOficial::atualizar(QStringLiteral("gemini"), aoLer));
  EXPECT_TRUE(a.ok) << a.mensagem.toStdString() << " " << linhas.join(u'|').toStdString();
  EXPECT_EQ(a.mensagem, QStringLiteral("Atualizado de 1.0.0 para 1.1.0."));
  const ResultadoAtualizacaoRuntime deNovo = rodar(RuntimeOficial::atualizar(QStringLiteral("gemini")));
  EXPECT_TRUE(deNovo.ok);
  EXPECT_EQ(deNovo.mensagem, QStringLiteral("Já está na versão mais nova (1.1.0)."));
}

// The console window's command: cmd.exe sees only base64; decoded, it is the
// PowerShell command with every quote PowerShell ends a string at doubled.
TEST(LoginOficial, JanelaDoWindowsEInvocacoes) {
  QProcessEnvironment env;
  env.insert(QStringLiteral("QWEN_HOME"), QStringLiteral("C:\\Users\\Ana & Rui\\%APPDATA%\\home"));
  env.insert(QStringLiteral("OUTRA"), QStringLiteral("x"));
  const QString programa = QStringLiteral("C:\\Ana’s 'tools'\\qwen.cmd");
  const QStringList args = RuntimeOficial::argumentosParaTerminalWindows(programa, {QStringLiteral("a|b")}, env);
  ASSERT_EQ(args.size(), 9);
  EXPECT_EQ(args.mid(0, 8), (QStringList{QStringLiteral("/d"), QStringLiteral("/c"), QStringLiteral("start"), QString(),
                                         QStringLiteral("powershell.exe"), QStringLiteral("-NoExit"), QStringLiteral("-NoProfile"),
                                         QStringLiteral("-EncodedCommand")}));
  static const QRegularExpression base64(QStringLiteral("^[A-Za-z0-9+/=]+$"));
  EXPECT_TRUE(base64.match(args[8]).hasMatch());
  const QByteArray bytes = QByteArray::fromBase64(args[8].toLatin1());
  const QString decodificado = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
  EXPECT_EQ(decodificado, QStringLiteral("$env:QWEN_HOME='C:\\Users\\Ana & Rui\\%APPDATA%\\home'; & 'C:\\Ana’’s ''tools''\\qwen.cmd' 'a|b'"));
  EXPECT_EQ(decodificado, RuntimeOficial::comandoPowerShellDoTerminal(programa, {QStringLiteral("a|b")}, env));

  EXPECT_EQ(RuntimeOficial::invocacaoDeLogin(QStringLiteral("copilot")).first,
            (QStringList{QStringLiteral("login"), QStringLiteral("--web-flow")}));
  EXPECT_EQ(RuntimeOficial::invocacaoDeLogin(QStringLiteral("qwen-zai")).second, QStringLiteral("qwen"));
  EXPECT_EQ(RuntimeOficial::invocacaoDeLogout(QStringLiteral("claude")), (QStringList{QStringLiteral("auth"), QStringLiteral("logout")}));
  for (const char *sem : {"copilot", "gemini", "qwen"}) EXPECT_THROW(RuntimeOficial::invocacaoDeLogout(QString::fromLatin1(sem)), LlmException);
  EXPECT_THROW(RuntimeOficial::invocacaoDeLogin(QStringLiteral("codex")), LlmException);
}

// Qwen's sign-out deletes only that profile's two folders; Claude Code's
// runs its own logout; an account already connected starts nothing.
TEST_F(Instalacao, DesconectarELoginJaConectado) {
  rodar(RuntimeOficial::_prepararAmbiente(QStringLiteral("qwen")));
  rodar(RuntimeOficial::_prepararAmbiente(QStringLiteral("qwen-zai")));
  const ResultadoLogoutRuntime q = rodar(RuntimeOficial::desconectar(QStringLiteral("qwen")));
  EXPECT_TRUE(q.desconectado);
  EXPECT_EQ(q.mensagem, QStringLiteral("Conta desconectada deste perfil do Qwen Code no Vexora."));
  EXPECT_FALSE(QFileInfo::exists(suporte(QStringLiteral("runtimes/qwen/home"))));
  EXPECT_TRUE(QFileInfo::exists(suporte(QStringLiteral("runtimes/qwen-zai/home"))));
  EXPECT_TRUE(rodar(RuntimeOficial::desconectar(QStringLiteral("qwen"))).desconectado);

  const ResultadoLogoutRuntime c = rodar(RuntimeOficial::desconectar(QStringLiteral("claude")));
  EXPECT_TRUE(c.desconectado);
  EXPECT_EQ(c.mensagem, QStringLiteral("Conta desconectada do cliente oficial neste computador."));
  EXPECT_EQ(registros().back()["args"], Json::array({"auth", "logout"}));
  roteiro({{"claude", {{"erro", "falhou em " + home().toStdString() + "\n"}, {"codigo", 1}}}});
  try {
    rodar(RuntimeOficial::desconectar(QStringLiteral("claude")));
    ADD_FAILURE();
  } catch (const LlmException &e) {
    EXPECT_EQ(e.mensagem, QStringLiteral("falhou em [pasta pessoal]"));
  }
  roteiro(Json::object());
  const InicioLoginOficial ja = rodar(RuntimeOficial::iniciarLogin(QStringLiteral("claude")));
  EXPECT_TRUE(ja.jaConectado);
  EXPECT_EQ(ja.mensagem, QStringLiteral("Conta já conectada no cliente oficial. Conectado · chave de API"));
  EXPECT_FALSE(ja.endereco);
  EXPECT_THROW(rodar(RuntimeOficial::iniciarLogin(QStringLiteral("muse"))), LlmException);
}

// An installer that fails after 20 lines (or 100,000, as fast as it can):
// the failure is its last eight lines.
TEST_F(Instalacao, FalhaGuardaAsOitoUltimasLinhas) {
  ASSERT_TRUE(QFile::remove(QDir(bin()).filePath(QStringLiteral("claude"))));
  for (const int n : {20, 100000}) {
    ServidorDeScript s("i=0; while [ $i -lt " + QByteArray::number(n) + " ]; do i=$((i+1)); echo linha $i; done; exit 4\n");
    RuntimeOficial::enderecos().claudeSh = s.url();
    int relatos = 0;
    const std::function<void(ProgressoInstalacaoRuntime)> contar = [&](ProgressoInstalacaoRuntime) { ++relatos; };
    const ResultadoInstalacaoRuntime r = rodar(RuntimeOficial::instalar(QStringLiteral("claude"), contar));
    EXPECT_FALSE(r.pronto);
    QStringList esperado;
    for (int i = n - 7; i <= n; ++i) esperado << QStringLiteral("linha %1").arg(i);
    EXPECT_EQ(r.mensagem, esperado.join(u'\n')) << n;
    EXPECT_GE(relatos, 3);
  }
}
