// The rooms of the team stand-in: the four kinds, the two long polls, sending
// with its cid, read and delivery marks, typing, reactions, attachments and
// the prompt queue of a shared AI room with its scripted AI.
#include "tools/servico/equipe_falsa.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <algorithm>
#include <memory>

namespace {

using Saida = EquipeFalsa::Saida;

QByteArray js(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }
// With no argument the body is {"ok":true}.
Saida ok(const QJsonObject &o = {{QStringLiteral("ok"), true}}) { return {200, js(o)}; }
Saida falha(int status, const QString &tipo, const QString &mensagem) {
  return {status, js({{QStringLiteral("error"),
                       QJsonObject{{QStringLiteral("message"), mensagem}, {QStringLiteral("type"), tipo}}}})};
}
// Also the answer for rooms, messages and queue entries that exist but are closed to the caller,
// so that the reply does not give them away.
Saida naoHa() { return falha(404, QStringLiteral("not_found"), QStringLiteral("Não encontrado.")); }
Saida ruim(const QString &m) { return falha(400, QStringLiteral("invalid_request"), m); }
Saida proibido(const QString &m) { return falha(403, QStringLiteral("forbidden"), m); }

// Sixteen random bytes as 32 hex digits, used for rooms, messages, attachments and queue entries.
QString idNovo() {
  quint32 b[4];
  QRandomGenerator::system()->fillRange(b, 4);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(b), 16).toHex());
}

// Goes by what follows the last dot, in any case: "foto.final.JPG" gives image/jpeg. A name
// without a dot, or with another ending, gets the generic type.
QString tipoDoAnexo(const QString &nome) {
  const QString ext = nome.contains(u'.') ? nome.section(u'.', -1).toLower() : QString();
  if (ext == u"png") return QStringLiteral("image/png");
  if (ext == u"jpg" || ext == u"jpeg") return QStringLiteral("image/jpeg");
  return QStringLiteral("application/octet-stream");
}

// Private mark on each stored message: the sequence number of its last change, which
// _respostaDaSala compares with `desde`. Whoever adds or edits a message sets it to _seq + 1 and
// then calls _mudar, which brings `_seq` to that number. A message edited without a new mark would
// be missing from the next partial answer. It is removed before a message is handed out.
const QString kSeq = QStringLiteral("_seq");

} // namespace

// Points into `_salasGuardadas`, so it holds only until a room is added or removed. Code that runs
// later, such as the long polls, keeps the id and looks the room up again.
EquipeFalsa::Sala *EquipeFalsa::_sala(const QString &id) {
  for (Sala &s : _salasGuardadas)
    if (s.id == id) return &s;
  return nullptr;
}
const EquipeFalsa::Sala *EquipeFalsa::_sala(const QString &id) const {
  return const_cast<EquipeFalsa *>(this)->_sala(id);
}

// Who is in the room now. Whole-team channels and AI rooms follow the team's own list, so a new
// team member appears without any change to the room; other rooms use `membros`. `fora` is taken
// from both: team {a, b, c} with b in `fora` gives a and c.
QStringList EquipeFalsa::_membrosDaSala(const Sala &s) const {
  QStringList r;
  if ((s.tipo == u"canal" || s.tipo == u"ia") && s.todaEquipe) {
    if (const Equipe *e = _equipe(s.equipeId))
      for (const Membro &m : e->membros) r << m.userId;
  } else {
    r = s.membros;
  }
  r.removeIf([&](const QString &u) { return s.fora.contains(u); });
  return r;
}

// Both are needed: someone who lost their role in the team loses the room too, even while still
// named in `membros`.
bool EquipeFalsa::_naSala(const Sala &s, const QString &userId) const {
  return _membrosDaSala(s).contains(userId) && !papelDe(s.equipeId, userId).isEmpty();
}

// One counter serves all rooms: with `_seq` at 7 the room gets 8, and a poll holding 7 sees news.
// Call it last, once the room is complete, since `aoMudar` runs inside it.
void EquipeFalsa::_mudar(Sala &s) {
  s.seq = ++_seq;
  if (aoMudar) aoMudar();
}

QString EquipeFalsa::criarSala(const QString &equipe, const QString &criador, const QString &tipo,
                               const QString &nome, const QStringList &membros) {
  Sala s;
  s.id = idNovo();
  s.equipeId = equipe;
  s.tipo = tipo;
  s.nome = nome;
  s.criador = criador;
  // Only these two kinds keep the list given; for the others `membros` is ignored here. Repeats
  // are dropped, so a direct room with oneself has a single member, which _salas relies on to find
  // it again.
  if (tipo == u"grupo" || tipo == u"direta") {
    s.membros << criador;
    for (const QString &m : membros)
      if (!s.membros.contains(m)) s.membros << m;
  }
  _salasGuardadas << s;
  _mudar(_salasGuardadas.last());
  return s.id;
}

