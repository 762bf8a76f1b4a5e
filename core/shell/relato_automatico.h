#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QCoroTask>
#include <exception>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// Short, scrubbed reports of problems nobody handled, sent to the maker's
// service: one per kind of problem, at most eight per run.
class RelatoAutomatico : public QObject {
  Q_OBJECT
public:
  static constexpr int maximoPorExecucao = 8;

  struct Provedor {
    QString baseUrl;
    QString chave;
  };

  static RelatoAutomatico &instance();
  explicit RelatoAutomatico(QObject *parent = nullptr);

  // Hooks: the maker's service profile with its key (nothing when signed
  // out), the version and build, and whether the process runs under the UI
  // toolkit's test harness.
  std::function<QCoro::Task<std::optional<Provedor>>()> provedor;
  std::function<QString()> versao;
  std::function<bool()> rodandoSobTeste;

  void contar(const QString &erro, const QString &pilha, const QString &onde,
              const QString &tipo = QStringLiteral("crash"));
  // "rede" for a network failure or a model call the provider failed (status
  // above 499), else "crash".
  static QString tipoDoErroSolto(std::exception_ptr erro);

  static QString apenasNossoEcossistema(const QString &resumo);
  static QString apenasNossaPilha(const QString &pilha);
  static QString assinatura(const QString &tipo, const QString &onde, const QString &resumo);
  static bool ehRuidoDeTeste(const QString &erro, const QString &onde);
  bool valeMandar(const QString &assinatura);
  static QUrl urlDoRelato(const QString &baseUrl);

  int enviados() const { return _enviados; }
  // The running send, so tests can await it.
  QCoro::Task<void> mandar(QString tipo, QString onde, QString resumo, QString pilha);

Q_SIGNALS:
  void terminouEnvio();

private:
  int _enviados = 0;
  QSet<QString> _assinaturas;
  QNetworkAccessManager *_rede = nullptr;
};
