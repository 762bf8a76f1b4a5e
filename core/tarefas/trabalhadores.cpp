// The task side of delegated workers: delegation with its limits, the
// binding to the child conversation, token accounting, end, pause, resume,
// guidance and cancel, and the agent tasks rebuilt from the database after
// a restart.

#include "core/tarefas/tarefas.h"

#include "core/config/perfis_agente.h"
#include "core/shell/idioma.h"
#include "data/arquivos/log_local.h"
#include "data/banco/db.h"
#include "data/base/console.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <chrono>
#include <stdexcept>

namespace {

QString tr_(const QString &s) { return Idioma::instance().texto(s); }

// Because this never returns, callers test a condition and fall straight through to the next
// check. The translated sentence travels as UTF-8 in what(), and erroDe decodes it the same way.
[[noreturn]] void recusar(const QString &frase) { throw std::runtime_error(tr_(frase).toStdString()); }

// System clock time since the epoch, used to form task ids. That clock can repeat or step back, so
// iniciarTrabalhador still has to check the result against the store.
qint64 microssegundos() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Needs a non-null exception pointer, as std::current_exception() gives inside a catch block.
// Rethrowing is the way to get back to the exception's type; anything not derived from
// std::exception gets a fixed text.
QString erroDe(const std::exception_ptr &e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception &x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
    return QStringLiteral("falha desconhecida");
  }
}

// Without pai it counts the whole store. Paused workers do not count: a conversation with 3
// running and 2 paused gives 3, so it may still delegate one more under the limit of 4.
int rodandoDe(const QList<Tarefa> &l, const std::optional<QString> &pai) {
  int n = 0;
  for (const Tarefa &t : l)
    if (t.tipo == TipoTarefa::agente && t.estado == EstadoTarefa::rodando && (!pai || t.conversaId == *pai)) ++n;
  return n;
}

} // namespace

Db &Tarefas::_db() const { return _s.db ? *_s.db : Db::instance(); }
PerfisAgente &Tarefas::_perfis() const { return _s.perfis ? *_s.perfis : PerfisAgente::instance(); }

// Copies fields out of the record and touches no shared state. Only the profile is parsed, so a
// bad one costs the worker its profile and not the whole conversion.
Trabalhador Tarefas::trabalhadorDe(const Tarefa &t) {
  Trabalhador w;
  w.id = t.id;
  w.titulo = t.titulo;
  w.comando = t.comando;
  w.conversaId = t.conversaId;
  w.conversaFilhaId = t.conversaFilhaId;
  w.escopo = t.escopo;
  w.orcamentoTokens = t.orcamentoTokens;
  if (t.perfilAgente && t.perfilAgente->is_object()) {
    try {
      w.perfil = PerfilAgenteSnapshot::fromJson(*t.perfilAgente);
    } catch (const std::exception &) {
      // A profile that no longer reads leaves the worker without one.
    }
  }
  return w;
}

