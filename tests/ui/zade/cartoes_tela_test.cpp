// The agent's work cards on the chat page: a turn that edited three real
// files (with and without Git) under its checkpoint, the tool card with its
// running rows, the edits card's inline review, the task card and its undo
// dialog, and the open-state memory across rebuilds and conversations.
#include "core/projetos/checkpoints.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "motor_falso.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "ui/tela.h"
#include "ui/zade/estado_das_sanfonas.h"
#include "ui/zade/objetivo_da_conversa.h"
#include "ui/zade/zade_page.h"

#include <QAccessible>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickWindow>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace {

// An unreadable or missing file gives an empty array, the same as an empty file, so a comparison
// with expected bytes fails instead of stopping the test.
QByteArray ler(const QString &c) {
  QFile f(c);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content. The bytes reach the disk when `f` is destroyed at the end of the
// call, so a read that follows sees them. The parent folder must exist: SetUp makes `src` for that
// reason. A failed ASSERT here leaves this helper, not the test that called it.
void gravar(const QString &c, const QByteArray &b) {
  QFile f(c);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(b);
}

// SHA-256 as hexadecimal text, so a mismatch prints as something readable in the test's output.
QByteArray digesto(const QByteArray &b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex(); }

// Runs git in `pasta` and returns its trimmed standard output; the exit code and standard error
// are not part of the result. The `-c` options have to come before the subcommand, and they give
// `commit` an identity on a machine with no git configuration.
QString git(const QString &pasta, const QStringList &args) {
  QProcess p;
  p.setWorkingDirectory(pasta);
  p.start(QStringLiteral("git"), QStringList{QStringLiteral("-c"), QStringLiteral("user.name=t"), QStringLiteral("-c"),
                                             QStringLiteral("user.email=t@t")} +
                                     args);
  p.waitForFinished(20000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// `git diff --no-index` of two texts, as the oracle of what a diff shows.
QString diffDoGit(const QString &pasta, const QByteArray &antes, const QByteArray &depois) {
  // The pair is written as `a` and `b` in the folder given, which `editar` makes the root above
  // the project, so the project's own repository and index are not touched. Each call overwrites
  // the last pair, and the headers name `a` and `b` whatever file was edited.
  gravar(pasta + QStringLiteral("/a"), antes);
  gravar(pasta + QStringLiteral("/b"), depois);
  QProcess p;
  p.setWorkingDirectory(pasta);
  p.start(QStringLiteral("git"), {QStringLiteral("diff"), QStringLiteral("--no-index"), QStringLiteral("--no-color"),
                                  QStringLiteral("a"), QStringLiteral("b")});
  // The exit code is left out on purpose of the result: with `--no-index` git ends with 1 when the
  // two texts differ, which is the normal case here.
  p.waitForFinished(20000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Gives an empty string for a null item or one without an accessibility interface, so a missing
// item shows as a failed comparison rather than a crash.
QString nomeAcessivel(QQuickItem *i) {
  QAccessibleInterface *a = i ? QAccessible::queryAccessibleInterface(i) : nullptr;
  return a ? a->text(QAccessible::Name) : QString();
}

// What a screen reader reads of the window: every node of its accessibility
// tree, from the window down, as "role: name", skipping invisible ones.
QStringList leitura(QWindow *janela) {
  QStringList r;
  // A std::function because the lambda calls itself. Inside this function its name hides the file
  // reader `ler`. The depth limit of 80 ends the walk even if the tree should lead back into
  // itself.
  std::function<void(QAccessibleInterface *, int)> ler = [&](QAccessibleInterface *a, int fundo) {
    if (!a || fundo > 80) return;
    // An invisible node leaves out just its own line; its children are still visited, since one of
    // them may report itself visible.
    if (!a->state().invisible) {
      const QString nome = a->text(QAccessible::Name);
      if (!nome.isEmpty()) r << QStringLiteral("%1: %2").arg(int(a->role())).arg(nome);
    }
    for (int i = 0; i < a->childCount(); ++i) ler(a->child(i), fundo + 1);
  };
  ler(QAccessible::queryAccessibleInterface(janela), 0);
  return r;
}
// Must build the same text as `leitura` does, number of the role first, because the tests look for
// exact entries in that list. A button named Cancelar becomes "43: Cancelar".
QString papel(QAccessible::Role p, const QString &nome) { return QStringLiteral("%1: %2").arg(int(p)).arg(nome); }

// Fixture for the cards. A test fills `motor.mensagens`, by hand or through `turnoDeTresArquivos`,
// sets the hooks it needs, and calls `abrir`; later changes to the data reach the window through
// `reconstruir`. TearDown also fails the test if QML gave a warning along the way.
class TelaDosCartoes : public ComPastas {
protected:
  void SetUp() override {
    // Comes first because `raiz` and `pastas`, used below for the project and the checkpoint
    // store, belong to the base fixture.
    ComPastas::SetUp();
    tela::prepararGraficos();
    // The open state of the cards is shared by the whole process. Without this, a card opened by
    // an earlier test would start open here, and the first click on it would close it.
    EstadoDasSanfonas::esquecerTudo();
    // The permission hooks are one shared object, so the whole set is copied before it is replaced
    // and put back in TearDown.
    antes = ganchosDePermissoes();
    GanchosDePermissoes &g = ganchosDePermissoes();
    // From here on each permission question gets a yes without asking, so no test stops at a
    // prompt and the file changes are decided by the checkpoint store alone.
    g.exigir = [](QString, QString) -> QCoro::Task<void> { co_return; };
    g.autorizar = [](QString, QString) -> QCoro::Task<bool> { co_return true; };
    g.confirmar = [](QString, QString, QString, QString) -> QCoro::Task<void> { co_return; };
    g.naPastaPermitida = [](QString) { return true; };
    g.de = [](QString) { return QStringLiteral("permitir"); };
    g.dentroDaCerca = [](QString) { return true; };
    g.anotar = [](QString, QString, QString) {};
    projeto = raiz.path() + QStringLiteral("/proj");
    QDir().mkpath(projeto + QStringLiteral("/src"));
    checkpoints = std::make_unique<Checkpoints>(pastas.suporte + QStringLiteral("/checkpoints"));
    motor.instalar();
    // The undo goes straight to the checkpoint store, as the application
    // state's does.
    ServicosDoZade::instance().ganchos.trabalho.desfazerTurno = [this](QString, QString) -> QCoro::Task<ResultadoDeRestauracao> {
      // Counted before the restore is awaited, so `desfeitos` tells how many times an undo was
      // started, whatever its result. `turno` is read at the moment of the call and must hold a
      // checkpoint by then.
      ++desfeitos;
      ResultadoDeRestauracao r = co_await checkpoints->restaurar(*turno, Acesso{}, {});
      co_return r;
    };
    ServicosDoZade::instance().ganchos.trabalho.preverDesfazerTurno = [this](QString, QString) -> QCoro::Task<ResultadoDeRestauracao> {
      // The preview leaves `desfeitos` alone. That is how a test can tell that the question was
      // shown and nothing was restored.
      ResultadoDeRestauracao r = co_await checkpoints->preverRestauracao(*turno, Acesso{});
      co_return r;
    };
  }
  void TearDown() override {
    // The window goes before the engine that created its objects, and the warnings are checked
    // after both, so one raised while the page is torn down counts too.
    janela.reset();
    qml.reset();
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    // The hooks hold `this` and use `checkpoints`, so they are replaced before the store they
    // point to is destroyed.
    ServicosDoZade::instance().ganchos = GanchosDoZade();
    checkpoints.reset();
    ganchosDePermissoes() = antes;
    EstadoDasSanfonas::esquecerTudo();
    ComPastas::TearDown();
  }

  // The turn changes `relativo` from `de` to `para`, as a write tool does.
  AcaoDaIa editar(const char *relativo, const QByteArray &de, const QByteArray &para, const char *diferenca) {
    const QString c = projeto + QLatin1Char('/') + QString::fromUtf8(relativo);
    gravar(c, de);
    // The checkpoint comes back and is passed in again by the next call, so several edits add up
    // in one `turno` and a single undo covers them. The copy must be made before the new bytes are
    // written, or the undo would have nothing older to go back to.
    turno = rodar(checkpoints->guardarAntes(turno, de, c, true, QStringLiteral("t1"), true));
    gravar(c, para);
    // Records what the turn left in the file. The undo needs it to notice a file that somebody
    // changed later.
    checkpoints->guardarDepois(*turno, c, para);
    AcaoDaIa a;
    a.ferramenta = QStringLiteral("editar_arquivo");
    a.rotulo = QStringLiteral("Editou ") + QString::fromUtf8(relativo);
    a.detalhe = c;
    // The summary is the caller's text, not a count made from the two contents. The test of the
    // totals depends on that difference.
    a.diferenca = QString::fromUtf8(diferenca);
    a.diff = diffDoGit(raiz.path(), de, para);
    // 6 is the length of "Feito.", so the action falls right after the first sentence of the
    // answer in `turnoDeTresArquivos`.
    a.aposTexto = 6;
    return a;
  }

  // Three files edited by one agentic answer under a checkpoint.
  void turnoDeTresArquivos() {
    // The operands of `<<` are evaluated from left to right, so the checkpoint receives a.txt,
    // b.txt and c.txt in this order. A later test finds a file by its position there. The third
    // summary, "mudou", has no numbers at all.
    acoes << editar("src/a.txt", "um\ndois\n", "um\n2\ndois\ntres\nquatro\n", "+3 -1")
          << editar("src/b.txt", "b\n", "b\nb2\n", "+10 -0") << editar("c.txt", "c\n", "C\n", "mudou");
    for (const AcaoDaIa &a : acoes) originais << digesto(ler(a.detalhe));
    motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("Mude os três arquivos"),
                                  QStringLiteral("completed"));
    Message r = motor.nova(QStringLiteral("assistant"), QStringLiteral("Feito. Os três arquivos mudaram."),
                           QStringLiteral("completed"));
    // A read comes before the three edits, so the tool card has four actions while the edits card
    // has three files.
    AcaoDaIa leitura;
    leitura.ferramenta = QStringLiteral("ler_arquivo");
    leitura.rotulo = QStringLiteral("Leu src/a.txt");
    leitura.detalhe = projeto + QStringLiteral("/src/a.txt");
    leitura.aposTexto = 6;
    r.acoes = QList<AcaoDaIa>{leitura} + acoes;
    ExecucaoDaTarefa e;
    e.etapa = QStringLiteral("concluida");
    e.pedido = QStringLiteral("Mude os três arquivos");
    // A copy of the checkpoint, so it has to be taken after the three edits; an earlier one would
    // lack files. Its presence is what makes this card offer the undo.
    e.checkpoint = *turno;
    e.criterios = {QStringLiteral("Executar a ação no projeto desta conversa")};
    e.evidencias = {QStringLiteral("OK · npm test"), QStringLiteral("Tarefa 7f3 terminou com código 0.")};
    r.execucao = e;
    // The cards keep their open state under keys that begin with this id.
    resposta = r.id;
    motor.mensagens << r;
  }
  QString antesDe(int i) const { return QString::fromLatin1(originais[i]); }

  // `conteudo` is the QML placed inside the window, the whole chat page by default or a single
  // card. When a window is already open, reset `janela` first: the engine is replaced here, and
  // the old window must not outlive the one that made it.
  void abrir(bool escuro = false, const QByteArray &conteudo = "ZadePage { anchors.fill: parent }") {
    qml = std::make_unique<QQmlEngine>();
    prepararMotorQml(*qml);
    // Warnings are gathered instead of failing on the spot, because they can arrive at any later
    // point of the test; TearDown reads the list.
    QObject::connect(qml.get(), &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    QQmlComponent c(qml.get());
    // The theme is a singleton, so the window binds it to its own `escuro` property. Setting that
    // property from C++ then switches the colours of the whole scene.
    c.setData(QByteArrayLiteral("import QtQuick\nimport QtQuick.Window\nimport Vexora.Comum\nimport Vexora.Zade\n"
                                "Window { id: j; property bool escuro: false; color: Tema.fundo\n"
                                "  Binding { target: Tema; property: \"escuro\"; value: j.escuro }\n"
                                "  ") + conteudo + QByteArrayLiteral(" }"),
              QUrl(QStringLiteral("qrc:/teste/Janela.qml")));
    // The object created belongs to the caller, so `janela` takes it. If the QML has an error the
    // result is null and the next line prints the component's messages.
    janela.reset(qobject_cast<QQuickWindow *>(c.create()));
    ASSERT_TRUE(janela) << c.errorString().toStdString();
    janela->setProperty("escuro", escuro);
    // One fixed size, so the pictures and the checks of the column's width do not depend on the
    // platform's default window.
    janela->resize(1280, 800);
    janela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    tela::assentar(janela.get());
  }
  // Finds what is on show: a null result means that no visible item has the name, and tests use it
  // to say that a button is not offered.
  QQuickItem *item(const QString &nome) { return tela::itemVisivel(janela.get(), nome); }
  QQuickItem *item(const char *nome) { return item(QString::fromUtf8(nome)); }
  bool clicar(const char *nome) { return tela::clicar(janela.get(), item(nome)); }
  // For names that repeat, such as one diff view per file. It walks the window's objects and
  // counts the visible ones, so rows that are built but folded away do not count.
  int contar(const char *nome) {
    int n = 0;
    tela::cadaObjeto(janela.get(), [&](QObject *o) {
      if (o->objectName() == QLatin1String(nome) && tela::visivel(qobject_cast<QQuickItem *>(o))) ++n;
    });
    return n;
  }
  // Empty while the bar does not exist or has said nothing, so a test can wait for it to become
  // non-empty as the sign that an action has finished.
  QString barra() {
    QObject *t = tela::achar(janela.get(), QStringLiteral("textoDaBarraDoZade"));
    return t ? t->property("text").toString() : QString();
  }
  // Data changed in `motor` or in a hook's variable is not a signal by itself. This sends the
  // notification that makes the page read it again, then lets the window settle.
  void reconstruir() {
    ServicosDoZade::instance().notificar();
    tela::assentar(janela.get());
  }
  // Settles the window first, so the picture does not catch a layout that is still changing.
  void foto(const QString &nome) {
    tela::assentar(janela.get());
    tela::foto(janela.get(), nome);
  }

  MotorFalso motor;
  GanchosDePermissoes antes;
  QString projeto;
  std::unique_ptr<Checkpoints> checkpoints;
  // Empty until the first edit; the undo hooks dereference it, so a test that opens the undo
  // question needs an edit or a saved folder before.
  std::optional<CheckpointDoTurno> turno;
  QList<AcaoDaIa> acoes;
  QList<QByteArray> originais;
  QString resposta;
  int desfeitos = 0;
  std::unique_ptr<QQmlEngine> qml;
  // Declared after `qml` so that it is destroyed first even without the reset in TearDown.
  std::unique_ptr<QQuickWindow> janela;
  QStringList avisos;
};

} // namespace

// Shows that the undo brings back file contents and leaves Git alone: the commit and the bytes of
// the index are noted before the turn and compared after the restore. On the way it goes through
// the cards closed, open and closed again in both themes.
TEST_F(TelaDosCartoes, EdicoesRevisadasEmLinhaEDesfeitasComGitPorDigesto) {
  ASSERT_FALSE(git(projeto, {QStringLiteral("init"), QStringLiteral("-q")}).contains(QStringLiteral("fatal")));
  // The same bytes the turn will take as its starting point, so the committed version and the
  // checkpoint's copy agree.
  gravar(projeto + QStringLiteral("/src/a.txt"), "um\ndois\n");
  git(projeto, {QStringLiteral("add"), QStringLiteral("-A")});
  git(projeto, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("base")});
  const QString head = git(projeto, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
  // Read after the commit, which writes the index, and before the turn. The git command run on the
  // project after this is `rev-parse`, which does not rewrite the index, so a different digest at
  // the end would come from the undo.
  const QByteArray indice = digesto(ler(projeto + QStringLiteral("/.git/index")));
  turnoDeTresArquivos();
  for (const bool escuro : {false, true}) {
    // Each theme starts from closed cards; the clicks of the first pass would otherwise leave the
    // second one with diffs already open.
    EstadoDasSanfonas::esquecerTudo();
    abrir(escuro);
    const QString tema = escuro ? QStringLiteral("escuro") : QStringLiteral("claro");
    foto(QStringLiteral("cartoes-fechados-") + tema);

    QQuickItem *edicoes = item("sanfona-arquivos-cabecalho");
    ASSERT_TRUE(edicoes);
    EXPECT_EQ(edicoes->property("titulo").toString(), QStringLiteral("Editou 3 arquivos"));
    // The total adds up the actions' summaries: "+3 -1" and "+10 -0" give +13 -1, and "mudou" adds
    // nothing. Counting the real diffs would give +5 -1, so this also shows which of the two
    // sources the header uses.
    EXPECT_EQ(nomeAcessivel(item("diff-total")), QStringLiteral("+13 -1"));
    EXPECT_EQ(item("sanfona-ferramentas-cabecalho")->property("titulo").toString(), QStringLiteral("4 ferramentas"));
    EXPECT_EQ(contar("linhasDoDiff"), 0);

    // Without the code review at hand, "Revisar" shows every diff here.
    ASSERT_TRUE(clicar("revisarEdicoes"));
    tela::assentar(janela.get());
    // One diff view for each edited file; the read has none. The same button closes them again,
    // which its new text announces.
    EXPECT_EQ(contar("linhasDoDiff"), 3);
    EXPECT_EQ(item("revisarEdicoes")->property("text").toString(), QStringLiteral("Recolher"));
    ASSERT_TRUE(clicar("cartao-tarefa-cabecalho"));
    ASSERT_TRUE(clicar("sanfona-ferramentas-cabecalho"));
    foto(QStringLiteral("cartoes-abertos-") + tema);
    ASSERT_TRUE(clicar("revisarEdicoes"));
    tela::assentar(janela.get());
    EXPECT_EQ(contar("linhasDoDiff"), 0);
    // Closing the diffs does not fold the edits card: its 3 file rows stay on show, next to the 4
    // rows of the tool card opened above.
    EXPECT_EQ(contar("linhaDeAcao"), 3 + 4);
    janela.reset();
  }

  // The passes above left the task card open. Without forgetting that, the click below would close
  // it and hide the undo button.
  EstadoDasSanfonas::esquecerTudo();
  abrir();
  ASSERT_TRUE(clicar("cartao-tarefa-cabecalho"));
  // "Cancelar" leaves every file as the turn left it.
  ASSERT_TRUE(clicar("desfazerTurno"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("confirmarDesfazerTurno")));
  EXPECT_EQ(tela::achar(janela.get(), QStringLiteral("textoDoDesfazer"))->property("text").toString(),
            QStringLiteral("3 arquivos voltarão ao estado anterior."));
  foto(QStringLiteral("dialogo-desfazer-claro"));
  ASSERT_TRUE(clicar("cancelarDesfazer"));
  tela::assentar(janela.get());
  // The preview has run to fill in the question, but the restore itself has not started.
  EXPECT_EQ(desfeitos, 0);
  ASSERT_TRUE(clicar("desfazerTurno"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("confirmarDesfazerTurno")));
  ASSERT_TRUE(clicar("confirmarDesfazer"));
  // The restore runs as a coroutine after the click, so the files are compared once the bar has
  // reported the result, not before.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !barra().isEmpty(); }, 10000));
  EXPECT_EQ(barra(), QStringLiteral("3 arquivos restaurados."));
  EXPECT_EQ(digesto(ler(projeto + QStringLiteral("/src/a.txt"))), digesto("um\ndois\n"));
  EXPECT_EQ(digesto(ler(projeto + QStringLiteral("/src/b.txt"))), digesto("b\n"));
  EXPECT_EQ(digesto(ler(projeto + QStringLiteral("/c.txt"))), digesto("c\n"));
  // Same commit and same index, byte for byte: after the undo Git sees the files as it would had
  // they been edited by hand.
  EXPECT_EQ(git(projeto, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}), head);
  EXPECT_EQ(digesto(ler(projeto + QStringLiteral("/.git/index"))), indice);
}

// A screen reader walking the window reads the task card's header with its
// summary, the running row's live line count and the undo dialog's buttons.
TEST_F(TelaDosCartoes, LeitorDeTelaLeCabecalhoContadorEBotoesDoDialogo) {
  turnoDeTresArquivos();
  abrir();
  // Read while the cards are still closed, to have the headers as a person first meets them.
  const QStringList fechado = leitura(janela.get());
  // The header may be read with or without its totals; both forms are accepted, but it has to be a
  // button in the tree.
  EXPECT_TRUE(fechado.contains(papel(QAccessible::Button, QStringLiteral("Editou 3 arquivos, +13 -1"))) ||
              fechado.contains(papel(QAccessible::Button, QStringLiteral("Editou 3 arquivos"))))
      << fechado.join(u'\n').toStdString();
  QQuickItem *cabecalho = item("cartao-tarefa-cabecalho");
  ASSERT_TRUE(cabecalho);
  // The end of the name varies, so its fixed beginning is checked on the item and then the full
  // text is looked up in the window's tree. That proves the header can be reached from the window,
  // not just that it has a name.
  const QString tarefa = nomeAcessivel(cabecalho);
  EXPECT_TRUE(tarefa.startsWith(QStringLiteral("Tarefa concluída e verificada, "))) << tarefa.toStdString();
  EXPECT_TRUE(fechado.contains(papel(QAccessible::Button, tarefa))) << fechado.join(u'\n').toStdString();
  // The description tells what a press would do, so it changes from "Expandir" to "Recolher" when
  // the card opens.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(cabecalho)->text(QAccessible::Description), QStringLiteral("Expandir"));
  ASSERT_TRUE(clicar("cartao-tarefa-cabecalho"));
  tela::assentar(janela.get());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(cabecalho)->text(QAccessible::Description), QStringLiteral("Recolher"));
  EXPECT_TRUE(leitura(janela.get()).contains(papel(QAccessible::Button, QStringLiteral("Desfazer alterações deste turno"))));
  ASSERT_TRUE(clicar("desfazerTurno"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("confirmarDesfazerTurno")));
  const QStringList dialogo = leitura(janela.get());
  EXPECT_TRUE(dialogo.contains(papel(QAccessible::Button, QStringLiteral("Cancelar")))) << dialogo.join(u'\n').toStdString();
  EXPECT_TRUE(dialogo.contains(papel(QAccessible::Button, QStringLiteral("Desfazer")))) << dialogo.join(u'\n').toStdString();
  ASSERT_TRUE(clicar("cancelarDesfazer"));
  tela::assentar(janela.get());
  // Closed here because the second half changes the messages and hooks and opens another window
  // with a new engine.
  janela.reset();

  // While an answer writes a file: the running row's counter.
  motor.mensagens.clear();
  motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("Escreva"), QStringLiteral("completed"));
  motor.comecarResposta(QStringLiteral("Vou escrever."));
  ServicosDoZade::instance().ganchos.preferencias.recolherFerramentasConcluidas = [] { return false; };
  // 13 is the length of "Vou escrever.", which puts the running row after the text received so
  // far.
  ServicosDoZade::instance().ganchos.estado.ferramentasEmCurso = [] {
    return QList<std::pair<qint64, QString>>{{13, QStringLiteral("Escrevendo index.html")}};
  };
  ServicosDoZade::instance().ganchos.estado.escrevendoAgora = [] {
    return std::optional<std::pair<QString, qint64>>({QStringLiteral("index.html"), 60});
  };
  abrir();
  // The number on show is waited for instead of read at once, since it can reach the 60 lines of
  // the hook some time after the window appears.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("linha-em-curso") && item("linha-em-curso")->property("mostrado").toInt() == 60; }, 5000));
  const QStringList rodando = leitura(janela.get());
  EXPECT_TRUE(rodando.contains(papel(QAccessible::StaticText, QStringLiteral("60 linhas recebidas"))) ||
              rodando.contains(papel(QAccessible::Indicator, QStringLiteral("60 linhas recebidas"))))
      << rodando.join(u'\n').toStdString();
  // Ends the fake answer before TearDown takes the window down.
  motor.gerando = false;
  motor.emStreaming.reset();
}

// Input at its worst: 5,000 actions, a 2 MB output, a 100,000-line diff, a
// huge "diferenca", a plan of 10,000 lines, 1,000 journal entries, paths of
// 4,000 characters, right-to-left and NUL characters in labels, and a record
// of wrong types. The cards stay in the column, the diff view builds only
// the lines on screen, and no step holds the window for long.
TEST_F(TelaDosCartoes, EntradaRuimFicaNaCaixaESemTravar) {
  motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("Tudo de uma vez"), QStringLiteral("completed"));
  Message r = motor.nova(QStringLiteral("assistant"), QStringLiteral("Pronto."), QStringLiteral("completed"));
  const QString longo = QStringLiteral("/proj/") + QString(4000, u'a') + QStringLiteral(".txt");
  QString diff = QStringLiteral("--- a/x\n+++ b/x\n");
  // Even numbers are removed lines and odd ones added, 50,000 of each. With the two header lines
  // above, the diff has 100,002 lines, the count expected from the view later.
  for (int i = 0; i < 100'000; ++i) diff += (i % 2 ? u'+' : u'-') + QStringLiteral("linha %1\n").arg(i);
  QString plano;
  for (int i = 0; i < 10'000; ++i) plano += QStringLiteral("[ ] passo %1\n").arg(i);
  for (int i = 0; i < 5'000; ++i) {
    AcaoDaIa a;
    a.aposTexto = 7;
    // Four kinds in turn, 1,250 of each: edits, reads, commands and a tool that the page does not
    // know, with an empty label.
    switch (i % 4) {
    case 0:
      a.ferramenta = QStringLiteral("editar_arquivo");
      a.rotulo = QStringLiteral("Editou \u202Eabc\u202C ") + QChar(u'\0') + QString::number(i);
      a.detalhe = longo;
      // The first number does not fit in 32 bits and the second is not a number, so adding up the
      // summaries meets both an overflow of small integers and text it cannot read.
      a.diferenca = QStringLiteral("+999999999999 -x");
      break;
    case 1: a.ferramenta = QStringLiteral("ler_arquivo"); a.rotulo = QStringLiteral("Leu ") + longo; break;
    // `ok` is false when the index divides by 3: action 2 gives 2 and passes, action 6 gives 0 and
    // counts as failed. Both looks appear in the list.
    case 2: a.ferramenta = QStringLiteral("executar_comando"); a.rotulo = QStringLiteral("Rodou"); a.ok = i % 3; break;
    default: a.ferramenta = QStringLiteral("ferramenta_desconhecida"); a.rotulo = QString(); break;
    }
    r.acoes << a;
  }
  // By the order of the switch, action 0 is an edit and action 1 a read. The huge diff therefore
  // belongs to the first row of the edits card, the one opened below.
  r.acoes[0].diff = diff;
  r.acoes[1].saida = QString(2 * 1024 * 1024, u'x');
  // The plan is one more action after the 5,000, with its 10,000 steps in the output text.
  AcaoDaIa passos;
  passos.ferramenta = QStringLiteral("plano_de_trabalho");
  passos.saida = plano;
  r.acoes << passos;
  ExecucaoDaTarefa e;
  e.etapa = QStringLiteral("concluida");
  e.pedido = QString(4000, u'p');
  for (int i = 0; i < 1'000; ++i) {
    RegistroDoDiario d;
    d.rotulo = QStringLiteral("Passo \u05D0\u05D1 %1").arg(i);
    d.estado = QStringLiteral("preservada");
    e.diario << d;
  }
  r.execucao = e;
  motor.mensagens << r;
  // A record whose every field has the wrong type is read as none.
  Message torta = motor.nova(QStringLiteral("assistant"), QStringLiteral("Torta."), QStringLiteral("completed"));
  torta.execucao = ExecucaoDaTarefa::fromJson(QStringLiteral(
      R"({"etapa":5,"pedido":[1],"criterios":"x","evidencias":{},"checkpoint":"y","diario":7,"comprovante":[],"retomadaDisponivel":"sim"})"));
  motor.mensagens << torta;

  QElapsedTimer relogio;
  relogio.start();
  abrir();
  // Opening is timed apart and just printed. The limit at the end applies to what happens after
  // this point.
  const qint64 abrirMs = relogio.elapsed();
  QQuickItem *lista = item("listaDeMensagens");
  ASSERT_TRUE(lista);
  // Checks left and right edges in the list's coordinates, with one pixel of slack for rounding.
  // An item that is not on show counts as inside, so the tests assert the presence of the headers
  // separately.
  const auto dentroDaColuna = [&](const char *nome) {
    QQuickItem *i = item(nome);
    if (!i) return true;
    const QRectF r = i->mapRectToItem(lista, QRectF(0, 0, i->width(), i->height()));
    return r.left() >= -1 && r.right() <= lista->width() + 1;
  };
  // Scrolls the list until `i` shows near its top, to be clicked.
  const auto trazer = [&](QQuickItem *i) {
    // The position is taken inside the scrolled content, less 40 pixels so the item does not touch
    // the top. The list's origin is the lower bound: with origin 0, an item at 30 would ask for
    // -10 and gets 0.
    auto *conteudo = lista->property("contentItem").value<QQuickItem *>();
    const QPointF p = i->mapToItem(conteudo, QPointF(0, 0));
    lista->setProperty("contentY", std::max(lista->property("originY").toDouble(), p.y() - 40));
    tela::assentar(janela.get());
    return i;
  };
  // The longest the event loop went without turning, from here on: what a
  // person sees as a frozen window. Work spread over frames does not count.
  qint64 pior = 0;
  QElapsedTimer desdeOPulso;
  QTimer pulso;
  pulso.setInterval(1);
  // `restart` returns the time since the last pulse. With the timer at 1 ms, a step that holds the
  // event loop for 800 ms delays the next pulse and `pior` becomes about 800. The clock is started
  // before the timer so that the first reading is valid.
  QObject::connect(&pulso, &QTimer::timeout, [&] { pior = std::max(pior, desdeOPulso.restart()); });
  desdeOPulso.start();
  pulso.start();
  // Prints how long the scroll, the click and the settling took together. That time is for the
  // log; the check is made on the longest pause.
  const auto passo = [&](QQuickItem *i) {
    relogio.restart();
    const bool ok = tela::clicar(janela.get(), trazer(i));
    tela::assentar(janela.get());
    std::printf("[tempo] %s %lld ms\n", qPrintable(i->objectName()), relogio.elapsed());
    return ok;
  };
  for (const char *cabecalho : {"sanfona-ferramentas-cabecalho", "sanfona-arquivos-cabecalho", "cartao-tarefa-cabecalho"})
    EXPECT_TRUE(dentroDaColuna(cabecalho)) << cabecalho;
  // The edits card open, then its first row: the 100,000-line diff.
  ASSERT_TRUE(item("sanfona-arquivos-cabecalho"));
  EXPECT_TRUE(item("sanfona-arquivos-cabecalho")->property("titulo").toString().startsWith(QStringLiteral("Editou ")));
  ASSERT_TRUE(passo(item("sanfona-arquivos-cabecalho")));
  QQuickItem *primeira = nullptr;
  // Searches inside the edits card's body, because rows of the same name may also stand in other
  // cards. `primeira` keeps the first visible one found.
  tela::cadaObjeto(item("sanfona-arquivos-corpo"), [&](QObject *o) {
    auto *i = qobject_cast<QQuickItem *>(o);
    if (!primeira && i && o->objectName() == u"cabecaDaAcao" && tela::visivel(i)) primeira = i;
  });
  ASSERT_TRUE(primeira);
  ASSERT_TRUE(passo(primeira));
  QQuickItem *linhas = item("linhasDoDiff");
  ASSERT_TRUE(linhas);
  // A diff this long is split on a worker.
  EXPECT_TRUE(QTest::qWaitFor([&] { return linhas->property("count").toInt() >= 100'002; }, 10000));
  int construidas = 0;
  // The children of the list's content item are the rows built at this moment. Of more than
  // 100,000 lines fewer than 200 may be visible there, which fails if the view stops building rows
  // on demand.
  for (QQuickItem *c : linhas->property("contentItem").value<QQuickItem *>()->childItems()) construidas += c->isVisible();
  EXPECT_LT(construidas, 200);
  foto(QStringLiteral("entrada-ruim-claro"));
  // The edits card is already open, so its turn in this loop closes it, while the other two open.
  // Headers must keep to the column after each change.
  for (const char *cabecalho : {"sanfona-ferramentas-cabecalho", "cartao-tarefa-cabecalho", "sanfona-arquivos-cabecalho"}) {
    ASSERT_TRUE(item(cabecalho)) << cabecalho;
    ASSERT_TRUE(passo(item(cabecalho))) << cabecalho;
    EXPECT_TRUE(dentroDaColuna(cabecalho)) << cabecalho;
  }
  pulso.stop();
  std::printf("[tempo] abrir %lld ms, maior parada %lld ms\n", abrirMs, pior);
  // Generous bounds for a shared machine drawing in software: a stall of
  // seconds is what they catch.
  EXPECT_LT(pior, 3000);
}

// A file the person changed after the turn stops the whole undo: the
// question says so before anything runs, and offers nothing to confirm.
TEST_F(TelaDosCartoes, ArquivoMudadoDepoisDoTurnoFicaSemPastaDeGit) {
  turnoDeTresArquivos();
  // Different from both the old and the new bytes of the turn, so the file matches neither side of
  // the checkpoint.
  gravar(projeto + QStringLiteral("/src/b.txt"), "mudado pela pessoa\n");
  abrir();
  ASSERT_TRUE(clicar("cartao-tarefa-cabecalho"));
  ASSERT_TRUE(clicar("desfazerTurno"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("confirmarDesfazerTurno")));
  // One changed file holds back the other two as well: the undo of the turn is all or nothing in
  // this case. The question names just the file, not its folder.
  EXPECT_EQ(tela::achar(janela.get(), QStringLiteral("textoDoDesfazer"))->property("text").toString(),
            QStringLiteral("Nenhum arquivo vai voltar: 1 arquivo mudou depois deste turno, e o Vexora não sobrescreve "
                           "o que mudou.\n• b.txt"));
  // With nothing to confirm, the remaining button closes the question and is labelled that way.
  EXPECT_FALSE(item("confirmarDesfazer"));
  EXPECT_EQ(item("cancelarDesfazer")->property("text").toString(), QStringLiteral("Fechar"));
  foto(QStringLiteral("dialogo-desfazer-nada-volta-claro"));
  ASSERT_TRUE(clicar("cancelarDesfazer"));
  tela::assentar(janela.get());
  EXPECT_EQ(desfeitos, 0);
  EXPECT_EQ(ler(projeto + QStringLiteral("/src/b.txt")), QByteArray("mudado pela pessoa\n"));
  // No `git init` was run here, and the checkpoints worked without making a repository of their
  // own in the project.
  EXPECT_FALSE(QFileInfo::exists(projeto + QStringLiteral("/.git")));
}

// A folder the turn made is put back with its files but counted apart; a
// file whose stored copy no longer checks out is named in the question,
// which the restore then stops at.
TEST_F(TelaDosCartoes, PerguntaDoDesfazerContaPastasAParteENomeiaOQueNaoVolta) {
  const QString pasta = projeto + QStringLiteral("/docs");
  // Noted before the folder exists, with no content and `false` where `editar` passes `true`. This
  // makes it the first entry of the checkpoint, and the three files join the same one below.
  turno = rodar(checkpoints->guardarAntes(turno, {}, pasta, false, QStringLiteral("t1"), true));
  QDir().mkpath(pasta);
  // A folder has no bytes to store afterwards, so the checkpoint is asked to look at the path
  // again now that it exists.
  checkpoints->conferirDepois(*turno, {pasta});
  turnoDeTresArquivos();
  for (const bool escuro : {false, true}) {
    EstadoDasSanfonas::esquecerTudo();
    abrir(escuro);
    ASSERT_TRUE(clicar("cartao-tarefa-cabecalho"));
    ASSERT_TRUE(clicar("desfazerTurno"));
    ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("confirmarDesfazerTurno")));
    // Four entries in the checkpoint, told as 3 files and 1 folder on separate lines.
    EXPECT_EQ(tela::achar(janela.get(), QStringLiteral("textoDoDesfazer"))->property("text").toString(),
              QStringLiteral("3 arquivos voltarão ao estado anterior.\n1 pasta voltará ao estado anterior."));
    foto(QStringLiteral("dialogo-desfazer-com-pasta-") + (escuro ? QStringLiteral("escuro") : QStringLiteral("claro")));
    ASSERT_TRUE(clicar("cancelarDesfazer"));
    janela.reset();
  }
  EstadoDasSanfonas::esquecerTudo();
  // The first file's stored copy altered: the restore, walking back from
  // the last file, stops there.
  gravar(checkpoints->raiz() + u'/' + turno->arquivos[1].referencia, "outro\n");
  abrir();
  ASSERT_TRUE(clicar("cartao-tarefa-cabecalho"));
  ASSERT_TRUE(clicar("desfazerTurno"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("confirmarDesfazerTurno")));
  EXPECT_EQ(tela::achar(janela.get(), QStringLiteral("textoDoDesfazer"))->property("text").toString(),
            QStringLiteral("2 arquivos voltarão ao estado anterior.\n2 arquivos não podem voltar:\n• docs — fica como "
                           "está, porque a restauração para antes dele.\n• a.txt — O conteúdo anterior não passou na "
                           "conferência."));
  foto(QStringLiteral("dialogo-desfazer-parcial-claro"));
  ASSERT_TRUE(clicar("confirmarDesfazer"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !barra().isEmpty(); }, 10000));
  EXPECT_EQ(barra(), QStringLiteral("2 arquivos restaurados. Os demais ficaram como estavam."));
  // The partial restore seen on disk: c.txt has its old content, a.txt still has the turn's
  // content and the folder remains.
  EXPECT_EQ(ler(projeto + QStringLiteral("/c.txt")), QByteArray("c\n"));
  EXPECT_EQ(ler(projeto + QStringLiteral("/src/a.txt")), QByteArray("um\n2\ndois\ntres\nquatro\n"));
  EXPECT_TRUE(QFileInfo(pasta).isDir());
}

// The answer's "⋯" menu undoes the turn too, through the same question.
TEST_F(TelaDosCartoes, MenuDaRespostaDesfazPelaMesmaPergunta) {
  turnoDeTresArquivos();
  abrir();
  // One "more" button for each of the two messages, in the order of the conversation, so the last
  // belongs to the answer and the first to the person's message.
  QList<QQuickItem *> mais;
  tela::cadaObjeto(janela.get(), [&](QObject *o) {
    auto *i = qobject_cast<QQuickItem *>(o);
    if (o->objectName() == u"acao-mais" && tela::visivel(i)) mais << i;
  });
  ASSERT_EQ(mais.size(), 2);
  ASSERT_TRUE(tela::clicar(janela.get(), mais.last()));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("menuDaMensagem")));
  ASSERT_TRUE(clicar("menu-undo"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("confirmarDesfazerTurno")));
  EXPECT_EQ(tela::achar(janela.get(), QStringLiteral("textoDoDesfazer"))->property("text").toString(),
            QStringLiteral("3 arquivos voltarão ao estado anterior."));
  ASSERT_TRUE(clicar("confirmarDesfazer"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !barra().isEmpty(); }, 10000));
  EXPECT_EQ(barra(), QStringLiteral("3 arquivos restaurados."));
  // The menu leads to a single restore, started after the confirmation.
  EXPECT_EQ(desfeitos, 1);
  EXPECT_EQ(ler(projeto + QStringLiteral("/c.txt")), QByteArray("c\n"));
  // The user's message has no undo in its menu.
  ASSERT_TRUE(tela::clicar(janela.get(), mais.first()));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("menuDaMensagem")));
  EXPECT_FALSE(item("menu-undo"));
}

