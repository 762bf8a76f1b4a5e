/*
 * Feeds Markdown to markdown::analisar and checks the blocks it returns: their kind and content,
 * the escaping of the rich text, the limits on time and output, and the match between drawn and
 * saved blocks. Small cases are flattened to one string and compared whole. Hostile ones are
 * checked by bounds, since their exact output matters less than its size. The tests share helpers
 * but no state, and each parses its own text.
 */
#include "ui/mensagem/markdown.h"
#include "core/conversa/edicao_de_mensagens.h"

#include "impressao.h"

#include <QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One line per block: kind, depths, markers and the drawn content.
QString resumo(const DocumentoMd &d) {
  QStringList linhas;
  for (const BlocoMd &b : d.blocos) {
    QString s;
    switch (b.tipo) {
    case TipoDeBloco::paragrafo: s = QStringLiteral("P"); break;
    case TipoDeBloco::titulo: s = QStringLiteral("H%1").arg(b.nivel); break;
    case TipoDeBloco::codigo: s = QStringLiteral("CODE(%1)").arg(b.info); break;
    case TipoDeBloco::regra: s = QStringLiteral("HR"); break;
    case TipoDeBloco::tabela: s = QStringLiteral("TABLE"); break;
    case TipoDeBloco::matematica: s = QStringLiteral("MATH"); break;
    }
    // Depths are written only when above zero, so a plain paragraph starts with a bare "P" and a
    // second-level quote with "P q2".
    if (b.citacao) s += QStringLiteral(" q%1").arg(b.citacao);
    if (b.lista) s += QStringLiteral(" l%1").arg(b.lista);
    // A negative tarefa means the item is no task, zero an open task and any other value a done
    // one: "- [x] feito" gives "•[x]".
    for (const MarcaDeLista &m : b.marcas)
      s += u' ' + m.texto + (m.tarefa < 0 ? QString() : m.tarefa ? QStringLiteral("[x]") : QStringLiteral("[ ]"));
    // Written even when no content follows, which is why a rule is expected as "HR: " with a space
    // at its end.
    s += QStringLiteral(": ");
    if (b.tipo == TipoDeBloco::codigo || b.tipo == TipoDeBloco::matematica) s += b.codigo;
    else if (b.tipo == TipoDeBloco::tabela) {
      // Cells are joined by "|" and rows by " / ", with the column alignments in braces after
      // them. For ":---" and "---:" these are 1 and 3, so the sample table ends in "{1,3}".
      QStringList rs;
      for (const auto &r : b.linhas) {
        QStringList cs;
        for (const CelulaMd &c : r) cs << c.plano;
        rs << cs.join(u'|');
      }
      s += rs.join(QStringLiteral(" / "));
      QStringList al;
      for (int a : b.alinhamentos) al << QString::number(a);
      s += QStringLiteral(" {") + al.join(u',') + u'}';
    } else s += b.plano;
    // Links and images follow the text in their own lists, each after a space. "cru" marks an
    // address typed bare in the text, without brackets or angle signs.
    for (const LinkMd &l : b.links) s += QStringLiteral(" <%1%2>").arg(l.cru ? QStringLiteral("cru ") : QString(), l.alvo);
    for (const ImagemMd &i : b.imagens) s += QStringLiteral(" !%1(%2)").arg(i.alt, i.endereco);
    linhas << s;
  }
  return linhas.join(u'\n');
}

// A name for the failure message, the Markdown and the summary expected from resumo, all as UTF-8.
struct Caso {
  const char *nome;
  const char *md;
  const char *esperado;
};

} // namespace

