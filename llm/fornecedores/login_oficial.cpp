// Signing the vendor tools in and out: their own commands, a terminal
// window where the person signs in, and for Codex its app server kept
// running until the browser sign-in ends.
#include "llm/fornecedores/app_server_codex.h"
#include "llm/fornecedores/filho_oficial.h"
#include "llm/fornecedores/regras_oficiais.h"

#include "data/base/pastas.h"
#include "data/base/texto.h"
#include "llm/llm_exception.h"
#include "llm/texto_json.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <memory>

namespace {

// These three ids share the program "qwen" and differ in the folder that keeps their sign-in, so
// signing out means deleting folders, not running a command.
bool ehQwenId(const QString &id) { return id == u"qwen" || id == u"qwen-zai" || id == u"qwen-deepseek"; }

// The pending Codex sign-in. The listener holds the child too, so that the
// child outlives any wait still running on it.
struct LoginCodex {
  // Null while no sign-in is pending; pidDoLoginCodex then gives 0.
  std::shared_ptr<FilhoOficial> filho;
  QTimer *expira = nullptr;
  // Goes up at every _encerrarLoginCodex, even with nothing pending. A coroutine keeps the value
  // it started with and compares it after a wait. If one start holds 1 and a second start raises
  // it to 2, the first sees the difference and leaves the newer sign-in alone.
  quint64 geracao = 0;
};
// One pending sign-in for the whole process. The static object never moves, so a reference to it
// stays valid across a co_await; its content may still change meanwhile.
LoginCodex &pendente() {
  static LoginCodex l;
  return l;
}

QString aspasPowerShell(const QString &t) {
  // PowerShell ends a single-quoted string at any of these five.
  QString r;
  r.reserve(t.size() + 2);
  r += QLatin1Char('\'');
  for (const QChar c : t) {
    r += c;
    // Doubling a quote makes PowerShell read it as one literal character: the path C:\D'Or becomes
    // 'C:\D''Or'.
    if (c == u'\'' || c == QChar(0x2018) || c == QChar(0x2019) || c == QChar(0x201A) || c == QChar(0x201B)) r += c;
  }
  r += QLatin1Char('\'');
  return r;
}

// Listens to the pending sign-in's output after its start: the completion
// notice ends it.
QCoro::Task<void> ouvirLoginCodex(std::shared_ptr<FilhoOficial> filho, quint64 geracao) {
  for (;;) {
    const auto l = co_await filho->proximaLinha();
    // Checked right after the wait: if the number moved on, another call has already ended this
    // sign-in, and the pending one is not this coroutine's to touch.
    if (pendente().geracao != geracao) co_return;
    // No line means that the output ended. The sign-in is then cleaned up just as after the
    // completion notice.
    if (!l) break;
    const auto j = json::ler(l->toStdString());
    if (!j || !j->is_object()) continue;
    const Json *m = campoDe(*j, "method");
    if (m && m->is_string() && textoDe(*m) == u"account/login/completed") break;
  }
  if (pendente().geracao == geracao) RuntimeOficial::_encerrarLoginCodex();
}

// The next object with this id; none when the output ended; `esgotou` when
// the time was up.
QCoro::Task<std::optional<Json>> esperarResposta(FilhoOficial &filho, int id, int ms, bool &esgotou) {
  // `ms` is the budget for the whole wait, not for one line. With 12000 ms and an unrelated line
  // after 5000, the next wait gets 7000, so a chatty server cannot stretch the limit. `filho` is a
  // plain reference: the caller has to keep the child alive until this returns.
  QElapsedTimer relogio;
  relogio.start();
  esgotou = false;
  for (;;) {
    const int resto = int(ms - relogio.elapsed());
    if (resto <= 0) break;
    const auto l = co_await filho.proximaLinha(resto);
    if (!l) {
      // proximaLinha gives nothing both on a timeout and at the end of the output; esgotou() tells
      // the two apart, and the caller words its error by it.
      if (filho.esgotou()) break;
      co_return std::nullopt;
    }
    const auto j = json::ler(QString::fromUtf8(*l).toStdString());
    if (!j || !j->is_object()) continue;
    const Json *v = campoDe(*j, "id");
    // Notices without an id and answers with another id are dropped, not kept for later, so
    // requests have to be sent and awaited one at a time.
    if (v && v->is_number_integer() && v->get<qint64>() == id) co_return *j;
  }
  esgotou = true;
  co_return std::nullopt;
}

} // namespace

