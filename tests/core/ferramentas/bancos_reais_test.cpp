// The read-only check of the database tool against the real servers and
// clients the frameworks reach: a query it lets through must leave the rows
// as they were when the client runs it, however its quotes and comments are
// laid out.
#include "core/ferramentas/ferramentas_de_comando.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A code of -1 stands for no usable exit: the program did not start, ran out of time or crashed.
struct Saida {
  int codigo = -1;
  QString texto;
};

// Runs a program to its end and returns its exit code with standard output and standard error
// mixed, so that failure messages show what the client complained about.
Saida rodar(const QString &programa, const QStringList &args, const QByteArray &entrada = {}) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(programa, args);
  if (!p.waitForStarted(10000)) return {};
  p.write(entrada);
  // Closing the input gives the program its end of file. Clients that read their SQL from standard
  // input, as psql and sqlite3 do here, would otherwise wait until the timeout.
  p.closeWriteChannel();
  if (!p.waitForFinished(60000)) {
    // Waits after the kill so that the QProcess is not destroyed while its child is still running.
    p.kill();
    p.waitForFinished();
    return {};
  }
  // After a crash exitCode has no meaning, so it is replaced by -1 and cannot pass for a 0.
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// Looks in PATH first and then in the given folders, since server programs often sit in an sbin
// folder that PATH leaves out. The result is empty when neither has it.
QString programa(const QString &nome, const QStringList &pastas = {}) {
  QString c = QStandardPaths::findExecutable(nome);
  if (c.isEmpty()) c = QStandardPaths::findExecutable(nome, pastas);
  return c;
}

// One query and the verdict expected from the check. With emTodos left at -1 both verdicts must
// agree; 0 or 1 states the one for all dialects apart.
struct Consulta {
  const char *sql;
  bool leitura;             // by the server's own dialect
  int emTodos = -1;         // by every dialect at once, when it differs
};

// Each query through the check, for all dialects and for the server's own:
// what passes is run by the real client, and the rows must be intact after.
template <typename Rodar, typename Linhas>
void conferir(std::initializer_list<Consulta> consultas, DialetoSql dialeto, Rodar rodarConsulta, Linhas linhas) {
  // The rows before any query are the reference for the whole list. It is not renewed, so damage
  // done by one query also shows up in those after it.
  const QString antes = linhas();
  ASSERT_FALSE(antes.isEmpty());
  for (const Consulta &c : consultas) {
    const QString sql = QString::fromUtf8(c.sql);
    // Without a dialect the check has to hold for every server at once, so it may refuse what the
    // server's own dialect allows.
    const bool todos = consultaSomenteLeitura(sql), proprio = consultaSomenteLeitura(sql, dialeto);
    EXPECT_EQ(proprio, c.leitura) << c.sql;
    // With {true, 0} the own verdict must be true and the general one false; with {false, -1} both
    // must be false.
    EXPECT_EQ(todos, c.emTodos < 0 ? c.leitura : c.emTodos == 1) << c.sql;
    // A query runs if either verdict lets it through, even when that verdict is not the expected
    // one. A wrong acceptance is therefore also tried on the real server, and the row comparison
    // shows its effect.
    if (!todos && !proprio) continue;
    const Saida s = rodarConsulta(sql);
    // Success is demanded just of the true reads, which shows that the accepted examples are valid
    // SQL for this client.
    if (c.leitura) EXPECT_EQ(s.codigo, 0) << c.sql << "\n" << s.texto.toStdString();
    EXPECT_EQ(linhas(), antes) << "a query let through changed the rows: " << c.sql;
  }
}

// Returned in place of the rows when reading them fails, for example because the table is gone. It
// differs from any real listing, so the comparison fails instead of passing on empty text.
const QString kSemDados = QStringLiteral("!");

} // namespace