TEST(Markdown, CadaConstrucaoViraOBlocoEsperado) {
  // The image case has two spaces after "P:": one ends the separator, the other starts the image
  // entry, and the paragraph text between them is empty. An empty list item still yields a block,
  // or its marker would have nowhere to be drawn. A bare address gives up its final dot as a link,
  // but the dot stays in the text.
  const Caso casos[] = {
      {"paragrafo", "Olá *mundo* e **negrito**", "P: Olá mundo e negrito"},
      {"titulos", "# Um\n\n### Três", "H1: Um\nH3: Três"},
      {"codigo cercado", "```cpp\nint x;\n```", "CODE(cpp): int x;"},
      {"cerca sem fim vai ao final", "```py\nprint(1)\n\nmais", "CODE(py): print(1)\n\nmais"},
      {"citacao", "> dito\n>> mais fundo", "P q1: dito\nP q2: mais fundo"},
      {"lista", "- a\n- b\n  1. c", "P l1 •: a\nP l1 •: b\nP l2 1.: c"},
      {"lista numerada do 3", "3. x\n4. y", "P l1 3.: x\nP l1 4.: y"},
      {"tarefas", "- [x] feito\n- [ ] falta", "P l1 •[x]: feito\nP l1 •[ ]: falta"},
      {"regra", "a\n\n---\n\nb", "P: a\nHR: \nP: b"},
      {"tabela", "| a | b |\n|:---|---:|\n| 1 | 2 |", "TABLE: a|b / 1|2 {1,3}"},
      {"link", "veja [o site](https://ex.com/a)", "P: veja o site <https://ex.com/a>"},
      {"imagem", "![gato](https://ex.com/g.png)", "P:  !gato(https://ex.com/g.png)"},
      {"endereco automatico", "<https://ex.com>", "P: https://ex.com <https://ex.com>"},
      {"endereco cru com ponto", "em https://ex.com/x. Fim", "P: em https://ex.com/x. Fim <cru https://ex.com/x>"},
      {"endereco cru em maiusculas", "HTTPS://EX.COM/A", "P: HTTPS://EX.COM/A <cru HTTPS://EX.COM/A>"},
      {"parenteses equilibrados", "(https://ex.com/a_(b))", "P: (https://ex.com/a_(b)) <cru https://ex.com/a_(b)>"},
      {"riscado e sublinhado", "~~não~~ _sim_", "P: não sim"},
      {"codigo em linha", "use `ls -la` aqui", "P: use ls -la aqui"},
      {"tex em linha", "massa $E=mc^2$", "P: massa E=mc^2"},
      {"html cru fica texto", "<b>oi</b> <script>x()</script>", "P: <b>oi</b> <script>x()</script>"},
      {"entidades", "a &amp; b &#65; &naoexiste;", "P: a & b A &naoexiste;"},
      {"item vazio", "- \n- b", "P l1 •: \nP l1 •: b"},
      {"quebras suaves no texto e no codigo", "a\nb `c\nd` é", "P: a b c d é"},
      {"entidade no rotulo do link", "[&lt;ç&gt;](https://ex.com)", "P: <ç> <https://ex.com>"},
      {"endereco cru com caixa mista", "vá a hTtP://ex.com/a já", "P: vá a hTtP://ex.com/a já <cru hTtP://ex.com/a>"},
      {"codigo cercado com varios bytes", "```\nção ✓ 𝄞\n```", "CODE(): ção ✓ 𝄞"},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(resumo(markdown::analisar(QString::fromUtf8(c.md))), QString::fromUtf8(c.esperado));
  }
}

TEST(Markdown, TextoRicoEscapaOTextoEMarcaOsLinksPorIndice) {
  // Three sources of markup in one paragraph: tags typed inside bold, a link with a script target
  // and a tag inside a code span. Of the bold text, only the tag made by the asterisks may reach
  // the rich text as a tag.
  const DocumentoMd d = markdown::analisar(QStringLiteral("**<i>x</i>** [a](javascript:alert(1)) `<b>`"));
  ASSERT_EQ(d.blocos.size(), 1);
  const QString html = d.blocos[0].html;
  EXPECT_TRUE(html.contains(QStringLiteral("<b>&lt;i&gt;x&lt;/i&gt;</b>"))) << html.toStdString();
  // The rich text names the link by its index in the block's links, here 0, and never shows the
  // target. The target itself is kept as typed in links[0].alvo, so the parser does not judge it.
  EXPECT_TRUE(html.contains(QStringLiteral("href=\"vx:0\""))) << html.toStdString();
  EXPECT_FALSE(html.contains(QStringLiteral("javascript"))) << html.toStdString();
  EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;")));
  EXPECT_EQ(d.blocos[0].links[0].alvo, QStringLiteral("javascript:alert(1)"));
}

TEST(Markdown, EstiloDeEtiquetaEOutraCorMudamOTextoRico) {
  EstiloMd etiqueta;
  etiqueta.linksEmEtiqueta = true;
  const QString md = QStringLiteral("[a](https://ex.com)");
  EXPECT_NE(markdown::analisar(md).blocos[0].html, markdown::analisar(md, etiqueta).blocos[0].html);
}

