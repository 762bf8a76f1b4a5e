/*
 * Starts, watches and stops one llama.cpp server process and turns its life into a state, a
 * message and a change signal. A start stops what is running, picks a port and a key, launches the
 * child and polls /health until it answers 200; a timer then keeps polling, and six misses in a
 * row end the child. Both output channels go line by line to the log and to a short tail, from
 * which the speed and the reason for an exit are read. Starts and stops are coroutines that may
 * overlap, so both raise _geracao, and a start or probe that finds a newer number gives up. After
 * a wait, a QPointer tells whether the object still exists.
 */
#include "ia_local/motor_local.h"

#include "core/conversa/traducao.h"
#include "ia_local/processo_do_motor.h"
#include "llm/http.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <openssl/rand.h>

namespace {

constexpr qint64 kTetoDaLinha = 64 * 1024; // a line longer than this is cut into pieces

// Applied when opening creates the file; one that already exists keeps its own permissions.
QFileDevice::Permissions soDono() { return QFileDevice::ReadOwner | QFileDevice::WriteOwner; }

// Each complete line of what arrived goes to `linha`; the rest waits for its
// line end, a piece at a time once it passes the ceiling.
void separarLinhas(QByteArray &pendente, const QByteArray &novo, const std::function<void(const QString &)> &linha) {
  pendente += novo;
  qsizetype inicio = 0;
  for (;;) {
    const qsizetype fim = pendente.indexOf('\n', inicio);
    if (fim < 0) break;
    qsizetype corte = fim;
    if (corte > inicio && pendente.at(corte - 1) == '\r') --corte;
    linha(QString::fromUtf8(pendente.constData() + inicio, corte - inicio));
    inicio = fim + 1;
  }
  pendente.remove(0, inicio);
  // Only the unfinished rest is measured, so output without line ends cannot grow the buffer
  // forever. A rest of 150000 bytes gives two pieces of 65536 and leaves 18928 waiting.
  while (pendente.size() > kTetoDaLinha) {
    linha(QString::fromUtf8(pendente.left(kTetoDaLinha)));
    pendente.remove(0, kTetoDaLinha);
  }
}

} // namespace

QString nomeDe(EstadoDoMotor e) {
  switch (e) {
  case EstadoDoMotor::desligado: return QStringLiteral("desligado");
  case EstadoDoMotor::ligando: return QStringLiteral("ligando");
  case EstadoDoMotor::ligado: return QStringLiteral("ligado");
  case EstadoDoMotor::erro: return QStringLiteral("erro");
  }
  return {};
}

// The three function members start as the real implementations and can be replaced before a start.
// The program's own pid is kept so that matarOrfao never ends this very process.
MotorLocal::MotorLocal(QObject *parent)
    : QObject(parent), iniciarProcesso(&MotorLocal::_iniciarDeVerdade), sondarSaude(&MotorLocal::_consultarSaude),
      acharPorta(&MotorLocal::_acharPortaLivre), _meuPid(QCoreApplication::applicationPid()) {}

MotorLocal::~MotorLocal() = default;

// Without a port the address carries port 0, so the result is of use only while `porta` is set.
QString MotorLocal::baseUrl() const {
  return QStringLiteral("http://127.0.0.1:") + QString::number(porta.value_or(0)) + QStringLiteral("/v1");
}

QString MotorLocal::arquivoDeLog() const {
  return pasta.isEmpty() ? QString() : QDir(pasta).filePath(QStringLiteral("motor.log"));
}

QString MotorLocal::pastaCuda() const {
  return pasta.isEmpty() ? QString() : QDir(pasta).filePath(QStringLiteral("motor-cuda"));
}

QString MotorLocal::pastaEmbutida() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("llama"));
}

QString MotorLocal::_arquivoPid() const {
  return pasta.isEmpty() ? QString() : QDir(pasta).filePath(QStringLiteral("motor.pid"));
}

void MotorLocal::_apagarPid() const {
  const QString p = _arquivoPid();
  if (!p.isEmpty()) QFile::remove(p);
}

