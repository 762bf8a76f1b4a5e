// Runs once by hand: `bench_documentos [MB of source text for the Office
// files, 20 by default]`. Prints, per PDF, the time of PdfTexto and of
// pdftotext, their ratio and the similarity of their word sequences (1 − the
// normalised edit distance after folding white space), then the corpus
// total; then Documentos on a large docx and xlsx beside `unzip -p` of the
// part it reads. No figure is asserted.
#include "core/documentos/documentos.h"
#include "core/documentos/pdf_texto.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The folder shared by the helpers below: files are named relative to it and programs run inside
// it. main sets it before calling any of them.
QString pasta;

// Returns true only for a program that started and ended with code 0. On failure the output
// argument keeps what it held before.
bool rodar(const QString &programa, const QStringList &args, QByteArray *saida = nullptr) {
  QProcess p;
  p.setWorkingDirectory(pasta);
  p.start(programa, args);
  if (!p.waitForFinished(-1) || p.exitCode() != 0) return false;
  if (saida) *saida = p.readAllStandardOutput();
  return true;
}

void escrever(const QString &nome, const QByteArray &b) {
  QFile f(pasta + QLatin1Char('/') + nome);
  f.open(QIODevice::WriteOnly);
  f.write(b);
}

// A file that can't be opened reads as empty bytes, so a conversion that failed shows up later as
// an empty document instead of stopping the run.
QByteArray ler(const QString &nome) {
  QFile f(pasta + QLatin1Char('/') + nome);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts the fewest word insertions, removals and replacements between the texts, keeping two rows
// of the table instead of all of it. "a b c" against "a x c" needs one replacement among three
// words, giving 1 − 1/3 = 0.667. Time still grows with the product of both word counts.
double semelhanca(const QString &a, const QString &b) {
  static const QRegularExpression espaco(QStringLiteral("\\s+"));
  const QStringList x = a.split(espaco, Qt::SkipEmptyParts), y = b.split(espaco, Qt::SkipEmptyParts);
  // Two texts without words count as equal; going on would divide zero by zero.
  if (x.isEmpty() && y.isEmpty()) return 1;
  std::vector<int> antes(size_t(y.size()) + 1), agora(size_t(y.size()) + 1);
  // Row zero: reaching the first j words from nothing takes j insertions.
  for (qsizetype j = 0; j <= y.size(); ++j) antes[size_t(j)] = int(j);
  for (qsizetype i = 1; i <= x.size(); ++i) {
    agora[0] = int(i);
    for (qsizetype j = 1; j <= y.size(); ++j)
      agora[size_t(j)] = std::min({antes[size_t(j)] + 1, agora[size_t(j - 1)] + 1,
                                   antes[size_t(j - 1)] + (x[i - 1] == y[j - 1] ? 0 : 1)});
    // After the swap the finished row is in antes, which is where the result is read. With no
    // words in the first text the loop never runs and row zero itself gives the answer, a
    // similarity of 0.
    std::swap(antes, agora);
  }
  return 1.0 - double(antes[size_t(y.size())]) / double(std::max(x.size(), y.size()));
}

// The order matters: the HTML and PostScript sources come first, then lo.pdf, which each qpdf call
// takes as its input.
void corpus(const QString &perfil) {
  QByteArray html = "<html><head><meta charset=\"utf-8\"></head><body><p>.</p>";
  for (int i = 0; i < 400; ++i)
    html += "<p>Parágrafo " + QByteArray::number(i) +
            ": o fluxo eficiente de “textos” — com ligaduras fi e fl, ações, corações e maçãs.</p>";
  html += "<p>日本語 e Ελληνικά</p></body></html>";
  escrever(QStringLiteral("lo.html"), html);
  // Two pages in two standard fonts, so the extractor also meets a font change and a page break
  // from a second PDF producer.
  escrever(QStringLiteral("gs.ps"), "%!PS\n/Helvetica findfont 12 scalefont setfont\n72 720 moveto (Texto do Ghostscript) show\n"
                                    "72 700 moveto (segunda linha) show\nshowpage\n/Times-Roman findfont 14 scalefont setfont\n"
                                    "72 720 moveto (Outra pagina com Times) show\nshowpage\n");
  // An 8 by 8 image at 8 bits per sample needs 64 bytes, hence 128 hex digits. The page has a
  // picture and no text at all.
  escrever(QStringLiteral("imagem.ps"), "%!PS\n72 500 translate 200 200 scale\n8 8 8 [8 0 0 8 0 0] {<" + QByteArray(128, 'f') +
                                            ">} image\nshowpage\n");
  // The private profile folder keeps this run apart from a LibreOffice the user may have open. The
  // result takes the source's base name, lo.pdf.
  rodar(QStringLiteral("soffice"), {QStringLiteral("--headless"), perfil, QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                    QStringLiteral("lo.html")});
  rodar(QStringLiteral("ps2pdf"), {QStringLiteral("gs.ps"), QStringLiteral("gs.pdf")});
  rodar(QStringLiteral("ps2pdf"), {QStringLiteral("imagem.ps"), QStringLiteral("imagem.pdf")});
  // This and the next two calls rewrite lo.pdf with the same words in another file structure:
  // objects packed in streams, streams left uncompressed, and a linearized layout.
  rodar(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), QStringLiteral("lo.pdf"), QStringLiteral("objstm.pdf")});
  rodar(QStringLiteral("qpdf"), {QStringLiteral("--stream-data=uncompress"), QStringLiteral("lo.pdf"), QStringLiteral("cru.pdf")});
  rodar(QStringLiteral("qpdf"), {QStringLiteral("--linearize"), QStringLiteral("lo.pdf"), QStringLiteral("linear.pdf")});
  // The user password is not empty, so the file can't be opened without it, and the pdftotext call
  // in main gives none.
  rodar(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("u"), QStringLiteral("o"), QStringLiteral("256"),
                                 QStringLiteral("--"), QStringLiteral("lo.pdf"), QStringLiteral("protegido.pdf")});
}

