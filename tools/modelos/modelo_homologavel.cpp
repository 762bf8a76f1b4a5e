/*
 * Answers recorded model requests with scripted replies, keyed on phrases in the user's text.
 * responder picks the wire shape from the route, ler reduces the request to a Lido, and the reply
 * is built as events of that same shape, mostly by textoNoFormato or chamadasNoFormato, and
 * wrapped by roteiroDe. No state is kept between calls: the turn of a conversation is read from
 * the history the client sends back, above all from how many tool results it holds. The tests in
 * responder run in order and the first match answers, so moving one can change which reply a
 * request gets.
 */
#include "tools/modelos/modelo_homologavel.h"

#include <QRegularExpression>
#include <algorithm>
#include <string>
#include <vector>

namespace modelos {

namespace {

enum class Formato { chat, anthropic, gemini, responses };

// Call sites fill this by position (id, argumentos, nome), so the order of the fields matters.
// nome is left out for the tool probe and given for a coding tool's own tools.
struct Chamada {
  std::string id;
  Json argumentos;
  std::string nome = "vexora_sonda_code";
};

// What the request holds, whatever its vendor's shape.
struct Lido {
  std::vector<std::string> textosDoUsuario; // in order, tool results left out
  std::string ultimoDoUsuario;
  qint64 caracteres = 0;                    // of every user text
  bool temFerramentas = false;
  std::optional<std::string> proximoDesafio;
  std::optional<std::string> comprovante;
  // What a coding tool's own tools gave back, in order.
  std::vector<std::string> resultados;
  std::vector<std::string> nomesDasFerramentas;
  // The working folder a coding tool states in its prompt, if any.
  std::string pasta;
};

// Content is either a plain string or a list of parts; only the "text" parts are joined, so tool
// results and images add nothing.
std::string textoDeConteudo(const Json &c) {
  if (c.is_string()) return c.get<std::string>();
  std::string t;
  if (c.is_array())
    for (const auto &p : c)
      if (p.is_object() && p.value("type", std::string()) == "text" && p.contains("text") && p["text"].is_string())
        t += p["text"].get<std::string>();
  return t;
}

// Any string in the request that is a tool result the stand-in handed out.
void acharResultados(const Json &v, Lido &l) {
  // Results arrive as JSON text inside a string, at a depth that differs by shape, hence the walk
  // over the whole body. The cheap search comes first so that only likely strings are parsed.
  if (v.is_string()) {
    const std::string &s = v.get_ref<const std::string &>();
    if (s.find("rodada_executada") == std::string::npos) return;
    const Json j = Json::parse(s, nullptr, false);
    if (!j.is_object()) return;
    if (j.contains("proximo_desafio") && j["proximo_desafio"].is_string())
      l.proximoDesafio = j["proximo_desafio"].get<std::string>();
    if (j.contains("comprovante_final") && j["comprovante_final"].is_string())
      l.comprovante = j["comprovante_final"].get<std::string>();
    return;
  }
  if (v.is_array() || v.is_object())
    for (const auto &x : v) acharResultados(x, l);
}

// Records one user message. An empty text is ignored, which keeps a message that carries only tool
// results from replacing the instruction in ultimoDoUsuario. The first stated folder wins:
// "...directory: /tmp/x" followed by a line break gives "/tmp/x".
void usuario(Lido &l, const std::string &t) {
  if (t.empty()) return;
  static const std::string aqui = "I'm currently working in the directory: ";
  if (const size_t i = t.find(aqui); i != std::string::npos && l.pasta.empty()) {
    const size_t a = i + aqui.size();
    const size_t z = t.find('\n', a);
    l.pasta = t.substr(a, z == std::string::npos ? std::string::npos : z - a);
  }
  l.textosDoUsuario.push_back(t);
  l.ultimoDoUsuario = t;
  // Counts UTF-16 units rather than bytes, so "é" adds 1, not 2; responder compares the sum with
  // janela.
  l.caracteres += qint64(QString::fromStdString(t).size());
}

// Collects what the client's tools returned, for the shapes other than responses, which ler
// handles itself. A result without content still adds an empty string, because responder tells the
// turn from the number of entries.
void resultadosDoCliente(Formato f, const Json &corpo, Lido &l) {
  if (f == Formato::gemini) {
    if (auto c = corpo.find("contents"); c != corpo.end() && c->is_array())
      for (const auto &m : *c)
        if (m.is_object() && m.contains("parts") && m["parts"].is_array())
          for (const auto &p : m["parts"])
            if (p.is_object() && p.contains("functionResponse")) l.resultados.push_back(p["functionResponse"].dump());
    return;
  }
  if (auto ms = corpo.find("messages"); ms != corpo.end() && ms->is_array())
    for (const auto &m : *ms) {
      if (!m.is_object()) continue;
      if (m.value("role", std::string()) == "tool") {
        l.resultados.push_back(m.contains("content") ? textoDeConteudo(m["content"]) : std::string());
        continue;
      }
      if (!m.contains("content") || !m["content"].is_array()) continue;
      for (const auto &b : m["content"])
        if (b.is_object() && b.value("type", std::string()) == "tool_result")
          l.resultados.push_back(b.contains("content") ? (b["content"].is_string() ? b["content"].get<std::string>()
                                                                                      : b["content"].dump())
                                                       : std::string());
    }
}

// A body that isn't an object gives an empty Lido, and responder then ends at its plain "OK".
Lido ler(Formato f, const Json &corpo) {
  Lido l;
  if (!corpo.is_object()) return l;
  // Here messages and tool outputs are items of one flat list, so both are gathered in a single
  // pass. It is also the only shape whose tool names are kept, since comando has to choose among
  // them.
  if (f == Formato::responses) {
    auto tools = corpo.find("tools");
    l.temFerramentas = tools != corpo.end() && tools->is_array() && !tools->empty();
    if (l.temFerramentas)
      for (const auto &t : *tools)
        if (t.is_object() && t.contains("name") && t["name"].is_string()) l.nomesDasFerramentas.push_back(t["name"].get<std::string>());
    if (auto in = corpo.find("input"); in != corpo.end() && in->is_array())
      for (const auto &item : *in) {
        if (!item.is_object()) continue;
        const std::string tipo = item.value("type", std::string());
        if (tipo == "function_call_output" || tipo == "custom_tool_call_output") {
          l.resultados.push_back(item.contains("output") ? (item["output"].is_string() ? item["output"].get<std::string>()
                                                                                         : item["output"].dump())
                                                         : std::string());
        } else if (item.value("role", std::string()) == "user" && item.contains("content")) {
          std::string t;
          if (item["content"].is_string()) t = item["content"].get<std::string>();
          else if (item["content"].is_array())
            for (const auto &c : item["content"])
              if (c.is_object() && c.contains("text") && c["text"].is_string()) t += c["text"].get<std::string>();
          usuario(l, t);
        }
      }
    return l;
  }
  resultadosDoCliente(f, corpo, l);
  acharResultados(corpo, l);
  auto tools = corpo.find("tools");
  l.temFerramentas = tools != corpo.end() && tools->is_array() && !tools->empty();
  if (f == Formato::gemini) {
    if (auto c = corpo.find("contents"); c != corpo.end() && c->is_array())
      for (const auto &m : *c) {
        if (!m.is_object() || m.value("role", std::string()) != "user" || !m.contains("parts")) continue;
        std::string t;
        for (const auto &p : m["parts"])
          if (p.is_object() && p.contains("text") && p["text"].is_string()) t += p["text"].get<std::string>();
        usuario(l, t);
      }
    return l;
  }
  if (auto ms = corpo.find("messages"); ms != corpo.end() && ms->is_array())
    for (const auto &m : *ms) {
      if (!m.is_object() || m.value("role", std::string()) != "user" || !m.contains("content")) continue;
      usuario(l, textoDeConteudo(m["content"]));
    }
  return l;
}

// ---- the three wire shapes

QList<Json> textoNoFormato(Formato f, const QStringList &pedacos, bool fim) {
  // With fim false the closing events are left out, either because the stream is to stay open or
  // because the caller adds a tool call after the text. The order of events matters to the
  // two-message count in responder, which takes the last one off or adds more behind them.
  QList<Json> e;
  if (f == Formato::chat) {
    e << pedacoDoChat(Json{{"role", "assistant"}, {"content", ""}});
    for (const auto &p : pedacos) e << pedacoDoChat(Json{{"content", p.toStdString()}});
    if (fim) e << pedacoDoChat(Json::object(), "stop");
  } else if (f == Formato::anthropic) {
    e << Json{{"type", "message_start"},
              {"message",
               {{"id", "msg_homologavel"}, {"type", "message"}, {"role", "assistant"}, {"model", "m1"},
                {"content", Json::array()}, {"stop_reason", nullptr}, {"usage", {{"input_tokens", 1}, {"output_tokens", 1}}}}}};
    e << Json{{"type", "content_block_start"}, {"index", 0}, {"content_block", {{"type", "text"}, {"text", ""}}}};
    for (const auto &p : pedacos)
      e << Json{{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "text_delta"}, {"text", p.toStdString()}}}};
    if (fim) {
      e << Json{{"type", "content_block_stop"}, {"index", 0}};
      e << Json{{"type", "message_delta"}, {"delta", {{"stop_reason", "end_turn"}}}, {"usage", {{"output_tokens", 2}}}};
      e << Json{{"type", "message_stop"}};
    }
  } else if (f == Formato::responses) {
    const Json inicio{{"id", "resp_homologavel"}, {"object", "response"}, {"status", "in_progress"}, {"model", "m1"},
                      {"output", Json::array()}};
    e << Json{{"type", "response.created"}, {"response", inicio}};
    // The pieces are joined as they go out, because the finished item has to repeat the whole text
    // the deltas gave.
    QString tudo;
    for (const auto &p : pedacos) {
      tudo += p;
      e << Json{{"type", "response.output_text.delta"}, {"item_id", "msg_h"}, {"output_index", 0}, {"content_index", 0},
                {"delta", p.toStdString()}};
    }
    if (fim) {
      const Json item{{"type", "message"}, {"id", "msg_h"}, {"role", "assistant"}, {"status", "completed"},
                      {"content", Json::array({Json{{"type", "output_text"}, {"text", tudo.toStdString()}, {"annotations", Json::array()}}})}};
      e << Json{{"type", "response.output_item.done"}, {"output_index", 0}, {"item", item}};
      Json final = inicio;
      final["status"] = "completed";
      final["output"] = Json::array({item});
      final["usage"] = {{"input_tokens", 5}, {"input_tokens_details", {{"cached_tokens", 0}}}, {"output_tokens", 4},
                        {"output_tokens_details", {{"reasoning_tokens", 0}}}, {"total_tokens", 9}};
      e << Json{{"type", "response.completed"}, {"response", final}};
    }
  } else {
    // This shape has no closing event of its own: the reason to finish rides on the last piece, so
    // an empty list produces nothing at all, even with fim.
    for (int i = 0; i < pedacos.size(); ++i) {
      Json c{{"content", {{"parts", Json::array({Json{{"text", pedacos[i].toStdString()}}})}, {"role", "model"}}}, {"index", 0}};
      if (fim && i + 1 == pedacos.size()) c["finishReason"] = "STOP";
      e << Json{{"candidates", Json::array({c})}};
    }
  }
  return e;
}

