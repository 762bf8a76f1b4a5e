// The project panel in the program's own window: opened from the header's
// button beside the chat page, walked with the keyboard, its file edited
// with colours, found and compared, its sheets opened, and what a screen
// reader reads of it. Screenshots in both themes.
#include "painel_de_teste.h"

#include "ui/area/area_trabalho.h"
#include "ui/mensagem/visualizadores_de_arquivo.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tela.h"
#include "ui/zade/motor_falso.h"

#include <QQmlApplicationEngine>
#include <QQuickTextDocument>
#include <QSignalSpy>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// The parameter comes through WithParamInterface because ComProjeto already brings the test base
// class; TestWithParam would bring in a second one.
class TelaDoProjeto : public ComProjeto, public ::testing::WithParamInterface<const char *> {
protected:
  // The order matters: the base prepares the project folder, then the files are written, then the
  // hooks are set, and only then is the window loaded over them.
  void SetUp() override {
    ComProjeto::SetUp();
    tela::prepararGraficos();
    escrever(QStringLiteral("src/main.cpp"), "#include <cstdio>\n\n// Soma dois números.\nint soma(int a, int b) {\n"
                                             "  return a + b;\n}\n\nint main() {\n  std::printf(\"%d\\n\", soma(1, 2));\n"
                                             "  return 0;\n}\n");
    escrever(QStringLiteral("src/util.py"), "def ajuda():\n    return 'main'\n");
    escrever(QStringLiteral("tests/test_app.py"), "def test_ok():\n    assert True\n");
    escrever(QStringLiteral("README.md"), "# app\n");
    // The configuration has no debugCommand, so the runs sheet must offer to run it but not to
    // debug it.
    escrever(QStringLiteral(".vexora/run.json"), R"({"configurations":[{"name":"Servidor","command":"python app.py"}]})");
    Message m;
    m.conversationId = QStringLiteral("c1");
    m.role = QStringLiteral("assistant");
    ExecucaoDaTarefa e;
    // Each entry is a status letter, a tab and a path. The M is what makes the main.cpp row read
    // as "modificado"; the D names a file that is not on disk.
    e.mudancasNaArea = {QStringLiteral("M\tsrc/main.cpp"), QStringLiteral("D\tvelho.txt")};
    m.execucao = e;
    mensagens = {m};
    GanchosDoProjetoPainel &h = EstadoDoProjetoPainel::ganchos();
    // A fixed map in place of a real index. One file is marked as a test and there is one command,
    // which gives the sheet's "1 arquivos de teste · 1 comandos detectados". Quick open searches
    // these same two files.
    h.codigo.mapear = [this](QString) -> QCoro::Task<std::optional<MapaDoProjeto>> {
      MapaDoProjeto mapa;
      mapa.raiz = raiz;
      ArquivoIndexado t;
      t.caminho = QStringLiteral("tests/test_app.py");
      t.linguagem = QStringLiteral("python");
      t.teste = true;
      ArquivoIndexado u;
      u.caminho = QStringLiteral("src/util.py");
      u.linguagem = QStringLiteral("python");
      u.simbolos = {QStringLiteral("def ajuda · linha 1")};
      mapa.arquivos = {t, u};
      mapa.comandos = {QStringLiteral("python -m pytest")};
      co_return mapa;
    };
    h.codigo.diagnosticar = [](QString, QString) -> QCoro::Task<Json> {
      co_return Json::parse(R"([{"range":{"start":{"line":4,"character":9}},"severity":1,"message":"use of undeclared identifier 'x'"},
                                {"range":{"start":{"line":0,"character":0}},"severity":2,"message":"unused include","code":"unused-includes"}])");
    };

