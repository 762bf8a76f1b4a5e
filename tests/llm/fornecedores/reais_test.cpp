// The real Claude Code and Codex (tools/clis/npm) through the transport, against the
// model stand-in: no account, its home in the test's folder.
#include "llm/fornecedores/runtime_oficial_transport.h"
#include "support/historicos_reais.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QFileInfo>
#include <QTest>

namespace {

class FerramentasDeVerdade : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    const QString bin = QDir(aoLadoDoTeste(VEXORA_CLIS)).filePath(QStringLiteral("node_modules/.bin"));
    // GTEST_SKIP returns from SetUp at once: the test body does not run, but TearDown still does,
    // so TearDown must work with no server started and no environment set.
    if (!QFileInfo(QDir(bin).filePath(QStringLiteral("claude"))).isExecutable() ||
        QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
      GTEST_SKIP() << "Claude Code não está instalado em tools/clis/npm (scripts/setup)";
    // The server has to be up before the environment is built, because its address goes into
    // ANTHROPIC_BASE_URL below.
    ASSERT_TRUE(servidor.iniciar());
    // Starts empty instead of copying the system's variables, so keys or settings of whoever runs
    // the tests do not reach the tools. Whatever a tool needs must be inserted by hand.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/local/bin:/usr/bin:/bin"));
    // Besides holding the tools' settings, this value is the mark by which processosDoTeste
    // recognises the processes of this test.
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("ANTHROPIC_BASE_URL"), servidor.url());
    env.insert(QStringLiteral("ANTHROPIC_API_KEY"), QStringLiteral("sk-teste"));
    env.insert(QStringLiteral("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"), QStringLiteral("1"));
    env.insert(QStringLiteral("DISABLE_AUTOUPDATER"), QStringLiteral("1"));
    RuntimeOficial::definirAmbienteDoProcesso(env);
  }
  void TearDown() override {
    // The environment is set through a static call and would outlast the fixture, so it is taken
    // back before the next test.
    RuntimeOficial::definirAmbienteDoProcesso(std::nullopt);
    ComPastas::TearDown();
  }
  // Codex with a provider of its own on the stand-in and an API key signed in.
  void entrarNoCodex() {
    // The order matters: the config file first, then CODEX_HOME in the shared environment, then
    // the login, which must write its key into the same folder that later requests read.
    const QString codexHome = home(QStringLiteral(".codex"));
    QDir().mkpath(codexHome);
    QFile cfg(QDir(codexHome).filePath(QStringLiteral("config.toml")));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    // model_provider has to match the name of the table below it. With requires_openai_auth the
    // provider uses the key stored by the login further down, so the config holds no key itself.
    cfg.write("model = \"modelo-teste\"\nmodel_provider = \"falso\"\n\n[model_providers.falso]\nname = \"Falso\"\n"
              "base_url = \"" + servidor.urlV1().toUtf8() + "\"\nwire_api = \"responses\"\nrequires_openai_auth = true\n");
    cfg.close();
    // Adds to what SetUp stored instead of starting over, so HOME and PATH stay as they were for
    // both the login and the transport.
    QProcessEnvironment env = RuntimeOficial::ambienteDoProcesso();
    env.insert(QStringLiteral("CODEX_HOME"), codexHome);
    RuntimeOficial::definirAmbienteDoProcesso(env);
    QProcess login;
    login.setProcessEnvironment(env);
    login.start(QDir(aoLadoDoTeste(VEXORA_CLIS)).filePath(QStringLiteral("node_modules/.bin/codex")),
                {QStringLiteral("login"), QStringLiteral("--with-api-key")});
    login.write("sk-teste\n");
    // The key is read from standard input; closing the channel gives the command its end of input,
    // so that it does not go on waiting.
    login.closeWriteChannel();
    ASSERT_TRUE(login.waitForFinished(30000));
    ASSERT_EQ(login.exitCode(), 0) << login.readAll().toStdString();
  }
  // Gemini CLI with a key of its own on the stand-in.
  void prepararGemini();

  // One request of a profile of the tool, read to its end.
  struct Resposta {
    // fim is the type of the last event seen, and erro stays empty unless an event carried an
    // error. Tests print erro when fim is not the expected one.
    QString fim, erro, texto, modelo;
    QStringList cartoes;
  };
  static FluxoLlm fluxo(const QString &runtime, const QString &texto, const QString &modelo, ZadeOptions o = {}) {
    PerfilDoTransporte p;
    p.access = QStringLiteral("contaOficial");
    p.runtimeId = runtime;
    std::vector<OutMessage> ms;
    ms.emplace_back(QStringLiteral("user"), texto);
    // Static because the flow is read after this function has returned: the transport must outlive
    // it. All tests in this program share the one instance.
    static RuntimeOficialTransport t;
    return t.zade(QString(), std::move(ms), modelo, o, p);
  }
  static Resposta pedir(const QString &runtime, const QString &texto, const QString &modelo, ZadeOptions o = {}) {
    Resposta r;
    for (const LlmEvent &ev : rodar(fluxo(runtime, texto, modelo, o).todos())) {
      // Overwritten by each event, so the last one wins: delta, delta, done leaves "done".
      r.fim = ev.type;
      if (ev.type == u"delta") r.texto += ev.text;
      if (ev.type == u"modelo_real") r.modelo = ev.text;
      // Label and difference are joined by one space, which gives cards such as "Criou marca.txt
      // +1 -0". resposta is dereferenced for this event type alone.
      if (ev.type == u"acao") r.cartoes << ev.resposta->rotulo + QLatin1Char(' ') + ev.resposta->diferenca;
      if (ev.error) r.erro = *ev.error;
    }
    return r;
  }
  static ZadeOptions code(const QString &pasta) {
    ZadeOptions o;
    o.modoCodigo = true;
    o.pasta = pasta;
    return o;
  }
  // The processes whose environment holds this test's home.
  QList<qint64> processosDoTeste() const {
    QList<qint64> r;
    // Compared below with a whole entry, so CODEX_HOME, or a HOME that merely begins with the same
    // path, does not match.
    const QByteArray marca = "HOME=" + home().toUtf8();
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
      bool ok = false;
      const qint64 n = pid.toLongLong(&ok);
      // /proc also holds folders that are not processes, such as "sys"; only names that are
      // numbers count.
      if (!ok) continue;
      QFile env(QStringLiteral("/proc/%1/environ").arg(n));
      // The environ of another user's process cannot be read, and a process may end between the
      // listing and this open. Both are passed over.
      if (!env.open(QIODevice::ReadOnly)) continue;
      // environ holds NUL-separated entries. Children inherit HOME, so a launcher and the binary
      // it starts are both found.
      if (env.readAll().split('\0').contains(marca)) {
        QFile st(QStringLiteral("/proc/%1/stat").arg(n));
        const QByteArray l = st.open(QIODevice::ReadOnly) ? st.readAll() : QByteArray();
        // The program's name stands in parentheses and may itself contain spaces or parentheses,
        // so the search runs from the end. In "412 (codex) S 1" the last ")" is at 10 and the
        // state letter at 12, which is fim + 2. A state of Z is a process that has ended but was
        // not yet reaped, and it is not counted.
        const qsizetype fim = l.lastIndexOf(')');
        if (fim > 0 && l.mid(fim + 2, 1) != "Z") r << n;
      }
    }
    return r;
  }

  modelos::ServidorDeModelos servidor;
};

