#include "data/arquivos/pasta_aberta.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>
#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

struct PastaAberta::Nativo {
  int fd = -1;
  std::vector<int> retidas;  // folders handed to programs by descriptor
  ~Nativo() {
    if (fd >= 0) ::close(fd);
    for (int d : retidas) ::close(d);
  }
};

namespace {

QByteArray nativo(const QString &nome) { return QFile::encodeName(nome); }

QString textoDoErro(int erro) { return QString::fromLocal8Bit(std::strerror(erro)); }

class Fd {
public:
  explicit Fd(int fd = -1) : _fd(fd) {}
  ~Fd() {
    if (_fd >= 0) ::close(_fd);
  }
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  Fd(Fd &&o) noexcept : _fd(o._fd) { o._fd = -1; }
  Fd &operator=(Fd &&o) noexcept {
    if (this != &o) {
      if (_fd >= 0) ::close(_fd);
      _fd = o._fd;
      o._fd = -1;
    }
    return *this;
  }
  int get() const { return _fd; }
  bool ok() const { return _fd >= 0; }
  int soltar() {
    const int fd = _fd;
    _fd = -1;
    return fd;
  }

private:
  int _fd;
};

[[noreturn]] void falhar(const QString &acao, const QString &caminho, int erro) {
  // A link refused by the walk, or a file where a folder was: the tree
  // changed after the checks.
  if (erro == ELOOP || erro == ENOTDIR || erro == EXDEV)
    throw CaminhoMudou(QStringLiteral("O caminho mudou depois de conferido (um link ou um arquivo apareceu no lugar de "
                                      "uma pasta em ") +
                           caminho + QStringLiteral("). Nada foi feito."),
                       caminho, erro, textoDoErro(erro));
  throw ErroDeArquivo(QStringLiteral("Não consegui ") + acao + QLatin1Char(' ') + caminho + QStringLiteral(": ") +
                          textoDoErro(erro),
                      caminho, erro, textoDoErro(erro));
}

QStringList partesDe(const QString &relativo, const QString &base) {
  if (relativo.isEmpty()) return {};
  const QStringList p = relativo.split(QLatin1Char('/'));
  for (const QString &s : p)
    if (s.isEmpty() || s == u"." || s == u".." || s.contains(QChar(0)))
      throw ErroDeArquivo(QStringLiteral("Caminho inválido dentro de ") + base + QStringLiteral(": ") + relativo, relativo,
                          EINVAL);
  return p;
}

constexpr int kPasta = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

#if defined(SYS_openat2) && defined(RESOLVE_BENEATH)
// Set once a kernel or a sandbox refuses openat2 as such.
std::atomic<bool> semOpenat2{false};

// `relativo` beneath `base` in one call that refuses every link, the last
// name's too, and every way out; -1 with errno otherwise (ENOSYS where the
// call cannot be made).
int abrirAbaixo(int base, const QString &relativo, int flags) {
  if (semOpenat2) {
    errno = ENOSYS;
    return -1;
  }
  open_how como{};
  como.flags = std::uint64_t(flags);
  como.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const QByteArray rel = nativo(relativo);
  const int d = int(::syscall(SYS_openat2, base, rel.constData(), &como, sizeof como));
  if (d < 0 && (errno == ENOSYS || errno == EPERM)) {
    semOpenat2 = true;
    errno = ENOSYS;
  }
  return d;
}
#endif

// The folder at `pastas` beneath `base`, reached without links; missing
// levels are made with `criar`, and otherwise give an invalid descriptor.
Fd abrirPasta(int base, const QStringList &pastas, bool criar, const QString &caminho) {
  if (pastas.isEmpty()) {
    const int d = ::fcntl(base, F_DUPFD_CLOEXEC, 0);
    if (d < 0) falhar(QStringLiteral("abrir a pasta"), caminho, errno);
    return Fd(d);
  }
#if defined(SYS_openat2) && defined(RESOLVE_BENEATH)
  if (!criar) {
    // One call that refuses every link and every way out of the folder.
    const int d = abrirAbaixo(base, pastas.join(QLatin1Char('/')), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) return Fd(d);
    // Without the call, the walk below does the same. Any other refusal is
    // walked again to tell a link from a file.
    if (errno == ENOENT) return Fd();
  }
#endif
  Fd atual(::fcntl(base, F_DUPFD_CLOEXEC, 0));
  if (!atual.ok()) falhar(QStringLiteral("abrir a pasta"), caminho, errno);
  for (const QString &s : pastas) {
    const QByteArray n = nativo(s);
    int d = ::openat(atual.get(), n.constData(), kPasta);
    if (d < 0 && errno == ENOENT && criar) {
      if (::mkdirat(atual.get(), n.constData(), 0777) != 0 && errno != EEXIST)
        falhar(QStringLiteral("criar a pasta"), caminho, errno);
      d = ::openat(atual.get(), n.constData(), kPasta);
    }
    if (d < 0) {
      const int erro = errno;
      if (erro == ENOENT && !criar) return Fd();
      struct stat st;
      if ((erro == ELOOP || erro == ENOTDIR) && ::fstatat(atual.get(), n.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          !S_ISLNK(st.st_mode)) {
        // A file where a folder would be: nothing is beneath it.
        if (!criar) return Fd();
        throw ErroDeArquivo(s + QStringLiteral(" não é uma pasta: ") + caminho, caminho, ENOTDIR, textoDoErro(ENOTDIR));
      }
      falhar(QStringLiteral("abrir"), caminho, erro);
    }
    atual = Fd(d);
  }
  return atual;
}

// Right before a change lands: the folder reached earlier must still be the
// one the walk from the open folder finds now, or it was moved away while
// the bytes were written.
void conferirNoLugar(int base, const QStringList &pastas, int pai, const QString &caminho) {
  const Fd agora = abrirPasta(base, pastas, false, caminho);
  struct stat a, b;
  if (!agora.ok() || ::fstat(agora.get(), &a) != 0 || ::fstat(pai, &b) != 0 || a.st_dev != b.st_dev || a.st_ino != b.st_ino)
    falhar(QStringLiteral("gravar"), caminho, EXDEV);
}

PastaAberta::Tipo tipoDe(mode_t m) {
  if (S_ISREG(m)) return PastaAberta::Tipo::arquivo;
  if (S_ISDIR(m)) return PastaAberta::Tipo::pasta;
  if (S_ISLNK(m)) return PastaAberta::Tipo::link;
  return PastaAberta::Tipo::outro;
}

qint64 microssegundosAgora() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Beside the target, as ArquivoAtomico names it; a name that would pass the
// file system's limit drops the target's name.
QByteArray nomeTemporario(const QString &nome) {
  const QString sufixo = QStringLiteral(".vexora-") + QString::number(QCoreApplication::applicationPid()) +
                         QLatin1Char('-') + QString::number(microssegundosAgora()) + QLatin1Char('-') +
                         QString::number(QRandomGenerator::system()->generate()) + QStringLiteral(".tmp");
  const QByteArray inteiro = nativo(nome + sufixo);
  return inteiro.size() <= 255 ? inteiro : nativo(sufixo);
}

void gravarTudo(int fd, const QByteArray &bytes, const QString &caminho) {
  qsizetype feito = 0;
  while (feito < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + feito, size_t(bytes.size() - feito));
    if (n < 0) {
      if (errno == EINTR) continue;
      falhar(QStringLiteral("gravar"), caminho, errno);
    }
    feito += n;
  }
}

} // namespace

