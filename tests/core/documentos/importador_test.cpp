// The history importer over hand-written history folders in a temporary
// home: which files count, how each tool's records read, the identifiers,
// and damaged or hostile input.

#include "core/documentos/importador.h"
#include "data/base/console.h"
#include "support/rodar.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives each test its own root with two sibling folders, a home and an app data folder, so no real
// history is read and tests do not see each other's files. The root and all below it are deleted
// with the fixture.
class Importacao : public ::testing::Test {
protected:
  QTemporaryDir raiz;
  // Only a path: the folder comes into being when escrever makes the parents of the first file,
  // and dados() works the same way.
  QString home() const { return raiz.filePath(QStringLiteral("casa")); }
  QString dados() const { return raiz.filePath(QStringLiteral("dados")); }
  // Builds a new importer on each call over the same two folders, so the tests keep no importer
  // state between two reads.
  Importador importador() const { return Importador(home(), dados()); }

  // Writes a file relative to the home, creating its folders and replacing earlier content, and
  // returns the full path for use with lerArquivo. With quando the file also gets that
  // modification time, which decides the order and the choice between copies of a session.
  QString escrever(const QString &rel, const QByteArray &bytes, std::optional<QDateTime> quando = {}) {
    const QString caminho = QDir(home()).filePath(rel);
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    // The time is set after the content was written and closed, because a later write would move
    // it back to now.
    if (quando) {
      // ReadWrite opens the file without emptying it; WriteOnly would discard the bytes just
      // written.
      EXPECT_TRUE(f.open(QIODevice::ReadWrite));
      f.setFileTime(*quando, QFileDevice::FileModificationTime);
    }
    return caminho;
  }
};

// Three messages must come out of these records. The summary, the tool result and the system
// record give none, and from the first answer only the text block "Claro!" stays, without the
// thinking and the tool call. The content may be a string or a list of blocks, and the last record
// has no sessionId of its own.
const QByteArray kClaude = R"({"type":"summary","summary":"Resumo antigo","leafUuid":"x"}
{"type":"user","message":{"role":"user","content":"Olá,   me ajuda com o build?"},"sessionId":"ABC-123"}
{"type":"assistant","message":{"role":"assistant","content":[{"type":"thinking","thinking":"hm"},{"type":"text","text":"Claro!"},{"type":"tool_use","id":"t","name":"Bash","input":{}}]},"sessionId":"ABC-123"}
{"type":"user","message":{"role":"user","content":[{"type":"tool_result","tool_use_id":"t","content":"saida"}]},"sessionId":"ABC-123"}
{"type":"user","message":{"role":"system","content":"regras"}}
{"type":"assistant","message":{"role":"assistant","content":[{"type":"text","text":"Pronto."}]}}
)";

// The same turn appears twice, as a response_item and as an event_msg, in either order, and must
// be read once. The environment_context turn has the user's role but was not typed by the user, so
// it is neither a message nor the title. The payload in the last record is a string where others
// have an object.
const QByteArray kCodex = R"({"timestamp":"2026-12-01T10:00:00Z","type":"session_meta","payload":{"id":"0199-Codex","cwd":"/obra"}}
{"type":"response_item","payload":{"type":"message","role":"user","content":[{"type":"input_text","text":"<environment_context>\n  <cwd>/obra</cwd>\n</environment_context>"}]}}
{"type":"response_item","payload":{"type":"message","role":"user","content":[{"type":"input_text","text":"liste os arquivos"}]}}
{"type":"event_msg","payload":{"type":"user_message","message":"liste os arquivos"}}
{"type":"response_item","payload":{"type":"reasoning","summary":[]}}
{"type":"response_item","payload":{"type":"function_call","name":"shell","arguments":"{}"}}
{"type":"event_msg","payload":{"type":"agent_message","message":"Aqui estão."}}
{"type":"response_item","payload":{"type":"message","role":"assistant","content":[{"type":"output_text","text":"Aqui estão."}]}}
{"type":"event_msg","payload":"texto solto"}
)";

