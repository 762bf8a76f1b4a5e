// The provider screens in the program's own window and root composition,
// light and dark, over a real store, vault and database, with the vendor
// tool stand-in on the lookups' search path: the official-account page as
// the picker opens it, its installation dialog, and the form's sheets.
#include "core/conversa/app_state.h"
#include "data/registros/presets.h"
#include "data/preferencias/cofre_seguro.h"
#include "ferramentas.h"
#include "support/rodar.h"
#include "llm/fornecedores/certificacao_modelo.h"
#include "tools/modelos/modelo_homologavel.h"
#include "tools/modelos/servidor_de_modelos.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/provedores/servicos_dos_provedores.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/raiz_na_tela.h"
#include "ui/zade/servicos_do_zade.h"

#include <QAccessible>
#include <QCoroSignal>
#include <cmath>
#include <QQmlApplicationEngine>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// The in-memory vault whose reads wait while held.
class CofreQueSegura : public QObject, public CofreSeguro {
  Q_OBJECT
public:
  // The flag is looked at once, when the read begins: a read that starts while held suspends until
  // soltou fires, then goes on to the real in-memory vault. Taking nome by value keeps it alive
  // across that suspension.
  QCoro::Task<std::optional<QString>> ler(QString nome) override {
    if (segurar) co_await qCoro(this, &CofreQueSegura::soltou);
    co_return co_await base.ler(nome);
  }
  // Writes and deletions are not held, so a test can stall the reading of a key and still see at
  // once whether anything was written meanwhile.
  QCoro::Task<void> gravar(QString nome, QString valor) override { return base.gravar(nome, valor); }
  QCoro::Task<void> apagar(QString nome) override { return base.apagar(nome); }
  // The flag is cleared before the signal goes out, so a read started by the code that soltou
  // wakes passes straight through instead of waiting for a second signal.
  void soltar() {
    segurar = false;
    Q_EMIT soltou();
  }
  // Public on purpose: the tests read the stored entries and switch on refused writes here
  // directly, past the hold.
  CofreEmMemoria base;
  bool segurar = false;
Q_SIGNALS:
  void soltou();
};

