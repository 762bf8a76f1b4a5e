/*
 * Classifies library items by extension first and MIME type second, and decides which of them a
 * filter lets through. The filter's check takes the kind from tipoDoItem, which combines
 * tipoDoArquivo with the raster test, and then compares the origin. The name tables turn both
 * enums into text and back. dentroDaPasta stands apart: it asks the file system where a path
 * really leads.
 */
#include "core/documentos/itens_da_biblioteca.h"

#include "core/documentos/documentos.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Indexed by the enum's integer value, so the order here must stay equal to that of TipoDoArquivo;
// a kind added to the enum alone would read past the end. The same holds for kOrigens.
const char *const kTipos[] = {"imagem", "video", "documento", "codigo", "modelo3d", "audio", "outro"};
const char *const kOrigens[] = {"todas", "geradas", "enviadas", "recebidas"};

bool ehMimeRaster(const QString &mime) {
  const QString m = mime.trimmed().toLower();
  return m == u"image/jpeg" || m == u"image/png" || m == u"image/webp" || m == u"image/gif";
}

} // namespace

QString nomeDoTipo(TipoDoArquivo t) { return QString::fromLatin1(kTipos[int(t)]); }

// The match is exact, including case: "video" gives a kind, "Video" gives none.
std::optional<TipoDoArquivo> tipoDeNome(const QString &nome) {
  for (int i = 0; i < int(std::size(kTipos)); ++i)
    if (nome == QLatin1String(kTipos[i])) return TipoDoArquivo(i);
  return std::nullopt;
}

QString nomeDaOrigemDoFiltro(OrigemDoFiltro o) { return QString::fromLatin1(kOrigens[int(o)]); }

std::optional<OrigemDoFiltro> origemDoFiltroDeNome(const QString &nome) {
  for (int i = 0; i < int(std::size(kOrigens)); ++i)
    if (nome == QLatin1String(kOrigens[i])) return OrigemDoFiltro(i);
  return std::nullopt;
}

TipoDoArquivo tipoDoArquivo(const QString &nomeOuCaminho, const QString &mime) {
  static const QStringList imagens = {"jpg", "jpeg", "png", "webp", "gif"};
  static const QStringList videos = {"mp4", "mov", "webm", "mkv", "avi", "m4v"};
  static const QStringList audios = {"mp3", "wav", "ogg", "m4a", "aac", "flac", "opus"};
  static const QStringList modelos = {"glb", "gltf", "stl", "obj", "fbx", "3mf", "ply", "usdz"};
  static const QStringList codigos = {"py",   "js",   "ts",  "tsx",  "jsx", "dart", "php",  "java", "kt",
                                      "swift", "c",   "h",   "cpp",  "cs",  "go",   "rs",   "rb",   "sh",
                                      "ps1",  "sql",  "html", "htm", "css", "scss", "json", "yaml", "yml",
                                      "xml",  "toml", "ini", "lua",  "r",   "vue",  "svelte"};
  const QString ext = Documentos::extensaoDe(nomeOuCaminho);
  if (imagens.contains(ext)) return TipoDoArquivo::imagem;
  if (videos.contains(ext)) return TipoDoArquivo::video;
  if (audios.contains(ext)) return TipoDoArquivo::audio;
  if (modelos.contains(ext)) return TipoDoArquivo::modelo3d;
  if (codigos.contains(ext)) return TipoDoArquivo::codigo;
  // An unlisted extension settles the matter before the MIME type is looked at: "a.xyz" with
  // video/mp4 is a documento.
  if (!ext.isEmpty()) return TipoDoArquivo::documento;
  const QString m = mime.trimmed().toLower();
  if (ehMimeRaster(m)) return TipoDoArquivo::imagem;
  if (m.startsWith(u"video/")) return TipoDoArquivo::video;
  if (m.startsWith(u"audio/")) return TipoDoArquivo::audio;
  if (m.startsWith(u"model/")) return TipoDoArquivo::modelo3d;
  // The generic binary type says nothing about the content, so it ends as outro, like an empty
  // one.
  if (!m.isEmpty() && m != u"application/octet-stream") return TipoDoArquivo::documento;
  return TipoDoArquivo::outro;
}

