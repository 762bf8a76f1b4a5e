// The agent's command tools over a real bash in a pseudo-terminal: exit
// codes, prompts answered, a Django project's real database read through
// its own shell, stand-ins of wp-cli and PHP that show what they were given,
// and a real pytest run by the validation tool.
#include "apoio.h"

#include "core/ferramentas/despachante.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "core/terminal/comandos_das_ferramentas.h"
#include "data/base/console.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

class FerramentasDeComando : public ComTerminais {
protected:
  void SetUp() override {
    ComTerminais::SetUp();
    // The command that is meant to outlast its silence waits 1.5 s; an
    // answer's output is gathered until 1 s of quiet.
    Terminal::tempos.silencio = [](QString c) {
      return c.contains(QStringLiteral("sleep 5")) ? std::chrono::milliseconds(1500) : silencioDeTeste(c);
    };
    Terminal::tempos.quietudeDaResposta = std::chrono::milliseconds(1000);
    rodar(permissoes->definir(Capacidade::arquivos, Permissao::permitir));
    antes = ganchosDePermissoes();
    ligarPortas();
    // The shell finds the system Python (Django, pytest) first, and the
    // test's stand-ins.
    bin = temporaria(QStringLiteral("bin"));
    QDir().mkpath(bin);
    QFile::link(QStringLiteral("/usr/bin/python3"), bin + QStringLiteral("/python3"));
    QFile::link(QStringLiteral("/usr/bin/python3"), bin + QStringLiteral("/python"));
    const QString shell = temporaria(QStringLiteral("shell-do-teste"));
    escreverEm(shell, "#!/bin/sh\nPATH='" + bin.toUtf8() + "':$PATH\nexport PATH\nexec /bin/bash --norc \"$@\"\n");
    QFile::setPermissions(shell, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    servicos.shell = shell;
    terminais = std::make_unique<Terminais>(servicos);
    ligarComandosAoTerminal(ferramentas.ganchos.comandos, *terminais);
    pasta = temporaria(QStringLiteral("proj"));
    QDir().mkpath(pasta);
    usarProjeto(pasta);
    contexto.conversaId = QStringLiteral("c1");
    contexto.mensagemId = QStringLiteral("resposta-1");
  }
  void TearDown() override {
    rodar(terminais->fecharTodos());
    terminais.reset();
    ganchosDePermissoes() = antes;
    ComTerminais::TearDown();
  }
  // The tools ask the fixture's permission service, as the program's do.
  void ligarPortas() {
    GanchosDePermissoes &g = ganchosDePermissoes();
    Permissoes *p = permissoes.get();
    g.exigir = [p](QString porta, QString pedido) -> QCoro::Task<void> {
      co_await p->exigir(*CapacidadeInfo::deId(porta), pedido);
    };
    g.autorizar = [p](QString porta, QString pedido) -> QCoro::Task<bool> {
      const bool sim = co_await p->autorizar(*CapacidadeInfo::deId(porta), pedido);
      co_return sim;
    };
    g.confirmar = [p](QString porta, QString pedido, QString motivo, QString aviso) -> QCoro::Task<void> {
      co_await p->exigirConfirmacaoSempre(*CapacidadeInfo::deId(porta), pedido, motivo, aviso);
    };
    g.de = [p](QString porta) { return nomeDe(p->de(*CapacidadeInfo::deId(porta))); };
    g.dentroDaCerca = [p](QString c) { return p->dentroDaCerca(c); };
    g.portaDaRecusa = [](std::exception_ptr e) -> std::optional<QString> {
      try {
        std::rethrow_exception(e);
      } catch (const SemPermissao &s) {
        return CapacidadeInfo::id(s.capacidade);
      } catch (const RecusaDePorta &r) {
        return r.porta;
      } catch (...) {
        return std::nullopt;
      }
    };
  }
  // The person's answers to the questions, in order; none once they run out.
  void responder(QList<std::optional<bool>> r) {
    respostas = std::move(r);
    permissoes->aoPedirAutorizacao = [this](Capacidade c, QString t) -> QCoro::Task<std::optional<bool>> {
      perguntas << qMakePair(c, t);
      if (respostas.isEmpty()) co_return std::nullopt;
      co_return respostas.takeFirst();
    };
  }
  void usarProjeto(const QString &caminho) {
    Projeto p;
    p.nome = QFileInfo(caminho).fileName();
    p.caminho = caminho;
    contexto.projeto = p;
  }
  static void escreverEm(const QString &c, const QByteArray &b) {
    QDir().mkpath(QFileInfo(c).absolutePath());
    QFile f(c);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
  }
  void escrever(const QString &rel, const QByteArray &b) const { escreverEm(pasta + QLatin1Char('/') + rel, b); }
  void executavel(const QString &nome, const QByteArray &b) const {
    const QString c = bin + QLatin1Char('/') + nome;
    escreverEm(c, b);
    QFile::setPermissions(c, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  RespostaFerramenta chamar(const QString &nome, const Json &args) {
    PedidoFerramenta p;
    p.id = QStringLiteral("x");
    p.nome = nome;
    p.argumentos = args;
    return rodar(ferramentas.atender(p, contexto));
  }
  static QString sqlite(const QString &banco, const QString &sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {banco, sql});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }

  GanchosDePermissoes antes;
  std::unique_ptr<Terminais> terminais;
  QString bin;
  QString pasta;
  Projetos projetos{nullptr};
  Checkpoints checkpoints{QString()};
  Ferramentas ferramentas{&projetos, &checkpoints};
  ContextoDaChamada contexto;
  QList<std::optional<bool>> respostas;
  QList<QPair<Capacidade, QString>> perguntas;
};

} // namespace

TEST_F(FerramentasDeComando, ComandoRodaNaPastaDoProjetoEDizComoTerminou) {
  RespostaFerramenta r = chamar(QStringLiteral("rodar_comando"), Json{{"comando", "pwd; echo oi"}});
  EXPECT_TRUE(r.ok) << r.texto.toStdString();
  EXPECT_EQ(r.rotulo, QStringLiteral("Executou pwd; echo oi"));
  // Only the command's own output: no echo of the typed line, no prompt.
  EXPECT_EQ(r.texto, pasta + QStringLiteral("\noi\n"));
  EXPECT_FALSE(r.texto.contains(QStringLiteral("vexora rc="))) << r.texto.toStdString();
  EXPECT_EQ(r.detalhe, QStringLiteral("pwd; echo oi"));
  // The permission history names what the agent ran.
  bool anotado = false;
  for (const Registro &x : permissoes->historico()) anotado = anotado || x.pedido.contains(QStringLiteral("echo oi"));
  EXPECT_TRUE(anotado);

  struct Caso {
    Json args;
    bool ok;
    const char *rotulo;
    const char *inicio;
  };
  const std::vector<Caso> casos{
      {Json{{"comando", "echo quase; (exit 2)"}, {"duracao_estimada_segundos", 59}}, false,
       "Falhou echo quase; (exit 2)", "[saiu com código 2]\n"},
      {Json{{"comando", "programa_que_nao_existe_w44 --versao"}}, false, "Falhou programa_que_nao_existe_w44 --versao",
       "[saiu com código 127]\n[programa_que_nao_existe_w44 não está instalado nesta máquina. Não adianta repetir o "
       "comando: avise a pessoa e ofereça o link de instalação.]\n"},
      // Silent past the limit: the time note, and no exit code; the
      // background tool is not named while the program lacks it.
      {Json{{"comando", "sleep 5"}}, false, "Falhou sleep 5",
       "[passou do tempo sem terminar; se ele espera alguém digitar, rode de outro jeito]"},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.args.dump());
    r = chamar(QStringLiteral("rodar_comando"), c.args);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.rotulo, QString::fromUtf8(c.rotulo));
    EXPECT_TRUE(r.texto.startsWith(QString::fromUtf8(c.inicio))) << r.texto.toStdString();
    EXPECT_FALSE(r.texto.contains(QStringLiteral("vexora rc=")));
  }
  r = chamar(QStringLiteral("rodar_comando"), Json{{"comando", "sleep 5"}});
  EXPECT_FALSE(r.texto.contains(QStringLiteral("[saiu com código"))) << r.texto.toStdString();
  // The terminal is still usable after the interrupted one.
  r = chamar(QStringLiteral("rodar_comando"), Json{{"comando", "echo depois"}});
  EXPECT_TRUE(r.ok) << r.texto.toStdString();
}

