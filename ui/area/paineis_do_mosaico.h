#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QStringList>

// The conversations beside the main one, a row each, for the mosaic's
// panels. A new list moves, removes and inserts rows rather than resetting
// them, so a panel that stays keeps what it holds (the text being written)
// while others come and go.
class PaineisDoMosaico : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QStringList conversas READ conversas WRITE definirConversas NOTIFY conversasMudaram)
public:
  using QAbstractListModel::QAbstractListModel;
  enum Papel { ConversaRole = Qt::UserRole + 1 };

  QStringList conversas() const { return _ids; }
  void definirConversas(const QStringList &ids);

  int rowCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : int(_ids.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override { return {{ConversaRole, "conversa"}}; }

Q_SIGNALS:
  void conversasMudaram();

private:
  QStringList _ids;
};
