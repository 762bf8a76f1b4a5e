// The what's-new pop-up over the program's root and the full list in the
// layout, fed by the site's feed on a loopback host and a real preference
// file; both themes.
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/site/servidor_de_arquivos.h"
#include "ui/novidades/novidades_do_vexora.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tela.h"

#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QTimeZone>

namespace {

// Builds one feed entry complete in Portuguese, English and Japanese. The keys in extra are merged
// last, so a test can add "imagem" or "id" or replace a default such as the publication date.
Json itemDoFeed(const std::string &versao, const std::string &titulo, Json extra = Json::object()) {
  Json textos = Json::object();
  // Each language's texts carry their own suffix, so an assertion can tell which language was
  // shown: the title "Completo" is "Completo (en)" in English and stays bare in Portuguese.
  const std::pair<const char *, const char *> linguas[] = {{"pt", ""}, {"en", " (en)"}, {"ja", " (ja)"}};
  for (const auto &[l, sufixo] : linguas)
    textos[l] = {{"titulo", titulo + sufixo},
                 {"frase", std::string("O que mudou nesta versão") + sufixo},
                 {"itens", {std::string("Conversas mais rápidas") + sufixo, std::string("Menos erros") + sufixo}}};
  Json o = {{"versao", versao}, {"textos", textos}, {"publicado_em", "2025-03-05T12:00:00Z"}};
  o.update(extra);
  return o;
}

// Wraps the items in the envelope the program reads, an object whose "versoes" key holds the
// array, and serialises it for the loopback site.
QByteArray feed(Json itens) { return QByteArray::fromStdString(Json{{"versoes", std::move(itens)}}.dump()); }

} // namespace

// Each test runs once per theme, the parameter being the theme's name. The pop-up's logic lives in
// a process-wide singleton, so SetUp has to point it at this fixture's store, site and controller,
// and TearDown has to cut those links again.
class TelaDasNovidades : public ComPastas, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    store = std::make_unique<Store>(pastas.suporte, std::make_shared<CofreEmMemoria>());
    rodar(store->init());
    // The last version seen is 0.0.8 while the hook below says 0.1.0 is running. Items 0.0.9 and
    // 0.1.0 are therefore new, 0.0.5 is already seen and 0.2.0 is still ahead.
    rodar(store->gravar(QStringLiteral("novidades_app_versao_vista_v1"), Json("0.0.8")));
    NovidadesDoVexora::Ganchos g;
    // The hooks capture the fixture and read its members when called, not now. That is why a test
    // can change idioma after SetUp, and why the hooks must not outlive the fixture.
    g.store = [this] { return store.get(); };
    g.siteDaCasa = [this] { return site.url(QStringLiteral("/")).toString(); };
    g.idioma = [this] { return idioma; };
    g.emTeste = [] { return false; };
    g.versaoAtual = [] { return QStringLiteral("0.1.0"); };
    g.jaEmUso = [] { return true; };
    g.abrirPagina = [this] { controle.abrirPagina(QStringLiteral("novidades")); };
    g.mostrarPopup = [this] { controle.mostrarNovidades(); };
    NovidadesDoVexora &n = NovidadesDoVexora::instance();
    n.usar(std::move(g));
    // The singleton keeps its once-per-run mark from one test to the next. Without this reset the
    // check of every test after the first would finish at once and show no pop-up.
    n.esquecerQueRodou();
    n.espera = std::chrono::milliseconds(0);

    // The controller is installed before the QML loads, so the root finds it from its first
    // binding on.
    ControleDaTela::instalar(&controle);
    prepararMotorQml(qml);
    // Connected before the load, so warnings raised while Main.qml is being created are collected
    // too. They explain a missing root below and fail the test in TearDown.
    QObject::connect(&qml, &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisosQml << e.toString();
    });
    qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Raiz/Main.qml")));
    // A fatal failure here skips the test's body, but TearDown still runs.
    ASSERT_FALSE(qml.rootObjects().isEmpty()) << avisosQml.join(QLatin1Char('\n')).toStdString();
    janela = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
    janela->resize(1100, 800);
    janela->show();
    // Clicks, focus and pictures need a window that is really on screen, so nothing goes on before
    // it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    controle.definirVersao(QStringLiteral("0.1.0"));
    controle.definirAparencia(QString::fromLatin1(GetParam()), 1.0, true);
    controle.definirFase(QStringLiteral("raiz"));
    tela::assentar(janela);
  }
  void TearDown() override {
    // The pop-up is closed first, so warnings caused by closing it are still counted by the next
    // check. The hooks and the installed controller are dropped after that, while the members they
    // point to still exist.
    NovidadesDoVexora::instance().fechar();
    EXPECT_TRUE(avisosQml.isEmpty()) << avisosQml.join(QLatin1Char('\n')).toStdString();
    NovidadesDoVexora::instance().usar({});
    ControleDaTela::instalar(nullptr);
    ComPastas::TearDown();
  }

  // Gives null for an item that is not visible, which the tests use to say that something is not
  // shown.
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  // An item that is not visible and an item with no text both give an empty string.
  QString texto(const QString &nome) const {
    QQuickItem *i = item(nome);
    return i ? i->property("text").toString() : QString();
  }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  void foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, nome + QLatin1Char('-') + QString::fromLatin1(GetParam()));
  }
  // The start-up check, as the chat page runs it after its first frame.
  QCoro::Task<void> conferir() { return NovidadesDoVexora::instance().conferirNaAbertura(janela->contentItem()); }
  // Waits for the main button, since the feed has to be fetched before anything shows. False means
  // five seconds passed without it.
  bool popupAberto() {
    return QTest::qWaitFor([&] { return item(QStringLiteral("novidades-ok")) != nullptr; }, 5000);
  }
  bool popupFechado() {
    return QTest::qWaitFor([&] { return item(QStringLiteral("tituloDoPopupNovidades")) == nullptr; }, 5000);
  }
  std::optional<QString> vista() { return store->lerTexto(QStringLiteral("novidades_app_versao_vista_v1")); }

  // Members are destroyed in reverse order: the QML engine goes first, while the controller, the
  // store and the site it may still use are alive.
  site::ServidorDeArquivos site;
  std::unique_ptr<Store> store;
  QString idioma = QStringLiteral("pt");
  ControleDaTela controle{false};
  QQmlApplicationEngine qml;
  // Not owned here: the window is a root object of the engine and goes with it.
  QQuickWindow *janela = nullptr;
  QStringList avisosQml;
};

