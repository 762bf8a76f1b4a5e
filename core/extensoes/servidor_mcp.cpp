/*
 * Turns loose JSON into server records and tools, and turns tool answers into bounded text and
 * images for the model. Records are read leniently by fromJson and written in two forms: toJson
 * keeps the command, paraSincronia leaves it out. In neither form does the token itself appear.
 * CercaMcp judges addresses, and the remaining functions bound what crosses to a vendor or a
 * screen: tool names, timeouts, images and argument previews. Nothing here does network or disk
 * work, and the functions keep no changing state, so call order does not matter.
 */
#include "core/extensoes/servidor_mcp.h"

#include "data/base/texto.h"

#include <QRegularExpression>
#include <QUrl>

// Accented letters fall outside a-z too, so "São Paulo" gives "s_o_paulo". A run of other
// characters gives a single "_", and those at the ends are trimmed. A name without any a-z or 0-9
// gives an empty slug, which callers must handle.
QString slugDeNome(const QString &nome) {
  QString r;
  bool sublinhado = false;
  for (const QChar c : nome.toLower()) {
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    if (ok) {
      r += c;
      sublinhado = false;
    } else if (!sublinhado) {
      r += u'_';
      sublinhado = true;
    }
  }
  while (r.startsWith(u'_')) r.remove(0, 1);
  while (r.endsWith(u'_')) r.chop(1);
  return r;
}

// The stored slug wins, so it survives a change of name; a record without one follows its name
// until a slug is fixed.
QString ServidorMcp::slug() const { return slugGuardado.isEmpty() ? slugDeNome(nome) : slugGuardado; }

namespace {
// A missing key, a null or a non-object gives an empty string, so callers cannot tell these from
// an empty value. A number or other non-string comes back as its JSON text.
QString textoDe(const Json &j, const char *chave) {
  if (!j.is_object() || !j.contains(chave) || j[chave].is_null()) return {};
  return j[chave].is_string() ? json::qs(j[chave].get<std::string>()) : json::qtexto(j[chave]);
}
// Only a real JSON true counts: the string "true" and the number 1 both give false.
bool verdade(const Json &j, const char *chave) {
  return j.is_object() && j.contains(chave) && j[chave].is_boolean() && j[chave].get<bool>();
}
} // namespace

ServidorMcp ServidorMcp::fromJson(const Json &j) {
  ServidorMcp s;
  s.nome = textoDe(j, "nome");
  s.slugGuardado = textoDe(j, "slug");
  s.url = textoDe(j, "url");
  s.token = textoDe(j, "token");
  s.comando = textoDe(j, "comando");
  s.versaoCatalogo = textoDe(j, "versao_catalogo");
  s.aparelhoOrigem = textoDe(j, "aparelho_origem");
  // A token present in the record counts as kept even without the flag, since toJson writes the
  // flag and drops the token.
  s.tokenNoCofre = verdade(j, "token_no_cofre") || !s.token.isEmpty();
  // A local process without a command cannot be started from this record, so it is taken as a
  // reference even when the flag is absent.
  s.referenciaLocal = verdade(j, "referencia_local") ||
                      (textoDe(j, "tipo_execucao") == QLatin1String("processo_local") && s.comando.isEmpty());
  // On unless the record holds a literal false; a missing or mistyped field leaves the server on.
  s.ligado = !(j.is_object() && j.contains("ligado") && j["ligado"].is_boolean() && !j["ligado"].get<bool>());
  s.exclusivo = verdade(j, "exclusivo");
  s.permiteProjetoLocal = verdade(j, "permite_projeto_local");
  s.permiteProjetoRemoto = verdade(j, "permite_projeto_remoto");
  bool ok = false;
  // Going through text accepts both 120 and "120". Anything that does not parse as a whole number
  // falls back to 300; the range is enforced later, in timeoutMcpPara.
  const qint64 t = textoDe(j, "timeout_ferramenta_segundos").toLongLong(&ok);
  s.timeoutFerramentaSegundos = ok ? t : 300;
  return s;
}

Json ServidorMcp::toJson() const {
  Json j = Json::object();
  j["nome"] = json::u8(nome);
  j["slug"] = json::u8(slug());
  if (!url.isEmpty()) j["url"] = json::u8(url);
  // Only the fact that a token exists is written. A record read back from this has tokenNoCofre
  // set and an empty token, to be filled through comToken.
  if (!token.isEmpty() || tokenNoCofre) j["token_no_cofre"] = true;
  if (!comando.isEmpty()) j["comando"] = json::u8(comando);
  if (!versaoCatalogo.isEmpty()) j["versao_catalogo"] = json::u8(versaoCatalogo);
  if (processoLocal()) j["tipo_execucao"] = "processo_local";
  if (referenciaLocal) j["referencia_local"] = true;
  if (!aparelhoOrigem.isEmpty()) j["aparelho_origem"] = json::u8(aparelhoOrigem);
  j["ligado"] = ligado;
  j["exclusivo"] = exclusivo;
  j["permite_projeto_local"] = permiteProjetoLocal;
  j["permite_projeto_remoto"] = permiteProjetoRemoto;
  j["timeout_ferramenta_segundos"] = timeoutFerramentaSegundos;
  return j;
}

