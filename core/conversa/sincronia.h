#pragma once

// Rules of keeping conversations in step with the account, apart from the
// state that runs them (app_state_sincronia*.cpp).

#include "data/registros/conversation.h"
#include "data/registros/message.h"
#include "sync/qb_sync.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace sincronia {

// The id a turn files the conversation under on the account: its trimmed
// remote id while it syncs and has one, else its local id.
QString identidadeDoEspelho(const Conversation &c);

// Paging may stop: the page's oldest entry is not newer than the last full
// sync (seconds against milliseconds).
bool paginaAlcancouUltimoSync(const QList<QbConversation> &pagina, qint64 lastSyncMs);

// The desktop notice of a conversation that arrived: one id per
// conversation, in 5000..6999, clear of the team space's notices.
int idDoAvisoDeConversaNova(const QString &remoteId);

// Fields of a rebuilt conversation.
QString origemAoReconstruir(const QString &origemLocal, const QString &origemRemota);
QString origemRemotaAoReconstruir(const QString &clientId, const QString &localId, const QString &remoteId,
                                  const QString &origemRemotaLocal);

// Matches the remote messages, in order, with the stored ones of a local
// conversation: by id, else by position when the role agrees.
class MedidoLocal {
public:
  explicit MedidoLocal(QList<Message> mensagens);
  const Message *casar(const QString &id, const QString &role);

private:
  QList<Message> _lista;
  QHash<QString, qsizetype> _porId;
  qsizetype _posicao = 0;
};

// What exists only on this device stays in the rebuilt message.
void preservarMetadadosLocais(Message &reconstruida, Message *local);

// A cloud file the library may keep: a 32-hex id and an allowed name.
bool arquivoDaNuvemAceito(const QbCloudFile &f);

// The bytes of an inline picture: only an image data URL below the remote
// images' bound.
bool imagemEmLinhaAceita(const QString &dataUrl);

// The remote message's text once its media became parts: no "[imagem]"
// placeholder lines and no markdown images of the parts' sources.
QString textoDaMensagemRemota(const QString &conteudo, bool comPartes, const QStringList &fontes);

} // namespace sincronia
