/*
 * Makes a short-lived self-signed certificate, adds it to the default TLS configuration and runs a
 * Python HTTPS server over a temporary directory. iniciar() has to succeed before url() is of use,
 * since the port stays 0 until the server prints it. publicar() writes into the www folder handed
 * to that server, and the destructor puts the earlier configuration back.
 */
#pragma once

// An HTTPS peer serving the plugin store's catalogue and manifests by link,
// trusted through the process's TLS configuration while it lives.

#include "data/base/json.h"
#include "support/pastas_de_teste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

struct ParDaLoja {
  QTemporaryDir dir;
  QProcess par;
  int porta = 0;
  // Taken at construction, before iniciar() adds the certificate, so the destructor has the
  // earlier state to restore.
  QSslConfiguration antes = QSslConfiguration::defaultConfiguration();
  bool iniciar() {
    const QString cert = dir.filePath(QStringLiteral("c.pem")), chave = dir.filePath(QStringLiteral("k.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
                   "-subj", "/CN=loja", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", chave, "-out", cert});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) return false;
    QFile f(cert);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QSslConfiguration c = antes;
    c.addCaCertificate(QSslCertificate(f.readAll()));
    QSslConfiguration::setDefaultConfiguration(c);
    QDir().mkpath(dir.filePath(QStringLiteral("www")));
    par.start(QStringLiteral("/usr/bin/python3"),
              {QDir(aoLadoDoTeste(VEXORA_MCP_TESTES)).filePath(QStringLiteral("par_https.py")), cert, chave,
               dir.filePath(QStringLiteral("www"))});
    // A started process has no known port yet; only its first full line gives it.
    if (!par.waitForStarted(10000) || !QTest::qWaitFor([&] { return par.canReadLine(); }, 20000)) return false;
    porta = par.readLine().trimmed().toInt();
    return porta > 0;
  }
  void publicar(const QString &nome, const Json &j) {
    QFile f(dir.filePath(QStringLiteral("www/") + nome));
    // A name like plugins/catalogo.json needs its folder made before the open.
    QDir().mkpath(QFileInfo(f).absolutePath());
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::fromStdString(j.dump()));
  }
  QString url(const QString &caminho) const { return QStringLiteral("https://127.0.0.1:%1/%2").arg(porta).arg(caminho); }
  ~ParDaLoja() {
    QSslConfiguration::setDefaultConfiguration(antes);
    par.kill();
    par.waitForFinished(5000);
  }
};
