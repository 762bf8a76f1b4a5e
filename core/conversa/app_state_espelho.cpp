// The push side of conversation sync: a finished turn's conversation linked
// to its remote id, its attachments and the answer's pictures sent, its
// revision kept and its model sent; and an answer cut off here recovered
// from the account.
#include "core/conversa/app_state.h"
#include "core/conversa/sincronia.h"
#include "core/documentos/documentos.h"
#include "data/base/console.h"
#include "data/base/guarda.h"
#include "llm/llm_exception.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

namespace {

// After a turn, _finalizarEspelhoRemoto runs the steps in order: _vincularRemota finds the remote
// id the others need, then attachments, pictures and model are sent, and last comes a pull that
// was put off during the answer. Failures in sending are logged and leave the local copy in place,
// so one failed step does not stop the later ones. Waits can let the conversation change, so rows
// are read again before being written and current is tested before being touched.
// recuperarDoServidor goes the other way and replaces a cut-off last answer with the account's
// longer text.
QString textoDe(const std::exception &e) {
  if (const auto *l = dynamic_cast<const LlmException *>(&e)) return l->mensagem;
  return QString::fromUtf8(e.what());
}

// 20 × 1024 × 1024. A file of exactly this size still passes, since the tests refuse only what is
// larger.
constexpr qint64 kMaiorArquivo = 20971520;

// The file's bytes when it holds 1 byte to 20 MiB; none otherwise (the
// size is read before a byte is).
struct Lido {
  // Empty for a file too large, one that could not be opened and one with no bytes; the other two
  // fields tell the first two apart.
  QByteArray bytes;
  QString falha;
  bool grandeDemais = false;
};
// Callers run this through QtConcurrent, off their own thread, so it works from the path alone and
// reports by value.
Lido lerAte20MiB(const QString &caminho) {
  Lido l;
  const QFileInfo info(caminho);
  if (info.size() > kMaiorArquivo) {
    l.grandeDemais = true;
    return l;
  }
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) {
    l.falha = f.errorString();
    return l;
  }
  // Asks for one byte over the limit: a file that grew after its size was checked comes back as
  // 20971521 bytes and is refused, without reading the rest.
  l.bytes = f.read(kMaiorArquivo + 1);
  if (l.bytes.size() > kMaiorArquivo) {
    l.bytes.clear();
    l.grandeDemais = true;
  }
  return l;
}

} // namespace

// Returns the remote id, or none when there is no link or the lookup fails. An id the conversation
// already has is returned without asking the network.
QCoro::Task<std::optional<QString>> AppState::_vincularRemota(ProviderProfile perfil, Conversation conversa) {
  Guarda eu(this, std::optional<QString>());
  // Outside sync a link already held is still reported, but no new one is looked for.
  if (!perfil.qbSync || !conversa.sincroniza) {
    const QString proprio = conversa.remoteId.value_or(QString()).trimmed();
    co_return proprio.isEmpty() ? std::nullopt : std::optional<QString>(proprio);
  }
  const QString proprio = conversa.remoteId.value_or(QString()).trimmed();
  if (!proprio.isEmpty()) co_return proprio;
  try {
    GUARDADO(eu, const QString chave = co_await keyOf(perfil.id));
    QbSync cliente(perfil.baseUrl, chave);
    std::optional<QString> achado;
    try {
      auto pergunta = cliente.vinculo(conversa.id);
      GUARDADO(eu, achado = co_await pergunta);
    } catch (const std::exception &) {
      if (!eu) co_return std::nullopt;
      // A question that fails is treated as no link found, so nothing is written and the method
      // returns none.
      achado.reset();
    }
    if (!achado || achado->trimmed().isEmpty()) co_return std::nullopt;
    const QString remoto = achado->trimmed();
    // The argument is a copy from before the network wait. Read again, the conversation may be
    // gone, or may have been linked meanwhile, and then that link is the one returned.
    GUARDADO(eu, std::optional<Conversation> agora = co_await db.getConversation(conversa.id));
    if (!agora) co_return std::nullopt;
    const QString jaTem = agora->remoteId.value_or(QString()).trimmed();
    if (!jaTem.isEmpty()) co_return jaTem;
    GUARDADO(eu, const std::optional<Conversation> outra = co_await db.byRemoteId(remoto));
    // Another local conversation already holds this id. The two are joined, as writing the id here
    // as well would leave two copies of one remote conversation. The id is returned even if the
    // join was put off.
    if (outra && outra->id != agora->id) {
      auto juncao = _juntarDuplicadas(*agora, *outra, QStringLiteral("vinculo"), QStringLiteral("vinculo"));
      GUARDADO(eu, co_await juncao);
      co_return remoto;
    }
    agora->remoteId = remoto;
    agora->syncState = QStringLiteral("synced");
    // Saves the row just read, not the argument, so changes made during the lookup are not
    // overwritten.
    GUARDADO(eu, co_await gravarConversa(*agora));
    // The open conversation is a separate copy in memory; left without the link, it could later be
    // saved over the linked row.
    if (current && current->id == agora->id) {
      current->remoteId = remoto;
      current->syncState = QStringLiteral("synced");
    }
    GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
    vizinhos.conta.sincronizarEspaco();
    co_return remoto;
  } catch (const std::exception &e) {
    if (!eu) co_return std::nullopt;
    console::escrever(QStringLiteral("sync"), QStringLiteral("vínculo remoto falhou: ") + textoDe(e));
    co_return std::nullopt;
  }
}

