/*
 * Checks how opening the database reacts to a healthy, damaged, locked or unopenable file. The
 * tests prepare the file on disk with the Db closed, open it through the fixture, then compare
 * file bytes, row counts and logged events. The rule they share is that a backup replaces the file
 * only on real damage, and that the damaged file is kept aside. A second sqlite3 process provides
 * genuine locks, which a connection inside the test process would not reproduce as faithfully.
 */
#include "banco_apoio.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <SQLiteCpp/Statement.h>

namespace {

class Abertura : public ComBanco {
protected:
  // A healthy database with some rows, closed.
  void criarBancoComLinhas(int n = 300) {
    // The Db creates the schema itself, so the rows go into a real database. Closing also takes a
    // backup, which is why the backup folder is removed below: each test starts with the backups
    // it writes itself.
    novoBanco();
    rodar(banco().db());
    rodar(banco().fechar());
    _db.reset();
    QDir(pastaBackups()).removeRecursively();
    auto c = abrirDireto(true);
    c->exec("BEGIN");
    // With the default of 300 rows the titles alone take 300 * 200 = 60000 bytes, so the damage
    // tests can overwrite 4096 bytes at offset 12288 and still land inside the file.
    for (int i = 0; i < n; ++i)
      c->exec("INSERT INTO conversations (id, title, created_at, updated_at) VALUES ('c" +
              std::to_string(i) + "', '" + std::string(200, 'x') + "', 1, 1)");
    c->exec("COMMIT");
    // Moves everything from the WAL into the main file and empties the WAL. Otherwise the rows
    // could still be in the WAL, and overwriting or comparing the main file would say little.
    c->exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }

  // A backup file that holds `n` conversations.
  QString escreverBackup(const QString &nome, int n) {
    QDir().mkpath(pastaBackups());
    const QString caminho = QDir(pastaBackups()).filePath(nome);
    {
      auto c = abrirDireto();
      // VACUUM INTO writes a complete copy without touching the source, so the main file can be
      // opened read-only here. The target must not already hold data.
      c->exec("VACUUM INTO '" + u8(caminho) + "'");
    }
    SQLite::Database b(u8(caminho), SQLite::OPEN_READWRITE);
    // Rows were inserted in order into a fresh table, so rowids start at 1 and n = 10 leaves ten
    // conversations. Different counts per file later show which one was restored.
    b.exec("DELETE FROM conversations WHERE rowid > " + std::to_string(n));
    return caminho;
  }

  // Overwrites bytes in place. ReadWrite keeps the rest of the file, where WriteOnly alone would
  // truncate it.
  static void estragar(const QString &caminho, qint64 posicao, qint64 tamanho) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(posicao);
    f.write(QByteArray(tamanho, '\xA5'));
  }

  static QByteArray conteudo(const QString &caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // Also matches the companions kept beside a preserved file, such as names ending in "-wal".
  QStringList problemas() const {
    return QDir(pastas.suporte).entryList({QStringLiteral("velorin_qb.db.problem-*")}, QDir::Files);
  }

  int conversas() {
    auto c = abrirDireto();
    return c->execAndGet("SELECT COUNT(*) FROM conversations").getInt();
  }
};

// sqlite3 in a second process holding the file's write lock until released.
class OutroProcesso {
public:
  explicit OutroProcesso(const QString &arquivo) {
    _p.start(QStringLiteral("sqlite3"), {arquivo});
    EXPECT_TRUE(_p.waitForStarted(5000));
    _p.write("BEGIN EXCLUSIVE;\nSELECT 'travado';\n");
    QElapsedTimer t;
    t.start();
    // sqlite3 runs its input in order, so "travado" shows up after BEGIN EXCLUSIVE has been
    // executed. Returning earlier would let the test race against the lock.
    while (!_saida.contains("travado") && t.elapsed() < 5000) {
      _p.waitForReadyRead(100);
      _saida += _p.readAll();
    }
    EXPECT_TRUE(_saida.contains("travado")) << _saida.toStdString() << _p.readAllStandardError().toStdString();
  }
  // Can be called twice: tests release the lock early and the destructor calls it again. Closing
  // the write channel ends the input, so the process can finish.
  void soltar() {
    if (_solto) return;
    _solto = true;
    _p.write("COMMIT;\n.quit\n");
    _p.closeWriteChannel();
    _p.waitForFinished(5000);
  }
  ~OutroProcesso() { soltar(); }

private:
  QProcess _p;
  QByteArray _saida;
  bool _solto = false;
};

} // namespace