// Hostile input: each finishes quickly, in bounded output, without a crash.
TEST(Markdown, EntradaHostilTerminaSemQuebrar) {
  struct Hostil {
    const char *nome;
    QString md;
  };
  // All ten thousand markers stand on one line, and each opens a list inside the one before it.
  QString listas;
  for (int i = 0; i < 10000; ++i) listas += QStringLiteral("- ");
  listas += u'x';
  QString citacoes;
  for (int i = 0; i < 10000; ++i) citacoes += QStringLiteral("> ");
  citacoes += u'x';
  QString tabela = QStringLiteral("| a | b |\n|---|---|\n");
  for (int i = 0; i < 50000; ++i) tabela += QStringLiteral("| %1 | y |\n").arg(i);
  QString codigo = QStringLiteral("```\n");
  while (codigo.size() < 5 * 1024 * 1024) codigo += QStringLiteral("int x = 1; // linha de código\n");
  // A lead byte followed by "(", a four-byte sequence cut after two bytes, and two bytes that
  // UTF-8 never uses. fromUtf8 replaces them with U+FFFD, so the surrogate has to be added
  // afterwards to reach the parser as it is.
  QString invalido = QString::fromUtf8("ok \xC3\x28 \xF0\x9F \xFF\xFE fim");
  invalido += QChar(0xD800);  // a lone surrogate
  // In "cercas" the second line carries a language and the third uses another fence character, so
  // neither closes the first fence and the code runs to the end of the text.
  const Hostil casos[] = {{"listas", listas},   {"citacoes", citacoes}, {"tabela", tabela},
                          {"codigo", codigo},   {"utf8", invalido},     {"cercas", QStringLiteral("```\n```js\n~~~\n")}};
  for (const Hostil &h : casos) {
    SCOPED_TRACE(h.nome);
    QElapsedTimer t;
    t.start();
    const DocumentoMd d = markdown::analisar(h.md);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_FALSE(d.blocos.isEmpty());
    // The nested lists open ten thousand items before a single "x", and that one block must still
    // hold no more markers than the limit.
    for (const BlocoMd &b : d.blocos) EXPECT_LE(b.marcas.size(), markdown::marcasGuardadas);
  }
}

namespace {

// Deepest markup of a block's rich text (every tag but <br/> opens or closes).
int profundidadeDoHtml(const QString &html) {
  // The count relies on text being escaped: a typed "<" is stored as "&lt;", so each "<" met here
  // starts a tag. "<b><i>x</i></b>" goes 1, 2, 1, 0 and returns 2.
  int agora = 0, maior = 0;
  // Stops one short of the end because the character after each "<" is looked at.
  for (qsizetype i = 0; i + 1 < html.size(); ++i) {
    if (html[i] != u'<') continue;
    if (html[i + 1] == u'/') --agora;
    else if (!QStringView(html).sliced(i).startsWith(u"<br/>")) maior = std::max(maior, ++agora);
  }
  return maior;
}

QString repetido(const char *s, int n) { return QString::fromUtf8(s).repeated(n); }

} // namespace

