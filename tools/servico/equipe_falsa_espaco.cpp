/*
 * Answers what concerns one team as a whole in _daEquipeNoEspaco, and in _doEspaco what names an
 * item or a set of people, for which the teams are searched. Both work on the same teams held in
 * memory, and the role papelDe gives decides between data, 403 and 404. Sharing a chat first finds
 * or makes the sharer's personal team, then _salaDeIa creates the room and copies the messages in.
 * Changes to a room end in _mudar, which moves the sequence number the long polls compare; changes
 * to tasks and memory made through these requests do not.
 */
#include "tools/servico/equipe_falsa.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>

// Tasks, the team's memory, this month's usage and sharing a chat.

namespace {

using Saida = EquipeFalsa::Saida;

QByteArray js(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }
// Called with no argument, the body is {"ok":true}, the plain answer for a change that has nothing
// to return.
Saida ok(const QJsonObject &o = {{QStringLiteral("ok"), true}}) { return {200, js(o)}; }
// The body has the shape {"error":{"message":…,"type":…}}, so a caller can tell a failure by the
// status or by the `error` key.
Saida falha(int status, const QString &tipo, const QString &mensagem) {
  return {status, js({{QStringLiteral("error"),
                       QJsonObject{{QStringLiteral("message"), mensagem}, {QStringLiteral("type"), tipo}}}})};
}
Saida naoHa() { return falha(404, QStringLiteral("not_found"), QStringLiteral("Não encontrado.")); }
Saida ruim(const QString &m) { return falha(400, QStringLiteral("invalid_request"), m); }
Saida proibido(const QString &m) { return falha(403, QStringLiteral("forbidden"), m); }

// Four 32-bit numbers make 16 random bytes, written as 32 hex digits. Nothing checks for a
// repeated id; the size of the range is what keeps them apart.
QString idNovo() {
  quint32 b[4];
  QRandomGenerator::system()->fillRange(b, 4);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(b), 16).toHex());
}

// The states a PATCH on a task accepts. New tasks start as "aberta", so that word has to stay in
// the list.
const QStringList &estados() {
  static const QStringList e = {QStringLiteral("aberta"), QStringLiteral("fazendo"), QStringLiteral("feita"),
                                QStringLiteral("cancelada")};
  return e;
}

} // namespace

