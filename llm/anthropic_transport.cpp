#include "llm/anthropic_transport.h"

#include "llm/openai_compat.h"
#include "llm/raciocinio.h"
#include "llm/texto_json.h"

#include <algorithm>
#include <cmath>

static std::string u8(const QString &s) { return s.toStdString(); }

static const char *kNotaImagemOmitida =
    "[imagem já vista antes; omitida para economizar contexto — peça de novo se precisar olhar outra vez]";

// ---------------------------------------------------------------- request

bool AnthropicTransport::porConta(const QString &credencial) {
  return credencial.startsWith(QLatin1String("sk-ant-oat"));
}

bool AnthropicTransport::aceitaDocumento(const QString &modelo) {
  const QString m = modelo.toLower();
  for (const char *p : {"claude-2", "claude-instant", "claude-3-opus", "claude-3-haiku", "claude-3-sonnet",
                        "claude-3-5-sonnet-2024062"})
    if (m.startsWith(QLatin1String(p))) return false;
  return true;
}

QUrl AnthropicTransport::_url(const PerfilDoTransporte &profile, const QString &caminho) {
  return OpenAiCompat::endereco(profile, caminho);
}

Cabecalhos AnthropicTransport::_headers(const QString &credencial, const QUrl &destino, bool sse) const {
  Cabecalhos h;
  h.append(cabecalho("Content-Type", "application/json"));
  if (chavePodeIrPara(destino)) {
    if (porConta(credencial)) {
      h.append(cabecalho("Authorization", "Bearer " + credencial.toUtf8()));
      h.append(cabecalho("anthropic-beta", "oauth-2025-04-20"));
    } else {
      h.append(cabecalho("x-api-key", credencial.toUtf8()));
    }
  }
  h.append(cabecalho("anthropic-version", "2023-06-01"));
  if (sse) h.append(cabecalho("Accept", "text/event-stream"));
  h.append(cabecalho("User-Agent", "VexoraZade/" + _versao.toUtf8()));
  return h;
}

static Json fonteBase64(const QString &mime, const QString &b64) {
  return {{"type", "base64"}, {"media_type", u8(mime)}, {"data", u8(b64)}};
}

Json AnthropicTransport::_mensagens(const std::vector<OutMessage> &mensagens) {
  const ParesDeImagem viajam = resultadosComImagemQueViajam(mensagens);
  Json saida = Json::array();
  for (size_t i = 0; i < mensagens.size(); ++i) {
    const OutMessage &m = mensagens[i];
    Json conteudo = Json::array();
    if (m.role == QLatin1String("tool")) {
      for (size_t j = 0; j < m.respostas.size(); ++j) {
        const RespostaFerramenta &r = m.respostas[j];
        Json bloco = {{"type", "tool_result"}, {"tool_use_id", u8(r.id)}};
        if (r.imagens.empty()) {
          bloco["content"] = u8(r.texto);
        } else if (!viajam.count({int(i), int(j)})) {
          bloco["content"] = u8(r.texto + u'\n') + kNotaImagemOmitida;
        } else {
          Json partes = Json::array({{{"type", "text"}, {"text", u8(r.texto)}}});
          for (const auto &img : r.imagens) partes.push_back({{"type", "image"}, {"source", fonteBase64(img.mime, img.b64)}});
          bloco["content"] = std::move(partes);
        }
        if (!r.ok) bloco["is_error"] = true;
        conteudo.push_back(std::move(bloco));
      }
      saida.push_back({{"role", "user"}, {"content", std::move(conteudo)}});
      continue;
    }
    for (const Json &b : m.blocos) conteudo.push_back(b);
    for (const auto &d : m.documentos)
      conteudo.push_back({{"type", "document"}, {"source", fonteBase64(d.mime, d.b64)}, {"title", u8(d.nome)}});
    for (const auto &img : m.imagens) conteudo.push_back({{"type", "image"}, {"source", fonteBase64(img.mime, img.b64)}});
    if (!m.texto.isEmpty()) conteudo.push_back({{"type", "text"}, {"text", u8(m.texto)}});
    for (const auto &p : m.pedidos)
      conteudo.push_back({{"type", "tool_use"}, {"id", u8(p.id)}, {"name", u8(p.nome)}, {"input", p.argumentos}});
    saida.push_back({{"role", m.role == QLatin1String("assistant") ? "assistant" : "user"}, {"content", std::move(conteudo)}});
  }
  return saida;
}

