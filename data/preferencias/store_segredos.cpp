// Secrets that go with records kept in the settings: MCP tokens, SSH
// passwords, browser-bridge tokens, executor channels and the pairing
// tokens of shared-folder projects.
#include "data/preferencias/store.h"
#include "data/base/console.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// Turns a JSON value into text: null gives an empty string, a string gives its content without
// quotes, and other values give their JSON form, so the number 42 becomes "42" and true becomes
// "true".
QString textoDe(const Json &v) {
  if (v.is_null()) return {};
  if (v.is_string()) return json::qs(v.get<std::string>());
  return json::qtexto(v);
}

// An absent field and a null one both come back as an empty string, so callers test isEmpty() for
// either case.
QString textoDoCampo(const Json &o, const char *chave) {
  auto it = o.find(chave);
  return it == o.end() ? QString() : textoDe(*it);
}

const QString kMcpNaoProtegi = QStringLiteral("não foi possível proteger a credencial MCP neste aparelho");
const QString kMcpNaoRemovi = QStringLiteral("não foi possível remover a credencial MCP deste aparelho");

} // namespace

// ---------------------------------------------------------------- MCP

QString Store::_slugMcp(const Json &servidor) {
  const QString slug = textoDoCampo(servidor, "slug").trimmed();
  if (!slug.isEmpty()) return slug;
  static const QRegularExpression outros(QStringLiteral("[^a-z0-9]+"));
  QString s = textoDoCampo(servidor, "nome").toLower();
  // Each run of other characters becomes one underscore, then the ends are stripped: "Meu Servidor
  // (v2)" passes through "meu_servidor_v2_" to "meu_servidor_v2". Accented letters count as other
  // characters, so "Ação 1" gives "a_o_1". A name with no a-z or 0-9 gives an empty slug.
  s.replace(outros, QStringLiteral("_"));
  while (s.startsWith(QLatin1Char('_'))) s.remove(0, 1);
  while (s.endsWith(QLatin1Char('_'))) s.chop(1);
  return s;
}

// The vault entry is named by a digest of the slug, while _tokensMcp is keyed by the slug itself.
QString Store::_mcpTokenKey(const QString &slug) {
  return QStringLiteral("mcp_token_") + digest(slug.trimmed());
}

// Returns a copy of the server without its token and appends the slug and token to the list, which
// the caller must store in the vault before it writes the copy to the settings.
Json Store::_redigirServidorMcp(const Json &servidor, QList<QPair<QString, QString>> &tokens) {
  Json c = servidor;
  const QString slug = _slugMcp(c);
  const QString token = textoDoCampo(c, "token");
  c.erase("token");
  if (!slug.isEmpty() && !token.isEmpty()) tokens.append({slug, token});
  // The unavailable mark describes an earlier attempt, so it is dropped here; the migration sets
  // it again if the vault refuses the token this time.
  c.erase("token_indisponivel");
  const auto marca = c.find("token_no_cofre");
  // The mark survives when the entry arrives without a token, since a list that was already
  // separated is passed through here again and must keep pointing to its vault entry. A
  // non-boolean mark does not count.
  if (!token.isEmpty() || (marca != c.end() && marca->is_boolean() && marca->get<bool>()))
    c["token_no_cofre"] = true;
  return c;
}

// Only the token inside "servidor" is collected for the vault; one at the top level of the entry
// is erased without being collected. An entry that is not an object passes through unchanged.
Json Store::_redigirFilaMcp(const Json &entrada, QList<QPair<QString, QString>> &tokens) {
  Json c = entrada;
  if (!c.is_object()) return c;
  auto s = c.find("servidor");
  if (s != c.end() && s->is_object()) *s = _redigirServidorMcp(*s, tokens);
  c.erase("token");
  return c;
}

