// The person's hooks on a real turn answered by the model stand-in: the
// engine's events go to a bus on a clock the test moves, with the program's
// own executors behind it.
#include "../conversa/com_estado.h"

#include "core/conversa/motor_de_turno.h"
#include "core/conversa/sinal.h"
#include "core/extensoes/executores_de_hook.h"
#include "tools/modelos/servidor_de_modelos.h"
#include "mcp_teste.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using modelos::Roteiro;
using modelos::ServidorDeModelos;

// Builds a hook bound to a single event, with its settings in cfg; validation is left to the bus
// that registers it.
HookVexora hook(const char *id, TipoEventoVexora ev, TipoAcaoHookVexora acao, Json cfg = Json::object(),
                bool ligado = true) {
  HookVexora h;
  h.id = QString::fromUtf8(id);
  h.eventos = {ev};
  h.acao = acao;
  h.configuracao = std::move(cfg);
  h.habilitado = ligado;
  return h;
}

// Scripts a streamed answer that asks for one tool with empty arguments. The first chunk carries
// the whole call with a null finish_reason, the second has an empty delta and ends the round with
// "tool_calls", which is what tells the engine to run the tool and ask the model again.
Roteiro pedeFerramenta(const char *nome) {
  Json chamada{{"index", 0}, {"id", "call_1"}, {"type", "function"}, {"function", Json{{"name", nome}, {"arguments", "{}"}}}};
  auto pedaco = [](Json delta, Json fim) {
    return Json{{"id", "x"}, {"object", "chat.completion.chunk"}, {"model", "m"},
                {"choices", Json::array({Json{{"index", 0}, {"delta", std::move(delta)}, {"finish_reason", std::move(fim)}}})}};
  };
  return Roteiro::eventos({pedaco(Json{{"role", "assistant"}, {"tool_calls", Json::array({chamada})}}, nullptr),
                           pedaco(Json::object(), "tool_calls")});
}

