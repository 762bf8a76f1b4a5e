/*
 * Names and stores media on this computer along two separate paths. A device copy gets a hashed
 * path that depends only on the account and media ids, and is written so that a partial file never
 * takes its place. A file meant for the user gets a readable name built from the one the contact
 * sent, with the media type deciding the extension. The private temporary folder is created once
 * and kept for the whole run.
 */
#include "mensagens/midia_mensagens.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <memory>

QString arquivoDaMidia(const QString &pastaMensagens, const QString &contaId, const QString &midiaId) {
  const QString pasta = QDir(pastaMensagens).filePath(QStringLiteral("midia"));
  QDir().mkpath(pasta);
  // The "|" keeps pairs apart that would otherwise join to the same text, such as "a" + "bc" and
  // "ab" + "c". Hashing also keeps characters of the ids, such as "/", out of the path.
  const QByteArray chave = (contaId + u'|' + midiaId).toUtf8();
  const QString nome = QString::fromLatin1(QCryptographicHash::hash(chave, QCryptographicHash::Sha256).toHex().left(32));
  return QDir(pasta).filePath(nome);
}

void guardarMidiaNoAparelho(const QString &pastaMensagens, const QString &contaId, const QString &midiaId,
                            const QByteArray &bytes) {
  if (midiaId.isEmpty()) return;
  // QSaveFile writes to a temporary file and renames it on commit, so a short write leaves an
  // earlier copy as it was.
  QSaveFile f(arquivoDaMidia(pastaMensagens, contaId, midiaId));
  if (!f.open(QIODevice::WriteOnly)) return;
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return;
  }
  f.commit();
}

QString extensaoDoMime(const QString &mime) {
  static const QHash<QString, QString> tabela{
      {QStringLiteral("audio/ogg"), QStringLiteral("ogg")},  {QStringLiteral("audio/mpeg"), QStringLiteral("mp3")},
      {QStringLiteral("audio/mp4"), QStringLiteral("m4a")},  {QStringLiteral("audio/aac"), QStringLiteral("aac")},
      {QStringLiteral("audio/amr"), QStringLiteral("amr")},  {QStringLiteral("video/mp4"), QStringLiteral("mp4")},
      {QStringLiteral("application/pdf"), QStringLiteral("pdf")}, {QStringLiteral("image/jpeg"), QStringLiteral("jpg")},
      {QStringLiteral("image/png"), QStringLiteral("png")}};
  // "Audio/OGG; codecs=opus" is cut at ";" to "Audio/OGG", lowered to "audio/ogg" and gives "ogg".
  return tabela.value(mime.section(u';', 0, 0).trimmed().toLower(), QStringLiteral("bin"));
}

namespace {

bool nomeReservado(const QString &base) {
  static const QRegularExpression re(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9]|conin\\$|conout\\$)$"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re.match(base).hasMatch();
}

} // namespace

QString nomeSeguroDaMidia(const QString &nome, const QString &midiaId, const QString &mime) {
  const QString ext = extensaoDoMime(mime);
  // Both separators count on every platform: "C:\x\foto.PNG" becomes "foto.PNG", and with
  // image/jpeg the result is "foto.PNG.jpg".
  QString ultimo = nome;
  ultimo.replace(u'\\', u'/');
  ultimo = ultimo.section(u'/', -1);
  QString limpo;
  // The format category holds the invisible direction marks, which can make a name display in
  // another order than it is stored.
  for (const QChar c : ultimo)
    if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format && c != u':' && c != u'*' &&
        c != u'?' && c != u'"' && c != u'<' && c != u'>' && c != u'|')
      limpo += c;
  // Windows drops trailing dots and spaces, which would bring back what was cut.
  while (!limpo.isEmpty() && (limpo.endsWith(u'.') || limpo.endsWith(u' '))) limpo.chop(1);
  while (limpo.startsWith(u'.')) limpo.remove(0, 1);
  limpo = limpo.left(120);
  // Windows reserves device names whatever follows the first dot, so "con.txt" is tested as "con"
  // and takes the fallback name.
  if (limpo.isEmpty() || nomeReservado(limpo.section(u'.', 0, 0).trimmed()))
    return QStringLiteral("mensagem-") + QString(midiaId).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_")).left(80) +
           u'.' + ext;
  // With an unknown type the sender's own extension stays; "jpeg" is accepted for "jpg".
  if (ext != u"bin") {
    const int ponto = limpo.lastIndexOf(u'.');
    const QString atual = ponto > 0 ? limpo.mid(ponto + 1).toLower() : QString();
    if (atual != ext && !(ext == u"jpg" && atual == u"jpeg")) limpo += u'.' + ext;
  }
  return limpo;
}

bool extensaoExecuta(const QString &nomeDoArquivo) {
  static const QSet<QString> perigosas{
      QStringLiteral("exe"), QStringLiteral("com"),  QStringLiteral("scr"),  QStringLiteral("pif"),
      QStringLiteral("bat"), QStringLiteral("cmd"),  QStringLiteral("ps1"),  QStringLiteral("psm1"),
      QStringLiteral("vbs"), QStringLiteral("vbe"),  QStringLiteral("js"),   QStringLiteral("jse"),
      QStringLiteral("wsf"), QStringLiteral("wsh"),  QStringLiteral("hta"),  QStringLiteral("msi"),
      QStringLiteral("msp"), QStringLiteral("cpl"),  QStringLiteral("lnk"),  QStringLiteral("url"),
      QStringLiteral("reg"), QStringLiteral("jar"),  QStringLiteral("appx"), QStringLiteral("msix"),
      QStringLiteral("application"), QStringLiteral("sh"), QStringLiteral("desktop")};
  // Only the last extension counts: "foto.jpg.exe" yields "exe" and is true.
  const int ponto = nomeDoArquivo.lastIndexOf(u'.');
  if (ponto < 0) return false;
  return perigosas.contains(nomeDoArquivo.mid(ponto + 1).trimmed().toLower());
}

std::optional<QString> pastaPrivadaDaMidia() {
  // Made on the first call; a failure is kept too, so later calls also return none.
  static std::unique_ptr<QTemporaryDir> pasta = [] {
    auto d = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vexora-midia-XXXXXX")));
    if (d->isValid())
      QFile::setPermissions(d->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return d;
  }();
  if (!pasta->isValid()) return std::nullopt;
  return pasta->path();
}
