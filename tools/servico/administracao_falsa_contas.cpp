/*
 * Answers the account records, the notices to everyone and the usage-reset gifts from state kept
 * in memory. A request enters through _contas(), which picks a branch by method and path segments
 * and returns a body with its status, or nothing when the route is not one of its own. Requests on
 * an account go through ficha(), which builds the record from the account's summary on first use
 * and keeps it, so that later actions add up. Successful actions edit that record and put an event
 * at the front of its history, which the paged lists then read. Gifts to everyone are held apart
 * from the records and added in only when a detail is read.
 */
#include "tools/servico/administracao_falsa.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>

namespace {

QByteArray js(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// An absent parameter reads as an empty string, which the callers take as no filter, no search or
// the default number.
QString q(const QByteArray &bruta, const char *nome) {
  return QUrlQuery(QString::fromUtf8(bruta)).queryItemValue(QString::fromLatin1(nome), QUrl::FullyDecoded);
}

// Sets the status through the reference and returns the body, so a branch can refuse a request in
// a single return statement.
QByteArray erro(int &status, int codigo, const QString &tipo, const QString &mensagem) {
  status = codigo;
  return js({{QStringLiteral("error"),
              QJsonObject{{QStringLiteral("message"), mensagem}, {QStringLiteral("type"), tipo}}}});
}

// Recognises test and guest accounts by the end of the e-mail or the start of the name, in any
// letter case. Gifts to everyone leave these accounts out.
bool tecnica(const QJsonObject &c) {
  const QString e = c.value(QStringLiteral("email")).toString().toLower();
  const QString n = c.value(QStringLiteral("nome")).toString().toLower();
  for (const char *fim : {"@example.com", ".invalido", ".invalid", ".local"})
    if (e.endsWith(QLatin1String(fim))) return true;
  // The trailing space is part of the match: "QA Bot" counts as technical, while a name that
  // merely begins with the letters "qa" does not.
  for (const char *inicio : {"qa ", "ctf ", "teste "})
    if (n.startsWith(QLatin1String(inicio))) return true;
  return n == u"convidado";
}

// `busca` must already be in lower case, since only the field values are lowered here. Going
// through QVariant lets numbers be searched as text too.
bool contem(const QJsonObject &o, std::initializer_list<const char *> chaves, const QString &busca) {
  if (busca.isEmpty()) return true;
  for (const char *k : chaves)
    if (o.value(QLatin1String(k)).toVariant().toString().toLower().contains(busca)) return true;
  return false;
}

// One page of `linhas` with its "paginacao".
QJsonObject pagina(const QJsonArray &linhas, const QByteArray &consulta, int limitePadrao) {
  // Zero, negative, missing or non-numeric limits take the default, and larger ones are cut to
  // 100. The limit is thus at least 1, which the division below needs.
  const int limite = std::clamp(q(consulta, "limite").toInt() > 0 ? q(consulta, "limite").toInt() : limitePadrao, 1, 100);
  const int total = int(linhas.size());
  // Rounds the division up: 47 rows at 10 a page give (47 + 9) / 10 = 5 pages. An empty list still
  // has one page, which keeps the bounds of the next clamp in order.
  const int paginas = std::max(1, (total + limite - 1) / limite);
  // A missing page reads as 0 and becomes 1, and one past the end becomes the last. The answer
  // reports the page really served, not the one asked for.
  const int p = std::clamp(q(consulta, "pagina").toInt(), 1, paginas);
  QJsonArray data;
  // The last page stops at the total: page 5 of 47 rows takes indexes 40 to 46.
  for (int i = (p - 1) * limite; i < std::min(total, p * limite); ++i) data.append(linhas.at(i));
  return {{QStringLiteral("data"), data},
          {QStringLiteral("paginacao"),
           QJsonObject{{QStringLiteral("pagina"), p}, {QStringLiteral("paginas"), paginas}, {QStringLiteral("total"), total}}}};
}

} // namespace

// Finds the record or builds it with fixed sample figures. The pointer leads into the hash, so use
// it before another record is created, as an insertion may move the entries. Once built, the
// record no longer follows changes in the account's summary.
AdministracaoFalsa::Ficha *AdministracaoFalsa::ficha(const QString &id) {
  if (auto it = _fichas.find(id); it != _fichas.end()) return &*it;
  QJsonObject resumo;
  // The position of the account in the full list, counted from 1. It goes into the invoice ids and
  // the token series, so that accounts differ from one another.
  int k = 0;
  for (const QJsonValue &v : _todas()) {
    ++k;
    // Compared as text, so an id stored as a number matches the path segment too.
    if (v.toObject().value(QStringLiteral("id")).toVariant().toString() == id) {
      resumo = v.toObject();
      break;
    }
  }
  // Nothing is kept for an unknown id, so an account added later under that id is still found.
  if (resumo.isEmpty()) return nullptr;
  // With no clock the instant is 0, and the dates of the record count back from the epoch.
  const qint64 agora = agoraS ? agoraS() : 0;
  Ficha f;
  // The detail starts as the whole summary, so extra keys a test gave the account carry over
  // unless a line below replaces them.
  QJsonObject d = resumo;
  d.remove(QStringLiteral("aparelhos"));
  const QString planoCode = resumo.value(QStringLiteral("plano")).toString(QStringLiteral("free"));
  // The summary holds the plan as a bare code and the detail as an object. A missing code counts
  // as "free", and codes other than "pro" get the free name and group.
  d[QStringLiteral("plano")] = QJsonObject{{QStringLiteral("code"), planoCode},
                                           {QStringLiteral("nome"), planoCode == u"pro" ? QStringLiteral("Pro") : QStringLiteral("Grátis")},
                                           {QStringLiteral("grupo"), planoCode == u"pro" ? QStringLiteral("pro") : QStringLiteral("gratis")}};
  d[QStringLiteral("grupos")] = planoCode == u"pro" ? QJsonArray{QStringLiteral("gratis"), QStringLiteral("pro")}
                                                   : QJsonArray{QStringLiteral("gratis")};
  d[QStringLiteral("grupo_gratuito")] = QStringLiteral("gratis");
  d[QStringLiteral("ilimitado")] = resumo.value(QStringLiteral("papel")).toString() == u"admin";
  d[QStringLiteral("criado_em")] = agora - 86400 * 90;
  d[QStringLiteral("uso")] = QJsonObject{{QStringLiteral("dia"), 4}, {QStringLiteral("semana"), 31},
                                         {QStringLiteral("mes"), 120}, {QStringLiteral("ano"), 900}};
  QJsonArray serie;
  // Fourteen days, oldest first and ending today. For the second account (k = 2) the oldest day
  // gives (13 * 1777 + 62) % 9000 = 5163, and today gives 62.
  for (int i = 13; i >= 0; --i)
    serie.append(QJsonObject{{QStringLiteral("dia"), QDateTime::fromSecsSinceEpoch(agora - 86400 * i).toUTC()
                                                         .date()
                                                         .toString(Qt::ISODate)},
                             {QStringLiteral("total"), (i * 1777 + k * 31) % 9000}});
  // These figures agree with each other: 4000 in plus 2000 out make the 6000 of today, which is 30
  // percent of the 20000 limit, and the two models add up to the 90000 of the month.
  d[QStringLiteral("tokens")] = QJsonObject{
      {QStringLiteral("hoje"), 6000},      {QStringLiteral("entrada"), 4000},  {QStringLiteral("saida"), 2000},
      {QStringLiteral("mes"), 90000},      {QStringLiteral("limite"), 20000},  {QStringLiteral("percentual"), 30},
      {QStringLiteral("limite_mes"), 0},   {QStringLiteral("percentual_mes"), 0}, {QStringLiteral("serie"), serie},
      {QStringLiteral("modelos"), QJsonArray{QJsonObject{{QStringLiteral("modelo"), QStringLiteral("claude-sonnet")},
                                                         {QStringLiteral("total"), 60000}},
                                             QJsonObject{{QStringLiteral("modelo"), QStringLiteral("gpt-4o")},
                                                         {QStringLiteral("total"), 30000}}}}};
  // The 80 and 40 replies add up to the 120 shown as the month's use above.
  d[QStringLiteral("modelos")] = QJsonArray{
      QJsonObject{{QStringLiteral("modelo"), QStringLiteral("claude-sonnet")}, {QStringLiteral("respostas"), 80}},
      QJsonObject{{QStringLiteral("modelo"), QStringLiteral("gpt-4o")}, {QStringLiteral("respostas"), 40}}};
  d[QStringLiteral("externo")] = QJsonObject{{QStringLiteral("isento"), false}, {QStringLiteral("chamadas"), 12},
                                             {QStringLiteral("limite"), 50}};
  d[QStringLiteral("creditos")] = QJsonObject{{QStringLiteral("saldo_centavos"), 1250}};
  d[QStringLiteral("reinicia")] = QJsonObject{{QStringLiteral("dia_em"), 5 * 3600 + 7 * 60}};
  d[QStringLiteral("atividade")] = QJsonObject{
      {QStringLiteral("online"), resumo.value(QStringLiteral("online")).toBool()},
      {QStringLiteral("segundos_online"), 3900},
      {QStringLiteral("aparelhos_online"), resumo.value(QStringLiteral("aparelhos_online")).toInt(1)},
      {QStringLiteral("linguagens"), QJsonArray{QJsonObject{{QStringLiteral("linguagem"), QStringLiteral("C++")},
                                                            {QStringLiteral("arquivos"), 42}}}}};
  d[QStringLiteral("redefinicoes_uso")] = QJsonObject{{QStringLiteral("disponiveis"), 0}};
  d[QStringLiteral("borvela_coder")] = QJsonObject{{QStringLiteral("liberado"), false}};

  // 47 conversations, every 5th archived, every 7th pinned.
  int arquivadas = 0, fixadas = 0;
  // The two marks overlap: conversation 14 is both archived (14 % 5 = 4) and pinned (14 % 7 = 0).
  // The counters end at 9 archived and 7 pinned. Times go back one hour per row, so the list is
  // newest first.
  for (int i = 0; i < 47; ++i) {
    const bool arq = i % 5 == 4, fix = i % 7 == 0;
    arquivadas += arq;
    fixadas += fix;
    f.conversas.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("c%1").arg(i)},
                                   {QStringLiteral("titulo"), QStringLiteral("Conversa %1").arg(i + 1)},
                                   {QStringLiteral("atualizado_em"), agora - 3600 * i},
                                   {QStringLiteral("mensagens"), 2 + i % 9},
                                   {QStringLiteral("modelo"), i % 2 ? QStringLiteral("gpt-4o") : QStringLiteral("claude-sonnet")},
                                   {QStringLiteral("pasta"), i % 3 ? QString() : QStringLiteral("Trabalho")},
                                   {QStringLiteral("arquivada"), arq},
                                   {QStringLiteral("fixada"), fix}});
  }
  // Worked out once for the whole list. The 47 repeats the bound of the loop above, so change both
  // together.
  d[QStringLiteral("resumo_conversas")] = QJsonObject{{QStringLiteral("total"), 47},
                                                      {QStringLiteral("arquivadas"), arquivadas},
                                                      {QStringLiteral("fixadas"), fixadas}};
  // Half of this cycle of six is paid. Over 23 invoices it gives 11 paid and 4 each of pending,
  // canceled and expired.
  const char *status[] = {"paid", "paid", "pending", "canceled", "expired", "paid"};
  // The account's position in the id keeps invoices of different accounts apart, as in "fat-2-0"
  // for the first one of the second account. A paid invoice is settled 600 seconds after its
  // creation, and the others carry 0 as the payment time.
  for (int i = 0; i < 23; ++i)
    f.faturas.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("fat-%1-%2").arg(k).arg(i)},
                                 {QStringLiteral("status"), QString::fromLatin1(status[i % 6])},
                                 {QStringLiteral("plano_nome"), QStringLiteral("Pro")},
                                 {QStringLiteral("plano"), QStringLiteral("pro")},
                                 {QStringLiteral("metodo"), i % 2 ? QStringLiteral("cartao") : QStringLiteral("pix")},
                                 {QStringLiteral("valor_centavos"), 4990},
                                 {QStringLiteral("criado_em"), agora - 86400 * 30 * i},
                                 {QStringLiteral("pago_em"), status[i % 6] == std::string_view("paid") ? agora - 86400 * 30 * i + 600 : 0}});
  // The opening event shares its time with "criado_em" of the detail. The counter for later events
  // starts at 1, so "e0" stays unique within the history.
  f.historico.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("e0")},
                                 {QStringLiteral("categoria"), QStringLiteral("conta")},
                                 {QStringLiteral("titulo"), QStringLiteral("Conta criada")},
                                 {QStringLiteral("criado_em"), agora - 86400 * 90},
                                 {QStringLiteral("estado"), QStringLiteral("concluído")},
                                 {QStringLiteral("ator"), QString()}});
  // Read only while the record is being built, so `contaLegada` must be set before the account is
  // first asked for.
  if (id == contaLegada) d[QStringLiteral("__legacy")] = true;
  f.detalhe = d;
  return &*_fichas.insert(id, std::move(f));
}