// Remote servers go in full. A local process also loses its url and token flag here, and an origin
// device already recorded is kept, so passing a reference through another device does not change
// whose process it is.
Json ServidorMcp::paraSincronia(const QString &idAparelho) const {
  if (!processoLocal()) return toJson();
  Json j = Json::object();
  j["nome"] = json::u8(nome);
  j["slug"] = json::u8(slug());
  j["tipo_execucao"] = "processo_local";
  if (!versaoCatalogo.isEmpty()) j["versao_catalogo"] = json::u8(versaoCatalogo);
  j["referencia_local"] = true;
  j["aparelho_origem"] = json::u8(aparelhoOrigem.isEmpty() ? idAparelho : aparelhoOrigem);
  j["ligado"] = ligado;
  j["exclusivo"] = exclusivo;
  j["permite_projeto_local"] = permiteProjetoLocal;
  j["permite_projeto_remoto"] = permiteProjetoRemoto;
  j["timeout_ferramenta_segundos"] = timeoutFerramentaSegundos;
  return j;
}

// An empty token clears the one in memory but leaves tokenNoCofre as it was, so a copy without the
// secret still says one exists.
ServidorMcp ServidorMcp::comToken(const QString &novo) const {
  ServidorMcp s = *this;
  s.slugGuardado = slug();
  s.token = novo;
  s.tokenNoCofre = tokenNoCofre || !novo.isEmpty();
  return s;
}

ServidorMcp ServidorMcp::comNome(const QString &novo) const {
  ServidorMcp s = *this;
  // Must come before the new name is set: a slug still derived from the name would change with it,
  // and whatever is filed under the old slug would no longer match.
  s.slugGuardado = slug();
  s.nome = novo;
  return s;
}

// ------------------------------------------------------------------ fence

bool CercaMcp::ehDaPropriaMaquina(const QString &host) {
  // Exact names only, compared without case. Both spellings of the IPv6 loopback are listed
  // because a host may arrive with or without its brackets.
  const QString h = host.toLower();
  return h == u"localhost" || h == u"127.0.0.1" || h == u"::1" || h == u"[::1]";
}

std::optional<QString> CercaMcp::recusa(const QString &endereco, bool comToken) {
  const QString e = endereco.trimmed();
  if (e.isEmpty()) return QStringLiteral("Falta o endereço do servidor.");
  const QUrl u(e, QUrl::StrictMode);
  if (!u.isValid() || u.scheme().isEmpty() || u.host().isEmpty())
    return QStringLiteral("Endereço inválido. Use algo como https://mcp.exemplo.com/mcp");
  const QString esquema = u.scheme().toLower();
  if (esquema != u"https" && esquema != u"http") return QStringLiteral("Só https (ou http para a própria máquina).");
  // Plain http is refused only when a token would travel to another machine. Without a token the
  // same address passes here and aviso supplies the warning instead.
  if (esquema == u"http" && comToken && !ehDaPropriaMaquina(u.host()))
    return QStringLiteral("Com token, o endereço precisa ser https — em http o token atravessa a rede em texto "
                          "puro e qualquer um no caminho o lê.");
  return std::nullopt;
}

std::optional<QString> CercaMcp::aviso(const QString &endereco) {
  const QUrl u(endereco.trimmed(), QUrl::StrictMode);
  if (!u.isValid() || u.scheme().toLower() != u"http" || ehDaPropriaMaquina(u.host())) return std::nullopt;
  return QStringLiteral("Este endereço é http: o que for enviado atravessa a rede sem proteção. Prefira https "
                        "quando o servidor tiver.");
}

// ------------------------------------------------------------------ tools

std::optional<FerramentaMcp> FerramentaMcp::deJson(const QString &servidor, const Json &t) {
  if (!t.is_object()) return std::nullopt;
  FerramentaMcp f;
  f.servidor = servidor;
  f.nome = textoDe(t, "name");
  f.descricao = textoDe(t, "description");
  // A schema that is not an object makes the vendor refuse the whole turn.
  if (t.contains("inputSchema") && t["inputSchema"].is_object()) f.esquema = t["inputSchema"];
  else f.esquema = Json{{"type", "object"}, {"properties", Json::object()}};
  // A tool asks for confirmation when either hint is a literal true; missing or malformed
  // annotations leave it false.
  if (t.contains("annotations") && t["annotations"].is_object())
    f.pedeConfirmacao = verdade(t["annotations"], "destructiveHint") ||
                        verdade(t["annotations"], "x-vexora-confirmation");
  return f;
}

