// "IA local" in the program's own window, opened from the rail, over a real
// coordinator, a real store and database and the real llama-server of the
// cache: the header and its switch, the overview, the models on this
// computer from the program's folder, LM Studio and Ollama, the removal,
// the engine log and the rail's badge, by mouse, keyboard and screen reader,
// in both themes.
#include "core/conversa/app_state.h"
#include "data/banco/db.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "ia_local/ia_local.h"
#include "ia_local/processo_do_motor.h"
#include "ia_local/catalogo_ia_local.h"
#include "support/motor_de_teste.h"
#include "support/rede_de_dois_aparelhos.h"
#include "support/rodar.h"
#include "tools/servico/servico_da_conta.h"
#include "ponte/celular_de_teste.h"
#include "ui/ia_local/cartao_usar_no_celular.h"
#include "ui/ia_local/computador_da_ia_local.h"
#include "ui/ia_local/pagina_da_ia_local.h"
#include "ui/lista/trilho_do_app.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tela.h"
#include "ui/zade/motor_falso.h"
#include "tests/ia_local/hf_de_teste.h"
#include "tools/huggingface/huggingface_falso.h"
#include "tools/servico/servico_falso.h"

#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Binding to port 0 makes the system pick an unused port, and serverPort() tells which one. The
// listener closes when the function returns, which frees the number for the engine to bind.
int portaLivre() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

// A /proc/meminfo figure in bytes.
qint64 daMemoria(const char *chave) {
  // The kernel writes lines such as "MemTotal:  16384 kB". What follows the key is trimmed to
  // "16384 kB", its first word taken and multiplied by 1024, giving 16777216 bytes. The key needs
  // its colon: without it the first word would be ":" and the figure 0.
  QFile f(QStringLiteral("/proc/meminfo"));
  f.open(QIODevice::ReadOnly);
  for (const QByteArray &l : f.readAll().split('\n'))
    if (l.startsWith(chave)) return l.mid(qstrlen(chave)).trimmed().split(' ').first().toLongLong() * 1024;
  // No line starts with the key. -1 cannot be mistaken for a real amount of memory.
  return -1;
}

// The kernel separates the arguments in cmdline with NUL bytes. They become spaces here, so a test
// can look for an option and its value as one text, such as "--ctx-size 4096". A process that has
// ended has no such file and gives an empty string.
QString linhaDeComando(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).replace(QChar(0), u' ') : QString();
}

// Creates the parent folders too, and replaces a file already there. The ASSERT leaves this helper
// alone: it marks the test as failed, but the calling code goes on with its next line.
void escrever(const QString &caminho, const QByteArray &conteudo) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
  f.write(conteudo);
}

// Set where the screen runs in a network namespace and the phone in another.
const char *const kNsDoCelular = "VEXORA_NS_DO_CELULAR";

// Each test gets its own temporary folders, store, database, coordinator and window, with the
// theme name as the parameter. Tests drive the window through the helpers below and then compare
// it with the coordinator's state, the files on disk and the running process. What is shared by
// the whole process (installed pointers, screen hooks, session maps) is set in SetUp or in a test
// and put back in TearDown.
class TelaDaIaLocal : public ::testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    tela::prepararGraficos();
    // Has to come before the store and the database, which take their folder from
    // Pastas::atuais().
    Pastas::definir(pastasSob(pastas.path()));
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(Pastas::atuais().suporte, cofre);
    rodar(store->init());
    db = std::make_unique<Db>(Pastas::atuais().suporte);
    // These two are static and outlive a test, so entries left by an earlier one are cleared
    // before the state is built.
    AppState::provedoresQueSaemDoAr.clear();
    AppState::chavesDaSessao.clear();
    estado = std::make_unique<AppState>(*store, *db);
    ia = std::make_unique<IaLocal>(*estado);
    IaLocal::instalar(ia.get());
    ia->ambiente = QProcessEnvironment::systemEnvironment();
    // The home folder moves into the temporary one, so the models of the person running the tests
    // stay out of the counts. OLLAMA_MODELS would point Ollama's folder elsewhere whatever HOME
    // says, so it goes too.
    ia->ambiente.insert(QStringLiteral("HOME"), casa());
    ia->ambiente.remove(QStringLiteral("OLLAMA_MODELS"));
    ia->ambiente.insert(QStringLiteral("VEXORA_LLAMA_SERVER"), motorDeTeste::servidor(VEXORA_CACHE_DO_MOTOR));
    // Assigned once the changes above are done; earlier, the engine would be given the system's
    // HOME and no path to the cached server.
    ia->motor.ambiente = ia->ambiente;
    ia->motor.acharPorta = [] { return portaLivre(); };
    ia->motor.intervaloDeCarga = std::chrono::milliseconds(50);
    // The phone bridge on this computer's loopback only; in the namespaces
    // of RedeDeCasa.ProgramaNumNamespaceECelularNoOutro, on every interface
    // and its own ports.
    if (qEnvironmentVariableIsEmpty(kNsDoCelular)) {
      ia->ajustesDaPonte.endereco = QHostAddress::LocalHost;
      // Port 0 lets the system choose, so runs side by side do not compete for one number. The
      // tests ask the bridge for the real ports with portaEmUso() and portaDaDescoberta().
      ia->ajustesDaPonte.portaTcp = 0;
      ia->ajustesDaPonte.portaDescoberta = 0;
    }
    // The rail as the program wires it: the coordinator's state and the page.
    GanchosDoTrilho g;
    g.vizinhos.iaLocal = [this] { return estadoParaOTrilho(*ia); };
    // The same route a person takes: clicking the rail's item opens the page by its identifier.
    // abrirPeloTrilho() depends on this hook.
    g.destinos.iaLocal = [this] {
      controle.abrirPagina(QStringLiteral("ia-local"));
      return true;
    };
    trilho = std::make_unique<TrilhoDoApp>(g);
    // Each notification of the coordinator refreshes the rail, which is how the badge read by
    // doTrilho() keeps up with the engine.
    QObject::connect(ia.get(), &IaLocal::mudou, trilho.get(), &TrilhoDoApp::atualizar);
    TrilhoDoApp::instalar(trilho.get());
    motorFalso.instalar();
    ControleDaTela::instalar(&controle);
    prepararMotorQml(qml);
    // Connected before the load so that warnings raised while Main.qml is built are kept as well.
    // TearDown expects the list to be empty, so one binding error anywhere in a test's run fails
    // it.
    QObject::connect(&qml, &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Raiz/Main.qml")));
    ASSERT_FALSE(qml.rootObjects().isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    janela = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
    // Some expectations depend on this size: MeuComputadorMostraEstaMaquina counts on two meters
    // fitting in a row.
    janela->resize(1280, 900);
    janela->show();
    janela->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    controle.definirVersao(QStringLiteral("0.1.0"));
    // The theme comes from the suite's parameter, "claro" or "escuro"; the rest of the set-up is
    // the same for both.
    controle.definirAparencia(QString::fromLatin1(GetParam()), 1.0, true);
    controle.definirFase(QStringLiteral("raiz"));
  }
  // The order matters. The page closes while the coordinator behind it still exists, then the
  // engine stops, and the warnings are checked after that so those raised on closing count too.
  // The installed pointers are withdrawn last, before the members they point to are destroyed.
  void TearDown() override {
    controle.fecharPagina();
    tela::assentar(janela);
    // Some tests end with the engine still on, such as PlacaNvidiaFalsaNoCaminho and
    // AjustesGravamReligamETrocamAPasta; without this the process could outlive its test.
    if (ia) rodar(ia->motor.desligar());
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    ControleDaTela::instalar(nullptr);
    TrilhoDoApp::instalar(nullptr);
    IaLocal::instalar(nullptr);
    // Tests put lambdas in these hooks, one of them capturing the fixture itself. A fresh value
    // drops them before the next test, which would otherwise call into a destroyed object.
    GanchosDaTelaDaIaLocal::instance() = GanchosDaTelaDaIaLocal();
  }

  // With no argument the result ends in a slash, and so does modelos(). Code that compares the
  // folder itself has to take that slash off, as the folder dialog's check does with chopped(1).
  QString casa(const QString &rel = {}) const { return pastas.path() + QStringLiteral("/casa/") + rel; }
  QString modelos(const QString &rel = {}) const { return casa(QStringLiteral("VexoraIA/modelos/") + rel); }
  // The three sources, with the tiny real model in the program's folder.
  void tresModelos() {
    // Makes four files for three sources, which is why tests wait for a count of 4. Only
    // teste-minimo is a real model. The others hold the GGUF magic followed by zeros: enough to be
    // listed, not to be run, so a test that starts the engine has to choose teste-minimo.
    QDir().mkpath(modelos());
    ASSERT_TRUE(QFile::copy(motorDeTeste::modelo(VEXORA_CACHE_DO_MOTOR, "teste-minimo"), modelos("teste-minimo.gguf")));
    escrever(modelos(QStringLiteral("sobra.gguf")), "GGUF" + QByteArray(1000, '\0'));
    escrever(casa(QStringLiteral(".lmstudio/models/pub/rep/Estudio-Q4.gguf")), "GGUF" + QByteArray(2000, '\0'));
    const QString hex(64, u'e');
    // Ollama keeps the weights under their digest and the name in a manifest. The manifest's layer
    // says "sha256:eee…", the blob's file is "sha256-eee…", and the path library/llama3/8b gives
    // the name "llama3:8b" that the tests look for. The two digests must match for the model to be
    // found.
    escrever(casa(QStringLiteral(".ollama/models/blobs/sha256-") + hex), "GGUF" + QByteArray(3000, '\0'));
    escrever(casa(QStringLiteral(".ollama/models/manifests/registry.ollama.ai/library/llama3/8b")),
             QStringLiteral(R"({"layers":[{"mediaType":"application/vnd.ollama.image.model","digest":"sha256:%1"}]})")
                 .arg(hex)
                 .toUtf8());
  }
  // Uses EXPECT because an ASSERT cannot return from a function with a value. On failure it
  // returns null, so callers wrap the call in ASSERT_TRUE to stop there.
  QQuickItem *abrirPeloTrilho() {
    EXPECT_TRUE(tela::clicar(janela, item(QStringLiteral("trilho-iaLocal"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("IaLocalPage")); }, 5000))
        << avisos.join(QLatin1Char('\n')).toStdString();
    tela::assentar(janela);
    return item(QStringLiteral("IaLocalPage"));
  }
  // Finds items that are showing and gives null otherwise, so EXPECT_FALSE(item(…)) is how the
  // tests say that something is not on the screen. Rows are rebuilt on notifications, so ask again
  // after a change instead of keeping an old pointer.
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  QString texto(const QString &nome) const {
    QQuickItem *i = item(nome);
    // The marker text makes a comparison fail with a readable message when the item is not
    // showing, instead of dereferencing null.
    return i ? i->property("text").toString() : QStringLiteral("<nenhum>");
  }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  // Reads the rail's own model rather than its drawing. Without the destination the map is empty,
  // and a lookup in it gives an empty string that matches none of the expected badges.
  QVariantMap doTrilho() const {
    for (const QVariant &d : trilho->destinos())
      if (d.toMap().value(QStringLiteral("destino")).toString() == QStringLiteral("iaLocal")) return d.toMap();
    return {};
  }
  // Every name and description a screen reader reads in the window.
  QStringList lidos() const {
    // Walks the accessibility tree anew on each call, so a list kept in a variable shows the
    // window as it was then. Names and descriptions go into one list: a match says that the text
    // is read, not in which of the two roles.
    QStringList r;
    tela::arvore(QAccessible::queryAccessibleInterface(janela), [&](QAccessibleInterface *i) {
      if (!i->state().invisible) r << i->text(QAccessible::Name) << i->text(QAccessible::Description);
    });
    return r;
  }
  void foto(const QString &nome) {
    tela::assentar(janela);
    // The theme ends the name, for example "ia-local-visao-claro", so the two runs of one test do
    // not overwrite each other's picture.
    tela::foto(janela, QStringLiteral("ia-local-") + nome + u'-' + QString::fromLatin1(GetParam()));
  }

  // The order of the members is the order of their lifetimes. They are destroyed from the bottom
  // up: the QML engine goes before the rail and the coordinator its screen reads, the coordinator
  // before the state it refers to, the state before the database and the store, and the temporary
  // folder last.
  QTemporaryDir pastas;
  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  std::unique_ptr<IaLocal> ia;
  std::unique_ptr<TrilhoDoApp> trilho;
  MotorFalso motorFalso;
  ControleDaTela controle{false};
  QQmlApplicationEngine qml;
  QQuickWindow *janela = nullptr;
  QStringList avisos;
};

} // namespace

