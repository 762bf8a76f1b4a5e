// The account record, the broadcasts and the sent notices in the program's
// root, against the account stand-in on the loopback: a row opens the
// record (a dialog on a wide window, a sheet at 899), the six tabs, the
// suspension with its confirmation, the password dialog, the receipt on the
// clipboard, the compact record, the broadcasts' dialogs and the sent
// notices, each in light and dark.
#include "core/conversa/app_state.h"
#include "support/pastas_de_teste.h"
#include "tools/servico/administracao_falsa.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/admin/admin_account_sheet.h"
#include "ui/admin/admin_page.h"
#include "ui/admin/admin_ui.h"
#include "ui/modulos_qml.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/raiz_da_admin.h"
#include "ui/admin/marcas_na_tela.h"
#include "ui/tela.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QTest>

namespace {

class FichaNaTela : public ComPastas, public ::testing::WithParamInterface<const char *> {
protected:
  // The order matters: the key has to exist before ligarConta can use it, and the accounts and the
  // clock are set before the window opens. A fatal failure here skips the test body, but
  // GoogleTest still runs TearDown.
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    chave = raizDaAdmin::criarAdministrador(servico);
    ASSERT_FALSE(chave.isEmpty());
    AdministracaoFalsa &adm = servico.administracao();
    // Names pass through fromUtf8 because they may hold accented letters. Each account is online
    // and was last active 600 seconds before the fixed clock set below, so a screen that shows the
    // elapsed time has ten minutes to show.
    const auto conta = [](const char *id, const char *nome, const char *email, const char *papel) {
      return QJsonObject{{"id", id},       {"nome", QString::fromUtf8(nome)}, {"email", email},
                         {"papel", papel}, {"online", true},                  {"ativo_em", 1'767'000'000 - 600}};
    };
    // The tests open records by name but match requests by id: "users/a1" in a request path is the
    // first account here. Changing an id or a name means changing both kinds of check.
    adm.contas = QJsonArray{conta("a1", "Ana Souza", "ana@correio.example.org", "user"),
                            conta("a2", "Mariana Dias", "mari@correio.example.org", "admin"),
                            conta("a5", "Caio Antigo", "caio@correio.example.org", "user")};
    // This must be the id of one of the accounts above; ContaLegadaMostraAFichaCompacta opens that
    // account by its name and expects the compact record.
    adm.contaLegada = QStringLiteral("a5");
    raizDaAdmin::ligarConta(servico, chave);
    GanchosDaAdmin &g = ganchosDaAdmin();
    // The clock stands still at the same second that ativo_em is counted from, so relative times
    // and pictures come out the same on each run.
    g.agora = [] { return QDateTime::fromSecsSinceEpoch(1'767'000'000); };

    // The window opens wide, at 1180, which gives the dialog form of the record; the test of the
    // sheet resizes it afterwards.
    janela = raizDaAdmin::abrir(qml, controle, avisosQml, GetParam(), QSize(1180, 900));
    ASSERT_TRUE(janela) << avisosQml.join(QLatin1Char('\n')).toStdString();
  }
  void TearDown() override {
    // The window is closed first, while the base fixture's set-up is still in place, and only then
    // does the base undo its own part.
    raizDaAdmin::fechar(controle, janela, avisosQml);
    ComPastas::TearDown();
  }

  // The tests read a null from here as "not on screen", so it serves both to find an item and to
  // check that one is gone.
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  // Settles the window before the picture is taken, then adds the theme to the name, so
  // "ficha_aba_0" becomes "ficha_aba_0-claro" and the two runs do not overwrite each other. The
  // icon check does not stop the test, so one loose mark still leaves the later pictures to be
  // taken.
  void foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, nome + QLatin1Char('-') + QString::fromLatin1(GetParam()));
    const QStringList soltas = marcas::semIcone(janela);
    EXPECT_TRUE(soltas.isEmpty()) << nome.toStdString() << ": " << soltas.join(QLatin1Char(' ')).toStdString();
  }
  // The state is looked up through the visible page on each call and not kept, so a page that was
  // closed gives null instead of an old pointer.
  AdminPageState *lista() {
    QQuickItem *p = item(QStringLiteral("AdminPage"));
    return p ? p->findChild<AdminPageState *>() : nullptr;
  }
  // The record's state hangs from the DifusaoDaAdmin found under the list page. Null means that
  // the page or that object is missing, so a wait that may run early tests the pointer before it
  // calls aberta().
  FichaContaAdminState *ficha() {
    QQuickItem *p = item(QStringLiteral("AdminPage"));
    DifusaoDaAdmin *d = p ? p->findChild<DifusaoDaAdmin *>() : nullptr;
    return d ? d->ficha() : nullptr;
  }
  // Ready means that the page exists and neither a first load nor a silent refresh is running. It
  // returns false after 10 s, and callers assert on it.
  bool abrirLista() {
    controle.abrirPagina(QStringLiteral("admin-Gerenciamento de contas"));
    return QTest::qWaitFor([&] { return lista() && !lista()->carregando() && !lista()->atualizando(); }, 10000);
  }
  // The row of that name.
  QQuickItem *linha(const QString &nome) {
    // Rows are named by position, and the position depends on the list's order, so the name is
    // compared instead. A missing index is skipped and does not end the search; rows from index 10
    // on are not looked at.
    for (int i = 0; i < 10; ++i) {
      QQuickItem *l = item(QStringLiteral("admin-conta-%1").arg(i));
      if (l && l->property("nome").toString() == nome) return l;
    }
    return nullptr;
  }
  // Settles first so that the click lands where the row is drawn. It then waits for the state to
  // say open and for the panel's item to be visible, since the later steps need both. A false
  // result covers a missing row, a failed click and a timeout.
  bool abrirFicha(const QString &nome) {
    tela::assentar(janela);
    QQuickItem *l = linha(nome);
    if (!l || !tela::clicar(janela, l)) return false;
    if (!QTest::qWaitFor([&] { return ficha() && ficha()->aberta() && item(QStringLiteral("FichaConta")); }, 10000))
      return false;
    tela::assentar(janela);
    return true;
  }
  // Counts the posts to any account through the wildcard path. Comparing it with 0 shows that a
  // cancelled action sent nothing, whichever account it was for.
  int postsDeConta() { return int(servico.pedidosDe(QStringLiteral("POST /v1/qb/admin/users/*")).size()); }
  // Types at the end of what the field already holds; it does not clear it, and the password test
  // depends on that. Characters go through toLatin1, so the text has to be Latin-1. It returns
  // void because ASSERT_TRUE requires it, and a failure here ends this helper, not the calling
  // test.
  void digitar(const QString &nome, const QString &texto) {
    QQuickItem *c = item(nome);
    ASSERT_TRUE(c) << nome.toStdString();
    c->forceActiveFocus();
    for (QChar ch : texto) QTest::keyClick(janela, ch.toLatin1());
  }

  // What a screen reader finds wrong inside the record's panel (the list
  // under it is the list's own test).
  QStringList faltasNaFicha() {
    QStringList faltas;
    QQuickItem *raiz = item(QStringLiteral("FichaConta"));
    // A missing record is reported as a fault; an empty list would let the test pass with nothing
    // examined.
    if (!raiz) return {QStringLiteral("sem ficha")};
    tela::cadaObjeto(raiz, [&](QObject *o) {
      auto *i = qobject_cast<QQuickItem *>(o);
      if (!tela::visivel(i) || i->opacity() == 0) return;
      // The types are matched by class name because they are Qt Quick's private C++ classes;
      // inherits() also accepts the QML types built on them. Placeholder text derives from the
      // text class, so it is ruled out by name, and a text inside a button is left to the button's
      // own name.
      const bool botao = i->inherits("QQuickAbstractButton");
      const bool texto = i->inherits("QQuickText") && !i->inherits("QQuickPlaceholderText") &&
                         tela::temLetra(i->property("text").toString()) && !tela::dentroDeBotao(i);
      if (!botao && !texto) return;
      // A text whose parent speaks for it is not read twice.
      for (QQuickItem *p = i->parentItem(); p && p != raiz; p = p->parentItem()) {
        QAccessibleInterface *pa = QAccessible::queryAccessibleInterface(p);
        // Only texts are excused by a named parent; a button must have its own name. The walk
        // stops before the panel itself, so a name on the whole record does not excuse the texts
        // in it.
        if (!botao && pa && !pa->text(QAccessible::Name).isEmpty()) return;
      }
      QAccessibleInterface *a = QAccessible::queryAccessibleInterface(i);
      const QString nome = a ? a->text(QAccessible::Name) : QString();
      // A button fails when its name has no letter, which catches one named by a symbol alone. A
      // text fails when it has no accessible interface or an empty name.
      if (botao && !tela::temLetra(nome)) faltas << i->objectName() + QStringLiteral(": botão sem nome");
      if (!botao && (!a || nome.isEmpty())) faltas << i->property("text").toString() + QStringLiteral(": texto escondido");
    });
    return faltas;
  }

  // Members are destroyed in reverse order, so the QML engine goes before the controller and the
  // service it worked with.
  ServicoDaConta servico;
  QString chave;
  ControleDaTela controle{false};
  QQmlApplicationEngine qml;
  // Null until raizDaAdmin::abrir succeeds. The fixture does not delete it; TearDown hands it to
  // fechar.
  QQuickWindow *janela = nullptr;
  QStringList avisosQml;
};

} // namespace

// A row opens its record once (a double click included) in a dialog: the
// header, six tabs, each drawn; "Suspender conta" asks the destructive
// confirmation (Escape cancels it), then sends, reloads and shows the
// badge and the event; the list reloads when the record closes.
TEST_P(FichaNaTela, LinhaAbreAFichaESuspendeComConfirmacao) {
  ASSERT_TRUE(abrirLista());
  QQuickItem *l = linha(QStringLiteral("Ana Souza"));
  ASSERT_TRUE(l);
  // The mouse event is sent to the window, so the row's centre is turned from item into scene
  // coordinates.
  const QPoint meio = l->mapToScene(QPointF(l->width() / 2, l->height() / 2)).toPoint();
  QTest::mouseDClick(janela, Qt::LeftButton, {}, meio);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ficha() && ficha()->aberta(); }, 10000));
  tela::assentar(janela);
  // Exactly one request: the second click of the pair must not load the record again.
  EXPECT_EQ(servico.pedidosDe(QStringLiteral("GET /v1/qb/admin/users/a1")).size(), 1);
  // A Qt Quick popup is a plain QObject and not an item, so the search by QQuickItem may give
  // null; the check accepts either result, and the QObject is the one whose properties are read.
  QQuickItem *painel = tela::achar<QQuickItem>(janela, QStringLiteral("admin-painel-ficha"));
  ASSERT_TRUE(painel || tela::achar<QObject>(janela, QStringLiteral("admin-painel-ficha")));
  QObject *popup = tela::achar<QObject>(janela, QStringLiteral("admin-painel-ficha"));
  EXPECT_TRUE(popup->property("largo").toBool());
  EXPECT_LE(popup->property("width").toDouble(), 960);
  QQuickItem *nome = item(QStringLiteral("ficha-nome"));
  ASSERT_TRUE(nome);
  EXPECT_EQ(nome->property("text").toString(), QStringLiteral("Ana Souza"));
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(clicar(QStringLiteral("ficha-aba-%1").arg(i))) << i;
    tela::assentar(janela);
    // Tabs 2 to 4 load their own data. The wait ends when the refresh button is enabled again, or
    // at once if the tab shows none, so that the picture does not catch the loading state.
    if (i >= 2 && i <= 4) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("admin-aba-atualizar")) ||
                                   item(QStringLiteral("admin-aba-atualizar"))->isEnabled(); }, 10000));
    }
    foto(QStringLiteral("ficha_aba_%1").arg(i));
    if (i == 1) {
      // The rest of "Uso": the chart and the model bars.
      QQuickItem *uso = item(QStringLiteral("ficha-uso"));
      ASSERT_TRUE(uso);
      // The lowest scroll position is the origin plus the content height minus the visible height:
      // origin 0, content 1500 and height 700 give 800. The origin is added because a list view's
      // content need not start at 0.
      uso->setProperty("contentY", uso->property("originY").toDouble() + uso->property("contentHeight").toDouble() -
                                       uso->height());
      foto(QStringLiteral("ficha_aba_1_fim"));
    }
  }
  // Hidden items are skipped, so this covers the header, the tabs and tab 5, the one the loop left
  // open.
  const QStringList faltas = faltasNaFicha();
  EXPECT_TRUE(faltas.isEmpty()) << faltas.join(u'\n').toStdString();

  // The action is on tab 5, which the loop opened last.
  ASSERT_TRUE(clicar(QStringLiteral("admin-acao-suspensao")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("admin-confirmacao")));
  foto(QStringLiteral("ficha_suspender"));
  QTest::keyClick(janela, Qt::Key_Escape);
  // The confirmation's button has to be gone before the checks. The record must still be open, so
  // one Escape closes only the topmost panel.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("admin-confirmacao-sim")); }, 3000));
  EXPECT_EQ(postsDeConta(), 0);
  EXPECT_TRUE(ficha()->aberta());
  ASSERT_TRUE(clicar(QStringLiteral("admin-acao-suspensao")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("admin-confirmacao")));
  ASSERT_TRUE(clicar(QStringLiteral("admin-confirmacao-sim")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ficha()->suspensa(); }, 10000));
  const auto posts = servico.pedidosDe(QStringLiteral("POST /v1/qb/admin/users/a1"));
  ASSERT_EQ(posts.size(), 1);
  // The whole body is compared, so an extra key or a missing "valor" fails as well; the order of
  // keys does not matter.
  EXPECT_EQ(posts[0].json(), (QJsonObject{{"acao", "desativar"}, {"valor", ""}}));
  tela::assentar(janela);
  // More than one object may carry this name, so every visible one is examined and a single match
  // on the accessible name is enough.
  bool selo = false;
  tela::cadaObjeto(janela, [&](QObject *o) {
    if (o->objectName() == u"ficha-selo" && o->property("visible").toBool()) {
      QAccessibleInterface *a = QAccessible::queryAccessibleInterface(o);
      selo = selo || (a && a->text(QAccessible::Name) == QStringLiteral("Acesso suspenso"));
    }
  });
  EXPECT_TRUE(selo);
  // "Histórico" shows the new event.
  ASSERT_TRUE(clicar(QStringLiteral("ficha-aba-4")));
  // The item found under this name holds one event's data map, so the wait ends when that event is
  // the suspension.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QQuickItem *l = item(QStringLiteral("admin-historico-lista"));
    return l && l->property("dados").toMap().value("titulo") == QStringLiteral("Conta suspensa");
  }, 10000));
  // Back to the tab with the actions, which the reactivation below needs.
  ASSERT_TRUE(clicar(QStringLiteral("ficha-aba-5")));
  QObject *barra = tela::achar<QObject>(janela, QStringLiteral("admin-contas-barra"));
  ASSERT_TRUE(barra);
  // The message is in a child of the bar, so the child's text is polled for up to 5 s.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return barra->findChild<QObject *>(QStringLiteral("textoDaBarra"))->property("text").toString() ==
           QStringLiteral("Feito. A pessoa foi avisada na caixa dela.");
  }, 5000));
  // The reactivation asks the plain confirmation.
  tela::assentar(janela);
  ASSERT_TRUE(clicar(QStringLiteral("admin-acao-suspensao")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("admin-confirmacao")));
  // The same button and the same dialog serve both directions; only "destrutiva" tells the
  // reactivation from the suspension.
  EXPECT_FALSE(tela::achar<QObject>(janela, QStringLiteral("admin-confirmacao"))->property("destrutiva").toBool());
  ASSERT_TRUE(clicar(QStringLiteral("admin-confirmacao-nao")));

  // Counted just before the record closes, so that the loads made earlier do not matter: "cargas +
  // 1" means that closing caused exactly one.
  const int cargas = int(servico.pedidosDe(QStringLiteral("GET /v1/qb/admin/users")).size());
  tela::assentar(janela);
  ASSERT_TRUE(clicar(QStringLiteral("ficha-fechar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ficha()->aberta(); }, 3000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return servico.pedidosDe(QStringLiteral("GET /v1/qb/admin/users")).size() == cargas + 1; }, 10000));
}

// At 899 the record is a bottom sheet with its handle.
TEST_P(FichaNaTela, JanelaEstreitaAbreAFolha) {
  // Resized before the page opens, so the record is built in its narrow form from the start.
  janela->resize(899, 900);
  ASSERT_TRUE(abrirLista());
  ASSERT_TRUE(abrirFicha(QStringLiteral("Ana Souza")));
  QObject *popup = tela::achar<QObject>(janela, QStringLiteral("admin-painel-ficha"));
  ASSERT_TRUE(popup);
  EXPECT_FALSE(popup->property("largo").toBool());
  EXPECT_TRUE(item(QStringLiteral("painel-alca")));
  foto(QStringLiteral("ficha_folha"));
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(clicar(QStringLiteral("ficha-aba-%1").arg(i))) << i;
    // Only tabs 2, 3 and 4 have a list to wait for; the others go straight to the picture.
    const char *lista = i == 2 ? "admin-conversas-lista" : i == 3 ? "admin-faturas-lista" : i == 4 ? "admin-historico-lista" : "";
    if (*lista) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return item(QString::fromLatin1(lista)); }, 10000)) << lista;
    }
    foto(QStringLiteral("ficha_folha_aba_%1").arg(i));
  }
  // The pager, by mouse, as a screen reader reads it.
  ASSERT_TRUE(clicar(QStringLiteral("ficha-aba-2")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("admin-conversas-lista")); }, 10000));
  QQuickItem *rolagem = item(QStringLiteral("admin-aba-rolagem-conversas"));
  ASSERT_TRUE(rolagem);
  tela::assentar(janela);
  // The pager sits at the end of the content, so the view is scrolled to the bottom before the
  // click. The window is settled first because the content height is final only then.
  rolagem->setProperty("contentY", rolagem->property("originY").toDouble() +
                                       rolagem->property("contentHeight").toDouble() - rolagem->height());
  tela::assentar(janela);
  ASSERT_TRUE(clicar(QStringLiteral("admin-pagina-proxima")));
  QQuickItem *paginador = nullptr;
  // The pager is looked up again on each poll, since loading a page may replace it; the last
  // pointer found is used below. The total fits ten a page: 47 makes four full pages and one of 7,
  // so five.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    paginador = item(QStringLiteral("admin-paginador"));
    return paginador && paginador->property("text").toString() == QStringLiteral("Página 2 de 5 · 47");
  }, 10000));
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(paginador);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Página 2 de 5 · 47"));
  tela::assentar(janela);
  EXPECT_TRUE(item(QStringLiteral("admin-pagina-anterior"))->isEnabled());
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ficha()->aberta(); }, 3000));
}

