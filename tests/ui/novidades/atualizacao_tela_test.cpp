// The update banner on the chat page and the update screen in the layout,
// in the program's own window, over an updater that reads a signed manifest
// and the release history from a loopback host; both themes.
#include "novidades/apoio.h"
#include "ui/novidades/estado_da_atualizacao.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tela.h"
#include "ui/zade/motor_falso.h"

#include <QAccessible>
#include <QQmlApplicationEngine>

namespace {

// Three history pages of two releases each; the running build (10) on the
// first.
Json paginaDoHistorico(int n) {
  // Builds page n, counted from 1, in the shape the updater reads from the host.
  Json versoes = Json::array();
  for (int i = 0; i < 2; ++i) {
    // Codes fall by one across the pages: page 1 has 12 and 11, page 2 has 10 and 9, page 3 has 8
    // and 7. For n = 2 and i = 0 that is 12 - 2 - 0 = 10.
    const int codigo = 12 - (n - 1) * 2 - i;
    Json v = {{"quando", 1741338300 - codigo * 86400}, {"version_name", "1." + std::to_string(codigo)},
              {"version_code", codigo}, {"notas", "Correções da versão " + std::to_string(codigo)}};
    // The first release of each page has sections and the second has none, so the list is drawn
    // with both kinds.
    if (i == 0) v["detalhes"] = Json::array({Json{{"titulo", "Conversa"}, {"itens", {"Mais rápida", "Menos erros"}}}});
    versoes.push_back(v);
  }
  // The totals must agree with the loop above and with the three pages published in SetUp: 3 pages
  // × 2 releases = 6.
  return {{"pagina", n}, {"total_paginas", 3}, {"por_pagina", 2}, {"total", 6}, {"plataforma", "windows"},
          {"versoes", versoes}};
}

} // namespace

// Joins the updater fixture, with its host and keys, to a real window. The screens reach the
// updater and the controller through process-wide pointers and a hook, which SetUp fills and
// TearDown must empty before these members are destroyed.
class TelaDaAtualizacao : public ComAtualizador, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    // The base goes first because the host used just below belongs to it.
    ComAtualizador::SetUp();
    tela::prepararGraficos();
    // All three pages are on the host before the window exists, so the pager finds whichever one
    // it asks for.
    for (int n = 1; n <= 3; ++n)
      host.publicar("/dl/abc/win/historico/pagina-" + QByteArray::number(n) + ".json",
                    QByteArray::fromStdString(paginaDoHistorico(n).dump()));
    atualizador = novo();
    // The screens get a plain pointer and the fixture keeps the ownership. It is set before
    // Main.qml loads, so the first bindings already find an updater.
    usarAtualizadorNasTelas(atualizador.get());
    // The banner opens the screen through this hook. It captures the fixture, so TearDown clears
    // it.
    abrirTelaDaAtualizacaoPelasTelas() = [this] { controle.abrirPagina(QStringLiteral("atualizacao")); };
    motor.instalar();
    ControleDaTela::instalar(&controle);
    prepararMotorQml(qml);
    // Listens before the load, so warnings from building the window are caught as well as later
    // ones.
    QObject::connect(&qml, &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisosQml << e.toString();
    });
    qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Raiz/Main.qml")));
    ASSERT_FALSE(qml.rootObjects().isEmpty()) << avisosQml.join(QLatin1Char('\n')).toStdString();
    janela = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
    janela->resize(1100, 900);
    janela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    controle.definirVersao(QStringLiteral("1.0.0"));
    controle.definirAparencia(QString::fromLatin1(GetParam()), 1.0, true);
    controle.definirFase(QStringLiteral("raiz"));
    tela::assentar(janela);
  }
  void TearDown() override {
    EXPECT_TRUE(avisosQml.isEmpty()) << avisosQml.join(QLatin1Char('\n')).toStdString();
    // The shared pointers are cleared while the objects behind them still exist, and the base,
    // which owns the host, is taken down last.
    ControleDaTela::instalar(nullptr);
    usarAtualizadorNasTelas(nullptr);
    abrirTelaDaAtualizacaoPelasTelas() = {};
    ComAtualizador::TearDown();
  }

  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  // A missing item and one with no text both give an empty string; where the difference matters,
  // the tests look for the item itself.
  QString texto(const QString &nome) const {
    QQuickItem *i = item(nome);
    return i ? i->property("text").toString() : QString();
  }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  // Lets the window settle before the capture and adds the theme to the name, so the two runs do
  // not overwrite each other's images.
  QString foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, nome + QLatin1Char('-') + QString::fromLatin1(GetParam()));
    return nome;
  }
  // Goes straight to the controller, for tests that do not care how the screen is reached, and
  // reports whether the page showed up in time.
  bool abrirTela() {
    controle.abrirPagina(QStringLiteral("atualizacao"));
    return QTest::qWaitFor([&] { return item(QStringLiteral("AtualizacaoPage")) != nullptr; }, 5000);
  }

  std::unique_ptr<Updater> atualizador;
  MotorFalso motor;
  ControleDaTela controle{false};
  QQmlApplicationEngine qml;
  QQuickWindow *janela = nullptr;
  QStringList avisosQml;
};

