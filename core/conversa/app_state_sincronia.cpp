// The pull side of conversation sync: the paged run with its retries, and
// one remote conversation applied here in one transaction.
#include "core/conversa/app_state.h"
#include "core/conversa/sincronia.h"
#include "core/conversa/traducao.h"
#include "core/documentos/documentos.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/base/console.h"
#include "data/registros/juncao_de_conversas.h"
#include "data/base/formatos.h"
#include "data/base/guarda.h"
#include "llm/contexto_interno.h"
#include "llm/imagens.h"
#include "llm/llm_exception.h"
#include "sync/regras_do_espaco.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <map>

namespace {

// Pulls the account's conversations down and rebuilds each as local rows. sincronizar reads pages,
// collects ids that are absent or out of date, fetches them in groups of kGrupo and hands each
// result to aplicarConversaDaConta, which queues work by remote id. _gravarRemotaUmaVez then finds
// the local match, rebuilds messages and media, and replaces the stored snapshot last. The
// sincronizando flag allows one run at a time. Ids that failed to download stay in syncFalhadas
// for a later run, and the retry timer waits longer after repeated failures, up to a limit.
constexpr int kGrupo = 6;

QString textoDe(const std::exception &e) {
  // LlmException carries its text in a field of its own, so it is tested for before falling back
  // to what().
  if (const auto *l = dynamic_cast<const LlmException *>(&e)) return l->mensagem;
  return QString::fromUtf8(e.what());
}

void log(const QString &texto) { console::escrever(QStringLiteral("sync"), texto); }

// One fetch of a group: the conversation, a 404, or another failure.
struct Busca {
  QString id;
  std::optional<QbConversation> conversa;
  // Kept apart from falha, because a 404 marks the conversation as absent while other failures are
  // tried again later.
  bool ausente = false;
  QString falha;
};

// A standard exception is stored in the result instead of leaving the coroutine, so one bad id
// does not lose the rest of its group.
QCoro::Task<Busca> buscar(std::shared_ptr<QbSync> cliente, QString id) {
  Busca b;
  b.id = id;
  try {
    auto pedido = cliente->get(id);
    QbConversation r = co_await pedido;
    b.conversa = std::move(r);
  } catch (const LlmException &e) {
    if (e.status == 404) b.ausente = true;
    else b.falha = e.mensagem;
  } catch (const std::exception &e) {
    b.falha = QString::fromUtf8(e.what());
  }
  co_return b;
}

// Six at the same time, all awaited before any is applied.
QCoro::Task<QList<Busca>> buscarGrupo(std::shared_ptr<QbSync> cliente, QStringList ids) {
  std::vector<QCoro::Task<Busca>> tarefas;
  tarefas.reserve(size_t(ids.size()));
  // Each task starts as it is created, so the whole group is in flight before the loop below
  // awaits the first. Results keep the order of ids.
  for (const QString &id : ids) tarefas.push_back(buscar(cliente, id));
  QList<Busca> r;
  for (auto &t : tarefas) {
    Busca b = co_await t;
    r << std::move(b);
  }
  co_return r;
}


} // namespace

// ------------------------------------------------------------------ run