// The answers that froze or exhausted the program, at sizes that keep the
// test short: each parses fast, in output bounded by its input, with rich
// text the view lays out in a frame.
TEST(Markdown, RespostaHostilTemCustoLimitado) {
  // verificar holds what is particular to one case. The loop at the end applies the time and size
  // limits to all of them.
  struct Hostil {
    const char *nome;
    QString md;
    std::function<void(const DocumentoMd &)> verificar;
  };
  // A table row with too few cells is filled up to the width of the header. Ten thousand columns
  // and 3000 rows of a lone "|" would thus become 30 million cells from about 86 KB of input.
  const QString largura = repetido("| a ", 10000) + QStringLiteral("|\n") + repetido("|---", 10000) + QStringLiteral("|\n");
  const QString tabelaLarga = largura + repetido("|\n", 3000);
  // Here the cells are really written, 1000 in each of 200 rows, so the column limit is tested
  // without relying on filled-up rows.
  const QString milPorDuzentas = repetido("| a ", 1000) + QStringLiteral("|\n") + repetido("|---", 1000) +
                                 QStringLiteral("|\n") + QString(repetido("| b ", 1000) + QStringLiteral("|\n")).repeated(200);
  // The target is written once and used 5000 times. Copied into each link it would take 250
  // million characters from an input of about 85,000.
  const QString referencia =
      QStringLiteral("[x]: <https://ex.com/") + QString(50000, u'a') + QStringLiteral(">\n\n") + repetido("[y][x] ", 5000);
  const QString colchetes = QStringLiteral("[a]: b\n\n") + repetido("[[", 10000) + repetido("]]", 10000);
  const QString enfase = QString(100000, u'*') + u'x' + QString(100000, u'*');
  const QString linhaLonga = repetido("palavra ", 125000);
  QString enderecos;
  for (int i = 0; i < 20000; ++i) enderecos += QStringLiteral("https://ex.com/%1 ").arg(i);
  // Each invalid byte becomes one U+FFFD, which takes three bytes when written as UTF-8 again.
  // Offsets in bytes and in characters therefore drift apart throughout the text.
  const QString invalido = QString::fromUtf8(QByteArray(256 * 1024, '\xFF'));
  // ASSERT leaves the lambda at the first row that is too wide, so a failure prints one message
  // instead of thousands.
  const auto semColunasDemais = [](const DocumentoMd &d) {
    for (const BlocoMd &b : d.blocos)
      for (const auto &linha : b.linhas) ASSERT_LE(linha.size(), markdown::colunasGuardadas);
  };
  // Builds a check for one long paragraph. The text is captured by value because the check
  // outlives this call inside a std::function. The pieces joined must be as long as the trimmed
  // input, so a cut may neither drop nor repeat a character.
  const auto emPedacos = [](const QString &original) {
    return [original](const DocumentoMd &d) {
      ASSERT_GT(d.blocos.size(), 10);
      QString junto;
      for (const BlocoMd &b : d.blocos) {
        EXPECT_LE(b.plano.size(), markdown::corteDoParagrafo + 256);
        junto += b.plano;
      }
      EXPECT_EQ(junto.size(), original.trimmed().size());
    };
  };
  const Hostil casos[] = {
      {"tabela de 10000 colunas e linhas vazias", tabelaLarga,
       [&](const DocumentoMd &d) {
         semColunasDemais(d);
         EXPECT_TRUE(d.interrompido);
       }},
      {"tabela de 1000 colunas", milPorDuzentas, semColunasDemais},
      {"referencia de 50 KB usada 5000 vezes", referencia,
       [](const DocumentoMd &d) {
         qsizetype alvos = 0;
         for (const BlocoMd &b : d.blocos)
           for (const LinkMd &l : b.links) alvos += l.alvo.size();
         EXPECT_EQ(alvos, 0);  // a target that long is no link
       }},
      {"colchetes aninhados", colchetes, [](const DocumentoMd &d) { EXPECT_FALSE(d.blocos.isEmpty()); }},
      // md4c reads a fence line inside a table as a row: the brackets after
      // it are text to be guarded, not code.
      {"colchetes depois de uma cerca na tabela",
       QStringLiteral("[a]: b\n\n| a |\n|---|\n```\n| ") + repetido("[[", 10000) + repetido("]]", 10000) + QStringLiteral(" |\n"),
       [](const DocumentoMd &d) { EXPECT_FALSE(d.blocos.isEmpty()); }},
      {"enfase aninhada", enfase,
       [](const DocumentoMd &d) {
         for (const BlocoMd &b : d.blocos) EXPECT_LE(profundidadeDoHtml(b.html), markdown::aninhamentoDoTextoRico);
       }},
      {"paragrafo de uma linha de 1 MB", linhaLonga, emPedacos(linhaLonga)},
      {"20000 enderecos", enderecos,
       [](const DocumentoMd &d) {
         // The links are summed over all the blocks, so the limit holds for the whole document and
         // not for each paragraph. With 20000 addresses it must be reached exactly.
         qsizetype n = 0;
         for (const BlocoMd &b : d.blocos) n += b.links.size();
         EXPECT_EQ(n, markdown::linksGuardados);
       }},
      {"utf-8 invalido", invalido, emPedacos(invalido)},
  };
  for (const Hostil &h : casos) {
    SCOPED_TRACE(h.nome);
    QElapsedTimer t;
    t.start();
    const DocumentoMd d = markdown::analisar(h.md);
    EXPECT_LT(t.elapsed(), 1000);
    // Counts rich text, plain text and code, cells included. Link targets are not in the sum,
    // which is why the reference case adds them up itself.
    qsizetype saida = 0;
    for (const BlocoMd &b : d.blocos) {
      saida += b.html.size() + b.plano.size() + b.codigo.size();
      for (const auto &linha : b.linhas)
        for (const CelulaMd &c : linha) saida += c.html.size() + c.plano.size();
    }
    // The bound grows in step with the input and rules out output that multiplies it. For the
    // 86,004 characters of the wide table it allows just under 2,424,640.
    EXPECT_LT(saida, 16 * h.md.size() + 1024 * 1024);
    h.verificar(d);
  }
}

