// The rules behind the command tools: what counts as a read-only query,
// how validators are ordered, what looks like a typed secret; and the run
// configurations found in a project's files.
#include "core/ferramentas/configuracoes_execucao_projeto.h"
#include "core/ferramentas/despachante.h"
#include "core/ferramentas/ferramentas_de_comando.h"
#include "permissoes_abertas.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

TEST(RegrasDeComando, ConsultaSomenteLeitura) {
  struct Caso {
    const char *sql;
    bool leitura;
  };
  for (const Caso &c : std::initializer_list<Caso>{
           {"SELECT * FROM pedidos;", true},
           {"  select id from pedidos", true},
           {"show tables", true},
           {"DESCRIBE pedidos", true},
           {"desc pedidos", true},
           {"EXPLAIN SELECT 1", true},
           {"WITH x AS (SELECT 1) SELECT * FROM x", true},
           {"SELECT 1 -- drop everything\n", true},
           {"SELECT 1 /* delete */", true},
           {"SELECT last_update, created_at FROM t", true},
           {"SELECT\n  nome\nFROM t\nWHERE id = 1", true},
           {"SELECT 1; SELECT 2", false},
           {"SELECT 1;;", false},
           {"WITH x AS (SELECT 1) DELETE FROM t", false},
           {"SELECT * FROM t INTO OUTFILE '/tmp/x'", false},
           {"SELECT * FROM t INTO\n\t DUMPFILE '/tmp/x'", false},
           {"SELECT * INTO copia FROM t", false},
           {"", false},
           {"-- só comentário", false},
           {"UPDATE t SET a = 1", false},
           {"PRAGMA table_info(t)", false},
           {"SELECT 1\n.shell id", false},
           {"SELECT 1\n  .system id", false},
           {"SELECT 1 \\! id", false},
           {"SELECT 1\nsystem id", false},
           {"SELECT 1\nPAGER sh", false},
           {"SELECT 'x'\\g /tmp/saida", false},
           {"SELECT '--'; DROP TABLE t", false},
           {"SELECT 1--x; DROP TABLE t", false},
           {"SELECT $$ -- $$; DROP TABLE t", false},
           {"SELECT $a$ -- $a$; DROP TABLE t", false},
           {"SELECT 1 /*! ; DROP TABLE t */", false},
           {"SELECT 1 # '\n' /*\n'; DELETE FROM wp_users; -- */", false},
           {"SELECT 1 #*/ /*\n; DROP TABLE t; -- */", false},
           {"SELECT 1 AS [/*] ; DELETE FROM t; SELECT 1 AS [*/]", false},
           {"SELECT ` ' ` /* ' ; DELETE FROM t; -- */", false},
           {"SELECT 1 /* aberto", false},
           {"SELECT 'aberto", false},
           {"SELECT 1 -- x\r; DELETE FROM t", false},
           {"SELECT nome FROM t # o nome\r\nWHERE id = 2", true},
           {"SELECT 1 --\u00a0; DELETE FROM t", false},
           {"SELECT writefile('x', 'y')", false},
           {"SELECT edit('x', 'sh')", false},
           {"SELECT load_extension('x')", false},
           {"SELECT 1\x01", false},
           {"ＳＥＬＥＣＴ 1", false},
       }) {
    EXPECT_EQ(consultaSomenteLeitura(QString::fromUtf8(c.sql)), c.leitura) << c.sql;
  }
}

// A long query is read in one pass, however its comments nest.
TEST(RegrasDeComando, ConsultaLongaLidaNumaPassada) {
  const QString aninhados = QStringLiteral("SELECT 1 ") + QString(QStringLiteral("/*")).repeated(200000);
  const QString variaveis = QStringLiteral("SELECT ") + QString(QStringLiteral(":a")).repeated(200000);
  for (const auto &[sql, leitura] : {std::pair{aninhados, false}, std::pair{variaveis, true}}) {
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(consultaSomenteLeitura(sql), leitura);
    EXPECT_LT(t.elapsed(), 2000);
  }
}

TEST(RegrasDeComando, ValidadoresPorPrioridadeESegredos) {
  EXPECT_EQ(ordenarValidadores({QStringLiteral("npm run build"), QStringLiteral("flutter test"),
                                QStringLiteral("npm run test"), QStringLiteral("npm run lint"),
                                QStringLiteral("flutter analyze"), QStringLiteral("npm run test")}),
            (QStringList{QStringLiteral("flutter analyze"), QStringLiteral("npm run lint"),
                         QStringLiteral("flutter test"), QStringLiteral("npm run test"),
                         QStringLiteral("npm run build")}));
  EXPECT_EQ(ordenarValidadores({QStringLiteral("cargo test"), QStringLiteral("cargo check")}),
            (QStringList{QStringLiteral("cargo check"), QStringLiteral("cargo test")}));
  EXPECT_EQ(prioridadeDoValidador(QStringLiteral("make compile")), 2);
  EXPECT_EQ(prioridadeDoValidador(QStringLiteral("./rodar")), 3);
  EXPECT_EQ(prioridadeDoValidador(QStringLiteral("npm run typecheck")), 0);

  for (const auto &[texto, segredo] : std::initializer_list<std::pair<const char *, bool>>{
           {"Abc12345", true}, {"A1b2c3", true}, {"A1b2c", false}, {"abc12345", false},
           {"ABCDEFGH", false}, {"Abc 12345", false}, {"y", false}, {"", false}}) {
    EXPECT_EQ(pareceSegredo(QString::fromUtf8(texto)), segredo) << texto;
  }
}