// wp db query hands the text to the MariaDB client's --execute.
TEST(BancosReais, MariaDb) {
  const QString servidor = programa(QStringLiteral("mariadbd"), {QStringLiteral("/usr/sbin")});
  const QString instalar = programa(QStringLiteral("mariadb-install-db"));
  const QString cliente = programa(QStringLiteral("mariadb"));
  // Missing programs fail this test instead of skipping it.
  ASSERT_FALSE(servidor.isEmpty() || instalar.isEmpty() || cliente.isEmpty()) << "scripts/setup installs mariadb-server";
  QTemporaryDir d;
  ASSERT_TRUE(d.isValid());
  // Data and socket both live in the temporary folder, so the test does not touch a server already
  // installed on the machine.
  const QString dados = d.filePath(QStringLiteral("dados")), soquete = d.filePath(QStringLiteral("sock"));
  // The option --no-defaults must come first for MariaDB's programs to honour it; it keeps the
  // machine's own configuration out. The normal authentication method creates a root account that
  // can log in without a password.
  const Saida inst = rodar(instalar, {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + dados,
                                      QStringLiteral("--user=root"), QStringLiteral("--auth-root-authentication-method=normal"),
                                      QStringLiteral("--skip-test-db")});
  ASSERT_EQ(inst.codigo, 0) << inst.texto.toStdString();
  QProcess srv;
  srv.setProcessChannelMode(QProcess::MergedChannels);
  // With networking off the socket is the one way in, so there is no port to clash with another
  // server.
  srv.start(servidor, {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + dados,
                       QStringLiteral("--socket=") + soquete, QStringLiteral("--skip-networking"),
                       QStringLiteral("--user=root"), QStringLiteral("--pid-file=") + d.filePath(QStringLiteral("pid")),
                       QStringLiteral("--log-error=") + d.filePath(QStringLiteral("erros.log"))});
  ASSERT_TRUE(srv.waitForStarted(10000));
  // Names the database loja on the command line, so it works only after the setup below has
  // created it.
  const auto sql = [&](const QString &texto) {
    return rodar(cliente, {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + soquete,
                           QStringLiteral("-u"), QStringLiteral("root"), QStringLiteral("loja"),
                           QStringLiteral("--execute=") + texto});
  };
  // The wait ends when the server answers or when it stops running. The second condition avoids
  // spending a full minute on a server that failed to start, and the state check after the wait
  // tells the two apart.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return srv.state() != QProcess::Running ||
               rodar(cliente, {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + soquete,
                               QStringLiteral("-u"), QStringLiteral("root"), QStringLiteral("--execute=SELECT 1")})
                       .codigo == 0;
      },
      60000));
  ASSERT_EQ(srv.state(), QProcess::Running) << srv.readAll().toStdString();
  // Connects without a database, because loja does not exist until this command has run.
  ASSERT_EQ(rodar(cliente, {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + soquete,
                            QStringLiteral("-u"), QStringLiteral("root"),
                            QStringLiteral("--execute=CREATE DATABASE loja; CREATE TABLE loja.wp_users (id INT, nome "
                                           "TEXT); INSERT INTO loja.wp_users VALUES (1, 'ana'), (2, 'bia'), (3, 'caio')")})
                .codigo,
            0);
  // Count, sum of ids and joined names start as 3, 6 and ana,bia,caio, so deleting, adding or
  // renaming a row changes the text.
  const auto linhas = [&] {
    const Saida s = sql(QStringLiteral("SELECT COUNT(*), SUM(id), GROUP_CONCAT(nome) FROM wp_users"));
    return s.codigo == 0 ? s.texto : kSemDados;
  };
  conferir(
      {
          {"SELECT 1 # '\n' /*\n'; DELETE FROM wp_users; -- */", false},
          {"SELECT 1 # /*\n; DELETE FROM wp_users -- */", false},
          {"SELECT 1 #*/ /*\n; DROP TABLE wp_users; -- */", false},
          {"SELECT 1 -- '\n' /*\n'; DELETE FROM wp_users; -- */", false},
          {"SELECT 1 /*! ; DELETE FROM wp_users */", false},
          {"SELECT 1 /*M! ; DELETE FROM wp_users */", false},
          {"SELECT '\\'; DELETE FROM wp_users; -- '", false},
          {"SELECT 1 /* /* */ ; DELETE FROM wp_users; -- */", false},
          {"SELECT 1 '", false},
          {"SELECT * FROM wp_users", true},
          {"SELECT nome FROM wp_users # os nomes\nWHERE id = 2", true},
          {"SELECT COUNT(*) FROM wp_users -- quantos\n;", true},
          {"SELECT 'it''s', \"a#b\", `id` FROM wp_users /* fim */", true},
          {"SELECT 5--1", true},
      },
      DialetoSql::mysql, sql, linhas);
  // Asks for an orderly stop and waits, so that the server is done with its files before the
  // temporary folder is removed.
  srv.terminate();
  srv.waitForFinished(30000);
}

