// The review of a file whose change is 100,000 lines, from opening the
// dialog to the first frame that shows the first hunk page, beside `git diff
// --no-index` of the same two files; and a 2 MB conflicted file loaded and
// saved through the conflict operations beside `git show :2:<path>` into the
// file plus `git add`. Prints the ratios. Run under a display (xvfb-run) or
// with QT_QPA_PLATFORM=offscreen.
#include "../razoes.h"

#include "core/git/fluxo_git.h"
#include "core/projetos/checkpoints.h"
#include "tests/support/rodar.h"
#include "ui/modulos_qml.h"
#include "ui/revisao/revisoes.h"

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
#include <benchmark/benchmark.h>

namespace {

// The dialog follows Revisoes.atual through its binding: a non-null review opens it and a null one
// closes it. The benchmark therefore drives this window by publishing and closing reviews and
// never calls the dialog itself.
const char *const kJanela = R"(
import QtQuick
import Vexora.Comum
import Vexora.Revisao
Window {
    width: 1200
    height: 800
    color: Tema.fundo
    Item {
        anchors.fill: parent
        RevisaoDeCodigoDialog {
            revisao: Revisoes.atual
            onRevisaoChanged: revisao ? open() : close()
        }
    }
}
)";

// Points at a QTemporaryDir on main's stack, so every function that builds a path from it has to
// run while main is still active. Both prepare functions rely on it being set first.
QTemporaryDir *pasta = nullptr;
QString antes, depois, repo;
std::unique_ptr<Checkpoints> checkpoints;
std::optional<CheckpointDoTurno> turno;
std::unique_ptr<QQmlEngine> motor;
std::unique_ptr<QQuickWindow> janela;

// Missing parent folders are made first, which is what lets projeto/grande.txt be written before
// projeto exists. Truncate matters because the same paths are written again with other content.
void gravar(const QString &c, const QByteArray &b) {
  QDir().mkpath(QFileInfo(c).absolutePath());
  QFile f(c);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(b);
}

QByteArray ler(const QString &c) {
  QFile f(c);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Blocks without a time limit until the program ends. The callers here ignore the exit code, since
// git answers with a non-zero one in two expected cases: a diff that finds differences and a merge
// that stops on a conflict.
int rodarNa(const QString &dir, const QString &programa, const QStringList &args) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start(programa, args);
  p.waitForFinished(-1);
  return p.exitCode();
}

// Depth-first search that tests an item before its children and gives up on a branch as soon as
// its root is hidden. A match inside a closed dialog or a hidden page therefore does not count,
// and null means that nothing visible has that name yet.
QQuickItem *visivel(QQuickItem *i, const QString &nome) {
  if (!i || !i->isVisible()) return nullptr;
  if (i->objectName() == nome) return i;
  for (QQuickItem *c : i->childItems())
    if (QQuickItem *a = visivel(c, nome)) return a;
  return nullptr;
}

// 1,000 lines with 100,000 new ones in the middle: one hunk of 100,006
// display lines.
void prepararRevisao() {
  // Text `a` has 1,000 lines and `b` has 500 + 100,000 + 500 = 101,000. The old lines keep their
  // order around the new block, so with three context lines on each side the hunk comes to 3 +
  // 100,000 + 3 = 100,006.
  QByteArray a, b;
  for (int i = 0; i < 1000; ++i) a += "linha " + QByteArray::number(i) + " do arquivo original\n";
  for (int i = 0; i < 500; ++i) b += "linha " + QByteArray::number(i) + " do arquivo original\n";
  for (int i = 0; i < 100000; ++i) b += "nova " + QByteArray::number(i) + " escrita pelo turno do agente\n";
  for (int i = 500; i < 1000; ++i) b += "linha " + QByteArray::number(i) + " do arquivo original\n";
  antes = pasta->filePath(QStringLiteral("antes.txt"));
  depois = pasta->filePath(QStringLiteral("projeto/grande.txt"));
  gravar(antes, a);
  // The project file starts with the old text because the checkpoint is taken of the state before
  // the turn. The new text replaces it only after guardarAntes has finished, and antes.txt keeps
  // the old text for git.
  gravar(depois, a);
  checkpoints = std::make_unique<Checkpoints>(pasta->filePath(QStringLiteral("checkpoints")));
  turno = rodar(checkpoints->guardarAntes(turno, a, depois, true, QStringLiteral("t1"), true));
  gravar(depois, b);
  checkpoints->guardarDepois(*turno, depois, b);
  motor = std::make_unique<QQmlEngine>();
  // The engine is prepared before setData, since the QML text imports the Vexora modules and
  // cannot be compiled until the engine can resolve them.
  prepararMotorQml(*motor);
  QQmlComponent c(motor.get());
  c.setData(kJanela, QUrl(QStringLiteral("qrc:/bancada/Revisao.qml")));
  janela.reset(qobject_cast<QQuickWindow *>(c.create()));
  if (!janela) std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
  janela->show();
}

