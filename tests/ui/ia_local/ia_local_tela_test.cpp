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
#include "support/motor_de_teste.h"
#include "support/rodar.h"
#include "ui/ia_local/pagina_da_ia_local.h"
#include "ui/lista/trilho_do_app.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tela.h"
#include "ui/zade/motor_falso.h"

#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

int portaLivre() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

void escrever(const QString &caminho, const QByteArray &conteudo) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
  f.write(conteudo);
}

class TelaDaIaLocal : public ::testing::TestWithParam<const char *> {
protected:
  void SetUp() override {
    tela::prepararGraficos();
    Pastas::definir(pastasSob(pastas.path()));
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(Pastas::atuais().suporte, cofre);
    rodar(store->init());
    db = std::make_unique<Db>(Pastas::atuais().suporte);
    AppState::provedoresQueSaemDoAr.clear();
    AppState::chavesDaSessao.clear();
    estado = std::make_unique<AppState>(*store, *db);
    ia = std::make_unique<IaLocal>(*estado);
    IaLocal::instalar(ia.get());
    ia->ambiente = QProcessEnvironment::systemEnvironment();
    ia->ambiente.insert(QStringLiteral("HOME"), casa());
    ia->ambiente.remove(QStringLiteral("OLLAMA_MODELS"));
    ia->ambiente.insert(QStringLiteral("VEXORA_LLAMA_SERVER"), motorDeTeste::servidor(VEXORA_CACHE_DO_MOTOR));
    ia->motor.ambiente = ia->ambiente;
    ia->motor.acharPorta = [] { return portaLivre(); };
    ia->motor.intervaloDeCarga = std::chrono::milliseconds(50);
    // The rail as the program wires it: the coordinator's state and the page.
    GanchosDoTrilho g;
    g.vizinhos.iaLocal = [this] { return estadoParaOTrilho(*ia); };
    g.destinos.iaLocal = [this] {
      controle.abrirPagina(QStringLiteral("ia-local"));
      return true;
    };
    trilho = std::make_unique<TrilhoDoApp>(g);
    QObject::connect(ia.get(), &IaLocal::mudou, trilho.get(), &TrilhoDoApp::atualizar);
    TrilhoDoApp::instalar(trilho.get());
    motorFalso.instalar();
    ControleDaTela::instalar(&controle);
    prepararMotorQml(qml);
    QObject::connect(&qml, &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Raiz/Main.qml")));
    ASSERT_FALSE(qml.rootObjects().isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    janela = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
    janela->resize(1280, 900);
    janela->show();
    janela->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    controle.definirVersao(QStringLiteral("0.1.0"));
    controle.definirAparencia(QString::fromLatin1(GetParam()), 1.0, true);
    controle.definirFase(QStringLiteral("raiz"));
  }
  void TearDown() override {
    controle.fecharPagina();
    tela::assentar(janela);
    if (ia) rodar(ia->motor.desligar());
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    ControleDaTela::instalar(nullptr);
    TrilhoDoApp::instalar(nullptr);
    IaLocal::instalar(nullptr);
  }

  QString casa(const QString &rel = {}) const { return pastas.path() + QStringLiteral("/casa/") + rel; }
  QString modelos(const QString &rel = {}) const { return casa(QStringLiteral("VexoraIA/modelos/") + rel); }
  // The three sources, with the tiny real model in the program's folder.
  void tresModelos() {
    QDir().mkpath(modelos());
    ASSERT_TRUE(QFile::copy(motorDeTeste::modelo(VEXORA_CACHE_DO_MOTOR, "teste-minimo"), modelos("teste-minimo.gguf")));
    escrever(modelos(QStringLiteral("sobra.gguf")), "GGUF" + QByteArray(1000, '\0'));
    escrever(casa(QStringLiteral(".lmstudio/models/pub/rep/Estudio-Q4.gguf")), "GGUF" + QByteArray(2000, '\0'));
    const QString hex(64, u'e');
    escrever(casa(QStringLiteral(".ollama/models/blobs/sha256-") + hex), "GGUF" + QByteArray(3000, '\0'));
    escrever(casa(QStringLiteral(".ollama/models/manifests/registry.ollama.ai/library/llama3/8b")),
             QStringLiteral(R"({"layers":[{"mediaType":"application/vnd.ollama.image.model","digest":"sha256:%1"}]})")
                 .arg(hex)
                 .toUtf8());
  }
  QQuickItem *abrirPeloTrilho() {
    EXPECT_TRUE(tela::clicar(janela, item(QStringLiteral("trilho-iaLocal"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("IaLocalPage")); }, 5000))
        << avisos.join(QLatin1Char('\n')).toStdString();
    tela::assentar(janela);
    return item(QStringLiteral("IaLocalPage"));
  }
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  QString texto(const QString &nome) const {
    QQuickItem *i = item(nome);
    return i ? i->property("text").toString() : QStringLiteral("<nenhum>");
  }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  QVariantMap doTrilho() const {
    for (const QVariant &d : trilho->destinos())
      if (d.toMap().value(QStringLiteral("destino")).toString() == QStringLiteral("iaLocal")) return d.toMap();
    return {};
  }
  // Every name and description a screen reader reads in the window.
  QStringList lidos() const {
    QStringList r;
    tela::arvore(QAccessible::queryAccessibleInterface(janela), [&](QAccessibleInterface *i) {
      if (!i->state().invisible) r << i->text(QAccessible::Name) << i->text(QAccessible::Description);
    });
    return r;
  }
  void foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, QStringLiteral("ia-local-") + nome + u'-' + QString::fromLatin1(GetParam()));
  }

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

TEST_P(TelaDaIaLocal, ModelosDasTresOrigensSoOPropriosSeRemovem) {
  tresModelos();
  ASSERT_TRUE(abrirPeloTrilho());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ia->modelosNoPc.size() == 4; }, 10000));
  tela::assentar(janela);
  EXPECT_EQ(texto(QStringLiteral("ia-local-estado")), QStringLiteral("Desligada"));
  EXPECT_EQ(texto(QStringLiteral("ia-local-interruptor-texto")), QStringLiteral("OFF"));
  EXPECT_EQ(texto(QStringLiteral("ia-local-sem-modelo-ativo")),
            QStringLiteral("O Vexora escolhe o melhor modelo do PC quando você liga."));
  // Only the built tabs: nothing of the catalogue, the computer or the settings.
  for (const char *oculto : {"ia-local-aba-catalogo", "ia-local-aba-computador", "ia-local-aba-ajustes",
                             "ia-local-atalho-catalogo", "ia-local-atalho-computador", "ia-local-atalho-ajustes"})
    EXPECT_FALSE(item(QString::fromLatin1(oculto))) << oculto;
  EXPECT_EQ(item(QStringLiteral("ia-local-contador-modelos"))->property("valor").toInt(), 4);
  foto(QStringLiteral("visao"));

  ASSERT_TRUE(clicar(QStringLiteral("ia-local-aba-modelos")));
  tela::assentar(janela);
  for (const char *a : {"teste-minimo", "sobra", "estudio-q4", "llama3:8b"})
    EXPECT_TRUE(item(QStringLiteral("ia-local-usar-") + QString::fromLatin1(a))) << a;
  EXPECT_TRUE(item(QStringLiteral("ia-local-remover-teste-minimo")));
  EXPECT_TRUE(item(QStringLiteral("ia-local-remover-sobra")));
  EXPECT_FALSE(item(QStringLiteral("ia-local-remover-estudio-q4")));
  EXPECT_FALSE(item(QStringLiteral("ia-local-remover-llama3:8b")));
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
  QQuickItem *remover = item(QStringLiteral("ia-local-remover-sobra"));
  EXPECT_FALSE(remover->isEnabled());
  EXPECT_EQ(remover->property("dica").toString(), QStringLiteral("Em uso — escolha outro modelo antes de remover"));

  // Removing the program's own model asks first; closing the dialog keeps it.
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-remover-teste-minimo")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("ia-local-dialogo-remover")));
  EXPECT_EQ(texto(QStringLiteral("tituloDoDialogo")), QStringLiteral("Remover do PC?"));
  EXPECT_TRUE(lidos().contains(QStringLiteral("teste-minimo.gguf (0.0 GB) sai da pasta de modelos. Dá para baixar de novo pelo catálogo.")));
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return !tela::achar<QObject>(janela, QStringLiteral("ia-local-dialogo-remover"))->property("opened").toBool();
  }, 3000));
  EXPECT_TRUE(QFile::exists(modelos(QStringLiteral("teste-minimo.gguf"))));
  EXPECT_FALSE(item(QStringLiteral("ia-local-aviso")));
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-remover-teste-minimo")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ia-local-remover-confirmar")); }, 3000));
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-remover-confirmar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ia-local-aviso")); }, 5000));
  EXPECT_EQ(item(QStringLiteral("ia-local-aviso"))->property("texto").toString(), QStringLiteral("Modelo removido."));
  EXPECT_FALSE(QFile::exists(modelos(QStringLiteral("teste-minimo.gguf"))));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("ia-local-usar-teste-minimo")); }, 5000));
}