// Both requests are made before either is awaited, and they are awaited in reverse order, so
// neither may depend on the other being collected first.
TEST_F(Abertura, DuasOperacoesJuntasDividemUmaAbertura) {
  QFuture<void> a = banco().db();
  QFuture<void> b = banco().db();
  rodar(b);
  rodar(a);
  EXPECT_TRUE(banco().aberto());
}

TEST_F(Abertura, ArquivoDanificadoVoltaDoBackupBomMaisNovo) {
  criarBancoComLinhas();
  // A damaged file in two forms: a b-tree page and the header.
  for (const auto &[nome, pos] : {std::pair{"páginas", 4096 * 3}, std::pair{"cabeçalho", 0}}) {
    SCOPED_TRACE(nome);
    QFile::remove(arquivo());
    criarBancoComLinhas();
    escreverBackup(QStringLiteral("velorin_qb-20260101-000000.db"), 10);
    const QString ruim = escreverBackup(QStringLiteral("velorin_qb-20260102-000000.db"), 20);
    QFile(QDir(pastaBackups()).filePath(QStringLiteral("notas.txt"))).open(QIODevice::WriteOnly);
    // The newer backup is spoiled at its header, so the restore has to pass over it and use the
    // older one. A result of 10 conversations proves that, against 20 in the bad copy and 300 in
    // the original.
    estragar(ruim, 0, 100);
    estragar(arquivo(), pos, 4096);
    QFile(arquivo() + "-wal").open(QIODevice::WriteOnly);
    const QByteArray danificado = conteudo(arquivo());
    // Clears what the previous round preserved and logged, so that the counts below belong to this
    // round.
    for (const QString &p : problemas()) QFile::remove(suporte(p));
    QFile::remove(LogLocal::pasta() + "/vexora.jsonl");

    novoBanco();
    rodar(banco().db());
    rodar(banco().fechar());

    EXPECT_EQ(conversas(), 10);
    ASSERT_GE(problemas().size(), 2); // the file, its -wal and -shm
    // The main copy's name ends in digits, while its companions carry a further suffix, so the
    // pattern picks the main one.
    const QString copia = suporte(problemas().filter(QRegularExpression("problem-\\d+$")).value(0));
    EXPECT_EQ(conteudo(copia), danificado);
    EXPECT_TRUE(QFileInfo::exists(copia + "-wal"));
    const auto ev = eventos(QStringLiteral("banco_restaurado"));
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(json::str(ev[0], "nivel"), "aviso");
    EXPECT_EQ(json::str(ev[0]["dados"], "backup"), "velorin_qb-20260101-000000.db");
    EXPECT_EQ(json::str(ev[0]["dados"], "preservado"), QFileInfo(copia).fileName());
    EXPECT_FALSE(json::str(ev[0]["dados"], "erro").isEmpty());
    EXPECT_TRUE(QFileInfo::exists(QDir(pastaBackups()).filePath(QStringLiteral("notas.txt"))));
  }
}

TEST_F(Abertura, ArquivoDanificadoSemBackupFalhaENaoMexeNoArquivo) {
  criarBancoComLinhas();
  estragar(arquivo(), 4096 * 3, 4096);
  const QByteArray antes = conteudo(arquivo());
  novoBanco();
  EXPECT_THROW(rodar(banco().db()), ErroDeIntegridade);
  EXPECT_FALSE(banco().aberto());
  // The helper removed this folder, so the failed open must have created it again.
  EXPECT_TRUE(QFileInfo(pastaBackups()).isDir());
  EXPECT_EQ(eventos(QStringLiteral("banco_corrompido_sem_backup")).size(), 1u);
  EXPECT_EQ(conteudo(arquivo()), antes);
  EXPECT_TRUE(problemas().isEmpty());
  // The next operation tries the whole sequence again.
  EXPECT_THROW(rodar(banco().db()), ErroDeIntegridade);
  EXPECT_EQ(eventos(QStringLiteral("banco_corrompido_sem_backup")).size(), 2u);
  // Closing after a failed open closes and logs nothing.
  rodar(banco().fechar());
  EXPECT_TRUE(eventos(QStringLiteral("banco_falha_ao_fechar")).empty());
}