// Cards opened come back open after a rebuild and after the conversation is
// left and reopened.
TEST_F(TelaDosCartoes, CartoesAbertosVoltamAbertos) {
  turnoDeTresArquivos();
  abrir();
  ASSERT_TRUE(clicar("sanfona-arquivos-cabecalho"));
  ASSERT_TRUE(clicar("sanfona-ferramentas-cabecalho"));
  tela::assentar(janela.get());
  // The second argument is `false`, so a `true` result has to come from the stored state. The keys
  // join the answer's id with the card's own suffix.
  EXPECT_TRUE(EstadoDasSanfonas::lida(resposta + QStringLiteral("#arquivos"), false));
  EXPECT_TRUE(EstadoDasSanfonas::lida(resposta + QStringLiteral("#ferramentas-0"), false));

  // Kept with the same ids, since the open state is found again through them when the list is put
  // back.
  const QList<Message> guardadas = motor.mensagens;
  // Scrolled out of view, its row let go of, and back.
  for (int i = 0; i < 80; ++i)
    motor.mensagens << motor.nova(i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                  QStringLiteral("Mensagem %1 que empurra a resposta para cima").arg(i),
                                  QStringLiteral("completed"));
  reconstruir();
  QQuickItem *lista = item("listaDeMensagens");
  ASSERT_TRUE(lista);
  QMetaObject::invokeMethod(lista, "positionViewAtEnd");
  tela::assentar(janela.get());
  // Proves that the answer's row was really destroyed. If it had just been out of sight, finding
  // it open later would say nothing about the memory.
  ASSERT_FALSE(tela::achar(janela.get(), QStringLiteral("viva-") + resposta));
  QMetaObject::invokeMethod(lista, "positionViewAtBeginning");
  // The row's cards come back one after the other while the list settles,
  // which may let the row go once more: both headers back, both open.
  const auto aberto = [&](const char *nome) {
    QQuickItem *i = item(nome);
    return i && i->property("aberto").toBool();
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return aberto("sanfona-arquivos-cabecalho") && aberto("sanfona-ferramentas-cabecalho"); },
                              5000));
  motor.mensagens = guardadas;
  reconstruir();

  // Another conversation with a single message: the stored state stays, but there is no answer to
  // show it on.
  motor.conversa.id = QStringLiteral("c2");
  motor.mensagens = {motor.nova(QStringLiteral("user"), QStringLiteral("outra"), QStringLiteral("completed"))};
  reconstruir();
  EXPECT_FALSE(item("sanfona-arquivos-cabecalho"));
  motor.conversa.id = QStringLiteral("c1");
  motor.mensagens = guardadas;
  reconstruir();
  ASSERT_TRUE(item("sanfona-arquivos-cabecalho"));
  EXPECT_TRUE(item("sanfona-arquivos-cabecalho")->property("aberto").toBool());
  EXPECT_TRUE(item("sanfona-ferramentas-cabecalho")->property("aberto").toBool());
  // This card was not clicked, so it must come back closed; the memory restores what was opened
  // rather than opening everything.
  EXPECT_FALSE(item("cartao-tarefa-cabecalho")->property("aberto").toBool());
}