// Items of the running version and the one before, and a service-side one:
// three pages, their marks and buttons; however it closes, they count as
// seen, and the check runs once per run.
TEST_P(TelaDasNovidades, TresPaginasComMarcasEVistasAoFechar) {
  site.publicar("/novidades/novidades.json",
                feed({itemDoFeed("0.1.0", "Conversas em qualquer lugar"), itemDoFeed("0.0.9", "Terminal novo"),
                      itemDoFeed("", "Novidade do serviço", {{"tipo", "servidor"}, {"id", "s1"}}),
                      itemDoFeed("0.2.0", "Do futuro")}),
                "application/json");
  // The task starts running at once and stays unfinished while the pop-up is open. It is kept in a
  // variable so the test can see it finish after the close.
  QCoro::Task<void> verificacao = conferir();
  // Four items were published but three pages are expected: 0.2.0 is above the running 0.1.0 and
  // stays out.
  ASSERT_TRUE(popupAberto());
  EXPECT_EQ(texto(QStringLiteral("tituloDoPopupNovidades")), u"O que há de novo");
  EXPECT_EQ(texto(QStringLiteral("tituloDaNovidade")), u"Conversas em qualquer lugar");
  // The label joins the version and the publication date, written for the language in use by the
  // same function the program uses.
  EXPECT_EQ(texto(QStringLiteral("rotuloDaNovidade")), QStringLiteral("Versão 0.1.0 · ") +
                                                           _data(QDateTime(QDate(2025, 3, 5), QTime(12, 0), Qt::UTC),
                                                                 QStringLiteral("pt")));
  EXPECT_TRUE(item(QStringLiteral("marcasDasPaginas")));
  // The first page has nothing before it, so the button to go back appears only from the second
  // page on.
  EXPECT_FALSE(item(QStringLiteral("novidades-anterior")));
  EXPECT_EQ(texto(QStringLiteral("novidades-ok")), u"Próxima");
  EXPECT_TRUE(item(QStringLiteral("semImagemDaNovidade")));
  foto(QStringLiteral("novidades_tres_paginas"));

  // By keyboard: the main button has the focus; Enter moves on.
  QQuickItem *ok = item(QStringLiteral("novidades-ok"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ok->hasActiveFocus(); }, 2000));
  QTest::keyClick(janela, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return texto(QStringLiteral("tituloDaNovidade")) == u"Terminal novo"; }, 2000));
  EXPECT_TRUE(item(QStringLiteral("novidades-anterior")));
  ASSERT_TRUE(clicar(QStringLiteral("novidades-ok")));
  // The service-side item has an empty version, so its label starts with a general phrase where
  // the others have "Versão 0.1.0". Only the part before the dot is compared, which leaves the
  // date out.
  EXPECT_EQ(texto(QStringLiteral("rotuloDaNovidade")).section(QStringLiteral(" · "), 0, 0), u"Novidade no app");
  EXPECT_EQ(texto(QStringLiteral("novidades-ok")), u"Entendi");
  ASSERT_TRUE(clicar(QStringLiteral("novidades-anterior")));
  EXPECT_EQ(texto(QStringLiteral("tituloDaNovidade")), u"Terminal novo");

  // A screen reader reads the headline, the bullets and the buttons.
  QAccessibleInterface *titulo = QAccessible::queryAccessibleInterface(item(QStringLiteral("tituloDaNovidade")));
  ASSERT_TRUE(titulo);
  EXPECT_EQ(titulo->text(QAccessible::Name), u"Terminal novo");
  QAccessibleInterface *pular = QAccessible::queryAccessibleInterface(item(QStringLiteral("novidades-pular")));
  ASSERT_TRUE(pular && pular->actionInterface());
  EXPECT_EQ(pular->text(QAccessible::Name), u"Pular");
  // Pressed through the accessibility interface, the way a screen reader does it, so the button
  // has to offer a working press action and not only react to the mouse.
  pular->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_TRUE(popupFechado());
  EXPECT_TRUE(QTest::qWaitFor([&] { return verificacao.isReady(); }, 5000));
  EXPECT_EQ(vista(), u"0.1.0");
  // Service-side items have no version to compare, so they are remembered one by one under "srv:"
  // and their id, apart from the last version seen.
  EXPECT_EQ(store->lerLista(QStringLiteral("novidades_app_servidor_vistas_v1")), QStringList{QStringLiteral("srv:s1")});

  // Once per run.
  QCoro::Task<void> outra = conferir();
  // Ready with no waiting: the second check returns before it reaches anything that would suspend
  // it.
  EXPECT_TRUE(outra.isReady());
}

