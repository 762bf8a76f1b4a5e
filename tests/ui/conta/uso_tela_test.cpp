// The usage, notices and invoice screens inside the program's root view,
// signed in on the account service's stand-in, light and dark, wide and
// narrow; and the device chips drawn on their own.
#include "core/conversa/app_state.h"
#include "data/preferencias/cofre_seguro.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/conta/telas_do_uso.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/raiz_na_tela.h"
#include "ui/tela.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

namespace {

// Text that doesn't parse gives an empty object and raises no error, so a slip in one of the
// literals below shows up as a missing value in a screen, not as a parse failure.
QJsonObject objeto(const QByteArray &texto) { return QJsonDocument::fromJson(texto).object(); }

// A year of days in both series, resets, a non-exempt API, models and costs.
QJsonObject umAno() {
  // Two parallel series with one entry per day; the caller gets them as members of the same
  // document as the totals.
  QJsonArray serie, tokens;
  const QDate hoje = QDate::currentDate();
  // Counts down from 364 to 0, so the 365 entries run from oldest to newest and the last one is
  // today.
  for (int i = 364; i >= 0; --i) {
    const QString dia = hoje.addDays(-i).toString(QStringLiteral("yyyy-MM-dd"));
    serie.append(QJsonObject{{QStringLiteral("dia"), dia}, {QStringLiteral("respostas"), (i * 7) % 40}});
    // Spreads the values without randomness: yesterday (i = 1) has 37000 tokens and 7 answers.
    // Today (i = 0) comes out as 0 in both series, and the chart's spoken text in the usage test
    // relies on that.
    tokens.append(QJsonObject{{QStringLiteral("dia"), dia}, {QStringLiteral("total"), ((i * 37) % 90) * 1000}});
  }
  // The numbers are picked for the cases the tests read. Today has used 150 of 100, which is over
  // the ceiling; 11100 seconds to the restart is 3 h 5 min; and of the two resets only r1 is still
  // available, r2 being used.
  QJsonObject d = objeto(R"({"aviso":"Manutenção programada no domingo às 3h.","ilimitado":false,
    "hoje":{"tokens":150,"limite_tokens":100,"tokens_entrada":90000,"tokens_saida":60000},
    "semana":{"tokens":420000},"mes_tokens":{"tokens":800000,"limite_tokens":1000000},
    "plano":{"nome":"Pro"},"creditos":{"saldo_centavos":12345},
    "externo":{"isento":false,"chamadas":3,"limite":20},"reinicia":{"dia_em":11100,"mes_em":259200},
    "redefinicoes_uso":{"data":[{"id":"r1","estado":"disponivel","expira_em":1900000000},{"id":"r2","estado":"usada"}]},
    "modelos_tokens":[{"modelo":"vexora-1","total":600000,"entrada":400000,"saida":200000,"chamadas":12,"custo_centavos":4200,"cobrado_centavos":0},
                      {"modelo":"gpt-4o-mini","total":200000,"entrada":150000,"saida":50000,"custo_centavos":900,"cobrado_centavos":300}],
    "modelos":[{"modelo":"vexora-1","respostas":80},{"modelo":"claude-3","respostas":20}],
    "cobranca":{"modo":"credito"},"mes":130,"total":5120})");
  // The series go in after the parse because their dates hang on the current day, which a fixed
  // literal can't hold.
  d[QStringLiteral("serie")] = serie;
  d[QStringLiteral("serie_tokens")] = tokens;
  return d;
}

