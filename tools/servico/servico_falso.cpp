#include "tools/servico/servico_falso.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

namespace {
ServicoFalso::Relato relatoDe(const QHttpServerRequest &req) {
  ServicoFalso::Relato r;
  // The path as it travelled, so that a test sees how ids were encoded.
  const QString caminho = req.url().path(QUrl::FullyEncoded);
  r.caminho = req.method() == QHttpServerRequest::Method::Delete ? QStringLiteral("DELETE ") + caminho : caminho;
  r.corpo = req.body();
  for (const auto &h : req.headers()) {
    if (h.first.compare("authorization", Qt::CaseInsensitive) == 0) r.autorizacao = h.second;
    if (h.first.compare("content-type", Qt::CaseInsensitive) == 0) r.tipoDeConteudo = h.second;
  }
  return r;
}
} // namespace

ServicoFalso::ServicoFalso(QObject *parent) : QObject(parent), _http(std::make_unique<QHttpServer>()) {
  _http->route(QStringLiteral("/v1/qb/relato-automatico"), QHttpServerRequest::Method::Post,
               [this](const QHttpServerRequest &req) {
                 Relato r;
                 r.caminho = req.url().path();
                 r.corpo = req.body();
                 for (const auto &h : req.headers()) {
                   if (h.first.compare("authorization", Qt::CaseInsensitive) == 0) r.autorizacao = h.second;
                   if (h.first.compare("content-type", Qt::CaseInsensitive) == 0) r.tipoDeConteudo = h.second;
                 }
                 _relatos << r;
                 Q_EMIT relatoRecebido();
                 return QHttpServerResponse(QHttpServerResponder::StatusCode(statusDaResposta));
               });
  _http->route(QStringLiteral("/v1/qb/extrair"), QHttpServerRequest::Method::Post,
               [this](const QHttpServerRequest &req) {
                 Relato r;
                 r.caminho = req.url().path();
                 r.corpo = req.body();
                 for (const auto &h : req.headers()) {
                   if (h.first.compare("authorization", Qt::CaseInsensitive) == 0) r.autorizacao = h.second;
                   if (h.first.compare("content-type", Qt::CaseInsensitive) == 0) r.tipoDeConteudo = h.second;
                 }
                 _extracoes << r;
                 return QHttpServerResponse("application/json", respostaDaExtracao,
                                            QHttpServerResponder::StatusCode(statusDaExtracao));
               });
  _http->route(QStringLiteral("/v1/qb/usage"), QHttpServerRequest::Method::Get,
               [this](const QHttpServerRequest &req, QHttpServerResponder &&resp) {
                 _usos << relatoDe(req);
                 Q_EMIT usoPedido();
                 if (silencioDoUso) {
                   _calados.push_back(std::move(resp));
                   return;
                 }
                 if (statusDoUso != 200) {
                   resp.write(QByteArrayLiteral(R"({"erro":"recusado"})"), "application/json",
                              QHttpServerResponder::StatusCode(statusDoUso));
                   return;
                 }
                 const QByteArray corpo = usos.empty() ? QByteArrayLiteral("{}") : usos.front();
                 if (usos.size() > 1) usos.pop_front();
                 resp.write(corpo, "application/json", QHttpServerResponder::StatusCode::Ok);
               });
  _http->route(QStringLiteral("/v1/qb/conversations/<arg>/share"),
               QHttpServerRequest::Method::Post | QHttpServerRequest::Method::Delete,
               [this](const QString &, const QHttpServerRequest &req) {
                 _compartilhamentos << relatoDe(req);
                 if (req.method() == QHttpServerRequest::Method::Delete)
                   return QHttpServerResponse(QHttpServerResponder::StatusCode::NoContent);
                 return QHttpServerResponse("application/json", respostaDoCompartilhamento,
                                            QHttpServerResponder::StatusCode(statusDoCompartilhamento));
               });
}

ServicoFalso::~ServicoFalso() = default;

quint16 ServicoFalso::ouvir(quint16 porta) {
  const int p = _http->listen(QHostAddress(QHostAddress::LocalHost), porta);
  _porta = p > 0 ? quint16(p) : 0;
  return _porta;
}

QString ServicoFalso::baseUrl() const {
  return QStringLiteral("http://127.0.0.1:") + QString::number(_porta);
}
