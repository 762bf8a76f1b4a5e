/*
 * Binds a QML panel to one conversation's browser session and initializes the active tab's web
 * view when it is first shown. Once the component is complete, _ligar subscribes to the session;
 * its signals reach _aoMudarSessao, which starts the _preparar coroutine when the active tab has
 * changed. Tabs and sessions belong to Navegadores and can vanish during a wait, so they are held
 * by QPointer and the tab is tested again after each wait.
 */
#include "ui/navegador/estado_do_navegador_painel.h"

#include "data/base/espera.h"

#include <QTimer>

GanchosDoNavegador &ganchosDoNavegador() {
  static GanchosDoNavegador g;
  return g;
}

EstadoDoNavegadorPainel::EstadoDoNavegadorPainel(QObject *parent) : QObject(parent) {}

EstadoDoNavegadorPainel::~EstadoDoNavegadorPainel() { disconnect(_assinatura); }

void EstadoDoNavegadorPainel::componentComplete() {
  _completo = true;
  _ligar();
}

// Before componentComplete the id is only stored. Afterwards, repeating the current id does
// nothing unless the bound session has been deleted, in which case it binds again.
void EstadoDoNavegadorPainel::setConversaId(const QString &id) {
  if (id == _conversaId && _sessao) return;
  _conversaId = id;
  if (_completo) _ligar();
}

void EstadoDoNavegadorPainel::_ligar() {
  disconnect(_assinatura);
  _sessao = Navegadores::instance().de(_conversaId);
  // With no observed tab, the _aoMudarSessao call below prepares the new session's active tab
  // without waiting for a signal.
  _observada = nullptr;
  _assinatura = connect(_sessao, &SessaoDeNavegador::mudouSinal, this, &EstadoDoNavegadorPainel::_aoMudarSessao);
  _aoMudarSessao();
}

void EstadoDoNavegadorPainel::_aoMudarSessao() {
  if (!_sessao) return;
  // The signals _preparar emits on the tab come back here through the session. It records
  // _observada before emitting, so they refresh the properties without starting it again.
  if (_sessao->ativa() != _observada) _preparar(_sessao->ativa());
  Q_EMIT mudou();
}

QQuickItem *EstadoDoNavegadorPainel::vista() const {
  const AbaDeNavegador *a = aba();
  return a && a->pronta() && a->controle() ? a->controle()->item() : nullptr;
}

QString EstadoDoNavegadorPainel::corpo() const {
  const AbaDeNavegador *a = aba();
  if (!a) return QStringLiteral("inicio");
  // An error outranks the other states: the text set during the runtime's installation shows as
  // "erro" although the tab is still preparing.
  if (a->erro()) return QStringLiteral("erro");
  if (!a->pronta()) return QStringLiteral("preparando");
  if (!a->endereco().isEmpty() && a->endereco() != u"about:blank") return QStringLiteral("pagina");
  return QStringLiteral("inicio");
}

QCoro::Task<bool> EstadoDoNavegadorPainel::_inicializar(AbaDeNavegador *a, QQmlEngine *motor) {
  QPointer<AbaDeNavegador> viva(a);
  try {
    co_await a->controle()->inicializar(motor);
  } catch (const std::exception &) {
    co_return false;
  }
  co_return bool(viva);
}