QCoro::Task<int> AppState::sincronizar(int paginas) {
  // A second call while a run is going returns 0 at once. The flag goes up before the first
  // co_await, so two runs cannot both pass this test.
  if (sincronizando) co_return 0;
  const std::optional<ProviderProfile> provedor = syncProvider();
  if (!provedor) {
    erroSync = traduzir("Nenhum provedor com sincronização ativa.");
    notifyListeners();
    co_return 0;
  }
  Guarda eu(this, 0);
  const ProviderProfile p = *provedor;
  sincronizando = true;
  erroSync.reset();
  syncBaixadas = 0;
  syncPaginas = 0;
  // With paginas at 0 the page loop below does not run, but the total still shows 1.
  syncPaginasTotal = std::max(paginas, 1);
  notifyListeners();
  int falhas = 0;
  int aplicadas = 0;
  // Read once up front: the page loop compares with the previous successful run, and the new time
  // is stored only near the end.
  const qint64 lastSync = store.lastSync();
  bool falhou = false;
  try {
    GUARDADO(eu, const QString chave = co_await keyOf(p.id));
    auto cliente = std::make_shared<QbSync>(p.baseUrl, chave);
    // Eager: the first page travels while the workspace merges; its failure
    // is kept in the task and surfaces where it is awaited.
    auto primeira = cliente->list();
    // A failed workspace merge is logged and the run goes on, since conversations can still be
    // pulled without it.
    try {
      GUARDADO(eu, co_await vizinhos.conta.sincronizarEspaco());
    } catch (const std::exception &e) {
      log(QStringLiteral("espaço falhou: ") + textoDe(e));
    }
    GUARDADO(eu, QbPage pagina = co_await primeira);
    for (const QbDeletedConversation &d : pagina.deleted) {
      GUARDADO(eu, co_await aplicarExclusaoRemota(d));
    }

    // Applies fetched conversations in order; a new one shows a notice
    // while the window is behind others.
    const auto aplicarBuscas = [this, p](QList<Busca> buscas, QSet<QString> semCopia, bool doProjeto,
                                         int *aplicadas, int *falhas) -> QCoro::Task<void> {
      // The counters are pointers to locals of sincronizar; that works because each call is
      // awaited before the outer method goes on.
      Guarda eu(this);
      for (const Busca &b : buscas) {
        if (b.ausente) {
          GUARDADO(eu, co_await _marcarRemotaAusente(b.id));
          // A 404 is a final answer, so the id also leaves the retry set.
          syncFalhadas.remove(b.id);
          continue;
        }
        if (!b.falha.isEmpty()) {
          ++*falhas;
          syncFalhadas.insert(b.id);
          log((doProjeto ? QStringLiteral("nao baixei projeto ") : QStringLiteral("nao baixei ")) + b.id +
              QStringLiteral(": ") + b.falha);
          continue;
        }
        syncFalhadas.remove(b.id);
        if (!b.conversa) continue;
        const QbConversation &r = *b.conversa;
        // The project step works from bare ids, with no messageCount to test, so an empty
        // conversation can be dropped only here, after its fetch.
        if (doProjeto && r.messages.isEmpty()) continue;
        // New means that no local copy was found and the server sent no client id. The project
        // step passes an empty set, so its conversations raise no notice.
        const bool nova = semCopia.contains(r.id) && r.clientId.isEmpty();
        try {
          auto aplicacao = aplicarConversaDaConta(p, r);
          GUARDADO(eu, co_await aplicacao);
        } catch (const std::exception &e) {
          if (!eu) co_return;
          log(QStringLiteral("nao gravei ") + r.id + QStringLiteral(": ") + textoDe(e));
          continue;
        }
        ++*aplicadas;
        if (nova && !emPrimeiroPlano) {
          try {
            const QString titulo = r.title.trimmed().isEmpty() ? traduzir("Nova conversa da QB") : r.title.trimmed();
            const QString texto = r.messages.isEmpty() ? traduzir("Chegou uma conversa nova na sua conta.")
                                                       : r.messages.last().content.trimmed();
            avisarConversaNova(titulo, texto, sincronia::idDoAvisoDeConversaNova(r.id));
          } catch (const std::exception &e) {
            log(QStringLiteral("nao gravei ") + r.id + QStringLiteral(": ") + textoDe(e));
          }
        }
      }
    };

    // Step 6: conversations the workspace places in a project, absent here.
    {
      GUARDADO(eu, const QList<Conversation> locais = co_await db.listConversationsDaConta(contaDasConversas()));
      QStringList ids;
      for (const QString &id : espaco::idsDeProjetosAusentes(locais, pastasDaConta))
        if (!id.isEmpty() && !_idRemotoFoiApagado(id) && !remotaAusenteNoServidor(id)) ids << id;
      ids.sort();
      for (qsizetype i = 0; i < ids.size(); i += kGrupo) {
        auto grupo = buscarGrupo(cliente, ids.mid(i, kGrupo));
        GUARDADO(eu, QList<Busca> buscas = co_await grupo);
        auto aplicacao = aplicarBuscas(std::move(buscas), {}, true, &aplicadas, &falhas);
        GUARDADO(eu, co_await aplicacao);
        syncBaixadas = aplicadas;
        GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
      }
    }

    // Step 7: pages, newest changes first.
    QSet<QString> vistos;
    for (int n = 0; n < paginas; ++n) {
      if (n > 0) {
        // The cursor is known to be present: the end of the previous round leaves the loop when it
        // is missing or empty.
        auto pedido = cliente->list(*pagina.nextCursor);
        GUARDADO(eu, pagina = co_await pedido);
        for (const QbDeletedConversation &d : pagina.deleted) {
          GUARDADO(eu, co_await aplicarExclusaoRemota(d));
        }
      }
      QStringList candidatos;
      QSet<QString> semCopia;
      for (const QbConversation &c : pagina.conversations) {
        // Marked as seen before any skip, so the pass over old failures further down covers only
        // ids that no page brought.
        vistos.insert(c.id);
        GUARDADO(eu, co_await _desmarcarRemotaAusente(c.id));
        if (c.messageCount == 0) continue;
        if (_conversaRemotaFoiApagada(c)) continue;
        GUARDADO(eu, std::optional<Conversation> local = co_await _localDaRemota(c));
        if (local && !local->sincroniza) continue;
        // Fetched when absent, tied to another remote id, or older: local revision 4 against 5 is
        // fetched, 5 against 5 is not.
        if (!local || local->remoteId.value_or(QString()) != c.id || local->revision < c.revision) {
          if (!local) semCopia.insert(c.id);
          if (!candidatos.contains(c.id)) candidatos << c.id;
          continue;
        }
        // An up-to-date copy is not fetched, so its qb mark is set here directly, and on the open
        // conversation as well.
        if (!local->qb && conta && conta->qbMode && c.clientId.isEmpty()) {
          local->qb = true;
          GUARDADO(eu, co_await gravarConversa(*local));
          if (current && current->id == local->id) current->qb = true;
        }
      }
      for (qsizetype i = 0; i < candidatos.size(); i += kGrupo) {
        auto grupo = buscarGrupo(cliente, candidatos.mid(i, kGrupo));
        GUARDADO(eu, QList<Busca> buscas = co_await grupo);
        auto aplicacao = aplicarBuscas(std::move(buscas), semCopia, false, &aplicadas, &falhas);
        GUARDADO(eu, co_await aplicacao);
        syncBaixadas = aplicadas;
        GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
      }
      syncPaginas = n + 1;
      notifyListeners();
      if (sincronia::paginaAlcancouUltimoSync(pagina.conversations, lastSync)) break;
      if (!pagina.hasMore || !pagina.nextCursor || pagina.nextCursor->isEmpty()) break;
    }

    // What an earlier run could not fetch, beyond the pages read now.
    QStringList pendentes;
    // Copied out first, because applying a group inserts ids into syncFalhadas and removes them
    // while these groups are being worked through.
    for (const QString &id : std::as_const(syncFalhadas))
      if (!vistos.contains(id)) pendentes << id;
    for (qsizetype i = 0; i < pendentes.size(); i += kGrupo) {
      QStringList ids;
      QSet<QString> semCopia;
      for (const QString &id : pendentes.mid(i, kGrupo)) {
        // An id deleted since its failure is dropped from the retries instead of being fetched.
        if (_idRemotoFoiApagado(id)) {
          syncFalhadas.remove(id);
          continue;
        }
        GUARDADO(eu, const std::optional<Conversation> local = co_await db.byRemoteId(id));
        if (!local) semCopia.insert(id);
        ids << id;
      }
      auto grupo = buscarGrupo(cliente, ids);
      GUARDADO(eu, QList<Busca> buscas = co_await grupo);
      auto aplicacao = aplicarBuscas(std::move(buscas), semCopia, false, &aplicadas, &falhas);
      GUARDADO(eu, co_await aplicacao);
      syncBaixadas = aplicadas;
      GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
    }

    try {
      auto guarda = conferirDuplicadas(cliente.get());
      GUARDADO(eu, co_await guarda);
    } catch (const std::exception &e) {
      if (!eu) co_return 0;
      log(QStringLiteral("guarda das duplicadas falhou: ") + textoDe(e));
    }

    // The sync time moves forward only when no download is outstanding, so a later run can still
    // page back over the changes this one left out.
    if (falhas > 0 || !syncFalhadas.isEmpty()) {
      erroSync = traduzir("Algumas conversas não responderam e serão tentadas de novo.");
      _agendarNovaSync();
    } else {
      GUARDADO(eu, co_await store.setLastSync(QDateTime::currentMSecsSinceEpoch()));
      _syncDeuCerto();
    }
    GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
    // The open conversation is loaded again, so that it shows the rows this run may have replaced.
    if (current) {
      const QString aberta = current->id;
      GUARDADO(eu, co_await openConversation(aberta, false));
    }
  } catch (const std::exception &e) {
    if (!eu) co_return 0;
    falhou = true;
    // Kept as a pointer so the helpers below can examine the original exception, not just its
    // text.
    const std::exception_ptr erro = std::current_exception();
    try {
      log(QStringLiteral("falhou (") + QUrl(p.baseUrl).host() + QStringLiteral("): ") + textoDe(e));
      erroSync = textoDaFalhaDeSync(erro);
      if (falhaDeRede(erro)) marcarFalhaDeRede();
      _agendarNovaSync();
    } catch (...) {
      // The flag must come down even if reporting the failure throws; left up, later runs would
      // all return 0.
      sincronizando = false;
      notifyListeners();
      throw;
    }
  }
  (void)falhou;
  sincronizando = false;
  notifyListeners();
  co_return aplicadas;
}

