// The account screens inside the program's root: the profile on its own
// and in the settings hub, signed in to the service stand-in and in local
// mode, the recovery page, the credits, the deletion dialog and the legal
// page's fallback; by mouse and keyboard, in light and dark.
#include "core/conversa/app_state.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/registros/presets.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/conta/pagina_legal.h"
#include "ui/conta/profile_page.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/raiz_na_tela.h"
#include "ui/tela.h"

#include <QAccessible>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>

namespace {

// Drives the account pages in the program's root window, on a live Store, Db and AppState that
// talk to a service on the loopback, and compares what the screen shows with the state and the
// service. Three free functions make up the accessibility check, which returns a list of faults,
// empty when nothing is missing. The fixture redirects process-wide things to itself, namely the
// house preset, two sets of hooks and the screen controller, and TearDown undoes this after
// closing the page. Signing in needs an account on the service first, so the tests create it there
// before they use it.
bool temLetra(const QString &s) {
  // A price such as 2,50, a lone symbol or an icon glyph from a private-use range has no letter,
  // so it does not count as words; an empty string gives false too.
  for (QChar c : s)
    if (c.isLetter()) return true;
  return false;
}

bool dentroDeAlgoNomeado(QQuickItem *i) {
  // Starts at the parent, so an item never vouches for itself. A button above settles the matter
  // even without words, since the scan reports that button in its own right. Client, grouping and
  // pane are passed over because they wrap whole regions: counting a named one would excuse every
  // text inside it.
  for (QQuickItem *p = i ? i->parentItem() : nullptr; p; p = p->parentItem()) {
    if (p->inherits("QQuickAbstractButton")) return true;
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(p);
    if (a && a->role() != QAccessible::Client && a->role() != QAccessible::Grouping && a->role() != QAccessible::Pane &&
        temLetra(a->text(QAccessible::Name)))
      return true;
  }
  return false;
}

// What a screen reader misses on screen: a button without words or a press
// action, a text neither exposed nor inside a named control.
QStringList faltasDeAcessibilidade(QQuickWindow *janela) {
  QStringList faltas;
  tela::cadaObjeto(janela, [&](QObject *o) {
    auto *i = qobject_cast<QQuickItem *>(o);
    // An item with opacity 0 is still visible to Qt Quick, so it is left out by hand.
    if (!tela::visivel(i) || i->opacity() == 0) return;
    const bool botao = i->inherits("QQuickAbstractButton");
    const bool texto = i->inherits("QQuickText") && temLetra(i->property("text").toString()) && !dentroDeAlgoNomeado(i);
    if (!botao && !texto) return;
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(i);
    const QString nome = a ? a->text(QAccessible::Name) : QString();
    const QString quem = i->objectName().isEmpty() ? QString::fromLatin1(i->metaObject()->className()) + u' ' +
                                                         i->property("text").toString()
                                                   : i->objectName();
    // A button can add two faults, one for its name and one for the press action. A text adds at
    // most one, and any non-empty name will do for it.
    if (botao) {
      if (!temLetra(nome)) faltas << quem + QStringLiteral(": nome \"") + nome + u'"';
      if (!a || !a->actionInterface() ||
          !a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
        faltas << quem + QStringLiteral(": sem ação de apertar");
    } else if (!a || nome.isEmpty()) {
      faltas << quem + QStringLiteral(": texto escondido do leitor de tela");
    }
  });
  return faltas;
}

class TelasDaConta : public ComPastas, public ::testing::WithParamInterface<const char *> {
protected:
  // The window comes last because its pages ask the hooks for an AppState, which must have
  // finished boot() by then.
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    ASSERT_NE(servico.ouvir(), 0);
    const Preset *casa = presetById(QStringLiteral("vexora"));
    // Copied before definirCasa replaces them, so TearDown can restore the preset for later tests
    // in the same process. An absent keyUrl is kept as an empty string.
    baseAntes = casa->baseUrl;
    siteAntes = casa->keyUrl.value_or(QString());
    // Comes before the store and the state are built, so that whatever they read from the preset
    // while starting is already the loopback address.
    Preset::definirCasa(servico.baseUrl(), servico.raiz() + QStringLiteral("/conta"));
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    rodar(estado->boot());
    GanchosDaConta &g = ServicosDaConta::instance().ganchos;
    g = GanchosDaConta();
    g.estado = [this]() -> AppState & { return *estado; };
    // Records the address and reports success: no browser opens, and a test can look at what would
    // have been opened.
    g.abrirEndereco = [this](const QUrl &u) {
      abertos << u.toString();
      return true;
    };
    g.copiar = [this](QString t) { copiado = t; };
    // Gives the settings hub the profile page for its own section; the deletion test enters by
    // that route.
    ServicosDosAjustes::instance().ganchos.paginas.perfil = [] {
      return QStringLiteral("qrc:/qt/qml/Vexora/Conta/ProfilePage.qml");
    };
    ServicosDosAjustes::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    // Tall enough for the sign-in screen's social buttons above its mode link.
    janela = tela::abrirRaiz(qml, controle, avisosQml, QSize(1100, 960), QString::fromLatin1(GetParam()));
    ASSERT_TRUE(janela);
  }
  // Order matters: the page closes while the hooks still answer, then the warnings are judged,
  // then the hooks go. The preset returns after the state has shut down, so what the shutdown
  // reads of it is still the loopback address.
  void TearDown() override {
    controle.fecharPagina();
    tela::assentar(janela);
    EXPECT_TRUE(avisosQml.isEmpty()) << avisosQml.join(QLatin1Char('\n')).toStdString();
    // Also drops the entrarNaConta hook that one test adds.
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    ServicosDosAjustes::instance().ganchos.paginas.perfil = [] { return QString(); };
    ServicosDosAjustes::instance().ganchos.estado = nullptr;
    ControleDaTela::instalar(nullptr);
    // Two tests blank this global. Restoring it here works even when an assertion ended them
    // early.
    PaginaLegalState::fonteDaVisaoPadrao() = QStringLiteral("qrc:/qt/qml/Vexora/Conta/VisaoLegal.qml");
    // Skipped when SetUp stopped before building the state, or when a shutdown has already begun,
    // so encerrar() is not started twice.
    if (estado && !estado->encerrando) rodar(estado->encerrar());
    Preset::definirCasa(baseAntes, siteAntes);
    ComPastas::TearDown();
  }
  // Creates the account on the service, then signs in through the AppState; both halves must use
  // the same e-mail and password. Returns the key that criarConta gave.
  QString entrar() {
    const QString chave = servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-boa-1"),
                                             QStringLiteral("Ana Lima"));
    rodar(estado->entrarNaConta(QStringLiteral("ana@exemplo.test"), {}, {}, QStringLiteral("signin"),
                                QStringLiteral("senha-boa-1")));
    return chave;
  }
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  // Polls for a visible item and gives false on timeout. Under ASSERT_TRUE it guards the later
  // lines that use item() without a null check.
  bool aparece(const QString &nome, int ms = 5000) {
    return QTest::qWaitFor([&] { return item(nome) != nullptr; }, ms);
  }
  void foto(const QString &nome) {
    tela::assentar(janela);
    QTest::qWait(50);
    tela::foto(janela, nome + QLatin1Char('-') + QString::fromLatin1(GetParam()));
  }
  ProfilePageState *perfil() {
    QQuickItem *p = item(QStringLiteral("ProfilePage"));
    return p ? p->findChild<ProfilePageState *>() : nullptr;
  }
  // An item that is not there reads as an empty string, so a wait can compare texts before the
  // item exists.
  QString texto(const QString &nome) {
    QQuickItem *i = item(nome);
    return i ? i->property("text").toString() : QString();
  }

