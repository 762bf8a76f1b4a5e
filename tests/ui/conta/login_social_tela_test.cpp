// Social sign-in on the sign-in screen inside the program's root, against
// the account stand-in and a browser that answers its page at once: the
// terms before a new account, the proof before joining an existing one, the
// browser's refusal, and the flow's rules without a window.
#include "core/conversa/app_state.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/registros/presets.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/servico/servico_da_conta.h"
#include "tools/servico/social_falso.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/conta/conta_page.h"
#include "ui/conta/login_social_ui.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/raiz_na_tela.h"
#include "ui/tela.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QTest>
#include <QUrlQuery>

using namespace std::chrono;

namespace {

// The person's browser and a clock that runs at once.
struct NavegadorDeTeste {
  // Replaces the three process-wide hooks of LoginSocial, so at most one of these should be alive
  // at a time.
  explicit NavegadorDeTeste(ServicoDaConta &s) : servico(s) {
    LoginSocial::Ganchos &g = LoginSocial::ganchos();
    g.agoraMs = [this] { return relogio; };
    g.esperar = [this](milliseconds ms) -> QCoro::Task<void> {
      // Moves the clock instead of sleeping: a 2000 ms pause adds 2000 to relogio and returns at
      // once, so time limits measured with agoraMs still advance.
      relogio += ms.count();
      co_return;
    };
    g.abrirNoNavegador = [this](const QUrl &u) {
      abertos << u;
      // The answer is filed under the state carried by the opened address, before the hook
      // returns, so it is already there when the program first asks. With decisao empty the page
      // stays unanswered.
      if (decisao) servico.social().decidir(QUrlQuery(u).queryItemValue(QStringLiteral("state")), *decisao);
      return true;
    };
  }
  // The hooks capture this object, so they must not outlive it.
  ~NavegadorDeTeste() { LoginSocial::ganchos() = LoginSocial::Ganchos(); }
  ServicoDaConta &servico;
  qint64 relogio = 0;
  // true allows, false refuses, and empty leaves the page without an answer.
  std::optional<bool> decisao = true;
  QList<QUrl> abertos;
};

class LoginSocialNaTela : public ComPastas, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    ASSERT_NE(servico.ouvir(), 0);
    const Preset *casa = presetById(QStringLiteral("vexora"));
    // Kept by value, since the next call rewrites the house preset for the whole process. TearDown
    // puts them back.
    baseAntes = casa->baseUrl;
    siteAntes = casa->keyUrl.value_or(QString());
    Preset::definirCasa(servico.baseUrl(), servico.raiz() + QStringLiteral("/conta"));
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    // The state is booted before the root is opened, because the window reads it through the hooks
    // from the start.
    rodar(estado->boot());
    GanchosDaConta &g = ServicosDaConta::instance().ganchos;
    g = GanchosDaConta();
    g.estado = [this]() -> AppState & { return *estado; };
    // Hands the session that the flow obtained to AppState, which is what entrou() later observes.
    g.entrarComSessao = [this](QbSessao s) { return estado->entrarComSessao(std::move(s)); };
    // Links on the page are recorded instead of opened, so a test can check where they lead.
    g.abrirEndereco = [this](const QUrl &u) {
      links << u.toString();
      return true;
    };
    ServicosDosAjustes::instance().ganchos.paginas.perfil = [] {
      return QStringLiteral("qrc:/qt/qml/Vexora/Conta/ProfilePage.qml");
    };
    ServicosDosAjustes::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    // Warnings from QML are gathered in avisosQml from the opening on, and TearDown fails the test
    // if there were any.
    janela = tela::abrirRaiz(qml, controle, avisosQml, QSize(1000, 820), QString::fromLatin1(GetParam()));
    ASSERT_TRUE(janela);
  }
  // The page is closed and the window settled before the warnings are checked, so those raised
  // while closing count too. The hooks that capture this fixture go before the state shuts down.
  void TearDown() override {
    controle.fecharPagina();
    tela::assentar(janela);
    EXPECT_TRUE(avisosQml.isEmpty()) << avisosQml.join(QLatin1Char('\n')).toStdString();
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    ServicosDosAjustes::instance().ganchos.paginas.perfil = [] { return QString(); };
    ServicosDosAjustes::instance().ganchos.estado = nullptr;
    ControleDaTela::instalar(nullptr);
    // The state may be missing if SetUp stopped early, or may already be shutting down, and
    // neither case should start another shutdown.
    if (estado && !estado->encerrando) rodar(estado->encerrar());
    Preset::definirCasa(baseAntes, siteAntes);
    ComPastas::TearDown();
  }
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  // Waits with the event loop running, which pages and dialogs that load or animate need in order
  // to show up.
  bool aparece(const QString &nome, int ms = 5000) {
    return QTest::qWaitFor([&] { return item(nome) != nullptr; }, ms);
  }
  // Empty both for an item that is not visible and for one with no text. Where the difference
  // matters, check item() as well.
  QString texto(const QString &nome) {
    QQuickItem *i = item(nome);
    return i ? i->property("text").toString() : QString();
  }
  // Settles the window and waits a little more before the picture. The theme is appended, as in
  // conta_social-claro.
  void foto(const QString &nome) {
    tela::assentar(janela);
    QTest::qWait(50);
    tela::foto(janela, nome + QLatin1Char('-') + QString::fromLatin1(GetParam()));
  }
  // Clears the field, then sends real key presses so that the field's own input handling runs.
  // Characters go through Latin-1, so text outside it cannot be typed this way. The assertion
  // leaves this helper, not the calling test.
  void digitar(const QString &nome, const QString &t) {
    QQuickItem *i = item(nome);
    ASSERT_TRUE(i) << nome.toStdString();
    i->forceActiveFocus();
    i->setProperty("text", QString());
    for (const QChar c : t) QTest::keyClick(janela, c.toLatin1());
  }
  // The body of the latest trade, or an empty object when there was none, so a missing request
  // shows up as a failed comparison instead of a crash.
  QJsonObject ultimaTroca() const {
    const auto p = servico.pedidosDe(QStringLiteral("POST /v1/qb/auth/social"));
    return p.isEmpty() ? QJsonObject() : p.last().json();
  }
  // Needs both effects of a sign-in: the page has left the layout and the state has a sync
  // provider. Either one alone could be seen halfway through.
  bool entrou() {
    return QTest::qWaitFor([&] { return controle.paginaNoLayout().isEmpty() && estado->syncProvider().has_value(); },
                           5000);
  }

  ServicoDaConta servico;
  // Declared after servico because it keeps a reference to it, and is destroyed before it.
  NavegadorDeTeste navegador{servico};
  QString baseAntes, siteAntes;
  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  ControleDaTela controle{false};
  // Declared after the controller and the state, so the engine is destroyed before the objects its
  // pages use.
  QQmlApplicationEngine qml;
  QQuickWindow *janela = nullptr;
  QStringList avisosQml, links;
};

} // namespace

