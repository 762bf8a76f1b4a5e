/*
 * Writes preview files, tells what can be previewed, keeps the preferred target and opens
 * addresses in a browser. Saving a preview prunes the folder, picks a free name, writes the text
 * and returns the path. The target is kept in the Store by its name and read back by comparing
 * names. An address goes either to the replaceable system launcher or to a browser program that
 * the platform functions find.
 */
#include "core/codigo/previa.h"

#include "core/ferramentas/despachante.h"
#include "data/base/console.h"
#include "data/base/pastas.h"
#include "data/preferencias/store.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace {

const QStringList &extensoesVisiveis() {
  static const QStringList e = {QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("xhtml"),
                                QStringLiteral("svg"),  QStringLiteral("php"), QStringLiteral("phtml")};
  return e;
}

}  // namespace

const QList<DestinoPrevia> &Previa::destinos() {
  static const QList<DestinoPrevia> d = {DestinoPrevia::vexora, DestinoPrevia::navegadorPadrao, DestinoPrevia::edge,
                                         DestinoPrevia::chrome};
  return d;
}

QString Previa::nome(DestinoPrevia d) {
  switch (d) {
  case DestinoPrevia::vexora: return QStringLiteral("vexora");
  case DestinoPrevia::navegadorPadrao: return QStringLiteral("navegadorPadrao");
  case DestinoPrevia::edge: return QStringLiteral("edge");
  case DestinoPrevia::chrome: return QStringLiteral("chrome");
  }
  return QStringLiteral("vexora");
}

// QDir::Time sorts the newest first, so with 13 files the indexes 10, 11 and 12 are the oldest and
// go. Symbolic links are neither counted nor removed.
void Previa::_limpar(const QString &pasta) {
  QFileInfoList arquivos =
      QDir(pasta).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Time);
  if (arquivos.size() <= 10) return;
  for (qsizetype i = 10; i < arquivos.size(); ++i) QFile::remove(arquivos[i].filePath());
}

QString Previa::gravar(const QString &conteudo, const QString &extensao) {
  const QString pasta = QDir(Pastas::atuais().suporte).filePath(QStringLiteral("previas"));
  if (!QDir().mkpath(pasta)) throw std::runtime_error(QString(QStringLiteral("não consegui criar a pasta ") + pasta).toStdString());
  // Pruning comes before the new file exists, so the folder can hold 11 files after this call.
  _limpar(pasta);
  // Two previews in one millisecond each get a file of their own.
  const QString base = QStringLiteral("previa-") + QString::number(QDateTime::currentMSecsSinceEpoch());
  QString caminho = QDir(pasta).filePath(base + QLatin1Char('.') + extensao);
  for (int n = 2; QFileInfo::exists(caminho); ++n)
    caminho = QDir(pasta).filePath(base + QLatin1Char('-') + QString::number(n) + QLatin1Char('.') + extensao);
  QFile f(caminho);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error(f.errorString().toStdString());
  const QByteArray bytes = conteudo.toUtf8();
  // The flush brings a buffered write error out here, while the partial file can still be removed.
  // The reason is copied first because closing resets it.
  if (f.write(bytes) != bytes.size() || !f.flush()) {
    const QString erro = f.errorString();
    f.close();
    QFile::remove(caminho);
    throw std::runtime_error(erro.toStdString());
  }
  return caminho;
}

// Without the leading `::` the name would mean this method, which would call itself without end.
bool Previa::ehArquivoVisivel(const QString &nomeOuCaminho) { return ::ehArquivoVisivel(nomeOuCaminho); }

bool Previa::ehVisivel(const QString &linguagem, const QString &conteudo) {
  if (extensoesVisiveis().contains(linguagem.trimmed().toLower())) return true;
  qsizetype i = 0;
  while (i < conteudo.size() && conteudo.at(i).isSpace()) ++i;
  // The longest mark has 14 characters, so 16 after the leading blanks are enough.
  const QString inicio = conteudo.mid(i, 16).toLower();
  return inicio.startsWith(u"<!doctype html") || inicio.startsWith(u"<html") || inicio.startsWith(u"<svg");
}

DestinoPrevia Previa::destinoPadrao() {
  const QString guardado = Store::instance().destinoPrevia();
  for (DestinoPrevia d : destinos())
    if (nome(d) == guardado) return d;
  // An empty or unknown stored name ends here.
  return DestinoPrevia::vexora;
}

QCoro::Task<void> Previa::definirDestinoPadrao(DestinoPrevia d) { co_await Store::instance().setDestinoPrevia(nome(d)); }

// Hands out a reference to one shared function, so a replacement serves the calls that follow.
std::function<bool(const QUrl &)> &Previa::abridorDoSistema() {
  static std::function<bool(const QUrl &)> abrir = [](const QUrl &u) { return QDesktopServices::openUrl(u); };
  return abrir;
}

bool Previa::abrirUriFora(const QUrl &uri, bool preferirChrome, bool preferirEdge) {
  try {
    const QString esquema = uri.scheme().toLower();
    if (esquema != u"http" && esquema != u"https" && esquema != u"file") return false;
    if (!preferirChrome && !preferirEdge) return abridorDoSistema()(uri);
    const std::optional<QString> programa = preferirEdge ? _edgeNoComputador() : _chromeNoComputador();
    // A preferred browser that is not found gives false, with no fall back to the default one.
    if (!programa) return false;
    return QProcess::startDetached(*programa, {uri.toString(QUrl::FullyEncoded)});
  } catch (...) {
    return false;
  }
}
