/*
 * Keeps model ids, labels and lower-case forms in parallel lists and shows the rows that pass a
 * filter. A view row is translated through _linhas into an index of the full lists, while the
 * selection is a set of ids, so filtering leaves it untouched. A new list or filter resets the
 * model; marking reports just the Marcado role as changed.
 */
#include "ui/provedores/modelos_da_folha.h"

void ModelosDaFolha::definir(const QStringList &modelos, const QStringList &rotulos, const QString &atual,
                             const std::optional<QStringList> &visiveis) {
  beginResetModel();
  _modelos = modelos;
  // Labels are read with the index of the ids, so a list of another length is dropped and the ids
  // serve as labels.
  _rotulos = rotulos.size() == modelos.size() ? rotulos : modelos;
  _minusculos.clear();
  _minusculos.reserve(modelos.size());
  for (const QString &m : modelos) _minusculos << m.toLower();
  _atual = atual;
  _filtro.clear();
  _sel.clear();
  // Counted without repeats, because resultado compares it with the size of a set: a, b, a gives 2
  // here while total gives 3.
  _distintos = int(QSet<QString>(modelos.begin(), modelos.end()).size());
  // A visible model no longer offered drops out.
  if (visiveis && !visiveis->isEmpty()) {
    const QSet<QString> oferecidos(modelos.begin(), modelos.end());
    for (const QString &v : *visiveis)
      if (oferecidos.contains(v)) _sel.insert(v);
  } else {
    _sel = QSet<QString>(modelos.begin(), modelos.end());
  }
  _linhas = filtrar(_minusculos, _filtro);
  endResetModel();
  Q_EMIT filtroMudou();
  Q_EMIT selecaoMudou();
}

std::vector<int> ModelosDaFolha::filtrar(const QStringList &minusculos, const QString &filtro) {
  const QString f = filtro.toLower();
  std::vector<int> l;
  l.reserve(minusculos.size());
  for (int i = 0; i < minusculos.size(); ++i)
    if (f.isEmpty() || minusculos[i].contains(f)) l.push_back(i);
  return l;
}

// The list is flat: a valid parent is itself a row, and rows have no children.
int ModelosDaFolha::rowCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : int(_linhas.size()); }

QVariant ModelosDaFolha::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() < 0 || size_t(i.row()) >= _linhas.size()) return {};
  const int k = _linhas[size_t(i.row())];
  switch (papel) {
  case IdDoModelo: return _modelos[k];
  case Rotulo: return _rotulos[k];
  case Marcado: return _sel.contains(_modelos[k]);
  default: return {};
  }
}

QHash<int, QByteArray> ModelosDaFolha::roleNames() const {
  return {{IdDoModelo, "idDoModelo"}, {Rotulo, "rotulo"}, {Marcado, "marcado"}};
}

void ModelosDaFolha::definirFiltro(const QString &f) {
  if (f == _filtro) return;
  beginResetModel();
  _filtro = f;
  _linhas = filtrar(_minusculos, _filtro);
  endResetModel();
  Q_EMIT filtroMudou();
}

void ModelosDaFolha::alternar(int linha) {
  if (linha < 0 || size_t(linha) >= _linhas.size()) return;
  const QString &m = _modelos[_linhas[size_t(linha)]];
  // remove tells whether the id was there, so one call both tests and unmarks it.
  if (!_sel.remove(m)) _sel.insert(m);
  const QModelIndex i = index(linha);
  Q_EMIT dataChanged(i, i, {Marcado});
  Q_EMIT selecaoMudou();
}

void ModelosDaFolha::marcarTodos() {
  _sel = QSet<QString>(_modelos.begin(), _modelos.end());
  // The whole list was marked, hidden rows included, but only the rows shown can be reported; with
  // none shown there is no valid range.
  if (!_linhas.empty()) Q_EMIT dataChanged(index(0), index(int(_linhas.size()) - 1), {Marcado});
  Q_EMIT selecaoMudou();
}

void ModelosDaFolha::desmarcarTodos() {
  _sel.clear();
  if (!_linhas.empty()) Q_EMIT dataChanged(index(0), index(int(_linhas.size()) - 1), {Marcado});
  Q_EMIT selecaoMudou();
}

QString ModelosDaFolha::idDaLinha(int linha) const {
  return linha >= 0 && size_t(linha) < _linhas.size() ? _modelos[_linhas[size_t(linha)]] : QString();
}

QStringList ModelosDaFolha::resultado() const {
  if (_sel.size() == _distintos) return {};
  QStringList r;
  for (const QString &m : _modelos)
    if (_sel.contains(m)) r << m;
  return r;
}
