/*
 * Decides which conversation is on screen: opens a stored one, starts a new one, reloads the open
 * one or clears to a blank screen, and brings the project, queue, terminals and stored active id
 * into line. The shared state is current, messages and the counter _aberturas. An await can let
 * other work run, so openConversation notes the counter at the start and steps aside if a newer
 * request has raised it meanwhile. The reload compares ids after its awaits for the same reason.
 */
#include "core/conversa/app_state.h"

#include "core/conversa/traducao.h"

#include "data/base/guarda.h"

#include <QCoroTimer>
#include <QTimer>

QCoro::Task<void> AppState::openConversation(QString id, bool notify, bool persistirComoAtiva) {
  Guarda eu(this);
  // A quiet open (notify false) does not raise the counter, so it also remembers which
  // conversation was current and gives up if that changed during the reads.
  const std::optional<QString> anterior = current ? std::optional(current->id) : std::nullopt;
  if (notify) ++_aberturas;
  const int numero = _aberturas;
  GUARDADO(eu, auto conversa = co_await db.getConversation(id));
  // A child conversation opens its parent instead, through a nested call that takes a new number;
  // a background one without a parent opens nothing. With notify false this redirection is
  // skipped.
  if (notify && conversa && (conversa->segundoPlano || !conversa->conversaPaiId.isEmpty())) {
    if (!conversa->conversaPaiId.isEmpty()) {
      GUARDADO(eu, const auto mae = co_await db.getConversation(conversa->conversaPaiId));
      if (mae) co_await openConversation(conversa->conversaPaiId, true, persistirComoAtiva);
    }
    co_return;
  }
  // No ?: inside a co_await statement in this file: GCC 12 miscompiles it.
  QList<Message> lista;
  if (conversa) {
    GUARDADO(eu, lista = co_await db.listMessages(id));
  }
  // Lets a newer open that was waiting on the same reads win.
  GUARDADO(eu, co_await QCoro::sleepFor(std::chrono::milliseconds(0)));
  const std::optional<QString> agora = current ? std::optional(current->id) : std::nullopt;
  // If A takes number 5 and B then takes 6, A resumes here, finds 5 != 6 and leaves current and
  // messages untouched.
  if (numero != _aberturas || (!notify && agora != anterior)) co_return;
  if (conversa && !lista.isEmpty() && conversa->projeto.isEmpty() && !conversa->qb &&
      modoCodigoDe(conversa)) {
    conversa->codigo = false;
    GUARDADO(eu, co_await gravarConversa(*conversa));
    vizinhos.conta.sincronizarEspaco();
  }
  if (notify && conversaSemMotor(conversa)) {
    const QString aviso = traduzir("IA local desligada — continuando no Vexora.");
    const QString recusa = traduzir("A IA local está desligada. Escolha outro modelo no topo da conversa.");
    GUARDADO(eu, co_await _realocarConversa(*conversa, aviso, recusa));
  }
  if (conversa) {
    // The stored list may lag behind a reply under way, so the live message is merged in. This
    // must stay next to the assignments below: an await in between could let the merged list go
    // stale.
    if (const auto viva = mensagemViva(conversa->id)) lista = retratoComMensagemViva(lista, *viva);
  }
  current = conversa;
  messages = lista;
  QString fila, projeto;
  if (conversa) {
    fila = conversa->id;
    projeto = conversa->projeto;
  }
  vizinhos.motor.restaurarFila(fila);
  GUARDADO(eu, co_await vizinhos.projetos.irParaProjeto(projeto));
  // Moving to the project was another await. Without this second check an overtaken open could
  // still reconnect terminals and store its own id as the active one.
  if (numero != _aberturas || !current || !conversa || current->id != conversa->id) co_return;
  if (!_conversaReligando.isEmpty() && _conversaReligando != id) vizinhos.terminais.pararReligador();
  if (notify && !current->projeto.isEmpty()) vizinhos.terminais.conectarEReligar(id, current->projeto);
  if (persistirComoAtiva) {
    GUARDADO(eu, co_await store.setActiveConversation(id));
  }
  if (notify) notifyListeners();
}