QString MotorLocal::localizarExecutavel(bool preferirCuda) const {
  const QString forcado = ambiente.value(QStringLiteral("VEXORA_LLAMA_SERVER"));
  // A forced path that is not a file gives nothing at all: there is no fall back to the bundled
  // engine.
  if (!forcado.isEmpty()) return QFileInfo(forcado).isFile() ? forcado : QString();
  const QString nome = processoDoMotor::nomeDoPrograma();
  // The CUDA build is a preference: when its file is absent, the bundled program is used.
  if (preferirCuda && !pasta.isEmpty()) {
    const QString c = QDir(pastaCuda()).filePath(nome);
    if (QFileInfo(c).isFile()) return c;
  }
  const QString e = QDir(pastaEmbutida()).filePath(nome);
  if (QFileInfo(e).isFile()) return e;
  return {};
}

// One parallel slot leaves the whole context to a single conversation, as llama.cpp shares it
// among the slots. Without `threads` the option is left out and the server chooses.
QStringList MotorLocal::argumentosDoServidor(const PedidoDoMotor &p, int porta) {
  QStringList a{QStringLiteral("--model"),    p.caminho,
                QStringLiteral("--alias"),    p.apelido,
                QStringLiteral("--host"),     QStringLiteral("127.0.0.1"),
                QStringLiteral("--port"),     QString::number(porta),
                QStringLiteral("--ctx-size"), QString::number(p.contexto),
                QStringLiteral("--n-gpu-layers"), QString::number(p.camadasNaGpu),
                QStringLiteral("--parallel"), QStringLiteral("1"),
                QStringLiteral("--jinja"),    QStringLiteral("--no-webui")};
  if (p.threads) a << QStringLiteral("--threads") << QString::number(*p.threads);
  return a;
}

QProcessEnvironment MotorLocal::ambienteDoServidor(const QProcessEnvironment &base, const QString &chave) {
  QProcessEnvironment r = base;
  // The server reads every LLAMA_ARG_* as an argument (built-in tools,
  // downloads, CORS): only the key and the arguments we give reach it.
  for (const QString &nome : base.keys())
    if (nome.toUpper().startsWith(u"LLAMA_")) r.remove(nome);
  r.insert(QStringLiteral("LLAMA_API_KEY"), chave);
  return r;
}

std::optional<double> MotorLocal::velocidadeDaLinha(const QString &linha) {
  // The line for reading the prompt also contains "eval time" and must not pass for the generation
  // speed. From "eval time = 1000.00 ms / 50 tokens (20.00 ms per token, 50.00 tokens per second)"
  // the result is 50.
  if (!linha.contains(u"eval time") || linha.contains(u"prompt eval")) return std::nullopt;
  static const QRegularExpression re(QStringLiteral(R"(([\d.]+)\s+tokens per second)"));
  const QRegularExpressionMatch m = re.match(linha);
  if (!m.hasMatch()) return std::nullopt;
  bool ok = false;
  const double v = m.captured(1).toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

QString MotorLocal::_explicarSaida(int codigo) const {
  const QString tudo = _linhas.join(u'\n').toLower();
  // Memory is tested before loading because a lack of memory can also end in a "failed to load
  // model" line, and the more precise sentence should win.
  if (tudo.contains(u"out of memory") || tudo.contains(u"failed to allocate") || tudo.contains(u"unable to allocate"))
    return traduzir(QStringLiteral("Faltou memória para este modelo. Escolha um menor ou diminua o contexto."));
  if (tudo.contains(u"failed to load model") || tudo.contains(u"error loading model"))
    return traduzir(QStringLiteral("O motor não conseguiu abrir este modelo (arquivo incompatível ou corrompido)."));
  return traduzir(QStringLiteral("O motor parou (código {n}). Veja o registro do motor."))
      .replace(QStringLiteral("{n}"), QString::number(codigo));
}

int MotorLocal::_acharPortaLivre() {
  // The usual port is tried first; 0 then lets the system choose any free one. Listening is the
  // test, and the socket is closed so that the server can bind the number.
  for (const int tentativa : {kPortaPadrao, 0}) {
    QTcpServer s;
    if (s.listen(QHostAddress::LocalHost, quint16(tentativa))) {
      const int p = s.serverPort();
      s.close();
      return p;
    }
  }
  throw FalhaDoMotor(traduzir(QStringLiteral("Não achei uma porta livre neste computador.")));
}

QString MotorLocal::_chaveAleatoria() {
  unsigned char b[16];
  // The 16 bytes become 32 hexadecimal digits. A failure here is caught in `ligar` and ends the
  // start, so no server runs with a weak key.
  if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("sem fonte segura de números aleatórios");
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(b), sizeof b).toHex());
}

