/*
 * Turns the usage document, the notices and the invoices of an account into texts, numbers and
 * maps ready for the screen, keeping no state between calls. Small readers take a JSON member and
 * give an empty object or list when it is missing or of another type, so the builders can chain
 * them without checks. For the summary, the chosen window cuts the two daily series once, and the
 * boxes, bars and note come from those cuts, while the meters read totals already in the document.
 * Windows of a fixed length take the end of a series, so its entries must come oldest first.
 */
#include "ui/conta/regras_do_uso.h"

#include "core/conversa/traducao.h"
#include "data/base/formatos.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace uso {

namespace {

QString num(qint64 v) { return QString::number(v); }

// A day's text as a date; invalid when it is not one.
QDate dataDoDia(const QString &dia) { return QDate::fromString(dia, QStringLiteral("yyyy-MM-dd")); }

// Sums of a member over entries; saturating so that 10^15 a day for a year
// stays a number.
qint64 soma(const QList<Json> &itens, const char *membro) {
  qint64 s = 0;
  for (const Json &i : itens) {
    const qint64 v = n(i, membro);
    // Testing v > 0 first keeps the subtraction itself from overflowing. Once the next value would
    // pass the maximum, the maximum is returned at once: with s five below it and v of 10, the
    // rest of the list is not read.
    if (v > 0 && s > std::numeric_limits<qint64>::max() - v) return std::numeric_limits<qint64>::max();
    s += v;
  }
  return s;
}

QVariantMap caixa(const QString &valor, const QString &rotulo) {
  return {{QStringLiteral("valor"), valor}, {QStringLiteral("rotulo"), rotulo}};
}

} // namespace

// Returns a copy, and an empty object for a missing or mistyped member, so nested reads such as
// n(objeto(doc, "creditos"), "saldo_centavos") work without a check at each level.
Json objeto(const Json &j, const char *chave) {
  if (!j.is_object()) return Json::object();
  const auto it = j.find(chave);
  return it != j.end() && it->is_object() ? *it : Json::object();
}

// Entries that are not objects are dropped, so the result may be shorter than the array. Code that
// counts entries or divides by their number sees the filtered size.
QList<Json> lista(const Json &j, const char *chave) {
  QList<Json> r;
  if (!j.is_object()) return r;
  const auto it = j.find(chave);
  if (it == j.end() || !it->is_array()) return r;
  for (const Json &e : *it)
    if (e.is_object()) r.append(e);
  return r;
}

qint64 n(const Json &j, const char *chave) { return json::inteiro(j, chave, 0); }

QString texto(const Json &j, const char *chave) { return json::comoTexto(j, chave, QString()); }

// ---------------------------------------------------------------- windows

int diasDaJanela(Janela j, const std::optional<Faixa> &faixa) {
  switch (j) {
  case Janela::dia: return 1;
  case Janela::semana: return 7;
  case Janela::mes: return 30;
  case Janela::personalizado:
    // Both ends belong to the range: 1 to 7 March is 6 days apart and gives 7. A reversed range
    // gives 1, and a custom window still without a range counts as 30 days.
    return faixa ? int(std::max<qint64>(0, faixa->first.daysTo(faixa->second)) + 1) : 30;
  }
  return 30;
}

QString nomeDaJanela(Janela j, const std::optional<Faixa> &faixa) {
  switch (j) {
  case Janela::dia: return traduzir("hoje");
  case Janela::semana: return traduzir("7 dias");
  case Janela::mes: return traduzir("30 dias");
  case Janela::personalizado: return num(diasDaJanela(j, faixa)) + u' ' + traduzir("dias");
  }
  return {};
}

QString rotuloDoPersonalizado(Janela j, const std::optional<Faixa> &faixa) {
  // The label stays generic until the custom window is the chosen one and has a range, even if a
  // range is still kept from before.
  if (j != Janela::personalizado || !faixa) return traduzir("Personalizado");
  return formatarData(faixa->first.startOfDay(), false) + QStringLiteral(" – ") +
         formatarData(faixa->second.startOfDay(), false);
}

