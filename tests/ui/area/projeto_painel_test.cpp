// The project panel's state over a real Git project: the tree and its
// cache, the item operations checked on disk, the editor's bytes, the
// agent's changes, the remote paths over a slow stand-in, and the tests,
// runs, quick open and problems sheets with the real tools.
#include "painel_de_teste.h"

#include "core/codigo/inteligencia_projeto.h"
#include "core/codigo/lsp.h"
#include "ui/comum/aviso_flutuante.h"
#include "ui/comum/provedor_de_icones.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTextDocument>

namespace {

// Drives the panel's state object directly, without a window. The engine here serves only to make
// the text field that the editor is linked to.
class PainelDoProjeto : public ComProjeto {
protected:
  // The editor's text field, as QML makes it.
  QQuickItem *campo() {
    // Made once per test and linked to the editor at that moment, so it must not be called before
    // abrirPainel has created the panel.
    if (!_campo) {
      QQmlComponent c(&_qml);
      // Plain text, so that nothing in an opened file is taken for markup.
      c.setData("import QtQuick\nTextEdit { textFormat: TextEdit.PlainText }", QUrl());
      _campo.reset(qobject_cast<QQuickItem *>(c.create()));
      painel->editor()->ligar(_campo.get());
    }
    return _campo.get();
  }
  // Builds the item by hand instead of taking it from the tree, so it also works for a file in a
  // collapsed folder or one already deleted. It runs the opening to its end, so a test that
  // expects a question must start the task itself, as nobody would answer it here.
  void abrirArquivo(const QString &rel) {
    campo();
    ItemArquivo i{rel.section(u'/', -1), raiz + u'/' + rel, false, 0};
    rodar(painel->abrirArquivoItem(i));
  }
  // Edits the document through a cursor, which the field's read-only state does not stop. The
  // position counts characters from 0 and must lie within the text.
  void digitar(int posicao, const QString &texto) {
    QTextCursor c(painel->editor()->documento());
    c.setPosition(posicao);
    c.insertText(texto);
  }
  QString ultimoAviso(QSignalSpy &s) const { return s.isEmpty() ? QString() : s.last().first().toString(); }

  void TearDown() override {
    // The field is linked to the panel's editor, so it goes before the base takes its own things
    // down.
    _campo.reset();
    ComProjeto::TearDown();
  }

private:
  QQmlEngine _qml;
  // Declared after the engine that created it, so it is destroyed before that engine even if
  // TearDown did not run.
  std::unique_ptr<QQuickItem> _campo;
};

} // namespace

// Covers what the tree hides, how it orders and shows names, and that the filter looks only at
// folders already listed.
TEST_F(PainelDoProjeto, ArvoreListaSobDemandaFiltraNoCacheEMostraNomesEscapados) {
  escrever(QStringLiteral("src/main.py"), "print(1)\n");
  escrever(QStringLiteral("src/util/ajuda.py"), "def ajuda(): pass\n");
  escrever(QStringLiteral("README.md"), "# app\n");
  // A file named build must show, although a folder with that name is hidden. It appears as
  // ".build" under docs further down.
  escrever(QStringLiteral("docs/build"), "um arquivo chamado build\n");
  escrever(QStringLiteral("build/saida.o"), "x");
  escrever(QStringLiteral("node_modules/x/index.js"), "x");
  escrever(QStringLiteral("linha\nquebrada.txt"), "x");
  // The name starts with the right-to-left override, which would make the rest read backwards on
  // screen.
  escrever(QString::fromUtf8("\u202Egnp.txt"), "x");
  EstadoDoProjetoPainel &p = abrirPainel();
  EXPECT_EQ(p.erro(), QString());
  // Folders first; dependency, build and tool folders never show.
  EXPECT_EQ(arvore(), QStringList({"docs", "src", "linha\nquebrada.txt", "README.md", QString::fromUtf8("\u202Egnp.txt")}));
  // The row's display name is escaped while the item keeps the real one, which the list above
  // still compares with its raw newline. File operations need the real name.
  EXPECT_EQ(p.linhas()->index(2).data(LinhasDoExplorador::nome).toString(), QStringLiteral("linha\\nquebrada.txt"));
  EXPECT_EQ(p.linhas()->index(4).data(LinhasDoExplorador::nome).toString(), QStringLiteral("\\u202egnp.txt"));
  // Every row draws an icon of the program's set: the folder's own, a
  // known kind's, or the plain sheet for the rest.
  for (int i = 0; i < p.linhas()->rowCount(); ++i) {
    const QString icone = p.linhas()->index(i).data(LinhasDoExplorador::icone).toString();
    EXPECT_TRUE(ProvedorDeIcones::existe(icone)) << i << " " << icone.toStdString();
  }
  EXPECT_EQ(p.linhas()->index(0).data(LinhasDoExplorador::icone).toString(), QStringLiteral("pasta"));
  EXPECT_EQ(p.linhas()->index(3).data(LinhasDoExplorador::icone).toString(), QStringLiteral("documento"));

  rodar(p.alternarPasta(item(QStringLiteral("docs"))));
  rodar(p.alternarPasta(item(QStringLiteral("src"))));
  // One dot stands for each level of depth. Within a folder the same order holds: util, a folder,
  // comes before main.py.
  EXPECT_EQ(arvore().mid(0, 5), QStringList({"docs", ".build", "src", ".util", ".main.py"}));
  // A match only in a folder never listed is not found; once listed it
  // shows with its folders open, and clearing restores the expansions.
  p.setFiltro(QStringLiteral("AJUDA"));
  // Nothing matches yet because src/util has never been listed, and filtering does not go to the
  // disk.
  EXPECT_TRUE(arvore().isEmpty());
  p.setFiltro(QString());
  // Opened and closed again: its listing stays in the cache while the folder itself ends up
  // collapsed. The filter then has to show it open without counting it as expanded.
  rodar(p.alternarPasta(item(QStringLiteral("src/util"))));
  rodar(p.alternarPasta(item(QStringLiteral("src/util"))));
  p.setFiltro(QStringLiteral("AJUDA"));
  EXPECT_EQ(arvore(), QStringList({"src", ".util", "..ajuda.py"}));
  p.setFiltro(QString());
  // util is collapsed again, with no ajuda.py under it, so the filter left the person's expansions
  // alone.
  EXPECT_EQ(arvore().mid(0, 5), QStringList({"docs", ".build", "src", ".util", ".main.py"}));
  // The count holds every cached entry, the hidden folders' (.git among
  // them) too.
  EXPECT_EQ(p.emCache(), 8 + 1 + 2 + 1);
}

