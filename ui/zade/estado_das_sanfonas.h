#pragma once

#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <list>

// Which work cards the person opened or closed, by identity key, for as
// long as the program runs. Kept in the order the keys were last set and
// bounded: past `teto` keys the one set longest ago is forgotten.
class EstadoDasSanfonas : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
public:
  static constexpr qsizetype teto = 4000;

  // The remembered flag, or `padrao` for an unknown or empty key.
  static bool lida(const QString &identidade, bool padrao);
  static void grava(const QString &identidade, bool aberta);
  static qsizetype tamanho();
  static void esquecerTudo();

  Q_INVOKABLE bool aberta(const QString &identidade, bool padrao) const { return lida(identidade, padrao); }
  Q_INVOKABLE void definir(const QString &identidade, bool aberta) { grava(identidade, aberta); }

  static EstadoDasSanfonas &instance();
  static EstadoDasSanfonas *create(QQmlEngine *, QJSEngine *);

private:
  using QObject::QObject;
  struct Memoria {
    std::list<std::pair<QString, bool>> ordem;
    QHash<QString, std::list<std::pair<QString, bool>>::iterator> indice;
  };
  static Memoria &memoria();
};
