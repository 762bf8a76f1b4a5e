#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace modelos {

using Json = nlohmann::ordered_json;

// One write of the response body, after waiting `esperaMs` (scaled by the
// server's time scale). An empty fragment with a wait is a silence.
struct Pedaco {
  QByteArray bytes;
  int esperaMs = 0;
};

enum class Transferencia {
  Chunked, // HTTP/1.1 chunked; every fragment is one HTTP chunk
  Fechar,  // no length, the connection closes after the body
  Tamanho, // Content-Length, the fragments still written apart
};

// What the stand-in answers to one request: status, headers and the body as
// a list of timed fragments. Built from a fixture file or in code.
struct Roteiro {
  QString descricao;
  int status = 200;
  QList<QPair<QByteArray, QByteArray>> cabecalhos; // in order, beside the framing ones
  int atrasoCabecalhoMs = 0;                       // -1: the head never comes
  Transferencia transferencia = Transferencia::Chunked;
  QList<Pedaco> pedacos;
  bool sse = false;              // body made of server-sent events
  bool pendurar = false;         // after the last fragment, never end the body
  // After the fragments, this one again and again (`vezes` times; for ever
  // when negative), as fast as the client takes it: a hostile endless stream.
  std::optional<Pedaco> repetir;
  qint64 vezes = -1;
  std::optional<Json> inteira;   // answer to "stream": false; made from the events otherwise

  // Fixture document; throws std::runtime_error with the reason when it is
  // not one.
  static Roteiro deJson(const Json &doc);
  static Roteiro deArquivo(const QString &caminho);

  // Event-stream body: each object becomes one "data:" event, each text is
  // written as it is; "data: [DONE]" closes it when `done`. With
  // `linhaDeEvento` each object is preceded by "event: " and its "type", as
  // the Anthropic Messages stream names its events.
  static Roteiro eventos(const QList<Json> &eventos, bool done = true, bool linhaDeEvento = false);
  // A JSON body (errors, whole answers, lists).
  static Roteiro json(int status, const Json &corpo);
  // Any other body with its content type.
  static Roteiro texto(int status, const QByteArray &corpo,
                       const QByteArray &tipo = "text/plain; charset=utf-8");

  QByteArray corpo() const; // the fragments joined
  QByteArray cabecalho(const QByteArray &nome) const;
  Roteiro &comCabecalho(const QByteArray &nome, const QByteArray &valor); // replaces

  // Re-split the whole body: at the given byte offsets, every `n` bytes, or
  // with a silence of `ms` before the byte at `offset` (at the body's length:
  // a silence after the last byte, before the body ends).
  Roteiro &cortarEm(const QList<int> &offsets);
  Roteiro &cortarACada(int n);
  Roteiro &pausarEm(int offset, int ms);
  // A wait before every fragment but the first.
  Roteiro &comAtraso(int ms);
  // Then `bytes` written `vezes` times (for ever when negative).
  Roteiro &repetindo(const QByteArray &bytes, qint64 vezes = -1);

  // The chat.completion object that the same events would add up to, as a
  // vendor answers a request without streaming; {"error": ...} when an event
  // is an error.
  Json respostaInteira() const;
};

// Payloads of the "data:" lines of an event-stream body, in order.
QList<QByteArray> payloadsSse(const QByteArray &corpo);

// One event of an OpenAI-compatible streamed chat answer: its delta and,
// on the last one, why it ended.
inline Json pedacoDoChat(Json delta, Json fim = nullptr, const char *modelo = "m1") {
  return Json{{"id", "x"}, {"object", "chat.completion.chunk"}, {"model", modelo},
              {"choices", Json::array({Json{{"index", 0}, {"delta", std::move(delta)}, {"finish_reason", std::move(fim)}}})}};
}

} // namespace modelos
