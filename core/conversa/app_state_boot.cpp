/*
 * Brings the application state up and takes it down again, as chains of coroutines working on one
 * object. Booting awaits the steps that later ones build on and hands the others to soltar, which
 * runs them unattended; the account is restored last, so the local data is on screen first.
 * Shutting down raises encerrando, drops the timers, stops the answers, gives what still runs a
 * bounded time and closes the database after the services. The guard eu follows the object across
 * the waits, because it may be gone when a coroutine resumes.
 */
#include "core/conversa/app_state.h"

#include "core/conversa/regras.h"
#include "core/shell/idioma.h"

#include "data/base/guarda.h"
#include "data/preferencias/chaves_conhecidas.h"
#include "data/arquivos/log_local.h"
#include "data/registros/presets.h"
#include "data/base/console.h"
#include "data/base/texto.h"

#include <QDebug>

namespace {
// Background work started by boot: it logs its own failures, and a failure
// never reaches the boot that started it.
void soltar(std::function<QCoro::Task<void>()> passo, const char *oque) {
  // passo and oque are parameters and not captures: parameters are kept in the coroutine's frame,
  // while captures would live in this temporary closure, which is gone after the statement. oque
  // stays a bare pointer, so callers pass string literals.
  [](std::function<QCoro::Task<void>()> passo, const char *oque) -> QCoro::Task<void> {
    try {
      co_await passo();
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("boot"), QString::fromUtf8(oque) + QStringLiteral(" falhou: ") + QString::fromUtf8(e.what()));
    }
  }(std::move(passo), oque);
}

// Takes the guard by value, since ChavesConhecidas is a singleton and may call back after this
// state is gone; the text is then simply not written.
QCoro::Task<void> gravarChaves(Guarda<AppState> eu, QString texto) {
  if (eu) co_await eu->store.setChavesConhecidas(texto);
}
} // namespace