// The room as `eu` sees it: unread count, preferences, rights and, in a direct room, even the name
// depend on the viewer.
QJsonObject EquipeFalsa::_salaJson(const Sala &s, const QString &eu) const {
  const QStringList membros = _membrosDaSala(s);
  const Leitura minha = s.leituras.value(eu);
  qint64 naoLidas = 0;
  std::optional<QJsonObject> ultima;
  for (const QJsonObject &m : s.mensagens) {
    const QString autor = m.value(QStringLiteral("autor_id")).toString();
    // Counts what others wrote after the viewer's mark. With `vista` at 3, messages 4 and 6 from
    // others and 5 from the viewer give 2. Prompts still waiting in the queue count as well.
    if (autor != eu && m.value(QStringLiteral("ordem")).toInteger() > minha.vista) ++naoLidas;
    // A prompt still in the queue does not become the room's last message; the preview stays with
    // the one before it.
    if (m.value(QStringLiteral("estado")).toString() != u"na_fila") ultima = m;
  }
  QJsonArray pessoas, ids;
  for (const QString &u : membros) {
    ids.append(u);
    pessoas.append(QJsonObject{{QStringLiteral("id"), u}, {QStringLiteral("nome"), _nome(u)}});
  }
  const QString papel = papelDe(s.equipeId, eu);
  // The same rule is written out in _pessoasJson and _daSala. Change the three together, or the
  // client will offer actions that get refused.
  const bool gerencia = papel == u"dono" || papel == u"admin" || s.criador == eu;
  const Equipe *e = _equipe(s.equipeId);
  const Sala::Prefs prefs = s.prefs.value(eu);
  // -1 is muted with no end, 0 is not muted, and any other value is the time in seconds when it
  // ends.
  const bool muda = prefs.silenciadaAte == -1 || prefs.silenciadaAte > _agora();
  QJsonObject o{{QStringLiteral("id"), s.id},
                {QStringLiteral("tipo"), s.tipo},
                {QStringLiteral("nome"), s.nome},
                {QStringLiteral("descricao"), s.descricao},
                {QStringLiteral("equipe_id"), s.equipeId},
                {QStringLiteral("equipe_nome"), e ? e->nome : QString()},
                {QStringLiteral("nao_lidas"), naoLidas},
                {QStringLiteral("silenciada"), muda},
                {QStringLiteral("fixada"), prefs.fixada},
                {QStringLiteral("arquivada"), prefs.arquivada},
                {QStringLiteral("arquivada_sala"), s.arquivadaSala},
                {QStringLiteral("meu_papel"), papel},
                {QStringLiteral("meu_papel_equipe"), papel},
                {QStringLiteral("dono_conversa"), s.criador},
                {QStringLiteral("dono_conversa_nome"), _nome(s.criador)},
                {QStringLiteral("sou_dono_conversa"), s.criador == eu},
                {QStringLiteral("total_pessoas"), membros.size()},
                {QStringLiteral("origem"), s.origem},
                {QStringLiteral("pessoal"), e && e->pessoal},
                {QStringLiteral("toda_equipe"), (s.tipo == u"canal" || s.tipo == u"ia") && s.todaEquipe},
                {QStringLiteral("pode_excluir"), gerencia && s.tipo != u"direta"},
                {QStringLiteral("pode_gerenciar"), gerencia},
                {QStringLiteral("pode_configurar"), gerencia},
                {QStringLiteral("membros"), ids},
                {QStringLiteral("pessoas"), pessoas},
                {QStringLiteral("leitura"), QJsonObject{{QStringLiteral("vista"), minha.vista},
                                                        {QStringLiteral("entregue"), minha.entregue}}},
                {QStringLiteral("atividade"), ultima ? ultima->value(QStringLiteral("criada_em")).toInteger() : 0}};
  // A room with nothing to show has no `ultima` key at all, and its `atividade` is 0.
  if (ultima)
    o[QStringLiteral("ultima")] = QJsonObject{{QStringLiteral("id"), ultima->value(QStringLiteral("id"))},
                                              {QStringLiteral("texto"), ultima->value(QStringLiteral("texto"))},
                                              {QStringLiteral("autor"), ultima->value(QStringLiteral("autor_nome"))},
                                              {QStringLiteral("autor_id"), ultima->value(QStringLiteral("autor_id"))},
                                              {QStringLiteral("minha"), ultima->value(QStringLiteral("autor_id")) == eu},
                                              {QStringLiteral("quando"), ultima->value(QStringLiteral("criada_em"))}};
  if (!s.foto.isEmpty())
    // Under the base address, as a member's photo; a new path with each change.
    o[QStringLiteral("foto")] = QString(QStringLiteral("/qb/equipe/sala/") + s.id + QStringLiteral("/foto/") + QString::number(s.seq));
  // A direct room has no name of its own: a sees b's name and b sees a's. With the AI in it, the
  // AI is the contact and does not count as online.
  if (s.tipo == u"direta") {
    QString outro;
    for (const QString &u : membros)
      if (u != eu) outro = u;
    if (s.membros.contains(QStringLiteral("ia"))) outro = QStringLiteral("ia");
    const bool ia = outro == u"ia";
    o[QStringLiteral("nome")] = ia ? QStringLiteral("IA da equipe") : _nome(outro);
    o[QStringLiteral("contato")] = QJsonObject{{QStringLiteral("id"), outro},
                                               {QStringLiteral("nome"), o.value(QStringLiteral("nome"))},
                                               {QStringLiteral("online"), !ia && s.vendo.value(outro) > 0},
                                               {QStringLiteral("visto_em"), s.leituras.value(outro).vistaEm}};
  }
  if (s.tipo == u"ia") {
    o[QStringLiteral("onde")] = s.onde;
    o[QStringLiteral("host_nome")] = s.host.isEmpty() ? QString() : _nome(s.host);
    o[QStringLiteral("modelo")] = s.modelo;
    // Without the first test an empty host would be compared with the viewer's id.
    o[QStringLiteral("sou_host")] = !s.host.isEmpty() && s.host == eu;
    o[QStringLiteral("pc_disponivel")] = s.onde == u"pc";
    o[QStringLiteral("reserva_nuvem")] = s.reservaNuvem;
    o[QStringLiteral("pausada")] = s.pausada;
  }
  return o;
}

// Marks as delivered all that `userId` can see, in one room when `so` is given and in every room
// otherwise. Both long polls call it first, because fetching is what counts as delivery here.
void EquipeFalsa::_entregarA(const QString &userId, Sala *so) {
  const qint64 agora = _agora();
  for (Sala &s : _salasGuardadas) {
    if (so && &s != so) continue;
    if (!_naSala(s, userId) || s.mensagens.isEmpty()) continue;
    // Takes the last message to have the highest `ordem`, so messages must be appended in that
    // order.
    const qint64 maior = s.mensagens.last().value(QStringLiteral("ordem")).toInteger();
    Leitura &l = s.leituras[userId];
    // With nothing new it must not reach _mudar: each poll would then move `_seq`, wake the other
    // polls and set off the next round.
    if (maior <= l.entregue) continue;
    l.entregue = maior;
    l.entregueEm = agora;
    _mudar(s);
  }
}

// With `desde` 0 all messages go out and `completo` is true; otherwise just those changed since.
// With `desde` 10, a message marked 9 stays out and one marked 11 goes, be it new or an old one
// edited. Read marks, queue and presence are sent whole each time, as they have no marks of their
// own.
QJsonObject EquipeFalsa::_respostaDaSala(Sala &s, const QString &eu, qint64 desde) {
  QJsonArray mensagens, fila, presenca;
  for (const QJsonObject &m : s.mensagens)
    if (desde == 0 || m.value(kSeq).toInteger() > desde) {
      QJsonObject c = m;
      c.remove(kSeq);
      mensagens.append(c);
    }
  QJsonObject leituras, vistas;
  for (const QString &u : _membrosDaSala(s)) {
    const Leitura l = s.leituras.value(u);
    leituras[u] = QJsonObject{{QStringLiteral("vista"), l.vista},
                              {QStringLiteral("vista_em"), l.vistaEm},
                              {QStringLiteral("entregue"), l.entregue},
                              {QStringLiteral("entregue_em"), l.entregueEm}};
    vistas[u] = l.vista;
  }
  for (const QJsonObject &f : s.fila) fila.append(f);
  const qint64 agora = _agora();
  for (const QString &u : _membrosDaSala(s)) {
    // The viewer is left out: their own open poll would otherwise show them as watching.
    if (u == eu) continue;
    const qint64 ate = s.digitandoAte.value(u);
    const bool digitando = ate > agora;
    const bool vendo = s.vendo.value(u) > 0;
    if (!digitando && !vendo) continue;
    QJsonObject p{{QStringLiteral("user_id"), u}, {QStringLiteral("nome"), _nome(u)},
                  {QStringLiteral("digitando"), digitando}, {QStringLiteral("vendo"), vendo}};
    // Seconds left and not a time of day, so the client's clock does not matter: until 105 at 100
    // gives 5.
    if (digitando) p[QStringLiteral("digitando_por")] = ate - agora;
    presenca.append(p);
  }
  // `seq` is the number to send back as the next `desde`. It is the common counter, so it may be
  // ahead of this room's own.
  return {{QStringLiteral("completo"), desde == 0},
          {QStringLiteral("mensagens"), mensagens},
          {QStringLiteral("leituras"), leituras},
          {QStringLiteral("seq"), _seq},
          {QStringLiteral("fila"), fila},
          {QStringLiteral("presenca"), presenca},
          {QStringLiteral("vistas"), vistas},
          {QStringLiteral("sala"), _salaJson(s, eu)}};
}

