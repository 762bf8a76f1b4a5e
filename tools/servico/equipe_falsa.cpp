#include "tools/servico/equipe_falsa.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

using Saida = EquipeFalsa::Saida;

QByteArray js(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// With no argument the body is {"ok": true}, the answer of routes that change something and have
// nothing to return.
Saida ok(const QJsonObject &o = {{QStringLiteral("ok"), true}}) { return {200, js(o)}; }
Saida lista(const QJsonArray &a) { return {200, QJsonDocument(a).toJson(QJsonDocument::Compact)}; }
Saida falha(int status, const QString &tipo, const QString &mensagem) {
  return {status, js({{QStringLiteral("error"),
                       QJsonObject{{QStringLiteral("message"), mensagem}, {QStringLiteral("type"), tipo}}}})};
}
Saida proibido(const QString &m) { return falha(403, QStringLiteral("forbidden"), m); }
// Also the answer for a wrong method and for a team the caller is not in, so the three cases look
// alike to the client.
Saida naoHa() { return falha(404, QStringLiteral("not_found"), QStringLiteral("Não encontrado.")); }
Saida ruim(const QString &m) { return falha(400, QStringLiteral("invalid_request"), m); }

// Four 32-bit numbers give 16 bytes, so 32 lower-case hex digits: the exact shape hex32 looks for
// when a token is read out of a link.
QString idNovo() {
  quint32 b[4];
  QRandomGenerator::system()->fillRange(b, 4);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(b), 16).toHex());
}

bool ehAdmin(const QString &papel) { return papel == u"dono" || papel == u"admin"; }

// The lookahead makes a match end where the hex run ends: of a run of 40 digits, the last 32 are
// captured. Upper-case digits do not match.
const QRegularExpression &hex32() {
  static const QRegularExpression r(QStringLiteral("([0-9a-f]{32})(?![0-9a-f])"));
  return r;
}

} // namespace

// Invitation expiry and log times both come from here, so setting agoraS moves them together;
// without it the system clock is used, in seconds.
qint64 EquipeFalsa::_agora() const { return agoraS ? agoraS() : QDateTime::currentSecsSinceEpoch(); }

// Falls back from the name to the e-mail, and to the bare id when the account is unknown or no
// lookup is set.
QString EquipeFalsa::_nome(const QString &userId) const {
  if (pessoa)
    if (const auto p = pessoa(userId)) return p->nome.isEmpty() ? p->email : p->nome;
  return userId;
}

// The pointer goes into _equipes: adding or removing a team can leave it dangling, so it must not
// be kept across such a change. Null when no team has the id.
EquipeFalsa::Equipe *EquipeFalsa::_equipe(const QString &id) {
  for (Equipe &e : _equipes)
    if (e.id == id) return &e;
  return nullptr;
}
// Shares the search above; the cast is only there to reach it, and the result is const again.
const EquipeFalsa::Equipe *EquipeFalsa::_equipe(const QString &id) const {
  return const_cast<EquipeFalsa *>(this)->_equipe(id);
}

// Also serves as the membership test throughout: an empty result means the person is not in the
// team or the team does not exist.
QString EquipeFalsa::papelDe(const QString &equipe, const QString &userId) const {
  if (const Equipe *e = _equipe(equipe))
    for (const Membro &m : e->membros)
      if (m.userId == userId) return m.papel;
  return {};
}

// Includes people's hidden personal teams, which GET /acesso leaves out.
QStringList EquipeFalsa::equipesDe(const QString &userId) const {
  QStringList r;
  for (const Equipe &e : _equipes)
    if (!papelDe(e.id, userId).isEmpty()) r << e.id;
  return r;
}