// A signed manifest of a newer build: the banner follows the download to
// "pronta para instalar"; the screen shows the notes, the details sheet and
// the history with its pager and the running build tagged.
TEST_P(TelaDaAtualizacao, VersaoNovaBaixadaETelaComHistorico) {
  // Code 11 is above the running build, 10, so the updater treats it as new; the added section is
  // what the details sheet shows at the end.
  publicarPacote(200000, 11, {{"detalhes", Json::array({Json{{"titulo", "Novidades"}, {"itens", {"Banner novo"}}}})}});
  // Runs the check and the download to their end, so the phase can be read right after it without
  // waiting.
  rodar(atualizador->verificarEBaixar());
  ASSERT_EQ(atualizador->fase, UpdateFase::pronto);
  tela::assentar(janela);
  EXPECT_EQ(texto(QStringLiteral("banner-titulo")), QStringLiteral("Versão 1.1.0 pronta para instalar"));
  EXPECT_EQ(texto(QStringLiteral("banner-instalar")), QStringLiteral("Reiniciar para atualizar"));
  EXPECT_NE(item(QStringLiteral("banner-fechar")), nullptr);
  foto(QStringLiteral("banner-pronto"));

  // The text column opens the screen; only one screen at a time.
  ASSERT_TRUE(clicar(QStringLiteral("banner-abrir")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("AtualizacaoPage")) != nullptr; }, 5000));
  EXPECT_EQ(HistoricoDaTela::abertas(), 1);
  // The history is fetched from the host after the screen opens, so its pager appears later than
  // the page itself.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("historico-pagina")) != nullptr; }, 5000));
  EXPECT_EQ(texto(QStringLiteral("titulo-versao")), QStringLiteral("Versão nova disponível: 1.1.0"));
  EXPECT_EQ(texto(QStringLiteral("notas-versao")), QStringLiteral("Novidades"));
  EXPECT_EQ(texto(QStringLiteral("historico-pagina")), QStringLiteral("Página 1 de 3"));
  QAccessibleInterface *pager = QAccessible::queryAccessibleInterface(item(QStringLiteral("historico-pagina")));
  ASSERT_TRUE(pager);
  EXPECT_EQ(pager->text(QAccessible::Name), QStringLiteral("Página 1 de 3"));
  // At the first page there is nothing before it; the same holds for the next button once page 3
  // is reached.
  EXPECT_FALSE(item(QStringLiteral("historico-anterior"))->isEnabled());
  EXPECT_TRUE(item(QStringLiteral("historico-proxima"))->isEnabled());
  EXPECT_EQ(item(QStringLiteral("etiqueta-instalada")), nullptr); // build 10 is on page 2
  foto(QStringLiteral("tela-historico"));

  ASSERT_TRUE(clicar(QStringLiteral("historico-proxima")));
  // The label is the sign that the new page has arrived; reading the list right after the click
  // could still find page 1.
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto(QStringLiteral("historico-pagina")) == QStringLiteral("Página 2 de 3"); },
                              5000));
  EXPECT_NE(item(QStringLiteral("etiqueta-instalada")), nullptr);
  // The item's name joins the release code and the platform given by the history page: 10 and
  // "windows".
  QQuickItem *sanfona = item(QStringLiteral("sanfona-lancamento-10-windows"));
  ASSERT_TRUE(sanfona);
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(sanfona);
  ASSERT_TRUE(a);
  // Only the beginning is compared: the version, then the tag that marks the running build, with
  // the rest of the name left free.
  EXPECT_TRUE(a->text(QAccessible::Name).startsWith(QStringLiteral("Vexora 1.10, Instalada, ")))
      << a->text(QAccessible::Name).toStdString();
  ASSERT_TRUE(clicar(QStringLiteral("historico-proxima")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto(QStringLiteral("historico-pagina")) == QStringLiteral("Página 3 de 3"); },
                              5000));
  EXPECT_FALSE(item(QStringLiteral("historico-proxima"))->isEnabled());

  // "Ver mais" of the new version: the details sheet with its sections.
  ASSERT_TRUE(clicar(QStringLiteral("ver-mais")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("detalhes-atualizacao")));
  EXPECT_EQ(texto(QStringLiteral("detalhes-versao")), QStringLiteral("Vexora 1.1.0"));
  foto(QStringLiteral("tela-detalhes"));
  // Closing takes some time, so the test waits for the sheet's text to leave the screen.
  QTest::keyClick(janela, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("detalhes-versao")) == nullptr; }, 3000));
}

