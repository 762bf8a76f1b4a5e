// Conversations tiled beside the main one, in the program's own window over
// a real state, engine and database and the model stand-in: three panels in
// two rows of two, two of them streaming at once each in its own
// conversation, a level chosen in a panel landing on its conversation only,
// a failed send giving back the text and the attachment, and a panel whose
// conversation is deleted elsewhere leaving the mosaic.
#include "core/conversa/app_state.h"
#include "core/conversa/motor_de_turno.h"
#include "data/banco/db.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/modelos/servidor_de_modelos.h"
#include "ui/area/area_trabalho.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tela.h"
#include "ui/zade/anexos.h"
#include "ui/zade/lista_do_motor.h"
#include "ui/zade/motor_falso.h"
#include "ui/zade/painel_de_zade.h"

#include <QAccessible>
#include <QFile>
#include <QQmlApplicationEngine>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

namespace {

using modelos::Roteiro;
using modelos::ServidorDeModelos;

// Builds one chunk of a streamed chat completion. A null finish_reason says more is to come, so
// the text in delta.content is added to what was received before.
Json pedaco(const char *texto) {
  return Json{{"id", "x"}, {"object", "chat.completion.chunk"}, {"model", "m1"},
              {"choices", Json::array({Json{{"index", 0}, {"delta", Json{{"content", texto}}}, {"finish_reason", nullptr}}})}};
}

// Runs the panels against the real AppState, Db and MotorDeTurno, while the main chat runs on
// MotorFalso. A call that shows up in motor.chamadas therefore means a panel action leaked into
// the main conversation. The test parameter is the theme name.
class TelaDoMosaico : public ComPastas, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    ASSERT_TRUE(servidor.iniciar());
    store = std::make_unique<Store>(pastas.suporte, std::make_shared<CofreEmMemoria>());
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    turnos = std::make_unique<MotorDeTurno>(*estado);
    turnos->ligar();
    ProviderProfile p;
    p.id = QStringLiteral("p1");
    p.name = QStringLiteral("Servidor local");
    p.model = QStringLiteral("m1");
    p.baseUrl = servidor.urlV1();
    rodar(estado->saveProvider(p, QStringLiteral("chave")));
    // One minute in the past, so whatever a test sends sorts after the seeded messages.
    const qint64 agora = QDateTime::currentMSecsSinceEpoch() - 60'000;
    int n = 0;
    for (const auto &[id, titulo] : {std::pair{"c2", "Roteiro de viagem"}, std::pair{"c3", "Receita de bolo"},
                                     std::pair{"c4", "Orçamento da casa"}}) {
      Conversation c;
      c.id = QString::fromLatin1(id);
      c.title = QString::fromUtf8(titulo);
      c.providerId = p.id;
      c.model = p.model;
      c.createdAt = c.updatedAt = agora;
      rodar(db->upsertConversation(c));
      for (const char *papel : {"user", "assistant"}) {
        Message m;
        // Gives ids such as "c2-user" and "c2-assistant", unique across the three conversations.
        m.id = c.id + QLatin1Char('-') + QString::fromLatin1(papel);
        m.conversationId = c.id;
        m.role = QString::fromLatin1(papel);
        m.status = QStringLiteral("completed");
        m.parts << ContentPart::text(QString::fromUtf8(papel[0] == 'u' ? "Uma pergunta sobre " : "Uma resposta sobre ") +
                                     c.title.toLower());
        // n runs on through all three conversations: c2 gets agora + 1 and + 2, c3 gets + 3 and +
        // 4, c4 gets + 5 and + 6. The distinct times keep each question ahead of its answer.
        m.createdAt = m.updatedAt = agora + ++n;
        rodar(db->upsertMessage(m));
      }
    }

