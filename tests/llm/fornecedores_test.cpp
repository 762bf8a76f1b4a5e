// The same table of streams through each transport against the stand-in:
// text, tool calls split at every few bytes, reasoning, usage, cut streams,
// HTTP failures, an error inside the stream, a stalled head, a cancel.
#include "llm/anthropic_transport.h"
#include "llm/gemini_transport.h"
#include "llm/openai_compat.h"
#include "support/rodar.h"
#include "tools/modelos/servidor_de_modelos.h"

#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using modelos::Roteiro;
using modelos::ServidorDeModelos;

namespace {

// One row of the table: how to build a transport and what its vendor's recorded answers contain.
// The tests are written once against these fields and branch on rota only where vendors really
// differ.
struct Fornecedor {
  const char *nome;
  QString rota;
  // A factory and not an instance, so each call starts with a new transport and no state from an
  // earlier answer.
  std::function<std::shared_ptr<LlmTransport>()> criar;
  QString sufixoDaBase;
  QString prefixo; // of its fixture names
  QString textoSimples;
  QString fixtureDeTexto;
  // Each vendor names its token counts differently, and the usage is expected to keep the vendor's
  // own key.
  QString chaveDeEntrada; // usage key of tokens in
};

std::vector<Fornecedor> fornecedores() {
  return {
      {"openai", QStringLiteral("chat"),
       [] { return std::make_shared<OpenAiCompat>(QStringLiteral("velorin-qb"), QStringLiteral("9.9.9")); },
       QStringLiteral("/v1"), QString(), QStringLiteral("Olá! Como posso ajudar você hoje? 🙂"),
       QStringLiteral("texto_simples"), QStringLiteral("prompt_tokens")},
      {"anthropic", QStringLiteral("anthropic"),
       [] { return std::make_shared<AnthropicTransport>(QStringLiteral("9.9.9")); }, QStringLiteral("/v1"),
       QStringLiteral("anthropic_"), QStringLiteral("Olá! Como posso ajudar? 🙂"), QStringLiteral("anthropic_texto"),
       QStringLiteral("input_tokens")},
      {"gemini", QStringLiteral("gemini"), [] { return std::make_shared<GeminiTransport>(QStringLiteral("9.9.9")); },
       QStringLiteral("/v1beta"), QStringLiteral("gemini_"), QStringLiteral("Olá! Como posso ajudar? 🙂"),
       QStringLiteral("gemini_texto"), QStringLiteral("promptTokenCount")},
  };
}

QStringList tipos(const std::vector<LlmEvent> &e) {
  QStringList t;
  for (const auto &x : e) t << x.type;
  return t;
}

// Reasoning events carry their words in a field of their own, so the field to join depends on the
// type asked for.
QString juntar(const std::vector<LlmEvent> &e, const char *tipo) {
  QString s;
  for (const auto &x : e)
    if (x.type == QLatin1String(tipo)) s += x.type == QLatin1String("reasoning") ? x.reasoning : x.text;
  return s;
}

// Runs each test once per vendor against a local server. A test queues a recorded answer, makes a
// call and checks either the events or the exception that ends the stream.
class Tabela : public ::testing::TestWithParam<Fornecedor> {
protected:
  void SetUp() override {
    ASSERT_TRUE(servidor.iniciar());
    servidor.definirEscalaDeTempo(0.01);
  }
  // The limit is set by a free function and outlives the fixture. Without this reset, the 150 ms
  // set by one test would apply to those that run after it in the same process.
  void TearDown() override { definirLimiteDaCabeca(120s); }

  const Fornecedor &f() const { return GetParam(); }
  Roteiro fixture(const QString &nome) const { return ServidorDeModelos::fixture(nome); }

