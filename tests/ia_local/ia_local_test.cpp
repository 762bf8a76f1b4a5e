/*
 * Drives the IaLocal coordinator from start-up to shutdown against an AppState in a temporary
 * home, with a real llama server doing the work where an engine is needed. The fixture points
 * HOME, the server path and the port picker at test values, and the tests then call the
 * coordinator's coroutines and look at what they leave behind: engine state, config.json,
 * motor.pid, registered providers, session keys and notices. Most scenarios need iniciar first,
 * since it loads the config and opens the way for saving. Waiting runs the event loop, so signals
 * and suspended coroutines go on meanwhile. The first few tests need no fixture and pin down pure
 * functions.
 */
#include "core/conversa/com_estado.h"
#include "data/base/console.h"
#include "ia_local/ia_local.h"
#include "ia_local/processo_do_motor.h"
#include "support/motor_de_teste.h"

#include <QTcpServer>
#include <QTest>

namespace {

// Binding to port 0 lets the system choose an unused port. The listening socket is closed when the
// function returns, which releases the number for the engine to bind.
int portaLivre() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

// Polls the condition while processing events, so coroutines, timers and process signals advance
// during the wait. It gives false after 30 seconds by default, which is why callers wrap it in an
// assertion.
template <class F> bool ate(F pronto, int ms = 30000) { return QTest::qWaitFor(pronto, ms); }

// A file that can't be opened reads as empty, the same as an empty file. Callers that parse the
// result as JSON therefore get an exception for a missing file.
QByteArray lerArquivo(const QString &caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the missing parent folders first, since QFile does not. A failed assertion leaves this
// helper but not the calling test, which goes on to its next line.
void escrever(const QString &caminho, const QByteArray &conteudo) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
  f.write(conteudo);
}

// A GGUF header of a large llama model: 80 layers, 8 KV heads of 128, in a
// sparse file of `bytes`, so it is as big on the disk as the model it names.
void modeloEnorme(const QString &caminho, qint64 bytes) {
  QByteArray b("GGUF");
  // Appends the bytes in the host's order, which is GGUF's little-endian layout on a little-endian
  // machine.
  const auto u32 = [&b](quint32 v) { b.append(reinterpret_cast<const char *>(&v), 4); };
  const auto u64 = [&b](quint64 v) { b.append(reinterpret_cast<const char *>(&v), 8); };
  const auto texto = [&](const QByteArray &t) {
    u64(quint64(t.size()));
    b.append(t);
  };
  // A metadata pair is key, type tag, value; tag 4 marks an unsigned 32-bit integer.
  const auto numero = [&](const QByteArray &chave, quint32 v) {
    texto(chave);
    u32(4);
    u32(v);
  };
  // Version, tensor count, pair count. The 5 must match the entries below, one text and four
  // numbers, because a reader takes as many pairs as are announced here.
  u32(3);
  u64(0);
  u64(5);
  texto("general.architecture");
  u32(8);
  texto("llama");
  numero("llama.block_count", 80);
  // Width 8192 over 64 heads gives 128 per head. With 8 KV heads, a key and a value of 128 and 2
  // bytes each, a layer takes 8 x 256 x 2 = 4096 bytes per token, and 80 layers take 327,680.
  numero("llama.embedding_length", 8192);
  numero("llama.attention.head_count", 64);
  numero("llama.attention.head_count_kv", 8);
  escrever(caminho, b);
  QFile f(caminho);
  // Growing the file leaves a hole after the header, so its reported size is `bytes` while the
  // written content stays small.
  ASSERT_TRUE(f.resize(bytes));
}

// The two refusals are compared word for word, because they tell apart a local AI that is switched
// off and one that is on without a working engine.
const QString kDesligada = QStringLiteral("A IA local está desligada. Escolha outro modelo no topo da conversa.");
const QString kParou =
    QStringLiteral("O motor da IA local parou. Religue a IA local ou escolha outro modelo no topo da conversa.");

// Gives each test a coordinator on a fresh state, not started yet: the tests call iniciar
// themselves, after placing the files that the start should find.
class Coordenador : public ComEstado {
protected:
  void SetUp() override {
    ComEstado::SetUp();
    // These two containers are static and outlive a test, so they are emptied both before and
    // after it; a leftover entry would show up as a provider or key of the next test.
    AppState::provedoresQueSaemDoAr.clear();
    AppState::chavesDaSessao.clear();
    criar();
    ia = std::make_unique<IaLocal>(*estado);
    ia->ambiente = QProcessEnvironment::systemEnvironment();
    ia->ambiente.insert(QStringLiteral("HOME"), home());
    ia->ambiente.insert(QStringLiteral("VEXORA_LLAMA_SERVER"), motorDeTeste::servidor(VEXORA_CACHE_DO_MOTOR));
    // A models folder set on the developer's machine would add entries to the model list and upset
    // the counts.
    ia->ambiente.remove(QStringLiteral("OLLAMA_MODELS"));
    // Assigned after the edits above, so the engine gets the same home and server path as the
    // coordinator.
    ia->motor.ambiente = ia->ambiente;
    ia->motor.acharPorta = [] { return portaLivre(); };
    // The short intervals keep the waits for loading and for the routing brief.
    ia->motor.intervaloDeCarga = std::chrono::milliseconds(50);
    ia->olharDoDesvio = std::chrono::milliseconds(20);
  }
  // The engine is stopped while the coordinator still exists, and the coordinator goes before the
  // base fixture tears down the state it was built on. The check covers a set-up that ended before
  // creating it.
  void TearDown() override {
    if (ia) rodar(ia->motor.desligar());
    ia.reset();
    AppState::provedoresQueSaemDoAr.clear();
    AppState::chavesDaSessao.clear();
    ComEstado::TearDown();
  }
  QString pastaIa(const QString &rel = {}) const { return suporte(QStringLiteral("ia_local/") + rel); }
  // The place where models are found while pastaDeModelos is left empty.
  QString modelos(const QString &rel = {}) const { return home(QStringLiteral("VexoraIA/modelos/") + rel); }
  // QFile::copy neither creates folders nor replaces an existing file, so a destination in use has
  // to be removed first.
  void copiarModelo(const QString &destino) {
    QDir().mkpath(QFileInfo(destino).absolutePath());
    ASSERT_TRUE(QFile::copy(motorDeTeste::modelo(VEXORA_CACHE_DO_MOTOR, "teste-minimo"), destino));
  }
  // A local profile as an earlier run could have stored it: the right id, with an address and
  // model that no engine started here has.
  ProviderProfile local() const {
    ProviderProfile p;
    p.id = QStringLiteral("vexora-local");
    p.presetId = QStringLiteral("vexora-local");
    p.baseUrl = QStringLiteral("http://127.0.0.1:1/v1");
    p.model = QStringLiteral("x");
    return p;
  }

