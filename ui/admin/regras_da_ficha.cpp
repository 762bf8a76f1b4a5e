/*
 * Turns the JSON of an account record into the texts, colours and numbers its screen shows, and
 * checks what is typed for a gift. The small readers at the top accept missing or mistyped fields
 * and give an empty text, a null or 0, so the formatting functions above them need no error path.
 * Amounts and times pass through inteiroDe() before being formatted. Functions that depend on the
 * present moment receive it as an argument.
 */
#include "ui/admin/regras_da_ficha.h"

#include "data/base/formatos.h"
#include "data/base/traducao.h"

#include <QUuid>
#include <cmath>

namespace ficha {

namespace {
QString t(const char *s) { return traducao::traduzir(QString::fromUtf8(s)); }
QString texto(const Json &v) {
  if (v.is_string()) return json::qs(v.get<std::string>());
  if (v.is_null()) return {};
  return json::qtexto(v);
}
QString textoDe(const Json &o, const char *chave) {
  if (!o.is_object()) return {};
  const auto it = o.find(chave);
  return it == o.end() ? QString() : texto(*it);
}
// Returns a copy, with null for a missing key, so callers treat absent and null alike.
Json valor(const Json &o, const char *chave) {
  if (!o.is_object()) return Json();
  const auto it = o.find(chave);
  return it == o.end() ? Json() : *it;
}
} // namespace

qint64 inteiroDe(const Json &v) {
  if (v.is_number()) return json::comoInteiro(v).value_or(0);
  if (v.is_string()) {
    bool ok = false;
    const qint64 n = json::qs(v.get<std::string>()).trimmed().toLongLong(&ok);
    // The whole trimmed text must be an integer: " 12 " gives 12, while "12.5" gives 0. Booleans,
    // lists and objects also end at 0.
    return ok ? n : 0;
  }
  return 0;
}

QString numero(const Json &v) { return formatarNumero(double(inteiroDe(v))); }

std::vector<Json> mapas(const Json &v) {
  std::vector<Json> r;
  if (!v.is_array()) return r;
  for (const Json &e : v)
    if (e.is_object()) r.push_back(e);
  return r;
}

Json mapa(const Json &detalhe, const char *chave) {
  const Json v = valor(detalhe, chave);
  return v.is_object() ? v : Json::object();
}

qint64 maximo(const std::vector<Json> &lista, const char *chave) {
  // Starting from 0 means a list holding only negative values still gives 0.
  qint64 m = 0;
  for (const Json &o : lista) m = std::max(m, inteiroDe(valor(o, chave)));
  return m;
}

// The service's own label wins over the role. "usuario" is replaced to gain its accent, and other
// labels only get a capital first letter, so "gerente" becomes "Gerente". Without a label, a
// missing or unknown role reads as an ordinary user.
QString papelBonito(const Json &detalhe) {
  const QString rotulo = textoDe(detalhe, "rotulo").trimmed();
  if (!rotulo.isEmpty()) {
    if (rotulo == u"usuario") return t("Usuário");
    return rotulo.left(1).toUpper() + rotulo.mid(1);
  }
  const Json p = valor(detalhe, "papel");
  const QString papel = p.is_null() ? QStringLiteral("user") : texto(p);
  if (papel == u"admin") return t("Administrador");
  if (papel == u"pending") return t("Suspenso");
  return t("Usuário");
}

QString data(qint64 segundos) { return formatarDataEpoch(segundos, true, true); }

QString quando(qint64 segundos, const QDateTime &agora) {
  if (segundos < 1) return QStringLiteral("—");
  // A time in the future makes this negative and so falls under "agora".
  const qint64 d = agora.toSecsSinceEpoch() - segundos;
  if (d < 60) return t("agora");
  if (d < 3600) return QString::number(d / 60) + QStringLiteral(" min");
  if (d < 86400) return QString::number(d / 3600) + QStringLiteral(" h");
  if (d < 86400 * 30) return QString::number(d / 86400) + QStringLiteral(" d");
  // Keeps only what precedes the first " · " of the formatted text.
  return data(segundos).section(QStringLiteral(" · "), 0, 0);
}

QString duracao(qint64 segundos) {
  if (segundos < 1) return QStringLiteral("—");
  // Leftover seconds are dropped: 3725 gives "1h 2min" and 59 gives "0min".
  const qint64 h = segundos / 3600, m = (segundos % 3600) / 60;
  if (h == 0) return QString::number(m) + QStringLiteral("min");
  return QString::number(h) + QStringLiteral("h ") + QString::number(m) + QStringLiteral("min");
}

QString reiniciaEm(const Json &reinicia) {
  const qint64 s = inteiroDe(valor(reinicia, "dia_em"));
  if (s < 1) return {};
  if (s >= 86400) {
    // Rounds to the nearest day, so the wording changes at a day and a half: 100000 seconds read
    // "amanhã", 129600 read "em 2 dias".
    const qint64 dias = qint64(std::llround(double(s) / 86400.0));
    if (dias <= 1) return t("amanhã");
    return t("em") + u' ' + QString::number(dias) + u' ' + t("dias");
  }
  const qint64 h = s / 3600, m = (s % 3600) / 60;
  if (h > 0) return t("em") + u' ' + QString::number(h) + QStringLiteral("h ") + QString::number(m) + QStringLiteral("min");
  return t("em") + u' ' + QString::number(m) + QStringLiteral("min");
}

QString nomeDoPlano(const Json &plano) {
  if (plano.is_string()) return json::qs(plano.get<std::string>());
  if (!plano.is_object()) return QStringLiteral("—");
  for (const char *k : {"nome", "code"}) {
    const QString v = textoDe(plano, k);
    if (!v.isEmpty()) return v;
  }
  return QStringLiteral("—");
}

// Hides the free group when the account has something beyond it. With free group "f", the groups
// "f" and "pro" show only "pro", while "f" alone is still shown.
QStringList gruposParaMostrar(const Json &detalhe) {
  const QString f = textoDe(detalhe, "grupo_gratuito");
  QStringList g;
  const Json grupos = valor(detalhe, "grupos");
  if (grupos.is_array())
    for (const Json &e : grupos) g << texto(e);
  QStringList semGratis;
  for (const QString &x : g)
    if (x != f) semGratis << x;
  // Only the boolean true counts as unlimited; a number or a text does not.
  if (valor(detalhe, "ilimitado") == Json(true)) return semGratis;
  const Json plano = valor(detalhe, "plano");
  QString p = plano.is_object() ? textoDe(plano, "grupo") : QString();
  // A plan with no group, or with the free one, falls back to the first other group. If p is still
  // empty, the account has no other group and the list is returned as it came.
  if (p.isEmpty() || p == f) p = semGratis.isEmpty() ? QString() : semGratis.first();
  return p.isEmpty() ? g : semGratis;
}

Visual visualHistorico(const QString &c) {
  if (c == u"presente") return {QStringLiteral("#7C3AED"), QStringLiteral("presente"), t("Presente")};
  if (c == u"aviso") return {QStringLiteral("#2563EB"), QStringLiteral("megafone"), t("Aviso")};
  if (c == u"seguranca") return {QStringLiteral("#0F766E"), QStringLiteral("escudo"), t("Segurança")};
  if (c == u"assinatura") return {QStringLiteral("#B45309"), QStringLiteral("estrela"), t("Assinatura")};
  if (c == u"cobranca") return {QStringLiteral("#B45309"), QStringLiteral("recibo"), t("Cobrança")};
  // An unknown category is shown as a general account event.
  return {QStringLiteral("primary"), QStringLiteral("pessoa"), t("Conta")};
}

QString corEstadoHistorico(const QString &estado) {
  const QString e = estado.toLower();
  const auto algum = [&](std::initializer_list<const char *> l) {
    for (const char *s : l)
      if (e.contains(QString::fromUtf8(s))) return true;
    return false;
  };
  // The order of these tests matters: "não lido" contains "lido", so it must be caught by the
  // second test before the third sees it. Word stems such as "vencid" cover both "vencido" and
  // "vencida".
  if (algum({"vencid", "cancelad", "expirad", "estorn"})) return QStringLiteral("error");
  if (algum({"aguard", "não lido"})) return QStringLiteral("#B45309");
  if (algum({"pago", "aplicado", "concluído", "lido", "ativa"})) return QStringLiteral("#15803D");
  return QStringLiteral("muted");
}

Visual statusFatura(const QString &s) {
  if (s == u"paid") return {QStringLiteral("#15803D"), {}, t("Paga")};
  if (s == u"expired") return {QStringLiteral("error"), {}, t("Vencida")};
  if (s == u"canceled" || s == u"cancelled") return {QStringLiteral("error"), {}, t("Cancelada")};
  if (s == u"refunded") return {QStringLiteral("tertiary"), {}, t("Estornada")};
  // An unknown or empty status is shown as pending.
  return {QStringLiteral("#B45309"), {}, t("Pendente")};
}

std::vector<std::pair<QString, QString>> linhasDoRecibo(const Json &r, const QString &moeda) {
  const auto ou = [&](const char *k) {
    const QString v = textoDe(r, k);
    return v.isEmpty() ? QStringLiteral("—") : v;
  };
  // The amount is passed to the formatter in cents. A missing payment method leaves its value
  // blank here, where textoDoRecibo() writes a dash.
  return {{t("Número"), ou("numero")},
          {t("Produto"), ou("produto")},
          {t("Plano"), ou("plano_nome")},
          {t("Valor"), formatarDinheiro(inteiroDe(valor(r, "valor_centavos")), moeda)},
          {t("Forma de pagamento"), textoDe(r, "metodo").toUpper()},
          {t("Pago em"), data(inteiroDe(valor(r, "pago_em")))},
          {t("Emitente"), ou("emitente")}};
}

QString textoDoRecibo(const Json &r, const QString &moeda) {
  const auto ou = [&](const char *k) {
    const QString v = textoDe(r, k);
    return v.isEmpty() ? QStringLiteral("—") : v;
  };
  return QStringList{ou("produto") + QStringLiteral(" — ") + ou("plano_nome"),
                     t("Comprovante") + u' ' + ou("numero"),
                     formatarDinheiro(inteiroDe(valor(r, "valor_centavos")), moeda) + QStringLiteral(" · ") + ou("metodo"),
                     t("Pago em") + u' ' + data(inteiroDe(valor(r, "pago_em"))),
                     ou("emitente")}
      .join(u'\n');
}

// Dot segments are resolved away when a URL is normalised, which would send the request to a
// different path.
bool idValido(const QString &id) { return !id.isEmpty() && id != u"." && id != u".."; }

std::optional<Presente> lerPresente(const QString &quantidade, const QString &validade) {
  // Digits only: "1e3" or "+5" are not whole numbers typed by a person.
  const auto inteiro = [](const QString &s) -> std::optional<int> {
    const QString x = s.trimmed();
    // Six digits at most keep the value well inside an int, so toInt() cannot overflow. Leading
    // zeros count: "000005" gives 5, but a seventh digit is rejected.
    if (x.isEmpty() || x.size() > 6) return std::nullopt;
    for (QChar c : x)
      if (c < u'0' || c > u'9') return std::nullopt;
    return x.toInt();
  };
  const std::optional<int> q = inteiro(quantidade), v = inteiro(validade);
  // A single empty result covers both fields, so the caller cannot tell which one was wrong.
  if (!q || !v || *q < 1 || *q > 20 || *v < 1 || *v > 365) return std::nullopt;
  return Presente{*q, *v};
}

QString linhaDoPresente(const Presente &p) {
  return QString::number(p.quantidade) + QStringLiteral(" × ") + t("Redefinições completas") + QStringLiteral(" · ") +
         QString::number(p.validade) + u' ' + t("dias");
}

QString novoPedidoDeRedefinicao() {
  // Each call gives a new text, so repeating the same request means keeping the first result.
  return QStringLiteral("reset-uso-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Paginacao lerPaginacao(const Json &resposta, qint64 linhas) {
  Paginacao p;
  p.total = linhas;
  const Json pg = valor(resposta, "paginacao");
  if (!pg.is_object()) return p;
  // Each field falls back on its own: with 30 rows and only "pagina": 2 present, the result is
  // page 2 of 1, total 30. Numbers written as text are not accepted here, unlike in inteiroDe().
  const auto ler = [&](const char *k, qint64 padrao) {
    const Json v = valor(pg, k);
    if (!v.is_number()) return padrao;
    return json::comoInteiro(v).value_or(padrao);
  };
  p.pagina = ler("pagina", 1);
  p.paginas = ler("paginas", 1);
  p.total = ler("total", linhas);
  return p;
}

QString textoDoPaginador(const Paginacao &p) {
  return t("Página") + u' ' + QString::number(p.pagina) + u' ' + t("de") + u' ' + QString::number(p.paginas) +
         QStringLiteral(" · ") + QString::number(p.total);
}

QString semSegredo(QString texto, const QString &segredo) {
  // The empty check is needed because replacing an empty text would insert the mark between all
  // characters. The second pass catches the value without its outer spaces: for " abc ", a message
  // holding "(abc)" becomes "(•••)".
  if (!segredo.isEmpty()) texto.replace(segredo, QStringLiteral("•••"));
  const QString aparado = segredo.trimmed();
  if (!aparado.isEmpty()) texto.replace(aparado, QStringLiteral("•••"));
  return texto;
}

} // namespace ficha
