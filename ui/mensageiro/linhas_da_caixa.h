#pragma once

#include "mensagens/modelo_mensagens.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <utility>

// The inbox's rows: the filtered conversations as listed, before their
// sealed texts are opened. A row's values are made only when the view asks
// for them (the rows on screen), from the opened conversation kept for it;
// a row the view asks for whose conversation is not open (or was written
// since) is asked of the store with its neighbours, once, and shows its
// plain columns, or what was opened before, until the answer. While the
// keys stay the same, only the rows whose shown inputs changed are signalled.
class LinhasDaCaixa : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
public:
  using Linha = std::function<QVariantMap(const ConversaMsg &)>;
  // What a row shows besides the record (open, assigned, answering).
  using Marca = std::function<QString(const ListadaMsg &)>;
  using Par = std::pair<QString, QString>;
  // `textos`: the roles made from the sealed texts, the only ones told when
  // a row's texts are opened (its keys and plain columns stay as drawn).
  LinhasDaCaixa(QList<QByteArray> papeis, Linha linha, Marca marca, QList<QByteArray> textos = {},
                QObject *parent = nullptr);

  int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(_linhas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;
  void definir(QList<ListadaMsg> linhas);
  QVariantMap linha(int i) const;

  // Of `linhas`, those whose opened texts are missing or older than the row.
  QList<ListadaMsg> fechadas(const QList<ListadaMsg> &linhas) const;
  // The store's answer to the rows asked at those fingerprints.
  void guardarAbertas(const QList<ListadaMsg> &pedidas, const QList<ConversaMsg> &abertas);
  // The rows asked could not be opened (the store went): ask again later.
  void desistir(const QList<ListadaMsg> &pedidas);

  // How many opened conversations are kept at most.
  static constexpr int kGuardadas = 1500;
  // Rows asked together around one the view draws.
  static constexpr int kVizinhas = 40;

Q_SIGNALS:
  // Rows the view drew without their texts: open them (told once per turn).
  void faltam(const QList<ListadaMsg> &linhas);

private:
  struct Aberta {
    ConversaMsg conversa;
    quint64 selo = 0;
    mutable quint64 uso = 0;
  };
  static QString _chave(const QString &conta, const QString &conversa) { return conta + QChar(0x1f) + conversa; }
  const Aberta *_aberta(const ListadaMsg &l) const;
  void _pedirFaltantes();
  size_t _assinatura(const ListadaMsg &l) const;

  QList<QByteArray> _papeis;
  QList<int> _textos;
  Linha _linha;
  Marca _marca;
  QList<ListadaMsg> _linhas;
  QList<size_t> _assinaturas;
  QHash<QString, Aberta> _abertas;
  mutable quint64 _relogio = 0;
  // Rows the view drew without their texts, and the keys asked already.
  mutable QSet<int> _faltantes;
  mutable QTimer _pedir;
  QSet<QString> _emPedido;
  // The last row made: a view reads every role of a row in a row.
  mutable int _ultima = -1;
  mutable QVariantMap _feita;
};