// Every refusal and every throw of its own comes before the record is appended, so a failed
// delegation leaves nothing to undo. The store may be destroyed during the wait on the snapshot,
// which is why eu is taken first and tested right after it.
QCoro::Task<Tarefa> Tarefas::iniciarTrabalhador(QString conversaId, QString instrucao, QString perfil, QString titulo,
                                                OpcoesDoTrabalhador o) {
  QPointer<Tarefas> eu(this);
  if (!executarTrabalhador) recusar(QStringLiteral("O executor de agentes ainda não foi inicializado."));
  if (rodandoDe(_tarefas, conversaId) >= 4)
    recusar(QStringLiteral("Esta conversa já tem 4 trabalhadores rodando. Aguarde ou cancele um deles antes de "
                           "delegar outro."));
  if (rodandoDe(_tarefas, std::nullopt) >= 8)
    recusar(QStringLiteral("O Vexora já tem 8 trabalhadores rodando neste aparelho. Aguarde ou cancele um deles "
                           "antes de delegar outro."));
  // Stays empty when no hook is installed. The profile is then resolved with an empty account and
  // project, and the task gets no inherited tools from here.
  std::optional<FotografiaDelegacao> foto;
  if (fotografarDelegacao) {
    const FotografiaDelegacao f = co_await fotografarDelegacao(conversaId);
    foto = f;
    if (!eu) throw std::runtime_error("o serviço de tarefas foi encerrado");
  }
  std::optional<PerfilAgente> resolvido;
  if (!perfil.trimmed().isEmpty()) {
    resolvido = _perfis().resolver(perfil.trimmed(), foto ? foto->conta : QString(), foto ? foto->projeto : QString());
    if (!resolvido)
      throw std::runtime_error(QString(tr_(QStringLiteral("O perfil de agente")) + QStringLiteral(" \"") +
                                       perfil.trimmed() + QStringLiteral("\" ") +
                                       tr_(QStringLiteral("não existe ou não se aplica ao projeto desta conversa.")))
                                   .toStdString());
  }

  Tarefa t;
  qint64 us = microssegundos();
  // Two delegations in one microsecond still get ids of their own.
  while (porId(QStringLiteral("a") + QString::number(us))) ++us;
  t.id = QStringLiteral("a") + QString::number(us);
  t.conversaId = conversaId;
  t.remota = false;
  t.tipo = TipoTarefa::agente;
  t.estado = EstadoTarefa::rodando;
  t.titulo = titulo.trimmed().isEmpty() ? QStringLiteral("Trabalho delegado") : titulo.trimmed();
  t.comando = instrucao.trimmed();
  // An empty scope falls back to the whole instruction, as carregarAgentes also does with the
  // first user message.
  t.escopo = o.escopo.trimmed().isEmpty() ? instrucao.trimmed() : o.escopo.trimmed();
  // Zero means no budget: registrarUsoAgente only compares when the budget is at least 1, so a
  // negative value must not get through as a limit.
  t.orcamentoTokens = o.orcamentoTokens > 0 ? o.orcamentoTokens : 0;
  t.inicio = _agora();
  // Provider and model count only as a pair. Given both, the snapshot is pinned to them while
  // prompt, tools and looks still come from the resolved profile, if there is one. Given a model
  // without a provider, the model is ignored and the profile's own snapshot is used, or none.
  if (!o.provedorId.trimmed().isEmpty() && !o.modelo.trimmed().isEmpty()) {
    PerfilAgenteSnapshot p;
    const std::optional<PerfilAgenteSnapshot> base =
        resolvido ? std::optional<PerfilAgenteSnapshot>(resolvido->snapshot()) : std::nullopt;
    p.id = base ? base->id : QStringLiteral("motor-da-automacao");
    p.nome = base ? base->nome : o.modelo.trimmed();
    p.cor = base ? base->cor : 0;
    p.descricao = base ? base->descricao : QString();
    p.modoModelo = ModeloPerfilAgente::fixo;
    p.provedorId = o.provedorId.trimmed();
    p.modelo = o.modelo.trimmed();
    p.ferramentasPermitidas = base ? base->ferramentasPermitidas : std::nullopt;
    p.systemPrompt = base ? base->systemPrompt : QString();
    p.injetarAgentsMd = base ? base->injetarAgentsMd : true;
    t.perfilAgente = p.toJson();
  } else if (resolvido) {
    t.perfilAgente = resolvido->snapshot().toJson();
  }
  if (foto) t.ferramentasHerdadas = foto->ferramentas;
  t.permissoesHerdadas = o.permissoesHerdadas;
  t._adicionarEvento(QStringLiteral("delegacao"), QStringLiteral("Trabalho delegado"), t.titulo, _agora());
  const QString id = t.id;
  // The record must be in the store before _executar runs, since that looks it up by id and
  // returns at once when it finds nothing. From here on the id is used, because a pointer into the
  // list would not survive later changes to it.
  _tarefas.append(t);
  (void)_persistir();
  _notificar();
  (void)_executar(id);
  // Read again because _executar runs up to its first suspension before returning here and may
  // already have changed the record. The local copy serves if the task has gone meanwhile.
  const Tarefa *feita = porId(id);
  co_return feita ? *feita : t;
}

