// Context usage figures, the model's window, and compaction of a long
// conversation into a summary.
#include "core/conversa/app_state.h"

#include "core/config/cerebro.h"
#include "data/base/console.h"
#include "data/base/guarda.h"
#include "llm/contexto_interno.h"

#include <algorithm>

namespace {

// Estimates how much of a model's window a conversation takes and replaces old history with a
// summary when that is worthwhile. The detailed figures mix text estimates with the last input
// size recorded on an answer, and the automatic compaction decides from them; the manual one skips
// that decision. Both compactions share the compactando flag, so one at a time runs, and both
// reload messages from the database afterwards if the conversation is still open.
bool vivaNoContexto(const Message &m) { return !m.compacted && m.role != QLatin1String("summary"); }

// Keeps first-seen order and drops empty strings, so the list sizes can serve as counts of
// distinct items.
void acrescentarUmaVez(QStringList &lista, const QString &v) {
  if (!v.isEmpty() && !lista.contains(v)) lista << v;
}

// A window candidate: a number truncated, anything else read from its text.
qint64 comoJanela(const Json &v) {
  if (v.is_number()) return json::comoInteiro(v).value_or(0);
  if (v.is_null()) return 0;
  const QString t = v.is_string() ? json::qs(v.get<std::string>()) : json::qtexto(v);
  bool ok = false;
  // The whole text has to be an integer: " 8192 " gives 8192, while "8k" gives 0, which the caller
  // treats as no window.
  const qint64 n = t.trimmed().toLongLong(&ok);
  return ok ? n : 0;
}

// Rethrows to recover the type. LlmException is tried first so that its own message is the one
// logged.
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

} // namespace

