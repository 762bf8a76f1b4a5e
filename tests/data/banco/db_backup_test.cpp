/*
 * Checks when backups are taken, which files count as backups, and that an interrupted or failed
 * copy never stands in for a good one. Ages are simulated by changing file modification times, and
 * a hook on the Db lets a test spoil or count copies before they are accepted. One test runs this
 * same program again as a child process and kills it in the middle of a copy. The last tests cover
 * a main file cut to zero bytes, with and without a backup to return to.
 */
#include "banco_apoio.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <sqlite3.h>

namespace {

class Backups : public ComBanco {
protected:
  // A backup of an empty database, `horas` old.
  void antigo(const QString &nome, qint64 horas) {
    // The connection is closed at the end of the inner block, before the age is set, so that no
    // later write by SQLite renews the modification time.
    QDir().mkpath(pastaBackups());
    {
      SQLite::Database b(u8(QDir(pastaBackups()).filePath(nome)), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      esquema::instalar(b);
    }
    envelhecer(nome, horas);
  }
  // Changes the modification time and leaves the name alone, so a file's age and the date in its
  // name are independent here. For horas = 7 the time moves back 25200 seconds. Qt needs the file
  // open to set it.
  void envelhecer(const QString &nome, qint64 horas) {
    QFile f(QDir(pastaBackups()).filePath(nome));
    f.open(QIODevice::ReadWrite);
    f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-horas * 3600),
                  QFileDevice::FileModificationTime);
  }
};

} // namespace

TEST_F(Backups, OPrimeiroTimerTiraUmaCopiaVerificada) {
  TemposDoBanco t = temposCurtos();
  // Brings the first backup forward to 30 ms. The period stays at 6 hours, so a second timed copy
  // cannot disturb the count of one event.
  t.primeiroBackup = std::chrono::milliseconds(30);
  novoBanco(t);
  rodar(banco().db());
  const auto copiou = [&] { return !eventos(QStringLiteral("banco_backup_ok")).empty(); };
  // qWaitFor keeps the event loop running between checks, which lets the backup timer fire.
  ASSERT_TRUE(QTest::qWaitFor(copiou, 30000));
  const auto ok = eventos(QStringLiteral("banco_backup_ok"));
  ASSERT_EQ(ok.size(), 1u);
  const QStringList nomes = banco().backups();
  ASSERT_EQ(nomes.size(), 1);
  EXPECT_TRUE(QRegularExpression("^velorin_qb-\\d{8}-\\d{6}\\.db$").match(nomes[0]).hasMatch());
  EXPECT_EQ(json::str(ok[0]["dados"], "arquivo"), nomes[0]);
  // The close within 6 hours takes none.
  rodar(banco().fechar());
  EXPECT_EQ(banco().backups().size(), 1);
}

TEST_F(Backups, CopiaRecenteDispensaOutra) {
  // Five hours is inside the six-hour window, so neither the explicit request nor the close adds a
  // copy, and the list still holds just this name.
  antigo(QStringLiteral("velorin_qb-20260101-000000.db"), 5);
  rodar(banco().db());
  rodar(banco().backupOnline());
  rodar(banco().fechar());
  EXPECT_EQ(banco().backups(), QStringList{QStringLiteral("velorin_qb-20260101-000000.db")});
}

TEST_F(Backups, GuardaCincoEIgnoraOutrosArquivos) {
  // Seven old copies between 11 and 17 hours old. None is recent, so a new one is taken, making
  // eight, and three must go to leave five.
  for (int i = 1; i <= 7; ++i)
    antigo(QStringLiteral("velorin_qb-2026010%1-000000.db").arg(i), 10 + i);
  QFile(QDir(pastaBackups()).filePath(QStringLiteral("notas.txt"))).open(QIODevice::WriteOnly);
  rodar(banco().db());
  rodar(banco().backupOnline());
  const QStringList nomes = banco().backups();
  ASSERT_EQ(nomes.size(), 5);
  EXPECT_EQ(nomes.last(), QStringLiteral("velorin_qb-20260104-000000.db"));
  EXPECT_TRUE(QFileInfo::exists(QDir(pastaBackups()).filePath(QStringLiteral("notas.txt"))));
}

