#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <optional>

// What the lower layers can read of a failure value whose type may live in a
// layer above them (the model-call failure lives with the transports).
struct FalhaLida {
  QString texto;             // the error's text form
  bool deModelo = false;     // a failure of a model or service call
  QString mensagem;          // that failure's message
  std::optional<int> status; // its HTTP status
  QString tipo;              // its kind ("rede" for a network failure)
  bool rede = false;         // a socket, HTTP-client, TLS or time-out failure
};

namespace falhas {

// Reader of the failure types of the layers above; start-up sets it. It
// answers nullopt for a failure it does not know.
extern std::function<std::optional<FalhaLida>(const std::exception_ptr &)> leitor;

// Reads any failure: through `leitor` first, then the standard exceptions
// (a network std::system_error counts as a network failure). Never throws.
FalhaLida ler(const std::exception_ptr &erro);

} // namespace falhas
