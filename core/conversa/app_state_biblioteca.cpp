// The library's files on the account: media deleted on every device, and a
// file's copy in the account's cloud storage added or removed.
#include "core/conversa/app_state.h"
#include "sync/qb_sync.h"
#include "core/conversa/traducao.h"
#include "core/documentos/documentos.h"
#include "core/documentos/itens_da_biblioteca.h"
#include "data/base/console.h"
#include "data/base/guarda.h"
#include "llm/llm_exception.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

namespace {

// A conversation the account holds too: its media go only with the
// account's confirmation. One that never belonged to an account lives here
// alone.
bool naConta(const Conversation &c) {
  // Sync switched off gives false even with a remote id, and ids made of spaces count as missing.
  return c.sincroniza && (!c.conta.trimmed().isEmpty() || !c.remoteId.value_or(QString()).trimmed().isEmpty());
}

QString textoDaFalha(const std::exception &e) {
  // The pointer form of dynamic_cast yields null for other exception types, which then fall
  // through to what().
  if (const auto *l = dynamic_cast<const LlmException *>(&e)) return l->mensagem;
  return QString::fromUtf8(e.what());
}

// The service's id of a message: what follows "<remote id>:" in a message
// that came from the account; `senao` otherwise.
QString idNoServico(const QString &mensagemId, const QString &remoto, const QString &senao) {
  // The colon belongs to the prefix: with remote id r1, "r1:42" gives "42", while "r10:42" does
  // not match and gives senao.
  const QString prefixo = remoto + u':';
  return mensagemId.startsWith(prefixo) ? mensagemId.mid(prefixo.size()) : senao;
}

// A conversation's revision goes as the write condition only when it is
// known (1 or more).
std::optional<qint64> condicao(qint64 revisao) { return revisao >= 1 ? std::optional<qint64>(revisao) : std::nullopt; }

using Escrita = std::function<QCoro::Task<Json>(std::optional<qint64> revisao)>;

// A conditional write; on a 409 the service's current revision is read and
// the write sent once more.
QCoro::Task<Json> comRevisao(QbSync *cliente, QString remoto, std::optional<qint64> revisao, Escrita escrever) {
  // C++ forbids co_await inside a catch handler, so the handler only sets this flag and the second
  // attempt runs after it.
  bool conflito = false;
  Json r;
  try {
    auto primeira = escrever(revisao);
    r = co_await primeira;
  } catch (const LlmException &e) {
    if (e.status != 409) throw;
    conflito = true;
  }
  if (!conflito) co_return r;
  auto leitura = cliente->get(remoto);
  const QbConversation atual = co_await leitura;
  // A revision of 0 passes through condicao as no condition, so the retry is then unconditional. A
  // second 409 is not caught here and reaches the caller.
  auto segunda = escrever(condicao(atual.revision));
  co_return co_await segunda;
}

// The remote id of the conversation: its own, else the one the account
// confirms for its local id.
QCoro::Task<std::optional<QString>> remotoDe(QbSync *cliente, Conversation c) {
  const QString proprio = c.remoteId.value_or(QString()).trimmed();
  if (!proprio.isEmpty()) co_return proprio;
  auto pergunta = cliente->vinculoConfirmado(c.id);
  const std::optional<QString> confirmado = co_await pergunta;
  co_return confirmado;
}

} // namespace

