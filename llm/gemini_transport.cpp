#include "llm/gemini_transport.h"

#include <atomic>

#include "llm/montador_de_chamadas.h"
#include "llm/openai_compat.h"
#include "llm/raciocinio.h"
#include "llm/texto_json.h"

#include <algorithm>

static std::string u8(const QString &s) { return s.toStdString(); }

static const char *kNotaImagemOmitida =
    "[imagem já vista antes; omitida para economizar contexto — peça de novo se precisar olhar outra vez]";

QString GeminiTransport::_base(const PerfilDoTransporte &profile) {
  QString base = profile.baseUrl.trimmed();
  while (base.endsWith(u'/')) base.chop(1);
  return base;
}

QUrl GeminiTransport::urlDoZade(const PerfilDoTransporte &profile, const QString &modelo) {
  QString m = modelo;
  if (m.startsWith(QLatin1String("models/"))) m = m.mid(7);
  // The model id is one path segment, whatever it holds.
  return QUrl(_base(profile) + QStringLiteral("/models/") +
              QString::fromUtf8(QUrl::toPercentEncoding(m, ":@!$&'()*+,;=-._~")) +
              QStringLiteral(":streamGenerateContent?alt=sse"));
}

static Json dadosEmLinha(const ImagemAnexa &img) {
  return {{"inline_data", {{"mime_type", u8(img.mime)}, {"data", u8(img.b64)}}}};
}

Json GeminiTransport::_conteudos(const std::vector<OutMessage> &mensagens) {
  const ParesDeImagem viajam = resultadosComImagemQueViajam(mensagens);
  Json saida = Json::array();
  for (size_t i = 0; i < mensagens.size(); ++i) {
    const OutMessage &m = mensagens[i];
    Json partes = Json::array();
    if (m.role == QLatin1String("tool")) {
      Json imagens = Json::array();
      for (size_t j = 0; j < m.respostas.size(); ++j) {
        const RespostaFerramenta &r = m.respostas[j];
        const bool viaja = viajam.count({int(i), int(j)}) > 0;
        std::string resultado = u8(r.texto);
        if (!r.imagens.empty() && !viaja) resultado += std::string("\n") + kNotaImagemOmitida;
        partes.push_back(
            {{"functionResponse", {{"name", u8(r.nome)}, {"response", {{"ok", r.ok}, {"resultado", resultado}}}}}});
        if (viaja)
          for (const auto &img : r.imagens) imagens.push_back(dadosEmLinha(img));
      }
      for (auto &img : imagens) partes.push_back(std::move(img));
      saida.push_back({{"role", "user"}, {"parts", std::move(partes)}});
      continue;
    }
    if (!m.texto.isEmpty()) partes.push_back({{"text", u8(m.texto)}});
    for (const auto &img : m.imagens) partes.push_back(dadosEmLinha(img));
    for (const auto &p : m.pedidos) partes.push_back({{"functionCall", {{"name", u8(p.nome)}, {"args", p.argumentos}}}});
    saida.push_back({{"role", m.role == QLatin1String("assistant") ? "model" : "user"}, {"parts", std::move(partes)}});
  }
  return saida;
}

Json GeminiTransport::corpoDoZade(const std::vector<OutMessage> &mensagens, const QString &modelo,
                                  const ZadeOptions &options, const std::optional<QString> &system,
                                  std::optional<double> temperature, const std::vector<FerramentaSpec> &ferramentas) {
  Json corpo = Json::object();
  corpo["contents"] = _conteudos(mensagens);
  if (!ferramentas.empty()) {
    Json declaracoes = Json::array();
    for (const auto &f : ferramentas)
      declaracoes.push_back({{"name", u8(f.nome)}, {"description", u8(f.descricao)}, {"parameters", f.parametros}});
    corpo["tools"] = Json::array({{{"functionDeclarations", std::move(declaracoes)}}});
  }
  if (system && !system->trimmed().isEmpty())
    corpo["system_instruction"] = {{"parts", Json::array({{{"text", u8(*system)}}})}};
  if (temperature || !options.thinkingAuto()) {
    Json config = Json::object();
    if (temperature) config["temperature"] = *temperature;
    if (auto pensar = raciocinioGemini(modelo, options.thinking)) config["thinkingConfig"] = *pensar;
    corpo["generationConfig"] = std::move(config);
  }
  return corpo;
}

Cabecalhos GeminiTransport::cabecalhosDoZade(const QString &apiKey, const QUrl &destino) const {
  Cabecalhos h;
  h.append(cabecalho("Content-Type", "application/json"));
  if (chavePodeIrPara(destino)) h.append(cabecalho("x-goog-api-key", apiKey.toUtf8()));
  h.append(cabecalho("Accept", "text/event-stream"));
  h.append(cabecalho("User-Agent", "VexoraZade/" + _versao.toUtf8()));
  return h;
}

// ---------------------------------------------------------------- stream

quint64 LeitorDeStreamGemini::proximaSerie() {
  static std::atomic<quint64> serie{0};
  return ++serie;
}