// A login without an account: the terms first ("Criar conta" only with the
// box checked), then the account exists and the screen closes.
TEST_P(LoginSocialNaTela, GoogleSemContaPedeOsTermosECria) {
  controle.abrirPagina(QStringLiteral("conta-entrar"));
  ASSERT_TRUE(aparece(QStringLiteral("conta-social-google")));
  EXPECT_EQ(texto(QStringLiteral("conta-social-google")), QStringLiteral("Continuar com Google"));
  EXPECT_EQ(texto(QStringLiteral("conta-social-facebook")), QStringLiteral("Continuar com Facebook"));
  foto(QStringLiteral("conta_social"));
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty())
      << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();

  ASSERT_TRUE(clicar(QStringLiteral("conta-social-google")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conta-termos-dialogo")));
  // The terms dialog comes from the answer to one trip to the browser.
  ASSERT_EQ(navegador.abertos.size(), 1);
  EXPECT_EQ(ultimaTroca().value(QStringLiteral("mode")), QStringLiteral("signin"));
  // The first trade does not create anything: it asks to sign in, with the terms not accepted, and
  // the service's answer is what brings up the dialog.
  EXPECT_EQ(ultimaTroca().value(QStringLiteral("accepted")), false);
  EXPECT_EQ(texto(QStringLiteral("conta-termos-texto")),
            QStringLiteral("Ainda não existe conta para ana@gmail.example. Quer criar uma agora?"));
  // The pointer is kept so that the same button can be seen turning from disabled to enabled when
  // the box is checked.
  QQuickItem *criar = item(QStringLiteral("conta-termos-criar"));
  ASSERT_TRUE(criar);
  EXPECT_FALSE(criar->isEnabled());
  foto(QStringLiteral("conta_social_termos"));
  ASSERT_TRUE(clicar(QStringLiteral("conta-termos-link-termos")));
  // Proof that the click went through the abrirEndereco hook, and a guard for links[0] below.
  ASSERT_EQ(links.size(), 1);
  EXPECT_TRUE(links[0].endsWith(QStringLiteral("/termos/")));
  ASSERT_TRUE(clicar(QStringLiteral("conta-termos-caixa")));
  EXPECT_TRUE(criar->isEnabled());
  ASSERT_TRUE(clicar(QStringLiteral("conta-termos-criar")));
  ASSERT_TRUE(entrou());
  // Confirming sends a second trade, now as a sign-up with the terms accepted.
  EXPECT_EQ(ultimaTroca().value(QStringLiteral("mode")), QStringLiteral("signup"));
  EXPECT_EQ(ultimaTroca().value(QStringLiteral("accepted")), true);
  EXPECT_FALSE(servico.chaveDe(QStringLiteral("ana@gmail.example")).isEmpty());
}

// Escape on the terms is "Cancelar": the screen is idle again, no message.
TEST_P(LoginSocialNaTela, TermosRecusadosVoltamSemMensagem) {
  controle.abrirPagina(QStringLiteral("conta-entrar"));
  ASSERT_TRUE(clicar(QStringLiteral("conta-social-facebook")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conta-termos-dialogo")));
  QTest::keyClick(janela, Qt::Key_Escape);
  QQuickItem *botao = nullptr;
  // The button is looked up again on each pass, since it has to be both visible and enabled before
  // the screen counts as idle.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    botao = item(QStringLiteral("conta-social-facebook"));
    return botao && botao->isEnabled();
  }, 3000));
  EXPECT_FALSE(item(QStringLiteral("conta-erro-texto")));
  // No key for this address means that cancelling created no account on the service.
  EXPECT_TRUE(servico.chaveDe(QStringLiteral("ana@facebook.example")).isEmpty());
}