// Each test runs against a real store, database and application state, with a local account
// service behind them and the whole root view on top. The string parameter is the colour mode: it
// is handed to the root view and also ends the name of each picture, so the two runs don't
// overwrite each other's images.
class TelasDaContaNaRaiz : public ComPastas, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    // The base class goes first because the store and the database are opened in its folder,
    // pastas.suporte.
    ComPastas::SetUp();
    tela::prepararGraficos();
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    // The screens reach the state through this process-wide hook. It captures this fixture, so
    // TearDown has to clear it before the fixture is gone.
    ServicosDaConta::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    // The service must be listening before its base address is copied into the profile below. A
    // fatal failure here skips the test body, but TearDown still runs, which is why that one
    // checks janela for null.
    ASSERT_NE(servico.ouvir(), 0);
    chave = servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-boa-1"));
    ProviderProfile p;
    p.id = QStringLiteral("casa-tela");
    p.baseUrl = servico.baseUrl();
    p.qbSync = true;
    estado->providers.append(p);
    // Signing in takes two parts: the profile in the state and its key in this static table,
    // joined by the profile's id. The table outlives the fixture, so TearDown takes the key out
    // again.
    AppState::chavesDaSessao.insert(p.id, chave);
    // Opened last, when the state, the hook and the account are all in place, since the view may
    // read them as it is built. QML warnings gather in avisosQml from here on.
    janela = tela::abrirRaiz(qml, controle, avisosQml, QSize(1100, 800), QString::fromLatin1(GetParam()));
    ASSERT_TRUE(janela);
  }
  void TearDown() override {
    // The page is closed and the window left to settle before the warnings are checked, so that a
    // binding which breaks while the page goes away also fails the test.
    controle.fecharPagina();
    if (janela) tela::assentar(janela);
    // A single QML warning fails the test, even when all of its own expectations held.
    EXPECT_TRUE(avisosQml.isEmpty()) << avisosQml.join(QLatin1Char('\n')).toStdString();
    ControleDaTela::instalar(nullptr);
    // Puts back empty hooks, as the one set in SetUp refers to this fixture.
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    AppState::chavesDaSessao.remove(QStringLiteral("casa-tela"));
    ComPastas::TearDown();
  }
  // Gives null when no visible item has that name; the tests use this to state that something is
  // not on the screen.
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  // Scrolls the flickable that holds the item until it is in view.
  void mostrar(const QString &nome) {
    // The assertion ends this helper only. The calling test goes on, and its next click on the
    // same item then reports the failure as well.
    QQuickItem *i = item(nome);
    ASSERT_TRUE(i) << nome.toStdString();
    // Climbs from the item to the nearest flickable around it. The class is asked for by name,
    // which also matches types derived from it, such as a list view.
    for (QQuickItem *p = i->parentItem(); p; p = p->parentItem())
      if (p->inherits("QQuickFlickable")) {
        auto *conteudo = p->property("contentItem").value<QQuickItem *>();
        // Leaves 120 pixels above the item where there is room: an item at 900 scrolls to 780,
        // while one at 50 would give -70 and is held at 0.
        p->setProperty("contentY", std::max(0.0, i->mapToItem(conteudo, QPointF(0, 0)).y() - 120));
        // Outer flickables stay where they are; only the innermost one moves.
        break;
      }
    tela::assentar(janela);
  }
  void foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, nome + QLatin1Char('-') + QString::fromLatin1(GetParam()));
  }
  QString texto(const QString &nome) const {
    // A missing item reads as "<ausente>" and not as an empty string, so a failure message tells
    // an absent label from a blank one.
    QQuickItem *i = item(nome);
    return i ? i->property("text").toString() : QStringLiteral("<ausente>");
  }
  // The page's state object is looked up among the descendants of the page item. It is null until
  // the page exists, so callers poll for it, and as a descendant it dies with the page: don't keep
  // the pointer past closing.
  template <class T> T *vm(const char *pagina) {
    QQuickItem *p = item(QString::fromLatin1(pagina));
    return p ? p->findChild<T *>() : nullptr;
  }

  std::shared_ptr<CofreEmMemoria> cofre;
  // The order of these members matters. They are destroyed from last to first, so the state goes
  // before the database and the store it holds references to, and the QML engine goes before all
  // three.
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  ServicoDaConta servico;
  QString chave;
  ControleDaTela controle{false};
  QQmlApplicationEngine qml;
  // Stays null when SetUp stops before the root view opens.
  QQuickWindow *janela = nullptr;
  QStringList avisosQml;
};

} // namespace