// The zero padding makes text order equal date order ("2025-03-09" sorts before "2025-03-10"),
// which recorte relies on when it compares days as text.
QString textoDoDia(const QDate &d) {
  return QStringLiteral("%1-%2-%3")
      .arg(d.year(), 4, 10, QLatin1Char('0'))
      .arg(d.month(), 2, 10, QLatin1Char('0'))
      .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QList<Json> recorte(const QList<Json> &serie, Janela j, const std::optional<Faixa> &faixa) {
  if (serie.isEmpty()) return serie;
  // The custom range selects by day, both ends included, and works in whatever order the series
  // comes. An entry with an empty day sorts before the start and is left out.
  if (j == Janela::personalizado && faixa) {
    const QString de = textoDoDia(faixa->first), ate = textoDoDia(faixa->second);
    QList<Json> r;
    for (const Json &e : serie) {
      const QString dia = texto(e, "dia");
      if (dia >= de && dia <= ate) r.append(e);
    }
    return r;
  }
  // The series is not empty here, so the clamp's upper bound is at least 1. It counts entries, not
  // calendar days: 7 days of a 12-entry series start at index 5, and 30 days return all 12. If
  // days are missing from the series, the cut reaches further back.
  const qsizetype quantos = std::clamp<qsizetype>(diasDaJanela(j, faixa), 1, serie.size());
  return serie.mid(serie.size() - quantos);
}

std::optional<Faixa> limitesDaSerie(const QList<Json> &serie, const QDate &hoje) {
  if (serie.isEmpty()) return std::nullopt;
  // Only the first and last entries are read, not the smallest and largest day. A day that cannot
  // be parsed is replaced by hoje, so both ends are valid as long as hoje is.
  QDate a = dataDoDia(texto(serie.first(), "dia")), b = dataDoDia(texto(serie.last(), "dia"));
  if (!a.isValid()) a = hoje;
  if (!b.isValid()) b = hoje;
  // An unsorted series still gives a range the picker can hold.
  if (b < a) std::swap(a, b);
  return Faixa{a, b};
}

// ---------------------------------------------------------------- texts

QString reiniciaEm(qint64 s) {
  if (s <= 0) return {};
  if (s >= 86400) {
    // From one day up the wait is rounded to whole days: 100,000 s is about 1.16 days and reads as
    // tomorrow, while 129,600 s is 1.5 and reads as 2 days.
    const qint64 d = qint64(std::llround(double(s) / 86400.0));
    if (d <= 1) return traduzir("amanhã");
    return traduzir("em") + u' ' + num(d) + u' ' + traduzir("dias");
  }
  // Below a day the leftover seconds are cut: 3900 s gives 1h 5min, and 59 s gives 0min.
  const qint64 h = s / 3600, m = (s % 3600) / 60;
  if (h > 0) return traduzir("em") + u' ' + num(h) + QStringLiteral("h ") + num(m) + QStringLiteral("min");
  return traduzir("em") + u' ' + num(m) + QStringLiteral("min");
}

QString abreviado(qint64 v) {
  // Negative values also take this path and are written whole. Above it one decimal is asked for:
  // 1500 is formatted as 1.5 thousand and 2,500,000 as 2.5 million.
  if (v < 1000) return num(v);
  if (v < 1000000) return formatarNumero(double(v) / 1000.0, 1) + u' ' + traduzir("mil");
  return formatarNumero(double(v) / 1000000.0, 1) + u' ' + traduzir("mi");
}

// ---------------------------------------------------------------- charts

double alturaDaBarra(qint64 valor, qint64 topo) {
  // The scale runs up to 84, with a floor of 2 so that a day with no use still leaves a visible
  // mark. The top is held at 1 or more to avoid dividing by zero. For example, 50 against a top of
  // 200 gives 21.
  return std::clamp(double(valor) / double(std::max<qint64>(topo, 1)) * 84.0, 2.0, 84.0);
}

QVariantMap barras(const QList<Json> &serie, const char *membro) {
  // The highest value must be known before a single height can be worked out, hence the two
  // passes. Starting at 1 keeps a series of zeros on a valid scale.
  qint64 topo = 1;
  for (const Json &e : serie) topo = std::max(topo, n(e, membro));
  QVariantList itens;
  itens.reserve(serie.size());
  for (const Json &e : serie) {
    const qint64 v = n(e, membro);
    const QString dia = texto(e, "dia");
    // A zero day has no label over its bar, but its hint still says 0.
    itens.append(QVariantMap{{QStringLiteral("dia"), dia},
                             {QStringLiteral("valor"), double(v)},
                             {QStringLiteral("altura"), alturaDaBarra(v, topo)},
                             {QStringLiteral("rotulo"), v >= 1 ? num(v) : QString()},
                             {QStringLiteral("dica"), QString(dia + QStringLiteral(": ") + num(v))}});
  }
  QString inicio;
  if (!serie.isEmpty()) {
    const QString dia = texto(serie.first(), "dia");
    const QDate d = dataDoDia(dia);
    // A first day that does not parse as a date is shown as the raw text it came with.
    inicio = d.isValid() ? formatarData(d.startOfDay(), false) : dia;
  }
  return {{QStringLiteral("itens"), itens}, {QStringLiteral("inicio"), inicio}, {QStringLiteral("topo"), double(topo)}};
}

// A ceiling of zero or less means there is none: the meter is then drawn full at level "aberto"
// with only the amount used. With a ceiling, 750 of 1000 gives fraction 0.75, level "perto", 75%
// and 250 left. At 1200 of 1000 the fraction stops at 1, the level is "acima" and nothing is left,
// while the values still read "1200 / 1000".
Medidor medidor(qint64 usado, qint64 teto, const QString &unidade, const QString &reinicia) {
  Medidor m;
  if (teto > 0) {
    m.fracao = std::clamp(double(usado) / double(teto), 0.0, 1.0);
    m.nivel = m.fracao >= 1 ? QStringLiteral("acima") : m.fracao >= 0.75 ? QStringLiteral("perto") : QStringLiteral("normal");
    m.valores = num(usado) + QStringLiteral(" / ") + num(teto);
    const qint64 resta = std::clamp<qint64>(teto - usado, 0, teto);
    // The percentage is rounded but the level uses the exact fraction, so 996 of 1000 reads 100%
    // and is still "perto".
    m.rodape = num(qint64(std::llround(m.fracao * 100))) + QStringLiteral("% · ") + num(resta) + u' ' + unidade + u' ' +
               traduzir("restantes");
  } else {
    m.nivel = QStringLiteral("aberto");
    m.fracao = 1;
    m.valores = num(usado);
    m.rodape = unidade + QStringLiteral(" · ") + traduzir("sem teto");
  }
  // An empty wait, as reiniciaEm gives for zero or less, leaves the restart line out.
  if (!reinicia.isEmpty()) m.reinicia = traduzir("Reinicia") + u' ' + reinicia;
  return m;
}

// The keys are the names the screen reads. resumo adds a title, and for some meters a detail, to
// the returned map.
QVariantMap comoMapa(const Medidor &m) {
  return {{QStringLiteral("nivel"), m.nivel},
          {QStringLiteral("fracao"), m.fracao},
          {QStringLiteral("valores"), m.valores},
          {QStringLiteral("rodape"), m.rodape},
          {QStringLiteral("reinicia"), m.reinicia}};
}

// Picks a colour and a two-letter badge by looking for known parts in the lower-cased name. The
// first matching row wins, so a name holding parts of two rows takes the upper one, and a new
// row's place matters. The first row sets the flag and has no letters.
Marca marca(const QString &modelo) {
  const QString m = modelo.toLower();
  auto tem = [&m](std::initializer_list<const char *> partes) {
    for (const char *p : partes)
      if (m.contains(QLatin1String(p))) return true;
    return false;
  };
  if (tem({"vexora", "quimbo", "borvela"})) return {QColor(0x2563EB), true, {}};
  if (tem({"claude"})) return {QColor(0xD97757), false, QStringLiteral("CL")};
  if (tem({"gpt", "openai"})) return {QColor(0x10A37F), false, QStringLiteral("GP")};
  if (tem({"gemini"})) return {QColor(0x8E7CFF), false, QStringLiteral("GE")};
  if (tem({"qwen"})) return {QColor(0x6D28D9), false, QStringLiteral("QW")};
  if (tem({"muse"})) return {QColor(0x0EA5E9), false, QStringLiteral("MU")};
  if (tem({"llama", "meta"})) return {QColor(0x1877F2), false, QStringLiteral("LL")};
  if (tem({"zai", "glm"})) return {QColor(0xEA580C), false, QStringLiteral("ZA")};
  if (tem({"bonsai"})) return {QColor(0x16A34A), false, QStringLiteral("BO")};
  QString letras;
  for (const QChar c : modelo)
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) letras += c;
  return {QColor(0x64748B), false, letras.isEmpty() ? QStringLiteral("??") : letras.left(2).toUpper()};
}

