/*
 * Checks the text side of running commands in a terminal, with no shell or server started. A
 * command line gets a printed marker carrying its exit code; the tests follow that marker from the
 * line that is typed, through reading the code back and capturing long output, to hiding it from
 * the screen. The SSH failure tests check how an exception becomes a kind and a Portuguese
 * sentence, how the connection form is validated and how an SSH config is read. The expected
 * strings are exact, so changing a word or a quote in the sources means changing it here.
 */
#include "core/terminal/falhas_ssh.h"
#include "core/terminal/protocolo.h"

#include <gtest/gtest.h>

// Trailing separators go before the marker is joined: "ls ;; ; " becomes "ls" plus "; printf".
// After "&" no ";" is added, since the shell rejects "& ;". A line ending in "&&", "|" or a
// backslash is unfinished and would swallow the printf as its own continuation, so it comes back
// untouched, as does one made only of separators.
TEST(Protocolo, LinhaComMarcaPosix) {
  struct Caso {
    const char *linha;
    const char *esperado;
  } casos[] = {
      {"ls ;; ; ", "ls; printf '\\n[vexora rc=%s]\\n' \"$?\""},
      {"sleep 1 &", "sleep 1 & printf '\\n[vexora rc=%s]\\n' \"$?\""},
      {"a &&", "a &&"},
      {"a |", "a |"},
      {"a \\", "a \\"},
      {" ;; ", " ;; "},
  };
  for (const auto &c : casos)
    EXPECT_EQ(comandoComMarca(QString::fromUtf8(c.linha), false), QString::fromUtf8(c.esperado)) << c.linha;
  // With a token, the printf writes it on its own line just before the marker, which ties the
  // marker to this one command.
  EXPECT_EQ(comandoComMarca(QStringLiteral("false"), FormaDoShell::posix, QStringLiteral("vexora-00000000000000ab")),
            QStringLiteral("false; printf '\\nvexora-00000000000000ab\\n[vexora rc=%s]\\n' \"$?\""));
}

TEST(Protocolo, PowerShellComoTexto) {
  const QString l = naPasta(QStringLiteral("dir"), QStringLiteral("C:\\O'Neil\u2019s"), FormaDoShell::powershell);
  // PowerShell also ends a literal at the typographic quotes: each is doubled.
  EXPECT_EQ(l, QStringLiteral("Set-Location -LiteralPath 'C:\\O''Neil\u2019\u2019s'; dir"));
  // The low quote U+201A is doubled too, along with U+2018 and U+201B.
  EXPECT_EQ(aspasDePowerShell(QStringLiteral("\u2018a\u201Ab\u201B")), QStringLiteral("'\u2018\u2018a\u201A\u201Ab\u201B\u201B'"));
  // The command travels as Base64 of its UTF-8 bytes, so no quote in it can end the literal. $? is
  // read right after Invoke-Expression because the next statement would overwrite it.
  EXPECT_EQ(comandoComMarca(QStringLiteral("dir"), true),
            QStringLiteral("$__vexora=[Text.Encoding]::UTF8.GetString([Convert]::FromBase64String('ZGly')); "
                           "$__vexora_ok=$true; try { Invoke-Expression $__vexora; $__vexora_ok=$? } catch { Write-Error $_; "
                           "$__vexora_ok=$false }; if($__vexora_ok){$c=0}else{$c=1}; \"[vexora rc=$c]\""));
  EXPECT_TRUE(comandoComMarca(QStringLiteral("dir"), FormaDoShell::powershell, QStringLiteral("vexora-1"))
                  .endsWith(QStringLiteral("\"`nvexora-1`n[vexora rc=$c]\"")));
  // naPasta closes the quote, adds the apostrophe inside double quotes and reopens; aspasDeShell
  // below uses a backslash instead. A shell reads both forms as the same text. The "--" keeps a
  // folder starting with a dash from being taken as an option.
  EXPECT_EQ(naPasta(QStringLiteral("ls"), QStringLiteral("/o'n"), FormaDoShell::posix),
            QStringLiteral("cd -- '/o'\"'\"'n' && ls"));
  EXPECT_EQ(aspasDeShell(QStringLiteral("it's")), QStringLiteral("'it'\\''s'"));
}