// The model reads the output as the command printed it: a status column's
// leading blank, an empty first line, the last line break; the notes on
// lines of their own ahead of it.
TEST_F(FerramentasDeComando, SaidaVaiComoFoiImpressa) {
  escrever(QStringLiteral("README.md"), "oi\n");
  for (const QStringList &args :
       {QStringList{QStringLiteral("init"), QStringLiteral("-q")},
        QStringList{QStringLiteral("add"), QStringLiteral("README.md")},
        QStringList{QStringLiteral("-c"), QStringLiteral("user.name=t"), QStringLiteral("-c"),
                    QStringLiteral("user.email=t@t"), QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("um")}}) {
    QProcess git;
    git.setWorkingDirectory(pasta);
    git.start(QStringLiteral("git"), args);
    ASSERT_TRUE(git.waitForFinished(20000) && git.exitCode() == 0);
  }
  escrever(QStringLiteral("README.md"), "oi de novo\n");
  struct Caso {
    const char *comando;
    bool ok;
    const char *texto;
  };
  const std::vector<Caso> casos{
      {"git status --short", true, " M README.md\n"},
      {"printf '\\n  recuado\\n'", true, "\n  recuado\n"},
      {"printf '  sem fim de linha'", true, "  sem fim de linha"},
      {"printf ' a\\n'; (exit 3)", false, "[saiu com código 3]\n a\n"},
      {"(exit 4)", false, "[saiu com código 4]"},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.comando);
    const RespostaFerramenta r = chamar(QStringLiteral("rodar_comando"), Json{{"comando", c.comando}});
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.texto, QString::fromUtf8(c.texto));
  }
}

