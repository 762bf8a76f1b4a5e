/*
 * Feeds a list view from maps, mapping each role number to a map key by its position in _papeis.
 * New rows arrive whole through definir or mesclar, which choose between a reset, row inserts and
 * removals, or plain change notices. Both finish in _avisarMudadas when the keys line up.
 */
#include "ui/comum/linhas_da_lista.h"

#include "ui/comum/mescla_de_linhas.h"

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
  // Dropped first, since the rows may be replaced below and mesclar would otherwise compare
  // against old keys.
  _chavesMostradas.reset();
  bool mesmasChaves = linhas.size() == _linhas.size();
  for (int i = 0; mesmasChaves && i < linhas.size(); ++i)
    mesmasChaves = linhas[i].value(QStringLiteral("chave")) == _linhas[i].value(QStringLiteral("chave"));
  if (!mesmasChaves) {
    beginResetModel();
    _linhas = std::move(linhas);
    endResetModel();
    return;
  }
  _avisarMudadas(linhas);
}

// Needs both lists to have the same length and order of keys. Rows that differ are moved out of
// linhas, so the caller must not use it afterwards.
void LinhasDaLista::_avisarMudadas(QList<QVariantMap> &linhas) {
  for (int i = 0; i < linhas.size(); ++i) {
    if (linhas[i] == _linhas[i]) continue;
    _linhas[i] = std::move(linhas[i]);
    Q_EMIT dataChanged(index(i), index(i));
  }
}

void LinhasDaLista::mesclar(QList<QVariantMap> linhas) {
  QStringList chaves;
  chaves.reserve(linhas.size());
  for (const QVariantMap &m : std::as_const(linhas)) chaves << m.value(QStringLiteral("chave")).toString();
  // The keys shown are kept from the last merge; `definir` drops them.
  if (!_chavesMostradas) {
    QStringList c;
    c.reserve(_linhas.size());
    for (const QVariantMap &m : std::as_const(_linhas)) c << m.value(QStringLiteral("chave")).toString();
    _chavesMostradas = std::move(c);
  }
  if (chaves == *_chavesMostradas) {
    _avisarMudadas(linhas);
    return;
  }
  // Shown A, B, C and wanted A, C, D gives a removal at row 1 and an insertion at row 2; A and C
  // stay.
  const auto plano = mesclaPorChave(*_chavesMostradas, chaves);
  // Saved before the branches, because the reset and the merge both end with these keys shown.
  _chavesMostradas = std::move(chaves);
  if (!plano) {
    beginResetModel();
    _linhas = std::move(linhas);
    endResetModel();
    return;
  }
  // Inserted rows are already copies of the new ones, so the pass after this reports only kept
  // rows whose contents changed.
  aplicarMescla(*plano, _linhas, linhas,
                [this](bool entra, int a, int b) { entra ? beginInsertRows({}, a, b) : beginRemoveRows({}, a, b); },
                [this](bool entra) { entra ? endInsertRows() : endRemoveRows(); });
  _avisarMudadas(linhas);
}
