/*
 * Turns picked files and clipboard contents into message parts backed by stored copies. Both entry
 * points, anexarArquivos and anexarDaAreaDeTransferencia, split files by name into images and
 * documents and pass them to _guardarImagens and _guardarDocumentos, images first. Disk reads and
 * document copies run on worker threads and are awaited, while the picker, clipboard, image
 * storage and text extraction are reached through the replaceable functions in vizinhos(). The two
 * savers fail differently: an image that cannot be read throws to the caller, whereas a document
 * problem is reported through aviso and the parts already made are kept.
 */
#include "ui/zade/anexos.h"

#include "core/conversa/traducao.h"
#include "core/projetos/casa_vexora.h"
#include "data/arquivos/arquivo_atomico.h"
#include "llm/imagens.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <QtConcurrent>

namespace anexos {

// One shared set of functions, built on first use and returned by mutable reference, so an entry
// replaced by a caller stays replaced for later calls. escolherArquivos, temProvedorDaCasa and
// lerNoServidor are not set here.
Vizinhos &vizinhos() {
  static Vizinhos v = [] {
    Vizinhos v;
    v.pastaDosDocumentos = [] { return pastaLocalDaBiblioteca(QStringLiteral("documentos")); };
    // Arguments are taken by value because a coroutine keeps its own copies across a suspension,
    // while a reference could outlive what it points to.
    v.guardarImagem = [](QByteArray bytes) -> QCoro::Task<std::pair<QString, QString>> {
      const ImagemSalva s = co_await guardarImagemCompactada(bytes);
      co_return std::pair(s.caminho, s.mime);
    };
    v.lerNoFundo = [](QByteArray bytes, QString nome) -> QCoro::Task<LeituraDoc> {
      const QFuture<LeituraDoc> f = QtConcurrent::run(lerDocumentoNoFundo, std::pair(bytes, nome));
      const LeituraDoc l = co_await f;
      co_return l;
    };
    v.arquivosNaAreaDeTransferencia = &arquivosCopiados;
    v.imagemNaAreaDeTransferencia = &imagemCopiada;
    v.textoNaAreaDeTransferencia = [] { return QGuiApplication::clipboard()->text(); };
    return v;
  }();
  return v;
}

QStringList arquivosCopiados() {
  const QMimeData *m = QGuiApplication::clipboard()->mimeData();
  QStringList l;
  if (!m || !m->hasUrls()) return l;
  // Only local files count: a copied web address is skipped, so a clipboard holding nothing else
  // yields an empty list.
  for (const QUrl &u : m->urls())
    if (u.isLocalFile()) l << u.toLocalFile();
  return l;
}

QByteArray imagemCopiada() {
  const QMimeData *m = QGuiApplication::clipboard()->mimeData();
  if (!m) return {};
  // The encoded bytes as they were copied; a decoded picture only when the
  // owner offered no PNG or JPEG.
  for (const char *tipo : {"image/png", "image/jpeg"}) {
    const QByteArray b = m->data(QString::fromLatin1(tipo));
    if (!b.isEmpty()) return b;
  }
  if (!m->hasImage()) return {};
  const QImage img = qvariant_cast<QImage>(m->imageData());
  if (img.isNull()) return {};
  QByteArray b;
  QBuffer buf(&b);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return b;
}

namespace {

// Gives the text after the last dot, without the dot: "Foto.JPG" becomes "jpg". A name with no
// dot, or ending in one, gives an empty string.
QString extensaoMinuscula(const QString &nome) {
  const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
  return ponto < 0 ? QString() : nome.mid(ponto + 1).toLower();
}

QString mensagemDe(const std::exception &e) { return QString::fromUtf8(e.what()); }

// A file read once on a worker, at most one byte past the ceiling.
struct Lido {
  // estado does not cover a failure in the middle of reading: that leaves it at ok and fills erro,
  // so callers have to check both.
  enum { ok, sumiu, grande } estado = ok;
  QByteArray bytes;
  QString erro;
};

Lido lerNoTrabalhador(const QString &caminho) {
  Lido l;
  const QFileInfo info(caminho);
  // A folder counts as missing too, and so does a file that exists but cannot be opened.
  if (!info.exists() || !info.isFile()) {
    l.estado = Lido::sumiu;
    return l;
  }
  // The size is checked first so that a file known to be too large is not read at all; bytes stays
  // empty then.
  if (info.size() > kTeto) {
    l.estado = Lido::grande;
    return l;
  }
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) {
    l.estado = Lido::sumiu;
    return l;
  }
  // A file still growing: the ceiling holds for the bytes read.
  l.bytes = f.read(kTeto + 1);
  // The one byte read past the ceiling is what tells a file that outgrew it from one that fits
  // exactly.
  if (f.error() != QFileDevice::NoError) l.erro = f.errorString();
  else if (l.bytes.size() > kTeto) l.estado = Lido::grande;
  return l;
}

QString naoEncontrado(const QString &nome) {
  return nome + QStringLiteral(": ") + traduzir("arquivo não encontrado") + QLatin1Char('.');
}
QString naoSuportado(const QString &nome) {
  return nome + QStringLiteral(": ") + traduzir("tipo de arquivo não suportado") + QLatin1Char('.');
}
QString grandeDemais(const QString &nome) {
  return nome + QStringLiteral(": ") + traduzir("passa do teto de") + QStringLiteral(" 20 MB.");
}

} // namespace

