/*
 * Drives the parsing of chat completions without a network: raw bytes are split into lines, lines
 * go to a stream reader, and the reader appends events to a vector the caller owns. Text and
 * reasoning come out as they arrive, while tool calls and usage are held until the stream is
 * closed or says it is done. Other tests cover the service's own extension keys, the same answer
 * delivered as one JSON body, and the error sentence used when a key was withheld.
 */
#include "llm/http.h"
#include "llm/openai_compat.h"

#include <gtest/gtest.h>

namespace {

// Plays a whole stream through a fresh reader. Without the final fechar, only events caused by the
// lines themselves remain, which is what the progress and extension tests compare.
std::vector<LlmEvent> ler(const std::vector<std::string> &linhas, bool fechar = true) {
  LeitorDeStreamOpenAi leitor;
  std::vector<LlmEvent> eventos;
  for (const auto &l : linhas) {
    leitor.linha(l, eventos);
    // Stops as a transport would, so lines placed after [DONE] are never delivered.
    if (leitor.terminou()) break;
  }
  if (fechar) leitor.fechar(eventos);
  return eventos;
}

QStringList tipos(const std::vector<LlmEvent> &e) {
  QStringList t;
  for (const auto &x : e) t << x.type;
  return t;
}

std::string dados(const std::string &json) { return "data: " + json; }

} // namespace

TEST(Linhas, FinsDeLinhaMesmoPartidosEntrePedacos) {
  DivisorDeLinhas d;
  std::vector<std::string> l;
  // The cuts fall at the awkward spots: between CR and LF, which must count as one break, and
  // inside the two bytes of "é", which must be joined before decoding. A lone CR also ends a line,
  // and the stray FF byte becomes U+FFFD.
  for (const char *p : {"a\r", "\nb\rc", "\n\nd\xC3", "\xA9\xFF\r\n", "\r", "e"}) d.alimentar(QByteArray(p), l);
  // Releases the last line, "e", which has no line break after it.
  d.terminar(l);
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[0], "a");
  EXPECT_EQ(l[1], "b");
  EXPECT_EQ(l[2], "c");
  EXPECT_EQ(l[3], "");
  EXPECT_EQ(l[4], "d\xC3\xA9\xEF\xBF\xBD");
  EXPECT_EQ(l[5], "");
  EXPECT_EQ(l[6], "e");
  EXPECT_EQ(sseLines(QByteArray("x\ny\r\nz")), (QStringList{"x", "y", "z"}));
}

TEST(LeitorOpenAi, ChamadasEmPedacosUsoCedoRaciocinioSemDone) {
  // Comments, other SSE fields, empty data, broken JSON and a JSON array are skipped without
  // ending the stream. Usage comes in the first chunk but is only reported with done. No [DONE] is
  // sent, so closing the reader has to finish the answer.
  auto e = ler({
      ": comentario",
      "event: x",
      dados(R"({"choices":[{"index":0,"delta":{"reasoning_content":"pensando"}}],"usage":{"prompt_tokens":5}})"),
      "data:",
      "data: não é json",
      "data: [1,2]",
      dados(R"({"choices":[{"delta":{"content":"Vou ler.","tool_calls":[{"index":1,"id":"b","function":{"name":"listar","arguments":"{\"pas"}}]}}]})"),
      dados(R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"a","function":{"name":"ler_arquivo","arguments":""}}]}}]})"),
      dados(R"({"choices":[{"delta":{"tool_calls":[{"index":1,"function":{"arguments":"ta\":\".\"}"}},{"index":0,"function":{"arguments":"{\"caminho\":\"x\"}"}}]}}]})"),
      dados(R"({"choices":[{"index":1,"delta":{"content":"outra","reasoning":"r1"},"finish_reason":"length"}]})"),
      dados(R"({"choices":[{"index":0,"delta":{},"finish_reason":"tool_calls"}]})"),
  });
  // From choice 1 the reasoning passes but the text "outra" doesn't. A choice without an index,
  // like the one carrying "Vou ler.", counts as choice 0.
  EXPECT_EQ(tipos(e), (QStringList{"reasoning", "delta", "reasoning", "ferramentas", "done"}));
  EXPECT_EQ(e[0].reasoning, "pensando");
  EXPECT_EQ(e[1].text, "Vou ler.");
  EXPECT_EQ(e[2].reasoning, "r1");
  ASSERT_EQ(e[3].pedidos.size(), 2u);
  // Calls are ordered by index, not by arrival: index 1 started first, yet "a" leads. Its argument
  // pieces were interleaved with those of the other call.
  EXPECT_EQ(e[3].pedidos[0].id, "a");
  EXPECT_EQ(e[3].pedidos[0].argumentos.dump(), R"({"caminho":"x"})");
  EXPECT_EQ(e[3].pedidos[1].nome, "listar");
  EXPECT_EQ(e[3].pedidos[1].argumentos.dump(), R"({"pasta":"."})");
  EXPECT_EQ(e[4].usage->dump(), R"({"prompt_tokens":5})");
  // The "length" belonged to choice 1, and only choice 0 can mark the answer as cut.
  EXPECT_FALSE(e[4].cortada);
}

