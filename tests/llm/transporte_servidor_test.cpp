#include "llm/http.h"
#include "llm/openai_compat.h"
#include "llm/provedores_locais.h"
#include "data/registros/presets.h"
#include "support/rodar.h"
#include "tools/modelos/servidor_de_modelos.h"

#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using modelos::Roteiro;
using modelos::ServidorDeModelos;

namespace {

// Reduces events to their type names, so one comparison checks both the order and the number of
// events. Tests use it with ASSERT before indexing: a shorter list then stops the test instead of
// reading past the end of the vector.
QStringList tipos(const std::vector<LlmEvent> &e) {
  QStringList t;
  for (const auto &x : e) t << x.type;
  return t;
}

// GoogleTest builds a new fixture object for each test, so queued scripts and recorded requests do
// not pass from one test to the next.
class ComServidor : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(servidor.iniciar());
    servidor.definirEscalaDeTempo(0.01);
  }
  // The limit is set through a free function and outlives the fixture. One test lowers it to 150
  // ms; restoring 120 s here, which runs after a failed assertion too, keeps that short limit out
  // of later tests.
  void TearDown() override { definirLimiteDaCabeca(120s); }

  PerfilDoTransporte perfil() const {
    PerfilDoTransporte p;
    p.id = QStringLiteral("teste");
    // The extra slashes are deliberate. The tests expect the server to see "/v1/chat/completions",
    // so the transport has to drop trailing slashes before it appends its path.
    p.baseUrl = servidor.urlV1() + QStringLiteral("//");
    return p;
  }

  // The transport is a local that is destroyed on return, while the stream is read later by the
  // caller. The stream must therefore carry all it needs and hold no reference to the transport or
  // to the temporary profile.
  FluxoLlm chamar(const QString &chave = QStringLiteral("sk-teste")) {
    OpenAiCompat t(QStringLiteral("velorin-qb"), QStringLiteral("9.9.9"));
    return t.zade(chave, {OutMessage(QStringLiteral("user"), QStringLiteral("oi"))}, QStringLiteral("m"), ZadeOptions{},
                  perfil());
  }

  // For scripts that should succeed. The script is queued before the stream is read, and the whole
  // stream is drained; an LlmException is not caught here and fails the calling test.
  std::vector<LlmEvent> roteiro(const Roteiro &r) {
    servidor.enfileirar(r);
    auto fluxo = chamar();
    return rodar(fluxo.todos());
  }

  // For scripts that should fail: drains the stream and hands back a copy of the exception, so the
  // caller can check its fields outside the catch block.
  LlmException falha(const Roteiro &r, const QString &chave = QStringLiteral("sk-teste")) {
    servidor.enfileirar(r);
    auto fluxo = chamar(chave);
    try {
      rodar(fluxo.todos());
    } catch (const LlmException &e) {
      return e;
    }
    // FAIL() returns without a value and cannot be used in a function that returns one.
    // ADD_FAILURE records the failure, and the blank exception lets the caller run on.
    ADD_FAILURE() << "sem falha";
    return LlmException(QString());
  }

  ServidorDeModelos servidor;
};

} // namespace

TEST_F(ComServidor, ChamadasEmPedacosPartidosEmQualquerByte) {
  // With a cut of 1 every byte arrives by itself, so the two-byte letters in "ação" are split, as
  // are the JSON and the line ends. 7 and 64 put the cuts at other places in the same reply.
  for (int corte : {1, 7, 64}) {
    auto e = roteiro(ServidorDeModelos::fixture(QStringLiteral("ferramentas_em_pedacos")).cortarACada(corte));
    ASSERT_EQ(tipos(e), (QStringList{"ferramentas", "done"})) << corte;
    ASSERT_EQ(e[0].pedidos.size(), 2u);
    EXPECT_EQ(e[0].pedidos[0].id, "call_ler8Kq2vXbT1");
    EXPECT_EQ(e[0].pedidos[0].nome, "ler_arquivo");
    EXPECT_EQ(e[0].pedidos[0].argumentos.dump(), R"({"caminho":"src/main.cpp"})");
    EXPECT_EQ(e[0].pedidos[1].nome, "buscar_texto");
    // Sorted keys would put "limite" before "padrao", so this text also pins that the arguments
    // keep their own key order.
    EXPECT_EQ(e[0].pedidos[1].argumentos.dump(), R"({"padrao":"ação","limite":5})");
    EXPECT_FALSE(e[1].cortada);
  }
  EXPECT_EQ(servidor.ultimo().caminho, "/v1/chat/completions");
}