// Stores one token in the vault and keeps _tokensMcp in step with the result. It reports failure
// by returning false, not by throwing, so the migration can go on to the next token while other
// callers turn false into an exception.
QCoro::Task<bool> Store::_guardarTokenMcp(QString slug, QString token) {
  if (slug.isEmpty() || token.isEmpty()) co_return false;
  bool ok = true;
  try {
    co_await _cofre->gravar(_mcpTokenKey(slug), token);
  } catch (const std::exception &e) {
    ok = false;
    console::escrever(QStringLiteral("cofre"), QStringLiteral("não guardei a credencial MCP de ") + slug);
  }
  if (ok) _tokensMcp.insert(slug, token);
  else _tokensMcp.remove(slug);
  co_return ok;
}

// Stops at the first refusal; tokens stored before it stay in the vault and in memory.
QCoro::Task<void> Store::_guardarTokensOuFalhar(QList<QPair<QString, QString>> tokens) {
  for (const auto &[slug, token] : tokens)
    if (!co_await _guardarTokenMcp(slug, token)) throw CofreIndisponivel(kMcpNaoProtegi);
}

// Replaces the server list, with tokens going to the vault and the rest to the settings. Elements
// that are not objects are kept as they came.
QCoro::Task<void> Store::setServidoresMcp(QString listaJson) {
  const auto lista = json::ler(listaJson);
  if (!lista || !lista->is_array()) throw FormatoInvalido("lista de servidores MCP ilegível");
  QList<QPair<QString, QString>> tokens;
  Json separada = Json::array();
  for (const auto &s : *lista) separada.push_back(s.is_object() ? _redigirServidorMcp(s, tokens) : s);
  // The vault comes first: if it refuses a token this throws, and the stored list is left
  // untouched.
  co_await _guardarTokensOuFalhar(tokens);
  const auto antes = servidoresMcp();
  // True when nothing was stored before, or when the old text is empty or reads as an array; false
  // when the old text is something else. _gravarJson receives this with the new list.
  const bool inteiro = !antes || antes->isEmpty() || (json::ler(*antes) && json::ler(*antes)->is_array());
  co_await _gravarJson(QStringLiteral("mcp_servidores"), separada, inteiro);
}

// Answers from memory alone, without reading the vault, so it finds only what the migration loaded
// or a later save added.
std::optional<QString> Store::tokenMcp(const QString &slug) const {
  auto it = _tokensMcp.constFind(slug);
  if (it == _tokensMcp.constEnd()) return std::nullopt;
  return *it;
}

// An empty token is ignored and does not erase the stored one; apagarTokenMcp does that. An empty
// slug with a token throws, because _guardarTokenMcp refuses it.
QCoro::Task<void> Store::salvarTokenMcp(QString slug, QString token) {
  if (token.isEmpty()) co_return;
  const bool guardado = co_await _guardarTokenMcp(slug, token);
  if (!guardado) throw CofreIndisponivel(kMcpNaoProtegi);
}

QCoro::Task<void> Store::apagarTokenMcp(QString slug) {
  // Forgotten in memory before the vault is asked, so tokenMcp() stops returning it even when the
  // removal below fails and throws.
  _tokensMcp.remove(slug);
  bool ok = true;
  try {
    co_await _cofre->apagar(_mcpTokenKey(slug));
  } catch (const std::exception &) {
    ok = false;
  }
  if (!ok) throw CofreIndisponivel(kMcpNaoRemovi);
}

QCoro::Task<void> Store::setFilaSyncMcp(QList<Json> fila) {
  QList<QPair<QString, QString>> tokens;
  Json separada = Json::array();
  // Entries beyond the first kTetoDaFilaMcp are dropped from the end, and their tokens are not
  // collected.
  for (const auto &e : fila.mid(0, kTetoDaFilaMcp)) separada.push_back(_redigirFilaMcp(e, tokens));
  co_await _guardarTokensOuFalhar(tokens);
  bool inteiro = true;
  // Called only for the flag it sets about the stored queue; the list it returns is not used.
  _listaDeObjetos(QStringLiteral("mcp_fila_sync"), &inteiro);
  co_await _gravarJson(QStringLiteral("mcp_fila_sync"), separada, inteiro);
}

