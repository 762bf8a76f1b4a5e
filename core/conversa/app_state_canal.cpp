// The paired executor channel: the service keeps a mailbox per pairing, the
// remote panel drops sealed tasks into it, this computer polls it every 2 s,
// runs each task on the paired conversation's project, tasks and mission,
// and posts the sealed result back. The channel never runs commands.

#include "core/conversa/app_state.h"
#include "sync/qb_sync.h"
#include "data/arquivos/log_local.h"
#include "data/base/com_prazo.h"
#include "data/base/console.h"
#include "data/base/guarda.h"
#include "data/base/plataforma.h"
#include "data/preferencias/cofre_seguro.h"
#include "llm/imagens.h"  // ErroDeFormato
#include "llm/llm_exception.h"
#include "llm/llm_transport.h"

#include <QDateTime>
#include <QSysInfo>
#include <QUrl>

using namespace std::chrono;

namespace {

constexpr seconds kPrazoDoServico{20};
// In seconds, 28800 in all; used when the service names no expiry for a pairing.
constexpr qint64 kValidadePadrao = 8 * 60 * 60;

// The code becomes the text of an ErroDeFormato, and _executarTarefaDoCanal posts that text to the
// panel as "error". Any ErroDeFormato thrown while a task runs is shown there, so its text must be
// fit to leave this computer.
[[noreturn]] void recusar(const char *codigo) { throw ErroDeFormato(QString::fromLatin1(codigo)); }

// Encodes the characters that would split a query, so "a&b" becomes "a%26b". The result is plain
// ASCII, which makes the Latin-1 conversion lossless.
QString parametro(const QString &v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); }

QString textoDe(const Json &j, const char *chave) { return json::comoTexto(j, chave, QString()); }

// The kind of a failure as the local log names it.
QString tipoDaFalha(const std::exception_ptr &e) {
  // Rethrown so that the handlers can choose by type. The first match wins, so a class derived
  // from another one listed must stand before it. Only the kind is returned, without the message.
  try {
    std::rethrow_exception(e);
  } catch (const LlmException &) {
    return QStringLiteral("LlmException");
  } catch (const FormatoInvalido &) {
    return QStringLiteral("FormatoInvalido");
  } catch (const CofreIndisponivel &) {
    return QStringLiteral("CofreIndisponivel");
  } catch (const ErroDeFormato &) {
    return QStringLiteral("ErroDeFormato");
  } catch (...) {
    return QStringLiteral("Falha");
  }
}

// Serves both as the gate in _executarTarefaDoCanal and as the list announced by project.status. A
// name added here is accepted and advertised at once, so it also needs a branch behind operar.
const QStringList &operacoesDoCanal() {
  static const QStringList o = {QStringLiteral("project.status"), QStringLiteral("project.list"),
                                QStringLiteral("project.read"),   QStringLiteral("task.pause"),
                                QStringLiteral("task.resume"),    QStringLiteral("task.cancel"),
                                QStringLiteral("mission.update"), QStringLiteral("mission.pause"),
                                QStringLiteral("mission.resume"), QStringLiteral("mission.cancel")};
  return o;
}

// Returns a copy, since callers pass a temporary list that is gone after the call. A value that is
// not an array counts as having no such task.
std::optional<Json> tarefaDe(const Json &lista, const QString &id) {
  if (!lista.is_array()) return std::nullopt;
  for (const Json &t : lista)
    if (t.is_object() && json::str(t, "id") == id) return t;
  return std::nullopt;
}

QStringList idsDasTarefas(const Json &lista, const std::function<bool(const QString &tipo, const QString &estado)> &f) {
  QStringList ids;
  if (!lista.is_array()) return ids;
  for (const Json &t : lista)
    if (t.is_object() && f(json::str(t, "kind"), json::str(t, "state"))) ids << json::str(t, "id");
  return ids;
}

// One task's operation once its conversation and project were checked.
struct PedidoDoCanal {
  QString conversaId;
  QString operacao;
  QString caminho;
  QString tarefaId;
  QString objetivo;
};

} // namespace