// One record per line, the session id in the first. The session_context turn and the "info" record
// are left out, and the type "gemini" stands for the assistant.
const QByteArray kGeminiJsonl = R"({"sessionId":"gem-1","projectHash":"abc","startTime":"2026-12-01"}
{"type":"user","content":[{"text":"<session_context>\nHoje é segunda.\n</session_context>"}]}
{"type":"user","content":[{"text":"quanto é 2+2?"}]}
{"type":"gemini","content":"4"}
{"type":"info","content":"modelo trocado"}
)";

// The older layout is a single JSON object with a message list. Speakers come as a role ("user",
// "model") or as a type ("gemini"), and the bare string in the list has to be skipped without
// losing its neighbours.
const QByteArray kGeminiJson = R"({"sessionId":"gem-velho","title":"Conversa antiga","messages":[
{"role":"user","content":"oi"},{"role":"model","content":[{"type":"text","text":"olá"}]},"solto",
{"type":"gemini","content":"tudo bem?"}]})";

} // namespace

TEST_F(Importacao, ProcurarContaOsArquivosDeCadaFonteNaOrdemDaTabela) {
  escrever(QStringLiteral(".claude/projects/-obra/a.jsonl"), kClaude);
  // The .txt ending keeps this one out of the count.
  escrever(QStringLiteral(".claude/projects/-obra/notas.txt"), "x");
  // Holds no conversation but counts all the same, since procurar goes by names and does not read
  // the content. This is the second of the two Claude files.
  escrever(QStringLiteral(".claude/projects/-obra/vazio.jsonl"), "{\"type\":\"queue-operation\"}\n");
  escrever(QStringLiteral(".gemini/tmp/h/chats/session-1.jsonl"), kGeminiJsonl);
  // A .json file in the same tree that is not named as a session, so it must not be counted.
  escrever(QStringLiteral(".gemini/tmp/h/logs.json"), "[]");
  // The capitals check that neither the word "history" nor the ending is matched by case.
  escrever(QStringLiteral(".gemini/history/Minha-HISTORY.JSON"), kGeminiJson);
  // An empty folder for the source in the app's data must leave the count at 2.
  QDir().mkpath(QDir(dados()).filePath(QStringLiteral("gemini-cli")));
  const QList<FonteDeImportacao> fontes = rodar(importador().procurar());
  // Codex has no files here and therefore gets no row, not a row with zero.
  const QList<FonteDeImportacao> esperadas{
      {QStringLiteral("claude-code"), QStringLiteral("Claude Code"), 2},
      {QStringLiteral("gemini-cli"), QStringLiteral("Google Gemini CLI"), 2},
  };
  EXPECT_EQ(fontes, esperadas);
  // An unknown source id gives an empty list and not an error.
  EXPECT_TRUE(rodar(importador().ler(QStringLiteral("nenhuma"))).isEmpty());
}

