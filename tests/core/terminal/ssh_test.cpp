/*
 * Runs the terminal's SSH side against a real sshd on the loopback: connecting and its failures,
 * commands and their limits, SFTP files, metrics, Git and the agent's tools. The first fixture
 * starts the server and owns the terminals; the second adds a conversation, a project and the
 * reconnector on top of it. Injected hooks replace the waits with milliseconds and record what was
 * asked for, so a schedule of minutes is checked without waiting for it. Work that finishes later
 * is awaited by polling a condition with a time limit, and coroutines are run to their end before
 * the next step. The services must be handed to the terminals before a test connects.
 */
#include "apoio.h"
#include "bench/status_do_processo.h"
#include "support/sshd_de_teste.h"

#include "../ferramentas/permissoes_abertas.h"
#include "core/ferramentas/despachante.h"
#include "core/terminal/cliente_ssh.h"
#include "core/terminal/comandos_das_ferramentas.h"
#include "core/terminal/conexao_de_projetos.h"
#include "core/terminal/metricas_por_ssh.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "core/projetos/projetos.h"
#include "core/conversa/app_state.h"
#include "core/terminal/terminal.h"
#include "core/git/executores_remotos.h"
#include "core/git/fluxo_git.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <csignal>

// A real sshd on the loopback (tests/support/sshd_de_teste.h).
class TerminalSsh : public ComTerminais, protected SshdDeTeste {
protected:
  // GTEST_SKIP returns from this function only, so no server is prepared when the mount namespace
  // is not permitted.
  void SetUp() override {
    ComTerminais::SetUp();
    if (!permitido()) GTEST_SKIP() << "unshare --mount não é permitido aqui (os testes de SSH rodam como root)";
    prepararSshd(temporaria(QStringLiteral("ssh")));
  }
  // The terminals are closed while the server still answers, and the base fixture goes last
  // because its services are in use until then.
  void TearDown() override {
    rodar(terminais.fecharTodos());
    parar();
    ComTerminais::TearDown();
  }

  // Turns a connection attempt into one string to compare: the terminal's sentence when the
  // expected type E was thrown, or a text no test expects when another exception came or the
  // connection succeeded. The catch for E has to come first, since the general one would take it
  // as well.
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

  // Starts with empty services; usarServicos assigns the fixture's own.
  Terminais terminais{ServicosDoTerminal{}};

  // Call it after changing servicos and before connecting, as the first test does with the
  // computer's name.
  void usarServicos() { terminais.servicos = servicos; }
};

