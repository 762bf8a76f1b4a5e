/*
 * Keeps one flag per key in a list ordered by last write, with a hash from key to list node so
 * that neither lookup nor reordering scans the list. The two change together: each hash entry
 * holds the iterator of the one node with its key, which stays good while other nodes come and go.
 */
#include "ui/zade/estado_das_sanfonas.h"

EstadoDasSanfonas::Memoria &EstadoDasSanfonas::memoria() {
  static Memoria m;
  return m;
}

bool EstadoDasSanfonas::lida(const QString &identidade, bool padrao) {
  if (identidade.isEmpty()) return padrao;
  const Memoria &m = memoria();
  const auto it = m.indice.constFind(identidade);
  return it == m.indice.constEnd() ? padrao : (*it)->second;
}

void EstadoDasSanfonas::grava(const QString &identidade, bool aberta) {
  if (identidade.isEmpty()) return;
  Memoria &m = memoria();
  if (const auto it = m.indice.find(identidade); it != m.indice.end()) {
    m.ordem.erase(*it);
    m.indice.erase(it);
  }
  m.ordem.emplace_back(identidade, aberta);
  m.indice.insert(identidade, std::prev(m.ordem.end()));
  if (m.ordem.size() > size_t(teto)) {
    // The key is read from the front node, so the hash entry goes before the node does.
    m.indice.remove(m.ordem.front().first);
    m.ordem.pop_front();
  }
}

qsizetype EstadoDasSanfonas::tamanho() { return qsizetype(memoria().ordem.size()); }

void EstadoDasSanfonas::esquecerTudo() {
  memoria().ordem.clear();
  memoria().indice.clear();
}

EstadoDasSanfonas &EstadoDasSanfonas::instance() {
  static EstadoDasSanfonas *e = new EstadoDasSanfonas;
  return *e;
}

EstadoDasSanfonas *EstadoDasSanfonas::create(QQmlEngine *, QJSEngine *) {
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}