// Runs the real root window over a Store, Db and AppState built anew for each test. The parameter
// is the theme's name, which goes both to the window and into the picture names.
class ProvedoresNaTela : public ComFerramentas, public ::testing::WithParamInterface<const char *> {
protected:
  // The order matters: the base class is set up before its folders are used, Store and Db exist
  // before the AppState that refers to them, and the hooks are in place before the window loads
  // the screens that call them.
  void SetUp() override {
    ComFerramentas::SetUp();
    tela::prepararGraficos();
    cofre = std::make_shared<CofreQueSegura>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    // The hooks live in process-wide singletons, so each set is first put back to its default
    // value; nothing filled in by another test remains beneath the ones set here.
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    ServicosDaConta::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    auto &g = ServicosDosProvedores::instance().ganchos;
    g = GanchosDosProvedores();
    g.estado = [this]() -> AppState & { return *estado; };
    // An address the screens ask to open is noted in abertos and reported as opened, so no browser
    // starts during the test.
    g.abrirEndereco = [this](const QUrl &u) {
      abertos << u.toString();
      return true;
    };
    // These hooks are kept to be put back in TearDown, whereas the account and provider hooks go
    // back to default-built values.
    _zade = ServicosDoZade::instance().ganchos;
    GanchosDoZade &z = ServicosDoZade::instance().ganchos;
    z = GanchosDoZade();
    z.estado.configurado = [] { return true; };
    z.telas.abrirTela = [this](const QString &chave) { controle.abrirPagina(chave); };
    janela = tela::abrirRaiz(motor, controle, avisos, QSize(1100, 760), modo());
    ASSERT_TRUE(janela);
  }
  // The hooks and the installed controller point into this fixture, so they are withdrawn here,
  // before its members are destroyed.
  void TearDown() override {
    // Every test ends with this check: anything gathered in avisos while the screens ran fails it,
    // even when all its own expectations held.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    motor.deleteLater();
    ControleDaTela::instalar(nullptr);
    ServicosDoZade::instance().ganchos = _zade;
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    ServicosDosProvedores::instance().ganchos = GanchosDosProvedores();
    RuntimeOficial::_encerrarLoginCodex();
    ComFerramentas::TearDown();
  }
  QString modo() const { return QString::fromLatin1(GetParam()); }
  // Looks among visible items only and gives null otherwise, so EXPECT_FALSE(item(...)) reads as
  // "not shown" and also passes when the item exists but is hidden. Use tela::achar to reach
  // something hidden.
  QQuickItem *item(const char *nome) const { return tela::itemVisivel(janela, QString::fromLatin1(nome)); }
  // qWaitFor keeps the event loop turning while it polls, which is what lets pending coroutines,
  // timers and bindings move on; a plain sleep would stop them.
  bool esperarItem(const char *nome, int ms = 5000) { return QTest::qWaitFor([&] { return item(nome) != nullptr; }, ms); }
  bool clicar(const char *nome) { return tela::clicar(janela, item(nome)); }
  // The window settles before the picture is taken, and the theme is appended to the name:
  // "matriz_completa" under "claro" is saved as "matriz_completa_claro", so the two runs do not
  // overwrite each other.
  void foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, nome + QLatin1Char('_') + modo());
  }
  QString texto(const char *nome) const {
    // A missing item and an item without text both give an empty string, so a wait on texto() can
    // begin before the page exists, without a null check.
    QQuickItem *i = item(nome);
    return i ? i->property("text").toString() : QString();
  }
  // What a screen reader reads of the item.
  QString lido(const char *nome) const {
    // Qt answers a null object with a null interface, so an item that is not shown reads as an
    // empty string here as well.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(nome));
    return a ? a->text(QAccessible::Name) : QString();
  }
  // The picker's row of that preset pressed as a screen reader would.
  void abrirPreset(const QString &preset) {
    // The bare key "provedor" brings up the picker; a saved provider is opened with its id
    // appended, as in "provedor-meu".
    controle.abrirPagina(QStringLiteral("provedor"));
    // The ASSERT macros leave through a bare return, so this helper has to stay void.
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("SeletorDeProvedor")));
    // The bytes are held in a named variable because constData() is used in several later calls;
    // "lmstudio" gives "preset-lmstudio".
    const QByteArray nome = (QStringLiteral("preset-") + preset).toUtf8();
    ASSERT_TRUE(esperarItem(nome.constData()));
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(nome.constData()));
    ASSERT_TRUE(a && a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The wait ends when the picker is hidden, so that later lookups by name do not meet its
    // items. It asks tela::achar because item() would give null for the hidden picker, and the
    // property read needs an object.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::achar(janela, QStringLiteral("SeletorDeProvedor"))->property("visible").toBool(); }, 3000));
  }

  // Members are destroyed in reverse order of declaration: the controller and the engine go first,
  // then the AppState, and only then the Db and Store it refers to. Keep that order when adding a
  // member.
  std::shared_ptr<CofreQueSegura> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  QQmlApplicationEngine motor;
  ControleDaTela controle{false};
  QStringList avisos;
  QQuickWindow *janela = nullptr;
  GanchosDoZade _zade;
  QStringList abertos;
};

} // namespace

