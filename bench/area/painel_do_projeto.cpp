// The project panel beside its floors: the editor on a 400 KB C++ file
// against a bare Qt Quick TextEdit holding the same text, the colours after
// an edit against highlight.js under Node, and the tree's expansion and
// filter against `find` on the same folders.
#include "core/projetos/ganchos_de_permissoes.h"
#include "core/projetos/projetos.h"
#include "ui/area/editor_do_projeto.h"
#include "ui/area/estado_do_projeto_painel.h"
#include "ui/mensagem/realce.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Prints both times and their ratio: 30 ms against a limit of 20 ms gives 1.50. A limit of zero,
// as when the other side produced no number, prints a ratio of 0.00 instead of dividing by it.
void linha(const char *rotulo, double projeto, double limite) {
  std::printf("%-52s projeto %9.3f ms   limite %9.3f ms   razão %6.2f\n", rotulo, projeto, limite,
              limite > 0 ? projeto / limite : 0.0);
}

// Sorts its own copy. With 200 samples it returns the one at index 100, the upper of the two
// middle ones; with none it returns 0.
double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Appends numbered pairs of lines until the length is reached, then cuts to it exactly, so the
// text may end in the middle of a line. The text is plain ASCII, so its count of characters is
// also its size in UTF-8 bytes.
QString codigo(qsizetype bytes) {
  QString c;
  for (int i = 0; c.size() < bytes; ++i)
    c += QStringLiteral("template <typename T> static int f%1(const T &x) { /* bloco */ return x.size() + %1; }\n"
                        "struct S%1 { std::vector<int> v; double d = 1.5e3; const char *s = \"texto\"; };\n")
             .arg(i);
  return c.left(bytes);
}

// Waits for the window's next frame; its milliseconds from `desde`.
double quadro(QQuickWindow &j, QElapsedTimer &desde) {
  // The time runs from the caller's last restart, so it includes the work done before this call as
  // well as the frame. The wait has no deadline: the window must be able to draw.
  bool pronto = false;
  const auto c = QObject::connect(&j, &QQuickWindow::frameSwapped, &j, [&] { pronto = true; });
  j.update();
  while (!pronto) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  QObject::disconnect(c);
  return desde.nsecsElapsed() / 1e6;
}

// Milliseconds: abrir is a single reading, the others are medians.
struct Tempos {
  double abrir = 0, tecla = 0, desfazer = 0, rolar = 0;
};

// Opening, 200 keystrokes in the middle, undoing them all and scrolling top
// to bottom, in a window that holds either our editor or a bare field.
Tempos medirEditor(const QString &texto, bool nosso) {
  QQmlEngine motor;
  QQmlComponent c(&motor);
  c.setData("import QtQuick\nWindow { width: 1000; height: 800; visible: true\n"
            " Flickable { id: f; objectName: 'rolagem'; anchors.fill: parent; contentWidth: t.implicitWidth;"
            " contentHeight: t.implicitHeight; clip: true\n"
            "  TextEdit { id: t; objectName: 'campo'; textFormat: TextEdit.PlainText; font.family: 'monospace';"
            " font.pixelSize: 13; focus: true } } }",
            QUrl());
  std::unique_ptr<QQuickWindow> j(qobject_cast<QQuickWindow *>(c.create()));
  auto *campo = j->findChild<QQuickItem *>(QStringLiteral("campo"));
  auto *rolagem = j->findChild<QQuickItem *>(QStringLiteral("rolagem"));
  EditorDoProjeto editor;
  QElapsedTimer t;
  // Waited for before the clock starts, so creating and showing the window stays out of the
  // opening time.
  QTest::qWaitForWindowExposed(j.get());
  Tempos r;
  t.start();
  // Both sides use the same QML field. Ours ties the editor to it before opening the text, while
  // the bare side only sets its text property.
  if (nosso) {
    editor.ligar(campo);
    editor.abrir({ItemArquivo{QStringLiteral("grande.cpp"), QStringLiteral("/x/grande.cpp"), false, 0}, texto, {}},
                 QStringLiteral("bench"));
  } else {
    campo->setProperty("text", texto);
  }
  r.abrir = quadro(*j, t);
  // Key events sent to the window go to the item with focus, so the field needs it before the
  // first keystroke.
  campo->forceActiveFocus();
  campo->setProperty("cursorPosition", int(texto.size() / 2));
  std::vector<double> teclas;
  for (int i = 0; i < 200; ++i) {
    t.restart();
    // The letters cycle from a to z, so keystroke 26 types an a again.
    QTest::keyClick(j.get(), char('a' + i % 26));
    teclas.push_back(quadro(*j, t));
  }
  r.tecla = mediana(teclas);
  std::vector<double> desfeitos;
  for (int i = 0; i < 200; ++i) {
    t.restart();
    QTest::keyClick(j.get(), Qt::Key_Z, Qt::ControlModifier);
    desfeitos.push_back(quadro(*j, t));
    // One undo may take back several keystrokes, so the loop stops once nothing is left and the
    // median covers only undos that did something.
    if (!campo->property("canUndo").toBool()) break;
  }
  r.desfazer = mediana(desfeitos);
  std::vector<double> passos;
  const double altura = rolagem->property("contentHeight").toDouble();
  // Steps by the window's height, 800 pixels: a content height of 2000 gives the positions 0, 800
  // and 1600.
  for (double y = 0; y < altura; y += 800) {
    t.restart();
    rolagem->setProperty("contentY", y);
    passos.push_back(quadro(*j, t));
  }
  r.rolar = mediana(passos);
  return r;
}

} // namespace

