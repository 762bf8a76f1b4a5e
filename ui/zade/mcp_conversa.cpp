/*
 * Decides which MCP servers a conversation can use and turns that into picker rows, a counter and
 * block reasons. reconstruir() derives everything from the application state and the list of
 * external servers, and emits mudou only when the result differs. The actions ask the application
 * state for the change, report a refusal through aviso and never edit the rows themselves. The two
 * functions in folhas take their state as a parameter, so they also work without a picker.
 */
#include "ui/zade/mcp_conversa.h"

#include "core/conversa/app_state.h"
#include "core/conversa/traducao.h"
#include "data/base/guarda.h"
#include "ui/zade/regras_das_folhas.h"
#include "ui/zade/servicos_do_zade.h"

namespace {
GanchosDoZade &g() { return ServicosDoZade::instance().ganchos; }
} // namespace

namespace folhas {

// The first reason that applies is the one shown: the QB mode, then a server switched off, then
// the compatibility rules. Without a conversation the mode is that of the state itself.
QString motivoBloqueioMcp(AppState &e, const ServidorNaFolha &s, const std::optional<Conversation> &c) {
  const bool qb = c ? c->qb : e.qb();
  if (qb) return traduzir("A QB usa somente as ferramentas próprias dela.");
  if (!s.ficha.ligado) return traduzir("Ative este servidor em Ajustes > Habilidades > MCP.");
  const auto b = regras::bloqueioDoMcp(s.ficha, e.contextoMcpDe(c));
  if (!b) return QString();
  switch (*b) {
  case regras::BloqueioMcp::aparelhoIncompativel:
    return traduzir("Este MCP usa um processo instalado em outro computador. Abra o chat naquele computador para usá-lo.");
  case regras::BloqueioMcp::projetoLocal:
    return traduzir("Bloqueado neste projeto local. Altere a compatibilidade em Habilidades.");
  case regras::BloqueioMcp::projetoRemoto:
    return traduzir("Bloqueado neste servidor remoto. Altere a compatibilidade em Habilidades.");
  }
  return QString();
}

// Names follow the order of the external servers, not that of the active ones, and an active
// server missing from that list adds no name.
QString rotuloMcpDaConversa(AppState &e, const std::optional<Conversation> &c) {
  QSet<QString> ativos;
  for (const regras::FichaMcp &f : e.mcpsAtivosDe(c)) ativos.insert(f.slug);
  QStringList nomes;
  for (const ServidorNaFolha &s : g().mcp.externos())
    if (ativos.contains(s.ficha.slug)) nomes << s.ficha.nome;
  return rotuloMcp(nomes);
}

} // namespace folhas

SeletorMcpDaConversa::SeletorMcpDaConversa(QObject *parent) : QObject(parent) {
  // Read once, when the picker is created; _alternar relies on this value even if the state's
  // answer changes later.
  if (AppState *s = estado()) _escolhaPendente = s->precisaEscolherModo();
  connect(&ServicosDoZade::instance(), &ServicosDoZade::mudou, this, &SeletorMcpDaConversa::reconstruir);
  reconstruir();
}

AppState *SeletorMcpDaConversa::estado() const { return g().folhas.estado(); }

void SeletorMcpDaConversa::definirConversaId(const QString &id) {
  if (id == _conversaId) return;
  _conversaId = id;
  reconstruir();
}

// Returns nothing for an id that is not found, as well as when no conversation is current; callers
// then get the state's defaults or an answer for no conversation.
std::optional<Conversation> SeletorMcpDaConversa::conversa() const {
  AppState *s = estado();
  if (!s) return std::nullopt;
  if (_conversaId.isEmpty() || (s->current && s->current->id == _conversaId)) return s->current;
  for (const Conversation &c : s->conversations)
    if (c.id == _conversaId) return c;
  return std::nullopt;
}

// An empty id counts as the current conversation even when none exists yet, which is the case of
// the next new chat.
bool SeletorMcpDaConversa::serveAAtual() const {
  AppState *s = estado();
  return _conversaId.isEmpty() || (s && s->current && s->current->id == _conversaId);
}