// ---------------------------------------------------------------- the document

QVariantList redefinicoesDisponiveis(const Json &doc) {
  QVariantList r;
  for (const Json &e : lista(objeto(doc, "redefinicoes_uso"), "data")) {
    // Only resets still available are listed; one without a positive expiry moment shows a dash in
    // place of the date.
    if (texto(e, "estado") != u"disponivel") continue;
    const qint64 expira = n(e, "expira_em");
    r.append(QVariantMap{{QStringLiteral("id"), texto(e, "id")},
                         {QStringLiteral("expira"), QString(traduzir("Expira em") + u' ' +
                                                                (expira > 0 ? formatarDataEpoch(expira, true, true) : QStringLiteral("—")))}});
  }
  return r;
}

QVariantMap resumo(const Json &doc, Janela j, const std::optional<Faixa> &faixa) {
  const bool ilimitado = json::booleano(doc, "ilimitado");
  const Json hoje = objeto(doc, "hoje"), semana = objeto(doc, "semana"), mes = objeto(doc, "mes_tokens");
  const Json externo = objeto(doc, "externo"), reinicia = objeto(doc, "reinicia");
  const QString saldo = formatarDinheiro(n(objeto(doc, "creditos"), "saldo_centavos"));
  const bool isento = json::booleano(externo, "isento");
  const qint64 limite = n(externo, "limite"), chamadas = n(externo, "chamadas");
  // The upper bound is held at 0 or more, because clamp needs its bounds in order even when the
  // limit is negative. With a limit of 100, 30 calls leave 70 and 130 leave 0.
  const qint64 disponiveis = std::clamp<qint64>(limite - chamadas, 0, std::max<qint64>(limite, 0));
  const QString plano = texto(objeto(doc, "plano"), "nome");

  // Both series are cut here once, so the boxes and the bars built from them below cover the same
  // days.
  const QList<Json> tokens = recorte(lista(doc, "serie_tokens"), j, faixa);
  const QList<Json> respostas = recorte(lista(doc, "serie"), j, faixa);
  const QString nome = nomeDaJanela(j, faixa);
  const int dias = diasDaJanela(j, faixa);
  QString nota;
  // The note appears when the cut holds fewer entries than the window has days, such as 12 entries
  // for a window of 30, and it names the number found.
  if (tokens.size() < dias)
    nota = traduzir("O detalhe por dia existe para os últimos") + u' ' + num(tokens.size()) + u' ' +
           traduzir("dias; os totais do mês vêm inteiros do servidor.");

  const QString diaEm = reiniciaEm(n(reinicia, "dia_em"));
  // An unlimited account passes 0 as the ceiling, which medidor takes as no ceiling, whatever
  // limit the document carries.
  QVariantMap mHoje = comoMapa(medidor(n(hoje, "tokens"), ilimitado ? 0 : n(hoje, "limite_tokens"), traduzir("tokens"), diaEm));
  mHoje[QStringLiteral("titulo")] = traduzir("Hoje");
  mHoje[QStringLiteral("detalhe")] = QString(abreviado(n(hoje, "tokens_entrada")) + u' ' + traduzir("entrada") + QStringLiteral(" · ") +
                                             abreviado(n(hoje, "tokens_saida")) + u' ' + traduzir("saída"));
  // The week is shown without a ceiling and without a restart line.
  QVariantMap mSemana = comoMapa(medidor(n(semana, "tokens"), 0, traduzir("tokens")));
  mSemana[QStringLiteral("titulo")] = traduzir("Nesta semana");
  QVariantMap mMes = comoMapa(medidor(n(mes, "tokens"), ilimitado ? 0 : n(mes, "limite_tokens"), traduzir("tokens"),
                                      reiniciaEm(n(reinicia, "mes_em"))));
  mMes[QStringLiteral("titulo")] = traduzir("Neste mês");

  QVariantMap api;
  // An absent "externo" was read as an empty object, so emptiness is what tells the screen there
  // is nothing to show.
  api[QStringLiteral("tem")] = !externo.empty();
  api[QStringLiteral("isento")] = isento;
  // The calls restart with the day, so this meter reuses the text of today's token meter.
  QVariantMap mApi = comoMapa(medidor(chamadas, limite, traduzir("chamadas"), diaEm));
  mApi[QStringLiteral("titulo")] = traduzir("Chamadas gratuitas hoje");
  mApi[QStringLiteral("detalhe")] = QString(num(disponiveis) + u' ' + traduzir("chamadas gratuitas disponíveis") + QStringLiteral(" · ") +
                                            traduzir("Saldo para uso adicional") + QStringLiteral(": ") + saldo);
  api[QStringLiteral("medidor")] = mApi;

  // The third tile depends on the exemption: an exempt account reads as without limit, another one
  // as what is left over the limit, such as "70 / 100".
  const QVariantList grade{
      QVariantMap{{QStringLiteral("icone"), QStringLiteral("plano")},
                  {QStringLiteral("valor"), plano.isEmpty() ? QStringLiteral("—") : plano},
                  {QStringLiteral("rotulo"), traduzir("Seu plano")}},
      QVariantMap{{QStringLiteral("icone"), QStringLiteral("carteira")},
                  {QStringLiteral("valor"), saldo},
                  {QStringLiteral("rotulo"), traduzir("Créditos disponíveis")}},
      isento ? QVariantMap{{QStringLiteral("icone"), QStringLiteral("api")},
                           {QStringLiteral("valor"), traduzir("Sem limite")},
                           {QStringLiteral("rotulo"), traduzir("API externa")}}
             : QVariantMap{{QStringLiteral("icone"), QStringLiteral("api")},
                           {QStringLiteral("valor"), QString(num(disponiveis) + QStringLiteral(" / ") + num(limite))},
                           {QStringLiteral("rotulo"), traduzir("chamadas gratuitas disponíveis")}},
  };

  // The boxes and bars follow the window, while "mes" and "total" are taken from the document as
  // they are and do not change with it.
  return {{QStringLiteral("aviso"), texto(doc, "aviso")},
          {QStringLiteral("grade"), grade},
          {QStringLiteral("caixaTokens"), caixa(abreviado(soma(tokens, "total")), QString(traduzir("tokens") + QStringLiteral(" · ") + nome))},
          {QStringLiteral("caixaRespostas"), caixa(num(soma(respostas, "respostas")), QString(traduzir("respostas") + QStringLiteral(" · ") + nome))},
          {QStringLiteral("nota"), nota},
          {QStringLiteral("medidores"), QVariantList{mHoje, mSemana, mMes}},
          {QStringLiteral("redefinicoes"), redefinicoesDisponiveis(doc)},
          {QStringLiteral("api"), api},
          {QStringLiteral("barrasTokens"), barras(tokens, "total")},
          {QStringLiteral("barrasRespostas"), barras(respostas, "respostas")},
          {QStringLiteral("mes"), caixa(num(n(doc, "mes")), traduzir("nos 30 dias"))},
          {QStringLiteral("total"), caixa(num(n(doc, "total")), traduzir("desde o começo"))}};
}

