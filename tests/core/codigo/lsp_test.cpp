/*
 * Drives the language server client against a real clangd and a fake server, checking both the raw
 * replies and the Portuguese text made from them. Requests go to the one Lsp instance and return
 * tasks, which the tests run to the end; the reply's data then goes to ResumoLsp, or the error's
 * text is compared. Which servers seem installed is decided by the replaceable function
 * Lsp::acharExecutavel. That function, PATH and the permission hook are shared by the whole
 * process, so a test that changes one has to put it back. Lines and columns count from 1.
 */
#include "core/codigo/edicoes_lsp.h"
#include "core/codigo/lsp.h"
#include "core/codigo/lsp_resumo.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "apoio.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The children of this test still running (a language server left behind).
QString filhosVivos() {
  QProcess ps;
  // pgrep is itself a child of this process but never lists itself, so empty output means that no
  // other child is left.
  ps.start(QStringLiteral("pgrep"), {QStringLiteral("-P"), QString::number(QCoreApplication::applicationPid())});
  ps.waitForFinished();
  return QString::fromUtf8(ps.readAllStandardOutput()).trimmed();
}

// A server may need a moment to exit, so this polls for up to 10 s. The wait keeps the event loop
// running, which lets Qt handle the end of its processes.
bool semFilhos() {
  return QTest::qWaitFor([] { return filhosVivos().isEmpty(); }, 10000);
}

// A small C++ project: a header declaring a function, its definition, two
// sources calling it and a file with an undeclared name.
class ProjetoCpp : public ::testing::Test {
protected:
  void SetUp() override {
    antes = Lsp::acharExecutavel;
    // The expected paths are compared as text, so the root is made canonical first; a temporary
    // folder reached through a link would otherwise differ from the path reported back.
    raiz = caminhoCanonico(pasta.path());
    escrever(p("soma.h"), "#pragma once\nint soma(int a, int b);\n");
    escrever(p("soma.cpp"), "#include \"soma.h\"\nint soma(int a, int b) { return a + b; }\n");
    escrever(p("a.cpp"), "#include \"soma.h\"\nint usaA() {\n  int total = soma(1, 2);\n  return total;\n}\n");
    escrever(p("b.cpp"), "#include \"soma.h\"\nint usaB() { return soma(3, 4); }\n");
    escrever(p("erro.cpp"), "int f() { return naoDeclarado; }\n");
  }
  // Puts the finder back first, so a failure in the check cannot leak a fake one into later tests.
  // Each test of this fixture thereby also checks that its servers have ended.
  void TearDown() override {
    Lsp::acharExecutavel = antes;
    EXPECT_TRUE(semFilhos()) << filhosVivos().toStdString();
  }
  // Lists the four sources, which lets clangd learn of files nobody has opened. A source written
  // by a test but not listed here stays unknown to it.
  void comBancoDeCompilacao() {
    Json l = Json::array();
    for (const char *f : {"soma.cpp", "a.cpp", "b.cpp", "erro.cpp"}) {
      Json e = Json::object();
      e["directory"] = json::u8(raiz);
      e["file"] = json::u8(p(f));
      e["command"] = json::u8(QStringLiteral("clang++ -std=c++17 -c ") + p(f));
      l.push_back(e);
    }
    escrever(p("compile_commands.json"), QByteArray::fromStdString(l.dump()));
  }
  // Gives clangd the flags but no list of files, so it cannot know which other sources belong to
  // the project.
  void soFlags() { escrever(p("compile_flags.txt"), "-std=c++17\n"); }
  QString p(const char *rel) const { return raiz + QLatin1Char('/') + QString::fromUtf8(rel); }

  QTemporaryDir pasta;
  QString raiz;
  std::function<std::optional<QString>(const QString &)> antes;
};

