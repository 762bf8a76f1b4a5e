#include "app/aplicativo.h"

#include "app/bandeja_qt.h"
#include "app/fiacao.h"
#include "core/shell/avisos_dbus.h"
#include "core/shell/bandeja.h"
#include "core/shell/janelas_flutuantes.h"
#include "core/shell/notificacoes.h"
#include "core/shell/idioma.h"
#include "core/shell/processo.h"
#include "core/shell/relato_automatico.h"
#include "data/base/guarda.h"
#include "data/canal/db_ipc.h"
#include "data/arquivos/log_local.h"
#include "data/preferencias/store.h"
#include "data/base/console.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QCoroSignal>
#include <QCoroTimer>

std::function<void(Aplicativo &)> Aplicativo::configurar;

namespace {
Aplicativo *g_atual = nullptr;

QCoro::Task<void> semEsperarPasso(GanchosDoArranque::Passo passo) {
  if (!passo) co_return;
  try {
    co_await passo();
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("arranque"), QStringLiteral("servico falhou: ") + QString::fromUtf8(e.what()));
  }
}
} // namespace

Aplicativo *Aplicativo::atual() { return g_atual; }

Aplicativo::Aplicativo(QStringList args, QObject *parent)
    : QObject(parent), _args(std::move(args)), _arranque(GanchosDoArranque{}) {
  g_atual = this;
  // The preferences the shell reads, from the store; its writes wait until
  // the application state has loaded it, so nothing unread is overwritten.
  preferencias.janela = []() -> std::optional<Json> {
    const auto t = Store::instance().janela();
    return t ? json::ler(*t) : std::nullopt;
  };
  preferencias.gravarJanela = [](Json j) {
    if (Store::instance().caminhoDoArquivo().isEmpty()) return;
    Store::instance().setJanela(json::qtexto(j));
  };
  preferencias.fecharNaBandeja = [] { return Store::instance().fecharNaBandeja(); };
  preferencias.avisosDesktop = [] { return Store::instance().avisosDesktop(); };
  preferencias.escalaDaFonte = [] { return Store::instance().fontScale(); };
  preferencias.modoTema = [] {
    switch (Store::instance().themeMode()) {
    case ThemeMode::light: return QStringLiteral("claro");
    case ThemeMode::dark: return QStringLiteral("escuro");
    default: return QStringLiteral("sistema");
    }
  };
  ganchos().pulaBoasVindas = [] { return Store::instance().pulaBoasVindas(); };
  estado.revisarIdioma = [] { return Idioma::instance().revisar(); };
}

Aplicativo::~Aplicativo() {
  if (g_atual == this) g_atual = nullptr;
}

QCoro::Task<void> Aplicativo::esperarQuadro() {
  if (!_janela || !_janela->janela()) co_return;
  // frameSwapped may come from the render thread: it reaches the coroutine
  // through an object of this thread, so a late frame finds nothing stale.
  // The relay fires once per wait: a second queued emission would reach an
  // awaiter that is already gone.
  _esperandoQuadro = true;
  _janela->janela()->update();
  co_await qCoro(&_quadro, &FimDoPasso::fim);
}

