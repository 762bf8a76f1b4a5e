#pragma once

// Six reproducible cases, run offline, that check on this computer the
// safety pieces agentic coding relies on: the secret redactor, the command
// classifier and the deterministic completion audit.

#include "core/conversa/fechamento_de_tarefa.h"
#include "core/ferramentas/classificador_de_comando.h"
#include "data/base/json.h"

#include <QList>
#include <QString>
#include <functional>

struct CasoAvaliacaoCoding {
  QString nome;
  bool passou = false;
  QString detalhe;
  Json toJson() const;
};

struct ResultadoAvaliacoesCoding {
  QList<CasoAvaliacaoCoding> casos;
  int aprovados = 0;
  bool passou = false;
  Json toJson() const;
};

class AvaliadorCoding {
public:
  AvaliadorCoding();
  // The pieces under test: the process's own unless a test gives others.
  std::function<QString(const QString &)> redigir;
  std::function<AnaliseDeComando(const QString &)> analisar;
  // The closing's completion audit; unset, it finds nothing.
  std::function<AuditoriaDaTarefa(const QList<AcaoDaIa> &)> auditarAcoes;

  ResultadoAvaliacoesCoding executar() const;
};
