/*
 * Holds the rules for the vendors' command-line tools: the arguments of a run, the meaning of each
 * output line, where the programs and profile folders lie, and how account and model answers are
 * read. During a run each line goes through _interpretar, which returns new visible text as a
 * delta and gathers finished commands; file changes come from comparing two snapshots instead. No
 * process is started here. What has to last between calls belongs to the caller: the text shown so
 * far, the command list and the profile, whose modelInfo keeps model data and the remembered
 * default.
 */
#include "llm/fornecedores/regras_oficiais.h"

#include "data/base/segredos.h"
#include "data/base/texto.h"
#include "data/base/traducao.h"
#include "llm/raciocinio.h"
#include "llm/texto_json.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

QString tr(const char *s) { return traducao::traduzir(QString::fromUtf8(s)); }

bool ehQwen(const QString &id) {
  return id == QLatin1String("qwen") || id == QLatin1String("qwen-zai") || id == QLatin1String("qwen-deepseek");
}

// The first character upper-cased.
QString capital(const QString &s) {
  if (s.isEmpty()) return s;
  return s.left(1).toUpper() + s.mid(1);
}

// A missing key and a value that is not text both give an empty string, so callers can compare the
// result at once.
QString textoSe(const Json &obj, const char *chave) {
  const Json *v = campoDe(obj, chave);
  return v && v->is_string() ? textoDe(*v) : QString();
}

QString tipoDe(const Json &obj) {
  const Json *v = campoDe(obj, "type");
  return v ? textoDe(*v) : QString();
}

} // namespace

// Tells whether the model that ran fits the one asked for, going from loose to exact: nothing to
// compare, one name starting with the other, a family alias, and last the names without their
// decorations.
bool modeloRodouComoPedido(const QString &pedido, const QString &rodou) {
  const QString a = pedido.trimmed().toLower();
  const QString b = rodou.trimmed().toLower();
  // With no fixed request, or no report of what ran, there is nothing to contradict, so the answer
  // is yes.
  if (a.isEmpty() || a == QLatin1String("auto") || b.isEmpty()) return true;
  // Either name may be the longer one: "claude-opus-4" fits "claude-opus-4-1", and the other way
  // round.
  if (a == b || b.startsWith(a) || a.startsWith(b)) return true;
  for (const char *f : {"haiku", "sonnet", "opus", "fable", "mythos"}) {
    const QString familia = QString::fromLatin1(f);
    // A bare family name decides the matter here. "opus" fits any name containing "opus", while
    // "sonnet" against "claude-opus-4-1" is a mismatch without going on to the last step.
    if (a == familia || a == QLatin1String("claude-") + familia) return b.contains(familia);
  }
  static const QRegularExpression colchetes(QStringLiteral("\\[[^\\]]*\\]"));
  static const QRegularExpression data(QStringLiteral("-\\d{8}$"));
  // Brackets go first, because the eight-digit pattern only matches at the end of the name. So
  // "claude-sonnet-4.5[1m]" and "claude-sonnet-4-5-12345678" both become "claude-sonnet-4-5".
  auto normal = [](QString s) {
    s.remove(colchetes);
    s.remove(data);
    s.replace(QLatin1Char('.'), QLatin1Char('-'));
    return s;
  };
  return normal(a) == normal(b);
}

// Gives "Opus 4.1" for "claude-opus-4-1" and "GPT-5.1 Codex" for "gpt-5.1-codex". A name outside
// both patterns, such as "gpt-5-codex-max" with its second suffix, gives an empty text, and
// registrarModeloQueRodou then records nothing.
QString nomeLegivelDeModeloOficial(const QString &modelo) {
  const QString m = modelo.trimmed().toLower();
  // The second number may have two digits at most, so an eight-digit suffix is not read as a
  // version: "claude-sonnet-4-12345678" gives "Sonnet 4".
  static const QRegularExpression claude(
      QStringLiteral("^claude-(haiku|sonnet|opus|fable|mythos)-(\\d+)(?:-(\\d{1,2}))?(?:-\\d{8})?$"));
  static const QRegularExpression gpt(QStringLiteral("^gpt-(\\d+(?:\\.\\d+)?)(?:-([a-z]+))?$"));
  if (const auto c = claude.match(m); c.hasMatch()) {
    QString nome = capital(c.captured(1)) + QLatin1Char(' ') + c.captured(2);
    if (!c.captured(3).isEmpty()) nome += QLatin1Char('.') + c.captured(3);
    return nome;
  }
  if (const auto g = gpt.match(m); g.hasMatch()) {
    QString nome = QStringLiteral("GPT-") + g.captured(1);
    if (!g.captured(2).isEmpty()) nome += QLatin1Char(' ') + capital(g.captured(2));
    return nome;
  }
  return {};
}

// An empty name or "auto" adds no --model argument, which leaves the choice to the tool.
bool devePassarModeloAoRuntime(const QString &modelo) {
  const QString m = modelo.trimmed();
  return !m.isEmpty() && m.toLower() != QLatin1String("auto");
}

// A leading dash is refused because the tool would read the name as an option. An empty name fails
// too, since the pattern wants at least one character.
bool modeloSeguroParaRuntime(const QString &modelo) {
  static const QRegularExpression permitido(QStringLiteral("^[A-Za-z0-9._:/@\\[\\]-]+$"));
  return modelo.size() <= 200 && !modelo.startsWith(QLatin1Char('-')) && permitido.match(modelo).hasMatch();
}

