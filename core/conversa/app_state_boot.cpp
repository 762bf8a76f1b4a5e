#include "core/conversa/app_state.h"

#include "core/shell/idioma.h"

#include "data/preferencias/chaves_conhecidas.h"
#include "data/arquivos/log_local.h"
#include "data/registros/presets.h"
#include "data/base/console.h"
#include "data/base/texto.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QPointer>

namespace {
// Background work started by boot: it logs its own failures, and a failure
// never reaches the boot that started it.
void soltar(std::function<QCoro::Task<void>()> passo, const char *oque) {
  [](std::function<QCoro::Task<void>()> passo, const char *oque) -> QCoro::Task<void> {
    try {
      co_await passo();
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("boot"), QString::fromUtf8(oque) + QStringLiteral(" falhou: ") + QString::fromUtf8(e.what()));
    }
  }(std::move(passo), oque);
}

QCoro::Task<void> gravarChaves(QPointer<AppState> eu, QString texto) {
  if (eu) co_await eu->store.setChavesConhecidas(texto);
}
} // namespace

QCoro::Task<void> AppState::boot() {
  QPointer<AppState> eu(this);
  vizinhos.terminais.ligarTerminais(*this);
  vizinhos.projetos.ligarProjetos(*this);
  co_await store.init();
  soltar(vizinhos.configuracao.carregarPerfisAgente, "perfis de agente");
  co_await vizinhos.tarefas.carregarMissoesLongas();
  if (!_aoMudarMissoesLongas) {
    _aoMudarMissoesLongas = [eu] {
      if (eu && !eu->encerrando) eu->vizinhos.motor.agendarFila();
    };
  }
  vizinhos.tarefas.esquecerMissoesLongas();
  vizinhos.tarefas.observarMissoesLongas(_aoMudarMissoesLongas);
  const QString idAparelho = co_await vizinhos.conta.garantirIdAparelho();
  co_await vizinhos.ferramentas.carregarPesquisaWeb();
  vizinhos.ferramentas.observarPesquisaWeb([eu] {
    if (eu) eu->notifyListeners();
  });
  vizinhos.conta.ligarPesquisaDaCasa(*this);
  soltar(vizinhos.projetos.carregarProjetos, "projetos");
  _resumos.clear();
  const auto resumos = store.resumosConversas();
  for (auto it = resumos.cbegin(); it != resumos.cend(); ++it) _resumos.insert(it.key(), it.value());
  co_await vizinhos.tarefas.recuperarExecucoesInterrompidas();
  vizinhos.tarefas.ligarTrabalhadores(*this);
  co_await vizinhos.configuracao.carregarComandos();
  co_await vizinhos.tarefas.carregarAgentes();
  vizinhos.equipe.ligarEquipes(*this);
  co_await vizinhos.equipe.carregarEquipes();
  co_await vizinhos.extensoes.carregarPlugins();
  vizinhos.extensoes.registrarExecutoresDeHook();
  co_await vizinhos.extensoes.carregarHooks();
  co_await vizinhos.ferramentas.carregarExecutoresExternos();
  vizinhos.ferramentas.ligarExecucoesExternas(*this);
  co_await vizinhos.ferramentas.carregarExecucoesExternas();
  if (!eu) co_return;
  if (!_timerReconciliacao) {
    _timerReconciliacao = _temporizacao(_tempos.reconciliacao, true, [eu] {
      if (eu) soltar(eu->vizinhos.ferramentas.reconciliarExecucoesExternas, "reconciliação");
    });
  }
  soltar(vizinhos.ferramentas.reconciliarExecucoesExternas, "reconciliação");
  vizinhos.extensoes.ligarAutomacoes(*this, idAparelho);
  co_await vizinhos.extensoes.carregarAutomacoes();
  if (!eu) co_return;
  ChavesConhecidas::instance().carregar(store.chavesConhecidas());
  ChavesConhecidas::instance().aoGravar = [eu](QString texto) { return gravarChaves(eu, texto); };
  vizinhos.terminais.ligarChavesConhecidas(*this);
  const QString dono = store.contaLocal().trimmed();
  if (!dono.isEmpty()) co_await db.adotarSemDono(dono.toLower());
  if (!eu) co_return;
  vizinhos.motor.ligarEntregaEntreZades(*this);
  vizinhos.conta.ligarPush();
  vizinhos.tarefas.ligarFimDeTarefa(*this);
  soltar(vizinhos.configuracao.prepararCasaVexora, "casa");
  soltar(vizinhos.extensoes.carregarMcp, "mcp");
  if (!store.mcpConversasLegadas()) {
    QStringList legadas;
    const auto mapa = store.mcpsPorConversa();
    for (auto it = mapa.cbegin(); it != mapa.cend(); ++it)
      if (!it.key().isEmpty() && !it.value().isEmpty()) legadas << it.key();
    co_await store.setMcpConversasLegadas(legadas);
    if (!eu) co_return;
  }
  vizinhos.extensoes.observarMcp([eu] {
    if (eu) eu->notifyListeners();
  });
  vizinhos.extensoes.ligarMcp(*this);
  vizinhos.extensoes.acordarMcp();
  Idioma::instance().iniciar(store);
  soltar(vizinhos.documentos.carregarCofreObsidian, "cofre de notas");
  if (!eu) co_return;
  themeMode = store.themeMode();
  providers = store.loadProviders();
  const bool temSync = syncProvider().has_value();
  const auto retrato = store.retratoConta();
  account = vizinhos.conta.contaDoRetratoLocal(store.contaLocal(), retrato, temSync);
  avatar = account ? vizinhos.conta.lerAvatar(json::str(*account, "avatar_url")) : QByteArray();
  restaurandoConta = temSync && !retrato;
  if (auto casa = provedorDaCasa()) {
    const Preset *preset = presetById(QStringLiteral("vexora"));
    const QString nome =
        preset && !preset->name.isEmpty() ? preset->name : QStringLiteral("Vexora (Quimbo)");
    if (casa->name != nome) {
      for (auto &p : providers)
        if (p.id == casa->id) p.name = nome;
      co_await store.saveProviders(providers);
      if (!eu) co_return;
    }
  }
  const QString grupoSalvo = store.agrupamentoSalvo().value_or(QStringLiteral("projeto"));
  agrupamento = QStringLiteral("projeto");
  if (grupoSalvo != QLatin1String("projeto")) co_await store.setAgrupamento(QStringLiteral("projeto"));
  if (!eu) co_return;
  gruposRecolhidos = store.gruposRecolhidos();
  soltar(vizinhos.conta.sincronizarEspaco, "espaço");
  memorias = co_await db.countMemorias(contaDasConversas());
  if (!eu) co_return;
  co_await vizinhos.conta.refreshConversations();
  soltar(vizinhos.documentos.sincronizarImportacoesExternas, "importações");
  if (!eu) co_return;
  if (const auto ativa = store.activeConversationId(); ativa && !ativa->isEmpty()) {
    const bool existe = co_await db.conversationExists(*ativa);
    if (eu && existe) co_await openConversation(*ativa, false);
  }
  if (!eu) co_return;
  notifyListeners();
  soltar(vizinhos.tarefas.recuperarMissoesLongas, "missões longas");
  [](QPointer<AppState> eu) -> QCoro::Task<void> {
    try {
      co_await eu->revisarCapacidades();
      if (eu) co_await eu->_contaNoBoot();
    } catch (const std::exception &e) {
      if (!eu) co_return;
      if (eu->restaurandoConta) {
        eu->restaurandoConta = false;
        eu->notifyListeners();
      }
      console::escrever(QStringLiteral("conta"), QStringLiteral("não concluí a restauração no boot: ") + QString::fromUtf8(e.what()));
    }
  }(eu);
}