// Every room the person is in, across teams. The total adds up all their unread counts, with muted
// and archived rooms included.
QJsonObject EquipeFalsa::_caixa(const QString &eu) {
  QJsonArray conversas;
  qint64 total = 0;
  for (const Sala &s : std::as_const(_salasGuardadas))
    if (_naSala(s, eu)) {
      const QJsonObject o = _salaJson(s, eu);
      total += o.value(QStringLiteral("nao_lidas")).toInteger();
      conversas.append(o);
    }
  return {{QStringLiteral("conversas"), conversas},
          {QStringLiteral("seq"), _seq},
          {QStringLiteral("convites"), QJsonArray()},
          {QStringLiteral("nao_lidas"), total}};
}

// Builds an answer that is asked for again until it is ready. `quandoPronta` gives std::nullopt
// while `mudou` says no; with `fim` true it answers anyway, so a poll that runs out of time still
// gets the current state. `resposta` runs at that moment, not when the request came in.
Saida EquipeFalsa::_longa(std::function<QJsonObject()> resposta, std::function<bool()> mudou, qint64 esperaS,
                          std::function<void()> aoSoltar) {
  Saida s;
  // Seconds held to 0 to 30, then milliseconds: 45 becomes 30000, and a missing or negative wait
  // becomes 0.
  s.esperaMs = int(std::clamp<qint64>(esperaS, 0, 30) * 1000);
  s.quandoPronta = [resposta = std::move(resposta), mudou = std::move(mudou)](bool fim) -> std::optional<Saida> {
    if (!fim && !mudou()) return std::nullopt;
    return ok(resposta());
  };
  s.aoSoltar = std::move(aoSoltar);
  return s;
}

// GET lists the team's rooms open to the caller, as a bare array with no `data` key around it.
// POST creates one, with rules that depend on `tipo`.
Saida EquipeFalsa::_salas(Equipe &e, const QByteArray &m, const QJsonObject &corpo, const Pessoa &eu) {
  if (m == "GET") {
    QJsonArray r;
    for (const Sala &s : std::as_const(_salasGuardadas))
      if (s.equipeId == e.id && _naSala(s, eu.id)) r.append(_salaJson(s, eu.id));
    return {200, QJsonDocument(r).toJson(QJsonDocument::Compact)};
  }
  if (m != "POST") return naoHa();
  const QString tipo = corpo.value(QStringLiteral("tipo")).toString();
  const QString papel = papelDe(e.id, eu.id);
  if (tipo == u"canal") {
    if (papel != u"dono" && papel != u"admin") return proibido(QStringLiteral("Só administradores criam canais."));
    const QString nome = corpo.value(QStringLiteral("nome")).toString().trimmed();
    if (nome.isEmpty()) return ruim(QStringLiteral("Dê um nome ao canal."));
    return ok({{QStringLiteral("id"), criarSala(e.id, eu.id, tipo, nome)}});
  }
  // Either key marks a chat that already exists and is being brought in, so _salaDeIa copies its
  // messages. Without them an AI room starts empty through criarSala.
  if (tipo == u"ia" && (corpo.contains(QStringLiteral("mensagens")) || corpo.contains(QStringLiteral("origem")))) {
    QStringList membros;
    for (const QJsonValue &v : corpo.value(QStringLiteral("membros")).toArray())
      if (!papelDe(e.id, v.toString()).isEmpty()) membros << v.toString();
    // With no valid member named, the last argument is true and the room is for the whole team.
    return _salaDeIa(e, corpo, eu, membros, membros.isEmpty());
  }
  if (tipo == u"ia") {
    const QString titulo = corpo.value(QStringLiteral("titulo")).toString().trimmed();
    if (titulo.isEmpty()) return ruim(QStringLiteral("Dê um assunto à conversa."));
    return ok({{QStringLiteral("id"), criarSala(e.id, eu.id, tipo, titulo)}});
  }
  if (tipo == u"grupo") {
    const QString nome = corpo.value(QStringLiteral("nome")).toString().trimmed();
    QStringList membros;
    for (const QJsonValue &v : corpo.value(QStringLiteral("membros")).toArray())
      if (!papelDe(e.id, v.toString()).isEmpty()) membros << v.toString();
    // Ids from outside the team were dropped above, so a list made up of them alone is refused
    // just like an empty one.
    if (nome.isEmpty() || membros.isEmpty()) return ruim(QStringLiteral("Dê um nome e escolha alguém."));
    return ok({{QStringLiteral("id"), criarSala(e.id, eu.id, tipo, nome, membros)}});
  }
  if (tipo == u"direta") {
    const QString com = corpo.value(QStringLiteral("com")).toString();
    // The AI has no role in the team, hence the exception for it.
    if (com != u"ia" && papelDe(e.id, com).isEmpty()) return ruim(QStringLiteral("Essa pessoa não é da equipe."));
    // A second request for the same pair gets the existing room. When `com` is the caller, both
    // membership tests pass for any of their direct rooms, so the size of 1 is what picks the room
    // with oneself and not, say, {a, b}.
    for (const Sala &s : std::as_const(_salasGuardadas))
      if (s.equipeId == e.id && s.tipo == u"direta" && s.membros.contains(eu.id) && s.membros.contains(com) &&
          (com != eu.id || s.membros.size() == 1))
        return ok({{QStringLiteral("id"), s.id}});
    return ok({{QStringLiteral("id"), criarSala(e.id, eu.id, tipo, QString(), {com})}});
  }
  return ruim(QStringLiteral("Tipo de conversa desconhecido."));
}

