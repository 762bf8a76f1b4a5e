/*
 * Turns a long mission's numbers and state into the short texts and looks its page displays. Each
 * function works from its arguments alone, except that orcamentoDaMissao also asks traduzir for
 * the words shown when there is no ceiling. State labels leave here in their source wording, not
 * translated.
 */
#include "ui/tarefas/regras_das_tarefas_longas.h"

#include "core/conversa/traducao.h"

#include <algorithm>

namespace tarefas_longas {

// Negative input counts as zero. From one hour up the seconds are dropped: 3725000 ms gives h 1, m
// 2 and r 5, shown as "1h 02min".
QString duracaoCurta(qint64 ms) {
  const qint64 s = std::max<qint64>(0, ms) / 1000;
  const qint64 h = s / 3600, m = (s % 3600) / 60, r = s % 60;
  const auto dois = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  if (h > 0) return QString::number(h) + QStringLiteral("h ") + dois(m) + QStringLiteral("min");
  if (m >= 1) return QString::number(m) + QStringLiteral("min ") + dois(r) + QStringLiteral("s");
  return QString::number(r) + QStringLiteral("s");
}

QString tamanho(qint64 mb) {
  if (mb < 1024) return QString::number(mb) + QStringLiteral(" MB");
  // Only exact multiples lose the decimal: 2048 gives "2", 1536 gives "1.5" and 1025 gives "1.0".
  const QString gb = mb % 1024 == 0 ? QString::number(mb / 1024) : QString::number(double(mb) / 1024.0, 'f', 1);
  return gb + QStringLiteral(" GB");
}

QString dinheiro(qint64 centavos) {
  return QStringLiteral("R$ ") + QString::number(double(centavos) / 100.0, 'f', 2);
}

QString orcamentoDaMissao(const MissaoLonga &m) {
  // A missing, zero or negative ceiling counts as no ceiling.
  const qint64 teto = m.orcamentoMaximoCentavos.value_or(0);
  if (teto < 1) return dinheiro(m.custoCentavos) + QStringLiteral(" · ") + traduzir("sem teto");
  return dinheiro(m.custoCentavos) + QStringLiteral(" / ") + dinheiro(teto);
}

QList<qint64> opcoesCom(QList<qint64> fixas, qint64 atual) {
  // A stored value outside the fixed choices joins them, so the list still contains the current
  // setting.
  if (!fixas.contains(atual)) fixas << atual;
  std::sort(fixas.begin(), fixas.end());
  return fixas;
}

VisualDoEstado visualDoEstado(EstadoMissaoLonga e) {
  using E = EstadoMissaoLonga;
  switch (e) {
  case E::ativa: return {QStringLiteral("Em execução"), QStringLiteral("primaria"), QStringLiteral("atualizar"), true};
  case E::aguardandoTarefa:
    return {QStringLiteral("Aguardando tarefa"), QStringLiteral("terciaria"), QStringLiteral("terminal"), true};
  case E::aguardandoRede:
    return {QStringLiteral("Aguardando rede"), QStringLiteral("laranja"), QStringLiteral("nuvemFora"), true};
  case E::aguardandoSsh:
    return {QStringLiteral("Aguardando SSH"), QStringLiteral("laranja"), QStringLiteral("servidor"), true};
  case E::pausada: return {QStringLiteral("Pausada"), QStringLiteral("apagada"), QStringLiteral("pausa"), false};
  case E::concluida: return {QStringLiteral("Concluída"), QStringLiteral("verde"), QStringLiteral("certo"), false};
  case E::limiteAtingido:
    return {QStringLiteral("Limite atingido"), QStringLiteral("erro"), QStringLiteral("relogio"), false};
  case E::parada: return {QStringLiteral("Parada"), QStringLiteral("erro"), QStringLiteral("parar"), false};
  }
  // Reached only by a value that matches no case; the look is then blank and not live.
  return {};
}

} // namespace tarefas_longas
