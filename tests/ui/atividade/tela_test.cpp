// Live activity and the usage report in the program's root, against the
// account stand-in's administration routes on the loopback: the home's
// tiles, the masked names, the 10-second refresh on a clock of the test,
// an older answer landing late, the rankings, the account list's search,
// filters and orders, the refusal of a demoted account, the report's
// requests and sort, and the CSV saved through the save dialog.
#include "core/conversa/app_state.h"
#include "support/pastas_de_teste.h"
#include "tools/servico/administracao_falsa.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/admin/admin_ui.h"
#include "ui/mensagem/servicos_da_mensagem.h"
#include "ui/modulos_qml.h"
#include "ui/operacoes/atividade_admin_page.h"
#include "ui/operacoes/relatorio_uso_page.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/raiz_da_admin.h"
#include "ui/tela.h"

#include <QAccessible>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace {

const QDateTime kAgora = QDateTime::fromSecsSinceEpoch(1'767'000'000);

// The 10-second refresh's timer, fired by the test; other timers are Qt's.
struct Relogio {
  // The flag outlives the timer: the page owns the Marca, and cancelling or destroying it turns
  // the flag off, so the clock can tell that the page has let go of its refresh.
  struct Marca : Temporizador {
    std::shared_ptr<bool> vivo = std::make_shared<bool>(true);
    ~Marca() override { *vivo = false; }
    void cancelar() override { *vivo = false; }
  };
  // The weak pointer keeps a timer's flag from being held alive here. Entries of finished timers
  // stay in the list, but their callbacks are no longer run.
  std::vector<std::pair<std::weak_ptr<bool>, std::function<void()>>> tiques;
  // The function returned captures this clock, so the clock must outlive its last use by the
  // pages. Only a repeating timer of exactly 10 seconds is caught; a page that changed its
  // interval would get a real timer, and tique() would return 0.
  Temporizacao temporizacao() {
    return [this](std::chrono::milliseconds ms, bool repetir, std::function<void()> f) -> std::unique_ptr<Temporizador> {
      if (ms != std::chrono::seconds(10) || !repetir) return temporizacaoDoQt()(ms, repetir, std::move(f));
      auto m = std::make_unique<Marca>();
      tiques.emplace_back(m->vivo, std::move(f));
      return m;
    };
  }
  // Every live refresh timer ticks once.
  int tique() {
    // The count returned matters as much as the ticks: the tests expect 1, which proves that
    // exactly one page is refreshing. A callback must not start another refresh timer, since that
    // would grow the list while this loop walks it.
    int n = 0;
    for (auto &[vivo, f] : tiques)
      if (auto v = vivo.lock(); v && *v) {
        f();
        ++n;
      }
    return n;
  }
};

// Totals fall as i grows, so modelo-0 is the first of the ranking and the place of each line can
// be foretold.
QJsonObject modelo(int i) {
  return QJsonObject{{"modelo", QStringLiteral("modelo-%1").arg(i)}, {"total", 1000 - i}, {"chamadas", 10}, {"usuarios", 2}};
}

class Atividade : public ComPastas, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    chave = raizDaAdmin::criarAdministrador(servico);
    ASSERT_FALSE(chave.isEmpty());
    AdministracaoFalsa &adm = servico.administracao();
    adm.agoraS = [] { return kAgora.toSecsSinceEpoch(); };
    adm.semearAtividade();
    adm.resumo = QJsonObject{{"usuarios_online", 3}, {"aparelhos_online", 4}, {"tokens_hoje", 60300}};

    raizDaAdmin::ligarConta(servico, chave);
    // The hooks must be in place before a page starts its refresh, or its timer would not reach
    // the test's clock and there would be nothing to tick.
    GanchosDaAdmin &g = ganchosDaAdmin();
    g.agora = [] { return kAgora; };
    g.temporizacao = relogio.temporizacao();
    auto &plataforma = ServicosDaMensagem::instance().ganchos.plataforma;
    // The hook belongs to an instance shared beyond this fixture, and its replacement captures
    // this object; the former one is kept so that TearDown can put it back.
    salvarAntes = plataforma.escolherOndeSalvar;
    // Stands in for the save dialog: it notes the name suggested and answers with destino. While
    // destino is unset it answers with no path, as a dismissed dialog would.
    plataforma.escolherOndeSalvar = [this](QString sugestao) -> QCoro::Task<std::optional<QString>> {
      sugestoes << sugestao;
      if (!destino) co_return std::nullopt;
      co_return QString(*destino);
    };

    janela = raizDaAdmin::abrir(qml, controle, avisosQml, GetParam(), QSize(1180, 860));
    ASSERT_TRUE(janela) << avisosQml.join(QLatin1Char('\n')).toStdString();
  }
  void TearDown() override {
    // The window closes while the replaced hook is still there, so nothing on screen can reach it
    // half restored; the folders of the base class go last.
    raizDaAdmin::fechar(controle, janela, avisosQml);
    ServicosDaMensagem::instance().ganchos.plataforma.escolherOndeSalvar = salvarAntes;
    ComPastas::TearDown();
  }

  // Finds visible items only, so a null result serves the tests as "not shown". Items come and go
  // with pages and refreshes, so look one up again instead of keeping the pointer across a change.
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  QString texto(const QString &nome) { return item(nome) ? item(nome)->property("text").toString() : QString(); }
  // The theme's name is added to the picture's, or the second run would overwrite the first.
  void foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, nome + QLatin1Char('-') + QString::fromLatin1(GetParam()));
  }
  // Null while the page is not on screen, which the tests also use to wait for it to close.
  AtividadeAdminPageState *vivo() {
    QQuickItem *p = item(QStringLiteral("AtividadeAdminPage"));
    return p ? p->findChild<AtividadeAdminPageState *>() : nullptr;
  }
  RelatorioUsoPageState *relatorio() {
    QQuickItem *p = item(QStringLiteral("RelatorioUsoPage"));
    return p ? p->findChild<RelatorioUsoPageState *>() : nullptr;
  }
  // The administration stack's page slides in: the stack takes no click
  // until it has.
  bool quieto() {
    return QTest::qWaitFor([&] {
      QQuickItem *p = item(QStringLiteral("admin-pilha"));
      return p && !p->property("busy").toBool();
    }, 5000);
  }
  // The wait looks at once, before any event runs. After a click it therefore relies on
  // carregando() being true by the time the click returns; otherwise it would pass with the old
  // figures still shown.
  bool vivoPronto() { return QTest::qWaitFor([&] { return vivo() && !vivo()->carregando(); }, 10000) && quieto(); }
  bool relatorioPronto() { return QTest::qWaitFor([&] { return relatorio() && !relatorio()->carregando(); }, 10000) && quieto(); }
  QList<ServicoDaConta::Pedido> atividades() { return servico.pedidosDe(QStringLiteral("GET /v1/qb/admin/atividade")); }
  QList<ServicoDaConta::Pedido> relatorios() { return servico.pedidosDe(QStringLiteral("GET /v1/qb/admin/relatorio-uso")); }
  // Takes what follows the "?" of the request's target. Without one, indexOf gives -1 and mid(0)
  // keeps the whole target, so it suits only requests that carry a query.
  static QUrlQuery consulta(const ServicoDaConta::Pedido &p) {
    const QByteArray a = p.alvo;
    return QUrlQuery(QString::fromUtf8(a.mid(a.indexOf('?') + 1)));
  }
  // Every answer asked so far has been given.
  bool respondidas() {
    // A status of 0 marks a request still waiting. An answer given is not yet an answer handled by
    // the page, so callers let the screen settle before they check that nothing changed.
    return QTest::qWaitFor([&] {
      for (const auto &p : servico.pedidos())
        if (p.status == 0) return false;
      return true;
    }, 5000);
  }
  // Reads the names from the model in the order shown, not from the cards on screen, so accounts
  // scrolled out of view are counted too. With privacy on these are the masked names.
  QStringList nomesDasContas() {
    QStringList r;
    ContasDaAtividade *m = vivo()->contas();
    for (int i = 0; i < m->rowCount(); ++i) r << m->data(m->index(i), ContasDaAtividade::Conta).toMap()[QStringLiteral("nome")].toString();
    return r;
  }
  QString metrica(const QVariantList &m, int i) { return m[i].toMap()[QStringLiteral("valor")].toString(); }
  // Each entry is "name | description". A node without a description still ends in " | ", which
  // the exact comparisons below include.
  QStringList nomesAcessiveis() {
    tela::assentar(janela);
    QStringList r;
    tela::arvore(QAccessible::queryAccessibleInterface(janela), [&](QAccessibleInterface *i) {
      r << i->text(QAccessible::Name) + QStringLiteral(" | ") + i->text(QAccessible::Description);
    });
    return r;
  }
  // Each character travels as the text of a key event with no key code, so accents need no
  // keyboard layout. The events go to the window and reach whatever has the focus: focus the field
  // first.
  void digitar(const QString &texto) {
    for (const QChar c : texto) {
      QKeyEvent desce(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(janela, &desce);
      QKeyEvent sobe(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(janela, &sobe);
    }
  }
  // Picks `valor` in the filter menu `filtro`.
  bool escolher(const char *filtro, const QString &valor) {
    // An empty value clicks the item named just "menu-", the choice that clears the filter. The
    // menu has to be open and settled before that click, or the click could miss the moving item.
    if (!clicar(QStringLiteral("filtro-") + QString::fromLatin1(filtro))) return false;
    if (!tela::aberto(janela, QStringLiteral("menu-filtro-") + QString::fromLatin1(filtro))) return false;
    tela::assentar(janela);
    return clicar(QStringLiteral("menu-") + valor);
  }
  bool abrirAtividade() {
    // Goes through the home and its online counter, the way a user gets there, and returns once
    // the first load is answered and the page has stopped sliding.
    controle.abrirPagina(QStringLiteral("admin-Visão geral"));
    if (!QTest::qWaitFor([&] { return item(QStringLiteral("admin-contador-1")); }, 10000) || !quieto()) return false;
    if (!clicar(QStringLiteral("admin-contador-1"))) return false;
    return vivoPronto();
  }

  ServicoDaConta servico;
  QString chave;
  Relogio relogio;
  ControleDaTela controle{false};
  QQmlApplicationEngine qml;
  QQuickWindow *janela = nullptr;
  QStringList avisosQml;
  std::function<QCoro::Task<std::optional<QString>>(QString)> salvarAntes;
  std::optional<QString> destino;
  QStringList sugestoes;
};

} // namespace