// While the answer runs, the tool card counts the lines of the file being
// written and its running rows read as a live counter.
TEST_F(TelaDosCartoes, LinhaEmCursoContaAsLinhasRecebidas) {
  ServicosDoZade::instance().ganchos.preferencias.recolherFerramentasConcluidas = [] { return false; };
  motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("Escreva"), QStringLiteral("completed"));
  motor.comecarResposta(QStringLiteral("Vou escrever."));
  // Captured by reference in the hook below, so the test can play the arrival of more lines by
  // changing this variable and rebuilding.
  qint64 linhas = 40;
  ServicosDoZade::instance().ganchos.estado.ferramentasEmCurso = [] {
    return QList<std::pair<qint64, QString>>{{13, QStringLiteral("Escrevendo index.html")}};
  };
  ServicosDoZade::instance().ganchos.estado.escrevendoAgora = [&linhas] {
    return std::optional<std::pair<QString, qint64>>({QStringLiteral("index.html"), linhas});
  };
  abrir();
  ASSERT_TRUE(item("linha-em-curso"));
  // A running tool is counted in the title with a different verb from the one used for finished
  // tools.
  EXPECT_EQ(item("sanfona-ferramentas-cabecalho")->property("titulo").toString(), QStringLiteral("Usando 1 ferramenta"));
  const auto mostrado = [&] { return item("linha-em-curso")->property("mostrado").toInt(); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return mostrado() == 40; }, 5000));
  // The new value is seen after the notification in `reconstruir`; the wait allows the counter the
  // time to go from 40 to 120.
  linhas = 120;
  reconstruir();
  ASSERT_TRUE(QTest::qWaitFor([&] { return mostrado() == 120; }, 5000));
  EXPECT_EQ(nomeAcessivel(item("avisoDeLinhas")), QStringLiteral("120 linhas recebidas"));
  foto(QStringLiteral("linha-em-curso-claro"));
  // The answer ends: the running rows go.
  motor.gerando = false;
  // The end of an answer is several facts at once: nothing is generating, nothing is streaming,
  // the message is completed and the list of running tools is empty. They are set together before
  // the rebuild, so the page does not see a half-finished state.
  motor.emStreaming.reset();
  motor.mensagens.last().status = QStringLiteral("completed");
  ServicosDoZade::instance().ganchos.estado.ferramentasEmCurso = [] { return QList<std::pair<qint64, QString>>(); };
  reconstruir();
  EXPECT_FALSE(item("linha-em-curso"));
}