bool ehImagem(const QString &nome) {
  static const QSet<QString> imagens{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                     QStringLiteral("webp"), QStringLiteral("gif")};
  return imagens.contains(extensaoMinuscula(nome));
}

// Expects the extension in lower case and without its dot, since the lookup is exact: "exe" is
// refused, "EXE" or ".exe" would not be.
bool recusado(const QString &extensao) {
  static const QSet<QString> recusadas = [] {
    QSet<QString> s;
    for (const char *e :
         {"exe",    "msi",  "msp",  "com",     "scr",    "dll",      "so",     "dylib",    "apk",  "app",   "dmg",
          "pkg",    "deb",  "rpm",  "iso",     "img",    "bin",      "jar",    "class",    "bat",  "cmd",   "ps1",
          "vbs",    "vbe",  "wsf",  "wsh",     "sh",     "bash",     "zsh",    "reg",      "lnk",  "desktop", "service",
          "zip",    "rar",  "7z",   "tar",     "gz",     "gzip",     "bz2",    "xz",       "cab",  "arj",   "tgz",
          "tbz",    "tbz2", "txz",  "zst",     "lz4",    "ace",      "war",    "ear",      "crx",  "xpi",   "hta",
          "pif",    "cpl",  "ocx",  "sys",     "command", "run",     "appimage", "gadget", "workflow", "action",
          "scpt",   "scptd", "wasm", "elf"})
      s.insert(QString::fromLatin1(e));
    return s;
  }();
  return recusadas.contains(extensao);
}

QString nomeDe(const QString &caminho) {
#ifdef Q_OS_WIN
  // Backslashes are turned into slashes first, as a Windows path may use either.
  return QFileInfo(QDir::fromNativeSeparators(caminho)).fileName();
#else
  return caminho.section(QLatin1Char('/'), -1);
#endif
}

// Gives the extension for a stored copy, dot included and case kept: "nota.PDF" gives ".PDF". One
// with punctuation, spaces or more than 12 characters is dropped, so "a.b-c" gives an empty string
// and the copy has no extension.
QString extensaoDaCopia(const QString &nome) {
  static const QRegularExpression valida(QStringLiteral("^[\\p{L}\\p{N}]{1,12}$"));
  const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
  if (ponto < 0) return {};
  const QString ext = nome.mid(ponto + 1);
  return valida.match(ext).hasMatch() ? QLatin1Char('.') + ext : QString();
}

QCoro::Task<QList<ContentPart>> anexarArquivos(Aviso aviso) {
  try {
    const QStringList escolhidos = co_await vizinhos().escolherArquivos();
    // Picking nothing ends quietly, with no notice.
    if (escolhidos.isEmpty()) co_return {};
    // Awaited inside the try, so that what _guardarImagens throws becomes a notice here instead of
    // reaching the caller.
    QList<ContentPart> partes = co_await separarEGuardar(escolhidos, aviso);
    co_return partes;
  } catch (const std::exception &e) {
    aviso(traduzir("Não consegui abrir o seletor de arquivos") + QStringLiteral(": ") + mensagemDe(e), true);
  }
  co_return {};
}

