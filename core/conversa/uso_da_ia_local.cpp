#include "core/conversa/uso_da_ia_local.h"

#include "core/conversa/app_state.h"
#include "data/preferencias/store.h"

QCoro::Task<void> contarUsoDaIaLocal(AppState &estado, qint64 entrada, qint64 saida) {
  if (!estado.syncProvider() || !estado.conta || !estado.store.contarUsoIaLocal()) co_return;
  // The report ("/qb/uso-modo") waits for the service client's call; until
  // it is there the counts leave nothing.
  Q_UNUSED(entrada);
  Q_UNUSED(saida);
}
