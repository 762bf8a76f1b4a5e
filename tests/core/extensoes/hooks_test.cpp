/*
 * Exercises the hook machinery in layers: the event and what it lets out, the bus that picks hooks
 * and collects their results, the catalogue that keeps hooks in a JSON file, and the executors
 * that carry out an action. A hook goes from the catalogue onto the bus if it is enabled and
 * valid; an emitted event then reaches the executor registered for the hook's action, and success
 * or an error sentence comes back. Coroutines are driven to their end with rodar, while the time
 * limits run on a fake clock. The HTTP cases talk to a real TLS peer on loopback, started anew for
 * each test.
 */
#include "core/conversa/sinal.h"
#include "core/extensoes/catalogo_hooks_vexora.h"
#include "core/extensoes/executores_de_hook.h"
#include "data/arquivos/arquivo_atomico.h"
#include "support/rodar.h"
#include "../conversa/falsos.h"
#include "mcp_teste.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Defaults to an enabled notice, the action that needs no settings, so a test spells out just what
// it is about.
HookVexora hook(const QString &id, QList<TipoEventoVexora> ev, TipoAcaoHookVexora acao = TipoAcaoHookVexora::notificacao,
                bool ligado = true) {
  HookVexora h;
  h.id = id;
  h.eventos = std::move(ev);
  h.acao = acao;
  h.habilitado = ligado;
  return h;
}

EventoVexora evento(TipoEventoVexora t, const QString &conversa = QStringLiteral("c1"),
                    const QString &projeto = QString()) {
  return EventoVexora(t, conversa, projeto, Json::object());
}

// Turns a thrown std::exception into its message. No throw gives a null QString, which compares
// equal to "", so tables of cases can use an empty text for success.
QString erroDe(const std::function<void()> &f) {
  try {
    f();
  } catch (const std::exception &e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}

// Waits on a recording clock: the executor's own wait.
QCoro::Task<void> esperarNoRelogio(RelogioFalso *r, qint64 ms, std::vector<std::unique_ptr<Temporizador>> *guardados) {
  // Copies of a Conclusao share one completion, so the timer's copy wakes the wait on c. The
  // caller's vector owns the timer, which has to live until the clock reaches it.
  Conclusao c;
  guardados->push_back(r->temporizacao()(std::chrono::milliseconds(ms), false, [c]() mutable { c.completar(); }));
  co_await c.esperar();
}

} // namespace

TEST(EventoVexora, SanitizaChavesSensiveisListasETextosLongos) {
  // One text over the limit of 160 characters and one exactly on it: the first is cut to 160 plus
  // an ellipsis, the second passes whole.
  const QString duzentos(200, QLatin1Char('a')), cento60(160, QLatin1Char('b'));
  const Json dados = {{" Prompt ", "oi"},          {"api_token", "x"},        {"token_count", 3},
                      {"tokens", 12},              {"file_path", "/a"},       {"pathname", "p"},
                      {"lista", Json::array({1})}, {"mapa", Json::object()},  {"longo", json::u8(duzentos)},
                      {"exato", json::u8(cento60)}, {"ok", true},             {"nada", nullptr},
                      {"Tokens", 13},              {"  ", "vazia"},           {"senha_x", "s"},
                      {"minha_senha", "s"}};
  const Json r = EventoVexora::_sanitizar(dados);
  QStringList chaves;
  for (auto it = r.begin(); it != r.end(); ++it) chaves << json::qs(it.key());
  // Keys are trimmed and lowercased before they are judged, so " Prompt " goes as prompt does, and
  // a blank key is dropped. The match is not a plain substring search: token_count and api_token
  // go but tokens stays, file_path goes but pathname stays. Lists and maps are dropped whatever
  // their key, while a null value is kept.
  EXPECT_EQ(chaves, (QStringList{"tokens", "pathname", "longo", "exato", "ok", "nada"}));
  // "Tokens" becomes "tokens" and replaces the 12 in place, so the key keeps its first position in
  // the list above.
  EXPECT_EQ(r["tokens"], 13);  // the later key of the same text wins
  EXPECT_EQ(r["pathname"], "p");
  EXPECT_EQ(json::qs(r["longo"].get<std::string>()), QString(160, QLatin1Char('a')) + QChar(0x2026));
  EXPECT_EQ(json::qs(r["exato"].get<std::string>()), cento60);
  EXPECT_TRUE(r["nada"].is_null());
}

