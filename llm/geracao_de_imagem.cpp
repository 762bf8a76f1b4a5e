/*
 * Asks the provider's images endpoint for one picture and hands back its bytes, whether the answer
 * carries them as Base64 or as an address to download. The JSON answer is checked step by step,
 * and only one without Base64 leads to a second request, made with the same client. The two waits
 * have separate limits, kept in function statics that can be changed through the returned
 * reference. Failures found on the way leave as LlmException with a sentence for the person.
 */
#include "llm/openai_compat.h"
#include "llm/texto_json.h"

using namespace std::chrono_literals;

std::chrono::milliseconds &OpenAiCompat::limiteDaGeracao() {
  static std::chrono::milliseconds l = 180s;
  return l;
}

std::chrono::milliseconds &OpenAiCompat::limiteDoDownload() {
  static std::chrono::milliseconds l = 120s;
  return l;
}

// Only a JSON boolean counts: the string "true", the number 1 or a missing key all give false.
static bool verdadeiro(const Json &o, const char *chave) {
  const Json *v = campoDe(o, chave);
  return v && v->is_boolean() && v->get<bool>();
}

static const QString kDemorouDownload = QStringLiteral("A imagem gerada não terminou de baixar.");
static const QString kGrandeDemais = QStringLiteral("A imagem gerada ultrapassa 20 MB.");

// The wait limit turns into this call's own sentence; other failures pass.
static bool ehEsperaEsgotada(const LlmException &e) {
  // The timeout carries neither status nor type, so it is known by its exact words. This text must
  // stay equal to the one `sendOrThrow` throws; if the two drift apart, the person gets the
  // general sentence instead of the image one.
  return !e.status && !e.tipo && e.mensagem == QLatin1String("A resposta demorou demais e foi encerrada. Tente de novo.");
}

QCoro::Task<ImagemGerada> OpenAiCompat::gerarImagem(QString apiKey, QString modelo, QString prompt,
                                                    PerfilDoTransporte profile, QString size) {
  const QString descricao = prompt.trimmed();
  if (descricao.isEmpty()) throw LlmException(QStringLiteral("A descrição da imagem veio vazia."));
  ClienteHttp cliente = newClient();
  PedidoHttp pedido;
  pedido.metodo = "POST";
  pedido.url = endereco(profile, QStringLiteral("/images/generations"));
  pedido.cabecalhos = _headers(apiKey, profile, false);
  Json corpo = {{"model", modelo.toStdString()}, {"prompt", descricao.toStdString()}};
  if (!size.trimmed().isEmpty()) corpo["size"] = size.trimmed().toStdString();
  pedido.corpo = QByteArray::fromStdString(json::texto(corpo));

  std::unique_ptr<RespostaHttp> resposta;
  std::optional<LlmException> falha;
  try {
    resposta = co_await sendOrThrow(*cliente, pedido, {}, limiteDaGeracao());
  } catch (const LlmException &e) {
    falha = e;
  }
  if (falha) {
    if (ehEsperaEsgotada(*falha))
      throw LlmException(QStringLiteral("A geração de imagem demorou mais de 3 minutos e foi interrompida."));
    throw semChave(*falha, apiKey);
  }
  // `limiteDaGeracao` covers only the wait for the head; the body is read without a time limit, up
  // to the 32 MB default of `lerTudo`, which leaves room for about 24 MB of image in Base64.
  const QByteArray texto = co_await resposta->lerTudo();
  if (resposta->status() >= 400)
    throw falhaHttp(resposta->status(), texto, apiKey, !apiKey.isEmpty() && !chavePodeIrPara(pedido.url), pedido.url);

  // Parsing with exceptions off yields a discarded value for broken JSON, so the caller gets an
  // LlmException and not the JSON library's own exception.
  const Json j = Json::parse(texto.constBegin(), texto.constEnd(), nullptr, false);
  if (j.is_discarded() || !j.is_object())
    throw LlmException(QStringLiteral("O provedor devolveu uma imagem em formato inválido."));
  const Json *dados = campoDe(j, "data");
  // The emptiness test must come before `front()`, which is undefined on an empty array. Entries
  // after the first are ignored.
  if (!dados || !dados->is_array() || dados->empty() || !dados->front().is_object())
    throw LlmException(QStringLiteral("O provedor não devolveu nenhuma imagem."));
  const Json &item = dados->front();
  ImagemGerada r;
  if (const Json *p = campoDe(item, "revised_prompt")) r.promptRevisado = textoDe(*p).trimmed();
  r.sensivel = verdadeiro(item, "sensitive") || verdadeiro(item, "nsfw") || verdadeiro(item, "explicit") ||
               verdadeiro(j, "sensitive");
  const Json *b64 = campoDe(item, "b64_json");
  if (!b64) b64 = campoDe(item, "base64");
  const QString base64 = b64 ? textoDe(*b64).trimmed() : QString();
  if (!base64.isEmpty()) {
    // Without the abort option Qt skips invalid characters and returns damaged bytes as if they
    // were an image.
    auto bytes = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) throw LlmException(QStringLiteral("A imagem em Base64 devolvida pelo provedor está inválida."));
    r.bytes = *bytes;
    co_return r;
  }

  const Json *u = campoDe(item, "url");
  const QString endereco = u ? textoDe(*u).trimmed() : QString();
  if (endereco.isEmpty()) throw LlmException(QStringLiteral("O provedor não devolveu Base64 nem URL da imagem."));
  const QUrl url(endereco, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty())
    throw LlmException(QStringLiteral("O provedor devolveu uma URL de imagem insegura."));

  // The provider's key never goes to the image's address.
  PedidoHttp baixar;
  baixar.url = url;
  baixar.cabecalhos = {cabecalho("Accept", "image/*"), cabecalho("User-Agent", "VexoraZade/" + versaoDoApp().toUtf8())};
  std::unique_ptr<RespostaHttp> imagem;
  try {
    imagem = co_await sendOrThrow(*cliente, baixar, {}, limiteDoDownload());
  } catch (const LlmException &e) {
    falha = e;
  }
  if (falha) {
    if (ehEsperaEsgotada(*falha)) throw LlmException(kDemorouDownload);
    throw *falha;
  }
  if (imagem->status() >= 400) {
    const QByteArray erro = co_await imagem->lerTudo(std::chrono::milliseconds{-1}, 1024 * 1024);
    throw LlmException(LlmTransport::humanError(imagem->status(), QString::fromUtf8(erro)), imagem->status());
  }
  bool ok = false;
  // An absent or unreadable length leaves `ok` false, and the count in the loop decides alone. A
  // declared length over the limit is refused before the body is read.
  const qint64 declarado = imagem->cabecalho("content-length").trimmed().toLongLong(&ok);
  if (ok && declarado > kMaximoDaImagem) throw LlmException(kGrandeDemais);
  QByteArray bytes;
  while (true) {
    const std::optional<QByteArray> pedaco = co_await imagem->proximoPedaco();
    if (!pedaco) break;
    // Tested before appending, so `bytes` never grows past the limit even when the declared length
    // was too small.
    if (bytes.size() + pedaco->size() > kMaximoDaImagem) throw LlmException(kGrandeDemais);
    bytes += *pedaco;
  }
  if (bytes.isEmpty()) throw LlmException(QStringLiteral("A imagem gerada veio vazia."));
  r.bytes = std::move(bytes);
  co_return r;
}
