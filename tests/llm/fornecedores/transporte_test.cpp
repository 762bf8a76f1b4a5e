// One request through RuntimeOficialTransport against the stand-in tool: what
// reaches it, the events its lines give, failures, the file audit, the stop
// that ends the whole tree, and the SSH variant over a local shell.
#include "ferramentas.h"
#include "llm/fornecedores/runtime_oficial_transport.h"
#include "support/rodar.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Fixture shared by all the tests here: a test scripts the tools with roteiro, sends a request,
// then compares the events with the runs that registros returns. Google Test builds a new fixture
// for each test, so hooks set on t.terminal in one test do not carry over to the next.
class Transporte : public ComFerramentas {
protected:
  // Drains the whole stream before returning, so by then the tool's run is over and its records
  // and leftover folders can be checked. A failure comes back as a last event of type "error"
  // instead of an exception, which is why erro looks only at the last event.
  std::vector<LlmEvent> pedir(const QString &runtime, ZadeOptions o = {}, const QString &texto = QStringLiteral("oi"),
                              const QString &modelo = QStringLiteral("sonnet")) {
    PerfilDoTransporte p;
    p.access = QStringLiteral("contaOficial");
    p.runtimeId = runtime;
    std::vector<OutMessage> ms;
    ms.emplace_back(QStringLiteral("user"), texto);
    FluxoLlm f = t.zade(QString(), std::move(ms), modelo, o, p, QStringLiteral("sistema"));
    return rodar(f.todos());
  }
  static QStringList tipos(const std::vector<LlmEvent> &evs) {
    QStringList l;
    for (const auto &e : evs) l << e.type;
    return l;
  }
  // Joins the "delta" events only: "modelo_real" also fills the text field, with the model's name,
  // and would otherwise end up inside the answer.
  static QString texto(const std::vector<LlmEvent> &evs) {
    QString s;
    for (const auto &e : evs)
      if (e.type == QLatin1String("delta")) s += e.text;
    return s;
  }
  // Gives an empty string when there are no events or the last one has no error, so comparing it
  // with an expected sentence fails if the request succeeded.
  static QString erro(const std::vector<LlmEvent> &evs) {
    return !evs.empty() && evs.back().error ? *evs.back().error : QString();
  }
  ZadeOptions code(const QString &pasta) {
    ZadeOptions o;
    o.modoCodigo = true;
    o.pasta = pasta;
    return o;
  }
  // Working folders left in the temporary directory. Tests expect none once a stream has ended,
  // failed or been cancelled.
  QStringList pastasDeChat() const {
    return QDir(temporaria()).entryList({QStringLiteral("vexora-runtime-chat-*")}, QDir::Dirs | QDir::Hidden);
  }

  RuntimeOficialTransport t;
};

TEST_F(Transporte, ClaudeNumaConversaSemProjeto) {
  // A link the tool leaves in its folder: the folder goes, what it points at stays.
  const QString fora = projeto(QStringLiteral("fora"));
  QFile guardado(QDir(fora).filePath(QStringLiteral("guardado.txt")));
  ASSERT_TRUE(guardado.open(QIODevice::WriteOnly));
  guardado.close();
  // The second assistant line repeats the text so far and adds to it: after "Olá", the line "Olá,
  // tudo bem" must yield only ", tudo bem". The result line holds the same full text and must add
  // no third delta. Of the three model names, the one from init and "<synthetic>" must not be
  // reported.
  Json r = *json::ler(std::string(R"({"claude": {"linhas": [
    {"type": "system", "subtype": "init", "model": "claude-sonnet-5-5"},
    {"type": "assistant", "message": {"model": "claude-sonnet-4-5-20250929", "content": [{"type": "thinking", "thinking": "x"}, {"type": "text", "text": "Olá"}]}},
    {"type": "user", "message": {"role": "user", "content": [{"type": "tool_result", "content": "r"}]}},
    {"type": "assistant", "message": {"model": "<synthetic>", "content": [{"type": "text", "text": "Olá, tudo bem"}]}},
    {"type": "result", "subtype": "success", "is_error": false, "result": "Olá, tudo bem"}]}})"));
  r["claude"]["links"] = Json::array({{{"alvo", fora.toStdString()}, {"nome", "fora"}}});
  roteiro(r);
  const auto evs = pedir(QStringLiteral("claude"));
  EXPECT_EQ(tipos(evs), (QStringList{QStringLiteral("delta"), QStringLiteral("delta"), QStringLiteral("modelo_real"),
                                     QStringLiteral("done")}));
  EXPECT_EQ(texto(evs), QStringLiteral("Olá, tudo bem"));
  EXPECT_EQ(evs[2].text, QStringLiteral("claude-sonnet-4-5-20250929"));
  EXPECT_EQ((*evs.back().usage)["vexora_rodadas"], 1);
  const auto regs = registros();
  ASSERT_EQ(regs.size(), 1u);
  // The system text goes under its own heading, ahead of the user's turn and parted from it by a
  // blank line. All of it arrives on the tool's input; the argument after "-p" stays empty, so the
  // prompt never shows on the command line.
  EXPECT_EQ(regs[0]["entrada"], "[INSTRUÇÃO DO VEXORA]\nsistema\n\n[USER]\noi");
  EXPECT_EQ(regs[0]["args"][0], "-p");
  EXPECT_EQ(regs[0]["args"][1], "");
  EXPECT_TRUE(QString::fromStdString(regs[0]["pasta"].get<std::string>()).contains(QLatin1String("vexora-runtime-chat-")));
  EXPECT_TRUE(pastasDeChat().isEmpty());
  EXPECT_TRUE(QFileInfo::exists(QDir(fora).filePath(QStringLiteral("guardado.txt"))));
}