TEST_F(Importacao, CadaFerramentaLeComPapeisTextosTituloEChave) {
  const QString claude = escrever(QStringLiteral(".claude/projects/-obra/a.jsonl"), kClaude);
  escrever(QStringLiteral(".codex/sessions/2026/12/01/rollout-1.jsonl"), kCodex);
  escrever(QStringLiteral(".gemini/tmp/h/chats/session-1.jsonl"), kGeminiJsonl);
  escrever(QStringLiteral(".gemini/tmp/h/chats/session-2.json"), kGeminiJson);
  using Mensagens = QList<QPair<QString, QString>>;
  const QString u = QStringLiteral("user"), a = QStringLiteral("assistant");
  // One row per source, with the conversation count and the fields that the first conversation
  // must have.
  struct Caso {
    const char *fonte;
    int conversas;
    QString titulo;
    QString chave;
    Mensagens mensagens;
  };
  // The title joins runs of spaces into one while the message keeps them: "Olá,   me ajuda"
  // against "Olá, me ajuda". The key keeps the capitals of the session id.
  const Caso casos[] = {
      {"claude-code", 1, QStringLiteral("Olá, me ajuda com o build?"), QStringLiteral("ABC-123"),
       {{u, QStringLiteral("Olá,   me ajuda com o build?")}, {a, QStringLiteral("Claro!")}, {a, QStringLiteral("Pronto.")}}},
      {"codex", 1, QStringLiteral("liste os arquivos"), QStringLiteral("0199-Codex"),
       {{u, QStringLiteral("liste os arquivos")}, {a, QStringLiteral("Aqui estão.")}}},
  };
  for (const Caso &c : casos) {
    const QList<ConversaDeFora> lidas = rodar(importador().ler(QString::fromUtf8(c.fonte)));
    // Must stop the test on a mismatch, as the lines below index the first conversation.
    ASSERT_EQ(lidas.size(), c.conversas) << c.fonte;
    EXPECT_EQ(lidas[0].titulo, c.titulo) << c.fonte;
    EXPECT_EQ(lidas[0].chave, c.chave) << c.fonte;
    EXPECT_EQ(lidas[0].mensagens, c.mensagens) << c.fonte;
    EXPECT_EQ(lidas[0].fonte, QString::fromUtf8(c.fonte));
  }
  // Reading one file is a direct call without a task. It also fills the file path, the source's
  // label and the modification time, which the importer takes from the file and not from its
  // records.
  const auto lida = importador().lerArquivo(QStringLiteral("claude-code"), claude);
  ASSERT_TRUE(lida);
  EXPECT_EQ(lida->arquivo, claude);
  EXPECT_EQ(lida->rotulo, QStringLiteral("Claude Code"));
  EXPECT_EQ(lida->modificadaEm, QFileInfo(claude).lastModified());

  QList<ConversaDeFora> gemini = rodar(importador().ler(QStringLiteral("gemini-cli")));
  ASSERT_EQ(gemini.size(), 2);
  // Both files were written moments apart, so their order by time is not dependable. Sorting by
  // path puts session-1.jsonl first and makes the indexes below fixed.
  std::sort(gemini.begin(), gemini.end(), [](const auto &x, const auto &y) { return x.arquivo < y.arquivo; });
  EXPECT_EQ(gemini[0].mensagens, (Mensagens{{u, QStringLiteral("quanto é 2+2?")}, {a, QStringLiteral("4")}}));
  EXPECT_EQ(gemini[0].titulo, QStringLiteral("quanto é 2+2?"));
  EXPECT_EQ(gemini[0].chave, QStringLiteral("gem-1"));
  // "model" and "gemini" both end up as the assistant, and "solto" has left no message behind.
  EXPECT_EQ(gemini[1].mensagens,
            (Mensagens{{u, QStringLiteral("oi")}, {a, QStringLiteral("olá")}, {a, QStringLiteral("tudo bem?")}}));
  // A title in the file wins over the first thing the user said, which would have been "oi".
  EXPECT_EQ(gemini[1].titulo, QStringLiteral("Conversa antiga"));
  EXPECT_EQ(gemini[1].chave, QStringLiteral("gem-velho"));
}

