#pragma once

#include "data/base/json.h"

#include <QObject>
#include <QString>
#include <QCoroTask>
#include <functional>
#include <optional>

class Store;

// The screens a notice's link leads to.
enum class TipoDeDestino { conversa, avisos, tarefas, creditos, atualizar, equipe, mensagens };

// What a "vexora" link names; every field but the kind may be absent.
struct DestinoDoAviso {
  TipoDeDestino tipo = TipoDeDestino::avisos;
  std::optional<QString> conversaId;
  std::optional<QString> aba;  // 1 to 20 letters a to z
  std::optional<QString> equipeId;
  std::optional<QString> salaId;
  std::optional<QString> convite;
  std::optional<QString> contaMensageiro;  // channel and id joined by ":"
  std::optional<QString> contato;
  bool operator==(const DestinoDoAviso &) const = default;
  // "DestinoDoAviso(TipoDeDestino.<kind>, <conversation>, <tab>)", "null" for none.
  QString texto() const;
};

// A link is outside data: only the shapes of the table give a destination,
// each id checked by its pattern; anything else gives none.
std::optional<DestinoDoAviso> destinoDoLink(const QString &link);

// A conversation id as links carry it: 8-4-4-4-12 hexadecimal digits of
// version 1 to 8 and variant 8, 9, a or b, either case.
bool ehUuidDeConversa(const QString &s);

// The notice of a long mission's change.
struct EventoDeTarefaLonga {
  QString titulo;
  QString texto;
  QString chave;  // "<mission>#<cycle>#<state suffix>"
  QString link;
  bool operator==(const EventoDeTarefaLonga &) const = default;
};

// The fields of a long mission that its notice reads; `estado` is the
// state's name ("ativa", "pausada", "limiteAtingido", …).
struct MissaoDoAviso {
  QString id;
  QString conversaId;
  QString pedido;
  QString proximoPasso;
  qint64 ciclo = 0;
  QString estado;
};

// None when the state did not change or the new state needs nobody.
std::optional<EventoDeTarefaLonga> eventoDaTarefaLonga(const std::optional<QString> &estadoAnterior,
                                                       const MissaoDoAviso &missao,
                                                       const QString &tituloDaConversa);

// Tells the person, away from the window, on this computer and, through
// the service, on their other devices. The account side assigns the
// callbacks once at start-up; nothing here reports a failure.
class PushVexora : public QObject {
  Q_OBJECT
public:
  static PushVexora &instance();
  explicit PushVexora(Store &store, QObject *parent = nullptr);

  // (method, path under "/push/", body): the account's service call; fails
  // without an account.
  std::function<QCoro::Task<Json>(QByteArray metodo, QString caminho, Json corpo)> enviar;
  std::function<QString()> contaAtual;
  std::function<QCoro::Task<QString>()> idDoAparelho;
  std::function<bool()> emFrente;
  // The desktop notice (title, text, id), done once it is shown.
  std::function<QCoro::Task<void>(QString titulo, QString texto, int id)> mostrarAviso;
  // One registration step of the platform's push channel; the desktop has
  // none, so by default it does nothing.
  std::function<QCoro::Task<void>(bool forcar)> passoDeRegistro;

  // The receiver of pushed notices: none on the desktop.
  QCoro::Task<void> iniciar();
  // Runs one step after every earlier one; never fails.
  QCoro::Task<void> registrar(bool forcar = false);
  QCoro::Task<void> desregistrar();
  QCoro::Task<void> avisarDoAparelho(QString chave, QString link, QString texto, QString titulo);

  // 4400 to 4899, the same for the same key: a later notice replaces it.
  static int idDoAviso(const QString &chave);

Q_SIGNALS:
  void passoTerminou(quint64 numero);

private:
  Store &_store;
  quint64 _pedidos = 0;
  quint64 _terminados = 0;
};