// Builds the arguments from two flags that make three levels: without modoCodigo the run only
// talks and reads, with it the run may edit, and acessoCompleto lifts the remaining limits.
// acessoCompleto has no effect unless modoCodigo is set. `prompt` enters the list only for "muse".
QStringList argumentosDeExecucaoRuntimeOficial(bool acessoCompleto, bool modoCodigo, const QString &nivel,
                                               const QString &modelo, const QString &pasta,
                                               const QString &prompt, const QString &runtimeId) {
  QStringList modeloArg;
  if (devePassarModeloAoRuntime(modelo)) modeloArg = {QStringLiteral("--model"), modelo.trimmed()};
  const QString &id = runtimeId;
  QStringList a;
  if (id == QLatin1String("codex")) {
    a = {QStringLiteral("exec"), QStringLiteral("--json"), QStringLiteral("--ephemeral"),
         QStringLiteral("--skip-git-repo-check")};
    // The three levels map to Codex's own sandbox: read-only, writing inside the workspace, or no
    // sandbox and no approvals.
    if (!modoCodigo) a << QStringLiteral("--sandbox") << QStringLiteral("read-only");
    else if (!acessoCompleto) a << QStringLiteral("--sandbox") << QStringLiteral("workspace-write");
    else a << QStringLiteral("--dangerously-bypass-approvals-and-sandbox");
    a << QStringLiteral("-C") << pasta << modeloArg;
    if (const auto e = esforcoCodex(nivel)) a << QStringLiteral("-c") << QStringLiteral("model_reasoning_effort=") + *e;
    // The lone "-" makes Codex read the prompt from standard input. It stands in the prompt's
    // position, after all options.
    a << QStringLiteral("-");
    return a;
  }
  // The prompt reaches every tool on standard input: "-p" with an empty text
  // asks for a one-shot run that reads it there.
  if (id == QLatin1String("claude")) {
    a = {QStringLiteral("-p"), QString(), QStringLiteral("--output-format"), QStringLiteral("stream-json"),
         QStringLiteral("--verbose"), QStringLiteral("--permission-mode")};
    // Outside code mode the editing and shell tools are switched off by name. In the middle level
    // edits are accepted, and the list pre-approves only reading, editing, git diff and a few test
    // or analysis commands. The joined literals form one single argument.
    if (!modoCodigo)
      a << QStringLiteral("default") << QStringLiteral("--disallowedTools") << QStringLiteral("Edit,Write,NotebookEdit,Bash");
    else if (!acessoCompleto)
      a << QStringLiteral("acceptEdits") << QStringLiteral("--allowedTools")
        << QStringLiteral("Read,Glob,Grep,Edit,Write,Bash(git diff:*),Bash(npm test:*),Bash(npm run test:*),"
                          "Bash(flutter test:*),Bash(flutter analyze:*),Bash(dart test:*),Bash(pytest:*),"
                          "Bash(cargo test:*),Bash(go test:*)");
    else a << QStringLiteral("bypassPermissions");
    a << modeloArg;
    // The effort option is left out when esforcoClaudeCli has no value for this level.
    if (const auto e = esforcoClaudeCli(nivel)) a << QStringLiteral("--effort") << *e;
    return a;
  }
  if (id == QLatin1String("gemini")) {
    a = {QStringLiteral("-p"), QString(), QStringLiteral("--output-format"), QStringLiteral("stream-json")};
    // "--sandbox" needs a container runtime and the vendor's image; the edit
    // tools' approval alone keeps shell commands asked for.
    if (modoCodigo && !acessoCompleto) a << QStringLiteral("--approval-mode") << QStringLiteral("auto_edit");
    else if (modoCodigo) a << QStringLiteral("--approval-mode") << QStringLiteral("yolo");
    return a << modeloArg;
  }
  if (id == QLatin1String("copilot")) {
    a = {QStringLiteral("-p"), QString(), QStringLiteral("--no-ask-user"), QStringLiteral("--output-format=json")};
    // Copilot wants one --allow-tool per tool, hence the loop. Outside code mode no tool is
    // approved in advance, and --no-ask-user is still given.
    if (modoCodigo && !acessoCompleto) {
      for (const char *t : {"create", "edit", "apply_patch", "view", "grep", "glob", "shell(git diff:*)",
                            "shell(npm test:*)", "shell(flutter test:*)", "shell(flutter analyze:*)",
                            "shell(dart test:*)", "shell(pytest:*)", "shell(cargo test:*)", "shell(go test:*)"})
        a << QStringLiteral("--allow-tool") << QString::fromLatin1(t);
    } else if (modoCodigo) {
      a << QStringLiteral("--allow-all");
    }
    return a << modeloArg;
  }
  if (ehQwen(id)) {
    a = {QStringLiteral("-p"), QString(), QStringLiteral("--output-format"), QStringLiteral("stream-json"),
         QStringLiteral("--include-partial-messages")};
    // Qwen Code spells the edit-approval mode with a dash.
    if (modoCodigo && !acessoCompleto) a << QStringLiteral("--approval-mode") << QStringLiteral("auto-edit");
    else if (modoCodigo) a << QStringLiteral("--yolo");
    return a << modeloArg;
  }
  if (id == QLatin1String("muse")) {
    a = {QStringLiteral("exec"), QStringLiteral("--json"), QStringLiteral("--no-session-log"),
         QStringLiteral("--workspace"), pasta};
    if (!modoCodigo) a << QStringLiteral("--disable-write") << QStringLiteral("--disable-shell");
    else if (!acessoCompleto) a << QStringLiteral("--disable-approval");
    else a << QStringLiteral("--yolo");
    // Here the prompt is itself an argument and goes last, after the options.
    return a << modeloArg << prompt;
  }
  throw LlmException(QStringLiteral("Runtime oficial desconhecido: ") + texto::cortar(id, 80));
}

