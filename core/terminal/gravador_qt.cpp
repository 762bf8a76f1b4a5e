#include "core/terminal/gravador.h"

#include "data/base/espera.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QUrl>
#include <stdexcept>

namespace {

// Qt's recorder applies no gain control, echo cancellation or noise
// suppression of its own: the microphone's signal is recorded as it comes.
class GravadorQt : public Gravador {
public:
  QCoro::Task<bool> permitido() override {
    // Qt 6.4 has no permission request on the desktop; a microphone that
    // exists may be used.
    co_return true;
  }

  QCoro::Task<void> comecar(QString caminho, FormatoDeGravacao formato) override {
    const QAudioDevice dispositivo = QMediaDevices::defaultAudioInput();
    if (dispositivo.isNull()) throw std::runtime_error("Não encontrei um microfone neste computador.");
    _sessao = std::make_unique<QMediaCaptureSession>();
    _entrada = std::make_unique<QAudioInput>(dispositivo);
    _gravador = std::make_unique<QMediaRecorder>();
    _sessao->setAudioInput(_entrada.get());
    _sessao->setRecorder(_gravador.get());
    QMediaFormat f(QMediaFormat::Mpeg4Audio);
    f.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    _gravador->setMediaFormat(f);
    _gravador->setAudioBitRate(formato.taxaDeBits);
    _gravador->setAudioSampleRate(formato.taxaDeAmostragem);
    _gravador->setAudioChannelCount(formato.canais);
    _gravador->setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
    _gravador->setOutputLocation(QUrl::fromLocalFile(caminho));
    _caminho = caminho;
    QMediaRecorder *g = _gravador.get();
    g->record();
    const std::function<void(QObject *, Espera::Chegou)> ligar = [g](QObject *ctx, Espera::Chegou chegou) {
      QObject::connect(g, &QMediaRecorder::recorderStateChanged, ctx, chegou);
      QObject::connect(g, &QMediaRecorder::durationChanged, ctx, chegou);
      QObject::connect(g, &QMediaRecorder::errorOccurred, ctx, chegou);
    };
    // The recorder says it records a few hundred milliseconds before the
    // first sound reaches the file: the person's first words would be lost.
    // Ready once some audio is written.
    const std::function<bool()> pronto = [g] {
      return (g->recorderState() == QMediaRecorder::RecordingState && g->duration() > 0) ||
             g->error() != QMediaRecorder::NoError;
    };
    Espera espera(g, 5000, ligar, pronto);
    co_await espera;
    if (g->error() != QMediaRecorder::NoError || g->recorderState() != QMediaRecorder::RecordingState) {
      const QString erro = g->errorString().isEmpty() ? QStringLiteral("o gravador não começou") : g->errorString();
      _soltar();
      throw std::runtime_error(QString(QStringLiteral("Não consegui gravar: ") + erro).toStdString());
    }
  }

  QCoro::Task<std::optional<QString>> parar() override {
    if (!_gravador) co_return std::nullopt;
    QMediaRecorder *g = _gravador.get();
    g->stop();
    const std::function<void(QObject *, Espera::Chegou)> ligar = [g](QObject *ctx, Espera::Chegou chegou) {
      QObject::connect(g, &QMediaRecorder::recorderStateChanged, ctx, chegou);
      QObject::connect(g, &QMediaRecorder::errorOccurred, ctx, chegou);
    };
    const std::function<bool()> pronto = [g] { return g->recorderState() == QMediaRecorder::StoppedState; };
    // The file is whole only once the muxer has finished it; on a busy
    // machine that takes seconds, and a cut file is no recording at all.
    Espera espera(g, 20000, ligar, pronto);
    co_await espera;
    const QUrl onde = g->actualLocation();
    _soltar();
    if (onde.isLocalFile()) co_return onde.toLocalFile();
    co_return std::nullopt;
  }

private:
  void _soltar() {
    _gravador.reset();
    _entrada.reset();
    _sessao.reset();
  }

  std::unique_ptr<QMediaCaptureSession> _sessao;
  std::unique_ptr<QAudioInput> _entrada;
  std::unique_ptr<QMediaRecorder> _gravador;
  QString _caminho;
};

} // namespace

std::unique_ptr<Gravador> novoGravadorDoSistema() { return std::make_unique<GravadorQt>(); }

void prepararGravadorDoSistema() {
#ifndef Q_OS_WIN
  // GStreamer ranks VisualOn's AAC encoder first, which ignores the bit rate
  // (twice the asked one) and blurs speech enough to cost a recogniser
  // words; libav's keeps both. A ranking given in the environment stays.
  if (!qEnvironmentVariableIsSet("GST_PLUGIN_FEATURE_RANK")) qputenv("GST_PLUGIN_FEATURE_RANK", "avenc_aac:MAX");
#endif
}
