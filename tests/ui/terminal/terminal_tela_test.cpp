/*
 * Runs the terminal panel's QML view over a real local shell and checks what reaches the screen,
 * the accessibility tree and the panel's callbacks. The fixture fills process-wide state first
 * (the services of Terminais, the current project, static members of PainelDoTerminal and
 * Terminal), since showing the view is what starts the session. The view and the C++ side meet
 * through the conversation id "c1", so a test can run a command from C++ and then look for its
 * effect in the items. Commands, repaints and panel readings finish at their own pace, so results
 * are mostly polled with a time limit.
 */
#include "support/silencio_de_teste.h"
#include "core/ferramentas/permissoes.h"
#include "core/projetos/projetos.h"
#include "core/terminal/pseudo_terminal.h"
#include "core/terminal/terminal.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "ui/modulos_qml.h"
#include "ui/tela.h"
#include "ui/terminal/painel_do_terminal.h"
#include "ui/terminal/vista_do_emulador.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The Binding ties the theme to the window's own `escuro`, so a test changes the whole look with
// one setProperty. The conversaId must stay equal to the id used by terminal(), or the tests would
// watch a different session from the one on screen.
const char *const kHospedeira = R"(
import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Terminal
Window {
    id: janela
    property bool escuro: false
    width: 900
    height: 560
    color: Tema.fundo
    palette.window: Tema.fundo
    palette.windowText: Tema.sobreSuperficie
    palette.base: Tema.superficie
    palette.text: Tema.sobreSuperficie
    palette.button: Tema.superficieAlta
    palette.buttonText: Tema.sobreSuperficie
    Binding { target: Tema; property: "escuro"; value: janela.escuro }
    TerminalView { objectName: "terminalView"; anchors.fill: parent; conversaId: "c1" }
}
)";