// Without conversa0 the open conversation is used; with neither, the messages are counted whatever
// conversation they belong to.
UsoDoContextoDetalhado AppState::usoContextoDetalhadoDe(const QList<Message> &lista,
                                                        std::optional<Conversation> conversa0,
                                                        std::optional<QString> modelo) {
  const std::optional<Conversation> conversa = conversa0 ? conversa0 : current;
  // The messages counted, by address: a long conversation's copies made
  // the turn's start hold the window.
  QList<const Message *> contadas;
  contadas.reserve(lista.size());
  for (const Message &m : lista) {
    if (conversa && m.conversationId != conversa->id) continue;
    // Failed and queued messages are left out, as are internal context notes. Compacted ones stay
    // in contadas because their attachments and actions are still listed below.
    if (m.status == QLatin1String("failed") || m.status == QLatin1String("queued")) continue;
    if (mensagemDeContextoInterno(m.text())) continue;
    contadas << &m;
  }
  UsoDoContextoDetalhado u;
  for (const Message *pm : contadas) {
    const Message &m = *pm;
    if (m.compacted) ++u.totalCompactadas;
    if (!vivaNoContexto(m)) continue;
    u.tokensDoHistorico += estimarTokens(m.text());
    ++u.totalMensagens;
  }
  // Searched from the end: only the latest summary with text counts, since adding older ones would
  // count replaced summaries again.
  for (qsizetype i = contadas.size() - 1; i >= 0; --i)
    if (contadas[i]->role == QLatin1String("summary") && !contadas[i]->text().trimmed().isEmpty()) {
      u.tokensDoResumo = estimarTokens(contadas[i]->text());
      break;
    }
  // The same prompt set in two places is counted once.
  QStringList instrucoes;
  acrescentarUmaVez(instrucoes, store.instrucaoDePersonalidade().trimmed());
  if (conversa) acrescentarUmaVez(instrucoes, conversa->systemPrompt.trimmed());
  if (const auto p = provedorDaConversa(conversa)) acrescentarUmaVez(instrucoes, p->systemPrompt.trimmed());
  for (const QString &t : instrucoes) u.tokensDasInstrucoes += estimarTokens(t);

  // Takes the newest answer with a positive input count; answers without one are passed over.
  std::optional<qint64> medido;
  for (qsizetype i = contadas.size() - 1; i >= 0; --i)
    if (contadas[i]->role == QLatin1String("assistant") && contadas[i]->tokensIn.value_or(0) > 0) {
      medido = *contadas[i]->tokensIn;
      break;
    }
  u.medido = medido.has_value();
  if (medido) {
    // What the measured input does not explain as summary or history is assigned to instructions.
    // Measured 10000, summary 1000, history 6000 and estimated instructions 500 give 3000.
    // Measured 5000 leaves -2000, so the estimate of 500 stands.
    const qint64 resto = *medido - u.tokensDoResumo - u.tokensDoHistorico;
    u.tokensDasInstrucoes = std::min<qint64>(std::max(resto, u.tokensDasInstrucoes), 4294967296LL);
  }
  u.tokensUsados = u.tokensDoResumo + u.tokensDoHistorico + u.tokensDasInstrucoes;
  // The total never falls below the measured value. In the second case above the estimate of 7500
  // is kept over 5000.
  if (medido) u.tokensUsados = std::max(u.tokensUsados, *medido);

  std::optional<qint64> janela = janelaContextoDoModelo(modelo);
  // The requested model is tried first, then the conversation's own; 0 stands for an unknown
  // window.
  if (!janela && conversa) janela = janelaContextoDoModelo(conversa->model);
  u.janela = janela.value_or(0);

  for (const Message *m : contadas) {
    for (const ContentPart &p : m->parts) {
      if (p.type == QLatin1String("doc")) {
        acrescentarUmaVez(u.anexos, p.nome.value_or(QString()).trimmed());
      } else if (p.type == QLatin1String("image")) {
        const QString caminho = p.path.value_or(QString());
        // Accepts both separators, so a path from either kind of system is cut to its file name.
        // With no separator lastIndexOf gives -1, and mid(0) keeps the whole text.
        const qsizetype barra = std::max(caminho.lastIndexOf(u'/'), caminho.lastIndexOf(u'\\'));
        acrescentarUmaVez(u.anexos, caminho.mid(barra + 1).trimmed());
      }
    }
    for (const AcaoDaIa &a : m->acoes) {
      const QString r = a.rotulo.trimmed();
      acrescentarUmaVez(u.rotulosDeAcoes, r.isEmpty() ? a.ferramenta.trimmed() : r);
    }
  }
  // An unknown window skips this and avoids dividing by zero. With 120 used of 100, the fraction
  // is held at 1.0 and the free space at 0.
  if (u.janela > 0) {
    u.fracao = std::clamp(static_cast<double>(u.tokensUsados) / static_cast<double>(u.janela), 0.0, 1.0);
    u.tokensLivres = std::max<qint64>(0, u.janela - u.tokensUsados);
  }
  u.totalAnexos = u.anexos.size();
  u.totalAcoes = u.rotulosDeAcoes.size();
  u.totalMcps = mcpsAtivosDe(conversa).size();
  return u;
}

// The light version: live message text only, with no summary, instructions or measured value, so
// its total can be lower than the detailed one.
UsoDoContexto AppState::usoContextoDe(const QList<Message> &lista) {
  UsoDoContexto u;
  for (const Message &m : lista)
    if (vivaNoContexto(m)) u.tokensUsados += estimarTokens(m.text());
  u.janela = janelaContextoDoModelo().value_or(0);
  if (u.janela > 0)
    u.fracao = std::clamp(static_cast<double>(u.tokensUsados) / static_cast<double>(u.janela), 0.0, 1.0);
  return u;
}

namespace {
// Order of choice: the model asked for, the open conversation's, the active provider's. Blank text
// counts as absent at each step.
QString modeloEscolhido(const std::optional<QString> &modelo, const std::optional<Conversation> &atual,
                        const ProviderProfile &ativo) {
  if (modelo && !modelo->trimmed().isEmpty()) return modelo->trimmed();
  if (atual && !atual->model.trimmed().isEmpty()) return atual->model.trimmed();
  return ativo.model.trimmed();
}
} // namespace