// From the home's online counter: names masked, 30 days, the progress bar
// until the first answer, the totals with "Ao vivo" and "Atualizado"; a
// tick loads silently and the figures change without the bar; a period
// chip loads visibly.
TEST_P(Atividade, AbreMascaradaERecarregaEmSilencio) {
  AdministracaoFalsa &adm = servico.administracao();
  controle.abrirPagina(QStringLiteral("admin-Visão geral"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("admin-contador-1")); }, 10000));
  ASSERT_TRUE(quieto());
  // The third value holds the answer back until soltar() is called, which gives time to look at
  // the page while it loads. The script has to be set before the click that sends the request.
  adm.roteirizar(QStringLiteral("GET /atividade"), {200, {}, true});
  ASSERT_TRUE(clicar(QStringLiteral("admin-contador-1")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return adm.seguradas(QStringLiteral("GET /atividade")) == 1; }, 5000));
  ASSERT_TRUE(vivo());
  // During the first load the page has the progress bar and no totals at all, instead of totals of
  // zero.
  EXPECT_TRUE(item(QStringLiteral("atividade-carregando")));
  EXPECT_FALSE(item(QStringLiteral("atividade-metricas")));
  foto(QStringLiteral("atividade_carregando"));
  ASSERT_TRUE(adm.soltar(QStringLiteral("GET /atividade")));
  ASSERT_TRUE(vivoPronto());
  AtividadeAdminPageState *vm = vivo();
  EXPECT_TRUE(vm->privacidade());
  EXPECT_EQ(vm->dias(), 30);
  // The whole query is compared, so an extra or reordered parameter fails here too.
  EXPECT_EQ(consulta(atividades().last()).toString(), QStringLiteral("janela=90&dias=30"));
  EXPECT_EQ(metrica(vm->metricas(), 0), QStringLiteral("3"));
  EXPECT_TRUE(item(QStringLiteral("atividade-ao-vivo")));
  EXPECT_EQ(item(QStringLiteral("atividade-atualizado"))->property("texto").toString(),
            QStringLiteral("Atualizado ") + kAgora.toLocalTime().toString(QStringLiteral("HH:mm:ss")));
  // The masked names number the places on screen, not the accounts, so they always run 1, 2, 3
  // from the top.
  EXPECT_EQ(nomesDasContas(), (QStringList{"Conta protegida 1", "Conta protegida 2", "Conta protegida 3"}));
  foto(QStringLiteral("atividade_mascarada"));

  const int antes = int(atividades().size());
  // The new totals differ from the old ones in every figure, so the wait below can only end with
  // the second answer.
  adm.resumo = QJsonObject{{"usuarios_online", 41}, {"aparelhos_online", 7}, {"tokens_hoje", 1234567}};
  ASSERT_EQ(relogio.tique(), 1);
  // Checked right after the tick, while its request is still out, and again after the answer: a
  // silent load must not raise the flag at either point.
  EXPECT_FALSE(vm->carregando());
  ASSERT_TRUE(QTest::qWaitFor([&] { return metrica(vm->metricas(), 0) == u"41"; }, 5000));
  EXPECT_EQ(int(atividades().size()), antes + 1);
  EXPECT_EQ(metrica(vm->metricas(), 2), QStringLiteral("1.234.567"));
  EXPECT_FALSE(vm->carregando());

  // The chip's load held: the progress shows until it is answered.
  adm.roteirizar(QStringLiteral("GET /atividade"), {200, {}, true});
  ASSERT_TRUE(clicar(QStringLiteral("atividade-periodo-7")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return adm.seguradas(QStringLiteral("GET /atividade")) == 1; }, 5000));
  EXPECT_TRUE(vm->carregando());
  EXPECT_TRUE(item(QStringLiteral("atividade-carregando")));
  ASSERT_TRUE(adm.soltar(QStringLiteral("GET /atividade")));
  ASSERT_TRUE(vivoPronto());
  EXPECT_EQ(consulta(atividades().last()).queryItemValue(QStringLiteral("dias")), QStringLiteral("7"));
  EXPECT_EQ(vm->modelos()[0].toMap()[QStringLiteral("texto")].toString(), QStringLiteral("63.000"));
  // The home's tiles open both pages.
  QTest::keyClick(janela, Qt::Key_Escape);
  // Waiting for the page to go is not enough: the home's tile must be back and the stack at rest
  // before the next click counts.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !vivo() && item(QStringLiteral("admin-gestao-1")); }, 5000));
  ASSERT_TRUE(quieto());
  ASSERT_TRUE(clicar(QStringLiteral("admin-gestao-1")));
  ASSERT_TRUE(vivoPronto());
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !vivo() && item(QStringLiteral("admin-operacao-0")); }, 5000));
  ASSERT_TRUE(quieto());
  ASSERT_TRUE(clicar(QStringLiteral("admin-operacao-0")));
  ASSERT_TRUE(relatorioPronto());
}

