/*
 * Turns a conversation and its options into an OpenAI-style chat request, and the answer, streamed
 * or whole, into LlmEvents. zade gathers the address, headers, body builder and both answer
 * readers into one ChamadaEmFluxo and hands it to fluxoHttp. The stream reader takes one line at a
 * time, emits text at once and holds tool calls in its MontadorDeChamadas until fechar. models
 * fetches the model list and stores what it learns in profile.modelInfo, which corpoDoZade reads
 * for the reasoning levels and suportaFerramentas for tool support.
 */
#include "llm/openai_compat.h"

#include "data/registros/presets.h"

#include "llm/contexto_interno.h"
#include "llm/raciocinio.h"
#include "llm/tetos_ferramenta.h"
#include "llm/texto_json.h"

#include <QHostAddress>
#include <algorithm>
#include <cmath>

static const char *kNotaImagemOmitida =
    "[imagem já vista antes; omitida para economizar contexto — peça de novo se precisar olhar outra vez]";

static LlmException formatoInesperado() {
  return LlmException(QStringLiteral("Resposta não reconhecida do provedor."));
}

static std::string u8(const QString &s) { return s.toStdString(); }

// ---------------------------------------------------------------- messages

ParesDeImagem resultadosComImagemQueViajam(const std::vector<OutMessage> &mensagens) {
  // Finds the last message a person really wrote, passing over internal context that also has the
  // role "user". If there is none, a stays -1 and the whole list counts as the current turn.
  int a = -1;
  for (int i = int(mensagens.size()) - 1; i >= 0; --i) {
    if (mensagens[size_t(i)].role == QLatin1String("user") && !mensagemDeContextoInterno(mensagens[size_t(i)].texto)) {
      a = i;
      break;
    }
  }
  ParesDeImagem pares;
  for (int i = int(mensagens.size()) - 1; i > a; --i) {
    const OutMessage &m = mensagens[size_t(i)];
    if (m.role != QLatin1String("tool")) continue;
    for (int r = int(m.respostas.size()) - 1; r >= 0; --r) {
      if (m.respostas[size_t(r)].imagens.empty()) continue;
      // The cap counts results, not images: one result with three images takes one place. If
      // message 2 holds three results with images and message 4 holds two, the pairs kept are
      // (4,1), (4,0), (2,2) and (2,1), and (2,0) stays behind.
      if (pares.size() >= 4) return pares;
      pares.insert({i, r});
    }
  }
  return pares;
}

static Json parteDeImagem(const ImagemAnexa &img) {
  return {{"type", "image_url"}, {"image_url", {{"url", u8(QStringLiteral("data:") + img.mime + QStringLiteral(";base64,") + img.b64)}}}};
}