QCoro::Task<void> Aplicativo::iniciar() {
  // Error hooks first.
  Arranque::instalarGanchosDeErro();

  // Floating-window arguments; the channel's token arrives on standard input.
  if (janela_flutuante::ehProcessoFlutuante(_args)) {
    const QString token = janela_flutuante::lerTokenDaEntrada();
    _config = janela_flutuante::config(_args, token);
  }
  Processo::atual().ehJanelaFlutuante = flutuante();
  ligarServicos(*this);
  if (configurar) configurar(*this);
  // A floating window's database sends its writes to the main window, and
  // must be told so before anything opens it.
  if (_config) {
    if (estado.usarEscritorRemoto) estado.usarEscritorRemoto(_config->banco());
    else Db::instance().usarEscritorRemoto(escritorRemotoPara(_config->banco()));
  }

  QQuickStyle::setStyle(QStringLiteral("Basic"));
  _controle = std::make_unique<ControleDaTela>(flutuante());
  _engine = std::make_unique<QQmlApplicationEngine>();
  qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/vexora/qml/Tema.qml")), "Vexora", 1, 0, "Tema");
  connect(_engine.get(), &QQmlEngine::warnings, this, [](const QList<QQmlError> &erros) {
    for (const QQmlError &e : erros)
      Arranque::registrarErroSolto(QStringLiteral("qml_erro_nao_tratado"), e.description(), {},
                                   e.url().toString() + QLatin1Char(':') + QString::number(e.line()),
                                   QStringLiteral("crash"));
  });
  _engine->rootContext()->setContextProperty(QStringLiteral("vexora"), _controle.get());
  _engine->setUiLanguage(Idioma::instance().locale().name());
  _engine->load(QUrl(QStringLiteral("qrc:/vexora/qml/Main.qml")));
  auto *w = _engine->rootObjects().isEmpty()
                ? nullptr
                : qobject_cast<QQuickWindow *>(_engine->rootObjects().first());
  if (!w) {
    console::escrever(QStringLiteral("arranque"), QStringLiteral("a janela não carregou"));
    QCoreApplication::exit(1);
    co_return;
  }
  _janela = std::make_unique<JanelaQuick>(w);
  _janela->aoDestruir = [] { QCoreApplication::quit(); };
  connect(w, &QQuickWindow::frameSwapped, &_quadro, [this] {
    if (!_esperandoQuadro) return;
    _esperandoQuadro = false;
    Q_EMIT _quadro.fim();
  }, Qt::QueuedConnection);

  if (!flutuante()) {
    QGuiApplication::setQuitOnLastWindowClosed(false);
    Bandeja::instance().usarJanela(_janela.get());
    _janela->aoPedirFechar = [] { Bandeja::instance().aoPedirFechar(); };
    Bandeja::instance().prepararFechamento();
    _avisos = std::make_unique<AvisosDBus>();
    Notificacoes::instance().usarCamada(_avisos.get());
    Notificacoes::instance().avisosLigados = [this] {
      return preferencias.avisosDesktop ? preferencias.avisosDesktop() : true;
    };
    Processo::atual().aoTocarNoAviso = [this] {
      levantarJanela();
      if (estado.haVersaoMaisNova && estado.haVersaoMaisNova()) abrirTelaDaAtualizacao();
    };
  }

  if (flutuante()) {
    w->resize(760, 820);
    w->setMinimumSize(QSize(520, 620));
    w->setTitle(QStringLiteral("Conversa · Vexora"));
  } else {
    w->setMinimumSize(QSize(1024, 720));
    w->setTitle(QStringLiteral("Zade Vexora IA"));
  }
  w->show();
  w->requestActivate();

  Guarda eu(this);
  _controle->definirFase(QStringLiteral("arranque"));
  GUARDADO(eu, co_await esperarQuadro());
  console::escrever(QStringLiteral("arranque"), QStringLiteral("abertura desenhada"));

  GUARDADO(eu, const ResultadoDoArranque r = co_await _arranque.executarBlocoGuardado(flutuante(), _config));
  if (!r.ok) {
    console::escrever(QStringLiteral("arranque"), QStringLiteral("falhou: ") + r.erro);
    _controle->definirFase(QStringLiteral("quebrado"), r.erro, r.pilha);
    co_return;
  }
  _controle->definirVersao(_arranque.versaoNome());
  try {
    if (flutuante())
      w->setTitle(Arranque::tituloDaJanelaFlutuante(
          ganchos().tituloDaConversaAtual ? ganchos().tituloDaConversaAtual() : QString()));
    else
      w->setTitle(Arranque::tituloDaJanelaPrincipal(
          _arranque.versaoNome(), QFileInfo(QCoreApplication::applicationFilePath()).lastModified()));
  } catch (...) {
  }
  if (!flutuante()) {
    restaurarJanela();
    w->setFlag(Qt::FramelessWindowHint, true);
  }
  aplicarAparencia();
  _controle->definirFase(QStringLiteral("raiz"));

  if (flutuante())
    vigiarJanelaPrincipal(*_config, [] { QCoreApplication::quit(); }, this);

  GUARDADO(eu, co_await esperarQuadro());
  console::escrever(QStringLiteral("arranque"), QStringLiteral("raiz desenhada"));
  _arranque.registrarPronto(flutuante());
  if (estado.revisarIdioma && estado.revisarIdioma()) aplicarAparencia();
  if (!flutuante()) {
    ligarBandeja();
    semEsperarPasso(estado.equipeLigar);
    semEsperarPasso(estado.mensagensLigar);
    iniciarLinks();
    semEsperarPasso(estado.pushIniciar);
  }
  if (aoFicarPronto) aoFicarPronto(*this);
}

