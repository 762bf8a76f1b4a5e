// After an answer: automatic titles and summaries, memory extraction, and
// the person's ratings of answers.
#include "core/conversa/app_state.h"

#include "core/config/cerebro.h"
#include "data/base/console.h"
#include "data/base/guarda.h"
#include "llm/avaliacao_resposta.h"
#include "llm/llm_transport.h"

#include <QRegularExpression>

namespace {

// A bullet summary longer than this is not the few short lines asked for.
constexpr qsizetype kResumoMaximo = 4000;

// Starts a task that no caller waits for. The task travels as a parameter, not a capture, because
// a coroutine frame keeps its parameters, while the temporary closure is gone once this statement
// ends.
void soltar(QCoro::Task<void> tarefa) {
  [](QCoro::Task<void> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(tarefa));
}

// Rethrows the stored exception to sort it by type. The pointer must not be null, so callers pass
// std::current_exception() from inside a catch block.
QString textoDoErro(const std::exception_ptr &e) {
  try {
    std::rethrow_exception(e);
  } catch (const LlmException &x) {
    return x.mensagem;
  } catch (const std::exception &x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
    return QStringLiteral("erro desconhecido");
  }
}

// Topic lines: at least one line that opens with a bullet or a number.
bool temFormaDeTopicos(const QString &resumo) {
  // The multiline option lets ^ match at each line, so an introductory sentence before the bullets
  // is accepted. A digit needs a dot or parenthesis after it: "2) item" passes, "2024 was" does
  // not. No space is needed after the marker.
  static const QRegularExpression topico(QStringLiteral(R"(^\s*(?:[•\-*–]|\d+[.)])\s*\S)"),
                                         QRegularExpression::MultilineOption);
  return topico.match(resumo).hasMatch();
}

} // namespace

QCoro::Task<ResultadoEnvio> envioIndisponivel(QString, QList<ContentPart>, bool) {
  co_return ResultadoEnvio::indisponivel;
}

// An assigned cerebro wins. Otherwise one is built on first use and kept, so later calls share the
// same instance.
Cerebro &AppState::_cerebro() {
  if (cerebro) return *cerebro;
  if (!_cerebroProprio) _cerebroProprio = std::make_unique<Cerebro>(db, store);
  return *_cerebroProprio;
}

// Builds the title from the first user text and the last assistant text. For assistant "Hi", user
// "Fix build", assistant "Done", user "Thanks", gerar receives "Fix build" and "Done". When a role
// is missing, the first or last non-blank message stands in. Fewer than two non-blank messages
// give an empty title and no call to gerar.
QCoro::Task<QString> gerarTituloDaConversaIsolada(
    std::function<QCoro::Task<QList<Message>>(QString)> listMessages, QString conversationId,
    GeradorDeTitulo gerar) {
  const QList<Message> todas = co_await listMessages(conversationId);
  QList<Message> com;
  for (const Message &m : todas)
    if (m.conversationId == conversationId && !m.text().trimmed().isEmpty()) com << m;
  if (com.size() < 2) co_return QString();
  QString primeiro = com.first().text();
  for (const Message &m : com)
    if (m.role == QLatin1String("user")) {
      primeiro = m.text();
      break;
    }
  QString ultimo = com.last().text();
  for (qsizetype i = com.size() - 1; i >= 0; --i)
    if (com[i].role == QLatin1String("assistant")) {
      ultimo = com[i].text();
      break;
    }
  co_return co_await gerar(primeiro, ultimo);
}

