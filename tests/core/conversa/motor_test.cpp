// The turn engine against the model stand-in over loopback, on a real
// database: sending, the queue, routes, the listener and the finish.

#include "com_estado.h"

#include "core/config/cerebro.h"
#include "core/conversa/motor_de_turno.h"
#include "llm/contexto_interno.h"
#include "llm/http.h"
#include "tools/modelos/servidor_de_modelos.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using modelos::Roteiro;
using modelos::ServidorDeModelos;

// Joins the text parts with newlines and skips every other type, so an answer holding just an
// image, or one whose first delta has not come, reads as an empty string. Many waits below depend
// on that: they poll until this is non-empty to know that the engine has taken in the first piece
// of a held answer.
QString texto(const Message &m) {
  QStringList t;
  for (const ContentPart &p : m.parts)
    if (p.type == u"text" && p.texto) t << *p.texto;
  return t.join(QLatin1Char('\n'));
}

// The user texts of one chat request, in order.
QStringList textosDoPedido(const modelos::PedidoGravado &p) {
  // Keeps user messages whose content is a plain string; one whose content has another shape, such
  // as a list of parts, is passed over. The system prompt and the answers do not count either, so
  // the indexes here are positions among the user texts and not among the request's messages.
  QStringList r;
  const Json corpo = p.json();
  for (const auto &m : corpo["messages"])
    if (m["role"] == "user" && m["content"].is_string())
      r << QString::fromStdString(m["content"].get<std::string>());
  if (r.isEmpty()) r << QString();  // lets a test compare the last one
  return r;
}

// Sends the given events and then leaves the answer unfinished. The turn stays in its streaming
// state until the test stops it, closes the state, moves the clock past a limit or drops the
// server, which gives the test a stable moment in which to act on a half-written answer.
Roteiro emEspera(const QList<Json> &eventos) {
  Roteiro r = Roteiro::eventos(eventos, false);
  r.pendurar = true;
  return r;
}

// One streaming chunk whose delta has a single field: pedaco("content", "Oi.") gives
// choices[0].delta.content = "Oi.", while "reasoning_content" feeds the reasoning instead. The
// null finish_reason means the chunk by itself does not end the answer.
Json pedaco(const char *campo, const char *valor) {
  return Json{{"id", "x"}, {"object", "chat.completion.chunk"}, {"model", "m"},
              {"choices", Json::array({Json{{"index", 0}, {"delta", Json{{campo, valor}}}, {"finish_reason", nullptr}}})}};
}

// The memory service's calls, sent to another address.
class ParaOAuxiliar : public LlmTransport {
public:
  // Takes a share of the real transport and the address that replaces the profile's own.
  // Everything but the address goes through unchanged, so the request is still built by the
  // production code.
  ParaOAuxiliar(std::shared_ptr<LlmTransport> t, QString base) : _t(std::move(t)), _base(std::move(base)) {}
  FluxoLlm zade(QString chave, std::vector<OutMessage> mensagens, QString modelo, ZadeOptions o,
                PerfilDoTransporte perfil, std::optional<QString> sistema, std::optional<double> temperatura,
                std::vector<FerramentaSpec> ferramentas) override {
    // The profile came by value, so the new address lasts for this call alone and the caller's
    // profile keeps the one it had.
    perfil.baseUrl = _base;
    return _t->zade(std::move(chave), std::move(mensagens), std::move(modelo), std::move(o), std::move(perfil),
                    std::move(sistema), temperatura, std::move(ferramentas));
  }
  // Listing models is passed on with the caller's own profile, address included: zade() is the one
  // call that is sent elsewhere.
  QCoro::Task<QStringList> models(QString chave, PerfilDoTransporte &perfil) override {
    return _t->models(std::move(chave), perfil);
  }

private:
  std::shared_ptr<LlmTransport> _t;
  QString _base;
};

// Fixture that runs a real state and turn engine against two scripted servers: servidor answers
// the conversation's turns, auxiliar the calls of the memory service. With the two apart, a test
// can count the requests of its turn exactly, whatever titles and summaries are being asked for at
// the same time.
class Motor : public ComEstado {
protected:
  // The base goes first, because the folders and the database that iniciar() uses come from it. A
  // server that cannot start fails with ASSERT here, and GoogleTest then skips the test's body
  // instead of letting it run with no one to answer.
  void SetUp() override {
    ComEstado::SetUp();
    ASSERT_TRUE(servidor.iniciar());
    servidor.definirPadrao(QStringLiteral("chat"), ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
    // Titles, summaries and memories ask their own stand-in, which answers
    // nothing unless a test says otherwise.
    ASSERT_TRUE(auxiliar.iniciar());
    // A reply with empty text, so that a turn's follow-ups finish without changing anything a test
    // reads. Tests that check the provisional title rely on it: a reply with words in it would
    // rename the conversation.
    auxiliar.definirPadrao(QStringLiteral("chat"), Roteiro::eventos({pedaco("content", "")}));
  }
  // The order matters: follow-ups end first, then the state closes while the engine is still there
  // to drain its turns, then the engine goes, and last the base lets go of the state and the
  // database the engine was built on.
  void TearDown() override {
    esperarAcompanhamentos();
    // A test may have destroyed the state itself or closed it already. Both are checked, so that
    // shut-down runs here just for a state that still needs it.
    if (estado && !estado->encerrando) rodar(estado->encerrar());
    motor.reset();
    ComEstado::TearDown();
  }

  void esperarAcompanhamentos() {
    // The engine is absent before the first iniciar() and after a test resets it; then there is
    // nothing to wait for. The check is an EXPECT, so a follow-up that hangs past 15 seconds fails
    // the test while the rest of the teardown still runs.
    if (motor) EXPECT_TRUE(QTest::qWaitFor([&] { return motor->acompanhamentosAndando() == 0; }, 15000));
  }

  // Starts from the base's short deadlines and raises two of them to five seconds; the others stay
  // short. A test that needs another bound changes the returned copy, as the late follow-up test
  // does with prazoDosAcompanhamentos.
  static TemposDoEstado folgados() {
    TemposDoEstado t = curtos();
    t.prazoDosStreams = std::chrono::milliseconds(5000);
    t.prazoDaDrenagem = std::chrono::milliseconds(5000);
    return t;
  }

  // A fresh state and engine over the same folders, one provider on the stand-in.
  AppState &iniciar(VizinhosDoTurno vt = {}, QList<ProviderProfile> extras = {}, Vizinhos v = {},
                    TemposDoEstado tempos = folgados()) {
    // A second call within a test plays the part of a restart. The old engine's follow-ups must
    // end and the engine must go before criar() replaces the state it works on; the database and
    // the stored settings stay as they were.
    esperarAcompanhamentos();
    motor.reset();
    AppState &a = criar(std::move(v), tempos);
    // The hook wraps whatever transport the profile would get, so the follow-ups' requests are
    // real ones that merely arrive at auxiliar. It captures the fixture, which outlives the state.
    a._cerebro().transporte = [this](const PerfilDoTransporte &p) -> std::shared_ptr<LlmTransport> {
      return std::make_shared<ParaOAuxiliar>(transportFor(p), auxiliar.urlV1());
    };
    // The engine gets its timers from the test's clock. Partial saves, silence limits and repaints
    // therefore come due when a test calls relogio.avancar(), and a slow machine does not set them
    // off.
    motor = std::make_unique<MotorDeTurno>(a, std::move(vt), relogio.temporizacao());
    motor->ligar();
    // On the first start p1 is saved with a key, followed by the extras, all pointing at the same
    // server. On a later start in the same test the providers are there already, so extras is
    // ignored and what the test had saved stays in force.
    if (a.providers.isEmpty()) {
      ProviderProfile p = perfil(QStringLiteral("p1"), QStringLiteral("m1"));
      p.baseUrl = servidor.urlV1();
      rodar(a.saveProvider(p, QStringLiteral("chave")));
      // The loop variable is a copy, because its address is rewritten before it is saved; the
      // caller's list is not changed.
      for (ProviderProfile e : extras) {
        e.baseUrl = servidor.urlV1();
        rodar(a.saveProvider(e, QStringLiteral("chave")));
      }
    } else {
      // The stored list is taken instead of a new one. Its addresses still work, since servidor
      // lives as long as the fixture and is not started again between two states.
      a.providers = store->loadProviders();
    }
    return a;
  }

  // The row has to exist before it is opened, as openConversation() gets just the id. The returned
  // value is the caller's own copy: its id stays good for queries, but a title or folder changed
  // later shows in a.current or the database, not here.
  Conversation abrir(AppState &a, Conversation c) {
    rodar(db->upsertConversation(c));
    rodar(a.openConversation(c.id));
    return c;
  }

  // Qt's event loop runs while the condition is polled, which is what lets sockets, timers and
  // coroutines move on. It returns false when the time is up, so callers wrap it in ASSERT_TRUE
  // and do not go on with a state that was not reached.
  bool esperar(const std::function<bool()> &f, int ms = 15000) { return QTest::qWaitFor(f, ms); }

  // Zero can also be read between two queued turns, when one has ended and the next has not begun.
  // Tests that drain a queue therefore also ask for an empty filaDe() and the expected number of
  // requests.
  bool turnosParados() { return motor->turnosAndando() == 0; }

  ServidorDeModelos servidor;
  ServidorDeModelos auxiliar;
  // Declared after both servers and so destroyed before them, should a test end without the
  // teardown having reset it.
  std::unique_ptr<MotorDeTurno> motor;
};

// The smallest execution record a turn can carry: the request, which tests read back from the
// stored answer, and one criterion. Returning it from iniciarExecucao is what gives the answer an
// execucao, with its journal and its engine changes.
ExecucaoDaTarefa registro(const QString &pedido) {
  ExecucaoDaTarefa e;
  e.pedido = pedido;
  e.criterios = {QStringLiteral("responder")};
  return e;
}

} // namespace

// Follows one turn from end to end: the empty draft, a partial text, the final text, then a second
// state that reads the same result from the database.
TEST_F(Motor, EnviaMostraOEsboçoOTextoEGravaAFinal) {
  VizinhosDoTurno vt;
  vt.iniciarExecucao = [](qint64, bool, bool, QString p) -> std::optional<ExecucaoDaTarefa> { return registro(p); };
  servidor.definirPadrao(QStringLiteral("chat"),
                         ServidorDeModelos::fixture(QStringLiteral("texto_simples")).comAtraso(30));
  AppState &a = iniciar(vt);
  QStringList vistos;  // status and text of the answer at each repaint
  // Each repaint adds one entry of the form status|text. While the answer streams its text lives
  // in mensagemViva(); once that is null the last message of the open list holds it. Reading just
  // one of the two would miss either the partial texts or the end.
  QObject::connect(&a, &AppState::mudou, [&] {
    if (!a.messages.isEmpty() && a.messages.last().role == u"assistant") {
      const auto viva = a.current ? a.mensagemViva(a.current->id) : nullptr;
      const Message &m = viva ? *viva : a.messages.last();
      vistos << m.status + QLatin1Char('|') + texto(m);
    }
  });
  // Repaints run on the test's clock: move it while the text arrives.
  QTimer passo;
  QObject::connect(&passo, &QTimer::timeout, [&] { relogio.avancar(60); });
  passo.start(5);
  // The blanks around the text are part of the input: the title, the request and the stored
  // question below are all expected without them. With its default arguments send() resumes after
  // the answer's end, so the last entry of vistos can be checked right away.
  const ResultadoEnvio r = rodar(a.send(QStringLiteral("  Olá, tudo bem?  ")));
  passo.stop();
  EXPECT_EQ(r, ResultadoEnvio::enviado);
  ASSERT_FALSE(vistos.isEmpty());
  // The draft is shown before any text arrives, hence the empty part after the bar.
  EXPECT_EQ(vistos.first(), QStringLiteral("streaming|"));
  EXPECT_TRUE(vistos.contains(QStringLiteral("streaming|Olá! Como"))) << vistos.join(u'\n').toStdString();
  const QString final = QStringLiteral("Olá! Como posso ajudar você hoje? 🙂");
  EXPECT_EQ(vistos.last(), QStringLiteral("completed|") + final);
  EXPECT_EQ(a.current->title, QStringLiteral("Olá, tudo bem?"));
  EXPECT_EQ(textosDoPedido(servidor.ultimo()), QStringList{QStringLiteral("Olá, tudo bem?")});
  const QString id = a.current->id;

  // Another state on the same files reads what the turn saved.
  rodar(a.encerrar());
  AppState &b = iniciar();
  rodar(b.openConversation(id));
  // Two rows, the question and its answer. The many partial states seen above were saved over the
  // same answer and left no extra rows.
  ASSERT_EQ(b.messages.size(), 2);
  EXPECT_EQ(b.messages[0].role, QStringLiteral("user"));
  EXPECT_EQ(texto(b.messages[0]), QStringLiteral("Olá, tudo bem?"));
  const Message &resposta = b.messages[1];
  EXPECT_EQ(resposta.status, QStringLiteral("completed"));
  EXPECT_EQ(texto(resposta), final);
  EXPECT_EQ(resposta.parentId, b.messages[0].id);
  EXPECT_EQ(resposta.model, QStringLiteral("m1"));
  EXPECT_EQ(resposta.tokensIn, 21);
  EXPECT_EQ(resposta.tokensOut, 9);
  ASSERT_TRUE(resposta.execucao);
  EXPECT_EQ(resposta.execucao->pedido, QStringLiteral("Olá, tudo bem?"));
  EXPECT_EQ(b.current->title, QStringLiteral("Olá, tudo bem?"));
}