void Aplicativo::aplicarAparencia() {
  const GanchosDoArranque &g = ganchos();
  const bool entrou = (g.configurado && g.configurado()) || (g.pulaBoasVindas && g.pulaBoasVindas());
  _controle->definirAparencia(preferencias.modoTema ? preferencias.modoTema() : QStringLiteral("sistema"),
                              preferencias.escalaDaFonte ? preferencias.escalaDaFonte() : 1.0, entrou);
}

void Aplicativo::restaurarJanela() {
  QQuickWindow *w = _janela ? _janela->janela() : nullptr;
  if (!w) return;
  try {
    const auto g = Arranque::geometriaGuardada(preferencias.janela ? preferencias.janela() : std::nullopt);
    if (g.maximizar) {
      w->showMaximized();
    } else if (g.tamanho) {
      w->resize(*g.tamanho);
      w->setPosition(g.posicao ? *g.posicao : w->position());
    }
  } catch (...) {
  }
  _guardaJanela.setSingleShot(true);
  _guardaJanela.setInterval(700);
  connect(&_guardaJanela, &QTimer::timeout, this, [this, w] {
    if (!preferencias.gravarJanela) return;
    try {
      preferencias.gravarJanela(Arranque::geometriaParaGuardar(
          w->windowState() & Qt::WindowMaximized, QRect(w->position(), w->size())));
    } catch (...) {
    }
  });
  auto reiniciar = [this] { _guardaJanela.start(); };
  connect(w, &QWindow::xChanged, this, reiniciar);
  connect(w, &QWindow::yChanged, this, reiniciar);
  connect(w, &QWindow::widthChanged, this, reiniciar);
  connect(w, &QWindow::heightChanged, this, reiniciar);
  connect(w, &QWindow::windowStateChanged, this, reiniciar);
}

QCoro::Task<std::optional<bool>> Aplicativo::abrirAlertaSaida(int n) {
  if (!_controle || _controle->fase() != QLatin1String("raiz")) co_return std::nullopt;
  QPointer<ControleDaTela> c(_controle.get());
  Q_EMIT c->pedirAlertaSaida(n, Arranque::textoAlertaSaida(n));
  const auto r = co_await qCoro(c.data(), &ControleDaTela::alertaSaidaRespondido);
  co_return r;
}

QCoro::Task<bool> Aplicativo::confirmarPareamento(PareamentoExecutorDoLink p) {
  if (!_controle || _controle->fase() != QLatin1String("raiz")) co_return false;
  levantarJanela();
  QString titulo = estado.tituloDaConversa ? estado.tituloDaConversa(p.conversationId) : QString();
  if (titulo.trimmed().isEmpty()) titulo = p.conversationId;
  const QString texto =
      t(QStringLiteral("Um executor externo pede para trabalhar na conversa “{titulo}”. "
                       "Autorizar este computador?"))
          .replace(QStringLiteral("{titulo}"), titulo);
  QPointer<ControleDaTela> c(_controle.get());
  Q_EMIT c->pedirPareamento(texto);
  const bool sim = co_await qCoro(c.data(), &ControleDaTela::pareamentoRespondido);
  co_return sim;
}