// Nobody waits for this coroutine, so an executor's exception has to be caught here and turned
// into a failed task. A normal return changes no state: the end of the work is reported through
// concluirAgente.
QCoro::Task<void> Tarefas::_executar(QString id) {
  QPointer<Tarefas> eu(this);
  const Tarefa *t = porId(id);
  if (!t || !executarTrabalhador) co_return;
  // Carries the error out of the handler, since C++ does not allow co_await inside a catch block.
  std::optional<QString> falha;
  try {
    co_await executarTrabalhador(*t);
  } catch (...) {
    falha = erroDe(std::current_exception());
  }
  if (eu && falha) co_await concluirAgente(id, EstadoTarefa::falhou, *falha);
}

// Ignores ids that are unknown or belong to a command task. The change is in memory at once; the
// write to disk is queued and not waited for.
void Tarefas::_isolarTrabalhador(const QString &id, const IsolamentoDoTrabalhador &iso) {
  Tarefa *t = _mut(id);
  if (!t || t->tipo != TipoTarefa::agente) return;
  t->pastaTrabalho = iso.pasta;
  t->alvoIsolamento = iso.alvo;
  t->nivelIsolamento = iso.nivel;
  t->mecanismoIsolamento = iso.mecanismo;
  (void)_persistir();
  _notificar();
}

// Until this has run, registrarUsoAgente and registrarEventoDaConversaFilha cannot find the task
// by its child conversation. A failed write is swallowed: the binding still holds in memory and
// listeners are still told.
QCoro::Task<void> Tarefas::vincularAgente(QString id, QString filhaId, QString modelo) {
  Tarefa *t = _mut(id);
  if (!t) co_return;
  t->conversaFilhaId = filhaId;
  t->modelo = modelo;
  t->_adicionarEvento(QStringLiteral("inicio"), QStringLiteral("Executor iniciado"), modelo, _agora());
  QPointer<Tarefas> eu(this);
  try {
    co_await _persistir();
  } catch (...) {
  }
  if (eu) _notificar();
}

QCoro::Task<void> Tarefas::concluirAgente(QString id, EstadoTarefa estado, QString resultado,
                                          std::optional<QString> modelo) {
  Tarefa *t = _mut(id);
  if (!t) co_return;
  const bool contido = t->estado == EstadoTarefa::parada || t->estado == EstadoTarefa::pausada;
  // A stopped or paused task accepts only its own state. When a cancelled worker's executor then
  // throws, _executar arrives here with falhou against parada, and the cancel stands with no extra
  // output or event.
  if (contido && t->estado != estado) co_return;
  t->estado = estado;
  t->fim = _agora();
  // An absent or blank model keeps the one set by vincularAgente.
  if (modelo && !modelo->trimmed().isEmpty()) t->modelo = *modelo;
  if (!resultado.isEmpty()) t->_escrever(resultado);
  if (estado == EstadoTarefa::terminou)
    t->_adicionarEvento(QStringLiteral("conclusao"), QStringLiteral("Trabalho concluído"), QString(), _agora());
  else
    t->_adicionarEvento(QStringLiteral("falha"),
                        estado == EstadoTarefa::parada ? QStringLiteral("Trabalho cancelado")
                                                       : QStringLiteral("Trabalho falhou"),
                        QString(), _agora());
  QPointer<Tarefas> eu(this);
  try {
    co_await _persistir();
  } catch (...) {
  }
  // The wait may have outlived the store or changed the list, so t is not used past this point and
  // the announcement goes by id.
  if (!eu) co_return;
  _notificar();
  _notificarConclusaoSeCanonica(id);
}

// Adds to the running total and pauses at the limit. With a budget of 1000 and 900 used, a report
// of 150 gives 1050, logs "1050/1000" and pauses. Reports below 1 and unknown conversations change
// nothing and give false.
QCoro::Task<bool> Tarefas::registrarUsoAgente(QString filhaId, qint64 tokens) {
  Tarefa *t = nullptr;
  for (Tarefa &x : _tarefas)
    if (x.tipo == TipoTarefa::agente && x.conversaFilhaId == filhaId) t = &x;
  if (!t || tokens < 1) co_return false;
  t->tokensUsados += tokens;
  const bool atingido = t->orcamentoTokens >= 1 && t->tokensUsados >= t->orcamentoTokens;
  // Usage that still arrives after the pause is added to the total, but this test keeps it from
  // logging the event again.
  if (atingido && t->estado == EstadoTarefa::rodando)
    t->_adicionarEvento(QStringLiteral("orcamento"), QStringLiteral("Orçamento de tokens atingido"),
                        QString::number(t->tokensUsados) + u'/' + QString::number(t->orcamentoTokens), _agora());
  const QString id = t->id;
  // Not waited for: the pause below must begin before anything else runs.
  (void)_persistir();
  _notificar();
  // The answer of pausar is dropped: the caller learns that the budget was reached even if the
  // worker could not be paused. A worker resumed beyond its budget is paused again at its next
  // report.
  if (atingido && pausarTrabalhador) co_await pausar(id);
  co_return atingido;
}

