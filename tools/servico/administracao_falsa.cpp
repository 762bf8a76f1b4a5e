/*
 * Answers the administration routes from data held in memory: accounts, invoices, reports,
 * feedback and the decisions taken on reports. Requests enter through atender(), which first takes
 * a scripted answer queued for the route, then tries report decisions, then `_contas`, and last
 * `_propria`. A script can also hold an answer back: the answer is computed on arrival, waits in
 * `_seguradas`, and goes out after soltar() or when the wait ends. Times come from `agoraS`, or 0
 * when it is unset, so generated rows repeat exactly under a fixed clock.
 */
#include "tools/servico/administracao_falsa.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUrlQuery>

#include <algorithm>

namespace {

QByteArray js(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// A missing parameter gives an empty string, the same as an empty one. Percent escapes are decoded
// ("ana%20souza" gives "ana souza"), but QUrlQuery leaves a "+" as a plus sign.
QString consulta(const QByteArray &bruta, const QString &nome) {
  const QUrlQuery q(QString::fromUtf8(bruta));
  return q.queryItemValue(nome, QUrl::FullyDecoded);
}

// Expects `q` already trimmed and in lower case, since only the fields are lowered here. An empty
// search matches every account.
bool casa(const QJsonObject &c, const QString &q) {
  if (q.isEmpty()) return true;
  for (const char *k : {"nome", "email", "plano", "modelo_principal"})
    if (c.value(QLatin1String(k)).toString().toLower().contains(q)) return true;
  return false;
}

// "limite" as sent; none (or not a number) keeps every row.
QJsonArray limitado(const QJsonArray &a, const QByteArray &q) {
  bool ok = false;
  const int limite = consulta(q, QStringLiteral("limite")).toInt(&ok);
  // With five rows, "limite=2" gives the first two, "limite=0" gives none, and "limite=5" or
  // "limite=-1" gives all five.
  if (!ok || limite < 0 || limite >= a.size()) return a;
  QJsonArray r;
  for (int i = 0; i < limite; ++i) r.append(a.at(i));
  return r;
}

// A refusal is told by "ok": false in the body; the HTTP status stays 200. Empty texts leave their
// keys out.
QByteArray decisao(bool ok, const QString &erro = {}, const QString &dossie = {}) {
  QJsonObject o{{QStringLiteral("ok"), ok}};
  if (!erro.isEmpty()) o[QStringLiteral("error")] = erro;
  if (!dossie.isEmpty()) o[QStringLiteral("dossie")] = dossie;
  return js(o);
}

} // namespace

// Each field follows from the row number, so the mix is known in advance: row 15 is high priority
// (15 % 5 = 0), approved (15 % 3 = 0) and open (15 % 7 = 1). Rows are one minute apart going back
// in time, so they are already newest first.
QJsonArray AdministracaoFalsa::_relatosEmMassa() const {
  const QDateTime agora = QDateTime::fromSecsSinceEpoch(agoraS ? agoraS() : 0, Qt::UTC);
  QJsonArray r;
  for (int i = 0; i < volume; ++i)
    r.append(QJsonObject{
        {QStringLiteral("id"), QStringLiteral("m%1").arg(i)},
        {QStringLiteral("titulo"), QStringLiteral("Relato %1 da tela de envio").arg(i)},
        {QStringLiteral("descricao"), QStringLiteral("O botão %1 não respondeu depois do login.").arg(i)},
        {QStringLiteral("solicitante"), QStringLiteral("pessoa%1@correio.example.org").arg(i)},
        {QStringLiteral("origem"), i % 2 ? QStringLiteral("zade-vexora-ia") : QStringLiteral("app-automatico")},
        {QStringLiteral("fluxo"), QStringLiteral("composer")},
        {QStringLiteral("prioridade"), i % 5 == 0 ? QStringLiteral("alta") : QStringLiteral("normal")},
        {QStringLiteral("aprovado"), i % 3 == 0},
        {QStringLiteral("status"), i % 7 == 0 ? QStringLiteral("done") : QStringLiteral("open")},
        {QStringLiteral("criado_em"), agora.addSecs(-60LL * i).toString(Qt::ISODate)}});
  return r;
}

QJsonArray AdministracaoFalsa::_faturasEmMassa() const {
  // "paid" is there twice, so two rows in five are paid.
  static const char *estados[] = {"paid", "pending", "waiting", "expired", "paid"};
  const qint64 agora = agoraS ? agoraS() : 0;
  QJsonArray r;
  // Multiplying by 7919, a prime, and taking the remainder shuffles the dates without repeating
  // one, unless `volume` is a multiple of 7919. With 100 rows, the first three lie 0, 19 and 38
  // steps of 600 seconds back.
  for (int i = 0; i < volume; ++i)
    r.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("fm%1").arg(i)},
                         {QStringLiteral("nome"), QStringLiteral("Pessoa %1").arg(i)},
                         {QStringLiteral("email"), QStringLiteral("pessoa%1@correio.example.org").arg(i)},
                         {QStringLiteral("plano_nome"), i % 3 ? QStringLiteral("Pro") : QStringLiteral("Plus")},
                         // Out of order, so that the order button has work.
                         {QStringLiteral("criado_em"), agora - qint64((i * 7919) % volume) * 600},
                         {QStringLiteral("valor_centavos"), 990 + (i % 50) * 100},
                         {QStringLiteral("status"), QString::fromLatin1(estados[i % 5])}});
  return r;
}

