// The folder and conversation actions of the list and the chat page. Each
// stores its change here first; those that move folders or a
// conversation's folder start the workspace merge without waiting for it.
#include "core/conversa/app_state.h"

#include "core/conversa/traducao.h"
#include "data/base/console.h"
#include "data/base/guarda.h"
#include "llm/llm_exception.h"
#include "sync/ausentes_no_servidor.h"
#include "sync/regras_do_espaco.h"

#include <algorithm>

using espaco::Carimbos;

namespace {

// Nobody waits for this task, so a failure has to end in the log here. The function is passed as a
// parameter because a coroutine keeps its parameters in its own frame; a capture would be gone
// with the temporary lambda at the first suspension.
void soltarEspaco(AppState &s) {
  [](std::function<QCoro::Task<void>()> passo) -> QCoro::Task<void> {
    try {
      co_await passo();
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("espaco"), QStringLiteral("nao sincronizei: ") + QString::fromUtf8(e.what()));
    }
  }(s.vizinhos.conta.sincronizarEspaco);
}

// Sorts by character code, with capitals before small letters: "Zeta" comes before "alfa". "Casa"
// and "casa" are two names and both stay.
QStringList ordenados(QStringList l) {
  l.removeDuplicates();
  std::sort(l.begin(), l.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseSensitive) < 0; });
  return l;
}

FiltroDeConversas daPasta(const QString &pasta) {
  FiltroDeConversas f;
  f.projetos = QStringList{pasta};
  return f;
}

} // namespace

QCoro::Task<void> AppState::criarPasta(QString nome) {
  Guarda eu(this);
  nome = nome.trimmed();
  QStringList pastas = store.pastas();
  if (nome.isEmpty() || pastas.contains(nome)) co_return;
  pastas << nome;
  GUARDADO(eu, co_await store.setPastas(pastas));
  Carimbos em = store.pastasEm();
  const Carimbos apagadas = store.pastasApagadas();
  // The deletion stamp of the same name goes along if there is one, so that creating a deleted
  // folder again is stamped with its deletion in view.
  em.insert(nome, espaco::carimboDeCriacao(_agoraSeg(), apagadas.contains(nome) ? std::optional<qint64>(apagadas.value(nome))
                                                                                : std::nullopt));
  GUARDADO(eu, co_await store.setPastasEm(em));
  if (agrupamento != QLatin1String("projeto")) {
    agrupamento = QStringLiteral("projeto");
    GUARDADO(eu, co_await store.setAgrupamento(agrupamento));
  }
  GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
  notifyListeners();
  soltarEspaco(*this);
}

