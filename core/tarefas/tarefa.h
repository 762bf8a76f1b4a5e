#pragma once

// One background task of a conversation, its events and its stored form.

#include "core/tarefas/isolamento_tarefa.h"
#include "data/base/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

enum class TipoTarefa { comando, agente };
enum class EstadoTarefa { rodando, pausada, terminou, falhou, parada };

QString nomeDe(TipoTarefa t);
QString nomeDe(EstadoTarefa e);

struct EventoTarefa {
  QString tipo;
  QString rotulo;
  QString detalhe;
  qint64 quando = 0;

  Json toJson() const;
  static EventoTarefa fromJson(const Json &j);
};

class Tarefa {
public:
  static constexpr qsizetype kLimiteDaSaida = 60000;
  static constexpr qsizetype kLimiteDeEventos = 200;

  QString id;
  QString titulo;
  QString comando;
  QString conversaId;
  bool remota = false;
  TipoTarefa tipo = TipoTarefa::comando;
  QString conversaFilhaId;
  QString modelo;
  EstadoTarefa estado = EstadoTarefa::rodando;
  std::optional<qint64> codigoSaida;
  qint64 inicio = 0;
  std::optional<qint64> fim;
  std::optional<qint64> pid;
  // Of the local launcher behind "pid", taken as it started.
  IdentidadeDoProcesso identidadePid;
  QString saidaArquivo;
  QString estadoArquivo;
  QString pastaTrabalho;
  QString politicaRede = QStringLiteral("permissoes");
  QString nivelIsolamento = QStringLiteral("monitorado");
  QString mecanismoIsolamento = QStringLiteral("monitor Vexora");
  QString diagnosticoIsolamento;
  QString alvoIsolamento;
  QString escopo;
  qint64 orcamentoTokens = 0;
  qint64 tokensUsados = 0;
  std::optional<Json> perfilAgente;
  std::optional<QStringList> ferramentasHerdadas;
  QMap<QString, QString> permissoesHerdadas;
  QList<EventoTarefa> eventos;

  const QString &saida() const { return _saida; }
  // Appends, keeping only the last 60,000 units behind the cut line.
  void _escrever(const QString &texto);
  // Replaces the output with a text of the output file, cut the same way.
  void _substituirSaida(const QString &texto);

  // Duration in ms: the end (or now) minus the start.
  qint64 duracao(qint64 agora) const;
  Json resumo(qint64 agora) const;
  bool permiteFerramenta(const QString &ferramenta) const;

  void _adicionarEvento(const QString &tipo, const QString &rotulo, const QString &detalhe, qint64 agora);

  Json toJson() const;
  // Throws std::runtime_error with the reason on an entry that cannot be a
  // task (a date out of range).
  static Tarefa fromJson(const Json &j);

private:
  QString _saida;
};

// The title, " — " and the state as the task tools word it.
QString rotuloDaConsultaDeTarefa(const Tarefa &t);
