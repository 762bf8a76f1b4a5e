/*
 * Sends a document to the server as JSON and turns the answer into its text or a reason. The
 * checks on key and address come before the request is built, and one time limit covers both
 * waiting for the status and reading the body.
 */
#include "ui/zade/extrator_remoto.h"

#include "data/base/json.h"
#include "llm/http.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>

namespace ExtratorRemoto {

QCoro::Task<LeituraDoc> ler(QUrl base, QString chave, QByteArray bytes, QString nome, std::chrono::milliseconds limite) {
  if (chave.isEmpty() || !base.isValid()) co_return LeituraDoc{QString(), QStringLiteral("sem conta para ler no servidor")};
  // A base path of "/v1/" must give "/v1/qb/extrair", without a doubled slash.
  QString caminho = base.path();
  while (caminho.endsWith(QLatin1Char('/'))) caminho.chop(1);
  QUrl url = base;
  url.setPath(caminho + QStringLiteral("/qb/extrair"));
  // Checked before the key enters a header.
  if (!chavePodeIrPara(url))
    co_return LeituraDoc{QString(), QStringLiteral("o servidor não usa conexão segura; li o arquivo só aqui")};

  Json corpo = Json::object();
  corpo["nome"] = nome.toStdString();
  corpo["arquivo"] = bytes.toBase64().toStdString();
  PedidoHttp pedido;
  pedido.metodo = "POST";
  pedido.url = url;
  pedido.cabecalhos = {cabecalho("Content-Type", "application/json"),
                       cabecalho("Authorization", "Bearer " + chave.toUtf8())};
  pedido.corpo = QByteArray::fromStdString(corpo.dump());

  QNetworkAccessManager cliente;
  QElapsedTimer relogio;
  relogio.start();
  QByteArray resposta;
  int status = 0;
  try {
    const std::unique_ptr<RespostaHttp> r = co_await sendOrThrow(cliente, pedido, {}, limite);
    status = r->status();
    // The body gets what the first wait left: 170 s spent of 180 leave 10 s. The 1 ms floor keeps
    // the limit positive when nothing is left.
    const auto resta = std::max(std::chrono::milliseconds(1), limite - std::chrono::milliseconds(relogio.elapsed()));
    resposta = co_await r->lerTudo(resta);
  } catch (const std::exception &) {
    co_return LeituraDoc{QString(), QStringLiteral("não consegui falar com o servidor")};
  }
  if (status == 401 || status == 403)
    co_return LeituraDoc{QString(), QStringLiteral("sua conta não tem acesso à leitura no servidor")};
  if (status >= 400) co_return LeituraDoc{QString(), QStringLiteral("o servidor não conseguiu ler este arquivo")};
  // With exceptions off, malformed JSON gives a discarded value that is no object, so it ends in
  // the same reason as an answer without text.
  const Json j = Json::parse(resposta.toStdString(), nullptr, false);
  const QString texto = j.is_object() && j.contains("texto") && j["texto"].is_string()
                            ? QString::fromStdString(j["texto"].get<std::string>()).trimmed()
                            : QString();
  if (!j.is_object() || !j.contains("ok") || j["ok"] != true || texto.isEmpty())
    co_return LeituraDoc{QString(), QStringLiteral("nem o servidor achou texto neste arquivo")};
  co_return LeituraDoc{texto, std::nullopt};
}

} // namespace ExtratorRemoto
