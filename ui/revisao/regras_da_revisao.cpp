/*
 * Holds the review's rules as free functions that work from their arguments and keep no state
 * between calls. One group words the undo's question and outcome from a restore result; another
 * formats sizes, states, pages, counts and sections for display. evidenciasMarkdown builds the
 * report, passing the texts it takes from the task through `seguro`. resultadoDoConflito picks the
 * exact text a resolved conflict is saved with.
 */
#include "ui/revisao/regras_da_revisao.h"

#include "core/ferramentas/redator_de_segredos.h"
#include "data/base/texto.h"
#include "data/base/traducao.h"

#include <QRegularExpression>
#include <algorithm>

namespace revisao {

// Splits on both separators whatever the platform, so "src/ui\a.cpp" gives "a.cpp". Empty parts
// are skipped, and a path made just of separators comes back whole.
QString base(const QString &caminho) {
  static const QRegularExpression separador(QStringLiteral("[/\\\\]"));
  const QStringList partes = caminho.split(separador, Qt::SkipEmptyParts);
  return partes.isEmpty() ? caminho : partes.last();
}

QString pasta(const QString &caminho) {
  const QString b = base(caminho);
  // "src/ui/a.cpp" has 12 characters and its base 5, so the first 7 remain: "src/ui/", separator
  // included. A bare name is returned as it is.
  return b.size() < caminho.size() ? caminho.left(caminho.size() - b.size()) : caminho;
}

namespace {

using traducao::contagem;
using traducao::traduzir;

// "• name" for a path, "• name — why" for a failure "path: why".
QString itemDoDesfazer(const CheckpointDoTurno &turno, const QString &linha) {
  // The ": " has to follow the path, or "a.c" would also match a line about "a.cpp". "src/a.cpp:
  // em uso" becomes "• a.cpp — em uso", the 2 skipping the colon and the space.
  for (const ArquivoDoCheckpoint &a : turno.arquivos)
    if (linha == a.caminho) return QStringLiteral("• ") + base(a.caminho);
    else if (linha.startsWith(a.caminho + QStringLiteral(": ")))
      return QStringLiteral("• ") + base(a.caminho) + QStringLiteral(" — ") + linha.mid(a.caminho.size() + 2);
  // A line that matches no file of the turn is shown whole.
  return QStringLiteral("• ") + linha;
}

} // namespace

PerguntaDeDesfazer perguntaDeDesfazer(const CheckpointDoTurno &turno, const ResultadoDeRestauracao &previa) {
  QStringList linhas;
  // Conflicts are tested first, so nothing is promised to go back when one exists.
  if (!previa.conflitos.isEmpty()) {
    // One file changed after the turn stops the whole restore.
    linhas << traduzir(QStringLiteral("Nenhum arquivo vai voltar:")) + u' ' +
                  contagem(previa.conflitos.size(), QStringLiteral("arquivo mudou"), QStringLiteral("arquivos mudaram")) +
                  u' ' + traduzir(QStringLiteral("depois deste turno, e o Vexora não sobrescreve o que mudou."));
    for (const QString &c : previa.conflitos) linhas << itemDoDesfazer(turno, c);
    return {linhas.join(u'\n'), false};
  }
  // `restaurados` mixes files and folders: with five entries of which three are the turn's files,
  // the text says three files and two folders.
  const qsizetype voltam = turno.arquivosEntre(previa.restaurados);
  if (previa.restaurados.isEmpty() && previa.falhas.isEmpty())
    return {traduzir(QStringLiteral("Não há alteração deste turno para desfazer.")), false};
  const qsizetype pastas = previa.restaurados.size() - voltam;
  if (voltam > 0)
    linhas << contagem(voltam, QStringLiteral("arquivo voltará"), QStringLiteral("arquivos voltarão")) + u' ' +
                  traduzir(QStringLiteral("ao estado anterior."));
  if (pastas > 0)
    linhas << contagem(pastas, QStringLiteral("pasta voltará"), QStringLiteral("pastas voltarão")) + u' ' +
                  traduzir(QStringLiteral("ao estado anterior."));
  if (!previa.falhas.isEmpty()) {
    linhas << contagem(previa.falhas.size(), QStringLiteral("arquivo não pode voltar:"),
                       QStringLiteral("arquivos não podem voltar:"));
    for (const QString &f : previa.falhas) linhas << itemDoDesfazer(turno, f);
  }
  // Failures alone don't offer the undo; one restorable entry is enough, even beside failures.
  return {linhas.join(u'\n'), !previa.restaurados.isEmpty()};
}

QString resultadoDoDesfazer(const CheckpointDoTurno &turno, const ResultadoDeRestauracao &r) {
  if (!r.conflitos.isEmpty()) return traduzir(QStringLiteral("Não desfiz: há arquivo alterado depois deste turno."));
  // Folders are left out of this count, unlike in the question.
  const QString feito = contagem(turno.arquivosEntre(r.restaurados), QStringLiteral("arquivo restaurado."),
                                 QStringLiteral("arquivos restaurados."));
  if (r.falhas.isEmpty()) return feito;
  return feito + u' ' + traduzir(QStringLiteral("Os demais ficaram como estavam."));
}

// Units step at 1024: 1023 gives "1023 B", 1536 gives "1.5 KB" and 1048576 gives "1.0 MB".
QString bytes(qint64 n) {
  if (n < 1024) return QString::number(n) + QStringLiteral(" B");
  if (n < 1048576) return QString::number(double(n) / 1024.0, 'f', 1) + QStringLiteral(" KB");
  return QString::number(double(n) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

QString estadoDoArquivo(const ArquivoDoCheckpoint &a) {
  // Tested first, so a file that the turn both created and removed reads as new.
  if (!a.existia) return QStringLiteral("novo");
  if (a.hashDepois == u"-") return QStringLiteral("apagado");
  return QStringLiteral("editado");
}

int paginas(int linhas) {
  // Rounds up: exactly linhasPorPagina lines make one page and one line more makes two. A negative
  // count is taken as zero, and the clamp below still gives one page.
  const int p = (std::max(linhas, 0) + linhasPorPagina - 1) / linhasPorPagina;
  return std::clamp(p, 1, 9999);
}

QList<ArquivoDoCheckpoint> filtrados(const QList<ArquivoDoCheckpoint> &arquivos, const QString &filtro) {
  // A blank filter keeps the whole list. Otherwise case is ignored and folder names match too, as
  // the full path is searched.
  const QString f = filtro.trimmed().toLower();
  if (f.isEmpty()) return arquivos;
  QList<ArquivoDoCheckpoint> r;
  for (const ArquivoDoCheckpoint &a : arquivos)
    if (a.caminho.toLower().contains(f)) r << a;
  return r;
}

QList<MetricaDaRevisao> metricas(const QList<ArquivoDoCheckpoint> &arquivos, const QList<AcaoDaIa> &acoes) {
  int aceitos = 0, restaurados = 0, comandos = 0;
  // The two counts are independent: a file accepted and later restored adds to both.
  for (const ArquivoDoCheckpoint &a : arquivos) {
    if (a.revisao == u"aceita") ++aceitos;
    if (a.restaurado) ++restaurados;
  }
  for (const AcaoDaIa &a : acoes)
    if (a.ferramenta == u"rodar_comando") ++comandos;
  return {{QStringLiteral("Arquivos alterados"), int(arquivos.size())},
          {QStringLiteral("Aceitos"), aceitos},
          {QStringLiteral("Restaurados"), restaurados},
          {QStringLiteral("Comandos"), comandos}};
}

QList<SecaoDaRevisao> secoes(const QList<AcaoDaIa> &acoes, const ExecucaoDaTarefa &execucao) {
  QList<SecaoDaRevisao> todas{{QStringLiteral("Critérios de aceite"), execucao.criterios},
                              {QStringLiteral("Evidências"), execucao.evidencias},
                              {QStringLiteral("Pendências"), execucao.pendencias}};
  SecaoDaRevisao comandos{QStringLiteral("Comandos executados"), {}};
  for (const AcaoDaIa &a : acoes)
    if (a.ferramenta == u"rodar_comando")
      comandos.itens << (a.ok ? QStringLiteral("✓ ") : QStringLiteral("✕ ")) + a.detalhe;
  todas << comandos;
  // Sections without items are dropped, the rest keeping the order above.
  QList<SecaoDaRevisao> r;
  for (const SecaoDaRevisao &s : todas)
    if (!s.itens.isEmpty()) r << s;
  return r;
}

QString seguro(const QString &texto) {
  static const QRegularExpression quebras(QStringLiteral("[\\r\\n]+"));
  QString t = texto;
  // A run of line breaks becomes one space, so "a\r\n\r\nb" reads "a b" and an item can't break
  // out of its Markdown line. This comes before the redaction, which therefore sees the text on a
  // single line.
  t.replace(quebras, QStringLiteral(" "));
  return RedatorDeSegredos::sanitizarDiagnostico(t.trimmed());
}

namespace {
QStringList limpos(const QStringList &itens, int limite) {
  QStringList r;
  for (const QString &i : itens) {
    // The limit counts kept items, so blank ones take up no place.
    if (r.size() >= limite) break;
    const QString s = seguro(i);
    if (!s.isEmpty()) r << s;
  }
  return r;
}
} // namespace

QString evidenciasMarkdown(const QList<AcaoDaIa> &acoes, const QList<ArquivoDoCheckpoint> &arquivos,
                           const ExecucaoDaTarefa &execucao) {
  QList<ArquivoDoCheckpoint> alterados;
  for (const ArquivoDoCheckpoint &a : arquivos)
    if (a.foiAlterado()) alterados << a;
  const QStringList verificacoes = limpos(execucao.evidencias, 12);
  const QStringList pendencias = limpos(execucao.pendencias, 8);
  const auto falhas = std::count_if(acoes.begin(), acoes.end(), [](const AcaoDaIa &a) { return !a.ok; });

  QString t;
  auto linha = [&t](const QString &l) { t += l + QLatin1Char('\n'); };
  linha(QStringLiteral("## Evidências do Vexora"));
  linha({});
  linha(QStringLiteral("- Estado: ") + seguro(execucao.etapaEfetiva()));
  linha(QStringLiteral("- Arquivos alterados: ") + QString::number(alterados.size()));
  linha(QStringLiteral("- Ações executadas: ") + QString::number(acoes.size()) + QStringLiteral(" (") +
        QString::number(falhas) + QStringLiteral(" falharam)"));
  if (!alterados.isEmpty()) {
    linha({});
    linha(QStringLiteral("### Arquivos"));
    linha({});
    // The list stops at 40 names while the count above gives the total: with 55 changed files it
    // says 55 and names 40.
    for (qsizetype i = 0; i < std::min<qsizetype>(alterados.size(), 40); ++i)
      linha(QStringLiteral("- `") + seguro(base(alterados[i].caminho)) + QLatin1Char('`'));
  }
  auto lista = [&](const char *titulo, const QStringList &itens) {
    // An empty list leaves out its heading too.
    if (itens.isEmpty()) return;
    linha({});
    linha(QString::fromUtf8(titulo));
    linha({});
    for (const QString &i : itens) linha(QStringLiteral("- ") + i);
  };
  lista("### Verificações", verificacoes);
  lista("### Pendências", pendencias);
  linha({});
  linha(QStringLiteral("_Gerado pelo Vexora após confirmação da pessoa._"));
  // Cut last, so the limit is applied to the headings and the closing line as well as to the
  // items.
  t = texto::cortarCom(t, limiteDasEvidencias, QStringLiteral("\n…"));
  return t;
}

QString resultadoDoConflito(const QString &lado, const std::optional<QString> &comoOEditorMostrou,
                            const QString &textoDoEditor) {
  // An untouched editor gives back the side itself, keeping the characters the editor had altered.
  // Without a recorded fill this test is skipped and the editor's text is used.
  if (comoOEditorMostrou && textoDoEditor == *comoOEditorMostrou) return lado;
  const qsizetype crlf = lado.count(QStringLiteral("\r\n"));
  // Line ends are converted just when each "\n" of the side belongs to a "\r\n": for a side
  // "a\r\nb\r\n", the edit "a\nc" is saved as "a\r\nc". A side with mixed ends leaves the text as
  // typed, and a "\r" already in the text also stops the change, which would otherwise turn "\r\n"
  // into "\r\r\n".
  if (crlf > 0 && crlf == lado.count(QLatin1Char('\n')) && !textoDoEditor.contains(QLatin1Char('\r')))
    return QString(textoDoEditor).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return textoDoEditor;
}

} // namespace revisao