// False covers a missing service, account or device id, a state other than "accepted", and any
// failure on the way; of these, only failures are logged.
QCoro::Task<bool> AppState::aceitarPareamentoExecutor(QString conversaIdDoLink, QString pareamentoId, QString segredo) {
  Guarda eu(this, false);
  const std::optional<ProviderProfile> servico = syncProvider();
  const QString aparelho = store.idAparelho().trimmed();
  if (!servico || !conta || aparelho.isEmpty()) co_return false;
  // Kept in a variable because co_await is not allowed inside a catch handler, and logging the
  // failure needs a wait. guardar below exists for the same reason.
  std::exception_ptr falha;
  try {
    GUARDADO(eu, const QString chave = co_await keyOf(servico->id));
    QbSync cliente(servico->baseUrl, chave, kPrazoDoServico);
    GUARDADO(eu, const Json resposta = co_await cliente.aceitarPareamentoExecutor(aparelho, pareamentoId, segredo));
    if (json::str(resposta, "state") != u"accepted") co_return false;
    QString conversa = textoDe(resposta, "conversation_id").trimmed();
    // The conversation named by the service wins; the one from the link only fills in when the
    // reply has none.
    if (conversa.isEmpty()) conversa = conversaIdDoLink.trimmed();
    std::exception_ptr guardar;
    try {
      const auto expira = resposta.find("expires_at");
      // Counted in seconds since the epoch: accepted at 1000000 with expires_at absent or null,
      // the pairing lasts until 1028800. A value that is present but unreadable throws, and the
      // pairing is withdrawn below.
      qint64 validade = QDateTime::currentSecsSinceEpoch() + kValidadePadrao;
      if (expira != resposta.end() && !expira->is_null()) {
        const std::optional<qint64> n = json::comoInteiro(*expira);
        if (!n) throw ErroDeFormato(QStringLiteral("Validade do pareamento ilegível."));
        validade = *n;
      }
      GUARDADO(eu, co_await store.salvarCanalExecutor(pareamentoId, segredo, validade, conversa));
    } catch (...) {
      guardar = std::current_exception();
    }
    if (guardar) {
      // A pairing this computer cannot keep is withdrawn at once.
      try {
        GUARDADO(eu, co_await cliente.revogarPareamentoExecutor(pareamentoId));
      } catch (const std::exception &) {
      }
      // The storage failure is what goes on to the log; a failed withdrawal was swallowed above so
      // that it cannot replace it.
      std::rethrow_exception(guardar);
    }
    // Starts after the pairing is stored, because the first poll goes out at once and reads the
    // pairings from the store.
    _iniciarCanalExecutor();
    if (!conversa.isEmpty()) {
      GUARDADO(eu, co_await vizinhos.conta.abrirConversaPorLink(conversa));
    }
    GUARDADO(eu, co_await vizinhos.conta.registrarAparelho());
    co_return true;
  } catch (...) {
    falha = std::current_exception();
  }
  // An exception can arrive after the object is gone, so the guard is tested before anything else
  // is done. The event carries the pairing id and the kind of failure, not the secret or the
  // message.
  if (!eu) co_return false;
  Json dados = Json::object();
  dados["pareamento"] = json::u8(pareamentoId);
  dados["tipo"] = json::u8(tipoDaFalha(falha));
  const QString evento = QStringLiteral("pareamento_executor_falhou");
  const QString nivel = QStringLiteral("aviso");
  GUARDADO(eu, co_await LogLocal::instance().registrar(evento, nivel, dados));
  co_return false;
}

void AppState::_iniciarCanalExecutor() {
  // Pairing again keeps the existing timer, so there is one polling cycle for all stored pairings.
  if (_timerCanalExecutor) return;
  QPointer<AppState> eu(this);
  auto consultar = [eu] {
    if (!eu) return;
    // The pointer is passed as a parameter so that it lives in the coroutine's frame, and it is
    // tested again there because the state may be destroyed between ticks.
    [](QPointer<AppState> eu) -> QCoro::Task<void> {
      if (eu) co_await eu->_consultarCanalExecutor();
    }(eu);
  };
  _timerCanalExecutor = _temporizacao(_tempos.canalExecutor, true, consultar);
  consultar();
}

