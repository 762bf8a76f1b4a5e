/*
 * Turns a chat request into an HTTP POST to the local engine and relays the streamed answer as
 * small JSON messages. responderDaEquipe sends through pedirAoMotor, cuts the body into lines and
 * joins their content pieces into one growing text for its callback. primeiraLinha stands apart:
 * it turns channel signals and a timer into one awaitable result.
 */
#include "ia_local/ponte/motor_da_ponte.h"

#include "llm/llm_transport.h"  // Cancelamento

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QTimer>

namespace ponte {

QCoro::Task<std::optional<QString>> primeiraLinha(QPointer<CanalDaPonte> canal, std::chrono::milliseconds prazo) {
  if (!canal || !canal->aberto()) co_return std::nullopt;
  auto linha = std::make_shared<std::optional<QString>>();
  auto fim = std::make_shared<Conclusao>();
  QTimer relogio;
  relogio.setSingleShot(true);
  // Context of the three connections: it dies with the coroutine frame, which disconnects them, so
  // no later signal runs these lambdas.
  QObject guarda;
  QObject::connect(&relogio, &QTimer::timeout, &guarda, [fim] { fim->completar(); });
  QObject::connect(canal, &CanalDaPonte::fechado, &guarda, [fim] { fim->completar(); });
  QObject::connect(canal, &CanalDaPonte::linha, &guarda, [linha, fim](const QString &l) {
    // A second line may come before the coroutine resumes; the first one is kept.
    if (!*linha) *linha = l;
    fim->completar();
  });
  relogio.start(prazo);
  co_await fim->esperar();
  co_return *linha;
}

QCoro::Task<std::unique_ptr<RespostaHttp>> pedirAoMotor(MotorParaPonte motor, Json corpo,
                                                         std::shared_ptr<Cancelamento> cancelamento,
                                                         std::chrono::milliseconds cabeca) {
  PedidoHttp p;
  p.metodo = "POST";
  // baseUrl must hold a value, as _pedidoDaEquipe checks first. Trailing slashes go, so a base
  // ending in /v1/ gives /v1/chat/completions without a double slash.
  QString base = motor.baseUrl->toString();
  while (base.endsWith(u'/')) base.chop(1);
  p.url = QUrl(base + QStringLiteral("/chat/completions"));
  p.cabecalhos = {cabecalho("Authorization", "Bearer " + motor.chave.toUtf8()),
                  cabecalho("Content-Type", "application/json")};
  p.corpo = QByteArray::fromStdString(json::texto(corpo));
  co_return co_await enviarEmFluxo(std::move(p), std::move(cancelamento), cabeca);
}

QCoro::Task<void> responderDaEquipe(MotorParaPonte motor, Json corpo, TemposDaPonte tempos,
                                    std::function<void(const Json &)> responder) {
  QElapsedTimer desde;
  desde.start();
  auto cancelamento = std::make_shared<Cancelamento>();
  std::unique_ptr<RespostaHttp> r = co_await pedirAoMotor(motor, std::move(corpo), cancelamento, tempos.cabecaDoMotor);
  if (r->status() != 200) {
    responder(Json{{"op", "erro"}, {"tipo", "motor"}, {"status", r->status()}});
    co_return;
  }
  DivisorDeLinhas divisor;
  std::string texto;
  qint64 pedacos = 0;
  bool acabou = false;
  std::vector<std::string> linhas;
  // Reads server-sent events: lines without data: are skipped, [DONE] ends the answer, and JSON of
  // another shape adds nothing to the text.
  const auto tomar = [&] {
    for (const std::string &bruta : linhas) {
      if (acabou) break;
      const QString linha = QString::fromStdString(bruta);
      if (!linha.startsWith(QStringLiteral("data:"))) continue;
      const QString dado = linha.mid(5).trimmed();
      if (dado == QStringLiteral("[DONE]")) {
        acabou = true;
        break;
      }
      if (const auto j = PonteProtocolo::lerLinha(dado)) {
        const Json &escolhas = j->value("choices", Json());
        if (escolhas.is_array() && !escolhas.empty() && escolhas[0].is_object()) {
          const Json &delta = escolhas[0].value("delta", Json());
          if (delta.is_object() && delta.value("content", Json()).is_string()) {
            const std::string c = delta["content"].get<std::string>();
            if (!c.empty()) {
              texto += c;
              ++pedacos;
            }
          }
        }
      }
      if (desde.elapsed() > 400) {
        desde.restart();
        responder(Json{{"op", "parcial"}, {"texto", texto}});
      }
    }
    // linhas is reused for the next piece, so lines left here would be added to the text twice.
    linhas.clear();
  };
  while (!acabou) {
    const std::optional<QByteArray> pedaco = co_await r->proximoPedaco(tempos.cabecaDoMotor);
    if (!pedaco) {
      divisor.terminar(linhas);
      tomar();
      break;
    }
    divisor.alimentar(*pedaco, linhas);
    tomar();
  }
  cancelamento->cancelar();
  // tokens counts non-empty content pieces: "Ol", "" and "á" give 2.
  responder(Json{{"op", "fim"}, {"texto", texto}, {"tokens", pedacos}});
}

} // namespace ponte
