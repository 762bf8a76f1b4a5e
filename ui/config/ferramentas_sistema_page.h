#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Ambiente;

// The system tools page (`_FerramentasSistemaPageState`): the developer
// programs the environment service finds, and how to get a missing one.
class FerramentasSistemaState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList achados READ achados NOTIFY mudou)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY mudou)
  Q_PROPERTY(QString aviso READ aviso NOTIFY mudou)

public:
  explicit FerramentasSistemaState(QObject *parent = nullptr);

  // {comando, nome, versao, descricao, acao, link}: acao is "Instalar",
  // "Baixar" or "Copiar comando" for a missing program, empty otherwise.
  QVariantList achados() const { return _achados; }
  bool ocupado() const { return _ocupado; }
  // "Falta 1 programa.", "Faltam 3 programas." or empty.
  QString aviso() const;

  Q_INVOKABLE void sondar(bool deNovo = false);
  // A missing program's button: answers true when the view should open the
  // installation dialog; otherwise the link opens or is copied.
  Q_INVOKABLE bool resolver(const QString &comando);

  static QString textoDeFaltam(int n);

Q_SIGNALS:
  void mudou();
  void avisar(const QString &texto);

private:
  QCoro::Task<void> _sondar(bool deNovo);
  void _mostrar(const QList<struct Achado> &lista);

  QVariantList _achados;
  bool _ocupado = true;
};

// The installation dialog (`_DialogoInstalacaoFerramentaState`).
class InstalacaoFerramentaState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString etapa READ etapa NOTIFY mudou)
  Q_PROPERTY(QString detalhe READ detalhe NOTIFY mudou)
  Q_PROPERTY(bool trabalhando READ trabalhando NOTIFY mudou)
  Q_PROPERTY(bool sucesso READ sucesso NOTIFY mudou)
  Q_PROPERTY(QString nome READ nome NOTIFY mudou)
  Q_PROPERTY(QString comando READ comando NOTIFY mudou)

public:
  using QObject::QObject;
  QString etapa() const { return _etapa; }
  QString detalhe() const { return _detalhe; }
  bool trabalhando() const { return _trabalhando; }
  bool sucesso() const { return _sucesso; }
  QString nome() const { return _nome; }
  QString comando() const { return _comando; }

  Q_INVOKABLE void iniciar(const QString &comando);
  // Stops the installer; its result, when it comes, is dropped.
  Q_INVOKABLE void cancelar();

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _iniciar(QString comando);
  int _vez = 0;
  QString _etapa = QStringLiteral("Preparando instalação");
  QString _detalhe, _nome, _comando;
  bool _trabalhando = true;
  bool _sucesso = false;
};
