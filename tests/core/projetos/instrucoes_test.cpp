// The person's instruction files over real trees (links, binaries, huge and
// blank files included) and the readable archive of a conversation.
#include "core/projetos/casa_vexora.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Checks the instruction text that CasaVexora joins from files on disk, and the Markdown file it
// writes for a conversation. A test first lays files under casa (this machine's) or raizDoProjeto,
// then runs the coroutine to its end and compares the text it gives. The joined text is a run of
// titled sections in a fixed order, and a file that is blank, not text or reached through a link
// out adds none. The archive test goes the other way: it hands over messages in memory and reads
// back the file under casa/chats.
class Instrucoes : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    casa = CasaVexora::raiz();
    // The space and the accented letters put each path built from this root through names that are
    // not plain ASCII.
    raizDoProjeto = temporaria(QStringLiteral("obra ação"));
    QDir().mkpath(raizDoProjeto);
  }
  // ASSERT_TRUE needs a void function and leaves just this helper when it fails, so the test
  // itself goes on. WriteOnly truncates, so a second write replaces the file, and the QFile closes
  // on return, which puts the bytes on disk before any read.
  static void escrever(const QString &caminho, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  void noProjeto(const QString &rel, const QByteArray &bytes) { escrever(raizDoProjeto + QLatin1Char('/') + rel, bytes); }
  // Uses raizDoProjeto as it stands at the call, so a test may point it at another folder midway.
  // A nullopt agents leaves the AGENTS.md option unset, which is a third case beside true and
  // false.
  QString juntar(QStringList relevantes = {}, std::optional<bool> agents = std::nullopt) {
    return rodar(CasaVexora::instance().instrucoes(relevantes, agents, raizDoProjeto));
  }
  QString casa, raizDoProjeto;
};

TEST_F(Instrucoes, ArquivosNaOrdemComAsPastasDoPedido) {
  escrever(casa + QStringLiteral("/VEXORA.md"), "  máquina  \n");
  noProjeto(QStringLiteral(".vexora/VEXORA.md"), "projeto");
  noProjeto(QStringLiteral("VEXORA.md"), "raiz");
  // Absent from the expected text: with a VEXORA.md in place this file is passed over, while the
  // next test shows it used when there is none.
  noProjeto(QStringLiteral("CLAUDE.md"), "claude");
  noProjeto(QStringLiteral("AGENTS.md"), "agents");
  noProjeto(QStringLiteral("src/VEXORA.md"), "src");
  noProjeto(QStringLiteral("src/ui/.vexora/VEXORA.md"), "ui oculto");
  noProjeto(QStringLiteral("src/ui/VEXORA.md"), "ui");
  noProjeto(QStringLiteral("src/ui/AGENTS.md"), "ui agents");
  noProjeto(QStringLiteral("src/ui/tela.ts"), "x");
  noProjeto(QStringLiteral("lib/VEXORA.md"), "lib");
  noProjeto(QStringLiteral(".vexora/NOTAS.md"), "notas");
  const QString fora = temporaria(QStringLiteral("fora"));
  escrever(fora + QStringLiteral("/VEXORA.md"), "fora");

  // The first entry is a file, so its folder src/ui counts, and src above it too. The last three,
  // an absolute folder outside, a climb out and a blank, add no section although fora holds a
  // VEXORA.md.
  const QStringList relevantes{QStringLiteral("src/ui/tela.ts"), QStringLiteral("lib"), fora, QStringLiteral("../fora"),
                               QStringLiteral("  ")};
  // Sections are parted by one blank line with none after the last. The folders come as lib, src,
  // src/ui and not in the order asked for, so a parent's text precedes its child's.
  EXPECT_EQ(juntar(relevantes, true).toStdString(),
            "# Instruções desta máquina\nmáquina\n\n"
            "# Instruções deste projeto\nprojeto\n\n"
            "# Instruções da raiz do projeto\nraiz\n\n"
            "# AGENTS.md deste projeto\nagents\n\n"
            "# Instruções de lib\nlib\n\n"
            "# Instruções de src\nsrc\n\n"
            "# Instruções de src/ui\nui oculto\n\n"
            "# Instruções de src/ui\nui\n\n"
            "# AGENTS.md de src/ui\nui agents\n\n"
            "# O que já foi aprendido neste projeto\nnotas");
  // Without a project only this machine's.
  EXPECT_EQ(rodar(CasaVexora::instance().instrucoes(relevantes, true, std::nullopt)),
            QStringLiteral("# Instruções desta máquina\nmáquina"));
}

