#pragma once

#include "llm/http.h"
#include "llm/llm_transport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The reading of one streamed answer, fed line by line; no I/O, so the same
// code serves the transports, their tests and the benchmarks.
class LeitorDeStream {
public:
  virtual ~LeitorDeStream() = default;
  // One line of the body; appends the events it gives. May throw
  // LlmException after appending the events read before the fault.
  virtual void linha(const std::string &linha, std::vector<LlmEvent> &saida) = 0;
  virtual bool terminou() const = 0;
  // The end of the answer (its end marker or the end of the body).
  virtual void fechar(std::vector<LlmEvent> &saida) = 0;
};

// The rest of a "data:" line, trimmed; false for any other line.
bool payloadDeDados(const std::string &linha, size_t &inicio, size_t &fim);

// How one streamed call is sent and read.
struct ChamadaEmFluxo {
  PedidoHttp pedido;
  QString chave;          // kept out of every error text
  bool chaveRetida = false; // the key was held back (plain http to another computer)
  std::unique_ptr<LeitorDeStream> leitor;
  // When set, a 2xx body whose type is not an event stream is read whole
  // with it instead of line by line.
  std::function<std::vector<LlmEvent>(const QByteArray &)> inteira;
  // When set, builds the body on a worker thread before sending: a long
  // conversation's body takes tens of milliseconds the window would feel.
  std::function<QByteArray()> montarCorpo;
};

// Sends the request when the stream is first read; HTTP errors become
// LlmException.http (without the key), then lines go through the reader.
FluxoLlm fluxoHttp(ChamadaEmFluxo chamada);

// The failure of an answer whose text passed `teto` characters.
LlmException respostaGrandeDemais(size_t teto);

// The HTTP failure of a call as the person reads it.
LlmException falhaHttp(int status, const QByteArray &corpo, const QString &chave, bool chaveRetida, const QUrl &url);