QCoro::Task<void> AppState::boot() {
  Guarda eu(this);
  vizinhos.terminais.ligarTerminais(*this);
  vizinhos.projetos.ligarProjetos(*this);
  GUARDADO(eu, co_await store.init());
  soltar(vizinhos.configuracao.carregarPerfisAgente, "perfis de agente");
  GUARDADO(eu, co_await vizinhos.tarefas.carregarMissoesLongas());
  // Built once and kept in the member, so a repeated boot registers the same callback again.
  // During shutdown it still notifies listeners but no longer schedules the queue.
  if (!_aoMudarMissoesLongas) {
    // A freed mission slot lets a waiting conversation start.
    _aoMudarMissoesLongas = [eu] {
      if (!eu) return;
      eu->notifyListeners();
      if (!eu->encerrando) eu->vizinhos.motor.agendarFila();
    };
  }
  vizinhos.tarefas.esquecerMissoesLongas();
  vizinhos.tarefas.observarMissoesLongas(_aoMudarMissoesLongas);
  // Fetched this early because ligarAutomacoes needs the device id further down.
  GUARDADO(eu, const QString idAparelho = co_await vizinhos.conta.garantirIdAparelho());
  GUARDADO(eu, co_await vizinhos.ferramentas.carregarPesquisaWeb());
  vizinhos.ferramentas.observarPesquisaWeb([eu] {
    if (eu) eu->notifyListeners();
  });
  vizinhos.conta.ligarPesquisaDaCasa(*this);
  soltar(vizinhos.projetos.carregarProjetos, "projetos");
  // Emptied first, so that a repeated boot does not keep summaries the store no longer has.
  _resumos.clear();
  const auto resumos = store.resumosConversas();
  for (auto it = resumos.cbegin(); it != resumos.cend(); ++it) _resumos.insert(it.key(), it.value());
  // An answer still "streaming" now was left by a program that did not end
  // in order, and nothing produces it. Not from a floating window: the main
  // window's answers are live.
  if (!db.leitora()) {
    GUARDADO(eu, co_await recuperarExecucoesInterrompidas());
  }
  vizinhos.tarefas.ligarTrabalhadores(*this);
  GUARDADO(eu, co_await vizinhos.configuracao.carregarComandos());
  GUARDADO(eu, co_await vizinhos.tarefas.carregarComandos());
  GUARDADO(eu, co_await vizinhos.tarefas.carregarAgentes());
  vizinhos.equipe.ligarEquipes(*this);
  GUARDADO(eu, co_await vizinhos.equipe.carregarEquipes());
  GUARDADO(eu, co_await vizinhos.extensoes.carregarPlugins());
  vizinhos.extensoes.registrarExecutoresDeHook();
  GUARDADO(eu, co_await vizinhos.extensoes.carregarHooks());
  GUARDADO(eu, co_await vizinhos.ferramentas.carregarExecutoresExternos());
  vizinhos.ferramentas.ligarExecucoesExternas(*this);
  GUARDADO(eu, co_await vizinhos.ferramentas.carregarExecucoesExternas());
  if (!_timerReconciliacao) {
    _timerReconciliacao = _temporizacao(_tempos.reconciliacao, true, [eu] {
      if (eu) soltar(eu->vizinhos.ferramentas.reconciliarExecucoesExternas, "reconciliação");
    });
  }
  // The first pass starts here instead of being left to the periodic timer above.
  soltar(vizinhos.ferramentas.reconciliarExecucoesExternas, "reconciliação");
  vizinhos.extensoes.ligarAutomacoes(*this, idAparelho);
  GUARDADO(eu, co_await vizinhos.extensoes.carregarAutomacoes());
  // Loaded before aoGravar is assigned, so on a first boot the load cannot come back to the store
  // as a write.
  ChavesConhecidas::instance().carregar(store.chavesConhecidas());
  ChavesConhecidas::instance().aoGravar = [eu](QString texto) { return gravarChaves(eu, texto); };
  vizinhos.terminais.ligarChavesConhecidas(*this);
  // The name is trimmed and lower-cased before it reaches the database: " Casa " becomes "casa". A
  // blank name skips the step.
  const QString dono = store.contaLocal().trimmed();
  if (!dono.isEmpty()) {
    GUARDADO(eu, co_await db.adotarSemDono(dono.toLower()));
  }
  vizinhos.motor.ligarEntregaEntreZades(*this);
  vizinhos.conta.ligarPush();
  vizinhos.tarefas.ligarFimDeTarefa(*this);
  soltar(vizinhos.configuracao.prepararCasaVexora, "casa");
  soltar(vizinhos.extensoes.carregarMcp, "mcp");
  // Runs only while the store has no such list. Blank ids and conversations with no MCP are left
  // out: {"": [a], c1: [], c2: [b]} gives [c2]. The list is written even when it comes out empty.
  if (!store.mcpConversasLegadas()) {
    QStringList legadas;
    const auto mapa = store.mcpsPorConversa();
    for (auto it = mapa.cbegin(); it != mapa.cend(); ++it)
      if (!it.key().isEmpty() && !it.value().isEmpty()) legadas << it.key();
    GUARDADO(eu, co_await store.setMcpConversasLegadas(legadas));
  }
  // The observer is in place before MCP is woken, so changes caused by the waking can already
  // reach the listeners.
  vizinhos.extensoes.observarMcp([eu] {
    if (eu) eu->notifyListeners();
  });
  vizinhos.extensoes.ligarMcp(*this);
  vizinhos.extensoes.acordarMcp();
  Idioma::instance().iniciar(store);
  soltar(vizinhos.documentos.carregarCofreObsidian, "cofre de notas");
  themeMode = store.themeMode();
  providers = store.loadProviders();
  const bool temSync = syncProvider().has_value();
  const auto retrato = store.retratoConta();
  conta = vizinhos.conta.contaDoRetratoLocal(store.contaLocal(), retrato, temSync);
  avatarDaConta = conta ? vizinhos.conta.lerAvatar(conta->avatarUrl) : QByteArray();
  // True only when a sync provider exists but the local copy gave no account. With a copy the
  // account shows at once, and without a provider there is nothing to load.
  carregandoConta = temSync && !conta;
  if (auto casa = provedorDaCasa()) {
    const Preset *preset = presetById(QStringLiteral("vexora"));
    const QString nome =
        preset && !preset->name.isEmpty() ? preset->name : QStringLiteral("Vexora (Quimbo)");
    // Providers are saved only when the name differs from the preset's, so an ordinary boot writes
    // nothing here.
    if (casa->name != nome) {
      for (auto &p : providers)
        if (p.id == casa->id) p.name = nome;
      GUARDADO(eu, co_await store.saveProviders(providers));
    }
  }
  const QString grupoSalvo = store.agrupamentoSalvo().value_or(QStringLiteral("projeto"));
  agrupamento = QStringLiteral("projeto");
  // Any other saved grouping is replaced in the store as well: "data" becomes "projeto". An absent
  // value already counts as "projeto" and causes no write.
  if (grupoSalvo != QLatin1String("projeto")) {
    GUARDADO(eu, co_await store.setAgrupamento(QStringLiteral("projeto")));
  }
  gruposRecolhidos = store.gruposRecolhidos();
  soltar(vizinhos.conta.sincronizarEspaco, "espaço");
  GUARDADO(eu, const auto nMemorias = co_await db.countMemorias(contaDasConversas()));
  memorias = nMemorias;
  GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
  soltar(vizinhos.documentos.sincronizarImportacoesExternas, "importações");
  const auto ativa = store.activeConversationId();
  if (ativa && !ativa->isEmpty()) {
    // The saved id may point to a conversation deleted since; it is then ignored and boot ends
    // with none opened from here.
    GUARDADO(eu, const bool existe = co_await db.conversationExists(*ativa));
    if (existe) {
      GUARDADO(eu, co_await openConversation(*ativa, false));
    }
  }
  notifyListeners();
  soltar(vizinhos.tarefas.recuperarMissoesLongas, "missões longas");
  // Not awaited, so boot finishes without waiting for the network. The capability review must come
  // first: it can unlink the sync provider, and _contaNoBoot decides by whether one is left.
  [](Guarda<AppState> eu) -> QCoro::Task<void> {
    try {
      GUARDADO(eu, co_await eu->revisarCapacidades());
      GUARDADO(eu, co_await eu->_contaNoBoot());
    } catch (const std::exception &e) {
      // An exception leaves the guarded statement midway, so eu is tested again before any member
      // is touched. The loading flag is then lowered, or it would go on announcing a load that has
      // ended.
      if (!eu) co_return;
      if (eu->carregandoConta) {
        eu->carregandoConta = false;
        eu->notifyListeners();
      }
      console::escrever(QStringLiteral("conta"), QStringLiteral("não concluí a restauração no boot: ") + QString::fromUtf8(e.what()));
    }
  }(eu);
}

