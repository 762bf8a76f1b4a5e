#pragma once

#include "data/registros/memoria.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The page "Memória" (`_MemoriaPageState`): what the assistant remembers of
// the account key, read again after every change. Signed out it stays on
// this device and asks the account nothing.
class MemoriaState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(bool vinculada READ vinculada NOTIFY mudou)
  Q_PROPERTY(bool memoriaAtiva READ memoriaAtiva NOTIFY mudou)
  Q_PROPERTY(QVariantList memorias READ memorias NOTIFY mudou)
public:
  explicit MemoriaState(QObject *parent = nullptr);
  bool carregando() const { return _carregando; }
  bool vinculada() const;
  bool memoriaAtiva() const;
  // id, texto (as shown: invisible characters as codes, cut), ativa,
  // automatica, subtitulo, erro.
  QVariantList memorias() const;
  // The whole text of one, for the edit dialog.
  Q_INVOKABLE QString textoDe(const QString &id) const;

  Q_INVOKABLE void carregar();
  Q_INVOKABLE void ligarMemoria(bool ligada);
  // A new memory when the id is empty; a blank text changes nothing.
  Q_INVOKABLE void salvar(const QString &id, const QString &texto);
  Q_INVOKABLE void alternar(const QString &id, bool ativa);
  Q_INVOKABLE void esquecer(const QString &id);
  Q_INVOKABLE void esquecerTudo();
  Q_INVOKABLE void sincronizar();

Q_SIGNALS:
  void mudou();
  void aviso(const QString &texto);

private:
  QCoro::Task<void> _carregar();
  QCoro::Task<void> _gravar(Memoria m);
  QCoro::Task<void> _esquecer(QString id);
  QCoro::Task<void> _esquecerTudo();
  QCoro::Task<void> _sincronizar(bool calado);
  QCoro::Task<void> _ligar(bool ligada);
  const Memoria *_achar(const QString &id) const;
  bool _carregando = true;
  QList<Memoria> _lista;
};
