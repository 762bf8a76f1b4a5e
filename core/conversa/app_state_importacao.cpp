// Conversations brought in from other tools' history files.

#include "core/conversa/app_state.h"

#include "data/base/console.h"
#include "data/base/guarda.h"
#include "data/base/texto.h"

#include <QSet>

#include <algorithm>

namespace {

// The colon closes the id, so with the id "a" a message named "ab:3" does not match the prefix
// "a:".
QString prefixoDasImportadas(const QString &id) { return id + u':'; }

// The message of the file at position i, as it is stored.
bool ehDaImportacao(const Message &m, const QString &id) {
  if (!m.id.startsWith(prefixoDasImportadas(id))) return false;
  bool ok = false;
  // What follows the colon must parse as an int: for the id "x", "x:12" is a row of the import,
  // while "x:nota" is not and so is neither rewritten nor deleted.
  m.id.mid(id.size() + 1).toInt(&ok);
  return ok;
}

// Call it only for a row that passed ehDaImportacao. A tail that is no number gives 0 here and
// would be taken for the first message.
int indiceDaImportacao(const Message &m, const QString &id) { return m.id.mid(id.size() + 1).toInt(); }

} // namespace

// Tries two ids for the same file, first the one from idLocal and then "imp-" plus the fnv1a
// number of c.arquivo. Finding the second lets a conversation stored under that form be updated
// where it is, with no second copy made.
QCoro::Task<std::optional<QString>> AppState::_idDaImportacaoExistente(ConversaDeFora c) {
  Guarda eu(this, std::optional<QString>());
  const QString id = Importador::idLocal(c);
  GUARDADO(eu, const bool existe = co_await db.conversationExists(id));
  if (existe) co_return id;
  const QString legado = QStringLiteral("imp-") + QString::number(texto::fnv1a(c.arquivo));
  GUARDADO(eu, const bool existeLegado = co_await db.conversationExists(legado));
  if (existeLegado) co_return legado;
  co_return std::nullopt;
}

QCoro::Task<bool> AppState::conversaJaImportada(ConversaDeFora c) {
  Guarda eu(this, false);
  GUARDADO(eu, const auto id = co_await _idDaImportacaoExistente(c));
  co_return id.has_value();
}

// Merges by message position. Stored rows of the import are indexed by their number and compared
// with the file; new or changed positions are upserted and those past the file's end deleted. An
// unchanged file therefore writes nothing and gives false, as does one with no messages.
QCoro::Task<bool> AppState::importarConversa(ConversaDeFora c) {
  Guarda eu(this, false);
  if (c.mensagens.isEmpty()) co_return false;
  GUARDADO(eu, const auto existente = co_await _idDaImportacaoExistente(c));
  // The id found in the store wins over the computed one, because the message ids are built on it
  // and would no longer match.
  const QString id = existente.value_or(Importador::idLocal(c));
  GUARDADO(eu, const auto guardada = co_await db.getConversation(id));
  QList<Message> guardadas;
  if (guardada) {
    GUARDADO(eu, auto lidas = co_await db.listMessages(id));
    guardadas = std::move(lidas);
  }
  QHash<int, Message> daImportacao;
  for (const Message &m : guardadas)
    if (ehDaImportacao(m, id)) daImportacao.insert(indiceDaImportacao(m, id), m);

  // Only the import's own rows are written, one by one: a message the person
  // adds while this runs is never in a list that replaces the conversation's.
  const qint64 quando = c.modificadaEm.toMSecsSinceEpoch();
  QList<Message> novas;
  for (int i = 0; i < c.mensagens.size(); ++i) {
    const QString texto = c.mensagens[i].second.trimmed();
    // Stored text was trimmed on its way in, so the file's text is trimmed before the comparison.
    // Otherwise a message with outer spaces would look changed at each import.
    const auto antes = daImportacao.constFind(i);
    if (antes != daImportacao.constEnd() && antes->role == c.mensagens[i].first && antes->text() == texto)
      continue;
    Message m;
    // The same position gives the same id, so a changed message replaces its own row.
    m.id = id + u':' + QString::number(i);
    m.conversationId = id;
    m.role = c.mensagens[i].first;
    m.parts = {ContentPart::text(texto)};
    m.status = QStringLiteral("completed");
    // A message already imported keeps its place among the person's own.
    m.createdAt = antes != daImportacao.constEnd() ? antes->createdAt : quando + i;
    // For a new row createdAt is quando + i: with quando 1000, positions 0, 1 and 2 get 1000, 1001
    // and 1002, which keeps the file's order although the file has a single date.
    m.updatedAt = m.createdAt;
    novas << m;
  }
  // A file that became shorter leaves rows over: with 5 stored and 3 in the file, positions 3 and
  // 4 end up here.
  QStringList sobras;
  for (auto it = daImportacao.cbegin(); it != daImportacao.cend(); ++it)
    if (it.key() >= c.mensagens.size()) sobras << it->id;
  // Leaving before touchConversation keeps an unchanged file from moving the conversation in time.
  if (guardada && novas.isEmpty() && sobras.isEmpty()) co_return false;

  // The later of the two times is kept, so an older file does not move back a conversation used
  // since.
  if (guardada) {
    // The person's title, pin, folder and options stay; only the time moves.
    GUARDADO(eu, co_await db.touchConversation(id, std::max(guardada->updatedAt, quando)));
  } else {
    Conversation conversa;
    const auto perfil = activeProvider();
    conversa.id = id;
    conversa.title = c.titulo;
    conversa.providerId = perfil ? perfil->id : QString();
    conversa.model = perfil ? perfil->model : QString();
    conversa.projeto = c.rotulo;
    conversa.conta = contaDasConversas();
    conversa.sincroniza = false;
    conversa.createdAt = quando;
    conversa.updatedAt = quando;
    GUARDADO(eu, co_await db.upsertConversation(conversa));
  }
  // If the run breaks off among these writes, the next import finds the positions still lacking
  // and writes them.
  for (const Message &m : novas) {
    GUARDADO(eu, co_await db.upsertMessage(m));
  }
  for (const QString &sobra : sobras) {
    GUARDADO(eu, co_await db.deleteMessage(sobra));
  }
  co_return true;
}