TEST_F(FerramentasDeVerdade, ResponderPeloTransporteComAConversaInteira) {
  const EstadoRuntimeOficial e = rodar(RuntimeOficial::estado(QStringLiteral("claude")));
  // No login is run for Claude: the key in the environment is enough for it to count as connected.
  EXPECT_TRUE(e.conectado) << e.detalhe.toStdString();
  EXPECT_EQ(e.detalhe, QStringLiteral("Conectado · chave de API"));

  servidor.definirPadrao(QStringLiteral("anthropic"),
                         HistoricosReais::respostaAnthropic("Resposta do modelo.", "claude-sonnet-4-5-20250929"));
  // Characters that a shell would expand or split, repeated past 20000: the piece has 23
  // characters, so 870 rounds give 20010. It ends in a space, which is why the comparison below
  // uses trimmed().
  QString conversa;
  while (conversa.size() < 20000) conversa += QStringLiteral("& | %PATH% ^ \" ' $(id) ");
  const Resposta r = pedir(QStringLiteral("claude"), conversa, QStringLiteral("sonnet"));
  EXPECT_EQ(r.fim, QStringLiteral("done")) << r.erro.toStdString();
  EXPECT_EQ(r.texto, QStringLiteral("Resposta do modelo."));
  EXPECT_EQ(r.modelo, QStringLiteral("claude-sonnet-4-5-20250929"));
  // The conversation reached the endpoint unchanged, through standard input.
  bool achou = false;
  for (const auto &pedido : servidor.pedidos()) {
    const auto corpo = json::ler(pedido.corpo.toStdString());
    // The tool may send other requests too; those to another route, with a body that does not
    // parse or without messages are ignored.
    if (pedido.rota != u"anthropic" || !corpo || !corpo->contains("messages")) continue;
    for (const Json &m : (*corpo)["messages"]) {
      const Json &c = m["content"];
      // A message's content may be a plain string or a list of blocks. The string is wrapped as a
      // single text block so that one loop serves both.
      std::vector<Json> blocos = c.is_array() ? std::vector<Json>(c.begin(), c.end()) : std::vector<Json>{{{"text", c}}};
      for (const Json &b : blocos)
        if (b.contains("text") && b["text"].is_string() &&
            QString::fromStdString(b["text"].get<std::string>()).contains(QStringLiteral("[USER]\n") + conversa.trimmed()))
          achou = true;
    }
  }
  EXPECT_TRUE(achou);
}

