#pragma once

#include <QString>

// Everything one route's system prompt is made of, gathered by the turn.
struct PecasDoPrompt {
  QString personalidade;
  QString blocoDeInstrucoes;
  QString contextoDoMapa;
  QString blocoDeMemoria;
  bool qbAutenticado = false;
  bool clienteOficialEmCodigo = false;  // official client, code mode, project available
  bool temFerramentas = false;
  QString instrucaoDeFerramentas;
  bool ofereceDelegacao = false;
  bool segundoPlano = false;
  QString perfisDeAgente;
  bool areaIsolada = false;
  bool projetoIndisponivel = false;
  QString nomeDoProjeto;
  QString ondeRoda;
  QString instrucaoMcp;
  QString origem;
  QString promptDaConversa;
  QString promptGlobal;
  QString promptDoPerfil;
};

// The non-empty segments, in their fixed order, joined by a blank line.
QString montarPromptDoSistema(const PecasDoPrompt &p);

// The paragraph for a conversation that is a notice from an agent.
QString instrucaoDeAvisoDoAgente(const QString &origem);