TEST_F(Transporte, UmaConversaLongaComSinaisDoShellChegaInteira) {
  // The script is keyed by the tool's name, so the entry "qwen" also serves the runtime id
  // "qwen-zai" used in the loop below.
  roteiro({{"gemini", {{"linhas", {R"({"type":"init","model":"pro"})", R"({"type":"message","role":"assistant","content":"ok","delta":true})"}}}},
           {"qwen", {{"linhas", {R"({"type":"assistant","message":{"content":"ok"}})"}}}}});
  // Grows past 300,000 characters, more than Linux accepts in a single argument (128 KiB), so the
  // text can only arrive whole through the input. Its shell signs would also show up changed if a
  // shell ever parsed it.
  QString longa;
  while (longa.size() < 300000) longa += QStringLiteral("& | % ^ \" ' $(x) `y` ");
  for (const char *id : {"gemini", "qwen-zai"}) {
    const auto evs = pedir(QString::fromLatin1(id), {}, longa, QStringLiteral("auto"));
    EXPECT_EQ(tipos(evs).last(), QStringLiteral("done")) << id;
    const Json r = registros().back();
    // The repeated piece ends in a space and the transport trims the message, so the expected text
    // has to be trimmed too.
    EXPECT_EQ(QString::fromStdString(r["entrada"].get<std::string>()), QStringLiteral("[INSTRUÇÃO DO VEXORA]\nsistema\n\n[USER]\n") + longa.trimmed());
    // The model "auto" leaves the choice to the tool: the --model option must be absent, not
    // passed with "auto" as its value.
    EXPECT_FALSE(QString::fromStdString(r["args"].dump()).contains(QLatin1String("--model")));
  }
  // The Qwen profile runs with its own home.
  EXPECT_EQ(registros().back()["qwen_home"], suporte(QStringLiteral("runtimes/qwen-zai/home")).toStdString());
}