QCoro::Task<std::optional<int>> MotorLocal::_consultarSaude(QUrl endereco, QString chave) {
  try {
    PedidoHttp p;
    p.url = endereco;
    p.cabecalhos << cabecalho("authorization", "Bearer " + chave.toUtf8());
    p.limiteDaConexao = std::chrono::seconds(2);
    const std::chrono::milliseconds limite(3000);
    auto r = co_await enviarEmFluxo(p, {}, limite);
    const int status = r->status();
    co_await r->lerTudo(limite, 64 * 1024);
    co_return status;
  } catch (...) {
    // A refused connection or a timeout is an ordinary answer while the server is coming up:
    // callers see no status and count it as not ready.
    co_return std::nullopt;
  }
}

ProcessoFilho MotorLocal::_iniciarDeVerdade(const QString &programa, const QStringList &argumentos,
                                            const QProcessEnvironment &ambiente, const QString &pasta) {
  ProcessoFilho p(new QProcess);
  p->setProgram(programa);
  p->setArguments(argumentos);
  p->setProcessEnvironment(ambiente);
  p->setWorkingDirectory(pasta);
  // The channels stay apart because `_ouvir` assembles the lines of each in its own buffer.
  p->setProcessChannelMode(QProcess::SeparateChannels);
  p->setInputChannelMode(QProcess::ManagedInputChannel);
  p->start(QIODevice::ReadOnly);
  return p;
}

void MotorLocal::_escreverNoLog(const QString &linha) {
  if (!_log) return;
  _log->write(linha.toUtf8());
  _log->write("\n");
}

void MotorLocal::_linha(const QString &linha) {
  _escreverNoLog(linha);
  _linhas << linha;
  while (_linhas.size() > kLinhasGuardadas) _linhas.removeFirst();
  const auto v = velocidadeDaLinha(linha);
  // A speed of zero is ignored, so the last useful reading stays.
  if (v && *v > 0) {
    tokensPorSegundo = v;
    _avisar();
  }
}

void MotorLocal::_ouvir(QProcess *p) {
  // Two buffers, shared by the handlers below, keep half a line of one channel from being joined
  // to text of the other. The process is the context of the connections, so they end with it.
  auto saida = std::make_shared<QByteArray>();
  auto erro = std::make_shared<QByteArray>();
  QPointer<MotorLocal> eu(this);
  const auto linha = [eu](const QString &l) {
    if (eu) eu->_linha(l);
  };
  // The log is read while the engine runs (the engine log dialog).
  const auto gravar = [eu] {
    if (eu && eu->_log) eu->_log->flush();
  };
  connect(p, &QProcess::readyReadStandardOutput, p, [p, saida, linha, gravar] {
    separarLinhas(*saida, p->readAllStandardOutput(), linha);
    gravar();
  });
  connect(p, &QProcess::readyReadStandardError, p, [p, erro, linha, gravar] {
    separarLinhas(*erro, p->readAllStandardError(), linha);
    gravar();
  });
  // What is left when it ends, also without a line end.
  connect(p, &QProcess::finished, p, [p, saida, erro, linha] {
    separarLinhas(*saida, p->readAllStandardOutput(), linha);
    separarLinhas(*erro, p->readAllStandardError(), linha);
    if (!saida->isEmpty()) linha(QString::fromUtf8(*saida));
    if (!erro->isEmpty()) linha(QString::fromUtf8(*erro));
    saida->clear();
    erro->clear();
  });
}

