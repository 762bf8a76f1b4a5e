/*
 * Builds scripted HTTP answers, cuts their bodies into timed fragments and folds a streamed answer
 * into one JSON completion. A script comes from a builder for events, JSON or text, or from a
 * fixture document, which goes through those same builders. The body lives as a list of fragments,
 * each with the wait before it; cutting and pausing turn that list into offsets and waits, change
 * these and write the list back. Fixture errors are reported by throwing. The folding reads the
 * events back out of the joined fragments, so cuts and waits do not change its result.
 */
#include "tools/modelos/roteiro.h"

#include <QFile>
#include <QMap>
#include <map>
#include <stdexcept>

namespace modelos {

namespace {

std::runtime_error erro(const std::string &s) { return std::runtime_error("fixture: " + s); }

// The length is passed along, so a NUL byte inside the text does not end it.
QByteArray bytesDe(const std::string &s) { return QByteArray(s.data(), qsizetype(s.size())); }

// Only a missing key gives padrao. A key that is present with null, a text or 1.0 throws, so a
// badly typed value is not taken for the default.
int inteiro(const Json &doc, const char *chave, int padrao) {
  auto it = doc.find(chave);
  if (it == doc.end()) return padrao;
  if (!it->is_number_integer()) throw erro(std::string(chave) + " is not an integer");
  return it->get<int>();
}

// Boundaries of a body split into fragments: offset of each fragment's first byte
// and the wait before it. The map keeps one fragment per offset; an empty fragment
// at the very end carries a trailing silence.
struct Cortes {
  QByteArray corpo;
  std::map<int, int> inicios; // offset -> wait
  bool silencioFinal = false;
  int esperaFinal = 0;

  // Joins the bytes and notes where each fragment began. The wait of an empty fragment is added to
  // the next one with bytes: ("ab", 0), ("", 50), ("cd", 10) gives "abcd" with waits {0: 0, 2:
  // 60}. What is still pending after the last fragment becomes the trailing silence.
  static Cortes de(const QList<Pedaco> &pedacos) {
    Cortes c;
    for (const auto &p : pedacos) {
      if (p.bytes.isEmpty()) {
        // A silence fragment: its wait moves to the next fragment or to the end.
        const int em = int(c.corpo.size());
        // Silence at the very start is entered at offset 0 at once, so a script of nothing but
        // silence still has an entry. The first fragment with bytes then adds its own wait to the
        // same entry.
        if (em == 0 && c.inicios.empty()) {
          c.inicios[0] += p.esperaMs;
        } else {
          c.pendente += p.esperaMs;
        }
        continue;
      }
      c.inicios[int(c.corpo.size())] += p.esperaMs + c.pendente;
      c.pendente = 0;
      c.corpo += p.bytes;
    }
    if (c.pendente > 0) {
      c.silencioFinal = true;
      c.esperaFinal = c.pendente;
    }
    return c;
  }

  // The way back from offsets to fragments: each one runs up to the next offset, the last one to
  // the end of the body. An empty body with an entry at 0 still gives one empty fragment, which
  // keeps its wait.
  QList<Pedaco> pedacos() const {
    QList<Pedaco> r;
    for (auto it = inicios.begin(); it != inicios.end(); ++it) {
      auto prox = std::next(it);
      const int fim = prox == inicios.end() ? int(corpo.size()) : prox->first;
      if (it->first >= int(corpo.size()) && !corpo.isEmpty()) continue;
      r.append({corpo.mid(it->first, fim - it->first), it->second});
    }
    if (silencioFinal) r.append({QByteArray(), esperaFinal});
    return r;
  }

