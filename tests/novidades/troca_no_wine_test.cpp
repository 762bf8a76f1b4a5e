// The generated batch files run by wine's cmd in folders whose paths hold a
// space, "100%", "'" and "&". Wine's robocopy and powershell are stubs (and
// its tasklist lists nothing, as for an ended program), so mingw-built
// stand-ins sit in the batch's folder, which cmd searches first; the program
// and the installer are stand-ins that note their start and switches. The
// batch's own last line, "(goto) 2>nul & del "%~f0"", deletes it on Windows
// but not under wine's cmd, which stops at the "(goto)": that line is
// checked as text.
#include "novidades/apoio.h"

#include "novidades/scripts_de_troca.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

QString noWindows(const QString &caminho) { return QStringLiteral("Z:") + QDir::toNativeSeparators(caminho).replace(QLatin1Char('/'), QLatin1Char('\\')); }

void gravar(const QString &caminho, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray ler(const QString &caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each stand-in of substitutos/copia.c, built once: its name and define.
QString substituto(const QString &nome, const QString &definicao) {
  static QTemporaryDir pasta;
  const QString exe = pasta.filePath(nome);
  if (!QFile::exists(exe))
    rodarPrograma(QStringLiteral("x86_64-w64-mingw32-gcc"),
                  {QStringLiteral("-municode"), QStringLiteral("-D") + definicao,
                   aoLadoDoTeste(VEXORA_SUBSTITUTOS) + QStringLiteral("/copia.c"), QStringLiteral("-o"), exe});
  return exe;
}

class TrocaNoWine : public ::testing::Test {
protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-gcc")).isEmpty())
      GTEST_SKIP() << "sem wine ou mingw-w64";
    raiz = QDir(tmp.path()).filePath(QStringLiteral("O'Brien & Co 100%"));
    dados = raiz + QStringLiteral("/dados");
    programa = raiz + QStringLiteral("/programa");
    QDir().mkpath(dados);
    QDir().mkpath(programa);
    // The running program notes that it started, beside itself.
    ASSERT_TRUE(QFile::copy(substituto(QStringLiteral("VexoraZade.exe"), QStringLiteral("PROGRAMA")),
                            programa + QStringLiteral("/VexoraZade.exe")));
    gravar(programa + QStringLiteral("/antigo.txt"), "v1");
    ASSERT_TRUE(QFile::copy(substituto(QStringLiteral("robocopy.exe"), QStringLiteral("COPIAR")),
                            dados + QStringLiteral("/robocopy.exe")));
    ASSERT_TRUE(QFile::copy(substituto(QStringLiteral("powershell.exe"), QStringLiteral("EXPANDIR")),
                            dados + QStringLiteral("/powershell.exe")));
    c.programa = noWindows(programa + QStringLiteral("/VexoraZade.exe"));
    c.pastaDoPrograma = noWindows(programa);
    c.novaPasta = noWindows(dados + QStringLiteral("/nova-11"));
    c.anterior = noWindows(dados + QStringLiteral("/anterior-10"));
    c.log = noWindows(dados + QStringLiteral("/atualizacao-ultima.log"));
    c.vbs = noWindows(dados + QStringLiteral("/atualizar.vbs"));
    c.bat = noWindows(dados + QStringLiteral("/atualizar.bat"));
    c.pid = 4242;
    gravar(dados + QStringLiteral("/atualizar.vbs"), scripts_de_troca::lancador(c.bat));
  }

  // Runs the batch file, and waits for it to end. From its own folder: a
  // command line that quotes the path is the launcher's, checked as text.
  QString rodar(const QByteArray &script, QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) {
    gravar(dados + QStringLiteral("/atualizar.bat"), script);
    env.insert(QStringLiteral("WINEPREFIX"), QDir::homePath() + QStringLiteral("/.cache/vexora/wine-atualizacao"));
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dados);
    p.start(QStringLiteral("wine"), {QStringLiteral("cmd"), QStringLiteral("/c"), QStringLiteral("atualizar.bat")});
    if (!p.waitForFinished(120000)) return QStringLiteral("tempo esgotado");
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
  }

  bool iniciou() {
    return QTest::qWaitFor([&] { return QFile::exists(programa + QStringLiteral("/VexoraZade.exe.iniciou")); }, 30000);
  }

  QTemporaryDir tmp;
  QString raiz, dados, programa;
  CaminhosDaTroca c;
};

} // namespace