// Moves the conversations first, and then what is kept under the folder's name: list, order,
// collapsed group, stamps and known project. If para already exists, the two folders become one.
// Blank or equal names change nothing.
QCoro::Task<void> AppState::renomearPasta(QString de, QString para) {
  Guarda eu(this);
  de = de.trimmed();
  para = para.trimmed();
  if (de.isEmpty() || para.isEmpty() || de == para) co_return;
  // Every stored conversation of the folder, not only the listed ones: a
  // conversation left behind would sit in a folder that no longer exists.
  GUARDADO(eu, const QList<Conversation> dentro = co_await db.listConversations(daPasta(de)));
  for (const Conversation &lida : dentro) {
    std::optional<Conversation> c;
    // The open conversation is taken from memory, which may be ahead of the database. The others
    // are read again because time passes between the listing and their turn.
    if (current && current->id == lida.id) {
      c = current;
    } else {
      GUARDADO(eu, c = co_await db.getConversation(lida.id));
    }
    // Between the listing and this turn a conversation can be moved or deleted. Writing it anyway
    // would undo the move or bring the deleted one back.
    if (!c || c->projeto != de || apagada(c->id)) continue;
    c->projeto = para;
    c->updatedAt = nowMs();
    if (current && current->id == c->id) {
      current->projeto = para;
      current->updatedAt = c->updatedAt;
    }
    GUARDADO(eu, co_await gravarConversa(*c));
  }
  QStringList pastas = store.pastas();
  pastas.removeAll(de);
  if (!pastas.contains(para)) pastas << para;
  GUARDADO(eu, co_await store.setPastas(ordenados(pastas)));
  QStringList ordem = store.ordemPastas();
  // The name is replaced where it stands, so the folder keeps its position. If para was listed
  // too, the first place wins: "a", "b", "c" with "a" renamed to "c" becomes "c", "b".
  if (ordem.contains(de)) {
    for (QString &n : ordem)
      if (n == de) n = para;
    ordem.removeDuplicates();
    GUARDADO(eu, co_await store.setOrdemPastas(ordem));
  }
  QStringList recolhidos = store.gruposRecolhidos();
  // Collapsed groups are stored as "p:" plus the folder's name, so the key has to follow the new
  // name for the group to stay collapsed.
  if (recolhidos.contains(QStringLiteral("p:") + de)) {
    recolhidos.removeAll(QStringLiteral("p:") + de);
    recolhidos << QStringLiteral("p:") + para;
    GUARDADO(eu, co_await store.setGruposRecolhidos(recolhidos));
    gruposRecolhidos = recolhidos;
  }
  // The old name is stamped deleted and the new one created: otherwise the
  // old one, still in the account's folders, comes back empty at the next
  // merge.
  const qint64 agora = _agoraSeg();
  Carimbos em = store.pastasEm();
  Carimbos apagadas = store.pastasApagadas();
  apagadas.insert(de, espaco::carimboDeExclusao(agora, em.contains(de) ? std::optional<qint64>(em.value(de)) : std::nullopt));
  em.insert(para, espaco::carimboDeCriacao(agora, apagadas.contains(para) ? std::optional<qint64>(apagadas.value(para))
                                                                           : std::nullopt));
  GUARDADO(eu, co_await store.setPastasApagadas(apagadas));
  GUARDADO(eu, co_await store.setPastasEm(em));
  // A folder can exist without a known project, so the project is renamed only if one carries the
  // old name.
  const QList<ProjetoConhecido> recentes = vizinhos.projetos.projetosRecentes();
  if (std::any_of(recentes.begin(), recentes.end(), [&de](const ProjetoConhecido &p) { return p.nome == de; })) {
    GUARDADO(eu, co_await vizinhos.projetos.renomearProjeto(de, para));
  }
  GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
  soltarEspaco(*this);
  notifyListeners();
}

QCoro::Task<void> AppState::reordenarPastas(QStringList nomes) {
  Guarda eu(this);
  GUARDADO(eu, co_await store.setOrdemPastas(nomes));
  // One stamp covers the order as a whole, not each folder, so it is renewed with each reordering.
  GUARDADO(eu, co_await store.setOrdemPastasEm(_agoraSeg()));
  GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
  notifyListeners();
  soltarEspaco(*this);
}

QCoro::Task<int> AppState::conversasNaPasta(QString nome) {
  nome = nome.trimmed();
  if (nome.isEmpty()) co_return 0;
  Guarda eu(this, 0);
  GUARDADO(eu, const QList<Conversation> dentro = co_await db.listConversations(daPasta(nome)));
  int n = 0;
  // A conversation marked deleted may still have its row: of 3 rows with 1 marked, the count is 2.
  // Counting it would block the folder's deletion for something the person no longer sees.
  for (const Conversation &c : dentro)
    if (!apagada(c.id)) ++n;
  co_return n;
}