// A silent load sent before a change to 7 days and answered after the
// 7-day load: the 7-day figures stay. A tick that finds a silent load
// still running sends nothing; three fast presses end in one state.
TEST_P(Atividade, RespostaAntigaNaoSobrepoe) {
  ASSERT_TRUE(abrirAtividade());
  AtividadeAdminPageState *vm = vivo();
  AdministracaoFalsa &adm = servico.administracao();
  // Holds the next answer only, so the silent load hangs while the 7-day load sent after it is
  // answered at once.
  adm.roteirizar(QStringLiteral("GET /atividade"), {200, {}, true});
  ASSERT_EQ(relogio.tique(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return adm.seguradas(QStringLiteral("GET /atividade")) == 1; }, 5000));
  const int antes = int(atividades().size());
  // The timer is alive and does tick, hence the 1; it is the page that sends nothing while its
  // earlier silent load is unanswered. The count of requests shows it.
  ASSERT_EQ(relogio.tique(), 1);
  tela::assentar();
  EXPECT_EQ(int(atividades().size()), antes);

  // A chip's load does not wait for the silent one still held. If it did, vivoPronto() would run
  // out of time here.
  ASSERT_TRUE(clicar(QStringLiteral("atividade-periodo-7")));
  ASSERT_TRUE(vivoPronto());
  EXPECT_EQ(vm->modelos()[0].toMap()[QStringLiteral("texto")].toString(), QStringLiteral("63.000"));
  // The older answer, with the figures of 30 days, arrives only now. Were it taken, the first
  // model would jump from 63.000 to 270.000.
  ASSERT_TRUE(adm.soltar(QStringLiteral("GET /atividade")));
  ASSERT_TRUE(respondidas());
  tela::assentar();
  EXPECT_EQ(vm->modelos()[0].toMap()[QStringLiteral("texto")].toString(), QStringLiteral("63.000"));
  EXPECT_FALSE(vm->carregando());

  // Three presses: the last period's figures, no progress left.
  for (const char *c : {"atividade-periodo-90", "atividade-periodo-30", "atividade-periodo-90"})
    ASSERT_TRUE(clicar(QString::fromLatin1(c)));
  // The last press decides: 90 days at 9.000 tokens a day give 810.000. respondidas() makes sure
  // the two earlier loads have been answered too, so a late one would have had its chance to
  // overwrite.
  ASSERT_TRUE(vivoPronto());
  ASSERT_TRUE(respondidas());
  tela::assentar();
  EXPECT_EQ(vm->dias(), 90);
  EXPECT_FALSE(vm->carregando());
  EXPECT_EQ(vm->modelos()[0].toMap()[QStringLiteral("texto")].toString(), QStringLiteral("810.000"));
}