// Titles a conversation at most once: tituladaPorIa ends the work early, and is checked again
// after the model has answered, since the row may have changed during the wait.
QCoro::Task<void> AppState::_titular(ProviderProfile perfil, QString modelo, Conversation conversa) {
  Guarda eu(this);
  GUARDADO(eu, const auto linha = co_await db.getConversation(conversa.id));
  if (!linha || linha->tituladaPorIa) co_return;
  // Remembered so that a rename made while the title is being generated can be noticed afterwards.
  const QString tituloVisto = linha->title;
  GUARDADO(eu, const QString chave = co_await keyOf(perfil.id));
  Cerebro *c = &_cerebro();
  GeradorDeTitulo gerar = [c, chave, modelo, perfil](QString primeiro, QString ultimo) {
    return TituloAutomatico::titularConversa(*c, chave, modelo, primeiro, perfil, ultimo);
  };
  Db *banco = &db;
  GUARDADO(eu, const QString titulo = co_await gerarTituloDaConversaIsolada(
                   [banco](QString id) { return banco->listMessages(id); }, conversa.id, gerar));
  if (fechado) co_return;
  if (titulo.isEmpty()) {
    console::escrever(QStringLiteral("titulo"), QStringLiteral("sem título utilizável para ") + conversa.id);
    co_return;
  }
  // Reads the row again instead of saving the earlier one, which would write old values over
  // whatever changed during generation.
  GUARDADO(eu, auto atual = co_await db.getConversation(conversa.id));
  if (!atual) co_return;
  // If the title was "Draft" at the start and the person renamed it to "Taxes" meanwhile, the two
  // differ and the generated title is dropped.
  if (atual->tituladaPorIa || atual->title != tituloVisto) {
    console::escrever(QStringLiteral("titulo"),
                      QStringLiteral("resposta atrasada descartada para ") + conversa.id);
    co_return;
  }
  atual->title = titulo;
  atual->tituladaPorIa = true;
  GUARDADO(eu, co_await gravarConversa(*atual));
  // The open conversation is a separate copy in memory. Only the two title fields are set, so its
  // other fields keep their current values.
  if (current && current->id == conversa.id) {
    current->title = titulo;
    current->tituladaPorIa = true;
  }
  GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
  notifyListeners();
}

QString AppState::resumoDaConversa(const QString &conversaId) const {
  return _resumos.value(conversaId.trimmed());
}

// Without forcar, a conversation that already has a summary is left alone. Calls for the same
// trimmed id go through one runner kept in _resumidores.
QCoro::Task<void> AppState::atualizarResumoAutomatico(QString conversaId, bool forcar) {
  const QString id = conversaId.trimmed();
  if (id.isEmpty()) co_return;
  if (!forcar && !_resumos.value(id).isEmpty()) co_return;
  std::shared_ptr<ExecucaoCoalescida> &r = _resumidores[id];
  if (!r) {
    Guarda eu(this);
    // The runner is stored and may outlive the call that made it, so it captures the guard and
    // tests it before touching the state.
    r = std::make_shared<ExecucaoCoalescida>([eu, id]() -> QCoro::Task<void> {
      if (!eu) co_return;
      Guarda dono = eu;
      dono->_resumindo.insert(id);
      dono->notifyListeners();
      try {
        std::optional<Conversation> c;
        GUARDADO(dono, c = co_await dono->db.getConversation(id));
        std::optional<ProviderProfile> p;
        // A background conversation gets no profile. The run then skips the summary but still
        // reaches the clean-up that takes the id out of _resumindo.
        if (c && !c->segundoPlano) p = dono->provedorDaConversa(c);
        if (p) {
          GUARDADO(dono, const QList<Message> todas = co_await dono->db.listMessages(id));
          QList<Message> validas;
          // Queued and half-streamed messages are left out, because their text is not yet part of
          // the finished exchange.
          for (const Message &m : todas)
            if (m.conversationId == id &&
                (m.role == QLatin1String("user") || m.role == QLatin1String("assistant")) &&
                m.status != QLatin1String("streaming") && m.status != QLatin1String("queued") &&
                !m.text().trimmed().isEmpty())
              validas << m;
          if (validas.size() >= 2) {
            GUARDADO(dono, const QString chave = co_await dono->keyOf(p->id));
            // The conversation's own model takes precedence; the profile's model is used only when
            // that is empty.
            const QString modelo = c->model.isEmpty() ? p->model : c->model;
            GUARDADO(dono, const QString resumo = co_await TituloAutomatico::emTopicos(
                               dono->_cerebro(), chave, validas, modelo, *p));
            const QString limpo = resumo.trimmed();
            if (dono->fechado || dono->apagada(id)) {
              // Shut-down closed the database, or the conversation was
              // deleted, meanwhile: the summary is dropped.
            } else if (limpo.isEmpty()) {
              console::escrever(QStringLiteral("resumo-automatico"), id + QStringLiteral(": resposta vazia"));
            } else if (limpo.size() > kResumoMaximo || !temFormaDeTopicos(limpo)) {
              // A rejected answer leaves any earlier summary in place. Exactly 4000 characters
              // still pass, 4001 do not.
              console::escrever(QStringLiteral("resumo-automatico"),
                                id + QStringLiteral(": resposta fora do formato descartada (") +
                                    QString::number(limpo.size()) + QStringLiteral(" caracteres)"));
            } else {
              dono->_resumos.insert(id, limpo);
              // The store is handed the whole map, not just the new entry. Memory is updated
              // first, so a failed write still leaves the summary visible in this session.
              QMap<QString, QString> mapa;
              for (auto it = dono->_resumos.cbegin(); it != dono->_resumos.cend(); ++it)
                mapa.insert(it.key(), it.value());
              GUARDADO(dono, co_await dono->store.setResumosConversas(mapa));
            }
          }
        }
      } catch (...) {
        // The error is logged and goes no further, so the lines below still clear the in-progress
        // mark.
        console::escrever(QStringLiteral("resumo-automatico"),
                          id + QStringLiteral(": ") + textoDoErro(std::current_exception()));
      }
      // The state may have gone away during a wait, so the guard is tested again before its
      // members are touched.
      if (!dono) co_return;
      dono->_resumindo.remove(id);
      dono->notifyListeners();
    });
  }
  // r refers to a slot in the map, which may change while this call is suspended. The copy keeps
  // the runner alive until it finishes.
  std::shared_ptr<ExecucaoCoalescida> runner = r;
  co_await runner->executar();
}

