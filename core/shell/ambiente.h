#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// One developer tool the model may rely on.
struct FerramentaSondada {
  QString comando;
  QString nome;
  QString descricao;
  QString paginaWindows;
  QString paginaOutros;
  QString instalarLinux;
  QString instalarMac;
};

// The six tools, in the order they are probed and shown.
const QList<FerramentaSondada> &ferramentasSondadas();

struct Achado {
  FerramentaSondada ferramenta;
  QString versao; // first line of the version output, at most 80 characters; empty: absent
};

struct PlanoInstalacaoFerramenta {
  QString executavel;
  QStringList argumentos;
  QString rotulo;
};

struct ResultadoInstalacaoFerramenta {
  bool sucesso = false;
  QString mensagem;
};

// Runs one POSIX shell command on the conversation's SSH server within the
// limit and answers its output; throws on an SSH error or a timeout.
using ComandoSsh =
    std::function<QCoro::Task<QByteArray>(QString comando, std::chrono::milliseconds limite)>;

// A probe that later callers for the same place join.
class SondagemEmCurso : public QObject {
  Q_OBJECT
public:
  QList<Achado> resultado;
  bool pronto = false;
Q_SIGNALS:
  void terminou();
};

// Which common developer tools exist where the agent's commands run, cached
// per place for 20 minutes, and the automatic installation of Git.
class Ambiente : public QObject {
  Q_OBJECT
public:
  static Ambiente &instance();
  explicit Ambiente(QObject *parent = nullptr);
  ~Ambiente() override;

  // Findings, one per tool in table order. Never throws: a failed probe
  // serves what the cache held.
  QCoro::Task<QList<Achado>> sondar(ComandoSsh cliente = {}, QString onde = QStringLiteral("local"));

  // The environment text for the system prompt; reads only the cache.
  QString paraOModelo(const std::optional<QString> &servidor, const QString &onde) const;

  std::optional<QList<Achado>> jaSabido() const;
  void esquecer();

  static QString executavelLocal(const QString &comando);
  static std::optional<PlanoInstalacaoFerramenta> planoDeInstalacaoAutomatica(const QString &comando);

  using Progresso = std::function<void(const QString &passo, const QString &detalhe)>;
  QCoro::Task<ResultadoInstalacaoFerramenta> instalarAutomaticamente(FerramentaSondada ferramenta,
                                                                     Progresso progresso);
  void cancelarInstalacao();

  // Seams: the clock of the cache, the time limits, and the program that
  // stands in for the plan's installer (empty: the plan's own).
  std::function<qint64()> agoraMs;
  std::chrono::milliseconds limiteLocal{6000};
  std::chrono::milliseconds limiteRemoto{20000};
  std::chrono::milliseconds limiteInstalacao{900000};
  QString programaDoInstalador;
  // The system this process runs on ("windows", "macos", "linux"), named in
  // the environment text.
  QString sistema = sistemaLocal();

  static QString sistemaLocal();

private:
  QCoro::Task<QList<Achado>> sondarLocal();
  QCoro::Task<QList<Achado>> sondarRemoto(ComandoSsh cliente);

  QHash<QString, QList<Achado>> _achados;
  QHash<QString, qint64> _sondadoEm;
  QHash<QString, std::shared_ptr<SondagemEmCurso>> _emCurso;
  QPointer<QProcess> _instalador;
};

// The program a command line's output says is missing, or none.
std::optional<QString> ferramentaAusenteEm(const QString &comando, const QString &saida);
