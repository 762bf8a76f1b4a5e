// bench_projetos: prints the time of gathering a turn's instructions over a
// project with 200 relevant paths in 50 folders beside one `cat` of the same
// files, and of archiving a 10,000-message conversation beside writing the
// same bytes with ArquivoAtomico. No assertion: the ratios are for a person.
#include "tests/support/rodar.h"
#include "core/projetos/casa_vexora.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/base/pastas.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Everything is built under one temporary directory: main first points the application's folders
// there, writes the instruction files and times the gathering against cat, then builds a
// conversation in memory and times its archiving against a plain atomic write. Both comparisons go
// through the same averaging helper, and the input is prepared before its clock starts.
void escrever(const QString &caminho, const QByteArray &b) {
  // QFile does not create missing parent folders, so they are made first.
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  if (f.open(QIODevice::WriteOnly)) f.write(b);
}

// Returns the mean per run, with the first, colder run included; vezes must be above zero because
// it divides the total.
double mediaMs(int vezes, const std::function<void()> &f) {
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < vezes; ++i) f();
  return double(t.nsecsElapsed()) / 1e6 / vezes;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir raiz;
  Pastas p;
  p.suporte = raiz.filePath(QStringLiteral("suporte"));
  p.temporaria = raiz.filePath(QStringLiteral("tmp"));
  p.home = raiz.filePath(QStringLiteral("home"));
  // Set before CasaVexora is first asked for its root below.
  Pastas::definir(p);
  const QString projeto = raiz.filePath(QStringLiteral("projeto"));
  QStringList relevantes, arquivos;
  escrever(CasaVexora::raiz() + QStringLiteral("/VEXORA.md"), QByteArray(2000, 'm'));
  arquivos << CasaVexora::raiz() + QStringLiteral("/VEXORA.md");
  for (const char *n : {".vexora/VEXORA.md", "VEXORA.md", ".vexora/NOTAS.md"}) {
    escrever(projeto + QLatin1Char('/') + QString::fromLatin1(n), QByteArray(3000, 'p'));
    arquivos << projeto + QLatin1Char('/') + QString::fromLatin1(n);
  }
  // Five folders share each module: d = 7 gives modulo1/sub7. With four files apiece, 50 folders
  // make the 200 relevant paths, kept relative to the project, while arquivos holds absolute paths
  // for cat: 1 + 3 + 50 = 54 files.
  for (int d = 0; d < 50; ++d) {
    const QString pasta = QStringLiteral("modulo%1/sub%2").arg(d / 5).arg(d);
    escrever(projeto + QLatin1Char('/') + pasta + QStringLiteral("/VEXORA.md"), QByteArray(1500, 'd'));
    arquivos << projeto + QLatin1Char('/') + pasta + QStringLiteral("/VEXORA.md");
    for (int f = 0; f < 4; ++f) {
      const QString c = pasta + QStringLiteral("/arquivo%1.ts").arg(f);
      escrever(projeto + QLatin1Char('/') + c, "export {}\n");
      relevantes << c;
    }
  }
  const double instrucoes = mediaMs(20, [&] {
    rodar(CasaVexora::instance().instrucoes(relevantes, true, projeto));
  });
  // This time includes starting the cat process and collecting its output, not just reading the
  // files.
  const double cat = mediaMs(20, [&] {
    QProcess c;
    c.start(QStringLiteral("cat"), arquivos);
    c.waitForFinished();
    c.readAllStandardOutput();
  });
  std::printf("instrucoes (200 caminhos, 50 pastas): %.2f ms; cat dos mesmos %lld arquivos: %.2f ms; razão %.2f\n",
              instrucoes, qlonglong(arquivos.size()), cat, instrucoes / cat);

  Conversation c;
  c.id = QStringLiteral("conversa-longa");
  c.title = QStringLiteral("Conversa longa");
  c.model = QStringLiteral("m1");
  QList<Message> mensagens;
  for (int i = 0; i < 10000; ++i) {
    Message m;
    m.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
    m.parts << ContentPart::text(QStringLiteral("Mensagem %1 com um texto de tamanho médio para o arquivo.").arg(i));
    mensagens << m;
  }
  // Rendered outside the timed calls, so the ArquivoAtomico figure covers writing a finished text,
  // whereas arquivarConversa starts from the message list.
  const QString bytes = textoDoArquivo(c, mensagens);
  const QString destino = raiz.filePath(QStringLiteral("mesmos-bytes.md"));
  // All ten runs archive the same conversation id, and the line below likewise writes to one
  // destination each time.
  const double arquivo = mediaMs(10, [&] { rodar(CasaVexora::instance().arquivarConversa(c, mensagens)); });
  const double atomico = mediaMs(10, [&] { rodar(ArquivoAtomico::gravarTexto(destino, bytes)); });
  std::printf("arquivo de 10.000 mensagens: %.2f ms; ArquivoAtomico dos mesmos bytes: %.2f ms; razão %.2f\n", arquivo,
              atomico, arquivo / atomico);
  return 0;
}