TEST_P(ProvedoresNaTela, PaginaOficialDeCadaEstado) {
  // Claude Code signed in with a key: "Conectado" and the account's models.
  abrirPreset(QStringLiteral("conta-claude"));
  // The page opens before the account's state is known, so the test waits for the title instead of
  // reading it once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto("tituloDoEstado") == u"Conectado"; }, 10000)) << texto("tituloDoEstado").toStdString();
  EXPECT_EQ(texto("tituloDoProvedor"), QStringLiteral("Assinaturas oficiais"));
  // The spoken name joins the title and the detail line: "Conectado", then "Conectado · chave de
  // API", which is why the word occurs twice.
  EXPECT_EQ(lido("estadoDaContaOficial"), QStringLiteral("Conectado. Conectado · chave de API"));
  EXPECT_EQ(texto("acaoDaContaOficial"), QStringLiteral("Desconectar"));
  EXPECT_TRUE(item("ficha-sonnet"));
  EXPECT_EQ(lido("atualizarStatus"), QStringLiteral("Atualizar status"));
  EXPECT_TRUE(item("testarCode")->isEnabled());
  foto(QStringLiteral("conta_oficial_conectada"));
  // One button serves every state and only its text changes: "Desconectar" here, "Conectar" after
  // the sign-out, "Instalar" when the tool is absent. Signing out first asks for confirmation.
  ASSERT_TRUE(clicar("acaoDaContaOficial"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("confirmarDesconexao")));
  foto(QStringLiteral("conta_oficial_desconectar"));
  ASSERT_TRUE(clicar("confirmarDesconectar"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto("textoDaMensagemDaContaOficial") == u"Conta desconectada do cliente oficial neste computador."; }, 10000));
  EXPECT_EQ(texto("tituloDoEstado"), QStringLiteral("Conta não conectada"));
  EXPECT_EQ(texto("acaoDaContaOficial"), QStringLiteral("Conectar"));
  foto(QStringLiteral("conta_oficial_nao_conectada"));
  // The empty key closes the page, so the next abrirPreset starts from the picker again and not
  // over the account just shown.
  controle.abrirPagina(QString());

  // Muse Code: a Desk is needed, no button, "Testar Code" off.
  abrirPreset(QStringLiteral("conta-muse"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto("tituloDoEstado") == u"Desk necessário"; }, 10000));
  EXPECT_FALSE(item("acaoDaContaOficial"));
  // Unlike the account button, this one stays on screen while disabled; were it hidden, item()
  // would give null and this line would dereference it.
  EXPECT_FALSE(item("testarCode")->isEnabled());
  // A screen reader's press of the disabled button does nothing either.
  QAccessibleInterface *testar = QAccessible::queryAccessibleInterface(item("testarCode"));
  ASSERT_TRUE(testar && testar->actionInterface());
  testar->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // Checking for a missing message right after the press would prove nothing, so the window
  // settles first and gives one the chance to appear.
  tela::assentar(janela);
  EXPECT_FALSE(item("mensagemDaContaOficial")) << texto("textoDaMensagemDaContaOficial").toStdString();
  foto(QStringLiteral("conta_oficial_desk"));
  controle.abrirPagina(QString());

  // Gemini CLI, which never says whether it is signed in: its sign-out
  // beside "Conectar".
  abrirPreset(QStringLiteral("conta-gemini"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto("tituloDoEstado") == u"Conta não conectada"; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("desconectarSemEstado"); }, 5000));
  EXPECT_EQ(lido("desconectarSemEstado"), QStringLiteral("Desconectar"));
  EXPECT_EQ(texto("acaoDaContaOficial"), QStringLiteral("Conectar"));
  foto(QStringLiteral("conta_oficial_sem_estado"));
  ASSERT_TRUE(clicar("desconectarSemEstado"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("confirmarDesconexao")));
  // Escape must close the confirmation without confirming it; the page is then left with the
  // sign-out not carried out.
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::achar(janela, QStringLiteral("confirmarDesconexao"))->property("visible").toBool(); }, 3000));
  controle.abrirPagina(QString());

  // Gemini CLI absent: "Instalar" opens the dialog; its installer fails.
  ASSERT_TRUE(QFile::remove(QDir(bin()).filePath(QStringLiteral("gemini"))));
  QProcessEnvironment env = RuntimeOficial::ambienteDoProcesso();
  env.insert(QStringLiteral("PATH"), bin());  // no npm: the plan says so and exits 127
  RuntimeOficial::definirAmbienteDoProcesso(env);
  abrirPreset(QStringLiteral("conta-gemini"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto("tituloDoEstado") == u"Cliente oficial não instalado"; }, 10000));
  EXPECT_EQ(texto("acaoDaContaOficial"), QStringLiteral("Instalar"));
  foto(QStringLiteral("conta_oficial_nao_instalada"));
  ASSERT_TRUE(clicar("acaoDaContaOficial"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("DialogoInstalacaoOficial")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto("etapaDaInstalacao") == u"A instalação falhou"; }, 20000)) << texto("etapaDaInstalacao").toStdString();
  // Once the installation has failed, the percentage gives way to a word, "Tentar de novo" is
  // offered and the button to continue is not.
  EXPECT_EQ(lido("percentualDaInstalacao"), QStringLiteral("Interrompido"));
  EXPECT_TRUE(item("tentarInstalacaoDeNovo"));
  EXPECT_FALSE(item("continuarInstalacao"));
  foto(QStringLiteral("instalacao_falhou"));
  ASSERT_TRUE(clicar("fecharInstalacao"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::achar(janela, QStringLiteral("DialogoInstalacaoOficial"))->property("visible").toBool(); }, 3000));
  EXPECT_EQ(texto("tituloDoEstado"), QStringLiteral("Cliente oficial não instalado"));
}