    motor.conversa.codigo = true;
    motor.instalar();
    AreaTrabalho &a = AreaTrabalho::instance();
    // The area is a singleton, so its hooks start again from an empty set and nothing from an
    // earlier test stays in them.
    a.ganchos = GanchosDaAreaTrabalho();
    // Gives the same conversation id that the viewer test files its document under; with another
    // id the panel would not show it.
    a.ganchos.estado.idDaConversaAtual = [this] { return std::optional<QString>(motor.conversa.id); };
    a.ganchos.estado.codigoAtual = [] { return true; };
    a.ganchos.estado.modoQbAtual = [] { return false; };
    a.ganchos.paineis.projeto = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Area/ProjetoPainel.qml")); };
    a.ganchos.paineis.arquivo = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Area/PainelDoVisualizador.qml")); };
    // Called after the hooks are in place, so that what the area reads about the conversation
    // comes from them.
    a.conversaPodeTerMudado();
    ControleDaTela::instalar(&controle);
    prepararMotorQml(qml);
    QObject::connect(&qml, &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Raiz/Main.qml")));
    ASSERT_FALSE(qml.rootObjects().isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    janela = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
    // The width is part of the test: the tree is expected to stay beside the open editor.
    janela->resize(1500, 900);
    janela->show();
    janela->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    controle.definirVersao(QStringLiteral("0.1.0"));
    controle.definirAparencia(QString::fromLatin1(GetParam()), 1.0, true);
    controle.definirFase(QStringLiteral("raiz"));
    // The header's buttons appear some time after the phase changes, and the first test starts by
    // clicking one of them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("acoes-da-bancada-no-cabecalho"); }, 5000));
    tela::assentar(janela);
  }
  void TearDown() override {
    AreaTrabalho &a = AreaTrabalho::instance();
    if (a.painelAberto()) a.abrirPainelEm(a.painelAtual());
    // The argument is a change in width, where a negative value widens. Passing the surplus
    // narrows the panel back: at 100 over the default it passes 100, and at the default it passes
    // 0. The singleton would otherwise carry the width into the next test.
    a.redimensionarPainel(a.largura() - AreaTrabalho::kLarguraPadrao);
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    ControleDaTela::instalar(nullptr);
    qml.clearComponentCache();
    // Last, as the base was set up first.
    ComProjeto::TearDown();
  }
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  // An item that is missing or has no accessible interface gives an empty string, so the
  // comparison fails with a readable message.
  QString nomeAcessivel(const QString &nome) const {
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(nome));
    return a ? a->text(QAccessible::Name) : QString();
  }
  // Settles after the key, so the next line can look at the result. Words are typed with plain
  // keyClick instead and settled once at their end.
  void teclar(Qt::Key k, Qt::KeyboardModifiers m = {}) {
    QTest::keyClick(janela, k, m);
    tela::assentar(janela);
  }
  void foto(const char *nome) { tela::foto(janela, QString::fromLatin1(nome) + u'-' + QString::fromLatin1(GetParam())); }
  // Null when the panel is not on screen. The pointer belongs to the QML page, so it is good only
  // while that page exists.
  EstadoDoProjetoPainel *estado() const {
    auto *p = item(QStringLiteral("ProjetoPainel"));
    return p ? p->property("estado").value<EstadoDoProjetoPainel *>() : nullptr;
  }

  MotorFalso motor;
  // Above qml on purpose, so the engine is destroyed before the controller and the engine double
  // that its pages use.
  ControleDaTela controle{false};
  QQmlApplicationEngine qml;
  QQuickWindow *janela = nullptr;
  QStringList avisos;
};

} // namespace

