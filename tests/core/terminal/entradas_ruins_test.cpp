#include "apoio.h"

#include "core/terminal/emulador.h"
#include "core/terminal/falhas_ssh.h"
#include "core/terminal/leitura_da_saida.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <sys/stat.h>

// Hostile input: huge output, sequences a program should not get to act
// on, odd files in the SSH folder.
class EntradasRuins : public ComTerminais {};

TEST_F(EntradasRuins, CinquentaMegasDeUmaVez) {
  Terminais terminais(servicos);
  Terminal &t = terminais.de(QStringLiteral("c1"));
  // The window stays responsive: a timer keeps firing while it runs.
  int batidas = 0;
  QTimer batida;
  QObject::connect(&batida, &QTimer::timeout, [&] { ++batidas; });
  batida.start(50);
  QElapsedTimer relogio;
  relogio.start();
  auto r = rodar(t.rodar(QStringLiteral("head -c 50000000 /dev/zero | tr '\\0' a; echo")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 0);
  EXPECT_LT(r->texto.size(), 620000);
  EXPECT_TRUE(r->texto.contains(QStringLiteral("caracteres no total; miolo cortado")));
  EXPECT_GT(batidas, int(relogio.elapsed() / 50 / 4)) << relogio.elapsed();
  EXPECT_LE(t.emulador.linhasDoBuffer(), 8000);
  rodar(terminais.fecharTodos());
}

TEST_F(EntradasRuins, TituloEAreaDeTransferenciaSaoIgnorados) {
  Emulador e(40, 5);
  QStringList saiu;
  e.aoDigitar = [&](QString s) { saiu << s; };
  e.escrever(QStringLiteral("\x1b]0;titulo-falso\x07\x1b]52;c;Y29waWFkbw==\x07visivel\r\n"));
  EXPECT_EQ(e.textoDaLinha(0), QStringLiteral("visivel"));
  EXPECT_FALSE(e.ultimasLinhas(5).contains(QStringLiteral("titulo")));
  EXPECT_TRUE(saiu.isEmpty());
  // The scroll-back keeps at most its lines; a wide character takes two cells.
  Emulador p(20, 4, 100);
  for (int i = 0; i < 500; ++i) p.escrever(QStringLiteral("linha %1\r\n").arg(i));
  EXPECT_EQ(p.linhasDoBuffer(), 100);
  EXPECT_EQ(p.textoDaLinha(p.linhasDoBuffer() - 2), QStringLiteral("linha 499"));
  p.escrever(QStringLiteral("日本"));
  EXPECT_EQ(p.textoDaLinha(p.linhasDoBuffer() - 1), QStringLiteral("日本"));
  p.limpar();
  EXPECT_EQ(p.linhasDoBuffer(), 4);
}

// Sequences that crashed or froze libvterm 0.1.4, printed by a real program
// through the pseudo-terminal: a repeat as the terminal's very first bytes,
// 17 parameters (split over two reads) and a colour with too many
// sub-parameters. The terminal lives on and shows what follows.
TEST_F(EntradasRuins, SequenciasQueDerrubavamOEmulador) {
  const QString programa = temporaria(QStringLiteral("repete_primeiro"));
  QFile f(programa);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\nprintf '\\033[2b'\nexec /bin/bash\n");
  f.close();
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  servicos.shell = programa;
  Terminais terminais(servicos);
  Terminal &t = terminais.de(QStringLiteral("c1"));
  auto r = rodar(t.rodar(QStringLiteral("printf '\\033[1;1;1;1;1;1;1;1;1'; sleep 0.2; printf ';1;1;1;1;1;1;1;1m'; "
                                        "printf '\\033[38:2:1:2:3:4:5:6:7:8:9:1:2:3:4;4:3m'; echo fim-$((40+2))")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 0);
  EXPECT_TRUE(tela(t).contains(QStringLiteral("\nfim-42\n"))) << tela(t).toStdString();
  r = rodar(t.rodar(QStringLiteral("echo depois-$((1+1))")));
  ASSERT_TRUE(r);
  EXPECT_TRUE(tela(t).contains(QStringLiteral("\ndepois-2\n")));
  rodar(terminais.fecharTodos());
}

TEST_F(EntradasRuins, PastaSshComFifoChaveEnormeEConfigImensa) {
  const QString ssh = home(QStringLiteral(".ssh"));
  QDir().mkpath(ssh);
  qputenv("HOME", home().toUtf8());
  ASSERT_EQ(::mkfifo((ssh + QStringLiteral("/id_fifo")).toUtf8().constData(), 0600), 0);
  QFile grande(ssh + QStringLiteral("/deploy"));
  grande.open(QIODevice::WriteOnly);
  grande.write("-----BEGIN OPENSSH PRIVATE KEY-----\n" + QByteArray(10 * 1024 * 1024, 'A'));
  grande.close();
  QFile chave(ssh + QStringLiteral("/servidor"));
  chave.open(QIODevice::WriteOnly);
  chave.write("-----BEGIN OPENSSH PRIVATE KEY-----\nabc\n");
  chave.close();
  QFile pub(ssh + QStringLiteral("/id_rsa.pub"));
  pub.open(QIODevice::WriteOnly);
  pub.close();
  QFile cfg(ssh + QStringLiteral("/config"));
  cfg.open(QIODevice::WriteOnly);
  for (int i = 0; i < 100000; ++i) cfg.write("Host h" + QByteArray::number(i) + "\n  Port 22\n");
  cfg.close();
  // Never opened: the FIFO would block a read for ever.
  EXPECT_EQ(chavesDoSsh(), QStringList{ssh + QStringLiteral("/servidor")});
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(hostsDoSsh().size(), 100000);
  EXPECT_LT(t.elapsed(), 20000);
}

TEST(LeituraDaSaida, ProblemasTestesEReferencias) {
  const auto ps = ProblemMatcherVexora::analisar(QStringLiteral(
      "\x1b[1msrc/a.cpp:12:5:\x1b[0m error: 'x' was not declared\n"
      "lib/b.ts:3:1 - warning: unused [no-unused]\nsem mensagem.py:1:1:\n"));
  ASSERT_EQ(ps.size(), 2);
  EXPECT_EQ(ps[0].caminho, QStringLiteral("src/a.cpp"));
  EXPECT_EQ(ps[0].linha, 12);
  EXPECT_EQ(ps[0].severidade, SeveridadeProblema::erro);
  EXPECT_EQ(ps[1].severidade, SeveridadeProblema::aviso);
  EXPECT_EQ(ps[1].codigo, QStringLiteral("no-unused"));
  const auto t = LeitorResultadoTestes::analisar(QStringLiteral("Tests: 3 passed, 2 failed, 1 skipped"));
  EXPECT_EQ(t.passaram, 3);
  EXPECT_EQ(t.falharam, 2);
  EXPECT_EQ(t.ignorados, 1);
  EXPECT_EQ(LeitorResultadoTestes::analisar(QStringLiteral("1,024 passed +5 -1")).passaram, 5);
  EXPECT_FALSE(lerSaidaDoTerminal(QStringLiteral("nada aqui")).testes);
  const QString linha = QStringLiteral("    at Object.<anonymous> (src/x.test.js:42:7)");
  const auto ref = referenciaDeTerminal(linha, linha.indexOf(QStringLiteral("x.test")));
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->caminho, QStringLiteral("src/x.test.js"));
  EXPECT_EQ(ref->linha, 42);
  EXPECT_FALSE(referenciaDeTerminal(linha, 2));
}
