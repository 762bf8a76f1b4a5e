/*
 * Finds the GGUF models on this computer and returns them as one list sorted by name. The search
 * takes the program's own folder first, then LM Studio's, then Ollama's; a path already seen is
 * dropped. Plain folders are scanned by file name, with the parts of a split model joined into one
 * entry, while Ollama's stores are read through their manifests, which lead to blobs without an
 * extension. A missing folder or a bad manifest gives no entry and does not stop the search. The
 * asynchronous form runs the same search on a pool thread.
 */
#include "ia_local/modelos_no_pc.h"

#include "data/base/json.h"

#include <QCoroFuture>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent>
#include <algorithm>

namespace {

// The whole manifest is loaded into memory, so the size is checked first; a file of exactly
// 1048576 bytes is still read.
constexpr qint64 kTetoDoManifesto = 1 << 20; // Ollama's manifests are a few hundred bytes

// Every regular file under `pasta`, symbolic links neither listed nor
// entered; an unreadable folder is passed over.
QStringList arquivosSob(const QString &pasta) {
  QStringList r;
  QDirIterator it(pasta, QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo f = it.fileInfo();
    if (f.isFile() && !f.isSymLink()) r << f.filePath();
  }
  return r;
}

// Works on the text alone: "a/b/../c" becomes "a/c", but links are not resolved and case is kept.
QString normalizado(const QString &caminho) { return QDir::cleanPath(QDir::fromNativeSeparators(caminho)); }

} // namespace

QString rotuloDe(OrigemDoModelo o) {
  switch (o) {
  case OrigemDoModelo::vexora: return QStringLiteral("Vexora");
  case OrigemDoModelo::lmStudio: return QStringLiteral("LM Studio");
  case OrigemDoModelo::ollama: return QStringLiteral("Ollama");
  }
  return {};
}

// The extension goes first because the part suffix is matched only at the end. "Llama 3
// (Q4)-00001-of-00002.gguf" becomes "llama 3 (q4)", then "llama-3-q4-"; a hyphen left at the end
// stays.
QString ModeloNoPc::apelido() const {
  static const QRegularExpression gguf(QStringLiteral(R"(\.gguf$)"));
  static const QRegularExpression parte(QStringLiteral(R"(-\d{5}-of-\d{5}$)"));
  static const QRegularExpression outros(QStringLiteral(R"([^a-z0-9.:_-]+)"));
  static const QRegularExpression tracos(QStringLiteral("-+"));
  QString a = nome.toLower();
  a.remove(gguf);
  a.remove(parte);
  a.replace(outros, QStringLiteral("-"));
  // Hyphens already in the name pass the previous step, so "a - b" is "a---b" here and becomes
  // "a-b".
  a.replace(tracos, QStringLiteral("-"));
  return a.isEmpty() ? QStringLiteral("modelo-local") : a;
}

PastasConhecidas::PastasConhecidas(const QProcessEnvironment &ambiente) {
  _home = ambiente.value(QStringLiteral("HOME"));
  // An empty HOME counts as unset.
  if (_home.isEmpty()) _home = ambiente.value(QStringLiteral("USERPROFILE"));
  _ollamaModels = ambiente.value(QStringLiteral("OLLAMA_MODELS"));
}

// Without a home folder, relative to the working folder.
static QString naCasa(const QString &casa, const QString &rel) { return casa.isEmpty() ? rel : QDir(casa).filePath(rel); }

QStringList PastasConhecidas::lmStudio() const {
  return {naCasa(_home, QStringLiteral(".lmstudio/models")), naCasa(_home, QStringLiteral(".cache/lm-studio/models"))};
}

// The default store is searched even when OLLAMA_MODELS is set; if both name the same folder, the
// caller drops the repeats by path.
QStringList PastasConhecidas::ollama() const {
  QStringList r;
  if (!_ollamaModels.isEmpty()) r << _ollamaModels;
  r << naCasa(_home, QStringLiteral(".ollama/models"));
  return r;
}

