/*
 * Builds message parts and converts them to and from stored JSON. Reading branches on "type", and
 * each branch fills in only the fields that type uses, with its own defaults. Ratings and
 * generated videos keep a nested JSON object as text inside a field, so they pass through their
 * factory methods, which rebuild that text in one form. Writing is common to all types and leaves
 * out absent optionals.
 */
#include "data/registros/content_part.h"

namespace {

// A JSON object from a stored text, or nullopt when it is not one.
std::optional<Json> objetoDe(const QString &t) {
  auto j = json::ler(t);
  if (!j || !j->is_object()) return std::nullopt;
  return j;
}

// The storage of an image or document: stated, else "cloud" when it has a
// cloud id.
QString armazenamento(const Json &j, const std::optional<QString> &cloudId) {
  if (auto s = json::comoTexto(j, "storage")) return *s;
  return cloudId ? QStringLiteral("cloud") : QStringLiteral("local");
}

ContentPart avaliacaoDeJson(const Json &j) {
  const Json *t = j.contains("text") ? &j["text"] : nullptr;
  Json obj;
  // Accepts two stored forms: a JSON object in text, recognised by its opening brace, or the bare
  // rating. A text of "down" is wrapped as {"rating": "down"} and then read the same way as the
  // object form.
  if (t && t->is_string() && json::qs(t->get<std::string>()).trimmed().startsWith(u'{')) {
    auto o = objetoDe(json::qs(t->get<std::string>()));
    // A text that opens like an object but does not parse becomes "up" with no reason.
    if (!o) return ContentPart::responseFeedback(QStringLiteral("up"));
    obj = *o;
  } else {
    obj = Json::object();
    obj["rating"] = t ? *t : Json();
  }
  return ContentPart::responseFeedback(json::comoTexto(obj, "rating", QStringLiteral("up")),
                                       json::comoTexto(obj, "reason", QString()));
}

} // namespace

ContentPart ContentPart::text(const QString &t) {
  ContentPart p;
  p.texto = t;
  return p;
}

ContentPart ContentPart::responseFeedback(const QString &rating, const QString &reason) {
  Json o = Json::object();
  o["rating"] = rating == u"down" ? "down" : "up";
  const QString motivo = reason.trimmed();
  // A blank reason is left out of the object, so the stored text has no empty "reason" key.
  if (!motivo.isEmpty()) o["reason"] = json::u8(motivo);
  ContentPart p;
  p.type = QStringLiteral("response_feedback");
  p.texto = json::qtexto(o);
  return p;
}

ContentPart ContentPart::videoGerado(const Json &info, const std::optional<QString> &path,
                                     bool sensitive) {
  ContentPart p;
  p.type = QStringLiteral("video_gerado");
  // The id is kept twice, in texto and inside the JSON in motivo. infoDoVideo() falls back to
  // texto when motivo cannot be read.
  p.texto = json::comoTexto(info, "id", QString());
  p.motivo = json::qtexto(info.is_object() ? info : Json::object());
  p.mime = QStringLiteral("video/mp4");
  p.path = path;
  p.sensitive = sensitive;
  return p;
}

