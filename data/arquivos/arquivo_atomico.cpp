/*
 * Replaces a file in stages: create the folder, write a temporary file beside the target, then
 * swap it in, retrying until a deadline. If a stage after the folder fails, the temporary file is
 * removed, also with retries, and the original error goes on to the caller. The awaiting and the
 * blocking forms share the attempt counts, deadlines and reports held in Troca and Descarte, and
 * differ in how they sleep between attempts. The platform functions make single attempts and
 * answer with Windows codes, which decide here whether another try makes sense.
 */
#include "data/arquivos/arquivo_atomico.h"
#include "data/arquivos/arquivo_atomico_plataforma.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QCoroTimer>

#include <filesystem>
#include <optional>

using namespace std::chrono_literals;
using arquivo_atomico::FalhaTroca;

std::function<void(const QString &, const Json &)> ArquivoAtomico::relator;
std::chrono::milliseconds ArquivoAtomico::limiteDaTroca = 30s;
std::chrono::milliseconds ArquivoAtomico::limiteDoDescarte = 5s;

namespace {

// Answers nullptr for a code without an entry, so callers must test the result before building a
// string from it.
const char *nomeDoErro(int codigo) {
  switch (codigo) {
  case 2: return "ERROR_FILE_NOT_FOUND";
  case 3: return "ERROR_PATH_NOT_FOUND";
  case 5: return "ERROR_ACCESS_DENIED";
  case 17: return "ERROR_NOT_SAME_DEVICE";
  case 19: return "ERROR_WRITE_PROTECT";
  case 32: return "ERROR_SHARING_VIOLATION";
  case 33: return "ERROR_LOCK_VIOLATION";
  case 50: return "ERROR_NOT_SUPPORTED";
  case 87: return "ERROR_INVALID_PARAMETER";
  case 112: return "ERROR_DISK_FULL";
  case 123: return "ERROR_INVALID_NAME";
  case 170: return "ERROR_BUSY";
  case 206: return "ERROR_FILENAME_EXCED_RANGE";
  case 1224: return "ERROR_USER_MAPPED_FILE";
  case 1920: return "ERROR_CANT_ACCESS_FILE";
  default: return nullptr;
  }
}

// Wall-clock time, used to make file names distinct. Elapsed time is measured with QElapsedTimer
// instead, which a clock adjustment does not disturb.
qint64 microssegundosAgora() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void relatar(const QString &evento, const Json &dados) {
  if (!ArquivoAtomico::relator) return;
  // An exception from the hook stops here. Otherwise a failing report could turn a finished
  // replacement into an error, or hide the ErroDeArquivo that desistir is about to throw.
  try {
    ArquivoAtomico::relator(evento, dados);
  } catch (...) {
  }
}

// The name extends the target's own path, so both files share a folder and the swap is a rename
// within it. Process id, time and a random number keep concurrent writers of one target from
// sharing a temporary file.
QString temporarioPara(const QString &destino) {
  return destino + QStringLiteral(".vexora-") + QString::number(QCoreApplication::applicationPid()) +
         QLatin1Char('-') + QString::number(microssegundosAgora()) + QLatin1Char('-') +
         QString::number(QRandomGenerator::system()->generate()) + QStringLiteral(".tmp");
}

void criarPasta(const QString &caminho) {
  const QString pasta = QFileInfo(caminho).absolutePath();
  std::error_code erro;
  std::filesystem::create_directories(QFile::encodeName(pasta).toStdString(), erro);
  // An error counts only if the folder is still not there, so losing a race with another process
  // that creates it is harmless.
  if (erro && !QFileInfo(pasta).isDir())
    throw ErroDeArquivo(QStringLiteral("não consegui criar a pasta ") + pasta + QStringLiteral(": ") +
                            QString::fromStdString(erro.message()),
                        pasta, erro.value(), QString::fromStdString(erro.message()));
}

// Waits 20 ms doubling up to 500 ms, never past the deadline.
class Espera {
public:
  // The clock starts at construction, so the time spent in the first attempt already counts
  // against the limit.
  explicit Espera(std::chrono::milliseconds limite) : _limite(limite) { _relogio.start(); }
  // With a limit of 100 ms and instant attempts the waits are 20, 40 and 40: the third would be 80
  // but is cut to what remains. The next call answers nullopt. As the last wait ends at the
  // deadline, one more attempt still follows it.
  std::optional<std::chrono::milliseconds> proxima() {
    const auto resta = _limite - std::chrono::milliseconds(_relogio.elapsed());
    if (resta <= 0ms) return std::nullopt;
    const auto agora = std::min(_atual, resta);
    _atual = std::min(_atual * 2, std::chrono::milliseconds(500));
    return agora;
  }
  qint64 ms() const { return _relogio.elapsed(); }

private:
  QElapsedTimer _relogio;
  std::chrono::milliseconds _limite;
  std::chrono::milliseconds _atual{20};
};

// One replacement with its attempts; both the waiting and the blocking form
// drive it.
class Troca {
public:
  Troca(QString temporario, QString destino)
      : _temporario(std::move(temporario)), _destino(std::move(destino)),
        _espera(ArquivoAtomico::limiteDaTroca) {}