QCoro::Task<bool> Tarefas::pausar(QString id) {
  Tarefa *t = _mut(id);
  if (!t || t->tipo != TipoTarefa::agente || t->estado != EstadoTarefa::rodando || !pausarTrabalhador)
    co_return false;
  QPointer<Tarefas> eu(this);
  // Set before the hook is called, so that an executor winding down during the pause cannot end
  // the task: concluirAgente rejects any other state while this one stands.
  t->estado = EstadoTarefa::pausada;
  t->fim.reset();
  _notificar();
  bool ok = false;
  try {
    ok = co_await pausarTrabalhador(*t);
  } catch (...) {
  }
  // The list may have changed during the wait, so the pointer is looked up again before use.
  if (!eu || !(t = _mut(id))) co_return false;
  if (ok && t->estado == EstadoTarefa::pausada) {
    t->_adicionarEvento(QStringLiteral("pausa"), QStringLiteral("Trabalho pausado"), QString(), _agora());
    try {
      co_await _persistir();
    } catch (...) {
    }
    if (eu) _notificar();
    co_return true;
  }
  // Undone only if the task is still paused. A cancel that came in during the wait keeps its
  // state.
  if (t->estado == EstadoTarefa::pausada) t->estado = EstadoTarefa::rodando;
  _notificar();
  co_return false;
}

// Unlike pausar, it changes nothing until the hook has agreed, so a refusal or an exception needs
// no undoing.
QCoro::Task<bool> Tarefas::retomar(QString id) {
  Tarefa *t = _mut(id);
  if (!t || t->tipo != TipoTarefa::agente || t->estado != EstadoTarefa::pausada || !retomarTrabalhador)
    co_return false;
  QPointer<Tarefas> eu(this);
  bool ok = false;
  try {
    ok = co_await retomarTrabalhador(*t);
  } catch (...) {
  }
  if (!eu || !ok || !(t = _mut(id))) co_return false;
  t->estado = EstadoTarefa::rodando;
  t->fim.reset();
  t->_adicionarEvento(QStringLiteral("retomada"), QStringLiteral("Trabalho retomado"), QString(), _agora());
  try {
    co_await _persistir();
  } catch (...) {
  }
  if (eu) _notificar();
  co_return true;
}

// Guidance also reaches a worker that has finished, failed or been paused, and puts it back to
// running; only a stopped one refuses. Blank guidance gives false without calling the hook.
QCoro::Task<bool> Tarefas::orientar(QString id, QString orientacao) {
  Tarefa *t = _mut(id);
  const QString texto = orientacao.trimmed();
  if (!t || t->tipo != TipoTarefa::agente || !orientarTrabalhador || texto.isEmpty() ||
      t->estado == EstadoTarefa::parada)
    co_return false;
  QPointer<Tarefas> eu(this);
  // Kept for the undo. If the hook refuses a finished worker, it returns to terminou with its old
  // end time instead of appearing to run forever.
  const EstadoTarefa antes = t->estado;
  const std::optional<qint64> fimAntes = t->fim;
  t->estado = EstadoTarefa::rodando;
  t->fim.reset();
  _notificar();
  bool ok = false;
  try {
    ok = co_await orientarTrabalhador(*t, texto);
  } catch (...) {
  }
  if (!eu || !(t = _mut(id))) co_return false;
  if (ok) {
    t->_escrever(QStringLiteral("\n\n[orientação] ") + texto + u'\n');
    t->_adicionarEvento(QStringLiteral("orientacao"), QStringLiteral("Orientação recebida"), texto, _agora());
    (void)_persistir();
  } else if (t->estado == EstadoTarefa::rodando) {
    // Reached only while the state is still the one set above, so an end or a cancel recorded
    // during the wait is not overwritten.
    t->estado = antes;
    t->fim = fimAntes;
  }
  _notificar();
  co_return ok;
}

