#pragma once

// A package of one command that prints its version, packed as npm packs it,
// for the registry stand-in to publish and the real npm to install.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

// The tarball's bytes, built under `pasta`; empty when it could not be made.
// `script`: the command's body after its first line (node), when it should
// do more than print its version.
inline QByteArray pacoteNpmDeUmComando(const QString &pasta, const QString &nome, const QString &comando,
                                       const QString &versao, const QString &script = {}) {
  const QString dentro = pasta + QStringLiteral("/package");
  QDir().mkpath(dentro);
  QFile pj(dentro + QStringLiteral("/package.json"));
  if (!pj.open(QIODevice::WriteOnly)) return {};
  pj.write(QStringLiteral(R"({"name":"%1","version":"%2","bin":{"%3":"cli.js"}})").arg(nome, versao, comando).toUtf8());
  pj.close();
  QFile cli(dentro + QStringLiteral("/cli.js"));
  if (!cli.open(QIODevice::WriteOnly)) return {};
  cli.write(QByteArray("#!/usr/bin/env node\n") +
            (script.isEmpty() ? QStringLiteral("console.log('%1')\n").arg(versao) : script).toUtf8());
  cli.close();
  QProcess tar;
  tar.start(QStringLiteral("tar"), {QStringLiteral("-czf"), pasta + QStringLiteral(".tgz"), QStringLiteral("-C"), pasta,
                                    QStringLiteral("package")});
  if (!tar.waitForFinished(20000) || tar.exitCode() != 0) return {};
  QFile t(pasta + QStringLiteral(".tgz"));
  return t.open(QIODevice::ReadOnly) ? t.readAll() : QByteArray();
}

// The environment of an npm that installs only into `prefixo` from `registro`.
inline void npmNaPastaDoTeste(QProcessEnvironment &env, const QString &registro, const QString &prefixo,
                              const QString &cache) {
  env.insert(QStringLiteral("npm_config_registry"), registro + QStringLiteral("/"));
  env.insert(QStringLiteral("npm_config_prefix"), prefixo);
  env.insert(QStringLiteral("npm_config_cache"), cache);
  env.insert(QStringLiteral("npm_config_update_notifier"), QStringLiteral("false"));
  env.insert(QStringLiteral("npm_config_audit"), QStringLiteral("false"));
  env.insert(QStringLiteral("npm_config_fund"), QStringLiteral("false"));
}