// ------------------------------------------------------------------ retries

void AppState::_agendarNovaSync() {
  // Dropping the old timer keeps at most one retry pending, and none when there is no provider.
  _timerSync.reset();
  const std::optional<ProviderProfile> p = syncProvider();
  if (!p) return;
  static constexpr int kEsperas[] = {10, 30, 60, 120, 300};
  // The first failure waits 10 s, the second 30 s, and from the fifth on the wait is 300 s, since
  // the index stops at 4 while the count keeps growing.
  const int i = std::clamp(tentativaSync, 0, 4);
  ++tentativaSync;
  const QString lembrado = p->id;
  QPointer<AppState> eu(this);
  _timerSync = _temporizacao(std::chrono::seconds(kEsperas[i]), false, [eu, lembrado] {
    if (!eu) return;
    const std::optional<ProviderProfile> agora = eu->syncProvider();
    // The provider may have changed while the timer ran. A retry meant for the old one, or one
    // that would land on top of a run in progress, is dropped.
    if (!agora || agora->id != lembrado || eu->sincronizando) return;
    eu->sincronizar(2);
  });
}

void AppState::_syncDeuCerto() {
  _esquecerNovaSync();
  marcarRedeOk();
}

// Clears timer, count and error together, so the next failure starts again at the 10 s wait.
void AppState::_esquecerNovaSync() {
  _timerSync.reset();
  tentativaSync = 0;
  erroSync.reset();
}

