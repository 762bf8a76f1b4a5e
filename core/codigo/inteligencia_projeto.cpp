/*
 * Keeps a map of each project root (files, languages, symbols, imports, Git activity) and rebuilds
 * it by reading only what changed. mapear answers from memory while the entry is fresh and nothing
 * is pending; otherwise a worker walks the tree, taking unchanged files from the stored index, and
 * the result is written to disk, cached and then completed with Git counts in the background.
 * invalidar queues a changed path and drops the cached map, and mapaDoTurno bounds the wait by
 * falling back on the last map. Workers receive copies, so the members are touched outside them.
 */
#include "core/codigo/inteligencia_projeto.h"

#include "core/codigo/regras_do_mapa.h"
#include "core/projetos/git_seguro.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/base/com_prazo.h"
#include "data/base/console.h"
#include "data/base/guarda.h"
#include "data/base/pastas.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtConcurrent>
#include <algorithm>
#include <stdexcept>

namespace {

constexpr int kMaxArquivos = 5000;
// 512 KiB; a larger file is left out of the map altogether, not cut.
constexpr qint64 kMaxTamanho = 524288;
constexpr qint64 kMaxIndice = 64LL * 1024 * 1024;
constexpr qint64 kValidadeMs = 120 * 1000;

// What the worker hands back. A failure travels as text in erro, and mapear turns it into an
// exception after the await.
struct Caminhada {
  MapaDoProjeto mapa;
  qint64 lidos = 0;
  QString erro;
};

// Folders of the first ignore rule: every file under them is ignored, so
// they are not even listed.
bool pastaSempreIgnorada(const QString &nome) {
  static const QSet<QString> pastas = {
      QStringLiteral(".git"),   QStringLiteral(".dart_tool"), QStringLiteral(".idea"),
      QStringLiteral(".vscode"), QStringLiteral(".vexora"),   QStringLiteral("node_modules"),
      QStringLiteral("build"),  QStringLiteral("dist"),       QStringLiteral("coverage"),
      QStringLiteral("vendor"), QStringLiteral("__pycache__"), QStringLiteral(".next")};
  return pastas.contains(nome);
}

// Any failure gives nullopt, which only costs time: the walk then reads every file anew. The
// stored root is compared as well, so an index made for another folder is not taken over.
std::optional<MapaDoProjeto> lerIndice(const QString &arquivo, const QString &raiz) {
  QFile f(arquivo);
  if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxIndice) return std::nullopt;
  const QByteArray bytes = f.read(kMaxIndice + 1);
  if (bytes.isEmpty() || bytes.size() > kMaxIndice) return std::nullopt;
  const Json j = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  std::optional<MapaDoProjeto> m = MapaDoProjeto::fromJson(j);
  if (!m || m->raiz != raiz) return std::nullopt;
  return m;
}

std::optional<ArquivoIndexado> indexar(const QString &absoluto, const QString &relativo, qint64 tamanho,
                                       qint64 modificado) {
  QFile f(absoluto);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  // A file that grew since its status was read is cut at the bound.
  const QByteArray bytes = f.read(kMaxTamanho + 1);
  // A NUL byte marks the file as binary; such files, like those that are not valid UTF-8, get no
  // entry in the map.
  if (bytes.size() > kMaxTamanho || bytes.contains('\0')) return std::nullopt;
  QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString texto = d.decode(bytes);
  if (d.hasError()) return std::nullopt;
  ArquivoIndexado a;
  a.caminho = relativo;
  // Size and time are the ones taken before the file was opened, so a file altered in between
  // differs from its entry at the next walk and is read again.
  a.tamanho = tamanho;
  a.modificadoEm = modificado;
  a.linguagem = regras_do_mapa::linguagem(relativo);
  a.simbolos = regras_do_mapa::simbolos(texto, a.linguagem);
  a.importacoes = regras_do_mapa::importacoes(texto, a.linguagem);
  a.teste = regras_do_mapa::ehTeste(relativo);
  return a;
}

