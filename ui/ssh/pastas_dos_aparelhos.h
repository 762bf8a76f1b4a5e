#pragma once

// The folder-sharing panels' states: the sharing one (starts sharing and
// shows the code) and the search one (lists the devices that share, pairs
// with the one chosen and answers its project).

#include "core/terminal/cliente_de_pasta.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class EstadoDoCompartilhamento : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int pedido READ pedido WRITE setPedido NOTIFY mudou)
  Q_PROPERTY(QString nome READ nome NOTIFY mudou)
  Q_PROPERTY(bool iniciando READ iniciando NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(QString codigo READ codigo NOTIFY mudou)
  Q_PROPERTY(QString onde READ onde NOTIFY mudou)
public:
  explicit EstadoDoCompartilhamento(QObject *parent = nullptr) : QObject(parent) {}

  int pedido() const { return _pedido; }
  // Starts sharing the folder the call carries.
  void setPedido(int p);
  void compartilhar(QString pasta);

  QString nome() const { return _nome; }
  bool iniciando() const { return _iniciando; }
  QString erro() const { return _erro; }
  QString codigo() const;
  // The host name, " · ", "porta" and the port.
  QString onde() const;

  Q_INVOKABLE void copiarCodigo();
  // "Deixar ligado" and a dismissal leave sharing on; "Parar" ends it.
  Q_INVOKABLE void deixarLigado();
  Q_INVOKABLE void parar();

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _ligar(QString pasta);
  QCoro::Task<void> _parar();

  int _pedido = 0;
  QString _nome;
  bool _iniciando = true;
  QString _erro;
  TarefasDaTela _tarefas;
};

class EstadoDaProcura : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int pedido READ pedido WRITE setPedido NOTIFY mudou)
  Q_PROPERTY(QVariantList aparelhos READ aparelhos NOTIFY mudou)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
public:
  explicit EstadoDaProcura(QObject *parent = nullptr) : QObject(parent) {}

  int pedido() const { return _pedido; }
  // Searches as the panel opens.
  void setPedido(int p);
  QVariantList aparelhos() const;
  bool ocupado() const { return _ocupado; }
  QString erro() const { return _erro; }
  const QList<AparelhoNaRede> &achados() const { return _achados; }

  Q_INVOKABLE void procurar();
  // The code typed for the device of that row.
  Q_INVOKABLE void parear(int indice, const QString &codigo);
  Q_INVOKABLE void fechar();

Q_SIGNALS:
  void mudou();
  // A search or a pairing ended (tests wait for it).
  void terminou();

private:
  QCoro::Task<void> _procurar();
  QCoro::Task<void> _parear(AparelhoNaRede a, QString codigo);

  int _pedido = 0;
  QList<AparelhoNaRede> _achados;
  bool _ocupado = true;
  QString _erro;
  TarefasDaTela _tarefas;
};