  // Held by pointer so that a test can replace the coordinator and play a second run of the
  // program on the same files.
  std::unique_ptr<IaLocal> ia;
};

} // namespace

// The rules differ by key. The text "true" is not a boolean and counts as false, null becomes an
// empty text, the number 12 becomes "12", 4096.9 is cut to 4096, and the number 5 among the
// licences becomes "5".
TEST(ConfigIaLocalLeitura, RegrasDeCadaChave) {
  const ConfigIaLocal c = ConfigIaLocal::deJson(Json::parse(
      R"({"ativo":"true","pastaDeModelos":null,"modeloAtivo":12,"contexto":4096.9,"nuvemQuandoNaoAguentar":true,"licencasAceitas":["b|MIT",5,"a|x"]})"));
  EXPECT_FALSE(c.ativo);
  EXPECT_EQ(c.pastaDeModelos, QString());
  EXPECT_EQ(c.modeloAtivo, QStringLiteral("12"));
  EXPECT_EQ(c.contexto, 4096);
  EXPECT_TRUE(c.nuvemQuandoNaoAguentar);
  EXPECT_FALSE(c.preferirCuda);
  EXPECT_EQ(c.licencasAceitas, (QSet<QString>{"b|MIT", "5", "a|x"}));
  // Licences are written sorted, "5", "a|x", "b|MIT", although they came in another order and live
  // in an unordered set. The same config thus gives the same text.
  EXPECT_EQ(c.paraJson().dump(),
            R"({"ativo":false,"pastaDeModelos":"","modeloAtivo":"12","contexto":4096,"nuvemQuandoNaoAguentar":true,"preferirCuda":false,"licencasAceitas":["5","a|x","b|MIT"]})");
  EXPECT_EQ(ConfigIaLocal::deJson(Json::object()), ConfigIaLocal());
  // Here a wrong type is an error and not a default: a context given as text, licences given as an
  // object, or a root that is no object.
  for (const char *ruim : {R"({"contexto":"8192"})", R"({"licencasAceitas":{"a":1}})", "[]"})
    EXPECT_THROW(ConfigIaLocal::deJson(Json::parse(ruim)), std::runtime_error) << ruim;
}

// The limit is tested on the value before rounding: 9.96 is below ten, keeps one decimal and
// rounds to "10.0", while 10 itself is written without a decimal.
TEST(VelocidadeLegivel, UmaCasaAbaixoDeDez) {
  const std::pair<double, const char *> casos[] = {
      {9.96, "10.0 tokens/s"}, {10, "10 tokens/s"}, {12.6, "13 tokens/s"}, {4.2, "4.2 tokens/s"}, {5266.08, "5266 tokens/s"}};
  for (const auto &[v, t] : casos) EXPECT_EQ(velocidadeLegivel(v), QString::fromUtf8(t)) << v;
  // NaN is not below ten, so it must come out like the larger values, without a decimal point.
  EXPECT_FALSE(velocidadeLegivel(std::nan("")).contains(u'.'));
}

// A single core still gets one thread. In the table one core stays free from 2 to 5 cores, two
// stay free at 6, 9 and 10, and from 10 cores on the count is held at 8.
TEST(ThreadsDoMotor, PorNucleos) {
  const std::pair<int, int> casos[] = {{1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 4}, {9, 7}, {10, 8}, {16, 8}, {64, 8}};
  for (const auto &[n, t] : casos) EXPECT_EQ(threadsDoMotor(n), t) << n;
}