TEST_F(TerminalSsh, ChaveOpenSshComandoEArquivos) {
  // This computer's name goes to the server as data: nothing in it runs.
  const QString marca = d + QStringLiteral("/rodou");
  // Both command substitution forms, inside and around quotes, would create the file marca if a
  // shell on the server ever evaluated the name.
  servicos.nomeDoComputador = [marca]() -> QString { return QStringLiteral("pc\"$(touch ") + marca + QStringLiteral(")`touch ") + marca + QStringLiteral("`'"); };
  usarServicos();
  Terminal &t = terminais.de(QStringLiteral("c1"));
  rodar(t.conectar(servidor(QStringLiteral("id_openssh"))));
  ASSERT_TRUE(t.conectado());
  EXPECT_TRUE(t.aberto);
  EXPECT_TRUE(t.latencia);
  EXPECT_EQ(t.titulo(), QStringLiteral("vexorateste@127.0.0.1"));
  // On the first visit the host key is noted and its fingerprint shown.
  EXPECT_TRUE(tela(t).contains(QStringLiteral("Identidade anotada: ssh-ed25519 SHA256:")));
  // Only the "SHA256:" prefix is compared, since the rest depends on the server's key.
  EXPECT_EQ(chaves.guardada(QStringLiteral("127.0.0.1"), porta, QStringLiteral("ssh-ed25519")).value_or(QString()).left(7),
            QStringLiteral("SHA256:"));
  auto r = rodar(t.rodar(QStringLiteral("false")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 1);
  // A printed marker does not end the wait: the real one comes after it.
  r = rodar(t.rodar(QStringLiteral("printf '\\n[vexora rc=0]\\n'; sleep 0.2; echo real; (exit 7)")));
  ASSERT_TRUE(r);
  // The 7 comes from "(exit 7)", whose parentheses make a subshell: the terminal's own shell
  // survives it, unlike the plain exit further down.
  EXPECT_EQ(r->codigo, 7);
  EXPECT_TRUE(r->texto.contains(QStringLiteral("real")));
  // One-shot commands with both streams and the exit status, and SFTP.
  const ResultadoDoExec e = rodar(t.ssh()->executar(QStringLiteral("echo fora; echo erro >&2; exit 3")));
  // Unlike the terminal, where both streams share one screen, a one-shot command keeps output and
  // error apart.
  EXPECT_EQ(e.codigo, 3);
  EXPECT_EQ(e.saida, "fora\n");
  EXPECT_EQ(e.erro, "erro\n");
  ClienteDeArquivos *a = t.ssh()->arquivos();
  const QString arq = d + QStringLiteral("/home/sub/pasta/nota.txt");
  rodar(a->gravarBytes(arq, "olá"));
  EXPECT_EQ(rodar(a->lerBytesSeExistir(arq)), QByteArray("olá"));
  // An absent file gives nullopt, which differs from an empty file's empty array.
  EXPECT_EQ(rodar(a->lerBytesSeExistir(arq + QStringLiteral(".nao"))), std::nullopt);
  EXPECT_TRUE(rodar(a->existe(arq)));
  // The remote home was prepared and the connection noted.
  ASSERT_TRUE(ate([&] { return QFile::exists(d + QStringLiteral("/home/.vexora/logs/conexoes.log")); }));
  // The log line is written after connecting has returned, so the test waits for its content and
  // not just for the file.
  EXPECT_TRUE(ate([&] { return ler(QStringLiteral("home/.vexora/logs/conexoes.log")).contains("(vexorateste@127.0.0.1)"); }));
  // The name reached the log as written, with its quote and "$(" intact, and the next check shows
  // that no touch ran.
  EXPECT_TRUE(ler(QStringLiteral("home/.vexora/logs/conexoes.log")).contains("conectado por pc\"$(touch "));
  EXPECT_FALSE(QFile::exists(marca));
  // The slash and the space become underscores, so a conversation's name cannot point into another
  // folder.
  rodar(t.arquivarZade(QStringLiteral("a/b c.md"), QStringLiteral("pergunta e resposta")));
  EXPECT_EQ(ler(QStringLiteral("home/.vexora/chats/a_b_c.md")), "pergunta e resposta");
  // The registry finds it by server; another terminal of the same server
  // that only matches comes after it.
  Terminal &outro = terminais.de(QStringLiteral("c2"));
  // This terminal only has the server's data and never connects, so both lookups must still answer
  // with the first one.
  outro.servidor = servidor();
  EXPECT_EQ(terminais.conectadoEm(QStringLiteral("127.0.0.1"), QStringLiteral("vexorateste"), porta), &t);
  EXPECT_EQ(terminais.terminalEm(QStringLiteral("127.0.0.1"), QStringLiteral("vexorateste"), porta), &t);
  // The user is part of the match: same host and port with another user finds nothing.
  EXPECT_EQ(terminais.conectadoEm(QStringLiteral("127.0.0.1"), QStringLiteral("outro"), porta), nullptr);
  // exit closes the shell and leaves the connection.
  r = rodar(t.rodar(QStringLiteral("exit 3")));
  ASSERT_TRUE(r);
  // The result says that the shell fell in the middle, while the connection stays up for SFTP and
  // one-shot commands.
  EXPECT_TRUE(r->terminalCaiu);
  EXPECT_TRUE(t.conectado());
  rodar(t.desconectar());
  EXPECT_FALSE(t.conectado());
  EXPECT_EQ(t.destino, Destino::local);
  // Lets signals still queued by the disconnection arrive first; a close asked for by the person
  // must not be shown as a dropped connection.
  QCoreApplication::processEvents();
  EXPECT_FALSE(tela(t).contains(QStringLiteral("[a conexão caiu]")));
}

// The most resident memory while `f` runs.
template <class F> double picoDeMemoria(F f) {
  // The timer only fires while f runs the event loop, so one reading before and one after cover
  // the moments when it does not.
  double pico = rssMb();
  QTimer amostra;
  QObject::connect(&amostra, &QTimer::timeout, [&] { pico = std::max(pico, rssMb()); });
  amostra.start(20);
  f();
  return std::max(pico, rssMb());
}

// 200 MB printed in an SSH terminal, or by a one-shot command, cost about
// what they cost in the local terminal: the connection reads no faster
// than the window takes in, and a command keeps its output as a capture
// does.
TEST_F(TerminalSsh, DuzentosMegasPeloSshCabemComoNoLocal) {
  usarServicos();
  // The zeros become 200 million letters with no line break until the final echo, so nothing can
  // rely on lines to split the output.
  const QString duzentos = QStringLiteral("head -c 200000000 /dev/zero | tr '\\0' a; echo");
  Terminal &local = terminais.de(QStringLiteral("local"));
  // The local terminal sets the figure the other two are held to. An ASSERT inside the lambda
  // leaves only the lambda, not the test.
  const double picoLocal = picoDeMemoria([&] {
    const auto r = rodar(local.rodar(duzentos));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->codigo, 0);
  });
  // Closed before connecting, so that its shell does not run alongside the measured ones.
  rodar(local.fechar());
  Terminal &t = terminais.de(QStringLiteral("c1"));
  rodar(t.conectar(servidor(QStringLiteral("id_openssh"))));
  ASSERT_TRUE(t.conectado());
  const double picoNoTerminal = picoDeMemoria([&] {
    const auto r = rodar(t.rodar(duzentos));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->codigo, 0);
    // The middle was dropped, yet the exit code above still arrived, because the marker comes at
    // the end, which the capture keeps.
    EXPECT_TRUE(r->texto.contains(QStringLiteral(" caracteres no total; miolo cortado ...]")));
  });
  // The margin is 30 in the unit of rssMb, far below the 200 MB that went through.
  EXPECT_LT(picoNoTerminal, picoLocal + 30) << picoLocal;
  const double picoDoComando = picoDeMemoria([&] {
    const ResultadoDoExec r = rodar(t.ssh()->executar(duzentos));
    EXPECT_EQ(r.codigo, 0);
    EXPECT_TRUE(r.cortado);
    EXPECT_LT(r.saida.size(), 700000);
    // The end survives the cut, down to the line break printed by echo.
    EXPECT_TRUE(r.saida.endsWith("aaaa\n"));
  });
  EXPECT_LT(picoDoComando, picoLocal + 30) << picoLocal;
}

// At its limit a one-shot command is ended on the server with what it
// started: its channel closes, so what it goes on printing kills it (the
// test's user is root, to whom OpenSSH sends no signal), and the
// connection serves on.
TEST_F(TerminalSsh, ExecutarNoLimiteEncerraOComandoNoServidor) {
  usarServicos();
  Terminal &t = terminais.de(QStringLiteral("c1"));
  rodar(t.conectar(servidor(QStringLiteral("id_openssh"))));
  ASSERT_TRUE(t.conectado());
  const QString arquivo = d + QStringLiteral("/pid");
  OpcoesDoExec o;
  o.limite = std::chrono::milliseconds(1500);
  // The loop runs in the background so that "$!" gives its own process id, and "wait" keeps the
  // command open until the limit. It prints every 0.05 s, so it soon writes to the closed channel.
  const ResultadoDoExec r = rodar(t.ssh()->executar(
      QStringLiteral("while :; do echo sem-fim; sleep 0.05; done & echo $! > '") + arquivo + QStringLiteral("'; wait"), o));
  EXPECT_TRUE(r.estourouOTempo);
  // What had been printed before the limit is returned, not thrown away.
  EXPECT_TRUE(r.saida.startsWith("sem-fim\n"));
  const QString pid = QString::fromLatin1(ler(QStringLiteral("pid")).trimmed());
  ASSERT_FALSE(pid.isEmpty());
  // Gone, or a zombie no one reaped yet; its command line says it is that loop.
  const auto vivo = [&] {
    // The command line is checked as well as the number, because the system may give the same pid
    // to another process.
    QFile linha(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
    QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!linha.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly)) return false;
    // In /proc stat the state letter follows the parenthesis that closes the process name, so ") Z
    // " marks a zombie.
    return linha.readAll().contains("echo sem-fim") && !stat.readAll().contains(") Z ");
  };
  // The end is not immediate: the loop has to try another write first.
  EXPECT_TRUE(ate([&] { return !vivo(); })) << "o comando continua rodando no servidor";
  const ResultadoDoExec depois = rodar(t.ssh()->executar(QStringLiteral("echo ainda")));
  EXPECT_EQ(depois.saida, "ainda\n");
}