// Blank text and an unknown conversation both give vazio, while having no provider gives
// indisponivel. All three are decided before anything is written or sent, as the empty message
// list and the zero requests show.
TEST_F(Motor, RecusasNaoGravamNada) {
  AppState &a = iniciar();
  const Conversation c = abrir(a, conversa(QStringLiteral("c1")));
  EXPECT_EQ(rodar(a.send(QStringLiteral("   "))), ResultadoEnvio::vazio);
  EXPECT_EQ(rodar(a.sendEm(QStringLiteral("nao-existe"), QStringLiteral("oi"))), ResultadoEnvio::vazio);
  // Empties just the list in memory. The stored provider is still there, so the refusal follows
  // from what the state holds at the time of the send.
  a.providers.clear();
  EXPECT_EQ(rodar(a.send(QStringLiteral("oi"))), ResultadoEnvio::indisponivel);
  EXPECT_TRUE(rodar(db->listMessages(c.id)).isEmpty());
  EXPECT_EQ(servidor.pedidos().size(), 0);
}

TEST_F(Motor, TituloProvisorioCortaEmQuarentaEOitoEObedeceAPreferencia) {
  AppState &a = iniciar();
  // Sixty letters are cut to the first 48 plus three dots, 51 characters in all. The open
  // conversation and the database row must both get the shortened title.
  const QString longo = QString(60, QLatin1Char('a'));
  Conversation c = abrir(a, conversa(QStringLiteral("c1")));
  rodar(a._tituloProvisorio(c, longo));
  EXPECT_EQ(a.current->title, QString(48, QLatin1Char('a')) + QStringLiteral("..."));
  EXPECT_EQ(rodar(db->getConversation(c.id))->title, a.current->title);
  rodar(a._tituloProvisorio(c, QStringLiteral("outro")));  // only a new conversation is named
  EXPECT_EQ(a.current->title, QString(48, QLatin1Char('a')) + QStringLiteral("..."));

  Conversation d = abrir(a, conversa(QStringLiteral("c2")));
  // With automatic titles off, the provisional title is not set either, and the conversation keeps
  // the default name it was created with.
  rodar(store->setTitulosAutomaticos(false));
  rodar(a._tituloProvisorio(d, QStringLiteral("qualquer")));
  EXPECT_EQ(a.current->title, QStringLiteral("Nova conversa"));
}

TEST_F(Motor, SeisEnviosDuranteTurnoPresoEAFilaSobreviveAoReinicio) {
  // One scripted answer is held; requests after it get the default answer set in SetUp. That is
  // why the queued messages all complete later, while the first one can end just by being
  // cancelled.
  servidor.enfileirar(emEspera({pedaco("content", "Pensando devagar")}));
  AppState &a = iniciar();
  const Conversation c = abrir(a, conversa(QStringLiteral("c1")));
  // The false makes send() return as soon as the turn is under way. With the default, rodar()
  // would wait for the end of an answer that is being held open.
  EXPECT_EQ(rodar(a.send(QStringLiteral("primeira"), {}, false)), ResultadoEnvio::enviado);
  ASSERT_TRUE(esperar([&] { return a.mensagemViva(c.id) && !texto(*a.mensagemViva(c.id)).isEmpty(); }));
  QList<ResultadoEnvio> r;
  // The first answer is still open, so these can only wait: sends 1 to 5 fill the queue and send 6
  // meets its limit of five. The refused text is not stored, as the five queued rows counted below
  // show.
  for (int i = 1; i <= 6; ++i) r << rodar(a.send(QStringLiteral("fila %1").arg(i)));
  EXPECT_EQ(r, (QList<ResultadoEnvio>{ResultadoEnvio::enfileirado, ResultadoEnvio::enfileirado,
                                      ResultadoEnvio::enfileirado, ResultadoEnvio::enfileirado,
                                      ResultadoEnvio::enfileirado, ResultadoEnvio::filaCheia}));
  EXPECT_EQ(motor->filaDe(c.id).size(), 5);
  EXPECT_EQ(servidor.pedidos().size(), 1);
  int naFila = 0;
  for (const Message &m : rodar(db->listMessages(c.id))) naFila += m.naFila() ? 1 : 0;
  EXPECT_EQ(naFila, 5);

  // The program stops during the held answer and starts again.
  rodar(a.encerrar());
  // The new state reads the same files: the five messages are still queued, and the queue comes
  // back paused with the motive reaberta. It goes on when someone calls retomarFilaEm().
  AppState &b = iniciar();
  for (const Message &m : rodar(db->listMessages(c.id))) EXPECT_NE(m.status, QStringLiteral("streaming"));
  rodar(b.openConversation(c.id));
  ASSERT_EQ(motor->filaDe(c.id).size(), 5);
  ASSERT_TRUE(motor->filaParadaDe(c.id));
  EXPECT_EQ(motor->filaParadaDe(c.id)->motivo, MotivoDaParada::reaberta);
  // Restored messages count towards the limit as well, so a sixth is refused even though no turn
  // is running.
  EXPECT_EQ(rodar(b.send(QStringLiteral("mais uma"))), ResultadoEnvio::filaCheia);
  QTest::qWait(20);
  EXPECT_EQ(servidor.pedidos().size(), 1);  // a restored queue never starts by itself

  // Counts the repaints at which more than one turn was running. It must stay at zero: the queue
  // sends its next message after the one before has been answered.
  int maisDeUm = 0;
  QObject::connect(&b, &AppState::mudou, [&] { maisDeUm += motor->turnosAndando() > 1 ? 1 : 0; });
  rodar(motor->retomarFilaEm(c.id));
  // Six requests are the held one plus the five from the queue. Together with no running turn and
  // an empty queue, they mark the real end.
  ASSERT_TRUE(esperar([&] { return servidor.pedidos().size() == 6 && turnosParados() && motor->filaDe(c.id).isEmpty(); }));
  EXPECT_EQ(maisDeUm, 0);
  // All five queued messages were stored before any of their answers existed, yet the list must
  // read question, answer, question, answer. The program's stop left the held answer as cancelled,
  // and it keeps its place after the first question.
  QStringList ordem;
  for (const Message &m : rodar(db->listMessages(c.id)))
    ordem << (m.role == u"user" ? texto(m) : m.status);
  EXPECT_EQ(ordem, (QStringList{QStringLiteral("primeira"), QStringLiteral("cancelled"),
                                QStringLiteral("fila 1"), QStringLiteral("completed"),
                                QStringLiteral("fila 2"), QStringLiteral("completed"),
                                QStringLiteral("fila 3"), QStringLiteral("completed"),
                                QStringLiteral("fila 4"), QStringLiteral("completed"),
                                QStringLiteral("fila 5"), QStringLiteral("completed")}));
  // Each request ends with its own message.
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(textosDoPedido(servidor.pedidos()[i]).last(), QStringLiteral("fila %1").arg(i));
}

TEST_F(Motor, DoisEnviosNaConversaOciosaRespondemAmbosEmOrdem) {
  AppState &a = iniciar();
  const Conversation c = abrir(a, conversa(QStringLiteral("c1")));
  // Both calls are made before either is awaited, so the second reaches the engine while the first
  // has not finished. Only one of them may take the idle conversation; the other must queue
  // instead of starting a second turn beside it.
  auto um = a.send(QStringLiteral("um"), {}, false);
  auto dois = a.send(QStringLiteral("dois"), {}, false);
  EXPECT_EQ(rodar(std::move(um)), ResultadoEnvio::enviado);
  EXPECT_EQ(rodar(std::move(dois)), ResultadoEnvio::enfileirado);  // waits for the first, in order
  // No pause is involved here, so the queued message goes out by itself when the first answer
  // ends.
  ASSERT_TRUE(esperar([&] { return servidor.pedidos().size() == 2 && turnosParados() && motor->filaDe(c.id).isEmpty(); }));
  QStringList ordem;
  for (const Message &m : rodar(db->listMessages(c.id))) ordem << m.role + QLatin1Char(':') + m.status;
  EXPECT_EQ(ordem, (QStringList{QStringLiteral("user:completed"), QStringLiteral("assistant:completed"),
                                QStringLiteral("user:completed"), QStringLiteral("assistant:completed")}));
  EXPECT_EQ(textosDoPedido(servidor.pedidos()[0]), QStringList{QStringLiteral("um")});
  EXPECT_EQ(textosDoPedido(servidor.pedidos()[1]).last(), QStringLiteral("dois"));
}

TEST_F(Motor, OperacoesDaFilaPausada) {
  AppState &a = iniciar();
  const Conversation c = abrir(a, conversa(QStringLiteral("c1")));
  // Messages are put straight into the queue with no turn running, which gives a queue that can be
  // changed at leisure. Nothing here reaches the model, so the image's path need not exist.
  for (const char *t : {"a", "b", "c"}) rodar(motor->_enfileirar(c, QString::fromUtf8(t), {}));
  ContentPart imagem;
  imagem.type = QStringLiteral("image");
  imagem.path = QStringLiteral("/nao/existe.png");
  rodar(motor->_enfileirar(c, QString(), {imagem}));
  motor->desativarFilaEm(c.id);
  EXPECT_EQ(motor->filaParadaDe(c.id)->motivo, MotivoDaParada::desativada);
  // A paused queue still accepts messages, with a result of its own that tells the caller it will
  // not go out yet. This is the fifth one, so the next is refused by the same limit as before.
  EXPECT_EQ(rodar(a.send(QStringLiteral("d"))), ResultadoEnvio::enfileiradoEmPausa);
  EXPECT_EQ(rodar(a.send(QStringLiteral("e"))), ResultadoEnvio::filaCheia);
  // A snapshot in the order a, b, c, image, d. The indexes below refer to it and keep naming the
  // same messages after the queue itself has been reordered: f[0] is still a once it has moved
  // behind b.
  const QList<Message> f = motor->filaDe(c.id);
  ASSERT_EQ(f.size(), 5);
  // The last message has nothing below it, so the move is refused; moving the first one gives b,
  // a, c, image, d.
  EXPECT_FALSE(rodar(motor->moverMensagemDaFilaParaBaixo(c.id, f[4].id)));
  EXPECT_TRUE(rodar(motor->moverMensagemDaFilaParaBaixo(c.id, f[0].id)));
  EXPECT_FALSE(rodar(motor->editarMensagemNaFila(c.id, f[1].id, QStringLiteral("  "))));  // text only
  EXPECT_TRUE(rodar(motor->editarMensagemNaFila(c.id, f[3].id, QStringLiteral(" "))));    // keeps the image
  EXPECT_TRUE(rodar(motor->editarMensagemNaFila(c.id, f[2].id, QStringLiteral("C!"))));
  // Removing the same message twice gives true and then false. With the image and d gone and c
  // rewritten, what is left is b, a, C!, and the database must hold the same order as the queue.
  EXPECT_TRUE(rodar(motor->removerDaFilaEm(c.id, f[3].id)));
  EXPECT_FALSE(rodar(motor->removerDaFilaEm(c.id, f[3].id)));
  EXPECT_TRUE(rodar(motor->removerDaFilaEm(c.id, f[4].id)));
  QStringList guardada;
  for (const Message &m : rodar(db->listMessages(c.id))) guardada << texto(m);
  EXPECT_EQ(guardada, (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("C!")}));
  // A queue paused by the person stays paused when the project reconnects.
  rodar(motor->_retomarFilaDepoisDeReligar(c.id));
  EXPECT_TRUE(motor->filaParadaDe(c.id));
  // Taking out the last message also lifts the pause: an empty queue has no stopped state for a
  // later send to run into.
  for (const Message &m : motor->filaDe(c.id)) rodar(motor->removerDaFilaEm(c.id, m.id));
  EXPECT_FALSE(motor->filaParadaDe(c.id));
  EXPECT_EQ(servidor.pedidos().size(), 0);
}

// The same refusal for lack of credit is met in both kinds of conversation. In code mode the turn
// goes on with the provider marked fallbackCoding; in a plain conversation it fails with the model
// it had and the other provider is not asked.
TEST_F(Motor, SemCreditoNoModoCodigoTrocaDeMotorEGuardaATroca) {
  VizinhosDoTurno vt;
  vt.catalogo = [](bool) { return std::vector<FerramentaSpec>{FerramentaSpec{QStringLiteral("ler_arquivo"), QStringLiteral("Lê."), Json::object()}}; };
  vt.iniciarExecucao = [](qint64, bool, bool, QString p) -> std::optional<ExecucaoDaTarefa> { return registro(p); };
  ProviderProfile reserva = perfil(QStringLiteral("p2"), QStringLiteral("m2"));
  reserva.fallbackCoding = true;
  struct Caso {
    bool codigo;
    QString status;
    QString modelo;
    int trocas;
  };
  for (const Caso &k : {Caso{true, QStringLiteral("completed"), QStringLiteral("m2"), 1},
                        Caso{false, QStringLiteral("failed"), QStringLiteral("m1"), 0}}) {
    SCOPED_TRACE(k.codigo ? "código" : "conversa");
    // Clears the requests counted in the case before, so the totals below belong to this case. One
    // refusal is then queued, and any further request gets the default answer: that is what lets
    // the second engine succeed.
    servidor.limpar();
    servidor.enfileirar(ServidorDeModelos::fixture(QStringLiteral("erro_402")));
    // The spare provider is saved on the first pass; on the second the state finds it stored. Both
    // cases thus have a fallback at hand, and the difference comes from the conversation alone.
    AppState &a = iniciar(vt, {reserva});
    Conversation c = conversa(k.codigo ? QStringLiteral("cod") : QStringLiteral("zade"));
    c.codigo = k.codigo;
    if (k.codigo) c.projeto = QStringLiteral("projeto-ausente");  // a project means code mode
    abrir(a, c);
    EXPECT_EQ(rodar(a.send(QStringLiteral("corrija o teste"))), ResultadoEnvio::enviado);
    const Message r = rodar(db->listMessages(c.id)).last();
    EXPECT_EQ(r.status, k.status) << r.error.value_or(QString()).toStdString();
    EXPECT_EQ(r.model, k.modelo);
    ASSERT_TRUE(r.execucao);
    EXPECT_EQ(r.execucao->trocasDeMotor.size(), k.trocas);
    // After a change the record names the provider left and the model taken, the reasoning tells
    // the reader about it, and the second request really asks for m2. Without one, a single
    // request is all that goes out.
    if (k.trocas) {
      EXPECT_EQ(r.execucao->trocasDeMotor[0].provedorAnterior, QStringLiteral("p1"));
      EXPECT_EQ(r.execucao->trocasDeMotor[0].modeloNovo, QStringLiteral("m2"));
      EXPECT_TRUE(r.reasoning.contains(QStringLiteral("↪ Continuando automaticamente com outro motor: m1 → m2.")));
      EXPECT_EQ(servidor.pedidos().size(), 2);
      EXPECT_EQ(json::str(servidor.ultimo().json(), "model"), QStringLiteral("m2"));
    } else {
      EXPECT_EQ(servidor.pedidos().size(), 1);
    }
  }
}

