#include "app/aplicativo.h"

#include "app/bandeja_qt.h"
#include "app/fiacao.h"
#include "app/pedido_de_encerramento.h"
#include "core/conversa/app_state.h"
#include "core/shell/avisos_dbus.h"
#include "core/shell/bandeja.h"
#include "core/shell/janelas_flutuantes.h"
#include "core/shell/notificacoes.h"
#include "core/shell/idioma.h"
#include "core/shell/processo.h"
#include "core/shell/relato_automatico.h"
#include "data/base/guarda.h"
#include "data/arquivos/log_local.h"
#include "data/base/console.h"
#include "llm/http.h"
#include "ui/comum/idioma_da_tela.h"
#include "ui/modulos_qml.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtConcurrent/QtConcurrentRun>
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
}

Aplicativo::~Aplicativo() {
  if (g_atual == this) g_atual = nullptr;
}

QCoro::Task<void> Aplicativo::esperarQuadro() {
  if (!_janela || !_janela->janela()) co_return;
  // The frame must be one synchronised after this call: a frame already in
  // flight on the render thread still shows the scene as it was. The relay
  // fires once per wait, through an object of this thread, so a late frame
  // finds nothing stale.
  _quadroPedido.store(PedidoDeQuadro::pedido);
  _janela->janela()->update();
  co_await qCoro(&_quadro, &FimDoPasso::fim);
}

