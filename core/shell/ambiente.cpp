/*
 * Probes which developer tools answer to --version, on this machine or over SSH, and installs Git
 * through WinGet. sondar serves a place from its cache, joins a probe already running there, or
 * starts one and stores the findings by place; paraOModelo and jaSabido only read that cache. An
 * empty version string means an absent tool at each stage. The installer forgets the local
 * findings when WinGet ends and probes again, so success is reported only after a version was
 * seen. Coroutines that resume after the object is gone check a Guarda before they touch its
 * members.
 */
#include "core/shell/ambiente.h"

#include "data/base/guarda.h"
#include "data/base/texto.h"
#include "data/base/console.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QCoroProcess>
#include <QCoroSignal>
#include <QCoroTimer>

using namespace std::chrono_literals;

namespace {

// Compared with a strict "less than": a place probed at 1,000,000 ms is served from the cache up
// to 2,199,999 and probed anew at 2,200,000.
constexpr qint64 kValidadeMs = 20 * 60 * 1000;

// Empty output stays empty, which the callers read as an absent tool. The trim also drops the
// carriage return of Windows line ends.
QString versaoDe(const QString &saida) {
  const QString linha = saida.section(QLatin1Char('\n'), 0, 0).trimmed();
  return texto::cortar(linha, 80);
}

// The version text without a leading repetition of the tool's name.
QString semNome(const QString &comando, const QString &versao) {
  // Some tools print their name without the digit of the command: for "python3" the base becomes
  // "python", so "Python 3.12.1" is reduced to "3.12.1".
  QString base = comando;
  while (!base.isEmpty() && base.back().isDigit()) base.chop(1);
  QString alternativas = QRegularExpression::escape(comando);
  // The base joins only when it differs and is not empty; an empty alternative would match at the
  // start of any text.
  if (!base.isEmpty() && base != comando) alternativas += QLatin1Char('|') + QRegularExpression::escape(base);
  // The \b stops the name from matching the beginning of a longer word, and the optional "version"
  // goes with it: "git version 2.43.0" leaves "2.43.0", while node's "v20.1.0" has no name to lose
  // and stays whole.
  const QRegularExpression re(QStringLiteral("^(?:") + alternativas +
                                  QStringLiteral(")\\b\\s*(?:version\\b)?\\s*"),
                              QRegularExpression::CaseInsensitiveOption);
  QString v = versao.trimmed();
  v.remove(re);
  return v.trimmed();
}

// Builds one shell line for all the tools, so a remote probe costs a single SSH command. Each tool
// prints "name|version", or "name|" when command -v does not find it; sondarRemoto splits on that
// bar. The names enter the loop unquoted, so the table's commands must be plain words without
// spaces or shell characters.
QString comandoRemoto() {
  QStringList comandos;
  for (const auto &f : ferramentasSondadas()) comandos << f.comando;
  return QStringLiteral("for c in ") + comandos.join(QLatin1Char(' ')) +
         QStringLiteral("; do if command -v \"$c\" >/dev/null 2>&1; then "
                        "printf '%s|%s\\n' \"$c\" \"$(\"$c\" --version 2>&1 | head -n1)\"; "
                        "else printf '%s|\\n' \"$c\"; fi; done");
}

// Each failure (no start, timeout, crash, non-zero exit) gives an empty string and never an error
// of its own. The limit applies to the start and to the run separately, so a call may take up to
// twice that long.
QCoro::Task<QString> versaoLocal(QString comando, std::chrono::milliseconds limite) {
  QProcess p;
  const QString programa = Ambiente::executavelLocal(comando);
#ifdef Q_OS_WIN
  p.setProgram(QStringLiteral("cmd.exe"));
  // With /s, cmd.exe strips the first and the last quote and keeps the rest, so the program path
  // stays quoted and may contain spaces. Native arguments are used because the normal quoting of
  // QProcess would alter this text.
  p.setNativeArguments(QStringLiteral("/d /s /c \"\"") + programa + QStringLiteral("\" --version\""));
#else
  // The program goes in as $0, so its name is never parsed by the shell.
  p.setProgram(QStringLiteral("/bin/sh"));
  // exec replaces the shell with the tool, so the kill after a timeout reaches the tool itself and
  // not just a parent shell.
  p.setArguments({QStringLiteral("-c"), QStringLiteral("exec \"$0\" --version"), programa});
#endif
  p.start();
  auto proc = qCoro(p);
  if (!co_await proc.waitForStarted(limite)) co_return QString();
  // After the kill the process is given up to a second to end, because p is destroyed on return
  // and should not still be running then.
  if (!co_await proc.waitForFinished(limite)) {
    p.kill();
    p.waitForFinished(1000);
    co_return QString();
  }
  // A shell that cannot find the program also ends here: /bin/sh exits with 127, which counts as
  // absent.
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) co_return QString();
  const QString saida = QString::fromLocal8Bit(p.readAllStandardOutput());
  // Standard error is read only when standard output is blank, for tools that print their version
  // there.
  co_return versaoDe(saida.trimmed().isEmpty() ? QString::fromLocal8Bit(p.readAllStandardError())
                                               : saida);
}