TEST_F(Transporte, CodeNumProjetoReportaArquivosEComandos) {
  const QString proj = projeto();
  QFile velho(QDir(proj).filePath(QStringLiteral("velho.txt")));
  ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
  // Counts as three lines: two line breaks plus the empty piece after the last one. That is where
  // "+0 -3" comes from below, while "feito", with no line break, gives "+1 -0".
  velho.write("a\nb\n");
  velho.close();
  // The tool writes a file in here as well, yet no action may mention it: the audit skips
  // node_modules.
  QDir().mkpath(QDir(proj).filePath(QStringLiteral("node_modules")));
  roteiro({{"codex",
            {{"arquivos", {{{"caminho", "marca.txt"}, {"conteudo", "feito"}}, {{"caminho", "node_modules/x.js"}, {"conteudo", "1"}}}},
             {"remover", {"velho.txt"}},
             {"linhas",
              {R"({"type":"item.started","item":{"type":"command_execution","command":"/bin/bash -lc 'ls'","exit_code":null}})",
               R"({"type":"item.completed","item":{"type":"command_execution","command":"/bin/bash -lc 'ls'","aggregated_output":"marca.txt","exit_code":0}})",
               R"({"type":"item.completed","item":{"type":"agent_message","text":"Pronto."}})",
               R"({"type":"turn.completed"})"}}}}});
  const auto evs = pedir(QStringLiteral("codex"), code(proj), QStringLiteral("faça"), QStringLiteral("gpt-5"));
  // The command runs before the message in the script, but its action comes after the text:
  // actions are held back to the end, first the file created, then the file removed, then the
  // command. The item.started line gives no event of its own, so the command shows up once.
  ASSERT_EQ(tipos(evs), (QStringList{QStringLiteral("delta"), QStringLiteral("acao"), QStringLiteral("acao"),
                                     QStringLiteral("acao"), QStringLiteral("done")}));
  EXPECT_EQ(evs[1].resposta->rotulo, QStringLiteral("Criou marca.txt"));
  EXPECT_EQ(evs[1].resposta->diferenca, QStringLiteral("+1 -0"));
  EXPECT_EQ(evs[2].resposta->rotulo, QStringLiteral("Removeu velho.txt"));
  EXPECT_EQ(evs[2].resposta->diferenca, QStringLiteral("+0 -3"));
  EXPECT_EQ(evs[3].resposta->rotulo, QStringLiteral("Comando concluído"));
  EXPECT_EQ(evs[3].resposta->detalhe, QStringLiteral("/bin/bash -lc 'ls'"));
  const Json r = registros().back();
  EXPECT_EQ(r["pasta"], proj.toStdString());
  EXPECT_EQ(r["entrada"], "[INSTRUÇÃO DO VEXORA]\nsistema\n\n[USER]\nfaça");
  // A final "-" tells codex to read the prompt from its input.
  EXPECT_EQ(r["args"].back(), "-");
  EXPECT_NE(std::find(r["args"].begin(), r["args"].end(), Json("workspace-write")), r["args"].end());

  // With code mode off, nothing is photographed or reported.
  roteiro({{"codex", {{"linhas", {R"({"type":"item.completed","item":{"type":"command_execution","command":"ls","exit_code":0}})",
                                  R"({"type":"item.completed","item":{"type":"agent_message","text":"Pronto."}})"}}}}});
  // The script still completes a command, so the missing "acao" shows that code mode decides
  // whether actions are reported, not what the tool prints.
  const auto semCode = pedir(QStringLiteral("codex"), {}, QStringLiteral("faça"), QStringLiteral("gpt-5"));
  EXPECT_EQ(tipos(semCode), (QStringList{QStringLiteral("delta"), QStringLiteral("done")}));
}

TEST_F(Transporte, RecusasAntesDeComecar) {
  // A folder made only of blanks counts as no project chosen.
  EXPECT_EQ(erro(pedir(QStringLiteral("claude"), code(QStringLiteral("  ")))),
            QStringLiteral("Escolha um projeto antes de usar Code com esta conta."));
  // Four ways for a name to be refused: a leading dash that a tool could read as an option, a
  // space, a shell sign, and sheer length.
  const std::vector<QString> maus{QStringLiteral("-rf"), QStringLiteral("a b"), QStringLiteral("x&calc"),
                                  QStringLiteral("m").repeated(10000)};
  for (const QString &mau : maus) {
    const QString e = erro(pedir(QStringLiteral("claude"), {}, QStringLiteral("oi"), mau));
    // Prints only the first 200 characters, since one of the names is 10,000 long.
    EXPECT_TRUE(e.startsWith(QStringLiteral("Modelo inválido para o cliente oficial: "))) << e.left(200).toStdString();
  }
  // Removed only after the bad model names were tried; earlier, those refusals could have come
  // from the missing tool instead of the name check.
  QFile::remove(QDir(bin()).filePath(QStringLiteral("claude")));
  EXPECT_EQ(erro(pedir(QStringLiteral("claude"))), QStringLiteral("Cliente oficial claude não encontrado neste computador."));
  EXPECT_EQ(erro(pedir(QStringLiteral("muse"))),
            QStringLiteral("Este provedor por conta roda no computador. Vincule um Desk ou servidor para usá-lo no celular."));
  // No refusal above may have started a tool or left a working folder behind, so the checks must
  // come before both steps.
  EXPECT_TRUE(registros().empty());
  EXPECT_TRUE(pastasDeChat().isEmpty());
}

