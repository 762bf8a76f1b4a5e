/*
 * Works out the settings that apply to a conversation, such as model, reasoning level, web use, qb
 * mode, folder and MCP servers, and stores changes to them. Many readers take an optional
 * conversation and fall back to current or to the store's defaults. For MCP servers the saved
 * selection is narrowed step by step: to servers that exist, to those active where the
 * conversation works, and to those offered to it. Servers pinned to a conversation then limit what
 * alternarMcpNaConversa accepts. Values are copied before many of the awaits, because current can
 * change while a task is suspended.
 */
#include "core/conversa/app_state.h"

#include "core/conversa/regras.h"
#include "core/conversa/traducao.h"

#include "data/base/guarda.h"

#include <algorithm>

QCoro::Task<void> AppState::setTheme(ThemeMode modo) {
  Guarda eu(this);
  themeMode = modo;
  GUARDADO(eu, co_await store.setThemeMode(modo));
  notifyListeners();
}

bool AppState::qb() { return current ? current->qb : store.defaultQb(); }

// The first rule that applies decides: qb mode excludes code mode, and a folder on the
// conversation turns it on. Next comes the project open now, which counts only for the open
// conversation or when none is given. The stored codigo flag comes last, so a listed conversation
// is not affected by a project opened elsewhere.
bool AppState::modoCodigoDe(const std::optional<Conversation> &c) {
  const bool emQb = c ? c->qb : qb();
  if (emQb) return false;
  if (c && !c->projeto.isEmpty()) return true;
  const bool ehAtual = !c || (current && current->id == c->id);
  if (ehAtual && vizinhos.projetos.projetoAtual()) return true;
  if (c) return c->codigo;
  return current ? current->codigo : false;
}

namespace {
struct PerfilEModelo {
  std::optional<ProviderProfile> perfil;
  QString modelo;
  Json info;
};
} // namespace

// The conversation's model goes before the profile's, and its entry is then looked up in
// modelInfo. info stays a null Json when there is no profile, no entry or no object in it, so
// callers test is_object() before they read.
static PerfilEModelo perfilEModelo(AppState &a, const std::optional<Conversation> &c) {
  PerfilEModelo r;
  r.perfil = a.provedorDaConversa(c);
  if (c && !c->model.isEmpty()) r.modelo = c->model;
  else if (r.perfil) r.modelo = r.perfil->model;
  if (r.perfil && r.perfil->modelInfo.is_object()) {
    auto it = r.perfil->modelInfo.find(json::u8(r.modelo));
    if (it != r.perfil->modelInfo.end() && it->is_object()) r.info = *it;
  }
  return r;
}

// The first source with an answer wins: the official runtime, the model's own "levels", the house
// list, then the standard one. A "levels" list from which niveisDeLista keeps nothing is passed
// over like a missing one.
QStringList AppState::thinkingLevelsDe(const std::optional<Conversation> &c) {
  const auto pm = perfilEModelo(*this, c);
  if (pm.perfil && pm.perfil->usaContaOficial()) {
    if (auto n = vizinhos.provedores.niveisDoRuntimeOficial(pm.perfil->runtimeId, pm.modelo)) return *n;
  }
  if (pm.info.is_object() && pm.info.contains("levels") && pm.info["levels"].is_array()) {
    QStringList itens;
    for (const Json &v : pm.info["levels"])
      itens << (v.is_string() ? json::qs(v.get<std::string>()) : json::qtexto(v));
    const QStringList niveis = regras::niveisDeLista(itens);
    if (!niveis.isEmpty()) return niveis;
  }
  if (pm.perfil && ehDaCasa(*pm.perfil))
    return regras::niveisDaCasa();
  return regras::niveisPadrao();
}