// The tree can be older than the disk. Both cases change the disk after the listing and expect a
// message instead of an empty editor or a folder that stays open.
TEST_F(PainelDoProjeto, ArquivoApagadoOuPastaTrocadaDizemPorQueEAArvoreSegue) {
  escrever(QStringLiteral("some.txt"), "x");
  escrever(QStringLiteral("pasta/a.txt"), "x");
  EstadoDoProjetoPainel &p = abrirPainel();
  QSignalSpy avisos(&p, &EstadoDoProjetoPainel::avisar);
  // Removed after the panel listed it, so the row is still there to be opened.
  QFile::remove(raiz + QStringLiteral("/some.txt"));
  abrirArquivo(QStringLiteral("some.txt"));
  EXPECT_EQ(ultimoAviso(avisos), QStringLiteral("Arquivo não encontrado: ") + raiz + QStringLiteral("/some.txt"));
  EXPECT_FALSE(p.editor()->aberto());

  QDir(raiz + QStringLiteral("/pasta")).removeRecursively();
  // The same name is now a file, while the cached row still says folder.
  escrever(QStringLiteral("pasta"), "agora um arquivo");
  rodar(p.alternarPasta(item(QStringLiteral("pasta"))));
  EXPECT_FALSE(p.erro().isEmpty());
  // A folder that could not be listed must not stay marked as expanded.
  EXPECT_FALSE(p.expandidas().contains(raiz + QStringLiteral("/pasta")));
  // A fresh listing clears the error and shows the entry as the file it has become.
  rodar(p.recarregarRaiz());
  EXPECT_EQ(p.erro(), QString());
  EXPECT_EQ(arvore(), QStringList({"pasta"}));
}