// Gives the arguments and the bare command name, which iniciarLogin uses when no executable path
// was found. Empty arguments mean that the person signs in inside the tool's own window. "codex"
// is not listed, because its sign-in goes through _iniciarLoginCodex, and asking for it here
// throws.
std::pair<QStringList, QString> RuntimeOficial::invocacaoDeLogin(const QString &id) {
  if (id == u"claude") return {{QStringLiteral("auth"), QStringLiteral("login")}, QStringLiteral("claude")};
  if (id == u"copilot") return {{QStringLiteral("login"), QStringLiteral("--web-flow")}, QStringLiteral("copilot")};
  if (id == u"gemini") return {{}, QStringLiteral("gemini")};
  if (ehQwenId(id)) return {{}, QStringLiteral("qwen")};
  if (id == u"muse") return {{QStringLiteral("login")}, QStringLiteral("muse")};
  throw LlmException(QStringLiteral("Runtime oficial desconhecido: ") + texto::cortar(id, 80));
}

// The Qwen ids and "gemini" throw here as well; desconectar deals with them before it gets to this
// call.
QStringList RuntimeOficial::invocacaoDeLogout(const QString &id) {
  // Copilot CLI has no sign-out command: it signs out inside its own window.
  if (id == u"codex") return {QStringLiteral("logout")};
  if (id == u"claude") return {QStringLiteral("auth"), QStringLiteral("logout")};
  if (id == u"muse") return {QStringLiteral("logout")};
  throw LlmException(QStringLiteral("Runtime sem logout direto: ") + texto::cortar(id, 80));
}

QString RuntimeOficial::comandoPowerShellDoTerminal(const QString &programa, const QStringList &argumentos,
                                                    const QProcessEnvironment &ambiente) {
  QStringList invocacao{aspasPowerShell(programa)};
  for (const QString &a : argumentos) invocacao << aspasPowerShell(a);
  QString prefixo;
  // Only these two variables are written into the command text; nothing else from the environment
  // appears in it.
  for (const QString &nome : ambiente.keys())
    if (nome == u"QWEN_HOME" || nome == u"QWEN_RUNTIME_DIR")
      prefixo += QStringLiteral("$env:") + nome + QLatin1Char('=') + aspasPowerShell(ambiente.value(nome)) + QStringLiteral("; ");
  // The "&" is needed because PowerShell would just print a quoted path standing alone. With
  // QWEN_HOME set to C:\h the result looks like: $env:QWEN_HOME='C:\h'; & 'C:\q\qwen.cmd'
  return prefixo + QStringLiteral("& ") + invocacao.join(QLatin1Char(' '));
}

QStringList RuntimeOficial::argumentosParaTerminalWindows(const QString &programa, const QStringList &argumentos,
                                                          const QProcessEnvironment &ambiente) {
  // cmd.exe would read "&", "|", "^" and "%VAR%" in a path; encoded, the
  // command reaches PowerShell as letters, digits, "+", "/" and "=".
  const QString comando = comandoPowerShellDoTerminal(programa, argumentos, ambiente);
  // -EncodedCommand takes Base64 over UTF-16 with the low byte first, so "A" (0x0041) is stored as
  // 41 00. Splitting each unit by hand gives that order whatever the byte order of the machine.
  QByteArray utf16;
  utf16.reserve(comando.size() * 2);
  for (const QChar c : comando) {
    utf16.append(char(c.unicode() & 0xff));
    utf16.append(char(c.unicode() >> 8));
  }
  return {QStringLiteral("/d"), QStringLiteral("/c"), QStringLiteral("start"), QString(), QStringLiteral("powershell.exe"),
          QStringLiteral("-NoExit"), QStringLiteral("-NoProfile"), QStringLiteral("-EncodedCommand"),
          QString::fromLatin1(utf16.toBase64())};
}

QCoro::Task<void> RuntimeOficial::_abrirClienteInterativo(QString programa, QStringList argumentos, QProcessEnvironment ambiente) {
  QProcessEnvironment env = ambienteDoProcesso();
  // Of `ambiente` only these two variables are taken; the rest is the process environment. A
  // caller that passes no environment, as desconectar does, adds nothing.
  for (const char *nome : {"QWEN_HOME", "QWEN_RUNTIME_DIR"})
    if (ambiente.contains(QString::fromLatin1(nome))) env.insert(QString::fromLatin1(nome), ambiente.value(QString::fromLatin1(nome)));
#if defined(Q_OS_WIN)
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("cmd.exe"), argumentosParaTerminalWindows(programa, argumentos, env));
  // A new console window opens; cmd.exe itself returns at once.
  p.waitForFinished(8000);
  if (p.exitCode() != 0)
    throw LlmException(QStringLiteral("O Windows não conseguiu abrir o cliente oficial (código ") + QString::number(p.exitCode()) +
                       QStringLiteral(")."));
  co_return;