QCoro::Task<QList<ContentPart>> separarEGuardar(QStringList arquivos, Aviso aviso) {
  QStringList imagens, documentos;
  // The parts do not keep the order of selection: picking a.pdf and then b.png gives b.png first.
  // An image that throws also means no document is handled.
  for (const QString &a : arquivos) (ehImagem(nomeDe(a)) ? imagens : documentos) << a;
  QList<ContentPart> partes = co_await _guardarImagens(imagens);
  const QList<ContentPart> docs = co_await _guardarDocumentos(documentos, aviso);
  partes << docs;
  co_return partes;
}

QCoro::Task<QList<ContentPart>> _guardarImagens(QStringList arquivos) {
  QList<ContentPart> partes;
  for (const QString &a : arquivos) {
    // The path is captured by value because the lambda runs on another thread.
    const QFuture<Lido> futuro = QtConcurrent::run([a] { return lerNoTrabalhador(a); });
    const Lido lido = co_await futuro;
    if (lido.estado == Lido::sumiu) throw std::runtime_error(naoEncontrado(nomeDe(a)).toStdString());
    if (!lido.erro.isEmpty()) throw std::runtime_error(lido.erro.toStdString());
    QByteArray bytes = lido.bytes;
    // Here bytes is either empty or cut just past the ceiling, so the whole file has to be read
    // again.
    if (lido.estado == Lido::grande) {
      // Images have no ceiling: they are compacted before they are stored.
      const QFuture<QByteArray> todo = QtConcurrent::run([a] {
        QFile g(a);
        return g.open(QIODevice::ReadOnly) ? g.readAll() : QByteArray();
      });
      bytes = co_await todo;
    }
    const std::pair<QString, QString> salva = co_await vizinhos().guardarImagem(bytes);
    ContentPart p;
    p.type = QStringLiteral("image");
    p.path = salva.first;
    p.mime = salva.second;
    partes << p;
  }
  co_return partes;
}

namespace {

// The copy and its text are written on a worker: a disk slow to confirm a
// write must not hold the window's frames.
QCoro::Task<void> gravarNoFundo(QString caminho, QByteArray bytes) {
  const QFuture<QString> futuro = QtConcurrent::run([caminho, bytes]() -> QString {
    // The worker hands a failure back as text, with an empty string for success, and it is thrown
    // again after the await, where the caller's try can catch it.
    try {
      ArquivoAtomico::gravarBytesAgora(caminho, bytes);
    } catch (const std::exception &e) {
      return QString::fromUtf8(e.what());
    }
    return QString();
  });
  const QString falha = co_await futuro;
  if (!falha.isEmpty()) throw std::runtime_error(falha.toStdString());
}

} // namespace

// An unsupported, missing or oversized file gets a notice and the loop goes on. An exception, such
// as a failed read or write, ends the loop, leaving later files out but returning the parts
// finished before it.
QCoro::Task<QList<ContentPart>> _guardarDocumentos(QStringList arquivos, Aviso aviso) {
  QList<ContentPart> partes;
  try {
    for (const QString &a : arquivos) {
      const QString nome = nomeDe(a);
      const QString ext = Documentos::extensaoDe(nome);
      // The type is judged by name alone, before anything is read from disk.
      if (ext.isEmpty() || recusado(ext)) {
        aviso(naoSuportado(nome), true);
        continue;
      }
      const QFuture<Lido> futuro = QtConcurrent::run([a] { return lerNoTrabalhador(a); });
      const Lido lido = co_await futuro;
      if (lido.estado == Lido::sumiu) {
        aviso(naoEncontrado(nome), true);
        continue;
      }
      if (lido.estado == Lido::grande) {
        aviso(grandeDemais(nome), true);
        continue;
      }
      if (!lido.erro.isEmpty()) throw std::runtime_error(lido.erro.toStdString());

      const QString pasta = vizinhos().pastaDosDocumentos();
      // A random name keeps two attachments with the same file name from overwriting each other;
      // the original name lives on in p.nome.
      const QString copia = QDir(pasta).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                                 extensaoDaCopia(nome));
      // The copy is stored before its text is extracted, so a document whose text cannot be read
      // is still attached.
      co_await gravarNoFundo(copia, lido.bytes);

      LeituraDoc leitura = co_await vizinhos().lerNoFundo(lido.bytes, nome);
      bool doServidor = false;
      static const QSet<QString> doServico{QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("xls")};
      // The server is a second try, made only when local reading failed, the provider is present
      // and the extension is one of these three.
      if (!leitura.ok() && vizinhos().temProvedorDaCasa() && doServico.contains(ext)) {
        aviso(nome + QStringLiteral(": ") + traduzir("lendo no servidor..."), false);
        const LeituraDoc remota = co_await vizinhos().lerNoServidor(lido.bytes, nome);
        // If the server fails as well, leitura keeps the local result, and its reason is the one
        // recorded and shown.
        if (remota.ok()) {
          leitura = remota;
          doServidor = true;
        }
      }
      // The text goes beside the copy with .txt added to the full name, so a copy ending in .pdf
      // gets a text file ending in .pdf.txt. No such file is written when reading failed.
      if (leitura.ok()) co_await gravarNoFundo(copia + QStringLiteral(".txt"), leitura.texto.toUtf8());

      ContentPart p;
      p.type = QStringLiteral("doc");
      p.path = copia;
      p.mime = Documentos::mimeDe(nome);
      p.nome = nome;
      p.tamanho = lido.bytes.size();
      p.lido = leitura.ok();
      // motivo is also set on a success when the server did the reading, so its presence does not
      // mean failure; lido tells that.
      if (doServidor) p.motivo = QStringLiteral("lido no servidor");
      else if (!leitura.ok()) p.motivo = leitura.motivo;
      partes << p;
      // The part stores the reason untranslated, and only the notice goes through traduzir. The
      // notice is not flagged as an error, since the document was attached.
      if (!leitura.ok()) aviso(nome + QStringLiteral(": ") + (leitura.motivo ? traduzir(*leitura.motivo) : QString()), false);
    }
  } catch (const std::exception &e) {
    aviso(traduzir("Não consegui ler o arquivo") + QStringLiteral(": ") + mensagemDe(e), true);
  }
  co_return partes;
}