TEST_F(Backups, CaminhoComAspasSimples) {
  // A copy's path becomes part of an SQL statement, where a bare apostrophe would end the string
  // literal. This test uses its own Db because the folder differs from the fixture's, and so
  // closes it itself.
  const QString pasta = suporte(QStringLiteral("d'água"));
  Db db(pasta, temposCurtos());
  rodar(db.db());
  rodar(db.backupOnline());
  EXPECT_EQ(db.backups().size(), 1);
  rodar(db.fechar());
}

TEST_F(Backups, CopiaQueNaoPassaNaVerificacaoEApagada) {
  // Seven hours old, so that a new copy is due and the hook below gets to run.
  antigo(QStringLiteral("velorin_qb-20260101-000000.db"), 7);
  rodar(banco().db());
  // The hook receives the finished copy before it is verified. Overwriting the first 100 bytes
  // destroys the SQLite header, so verification has to fail.
  banco().depoisDaCopia = [](const QString &c) {
    QFile f(c);
    f.open(QIODevice::ReadWrite);
    f.write(QByteArray(100, 'z'));
  };
  // The failure does not reach the caller: rodar returns normally, and the error is logged under
  // the event name passed in. The spoiled copy is gone and the older backup stays.
  rodar(banco().executarBackupSeguro(QStringLiteral("banco_backup_periodico_falhou")));
  EXPECT_EQ(banco().backups(), QStringList{QStringLiteral("velorin_qb-20260101-000000.db")});
  const auto falhas = eventos(QStringLiteral("banco_backup_periodico_falhou"));
  ASSERT_EQ(falhas.size(), 1u);
  EXPECT_EQ(json::str(falhas[0], "nivel"), "erro");
  EXPECT_TRUE(eventos(QStringLiteral("banco_backup_ok")).empty());
}

TEST_F(Backups, DoisPedidosAoMesmoTempoFazemUmaCopia) {
  rodar(banco().db());
  int copias = 0;
  banco().depoisDaCopia = [&](const QString &) { ++copias; };
  // The second request arrives before the first has been awaited. Both must complete, yet the hook
  // runs once, so they share one copy even though their failure events differ.
  QFuture<void> a = banco().executarBackupSeguro(QStringLiteral("banco_backup_inicial_falhou"));
  QFuture<void> b = banco().executarBackupSeguro(QStringLiteral("banco_backup_periodico_falhou"));
  rodar(a);
  rodar(b);
  EXPECT_EQ(copias, 1);
  EXPECT_EQ(banco().backups().size(), 1);
}

TEST_F(Backups, FecharTiraCopiaEEsvaziaOWal) {
  rodar(banco().db());
  rodar(banco().fechar());
  EXPECT_EQ(banco().backups().size(), 1);
  // QFileInfo reports size 0 for a missing file too, so both a removed and an emptied WAL pass.
  EXPECT_LE(QFileInfo(arquivo() + "-wal").size(), 0);
  EXPECT_TRUE(eventos(QStringLiteral("banco_falha_ao_fechar")).empty());
}

