// The vendor tools' pure rules as tables: command lines, line readers, the
// model that ran, account texts, model lists and the file audit.
#include "llm/fornecedores/regras_oficiais.h"

#include <gtest/gtest.h>

namespace {

// The parse result is dereferenced with no check, so the text passed here must be valid JSON.
// Broken lines are tested through _interpretar instead, which takes the raw text.
Json j(const char *t) { return *json::ler(std::string(t)); }

// The match is loose on purpose of the table: an empty or AUTO request fits any model, and an
// unreported model counts as a match. An alias only has to name the family, a longer id with the
// requested start still fits, and dots equal dashes. So "gpt-5.1[1m]" loses its bracket, becomes
// "gpt-5-1" and fits "gpt-5-1-20250101", while "opus" does not fit a sonnet id.
TEST(RegrasOficiais, ModeloRodouComoPedido) {
  struct Caso {
    const char *pedido, *rodou;
    bool como;
  } casos[] = {
      {"", "claude-opus-4-1", true},
      {"AUTO", "gpt-5", true},
      {"gpt-5", "", true},
      {"sonnet", "claude-sonnet-4-5-20250929", true},
      {"opus", "claude-sonnet-4-5", false},
      {"claude-haiku", "claude-haiku-4", true},
      {"claude-opus-4-1", "claude-opus-4-1-20250805", true},
      {"gpt-5.1", "gpt-5-1", true},
      {"gpt-5.1-codex", "gpt-5.1-codex-max", true},
      {"gpt-5.1[1m]", "gpt-5-1-20250101", true},
      {"gpt-5", "o3", false},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(modeloRodouComoPedido(QString::fromUtf8(c.pedido), QString::fromUtf8(c.rodou)), c.como)
        << c.pedido << " / " << c.rodou;
}

// Version numbers are joined with a dot and an eight-digit tail is dropped, so
// "claude-sonnet-4-5-20250929" gives "Sonnet 4.5". Case and outer spaces do not matter. An id with
// a tail the rule does not know, such as "-extra", or from another family gives an empty name, not
// a half-right one.
TEST(RegrasOficiais, NomeLegivel) {
  struct Caso {
    const char *id, *nome;
  } casos[] = {
      {"claude-haiku-4", "Haiku 4"},        {"claude-opus-4-1", "Opus 4.1"},
      {"claude-sonnet-4-5-20250929", "Sonnet 4.5"}, {" Claude-Mythos-5 ", "Mythos 5"},
      {"gpt-5", "GPT-5"},                   {"gpt-5.1-codex", "GPT-5.1 Codex"},
      {"gemini-2.5-pro", ""},               {"claude-sonnet-4-5-extra", ""},
  };
  for (const Caso &c : casos) EXPECT_EQ(nomeLegivelDeModeloOficial(QString::fromUtf8(c.id)), QString::fromUtf8(c.nome));
}

// The return value says whether modelInfo changed, so a caller can tell a new fact from one
// already recorded.
TEST(RegrasOficiais, RegistrarModeloQueRodouSoEmApelidos) {
  PerfilDoTransporte claude;
  claude.runtimeId = QStringLiteral("claude");
  // The request carries a leading space, yet the entry is filed under "sonnet": the alias is
  // trimmed before it becomes a key.
  EXPECT_TRUE(RuntimeOficial::registrarModeloQueRodou(claude, QStringLiteral(" sonnet"),
                                                      QStringLiteral("claude-sonnet-4-5-20250929")));
  EXPECT_EQ(claude.modelInfo["sonnet"]["rotulo"], "Sonnet 4.5");
  // The same pair a second time changes nothing and must return false.
  EXPECT_FALSE(RuntimeOficial::registrarModeloQueRodou(claude, QStringLiteral("sonnet"),
                                                       QStringLiteral("claude-sonnet-4-5-20250929")));
  // A sonnet id ran where opus was asked for. Recording it would label the alias with the wrong
  // model, so the call refuses and must not leave even an empty "opus" entry behind.
  EXPECT_FALSE(RuntimeOficial::registrarModeloQueRodou(claude, QStringLiteral("opus"), QStringLiteral("claude-sonnet-4-5")));
  EXPECT_FALSE(claude.modelInfo.contains("opus"));
  // The stored entry is a plain string here. Indexing a JSON string by key throws, so the function
  // has to replace such a value with an object before it writes "rotulo".
  claude.modelInfo["haiku"] = "estranho";
  EXPECT_TRUE(RuntimeOficial::registrarModeloQueRodou(claude, QStringLiteral("haiku"), QStringLiteral("claude-haiku-4")));
  EXPECT_EQ(claude.modelInfo["haiku"]["rotulo"], "Haiku 4");

  PerfilDoTransporte gemini;
  gemini.runtimeId = QStringLiteral("gemini");
  EXPECT_FALSE(RuntimeOficial::registrarModeloQueRodou(gemini, QStringLiteral("pro"), QStringLiteral("gemini-2.5-pro")));
  // The request is already a full id, equal to the model that ran, so there is no alias to explain
  // and the profile stays untouched.
  PerfilDoTransporte codex;
  codex.runtimeId = QStringLiteral("codex");
  EXPECT_FALSE(RuntimeOficial::registrarModeloQueRodou(codex, QStringLiteral("gpt-5"), QStringLiteral("gpt-5")));
  EXPECT_EQ(codex.modelInfo, Json::object());
}

// The folder is fixed as /p and the conversation as PROMPT, so the expected strings show where
// each one lands. Level, model and id are all plain strings: swapping two of them still compiles,
// so keep to this order.
QStringList args(bool full, bool code, const char *nivel, const char *modelo, const char *id) {
  return argumentosDeExecucaoRuntimeOficial(full, code, QString::fromUtf8(nivel), QString::fromUtf8(modelo),
                                            QStringLiteral("/p"), QStringLiteral("PROMPT"), QString::fromUtf8(id));
}

TEST(RegrasOficiais, LinhaDeComandoPorFornecedor) {
  // Rows with both flags false expect the most restricted mode, code alone allows edits, and full
  // takes precedence when both are set. Level names are mapped per tool: "off" is minimal for
  // codex and low for claude, "ultra" is xhigh and max. Gemini gets no effort flag even at "high".
  // An "auto" or empty level or model adds no flag, also when written "Auto " with a space.
  struct Caso {
    bool full, code;
    const char *nivel, *modelo, *id;
    const char *esperado; // arguments joined by '|'
  } casos[] = {
      {false, false, "auto", "auto", "codex",
       "exec|--json|--ephemeral|--skip-git-repo-check|--sandbox|read-only|-C|/p|-"},
      {false, true, "off", " gpt-5 ", "codex",
       "exec|--json|--ephemeral|--skip-git-repo-check|--sandbox|workspace-write|-C|/p|--model|gpt-5|-c|"
       "model_reasoning_effort=minimal|-"},
      {true, true, "ultra", "", "codex",
       "exec|--json|--ephemeral|--skip-git-repo-check|--dangerously-bypass-approvals-and-sandbox|-C|/p|-c|"
       "model_reasoning_effort=xhigh|-"},
      {false, false, "off", "Auto ", "claude",
       "-p||--output-format|stream-json|--verbose|--permission-mode|default|--disallowedTools|"
       "Edit,Write,NotebookEdit,Bash|--effort|low"},
      {true, true, "ultra", "sonnet", "claude",
       "-p||--output-format|stream-json|--verbose|--permission-mode|bypassPermissions|--model|sonnet|--effort|max"},
      {false, false, "high", "pro", "gemini", "-p||--output-format|stream-json|--model|pro"},
      {false, true, "high", "", "gemini", "-p||--output-format|stream-json|--approval-mode|auto_edit"},
      {true, true, "", "", "gemini", "-p||--output-format|stream-json|--approval-mode|yolo"},
      {false, true, "", "", "qwen-zai",
       "-p||--output-format|stream-json|--include-partial-messages|--approval-mode|auto-edit"},
      {true, true, "", "qwen3", "qwen", "-p||--output-format|stream-json|--include-partial-messages|--yolo|--model|qwen3"},
      {true, true, "", "", "copilot", "-p||--no-ask-user|--output-format=json|--allow-all"},
      {false, false, "", "", "muse", "exec|--json|--no-session-log|--workspace|/p|--disable-write|--disable-shell|PROMPT"},
  };
  // Joining with '|' makes an empty argument visible as two bars in a row: "-p||--output-format"
  // is -p, then an empty string, then --output-format. Dropping that empty argument would make -p
  // take the next flag's place in the list, and the comparison would fail.
  for (const Caso &c : casos)
    EXPECT_EQ(args(c.full, c.code, c.nivel, c.modelo, c.id).join(QLatin1Char('|')), QString::fromUtf8(c.esperado))
        << c.id;
  // Positions matter in these checks: -p, the empty text, two items for the output format,
  // --verbose and --permission-mode fill 0 to 5, so the mode is at 6. The tool list at 8 follows
  // its own flag at 7. Adding an argument earlier in the list shifts both indexes.
  const QStringList claude = args(false, true, "", "", "claude");
  EXPECT_EQ(claude.at(6), QStringLiteral("acceptEdits"));
  EXPECT_TRUE(claude.at(8).startsWith(QLatin1String("Read,Glob,Grep,Edit,Write,Bash(git diff:*)")));
  const QStringList copilot = args(false, true, "", "", "copilot");
  // The flag is repeated, once for each allowed tool, rather than given one joined list. Adding or
  // removing a permission changes this count, and adding one at the end also changes the last
  // value checked below.
  EXPECT_EQ(copilot.count(QStringLiteral("--allow-tool")), 14);
  EXPECT_EQ(copilot.last(), QStringLiteral("shell(go test:*)"));
  // An unknown id has no default command line; it throws, so callers must be ready for
  // LlmException.
  EXPECT_THROW(args(false, false, "", "", "outro"), LlmException);
  // The conversation never reaches a command line of the tools that read it.
  for (const char *id : {"codex", "claude", "gemini", "copilot", "qwen"})
    EXPECT_FALSE(args(false, false, "", "", id).contains(QStringLiteral("PROMPT"))) << id;
}

// The model name ends up as a command-line argument. A leading dash would be read as an option,
// and characters such as & | % ^ and quotes have a meaning of their own in the Windows command
// shell.
TEST(RegrasOficiais, ModeloSeguro) {
  // Brackets, slash, colon and at sign must stay allowed, because model ids use them for variants,
  // owners and tags.
  for (const char *bom : {"gpt-5.1-codex", "claude-opus-4-1[1m]", "org/model:tag@v2"})
    EXPECT_TRUE(modeloSeguroParaRuntime(QString::fromUtf8(bom))) << bom;
  for (const char *mau : {"-x", "--dangerously", "a b", "a&b", "a|b", "%PATH%", "a^b", "a\"b", ""})
    EXPECT_FALSE(modeloSeguroParaRuntime(QString::fromUtf8(mau))) << mau;
  // Every character here is allowed, so only the length can cause the refusal. The exact limit is
  // not pinned by this test.
  EXPECT_FALSE(modeloSeguroParaRuntime(QString(10000, QLatin1Char('a'))));
}

// Message texts are trimmed, and a blank message disappears together with its role header. The
// instruction text is treated differently: it keeps its outer spaces, as the expected string
// shows.
TEST(RegrasOficiais, PromptEmUmTexto) {
  std::vector<OutMessage> ms{{QStringLiteral("user"), QStringLiteral("  oi  ")},
                             {QStringLiteral("assistant"), QStringLiteral("   ")},
                             {QStringLiteral("assistant"), QStringLiteral("olá & | % ^ \"")}};
  EXPECT_EQ(_prompt(ms, QStringLiteral("  seja breve ")),
            QStringLiteral("[INSTRUÇÃO DO VEXORA]\n  seja breve \n\n[USER]\noi\n\n[ASSISTANT]\nolá & | % ^ \""));
  // Instructions made only of spaces count as none, so the whole instruction section is left out
  // and the text starts with the first role.
  EXPECT_EQ(_prompt(ms, QStringLiteral("  ")), QStringLiteral("[USER]\noi\n\n[ASSISTANT]\nolá & | % ^ \""));
}

TEST(RegrasOficiais, LeitoresDeCadaFornecedor) {
  // An empty texto or modelo means the reader must find nothing. The rows pair normal events with
  // wrong shapes, such as "item" as a string or "content" as a number, which must give an empty
  // result and not an exception. Only text blocks of claude are joined, by a line break; thinking
  // is skipped. A line with the user role shows no text but may still report its model.
  struct Caso {
    const char *id, *linha, *texto, *modelo;
  } casos[] = {
      {"codex", R"({"type":"item.completed","item":{"type":"agent_message","text":"oi"}})", "oi", ""},
      {"codex", R"({"type":"item.started","item":{"type":"agent_message","text":"oi"}})", "", ""},
      {"codex", R"({"type":"item.completed","item":"x"})", "", ""},
      {"claude", R"({"type":"assistant","message":{"model":"claude-sonnet-4-5","content":[{"type":"text","text":"a"},{"type":"thinking","thinking":"x"},{"type":"text","text":"b"}]}})",
       "a\nb", "claude-sonnet-4-5"},
      {"claude", R"({"type":"assistant","message":{"model":"<synthetic>","content":"erro"}})", "erro", ""},
      {"claude", R"({"type":"assistant","message":{"role":"user","model":"m","content":"x"}})", "", "m"},
      {"claude", R"({"type":"assistant","message":{"content":5}})", "", ""},
      {"qwen-deepseek", R"({"type":"assistant","message":{"content":"oi","model":" q "}})", "oi", "q"},
      {"gemini", R"({"type":"init","model":"pro"})", "", "pro"},
      {"gemini", R"({"type":"message","role":"assistant","content":"pe","delta":true})", "pe", ""},
      {"gemini", R"({"type":"message","role":"user","content":"pergunta"})", "", ""},
      {"copilot", R"({"type":"assistant.message_delta","data":{"content":"c"}})", "c", ""},
      {"copilot", R"({"type":"assistant.message","data":"c"})", "", ""},
      {"muse", R"({"payload_type":"run.output.delta","payload":{"text":"m"}})", "m", ""},
      {"muse", R"({"payload_type":"run.output.delta","payload":{"text":[]}})", "", ""},
  };
  for (const Caso &c : casos) {
    const QString id = QString::fromUtf8(c.id);
    // The line is parsed once and given to both readers, so a row for one of them also proves that
    // the other does not pick up something by mistake.
    const Json l = j(c.linha);
    EXPECT_EQ(textoVisivelRuntimeOficial(id, l), QString::fromUtf8(c.texto)) << c.linha;
    EXPECT_EQ(modeloReportadoRuntimeOficial(id, l), QString::fromUtf8(c.modelo)) << c.linha;
  }
}

// A tool may send small pieces and then the whole text again. The text shown so far is kept in
// visivel, and a piece that begins with it yields only the rest: after "Olá" and ", mundo", the
// piece "Olá, mundo!" adds just "!", and its repeat adds nothing. This works only if the same
// visivel is passed for all lines of one run.
TEST(RegrasOficiais, InterpretarJuntaPedacosSemRepetir) {
  QString visivel;
  std::vector<RespostaFerramenta> cmds;
  const QString id = QStringLiteral("copilot");
  // The piece is pasted into the JSON without escaping, so it must not contain quotes or
  // backslashes.
  auto linha = [](const char *t) {
    return QStringLiteral(R"({"type":"assistant.message_delta","data":{"content":"%1"}})").arg(QString::fromUtf8(t));
  };
  QStringList deltas;
  for (const char *p : {"Olá", ", mundo", "Olá, mundo!", "Olá, mundo!"})
    if (auto e = _interpretar(id, linha(p), visivel, cmds)) deltas << e->text;
  EXPECT_EQ(deltas, (QStringList{QStringLiteral("Olá"), QStringLiteral(", mundo"), QStringLiteral("!")}));
  // Blank lines, plain text, JSON that is not an object and a "type" that is not a string are all
  // passed over without an exception, since a tool's output can mix other things with its events.
  for (const char *mau : {"", "   ", "não é json", "[1,2]", "\"texto\"", "{\"type\":5}"})
    EXPECT_FALSE(_interpretar(id, QString::fromUtf8(mau), visivel, cmds)) << mau;
  EXPECT_TRUE(cmds.empty());

  // Two agent messages of Codex follow each other with nothing between them.
  QString v2;
  // This part needs its own accumulators. With the earlier visivel, which still holds "Olá,
  // mundo!", the final text would not be "umdois".
  std::vector<RespostaFerramenta> c2;
  auto a = _interpretar(QStringLiteral("codex"), QStringLiteral(R"({"type":"item.completed","item":{"type":"agent_message","text":"um"}})"), v2, c2);
  auto b = _interpretar(QStringLiteral("codex"), QStringLiteral(R"({"type":"item.completed","item":{"type":"agent_message","text":"dois"}})"), v2, c2);
  // Both pieces must be emitted: "dois" does not begin with "um", so it is taken as new text and
  // appended as it is.
  ASSERT_TRUE(a && b);
  EXPECT_EQ(v2, QStringLiteral("umdois"));
}

// Commands travel apart from the visible text: _interpretar returns nothing for them and appends
// to cmds instead.
TEST(RegrasOficiais, InterpretarComandos) {
  QString visivel;
  std::vector<RespostaFerramenta> cmds;
  const QString id = QStringLiteral("codex");
  // Of these five lines, only the second and the last leave a record. A started command has no
  // result yet, and a blank command names nothing. The last line has a string as "item", so its
  // fields are read from the line itself, where the exit code is spelled exitCode.
  const char *linhas[] = {
      R"({"type":"item.started","item":{"type":"command_execution","command":"/bin/bash -lc 'ls'","aggregated_output":"","exit_code":null}})",
      R"({"type":"item.completed","item":{"type":"command_execution","command":"/bin/bash -lc 'ls'","aggregated_output":"a\nb","exit_code":0}})",
      R"({"type":"item.completed","item":{"type":"command_execution","command":"  ","exit_code":0}})",
      R"({"type":"item.completed","item":{"type":"command_execution","command":"false","exit_code":"0"}})",
      R"({"type":"tool","command":"make","output":"erro","exitCode":2,"item":"x"})",
  };
  for (const char *l : linhas) EXPECT_FALSE(_interpretar(id, QString::fromUtf8(l), visivel, cmds));
  // The string exit code counts as absent, and "command_execution" is not a
  // completed type: that line records nothing.
  ASSERT_EQ(cmds.size(), 2u);
  // The number in the id follows the order of the records in cmds, starting at 0, so lines that
  // record nothing leave no gap.
  EXPECT_EQ(cmds[0].id, QStringLiteral("runtime-command-0"));
  EXPECT_EQ(cmds[0].nome, QStringLiteral("rodar_comando"));
  EXPECT_TRUE(cmds[0].ok);
  EXPECT_EQ(cmds[0].rotulo, QStringLiteral("Comando concluído"));
  EXPECT_EQ(cmds[0].detalhe, QStringLiteral("/bin/bash -lc 'ls'"));
  EXPECT_EQ(cmds[0].texto, QStringLiteral("a\nb"));
  EXPECT_EQ(cmds[1].id, QStringLiteral("runtime-command-1"));
  // Exit code 2 decides both the label and ok; any check that looks at one of them should agree
  // with the other.
  EXPECT_EQ(cmds[1].rotulo, QStringLiteral("Comando falhou"));
  EXPECT_EQ(cmds[1].detalhe, QStringLiteral("make"));
  EXPECT_FALSE(cmds[1].ok);

  // Long output is cut; a secret in it never reaches the model.
  const QString longa = QStringLiteral(R"({"type":"item.completed","item":{"type":"command_execution","command":"env","aggregated_output":"OPENAI_API_KEY=sk-proj-abcdefghijklmnopqrstuvwxyz0123456789 %1","exit_code":0}})")
                            .arg(QString(600, QLatin1Char('x')));
  // The return value is ignored because a command line has no visible text; the result is read
  // from the last record.
  _interpretar(id, longa, visivel, cmds);
  EXPECT_FALSE(cmds.back().texto.contains(QLatin1String("abcdefghijklmnopqrstuvwxyz0123456789")));
  EXPECT_TRUE(cmds.back().texto.endsWith(QStringLiteral("…")));
  // The size is the 500 characters kept plus one for the ellipsis. The 600 filler characters make
  // sure the output is still over the limit however short the masked key becomes.
  EXPECT_EQ(cmds.back().texto.size(), 501);
}

// Only a real boolean true in is_error marks a claude failure; the string "true" does not. A
// message of the wrong type gives an empty text. The reader passes the wording on as it stands,
// even for a notice like "Reconnecting... 1/5", and does not judge whether the run is over.
TEST(RegrasOficiais, FalhaDaSaidaEDoErro) {
  struct Caso {
    const char *id, *linha, *falha;
  } casos[] = {
      {"codex", R"({"type":"turn.failed","error":{"message":"unexpected status 401 Unauthorized: x"}})",
       "unexpected status 401 Unauthorized: x"},
      {"codex", R"({"type":"error","message":"Reconnecting... 1/5"})", "Reconnecting... 1/5"},
      {"codex", R"({"type":"error","message":[]})", ""},
      {"claude", R"({"type":"result","is_error":true,"result":"API Error: 404 model"})", "API Error: 404 model"},
      {"claude", R"({"type":"result","is_error":false,"result":"ok"})", ""},
      {"claude", R"({"type":"result","is_error":"true","result":"x"})", ""},
      {"gemini", R"({"type":"result","status":"error","error":{"type":"x","message":"quota"}})", "quota"},
      {"gemini", R"({"type":"result","status":"success"})", ""},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(falhaReportadaRuntimeOficial(QString::fromUtf8(c.id), j(c.linha)), QString::fromUtf8(c.falha)) << c.linha;
  // Whole lines that begin with "warning:" are dropped, whatever their case or indent, and the
  // rest is trimmed, so the real error is not buried under notices.
  EXPECT_EQ(erroSemAvisos(QStringLiteral("WARNING: proceeding, even though...\n  Warning: 256 colours\nfalhou de fato\n")),
            QStringLiteral("falhou de fato"));
  // When only warnings were printed nothing remains. Qt treats a null and an empty QString as
  // equal, so this check accepts either.
  EXPECT_EQ(erroSemAvisos(QStringLiteral("Warning: no stdin data received in 3s")), QString());
}

// The marker may sit anywhere in the error text, but it is explained only for gemini. For another
// tool the same word has no special meaning and the text comes back merely trimmed.
TEST(RegrasOficiais, DiagnosticoDoGemini) {
  EXPECT_TRUE(diagnosticarErroRuntimeOficial(QStringLiteral("gemini"), QStringLiteral("  x IneligibleTierError y "))
                  .startsWith(QLatin1String("O Google encerrou o acesso de contas pessoais pelo Gemini CLI.")));
  EXPECT_EQ(diagnosticarErroRuntimeOficial(QStringLiteral("claude"), QStringLiteral(" IneligibleTierError ")),
            QStringLiteral("IneligibleTierError"));
}

// Variants such as "qwen-zai" share one program and one display name. An unknown id falls back on
// itself as the command, counts as supported and still gets a valid install page.
TEST(RegrasOficiais, TabelaDosRuntimes) {
  EXPECT_EQ(RuntimeOficial::comando(QStringLiteral("qwen-zai")), QStringLiteral("qwen"));
  EXPECT_EQ(RuntimeOficial::nomeDoClienteOficial(QStringLiteral("qwen-deepseek")), QStringLiteral("Qwen Code"));
  EXPECT_EQ(RuntimeOficial::comando(QStringLiteral("xyz")), QStringLiteral("xyz"));
  EXPECT_EQ(RuntimeOficial::nomeDoClienteOficial(QStringLiteral("muse")), QStringLiteral("Muse Code"));
  // The package name is optional, so callers must test it before they dereference it.
  EXPECT_FALSE(RuntimeOficial::pacoteNpmOficial(QStringLiteral("muse")));
  EXPECT_EQ(*RuntimeOficial::pacoteNpmOficial(QStringLiteral("copilot")), QStringLiteral("@github/copilot"));
  EXPECT_FALSE(RuntimeOficial::suportadoNoDispositivo(QStringLiteral("muse")));
  EXPECT_TRUE(RuntimeOficial::suportadoNoDispositivo(QStringLiteral("xyz")));
  EXPECT_TRUE(RuntimeOficial::paginaDeInstalacao(QStringLiteral("xyz")).isValid());
  // Windows batch files are run by the command interpreter, not started directly like an .exe. The
  // test is on the suffix with its dot, in any case, so "cmd" alone does not count.
  for (const char *s : {"x.CMD", "C:\\npm\\claude.cmd", "a.Bat"}) EXPECT_TRUE(RuntimeOficial::precisaShell(QString::fromUtf8(s)));
  for (const char *s : {"claude.exe", ".cm", "cmd", ""}) EXPECT_FALSE(RuntimeOficial::precisaShell(QString::fromUtf8(s)));
  // An id becomes a folder name, as in runtimes/qwen-zai/home, so separators, "..", a lone dot,
  // outer spaces and a leading dash are refused. Dots inside a name, as in "meu_cli.2", are fine.
  for (const char *s : {"claude", "qwen-zai", "meu_cli.2"}) EXPECT_TRUE(RuntimeOficial::idSeguro(QString::fromUtf8(s)));
  for (const char *s : {"../x", "a/b", "a\\b", "-x", "", ".", "a..b", " c"})
    EXPECT_FALSE(RuntimeOficial::idSeguro(QString::fromUtf8(s))) << s;
  EXPECT_FALSE(RuntimeOficial::idSeguro(QString(300, QLatin1Char('a'))));
  // The limit is inclusive: 500 characters pass unchanged, while 501 are cut to 500 and marked
  // with an ellipsis.
  EXPECT_EQ(RuntimeOficial::_curto(QString(500, QLatin1Char('a'))).size(), 500);
  EXPECT_EQ(RuntimeOficial::_curto(QString(501, QLatin1Char('a'))), QString(500, QLatin1Char('a')) + QStringLiteral("…"));
}

// The order of the candidates is part of the contract here, because whole lists are compared. For
// claude the user's own folder comes before WinGet, and the npm folder comes last.
TEST(RegrasOficiais, CandidatosDoWindows) {
  const QMap<QString, QString> tudo{{QStringLiteral("LOCALAPPDATA"), QStringLiteral("L")},
                                    {QStringLiteral("APPDATA"), QStringLiteral("A")},
                                    {QStringLiteral("USERPROFILE"), QStringLiteral("U")}};
  const QString prog = QStringLiteral("/opt/vexora/VexoraZade");
  EXPECT_EQ(RuntimeOficial::candidatosWindowsDoRuntime(QStringLiteral("claude"), tudo, prog),
            (QStringList{QStringLiteral("U\\.local\\bin\\claude.exe"), QStringLiteral("L\\Microsoft\\WinGet\\Links\\claude.exe"),
                         QStringLiteral("A\\npm\\claude.cmd")}));
  // With no variables set, one candidate remains for codex, since it does not depend on the
  // environment. Paths built on a missing variable must be left out, or they would start at the
  // root of the drive.
  const QStringList codex = RuntimeOficial::candidatosWindowsDoRuntime(QStringLiteral("codex"), {}, prog);
  ASSERT_EQ(codex.size(), 1);
  EXPECT_TRUE(codex.first().endsWith(QLatin1String("\\data\\runtime\\codex\\bin\\codex.exe")));
  EXPECT_EQ(RuntimeOficial::candidatosWindowsDoRuntime(QStringLiteral("codex"), tudo, prog).size(), 6);
  // No candidate under the npm folder without APPDATA.
  QMap<QString, QString> semApp = tudo;
  semApp.remove(QStringLiteral("APPDATA"));
  EXPECT_EQ(RuntimeOficial::candidatosWindowsDoRuntime(QStringLiteral("qwen-zai"), semApp, prog),
            (QStringList{QStringLiteral("U\\.qwen-code\\bin\\qwen.exe"), QStringLiteral("L\\Microsoft\\WinGet\\Links\\qwen.exe")}));
  EXPECT_EQ(RuntimeOficial::candidatosWindowsDoRuntime(QStringLiteral("copilot"), tudo, prog).size(), 5);
  // Neither a tool without Windows locations nor an unknown id is an error; both give an empty
  // list, so callers must not take the first entry unchecked.
  EXPECT_TRUE(RuntimeOficial::candidatosWindowsDoRuntime(QStringLiteral("muse"), tudo, prog).isEmpty());
  EXPECT_TRUE(RuntimeOficial::candidatosWindowsDoRuntime(QStringLiteral("xyz"), tudo, prog).isEmpty());
}

// Lines may end in CR LF and carry outer spaces. In the first row the entry without an extension
// is passed over for the .exe that exists. In the second, codex.EXE wins over codex.cmd although
// existe denies it, so an .exe listed by the output is taken without asking. With only blank lines
// the bare command name is returned.
TEST(RegrasOficiais, SaidaDoWhere) {
  const auto existe = [](const QString &c) { return c == QLatin1String("C:\\b\\codex.exe"); };
  struct Caso {
    const char *saida, *achado;
  } casos[] = {
      {"C:\\a\\codex\r\nC:\\b\\codex.exe\r\n", "C:\\b\\codex.exe"},
      {"C:\\a\\codex.EXE\r\nC:\\a\\codex.cmd", "C:\\a\\codex.EXE"},
      {"  C:\\npm\\codex.cmd  \r\n", "C:\\npm\\codex.cmd"},
      {"\r\n\r\n", "codex"},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(RuntimeOficial::lerSaidaDoWhere(QStringLiteral("codex"), QString::fromUtf8(c.saida), existe),
              QString::fromUtf8(c.achado))
        << c.saida;
}

// Each qwen variant gets its own home and runtime folders, so their settings and sessions do not
// mix.
TEST(RegrasOficiais, PastasDoQwen) {
  QProcessEnvironment semApp;
  // An inherited QWEN_HOME must be overwritten; if it were kept, both variants would end up in the
  // same folder.
  semApp.insert(QStringLiteral("QWEN_HOME"), QStringLiteral("/herdado"));
  const auto zai = RuntimeOficial::ambienteDoRuntime(QStringLiteral("qwen-zai"), semApp, QStringLiteral("/sup"));
  const auto ds = RuntimeOficial::ambienteDoRuntime(QStringLiteral("qwen-deepseek"), semApp, QStringLiteral("/sup"));
  EXPECT_EQ(zai.value(QStringLiteral("QWEN_HOME")), QStringLiteral("/sup/runtimes/qwen-zai/home"));
  EXPECT_EQ(zai.value(QStringLiteral("QWEN_RUNTIME_DIR")), QStringLiteral("/sup/runtimes/qwen-zai/runtime"));
  EXPECT_EQ(ds.value(QStringLiteral("QWEN_HOME")), QStringLiteral("/sup/runtimes/qwen-deepseek/home"));
  // When APPDATA is set it becomes the base and the support folder passed as the last argument is
  // not used.
  QProcessEnvironment comApp;
  comApp.insert(QStringLiteral("APPDATA"), QStringLiteral("/roam"));
  EXPECT_EQ(RuntimeOficial::ambienteDoRuntime(QStringLiteral("qwen"), comApp, QStringLiteral("/sup")).value(QStringLiteral("QWEN_HOME")),
            QStringLiteral("/roam/Vexora/VexoraZade/runtimes/qwen/home"));
  // The qwen variables are set only for qwen tools; claude's environment must not gain them.
  EXPECT_FALSE(RuntimeOficial::ambienteDoRuntime(QStringLiteral("claude"), semApp, QStringLiteral("/sup"))
                   .contains(QStringLiteral("QWEN_RUNTIME_DIR")));
}

// When the output holds a JSON object, even after log lines, its loggedIn field decides and must
// be a boolean true: the string "true" with exit code 0 is still not connected. Without readable
// JSON the exit code decides. With 0, the first line that is not blank becomes the text, so "\n
// Logado via web  \nmais" gives "Logado via web", and empty output gives just "Conectado".
TEST(RegrasOficiais, StatusDoClaude) {
  struct Caso {
    const char *saida;
    int codigo;
    bool conectado;
    const char *texto;
  } casos[] = {
      {"log antes\n{\"loggedIn\": true, \"email\": \"a@b.c\", \"subscriptionType\": \"max_20x\"}", 0, true,
       "Conectado como a@b.c · plano Max 20x"},
      {R"({"loggedIn": true, "authMethod": "oauth_token"})", 0, true, "Conectado · token de assinatura"},
      {R"({"loggedIn": true, "orgName": "Acme", "authMethod": "api_key"})", 0, true, "Conectado · Acme · chave de API"},
      {R"({"loggedIn": true, "account": {"email": "x@y.z"}, "plan": "ultra"})", 0, true, "Conectado como x@y.z · plano Ultra"},
      {R"({"loggedIn": "true", "email": "a@b.c"})", 0, false, "Conta não conectada."},
      {R"({"loggedIn": false, "authMethod": "none"})", 1, false, "Conta não conectada."},
      {"{\"loggedIn\": tr", 1, false, "Conta não conectada."},
      {"sem json\n", 1, false, "Conta não conectada."},
      {"\n  Logado via web  \nmais", 0, true, "Logado via web"},
      {"", 0, true, "Conectado"},
  };
  for (const Caso &c : casos) {
    const auto [con, texto] = RuntimeOficial::lerStatusClaude(QString::fromUtf8(c.saida), c.codigo);
    EXPECT_EQ(con, c.conectado) << c.saida;
    EXPECT_EQ(texto, QString::fromUtf8(c.texto)) << c.saida;
  }
}

// Plan names are trimmed and read in any case, and "max20" and "max-5x" both end in the form "Max
// 20x" and "Max 5x". An empty name stays empty, so no plan is shown.
TEST(RegrasOficiais, PlanosEApelidos) {
  struct Caso {
    const char *de, *para;
  } planos[] = {{" PRO ", "Pro"}, {"max-5x", "Max 5x"}, {"max20", "Max 20x"}, {"enterprise", "Enterprise"},
                {"", ""},         {"business", "Business"}};
  for (const Caso &c : planos) EXPECT_EQ(RuntimeOficial::_nomeDoPlano(QString::fromUtf8(c.de)), QString::fromUtf8(c.para));
  Caso apelidos[] = {{"auto", "Auto"}, {"flash-lite", "Flash Lite"}, {"", ""}, {"haiku", "Haiku"}, {"sonnet", "Sonnet"}};
  for (const Caso &c : apelidos) EXPECT_EQ(RuntimeOficial::rotuloDoApelido(QString::fromUtf8(c.de)), QString::fromUtf8(c.para));
}

// The previously recorded default tells a model the person chose from one that was merely
// followed. With gpt-5 recorded and selected, a new default of gpt-5.1 moves the profile;
// gpt-5.1-codex differs from the recorded default and is still offered, so it stays. A model no
// longer offered gives way to the default.
TEST(RegrasOficiais, AdotarPadraoDaConta) {
  struct Caso {
    const char *modelo, *anterior, *padrao, *fica;
  } casos[] = {
      {"opus", "sonnet", "sonnet", "opus"},           // the person's choice stays
      {"gpt-5", "gpt-5", "gpt-5.1", "gpt-5.1"},       // following the account's default
      {"gpt-5.1-codex", "gpt-5", "gpt-5.1", "gpt-5.1-codex"},
      {"antigo", "gpt-5", "gpt-5.1", "gpt-5.1"},      // no longer offered
      {"gpt-5.6-terra", nullptr, "gpt-5.1", "gpt-5.1"},
      {"", nullptr, "gpt-5", "gpt-5"},
  };
  const QStringList oferecidos{QStringLiteral("gpt-5"), QStringLiteral("gpt-5.1"), QStringLiteral("gpt-5.1-codex"),
                               QStringLiteral("gpt-5.6-terra"), QStringLiteral("opus"), QStringLiteral("sonnet")};
  for (const Caso &c : casos) {
    PerfilDoTransporte p;
    p.model = QString::fromUtf8(c.modelo);
    // A null anterior means no default was ever recorded, and the key must then be absent. In that
    // case the new default is taken even over a model that is still offered, as the gpt-5.6-terra
    // row shows.
    if (c.anterior) p.modelInfo["_padrao_da_conta"] = c.anterior;
    RuntimeOficial::adotarPadraoDaConta(p, oferecidos, QString::fromUtf8(c.padrao));
    EXPECT_EQ(p.model, QString::fromUtf8(c.fica)) << c.modelo;
    // The new default is recorded even when the model stays, because the next call compares
    // against it.
    EXPECT_EQ(p.modelInfo["_padrao_da_conta"], c.padrao);
  }
  PerfilDoTransporte p;
  // An empty list or an empty default says nothing about the account, so neither call may change
  // the model or record a default.
  RuntimeOficial::adotarPadraoDaConta(p, {}, QStringLiteral("x"));
  RuntimeOficial::adotarPadraoDaConta(p, oferecidos, QString());
  EXPECT_TRUE(p.model.isEmpty());
  EXPECT_EQ(p.modelInfo, Json::object());
}

// Only quoted items under `model` count; the lists of `banner` and `theme` around it must not leak
// in. Repeats are dropped and the order of first appearance is kept.
TEST(RegrasOficiais, ModelosDoHelpDoCopilot) {
  const QString ajuda = QStringLiteral(
      "Configuration settings:\r\n\r\n  `banner`: show it\r\n    - \"never\"\r\n\r\n  `model`: AI model to use.\r\n\r\n"
      "    - \"claude-sonnet-4.5\"  \r\n    - \"gpt-5\"\r\n    - \"claude-sonnet-4.5\"\r\n    - \"gemini-3-pro-preview\"\r\n"
      "\r\n  `theme`: x\r\n    - \"dark\"\r\n");
  EXPECT_EQ(RuntimeOficial::modelosDoHelpDoCopilot(ajuda),
            (QStringList{QStringLiteral("claude-sonnet-4.5"), QStringLiteral("gpt-5"), QStringLiteral("gemini-3-pro-preview")}));
  EXPECT_TRUE(RuntimeOficial::modelosDoHelpDoCopilot(QStringLiteral("Usage: copilot\n  `theme`:\n    - \"dark\"\n")).isEmpty());
  // An item without quotes is skipped but does not end the list, so "b" after it is still found.
  EXPECT_EQ(RuntimeOficial::modelosDoHelpDoCopilot(QStringLiteral("`model`:\n - \"a\"\n - sem aspas\n - \"b\"\nfim\n")),
            (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  QString muitos = QStringLiteral("`model`:\n");
  for (int i = 0; i < 10000; ++i) muitos += QStringLiteral("  - \"m%1\"\n").arg(i);
  // The 10000 names are all different, so it is the cap of 500 that limits the result, not the
  // removal of repeats.
  EXPECT_EQ(RuntimeOficial::modelosDoHelpDoCopilot(muitos).size(), 500);
}

TEST(RegrasOficiais, ModelosEContaDoCodex) {
  PerfilDoTransporte p;
  // A label already in the profile must survive: the reader merges its fields into the entry and
  // does not replace it.
  p.modelInfo["gpt-5"] = {{"rotulo", "meu"}};
  // Only two of the five entries are usable. The hidden one, the plain string and the one with an
  // empty id are skipped, and an entry without "id" is known by its trimmed "model".
  const Json r = j(R"({"data":[
    {"id":"gpt-5","displayName":"GPT-5","supportedReasoningEfforts":[{"reasoningEffort":"low"},{"reasoningEffort":"high"}],
     "defaultReasoningEffort":"high","inputModalities":["text"]},
    {"id":"oculto","hidden":true},
    {"model":" gpt-5.1 ","isDefault":true,"inputModalities":["text","image"]},
    "x", {"id":""}]})");
  const auto ids = RuntimeOficial::lerModelosCodex(p, r);
  ASSERT_TRUE(ids);
  EXPECT_EQ(*ids, (QStringList{QStringLiteral("gpt-5"), QStringLiteral("gpt-5.1")}));
  EXPECT_EQ(p.modelInfo["gpt-5"]["rotulo"], "meu");
  EXPECT_EQ(p.modelInfo["gpt-5"]["display_name"], "GPT-5");
  EXPECT_EQ(p.modelInfo["gpt-5"]["levels"], Json::array({"low", "high"}));
  EXPECT_EQ(p.modelInfo["gpt-5"]["default"], "high");
  EXPECT_EQ(p.modelInfo["gpt-5"]["vision"], false);
  // With no displayName the id itself serves as the name.
  EXPECT_EQ(p.modelInfo["gpt-5.1"]["display_name"], "gpt-5.1");
  // Indexing a non-const JSON object adds a missing key as null, so this accepts an absent key as
  // well as a stored null.
  EXPECT_TRUE(p.modelInfo["gpt-5.1"]["default_reasoning_effort"].is_null());
  EXPECT_EQ(p.modelInfo["gpt-5.1"]["vision"], true);
  // This uses contains because indexing would create the very entry whose absence is being
  // checked.
  EXPECT_FALSE(p.modelInfo.contains("oculto"));
  // The profile had no model, so it takes the one marked isDefault, not the first in the list.
  EXPECT_EQ(p.model, QStringLiteral("gpt-5.1"));
  // The copy is taken after the checks above, since their indexing may itself have added null
  // keys.
  const Json antes = p.modelInfo;
  // When "data" is not a list the result is empty, which differs from a valid answer with no
  // models, and the profile must stay as it was.
  EXPECT_FALSE(RuntimeOficial::lerModelosCodex(p, j(R"({"data":"x"})")));
  EXPECT_EQ(p.modelInfo, antes);

  EXPECT_EQ(RuntimeOficial::lerContaCodex(j(R"({"account":{"type":"chatgpt","email":" a@b.c ","planType":"plus"}})")).detalhe,
            QStringLiteral("Conectado como a@b.c · plano Plus"));
  // An unknown plan and a missing e-mail are left out of the text rather than shown. Compared with
  // the null account below, only the second flag and the text differ, so that flag carries the
  // connection.
  EXPECT_EQ(RuntimeOficial::lerContaCodex(j(R"({"account":{"type":"apiKey","planType":"unknown"}})")),
            (EstadoRuntimeOficial{true, true, QStringLiteral("Conectado"), true}));
  EXPECT_EQ(RuntimeOficial::lerContaCodex(j(R"({"account":null})")),
            (EstadoRuntimeOficial{true, false, QStringLiteral("Cliente Codex instalado; conta ainda não conectada."), true}));
}

// Each snapshot maps a relative path to a content mark and a line count. A file is edited when the
// mark differs, so "igual" yields no action. The figures are the net change in the count, not a
// real diff: 3 to 5 gives +2 -0, and 10 to 4 gives +0 -6.
TEST(RegrasOficiais, AcoesDeArquivo) {
  const Fotografia antes{{QStringLiteral("a.txt"), {QStringLiteral("1"), 3}},
                         {QStringLiteral("velho.txt"), {QStringLiteral("2"), 2}},
                         {QStringLiteral("igual"), {QStringLiteral("3"), 1}},
                         {QStringLiteral("encolheu"), {QStringLiteral("4"), 10}}};
  const Fotografia depois{{QStringLiteral("a.txt"), {QStringLiteral("9"), 5}},
                          {QStringLiteral("novo/marca.txt"), {QStringLiteral("5"), 1}},
                          {QStringLiteral("igual"), {QStringLiteral("3"), 1}},
                          {QStringLiteral("encolheu"), {QStringLiteral("8"), 4}}};
  const auto acoes = _acoesDeArquivo(antes, depois, QStringLiteral("/proj"));
  QStringList vistos;
  for (const auto &a : acoes) vistos << a.id + QLatin1Char(' ') + a.nome + QLatin1Char(' ') + a.rotulo + QLatin1Char(' ') + a.diferenca;
  // Actions come out in path order and the ids are numbered in that order, so the indexes used
  // below depend on the file names chosen above.
  EXPECT_EQ(vistos, (QStringList{QStringLiteral("runtime-file-0 editar_arquivo Editou a.txt +2 -0"),
                                 QStringLiteral("runtime-file-1 editar_arquivo Editou encolheu +0 -6"),
                                 QStringLiteral("runtime-file-2 escrever_arquivo Criou novo/marca.txt +1 -0"),
                                 QStringLiteral("runtime-file-3 remover_arquivo Removeu velho.txt +0 -2")}));
  // The label keeps the relative path, while detalhe has the project folder put in front of it.
  EXPECT_EQ(acoes[2].detalhe, QStringLiteral("/proj/novo/marca.txt"));
  EXPECT_TRUE(acoes[3].ok);
  EXPECT_EQ(acoes[3].texto, QStringLiteral("Alteração realizada pelo runtime oficial e conferida pelo Vexora."));
}

// The folder and the engine id are placed into the message unchanged. The whole sentence is
// compared, so any change of wording must be made here as well.
TEST(RegrasOficiais, RecadoDeOutraMaquina) {
  EXPECT_EQ(recadoProjetoNoutraMaquina(QStringLiteral("/srv/p"), QStringLiteral("claude")),
            QStringLiteral("Este projeto está em outra máquina (/srv/p) e o motor claude roda aqui, no seu aparelho — ele "
                           "não alcança essa pasta. Para trabalhar nela, use o Vexora ou o Borvela Coder, que agem pelas "
                           "ferramentas do aplicativo."));
}

} // namespace