// 25 models: five lines, "Ver ranking completo · 25" opens lines 6 to 20.
TEST_P(Atividade, RankingCompleto) {
  AdministracaoFalsa &adm = servico.administracao();
  // The lists are replaced before the page opens, so its first load already brings them. The
  // languages are left empty to check further down that their section still shows.
  adm.modelos = QJsonArray();
  for (int i = 0; i < 25; ++i) adm.modelos.append(modelo(i));
  adm.linguagens = QJsonArray();
  ASSERT_TRUE(abrirAtividade());
  QQuickItem *lista = item(QStringLiteral("atividade-lista"));
  ASSERT_TRUE(lista);
  // A list view creates only the items near its visible part, so the ranking has to be scrolled
  // into view before it can be found.
  QMetaObject::invokeMethod(lista, "positionViewAtEnd");
  tela::assentar(janela);
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ranking-modelos-completo")); }, 3000));
  EXPECT_EQ(item(QStringLiteral("ranking-modelos-completo"))->property("Accessible.name").toString(), QString());
  // The name is asked of the accessibility interface, which is what a screen reader gets, button
  // text and count together.
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(QStringLiteral("ranking-modelos-completo")));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Ver ranking completo · 25"));
  EXPECT_TRUE(item(QStringLiteral("ranking-modelos-linha-5")));
  EXPECT_FALSE(item(QStringLiteral("ranking-modelos-linha-6")));
  ASSERT_TRUE(clicar(QStringLiteral("ranking-modelos-completo")));
  tela::assentar(janela);
  EXPECT_TRUE(item(QStringLiteral("ranking-modelos-linha-6")));
  EXPECT_TRUE(item(QStringLiteral("ranking-modelos-linha-20")));
  EXPECT_FALSE(item(QStringLiteral("ranking-modelos-linha-21")));
  EXPECT_TRUE(item(QStringLiteral("ranking-linguagens")));
  QMetaObject::invokeMethod(lista, "positionViewAtEnd");
  foto(QStringLiteral("atividade_ranking"));
  // The first model's total of 1000 a day over 30 days reads 30.000. The calls and users are not
  // multiplied by the period.
  const QStringList nomes = nomesAcessiveis();
  EXPECT_TRUE(nomes.contains(QStringLiteral("#1 modelo-0, 30.000, 10 chamadas · 2 usuários | ")))
      << nomes.filter(QStringLiteral("modelo-")).join(QLatin1Char('\n')).toStdString();
}

// Search, plan, platform and language filters, four orders, an open card
// kept by its place after a refresh, "Limpar filtros" keeping the order,
// and the privacy bar and the eye flipping the names; masked, the screen
// reader reads no name or initials.
TEST_P(Atividade, ContasOnline) {
  ASSERT_TRUE(abrirAtividade());
  AtividadeAdminPageState *vm = vivo();
  // Privacy off through the eye: the tokens-today order.
  ASSERT_TRUE(clicar(QStringLiteral("atividade-privacidade")));
  EXPECT_FALSE(vm->privacidade());
  // The real names now stand where the masked ones did.
  EXPECT_EQ(nomesDasContas(), (QStringList{"Bruno Lima", "Ana Souza", "Carla Dias"}));
  foto(QStringLiteral("atividade_visivel"));

  ASSERT_TRUE(item(QStringLiteral("atividade-busca")));
  // digitar() sends its keys to the window, so the search field must have the focus before it is
  // called.
  item(QStringLiteral("atividade-busca"))->forceActiveFocus();
  digitar(QStringLiteral("PYTHON"));
  EXPECT_EQ(nomesDasContas(), QStringList{"Ana Souza"});
  EXPECT_TRUE(vm->temFiltros());
  ASSERT_TRUE(clicar(QStringLiteral("atividade-limpar-busca")));
  EXPECT_EQ(vm->busca(), QString());

  // Each filter is cleared again before the next is set, so the names listed come from one filter
  // alone. The button itself must show the value chosen.
  ASSERT_TRUE(escolher("plano", QStringLiteral("Max")));
  EXPECT_EQ(nomesDasContas(), QStringList{"Bruno Lima"});
  EXPECT_EQ(texto(QStringLiteral("filtro-plano")), QStringLiteral("Max"));
  ASSERT_TRUE(escolher("plano", QString()));
  ASSERT_TRUE(escolher("plataforma", QStringLiteral("android")));
  EXPECT_EQ(nomesDasContas(), QStringList{"Ana Souza"});
  ASSERT_TRUE(escolher("plataforma", QString()));
  ASSERT_TRUE(escolher("linguagem", QStringLiteral("Rust")));
  EXPECT_EQ(nomesDasContas(), QStringList{"Bruno Lima"});

  // The four orders, from the sort menu.
  struct Ordem {
    const char *valor;
    QStringList nomes;
  } ordens[] = {{"1", {"Ana Souza", "Bruno Lima", "Carla Dias"}}, {"2", {"Ana Souza", "Bruno Lima", "Carla Dias"}},
                {"3", {"Ana Souza", "Bruno Lima", "Carla Dias"}}, {"0", {"Bruno Lima", "Ana Souza", "Carla Dias"}}};
  ASSERT_TRUE(escolher("linguagem", QString()));
  for (const Ordem &o : ordens) {
    ASSERT_TRUE(escolher("ordem", QString::fromLatin1(o.valor))) << o.valor;
    EXPECT_EQ(nomesDasContas(), o.nomes) << o.valor;
  }
  ASSERT_TRUE(escolher("ordem", QStringLiteral("3")));
  ASSERT_TRUE(escolher("plano", QStringLiteral("Pro")));
  // Clearing removes the plan just chosen but must leave order 3, the one by devices, which the
  // refresh below depends on.
  ASSERT_TRUE(clicar(QStringLiteral("atividade-limpar-filtros")));
  EXPECT_FALSE(vm->temFiltros());
  EXPECT_EQ(vm->ordem(), 3);
  EXPECT_EQ(nomesDasContas(), (QStringList{"Ana Souza", "Bruno Lima", "Carla Dias"}));

  // The second card open, then a refresh that moves Carla ahead of Ana:
  // the second place stays open with whoever stands there.
  tela::assentar(janela);
  // Cards are named by their place from 0, so this opens the second one, Bruno's at this point.
  ASSERT_TRUE(clicar(QStringLiteral("atividade-conta-1-abrir")));
  ASSERT_TRUE(item(QStringLiteral("atividade-conta-1-detalhes")));
  EXPECT_FALSE(item(QStringLiteral("atividade-conta-0-detalhes")));
  foto(QStringLiteral("atividade_cartao_aberto"));
  AdministracaoFalsa &adm = servico.administracao();
  // toObject() gives a copy, so the changed account must be written back into the list. Five
  // devices put Carla first in the current order, and the list becomes Carla, Ana, Bruno.
  QJsonObject carla = adm.online[2].toObject();
  carla["aparelhos_online"] = 5;
  adm.online[2] = carla;
  ASSERT_EQ(relogio.tique(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return nomesDasContas().value(0) == u"Carla Dias"; }, 5000));
  tela::assentar(janela);
  // Place 1 now holds Ana, and it is her card that is open. A page that tied the open card to the
  // account would fail here, as would one that closed it on refresh.
  EXPECT_TRUE(item(QStringLiteral("atividade-conta-1-detalhes")));
  EXPECT_FALSE(item(QStringLiteral("atividade-conta-0-detalhes")));

  // The privacy bar masks again; the tree names no account.
  ASSERT_TRUE(clicar(QStringLiteral("atividade-barra-privacidade")));
  EXPECT_TRUE(vm->privacidade());
  // Names and descriptions of the whole accessibility tree are collected, so a real name left in
  // either, on any item of the window, is caught below.
  const QStringList nomes = nomesAcessiveis();
  for (const QString &n : nomes)
    for (const char *proibido : {"Ana", "Bruno", "Carla", "Souza"}) EXPECT_FALSE(n.contains(QString::fromLatin1(proibido))) << n.toStdString();
  // After the refresh the second place is Ana's: her figures may be read, only her identity is
  // hidden. Her 1h 5min is 3900 seconds.
  EXPECT_TRUE(nomes.contains(QStringLiteral("Conta protegida 2 | Pro, 1h 5min, 2 Aparelhos, 12.000 tokens hoje, 340.000 Tokens no período")))
      << nomes.join(QLatin1Char('\n')).toStdString();
  for (const QString &t : {QStringLiteral("usuários online: 3"), QStringLiteral("#1 claude-sonnet, 270.000, 300 chamadas · 40 usuários | ")})
    EXPECT_TRUE(std::any_of(nomes.begin(), nomes.end(), [&](const QString &n) { return n.startsWith(t); })) << t.toStdString();
  foto(QStringLiteral("atividade_remascarada"));
}