// Acts only when an error is still recorded. tentativaSync is left as it is, so another failure
// goes on to the longer wait instead of starting over.
void AppState::tentarSyncPendenteAoVoltar() {
  if (!erroSync || sincronizando || !syncProvider()) return;
  _timerSync.reset();
  sincronizar(2);
}

// ------------------------------------------------------------------ one conversation

QCoro::Task<void> AppState::aplicarConversaDaConta(ProviderProfile perfil, QbConversation remota) {
  // Applications of the same remote id run one after another. Each stores its own Conclusao before
  // waiting on the one it found: with calls A, B and C, B waits for A and C waits for B, so two
  // snapshots of one conversation are not written at the same time.
  Guarda eu(this);
  const QString id = remota.id;
  std::shared_ptr<Conclusao> anterior;
  const auto antes = aplicacoesEmCurso.find(id);
  if (antes != aplicacoesEmCurso.end()) anterior = antes->second;
  auto minha = std::make_shared<Conclusao>();
  aplicacoesEmCurso[id] = minha;
  if (anterior) {
    GUARDADO(eu, co_await anterior->esperar());
  }
  std::exception_ptr falha;
  try {
    auto vez = _gravarRemotaUmaVez(std::move(perfil), std::move(remota));
    GUARDADO(eu, co_await vez);
  } catch (...) {
    // Held back rather than thrown at once: whoever waits on this application must be released
    // first, or it would keep waiting.
    falha = std::current_exception();
  }
  if (!eu) co_return;
  minha->completar();
  const auto fim = aplicacoesEmCurso.find(id);
  // A later call may have put its own entry here, so only the last in line removes it.
  if (fim != aplicacoesEmCurso.end() && fim->second == minha) aplicacoesEmCurso.erase(fim);
  if (falha) std::rethrow_exception(falha);
}