// The dialog while the installer runs (a download that never answers):
// the percentage, the stage, the time line, read by a screen reader; then
// "Cancelar" ends it.
TEST_P(ProvedoresNaTela, DialogoDeInstalacaoEstimando) {
  // The server listens, but no code here ever reads or answers. The installer's download connects
  // and then waits, which holds the dialog in its middle stage for as long as the test needs. Port
  // 0 lets the system choose a free port.
  QTcpServer mudo;
  ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost, 0));
  // enderecos() gives a reference to shared state, so a copy is taken before the Codex address is
  // changed and is assigned back at the end.
  const EnderecosOficiais anteriores = RuntimeOficial::enderecos();
  RuntimeOficial::enderecos().codexSh = QStringLiteral("http://127.0.0.1:%1/install.sh").arg(mudo.serverPort());
  ASSERT_TRUE(QFile::remove(QDir(bin()).filePath(QStringLiteral("codex"))));
  abrirPreset(QStringLiteral("conta-codex"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto("acaoDaContaOficial") == u"Instalar"; }, 10000));
  ASSERT_TRUE(clicar("acaoDaContaOficial"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("DialogoInstalacaoOficial")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto("etapaDaInstalacao") == u"Instalando"; }, 10000));
  // The number depends on the time elapsed, so only the fixed ending is compared; the time line
  // below is checked by a fragment for the same reason.
  EXPECT_TRUE(lido("percentualDaInstalacao").endsWith(QStringLiteral("% · estimado"))) << lido("percentualDaInstalacao").toStdString();
  EXPECT_EQ(lido("etapaDeTres"), QStringLiteral("Etapa 2 de 3"));
  EXPECT_TRUE(lido("linhaDoTempo").contains(QStringLiteral("decorrido · ~"))) << lido("linhaDoTempo").toStdString();
  EXPECT_EQ(lido("cancelarInstalacao"), QStringLiteral("Cancelar"));
  foto(QStringLiteral("instalacao_estimando"));
  ASSERT_TRUE(clicar("cancelarInstalacao"));
  // The click only asks for the end. The wait lasts until no installation is running, so the
  // addresses are not put back under a running installer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !RuntimeOficial::instalando(); }, 10000));
  EXPECT_EQ(texto("tituloDoEstado"), QStringLiteral("Cliente oficial não instalado"));
  RuntimeOficial::enderecos() = anteriores;
}

