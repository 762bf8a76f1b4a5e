/*
 * Reads JSON records of rooms, teams and invitations without throwing on a missing key or a wrong
 * type. The free functions check the shape first and fall back to a neutral value, and the records
 * build their rules on top of them, so an incomplete record mostly yields fewer rights.
 */
#include "equipe/registros_da_equipe.h"

namespace equipe {

QString texto(const Json &j, const char *chave) {
  if (!j.is_object()) return {};
  const auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  if (it->is_string()) return json::qs(it->get<std::string>());
  // A value of another type, such as a numeric id, is turned into text instead of counting as
  // missing.
  return json::qtexto(*it);
}

bool verdade(const Json &j, const char *chave) {
  if (!j.is_object()) return false;
  const auto it = j.find(chave);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

qint64 numero(const Json &j, const char *chave) { return json::inteiro(j, chave, 0); }

QList<Json> mapas(const Json &lista) {
  QList<Json> r;
  if (!lista.is_array()) return r;
  for (const Json &e : lista)
    if (e.is_object()) r << e;
  return r;
}

QList<Json> mapas(const Json &j, const char *chave) {
  if (!j.is_object()) return {};
  const auto it = j.find(chave);
  return it == j.end() ? QList<Json>() : mapas(*it);
}

} // namespace equipe

namespace {
std::optional<Json> mapaEm(const Json &j, const char *chave) {
  if (!j.is_object()) return std::nullopt;
  const auto it = j.find(chave);
  if (it == j.end() || !it->is_object()) return std::nullopt;
  return *it;
}
} // namespace

std::optional<Json> ConversaDaCaixa::ultima() const { return mapaEm(_m, "ultima"); }
std::optional<Json> ConversaDaCaixa::contato() const { return mapaEm(_m, "contato"); }

qint64 ConversaDaCaixa::quando() const {
  // The last message's time wins, then the room's creation; atividade() falls back to this result
  // in turn.
  if (const auto u = ultima())
    if (const auto q = json::inteiroOpt(*u, "quando")) return *q;
  return equipe::numero(_m, "criada_em");
}

qint64 ConversaDaCaixa::atividade() const { return json::inteiroOpt(_m, "atividade").value_or(quando()); }

bool ConversaGerenciavel::souAdminDaEquipe() const {
  const QString p = meuPapelNaEquipe();
  return p == u"dono" || p == u"admin";
}

bool ConversaGerenciavel::podeSair() const {
  if (tipo() == u"direta") return false;
  // A personal room can be left by whoever neither owns nor manages it. Any other room must be
  // restricted, and the owner of an "ia" room stays.
  if (pessoal()) return !souDonoDaConversa() && !podeGerenciar();
  if (!restrita()) return false;
  return !(tipo() == u"ia" && souDonoDaConversa());
}

bool ConversaGerenciavel::podeLevarParaEquipe(const QList<ResumoEquipe> &equipes) const {
  if (tipo() != u"ia" || !pessoal() || !podeGerenciar()) return false;
  return std::any_of(equipes.cbegin(), equipes.cend(), [](const ResumoEquipe &e) { return e.ativa; });
}

ResumoEquipe ResumoEquipe::deJson(const Json &j) {
  ResumoEquipe r;
  r.id = equipe::texto(j, "id");
  r.nome = equipe::texto(j, "nome");
  // Without this test a missing "papel" would overwrite the default "membro" with an empty text.
  if (j.is_object() && j.contains("papel") && !j["papel"].is_null()) r.papel = equipe::texto(j, "papel");
  r.membros = equipe::numero(j, "membros");
  // Just an explicit false makes a team inactive; a missing or non-boolean value leaves it active.
  r.ativa = !(j.is_object() && j.contains("ativa") && j["ativa"].is_boolean() && !j["ativa"].get<bool>());
  r.naoLidas = equipe::numero(j, "nao_lidas");
  return r;
}

ConviteEquipe ConviteEquipe::deJson(const Json &j) {
  return {equipe::texto(j, "id"), equipe::texto(j, "equipe_nome"), equipe::texto(j, "convidado_por"),
          equipe::texto(j, "token")};
}