// Imports in sequence, then settles folders, sources and screen once for the whole list. The
// result counts conversations written, not read: 5 files of which 3 are unchanged give 2.
QCoro::Task<int> AppState::importarVarias(QList<ConversaDeFora> lista, OpcoesDeImportacao opcoes) {
  Guarda eu(this, 0);
  int escritas = 0;
  const int total = int(lista.size());
  for (int i = 0; i < total; ++i) {
    GUARDADO(eu, const bool escreveu = co_await importarConversa(lista[i]));
    if (escreveu) ++escritas;
    if (opcoes.progresso) opcoes.progresso(i + 1, total);
  }
  QStringList pastas = store.pastas();
  QSet<QString> fontes;
  for (const ConversaDeFora &c : lista) {
    if (!c.rotulo.isEmpty() && !pastas.contains(c.rotulo)) pastas << c.rotulo;
    fontes.insert(c.fonte);
  }
  if (pastas != store.pastas()) {
    GUARDADO(eu, co_await store.setPastas(pastas));
  }
  // The names recorded here are the ones sincronizarImportacoesExternas later reads again.
  if (opcoes.registrarFontes && store.sincronizarImportacoes() && !fontes.isEmpty()) {
    QSet<QString> registradas = store.fontesDeImportacaoSincronizadas();
    // Given a set, QSet::contains asks whether all of it is present, so the store is written only
    // when a source is new.
    if (!registradas.contains(fontes)) {
      registradas.unite(fontes);
      GUARDADO(eu, co_await store.setFontesDeImportacaoSincronizadas(registradas.values()));
    }
  }
  if (opcoes.atualizarTela) {
    GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
    notifyListeners();
  }
  co_return escritas;
}

// Gives 0 at once when a run is under way, the setting is off or no source is recorded. The
// importer is held by reference across the awaits, so one passed in must outlive the task.
QCoro::Task<int> AppState::sincronizarImportacoesExternas(const Importador *importador) {
  Guarda eu(this, 0);
  if (_sincronizandoImportacoes || !store.sincronizarImportacoes()) co_return 0;
  QStringList fontes = store.fontesDeImportacaoSincronizadas().values();
  if (fontes.isEmpty()) co_return 0;
  // A QSet has no fixed order; sorting makes the sources run in the same order each time.
  fontes.sort();
  const Importador &imp = importador ? *importador : Importador::instance();
  // Set before the first await, so a call that arrives while this one is suspended does not import
  // the same sources again.
  _sincronizandoImportacoes = true;
  int escritas = 0;
  try {
    for (const QString &fonte : fontes) {
      GUARDADO(eu, const QList<ConversaDeFora> lidas = co_await imp.ler(fonte));
      OpcoesDeImportacao o;
      // The screen is refreshed once after the loop, and the sources come from the recorded list
      // already.
      o.atualizarTela = false;
      o.registrarFontes = false;
      GUARDADO(eu, const int n = co_await importarVarias(lidas, o));
      escritas += n;
    }
    if (escritas > 0) {
      GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
      notifyListeners();
    }
  } catch (const std::exception &e) {
    if (!eu) co_return 0;
    // A failure ends the loop, so the sources after it wait for a later run. What the earlier ones
    // wrote stays and is still counted.
    console::escrever(QStringLiteral("importador"),
                      QStringLiteral("sincronia automática falhou: ") + QString::fromUtf8(e.what()));
  }
  _sincronizandoImportacoes = false;
  co_return escritas;
}
