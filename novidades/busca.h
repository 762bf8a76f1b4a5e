#pragma once

#include "llm/http.h"

#include <QByteArray>
#include <QUrl>
#include <QCoroTask>
#include <chrono>

// One published document (manifest, signature, history page), read whole
// within `limite` from the request to its last byte and at most `maximo`
// bytes; an address that is not HTTPS (or plain http to this computer) is
// refused before any request.
struct DocumentoPublicado {
  int status = 0;
  QByteArray corpo;
  QByteArray tipo; // the content type
};

QCoro::Task<DocumentoPublicado> lerDocumentoPublicado(QUrl url, Cabecalhos cabecalhos,
                                                      std::chrono::milliseconds limite, qint64 maximo);
