/*
 * Runs a chat request through a vendor's command line tool and turns its output into LlmEvents.
 * zade creates the stream from local, which checks the tool's state, settles the folder and starts
 * a child process; a folder that does not exist on this machine sends the request to noServidor,
 * which uses the conversation's SSH terminal instead. Both paths pass each output line through
 * lerLinha, which gathers text, commands, model and failure in one Leitura. In code mode the local
 * path photographs the folder before and after the run, and the differences become file actions.
 * An error event is the last of its stream, while a good run closes with fimDaRodada.
 */
#include "llm/fornecedores/runtime_oficial_transport.h"

#include "data/base/pastas.h"
#include "data/base/segredos.h"
#include "data/base/texto.h"
#include "llm/fornecedores/filho_oficial.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent>

namespace {

// Matched by exact folder name at any depth, so changes below these folders never show up as file
// actions. A plain file called "build" is still photographed.
const QSet<QString> &pastasIgnoradas() {
  static const QSet<QString> s = {
      QStringLiteral(".git"),        QStringLiteral(".dart_tool"), QStringLiteral(".gradle"),
      QStringLiteral("build"),       QStringLiteral("dist"),       QStringLiteral("node_modules"),
      QStringLiteral("target"),      QStringLiteral(".pub-cache"), QStringLiteral(".npm"),
      QStringLiteral(".npm-global"), QStringLiteral(".cache"),     QStringLiteral(".local"),
      QStringLiteral(".venv"),       QStringLiteral("venv"),       QStringLiteral("__pycache__"),
      QStringLiteral("vendor"),      QStringLiteral("Pods"),       QStringLiteral(".next"),
      QStringLiteral(".nuxt"),       QStringLiteral(".terraform"), QStringLiteral(".idea")};
  return s;
}

// Digest and line count in one pass over blocks: a big file never sits in
// memory whole. Nothing for a file that cannot be read.
std::optional<_Foto> fotoDe(const QString &caminho) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  QCryptographicHash h(QCryptographicHash::Sha256);
  qint64 lf = 0, total = 0;
  QByteArray bloco(1 << 20, Qt::Uninitialized);
  for (;;) {
    const qint64 n = f.read(bloco.data(), bloco.size());
    // An error halfway drops the file altogether, since a digest of only its first part would look
    // like a changed file.
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    total += n;
    h.addData(QByteArrayView(bloco.constData(), n));
    lf += std::count(bloco.constData(), bloco.constData() + n, '\n');
  }
  // Lines are the line feeds plus one, except that an empty file has 0. So "a\nb" gives 2, and
  // "a\n" also gives 2.
  return _Foto{QString::fromLatin1(h.result().toHex()), total == 0 ? 0 : lf + 1};
}

