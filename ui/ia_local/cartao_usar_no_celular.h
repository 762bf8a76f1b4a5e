#pragma once

// The "Usar no celular" card of the local AI page: the phone switch, the
// bridge's status lines, pairing through a QR that counts down, the paired
// phones with their revocation. A view over the coordinator's bridge.

#include "ui/comum/tarefas_da_tela.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class IaLocal;
class PonteDoPc;

// "visto {quando}": "nunca", "agora", "há {n} min", "há {n} h", "há {n} dias".
QString quandoVisto(qint64 visto, qint64 agora);
// "m:ss" of what is left of an invitation; none once it has expired.
std::optional<QString> tempoDoConvite(qint64 restanteMs);

struct EstadoDaPonteNaTela {
  bool usarNoCelular = false, iaLigada = false, noAr = false, temPorta = false, comEscuta = false,
       nuvemConectada = false, contaDisponivel = false;
  // The bridge stays down because its key could not be read from the vault.
  bool cofreFalhou = false;
};
// The card's status lines, in order.
QStringList linhasDaPonte(const EstadoDaPonteNaTela &e);

class CelularDaIaLocal : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool usarNoCelular READ usarNoCelular NOTIFY mudou)
  Q_PROPERTY(bool noAr READ noAr NOTIFY mudou)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY mudou)
  Q_PROPERTY(QStringList linhas READ linhas NOTIFY mudou)
  // {id, nome, detalhe}.
  Q_PROPERTY(QVariantList aparelhos READ aparelhos NOTIFY mudou)
  // The person's teams {id, nome, consentida}, read again at each change.
  Q_PROPERTY(QVariantList equipes READ equipes NOTIFY mudou)
  // The open invitation: its QR text and its countdown (empty once expired).
  Q_PROPERTY(QString textoDoQr READ textoDoQr NOTIFY conviteMudou)
  Q_PROPERTY(QString tempoDoQr READ tempoDoQr NOTIFY conviteMudou)
public:
  explicit CelularDaIaLocal(QObject *parent = nullptr);

  bool usarNoCelular() const;
  bool noAr() const;
  bool ocupado() const { return _ocupado; }
  QStringList linhas() const;
  QVariantList aparelhos() const;
  QVariantList equipes() const;
  QString textoDoQr() const;
  QString tempoDoQr() const;

  Q_INVOKABLE void alternar(bool ligar);
  // Makes an invitation and asks for the dialog (`abrirQr`).
  Q_INVOKABLE void parear();
  // The dialog closed, by any way: the invitation is void.
  Q_INVOKABLE void qrFechado();
  // Asks "Revogar acesso?" (`perguntarRevogacao`); the answer comes to `revogar`.
  Q_INVOKABLE void pedirRevogacao(const QString &id);
  Q_INVOKABLE void revogar(const QString &id);
  // Lets the team's members run their queue on this computer, or not.
  Q_INVOKABLE void definirEquipe(const QString &id, bool consentida);

  // The clock of the relative times and of the countdown (tests).
  std::function<qint64()> agora;

Q_SIGNALS:
  void mudou();
  void conviteMudou();
  void abrirQr();
  void fecharQr();
  void perguntarRevogacao(const QString &id, const QString &texto);
  void aviso(const QString &texto);

private:
  PonteDoPc *_ponte() const;
  qint64 _agora() const;
  QCoro::Task<void> _alternar(bool ligar);
  QCoro::Task<void> _parear();
  void _tique();

  QPointer<IaLocal> _ia;
  bool _ocupado = false;
  QString _qr;
  qint64 _expira = 0;
  std::optional<qsizetype> _aparelhosAntes;
  QTimer _relogio;
  TarefasDaTela _tarefas;
};

// The QR symbol of a text, dark modules on white.
class DesenhoDoQr : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString texto READ texto WRITE definirTexto NOTIFY textoMudou)
public:
  explicit DesenhoDoQr(QQuickItem *parent = nullptr);
  QString texto() const { return _texto; }
  void definirTexto(const QString &t);
  void paint(QPainter *pintor) override;

Q_SIGNALS:
  void textoMudou();

private:
  QString _texto;
  int _lado = 0;
  QByteArray _modulos;
};
