// The code review dialog over a real turn checkpoint of real files: the
// wide and compact forms, rejecting a hunk and a file and accepting one
// (checked on disk by digest), a file changed after the turn, the binary
// card, hunk pages, the activity and summary tabs and a screen-reader pass.

#include "core/projetos/checkpoints.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "ui/revisao/revisoes.h"
#include "data/preferencias/store.h"
#include "ui/tela.h"

#include <QAccessible>
#include <QCryptographicHash>
#include <QFile>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QProcess>
#include <QTimer>
#include <QCoroTimer>
#include <QSignalSpy>
#include "ui/revisao/fluxo_git_guiado.h"
#include "ui/revisao/conflitos_do_git.h"
#include <QDirIterator>
#include <gtest/gtest.h>

namespace {

// The dialog follows `Revisoes.atual`: setting a review opens it and clearing the review closes
// it, so the tests drive it through that object. The `escuro` property feeds the theme through a
// Binding, which lets a test switch themes on a live window.
const char *const kHospedeira = R"(
import QtQuick
import QtQuick.Controls
import Vexora.Comum
import Vexora.Revisao
Window {
    id: janela
    property bool escuro: false
    width: 1100
    height: 760
    color: Tema.fundo
    palette.window: Tema.fundo
    palette.windowText: Tema.sobreSuperficie
    palette.base: Tema.superficie
    palette.text: Tema.sobreSuperficie
    palette.button: Tema.superficieAlta
    palette.buttonText: Tema.sobreSuperficie
    palette.highlight: Tema.primaria
    palette.highlightedText: Tema.sobrePrimaria
    Binding { target: Tema; property: "escuro"; value: janela.escuro }
    Item {
        anchors.fill: parent
        RevisaoDeCodigoDialog {
            objectName: "dialogoDaRevisao"
            revisao: Revisoes.atual
            onRevisaoChanged: revisao ? open() : close()
        }
    }
}
)";

// Numbers start at 1 and each line ends in a line break, the last one included. Tests match on
// that break to tell "linha 3" from "linha 30".
QByteArray linhas(int n, const char *prefixo) {
  QByteArray r;
  for (int i = 1; i <= n; ++i) r += QByteArray(prefixo) + QByteArray::number(i) + '\n';
  return r;
}