// Quotes one word for a POSIX shell. Inside single quotes only the quote itself is special, so it
// closes the string, adds an escaped quote and opens again: it's becomes 'it'\''s'.
QString aspas(const QString &s) {
  QString t = s;
  t.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString erroDeFalha(const QString &id, const QString &motivo) {
  // Secrets are cleaned before the text is shortened. The other order could cut a secret in half
  // and leave a piece the cleaner no longer recognises.
  return RuntimeOficial::_curto(segredos::limpar(QStringLiteral("Não consegui iniciar ") + id + QStringLiteral(": ") + motivo));
}

// The text of a run that failed: the tool's own reason from its output, else
// its standard error without the warnings, else the exit code.
QString textoDaFalha(const QString &id, const QString &reportada, const QByteArray &erro, std::optional<int> codigo) {
  // With no reported reason, an empty standard error and exit code 3, the text for codex starts
  // out as "codex encerrou com código 3." An absent code is written as -1.
  QString t = reportada;
  if (t.trimmed().isEmpty()) t = erroSemAvisos(QString::fromUtf8(erro));
  if (t.trimmed().isEmpty())
    t = id + QStringLiteral(" encerrou com código ") + (codigo ? QString::number(*codigo) : QStringLiteral("-1")) +
        QLatin1Char('.');
  return RuntimeOficial::_curto(segredos::limpar(diagnosticarErroRuntimeOficial(id, t)));
}

// A model id that cannot go on a command line: the refusal, before anything starts.
std::optional<QString> recusaDoModelo(const QString &modelo) {
  // A model that will not be passed to the tool needs no check and is not refused. The others are
  // judged without their surrounding spaces.
  if (!devePassarModeloAoRuntime(modelo) || modeloSeguroParaRuntime(modelo.trimmed())) return std::nullopt;
  return QStringLiteral("Modelo inválido para o cliente oficial: ") + texto::cortarCom(modelo.trimmed(), 80, QStringLiteral("…"));
}

// Built outside the coroutines: a braced list there is a GCC 12 trap.
LlmEvent fimDaRodada() { return LlmEvent::done(Json{{"vexora_rodadas", 1}}); }

// What one run has said so far. modelo and falha keep the last value reported, while visivel and
// comandos are handed to _interpretar by reference at every line and carry its state between
// lines.
struct Leitura {
  QString visivel;
  std::vector<RespostaFerramenta> comandos;
  QString modelo;
  QString falha;
};

// Reads one output line into the request's state; the delta to emit, if any.
std::optional<LlmEvent> lerLinha(const QString &id, const QString &linha, Leitura &l) {
  if (linha.trimmed().isEmpty()) return std::nullopt;
  // A line that is not a JSON object skips only the model and failure checks; it still goes to
  // _interpretar.
  if (const auto j = json::ler(linha); j && j->is_object()) {
    const QString m = modeloReportadoRuntimeOficial(id, *j);
    if (!m.isEmpty()) l.modelo = m;
    const QString f = falhaReportadaRuntimeOficial(id, *j);
    if (!f.isEmpty()) l.falha = f;
  }
  auto e = _interpretar(id, linha, l.visivel, l.comandos);
  // Only events with text leave here. Commands stay in l.comandos until the run is over, when the
  // caller emits them.
  if (e && !e->text.isEmpty()) {
    e->text = segredos::limpar(e->text);
    return e;
  }
  return std::nullopt;
}

using Gerador = QCoro::AsyncGenerator<LlmEvent>;

// Parameters are taken by value because a generator's frame outlives the call that made it. The
// terminal returns the whole capture at once, so no text reaches the reader before the tool has
// finished.
Gerador noServidor(RuntimeOficialTransport::TerminalDaConversa terminal, std::vector<OutMessage> mensagens,
                   QString modelo, ZadeOptions opcoes, QString pasta, PerfilDoTransporte perfil,
                   std::optional<QString> system) {
  const QString id = perfil.runtimeId;
  if (!terminal.sshConectado(opcoes.conversa)) {
    co_yield LlmEvent::erro(recadoProjetoNoutraMaquina(pasta, id) +
                            QStringLiteral(" Ou conecte o terminal desta conversa ao servidor: com a sessão SSH aberta, eu rodo o ") +
                            id + QStringLiteral(" lá mesmo."));
    co_return;
  }
  const QString prompt = _prompt(mensagens, system);
  QStringList args;
  // co_yield is not allowed inside a catch handler. Each handler therefore only stores its text
  // here, and the event is sent after the try block.
  std::optional<QString> falha = recusaDoModelo(modelo);
  if (falha) {
    co_yield LlmEvent::erro(*falha);
    co_return;
  }
  try {
    // The prompt is not passed along here, as it is in _invocacao: it travels in the private file
    // written next, which the remote command reads as its standard input.
    args = argumentosDeExecucaoRuntimeOficial(opcoes.acessoCompleto, opcoes.modoCodigo, opcoes.thinking, modelo, pasta,
                                              QString(), id);
  } catch (const LlmException &e) {
    falha = e.mensagem;
  }
  if (falha) {
    co_yield LlmEvent::erro(*falha);
    co_return;
  }
  std::optional<QString> arquivo;
  try {
    arquivo = co_await terminal.gravarPrivado(opcoes.conversa, prompt.toUtf8());
  } catch (const std::exception &e) {
    falha = QStringLiteral("Não consegui gravar o pedido no servidor: ") + QString::fromUtf8(e.what());
  }
  if (falha) {
    co_yield LlmEvent::erro(*falha);
    co_return;
  }
  // No exception and no path is a case of its own: the file transfer could not be opened at all.
  if (!arquivo) {
    co_yield LlmEvent::erro(QStringLiteral("Não consegui abrir a transferência de arquivos com o servidor para entregar o pedido ao ") +
                            id + QLatin1Char('.'));
    co_return;
  }
  std::optional<SaidaRemota> saida;
  try {
    saida = co_await terminal.rodar(opcoes.conversa, RuntimeOficialTransport::comandoNoServidor(id, args, *arquivo), pasta);
  } catch (const std::exception &e) {
    falha = QStringLiteral("O servidor recusou rodar o comando: ") + QString::fromUtf8(e.what());
  }
  if (falha) {
    co_yield LlmEvent::erro(*falha);
    co_return;
  }
  if (!saida) {
    co_yield LlmEvent::erro(QStringLiteral("O terminal do servidor não abriu."));
    co_return;
  }
  if (saida->codigo == 127) {
    co_yield LlmEvent::erro(QStringLiteral("O ") + id + QStringLiteral(" não está instalado (ou não está no PATH) em ") + pasta +
                            QStringLiteral(", no servidor. Instale e autentique ele lá — é a conta DELE que roda, não a nossa."));
    co_return;
  }
  Leitura l;
  // Deltas are held back until the whole capture has been read, because an answer without visible
  // text must end in an error, not in a half stream.
  std::vector<LlmEvent> deltas;
  // A terminal's capture: its control sequences and carriage returns go, so
  // that each of the tool's lines stands alone.
  for (const QString &linha : texto::limparControlesDeTerminal(saida->texto).split(QLatin1Char('\n')))
    if (auto e = lerLinha(id, linha, l)) deltas.push_back(std::move(*e));
  if (l.visivel.isEmpty()) {
    co_yield LlmEvent::erro(QStringLiteral("Rodei o ") + id +
                            QStringLiteral(" no servidor, mas não consegui ler a resposta dele. Use o Vexora ou o Borvela Coder neste projeto."));
    co_return;
  }
  // Same order as a local run: text, real model, actions, end of round.
  for (LlmEvent &e : deltas) co_yield std::move(e);
  if (!l.modelo.isEmpty()) co_yield LlmEvent::modeloReal(l.modelo);
  for (RespostaFerramenta &c : l.comandos) co_yield LlmEvent::acao(std::move(c));
  co_yield fimDaRodada();
}

// The cheap refusals come first, and the child process starts only after state, folder, model and
// environment have been settled. Every early exit also releases the temporary folder and sets
// parar through the locals' destructors.
Gerador local(std::shared_ptr<Cancelamento> cancel, RuntimeOficialTransport::TerminalDaConversa terminal,
              std::vector<OutMessage> mensagens, QString modelo, ZadeOptions opcoes, PerfilDoTransporte perfil,
              std::optional<QString> system) {
  const QString id = perfil.runtimeId;
  if (!RuntimeOficial::suportadoNoDispositivo(id)) {
    co_yield LlmEvent::erro(QStringLiteral("Este provedor por conta roda no computador. Vincule um Desk ou servidor para usá-lo no celular."));
    co_return;
  }
  const EstadoRuntimeOficial estado = co_await RuntimeOficial::estado(id);
  if (estado.recusa()) {
    co_yield LlmEvent::erro(estado.detalhe);
    co_return;
  }
  if (opcoes.modoCodigo && opcoes.pasta.trimmed().isEmpty()) {
    co_yield LlmEvent::erro(QStringLiteral("Escolha um projeto antes de usar Code com esta conta."));
    co_return;
  }
  // A chat without project runs in a private folder of its own, removed at
  // every end (QDir's removal does not follow links the tool left there).
  std::unique_ptr<QTemporaryDir> temporaria;
  // From here on pasta is the folder really used. opcoes.pasta stays blank for a chat without
  // project.
  QString pasta = opcoes.pasta.trimmed();
  if (pasta.isEmpty()) {
    temporaria = std::make_unique<QTemporaryDir>(QDir(Pastas::atuais().temporaria).filePath(QStringLiteral("vexora-runtime-chat-XXXXXX")));
    if (!temporaria->isValid()) {
      co_yield LlmEvent::erro(erroDeFalha(id, temporaria->errorString()));
      co_return;
    }
    pasta = temporaria->path();
  }
  // A path that is not a folder here is taken to belong to the server, so the request continues
  // there and its events are passed on one by one.
  if (!QFileInfo(pasta).isDir()) {
    Gerador remoto = noServidor(terminal, std::move(mensagens), modelo, opcoes, pasta, perfil, system);
    auto it = co_await remoto.begin();
    while (it != remoto.end()) {
      co_yield std::move(*it);
      co_await ++it;
    }
    co_return;
  }
  auto parar = std::make_shared<std::atomic_bool>(false);
  // Sets the flag on every way out, including when the generator is destroyed while suspended. A
  // photograph still being taken by the worker then stops at its next entry. The flag is shared
  // because that worker may outlive this frame.
  struct AoSair {
    std::shared_ptr<std::atomic_bool> p;
    ~AoSair() { *p = true; }
  } aoSair{parar};
  Fotografia antes;
  // Must be complete before the tool starts. An edit made earlier would be in both photographs and
  // never be reported.
  if (opcoes.modoCodigo) antes = co_await RuntimeOficialTransport::_snapshot(pasta, parar);

  const QString prompt = _prompt(mensagens, system);
  std::optional<QString> falha = recusaDoModelo(modelo);
  if (falha) {
    co_yield LlmEvent::erro(*falha);
    co_return;
  }
  RuntimeOficialTransport::Invocacao inv;
  QProcessEnvironment ambiente;
  try {
    // Looks the executable up again and repeats the model check, so it can still fail after estado
    // found the tool.
    inv = co_await RuntimeOficialTransport::_invocacao(id, modelo, prompt, pasta, opcoes.acessoCompleto, opcoes.modoCodigo,
                                                       opcoes.thinking);
  } catch (const LlmException &e) {
    falha = erroDeFalha(id, e.mensagem);
  }
  if (falha) {
    co_yield LlmEvent::erro(*falha);
    co_return;
  }
  try {
    ambiente = co_await RuntimeOficial::_prepararAmbiente(id);
  } catch (const FalhaDoFilho &f) {
    falha = erroDeFalha(id, f.texto);
  }
  if (falha) {
    co_yield LlmEvent::erro(*falha);
    co_return;
  }
  // Stopped while the state was read or the folder photographed: nothing starts.
  if (cancel->cancelado()) co_return;
  auto filho = std::make_shared<FilhoOficial>();
  FilhoOficial::Opcoes o;
  o.programa = inv.programa;
  o.argumentos = inv.argumentos;
  o.pasta = pasta;
  o.ambiente = ambiente;
  o.shell = RuntimeOficial::precisaShell(inv.programa);
  try {
    co_await filho->iniciar(o);
  } catch (const FalhaDoFilho &f) {
    falha = erroDeFalha(id, f.texto);
  }
  if (falha) {
    co_yield LlmEvent::erro(*falha);
    co_return;
  }
  // "Parar" ends the tool and everything it started at once.
  cancel->acompanhar([w = std::weak_ptr<FilhoOficial>(filho)] {
    if (auto f = w.lock()) f->encerrar();
  });
  filho->escrever(prompt.toUtf8());
  // Closing the input marks the end of the prompt. A tool that reads until end of file would
  // otherwise wait forever.
  filho->fecharEntrada();

  Leitura l;
  for (;;) {
    const auto linha = co_await filho->proximaLinha();
    if (!linha) break;
    // Here the text goes out as each line arrives, unlike on the server path.
    if (auto e = lerLinha(id, QString::fromUtf8(*linha), l)) co_yield std::move(*e);
  }
  if (!l.modelo.isEmpty()) co_yield LlmEvent::modeloReal(l.modelo);
  // The child must have ended before its exit code is read and its standard error taken as
  // complete.
  co_await filho->terminar();
  const std::optional<int> codigo = filho->codigo();
  // An empty optional also differs from 0, so a child that ended without an exit code is treated
  // as failed.
  if (codigo != 0) {
    co_yield LlmEvent::erro(textoDaFalha(id, l.falha, filho->erro(), codigo));
    co_return;
  }
  if (opcoes.modoCodigo) {
    const Fotografia depois = co_await RuntimeOficialTransport::_snapshot(pasta, parar);
    // File actions come from comparing the two photographs, not from what the tool claims, and
    // they precede the commands it reported.
    for (RespostaFerramenta &a : _acoesDeArquivo(antes, depois, pasta)) co_yield LlmEvent::acao(std::move(a));
    for (RespostaFerramenta &c : l.comandos) co_yield LlmEvent::acao(std::move(c));
  }
  co_yield fimDaRodada();
}

} // namespace