TEST(EventoVexora, JsonSoComOQueTem) {
  const Json vazio = evento(TipoEventoVexora::tarefaConcluida).toJson();
  QStringList chaves;
  for (auto it = vazio.begin(); it != vazio.end(); ++it) chaves << json::qs(it.key());
  // No project, task or data was given, so those keys are left out rather than written as empty
  // strings or an empty object.
  EXPECT_EQ(chaves, (QStringList{"tipo", "conversa_id", "quando"}));
  EXPECT_EQ(vazio["tipo"], "tarefaConcluida");
  // The time is in UTC with exactly three decimals and a closing Z.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"))
                  .match(json::qs(vazio["quando"].get<std::string>()))
                  .hasMatch());
  const Json cheio =
      EventoVexora(TipoEventoVexora::antesFerramenta, QStringLiteral("c"), QStringLiteral("p"),
                   Json{{"ferramenta", "ler"}}, QStringLiteral("t1"))
          .toJson();
  chaves.clear();
  for (auto it = cheio.begin(); it != cheio.end(); ++it) chaves << json::qs(it.key());
  // The order of the keys is checked too: the optional ones take fixed places between the three
  // that are present in both events.
  EXPECT_EQ(chaves, (QStringList{"tipo", "conversa_id", "tarefa_id", "projeto_id", "quando", "dados"}));
}

TEST(EventosVexora, RegistroRecusaComAFraseENaoMudaNada) {
  EventosVexora bus;
  // The hook already on the bus when the refusals start; it is also the one the duplicate case
  // collides with.
  bus.registrarHook(hook(QStringLiteral("aviso-de-falha"), {TipoEventoVexora::checkpoint}));
  const struct {
    HookVexora h;
    const char *erro;
  } casos[] = {
      {hook(QStringLiteral("ab"), {TipoEventoVexora::checkpoint}), "ID de hook inválido."},
      {hook(QStringLiteral("Aviso"), {TipoEventoVexora::checkpoint}), "ID de hook inválido."},
      {hook(QStringLiteral("aviso-de-falha"), {TipoEventoVexora::teste}), "Hook já registrado: aviso-de-falha."},
      {hook(QStringLiteral("sem-evento"), {}), "Hook sem evento não pode ser registrado."},
  };
  for (const auto &c : casos)
    EXPECT_EQ(erroDe([&] { bus.registrarHook(c.h); }), QString::fromUtf8(c.erro)) << c.h.id.toStdString();
  // Still the first hook alone: a refused one must not be left half registered.
  EXPECT_EQ(bus.hooks().size(), 1);
}

TEST(EventosVexora, SoOsHooksQueAceitamRodamEmOrdem) {
  EventosVexora bus;
  QStringList rodaram;
  // Writes down the hooks that really reach an executor. No executor is registered for mcp or
  // agente, so hooks with those actions are matched but cannot run.
  bus.registrarExecutor(TipoAcaoHookVexora::notificacao, [&](HookVexora h, EventoVexora) -> QCoro::Task<void> {
    rodaram << h.id;
    co_return;
  });
  auto restrito = hook(QStringLiteral("so-c1"), {TipoEventoVexora::checkpoint});
  // A filled conversaId or projetoId narrows a hook to that conversation or project; left empty,
  // it matches any.
  restrito.conversaId = QStringLiteral("c1");
  auto doProjeto = hook(QStringLiteral("so-p1"), {TipoEventoVexora::checkpoint});
  doProjeto.projetoId = QStringLiteral("p1");
  bus.registrarHook(hook(QStringLiteral("todos"), {TipoEventoVexora::checkpoint, TipoEventoVexora::teste}));
  bus.registrarHook(hook(QStringLiteral("desligado"), {TipoEventoVexora::checkpoint}, TipoAcaoHookVexora::notificacao, false));
  bus.registrarHook(hook(QStringLiteral("outro-tipo"), {TipoEventoVexora::teste}));
  bus.registrarHook(restrito);
  bus.registrarHook(doProjeto);
  bus.registrarHook(hook(QStringLiteral("de-mcp"), {TipoEventoVexora::checkpoint}, TipoAcaoHookVexora::mcp));
  bus.registrarHook(hook(QStringLiteral("de-agente"), {TipoEventoVexora::checkpoint}, TipoAcaoHookVexora::agente));

  const struct {
    QString conversa, projeto;
    QStringList ids;
  } casos[] = {
      {QStringLiteral("c1"), QStringLiteral("p1"), {"todos", "so-c1", "so-p1", "de-mcp", "de-agente"}},
      {QStringLiteral("c2"), QString(), {"todos", "de-mcp", "de-agente"}},
  };
  for (const auto &c : casos) {
    rodaram.clear();
    const auto r = rodar(bus.emitir(evento(TipoEventoVexora::checkpoint, c.conversa, c.projeto)));
    QStringList ids;
    for (const auto &x : r) ids << x.hookId;
    EXPECT_EQ(ids, c.ids);
    // A missing executor is a failed result for that hook, not an exception out of emitir.
    // QList::value returns a default for index -1, so an absent id fails the comparison instead of
    // reading out of bounds.
    EXPECT_EQ(r.value(ids.indexOf("de-mcp")).erro, QStringLiteral("Executor não disponível para mcp."));
    EXPECT_EQ(r.value(ids.indexOf("de-agente")).erro, QStringLiteral("Executor não disponível para agente."));
    EXPECT_TRUE(r.first().ok);
    EXPECT_FALSE(rodaram.contains("de-mcp"));
  }
  // No hook here listens to compactacao, so the emission ends with an empty list.
  EXPECT_TRUE(rodar(bus.emitir(evento(TipoEventoVexora::compactacao))).isEmpty());
}

