// The preview page over the program's own window: a local page shown in
// the embedded view (or its failure state), closed by its back button or
// Escape with the focus back where it was, its address handed to the
// browser, and launches a switched-off capability refuses with a bar.
#include "core/codigo/previa.h"
#include "core/ferramentas/permissoes.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "support/rodar.h"
#include "ui/area/estado_da_previa.h"
#include "ui/area/previa_na_tela.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tela.h"
#include "ui/zade/lista_do_motor.h"
#include "ui/zade/motor_falso.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Outcome of one launch, shared by the coroutine that waits for it and the test that polls it. Two
// flags are needed because a refused launch also ends: feito with abriu false is a refusal, while
// feito false means it is still running.
struct Lancamento {
  bool feito = false;
  bool abriu = false;
};

// Both parameters are taken by value, so the coroutine frame owns the task and a share of the
// record. That keeps them alive after lancar has returned and dropped the outer task.
QCoro::Task<void> acompanhar(QCoro::Task<bool> t, std::shared_ptr<Lancamento> l) {
  // The result is stored before feito is raised, so a test that has waited for feito can read
  // abriu at once.
  l->abriu = co_await std::move(t);
  l->feito = true;
}

// Runs the real Main.qml against singletons that outlive each test. SetUp points them at this
// fixture and TearDown must undo that, since the hooks capture this.
class TelaDaPrevia : public ::testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    tela::prepararGraficos();
    // Preferences live in the temporary folder with an in-memory vault, so a run starts with no
    // permissions left by another.
    store = std::make_unique<Store>(pasta.filePath(QStringLiteral("suporte")), std::make_shared<CofreEmMemoria>());
    rodar(store->init());
    permissoes = std::make_unique<Permissoes>(*store);
    permissoes->carregar();
    GanchosDaPrevia &g = PreviasNaTela::instance().ganchos;
    g.permissoes = [this]() -> Permissoes & { return *permissoes; };
    // As the program wires it: the window's transient bar.
    g.mostrarBarra = [](QString texto) { Q_EMIT ControleDaTela::atual().mostrarBarra(texto); };
    // The system's opener is kept for TearDown to put back. The replacement notes the address and
    // answers true, so no browser starts and the launch counts as opened.
    abridor = Previa::abridorDoSistema();
    Previa::abridorDoSistema() = [this](const QUrl &u) {
      abertos << u;
      return true;
    };
    arquivo = pasta.filePath(QStringLiteral("pagina.html"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<!doctype html><html><body style='margin:0;background:#2563eb;color:white;font:32px sans-serif'>"
            "<p style='padding:40px'>Olá da prévia</p></body></html>");
    // Closed here so the whole page is on disk before any view reads it.
    f.close();

    motor.instalar();
    ControleDaTela::instalar(&controle);
    prepararMotorQml(qml);
    // Connected before the load, so warnings raised while Main.qml is being built are collected
    // too. TearDown fails the test if the list holds anything.
    QObject::connect(&qml, &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Raiz/Main.qml")));
    // The load itself returns nothing. A failure shows as an engine without root objects, and the
    // collected warnings say why.
    ASSERT_FALSE(qml.rootObjects().isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    janela = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
    janela->resize(1100, 760);
    janela->show();
    janela->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    controle.definirVersao(QStringLiteral("0.1.0"));
    controle.definirAparencia(QString::fromLatin1(GetParam()), 1.0, true);
    controle.definirFase(QStringLiteral("raiz"));
    tela::assentar(janela);
  }
  // The page is closed first, while the window and the hooks still exist, which also ends a launch
  // that a test left open or skipped.
  void TearDown() override {
    PreviasNaTela::instance().fechar();
    tela::assentar(janela);
    // EXPECT and not ASSERT: a fatal failure would return from here and leave the singletons with
    // lambdas over a destroyed fixture.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    PreviasNaTela::instance().ganchos = GanchosDaPrevia();
    Previa::abridorDoSistema() = abridor;
    ControleDaTela::instalar(nullptr);
  }

  // The tests read a null result as "not on screen".
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  // Hands back the record without waiting. A launch in the embedded view lasts as long as its page
  // is open, so running it to its end here would block the test before it could close the page.
  std::shared_ptr<Lancamento> lancar(QCoro::Task<bool> t) {
    auto l = std::make_shared<Lancamento>();
    acompanhar(std::move(t), l);
    return l;
  }
  // Several items share this object name, so the first one with text wins. An empty result means
  // no bar in the window says anything.
  QString barra() const {
    // The window's bar: the other pages' own bars stay empty here.
    for (QQuickItem *b : janela->findChildren<QQuickItem *>(QStringLiteral("textoDaBarra")))
      if (const QString t = b->property("text").toString(); !t.isEmpty()) return t;
    return {};
  }
  // Shown, or failed: whichever the web engine of this machine gives.
  bool assentada() const {
    // There is no state object until the page is up, and that counts as not settled yet.
    auto *vm = tela::achar<EstadoDaPrevia>(janela, QStringLiteral("previa-estado"));
    return vm && (vm->pronto() || !vm->erro().isEmpty());
  }

  // Declared first and so destroyed last: the folder is removed only after the store and the
  // engine that use it are gone.
  QTemporaryDir pasta;
  QString arquivo;
  std::unique_ptr<Store> store;
  std::unique_ptr<Permissoes> permissoes;
  std::function<bool(const QUrl &)> abridor;
  QList<QUrl> abertos;
  // Must stay above lista, whose initialiser takes it.
  MotorFalso motor;
  // The list beside the chat, as the program shows it.
  ListaDoMotor lista{motor};
  // Declared before qml, so the engine and its window are destroyed while the controller still
  // exists.
  ControleDaTela controle{false};
  QQmlApplicationEngine qml;
  QQuickWindow *janela = nullptr;
  QStringList avisos;
};

TEST_P(TelaDaPrevia, PaginaLocalNoVexoraFechaComVoltarOuEscape) {
  // Remembered to check at the end that closing the page gives the focus back to this very item.
  QQuickItem *antes = janela->activeFocusItem();
  auto l = lancar(testarNoVexora(LugarDaPrevia(), arquivo, QStringLiteral("pagina.html")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("PreviaPage")) != nullptr; }, 5000));
  EXPECT_EQ(item(QStringLiteral("previa-titulo"))->property("text").toString(), QStringLiteral("pagina.html"));
  EXPECT_EQ(PreviasNaTela::instance().uri(), QUrl::fromLocalFile(QFileInfo(arquivo).absoluteFilePath()));
  EXPECT_TRUE(item(QStringLiteral("previa-voltar"))->hasActiveFocus());
  // Loaded and failed are both accepted, as the rest of the test needs only a page that has
  // stopped changing. The long limit leaves time for a web view to start.
  ASSERT_TRUE(QTest::qWaitFor([&] { return assentada(); }, 30000));
  tela::assentar(janela);
  tela::foto(janela, QStringLiteral("previa-local-") + QString::fromLatin1(GetParam()));
  // The launch is in the history, as the person's own.
  ASSERT_FALSE(permissoes->historico().isEmpty());
  EXPECT_EQ(permissoes->historico().last().decisao, QStringLiteral("aberto por você"));
  // The launch is still pending while its page is on screen; closing the page is what ends it.
  EXPECT_FALSE(l->feito);

  // Tab reaches the browser button; Space hands the address over.
  QTest::keyClick(janela, Qt::Key_Tab);
  tela::assentar(janela);
  ASSERT_TRUE(janela->activeFocusItem());
  EXPECT_EQ(janela->activeFocusItem()->objectName(), QStringLiteral("previa-abrir-navegador"));
  QTest::keyClick(janela, Qt::Key_Space);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !abertos.isEmpty(); }, 3000));
  EXPECT_EQ(abertos.first(), PreviasNaTela::instance().uri());

  // Escape closes it and the launch ends; the focus is back.
  item(QStringLiteral("previa-voltar"))->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return l->feito; }, 3000));
  // True although the page is closed by now: the result tells that it was opened, not that it
  // still is.
  EXPECT_TRUE(l->abriu);
  tela::assentar(janela);
  EXPECT_FALSE(item(QStringLiteral("PreviaPage")));
  EXPECT_EQ(janela->activeFocusItem(), antes);

  // The back button does the same.
  auto outra = lancar(testarNoVexora(LugarDaPrevia(), arquivo, QString()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("previa-voltar")) != nullptr; }, 5000));
  // With an empty title the page falls back to the word "Prévia" and not to the file's name.
  EXPECT_EQ(item(QStringLiteral("previa-titulo"))->property("text").toString(), QStringLiteral("Prévia"));
  ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("previa-voltar"))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return outra->feito; }, 3000));
}

