/*
 * Decides how account data and stored conversations are identified, matched and merged. While a
 * conversation is rebuilt, `MedidoLocal` finds the stored counterpart of a remote message, and the
 * metadata merge fills from such a counterpart what the remote one lacks. The other rules settle
 * origins, when paging ends and which remote content is accepted.
 */
#include "core/conversa/sincronia.h"

#include "core/conversa/retomada_duravel.h"
#include "data/base/texto.h"
#include "llm/imagens.h"

#include <QRegularExpression>

namespace sincronia {

QString identidadeDoEspelho(const Conversation &c) {
  const QString remoto = c.remoteId.value_or(QString()).trimmed();
  return c.sincroniza && !remoto.isEmpty() ? remoto : c.id;
}

bool paginaAlcancouUltimoSync(const QList<QbConversation> &pagina, qint64 lastSyncMs) {
  // Assumes the page runs newest first. Integer division drops the milliseconds: 9500 becomes 9,
  // so an entry updated at second 9 ends the paging. Without an earlier sync it never ends here.
  return lastSyncMs > 0 && !pagina.isEmpty() && lastSyncMs / 1000 >= pagina.last().updatedAt;
}

int idDoAvisoDeConversaNova(const QString &remoteId) { return 5000 + int(texto::fnv1a(remoteId) % 2000u); }

QString origemAoReconstruir(const QString &origemLocal, const QString &origemRemota) {
  return !origemRemota.isEmpty() ? origemRemota : origemLocal;
}

QString origemRemotaAoReconstruir(const QString &clientId, const QString &localId, const QString &remoteId,
                                  const QString &origemRemotaLocal) {
  // A recorded origin wins. A client id equal to the local id means the conversation started here,
  // so it has no remote origin.
  if (!origemRemotaLocal.isEmpty()) return origemRemotaLocal;
  if (!clientId.isEmpty() && clientId == localId) return QString();
  return remoteId;
}

MedidoLocal::MedidoLocal(QList<Message> mensagens) : _lista(std::move(mensagens)) {
  for (qsizetype i = 0; i < _lista.size(); ++i) _porId.insert(_lista[i].id, i);
}

// Each call moves the position by one, hit or miss, to stay in step with the remote order. With u1
// and a1 stored, an unknown id with u1's role gives u1, and the next unknown id is compared with
// a1. The pointer is valid only while this object lives.
const Message *MedidoLocal::casar(const QString &id, const QString &role) {
  const auto it = _porId.constFind(id);
  if (it != _porId.cend()) {
    ++_posicao;
    return &_lista[*it];
  }
  if (_posicao < 0 || _posicao >= _lista.size()) {
    ++_posicao;
    return nullptr;
  }
  const Message *m = &_lista[_posicao];
  ++_posicao;
  return m->role == role ? m : nullptr;
}

// Remote values win and local ones only fill gaps, except `compacted`, which stays true once
// either side has it.
void preservarMetadadosLocais(Message &nova, Message *local) {
  if (!local) return;
  if (!nova.parentId) nova.parentId = local->parentId;
  if (nova.reasoning.isEmpty()) nova.reasoning = local->reasoning;
  if (!nova.tokensIn) nova.tokensIn = local->tokensIn;
  if (!nova.tokensOut) nova.tokensOut = local->tokensOut;
  if (!nova.duracaoMs) nova.duracaoMs = local->duracaoMs;
  if (nova.sources.isEmpty() && !local->sources.isEmpty()) nova.sources = local->sources;
  if (nova.acoes.isEmpty() && !local->acoes.isEmpty()) nova.acoes = local->acoes;
  reconciliarConclusaoRemota(nova, *local);
  if (!nova.execucao) nova.execucao = local->execucao;
  nova.compacted = nova.compacted || local->compacted;
}

bool arquivoDaNuvemAceito(const QbCloudFile &f) {
  static const QRegularExpression id(QStringLiteral("^[a-f0-9]{32}$"));
  return id.match(f.id).hasMatch();
}

// Checks only prefix and length, without decoding. A bound of 3000 bytes would allow 4128
// characters: 4000 of Base64 and 128 spare.
bool imagemEmLinhaAceita(const QString &dataUrl) {
  // Base64 grows by a third: anything longer cannot decode below the bound.
  return dataUrl.startsWith(QLatin1String("data:image/")) && dataUrl.size() <= imagens::kLimiteRemota / 3 * 4 + 128;
}

QString textoDaMensagemRemota(const QString &conteudo, bool comPartes, const QStringList &fontes) {
  QString t = conteudo;
  if (comPartes) {
    // The lookahead leaves the line break for the next marker, so "oi\n[imagem]\n[imagem]" loses
    // both. A marker in mid-sentence stays.
    static const QRegularExpression marcador(QStringLiteral("(^|\\n)\\[imagem\\]\\s*(?=\\n|$)"));
    t.replace(marcador, QString());
    t = t.trimmed();
  }
  if (!fontes.isEmpty()) t = textoSemAImagemAnexada(t, fontes).trimmed();
  return t;
}

} // namespace sincronia