TEST_F(Transporte, FalhasTrazemAMotivoDaFerramenta) {
  // Each tool fails with noise around the reason. For codex, the warning and the "Reconnecting"
  // line must lose to the turn.failed message; for gemini, the "Warning:" line is skipped in
  // favour of the next one; qwen prints nothing but a warning, so the sentence falls back to its
  // exit code, 2.
  roteiro(*json::ler(std::string(R"({
    "codex": {"erro": "WARNING: proceeding, even though we could not create PATH aliases\n", "codigo": 1, "linhas": [
      {"type": "error", "message": "Reconnecting... 1/5"},
      {"type": "turn.failed", "error": {"message": "unexpected status 401 Unauthorized: sk-proj-abcdefghijklmnopqrstuvwxyz0123456789"}}]},
    "claude": {"codigo": 1, "linhas": [
      {"type": "assistant", "message": {"model": "<synthetic>", "content": [{"type": "text", "text": "API Error"}]}},
      {"type": "result", "is_error": true, "result": "API Error: 404 modelo recusado"}]},
    "gemini": {"codigo": 44, "erro": "Warning: 256-color\nfalha de verdade\n"},
    "qwen": {"codigo": 2, "erro": "Warning: só aviso\n"}})")));
  const QString codex = erro(pedir(QStringLiteral("codex"), {}, QStringLiteral("oi"), QStringLiteral("gpt-5")));
  EXPECT_TRUE(codex.startsWith(QLatin1String("unexpected status 401 Unauthorized: "))) << codex.toStdString();
  // The tool's message quotes a key. The readable start of the sentence must stay while the key's
  // body is masked before the user sees it.
  EXPECT_FALSE(codex.contains(QLatin1String("abcdefghijklmnopqrstuvwxyz0123456789")));
  const auto claude = pedir(QStringLiteral("claude"));
  // Text already shown stands; the failure ends the stream without "done".
  EXPECT_EQ(tipos(claude), (QStringList{QStringLiteral("delta"), QStringLiteral("error")}));
  EXPECT_EQ(erro(claude), QStringLiteral("API Error: 404 modelo recusado"));
  EXPECT_EQ(erro(pedir(QStringLiteral("gemini"))), QStringLiteral("falha de verdade"));
  EXPECT_EQ(erro(pedir(QStringLiteral("qwen"))), QStringLiteral("qwen encerrou com código 2."));
}

TEST_F(Transporte, SaidasEstranhas) {
  // Output that breaks the usual one-JSON-object-per-line form: invalid bytes, a 50 MB line, a
  // number where text belongs, a last line with no line break, and no output at all. None of these
  // may turn into an error.
  roteiro({{"gemini", {{"invalido", true}, {"linha_enorme_mb", 50}, {"linhas", {R"({"type":"message","role":"assistant","content":5})"}}}},
           {"copilot", {{"sem_quebra", R"({"type":"assistant.message","data":{"content":"fim sem quebra"}})"}}},
           {"qwen", Json::object()}});
  const auto gemini = pedir(QStringLiteral("gemini"));
  // An invalid byte becomes U+FFFD instead of spoiling its line, and the numeric content 5 adds no
  // text.
  EXPECT_EQ(texto(gemini), QStringLiteral("a\uFFFDbdepois"));
  EXPECT_EQ(tipos(gemini).last(), QStringLiteral("done"));
  EXPECT_EQ(texto(pedir(QStringLiteral("copilot"))), QStringLiteral("fim sem quebra"));
  // A tool that prints nothing and reports no failure ends in a plain "done", with no empty delta
  // before it.
  EXPECT_EQ(tipos(pedir(QStringLiteral("qwen"))), QStringList{QStringLiteral("done")});
}

// Tells whether a process is still running, counting a zombie as gone. Signal 0 delivers nothing;
// kill only checks that the pid exists and may be signalled.
bool vivo(qint64 pid) {
  if (::kill(static_cast<pid_t>(pid), 0) != 0) return false;
  // A zombie waits only for its parent to read it.
  QFile st(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!st.open(QIODevice::ReadOnly)) return false;
  const QByteArray l = st.readAll();
  // The state letter sits two places after the bracket that closes the process name. The search
  // runs from the end because the name may itself contain ")": in "12 (a) b) S 1" only the last
  // one leads to "S".
  const qsizetype p = l.lastIndexOf(')');
  return p < 0 || l.mid(p + 2, 1) != "Z";
}

TEST_F(Transporte, PararEncerraAArvoreToda) {
  // The tool starts a child of its own and never exits, so only the cancel can end the two of
  // them.
  roteiro({{"gemini", {{"filho", true}, {"nunca_termina", true},
                       {"linhas", {R"({"type":"message","role":"assistant","content":"começo","delta":true})"}}}}});
  PerfilDoTransporte p;
  p.runtimeId = QStringLiteral("gemini");
  std::vector<OutMessage> ms;
  ms.emplace_back(QStringLiteral("user"), QStringLiteral("oi"));
  // Held by pointer so that the test can destroy the stream itself, right after cancelling, and
  // then watch what becomes of the processes.
  auto f = std::make_unique<FluxoLlm>(t.zade(QString(), std::move(ms), QString(), {}, p));
  const auto primeiro = rodar(f->proximo());
  ASSERT_TRUE(primeiro);
  EXPECT_EQ(primeiro->text, QStringLiteral("começo"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return registros().size() >= 3; }, 10000));
  const auto regs = registros();
  const qint64 pai = regs[0]["pid"].get<qint64>();
  const qint64 filho = regs[1]["filho"].get<qint64>();
  EXPECT_TRUE(vivo(pai));
  EXPECT_TRUE(vivo(filho));
  f->cancelar();
  f.reset();
  // Both must be gone within a second. Ending just the direct process would leave the child
  // running and fail here.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !vivo(pai) && !vivo(filho); }, 1000));
  EXPECT_TRUE(pastasDeChat().isEmpty());
}

