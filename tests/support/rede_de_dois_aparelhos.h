#pragma once

// Two devices on one LAN without the machine's network: two network
// namespaces joined by a veth pair, "vxa<pid>" at 10.77.0.1 and "vxb<pid>" at
// 10.77.0.2, named with the process id so parallel runs never meet, and
// removed at the end whatever happened. Needs root.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>
#include <unistd.h>

class RedeDeDoisAparelhos {
public:
  static inline const QString kEnderecoA = QStringLiteral("10.77.0.1");
  static inline const QString kEnderecoB = QStringLiteral("10.77.0.2");
  // Public-range test addresses (203.0.113.0/24) on the same veth: the phone
  // away from home, which the bridge refuses and the account's relay serves.
  static inline const QString kForaA = QStringLiteral("203.0.113.1");
  static inline const QString kForaB = QStringLiteral("203.0.113.7");

  RedeDeDoisAparelhos() {
    const QString pid = QString::number(::getpid());
    a = QStringLiteral("vxa") + pid;
    b = QStringLiteral("vxb") + pid;
    remover();
  }
  ~RedeDeDoisAparelhos() { remover(); }
  RedeDeDoisAparelhos(const RedeDeDoisAparelhos &) = delete;
  RedeDeDoisAparelhos &operator=(const RedeDeDoisAparelhos &) = delete;

  // False, with the reason, when this machine cannot make them.
  bool montar(QString *porque) {
    const QStringList passos = {
        QStringLiteral("ip netns add %1").arg(a),
        QStringLiteral("ip netns add %1").arg(b),
        QStringLiteral("ip link add %1 type veth peer name %2").arg(a, b),
        QStringLiteral("ip link set %1 netns %1").arg(a),
        QStringLiteral("ip link set %1 netns %1").arg(b),
        QStringLiteral("ip -n %1 addr add %2/24 brd + dev %1").arg(a, kEnderecoA),
        QStringLiteral("ip -n %1 addr add %2/24 brd + dev %1").arg(b, kEnderecoB),
        QStringLiteral("ip -n %1 link set lo up").arg(a),
        QStringLiteral("ip -n %1 link set lo up").arg(b),
        QStringLiteral("ip -n %1 link set %1 up").arg(a),
        QStringLiteral("ip -n %1 link set %1 up").arg(b),
    };
    return acrescentar(passos, porque);
  }
  // The public-range network beside the home one.
  bool montarForaDeCasa(QString *porque) {
    return acrescentar({QStringLiteral("ip -n %1 addr add %2/24 dev %1").arg(a, kForaA),
                        QStringLiteral("ip -n %1 addr add %2/24 dev %1").arg(b, kForaB)},
                       porque);
  }
  // More shell steps on the namespaces made (addresses, routes), the same way.
  bool acrescentar(const QStringList &passos, QString *porque) {
    for (const QString &p : passos) {
      QProcess ip;
      ip.setProcessChannelMode(QProcess::MergedChannels);
      ip.start(QStringLiteral("sh"), {QStringLiteral("-c"), p});
      ip.waitForFinished(20000);
      if (ip.exitStatus() != QProcess::NormalExit || ip.exitCode() != 0) {
        *porque = p + QStringLiteral(": ") + QString::fromUtf8(ip.readAll());
        return false;
      }
    }
    return true;
  }
  void remover() {
    for (const QString &n : {a, b})
      QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("ip netns del %1 2>/dev/null").arg(n)});
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("ip link del %1 2>/dev/null").arg(a)});
  }
  // This program again, inside the namespace `ns`, with these arguments.
  std::unique_ptr<QProcess> rodarEm(const QString &ns, const QStringList &argumentos, const QProcessEnvironment &env) const {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(QStringLiteral("ip"), QStringList{QStringLiteral("netns"), QStringLiteral("exec"), ns,
                                               QCoreApplication::applicationFilePath()} +
                                       argumentos);
    return p;
  }
  QString a, b;
};