    motor.instalar();
    GanchosDoZade &g = ServicosDoZade::instance().ganchos;
    // Reads the pointer at each call instead of copying it. TearDown clears this hook before
    // estado is destroyed.
    g.folhas.estado = [this] { return estado.get(); };
    QObject::connect(estado.get(), &AppState::mudou, &ServicosDoZade::instance(), &ServicosDoZade::notificar);
    AreaTrabalho &a = AreaTrabalho::instance();
    // The workspace is a singleton shared by the tests in this process, so its hooks start from
    // their defaults before this fixture's are set.
    a.ganchos = GanchosDaAreaTrabalho();
    a.ganchos.estado.idDaConversaAtual = [this] { return std::optional<QString>(motor.conversa.id); };
    a.ganchos.estado.codigoAtual = [] { return false; };
    a.ganchos.estado.modoQbAtual = [] { return false; };
    a.ganchos.paineis.resumo = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Zade/ResumoPainel.qml")); };
    a.conversaPodeTerMudado();
    motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("A conversa principal"), QStringLiteral("completed"));

    ControleDaTela::instalar(&controle);
    prepararMotorQml(qml);
    // Connected before the load, so warnings raised while Main.qml is being built are gathered
    // too. TearDown fails the test if there is even one.
    QObject::connect(&qml, &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Raiz/Main.qml")));
    ASSERT_FALSE(qml.rootObjects().isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    janela = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
    janela->resize(1280, 800);
    janela->show();
    janela->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    controle.definirVersao(QStringLiteral("0.1.0"));
    controle.definirAparencia(QString::fromLatin1(GetParam()), 1.0, true);
    controle.definirFase(QStringLiteral("raiz"));
    // The workbench appears some time after the phase changes, and the helpers below search for
    // visible items, so SetUp ends with it on screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("Bancada") != nullptr; }, 5000));
    tela::assentar(janela);
  }
  void TearDown() override {
    // The mosaic lives in the singleton, so a panel left open here would still be listed when the
    // next test starts.
    for (const QString &id : AreaTrabalho::instance().mosaico()) AreaTrabalho::instance().fecharDoMosaico(id);
    tela::assentar(janela);
    // The first test ends with c3 still streaming from a reply that does not finish, so the turns
    // are stopped before the state is shut down.
    for (const char *id : {"c2", "c3", "c4"}) estado->stopEm(QString::fromLatin1(id));
    // Checked after the panels have closed, so warnings caused by closing them count as well.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    ControleDaTela::instalar(nullptr);
    qml.clearComponentCache();
    // The window is destroyed while estado, turnos and db are still alive, so no QML item is left
    // reading freed objects. janela dangles from here on.
    for (QObject *o : qml.rootObjects()) delete o;
    ServicosDoZade::instance().ganchos = GanchosDoZade();
    // The workspace outlives this fixture: its hooks read this fixture's motor.
    AreaTrabalho::instance().ganchos = GanchosDaAreaTrabalho();
    // The state is shut down first, then the turn engine built on it is freed, then the state
    // itself, and the database closes last because the state holds a reference to it.
    rodar(estado->encerrar());
    turnos.reset();
    estado.reset();
    rodar(db->fechar());
    ComPastas::TearDown();
  }

  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  QQuickItem *item(const char *nome) const { return item(QString::fromUtf8(nome)); }
  // Finds the first visible item of that name inside one panel, or null. Panels repeat names such
  // as campoDoCompositor, so a search over the whole window could return another panel's item.
  QQuickItem *em(const QString &painel, const QString &nome) const {
    QQuickItem *achado = nullptr;
    tela::cadaObjeto(item(QStringLiteral("mosaico-") + painel), [&](QObject *o) {
      auto *i = qobject_cast<QQuickItem *>(o);
      if (!achado && i && o->objectName() == nome && tela::visivel(i)) achado = i;
    });
    return achado;
  }
  // Null when no visible panel shows that conversation; a test that uses the result directly must
  // have waited for the panel first, as abrirTres does.
  PainelDeZadeState *painel(const QString &id) const {
    QQuickItem *p = item(QStringLiteral("mosaico-") + id);
    return p ? p->property("estado").value<PainelDeZadeState *>() : nullptr;
  }
  // Some text under the panel shows this.
  bool mostra(const QString &painel, const QString &texto) const {
    bool achou = false;
    tela::cadaObjeto(item(QStringLiteral("mosaico-") + painel), [&](QObject *o) {
      auto *i = qobject_cast<QQuickItem *>(o);
      if (!achou && i && tela::visivel(i) && i->property("text").toString().contains(texto)) achou = true;
    });
    return achou;
  }
  // Into a panel's composer, then Enter.
  void enviar(const QString &id, const QString &texto) {
    QQuickItem *campo = em(id, QStringLiteral("campoDoCompositor"));
    ASSERT_TRUE(campo) << id.toStdString();
    ASSERT_TRUE(tela::clicar(janela, campo));
    tela::assentar(janela);
    // Each character is typed as a single Latin-1 key, so the texts passed in stay within plain
    // letters and punctuation.
    for (const QChar c : texto) QTest::keyClick(janela, c.toLatin1());
    QTest::keyClick(janela, Qt::Key_Return);
    tela::assentar(janela);
  }
  void abrirTres() {
    AreaTrabalho &a = AreaTrabalho::instance();
    for (const char *id : {"c2", "c3", "c4"}) a.abrirNoMosaico(QString::fromLatin1(id));
    // Opening a panel returns before its conversation is read. Waiting until all three are loaded
    // and have messages lets the tests use painel() and the seeded texts right away; the 10
    // seconds cover the three together.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      for (const char *id : {"c2", "c3", "c4"}) {
        PainelDeZadeState *p = painel(QString::fromLatin1(id));
        if (!p || !p->carregada() || !p->temMensagens()) return false;
      }
      return true;
    }, 10000));
    tela::assentar(janela);
  }

  ServidorDeModelos servidor;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  std::unique_ptr<MotorDeTurno> turnos;
  MotorFalso motor;
  // The list beside the chat, as the program shows it.
  ListaDoMotor lista{motor};
  ControleDaTela controle{false};
  // Declared after motor, lista and controle, so it is destroyed before them and the engine does
  // not outlive the objects the screen was built on.
  QQmlApplicationEngine qml;
  QQuickWindow *janela = nullptr;
  QStringList avisos;
};

} // namespace

