#pragma once

// Scripts of the model stand-in for the auxiliary calls of the engine.

#include "tools/modelos/roteiro.h"

#include <QString>

namespace respostas {

// One streamed chat answer of `texto`, in two fragments.
inline modelos::Roteiro texto(const QString &texto) {
  const std::string t = texto.toStdString();
  const std::size_t meio = t.size() / 2;
  auto pedaco = [](const std::string &s) {
    return modelos::Json{{"object", "chat.completion.chunk"},
                         {"choices", modelos::Json::array({{{"index", 0}, {"delta", {{"content", s}}}}})}};
  };
  // Splitting inside a UTF-8 sequence would make the fragment invalid JSON text.
  std::size_t corte = meio;
  while (corte > 0 && (static_cast<unsigned char>(t[corte]) & 0xC0) == 0x80) --corte;
  QList<modelos::Json> eventos{pedaco(t.substr(0, corte)), pedaco(t.substr(corte)),
                               {{"object", "chat.completion.chunk"},
                                {"choices", modelos::Json::array({{{"index", 0}, {"delta", modelos::Json::object()},
                                                                  {"finish_reason", "stop"}}})}}};
  return modelos::Roteiro::eventos(eventos);
}

} // namespace respostas
