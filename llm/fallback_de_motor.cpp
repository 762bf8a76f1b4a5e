/*
 * Decides what follows when an engine fails: which routes may come next, what kind of failure it
 * was, and what the next engine is told. planejarFallbackDeMotor builds the candidates from the
 * profile's model data and the other profiles. The two functions that read an LlmException first
 * ask the account check held in vizinhosDoMotor, which start-up fills in. The note joins the goal,
 * the criteria and the latest results into one internal block.
 */
#include "llm/fallback_de_motor.h"

#include "llm/contexto_interno.h"
#include "llm/texto_json.h"

#include <QRegularExpression>
#include <QSet>

VizinhosDoMotor &vizinhosDoMotor() {
  // One instance for the process. While its functions are unset, the account check counts as no
  // refusal and a failure that no text rule matches is diagnosed as unknown and not recoverable.
  static VizinhosDoMotor v;
  return v;
}

static const Json *infoDoModelo(const ProviderProfile &profile, const QString &modelo) {
  // The pointer leads into profile.modelInfo, so it must not be kept past a change or the end of
  // the profile.
  const Json *info = campoDe(profile.modelInfo, modelo.toStdString().c_str());
  return info && info->is_object() ? info : nullptr;
}

QStringList _destinosDeclarados(const ProviderProfile &profile, const QString &modelo) {
  QStringList r;
  const Json *info = infoDoModelo(profile, modelo);
  if (!info) return r;
  const Json *v = campoDe(*info, "routes_to");
  // routes_to wins whenever it is found, even with an empty list; the two fields are not merged.
  if (!v) v = campoDe(*info, "fallback_models");
  if (!v) return r;
  QStringList partes;
  if (v->is_array()) {
    for (const Json &e : *v) partes << textoDe(e);
  } else {
    // One string may hold several names: "a; b|c" gives a, b and c once trimmed.
    static const QRegularExpression separador(QStringLiteral("[,;|]"));
    partes = textoDe(*v).split(separador);
  }
  for (const QString &p : partes)
    if (!p.trimmed().isEmpty()) r << p.trimmed();
  return r;
}

bool modeloForcaQb(const ProviderProfile &profile, const QString &modelo) {
  const Json *info = infoDoModelo(profile, modelo);
  if (!info) return false;
  const Json *f = campoDe(*info, "forca_qb");
  const Json *m = campoDe(*info, "modo");
  return (f && f->is_boolean() && f->get<bool>()) || (m && m->is_string() && *m == "qb");
}

std::vector<RotaDeMotor> planejarFallbackDeMotor(
    const QString &modelo, const ProviderProfile &profile, const QList<ProviderProfile> &perfis,
    const std::function<bool(const ProviderProfile &, const QString &)> &aceita) {
  std::vector<RotaDeMotor> rotas;
  // Seeding with the primary pair keeps it out of the routes. The null character between id and
  // model keeps pairs such as ab+c and a+bc apart.
  QSet<QString> vistos{profile.id + QChar(u'\0') + modelo};
  auto considerar = [&](const ProviderProfile &p, const QString &candidato) {
    const QString m = candidato.trimmed();
    if (m.isEmpty() || rotas.size() >= 4) return;
    const QString par = p.id + QChar(u'\0') + m;
    if (vistos.contains(par)) return;
    if (modeloForcaQb(p, m) || (aceita && !aceita(p, m))) return;
    vistos.insert(par);
    rotas.push_back(RotaDeMotor{p.copy(), m});
  };
  // The order is the preference, since the limit of 4 cuts the tail: with three usable declared
  // destinations and five other shown models, one shown model gets in and the other profiles get
  // no place.
  for (const QString &d : _destinosDeclarados(profile, modelo)) considerar(profile, d);
  for (const QString &m : profile.modelosParaMostrar()) considerar(profile, m);
  considerar(profile, profile.model);
  for (const ProviderProfile &outro : perfis) {
    // Other profiles take part only when they opted in through fallbackCoding.
    if (outro.id == profile.id || !outro.fallbackCoding) continue;
    considerar(outro, outro.model);
    for (const QString &m : outro.modelosParaMostrar()) considerar(outro, m);
  }
  return rotas;
}

static bool recusaDaConta(const LlmException &e) {
  const auto &f = vizinhosDoMotor().recusaDaConta;
  return f && f(e);
}