// Forces the failure through the page's state object, because whether the web view works depends
// on the machine.
TEST_P(TelaDaPrevia, FalhaDaVistaEmbutidaOfereceONavegador) {
  auto l = lancar(testarNoVexora(LugarDaPrevia(), arquivo, QStringLiteral("pagina.html")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("PreviaPage")) != nullptr; }, 5000));
  auto *vm = tela::achar<EstadoDaPrevia>(janela, QStringLiteral("previa-estado"));
  ASSERT_TRUE(vm);
  // A view that cannot start (here no runtime to install): the failure state.
  vm->falhou(QStringLiteral("teste"));
  // A real load may finish before the forced failure, so the wait ends on either outcome and the
  // skip below takes the case where the page loaded.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->erro().isEmpty() || vm->pronto(); }, 5000));
  if (vm->pronto()) GTEST_SKIP() << "a vista carregou antes da falha";
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("previa-falha")) != nullptr; }, 3000));
  EXPECT_FALSE(item(QStringLiteral("previa-carregando")));
  // The message must reach a screen reader as an accessible name, and that name has to mention the
  // browser, the way out offered here.
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(QStringLiteral("previa-texto-da-falha")));
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->text(QAccessible::Name).contains(u"navegador"));
  tela::assentar(janela);
  tela::foto(janela, QStringLiteral("previa-falha-") + QString::fromLatin1(GetParam()));
  // The failure state has a browser button of its own, apart from the one in the page's header.
  ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("previa-falha-abrir-navegador"))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !abertos.isEmpty(); }, 3000));
  EXPECT_EQ(abertos.first(), QUrl::fromLocalFile(QFileInfo(arquivo).absoluteFilePath()));
  PreviasNaTela::instance().fechar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return l->feito; }, 3000));
}