// One long pass over the usage page: the summary as drawn and as read aloud, the choice of window,
// the redeeming of a reset, then the three tabs at both widths. The steps build on each other, so
// their order can't be changed freely.
TEST_P(TelasDaContaNaRaiz, UsoComJanelasFaixaRedefinicaoEAsTresAbas) {
  // Set before the page opens, so that its first load already finds this document.
  servico.definirUso(chave, umAno());
  controle.abrirPagina(QStringLiteral("uso"));
  // Asks for the state object twice because it may still be null in the first rounds; the document
  // arrives later than the page itself.
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm<UsoPageState>("UsoPage") && vm<UsoPageState>("UsoPage")->temDocumento(); }, 5000));
  UsoPageState *uso = vm<UsoPageState>("UsoPage");
  tela::assentar(janela);
  foto(QStringLiteral("uso_resumo_largo"));
  // With 150 used of 100 the share stops at 100% and what is left stops at 0, instead of showing
  // 150% and -50.
  EXPECT_EQ(uso->resumo()[QStringLiteral("medidores")].toList()[0].toMap()[QStringLiteral("rodape")].toString(),
            QStringLiteral("100% · 0 tokens restantes"));

  // What a screen reader reads: each window chip with its state, each gauge
  // as its title and values with what is left and when it restarts, the
  // charts by their last day, the tabs by their names.
  QStringList lidos;
  tela::arvore(QAccessible::queryAccessibleInterface(janela), [&](QAccessibleInterface *a) {
    const QString nome = a->text(QAccessible::Name);
    // A chip may be exposed as a radio button or as a checkable button, so both count as an
    // option. The tick is added only to a checked one, which lets the list below tell "7 dias ✓"
    // from "Hoje".
    if (a->role() == QAccessible::RadioButton || (a->role() == QAccessible::Button && a->state().checkable)) lidos << QStringLiteral("opção ") + nome + (a->state().checked ? QStringLiteral(" ✓") : QString());
    if (a->role() == QAccessible::ProgressBar) lidos << QStringLiteral("medidor ") + nome + QStringLiteral(" | ") + a->text(QAccessible::Description);
    if (a->role() == QAccessible::Chart) lidos << QStringLiteral("gráfico ") + nome + QStringLiteral(" | ") + a->text(QAccessible::Description);
    if (a->role() == QAccessible::PageTab) lidos << QStringLiteral("aba ") + nome;
  });
  // The chart is described by its last entry, which umAno gives as today with 0 tokens.
  const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  // Whole strings are compared, so the wording has to match exactly, but further elements in the
  // tree are allowed. The tick on "7 dias" also fixes which window the page opens on.
  for (const QString &esperado : QStringList{QStringLiteral("opção Hoje"), QStringLiteral("opção 7 dias ✓"), QStringLiteral("opção Personalizado"),
                                  QStringLiteral("medidor Hoje: 150 / 100 | 100% · 0 tokens restantes. 90,0 mil entrada · 60,0 mil saída. Reinicia em 3h 5min"),
                                  QString(QStringLiteral("gráfico TOKENS POR DIA | ") + hoje + QStringLiteral(": 0")),
                                  QStringLiteral("aba Resumo"), QStringLiteral("aba Modelos"), QStringLiteral("aba Custos")})
    EXPECT_TRUE(lidos.contains(esperado)) << esperado.toStdString() << "\n" << lidos.join(u'\n').toStdString();

  ASSERT_TRUE(clicar(QStringLiteral("janela0")));
  EXPECT_EQ(uso->resumo()[QStringLiteral("caixaTokens")].toMap()[QStringLiteral("rotulo")].toString(), QStringLiteral("tokens · hoje"));
  // Confirmed below without touching a date, so the range the picker offers at first is the one
  // applied; the 365 bars expected afterwards show that it spans the full series.
  ASSERT_TRUE(clicar(QStringLiteral("janelaPersonalizada")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("seletorDeFaixa")));
  foto(QStringLiteral("uso_seletor_de_faixa"));
  ASSERT_TRUE(clicar(QStringLiteral("faixaConfirmar")));
  EXPECT_EQ(uso->janela(), 3);
  // Only the chosen chip reads as chosen, to the eye and to a screen reader.
  EXPECT_FALSE(item(QStringLiteral("janela0"))->property("checked").toBool());
  // Window 3 is the custom one, and its chip has a name of its own instead of a number like
  // janela0.
  EXPECT_TRUE(item(QStringLiteral("janelaPersonalizada"))->property("checked").toBool());
  EXPECT_EQ(uso->resumo()[QStringLiteral("barrasTokens")].toMap()[QStringLiteral("itens")].toList().size(), 365);

  // Redeeming asks first; "Cancelar" sends nothing, "Usar redefinição" the id.
  mostrar(QStringLiteral("usarRedefinicao0"));
  foto(QStringLiteral("uso_resumo_limites"));
  ASSERT_TRUE(clicar(QStringLiteral("usarRedefinicao0")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("confirmarRedefinicao")));
  // Cancelling comes first, while the service has seen no request at all, so that an empty list
  // proves the dialog alone sends nothing.
  ASSERT_TRUE(clicar(QStringLiteral("cancelarRedefinicao")));
  EXPECT_TRUE(servico.redefinicoesPedidas(chave).isEmpty());
  ASSERT_TRUE(clicar(QStringLiteral("usarRedefinicao0")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("confirmarRedefinicao")));
  ASSERT_TRUE(clicar(QStringLiteral("confirmarUsoDaRedefinicao")));
  // Waits for both ends. The service records the request before its answer is back on the page, so
  // the request alone would let the test go on while the redeeming still runs.
  ASSERT_TRUE(QTest::qWaitFor([&] { return uso->redimindo().isEmpty() && !servico.redefinicoesPedidas(chave).isEmpty(); }, 5000));
  // Compares the full list, so a request sent twice for the one confirmation would fail here too.
  EXPECT_EQ(servico.redefinicoesPedidas(chave), QStringList{QStringLiteral("r1")});
  QQuickItem *barra = tela::achar<QQuickItem>(janela, QStringLiteral("barraDoUso"));
  ASSERT_TRUE(barra);
  EXPECT_EQ(barra->property("texto").toString(), QStringLiteral("Limites redefinidos com sucesso."));

  ASSERT_TRUE(clicar(QStringLiteral("abaModelos")));
  foto(QStringLiteral("uso_modelos_largo"));
  ASSERT_TRUE(clicar(QStringLiteral("abaCustos")));
  foto(QStringLiteral("uso_custos_largo"));
  EXPECT_TRUE(item(QStringLiteral("UsoPage"))->property("largo").toBool());
  // Narrowed with the page still open: "largo" has to follow the window from 1100 to 640 pixels on
  // the same page, and the tabs are then walked again in the new layout.
  janela->resize(640, 900);
  tela::assentar(janela);
  EXPECT_FALSE(item(QStringLiteral("UsoPage"))->property("largo").toBool());
  ASSERT_TRUE(clicar(QStringLiteral("abaResumo")));
  foto(QStringLiteral("uso_resumo_estreito"));
  ASSERT_TRUE(clicar(QStringLiteral("abaModelos")));
  foto(QStringLiteral("uso_modelos_estreito"));
  ASSERT_TRUE(clicar(QStringLiteral("abaCustos")));
  foto(QStringLiteral("uso_custos_estreito"));
}

