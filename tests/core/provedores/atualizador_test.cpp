// The provider updater over the vendor tool stand-in, the npm registry
// stand-in and the real npm: which tools it checks, one registry question a
// tool however many ask, the daily tick, the unattended update only through
// npm, the person's update that fails with its manual step, and the new
// models that join a profile's visible subset.
#include "core/conversa/app_state.h"
#include "core/provedores/atualizador_de_provedores.h"
#include "data/preferencias/cofre_seguro.h"
#include "ferramentas.h"
#include "support/pacote_npm.h"
#include "support/rodar.h"
#include "tools/npm/registro_npm_falso.h"

#include <QStandardPaths>
#include <QTest>

namespace {

// A profile signed in through an official account, the kind whose tool the updater looks after. An
// empty runtime gives a profile with no tool.
ProviderProfile oficial(const char *id, const char *runtime) {
  ProviderProfile p;
  p.id = QString::fromLatin1(id);
  p.name = p.id;
  p.access = ProviderAccess::contaOficial;
  p.runtimeId = QString::fromLatin1(runtime);
  return p;
}

// Timers the test fires itself.
struct RelogioDeTeste {
  struct Alarme : Temporizador {
    void cancelar() override { vivo = false; }
    bool vivo = true;
  };
  // Borrowed pointers: the caller of the scheduling function owns each alarm, so one may be gone
  // once the updater drops it. The callbacks are kept here and nothing fires them by itself.
  std::vector<std::pair<Alarme *, std::function<void()>>> alarmes;
  Temporizacao temporizacao() {
    // The interval and the flag are ignored. The lambda captures this, so the clock must outlive
    // every updater that uses it.
    return [this](std::chrono::milliseconds, bool, std::function<void()> f) {
      auto a = std::make_unique<Alarme>();
      alarmes.emplace_back(a.get(), std::move(f));
      return a;
    };
  }
};

class Atualizador : public ComFerramentas {
protected:
  void SetUp() override {
    ComFerramentas::SetUp();
    store = std::make_unique<Store>(pastas.suporte, std::make_shared<CofreEmMemoria>());
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    Vizinhos v;
    // Stands for asking the provider which models it has. It reads modelosDepois at the time of
    // the call, so a test can set the answer after SetUp.
    v.provedores.modelosDoProvedor = [this](ProviderProfile &, QString) -> QCoro::Task<QStringList> {
      co_return QStringList(modelosDepois);
    };
    estado = std::make_unique<AppState>(*store, *db, v);
    ASSERT_NE(registro.ouvir(), 0);
    RuntimeOficial::enderecos().registroNpm = registro.baseUrl();
    // Loopback port 1 is expected to refuse the connection, so the installer download fails
    // quickly and never leaves the machine.
    RuntimeOficial::enderecos().codexSh = QStringLiteral("http://127.0.0.1:1/install.sh");
  }
  void TearDown() override {
    // These addresses are shared by the whole process; left as they are, later tests would go on
    // pointing at this registry.
    RuntimeOficial::enderecos() = EnderecosOficiais();
    // Torn down from the user to the used: the updater refers to the state, and the state refers
    // to the store and the database.
    atualizador.reset();
    estado.reset();
    db.reset();
    store.reset();
    ComFerramentas::TearDown();
  }
  // Builds the updater under test. A clock given in the options is kept, but the scheduling is
  // always replaced so that no real timer runs. A second call destroys the previous updater, and
  // references to it become invalid.
  AtualizadorDeProvedores &novo(AtualizadorDeProvedores::Opcoes o = {}) {
    if (!o.agora) o.agora = [this] { return agora; };
    o.temporizacao = relogio.temporizacao();
    atualizador = std::make_unique<AtualizadorDeProvedores>(*estado, std::move(o));
    atualizador->aoAvisar = [this](QString t) { avisos << t; };
    return *atualizador;
  }
  // Counts requests by exact path, so the slash in a scoped package name has to be written in its
  // encoded form, %2F.
  int perguntas(const char *caminho) const { return int(registro.caminhos.count(QByteArray(caminho))); }
  // The version text doubles as the package's bytes. That is enough where only the version is
  // asked for; a test that installs the package publishes a real one.
  void publicar(const char *pacote, const char *versao) {
    registro.publicar(QString::fromLatin1(pacote), QString::fromLatin1(versao), QByteArray(versao));
  }

  RegistroNpmFalso registro;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  std::unique_ptr<AtualizadorDeProvedores> atualizador;
  RelogioDeTeste relogio;
  // Ten days in milliseconds, which leaves room to subtract a day and still have a positive stamp.
  qint64 agora = 10 * AtualizadorDeProvedores::umDia;
  QStringList avisos;
  QStringList modelosDepois;
};

} // namespace