TEST(Protocolo, MarcaSoDepoisDaFicha) {
  const QString f = QStringLiteral("vexora-0123456789abcdef");
  // A marker without the token line before it is ordinary output and gives no code.
  EXPECT_FALSE(codigoDaMarca(QStringLiteral("log\n[vexora rc=0]\n"), f));
  // The echo of the typed line holds the token too, but with a literal \n and %s where real line
  // breaks and digits would be.
  EXPECT_FALSE(codigoDaMarca(QStringLiteral("printf '\\n") + f + QStringLiteral("\\n[vexora rc=%s]\\n'"), f));
  // Terminals send CRLF, and the code may be negative.
  EXPECT_EQ(codigoDaMarca(QStringLiteral("x\r\n") + f + QStringLiteral("\r\n[vexora rc=-2]\r\n"), f), -2);
  SaidaDoComando s;
  s.texto = QStringLiteral("saida\r\n") + f + QStringLiteral("\r\n[vexora rc=0]\r\n$ ");
  s.codigo = 0;
  // The token and marker lines go, CRLF becomes LF and the space after the prompt is trimmed.
  EXPECT_EQ(s.textoLimpo(), QStringLiteral("saida\n$"));
}

TEST(Protocolo, Espera) {
  struct Caso {
    const char *texto;
    bool esperando;
  } casos[] = {
      {"Continuar? [Y/n] ", true}, {"Senha: ", true}, {"pronto\n", false}, {"", false},
      {"escolha (a/b)", true},     {"> ", true},      {"feito", false},    {"nome ❯", true},
  };
  // An unfinished last line is not enough to count as a question: "feito" has no line break and is
  // still not waiting, while "Senha: " and a closing "(a/b)" are.
  for (const auto &c : casos) EXPECT_EQ(pareceEsperandoResposta(QString::fromUtf8(c.texto)), c.esperando) << c.texto;
  // Syntax checks should answer quickly, so they may stay silent for 45 seconds; a build such as
  // make gets 300.
  EXPECT_EQ(silencioMaximoParaComando(QStringLiteral("node --check a.js")), std::chrono::seconds(45));
  EXPECT_EQ(silencioMaximoParaComando(QStringLiteral("python3 -c 'import ast; ast.parse(x)'")), std::chrono::seconds(45));
  EXPECT_EQ(silencioMaximoParaComando(QStringLiteral("make")), std::chrono::seconds(300));
  EXPECT_TRUE(pareceComandoInexistente(QStringLiteral("bash: foo: command not found")));
  SaidaDoComando s;
  s.texto = QStringLiteral("bash: foo: command not found");
  // Without an exit code the text decides, and "command not found" means failure. Once the code is
  // known, 0 wins over the same text.
  EXPECT_FALSE(s.deuCerto());
  s.codigo = 0;
  EXPECT_TRUE(s.deuCerto());
}

TEST(Protocolo, CapturaCortaOMiolo) {
  CapturaDeComando c;
  const QString bloco(10000, QLatin1Char('a'));
  // 60 blocks of 10000 make 600000 characters, still kept whole.
  for (int i = 0; i < 60; ++i) c.acrescentar(bloco);
  EXPECT_FALSE(c.cortado);
  EXPECT_EQ(c.texto().size(), 600000);
  // Ten more blocks reach 700000 and force the cut. The total goes on counting what was dropped,
  // and the last 8000 characters are held apart as the tail.
  for (int i = 0; i < 10; ++i) c.acrescentar(bloco);
  EXPECT_TRUE(c.cortado);
  EXPECT_EQ(c.total, 700000);
  EXPECT_TRUE(c.texto().contains(QStringLiteral("\n[... 700000 caracteres no total; miolo cortado ...]\n")));
  EXPECT_LE(c.resto.size(), 400000);
  EXPECT_EQ(c.cauda.size(), 8000);
}