// Extracts memories once every memoriaCada() calls. With 3, the counter goes 0 to 1, then 1 to 2,
// and the third call reaches 3, resets it and extracts.
QCoro::Task<void> AppState::_talvezLembrar(ProviderProfile perfil, QString modelo, Conversation conversa) {
  Guarda eu(this);
  if (!store.memoriaAtiva()) co_return;
  const qint64 contador = store.memoriaContador() + 1;
  if (contador < store.memoriaCada()) {
    GUARDADO(eu, co_await store.setMemoriaContador(contador));
    co_return;
  }
  // Reset before the work starts, so a failed extraction is not tried again at the next answer but
  // waits a full new interval.
  GUARDADO(eu, co_await store.setMemoriaContador(0));
  try {
    GUARDADO(eu, const auto linha = co_await db.getConversation(conversa.id));
    if (!linha) co_return;
    GUARDADO(eu, const QList<Message> todas = co_await db.listMessages(conversa.id));
    QList<Message> dela;
    for (const Message &m : todas)
      if (m.conversationId == conversa.id) dela << m;
    GUARDADO(eu, const QString chave = co_await keyOf(perfil.id));
    if (fechado) co_return;
    GUARDADO(eu, const int novas = co_await _cerebro().extrair(chave, dela, modelo, linha->title, perfil));
    if (novas > 0 && !fechado) {
      // The total is counted again in the database rather than adding novas to the old number.
      GUARDADO(eu, const int total = co_await db.countMemorias(contaDasConversas()));
      memorias = total;
      notifyListeners();
      // The merge's failure is the memory page's to show; here it only must
      // not escape a task nobody waits for.
      soltar([](std::function<QCoro::Task<int>()> mesclar) -> QCoro::Task<void> {
        try {
          co_await mesclar();
        } catch (const std::exception &e) {
          console::escrever(QStringLiteral("memoria"),
                            QStringLiteral("sincronização de memória falhou: ") + QString::fromUtf8(e.what()));
        }
      }(vizinhos.conta.sincronizarMemorias));
    }
  } catch (...) {
    console::escrever(QStringLiteral("memoria"),
                      QStringLiteral("memória falhou: ") + textoDoErro(std::current_exception()));
  }
}