// Cancels a running or paused worker. The record becomes parada only after the hook confirms; a
// refusal or an exception leaves it as it was and gives false.
QCoro::Task<bool> Tarefas::_pararAgente(QString id) {
  Tarefa *t = _mut(id);
  if (!t || (t->estado != EstadoTarefa::rodando && t->estado != EstadoTarefa::pausada) || !cancelarTrabalhador)
    co_return false;
  QPointer<Tarefas> eu(this);
  bool ok = false;
  try {
    ok = co_await cancelarTrabalhador(*t);
  } catch (...) {
  }
  if (!eu || !ok || !(t = _mut(id))) co_return false;
  t->estado = EstadoTarefa::parada;
  t->fim = _agora();
  t->_escrever(QStringLiteral("\n[agente cancelado por você]\n"));
  t->_adicionarEvento(QStringLiteral("cancelamento"), QStringLiteral("Trabalho cancelado pela pessoa"), QString(),
                      _agora());
  try {
    co_await _persistir();
  } catch (...) {
  }
  if (eu) _notificar();
  co_return true;
}

// Adds to the task's history without touching its state. Events for a conversation that no agent
// task is bound to are dropped.
QCoro::Task<void> Tarefas::registrarEventoDaConversaFilha(QString filhaId, QString tipo, QString rotulo,
                                                          QString detalhe) {
  Tarefa *t = nullptr;
  for (Tarefa &x : _tarefas)
    if (x.tipo == TipoTarefa::agente && x.conversaFilhaId == filhaId) t = &x;
  if (!t) co_return;
  t->_adicionarEvento(tipo, rotulo, detalhe, _agora());
  QPointer<Tarefas> eu(this);
  try {
    co_await _persistir();
  } catch (...) {
  }
  if (eu) _notificar();
}