// An unreadable "config.json" (truncated, or a "contexto" as text) ends no
// step of the start-up: the routing still answers, the stored provider of
// an earlier run is swept, and the text is kept aside before the first save.
TEST_F(Coordenador, InicioSegueDepoisDeUmPassoQueFalha) {
  // The notice expected for c1 says that the conversation goes on in Vexora, so a profile for that
  // service has to be stored before the start.
  rodar(estado->saveProvider(perfil(QStringLiteral("casa"), QStringLiteral("Vexora"), QStringLiteral("vexora"))));
  rodar(estado->saveProvider(local()));
  Conversation c = conversa(QStringLiteral("c1"), QStringLiteral("vexora-local"), QStringLiteral("x"));
  rodar(db->upsertConversation(c));
  estado->conversations = {c};
  // The text breaks off inside a string, after a complete "ativo":true. The config must still end
  // up off, which shows that nothing is taken from a file that fails to parse.
  const QByteArray ilegivel = R"({"ativo":true,"licencasAceitas":["org/m|MIT"],"pastaDeModelos":"/meus)";
  escrever(pastaIa(QStringLiteral("config.json")), ilegivel);
  // A "motor.pid" that cannot be read: a folder in its place.
  QDir().mkpath(pastaIa(QStringLiteral("motor.pid")));
  // Created before the start, so that the lines logged by the failing steps are captured.
  console::Captura captura;
  rodar(ia->iniciar());
  EXPECT_TRUE(captura.linhas().join(u'\n').contains(QStringLiteral("[ia-local] iniciar: config.json: ")))
      << captura.linhas().join(u'\n').toStdString();
  EXPECT_TRUE(captura.linhas().join(u'\n').contains(QStringLiteral("[ia-local] iniciar: motor.pid: ")));
  EXPECT_FALSE(ia->config.ativo);
  EXPECT_TRUE(AppState::provedoresQueSaemDoAr.contains(QStringLiteral("vexora-local")));
  for (const ProviderProfile &p : estado->providers) EXPECT_NE(p.id, QStringLiteral("vexora-local"));
  EXPECT_EQ(estado->avisoDoMotor(QStringLiteral("c1")), QStringLiteral("IA local desligada — continuando no Vexora."));
  EXPECT_EQ(lerArquivo(pastaIa(QStringLiteral("config.json.ilegivel"))), ilegivel);
  // The save replaces config.json with the defaults now in memory. The copy must stay byte for
  // byte as it was, since it is then the last record of the user's folder and accepted licences.
  rodar(ia->salvar());
  EXPECT_EQ(lerArquivo(pastaIa(QStringLiteral("config.json.ilegivel"))), ilegivel);
  EXPECT_EQ(ConfigIaLocal::deJson(Json::parse(lerArquivo(pastaIa(QStringLiteral("config.json"))).toStdString())),
            ConfigIaLocal());
  // A second start does nothing.
  const int antes = avisos;
  rodar(ia->iniciar());
  EXPECT_EQ(avisos, antes);
}

TEST_F(Coordenador, SalvarAntesDeIniciarNadaEVariosSalvamentosOUltimoVence) {
  int avisosDaIa = 0;
  QObject::connect(ia.get(), &IaLocal::mudou, [&] { ++avisosDaIa; });
  // Before iniciar the config in memory holds defaults. Writing it at this point would replace a
  // stored config that has not been read yet.
  rodar(ia->salvar());
  EXPECT_FALSE(QFile::exists(pastaIa(QStringLiteral("config.json"))));
  EXPECT_EQ(avisosDaIa, 0);
  rodar(ia->iniciar());
  // The saves are started without awaiting one another, so they can overlap. Round i sets the
  // context to 1000 + i and adds one licence, which makes it visible which save won.
  std::vector<QCoro::Task<void>> salvando;
  for (int i = 0; i < 20; ++i) {
    ia->config.contexto = 1000 + i;
    ia->config.licencasAceitas.insert(QStringLiteral("r%1|L").arg(i));
    salvando.push_back(ia->salvar());
  }
  // A missing or incomplete file makes the parser throw. That is turned into an empty result so
  // that the wait below tries again.
  const auto lido = [&]() -> std::optional<ConfigIaLocal> {
    try {
      return ConfigIaLocal::deJson(Json::parse(lerArquivo(pastaIa(QStringLiteral("config.json"))).toStdString()));
    } catch (...) {
      return std::nullopt;
    }
  };
  // 1019 is 1000 + 19, the last round. The comparison after it covers the whole config, so the
  // twenty licences must have reached the disk too.
  ASSERT_TRUE(ate([&] { return lido() && lido()->contexto == 1019; }));
  EXPECT_EQ(*lido(), ia->config);
  for (const QString &f : QDir(pastaIa()).entryList(QDir::Files)) EXPECT_FALSE(f.endsWith(u".tmp")) << f.toStdString();
}

// Without a model, ativar returns normally and reports through the engine's state and message. The
// switch is checked on disk as well, since a stored "on" would make the next start try again.
TEST_F(Coordenador, SemModeloNaoLigaEVoltaADesligada) {
  rodar(ia->iniciar());
  rodar(ia->ativar());
  EXPECT_EQ(ia->motor.estado, EstadoDoMotor::erro);
  EXPECT_EQ(ia->motor.mensagem, QStringLiteral("Baixe um modelo do catálogo para ligar a IA local."));
  EXPECT_FALSE(ia->config.ativo);
  EXPECT_FALSE(ConfigIaLocal::deJson(Json::parse(lerArquivo(pastaIa(QStringLiteral("config.json"))).toStdString())).ativo);
}