// One long walk in which each step starts from the state the previous one left: the focus, the
// open file, the unsaved change. Moving or removing a block changes what the later ones find.
TEST_P(TelaDoProjeto, ExploradorEditorEFolhasPeloTecladoComLeitorDeTela) {
  ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("painel-projeto"))));
  AreaTrabalho::instance().redimensionarPainel(-400);  // as wide as it goes
  // Rows are named by their absolute path. The folder is listed asynchronously, so the first row
  // has to be waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("linha-") + raiz + QStringLiteral("/src")); }, 5000));
  tela::assentar(janela);
  EstadoDoProjetoPainel *p = estado();
  ASSERT_TRUE(p);
  EXPECT_EQ(nomeAcessivel(QStringLiteral("linha-") + raiz + QStringLiteral("/src")), QStringLiteral("src, pasta, recolhida"));
  EXPECT_TRUE(item(QStringLiteral("mudancasDaMissao")));
  EXPECT_TRUE(item(QStringLiteral("abrirRapidamente")));

  // The keyboard walks the tree: down to src, right opens it, down to its
  // first file, Enter opens it in the editor.
  ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("linha-") + raiz + QStringLiteral("/README.md"))));
  // Folders come before files, so the rows are src, tests and README.md, and two steps up from
  // README.md reach src.
  teclar(Qt::Key_Up);
  teclar(Qt::Key_Up);
  EXPECT_EQ(p->selecionado(), raiz + QStringLiteral("/src"));
  teclar(Qt::Key_Right);
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("linha-") + raiz + QStringLiteral("/src/main.cpp")); }, 5000));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("linha-") + raiz + QStringLiteral("/src")), QStringLiteral("src, pasta, expandida"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("linha-") + raiz + QStringLiteral("/src/main.cpp")),
            QStringLiteral("main.cpp, arquivo, modificado"));
  foto("projeto-explorador");
  teclar(Qt::Key_Down);
  teclar(Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p->editor()->aberto(); }, 5000));
  EXPECT_EQ(p->editor()->nome(), QStringLiteral("main.cpp"));
  // The text opens first and its colours follow later, so the two are waited for separately, the
  // colours with a longer limit.
  ASSERT_TRUE(QTest::qWaitFor([&] { return p->editor()->realcado(); }, 20000)) << "colours arrived";
  tela::assentar(janela);
  // Wide: the tree stays beside the editor.
  EXPECT_TRUE(item(QStringLiteral("exploradorDoProjeto")));
  auto *campo = item(QStringLiteral("editor-codigo"));
  ASSERT_TRUE(campo);
  EXPECT_TRUE(campo->hasActiveFocus());
  EXPECT_EQ(nomeAcessivel(QStringLiteral("editor-codigo")), QStringLiteral("main.cpp"));
  EXPECT_TRUE(nomeAcessivel(QStringLiteral("editor-status-posicao")).startsWith(QStringLiteral("Linha 1, coluna 1  ·  12 linhas")));

  // Typing and undoing: the colours stay formats, the undo history whole.
  QTextDocument *doc = p->editor()->documento();
  for (char c : {'a', 'b', 'c'}) QTest::keyClick(janela, c);
  tela::assentar(janela);
  EXPECT_TRUE(p->editor()->alterado());
  EXPECT_TRUE(item(QStringLiteral("acao-salvar-projeto"))->isEnabled());
  // The three letters may have been merged into one undo step or kept apart, so undo is pressed up
  // to three times and stops once the history is empty. If colouring added steps of its own, one
  // of the two checks below would fail.
  for (int i = 0; i < 3 && doc->isUndoAvailable(); ++i) teclar(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(p->editor()->alterado());
  EXPECT_FALSE(doc->isUndoAvailable());
  // Brings the change back, because the comparison sheet further down needs an unsaved difference
  // to show.
  teclar(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_TRUE(p->editor()->alterado());
  foto("projeto-editor");

  // Find, with the counter read out with the field.
  teclar(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(item(QStringLiteral("busca-no-editor")));
  for (char c : {'s', 'o', 'm', 'a'}) QTest::keyClick(janela, c);
  tela::assentar(janela);
  EXPECT_EQ(item(QStringLiteral("contadorDaBusca"))->property("text").toString(), QStringLiteral("1/3"));
  teclar(Qt::Key_Return);
  EXPECT_EQ(item(QStringLiteral("contadorDaBusca"))->property("text").toString(), QStringLiteral("2/3"));
  EXPECT_EQ(p->editor()->linhaDoCursor(), 4);
  p->editor()->alternarMinimapa();
  tela::assentar(janela);
  EXPECT_TRUE(item(QStringLiteral("minimapa-editor")));
  foto("projeto-busca");

  // The diff of the unsaved change, then Escape back to the editor.
  ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("compararAlteracoes"))));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("folha-diff")));
  tela::assentar(janela);
  EXPECT_TRUE(item(QStringLiteral("linhasDoDiff")));
  foto("projeto-diff");
  teclar(Qt::Key_Escape);
  EXPECT_FALSE(item(QStringLiteral("folha-diff")));
  // Focus is back on what opened the sheet; Escape in find gives it to the text.
  EXPECT_TRUE(QTest::qWaitFor([&] { return janela->activeFocusItem() == item(QStringLiteral("compararAlteracoes")); }, 2000));
  // The focus is on the compare button at this point. Clicking the field puts it back in the
  // search, so that Escape closes the search.
  ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("busca-no-editor"))));
  teclar(Qt::Key_Escape);
  EXPECT_FALSE(p->editor()->buscaAberta());
  EXPECT_TRUE(campo->hasActiveFocus());
  // The file has to be clean before the next step, since the panel refuses to analyse one with
  // unsaved changes.
  teclar(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(p->editor()->alterado());

  // Problems: the chip's analysis, the sheet's filters, and a problem
  // chosen takes the caret to its line.
  ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("chipDeProblemas"))));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("folha-problemas")));
  tela::assentar(janela);
  EXPECT_EQ(item(QStringLiteral("filtro-todos"))->property("text").toString(), QStringLiteral("Todos 2"));
  EXPECT_EQ(item(QStringLiteral("filtro-erro"))->property("text").toString(), QStringLiteral("Erros 1"));
  EXPECT_TRUE(nomeAcessivel(QStringLiteral("problema-0")).startsWith(QStringLiteral("use of undeclared identifier 'x', main.cpp · Linha 5, coluna 10")));
  foto("projeto-problemas");
  ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("problema-0"))));
  // Checks line and column together, because the caret could already be on the right line before
  // the jump is complete.
  EXPECT_TRUE(QTest::qWaitFor([&] { return p->editor()->linhaDoCursor() == 5 && p->editor()->colunaDoCursor() == 10; }, 3000));

  // The tests and runs sheets.
  ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("testesDoProjeto"))));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("folha-testes")));
  tela::assentar(janela);
  EXPECT_EQ(item(QStringLiteral("subtituloDaFolha"))->property("text").toString(),
            QStringLiteral("1 arquivos de teste · 1 comandos detectados"));
  EXPECT_TRUE(item(QStringLiteral("comandoDeTeste-0")));
  foto("projeto-testes");
  teclar(Qt::Key_Escape);
  ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("executarEDepurar"))));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("folha-execucoes")));
  tela::assentar(janela);
  EXPECT_TRUE(item(QStringLiteral("executar-0")));
  EXPECT_FALSE(item(QStringLiteral("depurar-0")));
  foto("projeto-execucoes");
  ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("executar-0"))));
  // The command comes from a file of the project, so it is shown and confirmed before anything
  // starts.
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("perguntaDoPainel")));
  tela::assentar(janela);
  EXPECT_EQ(item(QStringLiteral("comandoDaPergunta"))->property("text").toString(), QStringLiteral("python app.py"));
  foto("projeto-pergunta");
  // Escape counts as a no, and the list of started tasks must stay empty.
  teclar(Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("perguntaDoPainel")); }, 2000));
  EXPECT_TRUE(iniciadas.isEmpty()) << "closing the question starts nothing";

  // Another editor: the sheet lists what is installed (here a Visual
  // Studio Code of the test's own) under the system's file manager.
  const QString bin = temporaria(QStringLiteral("bin"));
  QDir().mkpath(bin);
  {
    QFile f(bin + QStringLiteral("/code"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    // Without the execute permission the file would not count as a program found on the PATH.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  const QByteArray path = qgetenv("PATH");
  // Narrowed so that the lookup on the PATH meets only this script and not what the machine has
  // installed. The script names its interpreter by full path and does not need the old value.
  qputenv("PATH", bin.toLocal8Bit());
  ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("acao-abrir-em-ide"))));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("folha-editores")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !p->detectandoEditores(); }, 10000));
  // Put back only once detection has ended, since it runs in the background and depends on the
  // narrowed value.
  qputenv("PATH", path);
  tela::assentar(janela);
  EXPECT_EQ(nomeAcessivel(QStringLiteral("ide-vscode")),
            QStringLiteral("Visual Studio Code, Abre a pasta e posiciona no arquivo atual"));
  EXPECT_TRUE(item(QStringLiteral("abrirPastaNoSistema"))->hasActiveFocus());
  EXPECT_EQ(item(QStringLiteral("subtituloDaFolha"))->property("text").toString(), raiz);
  foto("projeto-editores");
  // Down to the editor, Enter starts it; the focus goes back to the button.
  QSignalSpy barras(p, &EstadoDoProjetoPainel::avisar);
  teclar(Qt::Key_Down);
  EXPECT_TRUE(item(QStringLiteral("listaDeEditores"))->hasActiveFocus());
  teclar(Qt::Key_Return);
  EXPECT_FALSE(item(QStringLiteral("folha-editores")));
  ASSERT_FALSE(barras.isEmpty());
  EXPECT_EQ(barras.last().first().toString(), QStringLiteral("Projeto aberto no Visual Studio Code"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return janela->activeFocusItem() == item(QStringLiteral("acao-abrir-em-ide")); }, 2000));

  // Back to the files; a delete asked from the keyboard gives the focus
  // back to the tree when it is cancelled.
  ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("voltarAosArquivos"))));
  // The edits were undone above, so leaving the editor asks nothing and simply closes the file.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !p->editor()->aberto(); }, 3000));
  tela::assentar(janela);
  ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("linha-") + raiz + QStringLiteral("/README.md"))));
  auto *arvore = item(QStringLiteral("arvoreDoExplorador"));
  teclar(Qt::Key_Delete);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("perguntaDoPainel")));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("perguntaNao")), QStringLiteral("Cancelar"));
  teclar(Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return arvore->hasActiveFocus(); }, 2000));
  // Cancelling must leave the file on disk, not just close the question.
  EXPECT_TRUE(QFileInfo(raiz + QStringLiteral("/README.md")).isFile());

  // Quick open, by a file's name.
  ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("abrirRapidamente"))));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("buscaRapida")));
  for (char c : {'u', 't', 'i', 'l'}) QTest::keyClick(janela, c);
  tela::assentar(janela);
  foto("projeto-busca-rapida");
  // Of the two files in the map only src/util.py matches "util", so Enter has a single file to
  // open.
  EXPECT_EQ(item(QStringLiteral("resultadosDaBuscaRapida"))->property("count").toInt(), 1);
  teclar(Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return p->editor()->nome() == QStringLiteral("util.py"); }, 3000));
}