// Comparing digests keeps a failure message short even when the files are long.
QString digesto(const QByteArray &b) { return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex()); }

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same.
// Compare with non-empty content when existence matters.
QByteArray ler(const QString &c) {
  QFile f(c);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The folder must already exist, since QFile does not create it. The file is closed on return, so
// its content can be read at once. A failed ASSERT leaves this helper but does not stop the
// calling test.
void gravar(const QString &c, const QByteArray &b) {
  QFile f(c);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(b);
}

// Holds one turn checkpoint and the window that reviews it. A test first calls `mudar` for each
// file and fills `acoes`, `execucao` and `ajustar`, then calls `abrir`, which builds the input
// from them. The callbacks work on the live `turno` through `this`, so the review has to be closed
// before the fixture goes.
class TelaDaRevisao : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    // The person allowed file work: the gates are not under test here.
    antes = ganchosDePermissoes();
    // This refers to the shared hooks, not to a copy. The copy taken just above is put back in
    // TearDown, or the open gates would carry over into later tests.
    GanchosDePermissoes &g = ganchosDePermissoes();
    g.exigir = [](QString, QString) -> QCoro::Task<void> { co_return; };
    g.autorizar = [](QString, QString) -> QCoro::Task<bool> { co_return true; };
    g.confirmar = [](QString, QString, QString, QString) -> QCoro::Task<void> { co_return; };
    g.naPastaPermitida = [](QString) { return true; };
    g.de = [](QString) { return QStringLiteral("permitir"); };
    g.dentroDaCerca = [](QString) { return true; };
    g.anotar = [](QString, QString, QString) {};
    projeto = raiz.path() + QStringLiteral("/proj");
    // `gravar` needs its folder to exist, so src is made here. Tests with deeper paths create
    // their own.
    QDir().mkpath(projeto + QStringLiteral("/src"));
    checkpoints = std::make_unique<Checkpoints>(pastas.suporte + QStringLiteral("/checkpoints"));
  }
  void TearDown() override {
    // Order matters here: the review is closed and events run while the window still exists, then
    // the window goes before the engine that created it. The store follows, because the review's
    // callbacks use it.
    if (Revisoes::instance().atual()) Revisoes::instance().atual()->fechar();
    QCoreApplication::processEvents();
    delete janela;
    janela = nullptr;
    motor.reset();
    // Checked after the window and engine are gone, so a QML warning raised while the window is
    // being destroyed fails the test too.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    checkpoints.reset();
    ganchosDePermissoes() = antes;
    ComPastas::TearDown();
  }

  // The turn changes `c` from `antes` to `depois` (none: deleted).
  void mudar(const QString &relativo, std::optional<QByteArray> antes, std::optional<QByteArray> depois) {
    // The parameter `antes` hides the member of the same name, which holds the saved hooks.
    const QString c = projeto + QLatin1Char('/') + relativo;
    if (antes) gravar(c, *antes);
    // The returned checkpoint is passed back in on the next call, so several calls add files to
    // one turn. A file with no earlier content passes empty bytes and a false flag, which sets a
    // new file apart from one that existed empty.
    turno = rodar(checkpoints->guardarAntes(turno, antes.value_or(QByteArray()), c, antes.has_value(), QStringLiteral("t1"), true));
    if (depois) {
      // The disk and the record must agree. If only one of them changed, the review would see the
      // file as altered after the turn.
      gravar(c, *depois);
      checkpoints->guardarDepois(*turno, c, *depois);
    } else {
      QFile::remove(c);
      checkpoints->guardarAusenciaDepois(*turno, c);
    }
  }
  // Gives the full path in the same form that `mudar` records, since the callbacks find a record
  // by comparing this text.
  QString caminho(const char *relativo) const { return projeto + QLatin1Char('/') + QString::fromUtf8(relativo); }

  // Returns the record inside `turno`, not a copy, so a decision made through the reference shows
  // up in later reads. Adding files to the turn may move the records, so don't keep the reference
  // across a call to `mudar`.
  ArquivoDoCheckpoint &registro(const QString &c) {
    for (ArquivoDoCheckpoint &a : turno->arquivos)
      if (a.caminho == c) return a;
    throw std::runtime_error("fora do checkpoint");
  }

  // The callbacks as the application state gives them, straight over the
  // checkpoint store.
  EntradaDaRevisao entrada() {
    EntradaDaRevisao e;
    // A record whose content did not change in the end stays out of the review.
    for (const ArquivoDoCheckpoint &a : turno->arquivos)
      if (a.foiAlterado()) e.arquivos << a;
    // Actions and execution are copied at this point, so changes a test makes to them after
    // `abrir` do not reach the open review.
    e.acoes = acoes;
    e.execucao = execucao;
    e.carregarRevisao = [this](QString c) -> QCoro::Task<std::shared_ptr<ArquivoParaRevisao>> {
      // Counting the loads lets a test show that turning a page does not read the file again.
      ++revisoesCarregadas;
      ArquivoParaRevisao r = co_await checkpoints->revisar(registro(c), Acesso{});
      co_return std::make_shared<ArquivoParaRevisao>(std::move(r));
    };
    e.aceitarArquivo = [this](QString c) -> QCoro::Task<void> {
      // Counted before the first suspension, so a repeated call would show up even while the
      // earlier one is still waiting.
      ++aceites;
      // A turn of the event loop, as real file work takes.
      QTimer volta;
      // Without this pause the whole acceptance could end inside the first call, and a second
      // press would not meet one still running. The timer lives in the coroutine's frame, so it
      // outlasts the wait.
      volta.setSingleShot(true);
      volta.start(0);
      co_await &volta;
      co_await checkpoints->aceitar(registro(c), Acesso{});
    };
    e.restaurarArquivo = [this](QString c) -> QCoro::Task<void> {
      // Restoring is limited to this one path, and the other files of the turn stay as they are.
      const QSet<QString> somente{c};
      const ResultadoDeRestauracao r = co_await checkpoints->restaurar(*turno, Acesso{}, somente);
      // An incomplete restore comes back as a result, not an exception. It is thrown here so that
      // the review sees the action as failed.
      if (!r.concluiu()) throw std::runtime_error("O arquivo mudou depois deste turno.");
    };
    e.restaurarHunk = [this](QString c, int h) -> QCoro::Task<void> {
      // The hunk is identified by its index within the record's file, counted from zero.
      const ResultadoDeRestauracao r = co_await checkpoints->restaurarHunk(*turno, registro(c), h, Acesso{});
      if (!r.concluiu()) throw std::runtime_error("O trecho mudou depois deste turno.");
    };
    // A fixed text stands for the Git status, so tests of the summary need no repository.
    e.contextoGit = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral(" ## main\n M src/a.txt\n"); };
    // The list is built anew from `turno` at each call, so a reload sees the decisions made since
    // the review opened.
    e.arquivosAtuais = [this]() -> std::optional<QList<ArquivoDoCheckpoint>> {
      QList<ArquivoDoCheckpoint> r;
      for (const ArquivoDoCheckpoint &a : turno->arquivos)
        if (a.foiAlterado()) r << a;
      return r;
    };
    // Runs last, so a test can add callbacks or replace the ones set above.
    if (ajustar) ajustar(e);
    return e;
  }
  std::function<void(EntradaDaRevisao &)> ajustar;

  void abrir(int largura = 1100, bool escuro = false) {
    // Each call replaces the engine. A test that opens twice must first close the review, delete
    // the window and clear `janela`, because the old window belongs to the engine that is dropped
    // here.
    motor = std::make_unique<QQmlEngine>();
    prepararMotorQml(*motor);
    // Connected before the component is loaded, so warnings from loading are collected as well.
    QObject::connect(motor.get(), &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    QQmlComponent c(motor.get());
    c.setData(kHospedeira, QUrl(QStringLiteral("qrc:/teste/Hospedeira.qml")));
    ASSERT_EQ(c.status(), QQmlComponent::Ready) << c.errorString().toStdString();
    // The caller owns the object that `create` returns, which is why the window is deleted by
    // hand.
    janela = qobject_cast<QQuickWindow *>(c.create());
    ASSERT_TRUE(janela);
    // Theme and width are set before the window shows, so the first layout already has the form
    // under test.
    janela->setProperty("escuro", escuro);
    janela->setWidth(largura);
    janela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    // The review is set only once the window is exposed. The change of `Revisoes.atual` is what
    // opens the dialog.
    mostrarRevisaoDeCodigo(entrada());
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("dialogoDaRevisao"), 10000));
    esperarPronto();
  }
  // Null once the review is closed, and a different object after reopening, so ask again each time
  // and do not keep the pointer.
  RevisaoDeCodigo *revisao() const { return Revisoes::instance().atual(); }
  void esperarPronto() {
    // Ready means no longer loading, which includes a load that failed. A test that depends on
    // success should check `situacao` or `podeDecidir` itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return revisao() && revisao()->situacao() != u"carregando"; }, 20000));
    tela::assentar(janela);
  }
  // Gives null when no visible item has the name, so the tests use the pointer directly as a yes
  // or no for visibility.
  QQuickItem *visivel(const char *nome) const { return tela::itemVisivel(janela, QString::fromUtf8(nome)); }
  bool clicar(const char *nome) { return tela::clicar(janela, visivel(nome)); }
  // Confirms the open question with "Confirmar" (or "Continuar").
  void confirmar() {
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("confirmacaoDaRevisao"), 5000));
    ASSERT_TRUE(clicar("confirmarSim"));
  }
  // The window in both themes, back to the one it had.
  void fotos(const QString &nome) {
    // The theme is remembered and put back, so taking photos does not change what the following
    // steps see.
    const bool era = janela->property("escuro").toBool();
    for (const bool escuro : {false, true}) {
      janela->setProperty("escuro", escuro);
      tela::assentar(janela);
      tela::foto(janela, nome + (escuro ? QStringLiteral("_escuro") : QStringLiteral("_claro")));
    }
    janela->setProperty("escuro", era);
    tela::assentar(janela);
  }
  QString barra() const {
    // An absent bar reads as empty text, which lets a test poll for a message before the bar
    // exists.
    QObject *t = tela::achar(janela, QStringLiteral("textoDaBarra"));
    return t ? t->property("text").toString() : QString();
  }

  GanchosDePermissoes antes;
  QString projeto;
  std::unique_ptr<Checkpoints> checkpoints;
  // Empty until the first `mudar`, while `entrada` reads it without checking. Each test therefore
  // needs at least one change before `abrir`.
  std::optional<CheckpointDoTurno> turno;
  QList<AcaoDaIa> acoes;
  ExecucaoDaTarefa execucao;
  int revisoesCarregadas = 0;
  int aceites = 0;
  std::unique_ptr<QQmlEngine> motor;
  // Owned by the fixture. A test that deletes it must also set it to null, or TearDown would
  // delete it again.
  QQuickWindow *janela = nullptr;
  // QML warnings from every window of the test gather here, and TearDown requires the list to be
  // empty.
  QStringList avisos;
};