TEST_F(PainelDoProjeto, CriaRenomeiaMoveEExcluiParaALixeiraNoDisco) {
  escrever(QStringLiteral("src/a.py"), "a\n");
  escrever(QStringLiteral("README.md"), "r\n");
  EstadoDoProjetoPainel &p = abrirPainel();
  QSignalSpy avisos(&p, &EstadoDoProjetoPainel::avisar);

  // A new file in the root, its name trimmed; bad names keep the row open.
  rodar(p.iniciarCriacao(raiz, false));
  // The row being named stands first, in front of even the folders, and shows as "[nome]" in the
  // test's listing.
  EXPECT_EQ(arvore().first(), QStringLiteral("[nome]"));
  // A separator in the name, a blank name and the parent folder's name. After each one the row is
  // still being edited, so the next can be tried without starting again.
  for (const auto &[nome, erro] : {std::pair{"a/b", "Use somente o nome, sem /, \\ ou caracteres de controle."},
                                   std::pair{"  ", "Digite um nome válido."}, std::pair{"..", "Digite um nome válido."}}) {
    p.setNomeEmEdicao(QString::fromUtf8(nome));
    rodar(p.confirmarEdicao());
    EXPECT_EQ(p.erroDoNome(), QString::fromUtf8(erro));
    EXPECT_TRUE(p.editandoNome());
  }
  p.setNomeEmEdicao(QStringLiteral("  novo.txt  "));
  rodar(p.confirmarEdicao());
  EXPECT_TRUE(QFileInfo(raiz + QStringLiteral("/novo.txt")).isFile());
  EXPECT_FALSE(p.editandoNome());
  EXPECT_EQ(p.selecionado(), raiz + QStringLiteral("/novo.txt"));

  // An expanded folder renamed stays expanded, listed under its new name.
  rodar(p.alternarPasta(item(QStringLiteral("src"))));
  // This only opens the row for editing; the disk changes when confirmarEdicao runs.
  p.agir(raiz + QStringLiteral("/src"), QStringLiteral("renomear"));
  p.setNomeEmEdicao(QStringLiteral("fonte"));
  rodar(p.confirmarEdicao());
  EXPECT_TRUE(QFileInfo(raiz + QStringLiteral("/fonte/a.py")).isFile());
  // The renamed folder is listed again after the confirmation has ended, so its child has to be
  // waited for.
  EXPECT_TRUE(QTest::qWaitFor([&] { return arvore().contains(QStringLiteral(".a.py")); }, 5000));
  EXPECT_TRUE(p.expandidas().contains(raiz + QStringLiteral("/fonte")));

  // A move into a folder collapses the tree and says so; onto the folder it
  // lies in, or a folder into itself, nothing moves.
  rodar(p.moverPara(item(QStringLiteral("README.md")), raiz + QStringLiteral("/fonte")));
  EXPECT_TRUE(QFileInfo(raiz + QStringLiteral("/fonte/README.md")).isFile());
  EXPECT_EQ(ultimoAviso(avisos), QStringLiteral("README.md movido com segurança"));
  EXPECT_TRUE(p.expandidas().isEmpty());
  // The count is taken to prove silence: novo.txt already lies in the root, so dropping it there
  // must move nothing and say nothing.
  const qsizetype antes = avisos.size();
  rodar(p.moverPara(item(QStringLiteral("novo.txt")), raiz));
  EXPECT_EQ(avisos.size(), antes);
  // The earlier move collapsed the tree, so the folder is opened again before a subfolder is made
  // in it.
  rodar(p.alternarPasta(item(QStringLiteral("fonte"))));
  rodar(p.iniciarCriacao(raiz + QStringLiteral("/fonte"), true));
  p.setNomeEmEdicao(QStringLiteral("dentro"));
  rodar(p.confirmarEdicao());
  rodar(p.moverPara(item(QStringLiteral("fonte")), raiz + QStringLiteral("/fonte/dentro")));
  EXPECT_EQ(ultimoAviso(avisos), QStringLiteral("Uma pasta não pode ser movida para dentro dela mesma."));
  EXPECT_TRUE(QFileInfo(raiz + QStringLiteral("/fonte")).isDir());
  // The same rule is applied while dragging, before any drop happens.
  EXPECT_FALSE(p.aceitaSoltar(raiz + QStringLiteral("/fonte"), raiz + QStringLiteral("/fonte")));

  // Deleting asks; "no" keeps the file, "yes" moves it into the trash.
  QSignalSpy perguntas(&p, &EstadoDoProjetoPainel::perguntar);
  // The task is started but not run to its end, since it stops at its question. Waiting for it
  // here would never finish: responder has to be called first, and then the task can be completed.
  auto excluir = p.excluirItem(item(QStringLiteral("novo.txt")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !perguntas.isEmpty(); }, 2000));
  EXPECT_EQ(perguntas.last().first().toString(), QStringLiteral("excluir"));
  p.responder(QStringLiteral("excluir"), false);
  rodar(std::move(excluir));
  EXPECT_TRUE(QFileInfo(raiz + QStringLiteral("/novo.txt")).isFile());
  excluir = p.excluirItem(item(QStringLiteral("novo.txt")));
  // The spy still holds the first question, so the wait is for a second one and not just for any.
  ASSERT_TRUE(QTest::qWaitFor([&] { return perguntas.size() == 2; }, 2000));
  p.responder(QStringLiteral("excluir"), true);
  rodar(std::move(excluir));
  EXPECT_FALSE(QFileInfo::exists(raiz + QStringLiteral("/novo.txt")));
  const QStringList lixo = QDir(raiz + QStringLiteral("/.vexora-trash")).entryList(QDir::Files);
  ASSERT_EQ(lixo.size(), 1);
  // Only the ending is compared, because the trash puts a prefix before the original name.
  EXPECT_TRUE(lixo.first().endsWith(QStringLiteral("-novo.txt")));
  EXPECT_EQ(AvisosFlutuantes::instance().mensagem(), QStringLiteral("Item movido para a lixeira do projeto."));
  EXPECT_EQ(AvisosFlutuantes::instance().rotuloDaAcao(), QStringLiteral("Ver caminho"));
  // The floating notice is a singleton and would still show this message in the next test.
  AvisosFlutuantes::instance().limpar();
  // The trash itself never shows in the tree.
  EXPECT_FALSE(arvore().contains(QStringLiteral(".vexora-trash")));
}

