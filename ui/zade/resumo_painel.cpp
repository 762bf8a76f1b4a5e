/*
 * Fills a panel with a conversation's summary, cited sources and pictures, all read from the
 * application state behind the process-wide hooks. Each change signal of those hooks runs
 * reconstruir, which refills the cached lists and emits mudou, so bound views read them again.
 * Asking for a summary is a separate path, taken once after construction and again when another id
 * is set. The view hands row numbers back to abrirFonte and abrirImagem, so the order of the lists
 * must match what it was shown.
 */
#include "ui/zade/resumo_painel.h"

#include "core/conversa/app_state.h"
#include "ui/mensagem/links_da_conversa.h"
#include "ui/mensagem/servicos_da_mensagem.h"
#include "ui/zade/regras_das_folhas.h"
#include "ui/zade/servicos_do_zade.h"

#include <QSet>
#include <QTimer>

ResumoDaConversa::ResumoDaConversa(QObject *parent) : QObject(parent) {
  connect(&ServicosDoZade::instance(), &ServicosDoZade::mudou, this, &ResumoDaConversa::reconstruir);
  reconstruir();
  // After the first frame, as the panel first shows.
  QTimer::singleShot(0, this, &ResumoDaConversa::_garantirResumo);
}

AppState *ResumoDaConversa::estado() const { return ServicosDoZade::instance().ganchos.folhas.estado(); }

// An id set from outside wins over the current conversation. Without either, the result is empty,
// which callers treat as no conversation.
QString ResumoDaConversa::_id() const {
  if (!_dado.isEmpty()) return _dado;
  AppState *s = estado();
  return s && s->current ? s->current->id : QString();
}

void ResumoDaConversa::definirConversaId(const QString &id) {
  if (id == _dado) return;
  _dado = id;
  reconstruir();
  _garantirResumo();
}

void ResumoDaConversa::_garantirResumo() {
  AppState *s = estado();
  const QString id = _id();
  // _pedidoPara keeps the last id asked for, so repeated calls for one conversation start a single
  // request.
  if (!s || id.isEmpty() || id == _pedidoPara) return;
  _pedidoPara = id;
  // Not awaited: the state notifies when it starts and ends.
  [](QPointer<AppState> st, QString id) -> QCoro::Task<void> {
    // State and id come in as parameters because a coroutine keeps copies of those in its frame,
    // while captures would go with the temporary lambda.
    try {
      if (st) co_await st->atualizarResumoAutomatico(id);
    } catch (...) {
      // A failed summary shows the waiting text again.
    }
  }(QPointer<AppState>(s), id);
}

QList<WebSource> ResumoDaConversa::fontesDe(const QList<Message> &mensagens) {
  QList<WebSource> r;
  QSet<QString> vistos;
  for (const Message &m : mensagens)
    for (const WebSource &f : m.sources) {
      // The trimmed link is the key, so "a" and " a " count as one source and the first one stays.
      const QString link = f.link.trimmed();
      if (link.isEmpty() || vistos.contains(link)) continue;
      vistos.insert(link);
      r << f;
    }
  return r;
}

QList<ContentPart> ResumoDaConversa::partesDeImagem(const QList<Message> &mensagens) {
  QList<ContentPart> r;
  for (const Message &m : mensagens)
    for (const ContentPart &p : m.parts)
      if (p.type == u"image" && p.path && !p.path->isEmpty()) r << p;
  return r;
}

QStringList ResumoDaConversa::imagensDe(const QList<Message> &mensagens) {
  QStringList r;
  for (const ContentPart &p : partesDeImagem(mensagens)) r << *p.path;
  return r;
}

void ResumoDaConversa::abrirImagem(int i) {
  if (i < 0 || i >= _imagens.size()) return;
  ServicosDaMensagem::instance().abrirImagem(_imagens, i, _mimes.at(i), _sensiveis, {});
}

void ResumoDaConversa::reconstruir() {
  AppState *s = estado();
  QList<Message> lista;
  const QString id = _id();
  // The messages held are those of the current conversation; for another id the list stays empty
  // and only the summary part is filled.
  if (s && s->current && s->current->id == id) lista = s->messages;
  _semMensagens = lista.isEmpty();
  _emCurso = s && !id.isEmpty() && s->resumoEmCurso(id);
  _resumo = s && !id.isEmpty() ? s->resumoDaConversa(id) : QString();
  _fontes.clear();
  for (const WebSource &f : fontesDe(lista)) {
    const QString link = f.link.trimmed();
    _fontes << QVariantMap{{QStringLiteral("titulo"), f.title.trimmed().isEmpty() ? link : f.title},
                           {QStringLiteral("host"), folhas::hostDaFonte(link)},
                           {QStringLiteral("abre"), links::uriWebSeguraDaConversa(link).has_value()}};
  }
  _imagens.clear();
  _sensiveis.clear();
  _mimes.clear();
  // One loop fills the three lists, so an index names the same picture in each; abrirImagem checks
  // its index against _imagens alone.
  for (const ContentPart &p : partesDeImagem(lista)) {
    _imagens << *p.path;
    _sensiveis << p.sensitive;
    _mimes << p.mime.value_or(QString());
  }
  Q_EMIT mudou();
}

bool ResumoDaConversa::abrirFonte(int i) {
  AppState *s = estado();
  if (!s || !s->current) return false;
  // _fontes keeps no link, so the list is derived again with the same filter and order.
  const QList<WebSource> fontes = fontesDe(s->messages);
  if (i < 0 || i >= fontes.size()) return false;
  // Only http and https with a host leave for the browser.
  const auto url = links::uriWebSeguraDaConversa(fontes.at(i).link);
  if (!url) return false;
  const auto &abrir = ServicosDaMensagem::instance().ganchos.vizinhos.abrirNoNavegador;
  return abrir && abrir(*url);
}