// Stores a message as if `autorId` had sent it and returns it without the private mark, or an
// empty object for an unknown room. It does not check that the author is in the room; _daSala does
// so before calling.
QJsonObject EquipeFalsa::postar(const QString &salaId, const QString &autorId, const QJsonObject &corpo) {
  Sala *s = _sala(salaId);
  if (!s) return {};
  const QString cid = corpo.value(QStringLiteral("cid")).toString();
  // A resend with the same `cid` returns the stored message and changes nothing, so a client may
  // retry after a lost answer without posting twice. Messages without a `cid` are not compared.
  if (!cid.isEmpty())
    for (const QJsonObject &m : std::as_const(s->mensagens))
      if (m.value(QStringLiteral("cid")).toString() == cid) {
        QJsonObject c = m;
        c.remove(kSeq);
        return c;
      }
  QJsonArray anexos;
  for (const QJsonValue &v : corpo.value(QStringLiteral("anexos")).toArray()) {
    const QJsonObject a = v.toObject();
    const QByteArray bytes = QByteArray::fromBase64(a.value(QStringLiteral("base64")).toString().toLatin1());
    const QString id = idNovo();
    QString tipo = a.value(QStringLiteral("tipo")).toString();
    if (tipo.isEmpty()) tipo = tipoDoAnexo(a.value(QStringLiteral("nome")).toString());
    // The bytes stay here; the message carries just the id, name, type and decoded size, which
    // keeps poll answers small.
    _anexos[id] = {bytes, tipo.toUtf8()};
    anexos.append(QJsonObject{{QStringLiteral("id"), id},
                              {QStringLiteral("nome"), a.value(QStringLiteral("nome"))},
                              {QStringLiteral("tipo"), tipo},
                              {QStringLiteral("tamanho"), bytes.size()}});
  }
  // In an AI room whatever a person sends is a prompt.
  const bool ia = s->tipo == u"ia";
  QJsonObject m{{QStringLiteral("id"), idNovo()},
                {QStringLiteral("cid"), cid},
                {QStringLiteral("ordem"), ++s->ordem},
                {QStringLiteral("tipo"), ia ? QStringLiteral("prompt") : QStringLiteral("texto")},
                {QStringLiteral("texto"), corpo.value(QStringLiteral("texto")).toString()},
                {QStringLiteral("autor_id"), autorId},
                {QStringLiteral("autor_nome"), _nome(autorId)},
                {QStringLiteral("criada_em"), _agora()},
                {QStringLiteral("anexos"), anexos},
                {QStringLiteral("reacoes"), QJsonObject()},
                {QStringLiteral("mencoes"), corpo.value(QStringLiteral("mencoes"))}};
  if (corpo.contains(QStringLiteral("responde_a")))
    m[QStringLiteral("responde_a")] = corpo.value(QStringLiteral("responde_a"));
  if (ia) {
    m[QStringLiteral("estado")] = QStringLiteral("na_fila");
    // The size is read before the append: with one entry running and one waiting, the new one gets
    // position 3. The entry points to its message by `mensagem_id`, which iaComecar, iaTerminar
    // and cancelling use to find the prompt.
    s->fila << QJsonObject{{QStringLiteral("id"), idNovo()},
                           {QStringLiteral("estado"), QStringLiteral("na_fila")},
                           {QStringLiteral("posicao"), s->fila.size() + 1},
                           {QStringLiteral("autor_id"), autorId},
                           {QStringLiteral("autor_nome"), _nome(autorId)},
                           {QStringLiteral("mensagem_id"), m.value(QStringLiteral("id"))}};
  }
  // Sending implies having read up to here, so the author's marks jump to the new message, and
  // their typing sign goes out with it.
  Leitura &l = s->leituras[autorId];
  l.vista = l.entregue = s->ordem;
  l.vistaEm = l.entregueEm = _agora();
  s->digitandoAte.remove(autorId);
  // Runs before the message is stored and before _mudar, so a task made here is already in place
  // when the polls wake.
  _tarefaDaResposta(*s, m);
  m[kSeq] = _seq + 1;
  s->mensagens << m;
  _mudar(*s);
  m.remove(kSeq);
  return m;
}

// Stores the object as given, with no id, order or author filled in and no `cid` check. The room's
// `ordem` does not move, so the caller has to supply an order that fits.
void EquipeFalsa::inserirBruta(const QString &salaId, const QJsonObject &mensagem) {
  Sala *s = _sala(salaId);
  if (!s) return;
  QJsonObject m = mensagem;
  m[kSeq] = _seq + 1;
  s->mensagens << m;
  _mudar(*s);
}

// Fills a room in one go: all messages share one mark and a single _mudar follows, so the polls
// wake once and not `quantas` times. zero or less adds no message, but still announces a change.
void EquipeFalsa::encherSala(const QString &salaId, const QString &autorId, int quantas) {
  Sala *s = _sala(salaId);
  if (!s) return;
  const QString nome = _nome(autorId);
  s->mensagens.reserve(s->mensagens.size() + quantas);
  for (int i = 0; i < quantas; ++i)
    s->mensagens << QJsonObject{{QStringLiteral("id"), idNovo()},
                                {QStringLiteral("ordem"), ++s->ordem},
                                {QStringLiteral("tipo"), QStringLiteral("texto")},
                                {QStringLiteral("texto"), QStringLiteral("Mensagem número %1 da sala cheia.").arg(i + 1)},
                                {QStringLiteral("autor_id"), autorId},
                                {QStringLiteral("autor_nome"), nome},
                                {QStringLiteral("criada_em"), _agora()},
                                {kSeq, _seq + 1}};
  _mudar(*s);
}

void EquipeFalsa::tirarDaSala(const QString &salaId, const QString &userId) {
  if (Sala *s = _sala(salaId)) {
    // Works for whole-team rooms too, where there is no list to remove the person from. A poll
    // they hold open then ends in 404.
    s->fora.insert(userId);
    _mudar(*s);
  }
}

// The mark moves forward only. A repeated or late one is dropped without _mudar and wakes nobody.
void EquipeFalsa::marcarVista(const QString &salaId, const QString &userId, qint64 ordem) {
  Sala *s = _sala(salaId);
  if (!s) return;
  Leitura &l = s->leituras[userId];
  if (ordem <= l.vista) return;
  l.vista = ordem;
  l.vistaEm = _agora();
  // What was seen was also delivered, but delivery may be ahead: with `vista` 5 and `entregue` 7,
  // a mark of 6 gives 6 and 7.
  l.entregue = std::max(l.entregue, ordem);
  if (!l.entregueEm) l.entregueEm = l.vistaEm;
  _mudar(*s);
}

// Stores the time when the sign expires, so a client that goes quiet stops showing as typing once
// `porS` seconds have passed. Stopping or sending a message removes it sooner.
void EquipeFalsa::digitar(const QString &salaId, const QString &userId, bool digitando, qint64 porS) {
  Sala *s = _sala(salaId);
  if (!s) return;
  if (digitando) s->digitandoAte[userId] = _agora() + porS;
  else s->digitandoAte.remove(userId);
  _mudar(*s);
}

void EquipeFalsa::definirPausada(const QString &salaId, const QString &texto) {
  if (Sala *s = _sala(salaId)) {
    s->pausada = texto;
    _mudar(*s);
  }
}

void EquipeFalsa::definirOnde(const QString &salaId, const QString &onde, const QString &hostId) {
  if (Sala *s = _sala(salaId)) {
    s->onde = onde;
    s->host = hostId;
    _mudar(*s);
  }
}

// Moves the first waiting entry to running and adds the AI's empty message, to be filled by
// iaTerminar. False means an unknown room or nothing waiting.
bool EquipeFalsa::iaComecar(const QString &salaId) {
  Sala *s = _sala(salaId);
  if (!s) return false;
  for (QJsonObject &f : s->fila) {
    if (f.value(QStringLiteral("estado")).toString() != u"na_fila") continue;
    f[QStringLiteral("estado")] = QStringLiteral("rodando");
    const QString prompt = f.value(QStringLiteral("mensagem_id")).toString();
    for (QJsonObject &m : s->mensagens)
      if (m.value(QStringLiteral("id")).toString() == prompt) {
        m[QStringLiteral("estado")] = QStringLiteral("rodando");
        // The prompt is an old message by now; the new mark is what gets its changed state into
        // the next partial answer.
        m[kSeq] = _seq + 1;
      }
    // `responde_a` ties the answer to its prompt, and iaTerminar finds it by that link.
    s->mensagens << QJsonObject{{QStringLiteral("id"), idNovo()},
                                {QStringLiteral("ordem"), ++s->ordem},
                                {QStringLiteral("tipo"), QStringLiteral("ia")},
                                {QStringLiteral("texto"), QString()},
                                {QStringLiteral("autor_id"), QStringLiteral("ia")},
                                {QStringLiteral("autor_nome"), QStringLiteral("IA da equipe")},
                                {QStringLiteral("criada_em"), _agora()},
                                {QStringLiteral("estado"), QStringLiteral("escrevendo")},
                                {QStringLiteral("responde_a"), prompt},
                                {kSeq, _seq + 1}};
    _mudar(*s);
    return true;
  }
  return false;
}