// Picks the answer text out of one output line, by the shape each tool uses. Any other line, and
// any unknown id, gives an empty text, which _interpretar takes as nothing to show.
QString textoVisivelRuntimeOficial(const QString &id, const Json &linha) {
  if (!linha.is_object()) return {};
  const QString tipo = tipoDe(linha);
  if (id == QLatin1String("codex")) {
    const Json *item = campoDe(linha, "item");
    if (tipo != QLatin1String("item.completed") || !item || !item->is_object()) return {};
    if (tipoDe(*item) != QLatin1String("agent_message")) return {};
    return textoSe(*item, "text");
  }
  if (id == QLatin1String("claude") || ehQwen(id)) {
    const Json *m = campoDe(linha, "message");
    if (tipo != QLatin1String("assistant") || !m || !m->is_object()) return {};
    const Json *papel = campoDe(*m, "role");
    // A message without a role is accepted; only a role other than "assistant" is turned away.
    if (papel && textoDe(*papel) != QLatin1String("assistant")) return {};
    const Json *c = campoDe(*m, "content");
    return c ? _textoDeBlocosPublicos(*c) : QString();
  }
  if (id == QLatin1String("gemini")) {
    const QString papel = textoSe(linha, "role");
    // Messages of other roles carry the same type, so the role check keeps a user message from
    // being shown as the answer.
    if (tipo != QLatin1String("message") || (papel != QLatin1String("assistant") && papel != QLatin1String("model")))
      return {};
    return textoSe(linha, "content");
  }
  if (id == QLatin1String("copilot")) {
    const Json *d = campoDe(linha, "data");
    // The prefix test also lets in longer types that begin with "assistant.message"; those without
    // a text in "content" still give nothing.
    if (!tipo.startsWith(QLatin1String("assistant.message")) || !d || !d->is_object()) return {};
    return textoSe(*d, "content");
  }
  if (id == QLatin1String("muse")) {
    const Json *p = campoDe(linha, "payload");
    if (textoSe(linha, "payload_type") != QLatin1String("run.output.delta") || !p || !p->is_object()) return {};
    return textoSe(*p, "text");
  }
  return {};
}

// Keeps only the blocks of type "text": a text "A", a tool call and a text "B" give "A" and "B" on
// two lines. Blocks of other types never reach the person.
QString _textoDeBlocosPublicos(const Json &conteudo) {
  if (conteudo.is_string()) return textoDe(conteudo);
  if (!conteudo.is_array()) return {};
  QStringList partes;
  for (const Json &b : conteudo) {
    if (!b.is_object() || tipoDe(b) != QLatin1String("text")) continue;
    const Json *t = campoDe(b, "text");
    if (t && t->is_string()) partes << textoDe(*t);
  }
  return partes.join(QLatin1Char('\n'));
}

QString modeloReportadoRuntimeOficial(const QString &id, const Json &linha) {
  if (!linha.is_object()) return {};
  const QString tipo = tipoDe(linha);
  if (id == QLatin1String("claude") || ehQwen(id)) {
    const Json *m = campoDe(linha, "message");
    if (tipo != QLatin1String("assistant") || !m || !m->is_object()) return {};
    const Json *modelo = campoDe(*m, "model");
    const QString t = modelo ? textoDe(*modelo).trimmed() : QString();
    // A value that starts with "<" is not taken as a model id. The empty result makes
    // modeloRodouComoPedido answer yes instead of reporting a mismatch.
    return t.startsWith(QLatin1Char('<')) ? QString() : t;
  }
  if (id == QLatin1String("gemini")) {
    const Json *modelo = campoDe(linha, "model");
    // Gemini's model is read from the "init" line only; the tools without a branch here always
    // give an empty text.
    return tipo == QLatin1String("init") && modelo ? textoDe(*modelo).trimmed() : QString();
  }
  return {};
}

// An empty result stands both for "no failure" and for a failure line that carries no message.
QString falhaReportadaRuntimeOficial(const QString &id, const Json &linha) {
  if (!linha.is_object()) return {};
  const QString tipo = tipoDe(linha);
  // The error may be a plain text or an object with a "message"; both forms end up as trimmed
  // text.
  auto mensagemDe = [](const Json *v) -> QString {
    if (!v) return {};
    if (v->is_string()) return textoDe(*v).trimmed();
    return textoSe(*v, "message").trimmed();
  };
  if (id == QLatin1String("codex")) {
    if (tipo == QLatin1String("turn.failed")) return mensagemDe(campoDe(linha, "error"));
    if (tipo == QLatin1String("error")) return textoSe(linha, "message").trimmed();
    return {};
  }
  // Codex is dealt with above because its failures have their own line types; for the others only
  // the closing "result" line counts.
  if (tipo != QLatin1String("result")) return {};
  if (id == QLatin1String("claude") || ehQwen(id)) {
    const Json *e = campoDe(linha, "is_error");
    // Only a true boolean marks a failure. The "result" text is preferred, and "error" is read
    // when that text is empty.
    if (!e || !e->is_boolean() || !e->get<bool>()) return {};
    const QString r = textoSe(linha, "result").trimmed();
    return r.isEmpty() ? mensagemDe(campoDe(linha, "error")) : r;
  }
  if (id == QLatin1String("gemini")) {
    if (textoSe(linha, "status") != QLatin1String("error")) return {};
    return mensagemDe(campoDe(linha, "error"));
  }
  return {};
}

// Drops the lines that begin with one of the two spellings, leading spaces ignored. The lines that
// stay keep their indentation, except that the whole text is trimmed at both ends.
QString erroSemAvisos(const QString &erro) {
  QStringList ficam;
  for (const QString &l : erro.split(QLatin1Char('\n'))) {
    const QString t = l.trimmed();
    if (t.startsWith(QLatin1String("Warning:")) || t.startsWith(QLatin1String("WARNING:"))) continue;
    ficam << l;
  }
  return ficam.join(QLatin1Char('\n')).trimmed();
}

// Replaces one known Gemini refusal with an explanation in the person's language. The search runs
// on a lower-cased copy, so its phrases must be written in lower case; every other error comes
// back trimmed but otherwise unchanged.
QString diagnosticarErroRuntimeOficial(const QString &id, const QString &texto) {
  const QString t = texto.trimmed();
  if (id == QLatin1String("gemini")) {
    const QString m = t.toLower();
    if (m.contains(QLatin1String("ineligibletiererror")) ||
        m.contains(QLatin1String("no longer supported for gemini code assist for individuals")))
      return tr("O Google encerrou o acesso de contas pessoais pelo Gemini CLI. Esta assinatura não pode ser usada "
                "como provedor dentro do Vexora. Contas Enterprise compatíveis continuam funcionando; para uma "
                "conta pessoal, use o provedor Gemini por chave de API. O Antigravity é um aplicativo separado e o "
                "Google não oferece uma integração oficial dele com o Vexora.");
  }
  return t;
}

