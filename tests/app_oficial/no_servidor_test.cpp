// A vendor tool run on the server of an SSH project through a real
// connection: the prompt in a private file, the tool's answer, the file gone.
#include "app/fiacao_de_provedores.h"
#include "core/terminal/apoio.h"
#include "support/sshd_de_teste.h"

#include <QFileInfo>
#include <sys/stat.h>

namespace {

// Each test plays both machines: a login-only claude on this computer's PATH, and an sshd whose
// folders lie under `d`, so files the server writes are read straight from disk. The transport
// reaches the server only through the terminal registered for the conversation, so a test that
// wants a remote run connects "c1" before calling pedir().
class NoServidor : public ComTerminais, protected SshdDeTeste {
protected:
  void SetUp() override {
    ComTerminais::SetUp();
    // GoogleTest still calls TearDown after a skip here, so the teardown also runs with no sshd
    // prepared.
    if (!permitido()) GTEST_SKIP() << "unshare --mount não é permitido aqui (os testes de SSH rodam como root)";
    prepararSshd(temporaria(QStringLiteral("ssh")));
    terminais.servicos = servicos;
    // This computer's claude only says it is signed in; the run is the server's.
    QDir().mkpath(temporaria(QStringLiteral("bin")));
    QFile local(temporaria(QStringLiteral("bin/claude")));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("#!/bin/sh\necho '{\"loggedIn\": true, \"authMethod\": \"api_key\"}'\n");
    local.close();
    local.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env;
    // The environment holds nothing but this PATH, with the test's bin first so that its claude is
    // found ahead of an installed one.
    env.insert(QStringLiteral("PATH"), temporaria(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin"));
    RuntimeOficial::definirAmbienteDoProcesso(env);
    // Looked up when the transport asks, so a test may connect after SetUp. A missing,
    // disconnected or non-SSH terminal all come out as null.
    transporte.terminal = terminalDaConversa([this](QString id) -> Terminal * {
      Terminal *t = terminais.existente(id);
      return t && t->conectado() && t->destino == Destino::ssh ? t : nullptr;
    });
  }
  void TearDown() override {
    // The override is process-wide and would otherwise reach later tests. Terminals then close
    // while their server is still up.
    RuntimeOficial::definirAmbienteDoProcesso(std::nullopt);
    rodar(terminais.fecharTodos());
    parar();
    ComTerminais::TearDown();
  }
  // Collects the whole event stream. A refusal comes back as an event with `error` set, and the
  // conversation id must match the one given to terminais.de().
  std::vector<LlmEvent> pedir(const QString &texto) {
    PerfilDoTransporte p;
    p.access = QStringLiteral("contaOficial");
    p.runtimeId = QStringLiteral("claude");
    ZadeOptions o;
    o.conversa = QStringLiteral("c1");
    o.pasta = pastaRemota;
    std::vector<OutMessage> ms;
    ms.emplace_back(QStringLiteral("user"), texto);
    return rodar(transporte.zade(QString(), std::move(ms), QStringLiteral("sonnet"), o, p).todos());
  }
  QString privada() const { return d + QStringLiteral("/home/.vexora/tmp"); }

  Terminais terminais{ServicosDoTerminal{}};
  RuntimeOficialTransport transporte;
  // On the server only: the server's /usr/local/sbin is the test's bin folder.
  const QString pastaRemota = QStringLiteral("/usr/local/sbin/projeto-remoto");
};

TEST_F(NoServidor, ClaudeRodaLaComOPedidoNumArquivoPrivado) {
  // If the folder existed here too, the pwd check below could not tell a remote run from a local
  // one.
  ASSERT_FALSE(QFileInfo::exists(pastaRemota));
  QDir().mkpath(d + QStringLiteral("/bin/projeto-remoto"));
  // The script records its own stdin: `-L` follows the /proc link to give the file's mode instead
  // of the link's, and readlink gives its path.
  programaNoServidor(QStringLiteral("claude"),
                     "#!/bin/sh\n"
                     "stat -L -c %a /proc/self/fd/0 > \"$HOME/modo\"\n"
                     "readlink /proc/self/fd/0 > \"$HOME/caminho\"\n"
                     "pwd > \"$HOME/pasta\"\n"
                     "cat > \"$HOME/entrada\"\n"
                     "echo '{\"type\":\"assistant\",\"message\":{\"model\":\"claude-sonnet-4-5-20250929\","
                     "\"content\":[{\"type\":\"text\",\"text\":\"do servidor\"}]}}'\n");
  Terminal &t = terminais.de(QStringLiteral("c1"));
  rodar(t.conectar(servidor(QStringLiteral("id_openssh"))));
  ASSERT_TRUE(t.conectado());
  // 27 characters repeated 2000 times make 54,000, full of shell syntax; one expansion or lost
  // quote would break the exact comparison with what cat saved.
  const QString texto = QStringLiteral("& | %PATH% ^ \" ' $(id) `id`").repeated(2000);
  const auto evs = pedir(texto);
  ASSERT_FALSE(evs.empty());
  ASSERT_EQ(evs.back().type, QStringLiteral("done")) << (evs.back().error ? evs.back().error->toStdString() : "");
  EXPECT_EQ(evs.front().text, QStringLiteral("do servidor"));
  EXPECT_EQ(QString::fromUtf8(ler(QStringLiteral("home/entrada"))), QStringLiteral("[USER]\n") + texto.trimmed());
  EXPECT_EQ(ler(QStringLiteral("home/modo")).trimmed(), QByteArray("600"));
  EXPECT_TRUE(ler(QStringLiteral("home/caminho")).startsWith((d + QStringLiteral("/home/.vexora/tmp/vexora-prompt-")).toUtf8()));
  EXPECT_EQ(ler(QStringLiteral("home/pasta")).trimmed(), pastaRemota.toUtf8());
  struct stat st {};
  // lstat does not follow links, so a symlink in the folder's place would show its own mode.
  ASSERT_EQ(::lstat(QFile::encodeName(privada()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Removed after the run.
  EXPECT_TRUE(QDir(privada()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(NoServidor, PastaPrivadaQueEUmLinkERecusada) {
  QDir().mkpath(d + QStringLiteral("/alvo"));
  QDir().mkpath(d + QStringLiteral("/home/.vexora"));
  // The second argument is the link, so the private folder's path leads to `alvo`; anything
  // written through it would show up there.
  ASSERT_TRUE(QFile::link(d + QStringLiteral("/alvo"), privada()));
  Terminal &t = terminais.de(QStringLiteral("c1"));
  rodar(t.conectar(servidor(QStringLiteral("id_openssh"))));
  const auto evs = pedir(QStringLiteral("oi"));
  ASSERT_EQ(evs.size(), 1u);
  EXPECT_TRUE(evs[0].error->startsWith(QStringLiteral("Não consegui gravar o pedido no servidor: "))) << evs[0].error->toStdString();
  EXPECT_TRUE(QDir(d + QStringLiteral("/alvo")).isEmpty());
}

// Nothing connects "c1", so the lookup yields null and the single event must name the remote
// folder.
TEST_F(NoServidor, SemTerminalConectadoExplicaOQueFazer) {
  const auto evs = pedir(QStringLiteral("oi"));
  ASSERT_EQ(evs.size(), 1u);
  EXPECT_TRUE(evs[0].error->startsWith(QStringLiteral("Este projeto está em outra máquina (") + pastaRemota));
}

} // namespace
