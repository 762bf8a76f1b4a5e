#pragma once

// Serves a local project's files to a browser on the loopback interface, so
// that a page's relative and root-relative references resolve inside the
// project: static files from a server of our own, PHP pages through PHP's
// built-in server with a router that applies the same rules. Each root has
// its own port and random secret; only a request carrying the secret, first
// in the address and then in a cookie, is answered. Secrets of the project
// (".git", ".vexora", ".env" and the like, keys) are never served.

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

class FalhaServidorPrevia : public std::runtime_error {
public:
  explicit FalhaServidorPrevia(QString codigo)
      : std::runtime_error(QString(QStringLiteral("previa: ") + codigo).toStdString()), codigo(std::move(codigo)) {}
  QString codigo;
};

// The person's sentence for a failure (untranslated; callers translate it).
QString mensagemFalhaServidorPrevia(const FalhaServidorPrevia &falha);
QString mensagemFalhaServidorPrevia(const QString &codigo);

struct ResultadoServidorPrevia {
  QUrl uri;
};

class ServidorPrevia : public QObject {
  Q_OBJECT
public:
  ServidorPrevia(QObject *parent = nullptr);
  ~ServidorPrevia() override;
  static ServidorPrevia &instance();

  // The address of one file under the root. Fails with FalhaServidorPrevia,
  // or passes on a socket or process error. `conteudoAtual`, an editor's
  // unsaved text, is served in place of the file until the next call for
  // that file without it.
  QCoro::Task<ResultadoServidorPrevia> abrir(QString arquivo, QString raiz,
                                             std::optional<QString> conteudoAtual = std::nullopt);
  // Stops every server: no PHP process and no router file stay behind.
  QCoro::Task<void> encerrar();

  // PHP's program on this computer (platform layer); tests may point it
  // elsewhere.
  std::function<QCoro::Task<std::optional<QString>>()> localizarPhp;

  // The static server's connections: one that shows no secret within
  // `limiteDaAutenticacao` is dropped, as is one silent `limiteDoSilencio`
  // after; at most so many at once from one address and in all. A request
  // head and body have ceilings of their own. Tests shorten the waits.
  static inline std::chrono::milliseconds limiteDaAutenticacao{3000};
  static inline std::chrono::milliseconds limiteDoSilencio{30000};
  static constexpr int kConexoesPorEndereco = 32;
  static constexpr int kConexoesNoTotal = 128;
  static constexpr qsizetype kTetoDaCabeca = 16 * 1024;
  static constexpr qint64 kTetoDoCorpo = 64 * 1024;

  static QString _novoSegredo();
  static QString _nomeCookie(quint16 porta);
  static bool _segredoIgual(const QString &a, const QString &b);
  static QByteArray _mime(const QString &caminho);
  // The router script PHP's server runs for every request, in a new file of
  // the temporary folder only this user may read.
  static QString _criarRoteadorPhp();
  static QString textoDoRoteadorPhp();
  // The PHP processes and router files still alive (for the checks of a
  // clean end).
  QList<qint64> _processosPhp() const;
  QStringList _roteadores() const;

private:
  class Estatico;
  struct Php;
  Estatico &_servidorEstatico(const QString &raiz);
  QCoro::Task<std::shared_ptr<Php>> _servidorPhp(QString raiz);
  QCoro::Task<std::shared_ptr<Php>> _criarOuReusarServidorPhp(QString raiz);
  static QCoro::Task<bool> _portaAtiva(quint16 porta);
  static void _pararPhp(Php &php);

  std::map<QString, std::unique_ptr<Estatico>> _estaticos;
  std::map<QString, std::shared_ptr<Php>> _php;
  // The start of a root's PHP server under way, which later callers wait on.
  struct Iniciando {
    quint64 numero = 0;
    QFuture<std::shared_ptr<Php>> futuro;
  };
  std::map<QString, Iniciando> _phpIniciando;
  quint64 _inicios = 0;
};

// Ties a child process to this one: the child ends when this process dies,
// even by a crash (a parent-death signal here, a job object on Windows).
// Called before the child starts (`prepararFilhoPreso`) and right after
// (`prenderFilho`).
class QProcess;
void prepararFilhoPreso(QProcess &processo);
void prenderFilho(QProcess &processo);
QCoro::Task<std::optional<QString>> _localizarPhp();