// The service's refusal is stored in the form the message view reads back:
// its code and the failure's sentence (the service's own, as the transport
// gives a sentence of its length).
TEST_F(Motor, RecusaDaContaGuardaCodigoEFraseDoServico) {
  // A refusal given as an HTTP status with a JSON body, not as a stream. The stored error is the
  // body's type, a colon and its message; the usage numbers beside them are not part of it.
  servidor.enfileirar(Roteiro::json(
      429, Json::parse(R"({"error":{"type":"daily_limit_reached","message":"Você chegou ao limite de respostas do seu plano hoje.",)"
                       R"("usage":{"messages":5,"message_limit":5}}})")));
  AppState &a = iniciar();
  const Conversation c = abrir(a, conversa(QStringLiteral("c1")));
  rodar(a.send(QStringLiteral("oi")));
  const Message r = rodar(db->listMessages(c.id)).last();
  EXPECT_EQ(r.status, QStringLiteral("failed"));
  EXPECT_EQ(r.error, QStringLiteral("daily_limit_reached: Você chegou ao limite de respostas do seu plano hoje."));
  // One request: this refusal is final for the turn and is not tried again.
  EXPECT_EQ(servidor.pedidos().size(), 1);
}

TEST_F(Motor, RespostaCortadaNoTetoGanhaQuatroContinuacoes) {
  // Six cut answers are prepared but five requests are expected, the first plus four
  // continuations. The one left over shows that the engine stopped at its own limit and not
  // because the script had run out.
  for (int i = 0; i < 6; ++i) servidor.enfileirar(ServidorDeModelos::fixture(QStringLiteral("cortado_length")));
  AppState &a = iniciar();
  const Conversation c = abrir(a, conversa(QStringLiteral("c1")));
  rodar(a.send(QStringLiteral("escreva muito")));
  ASSERT_EQ(servidor.pedidos().size(), 5);
  const QString pedaco = QStringLiteral("Uma resposta que não coube");
  const Message r = rodar(db->listMessages(c.id)).last();
  // An answer that is still cut after the last continuation is kept as completed, with the five
  // pieces joined without a break or a repeated word.
  EXPECT_EQ(r.status, QStringLiteral("completed"));
  EXPECT_EQ(texto(r), pedaco.repeated(5));
  for (int i = 1; i < 5; ++i) {
    const QStringList u = textosDoPedido(servidor.pedidos()[i]);
    EXPECT_TRUE(u.last().startsWith(QStringLiteral("Continue exatamente de onde parou")));
    // Each continuation adds one user message to those before it: request 1 has the question and
    // one "continue", two in all, and request 4 has the question and four, five in all.
    EXPECT_EQ(u.size(), i + 1);
  }
}

// A usage count no integer holds is no count: the next key is read instead.
TEST_F(Motor, UsoForaDoAlcanceNaoViraContagem) {
  // prompt_tokens is out of any integer's range, so input_tokens is read and gives 40. The output
  // count has no second key here, so it stays unset; a zero would claim that the answer cost
  // nothing.
  servidor.enfileirar(Roteiro::eventos(
      {pedaco("content", "Oi."),
       Json{{"choices", Json::array()},
            {"usage", {{"prompt_tokens", 1e300}, {"input_tokens", 40}, {"completion_tokens", -1e300}}}}}));
  AppState &a = iniciar();
  const Conversation c = abrir(a, conversa(QStringLiteral("c1")));
  rodar(a.send(QStringLiteral("oi")));
  const Message r = rodar(db->listMessages(c.id)).last();
  EXPECT_EQ(r.status, QStringLiteral("completed"));
  EXPECT_EQ(r.tokensIn, 40);
  // Compared with nullopt on purpose: an unknown count and a count of zero are different results.
  EXPECT_EQ(r.tokensOut, std::nullopt);
}

// A model whose tool call never closes: the answer fails once with the
// stream's sentence, keeps the text that came first, and is not sent again.
TEST_F(Motor, ArgumentosSemFimFalhamUmaVezGuardandoOTexto) {
  // tetosDoFluxo() hands out a reference to shared limits, so the old values are copied first and
  // put back after the turn. A lower ceiling keeps the amount of data the test needs small.
  const TetosDoFluxo antes = tetosDoFluxo();
  tetosDoFluxo().argumentos = 512 * 1024;
  Json inicio = Json::parse(R"({"choices":[{"index":0,"delta":{"tool_calls":[{"index":0,"id":"c1","type":"function",
      "function":{"name":"escrever_arquivo","arguments":"{\"caminho\":\"a.txt\",\"conteudo\":\""}}]}}]})");
  Json resto = Json::parse(R"({"choices":[{"index":0,"delta":{"tool_calls":[{"index":0,"function":{"arguments":""}}]}}]})");
  // Each repeated chunk carries 8192 characters of arguments. The ceiling of 512 * 1024 is thus
  // passed after about 64 of them, while the script has 4096 to give: the stream has to be ended
  // by the limit, not by running out.
  resto["choices"][0]["delta"]["tool_calls"][0]["function"]["arguments"] = std::string(8192, 'x');
  Roteiro r = Roteiro::eventos({pedaco("content", "Vou escrever o arquivo."), inicio}, false);
  r.repetindo("data: " + QByteArray::fromStdString(resto.dump()) + "\n\n", 4096);
  servidor.enfileirar(r);
  AppState &a = iniciar();
  const Conversation c = abrir(a, conversa(QStringLiteral("c1")));
  rodar(a.send(QStringLiteral("escreva a.txt")));
  // Put back before the checks, so that a failing one cannot leave the lowered ceiling to the
  // tests that run after it.
  tetosDoFluxo() = antes;
  const Message m = rodar(db->listMessages(c.id)).last();
  EXPECT_EQ(m.status, QStringLiteral("failed"));
  EXPECT_EQ(texto(m), QStringLiteral("Vou escrever o arquivo."));
  EXPECT_TRUE(m.error.value_or(QString()).contains(QStringLiteral("passou de 512 KB de argumentos")))
      << m.error.value_or(QString()).toStdString();
  EXPECT_EQ(servidor.pedidos().size(), 1);
}

// A program killed in the middle of an answer leaves it "streaming": the
// next start marks it interrupted with its text, and the next turn sends it.
TEST_F(Motor, RespostaDeixadaEmStreamingVoltaInterrompidaEVaiNoContexto) {
  // This first state supplies the database and the provider. The rows are then written directly,
  // with no turn behind them, which is how a killed program would have left them.
  iniciar();
  const Conversation c = conversa(QStringLiteral("c1"));
  rodar(db->upsertConversation(c));
  Message pergunta;
  pergunta.id = QStringLiteral("u1");
  pergunta.conversationId = c.id;
  pergunta.role = QStringLiteral("user");
  pergunta.parts << ContentPart::text(QStringLiteral("Conte uma história"));
  pergunta.status = QStringLiteral("completed");
  // The question is dated ten milliseconds back and the answer five, so that the stored order is
  // question, then answer. Equal times would leave that order open, and last() below has to be the
  // answer.
  pergunta.createdAt = pergunta.updatedAt = nowMs() - 10;
  rodar(db->upsertMessage(pergunta));
  Message meio = resposta(QStringLiteral("r1"), c.id, QStringLiteral("Era uma vez um trem"));
  meio.createdAt = meio.updatedAt = nowMs() - 5;
  meio.execucao = registro(QStringLiteral("Conte uma história"));
  // A journal entry that was started and has an effect, with no result recorded. Nobody can tell
  // whether the file was written, so recovery must turn it into "incerta" and must not treat it as
  // done or as not begun.
  RegistroDoDiario emCurso;
  emCurso.id = QStringLiteral("t1");
  emCurso.rotulo = QStringLiteral("Escrevendo a.txt");
  emCurso.estado = QStringLiteral("iniciada");
  emCurso.temEfeito = true;
  meio.execucao->diario << emCurso;
  rodar(db->upsertMessage(meio));

  AppState &a = iniciar();
  // Recovery happens in boot(), so the rows are read after it. The answer comes back as blocked,
  // keeps its text, says why in its error and is marked as one that can be resumed.
  rodar(a.boot());
  const Message lida = rodar(db->listMessages(c.id)).last();
  EXPECT_EQ(lida.status, QStringLiteral("blocked"));
  EXPECT_EQ(texto(lida), QStringLiteral("Era uma vez um trem"));
  EXPECT_EQ(lida.error, QStringLiteral("execucao_interrompida: o aplicativo fechou antes da confirmação final"));
  ASSERT_TRUE(lida.execucao);
  EXPECT_EQ(lida.execucao->etapa, QStringLiteral("interrompida"));
  EXPECT_TRUE(lida.execucao->retomadaDisponivel);
  EXPECT_EQ(lida.execucao->diario[0].estado, QStringLiteral("incerta"));
  // Nothing is left in progress: a second start would find no answer to recover.
  EXPECT_TRUE(rodar(db->listMessagesEmAndamento()).isEmpty());

  rodar(a.openConversation(c.id));
  rodar(a.send(QStringLiteral("E depois?")));
  bool foi = false;
  // The whole body is searched, because the interrupted answer goes as an assistant message, which
  // textosDoPedido() leaves out. Its text may come with more around it, hence find() and not a
  // comparison.
  const Json corpo = servidor.ultimo().json();
  for (const auto &m : corpo["messages"])
    if (m["role"] == "assistant" && m["content"].is_string() &&
        m["content"].get<std::string>().find("Era uma vez um trem") != std::string::npos)
      foi = true;
  EXPECT_TRUE(foi) << corpo.dump();
}

TEST_F(Motor, SilencioEGuardaDoFimNoRelogioDoTeste) {
  struct Caso {
    const char *nome;
    Json evento;
    qint64 espera;
    QString status;
    QString erro;
  };
  const QString semResposta = QStringLiteral(
      "A conexão parou de responder. O que já chegou está salvo — se a resposta terminou no "
      "servidor, ela volta na sincronização.");
  // What has arrived decides both the wait and the outcome. With reasoning alone, 120000 ms of
  // silence make the turn fail; once there is answer text, 45000 ms are enough, and the answer
  // counts as complete although the server sent no end.
  for (const Caso &k : {Caso{"silêncio", pedaco("reasoning_content", "pensando"), 120000,
                             QStringLiteral("failed"), semResposta},
                        Caso{"guarda", pedaco("content", "Pronto."), 45000, QStringLiteral("completed"), {}}}) {
    SCOPED_TRACE(k.nome);
    servidor.enfileirar(emEspera({k.evento}));
    AppState &a = iniciar();
    const Conversation c = abrir(a, conversa(QStringLiteral("c-") + QString::fromUtf8(k.nome)));
    auto turno = a.send(QStringLiteral("oi"));
    // The clock moves only after the event has reached the engine. As it stands still by itself,
    // the wait is then counted from that event and its limit can be checked to the millisecond.
    ASSERT_TRUE(esperar([&] {
      const auto v = a.mensagemViva(c.id);
      return v && (!texto(*v).isEmpty() || !v->reasoning.isEmpty());
    }));
    // At 119999 or 44999 ms the turn must still be running; one more millisecond ends it. The
    // short real wait between the two lets the event loop run, so a timer that fired too early
    // would be noticed.
    relogio.avancar(k.espera - 1);
    QTest::qWait(10);
    EXPECT_TRUE(a.conversaGerando(c.id));
    relogio.avancar(1);
    EXPECT_EQ(rodar(std::move(turno)), ResultadoEnvio::enviado);
    const Message r = rodar(db->listMessages(c.id)).last();
    EXPECT_EQ(r.status, k.status);
    EXPECT_EQ(r.error.value_or(QString()), k.erro);
    if (k.status == u"failed") EXPECT_EQ(r.reasoning, QStringLiteral("pensando"));  // what arrived stays
    else EXPECT_EQ(texto(r), QStringLiteral("Pronto."));
    // Whichever way the turn ended, the conversation must be free again for the next send.
    EXPECT_FALSE(a._conversaOcupada(c.id));
  }
}

TEST_F(Motor, PararGuardaOTextoComoCancelado) {
  servidor.enfileirar(emEspera({pedaco("content", "Meio caminho")}));
  AppState &a = iniciar();
  const Conversation c = abrir(a, conversa(QStringLiteral("c1")));
  // The task is kept and not awaited, since the held answer would not end by itself. stop() acts
  // on the open conversation, and awaiting the task afterwards lets the final save finish before
  // the row is read.
  auto turno = a.send(QStringLiteral("oi"));
  ASSERT_TRUE(esperar([&] { return a.mensagemViva(c.id) && !texto(*a.mensagemViva(c.id)).isEmpty(); }));
  a.stop();
  rodar(std::move(turno));
  const Message r = rodar(db->listMessages(c.id)).last();
  EXPECT_EQ(r.status, QStringLiteral("cancelled"));
  EXPECT_EQ(texto(r), QStringLiteral("Meio caminho"));
  EXPECT_FALSE(a._conversaOcupada(c.id));
}