namespace {

class ConfiguracoesDeExecucao : public ComPastas {
protected:
  void escrever(const QString &rel, const QByteArray &b) {
    const QString c = temporaria(QStringLiteral("proj/") + rel);
    QDir().mkpath(QFileInfo(c).absolutePath());
    QFile f(c);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
  }
  QList<ConfiguracaoExecucaoProjeto> descobrir() {
    return rodar(ConfiguracoesExecucaoProjeto::descobrir(temporaria(QStringLiteral("proj"))));
  }
};

} // namespace

TEST_F(ConfiguracoesDeExecucao, ArquivosDoProjetoEDoEditorNaOrdem) {
  escrever(QStringLiteral(".vexora/run.json"),
           R"({"configurations":[{"name":" Servidor ","command":"npm start","debugCommand":"node inspect app.js"},
               {"name":"sem comando"}, 7, {"name":"Build","command":"make all"}]})");
  escrever(QStringLiteral(".vscode/tasks.json"), R"({
    // the editor's own comments
    "version": "2.0.0",
    /* a block
       comment */
    "tasks": [
      {"label": "Build", "command": "make", "args": ["all"]},
      {"label": "Build", "command": "make all"},
      {"label": "url", "command": "curl", "args": ["http://x//y", "a\"b"]},
      {"label": "chaves", "command": "echo", "args": ["a,}", "b, ]"],},
    ],
  })");
  escrever(QStringLiteral(".vscode/launch.json"), R"({"configurations": [
    {"name": "Node", "type": "node", "request": "launch", "program": "app.js", "args": ["--porta", "8080"]},
    {"name": "Anexar", "type": "node", "request": "attach", "program": "app.js"},
    {"name": "Variavel", "type": "node", "program": "${workspaceFolder}/app.js"},
    {"name": "Runtime", "type": "node", "program": "app.js", "runtimeExecutable": "/opt/node 20/bin/node"},
    {"type": "python", "program": "main.py"},
    {"name": "App", "type": "dart", "program": "lib/main.dart"},
    {"name": "Cli", "type": "dart", "program": "bin/cli.dart"},
    {"name": "Go", "type": "go", "program": "cmd/x"},
    {"name": "Outro", "type": "cppdbg", "program": "a.out"}
  ]})");
  using C = ConfiguracaoExecucaoProjeto;
  const QString run = QStringLiteral(".vexora/run.json"), tasks = QStringLiteral(".vscode/tasks.json"),
                launch = QStringLiteral(".vscode/launch.json");
  const QList<C> esperadas{
      C{QStringLiteral("Servidor"), QStringLiteral("npm start"), QStringLiteral("node inspect app.js"), run},
      C{QStringLiteral("Build"), QStringLiteral("make all"), QString(), run},
      C{QStringLiteral("Build"), QStringLiteral("make \"all\""), QString(), tasks},
      C{QStringLiteral("url"), QStringLiteral("curl \"http://x//y\" \"a\\\"b\""), QString(), tasks},
      // A comma before a closing bracket inside a string stays.
      C{QStringLiteral("chaves"), QStringLiteral("echo \"a,}\" \"b, ]\""), QString(), tasks},
      C{QStringLiteral("Node"), QStringLiteral("node \"app.js\" \"--porta\" \"8080\""),
        QStringLiteral("node inspect \"app.js\" \"--porta\" \"8080\""), launch},
      C{QStringLiteral("Runtime"), QStringLiteral("\"/opt/node 20/bin/node\" \"app.js\""), QString(), launch},
      C{QStringLiteral("main.py"), QStringLiteral("python \"main.py\""), QStringLiteral("python -m pdb \"main.py\""),
        launch},
      C{QStringLiteral("App"), QStringLiteral("flutter run -t \"lib/main.dart\""),
        QStringLiteral("flutter run --debug -t \"lib/main.dart\""), launch},
      C{QStringLiteral("Cli"), QStringLiteral("dart run \"bin/cli.dart\""),
        QStringLiteral("dart --enable-vm-service run \"bin/cli.dart\""), launch},
      C{QStringLiteral("Go"), QStringLiteral("go run \"cmd/x\""), QStringLiteral("dlv debug \"cmd/x\" --"), launch},
  };
  const QList<C> achadas = descobrir();
  ASSERT_EQ(achadas.size(), esperadas.size());
  for (qsizetype i = 0; i < esperadas.size(); ++i) {
    EXPECT_EQ(achadas[i].nome, esperadas[i].nome) << i;
    EXPECT_EQ(achadas[i].comando, esperadas[i].comando) << i;
    EXPECT_EQ(achadas[i].comandoDebug, esperadas[i].comandoDebug) << i;
    EXPECT_EQ(achadas[i].origem, esperadas[i].origem) << i;
  }
  EXPECT_TRUE(achadas[0].permiteDebug());
  EXPECT_FALSE(achadas[6].permiteDebug());
}