TEST_F(Importacao, IdentificadorPelaSessaoOuPeloConteudo) {
  // Without a sessionId the importer has to derive the key from what was said.
  const QByteArray semSessao = "{\"type\":\"user\",\"message\":{\"content\":\"mesma conversa\"}}\n";
  const QString a = escrever(QStringLiteral(".claude/projects/p/a.jsonl"), semSessao);
  // Same bytes as the first file but another folder and name, so the id may not depend on the
  // path.
  const QString b = escrever(QStringLiteral(".claude/projects/q/copia.jsonl"), semSessao);
  // Differs from the first by an exclamation mark as well as by spaces. The mark alone must change
  // the id.
  const QString c = escrever(QStringLiteral(".claude/projects/q/outra.jsonl"),
                             "{\"type\":\"user\",\"message\":{\"content\":\"mesma   conversa!\"}}\n");
  // Only the white space differs: outer spaces and a line break, which JSON decodes from \n. It
  // must get the same id as "mesma conversa".
  const QString d = escrever(QStringLiteral(".claude/projects/q/espacos.jsonl"),
                             "{\"type\":\"user\",\"message\":{\"content\":\" mesma \\n conversa \"}}\n");
  const QString e = escrever(QStringLiteral(".claude/projects/q/s1.jsonl"),
                             "{\"type\":\"user\",\"sessionId\":\"AbC\",\"message\":{\"content\":\"x\"}}\n");
  // The session id matches the file before except for capitals, and the text is different. Equal
  // ids show that the session decides over the content and that case is ignored.
  const QString f = escrever(QStringLiteral(".claude/projects/q/s2.jsonl"),
                             "{\"type\":\"user\",\"sessionId\":\"abc\",\"message\":{\"content\":\"y\"}}\n");
  const Importador imp = importador();
  // Dereferences the result at once, so each path passed here must be a file that reads as a
  // conversation.
  auto id = [&](const QString &caminho) {
    return Importador::idLocal(*imp.lerArquivo(QStringLiteral("claude-code"), caminho));
  };
  EXPECT_EQ(id(a), id(b));
  EXPECT_NE(id(a), id(c));
  EXPECT_EQ(id(a), id(d));
  EXPECT_EQ(id(e), id(f));
  EXPECT_TRUE(id(a).startsWith(QStringLiteral("imp-")));
  // Four characters of "imp-" and 40 more; the length does not vary with the text.
  EXPECT_EQ(id(a).size(), 44);
  // With no session in the file, the key is the content signature itself.
  EXPECT_EQ(imp.lerArquivo(QStringLiteral("claude-code"), a)->chave,
            imp.lerArquivo(QStringLiteral("claude-code"), a)->assinaturaConteudo());
  // The same session under another source is another conversation.
  ConversaDeFora x = *imp.lerArquivo(QStringLiteral("claude-code"), e);
  const QString antes = Importador::idLocal(x);
  x.fonte = QStringLiteral("codex");
  EXPECT_NE(Importador::idLocal(x), antes);

  // One session in two files reads once, from the newest: storing the
  // older copy after it would take its last turn away.
  const QDateTime ontem = QDateTime::currentDateTime().addDays(-1);
  // Explicit times keep the outcome independent of how fast the two files are written. This copy
  // is a day old and has one message.
  escrever(QStringLiteral(".codex/sessions/velha.jsonl"),
           "{\"type\":\"session_meta\",\"payload\":{\"id\":\"s-dupla\"}}\n"
           "{\"type\":\"event_msg\",\"payload\":{\"type\":\"user_message\",\"message\":\"um\"}}\n",
           ontem);
  // Sixty seconds newer than the other and one message longer, with the same session id.
  escrever(QStringLiteral(".codex/sessions/nova.jsonl"),
           "{\"type\":\"session_meta\",\"payload\":{\"id\":\"s-dupla\"}}\n"
           "{\"type\":\"event_msg\",\"payload\":{\"type\":\"user_message\",\"message\":\"um\"}}\n"
           "{\"type\":\"event_msg\",\"payload\":{\"type\":\"agent_message\",\"message\":\"dois\"}}\n",
           ontem.addSecs(60));
  const QList<ConversaDeFora> lidas = rodar(imp.ler(QStringLiteral("codex")));
  // Two conversations here would mean that the files were not merged by session.
  ASSERT_EQ(lidas.size(), 1);
  // Two messages can only come from the newer file; the older one holds just "um".
  EXPECT_EQ(lidas[0].mensagens.size(), 2);
}