QCoro::Task<void> AppState::_contaNoBoot() {
  QPointer<AppState> eu(this);
  if (const auto ativo = activeProvider(); ativo && provedorDaCasa() && ativo->id == provedorDaCasa()->id) {
    try {
      co_await fetchModels(*ativo);
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("modelos"), QStringLiteral("nao atualizei o contexto no boot: ") + QString::fromUtf8(e.what()));
    }
    if (!eu) co_return;
  }
  if (!syncProvider()) {
    if (restaurandoConta) {
      restaurandoConta = false;
      notifyListeners();
    }
    co_return;
  }
  co_await vizinhos.conta.carregarConta(true);
  if (!eu) co_return;
  co_await vizinhos.conta.sincronizarMcps();
  if (!eu) co_return;
  soltar(vizinhos.conta.registrarAparelho, "registro do aparelho");
  soltar(vizinhos.terminais.conferirDitado, "ditado");
  soltar(vizinhos.conta.ligarServidorDaCasa, "servidor da casa");
  if (store.autoSync()) {
    const int paginas = vizinhos.conta.paginasParaSincronizarConta(
        account ? json::inteiro(*account, "conversas", 0) : 0);
    co_await vizinhos.conta.sincronizar(paginas);
  } else {
    co_await vizinhos.conta.sincronizarEspaco();
  }
  if (!eu) co_return;
  co_await vizinhos.conta.sincronizarMemorias();
  if (!eu) co_return;
  if (store.tempoReal()) co_await vizinhos.conta.ligarEventos();
  if (!eu) co_return;
  co_await vizinhos.conta.atualizarNaoLidas();
}

