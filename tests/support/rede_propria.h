#pragma once

// One test of this program run again inside network and mount namespaces of
// its own (unshare, as a mapped root), after `preparo` has laid the network
// out there (shell commands: an address on the loopback, a hosts file bound
// over the system's). The child sees VEXORA_REDE_DO_TESTE set.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

struct SaidaDaRedePropria {
  bool permitido = true;  // false where namespaces cannot be made here
  bool passou = false;
  QString saida;
};

inline bool naRedePropria() { return !qEnvironmentVariableIsEmpty("VEXORA_REDE_DO_TESTE"); }

inline SaidaDaRedePropria rodarNaRedePropria(const QString &teste, const QString &preparo,
                                             const QProcessEnvironment &extra = {}) {
  QProcess filho;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(extra);
  env.insert(QStringLiteral("VEXORA_REDE_DO_TESTE"), QStringLiteral("1"));
  filho.setProcessEnvironment(env);
  filho.setProcessChannelMode(QProcess::MergedChannels);
  filho.start(QStringLiteral("unshare"),
              {QStringLiteral("-rnm"), QStringLiteral("sh"), QStringLiteral("-c"),
               preparo + QStringLiteral(" && exec \"$0\" --gtest_filter=") + teste,
               QCoreApplication::applicationFilePath()});
  SaidaDaRedePropria r;
  if (!filho.waitForFinished(120000)) filho.kill();
  r.saida = QString::fromUtf8(filho.readAll());
  r.permitido = !r.saida.contains(QStringLiteral("Operation not permitted"));
  r.passou = filho.exitStatus() == QProcess::NormalExit && filho.exitCode() == 0 &&
             r.saida.contains(QStringLiteral("[  PASSED  ] 1 test"));
  return r;
}
