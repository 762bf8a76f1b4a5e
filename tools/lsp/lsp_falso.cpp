// vexora-lsp-falso <modo>: answers every request with {"metodo", "params"}
// and misbehaves as the mode says:
//   normal     well-framed answers; didOpen publishes an empty list and,
//              a moment later, one diagnostic
//   partido    every frame written one byte at a time
//   juntos     a log notification and the answer in one write
//   minusculo  "content-length" in lower case, with a content-type line
//   atrasar    the answer to "atrasar" comes only after the next request's
//   cair       "cair" writes an explanation to stderr and exits
//   pedidos    asks the client three things before answering initialize
//              (the configuration of "rust-analyzer" among them);
//              "respostas" answers what came back
// initialize's capabilities carry back, as experimental.opcoesRecebidas,
// the initializationOptions it was given.
//   lixo       "lixo" gets a body that is not UTF-8; "grande" a length over
//              any cap; "semfim" a header that never ends
//   surdo      never answers "shutdown"
//   mudo       never answers anything
//   caiNoInicio  explains itself on stderr and exits at initialize
// In every mode "cincoMega" answers a text of 5 MiB.
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

using json = nlohmann::ordered_json;

namespace {

std::string modo;

void escreverCru(const std::string &s) {
  if (modo == "partido") {
    for (char c : s) {
      std::fwrite(&c, 1, 1, stdout);
      std::fflush(stdout);
    }
    return;
  }
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fflush(stdout);
}

std::string quadro(const json &m) {
  const std::string corpo = m.dump(-1, ' ', false, json::error_handler_t::replace);
  if (modo == "minusculo")
    return "content-length: " + std::to_string(corpo.size()) +
           "\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n" + corpo;
  return "Content-Length: " + std::to_string(corpo.size()) + "\r\n\r\n" + corpo;
}

void enviar(const json &m) { escreverCru(quadro(m)); }

bool ler(json &m) {
  std::string cabecalho;
  long n = -1;
  while (true) {
    std::string linha;
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n') linha += char(c);
    if (c == EOF) return false;
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (linha.empty()) break;
    const auto dois = linha.find(':');
    if (dois != std::string::npos && linha.substr(0, dois) == "Content-Length") n = std::stol(linha.substr(dois + 1));
  }
  if (n < 0) return false;
  std::string corpo(size_t(n), '\0');
  if (std::fread(corpo.data(), 1, size_t(n), stdin) != size_t(n)) return false;
  m = json::parse(corpo, nullptr, false);
  return !m.is_discarded();
}

json resposta(const json &id, const json &resultado) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", resultado}};
}

} // namespace

int main(int argc, char **argv) {
  modo = argc > 1 ? argv[1] : "normal";
  json respostasDoCliente = json::array();
  json atrasado;
  json m;
  while (ler(m)) {
    const std::string metodo = m.value("method", "");
    const bool pedido = m.contains("id") && m.contains("method");
    if (!m.contains("method") && m.contains("id")) {
      respostasDoCliente.push_back(m);
      continue;
    }
    if (modo == "mudo") continue;
    if (metodo == "exit") return 0;
    if (metodo == "textDocument/didOpen") {
      const std::string uri = m["params"]["textDocument"]["uri"];
      enviar({{"jsonrpc", "2.0"},
              {"method", "textDocument/publishDiagnostics"},
              {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      json d = {{"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 1}}}}},
                {"message", "erro de verdade"}};
      enviar({{"jsonrpc", "2.0"},
              {"method", "textDocument/publishDiagnostics"},
              {"params", {{"uri", uri}, {"diagnostics", json::array({d})}}}});
      continue;
    }
    if (!pedido) continue;
    const json id = m["id"];
    if (metodo == "initialize") {
      if (modo == "caiNoInicio") {
        std::fprintf(stderr, "não achei o compile_commands.json\n");
        std::fflush(stderr);
        return 2;
      }
      if (modo == "pedidos") {
        enviar({{"jsonrpc", "2.0"}, {"id", 900}, {"method", "window/workDoneProgress/create"},
                {"params", {{"token", "t"}}}});
        enviar({{"jsonrpc", "2.0"}, {"id", 901}, {"method", "workspace/configuration"},
                {"params", {{"items", json::array({json::object({{"section", "rust-analyzer"}}), json::object()})}}}});
        // Same id as the client's first request: it must not be taken for
        // the answer to it.
        enviar({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "vexora/desconhecido"}, {"params", json::object()}});
        enviar({{"jsonrpc", "2.0"}, {"method", "$/progress"}, {"params", {{"token", "t"}, {"value", {{"kind", "begin"}}}}}});
      }
      // What the client started it with comes back, for the tests to see.
      json capacidades = {{"callHierarchyProvider", true}, {"renameProvider", true}};
      if (m["params"].contains("initializationOptions"))
        capacidades["experimental"] = {{"opcoesRecebidas", m["params"]["initializationOptions"]}};
      enviar(resposta(id, {{"capabilities", capacidades}}));
      continue;
    }
    if (metodo == "shutdown") {
      if (modo == "surdo") continue;
      enviar(resposta(id, nullptr));
      continue;
    }
    if (metodo == "cair") {
      std::fprintf(stderr, "  falhou: o índice está corrompido  \n");
      std::fflush(stderr);
      return 3;
    }
    if (metodo == "respostas") {
      enviar(resposta(id, respostasDoCliente));
      continue;
    }
    if (metodo == "fimDoProgresso") {
      enviar({{"jsonrpc", "2.0"}, {"method", "$/progress"}, {"params", {{"token", "t"}, {"value", {{"kind", "end"}}}}}});
      enviar(resposta(id, nullptr));
      continue;
    }
    if (metodo == "falhar") {
      enviar({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", -32601}, {"message", "method not found"}}}});
      continue;
    }
    if (metodo == "lixo") {
      escreverCru("Content-Length: 4\r\n\r\n\xff\xfe{}");
      continue;
    }
    if (metodo == "grande") {
      escreverCru("Content-Length: 99999999999\r\n\r\n{");
      continue;
    }
    if (metodo == "semfim") {
      escreverCru("Content-Length: 2" + std::string(20000, ' '));
      continue;
    }
    if (metodo == "cincoMega") {
      enviar(resposta(id, std::string(5 * 1024 * 1024, 'x')));
      continue;
    }
    if (metodo == "atrasar") {
      atrasado = id;
      continue;
    }
    json r = resposta(id, {{"metodo", metodo}, {"params", m["params"]}});
    if (!atrasado.is_null()) {
      enviar(resposta(atrasado, "atrasada"));
      atrasado = nullptr;
    }
    if (modo == "juntos") {
      escreverCru(quadro({{"jsonrpc", "2.0"}, {"method", "window/logMessage"}, {"params", {{"message", "ção"}}}}) +
                  quadro(r));
      continue;
    }
    enviar(r);
  }
  return 0;
}
