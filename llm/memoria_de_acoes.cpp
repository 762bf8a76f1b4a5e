#include "llm/memoria_de_acoes.h"

#include "data/base/texto.h"
#include "llm/contexto_interno.h"

QSet<QString> respostasQueLevamRegistro(const QList<Message> &mensagens) {
  QSet<QString> ids;
  for (qsizetype i = mensagens.size() - 1; i >= 0 && ids.size() < 6; --i) {
    const Message &m = mensagens[i];
    if (m.role == QLatin1String("assistant") && !m.acoes.isEmpty()) ids.insert(m.id);
  }
  return ids;
}

static QString saidaDaLinha(const QString &saida) {
  const QString t = texto::limparControlesDeTerminal(saida).simplified();
  if (t.size() <= 160) return t;
  return texto::cortar(t, 160) + QStringLiteral("…");
}

QString registroDeAcoes(const QList<AcaoDaIa> &acoes) {
  if (acoes.isEmpty()) return {};
  QStringList linhas{QStringLiteral("Registro do aplicativo com as ferramentas que você executou nesta resposta, na "
                                    "ordem. É o que de fato aconteceu — vale mais que o texto da resposta, se os dois "
                                    "divergirem.")};
  qsizetype inicio = 0;
  if (acoes.size() > 30) {
    inicio = acoes.size() - 30;
    linhas << QStringLiteral("- (") + QString::number(inicio) + QStringLiteral(" ações anteriores omitidas)");
  }
  for (qsizetype i = inicio; i < acoes.size(); ++i) {
    const AcaoDaIa &a = acoes[i];
    QString l = QStringLiteral("- ") + (a.ok ? QStringLiteral("SUCESSO") : QStringLiteral("FALHA")) + u' ' + a.ferramenta;
    if (a.ferramenta.startsWith(QLatin1String("mcp__"))) {
      const QStringList partes = a.ferramenta.split(QStringLiteral("__"));
      if (partes.size() >= 3) l += QStringLiteral(" (servidor MCP ") + partes[1] + u')';
    }
    const QString rotulo = a.rotulo.trimmed();
    l += QStringLiteral(": ") + (rotulo.isEmpty() ? a.ferramenta : rotulo);
    if (!a.diferenca.isEmpty()) l += u' ' + a.diferenca;
    if (!a.saida.isEmpty()) l += QStringLiteral(" → ") + saidaDaLinha(a.saida);
    linhas << l;
  }
  return blocoDeContextoInterno(linhas.join(u'\n'), QStringLiteral("acoes_do_turno"));
}
