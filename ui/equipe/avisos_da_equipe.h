#pragma once

#include "equipe/registros_da_equipe.h"
#include "ui/comum/faixas_do_topo.h"

#include <QObject>
#include <QPointer>

class CaixaDaEquipe;

// The team inbox's arrivals in the main window: a top banner while the
// window is in front (the inbox routes the rest to desktop notices).

// The banner of one arrival; its tap opens the room while `raiz` lives.
FaixaDoAviso faixaDaChegada(const ChegadaNaCaixa &c, QPointer<QObject> raiz);
// Shows it over the window of `raiz` (listed only, without one).
void _mostrar(QPointer<QObject> raiz, const ChegadaNaCaixa &c);
// Once, in the main window only: the inbox's receiver, then the inbox.
void ligarCaixaDaEquipe(QPointer<QObject> raiz, CaixaDaEquipe *caixa = nullptr);
