/*
 * Turns a restore's dry run into a question and, once confirmed, runs the real undo and reports
 * its outcome. `perguntar` has to come first, as it stores the conversation, the answer and the
 * turn that `confirmar` later works on. _definir sets the text and both flags together, so one
 * signal shows a consistent state.
 */
#include "ui/revisao/pergunta_do_desfazer.h"

#include "data/base/guarda.h"
#include "ui/revisao/regras_da_revisao.h"

void PerguntaDoDesfazer::_definir(QString texto, bool pode, bool ocupada) {
  _texto = std::move(texto);
  _podeDesfazer = pode;
  _ocupada = ocupada;
  Q_EMIT mudou();
}

void PerguntaDoDesfazer::perguntar(const QString &conversaId, const QString &mensagemId, const CheckpointDoTurno &turno) {
  if (!disponivel() || _ocupada) return;
  _tarefas.iniciar(_perguntar(conversaId, mensagemId, turno));
}

QCoro::Task<void> PerguntaDoDesfazer::_perguntar(QString conversa, QString mensagem, CheckpointDoTurno turno) {
  auto eu = Guarda(this);
  _conversa = conversa;
  _mensagem = mensagem;
  _turno = turno;
  _definir(QString(), false, true);
  try {
    GUARDADO(eu, const ResultadoDeRestauracao previa = co_await prever(conversa, mensagem));
    const revisao::PerguntaDeDesfazer p = revisao::perguntaDeDesfazer(turno, previa);
    _definir(p.texto, p.podeDesfazer, false);
  } catch (const std::exception &e) {
    // The wait may have failed after the owner was gone, so this is tested before any member is
    // used.
    if (!eu) co_return;
    // What stops the dry run stops the undo too: the question says it.
    _definir(QString::fromUtf8(e.what()), false, false);
  }
  Q_EMIT abrir();
}

void PerguntaDoDesfazer::confirmar() {
  if (!_podeDesfazer || _ocupada) return;
  _tarefas.iniciar(_desfazer());
}

QCoro::Task<void> PerguntaDoDesfazer::_desfazer() {
  auto eu = Guarda(this);
  // The text stays while the undo runs, and both flags refuse a second confirmation.
  _definir(_texto, false, true);
  // Copied because a new question may replace _turno once _ocupada is cleared below.
  const CheckpointDoTurno turno = _turno;
  try {
    GUARDADO(eu, const ResultadoDeRestauracao r = co_await desfazer(_conversa, _mensagem));
    _definir(QString(), false, false);
    Q_EMIT aviso(revisao::resultadoDoDesfazer(turno, r), !r.concluiu());
  } catch (const std::exception &e) {
    if (!eu) co_return;
    _definir(QString(), false, false);
    Q_EMIT aviso(QString::fromUtf8(e.what()), true);
  }
  Q_EMIT desfeito();
}