// Older versions kept MCP tokens in the settings. They move to the vault here;
// a token the vault refuses is dropped and its server marked, never left in
// the clear. A text that does not decode is left as it is: nothing in it can
// be separated, and rewriting it would lose it.
QCoro::Task<void> Store::_migrarECarregarTokensMcp() {
  _tokensMcp.clear();
  QList<QPair<QString, QString>> tokens;

  const QString textoServidores = servidoresMcp().value_or(QString());
  // Stays without a value when the text is empty or unreadable, which is what keeps the later
  // steps from rewriting it.
  std::optional<Json> servidores;
  if (!textoServidores.isEmpty()) {
    auto j = json::ler(textoServidores);
    if (j && j->is_array()) {
      servidores = Json::array();
      for (const auto &s : *j) servidores->push_back(s.is_object() ? _redigirServidorMcp(s, tokens) : s);
    } else {
      console::escrever(QStringLiteral("prefs"), QStringLiteral("mcp_servidores ilegível; deixei como estava"));
    }
  }

  const QString textoFila = lerTexto(QStringLiteral("mcp_fila_sync")).value_or(QString());
  std::optional<Json> fila;
  if (!textoFila.isEmpty()) {
    auto j = json::ler(textoFila);
    if (j && j->is_array()) {
      fila = Json::array();
      for (const auto &e : *j) fila->push_back(_redigirFilaMcp(e, tokens));
    } else {
      console::escrever(QStringLiteral("prefs"), QStringLiteral("mcp_fila_sync ilegível; deixei como estava"));
    }
  }

  // The vault is written before the settings, so an interruption between the two leaves the tokens
  // in the old text and the next run can move them again. One refusal does not stop the others.
  QSet<QString> recusados;
  for (const auto &[slug, token] : tokens)
    if (!co_await _guardarTokenMcp(slug, token)) recusados.insert(slug);
  if (servidores && !recusados.isEmpty()) {
    for (auto &s : *servidores) {
      if (s.is_object() && recusados.contains(_slugMcp(s))) {
        s["token_no_cofre"] = true;
        s["token_indisponivel"] = true;
      }
    }
  }

  if (servidores) {
    const QString novo = json::qtexto(*servidores);
    // Once the tokens have moved, later runs normally produce the same text, and the comparison
    // then avoids a write.
    if (novo != textoServidores) co_await _texto(QStringLiteral("mcp_servidores"), novo);
  }
  if (fila) {
    const QString novo = json::qtexto(*fila);
    if (novo != textoFila) co_await _texto(QStringLiteral("mcp_fila_sync"), novo);
  }

  if (!servidores) co_return;
  for (const auto &s : *servidores) {
    if (!s.is_object()) continue;
    const QString slug = _slugMcp(s);
    const auto marca = s.find("token_no_cofre");
    if (slug.isEmpty() || marca == s.end() || !marca->is_boolean() || !marca->get<bool>()) continue;
    // Tokens moved a moment ago are already in memory; the vault is read only for servers whose
    // token was stored in an earlier run.
    if (_tokensMcp.contains(slug)) continue;
    const auto token = co_await _lerCofre(_mcpTokenKey(slug));
    if (token && !token->isEmpty()) _tokensMcp.insert(slug, *token);
  }
}

// ---------------------------------------------------------------- SSH

QString Store::_donoDasCredenciaisSsh() const {
  const QString c = contaLocal().trimmed().toLower();
  if (c.isEmpty() || ehConvidado(c)) return {};
  return c;
}

QString Store::_comDono(const QString &conexao, const QString &dono) const {
  if (dono.isEmpty()) return conexao;
  // The null character keeps the two parts apart: without it, owner "a" with "bc@h:22" and owner
  // "ab" with "c@h:22" would give the same text and so the same digest. Without an owner the
  // connection stands alone.
  return dono + QChar(u'\0') + conexao;
}

QString Store::_nomeSenhaSsh(const QString &host, int porta, const QString &usuario,
                             const QString &dono) const {
  // The user name is taken exactly as given while the host ignores case: "Ana@SRV:22" and
  // "Ana@srv:22" share an entry, "ana@srv:22" has another. Changing this text changes the digest,
  // and passwords already stored would no longer be found.
  const QString conexao = usuario + QLatin1Char('@') + host.trimmed().toLower() + QLatin1Char(':') +
                          QString::number(porta);
  return QStringLiteral("ssh_password_") + digest(_comDono(conexao, dono));
}