// The database decides which workers exist; agents.json only adds what conversations do not hold,
// such as budget, usage and events. Agent tasks are removed first, so loading twice does not
// duplicate them, and command tasks stay.
QCoro::Task<void> Tarefas::carregarAgentes() {
  QPointer<Tarefas> eu(this);
  _tarefas.removeIf([](const Tarefa &t) { return t.tipo == TipoTarefa::agente; });
  QHash<QString, Json> indice;
  const QString caminho = _raiz() + QStringLiteral("/agents.json");
  if (QFileInfo::exists(caminho)) {
    QFile f(caminho);
    std::optional<Json> doc;
    // A file that cannot be opened or parsed leaves doc empty. That is logged below and loading
    // goes on from the database alone; a file that does not exist is not an error.
    if (f.open(QIODevice::ReadOnly)) doc = json::ler(f.readAll().toStdString());
    QString falha;
    if (!doc || !doc->is_object()) falha = QStringLiteral("agents.json não é um documento JSON");
    else if (doc->contains("tarefas") && !(*doc)["tarefas"].is_array()) falha = QStringLiteral("\"tarefas\" não é uma lista");
    if (!falha.isEmpty()) {
      Json d = Json::object();
      d["erro"] = json::u8(falha);
      (void)_log().registrar(QStringLiteral("agentes_estado_invalido"), QStringLiteral("erro"), d);
    } else if (doc->contains("tarefas")) {
      for (const Json &e : (*doc)["tarefas"]) {
        if (!e.is_object() || json::comoTexto(e, "tipo", QString()) != u"agente") continue;
        // Keyed by task id, with the last entry winning when an id is repeated. Entries without an
        // id are skipped.
        const QString id = json::comoTexto(e, "id", QString());
        if (!id.isEmpty()) indice.insert(id, e);
      }
    }
  }
  Db &db = _db();
  const QList<Conversation> filhas = co_await db.listConversasEmSegundoPlano();
  if (!eu) co_return;
  // Walks the list backwards, so tasks enter the store in the reverse of the order the database
  // gives. The copy in c is needed because an interrupted conversation is modified below.
  for (auto it = filhas.crbegin(); it != filhas.crend(); ++it) {
    Conversation c = *it;
    const QList<Message> mensagens = co_await db.listMessages(c.id);
    if (!eu) co_return;
    // The first user message is the request and the last assistant message is the answer. Both
    // point into mensagens and are valid only within this pass.
    const Message *pedido = nullptr, *resposta = nullptr;
    for (const Message &m : mensagens) {
      if (!pedido && m.role == u"user") pedido = &m;
      if (m.role == u"assistant") resposta = &m;
    }
    // An empty or unknown stored state also counts as running, and so ends up interrupted below.
    EstadoTarefa estado = EstadoTarefa::rodando;
    const QString fundo = c.estadoSegundoPlano;
    if (fundo == u"concluida") estado = EstadoTarefa::terminou;
    else if (fundo == u"falhou") estado = EstadoTarefa::falhou;
    else if (fundo == u"cancelada" || fundo == u"interrompida") estado = EstadoTarefa::parada;
    else if (fundo == u"pausada") estado = EstadoTarefa::pausada;
    if (estado == EstadoTarefa::rodando) {
      // The worker did not outlive the restart.
      c.estadoSegundoPlano = QStringLiteral("interrompida");
      c.updatedAt = _agora();
      try {
        co_await db.upsertConversation(c);
      } catch (const std::exception &e) {
        console::escrever(QStringLiteral("tarefas"),
                          QStringLiteral("não gravei a conversa interrompida: ") + QString::fromUtf8(e.what()));
      }
      if (!eu) co_return;
      estado = EstadoTarefa::parada;
    }
    // An entry that throws while being read is reported and passed over; the worker is still
    // rebuilt from its conversation.
    Tarefa base;
    const bool temExtra = indice.contains(c.id);
    if (temExtra) {
      try {
        base = Tarefa::fromJson(indice.value(c.id));
      } catch (const std::exception &e) {
        console::escrever(QStringLiteral("tarefas"), QStringLiteral("entrada de agente ignorada: ") +
                                                         QString::fromUtf8(e.what()));
      }
    }
    // Saved extras are used only when the entry bears the child conversation's id, which is also
    // the id the rebuilt task takes. Otherwise each field below gets its default.
    const bool s = temExtra && base.id == c.id;
    Tarefa t;
    t.id = c.id;
    t.conversaFilhaId = c.id;
    t.conversaId = c.conversaPaiId;
    t.titulo = c.title;
    t.comando = pedido ? pedido->text() : QString();
    t.remota = !c.projeto.trimmed().isEmpty();
    t.tipo = TipoTarefa::agente;
    t.estado = estado;
    t.modelo = resposta && !resposta->model.isEmpty() ? resposta->model : c.model;
    t.inicio = c.createdAt;
    // A paused worker has no end time. For one interrupted just above, updatedAt is already the
    // moment of this load, so that becomes its end.
    t.fim = estado == EstadoTarefa::pausada ? std::nullopt : std::optional<qint64>(c.updatedAt);
    QString saida = resposta ? resposta->text() : QString();
    // A worker that failed before writing any text shows its error as output instead of nothing.
    if (saida.isEmpty() && resposta && resposta->error) saida = *resposta->error;
    t._substituirSaida(saida);
    t.pastaTrabalho = s ? base.pastaTrabalho : c.projeto;
    t.politicaRede = s ? base.politicaRede : QStringLiteral("permissoes");
    t.nivelIsolamento = s ? base.nivelIsolamento : QStringLiteral("conversa isolada");
    t.mecanismoIsolamento = s ? base.mecanismoIsolamento : QStringLiteral("conversa técnica Vexora");
    t.alvoIsolamento = s ? base.alvoIsolamento : c.projeto;
    // An entry with an empty scope falls back to the request, so the scope is empty only when the
    // request is.
    t.escopo = s && !base.escopo.isEmpty() ? base.escopo : t.comando;
    t.orcamentoTokens = s ? base.orcamentoTokens : 0;
    t.tokensUsados = s ? base.tokensUsados : 0;
    if (s) {
      t.perfilAgente = base.perfilAgente;
      t.ferramentasHerdadas = base.ferramentasHerdadas;
      t.permissoesHerdadas = base.permissoesHerdadas;
      t.eventos = base.eventos;
    }
    _tarefas.append(std::move(t));
  }
  try {
    co_await _persistir();
  } catch (...) {
  }
  if (eu) _notificar();
}
