#pragma once

#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <memory>

// The welcome screen: the guest start, the account screens, and the way to
// bring another provider's key.
class OnboardingPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool preparando READ preparando NOTIFY mudou)
  Q_PROPERTY(bool pularBoasVindas MEMBER _pular NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(QString aviso READ aviso NOTIFY mudou)
  Q_PROPERTY(QString versao READ versao CONSTANT)
public:
  explicit OnboardingPageState(QObject *parent = nullptr);
  ~OnboardingPageState() override;
  bool preparando() const { return _preparando; }
  QString erro() const { return _erro; }
  // What an entry not in this version says instead of doing nothing.
  QString aviso() const { return _aviso; }
  QString versao() const;

  Q_INVOKABLE void comecar() { _tarefas.iniciar(_comecar()); }
  Q_INVOKABLE void abrirConta(bool criando) { _tarefas.iniciar(_abrirConta(criando)); }
  QCoro::Task<void> _comecar();
  QCoro::Task<void> _abrirConta(bool criando);

Q_SIGNALS:
  void mudou();
  // The welcome screen gives way to the chat page.
  void concluida();

private:
  // The guest start under way: it outlives a wait that gave up on it, and a
  // new press waits for it instead of starting a second one.
  struct Preparo;
  std::shared_ptr<Preparo> _preparo;
  bool _preparando = false;
  bool _pular = false;
  QString _erro;
  QString _aviso;
  TarefasDaTela _tarefas;
};

// The provider picker: the built-in presets in five groups, and the search
// for a model server on this computer.
class SeletorDeProvedorState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool buscando READ buscando NOTIFY mudou)
  Q_PROPERTY(QString status READ status NOTIFY mudou)
  Q_PROPERTY(QVariantList grupos READ grupos NOTIFY mudou)
public:
  explicit SeletorDeProvedorState(QObject *parent = nullptr) : QObject(parent) {}
  bool buscando() const { return _buscando; }
  QString status() const { return _status; }
  QVariantList grupos() const;

  Q_INVOKABLE void detectar() { _tarefas.iniciar(_detectar()); }
  QCoro::Task<void> _detectar();

Q_SIGNALS:
  void mudou();
  // Closes the sheet with that preset; an empty id closes it with nothing.
  void escolhido(const QString &presetId);

private:
  bool _buscando = false;
  QString _status;
  QSet<QString> _detectados;
  TarefasDaTela _tarefas;
};
