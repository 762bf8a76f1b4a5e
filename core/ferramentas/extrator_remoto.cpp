/*
 * Sends an attachment as base64 inside a JSON body to the account's service and turns the answer
 * into a LeituraDoc. ler finds the house provider and its key and passes them to lerCom, which
 * checks them, makes the request and maps each outcome to a text or to one of the fixed reasons.
 */
#include "core/ferramentas/extrator_remoto.h"

#include "core/conversa/app_state.h"
#include "llm/http.h"
#include "llm/llm_transport.h"

using namespace std::chrono;

// Hands out a reference to one shared value, so an assignment through it holds for later requests
// across the program.
milliseconds &ExtratorRemoto::limite() {
  static milliseconds m{180000};
  return m;
}

bool ExtratorRemoto::disponivel(AppState &estado) { return estado.provedorDaCasa().has_value(); }

namespace {
LeituraDoc motivo(const QString &m) { return LeituraDoc{QString(), m}; }
} // namespace

QCoro::Task<LeituraDoc> ExtratorRemoto::ler(AppState &estado, QByteArray bytes, QString nome) {
  const std::optional<ProviderProfile> casa = estado.provedorDaCasa();
  if (!casa) co_return motivo(kSemConta);
  const QString chave = co_await estado.keyOf(casa->id);
  LeituraDoc r = co_await lerCom(casa, chave, bytes, nome);
  co_return r;
}

QCoro::Task<LeituraDoc> ExtratorRemoto::lerCom(std::optional<ProviderProfile> casa, QString chave, QByteArray bytes,
                                               QString nome) {
  if (!casa || chave.trimmed().isEmpty()) co_return motivo(kSemConta);
  // Trailing slashes go, so the joined path doesn't get a double one.
  QString base = casa->baseUrl.trimmed();
  while (base.endsWith(u'/')) base.chop(1);
  const QUrl url(base + QStringLiteral("/qb/extrair"));
  // The account's key goes only to its own service, and in the clear only
  // to this computer.
  if (!url.isValid() || url.host().isEmpty() || !chavePodeIrPara(url) || chave.contains(u'\n') || chave.contains(u'\r'))
    co_return motivo(kSemConversa);
  PedidoHttp p;
  p.metodo = "POST";
  p.url = url;
  p.cabecalhos = {cabecalho("Content-Type", "application/json"),
                  cabecalho("Authorization", "Bearer " + chave.trimmed().toUtf8()),
                  cabecalho("User-Agent", "VexoraZade/" + versaoDoApp().toUtf8())};
  const Json corpo{{"nome", nome.toStdString()}, {"arquivo", bytes.toBase64().toStdString()}};
  p.corpo = QByteArray::fromStdString(corpo.dump());
  try {
    const auto fim = steady_clock::now() + limite();
    std::unique_ptr<RespostaHttp> r = co_await enviarEmFluxo(p, {}, limite());
    const int status = r->status();
    if (status == 401 || status == 403) co_return motivo(kSemAcesso);
    if (status >= 400) co_return motivo(kNaoLeu);
    // Headers and body share one budget: if the headers took 50 of the 180 seconds, the body gets
    // 130. The floor of 1 ms keeps the value positive once the budget is spent.
    const auto resta = std::max(milliseconds(1), duration_cast<milliseconds>(fim - steady_clock::now()));
    const QByteArray resposta = co_await r->lerTudo(resta);
    const std::optional<Json> j = json::ler(resposta.toStdString());
    if (!j || !j->is_object()) co_return motivo(kSemConversa);
    // Text is taken as it is and another non-null value by its JSON form, so 42 gives "42". Absent
    // or null leaves this empty, which ends as kSemTexto even when ok is true.
    QString texto;
    if (j->contains("texto") && (*j)["texto"].is_string()) texto = QString::fromStdString((*j)["texto"].get<std::string>());
    else if (j->contains("texto") && !(*j)["texto"].is_null()) texto = QString::fromStdString((*j)["texto"].dump());
    texto = texto.trimmed();
    const bool ok = j->contains("ok") && (*j)["ok"].is_boolean() && (*j)["ok"].get<bool>();
    if (!ok || texto.isEmpty()) co_return motivo(kSemTexto);
    co_return LeituraDoc{texto, std::nullopt};
  } catch (...) {
    co_return motivo(kSemConversa);
  }
}
