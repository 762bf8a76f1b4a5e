#pragma once

#include "novidades/manifesto.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

enum class UpdateFase { parado, checando, baixando, verificando, pronto, instalando, erro };

// Raised when a disk lacks room for the download or the installation; its
// text is the person's sentence.
class EspacoAtualizacaoInsuficiente : public FalhaDeAtualizacao {
public:
  EspacoAtualizacaoInsuficiente(qint64 livres, qint64 necessarios);
  qint64 livres;
  qint64 necessarios;
};

// The bytes the download folder needs for a package of `tamanho` bytes of
// which `baixados` are already there.
qint64 bytesNecessariosNoVolumeDeDownload(qint64 baixados, qint64 tamanho);

// How the program hands the update over to the scripts that outlive it:
// starts the hidden launcher detached. Here (not Windows) it cannot.
class CamadaDaTroca {
public:
  virtual ~CamadaDaTroca() = default;
  // Why no update can be installed here; nothing when one can.
  virtual std::optional<QString> indisponivel() const { return std::nullopt; }
  // Throws FalhaDeAtualizacao when the launcher cannot be started.
  virtual void iniciarLancador(const QString &vbs) = 0;
  static std::unique_ptr<CamadaDaTroca> daPlataforma();
};

// The update cycle: the signed manifest, the resumable verified download,
// the installation once no work runs, and the swap mark of the run before.
class Updater : public QObject {
  Q_OBJECT
public:
  // What the updater is built with. The process-wide one takes the build's
  // constants; tests pass their own.
  struct Config {
    QUrl manifesto;
    QList<QByteArray> chaves;
    QString pasta;       // the application-support folder
    QString programa;    // the running program file
    QString versaoAtual = QStringLiteral("0.0.0");
    qint64 buildAtual = 0;
    std::chrono::milliseconds intervaloDaVigia{60000};
    std::chrono::milliseconds intervaloDoOcioso{1000};
    std::chrono::milliseconds limiteDoPedido{20000};
    std::chrono::milliseconds limiteAntesDaTroca{20000};
    std::chrono::milliseconds intervaloDeAviso{100};
  };
  // The outside things it touches, each replaceable in a test.
  struct Ganchos {
    std::function<QDateTime()> agora = [] { return QDateTime::currentDateTime(); };
    std::function<qint64()> relogioMs;  // a monotonic clock; a steady one by default
    std::function<std::optional<qint64>(QString pasta)> espacoLivre;
    std::function<qint64()> pid;
    std::function<bool()> autoUpdate;
    std::function<qint64()> versaoAvisada;
    std::function<QCoro::Task<void>(qint64)> gravarVersaoAvisada;
    std::function<QCoro::Task<bool>(QString botao, QString corpo, QString titulo)> avisar;
    std::function<void(QString evento, QString nivel, Json dados)> registrar;
    std::function<void()> fecharJanelas;
    std::function<void()> limparBandeja;
    std::function<void(int codigo)> sair;
    std::shared_ptr<CamadaDaTroca> troca;
  };

  static Updater &instance();
  // The process-wide updater's build, set before its first use (the person
  // tests' in-process composition); empty means the build's constants.
  static std::function<Config()> &configDoProcesso();
  static Config configDoBuild();

  Updater(Config config, Ganchos ganchos, QObject *parent = nullptr);
  ~Updater() override;

  // State, as the Part names it.
  UpdateFase fase = UpdateFase::parado;
  std::optional<UpdateInfo> info;
  std::optional<QDateTime> verificadoEm;
  std::optional<QString> erro;
  double progresso = 0;
  qint64 baixados = 0;
  qint64 total = 0;
  double bytesPorSegundo = 0;
  std::optional<QString> arquivoPronto;
  bool dispensada = false;
  bool baixaManual = false;
  bool aguardandoOcioso = false;
  std::optional<qint64> versaoDaTrocaFalha;
  bool trocaFalhou = false;
  bool trocaConferida = false;
  std::function<bool()> trabalhoEmAndamento;
  std::function<QCoro::Task<void>()> antesDaTroca;

  // False in a build without a trusted key: it never checks.
  bool disponivel() const { return !_config.chaves.isEmpty(); }
  const Config &config() const { return _config; }
  Ganchos &ganchos() { return _g; }

  void vigiar();
  void pararDeVigiar();
  bool vigiando() const { return _vigia != nullptr; }
  QCoro::Task<void> verificarEBaixar(bool forcado = false);
  void dispensar();
  bool haVersaoNova() const;
  bool versaoMuitoAntiga() const;

  // Download and verification.
  QString _destino(const UpdateInfo &manifesto, const QString &url) const;
  void _validarEspacoParaAtualizacao(qint64 baixadosAntes, const QString &pacote, qint64 tamanho);
  QCoro::Task<bool> _confere(QString arquivo, QString esperado);
  void _limparAntigos(const QString &manter);
  void _zerarMedicao();
  static QString formatarBytes(double bytes);
  QString tamanhoTotal() const { return formatarBytes(double(total)); }
  QString tamanhoBaixado() const { return formatarBytes(double(baixados)); }
  QString velocidade() const;
  std::optional<qint64> tempoRestante() const;
  QString tempoRestanteTexto() const;

  // Installation.
  QCoro::Task<void> instalar();
  bool bloqueadaPorTrabalho() const;
  QString _marcaDeTroca() const;

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _verificar(bool forcado);
  QCoro::Task<QByteArray> _manifesto();
  QCoro::Task<void> _baixar(PacoteDeAtualizacao pacote, QString caminho);
  void _conferirTrocaAnterior();
  QCoro::Task<void> _avisarVersaoNova(UpdateInfo info);
  void _adiarAteFicarOcioso();
  QCoro::Task<void> _instalarWindows(QString pacote);
  QCoro::Task<void> _instalarWindowsZip(QString zip);
  QCoro::Task<void> _trocarPorScript(QString pacote, bool arquivoZip);
  QCoro::Task<void> _dispararTroca(QString vbs);
  QCoro::Task<void> _encerrarAntesDaTroca();
  void _notificar();
  void _falhar(const QString &texto);
  qint64 _agoraMs() const;
  QCoro::Task<void> _pronto(QString parcial, QString caminho);

  Config _config;
  Ganchos _g;
  std::unique_ptr<QTimer> _vigia;
  std::unique_ptr<QTimer> _esperaOcioso;
  // The signed bytes of a manifest refused for its package digest: the
  // periodic check leaves it alone until another one or a forced check.
  std::optional<QByteArray> _semSoma;
};

QString nomeDe(UpdateFase f);
