#pragma once

#include "core/conversa/temporizador.h"
#include "data/registros/provider_profile.h"
#include "llm/fornecedores/regras_oficiais.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class ConferenciaEmVoo;

// What is known of one vendor tool's versions and its update; replaced whole.
struct EstadoAtualizacaoProvedor {
  QString instalada;
  QString ultima;
  bool disponivel = false;
  bool atualizando = false;
  QString erro;
  QString passoManual;
  QString linha;

  // What `copiar` replaces; the manual step always carries over.
  struct Troca {
    std::optional<QString> instalada;
    std::optional<QString> ultima;
    std::optional<bool> disponivel;
    std::optional<bool> atualizando;
    std::optional<QString> erro;
    std::optional<QString> linha;
  };
  EstadoAtualizacaoProvedor copiar(const Troca &t) const;
  bool operator==(const EstadoAtualizacaoProvedor &) const = default;
};

// Adds the new models to a profile's visible subset; a profile that shows
// every model is left alone.
void incorporarModelosNovos(ProviderProfile &perfil, const QStringList &novos);

// What a test replaces: timers, the clock and the unattended-update rule.
struct OpcoesDoAtualizador {
  Temporizacao temporizacao = temporizacaoDoQt();
  std::function<qint64()> agora;  // epoch ms; the system clock when unset
  std::chrono::milliseconds intervalo{3600000};
  // Whether the tool may update with nobody asking (its plan is npm,
  // WinGet or its own command); the vendor tools' rule when unset.
  std::function<QCoro::Task<bool>(QString runtimeId)> atualizaSozinho;
};

// Keeps the vendor tools of the official-account profiles current: checks
// them at start and once a day, updates them on request or by itself (never
// while a conversation uses the tool, never by running the vendor's fetched
// script unattended), brings new models into the profiles and tells the
// person in a short notice. The tools that share a command share one state.
class AtualizadorDeProvedores : public QObject {
  Q_OBJECT
public:
  static constexpr qint64 umDia = 86400000;

  using Opcoes = OpcoesDoAtualizador;

  explicit AtualizadorDeProvedores(AppState &estado, Opcoes opcoes = {});
  ~AtualizadorDeProvedores() override;

  // The process's, set by the wiring.
  static AtualizadorDeProvedores *instance();
  static void definirInstancia(AtualizadorDeProvedores *a);

  bool automatico = true;
  bool iniciado = false;
  bool conferindo = false;
  std::function<void(QString)> aoAvisar;

  QCoro::Task<void> iniciar();
  QCoro::Task<void> conferirTodos(bool automatico = false);
  QCoro::Task<EstadoAtualizacaoProvedor> conferir(QString runtimeId);
  QCoro::Task<ResultadoAtualizacaoRuntime> atualizar(QString runtimeId, bool silencioso = false);
  EstadoAtualizacaoProvedor estadoDe(const QString &runtimeId) const;
  bool ocupado(const QString &runtimeId) const;
  QStringList runtimesEmUso() const;
  void _por(const QString &runtimeId, EstadoAtualizacaoProvedor e);
  QCoro::Task<void> definirAutomatico(bool ligado);
  QCoro::Task<void> atualizarTodos();
  // Stops the hourly timer (the teardown).
  void encerrar();
  // What the hourly timer runs.
  QCoro::Task<void> _tique();

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _conferir(QString comando, QString runtimeId, ConferenciaEmVoo *c);
  qint64 _agoraMs() const;

  AppState &_app;
  Opcoes _opcoes;
  std::unique_ptr<Temporizador> _relogio;
  QHash<QString, EstadoAtualizacaoProvedor> _estados;  // by command
  QHash<QString, ConferenciaEmVoo *> _emVoo;                // by command
};
