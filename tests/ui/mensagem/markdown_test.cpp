#include "ui/mensagem/markdown.h"

#include "impressao.h"

#include <QElapsedTimer>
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
    if (b.citacao) s += QStringLiteral(" q%1").arg(b.citacao);
    if (b.lista) s += QStringLiteral(" l%1").arg(b.lista);
    for (const MarcaDeLista &m : b.marcas)
      s += u' ' + m.texto + (m.tarefa < 0 ? QString() : m.tarefa ? QStringLiteral("[x]") : QStringLiteral("[ ]"));
    s += QStringLiteral(": ");
    if (b.tipo == TipoDeBloco::codigo || b.tipo == TipoDeBloco::matematica) s += b.codigo;
    else if (b.tipo == TipoDeBloco::tabela) {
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
    for (const LinkMd &l : b.links) s += QStringLiteral(" <%1%2>").arg(l.cru ? QStringLiteral("cru ") : QString(), l.alvo);
    for (const ImagemMd &i : b.imagens) s += QStringLiteral(" !%1(%2)").arg(i.alt, i.endereco);
    linhas << s;
  }
  return linhas.join(u'\n');
}

struct Caso {
  const char *nome;
  const char *md;
  const char *esperado;
};

} // namespace

TEST(Markdown, CadaConstrucaoViraOBlocoEsperado) {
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
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(resumo(markdown::analisar(QString::fromUtf8(c.md))), QString::fromUtf8(c.esperado));
  }
}

TEST(Markdown, TextoRicoEscapaOTextoEMarcaOsLinksPorIndice) {
  const DocumentoMd d = markdown::analisar(QStringLiteral("**<i>x</i>** [a](javascript:alert(1)) `<b>`"));
  ASSERT_EQ(d.blocos.size(), 1);
  const QString html = d.blocos[0].html;
  EXPECT_TRUE(html.contains(QStringLiteral("<b>&lt;i&gt;x&lt;/i&gt;</b>"))) << html.toStdString();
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
  QString invalido = QString::fromUtf8("ok \xC3\x28 \xF0\x9F \xFF\xFE fim");
  invalido += QChar(0xD800);  // a lone surrogate
  const Hostil casos[] = {{"listas", listas},   {"citacoes", citacoes}, {"tabela", tabela},
                          {"codigo", codigo},   {"utf8", invalido},     {"cercas", QStringLiteral("```\n```js\n~~~\n")}};
  for (const Hostil &h : casos) {
    SCOPED_TRACE(h.nome);
    QElapsedTimer t;
    t.start();
    const DocumentoMd d = markdown::analisar(h.md);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_FALSE(d.blocos.isEmpty());
    for (const BlocoMd &b : d.blocos) EXPECT_LE(b.marcas.size(), markdown::marcasGuardadas);
  }
}

TEST(Markdown, NestingProfundoGuardaAProfundidade) {
  QString citacoes;
  for (int i = 0; i < 10000; ++i) citacoes += QStringLiteral("> ");
  const DocumentoMd d = markdown::analisar(citacoes + u'x');
  ASSERT_EQ(d.blocos.size(), 1);
  EXPECT_EQ(d.blocos[0].citacao, 10000);
}
