#pragma once

#include "core/conversa/temporizador.h"
#include "equipe/registros_da_equipe.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class AppState;

// The signed-in person's access to the team space: whether the service
// offers it, the person's teams and invitations, and the active team. It
// follows the account of the state, reloads every 180 s and whenever a
// screen asks, and notifies through `mudou`.
class EquipeEstado : public QObject {
  Q_OBJECT
public:
  explicit EquipeEstado(AppState &estado, Temporizacao temporizacao = temporizacaoDoQt(), QObject *parent = nullptr);
  ~EquipeEstado() override;
  // The process's, made over the application state on first use unless one is installed.
  static EquipeEstado &instance();
  static void instalar(EquipeEstado *e);

  bool visivel = false;
  QList<ResumoEquipe> equipes;
  QList<ConviteEquipe> convites;
  std::optional<QString> ativaId;
  std::optional<QString> conta;
  bool ligado = false;

  void ligar();
  QCoro::Task<void> carregar();
  QCoro::Task<void> escolher(QString equipeId);
  std::optional<ResumoEquipe> ativa() const;
  qint64 naoLidas() const;
  void limpar();
  void dispose();

  static constexpr std::chrono::seconds kIntervalo{180};
  static inline const QString kPreferencia = QStringLiteral("equipe_ativa");

Q_SIGNALS:
  void mudou();

private:
  void _conferirConta();
  AppState &_estado;
  Temporizacao _temporizacao;
  std::unique_ptr<Temporizador> _relogio;
  QMetaObject::Connection _ouvinte;
  // Overlapping reloads: only one started after the last applied may apply.
  quint64 _geracao = 0;
  quint64 _aplicada = 0;
};