// The form's two sheets over 30 models, wide and narrow: the default
// model's rows are radio buttons, the visible models' check boxes whose
// marks follow the sheet's, by a click and by "Desmarcar todos".
TEST_P(ProvedoresNaTela, FolhasDoFormulario) {
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  modelos::Json lista = modelos::Json::array();
  // The ids run from "modelo-0" to "modelo-29"; with the rows' "modelo-" prefix, the first row's
  // object name becomes "modelo-modelo-0".
  for (int i = 0; i < 30; ++i) lista.push_back(modelos::Json{{"id", "modelo-" + std::to_string(i)}});
  servidor.definirModelos(lista);
  for (const QSize tamanho : {QSize(1100, 760), QSize(600, 760)}) {
    janela->resize(tamanho);
    // The 900 limit only chooses the picture's name: 1100 gives "largo" and 600 gives "estreito".
    const QString largura = tamanho.width() > 900 ? QStringLiteral("largo") : QStringLiteral("estreito");
    abrirPreset(QStringLiteral("lmstudio"));
    ASSERT_TRUE(esperarItem("campoUrlBase"));
    auto *campo = item("campoUrlBase")->property("entrada").value<QQuickItem *>();
    ASSERT_TRUE(campo);
    // Setting the text from code does not emit textEdited, which Qt Quick keeps for typing by the
    // user. The signal is therefore invoked by hand, so that the form takes the new address as an
    // edit.
    campo->setProperty("text", servidor.urlV1());
    QMetaObject::invokeMethod(campo, "textEdited");
    foto(QStringLiteral("formulario_novo_") + largura);
    ASSERT_TRUE(clicar("buscarModelos"));
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("folhaDeModelos"), 10000));
    ASSERT_TRUE(esperarItem("modelo-modelo-0"));
    // The interface is looked up again on each call because both sheets use the same row names:
    // "modelo-modelo-0" is a radio button in the first and a check box in the second. The first
    // sheet must be hidden before the second is opened.
    const auto linha = [&](const char *nome) { return QAccessible::queryAccessibleInterface(item(nome)); };
    ASSERT_TRUE(linha("modelo-modelo-0"));
    EXPECT_EQ(linha("modelo-modelo-0")->role(), QAccessible::RadioButton);
    EXPECT_EQ(linha("modelo-modelo-0")->text(QAccessible::Name), QStringLiteral("modelo-0"));
    EXPECT_TRUE(linha("modelo-modelo-0")->state().checked);  // the form's model
    ASSERT_TRUE(linha("modelo-modelo-1"));
    EXPECT_FALSE(linha("modelo-modelo-1")->state().checked);
    foto(QStringLiteral("folha_de_modelos_") + largura);
    QTest::keyClick(janela, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::achar(janela, QStringLiteral("folhaDeModelos"))->property("visible").toBool(); }, 3000));
    ASSERT_TRUE(clicar("modelosQueAparecem"));
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("folhaDeVisiveis"), 10000));
    EXPECT_EQ(lido("contadorDeVisiveis"), QStringLiteral("30/30"));
    ASSERT_TRUE(esperarItem("modelo-modelo-0"));
    ASSERT_TRUE(linha("modelo-modelo-0"));
    EXPECT_EQ(linha("modelo-modelo-0")->role(), QAccessible::CheckBox);
    EXPECT_TRUE(linha("modelo-modelo-0")->state().checked);
    ASSERT_TRUE(clicar("modelo-modelo-0"));
    EXPECT_FALSE(linha("modelo-modelo-0")->state().checked);
    EXPECT_EQ(lido("contadorDeVisiveis"), QStringLiteral("29/30"));
    ASSERT_TRUE(clicar("modelo-modelo-0"));
    EXPECT_TRUE(linha("modelo-modelo-0")->state().checked);
    ASSERT_TRUE(clicar("desmarcarTodos"));
    EXPECT_FALSE(linha("modelo-modelo-0")->state().checked);
    EXPECT_TRUE(item("nenhumModeloMarcado"));
    // An empty selection cannot be applied: with no row marked the sheet shows its notice and
    // turns the button off.
    EXPECT_FALSE(item("aplicarVisiveis")->isEnabled());
    foto(QStringLiteral("folha_de_visiveis_") + largura);
    // Cancelling and then closing the page drops the cleared marks, so the narrow round starts
    // from a new form with all 30 marked.
    ASSERT_TRUE(clicar("cancelarVisiveis"));
    controle.abrirPagina(QString());
  }
}

// The form editing a saved provider, and the house provider's own page.
TEST_P(ProvedoresNaTela, FormularioEditandoEDaCasa) {
  // The id given to toProfile, "meu", is also the end of the page key "provedor-meu" opened below.
  ProviderProfile meu = presetById(QStringLiteral("openai"))->toProfile(QStringLiteral("meu"));
  meu.models = {QStringLiteral("gpt-a"), QStringLiteral("gpt-b")};
  rodar(estado->saveProvider(meu, QStringLiteral("sk-guardada")));
  controle.abrirPagina(QStringLiteral("provedor-meu"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto("tituloDoProvedor") == u"Editar provedor"; }, 5000));
  // The title appears before the form is ready: "Salvar" stays off until the stored key has been
  // read, so the buttons are examined only after it turns on.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("salvarProvedor") && item("salvarProvedor")->isEnabled(); }, 5000));
  EXPECT_TRUE(item("removerProvedor"));
  EXPECT_EQ(lido("removerProvedor"), QStringLiteral("Remover"));
  EXPECT_EQ(texto("pegarChave"), QStringLiteral("Pegar uma chave em platform.openai.com"));
  foto(QStringLiteral("formulario_editando"));
  ASSERT_TRUE(clicar("removerProvedor"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("confirmarRemocao")));
  foto(QStringLiteral("formulario_remover"));
  ASSERT_TRUE(clicar("cancelarRemover"));
  controle.abrirPagina(QString());

  ProviderProfile casa = presetById(QStringLiteral("vexora"))->toProfile(QStringLiteral("casa"));
  // This flag is what marks the profile as the house's own. Its form shows a fixed line in place
  // of the address and key fields and offers no removal.
  casa.builtin = true;
  rodar(estado->saveProvider(casa));
  controle.abrirPagina(QStringLiteral("provedor-casa"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto("tituloDoProvedor") == u"Editar provedor"; }, 5000));
  EXPECT_TRUE(item("linhaDaCasa"));
  EXPECT_FALSE(item("removerProvedor"));
  EXPECT_FALSE(item("campoUrlBase"));
  EXPECT_FALSE(item("campoChave"));
  foto(QStringLiteral("formulario_da_casa"));
}

