#include "novidades/busca.h"

#include "novidades/manifesto.h"

QCoro::Task<DocumentoPublicado> lerDocumentoPublicado(QUrl url, Cabecalhos cabecalhos,
                                                      std::chrono::milliseconds limite, qint64 maximo) {
  if (!manifesto::enderecoAceito(url))
    throw FalhaDeAtualizacao(QStringLiteral("endereço recusado: ") + enderecoSemConsulta(url));
  const auto fim = std::chrono::steady_clock::now() + limite;
  PedidoHttp pedido;
  pedido.url = url;
  pedido.cabecalhos = std::move(cabecalhos);
  // A redirect comes back as the answer: the documents are served where the
  // build says, never from wherever another host points.
  pedido.seguirRedirecoes = false;
  auto resposta = co_await enviarEmFluxo(std::move(pedido), {}, limite);
  DocumentoPublicado d;
  d.status = resposta->status();
  d.tipo = resposta->cabecalho("content-type");
  const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
  QByteArray corpo = co_await resposta->lerTudo(std::max(resta, std::chrono::milliseconds(1)), maximo);
  d.corpo = std::move(corpo);
  co_return d;
}