// A Git line on the server that prints without end fails, instead of
// filling the memory or coming back with its middle cut; a small one passes.
TEST_F(TerminalSsh, GitNoServidorTemTetoDeSaida) {
  usarServicos();
  // Puts a program called git on the server that ignores its arguments and prints 8 million
  // letters.
  programaNoServidor(QStringLiteral("git"), "#!/bin/sh\nhead -c 8000000 /dev/zero | tr '\\0' a\n");
  Terminal &t = terminais.de(QStringLiteral("c1"));
  rodar(t.conectar(servidor(QStringLiteral("id_openssh"))));
  ASSERT_TRUE(t.conectado());
  // The terminal comes through a function, so the executor asks for it instead of holding one;
  // here there is no authorisation hook.
  const ExecutorDeComando executor = executorNoTerminal([&t] { return &t; }, {});
  const QString pasta = d + QStringLiteral("/home");
  try {
    rodar(executor(QStringLiteral("git"), {QStringLiteral("show")}, pasta));
    // Reaching this line means the huge output was accepted, which has to fail the test.
    ADD_FAILURE() << "a saída enorme voltou";
  } catch (const FalhaDoProcesso &f) {
    EXPECT_TRUE(f.texto.contains(QStringLiteral("caracteres no servidor"))) << f.texto.toStdString();
  }
  // The same executor works after the failure, so the refused output left the connection usable.
  const ResultadoDoProcesso pequeno = rodar(executor(QStringLiteral("echo"), {QStringLiteral("pequeno")}, pasta));
  EXPECT_EQ(pequeno.saida, QStringLiteral("pequeno\n"));
}

// The agent's tools on a project of the SSH server: the command runs in the
// project's folder there, the database's marker files are looked up over
// SFTP, and a shell that dies mid-command is reported as such.
TEST_F(TerminalSsh, FerramentasDeComandoNoServidor) {
  usarServicos();
  Terminal &t = terminais.de(QStringLiteral("c1"));
  rodar(t.conectar(servidor(QStringLiteral("id_openssh"))));
  ASSERT_TRUE(t.conectado());
  const QString projeto = d + QStringLiteral("/home/site");
  QDir().mkpath(projeto);
  // The permission hooks are shared by the whole process. They are kept here and put back at the
  // end, or later tests would run with permissions open.
  const GanchosDePermissoes antes = ganchosDePermissoes();
  abrirPermissoes(ganchosDePermissoes());
  Projetos projetos{nullptr};
  Checkpoints checkpoints{QString()};
  Ferramentas f{&projetos, &checkpoints};
  // Commands go to the terminals through this link, while the lookup of files uses the SFTP hook
  // set next.
  ligarComandosAoTerminal(f.ganchos.comandos, terminais);
  f.ganchos.sftpDaConversa = [&t](QString) -> QCoro::Task<ClienteDeArquivos *> { co_return t.ssh()->arquivos(); };
  ContextoDaChamada c;
  // Same id as the terminal opened above, so the tools work on the connection that already exists.
  c.conversaId = QStringLiteral("c1");
  Projeto p;
  p.nome = QStringLiteral("site");
  p.caminho = projeto;
  p.onde = OndeMora::ssh;
  // Host, user and port repeat those of the connected terminal, which makes the project belong to
  // that server.
  p.host = QStringLiteral("127.0.0.1");
  p.usuario = QStringLiteral("vexorateste");
  p.porta = porta;
  c.projeto = p;
  const auto chamar = [&](const char *nome, Json args) {
    PedidoFerramenta pedido;
    pedido.id = QStringLiteral("s");
    pedido.nome = QString::fromUtf8(nome);
    pedido.argumentos = std::move(args);
    return rodar(f.atender(pedido, c));
  };
  RespostaFerramenta r = chamar("rodar_comando", Json{{"comando", "pwd; whoami"}});
  EXPECT_TRUE(r.ok) << r.texto.toStdString();
  // pwd proves the command ran in the project's folder. whoami answers root although the login is
  // another name, because the test's account is root to the system.
  EXPECT_EQ(r.texto, projeto + QStringLiteral("\nroot\n")) << r.texto.toStdString();
  r = chamar("consultar_banco", Json{{"sql", "SELECT 1"}});
  // With no known file in the folder there is no way to guess the database client, and the call
  // says so.
  EXPECT_EQ(r.rotulo, QStringLiteral("Não achei como falar com o banco"));
  // The mere presence of this file selects wp-cli; its content is only an opening tag.
  escrever(QStringLiteral("home/site/wp-config.php"), "<?php\n");
  r = chamar("consultar_banco", Json{{"sql", "SELECT 1"}});
  EXPECT_EQ(r.rotulo, QStringLiteral("Consultou o banco (WordPress (wp-cli))"));
  EXPECT_FALSE(r.ok);  // no wp on the server
  r = chamar("rodar_comando", Json{{"comando", "echo antes; exit 3"}});
  EXPECT_FALSE(r.ok);
  // The exit ends the terminal's shell, so no marker arrives. The agent must read that the
  // terminal fell, not take the partial output as a finished command.
  EXPECT_TRUE(r.texto.startsWith(QStringLiteral("[o terminal caiu no meio deste comando]\n"))) << r.texto.toStdString();
  ganchosDePermissoes() = antes;
}

// A project's metrics on the server, through the terminal's connection: a
// folder name that would run commands unquoted only names the folder.
TEST_F(TerminalSsh, MetricasDoProjetoNoServidor) {
  usarServicos();
  Terminal &t = terminais.de(QStringLiteral("c1"));
  rodar(t.conectar(servidor(QStringLiteral("id_openssh"))));
  ASSERT_TRUE(t.conectado());
  // An apostrophe, a space and a command substitution in one name: a wrong quote would either
  // break the line or create PWNED.
  ASSERT_TRUE(QDir().mkpath(d + QStringLiteral("/home/it's $(touch PWNED)/sub")));
  escrever(QStringLiteral("home/it's $(touch PWNED)/a.txt"), "12345");
  escrever(QStringLiteral("home/it's $(touch PWNED)/sub/b.txt"), "123");
  const QString projeto = d + QStringLiteral("/home/it's $(touch PWNED)");
  const MetricasProjeto m = rodar(coletarMetricasProjetoSsh(t.ssh(), projeto));
  // a.txt has 5 bytes and sub/b.txt has 3, so the count is recursive and the sum is 8.
  EXPECT_EQ(m.arquivos, 2);
  EXPECT_EQ(m.bytes, 8);
  EXPECT_TRUE(m.ultimaEdicao.has_value());
  EXPECT_TRUE(m.bytesLivres.has_value());
  EXPECT_TRUE(m.sistema.has_value());
  EXPECT_TRUE(m.arquitetura.has_value());
  // The folder is no Git repository: the number of changes is absent, not zero, and that alone
  // does not make the result partial.
  EXPECT_FALSE(m.mudancas.has_value());
  EXPECT_FALSE(m.parcial);
  EXPECT_FALSE(QFile::exists(d + QStringLiteral("/home/PWNED")));
  EXPECT_TRUE(rodar(espacoLivreProjetoSsh(t.ssh(), projeto)).has_value());
  // A connection gone answers nothing and marks the figures partial.
  rodar(t.desconectar());
  const MetricasProjeto depois = rodar(coletarMetricasProjetoSsh(t.ssh(), projeto));
  EXPECT_TRUE(depois.parcial);
  // Absent again, so a lost connection cannot be read as an empty project.
  EXPECT_FALSE(depois.arquivos.has_value());
  EXPECT_FALSE(rodar(espacoLivreProjetoSsh(t.ssh(), projeto)).has_value());
}