// Works on its own copies of the conversation and the message, filling them in as the steps go on.
QCoro::Task<void> AppState::_finalizarEspelhoRemoto(ProviderProfile perfil, Conversation conversa, Message mensagem) {
  Guarda eu(this);
  // Only a turn of the account's own provider, in a conversation that
  // syncs, sends anything to the account.
  const std::optional<ProviderProfile> sp = syncProvider();
  if (!perfil.qbSync || !sp || sp->id != perfil.id || !conversa.sincroniza) co_return;
  auto vinculo = _vincularRemota(perfil, conversa);
  GUARDADO(eu, const std::optional<QString> remoto = co_await vinculo);
  // Without a remote id there is nowhere to send to, and the later steps are skipped too.
  if (!remoto || remoto->isEmpty()) co_return;
  conversa.remoteId = *remoto;
  try {
    GUARDADO(eu, const QString chave = co_await keyOf(perfil.id));
    QbSync cliente(perfil.baseUrl, chave);
    auto anexos = _subirAnexosRecentes(&cliente, conversa, *remoto);
    // Errors in sending attachments are caught inside that method, so the answer's pictures still
    // get their turn.
    GUARDADO(eu, co_await anexos);

    // imagens and sensiveis go in step: a picture that is skipped adds to neither, so entry k of
    // one belongs to entry k of the other.
    QStringList imagens;
    QList<bool> sensiveis;
    QList<qsizetype> posicoes;
    for (qsizetype i = 0; i < mensagem.parts.size(); ++i) {
      const ContentPart &p = mensagem.parts[i];
      if (p.type != u"image" || !p.path || p.path->isEmpty()) continue;
      const QString caminho = *p.path;
      auto leitura = QtConcurrent::run([caminho] { return lerAte20MiB(caminho); });
      GUARDADO(eu, const Lido lido = co_await leitura);
      // A picture too large, unreadable or empty is left out by itself; the others are still sent.
      if (lido.grandeDemais) {
        console::escrever(QStringLiteral("midia-sync"), QStringLiteral("nao li ") + caminho +
                                                            QStringLiteral(": maior que 20 MiB"));
        continue;
      }
      if (!lido.falha.isEmpty()) {
        console::escrever(QStringLiteral("midia-sync"), QStringLiteral("nao li ") + caminho + QStringLiteral(": ") +
                                                            lido.falha);
        continue;
      }
      if (lido.bytes.isEmpty()) continue;
      // Each picture goes as a data URL, labelled image/jpeg when the part has no type of its own.
      imagens << QStringLiteral("data:") + p.mime.value_or(QStringLiteral("image/jpeg")) + QStringLiteral(";base64,") +
                     QString::fromLatin1(lido.bytes.toBase64());
      sensiveis << p.sensitive;
      posicoes << i;
    }
    if (!imagens.isEmpty()) {
      try {
        auto envio = cliente.attachImages(*remoto, imagens, sensiveis);
        GUARDADO(eu, const QbConversation resposta = co_await envio);
        QList<QbCloudFile> arquivos;
        // Searched from the end, so the files come from the last assistant message, and only those
        // marked as images are taken.
        for (qsizetype k = resposta.messages.size() - 1; k >= 0; --k)
          if (resposta.messages[k].role == u"assistant") {
            for (const QbCloudFile &f : resposta.messages[k].files)
              if (f.image) arquivos << f;
            break;
          }
        qsizetype n = 0;
        for (qsizetype i = 0; i < mensagem.parts.size() && n < arquivos.size(); ++i) {
          ContentPart &p = mensagem.parts[i];
          if (p.type != u"image") continue;
          const QbCloudFile &f = arquivos[n++];
          ContentPart nova;
          nova.type = QStringLiteral("image");
          // The local path is kept beside the cloud id, so the part still points to the file on
          // this device.
          nova.path = p.path;
          nova.mime = p.mime ? p.mime : std::optional<QString>(f.mime);
          nova.remoteIndex = f.index;
          nova.cloudId = f.id;
          // A mark from either side is enough; the account's answer cannot clear one set here.
          nova.sensitive = p.sensitive || f.sensitive;
          nova.storage = QStringLiteral("cloud");
          nova.fonte = p.fonte;
          p = nova;
        }
        mensagem.updatedAt = nowMs();
        GUARDADO(eu, co_await gravarMensagem(mensagem));
        if (current && current->id == mensagem.conversationId) _colocarNoLugar(mensagem);
        // Suppose 5 is stored, another device made 6 and this send returns 7. Storing 7 now would
        // make the waiting pull think 6 was already here.
        if (!_puxadasAdiadas.contains(*remoto)) {
          GUARDADO(eu, co_await _guardarRevisao(conversa.id, resposta.revision));
          conversa.revision = resposta.revision;
        }
      } catch (const std::exception &e) {
        if (!eu) co_return;
        console::escrever(QStringLiteral("midia-sync"),
                          QStringLiteral("imagem ficou local, envio falhou: ") + textoDe(e));
      }
    }
  } catch (const std::exception &e) {
    if (!eu) co_return;
    console::escrever(QStringLiteral("sync"), QStringLiteral("espelho falhou: ") + textoDe(e));
  }
  // Read again because the steps above may have stored a newer revision, which the model's write
  // starts from. This is reached even after a failed send.
  GUARDADO(eu, const std::optional<Conversation> depois = co_await db.getConversation(conversa.id));
  if (depois) {
    auto modelo = _sincronizarModeloDaConversa(*depois);
    GUARDADO(eu, co_await modelo);
  }
  // A change announced while this turn answered was skipped: fetched now,
  // whatever the event's revision said.
  if (!_puxadasAdiadas.remove(*remoto)) co_return;
  // The turn's session may still be closing as its mirror ends.
  GUARDADO(eu, co_await _esperarRespostaEncerrar(conversa.id));
  try {
    GUARDADO(eu, const QString chave = co_await keyOf(perfil.id));
    QbSync cliente(perfil.baseUrl, chave);
    auto puxada = _puxarUma(perfil, &cliente, *remoto, 0);
    GUARDADO(eu, co_await puxada);
  } catch (const std::exception &e) {
    if (!eu) co_return;
    console::escrever(QStringLiteral("tempo-real"), QStringLiteral("nao puxei ") + *remoto + QStringLiteral(": ") + textoDe(e));
  }
}