// A slow hook holds its emitter 30 s on the clock, no more; the failing
// one reports its sentence; the quick one is not held by either.
TEST(EventosVexora, HookLentoSoSegura30SEFalhaViraResultado) {
  RelogioFalso relogio;
  std::vector<std::unique_ptr<Temporizador>> esperas;
  EventosVexora bus(relogio.temporizacao());
  bool lentoAcabou = false;
  bus.registrarExecutor(TipoAcaoHookVexora::shell, [&](HookVexora, EventoVexora) -> QCoro::Task<void> {
    co_await esperarNoRelogio(&relogio, 45000, &esperas);
    lentoAcabou = true;
  });
  bus.registrarExecutor(TipoAcaoHookVexora::http, [](HookVexora, EventoVexora) -> QCoro::Task<void> {
    // The co_return after the throw cannot be reached but is what makes this lambda a coroutine.
    // The exception is then kept in the task and comes out where the bus awaits it, not at the
    // call itself.
    throw ErroDeHook(QStringLiteral("HTTP 500"));
    co_return;
  });
  bus.registrarExecutor(TipoAcaoHookVexora::notificacao, [](HookVexora, EventoVexora) -> QCoro::Task<void> { co_return; });
  bus.registrarHook(hook(QStringLiteral("lento"), {TipoEventoVexora::antesFerramenta}, TipoAcaoHookVexora::shell));
  bus.registrarHook(hook(QStringLiteral("quebra"), {TipoEventoVexora::antesFerramenta}, TipoAcaoHookVexora::http));
  bus.registrarHook(hook(QStringLiteral("rapido"), {TipoEventoVexora::antesFerramenta}));

  std::optional<QList<ResultadoHookVexora>> r;
  // The emission is started without being awaited, so that the test can move the clock while it is
  // pending. The lambda has a name because the coroutine uses its captures until the end.
  auto emissao = [&]() -> QCoro::Task<void> { r = co_await bus.emitir(evento(TipoEventoVexora::antesFerramenta)); };
  auto t = emissao();
  // A hook registered after the call is not part of it.
  bus.registrarHook(hook(QStringLiteral("tardio"), {TipoEventoVexora::antesFerramenta}));
  QCoreApplication::processEvents();
  relogio.avancar(29999);
  QCoreApplication::processEvents();
  // One millisecond short of the limit the whole emission is still pending, although two of its
  // three hooks can already have finished.
  EXPECT_FALSE(r);
  relogio.avancar(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.has_value(); }, 5000));
  // Three, not four: the emission works on the hooks that were registered when it began.
  ASSERT_EQ(r->size(), 3);
  // Results follow registration order, not the order of finishing: the slow hook ended last and
  // still comes first.
  EXPECT_EQ((*r)[0].hookId, QStringLiteral("lento"));
  EXPECT_FALSE((*r)[0].ok);
  EXPECT_EQ((*r)[0].erro, QStringLiteral("O hook não terminou em 30 segundos."));
  EXPECT_EQ((*r)[1].erro, QStringLiteral("HTTP 500"));
  EXPECT_TRUE((*r)[2].ok);
  // Not cancelled: what it started goes on.
  relogio.avancar(15000);
  // The clock has now moved 30000 + 15000 = 45000 ms, the slow executor's full wait, so its code
  // after the co_await runs although its result was reported long before.
  EXPECT_TRUE(QTest::qWaitFor([&] { return lentoAcabou; }, 5000));
}