// Follows one panel as the file permission goes from allowed to asking to denied, and checks which
// actions are left at each stage.
TEST_F(PainelDoProjeto, PortaoPerguntarSoNavegaENegarBloqueia) {
  escrever(QStringLiteral("pasta/app.py"), "x\n");
  escrever(QStringLiteral("pasta/test_app.py"), "x\n");
  escrever(QStringLiteral("index.html"), "<p>\n");
  EstadoDoProjetoPainel &p = abrirPainel();
  // Lists the actions of an item's menu in order. A separator has no action and shows as an empty
  // string.
  const auto acoes = [&](const QString &rel) {
    QStringList r;
    for (const QVariant &o : p.opcoesDe(raiz + u'/' + rel)) r << o.toMap().value(QStringLiteral("acao")).toString();
    return r;
  };
  rodar(p.alternarPasta(item(QStringLiteral("pasta"))));
  EXPECT_EQ(acoes(QStringLiteral("pasta")),
            QStringList({"abrir", "abrirEmIde", "", "novoArquivo", "novaPasta", "", "renomear", "excluir"}));
  EXPECT_EQ(acoes(QStringLiteral("pasta/test_app.py")),
            QStringList({"abrir", "visualizar", "baixar", "abrirEmIde", "", "executar", "testar", "", "renomear", "excluir"}));
  // Places 4 and 5 are the separator and the run action, the start of the group that test_app.py
  // shows in full with "testar".
  EXPECT_EQ(acoes(QStringLiteral("pasta/app.py")).mid(4, 2), QStringList({"", "executar"}));
  // Changed without reloading the panel; the checks below expect the new value to count at once.
  portao = QStringLiteral("perguntar");
  EXPECT_FALSE(p.podeEditar());
  EXPECT_EQ(acoes(QStringLiteral("pasta")), QStringList({"abrir", "abrirEmIde"}));
  EXPECT_FALSE(p.aceitaSoltar(raiz + QStringLiteral("/index.html"), raiz + QStringLiteral("/pasta")));

  // A file's run starts as a task of the conversation in the project folder.
  rodar(p.executarItem(item(QStringLiteral("pasta/test_app.py")), true));
  // Each started task is noted as title, command and folder. The path is relative to the project
  // and quoted for the shell.
  EXPECT_EQ(iniciadas, QStringList({"Testar test_app.py|python -m pytest 'pasta/test_app.py'|" + raiz}));

  portao = QStringLiteral("negar");
  // The reload is what meets the denied gate and puts the panel in its blocked state.
  rodar(p.recarregarRaiz());
  EXPECT_TRUE(p.bloqueado());
  EXPECT_EQ(p.erro(), QStringLiteral("Arquivos bloqueado. Libere em Ajustes → Permissões."));
}

// A file must be saved with the bytes it had, apart from the edit itself. One that cannot be kept
// that way opens read-only with a notice.
TEST_F(PainelDoProjeto, EditorGuardaOsBytesDoArquivoEDesfazVoltaAoLimpo) {
  escrever(QStringLiteral("crlf.txt"), "um\r\ndois\r\ntrês\r\n");
  // A lone E9 byte is not valid UTF-8, so reading the file as text and writing it back would
  // change it.
  escrever(QStringLiteral("latin1.txt"), "caf\xe9\n");
  // Three kinds of line ending in one file; writing it with a single kind would change lines
  // nobody edited.
  escrever(QStringLiteral("misto.txt"), "a\r\nb\nc\r");
  escrever(QStringLiteral("grande.log"), QByteArray(500000, 'x'));
  // The literal is split because a hex escape takes every hex digit that follows: joined to the
  // text, the c of "com" would become part of the last byte.
  escrever(QStringLiteral("bom.txt"), "\xef\xbb\xbf" "com BOM\n");
  EstadoDoProjetoPainel &p = abrirPainel();
  EditorDoProjeto &e = *p.editor();

  abrirArquivo(QStringLiteral("crlf.txt"));
  ASSERT_TRUE(e.aberto());
  EXPECT_FALSE(e.somenteLeitura());
  EXPECT_FALSE(e.alterado()) << "opening a CRLF file changes nothing";
  EXPECT_EQ(e.rotuloDoFimDeLinha(), QStringLiteral("CRLF"));
  // Three lines with a final line break, so the editor also counts the empty line after it.
  EXPECT_EQ(e.linhas(), 4);
  // Position 2 is right after "um". The edit is made in the editor's text, and saving must give
  // all three lines back their CRLF.
  digitar(2, QStringLiteral("!"));
  EXPECT_TRUE(e.alterado());
  e.documento()->undo();
  EXPECT_FALSE(e.alterado()) << "undoing back to the saved text is clean";
  e.documento()->redo();
  rodar(p.salvarArquivo());
  EXPECT_EQ(ler(QStringLiteral("crlf.txt")), QByteArray("um!\r\ndois\r\ntrês\r\n"));
  EXPECT_FALSE(e.alterado());
  // Edited and edited back, it saves its own bytes.
  digitar(0, QStringLiteral("x"));
  e.documento()->undo();
  digitar(3, QStringLiteral(""));
  EXPECT_FALSE(e.alterado());

  for (const char *rel : {"latin1.txt", "misto.txt", "grande.log"}) {
    SCOPED_TRACE(rel);
    abrirArquivo(QString::fromLatin1(rel));
    EXPECT_TRUE(e.somenteLeitura());
    EXPECT_FALSE(e.aviso().isEmpty());
    // Changes the document although the file is read-only, so the saving below is really put to
    // the test: the bytes on disk must stay as they were.
    digitar(0, QStringLiteral("z"));
    rodar(p.salvarArquivo());
    // Puts the text back, so the next file opens without a question about unsaved changes.
    e.documento()->undo();
  }
  EXPECT_EQ(ler(QStringLiteral("latin1.txt")), QByteArray("caf\xe9\n"));
  EXPECT_EQ(ler(QStringLiteral("grande.log")).size(), 500000);

  abrirArquivo(QStringLiteral("bom.txt"));
  EXPECT_FALSE(e.somenteLeitura());
  // The count includes the final newline, so one less lands just before it.
  digitar(e.caracteres() - 1, QStringLiteral("!"));
  rodar(p.salvarArquivo());
  // The three bytes of the mark are still at the start, followed by the edited text.
  EXPECT_EQ(ler(QStringLiteral("bom.txt")), QByteArray("\xef\xbb\xbf" "com BOM!\n"));
}