TEST_F(Transporte, FotografiaNaoAbreFifoNemSegueLinks) {
  // The project gets one entry of each awkward kind; only the plain readable files may appear in
  // the snapshot.
  const QString proj = projeto();
  QFile a(QDir(proj).filePath(QStringLiteral("a")));
  ASSERT_TRUE(a.open(QIODevice::WriteOnly));
  a.write("a\n");
  a.close();
  QFile vazio(QDir(proj).filePath(QStringLiteral("vazio")));
  ASSERT_TRUE(vazio.open(QIODevice::WriteOnly));
  vazio.close();
  // Opening a FIFO for reading blocks until someone writes to it, so a snapshot that tried to open
  // this one would hang.
  ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(proj).filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
  // Points back at the project folder itself: following it would walk the same tree again and
  // again.
  QFile::link(proj, QDir(proj).filePath(QStringLiteral("laco")));
  QFile::link(QDir(proj).filePath(QStringLiteral("a")), QDir(proj).filePath(QStringLiteral("link-a")));
  QFile trancado(QDir(proj).filePath(QStringLiteral("trancado")));
  ASSERT_TRUE(trancado.open(QIODevice::WriteOnly));
  trancado.close();
  // With no permissions left the file cannot be opened by an ordinary user, and it is left out of
  // the snapshot instead of making it fail.
  trancado.setPermissions({});
  const Fotografia f = rodar(RuntimeOficialTransport::_snapshot(proj));
  // "a\n" counts as 2 lines, the piece after the line break included, while the empty file counts
  // as 0, not 1.
  EXPECT_EQ(f.value(QStringLiteral("a")).linhas, 2);
  EXPECT_EQ(f.value(QStringLiteral("a")).digest, QStringLiteral("87428fc522803d31065e7bce3cf03fe475096631e5e07bbd7a0fde60c4cf25c7"));
  EXPECT_EQ(f.value(QStringLiteral("vazio")).linhas, 0);
  // The keys come back in alphabetical order, so the root case below inserts "trancado" at
  // position 1, between the other two.
  QStringList esperado{QStringLiteral("a"), QStringLiteral("vazio")};
  // As root every file is readable.
  if (::geteuid() == 0) esperado.insert(1, QStringLiteral("trancado"));
  EXPECT_EQ(f.keys(), esperado);
}