QVariantMap modelos(const Json &doc) {
  const QList<Json> porToken = lista(doc, "modelos_tokens"), porResposta = lista(doc, "modelos");
  // These sums are the base of the shares below: a model with 300 of 1200 tokens gets 0.25. When
  // the sum is 0 the share is set to 0 instead of dividing.
  const qint64 somaT = soma(porToken, "total"), somaR = soma(porResposta, "respostas");
  QVariantList tokens, respostas;
  int pos = 0;
  for (const Json &m : porToken) {
    QString detalhe = abreviado(n(m, "entrada")) + u' ' + traduzir("entrada") + QStringLiteral(" · ") + abreviado(n(m, "saida")) +
                      u' ' + traduzir("saída");
    if (n(m, "chamadas") >= 1) detalhe += QStringLiteral(" · ") + num(n(m, "chamadas")) + u' ' + traduzir("chamadas");
    // The position is the order of arrival in the document; nothing is sorted here.
    tokens.append(QVariantMap{{QStringLiteral("posicao"), ++pos},
                              {QStringLiteral("modelo"), texto(m, "modelo")},
                              {QStringLiteral("valor"), abreviado(n(m, "total"))},
                              {QStringLiteral("detalhe"), detalhe},
                              {QStringLiteral("fatia"), somaT > 0 ? double(n(m, "total")) / double(somaT) : 0.0}});
  }
  // The counter is shared by the two lists, so it restarts for the second to begin at 1 as well.
  pos = 0;
  for (const Json &m : porResposta)
    respostas.append(QVariantMap{{QStringLiteral("posicao"), ++pos},
                                 {QStringLiteral("modelo"), texto(m, "modelo")},
                                 {QStringLiteral("valor"), num(n(m, "respostas"))},
                                 {QStringLiteral("detalhe"), traduzir("respostas")},
                                 {QStringLiteral("fatia"), somaR > 0 ? double(n(m, "respostas")) / double(somaR) : 0.0}});
  return {{QStringLiteral("porToken"), tokens}, {QStringLiteral("porResposta"), respostas}};
}