  // Wait of empty fragments already read but not yet given to a fragment with bytes; de() sets it
  // back to 0 when one takes it.
  int pendente = 0;
};

} // namespace

QByteArray Roteiro::corpo() const {
  QByteArray r;
  for (const auto &p : pedacos) r += p.bytes;
  return r;
}

QByteArray Roteiro::cabecalho(const QByteArray &nome) const {
  for (const auto &[n, v] : cabecalhos)
    if (n.compare(nome, Qt::CaseInsensitive) == 0) return v;
  return {};
}

// Names are compared without regard to case, so setting "content-type" changes the value of an
// existing "Content-Type" and keeps the spelling already there.
Roteiro &Roteiro::comCabecalho(const QByteArray &nome, const QByteArray &valor) {
  for (auto &[n, v] : cabecalhos) {
    if (n.compare(nome, Qt::CaseInsensitive) == 0) {
      v = valor;
      return *this;
    }
  }
  cabecalhos.append({nome, valor});
  return *this;
}

// Replaces the old boundaries instead of adding to them. A wait survives only at offset 0, at an
// offset that is listed again, or as trailing silence. Offsets count bytes, so a cut may fall
// inside a UTF-8 character; the map takes care of order and duplicates, and offsets outside the
// body are skipped.
Roteiro &Roteiro::cortarEm(const QList<int> &offsets) {
  auto c = Cortes::de(pedacos);
  std::map<int, int> novos;
  novos[0] = c.inicios.count(0) ? c.inicios[0] : 0;
  for (int o : offsets) {
    if (o <= 0 || o >= c.corpo.size()) continue;
    auto antigo = c.inicios.find(o);
    novos[o] = antigo == c.inicios.end() ? 0 : antigo->second;
  }
  c.inicios = std::move(novos);
  pedacos = c.pedacos();
  return *this;
}

// A body of 10 bytes with n = 4 is cut at 4 and 8, giving fragments of 4, 4 and 2 bytes.
Roteiro &Roteiro::cortarACada(int n) {
  if (n <= 0) return *this;
  QList<int> offsets;
  const int total = int(corpo().size());
  for (int o = n; o < total; o += n) offsets.append(o);
  return cortarEm(offsets);
}

// Splits the fragment when no boundary is at offset yet: one fragment of 10 bytes with pausarEm(4,
// 500) becomes 4 bytes, then 6 bytes after 500 ms. Repeated pauses at one place add up, and an
// offset at or past the end lengthens the trailing silence.
Roteiro &Roteiro::pausarEm(int offset, int ms) {
  auto c = Cortes::de(pedacos);
  if (offset < 0) offset = 0;
  if (offset >= c.corpo.size()) {
    c.silencioFinal = true;
    c.esperaFinal += ms;
  } else {
    c.inicios[offset] += ms;
  }
  pedacos = c.pedacos();
  return *this;
}

Roteiro &Roteiro::comAtraso(int ms) {
  // Starts at 1 because the wait goes between fragments; the first one keeps the wait it had.
  for (qsizetype i = 1; i < pedacos.size(); ++i) pedacos[i].esperaMs += ms;
  return *this;
}

Roteiro Roteiro::eventos(const QList<Json> &eventos, bool done, bool linhaDeEvento) {
  Roteiro r;
  r.sse = true;
  for (const auto &e : eventos) {
    // A text event goes out byte for byte with no "data:" around it, which lets a script hold
    // comments, odd framing or broken JSON.
    if (e.is_string()) {
      r.pedacos.append({bytesDe(e.get<std::string>()), 0});
    } else {
      QByteArray evento;
      if (linhaDeEvento && e.is_object() && e.contains("type") && e["type"].is_string())
        evento = "event: " + bytesDe(e["type"].get<std::string>()) + "\n";
      // dump() without an indent writes a single line and escapes newlines inside texts, so one
      // "data:" line holds the whole event.
      r.pedacos.append({evento + "data: " + bytesDe(e.dump()) + "\n\n", 0});
    }
  }
  if (done) r.pedacos.append({"data: [DONE]\n\n", 0});
  r.cabecalhos = {{"Content-Type", "text/event-stream; charset=utf-8"},
                  {"Cache-Control", "no-cache"}};
  return r;
}

// Kept apart from pedacos: corpo(), the cuts and respostaInteira() do not see these bytes.
Roteiro &Roteiro::repetindo(const QByteArray &bytes, qint64 n) {
  repetir = Pedaco{bytes, 0};
  vezes = n;
  return *this;
}

Roteiro Roteiro::json(int status, const Json &corpo) {
  Roteiro r;
  r.status = status;
  r.pedacos.append({bytesDe(corpo.dump()), 0});
  r.cabecalhos = {{"Content-Type", "application/json"}};
  return r;
}

Roteiro Roteiro::texto(int status, const QByteArray &corpo, const QByteArray &tipo) {
  Roteiro r;
  r.status = status;
  r.pedacos.append({corpo, 0});
  r.cabecalhos = {{"Content-Type", tipo}};
  return r;
}

// The first of "chunks", "eventos" and "corpo" that is found supplies the body and the others are
// ignored; with none of them the body is empty.
Roteiro Roteiro::deJson(const Json &doc) {
  if (!doc.is_object()) throw erro("top level is not an object");
  const int status = inteiro(doc, "status", 200);
  Roteiro r;

  if (auto it = doc.find("chunks"); it != doc.end()) {
    if (!it->is_array()) throw erro("chunks is not a list");
    const bool sse = doc.value("sse", true);
    r = sse ? Roteiro::eventos({}, false) : Roteiro::texto(status, {});
    // texto() has put in one empty fragment, which would otherwise stand before the listed chunks.
    r.pedacos.clear();
    for (const auto &c : *it) {
      if (!c.is_object()) throw erro("a chunk is not an object");
      Pedaco p;
      // Base64 serves bytes that a JSON text cannot carry, such as half a UTF-8 character. A chunk
      // with neither key is a pure silence of delay_ms.
      if (c.contains("base64")) {
        p.bytes = QByteArray::fromBase64(bytesDe(c.at("base64").get<std::string>()));
      } else if (c.contains("bytes")) {
        p.bytes = bytesDe(c.at("bytes").get<std::string>());
      }
      p.esperaMs = inteiro(c, "delay_ms", 0);
      r.pedacos.append(p);
    }
  } else if (auto it = doc.find("eventos"); it != doc.end()) {
    if (!it->is_array()) throw erro("eventos is not a list");
    QList<Json> lista;
    for (const auto &e : *it) lista.append(e);
    r = Roteiro::eventos(lista, doc.value("done", true), doc.value("linha_de_evento", false));
    if (auto fim = doc.find("fim_de_linha"); fim != doc.end()) {
      // Same events with another line end (CR LF or CR).
      const QByteArray f = bytesDe(fim->get<std::string>());
      // JSON payloads have their newlines escaped, so only the framing changes there. This runs
      // before the cuts, whose offsets therefore count the new line ends.
      for (auto &p : r.pedacos) p.bytes.replace("\n", f);
    }
  } else if (auto it = doc.find("corpo"); it != doc.end()) {
    r = it->is_string() ? Roteiro::texto(status, bytesDe(it->get<std::string>()))
                        : Roteiro::json(status, *it);
  } else {
    r = Roteiro::texto(status, {});
  }

  // eventos() takes no status, so it is set here for whichever branch built the script.
  r.status = status;
  r.descricao = QString::fromStdString(doc.value("descricao", std::string()));
  if (auto it = doc.find("headers"); it != doc.end()) {
    if (!it->is_object()) throw erro("headers is not an object");
    for (auto h = it->begin(); h != it->end(); ++h) {
      if (!h.value().is_string()) throw erro("header " + h.key() + " is not a text");
      r.comCabecalho(bytesDe(h.key()), bytesDe(h.value().get<std::string>()));
    }
  }
  r.atrasoCabecalhoMs = inteiro(doc, "atraso_cabecalho_ms", 0);
  const std::string t = doc.value("transferencia", std::string("chunked"));
  if (t == "chunked") r.transferencia = Transferencia::Chunked;
  else if (t == "fechar") r.transferencia = Transferencia::Fechar;
  else if (t == "tamanho") r.transferencia = Transferencia::Tamanho;
  else throw erro("unknown transferencia " + t);
  r.pendurar = doc.value("pendurar", false);
  if (auto it = doc.find("inteira"); it != doc.end()) r.inteira = *it;

  // The order matters: a cut drops waits at boundaries it does not keep, so pauses come after the
  // cuts, and atraso_ms comes last to reach the fragments that pauses create. With 10 bytes,
  // corte_a_cada 4, a pause of 500 at 4 and atraso_ms 50, the waits are 0, 550 and 50.
  if (auto it = doc.find("cortes"); it != doc.end()) {
    QList<int> offsets;
    for (const auto &o : *it) offsets.append(o.get<int>());
    r.cortarEm(offsets);
  }
  if (const int n = inteiro(doc, "corte_a_cada", 0); n > 0) r.cortarACada(n);
  if (auto it = doc.find("pausas"); it != doc.end()) {
    for (const auto &p : *it) r.pausarEm(inteiro(p, "em", 0), inteiro(p, "ms", 0));
  }
  if (const int ms = inteiro(doc, "atraso_ms", 0); ms > 0) r.comAtraso(ms);
  if (auto it = doc.find("repetir"); it != doc.end()) {
    if (!it->is_object() || !it->contains("bytes") || !it->at("bytes").is_string())
      throw erro("repetir is not an object with a text \"bytes\"");
    r.repetindo(bytesDe(it->at("bytes").get<std::string>()), it->value("vezes", qint64(-1)));
  }
  return r;
}

Roteiro Roteiro::deArquivo(const QString &caminho) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly))
    throw erro("cannot open " + caminho.toStdString());
  const QByteArray dados = f.readAll();
  // The last argument turns parse exceptions off; bad input comes back as a discarded value, so
  // the error can name the path.
  Json doc = Json::parse(dados.begin(), dados.end(), nullptr, false);
  if (doc.is_discarded()) throw erro(caminho.toStdString() + " is not JSON");
  return deJson(doc);
}