QByteArray AdministracaoFalsa::_feedback(int dias) const {
  // Parallel to `campos`: the same index names the output list and the field it is grouped by.
  // Index 4 must stay the reasons, because the loop below treats it apart.
  static const char *quebras[] = {"models", "providers", "platforms", "modes", "reasons"};
  static const char *campos[] = {"model", "provider", "platform", "mode", "reason"};
  struct Soma {
    qint64 total = 0, up = 0;
  };
  // Three thumbs-up out of four give a rate of 0.75. A total of zero gives 0.0 instead of a
  // division by zero.
  auto linha = [](const QString &nome, const Soma &s) {
    return QJsonObject{{QStringLiteral("name"), nome},
                       {QStringLiteral("total"), s.total},
                       {QStringLiteral("up"), s.up},
                       {QStringLiteral("down"), s.total - s.up},
                       {QStringLiteral("positive_rate"), s.total ? double(s.up) / double(s.total) : 0.0}};
  };
  Soma geral;
  // QHash has no stable order, so the names are also kept in the order they first appear, and the
  // lists come out in that order.
  QStringList ordem[5];
  QHash<QString, Soma> somas[5];
  for (const QJsonValue &v : avaliacoes) {
    const QJsonObject a = v.toObject();
    // With `dias` 1 only ratings from 0 days ago count. A rating without "dias_atras" reads as 0
    // and so is always inside the window.
    if (a.value(QStringLiteral("dias_atras")).toInt() >= dias) continue;
    const bool up = a.value(QStringLiteral("up")).toBool();
    ++geral.total;
    geral.up += up ? 1 : 0;
    for (int k = 0; k < 5; ++k) {
      // Reasons are given with the thumbs-down only.
      if (k == 4 && up) continue;
      QString nome = a.value(QLatin1String(campos[k])).toString();
      if (k == 4 && nome.isEmpty()) nome = QStringLiteral("without_reason");
      // Must come before the lookup below, which creates the entry and would make each name look
      // already seen.
      if (!somas[k].contains(nome)) ordem[k] << nome;
      Soma &s = somas[k][nome];
      ++s.total;
      s.up += up ? 1 : 0;
    }
  }
  QJsonObject r = linha(QString(), geral);
  // The overall totals are laid out like a row, but they sit at the top level, where a name has no
  // meaning.
  r.remove(QStringLiteral("name"));
  for (int k = 0; k < 5; ++k) {
    QJsonArray l;
    for (const QString &nome : ordem[k]) l.append(linha(nome, somas[k][nome]));
    r[QLatin1String(quebras[k])] = l;
  }
  r[QStringLiteral("days")] = dias;
  return js(r);
}

