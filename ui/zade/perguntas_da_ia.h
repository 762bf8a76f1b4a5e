#pragma once

#include <QAbstractListModel>
#include <QCoroTask>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

// The questions the agent stops to ask the person, one dialog at a time over
// the window: a second question waits for the first to close, and each has
// its own time on screen. The one shown is the model's only row.
class PerguntasDaIA : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int quantidade READ quantidade NOTIFY quantidadeMudou)
public:
  enum Papel { IdRole = Qt::UserRole + 1, TextoRole, OpcoesRole, OutraRole };

  static PerguntasDaIA &instance();
  static PerguntasDaIA *create(QQmlEngine *, QJSEngine *);

  // How long a question stays on screen unanswered.
  std::chrono::milliseconds limite = std::chrono::seconds(600);

  // Shows the question and completes with the chosen option, the typed
  // answer (trimmed), or nothing when the dialog closed without one.
  QCoro::Task<std::optional<QString>> pedirRespostaDaPessoa(QString pergunta, QStringList opcoes, bool outra);

  // The option at that index, as the model wrote it (trimmed).
  Q_INVOKABLE void escolherOpcao(int id, int indice);
  // A typed answer; a blank one is ignored and the dialog stays (false).
  Q_INVOKABLE bool responder(int id, const QString &texto);
  // "Deixar a IA decidir": closes with nothing.
  Q_INVOKABLE void deixarDecidir(int id);
  int quantidade() const { return int(_filas.size()); }

  int rowCount(const QModelIndex &pai = {}) const override;
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
  void quantidadeMudou();
  void respondida(int id, std::optional<QString> resposta);

private:
  // One per process: QML would build its own from a public constructor.
  explicit PerguntasDaIA(QObject *parent = nullptr);
  struct Pergunta {
    int id;
    QString texto;
    QStringList opcoes;
    bool outra;
    std::unique_ptr<QTimer> prazo;
  };
  void _fechar(int id, std::optional<QString> resposta);
  void _mostrarAPrimeira();
  std::deque<Pergunta> _filas;
  int _proximo = 1;
};