TEST_F(Atualizador, FerramentasEmUsoUmaVezPorComando) {
  ProviderProfile chave;
  chave.id = QStringLiteral("chave");
  chave.runtimeId = QStringLiteral("codex");
  // Seven profiles give two tools. qwen-zai shares its command with qwen, the second codex repeats
  // the first, chave has no official account, one runtime is empty, and muse is not among the
  // tools checked. The order is that of first appearance.
  estado->providers = {oficial("q", "qwen"), oficial("z", "qwen-zai"), oficial("c", "codex"), oficial("m", "muse"), chave,
                       oficial("vazio", ""), oficial("c2", "codex")};
  AtualizadorDeProvedores &a = novo();
  EXPECT_EQ(a.runtimesEmUso(), (QStringList{QStringLiteral("qwen"), QStringLiteral("codex")}));
  // State is kept per command, so what is stored under the variant is read back under qwen, while
  // an untouched tool gives the default state.
  a._por(QStringLiteral("qwen-zai"), EstadoAtualizacaoProvedor{.instalada = QStringLiteral("0.1.0")});
  EXPECT_EQ(a.estadoDe(QStringLiteral("qwen")).instalada, QStringLiteral("0.1.0"));
  EXPECT_EQ(a.estadoDe(QStringLiteral("codex")), EstadoAtualizacaoProvedor());

  // The copy carries the manual step over whatever it replaces.
  const EstadoAtualizacaoProvedor e{.erro = QStringLiteral("x"), .passoManual = QStringLiteral("claude update")};
  // An empty erro passed explicitly clears the old one, whereas passoManual, which is not passed,
  // keeps its value.
  const EstadoAtualizacaoProvedor c = e.copiar({.atualizando = true, .erro = QString()});
  EXPECT_TRUE(c.atualizando);
  EXPECT_TRUE(c.erro.isEmpty());
  EXPECT_EQ(c.passoManual, QStringLiteral("claude update"));
}

TEST_F(Atualizador, ConferenciasDaMesmaFerramentaFazemUmaPergunta) {
  estado->providers = {oficial("c", "codex")};
  publicar("@openai/codex", "1.1.0");
  AtualizadorDeProvedores &a = novo();
  std::optional<EstadoAtualizacaoProvedor> um, dois;
  // Both coroutines are named lambdas because their captures live in the lambda object, which has
  // to outlast every suspension.
  auto primeira = [&]() -> QCoro::Task<void> { um = co_await a.conferir(QStringLiteral("codex")); };
  auto segunda = [&]() -> QCoro::Task<void> { dois = co_await a.conferir(QStringLiteral("codex")); };
  // Started without awaiting: a QCoro task runs at once up to its first suspension, so the second
  // check begins while the first is still under way. Awaiting each in turn would give two
  // questions.
  primeira();
  segunda();
  ASSERT_TRUE(QTest::qWaitFor([&] { return um && dois; }, 20000));
  EXPECT_EQ(*um, *dois);
  EXPECT_EQ(um->instalada, QStringLiteral("1.0.0"));
  EXPECT_EQ(um->ultima, QStringLiteral("1.1.0"));
  EXPECT_TRUE(um->disponivel);
  EXPECT_EQ(perguntas("/@openai%2Fcodex/latest"), 1);
  // Once it ended, a new check asks again.
  rodar(a.conferir(QStringLiteral("codex")));
  EXPECT_EQ(perguntas("/@openai%2Fcodex/latest"), 2);
}

// Codex from its vendor's installer is never updated unattended: the check
// marks it available and runs nothing; the person's press runs the plan,
// whose failed download leaves the error and the manual step, no notice.
TEST_F(Atualizador, SemAssistenciaNuncaRodaOScriptDoFabricante) {
  estado->providers = {oficial("c", "codex")};
  publicar("@openai/codex", "1.1.0");
  AtualizadorDeProvedores &a = novo();
  rodar(a.iniciar());
  // Waits for both signs: the result is in and the round has ended. The stamp below is checked
  // only after that.
  ASSERT_TRUE(QTest::qWaitFor([&] { return a.estadoDe(QStringLiteral("codex")).disponivel && !a.conferindo; }, 20000));
  EXPECT_FALSE(a.estadoDe(QStringLiteral("codex")).atualizando);
  EXPECT_TRUE(a.estadoDe(QStringLiteral("codex")).erro.isEmpty());
  EXPECT_EQ(store->lerInt(QStringLiteral("provedores_conferido_em"), 0), agora);
  EXPECT_TRUE(avisos.isEmpty());

  QStringList linhas;
  QObject::connect(&a, &AtualizadorDeProvedores::mudou, &a, [&] {
    const QString l = a.estadoDe(QStringLiteral("codex")).linha;
    if (!l.isEmpty() && !linhas.contains(l)) linhas << l;
  });
  // The same plan the person's press would run. Its result is returned and also copied into the
  // tool's state, which is why message and manual step are compared on both sides.
  const ResultadoAtualizacaoRuntime r = rodar(a.atualizar(QStringLiteral("codex")));
  EXPECT_FALSE(r.ok);
  const EstadoAtualizacaoProvedor e = a.estadoDe(QStringLiteral("codex"));
  EXPECT_FALSE(e.atualizando);
  // A failed update changes nothing installed, so the new version is still on offer.
  EXPECT_TRUE(e.disponivel);
  EXPECT_EQ(e.erro, r.mensagem);
  EXPECT_FALSE(e.passoManual.isEmpty());
  EXPECT_EQ(e.passoManual, r.passoManual);
  // The progress line belongs to a running update and must be gone once it ends, even in failure.
  EXPECT_TRUE(e.linha.isEmpty());
  EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'|').toStdString();
}

