#pragma once

// A real repository whose own configuration names a command for every
// setting through which Git runs one: each is a script that leaves a mark
// named after the setting in a folder beside the repository. A read that
// leaves no mark ran none of them. The fixture first proves, with plain
// git, that the marks do appear, so that a test never passes on a setting
// Git ignored.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace hostil {

inline QByteArray gitCru(const QString &pasta, const QStringList &args, int *codigo = nullptr) {
  QProcess p;
  p.setWorkingDirectory(pasta);
  p.start(QStringLiteral("git"), args);
  p.waitForFinished(60000);
  if (codigo) *codigo = p.exitCode();
  return p.readAllStandardOutput();
}

inline void gravar(const QString &caminho, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << caminho.toStdString();
  f.write(bytes);
}

struct Repositorio {
  QString pasta;   // the working tree
  QString marcas;  // where the commands leave their marks

  QStringList marcasDeixadas() const { return QDir(marcas).entryList(QDir::Files | QDir::NoDotAndDotDot); }
  void apagarMarcas() const {
    for (const QString &m : marcasDeixadas()) QFile::remove(QDir(marcas).filePath(m));
  }
};

// `base` must exist and be empty. The repository holds three commits: the
// files under filters and textconv, a change to them, and a commit with a
// (fake) signature, so that a log that shows signatures runs gpg. The
// working tree then has changes in every filtered file.
inline Repositorio criar(const QString &base) {
  Repositorio r{base + QStringLiteral("/projeto"), base + QStringLiteral("/marcas")};
  QDir().mkpath(r.pasta);
  QDir().mkpath(r.marcas);
  const QString marca = base + QStringLiteral("/marca.sh");
  // The mark is the first argument; the command fails, as a refusing
  // helper would, without reading its input.
  gravar(marca, "#!/bin/sh\ntouch \"" + r.marcas.toUtf8() + "/$1\"\nexit 1\n");
  QFile::setPermissions(marca, QFile::permissions(marca) | QFileDevice::ExeOwner);
  const auto cmd = [&marca](const char *nome) { return QStringLiteral("'%1' %2").arg(marca, QLatin1String(nome)); };
  // gpg.program names a program, not a command line.
  const QString gpg = base + QStringLiteral("/gpg.sh");
  gravar(gpg, "#!/bin/sh\ntouch \"" + r.marcas.toUtf8() + "/gpg\"\nexit 1\n");
  QFile::setPermissions(gpg, QFile::permissions(gpg) | QFileDevice::ExeOwner);
  const auto g = [&r](const QStringList &a) {
    int c = -1;
    gitCru(r.pasta, a, &c);
    EXPECT_EQ(c, 0) << a.join(QLatin1Char(' ')).toStdString();
  };
  g({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
  g({QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Pessoa")});
  g({QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("pessoa@teste.local")});
  gravar(r.pasta + QStringLiteral("/.gitattributes"), "*.f filter=limpo\n*.p filter=processo\n*.t diff=conv\n");
  gravar(r.pasta + QStringLiteral("/a.f"), "filtrado 1\n");
  gravar(r.pasta + QStringLiteral("/b.p"), "processado 1\n");
  gravar(r.pasta + QStringLiteral("/c.t"), "convertido 1\n");
  g({QStringLiteral("add"), QStringLiteral("-A")});
  g({QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("um")});
  gravar(r.pasta + QStringLiteral("/c.t"), "convertido 2\n");
  g({QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("dois")});
  // A signed-looking commit on top.
  QByteArray objeto = gitCru(r.pasta, {QStringLiteral("cat-file"), QStringLiteral("commit"), QStringLiteral("HEAD")});
  const qsizetype fim = objeto.indexOf("\n\n");
  objeto.insert(fim, "\ngpgsig -----BEGIN PGP SIGNATURE-----\n \n iQEzBAABCAAdFiEE\n -----END PGP SIGNATURE-----");
  objeto.replace("\n\ndois", "\n\ntrês");
  gravar(base + QStringLiteral("/commit"), objeto);
  const QString assinado = QString::fromUtf8(gitCru(r.pasta, {QStringLiteral("hash-object"), QStringLiteral("-t"),
                                                               QStringLiteral("commit"), QStringLiteral("-w"),
                                                               base + QStringLiteral("/commit")}))
                               .trimmed();
  g({QStringLiteral("update-ref"), QStringLiteral("HEAD"), assinado});

  // The hostile configuration, one part through an included file.
  const QString ganchos = base + QStringLiteral("/ganchos");
  for (const char *h : {"reference-transaction", "post-checkout", "pre-commit", "post-index-change", "pre-auto-gc"}) {
    const QString gancho = ganchos + QLatin1Char('/') + QLatin1String(h);
    gravar(gancho, "#!/bin/sh\ntouch \"" + r.marcas.toUtf8() + "/gancho-" + h + "\"\nexit 0\n");
    QFile::setPermissions(gancho, QFile::permissions(gancho) | QFileDevice::ExeOwner);
  }
  const QString incluida = base + QStringLiteral("/incluida.cfg");
  gravar(incluida, "[core]\n\tfsmonitor = " + cmd("fsmonitor").toUtf8() + "\n");
  const QList<std::pair<QString, QString>> cfg = {
      {QStringLiteral("include.path"), incluida},
      {QStringLiteral("core.hooksPath"), ganchos},
      {QStringLiteral("core.pager"), cmd("pager")},
      {QStringLiteral("core.sshCommand"), cmd("ssh")},
      {QStringLiteral("gpg.program"), gpg},
      {QStringLiteral("log.showSignature"), QStringLiteral("true")},
      {QStringLiteral("diff.external"), cmd("diff-externo")},
      {QStringLiteral("diff.conv.textconv"), cmd("textconv")},
      {QStringLiteral("filter.limpo.clean"), cmd("clean")},
      {QStringLiteral("filter.limpo.smudge"), cmd("smudge")},
      {QStringLiteral("filter.processo.process"), cmd("process")},
  };
  for (const auto &[k, v] : cfg) g({QStringLiteral("config"), k, v});
  gravar(r.pasta + QStringLiteral("/a.f"), "filtrado 2, na pasta\n");
  gravar(r.pasta + QStringLiteral("/b.p"), "processado 2, na pasta\n");
  gravar(r.pasta + QStringLiteral("/c.t"), "convertido 3, na pasta\n");

  // The proof: plain Git reads run them (the failing process filter ends
  // a diff that reaches it: one file at a time).
  gitCru(r.pasta, {QStringLiteral("status"), QStringLiteral("--porcelain")});
  for (const char *f : {"a.f", "b.p", "c.t"}) gitCru(r.pasta, {QStringLiteral("diff"), QStringLiteral("--"), QLatin1String(f)});
  gitCru(r.pasta, {QStringLiteral("log"), QStringLiteral("-1")});
  const QStringList prova = r.marcasDeixadas();
  for (const char *m : {"fsmonitor", "clean", "process", "diff-externo", "gpg"})
    EXPECT_TRUE(prova.contains(QLatin1String(m))) << "plain git did not run " << m << ": "
                                                  << prova.join(QLatin1Char(' ')).toStdString();
  r.apagarMarcas();
  return r;
}

} // namespace hostil