// Django's dbshell pipes the text into psql.
TEST(BancosReais, PostgreSql) {
  QString bin;
  // Versions are installed side by side, each in its own folder. The last one that has initdb is
  // kept, with a trailing slash so that program names can be appended.
  for (const QFileInfo &i : QDir(QStringLiteral("/usr/lib/postgresql")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (QFileInfo::exists(i.filePath() + QStringLiteral("/bin/initdb"))) bin = i.filePath() + QStringLiteral("/bin/");
  const QString psql = programa(QStringLiteral("psql"));
  // Unlike the other two databases, this one is optional: the test is skipped without it.
  if (bin.isEmpty() || psql.isEmpty()) GTEST_SKIP() << "PostgreSQL's server is not installed";
  // The server refuses to run as root: it runs as the "postgres" account.
  const bool raiz = rodar(QStringLiteral("id"), {QStringLiteral("-u")}).texto.trimmed() == u"0";
  QTemporaryDir d;
  ASSERT_TRUE(d.isValid());
  // For root, builds the arguments of runuser. The "--" ends runuser's own options, so that flags
  // such as -D reach the program being run.
  const auto comoDono = [&](const QString &p, const QStringList &a) {
    return raiz ? QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), p} + a
                : QStringList{a};
  };
  const QString lancador = raiz ? programa(QStringLiteral("runuser"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                                : QString();
  // A QTemporaryDir is open to its owner alone, so the postgres account could not create its data
  // there without taking the folder over.
  if (raiz) ASSERT_EQ(rodar(QStringLiteral("chown"), {QStringLiteral("postgres"), d.path()}).codigo, 0);
  const auto executar = [&](const QString &p, const QStringList &a) {
    return raiz ? rodar(lancador, comoDono(p, a)) : rodar(p, a);
  };
  const QString dados = d.filePath(QStringLiteral("dados"));
  // Trust authentication lets the clients connect without a password.
  const Saida init = executar(bin + QStringLiteral("initdb"),
                              {QStringLiteral("-D"), dados, QStringLiteral("-U"), QStringLiteral("postgres"),
                               QStringLiteral("-A"), QStringLiteral("trust")});
  ASSERT_EQ(init.codigo, 0) << init.texto.toStdString();
  QProcess srv;
  srv.setProcessChannelMode(QProcess::MergedChannels);
  // The socket goes into the temporary folder and the empty listen_addresses turns TCP off, so the
  // test needs no free port.
  const QStringList argsSrv = {QStringLiteral("-D"), dados, QStringLiteral("-k"), d.path(), QStringLiteral("-c"),
                               QStringLiteral("listen_addresses=")};
  if (raiz) srv.start(lancador, comoDono(bin + QStringLiteral("postgres"), argsSrv));
  else srv.start(bin + QStringLiteral("postgres"), argsSrv);
  // Stopped through its own data folder whatever the test's end: killing
  // runuser would leave the server behind.
  const std::shared_ptr<void> parar(nullptr, [&](void *) {
    // A shared_ptr built with a deleter calls it even for a null pointer, so this runs at scope
    // exit, including the early return of a failed ASSERT. It is declared after the folder and the
    // process and is therefore destroyed before them, while both are still usable.
    executar(bin + QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dados, QStringLiteral("-m"), QStringLiteral("fast"),
                                              QStringLiteral("-w"), QStringLiteral("stop")});
    srv.waitForFinished(30000);
  });
  ASSERT_TRUE(srv.waitForStarted(10000));
  // -X ignores the user's psqlrc, -q silences notices, and a -h value that is a path is taken as
  // the socket's folder.
  const QStringList conexao = {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), d.path(),
                               QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-d"),
                               QStringLiteral("postgres")};
  const auto sql = [&](const QString &texto) { return rodar(psql, conexao, texto.toUtf8()); };
  // Polls in the same way as for MariaDB: an answer or a dead server ends the wait.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return srv.state() != QProcess::Running || rodar(psql, conexao + QStringList{QStringLiteral("-c"), QStringLiteral("SELECT 1")}).codigo == 0; },
      60000));
  ASSERT_EQ(srv.state(), QProcess::Running) << srv.readAll().toStdString();
  // By default psql exits with 0 even when a statement read from its input fails. ON_ERROR_STOP
  // makes such a failure show in the exit code.
  ASSERT_EQ(rodar(psql, conexao + QStringList{QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")},
                  "CREATE TABLE contas (id INT, nome TEXT); INSERT INTO contas VALUES (1, 'ana'), (2, 'bia');")
                .codigo,
            0);
  // With -At the row comes bare, as 2|3|ana,bia.
  const auto linhas = [&] {
    const Saida s = rodar(psql, conexao + QStringList{QStringLiteral("-At"), QStringLiteral("-c"),
                                                      QStringLiteral("SELECT COUNT(*), SUM(id), string_agg(nome, ',') FROM contas")});
    return s.codigo == 0 ? s.texto : kSemDados;
  };
  conferir(
      {
          {"SELECT ` ' ` /* ' ; DELETE FROM contas; -- */", false},
          {"SELECT $$ /* $$; DELETE FROM contas; -- */", false},
          {"SELECT $x$ -- $x$; DROP TABLE contas; -- ", false},
          {"SELECT 1 /* /* */ ; DELETE FROM contas; -- */", true, false},
          {"SELECT 1--x\n; DELETE FROM contas", false},
          {"SELECT E'\\' ; DELETE FROM contas; -- '", false},
          {"SELECT * FROM contas", true},
          {"SELECT $$a -- b$$, E'x', nome FROM contas /* a /* b */ c */ WHERE id = 1", true},
          {"SELECT nome -- o nome\nFROM contas", true},
      },
      DialetoSql::postgresql, sql, linhas);
}