// Copied files win over a copied picture, which is looked at only when there are no file paths.
// Text is not handled here: with neither files nor picture, or after an exception, the result is a
// default ColagemDeAnexos.
QCoro::Task<ColagemDeAnexos> anexarDaAreaDeTransferencia(Aviso aviso) {
  try {
    const QStringList caminhos = vizinhos().arquivosNaAreaDeTransferencia();
    if (!caminhos.isEmpty()) {
      QStringList imagens, documentos;
      for (const QString &c : caminhos) {
        const QString nome = nomeDe(c);
        // Missing files are sorted out here one by one, because a missing image reaching
        // _guardarImagens would throw and end the whole paste.
        if (!QFileInfo::exists(c)) aviso(naoEncontrado(nome), true);
        else if (ehImagem(nome)) imagens << c;
        else if (!Documentos::extensaoDe(c).isEmpty() && !recusado(Documentos::extensaoDe(c))) documentos << c;
        else aviso(naoSuportado(nome), true);
      }
      ColagemDeAnexos r;
      // Set even if each file was turned down, so the caller can tell a paste of refused files
      // from a clipboard without attachments.
      r.tinha = true;
      r.partes = co_await _guardarImagens(imagens);
      const QList<ContentPart> docs = co_await _guardarDocumentos(documentos, aviso);
      r.partes << docs;
      co_return r;
    }
    const QByteArray imagem = vizinhos().imagemNaAreaDeTransferencia();
    if (!imagem.isEmpty()) {
      const std::pair<QString, QString> salva = co_await vizinhos().guardarImagem(imagem);
      ContentPart p;
      p.type = QStringLiteral("image");
      p.path = salva.first;
      p.mime = salva.second;
      co_return ColagemDeAnexos{{p}, true};
    }
  } catch (const std::exception &e) {
    aviso(traduzir("Não consegui colar o anexo") + QStringLiteral(": ") + mensagemDe(e), true);
  }
  co_return ColagemDeAnexos();
}

// Replaces the selection with the pasted text and returns the new text and the cursor position
// after it. The ends may come in either order: "abcdef" with 4 and 2 and "XY" pasted gives
// "abXYef" and 4.
std::pair<QString, int> colarTexto(const QString &texto, int inicio, int fim, const QString &colado) {
  const int n = int(texto.size());
  // A negative end means there is no selection, and the text is then added at the end.
  int a = n, b = n;
  if (inicio >= 0 && fim >= 0) {
    // Clamping keeps positions beyond the current text, such as those of a longer earlier text,
    // within its length.
    a = std::clamp(std::min(inicio, fim), 0, n);
    b = std::clamp(std::max(inicio, fim), 0, n);
  }
  return {texto.left(a) + colado + texto.mid(b), a + int(colado.size())};
}

} // namespace anexos
