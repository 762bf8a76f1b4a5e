#include "apoio.h"

#include "core/terminal/cliente_ssh.h"
#include "core/terminal/terminal.h"
#include "core/git/executores_remotos.h"
#include "core/git/fluxo_git.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>

// A real sshd on the loopback, started by the test in a mount namespace of
// its own whose user database holds one test user with a known password
// (the machine's is never touched). Keys, the authorized keys and the user's
// home live in the test's folder.
class TerminalSsh : public ComTerminais {
protected:
  void SetUp() override {
    ComTerminais::SetUp();
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("true")}) != 0)
      GTEST_SKIP() << "unshare --mount não é permitido aqui (os testes de SSH rodam como root)";
    d = temporaria(QStringLiteral("ssh"));
    QDir().mkpath(d + QStringLiteral("/home"));
    QDir().mkpath(QStringLiteral("/run/sshd"));
    gerar({"-t", "ed25519", "-N", "", "-f", "host1"});
    gerar({"-t", "ed25519", "-N", "", "-f", "host2"});
    gerar({"-t", "ed25519", "-N", "", "-f", "id_openssh"});
    gerar({"-t", "rsa", "-b", "2048", "-m", "PEM", "-N", "segredo", "-f", "id_pem"});
    gerar({"-t", "ed25519", "-N", "", "-f", "id_fora"});
    escrever(QStringLiteral("authorized_keys"), ler(QStringLiteral("id_openssh.pub")) + ler(QStringLiteral("id_pem.pub")));
    QProcess senha;
    senha.start(QStringLiteral("openssl"), {QStringLiteral("passwd"), QStringLiteral("-6"), QStringLiteral("senha123")});
    senha.waitForFinished();
    const QByteArray hash = senha.readAllStandardOutput().trimmed();
    escrever(QStringLiteral("passwd"), ler(QStringLiteral("/etc/passwd"), true) + "vexorateste:x:0:0::" + d.toUtf8() +
                                           "/home:/bin/bash\n");
    escrever(QStringLiteral("shadow"), ler(QStringLiteral("/etc/shadow"), true) + "vexorateste:" + hash + ":19000:0:99999:7:::\n");
    escrever(QStringLiteral("group"), ler(QStringLiteral("/etc/group"), true));
    QTcpServer livre;
    livre.listen(QHostAddress::LocalHost, 0);
    porta = livre.serverPort();
    livre.close();
    iniciar(QStringLiteral("host1"));
  }
  void TearDown() override {
    rodar(terminais.fecharTodos());
    parar();
    ComTerminais::TearDown();
  }

  void gerar(std::initializer_list<const char *> args) {
    QStringList a;
    for (const char *x : args) a << QString::fromUtf8(x);
    QProcess p;
    p.setWorkingDirectory(d);
    p.start(QStringLiteral("ssh-keygen"), a + QStringList{QStringLiteral("-q")});
    ASSERT_TRUE(p.waitForFinished(60000));
  }
  QByteArray ler(const QString &n, bool absoluto = false) {
    QFile f(absoluto ? n : d + QLatin1Char('/') + n);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }
  void escrever(const QString &n, const QByteArray &b) {
    QFile f(d + QLatin1Char('/') + n);
    f.open(QIODevice::WriteOnly);
    f.write(b);
  }
  void iniciar(const QString &chaveDoHost) {
    const QString cfg = QStringLiteral("Port %1\nListenAddress 127.0.0.1\nHostKey %2/%3\nAuthorizedKeysFile %2/authorized_keys\n"
                                       "PasswordAuthentication yes\nKbdInteractiveAuthentication no\nUsePAM no\n"
                                       "PermitRootLogin yes\nStrictModes no\nPidFile none\n"
                                       "Subsystem sftp /usr/lib/openssh/sftp-server\n")
                            .arg(porta)
                            .arg(d, chaveDoHost);
    escrever(QStringLiteral("sshd_config"), cfg.toUtf8());
    const QString roteiro = QStringLiteral("mount --bind %1/passwd /etc/passwd && mount --bind %1/shadow /etc/shadow && "
                                           "mount --bind %1/group /etc/group && exec /usr/sbin/sshd -D -e -f %1/sshd_config")
                                .arg(d);
    sshd = std::make_unique<QProcess>();
    sshd->setProcessChannelMode(QProcess::MergedChannels);
    sshd->start(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"), roteiro});
    ASSERT_TRUE(ate([&] {
      sshd->waitForReadyRead(20);
      log += sshd->readAll();
      return log.contains("Server listening") || sshd->state() == QProcess::NotRunning;
    }, 20000)) << log.toStdString();
    ASSERT_TRUE(log.contains("Server listening")) << log.toStdString();
  }
  void parar() {
    if (!sshd) return;
    matarSessoes();
    sshd->kill();
    sshd->waitForFinished();
    sshd.reset();
    log.clear();
  }
  // Ends each connection's own sshd: the connection drops.
  void matarSessoes() {
    if (!sshd) return;
    QProcess p;
    p.start(QStringLiteral("pgrep"), {QStringLiteral("-P"), QString::number(sshd->processId())});
    p.waitForFinished();
    for (const QByteArray &l : p.readAllStandardOutput().split('\n'))
      if (!l.trimmed().isEmpty()) ::kill(l.trimmed().toInt(), SIGKILL);
  }
  Servidor servidor(const QString &chave = {}) {
    Servidor s;
    s.apelido = s.host = QStringLiteral("127.0.0.1");
    s.porta = porta;
    s.usuario = QStringLiteral("vexorateste");
    if (!chave.isEmpty()) s.chave = d + QLatin1Char('/') + chave;
    return s;
  }
  template <class E> QString falhaDe(Terminal &t, Servidor s, std::optional<QString> senha = {},
                                     std::optional<QString> frase = {}) {
    try {
      rodar(t.conectar(s, std::nullopt, senha, frase));
    } catch (const E &) {
      return t.falha.value_or(QStringLiteral("?"));
    } catch (const std::exception &e) {
      return QStringLiteral("outra falha: ") + QString::fromUtf8(e.what());
    }
    return QStringLiteral("conectou");
  }

  Terminais terminais{ServicosDoTerminal{}};
  QString d;
  int porta = 0;
  std::unique_ptr<QProcess> sshd;
  QByteArray log;

  void usarServicos() { terminais.servicos = servicos; }
};