QVariantMap custos(const Json &doc) {
  const QList<Json> ms = lista(doc, "modelos_tokens");
  const qint64 valor = soma(ms, "custo_centavos"), cobrado = soma(ms, "cobrado_centavos");
  const QString modo = texto(objeto(doc, "cobranca"), "modo");
  QString icone, faixa;
  // The banner follows the charging mode. Any mode other than these two, an absent one included,
  // falls to the last branch and reads as covered by the plan.
  if (modo == u"admin") {
    icone = QStringLiteral("escudo");
    faixa = traduzir("Conta da casa: este consumo não é cobrado.");
  } else if (modo == u"credito") {
    icone = QStringLiteral("pagamento");
    faixa = traduzir("Parte deste consumo saiu do seu saldo em créditos.");
  } else {
    icone = QStringLiteral("plano");
    faixa = traduzir("O seu plano está cobrindo este consumo — nada foi cobrado.");
  }
  QVariantList linhas;
  // The cost goes out as formatted money, but the charged amount of a row stays a plain number of
  // cents, so the screen has to format it.
  for (const Json &m : ms)
    linhas.append(QVariantMap{{QStringLiteral("modelo"), texto(m, "modelo")},
                              {QStringLiteral("tokens"), abreviado(n(m, "total"))},
                              {QStringLiteral("custo"), formatarDinheiro(n(m, "custo_centavos"))},
                              {QStringLiteral("cobrado"), double(n(m, "cobrado_centavos"))}});
  // The averages are whole-number divisions that drop the fraction: 1000 cents over 30 days give
  // 33. The average per model divides by the number of rows, so an empty list is answered with 0
  // first.
  return {{QStringLiteral("icone"), icone},
          {QStringLiteral("faixa"), faixa},
          {QStringLiteral("cobradoDeVerdade"), cobrado >= 1},
          {QStringLiteral("valor"), formatarDinheiro(valor)},
          {QStringLiteral("cobrado"), formatarDinheiro(cobrado)},
          {QStringLiteral("mediaPorDia"), formatarDinheiro(valor / 30)},
          {QStringLiteral("mediaPorModelo"), formatarDinheiro(ms.isEmpty() ? 0 : valor / ms.size())},
          {QStringLiteral("linhas"), linhas}};
}