QCoro::Task<void> AppState::_contaNoBoot() {
  Guarda eu(this);
  const auto ativo = activeProvider();
  // Models are refreshed only when the active provider is the house one. A failure is logged and
  // the account is still restored.
  if (ativo && provedorDaCasa() && ativo->id == provedorDaCasa()->id) {
    try {
      GUARDADO(eu, co_await fetchModels(*ativo));
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("modelos"), QStringLiteral("nao atualizei o contexto no boot: ") + QString::fromUtf8(e.what()));
      if (!eu) co_return;
    }
  }
  if (!syncProvider()) {
    // The capability review found the account's key refused and unlinked
    // the profile: the account restored from its copy goes with it, or it
    // would look signed in while every call fails.
    if (conta) {
      ++geracaoDaConta;
      conta.reset();
      avatarDaConta.clear();
      GUARDADO(eu, co_await store.setRetratoConta(std::nullopt));
      // This closure is a coroutine that reads its capture after starting. That holds because
      // soltar keeps passo in its own frame until the wait ends.
      soltar([eu]() -> QCoro::Task<void> {
        if (eu) co_await eu->atualizarBandeja(true);
      }, "bandeja");
    }
    carregandoConta = false;
    notifyListeners();
    co_return;
  }
  GUARDADO(eu, co_await vizinhos.conta.carregarConta(true));
  GUARDADO(eu, co_await vizinhos.conta.sincronizarMcps());
  soltar(vizinhos.conta.registrarAparelho, "registro do aparelho");
  soltar(vizinhos.terminais.conferirDitado, "ditado");
  soltar(vizinhos.conta.ligarServidorDaCasa, "servidor da casa");
  if (store.autoSync()) {
    // Without an account the page count is worked out from 0 conversations.
    const int paginas = vizinhos.conta.paginasParaSincronizarConta(
        conta ? conta->conversations : 0);
    GUARDADO(eu, co_await vizinhos.conta.sincronizar(paginas));
  } else {
    GUARDADO(eu, co_await vizinhos.conta.sincronizarEspaco());
  }
  GUARDADO(eu, co_await sincronizarMemorias());
  if (store.tempoReal()) {
    GUARDADO(eu, co_await vizinhos.conta.ligarEventos());
  }
  co_await vizinhos.conta.atualizarNaoLidas();
}

