// The application state's side of delegated workers: the child
// conversation made and followed until it is idle, the parent's photograph,
// pause, resume, guidance and cancel of the child, and the worker's tool
// restriction.

#include "core/conversa/app_state.h"

#include "core/shell/idioma.h"
#include "data/base/guarda.h"

#include <QSet>
#include <algorithm>
#include <stdexcept>

// Runs delegated work as a hidden child conversation: a task's parent is looked up, a child with
// the parent's settings and a composed system prompt is stored, its turn is started, and a
// follower polls until it goes idle and then closes the task with the last answer. Pause, resume,
// guidance and cancel act on that child and record its background state through _marcarFilha.
// Resume and guidance share one send path, which also starts a new follower if none is running.
// The set _trabalhadoresAcompanhados keeps it to one follower per child. State in the child's row
// and state in the task list are separate and both are updated.
QString paiSumiu() { return QStringLiteral("A conversa que delegou este trabalho não existe mais."); }

namespace {

// Goes into the system prompt of each child, after the parent's and the profile's text.
const char16_t *const kPapelDoTrabalhador =
    u"Você é um trabalhador interno em segundo plano, delegado pela conversa principal. Execute somente a instrução "
    u"recebida, usando as mesmas ferramentas, permissões, projeto e conectores dela. Não crie outros trabalhadores. "
    u"Antes de concluir, confira o resultado e responda com um resumo objetivo, evidências/testes e qualquer "
    u"bloqueio real. A pessoa acompanha e pode orientar ou cancelar pelo painel Tarefas.";

// Sent as an ordinary user message when a paused worker resumes, so the model checks where it
// stopped instead of repeating finished steps.
const char16_t *const kContinuar = u"Continue exatamente do último checkpoint confirmado. Não repita ações já "
                                   u"concluídas; verifique o estado atual antes de alterar algo.";

// A queued message counts as delivered, even in a paused queue; any other result makes the caller
// restore the child's earlier state.
bool aceito(ResultadoEnvio r) {
  return r == ResultadoEnvio::enviado || r == ResultadoEnvio::enfileirado || r == ResultadoEnvio::enfileiradoEmPausa;
}

// Failures the task shows as the worker's result.
[[noreturn]] void recusar(const QString &frase) {
  throw std::runtime_error(Idioma::instance().texto(frase).toStdString());
}

} // namespace

// Prefers the open conversation in memory over the stored row and yields nullopt when neither has
// the id.
QCoro::Task<std::optional<Conversation>> AppState::_conversaPorId(QString id) {
  // A copy: co_return of the member would move the open conversation out.
  if (current && current->id == id) co_return std::optional<Conversation>(current);
  Guarda eu(this, std::optional<Conversation>());
  GUARDADO(eu, const std::optional<Conversation> c = co_await db.getConversation(id));
  co_return c;
}

bool AppState::_sessaoOcupada(const QString &conversaId) {
  auto *s = sessao(conversaId);
  return s && s->ocupadaOuGerando();
}

bool AppState::_temFilaAndando(const QString &conversaId) {
  return vizinhos.motor.conversasComFilaAndando().contains(conversaId);
}

// Three signals are joined because a child may be between them: a message can be on its way out,
// or waiting in a moving queue, while no answer is being generated. The follower must not take
// such a gap for the end.
bool AppState::_trabalhadorAndando(const QString &conversaId) {
  return _conversaOcupada(conversaId) || _enviandoEm.contains(conversaId) || _temFilaAndando(conversaId);
}

// Captures what the parent has at this moment: account, project and tool names. Throws when the
// parent is gone, so a caller never receives a photograph of nothing.
QCoro::Task<FotografiaDelegacao> AppState::_fotografarDelegacao(QString paiId) {
  Guarda eu(this, [] () -> FotografiaDelegacao { throw std::runtime_error("o aplicativo está encerrando"); });
  GUARDADO(eu, const std::optional<Conversation> pai = co_await _conversaPorId(paiId));
  if (!pai) recusar(paiSumiu());
  FotografiaDelegacao f;
  f.conta = pai->conta.trimmed().toLower();
  // A conversation without its own account takes the local one; both are trimmed and lowercased so
  // that " Ana " and "ana" compare equal.
  if (f.conta.isEmpty()) f.conta = store.contaLocal().trimmed().toLower();
  f.projeto = pai->projeto.trimmed();
  bool configurado = false;
  for (const ProviderProfile &p : providers) configurado = configurado || p.id == pai->providerId;
  // The tool list stays empty when the parent's provider is no longer configured, or when the
  // parent has qb set and podeQb() holds.
  if (configurado && !(pai->qb && podeQb())) {
    for (const QString &n : vizinhos.motor.ferramentasDe(*pai))
      if (!f.ferramentas.contains(n)) f.ferramentas << n;
  }
  co_return f;
}