void EquipeFalsa::_anotar(Equipe &e, const QString &ator, const QString &acao, const QString &alvo,
                          const QString &detalhe) {
  // Newest entry first. Actor and target are stored as the text given, usually a display name, so
  // a later rename does not alter old entries.
  e.registro.prepend(QJsonObject{{QStringLiteral("ator"), ator},
                                 {QStringLiteral("acao"), acao},
                                 {QStringLiteral("alvo"), alvo},
                                 {QStringLiteral("detalhe"), detalhe},
                                 {QStringLiteral("quando"), _agora()}});
}

QString EquipeFalsa::criarEquipe(const QString &donoId, const QString &nome) {
  Equipe e;
  e.id = idNovo();
  e.nome = nome;
  e.membros << Membro{donoId, QStringLiteral("dono")};
  // Logged before the team is copied into the list; the other way round the entry would land only
  // in the local copy.
  _anotar(e, _nome(donoId), QStringLiteral("criou"));
  _equipes << e;
  return e.id;
}

void EquipeFalsa::adicionarMembro(const QString &equipe, const QString &userId, const QString &papel) {
  Equipe *e = _equipe(equipe);
  // Adding someone twice changes nothing: the first role stays and no second "entrou" is logged.
  if (!e || !papelDe(equipe, userId).isEmpty()) return;
  e->membros << Membro{userId, papel};
  _anotar(*e, _nome(userId), QStringLiteral("entrou"));
}

void EquipeFalsa::definirFoto(const QString &userId, const QByteArray &bytes, const QByteArray &tipo) {
  _fotos[userId] = {bytes, tipo};
}
void EquipeFalsa::definirCaminhoDaFoto(const QString &userId, const QString &caminho) {
  _caminhosDasFotos[userId] = caminho;
}
void EquipeFalsa::definirVisivel(const QString &userId, bool visivel) { _visivel[userId] = visivel; }
void EquipeFalsa::definirNaoLidas(const QString &equipe, const QString &userId, qint64 n) {
  if (Equipe *e = _equipe(equipe)) e->naoLidas[userId] = n;
}
void EquipeFalsa::denunciar(const QString &equipe, const QString &autorNome, const QString &trecho,
                            const QString &denunciante, const QString &motivo) {
  // Reports are appended, so they list oldest first, unlike the activity log, and filing one here
  // leaves no log entry. An unknown team is ignored.
  if (Equipe *e = _equipe(equipe))
    e->denuncias.append(QJsonObject{{QStringLiteral("id"), idNovo()},
                                    {QStringLiteral("autor_nome"), autorNome},
                                    {QStringLiteral("trecho"), trecho},
                                    {QStringLiteral("denunciante"), denunciante},
                                    {QStringLiteral("motivo"), motivo}});
}

QJsonArray EquipeFalsa::tarefasDe(const QString &equipe) const {
  const Equipe *e = _equipe(equipe);
  return e ? e->tarefas : QJsonArray();
}

QJsonArray EquipeFalsa::registro(const QString &equipe) const {
  const Equipe *e = _equipe(equipe);
  return e ? e->registro : QJsonArray();
}

// Searches every team and ignores expiry, so the token of an expired invitation is still found.
QString EquipeFalsa::tokenDoConvite(const QString &conviteId) const {
  for (const Equipe &e : _equipes)
    for (const Convite &c : e.convites)
      if (c.id == conviteId) return c.token;
  return {};
}

QJsonObject EquipeFalsa::_membroJson(const Membro &m) const {
  QJsonObject o{{QStringLiteral("user_id"), m.userId}, {QStringLiteral("nome"), _nome(m.userId)},
                {QStringLiteral("papel"), m.papel}};
  if (pessoa)
    if (const auto p = pessoa(m.userId)) o[QStringLiteral("email")] = p->email;
  // A path set by hand wins over stored bytes. Otherwise the path leads to the foto route, with
  // the id percent-encoded to stay one segment: "a/b" becomes "a%2Fb", and atender receives it
  // decoded again as the key of _fotos.
  if (_caminhosDasFotos.contains(m.userId))
    o[QStringLiteral("foto")] = _caminhosDasFotos.value(m.userId);
  else if (_fotos.contains(m.userId))
    o[QStringLiteral("foto")] =
        QString(QStringLiteral("/qb/equipe/foto/") + QString::fromLatin1(QUrl::toPercentEncoding(m.userId)));
  return o;
}

