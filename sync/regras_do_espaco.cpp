/*
 * Decides how the local workspace (folders, projects, conversation marks, deletions) and the
 * account's copy are compared and merged, keeping no state of its own. The `ler...` functions turn
 * the account's JSON into stamps and marks and throw `DocumentoRuim` on a field of the wrong
 * shape. The other rules take those values, settle by time which side wins, and tell whether the
 * two sides still differ. Creation and deletion stamps work as a pair: `morta` judges them, and
 * the two `carimbo...` functions produce stamps that win that judgement.
 */
#include "sync/regras_do_espaco.h"

#include <algorithm>
#include <vector>

namespace espaco {

// The account may key a conversation by its local or its remote id, so both count as present.
// Entries with a blank folder are left out of the result.
QSet<QString> idsDeProjetosAusentes(const QList<Conversation> &conversas, const QHash<QString, QString> &pastasDaConta) {
  QSet<QString> presentes;
  for (const Conversation &c : conversas) {
    presentes.insert(c.id);
    const QString remoto = c.remoteId.value_or(QString()).trimmed();
    if (!remoto.isEmpty()) presentes.insert(remoto);
  }
  QSet<QString> r;
  for (auto it = pastasDaConta.begin(); it != pastasDaConta.end(); ++it)
    if (!it.value().trimmed().isEmpty() && !presentes.contains(it.key())) r.insert(it.key());
  return r;
}

// The key changes from the local id to the remote one as soon as the conversation has a remote id
// that is not blank.
QString chaveDoEspaco(const Conversation &c) {
  const QString remoto = c.remoteId.value_or(QString()).trimmed();
  return remoto.isEmpty() ? c.id : remoto;
}

bool codigoCanonico(bool qb, const QString &pasta) { return !pasta.trimmed().isEmpty() && !qb; }

bool mapaIgual(const Carimbos &a, const Carimbos &b) {
  if (a.size() != b.size()) return false;
  for (auto it = a.begin(); it != a.end(); ++it) {
    const auto o = b.find(it.key());
    if (o == b.end() || o.value() != it.value()) return false;
  }
  return true;
}

// Marks count in seconds, hence the division: 1999 becomes 1. If two conversations share a key,
// the later in the list replaces the earlier.
QHash<QString, Marca> marcasLocaisDoEspaco(const QList<Conversation> &conversas) {
  QHash<QString, Marca> r;
  for (const Conversation &c : conversas)
    r.insert(chaveDoEspaco(c), Marca{codigoCanonico(c.qb, c.projeto), c.updatedAt / 1000, c.qb, c.projeto});
  return r;
}

// On equal times the local mark wins only when it has a folder and the account's has none, so a
// tie does not lose a folder.
bool marcaLocalVenceNoEspaco(const std::optional<Marca> &daConta, const Marca &local) {
  if (!daConta) return true;
  if (daConta->em != local.em) return local.em > daConta->em;
  return !local.pasta.isEmpty() && daConta->pasta.isEmpty();
}

// An empty local folder takes the mark's folder whatever the times; otherwise the mark must be
// strictly newer. With "A" at 100, an empty mark at 200 clears the folder, while one at 100 leaves
// "A".
MarcaAplicada aplicarMarcaDaConta(qint64 atualizadaEmSeg, qint64 emDaMarca, bool codigo, bool qb, bool qbDaMarca,
                                  const QString &pasta, const QString &pastaDaMarca) {
  MarcaAplicada r;
  bool pastaMudou = false;
  r.pasta = pasta;
  if ((!pastaDaMarca.isEmpty() && pasta.isEmpty()) || (pastaDaMarca != pasta && atualizadaEmSeg < emDaMarca)) {
    pastaMudou = pastaDaMarca != pasta;
    r.pasta = pastaDaMarca;
  }
  // `qb` can only be turned on here, never off. `codigo` is worked out again from the results, so
  // a stale flag alone also reports a change.
  r.qb = qb || qbDaMarca;
  r.codigo = codigoCanonico(r.qb, r.pasta);
  r.mudou = pastaMudou || r.qb != qb || r.codigo != codigo;
  return r;
}

namespace {
bool conjuntosDiferem(const QSet<QString> &daConta, const QSet<QString> &mesclado) {
  if (daConta.size() != mesclado.size()) return true;
  for (const QString &n : mesclado)
    if (!daConta.contains(n)) return true;
  return false;
}
} // namespace

bool estruturaDoEspacoPrecisaSalvar(const Carimbos &apagadasLocais, const Carimbos &apagadasDaConta,
                                    const Carimbos &criadasLocais, const Carimbos &criadasDaConta,
                                    const QSet<QString> &pastasLocais, const QSet<QString> &pastasDaConta,
                                    const Carimbos &esquecidosLocais, const Carimbos &esquecidosDaConta,
                                    const Carimbos &projetosLocais, const Carimbos &projetosDaConta,
                                    const QSet<QString> &nomesLocais, const QSet<QString> &nomesDaConta) {
  // Differences count in both directions: a name only the account has asks for a save just as one
  // only the local side has.
  return conjuntosDiferem(pastasDaConta, pastasLocais) || !mapaIgual(criadasDaConta, criadasLocais) ||
         !mapaIgual(apagadasDaConta, apagadasLocais) || conjuntosDiferem(nomesDaConta, nomesLocais) ||
         !mapaIgual(projetosDaConta, projetosLocais) || !mapaIgual(esquecidosDaConta, esquecidosLocais);
}

namespace {
QString textoDe(const Json &p, const char *chave) {
  const auto it = p.find(chave);
  if (it == p.end() || it->is_null()) return {};
  if (it->is_string()) return json::qs(it->get<std::string>());
  return json::qtexto(*it);
}

// Keyed by trimmed name: nameless projects are dropped, and of two with one name the last stays.
QHash<QString, QString> assinaturas(const QList<Json> &lista) {
  QHash<QString, QString> r;
  for (const Json &p : lista) {
    if (!p.is_object()) continue;
    const QString nome = textoDe(p, "nome").trimmed();
    if (nome.isEmpty()) continue;
    r.insert(nome, assinaturaDoProjeto(p));
  }
  return r;
}
} // namespace

// Defaults are filled in before comparing, so {"nome":"x"} and {"nome":" x
// ","onde":"local","porta":22} get the same signature. The zero character between fields keeps
// "ab","c" apart from "a","bc".
QString assinaturaDoProjeto(const Json &p) {
  if (!p.is_object()) return {};
  const QString onde = textoDe(p, "onde");
  const QString lugar = onde == u"ssh" || onde == u"rede" ? onde : QStringLiteral("local");
  qint64 porta = 22;
  if (const auto it = p.find("porta"); it != p.end() && !it->is_null()) porta = json::comoInteiro(*it).value_or(22);
  return QStringList{textoDe(p, "nome").trimmed(), textoDe(p, "caminho"), lugar, textoDe(p, "host"),
                     textoDe(p, "usuario"), QString::number(porta), textoDe(p, "dono")}
      .join(QChar(0));
}

// The order of the lists does not matter, only names and signatures.
bool projetosDoEspacoDiferem(const QList<Json> &locais, const QList<Json> &lista) {
  const QHash<QString, QString> a = assinaturas(locais);
  const QHash<QString, QString> b = assinaturas(lista);
  if (a.size() != b.size()) return true;
  for (auto it = b.begin(); it != b.end(); ++it) {
    const auto o = a.find(it.key());
    if (o == a.end() || o.value() != it.value()) return true;
  }
  return false;
}

// A tie goes to the deletion: created at 100 and deleted at 100 is dead. A name with no creation
// stamp counts as created at 0.
bool morta(const QString &nome, const Carimbos &criadas, const Carimbos &apagadas) {
  const auto a = apagadas.find(nome);
  return a != apagadas.end() && a.value() >= criadas.value(nome, 0);
}

// Must pass the deletion strictly, since `morta` gives it the tie: at 100, with a deletion stamped
// 150 by a clock running ahead, the result is 151.
qint64 carimboDeCriacao(qint64 agora, std::optional<qint64> apagada) {
  return apagada && *apagada >= agora ? *apagada + 1 : agora;
}

// The mirror case: a creation stamped at or after the present still loses to the new deletion.
qint64 carimboDeExclusao(qint64 agora, std::optional<qint64> criada) {
  return criada && *criada >= agora ? *criada + 1 : agora;
}

// Keeps the larger stamp of each name and removes none. A name missing locally counts as 0, so an
// account stamp of 0 or less is not added.
Carimbos mesclarCarimbos(Carimbos local, const Carimbos &daConta) {
  for (auto it = daConta.begin(); it != daConta.end(); ++it)
    if (it.value() > local.value(it.key(), 0)) local.insert(it.key(), it.value());
  return local;
}

namespace {
[[noreturn]] void ruim(const char *chave, const char *esperado) {
  throw DocumentoRuim(std::string("\"") + chave + "\" não é " + esperado);
}

qint64 numeroOuNulo(const Json &v, const char *chave) {
  if (v.is_null()) return 0;
  if (!v.is_number()) ruim(chave, "um número");
  const auto n = json::comoInteiro(v);
  if (!n) ruim(chave, "um número inteiro");
  return *n;
}

// The pointer leads into `documento` and is good only while that lives unchanged. A document that
// is not an object reads as lacking the field.
const Json *campo(const Json &documento, const char *chave) {
  if (!documento.is_object()) return nullptr;
  const auto it = documento.find(chave);
  return it == documento.end() ? nullptr : &*it;
}
} // namespace

// Absent or null is an empty map, but a wrong type throws, so a malformed field does not pass for
// an empty one. One bad value fails the whole map.
Carimbos lerCarimbos(const Json &documento, const char *chave) {
  const Json *v = campo(documento, chave);
  if (!v || v->is_null()) return {};
  if (!v->is_object()) ruim(chave, "um objeto");
  Carimbos r;
  for (auto it = v->begin(); it != v->end(); ++it) r.insert(json::qs(it.key()), numeroOuNulo(it.value(), chave));
  return r;
}

QStringList lerTextos(const Json &documento, const char *chave) {
  const Json *v = campo(documento, chave);
  if (!v || v->is_null()) return {};
  if (!v->is_array()) ruim(chave, "uma lista");
  QStringList r;
  // A null element stays as an empty text, so the list keeps its length and positions.
  for (const Json &e : *v) r << (e.is_string() ? json::qs(e.get<std::string>()) : e.is_null() ? QString() : json::qtexto(e));
  return r;
}

qint64 lerNumero(const Json &documento, const char *chave) {
  const Json *v = campo(documento, chave);
  return v ? numeroOuNulo(*v, chave) : 0;
}

QHash<QString, Marca> lerMarcas(const Json &documento) {
  const Json *v = campo(documento, "chats");
  if (!v || v->is_null()) return {};
  if (!v->is_object()) ruim("chats", "um objeto");
  QHash<QString, Marca> r;
  r.reserve(int(v->size()));
  for (auto it = v->begin(); it != v->end(); ++it) {
    const Json &m = it.value();
    if (!m.is_object()) ruim("chats", "um objeto de marcas");
    Marca marca;
    // The type test also proves the key exists, which `[]` on a constant object requires. A flag
    // that is not a boolean reads as false, whereas a bad "em" throws.
    marca.codigo = m.value("codigo", Json()).is_boolean() && m["codigo"].get<bool>();
    marca.qb = m.value("qb", Json()).is_boolean() && m["qb"].get<bool>();
    if (const auto em = m.find("em"); em != m.end()) marca.em = numeroOuNulo(*em, "em");
    marca.pasta = textoDe(m, "pasta");
    r.insert(json::qs(it.key()), std::move(marca));
  }
  return r;
}

Json marcaParaJson(const Marca &m) {
  Json j = Json::object();
  j["pasta"] = json::u8(m.pasta);
  j["em"] = m.em;
  // Flags are written only when true; `lerMarcas` reads a missing one as false, so nothing is
  // lost.
  if (m.qb) j["qb"] = true;
  if (m.codigo) j["codigo"] = true;
  return j;
}

// With a maximum of 2, {a:5, b:9, c:5} keeps b and a.
Carimbos osMaisNovos(const Carimbos &m, int maximo) {
  if (m.size() <= maximo) return m;
  std::vector<std::pair<qint64, QString>> v;
  v.reserve(size_t(m.size()));
  for (auto it = m.begin(); it != m.end(); ++it) v.emplace_back(it.value(), it.key());
  // Newest first; among equal times the key decides, so the cut is the same
  // on every run.
  std::sort(v.begin(), v.end(), [](const auto &a, const auto &b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  Carimbos r;
  for (int i = 0; i < maximo; ++i) r.insert(v[size_t(i)].second, v[size_t(i)].first);
  return r;
}

// Expired tombstones go first, then the new ones enter, then the cut applies. An old `deletedAt`
// is therefore not expired by this same call, though the cut may still drop it.
Carimbos guardarLapides(Carimbos lapides, const QString &localId, const QString &remoteId, qint64 deletedAt,
                        qint64 agora) {
  Carimbos r;
  for (auto it = lapides.begin(); it != lapides.end(); ++it)
    if (it.value() >= agora - kVidaDaLapide) r.insert(it.key(), it.value());
  const qint64 quando = deletedAt >= 1 ? deletedAt : agora;
  // The prefixes keep local and remote ids apart in one map, so equal ids of the two kinds do not
  // collide.
  if (!localId.isEmpty()) r.insert(QStringLiteral("c:") + localId, quando);
  if (!remoteId.isEmpty()) r.insert(QStringLiteral("r:") + remoteId, quando);
  return osMaisNovos(r, kMaximoDeLapides);
}

// Either id is enough, which also catches a conversation whose tombstone was kept under its local
// id alone.
bool conversaRemotaFoiApagada(const Carimbos &lapides, const QString &remoteId, const QString &clientId) {
  return lapides.contains(QStringLiteral("r:") + remoteId) ||
         (!clientId.isEmpty() && lapides.contains(QStringLiteral("c:") + clientId));
}

bool idRemotoFoiApagado(const Carimbos &lapides, const QString &remoteId) {
  return lapides.contains(QStringLiteral("r:") + remoteId);
}

} // namespace espaco
