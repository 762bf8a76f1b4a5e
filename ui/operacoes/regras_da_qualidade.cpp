/*
 * Turns the service's JSON answers on feedback, problem reports and charges into plain structs,
 * then derives from those structs the labels, tones, counts and filtered views that a screen
 * shows. Reading comes first: it settles missing fields to defaults and builds a lower-case search
 * text for each report and invoice. The two filter functions match a trimmed, lower-cased query
 * against that text and return positions into the vector they were given, so those positions hold
 * only while that vector is unchanged. No function keeps state between calls. An answer that is
 * not an object reads as empty, while a wrong kind in certain fields of reports and charges throws
 * LlmException.
 */
#include "ui/operacoes/regras_da_qualidade.h"

#include "data/base/formatos.h"
#include "data/base/traducao.h"
#include "llm/llm_exception.h"

#include <algorithm>
#include <cmath>

namespace operacoes {

namespace {
const QString kInvalida = QStringLiteral("Resposta inválida do servidor.");
QString t(const char *s) { return traducao::traduzir(QString::fromUtf8(s)); }

// A whole count as it comes; anything else, 1e300 included, reads 0.
qint64 contagem(const Json &o, const char *chave) {
  const auto it = o.find(chave);
  if (it == o.end()) return 0;
  return json::comoInteiro(*it).value_or(0);
}
// The rate is taken as the service sent it, not recomputed from "up" and "total", so 1.7 reads 1
// and a missing one reads 0.
double taxa(const Json &o) {
  const auto it = o.find("positive_rate");
  if (it == o.end()) return 0;
  return std::clamp(json::comoReal(*it).value_or(0.0), 0.0, 1.0);
}
// A name drawn on one line: control characters would break it or hide.
QString semControles(QString s) {
  for (QChar &c : s)
    if (c.category() == QChar::Other_Control) c = u' ';
  return s;
}
QString textoDe(const Json &o, const char *chave) { return json::comoTexto(o, chave, QString()); }
} // namespace

// ----------------------------------------------------------- feedback

const std::array<const char *, 5> kQuebras{"models", "providers", "platforms", "modes", "reasons"};
// Paired with kQuebras by position, so an entry moved in one array must move in the other. The
// texts are stored untranslated.
const std::array<const char *, 5> kRotulosDasQuebras{"Modelos", "Provedores", "Plataformas", "Modos", "Motivos"};

// The index found here is also the index into Placar::quebras, because lerPlacar fills slot i from
// the key kQuebras[i]. The match is exact, case included.
int indiceDaQuebra(const QString &chave) {
  for (int i = 0; i < int(kQuebras.size()); ++i)
    if (chave == QLatin1String(kQuebras[size_t(i)])) return i;
  return -1;
}

Placar lerPlacar(const Json &r) {
  Placar p;
  if (!r.is_object()) return p;
  p.total = contagem(r, "total");
  p.up = contagem(r, "up");
  p.down = contagem(r, "down");
  p.taxa = taxa(r);
  for (size_t i = 0; i < kQuebras.size(); ++i) {
    const auto it = r.find(kQuebras[i]);
    // A breakdown that is absent or of another kind leaves its slot empty and the remaining ones
    // are still read.
    if (it == r.end() || !it->is_array()) continue;
    for (const Json &l : *it) {
      if (!l.is_object()) continue;
      p.quebras[i].push_back({semControles(textoDe(l, "name")), contagem(l, "total"), contagem(l, "up"),
                              contagem(l, "down"), taxa(l)});
    }
  }
  return p;
}

// Codes are matched exactly, so "Looped" comes back as it is. Names outside the table, such as
// those of models, pass through without translation.
QString nomeDaLinha(const QString &nome) {
  static const char *const tabela[][2] = {{"incorrect", "Incorreta"},
                                          {"ignored_request", "Não seguiu o pedido"},
                                          {"looped", "Travou ou repetiu"},
                                          {"tool_failed", "Ferramentas falharam"},
                                          {"unclear", "Confusa ou incompleta"},
                                          {"offensive", "Ofensiva ou inadequada"},
                                          {"without_reason", "Sem motivo informado"},
                                          {"unknown", "Não informado"}};
  if (nome.isEmpty()) return t("Não informado");
  for (const auto &l : tabela)
    if (nome == QLatin1String(l[0])) return traducao::traduzir(QString::fromUtf8(l[1]));
  return nome;
}

// A rate of 0.875 over 8 votes gives "87.5%". With no votes the figure has no decimals, so a rate
// of 0 reads "0%" rather than "0.0%".
QString textoDaTaxa(double taxa, qint64 total) {
  return QString::number(taxa * 100, 'f', total != 0 ? 1 : 0) + u'%';
}

// The tone is chosen from the unrounded percentage: 0.7996 is written "80.0%" by textoDaTaxa yet
// is still "warning".
QString tomDaTaxa(double taxa) {
  const double p = taxa * 100;
  if (p >= 80) return QStringLiteral("success");
  if (p > 0) return QStringLiteral("warning");
  return QStringLiteral("neutral");
}

QString tomDasNegativas(qint64 down) { return down < 1 ? QStringLiteral("neutral") : QStringLiteral("warning"); }

// ----------------------------------------------------------- reports

Relato lerRelato(const Json &o) {
  Relato r;
  r.id = textoDe(o, "id");
  r.titulo = textoDe(o, "titulo");
  r.descricao = textoDe(o, "descricao");
  r.solicitante = textoDe(o, "solicitante");
  r.origem = textoDe(o, "origem");
  r.fluxo = textoDe(o, "fluxo");
  r.dossie = textoDe(o, "dossie");
  r.criadoEm = textoDe(o, "criado_em");
  const auto a = o.find("aprovado");
  // Only a JSON true approves; 1 or "true" leaves the report unapproved. The kind is tested first
  // because get<bool>() throws on any other kind.
  r.aprovado = a != o.end() && a->is_boolean() && a->get<bool>();
  r.encerrado = textoDe(o, "status") == u"done";
  // Priority is compared without regard to case, unlike the "done" status above, which must match
  // exactly.
  r.alta = textoDe(o, "prioridade").toLower() == u"alta";
  // The spaces keep the last word of one field from fusing with the first word of the next. The
  // query is lower-cased too, so both sides must keep the same folding.
  r.busca = (r.titulo + u' ' + r.descricao + u' ' + r.solicitante + u' ' + r.origem).toLower();
  return r;
}

std::vector<Relato> lerRelatos(const Json &resposta) {
  std::vector<Relato> r;
  if (!resposta.is_object()) return r;
  const auto it = resposta.find("relatos");
  // Absent and null both mean no reports. Any other kind that is not a list throws, so a malformed
  // answer is not shown as an empty desk.
  if (it == resposta.end() || it->is_null()) return r;
  if (!it->is_array()) throw LlmException(kInvalida);
  r.reserve(it->size());
  for (const Json &o : *it)
    if (o.is_object()) r.push_back(lerRelato(o));
  return r;
}

// The counters overlap: an open, approved report of high priority adds one to both aprovados and
// alta.
ContagemDeRelatos contarRelatos(const std::vector<Relato> &relatos) {
  ContagemDeRelatos c;
  for (const Relato &r : relatos) {
    if (!r.aprovado) ++c.aguardando;
    if (r.aprovado && !r.encerrado) ++c.aprovados;
    if (r.alta) ++c.alta;
  }
  return c;
}

// Each filter only rejects, and a value it does not know, the empty text included, rejects
// nothing. The three statuses exclude one another: a report that is approved and closed shows
// under "encerrados" and not under "aprovados".
std::vector<int> relatosVisiveis(const std::vector<Relato> &relatos, const QString &status,
                                 const QString &prioridade, const QString &busca) {
  const QString q = busca.trimmed().toLower();
  std::vector<int> r;
  r.reserve(relatos.size());
  for (int i = 0; i < int(relatos.size()); ++i) {
    const Relato &x = relatos[size_t(i)];
    if (status == u"aguardando" && (x.aprovado || x.encerrado)) continue;
    if (status == u"aprovados" && !(x.aprovado && !x.encerrado)) continue;
    if (status == u"encerrados" && !x.encerrado) continue;
    if (prioridade == u"alta" && !x.alta) continue;
    if (prioridade == u"normal" && x.alta) continue;
    if (!q.isEmpty() && !x.busca.contains(q)) continue;
    r.push_back(i);
  }
  return r;
}

QString quando(const QString &criadoEm, const QDateTime &agora) {
  // A text without a UTC offset is taken as local time. The difference below is between instants,
  // so offsets that differ do not matter.
  const QDateTime d = QDateTime::fromString(criadoEm.trimmed(), Qt::ISODateWithMs);
  if (!d.isValid()) return {};
  // Whole units cut toward zero, from the milliseconds: 59 min 59.75 s is
  // still 59min.
  const qint64 s = (agora.toMSecsSinceEpoch() - d.toMSecsSinceEpoch()) / 1000;
  // Each unit is tried only after the smaller one has run out: 59 minutes gives "59min" and 90
  // minutes gives "1h". A time five minutes ahead gives -300 s and so "-5min".
  if (s / 60 < 60) return QString::number(s / 60) + QStringLiteral("min");
  if (s / 3600 < 24) return QString::number(s / 3600) + u'h';
  const qint64 dias = s / 86400;
  // Days are elapsed spans of 24 hours, not calendar days: 47 hours ago is still one day and reads
  // "ontem".
  if (dias == 1) return t("ontem");
  if (dias < 7) return QString::number(dias) + u'd';
  return d.toLocalTime().toString(QStringLiteral("dd/MM"));
}

QString tituloDaDecisao(const QString &acao) {
  if (acao == u"approve") return t("Aprovar este conserto?");
  if (acao == u"requeue") return t("Devolver para a fila?");
  // Any action other than the two above is worded as closing the report; barraDaDecisao ends with
  // the same fallback.
  return t("Encerrar este relato?");
}

QString textoDaDecisao(const QString &acao, const QString &titulo) {
  if (acao == u"approve")
    return t("A aprovação apenas envia o relato para a fila de engenharia já existente; nenhum agent é alterado por "
             "esta tela.");
  return titulo;
}

// `aceita` is written on every path, so its earlier value does not matter. The find is guarded by
// is_object, and for another kind `ok` is simply the end iterator.
QString barraDaDecisao(const QString &acao, const Json &resposta, bool &aceita) {
  const auto ok = resposta.is_object() ? resposta.find("ok") : resposta.end();
  aceita = resposta.is_object() && ok != resposta.end() && ok->is_boolean() && ok->get<bool>();
  if (!aceita) {
    // On a refusal the service's own "error" text is preferred, untranslated, over the general
    // message.
    const std::optional<QString> erro = resposta.is_object() ? json::comoTexto(resposta, "error") : std::nullopt;
    return erro ? *erro : t("Não consegui decidir agora.");
  }
  if (acao == u"approve") {
    QString s = t("Aprovado. Foi para a fila de conserto.");
    const QString dossie = textoDe(resposta, "dossie");
    if (!dossie.isEmpty()) s += u'\n' + dossie;
    return s;
  }
  if (acao == u"requeue") return t("Devolvido para a fila.");
  return t("Encerrado.");
}

// ----------------------------------------------------------- charges

Fatura lerFatura(const Json &o) {
  Fatura f;
  f.nome = textoDe(o, "nome");
  f.email = textoDe(o, "email");
  const QString planoNome = textoDe(o, "plano_nome");
  // The name wins whenever the key is there and not null, even if it is empty; otherwise "plano"
  // is used. contains() has to come first, since operator[] on a const object is undefined for a
  // missing key.
  f.plano = o.contains("plano_nome") && !o["plano_nome"].is_null() ? planoNome : textoDe(o, "plano");
  f.status = textoDe(o, "status");
  f.criadoEm = contagem(o, "criado_em");
  f.valor = contagem(o, "valor_centavos");
  // The id is searchable here although Fatura does not keep it. It cannot be recovered from the
  // struct afterwards.
  f.busca = (f.nome + u' ' + f.email + u' ' + textoDe(o, "id") + u' ' + planoNome).toLower();
  return f;
}

Faturas lerFaturas(const Json &r) {
  Faturas f;
  if (!r.is_object()) return f;
  // Stricter than contagem: a total sent as text throws instead of reading 0, so a broken sum is
  // not shown as no money. A number that comoInteiro cannot give as an integer still reads 0.
  auto total = [&r](const char *chave) -> qint64 {
    const auto it = r.find(chave);
    if (it == r.end() || it->is_null()) return 0;
    if (!it->is_number()) throw LlmException(kInvalida);
    return json::comoInteiro(*it).value_or(0);
  };
  f.recebido = total("faturado_centavos");
  f.pendente = total("pendente_centavos");
  if (const std::optional<QString> m = json::comoTexto(r, "moeda")) f.moeda = *m;
  const auto it = r.find("data");
  if (it != r.end() && !it->is_null()) {
    if (!it->is_array()) throw LlmException(kInvalida);
    f.faturas.reserve(it->size());
    for (const Json &o : *it)
      if (o.is_object()) f.faturas.push_back(lerFatura(o));
  }
  return f;
}

std::vector<int> faturasVisiveis(const std::vector<Fatura> &faturas, const QString &filtro, const QString &busca,
                                 bool novasPrimeiro) {
  const QString q = busca.trimmed().toLower();
  std::vector<int> r;
  r.reserve(faturas.size());
  for (int i = 0; i < int(faturas.size()); ++i) {
    const Fatura &f = faturas[size_t(i)];
    if (!filtro.isEmpty()) {
      // "pending" and "waiting" are one state to the reader, and nomeDoStatus labels both
      // "pendente". Other filters need the exact status.
      const bool passa = filtro == u"pending" ? (f.status == u"pending" || f.status == u"waiting") : f.status == filtro;
      if (!passa) continue;
    }
    if (!q.isEmpty() && !f.busca.contains(q)) continue;
    r.push_back(i);
  }
  // The sort is stable, so invoices of the same second keep the service's order in both
  // directions. One without "criado_em" has 0 and falls after later dates when the newest come
  // first. Both comparisons must stay strict, as the sort requires.
  std::stable_sort(r.begin(), r.end(), [&faturas, novasPrimeiro](int a, int b) {
    const qint64 x = faturas[size_t(a)].criadoEm, y = faturas[size_t(b)].criadoEm;
    return novasPrimeiro ? x > y : x < y;
  });
  return r;
}

QString nomeDoStatus(const QString &s) {
  if (s == u"paid") return t("paga");
  if (s == u"expired") return t("vencida");
  if (s == u"pending" || s == u"waiting") return t("pendente");
  return s;
}

// Pending invoices and statuses unknown to this code share "outro".
QString corDoStatus(const QString &s) {
  if (s == u"paid") return QStringLiteral("pago");
  if (s == u"expired") return QStringLiteral("expirado");
  return QStringLiteral("outro");
}

QString dinheiro(qint64 centavos, const QString &moeda) { return formatarDinheiro(centavos, moeda); }

QString data(qint64 segundos) { return formatarDataEpoch(segundos, true, false); }

} // namespace operacoes