QCoro::Task<void> AppState::_aoTerminarTarefa(TarefaTerminada t) {
  Guarda eu(this);
  GUARDADO(eu, co_await vizinhos.tarefas.aoTerminarTarefaDaMissao(t));
  vizinhos.equipe.sincronizarTarefaDaEquipe(t);
  vizinhos.extensoes.registrarConclusaoDeAutomacao(t.id, t.estado);
  // The mission, team and automation records above are updated in either case; only the
  // notification depends on the window being in the background.
  if (emPrimeiroPlano) co_return;
  const QString titulo =
      t.titulo + (t.terminouNormal ? QStringLiteral(" — pronto") : QStringLiteral(" — ") + t.estado);
  QString texto;
  // Output of 200 characters is shown whole, 201 or more goes through finalDe with a limit of 200,
  // and empty output falls back to the command.
  if (t.saida.size() >= 201) texto = ::texto::finalDe(t.saida, 200);
  else if (!t.saida.isEmpty()) texto = t.saida;
  else texto = t.comando;
  vizinhos.shell.avisar(titulo, texto);
}

QCoro::Task<void> AppState::encerrar() {
  if (encerrando) co_return;
  // Raised before the first wait, so a second call returns at once, without waiting for the first
  // to finish. The executor channel's poll also stops on this flag.
  encerrando = true;
  Guarda eu(this);
  vizinhos.tarefas.esquecerMissoesLongas();
  const QString inicio = QStringLiteral("encerramento_inicio");
  GUARDADO(eu, co_await LogLocal::instance().registrar(inicio));
  for (auto &[id, s] : _sessoes) _cancelarTemporizadoresDaSessao(*s);
  _timerEventos.reset();
  _timerAparelho.reset();
  _timerCanalExecutor.reset();
  _timerReconciliacao.reset();
  try {
    GUARDADO(eu, co_await vizinhos.conta.cancelarEventos());
  } catch (...) {
    if (!eu) co_return;
  }
  // The ids are copied first, so the loop stays valid whatever stopEm does to _sessoes.
  QStringList ids;
  for (const auto &[id, s] : _sessoes) ids << id;
  for (const QString &id : ids) stopEm(id, false);
  auto rodando = [this] {
    int n = 0;
    for (const auto &[id, s] : _sessoes)
      if (s->gerando) ++n;
    return n;
  };
  // With the clock at 10000 and a limit of 3000 ms, the loop ends at 13000 or as soon as no
  // session is generating. Answers still running are counted in the log and shutdown goes on.
  const qint64 prazo = _tempos.agoraMs() + _tempos.prazoDosStreams.count();
  while (rodando() > 0 && _tempos.agoraMs() < prazo) {
    GUARDADO(eu, co_await _pausa(_tempos.intervaloDoEncerramento));
  }
  if (const int n = rodando(); n > 0) {
    Json dados = Json::object();
    dados["quantidade"] = n;
    const QString evento = QStringLiteral("encerramento_stream_pendente");
    const QString nivel = QStringLiteral("aviso");
    GUARDADO(eu, co_await LogLocal::instance().registrar(evento, nivel, dados));
  }
  GUARDADO(eu, co_await drenarPersistenciaPendente());
  // A finished answer's title, summary and memory write to the database:
  // they get their own bounded wait before it closes.
  const qint64 prazoDosAcompanhamentos = _tempos.agoraMs() + _tempos.prazoDosAcompanhamentos.count();
  while (vizinhos.motor.acompanhamentosAndando() > 0 && _tempos.agoraMs() < prazoDosAcompanhamentos) {
    GUARDADO(eu, co_await _pausa(_tempos.intervaloDoEncerramento));
  }
  if (const int n = vizinhos.motor.acompanhamentosAndando(); n > 0) {
    Json dados = Json::object();
    dados["quantidade"] = n;
    const QString evento = QStringLiteral("encerramento_acompanhamento_pendente");
    const QString nivel = QStringLiteral("aviso");
    GUARDADO(eu, co_await LogLocal::instance().registrar(evento, nivel, dados));
  }
  GUARDADO(eu, co_await vizinhos.extensoes.encerrarAutomacoes());
  GUARDADO(eu, co_await vizinhos.equipe.aguardarEquipes());
  GUARDADO(eu, co_await vizinhos.tarefas.pararTarefas());
  GUARDADO(eu, co_await vizinhos.tarefas.aguardarGravacaoDasMissoes());
  GUARDADO(eu, co_await vizinhos.extensoes.fecharMcp());
  GUARDADO(eu, co_await vizinhos.terminais.fecharTerminais());
  GUARDADO(eu, co_await vizinhos.projetos.fecharProjeto());
  // Set before the wait below, so code that runs while the database is closing already sees the
  // state as closed.
  fechado = true;
  GUARDADO(eu, co_await db.fechar());
  const QString concluido = QStringLiteral("encerramento_concluido");
  // Nothing from here on touches the object, so this wait carries no guard. The log is flushed
  // last to include this event.
  co_await LogLocal::instance().registrar(concluido);
  LogLocal::instance().esvaziar();
}