// Accepts only "up" or "down" on an assistant message that is no longer streaming, and returns
// false otherwise. The rating is saved and shown before the remote send begins, so true does not
// mean it was sent.
QCoro::Task<bool> AppState::avaliarResposta(Message mensagem, QString avaliacao, QString motivo) {
  Guarda eu(this, false);
  if (mensagem.role != QLatin1String("assistant") || mensagem.status == QLatin1String("streaming"))
    co_return false;
  if (avaliacao != QLatin1String("up") && avaliacao != QLatin1String("down")) co_return false;
  // The previous rating and reason live in the message's parts, so they must be read before those
  // parts are replaced below.
  const QString anterior = mensagem.avaliacaoResposta();
  const QString motivoAnterior = mensagem.motivoAvaliacaoResposta();
  // A reason is kept only for "down"; one passed along with "up" is discarded.
  const QString motivoFinal =
      avaliacao == QLatin1String("down") ? normalizarMotivoAvaliacao(motivo) : QString();
  QList<ContentPart> partes;
  // Drops the earlier feedback part, so rating again replaces the old rating instead of adding a
  // second one.
  for (const ContentPart &p : mensagem.parts)
    if (p.type != QLatin1String("response_feedback")) partes << p;
  partes << ContentPart::responseFeedback(avaliacao, motivoFinal);
  mensagem.parts = partes;
  GUARDADO(eu, co_await gravarMensagem(mensagem));
  try {
    // The rating is already saved here, so a failure of this record is only logged and does not
    // change the result.
    GUARDADO(eu, co_await vizinhos.tarefas.registrarFeedbackParaRegressao(
                     nowMs(), avaliacao, mensagem.conversationId, mensagem.status, mensagem.id,
                     motivoFinal));
  } catch (...) {
    console::escrever(QStringLiteral("avaliacao-resposta"),
                      QStringLiteral("regressao local nao persistiu: ") +
                          textoDoErro(std::current_exception()));
  }
  if (current && current->id == mensagem.conversationId) {
    QList<Message> nova = messages;
    for (Message &m : nova)
      if (m.id == mensagem.id) m = mensagem;
    messages = nova;
  }
  notifyListeners();
  soltar(_sincronizarAvaliacaoResposta(mensagem, avaliacao, anterior, motivoFinal, motivoAnterior));
  co_return true;
}

// Reports a rating as labels, counts and durations; the message's text is not put into the event.
// It does nothing without an account, a sync provider or a key, and failures are only logged
// because no caller waits for it.
QCoro::Task<void> AppState::_sincronizarAvaliacaoResposta(Message m, QString avaliacao,
                                                          QString anterior, QString motivo,
                                                          QString motivoAnterior) {
  Guarda eu(this);
  try {
    if (!conta) co_return;
    const auto sync = syncProvider();
    if (!sync) co_return;
    GUARDADO(eu, const QString chave = co_await keyOf(sync->id));
    if (chave.isEmpty()) co_return;
    std::optional<Conversation> c;
    if (current && current->id == m.conversationId) c = current;
    else {
      GUARDADO(eu, c = co_await db.getConversation(m.conversationId));
    }
    std::optional<ProviderProfile> perfil;
    if (c)
      for (const ProviderProfile &p : providers)
        if (p.id == c->providerId) perfil = p;
    // The label falls back to "unknown" when the conversation is gone or its provider is no longer
    // configured.
    const QString rotulo = perfil ? _rotuloDoProvedor(*perfil) : QStringLiteral("unknown");
    DadosDaAvaliacao d;
    d.build = buildDoApp();
    d.version = versaoDoApp();
    d.duracaoMs = m.duracaoMs.value_or(0);
    qint64 falhas = 0;
    qint64 verificacoes = 0;
    if (m.execucao && m.execucao->comprovante) {
      falhas += m.execucao->comprovante->falhas.size();
      verificacoes = m.execucao->comprovante->verificacoes.size();
    }
    // Failed actions add to the failures in the receipt: one there plus two failed actions out of
    // five gives failures 3 and tools 5.
    for (const AcaoDaIa &a : m.acoes)
      if (!a.ok) ++falhas;
    d.failures = falhas;
    d.fallbacks = m.execucao ? m.execucao->trocasDeMotor.size() : 0;
    // Code mode is tested first, so it wins over qb when both apply. A conversation that was not
    // found is reported as "zade".
    d.mode = c && modoCodigoDe(c) ? QStringLiteral("code")
             : c && c->qb         ? QStringLiteral("qb")
                                  : QStringLiteral("zade");
    d.model = m.model;
    d.previousRating = anterior;
    d.previousReason = motivoAnterior;
    d.provider = rotulo;
    d.rating = avaliacao;
    d.reason = motivo;
    d.status = m.status;
    d.tests = verificacoes;
    d.tokens = m.tokensIn.value_or(0) + m.tokensOut.value_or(0);
    d.tools = m.acoes.size();
    const Json evento = eventoDeAvaliacaoResposta(d);
    GUARDADO(eu, co_await vizinhos.conta.enviarEvidenciaCoding(sync->baseUrl, chave, evento,
                                                               std::chrono::seconds(20)));
  } catch (...) {
    console::escrever(QStringLiteral("avaliacao-resposta"),
                      QStringLiteral("envio agregado falhou: ") + textoDoErro(std::current_exception()));
  }
}