// Gives the text shown for a failed installation. With no output at all the exit code is the only
// clue, so it goes into the message; a crashed or killed installer arrives here as -1.
QString resumoDaSaida(const QString &saida, int codigo) {
  QStringList linhas;
  for (const QString &l : saida.split(QLatin1Char('\n'))) {
    const QString t = l.trimmed();
    if (!t.isEmpty()) linhas << t;
  }
  if (linhas.isEmpty())
    return QStringLiteral("WinGet retornou o código ") + QString::number(codigo) + QStringLiteral(".");
  // Keeps the last four non-blank lines: of 6 lines it starts at index 2, and of 3 the max turns
  // -1 into 0. The end of the output is kept because an installer's final lines tell how it ended.
  const QString juntas = linhas.mid(std::max<qsizetype>(0, linhas.size() - 4)).join(QLatin1Char('\n'));
  return texto::finalDe(juntas, 700);
}

// Searches from the end for a line with text. A chunk of blank lines gives an empty string, and
// the caller then sends no progress.
QString ultimaLinha(const QString &pedaco) {
  const QStringList linhas = pedaco.split(QLatin1Char('\n'));
  for (auto it = linhas.crbegin(); it != linhas.crend(); ++it)
    if (!it->trimmed().isEmpty()) return it->trimmed();
  return {};
}

} // namespace

// Entries are filled by position, so the strings must follow the field order of FerramentaSondada.
// The order of the rows is also the order of the findings, and each command is used as a lookup
// key as well as a program name.
const QList<FerramentaSondada> &ferramentasSondadas() {
  static const QList<FerramentaSondada> tabela = {
      {QStringLiteral("git"), QStringLiteral("Git"),
       QStringLiteral("Clonar, comparar versões e salvar o que a IA mexeu."),
       QStringLiteral("https://git-scm.com/download/win"), QStringLiteral("https://git-scm.com/downloads"),
       QStringLiteral("sudo apt install git"), QStringLiteral("brew install git")},
      {QStringLiteral("node"), QStringLiteral("Node.js"),
       QStringLiteral("Rodar site, script e a maioria das habilidades (MCP)."),
       QStringLiteral("https://nodejs.org/en/download"), QStringLiteral("https://nodejs.org/en/download"),
       QStringLiteral("sudo apt install nodejs npm"), QStringLiteral("brew install node")},
      {QStringLiteral("npm"), QStringLiteral("npm"),
       QStringLiteral("Instalar pacotes e habilidades; vem junto com o Node."),
       QStringLiteral("https://nodejs.org/en/download"), QStringLiteral("https://nodejs.org/en/download"),
       QStringLiteral("sudo apt install npm"), QStringLiteral("brew install node")},
      {QStringLiteral("python3"), QStringLiteral("Python"),
       QStringLiteral("Rodar script de dados, automação e boa parte dos exemplos."),
       QStringLiteral("https://www.python.org/downloads/windows/"),
       QStringLiteral("https://www.python.org/downloads/"),
       QStringLiteral("sudo apt install python3 python3-pip"), QStringLiteral("brew install python")},
      {QStringLiteral("docker"), QStringLiteral("Docker"),
       QStringLiteral("Subir banco, serviço e ambiente isolado."),
       QStringLiteral("https://docs.docker.com/desktop/setup/install/windows-install/"),
       QStringLiteral("https://docs.docker.com/get-started/get-docker/"),
       QStringLiteral("sudo apt install docker.io"), QStringLiteral("brew install --cask docker")},
      {QStringLiteral("gh"), QStringLiteral("GitHub CLI"),
       QStringLiteral("Abrir PR e mexer no GitHub sem sair do terminal."),
       QStringLiteral("https://cli.github.com/"), QStringLiteral("https://cli.github.com/"),
       QStringLiteral("sudo apt install gh"), QStringLiteral("brew install gh")},
  };
  return tabela;
}