DiagnosticoDoMotor diagnosticarFalhaDoMotor(const LlmException &erro) {
  using T = TipoDeFalhaDoMotor;
  // Account refusals come before the text rules so that no wording in the message can mark them
  // recoverable.
  if (recusaDaConta(erro)) return {T::saldo, false, QStringLiteral("a conta está sem saldo ou atingiu o limite do plano")};
  if (erro.status == 402) return {T::saldo, false, QStringLiteral("saldo indisponível")};
  const QString m = erro.mensagem.toLower();
  auto tem = [&m](const char *t) { return m.contains(QString::fromUtf8(t)); };
  if (tem("resposta_vazia") || tem("resposta vazia") || tem("sem escrever nada"))
    return {T::respostaVazia, true, QStringLiteral("o motor terminou sem resposta")};
  if (tem("fallback_ferramentas_esgotadas") || tem("voltas demais") || tem("ciclo de ferramentas"))
    return {T::cicloEsgotado, true, QStringLiteral("o motor não concluiu o ciclo de ferramentas")};
  if (tem("tool_call") || tem("chamada de ferramenta") || (tem("json") && tem("ferrament")))
    return {T::ferramentaInvalida, true, QStringLiteral("o motor devolveu uma ferramenta inválida")};

  // Stays as it is when no classifier is set. A kind missing from kTipos also ends as
  // desconhecida, though with the classifier's own flag and label.
  ClassificacaoDoMotor c{QStringLiteral("desconhecida"), false, {}};
  if (const auto &classificar = vizinhosDoMotor().classificar) c = classificar(lerFalhaDeModelo(erro));
  static const QHash<QString, T> kTipos = {
      {QStringLiteral("rede"), T::conexao},         {QStringLiteral("ssh"), T::conexao},
      {QStringLiteral("credencial"), T::credencial}, {QStringLiteral("conta"), T::saldo},
      {QStringLiteral("permissao"), T::permissao},   {QStringLiteral("disco"), T::permissao},
      {QStringLiteral("modelo"), T::indisponivel},   {QStringLiteral("ferramenta"), T::ferramentaInvalida},
      {QStringLiteral("cancelamento"), T::cancelamento},
  };
  T tipo = kTipos.value(c.tipo, T::desconhecida);
  // transporte is split by status: 429 is a temporary limit, anything else here a timeout.
  if (c.tipo == QLatin1String("transporte")) tipo = erro.status == 429 ? T::limiteTemporario : T::timeout;
  return {tipo, c.recuperavel, c.rotulo};
}

bool permiteTrocaAutomaticaPorCredito(const LlmException &erro) {
  // Comes before the 402 check: a refusal by the service account blocks the switch even with that
  // status.
  if (recusaDaConta(erro)) return false;
  if (erro.status == 402) return true;
  static const char *kSinais[] = {
      "insufficient_quota", "quota_exceeded",   "quota exhausted",   "usage limit reached", "credit balance is too low",
      "credits exhausted",  "out of credits",   "insufficient credits", "billing hard limit", "payment required",
      "créditos esgotados", "credito esgotado", "crédito esgotado",  "sem créditos",        "sem creditos",
      "saldo insuficiente", "cota esgotada",    "limite de uso atingido"};
  // The signals are matched as substrings of the lowered message, so a new one must be written in
  // lower case.
  const QString m = erro.mensagem.toLower();
  for (const char *s : kSinais)
    if (m.contains(QString::fromUtf8(s))) return true;
  return false;
}

QString notaDeTransferenciaDoMotor(const QStringList &criterios, const QString &motivo, const QString &objetivo,
                                   const std::vector<RespostaFerramenta> &resultados) {
  QStringList l{QStringLiteral("[TRANSFERÊNCIA INTERNA DE MOTOR — não é uma nova solicitação]"),
                QStringLiteral("Motivo: ") + motivo + u'.', QStringLiteral("Objetivo original: ") + objetivo.trimmed()};
  if (!criterios.isEmpty()) {
    l << QStringLiteral("Critérios de conclusão:");
    for (const QString &c : criterios) l << QStringLiteral("- ") + c;
  }
  l << QStringLiteral("Resultados de ferramentas já preservados:");
  if (resultados.empty()) {
    l << QStringLiteral("- nenhuma ferramenta terminou antes da troca");
  } else {
    // Keeps the last 12 results in their order: of 15, indexes 3 to 14. The comparison comes first
    // because size_t would wrap below zero.
    const size_t inicio = resultados.size() > 12 ? resultados.size() - 12 : 0;
    for (size_t i = inicio; i < resultados.size(); ++i) {
      const auto &r = resultados[i];
      l << QStringLiteral("- ") + (r.ok ? QStringLiteral("SUCESSO") : QStringLiteral("FALHA")) + u' ' + r.nome +
               QStringLiteral(": ") + resumirSaidaInterna(r.texto, 480);
    }
  }
  l << QStringLiteral("Continue do ponto em que parou. Não repita efeitos já executados. Revise falhas, conclua o que "
                      "falta, teste e entregue uma conclusão clara.");
  return blocoDeContextoInterno(l.join(u'\n'), QStringLiteral("transferencia_de_motor"));
}