QCoro::Task<void> Aplicativo::iniciar() {
  // The environment is written before any service starts a thread: a
  // setenv while another thread reads it (SQLite's getenv as the database
  // opens) may read the array setenv has just freed.
  //
  // The scene graph puts small images in one atlas texture sized after the
  // window (2048 by 1024 for the usual one, 8 MB) and allocates it whole
  // with the first icon; the few icons on screen fill a corner of 512 by
  // 512. A larger image gets a texture of its own, as it would past the
  // atlas anyway. A value given in the environment stays.
  if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") && !qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) {
    qputenv("QSG_ATLAS_WIDTH", "512");
    qputenv("QSG_ATLAS_HEIGHT", "512");
  }
  // The screens are flat and every clip is an upright rectangle (a scissor):
  // the window's depth and stencil buffer (4 bytes a pixel) and the opaque
  // pass's pipelines buy nothing here. Items then draw back to front.
  for (const char *sem : {"QSG_NO_DEPTH_BUFFER", "QSG_NO_STENCIL_BUFFER"})
    if (!qEnvironmentVariableIsSet(sem)) qputenv(sem, "1");

  // Error hooks before any service.
  Arranque::instalarGanchosDeErro();

  // Floating-window arguments; the channel's token arrives on standard input.
  if (janela_flutuante::ehProcessoFlutuante(_args)) {
    const QString token = janela_flutuante::lerTokenDaEntrada();
    _config = janela_flutuante::config(_args, token);
  }
  Processo::atual().ehJanelaFlutuante = flutuante();
  ligarServicos(*this);
  if (configurar) configurar(*this);
  ouvirPedidosDeEncerramento([this] { encerrarAPedidoDoSistema(); });
  // A floating window's database sends its writes to the main window, and
  // must be told so before anything opens it.
  if (_config && banco.usarEscritorRemoto) banco.usarEscritorRemoto(_config->banco());
  if (banco.abrirCedo) banco.abrirCedo();

  QQuickStyle::setStyle(QStringLiteral("Basic"));
  _controle = std::make_unique<ControleDaTela>(flutuante());
  _engine = std::make_unique<QQmlApplicationEngine>();
  ControleDaTela::instalar(_controle.get());
  prepararMotorQml(*_engine);
  connect(_engine.get(), &QQmlEngine::warnings, this, [](const QList<QQmlError> &erros) {
    for (const QQmlError &e : erros)
      Arranque::registrarErroSolto(QStringLiteral("qml_erro_nao_tratado"), e.description(), {},
                                   e.url().toString() + QLatin1Char(':') + QString::number(e.line()),
                                   QStringLiteral("crash"));
  });
  _engine->setUiLanguage(Idioma::instance().locale().name());
  _engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Raiz/Main.qml")));
  auto *w = _engine->rootObjects().isEmpty()
                ? nullptr
                : qobject_cast<QQuickWindow *>(_engine->rootObjects().first());
  if (!w) {
    console::escrever(QStringLiteral("arranque"), QStringLiteral("a janela não carregou"));
    QCoreApplication::exit(1);
    co_return;
  }
  _janela = std::make_unique<JanelaQuick>(w);
  // With every batch under a clip, each kind of drawing needs one graphics
  // pipeline instead of two (with and without a scissor); a software
  // renderer keeps about a megabyte per pipeline. Nothing is drawn outside
  // the window anyway.
  w->contentItem()->setClip(true);
  _janela->aoDestruir = [] { QCoreApplication::quit(); };
  // Both run where the frame is made (the render thread, or this one), while
  // this thread is held for the synchronisation.
  connect(w, &QQuickWindow::beforeSynchronizing, &_quadro, [this] {
    PedidoDeQuadro p = PedidoDeQuadro::pedido;
    _quadroPedido.compare_exchange_strong(p, PedidoDeQuadro::sincronizado);
  }, Qt::DirectConnection);
  connect(w, &QQuickWindow::frameSwapped, &_quadro, [this] {
    PedidoDeQuadro p = PedidoDeQuadro::sincronizado;
    if (_quadroPedido.compare_exchange_strong(p, PedidoDeQuadro::nenhum))
      QMetaObject::invokeMethod(&_quadro, &FimDoPasso::fim, Qt::QueuedConnection);
  }, Qt::DirectConnection);

  if (!flutuante()) {
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The tray layer is there from the start: a close request before the
    // tray is on (or on a desktop without one) ends the program instead of
    // hiding it out of reach.
    _bandeja = std::make_unique<BandejaQt>();
    Bandeja::instance().usarCamada(_bandeja.get());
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
      if (atualizacoes.haVersaoMaisNova && atualizacoes.haVersaoMaisNova()) abrirTelaDaAtualizacao();
    };
  }

  // Within the screen's available area, whatever the screen.
  if (flutuante()) {
    Arranque::abrirNaTela(*w, QSize(760, 820), QSize(520, 620));
    w->setTitle(QStringLiteral("Conversa · Vexora"));
  } else {
    Arranque::abrirNaTela(*w, QSize(1280, 860), QSize(1024, 720));
    w->setTitle(QStringLiteral("Zade Vexora IA"));
  }
  w->show();
  w->requestActivate();

  Guarda eu(this);
  _controle->definirFase(QStringLiteral("arranque"));
  GUARDADO(eu, co_await esperarQuadro());
  console::escrever(QStringLiteral("arranque"), QStringLiteral("abertura desenhada"));
  // The root's screens are compiled on the engine's loading thread while the
  // state boots: this thread mostly waits for the database then, and the
  // root is built afterwards from types already loaded. Only compiled here,
  // never built.
  struct TelasPreparadas {
    std::vector<QPointer<QQmlComponent>> telas;
    ~TelasPreparadas() {
      for (const QPointer<QQmlComponent> &t : telas) delete t.data();
    }
  } preparadas;
  for (const char *tela : {"qrc:/qt/qml/Vexora/Raiz/VelorinVuDiv.qml",
                           flutuante() ? "qrc:/qt/qml/Vexora/Zade/ZadePage.qml" : "qrc:/qt/qml/Vexora/Area/Bancada.qml"})
    preparadas.telas.emplace_back(new QQmlComponent(_engine.get(), QUrl(QString::fromLatin1(tela)),
                                                    QQmlComponent::Asynchronous, _engine.get()));

  GUARDADO(eu, const ResultadoDoArranque r = co_await _arranque.executarBlocoGuardado(flutuante(), _config));
  if (!r.ok) {
    console::escrever(QStringLiteral("arranque"), QStringLiteral("falhou: ") + r.erro);
    _controle->definirFase(QStringLiteral("quebrado"), r.erro, r.pilha);
    co_return;
  }
  _controle->definirVersao(_arranque.versaoNome());
  {
    const GanchosDoArranque &g = ganchos();
    _jaEmUso = (g.estado.configurado && g.estado.configurado()) ||
               (g.preferencias.pulaBoasVindas && g.preferencias.pulaBoasVindas());
  }
  try {
    if (flutuante())
      w->setTitle(Arranque::tituloDaJanelaFlutuante(
          ganchos().estado.tituloDaConversaAtual ? ganchos().estado.tituloDaConversaAtual() : QString()));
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
  // The list's page is read while the root is built.
  QCoro::Task<void> pagina = lista.primeiraPagina && !flutuante() ? lista.primeiraPagina() : semEsperarPasso({});
  _controle->definirFase(QStringLiteral("raiz"));

  if (flutuante())
    vigiarJanelaPrincipal(*_config, [] { QCoreApplication::quit(); }, this);

  GUARDADO(eu, co_await pagina);
  GUARDADO(eu, co_await esperarQuadro());
  console::escrever(QStringLiteral("arranque"), QStringLiteral("raiz desenhada"));
  _arranque.registrarPronto(flutuante());
  _arranque.iniciarDepoisDoQuadro(flutuante());
  // A new display language rebuilds every screen.
  if (traducao.revisarIdioma && traducao.revisarIdioma()) IdiomaDaTela::instance().atualizar();
  // The root follows the application state while it runs: theme, text
  // scale and the first provider.
  connect(&AppState::instance(), &AppState::mudou, this, &Aplicativo::aplicarAparencia);
  connect(_controle.get(), &ControleDaTela::temaEscolhido, this, [this](const QString &modo) {
    if (preferencias.gravarModoTema) semEsperarPasso([this, modo] { return preferencias.gravarModoTema(modo); });
  });
  if (!flutuante()) {
    ligarBandeja();
    semEsperarPasso(equipe.ligar);
    semEsperarPasso(mensagens.ligar);
    iniciarLinks();
    // A secure request with roots of its own trusts the system's too, read
    // from disk once: read off the window's thread, after the first frame.
    static_cast<void>(QtConcurrent::run([] { raizesDoSistema(); }));
    semEsperarPasso(conta.pushIniciar);
    // Only the main window looks for updates.
    if (atualizacoes.aoDesenharOZade) atualizacoes.aoDesenharOZade();
    if (novidades.conferirNaAbertura) {
      QPointer<QObject> pagina = _janela && _janela->janela() ? _janela->janela()->contentItem() : nullptr;
      semEsperarPasso([this, pagina] { return novidades.conferirNaAbertura(pagina); });
    }
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState estado) {
      if (atualizacoes.aoMudarDePlano) atualizacoes.aoMudarDePlano(estado == Qt::ApplicationActive);
    });
  }
  if (aoFicarPronto) aoFicarPronto(*this);
}

