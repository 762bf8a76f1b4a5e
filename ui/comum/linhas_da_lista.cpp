#include "ui/comum/linhas_da_lista.h"

QHash<int, QByteArray> LinhasDaLista::roleNames() const {
  QHash<int, QByteArray> r;
  for (int i = 0; i < _papeis.size(); ++i) r.insert(Qt::UserRole + i, _papeis[i]);
  return r;
}

QVariant LinhasDaLista::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= _linhas.size()) return {};
  const int p = papel - Qt::UserRole;
  if (p < 0 || p >= _papeis.size()) return {};
  return _linhas[i.row()].value(QString::fromLatin1(_papeis[p]));
}

void LinhasDaLista::definir(QList<QVariantMap> linhas) {
  bool mesmasChaves = linhas.size() == _linhas.size();
  for (int i = 0; mesmasChaves && i < linhas.size(); ++i)
    mesmasChaves = linhas[i].value(QStringLiteral("chave")) == _linhas[i].value(QStringLiteral("chave"));
  if (!mesmasChaves) {
    beginResetModel();
    _linhas = std::move(linhas);
    endResetModel();
    return;
  }
  for (int i = 0; i < linhas.size(); ++i) {
    if (linhas[i] == _linhas[i]) continue;
    _linhas[i] = std::move(linhas[i]);
    Q_EMIT dataChanged(index(i), index(i));
  }
}
