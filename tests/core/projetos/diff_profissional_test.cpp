// The line diff: hunks, counts and moved lines on a table of text pairs, and
// on random edits its hunks rebuild the new text from the old exactly.
#include "core/projetos/diff_profissional.h"
#include "data/base/erros.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Checks the line diff from several sides: totals on fixed pairs, exact headers and line kinds on
// chosen ones, and seeded random edits whose hunks are applied forwards and undone backwards.
// Numbered lines make the inputs, so a position can be read from the text itself. The forward
// application is written here, independent of the class, and so also tests the positions and
// contents stored in each hunk. Move detection is tested on a hand-built list of operations as
// well.
QString linhas(int de, int ate, const QString &prefixo = QStringLiteral("linha ")) {
  QStringList l;
  for (int i = de; i <= ate; ++i) l << prefixo + QString::number(i);
  return l.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Applies the hunks, old side to new side, to the old lines.
QStringList aplicar(const QStringList &antes, const DiffProfissional &d) {
  // The cursor i walks the old lines: those before a hunk are copied, its old side is skipped and
  // its new side written, and the tail follows. The hunk start therefore counts from 0 and hunks
  // must come in ascending order.
  QStringList out;
  int i = 0;
  for (const HunkDoDiff &h : d.hunks) {
    while (i < h.inicioAntes) out << antes[i++];
    out << h.linhasDepois;
    i += int(h.linhasAntes.size());
  }
  while (i < antes.size()) out << antes[i++];
  return out;
}

struct Caso {
  const char *nome;
  QString antes, depois;
  int hunks, adicionadas, removidas, movimentos;
};

} // namespace

TEST(DiffProfissional, TabelaDeParesDeTextos) {
  QString comLinhaMovida = linhas(1, 10);
  QString movida = linhas(2, 10) + QStringLiteral("linha 1\n");
  QString seisEntre = linhas(1, 20), seisDepois = linhas(1, 20), seteDepois = linhas(1, 20);
  // Changes at 3 and 10 have six equal lines between them (4 to 9) and share a hunk; at 3 and 11
  // there are seven, and the hunk splits.
  seisDepois.replace(QStringLiteral("linha 3\n"), QStringLiteral("mudou 3\n"));
  seisDepois.replace(QStringLiteral("linha 10\n"), QStringLiteral("mudou 10\n"));
  seteDepois.replace(QStringLiteral("linha 3\n"), QStringLiteral("mudou 3\n"));
  seteDepois.replace(QStringLiteral("linha 11\n"), QStringLiteral("mudou 11\n"));
  // A moved line counts as one move and as neither an addition nor a removal. A lone "}" is too
  // short to be a move, so it counts as one of each. Differences in line endings or in the final
  // break produce no hunk.
  const Caso casos[] = {
      {"identicos", linhas(1, 5), linhas(1, 5), 0, 0, 0, 0},
      {"vazios", {}, {}, 0, 0, 0, 0},
      {"so_fim_de_linha", QStringLiteral("a\r\nb\r\n"), QStringLiteral("a\nb"), 0, 0, 0, 0},
      {"linha_movida", comLinhaMovida, movida, 2, 0, 0, 1},
      {"curta_nao_move", QStringLiteral("}\na\nb\nc\n"), QStringLiteral("a\nb\nc\n}\n"), 1, 1, 1, 0},
      {"seis_iguais_um_hunk", seisEntre, seisDepois, 1, 2, 2, 0},
      {"sete_iguais_dois_hunks", seisEntre, seteDepois, 2, 2, 2, 0},
      {"criado", {}, QStringLiteral("x\ny\n"), 1, 2, 0, 0},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    const DiffProfissional d = DiffProfissional::criar(c.antes, c.depois);
    EXPECT_EQ(int(d.hunks.size()), c.hunks);
    EXPECT_EQ(d.adicionadas, c.adicionadas);
    EXPECT_EQ(d.removidas, c.removidas);
    EXPECT_EQ(d.movimentos, c.movimentos);
  }
}

TEST(DiffProfissional, TextoDaLinhaMovidaECabecalhoNoInicio) {
  const DiffProfissional d = DiffProfissional::criar(linhas(1, 10), linhas(2, 10) + QStringLiteral("linha 1\n"));
  const QString s = d.serializar();
  EXPECT_TRUE(s.startsWith(QStringLiteral("@@ -1,")));
  EXPECT_TRUE(s.contains(QStringLiteral("\n↔-linha 1")));
  EXPECT_TRUE(s.contains(QStringLiteral("\n↔+linha 1")));
  EXPECT_TRUE(d.hunks[0].temMovimento);
  // A change at line 1 has no context before it.
  const DiffProfissional p = DiffProfissional::criar(linhas(1, 8), QStringLiteral("novo\n") + linhas(2, 8));
  ASSERT_EQ(p.hunks.size(), 1u);
  // The header counts changed lines without context, hence 1,1 although the hunk carries five
  // lines.
  EXPECT_EQ(p.hunks[0].cabecalho(), QStringLiteral("@@ -1,1 +1,1 @@"));
  EXPECT_EQ(p.hunks[0].linhas.front().tipo, TipoLinhaDoDiff::removida);
  EXPECT_EQ(p.hunks[0].linhas.size(), 5u);  // two changed lines and three of context after
}