QCoro::Task<void> AppState::_consultarCanalExecutor() {
  // One round at a time: a tick that lands during a slow round is dropped. Once the flag is set
  // below, a return added before the last line would have to clear it, or polling would stop for
  // good.
  if (_consultandoCanal || encerrando) co_return;
  const std::optional<ProviderProfile> servico = syncProvider();
  if (!servico || !conta) co_return;
  Guarda eu(this);
  _consultandoCanal = true;
  try {
    GUARDADO(eu, const QList<CanalExecutor> canais = co_await store.canaisExecutor());
    if (!canais.isEmpty()) {
      GUARDADO(eu, const QString chave = co_await keyOf(servico->id));
      QbSync cliente(servico->baseUrl, chave, kPrazoDoServico);
      const QString aparelho = store.idAparelho().trimmed();
      // The number of the current minute: 125000 ms gives 2. It is computed once for the round
      // because the proof and the query must carry the same value.
      const QString balde = QString::number(QDateTime::currentMSecsSinceEpoch() / 60000);
      for (const CanalExecutor &canal : canais) {
        // The proof is made over the plain text, such as "poll|c1|d1|2", while the query carries
        // the same values percent-encoded. A change to the order or the separators here has to
        // match what the service checks.
        const QString prova = vizinhos.canal.provar(
            QStringLiteral("poll|") + canal.id + QLatin1Char('|') + aparelho + QLatin1Char('|') + balde, canal.segredo);
        const QUrl endereco = cliente._url(QStringLiteral("/executor-pairings/") + QbSync::segmento(canal.id) +
                                           QStringLiteral("/tasks?device_id=") + parametro(aparelho) +
                                           QStringLiteral("&bucket=") + balde + QStringLiteral("&proof=") +
                                           parametro(prova));
        auto pedido = cliente._send(QByteArrayLiteral("GET"), endereco);
        GUARDADO(eu, const Json resposta = co_await pedido);
        const auto lista = resposta.find("data");
        // A reply without a "data" array skips this pairing alone. An exception ends the whole
        // round, and the remaining pairings wait for the next tick.
        if (lista == resposta.end() || !lista->is_array()) continue;
        for (const Json &tarefa : *lista) {
          if (!tarefa.is_object()) continue;
          // Tasks run one after another, so a long one delays those behind it and the pairings
          // that follow.
          GUARDADO(eu, co_await _executarTarefaDoCanal(cliente, canal, tarefa));
        }
      }
    }
  } catch (const std::exception &e) {
    // The next tick tries again; the secret and the payloads never reach
    // this line.
    if (eu) console::escrever(QStringLiteral("canal"), QStringLiteral("consulta interrompida: ") +
                                                           QString::fromUtf8(e.what()).left(200));
  }
  if (eu) _consultandoCanal = false;
}

namespace {

// The operation itself, on a project that stays alive until it ends (an SSH
// operation past its limit still runs, unobserved).
QCoro::Task<Json> operar(QPointer<AppState> estado, std::shared_ptr<ProjetoDoCanal> projeto, PedidoDoCanal p) {
  if (p.operacao == u"project.status") {
    // Listing and reading need only the project, which the shared pointer keeps alive; status and
    // control work through the state and are refused once it is gone.
    if (!estado) recusar("executor_failed");
    co_return co_await estado->_estadoProjetoDoCanal(*projeto, p.conversaId);
  }
  if (p.operacao == u"project.list") co_return co_await projeto->listar(p.caminho);
  if (p.operacao == u"project.read") co_return co_await projeto->ler(p.caminho);
  if (!estado) recusar("executor_failed");
  if (p.operacao.startsWith(u"task."))
    co_return co_await estado->_controlarTarefaDoCanal(p.conversaId, p.tarefaId, p.operacao);
  // Whatever is neither a project nor a task operation ends up here; _controlarMissaoDoCanal
  // refuses names it does not know.
  co_return co_await estado->_controlarMissaoDoCanal(p.conversaId, p.operacao, p.objetivo);
}

} // namespace

