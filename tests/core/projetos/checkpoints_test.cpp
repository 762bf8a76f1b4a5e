// The undo store of turns: what is recorded, its limits and pruning, and
// review, restore, hunk restore and accept over real files.
#include "apoio.h"
#include "core/projetos/checkpoints.h"
#include "data/base/erros.h"
#include "support/rodar.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>

namespace {

// Plays the part of a turn that edits files, then checks what the checkpoint store recorded and
// what it puts back. Each change goes through one sequence: keep the old bytes, alter the real
// file, record the new bytes or the absence. The turn's checkpoint is carried in turno from one
// call to the next, and the review, restore and accept calls update its entries and state in
// place. The free helpers run git and reduce a folder to one digest, so that before and after can
// be compared.
class Turnos : public ComPermissoes {
protected:
  // The base runs first, since the folders and permission hooks used here depend on it.
  void SetUp() override {
    ComPermissoes::SetUp();
    cps = std::make_unique<Checkpoints>(suporte(QStringLiteral("checkpoints")));
    pasta = temporaria(QStringLiteral("proj"));
    QDir().mkpath(pasta);
  }
  // Records a change of the turn as the file tools do.
  void mudar(const QString &rel, const std::optional<QByteArray> &depois) {
    // Bytes and existence are both read before the file is touched. A missing file and an empty
    // one both read as empty bytes, so existia is what tells them apart.
    const QString c = pasta + QLatin1Char('/') + rel;
    const QByteArray antes = lerArquivo(c);
    const bool existia = QFileInfo::exists(c);
    // The first call gets an empty optional and starts the checkpoint; later ones extend it. The
    // result must be stored back, because the calls below dereference turno.
    turno = rodar(cps->guardarAntes(turno, antes, c, existia, QStringLiteral("msg-1")));
    if (depois) {
      escrever(c, *depois);
      cps->guardarDepois(*turno, c, *depois);
    } else {
      QFile::remove(c);
      cps->guardarAusenciaDepois(*turno, c);
    }
  }
  QString caminho(const QString &rel) const { return pasta + QLatin1Char('/') + rel; }
  std::unique_ptr<Checkpoints> cps;
  std::optional<CheckpointDoTurno> turno;
  QString pasta;
};

// Returns standard output alone, so a git that fails or does not start within the wait gives an
// empty or partial string and no error.
QString git(const QString &pasta, const QStringList &args) {
  QProcess p;
  p.setWorkingDirectory(pasta);
  p.start(QStringLiteral("git"), args);
  p.waitForFinished(20000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The path is hashed along with the bytes, so a rename or a lost empty file changes the digest
// too. The list is sorted because the iterator promises no order.
QByteArray digestoDaPasta(const QString &pasta) {
  QCryptographicHash h(QCryptographicHash::Sha256);
  QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  QStringList arquivos;
  while (it.hasNext()) {
    const QString a = it.next();
    // For a project folder the repository's own files are left out; when the folder given is the
    // objects folder itself, they are what is being measured and stay in.
    if (!pasta.endsWith(QLatin1String("objects")) && a.contains(QLatin1String("/.git/"))) continue;
    arquivos << a;
  }
  arquivos.sort();
  for (const QString &a : arquivos) {
    QFile f(a);
    f.open(QIODevice::ReadOnly);
    h.addData(a.toUtf8());
    h.addData(f.readAll());
  }
  return h.result().toHex();
}

} // namespace

TEST_F(Turnos, GravaAntesUmaVezEConfereOLimite) {
  escrever(caminho(QStringLiteral("a.txt")), "v1");
  mudar(QStringLiteral("a.txt"), QByteArray("v2"));
  mudar(QStringLiteral("a.txt"), QByteArray("v3"));
  mudar(QStringLiteral("novo.txt"), QByteArray("n"));
  escrever(caminho(QStringLiteral("vai.txt")), "x");
  mudar(QStringLiteral("vai.txt"), std::nullopt);
  escrever(caminho(QStringLiteral("igual.txt")), "same");
  mudar(QStringLiteral("igual.txt"), QByteArray("same"));
  // Five changes give four entries, because a.txt was changed twice: its entry keeps the first
  // "before" (v1) and the last "after" (v3). The order is a.txt, novo.txt, vai.txt, igual.txt.
  ASSERT_EQ(turno->arquivos.size(), 4);
  const ArquivoDoCheckpoint &a = turno->arquivos[0];
  EXPECT_EQ(a.hashAntes, Checkpoints::_hash("v1"));
  EXPECT_EQ(a.hashDepois, Checkpoints::_hash("v3"));
  EXPECT_EQ(lerArquivo(cps->raiz() + QLatin1Char('/') + a.referencia), QByteArray("v1"));
  // A file the turn created has nothing to go back to: its earlier hash is empty and no copy is
  // stored.
  EXPECT_FALSE(turno->arquivos[1].existia);
  EXPECT_TRUE(turno->arquivos[1].hashAntes.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(cps->raiz() + QLatin1Char('/') + turno->arquivos[1].referencia));
  // A dash in the later hash marks a file the turn deleted, and it counts as a change.
  EXPECT_EQ(turno->arquivos[2].hashDepois, QStringLiteral("-"));
  EXPECT_TRUE(turno->arquivos[2].foiAlterado());
  EXPECT_FALSE(turno->arquivos[3].foiAlterado());
  const Json j = turno->arquivos[1].toJson();
  EXPECT_FALSE(j.contains("caminho_destino") || j.contains("revisao") || j.contains("erro"));

  // 8388608 bytes is exactly 8 MiB and still accepted; one byte more is refused. The bytes are
  // passed in, so g1 and g2 need not exist on disk.
  EXPECT_NO_THROW(rodar(cps->guardarAntes(turno, QByteArray(8388608, 'a'), caminho(QStringLiteral("g1")), true,
                                          QStringLiteral("msg-1"))));
  try {
    rodar(cps->guardarAntes(turno, QByteArray(8388609, 'a'), caminho(QStringLiteral("g2")), true, QStringLiteral("msg-1")));
    FAIL();
  } catch (const ErroDeEstado &e) {
    EXPECT_EQ(e.texto(), QStringLiteral("O arquivo tem 8388609 bytes e passa do limite seguro de 8388608 bytes para desfazer. "
                                        "Nada foi alterado."));
  }
}

TEST_F(Turnos, PodaDeixaQuarentaMenosATurnoAtual) {
  QDir().mkpath(cps->raiz());
  for (int i = 0; i < 40; ++i) QDir().mkpath(cps->raiz() + QStringLiteral("/velho%1").arg(i, 2, 10, QLatin1Char('0')));
  // The 40 old folders plus this new turn make 41, so one has to go, and it must not be the turn
  // being recorded.
  rodar(cps->guardarAntes(std::nullopt, "x", caminho(QStringLiteral("a")), true, QStringLiteral("t")));
  const QStringList restam = QDir(cps->raiz()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  EXPECT_EQ(restam.size(), 40);
  EXPECT_TRUE(restam.contains(Checkpoints::_chave(QStringLiteral("t"))));
}

TEST_F(Turnos, DesfazerOTurnoDevolveOsBytesEmPastaComGitSemTocarNoRepositorio) {
  for (bool comGit : {true, false}) {
    SCOPED_TRACE(comGit);
    QDir(pasta).removeRecursively();
    QDir().mkpath(pasta);
    // The second pass needs a checkpoint of its own; otherwise its changes would join the turn
    // already restored in the first.
    turno.reset();
    escrever(caminho(QStringLiteral("a.txt")), "um\ndois\ntres\n");
    escrever(caminho(QStringLiteral("b.txt")), "b\n");
    if (comGit) {
      git(pasta, {"init", "-q"});
      git(pasta, {"-c", "user.email=t@t", "-c", "user.name=t", "add", "."});
      git(pasta, {"-c", "user.email=t@t", "-c", "user.name=t", "commit", "-qm", "base"});
    }
    const QString statusAntes = git(pasta, {"status", "--porcelain"});
    // Index entries, refs and objects; git status refreshes the index file's
    // stat cache, which is not its content.
    auto repositorio = [&]() -> QString {
      return git(pasta, {"ls-files", "-s"}) + git(pasta, {"show-ref", "--head"}) +
             QString::fromLatin1(digestoDaPasta(pasta + QStringLiteral("/.git/objects")));
    };
    const QString gitAntes = comGit ? repositorio() : QString();
    const QByteArray antes = digestoDaPasta(pasta);
    mudar(QStringLiteral("a.txt"), QByteArray("um\nDOIS\ntres\n"));
    mudar(QStringLiteral("b.txt"), std::nullopt);
    mudar(QStringLiteral("c.txt"), QByteArray("novo\n"));
    const ResultadoDeRestauracao r = rodar(cps->restaurar(*turno, Acesso{}));
    EXPECT_TRUE(r.concluiu());
    // The three are one file rewritten, one brought back and one removed, since undoing the
    // creation of c.txt means deleting it.
    EXPECT_EQ(r.restaurados.size(), 3);
    EXPECT_EQ(turno->estado, QStringLiteral("restaurado"));
    EXPECT_FALSE(turno->podeDesfazer());
    EXPECT_EQ(digestoDaPasta(pasta), antes);
    if (comGit) {
      EXPECT_EQ(git(pasta, {"status", "--porcelain"}), statusAntes);
      EXPECT_EQ(repositorio(), gitAntes);
    }
    // Restoring again finds nothing left to do and reports no file.
    EXPECT_TRUE(rodar(cps->restaurar(*turno, Acesso{})).restaurados.isEmpty());
  }
}

TEST_F(Turnos, ConflitoExpiradoEAdulteradoNaoSobrescrevem) {
  escrever(caminho(QStringLiteral("a.txt")), "a\n");
  escrever(caminho(QStringLiteral("b.txt")), "b\n");
  mudar(QStringLiteral("a.txt"), QByteArray("a2\n"));
  mudar(QStringLiteral("b.txt"), QByteArray("b2\n"));
  // The disk no longer holds the "b2" the turn left, which is how a later edit is recognised.
  escrever(caminho(QStringLiteral("b.txt")), "da pessoa\n");
  ResultadoDeRestauracao r = rodar(cps->restaurar(*turno, Acesso{}));
  EXPECT_EQ(r.conflitos, QStringList{caminho(QStringLiteral("b.txt"))});
  EXPECT_EQ(turno->estado, QStringLiteral("conflito"));
  // One conflict holds back the whole restore: a.txt could have been undone but keeps the turn's
  // bytes.
  EXPECT_EQ(lerArquivo(caminho(QStringLiteral("a.txt"))), QByteArray("a2\n"));
  EXPECT_EQ(lerArquivo(caminho(QStringLiteral("b.txt"))), QByteArray("da pessoa\n"));
  EXPECT_EQ(turno->arquivos[1].erro, QStringLiteral("O arquivo mudou depois deste turno."));

  // The stored copy altered, then gone.
  const QString copia = cps->raiz() + QLatin1Char('/') + turno->arquivos[0].referencia;
  // The stored copy no longer matches its recorded hash. The review still returns, marked as
  // binary and changed, with a notice in place of the old text.
  escrever(copia, "adulterado");
  ArquivoParaRevisao rev = rodar(cps->revisar(turno->arquivos[0], Acesso{}));
  EXPECT_TRUE(rev.binario && rev.mudou);
  EXPECT_EQ(rev.aviso, QStringLiteral("O conteúdo anterior não passou na conferência."));
  QFile::remove(copia);
  // The set limits the restore to a.txt, so the conflict in b.txt does not stand in the way. With
  // the copy gone this ends as a failure and the file stays as it was.
  r = rodar(cps->restaurar(*turno, Acesso{}, QSet<QString>{caminho(QStringLiteral("a.txt"))}));
  EXPECT_EQ(r.falhas, QStringList{caminho(QStringLiteral("a.txt")) + QStringLiteral(": O conteúdo anterior expirou neste aparelho.")});
  EXPECT_EQ(turno->estado, QStringLiteral("parcial"));
  EXPECT_EQ(lerArquivo(caminho(QStringLiteral("a.txt"))), QByteArray("a2\n"));
}

TEST_F(Turnos, HunkPorHunkAteORejeitarEArquivoNovoSome) {
  QStringList l;
  for (int i = 1; i <= 30; ++i) l << QStringLiteral("linha %1").arg(i);
  const QByteArray original = (l.join('\n') + '\n').toUtf8();
  escrever(caminho(QStringLiteral("a.txt")), original);
  QStringList m = l;
  m[1] = QStringLiteral("mudou 2");
  m[25] = QStringLiteral("mudou 26");
  mudar(QStringLiteral("a.txt"), (m.join('\n') + '\n').toUtf8());
  ArquivoDoCheckpoint &a = turno->arquivos[0];
  // The later hunk goes first, so the one left is number 0 however the hunks are counted
  // afterwards. The file is "parcial" until both are undone, and the turn stays "ativo".
  ResultadoDeRestauracao r = rodar(cps->restaurarHunk(*turno, a, 1, Acesso{}));
  EXPECT_TRUE(r.concluiu());
  EXPECT_EQ(a.revisao, QStringLiteral("parcial"));
  EXPECT_EQ(turno->estado, QStringLiteral("ativo"));
  r = rodar(cps->restaurarHunk(*turno, a, 0, Acesso{}));
  EXPECT_TRUE(r.concluiu());
  EXPECT_EQ(a.revisao, QStringLiteral("rejeitada"));
  EXPECT_TRUE(a.restaurado);
  EXPECT_EQ(lerArquivo(caminho(QStringLiteral("a.txt"))), original);
  EXPECT_EQ(turno->estado, QStringLiteral("restaurado"));

  mudar(QStringLiteral("novo.txt"), QByteArray("x\ny\n"));
  // The mudar call above reassigned turno, so the entry is looked up again and the reference a is
  // no longer used. Undoing the single hunk of a created file removes it instead of leaving it
  // empty.
  r = rodar(cps->restaurarHunk(*turno, turno->arquivos[1], 0, Acesso{}));
  EXPECT_TRUE(r.concluiu());
  EXPECT_FALSE(QFileInfo::exists(caminho(QStringLiteral("novo.txt"))));

  // The explicit length keeps the NUL and what follows it; without it the array would stop at "a".
  escrever(caminho(QStringLiteral("bin")), QByteArray("a\0b", 3));
  mudar(QStringLiteral("bin"), QByteArray("c\0d", 3));
  r = rodar(cps->restaurarHunk(*turno, turno->arquivos[2], 0, Acesso{}));
  EXPECT_EQ(r.falhas, QStringList{caminho(QStringLiteral("bin")) + QStringLiteral(": arquivo binário não aceita hunk.")});
}

TEST_F(Turnos, AceitarRecusaArquivoMudadoEDestinoComEdicaoDaPessoa) {
  escrever(caminho(QStringLiteral("area/a.txt")), "antes\n");
  escrever(caminho(QStringLiteral("real/a.txt")), "antes\n");
  mudar(QStringLiteral("area/a.txt"), QByteArray("depois\n"));
  ArquivoDoCheckpoint &a = turno->arquivos[0];
  // The turn worked on a copy under area, and accepting carries the result to this other path.
  a.caminhoDestino = caminho(QStringLiteral("real/a.txt"));
  // The person edited the real file meanwhile: it is not overwritten.
  escrever(caminho(QStringLiteral("real/a.txt")), "da pessoa\n");
  EXPECT_THROW(rodar(cps->aceitar(a, Acesso{})), std::exception);
  EXPECT_EQ(lerArquivo(caminho(QStringLiteral("real/a.txt"))), QByteArray("da pessoa\n"));
  // With the destination back to the bytes from before the turn, the same call goes through; that
  // match is its condition for writing.
  escrever(caminho(QStringLiteral("real/a.txt")), "antes\n");
  EXPECT_EQ(rodar(cps->aceitar(a, Acesso{})), caminho(QStringLiteral("real/a.txt")));
  EXPECT_EQ(lerArquivo(caminho(QStringLiteral("real/a.txt"))), QByteArray("depois\n"));
  EXPECT_TRUE(a.caminhoDestino.isEmpty());
  EXPECT_EQ(a.revisao, QStringLiteral("aceita"));
  // After acceptance the entry answers for the real file: area/a.txt is untouched here, yet this
  // edit is enough to have the next accept refused.
  escrever(caminho(QStringLiteral("real/a.txt")), "outra\n");
  try {
    rodar(cps->aceitar(a, Acesso{}));
    FAIL();
  } catch (const std::exception &e) {
    EXPECT_EQ(QString::fromStdString(e.what()), QStringLiteral("O arquivo mudou depois deste turno. Revise novamente."));
  }
}