// The link holds the token for e-mail invitations too; for link invitations "email" is empty.
QJsonObject EquipeFalsa::_conviteJson(const Convite &c) const {
  return {{QStringLiteral("id"), c.id},
          {QStringLiteral("tipo"), c.tipo},
          {QStringLiteral("email"), c.email},
          {QStringLiteral("papel"), c.papel},
          {QStringLiteral("expira_em"), c.expiraEm},
          {QStringLiteral("link"), QString(inicioDosLinks + c.token)}};
}

QJsonArray EquipeFalsa::convitesPendentes(const QString &equipe) const {
  QJsonArray r;
  if (const Equipe *e = _equipe(equipe))
    for (const Convite &c : e->convites)
      if (c.expiraEm > _agora()) r.append(_conviteJson(c));
  return r;
}

// The record depends on the viewer: papel is the role shown as theirs, and the blocked list holds
// everyone quem has blocked, whether or not they belong to this team.
QJsonObject EquipeFalsa::_registroJson(const Equipe &e, const QString &papel, const QString &quem) const {
  QJsonArray membros, bloqueados;
  for (const Membro &m : e.membros) membros.append(_membroJson(m));
  for (const QString &b : _bloqueios.value(quem)) bloqueados.append(b);
  QJsonObject o{{QStringLiteral("id"), e.id},
                {QStringLiteral("nome"), e.nome},
                {QStringLiteral("papel"), papel},
                {QStringLiteral("membros"), membros},
                {QStringLiteral("bloqueados"), bloqueados},
                {QStringLiteral("equipe_paga"), e.equipePaga},
                {QStringLiteral("teto_membro_tokens"), e.teto}};
  // The key is left out altogether while no member has been chosen.
  if (!e.ponte.isEmpty()) o[QStringLiteral("ponte_user_id")] = e.ponte;
  return o;
}

QJsonObject EquipeFalsa::registroDaEquipe(const QString &equipe) const {
  const Equipe *e = _equipe(equipe);
  if (!e) return {};
  // Reads as the owner would see it, but with no viewer id, so it is not tied to any one person's
  // blocks.
  return _registroJson(*e, QStringLiteral("dono"), {});
}

EquipeFalsa::Convite *EquipeFalsa::_conviteDoToken(const QString &textoOuLink, Equipe **dona) {
  // A bare token or a whole pasted link: the last run of 32 hex digits.
  QString token = textoOuLink.trimmed();
  // Each match replaces the last, so the final one in the text wins. Text without a match is
  // compared as it stands and finds nothing, since tokens are 32 hex digits.
  auto it = hex32().globalMatch(token);
  while (it.hasNext()) token = it.next().captured(1);
  for (Equipe &e : _equipes)
    for (Convite &c : e.convites)
      if (c.token == token && c.expiraEm > _agora()) {
        *dona = &e;
        // Expired tokens are skipped, so callers treat them like unknown ones. On a null result
        // dona is left untouched; otherwise both pointers last until their lists change.
        return &c;
      }
  return nullptr;
}

