// The pictures and generated videos of stored messages: a video job written
// back by its card, a sensitive picture kept privately on this computer, and
// a picture moved to or from the account's cloud.
#include "core/conversa/midias_da_conversa.h"

#include "sync/qb_sync.h"
#include "core/conversa/traducao.h"
#include "data/base/guarda.h"
#include "llm/llm_exception.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtConcurrent>

namespace {
// Replaces in place, keeping the order of the list; an id that is not there changes nothing.
void trocarNaLista(QList<Message> &lista, const Message &m) {
  for (Message &x : lista)
    if (x.id == m.id) x = m;
}
} // namespace

// Created on the first call and never deleted. The application state is held through a QPointer,
// which is why the methods test `_estado` before using it.
MidiasDaConversa &MidiasDaConversa::instance() {
  static MidiasDaConversa *m = new MidiasDaConversa(AppState::instance());
  return *m;
}

// Keeps the text for the screens and always answers false, so a caller can record the failure and
// leave in one statement.
bool MidiasDaConversa::falhar(const QString &texto) {
  erro = texto;
  if (_estado) _estado->notifyListeners();
  return false;
}

QCoro::Task<Message> MidiasDaConversa::atualizarVideoGerado(Message m, ContentPart parte, std::optional<ContentPart> copia) {
  if (!_estado) co_return m;
  AppState &e = *_estado;
  Guarda eu(&e, m);
  // The job is recognised by the part's `texto`. Without a match the message comes back unchanged
  // and nothing is stored.
  qsizetype onde = -1;
  for (qsizetype i = 0; i < m.parts.size(); ++i)
    if (m.parts[i].type == u"video_gerado" && m.parts[i].texto == parte.texto) {
      onde = i;
      break;
    }
  if (onde < 0) co_return m;
  m.parts[onde] = parte;
  if (copia) {
    GUARDADO(eu, const std::optional<Conversation> c = co_await e.db.getConversation(m.conversationId));
    // A synchronised conversation gets its copy from the account.
    if (!c || !c->sincroniza || !e.syncProvider()) {
      // A document of the same name counts as the copy, so writing the same job back twice does
      // not attach it twice.
      bool tem = false;
      for (const ContentPart &p : m.parts)
        if (p.type == u"doc" && p.nome == copia->nome) tem = true;
      if (!tem) m.parts << *copia;
    }
  }
  GUARDADO(eu, co_await e.gravarMensagem(m));
  // The list in memory holds the same message, as the card does; nobody is
  // told (the card already shows it).
  if (e.current && e.current->id == m.conversationId) trocarNaLista(e.messages, m);
  co_return m;
}

QCoro::Task<bool> MidiasDaConversa::salvarImagemSensivel(QString conversaId, QString endereco) {
  if (!_estado) co_return false;
  AppState &e = *_estado;
  Guarda eu(&e, false);
  QUrl url(endereco.trimmed());
  if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty()) co_return false;
  const QString comMarca = endereco.trimmed();
  url.setFragment(QString());
  const QString sem = url.toString(QUrl::RemoveFragment);
  GUARDADO(eu, const QList<Message> lista = co_await e.db.listMessages(conversaId));
  std::optional<Message> alvo;
  // Walks from the end of the list and stops at the first answer whose text holds the address, so
  // an older answer with the same link is left alone.
  for (auto it = lista.crbegin(); it != lista.crend() && !alvo; ++it) {
    if (it->role != u"assistant") continue;
    for (const ContentPart &p : it->parts)
      if (p.type == u"text" && p.texto.value_or(QString()).contains(sem)) {
        alvo = *it;
        break;
      }
  }
  if (!alvo) co_return false;
  Message m = *alvo;
  // A picture already kept from this address is not downloaded again, but its link is still taken
  // out of the text. The match relies on `fonte` holding the address without fragment, as set
  // below.
  bool jaGuardada = false;
  for (const ContentPart &p : m.parts)
    if (p.type == u"image" && p.fonte == sem) jaGuardada = true;
  if (!jaGuardada) {
    GUARDADO(eu, const std::optional<ImagemSalva> salva = co_await baixarImagemPrivada(QUrl(sem)));
    if (!salva) {
      co_return falhar(traduzir("Não consegui salvar: o link desta imagem já expirou ou a conexão caiu."));
    }
    ContentPart p = ContentPart::fromJson(Json{{"type", "image"}});
    p.path = salva->caminho;
    p.mime = salva->mime;
    p.sensitive = true;
    p.storage = QStringLiteral("local");
    p.lido = false;
    p.fonte = sem;
    m.parts << p;
  }
  // Both forms are handed over, since the text may hold the address as given or without its
  // fragment.
  for (ContentPart &p : m.parts)
    if (p.type == u"text" && p.texto) p.texto = textoSemAImagemAnexada(*p.texto, {comMarca, sem});
  m.updatedAt = nowMs();
  GUARDADO(eu, co_await e.gravarMensagem(m));
  if (e.current && e.current->id == conversaId) trocarNaLista(e.messages, m);
  e.notifyListeners();
  co_return true;
}

