/*
 * Checks that console lines carry their area, have secrets removed, and arrive whole from several
 * threads, including messages sent through Qt's own logging.
 */
#include "data/base/console.h"

#include <QDebug>
#include <QThread>
#include <gtest/gtest.h>

TEST(Console, LinhaComAreaESemSegredo) {
  console::Captura console;
  console::escrever(QStringLiteral("banco"), QStringLiteral("falhou com password=hunter2 agora"));
  ASSERT_EQ(console.linhas().size(), 1);
  EXPECT_EQ(console.linhas()[0].toStdString(), "[banco] falhou com password[removido] agora");
}

TEST(Console, LinhasDeOutrasThreadsChegamInteiras) {
  console::Captura console;
  std::vector<std::unique_ptr<QThread>> threads;
  for (int t = 0; t < 4; ++t) {
    // Captures t by value, because the loop variable changes while the thread runs.
    threads.emplace_back(QThread::create([t] {
      for (int i = 0; i < 100; ++i) console::escrever(QStringLiteral("t%1").arg(t), QStringLiteral("linha %1").arg(i));
    }));
    threads.back()->start();
  }
  // Waits before the lines are read and before the QThread objects are destroyed, which must not
  // happen while they run. Four threads of 100 lines give 400.
  for (auto &t : threads) t->wait();
  EXPECT_EQ(console.linhas().size(), 400);
  for (const QString &l : console.linhas()) EXPECT_TRUE(l.startsWith(QStringLiteral("[t"))) << l.toStdString();
}

TEST(Console, MensagensDoQtPassamPeloMesmoFiltro) {
  console::Captura console;
  console::tomarMensagensDoQt();
  qWarning().noquote() << "QNetworkReply: https://x/cb?access_token=ya29.a0AfB_byC1234567890abcdef";
  // The handler is global to the process; null restores Qt's default for later tests.
  qInstallMessageHandler(nullptr);
  ASSERT_EQ(console.linhas().size(), 1);
  EXPECT_FALSE(console.linhas()[0].contains(QStringLiteral("ya29"))) << console.linhas()[0].toStdString();
  EXPECT_TRUE(console.linhas()[0].contains(QStringLiteral("access_token=[removido]")));
}