int timeoutMcpPara(const QString &metodo, qint64 timeoutDoServidor) {
  // Only these three methods follow the record's limit: 10 becomes 30, 300 stays and 4000 becomes
  // 1800. Clamping in 64 bits before the cast keeps a huge stored value from wrapping.
  if (metodo == u"tools/call" || metodo == u"resources/read" || metodo == u"prompts/get")
    return static_cast<int>(std::clamp<qint64>(timeoutDoServidor, 30, 1800));
  return 30;
}

bool nomeAceitoPeloFornecedor(const QString &nome) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
  return re.match(nome).hasMatch();
}

QString apelidoDeFerramenta(const QString &nomeCompleto) {
  QString limpo;
  for (const QChar c : nomeCompleto)
    limpo += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'_' || c == u'-' ? c : QChar(u'_');
  // The hash is taken from the full original name, so names that become equal after cleaning or
  // cutting still get different endings, barring a hash collision. An eight-digit hash makes a
  // suffix of nine characters, which leaves 55 for the readable part and 64 in all.
  const QString marca = QStringLiteral("_") + QString::number(texto::fnv1a(nomeCompleto), 16).rightJustified(8, u'0');
  return limpo.left(64 - marca.size()) + marca;
}

// ------------------------------------------------------------------ content

Json ResultadoMcp::paraDespachante() const {
  Json j = Json::object();
  j["texto"] = json::u8(texto);
  Json l = Json::array();
  for (const ImagemMcp &i : imagens) l.push_back(Json{{"b64", i.b64.toStdString()}, {"mime", json::u8(i.mime)}});
  j["imagens"] = l;
  return j;
}

QString _tamanhoDoBase64(qsizetype caracteres) {
  // Four base64 characters carry three bytes, so 2097152 characters give 1572864 bytes, shown as
  // "1.5 MB". Padding is not subtracted, which can overstate the size by up to two bytes.
  const qint64 bytes = static_cast<qint64>(caracteres) * 3 / 4;
  if (bytes >= 1048576) return QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
  if (bytes >= 1024) return QString::number(static_cast<double>(bytes) / 1024.0, 'f', 0) + QStringLiteral(" KB");
  return QString::number(bytes) + QStringLiteral(" bytes");
}

