#pragma once

#include "data/base/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <exception>

// What every screen of the team space shares: the member list of a team, a
// failure as the person's sentence, and the short formats.

// GET "/{team}": the map entries of "membros", in the service's order.
QCoro::Task<QList<Json>> membrosDaEquipe(QString equipeId);

// The service's own "message" when it sent one, else the failure's sentence.
QString textoDoErroDaEquipe(const std::exception_ptr &falha);
QString textoDoErroDaEquipe(const std::exception &falha);

namespace equipe {
// Local time, two digits each: "hh:mm" today, else "dd/MM"; empty for 0 or less.
QString _horaDaLista(qint64 segundos, const QDateTime &agora = QDateTime::currentDateTime());
// "dd/MM hh:mm"; empty for 0 or less.
QString _data(qint64 segundos);
// The first character after trimming, in upper case; "?" for none.
QString _inicial(const QString &texto);
} // namespace equipe