void Aplicativo::ligarBandeja() {
  Bandeja &b = Bandeja::instance();
  _bandeja = std::make_unique<BandejaQt>();
  b.usarCamada(_bandeja.get());
  b.fecharNaBandeja = [this] {
    return preferencias.fecharNaBandeja ? preferencias.fecharNaBandeja() : true;
  };
  b.confirmarSaida = [this]() -> QCoro::Task<bool> {
    co_return co_await _arranque.confirmarSaidaDoVexora([this] { levantarJanela(); },
                                                        [this](int n) { return abrirAlertaSaida(n); });
  };
  b.limpezaAntesDeSair = [this]() -> QCoro::Task<void> {
    co_await _arranque.limpezaAntesDeSair(JanelasFlutuantes::instance());
  };
  JanelasFlutuantes &jf = JanelasFlutuantes::instance();
  jf.executor = estado.executarIpc ? estado.executarIpc : executorDoDb(Db::instance());
  jf.recarregar = [this](QSet<QString> ids) -> QCoro::Task<void> {
    const QString atual = ganchos().conversaAtual ? ganchos().conversaAtual() : QString();
    if (!atual.isEmpty() && ids.contains(atual) && ganchos().recarregarConversaExterna)
      co_await ganchos().recarregarConversaExterna(atual);
  };
  b.abrirUso = [this] { _controle->abrirPagina(QStringLiteral("uso")); };
  b.ligar();
  auto atualizar = [this] {
    if (estado.atualizarBandeja) estado.atualizarBandeja();
    else Bandeja::instance().atualizar(montarInformacoesDaBandeja(false, {}, {}, {}));
  };
  if (!_bandeja->disponivel()) console::escrever(QStringLiteral("bandeja"), QStringLiteral("sem bandeja do sistema nesta sessão"));
  atualizar();
  _textosDaBandeja.setInterval(120000);
  connect(&_textosDaBandeja, &QTimer::timeout, this, atualizar);
  _textosDaBandeja.start();
  connect(_controle.get(), &ControleDaTela::acaoPedida, this, [this](const QString &a) {
    if (a == QLatin1String("novo")) {
      _controle->fecharPagina();
      if (estado.novoZade) estado.novoZade();
    } else if (a == QLatin1String("voltar")) {
      _controle->fecharPagina();
    } else if (a == QLatin1String("ajustes") || a == QLatin1String("relatar")) {
      _controle->abrirPagina(a);
    } else if (a == QLatin1String("sair")) {
      Bandeja::instance().sair();
    } else if (a == QLatin1String("fechar")) {
      Bandeja::instance().aoPedirFechar();
    }
  });
}

void Aplicativo::iniciarLinks() {
  DeepLinks::Acoes a;
  a.abrirConversa = [this](QString id) -> QCoro::Task<bool> {
    if (!estado.abrirConversaPorLink) co_return false;
    const bool ok = co_await estado.abrirConversaPorLink(id);
    if (ok && _controle) _controle->fecharPagina();
    co_return ok;
  };
  a.aceitarPareamento = [this](PareamentoExecutorDoLink p) -> QCoro::Task<bool> {
    if (!estado.aceitarPareamentoExecutor) co_return false;
    co_return co_await estado.aceitarPareamentoExecutor(p);
  };
  a.confirmarPareamento = [this](PareamentoExecutorDoLink p) { return confirmarPareamento(p); };
  a.aposAbrir = [this](bool ok) {
    if (_controle) Q_EMIT _controle->mostrarBarra(DeepLinks::textoAposAbrir(ok));
  };
  a.aposParear = [this](bool ok) {
    if (_controle) Q_EMIT _controle->mostrarBarra(DeepLinks::textoAposParear(ok));
  };
  a.abrirVersaoNova = [this] { abrirTelaDaAtualizacao(); };
  a.destinoDoLink = estado.destinoDoLink;
  a.abrirLinkDoAviso = [](QString) {};
  DeepLinks::instance().iniciar(std::move(a), _args);
}

void Aplicativo::abrirTelaDaAtualizacao() {
  if (Processo::atual().telasDeAtualizacaoAbertas >= 1 || !_controle ||
      _controle->fase() != QLatin1String("raiz"))
    return;
  _controle->abrirPagina(QStringLiteral("atualizacao"));
}

void Aplicativo::levantarJanela() {
  if (flutuante() || !_janela) return;
  _janela->mostrar();
  _janela->focar();
}