TEST_F(TelaDaRevisao, RejeitaTrechoERejeitaEAceitaArquivos) {
  // a.txt: two hunks far apart; b.txt and c.txt: one change each.
  const QByteArray antesA = linhas(40, "linha ");
  QByteArray depoisA = antesA;
  depoisA.replace("linha 3\n", "linha TRES\n");
  depoisA.replace("linha 35\n", "linha TRINTA E CINCO\n");
  mudar(QStringLiteral("src/a.txt"), antesA, depoisA);
  mudar(QStringLiteral("b.txt"), QByteArray("b antes\n"), QByteArray("b depois\n"));
  mudar(QStringLiteral("src/c.txt"), QByteArray("c antes\n"), QByteArray("c depois\n"));
  abrir();
  fotos(QStringLiteral("revisao_arquivos"));

  EXPECT_EQ(tela::achar(janela, QStringLiteral("subtituloDaRevisao"))->property("text").toString(),
            QStringLiteral("3 arquivos protegidos pelo checkpoint"));
  EXPECT_TRUE(visivel("filtroDeArquivos"));
  EXPECT_FALSE(visivel("arquivoEmRevisao"));
  EXPECT_EQ(tela::achar<QQuickItem>(janela, QStringLiteral("listaDeArquivos"))->width(), 290);
  EXPECT_TRUE(visivel("hunk-0"));
  EXPECT_TRUE(visivel("hunk-1"));

  // Reject the first hunk: only "linha 3" goes back.
  const QList<QQuickItem *> botoes = [&] {
    QList<QQuickItem *> r;
    // Every hunk's button has the same object name, so all the visible ones are gathered and the
    // first is taken as belonging to the first hunk. The content check below would fail if it were
    // the second.
    tela::cadaObjeto(janela, [&](QObject *o) {
      if (o->objectName() == u"rejeitarTrecho" && tela::visivel(qobject_cast<QQuickItem *>(o))) r << qobject_cast<QQuickItem *>(o);
    });
    return r;
  }();
  ASSERT_EQ(botoes.size(), 2);
  ASSERT_TRUE(tela::clicar(janela, botoes.first()));
  confirmar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return barra() == u"Revisão atualizada."; }, 20000));
  esperarPronto();
  QByteArray esperadoA = depoisA;
  esperadoA.replace("linha TRES\n", "linha 3\n");
  EXPECT_EQ(digesto(ler(caminho("src/a.txt"))), digesto(esperadoA));
  // Each finished decision reloads the review once, so the count goes 1, 2, 3 over this test.
  EXPECT_EQ(revisao()->recargas(), 1);

  // Reject b.txt whole.
  revisao()->selecionar(caminho("b.txt"));
  esperarPronto();
  ASSERT_TRUE(clicar("rejeitarArquivo"));
  confirmar();
  // Waits on the reload count because the bar may show the same message for two decisions in a
  // row.
  ASSERT_TRUE(QTest::qWaitFor([&] { return revisao()->recargas() == 2; }, 20000));
  esperarPronto();
  EXPECT_EQ(digesto(ler(caminho("b.txt"))), digesto("b antes\n"));
  // Restored: nothing left to decide, and the row has its undo mark.
  EXPECT_FALSE(revisao()->podeDecidir());
  EXPECT_TRUE(visivel("marcador-rejeitada"));

  // Accept c.txt; a second quick press runs nothing more.
  revisao()->selecionar(caminho("src/c.txt"));
  esperarPronto();
  ASSERT_TRUE(visivel("aceitarArquivo")->isEnabled());
  // No event runs between these two calls, so the second arrives while the first is suspended on
  // its timer. `aceites` staying at 1 shows that it was dropped.
  revisao()->aceitar();
  revisao()->aceitar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return revisao()->recargas() == 3; }, 20000)) << barra().toStdString() << " aceites " << aceites;
  esperarPronto();
  EXPECT_EQ(aceites, 1);
  EXPECT_EQ(digesto(ler(caminho("src/c.txt"))), digesto("c depois\n"));
  // The decision is stored in the turn's own record, while the file on disk keeps the content the
  // turn gave it.
  EXPECT_EQ(registro(caminho("src/c.txt")).revisao, QStringLiteral("aceita"));
  EXPECT_TRUE(visivel("marcador-aceita"));

  // A filter that matches nothing empties the list, the view stays.
  revisao()->setFiltro(QStringLiteral("nada-assim"));
  tela::assentar(janela);
  // Rows are named after the file's base name, not its path.
  EXPECT_FALSE(visivel("arquivo-a.txt"));
  EXPECT_TRUE(visivel("caminhoEmRevisao"));

  // Summary: the tiles follow the records.
  const QVariantList m = revisao()->metricas();
  // Positions follow the fixed tile order: files, accepted, restored, commands. Only b.txt counts
  // as restored, since a.txt had one hunk of two rejected.
  EXPECT_EQ(m[1].toMap()[QStringLiteral("valor")].toInt(), 1);  // Aceitos
  EXPECT_EQ(m[2].toMap()[QStringLiteral("valor")].toInt(), 1);  // Restaurados
}

// One file of one changed line says so in the singular everywhere, and the
// whole turn is undone from the review by the task card's own question.
TEST_F(TelaDaRevisao, UmArquivoNoSingularEDesfazerOTurnoPelaPergunta) {
  mudar(QStringLiteral("src/a.txt"), QByteArray("um\n"), QByteArray("1\n"));
  // Takes a copy of the turn as it stands, so it has to come after `mudar` and before `abrir`.
  execucao.checkpoint = *turno;
  int previas = 0, desfeitos = 0;
  // The preview only reports what would happen, while the second callback restores. Passing no set
  // of paths to `restaurar` covers the whole turn. Separate counters show which of the two ran.
  ajustar = [&](EntradaDaRevisao &e) {
    e.preverDesfazerTurno = [this, &previas]() -> QCoro::Task<ResultadoDeRestauracao> {
      ++previas;
      ResultadoDeRestauracao r = co_await checkpoints->preverRestauracao(*turno, Acesso{});
      co_return r;
    };
    e.desfazerTurno = [this, &desfeitos]() -> QCoro::Task<ResultadoDeRestauracao> {
      ++desfeitos;
      ResultadoDeRestauracao r = co_await checkpoints->restaurar(*turno, Acesso{});
      co_return r;
    };
  };
  abrir();
  EXPECT_EQ(tela::achar(janela, QStringLiteral("subtituloDaRevisao"))->property("text").toString(),
            QStringLiteral("1 arquivo protegido pelo checkpoint"));
  QStringList contadores;
  // Reads the names a screen reader gets, because the visible counter alone would not show whether
  // the wording is singular.
  tela::cadaObjeto(janela, [&](QObject *o) {
    auto *i = qobject_cast<QQuickItem *>(o);
    if (o->objectName() == u"contador" && tela::visivel(i))
      contadores << QAccessible::queryAccessibleInterface(i)->text(QAccessible::Name);
  });
  EXPECT_EQ(contadores, (QStringList{QStringLiteral("1 linha adicionada"), QStringLiteral("1 linha removida")}));

  ASSERT_TRUE(clicar("desfazerTurnoNaRevisao"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("confirmarDesfazerTurno"), 5000));
  EXPECT_EQ(tela::achar(janela, QStringLiteral("textoDoDesfazer"))->property("text").toString(),
            QStringLiteral("1 arquivo voltará ao estado anterior."));
  // One preview is enough for the question, and the file is still untouched at this point.
  EXPECT_EQ(previas, 1);
  fotos(QStringLiteral("revisao_pergunta_do_desfazer"));
  ASSERT_TRUE(clicar("confirmarDesfazer"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return barra() == u"1 arquivo restaurado."; }, 20000)) << barra().toStdString();
  esperarPronto();
  EXPECT_EQ(desfeitos, 1);
  EXPECT_EQ(ler(caminho("src/a.txt")), QByteArray("um\n"));
  // Nothing is left to undo.
  EXPECT_FALSE(visivel("desfazerTurnoNaRevisao"));
}

TEST_F(TelaDaRevisao, ArquivoMudadoDepoisDoTurnoFicaTravado) {
  mudar(QStringLiteral("a.txt"), QByteArray("um\n"), QByteArray("dois\n"));
  // Written straight to disk without telling the checkpoint, so the file matches neither the
  // content before the turn nor the one after it.
  gravar(caminho("a.txt"), "mão da pessoa\n");
  abrir();
  EXPECT_TRUE(visivel("mudouDepois"));
  EXPECT_FALSE(visivel("aceitarArquivo")->isEnabled());
  EXPECT_FALSE(visivel("rejeitarArquivo")->isEnabled());
  tela::cadaObjeto(janela, [&](QObject *o) {
    if (o->objectName() == u"rejeitarTrecho" && tela::visivel(qobject_cast<QQuickItem *>(o)))
      EXPECT_FALSE(qobject_cast<QQuickItem *>(o)->isEnabled());
  });
  // Calling the object directly goes around the disabled buttons and shows that the review itself
  // refuses as well.
  revisao()->aceitar();
  revisao()->rejeitarArquivo();
  tela::assentar(janela);
  EXPECT_EQ(aceites, 0);
  EXPECT_EQ(ler(caminho("a.txt")), QByteArray("mão da pessoa\n"));
  fotos(QStringLiteral("revisao_mudou_depois"));
}