TEST_P(TelasDaContaNaRaiz, UsoSemContaDizOMotivoSemPrefixo) {
  // Only the profile is taken away; the key stays in the session's table. The page must still
  // count as signed out, as a key with no profile is not enough.
  estado->providers.clear();
  controle.abrirPagina(QStringLiteral("uso"));
  // Compared as a whole, so any prefix before the sentence, such as the name of an error, fails.
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto(QStringLiteral("erroDoUso")) == u"Entre na sua conta para ver o seu uso."; }, 5000))
      << texto(QStringLiteral("erroDoUso")).toStdString();
}

TEST_P(TelasDaContaNaRaiz, AvisosMarcadosAbertosNaFolhaEFechadosComEscape) {
  // The notices are dated back from the real clock: 30 seconds, 25 hours and 30 days, one for each
  // of the three headings checked further down.
  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  servico.avisarCom(chave, QJsonObject{{QStringLiteral("id"), QStringLiteral("p1")}, {QStringLiteral("titulo"), QStringLiteral("Você ganhou 7 dias de Pro")},
                                       {QStringLiteral("texto"), QString(QStringLiteral("Um presente da equipe.\n") + QString(3000, QLatin1Char('x')))},
                                       {QStringLiteral("tipo"), QStringLiteral("presente")}, {QStringLiteral("lida"), false},
                                       {QStringLiteral("criado_em"), double(agora - 30)}});
  // The markup in the title is there on purpose. It must come out letter by letter in the row's
  // spoken name and in the sheet.
  servico.avisarCom(chave, QJsonObject{{QStringLiteral("id"), QStringLiteral("q1")}, {QStringLiteral("titulo"), QStringLiteral("<b>Mudamos os limites</b>")},
                                       {QStringLiteral("texto"), QStringLiteral("A cota diária agora é maior.")},
                                       {QStringLiteral("tipo"), QStringLiteral("quimbo")}, {QStringLiteral("lida"), true},
                                       {QStringLiteral("criado_em"), double(agora - 25 * 3600)}});
  servico.avisarCom(chave, QJsonObject{{QStringLiteral("id"), QStringLiteral("g1")}, {QStringLiteral("titulo"), QStringLiteral("Novidades do mês")},
                                       {QStringLiteral("texto"), QStringLiteral("Veja o que mudou.")}, {QStringLiteral("lida"), true},
                                       {QStringLiteral("criado_em"), double(agora - 30 * 86400)}});
  controle.abrirPagina(QStringLiteral("avisos"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm<InboxPageState>("InboxPage") && !vm<InboxPageState>("InboxPage")->carregando(); }, 5000));
  InboxPageState *inbox = vm<InboxPageState>("InboxPage");
  EXPECT_TRUE(inbox->erro().isEmpty()) << inbox->erro().toStdString();
  // Marked on the service right after the list came.
  EXPECT_TRUE(QTest::qWaitFor([&] { return servico.pedidosDe(QStringLiteral("POST /v1/qb/inbox/lidas")).size() == 1; }, 5000));
  // Still offered after the service was told to mark everything, because the page goes on showing
  // the notices as they were when they came.
  EXPECT_TRUE(item(QStringLiteral("marcarTudo")));
  // The title bar's avatar follows the account: no name yet, the generic
  // icon; then the letter of the name it loads.
  QQuickItem *avatar = item(QStringLiteral("avatarDosAvisos"));
  ASSERT_TRUE(avatar);
  EXPECT_EQ(avatar->width(), 26);
  EXPECT_EQ(avatar->property("nome").toString(), QString());
  QbAccount ana;
  ana.id = QStringLiteral("u1");
  ana.name = QStringLiteral("ana Souza");
  estado->conta = ana;
  // The account is written straight into a field, which tells nobody; the bindings read it again
  // only once this signal is sent.
  Q_EMIT estado->mudou();
  EXPECT_EQ(avatar->property("nome").toString(), QStringLiteral("ana Souza"));
  foto(QStringLiteral("avisos_lista"));
  QStringList linhas, titulos;
  tela::arvore(QAccessible::queryAccessibleInterface(janela), [&](QAccessibleInterface *a) {
    if (a->role() == QAccessible::ListItem) linhas << a->text(QAccessible::Name);
    if (a->role() == QAccessible::Heading) titulos << a->text(QAccessible::Name);
  });
  // A heading above the first notice of each age group.
  for (const char *grupo : {"HOJE", "ONTEM", "MAIS ANTIGOS"}) EXPECT_TRUE(titulos.contains(QString::fromUtf8(grupo))) << titulos.join(u'|').toStdString();
  // Read as unread although the service has already marked it: the person should still see which
  // notices were new on this visit.
  EXPECT_TRUE(linhas.contains(QStringLiteral("Você ganhou 7 dias de Pro, há 0 min, não lida"))) << linhas.join(u'|').toStdString();
  EXPECT_TRUE(linhas.contains(QStringLiteral("<b>Mudamos os limites</b>, há 1 d, lida"))) << linhas.join(u'|').toStdString();

  QQuickItem *lista = item(QStringLiteral("listaDeAvisos"));
  ASSERT_TRUE(lista);
  tela::assentar(janela);
  // By keyboard: the list takes the focus on its first row, Down moves the
  // ring, Enter opens the row on it.
  lista->forceActiveFocus();
  // From the first row, one step down lands on the notice from yesterday, whose title carries the
  // markup.
  QTest::keyClick(janela, Qt::Key_Down);
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("folhaDoAviso")));
  EXPECT_EQ(texto(QStringLiteral("tituloDaFolha")), QStringLiteral("<b>Mudamos os limites</b>"));
  QTest::keyClick(janela, Qt::Key_Escape);
  // The sheet has to be gone before the pointer moves, or it would lie between the pointer and the
  // rows.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::itemVisivel(janela, QStringLiteral("folhaDoAviso")); }, 2000));
  // The pointer over the second notice (below its heading) lights that row.
  QTest::mouseMove(janela, lista->mapToScene(QPointF(lista->width() / 2, 160)).toPoint());
  // Rows count from 0, so 1 is the second notice.
  EXPECT_TRUE(QTest::qWaitFor([&] { return lista->property("pairada").toInt() == 1; }, 2000)) << lista->property("pairada").toInt();
  QTest::mouseClick(janela, Qt::LeftButton, {}, lista->mapToScene(QPointF(lista->width() / 2, 40)).toPoint());
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("folhaDoAviso")));
  foto(QStringLiteral("avisos_folha"));
  // The service's title is drawn as plain text.
  ASSERT_TRUE(item(QStringLiteral("tituloDaFolha")));
  EXPECT_EQ(item(QStringLiteral("tituloDaFolha"))->property("textFormat").toInt(), int(Qt::PlainText));
  QTest::keyClick(janela, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !tela::itemVisivel(janela, QStringLiteral("folhaDoAviso")); }, 2000));
  // Closing the sheet of p1 sends a mark for that one notice, although all of them were marked
  // when the list came, because the page still held it as unread. The count of 1 also shows that
  // it went out once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.pedidosDe(QStringLiteral("POST /v1/qb/inbox/p1")).size() == 1; }, 5000));
  // The unread count reads the same address as the page, so the number of reads is only bounded
  // from below. The page must also be idle before its rows are checked.
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.pedidosDe(QStringLiteral("GET /v1/qb/inbox")).size() >= 4 && !inbox->carregando(); }, 5000));
  EXPECT_FALSE(inbox->algumaNaoLida());
}