TEST_F(FerramentasDeComando, ChamadasQueNaoRodamNada) {
  const QString criado = pasta + QStringLiteral("/criado");
  responder({false});
  struct Caso {
    Json args;
    const char *texto;
    const char *rotulo;
  };
  const std::vector<Caso> casos{
      {Json{{"comando", "echo a"}, {"duracao_estimada_segundos", "muito"}},
       "Erro em rodar_comando: duracao_estimada_segundos precisa ser um número; nada foi feito.", "Falhou: echo a"},
      {Json{{"comando", "echo a"}, {"duracao_estimada_segundos", Json::array()}},
       "Erro em rodar_comando: duracao_estimada_segundos precisa ser um número; nada foi feito.", "Falhou: echo a"},
      {Json::object(), "Erro em rodar_comando: Falta o argumento obrigatório comando; nada foi feito.", "Falhou: "},
      // A line kill or an Enter inside the text would run what the gate
      // never saw.
      {Json{{"comando", "echo a\x15touch criado"}},
       "Erro em rodar_comando: O comando tem caracteres de controle, que o terminal leria como teclas; nada foi "
       "executado.",
       "Falhou: echo a\x15touch criado"},
      {Json{{"comando", "echo a\rtouch criado"}},
       "Erro em rodar_comando: O comando tem caracteres de controle, que o terminal leria como teclas; nada foi "
       "executado.",
       "Falhou: echo a touch criado"},
      {Json{{"comando", "xdg-open site/index.html"}},
       "Não abra HTML/SVG pela associação do sistema. Verifique o arquivo sem interface; a pessoa escolhe depois Testar "
       "no Vexora ou Testar no navegador.",
       "Prévia não aberta automaticamente"},
      // The disk-wide scan is asked first, and the person said no.
      {Json{{"comando", "find / -name segredo.txt"}},
       "Sem permissão para rodar_comando. Terminal deste computador: recusado.", "Recusado: find / -name segredo.txt"},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.args.dump());
    const RespostaFerramenta r = chamar(QStringLiteral("rodar_comando"), c.args);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.texto, QString::fromUtf8(c.texto));
    EXPECT_EQ(r.rotulo, QString::fromUtf8(c.rotulo));
  }
  ASSERT_EQ(perguntas.size(), 1);
  EXPECT_TRUE(perguntas[0].second.contains(QStringLiteral("varrer o disco inteiro: find / -name segredo.txt")))
      << perguntas[0].second.toStdString();
  EXPECT_FALSE(QFileInfo::exists(criado));
  // Nothing reached a terminal.
  EXPECT_EQ(terminais->existente(QStringLiteral("c1")), nullptr);
}