// Closes the running entry: takes it off the queue, then writes `markdown` and `estado` into the
// answer. False means an unknown room or nothing running.
bool EquipeFalsa::iaTerminar(const QString &salaId, const QString &markdown, const QString &estado,
                             const QString &pausada) {
  Sala *s = _sala(salaId);
  if (!s) return false;
  const auto rodando = std::find_if(s->fila.begin(), s->fila.end(), [](const QJsonObject &f) {
    return f.value(QStringLiteral("estado")).toString() == u"rodando";
  });
  if (rodando == s->fila.end()) return false;
  // Copied before the erase, which makes `rodando` invalid.
  const QString prompt = rodando->value(QStringLiteral("mensagem_id")).toString();
  s->fila.erase(rodando);
  // Positions stay 1, 2, 3 with no gap: when the first of three ends, the old 2 and 3 become 1 and
  // 2.
  for (qsizetype i = 0; i < s->fila.size(); ++i) s->fila[i][QStringLiteral("posicao")] = i + 1;
  for (QJsonObject &m : s->mensagens) {
    if (m.value(QStringLiteral("id")).toString() == prompt) {
      // For "pronta" the prompt becomes "respondido" while the answer keeps "pronta"; any other
      // state goes to both unchanged.
      m[QStringLiteral("estado")] = estado == u"pronta" ? QStringLiteral("respondido") : estado;
      m[kSeq] = _seq + 1;
    }
    // The type is checked as well, because a person's message may also carry `responde_a`.
    if (m.value(QStringLiteral("responde_a")).toString() == prompt && m.value(QStringLiteral("tipo")).toString() == u"ia") {
      m[QStringLiteral("texto")] = markdown;
      m[QStringLiteral("estado")] = estado;
      m[kSeq] = _seq + 1;
    }
  }
  // An empty text leaves an earlier pause in place; it does not lift it.
  if (!pausada.isEmpty()) s->pausada = pausada;
  _mudar(*s);
  return true;
}

QString EquipeFalsa::salaDeIaChamada(const QString &userId, const QString &titulo) const {
  // The first room with that exact title wins. A role in its team is enough; a place in the room
  // is not checked.
  for (const Sala &s : _salasGuardadas)
    if (s.tipo == u"ia" && s.nome == titulo && !papelDe(s.equipeId, userId).isEmpty()) return s.id;
  return {};
}

void EquipeFalsa::definirUso(const QString &salaId, const QList<QJsonObject> &linhas) {
  // No _mudar here: usage is not part of what the polls send and is read by its own GET.
  if (Sala *s = _sala(salaId)) s->uso = linhas;
}

// The people of a room and those who could be added. In a team's room the candidates are the rest
// of that team; in a shared chat they come from every team the viewer is in.
QJsonObject EquipeFalsa::_pessoasJson(const Sala &s, const QString &eu) const {
  const QStringList membros = _membrosDaSala(s);
  QJsonArray pessoas, candidatos;
  for (const QString &u : membros)
    pessoas.append(QJsonObject{{QStringLiteral("id"), u},
                               {QStringLiteral("nome"), _nome(u)},
                               {QStringLiteral("online"), s.vendo.value(u) > 0},
                               {QStringLiteral("visto_em"), s.leituras.value(u).vistaEm},
                               {QStringLiteral("papel_conversa"), u == s.criador ? QStringLiteral("dono") : QString()},
                               {QStringLiteral("papel_equipe"), papelDe(s.equipeId, u)}});
  const Equipe *e = _equipe(s.equipeId);
  const bool pessoal = e && e->pessoal;
  QJsonArray convites;
  auto candidato = [&](const QString &u) {
    candidatos.append(QJsonObject{{QStringLiteral("id"), u}, {QStringLiteral("nome"), _nome(u)},
                                  {QStringLiteral("online"), false}});
  };
  if (pessoal) {
    // A shared chat: whoever shares a team with the viewer, and its invitations.
    QSet<QString> vistos(membros.cbegin(), membros.cend());
    for (const Equipe &outra : _equipes)
      if (!papelDe(outra.id, eu).isEmpty())
        for (const Membro &m : outra.membros)
          if (!vistos.contains(m.userId)) {
            vistos.insert(m.userId);
            candidato(m.userId);
          }
    for (const Convite &c : e->convites)
      if (c.tipo == u"email" && c.expiraEm > _agora())
        convites.append(QJsonObject{{QStringLiteral("id"), c.id}, {QStringLiteral("email"), c.email}});
  } else if (e) {
    // Invitations are listed for shared chats alone, so here `convites` stays empty.
    for (const Membro &m : e->membros)
      if (!membros.contains(m.userId)) candidato(m.userId);
  }
  const QString papel = papelDe(s.equipeId, eu);
  return {{QStringLiteral("pessoas"), pessoas},
          {QStringLiteral("convites"), convites},
          {QStringLiteral("candidatos"), candidatos},
          {QStringLiteral("dono"), s.criador},
          {QStringLiteral("pode_gerenciar"), papel == u"dono" || papel == u"admin" || s.criador == eu},
          {QStringLiteral("toda_equipe"), (s.tipo == u"canal" || s.tipo == u"ia") && s.todaEquipe},
          {QStringLiteral("pessoal"), pessoal},
          {QStringLiteral("limite"), pessoal ? 4 : 0},
          {QStringLiteral("tipo"), s.tipo},
          {QStringLiteral("equipe_id"), s.equipeId}};
}

QJsonObject EquipeFalsa::registroDaSala(const QString &salaId, const QString &userId) const {
  const Sala *s = _sala(salaId);
  return s ? _salaJson(*s, userId) : QJsonObject();
}

void EquipeFalsa::soltarRetida() {
  // `_seq` does not move. The flag is what the held poll waits for, and `aoMudar` gives notice
  // that it is worth asking again.
  _retidaSolta = true;
  if (aoMudar) aoMudar();
}

QList<QJsonObject> EquipeFalsa::mensagensDe(const QString &salaId) const {
  const Sala *s = _sala(salaId);
  if (!s) return {};
  // A copy, so removing the private mark does not touch the stored messages.
  QList<QJsonObject> r = s->mensagens;
  for (QJsonObject &m : r) m.remove(kSeq);
  return r;
}

QStringList EquipeFalsa::salasDe(const QString &equipe) const {
  QStringList r;
  for (const Sala &s : _salasGuardadas)
    if (s.equipeId == equipe) r << s.id;
  return r;
}