// Checks which rows may be removed, then follows one removal twice, first given up and then
// confirmed. The file on disk is checked at each step, so a dialog that only changed the list
// would not pass.
TEST_P(TelaDaIaLocal, ModelosDasTresOrigensSoOPropriosSeRemovem) {
  tresModelos();
  ASSERT_TRUE(abrirPeloTrilho());
  // The rows are made again at each notification: the search and the
  // analysis of the opening are done first.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ia->cabecalhos.size() == 4 && ia->perfil && !ia->analisando; }, 60000));
  tela::assentar(janela);
  EXPECT_EQ(texto(QStringLiteral("ia-local-estado")), QStringLiteral("Desligada"));
  EXPECT_EQ(texto(QStringLiteral("ia-local-interruptor-texto")), QStringLiteral("OFF"));
  EXPECT_EQ(texto(QStringLiteral("ia-local-sem-modelo-ativo")),
            QStringLiteral("O Vexora escolhe o melhor modelo do PC quando você liga."));
  // Every tab and its shortcut.
  for (const char *visto : {"ia-local-aba-catalogo", "ia-local-aba-computador", "ia-local-aba-ajustes",
                            "ia-local-atalho-catalogo", "ia-local-atalho-computador", "ia-local-atalho-ajustes"})
    EXPECT_TRUE(item(QString::fromLatin1(visto))) << visto;
  // Four, and not three: the program's folder holds two of the files that tresModelos() writes.
  EXPECT_EQ(item(QStringLiteral("ia-local-contador-modelos"))->property("valor").toInt(), 4);
  foto(QStringLiteral("visao"));

  ASSERT_TRUE(clicar(QStringLiteral("ia-local-aba-modelos")));
  tela::assentar(janela);
  for (const char *a : {"teste-minimo", "sobra", "estudio-q4", "llama3:8b"})
    EXPECT_TRUE(item(QStringLiteral("ia-local-usar-") + QString::fromLatin1(a))) << a;
  EXPECT_TRUE(item(QStringLiteral("ia-local-remover-teste-minimo")));
  EXPECT_TRUE(item(QStringLiteral("ia-local-remover-sobra")));
  // Models of LM Studio and Ollama can be used but offer no removal, since their files belong to
  // those programs. Only the two in the program's own folder have the button.
  EXPECT_FALSE(item(QStringLiteral("ia-local-remover-estudio-q4")));
  EXPECT_FALSE(item(QStringLiteral("ia-local-remover-llama3:8b")));
  // Taken once for the whole loop below. The files of the other two sources hold about 2000 and
  // 3000 bytes, which is why their sizes read "0.0 GB".
  const QStringList l = lidos();
  for (const QString &n : {QStringLiteral("Ativar IA local"), QStringLiteral("Procurar de novo"),
                           QStringLiteral("Usar Estudio-Q4.gguf"), QStringLiteral("Remover do PC sobra.gguf"),
                           QStringLiteral("Visão geral"), QStringLiteral("Modelos"), QStringLiteral("Desligada"),
                           QStringLiteral("LM Studio · 0.0 GB"), QStringLiteral("Ollama · 0.0 GB")})
    EXPECT_TRUE(l.contains(n)) << n.toStdString();
  foto(QStringLiteral("modelos"));

  // "Usar" makes it the active one: "Em uso", its removal disabled with its tip.
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-usar-sobra")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ia-local-em-uso-sobra")); }, 5000));
  // Fetched after the wait, because choosing a model notifies and the rows are then made again.
  QQuickItem *remover = item(QStringLiteral("ia-local-remover-sobra"));
  EXPECT_FALSE(remover->isEnabled());
  EXPECT_EQ(remover->property("dica").toString(), QStringLiteral("Em uso — escolha outro modelo antes de remover"));

  // Removing the program's own model asks first; closing the dialog keeps it.
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-remover-teste-minimo")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("ia-local-dialogo-remover")));
  EXPECT_EQ(texto(QStringLiteral("tituloDoDialogo")), QStringLiteral("Remover do PC?"));
  EXPECT_TRUE(lidos().contains(QStringLiteral("teste-minimo.gguf (0.0 GB) sai da pasta de modelos. Dá para baixar de novo pelo catálogo.")));
  QTest::keyClick(janela, Qt::Key_Escape);
  // The dialog object still exists after it closes, so the test watches its "opened" property
  // through achar; looking for a missing object would never succeed.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return !tela::achar<QObject>(janela, QStringLiteral("ia-local-dialogo-remover"))->property("opened").toBool();
  }, 3000));
  EXPECT_TRUE(QFile::exists(modelos(QStringLiteral("teste-minimo.gguf"))));
  // Giving up leaves no notice either. This also means that the notice awaited after the
  // confirmation can only come from the removal.
  EXPECT_FALSE(item(QStringLiteral("ia-local-aviso")));
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-remover-teste-minimo")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ia-local-remover-confirmar")); }, 3000));
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-remover-confirmar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ia-local-aviso")); }, 5000));
  EXPECT_EQ(item(QStringLiteral("ia-local-aviso"))->property("texto").toString(), QStringLiteral("Modelo removido."));
  EXPECT_FALSE(QFile::exists(modelos(QStringLiteral("teste-minimo.gguf"))));
  // Waited for apart from the file, since the row goes away when the list is refreshed and that
  // may come after the notice.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("ia-local-usar-teste-minimo")); }, 5000));
}

// Follows one full cycle from the mouse: on, used in the chat, off. Header, notice, rail, stored
// provider and system process are each checked, since they are fed by different paths from the
// same engine state.
TEST_P(TelaDaIaLocal, LigaComOMotorDeVerdadeEOTrilhoAcompanha) {
  tresModelos();
  ASSERT_TRUE(abrirPeloTrilho());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ia->modelosNoPc.size() == 4 && ia->cabecalhos.size() == 4; }, 10000));
  // Set by hand, because with no active model the program makes its own choice, and three of the
  // four files cannot be loaded.
  ia->config.modeloAtivo = modelos(QStringLiteral("teste-minimo.gguf"));
  QStringList estados;
  // Held by the test's own object: the engine notifies again at tear-down.
  QObject ouvinte;
  // The loading text lasts only a moment, and polling could miss it. Recording the header at each
  // notification keeps it for the check further down.
  QObject::connect(ia.get(), &IaLocal::mudou, &ouvinte, [&] { estados << texto(QStringLiteral("ia-local-estado")); });
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-ativar")));
  // Allows a minute for the real engine to load the model. If the notice does not come, the
  // engine's own message explains the failure.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ia-local-aviso")); }, 60000)) << ia->motor.mensagem.toStdString();
  EXPECT_EQ(item(QStringLiteral("ia-local-aviso"))->property("texto").toString(),
            QStringLiteral("IA local ligada. Escolha \"Vexora Local\" no seletor de modelo."));
  EXPECT_TRUE(estados.contains(QStringLiteral("Carregando o modelo… · teste-minimo"))) << estados.join(u'|').toStdString();
  tela::assentar(janela);
  EXPECT_EQ(texto(QStringLiteral("ia-local-estado")), QStringLiteral("Ligada · teste-minimo"));
  EXPECT_EQ(texto(QStringLiteral("ia-local-interruptor-texto")), QStringLiteral("ON"));
  // The address alone: the key reaches no text of the window.
  EXPECT_TRUE(lidos().contains(QStringLiteral("127.0.0.1:") + QString::number(*ia->motor.porta)));
  // Goes through all the accessible texts, so a key that appeared in a tooltip or a description
  // would be caught too, not just one beside the address.
  for (const QString &t : lidos()) EXPECT_FALSE(t.contains(ia->motor.chave)) << t.toStdString();
  EXPECT_EQ(doTrilho().value(QStringLiteral("marca")).toString(), QStringLiteral("ligado"));
  EXPECT_EQ(doTrilho().value(QStringLiteral("dica")).toString(), QStringLiteral("IA local · Ligada · teste-minimo"));
  foto(QStringLiteral("ligada"));

  // "Usar no chat": "Vexora Local" becomes the active provider.
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-usar-no-chat")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return store->activeProviderId() == QStringLiteral("vexora-local"); }, 5000));

  // Off: nothing left running.
  QFile arquivoPid(ia->pasta + QStringLiteral("/motor.pid"));
  // Read while the engine is running: the first line of the file is its process number, needed
  // later to show that this very process has ended.
  ASSERT_TRUE(arquivoPid.open(QIODevice::ReadOnly));
  const qint64 pid = arquivoPid.readLine().trimmed().toLongLong();
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-ativar")));
  // Compares the text and not just the presence of the notice, because the one that announced
  // "ligada" may still be showing.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QQuickItem *a = item(QStringLiteral("ia-local-aviso"));
    return a && a->property("texto").toString() == QStringLiteral("IA local desligada. Nenhum processo ficou rodando.");
  }, 30000));
  EXPECT_EQ(ia->motor.estado, EstadoDoMotor::desligado);
  // An empty result means the system no longer has the engine under that number. The state checked
  // above is only what the program believes.
  EXPECT_FALSE(processoDoMotor::identidade(pid));
  EXPECT_EQ(doTrilho().value(QStringLiteral("marca")).toString(), QStringLiteral("desligado"));
  foto(QStringLiteral("trilho-desligada"));
}

