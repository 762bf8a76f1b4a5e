/*
 * Finds the file that a finished task has to show for itself. The first step gathers candidate
 * paths from the execution record and the actions without touching the disk. The second checks
 * them against the local project folder and picks one, so the order in which candidates were
 * gathered matters when the choice is tied.
 */
#include "ui/zade/entrega_da_tarefa.h"

#include "core/ferramentas/despachante.h"
#include "ui/zade/regras_dos_cartoes.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace cartoes {

std::optional<PedidoDeEntrega> pedidoDeEntrega(const QList<AcaoDaIa> &acoes,
                                               const std::optional<ExecucaoDaTarefa> &execucao,
                                               const std::optional<Projeto> &projeto, bool daquiMesmo) {
  if (!execucao || !projeto || execucao->etapaEfetiva() != u"concluida" || !execucao->comprovante ||
      !execucao->comprovante->valido())
    return std::nullopt;
  PedidoDeEntrega p;
  p.projeto = *projeto;
  p.daquiMesmo = daquiMesmo;
  QSet<QString> vistos;
  // The set finds repeats and the list keeps the order of first appearance. Paths are compared as
  // written, so two spellings of one file both pass here and are merged later by their real path.
  const auto juntar = [&](const QString &c) {
    if (!vistos.contains(c)) {
      vistos.insert(c);
      p.candidatos << c;
    }
  };
  // A checkpoint file is listed under its destination when that is not blank, otherwise under its
  // original path.
  if (execucao->checkpoint)
    for (const ArquivoDoCheckpoint &a : execucao->checkpoint->arquivos)
      juntar(a.caminhoDestino.trimmed().isEmpty() ? a.caminho : a.caminhoDestino);
  for (const AcaoDaIa &a : acoes)
    if (a.ok && acaoEhEdicaoDeArquivo(a)) juntar(a.detalhe);
  for (const QString &c : execucao->comprovante->arquivosPersistidos) juntar(c);
  return p;
}

namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kCaixa = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kCaixa = Qt::CaseSensitive;
#endif

// The added slash keeps "/proj2/a" from passing as inside "/proj". A root of "/" already ends in
// one and is not doubled.
bool dentro(const QString &caminho, const QString &raiz) {
  if (caminho.compare(raiz, kCaixa) == 0) return true;
  const QString comBarra = raiz.endsWith(u'/') ? raiz : raiz + u'/';
  return caminho.startsWith(comBarra, kCaixa);
}

// One straight quote off each end, as a path written in quotes comes.
QString semAspas(QString t) {
  t = t.trimmed();
  if (t.startsWith(u'"') || t.startsWith(u'\'')) t.remove(0, 1);
  if (t.endsWith(u'"') || t.endsWith(u'\'')) t.chop(1);
  return t;
}

} // namespace

EntregaDaTarefa resolverEntrega(const PedidoDeEntrega &p) {
  EntregaDaTarefa r;
  r.projeto = p.projeto;
  if (p.projeto.onde != OndeMora::local || !p.daquiMesmo || p.projeto.caminho.trimmed().isEmpty()) return r;
  const QString raiz = QDir::cleanPath(QDir(p.projeto.caminho).absolutePath());
  const QFileInfo infoDaRaiz(raiz);
  if (!infoDaRaiz.isDir()) return r;
  r.pastaLocalDisponivel = true;
  // Real paths are compared with the real root: if the project folder is itself a link, comparing
  // them with `raiz` would reject its files.
  const QString raizReal = infoDaRaiz.canonicalFilePath();

  struct Achado {
    QString caminho;
    bool index = false;
    QDateTime mudou;
  };
  QList<Achado> achados;
  QSet<QString> reais;
  for (const QString &candidato : p.candidatos) {
    const QString t = semAspas(candidato);
    if (t.isEmpty() || !ehArquivoVisivel(t)) continue;
    // Cleaning resolves ".." before the test below, so with root "/proj" the candidate
    // "../x/a.html" becomes "/x/a.html" and is refused.
    const QString c = QDir::cleanPath(QDir::isRelativePath(t) ? raiz + u'/' + t : t);
    if (!dentro(c, raiz)) continue;
    const QFileInfo f(c);
    if (!f.isFile()) continue;
    // A link inside the project that points out of it is not offered.
    const QString real = f.canonicalFilePath();
    // The real path is empty when the file vanished in between. Two links to one file count once,
    // under the first candidate's path.
    if (real.isEmpty() || !dentro(real, raizReal) || reais.contains(real)) continue;
    reais.insert(real);
    achados << Achado{c, f.completeBaseName().compare(u"index", Qt::CaseInsensitive) == 0, f.lastModified()};
  }
  // An "index.html" changed at 10:00 goes before a "notas.html" changed at 11:00; among equals in
  // name the newest wins, and full ties keep the candidates' order.
  std::stable_sort(achados.begin(), achados.end(), [](const Achado &a, const Achado &b) {
    if (a.index != b.index) return a.index;
    return a.mudou > b.mudou;
  });
  if (!achados.isEmpty()) r.arquivo = achados.first().caminho;
  return r;
}

} // namespace cartoes
