#pragma once

#include "core/shell/janelas_flutuantes.h"
#include "data/base/json.h"

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QWindow>
#include <QString>
#include <QCoroTask>
#include <functional>
#include <optional>

// The services of other subsystems that start-up and shut-down reach, one
// group per subsystem; app/ fills a group when its service exists. Every hook
// may stay empty: start-up skips a service that is not there yet.
struct GanchosDoArranque {
  using Passo = std::function<QCoro::Task<void>()>;

  // The model transports: version name and build number.
  struct Transportes {
    std::function<QCoro::Task<std::pair<QString, QString>>()> carregarVersao;
  } transportes;

  // The preference store.
  struct Preferencias {
    std::function<bool()> pulaBoasVindas;
  } preferencias;

  // The application state: boot, end, and what start-up reads of it.
  struct Estado {
    Passo boot;
    Passo encerrar;
    std::function<bool()> configurado;
    std::function<bool()> algoAndando;
    std::function<int()> conversasComTrabalho;
    std::function<bool()> emPrimeiroPlano;
    std::function<QString()> conversaAtual;
    std::function<QString()> tituloDaConversaAtual;
    std::function<QCoro::Task<void>(QString)> abrirConversaFlutuante;
    std::function<QCoro::Task<void>(QString)> recarregarConversaExterna;
  } estado;

  // The notifier of notices that reach the person on this computer and on
  // their other devices (key, link, body, title).
  struct Avisos {
    std::function<void(QString, QString, QString, QString)> avisarDoAparelho;
  } avisos;

  // The updater: "is anything still working" and "stop before the swap".
  struct Atualizacoes {
    std::function<void(std::function<bool()>, Passo)> ganchosDoAtualizador;
  } atualizacoes;

  // The local AI engine (main window).
  struct IaLocal {
    Passo iniciar;
    Passo encerrar;
  } iaLocal;

  // The provider updater (main window).
  struct Provedores {
    Passo iniciar;
  } provedores;

  // The receiver of content shared from outside (main window).
  struct Recebidos {
    Passo iniciar;
  } recebidos;

  // The permission gates (both roles).
  struct Permissoes {
    Passo carregar;
  } permissoes;

  // The workspace layout (both roles).
  struct AreaDeTrabalho {
    Passo carregar;
  } areaDeTrabalho;

  // The browser integration (both roles).
  struct Navegador {
    Passo iniciar;
    Passo parar;
  } navegador;
};

struct ResultadoDoArranque {
  bool ok = true;
  QString erro;
  QString pilha;
};

// Start-up's guarded block and the small parts of start-up and exit that do
// not need a window.
class Arranque : public QObject {
  Q_OBJECT
public:
  explicit Arranque(GanchosDoArranque ganchos, QObject *parent = nullptr);

  GanchosDoArranque &ganchos() { return _g; }

  // Error hooks: the atomic-file error hook into the local log.
  static void instalarGanchosDeErro();
  // Logs an error that nothing handled and counts it for a report.
  static void registrarErroSolto(const QString &evento, const QString &erro, const QString &pilha,
                                 const QString &onde, const QString &tipo);

  // The guarded start before the root view; any exception ends it with its
  // text.
  // The floating window's 2-second reload timer is owned by this object.
  QCoro::Task<ResultadoDoArranque> executarBlocoGuardado(bool flutuante,
                                                         std::optional<ConfigJanelaFlutuante> config);

  // After the root view's first frame.
  void registrarPronto(bool flutuante);
  // The services the root's first frame does not show, started after it
  // without waiting: before it, their files, sockets and threads held the
  // frame back.
  void iniciarDepoisDoQuadro(bool flutuante);

  QString versaoNome() const { return _versao; }
  QString versaoBuild() const { return _build; }
  qint64 versaoMs() const { return _versaoMs; }
  qint64 bootMs() const { return _bootMs; }
  QElapsedTimer &cronometro() { return _total; }

  // Exit confirmation: true at once without working conversations; else the
  // dialog's answer (false without one).
  QCoro::Task<bool> confirmarSaidaDoVexora(std::function<void()> mostrarJanela,
                                           std::function<QCoro::Task<std::optional<bool>>(int)> abrirAlerta);
  // The clean-up before exit: floating windows, local engine, state.
  QCoro::Task<void> limpezaAntesDeSair(JanelasFlutuantes &janelas);

  // Tells the person the agent waits for them (skipped in the foreground).
  void avisarQuePrecisaDeVoce(const QString &texto);
  static QString textoDoAvisoDeEspera(const QString &texto);

  static QString tituloDaJanelaPrincipal(const QString &versao, const QDateTime &modificado);
  static QString tituloDaJanelaFlutuante(const QString &tituloDaConversa);

  // What the "janela" preference restores.
  struct Geometria {
    bool maximizar = false;
    std::optional<QSize> tamanho;
    std::optional<QPoint> posicao;  // nothing: keep the current top-left
    bool valida = false;
  };
  static Geometria geometriaGuardada(const std::optional<Json> &janela);
  static Json geometriaParaGuardar(bool maximizada, const QRect &r);
  // Where a window asked at `desejado` opens inside a screen's available
  // `area`: each side held to the area, at `posicao` when the window fits
  // there whole, else centred. Its minimum size is held to the area too.
  struct NaTela {
    QRect geometria;
    QSize minimo;
    bool operator==(const NaTela &) const = default;
  };
  static NaTela geometriaNaTela(QSize desejado, QSize minimo, const QRect &area,
                                std::optional<QPoint> posicao = std::nullopt);
  // The same on the window, over the available area of its screen.
  static void abrirNaTela(QWindow &janela, QSize desejado, QSize minimo,
                          std::optional<QPoint> posicao = std::nullopt);

  static QString textoAlertaSaida(int quantidade);

private:
  GanchosDoArranque _g;
  QElapsedTimer _total;
  QString _versao, _build;
  qint64 _versaoMs = 0, _bootMs = 0;
};