Json AnthropicTransport::corpoDoZade(const std::vector<OutMessage> &mensagens, const QString &modelo,
                                     const ZadeOptions &options, const std::optional<QString> &system,
                                     std::optional<double> temperature, const std::vector<FerramentaSpec> &ferramentas) {
  const EscolhaAnthropic escolha = raciocinioAnthropic(modelo, options.thinking);
  Json corpo = Json::object();
  corpo["model"] = u8(modelo);
  corpo["max_tokens"] = escolha.maxTokens;
  corpo["stream"] = true;
  if (system && !system->trimmed().isEmpty()) corpo["system"] = u8(*system);
  if (temperature && escolha.aceitaTemperatura) corpo["temperature"] = *temperature;
  for (auto it = escolha.corpo.begin(); it != escolha.corpo.end(); ++it) corpo[it.key()] = it.value();
  if (!ferramentas.empty()) {
    Json lista = Json::array();
    for (const auto &f : ferramentas)
      lista.push_back({{"name", u8(f.nome)}, {"description", u8(f.descricao)}, {"input_schema", f.parametros}});
    corpo["tools"] = std::move(lista);
  }
  corpo["messages"] = _mensagens(mensagens);
  return corpo;
}

// ---------------------------------------------------------------- stream

static int indiceDoEvento(const Json &e) {
  const Json *v = campoDe(e, "index");
  if (!v || !v->is_number()) return 0;
  const double d = v->get<double>();
  return std::isfinite(d) ? int(std::trunc(d)) : 0;
}

static const Json &objetoOuVazio(const Json &e, const char *chave) {
  static const Json vazio = Json::object();
  const Json *v = campoDe(e, chave);
  return v && v->is_object() ? *v : vazio;
}