Caminhada caminhar(const QString &raiz, const QString &arquivoDoIndice, const QSet<QString> &pendentes) {
  Caminhada c;
  const std::optional<MapaDoProjeto> anterior = lerIndice(arquivoDoIndice, raiz);
  // These pointers lead into anterior, which has to stay alive and unchanged until the walk ends.
  QHash<QString, const ArquivoIndexado *> antes;
  if (anterior)
    for (const ArquivoIndexado &a : anterior->arquivos) antes.insert(a.caminho, &a);
  const regras_do_mapa::Ignorador ignorador = regras_do_mapa::Ignorador::criar(raiz);
  MapaDoProjeto &m = c.mapa;
  m.raiz = raiz;
  if (!QDir(raiz).isReadable()) {
    c.erro = QStringLiteral("não foi possível listar ") + raiz;
    return c;
  }
  const QDir dirRaiz(raiz);
  QStringList pastas{raiz};
  const auto filtro = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks;
  while (!pastas.isEmpty() && !m.truncado) {
    const QString pasta = pastas.takeLast();
    // The iterator lists one folder only; descending goes through the pastas stack, which is how
    // an ignored folder is skipped without being read.
    QDirIterator it(pasta, filtro);
    while (it.hasNext()) {
      it.next();
      const QFileInfo info = it.fileInfo();
      if (info.isSymLink()) continue;
      if (info.isDir()) {
        if (!pastaSempreIgnorada(info.fileName())) pastas << info.filePath();
        continue;
      }
      if (!info.isFile()) continue;
      const QString relativo = dirRaiz.relativeFilePath(info.filePath()).replace(u'\\', u'/');
      if (regras_do_mapa::deveIgnorar(relativo, ignorador)) continue;
      // The mark is set by the first accepted file beyond the limit: a project of exactly 5000
      // files is complete, and the next one truncates it and ends both loops.
      if (m.arquivos.size() >= kMaxArquivos) {
        m.truncado = true;
        break;
      }
      const qint64 tamanho = info.size();
      const qint64 modificado = info.lastModified().toMSecsSinceEpoch();
      if (tamanho > kMaxTamanho) continue;
      const ArquivoIndexado *velho = antes.value(relativo);
      // An entry is reused when size and time both match. A pending path is read regardless, which
      // catches an edit that left both the same.
      if (!pendentes.contains(relativo) && velho && velho->tamanho == tamanho && velho->modificadoEm == modificado) {
        m.arquivos << *velho;
        continue;
      }
      // Counts attempts, so a file that turns out to be binary or unreadable is included.
      ++c.lidos;
      if (std::optional<ArquivoIndexado> a = indexar(info.filePath(), relativo, tamanho, modificado))
        m.arquivos << std::move(*a);
    }
  }
  // Listing order varies between systems; sorting by path makes the map, and the order of
  // languages and markers derived from it below, repeatable.
  std::sort(m.arquivos.begin(), m.arquivos.end(),
            [](const ArquivoIndexado &a, const ArquivoIndexado &b) { return a.caminho < b.caminho; });
  for (const ArquivoIndexado &a : m.arquivos) {
    if (regras_do_mapa::ehMarcador(a.caminho)) m.marcadores << a.caminho;
    if (a.linguagem.isEmpty()) continue;
    auto l = std::find_if(m.linguagens.begin(), m.linguagens.end(),
                          [&a](const auto &p) { return p.first == a.linguagem; });
    if (l == m.linguagens.end()) m.linguagens.append({a.linguagem, 1});
    else ++l->second;
  }
  regras_do_mapa::lerMarcadores(raiz, m.marcadores, m.comandos, m.dependencias);
  std::sort(m.dependencias.begin(), m.dependencias.end());
  // The former counts stand in until atualizarAtividadeGit has new ones.
  if (anterior) m.atividadeGit = anterior->atividadeGit;
  // Besides dating the map, this value identifies its generation: atualizarAtividadeGit compares
  // it before replacing anything.
  m.atualizadoEm = QDateTime::currentMSecsSinceEpoch();
  return c;
}

// How many of the last 120 commits touched each file of the map, from
// `git log`'s listing.
QList<std::pair<QString, qint64>> contarAtividade(const QByteArray &listagem, const MapaDoProjeto &mapa) {
  QSet<QString> doMapa;
  for (const ArquivoIndexado &a : mapa.arquivos) doMapa.insert(a.caminho);
  QList<std::pair<QString, qint64>> contagem;
  // Maps a path to its place in contagem, so the list keeps the order first met. A listing of
  // a.cpp, b.cpp, a.cpp gives a.cpp 2 and b.cpp 1, if both are in the map.
  QHash<QString, qsizetype> onde;
  static const QRegularExpression quebras(QStringLiteral("[\r\n]+"));
  for (QString linha : QString::fromUtf8(listagem).split(quebras)) {
    linha = linha.trimmed().replace(u'\\', u'/');
    if (!doMapa.contains(linha)) continue;
    const auto it = onde.constFind(linha);
    if (it == onde.constEnd()) {
      onde.insert(linha, contagem.size());
      contagem.append({linha, 1});
    } else {
      ++contagem[*it].second;
    }
  }
  return contagem;
}

}  // namespace

