#pragma once

#include "data/registros/message.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The send queue panel of one conversation: its header and one row per
// waiting message, in sending order.
class ModeloDaFila : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("feito pela página")
  Q_PROPERTY(int quantidade READ quantidade NOTIFY mudou)
  Q_PROPERTY(bool pausada READ pausada NOTIFY mudou)
  Q_PROPERTY(bool desativada READ desativada NOTIFY mudou)
  Q_PROPERTY(QString cabecalho READ cabecalho NOTIFY mudou)
public:
  enum Papel { Id = Qt::UserRole + 1, Texto, TextoCompleto, Posicao };
  explicit ModeloDaFila(QObject *parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : int(_fila.size()); }
  QVariant data(const QModelIndex &indice, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The queue and its pause (reason name, readable detail) as the engine holds them.
  void atualizar(const QList<Message> &fila, const std::optional<std::pair<QString, QString>> &parada);

  int quantidade() const { return int(_fila.size()); }
  bool pausada() const { return _parada.has_value(); }
  bool desativada() const { return _parada && _parada->first == u"desativada"; }
  QString cabecalho() const;
  const Message *mensagem(const QString &id) const;

  // "Próxima na fila" for the first, else "Na fila · n".
  static QString rotuloDaPosicao(int posicao);
  // The row's text: trimmed, or "Mensagem com anexos" when empty.
  static QString textoDaEtiqueta(const Message &m);

Q_SIGNALS:
  void mudou();

private:
  QList<Message> _fila;
  std::optional<std::pair<QString, QString>> _parada;
};