TEST_F(TerminalSsh, PemComSenhaSenhaEFalhas) {
  usarServicos();
  Terminal &t = terminais.de(QStringLiteral("c1"));
  // The arguments after the server are positional: the third is the login password and the fourth
  // the phrase that opens the key file.
  rodar(t.conectar(servidor(QStringLiteral("id_pem")), std::nullopt, std::nullopt, QStringLiteral("segredo")));
  EXPECT_TRUE(t.conectado());
  rodar(t.desconectar());
  // A wrong phrase fails on this computer's key file, so the sentence speaks of the key and not of
  // the server's refusal.
  EXPECT_EQ(falhaDe<FalhaSsh>(t, servidor(QStringLiteral("id_pem")), std::nullopt, QStringLiteral("errada")),
            QStringLiteral("A senha da chave não abriu o arquivo."));
  // This key opens without trouble but the server does not accept it.
  EXPECT_EQ(falhaDe<FalhaSsh>(t, servidor(QStringLiteral("id_fora"))), QStringLiteral("O servidor recusou a chave SSH configurada."));
  // The key file that served is remembered for the server: forget it to
  // log in with the password alone.
  rodar(store->deleteSshKeyPath(QStringLiteral("127.0.0.1"), porta, QStringLiteral("vexorateste")));
  EXPECT_EQ(falhaDe<FalhaSsh>(t, servidor(), QStringLiteral("errada")), QStringLiteral("O servidor recusou a senha SSH configurada."));
  // The right password is stored once it has worked, which is what the next check looks for.
  rodar(t.conectar(servidor(), std::nullopt, QStringLiteral("senha123")));
  EXPECT_TRUE(t.conectado());
  // The password serves again from the vault, and is forgotten.
  EXPECT_TRUE(rodar(Terminal::temCredencialLocal(servidor())));
  rodar(t.desconectar());
  rodar(Terminal::esquecerSenha(servidor()));
  EXPECT_FALSE(rodar(Terminal::temCredencialLocal(servidor())));
  Servidor recusado = servidor();
  // The port next to the server's own is expected to be closed; after 65535 there is none, so 1 is
  // used.
  recusado.porta = porta == 65535 ? 1 : porta + 1;
  EXPECT_EQ(falhaDe<FalhaSsh>(t, recusado, QStringLiteral("x")),
            QStringLiteral("O servidor respondeu, mas recusou a porta. O SSH está ligado nela?"));
  Servidor longe = servidor();
  // The name starts with "auth", yet the failure has to be about the address and not the
  // credential. ".invalid" is reserved and never resolves, and the quote, the substitution and the
  // control character must not change the outcome.
  longe.host = QStringLiteral("auth\"$(touch x)\x01.invalid");
  EXPECT_EQ(falhaDe<FalhaSsh>(t, longe, QStringLiteral("x")), QStringLiteral("Não achei esse servidor. Confira o endereço."));
}

TEST_F(TerminalSsh, IdentidadeMudadaERecusada) {
  usarServicos();
  Terminal &t = terminais.de(QStringLiteral("c1"));
  // This first connection notes the key of the server, which the later ones are compared with.
  rodar(t.conectar(servidor(QStringLiteral("id_openssh"))));
  rodar(t.desconectar());
  parar();
  // The same address now answers with another host key, as after a reinstall or an interception.
  iniciarSshd(QStringLiteral("host2"));
  EXPECT_EQ(falhaDe<IdentidadeDoServidorMudou>(t, servidor(QStringLiteral("id_openssh"))),
            QStringLiteral("A identidade de 127.0.0.1 mudou desde a última vez. Ou o servidor foi reinstalado, ou tem alguém "
                           "no meio do caminho. Não conecte até ter certeza."));
  // Without a hook to ask the person, the changed key is refused outright.
  EXPECT_FALSE(t.conectado());
  EXPECT_EQ(t.titulo(), QStringLiteral("vexorateste@127.0.0.1"));
  // With the question hook, the person's yes trusts the new key.
  std::optional<DesafioDeIdentidade> perguntado;
  // The coroutine keeps the challenge before answering yes, so that the test can inspect what the
  // person would have been shown.
  Terminal::confirmarIdentidade = [&](DesafioDeIdentidade dd) -> QCoro::Task<bool> {
    perguntado = dd;
    co_return true;
  };
  rodar(t.conectar(servidor(QStringLiteral("id_openssh"))));
  ASSERT_TRUE(perguntado);
  // The challenge tells a changed key from one never seen, and brings the earlier one for
  // comparison.
  EXPECT_EQ(perguntado->reconhecimento, Reconhecimento::trocado);
  EXPECT_TRUE(perguntado->anterior);
  EXPECT_TRUE(t.conectado());
}