TEST_F(FerramentasDeVerdade, CodexPeloTransporteComSuaConta) {
  entrarNoCodex();
  const EstadoRuntimeOficial e = rodar(RuntimeOficial::estado(QStringLiteral("codex")));
  EXPECT_EQ(e, (EstadoRuntimeOficial{true, true, QStringLiteral("Conectado"), true})) << e.detalhe.toStdString();
  servidor.definirPadrao(QStringLiteral("responses"), HistoricosReais::respostaResponses("Feito pelo Codex."));
  const Resposta r = pedir(QStringLiteral("codex"), QStringLiteral("diga & | % ^ \""), QStringLiteral("modelo-teste"));
  EXPECT_EQ(r.fim, QStringLiteral("done")) << r.erro.toStdString();
  EXPECT_EQ(r.texto, QStringLiteral("Feito pelo Codex."));
}

// The stand-in asks Claude Code to write a file by a relative path.
modelos::Roteiro escreverArquivo(const std::string &caminho, const std::string &conteudo) {
  const Json uso = {{"input_tokens", 5}, {"output_tokens", 4}};
  // The tool's input travels as JSON text inside a delta, so it is dumped to a string below, while
  // the block itself starts with an empty input object.
  const Json entrada = {{"file_path", caminho}, {"content", conteudo}};
  // The events follow the order of a streamed message. The stop reason "tool_use" is what makes
  // the client run Write and come back with its result in a further request.
  return modelos::Roteiro::eventos(
      {
          {{"type", "message_start"},
           {"message",
            {{"id", "msg_escrita"}, {"type", "message"}, {"role", "assistant"}, {"model", "claude-sonnet-4-5"},
             {"content", Json::array()}, {"stop_reason", nullptr}, {"stop_sequence", nullptr}, {"usage", uso}}}},
          {{"type", "content_block_start"},
           {"index", 0},
           {"content_block", {{"type", "tool_use"}, {"id", "toolu_1"}, {"name", "Write"}, {"input", Json::object()}}}},
          {{"type", "content_block_delta"},
           {"index", 0},
           {"delta", {{"type", "input_json_delta"}, {"partial_json", entrada.dump()}}}},
          {{"type", "content_block_stop"}, {"index", 0}},
          {{"type", "message_delta"}, {"delta", {{"stop_reason", "tool_use"}, {"stop_sequence", nullptr}}}, {"usage", uso}},
          {{"type", "message_stop"}},
      },
      false, true);
}