bool ehImagemRaster(const ItemDaBiblioteca &item) {
  const QString alvo = item.nome.trimmed().isEmpty() ? item.caminho : item.nome;
  return Documentos::ehImagemRaster(alvo) || ehMimeRaster(item.mime);
}

TipoDoArquivo tipoDoItem(const ItemDaBiblioteca &item) {
  const QString alvo = item.nome.trimmed().isEmpty() ? item.caminho : item.nome;
  // The first pass leaves the MIME type out, so a specific extension wins. For "a.xyz" with
  // image/png it yields documento, and the raster test below then corrects that to imagem. A name
  // without extension and video/mp4 gets its kind from the last call.
  const TipoDoArquivo t = tipoDoArquivo(alvo, QString());
  if (t != TipoDoArquivo::documento && t != TipoDoArquivo::outro) return t;
  if (ehImagemRaster(item)) return TipoDoArquivo::imagem;
  return tipoDoArquivo(alvo, item.mime);
}

FiltroDaBiblioteca FiltroDaBiblioteca::copiar(std::optional<QList<TipoDoArquivo>> novosTipos,
                                              std::optional<OrigemDoFiltro> novaOrigem) const {
  FiltroDaBiblioteca f = *this;
  if (novosTipos) f.tipos = *novosTipos;
  if (novaOrigem) f.origem = *novaOrigem;
  return f;
}

bool FiltroDaBiblioteca::aceita(const ItemDaBiblioteca &item) const {
  if (!tipos.isEmpty()) {
    const TipoDoArquivo t = tipoDoItem(item);
    // One way only: choosing documento also lets outro through, but choosing outro does not let
    // documento through.
    if (!tipos.contains(t) && !(t == TipoDoArquivo::outro && tipos.contains(TipoDoArquivo::documento)))
      return false;
  }
  switch (origem) {
  case OrigemDoFiltro::todas: return true;
  case OrigemDoFiltro::geradas: return item.origem == OrigemImagem::gerada;
  case OrigemDoFiltro::enviadas: return item.origem == OrigemImagem::enviada;
  case OrigemDoFiltro::recebidas: return item.origem == OrigemImagem::recebida;
  }
  return false;
}

FiltroBiblioteca restricaoDaOrigem(OrigemDoFiltro o) {
  switch (o) {
  case OrigemDoFiltro::todas: return FiltroBiblioteca::todas;
  case OrigemDoFiltro::enviadas: return FiltroBiblioteca::enviadas;
  case OrigemDoFiltro::geradas:
  // The query cannot tell these two apart, so its result still has to go through aceita, which
  // compares the exact origin.
  case OrigemDoFiltro::recebidas: return FiltroBiblioteca::recebidas;
  }
  return FiltroBiblioteca::todas;
}

bool dentroDaPasta(const QString &caminho, const QString &pasta) {
  // The canonical path has links and ".." resolved, and is empty when nothing exists there.
  const QString arquivo = QFileInfo(caminho).canonicalFilePath();
  const QString raiz = QFileInfo(pasta).canonicalFilePath();
  if (arquivo.isEmpty() || raiz.isEmpty()) return false;
  // The closing slash keeps "/a/bib" from matching "/a/biblioteca/x". A root such as "/" already
  // ends in one. The folder itself does not count as inside.
  const QString prefixo = raiz.endsWith(u'/') ? raiz : raiz + u'/';
#ifdef Q_OS_WIN
  return arquivo.startsWith(prefixo, Qt::CaseInsensitive);
#else
  return arquivo.startsWith(prefixo);
#endif
}