TEST_F(PainelDoProjeto, OutroArquivoComAlteracoesPerguntaAntesESalvarTardioNaoMarcaOOutro) {
  escrever(QStringLiteral("a.txt"), "a\n");
  escrever(QStringLiteral("b.txt"), "b\n");
  EstadoDoProjetoPainel &p = abrirPainel();
  abrirArquivo(QStringLiteral("a.txt"));
  digitar(0, QStringLiteral("mais "));
  QSignalSpy perguntas(&p, &EstadoDoProjetoPainel::perguntar);
  // Started without waiting, because the opening stops at the question about the unsaved text
  // until responder is called.
  auto outro = p.abrirArquivoItem(item(QStringLiteral("b.txt")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !perguntas.isEmpty(); }, 2000));
  EXPECT_EQ(perguntas.last().first().toString(), QStringLiteral("descartar"));
  p.responder(QStringLiteral("descartar"), false);
  rodar(std::move(outro));
  // Answering no keeps the first file open with its edits.
  EXPECT_EQ(p.editor()->nome(), QStringLiteral("a.txt"));
  EXPECT_TRUE(p.editor()->alterado());

  // Find counts and wraps; a blank term finds nothing.
  p.editor()->buscar(QStringLiteral("A"));
  EXPECT_EQ(p.editor()->ocorrencias(), 2);
  EXPECT_EQ(p.editor()->indiceDaBusca(), 1);
  p.editor()->proxima(1);
  p.editor()->proxima(1);
  EXPECT_EQ(p.editor()->indiceDaBusca(), 1);
  p.editor()->buscar(QStringLiteral("   "));
  EXPECT_EQ(p.editor()->indiceDaBusca(), 0);
  const QVariantMap d = p.editor()->diff();
  // One line was changed, and the comparison counts that as one line added and one removed: "a"
  // goes and "mais a" comes.
  EXPECT_EQ(d.value(QStringLiteral("adicionadas")).toInt(), 1);
  EXPECT_EQ(d.value(QStringLiteral("removidas")).toInt(), 1);
}

TEST_F(PainelDoProjeto, MudancasDaTarefaAbremEARecargaEsperaElasPararem) {
  escrever(QStringLiteral("src/novo.py"), "n\n");
  EstadoDoProjetoPainel &p = abrirPainel();
  rodar(p.alternarPasta(item(QStringLiteral("src"))));
  Message m;
  m.conversationId = QStringLiteral("c1");
  m.role = QStringLiteral("assistant");
  ExecucaoDaTarefa e;
  e.mudancasNaArea = {QStringLiteral("A\tsrc/novo.py"), QStringLiteral("D\tsrc/velho.py")};
  m.execucao = e;
  mensagens = {m};
  // Written after src was listed, so it can only reach the tree through the reload that the
  // message causes.
  escrever(QStringLiteral("src/outro.py"), "o\n");
  Q_EMIT aviso.mudou();
  // The list is already up to date when the signal returns, while the reload of the tree is waited
  // for further down.
  EXPECT_EQ(p.mudancas().size(), 2);
  // A name that is not in the tree gives a default row, so the comparison fails instead of reading
  // past the list.
  const auto linha = [&](const QString &nome) {
    for (const LinhaDoExplorador &l : p.linhas()->linhas())
      if (l.item.nome == nome) return l;
    return LinhaDoExplorador{};
  };
  EXPECT_EQ(linha(QStringLiteral("novo.py")).mudanca, TipoMudancaObservada::adicionada);
  // The preserving reload lists the expanded folders again in place.
  EXPECT_TRUE(QTest::qWaitFor([&] { return arvore().contains(QStringLiteral(".outro.py")); }, 5000));
  EXPECT_TRUE(p.expandidas().contains(raiz + QStringLiteral("/src")));
  p.abrirMudanca(1);  // removed: nothing
  // The field is linked before the opening, which abrirMudanca starts by itself without going
  // through abrirArquivo.
  campo();
  p.abrirMudanca(0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.editor()->aberto(); }, 5000));
  // Also shows that the earlier call on the removed file opened nothing in its place.
  EXPECT_EQ(p.editor()->caminho(), raiz + QStringLiteral("/src/novo.py"));
}

