/*
 * Asks the Codex app server one question over line-based JSON and returns its result. perguntar
 * starts the child, sends initialize as id 1 and waits for that answer before it sends initialized
 * and the request as id 2. Both waits go through esperarId, which skips lines that are no JSON
 * object or carry another id. The child is a local of the coroutine and so is destroyed on return
 * and on throw.
 */
#include "llm/fornecedores/app_server_codex.h"

#include <QElapsedTimer>

namespace {
QByteArray linha(const Json &j) { return QByteArray::fromStdString(json::texto(j)) + '\n'; }

// Waits for the object of this id; notifications, banners and other ids pass.
QCoro::Task<Json> esperarId(FilhoOficial &filho, int id, int ms, const char *oQue) {
  QElapsedTimer relogio;
  relogio.start();
  for (;;) {
    // The limit covers the whole wait, so a flow of notifications cannot stretch it: after 3000 of
    // 8000 ms the next read gets 5000.
    const int resto = int(ms - relogio.elapsed());
    if (resto <= 0) break;
    const auto l = co_await filho.proximaLinha(resto);
    if (!l) {
      // No line means either that time ran out or that the child ended; the two give different
      // messages.
      if (filho.esgotou()) break;
      throw FalhaDoFilho(QStringLiteral("o servidor do Codex terminou sem responder."));
    }
    const auto j = json::ler(l->toStdString());
    if (!j || !j->is_object()) continue;
    const auto v = j->find("id");
    // The type is tested first because get on a string id would throw.
    if (v == j->end() || !v->is_number_integer() || v->get<qint64>() != id) continue;
    co_return *j;
  }
  throw FalhaDoFilho(QStringLiteral("o servidor do Codex não respondeu %1 em %2 s.")
                         .arg(QString::fromLatin1(oQue))
                         .arg(ms / 1000));
}
} // namespace

QByteArray AppServerCodex::mensagemDeInicio() {
  Json m = Json::object();
  m["method"] = "initialize";
  m["id"] = 1;
  m["params"] = {{"clientInfo", {{"name", "vexora"}, {"title", "Vexora"}, {"version", "1"}}}};
  return linha(m);
}

QByteArray AppServerCodex::mensagemIniciado() {
  Json m = Json::object();
  // Carries no id, and perguntar awaits no answer to it.
  m["method"] = "initialized";
  m["params"] = Json::object();
  return linha(m);
}

QByteArray AppServerCodex::mensagemDoPedido(const PedidoAoAppServer &pedido) {
  Json m = Json::object();
  m["method"] = json::u8(pedido.metodo);
  m["id"] = 2;
  m["params"] = pedido.params;
  return linha(m);
}

QCoro::Task<Json> AppServerCodex::perguntar(QString executavel, PedidoAoAppServer pedido, QProcessEnvironment ambiente) {
  FilhoOficial filho;
  FilhoOficial::Opcoes o;
  o.programa = executavel;
  o.argumentos = {QStringLiteral("app-server")};
  o.ambiente = ambiente;
  o.tetoDaLinha = tetoDaLinha;
  co_await filho.iniciar(o);
  filho.escrever(mensagemDeInicio());
  co_await esperarId(filho, 1, limiteDoAperto, "ao início");
  filho.escrever(mensagemIniciado());
  filho.escrever(mensagemDoPedido(pedido));
  const Json resposta = co_await esperarId(filho, 2, pedido.limiteMs, "ao pedido");
  const auto r = resposta.find("result");
  // An answer with an error in place of a result also comes back as null.
  co_return r == resposta.end() ? Json(nullptr) : *r;
}