// Demoted: the next load, a silent one, shows the refusal with no figures
// or accounts; the clock keeps ticking and a later success shows them.
TEST_P(Atividade, RecusaEsvaziaEVolta) {
  ASSERT_TRUE(abrirAtividade());
  AtividadeAdminPageState *vm = vivo();
  // The role changes only on the server's side. The page still believes it is an administrator's
  // until its next request is refused.
  servico.definirPapel(chave, QStringLiteral("user"));
  ASSERT_EQ(relogio.tique(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->erro().isEmpty(); }, 5000));
  // The server's own message must end the text, whatever the page puts before it, and no
  // exception's type name may leak to the front.
  EXPECT_TRUE(vm->erro().endsWith(QStringLiteral("Só administradores."))) << vm->erro().toStdString();
  EXPECT_FALSE(vm->erro().startsWith(QStringLiteral("Exception")));
  // A refusal clears what was already on screen, even though the load was silent: an account that
  // lost the right must not keep reading the old figures.
  EXPECT_EQ(vm->nContas(), 0);
  EXPECT_EQ(vm->nModelos(), 0);
  EXPECT_EQ(metrica(vm->metricas(), 0), QStringLiteral("0"));
  EXPECT_TRUE(item(QStringLiteral("atividade-erro")));
  EXPECT_FALSE(item(QStringLiteral("atividade-conta-0")));
  foto(QStringLiteral("atividade_recusada"));
  servico.definirPapel(chave, QStringLiteral("admin"));
  // The 1 proves that the refusal did not stop the timer. The next tick alone brings the accounts
  // back, with no click.
  ASSERT_EQ(relogio.tique(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm->erro().isEmpty() && vm->nContas() == 3; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("atividade-conta-0")); }, 3000));

  // A failure of a silent load that is not a refusal changes nothing.
  servico.administracao().roteirizar(QStringLiteral("GET /atividade"), {500, R"({"error": {"message": "caiu"}})", false});
  ASSERT_EQ(relogio.tique(), 1);
  ASSERT_TRUE(respondidas());
  tela::assentar();
  EXPECT_TRUE(vm->erro().isEmpty());
  EXPECT_EQ(vm->nContas(), 3);

  // The report refused too: no report and no export.
  // Back to the home, whose tile opens the report.
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !vivo() && item(QStringLiteral("admin-operacao-0")); }, 10000));
  ASSERT_TRUE(quieto());
  ASSERT_TRUE(clicar(QStringLiteral("admin-operacao-0")));
  ASSERT_TRUE(relatorioPronto());
  // Export is possible with a report loaded; checking that first gives meaning to the refusal
  // below.
  EXPECT_TRUE(relatorio()->podeExportar());
  servico.definirPapel(chave, QStringLiteral("user"));
  ASSERT_TRUE(clicar(QStringLiteral("relatorio-atualizar")));
  ASSERT_TRUE(relatorioPronto());
  EXPECT_TRUE(relatorio()->erro().endsWith(QStringLiteral("Só administradores.")));
  EXPECT_FALSE(relatorio()->podeExportar());
  // The button stays on screen but disabled, so item() must still find it.
  EXPECT_FALSE(item(QStringLiteral("relatorio-exportar"))->isEnabled());
  EXPECT_TRUE(item(QStringLiteral("relatorio-erro")));
  foto(QStringLiteral("relatorio_recusado"));
}