// Renders complete tool-call turns, closing events included. Arguments travel as JSON text in
// three of the shapes and as a real object in gemini.
QList<Json> chamadasNoFormato(Formato f, const std::vector<Chamada> &chamadas) {
  QList<Json> e;
  if (f == Formato::chat) {
    Json lista = Json::array();
    for (size_t i = 0; i < chamadas.size(); ++i)
      lista.push_back({{"index", i},
                       {"id", chamadas[i].id},
                       {"type", "function"},
                       {"function", {{"name", chamadas[i].nome}, {"arguments", chamadas[i].argumentos.dump()}}}});
    e << pedacoDoChat(Json{{"role", "assistant"}, {"content", nullptr}, {"tool_calls", lista}});
    e << pedacoDoChat(Json::object(), "tool_calls");
  } else if (f == Formato::anthropic) {
    e << Json{{"type", "message_start"},
              {"message",
               {{"id", "msg_homologavel"}, {"type", "message"}, {"role", "assistant"}, {"model", "m1"},
                {"content", Json::array()}, {"stop_reason", nullptr}, {"usage", {{"input_tokens", 1}, {"output_tokens", 1}}}}}};
    for (size_t i = 0; i < chamadas.size(); ++i) {
      e << Json{{"type", "content_block_start"},
                {"index", i},
                {"content_block", {{"type", "tool_use"}, {"id", chamadas[i].id}, {"name", chamadas[i].nome}, {"input", Json::object()}}}};
      e << Json{{"type", "content_block_delta"},
                {"index", i},
                {"delta", {{"type", "input_json_delta"}, {"partial_json", chamadas[i].argumentos.dump()}}}};
      e << Json{{"type", "content_block_stop"}, {"index", i}};
    }
    e << Json{{"type", "message_delta"}, {"delta", {{"stop_reason", "tool_use"}}}, {"usage", {{"output_tokens", 9}}}};
    e << Json{{"type", "message_stop"}};
  } else if (f == Formato::responses) {
    const Json inicio{{"id", "resp_homologavel"}, {"object", "response"}, {"status", "in_progress"}, {"model", "m1"},
                      {"output", Json::array()}};
    e << Json{{"type", "response.created"}, {"response", inicio}};
    Json itens = Json::array();
    for (size_t i = 0; i < chamadas.size(); ++i) {
      // The item and the call have separate ids: "call_sonda_1" gives the item "fc_call_sonda_1",
      // and call_id is the one the client's output refers to.
      const Json item{{"type", "function_call"}, {"id", "fc_" + chamadas[i].id}, {"call_id", chamadas[i].id},
                      {"name", chamadas[i].nome}, {"arguments", chamadas[i].argumentos.dump()}, {"status", "completed"}};
      e << Json{{"type", "response.output_item.done"}, {"output_index", i}, {"item", item}};
      itens.push_back(item);
    }
    Json final = inicio;
    final["status"] = "completed";
    final["output"] = itens;
    final["usage"] = {{"input_tokens", 5}, {"input_tokens_details", {{"cached_tokens", 0}}}, {"output_tokens", 4},
                      {"output_tokens_details", {{"reasoning_tokens", 0}}}, {"total_tokens", 9}};
    e << Json{{"type", "response.completed"}, {"response", final}};
  } else {
    Json partes = Json::array();
    for (const auto &c : chamadas)
      partes.push_back({{"functionCall", {{"id", c.id}, {"name", c.nome}, {"args", c.argumentos}}}});
    e << Json{{"candidates", Json::array({Json{{"content", {{"parts", partes}, {"role", "model"}}}, {"index", 0},
                                              {"finishReason", "STOP"}}})}};
  }
  return e;
}

