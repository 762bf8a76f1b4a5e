// TeX formulas: MathJax in the highlighter's worker draws the same SVG as
// Node running the same embedded script, the markdown names each formula
// by its image address, and the SVG is drawn at the text's size.
#include "impressao.h"
#include "ui/mensagem/formulas.h"
#include "ui/mensagem/markdown.h"
#include "ui/mensagem/realce.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The last two samples are broken TeX, an unknown command and a brace that is left open. The test
// still wants r.ok and a drawable SVG for them, so a TeX error counts as one more drawing to
// compare. The "á" in \text{área} also checks that text beyond ASCII survives the JSON on the way
// to Node and back.
const QStringList amostras = {
    QStringLiteral("x^2"),
    QStringLiteral("E = mc^2"),
    QStringLiteral("\\frac{a+b}{c-d}"),
    QStringLiteral("\\sqrt[3]{x^3 + y^3}"),
    QStringLiteral("\\sum_{i=1}^{n} i = \\frac{n(n+1)}{2}"),
    QStringLiteral("\\int_0^\\infty e^{-x^2}\\,dx = \\frac{\\sqrt{\\pi}}{2}"),
    QStringLiteral("\\begin{pmatrix} 1 & 0 \\\\ 0 & 1 \\end{pmatrix}"),
    QStringLiteral("\\alpha\\beta\\gamma \\to \\Omega"),
    QStringLiteral("\\mathbb{R}^n \\subseteq \\mathcal{H}"),
    QStringLiteral("\\text{área} = \\pi r^2"),
    QStringLiteral("\\comandoquenaoexiste{x}"),
    QStringLiteral("\\frac{1}{"),
};

// Empty when no node executable is on the PATH, which the caller turns into a skipped test.
QString nodeDe() { return QStandardPaths::findExecutable(QStringLiteral("node")); }
} // namespace

