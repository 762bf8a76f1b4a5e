/*
 * Compares two texts line by line, cuts the result into hunks and can put a single hunk back. Both
 * texts are split into lines, aligned as one list of equal, removed and added operations, and
 * moved lines are paired in that list before anything is counted or cut, because both steps read
 * the move group. Each hunk keeps zero-based positions and the lines of both sides without the
 * outer context. The revert relies on exactly these to find its place in the current text and to
 * check it before replacing anything.
 */
#include "core/projetos/diff_profissional.h"

#include "data/base/erros.h"

#include <QHash>
#include <cstdint>

_DocumentoEmLinhas _DocumentoEmLinhas::de(const QString &texto) {
  _DocumentoEmLinhas d;
  d.quebraFinal = texto.endsWith(QLatin1Char('\n')) || texto.endsWith(QLatin1Char('\r'));
  QString t = texto;
  // Most texts hold no carriage return: one look instead of three passes.
  if (texto.contains(QLatin1Char('\r'))) {
    if (texto.contains(QLatin1String("\r\n"))) d.separador = QStringLiteral("\r\n");
    // CRLF goes first: replacing each "\r" on its own beforehand would turn one "\r\n" into two
    // breaks and add an empty line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  }
  // An empty text has no lines, while "\n" becomes one empty line with a final break. Splitting
  // the empty string would give one line in both cases.
  if (t.isEmpty()) return d;
  // Only one break is dropped, so "a\n\n" keeps its empty last line and gives "a" and "".
  if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
  d.linhas = t.split(QLatin1Char('\n'));
  return d;
}

QString _DocumentoEmLinhas::texto() const {
  // Without lines the final break is ignored, so undoing everything that was added to an empty
  // text gives an empty text again, not a lone break.
  if (linhas.isEmpty()) return {};
  QString t = linhas.join(separador);
  if (quebraFinal) t += separador;
  return t;
}

// Starts are stored from 0 and shown from 1, and the sizes leave out the outer context: two lines
// replaced by one at index 4 read "@@ -5,2 +5,1 @@".
QString HunkDoDiff::cabecalho() const {
  return QStringLiteral("@@ -") + QString::number(inicioAntes + 1) + QLatin1Char(',') +
         QString::number(linhasAntes.size()) + QStringLiteral(" +") + QString::number(inicioDepois + 1) +
         QLatin1Char(',') + QString::number(linhasDepois.size()) + QStringLiteral(" @@");
}

bool _listasIguais(const QStringList &a, const QStringList &b) { return a == b; }

namespace {

constexpr qint64 limiteDaTabela = 400000;

// Appends the operations that turn a[ia, fa) into b[ib, fb), the ends being exclusive. It keeps a
// longest common subsequence as equal lines, or replaces the whole range as one block when the
// table would be too large.
void lcsOuBloco(const QStringList &a, qsizetype ia, qsizetype fa, const QStringList &b, qsizetype ib,
                qsizetype fb, std::vector<_Op> &out) {
  const qsizetype n = fa - ia, m = fb - ib;
  if (n == 0) {
    for (qsizetype j = ib; j < fb; ++j) out.push_back({_TipoOp::adicionada, b[j], {}});
    return;
  }
  if (m == 0) {
    for (qsizetype i = ia; i < fa; ++i) out.push_back({_TipoOp::removida, a[i], {}});
    return;
  }
  // The product is taken in 64 bits and bounds time and memory: 600 by 600 lines is 360000 and
  // gets the table, 700 by 700 is 490000 and becomes all removals, then all additions.
  if (qint64(n) * qint64(m) > limiteDaTabela) {
    for (qsizetype i = ia; i < fa; ++i) out.push_back({_TipoOp::removida, a[i], {}});
    for (qsizetype j = ib; j < fb; ++j) out.push_back({_TipoOp::adicionada, b[j], {}});
    return;
  }
  const qsizetype w = m + 1;
  // cel(i, j) is the length of the longest common subsequence of what is left of a from i and of b
  // from j. The extra row and column stay 0 and stand for an exhausted side, so the fill below
  // needs no bounds checks.
  std::vector<std::uint32_t> c(size_t((n + 1) * w), 0);
  auto cel = [&](qsizetype i, qsizetype j) -> std::uint32_t & { return c[size_t(i * w + j)]; };
  for (qsizetype i = n - 1; i >= 0; --i)
    for (qsizetype j = m - 1; j >= 0; --j)
      cel(i, j) = a[ia + i] == b[ib + j] ? 1 + cel(i + 1, j + 1) : std::max(cel(i + 1, j), cel(i, j + 1));
  qsizetype i = 0, j = 0;
  // The table was filled from the end, so this walk goes forward and emits the lines in order. On
  // a tie the removal comes first: "x" replaced by "y" gives the removal of x, then the addition
  // of y.
  while (i < n && j < m) {
    if (a[ia + i] == b[ib + j]) {
      out.push_back({_TipoOp::igual, a[ia + i], {}});
      ++i;
      ++j;
    } else if (cel(i + 1, j) < cel(i, j + 1)) {
      out.push_back({_TipoOp::adicionada, b[ib + j], {}});
      ++j;
    } else {
      out.push_back({_TipoOp::removida, a[ia + i], {}});
      ++i;
    }
  }
  // At least one side is used up here, so at most one of these two loops runs.
  for (; i < n; ++i) out.push_back({_TipoOp::removida, a[ia + i], {}});
  for (; j < m; ++j) out.push_back({_TipoOp::adicionada, b[ib + j], {}});
}

} // namespace

// Strips the common start and end first, so that the table covers only the changed middle. The
// suffix may not reach into the prefix: for a = [x, x] and b = [x], p is 1 and s must stay 0,
// which leaves one x removed instead of counting b's only line twice.
std::vector<_Op> DiffProfissional::_calcularOperacoes(const QStringList &a, const QStringList &b) {
  const qsizetype n = a.size(), m = b.size();
  qsizetype p = 0;
  while (p < n && p < m && a[p] == b[p]) ++p;
  qsizetype s = 0;
  while (s < n - p && s < m - p && a[n - 1 - s] == b[m - 1 - s]) ++s;
  std::vector<_Op> ops;
  // A block replacement holds every line of both sides.
  ops.reserve(size_t(n + m - p - s));
  for (qsizetype i = 0; i < p; ++i) ops.push_back({_TipoOp::igual, a[i], {}});
  lcsOuBloco(a, p, n - s, b, p, m - s, ops);
  for (qsizetype i = n - s; i < n; ++i) ops.push_back({_TipoOp::igual, a[i], {}});
  return ops;
}

// Gives a removed and an added line the same group when their text is identical, indentation
// included. Call it once the list is complete: it writes the groups into the operations and
// expects none to be set.
void DiffProfissional::_marcarMovimentos(std::vector<_Op> &ops) {
  // Per text, how often it was removed and added and where first. The table
  // maps a text (a view of the operation's own, which outlives it) to its
  // row once, so each operation costs one lookup and the rows are read back
  // in the order of their first removal without another.
  struct Vezes {
    int removida = 0;
    int adicionada = 0;
    size_t primeiraRemovida = 0;
    size_t primeiraAdicionada = 0;
  };
  std::vector<Vezes> vezes;
  vezes.reserve(ops.size());
  QHash<QStringView, size_t> linhaDoTexto;  // row + 1; 0 for a text not seen yet
  linhaDoTexto.reserve(qsizetype(ops.size()));
  std::vector<size_t> ordem;
  for (size_t k = 0; k < ops.size(); ++k) {
    const _Op &o = ops[k];
    // Texts under three characters once trimmed, such as a brace or a blank line, recur too often
    // to mean a move.
    if (o.tipo == _TipoOp::igual || QStringView(o.texto).trimmed().size() < 3) continue;
    size_t &linha = linhaDoTexto[QStringView(o.texto)];
    if (linha == 0) {
      vezes.emplace_back();
      linha = vezes.size();
    }
    Vezes &v = vezes[linha - 1];
    if (o.tipo == _TipoOp::removida) {
      if (v.removida++ == 0) {
        v.primeiraRemovida = k;
        ordem.push_back(linha - 1);
      }
    } else if (v.adicionada++ == 0) {
      v.primeiraAdicionada = k;
    }
  }
  int grupo = 0;
  for (const size_t i : ordem) {
    const Vezes &v = vezes[i];
    // Only a text removed once and added once makes a pair; with two removals and one addition
    // nothing tells which line moved.
    if (v.removida != 1 || v.adicionada != 1) continue;
    ops[v.primeiraRemovida].grupo = grupo;
    ops[v.primeiraAdicionada].grupo = grupo;
    ++grupo;
  }
}

DiffProfissional DiffProfissional::criar(const QString &antes, const QString &depois) {
  const _DocumentoEmLinhas da = _DocumentoEmLinhas::de(antes), dd = _DocumentoEmLinhas::de(depois);
  std::vector<_Op> ops = _calcularOperacoes(da.linhas, dd.linhas);
  _marcarMovimentos(ops);
  DiffProfissional d;
  // Move groups are numbered from 0 without gaps.
  int ultimoGrupo = -1;
  for (const _Op &o : ops) {
    // Moved lines count as movements only, not as additions or removals as well.
    if (o.grupo) {
      ultimoGrupo = std::max(ultimoGrupo, *o.grupo);
      continue;
    }
    if (o.tipo == _TipoOp::adicionada) ++d.adicionadas;
    if (o.tipo == _TipoOp::removida) ++d.removidas;
  }
  d.movimentos = ultimoGrupo + 1;

  const qsizetype total = qsizetype(ops.size());
  const int linhasNovas = int(dd.linhas.size());
  qsizetype k = 0;
  int indice = 0;
  // Old- and new-side counts before operation k, kept as k advances.
  int antesAntigo = 0, antesNovo = 0;
  qsizetype contado = 0;
  // Only moves forward, so all hunks together cost one pass over the operations. That holds
  // because each hunk's context starts after that of the one before.
  auto avancarContagem = [&](qsizetype ate) {
    for (; contado < ate; ++contado) {
      if (ops[size_t(contado)].tipo != _TipoOp::adicionada) ++antesAntigo;
      if (ops[size_t(contado)].tipo != _TipoOp::removida) ++antesNovo;
    }
  };
  while (k < total) {
    while (k < total && ops[size_t(k)].tipo == _TipoOp::igual) ++k;
    if (k >= total) break;
    const qsizetype j = k;
    qsizetype l = j, iguais = 0, x = j + 1;
    // Changes stay in one hunk while at most six equal lines part them, which is three of context
    // for each side. Changes at operations 10 and 17 share a hunk; at 10 and 18 they make two,
    // with contexts ending at 13 and starting at 15, so no line is shown twice. l stays on the
    // last change.
    for (; x < total; ++x) {
      if (ops[size_t(x)].tipo == _TipoOp::igual) {
        if (++iguais >= 7) break;
      } else {
        l = x;
        iguais = 0;
      }
    }
    HunkDoDiff h;
    h.indice = indice++;
    const qsizetype inicio = std::max<qsizetype>(j - 3, 0);
    const qsizetype fim = std::min<qsizetype>(l + 4, total);
    avancarContagem(inicio);
    // Line numbers begin at the first context line and from 1, while inicioAntes and inicioDepois
    // point at the first changed line and from 0. With four equal lines before the change, numA is
    // 2 and inicioAntes is 4.
    int numA = antesAntigo + 1, numD = antesNovo + 1;
    {
      int a0 = antesAntigo, d0 = antesNovo;
      for (qsizetype q = inicio; q < j; ++q) {
        if (ops[size_t(q)].tipo != _TipoOp::adicionada) ++a0;
        if (ops[size_t(q)].tipo != _TipoOp::removida) ++d0;
      }
      h.inicioAntes = a0;
      h.inicioDepois = d0;
    }
    {
      qsizetype antes = 0, depois = 0;
      for (qsizetype q = j; q <= l; ++q) {
        antes += ops[size_t(q)].tipo != _TipoOp::adicionada;
        depois += ops[size_t(q)].tipo != _TipoOp::removida;
      }
      h.linhasAntes.reserve(antes);
      h.linhasDepois.reserve(depois);
    }
    // Equal lines between two changes of the hunk go to both sides, so each side is an unbroken
    // run of its text.
    for (qsizetype q = j; q <= l; ++q) {
      const _Op &o = ops[size_t(q)];
      if (o.tipo != _TipoOp::adicionada) h.linhasAntes << o.texto;
      if (o.tipo != _TipoOp::removida) h.linhasDepois << o.texto;
      if (o.grupo) h.temMovimento = true;
    }
    h.linhas.reserve(size_t(fim - inicio));
    for (qsizetype q = inicio; q < fim; ++q) {
      const _Op &o = ops[size_t(q)];
      LinhaDoDiff ld;
      ld.texto = o.texto;
      switch (o.tipo) {
      case _TipoOp::igual: ld.tipo = TipoLinhaDoDiff::contexto; break;
      case _TipoOp::adicionada:
        ld.tipo = o.grupo ? TipoLinhaDoDiff::movidaPara : TipoLinhaDoDiff::adicionada;
        break;
      case _TipoOp::removida: ld.tipo = o.grupo ? TipoLinhaDoDiff::movidaDe : TipoLinhaDoDiff::removida; break;
      }
      if (o.tipo != _TipoOp::adicionada) ld.numeroAntes = numA++;
      if (o.tipo != _TipoOp::removida) ld.numeroDepois = numD++;
      h.linhas.push_back(std::move(ld));
    }
    // True when the new side includes the last line of the new text; reverting then has to decide
    // about the final line break too.
    h.chegaAoFim = h.inicioDepois + h.linhasDepois.size() == linhasNovas;
    h.quebraFinalAntes = da.quebraFinal;
    d.hunks.push_back(std::move(h));
    k = x;
  }
  return d;
}

// Headers count towards the 600 lines as well. The closing note comes on top of them: 650 lines
// give 600 and a note saying 50.
QString DiffProfissional::serializar() const {
  QStringList out;
  qint64 fora = 0;
  auto por = [&](const QString &linha) {
    if (out.size() < 600) out << linha;
    else ++fora;
  };
  for (const HunkDoDiff &h : hunks) {
    por(h.cabecalho());
    for (const LinhaDoDiff &l : h.linhas) {
      switch (l.tipo) {
      case TipoLinhaDoDiff::contexto: por(QLatin1Char(' ') + l.texto); break;
      case TipoLinhaDoDiff::adicionada: por(QLatin1Char('+') + l.texto); break;
      case TipoLinhaDoDiff::removida: por(QLatin1Char('-') + l.texto); break;
      case TipoLinhaDoDiff::movidaDe: por(QStringLiteral("↔-") + l.texto); break;
      case TipoLinhaDoDiff::movidaPara: por(QStringLiteral("↔+") + l.texto); break;
      }
    }
  }
  if (fora > 0)
    out << QStringLiteral("… ") + QString::number(fora) + QStringLiteral(" linha(s) adicionais disponíveis em Revisar");
  return out.join(QLatin1Char('\n'));
}

// Replaces linhasDepois by linhasAntes at the reviewed position, after checking that exactly those
// lines are still there. A hunk with moved lines is refused, because the other half of the move
// may lie in another hunk and undoing one half would duplicate or lose the line.
QString DiffProfissional::reverter(const QString &atual, const HunkDoDiff &hunk) {
  if (hunk.temMovimento)
    throw ErroDeEstado(QStringLiteral("Este trecho contém linhas movidas. Restaure o arquivo inteiro."));
  _DocumentoEmLinhas doc = _DocumentoEmLinhas::de(atual);
  const int inicio = hunk.inicioDepois;
  const int n = int(hunk.linhasDepois.size());
  if (inicio < 0 || doc.linhas.size() < inicio + n)
    throw ErroDeEstado(QStringLiteral("O trecho não ocupa mais a posição revisada."));
  if (!_listasIguais(doc.linhas.mid(inicio, n), hunk.linhasDepois))
    throw ErroDeEstado(QStringLiteral("O trecho mudou depois da revisão. Nada foi gravado."));
  _DocumentoEmLinhas r;
  r.separador = doc.separador;
  r.linhas = doc.linhas.mid(0, inicio) + hunk.linhasAntes + doc.linhas.mid(inicio + n);
  // From "a\nb" to "a\nb\nc\n" the hunk adds c at the end; undoing it must also drop the final
  // break, which only the old text knows. Elsewhere the current text's own ending stays.
  r.quebraFinal = hunk.chegaAoFim ? hunk.quebraFinalAntes : doc.quebraFinal;
  return r.texto();
}