// A refusal in the browser first, then sign-up mode on the same screen, without the terms and with
// them.
TEST_P(LoginSocialNaTela, RecusaNoNavegadorECadastroSemTermos) {
  navegador.decisao = false;
  controle.abrirPagina(QStringLiteral("conta-entrar"));
  ASSERT_TRUE(clicar(QStringLiteral("conta-social-google")));
  ASSERT_TRUE(aparece(QStringLiteral("conta-erro-texto")));
  EXPECT_EQ(texto(QStringLiteral("conta-erro-texto")), QStringLiteral("Não foi possível entrar."));

  // Sign-up mode asks for the terms before anything leaves.
  ASSERT_TRUE(clicar(QStringLiteral("conta-alternar-modo")));
  // Drops the requests of the refused attempt, so the empty list below speaks for the sign-up
  // press alone.
  servico.limparPedidos();
  ASSERT_TRUE(clicar(QStringLiteral("conta-social-google")));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return texto(QStringLiteral("conta-erro-texto")) ==
           u"Para criar a conta, aceite os Termos de Uso e a Política de Privacidade.";
  }, 3000));
  // Not even the request that begins the browser flow was sent.
  EXPECT_TRUE(servico.pedidos().isEmpty());
  // With them accepted the first trade already creates.
  navegador.decisao = true;
  ASSERT_TRUE(clicar(QStringLiteral("conta-termos")));
  ASSERT_TRUE(clicar(QStringLiteral("conta-social-google")));
  ASSERT_TRUE(entrou());
  // One trade is enough here. Starting in sign-in mode takes two, because the terms are asked for
  // in between.
  ASSERT_EQ(servico.pedidosDe(QStringLiteral("POST /v1/qb/auth/social")).size(), 1);
  EXPECT_EQ(ultimaTroca().value(QStringLiteral("mode")), QStringLiteral("signup"));
}