TEST_P(TelaDaIaLocal, LigaComOMotorDeVerdadeEOTrilhoAcompanha) {
  tresModelos();
  ASSERT_TRUE(abrirPeloTrilho());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ia->modelosNoPc.size() == 4; }, 10000));
  ia->config.modeloAtivo = modelos(QStringLiteral("teste-minimo.gguf"));
  QStringList estados;
  // Held by the test's own object: the engine notifies again at tear-down.
  QObject ouvinte;
  QObject::connect(ia.get(), &IaLocal::mudou, &ouvinte, [&] { estados << texto(QStringLiteral("ia-local-estado")); });
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-ativar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ia-local-aviso")); }, 60000)) << ia->motor.mensagem.toStdString();
  EXPECT_EQ(item(QStringLiteral("ia-local-aviso"))->property("texto").toString(),
            QStringLiteral("IA local ligada. Escolha \"Vexora Local\" no seletor de modelo."));
  EXPECT_TRUE(estados.contains(QStringLiteral("Carregando o modelo… · teste-minimo"))) << estados.join(u'|').toStdString();
  tela::assentar(janela);
  EXPECT_EQ(texto(QStringLiteral("ia-local-estado")), QStringLiteral("Ligada · teste-minimo"));
  EXPECT_EQ(texto(QStringLiteral("ia-local-interruptor-texto")), QStringLiteral("ON"));
  // The address alone: the key reaches no text of the window.
  EXPECT_TRUE(lidos().contains(QStringLiteral("127.0.0.1:") + QString::number(*ia->motor.porta)));
  for (const QString &t : lidos()) EXPECT_FALSE(t.contains(ia->motor.chave)) << t.toStdString();
  EXPECT_EQ(doTrilho().value(QStringLiteral("marca")).toString(), QStringLiteral("ligado"));
  EXPECT_EQ(doTrilho().value(QStringLiteral("dica")).toString(), QStringLiteral("IA local · Ligada · teste-minimo"));
  foto(QStringLiteral("ligada"));

  // "Usar no chat": "Vexora Local" becomes the active provider.
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-usar-no-chat")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return store->activeProviderId() == QStringLiteral("vexora-local"); }, 5000));

  // Off: nothing left running.
  QFile arquivoPid(ia->pasta + QStringLiteral("/motor.pid"));
  ASSERT_TRUE(arquivoPid.open(QIODevice::ReadOnly));
  const qint64 pid = arquivoPid.readLine().trimmed().toLongLong();
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-ativar")));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QQuickItem *a = item(QStringLiteral("ia-local-aviso"));
    return a && a->property("texto").toString() == QStringLiteral("IA local desligada. Nenhum processo ficou rodando.");
  }, 30000));
  EXPECT_EQ(ia->motor.estado, EstadoDoMotor::desligado);
  EXPECT_FALSE(processoDoMotor::identidade(pid));
  EXPECT_EQ(doTrilho().value(QStringLiteral("marca")).toString(), QStringLiteral("desligado"));
  foto(QStringLiteral("trilho-desligada"));
}

