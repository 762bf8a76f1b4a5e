#pragma once

// The TLS trust and HTTP clients of the local AI's catalogue and downloads:
// the platform's roots plus nine public roots the program carries, so that
// Hugging Face and its file hosts are reached where the system's store is
// old or trimmed.

#include "llm/http.h"

#include <QCoroTask>
#include <QList>
#include <QSslCertificate>
#include <QUrl>
#include <chrono>
#include <memory>

class Cancelamento;

struct ContextoTlsIaLocal {
  // Trusted besides the platform's own: the nine carried roots, then any
  // added later (a test's own authority).
  QList<QSslCertificate> raizes;
  void acrescentar(const QList<QSslCertificate> &outras) { raizes += outras; }
};

// Built on the first call and kept for the run; a failure to read the carried
// roots leaves the platform's alone, with one console line.
ContextoTlsIaLocal &contextoTlsIaLocal();
// The carried roots as the program holds them (PEM text).
QByteArray raizesExtrasEmPem();

// One client: its requests never follow a redirect (the caller decides each
// hop), and `fechar` breaks off the one in flight at once.
class ClienteHttpIaLocal {
public:
  ClienteHttpIaLocal();
  ~ClienteHttpIaLocal();

  std::chrono::milliseconds limiteDaConexao{std::chrono::seconds(10)};
  // Between two pieces of a body.
  std::chrono::milliseconds limiteOcioso{std::chrono::seconds(30)};
  QByteArray agente = "VexoraZade";

  // A GET whose head arrives within `limiteDaCabeca`; every failure is an
  // LlmException with a sentence.
  QCoro::Task<std::unique_ptr<RespostaHttp>> obter(QUrl url, Cabecalhos extras,
                                                   std::chrono::milliseconds limiteDaCabeca);
  QCoro::Task<std::optional<QByteArray>> pedaco(RespostaHttp &resposta);
  void fechar();
  bool fechado() const;

private:
  std::shared_ptr<Cancelamento> _cancelamento;
};

// A new client over the shared context at every call.
std::unique_ptr<ClienteHttpIaLocal> clienteHttpIaLocal();
