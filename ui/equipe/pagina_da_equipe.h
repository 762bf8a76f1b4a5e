#pragma once

#include "ui/comum/tarefas_da_tela.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class EquipeEstado;

// The view model of `EquipePage`: the access state's teams and invitations
// as the page draws them, and the page's actions (create, join, answer,
// switch). Every failure is one `aviso` in the service's words.
class PaginaDaEquipe : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString equipeInicial MEMBER _equipeInicial)
  Q_PROPERTY(QString conviteInicial MEMBER _conviteInicial)
  Q_PROPERTY(QString salaInicial MEMBER _salaInicial)
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(bool temEquipe READ temEquipe NOTIFY mudou)
  Q_PROPERTY(QString equipeId READ equipeId NOTIFY mudou)
  // The signed-in account: the tabs start afresh for another one.
  Q_PROPERTY(QString conta READ conta NOTIFY mudou)
  Q_PROPERTY(QString nome READ nome NOTIFY mudou)
  Q_PROPERTY(QString papel READ papel NOTIFY mudou)
  Q_PROPERTY(QString resumo READ resumo NOTIFY mudou)
  Q_PROPERTY(QString corDoLogo READ corDoLogo NOTIFY mudou)
  Q_PROPERTY(QString inicial READ inicial NOTIFY mudou)
  Q_PROPERTY(QVariantList equipes READ equipes NOTIFY mudou)
  Q_PROPERTY(QVariantList convites READ convites NOTIFY mudou)

public:
  explicit PaginaDaEquipe(QObject *parent = nullptr);

  bool carregando() const { return _carregando; }
  bool temEquipe() const;
  QString equipeId() const;
  QString conta() const;
  QString nome() const;
  QString papel() const;
  QString resumo() const;
  QString corDoLogo() const;
  QString inicial() const;
  QVariantList equipes() const;
  QVariantList convites() const;

  Q_INVOKABLE void iniciar();
  Q_INVOKABLE void escolher(const QString &id);
  Q_INVOKABLE void criar(const QString &nome);
  // A pasted link or token: looked up, then `conviteAberto` asks.
  Q_INVOKABLE void abrirConvite(const QString &texto);
  Q_INVOKABLE void entrar(const QString &texto);
  Q_INVOKABLE void responder(const QString &token, bool sim);
  Q_INVOKABLE void recarregar();

  // A team link or notice: the shown page makes the team active and opens
  // the invitation; a page not shown yet takes them as its inputs.
  // `sala`: a room of that team to open once the team is chosen.
  static void pedirAbertura(const QString &equipeId, const QString &convite, const QString &sala = {});

Q_SIGNALS:
  void mudou();
  void aviso(const QString &texto);
  void conviteAberto(const QString &texto, const QString &token);

private:
  QCoro::Task<void> _iniciar();
  QCoro::Task<void> _aplicar(QString equipeId, QString convite, QString sala);
  QCoro::Task<void> _criar(QString nome);
  QCoro::Task<void> _abrirConvite(QString texto);
  QCoro::Task<void> _entrar(QString texto);
  QCoro::Task<void> _responder(QString token, bool sim);
  EquipeEstado &_estado;
  QString _equipeInicial, _conviteInicial, _salaInicial;
  bool _carregando = true;
  bool _iniciada = false;
  TarefasDaTela _tarefas;
};