TEST_F(TerminalSsh, QuedaReligaNoCalendarioEParaAposCinco) {
  usarServicos();
  QList<int> esperas;
  // Receives the seconds the terminal wants to wait, notes them and answers 10 ms, so the schedule
  // stays visible while the test runs fast.
  Terminal::tempos.religar = [&](int s) {
    esperas << s;
    return std::chrono::milliseconds(10);
  };
  Terminal &t = terminais.de(QStringLiteral("c1"));
  rodar(t.conectar(servidor(QStringLiteral("id_openssh"))));
  // Only the open sessions are killed. The server keeps listening, so the first retry succeeds.
  matarSessoes();
  // The connection alone is not enough: the shell must be open again before the next command is
  // sent.
  ASSERT_TRUE(ate([&] { return esperas.size() == 1 && t.conectado() && t.aberto; }, 20000)) << tela(t).toStdString();
  EXPECT_TRUE(tela(t).contains(QStringLiteral("[a conexão caiu; religando em 2s (1/5)]")));
  // Success resets the count, so the next drop starts over with all five attempts.
  EXPECT_EQ(t.tentativas, 0);
  auto r = rodar(t.rodar(QStringLiteral("true")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 0);
  // The server is gone: five attempts, 2 to 10 s apart, then a stop.
  esperas.clear();
  parar();
  ASSERT_TRUE(ate([&] { return t.falha && t.falha->startsWith(QStringLiteral("Não consegui religar")); }, 30000))
      << tela(t).toStdString();
  // Attempt n waits 2n seconds, from 2 for the first to 10 for the fifth, and no sixth wait is
  // asked for.
  EXPECT_EQ(esperas, (QList<int>{2, 4, 6, 8, 10}));
  // The final sentence sends the person to the manual reconnect, since nothing more happens by
  // itself.
  EXPECT_EQ(t.falha, QStringLiteral("Não consegui religar após 5 tentativas. Use Reconectar para tentar novamente."));
  EXPECT_TRUE(tela(t).contains(QStringLiteral("[não consegui religar; use Reconectar]")));
  EXPECT_TRUE(tela(t).contains(QStringLiteral("(5/5)]")));
}

TEST_F(TerminalSsh, ApertoDeMaoQueNuncaAcabaSeDesliga) {
  usarServicos();
  // A server that accepts and never speaks.
  QTcpServer mudo;
  // Port 0 lets the system pick a free one, read back below.
  mudo.listen(QHostAddress::LocalHost, 0);
  Servidor s = servidor(QStringLiteral("id_openssh"));
  s.porta = mudo.serverPort();
  Terminal &t = terminais.de(QStringLiteral("c1"));
  bool acabou = false;
  // The lambda is a named variable because a coroutine reads its captures from the lambda object,
  // which has to outlive it. It swallows the failure that disconnecting causes and marks the end
  // either way.
  auto tarefa = [&]() -> QCoro::Task<void> {
    try {
      co_await t.conectar(s);
    } catch (...) {
    }
    acabou = true;
  };
  auto x = tarefa();
  // Waits until the attempt is under way; disconnecting earlier would not test an interrupted
  // handshake.
  ASSERT_TRUE(ate([&] { return mudo.hasPendingConnections() || t.conectando; }));
  rodar(t.desconectar());
  // The pending connect must finish by itself once disconnected, not hang until some network
  // timeout.
  EXPECT_TRUE(ate([&] { return acabou; }, 10000));
  EXPECT_FALSE(t.conectando);
  EXPECT_FALSE(t.conectado());
}

// A conversation's SSH project against the loopback sshd: the local key,
// the vault's key, the reconnector's schedule, a refused key and leaving
// the conversation, and a connection made by hand adopted as a project.
class ProjetoSsh : public TerminalSsh {
protected:
  void SetUp() override {
    TerminalSsh::SetUp();
    // The base's skip ended only its own SetUp, so without this check the rest would run with no
    // server.
    if (IsSkipped()) return;
    usarServicos();
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    Conversation c;
    c.id = QStringLiteral("c1");
    // The reconnector works for the conversation that is open, so c1 has to be the current one.
    estado->current = c;
    projeto.nome = QStringLiteral("servidor da obra");
    projeto.onde = OndeMora::ssh;
    projeto.host = QStringLiteral("127.0.0.1");
    projeto.porta = porta;
    projeto.usuario = QStringLiteral("vexorateste");
    projeto.chave = d + QStringLiteral("/id_openssh");
    ServicosDaConexao s;
    // Gives the project as it is at the moment of the call, so a test that clears its key or
    // renames it changes what the connector finds next.
    s.recentes = [this] { return QList<Projeto>{projeto}; };
    // Notes the wait in real seconds and shortens it to 1 ms.
    s.espera = [this](std::chrono::seconds e) {
      esperas << int(e.count());
      return std::chrono::milliseconds(1);
    };
    // Resuming the queue is only recorded; the tests use it to see that the conversation was told
    // it may go on.
    s.retomarFila = [this](QString id) { retomadas << id; };
    s.registrarSemAbrir = [this](Projeto p) -> QCoro::Task<void> {
      adotados << p;
      co_return;
    };
    s.esteAparelho = [] { return QStringLiteral("estacao-ana"); };
    // Built last because it takes the state and the terminals, and destroyed first in TearDown for
    // the same reason.
    conexao = std::make_unique<ConexaoDeProjetos>(*estado, terminais, std::move(s));
  }
  void TearDown() override {
    conexao.reset();
    rodar(terminais.fecharTodos());
    // After a skipped SetUp there is no state to end.
    if (estado) rodar(estado->encerrar());
    estado.reset();
    db.reset();
    TerminalSsh::TearDown();
  }
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  std::unique_ptr<ConexaoDeProjetos> conexao;
  Projeto projeto;
  QList<int> esperas;
  QStringList retomadas;
  QList<Projeto> adotados;
};

TEST_F(ProjetoSsh, ChaveLocalDepoisChaveDoCofre) {
  EXPECT_TRUE(rodar(conexao->conectarProjetoRemoto(QStringLiteral("c1"), projeto.nome)));
  EXPECT_TRUE(terminais.de(QStringLiteral("c1")).conectado());
  EXPECT_TRUE(estado->_religando.isEmpty());

  // No key here any more: the account's vault has it.
  rodar(terminais.descartar(QStringLiteral("c1")));
  // The path remembered by the store and the one in the project both have to go, or the local key
  // would be used and the vault never asked.
  rodar(store->deleteSshKeyPath(projeto.host, porta, projeto.usuario));
  projeto.chave.clear();
  QStringList pedidos;
  const QByteArray pem = ler(QStringLiteral("id_openssh"));
  // Offers a reader that answers any id with the key's text and notes which id was asked for.
  conexao->servicos.cofre = [&]() -> std::optional<LeitorDoCofreSsh> {
    // The key text is copied into the lambda while the list of requests is shared with the test.
    return LeitorDoCofreSsh([&, pem](QString id) -> QCoro::Task<Json> {
      pedidos << id;
      Json j = Json::object();
      j["chave_pem"] = pem.toStdString();
      co_return j;
    });
  };
  EXPECT_TRUE(rodar(conexao->conectarProjetoRemoto(QStringLiteral("c1"), projeto.nome)));
  EXPECT_TRUE(terminais.de(QStringLiteral("c1")).conectado());
  // One request, under the project's own reference.
  EXPECT_EQ(pedidos, QStringList{projeto.referenciaCofreSsh()});
  // The vault's key was for this connection only: nothing names a file.
  EXPECT_FALSE(store->readSshKeyPath(projeto.host, porta, projeto.usuario));
}

TEST_F(ProjetoSsh, ReligaNoCalendarioCrescenteEParaAoConectar) {
  // A conversation of a local folder has nothing to connect.
  conexao->conectarEReligar(QStringLiteral("c1"), QStringLiteral("pasta local"));
  // existente only looks up, whereas de would create the terminal and hide the mistake.
  EXPECT_FALSE(terminais.existente(QStringLiteral("c1")));
  parar();
  int agendadas = 0;
  // The signal comes when a wait is scheduled, before the attempt that follows it, so a server
  // started here is up for that attempt.
  QObject::connect(conexao.get(), &ConexaoDeProjetos::religacaoAgendada, [&](std::chrono::seconds) {
    // After the seventh wait the server is back.
    if (++agendadas == 7) iniciarSshd(QStringLiteral("host1"));
  });
  conexao->conectarEReligar(QStringLiteral("c1"), projeto.nome);
  // Being connected is not the end: the queue is resumed afterwards, and the lines below need
  // both.
  ASSERT_TRUE(ate([&] { return terminais.de(QStringLiteral("c1")).conectado() && retomadas.size() == 1; }, 30000))
      << terminais.de(QStringLiteral("c1")).falha.value_or(QString()).toStdString();
  // A freshly restarted server may still drop the first one: every later
  // wait is a minute.
  ASSERT_GE(esperas.size(), 7);
  // The waits grow up to a minute and stay there, with no limit of five as in the terminal's own
  // reconnection.
  EXPECT_EQ(esperas.mid(0, 7), (QList<int>{2, 5, 10, 20, 30, 60, 60}));
  for (int e : esperas.mid(7)) EXPECT_EQ(e, 60);
  // A success clears the count, the conversation being reconnected and the pending schedule,
  // leaving nothing to fire later.
  EXPECT_EQ(conexao->tentativasDeReligar(), 0);
  EXPECT_TRUE(estado->_conversaReligando.isEmpty());
  EXPECT_FALSE(estado->_religadorAgendado);
  EXPECT_EQ(retomadas, QStringList{QStringLiteral("c1")});
}

TEST_F(ProjetoSsh, ChaveRecusadaEConversaDeixadaParamOReligador) {
  // A key the server does not accept, so that trying again could not help.
  projeto.chave = d + QStringLiteral("/id_fora");
  conexao->conectarEReligar(QStringLiteral("c1"), projeto.nome);
  Terminal &t = terminais.de(QStringLiteral("c1"));
  // All three conditions are needed, since the failure text alone may appear while the attempt is
  // still closing down.
  ASSERT_TRUE(ate([&] { return estado->_religando.isEmpty() && t.falha.has_value() && !t.conectando; }, 20000));
  // The terminal's own refusal, not the missing-key sentence; no retry.
  EXPECT_EQ(t.falha, QStringLiteral("O servidor recusou a chave SSH configurada."));
  EXPECT_EQ(t.tipoDaFalha, TipoDaFalhaSsh::credencial);
  // A refused credential schedules no wait, and the project is remembered as failed.
  EXPECT_TRUE(esperas.isEmpty());
  EXPECT_TRUE(conexao->falhasDeSsh().contains(projeto.nome));
  // Unforced, it does not try again.
  EXPECT_FALSE(rodar(conexao->conectarProjetoRemoto(QStringLiteral("c1"), projeto.nome)));
  // The sentence changes to say that the attempt was skipped, so the person knows to ask for it.
  EXPECT_EQ(t.falha, QStringLiteral("Já tentei conectar esta pasta e não deu; toque em reconectar para tentar de novo agora."));

  // A server that is down is retried, until the person leaves.
  projeto.chave = d + QStringLiteral("/id_openssh");
  // Clears the remembered refusal; otherwise the next call would stop at it without reaching the
  // network.
  conexao->esquecerFalhasDeSsh();
  parar();
  // The person leaves while the first retry waits: when its time comes the open conversation is
  // c2, not c1.
  QObject::connect(conexao.get(), &ConexaoDeProjetos::religacaoAgendada, [&](std::chrono::seconds) {
    Conversation outra;
    outra.id = QStringLiteral("c2");
    estado->current = outra;
  });
  conexao->conectarEReligar(QStringLiteral("c1"), projeto.nome);
  // One wait was asked for, and the count is back to zero without any connection made.
  ASSERT_TRUE(ate([&] { return esperas.size() == 1 && conexao->tentativasDeReligar() == 0; }, 20000));
  EXPECT_TRUE(estado->_conversaReligando.isEmpty());
  EXPECT_FALSE(t.conectado());
}

TEST_F(ProjetoSsh, ConexaoFeitaAMaoViraProjetoDesteAparelho) {
  // Moves the known project to another host, so the connection below matches none of the recent
  // ones and has to be adopted.
  projeto.host = QStringLiteral("outro");
  // Links the terminal's notice of a new SSH connection to the adoption, the path a connection
  // made by hand goes through.
  Terminal::aoConectarSsh = [this](Terminal &t, Servidor s) { conexao->adotarConexaoSsh(t, s); };
  Terminal &t = terminais.de(QStringLiteral("c9"));
  rodar(t.conectar(servidor(QStringLiteral("id_openssh"))));
  // The adoption runs on its own after connecting, so the test waits for it.
  ASSERT_TRUE(ate([&] { return !adotados.isEmpty(); }));
  const Projeto &p = adotados.first();
  EXPECT_EQ(p.nome, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(p.caminho, QStringLiteral("/home/vexorateste"));
  EXPECT_EQ(p.onde, OndeMora::ssh);
  EXPECT_EQ(p.porta, porta);
  // The owner is this computer's name, and the key path of the connection goes along, so the
  // project can reconnect from here.
  EXPECT_EQ(p.dono, QStringLiteral("estacao-ana"));
  EXPECT_EQ(p.chave, d + QStringLiteral("/id_openssh"));
}

TEST_F(ProjetoSsh, TurnoConcluidoVaiParaOArquivoDoServidor) {
  // Says where the conversation's terminal is connected, or nothing when there is no such terminal
  // or it is offline; then no turn is archived.
  estado->vizinhos.terminais.sshDe = [this](QString id) -> std::optional<LugarSsh> {
    Terminal *t = terminais.existente(id);
    if (!t || !t->conectado()) return std::nullopt;
    return LugarSsh{t->servidor->usuario, t->servidor->host, t->servidor->porta, {}};
  };
  // Looks the terminal up again by id when the text is ready, since it may have been discarded
  // meanwhile.
  estado->vizinhos.terminais.arquivarNoServidor = [this](QString id, QString nome, QString texto) -> QCoro::Task<void> {
    Terminal *t = terminais.existente(id);
    if (t) co_await t->arquivarZade(nome, texto);
  };
  Conversation c;
  // The slash and the colon both become underscores in the file name below.
  c.id = QStringLiteral("a/b:c1");
  c.title = QStringLiteral("Obra");
  rodar(db->upsertConversation(c));
  // The last argument is the time that orders the conversation: greeting 1, question 2, answer 3,
  // question 4.
  auto mensagem = [&](const char *id, const char *papel, const char *texto, qint64 quando) {
    Message m;
    m.id = QString::fromLatin1(id);
    m.conversationId = c.id;
    m.role = QString::fromLatin1(papel);
    m.parts << ContentPart::text(QString::fromUtf8(texto));
    m.model = QStringLiteral("m1");
    m.status = QStringLiteral("completed");
    m.createdAt = m.updatedAt = quando;
    return m;
  };
  const Message a1 = mensagem("a1", "assistant", "boas-vindas", 1);
  const Message u1 = mensagem("u1", "user", " primeira ", 2);
  const Message a2 = mensagem("a2", "assistant", "resposta dois", 3);
  const Message u2 = mensagem("u2", "user", "última", 4);
  for (const Message &m : {a1, u1, a2, u2}) rodar(db->upsertMessage(m));
  const QString arquivo = d + QStringLiteral("/home/.vexora/chats/a_b_c1.md");

  // A terminal that is not connected over SSH appends nothing anywhere.
  rodar(estado->_arquivarNoServidorSsh(c, a2));
  EXPECT_FALSE(QFileInfo::exists(arquivo));

  rodar(terminais.de(c.id).conectar(servidor(QStringLiteral("id_openssh"))));
  rodar(estado->_arquivarNoServidorSsh(c, a2));
  // Archived after a later answer on purpose: entries follow the order of the calls, while the
  // question is picked by the message's place in the conversation.
  rodar(estado->_arquivarNoServidorSsh(c, a1));
  Message nova = mensagem("a3", "assistant", "ainda não guardada", 5);
  rodar(estado->_arquivarNoServidorSsh(c, nova));
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Each entry opens with "## ", so splitting there gives one piece per archived turn.
  const QStringList entradas = QString::fromUtf8(f.readAll()).split(QStringLiteral("## "), Qt::SkipEmptyParts);
  ASSERT_EQ(entradas.size(), 3);
  const QString resposta = QStringLiteral("**Resposta (") + estado->rotuloDoModelo(QStringLiteral("m1")) + QStringLiteral("):**\n");
  // The answer a2 takes the question before it, not the newer u2, and " primeira " is trimmed.
  EXPECT_TRUE(entradas[0].endsWith(QStringLiteral(" — Obra\n\n**Pergunta:**\nprimeira\n\n") + resposta +
                                   QStringLiteral("resposta dois\n\n")))
      << entradas[0].toStdString();
  // The title starts with the date and time down to the millisecond, which varies, so only its
  // shape is checked.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} — ")).match(entradas[0]).hasMatch())
      << entradas[0].toStdString();
  // The first answer has no question; one not stored yet takes the last.
  EXPECT_TRUE(entradas[1].endsWith(QStringLiteral(" — Obra\n\n") + resposta + QStringLiteral("boas-vindas\n\n")));
  EXPECT_TRUE(entradas[2].contains(QStringLiteral("**Pergunta:**\núltima\n\n")));
}

TEST_F(ProjetoSsh, IdentidadeMudadaOuProjetoRenomeadoParamOReligador) {
  Terminal &t = terminais.de(QStringLiteral("c1"));
  // A first good connection notes the key of host1; without it the key of host2 would be merely
  // new.
  EXPECT_TRUE(rodar(conexao->conectarProjetoRemoto(QStringLiteral("c1"), projeto.nome)));
  rodar(t.desconectar());
  parar();
  iniciarSshd(QStringLiteral("host2"));
  conexao->conectarEReligar(QStringLiteral("c1"), projeto.nome);
  ASSERT_TRUE(ate([&] { return estado->_religando.isEmpty() && t.tipoDaFalha.has_value() && !t.conectando; }, 20000));
  EXPECT_EQ(t.tipoDaFalha, TipoDaFalhaSsh::identidade);
  // A changed identity needs a person's decision, so no retry is scheduled.
  EXPECT_TRUE(esperas.isEmpty());

  // Renamed while a retry waits: the retry finds no such project and stops.
  conexao->esquecerFalhasDeSsh();
  parar();
  // Renames the project while the retry waits. The call below spells out the old name, because
  // projeto.nome will no longer hold it.
  QObject::connect(conexao.get(), &ConexaoDeProjetos::religacaoAgendada,
                   [&](std::chrono::seconds) { projeto.nome = QStringLiteral("servidor renomeado"); });
  conexao->conectarEReligar(QStringLiteral("c1"), QStringLiteral("servidor da obra"));
  ASSERT_TRUE(ate([&] { return esperas.size() == 1 && conexao->tentativasDeReligar() == 0 && estado->_religando.isEmpty(); }, 20000));
  EXPECT_TRUE(estado->_conversaReligando.isEmpty());
  // The sentence tells of a project not found, so the retry looked it up again instead of using
  // the copy it started with.
  EXPECT_EQ(t.falha, QStringLiteral("Não encontrei esta pasta na sua conta; ressincronize e tente de novo."));
}

// The person's create and discard on a project of the SSH server, over the
// terminal's SFTP session: exclusive creation and a trash made remotely.
TEST_F(ProjetoSsh, CriarEDescartarNoServidorPeloSftp) {
  // Puts the shared hooks back in its destructor, so they are restored even when an exception or a
  // failed ASSERT leaves the test early.
  struct Restaurar {
    GanchosDePermissoes antes = ganchosDePermissoes();
    ~Restaurar() { ganchosDePermissoes() = antes; }
  } restaurar;
  QStringList notas;
  ganchosDePermissoes().de = [](QString) { return QStringLiteral("permitir"); };
  ganchosDePermissoes().dentroDaCerca = [](QString) { return true; };
  // Keeps a line for each operation noted, counted at the end.
  ganchosDePermissoes().anotar = [&](QString, QString pedido, QString nota) { notas << nota + QLatin1Char('|') + pedido; };
  Terminal &t = terminais.de(QStringLiteral("c1"));
  rodar(t.conectar(servidor(QStringLiteral("id_openssh"))));
  const QString raiz = d + QStringLiteral("/home/obra ação");
  QDir().mkpath(raiz);
  Projeto remoto = projeto;
  remoto.caminho = raiz;
  Projetos projetos;
  // A fixed clock makes the name in the trash predictable: the 99 becomes the prefix "99-".
  projetos.agoraEmMicros = [] { return qint64(99); };
  Acesso a;
  a.projeto = remoto;
  // With an SFTP client in the access, the operations go to the server and not to the local disk.
  // The checks can still read the disk, because the server runs on this computer.
  a.sftp = t.ssh()->arquivos();
  const ItemArquivo novo = rodar(projetos.criarArquivo(raiz, QStringLiteral("lição.md"), a));
  EXPECT_TRUE(QFileInfo(raiz + QStringLiteral("/lição.md")).isFile());
  // The second creation must fail and leave the first file alone, which needs the server to refuse
  // an existing name in the same step that creates it.
  try {
    rodar(projetos.criarArquivo(raiz, QStringLiteral("lição.md"), a));
    ADD_FAILURE() << "criou por cima";
  } catch (const std::exception &e) {
    EXPECT_STREQ(e.what(), "Já existe um item com esse nome.");
  }
  const QString lixo = rodar(projetos.moverParaLixeira(novo, a));
  // The trash is a folder inside the project itself, so the item stays on the server.
  EXPECT_EQ(lixo, raiz + QStringLiteral("/.vexora-trash/99-lição.md"));
  EXPECT_TRUE(QFileInfo(lixo).isFile());
  EXPECT_FALSE(QFileInfo::exists(novo.caminho));
  // Three calls, two notes: the creation and the discard; the refused one adds none.
  EXPECT_EQ(notas.size(), 2);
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
  // Runs Git directly in the folder, without SSH, to prepare the repository and check it
  // independently. Name and e-mail go on the command line so that it does not depend on the
  // machine's configuration.
  const auto git = [&repo](QStringList a) {
    QProcess p;
    p.setWorkingDirectory(repo);
    p.start(QStringLiteral("git"), QStringList{QStringLiteral("-c"), QStringLiteral("user.name=t"), QStringLiteral("-c"),
                                               QStringLiteral("user.email=t@t")} + a);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  };
  git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
  // An empty commit is enough to give the repository a HEAD.
  git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"), QStringLiteral("-m"), QStringLiteral("um")});
  escrever(QStringLiteral("home/projeto 'remoto' ção/novo.txt"), "novo\n");

  SnapshotsProjeto snapshots;
  const std::optional<SnapshotDoProjeto> s = rodar(snapshots.antesDeComandoRemoto(executarPorSsh(t.ssh()), repo));
  ASSERT_TRUE(s);
  // There is exactly one reference, and it carries the id that was returned.
  EXPECT_EQ(git({QStringLiteral("for-each-ref"), QStringLiteral("--format=%(refname)"), QStringLiteral("refs/vexora")}),
            QStringLiteral("refs/vexora/checkpoints/") + s->id);
  // The new file is still untracked, so the snapshot did not leave it staged in the person's
  // index.
  EXPECT_EQ(git({QStringLiteral("status"), QStringLiteral("--porcelain=v1")}), QStringLiteral("?? novo.txt"));

  QStringList pedidas;
  // Notes the line before asking for permission, so a refused line is noted too; a refusal leaves
  // as an exception and stops the command.
  const std::function<QCoro::Task<void>(QString)> autorizar = [this, &pedidas](QString linha) -> QCoro::Task<void> {
    pedidas << linha;
    co_await permissoes->exigirComando(Capacidade::terminalSsh, linha);
  };
  FluxoGit fluxo(repo, executorNoTerminal([&t] { return &t; }, autorizar));
  const EstadoGit e = rodar(fluxo.estado());
  // Each Git read asks the repository's configuration first and runs with
  // its commands neutralised; gh is asked once.
  ASSERT_EQ(pedidas.size(), 9);
  EXPECT_TRUE(pedidas[0].startsWith(QStringLiteral("cd -- '"))) << pedidas[0].toStdString();
  // The configuration is read first, because it may name programs that Git would run.
  EXPECT_TRUE(pedidas[0].contains(QStringLiteral("'config' '--show-scope'"))) << pedidas[0].toStdString();
  // Searched by its ending, so the test does not depend on the order of the reads or on the
  // options put before.
  const auto branch = std::find_if(pedidas.cbegin(), pedidas.cend(), [](const QString &l) {
    return l.endsWith(QStringLiteral("'branch' '--show-current'"));
  });
  // Stops here when nothing was found, since the iterator is used next.
  ASSERT_NE(branch, pedidas.cend());
  EXPECT_TRUE(branch->contains(QStringLiteral(
      "'git' '-c' 'core.quotePath=false' '--literal-pathspecs' '-c' 'core.fsmonitor=false' '-c' 'core.hooksPath=")))
      << branch->toStdString();
  EXPECT_TRUE(e.repositorio);
  EXPECT_EQ(e.branch, QStringLiteral("main"));
  EXPECT_EQ(e.alteracoes, QStringList{QStringLiteral("?? novo.txt")});
  EXPECT_FALSE(e.temRemoto);
  // With no terminal the state comes back as not being a repository, instead of an exception
  // reaching the screen.
  FluxoGit semTerminal(repo, executorNoTerminal([] { return static_cast<Terminal *>(nullptr); }, autorizar));
  EXPECT_FALSE(rodar(semTerminal.estado()).repositorio);
  // A line the person refuses runs nothing and fails as a refusal.
  rodar(permissoes->definir(Capacidade::terminalSsh, Permissao::negar));
  EXPECT_ANY_THROW(rodar(fluxo.criarBranch(QStringLiteral("nova"))));
  // Asked directly from Git: the branch is still main, so the refused line did not run.
  EXPECT_EQ(git({QStringLiteral("branch"), QStringLiteral("--show-current")}), QStringLiteral("main"));
  rodar(t.desconectar());
}