// ---------------------------------------------------------------- notices

std::optional<qint64> criadoEm(const Json &aviso) {
  // An absent moment stays distinct from 0: grupo puts it among the oldest and quando gives no
  // text, where a 0 would be read as a real date in 1970.
  if (!aviso.is_object()) return std::nullopt;
  const auto it = aviso.find("criado_em");
  if (it == aviso.end()) return std::nullopt;
  return json::comoInteiro(*it);
}

bool lida(const Json &aviso) { return json::booleano(aviso, "lida"); }

QString grupo(std::optional<qint64> criado, qint64 agora) {
  if (!criado) return traduzir("Mais antigos");
  // A notice "from the future" counts as now.
  const qint64 d = std::max<qint64>(0, agora - *criado) / 86400;
  // Days are blocks of 24 hours counted back from agora, not calendar days: a notice from 23:00
  // seen at 08:00 is 9 hours old and still falls under today. Ages of 7 to 29 days fall to the
  // last line.
  if (d < 1) return traduzir("Hoje");
  if (d < 2) return traduzir("Ontem");
  if (d < 7) return traduzir("Esta semana");
  if (d > 29) return traduzir("Mais antigos");
  return traduzir("Este mês");
}

QString quando(std::optional<qint64> criado, qint64 agora) {
  if (!criado) return {};
  // These moments are in seconds, while the quando of the account rules takes milliseconds. A
  // future notice counts as 0 minutes old.
  const qint64 s = std::max<qint64>(0, agora - *criado);
  if (s / 60 < 60) return QStringLiteral("há ") + num(s / 60) + QStringLiteral(" min");
  // Each unit is cut to whole numbers: 3599 s is 59 min, 3600 s is 1 h and 90,000 s is 1 d. From 7
  // days on, the local day and month replace the age.
  if (s / 3600 < 24) return QStringLiteral("há ") + num(s / 3600) + QStringLiteral(" h");
  if (s / 86400 < 7) return QStringLiteral("há ") + num(s / 86400) + QStringLiteral(" d");
  const QDateTime local = QDateTime::fromSecsSinceEpoch(*criado).toLocalTime();
  return local.toString(QStringLiteral("dd/MM"));
}

