/*
 * Links the team inbox to the window's top banners: the receiver stored by ligarCaixaDaEquipe
 * passes an arrival to _mostrar, which has faixaDaChegada build the banner.
 */
#include "ui/equipe/avisos_da_equipe.h"

#include "equipe/caixa_da_equipe.h"
#include "ui/equipe/sala_na_tela.h"

#include <QDateTime>

FaixaDoAviso faixaDaChegada(const ChegadaNaCaixa &c, QPointer<QObject> raiz) {
  const ConversaDaCaixa &sala = c.conversa;
  FaixaDoAviso f;
  f.id = sala.id();
  f.autor = c.autor;
  if (sala.tipo() == u"direta")
    f.rotulo.clear();
  else if (sala.pessoal() || sala.tipo() == u"grupo")
    f.rotulo = sala.nome();
  else
    f.rotulo = sala.equipeNome() + QStringLiteral(" · ") + sala.nome();
  f.texto = c.texto;
  f.daEquipe = true;
  f.caminhoDaFoto = c.foto;
  f.autorId = c.autorId;
  // A time below 1 counts as absent and leaves `hora` unset.
  if (c.quando >= 1) f.hora = QDateTime::fromSecsSinceEpoch(c.quando).toLocalTime();
  const QString salaId = sala.id(), equipeId = sala.equipeId();
  // The tap can come after `c` is gone, so the closure holds its own copies of the ids.
  f.aoTocar = [raiz, salaId, equipeId] {
    if (raiz) SalaNaTela::abrirSalaDaEquipe(salaId, equipeId);
  };
  return f;
}

void _mostrar(QPointer<QObject> raiz, const ChegadaNaCaixa &c) {
  FaixasDoTopo::instance().mostrar(faixaDaChegada(c, raiz), !raiz.isNull());
}

void ligarCaixaDaEquipe(QPointer<QObject> raiz, CaixaDaEquipe *caixa) {
  CaixaDaEquipe &cx = caixa ? *caixa : CaixaDaEquipe::instance();
  // Set before ligar(), so an arrival during start-up already finds its receiver.
  cx.quandoChegar = [raiz](const ChegadaNaCaixa &c) { _mostrar(raiz, c); };
  cx.ligar();
}
