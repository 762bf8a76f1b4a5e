#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QUrl>
#include <QVector>
#include <QtQml/qqmlregistration.h>

// The folder picker's list: the subfolders of the folder one is in, read
// off the UI thread, with their dates in the program's language.
class PastasDoSeletor : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString pasta READ pasta NOTIFY pastaMudou)
  Q_PROPERTY(QString nome READ nome NOTIFY pastaMudou)
  Q_PROPERTY(bool podeSubir READ podeSubir NOTIFY pastaMudou)
  Q_PROPERTY(bool carregando READ carregando NOTIFY pastaMudou)
  Q_PROPERTY(int quantidade READ rowCount NOTIFY pastaMudou)
public:
  enum Papel { Nome = Qt::UserRole + 1, Caminho, Quando, Acessivel };
  struct Linha {
    QString nome, caminho;
    QDateTime modificada;
  };
  // The most folders one listing shows.
  static constexpr int teto = 5000;

  explicit PastasDoSeletor(QObject *parent = nullptr) : QAbstractListModel(parent) {}
  int rowCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : int(_linhas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;

  QString pasta() const { return _pasta; }
  QString nome() const;
  bool podeSubir() const;
  bool carregando() const { return _carregando; }

  // Shows the folder `url` names (a local file URL); a missing one shows
  // the home folder.
  Q_INVOKABLE void abrir(const QUrl &url);
  Q_INVOKABLE void entrar(int linha);
  Q_INVOKABLE void subir();
  Q_INVOKABLE QUrl url() const { return QUrl::fromLocalFile(_pasta); }

  // The subfolders of `pasta` (at most `teto`), by name as `ordem` sorts
  // them, hidden ones left out.
  static QVector<Linha> listar(const QString &pasta, const QLocale &ordem);

Q_SIGNALS:
  void pastaMudou();

private:
  void _mostrar(const QString &pasta);
  QString _pasta;
  QVector<Linha> _linhas;
  // Each row's date as the program's language writes it.
  QStringList _quando;
  bool _carregando = false;
  // A listing that comes after another was asked for is dropped.
  quint64 _geracao = 0;
};