// A 7-character password keeps the dialog open and sends nothing; 8 sends
// "senha" once; the accessibility tree gives the fields' names, never the
// text; the fields are empty when the dialog opens again.
TEST_P(FichaNaTela, SenhaSoComOitoEInvisivelAoLeitor) {
  ASSERT_TRUE(abrirLista());
  ASSERT_TRUE(abrirFicha(QStringLiteral("Ana Souza")));
  ASSERT_TRUE(clicar(QStringLiteral("ficha-aba-5")));
  tela::assentar(janela);
  ASSERT_TRUE(clicar(QStringLiteral("admin-acao-senha")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("admin-senha-dialogo")));
  tela::assentar(janela);
  // Seven characters in both fields, equal to each other, so the length is the only reason left to
  // refuse.
  digitar(QStringLiteral("admin-senha-nova"), QStringLiteral("abc1234"));
  digitar(QStringLiteral("admin-senha-confirmacao"), QStringLiteral("abc1234"));
  ASSERT_TRUE(clicar(QStringLiteral("admin-senha-salvar")));
  tela::assentar(janela);
  // The save button still being there shows that the dialog stayed open.
  EXPECT_TRUE(item(QStringLiteral("admin-senha-salvar")));
  // One more character is added to what each field holds: "abc1234" becomes "abc12345", eight
  // characters.
  digitar(QStringLiteral("admin-senha-nova"), QStringLiteral("5"));
  digitar(QStringLiteral("admin-senha-confirmacao"), QStringLiteral("5"));
  foto(QStringLiteral("ficha_senha"));
  // Searched while both fields are filled. Looking for "abc1234" also finds the longer text, which
  // contains it.
  bool vazou = false;
  tela::arvore(QAccessible::queryAccessibleInterface(janela), [&](QAccessibleInterface *a) {
    for (QAccessible::Text t : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
      vazou = vazou || a->text(t).contains(QStringLiteral("abc1234"));
    // A field can give its content through the text interface even when its name, description and
    // value are clean, so that way is read too.
    if (QAccessibleTextInterface *ti = a->textInterface())
      vazou = vazou || ti->text(0, ti->characterCount()).contains(QStringLiteral("abc1234"));
  });
  EXPECT_FALSE(vazou);
  ASSERT_TRUE(clicar(QStringLiteral("admin-senha-salvar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return postsDeConta() == 1; }, 10000));
  // Also proves that the first try sent nothing: had it been sent, request [0] would carry the
  // seven-character value.
  EXPECT_EQ(servico.pedidosDe(QStringLiteral("POST /v1/qb/admin/users/a1"))[0].json(),
            (QJsonObject{{"acao", "senha"}, {"valor", "abc12345"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("admin-senha-salvar")); }, 3000));
  ASSERT_TRUE(clicar(QStringLiteral("admin-acao-senha")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("admin-senha-dialogo")));
  EXPECT_EQ(tela::achar<QObject>(janela, QStringLiteral("admin-senha-nova"))->property("text").toString(), QString());
  QTest::keyClick(janela, Qt::Key_Escape);
}

// A paid invoice opens the receipt; "Copiar recibo" puts its five lines on
// the clipboard; a pending one has no receipt button.
TEST_P(FichaNaTela, ComprovanteVaiParaAAreaDeTransferencia) {
  ASSERT_TRUE(abrirLista());
  ASSERT_TRUE(abrirFicha(QStringLiteral("Ana Souza")));
  ASSERT_TRUE(clicar(QStringLiteral("ficha-aba-3")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("admin-faturas-lista")); }, 10000));
  tela::assentar(janela);
  // The item found under this name is one invoice's row, and the button is searched inside it so
  // that another row's button is not taken.
  QQuickItem *primeira = item(QStringLiteral("admin-faturas-lista"));
  QQuickItem *botao = primeira->findChild<QQuickItem *>(QStringLiteral("admin-fatura-comprovante"));
  ASSERT_TRUE(botao && botao->isVisible());
  QQuickItem *pendente = item(QStringLiteral("admin-aba-linha-2"));
  ASSERT_TRUE(pendente);
  // The pending row has the button too, only hidden, so its visibility is what is checked.
  EXPECT_FALSE(pendente->findChild<QQuickItem *>(QStringLiteral("admin-fatura-comprovante"))->isVisible());
  ASSERT_TRUE(tela::clicar(janela, botao));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("admin-comprovante"), 10000));
  foto(QStringLiteral("ficha_comprovante"));
  // Emptied first, because the other theme's run copies the same receipt and an old text would
  // pass for a new one.
  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(clicar(QStringLiteral("admin-comprovante-copiar")));
  const QStringList linhas = QGuiApplication::clipboard()->text().split(u'\n');
  // Five parts mean four line breaks and none at the end, which would add an empty sixth.
  ASSERT_EQ(linhas.size(), 5);
  EXPECT_EQ(linhas[0], QStringLiteral("Vexora IA — Pro"));
  EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("Comprovante REC-")));
}