#else
  // The search uses the PATH of `env`, the one the terminal will get. An empty result is caught
  // below, before startDetached is tried.
  const QString terminal = QStandardPaths::findExecutable(
      QStringLiteral("x-terminal-emulator"), env.value(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts));
  QProcess p;
  p.setProcessEnvironment(env);
  p.setProgram(terminal);
  p.setArguments(QStringList{QStringLiteral("-e"), programa} + argumentos);
  p.setStandardInputFile(QProcess::nullDevice());
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  // The window belongs to the person, who closes it.
  if (terminal.isEmpty() || !p.startDetached())
    throw LlmException(QStringLiteral("Não consegui abrir uma janela de terminal neste computador."));
  co_return;
#endif
}

// Hands out a changeable reference to one shared set of limits. _iniciarLoginCodex copies it once,
// so a later change does not affect a sign-in that already has its copy.
PrazosDoLoginCodex &RuntimeOficial::prazosDoLoginCodex() {
  static PrazosDoLoginCodex p;
  return p;
}

qint64 RuntimeOficial::pidDoLoginCodex() { return pendente().filho ? pendente().filho->pid() : 0; }

void RuntimeOficial::_encerrarLoginCodex() {
  LoginCodex &l = pendente();
  // Raised before the child is touched, so that a coroutine woken by the child's end already sees
  // that its sign-in is over.
  ++l.geracao;
  if (l.expira) {
    l.expira->stop();
    // This may run inside the timer's own timeout signal, where a direct delete would destroy the
    // sender while it is still emitting.
    l.expira->deleteLater();
    l.expira = nullptr;
  }
  if (l.filho) {
    // Through npm's launcher the native server outlives its launcher: its
    // input closed and its whole tree ended.
    l.filho->fecharEntrada();
    l.filho->encerrar();
    l.filho.reset();
  }
}