// The model's "default" is only a proposal. It goes to nivelPadraoEntre together with the levels
// on offer, and stays empty when the model declares none.
QString AppState::nivelRaciocinioPadraoDe(const std::optional<Conversation> &c) {
  const auto pm = perfilEModelo(*this, c);
  QString padrao;
  if (pm.info.is_object() && pm.info.contains("default"))
    padrao = pm.info["default"].is_string() ? json::str(pm.info, "default")
                                            : json::qtexto(pm.info["default"]);
  return regras::nivelPadraoEntre(thinkingLevelsDe(c), padrao);
}

// The chosen level holds only if the present model offers it. A "high" left from another model
// gives way to the default when the list has just "low" and "medium"; "auto" goes to the default
// directly.
QString AppState::nivelRaciocinioDe(const std::optional<Conversation> &c) {
  const QString n = (c ? c->thinking : store.defaultThinking()).trimmed().toLower();
  if (n != QLatin1String("auto") && thinkingLevelsDe(c).contains(n)) return n;
  return nivelRaciocinioPadraoDe(c);
}

// An argument left as nullopt keeps its field as it is. Memory changes and the listeners hear of
// it before the save, so the screen does not wait for the database.
QCoro::Task<void> AppState::updateCurrent(std::optional<QString> providerId,
                                          std::optional<QString> model,
                                          std::optional<QString> thinking,
                                          std::optional<QString> webMode, std::optional<bool> qb) {
  if (!current) co_return;
  Conversation &c = *current;
  // Compared before the assignments below, after which the old and new values would be equal.
  const bool trocaDeModelo =
      (model && *model != c.model) || (providerId && *providerId != c.providerId);
  if (model) c.model = *model;
  if (providerId) c.providerId = *providerId;
  if (thinking) c.thinking = *thinking;
  if (webMode) {
    // Other words become "auto", and web is derived so that both fields agree: "OFF" gives "off"
    // and false, "xyz" gives "auto" and true.
    const QString m = webMode->toLower();
    c.webMode = (m == QLatin1String("auto") || m == QLatin1String("on") || m == QLatin1String("off"))
                    ? m
                    : QStringLiteral("auto");
    c.web = c.webMode != QLatin1String("off");
  }
  // Once on, qb mode stays on.
  if (qb && (!c.qb || *qb)) c.qb = *qb;
  c.updatedAt = nowMs();
  notifyListeners();
  // The save works on a copy, since another conversation may become current before it ends.
  const Conversation copia = c;
  Guarda eu(this);
  GUARDADO(eu, co_await gravarConversa(copia));
  if (trocaDeModelo) vizinhos.conta.sincronizarModeloDaConversa(copia.id);
}

// The level becomes the default for later conversations too. updateCurrent notifies by itself, so
// only the branch without an open conversation has to do it.
QCoro::Task<void> AppState::setThinking(QString nivel) {
  co_await store.setDefaultThinking(nivel);
  if (current) co_await updateCurrent(std::nullopt, std::nullopt, nivel);
  else notifyListeners();
}

QCoro::Task<void> AppState::setWebMode(QString modo) {
  const QString m = modo.toLower();
  const QString normal =
      (m == QLatin1String("auto") || m == QLatin1String("on") || m == QLatin1String("off"))
          ? m
          : QStringLiteral("auto");
  // Switching the web off needs no permission. The test stands before the store call, so a refused
  // mode does not become the default either.
  if (normal != QLatin1String("off") && !webPermitidaEm(current)) co_return;
  co_await store.setDefaultWebMode(normal);
  if (current) co_await updateCurrent(std::nullopt, std::nullopt, std::nullopt, normal);
  else notifyListeners();
}

