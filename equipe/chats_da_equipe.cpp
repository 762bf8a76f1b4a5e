/*
 * Decides how an arrival is shown and which rooms each list gets. The AI rooms go to the chat list
 * and the other kinds to the team section, split there by the archived test. All of it reads the
 * room list that polling fills, plus the rooms remembered from this run.
 */
#include "equipe/chats_da_equipe.h"

#include "core/shell/notificacoes.h"
#include "data/base/texto.h"
#include "equipe/caixa_da_equipe.h"

namespace {
bool arquivada(const ConversaDaCaixa &c) {
  return equipe::verdade(c.mapa(), "arquivada") || equipe::verdade(c.mapa(), "arquivada_sala");
}
} // namespace

// The mask leaves 0 to 1023, so ids run from 9000 to 10023, and one room always gets the same id.
int CaixaDaEquipe::idDoAviso(const QString &salaId) { return 9000 + int(texto::fnv1a(salaId) & 1023u); }

void CaixaDaEquipe::_avisar(const ChegadaNaCaixa &c) {
  if (emFrente) {
    if (quandoChegar) quandoChegar(c);
    return;
  }
  // A direct or nameless room is titled by the author; otherwise the room is the title and the
  // body reads "Ana: oi".
  const QString rotulo = c.conversa.tipo() == u"direta" ? QString() : c.conversa.nome();
  const QString titulo = rotulo.isEmpty() ? c.autor : rotulo;
  const QString corpo = rotulo.isEmpty() ? c.texto : c.autor + QStringLiteral(": ") + c.texto;
  Notificacoes::instance().avisar(corpo, titulo, idDoAviso(c.conversa.id()));
}

QList<ConversaDaCaixa> CaixaDaEquipe::compartilhadasParaChats(const QSet<QString> &locais) const {
  QList<ConversaDaCaixa> r;
  for (const ConversaDaCaixa &c : conversas) {
    if (c.tipo() != u"ia" || arquivada(c)) continue;
    const QString origem = equipe::texto(c.mapa(), "origem");
    if (origem.isEmpty() || !locais.contains(origem)) r << c;
  }
  return r;
}

std::optional<ConversaDaCaixa> CaixaDaEquipe::compartilhadaDe(const QString &conversaId) const {
  // Rooms without an origin read as empty text, so an empty id could match one of them.
  if (conversaId.isEmpty()) return std::nullopt;
  for (const ConversaDaCaixa &c : conversas)
    if (c.tipo() == u"ia" && equipe::texto(c.mapa(), "origem") == conversaId) return c;
  if (const auto it = feitasNestaExecucao.constFind(conversaId); it != feitasNestaExecucao.cend())
    return ConversaDaCaixa(*it);
  return std::nullopt;
}

void CaixaDaEquipe::lembrarCompartilhada(const QString &conversaId, Json sala) {
  if (conversaId.isEmpty()) return;
  feitasNestaExecucao.insert(conversaId, std::move(sala));
  Q_EMIT mudou();
}

namespace secao_equipe {

QList<ConversaDaCaixa> conversasDaSecao(const QList<ConversaDaCaixa> &salas) {
  QList<ConversaDaCaixa> r;
  for (const ConversaDaCaixa &c : salas)
    if (c.tipo() != u"ia" && !arquivada(c)) r << c;
  return r;
}

QList<ConversaDaCaixa> arquivadasDaSecao(const QList<ConversaDaCaixa> &salas) {
  QList<ConversaDaCaixa> r;
  for (const ConversaDaCaixa &c : salas)
    if (c.tipo() != u"ia" && arquivada(c)) r << c;
  return r;
}

qint64 naoLidasDaSecao(const QList<ConversaDaCaixa> &salas) {
  qint64 total = 0;
  // Each count is held between 0 and 1,000,000: -3, 4 and 2,000,000 add up to 1,000,004.
  for (const ConversaDaCaixa &c : conversasDaSecao(salas))
    if (!equipe::verdade(c.mapa(), "silenciada")) total += std::max<qint64>(0, std::min<qint64>(c.naoLidas(), 1'000'000));
  return total;
}

} // namespace secao_equipe