// An existing provider opened while the vault is slow to give its key:
// "Testar" and "Salvar" wait for it, by click and by a screen reader's
// press alike, and the key survives; then a vault that refuses the write
// says so on the form.
TEST_P(ProvedoresNaTela, FormularioEsperaAChaveGuardada) {
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  ProviderProfile meu = presetById(QStringLiteral("custom"))->toProfile(QStringLiteral("meu"));
  meu.name = QStringLiteral("Meu servidor");
  meu.baseUrl = servidor.urlV1();
  // The key is stored while the vault still answers at once; the hold begins only afterwards, so
  // that it meets the form's read and not this preparation.
  rodar(estado->saveProvider(meu, QStringLiteral("sk-guardada")));
  cofre->segurar = true;
  controle.abrirPagina(QStringLiteral("provedor-meu"));
  ASSERT_TRUE(esperarItem("salvarProvedor"));
  for (const char *botao : {"salvarProvedor", "testarProvedor"}) {
    EXPECT_FALSE(item(botao)->isEnabled()) << botao;
    // The result of the click is deliberately not asserted, since the button is disabled; what
    // counts is the absence of effects, checked after the loop.
    tela::clicar(janela, item(botao));
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(botao));
    ASSERT_TRUE(a && a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  }
  tela::assentar(janela);
  // An empty request list shows that "Testar" sent nothing. The entry, named "apikey_" plus the
  // provider's id, shows that "Salvar" did not replace the key with the field that was still
  // unfilled.
  EXPECT_TRUE(servidor.pedidos().isEmpty());
  EXPECT_EQ(cofre->base.entradas.at(QStringLiteral("apikey_meu")), QStringLiteral("sk-guardada"));
  foto(QStringLiteral("formulario_lendo_a_chave"));
  cofre->soltar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("salvarProvedor")->isEnabled(); }, 5000));
  EXPECT_TRUE(item("testarProvedor")->isEnabled());

  // Refusal is switched on only after the key has been read, so the write made by "Salvar" is the
  // step that fails. The form must then stay open and the earlier key must remain in the vault.
  cofre->base.recusarGravacoes = true;
  ASSERT_TRUE(clicar("salvarProvedor"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return lido("textoDaMensagemDoProvedor") == u"O cofre de senhas do sistema não respondeu — a chave não foi guardada."; }, 5000))
      << lido("textoDaMensagemDoProvedor").toStdString();
  EXPECT_EQ(texto("tituloDoProvedor"), QStringLiteral("Editar provedor"));
  EXPECT_EQ(cofre->base.entradas.at(QStringLiteral("apikey_meu")), QStringLiteral("sk-guardada"));
  foto(QStringLiteral("formulario_cofre_recusou"));
}