// Looks up the window in the active provider's model information, and only for a provider that
// ehDaCasa accepts. Anything absent or of the wrong shape gives nullopt rather than a guess.
std::optional<qint64> AppState::janelaContextoDoModelo(std::optional<QString> modelo) {
  const auto ativo = activeProvider();
  if (!ativo || !ehDaCasa(*ativo)) return std::nullopt;
  const std::string chave = json::u8(modeloEscolhido(modelo, current, *ativo));
  if (!ativo->modelInfo.is_object() || !ativo->modelInfo.contains(chave)) return std::nullopt;
  const Json &info = ativo->modelInfo[chave];
  if (!info.is_object()) return std::nullopt;
  QList<Json> candidatos;
  if (info.contains("context_window")) candidatos << info["context_window"];
  if (info.contains("context_length")) candidatos << info["context_length"];
  if (info.contains("limits") && info["limits"].is_object() && info["limits"].contains("context_window"))
    candidatos << info["limits"]["context_window"];
  if (info.contains("meta") && info["meta"].is_object() && info["meta"].contains("n_ctx"))
    candidatos << info["meta"]["n_ctx"];
  // The first positive value wins, in the order collected: a context_window of "abc" reads as 0,
  // so a context_length of "32768" is used.
  for (const Json &c : candidatos) {
    const qint64 n = comoJanela(c);
    if (n > 0) return n;
  }
  return std::nullopt;
}

bool AppState::modeloGerenciaOProprioContexto(std::optional<QString> modelo) {
  const auto ativo = activeProvider();
  if (!ativo || !ehDaCasa(*ativo)) return false;
  const QString m = modeloEscolhido(modelo, current, *ativo);
  const std::string chave = json::u8(m);
  if (ativo->modelInfo.is_object() && ativo->modelInfo.contains(chave)) {
    const Json &info = ativo->modelInfo[chave];
    // The flag must be a real JSON boolean; a text "true" is ignored, and get<bool> is reached
    // only after the type check. A flag that is false does not decide the matter: the name list is
    // still consulted.
    if (info.is_object() && info.contains("forca_qb") && info["forca_qb"].is_boolean() &&
        info["forca_qb"].get<bool>())
      return true;
  }
  static const QStringList proprios = {QStringLiteral("borvela"), QStringLiteral("qb suporte"),
                                       QStringLiteral("quimbo_operador"),
                                       QStringLiteral("quimbo_operador.quimbo-operador"),
                                       QStringLiteral("vexora-qb")};
  return proprios.contains(m.toLower());
}

// Counted apart because the usage figures estimate message text only, not the output and diffs
// recorded with actions.
qint64 AppState::_tokensDasFerramentas(const QList<Message> &lista) {
  qint64 n = 0;
  for (const Message &m : lista) {
    if (!vivaNoContexto(m)) continue;
    for (const AcaoDaIa &a : m.acoes) n += estimarTokens(a.saida) + estimarTokens(a.diff);
  }
  return n;
}