QCoro::Task<void> InteligenciaProjeto::atualizarAtividadeGit(QString raiz, MapaDoProjeto mapa, QString indice) {
  Guarda eu(this);
  // Only a .git folder directly in the root counts; a subfolder of a repository, or a linked
  // worktree whose .git is a file, keeps the counts it has.
  if (!QFileInfo(QDir(raiz).filePath(QStringLiteral(".git"))).isDir()) co_return;
  // Git missing, failing or taking over 2 s counts nothing.
  const QStringList a{QStringLiteral("log"), QStringLiteral("-n"), QStringLiteral("120"), QStringLiteral("--name-only"),
                      QStringLiteral("--pretty=format:")};
  OpcoesDoGit o;
  o.processo.limiteMs = 2000;
  std::optional<SaidaCrua> log;
  try {
    GUARDADO(eu, const SaidaCrua r = co_await rodarGit(raiz, a, o));
    log = r;
  } catch (const FalhaDoProcesso &) {
  }
  if (!log || log->codigo != 0) co_return;
  const QByteArray listagem = log->saida;
  QFuture<QList<std::pair<QString, qint64>>> futuro =
      QtConcurrent::run([listagem, mapa] { return contarAtividade(listagem, mapa); });
  GUARDADO(eu, const std::optional<QList<std::pair<QString, qint64>>> contagem = co_await futuro);
  // Equal counts end here, which spares a write of the index and a signal that would announce
  // nothing new.
  if (!contagem || contagem->isEmpty() || *contagem == mapa.atividadeGit) co_return;
  // Only over the same generation of the map, with nothing pending: never
  // over a newer index.
  const auto c = _cache.constFind(raiz);
  if (c == _cache.constEnd() || c->mapa.atualizadoEm != mapa.atualizadoEm || !_pendentes.value(raiz).isEmpty())
    co_return;
  mapa.atividadeGit = *contagem;
  try {
    GUARDADO(eu, co_await ArquivoAtomico::gravarBytes(indice, QByteArray::fromStdString(mapa.toJson().dump())));
  } catch (const std::exception &) {
    co_return;
  }
  // The cache is looked up again because the write was awaited: an invalidation or a newer walk in
  // the meantime takes precedence over this map.
  const auto d = _cache.constFind(raiz);
  if (d == _cache.constEnd() || d->mapa.atualizadoEm != mapa.atualizadoEm) co_return;
  // The new entry also restarts the 120 s during which mapear answers from memory.
  _cache.insert(raiz, EntradaDoCache{QDateTime::currentDateTime(), mapa});
  _ultimos.insert(raiz, mapa);
  Q_EMIT atividadeAtualizada(raiz);
}

InteligenciaProjeto::InteligenciaProjeto(QString pastaDoSuporte, QObject *parent)
    : QObject(parent), _suporte(std::move(pastaDoSuporte)) {}

InteligenciaProjeto &InteligenciaProjeto::instance() {
  // Allocated once and never deleted, so no destructor runs at program exit.
  static InteligenciaProjeto *i = new InteligenciaProjeto(Pastas::atuais().suporte);
  return *i;
}

QString InteligenciaProjeto::normalizar(const QString &raiz) {
  if (raiz.trimmed().isEmpty()) return {};
  // The result is the key of every table here, so each public entry has to pass through it:
  // /a/b/../c/ and /a/c become the same root. Links are not resolved, so a link and its target
  // count as two roots.
  return QDir::cleanPath(QFileInfo(raiz).absoluteFilePath());
}

QString InteligenciaProjeto::arquivoDoIndice(const QString &raizNormalizada) const {
  const QString pasta = QDir(_suporte).filePath(QStringLiteral("indices_de_projeto"));
  QDir().mkpath(pasta);
  // The digest turns a path of any length and any characters into a fixed name of 64 hexadecimal
  // digits.
  const QByteArray digesto = QCryptographicHash::hash(raizNormalizada.toUtf8(), QCryptographicHash::Sha256).toHex();
  return QDir(pasta).filePath(QString::fromLatin1(digesto) + QStringLiteral(".json"));
}

