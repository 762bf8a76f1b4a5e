/*
 * Picks, orders and words automations for display and works out the values a dialog opens with.
 * The card list starts from the conversation's automations, then applies search, filter and sort
 * to copies, leaving the caller's list as it was. An engine choice travels as one string,
 * "provedor|modelo" or "perfil:" plus an id, which several functions here write, split or compare,
 * so its format has to change in all of them together. Nothing is kept between calls except the
 * constant list of suggestions.
 */
#include "ui/extensoes/regras_das_automacoes.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>

namespace regras_automacoes {

QList<Automacao> visiveisParaConversa(const QList<Automacao> &todas, const std::optional<QString> &conversaId,
                                      bool mostrarTodas) {
  if (mostrarTodas) return todas;
  // A missing id and a blank one both become empty here and give no automations, so one stored
  // with an empty conversaId shows only in show-all mode.
  const QString id = conversaId.value_or(QString()).trimmed();
  QList<Automacao> r;
  if (id.isEmpty()) return r;
  for (const Automacao &a : todas)
    if (a.conversaId == id) r << a;
  return r;
}

QList<Automacao> cartoes(const QList<Automacao> &todas, const std::optional<QString> &conversaId, bool mostrarTodas,
                         const QString &busca, Filtro filtro) {
  const QString termo = busca.trimmed().toLower();
  QList<Automacao> r;
  for (const Automacao &a : visiveisParaConversa(todas, conversaId, mostrarTodas)) {
    // Title and instruction are joined by a space before the test, so a phrase may run across
    // both: "resumo prepare" finds title "Resumo" with instruction "Prepare...". A blank search
    // skips the test.
    if (!termo.isEmpty() && !(a.titulo + QLatin1Char(' ') + a.instrucao).toLower().contains(termo)) continue;
    if (filtro == Filtro::ativas && !a.ativa) continue;
    if (filtro == Filtro::pausadas && a.ativa) continue;
    r << a;
  }
  // Stable, so automations due at the same moment keep the order they had in todas.
  std::stable_sort(r.begin(), r.end(),
                   [](const Automacao &x, const Automacao &y) { return x.proximaExecucao < y.proximaExecucao; });
  return r;
}

QString rotuloDaFrequencia(FrequenciaAutomacao f) {
  switch (f) {
  case FrequenciaAutomacao::umaVez: return QStringLiteral("Uma vez");
  case FrequenciaAutomacao::aCadaHora: return QStringLiteral("A cada hora");
  case FrequenciaAutomacao::diariamente: return QStringLiteral("Todos os dias");
  case FrequenciaAutomacao::semanalmente: return QStringLiteral("Toda semana");
  }
  // Reached only by a value outside the four cases, such as a bad cast; it yields an empty label.
  return {};
}

QString momento(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::systemTimeZone()).toString(QStringLiteral("dd/MM HH:mm"));
}

qint64 compor(int ano, int mes, int dia, int hora, int minuto) {
  return QDateTime(QDate(ano, mes, dia), QTime(hora, minuto), QTimeZone::systemTimeZone()).toMSecsSinceEpoch();
}

// The order decides: a running automation is "ambar" whatever its last result was. "terminou" must
// match exactly, while "falhou" may stand anywhere in the state, with details around it.
QString corDoEstado(const Automacao &a) {
  if (a.executando) return QStringLiteral("ambar");
  if (a.ultimoEstado == u"terminou") return QStringLiteral("verde");
  if (a.ultimoEstado.contains(QStringLiteral("falhou"))) return QStringLiteral("erro");
  return QStringLiteral("fraco");
}

std::pair<QString, QString> dividirMotor(const QString &motor) {
  const qsizetype i = motor.indexOf(QLatin1Char('|'));
  if (i < 0) return {};
  // Only the first bar splits, so "a|b|c" gives "a" and "b|c": a model name may contain a bar, a
  // provider id may not.
  return {motor.left(i), motor.mid(i + 1)};
}