TEST_F(Importacao, TitulosDoArquivoOuDaPrimeiraFalaCortadaEm60) {
  // Exactly the longest title that is kept whole.
  const QString sessenta(60, u'a');
  struct Caso {
    QByteArray linhas;
    QString titulo;
  };
  // With 61 characters the title keeps 60 and gets "..."; with 60 it stays as it is. If no user
  // spoke, the first answer serves. Among title fields the blank one is passed over and the first
  // with text wins, trimmed, so "Primeiro" beats "Segundo". A number in a title field is written
  // out as text, here "42".
  const Caso casos[] = {
      {"{\"type\":\"user\",\"message\":{\"content\":\"" + sessenta.toUtf8() + "b\"}}\n", sessenta + QStringLiteral("...")},
      {"{\"type\":\"user\",\"message\":{\"content\":\"" + sessenta.toUtf8() + "\"}}\n", sessenta},
      {"{\"type\":\"assistant\",\"message\":{\"content\":\"so resposta\"}}\n", QStringLiteral("so resposta")},
      {"{\"title\":\"  \"}\n{\"aiTitle\":\" Primeiro \"}\n{\"title\":\"Segundo\"}\n"
       "{\"type\":\"user\",\"message\":{\"content\":\"oi\"}}\n",
       QStringLiteral("Primeiro")},
      {"{\"thread_name\":42}\n{\"type\":\"user\",\"message\":{\"content\":\"oi\"}}\n", QStringLiteral("42")},
  };
  int n = 0;
  for (const Caso &c : casos) {
    // Each case gets its own file, and lerArquivo reads just that one, so earlier cases in the
    // folder have no influence.
    const QString caminho = escrever(QStringLiteral(".claude/projects/t/%1.jsonl").arg(n++), c.linhas);
    const auto lida = importador().lerArquivo(QStringLiteral("claude-code"), caminho);
    ASSERT_TRUE(lida) << c.linhas.constData();
    EXPECT_EQ(lida->titulo, c.titulo);
  }
}