// No model is put in the folder, so turning on has to fail before a process starts. The switch
// must come back to off and be usable again, and the reason must stay on the page.
TEST_P(TelaDaIaLocal, SemModeloOInterruptorVoltaEOMotorDizPorque) {
  ASSERT_TRUE(abrirPeloTrilho());
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-ativar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ia-local-erro-do-motor")); }, 10000));
  EXPECT_EQ(texto(QStringLiteral("ia-local-erro-do-motor")), QStringLiteral("Baixe um modelo do catálogo para ligar a IA local."));
  // The switch may be held while the attempt lasts, so its position is read only after it is
  // enabled again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ia-local-ativar"))->isEnabled(); }, 5000));
  EXPECT_FALSE(item(QStringLiteral("ia-local-ativar"))->property("checked").toBool());
  EXPECT_EQ(texto(QStringLiteral("ia-local-interruptor-texto")), QStringLiteral("OFF"));
  EXPECT_FALSE(item(QStringLiteral("ia-local-aviso")));
  // After a failure the rail shows an exclamation mark rather than the plain off mark, so the
  // error is noticed from other pages too.
  EXPECT_EQ(doTrilho().value(QStringLiteral("rotuloDaMarca")).toString(), QStringLiteral("!"));
  // The engine's log, never started: its sentence.
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-registro")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("ia-local-dialogo-registro")));
  tela::assentar(janela);
  EXPECT_EQ(texto(QStringLiteral("ia-local-texto-do-registro")), QStringLiteral("O motor ainda não foi ligado."));
  foto(QStringLiteral("erro"));
  QTest::keyClick(janela, Qt::Key_Escape);
}

// The usage switch shows the stored consent and writes the person's choice.
TEST_P(TelaDaIaLocal, InterruptorDoUsoMostraEGravaAPreferencia) {
  // The view model is declared before the component made from it and so is destroyed after it; the
  // bindings of the row never outlive the object they read.
  PaginaDaIaLocal vm(*ia, *estado);
  // Loads this one control on its own, without opening the page, but through the window's QML
  // engine so that its warnings land in the same list.
  QQmlComponent componente(&qml, QUrl(QStringLiteral("qrc:/qt/qml/Vexora/IaLocal/InterruptorContarUsoIaLocal.qml")));
  std::unique_ptr<QObject> linha(componente.createWithInitialProperties({{QStringLiteral("estado"), QVariant::fromValue(&vm)}}));
  ASSERT_TRUE(linha) << componente.errorString().toStdString();
  QObject *chave = tela::achar<QObject>(linha.get(), QStringLiteral("ia-local-contar-uso"));
  ASSERT_TRUE(chave);
  EXPECT_FALSE(chave->property("checked").toBool());
  EXPECT_FALSE(store->contarUsoIaLocal());
  // The choice is made on the view model, not on the switch. The switch has to follow by its
  // binding, and the store must hold the same value afterwards.
  vm.definirContarUso(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return chave->property("checked").toBool(); }, 5000));
  EXPECT_TRUE(store->contarUsoIaLocal());
}

// "Meu computador" from the shortcut: this machine as its probes read it,
// "Analisar de novo" disabled while it runs, read aloud meter by meter.
TEST_P(TelaDaIaLocal, MeuComputadorMostraEstaMaquina) {
  // The expected figures come straight from /proc and are compared with what the page shows. The
  // machine running it must have no dedicated graphics card, since the card's meter and the advice
  // are checked for that case.
  tresModelos();
  ASSERT_TRUE(abrirPeloTrilho());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ia->perfil && !ia->analisando; }, 60000));
  tela::assentar(janela);
  EXPECT_EQ(item(QStringLiteral("ia-local-atalho-computador"))->property("subtitulo").toString(),
            gb(daMemoria("MemTotal:")) + QStringLiteral(" GB de memória"));
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-atalho-computador")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ia-local-medidor-ram")); }, 5000));
  tela::assentar(janela);
  const PerfilDoComputador &p = *ia->perfil;
  EXPECT_EQ(p.ramTotal, daMemoria("MemTotal:"));
  // Free memory changes between the program's reading and this one, so a difference of up to 512
  // MiB is accepted. The total does not change and is compared exactly.
  EXPECT_NEAR(double(p.ramLivre), double(daMemoria("MemAvailable:")), 512.0 * 1048576);
  EXPECT_EQ(texto(QStringLiteral("ia-local-medidor-ram-valor")),
            gb(p.ramTotal) + QStringLiteral(" GB no total · ") + gb(p.ramLivre) + QStringLiteral(" GB livres agora"));
  EXPECT_EQ(texto(QStringLiteral("ia-local-medidor-placa-valor")), QStringLiteral("nenhuma placa encontrada (roda no processador)"));
  const QString processador = texto(QStringLiteral("ia-local-medidor-processador-valor"));
  EXPECT_TRUE(processador.startsWith(p.cpu + QStringLiteral(" · ") + QString::number(p.nucleosFisicos) + QStringLiteral(" núcleos")))
      << processador.toStdString();
  QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
  cpuinfo.open(QIODevice::ReadOnly);
  // The list of instructions is read independently of the program's own probe. The leading space
  // in each search makes it match the start of a flag's name.
  const QByteArray flags = cpuinfo.readAll();
  EXPECT_EQ(processador.endsWith(QStringLiteral(" · AVX-512")), flags.contains(" avx512f"));
  // Only the widest set is shown: a processor with both avx2 and avx512f ends in "AVX-512", so
  // "AVX2" is expected only when avx512f is absent.
  EXPECT_EQ(processador.endsWith(QStringLiteral(" · AVX2")), flags.contains(" avx2") && !flags.contains(" avx512f"));
  ASSERT_TRUE(p.discoLivre);
  EXPECT_EQ(texto(QStringLiteral("ia-local-medidor-disco-valor")), gb(*p.discoLivre) + QStringLiteral(" GB livres na pasta de modelos"));
  EXPECT_EQ(texto(QStringLiteral("ia-local-resumo-pc")),
            QStringLiteral("Sem placa de vídeo dedicada: prefira modelos leves (até 4B), que rodam bem no processador."));
  // Two meters a row at this width.
  EXPECT_EQ(item(QStringLiteral("ia-local-medidor-ram"))->y(), item(QStringLiteral("ia-local-medidor-placa"))->y());
  EXPECT_LT(item(QStringLiteral("ia-local-medidor-placa"))->y(), item(QStringLiteral("ia-local-medidor-processador"))->y());
  // With no card there is no amount to draw, so its meter keeps the text and leaves out the bar.
  EXPECT_TRUE(item(QStringLiteral("ia-local-medidor-ram-barra")));
  EXPECT_FALSE(item(QStringLiteral("ia-local-medidor-placa-barra")));
  const QStringList l = lidos();
  for (const QString &n : {QStringLiteral("Memória (RAM)"), texto(QStringLiteral("ia-local-medidor-ram-valor")),
                           texto(QStringLiteral("ia-local-medidor-ram-nota")), QStringLiteral("Placa de vídeo"),
                           QStringLiteral("Processador"), processador, QStringLiteral("Disco livre"),
                           QStringLiteral("Analisar de novo"), texto(QStringLiteral("ia-local-resumo-pc"))})
    EXPECT_TRUE(l.contains(n)) << n.toStdString();
  foto(QStringLiteral("computador"));

  ASSERT_TRUE(clicar(QStringLiteral("ia-local-analisar-de-novo")));
  // Checked right after the click and without waiting: the analysis must be marked as running at
  // once, or a second click could start another.
  EXPECT_TRUE(ia->analisando);
  tela::assentar(janela);
  EXPECT_FALSE(item(QStringLiteral("ia-local-analisar-de-novo"))->isEnabled());
  // The next check needs the end of this analysis, and it also keeps the models tab from being
  // read in the middle of a refresh.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ia->analisando; }, 60000));
  tela::assentar(janela);
  EXPECT_TRUE(item(QStringLiteral("ia-local-analisar-de-novo"))->isEnabled());

  // On the models tab: the small model runs smoothly here with AVX2.
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-aba-modelos")));
  tela::assentar(janela);
  QQuickItem *selo = item(QStringLiteral("ia-local-selo-teste-minimo"));
  ASSERT_TRUE(selo);
  const QVariantMap v = selo->property("veredito").toMap();
  EXPECT_EQ(v.value(QStringLiteral("rotulo")).toString(), p.avx2 ? QStringLiteral("Roda liso") : QStringLiteral("Roda lento"));
  // The tip is checked only where the processor has AVX2; elsewhere the verdict is "Roda lento"
  // and has another explanation.
  if (p.avx2) EXPECT_TRUE(v.value(QStringLiteral("dica")).toString().startsWith(QStringLiteral("Modelo pequeno: roda bem só no processador")));
}