// Turns the outcome of a task into text, so one comparison checks the type and the message
// together. An exception of type E gives its own text, any other standard exception gets a prefix
// that no expected message has, and success gives "não falhou". E is named by the caller, and T is
// deduced from the task.
template <class E, class T> QString falhaDe(QCoro::Task<T> &&t) {
  try {
    (void)rodar(std::move(t));
  } catch (const E &e) {
    return e.texto();
  } catch (const std::exception &e) {
    return QStringLiteral("outro tipo: ") + QString::fromUtf8(e.what());
  }
  return QStringLiteral("não falhou");
}

// A server may answer with a Location, which has uri, or a LocationLink, which has targetUri. With
// neither, the result is empty.
QString uriDe(const Json &local) {
  return json::qs(local.value("uri", local.value("targetUri", std::string())));
}

} // namespace

TEST_F(ProjetoCpp, ClangdRespondeDefinicaoReferenciasDescricaoSimbolosEChamadas) {
  soFlags();
  Lsp &lsp = Lsp::instance();
  // The answer is the declaration in soma.h, which a.cpp includes. The body is in soma.cpp, a file
  // that this clangd has not been told about.
  const ResultadoLsp def = rodar(lsp.definicao(QStringLiteral("a.cpp"), 3, 15, raiz));
  EXPECT_EQ(def.servidor, QStringLiteral("clangd"));
  EXPECT_EQ(def.operacao, QStringLiteral("definicao"));
  ASSERT_TRUE(def.dados.is_array() && !def.dados.empty()) << def.dados.dump();
  EXPECT_TRUE(uriDe(def.dados[0]).endsWith(QStringLiteral("/soma.h"))) << def.dados.dump();
  EXPECT_EQ(ResumoLsp::definicao(def.dados, raiz, def.servidor),
            QStringLiteral("Definição (clangd):\nsoma.h:2:5\n  1 | #pragma once\n> 2 | int soma(int a, int b);"));

  // The same position, now with an absolute path: both forms are accepted.
  const ResultadoLsp ref = rodar(lsp.referencias(p("a.cpp"), 3, 15, raiz));
  QStringList uris;
  for (const Json &l : ref.dados) uris << uriDe(l);
  // A fresh clangd without a compile database knows only the open file.
  EXPECT_EQ(uris, QStringList{uriDeArquivo(p("a.cpp"))}) << ref.dados.dump();

  const ResultadoLsp h = rodar(lsp.hover(QStringLiteral("a.cpp"), 3, 15, raiz));
  EXPECT_NE(h.dados.dump().find("int soma(int a, int b)"), std::string::npos) << h.dados.dump();
  EXPECT_TRUE(ResumoLsp::descricao(h.dados, h.servidor).startsWith(QStringLiteral("Descrição (clangd):\n")));

  const ResultadoLsp s = rodar(lsp.simbolos(QStringLiteral("a.cpp"), raiz));
  EXPECT_EQ(s.operacao, QStringLiteral("simbolos"));
  EXPECT_NE(s.dados.dump().find("usaA"), std::string::npos) << s.dados.dump();

  // Incoming calls from the definition's file, which clangd has read.
  const ResultadoLsp c = rodar(lsp.chamadas(QStringLiteral("a.cpp"), 3, 15, raiz, true, false));
  EXPECT_EQ(c.dados["item"]["name"], "soma") << c.dados.dump();
  EXPECT_TRUE(c.dados["entrada"].is_array()) << c.dados.dump();
  EXPECT_TRUE(c.dados["saida"].is_null());
  EXPECT_EQ(ResumoLsp::chamadas(c.dados, raiz, c.servidor),
            QStringLiteral("Chamadas de soma (soma.h:2) — clangd\nQuem chama (1):\n  a.cpp:3:15 usaA"));
  // clangd 14 has no outgoing calls: its own refusal comes back.
  EXPECT_EQ(falhaDe<ErroDeEstadoLsp>(lsp.chamadas(QStringLiteral("a.cpp"), 3, 15, raiz, false, true)),
            QStringLiteral("{code: -32601, message: method not found}"));
}