// Task cards read from a table of execution records.
TEST_F(TelaDosCartoes, CartaoDeTarefaPorRegistro) {
  // The title follows from the stage and from whether resuming is available. An "executando"
  // record on a completed message reads as stopped early, while "planejando" with resuming
  // available reads as ready to resume.
  struct Caso {
    const char *etapa;
    bool retomada;
    const char *titulo;
  } casos[] = {
      {"executando", false, "Parou antes de terminar"},
      {"planejando", true, "Execução pronta para retomar"},
      {"desfeita", false, "Alterações desfeitas"},
      {"falhou", false, "A tarefa falhou"},
  };
  motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("Faça"), QStringLiteral("completed"));
  QStringList ids;
  // The pending item and the journal entry are the same in the four records, so a difference
  // between the titles can come just from the two columns of the table.
  for (const Caso &c : casos) {
    Message r = motor.nova(QStringLiteral("assistant"), QStringLiteral("Resposta"), QStringLiteral("completed"));
    ExecucaoDaTarefa e;
    e.etapa = QString::fromUtf8(c.etapa);
    e.retomadaDisponivel = c.retomada;
    e.pedido = QStringLiteral("Arrume o build");
    e.pendencias = {QStringLiteral("Falta rodar os testes")};
    RegistroDoDiario d;
    d.rotulo = QStringLiteral("Escreveu a.txt");
    d.estado = QStringLiteral("preservada");
    e.diario = {d};
    r.execucao = e;
    ids << r.id;
    motor.mensagens << r;
  }
  abrir();
  QStringList titulos;
  // Titles are gathered in the order of the objects in the window and compared as a list, which
  // checks at the same time that there are four cards and that they follow the order of the
  // messages.
  tela::cadaObjeto(janela.get(), [&](QObject *o) {
    if (o->objectName() == u"cartao-tarefa-cabecalho") titulos << o->property("titulo").toString();
  });
  QStringList esperados;
  for (const Caso &c : casos) esperados << QString::fromUtf8(c.titulo);
  EXPECT_EQ(titulos, esperados);
  ASSERT_TRUE(clicar("cartao-tarefa-cabecalho"));
  tela::assentar(janela.get());
  EXPECT_TRUE(item("secao-O que ainda falta"));
  // Resuming belongs to the tasks' service, not in this program yet.
  EXPECT_FALSE(item("continuarComSeguranca"));
  // These records carry no checkpoint, so there is nothing to go back to and the undo is not
  // offered.
  EXPECT_FALSE(item("desfazerTurno"));
  foto(QStringLiteral("cartao-tarefa-claro"));
}