// A remote project is listed ahead of time, but within limits: twelve folders, three at a time.
// The files lie in the local folder and the listings go through a client that counts them.
TEST_F(PainelDoProjeto, ProjetoRemotoAdiantaDozeEmGruposDeTresESegueOTerminal) {
  // The numbers are padded to two digits, from p00 to p19, so name order is also number order and
  // the first twelve are p00 to p11.
  for (int i = 0; i < 20; ++i) escrever(QStringLiteral("p%1/f.txt").arg(i, 2, 10, QLatin1Char('0')), "x");
  projeto.onde = OndeMora::ssh;
  projeto.host = QStringLiteral("srv");
  projeto.usuario = QStringLiteral("ana");
  // The stored project is a separate copy, so the remote fields have to be handed to it before the
  // panel opens.
  projetos->atual = projeto;
  terminal.conectado = true;
  // With a delay the listings overlap. If each ended at once, the highest number running together
  // would say nothing about the limit of three.
  cliente.latencia = 15;
  EstadoDoProjetoPainel &p = abrirPainel();
  EXPECT_EQ(p.erro(), QString());
  rodar(p.adiantamentosTerminados());
  EXPECT_EQ(p.adiantadas().size(), 12);
  // The root's own listing plus the twelve fetched ahead.
  EXPECT_EQ(p.cache().size(), 1 + 12);
  EXPECT_EQ(cliente.maximoAoMesmoTempo, 3);
  EXPECT_TRUE(p.cache().contains(raiz + QStringLiteral("/p11")));
  EXPECT_FALSE(p.cache().contains(raiz + QStringLiteral("/p12")));
  // A prefetched folder opens without a listing.
  const qsizetype listagens = cliente.listadas.size();
  rodar(p.alternarPasta(item(QStringLiteral("p03"))));
  EXPECT_EQ(cliente.listadas.size(), listagens);

  // The panel follows the terminal's signal without a reload, and the project stays a remote one
  // while disconnected.
  terminal.definir(false);
  EXPECT_EQ(p.erro(), QStringLiteral("Conecte o terminal no servidor para ver os arquivos."));
  EXPECT_TRUE(p.remoto());
  // p15 is outside the first twelve, so opening it needs the server and must repeat the message.
  rodar(p.alternarPasta(item(QStringLiteral("p15"))));
  EXPECT_EQ(p.erro(), QStringLiteral("Conecte o terminal no servidor para ver os arquivos."));
  terminal.definir(true);
  // Reconnecting lists the root again by itself; the test only waits for it.
  esperarRaiz();
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.erro().isEmpty() && p.cache().contains(raiz); }, 5000));
  // A failing listing of one subfolder only leaves it out.
  cliente.falhar = raiz + QStringLiteral("/p19");
  rodar(p.alternarPasta(item(QStringLiteral("p19"))));
  EXPECT_EQ(p.erro(), QStringLiteral("Sem conexão com o servidor."));
}

TEST_F(PainelDoProjeto, ExecucoesDosArquivosDoProjetoPerguntamAntesDeComecar) {
  escrever(QStringLiteral(".vexora/run.json"),
           R"({"configurations":[{"name":"Servidor","command":"python app.py","debugCommand":"python -m pdb app.py"}]})");
  // Holds a comment and commas before the closing brackets, which strict JSON does not allow, so
  // the reader has to accept both.
  escrever(QStringLiteral(".vscode/tasks.json"), "{ // tarefas\n \"tasks\": [{\"label\": \"Build\", \"command\": \"make\", "
                                                  "\"args\": [\"all\"]},],\n}\n");
  EstadoDoProjetoPainel &p = abrirPainel();
  QSignalSpy folhas(&p, &EstadoDoProjetoPainel::folha);
  rodar(p.carregarExecucoes());
  ASSERT_EQ(folhas.size(), 1);
  const QVariantList l = folhas.first().at(1).toList();
  ASSERT_EQ(l.size(), 2);
  // The subtitle is the file the entry came from and then its command. The task below has its
  // arguments joined to the command, each in quotes.
  EXPECT_EQ(l[0].toMap().value(QStringLiteral("subtitulo")).toString(), QStringLiteral(".vexora/run.json · python app.py"));
  EXPECT_TRUE(l[0].toMap().value(QStringLiteral("depuravel")).toBool());
  EXPECT_EQ(l[1].toMap().value(QStringLiteral("subtitulo")).toString(), QStringLiteral(".vscode/tasks.json · make \"all\""));
  EXPECT_FALSE(l[1].toMap().value(QStringLiteral("depuravel")).toBool());
  QSignalSpy perguntas(&p, &EstadoDoProjetoPainel::perguntar);
  // The second argument asks for a debug run, so the question must show debugCommand and not the
  // ordinary command.
  p.rodarConfiguracao(0, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !perguntas.isEmpty(); }, 2000));
  EXPECT_EQ(perguntas.last().at(1).toMap().value(QStringLiteral("comando")).toString(), QStringLiteral("python -m pdb app.py"));
  p.responder(QStringLiteral("executar"), true);
  // rodarConfiguracao gives nothing back to wait on, so the started task is polled for.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !iniciadas.isEmpty(); }, 2000));
  EXPECT_EQ(iniciadas.first(), QStringLiteral("Depuração · Servidor|python -m pdb app.py|") + raiz);
}

