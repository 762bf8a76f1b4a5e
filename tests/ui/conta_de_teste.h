/*
 * Builds a set of account hooks that turn into requests against a given base address. Every hook
 * except the tool reload ends in pedir, which makes a client for that single request, sends it and
 * hands back the JSON reply. The closures hold copies of the address and key, so the set stays
 * usable after conta has returned.
 */
#pragma once

// The account calls of the skills screens made to the service stand-in, as
// the account's client makes them: one request each, the key as a bearer,
// the ids encoded, a refusal thrown with its sentence.

#include "sync/qb_sync.h"
#include "ui/extensoes/servicos_das_extensoes.h"

#include <QUrl>

namespace conta_de_teste {

// Parameters are taken by value because a coroutine can outlive its caller's temporaries. The
// client lives in the coroutine's frame until the reply is in, and a failure thrown by the request
// passes through the co_await to whoever awaits this task.
inline QCoro::Task<Json> pedir(QString base, QString chave, QByteArray metodo, QString caminho, Json corpo) {
  QbSync cliente(base, chave, std::chrono::seconds(5));
  OpcoesDoEnvio o;
  // A null corpo leaves the body unset, so a GET goes out without one; an empty object would still
  // be sent.
  if (!corpo.is_null()) o.body = std::move(corpo);
  // The paths here carry the "/qb" the client adds itself.
  QCoro::Task<Json> pedido = cliente._send(metodo, cliente._url(caminho.mid(3)), std::move(o));
  const Json r = co_await std::move(pedido);
  co_return r;
}

// The hooks over the stand-in at `base` (its "/v1"); `casa` counts the
// reloads of the house tool server.
inline GanchosDasExtensoes::Conta conta(QString base, QString chave, std::function<void()> casa = {}) {
  GanchosDasExtensoes::Conta c;
  auto rota = [base, chave](const char *metodo, QString caminho) {
    return [base, chave, metodo, caminho]() { return pedir(base, chave, metodo, caminho, Json()); };
  };
  c.habilidades = rota("GET", QStringLiteral("/qb/skills"));
  c.ligarHabilidade = [base, chave](QString id, bool ligar) {
    Json corpo = Json::object();
    corpo["id"] = json::u8(id);
    corpo["ligar"] = ligar;
    return pedir(base, chave, "POST", QStringLiteral("/qb/skills"), corpo);
  };
  c.googleIniciar = rota("POST", QStringLiteral("/qb/google/iniciar"));
  c.googleEstado = rota("GET", QStringLiteral("/qb/google"));
  c.googleDesconectar = rota("DELETE", QStringLiteral("/qb/google"));
  c.githubIniciar = rota("POST", QStringLiteral("/qb/github/iniciar"));
  c.githubEstado = rota("GET", QStringLiteral("/qb/github"));
  c.githubDesconectar = rota("DELETE", QStringLiteral("/qb/github"));
  auto comCorpo = [base, chave](QString caminho) {
    return [base, chave, caminho](Json corpo) { return pedir(base, chave, "POST", caminho, std::move(corpo)); };
  };
  c.emailConectar = comCorpo(QStringLiteral("/qb/email"));
  c.emailDesconectar = rota("DELETE", QStringLiteral("/qb/email"));
  c.databaseConectar = comCorpo(QStringLiteral("/qb/database"));
  c.databaseDesconectar = rota("DELETE", QStringLiteral("/qb/database"));
  c.whatsappConectar = comCorpo(QStringLiteral("/qb/whatsapp"));
  c.whatsappDesconectar = [base, chave](std::optional<QString> id) {
    QString caminho = QStringLiteral("/qb/whatsapp");
    // The id goes into a query, so reserved characters are escaped: "a&b" becomes "a%26b". Without
    // an id the path has no query at all.
    if (id) caminho += QStringLiteral("?phone_number_id=") + QString::fromLatin1(QUrl::toPercentEncoding(*id));
    return pedir(base, chave, "DELETE", caminho, Json());
  };
  c.whatsappCoexistenciaIniciar = rota("POST", QStringLiteral("/qb/whatsapp/coexistencia/iniciar"));
  c.whatsappCoexistenciaEstado = [base, chave](QString state) {
    return pedir(base, chave, "GET",
                 QStringLiteral("/qb/whatsapp/coexistencia/status?state=") + QString::fromLatin1(QUrl::toPercentEncoding(state)),
                 Json());
  };
  c.conectoresEstado = rota("GET", QStringLiteral("/qb/conectores"));
  c.conectorIniciar = [base, chave](QString slug) {
    // Encoding keeps the slug within one path segment: "a/b" becomes "a%2Fb".
    return pedir(base, chave, "POST", QStringLiteral("/qb/conectores/") + QString::fromLatin1(QUrl::toPercentEncoding(slug)) + QStringLiteral("/iniciar"), Json());
  };
  c.conectorDesconectar = [base, chave](QString slug) {
    return pedir(base, chave, "DELETE", QStringLiteral("/qb/conectores/") + QString::fromLatin1(QUrl::toPercentEncoding(slug)), Json());
  };
  // The body never suspends, so casa is called before the closure holding it can go away. An empty
  // casa is skipped.
  c.recarregarFerramentasDaCasa = [casa]() -> QCoro::Task<void> {
    if (casa) casa();
    co_return;
  };
  return c;
}

} // namespace conta_de_teste