TEST_P(TelaDaIaLocal, SemModeloOInterruptorVoltaEOMotorDizPorque) {
  ASSERT_TRUE(abrirPeloTrilho());
  ASSERT_TRUE(clicar(QStringLiteral("ia-local-ativar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ia-local-erro-do-motor")); }, 10000));
  EXPECT_EQ(texto(QStringLiteral("ia-local-erro-do-motor")), QStringLiteral("Baixe um modelo do catálogo para ligar a IA local."));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("ia-local-ativar"))->isEnabled(); }, 5000));
  EXPECT_FALSE(item(QStringLiteral("ia-local-ativar"))->property("checked").toBool());
  EXPECT_EQ(texto(QStringLiteral("ia-local-interruptor-texto")), QStringLiteral("OFF"));
  EXPECT_FALSE(item(QStringLiteral("ia-local-aviso")));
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
  PaginaDaIaLocal vm(*ia, *estado);
  QQmlComponent componente(&qml, QUrl(QStringLiteral("qrc:/qt/qml/Vexora/IaLocal/InterruptorContarUsoIaLocal.qml")));
  std::unique_ptr<QObject> linha(componente.createWithInitialProperties({{QStringLiteral("estado"), QVariant::fromValue(&vm)}}));
  ASSERT_TRUE(linha) << componente.errorString().toStdString();
  QObject *chave = tela::achar<QObject>(linha.get(), QStringLiteral("ia-local-contar-uso"));
  ASSERT_TRUE(chave);
  EXPECT_FALSE(chave->property("checked").toBool());
  EXPECT_FALSE(store->contarUsoIaLocal());
  vm.definirContarUso(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return chave->property("checked").toBool(); }, 5000));
  EXPECT_TRUE(store->contarUsoIaLocal());
}

INSTANTIATE_TEST_SUITE_P(Temas, TelaDaIaLocal, ::testing::Values("claro", "escuro"));
