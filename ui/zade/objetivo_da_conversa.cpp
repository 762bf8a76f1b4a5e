/*
 * Turns one conversation's long task into ready strings and flags for the screen, and carries out
 * its pause, resume, goal edit and discard through service hooks. ler() is where the mission is
 * read and the cached fields filled; a new conversation id, the services' notification and the
 * clock's tick all lead to it. The action coroutines don't touch those fields: they call the
 * hooks, and the display catches up at the next reading.
 */
#include "ui/zade/objetivo_da_conversa.h"

#include "core/conversa/traducao.h"
#include "ui/zade/regras_dos_cartoes.h"
#include "ui/zade/servicos_do_zade.h"
#include "data/base/guarda.h"

PedidoDeAbaDasTarefas &PedidoDeAbaDasTarefas::instance() {
  // Created on first use and never deleted, so the reference stays valid until the process ends.
  static PedidoDeAbaDasTarefas *p = new PedidoDeAbaDasTarefas;
  return *p;
}

PedidoDeAbaDasTarefas *PedidoDeAbaDasTarefas::create(QQmlEngine *, QJSEngine *) {
  // Without this the QML engine would own the object returned by create() and delete it with
  // itself, leaving instance() dangling.
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

void PedidoDeAbaDasTarefas::definirAba(const QString &a) {
  // Asking for the tab already held emits nothing, so a repeated request is noticed only if the
  // panel cleared the earlier one.
  if (a == _aba) return;
  _aba = a;
  Q_EMIT abaMudou();
}

namespace {
GanchosDoZade::Missoes &m() { return ServicosDoZade::instance().ganchos.missoes; }
} // namespace

ModeloDoObjetivo::ModeloDoObjetivo(QObject *parent) : QObject(parent) {
  _relogio.setInterval(1000);
  // A tick counts no time itself; it reads the mission again and takes the duration from there.
  // While paused, the tick does nothing.
  connect(&_relogio, &QTimer::timeout, this, [this] {
    if (_rodando) ler();
  });
  connect(&ServicosDoZade::instance(), &ServicosDoZade::mudou, this, &ModeloDoObjetivo::ler);
}

void ModeloDoObjetivo::definirConversaId(const QString &c) {
  if (c == _conversaId) return;
  _conversaId = c;
  ler();
}

void ModeloDoObjetivo::ler() {
  std::optional<MissaoNaTela> missao;
  if (m().daConversa && !_conversaId.trimmed().isEmpty()) missao = m().daConversa(_conversaId);
  // A finished or stopped mission is treated as none, which hides the bar and stops the clock
  // below.
  if (missao && (missao->estado == u"concluida" || missao->estado == u"parada")) missao.reset();
  _missao = missao;
  // These two must be set before the tooltip is built, because motivo() reads _missao and
  // _pausada.
  _pausada = missao && cartoes::tarefaLongaPausada(missao->estado);
  _rodando = missao && cartoes::tarefaLongaRodando(missao->estado);
  _rotulo = missao ? traduzir("Tarefa longa") + QStringLiteral(" · ") + cartoes::estadoDaTarefaLonga(missao->estado)
                   : QString();
  _tempo = missao ? cartoes::tempo(missao->duracaoMs) : QString();
  QStringList dica, numeros;
  if (missao) {
    dica << missao->objetivo;
    if (!motivo().isEmpty()) dica << missao->proximoPasso;
    dica << traduzir("Abrir no painel de Tarefas");
    numeros << traduzir("Ciclo") + u' ' + QString::number(missao->ciclo);
    // Zero agents, or no hook to list them, leaves the figure out. Cycle 3 with two agents gives
    // "Ciclo 3 · 2 agentes", followed by the model's label if there is one.
    const qsizetype agentes = m().agentes ? m().agentes(_conversaId).size() : 0;
    if (agentes > 0)
      numeros << QString::number(agentes) + u' ' + (agentes == 1 ? traduzir("agente") : traduzir("agentes"));
    if (!missao->modelo.trimmed().isEmpty())
      numeros << ServicosDoZade::instance().ganchos.estado.rotuloDoModelo(missao->modelo.trimmed());
  }
  _dica = dica.join(u'\n');
  _numeros = numeros.join(QStringLiteral(" · "));
  // The clock runs while the task is shown; it redraws only a running one.
  if (missao && !_relogio.isActive()) _relogio.start();
  if (!missao) _relogio.stop();
  Q_EMIT mudou();
}

QString ModeloDoObjetivo::motivo() const {
  return _missao && _pausada && !_missao->proximoPasso.trimmed().isEmpty() ? _missao->proximoPasso : QString();
}

bool ModeloDoObjetivo::podeAbrir() const { return bool(ServicosDoZade::instance().ganchos.trabalho.abrirPainelDeTarefas); }
// Both hooks are required because _pausar() calls both without testing them again.
bool ModeloDoObjetivo::podePausar() const { return bool(m().pausar) && bool(m().pararTurno); }
bool ModeloDoObjetivo::podeRetomar() const { return bool(ServicosDoZade::instance().ganchos.trabalho.retomarTarefa); }
bool ModeloDoObjetivo::podeEditar() const { return bool(m().atualizarObjetivo); }
bool ModeloDoObjetivo::podeDescartar() const { return bool(m().parar) && bool(m().pararTurno); }

void ModeloDoObjetivo::abrir(bool noPainelDaArea) {
  // The tab is set before the panel opens, so the panel finds it when it first reads. With
  // noPainelDaArea false only the request is left.
  PedidoDeAbaDasTarefas::instance().definirAba(QStringLiteral("longa"));
  if (noPainelDaArea && podeAbrir()) ServicosDoZade::instance().ganchos.trabalho.abrirPainelDeTarefas();
}

namespace {
// The conversation's agent workers in one of `estados`, in list order.
QStringList agentesEm(const QString &conversa, std::initializer_list<const char16_t *> estados) {
  // Ids are copied into a list of their own, so callers can wait between agents while the
  // service's states change.
  QStringList r;
  if (!m().agentes) return r;
  for (const auto &[id, estado] : m().agentes(conversa))
    for (const char16_t *e : estados)
      if (estado == QStringView(e)) r << id;
  return r;
}
} // namespace

QCoro::Task<void> ModeloDoObjetivo::_pausar() {
  if (!podePausar()) co_return;
  // Copied because the model may be given another conversation during the waits below.
  const QString conversa = _conversaId;
  // The turn stops; the mission keeps its state until it is paused below.
  m().pararTurno(conversa, false);
  for (const QString &id : agentesEm(conversa, {u"rodando"}))
    if (m().pausarAgente) co_await m().pausarAgente(id);
  co_await m().pausar(conversa, traduzir("Pausada pela pessoa. Retome pelo último checkpoint seguro."));
}

QCoro::Task<void> ModeloDoObjetivo::_retomar() {
  const auto &t = ServicosDoZade::instance().ganchos.trabalho;
  if (!_missao || !t.retomarTarefa) co_return;
  Guarda eu(this);
  const QString conversa = _conversaId;
  // The mission as it is now, not as last drawn: its last answer may be newer.
  const std::optional<MissaoNaTela> agora = m().daConversa ? m().daConversa(conversa) : _missao;
  const QString mensagem = agora ? agora->ultimaMensagemId.trimmed() : QString();
  bool retomou = false;
  // With no last message there is nothing to resume from, so the call is skipped and the refusal
  // below is shown.
  if (!mensagem.isEmpty()) {
    GUARDADO(eu, retomou = co_await t.retomarTarefa(conversa, mensagem, false));
  }
  if (retomou) {
    // Agents are woken only once the task itself has resumed; after a refusal they stay paused.
    for (const QString &id : agentesEm(conversa, {u"pausada"}))
      if (m().retomarAgente) co_await m().retomarAgente(id);
    co_return;
  }
  const std::optional<QString> recusa = t.recusaDaRetomada ? t.recusaDaRetomada(conversa) : std::nullopt;
  Q_EMIT aviso(recusa && !recusa->trimmed().isEmpty() ? *recusa
                                                      : traduzir("Não há um checkpoint seguro disponível para retomar."));
}

// The text is taken by value so that the coroutine keeps its own copy after the caller returns.
QCoro::Task<void> ModeloDoObjetivo::_editar(QString texto) {
  if (texto.trimmed().isEmpty() || !podeEditar()) co_return;
  co_await m().atualizarObjetivo(_conversaId, texto);
}

QCoro::Task<void> ModeloDoObjetivo::_parar() {
  if (!podeDescartar()) co_return;
  const QString conversa = _conversaId;
  m().pararTurno(conversa, true);
  // Paused agents are stopped too, unlike in _pausar(), which deals only with running ones.
  for (const QString &id : agentesEm(conversa, {u"rodando", u"pausada"}))
    if (m().pararAgente) co_await m().pararAgente(id);
  co_await m().parar(conversa, traduzir("Tarefa longa descartada pela pessoa."));
}