// Builds the new events first and then copies the old ones after them, which puts the generated
// ones at the front. An unknown id is ignored.
void AdministracaoFalsa::gerarHistorico(const QString &id, int n) {
  Ficha *f = ficha(id);
  if (!f) return;
  // Both tables are indexed by i % 6, so each category comes with the state in the same position.
  // The states hold accented letters and are read as UTF-8, unlike the categories.
  static const char *categorias[] = {"conta", "presente", "aviso", "seguranca", "assinatura", "cobranca"};
  static const char *estados[] = {"aplicado", "não lido", "lido", "pago", "cancelado", ""};
  const qint64 agora = agoraS ? agoraS() : 0;
  QJsonArray novos;
  // Titles count down while the times go back a minute per row: for n = 3 the order is "Evento 3",
  // "Evento 2", "Evento 1". Each third event has a detail text, and the "g" prefix keeps these ids
  // apart from those of the actions.
  for (int i = 0; i < n; ++i)
    novos.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("g%1").arg(_proximoEvento++)},
                             {QStringLiteral("categoria"), QString::fromLatin1(categorias[i % 6])},
                             {QStringLiteral("titulo"), QStringLiteral("Evento %1").arg(n - i)},
                             {QStringLiteral("criado_em"), agora - i * 60},
                             {QStringLiteral("detalhe"), i % 3 ? QString() : QStringLiteral("Detalhe do evento %1").arg(n - i)},
                             {QStringLiteral("estado"), QString::fromUtf8(estados[i % 6])},
                             {QStringLiteral("ator"), i % 2 ? QStringLiteral("suporte@vexora.example.org") : QString()}});
  for (const QJsonValue &v : std::as_const(f->historico)) novos.append(v);
  f->historico = novos;
}