// Fixture with two fake clocks: relogio drives the engine and relogioDoBarramento drives the hook
// bus, so the test can use up a hook's time limit without moving the turn's own deadlines. Three
// lists record what happened: avisos the notices shown, resultados the hook results, rodadas the
// tools that really ran.
class HooksNoTurno : public ComEstado {
protected:
  void SetUp() override {
    ComEstado::SetUp();
    ASSERT_TRUE(servidor.iniciar());
    servidor.definirPadrao(QStringLiteral("chat"), ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
    // An HTTPS peer whose certificate nothing here trusts.
    const QString cert = dir.filePath(QStringLiteral("c.pem")), chave = dir.filePath(QStringLiteral("k.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
                   "-subj", "/CN=sem-confianca", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", chave, "-out", cert});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0);
    par.start(QStringLiteral("/usr/bin/python3"), {arquivoDoTeste("par_https.py"), cert, chave});
    ASSERT_TRUE(par.waitForStarted(10000));
    // The peer prints its port as its first line once it listens. Text that is not a number would
    // turn into 0 and stop at the check below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return par.canReadLine(); }, 20000));
    porta = par.readLine().trimmed().toInt();
    ASSERT_GT(porta, 0);

    ServicosDosHooks s;
    s.avisar = [this](QString texto, QString titulo) -> QCoro::Task<void> {
      avisos << titulo + u'|' + texto;
      co_return;
    };
    // The network gate lets the call through, so the hook gets as far as the TLS handshake. No
    // extra authority is set in s, which leaves the peer untrusted.
    s.exigirRede = [](QString) -> QCoro::Task<void> { co_return; };
    s.temporizacao = relogioDoBarramento.temporizacao();
    registrarExecutoresDeHook(bus, s);
    // A command that takes 45 s to start.
    bus.registrarExecutor(TipoAcaoHookVexora::shell, [this](HookVexora, EventoVexora) -> QCoro::Task<void> {
      Conclusao c;
      // The timer completes a copy of c, which wakes the wait on c itself. lentos keeps the timer
      // alive after this statement, and its first entry also tells the test that the slow hook has
      // started.
      lentos.push_back(relogioDoBarramento.temporizacao()(std::chrono::seconds(45), false, [c]() mutable { c.completar(); }));
      co_await c.esperar();
    });
    for (const HookVexora &h :
         {hook("lento", TipoEventoVexora::antesFerramenta, TipoAcaoHookVexora::shell, Json{{"comando", "sleep 45"}}),
          hook("sem-confianca", TipoEventoVexora::antesFerramenta, TipoAcaoHookVexora::http,
               Json{{"url", json::u8(QStringLiteral("https://127.0.0.1:%1/ok").arg(porta))}}),
          hook("fim", TipoEventoVexora::tarefaConcluida, TipoAcaoHookVexora::notificacao, Json{{"texto", "Pronto"}}),
          hook("desligado", TipoEventoVexora::tarefaConcluida, TipoAcaoHookVexora::notificacao,
               Json{{"texto", "nunca"}}, false)})
      bus.registrarHook(h);

    Vizinhos v;
    v.extensoes.emitirEvento = [this](QString tipo, QString conversa, Json dados, QString projeto,
                                      QString tarefa) -> QCoro::Task<void> {
      // The engine awaits this callback, so a tool is held until the bus has a result for its
      // hooks. Each result is kept as event, hook id and "ok" or the error sentence, joined by
      // colons.
      const QList<ResultadoHookVexora> r = co_await emitirPorNome(bus, tipo, conversa, dados, projeto, tarefa);
      for (const ResultadoHookVexora &x : r) resultados << tipo + u':' + x.hookId + u':' + (x.ok ? QStringLiteral("ok") : x.erro);
    };
    v.ferramentas.atender = [this](PedidoFerramenta p, std::function<QCoro::Task<void>(CheckpointDoTurno)>,
                                   std::optional<CheckpointDoTurno>, QString, QString, QString,
                                   QString) -> QCoro::Task<RespostaFerramenta> {
      // Stands in for the tool itself: an empty rodadas means the engine has not got past the
      // hooks yet.
      rodadas << p.nome;
      RespostaFerramenta r;
      r.id = p.id;
      r.nome = p.nome;
      r.ok = true;
      r.texto = QStringLiteral("nenhuma tarefa");
      co_return r;
    };
    AppState &a = criar(std::move(v), [] {
      TemposDoEstado t = curtos();
      t.prazoDosStreams = std::chrono::milliseconds(5000);
      return t;
    }());
    VizinhosDoTurno vt;
    vt.catalogo = [](bool) {
      // The one tool offered has the same name as the one the scripted answer asks for.
      return std::vector<FerramentaSpec>{FerramentaSpec{QStringLiteral("ver_tarefas"), QStringLiteral("Lista."), Json::object()}};
    };
    motor = std::make_unique<MotorDeTurno>(a, std::move(vt), relogio.temporizacao());
    motor->ligar();
    ProviderProfile p = perfil(QStringLiteral("p1"), QStringLiteral("m1"));
    p.baseUrl = servidor.urlV1();
    rodar(a.saveProvider(p, QStringLiteral("chave")));
  }
  void TearDown() override {
    if (motor) EXPECT_TRUE(QTest::qWaitFor([&] { return motor->acompanhamentosAndando() == 0; }, 15000));
    if (estado && !estado->encerrando) rodar(estado->encerrar());
    motor.reset();
    par.kill();
    par.waitForFinished(5000);
    ComEstado::TearDown();
  }

  ServidorDeModelos servidor;
  QTemporaryDir dir;
  QProcess par;
  int porta = 0;
  RelogioFalso relogioDoBarramento;
  // Members are built in declaration order, so the bus has to stay below the clock it takes its
  // timers from.
  EventosVexora bus{relogioDoBarramento.temporizacao()};
  std::vector<std::unique_ptr<Temporizador>> lentos;
  std::unique_ptr<MotorDeTurno> motor;
  QStringList avisos, resultados, rodadas;
};

} // namespace

// A hook of 45 s holds its tool 30 s on the bus's clock and no more, and the
// turn goes on; the untrusted server is a failure result that stops
// nothing; the turn's end shows the enabled notice and never the disabled
// one.
TEST_F(HooksNoTurno, HookLentoSeguraAFerramenta30SEOTurnoSegue) {
  AppState &a = *estado;
  Conversation c = conversa(QStringLiteral("c1"));
  rodar(db->upsertConversation(c));
  rodar(a.openConversation(c.id));
  // One scripted answer is queued for the first request; the request after the tool finds the
  // queue empty and gets the default text, which ends the turn.
  servidor.enfileirar(pedeFerramenta("ver_tarefas"));
  std::optional<ResultadoEnvio> fim;
  // The coroutine reads its captures through the lambda object, so envio must be a named variable
  // that outlives the wait, not a temporary.
  auto envio = [&]() -> QCoro::Task<void> { fim = co_await a.send(QStringLiteral("veja as tarefas")); };
  auto t = envio();
  // The tool waits on its hooks: the untrusted one fails on its own, the
  // slow one holds it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !lentos.empty(); }, 15000));
  // Real time in which the engine could wrongly run the tool while the slow hook still waits.
  QTest::qWait(300);
  EXPECT_TRUE(rodadas.isEmpty());
  // Checks both sides of the limit: at 29999 ms the tool is still held, and one more millisecond
  // reaches 30000 and lets it go.
  relogioDoBarramento.avancar(29999);
  QTest::qWait(100);
  EXPECT_TRUE(rodadas.isEmpty());
  relogioDoBarramento.avancar(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fim.has_value(); }, 15000));
  EXPECT_EQ(*fim, ResultadoEnvio::enviado);
  EXPECT_EQ(rodadas, QStringList{QStringLiteral("ver_tarefas")});
  EXPECT_EQ(rodar(db->listMessages(c.id)).last().status, QStringLiteral("completed"));
  // Waited for separately, because the notice may arrive after send has returned.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !avisos.isEmpty(); }, 15000));
  EXPECT_EQ(avisos, QStringList{QStringLiteral("Vexora|Pronto")});
  EXPECT_TRUE(resultados.contains(QStringLiteral("antesFerramenta:lento:O hook não terminou em 30 segundos.")))
      << resultados.join(u'\n').toStdString();
  EXPECT_TRUE(resultados.contains(
      QStringLiteral("antesFerramenta:sem-confianca:Falha de TLS ao chamar 127.0.0.1: o certificado não é confiável.")))
      << resultados.join(u'\n').toStdString();
  EXPECT_TRUE(resultados.contains(QStringLiteral("tarefaConcluida:fim:ok")));
  for (const QString &r : resultados) EXPECT_FALSE(r.contains(QStringLiteral(":desligado:")));
  // Not cancelled: the slow command's own wait still ends.
  relogioDoBarramento.avancar(15000);
}
