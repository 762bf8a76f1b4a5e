/*
 * Reads room messages from JSON into typed fields and writes them back in the same shape. `deJson`
 * tolerates missing fields and can share repeated texts through a `TextosRepetidos`; `paraJson`
 * leaves out several fields that are empty, zero or false. The `com...` methods return changed
 * copies and leave the original as it was.
 */
#include "equipe/mensagem_da_sala.h"

#include "equipe/registros_da_equipe.h"

namespace {

// A value as text: a string as it is, null or absent as "null", any other
// value as its JSON text.
QString comoTexto(const Json &m, const char *chave) {
  const auto it = m.find(chave);
  if (it == m.end() || it->is_null()) return QStringLiteral("null");
  if (it->is_string()) return json::qs(it->get<std::string>());
  return json::qtexto(*it);
}

} // namespace

// The reference points into the set, and a later insertion may move its entries, so copy the
// string before the next call. The copy shares the same character data.
const QString &TextosRepetidos::de(const QString &t) {
  const auto it = _textos.constFind(t);
  return it != _textos.cend() ? *it : *_textos.insert(t);
}

MensagemDaSala MensagemDaSala::deJson(const Json &m, TextosRepetidos *repetidos) {
  MensagemDaSala r;
  // Anything but an object gives a default message, whose texts are empty rather than "null".
  if (!m.is_object()) return r;
  // A numeric id is accepted: 7 becomes "7".
  r._id = comoTexto(m, "id");
  r._cid = equipe::texto(m, "cid");
  r._ordem = equipe::numero(m, "ordem");
  r._tipo = comoTexto(m, "tipo");
  r._texto = equipe::texto(m, "texto");
  r._autorId = comoTexto(m, "autor_id");
  r._autorNome = comoTexto(m, "autor_nome");
  r._autorFoto = equipe::texto(m, "autor_foto");
  r._criadaEm = equipe::numero(m, "criada_em");
  for (const Json &a : equipe::mapas(m, "anexos"))
    r._anexos << AnexoDaSala{equipe::texto(a, "id"), equipe::texto(a, "nome"), equipe::texto(a, "tipo"),
                             equipe::numero(a, "tamanho")};
  r._apagada = equipe::verdade(m, "apagada");
  // An emoji whose value is not an array is kept with an empty list of people; ids that are not
  // strings are stored as their JSON text.
  if (const auto it = m.find("reacoes"); it != m.end() && it->is_object())
    for (auto e = it->begin(); e != it->end(); ++e) {
      QStringList quem;
      if (e.value().is_array())
        for (const Json &q : e.value()) quem << (q.is_string() ? json::qs(q.get<std::string>()) : json::qtexto(q));
      r._reacoes.append({json::qs(e.key()), quem});
    }
  r._respondeA = equipe::texto(m, "responde_a");
  r._estado = equipe::texto(m, "estado");
  r._local = equipe::verdade(m, "_local");
  // Only an object counts as a body, so the null that `paraJson` writes reads back as no body.
  // Copies of the message share this one object.
  if (const auto it = m.find("_corpo"); it != m.end() && it->is_object()) r._corpo = std::make_shared<const Json>(*it);
  if (repetidos) {
    // These fields tend to repeat between messages; the id and the text are left as they are.
    for (QString *t : {&r._tipo, &r._autorId, &r._autorNome, &r._autorFoto, &r._estado}) *t = repetidos->de(*t);
  }
  return r;
}

Json MensagemDaSala::paraJson() const {
  Json m = Json::object();
  m["id"] = json::u8(_id);
  if (!_cid.isEmpty()) m["cid"] = json::u8(_cid);
  m["ordem"] = _ordem;
  m["tipo"] = json::u8(_tipo);
  m["texto"] = json::u8(_texto);
  m["autor_id"] = json::u8(_autorId);
  m["autor_nome"] = json::u8(_autorNome);
  if (!_autorFoto.isEmpty()) m["autor_foto"] = json::u8(_autorFoto);
  m["criada_em"] = _criadaEm;
  Json anexos = Json::array();
  for (const AnexoDaSala &a : _anexos) {
    Json x = Json::object();
    // A pending attachment has neither id nor size, and both are left out instead of being written
    // as empty or zero.
    if (!a.id.isEmpty()) x["id"] = json::u8(a.id);
    x["nome"] = json::u8(a.nome);
    x["tipo"] = json::u8(a.tipo);
    if (a.tamanho) x["tamanho"] = a.tamanho;
    anexos.push_back(std::move(x));
  }
  m["anexos"] = std::move(anexos);
  if (_apagada) m["apagada"] = true;
  Json reacoes = Json::object();
  for (const auto &[emoji, quem] : _reacoes) {
    Json l = Json::array();
    for (const QString &q : quem) l.push_back(json::u8(q));
    reacoes[json::u8(emoji)] = std::move(l);
  }
  m["reacoes"] = std::move(reacoes);
  m["responde_a"] = json::u8(_respondeA);
  if (!_estado.isEmpty()) m["estado"] = json::u8(_estado);
  if (_local) m["_local"] = true;
  // Written in every case, as null when there is no body to resend.
  m["_corpo"] = _corpo ? *_corpo : Json();
  return m;
}

const Json &MensagemDaSala::corpo() const {
  // A lasting null to refer to when there is no body. Otherwise the reference holds only while
  // some message still keeps that body.
  static const Json nulo;
  return _corpo ? *_corpo : nulo;
}

// The copy is cheap: Qt's strings and lists share their data until changed, and the body is a
// shared pointer.
MensagemDaSala MensagemDaSala::comId(QString id) const {
  MensagemDaSala r = *this;
  r._id = std::move(id);
  return r;
}
MensagemDaSala MensagemDaSala::comEstado(QString estado) const {
  MensagemDaSala r = *this;
  r._estado = std::move(estado);
  return r;
}
// A null pointer drops the kept body.
MensagemDaSala MensagemDaSala::comCorpo(std::shared_ptr<const Json> corpo) const {
  MensagemDaSala r = *this;
  r._corpo = std::move(corpo);
  return r;
}
