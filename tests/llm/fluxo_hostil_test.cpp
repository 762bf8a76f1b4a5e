// Hostile and broken model servers, played by the stand-in on the loopback:
// endless tool-call arguments, an endless line, an endless answer, a server
// that runs far ahead of the reader, a stream that never ends. Each must end
// with a sentence, within bounded memory, keeping what had arrived, while the
// event loop keeps turning.
#include "llm/anthropic_transport.h"
#include "llm/ciclo_de_ferramentas.h"
#include "llm/gemini_transport.h"
#include "llm/http.h"
#include "llm/openai_compat.h"
#include "support/rodar.h"
#include "tools/modelos/servidor_de_modelos.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

using namespace std::chrono_literals;
using modelos::Roteiro;
using modelos::ServidorDeModelos;

namespace {

// The process's peak resident memory since the last reset, in MB.
void zerarPico() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}
qint64 picoMb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &l : f.readAll().split('\n'))
    if (l.startsWith("VmHWM:")) return l.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
  return -1;
}
qint64 residenteMb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &l : f.readAll().split('\n'))
    if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
  return -1;
}

// The process's resident memory now, in KB.
qint64 residenteKb() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  return f.readAll().split(' ').value(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

QByteArray dados(const modelos::Json &j) { return "data: " + QByteArray::fromStdString(j.dump()) + "\n\n"; }

modelos::Json delta(const std::string &texto) {
  return {{"choices", modelos::Json::array({{{"index", 0}, {"delta", {{"content", texto}}}}})}};
}

modelos::Json argumentos(const std::string &pedaco, bool inicio = false) {
  modelos::Json f = {{"arguments", pedaco}};
  modelos::Json chamada = {{"index", 0}, {"function", f}};
  if (inicio) {
    chamada["id"] = "call_1";
    chamada["function"]["name"] = "escrever_arquivo";
  }
  return {{"choices", modelos::Json::array({{{"index", 0}, {"delta", {{"tool_calls", modelos::Json::array({chamada})}}}}})}};
}

Roteiro comecoEDepois(const QList<modelos::Json> &inicio, const QByteArray &repetido, qint64 vezes = -1) {
  Roteiro r = Roteiro::eventos(inicio, false);
  r.repetindo(repetido, vezes);
  return r;
}

// Counts how long the event loop went without turning.
class Pulso {
public:
  Pulso() {
    _t.setInterval(10);
    // From now: work done before the loop first turns counts too.
    QObject::connect(&_t, &QTimer::timeout, [this] { _maior = std::max(_maior, _r.restart()); });
    _t.start();
    _r.start();
  }
  qint64 maiorIntervaloMs() const { return _maior; }

private:
  QTimer _t;
  QElapsedTimer _r;
  qint64 _maior = 0;
};

class FluxoHostil : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(servidor.iniciar());
    _tetos = tetosDoFluxo();
  }
  void TearDown() override { tetosDoFluxo() = _tetos; }

  PerfilDoTransporte perfil() const {
    PerfilDoTransporte p;
    p.id = QStringLiteral("teste");
    p.baseUrl = servidor.urlV1();
    return p;
  }

  FluxoLlm chamar() {
    OpenAiCompat t(QStringLiteral("velorin-qb"), QStringLiteral("9.9.9"));
    return t.zade(QStringLiteral("sk-teste"), {OutMessage(QStringLiteral("user"), QStringLiteral("oi"))},
                  QStringLiteral("m"), ZadeOptions{}, perfil());
  }

  // Reads to the end: the events that arrived and the failure's sentence.
  std::pair<std::vector<LlmEvent>, QString> ler(FluxoLlm fluxo) {
    std::vector<LlmEvent> eventos;
    QString falha;
    try {
      while (auto e = rodar(fluxo.proximo())) eventos.push_back(std::move(*e));
    } catch (const LlmException &e) {
      falha = e.mensagem;
    }
    return {std::move(eventos), falha};
  }

  ServidorDeModelos servidor;

private:
  TetosDoFluxo _tetos;
};