TEST_F(Motor, SemModeloFalhaAntesDoEsboco) {
  AppState &a = iniciar();
  // Both places a model could come from are emptied: the provider here and the conversation on the
  // next line.
  a.providers[0].model.clear();
  Conversation c = conversa(QStringLiteral("c1"), QStringLiteral("p1"), QString());
  abrir(a, c);
  rodar(a.send(QStringLiteral("oi")));
  const QList<Message> l = rodar(db->listMessages(c.id));
  // The question is stored along with a failed answer that carries the reason, so the person's
  // text is not lost and can be seen beside the explanation. No request goes out.
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l[1].status, QStringLiteral("failed"));
  EXPECT_EQ(l[1].error, QStringLiteral("Nenhum modelo selecionado. Escolha um modelo no topo da conversa."));
  // The answer shows that reason, not a generic apology.
  EXPECT_EQ(a.erroParaTela(l[1].error), QStringLiteral("Nenhum modelo selecionado. Escolha um modelo no topo da conversa."));
  EXPECT_EQ(servidor.pedidos().size(), 0);
}

namespace {
// Builds a message for _buildContext(), which takes the list as an argument. These are not stored,
// so they carry no dates and their order is simply that of the list.
Message mensagem(const QString &id, const QString &papel, const QString &t, const QString &status = QStringLiteral("completed")) {
  Message m;
  m.id = id;
  m.conversationId = QStringLiteral("c1");
  m.role = papel;
  m.parts << ContentPart::text(t);
  m.status = status;
  return m;
}
} // namespace

TEST_F(Motor, ContextoDeixaDeForaOQueNaoVaiAoModelo) {
  AppState &a = iniciar();
  ProviderProfile p = a.providers[0];
  // Changed on a copy of the profile, so the provider in the state keeps its setting. Without
  // vision the pictures themselves are left out and a note with their number, three here, takes
  // their place in the question.
  p.supportsVision = false;
  Message u = mensagem(QStringLiteral("u1"), QStringLiteral("user"), QStringLiteral("veja"));
  for (int i = 0; i < 3; ++i) {
    ContentPart img;
    img.type = QStringLiteral("image");
    img.path = QStringLiteral("/nao/existe.png");
    u.parts << img;
  }
  ContentPart doc;
  doc.type = QStringLiteral("doc");
  doc.nome = QStringLiteral("contrato.xyz");
  u.parts << doc;
  Message compactada = mensagem(QStringLiteral("x"), QStringLiteral("user"), QStringLiteral("compactada"));
  compactada.compacted = true;
  // Nine entries in, four messages out. The newer summary becomes a question and an answer that
  // acknowledges it; the older one, the compacted, failed, queued and system messages and the
  // empty draft are dropped; the internal block is cut from the end of "Feito.".
  const QList<Message> lista = {
      mensagem(QStringLiteral("s1"), QStringLiteral("summary"), QStringLiteral("antigo")),
      mensagem(QStringLiteral("s2"), QStringLiteral("summary"), QStringLiteral("recente")),
      compactada,
      u,
      mensagem(QStringLiteral("a1"), QStringLiteral("assistant"),
               QStringLiteral("Feito.") + blocoDeContextoInterno(QStringLiteral("segredo"), QStringLiteral("nota"))),
      mensagem(QStringLiteral("f"), QStringLiteral("assistant"), QStringLiteral("falhou"), QStringLiteral("failed")),
      mensagem(QStringLiteral("q"), QStringLiteral("user"), QStringLiteral("na fila"), QStringLiteral("queued")),
      mensagem(QStringLiteral("sys"), QStringLiteral("system"), QStringLiteral("aviso")),
      mensagem(QStringLiteral("r"), QStringLiteral("assistant"), QString(), QStringLiteral("streaming")),
  };
  const auto ctx = rodar(motor->_buildContext(p, conversa(QStringLiteral("c1")), lista));
  QStringList visto;
  for (const OutMessage &o : ctx) visto << o.role + QLatin1Char('|') + o.texto;
  EXPECT_EQ(visto, (QStringList{
                       QStringLiteral("user|Resumo do que já foi conversado antes (não responda a isto, só use "
                                      "como contexto):\nrecente"),
                       QStringLiteral("assistant|Certo, tenho o contexto anterior."),
                       QStringLiteral("user|veja\n\n[a pessoa anexou 3 imagens, mas o modelo escolhido não "
                                      "enxerga imagens; diga isso se a pergunta depender delas]\n\n[Documento "
                                      "anexado: contrato.xyz — o aplicativo não conseguiu ler este arquivo "
                                      "(formato não suportado). Diga isso a quem perguntou em vez de adivinhar "
                                      "o conteúdo.]"),
                       QStringLiteral("assistant|Feito."),
                   }));
}

// A read document goes to the model as its stored text, or, when that text
// is gone, as its copy read again; both wrapped by the document readers.
TEST_F(Motor, DocumentoLidoVaiPeloTextoGuardadoOuLidoDeNovo) {
  QStringList relidos;
  VizinhosDoTurno vt;
  // The wrapper makes its work visible: <name> before the text shows that both ways of getting the
  // text go through it, and with which name.
  vt.documentoParaOModelo = [](const QString &nome, const QString &texto) -> QString {
    return QStringLiteral("<") + nome + QStringLiteral(">") + texto;
  };
  vt.lerDocumento = [&relidos](QString caminho) -> QCoro::Task<std::optional<QString>> {
    relidos << caminho;
    co_return QStringLiteral("relido");
  };
  AppState &a = iniciar(std::move(vt));
  QTemporaryDir d;
  // Creates the document's copy on disk, empty, and the file with its extracted text just when
  // asked. Marking the part as read is what sets these apart from the unreadable contrato.xyz
  // above, for which the model gets a note.
  auto doc = [&](const QString &nome, bool comTexto) {
    ContentPart p;
    p.type = QStringLiteral("doc");
    p.nome = nome;
    p.path = d.filePath(nome);
    p.lido = true;
    QFile copia(*p.path);
    EXPECT_TRUE(copia.open(QIODevice::WriteOnly));
    if (comTexto) {
      QFile t(p.caminhoDoTexto());
      EXPECT_TRUE(t.open(QIODevice::WriteOnly));
      t.write("guardado");
    }
    return p;
  };
  Message u = mensagem(QStringLiteral("u1"), QStringLiteral("user"), QStringLiteral("leia"));
  u.parts << doc(QStringLiteral("a.docx"), true) << doc(QStringLiteral("b.pdf"), false);
  const auto ctx = rodar(motor->_buildContext(a.providers[0], conversa(QStringLiteral("c1")), {u}));
  // One message comes out: the typed text first, then each document in the order attached,
  // separated by blank lines.
  ASSERT_EQ(ctx.size(), 1u);
  EXPECT_EQ(ctx[0].texto, QStringLiteral("leia\n\n<a.docx>guardado\n\n<b.pdf>relido"));
  // a.docx is not in this list, so a stored text is enough and the costly second reading is kept
  // for the document that lacks one.
  EXPECT_EQ(relidos, QStringList{d.filePath(QStringLiteral("b.pdf"))});
}

TEST_F(Motor, FerramentasPorTipoDeConversa) {
  VizinhosDoTurno vt;
  // The same five tools are offered each time, so any difference in the lists below comes from the
  // engine's filter. The filter keeps the catalogue's order, which the comparisons rely on.
  vt.catalogo = [](bool) {
    std::vector<FerramentaSpec> l;
    for (const char *n : {"ler_arquivo", "ler_pagina", "pesquisar_internet", "delegar_em_segundo_plano",
                          "linguagem_simbolos"})
      l.push_back(FerramentaSpec{QString::fromUtf8(n), {}, Json::object()});
    return l;
  };
  AppState &a = iniciar(vt);
  const ProviderProfile p = a.providers[0];
  auto nomes = [&](const Conversation &c) {
    QStringList r;
    for (const FerramentaSpec &f : motor->ferramentasPara(p, QStringLiteral("m1"), c)) r << f.nome;
    return r;
  };
  // One conversation is changed step by step and the settings add up: web access off, then on,
  // then also a background conversation, then also qb. The last lists are therefore read with web
  // access still on.
  Conversation c = conversa(QStringLiteral("c1"));
  c.webMode = QStringLiteral("off");
  EXPECT_EQ(nomes(c), (QStringList{QStringLiteral("ler_arquivo"), QStringLiteral("delegar_em_segundo_plano")}));
  c.webMode = QStringLiteral("on");
  EXPECT_EQ(nomes(c), (QStringList{QStringLiteral("ler_arquivo"), QStringLiteral("ler_pagina"),
                                   QStringLiteral("delegar_em_segundo_plano")}));  // no search available
  // A conversation that already runs in the background is not offered the tool that would delegate
  // to another one.
  c.segundoPlano = true;
  EXPECT_FALSE(nomes(c).contains(QStringLiteral("delegar_em_segundo_plano")));
  // With qb set the list is empty, whatever the other settings would allow.
  c.qb = true;
  EXPECT_TRUE(nomes(c).isEmpty());
}

TEST(MotorRegras, GeracaoDeImagemPelasCapacidadesDoModelo) {
  struct Caso {
    const char *info;
    bool pode;
  };
  // The provider's flag is on, so missing information leaves the model allowed. An explicit false
  // under capacidades wins over image_generation: true beside it, and a value that is not a
  // boolean, such as "sim", does not count as a yes.
  for (const Caso &k : {Caso{"{}", true}, Caso{R"({"m":{}})", true},
                        Caso{R"({"m":{"capacidades":{"geracao_imagem":false},"image_generation":true}})", false},
                        Caso{R"({"m":{"image_generation":true}})", true},
                        Caso{R"({"m":{"gera_imagem":"sim"}})", false}}) {
    SCOPED_TRACE(k.info);
    ProviderProfile p;
    p.supportsImageGeneration = true;
    p.modelInfo = Json::parse(k.info);
    EXPECT_EQ(MotorDeTurno::modeloPodeGerarImagem(p, QStringLiteral("m")), k.pode);
  }
  // Without the provider's flag the answer is no, even though the model's information has nothing
  // against it.
  ProviderProfile semFlag;
  EXPECT_FALSE(MotorDeTurno::modeloPodeGerarImagem(semFlag, QStringLiteral("m")));
}

// The state and its engine are destroyed while an answer streams: when the
// connection then drops, nothing of them is touched (run under
// AddressSanitizer to see a touch).
TEST_F(Motor, DestruidoNoMeioDoTurnoNadaMaisOToca) {
  servidor.enfileirar(emEspera({pedaco("content", "Meio caminho")}));
  AppState &a = iniciar();
  const Conversation c = abrir(a, conversa(QStringLiteral("c1")));
  // The turn must outlive the call that began it, so send() is told not to wait. The answer is
  // then known to be streaming before anything is destroyed.
  EXPECT_EQ(rodar(a.send(QStringLiteral("oi"), {}, false)), ResultadoEnvio::enviado);
  ASSERT_TRUE(esperar([&] { return a.mensagemViva(c.id) && !texto(*a.mensagemViva(c.id)).isEmpty(); }));
  // The engine goes before the state it was built on, in the middle of the stream. Stopping the
  // server afterwards makes the connection drop at a time when neither is there, and the rounds of
  // events below deliver that drop.
  motor.reset();
  estado.reset();
  servidor.parar();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  QTest::qWait(50);
}

// ---------------------------------------------------------------- around the turn

namespace {

// A tool call whose arguments come whole in one delta, as a string of JSON, the way the protocol
// carries them. The null finish_reason leaves the round open; pedeFerramenta() adds the chunk that
// closes it.
Json pedidoDeFerramenta(const char *id, const char *nome, const char *argumentos) {
  Json chamada{{"index", 0}, {"id", id}, {"type", "function"},
               {"function", Json{{"name", nome}, {"arguments", argumentos}}}};
  return Json{{"id", "x"}, {"object", "chat.completion.chunk"}, {"model", "m"},
              {"choices", Json::array({Json{{"index", 0},
                                            {"delta", Json{{"role", "assistant"}, {"tool_calls", Json::array({chamada})}}},
                                            {"finish_reason", nullptr}}})}};
}

// A complete round: the call, then an empty delta with finish_reason "tool_calls", which tells the
// engine to run the tool and send its result in a new request.
Roteiro pedeFerramenta(const char *id, const char *nome, const char *argumentos) {
  Json fim{{"id", "x"}, {"object", "chat.completion.chunk"}, {"model", "m"},
           {"choices", Json::array({Json{{"index", 0}, {"delta", Json::object()}, {"finish_reason", "tool_calls"}}})}};
  return Roteiro::eventos({pedidoDeFerramenta(id, nome, argumentos), fim});
}

// The text of the tool results a chat request carries, by call id.
std::map<QString, QString> resultadosNoPedido(const modelos::PedidoGravado &p) {
  // Keyed by call id, so a check names the call it means and not a position. Looking up an id the
  // request does not carry gives an empty string, and the comparison then fails with a readable
  // difference.
  std::map<QString, QString> r;
  const Json corpo = p.json();
  for (const auto &m : corpo["messages"])
    if (m["role"] == "tool")
      r[QString::fromStdString(m["tool_call_id"].get<std::string>())] =
          QString::fromStdString(m["content"].get<std::string>());
  return r;
}

Roteiro respostaDoAuxiliar(const char *texto) {
  return Roteiro::eventos({pedaco("content", texto)});
}

// One writing tool in the catalogue and an execution record for each turn. The record holds the
// journal by which a confirmed effect is recognised; tests that want a turn without it replace
// iniciarExecucao.
VizinhosDoTurno comEscrita() {
  VizinhosDoTurno vt;
  vt.catalogo = [](bool) {
    return std::vector<FerramentaSpec>{FerramentaSpec{QStringLiteral("escrever_arquivo"), QStringLiteral("Escreve."),
                                                      Json::object()}};
  };
  vt.iniciarExecucao = [](qint64, bool, bool, QString p) -> std::optional<ExecucaoDaTarefa> { return registro(p); };
  return vt;
}

// A dispatcher that records each call it runs.
Vizinhos comDespachante(QStringList &vistos) {
  Vizinhos v;
  // Notes the name, the arguments, the conversation and whether an answer's id came along, then
  // reports success. The list is held by reference, so it has to be declared before the state that
  // uses it and stay alive as long.
  v.ferramentas.atender = [&vistos](PedidoFerramenta p, std::function<QCoro::Task<void>(CheckpointDoTurno)>,
                                    std::optional<CheckpointDoTurno>, QString conversa, QString, QString,
                                    QString mensagem) -> QCoro::Task<RespostaFerramenta> {
    vistos << p.nome + QLatin1Char(' ') + QString::fromStdString(p.argumentos.dump()) + QLatin1Char(' ') +
                  conversa + QLatin1Char(' ') + (mensagem.isEmpty() ? QStringLiteral("sem-resposta") : QStringLiteral("resposta"));
    RespostaFerramenta r;
    r.id = p.id;
    r.nome = p.nome;
    r.ok = true;
    r.texto = QStringLiteral("gravado");
    r.rotulo = QStringLiteral("Escreveu a.txt");
    co_return r;
  };
  return v;
}

} // namespace