TEST_F(PainelDoProjeto, OutroEditorAbreNoArquivoEAPastaNoSistemaDizPorQueFalhou) {
  // A Visual Studio Code that writes down what it was started with.
  const QString bin = temporaria(QStringLiteral("bin"));
  QDir().mkpath(bin);
  const QString anotados = temporaria(QStringLiteral("argumentos.txt"));
  {
    QFile f(bin + QStringLiteral("/code"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script writes to a second name and then renames it, so once the final file exists it is
    // complete. The test would otherwise risk reading it half written.
    f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + anotados.toUtf8() + ".parte'\nmv '" + anotados.toUtf8() + ".parte' '" +
            anotados.toUtf8() + "'\n");
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", bin.toLocal8Bit());
  QStringList pastas;
  // Returning a text reports a failure, and the panel puts that text at the end of its message.
  // The folder it was given is noted for the check below.
  EstadoDoProjetoPainel::ganchos().telas.abrirPastaNoSistema = [&](QString pasta) -> std::optional<QString> {
    pastas << pasta;
    return QStringLiteral("sem gerenciador");
  };
  escrever(QStringLiteral("src/main.py"), "print(1)\n");
  EstadoDoProjetoPainel &p = abrirPainel();
  rodar(p.alternarPasta(item(QStringLiteral("src"))));
  const QString arquivo = raiz + QStringLiteral("/src/main.py");
  QStringList acoes;
  for (const QVariant &o : p.opcoesDe(arquivo)) acoes << o.toMap().value(QStringLiteral("acao")).toString();
  EXPECT_TRUE(acoes.contains(QStringLiteral("abrirEmIde")));
  QSignalSpy folhas(&p, &EstadoDoProjetoPainel::folha);
  QSignalSpy avisos(&p, &EstadoDoProjetoPainel::avisar);
  // The editor opens later from the sheet, so the panel has to remember which file this was asked
  // on; the --goto argument further down shows that it does.
  p.agir(arquivo, QStringLiteral("abrirEmIde"));
  ASSERT_EQ(folhas.size(), 1);
  EXPECT_EQ(folhas.first().at(0).toString(), QStringLiteral("editores"));
  EXPECT_EQ(folhas.first().at(1).toString(), raiz);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !p.detectandoEditores(); }, 10000));
  // Restored before the editor is started, not only for the later tests: the script calls mv,
  // which is not in the narrowed folder.
  qputenv("PATH", path);
  ASSERT_EQ(p.editoresExternos().size(), 1);
  EXPECT_EQ(p.editoresExternos().first().toMap().value(QStringLiteral("id")).toString(), QStringLiteral("vscode"));
  p.abrirNoEditorExterno(0);
  EXPECT_EQ(ultimoAviso(avisos), QStringLiteral("Projeto aberto no Visual Studio Code"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(anotados); }, 10000));
  QFile f(anotados);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // One argument per line: the project folder comes first, then the file to go to.
  EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("--reuse-window\n") + raiz + QStringLiteral("\n--goto\n") + arquivo + u'\n');

  p.abrirPastaNoSistema();
  EXPECT_EQ(pastas, QStringList{raiz});
  EXPECT_EQ(ultimoAviso(avisos), QStringLiteral("Não consegui abrir a pasta: sem gerenciador"));

  // A project whose folder is gone is not offered to other editors.
  QDir(raiz).removeRecursively();
  // The answer depends on the folder being on disk now, not on what the panel loaded earlier.
  EXPECT_FALSE(p.podeAbrirEmIde());
}