TEST_F(ProjetoCpp, ClangdDiagnosticaONomeNaoDeclarado) {
  soFlags();
  const ResultadoLsp d = rodar(Lsp::instance().diagnosticar(QStringLiteral("erro.cpp"), raiz));
  EXPECT_EQ(d.operacao, QStringLiteral("diagnosticos"));
  ASSERT_TRUE(d.dados.is_array() && !d.dados.empty()) << d.dados.dump();
  // The diagnostic is recognised by its code, so the wording of the message does not matter here.
  EXPECT_EQ(d.dados[0]["code"], "undeclared_var_use") << d.dados.dump();
}

TEST_F(ProjetoCpp, SemBancoDeCompilacaoRenomearFuncaoDoCabecalhoEhRecusadoEVariavelLocalPassa) {
  soFlags();
  Lsp &lsp = Lsp::instance();
  // soma is declared in a header, so files that clangd has not read could be calling it. Without a
  // list of sources the rename is refused as a whole instead of returning a partial edit.
  EXPECT_EQ(falhaDe<ErroDeEstadoLsp>(lsp.prepararRenomeacao(QStringLiteral("a.cpp"), 3, 15, QStringLiteral("adicao"), raiz)),
            QStringLiteral("O servidor clangd ainda não leu o projeto inteiro, e a renomeação deixaria parte das "
                           "referências para trás; tente de novo em instantes."));
  // Column 7 is the local variable total, which cannot be used outside its function, so the open
  // file is enough and the rename goes ahead.
  const QList<EdicaoLsp> e =
      rodar(lsp.prepararRenomeacao(QStringLiteral("a.cpp"), 3, 7, QStringLiteral("soma_total"), raiz)).edicoes;
  ASSERT_EQ(e.size(), 1);
  EXPECT_EQ(e[0].caminho, p("a.cpp"));
  // An edit carries the full new text of the file, not a list of changed ranges, so whoever
  // applies it simply replaces the content.
  EXPECT_EQ(e[0].texto,
            QStringLiteral("#include \"soma.h\"\nint usaA() {\n  int soma_total = soma(1, 2);\n  return soma_total;\n}\n"));
  EXPECT_EQ(lerTexto(p("a.cpp")).count(QStringLiteral("total")), 2);  // nothing written
}

TEST_F(ProjetoCpp, ComBancoDeCompilacaoEIndiceProntoARenomeacaoCompila) {
  comBancoDeCompilacao();
  const RenomeacaoLsp r =
      rodar(Lsp::instance().prepararRenomeacao(QStringLiteral("a.cpp"), 3, 15, QStringLiteral("adicao"), raiz));
  // Nothing was left out: every source that mentions soma is in the compile database.
  EXPECT_EQ(r.deFora, QStringList());
  const QList<EdicaoLsp> &e = r.edicoes;
  QStringList caminhos;
  for (const EdicaoLsp &x : e) {
    caminhos << QFileInfo(x.caminho).fileName();
    // Preparing a rename only returns the texts, so the test writes them itself before compiling.
    escrever(x.caminho, x.texto.toUtf8());
  }
  // Sorted so that the check does not depend on the order in which the server lists the files.
  caminhos.sort();
  EXPECT_EQ(caminhos, QStringList({QStringLiteral("a.cpp"), QStringLiteral("b.cpp"), QStringLiteral("soma.cpp"),
                                   QStringLiteral("soma.h")}));
  // clangd keeps its index inside the project.
  EXPECT_TRUE(QFileInfo(p(".cache/clangd/index")).isDir());
  // The compiler is the real judge: a reference that the rename missed would now be an undeclared
  // name. erro.cpp is left out because it does not compile even before the rename.
  for (const char *f : {"soma.cpp", "a.cpp", "b.cpp"}) {
    QProcess cc;
    cc.setWorkingDirectory(raiz);
    cc.start(QStringLiteral("clang++"), {QStringLiteral("-std=c++17"), QStringLiteral("-fsyntax-only"), p(f)});
    ASSERT_TRUE(cc.waitForFinished(60000));
    EXPECT_EQ(cc.exitCode(), 0) << f << cc.readAllStandardError().toStdString();
  }
}