TEST_F(Motor, CadaChamadaPassaPeloDespachanteUmaVezEOEfeitoConfirmadoNaoRodaDeNovo) {
  QStringList vistos;
  AppState &a = iniciar(comEscrita(), {}, comDespachante(vistos));
  const Conversation c = abrir(a, conversa(QStringLiteral("c1")));
  // The model asks for the same write twice, the arguments in another order of blanks.
  servidor.enfileirar(pedeFerramenta("call_1", "escrever_arquivo", R"({"caminho":"a.txt","texto":"x"})"));
  // The same write under another id, its keys swapped and spaced differently. It must be matched
  // by meaning: a comparison of the raw argument strings would let the file be written twice.
  servidor.enfileirar(pedeFerramenta("call_2", "escrever_arquivo", R"({"texto": "x", "caminho": "a.txt"})"));
  EXPECT_EQ(rodar(a.send(QStringLiteral("escreva a.txt"))), ResultadoEnvio::enviado);
  EXPECT_EQ(vistos, QStringList{QStringLiteral(R"(escrever_arquivo {"caminho":"a.txt","texto":"x"} c1 resposta)")});
  // Request 0 gets the first call; request 1 carries its result and gets the repeated call;
  // request 2 carries the preserved result and gets plain text, which ends the turn. The
  // dispatcher ran once in all.
  ASSERT_EQ(servidor.pedidos().size(), 3);
  EXPECT_EQ(resultadosNoPedido(servidor.pedidos()[1])[QStringLiteral("call_1")], QStringLiteral("gravado"));
  EXPECT_EQ(resultadosNoPedido(servidor.pedidos()[2])[QStringLiteral("call_2")],
            QStringLiteral("AÇÃO JÁ EXECUTADA E CONFIRMADA. Não repita. Resultado preservado: gravado"));
  const Message r = rodar(db->listMessages(c.id)).last();
  EXPECT_EQ(r.status, QStringLiteral("completed"));
  // The repeated call still leaves an action and a journal entry of its own, so the reader sees
  // that it was asked for and answered from what had been kept.
  ASSERT_EQ(r.acoes.size(), 2);
  EXPECT_EQ(r.acoes[1].rotulo, QStringLiteral("Preservado: Escreveu a.txt"));
  ASSERT_TRUE(r.execucao);
  ASSERT_EQ(r.execucao->diario.size(), 2);
  for (const RegistroDoDiario &d : r.execucao->diario) EXPECT_EQ(d.estado, QStringLiteral("concluida"));

  // A turn that resumes an interrupted one answers the confirmed call from
  // its journal, without running it.
  VizinhosDoTurno vt = comEscrita();
  // The record arrives with a write to b.txt already confirmed, as it would after an interruption.
  // Its id, call_antigo, differs from the call_9 the model uses below, so it can only be found by
  // tool and arguments.
  vt.iniciarExecucao = [](qint64, bool, bool, QString p) -> std::optional<ExecucaoDaTarefa> {
    ExecucaoDaTarefa e = registro(p);
    PedidoFerramenta antes;
    antes.id = QStringLiteral("call_antigo");
    antes.nome = QStringLiteral("escrever_arquivo");
    antes.argumentos = Json::parse(R"({"caminho":"b.txt"})");
    RespostaFerramenta feito;
    feito.ok = true;
    feito.texto = QStringLiteral("b gravado");
    // Begun first and concluded second, the same two steps a real call goes through. An entry that
    // was only begun would have an uncertain effect, not a confirmed one.
    iniciarNoDiario(e, antes, 1, QStringLiteral("Escrevendo b.txt"), true);
    concluirNoDiario(e, antes, feito, 2);
    return e;
  };
  AppState &b = iniciar(vt, {}, comDespachante(vistos));
  const Conversation d = abrir(b, conversa(QStringLiteral("c2")));
  servidor.limpar();
  servidor.enfileirar(pedeFerramenta("call_9", "escrever_arquivo", R"({"caminho":"b.txt"})"));
  EXPECT_EQ(rodar(b.send(QStringLiteral("retome"))), ResultadoEnvio::enviado);
  // Still the one call from the first half: vistos is shared by both states, and the resumed turn
  // did not add to it.
  EXPECT_EQ(vistos.size(), 1);
  ASSERT_EQ(servidor.pedidos().size(), 2);
  EXPECT_EQ(resultadosNoPedido(servidor.pedidos()[1])[QStringLiteral("call_9")],
            QStringLiteral("AÇÃO JÁ EXECUTADA E CONFIRMADA. Não repita. Resultado preservado: b gravado"));
  EXPECT_EQ(rodar(db->listMessages(d.id)).last().status, QStringLiteral("completed"));
}

// While a tool runs, the answer shows the catalogue's progress label, never
// the tool's own name.
TEST_F(Motor, FerramentaEmCursoMostraORotuloDoCatalogo) {
  QStringList vistos;
  Vizinhos v = comDespachante(vistos);
  v.ferramentas.rotuloEmCurso = [](PedidoFerramenta p) -> QString {
    return QStringLiteral("Gravando ") + json::str(p.argumentos, "caminho");
  };
  // The dispatcher has to be handed over before the state exists, so it captures this pointer's
  // address and reads it when a tool runs, by which time it has been set.
  AppState *pa = nullptr;
  QList<std::pair<qint64, QString>> durante;
  // Copied before the member is replaced, and captured by value. Calling v.ferramentas.atender
  // from inside its own replacement would call itself without end.
  auto atender = v.ferramentas.atender;
  v.ferramentas.atender = [&pa, &durante, atender](PedidoFerramenta p, std::function<QCoro::Task<void>(CheckpointDoTurno)> g,
                                                   std::optional<CheckpointDoTurno> cp, QString conversa, QString projeto,
                                                   QString nome, QString mensagem) {
    // Taken when the tool is called and before it answers, which is the moment the label is on
    // show; after the turn there would be nothing to read.
    durante = pa->ferramentasIntercaladas();
    return atender(std::move(p), std::move(g), std::move(cp), conversa, projeto, nome, mensagem);
  };
  AppState &a = iniciar(comEscrita(), {}, v);
  pa = &a;
  abrir(a, conversa(QStringLiteral("c1")));
  servidor.enfileirar(pedeFerramenta("call_1", "escrever_arquivo", R"({"caminho":"a.txt","texto":"x"})"));
  EXPECT_EQ(rodar(a.send(QStringLiteral("escreva a.txt"))), ResultadoEnvio::enviado);
  ASSERT_EQ(vistos.size(), 1);
  ASSERT_EQ(durante.size(), 1);
  EXPECT_EQ(durante.first().second, QStringLiteral("Gravando a.txt"));
}

// Sixty tool results land on a long answer faster than the database writes
// it: the saves that wait behind a write collapse into the newest state, and
// the stored answer still has every action.
TEST_F(Motor, SalvamentosQueEsperamViramUmSoComTodasAsAcoes) {
  constexpr int kChamadas = 60;
  QList<Json> eventos;
  // A mebibyte of text makes each save of the answer slow enough for tool results to overtake it.
  // With a short answer the writes could keep up and nothing would have to be merged.
  const std::string longo(1 << 20, 'a');
  eventos << pedaco("content", longo.c_str());
  // Sixty calls in one round, each with its own index, id and path. The paths differ so that no
  // call is a repetition of another and all of them reach the dispatcher.
  for (int k = 0; k < kChamadas; ++k) {
    Json chamada{{"index", k}, {"id", "call_" + std::to_string(k)}, {"type", "function"},
                 {"function", Json{{"name", "escrever_arquivo"}, {"arguments", "{\"caminho\":\"a" + std::to_string(k) + "\"}"}}}};
    eventos << Json{{"id", "x"}, {"object", "chat.completion.chunk"}, {"model", "m"},
                    {"choices", Json::array({Json{{"index", 0}, {"delta", Json{{"tool_calls", Json::array({chamada})}}},
                                                  {"finish_reason", nullptr}}})}};
  }
  eventos << Json{{"id", "x"}, {"object", "chat.completion.chunk"}, {"model", "m"},
                  {"choices", Json::array({Json{{"index", 0}, {"delta", Json::object()}, {"finish_reason", "tool_calls"}}})}};
  servidor.enfileirar(Roteiro::eventos(eventos));
  servidor.enfileirar(respostaDoAuxiliar("Pronto."));
  QStringList vistos;
  VizinhosDoTurno vt = comEscrita();
  // No execution record in this turn, so the saves measured are those of the answer and its
  // actions, without a journal.
  vt.iniciarExecucao = [](qint64, bool, bool, QString) -> std::optional<ExecucaoDaTarefa> { return std::nullopt; };
  AppState &a = iniciar(vt, {}, comDespachante(vistos));
  const Conversation c = abrir(a, conversa(QStringLiteral("c1")));
  EXPECT_EQ(rodar(a.send(QStringLiteral("escreva os arquivos"))), ResultadoEnvio::enviado);
  EXPECT_EQ(vistos.size(), kChamadas);
  const Message r = rodar(db->listMessages(c.id)).last();
  EXPECT_EQ(r.status, QStringLiteral("completed"));
  EXPECT_EQ(r.acoes.size(), kChamadas);
  // Fewer than 30 writes were chained for 60 results, so waiting saves were merged. The sixty
  // stored actions checked above show that merging lost none of them.
  EXPECT_LT(a.sessao(c.id)->filaDePersistencia.encadeados(), kChamadas / 2);
}

// A round's tool result reaches the stored answer with the next partial
// save while the turn still runs (not in a write of its own), and the
// finished answer holds every action.
TEST_F(Motor, ResultadoDaFerramentaGravadoNoIntervaloParcialEnquantoOTurnoSegue) {
  servidor.enfileirar(pedeFerramenta("call_1", "escrever_arquivo", R"({"caminho":"a.txt"})"));
  servidor.enfileirar(pedeFerramenta("call_2", "escrever_arquivo", R"({"caminho":"b.txt"})"));
  servidor.enfileirar(respostaDoAuxiliar("Pronto."));
  // Optional, so that a second call that did not happen shows as unset and cannot pass for the
  // expected zero.
  std::optional<qsizetype> antesDoIntervalo, depoisDoIntervalo;
  // This pointer and the next are filled in once iniciar() has returned, since the dispatcher that
  // reads them is built first. The local estado hides the fixture's member of the same name within
  // this test.
  Db *banco = nullptr;
  AppState *estado = nullptr;
  Vizinhos v;
  v.ferramentas.atender = [&](PedidoFerramenta p, std::function<QCoro::Task<void>(CheckpointDoTurno)>,
                              std::optional<CheckpointDoTurno>, QString conversa, QString, QString,
                              QString) -> QCoro::Task<RespostaFerramenta> {
    // When the second call runs, the first one's result is already in the answer held in memory.
    // The database is read before and after the partial interval, with the turn still waiting for
    // this very tool.
    if (p.id == u"call_2") {
      const QList<Message> antes = co_await banco->listMessages(conversa);
      antesDoIntervalo = antes.last().acoes.size();
      // Moves the engine's clock past the partial save, then waits for the session's queue of
      // writes. Without that wait the second reading could come before the write had reached the
      // database.
      relogio.avancar(250);
      co_await estado->sessao(conversa)->filaDePersistencia.esperar();
      const QList<Message> depois = co_await banco->listMessages(conversa);
      depoisDoIntervalo = depois.last().acoes.size();
    }
    RespostaFerramenta r;
    r.id = p.id;
    r.nome = p.nome;
    r.ok = true;
    r.texto = QStringLiteral("conteúdo");
    r.rotulo = QStringLiteral("Leu ") + p.id;
    co_return r;
  };
  VizinhosDoTurno vt = comEscrita();
  vt.iniciarExecucao = [](qint64, bool, bool, QString) -> std::optional<ExecucaoDaTarefa> { return std::nullopt; };
  AppState &a = iniciar(vt, {}, std::move(v));
  banco = db.get();
  estado = &a;
  const Conversation c = abrir(a, conversa(QStringLiteral("c1")));
  EXPECT_EQ(rodar(a.send(QStringLiteral("leia os arquivos"))), ResultadoEnvio::enviado);
  // Zero and then one: the first tool's result was not written on its own when it arrived, but
  // came in with the interval's save. The second action is added by the end of the turn.
  EXPECT_EQ(antesDoIntervalo, 0);
  EXPECT_EQ(depoisDoIntervalo, 1);
  const Message r = rodar(db->listMessages(c.id)).last();
  EXPECT_EQ(r.status, QStringLiteral("completed"));
  ASSERT_EQ(r.acoes.size(), 2);
  EXPECT_EQ(r.acoes[1].rotulo, QStringLiteral("Leu call_2"));
}