TEST_P(TelaDoProjeto, SemProjetoEPainelDoVisualizador) {
  // Set before the panel is shown: with this name the panel finds no project for the conversation
  // and shows its empty state.
  nomeDaConversa = QStringLiteral("nenhum");
  AreaTrabalho::instance().mostrarPainelEm(Painel::projeto);
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("semProjeto")); }, 5000));
  tela::assentar(janela);
  EXPECT_TRUE(item(QStringLiteral("pastaDesteComputador")));
  EXPECT_FALSE(item(QStringLiteral("pastaNumServidor")));
  foto("projeto-sem-projeto");

  AreaTrabalho::instance().mostrarPainelEm(Painel::arquivo);
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("semArquivo")); }, 5000));
  ArquivoVisualizavel a;
  a.caminho = raiz + QStringLiteral("/README.md");
  a.nome = QStringLiteral("README.md");
  // Filed under the conversation's id, the same one the area's hook reports, and the panel then
  // swaps its empty state for the file.
  VisualizadoresDeArquivo::instance().definir(a, motor.conversa.id);
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("arquivo-") + a.caminho); }, 5000));
  tela::assentar(janela);
  foto("visualizador-no-painel");
  // The viewers are a singleton, so the file is taken out again; otherwise the second theme would
  // start with it open and never show the empty state.
  VisualizadoresDeArquivo::instance().fechar(a.identidade(), motor.conversa.id);
}

INSTANTIATE_TEST_SUITE_P(Temas, TelaDoProjeto, ::testing::Values("claro", "escuro"));