// Checks the layout while nothing is running, then starts two turns that cannot finish by
// themselves, so the checks on them do not depend on timing.
TEST_P(TelaDoMosaico, TresAoLadoDuasTransmitindoCadaUmaNaSuaConversa) {
  abrirTres();
  // Two rows of two: the main cell and the first panel on top.
  QQuickItem *principal = item("celula-principal-do-mosaico");
  ASSERT_TRUE(principal && item("divisor-visivel-do-mosaico"));
  // Scene coordinates, because the cells may sit under different parents and their own x and y
  // would not compare.
  const QRectF p0 = principal->mapRectToScene(principal->boundingRect());
  const auto lugar = [&](const char *id) {
    QQuickItem *i = item(QStringLiteral("mosaico-") + QString::fromLatin1(id));
    return i->mapRectToScene(i->boundingRect());
  };
  // The expected grid is main and c2 on top, c3 and c4 below. Edges that should line up may differ
  // by 1 pixel for rounding, while neighbours must not overlap.
  EXPECT_NEAR(p0.width(), lugar("c2").width(), 1);
  EXPECT_NEAR(p0.top(), lugar("c2").top(), 1);
  EXPECT_LT(p0.right(), lugar("c2").left());
  EXPECT_NEAR(lugar("c3").left(), p0.left(), 1);
  EXPECT_GT(lugar("c3").top(), p0.bottom());
  EXPECT_NEAR(lugar("c4").left(), lugar("c2").left(), 1);
  EXPECT_TRUE(mostra(QStringLiteral("c3"), QStringLiteral("Uma resposta sobre receita de bolo")));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item("mosaico-c2"))->text(QAccessible::Name),
            QStringLiteral("Roteiro de viagem"));
  // A panel offers no edit, regenerate or delete: it could not carry them out.
  EXPECT_FALSE(em(QStringLiteral("c2"), QStringLiteral("acao-regenerar")));
  EXPECT_FALSE(em(QStringLiteral("c2"), QStringLiteral("acao-editar")));
  tela::foto(janela, QStringLiteral("mosaico-tres-") + QString::fromLatin1(GetParam()));

  // Two answers at once, each from its own panel, each in its own conversation.
  Roteiro preso = Roteiro::eventos({pedaco("Primeira parte"), pedaco(" e mais")}, false);
  // Keeps the reply open after its two chunks. If it ended, c2 could finish before c3 had started
  // and the two would not be seen generating together.
  preso.pendurar = true;
  servidor.definirPadrao(QStringLiteral("chat"), preso);
  enviar(QStringLiteral("c2"), QStringLiteral("Onde dormir em Lisboa?"));
  enviar(QStringLiteral("c3"), QStringLiteral("Quanto de farinha?"));
  // "Primeira parte" and " e mais" come in separate chunks, so finding the joined text proves that
  // both arrived and were put together in each panel.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return estado->conversaGerando(QStringLiteral("c2")) && estado->conversaGerando(QStringLiteral("c3")) &&
           mostra(QStringLiteral("c2"), QStringLiteral("Primeira parte e mais")) &&
           mostra(QStringLiteral("c3"), QStringLiteral("Primeira parte e mais"));
  }, 20000));
  EXPECT_TRUE(mostra(QStringLiteral("c2"), QStringLiteral("Onde dormir em Lisboa?")));
  EXPECT_FALSE(mostra(QStringLiteral("c2"), QStringLiteral("Quanto de farinha?")));
  EXPECT_FALSE(estado->conversaGerando(QStringLiteral("c4")));
  EXPECT_TRUE(em(QStringLiteral("c2"), QStringLiteral("gerando-no-painel")));
  // Sending from two panels must not stop the main conversation, which would show as a "stop" call
  // on its engine.
  EXPECT_FALSE(motor.chamadas.contains(QStringLiteral("stop")));
  tela::foto(janela, QStringLiteral("mosaico-transmitindo-") + QString::fromLatin1(GetParam()));
  // Stopping one leaves the other streaming.
  ASSERT_TRUE(tela::clicar(janela, em(QStringLiteral("c2"), QStringLiteral("compositor-parar"))));
  // Stopping takes effect some time after the click, so c2 is awaited before c3 is checked;
  // checking c3 at once would prove little.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !estado->conversaGerando(QStringLiteral("c2")); }, 10000));
  EXPECT_TRUE(estado->conversaGerando(QStringLiteral("c3")));
}

