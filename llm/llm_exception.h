#pragma once

#include "data/base/falha_lida.h"
#include "data/base/json.h"

#include <QString>
#include <exception>
#include <optional>
#include <string>

// Every failure of a model call: the sentence for the person plus what a
// caller needs to react (status, the provider's error type, the decoded
// error object).
class LlmException : public std::exception {
public:
  explicit LlmException(QString mensagem, std::optional<int> status = std::nullopt,
                        std::optional<QString> tipo = std::nullopt,
                        std::optional<Json> detalhes = std::nullopt);

  // The exception for an HTTP status of 400 or more and its body.
  static LlmException http(int status, const QString &corpo);

  QString mensagem;
  std::optional<int> status;
  std::optional<QString> tipo;
  std::optional<Json> detalhes;

  const char *what() const noexcept override { return _utf8.c_str(); }

private:
  std::string _utf8;
};

// A model-call failure as the lower layers read it (the failure reader of the
// classification); nullopt for any other failure.
FalhaLida lerFalhaDeModelo(const LlmException &e);
std::optional<FalhaLida> lerFalhaDeModelo(const std::exception_ptr &e);