// The daily tick: 23 hours after the last check nothing, a day or more a
// check; a stamp in the future or one that is text counts as never.
TEST_F(Atualizador, TiqueDiario) {
  estado->providers = {oficial("c", "codex")};
  // Published and installed versions are equal, so the checks find nothing to update and the
  // question count depends on the ticks alone.
  publicar("@openai/codex", "1.0.0");
  AtualizadorDeProvedores &a = novo();
  rodar(a.iniciar());
  // The start makes a check of its own. It must finish here, or its question would be counted in
  // the first case.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !a.conferindo && perguntas("/@openai%2Fcodex/latest") == 1; }, 20000));
  ASSERT_EQ(relogio.alarmes.size(), 1u);
  struct Caso {
    Json conferido;
    bool confere;
  };
  // The limit is inclusive: with agora at ten days, a stamp at nine days is exactly one day old
  // and brings a check.
  const Caso casos[] = {
      {Json(agora - 23 * 3600000LL), false},
      {Json(agora - AtualizadorDeProvedores::umDia), true},
      {Json(agora + 3600000LL), true},
      {Json("ontem"), true},
      {Json(-5), true},
  };
  for (const Caso &c : casos) {
    // A check renews this stamp, so each case writes its own before the tick.
    rodar(store->gravar(QStringLiteral("provedores_conferido_em"), c.conferido));
    const int antes = perguntas("/@openai%2Fcodex/latest");
    // Called directly instead of through the alarm, so the tick can be awaited and the question
    // counted right after it.
    rodar(a._tique());
    EXPECT_EQ(perguntas("/@openai%2Fcodex/latest") - antes, c.confere ? 1 : 0) << c.conferido.dump();
  }
  a.encerrar();
  // Only compares the pointer and never follows it, since the alarm belongs to the updater.
  EXPECT_FALSE(relogio.alarmes.front().first == nullptr);
}

TEST_F(Atualizador, DesligarOAutomaticoGuardaENaoComecaNada) {
  estado->providers = {oficial("c", "codex")};
  publicar("@openai/codex", "1.1.0");
  AtualizadorDeProvedores &a = novo();
  rodar(a.definirAutomatico(false));
  EXPECT_FALSE(a.automatico);
  rodar(store->gravado());
  EXPECT_EQ(store->valor(QStringLiteral("provedores_atualizar_auto")), std::optional<Json>(Json(false)));
  EXPECT_FALSE(a.conferindo);
  EXPECT_EQ(perguntas("/@openai%2Fcodex/latest"), 0);
  // Turning it on starts a check at once, although iniciar() was never called on this updater.
  rodar(a.definirAutomatico(true));
  EXPECT_EQ(store->valor(QStringLiteral("provedores_atualizar_auto")), std::optional<Json>(Json(true)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !a.conferindo && perguntas("/@openai%2Fcodex/latest") == 1; }, 20000));
  // Read back at start.
  AtualizadorDeProvedores b(*estado, {.temporizacao = relogio.temporizacao()});
  // Written after b was built, while the stored value was still true. Seeing false below shows
  // that the setting is read in iniciar(), not in the constructor.
  rodar(store->gravar(QStringLiteral("provedores_atualizar_auto"), Json(false)));
  rodar(b.iniciar());
  EXPECT_FALSE(b.automatico);
  // b is local to the test, so its round must end before it goes out of scope.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !b.conferindo; }, 20000));
}

TEST(IncorporarModelosNovos, SoEntramNoSubconjuntoQueExiste) {
  struct Caso {
    std::optional<QStringList> visiveis;
    QStringList novos;
    std::optional<QStringList> depois;
  };
  // No subset means that nothing is filtered, and it must stay that way: creating one with only
  // the new model would hide the rest. An empty subset also stays empty. With "a" visible and b,
  // a, c arriving, the result is a, b, c, without repeating a.
  const Caso casos[] = {
      {QStringList{"a"}, {"b", "a", "c"}, QStringList{"a", "b", "c"}},
      {std::nullopt, {"b"}, std::nullopt},
      {QStringList{}, {"b"}, QStringList{}},
      {QStringList{"a"}, {}, QStringList{"a"}},
  };
  for (const Caso &c : casos) {
    ProviderProfile p;
    p.modelosVisiveis = c.visiveis;
    incorporarModelosNovos(p, c.novos);
    EXPECT_EQ(p.modelosVisiveis, c.depois);
  }
}