TEST_F(FerramentasDeVerdade, ClaudeNoModoCodeCriaUmArquivoConferido) {
  const QString projeto = QDir(raiz.path()).filePath(QStringLiteral("projeto"));
  QDir().mkpath(projeto);
  // Two requests are expected: the first gets this queued tool call, and the one carrying the
  // tool's result gets the default "Pronto.".
  servidor.enfileirar(QStringLiteral("anthropic"), escreverArquivo("marca.txt", "feito"));
  servidor.definirPadrao(QStringLiteral("anthropic"), HistoricosReais::respostaAnthropic("Pronto."));
  const Resposta r = pedir(QStringLiteral("claude"), QStringLiteral("crie marca.txt"), QStringLiteral("sonnet"), code(projeto));
  EXPECT_EQ(r.fim, QStringLiteral("done")) << r.erro.toStdString();
  EXPECT_EQ(r.cartoes, QStringList{QStringLiteral("Criou marca.txt +1 -0")});
  // The card alone could repeat what the model asked for, so the file is read too. Its relative
  // path must have resolved against the project folder.
  QFile f(QDir(projeto).filePath(QStringLiteral("marca.txt")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("feito"));
}

void FerramentasDeVerdade::prepararGemini() {
  // The model router's classifier asks first, without streaming.
  servidor.definirPadrao(QStringLiteral("gemini_inteira"),
                         modelos::Roteiro::json(200, HistoricosReais::pedacoGemini(
                                                         R"({"complexity_reasoning":"simples","complexity_score":1})")));
  QDir().mkpath(home(QStringLiteral(".gemini")));
  QFile s(home(QStringLiteral(".gemini/settings.json")));
  ASSERT_TRUE(s.open(QIODevice::WriteOnly));
  // Choosing the key as the sign-in type beforehand spares the tool from asking for one, which
  // nobody could answer here.
  s.write(R"({"security":{"auth":{"selectedType":"gemini-api-key"}}})");
  s.close();
  QProcessEnvironment env = RuntimeOficial::ambienteDoProcesso();
  env.insert(QStringLiteral("GOOGLE_GEMINI_BASE_URL"), servidor.url());
  env.insert(QStringLiteral("GEMINI_API_KEY"), QStringLiteral("chave-teste"));
  env.insert(QStringLiteral("GEMINI_CLI_TRUST_WORKSPACE"), QStringLiteral("true"));
  RuntimeOficial::definirAmbienteDoProcesso(env);
}

TEST_F(FerramentasDeVerdade, GeminiPeloTransporte) {
  prepararGemini();
  servidor.definirPadrao(QStringLiteral("gemini"), HistoricosReais::respostaGemini("Do Gemini."));
  const Resposta r = pedir(QStringLiteral("gemini"), QStringLiteral("diga & | % ^ \""), QStringLiteral("pro"));
  EXPECT_EQ(r.fim, QStringLiteral("done")) << r.erro.toStdString();
  EXPECT_EQ(r.texto, QStringLiteral("Do Gemini."));
  // The model reported here is the name asked for, unlike in the Claude test, where "sonnet" comes
  // back as a full model name.
  EXPECT_EQ(r.modelo, QStringLiteral("pro"));
}

// npm's codex launcher runs the native binary as its child: stopping the
// answer ends both, and nothing of the tool is left.
TEST_F(FerramentasDeVerdade, PararUmCodexLentoEncerraSuaArvore) {
  entrarNoCodex();
  // The reply is held for 20 seconds, far beyond the one-second waits below, so only the
  // cancelling can end the answer in time.
  servidor.definirPadrao(QStringLiteral("responses"),
                         HistoricosReais::respostaResponses("tarde demais").comAtraso(20000));
  auto lento = std::make_unique<FluxoLlm>(fluxo(QStringLiteral("codex"), QStringLiteral("demore"), QStringLiteral("modelo-teste")));
  bool acabou = false;
  // The lambda captures nothing and takes pointers as parameters: parameters are kept in the
  // coroutine's frame, whereas captures would go with the temporary lambda while the coroutine is
  // still suspended.
  auto ler = [](FluxoLlm *f, bool *fim) -> QCoro::Task<void> {
    while (co_await f->proximo()) {
    }
    *fim = true;
  }(lento.get(), &acabou);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (const auto &pedido : servidor.pedidos())
      if (pedido.rota == u"responses") return true;
    return false;
  }, 30000));
  const QList<qint64> antes = processosDoTeste();
  EXPECT_GE(antes.size(), 2) << "the launcher and its native binary";
  lento->cancelar();
  // After cancelling, proximo() must yield false so that the loop ends and sets the flag.
  EXPECT_TRUE(QTest::qWaitFor([&] { return acabou; }, 1000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return processosDoTeste().isEmpty(); }, 1000)) << processosDoTeste().size();
  // Released last, since the reader holds a bare pointer to the flow until it has finished.
  lento.reset();
}