// The panel over a real bash in a project folder with a broken C++ file
// and a small GoogleTest program.
class TelaDoTerminal : public ComPastas {
protected:
  // All of this has to stand before abrirJanela: the session opens when the view is shown, and
  // without the permission granted here the panel would show its blocked notice instead.
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    store = std::make_unique<Store>(pastas.suporte, std::make_shared<CofreEmMemoria>());
    rodar(store->init());
    permissoes = std::make_unique<Permissoes>(*store);
    rodar(permissoes->definir(Capacidade::terminalLocal, Permissao::permitir));
    ServicosDoTerminal &s = Terminais::instance().servicos;
    // These are plain pointers into the fixture, so TearDown clears the services before it
    // destroys the store and the permissions.
    s.store = store.get();
    s.permissoes = permissoes.get();
    s.chaves = &chaves;
    s.shell = shellLocal();
    obra = temporaria(QStringLiteral("obra"));
    QDir().mkpath(obra);
    s.pastaDeTrabalho = [this] { return obra; };
    Projeto p;
    p.nome = QStringLiteral("obra");
    p.caminho = obra;
    Projetos::instance().atual = p;
    PainelDoTerminal::esperaDaReleitura = 50;
    // Records each request as conversation|path:line, for example c1|<obra>/quebrado.cpp:2,
    // instead of opening anything. The last argument is ignored.
    PainelDoTerminal::aoAbrirArquivo = [this](QString conversa, QString caminho, int linha, std::optional<QString>) {
      abertos << conversa + QLatin1Char('|') + caminho + QLatin1Char(':') + QString::number(linha);
    };
    Terminal::tempos.silencio = silencioDeTeste;
    // The undeclared x sits on the second line, which is where the tests expect the problem to
    // point.
    escrever(QStringLiteral("quebrado.cpp"), "int main() {\n  x = 1;\n}\n");
    // One test passes and one fails on purpose: the summary must count both kinds, and the program
    // must exit with 1.
    escrever(QStringLiteral("contas_test.cpp"),
             "#include <gtest/gtest.h>\nTEST(Contas, Soma) { EXPECT_EQ(1 + 1, 2); }\n"
             "TEST(Contas, Errada) { EXPECT_EQ(2 * 2, 5); }\n");
  }
  // The order matters. The window goes before the engine its items run on, the sessions close
  // while their services still exist, and only then are the services cleared and the objects
  // behind them destroyed.
  void TearDown() override {
    delete janela;
    janela = nullptr;
    motor.reset();
    rodar(Terminais::instance().fecharTodos());
    Terminais::instance().servicos = ServicosDoTerminal{};
    Projetos::instance().atual.reset();
    PainelDoTerminal::aoAbrirArquivo = nullptr;
    Terminal::tempos = TemposDoTerminal{};
    // Checked after the window is gone, so a QML warning raised while it was being destroyed fails
    // the test too.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    permissoes.reset();
    store.reset();
    ComPastas::TearDown();
  }
  // The file is flushed and closed when `f` goes out of scope, so a command run after this call
  // reads the full content.
  void escrever(const QString &n, const QByteArray &b) {
    QFile f(obra + QLatin1Char('/') + n);
    f.open(QIODevice::WriteOnly);
    f.write(b);
  }
  // Returns void because the ASSERT macros leave the function with a bare return.
  void abrirJanela(bool escuro = false) {
    motor = std::make_unique<QQmlEngine>();
    prepararMotorQml(*motor);
    // Connected before the component is loaded, so warnings from creating the items are collected
    // as well.
    QObject::connect(motor.get(), &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    QQmlComponent c(motor.get());
    c.setData(kHospedeira, QUrl(QStringLiteral("qrc:/teste/Hospedeira.qml")));
    ASSERT_EQ(c.status(), QQmlComponent::Ready) << c.errorString().toStdString();
    janela = qobject_cast<QQuickWindow *>(c.create());
    ASSERT_TRUE(janela);
    janela->setProperty("escuro", escuro);
    janela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    // No call here opens the session; the view does. On a timeout the message carries the
    // session's failure and its last ten lines.
    ASSERT_TRUE(QTest::qWaitFor([&] { return terminal().aberto; }, 10000)) << terminal().falha.value_or(QStringLiteral("-")).toStdString() << terminal().emulador.ultimasLinhas(10).toStdString();
  }
  Terminal &terminal() { return Terminais::instance().de(QStringLiteral("c1")); }
  QQuickItem *item(const QString &nome) const { return tela::achar<QQuickItem>(janela, nome); }
  // Looked up on each call, so no pointer outlives the window. The window must already be open, as
  // the view found is used at once.
  PainelDoTerminal *painel() const {
    return tela::achar<QQuickItem>(janela, QStringLiteral("terminalView"))->property("painel").value<PainelDoTerminal *>();
  }
  // Compiles the broken file and runs the tests, in the terminal.
  void compilarETestar() {
    // The object goes to /dev/null because only the diagnostics and the exit code are of interest.
    auto r = rodar(terminal().rodar(QStringLiteral("g++ -c quebrado.cpp -o /dev/null")));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->codigo, 1);
    // A failed build would also end with 1; the wait for temTestes() below is what shows that the
    // test program really ran.
    r = rodar(terminal().rodar(QStringLiteral("g++ contas_test.cpp -o contas -lgtest -lgtest_main -pthread && ./contas")));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->codigo, 1);
    // The panel reads the output a little after it arrives, so a finished command does not mean
    // its problems and tests are known yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return painel()->temTestes() && painel()->quantosProblemas() > 0; }, 5000));
    // The shell's prompt after the last command.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      const Emulador &e = terminal().emulador;
      return e.textoDaLinha(e.linhasDaRolagem() + e.cursorLinha()).trimmed().endsWith(QLatin1Char('#')) ||
             e.textoDaLinha(e.linhasDaRolagem() + e.cursorLinha()).trimmed().endsWith(QLatin1Char('$'));
    }, 5000));
    tela::assentar(janela);
  }

  // Permissoes is built over *store, so the store is declared first and released last.
  std::unique_ptr<Store> store;
  std::unique_ptr<Permissoes> permissoes;
  ChavesConhecidas chaves;
  std::unique_ptr<QQmlEngine> motor;
  QQuickWindow *janela = nullptr;
  QStringList avisos;
  QStringList abertos;
  QString obra;
};

} // namespace