TEST(LeitorOpenAi, CortadaSoNaEscolhaZeroEUsoPosteriorSubstitui) {
  auto e = ler({
      dados(R"({"choices":[{"index":0,"delta":{"content":"a"},"finish_reason":"length"}],"usage":{"x":1}})"),
      dados(R"({"choices":[{"index":0,"delta":{"content":"b"}}],"usage":{"x":2}})"),
      "data: [DONE]",
      dados(R"({"choices":[{"delta":{"content":"depois do fim"}}]})"),
  });
  // Text after a finish_reason is still delivered, and closing after [DONE] adds no second done.
  EXPECT_EQ(tipos(e), (QStringList{"delta", "delta", "done"}));
  // The cut mark survives a later chunk that has no finish_reason, whereas usage is replaced by
  // the latest object.
  EXPECT_TRUE(e[2].cortada);
  EXPECT_EQ((*e[2].usage)["x"], 2);
}

TEST(LeitorOpenAi, PedacosSemIndiceViramUmaChamada) {
  auto e = ler({
      dados(R"({"choices":[{"delta":{"tool_calls":[{"id":"k","function":{"name":"t","arguments":"{\"a\""}}]}}]})"),
      dados(R"({"choices":[{"delta":{"tool_calls":[{"function":{"arguments":":1}"}}]}}]})"),
  });
  // A piece with neither index nor id continues the call already open, so the two halves form one
  // valid argument object.
  ASSERT_EQ(e[0].pedidos.size(), 1u);
  EXPECT_EQ(e[0].pedidos[0].argumentos.dump(), R"({"a":1})");
}

TEST(LeitorOpenAi, EscrevendoACada20Linhas) {
  std::vector<std::string> linhas = {
      dados(R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"w","function":{"name":"escrever_arquivo","arguments":"{\"caminho\":\"src/app.py\",\"conteudo\":\""}}]}}]})")};
  auto pedacoDeLinhas = [](int n) {
    std::string a;
    // The literal yields l, two backslashes and n. Decoding the chunk removes one backslash,
    // leaving the escaped newline of the inner argument JSON, which counts as one written line.
    for (int i = 0; i < n; ++i) a += "l\\\\n";
    return dados(R"({"choices":[{"delta":{"tool_calls":[{"index":0,"function":{"arguments":")" + a + R"("}}]}}]})");
  };
  linhas.push_back(pedacoDeLinhas(19));
  auto e = ler(linhas, false);
  EXPECT_TRUE(e.empty());
  // Each ler replays all lines from the start. The running totals are 19, 20, 39 and 40, so only
  // the second and fourth pieces reach a multiple of 20 and report progress.
  linhas.push_back(pedacoDeLinhas(1));
  linhas.push_back(pedacoDeLinhas(19));
  linhas.push_back(pedacoDeLinhas(1));
  e = ler(linhas, false);
  ASSERT_EQ(tipos(e), (QStringList{"escrevendo", "escrevendo"}));
  EXPECT_EQ(e[0].text, "app.py");
  EXPECT_EQ(e[0].ferramenta, "escrever_arquivo");
  EXPECT_EQ(e[0].linhas, 20);
  EXPECT_EQ(e[1].linhas, 40);
}

