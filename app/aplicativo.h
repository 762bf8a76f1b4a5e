#pragma once

#include "app/janela_quick.h"
#include "core/shell/arranque.h"
#include "core/shell/deep_links.h"
#include "data/canal/banco_ipc.h"
#include "ui/raiz/controle_da_tela.h"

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
  // Preferences the shell reads; until the store is wired they answer their
  // defaults.
  struct Preferencias {
    std::function<std::optional<Json>()> janela;
    std::function<void(Json)> gravarJanela;
    std::function<bool()> fecharNaBandeja;
    std::function<bool()> avisosDesktop;
    std::function<double()> escalaDaFonte;
    std::function<QString()> modoTema;
  };
  // What links, the tray and the root view ask of the application state.
  struct Estado {
    std::function<QCoro::Task<bool>(QString)> abrirConversaPorLink;
    std::function<QCoro::Task<bool>(PareamentoExecutorDoLink)> aceitarPareamentoExecutor;
    std::function<QString(QString)> tituloDaConversa;
    std::function<std::optional<DestinoDoAviso>(QString)> destinoDoLink;
    std::function<void()> atualizarBandeja;  // the account service's refresh
    std::function<void()> novoZade;
    // The updater holds an update whose version code is above the running one.
    std::function<bool()> haVersaoMaisNova;
    std::function<bool()> revisarIdioma;
    // Team space, messenger and push receiver of the main window.
    GanchosDoArranque::Passo equipeLigar, mensagensLigar, pushIniciar;
    // A floating window's database is switched to the remote writer.
    std::function<void(EndpointBancoIpc)> usarEscritorRemoto;
    // The main window's executor of the channel's actions.
    ExecutorBancoIpc executarIpc;
  };

  static Aplicativo *atual();
  // Called once before start-up, to wire the services.
  static std::function<void(Aplicativo &)> configurar;

  Aplicativo(QStringList args, QObject *parent = nullptr);
  ~Aplicativo() override;

  GanchosDoArranque &ganchos() { return _arranque.ganchos(); }
  Preferencias preferencias;
  Estado estado;
  // Called after the root view's first frame (tests and later wiring).
  std::function<void(Aplicativo &)> aoFicarPronto;

  bool flutuante() const { return _config.has_value(); }
  const std::optional<ConfigJanelaFlutuante> &config() const { return _config; }
  ControleDaTela &controle() { return *_controle; }
  JanelaQuick *janela() const { return _janela.get(); }
  Arranque &arranque() { return _arranque; }

  QCoro::Task<void> iniciar();
  void levantarJanela();
  void abrirTelaDaAtualizacao();

private:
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
  bool _esperandoQuadro = false;
  QTimer _guardaJanela;
  QTimer _textosDaBandeja;
};
