/*
 * Measures a project folder: file count, bytes, free space, last edit, system, architecture and
 * pending git changes. For a local folder a worker thread walks the tree into a JSON map, git adds
 * its count, and fromMap turns the map into the struct. For a remote folder two shell scripts
 * print key=value lines that are parsed into the same struct. In both, an absent value means it is
 * not known, and parcial marks totals that may be incomplete.
 */
#include "core/codigo/metricas_projeto.h"

#include "core/projetos/git_seguro.h"
#include "data/base/no_trabalhador.h"
#include "core/shell/ambiente.h"

#include <QCoroFuture>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QtConcurrent>
#include <limits>
#include <map>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// Accepts only a whole number from 0 up, with spaces around it allowed. Empty text, other
// characters, a negative value or one past 64 bits all give nothing, which callers treat as
// unknown.
std::optional<qint64> naoNegativo(const QString &t) {
  bool ok = false;
  const qint64 n = t.trimmed().toLongLong(&ok);
  if (!ok || n < 0) return std::nullopt;
  return n;
}

QString nomeDaPlataforma() {
  const QString p = plataformaDoPrograma();
  if (p == u"windows") return QStringLiteral("Windows");
  if (p == u"linux") return QStringLiteral("Linux");
  if (p == u"macos") return QStringLiteral("macOS");
  // An identifier without a display name is shown as it is.
  return p;
}

}  // namespace

// A count of 0 is a known value, so an empty folder that was measured is not "vazia". The parcial
// flag is not considered, as it carries no measurement.
bool MetricasProjeto::vazia() const {
  const auto branco = [](const std::optional<QString> &t) { return !t || t->trimmed().isEmpty(); };
  return !arquivos && !bytes && !bytesLivres && !ultimaEdicao && !mudancas && branco(sistema) && branco(arquitetura);
}

// Unknown values leave their key out instead of writing null or 0; parcial is written in every
// case.
Json MetricasProjeto::toMap() const {
  Json m = Json::object();
  if (arquivos) m["arquivos"] = *arquivos;
  if (bytes) m["bytes"] = *bytes;
  if (bytesLivres) m["bytes_livres"] = *bytesLivres;
  if (ultimaEdicao) m["ultima_edicao_ms"] = ultimaEdicao->toMSecsSinceEpoch();
  if (sistema && !sistema->trimmed().isEmpty()) m["sistema"] = json::u8(sistema->trimmed());
  if (arquitetura && !arquitetura->trimmed().isEmpty()) m["arquitetura"] = json::u8(arquitetura->trimmed());
  if (mudancas) m["mudancas"] = *mudancas;
  m["parcial"] = parcial;
  return m;
}

MetricasProjeto MetricasProjeto::fromMap(const Json &mapa) {
  MetricasProjeto r;
  if (!mapa.is_object()) return r;
  // Absent and null both mean unknown, but a value of another kind throws std::invalid_argument,
  // so the caller must be ready for that when the map comes from elsewhere.
  const auto numero = [&mapa](const char *chave) -> std::optional<qint64> {
    if (!mapa.contains(chave) || mapa[chave].is_null()) return std::nullopt;
    if (!mapa[chave].is_number()) throw std::invalid_argument(std::string("métrica sem número: ") + chave);
    return json::comoInteiro(mapa[chave]);
  };
  const auto texto = [&mapa](const char *chave) -> std::optional<QString> {
    if (!mapa.contains(chave) || mapa[chave].is_null()) return std::nullopt;
    const QString t = (mapa[chave].is_string() ? json::qs(mapa[chave].get<std::string>()) : json::qtexto(mapa[chave])).trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
  };
  r.arquivos = numero("arquivos");
  r.bytes = numero("bytes");
  r.bytesLivres = numero("bytes_livres");
  // A time of 0 or less is taken as no edit known, not as a date at or before 1970.
  if (const auto ms = numero("ultima_edicao_ms"); ms && *ms >= 1) r.ultimaEdicao = QDateTime::fromMSecsSinceEpoch(*ms);
  r.sistema = texto("sistema");
  r.arquitetura = texto("arquitetura");
  r.mudancas = numero("mudancas");
  r.parcial = mapa.contains("parcial") && mapa["parcial"].is_boolean() && mapa["parcial"].get<bool>();
  return r;
}