// Works from the account inwards: each conversation's deletion is confirmed there first, then the
// database rows go, then the files, then the open message list is reread. A refusal returns false
// before anything local is touched, though groups handled earlier may already be gone from the
// account.
QCoro::Task<bool> AppState::excluirMidiasDaBiblioteca(QList<ItemDaBiblioteca> itens) {
  if (itens.isEmpty()) co_return true;
  Guarda eu(this, false);
  // QHash keeps no order, so ordem records the order of first appearance. Items from A, B, A give
  // ordem [A, B] and two items under A, hence one request per conversation.
  QStringList ordem;
  QHash<QString, QList<ItemDaBiblioteca>> grupos;
  for (const ItemDaBiblioteca &it : itens) {
    if (!grupos.contains(it.conversaId)) ordem << it.conversaId;
    grupos[it.conversaId] << it;
  }
  const auto falhar = [this](const QString &texto) {
    erroSync = texto;
    notifyListeners();
    return false;
  };
  for (const QString &conversaId : ordem) {
    GUARDADO(eu, const std::optional<Conversation> c = co_await db.getConversation(conversaId));
    // A conversation that is not on the account needs no confirmation; its items go straight to
    // the local deletion below.
    if (!c || !naConta(*c)) continue;
    const auto p = syncProvider();
    if (!p) co_return falhar(traduzir("Não apaguei a mídia: conecte a conta para confirmar a exclusão em todos os aparelhos."));
    GUARDADO(eu, const QString chave = co_await keyOf(p->id));
    QbSync cliente(p->baseUrl, chave);
    QString falha;
    try {
      auto busca = remotoDe(&cliente, *c);
      GUARDADO(eu, const std::optional<QString> remoto = co_await busca);
      // No remote id, not even a confirmed one, means there is nothing to ask the account to
      // delete.
      if (!remoto) continue;
      Json lista = Json::array();
      for (const ItemDaBiblioteca &it : grupos[conversaId]) {
        Json e = Json::object();
        // A message that did not come from the account is sent under its local id.
        e["message_id"] = json::u8(idNoServico(it.mensagemId, *remoto, it.mensagemId));
        e["index"] = it.indiceRemoto;
        lista.push_back(std::move(e));
      }
      // The stored revision describes the conversation's own remote id. When the id came from the
      // account's confirmation instead, the write goes without a condition.
      const std::optional<qint64> revisao = *remoto == c->remoteId.value_or(QString()).trimmed()
                                                ? condicao(c->revision)
                                                : std::nullopt;
      const QString alvo = *remoto;
      QbSync *cli = &cliente;
      // The values are captured by copy so a retry after a 409 sends the same list. The client is
      // captured by pointer and must outlive the awaited write, which it does as a local of this
      // loop pass.
      const Escrita apagar = [cli, alvo, lista](std::optional<qint64> r) { return cli->deleteMedia(alvo, lista, r); };
      auto envio = comRevisao(&cliente, alvo, revisao, apagar);
      GUARDADO(eu, co_await envio);
    } catch (const LlmException &e) {
      // Already gone from the account: nothing to confirm there.
      if (e.status != 404 && e.status != 410) falha = textoDaFalha(e);
    } catch (const std::exception &e) {
      falha = textoDaFalha(e);
    }
    if (!falha.isEmpty()) co_return falhar(traduzir("Não apaguei a mídia: a conta não confirmou. ") + falha);
  }

  // Reached only after the loop ends without a refusal. The paths returned are the ones considered
  // for removal from disk.
  GUARDADO(eu, const QStringList livres = co_await db.excluirMidiasDaBiblioteca(itens));
  if (!livres.isEmpty()) {
    QString pasta;
    try {
      // If this throws, pasta stays empty and the check in the worker then refuses to remove any
      // existing file.
      pasta = pastaDaBiblioteca();
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("biblioteca"), QStringLiteral("cache de mídia não removido: ") + textoDaFalha(e));
    }
    // A part may name any file on the computer; only the library's own
    // copies are ever removed.
    auto remocao = QtConcurrent::run([livres, pasta] {
      QStringList falhas;
      for (const QString &caminho : livres) {
        // A file that is already missing is not a failure.
        if (!QFileInfo::exists(caminho)) continue;
        if (pasta.isEmpty() || !dentroDaPasta(caminho, pasta))
          falhas << QStringLiteral("fora da pasta da biblioteca: ") + caminho;
        else if (!QFile::remove(caminho))
          falhas << caminho;
      }
      return falhas;
    });
    GUARDADO(eu, const QStringList falhas = co_await remocao);
    // Files that could not be removed are only logged; the result is still true, because the
    // account and the database have already dropped the media.
    for (const QString &f : falhas)
      console::escrever(QStringLiteral("biblioteca"), QStringLiteral("cache de mídia não removido: ") + f);
  }
  if (current && grupos.contains(current->id)) {
    const QString aberta = current->id;
    GUARDADO(eu, const QList<Message> lista = co_await db.listMessages(aberta));
    // Another conversation may have been opened during the read, and its messages must not be
    // replaced by this list.
    if (current && current->id == aberta) messages = lista;
  }
  erroSync.reset();
  notifyListeners();
  co_return true;
}

