/*
 * Reaches files and folders beneath one opened folder by opening each level in turn as itself, and
 * stops at a reparse point. abrir resolves the folder to its final path; the other members split
 * the relative path with partesDe, walk it with abrirCadeia and then act on the last name by full
 * path while the Cadeia still keeps its handles open. A missing level comes back as existe =
 * false, a link on the walk throws CaminhoMudou, and other failures become an ErroDeArquivo with
 * the Windows error code. caminhoReal is static and needs no open folder.
 */
#include "data/arquivos/pasta_aberta.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QStringList>

#include <chrono>
#include <vector>
#include <windows.h>

// Windows has no open-beneath-a-handle in its documented API: every folder on
// the way is opened as itself (a reparse point is refused, not followed) and
// held without delete sharing until the act ends, so none of them can be
// renamed or replaced meanwhile; the last one's final path must be the one
// expected.

struct PastaAberta::Nativo {
  HANDLE h = INVALID_HANDLE_VALUE;
  // Filled by nomeParaProgramas and emptied only by the destructor, so these handles live as long
  // as the PastaAberta.
  std::vector<HANDLE> retidas;  // folders on the way to one handed to programs
  ~Nativo() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    for (HANDLE r : retidas) CloseHandle(r);
  }
};

namespace {

// Sole owner of a Win32 handle: it closes the handle when it goes out of scope, also when an
// exception passes through. It can be moved into a vector but not copied, since two owners would
// close the same handle twice.
class Alca {
public:
  explicit Alca(HANDLE h = INVALID_HANDLE_VALUE) : _h(h) {}
  ~Alca() {
    if (ok()) CloseHandle(_h);
  }
  Alca(const Alca &) = delete;
  Alca &operator=(const Alca &) = delete;
  // The source is left with INVALID_HANDLE_VALUE, so its destructor closes nothing.
  Alca(Alca &&o) noexcept : _h(o._h) { o._h = INVALID_HANDLE_VALUE; }
  HANDLE get() const { return _h; }
  bool ok() const { return _h != INVALID_HANDLE_VALUE && _h != nullptr; }
  // Gives up ownership: the caller must close the returned handle from now on.
  HANDLE soltar() {
    const HANDLE h = _h;
    _h = INVALID_HANDLE_VALUE;
    return h;
  }

private:
  HANDLE _h;
};

// The extended form, so that long paths are not cut by the path parser.
std::wstring longo(const QString &caminho) {
  // Examples: C:/a becomes \\?\C:\a, and //srv/x first becomes \\srv\x, then loses its two leading
  // backslashes to give \\?\UNC\srv\x. A path already in the extended form is kept. Separators are
  // converted first because the extended form does not accept forward slashes.
  QString c = QDir::toNativeSeparators(caminho);
  if (!c.startsWith(QLatin1String("\\\\?\\"))) c = c.startsWith(QLatin1String("\\\\")) ? QStringLiteral("\\\\?\\UNC\\") + c.mid(2)
                                                                                          : QStringLiteral("\\\\?\\") + c;
  return c.toStdWString();
}

QString semPrefixo(QString c) {
  if (c.startsWith(QLatin1String("\\\\?\\UNC\\"))) c = QStringLiteral("\\\\") + c.mid(8);
  else if (c.startsWith(QLatin1String("\\\\?\\"))) c = c.mid(4);
  return QDir::fromNativeSeparators(c);
}

QString textoDoErro(DWORD erro) { return QString::number(erro); }

[[noreturn]] void falhar(const QString &acao, const QString &caminho, DWORD erro) {
  throw ErroDeArquivo(QStringLiteral("Não consegui ") + acao + QLatin1Char(' ') + caminho + QStringLiteral(" (erro ") +
                          textoDoErro(erro) + QLatin1Char(')'),
                      caminho, int(erro), textoDoErro(erro));
}

[[noreturn]] void mudou(const QString &caminho) {
  throw CaminhoMudou(QStringLiteral("O caminho mudou depois de conferido (um link ou um arquivo apareceu no lugar de uma "
                                    "pasta em ") +
                         caminho + QStringLiteral("). Nada foi feito."),
                     caminho, ERROR_CANT_ACCESS_FILE);
}

// Windows reports a missing last name and a missing folder on the way with different codes; both
// count as absence here.
bool naoExiste(DWORD e) { return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND; }

// Splits a relative path into names and refuses whatever could step outside one level. A backslash
// is refused because Windows also takes it as a separator, so a\..\b would otherwise pass as a
// single name; a colon could select a drive or an alternate stream. An empty piece, as in a//b, is
// refused too, while an empty path gives an empty list, meaning the folder itself.
QStringList partesDe(const QString &relativo, const QString &base) {
  if (relativo.isEmpty()) return {};
  const QStringList p = relativo.split(QLatin1Char('/'));
  for (const QString &s : p)
    if (s.isEmpty() || s == u"." || s == u".." || s.contains(QChar(0)) || s.contains(QLatin1Char('\\')) ||
        s.contains(QLatin1Char(':')))
      throw ErroDeArquivo(QStringLiteral("Caminho inválido dentro de ") + base + QStringLiteral(": ") + relativo, relativo,
                          ERROR_INVALID_NAME);
  return p;
}

// A drive root already ends in a slash: C:/ and x must give C:/x. A doubled slash would make the
// path differ from the final path that abrirCadeia compares it with.
QString juntar(const QString &base, const QString &nome) {
  return base.endsWith(QLatin1Char('/')) ? base + nome : base + QLatin1Char('/') + nome;
}

// The path the system gives for an open handle, with links resolved and the prefix taken off;
// empty on failure.
QString caminhoFinal(HANDLE h) {
  std::vector<wchar_t> b(1024);
  DWORD n = GetFinalPathNameByHandleW(h, b.data(), DWORD(b.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  // When the buffer is too small the call returns the size it needs, terminator included, and on
  // success the length without it. So n equal to or above the buffer size means growing and asking
  // again, and a second miss counts as failure.
  if (n >= b.size()) {
    b.resize(size_t(n) + 1);
    n = GetFinalPathNameByHandleW(h, b.data(), DWORD(b.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  if (n == 0 || n >= b.size()) return {};
  return semPrefixo(QString::fromWCharArray(b.data(), int(n)));
}

// Opens the object at the path itself: the reparse flag stops a final link from being followed,
// and the backup flag is what lets CreateFileW open a folder. Returns INVALID_HANDLE_VALUE on
// failure, with the reason left in GetLastError.
HANDLE abrirComoEle(const QString &caminho, DWORD acesso, DWORD partilha) {
  return CreateFileW(longo(caminho).c_str(), acesso, partilha, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Asked of the handle and not of the path, so the answer describes the very object that was
// opened.
std::optional<FILE_ATTRIBUTE_TAG_INFO> atributos(HANDLE h) {
  FILE_ATTRIBUTE_TAG_INFO i{};
  if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &i, sizeof i)) return std::nullopt;
  return i;
}

// The folders of `pastas` beneath `base`, each held so that it cannot be
// renamed or replaced; none when one is missing (made with `criar`).
struct Cadeia {
  // One handle per level, topmost first. They are closed when the Cadeia is destroyed, so callers
  // keep it in scope until their own operation has ended.
  std::vector<Alca> alcas;
  // The full path reached so far; when existe is false, it ends at the level that stopped the
  // walk.
  QString caminho;
  bool existe = true;
};

// Walks one level at a time from base, checking each before going below it. For base C:/dados and
// the names a and b it opens C:/dados/a, then C:/dados/a/b. An empty list opens nothing and
// returns base itself as existing. With criar, missing levels are made and a file in the way is an
// error; without it, both cases just set existe to false.
Cadeia abrirCadeia(const QString &base, const QStringList &pastas, bool criar, const QString &rel) {
  Cadeia c;
  c.caminho = base;
  for (const QString &s : pastas) {
    c.caminho = juntar(c.caminho, s);
    HANDLE h = abrirComoEle(c.caminho, FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (h == INVALID_HANDLE_VALUE && naoExiste(GetLastError()) && criar) {
      // Another process may create the folder between the failed open and this call, so already
      // existing is accepted; the reopening below then puts whatever is there through the same
      // checks.
      if (!CreateDirectoryW(longo(c.caminho).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        falhar(QStringLiteral("criar a pasta"), rel, GetLastError());
      h = abrirComoEle(c.caminho, FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    }
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD e = GetLastError();
      if (naoExiste(e) && !criar) {
        c.existe = false;
        return c;
      }
      falhar(QStringLiteral("abrir"), rel, e);
    }
    // Owned from here on, so the throws below close the handle.
    Alca a(h);
    const auto i = atributos(a.get());
    if (!i) falhar(QStringLiteral("abrir"), rel, GetLastError());
    // Tested before the folder attribute, because a junction or a folder link carries both.
    if (i->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) mudou(rel);
    if (!(i->FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      if (!criar) {
        c.existe = false;
        return c;
      }
      throw ErroDeArquivo(s + QStringLiteral(" não é uma pasta: ") + rel, rel, ERROR_DIRECTORY);
    }
    c.alcas.push_back(std::move(a));
  }
  // The final path of the last level covers the levels above it as well: a link anywhere on the
  // way would make it differ from the path built by name. Case is ignored because the caller's
  // spelling may differ from the one on disk. The comparison relies on base being a final path
  // already, which abrir takes care of.
  if (!c.alcas.empty() && caminhoFinal(c.alcas.back().get()).compare(c.caminho, Qt::CaseInsensitive) != 0) mudou(rel);
  return c;
}

// The order decides the answer: a link to a folder has the directory attribute too and must come
// out as link. What matches none of the three is a plain file.
PastaAberta::Tipo tipoDe(DWORD atr) {
  if (atr & FILE_ATTRIBUTE_REPARSE_POINT) return PastaAberta::Tipo::link;
  if (atr & FILE_ATTRIBUTE_DIRECTORY) return PastaAberta::Tipo::pasta;
  if (atr & FILE_ATTRIBUTE_DEVICE) return PastaAberta::Tipo::outro;
  return PastaAberta::Tipo::arquivo;
}

qint64 microssegundosAgora() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

} // namespace

PastaAberta::PastaAberta(QString caminho, std::unique_ptr<Nativo> n) : _caminho(std::move(caminho)), _nativo(std::move(n)) {}
PastaAberta::~PastaAberta() = default;

std::shared_ptr<PastaAberta> PastaAberta::abrir(const QString &pasta) {
  auto n = std::make_unique<Nativo>();
  // Unlike the levels beneath it, the opened folder may itself be named through a link: without
  // the reparse flag the link is followed, and caminhoFinal then tells where it led.
  n->h = CreateFileW(longo(pasta).c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (n->h == INVALID_HANDLE_VALUE) falhar(QStringLiteral("abrir a pasta"), pasta, GetLastError());
  QString real = caminhoFinal(n->h);
  if (real.isEmpty()) real = QDir::fromNativeSeparators(pasta);
  // The resolved path is stored, not the one given, since abrirCadeia compares final paths with
  // paths built on _caminho.
  return std::shared_ptr<PastaAberta>(new PastaAberta(real, std::move(n)));
}

// An absent item is not an error: the entry comes back with its name and Tipo::nenhum, whether the
// last name or a folder above it is missing. The empty path is answered as a folder with no name
// and no system call.
PastaAberta::Entrada PastaAberta::estado(const QString &relativo) const {
  QStringList p = partesDe(relativo, _caminho);
  Entrada e;
  if (p.isEmpty()) {
    e.tipo = Tipo::pasta;
    return e;
  }
  e.nome = p.takeLast();
  const Cadeia c = abrirCadeia(_caminho, p, false, relativo);
  if (!c.existe) return e;
  const Alca f(abrirComoEle(juntar(c.caminho, e.nome), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
  if (!f.ok()) {
    if (naoExiste(GetLastError())) return e;
    falhar(QStringLiteral("ler"), relativo, GetLastError());
  }
  FILE_STANDARD_INFO si{};
  const auto i = atributos(f.get());
  if (!i) falhar(QStringLiteral("ler"), relativo, GetLastError());
  e.tipo = tipoDe(i->FileAttributes);
  // Only plain files get a size; if the query fails, the size stays 0 and the type is still
  // returned.
  if (e.tipo == Tipo::arquivo && GetFileInformationByHandleEx(f.get(), FileStandardInfo, &si, sizeof si))
    e.tamanho = qint64(si.EndOfFile.QuadPart);
  return e;
}

std::optional<QByteArray> PastaAberta::ler(const QString &relativo, qint64 limite) const {
  QStringList p = partesDe(relativo, _caminho);
  if (p.isEmpty()) return std::nullopt;
  const QString nome = p.takeLast();
  const Cadeia c = abrirCadeia(_caminho, p, false, relativo);
  if (!c.existe) return std::nullopt;
  // Opened without the backup flag, so a folder in this place fails to open, and with the reparse
  // flag, so a link is opened as itself and recognised by its attributes below.
  const Alca f(CreateFileW(longo(juntar(c.caminho, nome)).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!f.ok()) {
    const DWORD e = GetLastError();
    if (naoExiste(e) || e == ERROR_ACCESS_DENIED) return std::nullopt;  // a folder answers access denied
    falhar(QStringLiteral("ler"), relativo, e);
  }
  const auto i = atributos(f.get());
  if (!i) falhar(QStringLiteral("ler"), relativo, GetLastError());
  if (i->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) mudou(relativo);
  // The handle must also belong to a disk file, which leaves out devices and pipes that attributes
  // alone might not tell apart.
  if (tipoDe(i->FileAttributes) != Tipo::arquivo || GetFileType(f.get()) != FILE_TYPE_DISK) return std::nullopt;
  QByteArray b;
  char bloco[65536];
  while (limite < 0 || b.size() < limite) {
    // Each read asks for no more than what is left: with limite 100000 the blocks are at most
    // 65536 and then 34464 bytes. A limite of 0 never enters the loop and returns an empty array,
    // which is not the same as nothing.
    const DWORD quero = DWORD(limite < 0 ? qint64(sizeof bloco) : std::min<qint64>(sizeof bloco, limite - b.size()));
    DWORD lidos = 0;
    if (!ReadFile(f.get(), bloco, quero, &lidos, nullptr)) falhar(QStringLiteral("ler"), relativo, GetLastError());
    if (lidos == 0) break;
    b.append(bloco, qsizetype(lidos));
  }
  return b;
}

// Writes the bytes to a temporary file beside the target and then moves it over the target's name,
// so the old content stays in place until the new one is complete. Missing folders are created by
// the walk before anything is written.
void PastaAberta::gravar(const QString &relativo, const QByteArray &bytes) const {
  QStringList p = partesDe(relativo, _caminho);
  if (p.isEmpty()) throw ErroDeArquivo(QStringLiteral("Não dá para gravar por cima da pasta ") + _caminho, _caminho, ERROR_ACCESS_DENIED);
  const QString nome = p.takeLast();
  const Cadeia c = abrirCadeia(_caminho, p, true, relativo);
  const QString alvo = juntar(c.caminho, nome);
  if (estado(relativo).tipo == Tipo::pasta)
    throw ErroDeArquivo(QStringLiteral("Já existe uma pasta em ") + relativo + QStringLiteral("; nada foi gravado."), relativo,
                        ERROR_ACCESS_DENIED);
  // Keeping the temporary file in the target's folder makes the final move a rename within one
  // volume. Process id, time and a random number keep names apart, and CREATE_NEW below fails
  // instead of reusing an existing file.
  const QString tmp = alvo + QStringLiteral(".vexora-") + QString::number(QCoreApplication::applicationPid()) +
                      QLatin1Char('-') + QString::number(microssegundosAgora()) + QLatin1Char('-') +
                      QString::number(QRandomGenerator::system()->generate()) + QStringLiteral(".tmp");
  {
    // The inner block closes this handle before the move: it shares nothing, so the file could not
    // be renamed while it was open.
    const Alca t(CreateFileW(longo(tmp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!t.ok()) falhar(QStringLiteral("gravar"), relativo, GetLastError());
    qsizetype feito = 0;
    while (feito < bytes.size()) {
      DWORD n = 0;
      // WriteFile takes a 32-bit count, so large content goes out in pieces of at most 1 GiB; 2.5
      // GiB needs at least three writes. The loop advances by what was really written.
      const DWORD parte = DWORD(std::min<qsizetype>(bytes.size() - feito, 1 << 30));
      if (!WriteFile(t.get(), bytes.constData() + feito, parte, &n, nullptr)) {
        const DWORD e = GetLastError();
        DeleteFileW(longo(tmp).c_str());
        falhar(QStringLiteral("gravar"), relativo, e);
      }
      feito += n;
    }
    FlushFileBuffers(t.get());
  }
  // Replacing keeps the security the folder gives; a link in the file's
  // place is replaced itself, not followed.
  if (!MoveFileExW(longo(tmp).c_str(), longo(alvo).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD e = GetLastError();
    DeleteFileW(longo(tmp).c_str());
    falhar(QStringLiteral("substituir"), relativo, e);
  }
}

void PastaAberta::remover(const QString &relativo) const {
  // Sorts out the refusals first. The empty path comes back as a folder and is refused here, so
  // takeLast below always has a name to take.
  const Entrada e = estado(relativo);
  if (e.tipo == Tipo::nenhum) throw ErroDeArquivo(QStringLiteral("Arquivo não encontrado: ") + relativo, relativo, ERROR_FILE_NOT_FOUND);
  if (e.tipo != Tipo::arquivo)
    throw ErroDeArquivo(QStringLiteral("Só é seguro remover arquivos, não pastas: ") + relativo, relativo, ERROR_ACCESS_DENIED);
  QStringList p = partesDe(relativo, _caminho);
  const QString nome = p.takeLast();
  const Cadeia c = abrirCadeia(_caminho, p, false, relativo);
  if (!c.existe || !DeleteFileW(longo(juntar(c.caminho, nome)).c_str()))
    falhar(QStringLiteral("remover"), relativo, c.existe ? GetLastError() : ERROR_PATH_NOT_FOUND);
}

void PastaAberta::criarPasta(const QString &relativo) const { abrirCadeia(_caminho, partesDe(relativo, _caminho), true, relativo); }

// Lists one level, not the tree beneath it. Types and sizes come from the search data itself,
// without opening the entries, and a link is listed as a link.
QList<PastaAberta::Entrada> PastaAberta::listar(const QString &relativo) const {
  const Cadeia c = abrirCadeia(_caminho, partesDe(relativo, _caminho), false, relativo);
  if (!c.existe) throw ErroDeArquivo(QStringLiteral("Pasta não encontrada: ") + relativo, relativo, ERROR_PATH_NOT_FOUND);
  WIN32_FIND_DATAW d;
  HANDLE busca = FindFirstFileExW(longo(juntar(c.caminho, QStringLiteral("*"))).c_str(), FindExInfoBasic, &d,
                                  FindExSearchNameMatch, nullptr, 0);
  QList<Entrada> r;
  if (busca == INVALID_HANDLE_VALUE) return r;
  do {
    const QString nome = QString::fromWCharArray(d.cFileName);
    // In a do-while loop continue jumps to the condition, so the search still moves on to the next
    // entry.
    if (nome == u"." || nome == u"..") continue;
    Entrada x;
    x.nome = nome;
    x.tipo = tipoDe(d.dwFileAttributes);
    // The size comes in two 32-bit halves; the high one is widened before the shift so that no
    // bits are lost. High 1 and low 5 give 4294967301.
    x.tamanho = x.tipo == Tipo::arquivo ? (qint64(d.nFileSizeHigh) << 32) | d.nFileSizeLow : 0;
    r << x;
  } while (FindNextFileW(busca, &d));
  FindClose(busca);
  return r;
}

void PastaAberta::renomear(const QString &de, const QString &para) const {
  QStringList a = partesDe(de, _caminho), b = partesDe(para, _caminho);
  if (a.isEmpty() || b.isEmpty())
    throw ErroDeArquivo(QStringLiteral("A pasta aberta não se move por aqui: ") + _caminho, _caminho, ERROR_INVALID_PARAMETER);
  const QString na = a.takeLast(), nb = b.takeLast();
  // Both chains stay in scope until the move has ended, so the folders of the source and of the
  // destination are held together.
  const Cadeia ca = abrirCadeia(_caminho, a, false, de), cb = abrirCadeia(_caminho, b, false, para);
  if (!ca.existe) throw ErroDeArquivo(QStringLiteral("O item não existe mais: ") + de, de, ERROR_PATH_NOT_FOUND);
  if (!cb.existe) throw ErroDeArquivo(QStringLiteral("A pasta de destino não existe mais: ") + para, para, ERROR_PATH_NOT_FOUND);
  // With no flags the move fails if the destination name is already taken, and it does not fall
  // back to copying between volumes.
  if (!MoveFileExW(longo(juntar(ca.caminho, na)).c_str(), longo(juntar(cb.caminho, nb)).c_str(), 0))
    falhar(QStringLiteral("mover"), de, GetLastError());
}

// Returns the ordinary full path, backed by handles that outlast this call. Each call adds its own
// handles, even for a path asked before, and they are released only with the PastaAberta; the
// empty path adds none.
std::optional<QString> PastaAberta::nomeParaProgramas(const QString &relativo) const {
  Cadeia c = abrirCadeia(_caminho, partesDe(relativo, _caminho), false, relativo);
  if (!c.existe) return std::nullopt;
  // Every folder on the way stays held without delete sharing, so none can
  // be renamed or replaced while the program starts by this name.
  for (Alca &a : c.alcas) _nativo->retidas.push_back(a.soltar());
  return c.caminho;
}

std::optional<QString> PastaAberta::caminhoReal(const QString &caminho, bool seguirUltimo) {
  if (caminho.contains(QChar(0)) || caminho.trimmed().isEmpty()) return std::nullopt;
  // "." and ".." are resolved here, on the text, because the extended form that longo builds turns
  // off the system's own handling of them.
  const QString abs = QDir::cleanPath(QDir::fromNativeSeparators(QDir::isAbsolutePath(caminho) ? caminho
                                                                                               : QDir::currentPath() + QLatin1Char('/') + caminho));
  if (!seguirUltimo) {
    const qsizetype i = abs.lastIndexOf(QLatin1Char('/'));
    if (i <= 0 || i == abs.size() - 1) return abs;
    // Only the parent is resolved, then the last name is put back as written, so a link with that
    // name is reported by its own path and not by its target's.
    const std::optional<QString> pai = caminhoReal(abs.left(i), true);
    if (!pai) return std::nullopt;
    return juntar(*pai, abs.mid(i + 1));
  }
  // The deepest part that exists, as the system reaches it (links followed),
  // then the rest as written.
  QString existe = abs, resto;
  while (true) {
    const Alca h(CreateFileW(longo(existe).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (h.ok()) {
      const QString real = caminhoFinal(h.get());
      if (real.isEmpty()) return std::nullopt;
      return resto.isEmpty() ? real : juntar(real, resto);
    }
    const qsizetype i = existe.lastIndexOf(QLatin1Char('/'));
    // Only a missing name justifies trying the parent; after another failure, such as refused
    // access, the absolute path is returned as written.
    if (i <= 0 || !naoExiste(GetLastError())) return abs;
    resto = resto.isEmpty() ? existe.mid(i + 1) : existe.mid(i + 1) + QLatin1Char('/') + resto;
    existe = existe.left(i);
    if (existe.size() == 2 && existe[1] == QLatin1Char(':')) existe += QLatin1Char('/');
  }
}