QString recadoProjetoNoutraMaquina(const QString &pasta, const QString &id) {
  return QStringLiteral("Este projeto está em outra máquina (") + pasta + QStringLiteral(") e o motor ") + id +
         QStringLiteral(" roda aqui, no seu aparelho — ele não alcança essa pasta. Para trabalhar nela, use o "
                        "Vexora ou o Borvela Coder, que agem pelas ferramentas do aplicativo.");
}

// Flattens the conversation into one text, since the tools take a single prompt. A system text "S"
// and a user message "Oi" give "[INSTRUÇÃO DO VEXORA]", "S", a blank line, "[USER]" and "Oi".
// Messages with no text are left out together with their heading.
QString _prompt(const std::vector<OutMessage> &mensagens, const std::optional<QString> &system) {
  QStringList partes;
  if (system && !system->trimmed().isEmpty()) partes << QStringLiteral("[INSTRUÇÃO DO VEXORA]\n") + *system;
  for (const OutMessage &m : mensagens) {
    const QString t = m.texto.trimmed();
    if (t.isEmpty()) continue;
    partes << QLatin1Char('[') + m.role.toUpper() + QStringLiteral("]\n") + t;
  }
  return partes.join(QStringLiteral("\n\n"));
}

// Reads one output line. New answer text is returned as a delta; a finished command is added to
// `comandos` and returns nothing, as does a line that is not a JSON object. The caller has to pass
// the same `visivel` and `comandos` for the whole run.
std::optional<LlmEvent> _interpretar(const QString &id, const QString &linha, QString &visivel,
                                     std::vector<RespostaFerramenta> &comandos) {
  if (linha.trimmed().isEmpty()) return std::nullopt;
  const auto j = json::ler(linha);
  if (!j || !j->is_object()) return std::nullopt;
  const Json *item = campoDe(*j, "item");
  // Some lines wrap their subject in "item", others carry it at the top level. The reference
  // points into `j`, so it is good only inside this call.
  const Json &sujeito = item && item->is_object() ? *item : *j;
  QString tipo = tipoDe(sujeito);
  // An item without a type of its own takes the type of the line around it.
  if (!campoDe(sujeito, "type")) tipo = tipoDe(*j);
  if (tipo.contains(QLatin1String("command")) || sujeito.contains("command")) {
    const Json *cmd = campoDe(sujeito, "command");
    if (!cmd) cmd = campoDe(sujeito, "input");
    const QString comando = cmd ? textoDe(*cmd).trimmed() : QString();
    const Json *saida = campoDe(sujeito, "aggregated_output");
    if (!saida) saida = campoDe(sujeito, "output");
    const Json *cod = campoDe(sujeito, "exit_code");
    if (!cod) cod = campoDe(sujeito, "exitCode");
    const std::optional<qint64> codigo = cod ? json::comoInteiro(*cod) : std::nullopt;
    if (comando.isEmpty()) return std::nullopt;
    // With no exit code and no "completed" in the type, the command is taken as still running.
    // Skipping it keeps a start line from being recorded beside its finish.
    if (!codigo && !tipo.contains(QLatin1String("completed"))) return std::nullopt;
    RespostaFerramenta r;
    // The number is the position in the list, so ids stay unique only as long as entries are added
    // and never removed during a run.
    r.id = QStringLiteral("runtime-command-") + QString::number(comandos.size());
    r.nome = QStringLiteral("rodar_comando");
    r.ok = !codigo || *codigo == 0;
    // Command output may carry a token the tool printed: scrubbed before kept.
    r.texto = texto::cortarCom(segredos::limpar(saida ? textoDe(*saida) : QString()), 500, QStringLiteral("…"));
    r.rotulo = r.ok ? QStringLiteral("Comando concluído") : QStringLiteral("Comando falhou");
    // The command line may hold a token among its arguments, so it is scrubbed like the output.
    r.detalhe = segredos::limpar(comando);
    comandos.push_back(std::move(r));
    return std::nullopt;
  }
  QString t = textoVisivelRuntimeOficial(id, *j);
  if (t.isEmpty()) return std::nullopt;
  // A tool may repeat the whole answer so far. After "Olá", the text "Olá mundo" yields only "
  // mundo", and an exact repeat yields no event. Text that does not begin with what was shown is
  // added in full.
  if (t.startsWith(visivel)) t = t.mid(visivel.size());
  if (t.isEmpty()) return std::nullopt;
  visivel += t;
  return LlmEvent::delta(t);
}

// Turns the difference between two folder snapshots into one entry per created, edited or removed
// file. It relies on the snapshots alone and not on what the tool says it did.
std::vector<RespostaFerramenta> _acoesDeArquivo(const Fotografia &antes, const Fotografia &depois,
                                                const QString &pasta) {
  QStringList caminhos = antes.keys();
  for (auto it = depois.cbegin(); it != depois.cend(); ++it)
    if (!antes.contains(it.key())) caminhos << it.key();
  // Sorting mixes the newly found paths with the old ones, so that the order and the numbered ids
  // depend only on the paths.
  std::sort(caminhos.begin(), caminhos.end());
  std::vector<RespostaFerramenta> acoes;
  for (const QString &c : caminhos) {
    const auto a = antes.constFind(c);
    const auto d = depois.constFind(c);
    const bool existia = a != antes.cend();
    const bool existe = d != depois.cend();
    // The digest decides whether a file changed; equal line counts do not make it unchanged.
    if (existia && existe && a->digest == d->digest) continue;
    const qint64 la = existia ? a->linhas : 0;
    const qint64 ld = existe ? d->linhas : 0;
    // These are net line counts, not a real diff. Going from 10 to 13 lines gives "+3 -0", a new
    // file of 4 lines "+4 -0", a removed one of 7 "+0 -7", and a rewrite that keeps the line count
    // "+0 -0".
    const qint64 mais = existe ? std::clamp<qint64>(ld - la, 0, ld) : 0;
    const qint64 menos = existia ? std::clamp<qint64>(la - ld, 0, la) : 0;
    RespostaFerramenta r;
    r.id = QStringLiteral("runtime-file-") + QString::number(acoes.size());
    if (!existe) {
      r.nome = QStringLiteral("remover_arquivo");
      r.rotulo = QStringLiteral("Removeu ") + c;
    } else if (!existia) {
      r.nome = QStringLiteral("escrever_arquivo");
      r.rotulo = QStringLiteral("Criou ") + c;
    } else {
      r.nome = QStringLiteral("editar_arquivo");
      r.rotulo = QStringLiteral("Editou ") + c;
    }
    r.ok = true;
    r.texto = QStringLiteral("Alteração realizada pelo runtime oficial e conferida pelo Vexora.");
    r.detalhe = QDir(pasta).filePath(c);
    r.diferenca = QLatin1Char('+') + QString::number(mais) + QStringLiteral(" -") + QString::number(menos);
    acoes.push_back(std::move(r));
  }
  return acoes;
}