namespace {

// Fixture with an empty folder, a bus and a catalogue over both. dir and bus are declared before
// cat because its initialiser uses them, and in the other direction cat is destroyed first.
class CatalogoTeste : public ::testing::Test {
protected:
  QString arquivo() const { return dir.filePath(QStringLiteral("hooks/catalogo.json")); }
  // An ASSERT in a helper returns from the helper alone; the test goes on with the failure noted.
  void escrever(const QByteArray &b) {
    QDir().mkpath(dir.filePath(QStringLiteral("hooks")));
    QFile f(arquivo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
  }
  // Counts the files the catalogue has set aside, recognised by the corrupt- ending after its own
  // file name.
  int postosDeLado() const {
    return int(QDir(dir.filePath(QStringLiteral("hooks"))).entryList({QStringLiteral("catalogo.json.corrupt-*")}).size());
  }
  QTemporaryDir dir;
  EventosVexora bus;
  CatalogoHooksVexora cat{bus, arquivo()};
};

} // namespace

TEST_F(CatalogoTeste, DocumentoRuimVaiDeLadoEComecaVazio) {
  const QByteArray bons =
      R"({"id":"bom","eventos":["checkpoint"],"acao":"notificacao","habilitado":true})";
  // One fault per document: broken syntax, a root that is no object, an unknown schema, hooks that
  // is no list, a repeated id, a hook with no known event, and an action in the wrong case. Where
  // valid hooks stand beside the fault they are not kept either.
  const QByteArray casos[] = {
      "{nao e json",
      "[]",
      R"({"schema":"vexora.hooks.v2","hooks":[)" + bons + "]}",
      R"({"schema":"vexora.hooks.v1","hooks":{}})",
      R"({"schema":"vexora.hooks.v1","hooks":[)" + bons + "," + bons + "]}",
      R"({"schema":"vexora.hooks.v1","hooks":[{"id":"x1","eventos":["nada"],"acao":"shell"}]})",
      R"({"schema":"vexora.hooks.v1","hooks":[{"id":"x1","eventos":["teste"],"acao":"Shell"}]})",
  };
  int n = 0;
  for (const QByteArray &c : casos) {
    escrever(c);
    rodar(cat.carregar());
    EXPECT_TRUE(cat.itens().isEmpty()) << c.toStdString();
    EXPECT_TRUE(bus.hooks().isEmpty());
    // The count grows by one with each bad document, so every one was moved aside under a name of
    // its own, without replacing an earlier copy.
    EXPECT_EQ(postosDeLado(), ++n) << c.toStdString();
  }
}

TEST_F(CatalogoTeste, LeOQueServeERegistraSoOsLigadosValidos) {
  escrever(R"({"schema":"vexora.hooks.v1","hooks":[
    7,
    {"id":" primeiro ","eventos":["checkpoint","naoexiste","checkpoint"],"acao":"notificacao","habilitado":true,
     "configuracao":{"texto":"pronto","n":3},"permissoes":["a","a",1]},
    {"id":"Fora Do Padrao","eventos":["teste"],"acao":"notificacao","habilitado":true},
    {"id":"de-mcp","eventos":["teste"],"acao":"mcp","habilitado":true},
    {"id":"desligado","eventos":["teste"],"acao":"shell","configuracao":{"comando":"   "},"habilitado":"true"}
  ]})");
  rodar(cat.carregar());
  // Five entries go in and four come out: the bare 7 is not an object and is skipped without
  // condemning the document.
  ASSERT_EQ(cat.itens().size(), 4);
  const HookVexora um = cat.itens()[0];
  EXPECT_EQ(um.id, QStringLiteral("primeiro"));
  // The unknown event name and the repeated checkpoint are dropped. A hook is refused for its
  // events when none of them is known, as a case of the previous test shows.
  EXPECT_EQ(um.eventos, QList<TipoEventoVexora>{TipoEventoVexora::checkpoint});
  // Settings are read as text, so the number 3 comes back as "3". Permissions are treated alike:
  // ["a","a",1] becomes a and 1, without the repeat.
  EXPECT_EQ(um.config("n"), QStringLiteral("3"));
  EXPECT_EQ(um.permissoes, (QStringList{"a", "1"}));
  // Just the JSON value true enables a hook; the string "true" leaves it off.
  EXPECT_FALSE(cat.itens()[3].habilitado);
  QStringList noBus;
  for (const HookVexora &h : bus.hooks()) noBus << h.id;
  // An entry with a malformed id stays in the list but off the bus. An mcp hook does get onto the
  // bus when loaded from the file, although salvar refuses that action.
  EXPECT_EQ(noBus, (QStringList{"primeiro", "de-mcp"}));
  EXPECT_EQ(postosDeLado(), 0);
  // What is written reads back the same.
  EXPECT_EQ(CatalogoHooksVexora::hookParaJson(CatalogoHooksVexora::hookDeJson(CatalogoHooksVexora::hookParaJson(um))),
            CatalogoHooksVexora::hookParaJson(um));
}