// A fake NVIDIA card first on the search path: its meter, its advice, the
// CUDA card, and a model that fits starts whole on the card.
TEST_P(TelaDaIaLocal, PlacaNvidiaFalsaNoCaminho) {
  // Holds the two scripts. It is declared before the object that restores PATH, so PATH stops
  // naming this folder before the folder is deleted.
  QTemporaryDir falsos;
  // Writes a small shell script and gives its owner the right to run it; without that right the
  // search on PATH would pass over the file.
  const auto script = [&](const char *nome, const QByteArray &corpo) {
    const QString c = falsos.filePath(QString::fromLatin1(nome));
    escrever(c, "#!/bin/sh\n" + corpo);
    QFile::setPermissions(c, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  };
  // The figures are the name, the total and the free memory in MiB. 16376 / 1024 is 15.99 and
  // shows as 16 GB; 15000 / 1024 is 14.65 and shows as 15 GB free.
  script("nvidia-smi", "echo 'NVIDIA RTX A4000, 16376, 15000'\n");
  script("lspci", "echo '01:00.0 \"VGA compatible controller\" \"NVIDIA Corporation\" \"GA104GL [RTX A4000]\" -ra1 \"\" \"\"'\n");
  const QByteArray caminho = qgetenv("PATH");
  // The folder goes in front, so these scripts are found before real tools of the same name, while
  // the rest of the old PATH still serves the other programs.
  qputenv("PATH", falsos.path().toUtf8() + ':' + caminho);
  struct Volta {
    QByteArray c;
    // Restoring in a destructor also covers the early return of a failed ASSERT; otherwise the
    // later tests would see the false card.
    ~Volta() { qputenv("PATH", c); }
  } volta{caminho};
  QDir().mkpath(modelos());
  ASSERT_TRUE(QFile::copy(motorDeTeste::modelo(VEXORA_CACHE_DO_MOTOR, "teste-minimo"), modelos("teste-minimo.gguf")));
  ASSERT_TRUE(abrirPeloTrilho());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ia->perfil && !ia->analisando; }, 60000));
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-aba-computador")));
  tela::assentar(janela);
  EXPECT_EQ(texto(QStringLiteral("ia-local-medidor-placa-valor")), QStringLiteral("NVIDIA RTX A4000 · 16 GB"));
  EXPECT_EQ(texto(QStringLiteral("ia-local-medidor-placa-nota")), QStringLiteral("15 GB livres"));
  EXPECT_TRUE(item(QStringLiteral("ia-local-medidor-placa-barra")));
  EXPECT_EQ(texto(QStringLiteral("ia-local-resumo-pc")),
            QStringLiteral("Os modelos que cabem nos 16 GB da placa respondem rápido; os maiores dividem o trabalho com o processador."));
  foto(QStringLiteral("computador-nvidia"));
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-aba-ajustes")));
  tela::assentar(janela);
  EXPECT_EQ(texto(QStringLiteral("ia-local-cuda")), QStringLiteral("A aceleração CUDA ainda não está nesta versão."));
  // With no table of packages there is nothing to fetch, so the card explains itself and offers no
  // button.
  EXPECT_FALSE(item(QStringLiteral("ia-local-baixar-cuda")));

  // With a checked table the card offers the download; one that cannot
  // reach its server shows the progress form and the failure.
  ia->pacotesCuda = {{QStringLiteral("cuda.tar.gz"), 1000, QString(64, u'a')}};
  ia->origemDosPacotesCuda = QUrl(QStringLiteral("https://127.0.0.1:1/"));
  // The fields above were written directly, which tells nobody. The signal has to be sent by hand
  // for the screen to read them again; the same goes for the two changes further down.
  Q_EMIT ia->mudou();
  tela::assentar(janela);
  EXPECT_FALSE(item(QStringLiteral("ia-local-cuda")));
  EXPECT_TRUE(lidos().contains(QStringLiteral("Baixar CUDA")));
  ia->erroDoCuda = QStringLiteral("Não consegui instalar a aceleração CUDA: tar: falhou");
  Q_EMIT ia->mudou();
  tela::assentar(janela);
  EXPECT_EQ(texto(QStringLiteral("ia-local-cuda-erro")), ia->erroDoCuda);
  foto(QStringLiteral("ajustes-cuda"));
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-baixar-cuda")));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return !ia->baixadorCuda().downloads.isEmpty() && ia->baixadorCuda().downloads.first()->estado == EstadoDoDownload::erro;
  }, 20000));
  tela::assentar(janela);
  EXPECT_FALSE(item(QStringLiteral("ia-local-baixar-cuda")));
  EXPECT_TRUE(item(QStringLiteral("ia-local-cuda-progresso")));
  // The text must now be the download's own error, which takes the place of the installation error
  // set earlier.
  EXPECT_EQ(texto(QStringLiteral("ia-local-cuda-erro")), ia->baixadorCuda().downloads.first()->erro);
  EXPECT_FALSE(texto(QStringLiteral("ia-local-cuda-erro")).isEmpty());
  // Installed (as an unpacking leaves it): the switch, which stores the choice.
  QDir().mkpath(ia->motor.pastaCuda());
  // An installation is recognised here by the program's file in the CUDA folder, so an empty
  // script is enough to bring up the switch.
  escrever(QDir(ia->motor.pastaCuda()).filePath(processoDoMotor::nomeDoPrograma()), "#!/bin/sh\n");
  ia->config.preferirCuda = true;
  Q_EMIT ia->mudou();
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ia-local-cuda-chave")); }, 5000));
  EXPECT_TRUE(item(QStringLiteral("ia-local-cuda-chave"))->property("checked").toBool());
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-cuda-chave")));
  EXPECT_FALSE(ia->config.preferirCuda);
  // The script does nothing, so it is taken away before the engine is started for real at the end
  // of this test.
  QFile::remove(QDir(ia->motor.pastaCuda()).filePath(processoDoMotor::nomeDoPrograma()));

  // What of the catalogue fits here, and the way into the catalogue on it.
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-aba-computador")));
  tela::assentar(janela);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ia->catalogo.isEmpty(); }, 20000));
  // The expected numbers come from the coordinator's own verdicts. An entry without a verdict is
  // left out, so the three figures on the card must add up to contados and not to the size of the
  // catalogue.
  int liso = 0, contados = 0;
  for (const ModeloParaBaixar &m : ia->catalogo)
    if (const auto v = ia->veredito(m.ficha())) {
      ++contados;
      liso += v->selo == Selo::liso;
    }
  EXPECT_EQ(texto(QStringLiteral("ia-local-cabe-liso-conta")).toInt(), liso);
  EXPECT_EQ(texto(QStringLiteral("ia-local-cabe-liso-conta")).toInt() + texto(QStringLiteral("ia-local-cabe-lento-conta")).toInt() +
                texto(QStringLiteral("ia-local-cabe-naoCabe-conta")).toInt(),
            contados);
  EXPECT_EQ(item(QStringLiteral("ia-local-o-que-cabe"))->property("subtitulo").toString(),
            QStringLiteral("Os modelos do catálogo, medidos com o contexto de 8k tokens."));
  // The line about the largest smooth model appears only if there is one, so the expectation
  // follows the count instead of assuming a result.
  EXPECT_EQ(item(QStringLiteral("ia-local-maior-liso")) != nullptr, liso > 0);
  foto(QStringLiteral("computador-o-que-cabe"));
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-ver-os-lisos")));
  tela::assentar(janela);
  // The shortcut does two things, and both are checked: it moves to the catalogue's tab and leaves
  // its filter on "cabem".
  EXPECT_EQ(item(QStringLiteral("ia-local-abas"))->property("currentIndex").toInt(), 2);
  EXPECT_EQ(item(QStringLiteral("ia-local-conteudo-catalogo"))->property("estado").value<QObject *>()->property("filtroDeUso").toString(),
            QStringLiteral("cabem"));

  rodar(ia->ativar());
  ASSERT_EQ(ia->motor.estado, EstadoDoMotor::ligado) << ia->motor.mensagem.toStdString();
  QFile arquivoPid(ia->pasta + QStringLiteral("/motor.pid"));
  ASSERT_TRUE(arquivoPid.open(QIODevice::ReadOnly));
  // The options are read from the running process, through the number in motor.pid, so the test
  // sees what the engine was really given.
  const QString linha = linhaDeComando(arquivoPid.readLine().trimmed().toLongLong());
  EXPECT_TRUE(linha.contains(QStringLiteral("--n-gpu-layers 999"))) << linha.toStdString();
  EXPECT_TRUE(linha.contains(QStringLiteral("--threads ") + QString::number(threadsDoMotor(ia->perfil->nucleosFisicos))))
      << linha.toStdString();
}

// "Ajustes": the cloud switch and the context saved, a new context restarts
// a running engine with the header's switch held; another models folder
// through the folder dialog; the engine's log.
TEST_P(TelaDaIaLocal, AjustesGravamReligamETrocamAPasta) {
  // The page asks for a folder through this hook. It is tied here to the window's own dialog,
  // which the test later answers.
  GanchosDaTelaDaIaLocal::instance().escolherPasta = [this](QString inicial, QString confirmar) {
    return controle.escolherPasta(QStringLiteral("Pasta de modelos"), inicial, confirmar);
  };
  QDir().mkpath(modelos());
  ASSERT_TRUE(QFile::copy(motorDeTeste::modelo(VEXORA_CACHE_DO_MOTOR, "teste-minimo"), modelos("teste-minimo.gguf")));
  ASSERT_TRUE(abrirPeloTrilho());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ia->perfil && !ia->analisando; }, 60000));
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-atalho-ajustes")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ia-local-nuvem")); }, 5000));
  tela::assentar(janela);
  EXPECT_FALSE(item(QStringLiteral("ia-local-cartao-cuda")));
  EXPECT_EQ(texto(QStringLiteral("ia-local-pasta-de-modelos")), ia->pastaDeModelos());
  EXPECT_EQ(item(QStringLiteral("ia-local-contexto"))->property("currentText").toString(), QStringLiteral("8k tokens"));
  const QStringList l = lidos();
  for (const QString &n : {QStringLiteral("Usar a nuvem quando o PC não aguentar"), QStringLiteral("Contexto"),
                           QStringLiteral("Trocar pasta"), QStringLiteral("Abrir o registro"),
                           QStringLiteral("Contar o uso da IA local nas estatísticas do Vexora"),
                           QStringLiteral("Quanto da conversa o modelo enxerga de uma vez. Mais contexto usa mais memória.")})
    EXPECT_TRUE(l.contains(n)) << n.toStdString();
  foto(QStringLiteral("ajustes"));

  // Reads the file again on each call, so the waits below end when the setting has reached the
  // disk and not merely the memory. With no file yet it gives the default settings.
  const auto gravado = [&] {
    QFile f(ia->pasta + QStringLiteral("/config.json"));
    return f.open(QIODevice::ReadOnly) ? ConfigIaLocal::deJson(Json::parse(f.readAll().toStdString())) : ConfigIaLocal();
  };
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-nuvem")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return gravado().nuvemQuandoNaoAguentar; }, 5000));
  EXPECT_TRUE(item(QStringLiteral("ia-local-nuvem"))->property("checked").toBool());

  // Off: the new context is saved, no engine starts.
  QQuickItem *contexto = item(QStringLiteral("ia-local-contexto"));
  // The box needs the focus for the arrow keys to reach it. Its choices run from small to large:
  // from 8k, Down gives 16384 and Up returns to 8192.
  contexto->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Down);
  ASSERT_TRUE(QTest::qWaitFor([&] { return gravado().contexto == 16384; }, 5000));
  QTest::keyClick(janela, Qt::Key_Up);
  ASSERT_TRUE(QTest::qWaitFor([&] { return gravado().contexto == 8192; }, 5000));
  // Two changes of context were saved by now, and neither may have started an engine that the
  // person had left off.
  EXPECT_EQ(ia->motor.estado, EstadoDoMotor::desligado);

  // On: "4k tokens" restarts it with that context, the switch held meanwhile.
  rodar(ia->ativar());
  ASSERT_EQ(ia->motor.estado, EstadoDoMotor::ligado) << ia->motor.mensagem.toStdString();
  EXPECT_EQ(ia->motor.pedido->contexto, 8192);
  contexto->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Up);
  EXPECT_EQ(contexto->property("currentText").toString(), QStringLiteral("4k tokens"));
  // Seeing the switch held first proves that the restart began. It is held so that nobody turns
  // the engine off or on halfway through.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("ia-local-ativar"))->isEnabled(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    // The state alone is not enough: it is also "ligado" before the restart. The context of 4096
    // tells the new run from the old one, and the enabled switch tells that the restart is over.
    return ia->motor.estado == EstadoDoMotor::ligado && ia->motor.pedido->contexto == 4096 &&
           item(QStringLiteral("ia-local-ativar"))->isEnabled();
  }, 60000));
  EXPECT_EQ(gravado().contexto, 4096);
  QFile arquivoPid(ia->pasta + QStringLiteral("/motor.pid"));
  // Opened only after the restart, so that the number read is that of the new process.
  ASSERT_TRUE(arquivoPid.open(QIODevice::ReadOnly));
  EXPECT_TRUE(linhaDeComando(arquivoPid.readLine().trimmed().toLongLong()).contains(QStringLiteral("--ctx-size 4096")));

  // Another folder: the list and the disk meter follow it.
  const QString nova = casa(QStringLiteral("outros modelos"));
  QDir().mkpath(nova);
  ASSERT_TRUE(QFile::copy(motorDeTeste::modelo(VEXORA_CACHE_DO_MOTOR, "teste-minimo"), nova + QStringLiteral("/Outro.gguf")));
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-trocar-pasta")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("escolhaDePasta")));
  EXPECT_EQ(controle.rotuloDeEscolha(), QStringLiteral("Usar esta pasta"));
  EXPECT_EQ(controle.pastaInicial(), QUrl::fromLocalFile(modelos().chopped(1)));
  // Cleared so that the wait below can be met only by a new analysis. With the old profile still
  // there it would succeed at once, before the new folder was looked at.
  ia->perfil.reset();
  // Answered as its confirm button does.
  QObject *escolha = tela::achar<QObject>(janela, QStringLiteral("escolhaDePasta"));
  // The dialog's answer is a QML function, whose untyped parameter is passed from C++ as a
  // QVariant; that is why the URL is wrapped.
  ASSERT_TRUE(QMetaObject::invokeMethod(escolha, "responder", Q_ARG(QVariant, QVariant(QUrl::fromLocalFile(nova)))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ia->perfil && !ia->analisando; }, 60000));
  EXPECT_EQ(gravado().pastaDeModelos, nova);
  EXPECT_EQ(texto(QStringLiteral("ia-local-pasta-de-modelos")), nova);
  bool achou = false;
  for (const ModeloNoPc &m : ia->modelosNoPc) achou = achou || m.caminho == nova + QStringLiteral("/Outro.gguf");
  EXPECT_TRUE(achou);
  // The free space belongs to the folder's disk, so the new profile must have measured it again
  // for the new folder.
  EXPECT_TRUE(ia->perfil->discoLivre);

  // The log: the running engine's last lines.
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-abrir-registro")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("ia-local-dialogo-registro")));
  tela::assentar(janela);
  EXPECT_EQ(texto(QStringLiteral("ia-local-texto-do-registro")), ia->motor.ultimasLinhasDoLog().join(u'\n'));
  // Without this check the comparison above would also pass with both sides empty.
  EXPECT_FALSE(ia->motor.ultimasLinhasDoLog().isEmpty());
  QTest::keyClick(janela, Qt::Key_Escape);
}

