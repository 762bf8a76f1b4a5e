#pragma once

#include <QString>

// Private notes to a model travel wrapped in a block that the person never
// sees; every model text shown is cleaned of such blocks, their echoes,
// terminal controls and server truncation markers.
QString blocoDeContextoInterno(const QString &corpo, const QString &tipo);
bool mensagemDeContextoInterno(const QString &texto);
QString resumirSaidaInterna(const QString &texto, int limite = 480);
QString textoPublicoDoModelo(const QString &texto);

// The public text of one streaming answer: it never shrinks and never turns
// into a text that does not begin with what was already shown.
class TextoPublicoProgressivo {
public:
  explicit TextoPublicoProgressivo(const QString &jaNaResposta = {});
  // `inalteradoAte`: the caller vouches that this many units at the start
  // are the ones it passed last time (a stream that only grew), which spares
  // comparing them again.
  QString atualizar(const QString &textoAteAgora, qsizetype inalteradoAte = 0);
  const QString &texto() const { return _texto; }

private:
  QString _texto;
  // How much of the raw text the public text is an exact copy of (-1 when
  // it is not): a stream of plain prose then costs each update only its new
  // tail instead of a pass of the filter over the whole answer.
  qsizetype _copiaAte = -1;
};