// Unlike the password name, this form also trims and lowers the user name. Key paths and last
// connections are filed by it.
static QString conexaoSemCaixa(const QString &host, int porta, const QString &usuario) {
  return usuario.trimmed().toLower() + QLatin1Char('@') + host.trimmed().toLower() +
         QLatin1Char(':') + QString::number(porta);
}

QString Store::_chaveCaminhoSsh(const QString &host, int porta, const QString &usuario,
                                const QString &dono) const {
  return QStringLiteral("ssh_key_path_") + digest(_comDono(conexaoSemCaixa(host, porta, usuario), dono));
}

QString Store::_chaveUltimaConexaoSsh(const QString &host, int porta, const QString &usuario) const {
  return QStringLiteral("ssh_last_connection_") +
         digest(_comDono(conexaoSemCaixa(host, porta, usuario), _donoDasCredenciaisSsh()));
}

// Looks for the current owner's password first, then for one without an owner, which it moves to
// the current owner. A vault exception at any step gives an empty result instead of reaching the
// caller.
QCoro::Task<std::optional<QString>> Store::readSshPassword(QString host, int porta, QString usuario) {
  std::optional<QString> r;
  try {
    const QString dono = _donoDasCredenciaisSsh();
    const QString doDono = _nomeSenhaSsh(host, porta, usuario, dono);
    r = co_await _cofre->ler(doDono);
    if (!r && !dono.isEmpty()) {
      const QString semDono = _nomeSenhaSsh(host, porta, usuario, QString());
      r = co_await _cofre->ler(semDono);
      if (r) {
        // Written under the new name before the old one is erased, so a failed write leaves the
        // old entry in place.
        co_await _cofre->gravar(doDono, *r);
        co_await _cofre->apagar(semDono);
      }
    }
  } catch (const std::exception &) {
    r.reset();
  }
  co_return r;
}

QCoro::Task<void> Store::writeSshPassword(QString host, int porta, QString usuario, QString senha) {
  const QString nome = _nomeSenhaSsh(host, porta, usuario, _donoDasCredenciaisSsh());
  // An empty password means removing the entry, not storing an empty one.
  if (senha.isEmpty()) return _apagarCofre(nome);
  return _gravarCofre(nome, senha);
}

QCoro::Task<void> Store::deleteSshPassword(QString host, int porta, QString usuario) {
  return _apagarCofreQuieto(_nomeSenhaSsh(host, porta, usuario, _donoDasCredenciaisSsh()));
}

// Follows the same adoption as readSshPassword, but in the settings and without waiting, so a read
// can also change what is stored.
std::optional<QString> Store::readSshKeyPath(const QString &host, int porta, const QString &usuario) {
  const QString dono = _donoDasCredenciaisSsh();
  const QString doDono = _chaveCaminhoSsh(host, porta, usuario, dono);
  if (auto v = lerTexto(doDono); v || dono.isEmpty()) return v;
  const QString semDono = _chaveCaminhoSsh(host, porta, usuario, QString());
  auto v = lerTexto(semDono);
  if (!v) return std::nullopt;
  // Started, not awaited: the memory already holds both changes.
  _texto(doDono, *v);
  remover(semDono);
  return v;
}

QCoro::Task<void> Store::writeSshKeyPath(QString host, int porta, QString usuario, QString caminho) {
  const QString chave = _chaveCaminhoSsh(host, porta, usuario, _donoDasCredenciaisSsh());
  const QString c = caminho.trimmed();
  // A path that is blank after trimming removes the setting.
  if (c.isEmpty()) return remover(chave);
  return _texto(chave, c);
}

QCoro::Task<void> Store::deleteSshKeyPath(QString host, int porta, QString usuario) {
  return remover(_chaveCaminhoSsh(host, porta, usuario, _donoDasCredenciaisSsh()));
}