void LeitorDeStreamGemini::linha(const std::string &linha, std::vector<LlmEvent> &saida) {
  size_t a = 0, z = 0;
  if (!payloadDeDados(linha, a, z)) return;
  if (z - a == 6 && linha.compare(a, 6, "[DONE]") == 0) return;
  const Json chunk = Json::parse(linha.begin() + std::ptrdiff_t(a), linha.begin() + std::ptrdiff_t(z), nullptr, false);
  if (chunk.is_discarded() || !chunk.is_object()) return;
  if (chunk.contains("error")) throw LlmException(LlmTransport::humanError(200, json::qtexto(chunk)));
  if (auto it = chunk.find("usageMetadata"); it != chunk.end() && it->is_object()) _usage = *it;
  const Json *candidatos = campoDe(chunk, "candidates");
  if (!candidatos || !candidatos->is_array()) return;
  for (const Json &c : *candidatos) {
    if (const Json *motivo = campoDe(c, "finishReason"); motivo && motivo->is_string())
      _cortada = *motivo == "MAX_TOKENS";
    const Json *conteudo = campoDe(c, "content");
    const Json *partes = conteudo ? campoDe(*conteudo, "parts") : nullptr;
    if (!partes || !partes->is_array()) continue;
    for (const Json &p : *partes) {
      if (!p.is_object()) continue;
      const Json *texto = campoDe(p, "text");
      if (texto && texto->is_string() && !texto->get_ref<const std::string &>().empty()) {
        const QString t = QString::fromStdString(texto->get<std::string>());
        const Json *pensamento = campoDe(p, "thought");
        const bool ehPensamento = pensamento && pensamento->is_boolean() && pensamento->get<bool>();
        saida.push_back(ehPensamento ? LlmEvent::raciocinio(t) : LlmEvent::delta(t));
      }
      const Json *chamada = campoDe(p, "functionCall");
      if (!chamada) chamada = campoDe(p, "function_call");
      if (!chamada || !chamada->is_object()) continue;
      const Json *nome = campoDe(*chamada, "name");
      const QString n = nome ? textoDe(*nome) : QString();
      if (n.isEmpty()) continue;
      // Calls come whole, each within one line; all of them together are
      // capped like the streamed arguments of the other vendors.
      _bytesDeChamadas += z - a;
      if (_chamadas.size() >= MontadorDeChamadas::kMaximoDeChamadas || _bytesDeChamadas > tetosDoFluxo().resposta)
        throw LlmException(QStringLiteral("As chamadas de ferramenta desta resposta passaram do limite; a resposta "
                                          "foi interrompida."));
      PedidoFerramenta pedido;
      // The API's own id when it gives one; else one of ours, unique to
      // this answer.
      const Json *dado = campoDe(*chamada, "id");
      const QString idDado = dado && dado->is_string() ? textoDe(*dado) : QString();
      pedido.id = idDado.isEmpty()
                      ? n + u'_' + QString::number(_chamadas.size()) + u'_' + QString::number(_serie, 36)
                      : idDado;
      pedido.nome = n;
      if (const Json *args = campoDe(*chamada, "args"); args && args->is_object()) pedido.argumentos = *args;
      _chamadas.push_back(std::move(pedido));
    }
  }
}

void LeitorDeStreamGemini::fechar(std::vector<LlmEvent> &saida) {
  if (!_chamadas.empty()) saida.push_back(LlmEvent::ferramentas(std::move(_chamadas)));
  _chamadas.clear();
  saida.push_back(LlmEvent::done(_usage, _cortada));
}

FluxoLlm GeminiTransport::zade(QString apiKey, std::vector<OutMessage> mensagens, QString modelo, ZadeOptions options,
                               PerfilDoTransporte profile, std::optional<QString> system,
                               std::optional<double> temperature, std::vector<FerramentaSpec> ferramentas) {
  ChamadaEmFluxo c;
  c.pedido.metodo = "POST";
  c.pedido.url = urlDoZade(profile, modelo);
  c.pedido.cabecalhos = cabecalhosDoZade(apiKey, c.pedido.url);
  c.montarCorpo = [mensagens = std::move(mensagens), modelo, options, system, temperature,
                   ferramentas = std::move(ferramentas)] {
    return QByteArray::fromStdString(json::texto(corpoDoZade(mensagens, modelo, options, system, temperature, ferramentas)));
  };
  c.chave = apiKey;
  c.chaveRetida = !apiKey.isEmpty() && !chavePodeIrPara(c.pedido.url);
  c.leitor = std::make_unique<LeitorDeStreamGemini>();
  return fluxoHttp(std::move(c));
}

static QStringList idsQueGeram(const Json &j) {
  QStringList ids;
  const Json *lista = campoDe(j, "models");
  if (!lista || !lista->is_array()) return ids;
  for (const Json &m : *lista) {
    const Json *metodos = campoDe(m, "supportedGenerationMethods");
    if (metodos && metodos->is_array() &&
        std::find(metodos->begin(), metodos->end(), Json("generateContent")) == metodos->end())
      continue;
    const Json *nome = campoDe(m, "name");
    QString id = nome ? textoDe(*nome) : QString();
    if (id.startsWith(QLatin1String("models/"))) id = id.mid(7);
    if (!id.isEmpty()) ids << id;
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

QCoro::Task<QStringList> GeminiTransport::models(QString apiKey, PerfilDoTransporte &profile) {
  ClienteHttp cliente = newClient();
  PedidoHttp pedido;
  pedido.url = QUrl(_base(profile) + QStringLiteral("/models?pageSize=200"));
  const bool retida = !apiKey.isEmpty() && !chavePodeIrPara(pedido.url);
  if (!retida) pedido.cabecalhos.append(cabecalho("x-goog-api-key", apiKey.toUtf8()));
  auto resposta = co_await sendOrThrow(*cliente, pedido);
  const QByteArray corpo = co_await resposta->lerTudo();
  if (resposta->status() >= 400) throw falhaHttp(resposta->status(), corpo, apiKey, retida, pedido.url);
  const Json j = Json::parse(corpo.constBegin(), corpo.constEnd(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw LlmException(QStringLiteral("Resposta não reconhecida do provedor."));
  co_return idsQueGeram(j);
}