TEST(LeitorOpenAi, ErroNoStreamEFormatoInesperado) {
  LeitorDeStreamOpenAi leitor;
  std::vector<LlmEvent> ev;
  leitor.linha(dados(R"({"choices":[{"delta":{"content":"parcial"}}]})"), ev);
  try {
    leitor.linha(dados(R"({"error":{"message":"sobrecarregado"}})"), ev);
    FAIL();
  } catch (const LlmException &e) {
    // The error arrives inside a stream that had already begun, hence the 200 in the sentence;
    // status and type stay empty so it isn't taken for an HTTP failure.
    EXPECT_EQ(e.mensagem, "Falha HTTP 200: sobrecarregado");
    EXPECT_FALSE(e.status);
    EXPECT_FALSE(e.tipo);
  }
  // Text delivered before the error stays in the caller's vector.
  EXPECT_EQ(ev.size(), 1u);
  LeitorDeStreamOpenAi outro;
  EXPECT_NO_THROW(outro.linha(dados(R"({"error":null,"choices":[]})"), ev));
  // Valid JSON with a wrongly typed field ends the stream with an exception, unlike text that
  // isn't a JSON object, which is skipped. A null error, as above, is no error.
  for (const char *ruim : {R"({"choices":{}})", R"({"choices":[3]})", R"({"choices":[{"delta":"x"}]})",
                           R"({"choices":[{"index":"0"}]})",
                           R"({"choices":[{"delta":{"tool_calls":[{"id":5}]}}]})",
                           R"({"vexora_qb":{"elapsed_ms":"1"}})"})
    EXPECT_THROW(outro.linha(dados(ruim), ev), LlmException) << ruim;
}

TEST(ExtensoesDoServico, ChavesViramEventosAntesDoTexto) {
  auto e = ler({dados(R"({"vexora_web":[{"title":"T","url":"https://s"},"texto"],)"
                      R"("vexora_video":{"id":42,"estado":"fila"},)"
                      R"("vexora_arquivos":[{"nome":"a.pdf","url":"https://x/a.pdf","detalhe":" PDF "},{"nome":"b","url":"HTTPS://x/b"},{"url":"https://x/c"}],)"
                      R"("vexora_imagem":{"url":"https://img/1.png","sensivel":true},)"
                      R"("vexora_qb":{"elapsed_ms":1234.5,"tools_used":[" busca ","",3]},)"
                      R"("choices":[{"delta":{"content":"oi"}}]})")});
  // The event order is fixed and differs from the key order in the chunk, where the sources come
  // first. The text follows the extensions although all share one chunk.
  ASSERT_EQ(tipos(e), (QStringList{"metadados_remotos", "imagem_do_servidor", "arquivos_do_servidor",
                                   "video_do_servidor", "sources", "delta", "done"}));
  // 1234.5 is rounded to 1235. Tool names are trimmed, and blank or non-text ones dropped.
  EXPECT_EQ(e[0].duracaoMs, 1235);
  EXPECT_EQ(e[0].ferramentasRemotas, QStringList{"busca"});
  EXPECT_EQ(e[1].imagem->toString(), "https://img/1.png");
  EXPECT_TRUE(e[1].sensivel);
  ASSERT_EQ(e[2].arquivos.size(), 1u);
  EXPECT_EQ(e[2].arquivos[0].detalhe, "PDF");
  EXPECT_EQ((*e[3].video)["estado"], "fila");
  ASSERT_EQ(e[4].sources.size(), 1u);
  EXPECT_EQ(e[4].sources[0].link, "https://s");
  EXPECT_EQ(e[4].sources[0].title, "T");
}

