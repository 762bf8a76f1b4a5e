#pragma once

#include "data/base/json.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The view model of the "Membros" tab for one team: the team record, its
// pending invitations, reports and log, and every action of the tab. An
// action reloads the tab and then the access state; a failure is one
// `aviso` and leaves the data as it was.
class AbaDosMembros : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString equipeId READ equipeId WRITE definirEquipeId NOTIFY mudou)
  // The caller's role in the team summary, until the record says.
  Q_PROPERTY(QString papelDoResumo READ papelDoResumo WRITE definirPapelDoResumo NOTIFY mudou)
  Q_PROPERTY(bool pronta READ pronta NOTIFY mudou)
  Q_PROPERTY(bool dono READ dono NOTIFY mudou)
  Q_PROPERTY(bool admin READ admin NOTIFY mudou)
  Q_PROPERTY(QString tituloDosMembros READ tituloDosMembros NOTIFY mudou)
  Q_PROPERTY(QVariantList membros READ membros NOTIFY mudou)
  Q_PROPERTY(QVariantList pendentes READ pendentes NOTIFY mudou)
  Q_PROPERTY(QVariantList denuncias READ denuncias NOTIFY mudou)
  Q_PROPERTY(QVariantList registro READ registro NOTIFY mudou)
  Q_PROPERTY(bool equipePaga READ equipePaga NOTIFY mudou)
  Q_PROPERTY(QString textoDoTeto READ textoDoTeto NOTIFY mudou)
  Q_PROPERTY(QString teto READ teto NOTIFY mudou)
  Q_PROPERTY(int indiceDaPonte READ indiceDaPonte NOTIFY mudou)

public:
  explicit AbaDosMembros(QObject *parent = nullptr);

  QString equipeId() const { return _equipeId; }
  void definirEquipeId(const QString &id);
  QString papelDoResumo() const { return _papelDoResumo; }
  void definirPapelDoResumo(const QString &papel);
  bool pronta() const { return _registro.has_value(); }
  QString papel() const;
  bool dono() const { return papel() == u"dono"; }
  bool admin() const { return dono() || papel() == u"admin"; }
  QString tituloDosMembros() const;
  QVariantList membros() const;
  QVariantList pendentes() const;
  QVariantList denuncias() const;
  QVariantList registro() const;
  bool equipePaga() const;
  QString textoDoTeto() const;
  QString teto() const;
  int indiceDaPonte() const;

  Q_INVOKABLE void carregar();
  // The question asked before a member action, or "" when it asks none.
  Q_INVOKABLE QString perguntaDe(const QString &valor, const QString &nome) const;
  Q_INVOKABLE void acaoMembro(const QString &userId, const QString &valor);
  Q_INVOKABLE QString perguntaDeSair() const;
  Q_INVOKABLE void sair();
  Q_INVOKABLE void apagar();
  Q_INVOKABLE void criarLink(int horas);
  Q_INVOKABLE void convidarPorEmail(const QString &email, const QString &papel);
  Q_INVOKABLE void reenviar(const QString &conviteId);
  Q_INVOKABLE void copiarLink(const QString &link);
  Q_INVOKABLE void cancelarConvite(const QString &conviteId);
  Q_INVOKABLE void definirPaga(bool paga);
  // "" when sent; otherwise the sentence that says why nothing was sent.
  Q_INVOKABLE QString salvarTeto(const QString &texto);
  Q_INVOKABLE void definirPonte(int indiceDoMembro);

Q_SIGNALS:
  void mudou();
  void aviso(const QString &texto);

private:
  // Every change goes through here: QML reads the rows before any slot runs.
  void _mudou();
  QCoro::Task<void> _carregar();
  QCoro::Task<void> _fazer(QByteArray metodo, QString caminho, std::optional<Json> corpo, QString aviso);
  QCoro::Task<void> _conversaDireta(QString userId);
  QCoro::Task<void> _criarLink(int horas);
  QString _caminho(const QString &resto = {}) const;
  QList<Json> _membros() const;
  QSet<QString> _bloqueados() const;

  QString _equipeId, _papelDoResumo;
  std::optional<Json> _registro;
  QList<Json> _pendentes, _denuncias, _log;
  // The rows as drawn, made once per change: a team of thousands is read
  // by several bindings.
  mutable std::optional<QVariantList> _linhas;
  // Overlapping loads: only one started after the last applied may apply.
  quint64 _geracao = 0, _aplicada = 0;
  TarefasDaTela _tarefas;
};