TEST_F(Importacao, EntradaDanificadaOuHostilNaoDerrubaALeitura) {
  // Must exist before the reading starts, as it collects the console lines that are checked at the
  // end.
  console::Captura captura;
  // A record that is correct JSON apart from its length. It is over the line limit, so only that
  // limit can be the reason for leaving it out.
  QByteArray enorme = "{\"type\":\"user\",\"message\":{\"content\":\"";
  enorme.append(QByteArray(Importador::kTetoDaLinha + 10, 'x'));
  enorme.append("\"}}");
  // Nine lines, of which the first and the last are good. The first ends in a lone carriage
  // return; were that not a line end, it would merge with "nao e json" and be lost. The others
  // have a wrong shape: no JSON, a list, a list as type, a string as message, a number as content,
  // or only blank text. The last line has no line end and must be read too.
  const QByteArray linhas =
      QByteArray("{\"type\":\"user\",\"message\":{\"content\":\"caf\xC3\xA9 \xFF\xFE ok\"}}\r") +
      "nao e json\r\n" + "[1,2,3]\n" + "{\"type\":[\"user\"],\"message\":{\"content\":\"tipo errado\"}}\n" +
      "{\"type\":\"user\",\"message\":\"texto\"}\n" + "{\"type\":\"user\",\"message\":{\"content\":7}}\n" +
      "{\"type\":\"user\",\"message\":{\"content\":[{\"type\":\"image\"},{\"type\":\"text\",\"text\":\"  \"}]}}\n" +
      enorme + "\n" + "{\"type\":\"assistant\",\"message\":{\"content\":[{\"type\":\"text\",\"text\":\"fim\"}]}}";
  const QString caminho = escrever(QStringLiteral(".claude/projects/x/ruim.jsonl"), linhas);
  // A link back to the projects folder is neither entered nor counted.
  QFile::link(QDir(home()).filePath(QStringLiteral(".claude/projects")),
              QDir(home()).filePath(QStringLiteral(".claude/projects/x/volta")));
  // Cut off in the middle, so the whole file fails to parse.
  escrever(QStringLiteral(".gemini/tmp/h/session-ruim.json"), "{\"messages\": [");
  // A byte that is not valid UTF-8 makes this whole-file JSON unreadable, whereas in the line
  // format above such bytes are replaced.
  escrever(QStringLiteral(".gemini/tmp/h/session-bytes.json"), "{\"messages\":[{\"role\":\"user\",\"content\":\"\xFF\"}]}");
  // Valid JSON of the wrong shape: here the top level is a list, and in the next file "messages"
  // is an object.
  escrever(QStringLiteral(".gemini/tmp/h/session-lista.json"), "[{\"role\":\"user\",\"content\":\"x\"}]");
  escrever(QStringLiteral(".gemini/tmp/h/session-naolista.json"), "{\"messages\":{\"role\":\"user\"}}");

  const QList<FonteDeImportacao> fontes = rodar(importador().procurar());
  // Gemini is still listed although none of its files can be read, because counting does not open
  // them.
  ASSERT_EQ(fontes.size(), 2);
  // Following the link back would find ruim.jsonl again and raise this count.
  EXPECT_EQ(fontes[0].quantidade, 1);
  const QList<ConversaDeFora> lidas = rodar(importador().ler(QStringLiteral("claude-code")));
  ASSERT_EQ(lidas.size(), 1);
  // Each of the bytes FF and FE becomes one replacement character, and the text around them is
  // kept.
  const QList<QPair<QString, QString>> esperadas{
      {QStringLiteral("user"), QStringLiteral("café \uFFFD\uFFFD ok")},
      {QStringLiteral("assistant"), QStringLiteral("fim")},
  };
  EXPECT_EQ(lidas[0].mensagens, esperadas);
  EXPECT_EQ(lidas[0].arquivo, caminho);
  // Damaged files give no conversations, and the read still ends normally.
  EXPECT_TRUE(rodar(importador().ler(QStringLiteral("gemini-cli"))).isEmpty());
  const QString saida = captura.linhas().join(u'\n');
  // A file that cannot be read is reported on the console with its name, so the loss does not pass
  // in silence.
  EXPECT_TRUE(saida.contains(QStringLiteral("[importador] não li ")));
  EXPECT_TRUE(saida.contains(QStringLiteral("session-ruim.json")));
  EXPECT_TRUE(saida.contains(QStringLiteral("session-bytes.json")));
}

TEST_F(Importacao, SoOsQuinhentosMaisNovosSaoLidos) {
  // Ten days back leaves room for the added seconds, so no file has a time in the future.
  const QDateTime base = QDateTime::currentDateTime().addDays(-10);
  // One file over the limit, each a second newer than the one before. Distinct times make the
  // order certain: n0 is the oldest and n500 the newest.
  for (int i = 0; i < Importador::kArquivosPorLeitura + 1; ++i)
    escrever(QStringLiteral(".codex/sessions/%1.jsonl").arg(i),
             "{\"type\":\"event_msg\",\"payload\":{\"type\":\"user_message\",\"message\":\"n" +
                 QByteArray::number(i) + "\"}}\n",
             base.addSecs(i));
  const QList<ConversaDeFora> lidas = rodar(importador().ler(QStringLiteral("codex")));
  ASSERT_EQ(lidas.size(), Importador::kArquivosPorLeitura);
  // Newest first: the reading starts at n500.
  EXPECT_EQ(lidas.first().mensagens[0].second, QStringLiteral("n500"));
  // Ending at n1 shows that the file left out is n0, the oldest, and not one picked by name.
  EXPECT_EQ(lidas.last().mensagens[0].second, QStringLiteral("n1"));
}