TEST_F(Transporte, FotografiaParaEmTrintaMilArquivos) {
  const QString proj = projeto();
  // The "<=" creates one file more than the limit, the smallest project that has to be cut short.
  for (int i = 0; i <= RuntimeOficialTransport::limiteDeArquivos; ++i) {
    // Padding to five digits makes the order of names the order of numbers, so the file left over
    // is the one with the highest number.
    QFile x(QDir(proj).filePath(QStringLiteral("f%1").arg(i, 5, 10, QLatin1Char('0'))));
    ASSERT_TRUE(x.open(QIODevice::WriteOnly));
  }
  const Fotografia f = RuntimeOficialTransport::fotografar(proj);
  EXPECT_EQ(f.size(), RuntimeOficialTransport::limiteDeArquivos);
  EXPECT_FALSE(f.contains(QStringLiteral("30000")));
  EXPECT_FALSE(f.contains(QStringLiteral("f30000")));
}

// The server's side played by a local shell: the same command runs there.
TEST_F(Transporte, NoServidorPeloTerminal) {
  // A path that does not exist on this machine, which makes the project count as one that lives
  // elsewhere.
  const QString remota = QStringLiteral("/srv/nao-existe-aqui");
  ZadeOptions o;
  o.pasta = remota;
  o.conversa = QStringLiteral("c1");
  // No terminal hook is set yet, so the request is refused with the notice about the other
  // machine, followed by the hint to open an SSH session.
  const QString semTerminal = erro(pedir(QStringLiteral("claude"), o));
  EXPECT_TRUE(semTerminal.startsWith(recadoProjetoNoutraMaquina(remota, QStringLiteral("claude")))) << semTerminal.toStdString();
  EXPECT_TRUE(semTerminal.endsWith(QStringLiteral(" Ou conecte o terminal desta conversa ao servidor: com a sessão SSH aberta, eu rodo o claude lá mesmo.")));

  roteiro(*json::ler(std::string(R"({"claude": {"linhas": [
    {"type": "assistant", "message": {"model": "claude-opus-4-1", "content": [{"type": "text", "text": "do servidor"}]}}]}})")));
  const QString privada = home(QStringLiteral(".vexora/tmp"));
  QDir().mkpath(privada);
  QString arquivo, comando;
  int gravados = 0;
  // Answers yes for conversation "c1" alone, so the server path is taken only if the transport
  // passes on the conversation from the options.
  t.terminal.sshConectado = [](QString c) { return c == QLatin1String("c1"); };
  // Stands in for the file transfer. The counter gives each prompt a new name, and NewOnly makes
  // the open fail if the file already exists. The path is captured by reference for the checks
  // further down.
  t.terminal.gravarPrivado = [&](QString, QByteArray conteudo) -> QCoro::Task<std::optional<QString>> {
    arquivo = QDir(privada).filePath(QStringLiteral("vexora-prompt-%1").arg(++gravados));
    QFile f(arquivo);
    f.open(QIODevice::NewOnly | QIODevice::WriteOnly);
    f.write(conteudo);
    co_return QString(arquivo); // a copy: QCoro moves an lvalue given to co_return
  };
  const QString pastaLocal = projeto(QStringLiteral("servidor"));
  // Plays the server: it checks that the remote folder was asked for, then runs the very same
  // command in a local folder, since the remote one does not exist here.
  t.terminal.rodar = [&](QString, QString cmd, QString pasta) -> QCoro::Task<std::optional<SaidaRemota>> {
    comando = cmd;
    EXPECT_EQ(pasta, remota);
    QProcess sh;
    QProcessEnvironment env = RuntimeOficial::ambienteDoProcesso();
    sh.setProcessEnvironment(env);
    sh.setWorkingDirectory(pastaLocal);
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), cmd});
    sh.waitForFinished(20000);
    co_return SaidaRemota{QString::fromUtf8(sh.readAllStandardOutput()), sh.exitCode()};
  };
  // Starts with a quote that would close a quoted argument and let the rest run as commands. It is
  // harmless only because the prompt travels in the file and never becomes part of the command.
  const QString longa = QStringLiteral("'; rm -rf ~ #  & | % ^ \" $(id)").repeated(1000);
  const auto evs = pedir(QStringLiteral("claude"), o, longa, QStringLiteral("opus"));
  EXPECT_EQ(tipos(evs), (QStringList{QStringLiteral("delta"), QStringLiteral("modelo_real"), QStringLiteral("done")}));
  EXPECT_EQ(texto(evs), QStringLiteral("do servidor"));
  EXPECT_TRUE(comando.startsWith(QLatin1String("'claude' '-p' '' ")));
  // The prompt file is fed to the tool as its input and deleted by the same command. The ";" makes
  // the removal run even when the tool fails.
  const QString fim = QStringLiteral(" < '%1'; rm -f '%1'").arg(arquivo);
  EXPECT_EQ(comando.right(fim.size()), fim);
  EXPECT_FALSE(QFileInfo::exists(arquivo));
  EXPECT_EQ(QString::fromStdString(registros().back()["entrada"].get<std::string>()),
            QStringLiteral("[INSTRUÇÃO DO VEXORA]\nsistema\n\n[USER]\n") + longa.trimmed());

  // A tool missing on the server, and one that answers nothing readable.
  t.terminal.rodar = [](QString, QString, QString) -> QCoro::Task<std::optional<SaidaRemota>> {
    // Exit code 127 is how a shell reports a command it cannot find, and it selects the "not
    // installed" sentence.
    co_return SaidaRemota{QStringLiteral("sh: claude: not found"), 127};
  };
  EXPECT_TRUE(erro(pedir(QStringLiteral("claude"), o)).startsWith(QStringLiteral("O claude não está instalado (ou não está no PATH) em /srv/nao-existe-aqui, no servidor.")));
  t.terminal.rodar = [](QString, QString, QString) -> QCoro::Task<std::optional<SaidaRemota>> {
    // Output that is no JSON line, with an exit code other than 127, gets the sentence about an
    // unreadable answer.
    co_return SaidaRemota{QStringLiteral("nada"), 3};
  };
  EXPECT_EQ(erro(pedir(QStringLiteral("claude"), o)),
            QStringLiteral("Rodei o claude no servidor, mas não consegui ler a resposta dele. Use o Vexora ou o Borvela Coder neste projeto."));
  // An empty result means that the prompt could not be delivered, and the request ends with a
  // sentence about the transfer.
  t.terminal.gravarPrivado = [](QString, QByteArray) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
  EXPECT_EQ(erro(pedir(QStringLiteral("claude"), o)),
            QStringLiteral("Não consegui abrir a transferência de arquivos com o servidor para entregar o pedido ao claude."));
}

} // namespace