// Builds and saves a fresh conversation, or adapts a stored empty one if reaproveitarVazia is true
// and one exists. An absent projeto means the current project; one holding an empty string means
// no project. Raising the counter makes opens still waiting on their reads give up.
QCoro::Task<Conversation> AppState::newConversation(std::optional<QString> projeto,
                                                    std::optional<ProviderProfile> provider,
                                                    bool reaproveitarVazia) {
  Guarda eu(this, Conversation());
  ++_aberturas;
  const auto perfil = provider ? provider : activeProvider();
  if (projeto) {
    GUARDADO(eu, co_await vizinhos.projetos.irParaProjeto(*projeto));
  }
  std::optional<Conversation> vazia;
  if (reaproveitarVazia) {
    GUARDADO(eu, vazia = co_await db.conversaVazia());
  }
  if (!vazia) {
    Conversation c;
    c.id = newId();
    c.title = QStringLiteral("Nova conversa");
    c.providerId = perfil ? perfil->id : QString();
    c.model = perfil ? perfil->model : QString();
    c.thinking = store.defaultThinking();
    c.webMode = store.defaultWebMode();
    c.web = store.defaultWeb();
    c.vision = store.defaultVision();
    c.qb = store.defaultQb();
    c.codigo = false;
    c.projeto = projeto ? *projeto : vizinhos.projetos.projetoAtual().value_or(QString());
    c.conta = contaDasConversas();
    c.sincroniza = true;
    c.createdAt = nowMs();
    c.updatedAt = c.createdAt;
    // The code flag is worked out from qb and projeto here because c.codigo is still false and
    // turns true only after the first save.
    if (auto m = regras::motorDaCasaCorrigido(c.model, regras::codigoCanonico(c.qb, c.projeto)))
      c.model = *m;
    // Becomes current before it is saved, so the screen need not wait for the database.
    current = c;
    messages = {};
    GUARDADO(eu, co_await _adotarMcpsDaTelaLimpa(c.id));
    notifyListeners();
    GUARDADO(eu, co_await gravarConversa(c));
    if (c.qb) {
      GUARDADO(eu, co_await store.setDefaultQb(false));
    }
    if (!c.projeto.isEmpty() && !c.qb) {
      c.codigo = true;
      // current holds its own copy of c and may have changed during the saves, so it is updated
      // only while the id still matches.
      if (current && current->id == c.id) current->codigo = true;
      GUARDADO(eu, co_await gravarConversa(c));
      vizinhos.terminais.conectarEReligar(c.id, c.projeto);
    }
    GUARDADO(eu, co_await store.setActiveConversation(c.id));
    co_await vizinhos.conta.refreshConversations();
    co_return c;
  }
  Conversation c = *vazia;
  const QString proj = projeto ? *projeto : vizinhos.projetos.projetoAtual().value_or(QString());
  // Without a profile this is false, and the reused conversation keeps its provider unchanged.
  const bool trocouProvedor = perfil && (c.providerId != perfil->id || c.model != perfil->model);
  const bool qbFlag = store.defaultQb();
  const bool codigo = !proj.isEmpty() && !qbFlag;
  const auto corrigido = regras::motorDaCasaCorrigido(trocouProvedor ? perfil->model : c.model, codigo);
  // An empty conversation that already has the wanted values is not written again.
  if (trocouProvedor || corrigido || c.projeto != proj || c.qb != qbFlag || c.codigo != codigo) {
    if (trocouProvedor) {
      c.providerId = perfil->id;
      c.model = perfil->model;
    }
    c.projeto = proj;
    c.qb = qbFlag;
    c.codigo = codigo;
    if (corrigido) c.model = *corrigido;
    GUARDADO(eu, co_await gravarConversa(c));
  }
  current = c;
  messages = {};
  GUARDADO(eu, co_await _adotarMcpsDaTelaLimpa(c.id));
  notifyListeners();
  GUARDADO(eu, co_await store.setActiveConversation(c.id));
  co_await vizinhos.conta.refreshConversations();
  co_return c;
}