// `s` is the path below the team and must be exactly one segment. std::nullopt means the path is
// not handled here, which differs from naoHa(), a final 404: a known path such as `tarefas` with
// another method gets the 404.
std::optional<Saida> EquipeFalsa::_daEquipeNoEspaco(Equipe &e, const QByteArray &m, const QStringList &s,
                                                     const QJsonObject &corpo, const Pessoa &eu) {
  if (s.size() != 1) return std::nullopt;
  const QString papel = papelDe(e.id, eu.id);
  const bool admin = papel == u"dono" || papel == u"admin";
  if (s[0] == u"tarefas") {
    if (m == "GET") return ok({{QStringLiteral("data"), e.tarefas}});
    if (m != "POST") return naoHa();
    const QString titulo = corpo.value(QStringLiteral("titulo")).toString().trimmed();
    if (titulo.isEmpty()) return ruim(QStringLiteral("Dê um título à tarefa."));
    // `sala_id` and `mensagem_id` are copied as sent. A key the request lacks reads as undefined,
    // and QJsonObject drops undefined values, so the task then has no such key instead of a null.
    QJsonObject t{{QStringLiteral("id"), idNovo()},
                  {QStringLiteral("titulo"), titulo},
                  {QStringLiteral("estado"), QStringLiteral("aberta")},
                  {QStringLiteral("sala_id"), corpo.value(QStringLiteral("sala_id"))},
                  {QStringLiteral("mensagem_id"), corpo.value(QStringLiteral("mensagem_id"))},
                  {QStringLiteral("criada_por"), eu.id}};
    if (corpo.contains(QStringLiteral("responsavel_id"))) {
      const QString r = corpo.value(QStringLiteral("responsavel_id")).toString();
      // Refused before the append below, so a bad assignee leaves the list of tasks as it was.
      if (papelDe(e.id, r).isEmpty()) return ruim(QStringLiteral("Essa pessoa não é da equipe."));
      t[QStringLiteral("responsavel_id")] = r;
      // The name is stored with the task, so a later change of the person's name does not reach
      // tasks already made.
      t[QStringLiteral("responsavel_nome")] = _nome(r);
    }
    e.tarefas.append(t);
    return ok({{QStringLiteral("id"), t.value(QStringLiteral("id"))}});
  }
  if (s[0] == u"memoria") {
    if (m == "GET") {
      QJsonArray a;
      for (const QJsonObject &x : std::as_const(e.memoria)) a.append(x);
      // Everyone who gets here may read the memory; `pode_editar` tells the client beforehand
      // whether its POST would pass the admin check below.
      return ok({{QStringLiteral("pode_editar"), admin}, {QStringLiteral("data"), a}});
    }
    if (m != "POST") return naoHa();
    if (!admin) return proibido(QStringLiteral("Só administradores ensinam a IA da equipe."));
    const QString id = corpo.value(QStringLiteral("id")).toString();
    QJsonObject x{{QStringLiteral("pergunta"), corpo.value(QStringLiteral("pergunta")).toString()},
                  {QStringLiteral("resposta"), corpo.value(QStringLiteral("resposta")).toString()},
                  {QStringLiteral("criado_por"), _nome(eu.id)}};
    // An id in the body means replace that entry, no id means add one. An unknown id ends in 404
    // and is not turned into a new entry.
    if (!id.isEmpty()) {
      for (QJsonObject &y : e.memoria)
        if (y.value(QStringLiteral("id")).toString() == id) {
          // `x` was built without an id and replaces the whole entry, so the id must be put back
          // first. `criado_por` then names whoever edited last.
          x[QStringLiteral("id")] = id;
          y = x;
          return ok({{QStringLiteral("id"), id}});
        }
      return naoHa();
    }
    x[QStringLiteral("id")] = idNovo();
    e.memoria << x;
    return ok({{QStringLiteral("id"), x.value(QStringLiteral("id"))}});
  }
  if (s[0] == u"uso" && m == "GET") {
    QJsonArray a;
    // A team with no usage set reads as an empty list, so the answer is {"data":[]} and not an
    // error.
    for (const QJsonObject &x : _usoDaEquipe.value(e.id)) a.append(x);
    return ok({{QStringLiteral("data"), a}});
  }
  return std::nullopt;
}