TEST_F(CatalogoTeste, SalvarConfereNaOrdemDaRegra) {
  // Takes the hook by value and returns the changed copy, so each case gets its own settings.
  auto com = [](HookVexora h, const char *chave, const char *valor) {
    h.configuracao[chave] = valor;
    return h;
  };
  const auto ev = QList<TipoEventoVexora>{TipoEventoVexora::teste};
  const struct {
    HookVexora h;
    const char *erro;
  } casos[] = {
      {hook(QStringLiteral("de-mcp"), ev, TipoAcaoHookVexora::mcp), "Ação sem executor disponível: mcp."},
      {hook(QStringLiteral("Aviso"), {}, TipoAcaoHookVexora::notificacao), "Escolha ao menos um evento."},
      {hook(QStringLiteral("Aviso"), ev), "ID de hook inválido."},
      {com(hook(QStringLiteral("web"), ev, TipoAcaoHookVexora::http), "url", "http://exemplo.com/h"),
       "Hook de HTTP exige uma URL https."},
      {hook(QStringLiteral("web"), ev, TipoAcaoHookVexora::http), "Hook de HTTP exige uma URL https."},
      {com(hook(QStringLiteral("cmd"), ev, TipoAcaoHookVexora::shell), "comando", "   "),
       "Hook de comando precisa de um comando."},
      {com(hook(QStringLiteral("web"), ev, TipoAcaoHookVexora::http), "url", " HTTPS://exemplo.com/h "), ""},
  };
  for (const auto &c : casos)
    EXPECT_EQ(erroDe([&] { rodar(cat.salvar(c.h)); }), QString::fromUtf8(c.erro)) << c.h.id.toStdString();
  // Six refusals and one save leave one item, so a refused hook does not enter the list.
  ASSERT_EQ(cat.itens().size(), 1);
  EXPECT_TRUE(QFile::exists(arquivo()));
}