// The "__legacy" account shows the compact record, with no label toggle for
// a non-administrator.
TEST_P(FichaNaTela, ContaLegadaMostraAFichaCompacta) {
  ASSERT_TRUE(abrirLista());
  ASSERT_TRUE(abrirFicha(QStringLiteral("Caio Antigo")));
  // The compact record appears inside the same "FichaConta" panel that abrirFicha waits for. It
  // has no tabs, so its actions are visible without opening one.
  EXPECT_TRUE(item(QStringLiteral("FichaCompactaAdmin")));
  EXPECT_FALSE(item(QStringLiteral("ficha-abas")));
  EXPECT_FALSE(item(QStringLiteral("admin-acao-rotulo")));
  EXPECT_TRUE(item(QStringLiteral("admin-acao-suspensao")));
  foto(QStringLiteral("ficha_compacta"));
}

// The broadcasts: the notice with an empty title goes with "titulo" "";
// the gift form's starting values go after the confirmation; the sent
// notices list "pessoas leram" and take one down after a question.
TEST_P(FichaNaTela, DifusoesEAvisosEnviados) {
  ASSERT_TRUE(abrirLista());
  ASSERT_TRUE(clicar(QStringLiteral("contas-aviso-todos")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("admin-aviso-todos")));
  tela::assentar(janela);
  digitar(QStringLiteral("admin-mensagem-texto"), QStringLiteral("Oi!"));
  foto(QStringLiteral("difusao_aviso"));
  ASSERT_TRUE(clicar(QStringLiteral("admin-mensagem-enviar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.administracao().avisosGerais.size() == 1; }, 10000));
  EXPECT_EQ(servico.pedidosDe(QStringLiteral("POST /v1/qb/admin/aviso"))[0].json(),
            (QJsonObject{{"destino", "*"}, {"titulo", ""}, {"texto", "Oi!"}}));

  ASSERT_TRUE(clicar(QStringLiteral("contas-presente-todos")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("admin-presente-todos")));
  foto(QStringLiteral("difusao_presente"));
  ASSERT_TRUE(clicar(QStringLiteral("admin-presente-continuar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("admin-confirmacao")));
  foto(QStringLiteral("difusao_presente_confirmar"));
  ASSERT_TRUE(clicar(QStringLiteral("admin-confirmacao-sim")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.pedidosDe(QStringLiteral("POST /v1/qb/admin/usage-resets")).size() == 1; }, 10000));
  const QJsonObject corpo = servico.pedidosDe(QStringLiteral("POST /v1/qb/admin/usage-resets"))[0].json();
  // toInteger gives 0 for a value that is not a number, so a quantity sent as text would fail
  // here.
  EXPECT_EQ(corpo.value("quantidade").toInteger(), 1);
  EXPECT_EQ(corpo.value("validade_dias").toInteger(), 30);
  EXPECT_EQ(corpo.value("motivo"), QStringLiteral("Presente da Quimbo"));

  tela::assentar(janela);
  ASSERT_TRUE(clicar(QStringLiteral("contas-avisos-enviados")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("aviso-0")); }, 10000));
  // The row already exists while the stack is still sliding; the picture and the click wait for
  // the transition to end.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("admin-pilha"))->property("busy").toBool(); }, 5000));
  tela::assentar(janela);
  EXPECT_TRUE(item(QStringLiteral("aviso-linha"))->property("text").toString().endsWith(QStringLiteral("0 pessoas leram")));
  foto(QStringLiteral("avisos_enviados"));
  ASSERT_TRUE(clicar(QStringLiteral("aviso-apagar")));
  // This screen's question has its own dialog name but the same "sim" button name as the others.
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("avisos-confirmacao")));
  foto(QStringLiteral("avisos_tirar_do_ar"));
  ASSERT_TRUE(clicar(QStringLiteral("admin-confirmacao-sim")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("avisos-vazio")); }, 10000));
  EXPECT_TRUE(servico.administracao().avisosGerais.isEmpty());
}