// Plain functions, checked without a window. The current time is passed in, so the results do not
// depend on the clock.
TEST(CartaoUsarNoCelular, QuandoVistoEContagem) {
  const qint64 agora = 1'000'000'000'000;
  const std::pair<qint64, const char *> casos[] = {
      {0, "visto nunca"},           {agora - 59'000, "visto agora"},   {agora + 5'000, "visto agora"},
      {agora - 61 * 60'000, "visto há 1 h"}, {agora - 25 * 3'600'000LL, "visto há 1 dias"},
      {agora - 5 * 60'000, "visto há 5 min"}};
  // Whole units are counted, rounding down: 61 minutes is 1 hour and 25 hours is 1 day. Less than
  // a minute is "agora", and so is a time 5 seconds ahead, which a phone with a faster clock could
  // give. Zero stands for never.
  for (const auto &[t, texto] : casos) EXPECT_EQ(quandoVisto(t, agora), QString::fromUtf8(texto)) << t;
  // 299'999 ms is 299 whole seconds, hence 4:59 and not 5:00. Below one full second there is no
  // text at all, which is how the caller learns that the invitation is over.
  EXPECT_EQ(tempoDoConvite(299'999), QStringLiteral("4:59"));
  EXPECT_EQ(tempoDoConvite(61'000), QStringLiteral("1:01"));
  EXPECT_EQ(tempoDoConvite(999), std::nullopt);
  EXPECT_EQ(tempoDoConvite(-5'000), std::nullopt);
  // Minutes stop at 99 while the seconds are kept: 200 minutes and 20 seconds give "99:20".
  EXPECT_EQ(tempoDoConvite(200LL * 60'000 + 20'000), QStringLiteral("99:20"));
  // The status lines by state.
  EstadoDaPonteNaTela e;
  // With the bridge wanted but the AI off, the one line about turning it on replaces the others.
  e.usarNoCelular = true;
  EXPECT_EQ(linhasDaPonte(e), QStringList{QStringLiteral("Ligue a IA local acima para os aparelhos usarem.")});
  // The lines come in a fixed order, home network first and away from home last; the checks that
  // follow look at last() for that reason.
  e.iaLigada = e.noAr = e.temPorta = true;
  EXPECT_EQ(linhasDaPonte(e), (QStringList{QStringLiteral("Na rede de casa: pronto"),
                                           QStringLiteral("Se o Windows perguntar, permita o Vexora em redes privadas (é a rede de casa)."),
                                           QStringLiteral("Para usar fora de casa, entre na sua conta Vexora neste PC.")}));
  e.contaDisponivel = true;
  EXPECT_EQ(linhasDaPonte(e).last(), QStringLiteral("Fora de casa: conectando…"));
  // Both flags are set together: listening and being connected to the cloud are separate, and with
  // neither set the line above still says "conectando…".
  e.comEscuta = e.nuvemConectada = true;
  EXPECT_EQ(linhasDaPonte(e).last(), QStringLiteral("Fora de casa: pronto, pela sua conta (cifrado ponta a ponta)"));
  EstadoDaPonteNaTela semCofre;
  semCofre.cofreFalhou = true;
  EXPECT_EQ(linhasDaPonte(semCofre), QStringList{QStringLiteral("Não consegui ler a chave da ponte no cofre deste aparelho.")});
}

// "Usar no celular" with the local AI on: the bridge comes up on the
// loopback, the QR counts down and zbarimg reads it from the screen, the
// stand-in phone pairs with what it read, the dialog closes and the phone's
// row shows; the phone says hello and chats with the real engine, a third
// chat at once is refused and cancelled ones end quietly; revoking
// it, confirmed, ends its session and refuses its next hello.
TEST_P(TelaDaIaLocal, CelularPareiaPeloQrDaTelaERevoga) {
  // The page takes the person's teams from this hook. One made-up team is enough for its switch to
  // appear, with the identifier that the consent later stores.
  GanchosDaTelaDaIaLocal::instance().equipes = [] {
    return QList<std::pair<QString, QString>>{{QStringLiteral("eq1"), QStringLiteral("Time Azul")}};
  };
  QDir().mkpath(modelos());
  ASSERT_TRUE(QFile::copy(motorDeTeste::modelo(VEXORA_CACHE_DO_MOTOR, "teste-minimo"), modelos("teste-minimo.gguf")));
  ASSERT_TRUE(abrirPeloTrilho());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ia->perfil && !ia->analisando; }, 60000));
  rodar(ia->ativar());
  ASSERT_EQ(ia->motor.estado, EstadoDoMotor::ligado) << ia->motor.mensagem.toStdString();
  tela::assentar(janela);
  // Pairing is offered only while the bridge is on, so the button must not be there yet.
  EXPECT_FALSE(item(QStringLiteral("ponte-parear")));
  ASSERT_TRUE(clicar(QStringLiteral("ponte-usar-no-celular")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ponte-linha-Na rede de casa: pronto")); }, 10000));
  EXPECT_TRUE(item(QStringLiteral("ponte-linha-Para usar fora de casa, entre na sua conta Vexora neste PC.")));
  EXPECT_TRUE(item(QStringLiteral("ponte-sem-aparelhos")));
  // Scrolled to the card for its picture.
  QQuickItem *rolo = item(QStringLiteral("ia-local-conteudo-visao"));
  QQuickItem *conteudo = rolo->property("contentItem").value<QQuickItem *>();
  // The card's top is turned into a position inside the scrolled content, and 16 pixels are left
  // above it. The click on the team's switch needs it in view too.
  rolo->setProperty("contentY", item(QStringLiteral("ia-local-usar-no-celular"))->mapToItem(conteudo, QPointF(0, 0)).y() - 16);
  tela::assentar(janela);
  // A team consented from its switch; the card says its requests are not sealed.
  ASSERT_TRUE(clicar(QStringLiteral("ponte-equipe-eq1")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ia->ponte().equipes() == QStringList{QStringLiteral("eq1")}; }, 5000));
  EXPECT_TRUE(item(QStringLiteral("ponte-equipe-eq1"))->property("checked").toBool());
  bool avisaDaCifra = false;
  // The sentence closes a longer text, so the end is compared and not the whole.
  for (const QString &t : lidos()) avisaDaCifra = avisaDaCifra || t.endsWith(QStringLiteral("Os pedidos da equipe passam pelo servidor do Vexora sem a cifra dos celulares."));
  EXPECT_TRUE(avisaDaCifra);
  EXPECT_TRUE(lidos().contains(QStringLiteral("Time Azul")));
  foto(QStringLiteral("celular"));

  ASSERT_TRUE(clicar(QStringLiteral("ponte-parear")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("ponte-dialogo-qr")));
  tela::assentar(janela);
  // The first tick may not have come yet on a busy machine.
  const QStringList tempos{QStringLiteral("Vale por 5:00 e uma vez só."), QStringLiteral("Vale por 4:59 e uma vez só.")};
  const QString tempo = texto(QStringLiteral("ponte-tempo-do-qr"));
  EXPECT_TRUE(tempos.contains(tempo)) << tempo.toStdString();
  // Opening the dialog creates exactly one invitation; after the pairing the count must be back at
  // 0, because it serves once.
  EXPECT_EQ(ia->ponte().convites(), 1);
  const QStringList l = lidos();
  for (const QString &n : {QStringLiteral("Usar no celular"), QStringLiteral("Parear celular"),
                           QStringLiteral("Na rede de casa: pronto"), tempo,
                           QStringLiteral("QR para parear o celular"), QStringLiteral("Fechar")})
    EXPECT_TRUE(l.contains(n)) << n.toStdString();
  // The QR read back from the screen, its box white in both themes.
  tela::assentar(janela);
  // The picture is both kept for viewing and used as the source for the reader below, so what is
  // decoded is what the window drew.
  const QImage imagem = tela::foto(janela, QStringLiteral("ia-local-qr-") + QString::fromLatin1(GetParam()));
  QQuickItem *desenho = item(QStringLiteral("ponte-qr"));
  // A point 6 pixels outside the drawing lies in its margin. Readers need that margin light, so it
  // must stay white in the dark theme as well.
  const QPointF canto = desenho->mapToScene(QPointF(-6, -6));
  EXPECT_EQ(imagem.pixelColor(canto.toPoint()), QColor(Qt::white));
  QTemporaryDir temp;
  const QString arquivo = temp.filePath(QStringLiteral("qr.png"));
  // The cut starts 12 pixels before the drawing to take the margin along. Window positions are
  // used as picture pixels, which holds when the screen's scale is 1.
  imagem.copy(QRectF(desenho->mapToScene(QPointF(-12, -12)), QSizeF(284, 284)).toRect()).save(arquivo);
  QProcess zbar;
  // "--raw" prints just the content, without the type of the code in front, and "-q" leaves out
  // the summary, so the output can be passed on as the phone's reading.
  zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), arquivo});
  ASSERT_TRUE(zbar.waitForFinished(20000));
  const QString lido = QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
  ASSERT_TRUE(lido.startsWith(QStringLiteral("vexoraponte:1:"))) << lido.toStdString();

  // The phone finds the computer by its probe: a broadcast across the veth,
  // straight to the loopback otherwise.
  const QString nsDoCelular = qEnvironmentVariable(kNsDoCelular);
  const QString doPc = nsDoCelular.isEmpty() ? QStringLiteral("127.0.0.1") : RedeDeDoisAparelhos::kEnderecoA;
  // The phone is driven by one command at a time, each a Json object with its answer returned.
  // With a namespace name it runs in that network; with an empty one it shares this computer's.
  Celular celular(nsDoCelular);
  const QString marca = PonteProtocolo::marcaDoPc(ia->ponte().idDoPc());
  // The mark derived from the computer's identifier goes with the probe and comes back in the
  // reply, so the phone knows that the answer is from the computer it asked for.
  const Json achado = celular({{"cmd", "descobrir"}, {"endereco", nsDoCelular.isEmpty() ? "127.0.0.1" : "10.77.0.255"},
                               {"porta", *ia->ponte().portaDaDescoberta()}, {"marca", json::u8(marca)}});
  const QString resposta = QString::fromStdString(achado.value("resposta", ""));
  ASSERT_TRUE(resposta.startsWith(QStringLiteral("VXP!") + marca + u':')) << json::texto(achado);
  // The port is the last field of the reply, hence section(':', -1). The phone connects with what
  // it discovered, and the next check compares that with the port the bridge really uses.
  const Json conectar{{"cmd", "conectar"}, {"endereco", json::u8(doPc)}, {"porta", resposta.section(u':', -1).toInt()}};
  EXPECT_EQ(resposta.section(u':', -1).toInt(), *ia->ponte().portaEmUso());
  EXPECT_EQ(celular(conectar).value("ok", false), true);
  const Json pareado = celular({{"cmd", "parear"}, {"qr", json::u8(lido)}, {"id", "cel-1"}, {"nome", "Celular da Ana"}});
  EXPECT_FALSE(pareado.contains("fim")) << json::texto(pareado);
  // Nobody closes the dialog here: it has to close by itself once the pairing is done.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return !tela::achar<QObject>(janela, QStringLiteral("ponte-dialogo-qr"))->property("opened").toBool();
  }, 5000));
  EXPECT_EQ(ia->ponte().convites(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ia-local-aviso")); }, 5000));
  EXPECT_EQ(item(QStringLiteral("ia-local-aviso"))->property("texto").toString(), QStringLiteral("Novo aparelho com acesso: Celular da Ana"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ponte-aparelho-cel-1")); }, 5000));
  EXPECT_EQ(texto(QStringLiteral("ponte-visto-cel-1")), QStringLiteral("visto agora · na rede de casa"));
  EXPECT_TRUE(lidos().contains(QStringLiteral("Revogar Celular da Ana")));
  foto(QStringLiteral("celular-pareado"));

  // Its hello and a chat answered by the real engine, streamed in sealed pieces.
  celular({{"cmd", "fechar"}});
  celular(conectar);
  const Json ola = celular({{"cmd", "ola"}, {"id", "cel-1"}});
  ASSERT_TRUE(ola.contains("estado")) << json::texto(ola);
  EXPECT_EQ(ola["estado"]["motor"], "ligado");
  EXPECT_EQ(ola["estado"]["modelo"], "teste-minimo");
  if (!nsDoCelular.isEmpty()) {
    celular({{"cmd", "op"}, {"objeto", {{"op", "estado"}}}});
    EXPECT_EQ(celular({{"cmd", "ler"}})["quadro"]["enderecos"], Json::array({json::u8(doPc + QStringLiteral(":47815"))}));
  }
  // Eight tokens keep the answer of the real engine short. The words do not matter, just that
  // pieces with content arrive and the stream is closed by its final mark.
  celular({{"cmd", "op"}, {"objeto", {{"op", "zade"}, {"id", "c1"},
                                      {"corpo", {{"stream", true}, {"max_tokens", 8},
                                                 {"messages", Json::array({{{"role", "user"}, {"content", "oi"}}})}}}}}});
  const QString fluxo = celular.fluxo();
  EXPECT_TRUE(fluxo.contains(QStringLiteral("\"content\""))) << fluxo.toStdString();
  EXPECT_TRUE(fluxo.contains(QStringLiteral("data: [DONE]"))) << fluxo.toStdString();

  // Two long chats at once and a third refused at once; cancelled, the two
  // end with neither "fim" nor "erro".
  const Json longo{{"stream", true}, {"max_tokens", 4000}, {"ignore_eos", true},
                   {"messages", Json::array({{{"role", "user"}, {"content", "conte até mil"}}})}};
  for (const char *id : {"a", "b", "c"}) celular({{"cmd", "op"}, {"objeto", {{"op", "zade"}, {"id", id}, {"corpo", longo}}}});
  bool limite = false;
  // Pieces of "a" and "b" arrive mixed with the refusal, so frames are read until it shows up, 400
  // at the most. A "fim" among them would mean that a chat had ended and left its place free, and
  // the limit would not be what was tested.
  for (int i = 0; i < 400 && !limite; ++i) {
    const Json q = celular({{"cmd", "ler"}, {"ms", 20000}})["quadro"];
    ASSERT_TRUE(q.is_object());
    ASSERT_NE(q["op"], "fim") << json::texto(q);
    // The whole frame is compared, so the refusal must be for "c", with the status 429, and not
    // for one of the two running chats.
    limite = q == Json{{"op", "erro"}, {"id", "c"}, {"st", 429}, {"tipo", "limite"}};
  }
  EXPECT_TRUE(limite);
  celular({{"cmd", "op"}, {"objeto", {{"op", "cancelar"}, {"id", "a"}}}});
  celular({{"cmd", "op"}, {"objeto", {{"op", "cancelar"}, {"id", "b"}}}});
  int depois = 0;
  // Pieces already on their way may still come after the cancelling. Reading stops when a whole
  // second brings no frame; the bound of 2000 turns a chat that was not really cancelled into a
  // failure instead of an endless loop.
  for (Json q = celular({{"cmd", "ler"}, {"ms", 1000}}); q.contains("quadro") && depois < 2000;
       q = celular({{"cmd", "ler"}, {"ms", 1000}}), ++depois) {
    EXPECT_NE(q["quadro"]["op"], "fim") << json::texto(q);
    EXPECT_NE(q["quadro"]["op"], "erro") << json::texto(q);
  }
  EXPECT_LT(depois, 2000);

  // Revoking asks first; cancelled, the phone stays.
  ASSERT_TRUE(clicar(QStringLiteral("ponte-revogar-cel-1")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("ponte-dialogo-revogar")));
  EXPECT_TRUE(lidos().contains(QStringLiteral("\"Celular da Ana\" deixa de usar a IA deste PC na hora. Para voltar, será preciso parear de novo.")));
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return !tela::achar<QObject>(janela, QStringLiteral("ponte-dialogo-revogar"))->property("opened").toBool();
  }, 3000));
  // Escape must leave the phone paired, so the list still has its one device before the second,
  // confirmed attempt.
  EXPECT_EQ(ia->ponte().aparelhos().size(), 1u);
  ASSERT_TRUE(clicar(QStringLiteral("ponte-revogar-cel-1")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ponte-revogar-confirmar")); }, 3000));
  ASSERT_TRUE(clicar(QStringLiteral("ponte-revogar-confirmar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ia->ponte().aparelhos().empty(); }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("ponte-aparelho-cel-1")); }, 5000));
  // The phone's live session hears it; its next hello is refused.
  EXPECT_EQ(celular({{"cmd", "ler"}}), (Json{{"quadro", {{"op", "revogado"}}}}));
  // Connects afresh after the notice: the refusal has to come from the stored list of devices, not
  // just from the session that was ended.
  celular({{"cmd", "fechar"}});
  celular(conectar);
  EXPECT_EQ(celular({{"cmd", "ola"}, {"id", "cel-1"}}), (Json{{"quadro", {{"t", "recusa"}, {"motivo", "revogado"}}}}));
  rodar(ia->encerrar());
}

// The catalogue tab over the service's and Hugging Face's stand-ins: the
// chips filter, "Baixar" passes the licence dialog, the downloads card
// pauses and resumes, the model lands on the computer; the search opens a
// repository's sheet.
TEST_P(TelaDaIaLocal, CatalogoLicencaDownloadsEBusca) {
  ASSERT_TRUE(certificadosDoHf().erro.isEmpty());
  HuggingFaceFalso hf;
  ServicoFalso servico;
  ASSERT_TRUE(hf.ouvir(certificadosDoHf().servidor, certificadosDoHf().chave));
  ASSERT_NE(servico.ouvirComTls(certificadosDoHf().servidor, certificadosDoHf().chave), 0);
  // These addresses are shared by the whole process. They are kept here and put back at the end by
  // the object declared further down.
  const QUrl siteAntes = Baixador::siteDoHuggingFace(), catalogoAntes = CatalogoIaLocal::enderecoDoCatalogo();
  Baixador::siteDoHuggingFace() = hf.site();
  CatalogoIaLocal::enderecoDoCatalogo() = QUrl(servico.baseUrl() + QStringLiteral("/ia-local/catalogo.json"));
  HuggingFaceFalso::Repositorio minimo;
  minimo.id = QStringLiteral("dono/Minimo-GGUF");
  HuggingFaceFalso::Arquivo a;
  a.caminho = QStringLiteral("minimo-Q8_0.gguf");
  // The real small model is what gets downloaded. Its size and digest go into the catalogue text,
  // so the finished file can be checked against them.
  a.noDisco = motorDeTeste::modelo(VEXORA_CACHE_DO_MOTOR, "teste-minimo");
  a.tamanho = QFileInfo(a.noDisco).size();
  minimo.arquivos = {a};
  HuggingFaceFalso::Repositorio qwen;
  qwen.id = QStringLiteral("Qwen/Qwen3-14B-GGUF");
  qwen.downloads = 1234;
  // The value is placed as Json text, so the word carries its own quotes. It marks the repository
  // as one that asks for access first.
  qwen.gated = "\"auto\"";
  // Five files, but three choices for the person: the three numbered F16 pieces are one model in 3
  // parts. The sheet's checks at the end rely on that grouping.
  for (const char *n : {"Qwen3-14B-Q8_0.gguf", "Qwen3-14B-Q4_K_M.gguf", "F16/Qwen3-14B-F16-00001-of-00003.gguf",
                        "F16/Qwen3-14B-F16-00002-of-00003.gguf", "F16/Qwen3-14B-F16-00003-of-00003.gguf"}) {
    HuggingFaceFalso::Arquivo q;
    q.caminho = QString::fromLatin1(n);
    q.tamanho = 1000 + q.caminho.size();
    qwen.arquivos << q;
  }
  hf.repositorios = {minimo, qwen};
  // The three entries are made to differ in each filter: a tiny one, one of 4 GiB and one of 9
  // GiB, with the tags leve, codigo and raciocinio. Their licences differ as well, and only the
  // first has an address to read it at.
  servico.catalogoIaLocal = QStringLiteral(R"({"formato":"vexora.ia-local.catalogo.v1","modelos":[
    {"id":"minimo","nome":"Mínimo","familia":"Teste","repo":"dono/Minimo-GGUF","licenca":"MIT","licencaUrl":"https://opensource.org/license/mit",
     "tags":["leve"],"descricao":{"pt":"O menor modelo de teste.","en":"The smallest test model."},
     "arquivos":[{"nome":"minimo-Q8_0.gguf","tamanho":%1,"sha256":"%2"}]},
    {"id":"codigo-4g","nome":"Programador 4 GB","familia":"Teste","repo":"dono/Codigo-GGUF","licenca":"Apache 2.0",
     "tags":["codigo"],"descricao":{"pt":"Escreve código."},"arquivos":[{"nome":"codigo-Q4_K_M.gguf","tamanho":4294967296}]},
    {"id":"grande-9g","nome":"Grande 9 GB","familia":"Teste","repo":"dono/Grande-GGUF","licenca":"llama3",
     "tags":["raciocinio"],"descricao":{"pt":"Pensa bastante."},"arquivos":[{"nome":"grande-Q4_K_M.gguf","tamanho":9663676416}]}]})")
                                .arg(a.tamanho)
                                .arg(a.sha256())
                                .toUtf8();
  struct Volta {
    QUrl s, c;
    ~Volta() {
      Baixador::siteDoHuggingFace() = s;
      CatalogoIaLocal::enderecoDoCatalogo() = c;
    }
  } volta{siteAntes, catalogoAntes};

  ASSERT_TRUE(abrirPeloTrilho());
  const auto noCatalogo = [&] { return item(QStringLiteral("ia-local-atalho-catalogo"))->property("subtitulo").toString(); };
  EXPECT_TRUE(QTest::qWaitFor([&] { return noCatalogo() == QStringLiteral("3 no catálogo"); }, 10000)) << noCatalogo().toStdString();
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-atalho-catalogo")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ia-local-card-grande-9g")); }, 10000));
  EXPECT_TRUE(item(QStringLiteral("ia-local-card-minimo")));
  QQuickItem *grade = item(QStringLiteral("ia-local-grade"));
  // The number of columns follows the width the grid really got, 3 from 1000 pixels up and 2
  // below, so the check does not depend on the size of the page's margins.
  EXPECT_EQ(grade->property("columns").toInt(), grade->width() >= 1000 ? 3 : 2) << grade->width();
  foto(QStringLiteral("catalogo"));

  // The computer is analysed as the page opens: "Rodam liso aqui" holds
  // the entries whose verdict is smooth.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ia->perfil && !ia->analisando; }, 60000));
  // What runs smoothly depends on the machine, so the list expected from the "cabem" chip is
  // worked out from the coordinator's verdicts, in the order of the catalogue.
  QStringList lisos;
  for (const ModeloParaBaixar &m : ia->catalogo)
    if (const auto v = ia->veredito(m.ficha()); v && v->selo == Selo::liso) lisos << m.id;
  // Scrolls the tab to a control before the mouse reaches it.
  const auto clicarNoCatalogo = [&](const QString &nome) {
    QQuickItem *i = item(nome);
    auto *rolo = item(QStringLiteral("ia-local-conteudo-catalogo"));
    if (!i || !rolo) return false;
    QQuickItem *conteudo = rolo->property("contentItem").value<QQuickItem *>();
    // The furthest the tab can scroll is its content less its visible height, and never below 0.
    // With 2000 of content, 700 visible and a control at 1800, the target of 1760 is cut to 1300,
    // where the control still shows.
    const double limite = std::max(0.0, rolo->property("contentHeight").toDouble() - rolo->height());
    rolo->setProperty("contentY", std::clamp(i->mapToItem(conteudo, QPointF(0, 0)).y() - 40, 0.0, limite));
    tela::assentar(janela);
    return clicar(nome);
  };
  // Lists the cards showing, in the order of the catalogue, so it can be compared directly with
  // the expected lists.
  auto cartoes = [&] {
    QStringList r;
    for (const char *id : {"minimo", "codigo-4g", "grande-9g"})
      if (item(QStringLiteral("ia-local-card-") + QString::fromLatin1(id))) r << QString::fromLatin1(id);
    return r;
  };
  // The order of the steps counts: the size chip returns to "qualquer" before the usage chips are
  // tried, so those are tested with no size limit in force.
  const std::pair<const char *, QStringList> filtros[] = {
      {"ia-local-tamanho-pequeno", {QStringLiteral("minimo")}}, {"ia-local-tamanho-medio", {QStringLiteral("codigo-4g")}},
      {"ia-local-tamanho-grande", {QStringLiteral("grande-9g")}}, {"ia-local-tamanho-qualquer", {"minimo", "codigo-4g", "grande-9g"}},
      {"ia-local-uso-leves", {QStringLiteral("minimo")}}, {"ia-local-uso-codigo", {QStringLiteral("codigo-4g")}},
      {"ia-local-uso-raciocinio", {QStringLiteral("grande-9g")}}, {"ia-local-uso-cabem", lisos},
      {"ia-local-uso-todos", {"minimo", "codigo-4g", "grande-9g"}}};
  for (const auto &[chip, esperados] : filtros) {
    ASSERT_TRUE(clicar(QString::fromLatin1(chip))) << chip;
    tela::assentar(janela);
    EXPECT_EQ(cartoes(), esperados) << chip;
  }

  // The licence, then the download, paused on the way.
  hf.bytesAteOCorte = 4096;
  hf.falhas = {HuggingFaceFalso::Falha::pausar};
  ASSERT_TRUE(clicarNoCatalogo(QStringLiteral("ia-local-baixar-minimo")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("ia-local-licenca")));
  tela::assentar(janela);
  EXPECT_EQ(texto(QStringLiteral("ia-local-frase-da-licenca")), QStringLiteral("Mínimo é distribuído por dono/Minimo-GGUF sob a licença MIT."));
  EXPECT_EQ(texto(QStringLiteral("ia-local-aviso-da-licenca")),
            QStringLiteral("É uma licença livre: pode usar, inclusive no trabalho. O download vem direto do Hugging Face."));
  EXPECT_TRUE(item(QStringLiteral("ia-local-ler-licenca")));
  // The button stays disabled until the box is ticked, so a download cannot start without the
  // person's agreement.
  EXPECT_FALSE(item(QStringLiteral("ia-local-aceitar-e-baixar"))->isEnabled());
  foto(QStringLiteral("licenca"));
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-aceito")));
  EXPECT_TRUE(item(QStringLiteral("ia-local-aceitar-e-baixar"))->isEnabled());
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-aceitar-e-baixar")));
  // The bar is only found while it shows, and it may not show yet.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    const QQuickItem *aviso = item(QStringLiteral("ia-local-aviso"));
    return aviso && aviso->property("texto").toString() == QStringLiteral("Baixando Mínimo direto do Hugging Face.");
  }, 5000));
  EXPECT_TRUE(ia->licencaJaAceita(ia->catalogo[0]));
  // Waits for exactly 4096 bytes before pausing, since the request that resumes is later compared
  // with that number.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const auto d = ia->baixador().registro(QStringLiteral("minimo"));
    return d && d->baixados == 4096 && item(QStringLiteral("ia-local-pausar-minimo"));
  }, 10000));
  EXPECT_TRUE(item(QStringLiteral("ia-local-porcentagem-minimo")));
  foto(QStringLiteral("downloads"));
  ASSERT_TRUE(clicarNoCatalogo(QStringLiteral("ia-local-pausar-minimo")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ia-local-continuar-minimo")); }, 10000));
  EXPECT_EQ(texto(QStringLiteral("ia-local-status-minimo")), QStringLiteral("Pausado — continua de onde parou"));
  EXPECT_TRUE(texto(QStringLiteral("ia-local-progresso-minimo")).endsWith(QStringLiteral(" GB")));
  const QStringList l = lidos();
  for (const QString &n : {QStringLiteral("Todos"), QStringLiteral("Rodam liso aqui"), QStringLiteral("Até 3 GB"),
                           QStringLiteral("Continuar Mínimo"), QStringLiteral("Cancelar Mínimo"),
                           QStringLiteral("Baixar Grande 9 GB"), QStringLiteral("Buscar no Hugging Face")})
    EXPECT_TRUE(l.contains(n)) << n.toStdString();
  bool linhaDoProgresso = false;
  for (const QString &n : l) linhaDoProgresso = linhaDoProgresso || (n.startsWith(QStringLiteral("Mínimo: ")) && n.endsWith(QStringLiteral(" GB")));
  EXPECT_TRUE(linhaDoProgresso);
  ASSERT_TRUE(clicarNoCatalogo(QStringLiteral("ia-local-continuar-minimo")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ia-local-no-pc-minimo")); }, 20000));
  EXPECT_FALSE(item(QStringLiteral("ia-local-downloads")));
  bool comFaixa = false;
  for (const auto &p : hf.pedidos) comFaixa = comFaixa || p.cabecalhos.value("range") == "bytes=4096-";
  // The first 4096 bytes, 0 to 4095, are already on disk, so the resumed request must ask from
  // 4096 on. A download begun again from zero would also finish, and only this check tells the two
  // apart.
  EXPECT_TRUE(comFaixa);

  // A second model of the same repository and licence would not ask again;
  // one with a licence that is not free does, with the warning.
  ASSERT_TRUE(clicarNoCatalogo(QStringLiteral("ia-local-baixar-grande-9g")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("ia-local-licenca")));
  tela::assentar(janela);
  EXPECT_EQ(texto(QStringLiteral("ia-local-aviso-da-licenca")), QStringLiteral("Esta licença pode ter restrições. Leia antes de usar."));
  // This entry gives no address for its licence, so there is no link to read it.
  EXPECT_FALSE(item(QStringLiteral("ia-local-ler-licenca")));
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);
  // Closing the dialog without agreeing must leave no trace of a download, not even a waiting one.
  EXPECT_FALSE(ia->baixador().registro(QStringLiteral("grande-9g")));

  // The search and a repository's sheet.
  QQuickItem *campo = item(QStringLiteral("ia-local-campo-da-busca"));
  ASSERT_TRUE(clicarNoCatalogo(QStringLiteral("ia-local-campo-da-busca")));
  // The click above gave the field the focus; the letters then go in as real key presses, and
  // Return starts the search.
  for (const char ch : {'q', 'w', 'e', 'n'}) QTest::keyClick(janela, ch);
  QTest::keyClick(janela, Qt::Key_Return);
  EXPECT_EQ(campo->property("text").toString(), QStringLiteral("qwen"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ia-local-resultado-Qwen/Qwen3-14B-GGUF")); }, 10000));
  ASSERT_TRUE(clicarNoCatalogo(QStringLiteral("ia-local-resultado-Qwen/Qwen3-14B-GGUF")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("ia-local-folha-do-repositorio")));
  tela::assentar(janela);
  EXPECT_TRUE(item(QStringLiteral("ia-local-restrito")));
  // The size and parts, then the verdict for this computer.
  EXPECT_TRUE(texto(QStringLiteral("ia-local-subtitulo-2")).startsWith(QStringLiteral("0.0 GB · 3 partes")))
      << texto(QStringLiteral("ia-local-subtitulo-2")).toStdString();
  // The repository asks for access first, so its files are listed with size and verdict but none
  // can be downloaded from here.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(item(QStringLiteral("ia-local-baixar-opcao-") + QString::number(i))->isEnabled());
  foto(QStringLiteral("folha"));
  QTest::keyClick(janela, Qt::Key_Escape);
}

// Away from home: with a provider linked to the account (set as the signed-in
// state holds it) the card says the relay is up, the paired phone says hello
// and chats with the real engine through the account stand-in, which carries
// only the clear hellos and sealed frames; unlinked, the relay goes and the
// card asks for the account while the LAN stays up.
TEST_P(TelaDaIaLocal, CelularConversaPelaContaForaDeCasa) {
  // Stands for the account's service on this computer. It keeps what passes through its relay,
  // which is what the last checks of the chat are made on.
  ServicoDaConta servico;
  ASSERT_NE(servico.ouvir(0), 0);
  const QString chave = servico.criarConta(QStringLiteral("ana@exemplo.com"), QStringLiteral("s"));
  QDir().mkpath(modelos());
  ASSERT_TRUE(QFile::copy(motorDeTeste::modelo(VEXORA_CACHE_DO_MOTOR, "teste-minimo"), modelos("teste-minimo.gguf")));
  ASSERT_TRUE(abrirPeloTrilho());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ia->perfil && !ia->analisando; }, 60000));
  rodar(ia->ativar());
  ASSERT_EQ(ia->motor.estado, EstadoDoMotor::ligado) << ia->motor.mensagem.toStdString();
  ASSERT_TRUE(clicar(QStringLiteral("ponte-usar-no-celular")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ponte-linha-Na rede de casa: pronto")); }, 10000));
  // The name of each line on the card contains its text, so finding the item is also a check of
  // the wording.
  const QString foraDeCasa = QStringLiteral("ponte-linha-Fora de casa: pronto, pela sua conta (cifrado ponta a ponta)");
  const QString semConta = QStringLiteral("ponte-linha-Para usar fora de casa, entre na sua conta Vexora neste PC.");
  EXPECT_TRUE(item(semConta));

  ProviderProfile conta;
  conta.id = QStringLiteral("conta");
  conta.name = QStringLiteral("Vexora");
  conta.baseUrl = servico.baseUrl();
  conta.model = QStringLiteral("vexora");
  // This mark links the provider to the account. The relay also needs the key and the account set
  // below, so the state is notified only once the three are in place.
  conta.qbSync = true;
  rodar(estado->saveProvider(conta));
  AppState::chavesDaSessao.insert(conta.id, chave);
  estado->conta = QbAccount::fromJson(Json{{"id", "a1"}});
  estado->notifyListeners();
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(foraDeCasa); }, 10000));
  EXPECT_FALSE(item(semConta));
  EXPECT_TRUE(lidos().contains(QStringLiteral("Fora de casa: pronto, pela sua conta (cifrado ponta a ponta)")));
  QQuickItem *rolo = item(QStringLiteral("ia-local-conteudo-visao"));
  QQuickItem *conteudo = rolo->property("contentItem").value<QQuickItem *>();
  rolo->setProperty("contentY", item(QStringLiteral("ia-local-usar-no-celular"))->mapToItem(conteudo, QPointF(0, 0)).y() - 16);
  foto(QStringLiteral("celular-pela-conta"));

  // Paired at home, then away through the account's relay.
  Celular celular;
  // Pairs over the local network with an invitation asked for directly from the bridge; the path
  // through the QR on the screen has its own test.
  celular({{"cmd", "conectar"}, {"endereco", "127.0.0.1"}, {"porta", *ia->ponte().portaEmUso()}});
  const QString qr = rodar(ia->ponte().novoConvite()).paraQr();
  ASSERT_TRUE(celular({{"cmd", "parear"}, {"qr", json::u8(qr)}, {"id", "cel-1"}, {"nome", "Celular da Ana"}}).contains("pareado"));
  // The home connection is closed, so from here on whatever the phone receives can only have come
  // through the account.
  celular({{"cmd", "fechar"}});
  const QString canal = QStringLiteral("k7");
  celular({{"cmd", "nuvem"}, {"base", json::u8(servico.baseUrl())}, {"chave", json::u8(chave)}, {"canal", json::u8(canal)}});
  const Json ola = celular({{"cmd", "ola"}, {"id", "cel-1"}});
  ASSERT_TRUE(ola.contains("estado")) << json::texto(ola);
  EXPECT_EQ(ola["estado"]["motor"], "ligado");
  celular({{"cmd", "op"}, {"objeto", {{"op", "zade"}, {"id", "c1"},
                                      {"corpo", {{"stream", true}, {"max_tokens", 8},
                                                 {"messages", Json::array({{{"role", "user"}, {"content", "olá de longe"}}})}}}}}});
  const QString fluxo = celular.fluxo();
  EXPECT_TRUE(fluxo.contains(QStringLiteral("\"content\""))) << fluxo.toStdString();
  EXPECT_TRUE(fluxo.contains(QStringLiteral("data: [DONE]"))) << fluxo.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return texto(QStringLiteral("ponte-visto-cel-1")) == QStringLiteral("visto agora · pela internet"); }, 5000))
      << texto(QStringLiteral("ponte-visto-cel-1")).toStdString();

  // What the relay carried both ways: hellos in clear, the rest sealed.
  const QStringList idas = servico.ponteDoCelular(chave, canal), voltas = servico.ponteDoPc(chave, canal);
  // The phone sent at least its hello and the chat. The computer sent its hello and at least two
  // more frames, the state and the pieces of the answer.
  ASSERT_GE(idas.size(), 2);
  ASSERT_GE(voltas.size(), 3);
  for (const QStringList *lado : {&idas, &voltas})
    for (qsizetype i = 0; i < lado->size(); ++i) {
      const Json l = json::ler(lado->at(i)).value_or(Json());
      if (i == 0) {
        EXPECT_EQ(l.value("t", ""), "ola") << lado->at(i).toStdString();
        continue;
      }
      // Exactly two fields are allowed, the type "q" and the sealed text. A third field would be
      // something told to the relay in clear.
      EXPECT_EQ(l.size(), 2u) << lado->at(i).toStdString();
      EXPECT_EQ(l.value("t", ""), "q") << lado->at(i).toStdString();
      EXPECT_TRUE(l.value("d", Json()).is_string()) << lado->at(i).toStdString();
    }
  for (const QString &l : idas + voltas) {
    // Looks for the phrase itself and for a field name of the chat in the raw text, in case they
    // travelled outside the expected fields.
    EXPECT_FALSE(l.contains(QStringLiteral("olá de longe"))) << l.toStdString();
    EXPECT_FALSE(l.contains(QStringLiteral("content"))) << l.toStdString();
  }

  // Signed out as the account does it: the account goes first, while the
  // link is still there, and the link after it. No relay, line 5 back, home
  // still up.
  estado->conta.reset();
  estado->notifyListeners();
  // Brings the bridge up to date at this halfway point: the account is gone but the linked
  // provider and its key are still there, and the relay is expected to go on listening until they
  // go too.
  rodar(ia->ponte().sincronizar(true));
  EXPECT_TRUE(ia->ponte().escuta());
  AppState::chavesDaSessao.remove(conta.id);
  rodar(estado->removeProvider(conta.id));
  estado->notifyListeners();
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(semConta); }, 10000));
  EXPECT_FALSE(item(foraDeCasa));
  EXPECT_TRUE(item(QStringLiteral("ponte-linha-Na rede de casa: pronto")));
  EXPECT_FALSE(ia->ponte().escuta());

  // The guest that follows has a device key the service accepts, so its
  // profile may come back linked: it is still no account, and no relay.
  rodar(estado->store.setContaLocal(QStringLiteral("aparelho-1") + Store::kSufixoDoConvidado));
  const QString doConvidado = servico.criarConta(QStringLiteral("aparelho-1@exemplo.com"), QStringLiteral("s"));
  rodar(estado->saveProvider(conta));
  AppState::chavesDaSessao.insert(conta.id, doConvidado);
  estado->notifyListeners();
  rodar(ia->ponte().sincronizar(true));
  EXPECT_TRUE(item(semConta));
  EXPECT_FALSE(ia->ponte().escuta());
  // Checked on the service's side: no wait on the relay was ever made with the guest's key. The
  // flag above shows just the bridge's own view.
  EXPECT_TRUE(servico.ponteUltimaEspera(doConvidado).isEmpty());
  AppState::chavesDaSessao.remove(conta.id);
  rodar(ia->encerrar());
}

