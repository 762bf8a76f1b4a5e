// Runs once by hand: `bench_importador_e_cofre`. Prints the time of the
// history importer reading 500 history files beside reading their bytes
// alone, and of the vault search over 20,000 notes, cold and with its text
// cache, beside ripgrep finding the same terms in the same folder. No figure
// is asserted.
#include "core/documentos/cofre_obsidian.h"
#include "core/documentos/importador.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Blocks by running an event loop until the task ends, so the application object must exist before
// the first call.
template <typename T> T esperar(QCoro::Task<T> &&t) { return QCoro::waitFor(std::move(t)); }

// Wall-clock time of a single run, so waiting on a child process counts in full, its start
// included.
template <typename F> double segundos(F &&f) {
  QElapsedTimer t;
  t.start();
  f();
  return double(t.nsecsElapsed()) / 1e9;
}

// QFile doesn't create folders, so the parent path is made first.
void escrever(const QString &caminho, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(caminho).path());
  QFile f(caminho);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(bytes);
}

// The ratio is ours over the reference: 0.30 s beside 0.10 s prints 3.00x, and below 1 ours is the
// faster.
void linha(const char *rotulo, double nosso, double limite) {
  std::printf("%-34s %10.4f s %10.4f s  razão %.2fx\n", rotulo, nosso, limite, nosso / limite);
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString casa = dir.filePath(QStringLiteral("casa"));

  // 500 Claude Code sessions of 40 turns each.
  for (int i = 0; i < Importador::kArquivosPorLeitura; ++i) {
    QByteArray s;
    // Even turns are the user's and odd ones the assistant's, 20 of each, one JSON object per line
    // under a single session id per file.
    for (int j = 0; j < 40; ++j)
      s += "{\"type\":\"" + QByteArray(j % 2 ? "assistant" : "user") + "\",\"sessionId\":\"s" + QByteArray::number(i) +
           "\",\"message\":{\"content\":[{\"type\":\"text\",\"text\":\"turno " + QByteArray::number(j) +
           " de uma sessão com texto bastante comum para medir a leitura\"}]}}\n";
    escrever(casa + QStringLiteral("/.claude/projects/p/%1.jsonl").arg(i), s);
  }
  const Importador imp(casa, casa + QStringLiteral("/dados"));
  int conversas = 0;
  const double importar = segundos([&] { conversas = int(esperar(imp.ler(QStringLiteral("claude-code"))).size()); });
  qint64 bytes = 0;
  // Runs after the import and over files just written, so neither side is a test of a cold disk.
  const double soBytes = segundos([&] {
    QDirIterator it(casa + QStringLiteral("/.claude/projects"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      f.open(QIODevice::ReadOnly);
      bytes += f.readAll().size();
    }
  });
  std::printf("%d conversas, %.1f MB\n", conversas, double(bytes) / 1048576);
  linha("importar 500 históricos", importar, soBytes);

  // A vault of 20,000 notes of about 2 KB.
  const QString cofre = dir.filePath(QStringLiteral("cofre"));
  QDir().mkpath(cofre + QStringLiteral("/.obsidian"));
  for (int i = 0; i < 20000; ++i) {
    QByteArray t = "# Nota " + QByteArray::number(i) + "\n\n";
    // The size is in UTF-8 bytes and whole sentences are added, so a note ends a little past
    // 2,000.
    while (t.size() < 2000)
      t += "Reunião sobre o projeto " + QByteArray::number(i % 97) + ", com decisões e próximos passos. ";
    // Only these notes hold the searched words: 0, 7, 14 and so on up to 19,999 make 2,858 of
    // them. The capital O makes a match depend on ignoring case.
    if (i % 7 == 0) t += "\nOrçamento aprovado.\n";
    // Spreads the notes over 40 folders of 500; note 41 goes to pasta1/nota41.md.
    escrever(cofre + QStringLiteral("/pasta%1/nota%2.md").arg(i % 40).arg(i), t);
  }
  CofreObsidian c;
  c.ganchos.portaNegada = [] { return false; };
  esperar(c.definir(QStringLiteral("cofre"), cofre));
  const Json args{{"consulta", "orçamento aprovado"}};
  QString saida;
  // Cold means the first search on this object, not an empty disk cache. The answer is kept for
  // its first line, printed below.
  const double frio = segundos([&] { saida = esperar(c.executar(QStringLiteral("obsidian_buscar"), args)).saida; });
  // Must use the same object and arguments as the cold run, or it would not find the texts that
  // run left behind.
  const double quente = segundos([&] { (void)esperar(c.executar(QStringLiteral("obsidian_buscar"), args)); });
  const double rg = segundos([&] {
    QProcess p;
    p.start(QStringLiteral("rg"), {QStringLiteral("-i"), QStringLiteral("-l"), QStringLiteral("-e"), QStringLiteral("orçamento"),
                                   QStringLiteral("-e"), QStringLiteral("aprovado"), cofre});
    // Without -1 the wait would give up after Qt's default 30 seconds.
    p.waitForFinished(-1);
  });
  // The search reads at most its first 4,000 notes in listing order; ripgrep
  // given those same files reads what it reads.
  QStringList mesmas{QStringLiteral("-i"), QStringLiteral("-l"), QStringLiteral("-e"), QStringLiteral("orçamento"),
                     QStringLiteral("-e"), QStringLiteral("aprovado")};
  // The temporary store lives until the end of this full expression, and the task is finished
  // inside it.
  for (const ItemDoCofre &i : esperar(ArmazemPasta(cofre).listar())) {
    // The list starts with six option arguments, so notes are counted from there. Adding or
    // removing an option means changing the 6 here and in the count printed below.
    if (mesmas.size() - 6 >= CofreObsidian::kTetoDaBusca) break;
    // Listed paths are relative to the vault, while ripgrep runs in this process's own directory,
    // so they are joined to the vault's path.
    if (i.caminho.endsWith(QLatin1String(".md"))) mesmas << QDir(cofre).filePath(i.caminho);
  }
  const double rgMesmas = segundos([&] {
    QProcess p;
    p.start(QStringLiteral("rg"), mesmas);
    p.waitForFinished(-1);
  });
  std::printf("%s\n", saida.section(u'\n', 0, 0).toUtf8().constData());
  linha("obsidian_buscar, frio", frio, rg);
  linha("obsidian_buscar, com cache", quente, rg);
  std::printf("as mesmas %lld notas:\n", qint64(mesmas.size() - 6));
  linha("obsidian_buscar, frio", frio, rgMesmas);
  linha("obsidian_buscar, com cache", quente, rgMesmas);
  return 0;
}