PastaAberta::PastaAberta(QString caminho, std::unique_ptr<Nativo> n) : _caminho(std::move(caminho)), _nativo(std::move(n)) {}
PastaAberta::~PastaAberta() = default;

std::shared_ptr<PastaAberta> PastaAberta::abrir(const QString &pasta) {
  auto n = std::make_unique<Nativo>();
  n->fd = ::open(nativo(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (n->fd < 0) falhar(QStringLiteral("abrir a pasta"), pasta, errno);
  return std::shared_ptr<PastaAberta>(new PastaAberta(pasta, std::move(n)));
}

PastaAberta::Entrada PastaAberta::estado(const QString &relativo) const {
  QStringList p = partesDe(relativo, _caminho);
  Entrada e;
  struct stat st;
  if (p.isEmpty()) {
    if (::fstat(_nativo->fd, &st) != 0) falhar(QStringLiteral("ler"), _caminho, errno);
    e.tipo = tipoDe(st.st_mode);
    return e;
  }
  e.nome = p.takeLast();
  const Fd pai = abrirPasta(_nativo->fd, p, false, relativo);
  if (!pai.ok()) return e;
  if (::fstatat(pai.get(), nativo(e.nome).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return e;
    falhar(QStringLiteral("ler"), relativo, errno);
  }
  e.tipo = tipoDe(st.st_mode);
  e.tamanho = e.tipo == Tipo::arquivo ? qint64(st.st_size) : 0;
  return e;
}

std::optional<QByteArray> PastaAberta::ler(const QString &relativo, qint64 limite) const {
  QStringList p = partesDe(relativo, _caminho);
  if (p.isEmpty()) return std::nullopt;
  // Non-blocking, so that a pipe put in a file's place cannot hold the call.
  constexpr int modo = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  Fd f;
#if defined(SYS_openat2) && defined(RESOLVE_BENEATH)
  // The file in one call where the kernel can (a walk that reads every file
  // of a tree spent a third of its calls reaching each file's folder); any
  // refusal but a missing name is walked again below, to tell a link from a
  // file.
  f = Fd(abrirAbaixo(_nativo->fd, relativo, modo));
  if (!f.ok() && errno == ENOENT) return std::nullopt;
#endif
  if (!f.ok()) {
    const QString nome = p.takeLast();
    const Fd pai = abrirPasta(_nativo->fd, p, false, relativo);
    if (!pai.ok()) return std::nullopt;
    f = Fd(::openat(pai.get(), nativo(nome).constData(), modo));
    if (!f.ok()) {
      if (errno == ENOENT) return std::nullopt;
      falhar(QStringLiteral("ler"), relativo, errno);
    }
  }
  struct stat st;
  if (::fstat(f.get(), &st) != 0) falhar(QStringLiteral("ler"), relativo, errno);
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  const qint64 quero = limite < 0 ? qint64(st.st_size) : std::min<qint64>(limite, st.st_size);
  QByteArray b;
  b.reserve(qsizetype(quero));
  char bloco[65536];
  while (limite < 0 || b.size() < limite) {
    const qint64 falta = limite < 0 ? qint64(sizeof bloco) : std::min<qint64>(sizeof bloco, limite - b.size());
    const ssize_t n = ::read(f.get(), bloco, size_t(falta));
    if (n < 0) {
      if (errno == EINTR) continue;
      falhar(QStringLiteral("ler"), relativo, errno);
    }
    if (n == 0) break;
    b.append(bloco, qsizetype(n));
  }
  return b;
}

void PastaAberta::gravar(const QString &relativo, const QByteArray &bytes) const {
  QStringList p = partesDe(relativo, _caminho);
  if (p.isEmpty()) throw ErroDeArquivo(QStringLiteral("Não dá para gravar por cima da pasta ") + _caminho, _caminho, EISDIR);
  const QString nome = p.takeLast();
  const QByteArray n = nativo(nome);
  const Fd pai = abrirPasta(_nativo->fd, p, true, relativo);
  struct stat st;
  const bool havia = ::fstatat(pai.get(), n.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (havia && S_ISDIR(st.st_mode))
    throw ErroDeArquivo(QStringLiteral("Já existe uma pasta em ") + relativo + QStringLiteral("; nada foi gravado."),
                        relativo, EISDIR);
  const bool manterModo = havia && S_ISREG(st.st_mode);
  const QByteArray tmp = nomeTemporario(nome);
  // An existing file's copy starts private and gets its owner and mode before
  // it takes the file's place; a new file gets the usual mode.
  const int t = ::openat(pai.get(), tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         manterModo ? 0600 : 0666);
  if (t < 0) falhar(QStringLiteral("gravar"), relativo, errno);
  try {
    const Fd f(t);
    gravarTudo(f.get(), bytes, relativo);
    if (manterModo) {
      if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
        (void)::fchown(f.get(), st.st_uid, st.st_gid);  // only where the system lets us
      if (::fchmod(f.get(), st.st_mode & 07777) != 0) falhar(QStringLiteral("gravar"), relativo, errno);
    }
    if (::fsync(f.get()) != 0) falhar(QStringLiteral("gravar"), relativo, errno);
    conferirNoLugar(_nativo->fd, p, pai.get(), relativo);
    if (::renameat(pai.get(), tmp.constData(), pai.get(), n.constData()) != 0)
      falhar(QStringLiteral("substituir"), relativo, errno);
  } catch (...) {
    ::unlinkat(pai.get(), tmp.constData(), 0);
    throw;
  }
  ::fsync(pai.get());
}

void PastaAberta::remover(const QString &relativo) const {
  QStringList p = partesDe(relativo, _caminho);
  if (p.isEmpty()) throw ErroDeArquivo(QStringLiteral("A pasta não se remove por aqui: ") + _caminho, _caminho, EISDIR);
  const QByteArray n = nativo(p.takeLast());
  const Fd pai = abrirPasta(_nativo->fd, p, false, relativo);
  struct stat st;
  if (!pai.ok() || ::fstatat(pai.get(), n.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    throw ErroDeArquivo(QStringLiteral("Arquivo não encontrado: ") + relativo, relativo, ENOENT);
  if (!S_ISREG(st.st_mode))
    throw ErroDeArquivo(QStringLiteral("Só é seguro remover arquivos, não pastas: ") + relativo, relativo, EISDIR);
  conferirNoLugar(_nativo->fd, p, pai.get(), relativo);
  if (::unlinkat(pai.get(), n.constData(), 0) != 0) falhar(QStringLiteral("remover"), relativo, errno);
}

void PastaAberta::criarPasta(const QString &relativo) const {
  abrirPasta(_nativo->fd, partesDe(relativo, _caminho), true, relativo);
}

QList<PastaAberta::Entrada> PastaAberta::listar(const QString &relativo) const {
  const Fd d = abrirPasta(_nativo->fd, partesDe(relativo, _caminho), false, relativo);
  if (!d.ok()) throw ErroDeArquivo(QStringLiteral("Pasta não encontrada: ") + relativo, relativo, ENOENT);
  const int copia = ::fcntl(d.get(), F_DUPFD_CLOEXEC, 0);
  DIR *dir = copia < 0 ? nullptr : ::fdopendir(copia);
  if (!dir) {
    const int erro = errno;
    if (copia >= 0) ::close(copia);
    falhar(QStringLiteral("listar"), relativo, erro);
  }
  QList<Entrada> r;
  while (const dirent *e = ::readdir(dir)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    Entrada x;
    x.nome = QFile::decodeName(e->d_name);
    struct stat st;
    if (::fstatat(d.get(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      x.tipo = tipoDe(st.st_mode);
      x.tamanho = x.tipo == Tipo::arquivo ? qint64(st.st_size) : 0;
    } else {
      x.tipo = Tipo::outro;
    }
    r << x;
  }
  ::closedir(dir);
  return r;
}

void PastaAberta::renomear(const QString &de, const QString &para) const {
  QStringList a = partesDe(de, _caminho), b = partesDe(para, _caminho);
  if (a.isEmpty() || b.isEmpty())
    throw ErroDeArquivo(QStringLiteral("A pasta aberta não se move por aqui: ") + _caminho, _caminho, EINVAL);
  const QByteArray na = nativo(a.takeLast()), nb = nativo(b.takeLast());
  const Fd pa = abrirPasta(_nativo->fd, a, false, de), pb = abrirPasta(_nativo->fd, b, false, para);
  if (!pa.ok()) throw ErroDeArquivo(QStringLiteral("O item não existe mais: ") + de, de, ENOENT);
  if (!pb.ok()) throw ErroDeArquivo(QStringLiteral("A pasta de destino não existe mais: ") + para, para, ENOENT);
  conferirNoLugar(_nativo->fd, a, pa.get(), de);
  conferirNoLugar(_nativo->fd, b, pb.get(), para);
  if (::renameat(pa.get(), na.constData(), pb.get(), nb.constData()) != 0) falhar(QStringLiteral("mover"), de, errno);
}

std::optional<QString> PastaAberta::nomeParaProgramas(const QString &relativo) const {
  Fd d = abrirPasta(_nativo->fd, partesDe(relativo, _caminho), false, relativo);
  if (!d.ok()) return std::nullopt;
  // The child changes to its working folder before it runs the program,
  // while it still has our descriptors: through /proc that is the folder
  // held here. Without /proc, the real path is the best there is.
  static const bool comProc = QDir(QStringLiteral("/proc/self/fd")).exists();
  if (!comProc) return relativo.isEmpty() ? _caminho : QString(_caminho + QLatin1Char('/') + relativo);
  const int n = d.soltar();
  _nativo->retidas.push_back(n);
  return QStringLiteral("/proc/self/fd/") + QString::number(n);
}

std::optional<QString> PastaAberta::caminhoReal(const QString &caminho, bool seguirUltimo) {
  if (caminho.contains(QChar(0)) || caminho.trimmed().isEmpty()) return std::nullopt;
  const QString abs = caminho.startsWith(QLatin1Char('/')) ? caminho : QDir::currentPath() + QLatin1Char('/') + caminho;
  // Component by component, so that ".." after a link leaves from where the
  // link leads, as the system itself would.
  std::deque<QString> fila;
  for (const QString &s : abs.split(QLatin1Char('/'), Qt::SkipEmptyParts)) fila.push_back(s);
  QStringList atual;
  int saltos = 0;
  while (!fila.empty()) {
    const QString s = fila.front();
    fila.pop_front();
    if (s == u".") continue;
    if (s == u"..") {
      if (!atual.isEmpty()) atual.removeLast();
      continue;
    }
    const QString proximo = QLatin1Char('/') + (atual + QStringList{s}).join(QLatin1Char('/'));
    if (fila.empty() && !seguirUltimo) {
      atual << s;
      break;
    }
    const QByteArray n = nativo(proximo);
    struct stat st;
    if (::lstat(n.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
      if (++saltos > 40) return std::nullopt;
      QByteArray alvo(4096, '\0');
      const ssize_t k = ::readlink(n.constData(), alvo.data(), size_t(alvo.size()));
      if (k < 0 || k >= alvo.size()) return std::nullopt;
      alvo.truncate(qsizetype(k));
      const QString t = QFile::decodeName(alvo);
      const QStringList partes = t.split(QLatin1Char('/'), Qt::SkipEmptyParts);
      for (auto it = partes.rbegin(); it != partes.rend(); ++it) fila.push_front(*it);
      if (t.startsWith(QLatin1Char('/'))) atual.clear();
      continue;
    }
    atual << s;
  }
  return QLatin1Char('/') + atual.join(QLatin1Char('/'));
}
