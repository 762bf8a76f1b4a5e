// Saves the whole X screen of $DISPLAY to the PNG file given.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  if (argc < 2 || !QGuiApplication::primaryScreen()) return 2;
  const QPixmap tela = QGuiApplication::primaryScreen()->grabWindow(0);
  return tela.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