// The custom preset tells the person the path its requests go to, under
// the address they give ending in "/v1".
TEST_F(ComServidor, PresetPersonalizadoDizOCaminhoDoPedido) {
  // The events are thrown away. The call is made so that the server records a real request, whose
  // path is then compared with the hint: "Qualquer endpoint /v1/chat/completions.".
  roteiro(ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
  const Preset *p = presetById(QStringLiteral("custom"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->hint, QStringLiteral("Qualquer endpoint ") + QString::fromLatin1(servidor.ultimo().caminho) +
                         QLatin1Char('.'));
}

TEST_F(ComServidor, UsoCedoSemDoneRaciocinioECrLf) {
  auto e = roteiro(ServidorDeModelos::fixture(QStringLiteral("uso_cedo")));
  ASSERT_EQ(tipos(e), (QStringList{"delta", "delta", "done"}));
  EXPECT_EQ(e[0].text + e[1].text, "Uso no começo.");
  // Usage is read from the closing event, wherever in the stream the provider reported it.
  EXPECT_EQ((*e[2].usage)["prompt_tokens"], 100);

  // The consumer can rely on a closing "done" event here as well, and so needs no separate case
  // for a stream that simply ends.
  e = roteiro(ServidorDeModelos::fixture(QStringLiteral("sem_done")));
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e.back().type, "done");

  e = roteiro(ServidorDeModelos::fixture(QStringLiteral("raciocinio_content")));
  ASSERT_EQ(tipos(e), (QStringList{"reasoning", "reasoning", "delta", "delta", "done"}));
  EXPECT_EQ(e[0].reasoning + e[1].reasoning, "O usuário quer a soma de 2 e 3.");
  EXPECT_EQ(e[2].text + e[3].text, "2 + 3 = 5.");

  e = roteiro(ServidorDeModelos::fixture(QStringLiteral("raciocinio_reasoning")));
  EXPECT_EQ(e.front().type, "reasoning");
  EXPECT_EQ(e.front().reasoning, "Pensando");

  // Pieces of three bytes can separate a CR from its LF. The pair must still count as one line
  // end, and no stray CR may reach the text.
  e = roteiro(ServidorDeModelos::fixture(QStringLiteral("fim_de_linha_crlf")).cortarACada(3));
  ASSERT_EQ(tipos(e), (QStringList{"delta", "delta", "done"}));
  EXPECT_EQ(e[0].text + e[1].text, "Linha com CR LF.");
}

TEST_F(ComServidor, TextoPartidoDentroDeSequenciasUtf8) {
  const Roteiro r = ServidorDeModelos::fixture(QStringLiteral("utf8_cortado"));
  // The expected text comes from the fixture's own whole-reply form, so the test holds no second
  // copy that could drift from the stream.
  const QString esperado = QString::fromStdString(r.respostaInteira()["choices"][0]["message"]["content"].get<std::string>());
  QString recebido;
  // Only the deltas are joined. If a piece were decoded before its last character was complete,
  // replacement characters would appear and the comparison would fail.
  for (const auto &x : roteiro(r))
    if (x.type == "delta") recebido += x.text;
  EXPECT_EQ(recebido, esperado);
}

// The extension events must keep their place between the text deltas, because a reader lays them
// out in the order received. The full type list pins that order, not just their presence.
TEST_F(ComServidor, ExtensoesDoServicoEmOrdem) {
  auto e = roteiro(ServidorDeModelos::fixture(QStringLiteral("extensoes_servico")));
  ASSERT_EQ(tipos(e), (QStringList{"metadados_remotos", "imagem_do_servidor", "delta", "arquivos_do_servidor", "delta",
                                   "video_do_servidor", "delta", "sources", "delta", "done"}));
  EXPECT_EQ(e[0].duracaoMs, 1235);
  EXPECT_EQ(e[0].ferramentasRemotas, (QStringList{"pesquisa_web", "ler_pagina"}));
  EXPECT_TRUE(e[1].sensivel);
  ASSERT_EQ(e[3].arquivos.size(), 1u);
  EXPECT_EQ(e[3].arquivos[0].nome, "relatorio.pdf");
  EXPECT_EQ(e[3].arquivos[0].detalhe, "Relatório mensal");
  EXPECT_EQ((*e[5].video)["id"], 42);
  ASSERT_EQ(e[7].sources.size(), 1u);
  EXPECT_EQ(e[7].sources[0].link, "https://docs.example.org/guia");
  EXPECT_EQ((*e[9].usage)["total_tokens"], 62);

  // Malformed extensions must not end the stream. The image event still comes, without the
  // sensitive mark, and the sources event comes with an empty list. Deltas are skipped so that the
  // final comparison covers just the remaining types.
  e = roteiro(ServidorDeModelos::fixture(QStringLiteral("extensoes_invalidas")));
  QStringList semTexto;
  for (const auto &x : e) {
    if (x.type == "delta") continue;
    semTexto << x.type;
    if (x.type == "imagem_do_servidor") {
      EXPECT_FALSE(x.sensivel);
    }
    if (x.type == "sources") {
      EXPECT_TRUE(x.sources.empty());
    }
  }
  EXPECT_EQ(semTexto, (QStringList{"imagem_do_servidor", "sources", "done"}));
}

// While the arguments of a file-writing call are still arriving, progress events report how many
// lines have come so far; the complete calls follow in one "ferramentas" event.
TEST_F(ComServidor, EscrevendoACada20LinhasEDuasChamadas) {
  auto e = roteiro(ServidorDeModelos::fixture(QStringLiteral("ferramenta_escrevendo")));
  ASSERT_EQ(tipos(e), (QStringList{"delta", "escrevendo", "escrevendo", "ferramentas", "done"}));
  // The progress event shows the last part of the path alone. The full argument, checked below,
  // uses backslashes, so "C:\projeto\src\notas.txt" has to be split on those too.
  EXPECT_EQ(e[1].text, "notas.txt");
  EXPECT_EQ(e[1].ferramenta, "escrever_arquivo");
  EXPECT_EQ(e[1].linhas, 20);
  // 41 and not 40: a report carries the count reached at that moment, which is at least 20 more
  // than the previous one but need not be a multiple of 20.
  EXPECT_EQ(e[2].linhas, 41);
  ASSERT_EQ(e[3].pedidos.size(), 2u);
  EXPECT_EQ(e[3].pedidos[0].argumentos["caminho"], "C:\\projeto\\src\\notas.txt");
  EXPECT_EQ(e[3].pedidos[1].nome, "editar_arquivo");
}

// The closing event tells a reply that ended by itself from one that was cut short; the two
// fixtures give one of each.
TEST_F(ComServidor, DuasEscolhasECorte) {
  auto e = roteiro(ServidorDeModelos::fixture(QStringLiteral("duas_escolhas")));
  EXPECT_FALSE(e.back().cortada);
  EXPECT_TRUE(tipos(e).contains("reasoning"));
  e = roteiro(ServidorDeModelos::fixture(QStringLiteral("cortado_length")));
  EXPECT_TRUE(e.back().cortada);
}

// A provider may answer a streaming request with one plain JSON body. It is turned into the same
// events as a stream, so callers need no second path.
TEST_F(ComServidor, RespostaInteiraSemEventStream) {
  auto e = roteiro(ServidorDeModelos::fixture(QStringLiteral("resposta_inteira")));
  ASSERT_EQ(tipos(e), (QStringList{"delta", "ferramentas", "done"}));
  EXPECT_EQ(e[0].text, "Resposta inteira.");
  EXPECT_EQ(e[1].pedidos[0].argumentos["caminho"], "a.txt");
  EXPECT_FALSE(e[2].cortada);
}

TEST_F(ComServidor, FalhasHttpViramFrasesETipos) {
  // tipo is optional because a body that names no error type must leave it empty, which differs
  // from an empty string.
  struct Caso {
    const char *fixture;
    int status;
    std::optional<QString> tipo;
    QString mensagem;
  };
  // The provider's own sentence is expected word for word, except in the 401 row, where
  // "[removido]" stands in place of the quoted key.
  const std::vector<Caso> casos = {
      {"erro_401", 401, QStringLiteral("invalid_request_error"),
       QStringLiteral("Incorrect API key provided[removido]. You can find your API key at "
                      "https://platform.openai.com/account/api-keys.")},
      {"erro_402", 402, QStringLiteral("insufficient_quota"), QStringLiteral("Saldo insuficiente para esta requisição.")},
      {"erro_429", 429, QStringLiteral("requests"),
       QStringLiteral("Rate limit reached for gpt-4o-mini in organization org-standin on requests per min (RPM): Limit "
                      "3, Used 3, Requested 1. Please try again in 20s.")},
      {"erro_500", 500, QStringLiteral("server_error"),
       QStringLiteral("The server had an error while processing your request. Sorry about that!")},
      {"erro_404_modelo", 404, QStringLiteral("invalid_request_error"),
       QStringLiteral("The model `modelo-que-nao-existe` does not exist or you do not have access to it.")},
  };
  // The call is made with "sk-sonda" instead of the default key, so the searches for it below look
  // for the very key that was sent.
  for (const auto &c : casos) {
    // The 401 body quotes the key it refused; the sentence must not.
    auto e = falha(ServidorDeModelos::fixture(QString::fromLatin1(c.fixture)), QStringLiteral("sk-sonda"));
    EXPECT_EQ(e.status, c.status) << c.fixture;
    EXPECT_EQ(e.tipo, c.tipo) << c.fixture;
    EXPECT_EQ(e.mensagem, c.mensagem) << c.fixture;
    EXPECT_FALSE(e.mensagem.contains(QStringLiteral("sk-sonda")));
    EXPECT_FALSE(json::qtexto(*e.detalhes).contains(QStringLiteral("sk-sonda")));
    EXPECT_TRUE(e.detalhes) << c.fixture;
  }
  // Neither of these two bodies is JSON, so no type can be read from them. The page becomes the
  // message from its first character, while the short "ocupado" is put behind a prefix that gives
  // the status.
  auto html = falha(ServidorDeModelos::fixture(QStringLiteral("erro_nao_json")));
  EXPECT_EQ(html.status, 502);
  EXPECT_FALSE(html.tipo);
  EXPECT_FALSE(html.detalhes);
  EXPECT_TRUE(html.mensagem.startsWith(QStringLiteral("<html>"))) << html.mensagem.toStdString();
  auto curto = falha(Roteiro::texto(503, "ocupado"));
  EXPECT_EQ(curto.mensagem, "Provedor com erro (HTTP 503): ocupado");
}

TEST_F(ComServidor, ErroDentroDoFluxoDepoisDoTexto) {
  servidor.enfileirar(ServidorDeModelos::fixture(QStringLiteral("erro_no_stream")));
  auto fluxo = chamar();
  QStringList recebidos;
  try {
    while (auto e = rodar(fluxo.proximo())) recebidos << e->type;
    // Reached only if the stream ends without throwing, which would mean the error was swallowed.
    FAIL();
  } catch (const LlmException &e) {
    EXPECT_EQ(e.mensagem, "The server had an error processing your request. Sorry about that!");
    // There is no HTTP status to report, because the error came inside the body of a reply that
    // had already been accepted.
    EXPECT_FALSE(e.status);
  }
  EXPECT_EQ(recebidos, QStringList{"delta"});
  // The error is thrown once. After it the stream counts as finished, and a further read gives an
  // empty result instead of throwing again or waiting.
  EXPECT_FALSE(rodar(fluxo.proximo()));
}

TEST_F(ComServidor, CabecaQueNaoChegaEncerraNoLimite) {
  // Set before the request starts, so that the wait for the reply's head uses the short limit.
  definirLimiteDaCabeca(150ms);
  // Connected before the call, since the server may notice the dropped connection while falha is
  // still running.
  QSignalSpy desistiu(&servidor, &ServidorDeModelos::clienteDesistiu);
  auto e = falha(ServidorDeModelos::fixture(QStringLiteral("cabecalho_parado")));
  EXPECT_EQ(e.mensagem, "A resposta demorou demais e foi encerrada. Tente de novo.");
  EXPECT_FALSE(e.status);
  EXPECT_FALSE(e.tipo);
  // wait() sees only signals emitted after it is called. Checking count() first covers a
  // disconnection that has already been recorded; otherwise the wait would run its full 2000 ms
  // and fail.
  EXPECT_TRUE(desistiu.count() > 0 || desistiu.wait(2000));
}

TEST_F(ComServidor, CancelarNoMeioDoFluxo) {
  servidor.enfileirar(ServidorDeModelos::fixture(QStringLiteral("pendurado")));
  QSignalSpy desistiu(&servidor, &ServidorDeModelos::clienteDesistiu);
  auto fluxo = chamar();
  // Reading the first event before the timer is set guarantees that the cancel falls in the middle
  // of the body, not before the head.
  auto primeiro = rodar(fluxo.proximo());
  ASSERT_TRUE(primeiro);
  EXPECT_EQ(primeiro->text, "Começo e mais nada");
  // The timer fires inside the event loop that the next rodar runs, while that read is pending.
  // The lambda holds fluxo by reference, so fluxo has to stay alive until the timer has fired.
  QTimer::singleShot(30, [&fluxo] { fluxo.cancelar(); });
  // A cancel is not an error: the pending read ends with an empty result, and so does any read
  // after it.
  EXPECT_FALSE(rodar(fluxo.proximo()));
  EXPECT_FALSE(rodar(fluxo.proximo()));
  EXPECT_TRUE(desistiu.count() > 0 || desistiu.wait(2000));
  // Reading again after the cancel must not open a second connection, so exactly one disconnection
  // is counted.
  EXPECT_EQ(servidor.desistencias(), 1);
}

// Here the cancel comes while the head is still awaited. It must end like a cancel in the body,
// with an empty result and no exception.
TEST_F(ComServidor, CancelarAntesDaCabeca) {
  servidor.enfileirar(ServidorDeModelos::fixture(QStringLiteral("cabecalho_parado")));
  auto fluxo = chamar();
  QTimer::singleShot(30, [&fluxo] { fluxo.cancelar(); });
  EXPECT_FALSE(rodar(fluxo.proximo()));
}

TEST_F(ComServidor, LinhasForaDoFormatoEChunkDeFormaErrada) {
  // Lines that do not fit the event format are skipped without ending the stream or leaving a
  // trace in the text.
  auto e = roteiro(ServidorDeModelos::fixture(QStringLiteral("linhas_estranhas")));
  ASSERT_EQ(tipos(e), (QStringList{"delta", "delta", "done"}));
  EXPECT_EQ(e[0].text + e[1].text, "Um dois");

  // A chunk whose fields have the wrong types is treated differently: it ends the stream with an
  // exception, but only after the text before it has been delivered.
  servidor.enfileirar(ServidorDeModelos::fixture(QStringLiteral("tipos_errados")));
  auto fluxo = chamar();
  auto primeiro = rodar(fluxo.proximo());
  ASSERT_TRUE(primeiro);
  EXPECT_EQ(primeiro->text, "Antes do erro");
  try {
    rodar(fluxo.proximo());
    FAIL();
  } catch (const LlmException &x) {
    EXPECT_EQ(x.mensagem, "Resposta não reconhecida do provedor.");
  }
}

TEST_F(ComServidor, NadaESenviadoAntesDeOuvir) {
  servidor.enfileirar(ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
  {
    auto fluxo = chamar();
    // Runs the event loop, so a request that had been sent on construction would have time to
    // reach the server and be recorded.
    QTest::qWait(50);
  }
  // Making a stream and dropping it unread must cost nothing on the wire. The queued script stays
  // unused.
  EXPECT_TRUE(servidor.pedidos().isEmpty());
}

TEST(SemServidor, ConexaoRecusadaEEnderecoSemConsulta) {
  // Listening on port 0 makes the system choose a free port. Closing the listener leaves a port
  // number on which a connection is refused at once.
  QTcpServer fechado;
  ASSERT_TRUE(fechado.listen(QHostAddress::LocalHost, 0));
  const quint16 porta = fechado.serverPort();
  fechado.close();
  PerfilDoTransporte p;
  p.baseUrl = QStringLiteral("http://127.0.0.1:%1/v1").arg(porta);
  OpenAiCompat t(QStringLiteral("velorin-qb"), QStringLiteral("1"));
  auto fluxo = t.zade(QString(), {OutMessage(QStringLiteral("user"), QStringLiteral("oi"))}, QStringLiteral("m"), {}, p);
  try {
    rodar(fluxo.todos());
    FAIL();
  } catch (const LlmException &e) {
    EXPECT_EQ(e.tipo, "rede");
    // The colon follows the host directly, so the sentence names the host without its port.
    EXPECT_TRUE(e.mensagem.startsWith(QStringLiteral("Sem conexão com 127.0.0.1: "))) << e.mensagem.toStdString();
  }
  auto cliente = newClient();
  PedidoHttp pedido;
  // The query string carries a secret, as some services ask for. The network library's own error
  // text may quote the whole address, so the message must be built without the query.
  pedido.url = QUrl(QStringLiteral("http://127.0.0.1:%1/x?key=SEGREDO123").arg(porta));
  try {
    rodar(sendOrThrow(*cliente, pedido));
    FAIL();
  } catch (const LlmException &e) {
    EXPECT_FALSE(e.mensagem.contains(QStringLiteral("SEGREDO123")));
  }
  // An address without its scheme (a form saved blank) is told in our words.
  pedido.url = QUrl(QStringLiteral("/v1/models"));
  try {
    rodar(sendOrThrow(*cliente, pedido));
    FAIL();
  } catch (const LlmException &e) {
    EXPECT_TRUE(e.mensagem.startsWith(QStringLiteral("O endereço do servidor não é válido"))) << e.mensagem.toStdString();
  }
}

// Pins a whole turn as sent. The body is compared as text, which makes key order, the null content
// of an assistant message without text, and absent fields part of the check.
TEST_F(ComServidor, CorpoECabecalhosDeUmTurnoComFerramentasImagemEDocumento) {
  servidor.enfileirar(ServidorDeModelos::fixture(QStringLiteral("texto_simples")));
  PerfilDoTransporte p = perfil();
  // The level is written " HIGH " while the option below asks for "high". The body still carries
  // "reasoning_effort":"high", so levels are compared without regard to case or surrounding
  // spaces.
  p.modelInfo = Json::parse(R"({"m1":{"levels":[" HIGH "]}})");
  OutMessage usuario(QStringLiteral("user"), QStringLiteral("Veja"), {{QStringLiteral("iVBOR"), QStringLiteral("image/png")}});
  usuario.documentos = {{QStringLiteral("JVBER"), QStringLiteral("application/pdf"), QStringLiteral("a.pdf")}};
  OutMessage assistente(QStringLiteral("assistant"), QString());
  assistente.pedidos = {{QStringLiteral("c1"), QStringLiteral("capturar_tela"), Json::object(), false, {}}};
  OutMessage ferramenta(QStringLiteral("tool"), QString());
  RespostaFerramenta r;
  r.id = QStringLiteral("c1");
  r.nome = QStringLiteral("capturar_tela");
  r.ok = true;
  r.texto = QStringLiteral("feito");
  // The tool message in the expected body holds text alone. The image goes in a user message right
  // after it, and the tool's text gains a note saying so.
  r.imagens = {{QStringLiteral("/9j/"), QStringLiteral("image/jpeg")}};
  ferramenta.respostas = {r};
  ZadeOptions o;
  o.thinking = QStringLiteral("high");
  // Server search shows up twice in what is sent: as "web_search":true in the body and as a header
  // with the value "on". Code mode, the conversation and the internal mark below travel as headers
  // only.
  o.pesquisaNoServidor = true;
  o.modoCodigo = true;
  o.conversa = QStringLiteral("conv-1");
  o.interno = true;
  FerramentaSpec lerArquivo{QStringLiteral("ler_arquivo"), QStringLiteral("Lê"),
                                Json::parse(R"({"type":"object","properties":{"caminho":{"type":"string"}}})")};
  OpenAiCompat t(QStringLiteral("velorin-qb"), QStringLiteral("2.0.1"));
  auto fluxo = t.zade(QStringLiteral("sk-teste"), {usuario, assistente, ferramenta}, QStringLiteral("m1"), o, p,
                      QStringLiteral("Seja breve."), 0.2, {lerArquivo});
  auto eventos = rodar(fluxo.todos());
  EXPECT_EQ(eventos.back().type, "done");

  const auto pedido = servidor.ultimo();
  EXPECT_EQ(pedido.metodo, "POST");
  EXPECT_EQ(pedido.caminho, "/v1/chat/completions");
  EXPECT_EQ(pedido.json().dump(),
            R"({"model":"m1","stream":true,"messages":[{"role":"system","content":"Seja breve."},)"
            R"({"role":"user","content":[{"type":"text","text":"Veja"},{"type":"image_url","image_url":{"url":"data:image/png;base64,iVBOR"}},)"
            R"({"type":"file","file":{"filename":"a.pdf","file_data":"data:application/pdf;base64,JVBER"}}]},)"
            R"({"role":"assistant","content":null,"tool_calls":[{"id":"c1","type":"function","function":{"name":"capturar_tela","arguments":"{}"}}]},)"
            R"({"role":"tool","tool_call_id":"c1","content":"feito\n[a imagem deste resultado segue na próxima mensagem]"},)"
            R"({"role":"user","content":[{"type":"text","text":"[imagem devolvida pela ferramenta capturar_tela]"},)"
            R"({"type":"image_url","image_url":{"url":"data:image/jpeg;base64,/9j/"}}]}],)"
            R"("tools":[{"type":"function","function":{"name":"ler_arquivo","description":"Lê","parameters":{"type":"object","properties":{"caminho":{"type":"string"}}}}}],)"
            R"("temperature":0.2,"reasoning_effort":"high","web_search":true})");

  // The network library adds headers of its own, so only the ones the transport sets are kept.
  // Names are lowered because HTTP ignores their case; the list keeps the order received, so the
  // comparison checks order too.
  QList<QPair<QByteArray, QByteArray>> nossos;
  for (const auto &[nome, valor] : pedido.cabecalhos) {
    const QByteArray n = nome.toLower();
    if (n.startsWith("x-vexora") || n == "authorization" || n == "accept" || n == "user-agent" || n == "content-type")
      nossos.append({n, valor});
  }
  const QList<QPair<QByteArray, QByteArray>> esperados = {
      {"content-type", "application/json"}, {"authorization", "Bearer sk-teste"}, {"accept", "text/event-stream"},
      {"user-agent", "VexoraZade/2.0.1"},   {"x-vexora-client", "velorin-qb"},    {"x-vexora-web", "on"},
      {"x-vexora-mode", "vibe"},            {"x-vexora-conversation", "conv-1"},  {"x-vexora-interno", "1"},
  };
  EXPECT_EQ(nossos, esperados);
}

TEST_F(ComServidor, ListaDeModelosComFatos) {
  // Scripts for the model list are queued under their own route name, apart from the chat scripts.
  servidor.enfileirar(QStringLiteral("modelos"), ServidorDeModelos::fixture(QStringLiteral("modelos_servico")));
  PerfilDoTransporte p = perfil();
  OpenAiCompat t(QStringLiteral("velorin-qb"), QStringLiteral("1"));
  // Besides returning the ids, models() writes what the server said about each model into
  // p.modelInfo, which is why p cannot be const here.
  const QStringList ids = rodar(t.models(QStringLiteral("k"), p));
  QStringList ordenados = ids;
  std::sort(ordenados.begin(), ordenados.end());
  EXPECT_EQ(ids, ordenados);
  EXPECT_TRUE(ids.contains("vexora-zade"));
  EXPECT_EQ(p.modelInfo["vexora-zade"]["levels"].dump(), R"(["low","medium","high"])");
  EXPECT_EQ(p.modelInfo["vexora-zade"]["default"], "medium");
  EXPECT_TRUE(t.suportaFerramentas(p, QStringLiteral("vexora-zade")));
  EXPECT_FALSE(t.suportaFerramentas(p, QStringLiteral("vexora-rapido")));
  EXPECT_EQ(p.modelInfo["vexora-rapido"]["routes_to"], "vexora-zade");
  // A model about which nothing is known is taken to support tools; only an explicit denial turns
  // them off.
  EXPECT_TRUE(t.suportaFerramentas(p, QStringLiteral("desconhecido")));

  // A bare array of strings is accepted too: the empty name is dropped and the rest sorted, giving
  // "a", "b". It carries no facts, so the ones left by the previous list are cleared rather than
  // kept.
  servidor.enfileirar(QStringLiteral("modelos"), Roteiro::json(200, Json::parse(R"(["b","a",""])")));
  EXPECT_EQ(rodar(t.models(QString(), p)), (QStringList{"a", "b"}));
  EXPECT_TRUE(p.modelInfo.empty());

  // A failed refresh must not lose what was known. The 200 reply below is not JSON, models()
  // throws, and "x" has to be still there, so modelInfo may be replaced only after the reply has
  // been understood.
  p.modelInfo = Json::parse(R"({"x":{}})");
  servidor.enfileirar(QStringLiteral("modelos"), Roteiro::texto(200, "<html>"));
  EXPECT_THROW(rodar(t.models(QString(), p)), LlmException);
  EXPECT_TRUE(p.modelInfo.contains("x"));
}

// Only the JSON boolean false denies tools. "b" and "c" are denied through two different keys,
// while the string "false" in "a" and "d" is not a denial.
TEST(SuporteDeFerramentas, FalsoSoComoBooleano) {
  OpenAiCompat t(QStringLiteral("velorin-qb"), QStringLiteral("1"));
  PerfilDoTransporte p;
  p.modelInfo = Json::parse(R"({"a":{"tools":"false"},"b":{"ferramentas":false},"c":{"capabilities":{"tool_calling":false}},
                                "d":{"capacidades":{"ferramentas":"false"}}})");
  EXPECT_TRUE(t.suportaFerramentas(p, QStringLiteral("a")));
  EXPECT_FALSE(t.suportaFerramentas(p, QStringLiteral("b")));
  EXPECT_FALSE(t.suportaFerramentas(p, QStringLiteral("c")));
  EXPECT_TRUE(t.suportaFerramentas(p, QStringLiteral("d")));
}

TEST(Mensagens, ImagensQueViajamECasaDentroDaFerramenta) {
  auto comImagem = [](const char *id) {
    RespostaFerramenta r;
    r.id = QString::fromLatin1(id);
    r.nome = QStringLiteral("ver");
    r.texto = QStringLiteral("t");
    r.imagens = {{QStringLiteral("B"), QStringLiteral("image/png")}};
    return r;
  };
  OutMessage velha(QStringLiteral("tool"), QString());
  velha.respostas = {comImagem("v")};
  OutMessage pedido(QStringLiteral("user"), QStringLiteral("agora"));
  OutMessage nota(QStringLiteral("user"), QStringLiteral("[retomada durável interna] x"));
  OutMessage nova(QStringLiteral("tool"), QString());
  // Five results with an image each, one more than may travel, so the first of them has to be left
  // out.
  nova.respostas = {comImagem("1"), comImagem("2"), comImagem("3"), comImagem("4"), comImagem("5")};
  const std::vector<OutMessage> msgs = {velha, pedido, nota, nova};
  const auto pares = resultadosComImagemQueViajam(msgs);
  // Each pair is the index of the message and of the result inside it. Message 3 keeps its last
  // four images, results 1 to 4; result 0 and the older image in message 0 stay behind.
  EXPECT_EQ(pares, (ParesDeImagem{{3, 1}, {3, 2}, {3, 3}, {3, 4}}));
  // The blank system text adds no message, and each tool result becomes a message of its own: 1 +
  // 1 + 1 + 5 = 8. Index 3 is therefore the first new result, whose image is omitted, and index 4
  // the first whose image sits inside the tool message.
  const Json casa = OpenAiCompat::_mensagens(msgs, QStringLiteral("  "), true);
  EXPECT_EQ(casa[0]["content"],
            "t\n[imagem já vista antes; omitida para economizar contexto — peça de novo se precisar olhar outra vez]");
  EXPECT_EQ(casa[3]["content"], casa[0]["content"]);
  EXPECT_EQ(casa[4]["content"].dump(),
            R"([{"type":"text","text":"t"},{"type":"image_url","image_url":{"url":"data:image/png;base64,B"}}])");
  EXPECT_EQ(casa.size(), 8u);
  // With false, images cannot sit in the tool messages. One user message is added at the end,
  // making 9, and its content has 8 parts: a label and an image for each of the four that travel.
  const Json fora = OpenAiCompat::_mensagens(msgs, std::nullopt, false);
  ASSERT_EQ(fora.size(), 9u);
  EXPECT_EQ(fora[8]["role"], "user");
  EXPECT_EQ(fora[8]["content"].size(), 8u);
}

TEST(Cabecalhos, CasaChaveVaziaEEndereco) {
  OpenAiCompat t(QStringLiteral("velorin-qb"), QStringLiteral("1.0"));
  // idDoAparelho() returns a reference to a process-wide function, so this setting reaches every
  // transport. It is replaced near the end of the test by one that returns an empty id.
  OpenAiCompat::idDoAparelho() = [] { return QStringLiteral("dev-9"); };
  PerfilDoTransporte casa;
  casa.baseUrl = QStringLiteral("https://api.vexora.ia/v1");
  PerfilDoTransporte sub;
  sub.baseUrl = QStringLiteral("https://x.y.vexora.ia");
  PerfilDoTransporte parecido;
  // Ends in the same letters as the real domain but without a dot before them. A plain suffix
  // comparison would accept it; the match has to fall on a label boundary, as it does for the
  // subdomain above.
  parecido.baseUrl = QStringLiteral("https://falsovexora.ia");
  EXPECT_TRUE(OpenAiCompat::ehServidorDaCasa(casa));
  EXPECT_TRUE(OpenAiCompat::ehServidorDaCasa(sub));
  EXPECT_FALSE(OpenAiCompat::ehServidorDaCasa(parecido));
  auto nomes = [](const Cabecalhos &h) {
    QList<QByteArray> n;
    for (const auto &p : h) n << p.first;
    return n;
  };
  ZadeOptions o;
  o.qb = true;
  const auto h = t.cabecalhosDoZade(QStringLiteral("k"), casa, o);
  EXPECT_EQ(nomes(h), (QList<QByteArray>{"Content-Type", "Authorization", "Accept", "User-Agent", "X-Vexora-Client",
                                         "X-Vexora-Device", "X-Vexora-Video", "X-Vexora-Plataforma", "X-Vexora-Web",
                                         "X-Vexora-Modo", "X-Vexora-Qb", "X-Vexora-Mode"}));
  EXPECT_EQ(h[9].second, "vexora");
  // An empty key gives no Authorization header, and a host outside the domain does not receive the
  // device id, although one is set.
  EXPECT_EQ(nomes(t._headers(QString(), parecido)), (QList<QByteArray>{"Content-Type", "User-Agent", "X-Vexora-Client"}));
  // A key is not sent in the clear to another computer.
  PerfilDoTransporte claro;
  claro.baseUrl = QStringLiteral("http://192.168.0.5:8080/v1");
  EXPECT_FALSE(nomes(t._headers(QStringLiteral("k"), claro)).contains("Authorization"));
  OpenAiCompat::idDoAparelho() = [] { return QString(); };
  // Surrounding spaces and repeated trailing slashes, as left by hand in a form, are removed
  // before the path is joined.
  casa.baseUrl = QStringLiteral(" https://api.vexora.ia/v1/// ");
  EXPECT_EQ(OpenAiCompat::endereco(casa, QStringLiteral("/models")), QUrl(QStringLiteral("https://api.vexora.ia/v1/models")));
}

// ---------------------------------------------------------------- local servers

TEST_F(ComServidor, DeteccaoDeServidoresLocais) {
  // A default answers any number of requests on its route, unlike a queued script, so the same
  // detector can be run several times below.
  servidor.definirPadrao(QStringLiteral("ollama_tags"), ServidorDeModelos::fixture(QStringLiteral("ollama_tags")));
  servidor.definirPadrao(QStringLiteral("modelos"), ServidorDeModelos::fixture(QStringLiteral("lmstudio_modelos")));
  QTcpServer mudo; // accepts and never answers
  ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost, 0));
  QTcpServer fechado;
  ASSERT_TRUE(fechado.listen(QHostAddress::LocalHost, 0));
  // The number is read before the listener closes, which then leaves a port that refuses
  // connections.
  const quint16 portaFechada = fechado.serverPort();
  fechado.close();
  const QString base = servidor.url();
  // Two targets answer with models. The others are silent, refused, or on a path with no model
  // list, and must be left out without an error. The finds are expected in the order of this list.
  std::vector<AlvoLocal> alvos = {
      {base + QStringLiteral("/v1"), QStringLiteral("Ollama"), QStringLiteral("ollama"), base + QStringLiteral("/api/tags")},
      {QStringLiteral("x"), QStringLiteral("Mudo"), QStringLiteral("mudo"), QStringLiteral("http://127.0.0.1:%1/v1/models").arg(mudo.serverPort())},
      {base + QStringLiteral("/v1"), QStringLiteral("LM Studio"), QStringLiteral("lmstudio"), base + QStringLiteral("/v1/models")},
      {QStringLiteral("y"), QStringLiteral("Fechado"), QStringLiteral("fechado"), QStringLiteral("http://127.0.0.1:%1/v1/models").arg(portaFechada)},
      {QStringLiteral("z"), QStringLiteral("Ausente"), QStringLiteral("ausente"), base + QStringLiteral("/nada")},
  };
  ProvedoresLocais detector(alvos, 150ms);
  QElapsedTimer relogio;
  relogio.start();
  const auto achados = rodar(detector.detectar());
  // A loose bound for slow machines, yet one that fails if the silent target is waited on without
  // the 150 ms limit.
  EXPECT_LT(relogio.elapsed(), 2000);
  ASSERT_EQ(achados.size(), 2u);
  EXPECT_EQ(achados[0].presetId, "ollama");
  EXPECT_EQ(achados[0].modelos, (QStringList{"llama3.1:8b", "qwen2.5-coder:7b"}));
  EXPECT_EQ(achados[1].presetId, "lmstudio");
  EXPECT_EQ(achados[1].baseUrl, base + QStringLiteral("/v1"));

  // Clears the recorded requests, so the count below covers just the next detection; the defaults
  // stay in force. Naming one preset must send one request, not probe all five targets and filter
  // afterwards.
  servidor.limpar();
  const auto so = rodar(detector.detectar(QStringLiteral("lmstudio")));
  ASSERT_EQ(so.size(), 1u);
  EXPECT_EQ(servidor.pedidos().size(), 1);

  servidor.definirPadrao(QStringLiteral("modelos"), ServidorDeModelos::fixture(QStringLiteral("modelos_vazio")));
  const auto vazio = rodar(detector.detectar(QStringLiteral("lmstudio")));
  ASSERT_EQ(vazio.size(), 1u);
  // A server that is running but has no models loaded still counts as found.
  EXPECT_TRUE(vazio[0].modelos.isEmpty());
  // An array of numbers is no list of models, so the address is not taken for a model server even
  // though it answered 200.
  servidor.definirPadrao(QStringLiteral("modelos"), Roteiro::json(200, Json::array({1, 2})));
  EXPECT_TRUE(rodar(detector.detectar(QStringLiteral("lmstudio"))).empty());
}

