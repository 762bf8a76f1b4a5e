// Every decision the missions' service takes: whether a cycle may start,
// what its end decides, how failures and durable tasks are recorded, the
// resume after a restart and the re-check before an automatic continuation.
#include "core/tarefas/missao_longa.h"

#include "core/conversa/traducao.h"
#include "core/shell/relato_automatico.h"
#include "core/tarefas/conclusao_deterministica.h"
#include "data/base/texto.h"

#include <QCryptographicHash>
#include <QPointer>
#include <algorithm>

using namespace std::chrono_literals;

namespace {

// Most that a single cycle can add to a mission's cost; the running total itself has no such
// bound.
constexpr qint64 kTetoDoCusto = 1073741824;
constexpr int kFalhasGuardadas = 20;

// Keeps the number of slots between 1 and 32: a setting of 0 still lets one mission run, and 50
// counts as 32.
int vagas(const PoliticaMissaoLonga &p) { return std::clamp(p.maxSimultaneas, 1, 32); }

// A missing or negative cost counts as 0, so the accumulated total can never go down.
qint64 custoDoCiclo(std::optional<qint64> c) { return std::clamp<qint64>(c.value_or(0), 0, kTetoDoCusto); }

// The defaults describe a failure with no checkpoint and no effect begun. Callers that hold an
// execution record pass both facts, because they can change the recovery action chosen.
FalhaOperacional classificar(const QString &texto, bool temCheckpoint = false,
                             EstadoEfeitoOperacional efeito = EstadoEfeitoOperacional::naoIniciado) {
  FalhaLida f;
  f.texto = texto;
  OpcoesDeClassificacao o;
  o.temCheckpoint = temCheckpoint;
  o.estadoEfeito = efeito;
  return classificarFalhaOperacional(f, o);
}

// The checkpoint's id, else the safe point's text.
QString pontoDe(const ExecucaoDaTarefa &e) {
  if (e.checkpoint && !e.checkpoint->id.isEmpty()) return e.checkpoint->id;
  return e.pontoSeguro;
}

// Holds a copy of the mission, so it must be built after the last change to it.
DecisaoDaMissao parada(const MissaoLonga &m) { return DecisaoDaMissao{m, false, 0ms}; }

// A failure without its own delay waits one second, so an automatic retry never follows
// immediately.
std::chrono::milliseconds atrasoDe(const FalhaOperacional &f) { return f.atraso > 0ms ? f.atraso : 1000ms; }

// Only SSH and network losses have a waiting state of their own; any other recoverable failure
// leaves the mission active during its delay.
EstadoMissaoLonga estadoDaEspera(const FalhaOperacional &f) {
  if (f.tipo == TipoFalhaOperacional::ssh) return EstadoMissaoLonga::aguardandoSsh;
  if (f.tipo == TipoFalhaOperacional::rede) return EstadoMissaoLonga::aguardandoRede;
  return EstadoMissaoLonga::ativa;
}

QString textoDaPoliticaDesligada() { return traduzir("A continuação automática está desligada."); }
QString textoSemPontoSeguro() { return traduzir("Não existe um ponto seguro confirmado para retomar."); }
QString textoDaRede() { return traduzir("A rede caiu; a política configurada exige retomada manual."); }
QString textoDoSsh() { return traduzir("O SSH caiu; a política configurada exige retomada manual."); }

// Network or SSH loss the policy wants the person to resume.
std::optional<QString> perdaQuePausa(const FalhaOperacional &f, const PoliticaMissaoLonga &p) {
  if (f.tipo == TipoFalhaOperacional::rede && p.perdaRede == ComportamentoPerdaMissao::pausar) return textoDaRede();
  if (f.tipo == TipoFalhaOperacional::ssh && p.perdaSsh == ComportamentoPerdaMissao::pausar) return textoDoSsh();
  return std::nullopt;
}

// Drops from the front, so the newest entries stay: with 21 failures, mid(1) removes the oldest
// one.
void manterAsUltimas(QList<FalhaDaMissao> &falhas) {
  if (falhas.size() > kFalhasGuardadas) falhas = falhas.mid(falhas.size() - kFalhasGuardadas);
}

QString sha256(const QByteArray &b) {
  return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

// Sorting makes the result independent of the order in which things happened, so the same set of
// steps always hashes alike.
QStringList unicosOrdenados(QStringList l) {
  l.removeDuplicates();
  std::sort(l.begin(), l.end());
  return l;
}

} // namespace

// Blank steps are skipped and do not use up the limit of 30, which counts accepted steps only.
QStringList MissoesLongas::_planoSeguro(const QStringList &plano) {
  QStringList r;
  for (const QString &p : plano) {
    if (r.size() >= 30) break;
    const QString t = p.trimmed();
    if (!t.isEmpty()) r << texto::cortar(t, 500);
  }
  return r;
}

// Fingerprint of what a cycle achieved: its successful journal entries plus the files its
// checkpoint saw change. Two cycles with equal fingerprints made no new progress.
QString MissoesLongas::_assinaturaDoProgresso(const ExecucaoDaTarefa &e) {
  QStringList a;
  for (const RegistroDoDiario &r : e.diario) {
    // Failed or unfinished entries are left out, so trying something different without success
    // does not look like progress.
    if (r.estado != u"concluida" || !r.ok.value_or(false)) continue;
    const QString t = r.assinatura.isEmpty() ? r.rotulo : r.assinatura;
    if (!t.trimmed().isEmpty()) a << t;
  }
  QStringList b;
  if (e.checkpoint)
    for (const ArquivoDoCheckpoint &f : e.checkpoint->arquivos)
      if (f.foiAlterado()) b << f.caminho + QLatin1Char(':') + f.hashDepois;
  a = unicosOrdenados(a);
  b = unicosOrdenados(b);
  // An empty string means that nothing was proven, and _politicaDeFalha pauses on it.
  if (a.isEmpty() && b.isEmpty()) return QString();
  // The two lists stay in separate JSON arrays, so [["a"],["b"]] and [["a","b"],[]] give different
  // hashes.
  Json par = Json::array();
  Json ja = Json::array(), jb = Json::array();
  for (const QString &t : a) ja.push_back(json::u8(t));
  for (const QString &t : b) jb.push_back(json::u8(t));
  par.push_back(std::move(ja));
  par.push_back(std::move(jb));
  return sha256(QByteArray::fromStdString(json::texto(par)));
}

// One uncertain effect outweighs any number of confirmed ones, hence the immediate return. Entries
// without an effect are ignored.
EstadoEfeitoOperacional MissoesLongas::_estadoDoEfeito(const ExecucaoDaTarefa &e) {
  bool confirmado = false;
  for (const RegistroDoDiario &r : e.diario) {
    if (!r.temEfeito) continue;
    if (r.estadoIncerto()) return EstadoEfeitoOperacional::incerto;
    if (r.estado == u"concluida" && r.ok.value_or(false)) confirmado = true;
  }
  return confirmado ? EstadoEfeitoOperacional::confirmado : EstadoEfeitoOperacional::naoIniciado;
}

// Returns the sentence to show when a limit is reached, else nothing. Time is tested before money,
// so a mission over both reports the time.
std::optional<QString> MissoesLongas::_limiteAlcancado(const MissaoLonga &m, qint64 agora,
                                                       const PoliticaMissaoLonga &p) const {
  if (agora - m.iniciadaEm >= qint64(p.duracaoMaxima.count()))
    return traduzir("A missão alcançou o tempo máximo configurado.");
  // The mission's own budget comes first and the policy's fills in when it has none. Zero or less
  // means no budget limit; with 500, a cost of exactly 500 already stops it.
  const qint64 teto = m.orcamentoMaximoCentavos.value_or(p.orcamentoCentavos);
  if (teto > 0 && m.custoCentavos >= teto) return traduzir("A missão alcançou o orçamento máximo configurado.");
  return std::nullopt;
}

// With missions switched off the cycle is free to run, since it takes no slot. A conversation
// whose mission is in progress already holds its slot, so it passes even when all are taken.
bool MissoesLongas::podeIniciarCiclo(const QString &conversaId, const PoliticaMissaoLonga &p) const {
  if (!p.missoesAtivas) return true;
  const auto it = _missoes.find(conversaId);
  if (it != _missoes.end() && it->second.emAndamento()) return true;
  return emAndamento() < vagas(p);
}

// Opens a mission or moves the current one to its next cycle, and returns a snapshot. An empty
// result means missions are off or no slot is free; a changed project or executor throws.
QCoro::Task<std::optional<MissaoLonga>> MissoesLongas::iniciarCiclo(InicioDeCiclo i) {
  if (!i.politica.missoesAtivas) co_return std::nullopt;
  MissaoLonga *m = _missao(i.conversaId);
  // A mission that is no longer in progress is replaced, not revived: cost, failures and cycle
  // count start over.
  if (!m || !m->emAndamento()) {
    if (!podeIniciarCiclo(i.conversaId, i.politica)) co_return std::nullopt;
    MissaoLonga nova;
    nova.id = QStringLiteral("ml-") + QString::number(i.agora) + QLatin1Char('-') + i.conversaId;
    nova.conversaId = i.conversaId;
    nova.pedido = i.pedido;
    nova.provedorId = i.provedorId;
    nova.modelo = i.modelo;
    nova.iniciadaEm = i.agora;
    nova.atualizadaEm = i.agora;
    nova.estado = EstadoMissaoLonga::ativa;
    nova.plano = _planoSeguro(i.plano);
    nova.executor = _cortar(i.executor.trimmed(), 120);
    nova.projetoId = texto::cortar(i.projetoId.trimmed(), 240);
    nova.executorId = texto::cortar(i.executorId.trimmed(), 240);
    nova.orcamentoMaximoCentavos = i.politica.orcamentoCentavos;
    _missoes[i.conversaId] = nova;
    // Looked up again because the earlier pointer may have been null, when the conversation had no
    // mission yet.
    m = _missao(i.conversaId);
  } else {
    // A blank on either side is not a change. This lets a mission that began without a project or
    // executor id receive one later.
    const auto mudou = [](const QString &dado, const QString &guardado) {
      return !dado.trimmed().isEmpty() && !guardado.trimmed().isEmpty() && dado.trimmed() != guardado.trimmed();
    };
    const bool projeto = mudou(i.projetoId, m->projetoId);
    if (projeto || mudou(i.executorId, m->executorId)) {
      const QString frase =
          projeto ? traduzir("O projeto da conversa mudou durante a missão. Restaure o projeto original antes de "
                             "continuar.")
                  : traduzir("O executor da conversa mudou durante a missão. Reconecte o executor original antes de "
                             "continuar.");
      // The pause is saved before the throw, so the mission stays paused even though the caller
      // only sees an exception.
      m->estado = EstadoMissaoLonga::pausada;
      m->proximoPasso = frase;
      m->atualizadaEm = i.agora;
      co_await _gravarENotificar();
      throw ErroDaMissao(frase);
    }
  }
  if (!i.pedido.isEmpty()) m->pedido = i.pedido;
  m->provedorId = i.provedorId;
  m->modelo = i.modelo;
  m->estado = EstadoMissaoLonga::ativa;
  // An empty plan leaves the stored one in place.
  const QStringList plano = _planoSeguro(i.plano);
  if (!plano.isEmpty()) m->plano = plano;
  // Executor, project and executor id are filled only while blank. Once set they stay fixed, which
  // is what gives the change test above something to compare with.
  if (m->executor.trimmed().isEmpty()) m->executor = _cortar(i.executor.trimmed(), 120);
  if (m->projetoId.trimmed().isEmpty()) m->projetoId = texto::cortar(i.projetoId.trimmed(), 240);
  if (m->executorId.trimmed().isEmpty()) m->executorId = texto::cortar(i.executorId.trimmed(), 240);
  // Refreshed at each cycle, so a budget changed in the settings reaches a mission already
  // running.
  m->orcamentoMaximoCentavos = i.politica.orcamentoCentavos;
  // Finished tasks are dropped when a new cycle begins; only those still running carry over.
  QList<TarefaDaMissao> pendentes;
  for (const TarefaDaMissao &t : m->tarefas)
    if (t.pendente()) pendentes << t;
  m->tarefas = pendentes;
  ++m->ciclo;
  m->atualizadaEm = i.agora;
  // Copied before the suspension, because other calls may alter or replace the mission while the
  // save is awaited. The same pattern recurs in the methods below: m is not read after the await.
  const MissaoLonga r = *m;
  co_await _gravarENotificar();
  co_return r;
}

// Without an error text nothing is recorded, though the caller still pauses or continues. The
// stored reason is the classified label, not the raw text.
void MissoesLongas::_registrarFalha(MissaoLonga &m, const QString &texto, qint64 agora, const FalhaOperacional &f) {
  if (texto.isEmpty()) return;
  QList<FalhaDaMissao> falhas = m.falhas;
  falhas << FalhaDaMissao{agora, f.rotulo, f.codigo, f.tipo, f.acao};
  manterAsUltimas(falhas);
  m.falhas = falhas;
}

// Settles the state after a message ends. The order of the tests is the rule: a repeated message,
// pending tasks, completion, cancellation, policy, limit, and last the failure policy.
QCoro::Task<std::optional<DecisaoDaMissao>> MissoesLongas::concluirCiclo(qint64 agora, QString conversaId,
                                                                         std::optional<qint64> custo, Message msg,
                                                                         PoliticaMissaoLonga p) {
  MissaoLonga *m = _missao(conversaId);
  if (!m) co_return std::nullopt;
  const ExecucaoDaTarefa *e = msg.execucao ? &*msg.execucao : nullptr;
  const QString texto = msg.error.value_or(QString()).trimmed();
  // The same message may be reported twice. The second report must neither charge its cost again
  // nor decide anew, so it keeps the state and answers with a stop.
  const bool repetida = m->ultimaMensagemId == msg.id;
  m->ultimaMensagemId = msg.id;
  m->atualizadaEm = agora;
  if (repetida) {
    const MissaoLonga r = *m;
    co_await _gravarENotificar();
    co_return parada(r);
  }
  m->custoCentavos += custoDoCiclo(custo);
  if (e && !e->criterios.isEmpty()) m->plano = _planoSeguro(e->criterios);

  const int n = m->tarefasPendentes();
  // Computed here but consulted only after the completed and cancelled cases, so a mission that
  // finishes right at its limit still counts as finished.
  const std::optional<QString> limite = _limiteAlcancado(*m, agora, p);
  // Pending durable tasks outrank the message's status: even a completed or cancelled reply leaves
  // the mission waiting for them.
  if (n > 0) {
    m->estado = EstadoMissaoLonga::aguardandoTarefa;
    m->proximoPasso = traduzir("Aguardando %1 tarefa(s) durável(is) terminar(em).").arg(n);
    if (e) m->ultimoCheckpoint = pontoDe(*e);
  } else if (msg.status == u"completed") {
    // A completed status alone is not enough. Only a valid receipt finishes the mission; a
    // transferred one waits for the worker's result, and anything else pauses.
    const std::optional<ComprovanteDaTarefa> recibo = e ? e->comprovante : std::nullopt;
    if (recibo && recibo->valido()) {
      m->estado = EstadoMissaoLonga::concluida;
      m->proximoPasso.clear();
    } else {
      const bool transferido = recibo && recibo->transferido();
      m->estado = transferido ? EstadoMissaoLonga::aguardandoTarefa : EstadoMissaoLonga::pausada;
      if (e && !pontoDe(*e).isEmpty()) m->ultimoCheckpoint = pontoDe(*e);
      bool material = false;
      // Looks at which tool was called, not at whether it succeeded.
      for (const AcaoDaIa &a : msg.acoes) material = material || ConclusaoDeterministica::_material(a.ferramenta);
      // No execution record and no material action means a plain conversational reply, which gets
      // its own sentence and is not reported.
      const bool nadaFeito = !e && !material;
      if (transferido)
        m->proximoPasso = traduzir("A execução foi transferida; falta incorporar e verificar o resultado do trabalhador.");
      else if (nadaFeito)
        m->proximoPasso = traduzir("A resposta terminou sem comprovante e sem nenhuma ação executada; a missão aguarda a "
                                   "próxima instrução.");
      else
        m->proximoPasso = traduzir("A resposta terminou sem comprovante verificável de persistência e teste.");
      if (!transferido && !nadaFeito)
        RelatoAutomatico::instance().contar(QStringLiteral("missao longa terminou sem comprovante verificavel"),
                                            QString(), QStringLiteral("missao_longa"), QStringLiteral("tarefa_longa"));
    }
  } else if (msg.status == u"cancelled") {
    m->estado = EstadoMissaoLonga::parada;
    m->proximoPasso = traduzir("A pessoa interrompeu a execução.");
  } else if (!p.missoesAtivas || !p.continuarAutomaticamente) {
    // With missions or automatic continuation off, a failed cycle waits for the person and is not
    // entered in the failure list.
    m->estado = EstadoMissaoLonga::pausada;
    m->proximoPasso = textoDaPoliticaDesligada();
  } else if (limite) {
    m->estado = EstadoMissaoLonga::limiteAtingido;
    m->proximoPasso = *limite;
  } else {
    // Whatever status is left is treated as a failure. The call edits the mission in place and
    // returns a copy, so the save must come after it.
    const DecisaoDaMissao d = _politicaDeFalha(*m, e, texto, agora, p);
    co_await _gravarENotificar();
    co_return d;
  }
  const MissaoLonga r = *m;
  co_await _gravarENotificar();
  co_return parada(r);
}

// Decides whether a failed cycle may continue by itself. Each test can only turn the answer into a
// pause; a mission that passes them all gets a waiting state, its checkpoint and a delay.
DecisaoDaMissao MissoesLongas::_politicaDeFalha(MissaoLonga &m, const ExecucaoDaTarefa *e, const QString &texto,
                                                qint64 agora, const PoliticaMissaoLonga &p) {
  // Each refusal pauses with its sentence and records the failure.
  const auto pausar = [&](const QString &frase, const FalhaOperacional &f) {
    m.estado = EstadoMissaoLonga::pausada;
    m.proximoPasso = frase;
    _registrarFalha(m, texto, agora, f);
    return parada(m);
  };
  // With no point to resume from, the text is classified as if no checkpoint existed.
  if (!e || !e->retomadaDisponivel) return pausar(textoSemPontoSeguro(), classificar(texto));
  const FalhaOperacional f = classificar(texto, true, _estadoDoEfeito(*e));
  if (const auto frase = perdaQuePausa(f, p)) return pausar(*frase, f);
  using A = AcaoRecuperacaoOperacional;
  // Only these four recovery actions can go on without the person; any other pauses with the
  // failure's own label as the explanation.
  if (f.acao != A::repetirComEspera && f.acao != A::aguardarRede && f.acao != A::aguardarSsh &&
      f.acao != A::retomarCheckpoint)
    return pausar(f.rotulo, f);
  const QString s = _assinaturaDoProgresso(*e);
  if (s.isEmpty()) return pausar(traduzir("O ciclo não confirmou progresso material."), f);
  // Counts repeats of one fingerprint in a row. The first cycle with it stores 0, the second makes
  // it 1 and may continue, the third makes it 2 and pauses. A different fingerprint resets the
  // count.
  if (s == m.assinaturaProgresso) {
    ++m.repeticoesSemProgresso;
  } else {
    m.assinaturaProgresso = s;
    m.repeticoesSemProgresso = 0;
  }
  if (m.repeticoesSemProgresso >= 2)
    return pausar(traduzir("Dois ciclos terminaram no mesmo checkpoint; revise antes de repetir."), f);
  if (_emAndamentoFora(m.conversaId) >= vagas(p)) {
    // No slot is no failure of the cycle: nothing is recorded.
    m.estado = EstadoMissaoLonga::pausada;
    m.proximoPasso = traduzir("O limite de missões simultâneas foi alcançado.");
    return parada(m);
  }
  m.estado = estadoDaEspera(f);
  m.ultimoCheckpoint = pontoDe(*e);
  m.proximoPasso = e->pontoSeguro;
  _registrarFalha(m, texto, agora, f);
  // The copy is taken here, after the state, checkpoint and failure list are updated, so the
  // caller receives what will be saved.
  return DecisaoDaMissao{m, true, atrasoDe(f)};
}

// Records an error raised while a reply was being finalized. It pauses in any case, also for a
// message seen before, but adds the cost only the first time.
QCoro::Task<void> MissoesLongas::registrarFalhaDeFinalizacao(qint64 agora, QString conversaId,
                                                             std::optional<qint64> custo, Message msg, QString texto) {
  MissaoLonga *m = _missao(conversaId);
  if (!m) co_return;
  const FalhaOperacional f = classificar(texto);
  const QString t = _cortar(texto.trimmed(), 500);
  const bool repetida = m->ultimaMensagemId == msg.id;
  m->ultimaMensagemId = msg.id;
  m->estado = EstadoMissaoLonga::pausada;
  m->proximoPasso = t;
  m->atualizadaEm = agora;
  if (!repetida) m->custoCentavos += custoDoCiclo(custo);
  // A blank point does not overwrite the last known checkpoint.
  if (msg.execucao && !pontoDe(*msg.execucao).trimmed().isEmpty()) m->ultimoCheckpoint = pontoDe(*msg.execucao);
  // The same reason twice in a row is kept once, so a repeated error does not push older,
  // different failures out of the list.
  if (!t.isEmpty() && (m->falhas.isEmpty() || m->falhas.last().motivo != t)) {
    QList<FalhaDaMissao> falhas = m->falhas;
    falhas << FalhaDaMissao{agora, t, f.codigo, f.tipo, f.acao};
    manterAsUltimas(falhas);
    m->falhas = falhas;
  }
  co_await _gravarENotificar();
}

// Ties a durable task to the mission. A blank id, a mission not in progress or an id already
// listed changes nothing, so registering twice is harmless.
QCoro::Task<void> MissoesLongas::registrarTarefa(qint64 agora, QString conversaId, QString tarefaId) {
  MissaoLonga *m = _missao(conversaId);
  const QString id = tarefaId.trimmed();
  if (!m || !m->emAndamento() || id.isEmpty()) co_return;
  for (const TarefaDaMissao &t : m->tarefas)
    if (t.id == id) co_return;
  QList<TarefaDaMissao> tarefas = m->tarefas;
  tarefas << TarefaDaMissao{id, agora, std::nullopt, std::nullopt, QString()};
  m->tarefas = tarefas;
  m->estado = EstadoMissaoLonga::aguardandoTarefa;
  m->proximoPasso = traduzir("Aguardando a tarefa %1 terminar.").arg(id);
  m->atualizadaEm = agora;
  co_await _gravarENotificar();
}

// Returns true when the conversation has no durable task left to wait for. An unknown mission or
// task gives false.
QCoro::Task<bool> MissoesLongas::concluirTarefa(qint64 agora, QString conversaId, QString resumo, bool ok,
                                                QString tarefaId) {
  MissaoLonga *m = _missao(conversaId);
  if (!m) co_return false;
  const QList<TarefaDaMissao> &atuais = m->tarefas;
  const auto it = std::find_if(atuais.cbegin(), atuais.cend(), [&](const TarefaDaMissao &t) { return t.id == tarefaId; });
  if (it == atuais.cend()) co_return false;
  // A task that already ended keeps its first result; the second notice only gets the current
  // answer, without a save.
  if (!it->pendente()) co_return m->tarefasPendentes() == 0;
  // The list in the mission is about to be replaced and atuais refers to that very list, so the
  // position is worked out while the iterator still belongs to it.
  const qsizetype indice = it - atuais.cbegin();
  QList<TarefaDaMissao> tarefas = atuais;
  tarefas[indice] = tarefas[indice].concluir(agora, texto::cortar(resumo, 4000), ok);
  m->tarefas = tarefas;
  const int pendentes = m->tarefasPendentes();
  // A paused or stopped mission only learns of the end: the person asked it
  // to wait, and a task that ends meanwhile does not revive it.
  if (m->emAndamento()) {
    // Stays in the waiting state even with nothing pending; iniciarCiclo sets it back to active
    // when the checking cycle begins.
    m->estado = EstadoMissaoLonga::aguardandoTarefa;
    m->proximoPasso = pendentes > 0 ? traduzir("Outras tarefas duráveis ainda estão em execução.")
                                    : traduzir("Tarefas concluídas; conferindo o resultado antes de prosseguir.");
  }
  m->atualizadaEm = agora;
  co_await _gravarENotificar();
  co_return pendentes == 0;
}

// Applies after a restart the tests a failed cycle would meet, but without the progress count or
// the slot check. Missions not in progress are left alone.
QCoro::Task<std::optional<DecisaoDaMissao>> MissoesLongas::prepararRetomadaAposReinicio(qint64 agora, QString conversaId,
                                                                                        Message msg,
                                                                                        PoliticaMissaoLonga p) {
  MissaoLonga *m = _missao(conversaId);
  if (!m || !m->emAndamento()) co_return std::nullopt;
  const ExecucaoDaTarefa *e = msg.execucao ? &*msg.execucao : nullptr;
  bool continuar = false;
  std::chrono::milliseconds atraso{0};
  const std::optional<QString> limite = _limiteAlcancado(*m, agora, p);
  if (!p.missoesAtivas || !p.continuarAutomaticamente) {
    m->estado = EstadoMissaoLonga::pausada;
    m->proximoPasso = textoDaPoliticaDesligada();
  } else if (limite) {
    m->estado = EstadoMissaoLonga::limiteAtingido;
    m->proximoPasso = *limite;
  } else if (!e || !e->retomadaDisponivel) {
    m->estado = EstadoMissaoLonga::pausada;
    m->proximoPasso = textoSemPontoSeguro();
  } else {
    const QString erro = msg.error.value_or(QString()).trimmed();
    // An interrupted run often has no error text, so a fixed one is classified instead. The effect
    // state is still passed along, since an uncertain effect can change the recovery.
    const FalhaOperacional f =
        classificar(erro.isEmpty() ? QStringLiteral("execucao_interrompida") : erro, true, _estadoDoEfeito(*e));
    const std::optional<QString> frase = perdaQuePausa(f, p);
    if (frase) {
      m->estado = EstadoMissaoLonga::pausada;
      m->proximoPasso = *frase;
    } else {
      // Marks this message as handled: if concluirCiclo later receives the same id, it takes it
      // for a repeat and neither charges nor decides again.
      m->ultimaMensagemId = msg.id;
      m->ultimoCheckpoint = pontoDe(*e);
      m->proximoPasso = e->pontoSeguro;
      m->estado = estadoDaEspera(f);
      continuar = true;
      atraso = atrasoDe(f);
    }
  }
  m->atualizadaEm = agora;
  const MissaoLonga r = *m;
  co_await _gravarENotificar();
  co_return DecisaoDaMissao{r, continuar, atraso};
}

// Run when a wait ends, since time or settings may have changed meanwhile. A mission that may
// still go on is returned unchanged and unsaved.
QCoro::Task<std::optional<DecisaoDaMissao>> MissoesLongas::validarEsperaDeInfraestrutura(qint64 agora,
                                                                                         QString conversaId,
                                                                                         PoliticaMissaoLonga p) {
  MissaoLonga *m = _missao(conversaId);
  if (!m || !m->emAndamento()) co_return std::nullopt;
  const std::optional<QString> limite = _limiteAlcancado(*m, agora, p);
  if (!p.missoesAtivas || !p.continuarAutomaticamente) {
    m->estado = EstadoMissaoLonga::pausada;
    m->proximoPasso = textoDaPoliticaDesligada();
  } else if (limite) {
    m->estado = EstadoMissaoLonga::limiteAtingido;
    m->proximoPasso = *limite;
  } else {
    // No further delay: the wait has already taken place.
    co_return DecisaoDaMissao{*m, true, 0ms};
  }
  m->atualizadaEm = agora;
  const MissaoLonga r = *m;
  co_await _gravarENotificar();
  co_return parada(r);
}

// Acts only on a mission in progress, so a finished or stopped one keeps its state and its last
// sentence.
QCoro::Task<void> MissoesLongas::pausar(QString conversaId, QString motivo) {
  MissaoLonga *m = _missao(conversaId);
  if (!m || !m->emAndamento()) co_return;
  m->estado = EstadoMissaoLonga::pausada;
  m->proximoPasso = motivo;
  m->atualizadaEm = _agora();
  co_await _gravarENotificar();
}

// Unlike pausar, this applies in any state, so a paused mission can be stopped too.
QCoro::Task<void> MissoesLongas::parar(QString conversaId, QString motivo) {
  MissaoLonga *m = _missao(conversaId);
  if (!m) co_return;
  m->estado = EstadoMissaoLonga::parada;
  m->proximoPasso = motivo;
  m->atualizadaEm = _agora();
  co_await _gravarENotificar();
}

QCoro::Task<void> MissoesLongas::atualizarObjetivo(QString conversaId, QString texto) {
  MissaoLonga *m = _missao(conversaId);
  // Runs of whitespace collapse to one space first, so a text that differs only in spacing is not
  // a new objective and causes no save.
  const QString t = texto.simplified();
  if (!m || t.isEmpty() || t == m->pedido) co_return;
  m->pedido = _cortar(t, 2000);
  m->atualizadaEm = _agora();
  co_await _gravarENotificar();
}
