#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The rows of a screen's list, each a map whose "chave" names it;
// while the keys stay the same the view is told only of the rows that
// changed.
class LinhasDaLista : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
public:
  explicit LinhasDaLista(QList<QByteArray> papeis, QObject *parent = nullptr)
      : QAbstractListModel(parent), _papeis(std::move(papeis)) {}
  int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(_linhas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;
  void definir(QList<QVariantMap> linhas);
  // As `definir`, but rows whose key comes or goes are inserted or removed
  // one run at a time, so the rows that stay keep their delegates; a reset
  // only when keys repeat or the rows that stay change order.
  void mesclar(QList<QVariantMap> linhas);
  const QList<QVariantMap> &linhas() const { return _linhas; }

private:
  void _avisarMudadas(QList<QVariantMap> &linhas);
  QList<QVariantMap> _linhas;
  std::optional<QStringList> _chavesMostradas;
  QList<QByteArray> _papeis;
};