// Builds and starts the child in a fixed order: checks, isolation record, conversation, request
// message, connector settings, link to the task, first turn. Refusals are thrown, and those for a
// missing parent, qb or a missing fixed provider come before anything is stored in the database.
QCoro::Task<void> AppState::_executarTrabalhador(Trabalhador t) {
  Guarda eu(this, [] { throw std::runtime_error("o aplicativo está encerrando"); });
  GUARDADO(eu, const std::optional<Conversation> pai = co_await _conversaPorId(t.conversaId));
  if (!pai) recusar(paiSumiu());
  if (pai->qb && podeQb()) recusar(QStringLiteral("A QB usa o ciclo próprio da VPS e não abre trabalhadores locais."));

  IsolamentoDoTrabalhador iso;
  iso.pasta = pai->projeto;
  if (!pai->projeto.trimmed().isEmpty()) {
    iso.alvo = pai->projeto;
    iso.nivel = QStringLiteral("projeto isolado por conversa");
    iso.mecanismo = QStringLiteral("checkpoint e worktree quando disponível");
  } else {
    iso.alvo = pai->id;
    iso.nivel = QStringLiteral("conversa técnica isolada");
    iso.mecanismo = QStringLiteral("conversa filha persistente");
  }
  vizinhos.tarefas.isolarTrabalhador(t.id, iso);

  const std::optional<ProviderProfile> doPai = provedorDaConversa(pai);
  QString provedor = doPai ? doPai->id : pai->providerId;
  // The parent's own model wins; the provider's is used only when the parent's is blank. With
  // neither, the model stays empty.
  QString modelo = pai->model.trimmed().isEmpty() && doPai ? doPai->model.trimmed() : pai->model.trimmed();
  // A profile with a fixed model overrides both provider and model. The provider must still be
  // configured here, otherwise the work is refused rather than run on another one.
  if (t.perfil && t.perfil->modoModelo == ModeloPerfilAgente::fixo) {
    bool existe = false;
    for (const ProviderProfile &p : providers) existe = existe || p.id == t.perfil->provedorId;
    if (!existe)
      recusar(QStringLiteral("O provedor fixado no perfil \"") + t.perfil->nome +
              QStringLiteral("\" não está mais configurado neste aparelho."));
    provedor = t.perfil->provedorId;
    modelo = t.perfil->modelo;
  }

  // The prompt is assembled from general to specific: parent's prompt, profile, worker role,
  // scope, budget. Blank pieces are dropped so the join leaves no empty paragraphs.
  QStringList partes;
  auto por = [&partes](const QString &s) {
    if (!s.trimmed().isEmpty()) partes << s;
  };
  por(pai->systemPrompt.trimmed());
  if (t.perfil) {
    QString linha = QStringLiteral("Perfil de agente aplicado: ") + t.perfil->nome + u'.';
    if (!t.perfil->descricao.trimmed().isEmpty()) linha += u' ' + t.perfil->descricao.trimmed();
    por(linha);
    por(t.perfil->systemPrompt.trimmed());
  }
  por(QString::fromUtf16(kPapelDoTrabalhador));
  if (!t.escopo.trimmed().isEmpty()) por(QStringLiteral("Escopo obrigatório desta delegação: ") + t.escopo.trimmed());
  // The budget is put to the model as an instruction in the prompt; zero or less means no such
  // line.
  if (t.orcamentoTokens > 0)
    por(QStringLiteral("Orçamento máximo desta delegação: ") + QString::number(t.orcamentoTokens) +
        QStringLiteral(" tokens. Ao alcançar o limite, pare no próximo checkpoint seguro e relate o que falta."));

  const qint64 agora = nowMs();
  Conversation filha;
  // The child takes the task's id, so both share one key.
  filha.id = t.id;
  filha.title = t.titulo;
  filha.providerId = provedor;
  filha.model = modelo;
  filha.systemPrompt = partes.join(QStringLiteral("\n\n"));
  // From here the child copies the parent's settings so it works under the same conditions, while
  // revision, pinning, sync and background fields are set afresh and not inherited.
  filha.temperature = pai->temperature;
  filha.thinking = pai->thinking;
  filha.web = pai->web;
  filha.webMode = pai->webMode;
  filha.vision = pai->vision;
  filha.codigo = pai->codigo;
  filha.projeto = pai->projeto;
  filha.conta = pai->conta;
  filha.revision = 0;
  filha.pinned = false;
  filha.syncState = QStringLiteral("local");
  filha.tituladaPorIa = true;
  filha.qb = false;
  filha.sincroniza = false;
  filha.segundoPlano = true;
  filha.conversaPaiId = pai->id;
  filha.estadoSegundoPlano = QStringLiteral("rodando");
  filha.createdAt = agora;
  filha.updatedAt = agora;
  // The conversation is written before the message that refers to it, and both before the turn
  // starts, since gerar receives only the child's id.
  GUARDADO(eu, co_await gravarConversa(filha));

  Message pedido;
  pedido.id = newId();
  pedido.conversationId = filha.id;
  pedido.role = QStringLiteral("user");
  pedido.parts << ContentPart::text(t.comando);
  pedido.status = QStringLiteral("completed");
  pedido.createdAt = agora;
  pedido.updatedAt = agora;
  GUARDADO(eu, co_await gravarMensagem(pedido));

  // Connector choices are kept in maps keyed by conversation, so the child needs entries of its
  // own. They are copied before the first turn; a parent with no entry leaves the child without
  // one.
  const QStringList mcps = store.mcpsPorConversa().value(pai->id);
  if (!mcps.isEmpty()) {
    auto mapa = store.mcpsPorConversa();
    mapa.insert(filha.id, mcps);
    GUARDADO(eu, co_await store.setMcpsPorConversa(mapa));
  }
  const QSet<QString> cravados = mcpsCravadosDe(pai);
  if (!cravados.isEmpty()) {
    QStringList l(cravados.begin(), cravados.end());
    // QSet has no stable order; sorting makes the stored list the same for the same set.
    std::sort(l.begin(), l.end());
    auto mapa = store.mcpsCravados();
    mapa.insert(filha.id, l);
    GUARDADO(eu, co_await store.setMcpsCravados(mapa));
  }

  GUARDADO(eu, co_await vizinhos.tarefas.vincularAgente(t.id, filha.id, filha.model));
  t.conversaFilhaId = filha.id;
  GUARDADO(eu, co_await _acompanharTrabalhador(t, filha.id, true));
}