QCoro::Task<void> EstadoDoNavegadorPainel::_preparar(QPointer<AbaDeNavegador> a) {
  _observada = a;
  QPointer<EstadoDoNavegadorPainel> eu(this);
  // A ready tab skips to the wiring below; one that an earlier run is still preparing leaves at
  // the test before it.
  if (a && !a->pronta() && !a->preparando()) {
    a->_preparando = true;
    Q_EMIT a->mudou();
    QQmlEngine *motor = qmlEngine(this);
    bool ok = co_await _inicializar(a, motor);
    if (!a) co_return;
    if (ok) {
      a->_pronta = true;
      a->_erro.reset();
    } else {
      GanchosDoNavegador &g = ganchosDoNavegador();
      // The flag stays set, so each tab tries the installation once and a later failure goes
      // straight to the final message.
      if (!a->instalacaoTentada()) {
        a->_instalacaoTentada = true;
        a->_erro = QStringLiteral("Preparando o navegador integrado…");
        Q_EMIT a->mudou();
        bool instalou = false;
        if (g.instalarRuntime) instalou = co_await g.instalarRuntime();
        if (!a) co_return;
        if (instalou) {
          const std::function<void(QObject *, Espera::Chegou)> nada = [](QObject *, Espera::Chegou) {};
          Espera pausa(a, g.esperaDepoisDaInstalacaoMs, nada);
          co_await pausa;
          if (!a) co_return;
          a->trocarControle();
          ok = co_await _inicializar(a, eu ? qmlEngine(eu) : motor);
          if (!a) co_return;
          if (ok) {
            a->_pronta = true;
            a->_erro.reset();
          }
        }
      }
      if (!a->pronta())
        a->_erro = QStringLiteral("Não consegui preparar o navegador integrado. Use Microsoft Edge ou o navegador padrão e "
                                  "tente novamente.");
    }
    a->_preparando = false;
    Q_EMIT a->mudou();
  }
  // The tab keeps its readiness even if the panel is gone or shows another tab by now. Selecting
  // it again reruns _preparar, which then does only the wiring and the pending load.
  if (!eu || !a || _observada != a || !a->pronta() || !_sessao) co_return;
  QPointer<SessaoDeNavegador> sessao = _sessao;
  // The listener holds the session, not the panel, so it outlives the panel.
  a->escutarControle([sessao] {
    if (sessao) sessao->mudou();
  });
  if (a->enderecoPendente() && !a->enderecoPendente()->isEmpty()) {
    const QString e = *a->enderecoPendente();
    a->_pendente.reset();
    a->controle()->carregar(QUrl(e));
  }
  Q_EMIT mudou();
}

bool EstadoDoNavegadorPainel::novaAba() {
  if (_sessao && _sessao->criarAba()) return true;
  Q_EMIT limiteDeAbas(QStringLiteral("Limite de 8 abas neste navegador."));
  return false;
}

void EstadoDoNavegadorPainel::selecionar(int i) {
  if (_sessao) _sessao->selecionar(i);
}

void EstadoDoNavegadorPainel::fechar(int i) {
  if (_sessao) _sessao->fechar(i);
}

QString EstadoDoNavegadorPainel::normalizar(const QString &texto) {
  const QString t = texto.trimmed();
  if (t.isEmpty()) return t;
  if (t.startsWith(QLatin1String("http://")) || t.startsWith(QLatin1String("https://"))) return t;
  if (t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char(' '))) return QStringLiteral("https://") + t;
  return QStringLiteral("https://duckduckgo.com/?q=") + QString::fromLatin1(QUrl::toPercentEncoding(t));
}

void EstadoDoNavegadorPainel::ir(const QString &texto) {
  AbaDeNavegador *a = aba();
  const QString e = normalizar(texto);
  if (e.isEmpty() || !a || !a->pronta()) return;
  GanchosDoNavegador &g = ganchosDoNavegador();
  // A refusal leaves the address unopened and out of the history; the tab's error makes corpo()
  // return "erro".
  if (g.permissao && g.permissao() == u"negar") {
    a->_erro = QStringLiteral("Navegador bloqueado. Libere em Ajustes → Permissões.");
    Q_EMIT a->mudou();
    Q_EMIT mudou();
    return;
  }
  if (g.anotar) g.anotar(e, QStringLiteral("aberto por você"));
  a->_erro.reset();
  _sessao->abrirUrl(e);
}

void EstadoDoNavegadorPainel::abrirNoSistema(const QString &texto) {
  const QString e = normalizar(texto);
  if (e.isEmpty()) return;
  if (ganchosDoNavegador().abrirNoSistema) ganchosDoNavegador().abrirNoSistema(QUrl(e));
}

void EstadoDoNavegadorPainel::tentarDeNovo() {
  AbaDeNavegador *a = aba();
  if (!a) return;
  a->_erro.reset();
  a->_preparando = false;
  Q_EMIT a->mudou();
  // Called directly because the tab is already the observed one, so _aoMudarSessao would not
  // prepare it.
  _preparar(a);
}

void EstadoDoNavegadorPainel::voltar() {
  if (aba() && aba()->pronta()) aba()->controle()->voltar();
}
void EstadoDoNavegadorPainel::avancar() {
  if (aba() && aba()->pronta()) aba()->controle()->avancar();
}
void EstadoDoNavegadorPainel::recarregar() {
  if (aba() && aba()->pronta()) aba()->controle()->recarregar();
}