QCoro::Task<void> MotorLocal::ligar(PedidoDoMotor novo, bool preferirCuda) {
  QPointer<MotorLocal> eu(this);
  // The silent form leaves the request, message and speed alone, since they are set anew just
  // below.
  co_await desligar(true);
  if (!eu) co_return;
  // The stop above has already raised the number once; this second step gives the start a number
  // of its own. Every later comparison with `g` asks whether another start or stop has come in
  // between.
  const qint64 g = ++_geracao;
  pedido = novo;
  estado = EstadoDoMotor::ligando;
  mensagem.clear();
  tokensPorSegundo.reset();
  _linhas.clear();
  _avisar();
  try {
    const QString programa = localizarExecutavel(preferirCuda);
    if (programa.isEmpty())
      throw FalhaDoMotor(
          traduzir(QStringLiteral("O motor de IA local não veio neste pacote. Reinstale o Vexora pela versão mais recente.")));
    if (!QFileInfo(novo.caminho).isFile())
      throw FalhaDoMotor(traduzir(QStringLiteral("O arquivo do modelo não foi encontrado.")));
    co_await matarOrfao();
    if (!eu) co_return;
    if (_geracao != g) co_return;
    const int p = acharPorta();
    const QString k = _chaveAleatoria();
    // Port and key are stored only once both exist, so a failure in obtaining either leaves both
    // members unset.
    porta = p;
    chave = k;
    const QStringList argumentos = argumentosDoServidor(novo, p);
    if (!pasta.isEmpty()) {
      QDir().mkpath(pasta);
      const QFileInfo log(arquivoDeLog());
      // The size is checked only at a start, so the log may pass the ceiling during a run; the
      // next start then begins a new file.
      if (log.exists() && log.size() > kTetoDoLog) QFile::remove(log.filePath());
      auto f = std::make_unique<QFile>(log.filePath());
      // A log that cannot be opened does not stop the engine: `_log` stays null and
      // `_escreverNoLog` does nothing.
      if (f->open(QIODevice::Append, soDono())) {
        // Qt gives milliseconds; the three zeros pad them to six digits, as in "12:00:00.123000".
        const QString agora = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
                              QStringLiteral("000");
        f->write("\n");
        f->write((QStringLiteral("=== ") + agora + u' ' + QFileInfo(programa).fileName() + u' ' +
                  argumentos.join(u' ') + u'\n')
                     .toUtf8());
        f->flush();
        _log = std::move(f);
      }
    }
    _processo = iniciarProcesso(programa, argumentos, ambienteDoServidor(ambiente, k),
                                QFileInfo(programa).absolutePath());
    QProcess *proc = _processo.get();
    auto saiu = std::make_shared<bool>(false);
    // A process that failed at once has no exit to wait for; the flag makes the loop below report
    // it before any probe.
    if (proc->state() == QProcess::NotRunning) {
      *saiu = true;
    } else {
      if (const QString arquivo = _arquivoPid(); !arquivo.isEmpty()) {
        const qint64 pid = proc->processId();
        const auto id = processoDoMotor::identidade(pid);
        QFile f(arquivo);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate, soDono())) {
          f.write(QByteArray::number(pid) + '\n');
          // Without an identity the file holds the pid alone, which matarOrfao refuses to act on,
          // as it asks for three lines.
          if (id) f.write(id->inicio.toUtf8() + '\n' + id->executavel.toUtf8() + '\n');
        }
      }
      // This must come before the connection below: Qt calls slots in the order they were
      // connected, so the last output is already in the tail when `_explicarSaida` reads it.
      _ouvir(proc);
      connect(proc, &QProcess::finished, proc, [this, eu, g, saiu, proc](int codigo, QProcess::ExitStatus como) {
        if (!eu) return;
        const int c = como == QProcess::CrashExit ? -1 : codigo;
        if (_log) {
          _escreverNoLog(QStringLiteral("=== saiu com ") + QString::number(c));
          _log->flush();
        }
        *saiu = true;
        // The child of an older start, or one already given up, must not change the present state.
        if (_geracao != g || _processo.get() != proc) return;
        // Reaped by the event loop once this signal is over.
        _processo.release()->deleteLater();
        if (estado == EstadoDoMotor::desligado) return;
        estado = EstadoDoMotor::erro;
        mensagem = _explicarSaida(c);
        _avisar();
      });
    }
    const qint64 prazo = QDateTime::currentMSecsSinceEpoch() + limiteDeCarga.count();
    QUrl saude(QStringLiteral("http://127.0.0.1:") + QString::number(p) + QStringLiteral("/health"));
    while (_geracao == g) {
      if (*saiu) {
        // The exit handler has normally left its explanation here; a process that never ran has
        // none, so the tail is read with code -1.
        if (!mensagem.isEmpty()) throw FalhaDoMotor(mensagem);
        throw FalhaDoMotor(_explicarSaida(-1));
      }
      const auto status = co_await sondarSaude(saude, k);
      if (!eu) co_return;
      if (_geracao != g) break;
      // The child may have ended during the probe; going round again reports that exit, whatever
      // the probe returned.
      if (*saiu) continue;
      // While the model loads, llama.cpp answers /health with 503, so only 200 means ready.
      if (status == 200) {
        estado = EstadoDoMotor::ligado;
        _vigiar(g, saude);
        _avisar();
        co_return;
      }
      // Tested only after a probe has failed, so a server that becomes ready at the last moment is
      // still accepted.
      if (QDateTime::currentMSecsSinceEpoch() > prazo)
        throw FalhaDoMotor(traduzir(QStringLiteral("O modelo demorou demais para carregar. Veja o registro do motor.")));
      co_await QCoro::sleepFor(intervaloDeCarga);
      if (!eu) co_return;
    }
    co_return;
  } catch (const FalhaDoMotor &f) {
    // A newer start or stop now owns the state, so this one ends without an error.
    if (!eu || _geracao != g) co_return;
    mensagem = f.mensagem;
  } catch (const std::exception &e) {
    if (!eu || _geracao != g) co_return;
    mensagem = QString::fromUtf8(e.what());
  }
  // The clean-up sits after the handlers because C++ does not allow co_await inside a catch block.
  // The reason is copied since `mensagem` may be rewritten during the wait.
  const QString motivo = mensagem;
  co_await desligar(true);
  if (!eu) co_return;
  estado = EstadoDoMotor::erro;
  mensagem = motivo;
  _avisar();
  throw FalhaDoMotor(motivo);
}