// Waits for the child to go idle and then writes its outcome to the child and to the task. With
// iniciarTurno false the message has already been sent and only the waiting remains. A second call
// for a child already being followed returns at once, and the first follower covers the new turn.
QCoro::Task<void> AppState::_acompanharTrabalhador(Trabalhador t, QString filhaId, bool iniciarTurno) {
  if (_trabalhadoresAcompanhados.contains(filhaId)) co_return;
  _trabalhadoresAcompanhados.insert(filhaId);
  QPointer<AppState> vivo(this);
  // Frees the child's slot on every exit, exceptions included; otherwise a resumed worker could
  // not be followed again. The QPointer covers an AppState destroyed while this coroutine was
  // suspended.
  struct Sair {
    QPointer<AppState> a;
    QString id;
    ~Sair() {
      if (a) a->_trabalhadoresAcompanhados.remove(id);
    }
  } sair{vivo, filhaId};
  Guarda eu(this);
  if (iniciarTurno) {
    GUARDADO(eu, co_await vizinhos.motor.gerar(filhaId));
  }
  while (_trabalhadorAndando(filhaId)) {
    GUARDADO(eu, co_await _pausa(_tempos.acompanhamentoDoTrabalhador));
  }
  // A pause also makes the child idle, but it is not an outcome: leaving here keeps the task open,
  // and resuming starts another follower.
  if (vizinhos.tarefas.estadoDaTarefa(t.id) == QStringLiteral("pausada")) co_return;

  GUARDADO(eu, const QList<Message> mensagens = co_await db.listMessages(filhaId));
  // Points into mensagens, which must outlive every later use of it. The last assistant message in
  // the list is the one that counts.
  const Message *resposta = nullptr;
  for (const Message &m : mensagens)
    if (m.role == u"assistant") resposta = &m;
  // Failure is the default, so a child with no answer, or one whose answer has any status besides
  // completed or cancelled, ends as failed. The task and the child use different words: "terminou"
  // pairs with "concluida", "parada" with "cancelada".
  QString estado = QStringLiteral("falhou"), fundo = QStringLiteral("falhou");
  if (resposta && resposta->status == u"completed") {
    estado = QStringLiteral("terminou");
    fundo = QStringLiteral("concluida");
  } else if (resposta && resposta->status == u"cancelled") {
    estado = QStringLiteral("parada");
    fundo = QStringLiteral("cancelada");
  }
  // Read again after the wait, so the state is set on the present row and not on an old copy. The
  // task is still closed if the child has vanished.
  GUARDADO(eu, std::optional<Conversation> filha = co_await _conversaPorId(filhaId));
  if (filha) {
    filha->estadoSegundoPlano = fundo;
    filha->updatedAt = nowMs();
    GUARDADO(eu, co_await gravarConversa(*filha));
    if (current && current->id == filhaId) current = *filha;
  }
  // Text and error are both kept: an answer "Metade feita" with error "timeout" becomes two
  // paragraphs, the second "Falha: timeout". With neither, a fixed sentence stands in, so the task
  // never closes with an empty result.
  QStringList partes;
  QString modelo;
  if (resposta) {
    const QString texto = resposta->text().trimmed();
    if (!texto.isEmpty()) partes << texto;
    if (resposta->error && !resposta->error->trimmed().isEmpty())
      partes << QString(QStringLiteral("Falha: ") + *resposta->error).trimmed();
    modelo = resposta->model;
  }
  const QString resultado =
      partes.isEmpty() ? QStringLiteral("O trabalhador terminou sem resultado.") : partes.join(QStringLiteral("\n\n"));
  GUARDADO(eu, co_await vizinhos.tarefas.concluirAgente(t.id, estado, resultado, modelo));
  notifyListeners();
}

