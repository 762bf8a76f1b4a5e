#pragma once

// The "Conectar por SSH" dialog's state: the form, its check, the connection
// test and the hosts and keys read from ~/.ssh. The typed passwords stay
// here until the answer goes to the call that opened the dialog.

#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

struct FormularioRespondido;

class FormularioSsh : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int pedido READ pedido WRITE setPedido NOTIFY mudou)
  Q_PROPERTY(QString servidor READ servidor WRITE setServidor NOTIFY mudou)
  Q_PROPERTY(QString porta READ porta WRITE setPorta NOTIFY mudou)
  Q_PROPERTY(QString usuario READ usuario WRITE setUsuario NOTIFY mudou)
  Q_PROPERTY(QString senha READ senha WRITE setSenha NOTIFY mudou)
  Q_PROPERTY(QString senhaDaChave READ senhaDaChave WRITE setSenhaDaChave NOTIFY mudou)
  Q_PROPERTY(QString chave READ chave NOTIFY mudou)
  Q_PROPERTY(bool senhaSalva READ senhaSalva NOTIFY mudou)
  Q_PROPERTY(QString mensagem READ mensagem NOTIFY mudou)
  // The message tells the test passed, not a fault.
  Q_PROPERTY(bool mensagemCerta READ mensagemCerta NOTIFY mudou)
  Q_PROPERTY(bool testando READ testando NOTIFY mudou)
public:
  explicit FormularioSsh(QObject *parent = nullptr) : QObject(parent) {}

  int pedido() const { return _pedido; }
  // Fills the form from what the dialog's call carries.
  void setPedido(int p);
  QString servidor() const { return _servidor; }
  void setServidor(const QString &v);
  QString porta() const { return _porta; }
  void setPorta(const QString &v);
  QString usuario() const { return _usuario; }
  void setUsuario(const QString &v) { _trocar(_usuario, v); }
  QString senha() const { return _senha; }
  void setSenha(const QString &v) { _trocar(_senha, v); }
  QString senhaDaChave() const { return _senhaDaChave; }
  void setSenhaDaChave(const QString &v) { _trocar(_senhaDaChave, v); }
  QString chave() const { return _chave; }
  bool senhaSalva() const { return _senhaSalva; }
  QString mensagem() const { return _mensagem; }
  bool mensagemCerta() const { return _certa; }
  bool testando() const { return _testando; }

  // "Conectar": true when the form is sound and the answer went.
  Q_INVOKABLE bool conectar();
  Q_INVOKABLE void testar();
  // The SSH picker's hosts and keys ("hosts", "chaves"); empty, with the
  // transient bar, when ~/.ssh holds none.
  Q_INVOKABLE QVariantMap lerDoSsh() const;
  // A picker entry (a host, or a key alone) fills the form.
  Q_INVOKABLE void usarDoSsh(const QVariantMap &entrada);
  Q_INVOKABLE void naoUsarChave();

  FormularioRespondido respondido() const;

Q_SIGNALS:
  void mudou();

private:
  void _trocar(QString &campo, const QString &v);
  std::optional<QString> _problema();
  QCoro::Task<void> _testar();

  int _pedido = 0;
  QString _servidor, _porta = QStringLiteral("22"), _usuario, _senha, _senhaDaChave, _chave, _mensagem;
  bool _senhaSalva = false;
  bool _certa = false;
  bool _testando = false;
  TarefasDaTela _tarefas;
};