// Success and refusal alike end as a JSON result sealed with the pairing's secret. A failure while
// sealing or posting is not caught here: it reaches the poll and ends its round. cliente may be a
// reference because the poll awaits this call with the client in its own frame.
QCoro::Task<void> AppState::_executarTarefaDoCanal(QbSync &cliente, CanalExecutor canal, Json tarefa) {
  Guarda eu(this);
  const QString tarefaId = textoDe(tarefa, "id");
  Json resultado;
  bool falhou = false;
  try {
    const QString nonce = textoDe(tarefa, "nonce");
    const QString cifrado = textoDe(tarefa, "ciphertext");
    GUARDADO(eu, const Json carga = co_await vizinhos.canal.decifrar(nonce, cifrado, canal.segredo));
    const QString referencia = textoDe(tarefa, "conversation_id").trimmed();
    std::optional<Conversation> conversa;
    if (!referencia.isEmpty()) {
      // The reference is tried as the service's id first and as a local id only when that finds
      // nothing.
      GUARDADO(eu, const auto remota = co_await db.byRemoteId(referencia));
      conversa = remota;
      if (!conversa) {
        GUARDADO(eu, const auto local = co_await db.getConversation(referencia));
        conversa = local;
      }
    }
    if (!conversa) recusar("conversation_without_project");
    // A pairing reaches only the conversation it was accepted for.
    const QString pareada = canal.conversaId.trimmed();
    // Either id may match, because the stored pairing holds whichever id came with the reply or
    // the link.
    if (!pareada.isEmpty() && pareada != conversa->id && pareada != conversa->remoteId.value_or(QString()))
      recusar("operation_not_allowed");
    if (conversa->projeto.trimmed().isEmpty()) recusar("conversation_without_project");
    PedidoDoCanal p;
    p.conversaId = conversa->id;
    p.operacao = textoDe(carga, "operation");
    p.caminho = textoDe(carga, "path");
    p.tarefaId = textoDe(carga, "taskId");
    p.objetivo = textoDe(carga, "objective");
    const bool arquivos = p.operacao == u"project.list" || p.operacao == u"project.read";
    const QString nomeDoProjeto = conversa->projeto;
    const QString identidade = textoDe(carga, "projectId").trimmed();
    GUARDADO(eu, const std::shared_ptr<ProjetoDoCanal> projeto =
                     co_await vizinhos.canal.projeto(nomeDoProjeto, identidade, arquivos));
    if (!operacoesDoCanal().contains(p.operacao)) recusar("operation_not_allowed");
    // Built before the wait: a temporary holding a shared pointer inside a
    // co_await is destroyed twice by GCC 12.
    QCoro::Task<Json> operacao = operar(QPointer<AppState>(this), projeto, p);
    if (projeto->ssh()) {
      // Only SSH projects get a time limit. An empty optional means it ran out, which the panel
      // sees as "remote_executor_timeout"; local operations are awaited to their end.
      QCoro::Task<std::optional<Json>> limitada = comPrazo(std::move(operacao), _tempos.operacaoRemotaDoCanal);
      GUARDADO(eu, const std::optional<Json> dentro = co_await std::move(limitada));
      if (!dentro) recusar("remote_executor_timeout");
      resultado = *dentro;
    } else {
      GUARDADO(eu, const Json r = co_await std::move(operacao));
      resultado = r;
    }
  } catch (const ErroDeFormato &e) {
    // A refusal reaches the panel as, for instance, {"ok": false, "error": "task_not_found"}, and
    // falhou marks the task as failed when it is posted.
    resultado = Json::object({{"ok", false}, {"error", json::u8(e.texto())}});
    falhou = true;
  } catch (...) {
    // Nothing of what failed (a secret, a payload, a path) leaves here.
    resultado = Json::object({{"ok", false}, {"error", "executor_failed"}});
    falhou = true;
  }
  if (!eu) co_return;
  GUARDADO(eu, const EnvelopeSelado selado = co_await vizinhos.canal.cifrar(resultado, canal.segredo));
  // Covers the task id, the nonce and a digest of the ciphertext, which ties the proof to this one
  // answer. The "result|" prefix keeps its text apart from that of a poll.
  const QString prova = vizinhos.canal.provar(QStringLiteral("result|") + tarefaId + QLatin1Char('|') + selado.nonce +
                                                  QLatin1Char('|') + vizinhos.canal.digestCifrado(selado.ciphertext),
                                              canal.segredo);
  GUARDADO(eu, co_await cliente.concluirTarefaExecutor(canal.id, tarefaId, selado.nonce, selado.ciphertext, prova,
                                                       falhou));
}