// By keyboard alone: Enter on a row opens the record, Tab walks the close
// button and the six tabs in order, Enter opens a tab and an action's
// dialog, Escape closes the dialog, then the record.
TEST_P(FichaNaTela, PeloTeclado) {
  ASSERT_TRUE(abrirLista());
  tela::assentar(janela);
  QQuickItem *l = linha(QStringLiteral("Ana Souza"));
  ASSERT_TRUE(l);
  l->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ficha() && ficha()->aberta() && item(QStringLiteral("FichaConta")); }, 10000));
  tela::assentar(janela);
  QStringList ordem;
  // Ten presses for seven expected stops, the close button and six tabs, so up to three other
  // stops may come before them.
  for (int i = 0; i < 10; ++i) {
    QTest::keyClick(janela, Qt::Key_Tab);
    // A press that leaves nothing focused adds an empty name, so the list's indexes still match
    // the number of presses.
    ordem << (janela->activeFocusItem() ? janela->activeFocusItem()->objectName() : QString());
  }
  const qsizetype fechar = ordem.indexOf(QStringLiteral("ficha-fechar"));
  ASSERT_GE(fechar, 0) << ordem.join(u' ').toStdString();
  // Tabs have to follow the close button with nothing between: if it is stop 0, they are stops 1
  // to 6.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(ordem.indexOf(QStringLiteral("ficha-aba-%1").arg(i)), fechar + 1 + i) << ordem.join(u' ').toStdString();
  // The ten presses left the focus elsewhere, so it is put on the last tab directly.
  item(QStringLiteral("ficha-aba-5"))->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Return);
  tela::assentar(janela);
  ASSERT_TRUE(item(QStringLiteral("admin-acao-presente")));
  QTest::keyClick(janela, Qt::Key_Tab);
  EXPECT_EQ(janela->activeFocusItem()->objectName(), QStringLiteral("admin-acao-presente"));
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("admin-presente-dialogo")));
  tela::assentar(janela);
  EXPECT_EQ(janela->activeFocusItem()->objectName(), QStringLiteral("admin-presente-quantidade"));
  QTest::keyClick(janela, Qt::Key_Escape);
  // The dialog must be gone before the second Escape, or that key could reach the dialog again and
  // not the record.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("admin-presente-continuar")); }, 3000));
  EXPECT_TRUE(ficha()->aberta());
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ficha()->aberta(); }, 3000));
  EXPECT_EQ(postsDeConta(), 0);
  // The Escape that closed the record left the list where it was.
  tela::assentar(janela);
  EXPECT_TRUE(item(QStringLiteral("AdminPage")));
}

// Each test above runs once for each theme.
INSTANTIATE_TEST_SUITE_P(Temas, FichaNaTela, ::testing::Values("claro", "escuro"));
