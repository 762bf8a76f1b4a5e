#pragma once

#include "data/base/json.h"
#include "data/registros/message.h"
#include "ui/comum/tarefas_da_tela.h"
#include "ui/mensagem/modelo_da_mensagem.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QQuickPaintedItem>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Generated videos: the service's job as the card reads it, the client of
// its endpoints, the card's state and the painter of its being-created frame.

namespace video {
QString tituloDaFaseDoVideo(const Json &info);
// "cerca de 50 s", "cerca de 2 min", or empty.
QString tempoEstimadoDoVideo(std::optional<double> segundos);
bool videoTerminou(const Json &info);
QString nomeDoVideoGerado(const QString &id);
double proporcaoDoVideo(const Json &info);
QString duracaoDoVideoCurta(double segundos);
// The job's clock: minutes and seconds since "criado" (else `inicioMs`).
QString relogio(const Json &info, qint64 inicioMs, qint64 agoraMs);
// An id names a local file only when it is 1 to 128 of [A-Za-z0-9_-].
bool idSeguroParaArquivo(const QString &id);
// The cover beside a video: a final ".mp4" becomes ".webp".
QString capaDoVideo(const QString &caminho);
} // namespace video

// The maker-hosted provider's address and key for the video endpoints.
struct AcessoAoVideo {
  QString base;
  QString chave;
};

// The small client of the generated-video endpoints: plain maps and paths,
// no state of its own. The key goes only to the provider's own origin, and
// in the clear only to this computer.
class ClienteDoVideo {
public:
  static ClienteDoVideo &instancia();

  // The access of each request, or none without a maker-hosted provider.
  std::function<QCoro::Task<std::optional<AcessoAoVideo>>()> acesso;
  // The folder of generated videos, created when missing.
  std::function<QString()> pasta;
  std::chrono::milliseconds prazoDoJson{30000};
  std::chrono::milliseconds prazoDoArquivo{180000};
  // The most a video (and its cover) may bring.
  static constexpr qint64 tetoDoVideo = qint64(512) << 20;
  static constexpr qint64 tetoDaCapa = qint64(16) << 20;

  ClienteDoVideo();
  // The info map, the failure map ({"falha", "status"}), or none.
  QCoro::Task<std::optional<Json>> estado(QString id);
  QCoro::Task<std::optional<Json>> cancelar(QString id);
  QCoro::Task<std::optional<Json>> repetir(QString id);
  // The local video, fetched once per computer; none when neither the job
  // nor the library has it.
  QCoro::Task<std::optional<QString>> baixar(QString id, std::optional<QString> cloudId);
  // The local cover; never throws.
  QCoro::Task<std::optional<QString>> capa(QString id);

private:
  QCoro::Task<std::optional<Json>> _json(QByteArray metodo, QString id, QString sufixo);
};

