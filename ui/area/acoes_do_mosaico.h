#pragma once

#include "ui/area/area_trabalho.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

// The header buttons of a conversation in the mosaic: "Projeto" in a coding
// conversation that has its place, then one per side panel of its own
// ("biblioteca", "resumo", "web", "term" while the terminal is allowed,
// "tasks"), each with what works behind it in that conversation.
class ModeloDasAcoesDoMosaico : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString conversaId READ conversaId WRITE definirConversaId NOTIFY entradasMudaram)
  // The open side panel's key, empty for none.
  Q_PROPERTY(QString aberto READ aberto WRITE definirAberto NOTIFY entradasMudaram)
  Q_PROPERTY(bool comProjeto READ comProjeto WRITE definirComProjeto NOTIFY entradasMudaram)
  Q_PROPERTY(bool comTerminal READ comTerminal WRITE definirComTerminal NOTIFY entradasMudaram)
  Q_PROPERTY(QVariantList botoes READ botoes NOTIFY mudou)
public:
  explicit ModeloDasAcoesDoMosaico(QObject *parent = nullptr);
  // A test gives its own work area.
  void usar(AreaTrabalho *area);

  QString conversaId() const { return _id; }
  QString aberto() const { return _aberto; }
  bool comProjeto() const { return _comProjeto; }
  bool comTerminal() const { return _comTerminal; }
  void definirConversaId(const QString &id);
  void definirAberto(const QString &a);
  void definirComProjeto(bool c);
  void definirComTerminal(bool c);
  QVariantList botoes() const { return _botoes; }

  // The side panel kind of a panel's key ("web" is the browser).
  static std::optional<Painel> painelDaChave(const QString &chave);

Q_SIGNALS:
  void entradasMudaram();
  void mudou();

private:
  void _recalcular();
  AreaTrabalho &_area() const { return _a ? *_a : AreaTrabalho::instance(); }

  QPointer<AreaTrabalho> _a;
  QString _id, _aberto;
  bool _comProjeto = false, _comTerminal = false;
  QVariantList _botoes;
  QMetaObject::Connection _c1, _c2;
};