// Works line by line, not event by event: an event with two "data:" lines gives two payloads.
// "[DONE]" is returned like any other, and the caller has to look for it.
QList<QByteArray> payloadsSse(const QByteArray &corpo) {
  QList<QByteArray> r;
  QByteArray normal = corpo;
  normal.replace("\r\n", "\n").replace('\r', '\n');
  for (const QByteArray &linha : normal.split('\n')) {
    if (!linha.startsWith("data:")) continue;
    const QByteArray p = linha.mid(5).trimmed();
    if (!p.isEmpty()) r.append(p);
  }
  return r;
}

// An answer set in inteira wins. Otherwise the chunks are folded up to "[DONE]": id, created and
// model come from the first JSON object, texts are joined, and only choice 0 counts. Payloads that
// are not JSON objects are skipped.
Json Roteiro::respostaInteira() const {
  if (inteira) return *inteira;
  Json id = "chatcmpl-standin", criado = 0, modelo = "";
  std::string conteudo, raciocinio, fim;
  bool temConteudo = false;
  Json uso;
  QMap<int, Json> chamadas;
  bool primeiro = true;
  for (const QByteArray &p : payloadsSse(corpo())) {
    if (p == "[DONE]") break;
    Json c = Json::parse(p.begin(), p.end(), nullptr, false);
    if (!c.is_object()) continue;
    // A stream that fails midway fails the whole answer.
    if (c.contains("error") && c["error"].is_object()) return Json{{"error", c["error"]}};
    if (primeiro) {
      id = c.value("id", id);
      criado = c.value("created", criado);
      modelo = c.value("model", modelo);
      primeiro = false;
    }
    // Read before the choices are checked, so a closing chunk that carries only usage still
    // counts; the last usage object wins.
    if (c.contains("usage") && c["usage"].is_object()) uso = c["usage"];
    if (!c.contains("choices") || !c["choices"].is_array()) continue;
    for (const auto &ch : c["choices"]) {
      if (ch.value("index", 0) != 0) continue;
      if (ch.contains("finish_reason") && ch["finish_reason"].is_string())
        fim = ch["finish_reason"].get<std::string>();
      if (!ch.contains("delta") || !ch["delta"].is_object()) continue;
      const Json &d = ch["delta"];
      if (d.contains("content") && d["content"].is_string()) {
        conteudo += d["content"].get<std::string>();
        // Set even for an empty text, so a stream that sent "" gives "" and one that sent no
        // content at all gives null.
        temConteudo = true;
      }
      for (const char *k : {"reasoning_content", "reasoning"})
        if (d.contains(k) && d[k].is_string()) raciocinio += d[k].get<std::string>();
      if (d.contains("tool_calls") && d["tool_calls"].is_array()) {
        for (const auto &tc : d["tool_calls"]) {
          const int i = tc.value("index", 0);
          // Fragments of several calls may interleave; the index picks the call, and the map later
          // lists the calls in index order. Arguments are appended, as '{"a"' then ':1}' gives
          // '{"a":1}', while id and name are overwritten.
          Json &alvo = chamadas[i];
          if (alvo.is_null())
            alvo = {{"id", ""}, {"type", "function"}, {"function", {{"name", ""}, {"arguments", ""}}}};
          if (tc.contains("id") && tc["id"].is_string()) alvo["id"] = tc["id"];
          if (tc.contains("function") && tc["function"].is_object()) {
            const Json &f = tc["function"];
            if (f.contains("name") && f["name"].is_string()) alvo["function"]["name"] = f["name"];
            if (f.contains("arguments") && f["arguments"].is_string())
              alvo["function"]["arguments"] =
                  alvo["function"]["arguments"].get<std::string>() + f["arguments"].get<std::string>();
          }
        }
      }
    }
  }
  Json mensagem = {{"role", "assistant"}, {"content", temConteudo ? Json(conteudo) : Json(nullptr)}};
  if (!raciocinio.empty()) mensagem["reasoning_content"] = raciocinio;
  if (!chamadas.isEmpty()) {
    Json lista = Json::array();
    for (const auto &c : chamadas) lista.push_back(c);
    mensagem["tool_calls"] = lista;
  }
  if (fim.empty()) fim = chamadas.isEmpty() ? "stop" : "tool_calls";
  Json r = {{"id", id},
            {"object", "chat.completion"},
            {"created", criado},
            {"model", modelo},
            {"choices", Json::array({{{"index", 0},
                                      {"message", mensagem},
                                      {"logprobs", nullptr},
                                      {"finish_reason", fim}}})}};
  if (!uso.is_null()) r["usage"] = uso;
  return r;
}

} // namespace modelos