// Mean seconds per run. Whatever the callable assigns is left from its last run.
template <class F> double segundos(F &&f, int vezes = 3) {
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < vezes; ++i) f();
  return double(t.nsecsElapsed()) / 1e9 / vezes;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  // atoi turns text that isn't a number into 0, which the lower bound raises to 1 MB.
  const int mb = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
  QTemporaryDir dir;
  pasta = dir.path();
  const QString perfil = QStringLiteral("-env:UserInstallation=file://") + pasta + QStringLiteral("/perfil");
  corpus(perfil);
  std::printf("%-16s %12s %12s %8s %10s  %s\n", "pdf", "PdfTexto s", "pdftotext s", "razão", "semelhança", "motivo");
  double nosso = 0, deles = 0;
  for (const char *n : {"lo.pdf", "objstm.pdf", "cru.pdf", "linear.pdf", "gs.pdf", "imagem.pdf", "protegido.pdf"}) {
    const QString nome = QString::fromUtf8(n);
    // Read once outside the clock: PdfTexto is timed on bytes in memory, while pdftotext's time
    // includes starting the process and reading the file.
    const QByteArray bytes = ler(nome);
    ResultadoPdf r;
    const double a = segundos([&] { r = PdfTexto::extrair(bytes); });
    // Declared anew for each PDF, so when pdftotext fails the comparison is with an empty text and
    // not with the previous file's.
    QByteArray ref;
    const double b = segundos([&] { rodar(QStringLiteral("pdftotext"), {nome, QStringLiteral("-")}, &ref); });
    // The total line divides these sums, so a slow PDF weighs more there than it would in an
    // average of the ratios.
    nosso += a;
    deles += b;
    std::printf("%-16s %12.5f %12.5f %8.2f %10.3f  %s\n", n, a, b, a / b, semelhanca(r.texto, QString::fromUtf8(ref)),
                r.motivo.value_or(QString()).toUtf8().constData());
  }
  std::printf("%-16s %12.5f %12.5f %8.2f\n\n", "total", nosso, deles, nosso / deles);

  QByteArray html = "<html><head><meta charset=\"utf-8\"></head><body><p>.</p>", csv;
  // Widened to 64 bits before the shift so a large argument can't overflow; 20 gives 20,971,520
  // bytes. The limit is on source text, not on the resulting Office file.
  for (int i = 0; html.size() < qint64(mb) << 20; ++i)
    html += "<p>Linha " + QByteArray::number(i) + " de um documento grande, com acentuação e números " +
            QByteArray::number(i * 7919 % 100003) + ".</p>";
  html += "</body></html>";
  for (int i = 0; csv.size() < qint64(mb) << 20; ++i)
    csv += QByteArray::number(i) + ",item " + QByteArray::number(i) + "," + QByteArray::number(i * 0.25) + ",texto qualquer\n";
  escrever(QStringLiteral("grande.html"), html);
  escrever(QStringLiteral("grande.csv"), csv);
  rodar(QStringLiteral("soffice"), {QStringLiteral("--headless"), perfil, QStringLiteral("--convert-to"),
                                    QStringLiteral("docx:MS Word 2007 XML"), QStringLiteral("grande.html")});
  rodar(QStringLiteral("soffice"), {QStringLiteral("--headless"), perfil, QStringLiteral("--infilter=CSV:44,34,76"),
                                    QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("grande.csv")});
  std::printf("%-14s %10s %12s %12s %8s\n", "office", "MB", "Documentos s", "unzip -p s", "razão");
  // Each file is paired with the archive member that holds its main content, so the reference is
  // the cost of unpacking that one part.
  for (const auto &[arquivo, parte] : {std::pair<const char *, const char *>{"grande.docx", "word/document.xml"},
                                       {"grande.xlsx", "xl/worksheets/sheet1.xml"}}) {
    const QByteArray bytes = ler(QString::fromUtf8(arquivo));
    // A single run, since these files are large. The bytes are already in memory, while unzip
    // opens the archive itself.
    const double a = segundos([&] { (void)Documentos::lerBytes(bytes, QString::fromUtf8(arquivo)); }, 1);
    const double b = segundos([&] { rodar(QStringLiteral("unzip"), {QStringLiteral("-p"), QString::fromUtf8(arquivo), QString::fromUtf8(parte)}); }, 1);
    // The MB column is the size of the compressed file, which is not the size asked for on the
    // command line.
    std::printf("%-14s %10.1f %12.4f %12.4f %8.2f\n", arquivo, double(bytes.size()) / 1048576, a, b, a / b);
  }
  return 0;
}