QCoro::Task<std::optional<Conversation>> AppState::_localDaRemota(QbConversation remota) {
  // Looks by remote id first, then by the client id the server sent, or for a pending twin when
  // there is no client id. An empty result leads the caller to create a new local conversation.
  Guarda eu(this, std::optional<Conversation>());
  GUARDADO(eu, const std::optional<Conversation> achada = co_await db.byRemoteId(remota.id));
  if (!achada) {
    if (remota.clientId.isEmpty()) {
      auto gemea = _gemeaPendente(remota);
      GUARDADO(eu, std::optional<Conversation> g = co_await gemea);
      co_return g;
    }
    GUARDADO(eu, const std::optional<Conversation> daqui = co_await db.getConversation(remota.clientId));
    if (!daqui || !daqui->sincroniza) co_return std::nullopt;
    const QString r = daqui->remoteId.value_or(QString()).trimmed();
    // A local conversation already tied to another remote id cannot be claimed: "r1" here with
    // "r2" arriving gives no match, while a blank remote id still can.
    if (!r.isEmpty() && r != remota.id) co_return std::nullopt;
    // Another account's conversation is never taken for this one's.
    if (!daqui->conta.isEmpty() && daqui->conta != contaDasConversas()) co_return std::nullopt;
    co_return daqui;
  }
  // The remote id and the client id point to two different local conversations. If the second may
  // be a pending twin, the two are joined and the one that remains is used; otherwise the match by
  // remote id stands.
  if (!remota.clientId.isEmpty() && remota.clientId != achada->id) {
    GUARDADO(eu, const std::optional<Conversation> outra = co_await db.getConversation(remota.clientId));
    if (outra && podeSerGemeaPendente(*outra, contaDasConversas())) {
      auto juncao = _juntarDuplicadas(*outra, *achada, QStringLiteral("chegada"), QStringLiteral("client_id"));
      GUARDADO(eu, std::optional<Conversation> ficou = co_await juncao);
      if (ficou) co_return ficou;
    }
  }
  co_return achada;
}

