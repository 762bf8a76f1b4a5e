#pragma once

#include "data/base/json.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// One device of an account as the service reports it.
struct AparelhoDaConta {
  QString plataforma;  // trimmed, lower case
  QString versao;
  bool online = false;
  qint64 vistaEm = 0;
  QString pais;  // trimmed, upper case
  QMap<QString, QString> nomesDoPais;
  QString cidade;

  // The records of an account's "aparelhos"; a value that is not a list, or
  // elements that are not objects, give nothing.
  static QList<AparelhoDaConta> daLista(const Json &valor);
  // In the display language, else English, else Portuguese, else the code.
  QString nomeDoPais(const QString &codigoIdioma) const;
  QString nomeDoPais() const;
  QString lugar() const;
  QString rotulo() const;
};

QString nomeDaPlataforma(const QString &plataforma);
// A glyph of the platform's kind of device.
QString iconeDaPlataforma(const QString &plataforma);
// The same as a name of the program's icon set.
QString iconeDoConjuntoDaPlataforma(const QString &plataforma);

// The chips of a device list: like devices grouped, online groups first,
// at most `maximo` of them; "resto" counts the groups left out.
struct ChipDeAparelho {
  QString rotulo;  // with " ×N" for a group of several
  QString dica;    // up to three lines
  QString icone;
  bool online = false;
  int quantos = 1;
};
struct ChipsDosAparelhos {
  QList<ChipDeAparelho> chips;
  int resto = 0;
};
ChipsDosAparelhos chipsDosAparelhos(const QList<AparelhoDaConta> &aparelhos, int maximo);

// What `ChipsDeAparelhos` draws, for QML: the account's "aparelhos" value
// in, the chips out.
class AparelhosDaConta : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
public:
  using QObject::QObject;
  // {"chips": [{rotulo, dica, icone, online}], "resto": n}
  Q_INVOKABLE static QVariantMap chips(const QVariant &aparelhos, int maximo);
  Q_INVOKABLE static QString nome(const QString &plataforma) { return nomeDaPlataforma(plataforma); }
  Q_INVOKABLE static QString icone(const QString &plataforma) { return iconeDaPlataforma(plataforma); }
};
