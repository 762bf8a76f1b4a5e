/*
 * Keeps a recency list of message ids and decides when old rows may go. A touch moves an id to the
 * back; past the limit, one deferred sweep drops ids from the front, calling each stored release
 * function and then emitting the signal. The selection class compares pieces by screen position
 * and remembers when a position was lacking, so a later pass can sort them exactly.
 */
#include "ui/mensagem/memoria_da_conversa.h"

#include <QTimer>
#include <algorithm>

MemoriaDaConversa::MemoriaDaConversa(QObject *parent) : QObject(parent) {
  _depoisDoQuadro = [this](std::function<void()> f) { QTimer::singleShot(0, this, std::move(f)); };
}

MemoriaDaConversa &MemoriaDaConversa::instancia() {
  static MemoriaDaConversa *m = new MemoriaDaConversa;
  return *m;
}

MemoriaDaConversa *MemoriaDaConversa::create(QQmlEngine *, QJSEngine *) {
  QJSEngine::setObjectOwnership(&instancia(), QJSEngine::CppOwnership);
  return &instancia();
}

std::unique_ptr<MemoriaDaConversa> MemoriaDaConversa::nova(std::function<void(std::function<void()>)> depoisDoQuadro) {
  std::unique_ptr<MemoriaDaConversa> m(new MemoriaDaConversa);
  m->_depoisDoQuadro = std::move(depoisDoQuadro);
  return m;
}

// The new release function replaces the stored one, even when it is empty.
void MemoriaDaConversa::tocar(const QString &id, std::function<void()> soltar) {
  _soltar.insert(id, std::move(soltar));
  _recentes.removeOne(id);
  _recentes.push_back(id);
  _vivos.insert(id);
  if (_recentes.size() > limite) agendarVarredura();
}

void MemoriaDaConversa::esquecer(const QString &id) {
  _recentes.removeOne(id);
  _vivos.remove(id);
  _soltar.remove(id);
}

void MemoriaDaConversa::agendarVarredura() {
  if (_varreduraAgendada) return;
  _varreduraAgendada = true;
  _depoisDoQuadro([this] {
    _varreduraAgendada = false;
    // With 43 ids the first three go; an id touched again before the sweep has moved to the back.
    while (_recentes.size() > limite) {
      const QString id = _recentes.takeFirst();
      _vivos.remove(id);
      const auto soltar = _soltar.take(id);
      if (soltar) soltar();
      Q_EMIT solta(id);
    }
  });
}

int OrdemDeSelecao::comparar(const Peca &a, const Peca &b) {
  if (a.medida && b.medida) {
    if (a.y != b.y) return a.y < b.y ? -1 : 1;
    if (a.x != b.x) return a.x < b.x ? -1 : 1;
    return 0;
  }
  // Without both positions the answer is provisional, so an exact sort stays owed.
  _pendente = true;
  if (a.medida) return -1;
  if (b.medida) return 1;
  return 0;
}

bool OrdemDeSelecao::reordenar(QList<Peca> &pecas, bool selecionando) {
  if (!_pendente || selecionando) return false;
  if (!std::all_of(pecas.begin(), pecas.end(), [](const Peca &p) { return p.medida; })) return false;
  _pendente = false;
  std::stable_sort(pecas.begin(), pecas.end(), [this](const Peca &a, const Peca &b) { return comparar(a, b) < 0; });
  return true;
}
