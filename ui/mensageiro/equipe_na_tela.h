#pragma once

#include "mensagens/equipe_da_caixa.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class MensagensEstado;

// The accounts-and-team sheet: one card per inbox the person sees, renaming,
// leaving a shared one (its conversations leave this computer only once the
// service accepted), the per-channel limit and whether the 30-day report
// shows. It reads the accounts of `MensagensEstado` afresh at every change.
class ContasDaEquipe : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList contas READ contas NOTIFY mudou)
  Q_PROPERTY(QString limite READ limite NOTIFY mudou)
  Q_PROPERTY(bool mostrarRelatorio READ mostrarRelatorio NOTIFY mudou)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY mudou)

public:
  explicit ContasDaEquipe(QObject *parent = nullptr);

  // {id, canal, apelido, linha, podeRenomear, podeSair, botaoEquipe}
  QVariantList contas() const;
  QString limite() const;
  bool mostrarRelatorio() const;
  bool ocupado() const { return _ocupado; }

  Q_INVOKABLE QString apelidoDe(const QString &contaId) const;
  Q_INVOKABLE void sair(const QString &contaId);
  Q_INVOKABLE void renomear(const QString &contaId, const QString &texto);
  // After a people sheet closes: the accounts again.
  Q_INVOKABLE void recarregar();

Q_SIGNALS:
  void mudou();
  void aviso(const QString &texto);

private:
  QCoro::Task<void> _sair(QString contaId);
  QCoro::Task<void> _renomear(QString contaId, QString apelido);
  QCoro::Task<void> _recarregar();

  QPointer<MensagensEstado> _estado;
  bool _ocupado = false;
  TarefasDaTela _tarefas;
};

// The people sheet of one inbox: who is in it with which role, and, for
// whoever administers it, granting, removing and adding from the team.
class EquipeDaCaixa : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString contaId READ contaId WRITE setContaId NOTIFY mudou)
  Q_PROPERTY(QString titulo READ titulo NOTIFY mudou)
  Q_PROPERTY(QVariantList pessoas READ pessoas NOTIFY mudou)
  Q_PROPERTY(QVariantList candidatos READ candidatos NOTIFY mudou)
  Q_PROPERTY(bool carregou READ carregou NOTIFY mudou)
  Q_PROPERTY(QString falha READ falha NOTIFY mudou)
  Q_PROPERTY(bool administro READ administro NOTIFY mudou)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY mudou)

public:
  explicit EquipeDaCaixa(QObject *parent = nullptr);

  QString contaId() const { return _contaId; }
  void setContaId(const QString &v);
  QString titulo() const;
  // {id, nome, inicial, cor, rotulo, temMenu}
  QVariantList pessoas() const;
  // {id, nome}
  QVariantList candidatos() const;
  bool carregou() const { return _carregou; }
  QString falha() const { return _falha; }
  bool administro() const { return equipe::administra(_meuPapel); }
  bool ocupado() const { return _ocupado; }

  // The person menu's entries {chave, rotulo, valor} for one person.
  Q_INVOKABLE QVariantList menuDe(const QString &pessoaId) const;
  Q_INVOKABLE void carregar();
  Q_INVOKABLE void dar(const QString &pessoaId, const QString &papel);
  Q_INVOKABLE void tirar(const QString &pessoaId);

Q_SIGNALS:
  void mudou();
  void aviso(const QString &texto);

private:
  QCoro::Task<void> _carregar();
  QCoro::Task<void> _dar(QString pessoaId, QString papel);
  QCoro::Task<void> _tirar(QString pessoaId);
  QString _caminho() const;

  QString _contaId;
  equipe::PessoasDaCaixa _dados;
  QString _meuPapel, _falha;
  bool _carregou = false, _ocupado = false;
  quint64 _geracao = 0;
  TarefasDaTela _tarefas;
};

// The 30-day report card: asked once when it is made; any failure leaves
// its zeros without a word.
class RelatorioDoMensageiro : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString recebidas READ recebidas NOTIFY mudou)
  Q_PROPERTY(QString enviadas READ enviadas NOTIFY mudou)
  Q_PROPERTY(QString comIa READ comIa NOTIFY mudou)
  Q_PROPERTY(QString pelaEquipe READ pelaEquipe NOTIFY mudou)

public:
  explicit RelatorioDoMensageiro(QObject *parent = nullptr) : QObject(parent) {}

  QString recebidas() const;
  QString enviadas() const;
  QString comIa() const { return QString::number(_r.parteDaIa()) + u'%'; }
  QString pelaEquipe() const;

  Q_INVOKABLE void carregar();

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _carregar();

  equipe::Relatorio _r;
  bool _pedido = false;
  TarefasDaTela _tarefas;
};

// The path of an inbox's people, each id one percent-encoded segment.
QString caminhoDasPessoas(const QString &contaId, const QString &pessoaId = {});