// One card's state (`_CartaoDoVideoState`): polls the job, fetches the file
// once, and writes every change that matters into the message, one write
// after the other.
class EstadoDoCartaoDoVideo : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  // The message and the job id of its "video_gerado" part, read once as
  // the card starts.
  Q_PROPERTY(ModeloDaMensagem *mensagem MEMBER _modelo NOTIFY mudou)
  Q_PROPERTY(QString job MEMBER _id NOTIFY mudou)
  Q_PROPERTY(QString estado READ estado NOTIFY mudou)
  Q_PROPERTY(QString fase READ fase NOTIFY mudou)
  Q_PROPERTY(QString titulo READ titulo NOTIFY mudou)
  Q_PROPERTY(QString subtitulo READ subtitulo NOTIFY mudou)
  Q_PROPERTY(QString meta READ meta NOTIFY relogioMudou)
  Q_PROPERTY(QString estimativa READ estimativa NOTIFY mudou)
  Q_PROPERTY(bool voltaSozinha READ voltaSozinha NOTIFY mudou)
  Q_PROPERTY(bool determinado READ determinado NOTIFY mudou)
  Q_PROPERTY(double progresso READ progresso NOTIFY mudou)
  Q_PROPERTY(QString porcento READ porcento NOTIFY mudou)
  Q_PROPERTY(double proporcao READ proporcao NOTIFY mudou)
  Q_PROPERTY(double larguraMaxima READ larguraMaxima NOTIFY mudou)
  Q_PROPERTY(QString erroDoJob READ erroDoJob NOTIFY mudou)
  Q_PROPERTY(bool podeRepetir READ podeRepetir NOTIFY mudou)
  Q_PROPERTY(bool sensivel READ sensivel NOTIFY mudou)
  Q_PROPERTY(QString arquivo READ arquivo NOTIFY mudou)
  Q_PROPERTY(bool baixando READ baixando NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  // "criando", "parado" or "pronto".
  Q_PROPERTY(QString quadro READ quadro NOTIFY mudou)
  Q_PROPERTY(QString nomeParaSalvar READ nomeParaSalvar NOTIFY mudou)
public:
  explicit EstadoDoCartaoDoVideo(QObject *parent = nullptr);
  ~EstadoDoCartaoDoVideo() override;

  void classBegin() override {}
  void componentComplete() override { iniciar(); }
  // Takes the job from the message and starts polling; once.
  void iniciar();
  QString id() const { return _id; }
  QString estado() const;
  QString fase() const;
  QString titulo() const;
  QString subtitulo() const;
  QString meta() const;
  QString estimativa() const;
  bool voltaSozinha() const;
  bool determinado() const;
  double progresso() const;
  QString porcento() const;
  double proporcao() const { return video::proporcaoDoVideo(_info); }
  double larguraMaxima() const;
  QString erroDoJob() const;
  bool podeRepetir() const;
  bool sensivel() const;
  QString arquivo() const { return _arquivo.value_or(QString()); }
  bool baixando() const { return _baixando; }
  QString erro() const { return _erro; }
  QString quadro() const;
  QString nomeParaSalvar() const;
  const Json &info() const { return _info; }
  bool consultando() const { return _timer.isActive(); }

  Q_INVOKABLE void cancelar();
  Q_INVOKABLE void repetir();
  Q_INVOKABLE void abrirNoReprodutor();

  // How often the job is asked; tests shorten it.
  static std::chrono::milliseconds intervalo;

Q_SIGNALS:
  void mudou();
  void relogioMudou();

private:
  QCoro::Task<void> _consultar();
  QCoro::Task<void> _baixar();
  QCoro::Task<void> _acao(bool repetir);
  // Queued after the last write, so a later state is never overwritten by
  // an earlier one.
  void _gravar(std::optional<ContentPart> copia);
  void _mesclar(const Json &resposta);
  void _reiniciarTimer();

  QPointer<ModeloDaMensagem> _modelo;
  Message _mensagem;
  bool _iniciado = false;
  QString _id;
  Json _info = Json::object();
  std::optional<QString> _arquivo;
  bool _baixando = false;
  bool _consultaEmCurso = false;
  QString _erro;
  QTimer _timer;
  QTimer _relogio;
  qint64 _inicioMs = 0;
  // The message as the card's writes leave it, shared with the queue of
  // writes so a card that goes still has its last ones stored.
  std::shared_ptr<Message> _gravada;
  TarefasDaTela _tarefas;
};

// The being-created frame's dots and perforations (`PintorDoVideoSendoCriado`).
class PintorDoVideoSendoCriado : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double t READ t WRITE setT NOTIFY mudou)
  Q_PROPERTY(QColor cor READ cor WRITE setCor NOTIFY mudou)
public:
  explicit PintorDoVideoSendoCriado(QQuickItem *parent = nullptr);
  double t() const { return _t; }
  void setT(double t);
  QColor cor() const { return _cor; }
  void setCor(const QColor &c);
  void paint(QPainter *p) override;
  int pinturas() const { return _pinturas; }
Q_SIGNALS:
  void mudou();
private:
  double _t = 0;
  QColor _cor = Qt::gray;
  int _pinturas = 0;
};
