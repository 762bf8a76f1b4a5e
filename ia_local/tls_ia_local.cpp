#include "ia_local/tls_ia_local.h"

#include "data/base/console.h"
#include "llm/llm_transport.h"

#include <QFile>

QByteArray raizesExtrasEmPem() {
  QFile f(QStringLiteral(":/vexora/ia_local/raizes_extras.pem"));
  return f.open(QIODevice::ReadOnly) ? f.read(1 << 20) : QByteArray();
}

ContextoTlsIaLocal &contextoTlsIaLocal() {
  static ContextoTlsIaLocal contexto = [] {
    ContextoTlsIaLocal c;
    const QByteArray pem = raizesExtrasEmPem();
    const QList<QSslCertificate> lidas = QSslCertificate::fromData(pem, QSsl::Pem);
    if (pem.isEmpty() || lidas.size() != pem.count("-----BEGIN CERTIFICATE-----")) {
      console::escrever(QStringLiteral("ia-local"),
                        QStringLiteral("raízes extras: ") + (pem.isEmpty()
                                                                 ? QStringLiteral("o recurso não está no programa")
                                                                 : QStringLiteral("certificado ilegível no recurso")));
    } else {
      c.raizes = lidas;
    }
    return c;
  }();
  return contexto;
}

ClienteHttpIaLocal::ClienteHttpIaLocal() : _cancelamento(std::make_shared<Cancelamento>()) {}
ClienteHttpIaLocal::~ClienteHttpIaLocal() { fechar(); }

QCoro::Task<std::unique_ptr<RespostaHttp>> ClienteHttpIaLocal::obter(QUrl url, Cabecalhos extras,
                                                                     std::chrono::milliseconds limiteDaCabeca) {
  if (_cancelamento->cancelado()) throw LlmException(QStringLiteral("A conexão foi encerrada."));
  PedidoHttp p;
  p.url = std::move(url);
  p.cabecalhos = std::move(extras);
  p.cabecalhos.append(cabecalho("User-Agent", agente));
  p.seguirRedirecoes = false;
  p.autoridades = contextoTlsIaLocal().raizes;
  p.limiteDaConexao = limiteDaConexao;
  auto resposta = co_await enviarEmFluxo(std::move(p), _cancelamento, limiteDaCabeca);
  co_return resposta;
}

QCoro::Task<std::optional<QByteArray>> ClienteHttpIaLocal::pedaco(RespostaHttp &resposta) {
  if (_cancelamento->cancelado()) throw LlmException(QStringLiteral("A conexão foi encerrada."));
  auto p = co_await resposta.proximoPedaco(limiteOcioso);
  co_return p;
}

void ClienteHttpIaLocal::fechar() { _cancelamento->cancelar(); }
bool ClienteHttpIaLocal::fechado() const { return _cancelamento->cancelado(); }

std::unique_ptr<ClienteHttpIaLocal> clienteHttpIaLocal() { return std::make_unique<ClienteHttpIaLocal>(); }