// Walks the items in order and joins their lines with newlines. Images go to a separate list, so
// an accepted image leaves no line in the text. Input that is not an array gives an empty result,
// and items that are not objects are skipped.
ResultadoMcp conteudoMcpParaOModelo(const Json &itens) {
  ResultadoMcp r;
  QStringList linhas;
  const auto parte = [](const QString &origem) {
    return origem.isEmpty() ? QString() : QStringLiteral(" de ") + origem;
  };
  const auto imagem = [&](const QString &mime, const std::string &dados, const QString &origem) {
    if (dados.empty()) {
      linhas << QStringLiteral("[imagem ") + mime + parte(origem) + QStringLiteral(" vazia, ignorada]");
    } else if (dados.size() <= 5242880) {
      // The ceiling counts base64 characters, and exactly 5242880 still passes. Empty or oversized
      // images never reach this count, so they do not use up one of the four places.
      if (r.imagens.size() < 4) r.imagens.push_back({QByteArray(dados.data(), qsizetype(dados.size())), mime});
      else linhas << QStringLiteral("[imagem ") + mime + parte(origem) + QStringLiteral(" omitida: só 4 imagens por resultado]");
    } else {
      linhas << QStringLiteral("[imagem ") + mime + parte(origem) + QStringLiteral(" com ") +
                    _tamanhoDoBase64(qsizetype(dados.size())) + QStringLiteral(" omitida: passa do teto de 5 MB]");
    }
  };
  const auto nota = [&](const QString &rotulo, const QString &mime, qsizetype tamanho, const QString &origem) {
    linhas << QStringLiteral("[") + rotulo + (origem.isEmpty() ? QString() : QStringLiteral(" ") + origem) +
                  QStringLiteral(": ") + (mime.isEmpty() ? QStringLiteral("sem tipo declarado") : mime) +
                  QStringLiteral(", ") + _tamanhoDoBase64(tamanho) +
                  QStringLiteral(" — conteúdo binário não repassado ao modelo]");
  };
  // dadosDe returns a reference to avoid copying megabytes of base64. The fallback therefore has
  // to outlive the call, which a local string would not.
  static const std::string vazio;
  const auto dadosDe = [](const Json &o, const char *chave) -> const std::string & {
    return o.contains(chave) && o[chave].is_string() ? o[chave].get_ref<const std::string &>() : vazio;
  };
  if (!itens.is_array()) return r;
  for (const Json &item : itens) {
    if (!item.is_object()) continue;
    const QString tipo = textoDe(item, "type");
    const QString mime = textoDe(item, "mimeType").toLower();
    const std::string &dados = dadosDe(item, "data");
    if (tipo == u"text") {
      linhas << textoDe(item, "text");
    } else if (tipo == u"image") {
      if (mime.startsWith(QLatin1String("image/"))) imagem(mime, dados, {});
      else nota(QStringLiteral("imagem"), mime, qsizetype(dados.size()), {});
    } else if (tipo == u"audio") {
      nota(QStringLiteral("áudio"), mime, qsizetype(dados.size()), {});
    } else if (tipo == u"resource") {
      if (!item.contains("resource") || !item["resource"].is_object()) continue;
      const Json &rec = item["resource"];
      const QString uri = textoDe(rec, "uri");
      const QString mimeRec = textoDe(rec, "mimeType").toLower();
      // Text wins when a resource carries both text and blob. With neither, a line is left only if
      // there is a uri to name.
      if (rec.contains("text") && rec["text"].is_string()) {
        const QString t = json::qs(rec["text"].get<std::string>());
        linhas << (uri.isEmpty() ? t : QStringLiteral("[recurso ") + uri + QStringLiteral("]\n") + t);
      } else if (rec.contains("blob") && rec["blob"].is_string()) {
        const std::string &blob = rec["blob"].get_ref<const std::string &>();
        if (mimeRec.startsWith(QLatin1String("image/"))) imagem(mimeRec, blob, uri);
        else nota(QStringLiteral("recurso"), mimeRec, qsizetype(blob.size()), uri);
      } else if (!uri.isEmpty()) {
        linhas << QStringLiteral("[recurso ") + uri + QStringLiteral(" sem conteúdo]");
      }
    } else if (tipo == u"resource_link") {
      const QString nome = textoDe(item, "name");
      linhas << QStringLiteral("[link de recurso: ") + textoDe(item, "uri") +
                    (nome.isEmpty() ? QString() : QStringLiteral(" (") + nome + QStringLiteral(")")) +
                    QStringLiteral(" — leia com mcp_ler_recurso]");
    } else {
      // An unknown type still leaves its name in brackets, so the model can see that something was
      // there.
      linhas << QStringLiteral("[") + tipo + QStringLiteral("]");
    }
  }
  r.texto = linhas.join(QLatin1Char('\n'));
  return r;
}

namespace {
Json resumir(const Json &v, int profundidade) {
  // Checked before the type, so at depth 5 even a number or a short string is replaced. This also
  // bounds the recursion on deeply nested arguments.
  if (profundidade >= 5) return "[conteúdo aninhado]";
  if (v.is_string()) {
    const QString t = json::qs(v.get<std::string>());
    if (t.size() <= 600) return v;
    return json::u8(texto::cortar(t, 600) + QStringLiteral("… [") + QString::number(t.size()) +
                    QStringLiteral(" caracteres]"));
  }
  if (v.is_array()) {
    Json l = Json::array();
    size_t i = 0;
    for (; i < v.size() && i < 20; ++i) l.push_back(resumir(v[i], profundidade + 1));
    // The marker is an extra element: an array of 25 gives its first 20 and then "[mais 5 itens]".
    if (v.size() > 20) l.push_back(json::u8(QStringLiteral("[mais ") + QString::number(v.size() - 20) + QStringLiteral(" itens]")));
    return l;
  }
  if (v.is_object()) {
    Json o = Json::object();
    size_t i = 0;
    for (auto it = v.begin(); it != v.end() && i < 40; ++it, ++i) o[it.key()] = resumir(it.value(), profundidade + 1);
    if (v.size() > 40) o["…"] = json::u8(QStringLiteral("[mais ") + QString::number(v.size() - 40) + QStringLiteral(" campos]"));
    return o;
  }
  return v;
}
} // namespace

QString resumirArgumentosMcp(const Json &argumentos) {
  const QString t = json::qtexto(resumir(argumentos, 0));
  // The limits per value do not bound the whole, as 40 fields of 600 characters already make
  // 24000. This last cut may fall inside the JSON, so the result is for reading, not for parsing.
  if (t.size() <= 5000) return t;
  return texto::cortar(t, 5000) + QStringLiteral("… [prévia limitada]");
}