  // Queues the answer before the request leaves, so the server has it ready. The transport is kept
  // in a member to stay alive while the caller reads the stream; the next call replaces it.
  FluxoLlm chamar(const Roteiro &r, const QString &chave = QStringLiteral("sk-teste")) {
    servidor.enfileirar(f().rota, r);
    PerfilDoTransporte p;
    // The base address ends in two spare slashes on purpose, so every call also checks that the
    // transport still reaches the right route.
    p.baseUrl = servidor.url() + f().sufixoDaBase + QStringLiteral("//");
    transporte = f().criar();
    return transporte->zade(chave, {OutMessage(QStringLiteral("user"), QStringLiteral("oi"))},
                            QStringLiteral("modelo-x"), ZadeOptions{}, p);
  }
  std::vector<LlmEvent> todos(const Roteiro &r) {
    auto fluxo = chamar(r);
    return rodar(fluxo.todos());
  }
  // Expects the stream to throw and hands back the exception for inspection. If it ends normally,
  // the failure is recorded here and an empty exception returned, so the caller's checks can still
  // run.
  LlmException falha(const Roteiro &r, const QString &chave = QStringLiteral("sk-teste")) {
    auto fluxo = chamar(r, chave);
    try {
      rodar(fluxo.todos());
    } catch (const LlmException &e) {
      return e;
    }
    ADD_FAILURE() << "no failure";
    return LlmException(QString());
  }

  ServidorDeModelos servidor;
  std::shared_ptr<LlmTransport> transporte;
};

} // namespace

TEST_P(Tabela, TextoEUso) {
  // 0 sends the answer in its recorded pieces; 5 cuts it every five bytes, which can fall inside
  // "á" (two bytes in UTF-8) or "🙂" (four). Text decoded piece by piece would come out damaged.
  for (int corte : {0, 5}) {
    Roteiro r = fixture(f().fixtureDeTexto);
    if (corte) r.cortarACada(corte);
    const auto e = todos(r);
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(juntar(e, "delta"), f().textoSimples) << corte;
    EXPECT_EQ(e.back().type, "done");
    ASSERT_TRUE(e.back().usage);
    EXPECT_TRUE(e.back().usage->contains(f().chaveDeEntrada.toStdString())) << e.back().usage->dump();
    EXPECT_FALSE(e.back().cortada);
    // Everything before the last event must be text. Writing i + 1 < size avoids the wrap-around
    // that size() - 1 would give on an empty list.
    for (size_t i = 0; i + 1 < e.size(); ++i) EXPECT_EQ(e[i].type, "delta");
  }
}

TEST_P(Tabela, ChamadasPartidasEmQualquerByteERaciocinio) {
  const QString nome = f().prefixo.isEmpty() ? QStringLiteral("ferramentas_em_pedacos") : f().prefixo + QStringLiteral("ferramentas");
  // At one byte per piece, each line, each JSON string and each multi-byte letter gets split; 7
  // makes the cuts fall at shifting places.
  for (int corte : {0, 1, 7}) {
    Roteiro r = fixture(nome);
    if (corte) r.cortarACada(corte);
    const auto e = todos(r);
    ASSERT_GE(e.size(), 2u);
    // All the calls arrive together in a single event just before "done", however many pieces
    // their arguments came in.
    ASSERT_EQ(e[e.size() - 2].type, "ferramentas") << tipos(e).join(u',').toStdString();
    EXPECT_EQ(e.back().type, "done");
    const auto &p = e[e.size() - 2].pedidos;
    ASSERT_GE(p.size(), 2u);
    // Checks the first and last calls because the recorded answers differ in length: the gemini
    // one has three calls, with the search last.
    EXPECT_EQ(p.front().nome, "ler_arquivo");
    EXPECT_EQ(p.front().argumentos, Json::parse(R"({"caminho":"src/main.cpp"})"));
    EXPECT_EQ(p.back().nome, "buscar_texto");
    EXPECT_EQ(p.back().argumentos, Json::parse(R"({"padrao":"ação","limite":5})"));
    for (const auto &x : p) EXPECT_FALSE(x.argumentosInvalidos);
    if (f().rota == u"gemini") {
      // Made-up ids: the call's place and the answer's serial, so the same
      // calls in another answer get other ids.
      EXPECT_TRUE(p[0].id.startsWith(u"ler_arquivo_0_")) << p[0].id.toStdString();
      EXPECT_TRUE(p[1].id.startsWith(u"ler_arquivo_1_")) << p[1].id.toStdString();
      EXPECT_TRUE(p[2].id.startsWith(u"buscar_texto_2_")) << p[2].id.toStdString();
      const auto outra = todos(r);
      EXPECT_NE(outra[outra.size() - 2].pedidos[0].id, p[0].id);
      EXPECT_EQ(juntar(e, "reasoning"), "Preciso ler dois arquivos.");
    }
    if (f().rota == u"anthropic") {
      // Here the vendor supplies the id, which must be kept as it came so that the tool's result
      // can be matched to its call.
      EXPECT_EQ(p[0].id, "toolu_01LerArquivoA");
      EXPECT_EQ(juntar(e, "reasoning"), "Preciso ler o arquivo e buscar o termo.");
      // The thinking block goes back to the vendor whole, signature included.
      ASSERT_EQ(e[e.size() - 2].blocos.size(), 1u);
      EXPECT_EQ(e[e.size() - 2].blocos[0],
                Json::parse(R"({"type":"thinking","thinking":"Preciso ler o arquivo e buscar o termo.",)"
                            R"("signature":"EqQBCgIYAhIM1gbcDa9GJwZA2b3hGgxTb21lU2lnbmF0dXJl"})"));
    }
  }
}

