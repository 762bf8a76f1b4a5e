#pragma once

// One test authority for the whole test program, trusted as an extra root
// of the local AI's TLS context, and its certificate for 127.0.0.1.

#include "ia_local/tls_ia_local.h"
#include "tools/executor/executor_falso.h"

#include <QTemporaryDir>

inline const CertificadosDeTeste &certificadosDoHf() {
  static QTemporaryDir pasta;
  static const CertificadosDeTeste c = [] {
    CertificadosDeTeste c = CertificadosDeTeste::gerar(pasta.path(), {QStringLiteral("IP:127.0.0.1")});
    if (c.erro.isEmpty()) contextoTlsIaLocal().acrescentar({c.autoridade});
    return c;
  }();
  return c;
}