// The report: "dias=30" alone first; a chip, a range (no chip selected)
// and a plan on the wire; sorting by tokens reorders every section with no
// request; a section of 25 rows shows 20.
TEST_P(Atividade, RelatorioPedidosEOrdem) {
  AdministracaoFalsa &adm = servico.administracao();
  // Accounts rise while tokens fall, so the two sorts lead with opposite cities: Cidade 24 by
  // accounts, Cidade 0 by tokens. With 25 rows the limit of 20 also comes into play.
  QJsonArray cidades;
  for (int i = 0; i < 25; ++i)
    cidades.append(QJsonObject{{"cidade", QStringLiteral("Cidade %1").arg(i)}, {"pais", "BR"}, {"contas", i}, {"tokens", 100 - i}});
  // Set before the page opens, as the sort works on the report already received and asks for
  // nothing new.
  adm.relatorio["cidades"] = cidades;
  controle.abrirPagina(QStringLiteral("admin-Gerenciamento de contas"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("admin-relatorios")); }, 10000));
  ASSERT_TRUE(quieto());
  ASSERT_TRUE(clicar(QStringLiteral("admin-relatorios")));
  ASSERT_TRUE(relatorioPronto());
  RelatorioUsoPageState *vm = relatorio();
  ASSERT_EQ(relatorios().size(), 1);
  // With no plan and no range chosen, neither appears in the query, not even as an empty
  // parameter.
  EXPECT_EQ(consulta(relatorios()[0]).toString(), QStringLiteral("dias=30"));
  EXPECT_TRUE(item(QStringLiteral("relatorio-dias-30"))->property("checked").toBool());
  EXPECT_EQ(metrica(vm->metricas(), 0), QStringLiteral("1.234"));
  // Gives the rows of one section as the page shows them, already sorted and cut, or an empty list
  // when the section is not there. It reads the state anew at each call, so it can be used before
  // and after a sort.
  auto secao = [&](const char *chave) {
    for (const QVariant &s : vm->secoes())
      if (s.toMap()[QStringLiteral("chave")] == QString::fromLatin1(chave)) return s.toMap()[QStringLiteral("linhas")].toList();
    return QVariantList();
  };
  auto rotulo = [](const QVariantList &l, int i) { return l[i].toMap()[QStringLiteral("rotulo")].toString(); };
  EXPECT_EQ(secao("cidades").size(), 20);
  EXPECT_EQ(rotulo(secao("cidades"), 0), QStringLiteral("Cidade 24, BR"));
  EXPECT_EQ(rotulo(secao("modos"), 0), QStringLiteral("Zade"));
  // Unlike the ranking's lines, these rows are named from 0, so 19 is the twentieth and last.
  EXPECT_TRUE(item(QStringLiteral("relatorio-secao-cidades-linha-19")));
  EXPECT_FALSE(item(QStringLiteral("relatorio-secao-cidades-linha-20")));
  foto(QStringLiteral("relatorio"));

  ASSERT_TRUE(clicar(QStringLiteral("relatorio-ordem-tokens")));
  // Still the one request from opening the page: the sort is done on this side. The modes change
  // their leader as well, which shows that the sort is not for the cities only.
  EXPECT_EQ(relatorios().size(), 1);
  EXPECT_EQ(rotulo(secao("cidades"), 0), QStringLiteral("Cidade 0, BR"));
  EXPECT_EQ(rotulo(secao("modos"), 0), QStringLiteral("Code"));

  ASSERT_TRUE(clicar(QStringLiteral("relatorio-dias-7")));
  ASSERT_TRUE(relatorioPronto());
  EXPECT_EQ(consulta(relatorios().last()).toString(), QStringLiteral("dias=7"));

  // The range through the picker, by keyboard: three days back for the
  // first day; the last starts at today, Right is held there, Left takes
  // yesterday.
  ASSERT_TRUE(clicar(QStringLiteral("relatorio-faixa")));
  // The picker opens in two steps, first day and then last day, each a popup of its own. Keys sent
  // before the second has opened would be lost or reach the wrong one.
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("relatorio-seletor-inicio")));
  tela::assentar(janela);
  foto(QStringLiteral("relatorio_seletor"));
  for (int i = 0; i < 3; ++i) QTest::keyClick(janela, Qt::Key_Left);
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("relatorio-seletor-fim")));
  tela::assentar(janela);
  QTest::keyClick(janela, Qt::Key_Right);
  QTest::keyClick(janela, Qt::Key_Left);
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(relatorioPronto());
  // The picker counts days in local time, so the expected dates start from the local date of the
  // fixed moment. The range therefore runs from three days ago to yesterday.
  const QDate hoje = kAgora.toLocalTime().date();
  // The period chosen before, 7 days, is still sent along with the range.
  const QUrlQuery q = consulta(relatorios().last());
  EXPECT_EQ(q.toString(), QStringLiteral("dias=7&de=%1&ate=%2")
                              .arg(hoje.addDays(-3).toString(Qt::ISODate), hoje.addDays(-1).toString(Qt::ISODate)));
  EXPECT_TRUE(vm->temFaixa());
  for (int d : {7, 30, 90, 365}) EXPECT_FALSE(item(QStringLiteral("relatorio-dias-%1").arg(d))->property("checked").toBool()) << d;

  // Escape on the picker changes nothing.
  const int n = int(relatorios().size());
  ASSERT_TRUE(clicar(QStringLiteral("relatorio-faixa")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("relatorio-seletor-inicio")));
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);
  EXPECT_EQ(int(relatorios().size()), n);

  // Set through the state object instead of the menu; what is under test is the request and the
  // position of the plan in the list.
  vm->escolherPlano(QStringLiteral("pro"));
  ASSERT_TRUE(relatorioPronto());
  EXPECT_EQ(consulta(relatorios().last()).queryItemValue(QStringLiteral("plano")), QStringLiteral("pro"));
  EXPECT_EQ(vm->indiceDoPlano(), 2);
  // A chip drops the range but keeps the plan, so the query has "dias" and "plano" and neither
  // "de" nor "ate".
  ASSERT_TRUE(clicar(QStringLiteral("relatorio-dias-30")));
  ASSERT_TRUE(relatorioPronto());
  EXPECT_FALSE(vm->temFaixa());
  EXPECT_EQ(consulta(relatorios().last()).toString(), QStringLiteral("dias=30&plano=pro"));
}