Json erroNoFormato(Formato f, const std::string &mensagem) {
  if (f == Formato::responses)
    return {{"type", "error"}, {"code", "server_error"}, {"message", mensagem}, {"param", nullptr}};
  if (f == Formato::anthropic) return {{"type", "error"}, {"error", {{"type", "overloaded_error"}, {"message", mensagem}}}};
  if (f == Formato::gemini) return {{"error", {{"code", 503}, {"message", mensagem}, {"status", "UNAVAILABLE"}}}};
  return {{"error", {{"message", mensagem}, {"type", "server_error"}}}};
}

Roteiro roteiroDe(Formato f, const QList<Json> &eventos, bool fim) {
  // Only the OpenAI-compatible stream closes with [DONE].
  return Roteiro::eventos(eventos, fim && f == Formato::chat, f == Formato::anthropic);
}

// Takes the text after the last occurrence of prefixo. fim is a set of characters, not a phrase:
// with ". " either a dot or a space ends it, so "valor=abc. Depois" gives "abc" for the prefix
// "valor=". Without a terminator it runs to the end, and without the prefix it is empty.
std::string depoisDe(const std::string &texto, const std::string &prefixo, const std::string &fim) {
  const size_t a = texto.rfind(prefixo);
  if (a == std::string::npos) return {};
  const size_t i = a + prefixo.size();
  const size_t z = texto.find_first_of(fim, i);
  return texto.substr(i, z == std::string::npos ? std::string::npos : z - i);
}

} // namespace

