#pragma once

// The cloud host dialog's state (the key that will go to the service, and
// its passphrase) and the cloud terminal page's state over its attachment.

#include "core/terminal/falhas_ssh.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

class NuvemTerminal;

class EstadoDoHostNaNuvem : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int pedido READ pedido WRITE setPedido NOTIFY mudou)
  Q_PROPERTY(QString rotulo READ rotulo NOTIFY mudou)
  Q_PROPERTY(QString chave READ chave WRITE setChave NOTIFY mudou)
  Q_PROPERTY(QString senha READ senha WRITE setSenha NOTIFY mudou)
  Q_PROPERTY(bool encontrada READ encontrada NOTIFY mudou)
  Q_PROPERTY(bool doCofre READ doCofre NOTIFY mudou)
  Q_PROPERTY(bool arquivoLocal READ arquivoLocal NOTIFY mudou)
  Q_PROPERTY(QString arquivo READ arquivo NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(bool chaveValida READ chaveValida NOTIFY mudou)
public:
  explicit EstadoDoHostNaNuvem(QObject *parent = nullptr) : QObject(parent) {}

  int pedido() const { return _pedido; }
  void setPedido(int p);
  // Tests give the credential directly.
  void abrir(QString rotulo, CredencialSshNuvem credencial);

  QString rotulo() const { return _rotulo; }
  QString chave() const { return _chave; }
  void setChave(const QString &v);
  QString senha() const { return _senha; }
  void setSenha(const QString &v);
  // The found key is shown (not the key entry).
  bool encontrada() const { return !_selecionandoOutra && _credencial.pronta(); }
  bool doCofre() const { return _credencial.origem == OrigemCredencialSsh::cofreDaConta; }
  bool arquivoLocal() const { return _credencial.origem == OrigemCredencialSsh::arquivoLocal; }
  QString arquivo() const { return _arquivo; }
  QString erro() const { return _erro; }
  bool chaveValida() const { return comecaComPem(_chave.trimmed()); }

  Q_INVOKABLE void usarOutraChave();
  Q_INVOKABLE void escolherArquivo();
  // Reads a picked key file; sets the field or the error.
  void usarArquivo(const QString &caminho);
  // "Ativar na nuvem": the trimmed key and the passphrase as typed.
  Q_INVOKABLE void ativar();
  Q_INVOKABLE void cancelar();

  // A key file's trimmed text: none when it is 64 KiB or more, not UTF-8
  // or not a PEM key.
  static std::optional<QString> lerChave(const QString &caminho);

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _escolherArquivo();

  int _pedido = 0;
  QString _rotulo;
  CredencialSshNuvem _credencial;
  QString _chave, _senha, _arquivo, _erro;
  bool _selecionandoOutra = false;
  TarefasDaTela _tarefas;
};

class EstadoDaNuvemTerminal : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject *nuvem READ nuvem WRITE setNuvem NOTIFY mudou)
  Q_PROPERTY(QObject *emulador READ emulador NOTIFY mudou)
  Q_PROPERTY(QString estado READ estado NOTIFY mudou)
  Q_PROPERTY(QString rotuloDoEstado READ rotuloDoEstado NOTIFY mudou)
public:
  explicit EstadoDaNuvemTerminal(QObject *parent = nullptr) : QObject(parent) {}
  ~EstadoDaNuvemTerminal() override;

  QObject *nuvem() const;
  // Attaches as the page opens.
  void setNuvem(QObject *n);
  QObject *emulador() const;
  QString estado() const;
  QString rotuloDoEstado() const;
  // The page closes: detach, the session goes on at the service.
  Q_INVOKABLE void desanexar();

Q_SIGNALS:
  void mudou();

private:
  QPointer<NuvemTerminal> _nuvem;
};