// Bounded, and still the same text: a cut paragraph keeps its links and its
// open emphasis on both sides, deep emphasis keeps its words.
TEST(Markdown, CorteELimitesGuardamOTexto) {
  // trimmed() removes the space after the last link. A "**" with a space before it cannot close
  // emphasis, and the paragraph would then not be bold at all.
  const QString md = QStringLiteral("**") + repetido("negrito [link](https://ex.com) ", 200).trimmed() + QStringLiteral("**");
  const DocumentoMd d = markdown::analisar(md);
  ASSERT_GT(d.blocos.size(), 1);
  for (const BlocoMd &b : d.blocos) {
    EXPECT_EQ(b.tipo, TipoDeBloco::paragrafo);
    EXPECT_TRUE(b.html.startsWith(u"<b>")) << b.html.left(40).toStdString();
    EXPECT_TRUE(b.html.endsWith(u"</b>"));
    // "vx:N" names a link of this very block.
    EXPECT_TRUE(b.html.contains(QStringLiteral("vx:%1\"").arg(b.links.size() - 1)));
    // Numbering starts again in each piece: a block with three links has vx:2 and no vx:3. The
    // closing quote in the pattern keeps vx:1 from matching vx:10. As the check before this one
    // needs a last index, every piece must also hold at least one link.
    EXPECT_FALSE(b.html.contains(QStringLiteral("vx:%1\"").arg(b.links.size())));
  }
  // The pieces of a cut paragraph outside any list carry no marker.
  EXPECT_TRUE(d.blocos[0].marcas.isEmpty());

  // Forty asterisks on each side make twenty bold levels, one inside the other. The markup must
  // stop exactly at the limit, neither deeper nor flattened further, while the word stays.
  const QString fundo = QString(40, u'*') + QStringLiteral("fundo") + QString(40, u'*');
  const DocumentoMd e = markdown::analisar(fundo);
  ASSERT_EQ(e.blocos.size(), 1);
  EXPECT_EQ(e.blocos[0].plano, QStringLiteral("fundo"));
  EXPECT_EQ(profundidadeDoHtml(e.blocos[0].html), markdown::aninhamentoDoTextoRico);

  // Brackets nested past the limit read as text, and a table past its
  // columns keeps the first ones.
  const DocumentoMd c = markdown::analisar(QString(40, u'[') + QStringLiteral("x") + QString(40, u']'));
  EXPECT_EQ(c.blocos[0].plano, QString(40, u'[') + QStringLiteral("x") + QString(40, u']'));
  const DocumentoMd t = markdown::analisar(repetido("| c ", 70) + QStringLiteral("|\n") + repetido("|---", 70) + QStringLiteral("|\n"));
  ASSERT_EQ(t.blocos.size(), 1);
  // Cells and alignments are cut at the same column, so an index into one stays valid for the
  // other.
  EXPECT_EQ(t.blocos[0].linhas[0].size(), markdown::colunasGuardadas);
  EXPECT_EQ(t.blocos[0].alinhamentos.size(), markdown::colunasGuardadas);

  // A cell stops at its limit whatever fills it: text, an image's
  // description, a link's label, links after the cut.
  for (const QString &celula : QStringList{QString(3000, u'x'), QStringLiteral("![") + QString(3000, u'y') + QStringLiteral("](g.png)"),
                                QStringLiteral("[") + QString(3000, u'z') + QStringLiteral("](https://ex.com)"),
                                QString(1200, u'w') + QStringLiteral(" [a](https://ex.com) [b](https://ex.com) [c](https://ex.com)")}) {
    // Row 0 is the header, so the cell under test is linhas[1][0]. The last of the four contents
    // has links after its 1200 letters, and the closing "…" checked below shows that nothing is
    // added once the cell has been cut.
    const DocumentoMd d = markdown::analisar(QStringLiteral("| a |\n|---|\n| ") + celula + QStringLiteral(" |\n"));
    ASSERT_EQ(d.blocos.size(), 1);
    ASSERT_EQ(d.blocos[0].linhas.size(), 2);
    EXPECT_LE(d.blocos[0].linhas[1][0].plano.size(), markdown::maiorCelula + 2) << celula.left(2).toStdString();
    EXPECT_TRUE(d.blocos[0].linhas[1][0].plano.endsWith(u'…'));
  }
}

