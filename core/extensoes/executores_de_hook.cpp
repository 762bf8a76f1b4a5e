#include "core/extensoes/executores_de_hook.h"

#include "core/conversa/sinal.h"

#include "llm/http.h"
#include "llm/llm_transport.h"

#include <QUrl>
#include <memory>

EventosVexora::Executor executorDeAviso(ServicosDosHooks s) {
  return [s](HookVexora h, EventoVexora e) -> QCoro::Task<void> {
    QString titulo = h.config("titulo").trimmed();
    if (titulo.isEmpty()) titulo = QStringLiteral("Vexora");
    QString texto = h.config("texto").trimmed();
    if (texto.isEmpty()) texto = eventos::nome(e.tipo());
    if (!s.avisar) throw ErroDeHook(QStringLiteral("Os avisos do sistema não estão disponíveis."));
    co_await s.avisar(texto, titulo);
  };
}

EventosVexora::Executor executorDeComando(ServicosDosHooks s) {
  return [s](HookVexora h, EventoVexora e) -> QCoro::Task<void> {
    // The stored command runs as written: nothing of the event reaches its
    // line or its environment.
    const QString comando = h.config("comando").trimmed();
    if (comando.isEmpty()) co_return;
    if (!s.iniciarComando)
      throw ErroDeHook(QStringLiteral("As tarefas em segundo plano ainda não estão disponíveis."));
    co_await s.iniciarComando(comando, e.conversaId(), QStringLiteral("Hook ") + h.id);
  };
}

EventosVexora::Executor executorHttp(ServicosDosHooks s) {
  return [s](HookVexora h, EventoVexora e) -> QCoro::Task<void> {
    const QUrl url(h.config("url").trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) throw ErroDeHook(QStringLiteral("Endereço do hook ilegível."));
    // Also for a catalogue edited by hand: events never travel in the clear.
    if (url.scheme().toLower() != u"https") throw ErroDeHook(QStringLiteral("Hook de HTTP exige uma URL https."));
    const QString host = url.host();
    if (s.exigirRede) co_await s.exigirRede(QStringLiteral("hook ") + h.id + QStringLiteral(" -> ") + host);

    // Our own connection, which never sends the event a second time when
    // the server drops it; a redirect is an answer, not followed.
    PedidoHttp pedido;
    pedido.metodo = "POST";
    pedido.url = url;
    pedido.cabecalhos = {cabecalho("content-type", "application/json")};
    pedido.corpo = json::qtexto(e.toJson()).toUtf8();
    pedido.seguirRedirecoes = false;
    pedido.autoridades = s.autoridadesExtras;
    auto cancelamento = std::make_shared<Cancelamento>();
    auto esgotou = std::make_shared<bool>(false);
    // The request is bounded by the bus's own limit, and aborted there.
    auto limite = s.temporizacao(EventosVexora::limite, false, [cancelamento, esgotou] {
      *esgotou = true;
      cancelamento->cancelar();
    });
    std::unique_ptr<RespostaHttp> resposta;
    QString falha;
    try {
      // The answer's head is all we need: a body is never read.
      resposta = co_await enviarEmFluxo(std::move(pedido), cancelamento, EventosVexora::limite * 2);
    } catch (const LlmException &x) {
      falha = x.mensagem;
    }
    limite.reset();
    if (*esgotou) throw ErroDeHook(QStringLiteral("%1 não respondeu ao hook em 30 segundos.").arg(host));
    if (!resposta) {
      if (falha.startsWith(QLatin1String("Falha de TLS")))
        throw ErroDeHook(QStringLiteral("Falha de TLS ao chamar %1: o certificado não é confiável.").arg(host));
      throw ErroDeHook(QStringLiteral("Falha de rede ao chamar %1: %2").arg(host, falha));
    }
    const int status = resposta->status();
    if (status < 200 || status > 299) throw ErroDeHook(QStringLiteral("HTTP %1").arg(status));
  };
}

void registrarExecutoresDeHook(EventosVexora &barramento, const ServicosDosHooks &s) {
  barramento.registrarExecutor(TipoAcaoHookVexora::notificacao, executorDeAviso(s));
  barramento.registrarExecutor(TipoAcaoHookVexora::shell, executorDeComando(s));
  barramento.registrarExecutor(TipoAcaoHookVexora::http, executorHttp(s));
}