  ServicoDaConta servico;
  QString baseAntes, siteAntes;
  std::shared_ptr<CofreEmMemoria> cofre;
  // The state is built on the store and the database, so it is declared after them and destroyed
  // before them.
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  ControleDaTela controle{false};
  QQmlApplicationEngine qml;
  QQuickWindow *janela = nullptr;
  QStringList avisosQml, abertos;
  QString copiado;
};

} // namespace

// Local mode: the header says so, the local card offers the ways in, and
// the security tab holds only where the data live.
TEST_P(TelasDaConta, PerfilEmModoLocal) {
  controle.abrirPagina(QStringLiteral("perfil"));
  ASSERT_TRUE(aparece(QStringLiteral("ProfilePage")));
  ASSERT_TRUE(aparece(QStringLiteral("perfil-cartao-local")));
  EXPECT_EQ(texto(QStringLiteral("perfil-email")), QStringLiteral("modo local, sem conta"));
  EXPECT_EQ(texto(QStringLiteral("perfil-nome")), QStringLiteral("Você"));
  // Checked after the local card is up; on a page not yet drawn the absence would prove nothing.
  EXPECT_FALSE(item(QStringLiteral("perfil-cartao-sync")));
  foto(QStringLiteral("perfil_local_conta"));
  ASSERT_TRUE(clicar(QStringLiteral("perfil-aba-plano")));
  EXPECT_FALSE(item(QStringLiteral("perfil-cartao-uso")));
  ASSERT_TRUE(item(QStringLiteral("perfil-creditos")));
  foto(QStringLiteral("perfil_local_plano"));
  ASSERT_TRUE(clicar(QStringLiteral("perfil-aba-seguranca")));
  EXPECT_FALSE(item(QStringLiteral("perfil-cartao-chave")));
  EXPECT_FALSE(item(QStringLiteral("perfil-cartao-logins")));
  ASSERT_TRUE(item(QStringLiteral("perfil-onde-ficam")));
  foto(QStringLiteral("perfil_local_seguranca"));
}