void Aplicativo::aplicarAparencia() {
  const GanchosDoArranque &g = ganchos();
  const bool entrou = (g.estado.configurado && g.estado.configurado()) ||
                      (g.preferencias.pulaBoasVindas && g.preferencias.pulaBoasVindas());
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
      Arranque::abrirNaTela(*w, *g.tamanho, QSize(1024, 720), g.posicao ? g.posicao : std::optional(w->position()));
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
  co_return co_await _controle->perguntarSaida(n, Arranque::textoAlertaSaida(n));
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
  co_return co_await _controle->perguntarPareamento(texto);
}

QCoro::Task<void> Aplicativo::encerrarAPedidoDoSistema() {
  console::escrever(QStringLiteral("arranque"), QStringLiteral("o sistema pediu o encerramento"));
  _sairSemPerguntar = true;
  Bandeja &b = Bandeja::instance();
  if (!flutuante() && _janela && b.confirmarSaida) {
    // The window's destruction quits the loop.
    co_await b.sair();
    if (b.saidaFeita()) co_return;
  }
  try {
    co_await _arranque.limpezaAntesDeSair(JanelasFlutuantes::instance());
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("arranque"), QStringLiteral("limpeza falhou: ") + QString::fromUtf8(e.what()));
  }
  QCoreApplication::quit();
}