// Puts the platform name in front only when the product name lacks it. On Linux a distribution
// name without the word "Linux" gets "Linux · " before it, while on Windows a name that already
// contains "Windows" stays as it is. Line breaks become spaces so the result fits on one line.
QString _sistemaLocal() {
  static const QRegularExpression quebras(QStringLiteral("[\r\n]+"));
  const QString texto = QSysInfo::prettyProductName().replace(quebras, QStringLiteral(" ")).trimmed();
  const QString nome = nomeDaPlataforma();
  if (texto.isEmpty() || texto.compare(nome, Qt::CaseInsensitive) == 0) return nome;
  if (texto.contains(nome, Qt::CaseInsensitive)) return texto;
  return nome + QStringLiteral(" · ") + texto;
}

// Windows sets the first variable for a 32-bit process on a 64-bit system, where
// PROCESSOR_ARCHITECTURE would describe the process and not the machine; hence the order. Where
// neither has text, Qt's own detection answers.
std::optional<QString> _arquiteturaLocal() {
  QString a = qEnvironmentVariable("PROCESSOR_ARCHITEW6432");
  if (!qEnvironmentVariableIsSet("PROCESSOR_ARCHITEW6432")) a = qEnvironmentVariable("PROCESSOR_ARCHITECTURE");
  if (!a.trimmed().isEmpty()) return a.trimmed();
  const QString cpu = QSysInfo::currentCpuArchitecture().trimmed();
  if (cpu.isEmpty()) return std::nullopt;
  return cpu;
}

// Counts the lines of git status. Nothing is returned when the folder is not in a work tree, git
// fails or a process error is thrown; a work tree without changes gives 0, so the two can be told
// apart.
QCoro::Task<std::optional<qint64>> _mudancasGitLocal(QString caminho) {
  OpcoesDoGit o;
  o.programa = Ambiente::executavelLocal(QStringLiteral("git"));
  o.processo.limiteMs = 3000;
  const QStringList aDentro{QStringLiteral("-C"), caminho, QStringLiteral("rev-parse"), QStringLiteral("--is-inside-work-tree")};
  const QStringList aEstado{QStringLiteral("-C"), caminho, QStringLiteral("status"), QStringLiteral("--porcelain=v1"),
                            QStringLiteral("--untracked-files=normal")};
  SaidaCrua dentro, estado;
  try {
    dentro = co_await rodarGit(QString(), aDentro, o);
    // The exit code alone is not enough: inside a .git folder git succeeds but prints "false".
    if (dentro.codigo != 0 || dentro.saida.trimmed() != "true") co_return std::nullopt;
    o.processo.limiteMs = 4000;
    estado = co_await rodarGit(QString(), aEstado, o);
  } catch (const FalhaDoProcesso &) {
    co_return std::nullopt;
  }
  if (estado.codigo != 0) co_return std::nullopt;
  qint64 n = 0;
  // The output ends in a line break, so the split leaves an empty last piece that must not count.
  // With untracked files set to normal, a new folder is one line however many files it holds.
  for (const QByteArray &l : estado.saida.split('\n'))
    if (!l.trimmed().isEmpty()) ++n;
  co_return n;
}

// Blocking walk, meant for a worker thread. It returns an empty object when the path is not a
// folder, which the caller uses as its sign to stop.
Json _coletarMapaLocal(const Json &argumentos) {
  const QString caminho = json::str(argumentos, "caminho");
  const qint64 itens = json::inteiro(argumentos, "itens", 100000);
  const qint64 milissegundos = json::inteiro(argumentos, "milissegundos", 6000);
  if (caminho.isEmpty() || !QFileInfo(caminho).isDir()) return Json::object();
  QElapsedTimer relogio;
  relogio.start();
  bool parcial = false;
  qint64 arquivos = 0, bytes = 0, ultima = 0;
  QDirIterator it(caminho, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    // Tested before each entry is taken, so the totals gathered so far are kept and only marked as
    // partial. Folders do not count towards the item limit; in a tree made of folders alone, only
    // the time limit applies.
    if (relogio.elapsed() > milissegundos || arquivos >= itens) {
      parcial = true;
      break;
    }
    const QFileInfo f = it.nextFileInfo();
    // Links are left out, so a target is not counted a second time or from outside the folder.
    if (f.isSymLink()) continue;
    if (f.isDir()) {
      // A folder the walk cannot list ends it here.
      if (!f.isReadable() || !f.isExecutable()) {
        parcial = true;
        break;
      }
      continue;
    }
    if (!f.isFile()) continue;
    const QDateTime m = f.lastModified();
    // A file without a valid date is left out of the count and the bytes too, so the three totals
    // describe the same set of files.
    if (!m.isValid()) {
      parcial = true;
      continue;
    }
    ++arquivos;
    bytes += f.size();
    ultima = std::max(ultima, m.toMSecsSinceEpoch());
  }
  Json r = Json::object();
  r["arquivos"] = arquivos;
  r["bytes"] = bytes;
  if (const auto livres = _espacoLivre(caminho)) r["bytes_livres"] = *livres;
  // Without files the variable is still 0, which would read as a real date in 1970.
  if (arquivos > 0) r["ultima_edicao_ms"] = ultima;
  r["sistema"] = json::u8(_sistemaLocal());
  if (const auto a = _arquiteturaLocal()) r["arquitetura"] = json::u8(*a);
  r["parcial"] = parcial;
  return r;
}

