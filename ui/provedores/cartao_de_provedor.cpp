/*
 * Works out what a provider card says: the kind of connection, its label, and the model chips with
 * their caption. The kind is settled by the first test that matches, from built-in provider to
 * official account to local address, and an own key is what remains.
 */
#include "ui/provedores/cartao_de_provedor.h"

#include "core/conversa/traducao.h"

#include <QRegularExpression>

EstadoDoProvedor estadoDoProvedor(const ProviderProfile &p, bool conectadoAoServico) {
  if (conectadoAoServico) return EstadoDoProvedor::conectado;
  if (p.usaContaOficial()) return EstadoDoProvedor::contaOficial;
  const QString url = p.baseUrl.toLower();
  // A private IPv4 address right after the scheme.
  static const QRegularExpression privado(QStringLiteral(R"(//(10|192\.168|172\.(1[6-9]|2\d|3[01]))\.)"));
  // These are searched anywhere in the lowercased URL, not only in its host.
  for (const char *l : {"localhost", "127.0.0.1", "0.0.0.0", ":11434"})
    if (url.contains(QLatin1String(l))) return EstadoDoProvedor::local;
  return privado.match(url).hasMatch() ? EstadoDoProvedor::local : EstadoDoProvedor::chavePropria;
}

QString rotuloDoEstadoDoProvedor(EstadoDoProvedor e) {
  switch (e) {
  case EstadoDoProvedor::conectado: return traduzir("Conectado");
  case EstadoDoProvedor::contaOficial: return traduzir("Conta oficial");
  case EstadoDoProvedor::chavePropria: return traduzir("Chave própria");
  case EstadoDoProvedor::local: return traduzir("Local");
  }
  return {};
}

ModelosDoCartao modelosDoCartao(const ProviderProfile &p, const QStringList &mostrados) {
  ModelosDoCartao r;
  if (p.models.isEmpty()) {
    r.legenda = traduzir("Nenhum modelo carregado ainda.");
    return r;
  }
  r.legenda = traduzir("Modelos ativos") + QStringLiteral(" · ") + QString::number(mostrados.size());
  if (p.temFiltroDeModelos()) r.legenda += QLatin1Char('/') + QString::number(p.models.size());
  // The default model leads only if it is among those shown; the loop then skips it to avoid a
  // duplicate.
  if (mostrados.contains(p.model)) r.fichas << p.model;
  for (const QString &m : mostrados) {
    if (r.fichas.size() == 4) break;
    if (m != p.model) r.fichas << m;
  }
  // With 6 models shown, 4 become chips and this is 2; with 3 it stays 0.
  r.alem = std::max<qsizetype>(0, mostrados.size() - 4);
  return r;
}