TEST_F(Instrucoes, AgentsSoDaRaizSegueAOpcao) {
  noProjeto(QStringLiteral("AGENTS.md"), "só agents");
  const QString uma = QStringLiteral("# Instruções deste projeto\nsó agents");
  // Alone, AGENTS.md takes the plain project title, and an unset option still reads it. Once
  // CLAUDE.md exists the unset option drops it, so there it serves as a fallback.
  EXPECT_EQ(juntar(), uma);
  EXPECT_EQ(juntar({}, false), QString());
  EXPECT_EQ(juntar({}, true), uma);
  noProjeto(QStringLiteral("CLAUDE.md"), "claude");
  EXPECT_EQ(juntar(), QStringLiteral("# Instruções deste projeto\nclaude"));
}

TEST_F(Instrucoes, CorteVaziosBinariosLinksEArquivoEnorme) {
  // The project is the home folder: its file is read once.
  raizDoProjeto = casa;
  escrever(casa + QStringLiteral("/VEXORA.md"), QByteArray(20000, 'a'));
  EXPECT_EQ(juntar(), QStringLiteral("# Instruções desta máquina\n") + QString(16000, QLatin1Char('a')) +
                          QStringLiteral("\n[... cortado ...]"));

  raizDoProjeto = temporaria(QStringLiteral("p2"));
  escrever(casa + QStringLiteral("/VEXORA.md"), " \n\t \n");
  // The length is explicit because the bytes hold zeros: without it QByteArray would stop at the
  // first one and keep 4 of the 7. The literal is split after \x7f since the E would be read as
  // another hex digit.
  noProjeto(QStringLiteral(".vexora/VEXORA.md"), QByteArray("\x7f" "ELF\0\0\x01", 7));
  noProjeto(QStringLiteral("VEXORA.md"), "\xff\xfe quebrado");
  // A link out of the project reaches a file the model must not get.
  const QString segredo = temporaria(QStringLiteral("segredo.txt"));
  escrever(segredo, "senha do banco");
  ASSERT_TRUE(QFile::link(segredo, raizDoProjeto + QStringLiteral("/CLAUDE.md")));
  // Empty, and then the exact limit followed by blanks only: no marker.
  noProjeto(QStringLiteral("AGENTS.md"), "");
  // 56,000 bytes on disk but 16,000 once trimmed, so the file's size cannot decide whether the
  // text was cut.
  noProjeto(QStringLiteral(".vexora/NOTAS.md"), QByteArray(16000, 'n') + QByteArray(40000, ' '));
  EXPECT_EQ(juntar(), QStringLiteral("# O que já foi aprendido neste projeto\n") + QString(16000, QLatin1Char('n')));

  // 20 MB: only what the cut keeps is read.
  QByteArray grande(20 * 1024 * 1024, 'g');
  // Leading blanks do not use up the limit: 16,000 letters are still expected after these five
  // characters.
  grande.prepend("\n\n   ");
  noProjeto(QStringLiteral(".vexora/NOTAS.md"), grande);
  grande.clear();
  QElapsedTimer t;
  t.start();
  const QString r = juntar();
  // 18 is the length of the cut marker, its line break included.
  EXPECT_EQ(r.size(), QStringLiteral("# O que já foi aprendido neste projeto\n").size() + 16000 + 18);
  EXPECT_LT(t.elapsed(), 2000);
}