// Sends the files of the last message of the person that are not yet in the cloud. The client
// belongs to the caller and must live until this task ends, which holds because the caller awaits
// it.
QCoro::Task<void> AppState::_subirAnexosRecentes(QbSync *cliente, Conversation conversa, QString remoto) {
  Guarda eu(this);
  try {
    GUARDADO(eu, const QList<Message> lista = co_await db.listMessages(conversa.id));
    qsizetype ultima = -1;
    for (qsizetype i = lista.size() - 1; i >= 0; --i)
      if (lista[i].role == u"user") {
        ultima = i;
        break;
      }
    if (ultima < 0) co_return;
    // A copy whose parts keep their positions until the end: the indices sent and those that come
    // back both refer to it.
    Message m = lista[ultima];
    Json arquivos = Json::array();
    QList<qsizetype> posicoes;
    for (qsizetype i = 0; i < m.parts.size(); ++i) {
      const ContentPart &p = m.parts[i];
      if (p.type != u"image" && p.type != u"doc") continue;
      // Parts already uploaded are passed over, so another turn does not send them twice.
      if (p.naNuvem()) continue;
      const QString caminho = p.path.value_or(QString()).trimmed();
      if (caminho.isEmpty() || !QFileInfo(caminho).isFile()) continue;
      QString nome = p.nome.value_or(QString()).trimmed();
      // The library's test below goes by name, so a part without one takes the name of its file.
      if (nome.isEmpty()) nome = QFileInfo(caminho).fileName();
      if (!Documentos::permitidoNaBiblioteca(nome)) continue;
      const qint64 tamanho = QFileInfo(caminho).size();
      // Refuses empty and oversized files before a read is started; the read checks the size
      // again, as the file may change in between.
      if (tamanho < 1 || tamanho > kMaiorArquivo) continue;
      auto leitura = QtConcurrent::run([caminho] { return lerAte20MiB(caminho); });
      GUARDADO(eu, const Lido lido = co_await leitura);
      if (lido.bytes.isEmpty()) continue;
      Json f = Json::object();
      f["name"] = json::u8(nome);
      f["mime"] = json::u8(p.mime.value_or(Documentos::mimeDe(nome)));
      f["base64"] = lido.bytes.toBase64().toStdString();
      // The part's position goes with the file so that the answer can name it: with text, a
      // refused picture and a document, the document is sent as 2, though it is the first file.
      f["client_index"] = qint64(i);
      arquivos.push_back(std::move(f));
      posicoes << i;
    }
    if (posicoes.isEmpty()) co_return;
    auto envio = cliente->attachFiles(remoto, arquivos, QStringLiteral("user"));
    GUARDADO(eu, const Json resposta = co_await envio);
    // An answer of another shape counts as no uploads, and the parts then stay local.
    const Json subidos = resposta.is_object() ? resposta.value("uploaded", Json::array()) : Json::array();
    if (subidos.is_array()) {
      for (size_t k = 0; k < subidos.size(); ++k) {
        const Json &o = subidos[k];
        if (!o.is_object()) continue;
        qsizetype pos = -1;
        const std::optional<qint64> ci = json::inteiroOpt(o, "client_index");
        // The position echoed by the account comes first. Without it the order of sending is used:
        // for k = 1 and positions 0 and 3, that is part 3.
        if (ci) pos = qsizetype(*ci);
        else if (qsizetype(k) < posicoes.size()) pos = posicoes[qsizetype(k)];
        // The position may come from the answer, so it is checked before it is used as an index.
        if (pos < 0 || pos >= m.parts.size()) continue;
        const QString nuvem = json::comoTexto(o, "id", QString());
        // Without an id the part could not be found in the cloud, so it stays as it was.
        if (nuvem.isEmpty()) continue;
        const std::optional<qint64> indice = json::inteiroOpt(o, "index");
        // Copied by value, because the slot it comes from is overwritten once the new part is
        // built.
        const ContentPart p = m.parts[pos];
        ContentPart n;
        n.path = p.path;
        n.remoteIndex = indice;
        n.cloudId = nuvem;
        n.storage = QStringLiteral("cloud");
        if (p.type == u"image") {
          n.type = QStringLiteral("image");
          n.mime = p.mime.value_or(QStringLiteral("image/jpeg"));
          n.sensitive = p.sensitive;
          n.fonte = p.fonte;
        } else {
          n.type = QStringLiteral("doc");
          n.mime = p.mime.value_or(QStringLiteral("application/octet-stream"));
          n.nome = p.nome ? p.nome : std::optional<QString>(QFileInfo(p.path.value_or(QString())).fileName());
          // The size known here first, then the one in the answer, then 0.
          n.tamanho = p.tamanho ? p.tamanho : std::optional<qint64>(json::inteiroOpt(o, "size").value_or(0));
          n.lido = p.lido;
          n.motivo = p.motivo;
        }
        m.parts[pos] = n;
      }
    }
    m.updatedAt = nowMs();
    GUARDADO(eu, co_await gravarMensagem(m));
    if (current && current->id == conversa.id) _colocarNoLugar(m);
    if (resposta.is_object() && resposta.contains("conversation") && resposta["conversation"].is_object()) {
      const std::optional<qint64> rev = json::inteiroOpt(resposta["conversation"], "revision");
      // A missing or zero revision leaves the stored one alone.
      if (rev && *rev > 0) {
        GUARDADO(eu, co_await _guardarRevisao(conversa.id, *rev));
      }
    }
  } catch (const std::exception &e) {
    if (!eu) co_return;
    console::escrever(QStringLiteral("arquivo-sync"), QStringLiteral("anexo ficou local: ") + textoDe(e));
  }
}