QCoro::Task<std::optional<MapaDoProjeto>> InteligenciaProjeto::mapear(QString raizDada) {
  Guarda eu(this, std::optional<MapaDoProjeto>{});
  const QString raiz = normalizar(raizDada);
  if (raiz.isEmpty() || !QFileInfo(raiz).isDir()) co_return std::nullopt;
  const qint64 agora = QDateTime::currentMSecsSinceEpoch();
  const auto c = _cache.constFind(raiz);
  if (c != _cache.constEnd() && agora - c->lidoEm.toMSecsSinceEpoch() < kValidadeMs &&
      _pendentes.value(raiz).isEmpty())
    co_return MapaDoProjeto(c->mapa);
  // Taken out before the walk starts: a change reported while it runs lands in a fresh set and is
  // not mistaken for one this walk has covered.
  const QSet<QString> pendentes = _pendentes.take(raiz);
  const QString indice = arquivoDoIndice(raiz);
  ++_caminhadas;
  _emCurso.insert(raiz);
  QFuture<Caminhada> futuro = QtConcurrent::run([raiz, indice, pendentes] { return caminhar(raiz, indice, pendentes); });
  GUARDADO(eu, const Caminhada feita = co_await futuro);
  _emCurso.remove(raiz);
  _lidos += feita.lidos;
  if (!feita.erro.isEmpty()) throw std::runtime_error(feita.erro.toStdString());
  // A unique temporary name per write: two walks of one root never share
  // one, and the old index stays until the new one replaces it.
  const QByteArray bytes = QByteArray::fromStdString(feita.mapa.toJson().dump());
  GUARDADO(eu, co_await ArquivoAtomico::gravarBytes(indice, bytes));
  // If something became pending during the walk, this entry is stored but not served, since the
  // test at the top of mapear also asks for an empty pending set.
  _cache.insert(raiz, EntradaDoCache{QDateTime::currentDateTime(), feita.mapa});
  _ultimos.insert(raiz, feita.mapa);
  // Not awaited, so the caller gets its map at once with the former Git counts;
  // atividadeAtualizada tells when new ones are stored.
  atualizarAtividadeGit(raiz, feita.mapa, indice);
  co_return MapaDoProjeto(feita.mapa);
}

void InteligenciaProjeto::invalidar(const QString &raizDada, const QString &caminho) {
  const QString raiz = normalizar(raizDada);
  if (raiz.isEmpty() || caminho.isEmpty()) return;
  const QString absoluto = QDir::cleanPath(QDir(raiz).absoluteFilePath(caminho));
  QString relativo;
  // The slash is part of the comparison, or /a/proj2/x would pass as a file of /a/proj. The root
  // itself becomes ".", which matches no file but still forces a walk; a path outside is ignored.
  if (absoluto == raiz) relativo = QStringLiteral(".");
  else if (absoluto.startsWith(raiz.endsWith(u'/') ? raiz : raiz + u'/'))
    relativo = QDir(raiz).relativeFilePath(absoluto).replace(u'\\', u'/');
  else return;
  _pendentes[raiz].insert(relativo);
  _cache.remove(raiz);
}

QCoro::Task<std::optional<MapaDoProjeto>> InteligenciaProjeto::mapaDoTurno(QString raizDada,
                                                                           std::chrono::milliseconds prazo) {
  Guarda eu(this, std::optional<MapaDoProjeto>{});
  const QString raiz = normalizar(raizDada);
  const auto c = _ultimos.constFind(raiz);
  // With no earlier map there is nothing to fall back on, so a first turn waits for the whole walk
  // and prazo does not apply.
  if (c == _ultimos.constEnd()) co_return co_await mapear(raizDada);
  // Copied because the await below may change _ultimos and leave c dangling.
  const MapaDoProjeto ultimo = *c;
  if (!_emCurso.contains(raiz)) {
    GUARDADO(eu, auto pronto = co_await comPrazo(mapear(raizDada), prazo));
    if (pronto) co_return std::move(*pronto);
  }
  console::escrever(QStringLiteral("inteligencia-projeto"),
                    QStringLiteral("mapa atrasado; o turno segue com o anterior"));
  co_return ultimo;
}

QList<std::pair<QString, qint64>> InteligenciaProjeto::linguagensRecentes() const {
  const QDateTime limite = QDateTime::currentDateTime().addSecs(-6 * 3600);
  QList<std::pair<QString, qint64>> r;
  for (const EntradaDoCache &e : _cache) {
    // Only roots still in the cache and read within the last six hours are summed: C++ with 10
    // files in one root and 5 in another counts 15. An invalidated root is missing until it is
    // mapped again.
    if (e.lidoEm < limite) continue;
    for (const auto &[nome, n] : e.mapa.linguagens) {
      if (nome.trimmed().isEmpty() || n <= 0) continue;
      auto it = std::find_if(r.begin(), r.end(), [&nome](const auto &p) { return p.first == nome; });
      if (it == r.end()) r.append({nome, n});
      else it->second += n;
    }
  }
  std::stable_sort(r.begin(), r.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
  return r.mid(0, 12);
}