// "Copiar caminho do arquivo" on a real X display: another program (xclip)
// reads the log's path from the clipboard. Run by RegistroNoX.XclipLeOCaminho.
TEST_P(TelaDaIaLocal, CopiaOCaminhoDoRegistroNoX) {
  if (qEnvironmentVariableIsEmpty("VEXORA_REGISTRO_NO_X")) GTEST_SKIP() << "roda por RegistroNoX.XclipLeOCaminho";
  // The offscreen platform keeps its clipboard to itself; another program can read it only through
  // a real X server.
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  ASSERT_TRUE(abrirPeloTrilho());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ia->perfil && !ia->analisando; }, 60000));
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-atalho-ajustes")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ia-local-abrir-registro")); }, 5000));
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-abrir-registro")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("ia-local-dialogo-registro")));
  tela::assentar(janela);
  // Without this the comparison at the end could pass with two empty texts.
  ASSERT_FALSE(ia->motor.arquivoDeLog().isEmpty());
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-copiar-caminho-do-registro")));
  // xclip asks this window for the selection: the event loop answers it.
  QProcess xclip;
  xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
  // Waits while the event loop runs. A blocking waitForFinished() would keep this window from
  // answering, and xclip would wait for the text until the time ran out.
  ASSERT_TRUE(QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 20000));
  EXPECT_EQ(QString::fromUtf8(xclip.readAllStandardOutput()), ia->motor.arquivoDeLog())
      << xclip.readAllStandardError().toStdString();
}