// ---- the runtime table -------------------------------------------------

namespace {
// One row per runtime id. Several ids may share a command and differ only in their profile, as the
// Qwen rows do.
struct Linha {
  const char *id;
  const char *comando;
  const char *nome;
  // May be null; pacoteNpmOficial then reports that there is no package.
  const char *npm;
  const char *pagina;
};
constexpr Linha tabela[] = {
    {"codex", "codex", "Codex", "@openai/codex", "https://developers.openai.com/codex/cli"},
    {"claude", "claude", "Claude Code", "@anthropic-ai/claude-code",
     "https://docs.anthropic.com/en/docs/claude-code/getting-started"},
    {"gemini", "gemini", "Gemini CLI", "@google/gemini-cli", "https://geminicli.com/docs/get-started/"},
    {"copilot", "copilot", "Copilot CLI", "@github/copilot",
     "https://docs.github.com/en/copilot/how-tos/set-up/install-copilot-cli"},
    {"qwen", "qwen", "Qwen Code", "@qwen-code/qwen-code", "https://qwenlm.github.io/qwen-code-docs/en/users/quickstart/"},
    {"qwen-zai", "qwen", "Qwen Code", "@qwen-code/qwen-code",
     "https://qwenlm.github.io/qwen-code-docs/en/users/quickstart/"},
    {"qwen-deepseek", "qwen", "Qwen Code", "@qwen-code/qwen-code",
     "https://qwenlm.github.io/qwen-code-docs/en/users/quickstart/"},
    {"muse", "muse", "Muse Code", nullptr, "https://github.com/muse-code/muse-code-sdk"},
};
// Points into the constant table, so the result never expires. It is null for an unknown id, and
// each caller has its own fallback: the id itself, no package, or the general page.
const Linha *linhaDe(const QString &id) {
  for (const Linha &l : tabela)
    if (id == QLatin1String(l.id)) return &l;
  return nullptr;
}
} // namespace

// "qwen-zai" gives "qwen", the name of the program to look for. An unknown id comes back
// unchanged.
QString RuntimeOficial::comando(const QString &id) {
  const Linha *l = linhaDe(id);
  return l ? QString::fromLatin1(l->comando) : id;
}

QString RuntimeOficial::nomeDoClienteOficial(const QString &id) {
  const Linha *l = linhaDe(id);
  return l ? QString::fromLatin1(l->nome) : id;
}

std::optional<QString> RuntimeOficial::pacoteNpmOficial(const QString &id) {
  const Linha *l = linhaDe(id);
  if (!l || !l->npm) return std::nullopt;
  return QString::fromLatin1(l->npm);
}

QUrl RuntimeOficial::paginaDeInstalacao(const QString &id) {
  const Linha *l = linhaDe(id);
  return QUrl(QString::fromLatin1(l ? l->pagina : "https://vexora.app"));
}

// Refuses "muse" alone. An unknown id gets true, so this does not tell whether the table has the
// runtime.
bool RuntimeOficial::suportadoNoDispositivo(const QString &id) { return id != QLatin1String("muse"); }

// Batch scripts need cmd.exe to run them; iniciarLogin picks its way of starting the program by
// this answer.
bool RuntimeOficial::precisaShell(const QString &caminho) {
  const QString c = caminho.toLower();
  return c.endsWith(QLatin1String(".cmd")) || c.endsWith(QLatin1String(".bat"));
}

// Allows 1 to 64 characters beginning with a letter or digit. Slashes are not in the set, and ".."
// is refused separately because the pattern alone would let "a..b" through.
bool RuntimeOficial::idSeguro(const QString &id) {
  static const QRegularExpression nome(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,63}$"));
  return nome.match(id).hasMatch() && !id.contains(QLatin1String(".."));
}

bool RuntimeOficial::_runtimeQwen(const QString &id) { return ehQwen(id); }

// Picks one path from the output of a search that may list several. An existing .exe wins wherever
// it stands; otherwise the first line is taken without asking `existe`. With no line at all the
// command name itself is returned.
QString RuntimeOficial::lerSaidaDoWhere(const QString &comando, const QString &saida,
                                        const std::function<bool(const QString &)> &existe) {
  static const QRegularExpression quebras(QStringLiteral("[\\r\\n]+"));
  QStringList linhas;
  for (const QString &l : saida.split(quebras))
    if (!l.trimmed().isEmpty()) linhas << l.trimmed();
  if (linhas.isEmpty()) return comando;
  for (const QString &l : linhas)
    if (l.toLower().endsWith(QLatin1String(".exe")) && existe(l)) return l;
  return linhas.first();
}