TEST_F(FerramentasDeComando, ProjetoSemDesfazerGanhaANotaEUmTrabalhadorUsaOTerminalDaConversa) {
  QStringList perguntadas;
  ferramentas.ganchos.comandos.semDesfazerDeComando = [&](QString p) {
    perguntadas << p;
    return true;
  };
  ferramentas.ganchos.comandos.conversaDoTrabalhador = [](QString c) -> std::optional<QString> {
    if (c == u"filho") return QStringLiteral("c1");
    return std::nullopt;
  };
  contexto.conversaId = QStringLiteral("filho");
  const RespostaFerramenta r = chamar(QStringLiteral("rodar_comando"), Json{{"comando", "echo feito"}});
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.texto.startsWith(QStringLiteral("[este projeto não está sob Git: o que ESTE comando mudar por fora das "
                                                "ferramentas não terá desfazer]\n")))
      << r.texto.toStdString();
  EXPECT_EQ(perguntadas, QStringList{pasta});
  EXPECT_NE(terminais->existente(QStringLiteral("c1")), nullptr);
  EXPECT_EQ(terminais->existente(QStringLiteral("filho")), nullptr);
  // A conversation without a project runs in the terminal's own folder and
  // asks nothing about undo.
  contexto.projeto.reset();
  EXPECT_TRUE(chamar(QStringLiteral("rodar_comando"), Json{{"comando", "echo sem projeto"}}).ok);
  EXPECT_EQ(perguntadas.size(), 1);
}

