#pragma once

class Aplicativo;

// Wires the process-wide services into start-up's hooks. Runs before the
// program's own configuration, which may replace any of them.
void ligarServicos(Aplicativo &aplicativo);

// The model transports' hooks (part of `ligarServicos`).
void ligarTransportes();