// Lists the places where a tool may be installed, in a fixed order and without testing that they
// exist. Ids without a branch here get an empty list.
QStringList RuntimeOficial::candidatosWindowsDoRuntime(const QString &id, const QMap<QString, QString> &ambiente,
                                                       const QString &programa) {
  const QString local = ambiente.value(QStringLiteral("LOCALAPPDATA"));
  const QString app = ambiente.value(QStringLiteral("APPDATA"));
  const QString perfil = ambiente.value(QStringLiteral("USERPROFILE"));
  QStringList c;
  // A candidate on an empty base is left out.
  auto sob = [&c](const QString &base, const char *resto) {
    if (!base.isEmpty()) c << base + QLatin1Char('\\') + QString::fromLatin1(resto);
  };
  // Kept empty when its base is empty, so that `sob` leaves the candidate out. Joining regardless
  // would give a path such as \npm at the root of the drive.
  const QString npm = app.isEmpty() ? QString() : app + QStringLiteral("\\npm");
  const QString links = local.isEmpty() ? QString() : local + QStringLiteral("\\Microsoft\\WinGet\\Links");
  if (id == QLatin1String("codex")) {
    sob(local, "Programs\\OpenAI\\Codex\\bin\\codex.exe");
    sob(app, "npm\\node_modules\\@openai\\codex\\node_modules\\@openai\\codex-win32-x64\\vendor\\"
             "x86_64-pc-windows-msvc\\bin\\codex.exe");
    sob(links, "codex.exe");
    sob(local, "Programs\\Codex\\codex.exe");
    sob(perfil, ".codex\\bin\\codex.exe");
    // Starts from the folder of `programa`, not from a variable, and is therefore added even when
    // the environment is empty.
    c << QDir::toNativeSeparators(QFileInfo(programa).absolutePath()) + QStringLiteral("\\data\\runtime\\codex\\bin\\codex.exe");
  } else if (id == QLatin1String("claude")) {
    sob(perfil, ".local\\bin\\claude.exe");
    sob(links, "claude.exe");
    sob(npm, "claude.cmd");
  } else if (id == QLatin1String("gemini")) {
    sob(npm, "gemini.cmd");
    sob(links, "gemini.exe");
  } else if (id == QLatin1String("copilot")) {
    sob(links, "copilot.exe");
    sob(local, "Microsoft\\WindowsApps\\copilot.exe");
    sob(local, "Microsoft\\WinGet\\Packages\\GitHub.Copilot_Microsoft.Winget.Source_8wekyb3d8bbwe\\copilot.exe");
    sob(npm, "node_modules\\@github\\copilot\\node_modules\\@github\\copilot-win32-x64\\copilot.exe");
    sob(npm, "copilot.cmd");
  } else if (ehQwen(id)) {
    sob(perfil, ".qwen-code\\bin\\qwen.exe");
    sob(npm, "qwen.cmd");
    sob(links, "qwen.exe");
  }
  return c;
}

// Each Qwen profile gets a folder named after its id, which is what keeps their accounts apart.
// Other runtimes get an empty text, and ambienteDoRuntime then changes nothing.
QString RuntimeOficial::pastaDoRuntime(const QString &id, const QProcessEnvironment &base, const QString &suporte) {
  if (!ehQwen(id)) return {};
  const QString app = base.value(QStringLiteral("APPDATA"));
  // Never the current folder: without APPDATA the application's own folder.
  const QString raiz = app.isEmpty() ? suporte : QDir(app).filePath(QStringLiteral("Vexora/VexoraZade"));
  return QDir(raiz).filePath(QStringLiteral("runtimes/") + id);
}

// Points the two variables at "home" and "runtime" inside the profile's folder. desconectar calls
// this same function to learn which folders to delete, so a change of the names here also changes
// what signing out removes.
QProcessEnvironment RuntimeOficial::ambienteDoRuntime(const QString &id, const QProcessEnvironment &base,
                                                      const QString &suporte) {
  QProcessEnvironment env = base;
  const QString pasta = pastaDoRuntime(id, base, suporte);
  if (pasta.isEmpty()) return env;
  env.insert(QStringLiteral("QWEN_HOME"), QDir::toNativeSeparators(QDir(pasta).filePath(QStringLiteral("home"))));
  env.insert(QStringLiteral("QWEN_RUNTIME_DIR"),
             QDir::toNativeSeparators(QDir(pasta).filePath(QStringLiteral("runtime"))));
  return env;
}

QString RuntimeOficial::_curto(const QString &t) { return texto::cortarCom(t, 500, QStringLiteral("…")); }

// ---- account state and model lists ------------------------------------

namespace {
// The first non-empty text among the keys; a map gives its e-mail, name or type.
QString campoDaConta(const Json &o, std::initializer_list<const char *> chaves) {
  // The keys are tried in the order given, and an empty value moves on to the next: an empty
  // "email" beside an "account" object with a name gives that name.
  for (const char *c : chaves) {
    const Json *v = campoDe(o, c);
    if (!v) continue;
    if (v->is_string()) {
      const QString t = textoDe(*v).trimmed();
      if (!t.isEmpty()) return t;
    } else if (v->is_object()) {
      for (const char *s : {"email", "name", "type"}) {
        const QString t = textoSe(*v, s).trimmed();
        if (!t.isEmpty()) return t;
      }
    }
  }
  return {};
}

QString conectadoComo(const QString &email) {
  return email.isEmpty() ? tr("Conectado") : tr("Conectado como") + QLatin1Char(' ') + email;
}
} // namespace