// Signed in: the header, the key masked, shown and copied, the recovery
// page's states, the credits with a negative balance, sign-out asked first.
TEST_P(TelasDaConta, PerfilComContaChaveRecuperacaoECreditos) {
  // Done by hand and not through entrar(), because the daily limit has to be in place before the
  // sign-in and setting it takes the key.
  const QString chave = servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-boa-1"),
                                           QStringLiteral("Ana Lima"));
  servico.definirLimiteDiario(chave, 50);
  rodar(estado->entrarNaConta(QStringLiteral("ana@exemplo.test"), {}, {}, QStringLiteral("signin"),
                              QStringLiteral("senha-boa-1")));
  servico.definirCreditos(chave, -250);
  QJsonArray l;
  l << QJsonObject{{"tipo", "credito"}, {"origem", "recarga_pix"}, {"centavos", 2000}, {"quando", 1741183620}}
    << QJsonObject{{"tipo", "uso"}, {"entrada", 1200}, {"saida", 300}, {"origem", "api"}, {"centavos", 250}, {"quando", 1741270020}}
    << QJsonObject{{"tipo", "uso"}, {"origem", "app"}, {"centavos", 4}, {"quando", 1741270080}};
  servico.definirLancamentos(chave, l);
  controle.abrirPagina(QStringLiteral("perfil"));
  ASSERT_TRUE(aparece(QStringLiteral("perfil-cartao-sync")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto(QStringLiteral("perfil-email")) == u"ana@exemplo.test"; }, 5000));
  EXPECT_EQ(texto(QStringLiteral("perfil-nome")), QStringLiteral("Ana Lima"));
  foto(QStringLiteral("perfil_conta"));
  // The second call runs on failure alone, when the macro evaluates its message: the scan is then
  // repeated to list the faults.
  EXPECT_TRUE(faltasDeAcessibilidade(janela).isEmpty()) << faltasDeAcessibilidade(janela).join(u'\n').toStdString();

  ASSERT_TRUE(clicar(QStringLiteral("perfil-aba-plano")));
  ASSERT_TRUE(aparece(QStringLiteral("perfil-cartao-uso")));
  EXPECT_FALSE(item(QStringLiteral("perfil-ilimitado")));
  foto(QStringLiteral("perfil_plano"));
  EXPECT_TRUE(faltasDeAcessibilidade(janela).isEmpty()) << faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  // "Ver detalhe" opens the usage page over the profile; back returns.
  ASSERT_TRUE(clicar(QStringLiteral("perfil-ver-uso")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return tela::achar(janela, QStringLiteral("UsoPage")) != nullptr; }, 5000));
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);
  ASSERT_TRUE(aparece(QStringLiteral("perfil-cartao-uso")));

  // The security tab by keyboard: the key is masked until "Mostrar".
  ASSERT_TRUE(clicar(QStringLiteral("perfil-aba-seguranca")));
  ASSERT_TRUE(aparece(QStringLiteral("perfil-chave")));
  // Rules out the whole key and no more; a mask that leaves a few characters readable passes.
  EXPECT_FALSE(texto(QStringLiteral("perfil-chave")).contains(chave));
  foto(QStringLiteral("perfil_seguranca"));
  EXPECT_TRUE(faltasDeAcessibilidade(janela).isEmpty()) << faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  // Focus and Return take the button's keyboard path, which a click would leave untried.
  item(QStringLiteral("perfil-chave-mostrar"))->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Return);
  tela::assentar(janela);
  EXPECT_EQ(texto(QStringLiteral("perfil-chave")), chave);
  ASSERT_TRUE(clicar(QStringLiteral("perfil-chave-copiar")));
  EXPECT_EQ(copiado, chave);

  // The recovery page: form, code sent, confirmed; Escape brings the focus
  // back to the entry that opened it.
  QQuickItem *entrada = item(QStringLiteral("perfil-recuperacao"));
  ASSERT_TRUE(entrada);
  entrada->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(aparece(QStringLiteral("recuperacao-email")));
  foto(QStringLiteral("recuperacao_vazia"));
  item(QStringLiteral("recuperacao-email"))->setProperty("text", QStringLiteral("reserva@exemplo.test"));
  ASSERT_TRUE(clicar(QStringLiteral("recuperacao-mandar")));
  ASSERT_TRUE(aparece(QStringLiteral("recuperacao-codigo")));
  foto(QStringLiteral("recuperacao_codigo"));
  EXPECT_TRUE(faltasDeAcessibilidade(janela).isEmpty()) << faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  // The code is read straight from the service by the account's key, in place of a mailbox.
  item(QStringLiteral("recuperacao-codigo"))->setProperty("text", servico.codigoDeRecuperacao(chave));
  ASSERT_TRUE(clicar(QStringLiteral("recuperacao-confirmar")));
  ASSERT_TRUE(aparece(QStringLiteral("recuperacao-confirmado")));
  foto(QStringLiteral("recuperacao_confirmada"));
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);
  EXPECT_FALSE(item(QStringLiteral("recuperacao-confirmado")));
  EXPECT_TRUE(entrada->hasActiveFocus());

  // The credits from the plan tab.
  ASSERT_TRUE(clicar(QStringLiteral("perfil-aba-plano")));
  ASSERT_TRUE(clicar(QStringLiteral("perfil-creditos")));
  ASSERT_TRUE(aparece(QStringLiteral("creditos-saldo-valor")));
  const QString saldo = texto(QStringLiteral("creditos-saldo-valor"));
  // A balance of -250 centavos is 2,50 below zero. Sign and amount are checked apart, so a
  // currency symbol may stand between them.
  EXPECT_TRUE(saldo.startsWith(u'-') && saldo.contains(QStringLiteral("2,50"))) << saldo.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("creditos-linha-titulo")) != nullptr; }, 3000));
  foto(QStringLiteral("creditos"));
  EXPECT_TRUE(faltasDeAcessibilidade(janela).isEmpty()) << faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  ASSERT_TRUE(clicar(QStringLiteral("perfil-sub-voltar")));

  // Sign-out asks first.
  ASSERT_TRUE(clicar(QStringLiteral("perfil-aba-conta")));
  ASSERT_TRUE(clicar(QStringLiteral("perfil-sair")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("perfil-sair-dialogo")));
  ASSERT_TRUE(clicar(QStringLiteral("perfil-sair-ficar")));
  // Staying must leave the account signed in; the dialog is then opened again for the yes.
  EXPECT_TRUE(estado->syncProvider().has_value());
  ASSERT_TRUE(clicar(QStringLiteral("perfil-sair")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("perfil-sair-dialogo")));
  ASSERT_TRUE(clicar(QStringLiteral("perfil-sair-sim")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !estado->syncProvider().has_value(); }, 5000));
  ASSERT_TRUE(aparece(QStringLiteral("perfil-cartao-local")));
}