TEST_F(CatalogoTeste, TrocaNoLugarLigaDesligaERemove) {
  const auto ev = QList<TipoEventoVexora>{TipoEventoVexora::teste};
  // Counts the change signals over the whole test, including the calls that must not send one.
  QSignalSpy mudou(&cat, &CatalogoHooksVexora::mudou);
  rodar(cat.salvar(hook(QStringLiteral("primeiro"), ev, TipoAcaoHookVexora::notificacao, false)));
  rodar(cat.salvar(hook(QStringLiteral("segundo"), ev, TipoAcaoHookVexora::notificacao, false)));
  EXPECT_TRUE(bus.hooks().isEmpty());
  // Saving an id that exists replaces the hook at its position. It is enabled now, so it also goes
  // onto the bus, where neither disabled hook had been.
  rodar(cat.salvar(hook(QStringLiteral("primeiro"), {TipoEventoVexora::checkpoint}, TipoAcaoHookVexora::notificacao, true)));
  ASSERT_EQ(cat.itens().size(), 2);
  EXPECT_EQ(cat.itens()[0].eventos, QList<TipoEventoVexora>{TipoEventoVexora::checkpoint});
  EXPECT_EQ(bus.hooks().size(), 1);
  rodar(cat.definirHabilitado(QStringLiteral("segundo"), true));
  EXPECT_EQ(bus.hooks().size(), 2);
  EXPECT_EQ(erroDe([&] { rodar(cat.definirHabilitado(QStringLiteral("nenhum"), true)); }),
            QStringLiteral("Hook não encontrado: nenhum."));
  // Removing an unknown id is quietly accepted, unlike enabling one, which throws.
  rodar(cat.remover(QStringLiteral("nenhum")));
  rodar(cat.remover(QStringLiteral("primeiro")));
  EXPECT_EQ(bus.hooks().size(), 1);
  // Three saves, one enabling and one removal make five. The failed enabling and the removal of an
  // unknown id announce nothing.
  EXPECT_EQ(mudou.count(), 5);
  // Another catalogue reads the same file back.
  EventosVexora outroBus;
  // A second catalogue with its own bus shares only the file, so what it finds must have been
  // written to disk, the enabled state included.
  CatalogoHooksVexora outro(outroBus, arquivo());
  rodar(outro.carregar());
  ASSERT_EQ(outro.itens().size(), 1);
  EXPECT_EQ(outro.itens()[0].id, QStringLiteral("segundo"));
  EXPECT_TRUE(outro.itens()[0].habilitado);
}

TEST(CatalogoHooks, GravacaoQueFalhaNaoMudaAMemoria) {
  QTemporaryDir dir;
  // The folder the file should go in is a file.
  QFile bloqueio(dir.filePath(QStringLiteral("hooks")));
  ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
  bloqueio.close();
  EventosVexora bus;
  CatalogoHooksVexora cat(bus, dir.filePath(QStringLiteral("hooks/catalogo.json")));
  // The save needs a folder where a plain file stands, so writing fails and the error reaches the
  // caller. The list and the bus must then be as before, which means neither may keep a hook that
  // did not get to disk.
  EXPECT_FALSE(erroDe([&] { rodar(cat.salvar(hook(QStringLiteral("novo"), {TipoEventoVexora::teste}))); }).isEmpty());
  EXPECT_TRUE(cat.itens().isEmpty());
  EXPECT_TRUE(bus.hooks().isEmpty());
}

TEST(ExecutoresDeHook, AvisoEComandoComoOsDaPessoa) {
  ServicosDosHooks s;
  QStringList avisos, comandos;
  s.avisar = [&](QString texto, QString titulo) -> QCoro::Task<void> {
    avisos << titulo + QLatin1Char('|') + texto;
    co_return;
  };
  auto padrao = hook(QStringLiteral("aviso"), {TipoEventoVexora::tarefaConcluida});
  // Without settings the notice falls back to a default title and to the event's name as its text;
  // settings that are given are trimmed first.
  rodar(executorDeAviso(s)(padrao, evento(TipoEventoVexora::tarefaConcluida)));
  padrao.configuracao = Json{{"titulo", " Build "}, {"texto", " acabou "}};
  rodar(executorDeAviso(s)(padrao, evento(TipoEventoVexora::tarefaConcluida)));
  EXPECT_EQ(avisos, (QStringList{"Vexora|tarefaConcluida", "Build|acabou"}));

  auto cmd = hook(QStringLiteral("cmd"), {TipoEventoVexora::depoisFerramenta}, TipoAcaoHookVexora::shell);
  cmd.configuracao = Json{{"comando", "  "}};
  // The event's data holds shell syntax on purpose. The command expected at the end is the hook's
  // own text alone, so nothing from the event gets into a command line.
  const EventoVexora e(TipoEventoVexora::depoisFerramenta, QStringLiteral("c9"), QString(),
                       Json{{"ferramenta", "$(rm -rf ~)"}});
  // Empty: nothing happens, not even the missing service's sentence.
  rodar(executorDeComando(s)(cmd, e));
  cmd.configuracao = Json{{"comando", " make test "}};
  // With a command to run and no iniciarComando set, the executor throws a sentence meant for the
  // person rather than calling an empty function.
  EXPECT_EQ(erroDe([&] { rodar(executorDeComando(s)(cmd, e)); }),
            QStringLiteral("As tarefas em segundo plano ainda não estão disponíveis."));
  s.iniciarComando = [&](QString comando, QString conversa, QString titulo) -> QCoro::Task<void> {
    comandos << comando + QLatin1Char('|') + conversa + QLatin1Char('|') + titulo;
    co_return;
  };
  // The executor is built again from s, so it has the service that was set just above. The command
  // arrives trimmed, with the event's conversation and a title made from the hook's id.
  rodar(executorDeComando(s)(cmd, e));
  EXPECT_EQ(comandos, QStringList{QStringLiteral("make test|c9|Hook cmd")});
}