// Reads the answer as JSON first. When that works, `loggedIn` decides and the exit code is
// ignored; the code and the plain text count only when no object could be read.
std::pair<bool, QString> RuntimeOficial::lerStatusClaude(const QString &saida, int codigo) {
  const QString t = saida.trimmed();
  const qsizetype ini = t.indexOf(QLatin1Char('{'));
  const qsizetype fim = t.lastIndexOf(QLatin1Char('}'));
  // Taking the part from the first "{" to the last "}" lets other text stand before or after the
  // object.
  if (ini >= 0 && fim > ini) {
    const auto j = json::ler(t.mid(ini, fim - ini + 1));
    if (j && j->is_object()) {
      const Json *logado = campoDe(*j, "loggedIn");
      // A missing `loggedIn`, or one that is not a boolean, counts as signed out.
      if (!logado || !logado->is_boolean() || !logado->get<bool>()) return {false, tr("Conta não conectada.")};
      const QString email = campoDaConta(*j, {"email", "emailAddress", "account"});
      const QString plano = campoDaConta(*j, {"subscriptionType", "subscription", "plan", "planType"});
      const QString org = campoDaConta(*j, {"orgName", "organizationName"});
      const Json *m = campoDe(*j, "authMethod");
      const QString metodo = m ? textoDe(*m).trimmed() : QString();
      QStringList partes{conectadoComo(email)};
      if (!plano.isEmpty()) partes << tr("plano") + QLatin1Char(' ') + _nomeDoPlano(plano);
      else if (!org.isEmpty()) partes << org;
      // The sign-in method is shown only when neither an e-mail nor a plan says which account this
      // is.
      if (email.isEmpty() && plano.isEmpty()) {
        if (metodo == QLatin1String("claude.ai")) partes << tr("conta") + QLatin1Char(' ') + metodo;
        else if (metodo == QLatin1String("oauth_token")) partes << tr("token de assinatura");
        else if (metodo == QLatin1String("api_key") || metodo == QLatin1String("apiKey")) partes << tr("chave de API");
      }
      return {true, partes.join(QStringLiteral(" · "))};
    }
  }
  // Without JSON, a non-zero code means signed out; with zero, the first non-empty line serves as
  // the detail.
  if (codigo != 0) return {false, tr("Conta não conectada.")};
  for (const QString &l : t.split(QLatin1Char('\n'))) {
    const QString lt = l.trimmed();
    if (!lt.isEmpty()) return {true, lt};
  }
  return {true, tr("Conectado")};
}

// Several spellings lead to one name: "max5", "max_5x" and "max-5x" all give "Max 5x". An unknown
// plan is shown with its first letter in upper case.
QString RuntimeOficial::_nomeDoPlano(const QString &plano) {
  const QString p = plano.trimmed().toLower();
  static const QMap<QString, QString> nomes = {
      {QStringLiteral("pro"), QStringLiteral("Pro")},          {QStringLiteral("max"), QStringLiteral("Max")},
      {QStringLiteral("max5"), QStringLiteral("Max 5x")},      {QStringLiteral("max_5x"), QStringLiteral("Max 5x")},
      {QStringLiteral("max-5x"), QStringLiteral("Max 5x")},    {QStringLiteral("max20"), QStringLiteral("Max 20x")},
      {QStringLiteral("max_20x"), QStringLiteral("Max 20x")},  {QStringLiteral("max-20x"), QStringLiteral("Max 20x")},
      {QStringLiteral("team"), QStringLiteral("Team")},        {QStringLiteral("enterprise"), QStringLiteral("Enterprise")},
      {QStringLiteral("free"), QStringLiteral("Free")},        {QStringLiteral("plus"), QStringLiteral("Plus")},
  };
  if (const auto it = nomes.constFind(p); it != nomes.constEnd()) return *it;
  return capital(plano.trimmed());
}

QString RuntimeOficial::rotuloDoApelido(const QString &apelido) {
  if (apelido == QLatin1String("auto")) return QStringLiteral("Auto");
  if (apelido == QLatin1String("flash-lite")) return QStringLiteral("Flash Lite");
  return capital(apelido);
}

// Short names that stand for whatever model the vendor currently runs under them.
// registrarModeloQueRodou labels only names from this list, so a runtime without aliases gets no
// labels.
QStringList RuntimeOficial::apelidos(const QString &runtimeId) {
  if (runtimeId == QLatin1String("claude"))
    return {QStringLiteral("sonnet"), QStringLiteral("opus"), QStringLiteral("fable"), QStringLiteral("haiku")};
  if (runtimeId == QLatin1String("gemini"))
    return {QStringLiteral("auto"), QStringLiteral("pro"), QStringLiteral("flash"), QStringLiteral("flash-lite")};
  return {};
}

// Moves the profile to the account's default without overriding a deliberate choice. If the
// remembered default is A and the profile uses A, a new default B replaces it; if the profile uses
// C and C is still offered, C stays.
void RuntimeOficial::adotarPadraoDaConta(PerfilDoTransporte &perfil, const QStringList &oferecidos,
                                         const QString &padrao) {
  // Without a list or a default nothing changes, not even the remembered default.
  if (oferecidos.isEmpty() || padrao.isEmpty()) return;
  if (!perfil.modelInfo.is_object()) perfil.modelInfo = Json::object();
  const Json *ant = campoDe(perfil.modelInfo, "_padrao_da_conta");
  const QString anterior = ant ? textoDe(*ant) : QString();
  const QString atual = perfil.model.trimmed();
  // Besides an empty, withdrawn or formerly default model, one fixed id is replaced too, but only
  // while no default has been remembered.
  if (atual.isEmpty() || !oferecidos.contains(atual) || atual == anterior ||
      (atual == QLatin1String("gpt-5.6-terra") && anterior.isEmpty()))
    perfil.model = padrao;
  // Written even when the model stays, so that the next call compares with the latest default. The
  // key sits in the same map as the model ids.
  perfil.modelInfo["_padrao_da_conta"] = json::u8(padrao);
}