const QRegularExpression &padraoDaParte() {
  static const QRegularExpression re(QStringLiteral(R"(-(\d{5})-of-(\d{5})\.gguf$)"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

bool _ehGguf(const QString &arquivo) {
  QFile f(arquivo);
  if (!f.open(QIODevice::ReadOnly)) return false;
  // A file shorter than four bytes yields fewer bytes and so compares unequal.
  return f.read(4) == "GGUF";
}

QList<ModeloNoPc> _varrerGguf(const QString &pasta, OrigemDoModelo origem,
                              const std::function<void(const QStringList &)> &depoisDeListar) {
  if (pasta.isEmpty() || !QFileInfo(pasta).isDir()) return {};
  QStringList ordem;
  QHash<QString, QStringList> grupos;
  const QStringList listados = arquivosSob(pasta);
  if (depoisDeListar) depoisDeListar(listados);
  for (const QString &caminho : listados) {
    const QString nome = QFileInfo(caminho).fileName().toLower();
    // A multimodal projector ("mmproj") accompanies a model and cannot be served alone.
    if (!nome.endsWith(u".gguf") || nome.contains(u"mmproj")) continue;
    QString chave = caminho;
    // "m-00001-of-00003.gguf" and "m-00002-of-00003.gguf" both get the key "m.gguf". The key holds
    // the full path, so equal names in different folders stay apart.
    chave.replace(padraoDaParte(), QStringLiteral(".gguf"));
    // QHash has no order of its own; this list keeps the order of discovery.
    if (!grupos.contains(chave)) ordem << chave;
    grupos[chave] << caminho;
  }
  QList<ModeloNoPc> r;
  for (const QString &chave : ordem) {
    QStringList arquivos = grupos.value(chave);
    // The part numbers have a fixed width, so text order is part order. The first part must lead:
    // its path stands for the model, and llama.cpp opens a split model from it.
    std::sort(arquivos.begin(), arquivos.end());
    const QRegularExpressionMatch m = padraoDaParte().match(arquivos.first());
    if (m.hasMatch() && m.captured(2).toInt() != arquivos.size()) continue; // an incomplete split model
    qint64 bytes = 0;
    bool sumiu = false;
    for (const QString &a : arquivos) {
      const QFileInfo f(a);
      // Gone since the listing (a download deleted meanwhile): this group only.
      if (!f.exists()) {
        sumiu = true;
        break;
      }
      bytes += f.size();
    }
    if (sumiu) continue;
    r << ModeloNoPc{arquivos.first(), QFileInfo(arquivos.first()).fileName(), bytes, origem};
  }
  return r;
}

QList<ModeloNoPc> _modelosDoOllama(const QString &raiz) {
  const QDir loja(raiz);
  const QString manifestos = loja.filePath(QStringLiteral("manifests"));
  if (!QFileInfo(manifestos).isDir()) return {};
  static const QRegularExpression digestValido(QStringLiteral("^sha256:[0-9a-f]{64}$"));
  QList<ModeloNoPc> r;
  for (const QString &caminho : arquivosSob(manifestos)) {
    // Json::parse throws on malformed text; catching inside the loop loses that manifest only.
    try {
      QFile f(caminho);
      if (!f.open(QIODevice::ReadOnly) || f.size() > kTetoDoManifesto) continue;
      const Json j = Json::parse(f.readAll().toStdString());
      if (!j.is_object() || !j.contains("layers") || !j["layers"].is_array()) continue;
      std::optional<Json> camada;
      for (const Json &l : j["layers"])
        if (l.is_object() && l.value("mediaType", Json()) == "application/vnd.ollama.image.model") {
          camada = l;
          break;
        }
      if (!camada) continue;
      // A missing digest becomes an empty string and a non-string one its JSON text; neither
      // matches the pattern below.
      const Json d = camada->value("digest", Json());
      const QString digest = d.is_string() ? QString::fromStdString(d.get<std::string>())
                                           : (d.is_null() ? QString() : QString::fromStdString(d.dump()));
      // Only a SHA-256 digest names a blob: anything else ("sha256:/../x")
      // would reach outside the store.
      if (!digestValido.match(digest).hasMatch()) continue;
      // The manifest writes "sha256:" and the file name "sha256-", so the seven characters of the
      // prefix are cut.
      const QString blob = loja.filePath(QStringLiteral("blobs/sha256-") + digest.mid(7));
      const QFileInfo b(blob);
      if (!b.isFile() || b.isSymLink() || !_ehGguf(blob)) continue;
      // The last two folders of the path give the name: a manifest ending in "library/llama3/8b"
      // is shown as "llama3:8b".
      const QStringList partes = QDir(manifestos).relativeFilePath(caminho).split(u'/', Qt::SkipEmptyParts);
      const QString tag = partes.isEmpty() ? QString() : partes.last();
      const QString modelo = partes.size() < 2 ? QStringLiteral("modelo") : partes.at(partes.size() - 2);
      r << ModeloNoPc{blob, modelo + u':' + tag, b.size(), OrigemDoModelo::ollama};
    } catch (const std::exception &) {
      continue;
    }
  }
  return r;
}

QList<ModeloNoPc> procurarModelosNoPcAgora(const QString &pastaDeModelos, const PastasConhecidas &pastas) {
  QList<ModeloNoPc> r;
  QSet<QString> vistos;
  const auto juntar = [&](const QList<ModeloNoPc> &lista) {
    for (const ModeloNoPc &m : lista) {
      const QString n = normalizado(m.caminho);
      if (vistos.contains(n)) continue;
      vistos.insert(n);
      r << m;
    }
  };
  // The first finding of a path wins, so a model in a folder shared with LM Studio is credited to
  // the program's own folder.
  juntar(_varrerGguf(pastaDeModelos, OrigemDoModelo::vexora));
  for (const QString &p : pastas.lmStudio()) juntar(_varrerGguf(p, OrigemDoModelo::lmStudio));
  for (const QString &p : pastas.ollama()) juntar(_modelosDoOllama(p));
  // Being stable, the sort leaves models of equal name in the order of the search.
  std::stable_sort(r.begin(), r.end(),
                   [](const ModeloNoPc &a, const ModeloNoPc &b) { return a.nome.toLower() < b.nome.toLower(); });
  return r;
}

// The parameters are taken by value because the coroutine outlives the call expression; the worker
// gets copies of its own.
QCoro::Task<QList<ModeloNoPc>> procurarModelosNoPc(QString pastaDeModelos, PastasConhecidas pastas) {
  auto f = QtConcurrent::run([pastaDeModelos, pastas] { return procurarModelosNoPcAgora(pastaDeModelos, pastas); });
  const QList<ModeloNoPc> r = co_await f;
  co_return r;
}
