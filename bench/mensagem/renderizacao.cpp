// Markdown of a 2,000-line answer through our parser and block model, whole
// and per streamed step (settled pieces are not parsed again), beside
// md4c's own HTML rendering of the same text (the limit: no block model, no
// links, no styles). Then highlight.js over a 3,000-line C++ file in our
// script engine beside Node running the very same script. Prints the ratios.
#include "ui/mensagem/markdown.h"
#include "ui/mensagem/modelos_md.h"
#include "ui/mensagem/realce.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <md4c-html.h>
#include <vector>

namespace {

// Repeats one section holding a heading, inline styles, nested lists, a table, a code block and a
// quote, numbered so that the text differs between sections.
QString resposta() {
  QString t;
  int linha = 0;
  for (int secao = 0; linha < 2000; ++secao) {
    t += QStringLiteral("## Seção %1\n\n").arg(secao);
    t += QStringLiteral("Um parágrafo com **negrito**, *itálico*, `código`, um [link](https://example.com/%1) e "
                        "um endereço https://example.org/x/%1 no meio do texto.\n\n").arg(secao);
    t += QStringLiteral("- item um\n- item dois com `x`\n  1. aninhado\n  2. outro\n- [x] tarefa\n\n");
    t += QStringLiteral("| coluna | valor | nota |\n|---|---:|:---:|\n");
    for (int r = 0; r < 6; ++r) t += QStringLiteral("| c%1 | %2 | ok |\n").arg(r).arg(r * secao);
    t += QStringLiteral("\n```cpp\n");
    for (int c = 0; c < 12; ++c) t += QStringLiteral("  int v%1 = f(%1); // comentário\n").arg(c);
    t += QStringLiteral("```\n\n> Uma citação curta.\n\n");
    // A fixed 34 per section, checked only between sections: 58 give 1,972, so a 59th is added,
    // and the text never stops inside a table or code fence.
    linha += 2 + 2 + 6 + 8 + 14 + 2;
  }
  return t;
}

// Needs at least one value. The copy is sorted and the middle taken: index 7 of 15 rounds, index 2
// of 5.
double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <typename F>
double medir(int vezes, F f) {
  std::vector<double> ms;
  for (int i = 0; i < vezes; ++i) {
    QElapsedTimer t;
    t.start();
    f();
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  return mediana(ms);
}

// md4c hands its HTML over in chunks, and the callback only adds up their lengths, so the limit
// doesn't pay for storing the output. The flags turn on the tables and task lists that the sample
// uses.
size_t html(const QByteArray &md) {
  size_t n = 0;
  md_html(md.constData(), MD_SIZE(md.size()),
          [](const MD_CHAR *, MD_SIZE s, void *u) { *static_cast<size_t *>(u) += s; }, &n,
          MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS | MD_FLAG_LATEXMATHSPANS, 0);
  return n;
}

void linha(const char *rotulo, double projeto, double limite) {
  std::printf("%-44s projeto %9.3f ms   limite %9.3f ms   razão %6.2f\n", rotulo, projeto, limite, projeto / limite);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString texto = resposta();
  // Converted ahead, so the limit's time holds no UTF-16 to UTF-8 conversion; the streamed loop
  // below also converts before starting its timer.
  const QByteArray utf8 = texto.toUtf8();
  std::printf("resposta: %lld linhas, %lld caracteres\n", qlonglong(texto.count(u'\n')), qlonglong(texto.size()));

  const double nosso = medir(15, [&] { markdown::analisar(texto); });
  const double md4c = medir(15, [&] { html(utf8); });
  linha("markdown inteiro (análise + blocos)", nosso, md4c);

  // A stream that grows 160 characters per step; ours parses the new settled
  // piece once and the tail, the limit renders the whole text at each step.
  std::vector<qsizetype> passos;
  // Prefix lengths 160, 320 and so on. The loop stops short of the full size, which is then added
  // once, so the last step is the whole text and none repeats.
  for (qsizetype n = 160; n < texto.size(); n += 160) passos.push_back(n);
  passos.push_back(texto.size());
  // The counter already holds the parses of the 15 rounds above, so only the difference belongs to
  // the stream.
  const qint64 antes = markdown::analises;
  double totalNosso = 0;
  {
    RespostaTransmitida r;
    r.setTransmitindo(true);
    r.setAnimacoesDesligadas(true);
    // Lets anything the setters queued run now, rather than during the first timed step.
    QCoreApplication::processEvents();
    for (qsizetype n : passos) {
      const QString parte = texto.left(n);
      QElapsedTimer t;
      t.start();
      r.setTexto(parte);
      totalNosso += t.nsecsElapsed() / 1e6;
    }
  }
  const qint64 analises = markdown::analises - antes;
  double totalLimite = 0;
  for (qsizetype n : passos) {
    const QByteArray parte = texto.left(n).toUtf8();
    QElapsedTimer t;
    t.start();
    html(parte);
    totalLimite += t.nsecsElapsed() / 1e6;
  }
  std::printf("passos: %zu, análises feitas: %lld\n", passos.size(), qlonglong(analises));
  linha("markdown por passo transmitido (média)", totalNosso / passos.size(), totalLimite / passos.size());

  // Highlighting.
  QString cpp;
  // Each round adds three lines, so 1,000 rounds reach 3,000. Splitting then yields a 3,001st,
  // empty piece, which `mid` drops.
  for (int i = 0; cpp.count(u'\n') < 3000; ++i)
    cpp += QStringLiteral("template <typename T> static int f%1(const T &x) { /* bloco */ return x.size() + %1; } // fim\n"
                          "#include <vector>\nstruct S%1 { std::vector<int> v; double d = 1.5e3; const char *s = \"texto\"; };\n")
               .arg(i);
  const QStringList linhas = cpp.split(u'\n').mid(0, 3000);
  cpp = linhas.join(u'\n');
  Realcador realcador;
  realcador.analisar(QStringLiteral("cpp"), QStringLiteral("int x;")).waitForFinished();  // loads the script
  // Waiting for the future makes each sample cover the whole highlight, including the way there
  // and back.
  const double realce = medir(5, [&] { realcador.analisar(QStringLiteral("cpp"), cpp).waitForFinished(); });

  QTemporaryDir pasta;
  const QString arquivo = pasta.filePath(QStringLiteral("codigo.cpp"));
  QFile f(arquivo);
  f.open(QIODevice::WriteOnly);
  f.write(cpp.toUtf8());
  // Closed before Node starts, so that it reads the complete file.
  f.close();
  // Under `node -e` the extra arguments start at `process.argv[1]`: the library, then the code
  // file. As on our side, a tiny highlight comes first, reading the file is untimed, and `t[2]` is
  // the median of five.
  const QString script = QStringLiteral(
      "const hljs = require(process.argv[1]); const fs = require('fs');"
      "const c = fs.readFileSync(process.argv[2], 'utf8'); hljs.highlight('int x;', {language: 'cpp'});"
      "const t = []; for (let i = 0; i < 5; ++i) { const a = process.hrtime.bigint();"
      "hljs.highlight(c, {language: 'cpp', ignoreIllegals: true})._emitter.root;"
      "t.push(Number(process.hrtime.bigint() - a) / 1e6); } t.sort((a, b) => a - b); console.log(t[2]);");
  QProcess node;
  node.start(QStringLiteral("node"), {QStringLiteral("-e"), script, QStringLiteral(VEXORA_HLJS_EMBUTIDO), arquivo});
  // Catches a Node that can't be started, runs past two minutes or exits with an error; the
  // markdown ratios are already printed by then.
  if (!node.waitForFinished(120000) || node.exitCode() != 0) {
    std::printf("node não respondeu: %s\n", node.readAllStandardError().constData());
    return 1;
  }
  const double limiteNode = node.readAllStandardOutput().trimmed().toDouble();
  linha("realce de 3.000 linhas C++ (highlight.js)", realce, limiteNode);
  return 0;
}