  bool tentar() {
    ++_tentativas;
    auto falha = arquivo_atomico::tentarTrocar(_temporario, _destino);
    if (!falha) return true;
    // The first failure is kept for the success report, since it explains why retrying began; the
    // latest one decides whether to go on and fills the final error.
    if (!_primeira) _primeira = falha;
    _ultima = falha;
    return false;
  }

  // Call only after tentar has returned false, because _ultima is empty until then. A permanent
  // code ends the retries at once, however much time is left.
  std::optional<std::chrono::milliseconds> esperaAntesDaProxima() {
    if (ArquivoAtomico::codigoPermanente(_ultima->codigo)) return std::nullopt;
    return _espera.proxima();
  }

  // Silent when the first attempt worked; a report is sent only for a swap that needed retries.
  void concluir() const {
    if (_tentativas <= 1) return;
    Json d;
    d["destino"] = json::u8(_destino);
    d["fase"] = json::u8(_primeira->fase);
    d["codigo"] = _primeira->codigo;
    d["erro"] = json::u8(ArquivoAtomico::descreverErro(_primeira->codigo));
    d["trilha"] = json::u8(_primeira->trilha);
    d["tentativas"] = _tentativas;
    d["ms"] = _espera.ms();
    relatar(QStringLiteral("arquivo_atomico.troca_apos_insistir"), d);
  }

  // Needs a failed attempt behind it. It always throws, which is why the callers may dereference
  // their optional wait right after the branch that calls it.
  [[noreturn]] void desistir() const {
    const FalhaTroca &f = *_ultima;
    const QString erro = ArquivoAtomico::descreverErro(f.codigo);
    // Read once so that the report and the exception text carry the same duration.
    const qint64 ms = _espera.ms();
    Json d;
    d["destino"] = json::u8(_destino);
    d["temporario"] = json::u8(_temporario);
    d["fase"] = json::u8(f.fase);
    d["codigo"] = f.codigo;
    d["erro"] = json::u8(erro);
    d["trilha"] = json::u8(f.trilha);
    d["tentativas"] = _tentativas;
    d["ms"] = ms;
    d["permanente"] = ArquivoAtomico::codigoPermanente(f.codigo);
    relatar(QStringLiteral("arquivo_atomico.troca_recusada"), d);
    const char *nome = nomeDoErro(f.codigo);
    throw ErroDeArquivo(QStringLiteral("Windows recusou a substituicao atomica em ") + f.fase +
                            QStringLiteral(" (") + erro + QStringLiteral("; ") + f.trilha +
                            QStringLiteral(") apos ") + QString::number(_tentativas) +
                            QStringLiteral(" tentativas em ") + QString::number(ms) +
                            QStringLiteral(" ms"),
                        _destino, f.codigo,
                        nome ? QString::fromLatin1(nome) : QStringLiteral("erro do Windows"));
  }

private:
  QString _temporario, _destino;
  Espera _espera;
  int _tentativas = 0;
  std::optional<FalhaTroca> _primeira, _ultima;
};

// Removal of a temporary file that a failed write left behind.
class Descarte {
public:
  Descarte(QString temporario, QString alvo)
      : _temporario(std::move(temporario)), _alvo(std::move(alvo)),
        _espera(ArquivoAtomico::limiteDoDescarte) {}

  bool tentar() {
    ++_tentativas;
    // A missing file counts as done, which covers a write that failed before creating it.
    if (!QFileInfo::exists(_temporario)) return true;
    _codigo = arquivo_atomico::apagar(_temporario);
    return _codigo == 0;
  }

  // No code is treated as permanent here: any refusal is retried until limiteDoDescarte runs out.
  std::optional<std::chrono::milliseconds> esperaAntesDaProxima() { return _espera.proxima(); }