// Writes the child's background state; false when it is gone.
QCoro::Task<bool> AppState::_marcarFilha(QString filhaId, QString estado) {
  Guarda eu(this, false);
  GUARDADO(eu, std::optional<Conversation> c = co_await _conversaPorId(filhaId));
  if (!c) co_return false;
  c->estadoSegundoPlano = estado;
  c->updatedAt = nowMs();
  GUARDADO(eu, co_await gravarConversa(*c));
  // The open conversation is a separate copy in memory and would otherwise keep showing the old
  // state.
  if (current && current->id == filhaId) current = *c;
  co_return true;
}

// Stops the child's answer and waits for it to close before writing "pausada", so the mark follows
// the end of the turn. False means no child yet, a missing one or a cancelled one.
QCoro::Task<bool> AppState::_pausarTrabalhador(Trabalhador t) {
  Guarda eu(this, false);
  if (t.conversaFilhaId.isEmpty()) co_return false;
  GUARDADO(eu, const std::optional<Conversation> c = co_await _conversaPorId(t.conversaFilhaId));
  if (!c || c->estadoSegundoPlano == u"cancelada") co_return false;
  stopEm(c->id, false);
  GUARDADO(eu, co_await _esperarRespostaEncerrar(c->id));
  GUARDADO(eu, const bool ok = co_await _marcarFilha(c->id, QStringLiteral("pausada")));
  notifyListeners();
  co_return ok;
}

// Shared by resume and guidance. The child is marked as running before the send, and antes is the
// state put back if the send is not accepted.
QCoro::Task<bool> AppState::_enviarAoTrabalhador(Trabalhador t, QString filhaId, QString texto, QString antes) {
  Guarda eu(this, false);
  GUARDADO(eu, const bool marcou = co_await _marcarFilha(filhaId, QStringLiteral("rodando")));
  if (!marcou) co_return false;
  vizinhos.motor.soltarFila(filhaId);
  GUARDADO(eu, const ResultadoEnvio r = co_await sendEm(filhaId, texto));
  if (!aceito(r)) {
    // Nothing reached the child: it keeps the state it had.
    GUARDADO(eu, co_await _marcarFilha(filhaId, antes));
    notifyListeners();
    co_return false;
  }
  vizinhos.motor.agendarFila();
  (void)_acompanharTrabalhador(t, filhaId, false);
  co_return true;
}