int main(int argc, char **argv) {
  // Has to come before the application object, whose constructor picks the platform plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  const QString grande = codigo(400 * 1024);
  std::printf("arquivo: %lld linhas, %lld bytes\n", qlonglong(grande.count(u'\n')), qlonglong(grande.toUtf8().size()));
  const Tempos nosso = medirEditor(grande, true), bare = medirEditor(grande, false);
  linha("abrir 400 KB até o primeiro quadro", nosso.abrir, bare.abrir);
  linha("uma tecla no meio (mediana de 200)", nosso.tecla, bare.tecla);
  linha("desfazer (mediana de 200)", nosso.desfazer, bare.desfazer);
  linha("rolar uma tela (mediana, do topo ao fim)", nosso.rolar, bare.rolar);

  // Colours after an edit, on the largest text the editor colours (past
  // Realcador::maiorTextoRealcado it stays uncoloured).
  const QString medio = codigo(Realcador::maiorTextoRealcado - 1000);
  QTemporaryDir pasta;
  {
    QQmlEngine motor;
    QQmlComponent c(&motor);
    c.setData("import QtQuick\nTextEdit { textFormat: TextEdit.PlainText }", QUrl());
    std::unique_ptr<QQuickItem> campo(qobject_cast<QQuickItem *>(c.create()));
    EditorDoProjeto editor;
    // Set before anything is opened, so that no pause ahead of the colouring counts in the times
    // below.
    editor.pausaDoRealce = 0;
    editor.ligar(campo.get());
    bool aplicado = false;
    // Connected before the text is opened, so the first signal can't be missed; the loop after it
    // keeps the first colouring out of the samples.
    QObject::connect(&editor, &EditorDoProjeto::realceAplicado, [&] { aplicado = true; });
    editor.abrir({ItemArquivo{QStringLiteral("medio.cpp"), QStringLiteral("/x/medio.cpp"), false, 0}, medio, {}},
                 QStringLiteral("bench"));
    while (!aplicado) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::vector<double> vezes;
    for (int i = 0; i < 3; ++i) {
      // Cleared before the edit, so the wait below ends on a signal that comes after this point.
      aplicado = false;
      QElapsedTimer t;
      t.start();
      QTextCursor cur(editor.documento());
      cur.setPosition(int(medio.size() / 2));
      // Five characters per edit: three edits add 15, well within the 1000 left free below the
      // colouring limit.
      cur.insertText(QStringLiteral("/*x*/"));
      while (!aplicado) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      vezes.push_back(t.nsecsElapsed() / 1e6);
    }
    const QString arquivo = pasta.filePath(QStringLiteral("medio.cpp"));
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    f.write(medio.toUtf8());
    // Closed before Node starts, so that the buffered text is on disk when the script reads it.
    f.close();
    QProcess node;
    // The script warms up on a tiny text, then times three runs inside Node and prints the middle
    // one, so the start of the process isn't counted. Output that isn't a number, or none at all,
    // reads as 0 further down.
    node.start(QStringLiteral("node"),
               {QStringLiteral("-e"),
                QStringLiteral("const hljs = require(process.argv[1]); const c = require('fs').readFileSync(process.argv[2], 'utf8');"
                               "hljs.highlight('int x;', {language: 'cpp'}); const t = []; for (let i = 0; i < 3; ++i) {"
                               "const a = process.hrtime.bigint(); hljs.highlight(c, {language: 'cpp', ignoreIllegals: true});"
                               "t.push(Number(process.hrtime.bigint() - a) / 1e6); } t.sort((a, b) => a - b); console.log(t[1]);"),
                QStringLiteral(VEXORA_HLJS_EMBUTIDO), arquivo});
    node.waitForFinished(120000);
    std::vector<double> sozinho;
    for (int i = 0; i < 3; ++i) {
      QElapsedTimer t;
      t.start();
      // The same text through the highlighter without an editor, to show how much of the edit's
      // time is the analysis itself.
      QFuture<ResultadoDoRealce> f = Realcador::instance().analisar(QStringLiteral("cpp"), medio, &temaCodigoVexora(false));
      while (!f.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      sozinho.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("texto colorido: %lld caracteres (o realçador sozinho: %.1f ms)\n", qlonglong(medio.size()), mediana(sozinho));
    linha("cores certas depois de uma edição", mediana(vezes), node.readAllStandardOutput().trimmed().toDouble());
  }

  // The tree: a folder of 20,000 entries expanded, and a filter over a
  // cached tree of 50,000.
  GanchosDePermissoes &g = ganchosDePermissoes();
  // These hooks give the same permissive answer for whatever path they get, so the tree is
  // measured without a refusal in the way.
  g.de = [](QString) { return QStringLiteral("permitir"); };
  g.dentroDaCerca = [](QString) { return true; };
  g.naPastaPermitida = [](QString) { return true; };
  Projetos projetos;
  // Installs a pointer to a local object, which is taken out again before main returns.
  Projetos::instalar(&projetos);
  const QString raiz = pasta.filePath(QStringLiteral("app"));
  for (int i = 0; i < 20000; ++i) {
    if (i % 1000 == 0) QDir().mkpath(raiz + QStringLiteral("/grande"));
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(raiz + QStringLiteral("/grande/arquivo-%1.txt").arg(i)).open(QIODevice::WriteOnly);
  }
  // 50 folders of 600 files make 30000, which with the 20000 above gives 50000 files besides the
  // folders.
  for (int p = 0; p < 50; ++p) {
    QDir().mkpath(raiz + QStringLiteral("/arvore/p%1").arg(p));
    for (int i = 0; i < 600; ++i)
      QFile(raiz + QStringLiteral("/arvore/p%1/item-%2.txt").arg(p).arg(i)).open(QIODevice::WriteOnly);
  }
  Projeto projeto;
  projeto.nome = QStringLiteral("app");
  projeto.caminho = raiz;
  projetos.atual = projeto;
  EstadoDoProjetoPainel painel;
  painel.iniciar();
  while (painel.cache().isEmpty() || painel.carregandoRaiz()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // Runs a task to its end from plain code by turning the event loop. The inner coroutine owns the
  // task and sets the flag after it; the flag is held by reference, so this function must not
  // return before it is set.
  const auto esperar = [](QCoro::Task<void> t) {
    bool fim = false;
    auto fio = [](QCoro::Task<void> t, bool &fim) -> QCoro::Task<void> {
      co_await std::move(t);
      fim = true;
    }(std::move(t), fim);
    while (!fim) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  };
  QElapsedTimer t;
  t.start();
  esperar(painel.alternarPasta(*painel.itemDe(raiz + QStringLiteral("/grande"))));
  const double expandir = t.nsecsElapsed() / 1e6;
  // The time covers starting the process, its run and reading its output.
  const auto find = [](const QStringList &args) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("find"), args);
    p.waitForFinished(60000);
    p.readAllStandardOutput();
    return t.nsecsElapsed() / 1e6;
  };
  linha("expandir uma pasta de 20.000 itens",
        expandir, find({raiz + QStringLiteral("/grande"), QStringLiteral("-maxdepth"), QStringLiteral("1")}));
  // Expanded before its subfolders: itemDe's result is dereferenced at once, so each folder has to
  // be known to the panel by the time it is asked for.
  esperar(painel.alternarPasta(*painel.itemDe(raiz + QStringLiteral("/arvore"))));
  for (int p = 0; p < 50; ++p)
    esperar(painel.alternarPasta(*painel.itemDe(raiz + QStringLiteral("/arvore/p%1").arg(p))));
  std::printf("itens em cache: %d\n", painel.emCache());
  t.restart();
  // The names that contain this text are item-59 and item-590 to item-599, 11 in each of the 50
  // folders, so find's pattern matches 550 files.
  painel.setFiltro(QStringLiteral("item-59"));
  const double filtrar = t.nsecsElapsed() / 1e6;
  linha("filtrar a árvore em cache (50.000+)", filtrar,
        find({raiz, QStringLiteral("-iname"), QStringLiteral("*item-59*")}));
  std::printf("linhas visíveis com o filtro: %d\n", painel.linhas()->total());
  // Cleared while projetos still exists, so the installed pointer doesn't outlive the object.
  Projetos::instalar(nullptr);
  return 0;
}