// "Testar" certifies the default model against the compliant stand-in: the
// message's "Code: " line, the matrix complete, declared once the address
// changes, failed with proofs absent, and its one and two columns.
TEST_P(ProvedoresNaTela, MatrizDaHomologacaoCode) {
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  servidor.definirEscalaDeTempo(0.01);
  modelos::ModeloHomologavel modelo;
  modelo.instalarEm(servidor);
  CertificacaoDeModelo::prazos().escala = 0.01;
  // The id offered by the server has to equal the profile's model below, since that is the model
  // being certified.
  servidor.definirModelos(modelos::Json::array({modelos::Json{{"id", "Vexora"}, {"context_window", 65536}}}));
  ProviderProfile meu = presetById(QStringLiteral("custom"))->toProfile(QStringLiteral("meu"));
  meu.name = QStringLiteral("Servidor de modelos");
  meu.baseUrl = servidor.urlV1();
  meu.model = QStringLiteral("Vexora");
  rodar(estado->saveProvider(meu, QStringLiteral("sk-teste")));

  // Brings the matrix at the foot of the page into the picture. A content height of 1400 in a 700
  // view scrolls to 700; 500 in the same view would give -200, which the maximum turns into 0.
  auto rolarAoFim = [&] {
    QQuickItem *r = item("rolagemDoProvedor");
    ASSERT_TRUE(r);
    auto *f = r->property("contentItem").value<QQuickItem *>();
    tela::assentar(janela);
    if (f) f->setProperty("contentY", std::max(0.0, f->property("contentHeight").toDouble() - f->height()));
  };
  // Each use must follow a closed page. Otherwise the message from the previous test, which
  // already contains "Code: ", would end the wait at once.
  auto abrirETestar = [&] {
    controle.abrirPagina(QStringLiteral("provedor-meu"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("testarProvedor") && item("testarProvedor")->isEnabled(); }, 5000));
    ASSERT_TRUE(clicar("testarProvedor"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return texto("textoDaMensagemDoProvedor").contains(u"Code: "); }, 20000))
        << texto("textoDaMensagemDoProvedor").toStdString();
    rolarAoFim();
  };

  abrirETestar();
  EXPECT_TRUE(texto("textoDaMensagemDoProvedor").endsWith(u"Code: homologação completa — Matriz Code completa aprovada."))
      << texto("textoDaMensagemDoProvedor").toStdString();
  ASSERT_TRUE(item("matrizCertificacaoCode"));
  EXPECT_EQ(lido("pilulaDaMatrizCode"), QStringLiteral("Homologação Code: 6/6"));
  // Only the beginning is compared, because the rest of the line tells when the check took place.
  EXPECT_TRUE(texto("quandoDaMatrizCode").startsWith(u"Última verificação: "));
  for (const char *prova : {"ferramentas", "streaming", "cancelamento", "contextoLongo", "timeout", "retomada"}) {
    const QByteArray nome = QByteArray("celulaCode-") + prova;
    EXPECT_TRUE(lido(nome.constData()).endsWith(u": Aprovado")) << prova << " " << lido(nome.constData()).toStdString();
  }
  EXPECT_EQ(lido("celulaCode-ferramentas"), QStringLiteral("Ferramentas: Aprovado"));
  EXPECT_EQ(tela::faltasDeAcessibilidade(janela), QStringList());
  // The keyboard reaches a cell, whose tooltip is the proof's detail.
  item("celulaCode-ferramentas")->forceActiveFocus(Qt::TabFocusReason);
  EXPECT_TRUE(item("celulaCode-ferramentas")->hasActiveFocus());
  // The official-account block of the same page holds a hidden matrix too.
  QObject *dica = item("celulaCode-ferramentas")->findChild<QObject *>(QStringLiteral("dicaCode-ferramentas"));
  ASSERT_TRUE(dica);
  EXPECT_TRUE(QTest::qWaitFor([&] { return dica->property("visible").toBool(); }, 2000));
  auto *conteudo = dica->property("contentItem").value<QQuickItem *>();
  ASSERT_TRUE(conteudo);
  EXPECT_EQ(conteudo->property("text").toString(),
            QStringLiteral("Duas rodadas foram executadas, devolvidas ao modelo e finalizadas com comprovante."));
  // Plain text matters because the detail is shown as it comes: any markup in it appears literally
  // and is not interpreted.
  EXPECT_EQ(conteudo->property("textFormat").toInt(), 0) << "Text.PlainText";
  foto(QStringLiteral("matriz_completa"));

  // Two cells a row from 500 px, one below.
  QQuickItem *caixa = item("matrizCertificacaoCode");
  const double larguraOriginal = caixa->width();
  // The two widths stand on either side of the limit. At 499 each cell is 499 - 24 = 475 wide and
  // the second lies below the first; at 500 both share a row, each floor((500 - 24 - 8) / 2) = 234
  // wide.
  for (const int largura : {499, 500}) {
    caixa->setWidth(largura);
    tela::assentar(janela);
    QQuickItem *a = item("celulaCode-ferramentas"), *b = item("celulaCode-streaming");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->y() == b->y(), largura >= 500) << largura;
    EXPECT_EQ(a->width(), largura >= 500 ? std::floor((largura - 24 - 8) / 2.0) : largura - 24) << largura;
    foto(QStringLiteral("matriz_") + QString::number(largura));
  }
  caixa->setWidth(larguraOriginal);

  // Another base path of the same stand-in: six green cells, a red pill.
  auto *campo = item("campoUrlBase")->property("entrada").value<QQuickItem *>();
  ASSERT_TRUE(campo);
  // The explicit QString settles the type of the joined text before it goes into the property's
  // QVariant, even where string concatenation yields a builder object.
  campo->setProperty("text", QString(servidor.url() + QStringLiteral("/outra/v1")));
  QMetaObject::invokeMethod(campo, "textEdited");
  tela::assentar(janela);
  // The matrix follows the address in the field without a save. The stored proofs still count 6/6,
  // but they were obtained at another address, so the certification no longer counts as complete.
  EXPECT_FALSE(item("matrizCertificacaoCode")->property("matriz").toMap().value("completa").toBool());
  EXPECT_EQ(lido("pilulaDaMatrizCode"), QStringLiteral("Homologação Code: 6/6"));
  rolarAoFim();
  foto(QStringLiteral("matriz_declarada"));
  // The edited address is dropped by closing without saving; the next opening therefore tests the
  // saved one again.
  controle.abrirPagina(QString());

  // A model that asks two calls in round 1: only "ferramentas" is stored.
  modelo.falhas.duasChamadasNaRodada1 = true;
  abrirETestar();
  EXPECT_TRUE(texto("textoDaMensagemDoProvedor")
                  .endsWith(u"Code: não aprovado — A primeira rodada não pediu a ferramenta com os argumentos esperados."));
  // "ferramentas" is stored as failed and the other five proofs have no entry, so none counts. A
  // proof without an entry reads "Reprovado" like a failed one, and only its hint, "Não
  // verificado", tells them apart.
  EXPECT_EQ(lido("pilulaDaMatrizCode"), QStringLiteral("Homologação Code: 0/6"));
  EXPECT_EQ(lido("celulaCode-streaming"), QStringLiteral("Streaming: Reprovado"));
  EXPECT_EQ(item("celulaCode-streaming")->property("modelData").toMap().value("dica").toString(), QStringLiteral("Não verificado"));
  foto(QStringLiteral("matriz_reprovada"));
  controle.abrirPagina(QString());
  CertificacaoDeModelo::prazos().escala = 1.0;
}

