/*
 * Keeps the content paths had before a turn changed them, so the turn can later be reviewed,
 * undone or accepted. guardarAntes must run before a path's first write; guardarDepois,
 * guardarAusenciaDepois or conferirDepois then record what the turn left there. Both sides are
 * held as digest strings: SHA-256 hex for a file, "-" for nothing, "pasta" for a folder, "link:"
 * plus a hash for a link. Review, restore and accept compare the present digest with the recorded
 * one and hold back when they differ. Acesso decides whether a path is reached on this disk,
 * through the other device or over SFTP.
 */
#include "core/projetos/checkpoints.h"

#include "core/projetos/falhas.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/base/pastas.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <filesystem>

using json::qs;
using json::u8;

namespace fs = std::filesystem;

namespace {

// Wide characters on Windows and Qt's file name encoding elsewhere, so a name with accents reaches
// std::filesystem as the same file QFile would open. textoDe is the way back.
fs::path caminhoFs(const QString &c) {
#ifdef _WIN32
  return fs::path(c.toStdWString());
#else
  return fs::path(QFile::encodeName(c).toStdString());
#endif
}

QString textoDe(const fs::path &p) {
#ifdef _WIN32
  return QString::fromStdWString(p.wstring());
#else
  return QFile::decodeName(QByteArray::fromStdString(p.string()));
#endif
}

bool local(const Acesso &a) { return !a.projeto || a.projeto->onde == OndeMora::local; }

// The prefix keeps a link apart from a file: a file's digest is 64 hex digits and can never start
// with "link:", even when the file's bytes are the same as the target text.
QString digestoDoLink(const QString &alvo) { return QStringLiteral("link:") + Checkpoints::_hash(alvo.toUtf8()); }

// Takes whatever is at the path away; a folder only when it is empty, so
// nothing the turn did not record is ever deleted.
void tirarDoLugar(const QString &c) {
  const FormaLocal f = Checkpoints::_formaLocal(c);
  if (f.tipo == FormaLocal::Tipo::ausente) return;
  if (f.tipo == FormaLocal::Tipo::pasta) {
    if (!QDir().rmdir(c)) throw Falha(QStringLiteral("Não removi a pasta ") + c + QStringLiteral(": ela não está vazia."));
    return;
  }
  std::error_code ec;
  // Removes the link itself when the path is one; what it points to stays.
  fs::remove(caminhoFs(c), ec);
  if (ec) throw Falha(QStringLiteral("Não consegui remover ") + c + QStringLiteral(": ") + QString::fromStdString(ec.message()));
}

// No recorded mode means nothing to put back. Otherwise the bits are replaced, not added to, so
// bits gained since the copy are dropped as well.
void porModo(const QString &c, std::optional<int> modo) {
  if (!modo) return;
  std::error_code ec;
  fs::permissions(caminhoFs(c), fs::perms(*modo), fs::perm_options::replace, ec);
  if (ec)
    throw Falha(QStringLiteral("Não consegui devolver as permissões de ") + c + QStringLiteral(": ") +
                QString::fromStdString(ec.message()));
}

} // namespace

