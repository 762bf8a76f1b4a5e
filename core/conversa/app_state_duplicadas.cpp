// One conversation that exists twice here becomes one: the pending twin of
// an arriving copy, two local copies of one remote conversation, and the
// check after every sync.
#include "core/conversa/app_state.h"
#include "core/conversa/sincronia.h"
#include "core/shell/relato_automatico.h"
#include "data/base/console.h"
#include "data/base/guarda.h"
#include "data/registros/juncao_de_conversas.h"

#include <QDateTime>
#include <QPointer>

namespace {

// Joins go through _juntarDuplicadas, whichever route finds the pair. conferirDuplicadas walks the
// pending conversations, asks the account for a confirmed link first and falls back to comparing
// first words and times. _gemeaPendente applies a similar comparison to an arriving remote copy,
// but only returns the match. A pair with a busy side is put off through _juntarQuandoLivre, which
// waits, reads both again and comes back to the same join; juncoesAdiadas keeps a pair from being
// queued twice.
constexpr qint64 kDezMinutos = 600'000;
constexpr qint64 kUmDia = 86'400'000;
constexpr qint64 kTrintaDias = 2'592'000'000;

void log(const QString &texto) { console::escrever(QStringLiteral("sync"), texto); }

// The first words of a conversation and when they were written.
struct PrimeirasFalas {
  QString texto;
  qint64 em = 0;
};
// Messages of the person with no words, such as one holding only a picture, are passed over. The
// time is that of the message found, not of the conversation, and none is returned when no words
// were written, so callers leave such a conversation alone.
std::optional<PrimeirasFalas> primeirasFalas(const QList<Message> &mensagens) {
  for (const Message &m : mensagens) {
    if (m.role != u"user") continue;
    const QString t = m.text().trimmed();
    if (!t.isEmpty()) return PrimeirasFalas{t, m.createdAt};
  }
  return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<Conversation>> AppState::_gemeaPendente(QbConversation remota) {
  Guarda eu(this, std::optional<Conversation>());
  QString remotoTexto;
  for (const QbMessage &m : remota.messages)
    if (m.role == u"user" && !m.content.trimmed().isEmpty()) {
      remotoTexto = m.content;
      break;
    }
  if (remotoTexto.isEmpty()) co_return std::nullopt;
  // The remote time is in seconds, local ones in milliseconds: 1,700,000,000 becomes
  // 1,700,000,000,000.
  const qint64 T = remota.createdAt * 1000;
  const QString dono = contaDasConversas();
  GUARDADO(eu, const QList<Conversation> candidatas = co_await db.listPendentesDeVinculo(dono, T - kUmDia));
  QList<Conversation> ficam;
  for (const Conversation &c : candidatas) {
    // The conversation's own time is bounded only from above here, since it can be opened long
    // before its first words are written.
    if (c.createdAt > T + kDezMinutos || !podeSerGemeaPendente(c, dono)) continue;
    GUARDADO(eu, const QList<Message> lista = co_await db.listMessages(c.id));
    const std::optional<PrimeirasFalas> f = primeirasFalas(lista);
    // With T at 10:00, first words from 10:09 pass and from 10:11 do not; the words themselves
    // must match too.
    if (!f || std::abs(f->em - T) > kDezMinutos || !mesmasFalas(f->texto, remotoTexto)) continue;
    ficam << c;
  }
  // Two equal candidates are as good as none: picking one could tie the remote copy to the wrong
  // conversation.
  if (ficam.size() != 1) co_return std::nullopt;
  log(remota.id + QStringLiteral(" sem client_id casou com a conversa local"));
  co_return ficam.first();
}

// Returns the conversation that stayed. None means nothing was joined by this call: both ids were
// the same, or the join was put off.
QCoro::Task<std::optional<Conversation>> AppState::_juntarDuplicadas(Conversation a, Conversation b, QString caminho,
                                                                     QString criterio) {
  Guarda eu(this, std::optional<Conversation>());
  if (a.id == b.id) co_return std::nullopt;
  if (_conversaOcupada(a.id) || _conversaOcupada(b.id)) {
    _juntarQuandoLivre(a.id, b.id, caminho, criterio);
    co_return std::nullopt;
  }
  const std::pair<Conversation, Conversation> par = quemFica(a, b);
  Conversation fica = par.first;
  const Conversation sai = par.second;
  // Both histories are read before anything is written, and the merged list is built under the id
  // that stays.
  GUARDADO(eu, const QList<Message> daQueSai = co_await db.listMessages(sai.id));
  GUARDADO(eu, const QList<Message> daQueFica = co_await db.listMessages(fica.id));
  const QList<Message> juntas = juntarHistoricos(fica.id, daQueSai, daQueFica);
  const QString proprio = fica.remoteId.value_or(QString()).trimmed();
  const QString outro = sai.remoteId.value_or(QString()).trimmed();
  // The staying side's own link wins and the other's only fills a gap. Blank text is reset to
  // none, or the test on remoteId below would mark an unlinked conversation as synced.
  if (!proprio.isEmpty()) fica.remoteId = proprio;
  else if (!outro.isEmpty()) fica.remoteId = outro;
  else fica.remoteId.reset();
  // Taken from a and b, which are still as passed in; revisions 4 and 7 give 7, whichever side
  // stays.
  fica.revision = std::max(a.revision, b.revision);
  fica.pinned = a.pinned || b.pinned;
  if (fica.projeto.isEmpty()) fica.projeto = sai.projeto;
  if (fica.title.trimmed().isEmpty()) fica.title = sai.title;
  fica.updatedAt = std::max(a.updatedAt, b.updatedAt);
  if (fica.remoteId) fica.syncState = QStringLiteral("synced");
  GUARDADO(eu, co_await db.juntarConversas(fica, sai.id, juntas));
  log(QStringLiteral("duplicada juntada (") + caminho + u'/' + criterio + u')');
  // The first full sweep reports one total at its end, so its single joins are not reported, nor
  // are joins from other routes until that sweep is done.
  if (caminho != u"faxina" && store.faxinaDuplicadasFeita())
    RelatoAutomatico::instance().contar(resumoDaJuncao(caminho, criterio, 1), QString(), caminho,
                                        QStringLiteral("conversa_duplicada"));
  // Reopened even when the open one is the one that stays, because its messages and fields have
  // just changed.
  if (current && (current->id == sai.id || current->id == fica.id)) {
    const QString abrir = fica.id;
    GUARDADO(eu, co_await openConversation(abrir, false));
  }
  GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
  co_return fica;
}

// Sleeps before each test, at most 60 times, so a step of one second gives up after a minute. It
// does not say whether the ids became free; the join that follows tests that again.
QCoro::Task<void> AppState::_esperarLivres(QStringList ids, std::chrono::milliseconds passo) {
  Guarda eu(this);
  const auto livres = [&] {
    for (const QString &id : ids)
      if (_conversaOcupada(id) || vizinhos.motor.temFila(id)) return false;
    return true;
  };
  for (int i = 0; i < 60; ++i) {
    auto pausa = _pausa(passo);
    GUARDADO(eu, co_await pausa);
    if (livres()) co_return;
  }
}

void AppState::_juntarQuandoLivre(QString a, QString b, QString caminho, QString criterio) {
  // The smaller id goes first, so (x, y) and (y, x) share one key.
  const QString chave = a < b ? a + u'|' + b : b + u'|' + a;
  if (juncoesAdiadas.contains(chave)) return;
  juncoesAdiadas.insert(chave);
  // Nobody awaits this task. Its values are parameters, which live in the coroutine's frame;
  // captures would die with the temporary lambda. The QPointer turns null when the AppState goes,
  // hence the test after each wait.
  [](QPointer<AppState> eu, QString a, QString b, QString caminho, QString criterio,
     QString chave) -> QCoro::Task<void> {
    try {
      auto espera = eu->_esperarLivres({a, b}, eu->esperaDaJuncao);
      co_await espera;
      if (!eu) co_return;
      // Read again because either side may have changed, or been joined away, during the wait.
      auto la = eu->db.getConversation(a);
      const std::optional<Conversation> ca = co_await la;
      if (!eu) co_return;
      auto lb = eu->db.getConversation(b);
      const std::optional<Conversation> cb = co_await lb;
      if (!eu) co_return;
      if (ca && cb) {
        auto juncao = eu->_juntarDuplicadas(*ca, *cb, caminho, criterio);
        co_await juncao;
      }
    } catch (const std::exception &e) {
      log(QStringLiteral("junção adiada falhou: ") + QString::fromUtf8(e.what()));
    }
    // Released only after the join ends: if the pair is busy again, the nested request finds the
    // key and returns instead of looping.
    if (eu) eu->juncoesAdiadas.remove(chave);
  }(QPointer<AppState>(this), a, b, caminho, criterio, chave);
}

// Returns the joins completed in this call; those put off are not counted.
QCoro::Task<int> AppState::conferirDuplicadas(QbSync *cliente) {
  Guarda eu(this, 0);
  const bool faxina = !store.faxinaDuplicadasFeita();
  const QString modo = faxina ? QStringLiteral("faxina") : QStringLiteral("guarda");
  const QString dono = contaDasConversas();
  // The first run starts from 0 and so covers the whole history; later ones look back thirty days.
  const qint64 desde = faxina ? 0 : QDateTime::currentMSecsSinceEpoch() - kTrintaDias;
  GUARDADO(eu, const QList<Conversation> candidatas = co_await db.listPendentesDeVinculo(dono, desde));
  int juncoes = 0;
  int consultas = 0;
  for (const Conversation &P : candidatas) {
    if (_conversaOcupada(P.id) || !podeSerGemeaPendente(P, dono)) continue;
    GUARDADO(eu, const QList<Message> suas = co_await db.listMessages(P.id));
    const std::optional<PrimeirasFalas> f = primeirasFalas(suas);
    if (!f) continue;
    // At most 30 questions go to the account per run. Conversations beyond that are still compared
    // by their words.
    if (consultas < 30) {
      ++consultas;
      std::optional<QString> remoto;
      try {
        auto pergunta = cliente->vinculoConfirmado(P.id);
        GUARDADO(eu, remoto = co_await pergunta);
      } catch (const std::exception &) {
        if (!eu) co_return 0;
        // A failed question counts as no link, and the comparison by words goes on.
        remoto.reset();
      }
      if (remoto && !remoto->trimmed().isEmpty()) {
        GUARDADO(eu, const std::optional<Conversation> outra = co_await db.byRemoteId(remoto->trimmed()));
        if (outra && outra->id != P.id) {
          auto juncao = _juntarDuplicadas(P, *outra, modo, QStringLiteral("vinculo"));
          GUARDADO(eu, const std::optional<Conversation> ficou = co_await juncao);
          if (ficou) ++juncoes;
          // Also reached when the join was put off, so the same pair is not tried again by
          // content.
          continue;
        }
      }
    }
    GUARDADO(eu, const QList<Conversation> ligadas =
                     co_await db.listVinculadasEntre(dono, f->em - kDezMinutos, f->em + kDezMinutos));
    QList<Conversation> iguais;
    for (const Conversation &o : ligadas) {
      if (o.id == P.id || _conversaOcupada(o.id)) continue;
      GUARDADO(eu, const QList<Message> delas = co_await db.listMessages(o.id));
      const std::optional<PrimeirasFalas> g = primeirasFalas(delas);
      if (!g || !mesmasFalas(g->texto, f->texto)) continue;
      // Either time of the linked copy will do: its first words 25 minutes away still pass if it
      // was created 5 minutes from the pending one's first words.
      const bool perto = std::abs(g->em - f->em) <= kDezMinutos || std::abs(o.createdAt - f->em) <= kDezMinutos;
      if (perto) iguais << o;
    }
    if (iguais.size() == 1) {
      auto juncao = _juntarDuplicadas(P, iguais.first(), modo, QStringLiteral("conteudo"));
      GUARDADO(eu, const std::optional<Conversation> ficou = co_await juncao);
      if (ficou) ++juncoes;
    }
  }
  if (faxina) {
    // Set only once the whole list has been gone through, so a sweep that ends early starts over
    // at the next check.
    GUARDADO(eu, co_await store.setFaxinaDuplicadasFeita());
    if (juncoes > 0)
      RelatoAutomatico::instance().contar(resumoDaJuncao(QStringLiteral("faxina"), QStringLiteral("atualizacao"), juncoes),
                                          QString(), QStringLiteral("faxina"), QStringLiteral("conversa_duplicada"));
  }
  co_return juncoes;
}
