#include "banco_apoio.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

namespace {

class Backups : public ComBanco {
protected:
  void antigo(const QString &nome, qint64 horas) {
    QDir().mkpath(pastaBackups());
    const QString c = QDir(pastaBackups()).filePath(nome);
    {
      SQLite::Database b(u8(c), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      b.exec("CREATE TABLE x (a)");
    }
    QFile f(c);
    f.open(QIODevice::ReadWrite);
    f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-horas * 3600),
                  QFileDevice::FileModificationTime);
  }
};

} // namespace

TEST_F(Backups, OPrimeiroTimerTiraUmaCopiaVerificada) {
  TemposDoBanco t = temposCurtos();
  t.primeiroBackup = std::chrono::milliseconds(30);
  novoBanco(t);
  rodar(banco().db());
  const auto copiou = [&] { return !eventos(QStringLiteral("banco_backup_ok")).empty(); };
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
  antigo(QStringLiteral("velorin_qb-20260101-000000.db"), 5);
  rodar(banco().db());
  rodar(banco().backupOnline());
  rodar(banco().fechar());
  EXPECT_EQ(banco().backups(), QStringList{QStringLiteral("velorin_qb-20260101-000000.db")});
}

TEST_F(Backups, GuardaCincoEIgnoraOutrosArquivos) {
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
  const QString pasta = suporte(QStringLiteral("d'água"));
  Db db(pasta, temposCurtos());
  rodar(db.db());
  rodar(db.backupOnline());
  EXPECT_EQ(db.backups().size(), 1);
  rodar(db.fechar());
}

TEST_F(Backups, CopiaQueNaoPassaNaVerificacaoEApagada) {
  antigo(QStringLiteral("velorin_qb-20260101-000000.db"), 7);
  rodar(banco().db());
  banco().depoisDaCopia = [](const QString &c) {
    QFile f(c);
    f.open(QIODevice::ReadWrite);
    f.write(QByteArray(100, 'z'));
  };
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
  EXPECT_LE(QFileInfo(arquivo() + "-wal").size(), 0);
  EXPECT_TRUE(eventos(QStringLiteral("banco_falha_ao_fechar")).empty());
}