// Applies one decision to the first report with the given id. Every refusal returns before the
// write-back near the end, so a refused decision leaves `relatos` as it was.
QByteArray AdministracaoFalsa::_decidir(const QByteArray &corpo) {
  const QJsonObject pedido = QJsonDocument::fromJson(corpo).object();
  const QString id = pedido.value(QStringLiteral("id")).toString();
  const QString acao = pedido.value(QStringLiteral("acao")).toString();
  for (int i = 0; i < relatos.size(); ++i) {
    QJsonObject r = relatos.at(i).toObject();
    // Going through QVariant lets a report whose id is stored as the number 7 match the text "7".
    // The id in the request itself must be a JSON string.
    if (r.value(QStringLiteral("id")).toVariant().toString() != id) continue;
    const bool aprovado = r.value(QStringLiteral("aprovado")).toBool();
    const bool encerrado = r.value(QStringLiteral("status")).toString() == u"done";
    QString dossie;
    // Checked before the action is looked at, so a closed report refuses everything, even an
    // unknown action.
    if (encerrado) return decisao(false, QStringLiteral("Este relato já foi encerrado."));
    if (acao == u"approve") {
      if (aprovado) return decisao(false, QStringLiteral("Este relato já foi aprovado."));
      r[QStringLiteral("aprovado")] = true;
      dossie = r.value(QStringLiteral("dossie")).toString();
      // A dossier the report already has is kept. The counter moves only when a new one is needed,
      // so the first created is "D-1".
      if (dossie.isEmpty()) {
        dossie = QStringLiteral("D-%1").arg(++_decisoes);
        r[QStringLiteral("dossie")] = dossie;
      }
    } else if (acao == u"requeue") {
      if (!aprovado) return decisao(false, QStringLiteral("Só um relato aprovado volta para a fila."));
      r[QStringLiteral("cobrado_em")] = agoraS ? agoraS() : 0;
    } else if (acao == u"complete") {
      // Needs no approval first: an open report can be closed directly.
      r[QStringLiteral("status")] = QStringLiteral("done");
    } else {
      return decisao(false, QStringLiteral("Decisão desconhecida."));
    }
    // `r` is a copy of the array's element, so the change is lost unless it is stored back.
    relatos[i] = r;
    return decisao(true, {}, dossie);
  }
  return decisao(false, QStringLiteral("Relato não encontrado."));
}

void AdministracaoFalsa::gerarContas(int n) {
  static const char *nomes[] = {"Ana Souza", "Bruno Lima", "Carla Dias", "Diego Alves", "Elisa Rocha",
                                "Fábio Nunes", "Gabriela Reis", "Heitor Melo", "Iara Costa", "Júlio Prado"};
  static const char *modelos[] = {"claude-sonnet", "gpt-4o", "gemini-pro", "deepseek-chat", ""};
  const qint64 agora = agoraS ? agoraS() : 0;
  const int base = contas.size();
  for (int i = 0; i < n; ++i) {
    // Numbering goes on from the accounts already there, so a second call does not repeat the ids
    // of the first: after ten generated accounts the next is "g10".
    const int k = base + i;
    // The names hold accented letters in UTF-8; reading them as Latin-1 would garble them.
    QString nome = QString::fromUtf8(nomes[k % 10]) + u' ' + QString::number(k);
    QString email = QStringLiteral("pessoa%1@correio.example.org").arg(k);
    if (k % 7 == 3) {
      nome = QStringLiteral("QA robô %1").arg(k);
      email = QStringLiteral("qa%1@vexora.local").arg(k);
    }
    const bool online = k % 5 == 1;
    QString papel = QStringLiteral("user");
    // Pending is tested first and wins when both patterns hit: 71 % 11 is 5 and 71 % 13 is 6, and
    // account 71 is pending.
    if (k % 11 == 5) papel = QStringLiteral("pending");
    else if (k % 13 == 6) papel = QStringLiteral("admin");
    QJsonObject c{{QStringLiteral("id"), QStringLiteral("g%1").arg(k)},
                  {QStringLiteral("nome"), nome},
                  {QStringLiteral("email"), email},
                  {QStringLiteral("papel"), papel},
                  {QStringLiteral("plano"), k % 3 == 0 ? QStringLiteral("pro") : QStringLiteral("free")},
                  {QStringLiteral("online"), online},
                  {QStringLiteral("ativo_em"), k % 9 == 8 ? 0 : agora - 3600 * (k % 300)},
                  {QStringLiteral("modelo_principal"), QString::fromLatin1(modelos[k % 5])},
                  {QStringLiteral("chamadas_30_dias"), (k * 37) % 500},
                  {QStringLiteral("tokens_30_dias"), (k * 7919) % 900000},
                  {QStringLiteral("tokens_hoje"), (k * 31) % 5000}};
    // Only online accounts have this key: 1 device for an even number, 2 for an odd one.
    if (online) c[QStringLiteral("aparelhos_online")] = 1 + k % 2;
    contas.append(c);
  }
}

