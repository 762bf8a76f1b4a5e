/*
 * Pure helpers over a message and the list around it, holding no state of their own. Announced
 * tool calls become actions without doubling those already shown, and text and media join into one
 * part list. A live answer is copied or placed into a loaded list, where the caller's list stays
 * untouched.
 */
#include "core/conversa/sessao_de_conversa.h"

#include "core/conversa/traducao.h"

#include <QSet>

namespace {
// The null character keeps the two halves apart: without it "ab" with "c" and "a" with "bc" would
// share a key.
QString chaveDaAcao(const QString &ferramenta, const QString &rotulo) {
  return ferramenta + QChar(u'\0') + rotulo;
}
} // namespace

void preservarFerramentasAnunciadas(Message &resposta, const QList<FerramentaAnunciada> &entradas,
                                    bool ok) {
  QSet<QString> conhecidas;
  for (const AcaoDaIa &a : resposta.acoes) conhecidas.insert(chaveDaAcao(a.ferramenta, a.rotulo));
  QList<AcaoDaIa> novas;
  for (const FerramentaAnunciada &e : entradas) {
    QString ferramenta = e.ferramenta.trimmed();
    QString rotulo = e.rotulo.trimmed();
    if (ferramenta.isEmpty() && rotulo.isEmpty()) continue;
    // The filling comes before the key, so an entry with only the label "ler" matches an action
    // stored with "ler" in both fields.
    if (ferramenta.isEmpty()) ferramenta = rotulo;
    if (rotulo.isEmpty()) rotulo = ferramenta;
    const QString chave = chaveDaAcao(ferramenta, rotulo);
    if (conhecidas.contains(chave)) continue;
    // Recorded at once, so a repeat later in `entradas` is dropped too.
    conhecidas.insert(chave);
    AcaoDaIa a;
    a.ferramenta = ferramenta;
    a.rotulo = rotulo;
    a.ok = ok;
    a.detalhe = ok ? QString()
                   : traduzir("A ferramenta foi iniciada, mas o resultado não chegou ao aplicativo.");
    a.aposTexto = e.aposTexto;
    novas << a;
  }
  if (novas.isEmpty()) return;
  QList<AcaoDaIa> todas = resposta.acoes;
  todas << novas;
  resposta.acoes = todas;
}

bool anunciadasConfirmadas(bool streamFalhou, bool cancelada) { return !streamFalhou && !cancelada; }

QList<ContentPart> combinarTextoEMidias(const QString &texto, const QList<ContentPart> &partes) {
  QList<ContentPart> r;
  if (!texto.isEmpty()) r << ContentPart::text(texto);
  for (const ContentPart &p : partes)
    if (p.type != QStringLiteral("text")) r << p;
  return r;
}

Message snapshotDaMensagem(const Message &m) {
  // Every member is a value type or an implicitly shared Qt container, so a
  // copy is already independent of later changes to `m`, at a cost that does
  // not grow with the answer's length.
  return m;
}

QList<Message> retratoComMensagemViva(const QList<Message> &lista, const Message &viva) {
  for (qsizetype i = 0; i < lista.size(); ++i) {
    if (lista[i].id == viva.id) {
      QList<Message> r = lista;
      r[i] = viva;
      return r;
    }
  }
  QList<Message> r = lista;
  // With no id match, a trailing assistant message gives way to the live one; a trailing user
  // message stays.
  if (!r.isEmpty() && r.last().role == QStringLiteral("assistant")) r.removeLast();
  r << viva;
  return r;
}
