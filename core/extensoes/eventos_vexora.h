#pragma once

// Work events of the agent and the bus that hands each to the person's
// hooks that want it, every hook within a bounded time.

#include "core/conversa/temporizador.h"
#include "data/base/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

enum class TipoEventoVexora {
  promptEnviado,
  antesFerramenta,
  depoisFerramenta,
  falhaFerramenta,
  checkpoint,
  teste,
  compactacao,
  tarefaConcluida,
  tarefaFalhou,
  cancelamento,
};

enum class TipoAcaoHookVexora { notificacao, shell, http, mcp, agente };

namespace eventos {
const QList<TipoEventoVexora> &todos();
QString nome(TipoEventoVexora t);
std::optional<TipoEventoVexora> deNome(const QString &nome);
const QList<TipoAcaoHookVexora> &acoes();
QString nome(TipoAcaoHookVexora a);
std::optional<TipoAcaoHookVexora> acaoDeNome(const QString &nome);
} // namespace eventos

class EventoVexora {
public:
  EventoVexora(TipoEventoVexora tipo, QString conversaId, QString projetoId, const Json &dados,
               QString tarefaId = {});

  TipoEventoVexora tipo() const { return _tipo; }
  const QString &conversaId() const { return _conversaId; }
  const QString &tarefaId() const { return _tarefaId; }
  const QString &projetoId() const { return _projetoId; }
  const Json &dados() const { return _dados; }
  const QDateTime &quando() const { return _quando; }
  Json toJson() const;

  // Only what can travel to a hook: no sensitive keys, no nested values,
  // texts cut at 160 characters.
  static Json _sanitizar(const Json &dados);

private:
  TipoEventoVexora _tipo;
  QString _conversaId;
  QString _tarefaId;
  QString _projetoId;
  Json _dados;
  QDateTime _quando;
};

struct HookVexora {
  QString id;
  QList<TipoEventoVexora> eventos;
  TipoAcaoHookVexora acao = TipoAcaoHookVexora::notificacao;
  Json configuracao = Json::object();  // text to text, in its order
  QStringList permissoes;
  QString conversaId;
  QString projetoId;
  bool habilitado = false;

  QString config(const char *chave) const;
  bool aceita(const EventoVexora &e) const;
};

struct ResultadoHookVexora {
  QString hookId;
  bool ok = false;
  QString erro;
};

class ErroDeHook : public std::runtime_error {
public:
  explicit ErroDeHook(const QString &m) : std::runtime_error(m.toStdString()) {}
  QString texto() const { return QString::fromStdString(what()); }
};

bool idDeHookValido(const QString &id);

class EventosVexora : public QObject {
  Q_OBJECT
public:
  using Executor = std::function<QCoro::Task<void>(HookVexora, EventoVexora)>;
  static constexpr std::chrono::milliseconds limite{30000};

  explicit EventosVexora(Temporizacao temporizacao = temporizacaoDoQt(), QObject *parent = nullptr);
  static EventosVexora &instance();

  void registrarExecutor(TipoAcaoHookVexora acao, Executor executor);
  // Throws ErroDeHook with the sentence; nothing is registered then.
  void registrarHook(const HookVexora &hook);
  void removerHook(const QString &id);
  QList<HookVexora> hooks() const { return _hooks; }

  // One result per accepting hook, in registration order; never throws.
  QCoro::Task<QList<ResultadoHookVexora>> emitir(EventoVexora evento);

private:
  Temporizacao _temporizacao;
  QList<HookVexora> _hooks;
  std::map<TipoAcaoHookVexora, Executor> _executores;
};

// The turn's events by their kind's name, as the engine emits them: an
// unknown kind reaches no hook.
QCoro::Task<QList<ResultadoHookVexora>> emitirPorNome(EventosVexora &barramento, QString tipo, QString conversaId,
                                                      Json dados, QString projeto, QString tarefaId);