TEST_F(TelaDaRevisao, CompactaAbaixoDe720) {
  // One file is created and the other deleted, which gives the list its icons for new and deleted
  // files.
  mudar(QStringLiteral("novo.txt"), std::nullopt, QByteArray("novo\n"));
  mudar(QStringLiteral("velho.txt"), QByteArray("velho\n"), std::nullopt);
  // The wide form starts at exactly 720, so 719 is the widest compact window. Its dialog is 12
  // narrower than the window: 719 gives 707.
  for (const auto &[largura, compacta] : {std::pair{719, true}, std::pair{720, false}}) {
    abrir(largura, true);
    EXPECT_EQ(visivel("arquivoEmRevisao") != nullptr, compacta) << largura;
    EXPECT_EQ(visivel("filtroDeArquivos") != nullptr, !compacta) << largura;
    if (compacta) {
      QObject *d = tela::achar(janela, QStringLiteral("dialogoDaRevisao"));
      EXPECT_EQ(d->property("width").toReal(), largura - 12);
      fotos(QStringLiteral("revisao_compacta"));
    } else {
      EXPECT_TRUE(visivel("icone-novo"));
      EXPECT_TRUE(visivel("icone-apagado"));
    }
    // Closing and deleting here prepares the next round, where `abrir` replaces the engine.
    revisao()->fechar();
    tela::assentar(janela);
    delete janela;
    janela = nullptr;
  }
}

TEST_F(TelaDaRevisao, BinarioEPaginasDoHunk) {
  QByteArray bin("\x89PNG\r\n\x1a\n", 8);
  // The sizes are 8 + 2000 = 2008 bytes, shown as 2.0 KB, and 2608 bytes, shown as 2.5 KB.
  bin += QByteArray(2000, '\0');
  mudar(QStringLiteral("imagem.png"), bin, bin + QByteArray(600, '\1'));
  // Empty bytes, not an absent value: the file existed with no content, so all 121 lines are
  // additions.
  mudar(QStringLiteral("grande.txt"), QByteArray(), linhas(121, "nova "));
  abrir(1100, true);
  EXPECT_TRUE(visivel("arquivoBinario"));
  EXPECT_EQ(visivel("tamanhosDoBinario")->property("text").toString(), QStringLiteral("2.0 KB → 2.5 KB"));
  fotos(QStringLiteral("revisao_binario"));

  revisao()->selecionar(caminho("grande.txt"));
  esperarPronto();
  // 121 lines (no context: the file was empty) make two pages.
  ASSERT_TRUE(visivel("rotuloDaPagina"));
  EXPECT_EQ(visivel("rotuloDaPagina")->property("text").toString(), QStringLiteral("Página 1/2"));
  EXPECT_FALSE(visivel("paginaAnterior")->isEnabled());
  // The page row sits below the list's fold: pressed as a screen reader would.
  QMetaObject::invokeMethod(visivel("proximaPagina"), "clicked");
  tela::assentar(janela);
  EXPECT_EQ(visivel("rotuloDaPagina")->property("text").toString(), QStringLiteral("Página 2/2"));
  int mostradas = 0;
  tela::cadaObjeto(janela, [&](QObject *o) {
    if (o->objectName() == u"linha-adicionada" && tela::visivel(qobject_cast<QQuickItem *>(o))) ++mostradas;
  });
  // Page one took 120 of the 121 lines, so a single line is left for page two.
  EXPECT_EQ(mostradas, 1);
  // One load for each file; changing the page added none.
  EXPECT_EQ(revisoesCarregadas, 2);
}

// Names a turn may create, with a line break, a bidirectional mark or a
// path of some 4,000 characters, are listed as they are and reviewed like
// any other.
TEST_F(TelaDaRevisao, NomesEstranhosSaoRevisados) {
  QString fundo = QStringLiteral("fundo");
  // Sixteen folder names of 248 characters each, plus their slashes, make 5 + 16 × 249 = 3989
  // characters. Each name stays under the usual limit of 255 while the full path passes 4000.
  for (int i = 0; i < 16; ++i) fundo += QLatin1Char('/') + QString(248, QChar(u'a' + i));
  QDir().mkpath(projeto + QLatin1Char('/') + fundo);
  const QStringList nomes = {QStringLiteral("linha\nquebrada.txt"), QStringLiteral("\u202Etxt.exe"), fundo + QStringLiteral("/x.txt")};
  for (const QString &n : nomes) mudar(n, QByteArray("antes\n"), QByteArray("depois\n"));
  EXPECT_GT((projeto + QLatin1Char('/') + fundo + QStringLiteral("/x.txt")).size(), 4000);
  abrir();
  // The object name contains the file name unaltered, line break included, so a row that cleaned
  // up the name would not be found.
  EXPECT_TRUE(tela::achar(janela, QStringLiteral("arquivo-linha\nquebrada.txt")));
  EXPECT_TRUE(tela::achar(janela, QStringLiteral("arquivo-\u202Etxt.exe")));
  for (const QString &n : nomes) {
    const QString c = projeto + QLatin1Char('/') + n;
    revisao()->selecionar(c);
    esperarPronto();
    ASSERT_TRUE(revisao()->podeDecidir()) << revisao()->erro().toStdString();
    // Called on the object directly, so no question opens in between. The wait below covers both
    // the restore and the reload after it.
    revisao()->rejeitarArquivo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !revisao()->ocupado() && revisao()->situacao() == u"pronto"; }, 20000));
    EXPECT_EQ(ler(c), QByteArray("antes\n"));
  }
}

// "Testar no Vexora" and "Testar no navegador" show only while the preview
// service is there, for a web file on this computer, and hand it the file,
// its name and the person's preferred browser.
TEST_F(TelaDaRevisao, PreviasSoComOServicoDePrevia) {
  mudar(QStringLiteral("index.html"), QByteArray("<p>antes</p>\n"), QByteArray("<p>depois</p>\n"));
  mudar(QStringLiteral("notas.txt"), QByteArray("a\n"), QByteArray("b\n"));
  abrir();
  EXPECT_FALSE(visivel("testarNoVexora"));
  EXPECT_FALSE(visivel("testarNoNavegador"));
  // The review is opened afresh after the preview callbacks are set, so both states of the service
  // are seen from the start.
  revisao()->fechar();
  tela::assentar(janela);
  delete janela;
  janela = nullptr;

  QStringList pedidos;
  const PreviasDaRevisao antes = Revisoes::instance().previas;
  // Both callbacks only note what they were given, so no browser opens. The list keeps the order
  // of the presses.
  Revisoes::instance().previas.testarNoVexora = [&](QString arquivo, QString titulo) -> QCoro::Task<bool> {
    pedidos << QStringLiteral("vexora ") + arquivo + QStringLiteral(" ") + titulo;
    co_return true;
  };
  Revisoes::instance().previas.testarNoNavegador = [&](QString arquivo, bool chrome, bool edge) -> QCoro::Task<bool> {
    pedidos << QStringLiteral("navegador ") + arquivo + (chrome ? QStringLiteral(" chrome") : QString()) +
                   (edge ? QStringLiteral(" edge") : QString());
    co_return false;
  };
  // The preference lives in the shared store, so the old value is kept here and written back at
  // the end, as are the preview callbacks.
  const QString destino = Store::instance().destinoPrevia();
  rodar(Store::instance().setDestinoPrevia(QStringLiteral("edge")));
  abrir();
  ASSERT_TRUE(visivel("testarNoVexora"));
  ASSERT_TRUE(clicar("testarNoVexora"));
  ASSERT_TRUE(clicar("testarNoNavegador"));
  // With "edge" preferred, the browser call gets a false chrome flag and a true edge flag. The
  // title is the file's base name.
  EXPECT_EQ(pedidos, (QStringList{QStringLiteral("vexora ") + caminho("index.html") + QStringLiteral(" index.html"),
                                  QStringLiteral("navegador ") + caminho("index.html") + QStringLiteral(" edge")}));
  // Not for a file that is no web page.
  revisao()->selecionar(caminho("notas.txt"));
  esperarPronto();
  EXPECT_FALSE(visivel("testarNoVexora"));
  rodar(Store::instance().setDestinoPrevia(destino));
  Revisoes::instance().previas = antes;
}

