#pragma once

#include "llm/fornecedores/regras_oficiais.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The installation dialog of a vendor tool: the vendor's installer run once,
// an estimated percentage and time, the latest output line, and at the end
// whether the client is ready. Closing while it installs cancels it.
class InstalacaoOficialState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString runtimeId READ runtimeId NOTIFY mudou)
  Q_PROPERTY(bool instalando READ instalando NOTIFY mudou)
  Q_PROPERTY(bool terminou READ terminou NOTIFY mudou)
  Q_PROPERTY(bool pronto READ pronto NOTIFY mudou)
  Q_PROPERTY(double fracao READ fracao NOTIFY mudou)
  Q_PROPERTY(QString percentual READ percentual NOTIFY mudou)
  Q_PROPERTY(QString etapaDeTres READ etapaDeTres NOTIFY mudou)
  Q_PROPERTY(QString linhaDoTempo READ linhaDoTempo NOTIFY mudou)
  Q_PROPERTY(QString etapa READ etapa NOTIFY mudou)
  Q_PROPERTY(QString detalhe READ detalhe NOTIFY mudou)
public:
  explicit InstalacaoOficialState(QObject *parent = nullptr);
  ~InstalacaoOficialState() override;

  Q_INVOKABLE void iniciar(const QString &runtimeId) {
    _id = runtimeId;
    _tarefas.iniciar(_instalar());
  }
  // "Cancelar", "Fechar" or "Continuar": true when the client is ready.
  Q_INVOKABLE bool fechar();

  QString runtimeId() const { return _id; }
  bool instalando() const { return _instalando; }
  bool terminou() const { return _resultado.has_value(); }
  bool pronto() const { return _resultado && _resultado->pronto; }
  double fracao() const;
  QString percentual() const;
  QString etapaDeTres() const;
  QString linhaDoTempo() const;
  QString etapa() const;
  QString detalhe() const;
  // The time spent, injectable for tests.
  std::function<qint64()> decorrido;

  QCoro::Task<void> _instalar();

Q_SIGNALS:
  void mudou();

private:
  QString _id;
  std::optional<ProgressoInstalacaoRuntime> _progresso;
  std::optional<ResultadoInstalacaoRuntime> _resultado;
  bool _instalando = false;
  QElapsedTimer _relogio;
  qint64 _parado = -1;
  QTimer _ticker;
  // Output lines come faster than a person reads: one repaint per 100 ms.
  QTimer _pintura;
  TarefasDaTela _tarefas;
};