// An e-mail with an account: the proof, a wrong code that reopens it with
// the service's message, and the right one.
TEST_P(LoginSocialNaTela, ContaExistenteProvaComCodigoDoEmail) {
  // The account has a password, so the proof opens on the password field and offers the e-mailed
  // code as the alternative.
  servico.criarConta(QStringLiteral("ana@gmail.example"), QStringLiteral("senha-da-ana"), QStringLiteral("Ana"));
  controle.abrirPagina(QStringLiteral("conta-entrar"));
  ASSERT_TRUE(clicar(QStringLiteral("conta-social-google")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conta-prova-dialogo")));
  ASSERT_TRUE(aparece(QStringLiteral("conta-prova-senha")));
  // The address is masked to its first letter, since ownership has not been proven yet.
  EXPECT_EQ(texto(QStringLiteral("conta-prova-texto")),
            QStringLiteral("Já existe uma conta do Vexora com o e-mail a**@gmail.example. Para entrar com Google nela, "
                           "confirme que a conta é sua. Nada é juntado sem essa confirmação."));
  EXPECT_EQ(texto(QStringLiteral("conta-prova-mandar")), QStringLiteral("Prefiro receber um código no e-mail"));

  // A wrong password comes back with the service's message.
  digitar(QStringLiteral("conta-prova-senha"), QStringLiteral("errada"));
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto(QStringLiteral("conta-prova-erro")) == u"Senha incorreta."; }, 5000));
  // The refused password is not left in the field when the dialog comes back.
  EXPECT_TRUE(texto(QStringLiteral("conta-prova-senha")).isEmpty());

  ASSERT_TRUE(clicar(QStringLiteral("conta-prova-mandar")));
  ASSERT_TRUE(aparece(QStringLiteral("conta-prova-codigo")));
  EXPECT_FALSE(item(QStringLiteral("conta-prova-senha")));
  EXPECT_EQ(texto(QStringLiteral("conta-prova-enviado")),
            QStringLiteral("Mandamos um código de 6 dígitos para a**@gmail.example."));
  const QString codigo = servico.social().codigoDe(QStringLiteral("ana@gmail.example"));
  // A wrong length stops the test here, before the code is typed into the dialog.
  ASSERT_EQ(codigo.size(), 6);
  foto(QStringLiteral("conta_social_prova"));

  // Five digits do not close it.
  digitar(QStringLiteral("conta-prova-codigo"), QStringLiteral("12345"));
  ASSERT_TRUE(clicar(QStringLiteral("conta-prova-confirmar")));
  // Looks for 200 ms to catch a dialog that closes a moment after the click.
  EXPECT_TRUE(tela::aberto(janela, QStringLiteral("conta-prova-dialogo"), 200));
  // Counted after the five-digit attempt, so the +1 below measures the wrong code alone.
  const int trocas = int(servico.pedidosDe(QStringLiteral("POST /v1/qb/auth/social")).size());
  // Picks a code that is certain to be wrong: 111111, unless that happens to be the real one, in
  // which case 222222.
  digitar(QStringLiteral("conta-prova-codigo"), codigo == u"111111" ? QStringLiteral("222222") : QStringLiteral("111111"));
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return texto(QStringLiteral("conta-prova-erro")) == u"Código incorreto ou vencido."; }, 5000));
  EXPECT_EQ(servico.pedidosDe(QStringLiteral("POST /v1/qb/auth/social")).size(), trocas + 1);
  // An account with a password reopens on the password, with the offer of
  // a new code.
  ASSERT_TRUE(aparece(QStringLiteral("conta-prova-mandar")));
  foto(QStringLiteral("conta_social_prova_erro"));
  ASSERT_TRUE(clicar(QStringLiteral("conta-prova-mandar")));
  ASSERT_TRUE(aparece(QStringLiteral("conta-prova-codigo")));
  // Read again after the second request, because a new code was asked for and the earlier value
  // may no longer be the one in force.
  const QString novo = servico.social().codigoDe(QStringLiteral("ana@gmail.example"));
  digitar(QStringLiteral("conta-prova-codigo"), novo);
  ASSERT_TRUE(clicar(QStringLiteral("conta-prova-confirmar")));
  ASSERT_TRUE(entrou());
  EXPECT_EQ(estado->conta ? estado->conta->email : QString(), QStringLiteral("ana@gmail.example"));
}

