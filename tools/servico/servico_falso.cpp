#include "tools/servico/servico_falso.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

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