QCoro::Task<void> AppState::_aoTerminarTarefa(TarefaTerminada t) {
  QPointer<AppState> eu(this);
  co_await vizinhos.tarefas.aoTerminarTarefaDaMissao(t);
  if (!eu) co_return;
  vizinhos.equipe.sincronizarTarefaDaEquipe(t);
  vizinhos.extensoes.registrarConclusaoDeAutomacao(t.id, t.estado);
  if (emPrimeiroPlano) co_return;
  const QString titulo =
      t.titulo + (t.terminouNormal ? QStringLiteral(" — pronto") : QStringLiteral(" — ") + t.estado);
  QString texto;
  if (t.saida.size() >= 201) texto = ::texto::finalDe(t.saida, 200);
  else if (!t.saida.isEmpty()) texto = t.saida;
  else texto = t.comando;
  vizinhos.shell.avisar(titulo, texto);
}

QCoro::Task<void> AppState::encerrar() {
  if (encerrando) co_return;
  encerrando = true;
  QPointer<AppState> eu(this);
  vizinhos.tarefas.esquecerMissoesLongas();
  const QString inicio = QStringLiteral("encerramento_inicio");
  co_await LogLocal::instance().registrar(inicio);
  if (!eu) co_return;
  for (auto &[id, s] : _sessoes) _cancelarTemporizadoresDaSessao(*s);
  _timerEventos.reset();
  _timerAparelho.reset();
  _timerCanalExecutor.reset();
  _timerReconciliacao.reset();
  try {
    co_await vizinhos.conta.cancelarEventos();
  } catch (...) {
  }
  if (!eu) co_return;
  QStringList ids;
  for (const auto &[id, s] : _sessoes) ids << id;
  for (const QString &id : ids) stopEm(id, false);
  auto rodando = [this] {
    int n = 0;
    for (const auto &[id, s] : _sessoes)
      if (s->gerando) ++n;
    return n;
  };
  QElapsedTimer relogio;
  relogio.start();
  while (rodando() > 0 && relogio.elapsed() < _tempos.prazoDosStreams.count()) {
    co_await _pausa(_tempos.intervaloDoEncerramento);
    if (!eu) co_return;
  }
  if (const int n = rodando(); n > 0) {
    Json dados = Json::object();
    dados["quantidade"] = n;
    const QString evento = QStringLiteral("encerramento_stream_pendente");
    const QString nivel = QStringLiteral("aviso");
    co_await LogLocal::instance().registrar(evento, nivel, dados);
    if (!eu) co_return;
  }
  co_await drenarPersistenciaPendente();
  if (!eu) co_return;
  co_await vizinhos.extensoes.encerrarAutomacoes();
  co_await vizinhos.equipe.aguardarEquipes();
  co_await vizinhos.tarefas.pararTarefas();
  co_await vizinhos.tarefas.aguardarGravacaoDasMissoes();
  co_await vizinhos.extensoes.fecharMcp();
  co_await vizinhos.terminais.fecharTerminais();
  co_await vizinhos.projetos.fecharProjeto();
  if (!eu) co_return;
  co_await db.fechar();
  const QString concluido = QStringLiteral("encerramento_concluido");
  co_await LogLocal::instance().registrar(concluido);
  LogLocal::instance().esvaziar();
}