EntradaDaRevisao entrada() {
  EntradaDaRevisao e;
  e.arquivos = turno->arquivos;
  // The loader computes the review when it is called, so that work falls inside the timed run. It
  // captures nothing and reads the globals, which keeps the coroutine valid after its closure is
  // gone.
  e.carregarRevisao = [](QString) -> QCoro::Task<std::shared_ptr<ArquivoParaRevisao>> {
    ArquivoParaRevisao r = co_await checkpoints->revisar(turno->arquivos.first(), Acesso{});
    co_return std::make_shared<ArquivoParaRevisao>(std::move(r));
  };
  return e;
}

void BM_RevisaoProjeto(benchmark::State &s) {
  for (auto _ : s) {
    // `visto` means that an added line is visible in the item tree, and `desenhado` that a frame
    // was swapped after that. Only the second ends the run, because an item can be visible before
    // any frame contains it.
    bool desenhado = false;
    bool visto = false;
    const QMetaObject::Connection quadro = QObject::connect(janela.get(), &QQuickWindow::frameSwapped, [&] {
      if (visto) desenhado = true;
    });
    mostrarRevisaoDeCodigo(entrada());
    while (!desenhado) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      // The frame after the one being prepared when the line appeared.
      if (!visto && visivel(janela->contentItem(), QStringLiteral("linha-adicionada"))) {
        visto = true;
        // Asks for one more frame. A scene with nothing left to change may not be drawn again, and
        // then the loop would wait forever for the swap that sets `desenhado`.
        janela->update();
      }
    }
    // The lambda refers to locals of this round, so it has to be disconnected before they go out
    // of scope.
    QObject::disconnect(quadro);
    s.PauseTiming();
    // Closing is kept out of the time. The rounds of event processing let the work queued by the
    // close run, so the next round does not begin with it pending.
    Revisoes::instance().atual()->fechar();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    s.ResumeTiming();
  }
}

void BM_RevisaoGitNoIndex(benchmark::State &s) {
  for (auto _ : s)
    rodarNa(pasta->path(), QStringLiteral("git"), {QStringLiteral("diff"), QStringLiteral("--no-index"), antes, depois});
}

