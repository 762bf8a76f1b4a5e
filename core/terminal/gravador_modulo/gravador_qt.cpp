#include "core/terminal/gravador.h"

#include "data/base/espera.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QDeadlineTimer>
#include <QFile>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QUrl>
#include <stdexcept>

namespace {

// Waits until `pronto` holds or `ms` pass: the recorder's signals wake the
// wait, but not every one of them means it is there yet.
QCoro::Task<void> esperarAte(QMediaRecorder *g, int ms, std::function<void(QObject *, Espera::Chegou)> ligar,
                             std::function<bool()> pronto) {
  const QDeadlineTimer prazo(ms);
  while (!pronto() && !prazo.hasExpired()) {
    Espera espera(g, int(prazo.remainingTime()), ligar, pronto);
    if (!co_await espera) co_return;
  }
}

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
    // The first recording after an install loads the media framework's
    // plugins, and on a busy machine its pipeline now and then stalls
    // before any audio: a second one starts.
    for (int tentativa = 0;; ++tentativa) {
      QMediaRecorder *g = _iniciar(dispositivo, caminho, formato);
      const std::function<void(QObject *, Espera::Chegou)> ligar = [g](QObject *ctx, Espera::Chegou chegou) {
        QObject::connect(g, &QMediaRecorder::recorderStateChanged, ctx, chegou);
        QObject::connect(g, &QMediaRecorder::durationChanged, ctx, chegou);
        QObject::connect(g, &QMediaRecorder::errorOccurred, ctx, chegou);
      };
      // The recorder says it records a few hundred milliseconds before the
      // first sound reaches the file: the person's first words would be
      // lost. Ready once some audio is written.
      const auto gravando = [g] { return g->recorderState() == QMediaRecorder::RecordingState && g->duration() > 0; };
      const std::function<bool()> pronto = [g, gravando] { return gravando() || g->error() != QMediaRecorder::NoError; };
      co_await esperarAte(g, 8000, ligar, pronto);
      if (gravando()) co_return;
      const bool falhou = g->error() != QMediaRecorder::NoError;
      const QString erro = falhou ? g->errorString() : QString();
      _soltar();
      QFile::remove(caminho);
      if (falhou || tentativa == 1) {
        throw std::runtime_error(
            QString(QStringLiteral("Não consegui gravar: ") + (erro.isEmpty() ? QStringLiteral("o gravador não começou") : erro))
                .toStdString());
      }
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
    co_await esperarAte(g, 20000, ligar, pronto);
    const QUrl onde = g->actualLocation();
    _soltar();
    if (onde.isLocalFile()) co_return onde.toLocalFile();
    co_return std::nullopt;
  }

private:
  QMediaRecorder *_iniciar(const QAudioDevice &dispositivo, const QString &caminho, const FormatoDeGravacao &formato) {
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
    _gravador->record();
    return _gravador.get();
  }

  void _soltar() {
    _gravador.reset();
    _entrada.reset();
    _sessao.reset();
  }

  std::unique_ptr<QMediaCaptureSession> _sessao;
  std::unique_ptr<QAudioInput> _entrada;
  std::unique_ptr<QMediaRecorder> _gravador;
};

} // namespace

// The module's one entry: the program loads it with the first recording.
extern "C" Q_DECL_EXPORT Gravador *vexoraNovoGravador() { return new GravadorQt; }
