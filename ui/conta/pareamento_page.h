#pragma once

#include "sync/pareamento.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QImage>
#include <QObject>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppState;

// The pairing QR: libqrencode at level L, dark modules on white with a quiet
// border of four modules, drawn to the item's square.
class QrDoPareamento : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString texto READ texto WRITE definirTexto NOTIFY mudou)
  Q_PROPERTY(bool coube READ coube NOTIFY mudou)
public:
  explicit QrDoPareamento(QQuickItem *parent = nullptr);
  QString texto() const { return _texto; }
  void definirTexto(const QString &t);
  bool coube() const { return !_modulos.isNull(); }
  void paint(QPainter *p) override;
  // One pixel per module, quiet border included; null when it does not fit.
  static QImage modulos(const QString &texto);

Q_SIGNALS:
  void mudou();

private:
  QString _texto;
  QImage _modulos;
};

// The send view: one provider's package under a code that changes every
// 30 s (published in the mailbox) or inside a QR that changes every 60 s.
class EnviarPareamentoState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QVariantList provedores READ provedores NOTIFY mudou)
  Q_PROPERTY(QString provedorId READ provedorId NOTIFY mudou)
  Q_PROPERTY(bool semChave READ semChave NOTIFY mudou)
  Q_PROPERTY(int aba READ aba NOTIFY mudou)
  Q_PROPERTY(QString codigo READ codigo NOTIFY mudou)
  Q_PROPERTY(QString erroDoCodigo READ erroDoCodigo NOTIFY mudou)
  Q_PROPERTY(bool girandoCodigo READ girandoCodigo NOTIFY mudou)
  Q_PROPERTY(int restanteDoCodigo READ restanteDoCodigo NOTIFY mudou)
  Q_PROPERTY(QString textoDoQr READ textoDoQr NOTIFY mudou)
  Q_PROPERTY(QString erroDoQr READ erroDoQr NOTIFY mudou)
  Q_PROPERTY(int restanteDoQr READ restanteDoQr NOTIFY mudou)
public:
  explicit EnviarPareamentoState(QObject *parent = nullptr);
  ~EnviarPareamentoState() override;

  bool carregando() const { return _carregando; }
  QVariantList provedores() const;
  QString provedorId() const { return _perfil ? _perfil->id : QString(); }
  bool semChave() const { return _chave.isEmpty(); }
  int aba() const { return _aba; }
  // In its display form ("ABCD-EFGH"); empty while none.
  QString codigo() const { return _codigo ? Pareamento::formatar(*_codigo) : QString(); }
  QString erroDoCodigo() const { return _erroDoCodigo; }
  bool girandoCodigo() const { return _girandoCodigo; }
  int restanteDoCodigo() const;
  QString textoDoQr() const { return _textoDoQr; }
  QString erroDoQr() const { return _erroDoQr; }
  int restanteDoQr() const;
  // The mailbox of the code on screen (tests).
  QString caixa() const { return _caixa.value_or(QString()); }

  Q_INVOKABLE void iniciar();
  Q_INVOKABLE void escolherProvedor(const QString &id);
  Q_INVOKABLE void trocarAba(int aba);
  Q_INVOKABLE void tentarDeNovo() { _tarefas.iniciar(_girarCodigo()); }
  // One tick of the 1 s ticker.
  Q_INVOKABLE void tique();

  QCoro::Task<void> _carregarChave();
  QCoro::Task<void> _girarCodigo();
  QCoro::Task<void> _girarQr();
  std::optional<Pacote> _montarPacote() const;

Q_SIGNALS:
  void mudou();

private:
  void _apagarCaixa();
  std::optional<ProviderProfile> _perfil;
  QString _chave;
  bool _carregando = true;
  int _aba = 0;
  std::optional<QString> _codigo, _caixa;
  std::optional<qint64> _horaDoCodigo, _horaDoQr;
  bool _girandoCodigo = false, _girandoQr = false;
  QString _erroDoCodigo, _textoDoQr, _erroDoQr;
  QTimer _relogio;
  TarefasDaTela _tarefas;
};

// The receive view: a typed code, the package fetched and opened, the
// provider stored with its key.
class ReceberPareamentoState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString codigo READ codigo NOTIFY mudou)
  Q_PROPERTY(bool recebendo READ recebendo NOTIFY mudou)
  Q_PROPERTY(bool podeReceber READ podeReceber NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(QString sucesso READ sucesso NOTIFY mudou)
  Q_PROPERTY(QString pergunta READ pergunta NOTIFY mudou)
public:
  explicit ReceberPareamentoState(QObject *parent = nullptr) : QObject(parent) {}
  QString codigo() const { return _codigo; }
  bool recebendo() const { return _recebendo; }
  bool podeReceber() const { return !_recebendo && Pareamento::codigoCompleto(_codigo); }
  QString erro() const { return _erro; }
  QString sucesso() const { return _sucesso; }
  QString pergunta() const { return _pergunta; }

  // The field's formatter: at most 8 symbols, a dash after the fourth.
  Q_INVOKABLE static QString formatarEntrada(const QString &texto);
  Q_INVOKABLE void editar(const QString &texto);
  Q_INVOKABLE void receber() { _tarefas.iniciar(_porCodigo()); }
  // The answer to "Substituir <nome> por este provedor recebido?".
  Q_INVOKABLE void responder(bool substituir);

  QCoro::Task<void> _porCodigo();
  QCoro::Task<void> _aplicar(Pacote p);

Q_SIGNALS:
  void mudou();
  void perguntar();

private:
  QString _codigo, _erro, _sucesso, _pergunta;
  bool _recebendo = false;
  struct Resposta;
  std::shared_ptr<Resposta> _resposta;
  TarefasDaTela _tarefas;
};