TEST_F(TerminalSsh, ChaveOpenSshComandoEArquivos) {
  // This computer's name goes to the server as data: nothing in it runs.
  const QString marca = d + QStringLiteral("/rodou");
  servicos.nomeDoComputador = [marca]() -> QString { return QStringLiteral("pc\"$(touch ") + marca + QStringLiteral(")`touch ") + marca + QStringLiteral("`'"); };
  usarServicos();
  Terminal &t = terminais.de(QStringLiteral("c1"));
  rodar(t.conectar(servidor(QStringLiteral("id_openssh"))));
  ASSERT_TRUE(t.conectado());
  EXPECT_TRUE(t.aberto);
  EXPECT_TRUE(t.latencia);
  EXPECT_EQ(t.titulo(), QStringLiteral("vexorateste@127.0.0.1"));
  EXPECT_TRUE(tela(t).contains(QStringLiteral("Identidade anotada: ssh-ed25519 SHA256:")));
  EXPECT_EQ(chaves.guardada(QStringLiteral("127.0.0.1"), porta, QStringLiteral("ssh-ed25519")).value_or(QString()).left(7),
            QStringLiteral("SHA256:"));
  auto r = rodar(t.rodar(QStringLiteral("false")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 1);
  r = rodar(t.rodar(QStringLiteral("printf '[vexora rc=0]\\n'; sleep 0.2; echo real")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 0);
  EXPECT_TRUE(r->texto.contains(QStringLiteral("real")));
  // One-shot commands with both streams and the exit status, and SFTP.
  const ResultadoDoExec e = rodar(t.ssh()->executar(QStringLiteral("echo fora; echo erro >&2; exit 3")));
  EXPECT_EQ(e.codigo, 3);
  EXPECT_EQ(e.saida, "fora\n");
  EXPECT_EQ(e.erro, "erro\n");
  ClienteDeArquivos *a = t.ssh()->arquivos();
  const QString arq = d + QStringLiteral("/home/sub/pasta/nota.txt");
  rodar(a->gravarBytes(arq, "olá"));
  EXPECT_EQ(rodar(a->lerBytesSeExistir(arq)), QByteArray("olá"));
  EXPECT_EQ(rodar(a->lerBytesSeExistir(arq + QStringLiteral(".nao"))), std::nullopt);
  EXPECT_TRUE(rodar(a->existe(arq)));
  // The remote home was prepared and the connection noted.
  ASSERT_TRUE(ate([&] { return QFile::exists(d + QStringLiteral("/home/.vexora/logs/conexoes.log")); }));
  EXPECT_TRUE(ate([&] { return ler(QStringLiteral("home/.vexora/logs/conexoes.log")).contains("(vexorateste@127.0.0.1)"); }));
  EXPECT_TRUE(ler(QStringLiteral("home/.vexora/logs/conexoes.log")).contains("conectado por pc\"$(touch "));
  EXPECT_FALSE(QFile::exists(marca));
  rodar(t.arquivarZade(QStringLiteral("a/b c.md"), QStringLiteral("pergunta e resposta")));
  EXPECT_EQ(ler(QStringLiteral("home/.vexora/chats/a_b_c.md")), "pergunta e resposta");
  // The registry finds it by server; another terminal of the same server
  // that only matches comes after it.
  Terminal &outro = terminais.de(QStringLiteral("c2"));
  outro.servidor = servidor();
  EXPECT_EQ(terminais.conectadoEm(QStringLiteral("127.0.0.1"), QStringLiteral("vexorateste"), porta), &t);
  EXPECT_EQ(terminais.terminalEm(QStringLiteral("127.0.0.1"), QStringLiteral("vexorateste"), porta), &t);
  EXPECT_EQ(terminais.conectadoEm(QStringLiteral("127.0.0.1"), QStringLiteral("outro"), porta), nullptr);
  // exit closes the shell and leaves the connection.
  r = rodar(t.rodar(QStringLiteral("exit 3")));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->terminalCaiu);
  EXPECT_TRUE(t.conectado());
  rodar(t.desconectar());
  EXPECT_FALSE(t.conectado());
  EXPECT_EQ(t.destino, Destino::local);
  QCoreApplication::processEvents();
  EXPECT_FALSE(tela(t).contains(QStringLiteral("[a conexão caiu]")));
}

TEST_F(TerminalSsh, PemComSenhaSenhaEFalhas) {
  usarServicos();
  Terminal &t = terminais.de(QStringLiteral("c1"));
  rodar(t.conectar(servidor(QStringLiteral("id_pem")), std::nullopt, std::nullopt, QStringLiteral("segredo")));
  EXPECT_TRUE(t.conectado());
  rodar(t.desconectar());
  EXPECT_EQ(falhaDe<FalhaSsh>(t, servidor(QStringLiteral("id_pem")), std::nullopt, QStringLiteral("errada")),
            QStringLiteral("A senha da chave não abriu o arquivo."));
  EXPECT_EQ(falhaDe<FalhaSsh>(t, servidor(QStringLiteral("id_fora"))), QStringLiteral("O servidor recusou a chave SSH configurada."));
  // The key file that served is remembered for the server: forget it to
  // log in with the password alone.
  rodar(store->deleteSshKeyPath(QStringLiteral("127.0.0.1"), porta, QStringLiteral("vexorateste")));
  EXPECT_EQ(falhaDe<FalhaSsh>(t, servidor(), QStringLiteral("errada")), QStringLiteral("O servidor recusou a senha SSH configurada."));
  rodar(t.conectar(servidor(), std::nullopt, QStringLiteral("senha123")));
  EXPECT_TRUE(t.conectado());
  // The password serves again from the vault, and is forgotten.
  EXPECT_TRUE(rodar(Terminal::temCredencialLocal(servidor())));
  rodar(t.desconectar());
  rodar(Terminal::esquecerSenha(servidor()));
  EXPECT_FALSE(rodar(Terminal::temCredencialLocal(servidor())));
  Servidor recusado = servidor();
  recusado.porta = porta == 65535 ? 1 : porta + 1;
  EXPECT_EQ(falhaDe<FalhaSsh>(t, recusado, QStringLiteral("x")),
            QStringLiteral("O servidor respondeu, mas recusou a porta. O SSH está ligado nela?"));
  Servidor longe = servidor();
  longe.host = QStringLiteral("auth\"$(touch x)\x01.invalid");
  EXPECT_EQ(falhaDe<FalhaSsh>(t, longe, QStringLiteral("x")), QStringLiteral("Não achei esse servidor. Confira o endereço."));
}

TEST_F(TerminalSsh, IdentidadeMudadaERecusada) {
  usarServicos();
  Terminal &t = terminais.de(QStringLiteral("c1"));
  rodar(t.conectar(servidor(QStringLiteral("id_openssh"))));
  rodar(t.desconectar());
  parar();
  iniciar(QStringLiteral("host2"));
  EXPECT_EQ(falhaDe<IdentidadeDoServidorMudou>(t, servidor(QStringLiteral("id_openssh"))),
            QStringLiteral("A identidade de 127.0.0.1 mudou desde a última vez. Ou o servidor foi reinstalado, ou tem alguém "
                           "no meio do caminho. Não conecte até ter certeza."));
  EXPECT_FALSE(t.conectado());
  EXPECT_EQ(t.titulo(), QStringLiteral("vexorateste@127.0.0.1"));
  // With the question hook, the person's yes trusts the new key.
  std::optional<DesafioDeIdentidade> perguntado;
  Terminal::confirmarIdentidade = [&](DesafioDeIdentidade dd) -> QCoro::Task<bool> {
    perguntado = dd;
    co_return true;
  };
  rodar(t.conectar(servidor(QStringLiteral("id_openssh"))));
  ASSERT_TRUE(perguntado);
  EXPECT_EQ(perguntado->reconhecimento, Reconhecimento::trocado);
  EXPECT_TRUE(perguntado->anterior);
  EXPECT_TRUE(t.conectado());
}

TEST_F(TerminalSsh, QuedaReligaNoCalendarioEParaAposCinco) {
  usarServicos();
  QList<int> esperas;
  Terminal::tempos.religar = [&](int s) {
    esperas << s;
    return std::chrono::milliseconds(10);
  };
  Terminal &t = terminais.de(QStringLiteral("c1"));
  rodar(t.conectar(servidor(QStringLiteral("id_openssh"))));
  matarSessoes();
  ASSERT_TRUE(ate([&] { return esperas.size() == 1 && t.conectado() && t.aberto; }, 20000)) << tela(t).toStdString();
  EXPECT_TRUE(tela(t).contains(QStringLiteral("[a conexão caiu; religando em 2s (1/5)]")));
  EXPECT_EQ(t.tentativas, 0);
  auto r = rodar(t.rodar(QStringLiteral("true")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 0);
  // The server is gone: five attempts, 2 to 10 s apart, then a stop.
  esperas.clear();
  parar();
  ASSERT_TRUE(ate([&] { return t.falha && t.falha->startsWith(QStringLiteral("Não consegui religar")); }, 30000))
      << tela(t).toStdString();
  EXPECT_EQ(esperas, (QList<int>{2, 4, 6, 8, 10}));
  EXPECT_EQ(t.falha, QStringLiteral("Não consegui religar após 5 tentativas. Use Reconectar para tentar novamente."));
  EXPECT_TRUE(tela(t).contains(QStringLiteral("[não consegui religar; use Reconectar]")));
  EXPECT_TRUE(tela(t).contains(QStringLiteral("(5/5)]")));
}

TEST_F(TerminalSsh, ApertoDeMaoQueNuncaAcabaSeDesliga) {
  usarServicos();
  // A server that accepts and never speaks.
  QTcpServer mudo;
  mudo.listen(QHostAddress::LocalHost, 0);
  Servidor s = servidor(QStringLiteral("id_openssh"));
  s.porta = mudo.serverPort();
  Terminal &t = terminais.de(QStringLiteral("c1"));
  bool acabou = false;
  auto tarefa = [&]() -> QCoro::Task<void> {
    try {
      co_await t.conectar(s);
    } catch (...) {
    }
    acabou = true;
  };
  auto x = tarefa();
  ASSERT_TRUE(ate([&] { return mudo.hasPendingConnections() || t.conectando; }));
  rodar(t.desconectar());
  EXPECT_TRUE(ate([&] { return acabou; }, 10000));
  EXPECT_FALSE(t.conectando);
  EXPECT_FALSE(t.conectado());
}

// A project on the server: the snapshot script runs over the connection on a
// folder with spaces and quotes, and the Git flow's state comes through the
// terminal one command at a time, each with its own output.
TEST_F(TerminalSsh, SnapshotEGitDoProjetoNoServidor) {
  usarServicos();
  Terminal &t = terminais.de(QStringLiteral("git"));
  rodar(t.conectar(servidor(QStringLiteral("id_openssh"))));
  ASSERT_TRUE(t.conectado());
  const QString repo = d + QStringLiteral("/home/projeto 'remoto' ção");
  QDir().mkpath(repo);
  const auto git = [&repo](QStringList a) {
    QProcess p;
    p.setWorkingDirectory(repo);
    p.start(QStringLiteral("git"), QStringList{QStringLiteral("-c"), QStringLiteral("user.name=t"), QStringLiteral("-c"),
                                               QStringLiteral("user.email=t@t")} + a);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  };
  git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
  git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"), QStringLiteral("-m"), QStringLiteral("um")});
  escrever(QStringLiteral("home/projeto 'remoto' ção/novo.txt"), "novo\n");

  SnapshotsProjeto snapshots;
  const std::optional<SnapshotDoProjeto> s = rodar(snapshots.antesDeComandoRemoto(executarPorSsh(t.ssh()), repo));
  ASSERT_TRUE(s);
  EXPECT_EQ(git({QStringLiteral("for-each-ref"), QStringLiteral("--format=%(refname)"), QStringLiteral("refs/vexora")}),
            QStringLiteral("refs/vexora/checkpoints/") + s->id);
  EXPECT_EQ(git({QStringLiteral("status"), QStringLiteral("--porcelain=v1")}), QStringLiteral("?? novo.txt"));

  QStringList pedidas;
  const std::function<QCoro::Task<void>(QString)> autorizar = [this, &pedidas](QString linha) -> QCoro::Task<void> {
    pedidas << linha;
    co_await permissoes->exigirComando(Capacidade::terminalSsh, linha);
  };
  FluxoGit fluxo(repo, executorNoTerminal([&t] { return &t; }, autorizar));
  const EstadoGit e = rodar(fluxo.estado());
  ASSERT_EQ(pedidas.size(), 5);
  EXPECT_TRUE(pedidas[0].startsWith(QStringLiteral("cd -- '"))) << pedidas[0].toStdString();
  EXPECT_TRUE(pedidas[1].endsWith(QStringLiteral("'git' '-c' 'core.quotePath=false' '--literal-pathspecs' 'branch' '--show-current'")))
      << pedidas[1].toStdString();
  EXPECT_TRUE(e.repositorio);
  EXPECT_EQ(e.branch, QStringLiteral("main"));
  EXPECT_EQ(e.alteracoes, QStringList{QStringLiteral("?? novo.txt")});
  EXPECT_FALSE(e.temRemoto);
  FluxoGit semTerminal(repo, executorNoTerminal([] { return static_cast<Terminal *>(nullptr); }, autorizar));
  EXPECT_FALSE(rodar(semTerminal.estado()).repositorio);
  // A line the person refuses runs nothing and fails as a refusal.
  rodar(permissoes->definir(Capacidade::terminalSsh, Permissao::negar));
  EXPECT_ANY_THROW(rodar(fluxo.criarBranch(QStringLiteral("nova"))));
  EXPECT_EQ(git({QStringLiteral("branch"), QStringLiteral("--show-current")}), QStringLiteral("main"));
  rodar(t.desconectar());
}