// In code mode without full access Gemini CLI approves its edit tools
// itself and needs no container.
TEST_F(FerramentasDeVerdade, GeminiNoModoCodeEscreveSemContainer) {
  prepararGemini();
  // Here args is a JSON object, unlike the Qwen call below, whose arguments are a string. The
  // finish reason is STOP even though the message holds a call.
  const Json chamada = {
      {"candidates",
       Json::array({{{"content",
                      {{"role", "model"},
                       {"parts", Json::array({{{"functionCall",
                                                {{"name", "write_file"},
                                                 {"args", {{"file_path", "marca.txt"}, {"content", "feito"}}}}}}})}}},
                     {"finishReason", "STOP"},
                     {"index", 0}}})},
      {"usageMetadata", {{"promptTokenCount", 5}, {"candidatesTokenCount", 4}, {"totalTokenCount", 9}}}};
  servidor.enfileirar(QStringLiteral("gemini"), modelos::Roteiro::eventos({chamada}, false));
  servidor.definirPadrao(QStringLiteral("gemini"), HistoricosReais::respostaGemini("Pronto."));
  const QString projeto = QDir(raiz.path()).filePath(QStringLiteral("projeto"));
  QDir().mkpath(projeto);
  const Resposta r = pedir(QStringLiteral("gemini"), QStringLiteral("crie marca.txt"), QStringLiteral("auto"), code(projeto));
  EXPECT_EQ(r.fim, QStringLiteral("done")) << r.erro.toStdString();
  EXPECT_EQ(r.cartoes, QStringList{QStringLiteral("Criou marca.txt +1 -0")});
}