// `s` needs at least one segment, since s[0] is read before any size check. Whatever matches no
// branch ends in 404.
Saida EquipeFalsa::_doEspaco(const QByteArray &m, const QStringList &s, const QJsonObject &corpo, const Pessoa &eu) {
  if (s[0] == u"conhecidos" && s.size() == 1 && m == "GET") {
    // Everyone who shares a team with the caller, once each.
    QJsonArray a;
    // Starts with the caller, who is thus left out of the list. With teams {me, b} and {me, b, c}
    // the answer is b, then c: b is skipped the second time.
    QSet<QString> vistos{eu.id};
    for (const Equipe &e : std::as_const(_equipes)) {
      if (papelDe(e.id, eu.id).isEmpty()) continue;
      for (const Membro &x : e.membros)
        if (!vistos.contains(x.userId)) {
          vistos.insert(x.userId);
          a.append(QJsonObject{{QStringLiteral("id"), x.userId}, {QStringLiteral("nome"), _nome(x.userId)}});
        }
    }
    return ok({{QStringLiteral("data"), a}});
  }
  if (s[0] == u"tarefa" && s.size() == 2 && m == "PATCH") {
    const QString estado = corpo.value(QStringLiteral("estado")).toString();
    // Checked before the search, so an unknown state gets 400 even when the task does not exist.
    if (!estados().contains(estado)) return ruim(QStringLiteral("Estado desconhecido."));
    for (Equipe &e : _equipes) {
      if (papelDe(e.id, eu.id).isEmpty()) continue;
      for (qsizetype i = 0; i < e.tarefas.size(); ++i) {
        // toObject() gives a copy; the change reaches the team only through the write back to
        // e.tarefas[i].
        QJsonObject t = e.tarefas[i].toObject();
        if (t.value(QStringLiteral("id")).toString() != s[1]) continue;
        t[QStringLiteral("estado")] = estado;
        e.tarefas[i] = t;
        return ok();
      }
    }
    return naoHa();
  }
  if (s[0] == u"memoria" && s.size() == 2 && m == "DELETE") {
    for (Equipe &e : _equipes) {
      const QString papel = papelDe(e.id, eu.id);
      for (const QJsonObject &x : std::as_const(e.memoria)) {
        if (x.value(QStringLiteral("id")).toString() != s[1]) continue;
        // Someone outside the team gets 404, as if the entry did not exist, while a plain member,
        // who can read it anyway, gets 403.
        if (papel != u"dono" && papel != u"admin") return papel.isEmpty() ? naoHa() : proibido(QStringLiteral("Só administradores apagam a memória."));
        // Changes the list being walked, so the return must follow at once. The lambda compares
        // with s[1] and not with `x`, which refers into that list.
        e.memoria.removeIf([&](const QJsonObject &y) { return y.value(QStringLiteral("id")).toString() == s[1]; });
        return ok();
      }
    }
    return naoHa();
  }
  if (s[0] == u"compartilhar" && s.size() == 1 && m == "POST") {
    QStringList pessoas;
    // Empty ids, the caller, repeats and people that `pessoa` does not know are dropped without an
    // error. ["b","b","","c"] becomes b and c, and the limit below counts what is left.
    for (const QJsonValue &v : corpo.value(QStringLiteral("pessoas")).toArray())
      if (!v.toString().isEmpty() && v.toString() != eu.id && (!pessoa || pessoa(v.toString())) &&
          !pessoas.contains(v.toString()))
        pessoas << v.toString();
    // Three others plus the sharer make the four.
    if (pessoas.size() > 3) return ruim(QStringLiteral("Uma conversa compartilhada tem até 4 pessoas."));
    Equipe *minha = &_equipePessoalDe(eu.id);
    // _naSala asks for a role in the team as well as a place in the room, so without this the
    // invited people could not open the chat.
    for (const QString &p : pessoas)
      if (papelDe(minha->id, p).isEmpty()) minha->membros << Membro{p, QStringLiteral("membro")};
    // `false` keeps the room to the people listed: the personal team also gathers those from the
    // owner's other shared chats.
    Saida r = _salaDeIa(*minha, corpo, eu, pessoas, false);
    if (r.status != 200) return r;
    const QJsonObject criada = QJsonDocument::fromJson(r.corpo).object();
    return ok({{QStringLiteral("sala"), QJsonObject{{QStringLiteral("id"), criada.value(QStringLiteral("id"))}}},
               {QStringLiteral("equipe_id"), minha->id}});
  }
  return naoHa();
}

// The result refers into `_equipes`; fetch it again after anything that may add a team.
EquipeFalsa::Equipe &EquipeFalsa::_equipePessoalDe(const QString &userId) {
  // One team of people per sharer, kept out of its team list.
  for (Equipe &e : _equipes)
    if (e.pessoal && papelDe(e.id, userId) == u"dono") return e;
  Equipe *e = _equipe(criarEquipe(userId, QStringLiteral("Pessoas de ") + _nome(userId)));
  // The loop above looks for this flag. Without it the next share would not find the team and
  // would make another.
  e->pessoal = true;
  return *e;
}

