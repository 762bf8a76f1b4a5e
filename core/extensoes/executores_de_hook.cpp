#include "core/extensoes/executores_de_hook.h"

#include "core/conversa/sinal.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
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

namespace {

struct Envio {
  Conclusao fim;
  int status = 0;
  bool esgotou = false;
  QNetworkReply::NetworkError erro = QNetworkReply::NoError;
};

QString falhaDeRede(QNetworkReply::NetworkError erro, const QString &host) {
  if (erro == QNetworkReply::SslHandshakeFailedError)
    return QStringLiteral("Falha de TLS ao chamar %1: o certificado não é confiável.").arg(host);
  if (erro == QNetworkReply::ConnectionRefusedError)
    return QStringLiteral("%1 recusou a conexão do hook.").arg(host);
  if (erro == QNetworkReply::HostNotFoundError) return QStringLiteral("Não encontrei o endereço %1.").arg(host);
  return QStringLiteral("Falha de rede ao chamar %1 (código %2).").arg(host).arg(int(erro));
}

} // namespace

EventosVexora::Executor executorHttp(ServicosDosHooks s) {
  auto cliente = std::make_shared<QPointer<QNetworkAccessManager>>();
  return [s, cliente](HookVexora h, EventoVexora e) -> QCoro::Task<void> {
    const QUrl url(h.config("url").trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) throw ErroDeHook(QStringLiteral("Endereço do hook ilegível."));
    // Also for a catalogue edited by hand: events never travel in the clear.
    if (url.scheme().toLower() != u"https") throw ErroDeHook(QStringLiteral("Hook de HTTP exige uma URL https."));
    const QString host = url.host();
    if (s.exigirRede) co_await s.exigirRede(QStringLiteral("hook ") + h.id + QStringLiteral(" -> ") + host);

    if (!*cliente) *cliente = new QNetworkAccessManager;
    QNetworkRequest pedido(url);
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!s.autoridadesExtras.isEmpty()) tls.addCaCertificates(s.autoridadesExtras);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    pedido.setSslConfiguration(tls);

    auto envio = std::make_shared<Envio>();
    QPointer<QNetworkReply> resposta = (*cliente)->post(pedido, json::qtexto(e.toJson()).toUtf8());
    // The answer's head is all we need: a body is never read.
    auto cabeca = [envio, resposta] {
      if (!resposta || envio->fim.concluida()) return;
      const QVariant st = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
      if (!st.isValid()) return;
      envio->status = st.toInt();
      envio->fim.completar();
    };
    QObject::connect(resposta, &QNetworkReply::metaDataChanged, resposta, cabeca);
    QObject::connect(resposta, &QNetworkReply::finished, resposta, [envio, resposta, cabeca] {
      cabeca();
      if (envio->fim.concluida() || !resposta) return;
      envio->erro = resposta->error();
      envio->fim.completar();
    });
    // The request is bounded by the bus's own limit, and aborted there.
    auto limite = s.temporizacao(EventosVexora::limite, false, [envio] {
      if (envio->fim.concluida()) return;
      envio->esgotou = true;
      envio->fim.completar();
    });
    co_await envio->fim.esperar();
    limite.reset();
    if (resposta) {
      resposta->disconnect();
      resposta->abort();
      resposta->deleteLater();
    }
    if (envio->esgotou) throw ErroDeHook(QStringLiteral("%1 não respondeu ao hook em 30 segundos.").arg(host));
    if (envio->status == 0) throw ErroDeHook(falhaDeRede(envio->erro, host));
    if (envio->status >= 400) throw ErroDeHook(QStringLiteral("HTTP %1").arg(envio->status));
  };
}

void registrarExecutoresDeHook(EventosVexora &barramento, const ServicosDosHooks &s) {
  barramento.registrarExecutor(TipoAcaoHookVexora::notificacao, executorDeAviso(s));
  barramento.registrarExecutor(TipoAcaoHookVexora::shell, executorDeComando(s));
  barramento.registrarExecutor(TipoAcaoHookVexora::http, executorHttp(s));
}