// A manifest changed after signing: the signature sentence on the banner
// and on the screen, and the host never asked for the package.
TEST_P(TelaDaAtualizacao, AssinaturaInvalidaNoBannerENaTela) {
  publicarPacote(1000);
  const Json m = {{"version_code", 11}, {"version_name", "1.1.0"}};
  // This manifest is properly signed, so the first round leaves a valid signature on the host.
  publicar(m, _chave);
  rodar(atualizador->verificarEBaixar());
  // Replaces the manifest's bytes and leaves the signature as it was. The pair no longer matches,
  // although code 99 would otherwise count as newer.
  host.publicar(kManifesto, "{\"version_code\": 99}");
  rodar(atualizador->verificarEBaixar(true));
  tela::assentar(janela);
  const QString frase = QStringLiteral("A atualização publicada não tem uma assinatura válida; nada foi baixado.");
  EXPECT_EQ(texto(QStringLiteral("banner-erro")), frase);
  EXPECT_EQ(texto(QStringLiteral("banner-titulo")), QStringLiteral("Não consegui baixar a atualização"));
  EXPECT_NE(item(QStringLiteral("banner-tentar")), nullptr);
  foto(QStringLiteral("banner-assinatura"));
  ASSERT_TRUE(abrirTela());
  // The screen must show the very sentence the banner shows, since both read the same updater's
  // error.
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto(QStringLiteral("texto-erro")) == frase; }, 5000));
  foto(QStringLiteral("tela-assinatura"));
  // The signature is checked before anything is fetched, so the count stays at zero after both
  // rounds.
  EXPECT_EQ(host.pedidosDe(kPacote), 0);
}