// projeto can be a plain reference because operar holds the shared pointer in its frame while it
// awaits this call.
QCoro::Task<Json> AppState::_estadoProjetoDoCanal(ProjetoDoCanal &projeto, QString conversaId) {
  Guarda eu(this, [] { return Json::object(); });
  GUARDADO(eu, const Json metricas = co_await projeto.metricas());
  Json r = Json::object();
  r["ok"] = true;
  r["operation"] = "project.status";
  r["project"] = json::u8(projeto.nome());
  r["device"] = json::u8(QSysInfo::machineHostName());
  r["platform"] = json::u8(plataformaDoPrograma());
  r["version"] = json::u8(versaoDoApp());
  r["seenAt"] = QDateTime::currentMSecsSinceEpoch();
  r["metrics"] = metricas;
  Json operacoes = Json::array();
  for (const QString &o : operacoesDoCanal()) operacoes.push_back(json::u8(o));
  r["capabilities"] = Json::object({{"follow", true}, {"control", true}, {"execute", false}, {"operations", operacoes}});
  const std::optional<MissaoDoCanal> m = vizinhos.canal.missao(conversaId);
  // Without a mission the "mission" key is left out altogether, not sent as null.
  if (m) {
    Json missao = Json::object();
    missao["objective"] = json::u8(m->objetivo);
    missao["state"] = json::u8(m->estado);
    missao["cycle"] = m->ciclo;
    missao["updatedAt"] = m->atualizadaEm;
    missao["checkpoint"] = json::u8(m->checkpoint);
    missao["nextStep"] = json::u8(m->proximoPasso);
    missao["executor"] = json::u8(m->executor);
    r["mission"] = std::move(missao);
  }
  const Json todas = vizinhos.canal.tarefas(conversaId);
  Json tarefas = Json::array();
  // Sends the first 50 tasks at most: out of 73, those at positions 0 to 49. Anything but an array
  // gives an empty list.
  if (todas.is_array())
    for (size_t i = 0; i < todas.size() && i < 50; ++i) tarefas.push_back(todas[i]);
  r["tasks"] = std::move(tarefas);
  co_return r;
}

QCoro::Task<Json> AppState::_controlarTarefaDoCanal(QString conversaId, QString tarefaId, QString operacao) {
  Guarda eu(this, [] { return Json::object(); });
  const QString id = tarefaId.trimmed();
  // Looked up in this conversation's own tasks, because controlarTarefa receives only the id: a
  // task of another conversation is refused here.
  const std::optional<Json> antes = tarefaDe(vizinhos.canal.tarefas(conversaId), id);
  if (!antes) recusar("task_not_found");
  if (operacao != u"task.pause" && operacao != u"task.resume" && operacao != u"task.cancel")
    recusar("task_state_not_controllable");
  GUARDADO(eu, const bool ok = co_await vizinhos.canal.controlarTarefa(id, operacao));
  if (!ok) recusar("task_state_not_controllable");
  // Read again to report the state after the action. A task that has left the list is reported
  // with the state it had before.
  const std::optional<Json> depois = tarefaDe(vizinhos.canal.tarefas(conversaId), id);
  Json r = Json::object();
  r["ok"] = true;
  r["operation"] = json::u8(operacao);
  r["taskId"] = json::u8(id);
  r["state"] = json::u8(json::str(depois ? *depois : *antes, "state"));
  co_return r;
}