QList<OpcaoDoMotor> opcoesDoMotor(const QList<ProviderProfile> &provedores,
                                  const QList<std::pair<QString, QString>> &perfis) {
  // The first entry's empty value means neither a profile nor an engine of its own.
  QList<OpcaoDoMotor> r{{QString(), QString()}};
  for (const ProviderProfile &p : provedores) {
    QStringList modelos;
    // The profile's own model goes in first and the contains test drops its repeat: id "x", model
    // "b" and shown models "a", "b" give "x|b", then "x|a". Duplicates are checked per provider,
    // so two providers with the same model both offer it.
    if (!p.model.isEmpty()) modelos << p.model;
    for (const QString &m : p.modelosParaMostrar())
      if (!m.isEmpty() && !modelos.contains(m)) modelos << m;
    for (const QString &m : modelos) r.append({m, p.id + QLatin1Char('|') + m});
  }
  for (const auto &[id, nome] : perfis) r.append({nome, QStringLiteral("perfil:") + id});
  return r;
}

QString valorMostrado(const QString &perfil, const QString &motor, const QList<OpcaoDoMotor> &opcoes) {
  // A profile wins over an engine when both are set. With neither, v is empty and matches the
  // first entry of opcoesDoMotor.
  const QString v = !perfil.isEmpty() ? QStringLiteral("perfil:") + perfil : motor;
  for (const OpcaoDoMotor &o : opcoes)
    if (o.valor == v) return v;
  return {};
}

const QList<ModeloAutomacao> &modelos() {
  // Built on the first call and then shared, so references and pointers to its entries stay valid
  // between calls.
  static const QList<ModeloAutomacao> lista = {
      {QStringLiteral("\u2600"), QStringLiteral("Resumo diário"),
       QStringLiteral("Receba um resumo das novidades importantes para você."),
       QStringLiteral("Prepare um resumo diário dos assuntos importantes desta conversa e destaque o que exige "
                      "atenção."),
       FrequenciaAutomacao::diariamente},
      {QStringLiteral("\u2709"), QStringLiteral("Monitor de mensagens"),
       QStringLiteral("Avise quando uma mensagem ou e-mail exigir atenção."),
       QStringLiteral("Revise as mensagens e e-mails disponíveis nas conexões desta conversa. Avise apenas quando "
                      "algo realmente exigir minha atenção."),
       FrequenciaAutomacao::aCadaHora},
      {QStringLiteral("\U0001F4BC"), QStringLiteral("Revisão semanal do projeto"),
       QStringLiteral("Organize progresso, decisões, pendências e próximos passos."),
       QStringLiteral("Revise o trabalho desta conversa e resuma progresso, decisões, pendências, riscos e "
                      "próximos passos."),
       FrequenciaAutomacao::semanalmente},
      {QStringLiteral("\u2661"), QStringLiteral("Monitor de disponibilidade"),
       QStringLiteral("Acompanhe um serviço e avise somente quando o estado mudar."),
       QStringLiteral("Verifique a disponibilidade do serviço informado nesta conversa. Fique em silêncio enquanto "
                      "estiver normal e avise somente se o estado mudar."),
       FrequenciaAutomacao::aCadaHora},
      {QStringLiteral("\U0001F310"), QStringLiteral("Pesquisa periódica"),
       QStringLiteral("Acompanhe um assunto e traga apenas mudanças relevantes."),
       QStringLiteral("Pesquise atualizações relevantes sobre o assunto desta conversa, cite as fontes e avise "
                      "somente quando houver novidade material."),
       FrequenciaAutomacao::semanalmente},
  };
  return lista;
}

ValoresDoDialogo valoresIniciais(const ModeloAutomacao *modelo, const QString &instrucaoInicial,
                                 const Automacao *editada, qint64 agoraMs) {
  ValoresDoDialogo v;
  // An edited automation settles everything: modelo, instrucaoInicial and agoraMs are ignored, and
  // its next run is kept even if already past.
  if (editada) {
    v.titulo = editada->titulo;
    v.instrucao = editada->instrucao;
    v.frequencia = editada->frequencia;
    v.quando = editada->proximaExecucao;
    v.perfil = editada->perfil;
    // Without a model the engine stays empty, even if a provedorId is stored, because half a pair
    // would match no option.
    if (!editada->modelo.isEmpty()) v.motor = editada->provedorId + QLatin1Char('|') + editada->modelo;
    return v;
  }
  if (modelo) {
    v.titulo = modelo->titulo;
    v.frequencia = modelo->frequencia;
  }
  const QString inicial = instrucaoInicial.trimmed();
  // Typed text replaces only the template's instruction; its title and frequency still apply.
  v.instrucao = !inicial.isEmpty() ? inicial : modelo ? modelo->instrucao : QString();
  // One hour in milliseconds, 3,600,000, multiplied as 64-bit.
  v.quando = agoraMs + 3600LL * 1000;
  return v;
}

} // namespace regras_automacoes