TEST_F(TelaDaRevisao, AtividadeResumoEAcessibilidade) {
  mudar(QStringLiteral("a.txt"), QByteArray("um\n"), QByteArray("dois\n"));
  // One successful command with output and one failed edit: the command appears in the activity,
  // the tiles and the commands section.
  acoes << AcaoDaIa{QStringLiteral("rodar_comando"), QStringLiteral("Rodar os testes"), QStringLiteral("ctest -j4"), true,
                    {}, {}, QStringLiteral("100% tests passed")};
  acoes << AcaoDaIa{QStringLiteral("editar_arquivo"), QStringLiteral("Editar a.txt"), QStringLiteral("a.txt"), false};
  execucao.etapa = QStringLiteral("concluida");
  execucao.criterios = {QStringLiteral("os testes passam")};
  execucao.evidencias = {QStringLiteral("ctest: 100% (pessoa@exemplo.com)")};
  // Each theme gets its own window and review, so the whole walk, down to closing with Escape,
  // runs twice.
  for (bool escuro : {false, true}) {
    abrir(1100, escuro);
    ASSERT_TRUE(clicar("abaAtividade"));
    ASSERT_TRUE(clicar("abrirAcao"));
    EXPECT_TRUE(visivel("saidaDaAcao"));
    // Each action names its tool by the words a person reads.
    EXPECT_EQ(revisao()->atividade().value(0).toMap().value(QStringLiteral("ferramenta")).toString(),
              QStringLiteral("Rodar comando"));
    tela::foto(janela, escuro ? QStringLiteral("revisao_atividade_escuro") : QStringLiteral("revisao_atividade_claro"));
    ASSERT_TRUE(clicar("abaResumo"));
    EXPECT_TRUE(visivel("metrica-Comandos"));
    EXPECT_TRUE(visivel("secao-Critérios de aceite"));
    EXPECT_TRUE(visivel("secao-Comandos executados"));
    // No pending items were given, so their section is left out.
    EXPECT_FALSE(visivel("secao-Pendências"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visivel("estadoDoGit") != nullptr; }, 10000));
    // No Git folder given: no panel.
    EXPECT_FALSE(visivel("painelDoGit"));
    // The summary shows the e-mail as written; the evidence redacts it.
    EXPECT_TRUE(revisao()->evidencias().contains(QStringLiteral("[E-MAIL REDIGIDO]")));
    tela::foto(janela, escuro ? QStringLiteral("revisao_resumo_escuro") : QStringLiteral("revisao_resumo_claro"));

    // A screen reader finds a name on every button and text it must read.
    QStringList semNome;
    QStringList nomes;
    // Walks the whole accessible tree once, gathering every name and the buttons whose name is
    // blank. The object name is kept for those so that a failure says which button it was.
    tela::arvore(QAccessible::queryAccessibleInterface(janela), [&](QAccessibleInterface *i) {
      const QString nome = i->text(QAccessible::Name);
      if (i->role() == QAccessible::Button && nome.trimmed().isEmpty()) semNome << i->object()->objectName();
      nomes << nome;
    });
    EXPECT_TRUE(semNome.isEmpty()) << semNome.join(QLatin1Char(',')).toStdString();
    // Tiles are read as label and value together. Commands come to 1 because the edit is not a
    // command.
    for (const char *n : {"Revisão das alterações", "Fechar", "Resumo final", "Arquivos alterados: 1", "Comandos: 1"})
      EXPECT_TRUE(nomes.contains(QString::fromUtf8(n))) << n;
    // Escape closes the dialog.
    QTest::keyClick(janela, Qt::Key_Escape);
    // Waits for the review itself to be cleared, not just for the dialog to hide, because the next
    // round sets a new one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return revisao() == nullptr; }, 5000));
    delete janela;
    janela = nullptr;
  }
}

} // namespace

namespace {

// The guided Git panel of the summary over a real repository with a bare
// origin and the gh stand-in on the path.
class PainelDoGitReal : public TelaDaRevisao {
protected:
  void SetUp() override {
    TelaDaRevisao::SetUp();
    origem = raiz.path() + QStringLiteral("/origem.git");
    git(raiz.path(), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), origem});
    // Naming the branch makes the test independent of the machine's default branch. Identity and
    // signing are set in the repository for the same reason, as a commit could otherwise fail.
    git(projeto, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    git(projeto, {QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Pessoa Teste")});
    git(projeto, {QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("pessoa@teste.local")});
    git(projeto, {QStringLiteral("config"), QStringLiteral("commit.gpgsign"), QStringLiteral("false")});
    gravar(caminho("README.md"), "# projeto\n");
    git(projeto, {QStringLiteral("add"), QStringLiteral("-A")});
    git(projeto, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("início")});
    git(projeto, {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), origem});
    // Main must exist in the origin, since a later step clones it and merges it back as the base.
    git(projeto, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    // This field hides the base class's `registro` method: in this class the name means the path
    // of the gh log.
    registro = raiz.path() + QStringLiteral("/gh.log");
    arquivoDaPr = raiz.path() + QStringLiteral("/pr.json");
    // Saved before any of them is changed, since the environment belongs to the whole test
    // process.
    for (const char *v : {"PATH", "GH_STANDIN_REGISTRO", "GH_STANDIN_AUTENTICADO", "GH_STANDIN_PR"})
      ambienteAntes << std::pair{QByteArray(v), qgetenv(v)};
    qputenv("PATH", (aoLadoDoTeste(VEXORA_GH) + QLatin1Char(':')).toLocal8Bit() + qgetenv("PATH"));
    qputenv("GH_STANDIN_REGISTRO", registro.toLocal8Bit());
    qputenv("GH_STANDIN_AUTENTICADO", "1");
    qputenv("GH_STANDIN_PR", arquivoDaPr.toLocal8Bit());
  }
  void TearDown() override {
    for (const auto &[v, antes] : ambienteAntes) qputenv(v.constData(), antes);
    TelaDaRevisao::TearDown();
  }
  // Expects exit code 0, so a command that is meant to fail needs its own process, as in
  // `mesclar`. The output is trimmed, which makes it unfit for comparing exact bytes.
  QString git(const QString &pasta, const QStringList &args) {
    QProcess p;
    p.setWorkingDirectory(pasta);
    p.start(QStringLiteral("git"), args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << args.join(QLatin1Char(' ')).toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }
  // The log separates arguments with tabs and calls with line breaks. An argument that contains
  // line breaks is therefore spread over several entries, and a test can match only its first
  // line.
  QStringList chamadasDoGh() { return QString::fromUtf8(ler(registro)).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
  // The calls that act, without the panel's readings, which follow each
  // action on their own and may still be running.
  QStringList acoesNoGh() {
    QStringList r;
    for (const QString &c : chamadasDoGh())
      if (!c.startsWith(u"auth\tstatus") && !c.startsWith(u"pr\tview\t")) r << c;
    return r;
  }
  FluxoGitGuiado *painel() { return revisao()->git(); }
  // Waits for the action to end and the panel's reading after it.
  void esperar() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painel()->ocupado(); }, 60000));
    tela::assentar(janela);
  }
  // Same input as the base fixture plus the project's folder, which is what makes the Git panel
  // appear.
  EntradaDaRevisao entradaComGit() {
    EntradaDaRevisao e = entrada();
    const QString p = projeto;
    e.pastaGit = [p]() -> QCoro::Task<std::optional<QString>> { co_return p; };
    return e;
  }

  QString origem, registro, arquivoDaPr;
  QList<std::pair<QByteArray, QByteArray>> ambienteAntes;
};