QCoro::Task<bool> AppState::_retomarTrabalhador(Trabalhador t) {
  Guarda eu(this, false);
  if (t.conversaFilhaId.isEmpty()) co_return false;
  GUARDADO(eu, const std::optional<Conversation> c = co_await _conversaPorId(t.conversaFilhaId));
  // Only a paused child resumes, so a repeated request finds "rodando" and sends nothing twice.
  if (!c || c->estadoSegundoPlano != u"pausada") co_return false;
  GUARDADO(eu, const bool ok = co_await _enviarAoTrabalhador(t, c->id, QString::fromUtf16(kContinuar),
                                                             QStringLiteral("pausada")));
  co_return ok;
}

QCoro::Task<bool> AppState::_orientarTrabalhador(Trabalhador t, QString texto) {
  Guarda eu(this, false);
  if (t.conversaFilhaId.isEmpty() || texto.trimmed().isEmpty()) co_return false;
  GUARDADO(eu, const std::optional<Conversation> c = co_await _conversaPorId(t.conversaFilhaId));
  // Guidance is refused only for a cancelled child; one that is finished or failed goes back to
  // work with the new message.
  if (!c || c->estadoSegundoPlano == u"cancelada") co_return false;
  GUARDADO(eu, const bool ok = co_await _enviarAoTrabalhador(t, c->id, texto.trimmed(), c->estadoSegundoPlano));
  co_return ok;
}

// The queue is discarded first so that no waiting message starts a new turn once the current one
// stops. "cancelada" is written last, after the answer has closed, and from then on pause, resume
// and guidance refuse the child.
QCoro::Task<bool> AppState::_cancelarTrabalhador(Trabalhador t) {
  Guarda eu(this, false);
  if (t.conversaFilhaId.isEmpty()) co_return false;
  GUARDADO(eu, const std::optional<Conversation> c = co_await _conversaPorId(t.conversaFilhaId));
  if (!c) co_return false;
  GUARDADO(eu, co_await vizinhos.motor.descartarFila(c->id));
  vizinhos.motor.soltarFila(c->id);
  stopEm(c->id, false);
  GUARDADO(eu, co_await _esperarRespostaEncerrar(c->id));
  GUARDADO(eu, co_await _marcarFilha(c->id, QStringLiteral("cancelada")));
  notifyListeners();
  co_return true;
}

QCoro::Task<QList<Message>> AppState::mensagensDoTrabalhador(Trabalhador t) {
  Guarda eu(this, QList<Message>());
  const QString filha = t.conversaFilhaId.trimmed();
  if (filha.isEmpty()) co_return QList<Message>();
  GUARDADO(eu, const std::optional<Conversation> c = co_await _conversaPorId(filha));
  // The id stored in the task is not enough: the conversation must be a background one whose
  // parent is the task's own, or an ordinary conversation's messages could be shown as a worker's.
  if (!c || !c->segundoPlano || c->conversaPaiId != t.conversaId) co_return QList<Message>();
  GUARDADO(eu, const QList<Message> l = co_await db.listMessages(filha));
  co_return l;
}

int AppState::quantidadeConversasComTrabalhoAtivo() {
  // A set, because one conversation can be both generating and queued: sessions A and B busy with
  // queues B and C moving give 3, not 4.
  QSet<QString> ids;
  for (const auto &[id, s] : _sessoes)
    if (s->ocupadaOuGerando()) ids.insert(id);
  for (const QString &id : vizinhos.motor.conversasComFilaAndando()) ids.insert(id);
  return int(ids.size());
}

// Removes the tools the task does not permit. Ordinary conversations, and children tied to no
// task, keep the list unchanged.
std::vector<FerramentaSpec> AppState::limitarAoTrabalhador(const Conversation &c, std::vector<FerramentaSpec> l) {
  if (!c.segundoPlano) return l;
  const std::optional<QString> tarefa = vizinhos.tarefas.tarefaDaConversaFilha(c.id);
  if (!tarefa) return l;
  std::erase_if(l, [&](const FerramentaSpec &f) { return !vizinhos.tarefas.permiteFerramenta(*tarefa, f.nome); });
  return l;
}
