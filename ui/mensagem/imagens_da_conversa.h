#pragma once

#include "ui/comum/tarefas_da_tela.h"

#include <QCoroTask>
#include <QFuture>
#include <QImage>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <QUrl>
#include <memory>

class Cancelamento;
class QNetworkReply;

// The sensitive mark of a picture's address, and where an answer's picture
// may load from.
namespace imagens {
bool marcadaComoSensivel(const QString &fonte);
QString semMarcaSensivel(const QString &fonte);
// The redirects an answer's picture may take after its own address.
constexpr int maisRedirecoes = 5;
// What one picture may bring, and the largest side it is decoded to.
constexpr qint64 tetoDeBytes = qint64(64) << 20;
constexpr int maiorLado = 4096;
// A header above this many pixels is refused unread: a few kilobytes of a
// decompression bomb would otherwise keep a worker decoding for seconds.
constexpr qint64 tetoDePixels = 50'000'000;
// Decodes at most `lado` on the longer side; a null image when the bytes
// are no picture or would not fit the pixel cap or the reader's memory limit.
QImage decodificar(const QByteArray &bytes, int lado);
} // namespace imagens

// A picture from a source (http(s), data:, file:// or a path), fetched
// without cookies or keys and decoded on a worker, bounded in bytes and in
// pixels; painted fitting inside or covering.
class QuadroDeImagem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString fonte READ fonte WRITE setFonte NOTIFY fonteMudou)
  // A picture an answer names: no local file outside `pastaPermitida`, and
  // from the network only what the page reader's fence lets through.
  Q_PROPERTY(bool daResposta MEMBER _daResposta NOTIFY fonteMudou)
  Q_PROPERTY(QString pastaPermitida MEMBER _pasta NOTIFY fonteMudou)
  Q_PROPERTY(bool cobrir MEMBER _cobrir NOTIFY fonteMudou)
  Q_PROPERTY(int lado MEMBER _lado NOTIFY fonteMudou)
  // "carregando", "pronta", "falhou".
  Q_PROPERTY(QString estado READ estado NOTIFY estadoMudou)
  // bytes received / expected, or -1 when the size is not known.
  Q_PROPERTY(double progresso READ progresso NOTIFY estadoMudou)
  Q_PROPERTY(QSize tamanhoNatural READ tamanhoNatural NOTIFY estadoMudou)
public:
  explicit QuadroDeImagem(QQuickItem *parent = nullptr);
  ~QuadroDeImagem() override;
  QString fonte() const { return _fonte; }
  void setFonte(const QString &f);
  QString estado() const { return _estado; }
  double progresso() const { return _progresso; }
  QSize tamanhoNatural() const { return _imagem.size(); }
  void paint(QPainter *p) override;
  void componentComplete() override;

Q_SIGNALS:
  void fonteMudou();
  void estadoMudou();

private:
  void carregar();
  QCoro::Task<void> baixarDaResposta(QUrl url, std::shared_ptr<Cancelamento> cancelamento);
  void decodificar(QByteArray bytes);
  void mostrarQuandoPronta(QFuture<QImage> decodificada);
  void falhar();
  void abortar();

  QString _fonte;
  bool _daResposta = false;
  bool _cobrir = false;
  int _lado = 1600;
  QString _pasta;
  QString _estado = QStringLiteral("carregando");
  double _progresso = -1;
  QImage _imagem;
  int _geracao = 0;
  QNetworkAccessManager *_rede = nullptr;
  QPointer<QNetworkReply> _resposta;
  QByteArray _recebido;
  std::shared_ptr<Cancelamento> _cancelamento;
  TarefasDaTela _tarefas;
};