// Has no fallback to an entry without an owner: a time recorded before signing in is not seen
// under the account.
std::optional<qint64> Store::readSshLastConnection(const QString &host, int porta,
                                                   const QString &usuario) const {
  const auto v = valor(_chaveUltimaConexaoSsh(host, porta, usuario));
  if (!v) return std::nullopt;
  return json::comoInteiro(*v);
}

QCoro::Task<void> Store::writeSshLastConnection(QString host, int porta, QString usuario, qint64 ms) {
  return gravar(_chaveUltimaConexaoSsh(host, porta, usuario), ms);
}

// Uses the reads for their side effect: each moves an entry without an owner to the current
// account if the account has none yet. The values are discarded, and without an owner there is
// nothing to adopt to.
QCoro::Task<void> Store::adotarCredenciaisSshSemDono(QString host, int porta, QString usuario) {
  if (_donoDasCredenciaisSsh().isEmpty()) co_return;
  co_await readSshPassword(host, porta, usuario);
  readSshKeyPath(host, porta, usuario);
}

// ---------------------------------------------------------------- browser bridge

QCoro::Task<QMap<QString, QString>> Store::tokensNavegador() {
  QMap<QString, QString> r;
  const auto t = co_await _lerCofre(QStringLiteral("browser_extension_tokens"));
  if (!t || t->isEmpty()) co_return r;
  const auto j = json::ler(*t);
  if (!j || !j->is_object()) co_return r;
  for (auto it = j->begin(); it != j->end(); ++it) r.insert(json::qs(it.key()), textoDe(it.value()));
  co_return r;
}

// Replaces the whole entry, so the caller must pass the full map: a token left out is lost.
QCoro::Task<void> Store::salvarTokensNavegador(QMap<QString, QString> tokens) {
  Json o = Json::object();
  for (auto it = tokens.begin(); it != tokens.end(); ++it) o[json::u8(it.key())] = json::u8(it.value());
  return _gravarCofre(QStringLiteral("browser_extension_tokens"), json::qtexto(o), tokens.values());
}

// ---------------------------------------------------------------- executor channels

namespace {
// The conversation each channel was accepted for, beside "executor_channels"
// (whose values older versions read as expiries only).
const QString kConversasDosCanais = QStringLiteral("executor_channel_conversations");
} // namespace

QMap<QString, QString> Store::_conversasDosCanais() const {
  QMap<QString, QString> r;
  const auto j = json::ler(lerTexto(kConversasDosCanais).value_or(QString()));
  if (!j || !j->is_object()) return r;
  // Values that are not strings are skipped, so that channel simply has no conversation.
  for (auto it = j->begin(); it != j->end(); ++it)
    if (it.value().is_string()) r.insert(json::qs(it.key()), json::qs(it.value().get<std::string>()));
  return r;
}

QCoro::Task<void> Store::_gravarConversasDosCanais(QMap<QString, QString> m) {
  Json o = Json::object();
  for (auto it = m.begin(); it != m.end(); ++it) o[json::u8(it.key())] = json::u8(it.value());
  const QString texto = json::qtexto(o);
  co_await _texto(kConversasDosCanais, texto);
}

// Spreads a channel over three places: the secret in the vault, the expiry in "executor_channels"
// and the conversation in its own setting. Saving a known id again replaces its values.
QCoro::Task<void> Store::salvarCanalExecutor(QString id, QString segredo, qint64 expiraEm, QString conversaId) {
  static const QRegularExpression formato(QStringLiteral("^pair-[a-f0-9]{32}$"));
  const QString canal = id.trimmed();
  // The id must be "pair-" and 32 lowercase hexadecimal digits, 37 characters in all. The
  // 32-character minimum for the secret is the one canaisExecutor applies when reading.
  if (!formato.match(canal).hasMatch() || segredo.size() < 32)
    throw FormatoInvalido("canal executor inválido");
  // The secret goes first: if this throws, no expiry is recorded for a channel that has no secret.
  co_await _gravarCofre(QStringLiteral("executor_channel_") + canal, segredo);
  bool inteiro = true;
  auto mapa = _executorChannelMetadata(&inteiro);
  mapa.insert(canal, expiraEm);
  Json o = Json::object();
  for (auto it = mapa.begin(); it != mapa.end(); ++it) o[json::u8(it.key())] = it.value();
  co_await _gravarJson(QStringLiteral("executor_channels"), o, inteiro);
  auto conversas = _conversasDosCanais();
  const QString conversa = conversaId.trimmed();
  // Accepting a channel again without a conversation clears the old link. Both branches return
  // early when the map would not change, which saves a write.
  if (conversa.isEmpty()) {
    if (conversas.remove(canal) == 0) co_return;
  } else {
    if (conversas.value(canal) == conversa) co_return;
    conversas.insert(canal, conversa);
  }
  co_await _gravarConversasDosCanais(conversas);
}