TEST_F(Abertura, TravaDeOutroProcessoFazAAberturaTentarDeNovo) {
  // A WAL file that needs an upgrade: the read-only check passes, the
  // upgrade's exclusive transaction meets the lock.
  {
    SQLite::Database c(u8(arquivo()), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    c.exec("PRAGMA journal_mode = WAL");
    esquema::criar(c);
    // One below the 15 expected at the end, so opening has to run the upgrade.
    c.exec("PRAGMA user_version = 14");
  }
  OutroProcesso outro(arquivo());
  Console console;
  QTimer vigia;
  // Holds the lock until the third attempt is announced. By then the second has been reported
  // exactly once, and a later attempt finds the file free.
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    if (console.contar(QStringLiteral("nova tentativa 3/6"))) outro.soltar();
  });
  vigia.start(5);
  rodar(banco().db());
  vigia.stop();
  EXPECT_EQ(console.contar(QStringLiteral("[banco] arquivo ocupado no arranque; nova tentativa 2/6")), 1);
  rodar(banco().fechar());
  EXPECT_EQ(abrirDireto()->execAndGet("PRAGMA user_version").getInt(), 15);
}

TEST_F(Abertura, OcupadoOuTravadoNuncaRestauraBackup) {
  criarBancoComLinhas(30);
  escreverBackup(QStringLiteral("velorin_qb-20260101-000000.db"), 5);
  {
    auto c = abrirDireto(true);
    // In WAL mode readers can pass an exclusive transaction. With a rollback journal the lock
    // stops them too, so even a read-only check runs into it.
    c->exec("PRAGMA journal_mode = DELETE");
  }
  const QByteArray antes = conteudo(arquivo());
  OutroProcesso outro(arquivo());
  novoBanco();
  try {
    rodar(banco().db());
    ADD_FAILURE() << "abriu apesar da trava";
  } catch (const SQLite::Exception &e) {
    // The low byte is SQLite's primary result code, 5 for busy and 6 for locked. An extended code
    // such as 261 reduces to 5.
    EXPECT_TRUE((e.getErrorCode() & 0xff) == 5 || (e.getErrorCode() & 0xff) == 6) << e.what();
  }
  // Must come before the row count below, which would otherwise meet the lock itself.
  outro.soltar();
  EXPECT_TRUE(problemas().isEmpty());
  EXPECT_TRUE(eventos(QStringLiteral("banco_restaurado")).empty());
  EXPECT_EQ(conteudo(arquivo()), antes);
  EXPECT_EQ(conversas(), 30);
}

TEST_F(Abertura, ArquivoQueNaoAbreNaoEConfundidoComDano) {
  criarBancoComLinhas(3);
  escreverBackup(QStringLiteral("velorin_qb-20260101-000000.db"), 1);
  // A path that cannot be opened as a file at all.
  QFile::remove(arquivo());
  // A directory in the file's place makes SQLite fail to open it, which says nothing about damage.
  // The good backup must stay unused and the directory untouched.
  QDir().mkpath(arquivo());
  novoBanco();
  EXPECT_THROW(rodar(banco().db()), SQLite::Exception);
  EXPECT_TRUE(problemas().isEmpty());
  EXPECT_TRUE(eventos(QStringLiteral("banco_restaurado")).empty());
  EXPECT_TRUE(QFileInfo(arquivo()).isDir());
}

// The counterpart of the damage tests: a healthy file opens without a restore event and without a
// preserved copy.
TEST_F(Abertura, BancoSaudavelNaoGeraLinhaDeIntegridade) {
  criarBancoComLinhas(3);
  novoBanco();
  rodar(banco().db());
  EXPECT_TRUE(eventos(QStringLiteral("banco_restaurado")).empty());
  EXPECT_TRUE(problemas().isEmpty());
}