// Every state of the banner, as the updater shows it.
TEST_P(TelaDaAtualizacao, EstadosDoBanner) {
  publicarPacote(1000);
  // With automatic updates off, the check stops at the version found. That gives a quiet starting
  // point from which the states are set by hand.
  autoUpdate = false;
  rodar(atualizador->verificarEBaixar());
  Updater &u = *atualizador;
  tela::assentar(janela);
  EXPECT_EQ(texto(QStringLiteral("banner-titulo")), QStringLiteral("Versão nova disponível: 1.1.0"));
  EXPECT_NE(item(QStringLiteral("banner-baixar")), nullptr);
  foto(QStringLiteral("banner-baixar"));

  struct Estado {
    const char *nome;
    std::function<void()> montar;
    QString titulo;
  };
  // Each entry changes just some fields on top of what the one before left, so the order matters:
  // "instalando" clears the wait set by "aguardando", "troca-falhou" keeps the error phase, and
  // "obrigatoria" keeps it too. Moving or inserting an entry means setting every field it relies
  // on.
  const QList<Estado> estados = {
      {"baixando",
       [&] {
         u.fase = UpdateFase::baixando;
         // The percentage in the title comes from this field, rounded: 0.426 gives 43%. The bytes
         // below would give about 16%, so the title is not worked out from them.
         u.progresso = 0.426;
         u.baixados = 13107200;
         u.total = 83886080;
         u.bytesPorSegundo = 2202009.6;
       },
       QStringLiteral("Baixando a versão 1.1.0... 43%")},
      {"verificando", [&] { u.fase = UpdateFase::verificando; u.progresso = 0.5; },
       QStringLiteral("Verificando o arquivo baixado 50%")},
      {"aguardando", [&] { u.fase = UpdateFase::pronto; u.aguardandoOcioso = true; },
       QStringLiteral("Atualização aguardando a tarefa terminar")},
      {"instalando", [&] { u.aguardandoOcioso = false; u.fase = UpdateFase::instalando; },
       QStringLiteral("Aplicando a atualização e reiniciando...")},
      {"erro", [&] { u.fase = UpdateFase::erro; u.erro = QStringLiteral("download HTTP 500"); },
       QStringLiteral("Não consegui baixar a atualização")},
      {"troca-falhou", [&] { u.trocaFalhou = true; }, QStringLiteral("A atualização não se aplicou")},
      {"obrigatoria", [&] { u.trocaFalhou = false; u.info->obrigatoria = true; },
       QStringLiteral("Não consegui baixar a atualização")},
  };
  for (const Estado &e : estados) {
    e.montar();
    // Writing the fields tells nobody; without this signal the banner would still show the
    // previous state.
    Q_EMIT u.mudou();
    tela::assentar(janela);
    EXPECT_EQ(texto(QStringLiteral("banner-titulo")), e.titulo) << e.nome;
    // A screen reader reads the title on the column's button.
    QAccessibleInterface *coluna = QAccessible::queryAccessibleInterface(item(QStringLiteral("banner-abrir")));
    // The name comes from the button that wraps the column, so it is checked apart from the
    // visible title and must be the same.
    ASSERT_TRUE(coluna);
    EXPECT_EQ(coluna->text(QAccessible::Name), e.titulo) << e.nome;
    foto(QStringLiteral("banner-") + QString::fromLatin1(e.nome));
  }
  // A mandatory update's banner has no close button; installing has none.
  EXPECT_EQ(item(QStringLiteral("banner-fechar")), nullptr);
  // Before the first byte there is no transfer line.
  u.fase = UpdateFase::baixando;
  // The speed and the total are still those of the first state, so it is the zero here that
  // empties the transfer line.
  u.baixados = 0;
  Q_EMIT u.mudou();
  tela::assentar(janela);
  EXPECT_EQ(texto(QStringLiteral("banner-transferencia")), QString());
  u.info->obrigatoria = false;
  u.progresso = 0.426;
  u.baixados = 13107200;
  Q_EMIT u.mudou();
  tela::assentar(janela);
  // In units of 1,048,576 bytes, 13107200 is 12.5 MB, 83886080 is 80 MB and the speed is 2.1 MB/s.
  // The 70778880 bytes left take about 32.1 seconds, which is rounded up to 33.
  EXPECT_EQ(texto(QStringLiteral("banner-transferencia")), QStringLiteral("12.5 MB / 80.0 MB · 2.1 MB/s · ~33s"));
  QAccessibleInterface *barra = QAccessible::queryAccessibleInterface(item(QStringLiteral("banner-progresso")));
  ASSERT_TRUE(barra);
  // The bar gives its value as the accessible description, from the same progress as the title.
  EXPECT_EQ(barra->text(QAccessible::Description), QStringLiteral("43%"));
  // Dismissing sends its own notice; the test emits nothing here, and the whole banner has to go.
  u.dispensar();
  tela::assentar(janela);
  EXPECT_EQ(item(QStringLiteral("UpdateBanner")), nullptr);
}

// "Baixar" with automatic updates off downloads only when pressed.
TEST_P(TelaDaAtualizacao, BaixarSoQuandoPedido) {
  publicarPacote(1000);
  autoUpdate = false;
  rodar(atualizador->verificarEBaixar());
  tela::assentar(janela);
  // The check has finished and the banner offers the version, yet the package was not asked for.
  EXPECT_EQ(host.pedidosDe(kPacote), 0);
  ASSERT_TRUE(clicar(QStringLiteral("banner-baixar")));
  // The click starts the download without waiting for it, so the phase is polled. Afterwards the
  // host must have served the package one time, not once for the check and again for the button.
  ASSERT_TRUE(QTest::qWaitFor([&] { return atualizador->fase == UpdateFase::pronto; }, 5000));
  EXPECT_EQ(host.pedidosDe(kPacote), 1);
}

// Runs each test of the fixture in both themes; the strings are the names the controller takes.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDaAtualizacao, ::testing::Values("claro", "escuro"));