TEST_F(TelaDoTerminal, BarraDaSaidaComErroDoCompiladorETestes) {
  abrirJanela();
  EXPECT_FALSE(tela::visivel(item(QStringLiteral("barraDaSaida"))));
  compilarETestar();
  EXPECT_TRUE(tela::visivel(item(QStringLiteral("barraDaSaida"))));
  const auto &l = painel()->leitura();
  ASSERT_FALSE(l.problemas.isEmpty());
  EXPECT_EQ(l.problemas.first().caminho, QStringLiteral("quebrado.cpp"));
  EXPECT_EQ(l.problemas.first().linha, 2);
  EXPECT_EQ(l.problemas.first().severidade, SeveridadeProblema::erro);
  EXPECT_TRUE(item(QStringLiteral("botaoProblemas"))->property("perigo").toBool());
  // Only the ending is compared, so the text before it may vary with what the compiler prints.
  EXPECT_TRUE(item(QStringLiteral("botaoProblemas"))->property("text").toString().endsWith(QStringLiteral(" Problemas")));
  EXPECT_EQ(item(QStringLiteral("linhaDosTestes"))->property("text").toString(),
            QStringLiteral("Testes: 1 passaram · 1 falharam"));
  EXPECT_EQ(item(QStringLiteral("tituloDoTerminal"))->property("text").toString(), QStringLiteral("bash"));
  tela::foto(janela, QStringLiteral("terminal_claro"));
  janela->setProperty("escuro", true);
  tela::assentar(janela);
  // Longer than the 60 ms allowed between repaints, so the picture shows the emulator in its new
  // colours.
  QTest::qWait(80);
  tela::foto(janela, QStringLiteral("terminal_escuro"));

  // The problem list opens, and its row opens the file at its line.
  ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("botaoProblemas"))));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("listaDeProblemas")));
  tela::foto(janela, QStringLiteral("terminal_problemas"));
  auto *linha0 = tela::achar<QQuickItem>(janela, QStringLiteral("problema0"));
  ASSERT_TRUE(linha0);
  ASSERT_TRUE(tela::clicar(janela, linha0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !abertos.isEmpty(); }, 3000));
  // The compiler printed a relative name; the panel has to hand over the path joined to the
  // project folder.
  EXPECT_EQ(abertos.first(), QStringLiteral("c1|") + obra + QStringLiteral("/quebrado.cpp:2"));
}

TEST_F(TelaDoTerminal, ToqueNaReferenciaAbreOArquivoOuDizQueNaoAchou) {
  abrirJanela();
  compilarETestar();
  auto *vista = qobject_cast<VistaDoEmulador *>(item(QStringLiteral("vistaDoEmulador")));
  ASSERT_TRUE(vista);
  const Emulador &e = terminal().emulador;
  int linha = -1, coluna = -1;
  // Searches upwards from the end, so the latest match wins. The ":2:" skips the typed command,
  // which names the file without a line. Three columns further is still inside the name: a match
  // at 0 gives column 3, the "b".
  for (int i = e.linhasDoBuffer() - 1; i >= 0 && linha < 0; --i) {
    const int c = e.textoDaLinha(i).indexOf(QStringLiteral("quebrado.cpp:2:"));
    if (c >= 0) {
      linha = i;
      coluna = c + 3;
    }
  }
  ASSERT_GE(linha, 0);
  // Scrolled back until the line is on screen.
  vista->setRolagem(std::max(0, e.linhasDoBuffer() - e.linhas() - linha));
  tela::assentar(janela);
  // The cell's centre is in the view's coordinates, while mouseClick on a window takes the
  // window's.
  const QPointF ponto = vista->mapToScene(vista->centroDaCelula(linha, coluna));
  ASSERT_GE(ponto.y(), 0);
  QTest::mouseClick(janela, Qt::LeftButton, {}, ponto.toPoint());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !abertos.isEmpty(); }, 3000));
  EXPECT_EQ(abertos.first(), QStringLiteral("c1|") + obra + QStringLiteral("/quebrado.cpp:2"));
  // A reference to a missing file says so, for a while.
  auto r = rodar(terminal().rodar(QStringLiteral("echo 'sumido.cpp:7:1: error: x'")));
  ASSERT_TRUE(r);
  // startsWith tells the output from the echoed command, where the prompt and echo come before the
  // name. Column 2 falls inside "sumido.cpp", and calling the panel directly spares scrolling the
  // line into view.
  for (int i = e.linhasDoBuffer() - 1; i >= 0; --i)
    if (e.textoDaLinha(i).startsWith(QStringLiteral("sumido.cpp"))) {
      painel()->abrirReferencia(i, 2);
      break;
    }
  ASSERT_TRUE(QTest::qWaitFor([&] { return painel()->mensagem() == QStringLiteral("Arquivo não encontrado"); }, 3000));
  EXPECT_TRUE(tela::visivel(item(QStringLiteral("mensagemDoTerminal"))));
}

