#pragma once

#include "data/base/json.h"

#include <QString>
#include <exception>
#include <optional>

class LlmException;

// The kinds, in the order their codes are tried.
enum class TipoRecusaDaConta { semSaldo, planoExigido, limiteDoPlano, limiteExterno, limiteConvidado };

// When the quota of a plan limit comes back.
enum class RetornoDaCota { amanha, proximoMes, janelaDaSemana, desconhecido };

// A refusal of the maker's service for the account's balance or limits. It
// survives being stored as a failed answer's error text: `paraGravar` gives
// that text and `de` reads it back (without the details).
class RecusaDaConta {
public:
  // A model-call failure: its kind must be a refusal code and its status
  // absent, 402 or 429.
  static std::optional<RecusaDaConta> de(const LlmException &e);
  // Any failure: a model-call failure as above, anything else by its text.
  static std::optional<RecusaDaConta> de(const std::exception_ptr &e);
  // A stored text: "<code>: <message>" at its very start (trimmed).
  static std::optional<RecusaDaConta> de(const QString &texto);
  static std::optional<RecusaDaConta> de(const std::optional<QString> &texto);

  TipoRecusaDaConta tipo() const { return _tipo; }
  const QString &codigo() const { return _codigo; }
  const QString &mensagem() const { return _mensagem; }
  // The service's details; an empty object when read from text.
  const Json &detalhes() const { return _detalhes; }

  QString paraGravar() const { return _codigo + QStringLiteral(": ") + _mensagem; }
  RetornoDaCota retorno() const;

private:
  RecusaDaConta(TipoRecusaDaConta tipo, QString codigo, QString mensagem, Json detalhes)
      : _tipo(tipo), _codigo(std::move(codigo)), _mensagem(std::move(mensagem)), _detalhes(std::move(detalhes)) {}

  TipoRecusaDaConta _tipo;
  QString _codigo;
  QString _mensagem;
  Json _detalhes;
};

// The sentence under a refused answer that tells when the quota returns
// (translated), or none when that cannot be told.
std::optional<QString> textoDoRetorno(const RecusaDaConta &r);