// Joins the people from pessoas(), always shown as online and active right now, with the stored
// accounts after them.
QJsonArray AdministracaoFalsa::_todas() const {
  QJsonArray r;
  for (const Pessoa &p : pessoas())
    r.append(QJsonObject{{QStringLiteral("id"), p.id},
                         {QStringLiteral("nome"), p.nome},
                         {QStringLiteral("email"), p.email},
                         {QStringLiteral("papel"), p.admin ? QStringLiteral("admin") : QStringLiteral("user")},
                         {QStringLiteral("plano"), p.plano},
                         {QStringLiteral("online"), true},
                         {QStringLiteral("ativo_em"), agoraS ? agoraS() : 0}});
  for (const QJsonValue &c : contas) r.append(c);
  return r;
}

QByteArray AdministracaoFalsa::_propria(const QByteArray &metodo, const QStringList &s, const QByteArray &q,
                                        int &status) const {
  // Set up front, so only the branches that answer 400 or 404 touch it. This also discards
  // whatever the caller had in it.
  status = 200;
  if (metodo == "GET" && s == QStringList{QStringLiteral("users")}) {
    const QString busca = consulta(q, QStringLiteral("q")).trimmed().toLower();
    QJsonArray data;
    for (const QJsonValue &c : _todas())
      if (casa(c.toObject(), busca)) data.append(c);
    return js({{QStringLiteral("data"), data}});
  }
  if (metodo == "GET" && s == QStringList{QStringLiteral("faturas")}) {
    qint64 faturado = 0, pendente = 0;
    // The sums below run over the rows being returned, so a "limite" lowers the totals too.
    // Generated rows ignore it: with `volume` 4 they give 990 paid and 1090 + 1190 = 2280 pending,
    // and the expired row counts in neither.
    const QJsonArray todas = volume > 0 ? _faturasEmMassa() : limitado(faturas, q);
    for (const QJsonValue &f : todas) {
      const QJsonObject o = f.toObject();
      const qint64 v = o.value(QStringLiteral("valor_centavos")).toInteger();
      const QString st = o.value(QStringLiteral("status")).toString();
      if (st == u"paid") faturado += v;
      else if (st == u"pending" || st == u"waiting") pendente += v;
    }
    return js({{QStringLiteral("data"), todas},
               {QStringLiteral("moeda"), moeda},
               {QStringLiteral("faturado_centavos"), faturado},
               {QStringLiteral("pendente_centavos"), pendente}});
  }
  if (metodo == "GET" && s == QStringList{QStringLiteral("relatos")}) {
    // Generated reports skip the origin filter, the sort and the limit.
    if (volume > 0) return js({{QStringLiteral("relatos"), _relatosEmMassa()}});
    const QStringList origens = consulta(q, QStringLiteral("origem")).split(u',', Qt::SkipEmptyParts);
    QList<QJsonObject> r;
    for (const QJsonValue &v : relatos) {
      const QString o = v.toObject().value(QStringLiteral("origem")).toString();
      // A report without an origin is listed under any.
      if (origens.isEmpty() || o.isEmpty() || origens.contains(o)) r << v.toObject();
    }
    // Newest first: ISO times in one zone sort as text.
    std::stable_sort(r.begin(), r.end(), [](const QJsonObject &a, const QJsonObject &b) {
      // Descending, so a report without a date compares lowest and goes last. The sort is stable:
      // equal times keep their stored order.
      return a.value(QStringLiteral("criado_em")).toString() > b.value(QStringLiteral("criado_em")).toString();
    });
    QJsonArray l;
    for (const QJsonObject &o : r) l.append(o);
    // The limit is applied after filtering and sorting, so it keeps the newest matching reports.
    return js({{QStringLiteral("relatos"), limitado(l, q)}});
  }
  if (metodo == "GET" && s == QStringList{QStringLiteral("feedback")}) {
    bool ok = false;
    const int dias = consulta(q, QStringLiteral("days")).toInt(&ok);
    // A missing "days" fails the conversion and is refused like one out of range; there is no
    // default.
    if (!ok || dias < 1 || dias > 90) {
      status = 400;
      return js({{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), QStringLiteral("days fora de 1..90.")},
                                                       {QStringLiteral("type"), QStringLiteral("invalid_request")}}}});
    }
    return _feedback(dias);
  }
  if (metodo == "GET" && s == QStringList{QStringLiteral("atividade")}) return _atividade(q);
  if (metodo == "GET" && s == QStringList{QStringLiteral("relatorio-uso")}) return _relatorioUso(q);
  status = 404;
  return js({{QStringLiteral("error"),
              QJsonObject{{QStringLiteral("message"), QStringLiteral("Não encontrado.")},
                          {QStringLiteral("type"), QStringLiteral("not_found")}}}});
}