// Builds the new values in locals and compares them with the members at the end, so it can be
// called after every notice.
void SeletorMcpDaConversa::reconstruir() {
  AppState *s = estado();
  const QList<ServidorNaFolha> servidores = g().mcp.externos();
  QVariantList linhas;
  QString contador = QStringLiteral("0/") + QString::number(servidores.size());
  bool qb = false;
  QString fixo;
  if (s) {
    const auto c = conversa();
    qb = c ? c->qb : s->qb();
    const QStringList selecionados = s->mcpsSelecionadosDe(c);
    const QSet<QString> cravados = s->mcpsCravadosDe(c);
    const auto sistema = s->mcpSistemaFixoDe(c);
    if (sistema && !qb) fixo = sistema->nome;
    contador = QString::number(selecionados.size()) + QLatin1Char('/') + QString::number(servidores.size());
    for (const ServidorNaFolha &sv : servidores) {
      const QString slug = sv.ficha.slug;
      const bool ligado = selecionados.contains(slug);
      // Pinned needs both marks: a pinned slug that is not selected is treated like other servers.
      const bool fixoAqui = ligado && cravados.contains(slug);
      // Once a system server is bound, other unselected servers are offered as a new conversation
      // instead of a switch; utilities are exempt. Bound to A, an unselected B becomes "outro",
      // while an unselected utility C stays "chave".
      const bool outro = !ligado && sistema.has_value() && !sv.utilidade;
      const QString bloqueio = folhas::motivoBloqueioMcp(*s, sv, c);
      QStringList partes{folhas::estadoMcp(sv.estado, sv.ferramentas, sv.erro)};
      if (sv.utilidade) partes << traduzir("Utilidade");
      if (sv.ficha.exclusivo) partes << traduzir("Uso exclusivo");
      if (fixoAqui) partes << traduzir("Fixo nesta conversa");
      if (!fixoAqui && !bloqueio.isEmpty()) partes << bloqueio;
      // Empty parts go before the join, or the subtitle would show separators with nothing between
      // them.
      partes.removeAll(QString());
      // The type also decides when the row is enabled. A blocked "outro" row is disabled, but a
      // blocked "chave" row stays enabled while it is on, so that the server can still be switched
      // off.
      const QString tipo = fixoAqui ? QStringLiteral("fixo") : outro ? QStringLiteral("outro") : QStringLiteral("chave");
      linhas << QVariantMap{{QStringLiteral("slug"), slug},
                            {QStringLiteral("nome"), sv.ficha.nome},
                            {QStringLiteral("subtitulo"), partes.join(QStringLiteral(" · "))},
                            {QStringLiteral("processo"), sv.processo},
                            {QStringLiteral("tipo"), tipo},
                            {QStringLiteral("ligado"), ligado},
                            {QStringLiteral("habilitado"), tipo == u"outro" ? bloqueio.isEmpty()
                                                                            : bloqueio.isEmpty() || ligado}};
    }
  }
  // Notices also come for changes that do not touch this picker; returning here spares the view
  // from reading equal rows again.
  if (linhas == _linhas && contador == _contador && qb == _qb && fixo == _sistemaFixo) return;
  _linhas = linhas;
  _contador = contador;
  _qb = qb;
  _sistemaFixo = fixo;
  Q_EMIT mudou();
}

// The slug is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<void> SeletorMcpDaConversa::_alternar(QString slug, bool ligar) {
  Guarda eu(this);
  AppState *s = estado();
  if (!s) co_return;
  std::optional<QString> recusa;
  // Switching a server on for the current conversation, with the mode still open when the picker
  // was created, goes through escolherMcp. Switching off, or acting on another conversation, takes
  // the ordinary path.
  if (ligar && _escolhaPendente && serveAAtual()) {
    GUARDADO(eu, recusa = co_await s->escolherMcp(slug));
  } else {
    GUARDADO(eu, recusa = co_await s->alternarMcpNaConversa(slug, ligar, conversa()));
  }
  if (recusa && !recusa->isEmpty()) Q_EMIT aviso(*recusa);
  // Runs after a refusal too, so the rows come from the state and not from what was requested.
  reconstruir();
}

QCoro::Task<void> SeletorMcpDaConversa::_novaConversaCom(QString slug) {
  Guarda eu(this);
  AppState *s = estado();
  if (!s) co_return;
  // Closing comes before the wait, so the picker may be gone when the new conversation is ready;
  // the guard then keeps aviso from being emitted on it.
  Q_EMIT fechar();
  GUARDADO(eu, const std::optional<QString> r = co_await s->abrirNovaConversaComMcp(slug));
  if (r && !r->isEmpty()) Q_EMIT aviso(*r);
}

// _tarefas is used after the signal, so a handler of fechar must not delete the picker on the
// spot.
void SeletorMcpDaConversa::trocar() {
  Q_EMIT fechar();
  if (AppState *s = estado()) _tarefas.iniciar(s->novoZade());
}
