#pragma once

// Rules of keeping conversations in step with the account, apart from the
// state that runs them (app_state_sincronia*.cpp).

#include "data/registros/conversation.h"
#include "data/registros/message.h"
#include "sync/qb_sync.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QCoroTask>
#include <functional>
#include <optional>

class AppState;
class LlmException;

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

// Conversation keys the account places in a folder that no given
// conversation is (by local id or non-blank remote id).
QStringList idsDeProjetosAusentes(const QList<Conversation> &locais, const QMap<QString, QString> &pastasDaConta);

// Fields of a rebuilt conversation.
QString origemAoReconstruir(const QString &origemLocal, const QString &origemRemota);
QString origemRemotaAoReconstruir(const QString &clientId, const QString &localId, const QString &remoteId,
                                  const QString &origemRemotaLocal);
bool codigoAoReconstruir(bool qb, const QString &projeto);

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

// The revision a 409 names ("revisão (12)"), if any.
std::optional<qint64> revisaoDoConflito(const LlmException &e);

// The absent list: 30 days an entry, at most 2000.
QMap<QString, qint64> marcarAusente(QMap<QString, qint64> mapa, const QString &id, qint64 agoraSeg);
bool contemAusente(const QMap<QString, qint64> &mapa, const QString &id, qint64 agoraSeg);

// Tombstones ("c:<local or client id>", "r:<remote id>").
bool idRemotoFoiApagado(const QMap<QString, qint64> &lapides, const QString &remoteId);
bool conversaRemotaFoiApagada(const QMap<QString, qint64> &lapides, const QbConversation &r);
QMap<QString, qint64> guardarLapides(QMap<QString, qint64> lapides, const QString &localId, const QString &remoteId,
                                     qint64 deletedAt, qint64 agoraSeg);

// A cloud file the library may keep: a 32-hex id and an allowed name.
bool arquivoDaNuvemAceito(const QbCloudFile &f);

// The bytes of an inline picture: only an image data URL below the remote
// images' bound.
bool imagemEmLinhaAceita(const QString &dataUrl);

// The remote message's text once its media became parts: no "[imagem]"
// placeholder lines and no markdown images of the parts' sources.
QString textoDaMensagemRemota(const QString &conteudo, bool comPartes, const QStringList &fontes);

// The absent list and the announced deletions, as the state keeps them.
QCoro::Task<void> marcarRemotaAusente(AppState &estado, QString id);
QCoro::Task<void> desmarcarRemotaAusente(AppState &estado, QString id);
bool remotaAusente(AppState &estado, const QString &id);
QCoro::Task<bool> aplicarExclusaoRemota(AppState &estado, QbDeletedConversation d);

// A conditional write of a remote conversation's field: If-Match with the
// local revision when known; a 409 is met by one repeat with the service's
// revision; a 404 marks the id absent. Never fails: none on any failure
// (logged under `rotulo`), `aoDesistir` run after a second conflict.
using EscritaRemota = std::function<QCoro::Task<QbConversation>(std::optional<qint64> revisao)>;
using LeituraDaRevisao = std::function<QCoro::Task<qint64>()>;
QCoro::Task<std::optional<QbConversation>> patchComRevisao(AppState &estado, QString remoteId, EscritaRemota escrever,
                                                           qint64 revisaoLocal, LeituraDaRevisao lerRevisao,
                                                           QString rotulo, std::function<void()> aoDesistir = {});

} // namespace sincronia