TEST_F(Backups, CopiaVaziaOuCortadaNaoContaNemVolta) {
  // A real copy 7 hours old, then, newer, what an interrupted copy of an
  // older build left under the final name: an empty file and a cut one.
  rodar(banco().db());
  rodar(banco().upsertConversation(Conversation{.id = QStringLiteral("c1"), .title = QStringLiteral("Plano")}));
  rodar(banco().backupOnline());
  const QString boa = QDir(pastaBackups()).filePath(banco().backups().value(0));
  // An old date in the name keeps it apart from the copy taken later, which is named after the
  // current time.
  QFile::rename(boa, QDir(pastaBackups()).filePath(QStringLiteral("velorin_qb-20200101-000000.db")));
  // Renaming keeps the modification time, so without this the copy would still count as recent and
  // no new one would be taken.
  envelhecer(QStringLiteral("velorin_qb-20200101-000000.db"), 7);
  QFile::copy(QDir(pastaBackups()).filePath(QStringLiteral("velorin_qb-20200101-000000.db")),
              QDir(pastaBackups()).filePath(QStringLiteral("velorin_qb-20200102-000000.db")));
  {
    QFile cortada(QDir(pastaBackups()).filePath(QStringLiteral("velorin_qb-20200102-000000.db")));
    // Keeps the first 4096 bytes, header included, and drops the rest. The file still looks like a
    // database at its start, so checking the header alone would not expose it.
    ASSERT_TRUE(cortada.resize(4096));
    QFile(QDir(pastaBackups()).filePath(QStringLiteral("velorin_qb-20200103-000000.db"))).open(QIODevice::WriteOnly);
  }
  // Neither counts as the newest copy: a real one is taken now.
  rodar(banco().backupOnline());
  const QStringList nomes = banco().backups();
  // Two names remain listed: the copy just taken and the real old one. The empty file and the cut
  // one are not listed.
  ASSERT_EQ(nomes.size(), 2);
  EXPECT_NE(nomes[0], QStringLiteral("velorin_qb-20200103-000000.db"));
  EXPECT_EQ(nomes[1], QStringLiteral("velorin_qb-20200101-000000.db"));
}

namespace {

// The program's side of a backup killed halfway: the test program run again
// as a child, copying the database of the given folder with a progress
// handler that, once the copy is under way, marks a file and stops there for
// good, waiting for the SIGKILL.
class BancoQueParaNaCopia : public Db {
public:
  using Db::Db;
  // Call it once the database is open and before the backup. The handler is set on the Db's own
  // connection, the one that will write the copy, and SQLite then calls it about every 100 virtual
  // machine steps.
  void pararNaCopia(const QString &pastaDeBackups, const QString &marca) {
    _pasta = pastaDeBackups;
    _marca = marca;
    rodar(aguardar(naConexao([this](SQLite::Database &c) {
      sqlite3_progress_handler(c.getHandle(), 100, &BancoQueParaNaCopia::progresso, this);
    })));
  }

private:
  // Returning 0 lets the statement go on. Once the second file exists the handler never returns,
  // which holds the connection in the middle of the copy.
  static int progresso(void *p) {
    auto *eu = static_cast<BancoQueParaNaCopia *>(p);
    // The folder held the one old copy; a second file is the copy being written.
    if (QDir(eu->_pasta).entryList(QDir::Files).size() < 2) return 0;
    // The marker tells the parent process that the copy has begun and can be interrupted.
    QFile(eu->_marca).open(QIODevice::WriteOnly);
    for (;;) QThread::sleep(1);
  }
  QString _pasta, _marca;
};

} // namespace

// Does its work when the parent names a folder through the environment; in an ordinary run it is
// skipped.
TEST(BackupInterrompido, Filho) {
  const QString pasta = qEnvironmentVariable("VEXORA_BACKUP_FILHO");
  if (pasta.isEmpty()) GTEST_SKIP() << "only as the child of MortoNoMeioDaCopia";
  Pastas p;
  p.suporte = pasta;
  p.temporaria = p.home = pasta;
  // Set before the Db is created, so that the child works in the parent's folders.
  Pastas::definir(p);
  BancoQueParaNaCopia db(pasta);
  rodar(aguardar(db.db()));
  db.pararNaCopia(db.pastaDeBackups(), QDir(pasta).filePath(QStringLiteral("copiando")));
  rodar(db.backupOnline());
  ADD_FAILURE() << "the copy should have stopped";
}