QJsonArray EquipeFalsa::filaDe(const QString &salaId) const {
  QJsonArray r;
  if (const Sala *s = _sala(salaId))
    for (const QJsonObject &f : s->fila) r.append(f);
  return r;
}

QJsonObject EquipeFalsa::leituraDe(const QString &salaId, const QString &userId) const {
  const Sala *s = _sala(salaId);
  if (!s) return {};
  const Leitura l = s->leituras.value(userId);
  return {{QStringLiteral("vista"), l.vista}, {QStringLiteral("entregue"), l.entregue}};
}

// Handles what is addressed by inbox, message, queue entry or room. Messages and queue entries
// come with no room in the path, so all rooms are searched and membership is checked on the one
// found. From the `sala` check on, `sala` is a room the caller is in.
Saida EquipeFalsa::_daSala(const QByteArray &m, const QStringList &s, const QUrlQuery &q, const QJsonObject &corpo,
                           const Pessoa &eu) {
  const QString raiz = s[0];
  if (raiz == u"caixa" && s.size() == 1 && m == "GET") {
    const qint64 desde = q.queryItemValue(QStringLiteral("desde")).toLongLong();
    // Done before the poll is set up. If it marks something as delivered, `_seq` moves and the
    // inbox may be ready at once.
    _entregarA(eu.id);
    // The lambdas run after this call has returned, so they take the id by value and not the
    // reference `eu`.
    const QString quem = eu.id;
    return _longa([this, quem] { return _caixa(quem); }, [this, desde] { return _seq > desde; },
                  q.queryItemValue(QStringLiteral("espera")).toLongLong());
  }
  // A toggle: the same emoji from the same person a second time takes it back.
  if (raiz == u"mensagem" && s.size() == 3 && s[2] == u"reacao" && m == "POST") {
    for (Sala &sala : _salasGuardadas)
      for (QJsonObject &msg : sala.mensagens)
        if (msg.value(QStringLiteral("id")).toString() == s[1]) {
          if (!_naSala(sala, eu.id)) return naoHa();
          const QString emoji = corpo.value(QStringLiteral("emoji")).toString();
          if (emoji.isEmpty()) return ruim(QStringLiteral("Escolha uma reação."));
          QJsonObject reacoes = msg.value(QStringLiteral("reacoes")).toObject();
          QJsonArray quem = reacoes.value(emoji).toArray();
          bool tinha = false;
          // Goes backwards so that removing an entry does not shift those still to be looked at.
          for (qsizetype i = quem.size() - 1; i >= 0; --i)
            if (quem[i].toString() == eu.id) {
              quem.removeAt(i);
              tinha = true;
            }
          if (!tinha) quem.append(eu.id);
          // The last person to take a reaction back removes the emoji's key too, so no emoji is
          // left with an empty list.
          if (quem.isEmpty()) reacoes.remove(emoji);
          else reacoes[emoji] = quem;
          msg[QStringLiteral("reacoes")] = reacoes;
          msg[kSeq] = _seq + 1;
          _mudar(sala);
          return ok();
        }
    return naoHa();
  }
  // Deleting and reporting share the search; three segments mean a report, which any member of the
  // room may make.
  if (raiz == u"mensagem" && ((s.size() == 2 && m == "DELETE") || (s.size() == 3 && s[2] == u"denunciar" && m == "POST"))) {
    for (Sala &sala : _salasGuardadas)
      for (QJsonObject &msg : sala.mensagens)
        if (msg.value(QStringLiteral("id")).toString() == s[1]) {
          if (!_naSala(sala, eu.id)) return naoHa();
          const QString autor = msg.value(QStringLiteral("autor_id")).toString();
          if (s.size() == 3) {
            const QString motivo = corpo.value(QStringLiteral("motivo")).toString().trimmed();
            if (motivo.isEmpty()) return ruim(QStringLiteral("Diga o motivo."));
            denunciar(sala.equipeId, _nome(autor), msg.value(QStringLiteral("texto")).toString().left(200), _nome(eu.id),
                      motivo);
            return ok();
          }
          const QString papel = papelDe(sala.equipeId, eu.id);
          if (autor != eu.id && papel != u"dono" && papel != u"admin")
            return proibido(QStringLiteral("Só quem escreveu apaga."));
          // The message stays in the list, emptied and flagged, so the polls can carry the
          // deletion to the others. Its attachments can no longer be fetched either, as `anexo`
          // looks for the id in the room's messages.
          msg[QStringLiteral("apagada")] = true;
          msg[QStringLiteral("texto")] = QString();
          msg[QStringLiteral("anexos")] = QJsonArray();
          msg[kSeq] = _seq + 1;
          _mudar(sala);
          return ok();
        }
    return naoHa();
  }
  if (raiz == u"fila" && s.size() == 2 && m == "DELETE") {
    for (Sala &sala : _salasGuardadas)
      for (qsizetype i = 0; i < sala.fila.size(); ++i) {
        // A copy, since it is still needed after removeAt to find the prompt.
        const QJsonObject f = sala.fila[i];
        if (f.value(QStringLiteral("id")).toString() != s[1]) continue;
        if (!_naSala(sala, eu.id)) return naoHa();
        const QString papel = papelDe(sala.equipeId, eu.id);
        if (f.value(QStringLiteral("autor_id")).toString() != eu.id && papel != u"dono" && papel != u"admin")
          return proibido(QStringLiteral("Só quem pediu cancela."));
        // Once iaComecar has taken the entry, an answer is being written for it, so it can no
        // longer be cancelled.
        if (f.value(QStringLiteral("estado")).toString() != u"na_fila")
          return ruim(QStringLiteral("Esse pedido já está sendo respondido."));
        sala.fila.removeAt(i);
        for (qsizetype j = 0; j < sala.fila.size(); ++j) sala.fila[j][QStringLiteral("posicao")] = j + 1;
        for (QJsonObject &msg : sala.mensagens)
          if (msg.value(QStringLiteral("id")) == f.value(QStringLiteral("mensagem_id"))) {
            msg[QStringLiteral("estado")] = QStringLiteral("cancelado");
            msg[kSeq] = _seq + 1;
          }
        _mudar(sala);
        return ok();
      }
    return naoHa();
  }
  if (raiz != u"sala" || s.size() < 2) return naoHa();
  Sala *sala = _sala(s[1]);
  // A room that does not exist and one closed to the caller give the same 404.
  if (!sala || !_naSala(*sala, eu.id)) return naoHa();
  const QString salaId = sala->id;
  if (s.size() == 2 && m == "GET") {
    const qint64 desde = q.queryItemValue(QStringLiteral("desde")).toLongLong();
    _entregarA(eu.id, sala);
    const QString quem = eu.id;
    if (_reter) {
      // Taken now, answered when the test lets it go.
      _reter = false;
      _retidaSolta = false;
      const QJsonObject agora = _respostaDaSala(*sala, quem, desde);
      Saida r = _longa([agora] { return agora; }, [this] { return _retidaSolta; }, 30);
      return r;
    }
    // A count and not a flag, because one person may have two polls open. The last lambda takes
    // one off again; while it is above 0 the others see the person as watching.
    ++sala->vendo[quem];
    Saida r = _longa(
        [this, salaId, quem, desde] {
          Sala *x = _sala(salaId);
          return x ? _respostaDaSala(*x, quem, desde) : QJsonObject();
        },
        [this, salaId, quem, desde] {
          // Looked up by id each time, as the room may be deleted or moved in memory while the
          // poll waits. Deletion and removal count as a change, so the poll does not sit out its
          // full time.
          const Sala *x = _sala(salaId);
          return !x || x->seq > desde || !_naSala(*x, quem);
        },
        q.queryItemValue(QStringLiteral("espera")).toLongLong(),
        [this, salaId, quem] {
          if (Sala *x = _sala(salaId)) x->vendo[quem] = std::max(0, x->vendo.value(quem) - 1);
        });
    // The person was taken out while the poll was held: 404, as a new poll would.
    auto pronta = std::move(r.quandoPronta);
    r.quandoPronta = [this, salaId, quem, pronta = std::move(pronta)](bool fim) -> std::optional<Saida> {
      const Sala *x = _sala(salaId);
      // Asked before the inner answer, which would otherwise send the room's content to someone no
      // longer in it.
      if (!x || !_naSala(*x, quem)) return naoHa();
      return pronta(fim);
    };
    return r;
  }
  const QString papelNaEquipe = papelDe(sala->equipeId, eu.id);
  const bool gerencia = papelNaEquipe == u"dono" || papelNaEquipe == u"admin" || sala->criador == eu.id;
  if (s.size() == 2 && m == "PATCH") {
    // Only the keys present are changed. This group covers the room's look, the next one how the
    // AI runs; both need someone who manages the room.
    if (corpo.contains(QStringLiteral("nome")) || corpo.contains(QStringLiteral("descricao")) ||
        corpo.contains(QStringLiteral("foto"))) {
      if (!gerencia) return proibido(QStringLiteral("Só quem gerencia a conversa muda isso."));
      if (corpo.contains(QStringLiteral("nome"))) {
        const QString nome = corpo.value(QStringLiteral("nome")).toString().trimmed();
        if (nome.size() < 2) return ruim(QStringLiteral("Dê um nome à conversa."));
        sala->nome = nome;
      }
      if (corpo.contains(QStringLiteral("descricao")))
        sala->descricao = corpo.value(QStringLiteral("descricao")).toString().left(2000);
      if (corpo.contains(QStringLiteral("foto"))) {
        const QJsonObject f = corpo.value(QStringLiteral("foto")).toObject();
        const QByteArray bytes = QByteArray::fromBase64(f.value(QStringLiteral("base64")).toString().toLatin1());
        // The limit is 4 × 1024 × 1024 bytes, measured after decoding. Text that decodes to
        // nothing is refused by the first test.
        if (bytes.isEmpty() || bytes.size() > 4'194'304) return ruim(QStringLiteral("Foto inválida."));
        sala->foto = bytes;
        sala->tipoDaFoto = f.value(QStringLiteral("tipo")).toString().toLatin1();
      }
    }
    if (corpo.contains(QStringLiteral("modelo")) || corpo.contains(QStringLiteral("onde")) ||
        corpo.contains(QStringLiteral("reserva_nuvem"))) {
      if (sala->tipo != u"ia") return ruim(QStringLiteral("Só conversas de IA têm modelo."));
      if (!gerencia) return proibido(QStringLiteral("Só quem gerencia a conversa muda isso."));
      if (corpo.contains(QStringLiteral("modelo"))) {
        const QString modelo = corpo.value(QStringLiteral("modelo")).toString().trimmed();
        if (modelo.isEmpty()) return ruim(QStringLiteral("Escolha um modelo."));
        sala->modelo = modelo;
      }
      if (corpo.contains(QStringLiteral("onde"))) {
        const QString onde = corpo.value(QStringLiteral("onde")).toString();
        if (onde != u"nuvem" && onde != u"pc") return ruim(QStringLiteral("Lugar desconhecido."));
        sala->onde = onde;
        // Choosing "pc" makes the caller the host, since it is their computer; "nuvem" leaves the
        // room without one.
        sala->host = onde == u"pc" ? eu.id : QString();
        // `retomar` is read only along with `onde`, so a change of place can lift a pause in the
        // same request.
        if (corpo.value(QStringLiteral("retomar")).toBool()) sala->pausada.clear();
      }
      if (corpo.contains(QStringLiteral("reserva_nuvem")))
        sala->reservaNuvem = corpo.value(QStringLiteral("reserva_nuvem")).toBool();
    }
    _mudar(*sala);
    return ok();
  }
  if (s.size() == 2 && m == "DELETE") {
    if (!gerencia || sala->tipo == u"direta") return proibido(QStringLiteral("Você não pode excluir esta conversa."));
    // Copied because `sala` refers into the list that removeIf is about to change.
    const QString id = sala->id;
    _salasGuardadas.removeIf([&](const Sala &x) { return x.id == id; });
    // No room is left for _mudar to stamp, so the counter is moved by hand. That wakes the
    // inboxes, and a poll on the deleted room gets its 404.
    ++_seq;
    if (aoMudar) aoMudar();
    return ok();
  }
  // The photo's path carries its version: the same picture behind any.
  if (s.size() == 4 && s[2] == u"foto" && m == "GET") {
    if (sala->foto.isEmpty()) return naoHa();
    return {200, sala->foto, sala->tipoDaFoto};
  }
  if (s.size() != 3) return naoHa();
  const QString acao = s[2];
  if (acao == u"pessoas" && m == "GET") return ok(_pessoasJson(*sala, eu.id));
  if (acao == u"pessoas" && m == "POST") {
    if (!gerencia) return proibido(QStringLiteral("Só quem gerencia a conversa muda as pessoas."));
    // The effective list before the change. A whole-team room has no list of its own, so adding,
    // removing or swapping first fixes this one in `membros`: taking b out of a room open to {a,
    // b, c} leaves a and c, and the room stops following the team.
    const QStringList antes = _membrosDaSala(*sala);
    auto ids = [](const QJsonValue &v) {
      QStringList r;
      for (const QJsonValue &x : v.toArray()) r << x.toString();
      return r;
    };
    // One change per request: with several keys the first in this order counts and the rest are
    // ignored.
    if (corpo.contains(QStringLiteral("todos"))) {
      sala->todaEquipe = corpo.value(QStringLiteral("todos")).toBool();
      sala->fora.clear();
    } else if (corpo.contains(QStringLiteral("entrar"))) {
      if (sala->tipo == u"canal" || sala->tipo == u"ia") {
        sala->membros = antes;
        sala->todaEquipe = false;
      }
      Equipe *e = _equipe(sala->equipeId);
      if (e && e->pessoal) {
        // A shared chat takes the people the owner knows, four at most with its invitations.
        const QJsonArray convites = _pessoasJson(*sala, eu.id).value(QStringLiteral("convites")).toArray();
        const QStringList novos = ids(corpo.value(QStringLiteral("entrar")));
        // Open invitations take up places: 2 people, 1 invitation and 1 newcomer make 4 and pass,
        // a second newcomer makes 5 and is refused.
        if (sala->membros.size() + convites.size() + novos.size() > 4)
          return ruim(QStringLiteral("Uma conversa compartilhada tem até 4 pessoas."));
        // Newcomers join the personal team first, because the loop below takes only people with a
        // role in the team.
        for (const QString &u : novos)
          if (!u.isEmpty() && (!pessoa || pessoa(u)) && papelDe(e->id, u).isEmpty()) e->membros << Membro{u, QStringLiteral("membro")};
      }
      for (const QString &u : ids(corpo.value(QStringLiteral("entrar"))))
        if (!papelDe(sala->equipeId, u).isEmpty() && !sala->membros.contains(u)) sala->membros << u;
    } else if (corpo.contains(QStringLiteral("tirar"))) {
      if (sala->tipo == u"canal" || sala->tipo == u"ia") {
        sala->membros = antes;
        sala->todaEquipe = false;
      }
      for (const QString &u : ids(corpo.value(QStringLiteral("tirar")))) {
        // The owner has to hand the room over first, by `dono` or `trocar`.
        if (u == sala->criador) return ruim(QStringLiteral("O dono continua na conversa."));
        sala->membros.removeAll(u);
      }
    } else if (corpo.contains(QStringLiteral("trocar"))) {
      const QJsonObject t = corpo.value(QStringLiteral("trocar")).toObject();
      const QString de = t.value(QStringLiteral("de")).toString(), para = t.value(QStringLiteral("para")).toString();
      if (papelDe(sala->equipeId, para).isEmpty()) return ruim(QStringLiteral("Essa pessoa não é da equipe."));
      if (sala->tipo == u"canal" || sala->tipo == u"ia") {
        sala->membros = antes;
        sala->todaEquipe = false;
      }
      const qsizetype i = sala->membros.indexOf(de);
      if (i < 0) return ruim(QStringLiteral("Essa pessoa não está na conversa."));
      // The newcomer takes the same place in the list, and the ownership too if the person
      // replaced had it.
      sala->membros[i] = para;
      if (de == sala->criador) sala->criador = para;
    } else if (corpo.contains(QStringLiteral("dono"))) {
      const QString novo = corpo.value(QStringLiteral("dono")).toString();
      if (!_membrosDaSala(*sala).contains(novo)) return ruim(QStringLiteral("Essa pessoa não está na conversa."));
      sala->criador = novo;
    } else {
      return ruim(QStringLiteral("Mudança desconhecida."));
    }
    _mudar(*sala);
    QJsonObject r = _pessoasJson(*sala, eu.id);
    // The caller may have just removed or replaced themselves; `saiu` tells the client that the
    // room is gone for them.
    if (!_naSala(*sala, eu.id)) r[QStringLiteral("saiu")] = true;
    return ok(r);
  }
  if (acao == u"uso" && m == "GET") {
    QJsonArray r;
    for (const QJsonObject &l : std::as_const(sala->uso)) r.append(l);
    return {200, QJsonDocument(QJsonObject{{QStringLiteral("data"), r}}).toJson(QJsonDocument::Compact)};
  }
  if (acao == u"foto" && m == "GET") {
    if (sala->foto.isEmpty()) return naoHa();
    return {200, sala->foto, sala->tipoDaFoto};
  }
  if (acao == u"prefs" && m == "POST") {
    // Preferences belong to the person, not the room, so no management right is needed. The first
    // use creates the entry.
    Sala::Prefs &p = sala->prefs[eu.id];
    if (corpo.contains(QStringLiteral("fixada"))) p.fixada = corpo.value(QStringLiteral("fixada")).toBool();
    if (corpo.contains(QStringLiteral("arquivada"))) p.arquivada = corpo.value(QStringLiteral("arquivada")).toBool();
    if (corpo.contains(QStringLiteral("silenciar_horas"))) {
      const qint64 h = corpo.value(QStringLiteral("silenciar_horas")).toInteger();
      // -1 or less mutes with no end, 0 unmutes, and 2 mutes until now + 7200 seconds.
      p.silenciadaAte = h < 0 ? -1 : h == 0 ? 0 : _agora() + h * 3600;
    }
    if (corpo.value(QStringLiteral("limpar")).toBool()) p.limpaAte = sala->ordem;
    _mudar(*sala);
    return ok();
  }
  if (acao == u"sair" && m == "POST") {
    if (sala->tipo == u"direta") return ruim(QStringLiteral("Não dá para sair de uma conversa direta."));
    // Leaves through `fora`, which also works where the members come from the whole team and there
    // is no list to edit.
    sala->fora.insert(eu.id);
    _mudar(*sala);
    return ok();
  }
  if ((acao == u"levar" || acao == u"tirar") && m == "POST") return _levarOuTirar(*sala, acao, corpo, eu);
  if (acao == u"arquivar" && m == "POST") {
    // Asks for the role in the team: having created the channel is not enough here, unlike with
    // `gerencia`.
    if (sala->tipo != u"canal" || (papelNaEquipe != u"dono" && papelNaEquipe != u"admin"))
      return proibido(QStringLiteral("Só administradores arquivam canais."));
    sala->arquivadaSala = corpo.value(QStringLiteral("arquivar")).toBool();
    _mudar(*sala);
    return ok();
  }
  if (acao == u"mensagens" && m == "POST") {
    const QString texto = corpo.value(QStringLiteral("texto")).toString().trimmed();
    // Spaces alone count as empty, but a message with just an attachment is fine. The trimmed text
    // serves this test; postar stores the text as it was sent.
    if (texto.isEmpty() && corpo.value(QStringLiteral("anexos")).toArray().isEmpty())
      return ruim(QStringLiteral("Escreva algo."));
    const QJsonObject guardada = postar(salaId, eu.id, corpo);
    // A resend with a known `cid` gets the id and order of the first send, so the client can match
    // its local copy.
    return ok({{QStringLiteral("id"), guardada.value(QStringLiteral("id"))},
               {QStringLiteral("cid"), guardada.value(QStringLiteral("cid"))},
               {QStringLiteral("ordem"), guardada.value(QStringLiteral("ordem"))}});
  }
  if (acao == u"vista" && m == "POST") {
    // Answers ok even when the mark is behind the stored one and nothing changes.
    marcarVista(salaId, eu.id, corpo.value(QStringLiteral("ordem")).toInteger());
    return ok();
  }
  if (acao == u"presenca" && m == "POST") {
    digitar(salaId, eu.id, corpo.value(QStringLiteral("digitando")).toBool());
    return ok();
  }
  if (acao == u"anexo" && m == "GET") {
    const QString id = q.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    bool daSala = false;
    for (const QJsonObject &msg : std::as_const(sala->mensagens))
      for (const QJsonValue &a : msg.value(QStringLiteral("anexos")).toArray())
        daSala = daSala || a.toObject().value(QStringLiteral("id")).toString() == id;
    // The id has to appear in a message of this room, the one whose membership was checked.
    // Knowing the id of another room's attachment therefore gives 404.
    if (!daSala || !_anexos.contains(id)) return naoHa();
    const auto &[bytes, tipo] = _anexos.value(id);
    return {200, bytes, tipo};
  }
  return naoHa();
}