namespace {

// The parts a remote message brings, by index.
struct Materiais {
  AppState *estado;
  ProviderProfile perfil;
  // Stays null until a message with files needs it, so a conversation without files does not read
  // the key.
  std::shared_ptr<QbSync> cliente;
  std::chrono::milliseconds silencio;
};

bool ehImagemPeloNome(const QString &nome) {
  const QString ext = QFileInfo(nome).suffix().toLower();
  return QStringList{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp"),
                     QStringLiteral("gif")}
      .contains(ext);
}

// A stored path can outlive its file, so it counts only while a regular file is really there.
bool existeArquivo(const std::optional<QString> &caminho) {
  return caminho && !caminho->isEmpty() && QFileInfo(*caminho).isFile();
}

// Builds the parts in an ordered map keyed by media index, so pictures, files, deletions and local
// leftovers, which come from separate lists, end up in index order. On the same key a later step
// replaces an earlier one. A picture or file that fails is logged and left out, and the rest of
// the message still goes through.
QCoro::Task<std::map<qint64, ContentPart>> partesDaMensagem(Materiais *m, QbMessage r, std::optional<Message> local) {
  std::map<qint64, ContentPart> mapa;
  // Inline pictures.
  for (qsizetype j = 0; j < r.images.size(); ++j) {
    if (!sincronia::imagemEmLinhaAceita(r.images[j])) continue;
    std::optional<ImagemSalva> salva;
    try {
      auto guarda = cachearImagemRemota(r.images[j]);
      salva = co_await guarda;
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("biblioteca"), QStringLiteral("nao materializei imagem: ") + textoDe(e));
    }
    if (!salva) continue;
    ContentPart c;
    c.type = QStringLiteral("image");
    c.path = salva->caminho;
    c.mime = salva->mime;
    // Falls back to the position when the server sent fewer indexes than pictures: with indexes
    // [4], picture 0 gets 4 and picture 1 gets 1.
    c.remoteIndex = j < r.imageIndexes.size() ? r.imageIndexes[j] : j;
    c.sensitive = j < r.imageSensitive.size() && r.imageSensitive[j];
    mapa[*c.remoteIndex] = c;
  }
  // Files.
  QSet<QString> usadas;
  QSet<QString> usadasComoCopia;
  const QList<ContentPart> partesLocais = local ? local->parts : QList<ContentPart>();
  for (const QbCloudFile &f : r.files) {
    if (f.video) {
      const QString videoId = json::comoTexto(*f.video, "id", QString());
      bool jaTem = false;
      for (const ContentPart &p : partesLocais)
        if (p.type == u"video_gerado" && p.texto.value_or(QString()) == videoId) jaTem = true;
      // A video already here is not rebuilt from the server's data; the local part is put back at
      // the end of this method.
      if (jaTem) continue;
      ContentPart c;
      c.type = QStringLiteral("video_gerado");
      c.texto = videoId;
      c.motivo = json::qtexto(infoDoVideoSincronizado(*f.video, f));
      c.mime = QStringLiteral("video/mp4");
      c.sensitive = f.sensitive;
      mapa[f.index] = c;
      continue;
    }
    try {
      std::optional<QString> caminho;
      bool sensivelLocal = false;
      std::optional<QString> fonte;
      // The first choice is a local part with the same cloud id and its file on disk. It saves the
      // download and keeps the local sensitive mark and source.
      for (const ContentPart &p : partesLocais)
        if (p.cloudId.value_or(QString()) == f.id && !f.id.isEmpty() && existeArquivo(p.path)) {
          caminho = p.path;
          sensivelLocal = p.sensitive;
          fonte = p.fonte;
          usadasComoCopia.insert(*p.path);
          break;
        }
      if (!caminho && f.image) {
        // The second choice, for pictures only, is a local copy matched with the help of the file
        // size. usadas passes along the paths already claimed this way, so that two remote
        // pictures do not take the same local file.
        const std::optional<ContentPart> copia = copiaLocalDaMesmaImagem(partesLocais, usadas, f.size);
        if (copia) {
          caminho = copia->path;
          sensivelLocal = copia->sensitive;
          fonte = copia->fonte;
          usadas.insert(*copia->path);
          usadasComoCopia.insert(*copia->path);
        }
      }
      if (!caminho) {
        // Only a checked cloud id with an allowed name is ever stored.
        if (!sincronia::arquivoDaNuvemAceito(f) || !Documentos::permitidoNaBiblioteca(f.name))
          throw std::runtime_error("arquivo da nuvem inválido");
        auto baixa = m->cliente->downloadFile(f.id, m->silencio);
        const QByteArray bytes = co_await baixa;
        auto guarda = Documentos::guardarDaNuvem(bytes, f.id, f.name, pastaDaBiblioteca(QStringLiteral("nuvem")));
        const QString salvo = co_await guarda;
        caminho = salvo;
      }
      ContentPart c;
      c.path = caminho;
      c.mime = f.mime;
      c.remoteIndex = f.index;
      c.cloudId = f.id;
      // Sensitive on either side stays sensitive, so a local mark is not lost because the server
      // lacks it.
      c.sensitive = sensivelLocal || f.sensitive;
      c.storage = QStringLiteral("cloud");
      c.nome = f.name;
      if (f.image && ehImagemPeloNome(f.name)) {
        c.type = QStringLiteral("image");
        if (fonte && !fonte->isEmpty()) c.fonte = fonte;
      } else {
        c.type = QStringLiteral("doc");
        c.tamanho = f.size;
        auto leitura = Documentos::ler(*caminho);
        const LeituraDoc lido = co_await leitura;
        // The text read is kept beside the file, as "a.pdf.txt" next to "a.pdf". A document that
        // gave a motivo or only blank text gets no such file.
        if (!lido.motivo && !lido.texto.trimmed().isEmpty()) {
          auto escrita = ArquivoAtomico::gravarBytes(*caminho + QStringLiteral(".txt"), lido.texto.toUtf8());
          co_await escrita;
        }
        c.lido = lido.ok();
        c.motivo = lido.motivo;
      }
      mapa[f.index] = c;
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("biblioteca"), QStringLiteral("nao materializei ") + f.id + QStringLiteral(": ") +
                                                          textoDe(e));
    }
  }
  // Runs after pictures and files, so a deletion replaces whatever part already sits at that
  // index.
  for (qint64 i : r.deletedMedia) {
    ContentPart c;
    c.type = QStringLiteral("media_deleted");
    mapa[i] = c;
  }
  if (local) {
    const auto midia = [](const ContentPart &p) { return p.type == u"image" || p.type == u"doc"; };
    // Its remote index, else its position among the media parts.
    qint64 pos = 0;
    for (const ContentPart &p : partesLocais) {
      if (!midia(p)) continue;
      // pos counts each media part, even those skipped below, so the fallback key follows the
      // message's own order: without remote indexes, a skipped first part still leaves key 1 to
      // the second.
      const qint64 chave = p.remoteIndex.value_or(pos);
      ++pos;
      if (p.naNuvem()) continue;
      // This file already came back as a cloud part above; adding it again would show it twice.
      if (p.path && usadasComoCopia.contains(*p.path)) continue;
      mapa[chave] = p;
    }
    // Nothing was gathered, for instance because the downloads failed, so the local media is kept,
    // cloud parts included, rather than leaving the message without it.
    if (mapa.empty()) {
      pos = 0;
      for (const ContentPart &p : partesLocais) {
        if (!midia(p)) continue;
        mapa[p.remoteIndex.value_or(pos)] = p;
        ++pos;
      }
    }
    // Local videos take keys from -1000 up, so two of them get -1000 and -999. That keeps them
    // clear of indexes counted from 0 and places them first in the map.
    qint64 v = 0;
    for (const ContentPart &p : partesLocais)
      if (p.type == u"video_gerado") mapa[-1000 + v++] = p;
  }
  co_return mapa;
}

} // namespace