TEST(FalhasSsh, PeloTipoEPelaFrase) {
  // A host whose name holds "auth" that cannot be found is a passing failure.
  const FalhaSsh busca(FalhaSsh::Tipo::nomeNaoEncontrado, QStringLiteral("failed host lookup: auth.example"));
  // The kind carried by the exception decides before its text does, otherwise "auth" in the host
  // name would read as a refused credential and stop the retries.
  EXPECT_EQ(tipoDaFalhaSsh(busca), TipoDaFalhaSsh::passageira);
  EXPECT_EQ(motivoDaFalha(busca), QStringLiteral("Não achei esse servidor. Confira o endereço."));
  const FalhaSsh auth(FalhaSsh::Tipo::autenticacao, QStringLiteral("auth: permission denied"));
  EXPECT_EQ(tipoDaFalhaSsh(auth), TipoDaFalhaSsh::credencial);
  // The two flags say that a key and a password were both tried, so the sentence names both.
  EXPECT_EQ(motivoDaFalha(auth, true, true), QStringLiteral("O servidor recusou a chave SSH e a senha configuradas."));
  const IdentidadeDoServidorMudou m(QStringLiteral("h"), 22, QStringLiteral("ssh-ed25519"), QStringLiteral("?"), QStringLiteral("SHA256:x"));
  EXPECT_EQ(tipoDaFalhaSsh(m), TipoDaFalhaSsh::identidade);
  EXPECT_EQ(QString::fromUtf8(m.what()), QStringLiteral("a identidade de h:22 mudou (ssh-ed25519: ? -> SHA256:x)"));
  // An exception of an unknown type counts as passing.
  EXPECT_EQ(tipoDaFalhaSsh(std::runtime_error("x")), TipoDaFalhaSsh::passageira);
  // With no kind to go by, the phrase is matched, whatever its capitals.
  EXPECT_EQ(motivoDaFalha(std::runtime_error("Exception: Connection Refused")),
            QStringLiteral("O servidor respondeu, mas recusou a porta. O SSH está ligado nela?"));
  // The "Exception: " prefix is dropped before the text is shown.
  EXPECT_EQ(textoDaFalha(std::runtime_error("Exception: Sem conexão.")), QStringLiteral("Sem conexão."));
}

TEST(FalhasSsh, Formulario) {
  EXPECT_EQ(conferirFormulario(QString(), QStringLiteral("22"), QStringLiteral("u")), QStringLiteral("Falta o endereço do servidor."));
  EXPECT_EQ(conferirFormulario(QStringLiteral("a b"), QStringLiteral("22"), QStringLiteral("u")), QStringLiteral("O endereço não pode ter espaço."));
  EXPECT_EQ(conferirFormulario(QStringLiteral("h"), QStringLiteral("22"), QString()), QStringLiteral("Falta o usuário."));
  // 0 and 65536 sit just outside the valid range; "22a" shows that a number followed by anything
  // else is refused, not cut to 22.
  for (const char *p : {"0", "65536", "22a", ""})
    EXPECT_EQ(conferirFormulario(QStringLiteral("h"), QString::fromLatin1(p), QStringLiteral("u")),
              QStringLiteral("A porta precisa ser um número entre 1 e 65535."))
        << p;
  // Spaces around the port are ignored, and nullopt means there is nothing to complain about.
  EXPECT_EQ(conferirFormulario(QStringLiteral("h"), QStringLiteral(" 22 "), QStringLiteral("u")), std::nullopt);
}

TEST(FalhasSsh, LerConfig) {
  // One config covers the odd cases: a User before any Host, a Host line with two names, a port
  // that is no number, a repeated IdentityFile, a wildcard block and a quoted Windows path.
  const QString cfg = QStringLiteral("User antes\nHost a b\n  HostName 10.0.0.1\n  Port x\n  User eu\n  IdentityFile ~/.ssh/id_ed25519\n"
                                     "  IdentityFile ~/.ssh/outra\nHost *\n  User todos\nHost c\n  IdentityFile \"C:\\k\\id\"\n");
  const auto hs = lerConfigSsh(cfg, QStringLiteral("/home/p"));
  // "a", "b" and "c" each give an entry and "*" gives none. The test stops here on a wrong count,
  // since the lines below index the list.
  ASSERT_EQ(hs.size(), 3);
  EXPECT_EQ(hs[0].host, QStringLiteral("10.0.0.1"));
  EXPECT_EQ(hs[1].apelido, QStringLiteral("b"));
  // "Port x" falls back to 22.
  EXPECT_EQ(hs[1].porta, 22);
  EXPECT_EQ(hs[1].usuario, QStringLiteral("eu"));
  // The first IdentityFile wins, and "~" becomes the home folder passed in.
  EXPECT_EQ(hs[0].chave, QStringLiteral("/home/p/.ssh/id_ed25519"));
  // "c" takes neither the User written before the first Host nor the one under "Host *".
  EXPECT_EQ(hs[2].usuario, QString());
  EXPECT_EQ(hs[2].chave, QStringLiteral("C:\\k\\id"));
}

