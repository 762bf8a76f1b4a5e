/*
 * Plays, in memory, an account service's sign-in through outside providers and a short-lived
 * pairing mailbox. Starting an authorisation creates a state and a poll key; the page or decidir
 * settles it, the client polls with both values, and a login or a link then consumes it. atender
 * takes requests already split into path segments, while pagina serves the browser's side as HTML.
 * Accounts, passwords and sessions come from contas; the links, states, codes and mailboxes are
 * kept here. Expiry is worked out from _agora when something is looked up, with no timer.
 */
#include "tools/servico/social_falso.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace {

using Saida = SocialFalso::Saida;

QByteArray js(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }
Saida ok(const QJsonObject &o) { return Saida(200, js(o)); }
// extra is copied first and type and message are written over it, so a caller's extra fields
// cannot replace those two.
Saida falha(int status, const QString &tipo, const QString &mensagem, const QJsonObject &extra = {}) {
  QJsonObject e = extra;
  e[QStringLiteral("type")] = tipo;
  e[QStringLiteral("message")] = mensagem;
  return Saida(status, js({{QStringLiteral("error"), e}}));
}

// Unpadded URL-safe base64, so the result can go into a query string without escaping: 18 bytes
// give 24 characters, 24 bytes give 32.
QString aleatorio(int bytes) {
  QByteArray b(bytes, Qt::Uninitialized);
  for (char &c : b) c = char(QRandomGenerator::system()->bounded(256));
  return QString::fromLatin1(b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// "ana@gmail.example" → "a**@gmail.example".
QString mascarado(const QString &email) {
  const qsizetype arroba = email.indexOf(u'@');
  // Covers both an address without "@" and one that starts with it, where there is no first letter
  // to show.
  if (arroba <= 0) return QStringLiteral("***");
  // At least two stars, so a one-letter name does not reveal its length: "a@x" becomes "a**@x",
  // and "maria@x" becomes "m****@x".
  return email.left(1) + QString(std::max<qsizetype>(2, arroba - 1), u'*') + email.mid(arroba);
}

QString escapar(const QString &t) { return t.toHtmlEscaped(); }

// Exactly 16 characters of the URL-safe base64 alphabet. The check below 128 is needed because
// isLetterOrNumber also accepts accented and non-Latin letters.
bool idDeCaixaValido(const QString &id) {
  if (id.size() != 16) return false;
  for (const QChar c : id)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_') return false;
  return true;
}

} // namespace

// A test can install contas.agoraMs to move the clock; the expiry checks of states and mailboxes
// go through here so that they follow it.
qint64 SocialFalso::_agora() const {
  return contas.agoraMs ? contas.agoraMs() : QDateTime::currentMSecsSinceEpoch();
}

// "expired" is computed and not stored: the entry itself still says "pending". Only an undecided
// state can expire, and one exactly as old as the limit is still pending. An unknown state gives
// an empty string.
QString SocialFalso::statusDe(const QString &state) const {
  const auto i = _estados.constFind(state);
  if (i == _estados.cend()) return {};
  if (i->status == u"pending" && _agora() - i->criadoEm > validadeDoEstadoMs) return QStringLiteral("expired");
  return i->status;
}

// Settles a state once. It asks statusDe and not the stored field, so a decision that arrives
// after the limit is refused like one on an unknown or already settled state.
bool SocialFalso::decidir(const QString &state, bool permitir) {
  auto i = _estados.find(state);
  if (i == _estados.end() || statusDe(state) != u"pending") return false;
  i->status = permitir ? QStringLiteral("done") : QStringLiteral("error");
  return true;
}

// Replaces any earlier login of the same provider on the account. It does not check whether
// another account holds the login; callers ask _donoDoLogin first.
void SocialFalso::vincular(const QString &contaId, const QString &provedor, const QString &email) {
  _vinculos[contaId][provedor] = email;
}

// Listing also deletes what has expired, which is why it is not const and why _pareamento calls it
// just for that effect.
QStringList SocialFalso::caixas() {
  const qint64 agora = _agora();
  _caixas.removeIf([agora](const auto &i) { return i.value().expiraEm < agora; });
  return _caixas.keys();
}

// Expects a non-empty email: an account without this provider yields an empty string, which would
// equal an empty email.
QString SocialFalso::_donoDoLogin(const QString &provedor, const QString &email) const {
  for (auto i = _vinculos.cbegin(); i != _vinculos.cend(); ++i)
    if (i->value(provedor) == email) return i.key();
  return {};
}

// An unknown state and a wrong poll key give the same nullptr, so callers answer both alike. The
// pointer is to the stored entry, which callers change in place; status and age are left for them
// to check.
SocialFalso::Estado *SocialFalso::_credencial(const QJsonObject &corpo) {
  const QString state = corpo.value(QStringLiteral("state")).toString();
  auto i = _estados.find(state);
  if (state.isEmpty() || i == _estados.end() || i->pollKey != corpo.value(QStringLiteral("poll_key")).toString())
    return nullptr;
  return &*i;
}

// The three providers are listed whether linked or not; an unlinked one has conectado false and an
// empty email.
Saida SocialFalso::_mapa(const QString &contaId) const {
  const QHash<QString, QString> v = _vinculos.value(contaId);
  QJsonObject mapa;
  for (const char *p : {"apple", "google", "facebook"}) {
    const QString id = QLatin1String(p);
    mapa[id] = QJsonObject{{QStringLiteral("conectado"), v.contains(id)}, {QStringLiteral("email"), v.value(id)}};
  }
  return ok(mapa);
}

// Dispatches on the segments and the verb; what matches no branch, a known path with another verb
// included, falls through to the 404 at the end. contaId is the caller's account, empty when there
// is none, and matters only under conta/social.
Saida SocialFalso::atender(const QByteArray &m, const QStringList &s, const QJsonObject &corpo,
                           const QString &contaId) {
  if (!s.isEmpty() && s[0] == u"pareamento") return _pareamento(m, s, corpo);
  if (s == QStringList{QStringLiteral("social"), QStringLiteral("iniciar")} && m == "POST") {
    const QString provedor = corpo.value(QStringLiteral("provider")).toString();
    // emailDoProvedor doubles as the list of supported providers and as the identity each one
    // reports.
    if (!emailDoProvedor.contains(provedor))
      return falha(400, QStringLiteral("unsupported_provider"), QStringLiteral("Provedor não suportado."));
    // A purpose that is absent or not a string counts as "login".
    const QString proposito = corpo.value(QStringLiteral("purpose")).toString(QStringLiteral("login"));
    if (proposito != u"login" && proposito != u"link")
      return falha(400, QStringLiteral("invalid_request"), QStringLiteral("Finalidade desconhecida."));
    const QString state = aleatorio(18);
    Estado e;
    // The poll key goes back in this reply but not into the page's address, so whoever sees just
    // that address cannot poll or use the state.
    e.pollKey = aleatorio(24);
    e.provedor = provedor;
    e.proposito = proposito;
    e.criadoEm = _agora();
    _estados.insert(state, e);
    return ok({{QStringLiteral("state"), state},
               {QStringLiteral("poll_key"), e.pollKey},
               {QStringLiteral("url"), QString(contas.raiz() + QStringLiteral("/social/autorizar?state=") + state)}});
  }
  if (s == QStringList{QStringLiteral("social"), QStringLiteral("estado")} && m == "POST") {
    Estado *e = _credencial(corpo);
    if (!e) return falha(404, QStringLiteral("state_not_found"), QStringLiteral("Autorização desconhecida."));
    return ok({{QStringLiteral("status"), statusDe(corpo.value(QStringLiteral("state")).toString())}});
  }
  if (s == QStringList{QStringLiteral("auth"), QStringLiteral("social")} && m == "POST") return _entrar(corpo);
  if (s.size() >= 2 && s[0] == u"conta" && s[1] == u"social") {
    // Checked before the sub-path, so without an account even an unknown path under conta/social
    // gets 401 and not 404.
    if (contaId.isEmpty())
      return falha(401, QStringLiteral("invalid_credentials"), QStringLiteral("Chave inválida ou expirada."));
    if (s.size() == 2 && m == "GET") return _mapa(contaId);
    if (s.size() == 3 && s[2] == u"vincular" && m == "POST") {
      Estado *e = _credencial(corpo);
      // Linking demands exactly "done", so a state serves for one link; repeating the request with
      // it gets 400.
      if (!e || e->proposito != u"link" || e->status != u"done")
        return falha(400, QStringLiteral("invalid_state"), QStringLiteral("A autorização não foi concluída."));
      const QString email = emailDoProvedor.value(e->provedor);
      const QString dono = _donoDoLogin(e->provedor, email);
      // Linking again a login the same account already holds is allowed. The conflict is tested
      // before the state is consumed, so a 409 leaves it at "done".
      if (!dono.isEmpty() && dono != contaId)
        return falha(409, QStringLiteral("social_taken"), QStringLiteral("Este login já entra em outra conta."));
      e->status = QStringLiteral("consumed");
      vincular(contaId, e->provedor, email);
      return _mapa(contaId);
    }
    if (s.size() == 3 && s[2] == u"desvincular" && m == "POST") {
      _vinculos[contaId].remove(corpo.value(QStringLiteral("provider")).toString());
      return _mapa(contaId);
    }
  }
  return falha(404, QStringLiteral("not_found"), QStringLiteral("Não encontrado."));
}

// Tries three cases in order: the login is already linked, its email belongs to an account whose
// ownership must be proved, or there is no account and one may be created. The client can post
// again with the same state, adding what the previous answer asked for.
Saida SocialFalso::_entrar(const QJsonObject &corpo) {
  Estado *e = _credencial(corpo);
  if (!e) return falha(404, QStringLiteral("state_not_found"), QStringLiteral("Autorização desconhecida."));
  // "consumed" is accepted too, so a repeated post after a successful login enters again, by then
  // through the stored link.
  if (e->proposito != u"login" || (e->status != u"done" && e->status != u"consumed"))
    return falha(400, QStringLiteral("invalid_state"), QStringLiteral("A autorização não foi concluída."));
  const QString email = emailDoProvedor.value(e->provedor);
  // Shared ending of every successful path: consumes the state, stores the link so that the next
  // login finds its owner directly, and drops the pending code so that it works once.
  const auto entrou = [&](const QString &id) {
    e->status = QStringLiteral("consumed");
    vincular(id, e->provedor, email);
    _codigos.remove(email);
    return ok(contas.sessao(id));
  };
  const QString dono = _donoDoLogin(e->provedor, email);
  if (!dono.isEmpty()) return entrou(dono);
  const QString existente = contas.idPorEmail(email);
  if (!existente.isEmpty()) {
    QJsonArray metodos;
    // A password is offered only if the account has one; the code is available to all, so the list
    // is not empty.
    if (contas.temSenha(existente)) metodos.append(QStringLiteral("senha"));
    metodos.append(QStringLiteral("codigo"));
    const QJsonObject extra{{QStringLiteral("email"), mascarado(email)}, {QStringLiteral("metodos"), metodos}};
    // Looked at before password and code, so a request that asks for a code gets one even if it
    // carries either. A new code replaces the previous one for that email.
    if (corpo.value(QStringLiteral("enviar_codigo")).toBool()) {
      // Between 100000 and 999999, so there are six digits and no leading zero to lose.
      const QString codigo = QString::number(100000 + QRandomGenerator::system()->bounded(900000));
      _codigos[email] = codigo;
      // The reply only says that a code was sent; the code itself is handed out through this
      // optional callback.
      if (aoMandarCodigo) aoMandarCodigo(email, codigo);
      return ok({{QStringLiteral("codigo_enviado"), true}});
    }
    const QString senha = corpo.value(QStringLiteral("senha")).toString();
    const QString codigo = corpo.value(QStringLiteral("codigo")).toString();
    // With both a password and a code in the body the password decides, and a wrong one is refused
    // without trying the code.
    if (!senha.isEmpty()) {
      if (contas.temSenha(existente) && contas.senhaConfere(existente, senha)) return entrou(existente);
      return falha(401, QStringLiteral("invalid_credentials"), QStringLiteral("Senha incorreta."), extra);
    }
    if (!codigo.isEmpty()) {
      if (_codigos.contains(email) && _codigos.value(email) == codigo) return entrou(existente);
      return falha(400, QStringLiteral("invalid_code"), QStringLiteral("Código incorreto ou vencido."), extra);
    }
    return falha(409, QStringLiteral("link_required"),
                 QStringLiteral("Já existe uma conta com este e-mail. Confirme que é sua."), extra);
  }
  if (corpo.value(QStringLiteral("mode")).toString() != u"signup")
    return falha(404, QStringLiteral("account_not_found"), QStringLiteral("Não há conta para este login."),
                 {{QStringLiteral("email"), email}});
  // Compared as a JSON value, so only the boolean true passes; the text "true" or the number 1 is
  // refused.
  if (corpo.value(QStringLiteral("accepted")) != QJsonValue(true))
    return falha(400, QStringLiteral("terms_required"), QStringLiteral("Aceite os termos para criar a conta."));
  return entrou(contas.criar(email));
}

Saida SocialFalso::_pareamento(const QByteArray &m, const QStringList &s, const QJsonObject &corpo) {
  // Runs ahead of each branch, so an expired mailbox reads as not found and its id can be taken
  // again.
  caixas();  // drops the expired
  const auto naoHa = [] {
    return falha(404, QStringLiteral("pairing_not_found"), QStringLiteral("Código incorreto ou já vencido."));
  };
  if (s.size() == 1 && m == "POST") {
    const QString id = corpo.value(QStringLiteral("id")).toString();
    const QString token = corpo.value(QStringLiteral("token")).toString();
    // The limit counts characters: a token of 65536 passes and one more is refused.
    if (!idDeCaixaValido(id) || token.isEmpty() || token.size() > 64 * 1024)
      return falha(400, QStringLiteral("invalid_request"), QStringLiteral("Pacote de pareamento inválido."));
    // An existing mailbox is not overwritten; its id stays taken until it is deleted or expires.
    if (_caixas.contains(id))
      return falha(409, QStringLiteral("pairing_id_taken"), QStringLiteral("Este código já está em uso."));
    // Two minutes in milliseconds, while the reply is in whole seconds, rounded down: at 1000500
    // the mailbox lasts until 1120500 and the client is told 1120.
    const qint64 expira = _agora() + 120'000;
    _caixas.insert(id, Caixa{token, expira});
    return ok({{QStringLiteral("expira_em"), expira / 1000}});
  }
  if (s.size() == 2 && m == "GET") {
    // Reading leaves the token in place, so it can be fetched again until a DELETE or the expiry.
    const auto i = _caixas.constFind(s[1]);
    if (i == _caixas.cend()) return naoHa();
    return ok({{QStringLiteral("token"), i->token}});
  }
  if (s.size() == 2 && m == "DELETE") {
    // Answers ok even when there was no such mailbox, so a repeated deletion succeeds.
    _caixas.remove(s[1]);
    return ok({{QStringLiteral("ok"), true}});
  }
  return falha(404, QStringLiteral("not_found"), QStringLiteral("Não encontrado."));
}

// One address both shows the form and takes the decision: the form submits back to it by GET, with
// the state in a hidden field and the pressed button as decisao.
Saida SocialFalso::pagina(const QByteArray &consulta) {
  const QUrlQuery q(QString::fromLatin1(consulta));
  const QString state = q.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
  const QString decisao = q.queryItemValue(QStringLiteral("decisao"), QUrl::FullyDecoded);
  const auto html = [](int status, const QString &titulo, const QString &miolo) {
    return Saida(status,
                 (QStringLiteral("<!doctype html><html lang=\"pt\"><head><meta charset=\"utf-8\"><title>") + titulo +
                  QStringLiteral("</title></head><body><h1>") + titulo + QStringLiteral("</h1>") + miolo +
                  QStringLiteral("</body></html>"))
                     .toUtf8(),
                 QByteArrayLiteral("text/html; charset=utf-8"));
  };
  // Unknown, expired and already settled states all end here, so reloading the page after a
  // decision shows this 404.
  if (statusDe(state) != u"pending")
    return html(404, QStringLiteral("Autorização vencida"), QStringLiteral("<p>Volte ao Vexora e tente de novo.</p>"));
  // Any other value of decisao is ignored and the form is shown again.
  if (decisao == u"permitir" || decisao == u"recusar") {
    decidir(state, decisao == u"permitir");
    return html(200, QStringLiteral("Pronto"), QStringLiteral("<p id=\"fim\">Pode voltar ao Vexora.</p>"));
  }
  // The state is known to exist, since it was found pending above, so operator[] does not insert a
  // new entry.
  const Estado &e = _estados[state];
  // Values are escaped because they land in the markup; toHtmlEscaped covers double quotes too, so
  // the state cannot close its value attribute.
  return html(200, QStringLiteral("Entrar no Vexora"),
              QStringLiteral("<p>O Vexora quer entrar com a sua conta ") + escapar(e.provedor) +
                  QStringLiteral(" (") + escapar(emailDoProvedor.value(e.provedor)) +
                  QStringLiteral(").</p><form method=\"get\" action=\"/social/autorizar\">"
                                 "<input type=\"hidden\" name=\"state\" value=\"") +
                  escapar(state) +
                  QStringLiteral("\"><button id=\"permitir\" name=\"decisao\" value=\"permitir\">Permitir</button> "
                                 "<button id=\"recusar\" name=\"decisao\" value=\"recusar\">Recusar</button></form>"));
}