TEST_P(Tabela, FluxoCortado) {
  if (f().rota == u"gemini") {
    // Calls arrive whole; a cut stream just ends without usage.
    Roteiro r = fixture(QStringLiteral("gemini_texto"));
    // Drops the last recorded piece, the one with the usage. The text before it is still delivered
    // as two deltas.
    r.pedacos.removeLast();
    const auto e = todos(r);
    EXPECT_EQ(tipos(e), (QStringList{"delta", "delta", "done"}));
    EXPECT_FALSE(e.back().usage);
    return;
  }
  // These two recordings stop in the middle of a call's arguments. The call is still delivered,
  // but the incomplete JSON is dropped and the arguments stay empty.
  const auto e = todos(fixture(f().prefixo.isEmpty() ? QStringLiteral("ferramentas_cortadas") : QStringLiteral("anthropic_cortado")));
  ASSERT_EQ(tipos(e), (QStringList{"ferramentas", "done"}));
  // Delivered flagged, so the loop never runs it with half its arguments.
  EXPECT_TRUE(e[0].pedidos[0].argumentosInvalidos);
  EXPECT_TRUE(e[0].pedidos[0].argumentos.empty());
}

TEST_P(Tabela, FalhasHttpViramFrases) {
  struct Caso {
    QString fixture;
    int status;
    QString mensagem;
  };
  std::vector<Caso> casos;
  if (f().rota == u"chat") {
    // An empty message marks the case whose body is not JSON; the loop below then checks for the
    // raw page instead of a sentence.
    casos = {{QStringLiteral("erro_429"), 429,
              QStringLiteral("Rate limit reached for gpt-4o-mini in organization org-standin on requests per min (RPM): "
                             "Limit 3, Used 3, Requested 1. Please try again in 20s.")},
             {QStringLiteral("erro_500"), 500,
              QStringLiteral("The server had an error while processing your request. Sorry about that!")}};
  } else if (f().rota == u"anthropic") {
    // For this vendor, 401 and 500 get a sentence with the HTTP code ahead of the vendor's words,
    // while 429 passes on the vendor's text alone.
    casos = {{QStringLiteral("anthropic_erro_401"), 401, QStringLiteral("Chave rejeitada (HTTP 401): invalid x-api-key")},
             {QStringLiteral("anthropic_erro_429"), 429,
              QStringLiteral("This request would exceed the rate limit for your organization of 50 input tokens per "
                             "minute. Please try again later.")},
             {QStringLiteral("anthropic_erro_500"), 500, QStringLiteral("Provedor com erro (HTTP 500): Internal server error")}};
  } else {
    casos = {{QStringLiteral("gemini_erro_401"), 401,
              QStringLiteral("Request had invalid authentication credentials. Expected OAuth 2 access token, login "
                             "cookie or other valid authentication credential.")},
             {QStringLiteral("gemini_erro_chave"), 400, QStringLiteral("API key not valid. Please pass a valid API key.")},
             {QStringLiteral("gemini_erro_429"), 429,
              QStringLiteral("You exceeded your current quota, please check your plan and billing details.")}};
  }
  casos.push_back({QStringLiteral("erro_nao_json"), 502, QString()});
  for (const auto &c : casos) {
    const LlmException e = falha(fixture(c.fixture));
    EXPECT_EQ(e.status, c.status) << c.fixture.toStdString();
    if (c.mensagem.isEmpty()) {
      // With no JSON to take a message from, the body itself is the message and there are no
      // details to attach.
      EXPECT_TRUE(e.mensagem.startsWith(QStringLiteral("<html>"))) << e.mensagem.toStdString();
      EXPECT_FALSE(e.detalhes);
    } else {
      EXPECT_EQ(e.mensagem, c.mensagem) << c.fixture.toStdString();
      EXPECT_TRUE(e.detalhes);
    }
  }
  if (f().rota == u"anthropic") {
    EXPECT_EQ(falha(fixture(QStringLiteral("anthropic_erro_401"))).tipo, "authentication_error");
  }
}