// Lists the usable channels and clears out the expired ones along the way, so this read can also
// write to the vault and the settings.
QCoro::Task<QList<CanalExecutor>> Store::canaisExecutor() {
  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  auto mapa = _executorChannelMetadata();
  auto conversas = _conversasDosCanais();
  QList<CanalExecutor> r;
  bool mudou = false;
  // keys() is a separate list, so removing from the map inside the loop does not disturb the
  // iteration.
  for (const QString &id : mapa.keys()) {
    const qint64 expira = mapa.value(id);
    // Expiries are in seconds since the epoch, and the exact second counts as expired: at 1000, an
    // expiry of 1000 is removed and 1001 is kept.
    if (expira <= agora) {
      co_await _apagarCofreQuieto(QStringLiteral("executor_channel_") + id);
      mapa.remove(id);
      mudou = true;
      continue;
    }
    const auto segredo = co_await _lerCofre(QStringLiteral("executor_channel_") + id);
    // A channel whose secret is missing or too short is left out of the result but keeps its
    // expiry entry until that time passes.
    if (segredo && segredo->size() >= 32) r.append({expira, id, *segredo, conversas.value(id)});
  }
  if (mudou) {
    Json o = Json::object();
    for (auto it = mapa.begin(); it != mapa.end(); ++it) o[json::u8(it.key())] = it.value();
    co_await _texto(QStringLiteral("executor_channels"), json::qtexto(o));
    const qsizetype antes = conversas.size();
    // Conversations follow the expiry map: those whose channel is no longer in it are dropped,
    // including any left over from before.
    for (const QString &id : conversas.keys())
      if (!mapa.contains(id)) conversas.remove(id);
    if (conversas.size() != antes) co_await _gravarConversasDosCanais(conversas);
  }
  co_return r;
}

// ---------------------------------------------------------------- project pairing tokens

QCoro::Task<std::optional<QString>> Store::lerFichaDeProjeto(QString identidade) {
  return _lerCofre(QStringLiteral("projeto_ficha_") + identidade);
}

QCoro::Task<void> Store::gravarFichaDeProjeto(QString identidade, QString ficha) {
  const QString nome = QStringLiteral("projeto_ficha_") + identidade;
  // An empty token removes the entry, so lerFichaDeProjeto does not find an empty one.
  if (ficha.isEmpty()) return _apagarCofreQuieto(nome);
  return _gravarCofre(nome, ficha);
}

// ---------------------------------------------------------------- account data

QCoro::Task<void> Store::apagarDadosDaConta() {
  // Must run before the loop below: the channel ids come from "executor_channels", and once that
  // setting is removed nothing here could name the vault entries to erase.
  for (const QString &id : _executorChannelMetadata().keys())
    co_await _apagarCofreQuieto(QStringLiteral("executor_channel_") + id);
  for (const char *chave :
       {"projetos", "projetos_em", "projetos_apagados", "pastas_zade", "pastas_em", "pastas_apagadas",
        "ordem_pastas", "ordem_pastas_em", "active_conversation", "last_sync", "executor_channels",
        "executor_channel_conversations",
        "metricas_coding_eventos", "sincronizar_importacoes", "fontes_importacao_sincronizadas",
        "retrato_conta"})
    co_await remover(QString::fromLatin1(chave));
}