TEST_F(ConfiguracoesDeExecucao, ArquivosRuinsOuGrandesNaoContam) {
  EXPECT_TRUE(descobrir().isEmpty());
  // 300 KB of launch file: none of it.
  QByteArray grande = R"({"configurations":[{"name":"N","type":"node","program":"a.js"}],"x":")";
  grande += QByteArray(300 * 1024, 'a') + "\"}";
  escrever(QStringLiteral(".vscode/launch.json"), grande);
  escrever(QStringLiteral(".vscode/tasks.json"), "{\"tasks\": [{\"label\": \"a\", \"command\": \"\xff\xfe\"}]}");
  escrever(QStringLiteral(".vexora/run.json"), "[1, 2]");
  EXPECT_TRUE(descobrir().isEmpty());
  // More than 80: the first 80 in file order; NUL and 4,001 characters left out.
  QByteArray muitas = R"({"configurations":[{"name":"nul","command":"a\u0000b"},{"name":"longo","command":")";
  muitas += QByteArray(4001, 'x') + "\"}";
  for (int i = 0; i < 90; ++i) muitas += ",{\"name\":\"c" + QByteArray::number(i) + "\",\"command\":\"echo\"}";
  muitas += "]}";
  escrever(QStringLiteral(".vexora/run.json"), muitas);
  const QList<ConfiguracaoExecucaoProjeto> l = descobrir();
  ASSERT_EQ(l.size(), 80);
  EXPECT_EQ(l.first().nome, QStringLiteral("c0"));
  EXPECT_EQ(l.last().nome, QStringLiteral("c79"));
}

TEST(SemComentarios, SoForaDeTextos) {
  EXPECT_EQ(ConfiguracoesExecucaoProjeto::_semComentarios(QStringLiteral("[1, 2 , \n ]")), QStringLiteral("[1, 2 ]"));
  EXPECT_EQ(ConfiguracoesExecucaoProjeto::_semComentarios(QStringLiteral("{\"a\": \"x, }\", // c\n}")),
            QStringLiteral("{\"a\": \"x, }\"}"));
  EXPECT_EQ(ConfiguracoesExecucaoProjeto::_semComentarios(QStringLiteral("[\"\\\"//\", /* c */ 1]")),
            QStringLiteral("[\"\\\"//\",  1]"));
}

// The database commands as Windows' PowerShell terminal reads them: the
// query quoted in PowerShell's own way (a POSIX quote there would let a
// quote in the query end the literal), and no printf or "||".
TEST_F(ConfiguracoesDeExecucao, ComandosDoBancoNoPowerShell) {
  const GanchosDePermissoes antes = ganchosDePermissoes();
  abrirPermissoes(ganchosDePermissoes());
  Projetos projetos{nullptr};
  Checkpoints checkpoints{QString()};
  Ferramentas f{&projetos, &checkpoints};
  QStringList rodados;
  f.ganchos.comandos.rodar = [&rodados](QString, QString comando, std::optional<QString>,
                                        QString) -> QCoro::Task<std::optional<SaidaDoTerminal>> {
    rodados << comando;
    SaidaDoTerminal s;
    s.textoLimpo = QStringLiteral("1");
    s.codigo = 0;
    s.deuCerto = true;
    co_return s;
  };
  f.ganchos.comandos.emPowerShell = [](QString) { return true; };
  ContextoDaChamada c;
  Projeto p;
  p.nome = QStringLiteral("proj");
  p.caminho = temporaria(QStringLiteral("proj"));
  c.projeto = p;
  const Json args{{"sql", "SELECT 'it''s' AS x, 'd\u2019agua' AS y"}};
  for (const char *marcador : {"wp-config.php", "artisan", "manage.py"}) {
    escrever(QString::fromLatin1(marcador), "x");
    EXPECT_TRUE(rodar(f.executar(QStringLiteral("consultar_banco"), args, c)).ok) << marcador;
    QFile::remove(temporaria(QStringLiteral("proj/")) + QString::fromLatin1(marcador));
  }
  const QStringList esperados{
      QStringLiteral("wp db query 'SELECT ''it''''s'' AS x, ''d\u2019\u2019agua'' AS y' --skip-column-names"),
      QStringLiteral("php artisan tinker '--execute=echo json_encode(DB::select(''SELECT \\''it\\''\\''s\\'' AS x, "
                     "\\''d\u2019\u2019agua\\'' AS y''));'"),
      QStringLiteral("$consulta = 'SELECT ''it''''s'' AS x, ''d\u2019\u2019agua'' AS y'; $consulta | python3 manage.py "
                     "dbshell; if (-not $?) { $consulta | python manage.py dbshell }"),
  };
  ASSERT_EQ(rodados.size(), esperados.size());
  for (qsizetype i = 0; i < esperados.size(); ++i) EXPECT_EQ(rodados[i], esperados[i]) << rodados[i].toStdString();
  ganchosDePermissoes() = antes;
}