QCoro::Task<bool> MidiasDaConversa::alternarNuvemDaImagem(Message m, int indice) {
  if (!_estado) co_return false;
  AppState &e = *_estado;
  Guarda eu(&e, false);
  // The part index alone is not enough: the item must match both message and index, among at most
  // 200 items asked for this conversation.
  GUARDADO(eu, const PaginaDaBiblioteca pagina = co_await e.db.listarImagensDaBiblioteca(e.contaDasConversas(), m.conversationId, 200));
  std::optional<ItemDaBiblioteca> item;
  for (const ItemDaBiblioteca &i : pagina.itens)
    if (i.mensagemId == m.id && i.indice == indice) item = i;
  if (!item) co_return falhar(traduzir("Não encontrei este arquivo na Biblioteca desta conversa."));
  GUARDADO(eu, const std::optional<Conversation> c = co_await e.db.getConversation(m.conversationId));
  const auto p = e.syncProvider();
  const QString remoto = c ? c->remoteId.value_or(QString()).trimmed() : QString();
  // Both directions need the account, a conversation that syncs and its id on the service; without
  // one of them nothing is sent.
  if (!c || !p || !c->sincroniza || remoto.isEmpty())
    co_return falhar(traduzir("Entre na conta e ative a sincronia desta conversa para usar a nuvem."));
  GUARDADO(eu, const QString chave = co_await e.keyOf(p->id));
  QbSync cliente(p->baseUrl, chave);
  // The service's id of a message that came from the account.
  const QString prefixo = remoto + u':';
  // With the remote conversation "abc", the message id "abc:42" becomes "42"; an id without that
  // prefix is sent as it is.
  const QString idNoServico = item->mensagemId.startsWith(prefixo) ? item->mensagemId.mid(prefixo.size()) : item->mensagemId;
  QString falha;
  try {
    if (item->naNuvem()) {
      Json entrada = Json::object();
      entrada["message_id"] = json::u8(idNoServico);
      entrada["index"] = item->indice;
      Json itens = Json::array();
      itens.push_back(entrada);
      // The service deletes first and the library row changes afterwards, so a refused deletion
      // leaves the item marked as in the cloud.
      GUARDADO(eu, co_await cliente.deleteMedia(remoto, itens));
      const ItemDaBiblioteca local = *item;
      GUARDADO(eu, co_await e.db.atualizarStorageDaBiblioteca(local, std::nullopt, QStringLiteral("local"), std::nullopt));
    } else {
      const QString caminho = item->caminho;
      if (caminho.isEmpty() || !QFileInfo(caminho).isFile())
        co_return falhar(traduzir("O arquivo local não existe ou não é permitido na Biblioteca."));
      // The file is read on a worker thread so that a large one does not block the interface. A
      // file that cannot be opened gives empty bytes, which count as a failure below, as does an
      // empty file.
      auto leitura = QtConcurrent::run([caminho] {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
      });
      GUARDADO(eu, const QByteArray bytes = co_await leitura);
      if (bytes.isEmpty()) throw std::runtime_error("não consegui ler o arquivo");
      Json arquivo = Json::object();
      arquivo["name"] = json::u8(item->nome.isEmpty() ? QFileInfo(caminho).fileName() : item->nome);
      arquivo["mime"] = json::u8(item->mime);
      arquivo["base64"] = bytes.toBase64().toStdString();
      if (item->sensivel) arquivo["sensitive"] = true;
      const QString papel = item->origem == OrigemImagem::enviada ? QStringLiteral("user") : QStringLiteral("assistant");
      Json arquivos = Json::array();
      arquivos.push_back(arquivo);
      GUARDADO(eu, const Json r = co_await cliente.attachFiles(remoto, arquivos, papel, idNoServico));
      const auto subidos = r.is_object() ? r.find("uploaded") : r.end();
      // Each test guards the next, so `front()` is reached only on a filled array. The row is
      // marked "cloud" only once the reply also carries an id.
      if (subidos == r.end() || !subidos->is_array() || subidos->empty() || !subidos->front().is_object())
        throw std::runtime_error("a nuvem não confirmou o arquivo");
      const QString nuvem = json::comoTexto(subidos->front(), "id", QString());
      if (nuvem.isEmpty()) throw std::runtime_error("a nuvem não confirmou o arquivo");
      const std::optional<qint64> indiceRemoto = json::inteiroOpt(subidos->front(), "index");
      GUARDADO(eu, co_await e.db.atualizarStorageDaBiblioteca(*item, indiceRemoto, QStringLiteral("cloud"), nuvem));
    }
  } catch (const LlmException &x) {
    falha = x.mensagem;
  } catch (const std::exception &x) {
    falha = QString::fromUtf8(x.what());
  }
  // Both handlers only fill `falha`, so an empty text here means the change went through, and the
  // previous failure is then cleared.
  if (!falha.isEmpty()) co_return falhar(traduzir("Não consegui atualizar a nuvem: ") + falha);
  erro.reset();
  if (e.current && e.current->id == m.conversationId) {
    const QString aberta = e.current->id;
    GUARDADO(eu, const QList<Message> novas = co_await e.db.listMessages(aberta));
    // Checked again because another conversation may have been opened during the read; its
    // messages must not be replaced by these.
    if (e.current && e.current->id == aberta) e.messages = novas;
  }
  e.notifyListeners();
  co_return true;
}