// Gemini CLI in the test's npm prefix at 1.0.0 while the stand-in publishes
// 1.1.0: the start's check updates it with nobody asking, through the real
// npm; the models that appeared join the visible subset and the stored
// providers, and the notice names them.
TEST_F(Atualizador, AtualizaSozinhoPeloNpmETrazOsModelosNovos) {
  if (QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty()) GTEST_SKIP() << "npm ausente";
  ASSERT_TRUE(QFile::remove(QDir(bin()).filePath(QStringLiteral("gemini"))));
  for (const char *v : {"1.0.0", "1.1.0"})
    registro.publicar(QStringLiteral("@google/gemini-cli"), QString::fromLatin1(v),
                      pacoteNpmDeUmComando(QDir(raiz.path()).filePath(QStringLiteral("pacote-%1").arg(QString::fromLatin1(v))),
                                           QStringLiteral("@google/gemini-cli"), QStringLiteral("gemini"), QString::fromLatin1(v)),
                      {{QStringLiteral("gemini"), QStringLiteral("cli.js")}});
  // Prefix and cache sit in the test's folder, so a global install doesn't touch the machine's own
  // packages.
  const QString prefixo = QDir(raiz.path()).filePath(QStringLiteral("npm-global"));
  QProcessEnvironment env = RuntimeOficial::ambienteDoProcesso();
  npmNaPastaDoTeste(env, registro.baseUrl(), prefixo, QDir(raiz.path()).filePath(QStringLiteral("npm-cache")));
  // The prefix comes first in PATH so that the copy installed here wins over any other on the
  // machine.
  env.insert(QStringLiteral("PATH"), prefixo + QStringLiteral("/bin:") + env.value(QStringLiteral("PATH")));
  RuntimeOficial::definirAmbienteDoProcesso(env);
  {
    QProcess npm;
    npm.setProcessEnvironment(env);
    // The version is pinned because a plain install would bring 1.1.0 and leave nothing to update.
    npm.start(QStringLiteral("npm"), {QStringLiteral("install"), QStringLiteral("-g"), QStringLiteral("@google/gemini-cli@1.0.0")});
    // The registry stand-in answers in this thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return npm.state() == QProcess::NotRunning; }, 120000));
    ASSERT_EQ(npm.exitCode(), 0) << npm.readAllStandardError().toStdString();
  }
  ProviderProfile g = oficial("g", "gemini");
  // Two models are known but only one is visible. The other was hidden by choice, and the update
  // must not bring it back as if it were new.
  g.models = {QStringLiteral("gemini-2.5-pro"), QStringLiteral("gemini-2.5-flash")};
  g.modelosVisiveis = QStringList{QStringLiteral("gemini-2.5-pro")};
  estado->providers = {g};
  modelosDepois = {QStringLiteral("auto"), QStringLiteral("gemini-2.5-pro"), QStringLiteral("gemini-2.5-flash"),
                   QStringLiteral("gemini-3-pro")};

  AtualizadorDeProvedores &a = novo();
  rodar(a.iniciar());
  // The round covers the update as well as the check, hence the long limit for a real npm run.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !a.conferindo; }, 180000));
  const EstadoAtualizacaoProvedor e = a.estadoDe(QStringLiteral("gemini"));
  EXPECT_EQ(e.instalada, QStringLiteral("1.1.0")) << e.erro.toStdString();
  EXPECT_FALSE(e.disponivel);
  EXPECT_TRUE(e.erro.isEmpty());
  EXPECT_EQ(avisos, QStringList{QStringLiteral("Gemini CLI atualizado para 1.1.0 — modelos novos: ") +
                                estado->rotuloDoModelo(QStringLiteral("gemini-3-pro"), QString())});
  ASSERT_EQ(estado->providers.size(), 1);
  // Of the four models that come back, two were already known and auto is not added, which leaves
  // gemini-3-pro to join the end of the subset.
  EXPECT_EQ(estado->providers[0].modelosVisiveis, (QStringList{QStringLiteral("gemini-2.5-pro"), QStringLiteral("gemini-3-pro")}));
  // Waits for pending writes, so that the providers are read back with the new subset in place.
  rodar(store->gravado());
  const QList<ProviderProfile> guardados = store->loadProviders();
  ASSERT_EQ(guardados.size(), 1);
  EXPECT_EQ(guardados[0].modelosVisiveis, estado->providers[0].modelosVisiveis);
}