// Does nothing for a conversation that has no link, does not sync or is known to be absent from
// the server.
QCoro::Task<void> AppState::_sincronizarModeloDaConversa(Conversation conversa) {
  Guarda eu(this);
  const QString remoto = conversa.remoteId.value_or(QString()).trimmed();
  const std::optional<ProviderProfile> p = syncProvider();
  if (remoto.isEmpty() || !p || !conversa.sincroniza || remotaAusenteNoServidor(remoto)) co_return;
  try {
    GUARDADO(eu, const QString chave = co_await keyOf(p->id));
    // Shared by the two lambdas below, so the client lives as long as either of them does.
    auto cliente = std::make_shared<QbSync>(p->baseUrl, chave);
    const QString modelo = conversa.model;
    // The writing and the reading of the revision are handed over as functions, so
    // _patchComRevisao can call each when it needs to. It starts from the revision in the
    // conversation passed in.
    const EscritaComRevisao escrever = [cliente, remoto, modelo](std::optional<qint64> r) {
      return cliente->patchModel(remoto, modelo, r);
    };
    const std::function<QCoro::Task<qint64>()> lerRevisao = [cliente, remoto]() -> QCoro::Task<qint64> {
      auto leitura = cliente->get(remoto);
      const QbConversation atual = co_await leitura;
      co_return atual.revision;
    };
    auto regra = _patchComRevisao(remoto, escrever, conversa.revision, lerRevisao, QStringLiteral("motor"));
    GUARDADO(eu, const std::optional<QbConversation> r = co_await regra);
    // Not while a change skipped during the answer waits: the write's
    // revision covers it, and the pull that brings it would find nothing new.
    if (r && !_puxadasAdiadas.contains(remoto)) {
      GUARDADO(eu, co_await _guardarRevisao(conversa.id, r->revision));
    }
  } catch (const std::exception &e) {
    if (!eu) co_return;
    console::escrever(QStringLiteral("modelo-sync"), QStringLiteral("nao atualizei o motor remoto: ") + textoDe(e));
  }
}