// Each word is quoted by itself, so spaces and shell characters in arguments stay literal. With
// the command codex, the argument exec and the file /tmp/p the line is: 'codex' 'exec' < '/tmp/p';
// rm -f '/tmp/p'. The semicolon has the file removed even when the tool fails.
QString RuntimeOficialTransport::comandoNoServidor(const QString &id, const QStringList &argumentos, const QString &arquivo) {
  // "qwen-zai" and "qwen-deepseek" are profiles of this computer: on the
  // server the tool's own command runs with the server's own sign-in.
  QStringList palavras{aspas(RuntimeOficial::comando(id))};
  for (const QString &a : argumentos) palavras << aspas(a);
  return palavras.join(QLatin1Char(' ')) + QStringLiteral(" < ") + aspas(arquivo) + QStringLiteral("; rm -f ") + aspas(arquivo);
}

// Problems come out as LlmException, which local turns into an error event. The order matters: the
// model is judged before any lookup, which on Windows may itself start a process.
QCoro::Task<RuntimeOficialTransport::Invocacao> RuntimeOficialTransport::_invocacao(QString id, QString modelo, QString prompt,
                                                                                    QString pasta, bool acessoCompleto,
                                                                                    bool modoCodigo, QString nivel) {
  // Checked before anything starts: a ".cmd" shim reads its arguments through cmd.exe.
  if (const auto recusa = recusaDoModelo(modelo)) throw LlmException(*recusa);
  const auto exe = co_await RuntimeOficial::executavel(id);
  if (!exe) throw LlmException(QStringLiteral("Cliente oficial ") + texto::cortar(id, 80) + QStringLiteral(" não encontrado."));
  Invocacao inv;
  inv.programa = *exe;
  inv.argumentos = argumentosDeExecucaoRuntimeOficial(acessoCompleto, modoCodigo, nivel, modelo, pasta, prompt, id);
  inv.stdin = id != QLatin1String("muse");
  co_return inv;
}