// Qwen Code signed in to the stand-in as an OpenAI-compatible provider in
// one profile's home: that profile answers, streams its text before the
// message is whole, and writes in code mode; another profile of the same
// command, whose home holds no sign-in, gets the tool's own refusal.
TEST_F(FerramentasDeVerdade, QwenCodeNaCasaDeCadaPerfil) {
  const QString bin = QDir(aoLadoDoTeste(VEXORA_CLIS)).filePath(QStringLiteral("node_modules/.bin/qwen"));
  // SetUp looks only for claude and node, so this test checks for its own tool.
  if (!QFileInfo(bin).isExecutable()) GTEST_SKIP() << "Qwen Code não está instalado em tools/clis/npm (scripts/setup)";
  // The sign-in goes into the folder of the "qwen" profile alone; the end of the test relies on
  // "qwen-zai" having none.
  ASSERT_TRUE(HistoricosReais::entrarNoQwen(suporte(QStringLiteral("runtimes/qwen/home")), servidor.urlV1()));
  const EstadoRuntimeOficial e = rodar(RuntimeOficial::estado(QStringLiteral("qwen")));
  EXPECT_FALSE(e.recusa()) << e.detalhe.toStdString();

  // The text comes in two pieces, "Do " and "Qwen.", and the third is empty and only carries the
  // stop. pedir joins them into "Do Qwen.".
  servidor.definirPadrao(QStringLiteral("chat"),
                         modelos::Roteiro::eventos({modelos::pedacoDoChat(Json{{"role", "assistant"}, {"content", "Do "}},
                                                                           nullptr, "modelo-teste"),
                                                    modelos::pedacoDoChat(Json{{"content", "Qwen."}}, nullptr, "modelo-teste"),
                                                    modelos::pedacoDoChat(Json::object(), "stop", "modelo-teste")}));
  const Resposta r = pedir(QStringLiteral("qwen"), QStringLiteral("diga & | % ^ \""), QStringLiteral("auto"));
  EXPECT_EQ(r.fim, QStringLiteral("done")) << r.erro.toStdString();
  EXPECT_EQ(r.texto, QStringLiteral("Do Qwen."));
  EXPECT_EQ(r.modelo, QStringLiteral("modelo-teste"));
  // first() needs a list that is not empty, so this is an ASSERT and not an EXPECT.
  ASSERT_FALSE(servidor.pedidos().isEmpty());
  // The key in the header shows that the request used the sign-in kept in this profile's home,
  // since the environment has no OpenAI key.
  EXPECT_EQ(servidor.pedidos().first().cabecalho("Authorization"), "Bearer sk-teste");

  // In code mode its own write tool writes into the project, by an absolute
  // path only ("File path must be absolute" for a relative one).
  const QString projeto = QDir(raiz.path()).filePath(QStringLiteral("projeto"));
  QDir().mkpath(projeto);
  const Json argumentos{{"file_path", QDir(projeto).filePath(QStringLiteral("marca.txt")).toStdString()}, {"content", "feito"}};
  const Json chamada{{"index", 0},
                     {"id", "call_1"},
                     {"type", "function"},
                     {"function", {{"name", "write_file"}, {"arguments", argumentos.dump()}}}};
  // Only the tool call is queued. The request that follows it gets the default set earlier, so
  // this answer also ends in "done".
  servidor.enfileirar(QStringLiteral("chat"),
                      modelos::Roteiro::eventos({modelos::pedacoDoChat(Json{{"role", "assistant"}, {"tool_calls", {chamada}}}),
                                                 modelos::pedacoDoChat(Json::object(), "tool_calls")}));
  const Resposta c = pedir(QStringLiteral("qwen"), QStringLiteral("crie marca.txt"), QStringLiteral("auto"), code(projeto));
  EXPECT_EQ(c.fim, QStringLiteral("done")) << c.erro.toStdString();
  EXPECT_EQ(c.cartoes, QStringList{QStringLiteral("Criou marca.txt +1 -0")});
  QFile f(QDir(projeto).filePath(QStringLiteral("marca.txt")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("feito"));

  // The Z.ai profile has a home of its own, with no sign-in in it.
  const Resposta z = pedir(QStringLiteral("qwen-zai"), QStringLiteral("diga oi"), QStringLiteral("auto"));
  EXPECT_EQ(z.fim, QStringLiteral("error"));
  EXPECT_TRUE(z.erro.contains(QStringLiteral("No auth type is selected"))) << z.erro.toStdString();
  EXPECT_TRUE(QFileInfo(suporte(QStringLiteral("runtimes/qwen-zai/home"))).isDir());
}

} // namespace
