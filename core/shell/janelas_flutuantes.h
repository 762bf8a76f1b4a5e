#pragma once

#include "data/canal/banco_ipc.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

enum class ResultadoJanelaFlutuante { abriu, jaAberta, limite, indisponivel, falhou };

// What a floating process reads at start. The token comes on its standard
// input, never on the command line, where any process could read it.
struct ConfigJanelaFlutuante {
  QString conversationId;
  QString pulso;  // heartbeat file, empty when none was given
  int porta = 0;
  QString token;
  EndpointBancoIpc banco() const { return {porta, token}; }
};

namespace janela_flutuante {
inline const QString argConversa = QStringLiteral("--vexora-floating-chat=");
inline const QString argPulso = QStringLiteral("--vexora-parent-heartbeat=");
inline const QString argPorta = QStringLiteral("--vexora-db-port=");

// True when any argument marks a floating-window process.
bool ehProcessoFlutuante(const QStringList &args);

// The arguments a floating window is started with (no token among them).
QStringList argumentos(const QString &conversationId, const QString &pulso, int porta);

// Reads the floating-window arguments; `token` is the line the parent wrote
// on standard input. Nothing when the process is the main window.
std::optional<ConfigJanelaFlutuante> config(const QStringList &args, const QString &token);

// One line from standard input, waiting at most `esperaMs` (a floating
// window started by hand has nobody writing there).
QString lerTokenDaEntrada(int esperaMs = 5000);
} // namespace janela_flutuante

// Every `intervaloMs`, until it fires once: when the heartbeat file cannot be
// read or is older than `limiteMs`, calls `aoSumir`. Nothing is watched for
// an empty path. The timer belongs to `dono`; `agoraMs` is the clock the age
// is measured on (the system's when empty).
QTimer *vigiarJanelaPrincipal(const ConfigJanelaFlutuante &config, std::function<void()> aoSumir,
                              QObject *dono, int intervaloMs = 3000, qint64 limiteMs = 9000,
                              std::function<qint64()> agoraMs = {});

// The main window's floating windows (at most two), its heartbeat file and
// the database channel they write through.
class JanelasFlutuantes : public QObject {
  Q_OBJECT
public:
  static constexpr int maximo = 2;
  static JanelasFlutuantes &instance();

  // `executor` runs the channel's actions on the main window's database.
  explicit JanelasFlutuantes(QObject *parent = nullptr);
  ~JanelasFlutuantes() override;

  ResultadoJanelaFlutuante abrir(const QString &conversationId);
  QCoro::Task<void> fecharTodas();

  int quantidade() const { return int(_abertas.size()); }
  bool cheio() const { return quantidade() >= maximo; }
  QStringList conversasAbertas() const;
  QString arquivoDoPulso() const { return _pulso; }
  const ServidorBancoIpc *servidor() const { return _servidor.get(); }

  // Set by app/: the executor of the channel (the database's) and the reload
  // of the main window's view of conversations that float.
  ExecutorBancoIpc executor;
  std::function<QCoro::Task<void>(QSet<QString>)> recarregar;

  // The program started for each window; the running program by default.
  QString programa;
  int intervaloDoPulsoMs = 2000;

Q_SIGNALS:
  void janelaFechou(const QString &conversationId);

private:
  QString garantirPulso();
  void garantirBancoIpc();
  void bater();
  QCoro::Task<void> recarregarAbertas();

  struct Aberta {
    QString id;
    QPointer<QProcess> processo;
  };
  std::vector<Aberta> _abertas;
  QString _pulso;
  QTimer *_timer = nullptr;
  bool _recarregando = false;
  std::unique_ptr<ServidorBancoIpc> _servidor;
};