// Does what POST `compartilhar` does, without its filter and its limit of four. A blank title
// makes _salaDeIa answer with an error body that has no id, so the result is then an empty string.
QString EquipeFalsa::criarConversaPessoal(const QString &donoId, const QString &titulo, const QStringList &pessoas) {
  Equipe &minha = _equipePessoalDe(donoId);
  for (const QString &p : pessoas)
    if (papelDe(minha.id, p).isEmpty()) minha.membros << Membro{p, QStringLiteral("membro")};
  const Pessoa eu{donoId, _nome(donoId), {}};
  const Saida r = _salaDeIa(minha, {{QStringLiteral("titulo"), titulo}}, eu, pessoas, false);
  return QJsonDocument::fromJson(r.corpo).object().value(QStringLiteral("id")).toString();
}

QString EquipeFalsa::equipeDaSala(const QString &sala) const {
  const Sala *s = _sala(sala);
  return s ? s->equipeId : QString();
}

// `levar` moves a shared chat from its personal team into a real one; any other `acao` is taken as
// the way back.
Saida EquipeFalsa::_levarOuTirar(Sala &sala, const QString &acao, const QJsonObject &corpo, const Pessoa &eu) {
  const Equipe *daSala = _equipe(sala.equipeId);
  const bool pessoal = daSala && daSala->pessoal;
  if (sala.tipo != u"ia") return ruim(QStringLiteral("Só conversas de IA mudam de equipe."));
  if (acao == u"levar") {
    if (!pessoal) return ruim(QStringLiteral("Esta conversa já é de uma equipe."));
    if (sala.criador != eu.id) return proibido(QStringLiteral("Só quem compartilhou leva a conversa para uma equipe."));
    const QString destino = corpo.value(QStringLiteral("equipe_id")).toString();
    const Equipe *e = _equipe(destino);
    // An unknown team, a personal one and one the caller is not in all get the same 404.
    if (!e || e->pessoal || papelDe(destino, eu.id).isEmpty()) return naoHa();
    QStringList membros{eu.id};
    for (const QJsonValue &v : corpo.value(QStringLiteral("membros")).toArray())
      if (!papelDe(destino, v.toString()).isEmpty() && !membros.contains(v.toString())) membros << v.toString();
    sala.equipeId = destino;
    // With nobody accepted besides the caller, the chat opens to the whole team; with b accepted
    // it stays with the caller and b.
    sala.todaEquipe = membros.size() == 1;
    sala.membros = sala.todaEquipe ? QStringList() : membros;
    // _membrosDaSala takes `fora` away from any list, so people who left earlier would stay shut
    // out in the new team.
    sala.fora.clear();
    _mudar(sala);
    return ok();
  }
  // Out of its team: the owner's alone again, with the whole history.
  if (pessoal) return ruim(QStringLiteral("Esta conversa não é de uma equipe."));
  const QString papel = papelDe(sala.equipeId, eu.id);
  if (sala.criador != eu.id && papel != u"dono" && papel != u"admin")
    return proibido(QStringLiteral("Só quem gerencia a conversa a tira da equipe."));
  // Owner and id are copied and the room is looked up again below, because _equipePessoalDe may
  // create a team in between. The chat goes back to its creator, even when an admin is the one who
  // takes it out.
  const QString dono = sala.criador;
  const QString salaId = sala.id;
  const QString equipeDoDono = _equipePessoalDe(dono).id;
  Sala *s = _sala(salaId);
  s->equipeId = equipeDoDono;
  s->todaEquipe = false;
  s->membros = QStringList{dono};
  s->fora.clear();
  _mudar(*s);
  return ok();
}