// Runs on a worker thread and touches only its own locals and the atomic flag. When stopped or at
// the file limit, it returns what was gathered so far.
Fotografia RuntimeOficialTransport::fotografar(const QString &pasta, const std::atomic_bool *parar) {
  Fotografia foto;
  int contados = 0;
  const QDir raiz(pasta);
  // False means stop everything, not just this folder: each level passes it up, so the whole
  // recursion unwinds.
  std::function<bool(const QString &)> andar = [&](const QString &dir) {
    const QFileInfoList itens = QDir(dir).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &i : itens) {
      // Looked at once per entry, so a file already being read is finished first.
      if (parar && *parar) return false;
      // Links are never followed; FIFOs, sockets and devices never opened.
      if (i.isSymLink()) continue;
      if (i.isDir()) {
        if (pastasIgnoradas().contains(i.fileName())) continue;
        if (!andar(i.absoluteFilePath())) return false;
        continue;
      }
      if (!i.isFile()) continue;
      // Counts the files tried, including those that turn out unreadable, so the limit also bounds
      // the attempts.
      if (contados >= limiteDeArquivos) return false;
      ++contados;
      // Keyed by the path relative to the project, so that both photographs use the same key for a
      // file. One that cannot be read is left out.
      if (const auto f = fotoDe(i.absoluteFilePath())) foto.insert(QDir::toNativeSeparators(raiz.relativeFilePath(i.absoluteFilePath())), *f);
    }
    return true;
  };
  andar(pasta);
  return foto;
}