// Gives the reason against deleting, or nullopt when there is none. The ssh case is tested first,
// since emptying such a folder would not make it deletable.
QCoro::Task<std::optional<QString>> AppState::porQueNaoExcluir(QString nome) {
  nome = nome.trimmed();
  if (nome.isEmpty()) co_return std::nullopt;
  for (const ProjetoConhecido &p : vizinhos.projetos.projetosRecentes())
    if (p.nome == nome && p.ondeMora == OndeMora::ssh)
      co_return traduzir("Esta pasta é uma conexão. Para tirá-la daqui, exclua a conexão em Conexões remotas.");
  Guarda eu(this, std::optional<QString>());
  GUARDADO(eu, const int dentro = co_await conversasNaPasta(nome));
  if (dentro > 0)
    co_return traduzir("Esta pasta tem conversas dentro. Mova ou exclua as conversas antes de excluir a pasta.");
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AppState::excluirPasta(QString nome, bool levandoAsConversas) {
  Guarda eu(this, std::optional<QString>());
  nome = nome.trimmed();
  if (nome.isEmpty()) co_return std::nullopt;
  if (levandoAsConversas) {
    GUARDADO(eu, const QList<Conversation> dentro = co_await db.listConversations(daPasta(nome)));
    for (const Conversation &c : dentro) {
      GUARDADO(eu, co_await deleteConversation(c.id));
    }
    GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
  }
  GUARDADO(eu, const std::optional<QString> recusa = co_await porQueNaoExcluir(nome));
  // The caller gets the reason as text. A nullopt from excluirPasta means that the folder was
  // deleted or that the name was blank.
  if (recusa) co_return recusa;
  QStringList pastas = store.pastas();
  pastas.removeAll(nome);
  GUARDADO(eu, co_await store.setPastas(pastas));
  QStringList ordem = store.ordemPastas();
  ordem.removeAll(nome);
  GUARDADO(eu, co_await store.setOrdemPastas(ordem));
  QStringList recolhidos = store.gruposRecolhidos();
  // removeAll tells how many entries went, so the store is written only if the folder was
  // collapsed.
  if (recolhidos.removeAll(QStringLiteral("p:") + nome) > 0) {
    GUARDADO(eu, co_await store.setGruposRecolhidos(recolhidos));
    gruposRecolhidos = recolhidos;
  }
  const qint64 agora = _agoraSeg();
  const Carimbos em = store.pastasEm();
  Carimbos apagadas = store.pastasApagadas();
  // The stamp stays after the folder is gone. Without it the next merge would find the folder in
  // the account and bring it back.
  apagadas.insert(nome, espaco::carimboDeExclusao(agora, em.contains(nome) ? std::optional<qint64>(em.value(nome))
                                                                           : std::nullopt));
  GUARDADO(eu, co_await store.setPastasApagadas(apagadas));
  // The loop only sets a flag, and the awaits come after it, when the list is no longer being
  // walked. Projects reached over ssh were already refused by porQueNaoExcluir.
  bool projetoLocal = false;
  for (const ProjetoConhecido &p : vizinhos.projetos.projetosRecentes())
    if (p.nome == nome && p.ondeMora != OndeMora::ssh) projetoLocal = true;
  if (projetoLocal) {
    const Carimbos registrados = store.projetosEm();
    Carimbos esquecidos = store.projetosApagados();
    esquecidos.insert(nome, espaco::carimboDeExclusao(agora, registrados.contains(nome)
                                                                 ? std::optional<qint64>(registrados.value(nome))
                                                                 : std::nullopt));
    GUARDADO(eu, co_await store.setProjetosApagados(esquecidos));
    GUARDADO(eu, co_await vizinhos.projetos.esquecerProjeto(nome));
  }
  // The folder just deleted must not remain the open project, so the project is left by going to a
  // blank name.
  if (vizinhos.projetos.projetoAtual() == std::optional<QString>(nome)) {
    GUARDADO(eu, co_await vizinhos.projetos.irParaProjeto(QString()));
  }
  GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
  notifyListeners();
  soltarEspaco(*this);
  co_return std::nullopt;
}

// True means the conversation is in the folder at the end, even if it was there before. False
// means it was not found or lugarTravado holds it in place.
QCoro::Task<bool> AppState::moverParaProjeto(QString conversaId, QString pasta) {
  Guarda eu(this, false);
  std::optional<Conversation> c;
  const bool aberta = current && current->id == conversaId;
  if (aberta) {
    c = current;
  } else {
    GUARDADO(eu, c = co_await db.getConversation(conversaId));
  }
  if (!c) co_return false;
  if (c->projeto == pasta) co_return true;
  if (lugarTravado(c)) co_return false;
  c->projeto = pasta;
  // Derived from qb and the folder, so it has to be computed again whenever the folder changes.
  c->codigo = espaco::codigoCanonico(c->qb, pasta);
  c->updatedAt = nowMs();
  GUARDADO(eu, co_await gravarConversa(*c));
  GUARDADO(eu, co_await _acertarMotorDe(*c));
  // Asked anew instead of using aberta: the person may have opened another conversation during the
  // awaits, and that one must not receive this folder and model.
  if (current && current->id == conversaId) {
    current->projeto = c->projeto;
    current->codigo = c->codigo;
    current->updatedAt = c->updatedAt;
    current->model = c->model;
    GUARDADO(eu, co_await vizinhos.projetos.irParaProjeto(pasta));
  }
  vizinhos.terminais.conectarEReligar(conversaId, pasta);
  GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
  notifyListeners();
  soltarEspaco(*this);
  co_return true;
}

QCoro::Task<void> AppState::togglePin(QString id) {
  Guarda eu(this);
  GUARDADO(eu, std::optional<Conversation> c = co_await db.getConversation(id));
  if (!c) co_return;
  // The database read shows that the conversation exists. If it is the open one, the copy in
  // memory becomes the base, so saving does not put older stored values over it.
  if (current && current->id == id) c = current;
  // updatedAt is not touched, so pinning does not count as activity in the conversation.
  c->pinned = !c->pinned;
  if (current && current->id == id) current->pinned = c->pinned;
  GUARDADO(eu, co_await gravarConversa(*c));
  GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
  notifyListeners();
}

// The new title is saved here before the server is asked, and it stays whatever the server
// answers. Remote failures go to the log, and giving up after a conflict also sets erroSync.
QCoro::Task<void> AppState::renameConversation(QString id, QString titulo) {
  Guarda eu(this);
  GUARDADO(eu, std::optional<Conversation> c = co_await db.getConversation(id));
  if (!c) co_return;
  if (current && current->id == id) c = current;
  titulo = titulo.trimmed();
  if (titulo.isEmpty()) titulo = traduzir("Sem título");
  c->title = titulo;
  c->tituladaPorIa = true;
  c->updatedAt = nowMs();
  GUARDADO(eu, co_await gravarConversa(*c));
  if (current && current->id == id) {
    current->title = titulo;
    current->tituladaPorIa = true;
    current->updatedAt = c->updatedAt;
  }
  const QString remoto = c->remoteId.value_or(QString()).trimmed();
  const auto perfil = syncProvider();
  if (!remoto.isEmpty() && perfil && !remotaAusenteNoServidor(remoto)) {
    QString falha;
    try {
      GUARDADO(eu, const QString chave = co_await keyOf(perfil->id));
      auto cliente = std::make_shared<QbSync>(perfil->baseUrl, chave, std::chrono::seconds(20));
      // The functions hold copies because _patchComRevisao calls them later, possibly twice. The
      // shared pointer keeps the client alive for as long as one of them needs it.
      const EscritaComRevisao escrever = [cliente, remoto, titulo](std::optional<qint64> r) {
        return cliente->rename(remoto, titulo, r);
      };
      const std::function<QCoro::Task<qint64>()> lerRevisao = [cliente, remoto]() -> QCoro::Task<qint64> {
        auto leitura = cliente->get(remoto);
        const QbConversation atual = co_await leitura;
        co_return atual.revision;
      };
      // A QPointer becomes null when its object is destroyed, so desistir can run late without
      // reaching into an AppState that is gone.
      QPointer<AppState> self(this);
      const std::function<void()> desistir = [self] {
        if (!self) return;
        self->erroSync = traduzir("O nome mudou aqui, mas não no servidor.");
        self->notifyListeners();
      };
      auto regra = _patchComRevisao(remoto, escrever, c->revision, lerRevisao, QStringLiteral("nome"), desistir);
      GUARDADO(eu, const std::optional<QbConversation> resposta = co_await regra);
      if (resposta) {
        // The revision the server answered with is kept for the next write, which would otherwise
        // carry an old number and meet a conflict.
        GUARDADO(eu, co_await _guardarRevisao(id, resposta->revision));
      }
    } catch (const std::exception &e) {
      falha = QString::fromUtf8(e.what());
    }
    if (!falha.isEmpty()) console::escrever(QStringLiteral("sync"), QStringLiteral("nao atualizei nome remoto: ") + falha);
  }
  GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
  notifyListeners();
}

QCoro::Task<void> AppState::alternarSincronia(QString id) {
  Guarda eu(this);
  GUARDADO(eu, std::optional<Conversation> c = co_await db.getConversation(id));
  if (!c) co_return;
  if (current && current->id == id) c = current;
  c->sincroniza = !c->sincroniza;
  // Only switching on clears the link. Switching off leaves remoteId and syncState as they were.
  if (c->sincroniza) {
    // Linked afresh by the next mirror.
    c->remoteId.reset();
    c->syncState = QStringLiteral("local");
  }
  c->updatedAt = nowMs();
  GUARDADO(eu, co_await gravarConversa(*c));
  if (current && current->id == id) {
    current->sincroniza = c->sincroniza;
    current->remoteId = c->remoteId;
    current->syncState = c->syncState;
    current->updatedAt = c->updatedAt;
  }
  GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
  notifyListeners();
}

// --- the revision rule and the absent list ----------------------------------

QCoro::Task<std::optional<QbConversation>> AppState::_patchComRevisao(QString remoteId, EscritaComRevisao escrever,
                                                                      qint64 revisaoLocal,
                                                                      std::function<QCoro::Task<qint64>()> lerRevisao,
                                                                      QString rotulo,
                                                                      std::function<void()> aoDesistirDoConflito) {
  // Writes with the known revision and tries at most once more. With 4 here and 7 on the server,
  // the first write sends 4 and gets a 409, and the second sends 7. A 404 puts the conversation on
  // the absent list; other failures of the first write are logged and end the matter. The result
  // has a value only when a write succeeded.
  Guarda eu(this, std::optional<QbConversation>());
  // Filled in by the handlers below and used after them, because co_await is not allowed inside a
  // catch handler.
  std::optional<qint64> conflito;
  bool houveConflito = false;
  try {
    // A local revision below 1 stands for none known, so the write goes out without a number.
    auto primeira = escrever(revisaoLocal >= 1 ? std::optional<qint64>(revisaoLocal) : std::nullopt);
    GUARDADO(eu, QbConversation r = co_await primeira);
    co_return r;
  } catch (const LlmException &e) {
    if (e.status == 404) {
      houveConflito = false;
      conflito = -1;
    } else if (e.status == 409) {
      houveConflito = true;
      conflito = revisaoDoConflito(e);
    } else {
      console::escrever(QStringLiteral("sync"), QStringLiteral("nao atualizei ") + rotulo + QStringLiteral(" remoto: ") +
                                                    e.mensagem);
      co_return std::nullopt;
    }
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("sync"), QStringLiteral("nao atualizei ") + rotulo + QStringLiteral(" remoto: ") +
                                                  QString::fromUtf8(e.what()));
    co_return std::nullopt;
  }
  if (!houveConflito) {
    GUARDADO(eu, co_await _marcarRemotaAusente(remoteId));
    co_return std::nullopt;
  }
  int status = 0;
  QString erro;
  try {
    std::optional<qint64> revisao = conflito;
    // The conflict answer may already have given the server's revision; only without it is a
    // separate read made.
    if (!revisao) {
      auto leitura = lerRevisao();
      GUARDADO(eu, const qint64 lida = co_await leitura);
      revisao = lida;
    }
    auto segunda = escrever(revisao);
    GUARDADO(eu, QbConversation r = co_await segunda);
    co_return r;
  } catch (const LlmException &e) {
    // An error without a status leaves 0 and so takes the path of giving up, not that of the
    // absent conversation.
    status = e.status.value_or(0);
    erro = e.mensagem;
  } catch (const std::exception &e) {
    erro = QString::fromUtf8(e.what());
  }
  // The conversation can vanish from the server between the two attempts, so 404 is handled here
  // as well. The callback is optional and is tested before the call.
  if (status == 404) {
    GUARDADO(eu, co_await _marcarRemotaAusente(remoteId));
  } else if (aoDesistirDoConflito) {
    aoDesistirDoConflito();
  }
  console::escrever(QStringLiteral("sync"), rotulo + QStringLiteral(" remoto em conflito de novo; desisto: ") + erro);
  co_return std::nullopt;
}

