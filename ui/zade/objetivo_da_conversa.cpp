#include "ui/zade/objetivo_da_conversa.h"

#include "core/conversa/traducao.h"
#include "ui/zade/regras_dos_cartoes.h"
#include "ui/zade/servicos_do_zade.h"

PedidoDeAbaDasTarefas &PedidoDeAbaDasTarefas::instance() {
  static PedidoDeAbaDasTarefas *p = new PedidoDeAbaDasTarefas;
  return *p;
}

PedidoDeAbaDasTarefas *PedidoDeAbaDasTarefas::create(QQmlEngine *, QJSEngine *) {
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

void PedidoDeAbaDasTarefas::definirAba(const QString &a) {
  if (a == _aba) return;
  _aba = a;
  Q_EMIT abaMudou();
}

ModeloDoObjetivo::ModeloDoObjetivo(QObject *parent) : QObject(parent) {
  _relogio.setInterval(1000);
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
  const auto &busca = ServicosDoZade::instance().ganchos.trabalho.missaoDaConversa;
  std::optional<MissaoNaTela> m;
  if (busca && !_conversaId.trimmed().isEmpty()) m = busca(_conversaId);
  if (m && (m->estado == u"concluida" || m->estado == u"parada")) m.reset();
  _visivel = m.has_value();
  _pausada = m && cartoes::tarefaLongaPausada(m->estado);
  _rodando = m && cartoes::tarefaLongaRodando(m->estado);
  _rotulo = m ? traduzir("Tarefa longa") + QStringLiteral(" · ") + cartoes::estadoDaTarefaLonga(m->estado) : QString();
  _tempo = m ? cartoes::tempo(m->duracaoMs) : QString();
  QStringList dica;
  if (m) {
    dica << m->objetivo;
    if (_pausada && !m->proximoPasso.trimmed().isEmpty()) dica << m->proximoPasso;
    dica << traduzir("Abrir no painel de Tarefas");
  }
  _dica = dica.join(u'\n');
  // The clock runs while the bar is shown; it redraws only a running task.
  if (_visivel && !_relogio.isActive()) _relogio.start();
  if (!_visivel) _relogio.stop();
  Q_EMIT mudou();
}

bool ModeloDoObjetivo::podeAbrir() const { return bool(ServicosDoZade::instance().ganchos.trabalho.abrirPainelDeTarefas); }

void ModeloDoObjetivo::abrir() {
  PedidoDeAbaDasTarefas::instance().definirAba(QStringLiteral("longa"));
  if (podeAbrir()) ServicosDoZade::instance().ganchos.trabalho.abrirPainelDeTarefas();
}