// A conversation not yet in qb mode is turned away without a message when it works in a folder or
// on a remote terminal, or already has messages. With none open, the mode becomes the default for
// new ones.
QCoro::Task<void> AppState::setQb() {
  if (!podeQb()) co_return;
  if (current && !current->qb && contextoMcpDe(current) != regras::ContextoMcp::zade) co_return;
  // A started conversation cannot switch to qb mode.
  if (current && !messages.isEmpty() && !current->qb) co_return;
  // mcpsAtivosDe gives nothing in qb mode, so the saved selection is dropped before the switch.
  co_await limparMcpsDaConversa(current);
  if (current) {
    current->qb = true;
    notifyListeners();
    co_await updateCurrent(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
  } else {
    co_await store.setDefaultQb(true);
    notifyListeners();
  }
}

QCoro::Task<void> AppState::escolherQb() {
  if (!current) co_await newConversation();
  co_await setQb();
}

void AppState::escolherSoConversar() {
  _modoEscolhido.insert(current ? current->id : QString());
  notifyListeners();
}

QCoro::Task<void> AppState::escolherCodar() {
  if (!current) co_await newConversation();
  // Tested again because the lines below dereference current, and the call above is not taken as
  // proof that a conversation is open.
  if (!current) co_return;
  current->codigo = true;
  current->updatedAt = nowMs();
  const Conversation copia = *current;
  Guarda eu(this);
  GUARDADO(eu, co_await gravarConversa(copia));
  GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
  notifyListeners();
}

// Edits the folder in place, except when a conversation without a folder already has content or is
// busy: that one stays as it is and a new conversation opens in the folder. Content is looked for
// both on screen and in the database.
QCoro::Task<void> AppState::definirProjetoDaConversa(QString f) {
  if (!current || current->projeto == f) co_return;
  Guarda eu(this);
  const QString id = current->id;
  if (!f.isEmpty() && current->projeto.isEmpty() && !current->qb) {
    GUARDADO(eu, const QList<Message> guardadas = co_await db.listMessages(id));
    // Another conversation may have been opened during the read. The id taken earlier shows it,
    // and the folder does not land on the wrong one.
    if (!current || current->id != id) co_return;
    if (!messages.isEmpty() || !guardadas.isEmpty() || _conversaOcupada(id)) {
      GUARDADO(eu, co_await newConversation(f, std::nullopt, false));
      co_return;
    }
  }
  if (lugarTravado(current)) co_return;
  current->projeto = f;
  current->codigo = regras::codigoCanonico(current->qb, f);
  current->updatedAt = nowMs();
  Conversation copia = *current;
  GUARDADO(eu, co_await db.upsertConversation(copia));
  // The model is read back from copia afterwards, and reaches current only if the same
  // conversation is still open.
  GUARDADO(eu, co_await _acertarMotorDe(copia));
  if (current && current->id == id) current->model = copia.model;
  GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
  notifyListeners();
  // The folder reaches the other devices through the conversation's mark.
  vizinhos.conta.sincronizarEspaco();
}

QCoro::Task<std::optional<QString>> AppState::escolherMcp(QString slug) {
  _modoEscolhido.insert(current ? current->id : QString());
  auto r = co_await alternarMcpNaConversa(slug, true);
  notifyListeners();
  co_return r;
}

// escolherMcp acts on current, so the new conversation has to be ready before it is called.
QCoro::Task<std::optional<QString>> AppState::abrirNovaConversaComMcp(QString slug) {
  co_await novoZade();
  co_return co_await escolherMcp(slug);
}

QCoro::Task<void> AppState::_guardarMcpsPorConversa(std::map<QString, QStringList> mapa) {
  QMap<QString, QStringList> m;
  for (auto &[k, v] : mapa) m.insert(k, v);
  co_await store.setMcpsPorConversa(m);
}

// A selection made with no conversation open is kept under a blank id, and the same key clears it.
QCoro::Task<void> AppState::limparMcpsDaConversa(std::optional<Conversation> c) {
  auto mapa = store.mcpsPorConversa();
  mapa.remove(c ? c->id : QString());
  co_await store.setMcpsPorConversa(mapa);
  notifyListeners();
}

// A remote terminal goes before the folder: a conversation in a local folder whose terminal runs
// over ssh is projetoRemoto. A folder name that matches no known project counts as local, and zade
// is left for conversations with neither.
regras::ContextoMcp AppState::contextoMcpDe(const std::optional<Conversation> &c0) {
  const auto c = c0 ? c0 : current;
  if (c) {
    if (auto t = vizinhos.terminais.terminalDe(c->id); t && t->ssh) return regras::ContextoMcp::projetoRemoto;
    const QString nome = c->projeto.trimmed();
    if (!nome.isEmpty()) {
      if (auto p = vizinhos.projetos.projetoPorNome(nome); p && p->ondeMora == OndeMora::ssh)
        return regras::ContextoMcp::projetoRemoto;
      return regras::ContextoMcp::projetoLocal;
    }
  }
  return regras::ContextoMcp::zade;
}

// Slugs of servers that no longer exist are filtered out on reading but stay in the store, so they
// count again if the server returns. With "a", "b" and "c" saved and "b" removed, the result is
// "a", "c".
QStringList AppState::mcpsSelecionadosDe(const std::optional<Conversation> &c0) {
  const auto c = c0 ? c0 : current;
  const QStringList guardados = store.mcpsPorConversa().value(c ? c->id : QString());
  QSet<QString> existentes;
  for (const auto &s : vizinhos.extensoes.mcpExternos()) existentes.insert(s.slug);
  QStringList r;
  for (const QString &s : guardados)
    if (existentes.contains(s)) r << s;
  return r;
}

// A selected server is active only if it is also switched on, is no referenciaLocal and is allowed
// where the conversation works. In the zade context neither place test applies. The order is that
// of mcpExternos, not of the selection.
QList<regras::FichaMcp> AppState::mcpsAtivosDe(const std::optional<Conversation> &c0) {
  const auto c = c0 ? c0 : current;
  QList<regras::FichaMcp> r;
  if (c ? c->qb : qb()) return r;
  const QStringList sel = mcpsSelecionadosDe(c);
  const auto contexto = contextoMcpDe(c);
  for (const auto &s : vizinhos.extensoes.mcpExternos()) {
    if (!sel.contains(s.slug) || !s.ligado || s.referenciaLocal) continue;
    if (contexto == regras::ContextoMcp::projetoRemoto && !s.permiteProjetoRemoto) continue;
    if (contexto == regras::ContextoMcp::projetoLocal && !s.permiteProjetoLocal) continue;
    r << s;
  }
  return r;
}

QStringList AppState::mcpsOferecidosEm(const std::optional<Conversation> &c0) {
  const auto c = c0 ? c0 : current;
  if (c ? c->qb : qb()) return {};
  const auto ativos = mcpsAtivosDe(c);
  // An exclusive server stands alone: with "a" and "b" active and "b" exclusive, the answer is
  // only "b", and vexora_casa is left out as well.
  for (const auto &s : ativos)
    if (s.exclusivo) return {s.slug};
  QStringList r;
  for (const auto &s : ativos) r << s.slug;
  if (!modoCodigoDe(c)) r << QStringLiteral("vexora_casa");
  return r;
}

// Looks in the loaded list and asks the database only for the rest. Here nullopt means the
// conversation could not be found or read, while an empty list means it was found and is offered
// no server.
QCoro::Task<std::optional<QStringList>> AppState::escopoMcpDaConversa(QString id) {
  if (id.isEmpty()) co_return std::nullopt;
  std::optional<Conversation> c;
  for (const auto &l : conversations)
    if (l.id == id) c = l;
  if (!c) {
    try {
      c = co_await db.getConversation(id);
    } catch (...) {
      co_return std::nullopt;
    }
  }
  if (!c) co_return std::nullopt;
  co_return mcpsOferecidosEm(c);
}

bool AppState::_mcpLegado(const QString &id) {
  return store.mcpConversasLegadas().value_or(QStringList()).contains(id);
}

// Conversations in qb mode, without an id or on the legacy list have no pins, so the refusals
// built on this set find nothing to hold them to.
QSet<QString> AppState::mcpsCravadosDe(const std::optional<Conversation> &c0) {
  const auto c = c0 ? c0 : current;
  if (!c || c->id.isEmpty() || c->qb || _mcpLegado(c->id)) return {};
  const QStringList l = store.mcpsCravados().value(c->id);
  return QSet<QString>(l.begin(), l.end());
}

// Pins are only added here: with "b" pinned and "a" active, "a" and "b" are stored. When the
// active servers are all pinned already, it leaves before writing or notifying.
void AppState::_cravarMcpsDe(const Conversation &c) {
  if (c.qb || c.id.isEmpty() || _mcpLegado(c.id)) return;
  const auto ativos = mcpsAtivosDe(c);
  if (ativos.isEmpty()) return;
  QSet<QString> cravados = mcpsCravadosDe(c);
  bool falta = false;
  for (const auto &s : ativos) falta = falta || !cravados.contains(s.slug);
  if (!falta) return;
  for (const auto &s : ativos) cravados.insert(s.slug);
  QStringList ordenados(cravados.begin(), cravados.end());
  // The set's order can vary, so sorting gives the same stored list for the same pins.
  std::sort(ordenados.begin(), ordenados.end());
  auto mapa = store.mcpsCravados();
  mapa.insert(c.id, ordenados);
  store.setMcpsCravados(mapa);
  notifyListeners();
}

// The server must be both pinned and active; one pinned earlier and now switched off does not
// count.
bool AppState::mcpCravadoNaConversa(const std::optional<Conversation> &c) {
  const auto cravados = mcpsCravadosDe(c);
  for (const auto &s : mcpsAtivosDe(c))
    if (cravados.contains(s.slug)) return true;
  return false;
}

// A server is taken as a system unless its category is "utilidade", so one without a category
// counts too. The search runs over mcpExternos and not the active ones, which finds a pinned
// server even while it is switched off.
std::optional<regras::FichaMcp> AppState::mcpSistemaFixoDe(const std::optional<Conversation> &c) {
  const auto cravados = mcpsCravadosDe(c);
  if (cravados.isEmpty()) return std::nullopt;
  const auto categorias = store.categoriasMcp();
  for (const auto &s : vizinhos.extensoes.mcpExternos())
    if (cravados.contains(s.slug) && categorias.value(s.slug) != QLatin1String("utilidade"))
      return s;
  return std::nullopt;
}

// Entries are built from mcpExternos, so an offered slug that is not in that list, as vexora_casa
// can be, gets none.
QString AppState::_instrucaoMcpDe(const std::optional<Conversation> &c) {
  const QStringList oferecidos = mcpsOferecidosEm(c);
  const auto cravados = mcpsCravadosDe(c);
  QList<regras::EntradaMcp> entradas;
  for (const auto &s : vizinhos.extensoes.mcpExternos())
    if (oferecidos.contains(s.slug)) entradas << regras::EntradaMcp{s.nome, s.slug, cravados.contains(s.slug)};
  return regras::instrucaoDosMcpsDaConversa(entradas,
                                            [](const QString &t) { return traduzir(t); });
}

// Gives nullopt when done and a translated text for the person when refused. The refusals come
// before the first write to the store, so a refused change leaves the selection as it was.
QCoro::Task<std::optional<QString>>
AppState::alternarMcpNaConversa(QString slug, bool ligar, std::optional<Conversation> conversa) {
  const auto c = conversa ? conversa : current;
  if (c ? c->qb : qb())
    co_return traduzir("A QB usa somente as ferramentas próprias dela. Abra um chat novo para "
                       "usar MCP externo.");
  // mcpsOferecidosEm adds this one by rule and not from the selection, so there is nothing to
  // toggle.
  if (slug == QLatin1String("vexora_casa")) co_return std::nullopt;
  const auto externos = vizinhos.extensoes.mcpExternos();
  std::optional<regras::FichaMcp> servidor;
  for (const auto &s : externos)
    if (s.slug == slug) servidor = s;
  // This refusal and the place checks below apply only to switching on. A server that was turned
  // off or became incompatible can still be taken out of the selection.
  if (ligar && servidor && !servidor->ligado)
    co_return traduzir("Ative este servidor MCP em Habilidades antes de usá-lo.");
  if (const auto bloqueio = ligar && servidor ? regras::bloqueioDoMcp(*servidor, contextoMcpDe(c))
                                             : std::nullopt) {
    switch (*bloqueio) {
    case regras::BloqueioMcp::aparelhoIncompativel:
      co_return traduzir("Este MCP foi instalado como processo em outro computador. Abra a "
                         "conversa naquele computador para usá-lo.");
    case regras::BloqueioMcp::projetoRemoto:
      co_return traduzir("Este MCP não pode ser usado junto de servidor remoto. Altere a "
                         "compatibilidade dele em Habilidades.");
    case regras::BloqueioMcp::projetoLocal:
      co_return traduzir("Este MCP não pode ser usado junto de projeto local. Altere a "
                         "compatibilidade dele em Habilidades.");
    }
  }
  auto ehExclusivo = [&](const QString &s) {
    for (const auto &e : externos)
      if (e.slug == s) return e.exclusivo;
    return false;
  };
  const QString id = c ? c->id : QString();
  auto mapa = store.mcpsPorConversa();
  // The next selection is only computed here. It has to pass the test against the pinned servers
  // before it is stored.
  const QStringList proxima = regras::proximaSelecaoMcp(mapa.value(id), ehExclusivo, ligar, slug);
  const auto categorias = store.categoriasMcp();
  auto ehSistema = [&](const QString &s) { return categorias.value(s) != QLatin1String("utilidade"); };
  if (auto recusa = regras::recusaDaTravaMcp(mcpsCravadosDe(c), ehSistema, ligar, proxima, slug)) {
    if (*recusa == regras::RecusaTravaMcp::fixoNaConversa)
      co_return traduzir(
          "Este MCP ficou fixo nesta conversa. Para usar outro, abra uma nova conversa.");
    const auto fixo = mcpSistemaFixoDe(c);
    co_return traduzir("Esta conversa está ligada a") + QStringLiteral(" ") +
        (fixo ? fixo->nome : QStringLiteral("MCP")) + QStringLiteral(". ") +
        traduzir("Para usar outro MCP, abra uma nova conversa.");
  }
  QStringList ordenada = proxima;
  std::sort(ordenada.begin(), ordenada.end());
  // An empty selection removes the key, so the map does not fill with conversations that use no
  // server.
  if (ordenada.isEmpty()) mapa.remove(id);
  else mapa.insert(id, ordenada);
  Guarda eu(this, std::optional<QString>());
  GUARDADO(eu, co_await store.setMcpsPorConversa(mapa));
  // Switching a server on turns the conversation's web use off, with web and webMode changed
  // together as in updateCurrent.
  if (ligar && c && c->web) {
    Conversation mudada = *c;
    mudada.web = false;
    mudada.webMode = QStringLiteral("off");
    mudada.updatedAt = nowMs();
    // current is a separate copy; left unchanged, its next save would bring the web back on.
    if (current && current->id == mudada.id) *current = mudada;
    GUARDADO(eu, co_await gravarConversa(mudada));
  }
  if (ligar && servidor && !servidor->pronto) vizinhos.extensoes.conectarMcp(slug);
  notifyListeners();
  co_return std::nullopt;
}

// Missing knowledge counts as capable: without model info, without "capacidades" or without the
// key, the answer is true. A key that is there must hold the boolean true, so the string "true"
// gives false.
bool AppState::capacidadeDoModeloEm(const std::optional<Conversation> &c, const QString &capacidade) {
  const auto pm = perfilEModelo(*this, c);
  if (!pm.info.is_object() || !pm.info.contains("capacidades") || !pm.info["capacidades"].is_object()) return true;
  const Json &caps = pm.info["capacidades"];
  const std::string chave = json::u8(capacidade);
  if (!caps.contains(chave)) return true;
  return caps[chave].is_boolean() && caps[chave].get<bool>();
}