AdministracaoFalsa::Saida AdministracaoFalsa::atender(const QByteArray &metodo, const QStringList &s,
                                                      const QByteArray &consultaBruta, const QByteArray &corpoPedido,
                                                      const QString &ator) {
  const QString rota = QString::fromLatin1(metodo) + u' ' + u'/' + s.join(u'/');
  std::optional<Roteiro> roteiro;
  // Each request uses up one script of its route, in queue order. Once the queue is empty the
  // route gives its normal answers again. The key looks like "GET /relatos", without the query.
  if (auto it = _roteiros.find(rota); it != _roteiros.end() && !it->empty()) {
    roteiro = it->front();
    it->pop_front();
  }
  int status = 200;
  QByteArray corpo;
  // A script with status 200 and no body does not replace the answer; it can still hold back the
  // normal one. When a script does replace a POST to "relatos", `_decidir` is not run and nothing
  // changes.
  if (roteiro && (roteiro->status != 200 || !roteiro->corpo.isEmpty())) {
    status = roteiro->status;
    corpo = roteiro->corpo;
  } else if (metodo == "POST" && s == QStringList{QStringLiteral("relatos")}) {
    // Runs at once even if the answer is then held, so the decision is visible to other requests
    // before its sender hears of it.
    corpo = _decidir(corpoPedido);
  } else {
    // The answer of the moment it arrived, whenever it is released.
    if (std::optional<QByteArray> c = _contas(metodo, s, consultaBruta, corpoPedido, ator, status)) corpo = *c;
    else corpo = _propria(metodo, s, consultaBruta, status);
  }
  Saida r(status, corpo);
  if (roteiro && roteiro->segurada) {
    auto h = std::make_shared<Segurada>();
    h->rota = rota;
    _seguradas << h;
    // Ten minutes, in milliseconds.
    r.esperaMs = 600'000;
    r.quandoPronta = [h, status, corpo](bool fim) -> std::optional<Saida> {
      // `fim` sends the answer even though nobody released it. The status and body were captured
      // on arrival, so later changes to the data do not show in them.
      if (!h->livre && !fim) return std::nullopt;
      return Saida(status, corpo);
    };
    // Weak, so this callback does not keep the entry alive by itself and does nothing if it is
    // already gone. It also captures `this`, which must still exist when the callback runs.
    std::weak_ptr<Segurada> fraca = h;
    r.aoSoltar = [this, fraca] {
      if (auto x = fraca.lock()) _seguradas.removeAll(x);
    };
  }
  return r;
}

// Releases one answer per call, the one held longest on that route, and returns false when none is
// waiting. A released entry stays in the list until `aoSoltar` removes it, so entries already free
// are skipped.
bool AdministracaoFalsa::soltar(const QString &rota) {
  for (const auto &h : std::as_const(_seguradas))
    if (h->rota == rota && !h->livre) {
      // Set before `aoMudar` so that anyone asking `quandoPronta` again from there finds the
      // answer ready. Returning right after the callback matters too, since it may lead to the
      // list being changed.
      h->livre = true;
      if (aoMudar) aoMudar();
      return true;
    }
  return false;
}

// Counts only answers still held; one already released drops out at once, even while it is still
// in the list.
int AdministracaoFalsa::seguradas(const QString &rota) const {
  int n = 0;
  for (const auto &h : _seguradas) n += h->rota == rota && !h->livre ? 1 : 0;
  return n;
}