void AppState::_reaplicarQuandoLivre(ProviderProfile perfil, QString remoteId, QString localId) {
  // One deferred pull per remote id is enough, because it asks for the conversation afresh instead
  // of reusing the snapshot that was put off.
  if (reaplicacoesAdiadas.contains(remoteId)) return;
  reaplicacoesAdiadas.insert(remoteId);
  // The values are parameters, not captures, so they live in the coroutine's frame after this
  // method returns. eu is tested again after the waits because the state may be gone by then.
  [](QPointer<AppState> eu, ProviderProfile perfil, QString remoteId, QString localId) -> QCoro::Task<void> {
    try {
      auto espera = eu->_esperarLivres({localId}, eu->esperaDaReaplicacao);
      co_await espera;
      if (!eu) co_return;
      auto chave = eu->keyOf(perfil.id);
      const QString k = co_await chave;
      if (!eu) co_return;
      QbSync cliente(perfil.baseUrl, k);
      auto puxada = eu->_puxarUma(perfil, &cliente, remoteId, 0);
      co_await puxada;
    } catch (const std::exception &e) {
      log(QStringLiteral("retrato adiado falhou: ") + textoDe(e));
    }
    if (eu) eu->reaplicacoesAdiadas.remove(remoteId);
  }(QPointer<AppState>(this), perfil, remoteId, localId);
}