// One item with a picture the program lacks: the fallback panel, no marks,
// "Entendi" at once; the link to the list closes it and opens the page,
// whose card opens the item again without the link.
TEST_P(TelaDasNovidades, UmaSoComImagemQueFaltaEAPaginaCompleta) {
  site.publicar("/novidades/novidades.json",
                feed({itemDoFeed("0.1.0", "Só uma", {{"imagem", "novidades/../segredo.png"}}),
                      itemDoFeed("0.0.5", "Antiga", {{"imagem", "file:///etc/passwd"}})}),
                "application/json");
  // Item 0.0.5 is older than the seen 0.0.8, so the pop-up holds a single page. The full list
  // further down shows both.
  QCoro::Task<void> verificacao = conferir();
  ASSERT_TRUE(popupAberto());
  EXPECT_FALSE(item(QStringLiteral("marcasDasPaginas")));
  EXPECT_EQ(texto(QStringLiteral("novidades-ok")), u"Entendi");
  EXPECT_TRUE(item(QStringLiteral("semImagemDaNovidade")));
  foto(QStringLiteral("novidades_uma_sem_imagem"));

  ASSERT_TRUE(clicar(QStringLiteral("novidades-ver-todas")));
  ASSERT_TRUE(popupFechado());
  // Leaving by the link counts as closing: the pending check finishes and the version is stored as
  // seen, as with the other ways out.
  EXPECT_TRUE(QTest::qWaitFor([&] { return verificacao.isReady(); }, 5000));
  EXPECT_EQ(vista(), u"0.1.0");
  EXPECT_EQ(controle.paginaNoLayout(), u"novidades");
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("novidade-0.0.5")) != nullptr; }, 5000));
  EXPECT_TRUE(item(QStringLiteral("novidade-0.1.0")));
  EXPECT_EQ(texto(QStringLiteral("tituloDasNovidades")), u"Novidades");
  foto(QStringLiteral("novidades_pagina"));

  ASSERT_TRUE(clicar(QStringLiteral("novidade-0.1.0")));
  ASSERT_TRUE(popupAberto());
  EXPECT_EQ(texto(QStringLiteral("tituloDaNovidade")), u"Só uma");
  // The link would lead to the page that is already open behind the pop-up.
  EXPECT_FALSE(item(QStringLiteral("novidades-ver-todas")));
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(popupFechado());
}