Json OpenAiCompat::_mensagens(const std::vector<OutMessage> &mensagens, const std::optional<QString> &system,
                              bool builtin) {
  Json saida = Json::array();
  // A blank system prompt is left out altogether; any other goes first and untrimmed.
  if (system && !system->trimmed().isEmpty()) saida.push_back({{"role", "system"}, {"content", u8(*system)}});
  const ParesDeImagem viajam = resultadosComImagemQueViajam(mensagens);
  for (size_t i = 0; i < mensagens.size(); ++i) {
    const OutMessage &m = mensagens[i];
    if (m.role == QLatin1String("tool")) {
      // Collects the images of this message's results for servers that get them outside the tool
      // message. They must wait until all its tool messages are written, because the chat format
      // wants the answers to one set of calls to follow it without another role in between.
      Json partesDoUsuario = Json::array();
      for (size_t r = 0; r < m.respostas.size(); ++r) {
        const RespostaFerramenta &res = m.respostas[r];
        Json msg = {{"role", "tool"}, {"tool_call_id", u8(res.id)}};
        if (res.imagens.empty()) {
          msg["content"] = u8(res.texto);
        } else if (!viajam.count({int(i), int(r)})) {
          // The text of the result still goes, so the call keeps its answer; just the image is
          // replaced by the note, which tells the model it can ask again.
          msg["content"] = u8(res.texto + u'\n') + kNotaImagemOmitida;
        } else if (builtin) {
          // For a builtin profile the images stay inside the tool message, as parts after the
          // text.
          Json partes = Json::array({{{"type", "text"}, {"text", u8(res.texto)}}});
          for (const auto &img : res.imagens) partes.push_back(parteDeImagem(img));
          msg["content"] = std::move(partes);
        } else {
          msg["content"] = u8(res.texto + QStringLiteral("\n[a imagem deste resultado segue na próxima mensagem]"));
          // The label names the tool, since in a user message nothing else ties the image to the
          // result it came from.
          partesDoUsuario.push_back(
              {{"type", "text"}, {"text", u8(QStringLiteral("[imagem devolvida pela ferramenta ") + res.nome + u']')}});
          for (const auto &img : res.imagens) partesDoUsuario.push_back(parteDeImagem(img));
        }
        saida.push_back(std::move(msg));
      }
      if (!partesDoUsuario.empty()) saida.push_back({{"role", "user"}, {"content", std::move(partesDoUsuario)}});
    } else if (!m.pedidos.empty()) {
      // The calls must be repeated with the same ids that the tool messages carry in tool_call_id,
      // or the server cannot match an answer to its call.
      Json chamadas = Json::array();
      for (const auto &p : m.pedidos)
        chamadas.push_back({{"id", u8(p.id)},
                            {"type", "function"},
                            {"function", {{"name", u8(p.nome)}, {"arguments", json::texto(p.argumentos)}}}});
      Json msg = {{"role", "assistant"}};
      // A message that only calls tools has null content rather than an empty string.
      msg["content"] = m.texto.isEmpty() ? Json(nullptr) : Json(u8(m.texto));
      msg["tool_calls"] = std::move(chamadas);
      saida.push_back(std::move(msg));
    } else if (m.imagens.empty() && m.documentos.empty()) {
      // Without attachments the content stays a plain string, the form of the chat format that
      // needs no support for parts.
      saida.push_back({{"role", u8(m.role)}, {"content", u8(m.texto)}});
    } else {
      Json partes = Json::array();
      if (!m.texto.isEmpty()) partes.push_back({{"type", "text"}, {"text", u8(m.texto)}});
      for (const auto &img : m.imagens) partes.push_back(parteDeImagem(img));
      for (const auto &d : m.documentos)
        partes.push_back({{"type", "file"},
                          {"file",
                           {{"filename", u8(d.nome)},
                            {"file_data", u8(QStringLiteral("data:") + d.mime + QStringLiteral(";base64,") + d.b64)}}}});
      saida.push_back({{"role", u8(m.role)}, {"content", std::move(partes)}});
    }
  }
  return saida;
}

// ---------------------------------------------------------------- request