// The level chosen in a panel is its conversation's, on the record as it is
// stored now; a failed send gives back what was written and attached; a
// conversation deleted elsewhere takes its panel out of the mosaic.
TEST_P(TelaDoMosaico, NivelNaSuaConversaEnvioFalhoDevolveEApagadaSai) {
  abrirTres();
  // The engine renamed the conversation after the panel read it.
  Conversation renomeada = *rodar(db->getConversation(QStringLiteral("c2")));
  // Changes the stored title behind the panel's back. A panel that saved its own older copy along
  // with the level would bring "Roteiro de viagem" back, which the title check below would catch.
  renomeada.title = QStringLiteral("Lisboa em três dias");
  rodar(db->upsertConversation(renomeada));
  painel(QStringLiteral("c2"))->escolherNivel(QStringLiteral("high"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rodar(db->getConversation(QStringLiteral("c2")))->thinking == u"high"; }, 5000));
  EXPECT_EQ(rodar(db->getConversation(QStringLiteral("c2")))->title, QStringLiteral("Lisboa em três dias"));
  // c3 keeps the default level, and the main engine gets no call, so the choice reached c2 alone.
  EXPECT_EQ(rodar(db->getConversation(QStringLiteral("c3")))->thinking, QStringLiteral("auto"));
  EXPECT_TRUE(motor.chamadas.isEmpty());

  // A write the database refuses: the text and the attachment come back.
  {
    // A second connection adds the trigger to the database file itself, so it also applies to the
    // program's own connection. It aborts inserts for c4 alone, leaving c2 and c3 writable, and
    // this connection closes with the block before anything is sent.
    SQLite::Database c(QDir(pastas.suporte).filePath(Db::nomeDoArquivo).toStdString(), SQLite::OPEN_READWRITE);
    c.exec("CREATE TRIGGER recusa BEFORE INSERT ON messages WHEN NEW.conversation_id = 'c4' "
           "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
  }
  const QString nota = raiz.filePath(QStringLiteral("nota.txt"));
  {
    QFile f(nota);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("lista de compras\n");
  }
  // The file picker hook is shared by the whole process, so the previous one is kept and put back
  // at the end of the test. The replacement answers with the note at once, without opening a
  // dialog.
  const auto escolherAntes = anexos::vizinhos().escolherArquivos;
  anexos::vizinhos().escolherArquivos = [nota]() -> QCoro::Task<QStringList> { co_return QStringList{nota}; };
  PainelDeZadeState *c4 = painel(QStringLiteral("c4"));
  c4->anexarArquivos();
  // The attachment is added asynchronously; sending before it is listed would test a message
  // without one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return c4->anexos().size() == 1; }, 10000));
  enviar(QStringLiteral("c4"), QStringLiteral("Some tudo"));
  // The failure notice is awaited first. Read too early, the composer could still hold the typed
  // text and the checks below would pass before the send had failed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return mostra(QStringLiteral("c4"), QStringLiteral("Não consegui enviar: ")); }, 10000));
  EXPECT_EQ(c4->textoDoCompositor(), QStringLiteral("Some tudo"));
  EXPECT_EQ(c4->anexos().size(), 1);
  QQuickItem *barraDoPainel = nullptr;
  // Searches without the visibility test that em applies, and then waits for full opacity so the
  // photo is not taken halfway through a fade.
  tela::cadaObjeto(item(QStringLiteral("mosaico-c4")), [&](QObject *o) {
    if (o->objectName() == u"barraDoPainel") barraDoPainel = qobject_cast<QQuickItem *>(o);
  });
  ASSERT_TRUE(barraDoPainel);
  ASSERT_TRUE(QTest::qWaitFor([&] { return barraDoPainel->opacity() == 1; }, 2000));
  tela::foto(janela, QStringLiteral("mosaico-envio-falhou-") + QString::fromLatin1(GetParam()));

  // Deleted from the list: its panel goes, the others stay.
  EXPECT_TRUE(rodar(estado->deleteConversation(QStringLiteral("c3"))));
  // The deletion goes through the state and not through the panel, so the mosaic has to learn of
  // it by itself; that may take a few turns of the event loop.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !AreaTrabalho::instance().mosaico().contains(QStringLiteral("c3")); }, 10000));
  tela::assentar(janela);
  EXPECT_FALSE(item("mosaico-c3"));
  EXPECT_TRUE(item("mosaico-c2"));
  EXPECT_TRUE(item("mosaico-c4"));
  anexos::vizinhos().escolherArquivos = escolherAntes;
}

// Runs each of the two tests once per theme, four runs in all. The theme also ends the photo
// names, so one run does not overwrite the other's pictures.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDoMosaico, ::testing::Values("claro", "escuro"));