namespace {
// Waits for the worker's photograph; a request ended meanwhile is never
// resumed (the worker is told to stop and its result dropped).
struct EsperaDaFoto {
  QFuture<Fotografia> futuro;
  // Shared with the queued callback, because the awaiter itself lives in the coroutine frame and
  // disappears with it.
  std::shared_ptr<bool> vivo = std::make_shared<bool>(true);
  bool await_ready() const { return futuro.isFinished(); }
  void await_suspend(std::coroutine_handle<> h) {
    // Belongs to no one and deletes itself once finished, so it can outlast an awaiter destroyed
    // in the meantime.
    auto *w = new QFutureWatcher<Fotografia>;
    QObject::connect(w, &QFutureWatcherBase::finished, w, [w, h, v = vivo] {
      w->deleteLater();
      // The resume is queued on the application object, so the coroutine continues from the main
      // event loop and not from within the watcher's signal.
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [h, v] {
            if (*v) h.resume();
          },
          Qt::QueuedConnection);
    });
    // Set after the connection is made, so that a future finishing in between is still noticed.
    w->setFuture(futuro);
  }
  Fotografia await_resume() const { return futuro.result(); }
  ~EsperaDaFoto() { *vivo = false; }
};
} // namespace

QCoro::Task<Fotografia> RuntimeOficialTransport::_snapshot(QString pasta, std::shared_ptr<std::atomic_bool> parar) {
  // The lambda owns copies of the path and of the shared flag. The raw pointer given to fotografar
  // thus stays valid even if the request ends first.
  EsperaDaFoto espera{QtConcurrent::run([pasta, parar] { return fotografar(pasta, parar.get()); })};
  const Fotografia foto = co_await espera;
  co_return foto;
}

