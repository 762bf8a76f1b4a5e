#pragma once

#include "data/base/json.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class CaixaDaEquipe;

// The people screen of one room: who is in, the pending invitations, and
// the changes of the person who manages it. Loads and changes may overlap
// (an invitation's cancel stays active during a change): the one started
// last wins, so an older payload never replaces a newer one.
class PessoasNaTela : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantMap sala READ sala WRITE definirSala NOTIFY mudou)
  Q_PROPERTY(bool carregado READ carregado NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY mudou)
  Q_PROPERTY(QString resumo READ resumo NOTIFY mudou)
  Q_PROPERTY(bool gerencia READ gerencia NOTIFY mudou)
  Q_PROPERTY(bool pessoal READ pessoal NOTIFY mudou)
  Q_PROPERTY(bool todaEquipe READ todaEquipe NOTIFY mudou)
  Q_PROPERTY(bool mostraTodaEquipe READ mostraTodaEquipe NOTIFY mudou)
  Q_PROPERTY(int cabem READ cabem NOTIFY mudou)
  Q_PROPERTY(QVariantList pessoas READ pessoas NOTIFY mudou)
  Q_PROPERTY(QVariantList convites READ convites NOTIFY mudou)
  Q_PROPERTY(QVariantList candidatos READ candidatos NOTIFY mudou)
public:
  explicit PessoasNaTela(QObject *parent = nullptr) : QObject(parent) {}

  QVariantMap sala() const { return _salaQml; }
  void definirSala(const QVariantMap &s);
  bool carregado() const { return _dados.is_object(); }
  QString erro() const { return _erro; }
  bool ocupado() const { return _ocupado; }
  QString resumo() const;
  bool gerencia() const;
  bool pessoal() const;
  bool todaEquipe() const;
  bool mostraTodaEquipe() const;
  int cabem() const;
  QVariantList pessoas() const;
  QVariantList convites() const;
  QVariantList candidatos() const;

  Q_INVOKABLE void carregar();
  // The screen opens (again): what an earlier opening left is dropped.
  Q_INVOKABLE void iniciar();
  // One change body ({"entrar": [...]}, {"tirar": [...]}, ...).
  Q_INVOKABLE void mudar(const QVariantMap &corpo);
  Q_INVOKABLE void todaAEquipe(bool ligada);
  Q_INVOKABLE void convidarPorEmail(const QString &email);
  Q_INVOKABLE void copiarLink();
  Q_INVOKABLE void cancelarConvite(const QString &id);
  // The screen closed: late answers change nothing.
  Q_INVOKABLE void encerrar() { _encerrada = true; }

  CaixaDaEquipe *caixa = nullptr;  // the process's when none
  // The clipboard, for the invitation link.
  static std::function<void(const QString &)> &copiar();

Q_SIGNALS:
  void mudou();
  void aviso(const QString &texto);
  // A change answered that the person left.
  void saiu();

private:
  QString _idDaSala() const;
  void _aplicar(quint64 geracao, Json dados);
  Json _dados;
  Json _sala = Json::object();
  QVariantMap _salaQml;
  QString _erro;
  bool _ocupado = false;
  bool _encerrada = false;
  quint64 _geracao = 0;
};
