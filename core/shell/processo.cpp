/*
 * Builds the process's one shared instance at the first call.
 */
#include "core/shell/processo.h"

Processo &Processo::atual() {
  static Processo p;
  return p;
}