FluxoLlm RuntimeOficialTransport::zade(QString, std::vector<OutMessage> mensagens, QString modelo, ZadeOptions options,
                                       PerfilDoTransporte profile, std::optional<QString> system, std::optional<double>,
                                       std::vector<FerramentaSpec>) {
  // One object shared by the generator and the stream: cancelling the stream reaches the callback
  // that local registers for its child.
  auto cancel = std::make_shared<Cancelamento>();
  return FluxoLlm(local(cancel, terminal, std::move(mensagens), std::move(modelo), std::move(options), std::move(profile),
                        std::move(system)),
                  cancel);
}

QCoro::Task<QStringList> RuntimeOficialTransport::models(QString, PerfilDoTransporte &profile) {
  const EstadoRuntimeOficial e = co_await RuntimeOficial::estado(profile.runtimeId);
  if (e.recusa()) throw LlmException(e.detalhe);
  QStringList l = co_await RuntimeOficial::modelos(profile);
  // modelos can fall back to a blank configured model. Removing it here gives the caller an empty
  // list in that case.
  l.removeIf([](const QString &m) { return m.trimmed().isEmpty(); });
  co_return l;
}

// Tests the account with a real request through zade, the same path as a chat. Returning normally
// means some text came back; every other outcome throws.
QCoro::Task<void> RuntimeOficial::validarConta(PerfilDoTransporte perfil) {
  ZadeOptions o;
  o.interno = true;
  auto t = runtimeOficialTransport();
  std::vector<OutMessage> mensagens;
  mensagens.emplace_back(QStringLiteral("user"),
                         QStringLiteral("Responda somente com a palavra OK. Esta é uma verificação de conexão."));
  FluxoLlm fluxo = t->zade(QString(), std::move(mensagens), perfil.model, o, perfil, QString());
  bool respondeu = false, calou = false;
  QTimer silencio;
  silencio.setSingleShot(true);
  silencio.setInterval(45000);
  // The lambda refers to locals of this coroutine. silencio is declared after them and so is
  // destroyed first, which means it cannot fire on dead variables.
  QObject::connect(&silencio, &QTimer::timeout, [&fluxo, &calou] {
    calou = true;
    fluxo.cancelar();
  });
  silencio.start();
  for (;;) {
    const auto e = co_await fluxo.proximo();
    if (!e) break;
    // Restarted at every event, so the 45 seconds limit the silence and not the whole run. An
    // answer with an event every 40 seconds goes on without a limit.
    silencio.start();
    if (e->type == QLatin1String("error")) throw LlmException(e->error && !e->error->isEmpty() ? *e->error : QStringLiteral("erro"));
    // Blank text does not count as an answer, though it does restart the timer.
    if (e->type == QLatin1String("delta") && !e->text.trimmed().isEmpty()) respondeu = true;
  }
  // Tested before respondeu: cancelling merely ends the stream, and a tool that wrote a word and
  // then fell silent must still fail.
  if (calou) throw LlmException(QStringLiteral("O cliente oficial passou de 45 segundos sem responder."));
  if (!respondeu)
    throw LlmException(QStringLiteral("O cliente abriu, mas a conta não devolveu uma resposta. Confira assinatura e limite."));
}

// One instance for the whole process, so a terminal set on it serves every later request.
std::shared_ptr<RuntimeOficialTransport> runtimeOficialTransport() {
  static const auto t = std::make_shared<RuntimeOficialTransport>();
  return t;
}