// Allocated once and never deleted, so it stays usable while other static objects are destroyed at
// exit.
Ambiente &Ambiente::instance() {
  static Ambiente *unico = new Ambiente;
  return *unico;
}

// sondar calls agoraMs without testing it, so a replacement must never be empty.
Ambiente::Ambiente(QObject *parent) : QObject(parent) {
  agoraMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

// Only kills: the QProcess belongs to the frame of instalarAutomaticamente, which sees the dead
// guard on resuming and leaves the members alone.
Ambiente::~Ambiente() {
  if (_instalador) _instalador->kill();
}

QCoro::Task<QList<Achado>> Ambiente::sondar(ComandoSsh cliente, QString onde) {
  // Both maps are written together after a successful probe, so a time in _sondadoEm implies
  // findings in _achados.
  if (_sondadoEm.contains(onde) && agoraMs() - _sondadoEm.value(onde) < kValidadeMs)
    co_return _achados.value(onde);

  // A finished probe has already emitted terminou, and waiting for it again would never end;
  // pronto prevents that. The local shared_ptr keeps the probe alive after its entry leaves the
  // map.
  if (auto emCurso = _emCurso.value(onde)) {
    if (!emCurso->pronto) co_await qCoro(emCurso.get(), &SondagemEmCurso::terminou);
    co_return QList<Achado>(emCurso->resultado);  // a copy: every waiter gets the result
  }

  auto emCurso = std::make_shared<SondagemEmCurso>();
  // Registered before the first co_await, so a second caller that arrives while this one is
  // suspended joins it instead of starting another probe.
  _emCurso.insert(onde, emCurso);
  Guarda vivo(this);
  QList<Achado> resultado;
  std::optional<QString> falha;
  try {
    // Kept apart: GCC 12 mishandles co_await inside a conditional expression.
    if (cliente)
      resultado = co_await sondarRemoto(std::move(cliente));
    else
      resultado = co_await sondarLocal();
  } catch (const std::exception &e) {
    falha = QString::fromUtf8(e.what());
  } catch (...) {
    falha = QStringLiteral("erro desconhecido");
  }
  // The probe may resume after this object was destroyed; members are used only while the guard
  // holds, but the waiters are released either way.
  if (vivo) {
    if (falha) {
      console::escrever(QStringLiteral("ambiente"), QStringLiteral("nao sondei ") + onde + QStringLiteral(": ") + *falha);
      // The old findings are served, or an empty list if there were none. The probe time is not
      // renewed, so the next call after an expired entry tries again.
      resultado = _achados.value(onde);
    } else {
      _achados.insert(onde, resultado);
      _sondadoEm.insert(onde, agoraMs());
    }
    // Removes the entry only if it is still this probe's own.
    if (_emCurso.value(onde) == emCurso) _emCurso.remove(onde);
  }
  // The order matters: terminou can resume waiters at once, and they read resultado straight away,
  // so it must be filled before the signal.
  emCurso->resultado = resultado;
  emCurso->pronto = true;
  Q_EMIT emCurso->terminou();
  co_return resultado;
}

QCoro::Task<QList<Achado>> Ambiente::sondarLocal() {
  // All six at once: the tasks start as they are made.
  std::vector<QCoro::Task<QString>> versoes;
  for (const auto &f : ferramentasSondadas()) versoes.push_back(versaoLocal(f.comando, limiteLocal));
  QList<Achado> achados;
  // Awaited in table order whichever tool answers first, so index i pairs each version with its
  // tool. The wait is about that of the slowest tool, not the sum.
  for (qsizetype i = 0; i < ferramentasSondadas().size(); ++i) {
    QString versao = co_await std::move(versoes[size_t(i)]);
    achados.append({ferramentasSondadas()[i], versao});
  }
  co_return achados;
}

QCoro::Task<QList<Achado>> Ambiente::sondarRemoto(ComandoSsh cliente) {
  // An exception from cliente is not caught here; sondar turns it into the cached findings.
  const QByteArray saida = co_await cliente(comandoRemoto(), limiteRemoto);
  QHash<QString, QString> porComando;
  for (const QString &linha : QString::fromLatin1(saida).split(QLatin1Char('\n'))) {
    const qsizetype barra = linha.indexOf(QLatin1Char('|'));
    // Skips lines with no bar (-1) or nothing before it (0), such as a greeting printed by the
    // server's shell.
    if (barra <= 0) continue;
    const QString comando = linha.left(barra).trimmed();
    // The first line for a command wins, and only the first bar separates, so a version that
    // contains a bar is kept whole.
    if (!porComando.contains(comando)) porComando.insert(comando, linha.mid(barra + 1).trimmed());
  }
  QList<Achado> achados;
  // Goes through the table and not the output, so there is one finding per tool; a command that
  // the server did not mention gets an empty version.
  for (const auto &f : ferramentasSondadas()) achados.append({f, versaoDe(porComando.value(f.comando))});
  co_return achados;
}

// The first sentence says where commands run and is present even without a probe. servidor picks
// that sentence and onde picks the findings, so the caller must pass the same onde it gave to
// sondar.
QString Ambiente::paraOModelo(const std::optional<QString> &servidor, const QString &onde) const {
  QStringList linhas;
  if (servidor)
    linhas << QStringLiteral("Os comandos rodam NO SERVIDOR ") + *servidor +
                  QStringLiteral(" (shell POSIX), não nesta máquina.");
  else if (sistema == u"windows")
    linhas << QStringLiteral("Os comandos rodam nesta máquina: Windows, shell PowerShell.");
  else
    // Elsewhere local commands run through the POSIX shell, as the probe does.
    linhas << QStringLiteral("Os comandos rodam nesta máquina: ") +
                  (sistema == u"macos" ? QStringLiteral("macOS") : QStringLiteral("Linux")) +
                  QStringLiteral(", shell POSIX.");
  // The age of the findings is not checked here; a place never probed adds no tool lines, so
  // nothing is claimed to be missing.
  const auto achados = _achados.constFind(onde);
  if (achados != _achados.constEnd() && !achados->isEmpty()) {
    QStringList instalados, ausentes;
    for (const Achado &a : *achados) {
      if (a.versao.isEmpty()) {
        ausentes << a.ferramenta.comando;
        continue;
      }
      // The command is written in front of the bare version so the model sees the name it must
      // type: "Python 3.12.1" found for python3 becomes "python3 3.12.1".
      const QString resto = semNome(a.ferramenta.comando, a.versao);
      instalados << (resto.isEmpty() ? a.ferramenta.comando : a.ferramenta.comando + QLatin1Char(' ') + resto);
    }
    if (!instalados.isEmpty())
      linhas << QStringLiteral("Instalado: ") + instalados.join(QStringLiteral("; ")) + QLatin1Char('.');
    if (!ausentes.isEmpty())
      linhas << QStringLiteral("NÃO instalado: ") + ausentes.join(QStringLiteral(", ")) +
                    QStringLiteral(". Não tente usar o que não está aqui — avise a pessoa e diga como instalar.");
  }
  return linhas.join(QLatin1Char('\n'));
}

// Systems other than Windows and macOS are named "linux".
QString Ambiente::sistemaLocal() {
#if defined(Q_OS_WIN)
  return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("macos");
#else
  return QStringLiteral("linux");
#endif
}

// No value means that no local findings are held, which differs from a list whose versions are
// empty. Expired findings are still returned.
std::optional<QList<Achado>> Ambiente::jaSabido() const {
  const QString local = QStringLiteral("local");
  if (!_achados.contains(local)) return std::nullopt;
  return _achados.value(local);
}

// Drops the findings and their time together, so the next local sondar cannot be served from the
// cache. Other places keep theirs.
void Ambiente::esquecer() {
  _achados.remove(QStringLiteral("local"));
  _sondadoEm.remove(QStringLiteral("local"));
}

// Git is looked for in its usual Windows folders first, because a running process does not receive
// the PATH entry that an installer adds. Where the variables are unset or the files do not exist,
// the plain name is left to the PATH.
QString Ambiente::executavelLocal(const QString &comando) {
  if (comando.compare(QLatin1String("git"), Qt::CaseInsensitive) != 0) return comando;
  const std::pair<const char *, const char *> candidatos[] = {
      {"ProgramFiles", "\\Git\\cmd\\git.exe"},
      {"ProgramFiles", "\\Git\\bin\\git.exe"},
      {"LOCALAPPDATA", "\\Programs\\Git\\cmd\\git.exe"},
  };
  for (const auto &[variavel, resto] : candidatos) {
    const QString pasta = qEnvironmentVariable(variavel);
    if (pasta.isEmpty()) continue;
    const QString caminho = pasta + QString::fromLatin1(resto);
    if (QFileInfo(caminho).isFile()) return caminho;
  }
  return QStringLiteral("git");
}

// Only git has a plan. The flags accept the agreements and turn off prompts, since nobody can
// answer a question in this process; --exact keeps the id from matching other packages.
std::optional<PlanoInstalacaoFerramenta> Ambiente::planoDeInstalacaoAutomatica(const QString &comando) {
  if (comando.compare(QLatin1String("git"), Qt::CaseInsensitive) != 0) return std::nullopt;
  return PlanoInstalacaoFerramenta{
      QStringLiteral("winget.exe"),
      {QStringLiteral("install"), QStringLiteral("--id"), QStringLiteral("Git.Git"),
       QStringLiteral("--exact"), QStringLiteral("--accept-source-agreements"),
       QStringLiteral("--accept-package-agreements"), QStringLiteral("--silent"),
       QStringLiteral("--disable-interactivity")},
      QStringLiteral("WinGet · Git for Windows")};
}

QCoro::Task<ResultadoInstalacaoFerramenta>
Ambiente::instalarAutomaticamente(FerramentaSondada ferramenta, Progresso progresso) {
  auto avisar = [&progresso](const QString &passo, const QString &detalhe) {
    if (progresso) progresso(passo, detalhe);
  };
  // _instalador serves both as the lock against a second installation and as the handle for
  // cancelling. It does not own the process, and as a QPointer it clears itself if the process is
  // destroyed.
  if (_instalador) co_return ResultadoInstalacaoFerramenta{false, QStringLiteral("Já existe uma instalação em andamento.")};
  const auto plano = planoDeInstalacaoAutomatica(ferramenta.comando);
  if (!plano)
    co_return ResultadoInstalacaoFerramenta{false, QStringLiteral("Instalação automática indisponível neste aparelho.")};

  avisar(QStringLiteral("Preparando instalação"), plano->rotulo);
  auto processo = std::make_unique<QProcess>();
  QProcess *p = processo.get();
  _instalador = p;
  Guarda vivo(this);
  QString saida;
  // Each stream has its own decoder, which holds an unfinished character until the next chunk: the
  // two UTF-8 bytes of "ç" may arrive in separate reads. A shared decoder would mix bytes of both
  // streams.
  QStringDecoder deSaida(QStringDecoder::Utf8), deErro(QStringDecoder::Utf8);
  auto chegou = [&](QStringDecoder &decodificar, const QByteArray &bytes) {
    const QString pedaco = decodificar(bytes);
    // Both streams are gathered in order of arrival, for the summary if the installation fails.
    saida += pedaco;
    const QString linha = ultimaLinha(pedaco);
    if (!linha.isEmpty()) avisar(QStringLiteral("Instalando"), linha);
  };
  QObject::connect(p, &QProcess::readyReadStandardOutput, p,
                   [&] { chegou(deSaida, p->readAllStandardOutput()); });
  QObject::connect(p, &QProcess::readyReadStandardError, p,
                   [&] { chegou(deErro, p->readAllStandardError()); });

  p->setProgram(programaDoInstalador.isEmpty() ? plano->executavel : programaDoInstalador);
  p->setArguments(plano->argumentos);
  // A program that cannot start never signals `started`, so both outcomes
  // are watched.
  bool iniciou = false, naoIniciou = false;
  QObject::connect(p, &QProcess::started, p, [&] { iniciou = true; });
  QObject::connect(p, &QProcess::errorOccurred, p, [&](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) naoIniciou = true;
  });
  p->start();
  auto proc = qCoro(p);
  QElapsedTimer partida;
  // Starts the count for the polling below, which looks every 10 ms for at most 30 seconds.
  partida.start();
  while (!iniciou && !naoIniciou && partida.elapsed() < 30000) co_await QCoro::sleepFor(10ms);
  if (!iniciou) {
    const QString erro = p->errorString();
    if (vivo) _instalador = nullptr;
    co_return ResultadoInstalacaoFerramenta{false, erro};
  }
  avisar(QStringLiteral("Instalando"), plano->rotulo);

  // The process may have ended during the last 10 ms sleep; in that case its end must not be
  // waited for.
  bool terminou = p->state() == QProcess::NotRunning;
  if (!terminou) terminou = co_await proc.waitForFinished(limiteInstalacao);
  if (!terminou) {
    p->kill();
    p->waitForFinished(5000);
    if (vivo) _instalador = nullptr;
    co_return ResultadoInstalacaoFerramenta{false, QStringLiteral("A instalação excedeu 15 minutos e foi interrompida.")};
  }
  // Collects what is still buffered after the exit, so the last lines, often the reason for a
  // failure, reach the summary.
  chegou(deSaida, p->readAllStandardOutput());
  chegou(deErro, p->readAllStandardError());
  // A process that was killed, as by cancelarInstalacao, has no meaningful exit code; -1 sends it
  // down the failure path.
  const int codigo = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
  if (vivo) _instalador = nullptr;
  if (!vivo) co_return ResultadoInstalacaoFerramenta{false, resumoDaSaida(saida, codigo)};
  if (codigo != 0) co_return ResultadoInstalacaoFerramenta{false, resumoDaSaida(saida, codigo)};

  avisar(QStringLiteral("Verificando instalação"), QStringLiteral("Conferindo o Git instalado…"));
  // Without this, sondar could answer from findings up to 20 minutes old that still show Git as
  // absent.
  esquecer();
  const QList<Achado> achados = co_await sondar();
  // An exit code of 0 is not enough: the tool must also have answered with a version.
  for (const Achado &a : achados)
    if (a.ferramenta.comando == ferramenta.comando && !a.versao.isEmpty())
      co_return ResultadoInstalacaoFerramenta{true, a.versao};
  co_return ResultadoInstalacaoFerramenta{false, QStringLiteral("O instalador terminou, mas o Git ainda não foi localizado.")};
}