QCoro::Task<void> AppState::_gravarRemotaUmaVez(ProviderProfile perfil, QbConversation remota) {
  Guarda eu(this);
  if (_conversaRemotaFoiApagada(remota)) co_return;
  GUARDADO(eu, co_await _desmarcarRemotaAusente(remota.id));
  auto busca = _localDaRemota(remota);
  GUARDADO(eu, const std::optional<Conversation> L = co_await busca);
  if (L && !L->sincroniza) co_return;
  // The local copy is at least as new, so there is nothing to write. This also ends a queued
  // application whose revision the one before it already stored.
  if (L && L->remoteId.value_or(QString()) == remota.id && L->revision >= remota.revision) co_return;
  // Replacing the snapshot now would change the messages under an answer still being written, so
  // the work is put off until the session is free.
  if (L && _conversaOcupada(L->id)) {
    log(remota.id + QStringLiteral(" respondendo agora; retrato adiado"));
    _reaplicarQuandoLivre(perfil, remota.id, L->id);
    co_return;
  }

  Conversation c;
  // Reusing the local id makes the snapshot replace that conversation; a new id is made only when
  // no match was found.
  c.id = L ? L->id : newId();
  c.projeto = L ? L->projeto : pastasDaConta.value(remota.id);
  c.qb = (L && L->qb) || qbDaConta.contains(remota.id) || (podeQb() && remota.clientId.isEmpty());
  c.title = remota.title;
  c.revision = remota.revision;
  c.remoteId = remota.id;
  c.syncState = QStringLiteral("synced");
  // Remote times are in seconds and local ones in milliseconds: 50 becomes 50000.
  c.createdAt = remota.createdAt * 1000;
  c.updatedAt = remota.updatedAt * 1000;
  c.providerId = L ? L->providerId : perfil.id;
  if (L && !L->model.trimmed().isEmpty()) c.model = L->model;
  else if (!remota.model.isEmpty()) c.model = remota.model;
  else c.model = perfil.model;
  // The conversation is rebuilt from blank, so local choices must be copied over or the
  // replacement would lose them. The remote pin counts only for a conversation that is new here.
  if (L) {
    c.systemPrompt = L->systemPrompt;
    c.temperature = L->temperature;
    c.tituladaPorIa = L->tituladaPorIa;
    c.thinking = L->thinking;
    c.web = L->web;
    c.webMode = L->webMode;
    c.vision = L->vision;
    c.sincroniza = L->sincroniza;
    c.pinned = L->pinned;
  } else {
    c.pinned = remota.pinned;
  }
  c.codigo = espaco::codigoCanonico(c.qb, c.projeto);
  c.conta = contaDasConversas();
  c.origem = sincronia::origemAoReconstruir(L ? L->origem : QString(), remota.origem);
  c.origemRemota = sincronia::origemRemotaAoReconstruir(remota.clientId, c.id, remota.id,
                                                       L ? L->origemRemota : QString());

  GUARDADO(eu, const QList<Message> guardadas = co_await db.listMessages(c.id));
  sincronia::MedidoLocal medido(guardadas);
  Materiais materiais{this, perfil, nullptr, silencioDoDownload};
  QList<Message> novas;
  for (qsizetype i = 0; i < remota.messages.size(); ++i) {
    const QbMessage &rm = remota.messages[i];
    if (mensagemDeContextoInterno(rm.content)) continue;
    if (rm.content.trimmed().isEmpty() && rm.images.isEmpty() && rm.files.isEmpty() && rm.deletedMedia.isEmpty())
      continue;
    // Built from both remote ids, so the same message gets the same id on each pull and can be
    // matched with its stored row.
    const QString id = remota.id + u':' + rm.id;
    const QString role = rm.role == u"assistant" ? QStringLiteral("assistant") : QStringLiteral("user");
    const Message *casada = medido.casar(id, role);
    std::optional<Message> local;
    if (casada) local = *casada;
    if (!rm.files.isEmpty() && !materiais.cliente) {
      GUARDADO(eu, const QString chave = co_await keyOf(perfil.id));
      materiais.cliente = std::make_shared<QbSync>(perfil.baseUrl, chave);
    }
    auto coleta = partesDaMensagem(&materiais, rm, local);
    GUARDADO(eu, const std::map<qint64, ContentPart> mapa = co_await coleta);
    QStringList fontes;
    for (const auto &[k, parte] : mapa)
      if (parte.fonte && !parte.fonte->isEmpty()) fontes << *parte.fonte;
    const QString texto = sincronia::textoDaMensagemRemota(rm.content, !mapa.empty(), fontes);
    Message m;
    m.conversationId = c.id;
    m.id = id;
    m.role = role;
    if (!texto.isEmpty()) m.parts << ContentPart::text(texto);
    for (const auto &[k, parte] : mapa) m.parts << parte;
    // Adding the position keeps messages of the same second in order: at second 50, positions 2
    // and 3 give 50002 and 50003. A message without a time of its own takes the conversation's.
    m.createdAt = i + (rm.createdAt >= 1 ? rm.createdAt * 1000 : remota.createdAt * 1000);
    m.updatedAt = remota.updatedAt * 1000;
    m.model = rm.model;
    m.sources = rm.sources;
    m.status = QStringLiteral("completed");
    m.syncState = QStringLiteral("synced");
    Message *ptr = local ? &*local : nullptr;
    sincronia::preservarMetadadosLocais(m, ptr);
    novas << std::move(m);
  }

  // A long application may have seen a turn start, a deletion or a newer
  // copy meanwhile.
  if (_conversaOcupada(c.id)) {
    log(remota.id + QStringLiteral(" respondendo agora; retrato adiado"));
    _reaplicarQuandoLivre(perfil, remota.id, c.id);
    co_return;
  }
  if (_conversaRemotaFoiApagada(remota)) co_return;
  GUARDADO(eu, const std::optional<Conversation> agora = co_await db.getConversation(c.id));
  if (agora && !agora->sincroniza) co_return;
  if (agora && agora->remoteId.value_or(QString()) == remota.id && agora->revision >= remota.revision) co_return;
  if (apagada(c.id)) co_return;
  // Conversation and messages go in together, after the media has been gathered, so leaving at one
  // of the checks above stores no half-built snapshot.
  GUARDADO(eu, co_await db.replaceConversationSnapshot(c, novas));
}