void MotorLocal::_vigiar(qint64 g, QUrl saude) {
  _vigia = std::make_unique<QTimer>();
  _falhas = 0;
  _checando = false;
  connect(_vigia.get(), &QTimer::timeout, this, [this, g, saude] {
    // A slow probe can outlast the interval; without this, probes would pile up and one stall
    // would count several times.
    if (_checando) return;
    _checar(g, saude);
  });
  _vigia->start(int(intervaloDeVigia.count()));
}

QCoro::Task<void> MotorLocal::_checar(qint64 g, QUrl saude) {
  if (_geracao != g || estado != EstadoDoMotor::ligado) co_return;
  QPointer<MotorLocal> eu(this);
  _checando = true;
  const QString k = chave;
  const auto status = co_await sondarSaude(saude, k);
  if (!eu) co_return;
  _checando = false;
  if (_geracao != g || estado != EstadoDoMotor::ligado) co_return;
  if (status == 200) {
    _falhas = 0;
    co_return;
  }
  // A single good answer sets the count back to zero. With the default interval of 10 seconds and
  // probes that fail at once, the sixth miss comes about a minute after the watch began.
  if (++_falhas < 6) co_return;
  _escreverNoLog(QStringLiteral("=== parou de responder ao /health"));
  if (_log) _log->flush();
  // Raised before the child is dropped, so that its exit is not taken for a crash and does not
  // replace the message set below.
  ++_geracao;
  _vigia.reset();
  _processo.reset(); // killed and reaped by the event loop
  porta.reset();
  chave.clear();
  estado = EstadoDoMotor::erro;
  mensagem = traduzir(QStringLiteral("O motor da IA local parou de responder."));
  _avisar();
  _apagarPid();
}