// Checks the file, finds the remote id, reads the bytes, uploads them, records the cloud id and
// then pulls one page of sync. Exceptions inside the try end up in erroSync with a false result.
QCoro::Task<bool> AppState::adicionarArquivoNaNuvem(ItemDaBiblioteca item) {
  Guarda eu(this, false);
  const auto falhar = [this](const QString &texto) {
    erroSync = texto;
    notifyListeners();
    return false;
  };
  GUARDADO(eu, const std::optional<Conversation> c = co_await db.getConversation(item.conversaId));
  const auto p = syncProvider();
  if (!c || !p || !c->sincroniza)
    co_return falhar(traduzir("Entre na conta e ative a sincronia desta conversa para usar a nuvem."));
  const QFileInfo info(item.caminho);
  // The cheap checks come before the key is fetched and the file read. A file of exactly
  // kTetoDeTamanho bytes still passes.
  if (item.caminho.trimmed().isEmpty() || !info.isFile() || !Documentos::permitidoNaBiblioteca(item.nome) ||
      info.size() > Documentos::kTetoDeTamanho)
    co_return falhar(traduzir("O arquivo local não existe ou não é permitido na Biblioteca."));
  GUARDADO(eu, const QString chave = co_await keyOf(p->id));
  QbSync cliente(p->baseUrl, chave);
  QString falha;
  try {
    auto busca = remotoDe(&cliente, *c);
    GUARDADO(eu, const std::optional<QString> remoto = co_await busca);
    if (!remoto)
      co_return falhar(traduzir("A conversa ainda está sincronizando. Tente novamente em instantes."));
    const QString caminho = item.caminho;
    auto leitura = QtConcurrent::run([caminho] {
      QFile f(caminho);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    });
    GUARDADO(eu, const QByteArray bytes = co_await leitura);
    // A failed open also returns an empty array from the worker, so an unreadable file and an
    // empty one end in the same error.
    if (bytes.isEmpty()) throw std::runtime_error("não consegui ler o arquivo");
    Json arquivo = Json::object();
    arquivo["name"] = json::u8(item.nome);
    arquivo["mime"] = json::u8(item.mime);
    arquivo["base64"] = bytes.toBase64().toStdString();
    if (item.sensivel) arquivo["sensitive"] = true;
    const Json arquivos = Json::array({arquivo});
    const bool proprio = *remoto == c->remoteId.value_or(QString()).trimmed();
    const QString alvo = *remoto;
    // A file the person sent is attached under the user role; other origins go as assistant.
    const QString papel = item.origem == OrigemImagem::enviada ? QStringLiteral("user") : QStringLiteral("assistant");
    // Unlike in the deletions, the fallback here is empty: "r1:42" gives "42", but a message with
    // a purely local id sends no service id.
    const QString mensagem = idNoServico(item.mensagemId, alvo, QString());
    QbSync *cli = &cliente;
    const Escrita subir = [cli, alvo, arquivos, papel, mensagem](std::optional<qint64> r) {
      return cli->attachFiles(alvo, arquivos, papel, mensagem, r);
    };
    auto envio = comRevisao(&cliente, alvo, proprio ? condicao(c->revision) : std::nullopt, subir);
    GUARDADO(eu, const Json resposta = co_await envio);
    const auto subidos = resposta.is_object() ? resposta.find("uploaded") : resposta.end();
    // The order of the tests matters: front() may be called only on an array known to have an
    // element.
    if (subidos == resposta.end() || !subidos->is_array() || subidos->empty() || !subidos->front().is_object())
      throw std::runtime_error("a nuvem não confirmou o arquivo");
    const Json &primeiro = subidos->front();
    // A missing or null id becomes an empty string, which the next line treats as an upload that
    // was not confirmed.
    const QString nuvem = primeiro.value("id", Json()).is_null() ? QString() : json::comoTexto(primeiro, "id", {});
    if (nuvem.isEmpty()) throw std::runtime_error("a nuvem não confirmou o arquivo");
    const std::optional<qint64> indice = json::inteiroOpt(primeiro, "index");
    // The row is marked as cloud only once an id is in hand, so a failed upload leaves the stored
    // record as it was.
    GUARDADO(eu, co_await db.atualizarStorageDaBiblioteca(item, indice, QStringLiteral("cloud"), nuvem));
    // The account's copy of the message now names the file: one page brings it.
    auto pagina = sincronizar(1);
    GUARDADO(eu, co_await pagina);
  } catch (const std::exception &e) {
    falha = textoDaFalha(e);
  }
  if (!falha.isEmpty()) co_return falhar(traduzir("Não enviei o arquivo para a nuvem: ") + falha);
  erroSync.reset();
  notifyListeners();
  co_return true;
}