// An empty optional means the route is not handled here, which differs from a refusal: that one
// returns a body and sets `status` to 400 or 404.
std::optional<QByteArray> AdministracaoFalsa::_contas(const QByteArray &metodo, const QStringList &s,
                                                      const QByteArray &consulta, const QByteArray &corpoBruto,
                                                      const QString &ator, int &status) {
  status = 200;
  // A body that is not a JSON object becomes an empty one. Its fields then read as empty or 0, and
  // the checks of each branch refuse them where a value is required.
  const QJsonObject corpo = QJsonDocument::fromJson(corpoBruto).object();
  const qint64 agora = agoraS ? agoraS() : 0;
  const auto invalido = [&](const QString &m) { return erro(status, 400, QStringLiteral("invalid_request"), m); };
  const auto ausente = [&] { return erro(status, 404, QStringLiteral("not_found"), QStringLiteral("Não encontrado.")); };

  if (!s.isEmpty() && s[0] == u"aviso") {
    if (metodo == "POST" && s.size() == 1) {
      const QString texto = corpo.value(QStringLiteral("texto")).toString().trimmed();
      // The length is counted after trimming, so blanks alone do not pass. An id is drawn only
      // after this check, so a refused notice leaves no gap in the numbering.
      if (texto.size() < 3) return invalido(QStringLiteral("Escreva o aviso."));
      const QString id = QStringLiteral("av-%1").arg(_proximoAviso++);
      // Put at the front, so the GET below lists the newest notice first without sorting.
      avisosGerais.prepend(QJsonObject{{QStringLiteral("id"), id},
                                       {QStringLiteral("titulo"), corpo.value(QStringLiteral("titulo")).toString().trimmed()},
                                       {QStringLiteral("texto"), texto},
                                       {QStringLiteral("criado_em"), agora},
                                       {QStringLiteral("lidos"), 0}});
      return js({{QStringLiteral("ok"), true}, {QStringLiteral("id"), id}});
    }
    if (metodo == "GET" && s.size() == 1) return js({{QStringLiteral("data"), avisosGerais}});
    if (metodo == "DELETE" && s.size() == 2) {
      // The search returns right after the removal, so it does not go on over indexes that have
      // shifted.
      for (qsizetype i = 0; i < avisosGerais.size(); ++i)
        if (avisosGerais.at(i).toObject().value(QStringLiteral("id")).toVariant().toString() == s[1]) {
          avisosGerais.removeAt(i);
          return js({{QStringLiteral("ok"), true}});
        }
      return ausente();
    }
    return std::nullopt;
  }

  if (s == QStringList{QStringLiteral("usage-resets")} && metodo == "POST") {
    const QString pedido = corpo.value(QStringLiteral("request_id")).toString();
    if (pedido.isEmpty()) return invalido(QStringLiteral("Falta o request_id."));
    // Looked up before the amounts are checked: a repeated id gets the first answer again,
    // whatever the rest of the body says, and nothing is added a second time.
    if (auto it = _presentes.constFind(pedido); it != _presentes.constEnd()) return *it;
    // isDouble() refuses numbers sent as text, and a fraction such as 2.5 falls back to 0 in
    // toInt(0), which fails the lower bound.
    const QJsonValue qv = corpo.value(QStringLiteral("quantidade")), vv = corpo.value(QStringLiteral("validade_dias"));
    const int quantidade = qv.toInt(0), validade = vv.toInt(0);
    if (!qv.isDouble() || !vv.isDouble() || quantidade < 1 || quantidade > 20 || validade < 1 || validade > 365)
      return invalido(QStringLiteral("Informe quantidade de 1 a 20 e validade de 1 a 365 dias."));
    int destinatarios = 0;
    for (const QJsonValue &v : _todas()) {
      const QJsonObject c = v.toObject();
      const QString papel = c.value(QStringLiteral("papel")).toString();
      // Pending accounts, administrators and technical accounts receive nothing and are not
      // counted as recipients.
      if (papel == u"pending" || papel == u"admin" || tecnica(c)) continue;
      ++destinatarios;
      // Kept per id outside the records, so accounts without a record need none built. Gifts add
      // up: 3 and then 2 leave 5.
      redefinicoesDadas[c.value(QStringLiteral("id")).toVariant().toString()] += quantidade;
    }
    const QByteArray r = js({{QStringLiteral("ok"), true}, {QStringLiteral("destinatarios"), destinatarios}});
    // Only a granted gift is remembered, so a request refused for its amounts can be sent again
    // under the same id.
    _presentes.insert(pedido, r);
    return r;
  }

  // The bare "/users" list is not handled here; at least an id must follow.
  if (s.size() < 2 || s[0] != u"users") return std::nullopt;
  const QString id = s[1];
  // Even a plain read creates the record. The pointer stays good for the rest of the call because
  // no other record is made in it.
  Ficha *f = ficha(id);
  if (!f) return ausente();
  // Adds the gifts to everyone to the account's own count in a copy. Written into the record, they
  // would be added again at each read. An account with 4 of its own and 5 from general gifts shows
  // 9.
  const auto detalhe = [&] {
    QJsonObject d = f->detalhe;
    QJsonObject r = d.value(QStringLiteral("redefinicoes_uso")).toObject();
    r[QStringLiteral("disponiveis")] = r.value(QStringLiteral("disponiveis")).toInteger() + redefinicoesDadas.value(id);
    d[QStringLiteral("redefinicoes_uso")] = r;
    d[QStringLiteral("avisos")] = f->avisos;
    return d;
  };

  if (s.size() == 2 && metodo == "GET") return js(detalhe());
  if (s.size() == 2 && metodo == "POST") {
    const QString acao = corpo.value(QStringLiteral("acao")).toString();
    // Text, numbers and booleans all become text here, so a quantity may come as 5 or as "5".
    const QString valor = corpo.value(QStringLiteral("valor")).toVariant().toString();
    // A reference into the record, so assignments take effect at once. Each action therefore makes
    // its checks before its first change, and a refusal leaves the record as it was.
    QJsonObject &d = f->detalhe;
    QString categoria = QStringLiteral("conta"), titulo, detalheTexto, estado = QStringLiteral("aplicado");
    if (acao == u"desativar") {
      d[QStringLiteral("papel")] = QStringLiteral("pending");
      titulo = QStringLiteral("Conta suspensa");
    } else if (acao == u"ativar") {
      d[QStringLiteral("papel")] = QStringLiteral("user");
      titulo = QStringLiteral("Conta reativada");
    } else if (acao == u"rotulo") {
      d[QStringLiteral("rotulo")] = valor;
      titulo = QStringLiteral("Identificação visual: %1").arg(valor);
    } else if (acao == u"reset_senha") {
      // Nothing in the detail changes; the event in the history is the only trace of this action.
      categoria = QStringLiteral("seguranca");
      titulo = QStringLiteral("Link de troca de senha enviado");
    } else if (acao == u"senha") {
      // Surrounding blanks do not count towards the eight characters.
      if (valor.trimmed().size() < 8) return invalido(QStringLiteral("A senha precisa de pelo menos 8 caracteres."));
      // Only the mark that it changed: the password itself is never kept.
      d[QStringLiteral("senha_trocada_em")] = agora;
      categoria = QStringLiteral("seguranca");
      titulo = QStringLiteral("Senha trocada pela administração");
    } else if (acao == u"mensagem") {
      if (valor.trimmed().size() < 3) return invalido(QStringLiteral("Escreva o aviso."));
      // The inbox grows at the end, oldest first, unlike the general notices. It reaches the
      // client as "avisos" in the detail.
      f->avisos.append(QJsonObject{{QStringLiteral("texto"), valor.trimmed()}, {QStringLiteral("criado_em"), agora},
                                   {QStringLiteral("lida"), false}});
      categoria = QStringLiteral("aviso");
      titulo = QStringLiteral("Aviso da administração");
      detalheTexto = valor.trimmed();
      estado = QStringLiteral("não lido");
    } else if (acao == u"presente_reset_uso") {
      bool ok = false;
      const int n = valor.toInt(&ok);
      const int dias = corpo.value(QStringLiteral("validade_dias")).toInt(0);
      // `ok` is false for text that is not a whole number, so "2.5" is refused along with the
      // values out of range.
      if (!ok || n < 1 || n > 20 || dias < 1 || dias > 365)
        return invalido(QStringLiteral("Informe quantidade de 1 a 20 e validade de 1 a 365 dias."));
      // The prefix and the account id separate this key from the general gifts and from other
      // accounts, so the same request id can be used once on each account.
      const QString pedido = QStringLiteral("conta:") + id + u':' + corpo.value(QStringLiteral("request_id")).toString();
      // Returns before the history is touched, so a repeat adds neither resets nor an event. Here
      // the amounts are checked first, unlike in the gift to everyone.
      if (_presentes.contains(pedido)) return _presentes.value(pedido);
      QJsonObject r = d.value(QStringLiteral("redefinicoes_uso")).toObject();
      r[QStringLiteral("disponiveis")] = r.value(QStringLiteral("disponiveis")).toInteger() + n;
      d[QStringLiteral("redefinicoes_uso")] = r;
      categoria = QStringLiteral("presente");
      titulo = QStringLiteral("%1 × Redefinições completas · %2 dias").arg(n).arg(dias);
      detalheTexto = corpo.value(QStringLiteral("motivo")).toString();
      _presentes.insert(pedido, js({{QStringLiteral("ok"), true}}));
    } else if (acao == u"borvela_coder" && (valor == u"ligar" || valor == u"desligar")) {
      QJsonObject b = d.value(QStringLiteral("borvela_coder")).toObject();
      b[QStringLiteral("liberado")] = valor == u"ligar";
      // Turning it on starts the three usage counters from 0, even if it was on already; turning
      // it off drops them, so "uso" is present only while access is granted.
      if (valor == u"ligar")
        b[QStringLiteral("uso")] = QJsonObject{
            {QStringLiteral("hora"), QJsonObject{{QStringLiteral("usado"), 0}, {QStringLiteral("teto"), 20}}},
            {QStringLiteral("dia"), QJsonObject{{QStringLiteral("usado"), 0}, {QStringLiteral("teto"), 80}}},
            {QStringLiteral("semana"), QJsonObject{{QStringLiteral("usado"), 0}, {QStringLiteral("teto"), 300}}}};
      else b.remove(QStringLiteral("uso"));
      d[QStringLiteral("borvela_coder")] = b;
      titulo = valor == u"ligar" ? QStringLiteral("Borvela Coder liberado") : QStringLiteral("Borvela Coder retirado");
    } else {
      return invalido(QStringLiteral("Ação desconhecida."));
    }
    // Reached by each action that succeeded, which makes this the one place where they enter the
    // history. The front position keeps the newest first.
    f->historico.prepend(QJsonObject{{QStringLiteral("id"), QStringLiteral("e%1").arg(_proximoEvento++)},
                                     {QStringLiteral("categoria"), categoria},
                                     {QStringLiteral("titulo"), titulo},
                                     {QStringLiteral("criado_em"), agora},
                                     {QStringLiteral("detalhe"), detalheTexto},
                                     {QStringLiteral("estado"), estado},
                                     {QStringLiteral("ator"), ator}});
    return js({{QStringLiteral("ok"), true}});
  }
  // From here on there are only pages to read, so other methods are left as not handled.
  if (metodo != "GET") return std::nullopt;
  // Lowered because contem() expects it so. The status filter keeps its case and is compared
  // exactly.
  const QString busca = q(consulta, "q").trimmed().toLower();
  const QString filtro = q(consulta, "status");

  if (s.size() == 3 && s[2] == u"conversas") {
    QJsonArray linhas;
    for (const QJsonValue &v : std::as_const(f->conversas)) {
      const QJsonObject c = v.toObject();
      const bool arq = c.value(QStringLiteral("arquivada")).toBool();
      // A filter other than these three words hides nothing, so an unknown value behaves like no
      // filter.
      if ((filtro == u"ativas" && arq) || (filtro == u"arquivadas" && !arq) ||
          (filtro == u"fixadas" && !c.value(QStringLiteral("fixada")).toBool()))
        continue;
      if (contem(c, {"titulo", "pasta", "id"}, busca)) linhas.append(c);
    }
    QJsonObject r = pagina(linhas, consulta, 10);
    // The summary describes the whole list, whatever the filter and the search left on the page.
    r[QStringLiteral("resumo")] = f->detalhe.value(QStringLiteral("resumo_conversas"));
    return js(r);
  }
  if (s.size() == 3 && s[2] == u"historico") {
    QJsonArray linhas;
    qint64 todas = 0, presente = 0, aviso = 0, seguranca = 0, plano = 0;
    for (const QJsonValue &v : std::as_const(f->historico)) {
      const QJsonObject e = v.toObject();
      QString cat = e.value(QStringLiteral("categoria")).toString();
      // Subscription and charge events share the "plano" filter and count, while the row sent
      // keeps its own category, since only the local name changes.
      if (cat == u"assinatura" || cat == u"cobranca") cat = QStringLiteral("plano");
      // Counted before the filter and the search, so the figures stay the same while the user
      // narrows the list. "conta" events count only in "todas": a new record with six generated
      // events gives 7 in all, 2 under "plano" and 1 in each other group.
      ++todas;
      presente += cat == u"presente";
      aviso += cat == u"aviso";
      seguranca += cat == u"seguranca";
      plano += cat == u"plano";
      if (!filtro.isEmpty() && cat != filtro) continue;
      if (contem(e, {"titulo", "detalhe", "estado", "ator"}, busca)) linhas.append(e);
    }
    QJsonObject r = pagina(linhas, consulta, 12);
    r[QStringLiteral("contagens")] = QJsonObject{{QStringLiteral("todas"), todas}, {QStringLiteral("presente"), presente},
                                                 {QStringLiteral("aviso"), aviso}, {QStringLiteral("seguranca"), seguranca},
                                                 {QStringLiteral("plano"), plano}};
    return js(r);
  }
  if (s.size() == 3 && s[2] == u"faturas") {
    QJsonArray linhas;
    qint64 pagas = 0, pendentes = 0, vencidas = 0, canceladas = 0;
    for (const QJsonValue &v : std::as_const(f->faturas)) {
      const QJsonObject o = v.toObject();
      const QString st = o.value(QStringLiteral("status")).toString();
      // These also cover the full list. The filter takes the stored status, such as "paid", and
      // not the name of the count, "pagas".
      pagas += st == u"paid";
      pendentes += st == u"pending";
      vencidas += st == u"expired";
      canceladas += st == u"canceled";
      if (!filtro.isEmpty() && st != filtro) continue;
      if (contem(o, {"id", "plano_nome", "plano", "metodo"}, busca)) linhas.append(o);
    }
    QJsonObject r = pagina(linhas, consulta, 10);
    r[QStringLiteral("contagens")] = QJsonObject{{QStringLiteral("pagas"), pagas}, {QStringLiteral("pendentes"), pendentes},
                                                 {QStringLiteral("vencidas"), vencidas},
                                                 {QStringLiteral("canceladas"), canceladas}};
    r[QStringLiteral("assinatura")] = QJsonObject{{QStringLiteral("cancelada"), false}};
    r[QStringLiteral("moeda")] = moeda;
    return js(r);
  }
  // The five segments are users, the account id, "faturas", the invoice id and "comprovante".
  if (s.size() == 5 && s[2] == u"faturas" && s[4] == u"comprovante") {
    for (const QJsonValue &v : std::as_const(f->faturas)) {
      const QJsonObject o = v.toObject();
      if (o.value(QStringLiteral("id")).toVariant().toString() != s[3]) continue;
      // An invoice that is not paid has no receipt, and leaving the loop gives it the same 404 as
      // an unknown invoice.
      if (o.value(QStringLiteral("status")).toString() != u"paid") break;
      // The receipt number derives from the invoice id, so asking again gives the same one:
      // "fat-2-0" becomes "REC-fat-2-0".
      return js({{QStringLiteral("numero"), QString(QStringLiteral("REC-") + s[3])},
                 {QStringLiteral("produto"), QStringLiteral("Vexora IA")},
                 {QStringLiteral("plano_nome"), o.value(QStringLiteral("plano_nome"))},
                 {QStringLiteral("valor_centavos"), o.value(QStringLiteral("valor_centavos"))},
                 {QStringLiteral("metodo"), o.value(QStringLiteral("metodo"))},
                 {QStringLiteral("pago_em"), o.value(QStringLiteral("pago_em"))},
                 {QStringLiteral("emitente"), QStringLiteral("Zade Vexora IA Ltda.")}});
    }
    return ausente();
  }
  // An unknown page under an existing account is reported as not handled, whereas an unknown
  // account has already been answered with 404.
  return std::nullopt;
}
