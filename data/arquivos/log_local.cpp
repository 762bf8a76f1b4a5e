/*
 * Turns log events into JSON lines and appends them to a file through a pool with a single thread.
 * registrar takes the time, folder and process id on the calling thread, then queues gravar, which
 * rotates the files when the current one is full, scrubs the texts and appends the line.
 * rotacionar reports trouble by throwing and gravar catches it, so a failed rotation costs that
 * line and nothing reaches the caller.
 */
#include "data/arquivos/log_local.h"

#include "data/arquivos/arquivo_atomico.h"
#include "data/arquivos/arquivo_atomico_plataforma.h"
#include "data/base/pastas.h"
#include "data/base/segredos.h"
#include "data/base/texto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent>
#include <QCoroFuture>

#include <chrono>
#include <cstdio>

namespace {

// Rebuilds the value recursively, passing each string found at any depth through LogLocal::limpar;
// numbers, booleans and null come back unchanged.
Json limparValor(const Json &valor) {
  if (valor.is_string()) return json::u8(LogLocal::limpar(json::qs(valor.get<std::string>())));
  // Nested texts are scrubbed too: a secret inside a list is still a secret.
  if (valor.is_array()) {
    Json saida = Json::array();
    for (const auto &e : valor) saida.push_back(limparValor(e));
    return saida;
  }
  if (valor.is_object()) {
    Json saida = Json::object();
    for (auto it = valor.begin(); it != valor.end(); ++it) saida[it.key()] = limparValor(it.value());
    return saida;
  }
  return valor;
}

std::string carimbo(std::chrono::system_clock::time_point quando) {
  const qint64 us =
      std::chrono::duration_cast<std::chrono::microseconds>(quando.time_since_epoch()).count();
  const qint64 ms = us / 1000;
  // Microseconds left over after the whole milliseconds, appended as three padded digits. With us
  // ending in 123456 the text ends in .123456Z, a rest of 7 gives 007, and a rest of 0 leaves just
  // .123Z.
  const int resto = int(us % 1000);
  QString s = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)
                  .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  if (resto != 0) s += QStringLiteral("%1").arg(resto, 3, 10, QLatin1Char('0'));
  return json::u8(s + QLatin1Char('Z'));
}

QString nome(const QString &pasta, int n) {
  return QDir(pasta).filePath(n == 0 ? QStringLiteral("vexora.jsonl")
                                     : QStringLiteral("vexora.%1.jsonl").arg(n));
}

// Shifts from the oldest down: file 5 is removed, 4 becomes 5, and so on until the current file
// becomes 1. The order matters because QFile::rename refuses to overwrite, so each target name
// must be free first; gaps in the series are skipped.
void rotacionar(const QString &pasta) {
  const QString ultimo = nome(pasta, LogLocal::arquivosAntigos);
  if (QFile::exists(ultimo) && !QFile::remove(ultimo)) throw std::runtime_error("rotacao");
  for (int n = LogLocal::arquivosAntigos - 1; n >= 1; --n) {
    if (QFile::exists(nome(pasta, n)) && !QFile::rename(nome(pasta, n), nome(pasta, n + 1)))
      throw std::runtime_error("rotacao");
  }
  if (QFile::exists(nome(pasta, 0))) ArquivoAtomico::substituirAgora(nome(pasta, 0), nome(pasta, 1));
}

void gravar(const QString &pasta, const std::string &ts, const QString &nivel, const QString &evento,
            qint64 pid, const Json &dados) {
  try {
    if (!QDir().mkpath(pasta)) return;
    const QString atual = nome(pasta, 0);
    const QFileInfo info(atual);
    // The size is tested before the append, so a file of 4194303 bytes still takes one more line
    // and may end above the limit.
    if (info.exists() && info.size() >= LogLocal::tamanhoDeRotacao) rotacionar(pasta);
    Json linha;
    linha["ts"] = ts;
    linha["nivel"] = json::u8(nivel);
    linha["evento"] = json::u8(LogLocal::limpar(evento));
    linha["pid"] = pid;
    // Anything but an object is logged as an empty object, so dados has the same type in each
    // line.
    linha["dados"] = dados.is_object() ? limparValor(dados) : Json::object();
    const QByteArray bytes = QByteArray::fromStdString(json::texto(linha) + "\n");
    // Unbuffered: the whole line goes out in one append call, so lines of
    // several processes sharing the file do not interleave.
    QFile f(atual);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return;
    if (f.write(bytes) != bytes.size()) return;
    arquivo_atomico::descarregarNoDisco(f);
  } catch (...) {
    // A line that cannot be written is lost; the next one tries again.
  }
}

} // namespace

LogLocal &LogLocal::instance() {
  static LogLocal log;
  return log;
}

LogLocal::LogLocal(QString pastaFixa)
    : _pastaFixa(std::move(pastaFixa)), _fila(std::make_unique<QThreadPool>()) {
  // One thread makes the queue first in, first out, and keeps a rotation from overlapping another
  // write of the same LogLocal.
  _fila->setMaxThreadCount(1);
}

LogLocal::~LogLocal() { esvaziar(); }

QString LogLocal::pasta() {
  QString suporte = Pastas::atuais().suporte;
  if (suporte.isEmpty())
    suporte = QDir(QDir::tempPath())
                  .filePath(QStringLiteral("vexora-logs-test-%1").arg(QCoreApplication::applicationPid()));
  return QDir(suporte).filePath(QStringLiteral("logs"));
}

QString LogLocal::limpar(const QString &texto) {
  // Scrubbed whole first: a cut must never leave the start of a secret.
  return texto::cortarCom(segredos::limpar(texto), 4000, QStringLiteral("…"));
}

// The parameters are taken by value because a coroutine may outlive the caller's arguments.
QCoro::Task<void> LogLocal::registrar(QString evento, QString nivel, Json dados) {
  // Everything the line needs is taken now, in the caller's order; the
  // single worker thread keeps that order on disk.
  const QString destino = _pastaFixa.isEmpty() ? pasta() : _pastaFixa;
  const std::string ts = carimbo(std::chrono::system_clock::now());
  const qint64 pid = QCoreApplication::applicationPid();
  QFuture<void> feito = QtConcurrent::run(
      _fila.get(), [destino, ts, nivel = std::move(nivel), evento = std::move(evento), pid,
                    dados = std::move(dados)] { gravar(destino, ts, nivel, evento, pid, dados); });
  // The line is already queued here, so a caller that drops the task does not cancel the write.
  co_await feito;
}

void LogLocal::esvaziar() { _fila->waitForDone(); }