// Deletes the account's copy and turns the library row back to local; no file on disk is touched.
// Missing preconditions return false without setting erroSync, while exceptions set it and notify.
QCoro::Task<bool> AppState::removerArquivoDaNuvem(ItemDaBiblioteca item) {
  Guarda eu(this, false);
  GUARDADO(eu, const std::optional<Conversation> c = co_await db.getConversation(item.conversaId));
  const auto p = syncProvider();
  if (!c || !p || item.cloudId.value_or(QString()).isEmpty()) co_return false;
  GUARDADO(eu, const QString chave = co_await keyOf(p->id));
  QbSync cliente(p->baseUrl, chave);
  QString falha;
  try {
    auto busca = remotoDe(&cliente, *c);
    GUARDADO(eu, const std::optional<QString> remoto = co_await busca);
    if (!remoto) co_return false;
    Json e = Json::object();
    e["message_id"] = json::u8(idNoServico(item.mensagemId, *remoto, item.mensagemId));
    e["index"] = item.indiceRemoto;
    const Json lista = Json::array({e});
    // As in the other writes, the stored revision is sent only if the remote id is the
    // conversation's own.
    const bool proprio = *remoto == c->remoteId.value_or(QString()).trimmed();
    const QString alvo = *remoto;
    QbSync *cli = &cliente;
    const Escrita tirar = [cli, alvo, lista](std::optional<qint64> r) { return cli->deleteMedia(alvo, lista, r); };
    auto envio = comRevisao(&cliente, alvo, proprio ? condicao(c->revision) : std::nullopt, tirar);
    GUARDADO(eu, co_await envio);
    // Runs after the account has accepted the deletion, so a refusal keeps the row's cloud id. The
    // two empty values clear the remote index and that id.
    GUARDADO(eu, co_await db.atualizarStorageDaBiblioteca(item, std::nullopt, QStringLiteral("local"), std::nullopt));
    auto pagina = sincronizar(1);
    GUARDADO(eu, co_await pagina);
  } catch (const std::exception &e) {
    falha = textoDaFalha(e);
  }
  if (!falha.isEmpty()) {
    erroSync = traduzir("Não retirei o arquivo da nuvem: ") + falha;
    notifyListeners();
    co_return false;
  }
  erroSync.reset();
  notifyListeners();
  co_return true;
}
