/*
 * Maps small throwaway projects and checks how much work the indexer did, through its counters of
 * files read and folders walked. Each service gets a support folder, where it keeps its stored
 * index, and is then asked to map a project root. A second service over the same support folder
 * plays the part of a restarted program, so whatever it does not read again must have come from
 * the stored index. Changes reach a running service through invalidar before the next mapping. Git
 * activity arrives later than the map, announced by a signal.
 */
#include "core/codigo/inteligencia_projeto.h"
#include "apoio.h"
#include "tests/support/rodar.h"

#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

// The ASSERT macros return from the function they stand in, which is why this one is void. A
// failure ends only this helper: the caller goes on, though the test is already marked as failed.
void gitEm(const QString &pasta, const QStringList &args) {
  QProcess p;
  p.setWorkingDirectory(pasta);
  p.start(QStringLiteral("git"), args);
  ASSERT_TRUE(p.waitForFinished(20000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// A small project with a Git history.
void gerarProjeto(const QString &raiz) {
  escrever(raiz + QStringLiteral("/package.json"), R"({"scripts":{"test":"jest"},"dependencies":{"express":"4"}})");
  escrever(raiz + QStringLiteral("/src/pedido_service.ts"),
           "import { Banco } from './banco'\nexport class PedidoService {}\nexport function criarPedido() {}\n");
  escrever(raiz + QStringLiteral("/src/banco.ts"), "export class Banco {}\n");
  escrever(raiz + QStringLiteral("/src/ui/tela.ts"), "import { PedidoService } from '../pedido_service'\n");
  escrever(raiz + QStringLiteral("/tests/pedido.test.js"), "const s = require('../src/pedido_service')\n");
  // Neither node_modules nor .env is named in the .gitignore below, so their absence from the map
  // has to come from the indexer's own rules. The log file is the one that the ignore pattern
  // covers.
  escrever(raiz + QStringLiteral("/node_modules/x/index.js"), "function x() {}\n");
  escrever(raiz + QStringLiteral("/.env"), "SEGREDO=1\n");
  escrever(raiz + QStringLiteral("/log/a.log"), "x\n");
  escrever(raiz + QStringLiteral("/.gitignore"), "*.log\n");
  gitEm(raiz, {QStringLiteral("init"), QStringLiteral("-q")});
  gitEm(raiz, {QStringLiteral("add"), QStringLiteral("-A")});
  // The identity is passed on the command line so that the commit works on a machine with no Git
  // user configured.
  gitEm(raiz, {QStringLiteral("-c"), QStringLiteral("user.name=t"), QStringLiteral("-c"), QStringLiteral("user.email=t@t"),
               QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("um")});
}

// Keeps the order of the map, so comparing two of these lists checks the sorting as well as the
// content.
QStringList caminhos(const MapaDoProjeto &m) {
  QStringList r;
  for (const ArquivoIndexado &a : m.arquivos) r << a.caminho;
  return r;
}

}  // namespace

class IndiceDoProjeto : public ::testing::Test {
protected:
  // The index is stored outside the mapped tree, so writing it never changes the project being
  // walked. Both folders are new for each test.
  QTemporaryDir suporte, projeto;
};

TEST_F(IndiceDoProjeto, MapeiaLeSoOQueMudouERecomecaDoIndiceGuardado) {
  gerarProjeto(projeto.path());
  auto servico = std::make_unique<InteligenciaProjeto>(suporte.path());
  const std::optional<MapaDoProjeto> m = rodar(servico->mapear(projeto.path()));
  ASSERT_TRUE(m);
  // Ten files were written and six are expected: node_modules, .env and the log are left out, and
  // package.json, .gitignore, three TypeScript sources and one test remain.
  EXPECT_EQ(caminhos(*m), (QStringList{QStringLiteral(".gitignore"), QStringLiteral("package.json"),
                                       QStringLiteral("src/banco.ts"), QStringLiteral("src/pedido_service.ts"),
                                       QStringLiteral("src/ui/tela.ts"), QStringLiteral("tests/pedido.test.js")}));
  EXPECT_EQ(m->marcadores, QStringList{QStringLiteral("package.json")});
  EXPECT_EQ(m->comandos, QStringList{QStringLiteral("npm run test")});
  EXPECT_EQ(m->dependencias, QStringList{QStringLiteral("express")});
  EXPECT_EQ(m->testes(), 1);
  // Counts contents read, not files seen; it is the base for the 7 expected further down.
  EXPECT_EQ(servico->arquivosLidos(), 6);

  // Within 120 s and nothing reported: the same map, no walk.
  const int caminhadas = servico->caminhadas();
  EXPECT_EQ(rodar(servico->mapear(projeto.path())), m);
  EXPECT_EQ(servico->caminhadas(), caminhadas);

  // A reported file is read again even when its size and time are the same.
  servico->invalidar(projeto.path(), QStringLiteral("src/banco.ts"));
  // A path outside the root must be ignored. Only banco.ts is read again, so the count goes from 6
  // to 7 and not further.
  servico->invalidar(projeto.path(), QStringLiteral("/fora/do/projeto.ts"));
  ASSERT_TRUE(rodar(servico->mapear(projeto.path())));
  EXPECT_EQ(servico->arquivosLidos(), 7);

  // After a restart the stored index is the start: nothing is read again.
  servico = std::make_unique<InteligenciaProjeto>(suporte.path());
  const std::optional<MapaDoProjeto> depois = rodar(servico->mapear(projeto.path()));
  ASSERT_TRUE(depois);
  EXPECT_EQ(servico->arquivosLidos(), 0);
  EXPECT_EQ(caminhos(*depois), caminhos(*m));
  // The three are banco.ts, pedido_service.ts and tela.ts; the .js test does not count as
  // TypeScript.
  EXPECT_EQ(servico->linguagensRecentes().value(0), (std::pair<QString, qint64>{QStringLiteral("TypeScript"), 3}));
}

// A turn does not wait for a walk that is late or already running: it goes
// with the root's last map, and the walk still brings the change for the
// next one.
TEST_F(IndiceDoProjeto, TurnoSegueComOMapaAnteriorQuandoACaminhadaAtrasa) {
  gerarProjeto(projeto.path());
  InteligenciaProjeto servico(suporte.path());
  // False both when there is no map and when the map lacks the path, so an EXPECT_FALSE on it does
  // not prove that a map came back.
  const auto tem = [](const std::optional<MapaDoProjeto> &m, const QString &c) { return m && caminhos(*m).contains(c); };
  // This first turn leaves the root with a map, the one that the later turns fall back on.
  ASSERT_TRUE(rodar(servico.mapaDoTurno(projeto.path())));

  escrever(projeto.path() + QStringLiteral("/src/novo.ts"), "export const n = 1\n");
  servico.invalidar(projeto.path(), QStringLiteral("src/novo.ts"));
  // A QCoro task starts running when it is called, so the walk is already under way when the turn
  // below asks for its map. Waiting for the task here would remove the overlap being tested.
  auto emCurso = servico.mapear(projeto.path());
  EXPECT_FALSE(tem(rodar(servico.mapaDoTurno(projeto.path())), QStringLiteral("src/novo.ts")));
  EXPECT_TRUE(tem(QCoro::waitFor(std::move(emCurso)), QStringLiteral("src/novo.ts")));

  // A walk that cannot end within the deadline: the pool's threads it runs
  // on are held until the turn has gone on (a loaded machine otherwise let
  // a fast walk's answer be read before the deadline's timer).
  for (int i = 0; i < 3000; ++i)
    escrever(projeto.path() + QStringLiteral("/gerado/m%1.ts").arg(i), "export class M {}\n");
  // One report naming the folder stands for all 3000 files in it.
  servico.invalidar(projeto.path(), QStringLiteral("gerado"));
  QThreadPool *pool = QThreadPool::globalInstance();
  const int fios = pool->maxThreadCount();
  QSemaphore presos, soltar;
  // Each worker signals presos once and then blocks on soltar. With N threads in the pool, N jobs
  // hold all of them, and acquiring N from presos returns only when every job has really started;
  // without that wait the walk could still slip into a free thread.
  for (int i = 0; i < fios; ++i)
    pool->start([&] {
      presos.release();
      soltar.acquire();
    });
  presos.acquire(fios);
  const auto noPrazo = rodar(servico.mapaDoTurno(projeto.path(), std::chrono::milliseconds(1)));
  // The threads have to be freed before the next mapear, which needs the pool to finish its walk.
  soltar.release(fios);
  EXPECT_FALSE(tem(noPrazo, QStringLiteral("gerado/m0.ts")));
  EXPECT_TRUE(tem(rodar(servico.mapear(projeto.path())), QStringLiteral("gerado/m0.ts")));
}

// A root that cannot be mapped gives an empty optional instead of an empty map, and leaves no
// trace in the recent languages.
TEST_F(IndiceDoProjeto, SemMapaParaRaizVaziaOuInexistente) {
  InteligenciaProjeto servico(suporte.path());
  EXPECT_FALSE(rodar(servico.mapear(QString())));
  EXPECT_FALSE(rodar(servico.mapear(projeto.filePath(QStringLiteral("nao-existe")))));
  EXPECT_TRUE(servico.linguagensRecentes().isEmpty());
}

TEST_F(IndiceDoProjeto, IndiceGuardadoEstragadoEReconstruido) {
  escrever(projeto.filePath(QStringLiteral("a.py")), "def f():\n  pass\n");
  // The same normalised root is used to map, to find the index file and to build the damaged
  // copies, so all of them speak of one index.
  const QString raiz = InteligenciaProjeto::normalizar(projeto.path());
  // Produces one good index through a service that is gone before the cases start. The damaged
  // versions are all derived from these bytes.
  const QByteArray bom = [&] {
    InteligenciaProjeto s(suporte.path());
    rodar(s.mapear(raiz));
    QFile f(s.arquivoDoIndice(raiz));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  // The replacements below depend on this exact spelling. If the format changed, replace would
  // find nothing, and the version and root cases would quietly test a healthy index.
  ASSERT_TRUE(bom.startsWith("{\"versao\":1,\"raiz\":"));
  QByteArray grande = bom;
  // Trailing spaces are valid in JSON, so this index is wrong only by its size, 80 MiB over the
  // good one.
  grande.append(QByteArray(80 * 1024 * 1024, ' '));
  // The two size cases keep the JSON well formed by moving the old number to a spare key:
  // "tamanho":20 becomes "tamanho":1e300,"x":20. They therefore get past the parser and must be
  // refused by the check of the value itself.
  const std::pair<const char *, QByteArray> casos[] = {
      {"vazio", QByteArray()},
      {"cortado", bom.left(bom.size() / 2)},
      {"versão 2", QByteArray(bom).replace("\"versao\":1", "\"versao\":2")},
      {"outra raiz", QByteArray(bom).replace("\"raiz\":\"", "\"raiz\":\"/outra")},
      {"tamanho 1e300", QByteArray(bom).replace("\"tamanho\":", "\"tamanho\":1e300,\"x\":")},
      {"tamanho em texto", QByteArray(bom).replace("\"tamanho\":", "\"tamanho\":\"9\",\"x\":")},
      {"grande demais", grande},
  };
  for (const auto &[nome, bytes] : casos) {
    InteligenciaProjeto s(suporte.path());
    QFile f(s.arquivoDoIndice(raiz));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    const std::optional<MapaDoProjeto> m = rodar(s.mapear(raiz));
    ASSERT_TRUE(m) << nome;
    // One read means that the damaged index was discarded and a.py was opened again. Zero would
    // mean that the bad data had been believed.
    EXPECT_EQ(s.arquivosLidos(), 1) << nome;
    EXPECT_EQ(m->arquivos.value(0).simbolos, QStringList{QStringLiteral("def f · linha 1")}) << nome;
    QFile depois(s.arquivoDoIndice(raiz));
    ASSERT_TRUE(depois.open(QIODevice::ReadOnly));
    const QByteArray lido = depois.readAll();
    // Parsing without exceptions turns broken text into a discarded value, so a bad rewrite fails
    // the assertion below with the name of its case.
    const std::optional<MapaDoProjeto> guardado = MapaDoProjeto::fromJson(Json::parse(lido.toStdString(), nullptr, false));
    ASSERT_TRUE(guardado) << nome;
    EXPECT_EQ(guardado->arquivos, m->arquivos) << nome;
  }
  // Each write went through a temporary name of its own, and none is left.
  EXPECT_EQ(QDir(suporte.filePath(QStringLiteral("indices_de_projeto"))).entryList(QDir::Files).size(), 1);
}

TEST_F(IndiceDoProjeto, ArquivosQueFicamDeForaENomesHostis) {
  const QString r = projeto.path();
  // The bound is inclusive: 524288 bytes is 512 KiB and is mapped, while one more byte leaves the
  // file out.
  escrever(r + QStringLiteral("/limite.txt"), QByteArray(524288, 'a'));
  escrever(r + QStringLiteral("/grande.txt"), QByteArray(524289, 'a'));
  // The length is given because a literal passed alone would end at the zero byte, leaving a plain
  // one-letter text file.
  escrever(r + QStringLiteral("/binario.txt"), QByteArray("a\0b", 3));
  escrever(r + QStringLiteral("/latin1.txt"), "caf\xe9");
  // A line break, a tab and the right-to-left override are all legal in a Unix file name. Printed
  // raw, they could fake a new line in the context text or reverse how the name is displayed.
  const QString hostil = QStringLiteral("linha\nfalsa\t\u202Eoc.py");
  escrever(r + u'/' + hostil, "def hostil():\n  pass\n");
  QDir().mkpath(r + QStringLiteral("/laco"));
  // The link leads back to the root, so a walk that followed it would go round in circles. The
  // second link shows that a linked file is not listed either.
  QFile::link(r, r + QStringLiteral("/laco/volta"));
  QFile::link(r + QStringLiteral("/limite.txt"), r + QStringLiteral("/atalho.txt"));
  QByteArray regras = "**/**/**/**/**/*a*b*c*\n";
  // Each line has at least 10 bytes, so the rules take over 1,000,000 bytes, well past the 524288
  // limit.
  for (int i = 0; i < 100000; ++i) regras += "p" + QByteArray::number(i) + "/**/*.x\n";
  escrever(r + QStringLiteral("/.vexoraignore"), regras);

  InteligenciaProjeto s(suporte.path());
  const std::optional<MapaDoProjeto> m = rodar(s.mapear(r));
  ASSERT_TRUE(m);
  // The rules file itself is over the size bound.
  EXPECT_EQ(caminhos(*m), (QStringList{QStringLiteral("limite.txt"), hostil}));
  // The name stays unescaped in the map, as the list above shows, and is escaped only when the
  // context text is built.
  const QString texto = m->contextoPara(QStringLiteral("hostil"));
  EXPECT_TRUE(texto.contains(QStringLiteral("- linha\\u000afalsa\\u0009\\u202eoc.py [Python] — def hostil · linha 1")))
      << texto.toStdString();
  EXPECT_FALSE(texto.contains(QChar(0x202E)));

  InteligenciaProjeto depois(suporte.path());
  const std::optional<MapaDoProjeto> relido = rodar(depois.mapear(r));
  ASSERT_TRUE(relido);
  // Only the binary and the non-UTF-8 file, which have no entry, are tried again.
  EXPECT_EQ(depois.arquivosLidos(), 2);
  EXPECT_EQ(caminhos(*relido), caminhos(*m));
}

// The last 120 of 130 commits count, after the map was returned, and the
// count is stored with the index.
TEST_F(IndiceDoProjeto, AtividadeGitDosUltimosCommits) {
  const QString r = projeto.path();
  escrever(r + QStringLiteral("/b.txt"), "b\n");
  gitEm(r, {QStringLiteral("init"), QStringLiteral("-q")});
  QProcess laco;
  laco.setWorkingDirectory(r);
  // b.txt is staged before the loop and enters with the first commit. Of 130 commits the first 10
  // fall outside the last 120, so b.txt must not appear in the result, while a.txt changes in
  // every commit and reaches exactly 120.
  laco.start(QStringLiteral("bash"),
             {QStringLiteral("-c"), QStringLiteral("set -e; git add b.txt; for i in $(seq 130); do echo $i > a.txt; "
                                                   "git add a.txt; git -c user.name=t -c user.email=t@t commit -qm $i; done")});
  ASSERT_TRUE(laco.waitForFinished(120000));
  ASSERT_EQ(laco.exitCode(), 0) << laco.readAllStandardError().toStdString();

  InteligenciaProjeto s(suporte.path());
  // The spy is attached before the mapping starts. The wait below sees only signals still to come,
  // so the count is looked at first in case the signal has already arrived.
  QSignalSpy contada(&s, &InteligenciaProjeto::atividadeAtualizada);
  const std::optional<MapaDoProjeto> m = rodar(s.mapear(r));
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->atividadeGit.isEmpty());
  ASSERT_TRUE(contada.count() > 0 || contada.wait(20000));
  const std::optional<MapaDoProjeto> depois = rodar(s.mapear(r));
  ASSERT_TRUE(depois);
  EXPECT_EQ(depois->atividadeGit, (QList<std::pair<QString, qint64>>{{QStringLiteral("a.txt"), 120}}));

  InteligenciaProjeto outro(suporte.path());
  // Even with a.txt reported as changed, the new service must return the stored activity with its
  // first map, without waiting for a new count.
  outro.invalidar(r, QStringLiteral("a.txt"));
  const std::optional<MapaDoProjeto> relido = rodar(outro.mapear(r));
  ASSERT_TRUE(relido);
  EXPECT_EQ(relido->atividadeGit, depois->atividadeGit);
}