TEST(ExtensoesDoServico, FormasErradasNaoGeramEventos) {
  struct Caso {
    const char *chunk;
    QStringList tipos;
  };
  // Durations are rounded first: 0.4 becomes 0 and, with no tools, gives no event, while 0.6
  // becomes 1. A zero duration with one usable tool still gives an event, but with the duration
  // unset. An array of unusable sources yields an event with an empty list; an object in its place
  // yields none.
  const std::vector<Caso> casos = {
      {R"({"vexora_qb":{"elapsed_ms":0.4,"tools_used":[]}})", {}},
      {R"({"vexora_qb":{"elapsed_ms":0.6}})", {"metadados_remotos"}},
      {R"({"vexora_qb":{"elapsed_ms":0,"tools_used":["  ","x"]}})", {"metadados_remotos"}},
      {R"({"vexora_qb":"x","vexora_imagem":{"url":"http://a/b.png"},"vexora_video":{"id":""}})", {}},
      {R"({"vexora_imagem":{"url":"https://a/b.png","sensivel":"true"}})", {"imagem_do_servidor"}},
      {R"({"vexora_arquivos":[{"url":"https://a"}],"vexora_web":{}})", {}},
      {R"({"vexora_web":["a","b"]})", {"sources"}},
  };
  for (const auto &c : casos) {
    auto e = ler({dados(c.chunk)}, false);
    EXPECT_EQ(tipos(e), c.tipos) << c.chunk;
    for (const auto &x : e) {
      if (x.type == "metadados_remotos" && x.ferramentasRemotas.isEmpty()) {
        EXPECT_EQ(x.duracaoMs, 1);
      }
      if (x.type == "metadados_remotos" && !x.ferramentasRemotas.isEmpty()) {
        EXPECT_FALSE(x.duracaoMs);
        EXPECT_EQ(x.ferramentasRemotas, QStringList{"x"});
      }
      if (x.type == "imagem_do_servidor") {
        EXPECT_FALSE(x.sensivel);
      }
      if (x.type == "sources") {
        EXPECT_TRUE(x.sources.empty());
      }
    }
  }
}

TEST(RespostaInteira, ConteudoChamadasEUso) {
  auto e = OpenAiCompat::_wholeJson(QByteArray(
      R"({"choices":[{"message":{"content":"pronto","tool_calls":[{"id":"z","function":{"name":"t","arguments":"{}"}},7,{"function":{"name":"u"}}]}}],"usage":{"total_tokens":9}})"));
  ASSERT_EQ(tipos(e), (QStringList{"delta", "ferramentas", "done"}));
  ASSERT_EQ(e[1].pedidos.size(), 2u);
  // A call without an id is named after its tool and its position in the array. The skipped 7
  // keeps its place, so the number is 2, not 1.
  EXPECT_EQ(e[1].pedidos[1].id, "u_2");
  EXPECT_EQ((*e[2].usage)["total_tokens"], 9);
  EXPECT_FALSE(e[2].cortada);
  for (const char *ruim : {"nada", "[]", R"({"choices":[{"message":"x"}]})"}) {
    try {
      OpenAiCompat::_wholeJson(QByteArray(ruim));
      FAIL() << ruim;
    } catch (const LlmException &x) {
      EXPECT_EQ(x.mensagem, "Resposta não reconhecida do provedor.");
    }
  }
}

TEST(LeitorOpenAi, RecusaDoModeloViraOTextoDaResposta) {
  LeitorDeStreamOpenAi l;
  std::vector<LlmEvent> e;
  l.linha(R"(data: {"choices":[{"index":0,"delta":{"role":"assistant","content":null,"refusal":""}}]})", e);
  l.linha(R"(data: {"choices":[{"index":0,"delta":{"refusal":"Não posso ajudar "}}]})", e);
  l.linha(R"(data: {"choices":[{"index":1,"delta":{"refusal":"outra escolha"}}]})", e);
  l.linha(R"(data: {"choices":[{"index":0,"delta":{"refusal":"com isso."},"finish_reason":"stop"}]})", e);
  l.fechar(e);
  // Two deltas and done: the empty refusal in the opening chunk produces nothing, and the one from
  // choice 1 is dropped. The trailing space of the first piece must be kept for the sentence to
  // join.
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].text + e[1].text, "Não posso ajudar com isso.");
  const auto inteira = OpenAiCompat::_wholeJson(
      R"({"choices":[{"message":{"role":"assistant","content":null,"refusal":"Não posso."}}]})");
  ASSERT_EQ(inteira.size(), 2u);
  EXPECT_EQ(inteira[0].text, "Não posso.");
}

TEST(ChaveRetida, RecusaDizQueAChaveNaoFoiEnviada) {
  const QUrl claro(QStringLiteral("http://192.168.0.5:8080/v1/chat/completions"));
  // Plain http is refused for another machine but allowed for loopback, by name or IPv6 address,
  // where the traffic stays on the computer.
  EXPECT_FALSE(chavePodeIrPara(claro));
  EXPECT_TRUE(chavePodeIrPara(QUrl(QStringLiteral("http://localhost:1234/v1"))));
  EXPECT_TRUE(chavePodeIrPara(QUrl(QStringLiteral("http://[::1]:1234/v1"))));
  const QByteArray corpo = R"({"error":{"message":"missing key","type":"auth"}})";
  // The fourth argument says the key was withheld. Together with a 401 it replaces the server's
  // "missing key", which would point the user at the key and not at the address.
  const LlmException e = falhaHttp(401, corpo, QStringLiteral("sk-123456"), true, claro);
  EXPECT_EQ(e.status, 401);
  EXPECT_EQ(e.mensagem, "A chave não foi enviada: o endereço do provedor (192.168.0.5) usa http sem criptografia para "
                        "outro computador. Use https no endereço para que a chave seja enviada.");
  // Any other failure, or a key that did travel, keeps the server's sentence.
  EXPECT_EQ(falhaHttp(500, corpo, QStringLiteral("sk-123456"), true, claro).mensagem, "Provedor com erro (HTTP 500): missing key");
  EXPECT_EQ(falhaHttp(401, corpo, QStringLiteral("sk-123456"), false, claro).mensagem, "Chave rejeitada (HTTP 401): missing key");
}