QCoro::Task<Json> coletarMapaMetricasProjetoLocal(QString pasta) {
  Json argumentos = Json::object();
  argumentos["caminho"] = json::u8(pasta);
  argumentos["itens"] = 100000;
  argumentos["milissegundos"] = 6000;
  // The arguments are captured by copy, so the worker does not depend on the coroutine's own
  // variables.
  auto trabalho = noTrabalhador([argumentos] { return _coletarMapaLocal(argumentos); });
  Json r = co_await trabalho;
  // The folder does not exist or is not a folder, so git is not started.
  if (r.empty()) co_return r;
  const std::optional<qint64> mudancas = co_await _mudancasGitLocal(pasta);
  // Outside a work tree the key stays absent, which fromMap reads as unknown.
  if (mudancas) {
    // "parcial" stays the last key.
    const Json parcial = r["parcial"];
    r.erase("parcial");
    r["mudancas"] = *mudancas;
    r["parcial"] = parcial;
  }
  co_return r;
}

QCoro::Task<MetricasProjeto> coletarMetricasProjetoLocal(QString pasta) {
  const Json mapa = co_await coletarMapaMetricasProjetoLocal(pasta);
  co_return MetricasProjeto::fromMap(mapa);
}

QCoro::Task<std::optional<qint64>> espacoLivre(QString caminho) {
  // Runs on the thread pool because asking a slow or network disk can block the calling thread.
  const QFuture<std::optional<qint64>> trabalho = QtConcurrent::run([caminho] { return _espacoLivre(caminho); });
  const std::optional<qint64> r = co_await trabalho;
  co_return r;
}

// Units are steps of 1024 with one decimal: 1536 gives "1.5 KB". Below 1024 the exact number is
// shown, and a negative size counts as 0.
QString formatarBytesProjeto(qint64 bytes) {
  const double v = static_cast<double>(std::max<qint64>(0, bytes));
  constexpr double kb = 1024.0, mb = kb * 1024, gb = mb * 1024, tb = gb * 1024;
  if (v >= tb) return QString::number(v / tb, 'f', 1) + QStringLiteral(" TB");
  if (v >= gb) return QString::number(v / gb, 'f', 1) + QStringLiteral(" GB");
  if (v >= mb) return QString::number(v / mb, 'f', 1) + QStringLiteral(" MB");
  if (v >= kb) return QString::number(v / kb, 'f', 1) + QStringLiteral(" KB");
  return QString::number(std::max<qint64>(0, bytes)) + QStringLiteral(" B");
}

// Inside single quotes a POSIX shell expands nothing, so only the quote itself needs work: the
// literal is closed, a double-quoted ' is added and the literal is reopened. The text it's becomes
// 'it'"'"'s', and empty text becomes '', still one argument.
QString literalShell(const QString &texto) {
  return QLatin1Char('\'') + QString(texto).replace(u'\'', QStringLiteral("'\"'\"'")) + QLatin1Char('\'');
}

// Expects the path as $1 and saves it before sourcing os-release; the prefix keeps the script's
// variables apart from those that file sets. df -Pk prints one line per file system in 1024-byte
// blocks, so 2048 free blocks come out as 2097152 bytes. The change count is printed only inside a
// work tree.
QString _scriptDoSistema() {
  return QStringLiteral(R"sh(vexora_p="$1"
if [ -r /etc/os-release ]; then . /etc/os-release; vexora_s="${PRETTY_NAME:-Linux}"; else vexora_s="$(uname -s)"; fi
printf 'sistema=%s\n' "$vexora_s"
printf 'arquitetura=%s\n' "$(uname -m)"
vexora_l="$(df -Pk -- "$vexora_p" 2>/dev/null | tail -n 1 | awk '{print $4}')"
case "$vexora_l" in ''|*[!0-9]*) vexora_l=0 ;; esac
printf 'bytes_livres=%s\n' "$((vexora_l * 1024))"
if git -C "$vexora_p" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  printf 'mudancas=%s\n' "$(git -C "$vexora_p" status --porcelain=v1 --untracked-files=normal 2>/dev/null | wc -l | tr -d ' ')"
fi
)sh");
}