static std::optional<std::string> textoDe8(const Json &o, const char *chave) {
  const Json *v = campoDe(o, chave);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

void LeitorDeStreamAnthropic::linha(const std::string &linha, std::vector<LlmEvent> &saida) {
  size_t a = 0, z = 0;
  if (!payloadDeDados(linha, a, z)) return;
  Json e = Json::parse(linha.begin() + std::ptrdiff_t(a), linha.begin() + std::ptrdiff_t(z), nullptr, false);
  if (e.is_discarded() || !e.is_object()) return;
  _evento(e, saida);
}

void LeitorDeStreamAnthropic::_evento(const Json &e, std::vector<LlmEvent> &saida) {
  const std::string tipo = textoDe8(e, "type").value_or(std::string());
  const int indice = indiceDoEvento(e);
  if (tipo == "message_start") {
    // The input and cache counters come here; a later "message_delta" only
    // restates the ones it carries.
    const Json &mensagem = objetoOuVazio(e, "message");
    if (auto it = mensagem.find("usage"); it != mensagem.end() && it->is_object()) _usage = *it;
  } else if (tipo == "content_block_start") {
    const Json &bloco = objetoOuVazio(e, "content_block");
    const std::string t = textoDe8(bloco, "type").value_or(std::string());
    if (t == "tool_use") {
      _montador.pedaco(indice, textoDe8(bloco, "id"), textoDe8(bloco, "name"), std::nullopt);
    } else if (t == "thinking") {
      _blocos[indice] = Json{{"type", "thinking"}, {"thinking", ""}, {"signature", ""}};
    } else if (t == "redacted_thinking") {
      const Json *d = campoDe(bloco, "data");
      _blocos[indice] = Json{{"type", "redacted_thinking"}, {"data", d ? u8(textoDe(*d)) : std::string()}};
    }
  } else if (tipo == "content_block_delta") {
    const Json &delta = objetoOuVazio(e, "delta");
    const std::string t = textoDe8(delta, "type").value_or(std::string());
    auto bloco = _blocos.find(indice);
    if (t == "thinking_delta" && textoDe8(delta, "thinking")) {
      const std::string texto = *textoDe8(delta, "thinking");
      if (bloco != _blocos.end() && bloco->second["type"] == "thinking")
        bloco->second["thinking"].get_ref<std::string &>() += texto;
      saida.push_back(LlmEvent::raciocinio(QString::fromStdString(texto)));
    } else if (t == "signature_delta" && textoDe8(delta, "signature")) {
      const std::string assinatura = *textoDe8(delta, "signature");
      // Signatures are short; an endless one is not held.
      _assinaturas += assinatura.size();
      if (_assinaturas > tetosDoFluxo().argumentos)
        throw LlmException(QStringLiteral("A assinatura do raciocínio passou de %1; a resposta foi interrompida.")
                               .arg(tamanhoLegivel(qint64(tetosDoFluxo().argumentos))));
      if (bloco != _blocos.end() && bloco->second["type"] == "thinking")
        bloco->second["signature"].get_ref<std::string &>() += assinatura;
    } else if (t == "input_json_delta" && textoDe8(delta, "partial_json")) {
      _montador.pedaco(indice, std::nullopt, std::nullopt, textoDe8(delta, "partial_json"));
    } else if (auto texto = textoDe8(delta, "text")) {
      saida.push_back(LlmEvent::delta(QString::fromStdString(*texto)));
    }
  } else if (tipo == "message_delta") {
    // As the vendor's client adds it up: each counter given here (not null)
    // replaces the one of "message_start"; the others stay.
    if (auto it = e.find("usage"); it != e.end() && it->is_object()) {
      if (!_usage) _usage = Json::object();
      for (auto c = it->begin(); c != it->end(); ++c)
        if (!c->is_null()) (*_usage)[c.key()] = *c;
    }
    const Json &delta = objetoOuVazio(e, "delta");
    if (auto motivo = textoDe8(delta, "stop_reason")) _cortada = *motivo == "max_tokens";
  } else if (tipo == "error") {
    throw LlmException(LlmTransport::humanError(200, json::qtexto(e)));
  } else if (tipo == "message_stop") {
    _terminou = true;
  }
}

void LeitorDeStreamAnthropic::fechar(std::vector<LlmEvent> &saida) {
  auto chamadas = _montador.fechar();
  if (!chamadas.empty()) {
    std::vector<Json> blocos;
    for (auto &[i, b] : _blocos) blocos.push_back(b);
    saida.push_back(LlmEvent::ferramentas(std::move(chamadas), std::move(blocos)));
  }
  saida.push_back(LlmEvent::done(_usage, _cortada));
}

FluxoLlm AnthropicTransport::zade(QString apiKey, std::vector<OutMessage> mensagens, QString modelo,
                                  ZadeOptions options, PerfilDoTransporte profile, std::optional<QString> system,
                                  std::optional<double> temperature, std::vector<FerramentaSpec> ferramentas) {
  ChamadaEmFluxo c;
  c.pedido.metodo = "POST";
  c.pedido.url = _url(profile, QStringLiteral("/messages"));
  c.pedido.cabecalhos = _headers(apiKey, c.pedido.url, true);
  c.montarCorpo = [mensagens = std::move(mensagens), modelo, options, system, temperature,
                   ferramentas = std::move(ferramentas)] {
    return QByteArray::fromStdString(json::texto(corpoDoZade(mensagens, modelo, options, system, temperature, ferramentas)));
  };
  c.chave = apiKey;
  c.chaveRetida = !apiKey.isEmpty() && !chavePodeIrPara(c.pedido.url);
  c.leitor = std::make_unique<LeitorDeStreamAnthropic>();
  return fluxoHttp(std::move(c));
}

static QStringList idsDaLista(const Json &j) {
  QStringList ids;
  if (const Json *d = campoDe(j, "data"); d && d->is_array())
    for (const Json &m : *d) {
      const Json *id = campoDe(m, "id");
      const QString texto = id ? textoDe(*id) : QString();
      if (!texto.isEmpty()) ids << texto;
    }
  std::sort(ids.begin(), ids.end());
  return ids;
}

QCoro::Task<QStringList> AnthropicTransport::models(QString apiKey, PerfilDoTransporte &profile) {
  ClienteHttp cliente = newClient();
  PedidoHttp pedido;
  pedido.url = _url(profile, QStringLiteral("/models?limit=100"));
  pedido.cabecalhos = _headers(apiKey, pedido.url, false);
  auto resposta = co_await sendOrThrow(*cliente, pedido);
  const QByteArray corpo = co_await resposta->lerTudo();
  if (resposta->status() >= 400)
    throw falhaHttp(resposta->status(), corpo, apiKey, !apiKey.isEmpty() && !chavePodeIrPara(pedido.url), pedido.url);
  const Json j = Json::parse(corpo.constBegin(), corpo.constEnd(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw LlmException(QStringLiteral("Resposta não reconhecida do provedor."));
  co_return idsDaLista(j);
}