TEST_F(FerramentasDeComando, PerguntaDoComandoRespondidaSemGuardarOSegredo) {
  RespostaFerramenta r = chamar(QStringLiteral("rodar_comando"),
                                Json{{"comando", "read -p 'Senha do banco: ' s; echo \"tamanho=${#s}\""}});
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.texto.startsWith(QStringLiteral("[o comando está esperando uma resposta e continua rodando. Use "
                                                "responder_no_terminal para digitar o que ele pediu]\n")))
      << r.texto.toStdString();
  console::Captura console;
  r = chamar(QStringLiteral("responder_no_terminal"), Json{{"texto", "Abc12345"}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Respondeu no terminal"));
  EXPECT_TRUE(r.texto.contains(QStringLiteral("tamanho=8"))) << r.texto.toStdString();
  EXPECT_TRUE(r.detalhe.isEmpty());
  EXPECT_EQ(console.contar(QStringLiteral("[terminal] resposta com cara de segredo — não registrada")), 1);
  for (const QString &l : console.linhas()) EXPECT_FALSE(l.contains(QStringLiteral("Abc12345")));
  for (const Registro &x : permissoes->historico()) EXPECT_FALSE(x.pedido.contains(QStringLiteral("Abc12345")));

  // "false" as text still sends the Enter; a plain answer is shown.
  chamar(QStringLiteral("rodar_comando"), Json{{"comando", "read -p 'Continuar? [s/N] ' x; echo \"veio=$x\""}});
  r = chamar(QStringLiteral("responder_no_terminal"), Json{{"texto", "s"}, {"enter", "false"}});
  EXPECT_TRUE(r.texto.contains(QStringLiteral("veio=s"))) << r.texto.toStdString();
  EXPECT_EQ(r.detalhe, QStringLiteral("s"));
  // Without Enter the line waits: the screen shows the typed text only.
  chamar(QStringLiteral("rodar_comando"), Json{{"comando", "read -p 'Nome? ' x; echo \"nome=$x\""}});
  r = chamar(QStringLiteral("responder_no_terminal"), Json{{"texto", "ana"}, {"enter", false}});
  EXPECT_FALSE(r.texto.contains(QStringLiteral("nome=ana"))) << r.texto.toStdString();
  r = chamar(QStringLiteral("responder_no_terminal"), Json{{"texto", ""}});
  EXPECT_TRUE(r.texto.contains(QStringLiteral("nome=ana"))) << r.texto.toStdString();

  // A closed gate types nothing.
  rodar(permissoes->definir(Capacidade::terminalLocal, Permissao::negar));
  chamar(QStringLiteral("rodar_comando"), Json{{"comando", "echo nunca"}});
  r = chamar(QStringLiteral("responder_no_terminal"), Json{{"texto", "y"}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.texto, QStringLiteral("Sem permissão para responder_no_terminal. Terminal deste computador: recusado."));
  // A conversation whose terminal never opened.
  rodar(permissoes->definir(Capacidade::terminalLocal, Permissao::permitir));
  contexto.conversaId = QStringLiteral("outra");
  r = chamar(QStringLiteral("responder_no_terminal"), Json{{"texto", "y"}});
  EXPECT_EQ(r.texto, QStringLiteral("O terminal não está aberto."));
}

// A Django project over SQLite: manage.py dbshell gives the rows, and every
// query that writes or makes the database shell run something is refused
// before a terminal sees it.
TEST_F(FerramentasDeComando, BancoDoDjangoLidoPeloProprioShell) {
  escrever(QStringLiteral("manage.py"), "import os, sys\n"
                                        "os.environ.setdefault('DJANGO_SETTINGS_MODULE', 'config')\n"
                                        "from django.core.management import execute_from_command_line\n"
                                        "execute_from_command_line(sys.argv)\n");
  escrever(QStringLiteral("config.py"), "from pathlib import Path\nSECRET_KEY = 'teste'\nINSTALLED_APPS = []\n"
                                        "DATABASES = {'default': {'ENGINE': 'django.db.backends.sqlite3', "
                                        "'NAME': Path(__file__).parent / 'db.sqlite3'}}\n");
  const QString banco = pasta + QStringLiteral("/db.sqlite3");
  sqlite(banco, QStringLiteral("CREATE TABLE pedidos(id INTEGER PRIMARY KEY, nome TEXT);"
                               "INSERT INTO pedidos(nome) VALUES ('bolo'), ('torta; -- doce');"));
  RespostaFerramenta r =
      chamar(QStringLiteral("consultar_banco"), Json{{"sql", "SELECT nome FROM pedidos ORDER BY id -- sem drop\n"}});
  EXPECT_TRUE(r.ok) << r.texto.toStdString();
  EXPECT_EQ(r.rotulo, QStringLiteral("Consultou o banco (Django (manage.py dbshell))"));
  EXPECT_TRUE(r.texto.contains(QStringLiteral("bolo"))) << r.texto.toStdString();
  EXPECT_TRUE(r.texto.contains(QStringLiteral("torta; -- doce"))) << r.texto.toStdString();
  r = chamar(QStringLiteral("consultar_banco"), Json{{"sql", "select count(*) from pedidos where nome = 'x';"}});
  EXPECT_TRUE(r.ok) << r.texto.toStdString();
  EXPECT_TRUE(r.texto.contains(QStringLiteral("0"))) << r.texto.toStdString();

  const QString canario = pasta + QStringLiteral("/canario");
  for (const char *sql :
       {"DELETE FROM pedidos", "SELECT 1; DROP TABLE pedidos", "WITH x AS (SELECT 1) DELETE FROM pedidos",
        "SELECT 1\n.shell touch canario", "SELECT 1\n.system touch canario", "SELECT 1 \\! touch canario",
        "SELECT * INTO copia FROM pedidos", "SELECT writefile('canario', 'x')", "SELECT edit('x', 'touch canario')",
        "SELECT '--'; DROP TABLE pedidos", "SELECT 1--x; DROP TABLE pedidos", "SELECT $$ -- $$; DROP TABLE pedidos",
        "SELECT 1 /*! ; DROP TABLE pedidos */", "/* select */ DELETE FROM pedidos", "", "PRAGMA writable_schema=1",
        "SELECT 1 INTO OUTFILE '/tmp/x'", "ＳＥＬＥＣＴ 1"}) {
    SCOPED_TRACE(sql);
    r = chamar(QStringLiteral("consultar_banco"), Json{{"sql", sql}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.rotulo, QStringLiteral("Consulta recusada"));
    EXPECT_TRUE(r.texto.startsWith(QStringLiteral("Só leitura por aqui: SELECT, SHOW, DESCRIBE ou EXPLAIN")));
  }
  EXPECT_FALSE(QFileInfo::exists(canario));
  EXPECT_EQ(sqlite(banco, QStringLiteral("SELECT count(*) FROM pedidos")), QStringLiteral("2"));
  EXPECT_EQ(sqlite(banco, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'copia'")),
            QStringLiteral("0"));
  // A long refused query is cut on the card's detail.
  r = chamar(QStringLiteral("consultar_banco"), Json{{"sql", "DELETE FROM pedidos WHERE nome = '" +
                                                                 std::string(100, 'a') + "'"}});
  EXPECT_EQ(r.detalhe.size(), 61);
  EXPECT_TRUE(r.detalhe.endsWith(QStringLiteral("…")));

  // Without a marker file there is no way in; without a project, nothing.
  usarProjeto(temporaria(QStringLiteral("vazio")));
  QDir().mkpath(contexto.projeto->caminho);
  r = chamar(QStringLiteral("consultar_banco"), Json{{"sql", "SELECT 1"}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Não achei como falar com o banco"));
  EXPECT_EQ(r.detalhe, contexto.projeto->caminho);
  contexto.projeto.reset();
  r = chamar(QStringLiteral("consultar_banco"), Json{{"sql", "SELECT 1"}});
  EXPECT_EQ(r.texto, QStringLiteral("Erro em consultar_banco: Abra um projeto antes."));
}

// wp-cli wins over artisan, and both get the query as one argument through
// the shell's quoting, quotes and backslash-free text intact.
TEST_F(FerramentasDeComando, WordPressELaravelRecebemAConsultaInteira) {
  const QByteArray mostrar = "#!/bin/sh\nfor a in \"$@\"; do printf '<%s>\\n' \"$a\"; done\n";
  executavel(QStringLiteral("wp"), mostrar);
  executavel(QStringLiteral("php"), mostrar);
  escrever(QStringLiteral("wp-config.php"), "<?php\n");
  escrever(QStringLiteral("artisan"), "#!/usr/bin/env php\n");
  const char *sql = "SELECT 'it''s' AS x, \"$HOME\" AS y";
  RespostaFerramenta r = chamar(QStringLiteral("consultar_banco"), Json{{"sql", sql}});
  EXPECT_TRUE(r.ok) << r.texto.toStdString();
  EXPECT_EQ(r.rotulo, QStringLiteral("Consultou o banco (WordPress (wp-cli))"));
  EXPECT_EQ(r.texto, QStringLiteral("<db>\n<query>\n<SELECT 'it''s' AS x, \"$HOME\" AS y>\n<--skip-column-names>"))
      << r.texto.toStdString();
  QFile::remove(pasta + QStringLiteral("/wp-config.php"));
  r = chamar(QStringLiteral("consultar_banco"), Json{{"sql", sql}});
  EXPECT_EQ(r.rotulo, QStringLiteral("Consultou o banco (Laravel (artisan tinker))"));
  EXPECT_EQ(r.texto, QStringLiteral("<artisan>\n<tinker>\n<--execute=echo json_encode(DB::select('SELECT \\'it\\'\\'s\\' "
                                    "AS x, \"$HOME\" AS y'));>"))
      << r.texto.toStdString();
}

// The validators the project declares, run for real: pytest green and red,
// npm scripts in order up to the first failure, the project map's list
// before the marker files.
TEST_F(FerramentasDeComando, ValidacaoRodaOsValidadoresDoProjeto) {
  // npm and pytest may stay silent a while as they start on a busy machine.
  Terminal::tempos.silencio = [](QString) { return std::chrono::milliseconds(60000); };
  RespostaFerramenta r = chamar(QStringLiteral("validar_projeto"), Json::object());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Nenhum validador encontrado"));
  EXPECT_EQ(r.detalhe, pasta);
  EXPECT_EQ(terminais->existente(QStringLiteral("c1")), nullptr);

  escrever(QStringLiteral("pyproject.toml"), "[project]\nname = \"fixture\"\n");
  escrever(QStringLiteral("requirements.txt"), "pytest\n");
  escrever(QStringLiteral("test_conta.py"), "def test_soma():\n    assert 1 + 1 == 2\n");
  r = chamar(QStringLiteral("validar_projeto"), Json::object());
  EXPECT_TRUE(r.ok) << r.texto.toStdString();
  EXPECT_EQ(r.rotulo, QStringLiteral("Projeto validado"));
  EXPECT_TRUE(r.texto.startsWith(QStringLiteral("$ python -m pytest\n"))) << r.texto.toStdString();
  EXPECT_TRUE(r.texto.contains(QStringLiteral("1 passed"))) << r.texto.toStdString();
  EXPECT_EQ(r.detalhe, QStringLiteral("python -m pytest"));

  escrever(QStringLiteral("test_conta.py"), "def test_soma():\n    assert 1 + 1 == 3\n");
  r = chamar(QStringLiteral("validar_projeto"), Json{{"nivel", "completo"}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Falhou validação: python -m pytest"));
  EXPECT_TRUE(r.texto.contains(QStringLiteral("1 failed"))) << r.texto.toStdString();
  EXPECT_EQ(r.detalhe, QStringLiteral("python -m pytest"));
  QFile::remove(pasta + QStringLiteral("/pyproject.toml"));
  QFile::remove(pasta + QStringLiteral("/requirements.txt"));

  // lint passes, test fails, build never runs.
  escrever(QStringLiteral("package.json"),
           R"({"name":"f","scripts":{"build":"node -e \"console.log('construiu')\"","test":"node -e \"process.exit(3)\"","lint":"node -e \"console.log('lint ok')\""}})");
  r = chamar(QStringLiteral("validar_projeto"), Json{{"nivel", "completo"}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Falhou validação: npm run test"));
  EXPECT_TRUE(r.texto.startsWith(QStringLiteral("$ npm run lint\n"))) << r.texto.toStdString();
  EXPECT_TRUE(r.texto.contains(QStringLiteral("lint ok"))) << r.texto.toStdString();
  EXPECT_TRUE(r.texto.contains(QStringLiteral("\n\n$ npm run test\n"))) << r.texto.toStdString();
  EXPECT_FALSE(r.texto.contains(QStringLiteral("construiu"))) << r.texto.toStdString();
  // "Completo" is not "completo": the first one only.
  r = chamar(QStringLiteral("validar_projeto"), Json{{"nivel", "Completo"}});
  EXPECT_TRUE(r.ok) << r.texto.toStdString();
  EXPECT_EQ(r.detalhe, QStringLiteral("npm run lint"));

  // The map's validators come first; a failing map falls back to the files.
  ferramentas.ganchos.comandos.validadoresDoMapa = [](QString) -> QCoro::Task<QStringList> {
    co_return QStringList{QStringLiteral("echo teste-do-mapa"), QStringLiteral("echo lint-do-mapa")};
  };
  r = chamar(QStringLiteral("validar_projeto"), Json::object());
  EXPECT_EQ(r.detalhe, QStringLiteral("echo lint-do-mapa"));
  ferramentas.ganchos.comandos.validadoresDoMapa = [](QString) -> QCoro::Task<QStringList> {
    throw std::runtime_error("sem mapa");
    co_return QStringList();
  };
  r = chamar(QStringLiteral("validar_projeto"), Json::object());
  EXPECT_EQ(r.detalhe, QStringLiteral("npm run lint"));

  // A marker bigger than any marker needs is not read.
  QByteArray grande = R"({"scripts":{"test":"x"},"pad":")";
  grande += QByteArray(2 * 1024 * 1024, 'a') + "\"}";
  escrever(QStringLiteral("package.json"), grande);
  ferramentas.ganchos.comandos.validadoresDoMapa = nullptr;
  r = chamar(QStringLiteral("validar_projeto"), Json::object());
  EXPECT_EQ(r.rotulo, QStringLiteral("Nenhum validador encontrado"));

  // Shared folders of another device validate there.
  contexto.projeto->onde = OndeMora::rede;
  r = chamar(QStringLiteral("validar_projeto"), Json::object());
  EXPECT_EQ(r.texto, QStringLiteral("Erro em validar_projeto: A validação precisa rodar no Desk que compartilha esta "
                                    "pasta. Conecte o executor daquele aparelho e tente novamente."));
}

// A command at the length the run configurations allow and an output far
// past the capture: both reach the model bounded and whole at the ends.
TEST_F(FerramentasDeComando, ComandoLongoESaidaEnorme) {
  Terminal::tempos.silencio = [](QString) { return std::chrono::milliseconds(30000); };
  const std::string longo = "echo " + std::string(3990, 'a') + " fim";
  RespostaFerramenta r = chamar(QStringLiteral("rodar_comando"), Json{{"comando", longo}});
  EXPECT_TRUE(r.ok) << r.texto.left(300).toStdString();
  EXPECT_TRUE(r.texto.endsWith(QString(3990, u'a') + QStringLiteral(" fim\n"))) << r.texto.right(300).toStdString();
  EXPECT_EQ(r.rotulo, QString(QStringLiteral("Executou echo ") + QString(52, u'a') + QStringLiteral("...")));
  r = chamar(QStringLiteral("rodar_comando"),
             Json{{"comando", "head -c 50000000 /dev/zero | tr '\\0' z; echo; echo acabou"}});
  EXPECT_TRUE(r.ok);
  EXPECT_LT(r.texto.size(), 620000);
  EXPECT_TRUE(r.texto.contains(QStringLiteral("miolo cortado"))) << r.texto.right(300).toStdString();
  EXPECT_TRUE(r.texto.endsWith(QStringLiteral("acabou\n"))) << r.texto.right(300).toStdString();
}

// The Laravel and WordPress routes answer rows from a real SQLite file: PHP
// itself evaluates the tinker text the tool writes (so a doubled quote in
// the query reaches SQLite as it was written), and the wp stand-in on the
// path records its arguments and asks sqlite3.
TEST_F(FerramentasDeComando, ArtisanEWpRespondemLinhasDoSqlite) {
  Terminal::tempos.silencio = [](QString) { return std::chrono::milliseconds(30000); };
  const QString banco = pasta + QStringLiteral("/database.sqlite");
  sqlite(banco, QStringLiteral("CREATE TABLE posts(id INTEGER PRIMARY KEY, titulo TEXT);"
                               "INSERT INTO posts(titulo) VALUES ('it''s'), ('a\\b'), ('fim');"));
  escrever(QStringLiteral("artisan"),
           "<?php\n"
           "if (($argv[1] ?? '') !== 'tinker' || strpos($argv[2] ?? '', '--execute=') !== 0) exit(2);\n"
           "class DB { static function select($sql) {\n"
           "  $pdo = new PDO('sqlite:' . __DIR__ . '/database.sqlite');\n"
           "  return $pdo->query($sql)->fetchAll(PDO::FETCH_OBJ); } }\n"
           "eval(substr($argv[2], strlen('--execute=')));\n");
  RespostaFerramenta r = chamar(QStringLiteral("consultar_banco"), Json{{"sql", "SELECT titulo FROM posts WHERE titulo <> 'it''s' ORDER BY id"}});
  EXPECT_TRUE(r.ok) << r.texto.toStdString();
  EXPECT_EQ(r.rotulo, QStringLiteral("Consultou o banco (Laravel (artisan tinker))"));
  EXPECT_EQ(r.texto, QStringLiteral(R"([{"titulo":"a\\b"},{"titulo":"fim"}])"));
  r = chamar(QStringLiteral("consultar_banco"), Json{{"sql", "SELECT count(*) AS n FROM posts WHERE titulo = 'it''s'"}});
  EXPECT_EQ(r.texto, QStringLiteral(R"([{"n":1}])")) << r.texto.toStdString();

  executavel(QStringLiteral("wp"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$PWD/.wp-args\"\n"
                                   "[ \"$1 $2\" = \"db query\" ] || exit 2\n"
                                   "exec sqlite3 -separator '\t' \"$PWD/database.sqlite\" \"$3\"\n");
  escrever(QStringLiteral("wp-config.php"), "<?php\n");
  r = chamar(QStringLiteral("consultar_banco"), Json{{"sql", "SELECT id, titulo FROM posts WHERE titulo = 'it''s' OR id = 3"}});
  EXPECT_TRUE(r.ok) << r.texto.toStdString();
  EXPECT_EQ(r.rotulo, QStringLiteral("Consultou o banco (WordPress (wp-cli))"));
  EXPECT_EQ(r.texto, QStringLiteral("1\tit's\n3\tfim"));
  QFile args(pasta + QStringLiteral("/.wp-args"));
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  EXPECT_EQ(args.readAll(), QByteArray("db\nquery\nSELECT id, titulo FROM posts WHERE titulo = 'it''s' OR id = 3\n"
                                       "--skip-column-names\n"));
}