namespace {

// The python peer over TLS with a certificate made here for 127.0.0.1.
class ParHttps : public ::testing::Test {
protected:
  void SetUp() override {
    const QString cert = dir.filePath(QStringLiteral("c.pem")), chave = dir.filePath(QStringLiteral("k.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
                   "-subj", "/CN=teste-hook", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", chave, "-out", cert});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    QFile f(cert);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The certificate is self-signed and therefore its own authority: a client that is handed it
    // as an extra authority trusts the peer, and one without it does not.
    autoridade = QSslCertificate(f.readAll());
    par.start(QStringLiteral("/usr/bin/python3"), {arquivoDoTeste("par_https.py"), cert, chave});
    ASSERT_TRUE(par.waitForStarted(10000));
    // The first line is the port, printed when the peer is ready. Reading it here leaves one line
    // per received request for proximoPost.
    ASSERT_TRUE(QTest::qWaitFor([&] { return par.canReadLine(); }, 20000));
    porta = par.readLine().trimmed().toInt();
    ASSERT_GT(porta, 0);
  }
  void TearDown() override {
    par.kill();
    par.waitForFinished(5000);
  }
  // Takes the next request the peer has reported, one JSON object per line. After 10 s without
  // one, or on a line that does not parse, it returns a null Json.
  Json proximoPost() {
    if (!QTest::qWaitFor([&] { return par.canReadLine(); }, 10000)) return Json();
    return json::ler(par.readLine().toStdString()).value_or(Json());
  }
  // Uses the port read in SetUp. The path picks how the peer behaves, for example /ok, /cai or
  // /mudo.
  HookVexora web(const QString &caminho) {
    auto h = hook(QStringLiteral("web"), {TipoEventoVexora::antesFerramenta}, TipoAcaoHookVexora::http);
    h.configuracao = Json{{"url", json::u8(QStringLiteral("https://127.0.0.1:%1%2").arg(porta).arg(caminho))}};
    return h;
  }
  QTemporaryDir dir;
  QProcess par;
  int porta = 0;
  QSslCertificate autoridade;
};

} // namespace

TEST_F(ParHttps, PostaOEventoSanitizadoSoAQuemTemCertificadoConfiavel) {
  ServicosDosHooks s;
  QStringList pedidos;
  s.exigirRede = [&](QString p) -> QCoro::Task<void> {
    pedidos << p;
    co_return;
  };
  s.autoridadesExtras = {autoridade};
  const EventoVexora e(TipoEventoVexora::antesFerramenta, QStringLiteral("c1"), QStringLiteral("proj"),
                       Json{{"ferramenta", "escrever_arquivo"}, {"path", "/etc/x"}, {"prompt", "segredo"},
                            {"api_token", "sk-1"}, {"modo", json::u8(QString(300, QLatin1Char('z')))}});
  rodar(executorHttp(s)(web(QStringLiteral("/ok")), e));
  // The gate is asked once, with the hook's id and the host without its port.
  EXPECT_EQ(pedidos, QStringList{QStringLiteral("hook web -> 127.0.0.1")});
  const Json post = proximoPost();
  EXPECT_EQ(post["caminho"], "/ok");
  EXPECT_EQ(post["tipo"], "application/json");
  // The request body travels as a string inside the peer's JSON line, so it has to be parsed a
  // second time.
  const Json corpo = json::ler(post["corpo"].get<std::string>()).value_or(Json());
  EXPECT_EQ(corpo["tipo"], "antesFerramenta");
  EXPECT_EQ(corpo["projeto_id"], "proj");
  // Of five fields two remain, ferramenta and modo: path, prompt and api_token are dropped on the
  // way out.
  EXPECT_EQ(corpo["dados"].size(), 2u);
  EXPECT_EQ(corpo["dados"]["ferramenta"], "escrever_arquivo");
  // The 300 characters are cut to 160 and an ellipsis is added, 161 in all.
  EXPECT_EQ(QString::fromStdString(corpo["dados"]["modo"].get<std::string>()).size(), 161);

  // Only 2xx is delivery: a redirect is an answer, never followed into
  // plain http; a connection dropped before the answer is a failure, and
  // the event went out once (the next request the server sees is the next
  // case's).
  const struct {
    const char *caminho;
    const char *erro;
  } casos[] = {
      {"/nao", "HTTP 404"},
      {"/desvio", "HTTP 302"},
      {"/cai", "Falha de rede ao chamar 127.0.0.1: "},
  };
  for (const auto &c : casos) {
    // Compared by its beginning, because the network error goes on with a detail that this test
    // does not fix.
    EXPECT_TRUE(erroDe([&] { rodar(executorHttp(s)(web(QString::fromUtf8(c.caminho)), e)); })
                    .startsWith(QString::fromUtf8(c.erro)))
        << c.caminho;
    EXPECT_EQ(proximoPost()["caminho"], c.caminho);
  }
  // Gives the last case its successor: had the dropped connection been tried again, the peer's
  // next line would be /cai and not /ok.
  rodar(executorHttp(s)(web(QStringLiteral("/ok")), e));
  EXPECT_EQ(proximoPost()["caminho"], "/ok");

  // Without the test's authority the same server is not trusted.
  s.autoridadesExtras.clear();
  EXPECT_EQ(erroDe([&] { rodar(executorHttp(s)(web(QStringLiteral("/ok")), e)); }),
            QStringLiteral("Falha de TLS ao chamar 127.0.0.1: o certificado não é confiável."));
  // A catalogue edited by hand does not send events in the clear.
  auto claro = web(QStringLiteral("/ok"));
  // The hook is handed straight to the executor, past the catalogue's check on saving, so the
  // executor has to refuse plain http by itself.
  claro.configuracao = Json{{"url", json::u8(QStringLiteral("http://127.0.0.1:%1/ok").arg(porta))}};
  EXPECT_EQ(erroDe([&] { rodar(executorHttp(s)(claro, e)); }), QStringLiteral("Hook de HTTP exige uma URL https."));
  // A refused gate sends nothing.
  s.exigirRede = [](QString) -> QCoro::Task<void> {
    throw ErroDeHook(QStringLiteral("recusado"));
    co_return;
  };
  // The authority is put back so that the gate is the only thing left that can stop this call.
  s.autoridadesExtras = {autoridade};
  EXPECT_EQ(erroDe([&] { rodar(executorHttp(s)(web(QStringLiteral("/ok")), e)); }), QStringLiteral("recusado"));
  // The peer has nothing more to report, which also covers the calls refused for the certificate
  // and for plain http: none of them got as far as a request.
  EXPECT_FALSE(QTest::qWaitFor([&] { return par.canReadLine(); }, 300));
}

// A server that never answers costs the hook its 30 s on the clock, and the
// request is aborted then rather than left open.
TEST_F(ParHttps, ServidorMudoEhInterrompidoNoLimite) {
  RelogioFalso relogio;
  ServicosDosHooks s;
  s.autoridadesExtras = {autoridade};
  s.temporizacao = relogio.temporizacao();
  // Three states: unset while the call is pending, empty if it succeeded, and the error's text if
  // it failed.
  std::optional<QString> erro;
  auto executor = executorHttp(s);
  auto chamar = [&]() -> QCoro::Task<void> {
    try {
      co_await executor(web(QStringLiteral("/mudo")), evento(TipoEventoVexora::checkpoint));
      erro = QString();
    } catch (const std::exception &x) {
      erro = QString::fromUtf8(x.what());
    }
  };
  auto t = chamar();
  // Waits until the peer has the request. Moving the clock earlier could run past the limit before
  // the call is under way.
  ASSERT_EQ(proximoPost()["caminho"], "/mudo");
  EXPECT_FALSE(erro);
  relogio.avancar(30000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return erro.has_value(); }, 5000));
  // This is the executor's own limit, with a sentence that names the host; no bus is involved
  // here, and its sentence for a slow hook is a different one.
  EXPECT_EQ(*erro, QStringLiteral("127.0.0.1 não respondeu ao hook em 30 segundos."));
}