// The goal bar of a long task, running and paused; gone once it is
// discarded. A tap asks the tasks panel for its long-task tab.
TEST_F(TelaDosCartoes, BarraDoObjetivoRodandoEPausada) {
  // The hook reads this object by reference and returns a copy. Changing it and rebuilding plays a
  // mission that moves on.
  MissaoNaTela missao{QStringLiteral("Publicar o site"), QStringLiteral("ativa"), QString(), 59'000};
  int aberturas = 0;
  GanchosDoZade::Trabalho &t = ServicosDoZade::instance().ganchos.trabalho;
  ServicosDoZade::instance().ganchos.missoes.daConversa = [&](const QString &c) {
    return c == u"c1" ? std::optional<MissaoNaTela>(missao) : std::nullopt;
  };
  t.abrirPainelDeTarefas = [&] { ++aberturas; };
  motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("Publique"), QStringLiteral("completed"));
  for (const bool escuro : {false, true}) {
    // The first pass leaves the mission paused at one hour, so state and time are set again for
    // the second theme.
    missao.estado = QStringLiteral("ativa");
    missao.duracaoMs = 59'000;
    abrir(escuro);
    const QString tema = escuro ? QStringLiteral("escuro") : QStringLiteral("claro");
    QQuickItem *pilula = item("objetivo-da-conversa");
    ASSERT_TRUE(pilula);
    // 59,000 ms read as "59s". Later 3,600,000 ms read as "1h 0min": from the hour on the seconds
    // go and the minutes stay, even at zero.
    EXPECT_EQ(nomeAcessivel(pilula), QStringLiteral("Tarefa longa · em andamento, 59s"));
    foto(QStringLiteral("objetivo-rodando-") + tema);
    missao.estado = QStringLiteral("pausada");
    missao.proximoPasso = QStringLiteral("Pausada pela pessoa.");
    missao.duracaoMs = 3'600'000;
    reconstruir();
    // `pilula` was found before the rebuild, so this also relies on the bar being updated in place
    // rather than created again.
    EXPECT_EQ(nomeAcessivel(pilula), QStringLiteral("Tarefa longa · pausada, 1h 0min"));
    // Three lines: the goal, the reason or next step, and what a press does.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(pilula)->text(QAccessible::Description),
              QStringLiteral("Publicar o site\nPausada pela pessoa.\nAbrir no painel de Tarefas"));
    foto(QStringLiteral("objetivo-pausado-") + tema);
    janela.reset();
  }
  abrir();
  // The requested tab lives in a shared object. Clearing it first makes sure that "longa" was set
  // by the click.
  PedidoDeAbaDasTarefas::instance().definirAba(QString());
  ASSERT_TRUE(clicar("objetivo-da-conversa"));
  EXPECT_EQ(PedidoDeAbaDasTarefas::instance().aba(), QStringLiteral("longa"));
  EXPECT_EQ(aberturas, 1);
  missao.estado = QStringLiteral("parada");
  reconstruir();
  EXPECT_FALSE(item("objetivo-da-conversa"));
}