// Makes a real run and a real coverage report, hands the run to the panel as a finished task, and
// then checks what the sheet makes of the two.
TEST_F(PainelDoProjeto, FolhaDeTestesComUmaExecucaoRealDoPytestESuaCobertura) {
  // No test calls nunca, so the coverage is not complete. Its name is also the symbol that quick
  // open looks for at the end.
  escrever(QStringLiteral("calc.py"), "def soma(a, b):\n    return a + b\n\ndef nunca():\n    return 0\n");
  // One test passes and one fails on purpose, giving the "1 passaram · 1 falharam" of the summary.
  escrever(QStringLiteral("calc_test.py"), "from calc import soma\n\ndef test_soma():\n    assert soma(1, 2) == 3\n\n"
                                           "def test_falha():\n    assert soma(1, 1) == 3\n");
  escrever(QStringLiteral("requirements.txt"), "pytest\n");
  // Taken before the run, so the report written afterwards is newer than the task's start. The
  // sheet shows coverage only under that condition.
  const qint64 inicio = QDateTime::currentMSecsSinceEpoch();
  QProcess py;
  py.setWorkingDirectory(raiz);
  py.setProcessChannelMode(QProcess::MergedChannels);
  py.start(QStringLiteral("/usr/bin/python3"), {"-m", "coverage", "run", "-m", "pytest", "-q", "-p", "no:cacheprovider"});
  // Waits only for the process to end. Its exit code is not zero because of the failing test, and
  // goes into the task as it is.
  ASSERT_TRUE(py.waitForFinished(60000));
  const QString saida = QString::fromUtf8(py.readAll());
  QProcess lcov;
  lcov.setWorkingDirectory(raiz);
  // The run leaves coverage's own data file; this second command turns it into the report that the
  // panel reads.
  lcov.start(QStringLiteral("/usr/bin/python3"), {"-m", "coverage", "lcov", "-o", "coverage/lcov.info"});
  ASSERT_TRUE(lcov.waitForFinished(60000));
  ASSERT_TRUE(QFileInfo(raiz + QStringLiteral("/coverage/lcov.info")).isFile()) << saida.toStdString();
  Tarefa t;
  t.id = QStringLiteral("tarefa-pytest");
  t.pastaTrabalho = raiz;
  t.estado = EstadoTarefa::terminou;
  t.codigoSaida = py.exitCode();
  t.inicio = inicio;
  t.fim = QDateTime::currentMSecsSinceEpoch();
  t._substituirSaida(saida);
  tarefas = {t};

  InteligenciaProjeto indice(suporte());
  // Uses the real index in place of the base's hook. Set before the panel is opened, with the
  // index declared above so that it outlives the panel's calls in this test.
  EstadoDoProjetoPainel::ganchos().codigo.mapear = [&indice](QString r) { return indice.mapear(r); };
  EstadoDoProjetoPainel &p = abrirPainel();
  QSignalSpy folhas(&p, &EstadoDoProjetoPainel::folha);
  rodar(p.carregarTestes());
  ASSERT_EQ(folhas.size(), 1);
  const QVariantMap f = folhas.first().at(1).toMap();
  EXPECT_EQ(f.value(QStringLiteral("resumo")).toString(), QStringLiteral("1 passaram · 1 falharam · execução tarefa-pytest"));
  EXPECT_EQ(f.value(QStringLiteral("chip")).toString(), QStringLiteral("Última execução"));
  EXPECT_TRUE(f.value(QStringLiteral("subtitulo")).toString().startsWith(QStringLiteral("1 arquivos de teste · 1 comandos detectados")))
      << f.value(QStringLiteral("subtitulo")).toString().toStdString();
  EXPECT_EQ(f.value(QStringLiteral("comandos")).toStringList(), QStringList{QStringLiteral("python -m pytest")});
  EXPECT_TRUE(f.value(QStringLiteral("subtitulo")).toString().contains(QStringLiteral(" · Cobertura ")));
  EXPECT_FALSE(f.value(QStringLiteral("cobertura")).toList().isEmpty());
  // A report older than the run is not its coverage.
  tarefas.first().inicio = QDateTime::currentMSecsSinceEpoch() + 60000;
  // The run's start was moved a minute ahead, which leaves the same report older than the run. The
  // sheet must then have no coverage at all, not an old figure.
  rodar(p.carregarTestes());
  EXPECT_FALSE(folhas.last().at(1).toMap().contains(QStringLiteral("cobertura")));

  // Quick open finds the file by a symbol and opens it.
  rodar(p.carregarBuscaRapida());
  const QVariantList achados = p.buscarRapido(QStringLiteral("nunca"));
  ASSERT_FALSE(achados.isEmpty());
  // The symbol as the index names it, then the file.
  const QString rotulo = achados.first().toMap().value(QStringLiteral("rotulo")).toString();
  EXPECT_TRUE(rotulo.contains(QStringLiteral("nunca")) && rotulo.endsWith(QStringLiteral(" — calc.py"))) << rotulo.toStdString();
  // Links the text field first, since abrirDaBusca starts the opening without it.
  campo();
  p.abrirDaBusca(QStringLiteral("calc.py"), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.editor()->aberto(); }, 5000));
  EXPECT_EQ(p.editor()->nome(), QStringLiteral("calc.py"));
}

TEST_F(PainelDoProjeto, ProblemasDoClangdLevamASuaLinha) {
  escrever(QStringLiteral("erro.cpp"), "int main() {\n  int x = 1;\n  return y;\n}\n");
  // Passes the request to the real language server and hands on only the data of its answer.
  EstadoDoProjetoPainel::ganchos().codigo.diagnosticar = [](QString arquivo, QString r) -> QCoro::Task<Json> {
    const ResultadoLsp d = co_await Lsp::instance().diagnosticar(arquivo, r);
    co_return d.dados;
  };
  EstadoDoProjetoPainel &p = abrirPainel();
  abrirArquivo(QStringLiteral("erro.cpp"));
  QSignalSpy folhas(&p, &EstadoDoProjetoPainel::folha);
  QSignalSpy posicoes(p.editor(), &EditorDoProjeto::posicionar);
  rodar(p.analisar());
  // Without an answer there would be no sheet, so this also fails when the language server cannot
  // be used.
  ASSERT_EQ(folhas.size(), 1) << "clangd answered";
  const QVariantList problemas = folhas.first().at(1).toList();
  ASSERT_FALSE(problemas.isEmpty());
  const QVariantMap primeiro = problemas.first().toMap();
  EXPECT_EQ(primeiro.value(QStringLiteral("severidade")).toString(), QStringLiteral("erro"));
  EXPECT_EQ(primeiro.value(QStringLiteral("linha")).toInt(), 3);
  EXPECT_TRUE(primeiro.value(QStringLiteral("subtitulo")).toString().startsWith(QStringLiteral("erro.cpp · Linha 3, coluna 10")));
  p.editor()->irPara(primeiro.value(QStringLiteral("linha")).toInt(), primeiro.value(QStringLiteral("coluna")).toInt());
  ASSERT_EQ(posicoes.size(), 1);
  // The caret goes to the character just before y: 13 characters for each of the first two lines
  // with their newline, then 9 more, position 35.
  EXPECT_EQ(posicoes.first().first().toInt(), int(QStringLiteral("int main() {\n  int x = 1;\n  return ").size()));
  // An unsaved file is not analysed.
  digitar(0, QStringLiteral(" "));
  QSignalSpy avisos(&p, &EstadoDoProjetoPainel::avisar);
  // The language server is given only a path, so it would report positions for the saved text and
  // not for what is in the editor. The panel therefore asks for a save first.
  rodar(p.analisar());
  EXPECT_EQ(ultimoAviso(avisos), QStringLiteral("Salve o arquivo antes de analisar."));
}