// Compacts only if the brain says it is due and the summary would free enough space. Nothing is
// awaited between the compactando test and setting it, so two calls cannot both pass.
QCoro::Task<void> AppState::_compactarSePreciso(Conversation conversa, ProviderProfile perfil,
                                                QString modelo) {
  Guarda eu(this);
  const auto ativo = activeProvider();
  const UsoDoContextoDetalhado uso = usoContextoDetalhadoDe(messages, conversa, modelo);
  if (compactando) co_return;
  const bool devida = _cerebro().precisaCompactar(
      messages, uso.janela, ativo ? ativo->autoResumo : std::nullopt,
      ativo ? std::optional<qint64>(ativo->limiteDeResumo()) : std::nullopt, uso.tokensUsados);
  if (!devida) co_return;
  // Only what a summary can replace counts: the live history, the current
  // summary and the recorded tool output.
  const qint64 libera = uso.tokensDoHistorico + uso.tokensDoResumo + _tokensDasFerramentas(messages);
  // Tool output can push libera to or above the used total; the base then becomes libera and the
  // ratio 1. With 10000 used and 1500 replaceable the ratio is 0.15, below 0.2, and nothing is
  // done; with 12000 replaceable it goes ahead.
  const qint64 base = uso.tokensUsados - libera < 1 ? libera : uso.tokensUsados;
  if (base <= 0 || static_cast<double>(libera) / static_cast<double>(base) < 0.2) {
    console::escrever(QStringLiteral("contexto"),
                      QStringLiteral("janela em ") + QString::number(uso.tokensUsados) + QStringLiteral("/") +
                          QString::number(uso.janela) + QStringLiteral(", mas só ") + QString::number(libera) +
                          QStringLiteral(" sai no resumo — não devolveria espaço; não compactei."));
    co_return;
  }
  compactando = true;
  notifyListeners();
  try {
    GUARDADO(eu, const QString chave = co_await keyOf(perfil.id));
    // A copy, because messages may be replaced while the summary is being made.
    const QList<Message> lista = messages;
    GUARDADO(eu, const std::optional<Message> resumo =
                     co_await _cerebro().compactar(chave, conversa, lista, modelo, perfil));
    if (resumo) {
      GUARDADO(eu, const QList<Message> recarregadas = co_await db.listMessages(conversa.id));
      // The person may have opened another conversation during the wait; its messages must not be
      // overwritten.
      if (current && current->id == conversa.id) messages = recarregadas;
      Json dados = Json::object();
      dados["mensagens"] = static_cast<qint64>(recarregadas.size());
      // Not waited for: the turn goes on.
      vizinhos.extensoes.emitirEvento(QStringLiteral("compactacao"), conversa.id, dados, conversa.projeto,
                                      QString());
    }
  } catch (...) {
    // A failure is only logged, so the turn that asked for room can still go on.
    console::escrever(QStringLiteral("contexto"),
                      QStringLiteral("compactação falhou: ") + textoDoErro(std::current_exception()));
  }
  // After the waits the object may be gone, so the flag is touched only once this check passes.
  if (!eu) co_return;
  compactando = false;
  notifyListeners();
}

// Compaction on request, with no test of need or gain. Returns true only if a summary was
// produced; a refusal, an empty result and a failure all give false.
QCoro::Task<bool> AppState::compactarAgora() {
  Guarda eu(this, false);
  const auto ativo = activeProvider();
  // Refused while an answer is streaming, another compaction runs or messages wait in the queue,
  // as each of these could change the history being summarised.
  if (!current || !ativo || streaming() || compactando || vizinhos.motor.tamanhoDaFila(current->id) > 0)
    co_return false;
  // Copied because current can change during the waits; the reload below compares against this id.
  const Conversation conversa = *current;
  compactando = true;
  notifyListeners();
  bool feito = false;
  try {
    GUARDADO(eu, const QString chave = co_await keyOf(ativo->id));
    const QString modelo = conversa.model.isEmpty() ? ativo->model : conversa.model;
    const QList<Message> lista = messages;
    GUARDADO(eu, const std::optional<Message> resumo =
                     co_await _cerebro().compactar(chave, conversa, lista, modelo, *ativo));
    if (resumo) {
      GUARDADO(eu, const QList<Message> recarregadas = co_await db.listMessages(conversa.id));
      if (current && current->id == conversa.id) messages = recarregadas;
      feito = true;
    }
  } catch (...) {
    console::escrever(QStringLiteral("contexto"),
                      QStringLiteral("resumo manual falhou: ") + textoDoErro(std::current_exception()));
  }
  if (!eu) co_return false;
  // Reached after success and after a caught failure alike, otherwise later compactions would be
  // refused.
  compactando = false;
  notifyListeners();
  co_return feito;
}
