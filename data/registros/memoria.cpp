#include "data/registros/memoria.h"

#include <cmath>

namespace {

[[noreturn]] void tipoErrado(QStringView coluna, const char *esperado) {
  throw ErroDeTipo("memories." + coluna.toString().toStdString() + ": esperava " + esperado);
}

std::optional<QString> textoOpt(const Linha &l, QStringView coluna) {
  const ValorDaColuna *v = l.valor(coluna);
  if (!v || ehNulo(*v)) return std::nullopt;
  if (const auto *s = std::get_if<QString>(v)) return *s;
  tipoErrado(coluna, "texto");
}

qint64 inteiro(const Linha &l, QStringView coluna, qint64 padrao, bool truncar) {
  const ValorDaColuna *v = l.valor(coluna);
  if (!v || ehNulo(*v)) return padrao;
  if (const auto *i = std::get_if<qint64>(v)) return *i;
  if (const auto *d = std::get_if<double>(v); truncar && d && std::isfinite(*d)) return qint64(*d);
  tipoErrado(coluna, "inteiro");
}

} // namespace

Memoria Memoria::fromRow(const Linha &l) {
  Memoria m;
  const ValorDaColuna *id = l.valor(u"id");
  if (!id || !std::holds_alternative<QString>(*id)) tipoErrado(u"id", "texto");
  m.id = std::get<QString>(*id);
  m.texto = textoOpt(l, u"texto").value_or(QString());
  m.remoteId = textoOpt(l, u"remote_id");
  m.origem = textoOpt(l, u"origem").value_or(QString());
  m.ativa = inteiro(l, u"ativa", 1, false) == 1;
  m.automatica = inteiro(l, u"automatica", 1, false) == 1;
  m.remoteRevision = inteiro(l, u"remote_revision", 0, true);
  m.syncState = textoOpt(l, u"sync_state").value_or(QStringLiteral("local"));
  m.conta = textoOpt(l, u"conta").value_or(QString());
  m.createdAt = inteiro(l, u"created_at", 0, false);
  m.updatedAt = inteiro(l, u"updated_at", 0, false);
  return m;
}

Linha Memoria::toRow() const {
  auto bit = [](bool b) { return ValorDaColuna(qint64(b ? 1 : 0)); };
  return Linha{
      {QStringLiteral("id"), id},
      {QStringLiteral("texto"), texto},
      {QStringLiteral("remote_id"), remoteId ? ValorDaColuna(*remoteId) : ValorDaColuna()},
      {QStringLiteral("origem"), origem},
      {QStringLiteral("ativa"), bit(ativa)},
      {QStringLiteral("automatica"), bit(automatica)},
      {QStringLiteral("remote_revision"), remoteRevision},
      {QStringLiteral("sync_state"), syncState},
      {QStringLiteral("conta"), conta},
      {QStringLiteral("created_at"), createdAt},
      {QStringLiteral("updated_at"), updatedAt},
  };
}

QString Memoria::chave(const QString &texto) {
  static const QString acentos = QStringLiteral("áàâãéêíóôõúç");
  QString r;
  r.reserve(texto.size());
  bool espaco = false;
  for (const QChar c : texto.toLower()) {
    const bool mantem = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || acentos.contains(c);
    if (c == u' ') {
      espaco = true;
      continue;
    }
    if (!mantem) continue;
    if (espaco && !r.isEmpty()) r += u' ';
    espaco = false;
    r += c;
  }
  return r;
}