QCoro::Task<void> MotorLocal::desligar(bool silencioso) {
  QPointer<MotorLocal> eu(this);
  // Raised before the first wait, so that a start still loading sees it and leaves.
  ++_geracao;
  _vigia.reset();
  _checando = false;
  // Moved into the coroutine, the child outlives this object if that is destroyed during the wait,
  // and a second stop finds nothing to end twice.
  ProcessoFilho p = std::move(_processo);
  if (p && p->state() != QProcess::NotRunning) {
    p->terminate();
    // Five seconds to leave by itself, then a kill and up to five more: ten at worst.
    const bool foi = co_await processoTerminado(p.get(), 5000);
    if (!foi) {
      p->kill();
      co_await processoTerminado(p.get(), 5000);
    }
  }
  p.reset();
  if (!eu) co_return;
  _apagarPid();
  if (_log) {
    _log->flush();
    _log->close();
    _log.reset();
  }
  porta.reset();
  chave.clear();
  estado = EstadoDoMotor::desligado;
  // A silent stop is a step of a start: it keeps the request and the message for the code that
  // follows.
  if (!silencioso) {
    pedido.reset();
    mensagem.clear();
    tokensPorSegundo.reset();
  }
  _avisar();
}

QCoro::Task<void> MotorLocal::matarOrfao() {
  const QString arquivo = _arquivoPid();
  if (arquivo.isEmpty() || !QFileInfo::exists(arquivo)) co_return;
  QFile f(arquivo);
  if (!f.open(QIODevice::ReadOnly))
    throw std::runtime_error("não consegui ler motor.pid: " + f.errorString().toStdString());
  const QStringList linhas = QString::fromUtf8(f.read(8192)).split(u'\n');
  f.close();
  // Removed before the checks, so one record is acted on at most once.
  QFile::remove(arquivo);
  // A file of the old form (the pid alone) names a process we cannot tell
  // from the person's own server after a restart: nothing is killed.
  if (linhas.size() < 3) co_return;
  bool ok = false;
  const qint64 pid = linhas.at(0).trimmed().toLongLong(&ok);
  if (!ok || pid <= 0 || pid == _meuPid) co_return;
  const processoDoMotor::Identidade gravada{linhas.at(1).trimmed(), linhas.at(2).trimmed()};
  if (gravada.inicio.isEmpty() || gravada.executavel.isEmpty()) co_return;
  const auto agora = processoDoMotor::identidade(pid);
  // Systems reuse pids, so the start time and the program must both equal the recorded ones;
  // otherwise the pid now belongs to another process.
  if (!agora || !(*agora == gravada)) co_return;
  const bool llama = co_await processoDoMotor::ehLlamaServer(pid);
  if (llama) processoDoMotor::matar(pid);
}

// For n = 2, the file "a\nb\nc\n" is read in one block, loses its last line end, splits into three
// lines and gives "b" and "c".
std::optional<QStringList> MotorLocal::ultimasLinhasDoArquivo(const QString &caminho, int n, qint64 teto) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const qint64 tamanho = f.size();
  QByteArray junto;
  qint64 pos = tamanho;
  constexpr qint64 kBloco = 64 * 1024;
  // Read blocks backwards until n line ends are in (one more for the cut
  // head of the first line), the start, or the ceiling.
  while (pos > 0 && tamanho - pos < teto && junto.count('\n') <= n) {
    const qint64 de = std::max<qint64>(0, pos - kBloco);
    if (!f.seek(de)) return std::nullopt;
    junto.prepend(f.read(pos - de));
    pos = de;
  }
  // A final line end would otherwise produce an empty extra line and push a real one out.
  if (junto.endsWith('\n')) junto.chop(1);
  QList<QByteArray> linhas = junto.split('\n');
  if (pos > 0 && linhas.size() > 1) linhas.removeFirst(); // cut in the middle
  while (linhas.size() > n) linhas.removeFirst();
  QStringList r;
  for (const QByteArray &l : linhas) r << QString::fromUtf8(l.endsWith('\r') ? l.chopped(1) : l);
  // Splitting an empty text gives one empty element; an empty file must give no lines, which
  // differs from the nothing of an unreadable one.
  if (r.size() == 1 && r.first().isEmpty() && tamanho == 0) r.clear();
  return r;
}