// The deletion dialog: off until the box is ticked; a wrong password shows
// the service's sentence inside it.
TEST_P(TelasDaConta, DialogoDeExclusao) {
  entrar();
  controle.abrirPagina(QStringLiteral("ajustes-perfil"));
  ASSERT_TRUE(aparece(QStringLiteral("perfil-excluir")));
  // Inside the hub the hub's bar is the title.
  EXPECT_FALSE(item(QStringLiteral("perfil-titulo")));
  ASSERT_TRUE(clicar(QStringLiteral("perfil-excluir")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("excluir-conta-dialogo")));
  QQuickItem *confirmar = item(QStringLiteral("excluir-confirmar"));
  ASSERT_TRUE(confirmar);
  EXPECT_FALSE(confirmar->isEnabled());
  // A wrong password does not hold the button back: once the box is ticked it is enabled, and the
  // refusal comes from the service.
  item(QStringLiteral("excluir-senha"))->setProperty("text", QStringLiteral("errada"));
  ASSERT_TRUE(clicar(QStringLiteral("excluir-entendi")));
  EXPECT_TRUE(confirmar->isEnabled());
  ASSERT_TRUE(clicar(QStringLiteral("excluir-confirmar")));
  ASSERT_TRUE(aparece(QStringLiteral("excluir-erro")));
  EXPECT_EQ(texto(QStringLiteral("excluir-erro")), QStringLiteral("Senha incorreta."));
  foto(QStringLiteral("exclusao_recusada"));
  EXPECT_TRUE(faltasDeAcessibilidade(janela).isEmpty()) << faltasDeAcessibilidade(janela).join(u'\n').toStdString();
  ASSERT_TRUE(clicar(QStringLiteral("excluir-ficar")));
  tela::assentar(janela);
  // The password field being gone from view stands for the closed dialog; the next line makes sure
  // the account survived.
  EXPECT_FALSE(item(QStringLiteral("excluir-senha")));
  EXPECT_TRUE(estado->syncProvider().has_value());
}

