#pragma once

#include "core/conversa/temporizador.h"
#include "equipe/registros_da_equipe.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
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
  // The one made or installed so far, without making one.
  static CaixaDaEquipe *existente();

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
  // Rooms made from a chat in this run, by chat id, until the inbox lists them.
  QHash<QString, Json> feitasNestaExecucao;

  void ligar();
  void reiniciar();
  // Throws, changing nothing, when "conversas" is not a list or "seq" not a number.
  void aplicar(const Json &resposta);
  void didChangeAppLifecycleState(Qt::ApplicationState estado);
  void dispose();

  // The wait after the n-th failure in a row: 2 s times n up to 5, then 20 s.
  static std::chrono::milliseconds espera(int falhas);
  static constexpr std::chrono::seconds kSegurar{25};

  // ---- the window's side (chats_da_equipe.cpp) ----
  // An arrival: to `quandoChegar` while the window is in front, otherwise a
  // desktop notice of its own id per room.
  void _avisar(const ChegadaNaCaixa &c);
  // 9000 plus the low 10 bits of the room id's FNV-1a: clear of the
  // program's other notices (4300, 4400-4899, 5000-8999).
  static int idDoAviso(const QString &salaId);
  // The shared AI rooms the chat list shows among the chats: not archived
  // either way, and not made from one of `locais` (those show as the chat).
  QList<ConversaDaCaixa> compartilhadasParaChats(const QSet<QString> &locais) const;
  // The AI room made from the local chat `conversaId`, if any; a room made in
  // this run counts until the inbox lists it.
  std::optional<ConversaDaCaixa> compartilhadaDe(const QString &conversaId) const;
  void lembrarCompartilhada(const QString &conversaId, Json sala);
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
