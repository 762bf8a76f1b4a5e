#include "novidades/apoio.h"

#include "novidades/scripts_de_troca.h"

#include <QCoroSignal>
#include <QStringDecoder>

namespace {

QByteArray lerArquivo(const QString &caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

CaminhosDaTroca caminhosDe(const QString &pasta, const QString &programa) {
  CaminhosDaTroca c;
  c.programa = programa + QStringLiteral("\\VexoraZade.exe");
  c.pastaDoPrograma = programa;
  c.pacote = pasta + QStringLiteral("\\velorin-qb-11.zip");
  c.novaPasta = pasta + QStringLiteral("\\nova-11");
  c.anterior = pasta + QStringLiteral("\\anterior-10");
  c.log = pasta + QStringLiteral("\\atualizacao-ultima.log");
  c.vbs = pasta + QStringLiteral("\\atualizar.vbs");
  c.bat = pasta + QStringLiteral("\\atualizar.bat");
  c.pid = 4242;
  return c;
}

} // namespace

// The installer script, byte for byte: UTF-8, LF line ends, the code page on
// the second line, "%" doubled in every path.
TEST(ScriptsDaTroca, InstaladorExato) {
  CaminhosDaTroca c = caminhosDe(QStringLiteral("C:\\Users\\João\\AppData\\O'Brien & Co 100%"),
                                 QStringLiteral("C:\\Program Files\\Vexora"));
  c.pacote = QStringLiteral("C:\\Users\\João\\AppData\\O'Brien & Co 100%\\velorin-qb-11.exe");
  const QByteArray esperado =
      "@echo off\n"
      "chcp 65001 >nul\n"
      "setlocal\n"
      "> \"C:\\Users\\Jo\xc3\xa3o\\AppData\\O'Brien & Co 100%%\\atualizacao-ultima.log\" echo inicio=%date% %time%\n"
      "start \"\" /wait \"C:\\Users\\Jo\xc3\xa3o\\AppData\\O'Brien & Co 100%%\\velorin-qb-11.exe\" /SP- /VERYSILENT "
      "/SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS /FORCECLOSEAPPLICATIONS\n"
      "set \"RESULTADO=%ERRORLEVEL%\"\n"
      ">> \"C:\\Users\\Jo\xc3\xa3o\\AppData\\O'Brien & Co 100%%\\atualizacao-ultima.log\" echo saida=%RESULTADO%\n"
      "if \"%RESULTADO%\"==\"0\" del /F /Q \"C:\\Users\\Jo\xc3\xa3o\\AppData\\O'Brien & Co 100%%\\velorin-qb-11.exe\" "
      ">nul 2>&1\n"
      "start \"\" \"C:\\Program Files\\Vexora\\VexoraZade.exe\"\n"
      "del /F /Q \"C:\\Users\\Jo\xc3\xa3o\\AppData\\O'Brien & Co 100%%\\atualizar.vbs\" >nul 2>&1\n"
      "(goto) 2>nul & del \"%~f0\"\n";
  EXPECT_EQ(scripts_de_troca::scriptInstalador(c), esperado);
}

// The swap script stages a copy of the program folder and rolls it back on
// a failed copy; the PowerShell literal doubles every quote it knows.
TEST(ScriptsDaTroca, TrocaComVoltaEEscapes) {
  const CaminhosDaTroca c = caminhosDe(QStringLiteral("C:\\Dados\\O'Brien ’s 100%"), QStringLiteral("C:\\Vexora"));
  const QByteArray s = scripts_de_troca::scriptTroca(c);
  EXPECT_FALSE(s.contains('\r'));
  EXPECT_TRUE(s.endsWith("(goto) 2>nul & del \"%~f0\"\n"));
  const QList<QByteArray> l = s.split('\n');
  EXPECT_EQ(l.value(1), QByteArray("chcp 65001 >nul"));
  EXPECT_TRUE(l.contains("tasklist /FI \"PID eq 4242\" /NH | find \"4242\" >nul"));
  // Still running after a minute: nothing is copied.
  EXPECT_TRUE(l.contains("if %TENTATIVAS% GTR 60 goto fim"));
  EXPECT_TRUE(l.contains(QStringLiteral("powershell -NoProfile -ExecutionPolicy Bypass -Command \"Expand-Archive "
                                        "-LiteralPath 'C:\\Dados\\O''Brien ’’s 100%%\\velorin-qb-11.zip' "
                                        "-DestinationPath 'C:\\Dados\\O''Brien ’’s 100%%\\nova-11' -Force\"")
                             .toUtf8()));
  const auto pos = [&](const char *linha) { return l.indexOf(QByteArray(linha)); };
  const int copiaAnterior = pos("robocopy \"C:\\Vexora\" \"C:\\Dados\\O'Brien \xe2\x80\x99s 100%%\\anterior-10\" /E /R:4 "
                                "/W:2 /NFL /NDL /NJH /NJS /NP >nul");
  const int copiaNova = pos("robocopy \"C:\\Dados\\O'Brien \xe2\x80\x99s 100%%\\nova-11\" \"C:\\Vexora\" /E /R:4 /W:2 "
                            "/NFL /NDL /NJH /NJS /NP >nul");
  const int volta = pos("robocopy \"C:\\Dados\\O'Brien \xe2\x80\x99s 100%%\\anterior-10\" \"C:\\Vexora\" /MIR /R:4 /W:2 "
                        "/NFL /NDL /NJH /NJS /NP >nul");
  ASSERT_GT(copiaAnterior, 0);
  EXPECT_GT(copiaNova, copiaAnterior);
  EXPECT_EQ(l.value(copiaNova + 1), QByteArray("if errorlevel 8 goto voltar"));
  EXPECT_GT(volta, pos(":voltar"));
  EXPECT_GT(pos("start \"\" \"C:\\Vexora\\VexoraZade.exe\""), 0);
  EXPECT_EQ(s.count("start \"\" \"C:\\Vexora\\VexoraZade.exe\""), 2); // after success and after the roll-back
}

// The launcher is UTF-16 LE with its mark, one line ended by CR LF.
TEST(ScriptsDaTroca, LancadorEmUtf16) {
  const QString bat = QStringLiteral("C:\\Users\\João\\atualizar.bat");
  const QByteArray b = scripts_de_troca::lancador(bat);
  ASSERT_TRUE(b.startsWith("\xff\xfe"));
  QStringDecoder utf16(QStringDecoder::Utf16LE);
  const QString texto = utf16.decode(b.mid(2));
  EXPECT_EQ(texto, QStringLiteral("CreateObject(\"WScript.Shell\").Run \"\"\"C:\\Users\\João\\atualizar.bat\"\"\", 0, "
                                  "False\r\n"));
  EXPECT_FALSE(scripts_de_troca::caminhoAceito(QStringLiteral("C:\\a\"b")));
  EXPECT_FALSE(scripts_de_troca::caminhoAceito(QStringLiteral("C:\\a\nb")));
  EXPECT_TRUE(scripts_de_troca::caminhoAceito(QStringLiteral("C:\\O'Brien & Co 100%")));
}

using Instalacao = ComAtualizador;

// Installing hands over to the launcher and ends the program in order: the
// mark with the version, the launcher, the floating windows, the awaited
// hook, the tray, exit code 0.
TEST_F(Instalacao, SequenciaDeSaida) {
  publicarPacote(5000);
  auto u = novo();
  rodar(u->verificarEBaixar());
  ASSERT_EQ(u->fase, UpdateFase::pronto);
  QString marcaNoLancamento;
  u->antesDaTroca = [this, &u, &marcaNoLancamento]() -> QCoro::Task<void> {
    marcaNoLancamento = QString::fromLatin1(lerArquivo(u->_marcaDeTroca()));
    saida.append(QStringLiteral("gancho"));
    co_return;
  };
  rodar(u->instalar());
  EXPECT_EQ(u->fase, UpdateFase::instalando);
  EXPECT_EQ(marcaNoLancamento, QStringLiteral("11"));
  EXPECT_EQ(troca->lancados, QStringList{QDir::toNativeSeparators(suporte(QStringLiteral("atualizar.vbs")))});
  EXPECT_EQ(saida, (QStringList{QStringLiteral("janelas"), QStringLiteral("gancho"), QStringLiteral("bandeja"),
                                QStringLiteral("sair 0")}));
  const QByteArray bat = lerArquivo(suporte(QStringLiteral("atualizar.bat")));
  EXPECT_TRUE(bat.contains("find \"4242\""));
  EXPECT_TRUE(QFileInfo(suporte(QStringLiteral("nova-11"))).isDir());
  EXPECT_TRUE(lerArquivo(suporte(QStringLiteral("atualizar.vbs"))).startsWith("\xff\xfe"));
}

// While a conversation works the installation waits, with one timer, and
// goes on once the work ends.
TEST_F(Instalacao, EsperaOTrabalhoTerminar) {
  publicarPacote(5000);
  auto u = novo();
  rodar(u->verificarEBaixar());
  bool trabalhando = true;
  int perguntas = 0;
  u->trabalhoEmAndamento = [&] {
    ++perguntas;
    return trabalhando;
  };
  rodar(u->instalar());
  rodar(u->instalar());
  EXPECT_TRUE(u->aguardandoOcioso);
  EXPECT_EQ(u->fase, UpdateFase::pronto);
  // Asked again at each tick of one timer (two timers would ask twice as
  // often), and nothing runs meanwhile.
  ASSERT_TRUE(QTest::qWaitFor([&] { return perguntas >= 5; }, 5000));
  EXPECT_TRUE(troca->lancados.isEmpty());
  trabalhando = false;
  EXPECT_TRUE(QTest::qWaitFor([&] { return troca->lancados.size() == 1; }, 5000));
  EXPECT_FALSE(u->aguardandoOcioso);
  const int depois = perguntas;
  QTest::qWaitFor([&] { return perguntas > depois + 1; }, 200);
  EXPECT_EQ(troca->lancados.size(), 1);
}

// The launcher that cannot start leaves no mark; the pre-install hook that
// hangs is cut at its limit and logged.
TEST_F(Instalacao, FalhasDaEntrega) {
  publicarPacote(5000, 11, {{"url", json::u8(host.url(QStringLiteral("/dl/abc/win/velorin.zip")).toString())}});
  auto u = novo();
  rodar(u->verificarEBaixar());
  troca->falhar = true;
  rodar(u->instalar());
  EXPECT_EQ(u->fase, UpdateFase::erro);
  EXPECT_EQ(u->erro, QStringLiteral("não consegui trocar os arquivos: wscript ausente"));
  EXPECT_FALSE(QFile::exists(u->_marcaDeTroca()));
  EXPECT_TRUE(saida.isEmpty());

  Updater::Config c = config();
  c.limiteAntesDaTroca = std::chrono::milliseconds(50);
  Updater v(c, ganchos());
  rodar(v.verificarEBaixar(true));
  troca->falhar = false;
  v.antesDaTroca = []() -> QCoro::Task<void> {
    QTimer t;
    t.start(60000);
    co_await qCoro(&t, &QTimer::timeout);
  };
  rodar(v.instalar());
  EXPECT_EQ(saida.last(), QStringLiteral("sair 0"));
  EXPECT_TRUE(registros.contains(
      QStringLiteral("atualizacao_encerramento_incompleto erro {\"erro\":\"o encerramento passou do limite\"}")));
}

// A package changed while it waited is not run: it is deleted and fetched
// again.
TEST_F(Instalacao, PacoteMexidoDepoisDeBaixadoEBaixadoDeNovo) {
  const QByteArray pacote = publicarPacote(5000);
  auto u = novo();
  rodar(u->verificarEBaixar());
  ArquivoAtomico::gravarBytesAgora(pacoteFinal(), QByteArray(pacote).replace(0, 1, "!"));
  host.esquecerPedidos();
  rodar(u->instalar());
  EXPECT_TRUE(troca->lancados.isEmpty());
  EXPECT_FALSE(QFile::exists(suporte(QStringLiteral("atualizar.bat"))));
  EXPECT_EQ(host.pedidosDe(kPacote), 1);
  EXPECT_EQ(u->fase, UpdateFase::pronto);
  EXPECT_EQ(lerArquivo(pacoteFinal()), pacote);
}

// A package gone before installing is fetched again instead of failing; a
// path no script can carry, or a platform that cannot install, writes
// nothing.
TEST_F(Instalacao, SemPacoteOuSemComoInstalar) {
  publicarPacote(5000);
  auto u = novo();
  rodar(u->verificarEBaixar());
  QFile::remove(pacoteFinal());
  rodar(u->instalar());
  EXPECT_EQ(u->fase, UpdateFase::pronto);
  EXPECT_TRUE(troca->lancados.isEmpty());

  troca->motivo = QStringLiteral("A instalação automática só funciona no Windows.");
  rodar(u->instalar());
  EXPECT_EQ(u->erro, QStringLiteral("A instalação automática só funciona no Windows."));
  EXPECT_FALSE(QFile::exists(suporte(QStringLiteral("atualizar.bat"))));
  EXPECT_FALSE(QFile::exists(u->_marcaDeTroca()));

  troca->motivo.reset();
  Updater::Config c = config();
  c.programa = home(QStringLiteral("pasta\"estranha/VexoraZade.exe"));
  Updater v(c, ganchos());
  rodar(v.verificarEBaixar());
  rodar(v.instalar());
  EXPECT_TRUE(v.erro.value_or(QString()).startsWith(QStringLiteral("não consegui trocar os arquivos: ")));
  EXPECT_FALSE(QFile::exists(suporte(QStringLiteral("atualizar.bat"))));
  EXPECT_TRUE(troca->lancados.isEmpty());

  // The platform's own layer here says so too.
  EXPECT_EQ(CamadaDaTroca::daPlataforma()->indisponivel(),
            QStringLiteral("A instalação automática só funciona no Windows."));
}
