#include "data/registros/juncao_de_conversas.h"

#include "data/base/texto.h"

#include <QHash>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool temCopiaNoServidor(const Conversation &c) { return c.remoteId && !c.remoteId->trimmed().isEmpty(); }

QString chaveDeComparacao(const Message &m) { return m.role + u'|' + falaComparavel(m.text()); }

} // namespace

std::pair<Conversation, Conversation> quemFica(const Conversation &a, const Conversation &b) {
  const bool na = temCopiaNoServidor(a), nb = temCopiaNoServidor(b);
  if (na != nb) return na ? std::pair{b, a} : std::pair{a, b};
  return b.createdAt < a.createdAt ? std::pair{b, a} : std::pair{a, b};
}

QList<Message> juntarHistoricos(const QString &fica, const QList<Message> &primeira,
                                const QList<Message> &segunda) {
  const bool primeiraEhBase = primeira.size() > segunda.size();
  const QList<Message> &base = primeiraEhBase ? primeira : segunda;
  const QList<Message> &outra = primeiraEhBase ? segunda : primeira;

  QList<Message> mantidas = base;
  QSet<QString> vistas;
  for (const Message &m : base) vistas.insert(chaveDeComparacao(m));
  for (const Message &m : outra) {
    const QString fala = falaComparavel(m.text());
    const QString chave = m.role + u'|' + fala;
    if (!fala.isEmpty() && vistas.contains(chave)) continue;
    vistas.insert(chave);
    mantidas << m;
  }

  QSet<QString> tomados;
  QHash<QString, QString> novoId;
  QStringList ids;
  for (const Message &m : std::as_const(mantidas)) {
    QString id = m.id;
    if (m.conversationId != fica || tomados.contains(id)) {
      id += u"~j"_s;
      while (tomados.contains(id)) id += u'~';
    }
    tomados.insert(id);
    novoId.insert(m.conversationId + u'|' + m.id, id);
    ids << id;
  }

  QList<Message> r;
  r.reserve(mantidas.size());
  for (qsizetype i = 0; i < mantidas.size(); ++i) {
    const Message &m = mantidas[i];
    Linha l = m.toRow();
    l.por(u"id"_s, ids[i]);
    l.por(u"conversation_id"_s, fica);
    if (m.parentId) l.por(u"parent_id"_s, novoId.value(m.conversationId + u'|' + *m.parentId, *m.parentId));
    r << Message::fromRow(l);
  }
  std::stable_sort(r.begin(), r.end(), [](const Message &a, const Message &b) { return a.createdAt < b.createdAt; });
  return r;
}

QString falaComparavel(const QString &t) { return texto::cortar(t.simplified().toLower(), 400); }

bool mesmasFalas(const QString &a, const QString &b) {
  const QString fa = falaComparavel(a), fb = falaComparavel(b);
  if (fa.isEmpty() || fb.isEmpty()) return false;
  if (fa == fb) return true;
  if (fa.size() >= 12 && fb.startsWith(fa)) return true;
  return fb.size() >= 12 && fa.startsWith(fb);
}

QString primeiraFalaDaPessoa(const QList<Message> &mensagens) {
  for (const Message &m : mensagens) {
    if (m.role != u"user") continue;
    const QString t = m.text().trimmed();
    if (!t.isEmpty()) return t;
  }
  return {};
}

bool podeSerGemeaPendente(const Conversation &c, const QString &conta) {
  return c.sincroniza && !c.segundoPlano && !temCopiaNoServidor(c) && (c.conta.isEmpty() || c.conta == conta);
}

QString resumoDaJuncao(const QString &caminho, const QString &criterio, qsizetype pares) {
  return u"conversa duplicada juntada: caminho="_s + caminho + u" criterio="_s + criterio + u" pares="_s +
         QString::number(pares);
}