TEST_F(PainelDoGitReal, PublicaDoBranchAoMerge) {
  mudar(QStringLiteral("src/a.txt"), QByteArray("um\n"), QByteArray("dois\n"));
  execucao.etapa = QStringLiteral("concluida");
  execucao.evidencias = {QStringLiteral("ctest passou")};
  // `abrir` is used here to get the engine and the window ready. The review that matters is the
  // one shown next.
  abrir();
  // The dialog above was opened without a folder; the panel's needs one.
  revisao()->fechar();
  tela::assentar(janela);
  mostrarRevisaoDeCodigo(entradaComGit());
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("dialogoDaRevisao"), 10000));
  esperarPronto();
  ASSERT_TRUE(clicar("abaResumo"));
  // The panel appears from the repository alone, while `ghPronto` also needs an answer from gh, so
  // both are awaited.
  ASSERT_TRUE(QTest::qWaitFor([&] { return painel()->visivel() && painel()->ghPronto(); }, 60000))
      << painel()->visivel() << painel()->branch().toStdString() << painel()->ghPronto() << painel()->property("visivel").toBool();
  tela::assentar(janela);
  EXPECT_EQ(painel()->branch(), QStringLiteral("main"));
  EXPECT_TRUE(painel()->temRemoto());
  EXPECT_TRUE(visivel("semPr"));

  // "Criar branch" from the keyboard: the question, the name, Enter.
  ASSERT_TRUE(clicar("gitCriarBranch"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("perguntaDoGit"), 5000));
  // The keys go to the window, so this also requires the question to put the focus in its text
  // field.
  for (QChar ch : QStringLiteral("feature/revisao")) QTest::keyClick(janela, ch.toLatin1());
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return painel()->branch() == u"feature/revisao"; }, 60000));
  esperar();

  painel()->commit(QStringLiteral("Mudança revisada"));
  esperar();
  // Asks git itself, so the check does not rely on what the panel reports. This commit also brings
  // src/a.txt into the branch, which the conflict near the end depends on.
  EXPECT_EQ(git(projeto, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")}),
            QStringLiteral("Mudança revisada"));
  painel()->enviar();
  esperar();
  // Looks in the bare origin, where the branch can exist only after a push.
  EXPECT_FALSE(git(origem, {QStringLiteral("branch"), QStringLiteral("--list"), QStringLiteral("feature/revisao")}).isEmpty());

  painel()->abrirPr(QStringLiteral("Revisão do turno"), QStringLiteral("Feita no Vexora"));
  esperar();
  EXPECT_TRUE(painel()->saida().contains(QStringLiteral("https://github.com/vexora-teste/projeto/pull/1")));
  EXPECT_TRUE(chamadasDoGh().contains(QStringLiteral("pr\tcreate\t--title\tRevisão do turno\t--body\tFeita no Vexora")));

  // A pull request with one pending check.
  gravar(arquivoDaPr, R"({"number":1,"url":"https://github.com/vexora-teste/projeto/pull/1","state":"OPEN",
    "reviewDecision":"REVIEW_REQUIRED","mergeable":"MERGEABLE","headRefOid":"abc123",
    "statusCheckRollup":[{"name":"build","status":"IN_PROGRESS","conclusion":null}]})");
  // Rewriting the file and reading again is how this test moves the pull request from one state to
  // the next.
  painel()->atualizar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return painel()->pr()[QStringLiteral("existe")].toBool(); }, 60000));
  tela::assentar(janela);
  // A check still in progress has no conclusion, which must not count as passed.
  EXPECT_FALSE(painel()->pr()[QStringLiteral("ciAprovada")].toBool());
  EXPECT_EQ(visivel("numeroDaPr")->property("text").toString(), QStringLiteral("PR #1 · OPEN"));

  painel()->comentarPr(QStringLiteral("Parece bom"));
  esperar();
  EXPECT_TRUE(chamadasDoGh().contains(QStringLiteral("pr\tcomment\t--body\tParece bom")));
  // Taken before the bad call. Readings are filtered out because one may still be running and
  // would add a line to the log.
  const QStringList antes = acoesNoGh();
  const QString saidaAntes = painel()->saida();
  // "12a" is not a line number, so no call to gh may follow and the panel's message stays as it
  // was.
  painel()->comentarLinha(QStringLiteral("src/a.txt"), QStringLiteral("12a"), QStringLiteral("Olhe"));
  tela::assentar(janela);
  EXPECT_EQ(acoesNoGh(), antes);
  EXPECT_EQ(painel()->saida(), saidaAntes);
  // The backslash becomes a slash and the blanks around the number go away, as the expected path
  // and line show. The commit is the `headRefOid` given in the pull request's file.
  painel()->comentarLinha(QStringLiteral("src\\a.txt"), QStringLiteral(" 1 "), QStringLiteral("Olhe aqui"));
  esperar();
  EXPECT_TRUE(chamadasDoGh().contains(QStringLiteral("api\trepos/vexora-teste/projeto/pulls/1/comments\t--method\tPOST\t"
                                                     "-f\tbody=Olhe aqui\t-f\tcommit_id=abc123\t-f\tpath=src/a.txt\t"
                                                     "-F\tline=1\t-f\tside=RIGHT")));
  painel()->publicarEvidencias();
  esperar();
  // Only the heading can be matched, since the rest of the evidence continues on further lines of
  // the log.
  EXPECT_TRUE(chamadasDoGh().contains(QStringLiteral("pr\tcomment\t--body\t## Evidências do Vexora")));

  // Pending: the merge is refused without asking.
  QSignalSpy pode(painel(), &FluxoGitGuiado::mesclaPossivel);
  painel()->prepararMescla();
  ASSERT_TRUE(QTest::qWaitFor([&] { return painel()->saida() == u"A PR precisa estar mesclável e com CI aprovado."; }, 60000));
  // The signal is what leads to the question, so none may have been sent for a pull request with a
  // pending check.
  EXPECT_EQ(pode.size(), 0);
  fotos(QStringLiteral("painel_do_git"));

  // Every check passed: asked, confirmed, merged by squash.
  gravar(arquivoDaPr, R"({"number":1,"state":"OPEN","mergeable":"MERGEABLE","headRefOid":"abc123",
    "statusCheckRollup":[{"name":"build","conclusion":"SUCCESS"},{"context":"lint","state":"SUCCESS"}]})");
  // The two checks report success in different shapes, one through `conclusion` and the other
  // through `state`, and both must count as passed.
  painel()->prepararMescla();
  ASSERT_TRUE(QTest::qWaitFor([&] { return pode.size() == 1; }, 60000));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("confirmacaoDoGit"), 5000));
  ASSERT_TRUE(clicar("confirmarSim"));
  esperar();
  EXPECT_TRUE(chamadasDoGh().contains(QStringLiteral("pr\tmerge\t--squash")));

  // A failed check with its run: rerun only the failed jobs.
  gravar(arquivoDaPr, R"({"number":1,"state":"OPEN","statusCheckRollup":[
    {"name":"e2e","conclusion":"FAILURE","detailsUrl":"https://github.com/vexora-teste/projeto/actions/runs/777/job/2"}]})");
  painel()->atualizar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return visivel("check-0") && visivel("check-0")->isEnabled(); }, 60000));
  tela::foto(janela, QStringLiteral("painel_do_git_check_falho_claro"));
  ASSERT_TRUE(clicar("check-0"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("confirmacaoDoGit"), 5000));
  ASSERT_TRUE(clicar("confirmarSim"));
  esperar();
  // The run number comes from the check's address: runs/777/job/2 gives 777, and the job number is
  // not used.
  EXPECT_TRUE(chamadasDoGh().contains(QStringLiteral("run\trerun\t777\t--failed")))
      << painel()->saida().toStdString() << chamadasDoGh().join(QLatin1Char('|')).toStdString();

  // Someone changed the same line on main: the update stops on the conflict.
  const QString outro = raiz.path() + QStringLiteral("/outro");
  git(raiz.path(), {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main"), origem, outro});
  git(outro, {QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Outra")});
  git(outro, {QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("outra@teste.local")});
  QDir().mkpath(outro + QStringLiteral("/src"));
  // Main gets src/a.txt with other content, and the two branches share no earlier version of it,
  // so git cannot merge the two by itself.
  gravar(outro + QStringLiteral("/src/a.txt"), "da main\n");
  git(outro, {QStringLiteral("add"), QStringLiteral("-A")});
  git(outro, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("main")});
  // The update takes its base from the origin, so the change has to be pushed there first.
  git(outro, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
  painel()->atualizarComBase(QStringLiteral("main"));
  esperar();
  EXPECT_TRUE(painel()->saida().contains(QStringLiteral("CONFLICT"))) << painel()->saida().toStdString();
  janela->setProperty("escuro", true);
  tela::assentar(janela);
  tela::foto(janela, QStringLiteral("painel_do_git_escuro"));
}

// Three files conflict after a merge: each is resolved in turn through the
// dialog (left as loaded, taken from the incoming side, edited by hand),
// each with its backup, and the panel shows the last save's message.
class ConflitosNaTela : public PainelDoGitReal {
protected:
  void SetUp() override {
    PainelDoGitReal::SetUp();
    // The branch starts from the first commit, where none of the three files exists. Both branches
    // then add them with different first lines, so merging "outra" into main conflicts in all
    // three.
    git(projeto, {QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("outra")});
    for (const char *c : {"a.txt", "b.txt", "c.txt"}) gravar(caminho(c), lado(c, "outra"));
    commitar("outra");
    git(projeto, {QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
    for (const char *c : {"a.txt", "b.txt", "c.txt"}) gravar(caminho(c), lado(c, "main"));
    commitar("main");
  }
  // a.txt is over 240,000 characters with CR LF line ends and a final line
  // break, which the editor itself would give back changed.
  static QByteArray lado(const char *arquivo, const char *ramo) {
    // Two short files differ in their only line. In a.txt the first line differs and 8,000 equal
    // lines follow it.
    if (QByteArray(arquivo) != "a.txt") return QByteArray("primeira de ") + ramo + "\n";
    QByteArray b = QByteArray("primeira de ") + ramo + "\r\n";
    for (int i = 0; i < 8000; ++i) b += "linha " + QByteArray::number(i) + " que não muda em nenhum dos dois\r\n";
    return b;
  }
  void commitar(const char *m) {
    git(projeto, {QStringLiteral("add"), QStringLiteral("-A")});
    git(projeto, {QStringLiteral("commit"), QStringLiteral("-qm"), QString::fromUtf8(m)});
  }
  void mesclar() {
    // Runs git directly because the `git` helper expects success, whereas here the merge has to
    // stop on conflicts.
    QProcess p;
    p.setWorkingDirectory(projeto);
    p.start(QStringLiteral("git"), {QStringLiteral("merge"), QStringLiteral("outra")});
    p.waitForFinished(60000);
    ASSERT_NE(p.exitCode(), 0);
  }
  // Reads one side from git's index: stage 2 is the current branch and stage 3 the incoming one.
  // The bytes are returned untrimmed, since the comparison includes the final line break.
  QByteArray stage(int n, const char *c) {
    QProcess p;
    p.setWorkingDirectory(projeto);
    p.start(QStringLiteral("git"), {QStringLiteral("show"), QStringLiteral(":%1:%2").arg(n).arg(QString::fromUtf8(c))});
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
  }
  void abrirOPainel(int largura = 1100, bool escuro = false) {
    abrir(largura, escuro);
    revisao()->fechar();
    tela::assentar(janela);
    mostrarRevisaoDeCodigo(entradaComGit());
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("dialogoDaRevisao"), 10000));
    esperarPronto();
    ASSERT_TRUE(clicar("abaResumo"));
    // Waits for the panel alone, not for gh, which resolving conflicts does not need.
    ASSERT_TRUE(QTest::qWaitFor([&] { return painel()->visivel(); }, 60000));
    tela::assentar(janela);
  }
  // Null while the dialog does not exist, so waits have to check the pointer before using it.
  ConflitosDoGit *conflitos() {
    QObject *d = tela::achar(janela, QStringLiteral("conflitosDoGit"));
    return d ? qobject_cast<ConflitosDoGit *>(d->property("conflitos").value<QObject *>()) : nullptr;
  }
  void abrirOsConflitos() {
    ASSERT_TRUE(clicar("gitConflitos"));
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conflitosDoGit"), 60000));
    esperarArquivo();
  }
  void esperarArquivo() {
    // Waits for both flags, since saving one file is followed by loading the next.
    ASSERT_TRUE(QTest::qWaitFor([&] { return conflitos() && !conflitos()->carregando() && !conflitos()->salvando(); }, 60000));
    tela::assentar(janela);
  }
  QString resultado() { return visivel("resultadoDoConflito")->property("text").toString(); }
};

TEST_F(ConflitosNaTela, ResolveTresArquivosEmSequencia) {
  // The review needs at least one changed file to open. This one is untracked and lies outside the
  // conflict.
  mudar(QStringLiteral("src/a.txt"), QByteArray("um\n"), QByteArray("dois\n"));
  abrirOPainel();
  // Before the merge there is nothing to resolve.
  ASSERT_TRUE(clicar("gitConflitos"));
  esperar();
  EXPECT_EQ(visivel("saidaDoGit")->property("text").toString(), QStringLiteral("Nenhum conflito encontrado."));

  // A screen reader reads the panel: its title, the line of the pull
  // request and a name on every button.
  const auto leitura = [&] {
    // Returns every name read and checks for unnamed buttons on the way, so the same walk serves
    // the panel and the dialog.
    QStringList semNome, nomes;
    tela::arvore(QAccessible::queryAccessibleInterface(janela), [&](QAccessibleInterface *i) {
      const QString nome = i->text(QAccessible::Name);
      if (i->role() == QAccessible::Button && nome.trimmed().isEmpty()) semNome << i->object()->objectName();
      nomes << nome;
    });
    EXPECT_TRUE(semNome.isEmpty()) << semNome.join(QLatin1Char(',')).toStdString();
    return nomes;
  };
  const QStringList doPainel = leitura();
  for (const char *n : {"Publicar com Git · main", "Sem PR nesta branch", "Conflitos", "Abrir PR", "Mesclar PR"})
    EXPECT_TRUE(doPainel.contains(QString::fromUtf8(n))) << n;

  // The merge is made outside the panel while it is open, so pressing the button again has to read
  // the repository afresh.
  mesclar();
  abrirOsConflitos();
  EXPECT_EQ(conflitos()->arquivos(), (QStringList{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(conflitos()->selecionado(), QStringLiteral("a.txt"));
  // Wide: the sides stand beside each other.
  QQuickItem *atual = visivel("ladoAtual");
  QQuickItem *recebido = visivel("ladoRecebido");
  ASSERT_TRUE(atual && recebido);
  // Beside each other means a smaller x for the current side and the same y.
  EXPECT_LT(atual->mapToScene({0, 0}).x(), recebido->mapToScene({0, 0}).x());
  EXPECT_EQ(atual->mapToScene({0, 0}).y(), recebido->mapToScene({0, 0}).y());
  EXPECT_GT(resultado().size(), 240000);
  fotos(QStringLiteral("conflitos"));

  // A screen reader reads the dialog: a name on every button, its title,
  // the sides and the editor.
  const QStringList nomes = leitura();
  for (const char *n : {"Resolver conflitos", "Atual", "Recebido", "Resultado final", "Salvar resolução", "Usar recebido",
                        "Arquivo em conflito: a.txt"})
    EXPECT_TRUE(nomes.contains(QString::fromUtf8(n))) << n;

  // 1. Saved as loaded: the current side, byte for byte.
  const QByteArray a2 = stage(2, "a.txt");
  // Both copies are taken before saving: marking the file as resolved removes its stages from the
  // index, and the conflicted text on disk is replaced.
  const QByteArray conflitadoA = ler(caminho("a.txt"));
  ASSERT_TRUE(clicar("salvarResolucao"));
  // Saving moves on to the next file by itself, so the change of selection shows that the save
  // finished.
  ASSERT_TRUE(QTest::qWaitFor([&] { return conflitos() && conflitos()->selecionado() == u"b.txt"; }, 60000));
  esperarArquivo();
  EXPECT_EQ(digesto(ler(caminho("a.txt"))), digesto(a2));
  // Confirms that the CR LF ends really reached the index. Without them the comparison above would
  // not prove that they survive.
  EXPECT_TRUE(a2.endsWith("\r\n"));

  // 2. The incoming side.
  ASSERT_TRUE(clicar("usarRecebido"));
  // The button only fills the editor. The file is written by the save that follows.
  EXPECT_EQ(resultado(), QStringLiteral("primeira de outra\n"));
  ASSERT_TRUE(clicar("salvarResolucao"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return conflitos() && conflitos()->selecionado() == u"c.txt"; }, 60000));
  esperarArquivo();
  EXPECT_EQ(ler(caminho("b.txt")), QByteArray("primeira de outra\n"));

  // 3. Written by hand, from the keyboard.
  const QByteArray conflitadoC = ler(caminho("c.txt"));
  QQuickItem *editor = visivel("resultadoDoConflito");
  ASSERT_TRUE(tela::clicar(janela, editor));
  // Selects all the loaded text, so the typed words replace it instead of being inserted into it.
  QTest::keyClick(janela, Qt::Key_A, Qt::ControlModifier);
  for (const QChar ch : QStringLiteral("as duas")) QTest::keyClick(janela, ch.toLatin1());
  ASSERT_TRUE(clicar("salvarResolucao"));
  // With no file left the dialog closes by itself. The zero timeout makes `aberto` an immediate
  // look, and the outer wait does the waiting.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::aberto(janela, QStringLiteral("conflitosDoGit"), 0); }, 60000));
  // No line break is added to what was typed.
  EXPECT_EQ(ler(caminho("c.txt")), QByteArray("as duas"));
  esperar();
  const QString saida = painel()->saida();
  const QString prefixo = QStringLiteral("Conflito resolvido e marcado no Git. Backup: ");
  ASSERT_TRUE(saida.startsWith(prefixo)) << saida.toStdString();
  // The rest of the message is the path of the last backup, which must hold c.txt as it was with
  // its conflict marks.
  EXPECT_EQ(ler(saida.mid(prefixo.size())), conflitadoC);
  // Each save kept its own backup of the conflicted file.
  int backups = 0;
  QByteArray backupDeA;
  for (QDirIterator it(projeto + QStringLiteral("/.git/vexora-conflicts"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    const QString b = it.next();
    ++backups;
    // Only the copy of a.txt is kept for comparison. The count covers all three.
    if (b.endsWith(QStringLiteral("/a.txt"))) backupDeA = ler(b);
  }
  EXPECT_EQ(backups, 3);
  EXPECT_EQ(backupDeA, conflitadoA);
  // The filter lists unmerged paths, so empty output means that git sees every conflict as
  // resolved.
  EXPECT_TRUE(git(projeto, {QStringLiteral("diff"), QStringLiteral("--name-only"), QStringLiteral("--diff-filter=U")}).isEmpty());
}

TEST_F(ConflitosNaTela, CompactaEmPilhaEFecharNaoDevolveNada) {
  mudar(QStringLiteral("src/a.txt"), QByteArray("um\n"), QByteArray("dois\n"));
  // Here the merge comes before the window opens, so the panel meets a repository already in
  // conflict.
  mesclar();
  abrirOPainel(700, true);
  const QString saidaAntes = painel()->saida();
  abrirOsConflitos();
  QQuickItem *atual = visivel("ladoAtual");
  QQuickItem *recebido = visivel("ladoRecebido");
  ASSERT_TRUE(atual && recebido);
  // At 700 wide the sides are stacked: same x, with the current side above the incoming one.
  EXPECT_EQ(atual->mapToScene({0, 0}).x(), recebido->mapToScene({0, 0}).x());
  EXPECT_LT(atual->mapToScene({0, 0}).y(), recebido->mapToScene({0, 0}).y());
  EXPECT_EQ(tela::achar(janela, QStringLiteral("conflitosDoGit"))->property("width").toReal(), 700 - 12);
  fotos(QStringLiteral("conflitos_compacta"));

  // The drop-down picks b.txt; its save resolves it; Escape then closes.
  conflitos()->selecionar(1);
  esperarArquivo();
  // A newly picked file starts with the current side, which here is main's line.
  EXPECT_EQ(resultado(), QStringLiteral("primeira de main\n"));
  ASSERT_TRUE(clicar("salvarResolucao"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return conflitos() && conflitos()->arquivos().size() == 2; }, 60000));
  esperarArquivo();
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::aberto(janela, QStringLiteral("conflitosDoGit"), 0); }, 10000));
  esperar();
  // Leaving early reports nothing to the panel, even though one file was saved before closing.
  EXPECT_EQ(painel()->saida(), saidaAntes);
  // b.txt stays resolved and staged; the others are still in conflict.
  EXPECT_EQ(git(projeto, {QStringLiteral("diff"), QStringLiteral("--name-only"), QStringLiteral("--diff-filter=U")}),
            QStringLiteral("a.txt\nc.txt"));
  EXPECT_EQ(ler(caminho("b.txt")), QByteArray("primeira de main\n"));
}

TEST_F(PainelDoGitReal, ForaDeUmRepositorioNaoHaPainel) {
  mudar(QStringLiteral("a.txt"), QByteArray("um\n"), QByteArray("dois\n"));
  // The base SetUp made a repository, and removing its .git folder leaves the same files outside
  // of one.
  QDir(projeto + QStringLiteral("/.git")).removeRecursively();
  abrir();
  revisao()->fechar();
  tela::assentar(janela);
  mostrarRevisaoDeCodigo(entradaComGit());
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("dialogoDaRevisao"), 10000));
  esperarPronto();
  ASSERT_TRUE(clicar("abaResumo"));
  // The reading ends with no repository: still no panel.
  ASSERT_NE(revisao()->git(), nullptr);
  // The spy is set before the reading is requested, so its signal is noticed. Without waiting for
  // it, a hidden panel could simply mean that the reading had not ended.
  QSignalSpy lido(revisao()->git(), &FluxoGitGuiado::mudou);
  revisao()->git()->atualizar();
  ASSERT_TRUE(lido.wait(60000));
  tela::assentar(janela);
  EXPECT_FALSE(revisao()->git()->visivel());
  EXPECT_FALSE(visivel("painelDoGit"));
}

} // namespace