// Starts the app server, greets it, asks for the sign-in address and returns that address while
// the server keeps running. Every wait may let another start in, which is why the generation is
// compared again and again.
QCoro::Task<InicioLoginOficial> RuntimeOficial::_iniciarLoginCodex(QString executavel) {
  _encerrarLoginCodex();
  LoginCodex &l = pendente();
  // Read after the call above has raised it, so this number belongs to this sign-in alone.
  const quint64 geracao = l.geracao;
  auto filho = std::make_shared<FilhoOficial>();
  FilhoOficial::Opcoes o;
  o.programa = executavel;
  o.argumentos = {QStringLiteral("app-server")};
  o.ambiente = ambienteDoProcesso();
  o.tetoDaLinha = AppServerCodex::tetoDaLinha;
  std::optional<QString> falha;
  try {
    co_await filho->iniciar(o);
  } catch (const FalhaDoFilho &f) {
    falha = f.texto;
  }
  if (falha) throw LlmException(_curto(QStringLiteral("Não consegui iniciar o Codex: ") + *falha));
  // While iniciar waited, another start could not end this child, which was not yet stored in
  // pendente(). It has to be ended here or it would keep running.
  if (pendente().geracao != geracao) {
    filho->encerrar();
    throw LlmException(QStringLiteral("Outro login do Codex começou."));
  }
  l.filho = filho;
  // Returns the exception for the caller to throw. It ends the pending sign-in only if that is
  // still this one; otherwise a late failure would kill the child of a newer start.
  auto falhar = [&](const QString &t) -> LlmException {
    if (pendente().geracao == geracao) _encerrarLoginCodex();
    return LlmException(t);
  };
  filho->escrever(AppServerCodex::mensagemDeInicio());
  bool esgotou = false;
  const PrazosDoLoginCodex prazos = prazosDoLoginCodex();
  // Answers are matched by id: 1 for the start message, 2 for the account request further down.
  const auto inicio = co_await esperarResposta(*filho, 1, int(prazos.inicio.count()), esgotou);
  if (!inicio) throw falhar(QStringLiteral("O Codex não respondeu ao início em 8 s."));
  filho->escrever(AppServerCodex::mensagemIniciado());
  const PedidoAoAppServer pedido{QStringLiteral("account/login/start"),
                                 Json{{"type", "chatgpt"}, {"useHostedLoginSuccessPage", true}},
                                 int(prazos.pedido.count())};
  filho->escrever(AppServerCodex::mensagemDoPedido(pedido));
  const auto resposta = co_await esperarResposta(*filho, 2, int(prazos.pedido.count()), esgotou);
  if (!resposta) {
    if (esgotou) throw falhar(QStringLiteral("O Codex não abriu o OAuth em 12 s."));
    throw falhar(QStringLiteral("O cliente Codex encerrou antes de abrir o OAuth."));
  }
  const Json *erro = campoDe(*resposta, "error");
  // An "error" that is present but null counts as no error. A text is shown as it is, anything
  // else as JSON, both shortened by _curto.
  if (erro && !erro->is_null()) throw falhar(_curto(erro->is_string() ? textoDe(*erro) : QString::fromStdString(json::texto(*erro))));
  const Json *r = campoDe(*resposta, "result");
  if (!r || !r->is_object()) throw falhar(QStringLiteral("O Codex não devolveu uma URL de autenticação."));
  const Json *u = campoDe(*r, "authUrl");
  const QString texto = u && u->is_string() ? textoDe(*u) : QString();
  const QUrl url(texto, QUrl::StrictMode);
  // The address is meant for the browser, so only a strictly valid https one with a host and at
  // most 8192 characters is passed on.
  if (texto.size() > 8192 || !url.isValid() || url.scheme() != u"https" || url.host().isEmpty())
    throw falhar(QStringLiteral("O Codex devolveu uma URL OAuth inválida."));
  // Another start ended this one while it waited.
  if (pendente().geracao != geracao) throw LlmException(QStringLiteral("Outro login do Codex começou."));
  l.expira = new QTimer;
  l.expira->setSingleShot(true);
  // Ends the child when the person never finishes in the browser. The lambda holds only the
  // number, so a timeout of an older sign-in would do nothing.
  QObject::connect(l.expira, &QTimer::timeout, [geracao] {
    if (pendente().geracao == geracao) _encerrarLoginCodex();
  });
  l.expira->start(prazos.expiracao);
  // Not awaited: the listener goes on by itself after the address has been returned, holding its
  // own share of the child.
  ouvirLoginCodex(filho, geracao);
  co_return InicioLoginOficial{false, QStringLiteral("Autenticação oficial aberta no navegador. Ao concluir, volte e toque em Testar."), url};
}

// Takes one of three routes once the tool is known to be installed: the app server for Codex, a
// background command for tools whose login command does the work, or a terminal window for the
// others.
QCoro::Task<InicioLoginOficial> RuntimeOficial::iniciarLogin(QString id) {
  if (!suportadoNoDispositivo(id)) throw LlmException(QStringLiteral("O login deste provedor precisa do Vexora no computador."));
  const EstadoRuntimeOficial e = co_await estado(id);
  if (!e.instalado) throw LlmException(e.detalhe);
  // An account counts as connected only when its state could be verified; otherwise the sign-in is
  // started again.
  if (e.verificavel && e.conectado)
    co_return InicioLoginOficial{true, QStringLiteral("Conta já conectada no cliente oficial. ") + e.detalhe, std::nullopt};
  const auto exe = co_await executavel(id);
  if (id == u"codex") {
    if (!exe) throw LlmException(e.detalhe);
    const InicioLoginOficial r = co_await _iniciarLoginCodex(*exe);
    co_return r;
  }
  const auto [argumentos, nome] = invocacaoDeLogin(id);
  const QString programa = exe.value_or(nome);
  std::optional<QString> falha;
  QProcessEnvironment amb;
  try {
    amb = co_await _prepararAmbiente(id);
  } catch (const FalhaDoFilho &f) {
    falha = f.texto;
  }
  if (falha) throw LlmException(_curto(*falha));
  if (id == u"claude" || id == u"copilot" || id == u"muse") {
    // Not tracked: it runs on its own and its output is dropped.
    auto *p = new QProcess;
    p->setProcessEnvironment(amb);
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    QObject::connect(p, &QProcess::errorOccurred, p, [p](QProcess::ProcessError erro) {
      // Qt sends no finished signal for a process that failed to start, so this case needs its own
      // deletion. After a crash finished does come, and the connection above covers it.
      if (erro == QProcess::FailedToStart) p->deleteLater();
    });
    if (precisaShell(programa)) p->start(QStringLiteral("cmd"), QStringList{QStringLiteral("/d"), QStringLiteral("/s"), QStringLiteral("/c"), programa} + argumentos);
    else p->start(programa, argumentos);
    co_return InicioLoginOficial{false, QStringLiteral("Autenticação iniciada pelo cliente oficial. Ao concluir, volte e toque em Testar."),
                                 std::nullopt};
  }
  co_await _abrirClienteInterativo(programa, argumentos, amb);
  QString m = QStringLiteral("Cliente oficial aberto.");
  if (id == u"gemini")
    m = QStringLiteral("O Gemini oficial foi aberto. Escolha “Sign in with Google”; ao concluir, volte e toque em Testar.");
  else if (id == u"qwen")
    m = QStringLiteral("O Qwen Code foi aberto. Digite /auth e escolha Alibaba ModelStudio e o seu plano; ao concluir, volte e toque em Testar.");
  else if (id == u"qwen-zai")
    m = QStringLiteral("O Qwen Code foi aberto neste perfil Z.ai. Digite /auth, escolha Third-party Providers e Z.AI; ao concluir, volte e toque em Testar.");
  else if (id == u"qwen-deepseek")
    m = QStringLiteral("O Qwen Code foi aberto neste perfil DeepSeek. Digite /auth, escolha Third-party Providers e DeepSeek; ao concluir, volte e toque em Testar.");
  co_return InicioLoginOficial{false, m, std::nullopt};
}