bool OpenAiCompat::ehServidorDaCasa(const PerfilDoTransporte &profile) {
  const QUrl url(profile.baseUrl.trimmed(), QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString host = url.host().toLower();
  const QString dominio = Preset::dominioDaCasa();
  // The dot before the domain matters: a subdomain matches, but a different host whose name merely
  // ends in the same letters does not. The empty-host test keeps an address without a host from
  // matching.
  return !host.isEmpty() && (host == dominio || host.endsWith(u'.' + dominio));
}

QString OpenAiCompat::modoDoPedido(const ZadeOptions &o) {
  // The order decides: when qb and modoCodigo are both set, qb wins.
  if (o.qb) return QStringLiteral("vexora");
  if (o.modoCodigo) return QStringLiteral("code");
  return QStringLiteral("zade");
}

QUrl OpenAiCompat::endereco(const PerfilDoTransporte &profile, const QString &caminho) {
  // Paths passed in start with a slash, so the slashes at the end of the base go first: a base
  // ending in "/v1//" plus "/models" ends in "/v1/models".
  QString base = profile.baseUrl.trimmed();
  while (base.endsWith(u'/')) base.chop(1);
  return QUrl(base + caminho);
}

std::function<QString()> &OpenAiCompat::idDoAparelho() {
  // Handed out by reference, so assigning to the result replaces the reader for every transport in
  // the process.
  static std::function<QString()> ler;  // empty until start-up wires it
  return ler;
}

static QPair<QByteArray, QByteArray> par(const QByteArray &n, const QByteArray &v) { return {n, v}; }

Cabecalhos OpenAiCompat::_headers(const QString &apiKey, const PerfilDoTransporte &profile, bool sse) const {
  Cabecalhos h;
  h.append(par("Content-Type", "application/json"));
  // A key that may not go to this address is left out without an error here. zade and models
  // repeat the test to tell the rest of the request that the key was withheld; keep the conditions
  // the same.
  if (!apiKey.isEmpty() && chavePodeIrPara(endereco(profile, QString())))
    h.append(par("Authorization", "Bearer " + apiKey.toUtf8()));
  if (sse) h.append(par("Accept", "text/event-stream"));
  h.append(par("User-Agent", "VexoraZade/" + _versao.toUtf8()));
  h.append(par("X-Vexora-Client", _cliente.toUtf8()));
  if (ehServidorDaCasa(profile)) {
    // The reader is tested before it is called, as calling an empty std::function throws. An empty
    // id simply leaves the header out.
    const QString aparelho = idDoAparelho() ? idDoAparelho()() : QString();
    if (!aparelho.isEmpty()) h.append(par("X-Vexora-Device", aparelho.toUtf8()));
    h.append(par("X-Vexora-Video", "1"));
    h.append(par("X-Vexora-Plataforma", "windows"));
  }
  return h;
}

Cabecalhos OpenAiCompat::cabecalhosDoZade(const QString &apiKey, const PerfilDoTransporte &profile,
                                         const ZadeOptions &o) const {
  Cabecalhos h = _headers(apiKey, profile, true);
  // Search on the server overrides modoWeb, whatever that says.
  h.append(par("X-Vexora-Web", o.pesquisaNoServidor ? QByteArray("on") : o.modoWeb.toUtf8()));
  if (ehServidorDaCasa(profile)) h.append(par("X-Vexora-Modo", modoDoPedido(o).toUtf8()));
  if (o.qb) h.append(par("X-Vexora-Qb", "on"));
  // Not the same as the Modo header above: this one goes to every server and has two values,
  // ignoring qb, while the other goes to the house server alone and has three.
  h.append(par("X-Vexora-Mode", o.modoCodigo ? "vibe" : "zade"));
  if (!o.conversa.isEmpty()) h.append(par("X-Vexora-Conversation", o.conversa.toUtf8()));
  if (!o.origemZade.isEmpty()) h.append(par("X-Vexora-Origem-Zade", o.origemZade.toUtf8()));
  if (o.interno) h.append(par("X-Vexora-Interno", "1"));
  return h;
}

// Reads the reasoning levels that models stored for this model, in their given order and in lower
// case. An unknown model or an entry without a list gives an empty list, not an error.
static QStringList niveisDoModelo(const PerfilDoTransporte &profile, const QString &modelo) {
  QStringList niveis;
  const Json *info = campoDe(profile.modelInfo, u8(modelo).c_str());
  if (!info || !info->is_object()) return niveis;
  const Json *lista = campoDe(*info, "levels");
  if (!lista || !lista->is_array()) return niveis;
  for (const Json &n : *lista) niveis << textoDe(n).trimmed().toLower();
  return niveis;
}

Json OpenAiCompat::corpoDoZade(const std::vector<OutMessage> &mensagens, const QString &modelo,
                               const ZadeOptions &options, const PerfilDoTransporte &profile,
                               const std::optional<QString> &system, std::optional<double> temperature,
                               const std::vector<FerramentaSpec> &ferramentas) {
  Json corpo = Json::object();
  corpo["model"] = u8(modelo);
  corpo["stream"] = true;
  corpo["messages"] = _mensagens(mensagens, system, profile.builtin);
  // With no tools the key is omitted instead of being sent as an empty list.
  if (!ferramentas.empty()) {
    Json lista = Json::array();
    for (const auto &f : ferramentas)
      lista.push_back({{"type", "function"},
                       {"function", {{"name", u8(f.nome)}, {"description", u8(f.descricao)}, {"parameters", f.parametros}}}});
    corpo["tools"] = std::move(lista);
  }
  if (temperature) corpo["temperature"] = *temperature;
  // Wider than the builtin flag used for the messages above: a profile made from the house preset
  // counts too, but only for the choice of reasoning fields.
  const bool daCasa = profile.builtin || profile.presetId == QLatin1String("vexora");
  const Json raciocinio = raciocinioOpenAi(niveisDoModelo(profile, modelo), profile.baseUrl, daCasa, options.thinking);
  // The reasoning fields are merged into the top level and replace a key of the same name set
  // earlier, so their place after the others matters.
  for (auto it = raciocinio.begin(); it != raciocinio.end(); ++it) corpo[it.key()] = it.value();
  if (options.pesquisaNoServidor) corpo["web_search"] = true;
  return corpo;
}

// ---------------------------------------------------------------- stream

static std::optional<std::string> textoOuNada(const Json &obj, const char *chave) {
  const Json *v = campoDe(obj, chave);
  if (!v) return std::nullopt;
  // A missing field is normal in a fragment, but one of the wrong type ends the answer with an
  // error: an "id" of 5 throws, no "id" gives nullopt.
  if (!v->is_string()) throw formatoInesperado();
  return v->get<std::string>();
}

static int indiceDe(const Json &obj) {
  const Json *v = campoDe(obj, "index");
  // Used for choices and for tool-call pieces alike; a server that leaves the index out is taken
  // to mean 0.
  if (!v) return 0;
  const auto i = json::comoInt(*v);
  if (!i) throw formatoInesperado();
  return *i;
}

void LeitorDeStreamOpenAi::linha(const std::string &linha, std::vector<LlmEvent> &saida) {
  size_t a = 0, z = 0;
  if (!payloadDeDados(linha, a, z)) return;
  // The payload is the range from a to z of the line; the length test comes first so that a longer
  // payload starting with the same six characters is not taken for the end.
  if (z - a == 6 && linha.compare(a, 6, "[DONE]") == 0) {
    _terminou = true;
    return;
  }
  Json chunk = Json::parse(linha.begin() + std::ptrdiff_t(a), linha.begin() + std::ptrdiff_t(z), nullptr, false);
  // A line that is not a JSON object is skipped and the stream goes on; only an object with a
  // wrong shape inside makes _chunk throw.
  if (chunk.is_discarded() || !chunk.is_object()) return;
  _chunk(chunk, saida);
}

void LeitorDeStreamOpenAi::_chunk(const Json &chunk, std::vector<LlmEvent> &saida) {
  if (const Json *erro = campoDe(chunk, "error"); erro)
    throw LlmException(LlmTransport::humanError(200, json::qtexto(chunk)));
  lerExtensoesDoServico(chunk, saida);
  // Read before the choices because the chunk with the token usage often carries none, and the
  // return below would skip it. A later usage replaces an earlier one.
  if (auto it = chunk.find("usage"); it != chunk.end() && it->is_object()) _usage = *it;
  const Json *escolhas = campoDe(chunk, "choices");
  if (!escolhas) return;
  if (!escolhas->is_array()) throw formatoInesperado();
  for (const Json &escolha : *escolhas) {
    if (!escolha.is_object()) throw formatoInesperado();
    const int indice = indiceDe(escolha);
    static const Json vazio = Json::object();
    const Json *delta = campoDe(escolha, "delta");
    // A choice without a delta can still carry a finish reason, so an empty object stands in and
    // the checks below need no null test.
    if (!delta) delta = &vazio;
    if (!delta->is_object()) throw formatoInesperado();

    const Json *r = campoDe(*delta, "reasoning_content");
    // Servers differ in the name of this field; the second is looked up only when the first is not
    // found, so the same reasoning is not emitted twice.
    if (!r) r = campoDe(*delta, "reasoning");
    if (r && r->is_string() && !r->get_ref<const std::string &>().empty())
      saida.push_back(LlmEvent::raciocinio(QString::fromStdString(r->get_ref<const std::string &>())));

    if (auto tc = delta->find("tool_calls"); tc != delta->end() && tc->is_array()) {
      for (const Json &peca : *tc) {
        if (!peca.is_object()) continue;
        const int i = indiceDe(peca);
        std::optional<std::string> id = textoOuNada(peca, "id"), nome, argumentos;
        if (auto f = peca.find("function"); f != peca.end() && f->is_object()) {
          nome = textoOuNada(*f, "name");
          argumentos = textoOuNada(*f, "arguments");
        }
        _montador.pedaco(i, id, nome, argumentos);
        // Asked after pedaco, so that the count includes the fragment just added.
        if (auto p = _montador.progresso(i); p && p->linhas >= 1) {
          int &ultima = _ultimaContagem[i];
          // One event for at least 20 new lines, to keep a long write from flooding the listener.
          // The last count starts at 0: 12 lines give nothing, 23 give an event, and the next
          // comes at 43 or more.
          if (p->linhas - ultima >= 20) {
            ultima = p->linhas;
            saida.push_back(LlmEvent::escrevendo(p->arquivo, p->ferramenta, p->linhas));
          }
        }
      }
    }

    // An empty reason does not count, so it cannot wipe out one that came earlier; fechar needs it
    // to tell a cut answer from a complete one.
    if (const Json *fim = campoDe(escolha, "finish_reason");
        fim && fim->is_string() && !fim->get_ref<const std::string &>().empty() && indice == 0)
      _finish = fim->get<std::string>();

    if (const Json *conteudo = campoDe(*delta, "content"); conteudo && indice == 0) {
      if (conteudo->is_string()) {
        if (!conteudo->get_ref<const std::string &>().empty())
          saida.push_back(LlmEvent::delta(QString::fromStdString(conteudo->get_ref<const std::string &>())));
      } else if (conteudo->is_array()) {
        // Some servers send the content as a list of parts; each text part becomes its own delta,
        // and parts of another type are passed over.
        for (const Json &parte : *conteudo) {
          const Json *tipo = campoDe(parte, "type");
          const Json *texto = campoDe(parte, "text");
          if (tipo && tipo->is_string() && *tipo == "text" && texto && texto->is_string())
            saida.push_back(LlmEvent::delta(QString::fromStdString(texto->get_ref<const std::string &>())));
        }
      }
    }
    // A refusal is the model's answer too; dropped, the person would see an
    // empty answer.
    if (const Json *recusa = campoDe(*delta, "refusal"); recusa && indice == 0 && recusa->is_string() &&
                                                         !recusa->get_ref<const std::string &>().empty())
      saida.push_back(LlmEvent::delta(QString::fromStdString(recusa->get_ref<const std::string &>())));
  }
}

void LeitorDeStreamOpenAi::fechar(std::vector<LlmEvent> &saida) {
  auto chamadas = _montador.fechar();
  if (!chamadas.empty()) saida.push_back(LlmEvent::ferramentas(std::move(chamadas)));
  // Sent even when nothing else came, with the last usage seen, if any. The flag is true only for
  // the reason "length", meaning that the token limit cut the answer.
  saida.push_back(LlmEvent::done(_usage, _finish == "length"));
}

// Reads an answer that came as one JSON document and gives the events in the order text, refusal,
// calls, done. Only the first choice is read; with no choices the result is just the final event.
std::vector<LlmEvent> OpenAiCompat::_wholeJson(const QByteArray &corpo) {
  std::vector<LlmEvent> eventos;
  Json j = Json::parse(corpo.constBegin(), corpo.constEnd(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw formatoInesperado();
  // A type error from the JSON library becomes the same LlmException as the explicit checks, so
  // callers have one kind of failure to handle.
  try {
    const Json *mensagem = nullptr;
    bool cortada = false;
    if (const Json *escolhas = campoDe(j, "choices")) {
      if (!escolhas->is_array()) throw formatoInesperado();
      if (!escolhas->empty()) {
        if (!escolhas->front().is_object()) throw formatoInesperado();
        const Json *fim = campoDe(escolhas->front(), "finish_reason");
        cortada = fim && fim->is_string() && *fim == "length";
        mensagem = campoDe(escolhas->front(), "message");
        if (mensagem && !mensagem->is_object()) throw formatoInesperado();
      }
    }
    if (mensagem) {
      if (const Json *c = campoDe(*mensagem, "content"); c && c->is_string() && !c->get_ref<const std::string &>().empty())
        eventos.push_back(LlmEvent::delta(QString::fromStdString(c->get<std::string>())));
      if (const Json *r = campoDe(*mensagem, "refusal"); r && r->is_string() && !r->get_ref<const std::string &>().empty())
        eventos.push_back(LlmEvent::delta(QString::fromStdString(r->get<std::string>())));
      if (const Json *tc = campoDe(*mensagem, "tool_calls"); tc && tc->is_array() && !tc->empty()) {
        MontadorDeChamadas montador;
        int i = 0;
        for (const Json &peca : *tc) {
          if (peca.is_object()) {
            std::optional<std::string> nome, argumentos;
            if (auto f = peca.find("function"); f != peca.end() && f->is_object()) {
              nome = textoOuNada(*f, "name");
              argumentos = textoOuNada(*f, "arguments");
            }
            montador.pedaco(i, textoOuNada(peca, "id"), nome, argumentos);
          }
          // The position in the list serves as the index and advances past a skipped entry too: if
          // entry 0 is not an object, the call in entry 1 keeps index 1. Passing through the
          // assembler applies the same ceilings and the same substitute ids as in a stream.
          ++i;
        }
        auto chamadas = montador.fechar();
        if (!chamadas.empty()) eventos.push_back(LlmEvent::ferramentas(std::move(chamadas)));
      }
    }
    std::optional<Json> usage;
    if (auto it = j.find("usage"); it != j.end() && it->is_object()) usage = *it;
    eventos.push_back(LlmEvent::done(usage, cortada));
  } catch (const Json::exception &) {
    throw formatoInesperado();
  }
  return eventos;
}

FluxoLlm OpenAiCompat::zade(QString apiKey, std::vector<OutMessage> mensagens, QString modelo, ZadeOptions options,
                            PerfilDoTransporte profile, std::optional<QString> system,
                            std::optional<double> temperature, std::vector<FerramentaSpec> ferramentas) {
  PedidoHttp pedido;
  pedido.metodo = "POST";
  // Every OpenAI-compatible server answers chats here.
  pedido.url = endereco(profile, QStringLiteral("/chat/completions"));
  pedido.cabecalhos = cabecalhosDoZade(apiKey, profile, options);
  ChamadaEmFluxo c;
  // The body is built when montarCorpo is called, possibly after this function has returned, so
  // the lambda owns all it needs and captures nothing by reference.
  c.montarCorpo = [mensagens = std::move(mensagens), modelo, options, profile, system, temperature,
                   ferramentas = std::move(ferramentas)] {
    return QByteArray::fromStdString(
        json::texto(corpoDoZade(mensagens, modelo, options, profile, system, temperature, ferramentas)));
  };
  // Must come before pedido is moved on the next line, because it reads the address from it.
  c.chaveRetida = !apiKey.isEmpty() && !chavePodeIrPara(pedido.url);
  c.pedido = std::move(pedido);
  c.chave = apiKey;
  c.leitor = std::make_unique<LeitorDeStreamOpenAi>();
  c.inteira = [](const QByteArray &corpo) { return OpenAiCompat::_wholeJson(corpo); };
  return fluxoHttp(std::move(c));
}

// ---------------------------------------------------------------- models

QCoro::Task<QStringList> OpenAiCompat::models(QString apiKey, PerfilDoTransporte &profile) {
  ClienteHttp cliente = newClient();
  PedidoHttp pedido;
  pedido.url = endereco(profile, QStringLiteral("/models"));
  pedido.cabecalhos = _headers(apiKey, profile, false);
  auto resposta = co_await sendOrThrow(*cliente, pedido);
  const QByteArray corpo = co_await resposta->lerTudo();
  if (resposta->status() >= 400)
    throw falhaHttp(resposta->status(), corpo, apiKey, !apiKey.isEmpty() && !chavePodeIrPara(pedido.url), pedido.url);

  Json j = Json::parse(corpo.constBegin(), corpo.constEnd(), nullptr, false);
  Json lista = Json::array();
  if (j.is_discarded()) throw formatoInesperado();
  // Both the object with a "data" list and a bare list are accepted. An object without "data"
  // gives an empty list of models, while "data" of another type is an error.
  if (j.is_object()) {
    if (const Json *d = campoDe(j, "data")) {
      if (!d->is_array()) throw formatoInesperado();
      lista = *d;
    }
  } else if (j.is_array()) {
    lista = j;
  } else {
    throw formatoInesperado();
  }

  static const char *kChaves[] = {"status", "status_hint", "available", "routes_to", "forca_qb",
                                  "desliga_web", "modo", "descricao", "tools", "rotulo",
                                  "nome_publico", "context_window", "context_length", "capacidades"};
  Json info = Json::object();
  QStringList ids;
  for (const Json &e : lista) {
    QString id;
    if (e.is_object()) {
      if (const Json *v = campoDe(e, "id")) id = textoDe(*v);
      else if (const Json *n = campoDe(e, "name")) id = textoDe(*n);
    } else {
      id = textoDe(e);
    }
    // An entry without a usable id or name is skipped. One that is a bare string still joins the
    // ids, but has no details to store.
    if (id.isEmpty()) continue;
    ids << id;
    if (!e.is_object()) continue;
    Json mapa = Json::object();
    if (auto r = e.find("reasoning"); r != e.end() && r->is_object()) {
      // The reasoning fields are lifted to the top level of the entry, where niveisDoModelo looks
      // for "levels". The keys copied afterwards replace one of the same name.
      for (auto it = r->begin(); it != r->end(); ++it) mapa[it.key()] = it.value();
      if (auto n = r->find("levels"); n != r->end()) mapa["levels"] = *n;
    }
    for (const char *chave : kChaves)
      if (const Json *v = campoDe(e, chave)) mapa[chave] = *v;
    if (!mapa.empty()) info[u8(id)] = std::move(mapa);
  }
  std::sort(ids.begin(), ids.end());
  // Replaced as a whole and only here, so a failed request or an unreadable list throws earlier
  // and leaves the old details in place.
  profile.modelInfo = std::move(info);
  co_return ids;
}

bool OpenAiCompat::suportaFerramentas(const PerfilDoTransporte &profile, const QString &modelo) const {
  const Json *info = campoDe(profile.modelInfo, u8(modelo).c_str());
  // A model nobody described is assumed to support tools; only an explicit denial turns them off.
  if (!info || !info->is_object()) return true;
  auto falso = [](const Json &m, const char *c) {
    auto it = m.find(c);
    // Only the boolean false counts as a denial: "tools": false says no, whereas "tools": "no", 0
    // or null does not.
    return it != m.end() && it->is_boolean() && !it->get<bool>();
  };
  if (falso(*info, "tools") || falso(*info, "ferramentas")) return false;
  // The denial may also sit one level down, as in "capacidades": {"tool_calling": false}; a
  // capability given as a list is not looked into.
  for (const char *c : {"capacidades", "capabilities"}) {
    auto it = info->find(c);
    if (it != info->end() && it->is_object() &&
        (falso(*it, "tools") || falso(*it, "ferramentas") || falso(*it, "tool_calling")))
      return false;
  }
  return true;
}
