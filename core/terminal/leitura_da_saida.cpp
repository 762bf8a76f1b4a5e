#include "core/terminal/leitura_da_saida.h"

#include <QRegularExpression>

QString semSequenciasAnsi(const QString &texto) {
  static const QRegularExpression ansi(
      QStringLiteral("\\x1B(?:\\[[0-?]*[ -/]*[@-~]|\\][^\\x07\\x1B]*(?:\\x07|\\x1B\\\\)|[@-Z\\\\-_])"));
  QString t = texto;
  t.remove(ansi);
  return t;
}

LeituraDaSaida lerSaidaDoTerminal(const QString &texto) {
  const QString limpo = semSequenciasAnsi(texto);
  LeituraDaSaida r;
  r.problemas = ProblemMatcherVexora::analisar(limpo);
  const ResumoTestes t = LeitorResultadoTestes::analisar(limpo);
  if (t.passaram >= 1 || t.falharam >= 1 || t.ignorados >= 1) r.testes = t;
  return r;
}