// Picks made while no conversation existed sit under the empty key. take() removes them and the
// conversation receives them: {"": [a, b]} becomes {c1: [a, b]} for c1. With no picks, an entry
// left under the id is dropped, so a reused conversation does not keep old ones.
QCoro::Task<void> AppState::_adotarMcpsDaTelaLimpa(QString conversaId) {
  auto mapa = store.mcpsPorConversa();
  const bool tinha = mapa.contains(QString());
  const QStringList escolhidos = mapa.take(QString());
  if (tinha && !escolhidos.isEmpty()) mapa.insert(conversaId, escolhidos);
  else mapa.remove(conversaId);
  co_await store.setMcpsPorConversa(mapa);
}

// Leaves no conversation current and forgets the mode and MCP picks held under the empty key.
// Listeners are told once when the screen empties and again after the project is closed.
QCoro::Task<void> AppState::novoZade() {
  Guarda eu(this);
  ++_aberturas;
  _modoEscolhido.remove(QString());
  auto mapa = store.mcpsPorConversa();
  mapa.remove(QString());
  GUARDADO(eu, co_await store.setMcpsPorConversa(mapa));
  current.reset();
  messages = {};
  notifyListeners();
  GUARDADO(eu, co_await store.setDefaultQb(false));
  GUARDADO(eu, co_await vizinhos.projetos.fecharProjeto());
  GUARDADO(eu, co_await store.setActiveConversation(std::nullopt));
  notifyListeners();
}

QCoro::Task<void> AppState::recarregarConversaExterna(QString conversaId) {
  // The captured reference points at the coroutine's own by-value parameter, which lives as long
  // as the frame, so both checks can be repeated after an await.
  auto livre = [this, &conversaId] {
    return current && current->id == conversaId && !conversaGerando(conversaId) &&
           !_conversaOcupada(conversaId);
  };
  auto aberta = [this, &conversaId] { return current && current->id == conversaId; };
  if (!aberta()) co_return;
  Guarda eu(this);
  GUARDADO(eu, const auto conversa = co_await db.getConversation(conversaId));
  if (!conversa || !aberta()) co_return;
  // A rename shows in the header at once, even while a turn runs; the rest
  // waits until the conversation is free.
  if (!livre()) {
    if (conversa->title == current->title) co_return;
    current->title = conversa->title;
    current->tituladaPorIa = conversa->tituladaPorIa;
    notifyListeners();
    co_return;
  }
  GUARDADO(eu, const QList<Message> lista = co_await db.listMessages(conversaId));
  // The person may have moved on, or a turn started, while the reads ran.
  if (!livre()) co_return;
  // A rename keeps the conversation's time: the record is compared whole.
  if (*conversa == *current && lista == messages) co_return;
  current = conversa;
  messages = lista;
  notifyListeners();
}

bool AppState::precisaEscolherModo() {
  if (!current) return messages.isEmpty() && !_modoEscolhido.contains(QString());
  return messages.isEmpty() && !modoCodigoDe(current) && !current->qb && current->projeto.isEmpty() &&
         !_modoEscolhido.contains(current->id);
}

// The open conversation is locked by its loaded messages. Another one with a project or qb counts
// as locked outright, since messages says nothing about it.
bool AppState::lugarTravado(const std::optional<Conversation> &c) {
  if (!c) return false;
  if (c->projeto.isEmpty() && !c->qb) return false;
  if (current && current->id == c->id) return !messages.isEmpty();
  return true;
}

QCoro::Task<Conversation> AppState::abrirSugestaoDeZade(SugestaoDeZade sugestao) {
  Guarda eu(this, Conversation());
  std::optional<QString> projeto;
  // An empty folder leaves projeto absent, so newConversation falls back to the current project.
  if (!sugestao.pasta.isEmpty()) projeto = sugestao.pasta;
  GUARDADO(eu, Conversation c = co_await newConversation(projeto, std::nullopt, false));
  c.title = sugestao.titulo;
  c.tituladaPorIa = true;
  if (current && current->id == c.id) {
    current->title = c.title;
    current->tituladaPorIa = true;
  }
  GUARDADO(eu, co_await gravarConversa(c));
  SugestoesDeZade::instance().dispensar(sugestao.id);
  notifyListeners();
  co_return c;
}
