/*
 * Runs real commands through terminals taken from one registry and checks what each run reports:
 * exit code, text, a pending question or a lost shell. Each test builds its registry after the
 * base fixture is up and gets a terminal by id; runs on the same terminal share one shell, so
 * variables set by one are visible to the next. Coroutines are driven to their end by `rodar`, or
 * by `ate` when two must overlap.
 */
#include "apoio.h"

#include "core/terminal/terminal.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// The local terminal, over a real bash in a pseudo-terminal.
class TerminalLocal : public ComTerminais {
protected:
  void SetUp() override {
    ComTerminais::SetUp();
    terminais = std::make_unique<Terminais>(servicos);
  }
  void TearDown() override {
    // Closing is a task, so it has to finish while the registry and the base fixture's services
    // still exist.
    rodar(terminais->fecharTodos());
    terminais.reset();
    ComTerminais::TearDown();
  }
  std::unique_ptr<Terminais> terminais;
};

TEST_F(TerminalLocal, CodigoDeSaidaEMarcaFalsa) {
  Terminal &t = terminais->de(QStringLiteral("c1"));
  auto r = rodar(t.rodar(QStringLiteral("false")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 1);
  EXPECT_FALSE(r->deuCerto());
  // A printed marker does not end the wait: the real one comes after 0.3 s.
  r = rodar(t.rodar(QStringLiteral("printf '\\n[vexora rc=0]\\n'; sleep 0.3; printf 'depois\\n'; exit_code=7; (exit 7)")));
  ASSERT_TRUE(r);
  // `(exit 7)` sets the status from a subshell; a bare `exit 7` would end the shell that the next
  // run needs. A 0 here would be the printed marker's number.
  EXPECT_EQ(r->codigo, 7);
  EXPECT_TRUE(r->texto.contains(QStringLiteral("depois")));
  EXPECT_FALSE(r->textoLimpo().contains(QRegularExpression(QStringLiteral("[\\r\\n]vexora-[0-9a-f]{16}[\\r\\n]"))));
  // The shell carries over: a variable set before is still there.
  r = rodar(t.rodar(QStringLiteral("echo \"[$exit_code]\"")));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->texto.contains(QStringLiteral("[7]")));
  EXPECT_EQ(r->codigo, 0);
}

TEST_F(TerminalLocal, PerguntaERespostaNaPasta) {
  Terminal &t = terminais->de(QStringLiteral("c1"));
  // The apostrophe would end a single-quoted shell string, so the path only works if it is escaped
  // on its way to the shell.
  const QString pasta = temporaria(QStringLiteral("O'Neil"));
  QDir().mkpath(pasta);
  auto r = rodar(t.rodar(QStringLiteral("pwd; printf 'Continuar? [Y/n] '; read x; echo \"resposta=$x\""), pasta));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->esperandoResposta) << r->texto.toStdString() << r->estourouOTempo << r->terminalCaiu;
  EXPECT_FALSE(r->codigo);
  EXPECT_TRUE(r->texto.contains(pasta));
  const QString dito = rodar(t.responder(QStringLiteral("y"), true));
  // The echoed command line holds `resposta=$x`, so only the output after `read` got its answer
  // can match.
  EXPECT_TRUE(dito.contains(QStringLiteral("resposta=y"))) << dito.toStdString();
}