TEST_P(TelaDaPrevia, CapacidadeDesligadaRecusaComUmaBarra) {
  // Run to its end first, so the denial is in force when the launch asks.
  rodar(permissoes->definir(Capacidade::navegador, Permissao::negar));
  auto l = lancar(testarNoVexora(LugarDaPrevia(), arquivo, QString()));
  // A refused launch ends by itself with no page to close, so feito arrives with abriu false.
  ASSERT_TRUE(QTest::qWaitFor([&] { return l->feito; }, 3000));
  EXPECT_FALSE(l->abriu);
  EXPECT_FALSE(PreviasNaTela::instance().aberta());
  ASSERT_TRUE(QTest::qWaitFor([&] { return barra() == u"Navegador integrado: bloqueado em Ajustes → Permissões."; }, 3000))
      << barra().toStdString();
  tela::assentar(janela);
  tela::foto(janela, QStringLiteral("previa-bloqueada-") + QString::fromLatin1(GetParam()));

  // The two routes have separate switches: navegador guards the embedded view and aplicativos the
  // handover to an outside program. Each refusal names its own.
  rodar(permissoes->definir(Capacidade::aplicativos, Permissao::negar));
  auto fora = lancar(testarNoNavegador(LugarDaPrevia(), arquivo));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fora->feito; }, 3000));
  EXPECT_FALSE(fora->abriu);
  EXPECT_TRUE(abertos.isEmpty());
  EXPECT_EQ(barra(), QStringLiteral("Navegador e programas externos: bloqueado em Ajustes → Permissões."));

  // An item no longer on screen shows no bar.
  rodar(permissoes->definir(Capacidade::aplicativos, Permissao::perguntar));
  // Has no parent and no window, so nothing else deletes it. It stands for the row or button a
  // launch came from, hidden in the meantime.
  auto *sumido = new QQuickItem;
  sumido->setVisible(false);
  rodar(permissoes->definir(Capacidade::navegador, Permissao::negar));
  // Empties the bar left by the refusals above. Without this the last check would find their text
  // and could not tell that the new refusal stayed silent.
  Q_EMIT controle.mostrarBarra(QString());
  auto quieto = lancar(testarNoVexora(LugarDaPrevia(sumido), arquivo, QString()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return quieto->feito; }, 3000));
  EXPECT_TRUE(barra().isEmpty()) << barra().toStdString();
  // Deleted only after the launch has ended, since the launch was given this pointer.
  delete sumido;
}

TEST_P(TelaDaPrevia, DestinoPadraoDoNavegadorNaoAbreAPagina) {
  // The person's default is their browser: a code block's preview file goes there.
  auto l = lancar(testarNoNavegador(LugarDaPrevia(), arquivo));
  // A launch to the outside browser has no page to wait for, so it ends as soon as the address is
  // handed over.
  ASSERT_TRUE(QTest::qWaitFor([&] { return l->feito; }, 3000));
  EXPECT_TRUE(l->abriu);
  ASSERT_EQ(abertos.size(), 1);
  EXPECT_EQ(abertos[0], QUrl::fromLocalFile(QFileInfo(arquivo).absoluteFilePath()));
  EXPECT_FALSE(PreviasNaTela::instance().aberta());
  // The prefix is 18 characters long, counting its final space. What follows it in the history is
  // not checked.
  EXPECT_EQ(permissoes->historico().last().pedido.left(18), QStringLiteral("Navegador padrão: "));
}

// The four tests run once per theme, eight runs in all. The theme is part of each screenshot's
// name, so the runs do not overwrite each other's.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDaPrevia, ::testing::Values("claro", "escuro"));

}  // namespace
