#include "llm/provedores_locais.h"

#include "llm/espera_do_envio.h"
#include "llm/http.h"
#include "llm/texto_json.h"

#include "data/base/proximo_sinal.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

std::vector<AlvoLocal> ProvedoresLocais::alvosPadrao() {
  return {
      {QStringLiteral("http://127.0.0.1:11434/v1"), QStringLiteral("Ollama"), QStringLiteral("ollama"),
       QStringLiteral("http://127.0.0.1:11434/api/tags")},
      {QStringLiteral("http://127.0.0.1:1234/v1"), QStringLiteral("LM Studio"), QStringLiteral("lmstudio"),
       QStringLiteral("http://127.0.0.1:1234/v1/models")},
      {QStringLiteral("http://127.0.0.1:8080/v1"), QStringLiteral("llama.cpp"), QStringLiteral("llamacpp"),
       QStringLiteral("http://127.0.0.1:8080/v1/models")},
  };
}

ProvedoresLocais::ProvedoresLocais(std::vector<AlvoLocal> alvos, std::chrono::milliseconds limite)
    : _alvos(std::move(alvos)), _limite(limite) {}

QCoro::Task<bool> esperarEnvio(QNetworkReply *r, std::chrono::milliseconds limite) {
  if (r->isFinished()) co_return true;
  QTimer gatilho;
  gatilho.setSingleShot(true);
  bool houve = false;
  auto acordar = [&] {
    houve = true;
    gatilho.start(0);
  };
  QObject::connect(r, &QNetworkReply::requestSent, &gatilho, acordar);
  QObject::connect(r, &QNetworkReply::metaDataChanged, &gatilho, acordar);
  QObject::connect(r, &QNetworkReply::finished, &gatilho, acordar);
  gatilho.start(limite);
  co_await ProximoSinal(&gatilho, &QTimer::timeout);
  co_return houve;
}

QCoro::Task<std::optional<Json>> ProvedoresLocais::_consultar(QString endereco, std::chrono::milliseconds limite) {
  ClienteHttp cliente = newClient();
  QNetworkRequest req{QUrl(endereco)};
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  RespostaHttp resposta(cliente->get(req));
  // One limit for each step: connecting, the head, the body.
  if (!co_await esperarEnvio(resposta.reply(), limite)) co_return std::nullopt;
  if (!co_await esperarCabeca(resposta.reply(), limite)) co_return std::nullopt;
  const int status = resposta.status();
  if (status < 200 || status > 299) co_return std::nullopt;
  QByteArray corpo;
  try {
    corpo = co_await resposta.lerTudo(limite);
  } catch (const LlmException &) {
    co_return std::nullopt;
  }
  auto valido = QStringDecoder(QStringDecoder::Utf8);
  (void)QString(valido(corpo));
  if (valido.hasError()) co_return std::nullopt;
  Json j = Json::parse(corpo.constBegin(), corpo.constEnd(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) co_return std::nullopt;
  co_return j;
}

QCoro::Task<std::optional<ProvedorLocalEncontrado>> ProvedoresLocais::_consultarAlvo(AlvoLocal alvo) {
  auto obj = co_await _consultar(alvo.rota, _limite);
  if (!obj) co_return std::nullopt;
  const Json *lista = campoDe(*obj, "models");
  if (!lista) lista = campoDe(*obj, "data");
  QStringList nomes;
  if (lista && lista->is_array()) {
    for (const Json &m : *lista) {
      if (!m.is_object()) continue;
      const Json *v = campoDe(m, "name");
      if (!v) v = campoDe(m, "model");
      if (!v) v = campoDe(m, "id");
      const QString nome = v ? textoDe(*v).trimmed() : QString();
      if (!nome.isEmpty() && !nomes.contains(nome)) nomes << nome;
    }
  }
  co_return ProvedorLocalEncontrado{alvo.presetId, alvo.nome, alvo.baseUrl, nomes};
}

QCoro::Task<std::vector<ProvedorLocalEncontrado>> ProvedoresLocais::detectar(std::optional<QString> somente) {
  std::vector<QCoro::Task<std::optional<ProvedorLocalEncontrado>>> sondas;
  for (const AlvoLocal &alvo : _alvos)
    if (!somente || alvo.presetId == *somente) sondas.push_back(_consultarAlvo(alvo));
  std::vector<ProvedorLocalEncontrado> achados;
  // The probes already run side by side; waiting in order keeps the order.
  for (auto &sonda : sondas) {
    std::optional<ProvedorLocalEncontrado> r;
    try {
      r = co_await sonda;
    } catch (...) {
    }
    if (r) achados.push_back(std::move(*r));
  }
  co_return achados;
}
