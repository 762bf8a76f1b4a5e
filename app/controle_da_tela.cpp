/*
 * Stores the values the views bind to and emits the group's signal only after all of them are
 * written, so a slot never reads half an update.
 */
#include "app/controle_da_tela.h"

#include "core/shell/idioma.h"
#include "core/shell/processo.h"

void ControleDaTela::definirFase(const QString &fase, const QString &erro, const QString &pilha) {
  _fase = fase;
  _erro = erro;
  _pilha = pilha;
  Q_EMIT faseMudou();
}

void ControleDaTela::definirAparencia(const QString &modo, double escala, bool entrou) {
  // The scale is compared exactly, so even a tiny difference counts as a change.
  if (modo == _modoTema && escala == _escala && entrou == _entrou) return;
  _modoTema = modo;
  _escala = escala;
  _entrou = entrou;
  Q_EMIT aparenciaMudou();
}

QString ControleDaTela::t(const QString &fonte) const { return ::t(fonte); }
