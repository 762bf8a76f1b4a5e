#include "core/terminal/leitura_da_saida.h"

#include <QRegularExpression>

QString semSequenciasAnsi(const QString &texto) {
  static const QRegularExpression ansi(
      QStringLiteral("\\x1B(?:\\[[0-?]*[ -/]*[@-~]|\\][^\\x07\\x1B]*(?:\\x07|\\x1B\\\\)|[@-Z\\\\-_])"));
  QString t = texto;
  t.remove(ansi);
  return t;
}

QList<ProblemaCodigo> ProblemMatcherVexora::analisar(const QString &texto) {
  static const QRegularExpression linhaDoProblema(
      QStringLiteral("^\\s*(.+?):(\\d+):(\\d+)\\s*[-:•]\\s*(?:(error|warning|info|note|erro|aviso)\\b\\s*:?\\s*)?(.*?)"
                     "(?:\\s*(?:•\\s*(\\S[^•]*?)|\\[([^\\]]+)\\]))?\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  QList<ProblemaCodigo> r;
  const QStringList linhas = semSequenciasAnsi(texto).split(QRegularExpression(QStringLiteral("\\r?\\n|\\r")));
  for (const QString &l : linhas) {
    const auto m = linhaDoProblema.match(l);
    if (!m.hasMatch()) continue;
    const QString msg = m.captured(5).trimmed();
    if (msg.isEmpty()) continue;
    ProblemaCodigo p;
    p.caminho = m.captured(1).trimmed();
    p.linha = m.captured(2).toInt();
    p.coluna = m.captured(3).toInt();
    p.mensagem = msg;
    const QString sev = m.captured(4).toLower();
    if (sev == QLatin1String("warning") || sev == QLatin1String("aviso")) p.severidade = SeveridadeProblema::aviso;
    else if (sev == QLatin1String("info") || sev == QLatin1String("note")) p.severidade = SeveridadeProblema::informacao;
    p.codigo = (m.captured(6).isEmpty() ? m.captured(7) : m.captured(6)).trimmed();
    r << p;
  }
  return r;
}

ResumoTestes LeitorResultadoTestes::analisar(const QString &texto) {
  QString t = semSequenciasAnsi(texto);
  t.remove(QLatin1Char(','));
  ResumoTestes r;
  auto primeiro = [&t](const char *padrao) -> std::optional<int> {
    const QRegularExpression re(QString::fromLatin1(padrao), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(t);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt();
  };
  // "12 passed", and GoogleTest's "[  PASSED  ] 12 tests".
  r.passaram = primeiro("(\\d+)\\s+(?:passed|passing|aprovados?)\\b")
                   .value_or(primeiro("\\[\\s*PASSED\\s*\\]\\s+(\\d+)").value_or(0));
  r.falharam = primeiro("(\\d+)\\s+(?:failed|failing|falharam)\\b")
                   .value_or(primeiro("\\[\\s*FAILED\\s*\\]\\s+(\\d+)\\s+tests?,").value_or(0));
  r.ignorados = primeiro("(\\d+)\\s+(?:skipped|ignored|ignorados?)\\b")
                    .value_or(primeiro("\\[\\s*SKIPPED\\s*\\]\\s+(\\d+)\\s+tests?,").value_or(0));
  static const QRegularExpression par(QStringLiteral("\\+(\\d+)\\s+-(\\d+)"));
  auto it = par.globalMatch(t);
  std::optional<QRegularExpressionMatch> ultimo;
  while (it.hasNext()) ultimo = it.next();
  if (ultimo) {
    r.passaram = ultimo->captured(1).toInt();
    r.falharam = ultimo->captured(2).toInt();
  }
  return r;
}

std::optional<ReferenciaDeArquivo> referenciaDeTerminal(const QString &linha, int coluna) {
  static const QRegularExpression ref(
      QStringLiteral("([^\\s:'\"()\\[\\]<>]+\\.[A-Za-z0-9]{1,12}):(\\d+)(?::(\\d+))?"));
  const QString l = semSequenciasAnsi(linha);
  auto it = ref.globalMatch(l);
  while (it.hasNext()) {
    const auto m = it.next();
    if (coluna < m.capturedStart(0) || coluna >= m.capturedEnd(0)) continue;
    QString caminho = m.captured(1);
    for (const char *prefixo : {" em ", " at ", " from ", " --> "}) {
      const QString p = QString::fromLatin1(prefixo).trimmed();
      if (caminho.startsWith(p + QLatin1Char(' '))) caminho = caminho.mid(p.size() + 1);
    }
    return ReferenciaDeArquivo{caminho, std::max(1, m.captured(2).toInt())};
  }
  return std::nullopt;
}

LeituraDaSaida lerSaidaDoTerminal(const QString &texto) {
  LeituraDaSaida r;
  r.problemas = ProblemMatcherVexora::analisar(texto);
  const ResumoTestes t = LeitorResultadoTestes::analisar(texto);
  if (t.passaram >= 1 || t.falharam >= 1 || t.ignorados >= 1) r.testes = t;
  return r;
}
