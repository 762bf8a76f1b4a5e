#pragma once

#include "app/janela_quick.h"
#include "core/shell/arranque.h"
#include "core/shell/deep_links.h"
#include "data/canal/banco_ipc.h"
#include "ui/raiz/controle_da_tela.h"

#include <atomic>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QTimer>
#include <memory>

class BandejaQt;
class AvisosDBus;

// The running application: start-up in its fixed order, the root view, the
// tray, notifications, links and floating windows, wired to the services
// through hooks.
class Aplicativo : public QObject {
  Q_OBJECT
public:
  // The neighbours the window reaches, one group per subsystem; app/fiacao
  // fills a group when its service exists. An empty hook is skipped.

  // The preference store.
  struct Preferencias {
    std::function<std::optional<Json>()> janela;
    std::function<void(Json)> gravarJanela;
    std::function<bool()> fecharNaBandeja;
    std::function<bool()> avisosDesktop;
    std::function<double()> escalaDaFonte;
    std::function<QString()> modoTema;
    // Keeps the theme chosen in the window's menu ("claro", "escuro" or
    // "sistema") and notifies the application state's listeners.
    std::function<QCoro::Task<void>(QString)> gravarModoTema;
  } preferencias;

  // The application state.
  struct Estado {
    std::function<QString(QString)> tituloDaConversa;
    std::function<void()> novoZade;
  } estado;

  // The database and its channel: a floating window's writes go to the
  // main window; the main window runs the channel's actions.
  struct Banco {
    std::function<void(EndpointBancoIpc)> usarEscritorRemoto;
    // Starts opening and checking the file on the database's worker, so the
    // open overlaps the splash; the state's boot awaits the same open.
    std::function<void()> abrirCedo;
    ExecutorBancoIpc executarIpc;
  } banco;

  // The translation lookup: re-reads the display language.
  struct Traducao {
    std::function<bool()> revisarIdioma;
  } traducao;

  // Account and sync: conversations of links, notice destinations, the tray
  // texts and the push receiver.
  struct Conta {
    std::function<QCoro::Task<bool>(QString)> abrirConversaPorLink;
    std::function<std::optional<DestinoDoAviso>(QString)> destinoDoLink;
    std::function<void()> atualizarBandeja;
    GanchosDoArranque::Passo pushIniciar;
  } conta;

  // External executors: pairing a conversation with one.
  struct Executores {
    std::function<QCoro::Task<bool>(PareamentoExecutorDoLink)> aceitarPareamentoExecutor;
  } executores;

  // The conversation list and window chrome: opens a notice's destination.
  struct Lista {
    std::function<void(DestinoDoAviso)> abrirDestinoDoAviso;
    // Reads the list's first page on the database's worker; done once its
    // rows are in (or the read failed), so the root's first frame shows them.
    std::function<QCoro::Task<void>()> primeiraPagina;
  } lista;

  // The updater: it holds an update whose version code is above the running
  // one; the main window's chat page has drawn its first frame; the program
  // came to the front (true) or went to the background.
  struct Atualizacoes {
    std::function<bool()> haVersaoMaisNova;
    std::function<void()> aoDesenharOZade;
    std::function<void(bool naFrente)> aoMudarDePlano;
  } atualizacoes;

  // What's new: the check once the main window's chat page has drawn its
  // first frame (the page's root item, gone when it closes).
  struct Novidades {
    std::function<QCoro::Task<void>(QPointer<QObject>)> conferirNaAbertura;
  } novidades;

  // Team space and messenger of the main window.
  struct Equipe {
    GanchosDoArranque::Passo ligar;
  } equipe;
  struct Mensagens {
    GanchosDoArranque::Passo ligar;
  } mensagens;

  static Aplicativo *atual();
  // Called once before start-up, to wire the services.
  static std::function<void(Aplicativo &)> configurar;

  Aplicativo(QStringList args, QObject *parent = nullptr);
  ~Aplicativo() override;

  GanchosDoArranque &ganchos() { return _arranque.ganchos(); }
  // Called after the root view's first frame (tests and later wiring).
  std::function<void(Aplicativo &)> aoFicarPronto;

  bool flutuante() const { return _config.has_value(); }
  // The program was in use before this start: a provider is configured, or
  // the person skipped the welcome screen. Read right after the boot.
  bool jaEmUso() const { return _jaEmUso; }
  const std::optional<ConfigJanelaFlutuante> &config() const { return _config; }
  ControleDaTela &controle() { return *_controle; }
  JanelaQuick *janela() const { return _janela.get(); }
  Arranque &arranque() { return _arranque; }

  QCoro::Task<void> iniciar();
  void levantarJanela();
  void abrirTelaDaAtualizacao();
  // A notice's link: opens the destination its reader names, if any.
  void abrirLinkDoAviso(const QString &link);
  // The system asked the program to end: the tray's confirmed exit, without
  // asking the person.
  QCoro::Task<void> encerrarAPedidoDoSistema();

private:
  bool _jaEmUso = false;
  QCoro::Task<void> esperarQuadro();
  void restaurarJanela();
  void ligarBandeja();
  void iniciarLinks();
  void aplicarAparencia();
  QCoro::Task<std::optional<bool>> abrirAlertaSaida(int n);
  QCoro::Task<bool> confirmarPareamento(PareamentoExecutorDoLink p);

  QStringList _args;
  std::optional<ConfigJanelaFlutuante> _config;
  Arranque _arranque;
  std::unique_ptr<ControleDaTela> _controle;
  std::unique_ptr<QQmlApplicationEngine> _engine;
  std::unique_ptr<JanelaQuick> _janela;
  std::unique_ptr<BandejaQt> _bandeja;
  std::unique_ptr<AvisosDBus> _avisos;
  FimDoPasso _quadro;
  enum class PedidoDeQuadro { nenhum, pedido, sincronizado };
  std::atomic<PedidoDeQuadro> _quadroPedido{PedidoDeQuadro::nenhum};
  bool _sairSemPerguntar = false;
  QTimer _guardaJanela;
  QTimer _textosDaBandeja;
};