  // Giving up on a clean-up is reported, not thrown, so the error that led to the clean-up stays
  // the one the caller sees.
  void relatarOrfao() const {
    Json d;
    d["alvo"] = json::u8(_alvo);
    d["temporario"] = json::u8(_temporario);
    d["tentativas"] = _tentativas;
    d["ms"] = _espera.ms();
    d["erro"] = json::u8(QStringLiteral("não consegui apagar ") + _temporario + QStringLiteral(" (") +
                         ArquivoAtomico::descreverErro(_codigo) + QStringLiteral(")"));
    d["codigo"] = _codigo;
    relatar(QStringLiteral("arquivo_atomico.temporario_orfao"), d);
  }

private:
  QString _temporario, _alvo;
  Espera _espera;
  int _tentativas = 0;
  int _codigo = 0;
};

QCoro::Task<void> descartar(QString temporario, QString alvo) {
  Descarte d(temporario, alvo);
  while (!d.tentar()) {
    const auto espera = d.esperaAntesDaProxima();
    if (!espera) {
      d.relatarOrfao();
      co_return;
    }
    co_await QCoro::sleepFor(*espera);
  }
}

void descartarAgora(const QString &temporario, const QString &alvo) {
  Descarte d(temporario, alvo);
  while (!d.tentar()) {
    const auto espera = d.esperaAntesDaProxima();
    if (!espera) return d.relatarOrfao();
    // The cast cannot meet a negative number, since proxima hands out only waits above zero.
    QThread::msleep(static_cast<unsigned long>(espera->count()));
  }
}

} // namespace

QString ArquivoAtomico::descreverErro(int codigo) {
  const char *nome = nomeDoErro(codigo);
  // 32 becomes "32 ERROR_SHARING_VIOLATION", while 267 has no name in the table and becomes "267".
  return nome ? QString::number(codigo) + QLatin1Char(' ') + QLatin1String(nome)
              : QString::number(codigo);
}

// Codes listed here stop a replacement on its first failure. Others, unknown ones included, are
// retried: 5 and 32, for instance, can go away once another process lets go of the file.
bool ArquivoAtomico::codigoPermanente(int codigo) {
  switch (codigo) {
  case 2: case 3: case 15: case 17: case 19: case 87: case 112:
  case 123: case 161: case 206: case 267:
    return true;
  default:
    return false;
  }
}

// The paths are taken by value because the coroutine may outlive the caller's strings while it
// sleeps.
QCoro::Task<void> ArquivoAtomico::substituir(QString temporario, QString destino) {
  Troca troca(temporario, destino);
  while (!troca.tentar()) {
    const auto espera = troca.esperaAntesDaProxima();
    if (!espera) troca.desistir();
    co_await QCoro::sleepFor(*espera);
  }
  troca.concluir();
}

void ArquivoAtomico::substituirAgora(const QString &temporario, const QString &destino) {
  Troca troca(temporario, destino);
  while (!troca.tentar()) {
    const auto espera = troca.esperaAntesDaProxima();
    if (!espera) troca.desistir();
    QThread::msleep(static_cast<unsigned long>(espera->count()));
  }
  troca.concluir();
}

QCoro::Task<void> ArquivoAtomico::gravarBytes(QString caminho, QByteArray bytes) {
  criarPasta(caminho);
  const QString temporario = temporarioPara(caminho);
  // A handler may not contain co_await, so the exception is parked here and rethrown once the
  // awaited clean-up is over.
  std::exception_ptr falha;
  try {
    // This write blocks even in the coroutine form; only the pauses between attempts give control
    // back to the event loop.
    arquivo_atomico::gravarTemporario(temporario, bytes, caminho);
    co_await substituir(temporario, caminho);
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    co_await descartar(temporario, caminho);
    std::rethrow_exception(falha);
  }
}

void ArquivoAtomico::gravarBytesAgora(const QString &caminho, const QByteArray &bytes) {
  criarPasta(caminho);
  const QString temporario = temporarioPara(caminho);
  try {
    arquivo_atomico::gravarTemporario(temporario, bytes, caminho);
    substituirAgora(temporario, caminho);
  } catch (...) {
    // The blocking clean-up can run inside the handler, and the bare throw then passes on the
    // original exception unchanged.
    descartarAgora(temporario, caminho);
    throw;
  }
}

QCoro::Task<void> ArquivoAtomico::gravarTexto(QString caminho, QString texto) {
  co_await gravarBytes(std::move(caminho), texto.toUtf8());
}

QString ArquivoAtomico::preservarInvalido(const QString &caminho) {
  // QFile::copy does not overwrite an existing file, so the microsecond suffix gives later copies
  // of the same path a name of their own.
  const QString copia = caminho + QStringLiteral(".corrupt-") + QString::number(microssegundosAgora());
  QFile::copy(caminho, copia);
  return copia;
}