// ---------------------------------------------------------------- invoices

namespace {
QString status(const Json &f) { return json::str(f, "status"); }
} // namespace

// The three tests exclude one another, and a status outside them passes none. Such an invoice
// shows up only under the tab for all, so the other counts need not add up to that one.
bool faturaPaga(const Json &f) { return status(f) == u"paid"; }
bool faturaAguardando(const Json &f) { return status(f) == u"pending" || status(f) == u"waiting"; }
bool faturaVencida(const Json &f) { return status(f) == u"expired"; }

QList<Json> filtrarFaturas(const QList<Json> &faturas, AbaFatura aba) {
  if (aba == AbaFatura::todas) return faturas;
  QList<Json> r;
  for (const Json &f : faturas) {
    const bool entra = aba == AbaFatura::aguardando ? faturaAguardando(f) : aba == AbaFatura::pagas ? faturaPaga(f) : faturaVencida(f);
    if (entra) r.append(f);
  }
  return r;
}

QMap<AbaFatura, int> contarFaturas(const QList<Json> &faturas) {
  QMap<AbaFatura, int> r;
  // Counting through the same filter keeps the number on a tab equal to the rows it lists. Every
  // tab gets an entry, even when its count is 0.
  for (AbaFatura a : {AbaFatura::todas, AbaFatura::aguardando, AbaFatura::pagas, AbaFatura::vencidas})
    r[a] = int(filtrarFaturas(faturas, a).size());
  return r;
}

// The statuses match those of the invoice tests above, so a change in one place has to be made in
// the other. The second value is either a hex colour or the word "suave", and the code that paints
// it has to accept both. An unknown status is shown as it came.
Situacao situacao(const QString &s) {
  if (s == u"paid") return {traduzir("pago"), QStringLiteral("#16A34A"), QStringLiteral("\u2714")};
  if (s == u"pending" || s == u"waiting") return {traduzir("aguardando"), QStringLiteral("#B45309"), QStringLiteral("\u23F1")};
  if (s == u"expired") return {traduzir("vencida"), QStringLiteral("suave"), QStringLiteral("\u2716")};
  // A charge without a status reads as a dash.
  return {s.isEmpty() ? QStringLiteral("—") : s, QStringLiteral("suave"), QStringLiteral("\u2630")};
}

QString textoDoComprovante(const Json &c) {
  // The receipt has five lines in a fixed order; an empty member leaves its line or its separator
  // in place.
  return QStringList{texto(c, "produto") + QStringLiteral(" — ") + texto(c, "plano_nome"),
                     traduzir("Comprovante") + u' ' + texto(c, "numero"),
                     formatarDinheiro(n(c, "valor_centavos")) + QStringLiteral(" · ") + texto(c, "metodo"),
                     traduzir("Pago em") + u' ' + formatarDataEpoch(n(c, "pago_em")),
                     texto(c, "emitente")}
      .join(u'\n');
}

} // namespace uso