// Signed in, the profile's security tab links Google in the browser and
// unlinks it after the confirmation.
TEST_P(LoginSocialNaTela, PerfilVinculaEDesvinculaOGoogle) {
  servico.criarConta(QStringLiteral("ana@vexora.example"), QStringLiteral("senha-boa-1"), QStringLiteral("Ana"));
  // Signs in directly through the state, with the password, so that this test starts at the
  // profile.
  rodar(estado->entrarNaConta(QStringLiteral("ana@vexora.example"), {}, {}, QStringLiteral("signin"),
                              QStringLiteral("senha-boa-1")));
  controle.abrirPagina(QStringLiteral("perfil"));
  ASSERT_TRUE(aparece(QStringLiteral("perfil-aba-seguranca")));
  ASSERT_TRUE(clicar(QStringLiteral("perfil-aba-seguranca")));
  // The same text item is followed through the test: not linked, then the Google address, then not
  // linked again.
  const QString google = QStringLiteral("login-vinculado-google-subtitulo");
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto(google) == u"Não vinculado"; }, 5000));
  EXPECT_EQ(texto(QStringLiteral("login-vinculado-facebook-subtitulo")), QStringLiteral("Não vinculado"));
  // Apple has no visible row on this tab.
  EXPECT_FALSE(item(QStringLiteral("login-vinculado-apple")));
  ASSERT_TRUE(clicar(QStringLiteral("login-vinculado-google-acao")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto(google) == u"ana@gmail.example"; }, 5000));
  EXPECT_EQ(texto(QStringLiteral("login-vinculado-google-acao")), QStringLiteral("Desvincular"));
  // Linking starts the browser flow with its own purpose, which sets it apart from a sign-in.
  const auto pedido = servico.pedidosDe(QStringLiteral("POST /v1/qb/social/iniciar")).last().json();
  EXPECT_EQ(pedido.value(QStringLiteral("purpose")), QStringLiteral("link"));
  foto(QStringLiteral("logins_vinculados"));

  ASSERT_TRUE(clicar(QStringLiteral("login-vinculado-google-acao")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("logins-desvincular-dialogo")));
  ASSERT_TRUE(clicar(QStringLiteral("logins-desvincular-confirmar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto(google) == u"Não vinculado"; }, 5000));
  // The screen's text could change by itself, so the service is asked as well: it must hold no
  // link for this account.
  EXPECT_TRUE(servico.social().vinculosDe(servico.idDe(servico.chaveDe(QStringLiteral("ana@vexora.example")))).isEmpty());
}

// A real browser: xdg-open hands the address to $BROWSER, a script that
// drives Debian's Chromium on the stand-in's page and presses a button.
TEST_P(LoginSocialNaTela, NavegadorDeVerdadePermiteERecusa) {
  const QString script = QDir(aoLadoDoTeste(VEXORA_NAVEGADOR)).filePath(QStringLiteral("autorizar_social.mjs"));
  // Needs node, Chromium and the puppeteer-core package. Where one is missing the test is skipped,
  // not failed.
  if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty() || !QFileInfo::exists(QStringLiteral("/usr/bin/chromium")) ||
      !QFileInfo::exists(QDir(aoLadoDoTeste(VEXORA_NAVEGADOR)).filePath(QStringLiteral("npm/node_modules/puppeteer-core"))))
    GTEST_SKIP() << "sem node, Chromium ou puppeteer-core (scripts/setup)";
  QString decisao = QStringLiteral("recusar");
  const QString navegadorSh = temporaria(QStringLiteral("navegador.sh"));
  {
    QFile f(navegadorSh);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script takes the address as $1 and reads the decision from a file on each launch, so the
    // test can change it between openings. The log is appended to, which keeps the output of both
    // runs.
    f.write(QStringLiteral("#!/bin/sh\nexec node '%1' \"$1\" \"$(cat '%2.decisao')\" >> '%2.log' 2>&1\n")
                .arg(script, navegadorSh)
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // The file is closed when f leaves scope, so the decision is on disk before the next browser
  // starts.
  const auto escolher = [&](const QString &d) {
    QFile f(navegadorSh + QStringLiteral(".decisao"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(d.toUtf8());
  };
  // Keeps the processes alive after the hook returns: destroying a QProcess kills a program that
  // is still running.
  std::vector<std::unique_ptr<QProcess>> abertos;
  LoginSocial::Ganchos &g = LoginSocial::ganchos();
  // The jumping clock is taken out, because a real browser needs real time and the simulated one
  // would use up any limit at once.
  g.esperar = nullptr;
  g.agoraMs = nullptr;
  g.abrirNoNavegador = [&](const QUrl &u) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // Without a display in its environment, xdg-open falls back to the command in $BROWSER. The
    // change applies to the child process alone.
    e.remove(QStringLiteral("DISPLAY"));
    e.remove(QStringLiteral("WAYLAND_DISPLAY"));
    e.insert(QStringLiteral("BROWSER"), navegadorSh);
    p->setProcessEnvironment(e);
    p->start(QStringLiteral("xdg-open"), {u.toString()});
    abertos.push_back(std::move(p));
    return true;
  };
  escolher(decisao);
  controle.abrirPagina(QStringLiteral("conta-entrar"));
  ASSERT_TRUE(clicar(QStringLiteral("conta-social-google")));
  // Allows a minute for a cold browser start. On failure the script's log is printed, since the
  // cause is most likely there.
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto(QStringLiteral("conta-erro-texto")) == u"Não foi possível entrar."; }, 60000))
      << [&] {
           QFile f(navegadorSh + QStringLiteral(".log"));
           return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
         }();
  escolher(QStringLiteral("permitir"));
  ASSERT_TRUE(clicar(QStringLiteral("conta-social-google")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conta-termos-dialogo"), 60000));
  // A browser writes what its page said once that page has loaded, after the
  // program may already have acted on the answer it carried.
  for (auto &p : abertos) QTest::qWaitFor([&] { return p->state() == QProcess::NotRunning; }, 30000);
  QFile log(navegadorSh + QStringLiteral(".log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray saida = log.readAll();
  // One decision per opening, the refusal and the permission, both in the same appended log.
  EXPECT_EQ(saida.count("\"decidido\""), 2) << saida.toStdString();
  EXPECT_TRUE(saida.contains("Pode voltar ao Vexora")) << saida.toStdString();
}

// Each TEST_P above runs twice, once per theme.
INSTANTIATE_TEST_SUITE_P(Temas, LoginSocialNaTela, ::testing::Values("claro", "escuro"));

// ---- the flow's rules, without a window ----------------------------------------

namespace {

// Calls fluxoLoginSocial directly, with dialogs answered from the fields below. The fields are set
// before correr, and the lists record what the flow asked of each dialog.
class FluxoLoginSocial : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_NE(servico.ouvir(), 0); }
  DialogosDoLoginSocial dialogos() {
    DialogosDoLoginSocial d;
    // Read through the captured fixture, so changing sumiu during a run is seen by the flow
    // already under way.
    d.telaSumiu = [this] { return sumiu; };
    d.termos = [this](QString email) -> QCoro::Task<bool> {
      emails << email;
      // The outer lambda is not a coroutine. It passes the value as a parameter, which is copied
      // into the coroutine's frame, so nothing depends on the closure surviving the wait.
      return [](bool r) -> QCoro::Task<bool> { co_return r; }(aceitaTermos);
    };
    d.prova = [this](ProvaDeDono p) -> QCoro::Task<std::optional<QVariantMap>> {
      // One entry per opening of the proof, empty on the first, so the list gives both the count
      // and the messages shown.
      provas << p.erroInicial;
      metodos = p.metodos;
      // Both arguments travel by value into the coroutine's frame, as above. mandar is empty
      // unless the test asked for a code to be sent.
      return [](std::function<QCoro::Task<void>()> mandar, std::optional<QVariantMap> r)
                 -> QCoro::Task<std::optional<QVariantMap>> {
        if (mandar) {
          auto envio = mandar();
          co_await envio;
        }
        co_return r;
      }(mandarCodigo ? p.mandarCodigo : nullptr, resposta);
    };
    return d;
  }
  // Runs the whole flow to its end, with Google as the provider. An empty result means that it
  // ended without a session.
  std::optional<QbSessao> correr(bool aceitou, bool criando) {
    return rodar(fluxoLoginSocial(dialogos(), servico.baseUrl(), QStringLiteral("google"), aceitou, criando));
  }
  ServicoDaConta servico;
  NavegadorDeTeste navegador{servico};
  bool sumiu = false, aceitaTermos = false, mandarCodigo = false;
  // Left empty, it stands for a proof that the person cancelled.
  std::optional<QVariantMap> resposta;
  QStringList emails, provas, metodos;
};

} // namespace

TEST_F(FluxoLoginSocial, TermosCanceladosTerminamSemSessaoNemErro) {
  // The terms box counts as checked on a sign-in screen, and aceitaTermos stays false, so the
  // dialog is opened and refused.
  EXPECT_FALSE(correr(true, false));
  // A list of one also shows that the terms were asked for once, with the address that came from
  // Google.
  EXPECT_EQ(emails, QStringList{QStringLiteral("ana@gmail.example")});
  // A sign-in screen never sends its terms box.
  const QJsonObject troca = servico.pedidosDe(QStringLiteral("POST /v1/qb/auth/social")).first().json();
  EXPECT_EQ(troca.value(QStringLiteral("mode")), QStringLiteral("signin"));
  EXPECT_EQ(troca.value(QStringLiteral("accepted")), false);
}

// Each wrong answer reopens the proof with the service's message; six trades
// in all, then the flow ends without a session.
TEST_F(FluxoLoginSocial, SeisTentativasEAcaba) {
  // Created with no password, which leaves the code as the way to prove ownership.
  servico.criarConta(QStringLiteral("ana@gmail.example"), QString());
  // The same answer is given at each opening and no code was ever requested, so each trade that
  // carries it is refused.
  resposta = QVariantMap{{QStringLiteral("codigo"), QStringLiteral("000000")}};
  EXPECT_FALSE(correr(false, false));
  // The first trade, which reveals the account, plus five with an answer make six.
  EXPECT_EQ(servico.pedidosDe(QStringLiteral("POST /v1/qb/auth/social")).size(), 6);
  // Fatal on a mismatch, since the entries are indexed below.
  ASSERT_EQ(provas.size(), 6);
  EXPECT_TRUE(provas[0].isEmpty());
  EXPECT_EQ(provas[1], QStringLiteral("Código incorreto ou vencido."));
  // An account without a password is proven by the code alone.
  EXPECT_EQ(metodos, QStringList{QStringLiteral("codigo")});
}

TEST_F(FluxoLoginSocial, CodigoMandadoPeloDialogoEntra) {
  servico.criarConta(QStringLiteral("ana@gmail.example"), QStringLiteral("x"));
  // Makes the scripted proof call the flow's own sending function before it answers.
  mandarCodigo = true;
  resposta = QVariantMap();
  // The dialog answers with the code the e-mail carried.
  DialogosDoLoginSocial d = dialogos();
  // Copied before d.prova is replaced. Calling d.prova from inside the wrapper would make it call
  // itself.
  const auto prova = d.prova;
  d.prova = [this, prova](ProvaDeDono p) -> QCoro::Task<std::optional<QVariantMap>> {
    return [](std::function<QCoro::Task<std::optional<QVariantMap>>(ProvaDeDono)> prova, ProvaDeDono p,
              ServicoDaConta *s) -> QCoro::Task<std::optional<QVariantMap>> {
      auto a = prova(std::move(p));
      co_await a;
      // Read after the inner dialog has finished, because the code comes into being when the
      // sending function runs. The inner answer is discarded in favour of this one.
      co_return QVariantMap{{QStringLiteral("codigo"), s->social().codigoDe(QStringLiteral("ana@gmail.example"))}};
    }(prova, std::move(p), &servico);
  };
  const std::optional<QbSessao> s =
      rodar(fluxoLoginSocial(d, servico.baseUrl(), QStringLiteral("google"), false, false));
  ASSERT_TRUE(s);
  // The key must be that of the account created above, so the login joined it instead of opening
  // another.
  EXPECT_EQ(s->apiKey, servico.chaveDe(QStringLiteral("ana@gmail.example")));
}

// The screen went while the browser was out: the wait ends, silently.
TEST_F(FluxoLoginSocial, TelaQueSaiDuranteONavegador) {
  // No answer is ever filed for the browser page, so the flow goes on waiting until something else
  // ends it.
  navegador.decisao.reset();
  int pausas = 0;
  // Replaces the pause that moves the clock. Time now stands still, so a time limit cannot be what
  // ends the wait.
  LoginSocial::ganchos().esperar = [&](milliseconds) -> QCoro::Task<void> {
    // The screen disappears during the third pause, in the middle of the wait.
    if (++pausas == 3) sumiu = true;
    co_return;
  };
  EXPECT_FALSE(correr(false, false));
  // Exactly three: the flow noticed the missing screen right after that pause and did not begin a
  // fourth.
  EXPECT_EQ(pausas, 3);
  // The flow ended before trading anything for a session.
  EXPECT_TRUE(servico.pedidosDe(QStringLiteral("POST /v1/qb/auth/social")).isEmpty());
}