QString _scriptDosArquivos() {
  return QStringLiteral(R"sh(find "$1" -type f -printf '%s|%T@\n' 2>/dev/null | awk -F'|' '{ n++; b += $1; t = int($2); if (t > m) m = t } END { printf "arquivos=%d\nbytes=%.0f\nultima=%d\n", n, b, m }'
)sh");
}

// The word sh after the script fills $0, so the path arrives as $1. The path must already have
// gone through literalShell, since it is joined to the command as it stands; the script is quoted
// here.
QString _comandoRemoto(const QString &script, int segundos, const QString &caminhoCitado) {
  return QStringLiteral("timeout ") + QString::number(segundos) + QStringLiteral(" sh -c ") + literalShell(script) +
         QStringLiteral(" sh ") + caminhoCitado;
}

QCoro::Task<MetricasProjeto> coletarMetricasProjetoSsh(ExecutorRemoto executar, QString pasta) {
  const QString citado = literalShell(pasta);
  bool parcial = false;
  QString saida;
  // The scripts run one after the other and separately, so if the file walk fails, the system
  // values are still used, and the other way round.
  const std::pair<QString, int> scripts[] = {{_scriptDoSistema(), 4}, {_scriptDosArquivos(), 6}};
  for (const auto &[script, segundos] : scripts) {
    // Named before the wait (a GCC 12 trap, docs/desenvolvimento.md).
    const QString comando = _comandoRemoto(script, segundos, citado);
    // Two seconds longer than the limit inside the command, 6 for 4 and 8 for 6, so that the
    // remote timeout acts first and there is time for its answer to arrive.
    const std::chrono::milliseconds prazo = std::chrono::seconds(segundos + 2);
    const std::optional<QByteArray> r = co_await executar(comando, prazo);
    if (!r) parcial = true;
    else saida += QString::fromUtf8(*r);
    // Separates the two outputs even if the first does not end in a line break; the split below
    // ignores the extra empty lines.
    saida += QLatin1Char('\n');
  }
  static const QRegularExpression quebras(QStringLiteral("[\r\n]+"));
  std::map<QString, QString> valores;
  for (const QString &l : saida.split(quebras, Qt::SkipEmptyParts)) {
    // Cuts at the first equals sign, so a value may contain more of them. Lines without a key are
    // skipped, and a repeated key keeps its last value.
    const qsizetype igual = l.indexOf(u'=');
    if (igual <= 0) continue;
    valores[l.left(igual).trimmed()] = l.mid(igual + 1).trimmed();
  }
  const auto valor = [&valores](const char *chave) -> std::optional<QString> {
    const auto v = valores.find(QString::fromLatin1(chave));
    if (v == valores.end() || v->second.isEmpty()) return std::nullopt;
    return v->second;
  };
  // A missing key becomes empty text, which naoNegativo turns into unknown.
  const auto inteiro = [&valor](const char *chave) { return naoNegativo(valor(chave).value_or(QString())); };
  MetricasProjeto m;
  m.arquivos = inteiro("arquivos");
  m.bytes = inteiro("bytes");
  m.bytesLivres = inteiro("bytes_livres");
  // The script reports seconds, unlike the milliseconds of the local map. The 0 printed for a
  // folder without files is taken as no edit known.
  if (const auto u = inteiro("ultima"); u && *u >= 1) m.ultimaEdicao = QDateTime::fromSecsSinceEpoch(*u);
  m.sistema = valor("sistema");
  m.arquitetura = valor("arquitetura");
  m.mudancas = inteiro("mudancas");
  m.parcial = parcial;
  co_return m;
}

// Asks for the free space alone, and a blank path means the current remote folder. In the END
// block awk still holds the last line, whose fourth column is the available blocks. If df fails,
// the text is empty and the result is nothing.
QCoro::Task<std::optional<qint64>> espacoLivreProjetoSsh(ExecutorRemoto executar, QString caminho) {
  const QString citado = literalShell(caminho.trimmed().isEmpty() ? QStringLiteral(".") : caminho);
  const QString comando = QStringLiteral("df -Pk -- ") + citado + QStringLiteral(" 2>/dev/null | awk 'END {print $4}'");
  const std::chrono::milliseconds prazo = 6s;
  const std::optional<QByteArray> r = co_await executar(comando, prazo);
  if (!r) co_return std::nullopt;
  const std::optional<qint64> k = naoNegativo(QString::fromUtf8(*r));
  // Checked before multiplying so that the conversion from blocks to bytes cannot overflow; 5
  // blocks give 5120 bytes.
  if (!k || *k > std::numeric_limits<qint64>::max() / 1024) co_return std::nullopt;
  co_return *k * 1024;
}