// "Exportar CSV" opens the save dialog; the file saved holds every row with
// the byte-order mark, CR LF, the header, quoted cells and formulas made
// text; a "de" of "../../x" saves under a clean name in the private folder.
TEST_P(Atividade, RelatorioExportaCsv) {
  AdministracaoFalsa &adm = servico.administracao();
  QJsonArray cidades;
  for (int i = 0; i < 25; ++i) cidades.append(QJsonObject{{"cidade", QStringLiteral("C%1").arg(i)}, {"pais", "BR"}, {"contas", i}});
  // The last two cities carry the hard cells: a comma, a region that begins like a formula, inner
  // quotes, a semicolon and a line break. The -3 is a number and must come out without an
  // apostrophe.
  cidades.append(QJsonObject{{"cidade", "São Paulo, SP"}, {"regiao", "=1+1"}, {"pais", "BR"}, {"contas", 1}});
  cidades.append(QJsonObject{{"cidade", "diz \"oi\"; tchau\r\nfim"}, {"pais", "br"}, {"contas", -3}});
  adm.relatorio["cidades"] = cidades;
  controle.abrirPagina(QStringLiteral("admin-Visão geral"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("admin-operacao-0")); }, 10000));
  ASSERT_TRUE(quieto());
  ASSERT_TRUE(clicar(QStringLiteral("admin-operacao-0")));
  ASSERT_TRUE(relatorioPronto());
  ASSERT_TRUE(relatorio()->podeExportar());

  QTemporaryDir saida;
  destino = saida.filePath(QStringLiteral("relatorio.csv"));
  ASSERT_TRUE(clicar(QStringLiteral("relatorio-exportar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(*destino); }, 10000));
  ASSERT_EQ(sugestoes.size(), 1);
  // The stand-in's days are UTC's.
  const QString de = kAgora.toUTC().date().addDays(-29).toString(Qt::ISODate);
  EXPECT_TRUE(sugestoes[0].endsWith(QStringLiteral("vexora-relatorio-%1-%2.csv").arg(de, kAgora.toUTC().date().toString(Qt::ISODate))))
      << sugestoes[0].toStdString();
  QFile f(*destino);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  f.close();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  // The mark takes the first three bytes, so the header must begin exactly at the fourth.
  EXPECT_TRUE(bytes.mid(3).startsWith("secao,chave,pais,pais_nome,regiao,cidade,contas,sessoes,chamadas,tokens,de,ate,plano\r\n"));
  EXPECT_TRUE(bytes.contains(",\"São Paulo, SP\","));
  EXPECT_TRUE(bytes.contains(",'=1+1,"));
  EXPECT_TRUE(bytes.contains("\"diz \"\"oi\"\"; tchau\r\nfim\",-3,"));
  // 2 countries, 27 cities, 3 modes, 2 platforms, the header.
  EXPECT_EQ(bytes.count("\r\npaises,") + bytes.count("\r\ncidades,") + bytes.count("\r\nmodos,") + bytes.count("\r\nplataformas,"), 34);

  // A spreadsheet reads the formula as text.
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  // This part runs only on a machine that has soffice; elsewhere the byte checks above stand
  // alone.
  if (!soffice.isEmpty()) {
    // A profile folder of its own keeps the conversion apart from the user's settings and from an
    // instance already open.
    QTemporaryDir perfil, html;
    QProcess p;
    p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + perfil.path(), QStringLiteral("--headless"),
                      QStringLiteral("--infilter=CSV:44,34,76,1"), QStringLiteral("--convert-to"), QStringLiteral("html"),
                      QStringLiteral("--outdir"), html.path(), *destino});
    // qWaitFor keeps the event loop turning while the process works, which a blocking wait would
    // not. The limit is two minutes, since a first start builds the whole profile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 120000));
    QFile h(html.filePath(QStringLiteral("relatorio.html")));
    ASSERT_TRUE(h.open(QIODevice::ReadOnly)) << p.readAllStandardError().toStdString();
    const QString pagina = QString::fromUtf8(h.readAll());
    // The quoted city whole, and the guarded formula kept as its text.
    EXPECT_TRUE(pagina.contains(QStringLiteral(">São Paulo, SP</td>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral(">'=1+1</td>")));
  }

  // "../../x" as "de": a clean name, and nothing written outside the
  // program's folder.
  QJsonObject r = adm.relatorio;
  // The report's own dates and plan name the file, not what the page asked for, so hostile text
  // here goes straight into the name suggested.
  r["de"] = "../../x";
  r["ate"] = "a\\b";
  r["plano"] = "";
  adm.roteirizar(QStringLiteral("GET /relatorio-uso"), {200, QJsonDocument(r).toJson(QJsonDocument::Compact), false});
  ASSERT_TRUE(clicar(QStringLiteral("relatorio-atualizar")));
  ASSERT_TRUE(relatorioPronto());
  // A new path is needed: the wait below looks for the file's existence, and the first export's
  // file would satisfy it at once.
  destino = saida.filePath(QStringLiteral("segundo.csv"));
  ASSERT_TRUE(clicar(QStringLiteral("relatorio-exportar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(*destino); }, 10000));
  // The slashes and the backslash each became a hyphen, so the name has no folder in it and
  // fileName() returns the whole of it.
  EXPECT_EQ(QFileInfo(sugestoes.last()).fileName(), QStringLiteral("vexora-relatorio-..-..-x-a-b.csv"));
  const QString pasta = operacoes::pastaDasExportacoes();
  // Neither the group nor others may read or write in the folder that keeps the exports.
  EXPECT_EQ(QFileInfo(pasta).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
  QStringList escritos;
  // Subfolders are searched as well, so a file written one level down would appear in the list and
  // break the comparison.
  QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) escritos << QFileInfo(it.next()).fileName();
  // The iterator promises no order, so the names are sorted first. A dot sorts before a digit,
  // which puts the second export's name ahead of the dated one.
  escritos.sort();
  EXPECT_EQ(escritos, (QStringList{QStringLiteral("vexora-relatorio-..-..-x-a-b.csv"),
                                   QStringLiteral("vexora-relatorio-%1-%2.csv").arg(de, kAgora.toUTC().date().toString(Qt::ISODate))}));
  EXPECT_FALSE(QFileInfo::exists(QDir(pasta).filePath(QStringLiteral("../../x"))));
}

// By keyboard: the header's buttons, the privacy bar, the period chips,
// the filters and a card, Enter opening and Escape closing a menu; the
// wide and narrow layouts at 850 and 849.
TEST_P(Atividade, TecladoELarguras) {
  ASSERT_TRUE(abrirAtividade());
  tela::assentar(janela);
  QQuickItem *inicio = item(QStringLiteral("atividade-privacidade"));
  ASSERT_TRUE(inicio);
  // The walk starts from the eye button, which itself is not in the list expected: the first Tab
  // already leaves it.
  inicio->forceActiveFocus();
  QStringList caminho;
  for (int n = 0; n < 13; ++n) {
    QTest::keyClick(janela, Qt::Key_Tab);
    // An empty name is recorded when nothing has the focus, so a gap in the chain shows up at its
    // place in the message instead of crashing the test.
    caminho << (janela->activeFocusItem() ? janela->activeFocusItem()->objectName() : QString());
  }
  EXPECT_EQ(caminho, (QStringList{"atividade-atualizar", "atividade-barra-privacidade", "atividade-periodo-7", "atividade-periodo-30",
                                  "atividade-periodo-90", "atividade-busca", "filtro-plano", "filtro-plataforma", "filtro-linguagem",
                                  "filtro-ordem", "atividade-conta-0-abrir", "atividade-conta-1-abrir", "atividade-conta-2-abrir"}))
      << caminho.join(QLatin1Char(' ')).toStdString();
  item(QStringLiteral("filtro-plano"))->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("menu-filtro-plano")));
  QTest::keyClick(janela, Qt::Key_Escape);
  // A closed menu can still be found in the tree, so the wait reads its "opened" property instead
  // of expecting it to vanish.
  ASSERT_TRUE(QTest::qWaitFor([&] { QObject *m = tela::achar(janela, QStringLiteral("menu-filtro-plano")); return m && !m->property("opened").toBool(); }, 3000));
  item(QStringLiteral("atividade-conta-0-abrir"))->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Return);
  tela::assentar(janela);
  EXPECT_TRUE(item(QStringLiteral("atividade-conta-0-detalhes")));

  // The list's own width decides: 850 with the heads, 849 without.
  for (int largura : {850, 849}) {
    // Only a first guess at the window's width. The list is measured after it and the window
    // corrected by the difference, because other parts of the page may take width as well.
    janela->resize(largura + 32, 860);
    tela::assentar(janela);
    QQuickItem *lista = item(QStringLiteral("atividade-lista"));
    ASSERT_TRUE(lista);
    // The width that decides is the list's, held at 1220, less 32 of margins. With a list 900 wide
    // that is 868, so for 850 the next line makes the window 18 narrower.
    const int miolo = int(std::min<double>(lista->width(), 1220) - 32);
    janela->resize(janela->width() + (largura - miolo), 860);
    tela::assentar(janela);
    // The heads show from 850 on and are gone at 849, so one pixel on each side pins the limit.
    EXPECT_EQ(bool(item(QStringLiteral("atividade-cabecalho-contas"))), largura >= 850) << largura;
    foto(QStringLiteral("atividade_%1").arg(largura));
    ASSERT_TRUE(clicar(QStringLiteral("atividade-privacidade")));
    foto(QStringLiteral("atividade_%1_visivel").arg(largura));
    // The second click masks the names again, so the next width starts from the same state and its
    // first picture is masked.
    ASSERT_TRUE(clicar(QStringLiteral("atividade-privacidade")));
  }
  // Back to the home, whose tile opens the report.
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !vivo() && item(QStringLiteral("admin-operacao-0")); }, 10000));
  ASSERT_TRUE(quieto());
  ASSERT_TRUE(clicar(QStringLiteral("admin-operacao-0")));
  ASSERT_TRUE(relatorioPronto());
  for (int largura : {850, 849}) {
    // The report is only photographed at both widths; no item is checked for its layout.
    janela->resize(largura, 860);
    foto(QStringLiteral("relatorio_%1").arg(largura));
  }
  // The report's controls in order, and its rows read.
  item(QStringLiteral("relatorio-exportar"))->forceActiveFocus();
  // The focus was put on the export button, so the path recorded begins with the control after it
  // and seven Tabs end on the plan's menu.
  QStringList r;
  for (int n = 0; n < 7; ++n) {
    QTest::keyClick(janela, Qt::Key_Tab);
    r << (janela->activeFocusItem() ? janela->activeFocusItem()->objectName() : QString());
  }
  EXPECT_EQ(r, (QStringList{"relatorio-atualizar", "relatorio-dias-7", "relatorio-dias-30", "relatorio-dias-90", "relatorio-dias-365",
                            "relatorio-faixa", "relatorio-plano"}))
      << r.join(QLatin1Char(' ')).toStdString();
  // The city's label shows the country by its name here, and the row is read as one sentence with
  // its accounts and tokens.
  const QStringList nomes = nomesAcessiveis();
  EXPECT_TRUE(nomes.contains(QStringLiteral("São Paulo, SP, Brasil, 600 contas · 6.000.000 tk | ")))
      << nomes.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Temas, Atividade, ::testing::Values("claro", "escuro"));
