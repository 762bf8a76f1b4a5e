#pragma once

#include "data/registros/conversation.h"
#include "data/registros/message.h"

#include <QList>
#include <QString>
#include <utility>

// Merging two copies of one conversation that synchronisation found.

// (the conversation that stays, the one that goes). Without a server copy on
// exactly one side, that side stays and later takes the other's server id;
// otherwise the older one stays.
std::pair<Conversation, Conversation> quemFica(const Conversation &a, const Conversation &b);

// Both histories without the utterances they share, re-addressed to
// `fica`, oldest first. Pass the leaving conversation's messages first: on
// equal counts the second list is the base.
QList<Message> juntarHistoricos(const QString &fica, const QList<Message> &primeira,
                                const QList<Message> &segunda);

// Blanks collapsed, trimmed, lower case, at most 400 characters.
QString falaComparavel(const QString &texto);
// Equal comparable forms, or one of at least 12 characters that starts the
// other.
bool mesmasFalas(const QString &a, const QString &b);
QString primeiraFalaDaPessoa(const QList<Message> &mensagens);
// Whether `c` may be the local twin of a conversation arriving from `conta`.
bool podeSerGemeaPendente(const Conversation &c, const QString &conta);
QString resumoDaJuncao(const QString &caminho, const QString &criterio, qsizetype pares);