TEST_F(TrocaNoWine, TrocaOsArquivosEReabre) {
  c.pacote = noWindows(dados + QStringLiteral("/velorin-qb-11.zip"));
  gravar(dados + QStringLiteral("/velorin-qb-11.zip"), "zip");
  gravar(tmp.path() + QStringLiteral("/novo/antigo.txt"), "v2");
  gravar(tmp.path() + QStringLiteral("/novo/novo.txt"), "novo");
  QDir().mkpath(dados + QStringLiteral("/nova-11"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PACOTE_EXPANDIDO"), noWindows(tmp.path() + QStringLiteral("/novo")));
  env.insert(QStringLiteral("DESTINO_EXPANDIDO"), c.novaPasta);
  const QString saida = rodar(scripts_de_troca::scriptTroca(c), env);
  ASSERT_TRUE(iniciou()) << saida.toStdString();
  EXPECT_EQ(ler(programa + QStringLiteral("/antigo.txt")), QByteArray("v2"));
  EXPECT_EQ(ler(programa + QStringLiteral("/novo.txt")), QByteArray("novo"));
  EXPECT_FALSE(QFile::exists(dados + QStringLiteral("/velorin-qb-11.zip")));
  EXPECT_FALSE(QFileInfo::exists(dados + QStringLiteral("/nova-11")));
  EXPECT_FALSE(QFileInfo::exists(dados + QStringLiteral("/anterior-10")));
  EXPECT_FALSE(QFile::exists(dados + QStringLiteral("/atualizar.vbs")));
}

TEST_F(TrocaNoWine, CopiaQueFalhaTrazOsArquivosAntigosDeVolta) {
  c.pacote = noWindows(dados + QStringLiteral("/velorin-qb-11.zip"));
  gravar(dados + QStringLiteral("/velorin-qb-11.zip"), "zip");
  gravar(tmp.path() + QStringLiteral("/novo/antigo.txt"), "v2");
  QDir().mkpath(dados + QStringLiteral("/nova-11"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PACOTE_EXPANDIDO"), noWindows(tmp.path() + QStringLiteral("/novo")));
  env.insert(QStringLiteral("DESTINO_EXPANDIDO"), c.novaPasta);
  env.insert(QStringLiteral("FALHAR_DE"), c.novaPasta);
  const QString saida = rodar(scripts_de_troca::scriptTroca(c), env);
  ASSERT_TRUE(iniciou()) << saida.toStdString();
  EXPECT_EQ(ler(programa + QStringLiteral("/antigo.txt")), QByteArray("v1"));
  // The archive stays for another attempt; the new folder goes.
  EXPECT_TRUE(QFile::exists(dados + QStringLiteral("/velorin-qb-11.zip")));
  EXPECT_FALSE(QFileInfo::exists(dados + QStringLiteral("/nova-11")));
  EXPECT_FALSE(QFile::exists(dados + QStringLiteral("/atualizar.vbs")));
}

TEST_F(TrocaNoWine, InstaladorRecebeAsChavesEOLogGuardaASaida) {
  // The installer stand-in notes its switches beside itself and exits 0.
  const QString exe = dados + QStringLiteral("/velorin-qb-11.exe");
  ASSERT_TRUE(QFile::copy(substituto(QStringLiteral("instalador.exe"), QStringLiteral("INSTALADOR")), exe));
  c.pacote = noWindows(exe);
  const QString saida = rodar(scripts_de_troca::scriptInstalador(c));
  ASSERT_TRUE(iniciou()) << saida.toStdString();
  const QString log = QString::fromUtf8(ler(dados + QStringLiteral("/atualizacao-ultima.log")));
  EXPECT_TRUE(log.contains(QStringLiteral("inicio="))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("saida=0"))) << log.toStdString();
  // Deleted once it exited with 0; its notes stay.
  EXPECT_FALSE(QFile::exists(exe));
  EXPECT_EQ(ler(exe + QStringLiteral(".args")),
            QByteArray("/SP-\n/VERYSILENT\n/SUPPRESSMSGBOXES\n/NORESTART\n/CLOSEAPPLICATIONS\n/FORCECLOSEAPPLICATIONS\n"));
  EXPECT_FALSE(QFile::exists(dados + QStringLiteral("/atualizar.vbs")));
}