// Only asks for the kill; the waiting instalarAutomaticamente notices the end and gives its caller
// the result.
void Ambiente::cancelarInstalacao() {
  if (_instalador) _instalador->kill();
}

// Works in two steps once a known "missing command" phrase is found: a quoted name in the output,
// else the first real word of the command line.
std::optional<QString> ferramentaAusenteEm(const QString &comando, const QString &saida) {
  const QString baixa = saida.toLower();
  bool ausente = false;
  for (const char *s : {"command not found", "não é reconhecido", "nao e reconhecido",
                        "is not recognized", "não foi encontrado o termo"})
    if (baixa.contains(QString::fromUtf8(s))) ausente = true;
  if (!ausente) return std::nullopt;

  static const QRegularExpression citado(
      QStringLiteral("[`'\"\u2018]([\\w.+-]+)['`\"\u2019]"));
  // Searches the original output and not the lowercase copy, to keep the spelling of the name. For
  // "npm run build" with "'vite' is not recognized", the answer is vite.
  const auto m = citado.match(saida);
  if (m.hasMatch()) {
    const QString nome = m.captured(1);
    if (!nome.isEmpty() && nome != comando.trimmed()) return nome;
  }

  static const QRegularExpression branco(QStringLiteral("\\s+"));
  // Words that only prepare the call are skipped: "sudo FOO=1 /usr/bin/rg x" gives rg.
  for (const QString &palavra : comando.trimmed().split(branco, Qt::SkipEmptyParts)) {
    if (palavra.contains(QLatin1Char('=')) || palavra == QLatin1String("sudo") ||
        palavra == QLatin1String("env") || palavra == QLatin1String("time"))
      continue;
    // lastIndexOf gives -1 when there is no separator, so corte + 1 is 0 and the whole word is
    // kept.
    const qsizetype corte = std::max(palavra.lastIndexOf(QLatin1Char('/')), palavra.lastIndexOf(QLatin1Char('\\')));
    const QString nome = palavra.mid(corte + 1);
    if (!nome.isEmpty()) return nome;
    return std::nullopt;
  }
  return std::nullopt;
}

