#pragma once

// The remote folder picker's state: the folder shown on the SSH host, its
// subfolders (a model, since a folder may hold thousands) and the failure
// of the last reading.

#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QPointer>
#include <QStringListModel>
#include <QtQml/qqmlregistration.h>

class ClienteSsh;

// The subfolders shown, by name.
class PastasRemotas : public QStringListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("do seletor de pasta remota")
public:
  using QStringListModel::QStringListModel;
  Q_INVOKABLE QString nomeEm(int linha) const { return stringList().value(linha); }
};

class NavegadorRemoto : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int pedido READ pedido WRITE setPedido NOTIFY mudou)
  Q_PROPERTY(QString titulo READ titulo NOTIFY mudou)
  Q_PROPERTY(QString aqui READ aqui NOTIFY mudou)
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(bool naRaiz READ naRaiz NOTIFY mudou)
  Q_PROPERTY(int quantas READ quantas NOTIFY mudou)
  Q_PROPERTY(PastasRemotas *pastas READ pastas CONSTANT)
public:
  explicit NavegadorRemoto(QObject *parent = nullptr) : QObject(parent) {}

  int pedido() const { return _pedido; }
  // Takes the connection and channel of the picker's call and reads the
  // starting folder.
  void setPedido(int p);
  // Tests give the channel directly.
  void abrir(ClienteSsh *conexao, int sftp, QString inicial, QString titulo = {});

  QString titulo() const { return _titulo; }
  QString aqui() const { return _aqui; }
  bool carregando() const { return _carregando; }
  QString erro() const { return _erro; }
  bool naRaiz() const { return _aqui == u"/"; }
  int quantas() const { return _pastas.rowCount(); }
  PastasRemotas *pastas() { return &_pastas; }

  Q_INVOKABLE void atualizar() { _ler(_aqui); }
  Q_INVOKABLE void entrar(const QString &nome);
  Q_INVOKABLE void subir();
  // "Voltar" after a failure: the folder above the one shown.
  Q_INVOKABLE void voltar() { subir(); }

Q_SIGNALS:
  void mudou();
  // A reading ended (tests wait for it).
  void lido();

private:
  void _ler(QString pasta);
  QCoro::Task<void> _lerAgora(QString pasta);

  int _pedido = 0;
  QPointer<ClienteSsh> _conexao;
  int _sftp = -1;
  QString _titulo;
  QString _aqui;
  bool _carregando = true;
  QString _erro;
  int _leitura = 0;
  PastasRemotas _pastas;
  TarefasDaTela _tarefas;
};