// The page opens on what the unread count last read, with no indicator,
// and its own load then brings the notice added since.
TEST_P(TelasDaContaNaRaiz, AvisosGuardadosNaHoraEDepoisOsDaCargaPropria) {
  // The three steps that follow have a fixed order: one notice, then the count's read that makes
  // the state hold it, then a second notice that the held answer can't contain.
  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  servico.avisarCom(chave, QJsonObject{{QStringLiteral("id"), QStringLiteral("v1")}, {QStringLiteral("titulo"), QStringLiteral("Já lido")},
                                       {QStringLiteral("lida"), true}, {QStringLiteral("criado_em"), double(agora - 90 * 60)}});
  rodar(estado->atualizarNaoLidas());
  servico.avisarCom(chave, QJsonObject{{QStringLiteral("id"), QStringLiteral("n1")}, {QStringLiteral("titulo"), QStringLiteral("Chegou agora")},
                                       {QStringLiteral("lida"), true}, {QStringLiteral("criado_em"), double(agora - 30)}});
  // Holds back the page's own read by half a second. Without the delay the fresh answer could
  // arrive before the test had looked at the held one.
  servico.roteirizar(QStringLiteral("GET /v1/qb/inbox"), ServicoDaConta::Resposta::propria().atrasada(500));
  controle.abrirPagina(QStringLiteral("avisos"));
  QQuickItem *lista = nullptr;
  // Waits for the list alone and not for the end of the load, since what it shows in between is
  // the point here.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (lista = item(QStringLiteral("listaDeAvisos"))) != nullptr; }, 5000));
  InboxPageState *inbox = vm<InboxPageState>("InboxPage");
  ASSERT_TRUE(inbox);
  EXPECT_FALSE(item(QStringLiteral("carregandoAvisos")));
  EXPECT_EQ(lista->property("count").toInt(), 1);
  EXPECT_EQ(inbox->linhas()->linha(0)[QStringLiteral("titulo")].toString(), QStringLiteral("Já lido"));
  tela::assentar(janela);
  // The second row can only come from the page's own load, so reaching 2 shows that the held rows
  // were replaced.
  ASSERT_TRUE(QTest::qWaitFor([&] { return lista->property("count").toInt() == 2; }, 5000));
  // In the service's order, under the one heading both share.
  EXPECT_EQ(inbox->linhas()->linha(1)[QStringLiteral("titulo")].toString(), QStringLiteral("Chegou agora"));
  // Only the first row of a group carries its heading; the next one of the same group has an empty
  // string.
  EXPECT_EQ(inbox->linhas()->linha(0)[QStringLiteral("cabecalho")].toString(), QStringLiteral("HOJE"));
  EXPECT_EQ(inbox->linhas()->linha(1)[QStringLiteral("cabecalho")].toString(), QString());
  EXPECT_TRUE(item(QStringLiteral("listaDeAvisos")));
}