// Qwen profiles lose their folders, Gemini and Copilot get a window where the person types
// /logout, and the remaining tools run their logout command.
QCoro::Task<ResultadoLogoutRuntime> RuntimeOficial::desconectar(QString id) {
  if (!suportadoNoDispositivo(id)) throw LlmException(QStringLiteral("A desconexão deste provedor precisa do Vexora no computador."));
  if (ehQwenId(id)) {
    // Only this profile's two folders: the other profiles keep their sign-in.
    const QProcessEnvironment amb = ambienteDoRuntime(id, ambienteDoProcesso(), Pastas::atuais().suporte);
    // The empty check matters: QDir reads an empty path as the current folder, which would then be
    // deleted. A folder that does not exist is passed over, so signing out twice also succeeds.
    for (const char *nome : {"QWEN_HOME", "QWEN_RUNTIME_DIR"}) {
      const QString pasta = amb.value(QString::fromLatin1(nome));
      if (!pasta.isEmpty() && QDir(pasta).exists() && !QDir(pasta).removeRecursively())
        throw LlmException(QStringLiteral("Não consegui apagar a pasta ") + pasta);
    }
    co_return ResultadoLogoutRuntime{true, QStringLiteral("Conta desconectada deste perfil do Qwen Code no Vexora.")};
  }
  const auto exe = co_await executavel(id);
  if (!exe) throw LlmException(QStringLiteral("Cliente oficial ") + texto::cortar(id, 80) + QStringLiteral(" não encontrado."));
  if (id == u"gemini" || id == u"copilot") {
    // The result below carries false because opening the window signs nobody out yet.
    co_await _abrirClienteInterativo(*exe, QStringList());
    co_return ResultadoLogoutRuntime{false, id == u"gemini"
                                                ? QStringLiteral("O Gemini oficial foi aberto. Digite /logout para desconectar a conta e depois volte ao Vexora.")
                                                : QStringLiteral("O Copilot oficial foi aberto. Digite /logout para desconectar a conta e depois volte ao Vexora.")};
  }
  // A sign-in still waiting for the browser is ended first, so that its app server is not left
  // running across the sign-out.
  if (id == u"codex") _encerrarLoginCodex();
  const QStringList args = invocacaoDeLogout(id);
  std::optional<QString> falha;
  SondaDoFilho s;
  try {
    const QProcessEnvironment amb = co_await _prepararAmbiente(id);
    s = co_await sondarFilho(*exe, args, amb, 30000);
  } catch (const FalhaDoFilho &f) {
    falha = f.texto;
  }
  if (falha) throw LlmException(_linhaSeguraDaInstalacao(*falha));
  // A missing exit code becomes -1 and so counts as a refusal.
  const int codigo = s.codigo.value_or(-1);
  if (codigo == 0) co_return ResultadoLogoutRuntime{true, QStringLiteral("Conta desconectada do cliente oficial neste computador.")};
  const QString texto = _linhaSeguraDaInstalacao(s.erro + s.saida);
  if (!texto.isEmpty()) throw LlmException(texto);
  throw LlmException(QStringLiteral("O cliente oficial recusou a desconexão (código ") + QString::number(codigo) + QStringLiteral(")."));
}