// A turn that finished with a valid proof in a project of this computer
// offers the project's folder and the page it wrote; a folder gone since,
// or a preview server that cannot serve the page, says so.
TEST_F(TelaDosCartoes, EntregaAbreAPastaEAPreviaEDizQuandoNaoDa) {
  gravar(projeto + QStringLiteral("/src/index.html"), "<html></html>");
  // Has to equal `p.nome`, because the project is looked up by the name stored in the
  // conversation.
  motor.conversa.projeto = QStringLiteral("proj");
  Projeto p;
  p.nome = QStringLiteral("proj");
  p.caminho = projeto;
  GanchosDoZade::Trabalho &t = ServicosDoZade::instance().ganchos.trabalho;
  QStringList pastas, abertas;
  QString falhaDoServidor = QStringLiteral("PHP não está instalado neste aparelho. Instale o PHP para executar a prévia.");
  t.projetoPorNome = [&](const QString &nome) -> std::optional<std::pair<Projeto, bool>> {
    if (nome != p.nome) return std::nullopt;
    return std::pair{p, true};
  };
  t.abrirPasta = [&](QString pasta) {
    pastas << pasta;
    return true;
  };
  t.servirPrevia = [&](QString arquivo, QString) -> QCoro::Task<QUrl> {
    // While the text is not empty the server fails with it. The string is captured by reference,
    // so clearing it later makes the same button succeed without opening the page again.
    if (!falhaDoServidor.isEmpty()) throw FalhaDaPrevia(falhaDoServidor.toStdString());
    co_return QUrl(QStringLiteral("http://127.0.0.1:9/") + QFileInfo(arquivo).fileName());
  };
  t.testarUriNoVexora = [&](QUrl endereco, QString titulo, QString caminho) -> QCoro::Task<bool> {
    // Address, title and path joined by a bar, so one comparison covers the three arguments.
    abertas << endereco.toString() + u'|' + titulo + u'|' + caminho;
    co_return true;
  };
  motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("Faça o site"), QStringLiteral("completed"));
  Message r = motor.nova(QStringLiteral("assistant"), QStringLiteral("Pronto."), QStringLiteral("completed"));
  ExecucaoDaTarefa e;
  ComprovanteDaTarefa c;
  c.estado = QStringLiteral("concluida");
  c.persistenciaConfirmada = true;
  c.acoesConfirmadas = 1;
  // The first path is stored in quotes and the second is not a page. The preview is expected to
  // take src/index.html with the quotes removed.
  c.arquivosPersistidos = {QStringLiteral("\"src/index.html\""), QStringLiteral("notas.md")};
  e.comprovante = c;
  r.execucao = e;
  motor.mensagens << r;
  for (const bool escuro : {false, true}) {
    abrir(escuro);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("acoes-pos-conclusao") != nullptr; }, 5000));
    foto(escuro ? QStringLiteral("entrega-escuro") : QStringLiteral("entrega-claro"));
    janela.reset();
  }
  abrir();
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("acoes-pos-conclusao") != nullptr; }, 5000));
  EXPECT_TRUE(item("conclusao-abrir-pasta"));
  EXPECT_TRUE(item("conclusao-abrir-vexora"));
  // The project panel and the browser are not at hand here.
  EXPECT_FALSE(item("conclusao-arquivos-projeto"));
  EXPECT_FALSE(item("conclusao-testar-navegador"));
  EXPECT_EQ(nomeAcessivel(item("conclusao-abrir-vexora")), QStringLiteral("Abrir no Vexora"));

  ASSERT_TRUE(clicar("conclusao-abrir-pasta"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !pastas.isEmpty(); }, 5000));
  // The folder opened is the project's root, not the `src` folder where the page was written.
  EXPECT_EQ(pastas, QStringList{projeto});
  ASSERT_TRUE(clicar("conclusao-abrir-vexora"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return barra() == falhaDoServidor; }, 5000)) << barra().toStdString();
  falhaDoServidor.clear();
  ASSERT_TRUE(clicar("conclusao-abrir-vexora"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !abertas.isEmpty(); }, 5000));
  // The address comes from the fake server and holds just the file name; the title is the file
  // name too, and the path is the full one inside the project.
  EXPECT_EQ(abertas.first(), QStringLiteral("http://127.0.0.1:9/index.html|index.html|") + projeto +
                                 QStringLiteral("/src/index.html"));
  // Removed while the window is open and the button still on show. The folder is looked at when
  // the button is pressed: the bar tells that it is gone and the hook is not called a second time.
  ASSERT_TRUE(QDir(projeto).removeRecursively());
  ASSERT_TRUE(clicar("conclusao-abrir-pasta"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return barra() == QStringLiteral("Pasta não encontrada"); }, 5000));
  EXPECT_EQ(pastas.size(), 1);
}