// The file is read by blocks of 16 KiB: a character across a block's end
// is text, one cut by the file's end is not.
TEST_F(Instrucoes, AcentoNaDivisaDosBlocos) {
  // 16,000 line breaks and 383 letters fill offsets 0 to 16382, so the two bytes of "ç" fall at
  // 16383 and 16384, on either side of the block's end.
  const QByteArray corpo = QByteArray(383, 'x') + "ç no meio";
  escrever(casa + QStringLiteral("/VEXORA.md"), QByteArray(16000, '\n') + corpo);
  noProjeto(QStringLiteral("VEXORA.md"), "quase \xc3");
  EXPECT_EQ(juntar(), QStringLiteral("# Instruções desta máquina\n") + QString::fromUtf8(corpo));
}

TEST_F(Instrucoes, ArquivoDaConversaEmMarkdown) {
  Conversation c;
  // The slash and the colon become underscores in the file's name, while the ID line inside keeps
  // them as they are.
  c.id = QStringLiteral("a/b:c");
  c.title = QStringLiteral("  Plano da obra  ");
  c.model = QStringLiteral("m1");
  c.projeto = QStringLiteral("obra");
  c.sincroniza = false;
  Message pergunta;
  pergunta.role = QStringLiteral("user");
  pergunta.parts << ContentPart::text(QStringLiteral(" oi "));
  ContentPart foto;
  foto.type = QStringLiteral("image");
  foto.nome = QStringLiteral("foto.png");
  pergunta.parts << foto;
  Message vazia;
  vazia.role = QStringLiteral("system");
  vazia.parts << ContentPart::text(QStringLiteral("  "));
  // The copy keeps the system role and changes just the parts, so the one difference from the
  // message that yields no section is its text.
  Message aviso = vazia;
  aviso.parts = {ContentPart::text(QStringLiteral("aviso"))};
  Message resposta;
  resposta.role = QStringLiteral("assistant");
  resposta.parts << ContentPart::text(QStringLiteral("olá"));
  resposta.acoes << AcaoDaIa{} << AcaoDaIa{};
  rodar(CasaVexora::instance().arquivarConversa(c, {pergunta, vazia, aviso, resposta}));
  const QString caminho = casa + QStringLiteral("/chats/a_b_c.md");
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // A message's text is followed by a blank line, then its list lines, then one more line break.
  // "aviso" has no list, hence its three breaks in a row.
  EXPECT_EQ(QString::fromUtf8(f.readAll()).toStdString(),
            "# Plano da obra\n\n- ID: `a/b:c`\n- Conta local: `este aparelho`\n- Projeto: `obra`\n- Modelo: `m1`\n"
            "- Sincronização: `somente neste aparelho`\n\n"
            "## Você\n\noi\n\n- Arquivo local: `foto.png`\n\n"
            "## Sistema\n\naviso\n\n\n"
            "## Vexora\n\nolá\n\n- Ferramentas: 2 ação(ões) registrada(s) no banco local.\n\n");
  // The same QFile is opened again below, and open fails on one that is still open.
  f.close();

  // Rewritten whole on the next turn, with nothing left beside it.
  c.title.clear();
  rodar(CasaVexora::instance().arquivarConversa(c, {}));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().startsWith("# Conversa\n\n"));
  // QDir::Hidden makes a leftover temporary file with a dotted name show up here too.
  EXPECT_EQ(QDir(casa + QStringLiteral("/chats")).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a_b_c.md")});

  Conversation fundo = c;
  fundo.id = QStringLiteral("fundo");
  fundo.segundoPlano = true;
  rodar(CasaVexora::instance().arquivarConversa(fundo, {}));
  EXPECT_FALSE(QFileInfo::exists(casa + QStringLiteral("/chats/fundo.md")));
}

} // namespace