// Labels and texts in English for English and for Spanish; an item complete
// in two languages is neither shown nor listed; an empty list says so.
TEST_P(TelaDasNovidades, InglesParaEspanholEItensIncompletosDeFora) {
  // Both items claim version 0.1.0 and differ in that this one lacks Japanese, so the one shown
  // proves that completeness decides and not the order in the feed.
  Json incompleto = itemDoFeed("0.1.0", "Incompleto");
  incompleto["textos"].erase("ja");
  site.publicar("/novidades/novidades.json", feed({incompleto, itemDoFeed("0.1.0", "Completo")}), "application/json");
  // The language hook reads this member when asked, so the change takes effect in the check
  // started next.
  idioma = QStringLiteral("es");
  QCoro::Task<void> verificacao = conferir();
  ASSERT_TRUE(popupAberto());
  EXPECT_EQ(texto(QStringLiteral("tituloDoPopupNovidades")), u"What's new");
  EXPECT_EQ(texto(QStringLiteral("tituloDaNovidade")), u"Completo (en)");
  EXPECT_EQ(texto(QStringLiteral("novidades-ok")), u"Got it");
  EXPECT_EQ(texto(QStringLiteral("novidades-ver-todas")), u"See all updates");
  ASSERT_TRUE(clicar(QStringLiteral("novidades-x")));
  ASSERT_TRUE(popupFechado());

  site.publicar("/novidades/novidades.json", feed({incompleto}), "application/json");
  // Without removing the stored copy the page could still list the item "Completo" taken from the
  // feed published before.
  rodar(store->remover(QStringLiteral("novidades_app_cache_v1")));
  controle.abrirPagina(QStringLiteral("novidades"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("novidadesVazias")) != nullptr; }, 5000));
  // The site's copy of 0.1.0 replaces the program's own and is incomplete.
  EXPECT_EQ(texto(QStringLiteral("novidadesVazias")), u"No updates here yet.");
  EXPECT_FALSE(item(QStringLiteral("novidade-0.1.0")));
  foto(QStringLiteral("novidades_pagina_vazia"));
}

// The theme's name also ends up in the name of each picture, so the two runs do not overwrite each
// other's.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDasNovidades, ::testing::Values("claro", "escuro"));

// The program's own list holds the running version's item, complete in the
// three languages, as the program reads it from its resources.
TEST(ListaDoPrograma, TemAVersaoQueRodaCompleta) {
  // The empty address leaves the source without a site: only the list inside the program's
  // resources is read.
  const FonteNovidades fonte(QString::fromLatin1(NovidadesDoVexora::kAsset), QUrl());
  const QList<Novidade> locais = fonte._doAsset();
  // Versions are compared by the program's own rule and not as texts, so the match follows the
  // same ordering that picks items for the pop-up.
  const auto atual = std::find_if(locais.begin(), locais.end(), [](const Novidade &n) {
    return compararVersoes(n.versao, QStringLiteral(VEXORA_VERSAO)) == 0;
  });
  // Stops the test before the iterator is dereferenced when no item matches.
  ASSERT_NE(atual, locais.end());
  EXPECT_TRUE(atual->completa());
  EXPECT_TRUE(atual->valeEm(QStringLiteral("windows")));
}