// The official-account page shows the stored certification of its model,
// worth what it is for the installed tool's version.
TEST_P(ProvedoresNaTela, MatrizNaPaginaOficial) {
  ProviderProfile claude = presetById(QStringLiteral("conta-claude"))->toProfile(QStringLiteral("claude1"));
  // The installed tool is asked for its version, and that same value goes into both the
  // environment signature and the record. A fixed version written here could differ from the one
  // the page finds, and the matrix would not be complete.
  const QString versao = rodar(RuntimeOficial::versaoInstalada(QStringLiteral("claude")));
  ProvasCode provas;
  for (ProvaCode p : todasAsProvasCode()) provas.definir(p, {true, QStringLiteral("Comprovado.")});
  // The record is written directly, without running a certification. It must be stored under the
  // same profile and model that are saved next, because the page looks it up from them.
  CertificacaoDeModelo::_gravar(claude, claude.model, EstadoCertificacaoCode::aprovado, QStringLiteral("x"),
                                CertificacaoDeModelo::assinaturaAmbiente(claude.model, claude, versao), provas, versao);
  rodar(estado->saveProvider(claude));
  controle.abrirPagina(QStringLiteral("provedor-claude1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto("tituloDoEstado") == u"Conectado"; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("pilulaDaMatrizCode") != nullptr; }, 5000));
  EXPECT_EQ(lido("pilulaDaMatrizCode"), QStringLiteral("Homologação Code: 6/6"));
  EXPECT_TRUE(item("matrizCertificacaoCode")->property("matriz").toMap().value("completa").toBool());
  EXPECT_EQ(lido("celulaCode-retomada"), QStringLiteral("Retomada: Aprovado"));
  foto(QStringLiteral("matriz_conta_oficial"));
  controle.abrirPagina(QString());
}

// Each test above runs once per value, and the value reaches it through GetParam().
INSTANTIATE_TEST_SUITE_P(Temas, ProvedoresNaTela, ::testing::Values("claro", "escuro"));

#include "tela_test.moc"
