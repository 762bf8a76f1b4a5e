#pragma once

#include "data/base/espera_de_processo.h"

#include <QCoroTask>
#include <QFile>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

enum class EstadoDoMotor { desligado, ligando, ligado, erro };
// "desligado", "ligando", "ligado" or "erro": what the phone bridge reports.
QString nomeDe(EstadoDoMotor e);

// What the engine is asked to serve.
struct PedidoDoMotor {
  QString caminho;
  QString apelido;
  int camadasNaGpu = 0;
  int contexto = 8192;
  std::optional<int> threads;
  bool operator==(const PedidoDoMotor &) const = default;
};

// A failure of a start, with the person's sentence.
class FalhaDoMotor : public std::runtime_error {
public:
  explicit FalhaDoMotor(const QString &mensagem) : std::runtime_error(mensagem.toStdString()), mensagem(mensagem) {}
  QString mensagem;
};

// llama.cpp's server as a watched child on 127.0.0.1 with a key of its own
// for each run, given only through the environment. Its output goes to
// "motor.log" and a tail of 200 lines; a server left by an earlier run of
// the program is ended at the next start, and only when the pid, the start
// time and the program recorded in "motor.pid" still match.
class MotorLocal : public QObject {
  Q_OBJECT
public:
  // The program with its arguments, environment and working folder; the
  // process comes back started (or failed to start).
  using IniciarProcesso =
      std::function<ProcessoFilho(const QString &programa, const QStringList &argumentos,
                                  const QProcessEnvironment &ambiente, const QString &pasta)>;
  using SondarSaude = std::function<QCoro::Task<std::optional<int>>(QUrl endereco, QString chave)>;
  using AcharPorta = std::function<int()>;

  explicit MotorLocal(QObject *parent = nullptr);
  ~MotorLocal() override;

  IniciarProcesso iniciarProcesso;
  SondarSaude sondarSaude;
  AcharPorta acharPorta;
  std::chrono::milliseconds limiteDeCarga{std::chrono::seconds(240)};
  std::chrono::milliseconds intervaloDeVigia{std::chrono::seconds(10)};
  std::chrono::milliseconds intervaloDeCarga{400};
  // The environment this program runs in: where "VEXORA_LLAMA_SERVER" is
  // read and what the server inherits (less every "LLAMA_" variable).
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();

  EstadoDoMotor estado = EstadoDoMotor::desligado;
  QString mensagem;
  std::optional<double> tokensPorSegundo;
  QString pasta; // the ia_local folder; empty: no log, no pid file
  std::optional<int> porta;
  QString chave;
  std::optional<PedidoDoMotor> pedido;

  QCoro::Task<void> ligar(PedidoDoMotor pedido, bool preferirCuda = false);
  QCoro::Task<void> desligar(bool silencioso = false);

  QString baseUrl() const;
  QString arquivoDeLog() const;
  QStringList ultimasLinhasDoLog() const { return _linhas; }
  QString pastaCuda() const;
  static QString pastaEmbutida();
  QString localizarExecutavel(bool preferirCuda) const;
  QCoro::Task<void> matarOrfao();
  static QStringList argumentosDoServidor(const PedidoDoMotor &pedido, int porta);
  static std::optional<double> velocidadeDaLinha(const QString &linha);
  // The environment the server gets: `base` less every variable whose name
  // begins with "LLAMA_", plus "LLAMA_API_KEY".
  static QProcessEnvironment ambienteDoServidor(const QProcessEnvironment &base, const QString &chave);

  // The last `n` lines of a file, read from its end (at most `teto` bytes
  // back), decoded as UTF-8; none when it cannot be read.
  static std::optional<QStringList> ultimasLinhasDoArquivo(const QString &caminho, int n = 200,
                                                           qint64 teto = qint64(4) << 20);

  static constexpr qint64 kTetoDoLog = 4194304;
  static constexpr int kLinhasGuardadas = 200;
  static constexpr int kPortaPadrao = 39281;

  QString _explicarSaida(int codigo) const;
  qint64 _meuPid;
  int _falhas = 0;

Q_SIGNALS:
  void mudou();

private:
  static int _acharPortaLivre();
  static QString _chaveAleatoria();
  static QCoro::Task<std::optional<int>> _consultarSaude(QUrl endereco, QString chave);
  static ProcessoFilho _iniciarDeVerdade(const QString &programa, const QStringList &argumentos,
                                         const QProcessEnvironment &ambiente, const QString &pasta);
  void _vigiar(qint64 g, QUrl saude);
  QCoro::Task<void> _checar(qint64 g, QUrl saude);
  void _ouvir(QProcess *p);
  void _linha(const QString &linha);
  void _escreverNoLog(const QString &linha);
  QString _arquivoPid() const;
  void _apagarPid() const;
  void _avisar() { Q_EMIT mudou(); }

  ProcessoFilho _processo;
  std::unique_ptr<QFile> _log;
  QStringList _linhas;
  qint64 _geracao = 0;
  std::unique_ptr<QTimer> _vigia;
  bool _checando = false;
};