// Sign-up with an error, and the terms on the legal page: the view that
// cannot start falls back to its sentence and the browser button.
TEST_P(TelasDaConta, CadastroComErroEPaginaLegalNaReserva) {
  // Set before the legal page opens: with no source to load, the view cannot start, so the
  // fallback shows without depending on the network.
  PaginaLegalState::fonteDaVisaoPadrao() = QString();
  controle.abrirPagina(QStringLiteral("conta-criar"));
  ASSERT_TRUE(aparece(QStringLiteral("conta-email")));
  // Has an at sign and a dot and is still refused. The password has seven characters and the terms
  // are not ticked, yet the sentence shown is the one about the e-mail.
  item(QStringLiteral("conta-email"))->setProperty("text", QStringLiteral("a@b.c"));
  item(QStringLiteral("conta-senha"))->setProperty("text", QStringLiteral("1234567"));
  ASSERT_TRUE(clicar(QStringLiteral("conta-enviar")));
  ASSERT_TRUE(aparece(QStringLiteral("conta-erro-texto")));
  EXPECT_EQ(texto(QStringLiteral("conta-erro-texto")), QStringLiteral("Informe um e-mail válido."));
  foto(QStringLiteral("cadastro_erro"));
  ASSERT_TRUE(clicar(QStringLiteral("conta-alternar-modo")));
  // Filled in again after the change of mode. The account created below has another password, so
  // the sign-in fails on the password and not on an unknown address.
  item(QStringLiteral("conta-email"))->setProperty("text", QStringLiteral("ana@exemplo.test"));
  item(QStringLiteral("conta-senha"))->setProperty("text", QStringLiteral("errada"));
  servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-boa-1"));
  // Sends the screen's sign-in to the fixture's AppState; the refusal above came without it. The
  // five arguments must keep their order: all are QString, so a swap would still compile.
  ServicosDaConta::instance().ganchos.entrarNaConta = [this](QString e, QString i, QString n, QString m, QString s) {
    return estado->entrarNaConta(e, i, n, m, s);
  };
  ASSERT_TRUE(clicar(QStringLiteral("conta-enviar")));
  // Waits for the sentence and not just for the item, because an earlier error could still be
  // showing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto(QStringLiteral("conta-erro-texto")).startsWith(u"E-mail ou senha"); }, 5000));
  EXPECT_EQ(item(QStringLiteral("conta-email"))->property("text").toString(), QStringLiteral("ana@exemplo.test"));
  foto(QStringLiteral("entrada_erro"));

  ASSERT_TRUE(clicar(QStringLiteral("conta-alternar-modo")));
  QQuickItem *link = item(QStringLiteral("conta-link-termos"));
  ASSERT_TRUE(link);
  ASSERT_TRUE(clicar(QStringLiteral("conta-link-termos")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("PaginaLegal")));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return texto(QStringLiteral("legal-reserva-texto")) ==
           u"Não consegui carregar o documento aqui. Abra no navegador para ler.";
  }, 3000));
  EXPECT_EQ(texto(QStringLiteral("legal-titulo")), QStringLiteral("Termos de Uso"));
  foto(QStringLiteral("legal_reserva"));
  ASSERT_TRUE(clicar(QStringLiteral("legal-reserva-abrir")));
  ASSERT_TRUE(clicar(QStringLiteral("legal-abrir-fora")));
  // One address comes from the fallback's button and one from the page's other button, both caught
  // by the hook.
  ASSERT_EQ(abertos.size(), 2);
  EXPECT_TRUE(abertos[0].endsWith(QStringLiteral("/termos/"))) << abertos[0].toStdString();
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);
  EXPECT_FALSE(item(QStringLiteral("legal-titulo")));

  // Every field valid: the account is created with the e-mail cleaned and
  // the screen closes.
  item(QStringLiteral("conta-email"))->setProperty("text", QStringLiteral(" Bia@Exemplo .test "));
  item(QStringLiteral("conta-senha"))->setProperty("text", QStringLiteral(" senha com espaços "));
  ASSERT_TRUE(clicar(QStringLiteral("conta-termos")));
  ASSERT_TRUE(clicar(QStringLiteral("conta-enviar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return controle.paginaNoLayout().isEmpty(); }, 5000));
  EXPECT_TRUE(estado->syncProvider().has_value());
  // Asking for the same account again is the probe: an empty key means the address is already
  // taken.
  EXPECT_TRUE(servico.criarConta(QStringLiteral("bia@exemplo.test"), QStringLiteral("x")).isEmpty())
      << "the account was not created with the cleaned e-mail";
}

// The hub's legal rows open the same page instead of the browser.
TEST_P(TelasDaConta, LinhasLegaisDoHubAbremAPaginaLegal) {
  PaginaLegalState::fonteDaVisaoPadrao() = QString();
  controle.abrirPagina(QStringLiteral("ajustes-sobre"));
  ASSERT_TRUE(aparece(QStringLiteral("ajustes-legal-privacidade")));
  QQuickItem *linha = item(QStringLiteral("ajustes-legal-privacidade"));
  linha->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("PaginaLegal")));
  EXPECT_EQ(texto(QStringLiteral("legal-titulo")), QStringLiteral("Política de Privacidade"));
  // Opening the page must not reach the browser hook. The button clicked next does, hence exactly
  // one address.
  EXPECT_TRUE(abertos.isEmpty());
  ASSERT_TRUE(clicar(QStringLiteral("legal-abrir-fora")));
  ASSERT_EQ(abertos.size(), 1);
  EXPECT_TRUE(abertos[0].endsWith(QStringLiteral("/privacidade/"))) << abertos[0].toStdString();
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);
  EXPECT_FALSE(item(QStringLiteral("legal-titulo")));
  // The row that opened the page gets the focus back, so keyboard use goes on from the same place.
  EXPECT_TRUE(linha->hasActiveFocus());
}

// Runs each test once per theme; the value reaches abrirRaiz and the picture names.
INSTANTIATE_TEST_SUITE_P(Temas, TelasDaConta, ::testing::Values("claro", "escuro"));
