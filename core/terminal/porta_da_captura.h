#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <vector>

class QTcpSocket;

// The only way out of a capture's browser: the proxy it is started with,
// on this computer's loopback. A project's files are served under a host
// name of this capture's own, so that a file page's relative and
// root-relative references load from the project folder (links and ".."
// resolved) and nowhere else; from a web page the browser loads no file:
// address at all. Every other request goes out only to the loopback or to
// an address the page reader's fence accepts, connected at the address it
// checked.
class PortaDaCaptura : public QObject {
public:
  // `pasta`: the folder whose files the page may read; empty for none.
  explicit PortaDaCaptura(const QString &pasta = {}, QObject *parent = nullptr);
  ~PortaDaCaptura() override;

  bool iniciar();
  quint16 porta() const { return _servidor.serverPort(); }
  // The address a file of the folder is served under; empty outside it.
  QString enderecoDe(const QString &arquivo) const;
  // The browser's switches that send every request through this proxy,
  // this computer's own included, and keep WebRTC off other paths.
  QStringList argumentos() const;
  // Whether a path, as written, is the folder or lies inside it (letter
  // case aside on Windows).
  static bool dentroDe(const QString &arquivo, const QString &pasta);
  // What was refused, one line each.
  const QStringList &recusados() const { return _recusados; }

  // The largest file served and the longest request head read.
  static constexpr qint64 kMaiorArquivo = qint64(64) << 20;
  static constexpr qsizetype kMaiorCabeca = 64 * 1024;

private:
  QCoro::Task<void> atender(QTcpSocket *cliente);
  QCoro::Task<void> servirArquivo(QTcpSocket *cliente, QByteArray metodo, QString caminho);
  void recusar(QTcpSocket *cliente, int status, const QString &motivo);

  QTcpServer _servidor;
  QString _pasta;  // real path, empty for none
  QString _host;   // this capture's own name for the folder
  QStringList _recusados;
  std::vector<QCoro::Task<void>> _tarefas;
};