// Reads the row again and sets the revision on what is stored now, since the caller's copy dates
// from before the network calls. updatedAt stays, because this is no change by the person.
QCoro::Task<void> AppState::_guardarRevisao(QString conversaId, qint64 revisao) {
  Guarda eu(this);
  GUARDADO(eu, std::optional<Conversation> c = co_await db.getConversation(conversaId));
  if (!c) co_return;
  c->revision = revisao;
  GUARDADO(eu, co_await gravarConversa(*c));
  if (current && current->id == conversaId) current->revision = revisao;
}

QCoro::Task<void> AppState::_marcarRemotaAusente(QString remoteId) {
  // A blank id names no conversation on the server, so it must not enter the list.
  if (remoteId.isEmpty()) co_return;
  console::escrever(QStringLiteral("sync"), QStringLiteral("conversa ") + remoteId +
                                                QStringLiteral(" não existe no servidor; paro de pedir"));
  co_await store.setConversasAusentesNoServidor(
      AusentesNoServidor::marcar(store.conversasAusentesNoServidor(), remoteId, _agoraSeg()));
}

QCoro::Task<void> AppState::_desmarcarRemotaAusente(QString remoteId) {
  AusentesNoServidor::Mapa m = store.conversasAusentesNoServidor();
  // Leaves early when the id is not listed, which spares the store a write that changes nothing.
  if (!m.contains(remoteId)) co_return;
  m.remove(remoteId);
  co_await store.setConversasAusentesNoServidor(m);
}

bool AppState::remotaAusenteNoServidor(const QString &remoteId) {
  return AusentesNoServidor::contem(store.conversasAusentesNoServidor(), remoteId, _agoraSeg());
}