TEST_F(Backups, MortoNoMeioDaCopiaNuncaDeixaHistoricoVazio) {
  // A history of 300 conversations and one complete copy of it, 7 hours old.
  rodar(banco().db());
  for (int i = 0; i < 300; ++i)
    rodar(banco().upsertConversation(
        Conversation{.id = QStringLiteral("c%1").arg(i), .title = QString(500, QLatin1Char('t'))}));
  // No backup exists yet, so closing takes one. That is the single file checked and renamed below.
  rodar(banco().fechar());
  _db.reset();
  ASSERT_EQ(QDir(pastaBackups()).entryList(QDir::Files).size(), 1);
  const QString velha = QDir(pastaBackups()).filePath(QStringLiteral("velorin_qb-20200101-000000.db"));
  QFile::rename(QDir(pastaBackups()).filePath(QDir(pastaBackups()).entryList(QDir::Files)[0]), velha);
  // Makes the copy old enough for the child's backup request to start a new one.
  envelhecer(QStringLiteral("velorin_qb-20200101-000000.db"), 7);

  // The program is killed while VACUUM INTO writes the next copy.
  QProcess filho;
  QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
  amb.insert(QStringLiteral("VEXORA_BACKUP_FILHO"), pastas.suporte);
  filho.setProcessEnvironment(amb);
  filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=BackupInterrompido.Filho")});
  ASSERT_TRUE(filho.waitForStarted(10000));
  // Killing before the marker appears could hit the child during startup, with no copy begun.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(suporte(QStringLiteral("copiando"))); }, 60000))
      << filho.readAllStandardOutput().toStdString();
  filho.kill();  // SIGKILL
  ASSERT_TRUE(filho.waitForFinished(10000));
  // The unfinished copy sits under a "parcial-" name, not a backup name, so backups() does not
  // list it.
  EXPECT_FALSE(QDir(pastaBackups()).entryList({QStringLiteral("parcial-*")}, QDir::Files).isEmpty());

  // What the kill left is no backup: the next start takes a real copy.
  novoBanco();
  rodar(banco().db());
  EXPECT_EQ(banco().backups(), QStringList{QStringLiteral("velorin_qb-20200101-000000.db")});
  rodar(banco().backupOnline());
  EXPECT_EQ(banco().backups().size(), 2);
  EXPECT_TRUE(QDir(pastaBackups()).entryList({QStringLiteral("parcial-*")}, QDir::Files).isEmpty());
  // Added after the newest copy, and the close below takes no other because that copy is recent.
  // The restored database therefore holds 300 conversations, not 301.
  rodar(banco().upsertConversation(Conversation{.id = QStringLiteral("depois")}));
  rodar(banco().fechar());
  _db.reset();

  // The database is damaged: the newest complete copy comes back, whole.
  {
    QFile f(arquivo());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(QByteArray(4096, '\xA5'));
  }
  novoBanco();
  rodar(banco().db());
  EXPECT_EQ(abrirDireto()->execAndGet("SELECT COUNT(*) FROM conversations").getInt(), 300);
  EXPECT_EQ(eventos(QStringLiteral("banco_restaurado")).size(), 1u);
}

TEST_F(Backups, ArquivoPrincipalVazioComBackupBomEDano) {
  rodar(banco().db());
  rodar(banco().upsertConversation(Conversation{.id = QStringLiteral("c1"), .title = QStringLiteral("Plano")}));
  rodar(banco().fechar());
  _db.reset();
  // backups() goes through banco(), which creates a fresh Db after the reset.
  ASSERT_EQ(banco().backups().size(), 1);
  // The main file cut to nothing, as a full disk or a crash can leave it.
  QFile::resize(arquivo(), 0);
  // Leaves nothing of the old database beside the empty file, so the content can only come from
  // the backup.
  QFile::remove(arquivo() + QStringLiteral("-wal"));
  novoBanco();
  // No explicit open comes first: the query itself opens the database, and the restore happens on
  // the way.
  const auto c = rodar(banco().getConversation(QStringLiteral("c1")));
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->title, QStringLiteral("Plano"));
  EXPECT_EQ(eventos(QStringLiteral("banco_restaurado")).size(), 1u);
}

// SQLite treats a zero-byte file as a new database. With no backup to prefer, opening it must
// succeed and must not be logged as corruption.
TEST_F(Backups, ArquivoPrincipalVazioSemBackupAbreComoNovo) {
  QFile(arquivo()).open(QIODevice::WriteOnly);
  rodar(banco().db());
  EXPECT_FALSE(rodar(banco().conversationExists(QStringLiteral("c1"))));
  EXPECT_TRUE(eventos(QStringLiteral("banco_corrompido_sem_backup")).empty());
}