QString textoDe(const std::vector<LlmEvent> &eventos) {
  QString t;
  for (const auto &e : eventos)
    if (e.type == QLatin1String("delta")) t += e.text;
  return t;
}

} // namespace

// Arguments of a tool call that never close: the call is cut at its cap
// with a sentence, the text before it stays, memory stays flat.
TEST_F(FluxoHostil, ArgumentosQueNuncaFechamParamNoTeto) {
  tetosDoFluxo().argumentos = 2u << 20;
  servidor.enfileirar(comecoEDepois({delta("Vou escrever o arquivo."),
                                     argumentos(R"({"caminho":"a.txt","conteudo":")", true)},
                                    dados(argumentos(std::string(16 * 1024, 'x'))), 4096));
  const qint64 antes = residenteMb();
  zerarPico();
  Pulso pulso;
  auto [eventos, falha] = ler(chamar());
  EXPECT_EQ(textoDe(eventos), "Vou escrever o arquivo.");
  EXPECT_EQ(falha, QStringLiteral("A chamada da ferramenta “escrever_arquivo” passou de 2 MB de argumentos; a "
                                  "resposta foi interrompida."));
  // The stand-in floods from the same process at loopback speed: what the
  // network layer took meanwhile is bounded by the time to the cap, not by
  // the 64 MB on offer.
  EXPECT_LT(picoMb() - antes, 256) << "memória de pico";
  EXPECT_LT(pulso.maiorIntervaloMs(), 500);
}

// One line that never ends: cut at the line cap. The lines that arrived in
// the same chunk before it are read, not thrown away with it.
TEST_F(FluxoHostil, LinhaSemFimNaoLevaAsLinhasDoMesmoPedaco) {
  tetosDoFluxo().linha = 16 * 1024;
  Roteiro r = Roteiro::texto(200, dados(delta("Olá, ")) + dados(delta("tudo certo.")) + "data: {\"choices\":\"" +
                                      QByteArray(20 * 1024, 'a'),
                             "text/event-stream");
  servidor.enfileirar(r);
  auto [eventos, falha] = ler(chamar());
  EXPECT_EQ(textoDe(eventos), "Olá, tudo certo.");
  EXPECT_EQ(falha, QStringLiteral("O servidor enviou uma linha de mais de 16 KB; a resposta foi interrompida."));

  // Endless, at full speed: the same sentence, memory flat.
  tetosDoFluxo().linha = 4u << 20;
  servidor.enfileirar(comecoEDepois({delta("Começo.")}, "data: {\"choices\":\"" + QByteArray(64 * 1024, 'b'), 1024));
  const qint64 antes = residenteMb();
  zerarPico();
  auto [eventos2, falha2] = ler(chamar());
  EXPECT_EQ(textoDe(eventos2), "Começo.");
  EXPECT_EQ(falha2, QStringLiteral("O servidor enviou uma linha de mais de 4 MB; a resposta foi interrompida."));
  EXPECT_LT(picoMb() - antes, 256) << "memória de pico";
}

// An answer without end: the finished answer is bounded; what came before
// the cap is delivered.
TEST_F(FluxoHostil, RespostaSemFimParaNoTamanhoMaximo) {
  tetosDoFluxo().resposta = 100000;
  servidor.enfileirar(comecoEDepois({}, dados(delta(std::string(1000, 'z'))), 2000));
  auto [eventos, falha] = ler(chamar());
  EXPECT_EQ(falha, QStringLiteral("A resposta do modelo passou de 100000 caracteres e foi interrompida. O que "
                                  "chegou até aí foi mantido."));
  EXPECT_EQ(textoDe(eventos).size(), 100000);
}

// The stand-in in its own process: it floods while this process reads.
class ServidorAParte {
public:
  explicit ServidorAParte(const modelos::Json &fixture) {
    QFile f(_pasta.filePath(QStringLiteral("fixture.json")));
    if (f.open(QIODevice::WriteOnly)) f.write(QByteArray::fromStdString(fixture.dump()));
    f.close();
    _p.start(QStringLiteral(VEXORA_MODELOS_FAKE), {f.fileName()});
    QTest::qWaitFor([this] { return _p.canReadLine(); }, 10000);
    const QString linha = QString::fromUtf8(_p.readLine()).trimmed();
    url = linha.section(u' ', -1);
  }
  ~ServidorAParte() {
    _p.kill();
    _p.waitForFinished(3000);
  }
  QString url;

private:
  QTemporaryDir _pasta;
  QProcess _p;
};

// Reads a stream to its end in one task, as the engine does: nothing else
// gets the event loop unless the reading gives it back.
QCoro::Task<std::pair<QString, QString>> lerNumaTarefa(FluxoLlm fluxo) {
  QString texto, falha;
  try {
    for (;;) {
      std::optional<LlmEvent> e = co_await fluxo.proximo();
      if (!e) break;
      texto += e->text;
    }
  } catch (const LlmException &x) {
    falha = x.mensagem;
  }
  co_return std::make_pair(texto, falha);
}

// An endless line, and a tool call's endless arguments, from a server in
// another process writing as fast as the loopback takes it: the call ends at
// its cap with its sentence, and what this process took in meanwhile is
// bounded by that cap and the read-ahead, not by the server's speed.
TEST_F(FluxoHostil, FloodDeOutroProcessoNaoPassaDaLeituraAdiante) {
  tetosDoFluxo().linha = 2u << 20;
  tetosDoFluxo().argumentos = 2u << 20;
  struct Caso {
    const char *nome;
    modelos::Json fixture;
    QString texto;
    QString falha;
  };
  const std::vector<Caso> casos = {
      {"linha sem fim",
       {{"eventos", modelos::Json::array({delta("Começo.")})},
        {"done", false},
        {"repetir", {{"bytes", "data: {\"choices\":\"" + std::string(64 * 1024, 'b')}}}},
       QStringLiteral("Começo."),
       QStringLiteral("O servidor enviou uma linha de mais de 2 MB; a resposta foi interrompida.")},
      {"argumentos sem fim",
       {{"eventos", modelos::Json::array({delta("Vou escrever o arquivo."),
                                          argumentos(R"({"caminho":"a.txt","conteudo":")", true)})},
        {"done", false},
        {"repetir", {{"bytes", dados(argumentos(std::string(16 * 1024, 'x'))).toStdString()}}}},
       QStringLiteral("Vou escrever o arquivo."),
       QStringLiteral("A chamada da ferramenta “escrever_arquivo” passou de 2 MB de argumentos; a resposta foi "
                      "interrompida.")},
  };
  OpenAiCompat t(QStringLiteral("velorin-qb"), QStringLiteral("9.9.9"));
  // A first call warms what any call allocates once.
  servidor.enfileirar(Roteiro::eventos({delta("oi")}));
  ler(chamar());
  for (const Caso &c : casos) {
    ServidorAParte fora(c.fixture);
    ASSERT_TRUE(fora.url.startsWith(QStringLiteral("http://127.0.0.1:"))) << fora.url.toStdString();
    PerfilDoTransporte p = perfil();
    p.baseUrl = fora.url;
    const qint64 antes = residenteKb();
    // How far ahead the old reader ran depended on its race with the network
    // thread; a few rounds show it.
    for (int vez = 0; vez < 3; ++vez) {
      zerarPico();
      auto [eventos, falha] = ler(t.zade(QStringLiteral("sk-teste"),
                                         {OutMessage(QStringLiteral("user"), QStringLiteral("oi"))}, QStringLiteral("m"),
                                         ZadeOptions{}, p));
      const qint64 depois = residenteKb();
      const qint64 pico = picoMb();
      EXPECT_EQ(textoDe(eventos), c.texto) << c.nome;
      EXPECT_EQ(falha, c.falha) << c.nome;
      std::cerr << c.nome << ": RSS antes " << antes / 1024 << " MB, depois " << depois / 1024 << " MB, pico " << pico
                << " MB\n";
#if !defined(__SANITIZE_ADDRESS__) // its quarantine keeps freed pieces resident
      // What is kept (its buffer may double) plus a few pieces read ahead.
      const qint64 teto = 4 * qint64(tetosDoFluxo().linha) / 1024 + 4 * tetosDoFluxo().leituraAdiante / 1024;
      EXPECT_LT(depois - antes, teto) << c.nome << ": memória residente, KB";
      EXPECT_LT(pico * 1024 - antes, teto) << c.nome << ": memória de pico, KB";
#endif
    }
  }
}

// A model that thinks for ever, sending as fast as the system takes it,
// inside the tool loop: the loop's absolute limit fires on time, because the
// reading goes back to the event loop between chunks.
TEST_F(FluxoHostil, LimiteDoCicloDisparaNaHoraComFluxoSemFim) {
  const std::string raciocinio =
      modelos::Json{{"choices", modelos::Json::array({{{"index", 0}, {"delta", {{"reasoning_content", std::string(2000, 'r')}}}}})}}
          .dump();
  ServidorAParte fora({{"eventos", modelos::Json::array({delta("Pensando.")})},
                       {"done", false},
                       {"repetir", {{"bytes", "data: " + raciocinio + "\n\n"}}}});
  ASSERT_TRUE(fora.url.startsWith(QStringLiteral("http://127.0.0.1:"))) << fora.url.toStdString();
  // The flood would pass the answer's size first; here the time is tried.
  tetosDoFluxo().resposta = size_t(1) << 40;
  CicloDeFerramentas c;
  c.apiKey = QStringLiteral("sk-teste");
  c.transport = std::make_shared<OpenAiCompat>(QStringLiteral("velorin-qb"), QStringLiteral("9.9.9"));
  c.profile = perfil();
  c.profile.baseUrl = fora.url;
  c.modelo = QStringLiteral("m");
  c.mensagens = {OutMessage(QStringLiteral("user"), QStringLiteral("oi"))};
  c.ferramentas = {FerramentaSpec{QStringLiteral("ler_arquivo"), QStringLiteral("lê"), Json::object()}};
  c.voltas = 4;
  c.duracao = 1500ms;
  c.executarFerramenta = [](PedidoFerramenta p) -> QCoro::Task<RespostaFerramenta> {
    co_return RespostaFerramenta{p.id, p.nome, true, QStringLiteral("ok")};
  };
  Pulso pulso;
  QElapsedTimer relogio;
  relogio.start();
  const auto [texto, falha] = rodar(lerNumaTarefa(zadeComFerramentas(c)));
  EXPECT_EQ(texto, "Pensando.");
  EXPECT_TRUE(falha.startsWith(QStringLiteral("fallback_ferramentas_esgotadas"))) << falha.toStdString();
  EXPECT_GE(relogio.elapsed(), 1350);  // a coarse timer may fire 5% early
  EXPECT_LT(relogio.elapsed(), 3000);
  EXPECT_LT(pulso.maiorIntervaloMs(), 500);
}

// Usage as the vendor's own client adds it up, and the cut at the output
// limit, for each vendor.
TEST_F(FluxoHostil, UsoSomadoECorteNoTetoDeCadaFornecedor) {
  servidor.enfileirar(QStringLiteral("anthropic"), ServidorDeModelos::fixture(QStringLiteral("anthropic_teto")));
  AnthropicTransport a(QStringLiteral("9.9.9"));
  auto ea = rodar(a.zade(QStringLiteral("sk-ant-teste"), {OutMessage(QStringLiteral("user"), QStringLiteral("oi"))},
                         QStringLiteral("claude-sonnet-4-5"), ZadeOptions{}, perfil())
                      .todos());
  ASSERT_FALSE(ea.empty());
  ASSERT_EQ(ea.back().type, "done");
  EXPECT_TRUE(ea.back().cortada);
  ASSERT_TRUE(ea.back().usage);
  EXPECT_EQ(*ea.back().usage, Json::parse(R"({"input_tokens":2095,"cache_creation_input_tokens":1200,
      "cache_read_input_tokens":800,"output_tokens":64})"));

  servidor.enfileirar(QStringLiteral("anthropic"), ServidorDeModelos::fixture(QStringLiteral("anthropic_texto")));
  auto fim = rodar(a.zade(QStringLiteral("sk-ant-teste"), {OutMessage(QStringLiteral("user"), QStringLiteral("oi"))},
                          QStringLiteral("claude-sonnet-4-5"), ZadeOptions{}, perfil())
                       .todos());
  EXPECT_FALSE(fim.back().cortada);

  PerfilDoTransporte g = perfil();
  g.baseUrl = servidor.url() + QStringLiteral("/v1beta");
  servidor.enfileirar(QStringLiteral("gemini"), ServidorDeModelos::fixture(QStringLiteral("gemini_teto")));
  GeminiTransport gt(QStringLiteral("9.9.9"));
  auto eg = rodar(gt.zade(QStringLiteral("chave"), {OutMessage(QStringLiteral("user"), QStringLiteral("oi"))},
                          QStringLiteral("gemini-2.5-flash"), ZadeOptions{}, g)
                      .todos());
  ASSERT_EQ(eg.back().type, "done");
  EXPECT_TRUE(eg.back().cortada);
  servidor.enfileirar(QStringLiteral("gemini"), ServidorDeModelos::fixture(QStringLiteral("gemini_texto")));
  auto eg2 = rodar(gt.zade(QStringLiteral("chave"), {OutMessage(QStringLiteral("user"), QStringLiteral("oi"))},
                           QStringLiteral("gemini-2.5-flash"), ZadeOptions{}, g)
                       .todos());
  EXPECT_FALSE(eg2.back().cortada);

  // A whole OpenAI answer cut at its limit says so too.
  auto inteira = OpenAiCompat::_wholeJson(QByteArray(
      R"({"choices":[{"index":0,"message":{"role":"assistant","content":"Era uma"},"finish_reason":"length"}]})"));
  EXPECT_TRUE(inteira.back().cortada);
}

// A long conversation's request body is built while the window keeps
// turning, and reaches the server whole, for each vendor's form. The
// stand-in lives on its own thread here: reading 96 MB is its own work.
TEST_F(FluxoHostil, CorpoDeConversaLongaSeMontaSemPararOLaco) {
  QThread fio;
  fio.start();
  QObject ponte;
  ponte.moveToThread(&fio);
  std::unique_ptr<ServidorDeModelos> longe;
  const auto la = [&](auto f) { QMetaObject::invokeMethod(&ponte, f, Qt::BlockingQueuedConnection); };
  la([&] {
    longe = std::make_unique<ServidorDeModelos>();
    longe->iniciar();
  });
  PerfilDoTransporte p = perfil();
  p.baseUrl = longe->urlV1();

  std::vector<OutMessage> conversa;
  for (int i = 0; i < 8000; ++i)
    conversa.emplace_back(i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                          QStringLiteral("Mensagem %1 com acentuação: ").arg(i) + QString(4000, u'é'));
  OpenAiCompat openai(QStringLiteral("velorin-qb"), QStringLiteral("9.9.9"));
  AnthropicTransport anthropic(QStringLiteral("9.9.9"));
  GeminiTransport gemini(QStringLiteral("9.9.9"));
  for (LlmTransport *t : std::initializer_list<LlmTransport *>{&openai, &anthropic, &gemini}) {
    // Built on the window's thread it stalled it for 250–350 ms every time;
    // a busy machine's pause comes now and then, so the best of three runs
    // tells the two apart.
    qint64 menorPausa = std::numeric_limits<qint64>::max();
    for (int tentativa = 0; tentativa < 3 && menorPausa >= 200; ++tentativa) {
      la([&] { longe->enfileirar(Roteiro::eventos({delta("ok")})); });
      Pulso pulso;
      ler(t->zade(QStringLiteral("sk-teste"), conversa, QStringLiteral("m"), ZadeOptions{}, p));
      qsizetype corpo = 0;
      la([&] { corpo = longe->ultimo().corpo.size(); });
      EXPECT_GT(corpo, 8000 * 4000 * 2) << "corpo inteiro";
      menorPausa = std::min<qint64>(menorPausa, pulso.maiorIntervaloMs());
    }
    EXPECT_LT(menorPausa, 200) << typeid(*t).name();
  }
  la([&] { longe.reset(); });
  fio.quit();
  fio.wait();
}
