#pragma once

#include "data/base/json.h"
#include "data/registros/conversation.h"
#include "data/registros/message.h"
#include "data/registros/provider_profile.h"
#include "equipe/acoes_da_conversa.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class AppState;
class CaixaDaEquipe;
class Db;
class EquipeEstado;

// Sharing one of the person's own chats as a shared AI room: with a team
// (all of it or chosen members) or with up to four people. Its text history
// goes along; the room opens at once.
namespace compartilhar {

// The account service's model when the chat runs on the provider linked to
// the account and names one; "Vexora" otherwise.
QString modeloDe(const Conversation &c, const std::optional<ProviderProfile> &daConta);
QString modoDe(const Conversation &c);
// The user and assistant messages that have text, trimmed, in stored order.
Json mensagensDe(const QList<Message> &mensagens);

bool podeCompartilharComEquipe(const EquipeEstado &e);
bool podeAdicionarPessoas(const AppState &a);

// What the flow needs of the screen that started it.
struct Telas {
  // The screen that started it is still shown.
  std::function<bool()> naTela = [] { return true; };
  std::function<QCoro::Task<std::optional<acoes_equipe::DestinoDoCompartilhar>>(bool preferirEquipe)> escolher;
  // The people sheet of a room already made from the chat; done when it closes.
  std::function<QCoro::Task<void>(Json sala)> abrirPessoas;
  std::function<void(QString texto)> avisar;
  std::function<QCoro::Task<void>(QString sala, QString equipe)> abrirSala;
};

// The whole flow; reports on screen through `telas`. A chat that already has
// a room (or one being made now) opens its people instead.
QCoro::Task<void> compartilharConversa(Conversation c, Telas telas, Db &db, AppState &estado, CaixaDaEquipe &caixa,
                                       bool preferirEquipe = false);

} // namespace compartilhar
