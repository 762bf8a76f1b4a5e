/*
 * Appends each event as one line of JSON to the log file, synchronously and within the call to
 * registrar, so esvaziar has nothing to wait for.
 */
#include "data/log_local.h"

#include "data/pastas.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

// Interim implementation: writes synchronously, no rotation or scrubbing yet.
LogLocal &LogLocal::instance() {
  static LogLocal log;
  return log;
}

QString LogLocal::pasta() {
  return QDir(Pastas::atuais().suporte).filePath(QStringLiteral("logs"));
}

QString LogLocal::limpar(const QString &texto) { return texto; }

QCoro::Task<void> LogLocal::registrar(QString evento, QString nivel, Json dados) {
  // Opening a file for appending creates the file but not its folder.
  QDir().mkpath(pasta());
  Json linha;
  linha["ts"] = json::u8(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
  linha["nivel"] = json::u8(nivel);
  linha["evento"] = json::u8(limpar(evento));
  linha["pid"] = QCoreApplication::applicationPid();
  linha["dados"] = dados;
  QFile f(QDir(pasta()).filePath(QStringLiteral("vexora.jsonl")));
  // When the file cannot be opened the line is dropped and the caller is not told.
  if (f.open(QIODevice::Append)) f.write(QByteArray::fromStdString(json::texto(linha) + "\n"));
  co_return;
}

void LogLocal::esvaziar() {}
