/*
 * Keeps suggestion cards in memory per conversation and emits mudou when they may have changed, so
 * views can read them again.
 */
#include "data/registros/sugestoes_de_zade.h"

SugestoesDeZade &SugestoesDeZade::instance() {
  // Allocated once and not deleted here, so it stays usable during shutdown.
  static auto *s = new SugestoesDeZade;
  return *s;
}

SugestaoDeZade SugestoesDeZade::registrar(const SugestaoDeZade &s) {
  if (!_porConversa.contains(s.conversaId)) _ordem << s.conversaId;
  auto &lista = _porConversa[s.conversaId];
  const QString titulo = s.titulo.trimmed();
  bool trocou = false;
  for (auto &e : lista) {
    // A repeated title replaces the card in its old position.
    if (e.titulo.trimmed().compare(titulo, Qt::CaseInsensitive) == 0) {
      e = s;
      trocou = true;
      break;
    }
  }
  if (!trocou) {
    // With A, B, C held, adding D leaves B, C, D.
    lista << s;
    while (lista.size() > 3) lista.removeFirst();
  }
  Q_EMIT mudou();
  return s;
}

QList<SugestaoDeZade> SugestoesDeZade::de(const std::optional<QString> &conversaId) const {
  return _porConversa.value(conversaId.value_or(QString()));
}

void SugestoesDeZade::dispensar(const QString &id) {
  for (auto &lista : _porConversa)
    lista.removeIf([&](const SugestaoDeZade &s) { return s.id == id; });
  Q_EMIT mudou();
}
