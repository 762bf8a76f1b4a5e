// The consented upload of an agentic turn's reliability counts.
#include "core/conversa/app_state.h"

#include "data/base/console.h"
#include "data/base/guarda.h"
#include "data/base/plataforma.h"
#include "llm/llm_exception.h"
#include "llm/llm_transport.h"

// Builds a small event of counts and labels about a finished turn and sends it through the account
// service. The provider label is the runtime id with "conta-" in front for an official account,
// otherwise the preset id, and the kind's name stands in when either is blank. The upload goes
// ahead only with the setting on, an account, a sync provider and a non-empty key, and ends
// silently when one is absent. An error during it becomes a console line and does not reach the
// caller.
QString AppState::_rotuloDoProvedor(const ProviderProfile &perfil) {
  if (perfil.usaContaOficial()) {
    const QString rt = perfil.runtimeId.trimmed();
    return QStringLiteral("conta-") + (rt.isEmpty() ? nomeDe(perfil.kind) : rt);
  }
  const QString preset = perfil.presetId.value_or(QString()).trimmed();
  return preset.isEmpty() ? nomeDe(perfil.kind) : preset;
}

QCoro::Task<void> AppState::_sincronizarEvidenciaCoding(Message m, QString modelo, ProviderProfile perfil, int rodadas,
                                                        AuditoriaDaTarefa auditoria) {
  Guarda eu(this);
  try {
    if (!store.metricasCodingSincronizadas() || !conta) co_return;
    const std::optional<ProviderProfile> sync = syncProvider();
    if (!sync) co_return;
    const QString id = sync->id;
    GUARDADO(eu, const QString chave = co_await keyOf(id));
    if (chave.isEmpty()) co_return;
    qint64 falhas = 0;
    for (const AcaoDaIa &a : m.acoes)
      if (!a.ok) ++falhas;
    // The fields hold no message text, error text or file path. With five actions, two of them not
    // ok, tools is 5 and failures is 2.
    Json evento = Json::object();
    evento["consent"] = true;
    evento["platform"] = json::u8(plataformaDoPrograma());
    evento["version"] = json::u8(versaoDoApp());
    evento["build"] = buildDoApp();
    evento["provider"] = json::u8(_rotuloDoProvedor(perfil));
    evento["model"] = json::u8(modelo);
    evento["status"] = json::u8(m.status);
    evento["tools"] = m.acoes.size();
    evento["tests"] = auditoria.comandosDeVerificacao;
    evento["failures"] = falhas;
    evento["fallbacks"] = m.execucao ? m.execucao->trocasDeMotor.size() : 0;
    evento["duration_ms"] = m.duracaoMs.value_or(0);
    evento["turns"] = rodadas;
    // An absent count adds zero: 1200 tokens in and no figure for tokens out give 1200.
    evento["tokens"] = m.tokensIn.value_or(0) + m.tokensOut.value_or(0);
    const QString base = sync->baseUrl;
    const std::chrono::milliseconds prazo = std::chrono::seconds(20);
    GUARDADO(eu, co_await vizinhos.conta.enviarEvidenciaCoding(base, chave, evento, prazo));
  } catch (...) {
    const std::exception_ptr e = std::current_exception();
    QString texto = QStringLiteral("erro desconhecido");
    try {
      // Rethrown only to sort the error by type. LlmException comes first so that its own mensagem
      // is used, and a type unknown to both handlers keeps the default text.
      std::rethrow_exception(e);
    } catch (const LlmException &x) {
      texto = x.mensagem;
    } catch (const std::exception &x) {
      texto = QString::fromUtf8(x.what());
    } catch (...) {
    }
    console::escrever(QStringLiteral("metricas-coding"), QStringLiteral("envio consentido falhou: ") + texto);
  }
}