// Returns true only when the last answer was replaced. It needs an open conversation with
// messages, a sync provider, no answer under way and an empty queue.
QCoro::Task<bool> AppState::recuperarDoServidor() {
  Guarda eu(this, false);
  const std::optional<ProviderProfile> p = syncProvider();
  if (!current || !p || streaming() || vizinhos.motor.tamanhoDaFila(current->id) > 0 || messages.isEmpty())
    co_return false;
  const Message ultima = messages.last();
  if (ultima.role != u"assistant") co_return false;
  SessaoDeConversa *s = sessao(current->id);
  // A cancelled answer qualifies only if the person did not stop it. With no session on record, it
  // counts as not stopped by them.
  const bool paradaPelaPessoa = s && s->cancelada;
  // A program that did not end in order leaves its answer blocked as
  // interrupted at start-up; without a record of actions to settle first,
  // it is an answer cut off like a failed one.
  const bool interrompida = ultima.status == u"blocked" && !ultima.execucao &&
                            ultima.error.value_or(QString()).startsWith(QStringLiteral("execucao_interrompida"));
  if (ultima.status != u"failed" && !interrompida && !(ultima.status == u"cancelled" && !paradaPelaPessoa))
    co_return false;
  // Kept to compare with current after the network waits, during which another conversation may be
  // opened.
  const Conversation c = *current;
  const QString proprio = c.remoteId.value_or(QString()).trimmed();
  if (!proprio.isEmpty() && remotaAusenteNoServidor(proprio)) co_return false;
  try {
    GUARDADO(eu, const QString chave = co_await keyOf(p->id));
    QbSync cliente(p->baseUrl, chave);
    std::optional<QString> remoto;
    if (!proprio.isEmpty()) {
      // A link held here saves the question to the account; otherwise one is looked up by the
      // local id.
      remoto = proprio;
    } else {
      try {
        auto pergunta = cliente.vinculo(c.id);
        GUARDADO(eu, remoto = co_await pergunta);
      } catch (const std::exception &) {
        if (!eu) co_return false;
        remoto.reset();
      }
    }
    if (!remoto || remoto->isEmpty()) co_return false;
    QbConversation r;
    // Carries the 404 out of the handler, since C++ does not allow co_await inside a catch block.
    bool naoHa = false;
    try {
      auto leitura = cliente.get(*remoto);
      GUARDADO(eu, r = co_await leitura);
    } catch (const LlmException &e) {
      // Only a 404 means the conversation is not there; other failures go on to the outer handler
      // and mark nothing.
      if (e.status != 404) throw;
      naoHa = true;
    }
    if (naoHa) {
      GUARDADO(eu, co_await _marcarRemotaAusente(*remoto));
      throw std::runtime_error("a conversa não existe no servidor");
    }
    // Points into r.messages, so r must stay unchanged while it is in use.
    const QbMessage *resposta = nullptr;
    for (qsizetype i = r.messages.size() - 1; i >= 0 && !resposta; --i)
      if (r.messages[i].role == u"assistant") resposta = &r.messages[i];
    if (!resposta) co_return false;
    const QString texto = resposta->content.trimmed();
    // The account's text must be strictly longer: 120 characters on both sides change nothing, 121
    // against 120 replaces. An answer already whole here is not rewritten.
    if (texto.isEmpty() || ultima.text().trimmed().size() >= texto.size()) co_return false;
    // The conversation or its last answer may have moved on meanwhile.
    if (!current || current->id != c.id || messages.isEmpty() || messages.last().id != ultima.id || streaming())
      co_return false;
    Message m = messages.last();
    // One text part takes the place of all the parts of the cut-off answer.
    m.parts = {ContentPart::text(texto)};
    m.status = QStringLiteral("completed");
    m.error.reset();
    m.updatedAt = nowMs();
    GUARDADO(eu, co_await gravarMensagem(m));
    _colocarNoLugar(m);
    if (proprio.isEmpty()) {
      // The link found on the way is kept. The row is read again so that only remoteId changes and
      // the older copy in c is not written back.
      GUARDADO(eu, std::optional<Conversation> guardada = co_await db.getConversation(c.id));
      if (guardada) {
        guardada->remoteId = *remoto;
        GUARDADO(eu, co_await gravarConversa(*guardada));
        if (current && current->id == c.id) current->remoteId = *remoto;
      }
    }
    notifyListeners();
    console::escrever(QStringLiteral("sync"), QStringLiteral("resposta recuperada do servidor"));
    co_return true;
  } catch (const std::exception &e) {
    if (!eu) co_return false;
    console::escrever(QStringLiteral("sync"), QStringLiteral("não consegui recuperar do servidor: ") + textoDe(e));
    co_return false;
  }
}