TEST(DiffProfissional, SemLinhaEmComumAcimaDoLimiteViraBlocoEOTextoSeCorta) {
  const DiffProfissional d = DiffProfissional::criar(linhas(1, 700, QStringLiteral("a")), linhas(1, 700, QStringLiteral("b")));
  ASSERT_EQ(d.hunks.size(), 1u);
  EXPECT_EQ(d.hunks[0].linhas.size(), 1400u);
  // Index 699 is the last of the 700 removals and 700 the first addition, so the block lists the
  // whole old side before the new one.
  EXPECT_EQ(d.hunks[0].linhas[699].tipo, TipoLinhaDoDiff::removida);
  EXPECT_EQ(d.hunks[0].linhas[700].tipo, TipoLinhaDoDiff::adicionada);
  const QStringList s = d.serializar().split(QLatin1Char('\n'));
  // One header and 1400 lines make 1401. The first 600 are kept and a closing notice takes the
  // 601st place, which leaves the 801 it mentions.
  EXPECT_EQ(s.size(), 601);
  EXPECT_EQ(s.last(), QStringLiteral("… 801 linha(s) adicionais disponíveis em Revisar"));
}

TEST(DiffProfissional, EdicoesAleatoriasSeRefazemPelosHunksEUmHunkSeDesfazSozinho) {
  // The fixed seed, with plain remainders in place of library distributions, gives the same edits
  // on every platform, so a failing round can be run again.
  std::mt19937 gerador(20261215);
  for (int rodada = 0; rodada < 200; ++rodada) {
    SCOPED_TRACE(rodada);
    const int n = 1 + int(gerador() % 60);
    QStringList antes;
    for (int i = 0; i < n; ++i) antes << QStringLiteral("l%1").arg(gerador() % 25);  // repeats on purpose
    QStringList depois = antes;
    const int edicoes = 1 + int(gerador() % 6);
    for (int e = 0; e < edicoes; ++e) {
      // Earlier edits may have removed every line. Position 0 avoids a remainder by zero, and the
      // removal and replacement below do nothing on an empty list.
      const int pos = depois.isEmpty() ? 0 : int(gerador() % depois.size());
      switch (gerador() % 3) {
      case 0: depois.insert(pos, QStringLiteral("novo%1").arg(gerador() % 1000)); break;
      case 1: if (!depois.isEmpty()) depois.removeAt(pos); break;
      default: if (!depois.isEmpty()) depois[pos] = QStringLiteral("troca%1").arg(gerador() % 1000);
      }
    }
    const QString ta = antes.join(QLatin1Char('\n')) + QLatin1Char('\n');
    // Joining no lines and adding a break would give one empty line, so an empty list becomes an
    // empty text.
    const QString td = depois.isEmpty() ? QString() : depois.join(QLatin1Char('\n')) + QLatin1Char('\n');
    const DiffProfissional d = DiffProfissional::criar(ta, td);
    EXPECT_EQ(aplicar(antes, d), depois);
    // Undoing every hunk, last first, gives the old text back exactly.
    QString atual = td;
    bool movido = false;
    for (auto it = d.hunks.rbegin(); it != d.hunks.rend(); ++it) movido = movido || it->temMovimento;
    // A hunk with a moved line cannot be undone alone and reverter throws on it, so these rounds
    // end after the forward check.
    if (movido) continue;
    // Undoing a hunk shifts only the lines after it, so going from last to first keeps the
    // positions of the remaining hunks valid.
    for (auto it = d.hunks.rbegin(); it != d.hunks.rend(); ++it) atual = DiffProfissional::reverter(atual, *it);
    EXPECT_EQ(atual, ta);
  }
}

TEST(DiffProfissional, ReverterRecusaMovidoEPosicaoMudadaEGuardaCrLf) {
  const DiffProfissional m = DiffProfissional::criar(linhas(1, 5), linhas(2, 5) + QStringLiteral("linha 1\n"));
  EXPECT_THROW(DiffProfissional::reverter(linhas(2, 5) + QStringLiteral("linha 1\n"), m.hunks[0]), ErroDeEstado);
  const QString a = QStringLiteral("um\r\ndois\r\ntres"), b = QStringLiteral("um\r\nDOIS\r\ntres\r\nquatro\r\n");
  const DiffProfissional d = DiffProfissional::criar(a, b);
  ASSERT_EQ(d.hunks.size(), 1u);
  EXPECT_EQ(DiffProfissional::reverter(b, d.hunks[0]), a);  // the missing final break comes back
  try {
    DiffProfissional::reverter(QStringLiteral("um\r\noutro\r\ntres\r\nquatro\r\n"), d.hunks[0]);
    FAIL();
  } catch (const ErroDeEstado &e) {
    EXPECT_EQ(e.texto(), QStringLiteral("O trecho mudou depois da revisão. Nada foi gravado."));
  }
}

// Only a text removed once and added once, of three characters or more
// once trimmed, is a move; groups follow the order of the removals.
TEST(DiffProfissional, MovimentosSoDeTextosUnicosNosDoisLados) {
  const auto r = [](const char *t) { return _Op{_TipoOp::removida, QString::fromUtf8(t), {}}; };
  const auto a = [](const char *t) { return _Op{_TipoOp::adicionada, QString::fromUtf8(t), {}}; };
  // "segunda" is removed first and gets group 0 although its addition comes last; "primeira" gets
  // 1. The others get none: "dupla" is removed twice, "repete" added twice, " x  " trims to one
  // character and "sozinha" is never added.
  std::vector<_Op> ops = {r("segunda"), r("dupla"),  r("dupla"),  a("dupla"), r("primeira"), {_TipoOp::igual, QStringLiteral("igual"), {}},
                          r(" x  "),    a(" x  "),   a("repete"), r("repete"), a("repete"),  a("primeira"),
                          a("segunda"), r("sozinha")};
  DiffProfissional::_marcarMovimentos(ops);
  std::vector<std::optional<int>> grupos;
  for (const _Op &o : ops) grupos.push_back(o.grupo);
  const std::vector<std::optional<int>> esperados = {0, {}, {}, {}, 1, {}, {}, {}, {}, {}, {}, 1, 0, {}};
  EXPECT_EQ(grupos, esperados);
}
