/*
 * Derives what the tasks panel shows from a Tarefa, an event or a Message, keeping nothing between
 * calls. metaDaTarefa joins the label chosen by visualDe with the text from tempo, and
 * etapaDaExecucao consults estadoDaExecucao before falling back on the stage label from zade.
 * Where several conditions can hold at once, the order of the tests decides which one is shown.
 */
#include "ui/tarefas/regras_do_painel_de_tarefas.h"

#include "core/conversa/traducao.h"
#include "core/tarefas/selecao_de_tarefas.h"
#include "ui/zade/regras_do_zade.h"

#include <QDateTime>

namespace painel_tarefas {

VisualDaTarefa visualDe(const Tarefa &t) {
  // Failure is tested before the state, so a failed task whose state is terminou gets the error
  // look, not the green one.
  if (tarefaFalhou(t)) return {QStringLiteral("erro"), QStringLiteral("error_outline"), QStringLiteral("falhou")};
  switch (t.estado) {
  case EstadoTarefa::terminou:
    return {QStringLiteral("verde"), QStringLiteral("check_circle_outline"), QStringLiteral("concluída")};
  case EstadoTarefa::pausada:
    return {QStringLiteral("ardosia"), QStringLiteral("pause_circle_outline"), QStringLiteral("pausada")};
  case EstadoTarefa::rodando:
    return {QStringLiteral("primaria"), QStringLiteral("autorenew"), QStringLiteral("rodando")};
  default:
    return {QStringLiteral("mudo"), QStringLiteral("stop_circle"), QStringLiteral("parada")};
  }
}

QString tempo(qint64 ms) {
  // Negative spans count as zero. Minutes are not carried into hours: 3600000 ms reads "60min 0s".
  const qint64 s = std::max<qint64>(0, ms) / 1000;
  if (s < 60) return QString::number(s) + u's';
  return QString::number(s / 60) + QStringLiteral("min ") + QString::number(s % 60) + u's';
}

QString horario(qint64 epochMs) {
  return QDateTime::fromMSecsSinceEpoch(epochMs).toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString metaDaTarefa(const Tarefa &t, qint64 agora) {
  QStringList partes = {traduzir(visualDe(t).rotulo), tempo(t.duracao(agora))};
  // An exit status of zero, or none at all, adds nothing to the line.
  if (t.codigoSaida && *t.codigoSaida != 0) partes << traduzir("saída") + u' ' + QString::number(*t.codigoSaida);
  if (t.remota) partes << QStringLiteral("SSH");
  return partes.join(QStringLiteral(" · "));
}

QString seloDaContagem(int n) {
  if (n <= 0) return {};
  return n > 99 ? QStringLiteral("99+") : QString::number(n);
}

QString tokensDe(const Tarefa &t) {
  QString r = QString::number(t.tokensUsados);
  if (t.orcamentoTokens >= 1) r += u'/' + QString::number(t.orcamentoTokens);
  return r;
}

int permissoesPermitidas(const Tarefa &t) {
  int n = 0;
  for (const QString &v : t.permissoesHerdadas) n += v == u"permitir";
  return n;
}

QString perfilDe(const Tarefa &t) {
  if (!t.perfilAgente || !t.perfilAgente->is_object()) return {};
  return json::comoTexto(*t.perfilAgente, "nome", QString());
}

IconeDoEvento iconeDoEvento(const EventoTarefa &e) {
  // A type with "falha" anywhere in it counts as a failure, not just an exact name.
  if (e.tipo.contains(QLatin1String("falha"))) return {QStringLiteral("error_outline"), QStringLiteral("erro")};
  if (e.tipo == u"checkpoint") return {QStringLiteral("bookmark_added"), QStringLiteral("primaria")};
  return {QStringLiteral("check_circle_outline"), QStringLiteral("primaria")};
}

// A live turn wins over its recorded stage. An undone turn ("desfeita") counts as concluded, and a
// message that is not live and has no execucao ends up as parada.
EstadoDaExecucao estadoDaExecucao(const Message &m) {
  if (execucaoEstaViva(m)) return EstadoDaExecucao::viva;
  const QString etapa = m.execucao ? m.execucao->etapaEfetiva() : QString();
  if ((m.execucao && m.execucao->terminou()) || etapa == u"desfeita") return EstadoDaExecucao::concluida;
  if (etapa == u"falhou") return EstadoDaExecucao::falhou;
  return EstadoDaExecucao::parada;
}

QString etapaDaExecucao(const Message &m) {
  const QString etapa = m.execucao ? m.execucao->etapaEfetiva() : QString();
  // Here the record still says in progress although the turn is not live, so the ordinary stage
  // label would mislead.
  if (estadoDaExecucao(m) == EstadoDaExecucao::parada && m.execucao && m.execucao->emAndamento())
    return m.execucao->retomadaDisponivel ? traduzir("Execução pronta para retomar") : traduzir("Parou antes de terminar");
  return zade::rotuloDaEtapa(etapa);
}

} // namespace painel_tarefas