// Creates an AI room and fills it with the messages of an existing chat. `toda` opens it to the
// whole team; otherwise the caller comes first, then `membros` without repeats.
Saida EquipeFalsa::_salaDeIa(Equipe &e, const QJsonObject &corpo, const Pessoa &eu, const QStringList &membros,
                             bool toda) {
  const QString titulo = corpo.value(QStringLiteral("titulo")).toString().trimmed();
  if (titulo.isEmpty()) return ruim(QStringLiteral("Dê um assunto à conversa."));
  // The title is checked before this, so a refusal creates no room. criarSala stores no members
  // for an AI room, hence the list set below.
  const QString id = criarSala(e.id, eu.id, QStringLiteral("ia"), titulo);
  Sala *s = _sala(id);
  s->todaEquipe = toda;
  if (!toda) {
    s->membros = QStringList{eu.id};
    for (const QString &x : membros)
      if (!s->membros.contains(x)) s->membros << x;
  }
  s->origem = corpo.value(QStringLiteral("origem")).toString();
  s->modo = corpo.value(QStringLiteral("modo")).toString();
  const QString modelo = corpo.value(QStringLiteral("modelo")).toString();
  if (!modelo.isEmpty()) s->modelo = modelo;
  const QString nome = _nome(eu.id);
  for (const QJsonValue &v : corpo.value(QStringLiteral("mensagens")).toArray()) {
    const QJsonObject x = v.toObject();
    // Only "assistant" counts as the AI; any other role becomes a prompt by the caller. All are
    // stored as "pronta" and none enters the queue, so nothing is answered again.
    const bool ia = x.value(QStringLiteral("papel")).toString() == u"assistant";
    s->mensagens << QJsonObject{{QStringLiteral("id"), idNovo()},
                                {QStringLiteral("ordem"), ++s->ordem},
                                {QStringLiteral("tipo"), ia ? QStringLiteral("ia") : QStringLiteral("prompt")},
                                {QStringLiteral("estado"), QStringLiteral("pronta")},
                                {QStringLiteral("texto"), x.value(QStringLiteral("texto")).toString()},
                                {QStringLiteral("autor_id"), ia ? QStringLiteral("ia") : eu.id},
                                {QStringLiteral("autor_nome"), ia ? QStringLiteral("IA") : nome},
                                {QStringLiteral("criada_em"), _agora()},
                                {QStringLiteral("_seq"), _seq + 1}};
  }
  // The sharer has seen it all. Without this the copied AI answers would show up as unread for
  // them.
  Leitura &l = s->leituras[eu.id];
  l.vista = l.entregue = s->ordem;
  _mudar(*s);
  return ok({{QStringLiteral("id"), id}});
}

// Makes a task when a reply in a channel says "cuida disso" and mentions someone of the team.
// postar calls it and announces the change afterwards.
void EquipeFalsa::_tarefaDaResposta(const Sala &s, const QJsonObject &m) {
  if (s.tipo != u"canal" || m.value(QStringLiteral("responde_a")).toString().isEmpty()) return;
  if (!m.value(QStringLiteral("texto")).toString().contains(QStringLiteral("cuida disso"), Qt::CaseInsensitive)) return;
  Equipe *e = _equipe(s.equipeId);
  if (!e) return;
  const QString respondida = m.value(QStringLiteral("responde_a")).toString();
  QString titulo;
  for (const QJsonObject &x : s.mensagens)
    if (x.value(QStringLiteral("id")).toString() == respondida) titulo = x.value(QStringLiteral("texto")).toString();
  // The title is the first line of the answered message: "Trocar o banner\nurgente" gives "Trocar
  // o banner". If that message is not found the title is empty and no task is made.
  titulo = titulo.section(u'\n', 0, 0).trimmed();
  if (titulo.isEmpty()) return;
  for (const QJsonValue &v : m.value(QStringLiteral("mencoes")).toArray()) {
    const QString r = v.toString();
    // Mentions from outside the team are skipped and the first valid one ends the loop, so one
    // reply makes at most one task.
    if (papelDe(e->id, r).isEmpty()) continue;
    e->tarefas.append(QJsonObject{{QStringLiteral("id"), idNovo()},
                                  {QStringLiteral("titulo"), titulo},
                                  {QStringLiteral("estado"), QStringLiteral("aberta")},
                                  {QStringLiteral("sala_id"), s.id},
                                  {QStringLiteral("mensagem_id"), respondida},
                                  {QStringLiteral("responsavel_id"), r},
                                  {QStringLiteral("responsavel_nome"), _nome(r)},
                                  {QStringLiteral("criada_por"), m.value(QStringLiteral("autor_id"))}});
    return;
  }
}