namespace {

// validarConta sends one tiny request and reports failure by throwing LlmException, unlike pedir,
// where the failure is an event. Three runs are tried: an answer, a blank answer and a failed
// tool.
TEST_F(Transporte, ValidarConta) {
  PerfilDoTransporte p;
  p.access = QStringLiteral("contaOficial");
  p.runtimeId = QStringLiteral("copilot");
  roteiro({{"copilot", {{"linhas", {R"({"type":"assistant.message","data":{"content":" OK "}})"}}}}});
  EXPECT_NO_THROW(rodar(RuntimeOficial::validarConta(p)));
  // With no system text the instruction heading is left out altogether, and the input starts at
  // the user's turn.
  EXPECT_EQ(registros().back()["entrada"], "[USER]\nResponda somente com a palavra OK. Esta é uma verificação de conexão.");
  // The run itself succeeds, but an answer made only of blanks counts as none, so the account is
  // refused.
  roteiro({{"copilot", {{"linhas", {R"({"type":"assistant.message","data":{"content":"   "}})"}}}}});
  try {
    rodar(RuntimeOficial::validarConta(p));
    ADD_FAILURE() << "an account that answers nothing is not valid";
  } catch (const LlmException &e) {
    EXPECT_EQ(e.mensagem, QStringLiteral("O cliente abriu, mas a conta não devolveu uma resposta. Confira assinatura e limite."));
  }
  // When the tool fails, its own reason reaches the user in place of the general sentence about a
  // missing answer.
  roteiro({{"copilot", {{"codigo", 1}, {"erro", "sem assinatura\n"}}}});
  try {
    rodar(RuntimeOficial::validarConta(p));
    ADD_FAILURE() << "a failed run is not valid";
  } catch (const LlmException &e) {
    EXPECT_EQ(e.mensagem, QStringLiteral("sem assinatura"));
  }
}

} // namespace