// Runs each test of the fixture once per theme. The index ends the test's name, 0 for "claro" and
// 1 for "escuro", and the two tests below use "/0" in their filters; changing the order here
// changes which theme they run.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDaIaLocal, ::testing::Values("claro", "escuro"));

// The parent of the test above: a private Xvfb and this program again on it.
TEST(RegistroNoX, XclipLeOCaminho) {
  // The variable is set in the program started below. Skipping when it is present keeps that
  // program from starting another one in turn.
  if (!qEnvironmentVariableIsEmpty("VEXORA_REGISTRO_NO_X")) GTEST_SKIP();
  QProcessEnvironment env;
  env.insert(QStringLiteral("VEXORA_REGISTRO_NO_X"), QStringLiteral("1"));
  const tela::SaidaNoX r = tela::rodarNoXvfb(QStringLiteral("Temas/TelaDaIaLocal.CopiaOCaminhoDoRegistroNoX/0"), env);
  // Without the tools the test is skipped and not failed, so it can run on computers that have no
  // X server.
  if (!r.existe) GTEST_SKIP() << "sem xclip ou Xvfb";
  EXPECT_TRUE(r.passou) << r.saida.toStdString();
}

// The screen's pairing test again with the program in a network namespace at
// 10.77.0.1 and the phone in another at 10.77.0.2, joined by a veth.
TEST(RedeDeCasa, ProgramaNumNamespaceECelularNoOutro) {
  // Set in the program that this test starts, so it does not start itself again from inside the
  // namespace.
  if (!qEnvironmentVariableIsEmpty(kNsDoCelular)) GTEST_SKIP();
  if (::geteuid() != 0) GTEST_SKIP() << "namespaces de rede precisam de root";
  RedeDeDoisAparelhos rede;
  QString porque;
  if (!rede.montar(&porque)) GTEST_SKIP() << "sem namespaces de rede aqui: " << porque.toStdString();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The name of the phone's namespace tells the program two things: SetUp leaves the bridge on its
  // normal interfaces and ports, and the pairing test sends its phone into that network.
  env.insert(QString::fromLatin1(kNsDoCelular), rede.b);
  auto programa = rede.rodarEm(rede.a, {QStringLiteral("--gtest_filter=Temas/TelaDaIaLocal.CelularPareiaPeloQrDaTelaERevoga/0")}, env);
  // The event loop keeps running during the wait, which may last four minutes because the inner
  // test starts the real engine. One that does not finish is killed, and its output is still
  // shown.
  const bool terminou = QTest::qWaitFor([&] { return programa->state() == QProcess::NotRunning; }, 240000);
  if (!terminou) programa->kill();
  const QString saida = QString::fromUtf8(programa->readAllStandardOutput() + programa->readAllStandardError());
  ASSERT_TRUE(terminou) << saida.toStdString();
  // The exit code alone is not enough: the test program also returns 0 when the filter matches
  // nothing or the test is skipped. The line with "1 test" shows that it really ran.
  EXPECT_TRUE(programa->exitCode() == 0 && saida.contains(QStringLiteral("[  PASSED  ] 1 test"))) << saida.toStdString();
}
