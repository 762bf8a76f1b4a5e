/*
 * Brings the mosaic's rows to a requested list of conversation ids, one row operation at a time:
 * departures first, then moves and insertions from the top down.
 */
#include "ui/area/paineis_do_mosaico.h"

#include <QSet>

void PaineisDoMosaico::definirConversas(const QStringList &pedidas) {
  QStringList ids;
  // Empty and repeated ids are dropped; indexOf below needs each id to be unique.
  for (const QString &id : pedidas)
    if (!id.isEmpty() && !ids.contains(id)) ids << id;
  if (ids == _ids) return;
  const QSet<QString> ficam(ids.begin(), ids.end());
  // Going backwards keeps the positions still to visit unshifted.
  for (qsizetype i = _ids.size() - 1; i >= 0; --i) {
    if (ficam.contains(_ids[i])) continue;
    beginRemoveRows({}, int(i), int(i));
    _ids.removeAt(i);
    endRemoveRows();
  }
  // From A, B, C to C, A: B has left, then C moves from 1 to 0.
  for (qsizetype j = 0; j < ids.size(); ++j) {
    const qsizetype k = _ids.indexOf(ids[j]);
    if (k == j) continue;
    if (k < 0) {
      beginInsertRows({}, int(j), int(j));
      _ids.insert(j, ids[j]);
      endInsertRows();
    } else {
      // k > j: the rows before j already hold ids[0..j).
      beginMoveRows({}, int(k), int(k), {}, int(j));
      _ids.move(k, j);
      endMoveRows();
    }
  }
  Q_EMIT conversasMudaram();
}

QVariant PaineisDoMosaico::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= _ids.size() || papel != ConversaRole) return {};
  return _ids[i.row()];
}
