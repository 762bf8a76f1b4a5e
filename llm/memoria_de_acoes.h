#pragma once

#include "data/registros/acao_da_ia.h"
#include "data/registros/message.h"

#include <QList>
#include <QSet>
#include <QString>

// What earlier answers really did, for the model of a continuing
// conversation: the newest six assistant messages that ran tools carry a
// private record of their actions.
QSet<QString> respostasQueLevamRegistro(const QList<Message> &mensagens);
QString registroDeAcoes(const QList<AcaoDaIa> &acoes);