Checkpoints::Checkpoints(QString raiz) : _raiz(std::move(raiz)) {
  agoraEmMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

Checkpoints &Checkpoints::instance() {
  static Checkpoints c;
  return c;
}

// With no root given to the constructor, the folder is worked out at each call. That is why the
// references kept in a turn are relative to it.
QString Checkpoints::raiz() const {
  return _raiz.isEmpty() ? QDir(Pastas::atuais().suporte).filePath(QStringLiteral("checkpoints")) : _raiz;
}

QString Checkpoints::_hash(const QByteArray &b) {
  return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

// Turns an id or a path into a fixed-length name with no separators, usable as a folder or file
// name whatever the text holds.
QString Checkpoints::_chave(const QString &t) { return _hash(t.toUtf8()); }

// Empty result means binary. The zero byte is looked for separately because it is valid UTF-8 and
// the decoder would accept it; Stateless makes a sequence cut off at the end count as an error
// instead of being held for a next call.
std::optional<QString> Checkpoints::_textoUtf8(const QByteArray &b) {
  if (b.contains('\0')) return std::nullopt;
  QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString t = d.decode(b);
  if (d.hasError()) return std::nullopt;
  return t;
}

FormaLocal Checkpoints::_formaLocal(const QString &caminho) {
  FormaLocal f;
  const fs::path p = caminhoFs(caminho);
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is gone is still seen as a link
  // and not as an absent path.
  const fs::file_status st = fs::symlink_status(p, ec);
  if (!fs::exists(st) && !fs::is_symlink(st)) return f;
  if (fs::is_symlink(st)) {
    f.tipo = FormaLocal::Tipo::link;
    const fs::path alvo = fs::read_symlink(p, ec);
    if (ec) throw Falha(QStringLiteral("Não consegui ler o link ") + caminho + QStringLiteral(": ") + QString::fromStdString(ec.message()));
    f.alvo = textoDe(alvo);
    return f;
  }
  f.tipo = fs::is_directory(st) ? FormaLocal::Tipo::pasta : FormaLocal::Tipo::arquivo;
  // Just the permission bits, with setuid, setgid and sticky, such as 0644. Links return earlier
  // and absent paths earlier still, so neither gets a mode.
  f.modo = int(st.permissions() & fs::perms::mask) & 07777;
  return f;
}

QString Checkpoints::_digestoLocal(const QString &caminho) {
  const FormaLocal f = _formaLocal(caminho);
  switch (f.tipo) {
  case FormaLocal::Tipo::ausente: return QStringLiteral("-");
  case FormaLocal::Tipo::pasta: return QStringLiteral("pasta");
  case FormaLocal::Tipo::link: return digestoDoLink(f.alvo);
  case FormaLocal::Tipo::arquivo: break;
  }
  QFile arquivo(caminho);
  if (!arquivo.open(QIODevice::ReadOnly))
    throw Falha(QStringLiteral("Não consegui ler ") + caminho + QStringLiteral(": ") + arquivo.errorString());
  return _hash(arquivo.readAll());
}

QCoro::Task<CheckpointDoTurno> Checkpoints::guardarAntes(std::optional<CheckpointDoTurno> turno_, QByteArray bytes,
                                                         QString caminho, bool existia, QString idDoTurno, bool noDisco) {
  CheckpointDoTurno turno = turno_ ? *turno_ : CheckpointDoTurno{idDoTurno, agoraEmMs(), QStringLiteral("ativo"), {}, {}};
  // The first copy wins: a second write to the same path in the turn returns here, otherwise the
  // copy would be replaced by content the turn itself had produced.
  for (const ArquivoDoCheckpoint &a : turno.arquivos)
    if (a.caminho == caminho) co_return turno;
  // On this disk the path is looked at itself: a link is kept as a link and
  // a folder as a folder, never as the bytes read through them.
  std::optional<FormaLocal> forma;
  // The disk overrules the caller about whether the path existed. The caller's bytes are kept only
  // for a regular file; for a link, a folder or nothing they are dropped, which also lets those
  // pass the size limit below.
  if (noDisco) {
    forma = _formaLocal(caminho);
    if (forma->tipo != FormaLocal::Tipo::arquivo) bytes.clear();
    existia = forma->tipo != FormaLocal::Tipo::ausente;
  }
  // Checked before the first write to the checkpoint folder, so a refusal leaves neither a copy
  // nor a new entry. A file of exactly the limit is still accepted.
  if (bytes.size() > limite)
    throw ErroDeEstado(QStringLiteral("O arquivo tem ") + QString::number(bytes.size()) +
                       QStringLiteral(" bytes e passa do limite seguro de ") + QString::number(limite) +
                       QStringLiteral(" bytes para desfazer. Nada foi alterado."));
  const QString pastaDoTurno = QDir(raiz()).filePath(_chave(turno.id));
  if (!QDir().mkpath(pastaDoTurno)) throw Falha(QStringLiteral("Não consegui criar a pasta de checkpoints ") + pastaDoTurno);
  // The layout is hash of turn id, then hash of path plus ".bin". The reference is filled in even
  // when no bytes are stored; existia and tipoAntes tell whether there is a copy to read.
  const QString referencia = _chave(turno.id) + QDir::separator() + _chave(caminho) + QStringLiteral(".bin");
  const bool guardaBytes = existia && (!forma || forma->tipo == FormaLocal::Tipo::arquivo);
  if (guardaBytes) {
    const QString alvo = QDir(raiz()).filePath(referencia);
    co_await ArquivoAtomico::gravarBytes(alvo, bytes);
    // The copy is read back from disk and compared by hash, so the caller is not told to go on
    // with its change unless the old content can really be recovered.
    QFile f(alvo);
    QByteArray lido;
    if (f.open(QIODevice::ReadOnly)) lido = f.readAll();
    if (!f.isOpen() || _hash(lido) != _hash(bytes))
      throw ErroDeEstado(QStringLiteral("O checkpoint de ") + caminho + QStringLiteral(" não passou na conferência."));
  }
  // A new entry makes the turn active again, even one already marked as restored.
  turno.estado = QStringLiteral("ativo");
  ArquivoDoCheckpoint a;
  a.caminho = caminho;
  a.referencia = referencia;
  a.existia = existia;
  a.hashAntes = existia ? _hash(bytes) : QString();
  if (forma) {
    // A recorded mode is later demanded by _devolverLocal when it checks the result. Links and
    // absent paths have none, and neither do paths outside this disk, for which forma is empty.
    if (forma->modo >= 0) a.modoAntes = forma->modo;
    if (forma->tipo == FormaLocal::Tipo::link) {
      a.tipoAntes = QStringLiteral("link");
      a.alvoAntes = forma->alvo;
      a.hashAntes = digestoDoLink(forma->alvo);
    } else if (forma->tipo == FormaLocal::Tipo::pasta) {
      a.tipoAntes = QStringLiteral("pasta");
      a.hashAntes = QStringLiteral("pasta");
    }
  }
  QList<ArquivoDoCheckpoint> lista = turno.arquivos;
  lista << a;
  turno.arquivos = lista;
  // Runs last, when this turn's folder already exists and can be left out of the cleaning.
  _limparAntigos(pastaDoTurno);
  co_return turno;
}

// Needs an earlier guardarAntes for the same path and throws without one. With several writes in a
// turn the last one counts: hashDepois has to match what is on disk now, or a later restore
// reports a conflict.
void Checkpoints::guardarDepois(CheckpointDoTurno &turno, const QString &caminho, const QByteArray &bytes) {
  for (ArquivoDoCheckpoint &a : turno.arquivos)
    if (a.caminho == caminho) {
      a.hashDepois = _hash(bytes);
      a.erro.clear();
      return;
    }
  throw ErroDeEstado(QStringLiteral("Não há checkpoint anterior para ") + caminho + QLatin1Char('.'));
}

void Checkpoints::guardarAusenciaDepois(CheckpointDoTurno &turno, const QString &caminho) {
  for (ArquivoDoCheckpoint &a : turno.arquivos)
    if (a.caminho == caminho) {
      a.hashDepois = QStringLiteral("-");
      a.erro.clear();
      return;
    }
  throw ErroDeEstado(QStringLiteral("Não há checkpoint anterior para ") + caminho + QLatin1Char('.'));
}

// Looks at the disk itself instead of relying on bytes from the caller. Example: a file had hash A
// and now has B, so hashDepois becomes B; if a later look finds A again, hashDepois goes back to
// A. A path without an entry is ignored.
void Checkpoints::conferirDepois(CheckpointDoTurno &turno, const QSet<QString> &caminhos) {
  for (ArquivoDoCheckpoint &a : turno.arquivos) {
    if (!caminhos.contains(a.caminho)) continue;
    QString agora;
    try {
      agora = _digestoLocal(a.caminho);
    } catch (...) {
      // An unreadable path keeps whatever was recorded before, and the other paths are still
      // checked.
      continue;
    }
    const QString antes = a.existia ? a.hashAntes : QStringLiteral("-");
    if (agora != antes) {
      a.hashDepois = agora;
      a.erro.clear();
    } else if (!a.hashDepois.isEmpty() && a.hashDepois != agora) {
      // Back as it was (a write through a link that changed only its
      // target, a batch rolled back): nothing of this path to undo.
      a.hashDepois = a.existia ? a.hashAntes : QStringLiteral("-");
    }
  }
}

void Checkpoints::_limparAntigos(const QString &pastaDoTurno) {
  QDir d(raiz());
  QFileInfoList pastas = d.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  if (pastas.size() <= 40) return;
  std::sort(pastas.begin(), pastas.end(),
            [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() < b.lastModified(); });
  const QString atual = QDir::cleanPath(pastaDoTurno);
  // Oldest first by modification time: with 43 folders, indexes 0 to 2 go and 40 stay. If the
  // current turn is among those three it is skipped and 41 stay. Entries of a removed turn later
  // answer that the previous content has expired.
  for (qsizetype i = 0; i < pastas.size() - 40; ++i) {
    if (QDir::cleanPath(pastas[i].filePath()) == atual) continue;
    QDir(pastas[i].filePath()).removeRecursively();
  }
}

// ---------------------------------------------------------------- files

QCoro::Task<std::pair<QByteArray, bool>> Checkpoints::_lerAtual(QString caminho, const Acesso &a) {
  const std::optional<Projeto> p = a.projeto;
  if (p && p->onde == OndeMora::rede) {
    if (!a.rede) throw Falha(QStringLiteral("Sem ligação com o outro aparelho."));
    const std::optional<QByteArray> b = co_await a.rede->lerBytesSeExistir(caminho);
    co_return b ? std::pair(*b, true) : std::pair(QByteArray(), false);
  }
  if (p && p->onde == OndeMora::ssh) {
    if (!a.sftp) throw Falha(QStringLiteral("Sem conexão com o servidor."));
    const std::optional<QByteArray> b = co_await a.sftp->lerBytesSeExistir(caminho);
    co_return b ? std::pair(*b, true) : std::pair(QByteArray(), false);
  }
  const QFileInfo fi(caminho);
  // A folder has no bytes and reads as absent, and so does a link with no target. Callers that
  // must tell these apart use _digestoAtual, which on this disk looks at the path itself.
  if (!fi.exists() || fi.isDir()) co_return std::pair(QByteArray(), false);
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) throw Falha(QStringLiteral("Não consegui ler ") + caminho + QStringLiteral(": ") + f.errorString());
  co_return std::pair(f.readAll(), true);
}

QCoro::Task<void> Checkpoints::_gravarAtual(QString caminho, QByteArray bytes, const Acesso &a) {
  const std::optional<Projeto> p = a.projeto;
  if (p && p->onde == OndeMora::rede) {
    if (!a.rede) throw Falha(QStringLiteral("Sem ligação com o outro aparelho."));
    co_await a.rede->gravarBytes(caminho, bytes);
  } else if (p && p->onde == OndeMora::ssh) {
    if (!a.sftp) throw Falha(QStringLiteral("Sem conexão com o servidor."));
    co_await a.sftp->gravarBytes(caminho, bytes);
  } else {
    co_await ArquivoAtomico::gravarBytes(caminho, bytes);
  }
}

// On this disk a path that is already absent counts as removed; an error is raised only when
// something is there and stays.
QCoro::Task<void> Checkpoints::_removerAtual(QString caminho, const Acesso &a) {
  const std::optional<Projeto> p = a.projeto;
  if (p && p->onde == OndeMora::rede) {
    if (!a.rede) throw Falha(QStringLiteral("Sem ligação com o outro aparelho."));
    co_await a.rede->remover(caminho);
  } else if (p && p->onde == OndeMora::ssh) {
    if (!a.sftp) throw Falha(QStringLiteral("Sem conexão com o servidor."));
    co_await a.sftp->remover(caminho);
  } else if (QFileInfo(caminho).exists() && !QFile::remove(caminho)) {
    throw Falha(QStringLiteral("Não consegui remover ") + caminho + QLatin1Char('.'));
  }
}

namespace {
QString digestoDe(const std::pair<QByteArray, bool> &atual) {
  return atual.second ? Checkpoints::_hash(atual.first) : QStringLiteral("-");
}
} // namespace

// Only this disk yields "pasta" or "link:" digests. Through the other device or SFTP the answer is
// a content hash or "-".
QCoro::Task<QString> Checkpoints::_digestoAtual(QString caminho, const Acesso &a) {
  if (local(a)) co_return _digestoLocal(caminho);
  const auto atual = co_await _lerAtual(caminho, a);
  co_return digestoDe(atual);
}

QCoro::Task<void> Checkpoints::_devolverLocal(const ArquivoDoCheckpoint &a) {
  const QString c = a.caminho;
  const FormaLocal agora = _formaLocal(c);
  if (a.tipoAntes == u"pasta") {
    // Whatever took the folder's place goes first, since mkpath cannot create over a file. A
    // folder that is still there is kept with its contents and only gets its mode back.
    if (agora.tipo != FormaLocal::Tipo::pasta) tirarDoLugar(c);
    if (!QDir().mkpath(c)) throw Falha(QStringLiteral("Não consegui criar a pasta ") + c + QLatin1Char('.'));
    porModo(c, a.modoAntes);
  } else if (a.tipoAntes == u"link") {
    // A link that is still the same link had only its target changed, and
    // the target has its own entry.
    if (agora.tipo != FormaLocal::Tipo::link || agora.alvo != a.alvoAntes) {
      tirarDoLugar(c);
      // The turn may have removed the parent folder too, and a link cannot be created without it.
      // The target is written back as text and need not exist.
      QDir().mkpath(QFileInfo(c).absolutePath());
      std::error_code ec;
      fs::create_symlink(caminhoFs(a.alvoAntes), caminhoFs(c), ec);
      if (ec)
        throw Falha(QStringLiteral("Não consegui recriar o link ") + c + QStringLiteral(": ") +
                    QString::fromStdString(ec.message()));
    }
  } else if (a.existia) {
    // Read before anything is taken away: if the copy has expired or is damaged, this throws while
    // the present content is still in place.
    const QByteArray antes = _anterior(a);
    if (agora.tipo == FormaLocal::Tipo::pasta || agora.tipo == FormaLocal::Tipo::link) tirarDoLugar(c);
    co_await ArquivoAtomico::gravarBytes(c, antes);
    porModo(c, a.modoAntes);
  } else {
    tirarDoLugar(c);
  }
  // Counted as restored only when the disk says so.
  const FormaLocal depois = _formaLocal(c);
  bool igual = false;
  if (a.tipoAntes == u"pasta")
    igual = depois.tipo == FormaLocal::Tipo::pasta && (!a.modoAntes || depois.modo == *a.modoAntes);
  else if (a.tipoAntes == u"link")
    igual = depois.tipo == FormaLocal::Tipo::link && depois.alvo == a.alvoAntes;
  else if (a.existia)
    igual = depois.tipo == FormaLocal::Tipo::arquivo && _digestoLocal(c) == a.hashAntes &&
            (!a.modoAntes || depois.modo == *a.modoAntes);
  else
    igual = depois.tipo == FormaLocal::Tipo::ausente;
  // The throw reaches restaurar, which records the failure, leaves the entry unrestored and stops
  // there.
  if (!igual) throw Falha(QStringLiteral("Não consegui devolver ") + c + QStringLiteral(" como era antes do turno."));
}

// One changed file not yet restored keeps the turn active and clears the restore time. When none
// is left, which includes a turn that changed nothing, it is restored as of now.
void Checkpoints::_estadoDepois(CheckpointDoTurno &turno) {
  const bool resta = std::any_of(turno.arquivos.cbegin(), turno.arquivos.cend(),
                                 [](const ArquivoDoCheckpoint &a) { return a.foiAlterado() && !a.restaurado; });
  turno.estado = resta ? QStringLiteral("ativo") : QStringLiteral("restaurado");
  if (resta) turno.restauradoEm.reset();
  else turno.restauradoEm = agoraEmMs();
}

// ---------------------------------------------------------------- review

QCoro::Task<ArquivoParaRevisao> Checkpoints::revisar(ArquivoDoCheckpoint &arquivo, Acesso acesso) {
  const QString digesto = co_await _digestoAtual(arquivo.caminho, acesso);
  // What the path should hold depends on the entry: the turn's result while it stands, the earlier
  // state once restored. A restored file that the turn had created is therefore expected to be
  // "-".
  const QString esperado = !arquivo.restaurado ? arquivo.hashDepois
                                               : (arquivo.existia ? arquivo.hashAntes : QStringLiteral("-"));
  ArquivoParaRevisao r;
  // Points into the caller's entry, so the result must not outlive it, nor a change to the list
  // that moves its items.
  r.arquivo = &arquivo;
  r.mudou = digesto != esperado;
  // A folder or a link has no text to compare.
  if (arquivo.tipoAntes != u"arquivo" || digesto == u"pasta" || digesto.startsWith(QLatin1String("link:"))) {
    r.binario = true;
    if (r.mudou) r.aviso = QStringLiteral("O arquivo mudou depois deste turno.");
    co_return r;
  }
  const auto atual = co_await _lerAtual(arquivo.caminho, acesso);
  r.bytesDepois = atual.first.size();
  QDir().mkpath(raiz());
  QByteArray antes;
  if (arquivo.existia) {
    QFile f(QDir(raiz()).filePath(arquivo.referencia));
    // Without the copy the file is reported as changed even if the disk still matches, so
    // restaurarHunk ends in a conflict instead of working from a missing side. For a file the turn
    // created this block is skipped and the old side is empty text.
    if (!f.open(QIODevice::ReadOnly)) {
      r.binario = true;
      r.mudou = true;
      r.aviso = QStringLiteral("O conteúdo anterior expirou neste aparelho.");
      co_return r;
    }
    antes = f.readAll();
    r.bytesAntes = antes.size();
    if (_hash(antes) != arquivo.hashAntes) {
      r.binario = true;
      r.mudou = true;
      r.aviso = QStringLiteral("O conteúdo anterior não passou na conferência.");
      co_return r;
    }
  }
  const auto textoAntes = _textoUtf8(antes), textoAtual = _textoUtf8(atual.first);
  if (r.mudou) r.aviso = QStringLiteral("O arquivo mudou depois deste turno.");
  if (!textoAntes || !textoAtual) {
    r.binario = true;
    co_return r;
  }
  r.diff = DiffProfissional::criar(*textoAntes, *textoAtual);
  r.textoAtual = *textoAtual;
  co_return r;
}

QByteArray Checkpoints::_anterior(const ArquivoDoCheckpoint &a) const {
  QFile f(QDir(raiz()).filePath(a.referencia));
  if (!f.open(QIODevice::ReadOnly)) throw Falha(QStringLiteral("O conteúdo anterior expirou neste aparelho."));
  const QByteArray antes = f.readAll();
  if (_hash(antes) != a.hashAntes) throw Falha(QStringLiteral("O conteúdo anterior não passou na conferência."));
  return antes;
}

namespace {
// Gives positions in the turn's order. No set means all pending files; a set that is present but
// empty selects nothing.
QList<qsizetype> alvosDaRestauracao(const CheckpointDoTurno &turno, const std::optional<QSet<QString>> &somente) {
  QList<qsizetype> alvos;
  for (qsizetype i = 0; i < turno.arquivos.size(); ++i) {
    const ArquivoDoCheckpoint &a = turno.arquivos[i];
    if (a.foiAlterado() && !a.restaurado && (!somente || somente->contains(a.caminho))) alvos << i;
  }
  return alvos;
}
} // namespace

// A rehearsal of restaurar on its own copy of the turn, writing nothing. With files A, B, C and
// the copy of B expired, C is listed as restored, B as failed and A as staying as it is; prepend
// keeps each list in the turn's order.
QCoro::Task<ResultadoDeRestauracao> Checkpoints::preverRestauracao(CheckpointDoTurno turno, Acesso acesso) {
  ResultadoDeRestauracao res;
  const QList<qsizetype> alvos = alvosDaRestauracao(turno, std::nullopt);
  for (qsizetype i : alvos) {
    const ArquivoDoCheckpoint &a = turno.arquivos[i];
    const QString digesto = co_await _digestoAtual(a.caminho, acesso);
    if (digesto != a.hashDepois) res.conflitos << a.caminho;
  }
  if (!res.conflitos.isEmpty()) co_return res;
  // The restore walks back from the last file and stops at its first
  // failure: the files it would not reach stay as they are too.
  bool parou = false;
  for (auto it = alvos.crbegin(); it != alvos.crend(); ++it) {
    const ArquivoDoCheckpoint &a = turno.arquivos[*it];
    if (parou) {
      res.falhas.prepend(a.caminho + QStringLiteral(": fica como está, porque a restauração para antes dele."));
      continue;
    }
    try {
      if (a.existia && a.tipoAntes == u"arquivo") (void)_anterior(a);
      res.restaurados.prepend(a.caminho);
    } catch (const std::exception &e) {
      res.falhas.prepend(a.caminho + QStringLiteral(": ") + QString::fromStdString(e.what()));
      parou = true;
    }
  }
  co_return res;
}

// Two passes: all targets are compared first and a single conflict ends the call before the first
// write. The entries are changed in place, so the caller has to keep the turn even when the result
// lists failures.
QCoro::Task<ResultadoDeRestauracao> Checkpoints::restaurar(CheckpointDoTurno &turno, Acesso acesso,
                                                           std::optional<QSet<QString>> somente) {
  ResultadoDeRestauracao res;
  const QList<qsizetype> alvos = alvosDaRestauracao(turno, somente);
  if (alvos.isEmpty()) co_return res;
  for (qsizetype i : alvos) {
    ArquivoDoCheckpoint &a = turno.arquivos[i];
    const QString digesto = co_await _digestoAtual(a.caminho, acesso);
    if (digesto != a.hashDepois) {
      a.erro = QStringLiteral("O arquivo mudou depois deste turno.");
      res.conflitos << a.caminho;
    }
  }
  if (!res.conflitos.isEmpty()) {
    turno.estado = QStringLiteral("conflito");
    co_return res;
  }
  turno.estado = QStringLiteral("restaurando");
  // Backwards, because later entries can depend on earlier ones. If the turn created a folder and
  // then a file in it, the file must go first: tirarDoLugar refuses a folder that is not empty.
  for (auto it = alvos.crbegin(); it != alvos.crend(); ++it) {
    ArquivoDoCheckpoint &a = turno.arquivos[*it];
    try {
      // Checked again just before the write: a change made by the person
      // while earlier files were restored is never overwritten. A folder
      // that the restore of its items already brought back is as it was.
      const QString digesto = co_await _digestoAtual(a.caminho, acesso);
      // Both digests are then "pasta". _devolverLocal still runs for such a folder, to put its
      // mode back.
      const bool jaComoEra = a.tipoAntes == u"pasta" && digesto == a.hashAntes;
      if (digesto != a.hashDepois && !jaComoEra) throw Falha(QStringLiteral("O arquivo mudou depois deste turno."));
      if (local(acesso)) {
        co_await _devolverLocal(a);
      } else if (a.existia) {
        const QByteArray antes = _anterior(a);
        co_await _gravarAtual(a.caminho, antes, acesso);
      } else if (digesto != u"-") {
        co_await _removerAtual(a.caminho, acesso);
      }
      a.restaurado = true;
      a.revisao = QStringLiteral("rejeitada");
      a.erro.clear();
      res.restaurados << a.caminho;
    } catch (const std::exception &e) {
      a.erro = QString::fromStdString(e.what());
      res.falhas << a.caminho + QStringLiteral(": ") + a.erro;
      // Files restored before the failure keep their restaurado mark, so another call takes up
      // only those still pending.
      break;
    }
  }
  if (!res.falhas.isEmpty()) {
    turno.estado = QStringLiteral("parcial");
    turno.restauradoEm.reset();
  } else {
    _estadoDepois(turno);
  }
  co_return res;
}

QCoro::Task<ResultadoDeRestauracao> Checkpoints::restaurarHunk(CheckpointDoTurno &turno, ArquivoDoCheckpoint &arquivo,
                                                               int id, Acesso acesso) {
  ResultadoDeRestauracao res;
  // The diff is made anew, so the id refers to the hunks between the old copy and the text as it
  // is now. Hunks put back by earlier calls are no longer among them.
  const ArquivoParaRevisao rev = co_await revisar(arquivo, acesso);
  if (rev.mudou) {
    res.conflitos << arquivo.caminho;
    co_return res;
  }
  if (rev.binario || !rev.diff) {
    res.falhas << arquivo.caminho + QStringLiteral(": arquivo binário não aceita hunk.");
    co_return res;
  }
  const HunkDoDiff *hunk = nullptr;
  for (const HunkDoDiff &h : rev.diff->hunks)
    if (h.indice == id) {
      hunk = &h;
      break;
    }
  if (!hunk) {
    res.falhas << arquivo.caminho + QStringLiteral(": o trecho já não existe.");
    co_return res;
  }
  try {
    const QString novo = DiffProfissional::reverter(rev.textoAtual, *hunk);
    const QByteArray bytes = novo.toUtf8();
    // A file the turn created and that is empty after the hunk is put back did not exist before,
    // so it is removed rather than left with zero bytes.
    if (arquivo.existia || !novo.isEmpty()) {
      co_await _gravarAtual(arquivo.caminho, bytes, acesso);
      // The turn never changes permission bits: a hunk put back leaves the
      // file's own.
      if (local(acesso)) porModo(arquivo.caminho, arquivo.modoAntes);
      guardarDepois(turno, arquivo.caminho, bytes);
      // The new content becomes the expected one, otherwise the next review would report this very
      // write as a later change. Example with two hunks: after the first the hash still differs
      // from hashAntes and the file is "parcial"; after the second they match and it is
      // "rejeitada".
      arquivo.hashDepois = _hash(bytes);
      arquivo.restaurado = arquivo.existia && arquivo.hashDepois == arquivo.hashAntes;
      arquivo.revisao = arquivo.restaurado ? QStringLiteral("rejeitada") : QStringLiteral("parcial");
    } else {
      co_await _removerAtual(arquivo.caminho, acesso);
      guardarAusenciaDepois(turno, arquivo.caminho);
      arquivo.hashDepois = QStringLiteral("-");
      arquivo.restaurado = true;
      arquivo.revisao = QStringLiteral("rejeitada");
    }
  } catch (const std::exception &e) {
    arquivo.erro = QString::fromStdString(e.what());
    res.falhas << arquivo.caminho + QStringLiteral(": ") + arquivo.erro;
    co_return res;
  }
  arquivo.erro.clear();
  // Reads the entries of the turn, so the file passed in has to be one of them for its restored
  // mark to count.
  _estadoDepois(turno);
  res.restaurados << arquivo.caminho;
  co_return res;
}

QCoro::Task<QString> Checkpoints::aceitar(ArquivoDoCheckpoint &arquivo, Acesso acesso) {
  const auto atual = co_await _lerAtual(arquivo.caminho, acesso);
  // The bytes serve for copying to the destination, while the digest looks at the path itself and
  // can tell a folder or a link, which the bytes cannot.
  const QString digesto = co_await _digestoAtual(arquivo.caminho, acesso);
  if (digesto != arquivo.hashDepois)
    throw Falha(QStringLiteral("O arquivo mudou depois deste turno. Revise novamente."));
  const QString destino = arquivo.caminhoDestino.trimmed();
  // Folders and links are never copied to a destination: they are marked as accepted and the entry
  // keeps its path.
  const bool semBytes = digesto == u"pasta" || digesto.startsWith(QLatin1String("link:"));
  if (!semBytes && !destino.isEmpty() && QDir::cleanPath(destino) != QDir::cleanPath(arquivo.caminho)) {
    // The real file may hold a newer edit by the person: it is replaced only
    // while it still has the turn's starting content (or is absent, or
    // already equal to what is accepted).
    const auto noDestino = co_await _lerAtual(destino, acesso);
    const QString antes = digestoDe(noDestino);
    const QString base = arquivo.existia ? arquivo.hashAntes : QStringLiteral("-");
    if (antes != base && antes != digesto && noDestino.second)
      throw Falha(QStringLiteral("O destino mudou depois deste turno: ") + destino +
                  QStringLiteral(". Revise antes de aceitar."));
    // Accepting a deletion means deleting at the destination too, unless nothing is there.
    if (digesto == u"-") {
      if (noDestino.second) co_await _removerAtual(destino, acesso);
    } else {
      co_await _gravarAtual(destino, atual.first, acesso);
    }
    const auto conferido = co_await _lerAtual(destino, acesso);
    if (digestoDe(conferido) != arquivo.hashDepois)
      throw Falha(QStringLiteral("O destino não confirmou o conteúdo revisado."));
    // From here on the entry speaks of the destination, so a later review or restore acts on that
    // file. The reference still names the copy stored under the earlier path and must not be
    // worked out again from the new one.
    arquivo.caminho = destino;
    arquivo.caminhoDestino.clear();
  }
  arquivo.revisao = QStringLiteral("aceita");
  arquivo.erro.clear();
  co_return QString(arquivo.caminho);
}