// What the person's terminal shows of an agent's command: the echo without
// the printf after it, the output without the marker lines, however the
// output is cut into pieces.
TEST(Protocolo, TelaSemOEncanamentoDaMarca) {
  const QString ficha = QStringLiteral("vexora-00000000000000ab");
  const QString typed = comandoComMarca(QStringLiteral("ls"), FormaDoShell::posix, ficha);
  const QString ps = comandoComMarca(QStringLiteral("Get-Date"), FormaDoShell::powershell, ficha);
  // The line editor's echo of a line wider than the terminal: at each edge
  // the next character is written after " \r".
  QString largo = typed;
  // The later position is filled first, so the earlier index, computed on the untouched line,
  // still holds. "vexora-" has 7 characters, so + 9 splits the token after its second digit.
  largo.insert(typed.indexOf(u"rc="_qs), u" \r"_qs).insert(typed.indexOf(u"vexora-"_qs) + 9, u" \r"_qs);
  // Long output with no "v" in it, before the echo and between it and the
  // marker.
  QString longa;
  for (int i = 0; i < 700; ++i) longa += QString::number(i) + QStringLiteral("\r\n");
  // The printf starts with a line break. After output that ended its own line this leaves an empty
  // line, which must vanish with the marker: "a.txt", blank, token, marker, prompt shows as
  // "a.txt" and the prompt.
  struct Caso {
    QString chegou, tela;
  } casos[] = {
      {longa + QStringLiteral("$ ") + largo + QStringLiteral("\r\n") + longa + QStringLiteral("\r\n") + ficha +
           QStringLiteral("\r\n[vexora rc=0]\r\n$ "),
       longa + QStringLiteral("$ ls\r\n") + longa + QStringLiteral("$ ")},
      {QStringLiteral("$ ") + largo + QStringLiteral("\r\na.txt\r\n\r\n") + ficha + QStringLiteral("\r\n[vexora rc=0]\r\n$ "),
       QStringLiteral("$ ls\r\na.txt\r\n$ ")},
      {QStringLiteral("$ ") + typed + QStringLiteral("\r\na.txt\r\n\r\n") + ficha + QStringLiteral("\r\n[vexora rc=0]\r\n$ "),
       QStringLiteral("$ ls\r\na.txt\r\n$ ")},
      // Output that did not end its line keeps the prompt on the next one.
      {QStringLiteral("abc\r\n") + ficha + QStringLiteral("\r\n[vexora rc=1]\r\n$ "), QStringLiteral("abc\r\n$ ")},
      {QStringLiteral("PS> ") + ps + QStringLiteral("\r\nquarta\r\n\r\n") + ficha + QStringLiteral("\r\n[vexora rc=0]\r\nPS> "),
       QStringLiteral("PS> Get-Date\r\nquarta\r\nPS> ")},
      // The person's own text is left alone, markers without our token too.
      {QStringLiteral("printf '\\n[vexora rc=0]\\n'\r\n[vexora rc=0]\r\nvexora-xyz\r\n"),
       QStringLiteral("printf '\\n[vexora rc=0]\\n'\r\n[vexora rc=0]\r\nvexora-xyz\r\n")},
  };
  for (const Caso &c : casos) {
    // The first size delivers each input in one piece; 1 and 7 cut the token, the marker and the
    // CRLF pairs at many places, so the filter has to carry its state between calls.
    for (const int passo : {100000, 1, 7}) {
      FiltroDaMarca f;
      QString tela;
      for (qsizetype i = 0; i < c.chegou.size(); i += passo) tela += f.filtrar(c.chegou.mid(i, passo));
      tela += f.soltar();
      EXPECT_EQ(tela, c.tela) << QString(tela).replace(u"\r"_qs, u"<CR>"_qs).replace(u"\n"_qs, u"<LF>"_qs).toStdString() << " em pedaços de " << passo;
    }
  }
  // A tail that may start a marker waits; with nothing after it, it shows.
  FiltroDaMarca f;
  // The line break is held back with the partial token, because it would have to vanish too if a
  // marker followed.
  EXPECT_EQ(f.filtrar(QStringLiteral("saída\r\nvexora-00")), QStringLiteral("saída"));
  EXPECT_TRUE(f.segurando());
  EXPECT_EQ(f.soltar(), QStringLiteral("\r\nvexora-00"));
  EXPECT_FALSE(f.segurando());
}