Saida EquipeFalsa::atender(const QByteArray &m, const QStringList &s, const QByteArray &consulta,
                           const QByteArray &corpoBruto, const Pessoa &eu) {
  // A body that is not a JSON object becomes an empty object, so it is refused, if at all, by the
  // checks on each field and not as bad JSON.
  const QJsonObject corpo = QJsonDocument::fromJson(corpoBruto).object();
  const QUrlQuery q(QString::fromLatin1(consulta));

  if (s.isEmpty()) {
    if (m != "POST") return naoHa();
    const QString nome = corpo.value(QStringLiteral("nome")).toString().trimmed();
    if (nome.isEmpty()) return ruim(QStringLiteral("Dê um nome à equipe."));
    return ok({{QStringLiteral("id"), criarEquipe(eu.id, nome)}});
  }
  const QString raiz = s[0];
  // The fixed words are tested before team ids. They cannot clash, because generated ids are 32
  // hex digits.
  if (raiz == u"acesso" && s.size() == 1 && m == "GET") {
    QJsonArray equipes, convites;
    for (const Equipe &e : std::as_const(_equipes)) {
      const QString papel = papelDe(e.id, eu.id);
      // The hidden personal teams are not listed, yet their invitations are still collected below,
      // so an invited person can find a shared chat.
      if (!papel.isEmpty() && !e.pessoal)
        equipes.append(QJsonObject{{QStringLiteral("id"), e.id},
                                   {QStringLiteral("nome"), e.nome},
                                   {QStringLiteral("papel"), papel},
                                   {QStringLiteral("membros"), e.membros.size()},
                                   {QStringLiteral("ativa"), true},
                                   {QStringLiteral("nao_lidas"), e.naoLidas.value(eu.id)}});
      // Offered only to the person with the invited address, and only while they are outside the
      // team. Link invitations never show here, as they name nobody.
      for (const Convite &c : e.convites)
        if (c.tipo == u"email" && !eu.email.isEmpty() && c.email.compare(eu.email, Qt::CaseInsensitive) == 0 &&
            c.expiraEm > _agora() && papel.isEmpty())
          convites.append(QJsonObject{{QStringLiteral("id"), c.id},
                                      {QStringLiteral("equipe_nome"), e.nome},
                                      {QStringLiteral("convidado_por"), c.convidadoPor},
                                      {QStringLiteral("token"), c.token}});
    }
    // A person with no stored setting counts as visible.
    return ok({{QStringLiteral("visivel"), _visivel.value(eu.id, true)},
               {QStringLiteral("equipes"), equipes},
               {QStringLiteral("convites"), convites}});
  }
  if (raiz == u"convite") {
    Equipe *e = nullptr;
    if (s.size() == 1 && m == "GET") {
      const Convite *c = _conviteDoToken(q.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), &e);
      if (!c) return falha(404, QStringLiteral("not_found"), QStringLiteral("Este convite não vale mais."));
      return ok({{QStringLiteral("equipe_id"), e->id},
                 {QStringLiteral("equipe_nome"), e->nome},
                 {QStringLiteral("convidado_por"), c->convidadoPor}});
    }
    if (s.size() == 2 && m == "POST" && (s[1] == u"aceitar" || s[1] == u"recusar")) {
      Convite *c = _conviteDoToken(corpo.value(QStringLiteral("token")).toString(), &e);
      if (!c) return falha(404, QStringLiteral("not_found"), QStringLiteral("Este convite não vale mais."));
      // Holding the token is not enough for an e-mail invitation; the caller's address must match,
      // ignoring case. This runs before the removal, so a stranger's attempt does not use it up.
      if (c->tipo == u"email" && c->email.compare(eu.email, Qt::CaseInsensitive) != 0)
        return proibido(QStringLiteral("Este convite é de outra pessoa."));
      const QString equipeId = e->id;
      // The removal below destroys what c points to, so the role and type needed afterwards are
      // read from this copy.
      const Convite copia = *c;
      // An e-mail invitation is spent by either answer, even by someone already in the team. A
      // link stays valid for others until it expires.
      if (copia.tipo == u"email") e->convites.removeIf([&](const Convite &x) { return x.id == copia.id; });
      if (s[1] == u"recusar") {
        _anotar(*e, _nome(eu.id), QStringLiteral("recusou"));
        return ok();
      }
      // A person already in the team keeps their role and gets no second entry, but the answer is
      // still the team's id.
      if (papelDe(equipeId, eu.id).isEmpty()) {
        e->membros << Membro{eu.id, copia.papel.isEmpty() ? QStringLiteral("membro") : copia.papel};
        _anotar(*e, _nome(eu.id), QStringLiteral("entrou"));
        // Invited into a shared chat: into its rooms too.
        if (e->pessoal)
          for (Sala &x : _salasGuardadas)
            if (x.equipeId == equipeId && !x.membros.contains(eu.id)) {
              x.membros << eu.id;
              _mudar(x);
            }
      }
      return ok({{QStringLiteral("equipe_id"), equipeId}});
    }
    return naoHa();
  }
  if (raiz == u"bloqueio" && s.size() == 1 && m == "POST") {
    const QString alvo = corpo.value(QStringLiteral("user_id")).toString();
    // The id is not looked up among the accounts; only an empty one and the caller's own are
    // refused.
    if (alvo.isEmpty() || alvo == eu.id) return ruim(QStringLiteral("Escolha outra pessoa."));
    // A missing or non-boolean "bloquear" reads as false and so unblocks. Repeating either request
    // changes nothing.
    if (corpo.value(QStringLiteral("bloquear")).toBool()) _bloqueios[eu.id].insert(alvo);
    else _bloqueios[eu.id].remove(alvo);
    return ok();
  }
  if (raiz == u"foto" && s.size() == 2 && m == "GET") {
    if (!_fotos.contains(s[1])) return naoHa();
    // value returns a temporary pair, which the const reference keeps alive until the bytes are
    // copied into the answer.
    const auto &[bytes, tipo] = _fotos.value(s[1]);
    return {200, bytes, tipo};
  }
  // These two handlers get all the segments, first word included, while _daEquipe gets only what
  // follows the team id.
  if (raiz == u"compartilhar" || raiz == u"tarefa" || raiz == u"memoria" || raiz == u"conhecidos")
    return _doEspaco(m, s, corpo, eu);
  if (raiz == u"caixa" || raiz == u"sala" || raiz == u"mensagem" || raiz == u"fila")
    return _daSala(m, s, q, corpo, eu);
  Equipe *e = _equipe(raiz);
  // Outsiders get the same 404 as for an unknown id, so _daEquipe can rely on the caller being a
  // member.
  if (!e || papelDe(raiz, eu.id).isEmpty()) return naoHa();
  return _daEquipe(*e, m, s.mid(1), corpo, eu);
}

