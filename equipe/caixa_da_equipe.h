#pragma once

#include "core/conversa/temporizador.h"
#include "equipe/registros_da_equipe.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class AppState;

// The team inbox of the signed-in account: a long poll of "/caixa" that
// keeps the person's rooms with their unread counts and last messages, and
// picks out others' new messages to announce. It follows the account of the
// state; a screen that changed a room restarts it so every list shows it.
class CaixaDaEquipe : public QObject {
  Q_OBJECT
public:
  explicit CaixaDaEquipe(AppState &estado, Temporizacao temporizacao = temporizacaoDoQt(), QObject *parent = nullptr);
  ~CaixaDaEquipe() override;
  // The process's, made over the application state on first use unless one is installed.
  static CaixaDaEquipe &instance();
  static void instalar(CaixaDaEquipe *c);

  QList<ConversaDaCaixa> conversas;
  bool carregada = false;
  std::optional<QString> salaAberta;
  std::function<void(const ChegadaNaCaixa &)> quandoChegar;
  qint64 seq = 0;
  bool ligada = false;
  bool emFrente = true;
  std::optional<QString> conta;
  quint64 geracao = 0;
  QHash<QString, QString> ultimas;

  void ligar();
  void reiniciar();
  // Throws, changing nothing, when "conversas" is not a list or "seq" not a number.
  void aplicar(const Json &resposta);
  void didChangeAppLifecycleState(Qt::ApplicationState estado);
  void dispose();

  // The wait after the n-th failure in a row: 2 s times n up to 5, then 20 s.
  static std::chrono::milliseconds espera(int falhas);
  static constexpr std::chrono::seconds kSegurar{25};
  static constexpr std::chrono::seconds kPrazo{45};

Q_SIGNALS:
  void mudou();
  // The window came to the front: a room shown may send its read mark now.
  void voltouAFrente();

private:
  void _conferirConta();
  QCoro::Task<void> _laco(quint64 g);
  AppState &_estado;
  Temporizacao _temporizacao;
  QMetaObject::Connection _ouvinte, _vida;
};

// A message's text without its mark-up, on one line, for previews.
QString textoSemMarcacao(const QString &texto);