void Aplicativo::ligarBandeja() {
  Bandeja &b = Bandeja::instance();
  b.fecharNaBandeja = [this] {
    return preferencias.fecharNaBandeja ? preferencias.fecharNaBandeja() : true;
  };
  b.confirmarSaida = [this]() -> QCoro::Task<bool> {
    if (_sairSemPerguntar) co_return true;
    co_return co_await _arranque.confirmarSaidaDoVexora([this] { levantarJanela(); },
                                                        [this](int n) { return abrirAlertaSaida(n); });
  };
  b.limpezaAntesDeSair = [this]() -> QCoro::Task<void> {
    co_await _arranque.limpezaAntesDeSair(JanelasFlutuantes::instance());
  };
  JanelasFlutuantes &jf = JanelasFlutuantes::instance();
  jf.executor = banco.executarIpc;
  jf.recarregar = [this](QSet<QString> ids) -> QCoro::Task<void> {
    const GanchosDoArranque::Estado &e = ganchos().estado;
    const QString atual = e.conversaAtual ? e.conversaAtual() : QString();
    if (!atual.isEmpty() && ids.contains(atual) && e.recarregarConversaExterna)
      co_await e.recarregarConversaExterna(atual);
  };
  b.abrirUso = [this] { _controle->abrirPagina(QStringLiteral("uso")); };
  b.ligar();
  auto atualizar = [this] {
    if (conta.atualizarBandeja) conta.atualizarBandeja();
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
    } else if (a == QLatin1String("ajustes") || a == QLatin1String("relatar") ||
               a == QLatin1String("permissoes") || a == QLatin1String("diagnostico")) {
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
    if (!conta.abrirConversaPorLink) co_return false;
    const bool ok = co_await conta.abrirConversaPorLink(id);
    if (ok && _controle) _controle->fecharPagina();
    co_return ok;
  };
  a.aceitarPareamento = [this](PareamentoExecutorDoLink p) -> QCoro::Task<bool> {
    if (!executores.aceitarPareamentoExecutor) co_return false;
    co_return co_await executores.aceitarPareamentoExecutor(p);
  };
  a.confirmarPareamento = [this](PareamentoExecutorDoLink p) { return confirmarPareamento(p); };
  a.aposAbrir = [this](bool ok) {
    if (_controle) Q_EMIT _controle->mostrarBarra(DeepLinks::textoAposAbrir(ok));
  };
  a.aposParear = [this](bool ok) {
    if (_controle) Q_EMIT _controle->mostrarBarra(DeepLinks::textoAposParear(ok));
  };
  a.abrirVersaoNova = [this] { abrirTelaDaAtualizacao(); };
  a.destinoDoLink = [this](QString link) -> std::optional<DestinoDoAviso> {
    return conta.destinoDoLink ? conta.destinoDoLink(link) : std::nullopt;
  };
  a.abrirLinkDoAviso = [this](QString link) { abrirLinkDoAviso(link); };
  DeepLinks::instance().iniciar(std::move(a), _args);
}

void Aplicativo::abrirTelaDaAtualizacao() {
  if (Processo::atual().telasDeAtualizacaoAbertas >= 1 || !_controle ||
      _controle->fase() != QLatin1String("raiz"))
    return;
  _controle->abrirPagina(QStringLiteral("atualizacao"));
}

void Aplicativo::abrirLinkDoAviso(const QString &link) {
  if (!conta.destinoDoLink || !_controle || _controle->fase() != QLatin1String("raiz")) return;
  const auto destino = conta.destinoDoLink(link);
  if (destino && lista.abrirDestinoDoAviso) lista.abrirDestinoDoAviso(*destino);
}

void Aplicativo::levantarJanela() {
  if (flutuante() || !_janela) return;
  _janela->mostrar();
  _janela->focar();
}