// The routing has three answers: nothing, when the turn can go ahead with its own profile; a
// refusal text to show; or another profile and model with an empty refusal.
TEST_F(Coordenador, DesvioPorCaso) {
  rodar(ia->iniciar());
  ProviderProfile outro = perfil(QStringLiteral("p1"), QStringLiteral("m1"));
  // A profile of another provider is left alone, whatever the state of the local AI.
  EXPECT_FALSE(rodar(ia->_desvioNaGeracao(outro, QStringLiteral("m1"))));
  auto r = rodar(ia->_desvioNaGeracao(local(), QStringLiteral("x")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->recusa, kDesligada);
  // The cloud fallback needs a service profile with a model.
  ia->config.nuvemQuandoNaoAguentar = true;
  EXPECT_EQ(rodar(ia->_desvioNaGeracao(local(), QStringLiteral("x")))->recusa, kDesligada);
  // The same call now has somewhere to go: the fallback is allowed and a service profile with a
  // model exists.
  rodar(estado->saveProvider(perfil(QStringLiteral("casa"), QStringLiteral("Vexora"), QStringLiteral("vexora"))));
  r = rodar(ia->_desvioNaGeracao(local(), QStringLiteral("x")));
  EXPECT_EQ(r->profile.id, QStringLiteral("casa"));
  EXPECT_EQ(r->modelo, QStringLiteral("Vexora"));
  EXPECT_TRUE(r->recusa.isEmpty());
  // On, but with nothing to serve: the engine's refusal.
  ia->config.nuvemQuandoNaoAguentar = false;
  // Setting the flag directly, without ativar, gives a local AI that is on with no engine behind
  // it. The models folder is empty, so nothing can be started and the text is the one for a
  // stopped engine.
  ia->config.ativo = true;
  EXPECT_EQ(rodar(ia->_desvioNaGeracao(local(), QStringLiteral("x")))->recusa, kParou);
}

TEST_F(Coordenador, RemoverSoDaPastaPropriaComTodasAsPartes) {
  rodar(ia->iniciar());
  // The names run from M-00001-of-00003 to M-00003-of-00003, the parts of one split model.
  for (int i = 1; i <= 3; ++i) escrever(modelos(QStringLiteral("org/rep/M-0000%1-of-00003.gguf").arg(i)), "GGUF");
  escrever(modelos(QStringLiteral("org/outro.gguf")), "GGUF");
  escrever(modelos(QStringLiteral("ativo.gguf")), "GGUF");
  escrever(home(QStringLiteral(".lmstudio/models/l.gguf")), "GGUF");
  escrever(home(QStringLiteral("fora/segredo.gguf")), "GGUF");
  // A link inside the models folder to a folder outside it.
  ASSERT_TRUE(QFile::link(home(QStringLiteral("fora")), modelos(QStringLiteral("atalho"))));
  rodar(ia->atualizarModelosNoPc());
  // Four entries: the split model counted once, outro, ativo and the LM Studio one. The file
  // behind the link is not listed.
  ASSERT_EQ(ia->modelosNoPc.size(), 4);
  ia->config.modeloAtivo = modelos(QStringLiteral("ativo.gguf"));
  const ModeloNoPc ativo{modelos(QStringLiteral("ativo.gguf")), QStringLiteral("ativo.gguf"), 4, OrigemDoModelo::vexora};
  const ModeloNoPc lm{home(QStringLiteral(".lmstudio/models/l.gguf")), QStringLiteral("l.gguf"), 4,
                      OrigemDoModelo::lmStudio};
  const ModeloNoPc porLink{modelos(QStringLiteral("atalho/segredo.gguf")), QStringLiteral("segredo.gguf"), 4,
                           OrigemDoModelo::vexora};
  // Three reasons to refuse: the model in use, a model that belongs to another program, and a path
  // that looks as if it were in the models folder but resolves outside it through the link.
  for (const ModeloNoPc &m : {ativo, lm, porLink}) {
    EXPECT_FALSE(rodar(ia->remover(m))) << m.caminho.toStdString();
    EXPECT_TRUE(QFile::exists(m.caminho)) << m.caminho.toStdString();
  }
  // The entry carries the first part's path and the size of the three together, 3 x 4 bytes.
  // Removing it has to delete the other parts too.
  const ModeloNoPc partido{modelos(QStringLiteral("org/rep/M-00001-of-00003.gguf")), QStringLiteral("M-00001-of-00003.gguf"),
                           12, OrigemDoModelo::vexora};
  EXPECT_TRUE(rodar(ia->remover(partido)));
  EXPECT_FALSE(QDir(modelos(QStringLiteral("org/rep"))).exists());
  EXPECT_TRUE(QFile::exists(modelos(QStringLiteral("org/outro.gguf"))));
  // The list has been refreshed by remover itself; no new scan is requested here.
  EXPECT_EQ(ia->modelosNoPc.size(), 3);
  // The folder empties up to, not including, the models folder.
  const ModeloNoPc outro{modelos(QStringLiteral("org/outro.gguf")), QStringLiteral("outro.gguf"), 4, OrigemDoModelo::vexora};
  EXPECT_TRUE(rodar(ia->remover(outro)));
  EXPECT_FALSE(QDir(modelos(QStringLiteral("org"))).exists());
  EXPECT_TRUE(QDir(modelos()).exists());
}

// The real engine through the coordinator: on, registered as "Vexora Local"
// with its key in memory only, routed, fallen, started again by the next
// turn's routing, and off with nothing left running.
TEST_F(Coordenador, LigaRegistraCaiReligaEDesliga) {
  copiarModelo(modelos(QStringLiteral("Teste Mínimo.gguf")));
  // 40 GiB, a candidate that the automatic choice has to pass over. The qint64 matters, as the
  // product does not fit in an int.
  modeloEnorme(modelos(QStringLiteral("Enorme-70B-Q4_K_M.gguf")), 40 * (qint64(1) << 30));
  rodar(ia->iniciar());
  rodar(ia->ativar());
  ASSERT_EQ(ia->motor.estado, EstadoDoMotor::ligado) << ia->motor.mensagem.toStdString();
  EXPECT_TRUE(ia->config.ativo);
  // Turning on measured this computer: the model that fits, threads for its
  // cores, no GPU layers without a card.
  ASSERT_TRUE(ia->perfil);
  EXPECT_EQ(ia->config.modeloAtivo, modelos(QStringLiteral("Teste Mínimo.gguf")));
  EXPECT_EQ(ia->motor.pedido->threads, threadsDoMotor(ia->perfil->nucleosFisicos));
  EXPECT_EQ(ia->motor.pedido->camadasNaGpu, ia->perfil->melhorGpu() ? 999 : 0);
  // The alias drops the extension, goes to lower case and puts a hyphen for the space and for the
  // accented letter: "Teste Mínimo.gguf" becomes "teste-m-nimo".
  EXPECT_EQ(ia->motor.pedido->apelido, QStringLiteral("teste-m-nimo"));
  // Searches the state anew at each call, because the profile appears, changes and disappears as
  // the engine starts and stops.
  const auto registrado = [&]() -> std::optional<ProviderProfile> {
    for (const ProviderProfile &p : estado->providers)
      if (p.id == QStringLiteral("vexora-local")) return p;
    return std::nullopt;
  };
  ASSERT_TRUE(registrado());
  EXPECT_EQ(registrado()->name, QStringLiteral("Vexora Local"));
  EXPECT_EQ(registrado()->baseUrl, ia->motor.baseUrl());
  EXPECT_EQ(registrado()->models, QStringList{QStringLiteral("teste-m-nimo")});
  EXPECT_FALSE(registrado()->supportsVision);
  EXPECT_EQ(AppState::chavesDaSessao.value(QStringLiteral("vexora-local")), ia->motor.chave);
  EXPECT_EQ(rodar(estado->keyOf(QStringLiteral("vexora-local"))), ia->motor.chave);
  EXPECT_FALSE(QString::fromUtf8(lerArquivo(suporte(QStringLiteral("preferencias.json")))).contains(ia->motor.chave));

  ProviderProfile salvo = *registrado();
  // A profile that already matches the running engine needs no detour.
  EXPECT_FALSE(rodar(ia->_desvioNaGeracao(salvo, salvo.model)));
  // A caller may hold a profile from before a restart. The routing answers with the address
  // registered now, so the turn does not go to the old port.
  ProviderProfile velho = salvo;
  velho.baseUrl = QStringLiteral("http://127.0.0.1:1/v1");
  EXPECT_EQ(rodar(ia->_desvioNaGeracao(velho, salvo.model))->profile.baseUrl, salvo.baseUrl);

  // The engine falls: a notice on each conversation on it, once.
  Conversation c1 = conversa(QStringLiteral("c1"), QStringLiteral("vexora-local"), salvo.model);
  Conversation c2 = conversa(QStringLiteral("c2"), QStringLiteral("p1"), QStringLiteral("m1"));
  estado->conversations = {c1, c2};
  estado->current = c1;
  const QString chaveAntes = ia->motor.chave;
  const int portaAntes = *ia->motor.porta;
  // The first line of motor.pid is the process id. Killing the process from outside, without
  // desligar, makes the coordinator meet an exit it did not ask for.
  const qint64 pid = lerArquivo(pastaIa(QStringLiteral("motor.pid"))).split('\n').first().toLongLong();
  ASSERT_TRUE(processoDoMotor::matar(pid));
  // The exit is noticed through the event loop, so the new state has to be waited for.
  ASSERT_TRUE(ate([&] { return ia->motor.estado == EstadoDoMotor::erro; }));
  EXPECT_EQ(estado->avisoDoMotor(QStringLiteral("c1")), kParou);
  EXPECT_FALSE(estado->avisoDoMotor(QStringLiteral("c2")));

  // The next turn's routing starts it again on a new key, its profile anew.
  const auto rota = rodar(ia->_desvioNaGeracao(salvo, salvo.model));
  ASSERT_TRUE(rota);
  EXPECT_TRUE(rota->recusa.isEmpty());
  EXPECT_EQ(ia->motor.estado, EstadoDoMotor::ligado);
  EXPECT_NE(ia->motor.chave, chaveAntes);
  EXPECT_EQ(rota->profile.baseUrl, ia->motor.baseUrl());
  EXPECT_EQ(AppState::chavesDaSessao.value(QStringLiteral("vexora-local")), ia->motor.chave);
  Q_UNUSED(portaAntes);

  // Off: no process, no provider, the conversation refused (no fallback).
  const qint64 pid2 = lerArquivo(pastaIa(QStringLiteral("motor.pid"))).split('\n').first().toLongLong();
  rodar(ia->desativar());
  EXPECT_FALSE(processoDoMotor::identidade(pid2));
  EXPECT_EQ(ia->motor.estado, EstadoDoMotor::desligado);
  EXPECT_FALSE(registrado());
  EXPECT_FALSE(AppState::chavesDaSessao.contains(QStringLiteral("vexora-local")));
  // The notice changes with the reason: c1 said that the engine had stopped, and now says that the
  // local AI is off.
  EXPECT_EQ(estado->avisoDoMotor(QStringLiteral("c1")), kDesligada);
  EXPECT_EQ(rodar(ia->_desvioNaGeracao(salvo, salvo.model))->recusa, kDesligada);
}

// A restart with the local AI on starts the engine by itself.
TEST_F(Coordenador, ReinicioComIaLigadaLigaSozinho) {
  copiarModelo(modelos(QStringLiteral("m.gguf")));
  // Only the switch is stored. The model is not named, so the start has to choose the one in the
  // folder by itself.
  escrever(pastaIa(QStringLiteral("config.json")), R"({"ativo":true})");
  rodar(ia->iniciar());
  // The start of the program does not have to wait for the engine to load, so running and
  // registered are each waited for.
  ASSERT_TRUE(ate([&] { return ia->motor.estado == EstadoDoMotor::ligado; })) << ia->motor.mensagem.toStdString();
  ASSERT_TRUE(ate([&] {
    for (const ProviderProfile &p : estado->providers)
      if (p.id == QStringLiteral("vexora-local")) return true;
    return false;
  }));
}

// Two quick flips: off while the start still waits for its engine ends off,
// with no process left and the first call returning without a failure.
TEST_F(Coordenador, DesligarDuranteALigacaoNaoDeixaProcesso) {
  copiarModelo(modelos(QStringLiteral("m.gguf")));
  rodar(ia->iniciar());
  bool ligou = false;
  // The lambda is kept in a variable because the coroutine reaches its captures through the lambda
  // object, which must live until the coroutine ends.
  auto corpo = [&]() -> QCoro::Task<void> {
    co_await ia->ativar();
    ligou = true;
  };
  auto ligando = corpo();
  // Waits until the process exists but is not ready yet, the moment at which a stop crosses an
  // unfinished start.
  ASSERT_TRUE(ate([&] { return ia->motor.estado == EstadoDoMotor::ligando && QFile::exists(pastaIa(QStringLiteral("motor.pid"))); }));
  const qint64 pid = lerArquivo(pastaIa(QStringLiteral("motor.pid"))).split('\n').first().toLongLong();
  rodar(ia->desativar());
  // If the interrupted ativar threw or hung, the flag would stay false and this wait would run
  // out.
  ASSERT_TRUE(ate([&] { return ligou; }));
  EXPECT_EQ(ia->motor.estado, EstadoDoMotor::desligado);
  EXPECT_FALSE(ia->config.ativo);
  EXPECT_FALSE(processoDoMotor::identidade(pid));
  // The interrupted start must not register its provider after the stop has gone through.
  for (const ProviderProfile &p : estado->providers) EXPECT_NE(p.id, QStringLiteral("vexora-local"));
}

// Each header is read once per path, an unreadable one kept as none; the
// model's figures come from its header and the verdict needs a profile.
TEST_F(Coordenador, CabecalhosUmaVezPorCaminhoEVereditos) {
  copiarModelo(modelos(QStringLiteral("pequeno.gguf")));
  // The magic is right but the version that follows is zero, so the file is listed as a model
  // while its header gives nothing.
  escrever(modelos(QStringLiteral("quebrado.gguf")), "GGUF" + QByteArray(100, '\0'));
  modeloEnorme(modelos(QStringLiteral("Enorme-70B-Q4_K_M.gguf")), 40 * (qint64(1) << 30));
  rodar(ia->iniciar());
  rodar(ia->atualizarModelosNoPc());
  // The broken file counts too. value() gives an empty result for an absent path as well, so this
  // size is what shows that the failure was stored.
  ASSERT_EQ(ia->cabecalhos.size(), 3);
  const auto cabecalho = [&](const char *nome) { return ia->cabecalhos.value(modelos(QString::fromLatin1(nome))); };
  EXPECT_EQ(cabecalho("pequeno.gguf"), LeitorGguf::lerAgora(modelos(QStringLiteral("pequeno.gguf"))));
  ASSERT_TRUE(cabecalho("pequeno.gguf"));
  EXPECT_FALSE(cabecalho("quebrado.gguf"));
  EXPECT_EQ(cabecalho("Enorme-70B-Q4_K_M.gguf"), (CabecalhoGguf{80, 80 * 8 * 256 * 2}));
  // The broken file mended in place is not read again.
  QFile::remove(modelos(QStringLiteral("quebrado.gguf")));
  copiarModelo(modelos(QStringLiteral("quebrado.gguf")));
  rodar(ia->atualizarModelosNoPc());
  EXPECT_FALSE(cabecalho("quebrado.gguf"));

  // ADD_FAILURE is used because a lambda that returns a value can't hold a fatal assertion; the
  // empty model lets the test go on.
  const auto modelo = [&](const char *nome) {
    for (const ModeloNoPc &m : ia->modelosNoPc)
      if (m.caminho == modelos(QString::fromLatin1(nome))) return m;
    ADD_FAILURE() << nome;
    return ModeloNoPc();
  };
  const FichaDoModelo e = ia->fichaDe(modelo("Enorme-70B-Q4_K_M.gguf"));
  EXPECT_EQ(e.bytes, 40 * (qint64(1) << 30));
  EXPECT_EQ(e.camadas, 80);
  EXPECT_EQ(e.kvBytesPorToken, 80 * 8 * 256 * 2);
  EXPECT_EQ(e.nome, QStringLiteral("Enorme-70B-Q4_K_M.gguf"));
  EXPECT_EQ(ia->fichaDe(modelo("quebrado.gguf")).camadas, std::nullopt);
  // No analysis has run, so there is no computer profile to judge against.
  EXPECT_FALSE(ia->veredito(e));
  // A catalogue entry with the same file name fills what the header lacks;
  // the header's own figures win.
  ModeloParaBaixar entrada;
  entrada.parametrosB = 7.5;
  entrada.camadas = 32;
  entrada.kvBytesPorToken = 4096;
  // The first file sits in a subfolder of the catalogue entry, so the match has to be made on the
  // last part of the path.
  entrada.arquivos = {ArquivoDoModelo{QStringLiteral("sub/quebrado.gguf")}, ArquivoDoModelo{QStringLiteral("Enorme-70B-Q4_K_M.gguf")}};
  ia->catalogo = {entrada};
  const FichaDoModelo doCatalogo = ia->fichaDe(modelo("quebrado.gguf"));
  EXPECT_EQ(doCatalogo.parametrosB, 7.5);
  EXPECT_EQ(doCatalogo.camadas, 32);
  EXPECT_EQ(doCatalogo.kvBytesPorToken, 4096);
  // The header gives 80 layers and its own cache size, which beat the entry's 32 and 4096. It has
  // no parameter count, so 7.5 comes from the catalogue.
  const FichaDoModelo ambos = ia->fichaDe(modelo("Enorme-70B-Q4_K_M.gguf"));
  EXPECT_EQ(ambos.parametrosB, 7.5);
  EXPECT_EQ(ambos.camadas, 80);
  EXPECT_EQ(ambos.kvBytesPorToken, 80 * 8 * 256 * 2);
  // Keeps the made-up entry out of the verdict and the automatic choice below.
  ia->catalogo.clear();

  rodar(ia->analisar());
  ASSERT_TRUE(ia->perfil);
  // At 4096 tokens the cache takes 327,680 x 4096 bytes, 1.25 GiB on top of the 40 GiB file.
  ia->config.contexto = 4096;
  EXPECT_EQ(ia->veredito(e), avaliarCabimento(e, *ia->perfil, 4096));
  EXPECT_EQ(ia->veredito(e)->selo, Selo::naoCabe);
  EXPECT_EQ(ia->_escolherAutomatico()->caminho, modelos(QStringLiteral("pequeno.gguf")));
}

// One analysis at a time; a models folder not made yet is measured at its
// nearest existing parent.
TEST_F(Coordenador, AnalisarUmaDeCadaVezNaPastaQueExiste) {
  rodar(ia->iniciar());
  ia->config.pastaDeModelos = home(QStringLiteral("ainda/nao/existe"));
  int avisosDaIa = 0;
  QObject::connect(ia.get(), &IaLocal::mudou, [&] { ++avisosDaIa; });
  // The coroutine runs at once up to its first suspension, so the flag is set and the first signal
  // sent before the event loop turns.
  QCoro::Task<void> primeira = ia->analisar();
  EXPECT_TRUE(ia->analisando);
  EXPECT_EQ(avisosDaIa, 1);
  QCoro::Task<void> segunda = ia->analisar();
  // The second call ends on the spot and sends no signal; the first analysis stays the one in
  // progress.
  EXPECT_TRUE(segunda.isReady());
  EXPECT_EQ(avisosDaIa, 1);
  rodar(std::move(primeira));
  EXPECT_FALSE(ia->analisando);
  EXPECT_EQ(avisosDaIa, 2);
  ASSERT_TRUE(ia->perfil);
  EXPECT_TRUE(ia->perfil->discoLivre);
  EXPECT_GT(ia->perfil->ramTotal, 0);
}

// The bridge follows the local AI: loaded at start-up, up only while both
// the phone switch and the local AI are on, sees the running engine, and
// is ended first at exit; a new start keeps its identity.
TEST_F(Coordenador, PonteSegueAIaLocal) {
  // Loopback and port 0 keep the bridge off the network and away from ports in use. They are set
  // before iniciar, which loads the bridge.
  ia->ajustesDaPonte.endereco = QHostAddress::LocalHost;
  ia->ajustesDaPonte.portaTcp = 0;
  ia->ajustesDaPonte.portaDescoberta = 0;
  copiarModelo(modelos(QStringLiteral("m.gguf")));
  rodar(ia->iniciar());
  PonteDoPc &ponte = ia->ponte();
  const QString id = ponte.idDoPc();
  EXPECT_FALSE(id.isEmpty());
  EXPECT_TRUE(QFile::exists(pastaIa(QStringLiteral("ponte.json"))));
  // The switch is stored, but with the local AI off the bridge stays down.
  rodar(ponte.definirUsarNoCelular(true, ia->config.ativo));
  EXPECT_FALSE(ponte.noAr());
  EXPECT_EQ(ia->_motorParaPonte().motor, QStringLiteral("desligado"));
  EXPECT_TRUE(ia->_motorParaPonte().chave.isEmpty());

  int avisosDaIa = 0;
  QObject::connect(ia.get(), &IaLocal::mudou, [&] { ++avisosDaIa; });
  rodar(ia->ativar());
  ASSERT_EQ(ia->motor.estado, EstadoDoMotor::ligado) << ia->motor.mensagem.toStdString();
  // The bridge is already up when ativar returns, so no wait is needed.
  EXPECT_TRUE(ponte.noAr());
  EXPECT_TRUE(ponte.portaEmUso());
  const MotorParaPonte visto = ia->_motorParaPonte();
  EXPECT_EQ(visto.motor, QStringLiteral("ligado"));
  EXPECT_EQ(visto.baseUrl, QUrl(ia->motor.baseUrl()));
  EXPECT_EQ(visto.chave, ia->motor.chave);
  EXPECT_EQ(visto.modelo, ia->motor.pedido->apelido);
  // The bridge's own changes reach the coordinator's listeners.
  const int antes = avisosDaIa;
  Q_EMIT ponte.mudou();
  EXPECT_EQ(avisosDaIa, antes + 1);

  rodar(ia->desativar());
  EXPECT_FALSE(ponte.noAr());
  // Turning the local AI off takes the bridge down without touching the phone switch, so the next
  // ativar brings it back by itself.
  EXPECT_TRUE(ponte.usarNoCelular());
  rodar(ia->ativar());
  EXPECT_TRUE(ponte.noAr());
  rodar(ia->encerrar());
  EXPECT_FALSE(ponte.noAr());
  EXPECT_EQ(ia->motor.estado, EstadoDoMotor::desligado);

  // A new run: the same identity, the switch kept, up since the local AI
  // was left on.
  ia = std::make_unique<IaLocal>(*estado);
  ia->ambiente = QProcessEnvironment::systemEnvironment();
  ia->ambiente.insert(QStringLiteral("HOME"), home());
  ia->ajustesDaPonte.endereco = QHostAddress::LocalHost;
  ia->ajustesDaPonte.portaTcp = 0;
  ia->ajustesDaPonte.portaDescoberta = 0;
  // The checks after this start concern the stored identity, the two switches and the bridge; none
  // waits for an engine to be running.
  rodar(ia->iniciar());
  EXPECT_EQ(ia->ponte().idDoPc(), id);
  EXPECT_TRUE(ia->ponte().usarNoCelular());
  // Unlike desativar, encerrar stops the engine and leaves the stored switch on.
  EXPECT_TRUE(ia->config.ativo);
  EXPECT_TRUE(ia->ponte().noAr());
  rodar(ia->encerrar());
}

// A change of account brings the bridge in step: signed in with a linked
// provider and its key the relay is set up, signed out it is dropped.
TEST_F(Coordenador, TrocaDeContaLevaAPonteAoRepasse) {
  ia->ajustesDaPonte.endereco = QHostAddress::LocalHost;
  ia->ajustesDaPonte.portaTcp = 0;
  ia->ajustesDaPonte.portaDescoberta = 0;
  copiarModelo(modelos(QStringLiteral("m.gguf")));
  rodar(ia->iniciar());
  PonteDoPc &ponte = ia->ponte();
  rodar(ponte.definirUsarNoCelular(true, false));
  rodar(ia->ativar());
  ASSERT_TRUE(ponte.noAr());
  EXPECT_FALSE(ponte.contaDisponivel());
  ProviderProfile conta = perfil(QStringLiteral("conta"), QStringLiteral("m"));
  conta.qbSync = true;
  conta.baseUrl = QStringLiteral("http://127.0.0.1:1");
  rodar(estado->saveProvider(conta));
  // The relay needs the linked profile, its key and a signed-in account. The first two are put in
  // place before the account changes, so they are there when the bridge looks.
  AppState::chavesDaSessao.insert(QStringLiteral("conta"), QStringLiteral("chave-da-conta"));
  // The same account (none): nothing to follow yet.
  EXPECT_FALSE(ponte.contaDisponivel());
  estado->conta = QbAccount::fromJson(Json{{"id", "a1"}});
  // The notification with a different account sets the bridge in motion. It follows
  // asynchronously, hence the wait.
  estado->notifyListeners();
  ASSERT_TRUE(ate([&] { return ponte.contaDisponivel() && ponte.escuta(); }));
  // The key and the profile go before the account is reset and announced, so the bridge finds
  // nothing left to link to.
  AppState::chavesDaSessao.remove(QStringLiteral("conta"));
  rodar(estado->removeProvider(QStringLiteral("conta")));
  estado->conta.reset();
  estado->notifyListeners();
  ASSERT_TRUE(ate([&] { return !ponte.contaDisponivel() && !ponte.escuta(); }));
  // Losing the relay leaves the local side of the bridge up.
  EXPECT_TRUE(ponte.noAr());
  rodar(ia->encerrar());
}