// Signed out, nothing held shows: the page says why.
TEST_P(TelasDaContaNaRaiz, AvisosSemContaNaoMostramOQueFoiGuardado) {
  servico.avisarCom(chave, QJsonObject{{QStringLiteral("id"), QStringLiteral("v1")}, {QStringLiteral("titulo"), QStringLiteral("Da Ana")},
                                       {QStringLiteral("lida"), true}, {QStringLiteral("criado_em"), double(QDateTime::currentSecsSinceEpoch())}});
  rodar(estado->atualizarNaoLidas());
  // Makes sure there is something to hide. Without it the test would pass even if the state had
  // never held an answer.
  ASSERT_TRUE(estado->avisosGuardados());
  // Signs out after the notices were held and before the page opens, which is the only moment when
  // they could wrongly appear.
  estado->providers.clear();
  controle.abrirPagina(QStringLiteral("avisos"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto(QStringLiteral("erroDosAvisos")) == u"Entre na sua conta para ver a caixa."; }, 5000))
      << texto(QStringLiteral("erroDosAvisos")).toStdString();
  EXPECT_FALSE(item(QStringLiteral("listaDeAvisos")));
}

TEST_P(TelasDaContaNaRaiz, FaturasLargasEEstreitasComOComprovanteCopiado) {
  QJsonArray cobrancas;
  const char *estados[] = {"paid", "waiting", "pending", "expired", "refunded"};
  // One charge for each status, a day apart, with the method alternating between pix and cartao.
  for (int i = 0; i < 5; ++i)
    cobrancas.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("c%1").arg(i)}, {QStringLiteral("status"), QString::fromLatin1(estados[i])},
                                 {QStringLiteral("criado_em"), 1735000000 + i * 86400}, {QStringLiteral("valor_centavos"), 4990},
                                 {QStringLiteral("metodo"), i % 2 ? QStringLiteral("cartao") : QStringLiteral("pix")},
                                 {QStringLiteral("plano_nome"), QStringLiteral("Vexora Pro mensal")}});
  servico.definirPagamentos(chave, cobrancas, objeto(R"({"ativa":true,"cancelada":false,"proximo_valor_centavos":4990,"expira_em":1900000000,"plano_nome":"Vexora Pro"})"));
  // Only c0 has a receipt, and it is the paid one.
  servico.definirComprovante(chave, QStringLiteral("c0"), objeto(R"({"produto":"Vexora","plano_nome":"Pro mensal","numero":"2025-0001",
      "valor_centavos":4990,"metodo":"pix","pago_em":1735000000,"emitente":"Zade Vexora Ltda · CNPJ 00.000.000/0001-00"})"));
  controle.abrirPagina(QStringLiteral("faturas"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm<FaturasPageState>("FaturasPage") && !vm<FaturasPageState>("FaturasPage")->carregando(); }, 5000));
  EXPECT_EQ(texto(QStringLiteral("abaFatura0")), QStringLiteral("Todas (5)"));
  // Waiting and pending share one tab, hence 2. The refunded charge belongs to no tab but the
  // first, so the tab counts need not add up to 5.
  EXPECT_EQ(texto(QStringLiteral("abaFatura1")), QStringLiteral("Aguardando (2)"));
  EXPECT_EQ(texto(QStringLiteral("abaFatura3")), QStringLiteral("Vencidas (1)"));
  foto(QStringLiteral("faturas_largas"));
  ASSERT_TRUE(clicar(QStringLiteral("verComprovante0")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("comprovante")));
  foto(QStringLiteral("faturas_comprovante_largo"));
  ASSERT_TRUE(clicar(QStringLiteral("copiarComprovante")));
  // Product and plan, number, amount with method, payment date, issuer: five lines.
  EXPECT_EQ(QGuiApplication::clipboard()->text().split(u'\n').size(), 5);
  // Checks the two opening lines only, leaving the amount and the date, which depend on
  // formatting, out of it.
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Vexora — Pro mensal\nComprovante 2025-0001")));
  EXPECT_EQ(tela::achar<QQuickItem>(janela, QStringLiteral("barraDasFaturas"))->property("texto").toString(), QStringLiteral("Comprovante copiado"));
  EXPECT_TRUE(item(QStringLiteral("FaturasPage"))->property("largo").toBool());
  // The same page is narrowed, not opened anew, so the receipt has to work in the layout it
  // switches to.
  janela->resize(640, 900);
  tela::assentar(janela);
  EXPECT_FALSE(item(QStringLiteral("FaturasPage"))->property("largo").toBool());
  foto(QStringLiteral("faturas_estreitas"));
  ASSERT_TRUE(clicar(QStringLiteral("verComprovante0")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("comprovante")));
  foto(QStringLiteral("faturas_comprovante_estreito"));
  ASSERT_TRUE(clicar(QStringLiteral("fecharComprovante")));
}