Saida EquipeFalsa::_daEquipe(Equipe &e, const QByteArray &m, const QStringList &s, const QJsonObject &corpo,
                             const Pessoa &eu) {
  const QString papel = papelDe(e.id, eu.id);
  const bool dono = papel == u"dono";
  const bool admin = ehAdmin(papel);
  const QString quem = _nome(eu.id);
  // Points into e.membros, so the result must not be used after a member is added or removed. Null
  // when the person is not in the team.
  auto alvoDe = [&](const QString &userId) -> Membro * {
    for (Membro &x : e.membros)
      if (x.userId == userId) return &x;
    return nullptr;
  };

  if (s.isEmpty()) {
    // Comes before the owner check because every member may read the record; the changes below are
    // the owner's alone.
    if (m == "GET") return ok(_registroJson(e, papel, eu.id));
    if (!dono) return proibido(QStringLiteral("Só o dono muda a equipe."));
    if (m == "DELETE") {
      // The id is copied because e is itself an element of the list being filtered; after the
      // removal e must not be touched, hence the immediate return.
      const QString id = e.id;
      _equipes.removeIf([&](const Equipe &x) { return x.id == id; });
      return ok();
    }
    if (m == "PATCH") {
      // One setting per request, in this order: a body with both "equipe_paga" and
      // "teto_membro_tokens" changes only the first.
      if (corpo.contains(QStringLiteral("equipe_paga"))) {
        e.equipePaga = corpo.value(QStringLiteral("equipe_paga")).toBool();
        _anotar(e, quem, QStringLiteral("equipe_paga"), {}, e.equipePaga ? QStringLiteral("sim") : QStringLiteral("não"));
      } else if (corpo.contains(QStringLiteral("teto_membro_tokens"))) {
        const QJsonValue v = corpo.value(QStringLiteral("teto_membro_tokens"));
        // Refuses text, negatives and fractions: 1.5 truncates to 1 and differs, while 1000.0
        // passes. Zero is accepted.
        if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() != qint64(v.toDouble()))
          return ruim(QStringLiteral("O teto precisa ser um número inteiro."));
        e.teto = qint64(v.toDouble());
      } else if (corpo.contains(QStringLiteral("ponte_user_id"))) {
        const QString alvo = corpo.value(QStringLiteral("ponte_user_id")).toString();
        if (!alvoDe(alvo)) return ruim(QStringLiteral("Essa pessoa não é da equipe."));
        e.ponte = alvo;
      } else {
        return ruim(QStringLiteral("Nada para mudar."));
      }
      return ok();
    }
    return naoHa();
  }
  // The space routes get the first look; an empty optional means the route is not theirs and the
  // search goes on here.
  if (std::optional<Saida> r = _daEquipeNoEspaco(e, m, s, corpo, eu)) return *r;
  const QString acao = s[0];
  if (acao == u"sair" && s.size() == 1 && m == "POST") {
    // With two members the owner must transfer first. An owner who is alone may leave, and the
    // team goes with them, as it would have no owner.
    if (dono && e.membros.size() >= 2)
      return proibido(QStringLiteral("Passe a posse para outra pessoa antes de sair da equipe."));
    if (dono) {
      const QString id = e.id;
      _equipes.removeIf([&](const Equipe &x) { return x.id == id; });
      return ok();
    }
    e.membros.removeIf([&](const Membro &x) { return x.userId == eu.id; });
    _anotar(e, quem, QStringLiteral("saiu"));
    return ok();
  }
  if (acao == u"transferir" && s.size() == 1 && m == "POST") {
    if (!dono) return proibido(QStringLiteral("Só o dono passa a posse."));
    Membro *alvo = alvoDe(corpo.value(QStringLiteral("user_id")).toString());
    // Choosing oneself has to be refused: the two assignments below would then hit the same entry,
    // leaving it "admin" and the team without an owner.
    if (!alvo || alvo->userId == eu.id) return ruim(QStringLiteral("Escolha outra pessoa da equipe."));
    alvo->papel = QStringLiteral("dono");
    const QString nomeDoAlvo = _nome(alvo->userId);
    alvoDe(eu.id)->papel = QStringLiteral("admin");
    _anotar(e, quem, QStringLiteral("transferiu"), nomeDoAlvo);
    return ok();
  }
  if (acao == u"membros" && s.size() == 2) {
    Membro *alvo = alvoDe(s[1]);
    if (!alvo) return naoHa();
    if (m == "PATCH") {
      if (!dono) return proibido(QStringLiteral("Só o dono muda os papéis."));
      const QString novo = corpo.value(QStringLiteral("papel")).toString();
      if (novo != u"admin" && novo != u"membro") return ruim(QStringLiteral("Papel desconhecido."));
      // The owner's role moves only through "transferir", which names a new owner in the same
      // step.
      if (alvo->papel == u"dono") return proibido(QStringLiteral("O dono continua dono."));
      alvo->papel = novo;
      _anotar(e, quem, novo == u"admin" ? QStringLiteral("promoveu") : QStringLiteral("rebaixou"), _nome(alvo->userId));
      return ok();
    }
    if (m == "DELETE") {
      // The owner can remove anyone but themselves, an administrator only plain members, a plain
      // member nobody. An administrator cannot remove themselves here either; they use "sair".
      if (alvo->papel == u"dono" || !admin || (!dono && alvo->papel != u"membro"))
        return proibido(QStringLiteral("Você não pode remover esta pessoa."));
      // Copied because alvo points into the list that removeIf rearranges while it compares ids.
      const QString id = alvo->userId;
      _anotar(e, quem, QStringLiteral("removeu"), _nome(id));
      e.membros.removeIf([&](const Membro &x) { return x.userId == id; });
      return ok();
    }
    return naoHa();
  }
  if (acao == u"salas" && s.size() == 1) return _salas(e, m, corpo, eu);
  if (acao == u"registro" && s.size() == 1 && m == "GET") return lista(e.registro);
  if (acao == u"denuncias" && s.size() == 1 && m == "GET") {
    if (!admin) return proibido(QStringLiteral("Só administradores veem as denúncias."));
    return lista(e.denuncias);
  }
  if (acao == u"convites") {
    if (!admin) return proibido(QStringLiteral("Só administradores convidam."));
    if (s.size() == 1 && m == "GET") return lista(convitesPendentes(e.id));
    if (s.size() == 1 && m == "POST") {
      // Stays local until all checks have passed, so a refused request stores nothing.
      Convite c;
      c.id = idNovo();
      c.token = idNovo();
      c.convidadoPor = quem;
      if (corpo.value(QStringLiteral("link")).toBool()) {
        // Missing or non-whole hours read as 0 and fall to the range check. 24 hours set the
        // expiry 24 * 3600 = 86400 seconds ahead.
        const qint64 horas = corpo.value(QStringLiteral("horas")).toInteger();
        if (horas < 1 || horas > 168) return ruim(QStringLiteral("Escolha de 1 a 168 horas."));
        c.tipo = QStringLiteral("link");
        // A link admits plain members only; any "papel" in the body is ignored.
        c.papel = QStringLiteral("membro");
        c.expiraEm = _agora() + horas * 3600;
        e.convites << c;
        _anotar(e, quem, QStringLiteral("criou_link"));
        return ok({{QStringLiteral("id"), c.id}, {QStringLiteral("link"), QString(inicioDosLinks + c.token)}});
      }
      c.email = corpo.value(QStringLiteral("email")).toString().trimmed().toLower();
      if (!c.email.contains(u'@')) return ruim(QStringLiteral("Informe um e-mail."));
      c.papel = corpo.value(QStringLiteral("papel")).toString();
      if (c.papel.isEmpty()) c.papel = QStringLiteral("membro");
      if (c.papel != u"membro" && c.papel != u"admin") return ruim(QStringLiteral("Papel desconhecido."));
      // Keeps administrators from making others administrators by invitation, matching the
      // owner-only role change above.
      if (c.papel == u"admin" && !dono) return proibido(QStringLiteral("Só o dono convida administradores."));
      c.tipo = QStringLiteral("email");
      c.expiraEm = _agora() + 7 * 86400;
      e.convites << c;
      _anotar(e, quem, QStringLiteral("convidou"), c.email);
      // Unlike a link invitation, only the id is returned; the token is found in the pending
      // list's link or the invited person's GET /acesso.
      return ok({{QStringLiteral("id"), c.id}});
    }
    if (s.size() >= 2) {
      Convite *c = nullptr;
      // Expiry is not checked, so an expired invitation can still be cancelled or sent again.
      for (Convite &x : e.convites)
        if (x.id == s[1]) c = &x;
      if (!c) return naoHa();
      if (s.size() == 2 && m == "DELETE") {
        const QString id = c->id;
        e.convites.removeIf([&](const Convite &x) { return x.id == id; });
        _anotar(e, quem, QStringLiteral("cancelou_convite"));
        return ok();
      }
      if (s.size() == 3 && s[2] == u"reenviar" && m == "POST") {
        if (c->tipo != u"email") return ruim(QStringLiteral("Só convites por e-mail são reenviados."));
        // Sending again keeps the token and restarts the seven days from now, so earlier links
        // work and an expired invitation becomes valid again.
        c->expiraEm = _agora() + 7 * 86400;
        return ok();
      }
    }
    return naoHa();
  }
  return naoHa();
}