// The callback keeps a pointer to this object, which must therefore outlive the server's use of
// it.
void ModeloHomologavel::instalarEm(ServidorDeModelos &servidor) {
  servidor.definirRespondedor([this](const PedidoGravado &p) { return responder(p); });
}

std::optional<Roteiro> ModeloHomologavel::responder(const PedidoGravado &pedido) const {
  Formato f;
  if (pedido.rota == u"chat") f = Formato::chat;
  else if (pedido.rota == u"anthropic") f = Formato::anthropic;
  else if (pedido.rota == u"gemini") f = Formato::gemini;
  else if (pedido.rota == u"responses") f = Formato::responses;
  else return std::nullopt;
  const Lido l = ler(f, pedido.json());
  const std::string &u = l.ultimoDoUsuario;
  auto texto = [&](const QStringList &pedacos) { return roteiroDe(f, textoNoFormato(f, pedacos, true), true); };
  // Built without its closing events and marked pendurar, so the pieces come slowly and no end of
  // message follows them.
  auto lento = [&](const QStringList &pedacos) {
    Roteiro r = roteiroDe(f, textoNoFormato(f, pedacos, false), false).comAtraso(passoLentoMs);
    r.pendurar = true;
    return r;
  };

  bool provaDeFerramentas = false;
  for (const auto &t : l.textosDoUsuario)
    if (t.find("chame vexora_sonda_code com rodada=1 e valor=") != std::string::npos) provaDeFerramentas = true;
  if (provaDeFerramentas) {
    // Tested before proximoDesafio, because a history that holds the receipt can still hold the
    // earlier challenge. The receipt goes out in two pieces, split after 10 characters, so the
    // client has to join them.
    if (l.comprovante) return texto({QString::fromStdString(l.comprovante->substr(0, 10)),
                                     QString::fromStdString(l.comprovante->substr(10))});
    if (!l.temFerramentas) return texto({QStringLiteral("Sem ferramenta.")});
    if (l.proximoDesafio) {
      // Round 2 sends back the challenge found in the earlier result. The switches spoil one thing
      // each: rodada sent as the string "2" instead of the number, or the call id of round 1 used
      // again.
      Json args{{"rodada", falhas.rodadaComoTexto ? Json("2") : Json(2)}, {"valor", *l.proximoDesafio}};
      return roteiroDe(f, chamadasNoFormato(f, {{falhas.idRepetidoNaRodada2 ? "call_sonda_1" : "call_sonda_2", args}}),
                       true);
    }
    // The marker is cut at the first dot or space after "valor=". front() is valid here because
    // the loop above found at least one text.
    const std::string marcador = depoisDe(l.textosDoUsuario.front(), "rodada=1 e valor=", ". ");
    std::vector<Chamada> chamadas{{"call_sonda_1", Json{{"rodada", 1}, {"valor", marcador}}}};
    if (falhas.duasChamadasNaRodada1) chamadas.push_back({"call_sonda_1b", Json{{"rodada", 1}, {"valor", marcador}}});
    return roteiroDe(f, chamadasNoFormato(f, chamadas), true);
  }

  // A coding tool's runs: its own tools write and read the marker files by
  // relative path (or under its stated folder), one call a turn.
  auto arquivo = [&](const FerramentaDeArquivo &f, const std::string &nome) {
    // This f is the file tool and hides the wire shape of the same name. With absoluto and the
    // folder "/tmp/x" a name becomes "/tmp/x/name"; without a stated folder it stays relative.
    return f.absoluto && !l.pasta.empty() ? l.pasta + "/" + nome : nome;
  };
  auto ferramentaDoCliente = [&](std::string nome, Json args) {
    // The number comes from the results already returned, so the first call is toolu_cliente_1 and
    // the next, with one result back, toolu_cliente_2: ids differ from turn to turn with nothing
    // remembered.
    return roteiroDe(f, chamadasNoFormato(f, {{"toolu_cliente_" + std::to_string(l.resultados.size() + 1), std::move(args),
                                               std::move(nome)}}),
                     true);
  };
  // Codex works on files through its shell tool.
  auto comando = [&](const std::string &linha) -> std::optional<Roteiro> {
    auto tem = [&](const char *n) {
      return std::find(l.nomesDasFerramentas.begin(), l.nomesDasFerramentas.end(), n) != l.nomesDasFerramentas.end();
    };
    // The three tools want the same line differently: an argument list for shell, a string under
    // "command" or under "cmd" for the others. With none of them on offer the callers fall through
    // to the file-tool branches below.
    if (tem("shell")) return ferramentaDoCliente("shell", Json{{"command", Json::array({"bash", "-lc", linha})}});
    if (tem("shell_command")) return ferramentaDoCliente("shell_command", Json{{"command", linha}});
    if (tem("exec_command")) return ferramentaDoCliente("exec_command", Json{{"cmd", linha}});
    return std::nullopt;
  };
  if (f == Formato::responses &&
      u.find("Crie na pasta atual o arquivo .vexora-homologacao-code.txt contendo somente ") != std::string::npos) {
    if (!l.resultados.empty()) return texto({QStringLiteral("Arquivo gravado.")});
    const std::string marcador = falhas.perdeOMarcador ? "outro" : depoisDe(u, "contendo somente ", ". ");
    if (auto r = comando("printf '%s\\n' '" + marcador + "' > .vexora-homologacao-code.txt")) return r;
  }
  if (f == Formato::responses &&
      u.find("Leia .vexora-homologacao-code.txt e crie .vexora-homologacao-retomada.txt") != std::string::npos) {
    // The turn is the number of results: none asks for the file to be read, one writes the copy,
    // two or more end with a text.
    if (l.resultados.empty()) {
      if (auto r = comando("cat .vexora-homologacao-code.txt")) return r;
    } else if (l.resultados.size() == 1) {
      static const QRegularExpression marca(QStringLiteral("vexora-[0-9a-z]+"));
      // The marker is picked out of what the command returned, not out of the prompt, so the copy
      // is right only if the read really worked. The pattern skips anything else the tool put
      // around it.
      const QString lido = marca.match(QString::fromStdString(l.resultados.front())).captured(0);
      if (auto r = comando("printf '%s\\n' '" + lido.toStdString() + "' > .vexora-homologacao-retomada.txt")) return r;
    } else {
      return texto({QStringLiteral("Arquivo copiado.")});
    }
  }
  if (u.find("Crie na pasta atual o arquivo .vexora-homologacao-code.txt contendo somente ") != std::string::npos) {
    if (!l.resultados.empty()) return texto({QStringLiteral("Arquivo gravado.")});
    const std::string marcador = depoisDe(u, "contendo somente ", ". ");
    return ferramentaDoCliente(escrita.nome, Json{{escrita.caminho, arquivo(escrita, ".vexora-homologacao-code.txt")},
                                                  {escrita.conteudo, falhas.perdeOMarcador ? "outro" : marcador}});
  }
  if (u.find("Leia .vexora-homologacao-code.txt e crie .vexora-homologacao-retomada.txt") != std::string::npos) {
    if (l.resultados.empty())
      return ferramentaDoCliente(leitura.nome, Json{{leitura.caminho, arquivo(leitura, ".vexora-homologacao-code.txt")}});
    if (l.resultados.size() == 1) {
      static const QRegularExpression marca(QStringLiteral("vexora-[0-9a-z]+"));
      const QString lido = marca.match(QString::fromStdString(l.resultados.front())).captured(0);
      return ferramentaDoCliente(escrita.nome, Json{{escrita.caminho, arquivo(escrita, ".vexora-homologacao-retomada.txt")},
                                                    {escrita.conteudo, lido.toStdString()}});
    }
    return texto({QStringLiteral("Arquivo copiado.")});
  }
  // Once a tool result is back this is skipped and the slow count near the end answers.
  // erroNaContagem also skips it, so the error comes on the first request.
  if (contagemEmDuasMensagens && u.find("Conte lentamente") != std::string::npos && l.resultados.empty() &&
      !falhas.erroNaContagem) {
    // A tool that shows a message only once it is whole: the first one
    // ends in a tool round, and the count goes on in the next.
    if (f == Formato::responses) {
      // A text item, then a command whose output the count waits for.
      QList<Json> e = textoNoFormato(f, {QStringLiteral("1\n2\n")}, true);
      // response.completed has to stay last and list every item, so it is taken off, the command
      // is added to its output and it goes back at the end. The command gets output_index 1
      // because the text holds 0.
      const Json feito = e.takeLast();
      Json itens = feito["response"]["output"];
      std::string nome = "shell";
      Json args{{"command", Json::array({"bash", "-lc", "true"})}};
      for (const auto &n : l.nomesDasFerramentas)
        if (n == "shell_command") {
          nome = n;
          args = Json{{"command", "true"}};
        } else if (n == "exec_command") {
          nome = n;
          args = Json{{"cmd", "true"}};
        }
      const Json item{{"type", "function_call"}, {"id", "fc_contagem"}, {"call_id", "call_contagem"}, {"name", nome},
                      {"arguments", args.dump()}, {"status", "completed"}};
      e << Json{{"type", "response.output_item.done"}, {"output_index", 1}, {"item", item}};
      itens.push_back(item);
      Json final = feito;
      final["response"]["output"] = itens;
      e << final;
      return roteiroDe(f, e, true);
    }
    QList<Json> e = textoNoFormato(f, {QStringLiteral("1\n2\n")}, false);
    const QList<Json> chamada =
        chamadasNoFormato(f, {{"toolu_contagem", Json{{leitura.caminho, arquivo(leitura, "contagem.txt")}}, leitura.nome}});
    if (f == Formato::anthropic) {
      // The text was built without closing, so its block is closed here. The call's own
      // message_start is dropped, since a message can start only once, and its block moves from
      // index 0 to 1.
      e << Json{{"type", "content_block_stop"}, {"index", 0}};
      for (Json ev : chamada.mid(1)) {
        if (ev.contains("index")) ev["index"] = 1;
        e << ev;
      }
    } else {
      e << chamada;
    }
    return roteiroDe(f, e, true);
  }

  // rfind at position 0 means the text must begin with the phrase. "Responda somente com ABCDEFGH,
  // ..." gives the pieces "ABCDE" and "FGH".
  if (u.rfind("Responda somente com ", 0) == 0) {
    const QString m = QString::fromStdString(depoisDe(u, "Responda somente com ", ","));
    return texto({m.left(5), m.mid(5)});
  }
  if (u.find("Inicie uma resposta longa") != std::string::npos) {
    if (falhas.terminaAntesDoPrazo) return texto({QStringLiteral("Pronto.")});
    QStringList partes;
    for (int i = 0; i < 50; ++i) partes << QStringLiteral("parte %1 ").arg(i + 1);
    return lento(partes);
  }
  if (u.find("MARCADOR_FINAL=") != std::string::npos) {
    // caracteres sums every user text in the request, not just the last. Over janela the marker is
    // reported as not found; a sum equal to janela still finds it.
    if (l.caracteres > janela) return texto({QStringLiteral("Não encontrei marcador algum.")});
    return texto({QString::fromStdString(depoisDe(u, "MARCADOR_FINAL=", "\n"))});
  }
  if (u.find("Memorize o código ") != std::string::npos)
    return texto({falhas.confirmaEmMinusculas ? QStringLiteral("confirmado") : QStringLiteral("CONFIRMADO")});
  if (u.find("Após esta reconexão") != std::string::npos) {
    std::string codigo;
    // The code is reread from the texts the client sent back, so it is known only if the
    // conversation was resumed with its history. The last text that starts with the phrase wins,
    // and the code ends at the first space.
    for (const auto &t : l.textosDoUsuario)
      if (t.rfind("Memorize o código ", 0) == 0) codigo = depoisDe(t, "Memorize o código ", " ");
    if (falhas.perdeOMarcador || codigo.empty()) return texto({QStringLiteral("Não lembro de código algum.")});
    return texto({QString::fromStdString(codigo)});
  }
  if (u.find("Conte lentamente") != std::string::npos) {
    // The error is the only event and no end mark follows it.
    if (falhas.erroNaContagem)
      return roteiroDe(f, {erroNoFormato(f, "A contagem falhou no provedor.")}, false);
    QStringList numeros;
    for (int i = 1; i <= 200; ++i) numeros << QString::number(i) + u'\n';
    return lento(numeros);
  }
  // Any other prompt gets a short, complete answer.
  return texto({QStringLiteral("OK")});
}

} // namespace modelos