TEST_F(TelaDoTerminal, AvisosTecladoELeitorDeTela) {
  abrirJanela();
  auto *vista = item(QStringLiteral("vistaDoEmulador"));
  // The keys below are sent to the window, which passes them to the focused item; without this
  // focus they would never reach the shell.
  EXPECT_TRUE(vista->hasActiveFocus());
  // Typing goes to the shell.
  for (const char ch : QByteArray("echo ola-do-teclado")) QTest::keyClick(janela, ch);
  QTest::keyClick(janela, Qt::Key_Return);
  // The leading newline matches only the output line, as the typed command has "echo " before the
  // same word.
  ASSERT_TRUE(QTest::qWaitFor([&] { return terminal().emulador.ultimasLinhas(terminal().emulador.linhasDoBuffer()).contains(QStringLiteral("\nola-do-teclado")); }, 5000))
      << terminal().emulador.ultimasLinhas(terminal().emulador.linhasDoBuffer()).toStdString();
  // Every control has a name a screen reader reads.
  QStringList semNome;
  // Only roles that should carry words are checked, and invisible pieces are skipped. A failure
  // lists the role numbers of the nameless ones.
  tela::arvore(QAccessible::queryAccessibleInterface(janela), [&](QAccessibleInterface *i) {
    const auto papel = i->role();
    if ((papel == QAccessible::Button || papel == QAccessible::StaticText || papel == QAccessible::EditableText) &&
        !i->state().invisible && i->text(QAccessible::Name).trimmed().isEmpty())
      semNome << QString::number(int(papel));
  });
  EXPECT_TRUE(semNome.isEmpty()) << semNome.join(QLatin1Char(',')).toStdString();
  // The shell ends: the notice offers to open it again.
  auto *encerrar = item(QStringLiteral("encerrarSessao"));
  EXPECT_TRUE(encerrar->isEnabled());
  ASSERT_TRUE(tela::clicar(janela, encerrar));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !terminal().aberto; }, 3000));
  tela::assentar(janela);
  EXPECT_FALSE(encerrar->isEnabled());
  EXPECT_EQ(item(QStringLiteral("textoDoAviso"))->property("text").toString(), QStringLiteral("Sessão encerrada."));
  // Reopening uses the same conversation, so terminal() reports the new shell without a new
  // window.
  ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("abrirDeNovo"))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return terminal().aberto; }, 5000));
  // A closed gate replaces it, with no action.
  rodar(permissoes->definir(Capacidade::terminalLocal, Permissao::negar));
  tela::assentar(janela);
  // The permission changes while the shell is open, so this also checks that the panel follows the
  // change without being reopened.
  EXPECT_EQ(item(QStringLiteral("textoDoAviso"))->property("text").toString(),
            QStringLiteral("Terminal deste computador está bloqueado. Libere em Ajustes → Permissões."));
  EXPECT_FALSE(tela::visivel(item(QStringLiteral("abrirDeNovo"))));
}

TEST_F(TelaDoTerminal, RepintaNoMaximoACada60ms) {
  abrirJanela();
  auto *vista = qobject_cast<VistaDoEmulador *>(item(QStringLiteral("vistaDoEmulador")));
  tela::assentar(janela);
  QTest::qWait(100);
  // Counted after the first paints have settled, so only those caused by the flood below are
  // measured.
  const int antes = vista->pinturas();
  QElapsedTimer t;
  t.start();
  // Written straight into the emulator, so the shell's speed plays no part. Events run every 50
  // lines, 40 times in all, which gives the view many chances to paint too often.
  for (int i = 0; i < 2000; ++i) {
    terminal().emulador.escrever(QStringLiteral("linha %1\r\n").arg(i));
    if (i % 50 == 0) QCoreApplication::processEvents();
  }
  // Leaves time for a repaint still waiting for its turn, so the last lines are counted too.
  QTest::qWait(150);
  const qint64 ms = t.elapsed();
  const int pinturas = vista->pinturas() - antes;
  EXPECT_GE(pinturas, 1);
  // The limit grows with the time really spent, so a slow machine does not fail: 300 ms allow 300
  // / 60 + 2 = 7 paints, the 2 being slack for the edges of the interval.
  EXPECT_LE(pinturas, ms / 60 + 2) << ms;
}