// The long task's card as the tasks panel shows it: the paused look with
// its reason and figures, resume without a checkpoint and with one, pause,
// the goal edit (a blank goal changes nothing) and the discard, asked first.
TEST_F(TelaDosCartoes, CartaoDaTarefaLongaPausaRetomaEditaEDescarta) {
  MissaoNaTela missao{QStringLiteral("Publicar o site"), QStringLiteral("pausada"), QStringLiteral("Pausada pela pessoa."),
                      3'600'000, 4, QStringLiteral("modelo-local"), QString()};
  // A log of the hooks called, in order. The comparisons below take the whole list, so an extra
  // call or a different order fails as well.
  QStringList feitas;
  GanchosDoZade &g = ServicosDoZade::instance().ganchos;
  GanchosDoZade::Missoes &m = g.missoes;
  // Changes the mission and notifies, as the hooks for pause, stop and resume need: the card
  // learns of the new state through this and not from their return.
  const auto mudar = [&](const char *estado, const QString &motivo) {
    missao.estado = QString::fromUtf8(estado);
    missao.proximoPasso = motivo;
    ServicosDoZade::instance().notificar();
  };
  m.daConversa = [&](const QString &c) { return c == u"c1" ? std::optional(missao) : std::nullopt; };
  // One agent in each situation, to show who is affected: pausing is for t1, resuming for t2,
  // discarding for both, and the finished t3 is left out. The list is fixed, so t2 still reads as
  // paused after it has been resumed.
  m.agentes = [](const QString &) {
    return QList<std::pair<QString, QString>>{{QStringLiteral("t1"), QStringLiteral("rodando")},
                                              {QStringLiteral("t2"), QStringLiteral("pausada")},
                                              {QStringLiteral("t3"), QStringLiteral("terminou")}};
  };
  m.pausarAgente = [&](QString id) -> QCoro::Task<bool> { feitas << QStringLiteral("pausar ") + id; co_return true; };
  m.retomarAgente = [&](QString id) -> QCoro::Task<bool> { feitas << QStringLiteral("retomar ") + id; co_return true; };
  m.pararAgente = [&](QString id) -> QCoro::Task<bool> { feitas << QStringLiteral("parar ") + id; co_return true; };
  m.pararTurno = [&](const QString &, bool missaoTambem) {
    // The flag separates the two uses of the same hook: a pause stops the turn alone, a discard
    // stops the turn and the mission.
    feitas << (missaoTambem ? QStringLiteral("turno e missão") : QStringLiteral("turno"));
  };
  m.pausar = [&](QString, QString motivo) -> QCoro::Task<void> {
    mudar("pausada", motivo);
    co_return;
  };
  m.parar = [&](QString, QString motivo) -> QCoro::Task<void> {
    mudar("parada", motivo);
    co_return;
  };
  m.atualizarObjetivo = [&](QString, QString texto) -> QCoro::Task<void> {
    feitas << QStringLiteral("meta ") + texto;
    co_return;
  };
  g.trabalho.retomarTarefa = [&](QString, QString mensagem, bool aguardar) -> QCoro::Task<bool> {
    // Keeps the message id the card resumes from and marks whether it asked to wait, so the plain
    // "resumir m9" below also says that it did not.
    feitas << QStringLiteral("resumir ") + mensagem + (aguardar ? QStringLiteral(" aguardando") : QString());
    mudar("ativa", QString());
    co_return true;
  };
  const QByteArray cartao = "CartaoDaTarefaLonga { x: 20; y: 20; width: 460; conversaId: \"c1\" }";
  const auto texto = [&](const char *nome) {
    QQuickItem *i = item(nome);
    return i ? i->property("text").toString() : QString();
  };
  // The card is opened without the chat page, so the message bar here is another object than the
  // one read by `barra`.
  const auto barraDoCartao = [&] {
    QObject *b = tela::achar(janela.get(), QStringLiteral("textoDaBarra"));
    return b ? b->property("text").toString() : QString();
  };
  for (const bool escuro : {false, true}) {
    abrir(escuro, cartao);
    ASSERT_TRUE(item("cartao-tarefa-longa"));
    EXPECT_EQ(texto("estado-da-tarefa-longa"), QStringLiteral("Tarefa longa · pausada"));
    EXPECT_EQ(texto("tempo-da-tarefa-longa"), QStringLiteral("1h 0min"));
    EXPECT_EQ(texto("motivo-da-tarefa-longa"), QStringLiteral("Pausada pela pessoa."));
    EXPECT_EQ(texto("numeros-da-tarefa-longa"), QStringLiteral("Ciclo 4 · 3 agentes · modelo-local"));
    // Pause and resume take each other's place, and the steps below wait for one to appear as the
    // sign that the other has done its work.
    EXPECT_FALSE(item("pausar-objetivo"));
    foto(QStringLiteral("tarefa-longa-pausada-") + (escuro ? QStringLiteral("escuro") : QStringLiteral("claro")));
    janela.reset();
  }
  abrir(false, cartao);
  // Without the answer to resume from, nothing is resumed.
  ASSERT_TRUE(clicar("retomar-objetivo"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !barraDoCartao().isEmpty(); }, 5000));
  EXPECT_EQ(barraDoCartao(), QStringLiteral("Não há um checkpoint seguro disponível para retomar."));
  EXPECT_TRUE(feitas.isEmpty());
  // Set without a notification: the card has to look for the message to resume from when the
  // button is pressed.
  missao.ultimaMensagemId = QStringLiteral("m9");
  ASSERT_TRUE(clicar("retomar-objetivo"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return tela::visivel(item("pausar-objetivo")); }, 5000));
  // The turn is resumed first and then the paused agent; t1 was already running and is not
  // touched.
  EXPECT_EQ(feitas, QStringList({"resumir m9", "retomar t2"}));
  EXPECT_FALSE(item("motivo-da-tarefa-longa"));
  foto(QStringLiteral("tarefa-longa-rodando-claro"));
  feitas.clear();
  ASSERT_TRUE(clicar("pausar-objetivo"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return tela::visivel(item("retomar-objetivo")); }, 5000));
  // The turn stops before the agents do, so the main answer cannot go on while they are being
  // paused.
  EXPECT_EQ(feitas, QStringList({"turno", "pausar t1"}));
  EXPECT_EQ(texto("motivo-da-tarefa-longa"), QStringLiteral("Pausada pela pessoa. Retome pelo último checkpoint seguro."));

  // A blank goal is not stored; the field starts with the goal.
  feitas.clear();
  // The blank goal goes first and the real one after. The hook writes to the log without changing
  // the mission, so the field opens with "Publicar o site" both times.
  for (const QString &meta : {QStringLiteral("   "), QStringLiteral("Publicar  o site   novo")}) {
    ASSERT_TRUE(clicar("editar-objetivo"));
    ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("editar-a-meta")));
    QObject *campo = tela::achar(janela.get(), QStringLiteral("campo-editar-objetivo"));
    ASSERT_TRUE(campo);
    EXPECT_EQ(campo->property("text").toString(), QStringLiteral("Publicar o site"));
    if (meta.trimmed().isEmpty()) foto(QStringLiteral("editar-meta-claro"));
    campo->setProperty("text", meta);
    ASSERT_TRUE(clicar("salvar-objetivo"));
    tela::assentar(janela.get());
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return !feitas.isEmpty(); }, 5000));
  // A single entry for the two passes, so the blank one called nothing. The spaces inside the new
  // goal are handed over as they were typed.
  EXPECT_EQ(feitas, QStringList{QStringLiteral("meta Publicar  o site   novo")});

  // "Cancelar" changes nothing; "Descartar" stops the turn, the agents and
  // the mission, and the card says there is none.
  feitas.clear();
  ASSERT_TRUE(clicar("encerrar-objetivo"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("descartar-tarefa-longa")));
  foto(QStringLiteral("descartar-tarefa-longa-claro"));
  EXPECT_EQ(nomeAcessivel(item("confirmar-descarte")), QStringLiteral("Descartar"));
  ASSERT_TRUE(clicar("cancelar-descarte"));
  tela::assentar(janela.get());
  EXPECT_TRUE(feitas.isEmpty());
  ASSERT_TRUE(clicar("encerrar-objetivo"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("descartar-tarefa-longa")));
  ASSERT_TRUE(clicar("confirmar-descarte"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return tela::visivel(item("sem-tarefa-longa")); }, 5000));
  // A discard goes further than a pause: the mission stops along with the turn, and the paused
  // agent is stopped too.
  EXPECT_EQ(feitas, QStringList({"turno e missão", "parar t1", "parar t2"}));
  // The reason given to the stop hook, which sets the state that makes the card show that there is
  // no long task.
  EXPECT_EQ(missao.proximoPasso, QStringLiteral("Tarefa longa descartada pela pessoa."));
}
