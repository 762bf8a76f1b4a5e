/*
 * Runs one streamed model call as a generator: it builds the body if asked, sends the request,
 * cuts the received bytes into lines, turns lines into events through the LeitorDeStream and
 * yields them. HTTP errors and bodies read whole leave that path early. fluxoHttp shares one
 * Cancelamento between the generator and the returned stream; after each wait and each yield the
 * generator looks at it and ends quietly when it is set. Failures of a wait are held until after
 * that look, so a stopped call does not end as an error.
 */
#include "llm/fluxo_http.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QtConcurrent>
#include <cctype>

LlmException respostaGrandeDemais(size_t teto) {
  // A cap of 2000000 reads as "2 milhões de"; 1500000 is written out as a number.
  const QString quanto = teto % 1000000 == 0 ? QStringLiteral("%1 milhões de").arg(teto / 1000000)
                                             : QString::number(teto);
  return LlmException(QStringLiteral("A resposta do modelo passou de %1 caracteres e foi interrompida. O que "
                                     "chegou até aí foi mantido.")
                          .arg(quanto));
}

bool payloadDeDados(const std::string &linha, size_t &a, size_t &z) {
  if (linha.compare(0, 5, "data:") != 0) return false;
  // a and z are offsets into linha, z exclusive: for "data: x " they end as 6 and 7. A blank
  // payload gives false.
  a = 5;
  z = linha.size();
  while (a < z && std::isspace(static_cast<unsigned char>(linha[a]))) ++a;
  while (z > a && std::isspace(static_cast<unsigned char>(linha[z - 1]))) --z;
  return a < z;
}

LlmException falhaHttp(int status, const QByteArray &corpo, const QString &chave, bool retida, const QUrl &url) {
  // The key is taken out before the error goes any further. A 401 or 403 while the key was held
  // back is reported as that, since the server got no key.
  LlmException e = semChave(LlmException::http(status, QString::fromUtf8(corpo)), chave);
  if (retida && (status == 401 || status == 403)) return chaveRetida(e, url);
  return e;
}

static FluxoLlm::Gerador gerar(std::shared_ptr<ChamadaEmFluxo> c, std::shared_ptr<Cancelamento> cancelamento) {
  std::unique_ptr<RespostaHttp> resposta;
  std::exception_ptr falha;
  if (c->montarCorpo) {
    // Failures come back as values: QFuture only carries QException types.
    QFuture<std::pair<QByteArray, std::exception_ptr>> futuro = QtConcurrent::run([montar = std::move(c->montarCorpo)]() {
      std::pair<QByteArray, std::exception_ptr> r;
      try {
        r.first = montar();
      } catch (...) {
        r.second = std::current_exception();
      }
      return r;
    });
    auto corpo = co_await qCoro(futuro).waitForFinished();
    if (cancelamento->cancelado()) co_return;
    if (corpo.second) std::rethrow_exception(corpo.second);
    c->pedido.corpo = std::move(corpo.first);
  }
  try {
    // Not through the network access manager: its thread reads as far ahead
    // as the server writes, whatever cap its reply is given.
    resposta = co_await enviarEmFluxo(c->pedido, cancelamento);
  } catch (...) {
    falha = std::current_exception();
  }
  if (cancelamento->cancelado()) co_return;
  if (falha) std::rethrow_exception(falha);

  const int status = resposta->status();
  const bool evento = resposta->cabecalho("content-type").toLower().contains("event-stream");
  if (status >= 400 || (c->inteira && !evento)) {
    QByteArray corpo;
    try {
      corpo = co_await resposta->lerTudo();
    } catch (...) {
      falha = std::current_exception();
    }
    if (cancelamento->cancelado()) co_return;
    if (falha) std::rethrow_exception(falha);
    if (status >= 400) throw falhaHttp(status, corpo, c->chave, c->chaveRetida, c->pedido.url);
    std::vector<LlmEvent> eventos = c->inteira(corpo);
    for (LlmEvent &e : eventos) {
      co_yield std::move(e);
      if (cancelamento->cancelado()) co_return;
    }
    co_return;
  }

  LeitorDeStream &leitor = *c->leitor;
  DivisorDeLinhas divisor;
  std::vector<std::string> linhas;
  std::vector<LlmEvent> eventos;
  const size_t tetoDoTexto = tetosDoFluxo().resposta;
  // Counts QString units of text and reasoning over the whole answer, not per event.
  size_t texto = 0;
  bool fim = false;
  while (!fim) {
    std::optional<QByteArray> pedaco;
    linhas.clear();
    try {
      pedaco = co_await resposta->proximoPedaco();
      // At the end of the body, terminar may still add lines, which are read below like the
      // others.
      if (pedaco) divisor.alimentar(*pedaco, linhas);
      else divisor.terminar(linhas);
    } catch (...) {
      // The lines completed before the fault in this chunk are read first:
      // what had arrived stays delivered.
      falha = std::current_exception();
    }
    if (cancelamento->cancelado()) co_return;
    for (const std::string &l : linhas) {
      eventos.clear();
      std::exception_ptr daLinha;
      // A reader may append events and then throw; those events are yielded first and the fault is
      // thrown after them.
      try {
        leitor.linha(l, eventos);
      } catch (const LlmException &e) {
        daLinha = std::make_exception_ptr(semChave(e, c->chave));
      } catch (...) {
        daLinha = std::current_exception();
      }
      for (LlmEvent &e : eventos) {
        texto += size_t(e.text.size() + e.reasoning.size());
        // Checked before the yield, so the event that crosses the cap is not delivered.
        if (texto > tetoDoTexto) throw respostaGrandeDemais(tetoDoTexto);
        co_yield std::move(e);
        if (cancelamento->cancelado()) co_return;
      }
      if (daLinha) std::rethrow_exception(daLinha);
      if (leitor.terminou()) {
        // Lines after the end marker in the same chunk are left unread.
        fim = true;
        break;
      }
    }
    // Must precede the test of pedaco, which is also empty when the read itself failed; otherwise
    // a broken connection would pass for a normal end.
    if (falha) std::rethrow_exception(falha);
    if (!pedaco) break;
    // Back to the event loop between chunks, however fast the server sends:
    // time limits, the stop button and the shut-down run meanwhile.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (cancelamento->cancelado()) co_return;
  }
  // Frees the response before the closing events, whose consumer may take its time.
  resposta.reset();
  eventos.clear();
  // Runs after an end marker and after a plain end of the body alike.
  leitor.fechar(eventos);
  for (LlmEvent &e : eventos) {
    co_yield std::move(e);
    if (cancelamento->cancelado()) co_return;
  }
}

FluxoLlm fluxoHttp(ChamadaEmFluxo chamada) {
  auto cancelamento = std::make_shared<Cancelamento>();
  auto c = std::make_shared<ChamadaEmFluxo>(std::move(chamada));
  return FluxoLlm(gerar(std::move(c), cancelamento), cancelamento);
}
