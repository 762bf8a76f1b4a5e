#pragma once

#include "equipe/registros_da_equipe.h"

#include <QList>

// The chat list's "Equipe" section: channels, groups and direct rooms (the
// shared AI rooms show among the chats instead), in the inbox's order.
namespace secao_equipe {
// Not archived by the person nor for everybody.
QList<ConversaDaCaixa> conversasDaSecao(const QList<ConversaDaCaixa> &salas);
// Archived either way.
QList<ConversaDaCaixa> arquivadasDaSecao(const QList<ConversaDaCaixa> &salas);
// The header's total: unread messages of the shown rooms that are not muted.
qint64 naoLidasDaSecao(const QList<ConversaDaCaixa> &salas);
} // namespace secao_equipe