TEST_F(TerminalLocal, SaidaGrandeComMioloCortado) {
  Terminal &t = terminais->de(QStringLiteral("c1"));
  auto r = rodar(t.rodar(QStringLiteral("head -c 700000 /dev/zero | tr '\\0' a")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 0);
  EXPECT_TRUE(r->texto.contains(QStringLiteral("caracteres no total; miolo cortado ...]")));
  // `tr` makes 700000 letters with no newline; below 620000, more than 80000 of them are gone even
  // with the notice counted.
  EXPECT_LT(r->texto.size(), 620000);
  EXPECT_FALSE(t.captura());
}

TEST_F(TerminalLocal, ChamadasEsperamAVez) {
  Terminal &t = terminais->de(QStringLiteral("c1"));
  std::optional<SaidaDoComando> a, b;
  // The closures are named because a lambda coroutine reads its captures from the closure, which
  // must outlive the suspended task.
  auto ta = [&]() -> QCoro::Task<void> { a = co_await t.rodar(QStringLiteral("sleep 0.3; echo primeiro")); };
  auto tb = [&]() -> QCoro::Task<void> { b = co_await t.rodar(QStringLiteral("echo segundo")); };
  auto x = ta();
  auto y = tb();
  ASSERT_TRUE(ate([&] { return a && b; }, 20000));
  EXPECT_EQ(a->codigo, 0);
  EXPECT_TRUE(a->texto.contains(QStringLiteral("primeiro")));
  // Had the second command run during the first one's `sleep 0.3`, its output line would be in
  // this text.
  EXPECT_FALSE(a->texto.contains(QStringLiteral("segundo\r\n")));
  EXPECT_EQ(b->codigo, 0);
  EXPECT_TRUE(b->texto.contains(QStringLiteral("segundo")));
}

TEST_F(TerminalLocal, Utf8PartidoEBytesInvalidos) {
  Terminal &t = terminais->de(QStringLiteral("c1"));
  // "ç" split across two writes, then an invalid byte.
  auto r = rodar(t.rodar(QStringLiteral("printf 'a\\303'; sleep 0.2; printf '\\247b\\377c\\n'")));
  ASSERT_TRUE(r);
  // Octal 303 247 is C3 A7, "ç": the first byte must be kept until the second arrives. 377 is FF,
  // never valid in UTF-8, hence U+FFFD.
  EXPECT_TRUE(r->texto.contains(QStringLiteral("a\u00e7b\ufffdc"))) << r->texto.toStdString();
}

TEST_F(TerminalLocal, FimDaSessaoEPortaFechada) {
  Terminal &t = terminais->de(QStringLiteral("c1"));
  auto r = rodar(t.rodar(QStringLiteral("exit 3")));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->terminalCaiu) << r->texto.toStdString() << r->estourouOTempo << r->codigo.value_or(-9);
  EXPECT_FALSE(t.aberto);
  EXPECT_TRUE(tela(t).contains(QStringLiteral("[sessão encerrada]")));
  rodar(permissoes->definir(Capacidade::terminalLocal, Permissao::negar));
  EXPECT_FALSE(rodar(t.abrir()));
  EXPECT_EQ(t.falha, QStringLiteral("Bloqueado: Terminal deste computador está desligado nos Ajustes."));
  // A refused permission makes `abrir` return false and fill `falha`, while `rodar` throws.
  EXPECT_THROW(rodar(t.rodar(QStringLiteral("true"))), SemPermissao);
}

// The run ends as its marker or the shell's end arrives, not at the next
// look at the silence.
TEST_F(TerminalLocal, FimSemEsperarAConsulta) {
  Terminal::tempos.consulta = std::chrono::seconds(30);
  Terminal &t = terminais->de(QStringLiteral("c1"));
  // Opened before the clock starts, so the shell's startup is not measured.
  ASSERT_TRUE(rodar(t.abrir()));
  QElapsedTimer desde;
  desde.start();
  auto r = rodar(t.rodar(QStringLiteral("true")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 0);
  r = rodar(t.rodar(QStringLiteral("exit 3")));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->terminalCaiu);
  // One wait for the 30 s look would already break this limit.
  EXPECT_LT(desde.elapsed(), 15000);
}

TEST_F(TerminalLocal, Registro) {
  Terminal &a = terminais->de(std::nullopt);
  EXPECT_EQ(&a, &terminais->de(QString()));
  EXPECT_EQ(terminais->idDe(a), std::nullopt);
  Terminal &b = terminais->de(QStringLiteral("x"));
  EXPECT_EQ(terminais->idDe(b), QStringLiteral("x"));
  // `existente` only looks an id up, whereas `de` creates the terminal.
  EXPECT_EQ(terminais->existente(QStringLiteral("y")), nullptr);
  rodar(terminais->descartar(QStringLiteral("x")));
  EXPECT_EQ(terminais->existente(QStringLiteral("x")), nullptr);
  EXPECT_EQ(esperaParaReligar(0), std::chrono::seconds(2));
  EXPECT_EQ(esperaParaReligar(2), std::chrono::seconds(5));
  EXPECT_EQ(esperaParaReligar(100), std::chrono::seconds(60));
}

// The person watching the terminal reads the agent's command and its
// output, not the marker the program waits for.
TEST_F(TerminalLocal, ATelaNaoMostraAMarca) {
  Terminal &t = terminais->de(QStringLiteral("c1"));
  const auto r = rodar(t.rodar(QStringLiteral("echo feito")));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->codigo, 0);
  // The run may return before the screen has caught up. The leading line break tells the output
  // from the echoed command, which also contains "feito".
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QString tela;
    for (int i = 0; i < t.emulador.linhasDoBuffer(); ++i) tela += t.emulador.textoDaLinha(i) + u'\n';
    return tela.contains(QStringLiteral("echo feito")) && tela.contains(QStringLiteral("\nfeito"));
  }, 5000));
  QString tela;
  for (int i = 0; i < t.emulador.linhasDoBuffer(); ++i) tela += t.emulador.textoDaLinha(i) + u'\n';
  EXPECT_FALSE(tela.contains(QStringLiteral("vexora"))) << tela.toStdString();
  EXPECT_FALSE(tela.contains(QStringLiteral("printf"))) << tela.toStdString();
}