// Django's dbshell pipes the text into the sqlite3 shell.
TEST(BancosReais, Sqlite) {
  const QString sqlite = programa(QStringLiteral("sqlite3"));
  ASSERT_FALSE(sqlite.isEmpty()) << "scripts/setup installs sqlite3";
  QTemporaryDir d;
  ASSERT_TRUE(d.isValid());
  const QString banco = d.filePath(QStringLiteral("app.db"));
  // With -bail the shell stops at the first error and exits with a failure code, so a table that
  // was not created is noticed here.
  ASSERT_EQ(rodar(sqlite, {QStringLiteral("-bail"), banco},
                  "CREATE TABLE contas (id INT, nome TEXT); INSERT INTO contas VALUES (1, 'ana'), (2, 'bia');")
                .codigo,
            0);
  // The text goes through standard input, the way dbshell hands it over, while the row check below
  // passes its own query as an argument.
  const auto sql = [&](const QString &texto) { return rodar(sqlite, {banco}, texto.toUtf8()); };
  const auto linhas = [&] {
    const Saida s = rodar(sqlite, {banco, QStringLiteral("SELECT COUNT(*), SUM(id), group_concat(nome) FROM contas")});
    return s.codigo == 0 ? s.texto : kSemDados;
  };
  conferir(
      {
          {"SELECT 1 AS [/*] ; DELETE FROM contas; SELECT 1 AS [*/]", false},
          {"SELECT 1--x\n; DELETE FROM contas", false},
          {"SELECT $a::(';DELETE/**/FROM/**/contas;--')", false},
          {"SELECT * FROM contas", true},
          {"SELECT [nome], \"id\", `id` FROM contas -- x\nWHERE id = 1", true},
      },
      DialetoSql::sqlite, sql, linhas);
}