TEST(Formulas, SvgIgualAoDoNodeParaOMesmoScript) {
  const QString node = nodeDe();
  if (node.isEmpty()) GTEST_SKIP() << "sem node";
  QTemporaryDir pasta;
  QFile embutido(QStringLiteral(":/vexora/realce/mathjax.js"));
  ASSERT_TRUE(embutido.open(QIODevice::ReadOnly));
  const QString script = pasta.filePath(QStringLiteral("mathjax.js"));
  QFile copia(script);
  ASSERT_TRUE(copia.open(QIODevice::WriteOnly));
  copia.write(embutido.readAll());
  // Closing flushes the buffered bytes. Node opens the same path later and could otherwise read a
  // script cut short.
  copia.close();
  // Node evaluates the script in a bare context: no require, DOM or timers.
  const QString oraculo = QStringLiteral(R"JS(
    const vm = require('vm'), fs = require('fs');
    const ctx = vm.createContext({});
    vm.runInContext(fs.readFileSync(process.argv[1], 'utf8'), ctx);
    const pedidos = JSON.parse(fs.readFileSync(0, 'utf8'));
    ctx.__pedidos = pedidos;
    const r = vm.runInContext(`__pedidos.map(function (p) {
      return MathJax.startup.adaptor.innerHTML(MathJax.tex2svg(p.tex, {display: p.exibida}));
    })`, ctx);
    process.stdout.write(JSON.stringify(r));
  )JS");
  // Twelve samples in two modes make 24 requests: sample k sits at 2k in line and at 2k+1
  // displayed. The answers carry no name and are matched by this position alone.
  QJsonArray pedidos;
  for (const QString &t : amostras)
    for (const bool exibida : {false, true}) pedidos.append(QJsonObject{{QStringLiteral("tex"), t}, {QStringLiteral("exibida"), exibida}});
  QProcess p;
  // With -e Node has no script file of its own, so the first extra argument, the path of the copy,
  // arrives as process.argv[1].
  p.start(node, {QStringLiteral("-e"), oraculo, script});
  ASSERT_TRUE(p.waitForStarted(10000));
  p.write(QJsonDocument(pedidos).toJson(QJsonDocument::Compact));
  // The script reads its input to the end before it works. Without this close Node would wait for
  // more and waitForFinished would run out its two minutes.
  p.closeWriteChannel();
  ASSERT_TRUE(p.waitForFinished(120000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QJsonArray esperadas = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
  // Equal sizes keep esperadas[i] below from pairing a formula with a missing answer.
  ASSERT_EQ(esperadas.size(), pedidos.size());
  for (qsizetype i = 0; i < pedidos.size(); ++i) {
    const QJsonObject o = pedidos[i].toObject();
    // Each formula is awaited before the next is asked for, so the highlighter gets them one by
    // one in the order Node had them.
    auto f = Realcador::instance().formula(o[QStringLiteral("tex")].toString(), o[QStringLiteral("exibida")].toBool());
    f.waitForFinished();
    const ResultadoDaFormula r = f.result();
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(r.svg, esperadas[i].toString()) << o[QStringLiteral("tex")].toString().toStdString();
    EXPECT_FALSE(formulas::desenhar(r.svg, Qt::black, 15).isNull()) << i;
  }
}

TEST(Formulas, MarkdownNomeiaCadaFormulaPeloEndereco) {
  EstiloMd claro;
  const DocumentoMd d = markdown::analisar(QStringLiteral("Energia $E = mc^2$ e\n\n$$\\frac{a}{b}$$\n\ncusta `$x$`."), claro);
  ASSERT_EQ(d.blocos.size(), 3);
  // The expected address is built with the style given to the parser, because size and colour are
  // part of it: another style would give another address for the same formula.
  const QString inline_ = formulas::endereco(QStringLiteral("E = mc^2"), false, claro);
  EXPECT_TRUE(d.blocos[0].html.contains(inline_)) << d.blocos[0].html.toStdString();
  EXPECT_EQ(d.blocos[0].plano, QStringLiteral("Energia E = mc^2 e"));
  EXPECT_TRUE(d.blocos[1].html.contains(formulas::endereco(QStringLiteral("\\frac{a}{b}"), true, claro)));
  EXPECT_FALSE(d.blocos[2].html.contains(QStringLiteral("image://formula")));  // code stays code
  const auto lido = formulas::lerEndereco(inline_.mid(QStringLiteral("image://formula/").size()));
  ASSERT_TRUE(lido);
  EXPECT_EQ(lido->tex, QStringLiteral("E = mc^2"));
  EXPECT_FALSE(lido->exibida);
  EXPECT_EQ(lido->px, 15);
  EstiloMd escuro;
  escuro.escuro = true;
  escuro.compacta = true;
  // Dark and compact together: the address alone must carry the light text colour and the smaller
  // 14 px, against 15 px in the default style.
  const auto noturno = formulas::lerEndereco(
      formulas::endereco(QStringLiteral("x"), true, escuro).mid(QStringLiteral("image://formula/").size()));
  ASSERT_TRUE(noturno);
  EXPECT_EQ(noturno->cor, QColor(QStringLiteral("#e3e6ed")));
  EXPECT_EQ(noturno->px, 14);
  // An empty address, then one spoiled part at a time: a colour that is not hexadecimal, a text
  // part with characters it cannot hold, a size of 1, and an address with three parts instead of
  // four. Each must read as no value.
  for (const char *ruim : {"", "15/zz/i/eA", "15/181c25/i/!!", "1/181c25/i/eA", "15/181c25/i"})
    EXPECT_FALSE(formulas::lerEndereco(QString::fromLatin1(ruim))) << ruim;
  // A formula past the limit is shown as its code.
  const QString longa = QStringLiteral("$") + QString(Realcador::maiorFormula + 10, u'x') + QStringLiteral("$");
  EXPECT_FALSE(markdown::analisar(longa, claro).blocos[0].html.contains(QStringLiteral("image://formula")));
}

TEST(Formulas, DesenhoNoTamanhoDoTexto) {
  const QString svg = QStringLiteral(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="4ex" height="2ex" viewBox="0 0 100 50"><rect width="100" height="50" fill="currentColor"/></svg>)");
  EXPECT_EQ(formulas::tamanhoEmEx(svg), QSizeF(4, 2));
  const QImage img = formulas::desenhar(svg, QColor(QStringLiteral("#2563EB")), 16, 2.0);
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.size(), QSize(64, 32));  // 4 ex of 8 px, at twice the pixels
  // The rectangle fills the whole viewBox, so this inner pixel shows that currentColor was
  // replaced by the colour asked for.
  EXPECT_EQ(img.pixelColor(30, 15), QColor(QStringLiteral("#2563EB")));
  // An SVG without width and height has no size in ex to scale from, and the result is a null
  // image.
  EXPECT_TRUE(formulas::desenhar(QStringLiteral("<svg/>"), Qt::black, 15).isNull());
}