QCoro::Task<Json> AppState::_controlarMissaoDoCanal(QString conversaId, QString operacao, QString objetivo) {
  Guarda eu(this, [] { return Json::object(); });
  const std::optional<MissaoDoCanal> missao = vizinhos.canal.missao(conversaId);
  if (!missao) recusar("mission_not_found");
  const QString novo = objetivo.trimmed();
  // quais is taken by reference, so each caller keeps its std::function in a named local until the
  // wait ends. The closure is named too, since the coroutine reads its captures from it.
  auto controlarTodas = [this, conversaId](QString acao, const std::function<bool(const QString &, const QString &)> &quais)
      -> QCoro::Task<void> {
    // The ids are gathered before the first action, which may change the very states being
    // filtered. A task that refuses the action does not stop the rest, as the result is not looked
    // at.
    const QStringList ids = idsDasTarefas(vizinhos.canal.tarefas(conversaId), quais);
    for (const QString &id : ids) co_await vizinhos.canal.controlarTarefa(id, acao);
  };
  if (operacao == u"mission.update") {
    // The objective was trimmed above, so one made of spaces is refused as well.
    if (novo.isEmpty()) recusar("mission_objective_required");
    GUARDADO(eu, co_await vizinhos.canal.atualizarObjetivo(conversaId, novo));
  } else if (operacao == u"mission.pause") {
    // The running answer stops first, then the agents, and the mission is paused last with its
    // reason. Only running tasks of kind "agente" are paused; other kinds go on.
    stopEm(conversaId, false);
    const std::function<bool(const QString &, const QString &)> rodando = [](const QString &tipo,
                                                                             const QString &estado) {
      return tipo == u"agente" && estado == u"rodando";
    };
    const QString pausar = QStringLiteral("task.pause");
    GUARDADO(eu, co_await controlarTodas(pausar, rodando));
    const QString motivo = QStringLiteral("A missão foi pausada pelo painel Web pareado.");
    GUARDADO(eu, co_await vizinhos.canal.pausarMissao(conversaId, motivo));
  } else if (operacao == u"mission.resume") {
    // Resuming starts from the mission's last message, so a mission without one is refused.
    const QString mensagem = missao->ultimaMensagemId.trimmed();
    if (mensagem.isEmpty()) recusar("mission_not_resumable");
    GUARDADO(eu, const bool retomou = co_await vizinhos.canal.retomarTarefa(conversaId, mensagem));
    // A refusal here leaves the agents paused: they are resumed only after the conversation itself
    // is.
    if (!retomou) recusar("mission_not_resumable");
    const std::function<bool(const QString &, const QString &)> pausada = [](const QString &tipo,
                                                                             const QString &estado) {
      return tipo == u"agente" && estado == u"pausada";
    };
    const QString retomar = QStringLiteral("task.resume");
    GUARDADO(eu, co_await controlarTodas(retomar, pausada));
  } else if (operacao == u"mission.cancel") {
    stopEm(conversaId, false);
    // Unlike pause, cancel ignores the kind and takes paused tasks too, so an "agente" in
    // "pausada" and any other task in "rodando" both end.
    const std::function<bool(const QString &, const QString &)> viva = [](const QString &, const QString &estado) {
      return estado == u"rodando" || estado == u"pausada";
    };
    const QString parar = QStringLiteral("task.cancel");
    GUARDADO(eu, co_await controlarTodas(parar, viva));
    vizinhos.tarefas.pararMissao(conversaId, QStringLiteral("A missão foi encerrada pelo painel Web pareado."));
  } else {
    recusar("operation_not_allowed");
  }
  // Read again after the action. If the mission no longer exists, the panel gets the state
  // "parada" and the objective that came with the request, which may be empty.
  const std::optional<MissaoDoCanal> depois = vizinhos.canal.missao(conversaId);
  Json r = Json::object();
  r["ok"] = true;
  r["operation"] = json::u8(operacao);
  r["state"] = json::u8(depois ? depois->estado : QStringLiteral("parada"));
  r["objective"] = json::u8(depois ? depois->objetivo : novo);
  co_return r;
}