// A merge stopped on a 2 MB file changed on both sides.
void prepararConflito() {
  repo = pasta->filePath(QStringLiteral("repo"));
  QDir().mkpath(repo);
  const QString g = QStringLiteral("git");
  rodarNa(repo, g, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
  auto conteudo = [](const char *topo) {
    QByteArray b = QByteArray(topo) + "\n";
    while (b.size() < 2 * 1024 * 1024) b += "uma linha que os dois lados mantêm iguais no arquivo grande\n";
    return b;
  };
  // The identity goes with each command, so commits and the merge work on a machine where git has
  // no user configured.
  const QStringList id{QStringLiteral("-c"), QStringLiteral("user.name=b"), QStringLiteral("-c"), QStringLiteral("user.email=b@b")};
  gravar(repo + QStringLiteral("/grande.txt"), conteudo("base"));
  rodarNa(repo, g, {QStringLiteral("add"), QStringLiteral("-A")});
  rodarNa(repo, g, id + QStringList{QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("base")});
  rodarNa(repo, g, {QStringLiteral("switch"), QStringLiteral("-qc"), QStringLiteral("outra")});
  gravar(repo + QStringLiteral("/grande.txt"), conteudo("outra"));
  rodarNa(repo, g, id + QStringList{QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("outra")});
  rodarNa(repo, g, {QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
  gravar(repo + QStringLiteral("/grande.txt"), conteudo("main"));
  rodarNa(repo, g, id + QStringList{QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("main")});
  rodarNa(repo, g, id + QStringList{QStringLiteral("merge"), QStringLiteral("outra")});
}

// Back to the conflicted state for the next round.
void reconflitar() {
  // git can rebuild the conflict even after `git add`, because the index keeps the replaced stages
  // until the merge is concluded. For that reason no round may commit.
  rodarNa(repo, QStringLiteral("git"), {QStringLiteral("checkout"), QStringLiteral("-m"), QStringLiteral("--"), QStringLiteral("grande.txt")});
}

void BM_ConflitoProjeto(benchmark::State &s) {
  for (auto _ : s) {
    s.PauseTiming();
    reconflitar();
    s.ResumeTiming();
    FluxoGit f(repo);
    const std::optional<ConteudoConflitoGit> c = rodar(f.carregarConflito(QStringLiteral("grande.txt")));
    if (!c) {
      s.SkipWithError("o conflito não carregou");
      return;
    }
    // Saves one whole side as the resolution, the counterpart of writing stage 2 to the file in
    // BM_ConflitoGit.
    const ResultadoGit r = rodar(f.resolverConflito(c->caminho, c->atual));
    if (!r.ok) {
      s.SkipWithError(r.saida.toStdString().c_str());
      return;
    }
  }
  QDir(repo + QStringLiteral("/.git/vexora-conflicts")).removeRecursively();
}

void BM_ConflitoGit(benchmark::State &s) {
  for (auto _ : s) {
    s.PauseTiming();
    reconflitar();
    s.ResumeTiming();
    QProcess show;
    show.setWorkingDirectory(repo);
    // The redirection has to be set before the start. The content goes from git straight to the
    // file without passing through this process, and the previous conflicted text is truncated.
    show.setStandardOutputFile(repo + QStringLiteral("/grande.txt"));
    show.start(QStringLiteral("git"), {QStringLiteral("show"), QStringLiteral(":2:grande.txt")});
    show.waitForFinished(-1);
    rodarNa(repo, QStringLiteral("git"), {QStringLiteral("add"), QStringLiteral("--"), QStringLiteral("grande.txt")});
  }
}

// UseRealTime is needed because the work of child processes does not appear in this process's CPU
// time. It and Iterations also become part of the reported name, as in
// "BM_RevisaoProjeto/iterations:5/real_time", so changing either means changing the strings in
// main.
BENCHMARK(BM_RevisaoProjeto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RevisaoGitNoIndex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ConflitoProjeto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ConflitoGit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  QTemporaryDir raiz;
  pasta = &raiz;
  prepararRevisao();
  prepararConflito();
  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("revisão de 100.000 linhas até a primeira página", "BM_RevisaoProjeto/iterations:5/real_time",
                "BM_RevisaoGitNoIndex/iterations:5/real_time", 0);
  coletor.linha("conflito de 2 MB carregado e salvo", "BM_ConflitoProjeto/iterations:10/real_time",
                "BM_ConflitoGit/iterations:10/real_time", 0);
  // The window goes before the engine that created it, and both go before `app`. Left to static
  // destruction, they would outlive the QGuiApplication.
  janela.reset();
  motor.reset();
  benchmark::Shutdown();
  return 0;
}