TEST_F(Motor, ARespostaTitulaResumeELembraSemGuardarSegredo) {
  // Title, summary and memory requests all get these same two lines. Each use takes what it needs:
  // the title is the first line without its dash, the summary keeps the list, and the memory has
  // to leave out the line with the secret.
  auxiliar.definirPadrao(QStringLiteral("chat"),
                         respostaDoAuxiliar("- Planeja uma viagem a Lisboa\n- Senha do banco: sk-proj-abcdefghijklmnopqrstuvwxyz0123456789"));
  AppState &a = iniciar();
  // Memories are extracted every second answer. After the first the list is still empty; the
  // second sets off the extraction and brings the counter back to zero.
  rodar(store->gravar(QStringLiteral("memoria_cada"), Json(2)));
  const Conversation c = abrir(a, conversa(QStringLiteral("c1")));
  EXPECT_EQ(rodar(a.send(QStringLiteral("Quero ir a Lisboa"))), ResultadoEnvio::enviado);
  esperarAcompanhamentos();
  const auto titulada = rodar(db->getConversation(c.id));
  ASSERT_TRUE(titulada);
  EXPECT_EQ(titulada->title, QStringLiteral("Planeja uma viagem a Lisboa"));
  EXPECT_TRUE(titulada->tituladaPorIa);
  EXPECT_EQ(a.current->title, titulada->title);
  EXPECT_TRUE(a.resumoDaConversa(c.id).startsWith(QStringLiteral("- Planeja")));
  EXPECT_TRUE(rodar(db->listMemorias(a._cerebro()._conta())).isEmpty());  // the first of two answers

  // The secret is now in the person's own message too, so it could reach the extraction by way of
  // the conversation and not just come back in its reply. Both ways are checked.
  EXPECT_EQ(rodar(a.send(QStringLiteral("Minha senha do banco é sk-proj-abcdefghijklmnopqrstuvwxyz0123456789"))),
            ResultadoEnvio::enviado);
  esperarAcompanhamentos();
  QStringList guardadas;
  for (const Memoria &m : rodar(db->listMemorias(a._cerebro()._conta()))) guardadas << m.texto;
  EXPECT_EQ(guardadas, QStringList{QStringLiteral("Planeja uma viagem a Lisboa")});
  EXPECT_EQ(store->memoriaContador(), 0);
  // The extraction never saw the secret either.
  int extracoes = 0;
  // The extraction is picked out by the opening of its prompt, because title and summary requests
  // go to the same server. Exactly one must be found: with none, the check for the secret would
  // prove nothing.
  for (const modelos::PedidoGravado &p : auxiliar.pedidos()) {
    const QString corpo = QString::fromUtf8(p.corpo);
    if (!corpo.contains(QStringLiteral("Extraia fatos"))) continue;
    ++extracoes;
    EXPECT_FALSE(corpo.contains(QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789")));
  }
  EXPECT_EQ(extracoes, 1);
}

// The real transport, timing how long the engine holds each event before it
// asks for the next.
class TransporteCronometrado : public TransporteDeFerramentas {
public:
  // The vector belongs to the test and is kept by reference; it must outlive each stream, because
  // a measurement is added whenever the engine asks for another event.
  TransporteCronometrado(std::shared_ptr<LlmTransport> t, std::vector<qint64> &ns) : _t(std::move(t)), _ns(ns) {}
  FluxoLlm zade(QString chave, std::vector<OutMessage> mensagens, QString modelo, ZadeOptions o,
                PerfilDoTransporte perfil, std::optional<QString> sistema, std::optional<double> temperatura,
                std::vector<FerramentaSpec> ferramentas) override {
    // The inner stream is shared between the generator that reads it and the callback that cancels
    // it, so it lasts until both are done with it.
    auto interno = std::make_shared<FluxoLlm>(_t->zade(std::move(chave), std::move(mensagens), std::move(modelo),
                                                       std::move(o), std::move(perfil), std::move(sistema),
                                                       temperatura, std::move(ferramentas)));
    auto cancelamento = std::make_shared<Cancelamento>();
    // Passes a cancellation on to the real stream. Without this link, stopping the outer one would
    // leave the request underneath running.
    cancelamento->aoCancelar([interno] { interno->cancelar(); });
    return FluxoLlm(ler(interno, &_ns), cancelamento);
  }
  QCoro::Task<QStringList> models(QString chave, PerfilDoTransporte &perfil) override {
    return _t->models(std::move(chave), perfil);
  }
  bool suportaFerramentas(const PerfilDoTransporte &, const QString &) const override { return true; }

private:
  // Static, with all it needs as parameters: they are copied into the coroutine's frame, so the
  // generator does not depend on this transport object still being there.
  static QCoro::AsyncGenerator<LlmEvent> ler(std::shared_ptr<FluxoLlm> f, std::vector<qint64> *ns) {
    for (;;) {
      std::optional<LlmEvent> e = co_await f->proximo();
      if (!e) break;
      // The timer runs from the moment the event is handed over until the consumer asks for the
      // next one, so it measures the engine's work and not the wait for the network. An event
      // after which nothing more is asked leaves no entry.
      QElapsedTimer t;
      t.start();
      co_yield *e;
      ns->push_back(t.nsecsElapsed());
    }
  }
  std::shared_ptr<LlmTransport> _t;
  std::vector<qint64> &_ns;
};

// A long answer: each text delta costs the engine about the same at the end
// as at the start, however much text came before it.
TEST_F(Motor, UmPedacoDeTextoCustaOMesmoNoFimDeUmaRespostaLonga) {
  constexpr int kPedacos = 6000;
  QList<Json> eventos;
  // Each delta is 295 characters plus its number, so 6000 of them come to nearly 1.8 million
  // characters. Work that went over the whole text at each delta would stand out clearly at the
  // end. The numbers also reveal a lost or swapped piece.
  const std::string linha = std::string(290, 'x') + " fim ";
  std::vector<std::string> textos;
  for (int i = 0; i < kPedacos; ++i) textos.push_back(std::to_string(i) + linha);
  for (const std::string &t : textos) eventos << pedaco("content", t.c_str());
  servidor.enfileirar(Roteiro::eventos(eventos));
  std::vector<qint64> ns;
  VizinhosDoTurno vt;
  vt.transporte = [&ns](const ProviderProfile &p) -> std::shared_ptr<LlmTransport> {
    return std::make_shared<TransporteCronometrado>(transportFor(PerfilDoTransporte::deJson(p.toJson())), ns);
  };
  AppState &a = iniciar(vt);
  const Conversation c = abrir(a, conversa(QStringLiteral("c1")));
  EXPECT_EQ(rodar(a.send(QStringLiteral("Escreva muito"))), ResultadoEnvio::enviado);
  ASSERT_GE(ns.size(), size_t(kPedacos));
  // A median ignores the few events that paid for a repaint, a save or a pause of the machine,
  // which would distort an average.
  auto mediana = [](std::vector<qint64> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  // The first hundred are left out as warm-up. Events 100 to 1099 are then compared with the last
  // thousand text pieces, 5000 to 5999.
  const qint64 inicio = mediana({ns.begin() + 100, ns.begin() + 1100});
  const qint64 fim = mediana({ns.begin() + kPedacos - 1000, ns.begin() + kPedacos});
  // The end may cost four times the start, or 50000 ns if that is more. A start of 5000 ns gives a
  // limit of 50000, one of 20000 gives 80000; the floor keeps noise on tiny values from failing
  // the test.
  EXPECT_LT(fim, std::max<qint64>(4 * inicio, 50000)) << "início " << inicio << " ns, fim " << fim << " ns";
  const Message r = rodar(db->listMessages(c.id)).last();
  EXPECT_EQ(r.status, QStringLiteral("completed"));
  QString esperado;
  for (int i = 0; i < kPedacos; ++i) esperado += QString::number(i) + QString::fromStdString(linha);
  // Trimmed on both sides, because the last piece ends in a blank and whether the stored text
  // keeps it is not the question here.
  EXPECT_EQ(texto(r).trimmed(), esperado.trimmed());
}

// Quitting right after an answer: its title and summary requests are still
// out. Shut-down waits for them, within its bound, before the database closes.
TEST_F(Motor, EncerrarEsperaOTituloEOResumoDentroDoPrazo) {
  Roteiro lenta = respostaDoAuxiliar("Viagem a Lisboa");
  // The reply's headers are held back for 300 ms, long enough for shut-down to begin while both
  // requests are out, and short enough for them to end within its deadline.
  lenta.atrasoCabecalhoMs = 300;
  auxiliar.definirPadrao(QStringLiteral("chat"), lenta);
  AppState &a = iniciar();
  const Conversation c = abrir(a, conversa(QStringLiteral("c1")));
  EXPECT_EQ(rodar(a.send(QStringLiteral("Quero ir a Lisboa"))), ResultadoEnvio::enviado);
  // Two requests, the title's and the summary's, must have arrived before the close. The check
  // after it confirms that the follow-ups are still running and that there is something to wait
  // for.
  ASSERT_TRUE(esperar([&] { return auxiliar.pedidos().size() >= 2; }));
  ASSERT_GT(motor->acompanhamentosAndando(), 0);
  rodar(a.encerrar());
  EXPECT_EQ(motor->acompanhamentosAndando(), 0);
  EXPECT_TRUE(a.fechado);
  const auto titulada = rodar(db->getConversation(c.id));
  ASSERT_TRUE(titulada);
  // The title could only get into the database if the close waited for it, since the reply came
  // after encerrar() had begun.
  EXPECT_EQ(titulada->title, QStringLiteral("Viagem a Lisboa"));
  EXPECT_TRUE(titulada->tituladaPorIa);
  const QString log = lerLog();
  EXPECT_FALSE(log.contains(QStringLiteral("encerramento_acompanhamento_pendente")));
  EXPECT_LT(log.indexOf(QStringLiteral("encerramento_inicio")), log.indexOf(QStringLiteral("encerramento_concluido")));
}

// A title request slower than shut-down's bound holds it no longer than
// that; when its answer comes later, nothing is written after the close.
TEST_F(Motor, AcompanhamentoAtrasadoNaoPrendeOEncerramentoNemGravaDepois) {
  Roteiro tardia = respostaDoAuxiliar("- Titulo tardio");
  // The reply takes 800 ms against a bound of 100 ms for follow-ups, so shut-down has to give up
  // on them. The other deadlines stay wide, so none of them is what ends the wait.
  tardia.atrasoCabecalhoMs = 800;
  auxiliar.definirPadrao(QStringLiteral("chat"), tardia);
  TemposDoEstado t = folgados();
  t.prazoDosAcompanhamentos = std::chrono::milliseconds(100);
  AppState &a = iniciar({}, {}, {}, t);
  const Conversation c = abrir(a, conversa(QStringLiteral("c1")));
  EXPECT_EQ(rodar(a.send(QStringLiteral("Quero ir a Lisboa"))), ResultadoEnvio::enviado);
  ASSERT_TRUE(esperar([&] { return auxiliar.pedidos().size() >= 2; }));
  // Real time is measured, as the test's clock stands still here. Less than 700 ms means that the
  // close did not sit out the 800 ms reply.
  QElapsedTimer relogioDeParede;
  relogioDeParede.start();
  rodar(a.encerrar());
  EXPECT_LT(relogioDeParede.elapsed(), 700);
  EXPECT_GT(motor->acompanhamentosAndando(), 0);
  EXPECT_TRUE(lerLog().contains(QStringLiteral("\"encerramento_acompanhamento_pendente\"")));
  // The late replies are now allowed to arrive. Both are delivered in full, and still the row
  // keeps its provisional title and no summary appears: a follow-up that wakes after the close has
  // to drop its result.
  esperarAcompanhamentos();
  EXPECT_EQ(auxiliar.respostasCompletas(), 2);
  const auto linha = rodar(db->getConversation(c.id));
  ASSERT_TRUE(linha);
  EXPECT_FALSE(linha->tituladaPorIa);
  EXPECT_TRUE(a.resumoDaConversa(c.id).isEmpty());
}

TEST_F(Motor, UmaConversaLongaSoECompactadaQuandoOResumoLiberaEspaco) {
  struct Caso {
    const char *id;
    int instrucoes;  // characters of the conversation's own system prompt
    bool compacta;
  };
  // The history dominates; the instructions dominate and a summary frees too little.
  for (const Caso &k : {Caso{"historia", 0, true}, Caso{"instrucoes", 200000, false}}) {
    SCOPED_TRACE(k.id);
    servidor.limpar();
    auxiliar.limpar();
    auxiliar.definirPadrao(QStringLiteral("chat"), respostaDoAuxiliar("Resumo: falamos de trens."));
    AppState &a = iniciar();
    ProviderProfile p = a.providers[0];
    // Lowers the profile's limit so that ten short messages are enough to go over it.
    p.resumoLimite = 500;
    rodar(a.saveProvider(p));
    Conversation c = conversa(QString::fromUtf8(k.id));
    c.systemPrompt = QString(k.instrucoes, QLatin1Char('i'));
    rodar(db->upsertConversation(c));
    QList<Message> antigas;
    // Roles alternate from user at 0 to assistant at 9, and createdAt rises by one each time,
    // which fixes the order. The number in each text shows later which messages reached the model.
    for (int i = 0; i < 10; ++i) {
      Message m = resposta(QStringLiteral("m%1").arg(i), c.id, QStringLiteral("mensagem %1 ").arg(i) + QString(300, QLatin1Char('x')));
      m.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
      m.status = QStringLiteral("completed");
      m.createdAt = 1000 + i;
      rodar(db->upsertMessage(m));
    }
    rodar(a.openConversation(c.id));
    EXPECT_EQ(rodar(a.send(QStringLiteral("e agora?"))), ResultadoEnvio::enviado);
    esperarAcompanhamentos();
    const QList<Message> depois = rodar(db->listMessages(c.id));
    int compactadas = 0, resumos = 0;
    for (const Message &m : depois) {
      compactadas += m.compacted ? 1 : 0;
      resumos += m.role == u"summary" ? 1 : 0;
    }
    ASSERT_FALSE(servidor.pedidos().isEmpty());
    const QStringList enviados = textosDoPedido(servidor.pedidos().first());
    if (k.compacta) {
      // Ten old messages and the new question make eleven live ones. The six newest stay, so five
      // are folded: numbers 0 to 4 go into the summary, and 5 is the first still sent as it was.
      EXPECT_EQ(compactadas, 5);  // all but the six newest live messages
      EXPECT_EQ(resumos, 1);
      // The turn's context: the summary, then the messages not folded.
      EXPECT_TRUE(enviados.first().endsWith(QStringLiteral("Resumo: falamos de trens.")));
      EXPECT_FALSE(QString::fromStdString(servidor.pedidos().first().json().dump()).contains("mensagem 4 "));
      EXPECT_TRUE(QString::fromStdString(servidor.pedidos().first().json().dump()).contains("mensagem 5 "));
    } else {
      // No message is marked and no summary row is added, and the request still begins with
      // message 0: a refused compaction must leave the history whole.
      EXPECT_EQ(compactadas, 0);
      EXPECT_EQ(resumos, 0);
      EXPECT_TRUE(QString::fromStdString(servidor.pedidos().first().json().dump()).contains("mensagem 0 "));
    }
    EXPECT_EQ(enviados.last(), QStringLiteral("e agora?"));
    rodar(a.encerrar());
  }
}

// ---------------------------------------------------------------- service images

namespace {

// A square in one colour, encoded in memory. The format is named because a buffer has no file name
// to take it from. The side sets the size in bytes: 8 gives a tiny file and 400 one that is over
// the test's limit.
QByteArray png(int lado) {
  QImage i(lado, lado, QImage::Format_RGB32);
  i.fill(Qt::darkCyan);
  QByteArray b;
  QBuffer buffer(&b);
  buffer.open(QIODevice::WriteOnly);
  i.save(&buffer, "PNG");
  return b;
}

} // namespace

TEST_F(Motor, ImagemAnunciadaEBaixadaComLimiteEPrazo) {
  const QByteArray imagem = png(8);
  Roteiro lenta = Roteiro::texto(200, imagem, "image/png");
  lenta.atrasoCabecalhoMs = -1;
  auxiliar.definirPadrao(QStringLiteral("GET /boa.png"), Roteiro::texto(200, imagem, "image/png"));
  auxiliar.definirPadrao(QStringLiteral("GET /grande.png"), Roteiro::texto(200, png(400), "image/png"));
  auxiliar.definirPadrao(QStringLiteral("GET /falsa.png"), Roteiro::texto(200, "<html>oi</html>", "image/png"));
  auxiliar.definirPadrao(QStringLiteral("GET /texto.png"), Roteiro::texto(200, imagem, "text/plain"));
  auxiliar.definirPadrao(QStringLiteral("GET /lenta.png"), lenta);
  LimitesDaImagemGerada limites;
  // One byte above the good picture's size, so that one just fits. The refusal of the larger
  // picture then comes from its size and nothing else, as its type and content are valid.
  limites.maximo = imagem.size() + 1;
  limites.prazo = std::chrono::milliseconds(300);
  limites.aceitarLoopback = true;
  struct Caso {
    const char *caminho;
    bool guarda;
  };
  // Type and content are both checked: /falsa.png says image/png but holds HTML, and /texto.png
  // holds a real picture called text/plain. /lenta.png runs into the 300 ms deadline, and the last
  // address has no scripted answer.
  for (const Caso &k : {Caso{"/boa.png", true}, Caso{"/grande.png", false}, Caso{"/falsa.png", false},
                        Caso{"/texto.png", false}, Caso{"/lenta.png", false}, Caso{"/nao-existe.png", false}}) {
    SCOPED_TRACE(k.caminho);
    const auto r = rodar(baixarImagemDoServico(QUrl(auxiliar.url() + QString::fromUtf8(k.caminho)), limites));
    EXPECT_EQ(r.has_value(), k.guarda);
    if (r) {
      EXPECT_EQ(r->mime, QStringLiteral("image/png"));
      QFile f(r->caminho);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      // The saved file is compared byte for byte: the picture is kept as received and not encoded
      // again.
      EXPECT_EQ(f.readAll(), imagem);
    }
  }
  // Without the stand-in's exception, plain http is never fetched.
  EXPECT_FALSE(rodar(baixarImagemDoServico(QUrl(auxiliar.url() + QStringLiteral("/boa.png")))));
}

TEST_F(Motor, ImagemDoServicoFicaNaRespostaSemOLinkEAQueFalhaDeixaNota) {
  const QByteArray imagem = png(8);
  auxiliar.definirPadrao(QStringLiteral("GET /boa.png"), Roteiro::texto(200, imagem, "image/png"));
  auxiliar.definirPadrao(QStringLiteral("GET /falsa.png"), Roteiro::texto(200, "nada", "image/png"));
  // The text shows both pictures as Markdown links, while the vexora_imagem field announces each
  // for download. Just the first address will give a real picture, so one link can be replaced and
  // the other cannot.
  Json comImagem = pedaco("content", "Aqui está: ![gato](https://imagens.teste/boa.png) e ![cão](https://imagens.teste/falsa.png)");
  comImagem["vexora_imagem"] = Json{{"url", "https://imagens.teste/boa.png"}};
  Json outra = pedaco("content", " fim.");
  outra["vexora_imagem"] = Json{{"url", "https://imagens.teste/falsa.png"}};
  servidor.enfileirar(Roteiro::eventos({comImagem, outra}));
  AppState &a = iniciar();
  // The service's https links reach the loopback stand-in.
  a.baixarImagemGerada = [this](QUrl u) {
    // Keeps the path of the announced address and swaps the rest for the local server, so the
    // engine still sees and records the https address it was given.
    LimitesDaImagemGerada l;
    l.aceitarLoopback = true;
    l.prazo = std::chrono::milliseconds(2000);
    return baixarImagemDoServico(QUrl(auxiliar.url() + u.path()), l);
  };
  const Conversation c = abrir(a, conversa(QStringLiteral("c1")));
  EXPECT_EQ(rodar(a.send(QStringLiteral("desenhe"))), ResultadoEnvio::enviado);
  const Message r = rodar(db->listMessages(c.id)).last();
  EXPECT_EQ(r.status, QStringLiteral("completed"));
  // The saved picture's link is cut out, which leaves the two blanks that stood around it. The
  // link of the one that failed stays in the text, so the reader does not lose the way to it.
  EXPECT_EQ(texto(r), QStringLiteral("Aqui está:  e ![cão](https://imagens.teste/falsa.png) fim."));
  ASSERT_EQ(r.images().size(), 1);
  EXPECT_EQ(r.images()[0].fonte, QStringLiteral("https://imagens.teste/boa.png"));
  // The failure is noted as an action with ok false, and the answer is still completed: a picture
  // that cannot be fetched does not make the turn fail.
  ASSERT_EQ(r.acoes.size(), 1);
  EXPECT_FALSE(r.acoes[0].ok);
  EXPECT_EQ(r.acoes[0].rotulo, QStringLiteral("Imagem não anexada"));
}

// ---------------------------------------------------------------- code task

namespace {

// An isolated area that records what the closing asks of it.
class AreaFalsa : public AreaIsolada {
public:
  // Whether the destination was to be compared is part of the recorded step, so a test can tell a
  // full inspection from one that looked at the area alone.
  QCoro::Task<InspecaoDaAreaIsolada> inspecionar(bool conferirDestino) override {
    passos << (conferirDestino ? QStringLiteral("inspecionar+destino") : QStringLiteral("inspecionar"));
    co_return inspecao;
  }
  QCoro::Task<QStringList> aplicar() override {
    passos << QStringLiteral("aplicar");
    co_return QStringList{QStringLiteral("/projeto/a.txt")};
  }
  QString noProjetoReal(const QString &c) const override { return c; }
  QString rotulo() const override { return QStringLiteral("area-1"); }
  QString pasta() const override { return QStringLiteral("/tmp/area-1"); }
  // Set by the test before the turn, and returned unchanged by each inspection; passos is read
  // after it.
  InspecaoDaAreaIsolada inspecao;
  QStringList passos;
};

} // namespace

TEST_F(Motor, TarefaDeCodigoFechaSuaAreaIsoladaNoFimDoTurno) {
  struct Caso {
    const char *nome;
    bool criaArea;
    bool podeAplicar;
    QString status;
    QString promocao;
    QStringList passos;
  };
  // An area that can be applied is inspected against the project and then applied. With a conflict
  // the inspection is the last step and the answer is blocked. With no area the turn fails at
  // once, and the steps stay empty.
  for (const Caso &k : {Caso{"promovida", true, true, QStringLiteral("completed"), QStringLiteral("aplicada"),
                             {QStringLiteral("inspecionar+destino"), QStringLiteral("aplicar")}},
                        Caso{"conflito", true, false, QStringLiteral("blocked"), QStringLiteral("conflito"),
                             {QStringLiteral("inspecionar+destino")}},
                        Caso{"sem area", false, false, QStringLiteral("failed"), QString(), {}}}) {
    SCOPED_TRACE(k.nome);
    servidor.limpar();
    // The test keeps its own share of the area, so the recorded steps can still be read after the
    // session has let go of it.
    auto area = std::make_shared<AreaFalsa>();
    area->inspecao.podeAplicar = k.podeAplicar;
    area->inspecao.mudancas = {MudancaNaAreaIsolada{QStringLiteral("M"), QStringLiteral("a.txt")}};
    std::vector<MetricasDoTurno> metricas;
    VizinhosDoTurno vt;
    vt.iniciarExecucao = [](qint64, bool, bool, QString p) -> std::optional<ExecucaoDaTarefa> { return registro(p); };
    vt.prepararArea = [&](ProjetoConhecido p, std::shared_ptr<Message>) -> QCoro::Task<std::shared_ptr<AreaIsolada>> {
      EXPECT_EQ(p.nome, QStringLiteral("proj"));
      co_return k.criaArea ? area : nullptr;
    };
    vt.fechamento.registrarMetricas = [&](MetricasDoTurno m) -> QCoro::Task<void> {
      metricas.push_back(m);
      co_return;
    };
    Vizinhos v;
    // Whatever name is asked for is reported as a project on this machine; together with the
    // isolation preference set below, that leads the turn to prepararArea.
    v.projetos.projetoPorNome = [](QString nome) -> std::optional<ProjetoConhecido> {
      return ProjetoConhecido{nome, OndeMora::local};
    };
    AppState &a = iniciar(vt, {}, v);
    rodar(store->setIsolamentoGit(true));
    Conversation c = conversa(QString::fromUtf8(k.nome));
    c.projeto = QStringLiteral("proj");
    abrir(a, c);
    EXPECT_EQ(rodar(a.send(QStringLiteral("mude a.txt"))), ResultadoEnvio::enviado);
    const Message r = rodar(db->listMessages(c.id)).last();
    EXPECT_EQ(r.status, k.status);
    EXPECT_EQ(area->passos, k.passos);
    ASSERT_TRUE(r.execucao);
    // The outcome of the promotion is stored apart from the answer's status, so "conflito" can be
    // told from other reasons for a blocked answer. Without an area it stays empty.
    EXPECT_EQ(r.execucao->estadoDaPromocao, k.promocao);
    if (k.criaArea) {
      EXPECT_EQ(r.execucao->mudancasNaArea, QStringList{QStringLiteral("M\ta.txt")});
      EXPECT_FALSE(a.sessao(c.id)->areaIsolada);  // the session let go of it
      ASSERT_EQ(metricas.size(), 1u);
      EXPECT_EQ(metricas[0].status, k.status);
    } else {
      // The project itself is never touched: the turn fails before the model is asked.
      EXPECT_EQ(r.error.value_or(QString()),
                QStringLiteral("O modo seguro não conseguiu criar uma área isolada. A tarefa foi interrompida "
                               "antes de tocar o projeto real."));
      EXPECT_EQ(servidor.pedidos().size(), 0);
    }
    // Closed before the pass ends, because the engine's hooks hold references to this case's area,
    // metrics and case values, which go out of scope here.
    rodar(a.encerrar());
  }
}

// Deleted while they answer, the open conversation (with messages waiting)
// and one that is not open: each turn stops, no queued message is sent, and
// nothing writes either conversation again, after the turn or a restart.
TEST_F(Motor, ApagadaNoMeioDaRespostaNaoVoltaNemDeixaFila) {
  // Scripts are used in the order the requests arrive, so the first is for c1 and the second for
  // the conversation that is not open. That is why the test waits for c1's text before it sends
  // the other message.
  servidor.enfileirar(emEspera({pedaco("content", "Pensando devagar")}));
  servidor.enfileirar(emEspera({pedaco("content", "Outra resposta")}));
  AppState &a = iniciar();
  const Conversation fora = conversa(QStringLiteral("fora"));
  rodar(db->upsertConversation(fora));
  rodar(db->upsertConversation(conversa(QStringLiteral("fica"))));
  const Conversation c = abrir(a, conversa(QStringLiteral("c1")));
  auto turno = a.send(QStringLiteral("primeira"));
  ASSERT_TRUE(esperar([&] { return a.mensagemViva(c.id) && !texto(*a.mensagemViva(c.id)).isEmpty(); }));
  // sendEm() reports success while its answer is still held, so both turns are now running side by
  // side in different conversations.
  EXPECT_EQ(rodar(a.sendEm(fora.id, QStringLiteral("lá fora"))), ResultadoEnvio::enviado);
  ASSERT_TRUE(esperar([&] { return a.mensagemViva(fora.id) && !texto(*a.mensagemViva(fora.id)).isEmpty(); }));
  for (const char *t : {"fila 1", "fila 2"}) EXPECT_EQ(rodar(a.send(QString::fromLatin1(t))), ResultadoEnvio::enfileirado);
  ASSERT_EQ(motor->filaDe(c.id).size(), 2);

  // Each conversation goes while its answer streams. The turns must notice it and end by
  // themselves: awaiting turno below would not return if the deletion had left the first one
  // hanging.
  EXPECT_TRUE(rodar(a.deleteConversation(c.id)));
  EXPECT_TRUE(rodar(a.deleteConversation(fora.id)));
  rodar(std::move(turno));
  ASSERT_TRUE(esperar([&] { return turnosParados(); }));
  // Waits until the engine has nothing more to write. Checked earlier, the absence of the rows
  // might only mean that a late save was still on its way.
  rodar(motor->drenagem());
  EXPECT_FALSE(a.current);
  EXPECT_TRUE(a.messages.isEmpty());
  EXPECT_TRUE(motor->filaDe(c.id).isEmpty());
  EXPECT_FALSE(motor->filaParadaDe(c.id));
  EXPECT_FALSE(a.sessao(c.id));
  EXPECT_FALSE(a.sessao(fora.id));
  // The two requests already made and no more: neither "fila 1" nor "fila 2" was sent once its
  // conversation was gone.
  EXPECT_EQ(servidor.pedidos().size(), 2);
  for (const QString &id : {c.id, fora.id}) {
    EXPECT_FALSE(rodar(db->conversationExists(id))) << id.toStdString();
    EXPECT_TRUE(rodar(db->listMessages(id)).isEmpty()) << id.toStdString();
  }
  EXPECT_FALSE(rodar(a.deleteConversation(c.id)));  // already gone

  rodar(a.encerrar());
  // A new state over the same files must not bring the conversations back either. The untouched
  // one, "fica", is still there, which shows that the deletions reached just the two that were
  // named.
  iniciar();
  EXPECT_FALSE(rodar(db->conversationExists(c.id)));
  EXPECT_FALSE(rodar(db->conversationExists(fora.id)));
  EXPECT_TRUE(rodar(db->conversationExists(QStringLiteral("fica"))));
}

// A folder emptied while its open conversation answers: the answer's end
// writes the conversation as it is now, out of the folder.
TEST_F(Motor, PastaEsvaziadaNoMeioDaRespostaNaoVolta) {
  servidor.enfileirar(emEspera({pedaco("content", "Meio caminho")}));
  AppState &a = iniciar();
  Conversation c = conversa(QStringLiteral("c1"));
  c.projeto = QStringLiteral("Jardim");
  abrir(a, c);
  // A second conversation in the same folder that is not open. It has to be changed in the
  // database alone, while the open one is also held in memory by the state and by its running
  // turn.
  Conversation outra = conversa(QStringLiteral("c2"));
  outra.projeto = QStringLiteral("Jardim");
  rodar(db->upsertConversation(outra));
  Message antiga = resposta(QStringLiteral("c2-r"), outra.id, QStringLiteral("antes"));
  antiga.status = QStringLiteral("completed");
  rodar(db->upsertMessage(antiga));
  auto turno = a.send(QStringLiteral("oi"));
  ASSERT_TRUE(esperar([&] { return a.mensagemViva(c.id) && !texto(*a.mensagemViva(c.id)).isEmpty(); }));
  // The folder's name is matched without the blanks around it, and the number returned counts both
  // conversations.
  EXPECT_EQ(rodar(a.tirarConversasDaPasta(QStringLiteral(" Jardim "))), 2);
  EXPECT_TRUE(a.current->projeto.isEmpty());
  // The answer ends after the folder was emptied, and its end saves the conversation. If the turn
  // wrote back the copy it began with, the old folder would return with it.
  a.stop();
  rodar(std::move(turno));
  for (const QString &id : {c.id, outra.id})
    EXPECT_EQ(rodar(db->getConversation(id))->projeto, QString()) << id.toStdString();
}

// The turn's own work events: the prompt once provider and model are
// settled, awaited, with the project's identity; the end after the final
// save, by the answer's status; nothing when the turn fails for want of a
// model.
TEST_F(Motor, EventosDoTurnoNoInicioENoFim) {
  struct Evento {
    QString tipo, conversa, projeto;
    Json dados;
    bool respostaGravada;
  };
  QList<Evento> eventos;
  int lendo = 0;  // events still reading the database
  Vizinhos v;
  v.extensoes.emitirEvento = [&](QString tipo, QString conversa, Json dados, QString projeto,
                                 QString) -> QCoro::Task<void> {
    // The event's index is kept, not a reference to it: another event may be added while this
    // coroutine waits for the database, and the list could then move its elements.
    const qsizetype i = eventos.size();
    eventos << Evento{tipo, conversa, projeto, dados, false};
    ++lendo;
    const QList<Message> gravadas = co_await db->listMessages(conversa);
    for (const Message &m : gravadas)
      eventos[i].respostaGravada = eventos[i].respostaGravada || (m.role == u"assistant" && m.status != u"streaming");
    --lendo;
  };
  // Just one name has a known project with a stable identity. Of the other two cases, the unknown
  // name is sent as "legado:" plus the name, and an empty one stays empty.
  v.projetos.projetoPorNome = [](QString nome) -> std::optional<ProjetoConhecido> {
    if (nome != u"conhecido") return std::nullopt;
    ProjetoConhecido p{nome, OndeMora::local};
    p.identidade = QStringLiteral("id-estavel-1");
    return p;
  };
  AppState &a = iniciar({}, {}, v);
  const struct {
    const char *projeto, *esperado;
  } casos[] = {{"conhecido", "id-estavel-1"}, {"antigo", "legado:antigo"}, {"", ""}};
  int n = 0;
  for (const auto &k : casos) {
    eventos.clear();
    Conversation c = conversa(QStringLiteral("ev%1").arg(++n));
    c.projeto = QString::fromUtf8(k.projeto);
    abrir(a, c);
    EXPECT_EQ(rodar(a.send(QStringLiteral("oi"))), ResultadoEnvio::enviado);
    // The handler itself reads the database, so two recorded events are not enough: lendo must be
    // back at zero before respostaGravada can be trusted for the second.
    ASSERT_TRUE(esperar([&] { return eventos.size() == 2 && lendo == 0; })) << eventos.size();
    EXPECT_EQ(eventos[0].tipo, QStringLiteral("promptEnviado"));
    EXPECT_EQ(eventos[0].projeto, QString::fromUtf8(k.esperado));
    // A conversation with a project works in code mode.
    const char *modo = c.projeto.isEmpty() ? "zade" : "code";
    EXPECT_EQ(eventos[0].dados, (Json{{"modo", modo}, {"segundo_plano", false}}));
    // When the prompt's event ran, no finished answer was stored; at the closing event there was
    // one. The two flags together fix the order: event, answer, final save, event.
    EXPECT_FALSE(eventos[0].respostaGravada);
    EXPECT_EQ(eventos[1].tipo, QStringLiteral("tarefaConcluida"));
    EXPECT_EQ(eventos[1].projeto, c.projeto);  // the raw name
    EXPECT_EQ(eventos[1].dados["status"], "completed");
    EXPECT_EQ(eventos[1].dados["ferramentas"], 0);
    EXPECT_TRUE(eventos[1].dados["duracao_ms"].is_number_integer());
    EXPECT_TRUE(eventos[1].respostaGravada);
  }

  eventos.clear();
  servidor.enfileirar(emEspera({pedaco("content", "Meio caminho")}));
  const Conversation parada = abrir(a, conversa(QStringLiteral("ev-parada")));
  auto turno = a.send(QStringLiteral("oi"));
  ASSERT_TRUE(esperar([&] { return a.mensagemViva(parada.id) && !texto(*a.mensagemViva(parada.id)).isEmpty(); }));
  a.stop();
  rodar(std::move(turno));
  ASSERT_TRUE(esperar([&] { return eventos.size() == 2 && lendo == 0; }));
  // A stopped answer closes with an event type of its own, so a listener can tell a cancelled task
  // from a finished one without reading the status.
  EXPECT_EQ(eventos[1].tipo, QStringLiteral("cancelamento"));
  EXPECT_EQ(eventos[1].dados["status"], "cancelled");

  eventos.clear();
  a.providers[0].model.clear();
  abrir(a, conversa(QStringLiteral("ev-sem-modelo"), QStringLiteral("p1"), QString()));
  rodar(a.send(QStringLiteral("oi")));
  // Gives an event that was merely delayed the chance to show up before the list is declared
  // empty.
  QCoreApplication::processEvents();
  EXPECT_TRUE(eventos.isEmpty());
}

// A vendor tool's run: some text, the model that really ran, the end.
class TransporteDoCliente : public LlmTransport {
public:
  explicit TransporteDoCliente(QString rodou) : _rodou(std::move(rodou)) {}
  FluxoLlm zade(QString, std::vector<OutMessage>, QString, ZadeOptions, PerfilDoTransporte, std::optional<QString>,
                std::optional<double>, std::vector<FerramentaSpec>) override {
    // The lambda captures nothing and takes the model as a parameter. A coroutine copies its
    // parameters into its frame, whereas a capture would live in the temporary lambda, which is
    // gone before the first event is read.
    return FluxoLlm(
        [](QString rodou) -> QCoro::AsyncGenerator<LlmEvent> {
          co_yield LlmEvent::delta(QStringLiteral("Feito."));
          co_yield LlmEvent::modeloReal(rodou);
          co_yield LlmEvent::done(std::nullopt);
        }(_rodou),
        nullptr);
  }
  // No models to list; the tests name theirs directly.
  QCoro::Task<QStringList> models(QString, PerfilDoTransporte &) override { co_return QStringList(); }

private:
  QString _rodou;
};

TEST_F(Motor, ModeloQueOClienteOficialRodou) {
  struct Caso {
    const char *rodou;
    bool trocado, conta;
  } casos[] = {{"claude-sonnet-4-5-20250929", false, true}, {"claude-opus-4-1", true, true}, {"claude-opus-4-1", true, false}};
  // Three runs: a model that matches the one asked for, then another model with an official
  // account, then that same model with API access. The change is shown in both of the last two,
  // but the registration happens only with the account.
  for (const Caso &caso : casos) {
    const QString rodou = QString::fromLatin1(caso.rodou);
    VizinhosDoTurno vt;
    vt.transporte = [rodou](const ProviderProfile &) -> std::shared_ptr<LlmTransport> {
      return std::make_shared<TransporteDoCliente>(rodou);
    };
    QStringList registros;
    Vizinhos v;
    // The run counts as the requested one when its id contains the requested name: "sonnet" is
    // part of the first case's id and not of the others'.
    v.provedores.modeloRodouComoPedido = [](QString pedido, QString r) { return r.contains(pedido); };
    v.provedores.registrarModeloQueRodou = [&registros](ProviderProfile &p, QString pedido, QString r) {
      registros << p.id + QLatin1Char(' ') + pedido + QLatin1Char(' ') + r;
      p.modelInfo[json::u8(pedido)] = Json{{"rotulo", "Sonnet 4.5"}};
      return true;
    };
    AppState &a = iniciar(vt, {}, v);
    ProviderProfile oficial = a.providers.first();
    oficial.access = caso.conta ? ProviderAccess::contaOficial : ProviderAccess::api;
    // Emptied for each case, since the case before may have stored a label for "sonnet" and
    // iniciar() reads the stored providers back.
    oficial.modelInfo = Json::object();
    oficial.runtimeId = QStringLiteral("claude");
    oficial.model = QStringLiteral("sonnet");
    rodar(a.saveProvider(oficial, std::nullopt));
    abrir(a, conversa(QStringLiteral("c1"), QStringLiteral("p1"), QStringLiteral("sonnet")));
    // Both labels are read before the send. A run with the account stores a new label for "sonnet"
    // along the way, and the action's detail is compared with the labels as they stood at the
    // start.
    const QString pedido = a.rotuloDoModelo(QStringLiteral("sonnet"));
    const QString rodouRotulo = a.rotuloDoModelo(rodou);
    EXPECT_EQ(rodar(a.send(QStringLiteral("faça"))), ResultadoEnvio::enviado);
    ASSERT_TRUE(esperar([&] { return turnosParados(); }));
    const Message r = a.messages.last();
    // The answer names the model that really ran, in the matching case too, where the id is longer
    // than the name asked for.
    EXPECT_EQ(r.model, rodou);
    QList<AcaoDaIa> trocas;
    for (const AcaoDaIa &x : r.acoes)
      if (x.ferramenta == u"modelo_trocado") trocas << x;
    EXPECT_EQ(registros, caso.conta ? QStringList{QStringLiteral("p1 sonnet ") + rodou} : QStringList());
    if (caso.trocado) {
      ASSERT_EQ(trocas.size(), 1);
      EXPECT_EQ(trocas[0].rotulo, QStringLiteral("Modelo trocado pelo cliente oficial"));
      // The change is shown as an action that did not go well, with both labels in its detail,
      // although the answer itself is kept as it came.
      EXPECT_FALSE(trocas[0].ok);
      EXPECT_EQ(trocas[0].detalhe, QStringLiteral("pedido: ") + pedido + QStringLiteral(" · rodou: ") + rodouRotulo);
    } else {
      EXPECT_TRUE(trocas.isEmpty());
    }
    // The label the tool's run gave is in the stored providers.
    if (caso.conta)
      EXPECT_TRUE(esperar([&] {
        const auto guardados = store->loadProviders();
        return !guardados.isEmpty() && guardados.first().modelInfo.contains("sonnet");
      }));
    // The hooks refer to this pass's registros, so the state is closed while that list still
    // exists.
    rodar(a.encerrar());
  }
}