// Finds the `model` heading in the help text and reads the quoted ids listed below it, without
// duplicates and in their order. Everything before the heading is skipped.
QStringList RuntimeOficial::modelosDoHelpDoCopilot(const QString &ajuda) {
  static const QRegularExpression cabeca(QStringLiteral("^\\s*`model`\\s*:"));
  static const QRegularExpression item(QStringLiteral("^\\s*-\\s*\"([A-Za-z0-9._:-]+)\"\\s*$"));
  static const QRegularExpression comecoDeItem(QStringLiteral("^\\s*-\\s"));
  QStringList ids;
  QSet<QString> vistos;
  bool dentro = false;
  for (QString l : ajuda.split(QLatin1Char('\n'))) {
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    if (!dentro) {
      dentro = cabeca.match(l).hasMatch();
      continue;
    }
    while (!l.isEmpty() && l.back().isSpace()) l.chop(1);
    if (const auto m = item.match(l); m.hasMatch()) {
      const QString id = m.captured(1);
      if (!vistos.contains(id)) {
        vistos << id;
        ids << id;
        // A help text with thousands of ids is not a model list to offer.
        if (ids.size() >= 500) break;
      }
      continue;
    }
    // Blank lines between the heading and the first id are passed over; after at least one id, a
    // blank line ends the list.
    if (l.isEmpty()) {
      if (ids.isEmpty()) continue;
      break;
    }
    // A list item in another form is skipped, while any other line, such as the next heading, ends
    // the reading.
    if (!comecoDeItem.match(l).hasMatch()) break;
  }
  return ids;
}

// No value means that the answer held no model list, and the profile is then untouched. An empty
// list means that the answer was read but offered nothing visible.
std::optional<QStringList> RuntimeOficial::lerModelosCodex(PerfilDoTransporte &perfil, const Json &resultado) {
  const Json *dados = campoDe(resultado, "data");
  if (!dados || !dados->is_array()) return std::nullopt;
  // Work happens on a copy that already holds the stored entries, so models missing from this
  // answer and keys not written below, such as "rotulo", are kept.
  Json info = perfil.modelInfo.is_object() ? perfil.modelInfo : Json::object();
  QStringList ids;
  QString padrao;
  for (const Json &e : *dados) {
    if (!e.is_object()) continue;
    const Json *idv = campoDe(e, "id");
    if (!idv) idv = campoDe(e, "model");
    const QString id = idv ? textoDe(*idv).trimmed() : QString();
    const Json *oculto = campoDe(e, "hidden");
    if (id.isEmpty() || (oculto && oculto->is_boolean() && oculto->get<bool>())) continue;
    // When an id comes twice, the first entry wins.
    if (ids.contains(id)) continue;
    ids << id;
    const Json *pad = campoDe(e, "isDefault");
    // Only the first visible default counts. A hidden one was skipped above, and then the first
    // model of the list takes its place.
    if (padrao.isEmpty() && pad && pad->is_boolean() && pad->get<bool>()) padrao = id;
    const std::string chave = json::u8(id);
    Json entrada = info.contains(chave) && info[chave].is_object() ? info[chave] : Json::object();
    entrada["tools"] = true;
    const Json *nome = campoDe(e, "displayName");
    entrada["display_name"] = json::u8(nome ? textoDe(*nome) : id);
    const Json *esforcos = campoDe(e, "supportedReasoningEfforts");
    entrada["reasoning_efforts"] = esforcos ? *esforcos : Json::array();
    const Json *esforco = campoDe(e, "defaultReasoningEffort");
    entrada["default_reasoning_effort"] = esforco ? *esforco : Json(nullptr);
    Json niveis = Json::array();
    for (const QString &n : niveisDoCodex(esforcos ? *esforcos : Json::array())) niveis.push_back(json::u8(n));
    entrada["levels"] = niveis;
    if (esforco && !textoDe(*esforco).isEmpty()) entrada["default"] = json::u8(textoDe(*esforco));
    const Json *mod = campoDe(e, "inputModalities");
    // Without a list of modalities the model is taken to accept images; with a list, "image" has
    // to be in it, so one holding only "text" gives false.
    bool visao = true;
    if (mod && mod->is_array()) visao = std::find(mod->begin(), mod->end(), Json("image")) != mod->end();
    entrada["vision"] = visao;
    info[chave] = entrada;
  }
  // Has to come before adotarPadraoDaConta, which writes the remembered default into
  // perfil.modelInfo; assigning the copy afterwards would wipe that out.
  perfil.modelInfo = info;
  if (!ids.isEmpty()) adotarPadraoDaConta(perfil, ids, padrao.isEmpty() ? ids.first() : padrao);
  return ids;
}

// An answer without an account object still proves that the client is installed, so the state says
// installed but not connected.
EstadoRuntimeOficial RuntimeOficial::lerContaCodex(const Json &resultado) {
  const Json *conta = campoDe(resultado, "account");
  if (!conta || !conta->is_object())
    return {true, false, QStringLiteral("Cliente Codex instalado; conta ainda não conectada."), true};
  const QString email = textoSe(*conta, "email").trimmed();
  const QString plano = textoSe(*conta, "planType").trimmed();
  QStringList partes{conectadoComo(email)};
  // A plan reported as "unknown" is left out of the text.
  if (!plano.isEmpty() && plano != QLatin1String("unknown")) partes << tr("plano") + QLatin1Char(' ') + _nomeDoPlano(plano);
  return {true, true, partes.join(QStringLiteral(" · ")), true};
}

// Stores the readable name behind an alias: asked for "opus" and run as "claude-opus-4-1", the
// entry "opus" gets the label "Opus 4.1". Returns true only when the profile changed, so a second
// run with the same model gives false.
bool RuntimeOficial::registrarModeloQueRodou(PerfilDoTransporte &perfil, const QString &pedido, const QString &rodou) {
  const QString apelido = pedido.trimmed();
  if (!apelidos(perfil.runtimeId).contains(apelido)) return false;
  // Keeps an alias from being labelled with another family's name when a different model ran.
  if (!modeloRodouComoPedido(pedido, rodou)) return false;
  const QString nome = nomeLegivelDeModeloOficial(rodou);
  if (nome.isEmpty()) return false;
  Json info = perfil.modelInfo.is_object() ? perfil.modelInfo : Json::object();
  const std::string chave = json::u8(apelido);
  Json entrada = info.contains(chave) && info[chave].is_object() ? info[chave] : Json::object();
  if (textoSe(entrada, "rotulo") == nome) return false;
  entrada["rotulo"] = json::u8(nome);
  info[chave] = entrada;
  perfil.modelInfo = info;
  return true;
}