TEST_P(TelasDaContaNaRaiz, ChipsDeAparelhosAgrupados) {
  // Built on the fixture's engine, which has already loaded the root view.
  QQmlComponent c(&qml);
  // Two rows of chips, both limited to 4. "seis" holds six different devices, so two don't fit;
  // "dois" holds two entries that differ only in being online, which must not keep them apart.
  c.setData(R"(import QtQuick
import Vexora.Comum
import Vexora.Conta
Rectangle {
    width: 460; height: 120; color: Tema.fundo
    Column {
        x: 12; y: 12; width: 436; spacing: 12
        ChipsDeAparelhos {
            objectName: "seis"; width: parent.width; maximo: 4
            aparelhos: [{"plataforma":"windows","pais":"BR","pais_nome":{"pt":"Brasil"},"cidade":"Recife","vista_em":10},
                        {"plataforma":"macos","vista_em":99},{"plataforma":"linux","online":true,"vista_em":5},
                        {"plataforma":"android","vista_em":4},{"plataforma":"ios","vista_em":3},{"plataforma":"web","vista_em":2}]
        }
        ChipsDeAparelhos {
            objectName: "dois"; width: parent.width; maximo: 4
            aparelhos: [{"plataforma":"windows","pais":"BR","pais_nome":{"pt":"Brasil"},"cidade":"Recife","versao":"1.2","online":true},
                        {"plataforma":"windows","pais":"BR","pais_nome":{"pt":"Brasil"},"cidade":"Recife","versao":"1.2"}]
        }
    }
})",
            QUrl(QStringLiteral("qrc:/teste/Chips.qml")));
  std::unique_ptr<QObject> raiz(c.create());
  ASSERT_TRUE(raiz) << c.errorString().toStdString();
  QQuickWindow w;
  w.resize(460, 120);
  auto *conteudo = qobject_cast<QQuickItem *>(raiz.get());
  // This gives the item a place in the window but not an owner: raiz still deletes it. As raiz is
  // declared before the window, the window goes first.
  conteudo->setParentItem(w.contentItem());
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  tela::assentar(&w);
  QStringList rotulos;
  tela::cadaObjeto(conteudo, [&](QObject *o) {
    // Collects the labels of both rows together, in the order of the walk.
    if (o->objectName() == u"rotuloDoChip") rotulos << o->property("text").toString();
  });
  EXPECT_TRUE(rotulos.contains(QStringLiteral("Windows · Brasil, Recife ×2"))) << rotulos.join(u'|').toStdString();
  // Four chips from the first row and a single one from the second, where the two equal devices
  // merged.
  EXPECT_EQ(rotulos.size(), 5);
  QQuickItem *resto = tela::itemVisivel(conteudo, QStringLiteral("restoDosAparelhos"));
  ASSERT_TRUE(resto);
  // Six devices less the four drawn.
  EXPECT_EQ(resto->property("text").toString(), QStringLiteral("+2"));
  // Saved by hand because the fixture's foto takes its picture from the root window, and this one
  // is separate.
  w.grabWindow().save(tela::pastaDeFotos() + QStringLiteral("/chips_de_aparelhos-") + QString::fromLatin1(GetParam()) + QStringLiteral(".png"));
}

// Runs each test above twice, once per colour mode.
INSTANTIATE_TEST_SUITE_P(Modos, TelasDaContaNaRaiz, ::testing::Values("claro", "escuro"));
