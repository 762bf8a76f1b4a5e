#pragma once

// The Codex app server: the Codex executable with "app-server", JSON objects
// one a line on its standard input and output. One exchange per query: the
// handshake, one request, its answer; the process tree is ended in every
// outcome. QtCore only.

#include "data/base/json.h"
#include "llm/fornecedores/filho_oficial.h"

#include <QCoroTask>
#include <QString>
#include <memory>

struct PedidoAoAppServer {
  QString metodo;
  Json params = Json::object();
  int limiteMs = 8000;
};

class AppServerCodex {
public:
  // A line of the server longer than this is skipped.
  static constexpr qsizetype tetoDaLinha = 1024 * 1024;
  static constexpr int limiteDoAperto = 8000;

  // The answer's "result" (null when it has none). Throws FalhaDoFilho with
  // the reason: the start, either time limit, the server's end.
  static QCoro::Task<Json> perguntar(QString executavel, PedidoAoAppServer pedido,
                                     QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment());

  // The three messages as written (compact JSON and a line break).
  static QByteArray mensagemDeInicio();
  static QByteArray mensagemIniciado();
  static QByteArray mensagemDoPedido(const PedidoAoAppServer &pedido);
};