// A caller outside the compile database: clangd's edit leaves it out, and
// the rename names it; a same word in another language's file, in an
// ignored folder or as part of a longer name is no caller.
TEST_F(ProjetoCpp, ChamadorForaDoBancoDeCompilacaoEhApontado) {
  comBancoDeCompilacao();
  // Written after the database and not listed in it, though it is a true caller of soma.
  escrever(p("c.cpp"), "#include \"soma.h\"\nint usaC() { return soma(5, 6); }\n");
  escrever(p("d.cpp"), "int somar();\nint usaD() { return somar(); }\n");
  escrever(p("notas.md"), "soma\n");
  escrever(p("build/gerado.cpp"), "int x = soma(1, 1);\n");
  const RenomeacaoLsp r =
      rodar(Lsp::instance().prepararRenomeacao(QStringLiteral("a.cpp"), 3, 15, QStringLiteral("adicao"), raiz));
  // The four are soma.h, soma.cpp, a.cpp and b.cpp. The outside caller does not block the rename;
  // it is reported beside the edits, and the decision stays with whoever asked.
  EXPECT_EQ(r.edicoes.size(), 4);
  EXPECT_EQ(r.deFora, QStringList{p("c.cpp")});
}
TEST_F(ProjetoCpp, EntradasRuinsFalhamComFraseSemServidorNemArquivoEscrito) {
  soFlags();
  // Six characters plus three control bytes make 9. The length is explicit because the literal
  // would otherwise be cut at its zero byte, and the file would pass as text.
  escrever(p("binario.cpp"), QByteArray("int x;\0\x01\x02", 9));
  escrever(p("latin1.cpp"), "// a\xe7\xe3o\n");
  {
    QFile f(p("grande.cpp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Growing the file by resize gives it 100 MiB without writing that much content.
    ASSERT_TRUE(f.resize(100LL * 1024 * 1024));
  }
  Lsp &lsp = Lsp::instance();
  EXPECT_EQ(falhaDe<ErroDeEntradaLsp>(lsp.simbolos(QStringLiteral("grande.cpp"), raiz)),
            QStringLiteral("O arquivo é grande demais para o servidor de linguagem: ") + p("grande.cpp"));
  EXPECT_EQ(falhaDe<ErroDeEntradaLsp>(lsp.simbolos(QStringLiteral("binario.cpp"), raiz)),
            QStringLiteral("O arquivo não é texto UTF-8: ") + p("binario.cpp"));
  EXPECT_EQ(falhaDe<ErroDeEntradaLsp>(lsp.diagnosticar(QStringLiteral("latin1.cpp"), raiz)),
            QStringLiteral("O arquivo não é texto UTF-8: ") + p("latin1.cpp"));
  // The position is far beyond 32 bits, so it has to be refused as it is and not cut down to a
  // small number that might look valid.
  EXPECT_EQ(falhaDe<ErroDeEntradaLsp>(lsp.definicao(QStringLiteral("a.cpp"), 1000000000000LL, 1, raiz)),
            QStringLiteral("Linha e coluna passam do tamanho de qualquer arquivo."));
  EXPECT_EQ(falhaDe<ErroDeEntradaLsp>(lsp.referencias(QStringLiteral("a.cpp"), 1, 1000000000000LL, raiz)),
            QStringLiteral("Linha e coluna passam do tamanho de qualquer arquivo."));
  EXPECT_EQ(falhaDe<ErroDeEntradaLsp>(lsp.hover(QStringLiteral("a.cpp"), 0, 1, raiz)),
            QStringLiteral("Linha e coluna começam em 1."));
  EXPECT_EQ(falhaDe<ErroDeEntradaLsp>(lsp.prepararRenomeacao(QStringLiteral("a.cpp"), 3, 7, QStringLiteral("a\nb"), raiz)),
            QStringLiteral("O novo nome não pode ter quebra de linha."));
  EXPECT_EQ(falhaDe<ErroDeEntradaLsp>(lsp.prepararRenomeacao(QStringLiteral("a.cpp"), 3, 7, QStringLiteral("  "), raiz)),
            QStringLiteral("O novo nome não pode ficar vazio."));
  // Checked at once, with no waiting for processes to end: all of these inputs must be refused
  // before any server is started.
  EXPECT_TRUE(filhosVivos().isEmpty());
}

TEST_F(ProjetoCpp, AlvoForaDoProjetoMesmoPorLinkEhRecusado) {
  QTemporaryDir fora;
  escrever(fora.filePath(QStringLiteral("x.cpp")), "int x;\n");
  ASSERT_TRUE(QFile::link(fora.filePath(QStringLiteral("x.cpp")), p("link.cpp")));
  // Three ways out of the project: a relative climb, a link that lies inside but points outside,
  // and an absolute path. The test never creates ../x.cpp, and the answer is still about the
  // folder and not about a missing file, so the boundary is checked first.
  for (const QString &alvo : {QStringLiteral("../x.cpp"), QStringLiteral("link.cpp"), fora.filePath(QStringLiteral("x.cpp"))})
    EXPECT_EQ(falhaDe<ErroDeEstadoLsp>(Lsp::instance().simbolos(alvo, raiz)),
              QStringLiteral("Arquivo fora da pasta do projeto."))
        << alvo.toStdString();
  EXPECT_EQ(falhaDe<ErroDeEstadoLsp>(Lsp::instance().simbolos(QStringLiteral("nada.cpp"), raiz)),
            QStringLiteral("Arquivo não encontrado: ") + p("nada.cpp"));
}

TEST(Descoberta, OQueEstaInstaladoDecideOServidor) {
  const auto antes = Lsp::acharExecutavel;
  QStringList instalados;
  // The lambda holds a reference to the list, so assigning to it later changes what seems
  // installed without replacing the function again. The original must be back before the list goes
  // out of scope.
  Lsp::acharExecutavel = [&instalados](const QString &n) -> std::optional<QString> {
    if (!instalados.contains(n)) return std::nullopt;
    return QStringLiteral("/opt/bin/") + n;
  };
  EXPECT_FALSE(Lsp::descobrir(QStringLiteral("a.py")));
  // The extension is matched without regard to case, but the message repeats it as the person
  // typed it.
  EXPECT_EQ(Lsp::mensagemIndisponivel(QStringLiteral("a.PY")),
            QStringLiteral("Servidor de linguagem para .PY ausente: `pyright-langserver` ou `pylsp` não está no PATH. "
                           "Instale e tente de novo — pyright-langserver: npm install -g pyright; pylsp: pip install "
                           "python-lsp-server."));
  EXPECT_EQ(Lsp::mensagemIndisponivel(QStringLiteral("x.ts")),
            QStringLiteral("Servidor de linguagem para .ts ausente: `typescript-language-server` não está no PATH. "
                           "Instale e tente de novo — typescript-language-server: npm install -g "
                           "typescript-language-server typescript@5."));
  // With no server known for this kind of file there is nothing to install, so the message points
  // to other tools instead.
  EXPECT_EQ(Lsp::mensagemIndisponivel(QStringLiteral("Makefile")),
            QStringLiteral("O Vexora não tem servidor de linguagem configurado para \"Makefile\". Use buscar_arquivos ou "
                           "validar_projeto para este arquivo."));
  // pylsp is the second choice for Python and is taken because the first one is not installed.
  instalados = {QStringLiteral("pylsp")};
  const auto s = Lsp::descobrir(QStringLiteral("a.PY"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->nome, QStringLiteral("pylsp"));
  EXPECT_TRUE(s->argumentos.isEmpty());
  instalados = {QStringLiteral("clangd")};
  const QList<Json> c = Lsp::capacidadesInstaladas();
  ASSERT_EQ(c.size(), 1);
  // Compared as text, so the order of the keys matters too. The executable is given by its bare
  // name, not by the /opt/bin path that the finder returned.
  EXPECT_EQ(json::texto(c[0]), R"({"nome":"clangd","executavel":"clangd","extensoes":[".c",".cc",".cpp",".h",".hpp"]})");
  Lsp::acharExecutavel = antes;
}

TEST(Descoberta, NoPathSoContaArquivoExecutavel) {
  QTemporaryDir a, b;
  escrever(a.filePath(QStringLiteral("clangd")), "#!/bin/sh\n");  // no execute bit
  escrever(b.filePath(QStringLiteral("clangd")), "#!/bin/sh\n");
  QFile(b.filePath(QStringLiteral("clangd"))).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
  const QByteArray antes = qgetenv("PATH");
  // The PATH opens with two empty entries, followed by a folder whose clangd cannot be executed.
  // The search has to get past all of them and reach the second folder.
  qputenv("PATH", (QStringLiteral("::") + a.path() + QLatin1Char(':') + b.path()).toUtf8());
  EXPECT_EQ(Lsp::acharExecutavel(QStringLiteral("clangd")), b.filePath(QStringLiteral("clangd")));
  EXPECT_FALSE(Lsp::acharExecutavel(QStringLiteral("pylsp")));
  qputenv("PATH", antes);
}

TEST(RaizDaSessao, OMarcadorMaisProximoDentroDoProjeto) {
  QTemporaryDir d;
  const QString raiz = caminhoCanonico(d.path());
  // The upper-case extension checks that the marker is recognised whatever its case. Starting from
  // app/src/x, the search climbs through src and stops at app.
  escrever(raiz + QStringLiteral("/app/App.SLN"), "");
  escrever(raiz + QStringLiteral("/app/src/x/Programa.cs"), "");
  EXPECT_EQ(Lsp::raizDaSessao(raiz, raiz + QStringLiteral("/app/src/x/Programa.cs")), raiz + QStringLiteral("/app"));
  escrever(raiz + QStringLiteral("/outro/y.cs"), "");
  // With no marker on the way up, the project root is the answer, and the search does not leave
  // the project.
  EXPECT_EQ(Lsp::raizDaSessao(raiz, raiz + QStringLiteral("/outro/y.cs")), raiz);
}

// clangd refuses a rename over more than 50 files; its own sentence comes
// back as a state error, and nothing is written.
TEST_F(ProjetoCpp, RecusaDoClangdAcimaDe50ArquivosPassaComoErroDeEstado) {
  Json l = Json::array();
  for (int i = 0; i < 55; ++i) {
    const QString nome = QStringLiteral("u%1.cpp").arg(i);
    // arg replaces every %1 at once, so file 1 defines u1 and calls soma(1, 1), the text looked
    // for at the end.
    escrever(raiz + QLatin1Char('/') + nome, QStringLiteral("#include \"soma.h\"\nint u%1() { return soma(%1, 1); }\n").arg(i).toUtf8());
    Json e = Json::object();
    e["directory"] = json::u8(raiz);
    e["file"] = json::u8(raiz + QLatin1Char('/') + nome);
    e["command"] = json::u8(QStringLiteral("clang++ -std=c++17 -c ") + nome);
    l.push_back(e);
  }
  escrever(p("compile_commands.json"), QByteArray::fromStdString(l.dump()));
  const QString f = falhaDe<ErroDeEstadoLsp>(
      Lsp::instance().prepararRenomeacao(QStringLiteral("u0.cpp"), 2, 22, QStringLiteral("adicao"), raiz));
  EXPECT_TRUE(f.contains(QStringLiteral("The number of affected files exceeds the max limit 50"))) << f.toStdString();
  EXPECT_TRUE(lerTexto(p("u1.cpp")).contains(QStringLiteral("soma(1, 1)")));
}

// A server that dies at initialize: its explanation reaches the caller and
// nothing is left running.
TEST_F(ProjetoCpp, ServidorQueCaiNoInicioDaSuaExplicacao) {
  QTemporaryDir bin;
  const QString gopls = bin.filePath(QStringLiteral("gopls"));
  // exec replaces the shell with the fake server, so there is one process to watch and no shell
  // left behind. The quotes keep a path with spaces in one piece.
  escrever(gopls, QStringLiteral("#!/bin/sh\nexec '%1' caiNoInicio\n").arg(aoLadoDoTeste(VEXORA_LSP_FALSO)).toUtf8());
  QFile(gopls).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
  // The path is captured by value because TearDown puts the old finder back only after this test's
  // locals are gone.
  Lsp::acharExecutavel = [gopls](const QString &n) -> std::optional<QString> {
    if (n == QLatin1String("gopls")) return gopls;
    return std::nullopt;
  };
  escrever(p("main.go"), "package main\n");
  EXPECT_EQ(falhaDe<ErroDeEstadoLsp>(Lsp::instance().simbolos(QStringLiteral("main.go"), raiz)),
            QStringLiteral("não achei o compile_commands.json"));
}

// A server whose build tool runs the project (jdtls imports Gradle builds)
// starts only once the person agrees for that folder: a refusal starts
// nothing, and the agreement holds for the folder, not for another one.
TEST(Concordancia, ServidorQueRodaOProjetoPerguntaUmaVezPorPasta) {
  const auto antes = Lsp::acharExecutavel;
  // A reference to the hooks shared by the process, so the replacement below is seen by the Lsp
  // code and must be undone at the end.
  GanchosDePermissoes &g = ganchosDePermissoes();
  const auto confirmarAntes = g.confirmar;
  Lsp::acharExecutavel = [](const QString &n) -> std::optional<QString> {
    if (n == u"jdtls") return aoLadoDoTeste(VEXORA_LSP_FALSO);
    return std::nullopt;
  };
  QStringList perguntas;
  bool concorda = false;
  // Stands in for the person's answer: returning means yes, throwing means no. It records each
  // question, and the concorda flag is switched later to change the answer without installing
  // another hook.
  g.confirmar = [&](QString porta, QString pedido, QString, QString aviso) -> QCoro::Task<void> {
    perguntas << porta + QStringLiteral(": ") + pedido;
    EXPECT_TRUE(aviso.contains(QStringLiteral("roda código"))) << aviso.toStdString();
    if (!concorda) throw RecusaDePorta(porta, pedido);
    co_return;
  };
  QTemporaryDir uma, outra;
  for (QTemporaryDir *d : {&uma, &outra}) escrever(d->filePath(QStringLiteral("A.java")), "class A {}\n");
  const QString raiz = caminhoCanonico(uma.path());
  // The refusal reaches the caller with its own type instead of being turned into a language
  // server error.
  EXPECT_THROW(rodar(Lsp::instance().simbolos(QStringLiteral("A.java"), raiz)), RecusaDePorta);
  EXPECT_TRUE(semFilhos()) << filhosVivos().toStdString();
  concorda = true;
  EXPECT_EQ(rodar(Lsp::instance().simbolos(QStringLiteral("A.java"), raiz)).servidor, QStringLiteral("jdtls"));
  rodar(Lsp::instance().simbolos(QStringLiteral("A.java"), raiz));
  // Three requests led to two questions, the refused one and the accepted one. A refusal is not
  // remembered, so the person is asked again, while the third request relies on the agreement.
  EXPECT_EQ(perguntas, (QStringList{QStringLiteral("terminal_local: jdtls em ") + raiz,
                                    QStringLiteral("terminal_local: jdtls em ") + raiz}));
  rodar(Lsp::instance().simbolos(QStringLiteral("A.java"), caminhoCanonico(outra.path())));
  // The third question is for the other folder, which shows that the agreement is tied to the path
  // and not to the server.
  EXPECT_EQ(perguntas.size(), 3);
  g.confirmar = confirmarAntes;
  Lsp::acharExecutavel = antes;
}
