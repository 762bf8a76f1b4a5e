#pragma once

#include <QAbstractListModel>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

// The rows of a model sheet: the ids whose lower-case form holds the
// lower-case filter, in list order. The default-model sheet marks the current
// id; the visible-models sheet keeps a selection over the whole list, the
// rows hidden by the filter included.
class ModelosDaFolha : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A folha vem da página do provedor.")
  Q_PROPERTY(QString filtro READ filtro WRITE definirFiltro NOTIFY filtroMudou)
  Q_PROPERTY(int total READ total NOTIFY selecaoMudou)
  Q_PROPERTY(int selecionados READ selecionados NOTIFY selecaoMudou)
  Q_PROPERTY(QString contador READ contador NOTIFY selecaoMudou)
  Q_PROPERTY(QString atual READ atual NOTIFY selecaoMudou)
public:
  enum Papel { IdDoModelo = Qt::UserRole + 1, Rotulo, Marcado };

  explicit ModelosDaFolha(QObject *parent = nullptr) : QAbstractListModel(parent) {}

  // `rotulos` empty: the ids themselves. `visiveis` empty or absent: all.
  void definir(const QStringList &modelos, const QStringList &rotulos, const QString &atual,
               const std::optional<QStringList> &visiveis);
  // The row indexes the filter keeps.
  static std::vector<int> filtrar(const QStringList &minusculos, const QString &filtro);

  int rowCount(const QModelIndex &pai = QModelIndex()) const override;
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;

  QString filtro() const { return _filtro; }
  void definirFiltro(const QString &f);
  int total() const { return int(_modelos.size()); }
  int selecionados() const { return int(_sel.size()); }
  QString contador() const { return QString::number(_sel.size()) + QLatin1Char('/') + QString::number(_modelos.size()); }
  QString atual() const { return _atual; }

  Q_INVOKABLE void alternar(int linha);
  Q_INVOKABLE void marcarTodos();
  Q_INVOKABLE void desmarcarTodos();
  Q_INVOKABLE QString idDaLinha(int linha) const;
  // The selection in list order; empty when every model is selected.
  Q_INVOKABLE QStringList resultado() const;

Q_SIGNALS:
  void filtroMudou();
  void selecaoMudou();

private:
  QStringList _modelos, _rotulos, _minusculos;
  std::vector<int> _linhas;
  QSet<QString> _sel;
  QString _filtro, _atual;
  int _distintos = 0;
};