TEST(Markdown, CodigoLongoDeVariosBytesCortaNaUltimaLinhaQueCabe) {
  // Characters of two, three and four bytes: the cut counts characters.
  for (const char *linha : {"ção 𝄞\n", "aé\n", "✓✓✓✓✓✓✓\n"}) {
    const QString codigo = repetido(linha, 40'000);
    const DocumentoMd d = markdown::analisar(QStringLiteral("```\n") + codigo + QStringLiteral("```\n"));
    ASSERT_EQ(d.blocos.size(), 1) << linha;
    // lastIndexOf searches backwards from the limit, so the kept text ends with a whole line and
    // the "…" gets its own. With a limit of 10, lines of "aé" have breaks at 2, 5, 8 and 11: the
    // cut falls at 8 and three lines remain. Positions are QString units, in which 𝄞 counts as
    // two.
    const QString esperado = codigo.left(codigo.lastIndexOf(u'\n', markdown::maiorCodigo)) + QStringLiteral("\n…");
    EXPECT_EQ(d.blocos[0].codigo, esperado) << linha;
  }
}

TEST(Markdown, NestingProfundoGuardaAProfundidade) {
  QString citacoes;
  for (int i = 0; i < 10000; ++i) citacoes += QStringLiteral("> ");
  // Quote depth is a plain number in the block, so it keeps its full value of 10000, unlike the
  // list markers, which are stored one by one and limited.
  const DocumentoMd d = markdown::analisar(citacoes + u'x');
  ASSERT_EQ(d.blocos.size(), 1);
  EXPECT_EQ(d.blocos[0].citacao, 10000);
}

namespace {

// The editable blocks of a text as the view draws them: content and the
// occurrence it hands back when the person saves.
QList<std::pair<QString, int>> editaveisDesenhados(const QString &texto) {
  QList<std::pair<QString, int>> r;
  // Counts earlier blocks by content. A new key starts at 0, so two blocks "A" give (A,0) and
  // (A,1), and the number tells equal blocks apart.
  QHash<QString, int> contador;
  for (const BlocoMd &b : markdown::analisar(texto).blocos)
    if (b.tipo == TipoDeBloco::codigo && linguagemDeTextoEditavel(b.info)) r.push_back({b.codigo, contador[b.codigo]++});
  return r;
}

} // namespace

// Saving an edited block replaces the block the view drew, never another:
// the fences the parser closes are the ones the replacement closes.
TEST(Markdown, BlocoEditavelSalvoEOQueAVistaDesenhou) {
  // Each text holds a fence that is easy to misread: a shorter fence inside a longer one, a
  // closing fence longer than the opening one, tildes, indented fences, CRLF line ends, spaces
  // after the closing fence and an empty block. Several repeat the content "A", so a wrong
  // occurrence would change the wrong block.
  const char *textos[] = {
      "```text\nA\n```\n\n```text\nA\n```",
      "````text\nA\n```\nainda A\n````\n\n```text\nA\n```",
      "```text\nA\n`````\n\n```txt\nB\n```",
      "~~~email\nA\n~~~~\n```python\nA\n```\n~~~ Mensagem curta\nA\n~~~",
      "  ```text\nA\n   ```\n\n```text\nA\n```",
      "```text\r\nA\r\nB\r\n```\r\n\r\n```text\r\nA\r\nB\r\n```",
      "```text\nA\n```   \n```prose\nA\n```",
      "Antes\n```text\n\n```\n```text\nA\n```",
  };
  for (const char *c : textos) {
    const QString texto = QString::fromUtf8(c);
    const auto antes = editaveisDesenhados(texto);
    ASSERT_FALSE(antes.isEmpty()) << c;
    // Every block is edited in turn, each time starting from the unchanged text, so one
    // replacement cannot hide an error in another.
    for (qsizetype i = 0; i < antes.size(); ++i) {
      const auto novo = substituirBlocoDeTextoEditavel(antes[i].first, texto, QStringLiteral("NOVO"), antes[i].second);
      ASSERT_TRUE(novo.has_value()) << c << " bloco " << i;
      auto esperado = antes;
      esperado[i].first = QStringLiteral("NOVO");
      // Occurrences are counted again because an edit moves the numbers of equal blocks after it:
      // changing the first of (A,0), (A,1) must give (NOVO,0), (A,0).
      QHash<QString, int> contador;
      for (auto &e : esperado) e.second = contador[e.first]++;
      // The new text is parsed again from the start, so a replacement that damaged a fence would
      // show up as blocks that are missing, merged or changed.
      EXPECT_EQ(editaveisDesenhados(*novo), esperado) << c << " bloco " << i;
    }
  }
}