ContentPart ContentPart::fromJson(const Json &j) {
  const QString tipo = json::comoTexto(j, "type", QString());
  ContentPart p;
  if (tipo == u"image") {
    p.type = tipo;
    p.path = json::comoTexto(j, "path");
    p.mime = json::comoTexto(j, "mime", QStringLiteral("image/jpeg"));
    p.remoteIndex = json::inteiroOpt(j, "remote_index");
    p.cloudId = json::comoTexto(j, "cloud_id");
    p.sensitive = json::booleano(j, "sensitive");
    // Needs cloudId already read, because the presence of an id decides the storage when none is
    // stated.
    p.storage = armazenamento(j, p.cloudId);
    p.fonte = json::comoTexto(j, "fonte");
    p.nome = json::comoTexto(j, "nome");
    return p;
  }
  if (tipo == u"doc") {
    p.type = tipo;
    p.path = json::comoTexto(j, "path");
    p.mime = json::comoTexto(j, "mime", QStringLiteral("application/octet-stream"));
    p.nome = json::comoTexto(j, "nome", QStringLiteral("documento"));
    p.tamanho = json::inteiro(j, "tamanho", 0);
    p.lido = json::booleano(j, "lido");
    p.motivo = json::comoTexto(j, "motivo");
    p.remoteIndex = json::inteiroOpt(j, "remote_index");
    p.cloudId = json::comoTexto(j, "cloud_id");
    p.sensitive = json::booleano(j, "sensitive");
    p.storage = armazenamento(j, p.cloudId);
    return p;
  }
  if (tipo == u"video_gerado") {
    const auto texto = json::comoTexto(j, "text");
    Json info;
    if (auto o = objetoDe(json::comoTexto(j, "motivo", QStringLiteral("{}")))) {
      info = *o;
      // The part's "text" wins over the id inside motivo: text "v2" with motivo {"id":"v1"} gives
      // id "v2". videoGerado() then copies that id into texto, so the two agree.
      info["id"] = json::u8(texto ? *texto : json::comoTexto(info, "id", QString()));
    } else {
      info = Json::object();
      // The job information was damaged, so only the id from "text" is kept.
      info["id"] = json::u8(texto.value_or(QString()));
    }
    return videoGerado(info, json::comoTexto(j, "path"), json::booleano(j, "sensitive"));
  }
  if (tipo == u"media_deleted") {
    p.type = tipo;
    p.remoteIndex = json::inteiroOpt(j, "remote_index");
    return p;
  }
  if (tipo == u"arquivo_remoto") {
    p.type = tipo;
    p.texto = json::comoTexto(j, "text", QString());
    p.nome = json::comoTexto(j, "nome", QStringLiteral("arquivo"));
    p.motivo = json::comoTexto(j, "motivo", QString());
    // Set by the type itself; a stored "storage" value is not consulted here.
    p.storage = QStringLiteral("remoto");
    return p;
  }
  if (tipo == u"response_feedback") return avaliacaoDeJson(j.is_object() ? j : Json::object());
  // An unknown type keeps only its "text" and takes the type "text", which is also what toJson()
  // will write.
  return text(json::comoTexto(j, "text", QString()));
}

Json ContentPart::toJson() const {
  Json o = Json::object();
  // Writes a value that is present even if it is empty, so absent and empty stay distinct in the
  // stored form.
  auto talvez = [&](const char *k, const std::optional<QString> &v) {
    if (v) o[k] = json::u8(*v);
  };
  o["type"] = json::u8(type);
  talvez("text", texto);
  talvez("path", path);
  talvez("mime", mime);
  if (remoteIndex) o["remote_index"] = *remoteIndex;
  talvez("cloud_id", cloudId);
  if (sensitive) o["sensitive"] = true;
  o["storage"] = json::u8(storage);
  talvez("fonte", fonte);
  talvez("nome", nome);
  if (tamanho) o["tamanho"] = *tamanho;
  // "lido" is written for documents even when false; other types leave the key out.
  if (type == u"doc") o["lido"] = lido;
  talvez("motivo", motivo);
  return o;
}

bool ContentPart::naNuvem() const {
  // The storage name alone is not enough: without a non-empty cloud id the part does not count as
  // being in the cloud.
  return storage == u"cloud" && cloudId && !cloudId->isEmpty();
}

// Appends to the full file name instead of replacing the extension: "a.pdf" gives "a.pdf.txt".
QString ContentPart::caminhoDoTexto() const { return path.value_or(QString()) + u".txt"; }

Json ContentPart::infoDoVideo() const {
  if (type != u"video_gerado") return Json::object();
  if (auto o = objetoDe(motivo.value_or(QStringLiteral("{}")))) return *o;
  Json r = Json::object();
  r["id"] = json::u8(texto.value_or(QString()));
  return r;
}
