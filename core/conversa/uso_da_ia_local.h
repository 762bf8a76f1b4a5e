#pragma once

#include <QCoroTask>
#include <QtGlobal>

class AppState;

// The token counts of one finished local AI answer, for the account's usage
// statistics: only with a provider linked to the service, a signed-in
// account and the person's consent ("contar_uso_ia_local"). Every failure
// is dropped: the answer is not affected.
QCoro::Task<void> contarUsoDaIaLocal(AppState &estado, qint64 entrada, qint64 saida);
