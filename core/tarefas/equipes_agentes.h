#pragma once

// An agent team's plan as data: two to four fronts, each run by a delegated
// worker, with dependencies, owned path scopes and a message log; its JSON
// form, its validation and the moves of its fronts.

#include "data/base/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

enum class EstadoFrenteAgente { pendente, pronta, rodando, pausada, concluida, falhou, cancelada };
enum class TipoMensagemEquipe { progresso, pergunta, decisao, artefato, handoff };

QString nomeDe(EstadoFrenteAgente e);
QString nomeDe(TipoMensagemEquipe t);
std::optional<TipoMensagemEquipe> tipoMensagemDe(const QString &nome);

// A refusal of a plan's operation, with the sentence to show.
class ErroDeEquipe : public std::runtime_error {
public:
  explicit ErroDeEquipe(const QString &frase) : std::runtime_error(frase.toStdString()), frase(frase) {}
  QString frase;
};

// The text trimmed and, past `maximo` units, cut there followed by "…".
QString _limitar(const QString &texto, qsizetype maximo);
bool _escoposSobrepostos(const QString &a, const QString &b);

struct FrenteAgente {
  QString id;
  QString titulo;
  QString perfilId;
  QStringList dependencias;  // a set, in insertion order
  QStringList ownership;     // a set, in insertion order
  qint64 orcamentoTokens = 0;
  EstadoFrenteAgente estado = EstadoFrenteAgente::pendente;
  QString tarefaId;
  QString resumo;

  Json toJson() const;
  // Throws std::runtime_error for a value of the wrong kind.
  static FrenteAgente fromJson(const Json &j);
};

struct MensagemEquipeAgentes {
  MensagemEquipeAgentes() = default;
  MensagemEquipeAgentes(QString de, QString para, QString resumo, TipoMensagemEquipe tipo, qint64 quando);
  QString de;
  QString para;
  TipoMensagemEquipe tipo = TipoMensagemEquipe::progresso;
  QString resumo;
  qint64 quando = 0;

  Json toJson() const;
  static MensagemEquipeAgentes fromJson(const Json &j);
};

struct ResultadoValidacaoEquipe {
  QStringList erros;
  bool valido() const { return erros.isEmpty(); }
};

class PlanoEquipeAgentes {
public:
  static constexpr const char *kSchema = "vexora.agent-team.v1";

  QString id;
  QString conversaId;
  QList<FrenteAgente> frentes;
  QList<MensagemEquipeAgentes> mensagens;
  qint64 criadoEm = 0;
  qint64 atualizadoEm = 0;

  Json toJson() const;
  // Throws ErroDeEquipe for another schema, std::runtime_error for a value
  // of the wrong kind.
  static PlanoEquipeAgentes fromJson(const Json &j);

  ResultadoValidacaoEquipe validar() const;
  FrenteAgente *porId(const QString &id);
  const FrenteAgente *porId(const QString &id) const;
  QList<FrenteAgente> prontas() const;
  // The moves of a front; each refusal throws ErroDeEquipe and changes
  // nothing. `agora` stamps the plan.
  void iniciar(const QString &frente, const QString &tarefaId, qint64 agora);
  void concluir(const QString &frente, const QString &texto, qint64 agora);
  void registrarMensagem(const MensagemEquipeAgentes &m, qint64 agora);
  bool ativo() const;
  bool finalizado() const;
  QString sinteseFinal() const;

private:
  bool _alcanca(const QString &inicio, const QString &alvo) const;
  bool _temCiclo() const;
};