TEST_P(Tabela, ErroDentroDoFluxoDepoisDoTexto) {
  auto fluxo = chamar(fixture(f().prefixo + QStringLiteral("erro_no_stream")));
  QString texto;
  try {
    while (true) {
      auto e = rodar(fluxo.proximo());
      if (!e) break;
      texto += e->text;
    }
    FAIL() << "no failure";
  } catch (const LlmException &e) {
    // The response had already begun with HTTP 200, so no failing status exists to report, even
    // though one vendor's sentence below mentions that 200.
    EXPECT_FALSE(e.status);
    const QString esperada = f().rota == u"chat"        ? QStringLiteral("The server had an error processing your request. Sorry about that!")
                             : f().rota == u"anthropic" ? QStringLiteral("Falha HTTP 200: Overloaded")
                                                        : QStringLiteral("The model is overloaded. Please try again later.");
    EXPECT_EQ(e.mensagem, esperada);
  }
  EXPECT_EQ(texto, "Começando");
}

TEST_P(Tabela, CabecaParadaECancelamentoNoMeio) {
  definirLimiteDaCabeca(150ms);
  Roteiro parado = fixture(f().fixtureDeTexto);
  // A negative delay means that the headers never arrive, so only the time limit set above can end
  // the call.
  parado.atrasoCabecalhoMs = -1;
  EXPECT_EQ(falha(parado).mensagem, "A resposta demorou demais e foi encerrada. Tente de novo.");

  // Two fragments of the answer, then the body stays open and silent.
  Roteiro pendurado = fixture(f().fixtureDeTexto);
  pendurado.pedacos = pendurado.pedacos.mid(0, 3);
  pendurado.pendurar = true;
  // Created before the call so that a disconnect cannot slip by unseen.
  QSignalSpy desistiu(&servidor, &ServidorDeModelos::clienteDesistiu);
  auto fluxo = chamar(pendurado);
  // Fires from the event loop while the test is waiting in rodar. The lambda holds a reference to
  // fluxo, which stays valid because the body never closes and the loop below goes on until the
  // cancel.
  QTimer::singleShot(100, [&fluxo] { fluxo.cancelar(); });
  int eventos = 0;
  while (rodar(fluxo.proximo())) ++eventos;
  EXPECT_LE(eventos, 3);
  // A cancelled stream stays finished: asking again gives nothing, with no hang and no exception.
  EXPECT_FALSE(rodar(fluxo.proximo()));
  // The server may have noticed the disconnect already, in which case wait alone would miss it, so
  // the count is looked at first.
  EXPECT_TRUE(desistiu.count() > 0 || desistiu.wait(2000));
}

TEST_P(Tabela, LinhaSemFimEstouraOLimite) {
  // One endless line: the call fails within bounded memory.
  const QByteArray mega(1024 * 1024, 'a');
  Roteiro r = Roteiro::texto(200, QByteArray(), "text/event-stream");
  r.pedacos.clear();
  // Nine pieces of 1 MB with "data: " only on the first and no line break anywhere: one line of 9
  // MB plus 6 bytes, just beyond the 8 MB limit. It has to be refused while still arriving, as its
  // end never comes.
  for (int i = 0; i < 9; ++i) r.pedacos.append({(i == 0 ? QByteArray("data: ") : QByteArray()) + mega, 0});
  const LlmException e = falha(r);
  EXPECT_EQ(e.mensagem, "O servidor enviou uma linha de mais de 8 MB; a resposta foi interrompida.");
}

// Names each run after its vendor, as in "openai". Google Test needs these names to be unique and
// made of letters, digits or underscores, so a new row's nome must follow that too.
INSTANTIATE_TEST_SUITE_P(Transportes, Tabela, ::testing::ValuesIn(fornecedores()),
                         [](const auto &info) { return std::string(info.param.nome); });