// The client going away (the program closing) while a reader waits on its
// reply ends the wait with a sentence, before the head and during the body.
TEST(SemServidor, ClienteQueSomeNoMeioDaEsperaEncerraComFrase) {
  QTcpServer mudo;
  ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost, 0));
  QList<QTcpSocket *> conexoes;
  // Captured by reference, so the same listening server behaves differently in each round: silent
  // in the first, sending a head in the second.
  bool mandarCabeca = false;
  QObject::connect(&mudo, &QTcpServer::newConnection, [&] {
    while (QTcpSocket *s = mudo.nextPendingConnection()) {
      conexoes << s;
      QObject::connect(s, &QTcpSocket::readyRead, s, [s, &mandarCabeca] {
        s->readAll();
        // Announces 100 bytes and sends 3, so the body never completes and the reader is surely
        // still waiting when the client goes away.
        if (mandarCabeca) s->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc");
      });
    }
  });
  PedidoHttp pedido;
  pedido.url = QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(mudo.serverPort()));
  for (const bool comCabeca : {false, true}) {
    SCOPED_TRACE(comCabeca ? "no corpo" : "antes da cabeça");
    mandarCabeca = comCabeca;
    auto cliente = newClient();
    try {
      if (comCabeca) {
        // The head is received before the timer starts. The client then disappears during the
        // body, and the reply object has to survive the loss of the client that made it.
        auto resposta = rodar(sendOrThrow(*cliente, pedido));
        QTimer::singleShot(50, [&cliente] { cliente.reset(); });
        rodar(resposta->lerTudo());
      } else {
        // Set before the blocking call, because the timer can only fire inside the event loop that
        // rodar runs.
        QTimer::singleShot(50, [&cliente] { cliente.reset(); });
        rodar(sendOrThrow(*cliente, pedido));
      }
      FAIL();
    } catch (const LlmException &e) {
      EXPECT_EQ(e.mensagem, QStringLiteral("A conexão foi encerrada antes de o servidor responder."));
    }
  }
}
