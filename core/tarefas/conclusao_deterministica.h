#pragma once

// Keeps the execution record of an agentic turn honest: whether the turn
// must act on the project and change files, its actions as evidence, and
// whether the work really happened before the turn may be reported done.
// Nothing here asks a model: fixed patterns, tool names and positions in the
// action list decide.

#include "core/conversa/fechamento_de_tarefa.h"
#include "data/registros/acao_da_ia.h"
#include "data/registros/execucao_da_tarefa.h"
#include "llm/llm_event.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

class ConclusaoDeterministica {
public:
  // The record of a person's request in code mode (outside QB mode) that
  // asks for an action; none for a question, an analysis or chat.
  static std::optional<ExecucaoDaTarefa> iniciar(qint64 agora, bool modoQb, bool modoCodigo, const QString &pedido);
  // A turn that began changing files, or a long mission's material action,
  // without a record.
  static ExecucaoDaTarefa iniciarPorAlteracao(qint64 agora, const QString &pedido);
  static ExecucaoDaTarefa iniciarPorAcaoDaMissao(qint64 agora, const QString &pedido);

  // One finished action: the stage, the verification it now needs and its
  // evidence line (the newest 11 kept).
  static void registrarAcao(ExecucaoDaTarefa &e, const AcaoDaIa &a, qint64 agora);
  static QString evidenciaDaAcao(const AcaoDaIa &a);
  // For the task viewers: (failed, finished) read from the first line of
  // their output; none for other tools or an output that does not read.
  struct Processo {
    bool falhou = false;
    bool terminou = false;
  };
  static std::optional<Processo> processoConsultado(const QString &ferramenta, const QString &saida);

  static AuditoriaDaTarefa auditarAcoes(const QList<AcaoDaIa> &acoes, bool exigeAcao, bool exigeAlteracao = false);
  static AuditoriaDaTarefa auditarRespostas(const std::vector<RespostaFerramenta> &respostas, bool exigeAcao,
                                            bool exigeAlteracao);
  // Over the record's finished journal entries when it has any, else over
  // the actions.
  static AuditoriaDaTarefa auditarExecucao(const ExecucaoDaTarefa &e, const QList<AcaoDaIa> &acoes);

  // The rule that decides "done": the stage, the problems and the receipt of
  // a completed turn.
  static AuditoriaDaTarefa finalizar(ExecucaoDaTarefa &e, const QList<AcaoDaIa> &acoes, qint64 agora,
                                     const FinalizacaoDaTarefa &f);
  // The receipt of a turn that did not complete.
  static void registrarEncerramento(ExecucaoDaTarefa &e, qint64 agora, const QString &etapa, const QStringList &falhas,
                                    const QStringList &pendencias, bool persistenciaConfirmada);

  static bool _material(const QString &ferramenta);
  static bool _alteracao(const QString &ferramenta);
  static QStringList _arquivosSeguros(const QStringList &caminhos);
  static QString _idHandoff(const ExecucaoDaTarefa &e, qint64 agora);

  // Whitespace runs collapsed, trimmed.
  static QString normalizar(const QString &pedido);
  // The stored form: at most 220 characters, else 217 and "…".
  static QString pedidoGuardado(const QString &normalizado);
  static bool pedeAcao(const QString &normalizado);
  static bool exigeAlteracaoNoPedido(const QString &normalizado);
};
