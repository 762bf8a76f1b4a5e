#pragma once

#include "mensagens/modelo_mensagens.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The inbox's rows: the filtered conversations, each row's values made only
// when the view asks for them (the rows on screen), not for every stored
// conversation at every change. While the keys stay the same, only the rows
// whose shown inputs changed are signalled.
class LinhasDaCaixa : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
public:
  using Linha = std::function<QVariantMap(const ConversaMsg &)>;
  // What a row shows besides the record (open, assigned, answering).
  using Marca = std::function<QString(const ConversaMsg &)>;
  LinhasDaCaixa(QList<QByteArray> papeis, Linha linha, Marca marca, QObject *parent = nullptr);

  int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(_conversas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;
  void definir(QList<ConversaMsg> conversas);
  QVariantMap linha(int i) const;

private:
  QString _assinatura(const ConversaMsg &c) const;
  QList<QByteArray> _papeis;
  Linha _linha;
  Marca _marca;
  QList<ConversaMsg> _conversas;
  QList<QString> _assinaturas;
  // The last row made: a view reads every role of a row in a row.
  mutable int _ultima = -1;
  mutable QVariantMap _feita;
};
