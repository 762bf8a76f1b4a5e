#include "core/terminal/gravador.h"

#include "data/base/espera.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QObject>
#include <atomic>
#include <gst/gst.h>
#include <mutex>
#include <stdexcept>

// A pipeline of our own rather than Qt's recorder: Qt 6.4's GStreamer
// recorder gives its encoder neither the asked rate nor the channels, so
// every recording came out at GStreamer's default 44,100 Hz stereo.

namespace {

// Told from GStreamer's threads, heard on the recorder's.
class Aviso : public QObject {
  Q_OBJECT
Q_SIGNALS:
  void mudou();
};

// What GStreamer's threads report; read on the recorder's thread.
struct Ocorrido {
  std::atomic<bool> somChegou{false};
  std::atomic<bool> terminou{false};
  std::atomic<bool> falhou{false};
  std::mutex trava;
  QString erro;
  bool semMicrofone = false;
  Aviso aviso;

  void avisar() { QMetaObject::invokeMethod(&aviso, &Aviso::mudou, Qt::QueuedConnection); }
};

// The AAC-LC encoders GStreamer may have, best first: libav's keeps the asked
// bit rate; VisualOn's spends about twice it.
constexpr const char *kCodificadores[] = {"avenc_aac", "fdkaacenc", "faac", "voaacenc"};

GstElement *elemento(const char *fabrica) {
  GstElement *e = gst_element_factory_make(fabrica, nullptr);
  if (!e) throw std::runtime_error(QStringLiteral("Não consegui gravar: falta o componente %1 do GStreamer")
                                       .arg(QLatin1String(fabrica))
                                       .toStdString());
  return e;
}

GstElement *codificador(int taxaDeBits) {
  for (const char *nome : kCodificadores) {
    GstElement *e = gst_element_factory_make(nome, nullptr);
    if (!e) continue;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(e), "bitrate")) g_object_set(e, "bitrate", taxaDeBits, nullptr);
    return e;
  }
  throw std::runtime_error("Não consegui gravar: este computador não tem um codificador AAC");
}

GstBusSyncReply aoMensageiro(GstBus *, GstMessage *m, gpointer dados) {
  auto *o = static_cast<Ocorrido *>(dados);
  switch (GST_MESSAGE_TYPE(m)) {
  case GST_MESSAGE_EOS:
    o->terminou = true;
    o->avisar();
    break;
  case GST_MESSAGE_ERROR: {
    GError *e = nullptr;
    gst_message_parse_error(m, &e, nullptr);
    {
      std::lock_guard<std::mutex> t(o->trava);
      if (o->erro.isEmpty()) {
        o->erro = QString::fromUtf8(e ? e->message : "erro desconhecido");
        // The source failing to open is a missing or refused microphone.
        o->semMicrofone = e && e->domain == GST_RESOURCE_ERROR && GST_IS_ELEMENT(GST_MESSAGE_SRC(m)) &&
                          GST_OBJECT_FLAG_IS_SET(GST_MESSAGE_SRC(m), GST_ELEMENT_FLAG_SOURCE);
      }
    }
    if (e) g_error_free(e);
    o->falhou = true;
    o->avisar();
    break;
  }
  default:
    break;
  }
  gst_message_unref(m);
  return GST_BUS_DROP;
}

GstPadProbeReturn aoPrimeiroSom(GstPad *, GstPadProbeInfo *, gpointer dados) {
  auto *o = static_cast<Ocorrido *>(dados);
  o->somChegou = true;
  o->avisar();
  return GST_PAD_PROBE_REMOVE;
}

QCoro::Task<void> esperarAte(Ocorrido *o, int ms, std::function<bool()> pronto) {
  const QDeadlineTimer prazo(ms);
  Aviso *a = &o->aviso;
  const std::function<void(QObject *, Espera::Chegou)> ligar = [a](QObject *ctx, Espera::Chegou chegou) {
    QObject::connect(a, &Aviso::mudou, ctx, chegou);
  };
  while (!pronto() && !prazo.hasExpired()) {
    Espera espera(a, int(prazo.remainingTime()), ligar, pronto);
    if (!co_await espera) co_return;
  }
}

// The default source, converted and resampled to the asked rate and
// channels, encoded to AAC-LC and written as MPEG-4 audio. No gain control,
// echo cancellation or noise suppression of its own: the microphone's
// signal is recorded as the sound server gives it.
class GravadorGst : public Gravador {
public:
  ~GravadorGst() override { _soltar(); }

  QCoro::Task<bool> permitido() override {
    // The desktop has no permission request; a source that opens may be used.
    co_return true;
  }

  QCoro::Task<void> comecar(QString caminho, FormatoDeGravacao formato) override {
    GError *erro = nullptr;
    if (!gst_init_check(nullptr, nullptr, &erro)) {
      const QString motivo = QString::fromUtf8(erro ? erro->message : "o GStreamer não iniciou");
      if (erro) g_error_free(erro);
      throw std::runtime_error(QString(QStringLiteral("Não consegui gravar: ") + motivo).toStdString());
    }
    _soltar();
    // The first recording after an install loads GStreamer's plugins, and on
    // a busy machine the sound server now and then gives nothing for
    // seconds: a second pipeline starts.
    for (int tentativa = 0;; ++tentativa) {
      try {
        _montar(caminho, formato);
      } catch (...) {
        _soltar();
        throw;
      }
      Ocorrido *o = _ocorrido.get();
      const std::function<bool()> pronto = [o] { return o->somChegou || o->falhou; };
      if (gst_element_set_state(_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE && !o->falhou) {
        std::lock_guard<std::mutex> t(o->trava);
        o->erro = QStringLiteral("o gravador não começou");
        o->falhou = true;
      }
      co_await esperarAte(o, 8000, pronto);
      if (o->somChegou && !o->falhou) co_return;
      QString motivo;
      bool semMicrofone = false;
      {
        std::lock_guard<std::mutex> t(o->trava);
        motivo = o->erro;
        semMicrofone = o->semMicrofone;
      }
      const bool falhou = o->falhou;
      _soltar();
      QFile::remove(caminho);
      if (semMicrofone) throw std::runtime_error("Não encontrei um microfone neste computador.");
      if (falhou || tentativa == 1) {
        throw std::runtime_error(
            QString(QStringLiteral("Não consegui gravar: ") + (motivo.isEmpty() ? QStringLiteral("o gravador não começou") : motivo))
                .toStdString());
      }
    }
  }

  QCoro::Task<std::optional<QString>> parar() override {
    if (!_pipeline) co_return std::nullopt;
    Ocorrido *o = _ocorrido.get();
    // The muxer writes the file's index only at the end of the stream: a
    // file cut without it is no recording at all.
    gst_element_send_event(_pipeline, gst_event_new_eos());
    const std::function<bool()> pronto = [o] { return o->terminou || o->falhou; };
    // On a busy machine finishing takes seconds.
    co_await esperarAte(o, 20000, pronto);
    const bool inteiro = o->terminou && !o->falhou;
    const QString caminho = _caminho;
    _soltar();
    if (inteiro) co_return caminho;
    QFile::remove(caminho);
    co_return std::nullopt;
  }

private:
  void _montar(const QString &caminho, const FormatoDeGravacao &formato) {
    _ocorrido = std::make_unique<Ocorrido>();
    _caminho = caminho;
    _pipeline = gst_pipeline_new("vexora-gravacao");
    // Each element is made and set apart: the path never becomes pipeline text.
    // The sound server's default source; without the server's element,
    // whichever source GStreamer ranks first.
    GstElement *origem = gst_element_factory_make("pulsesrc", nullptr);
    if (!origem) origem = elemento("autoaudiosrc");
    gst_bin_add(GST_BIN(_pipeline), origem);
    GstElement *converte = elemento("audioconvert");
    gst_bin_add(GST_BIN(_pipeline), converte);
    GstElement *reamostra = elemento("audioresample");
    gst_bin_add(GST_BIN(_pipeline), reamostra);
    GstElement *filtro = elemento("capsfilter");
    gst_bin_add(GST_BIN(_pipeline), filtro);
    GstCaps *caps = gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, formato.taxaDeAmostragem, "channels",
                                        G_TYPE_INT, formato.canais, nullptr);
    g_object_set(filtro, "caps", caps, nullptr);
    gst_caps_unref(caps);
    GstElement *aac = codificador(formato.taxaDeBits);
    gst_bin_add(GST_BIN(_pipeline), aac);
    GstElement *mux = elemento("mp4mux");
    gst_bin_add(GST_BIN(_pipeline), mux);
    GstElement *arquivo = elemento("filesink");
    gst_bin_add(GST_BIN(_pipeline), arquivo);
    const QByteArray local = QFile::encodeName(caminho);
    g_object_set(arquivo, "location", local.constData(), nullptr);
    if (!gst_element_link_many(origem, converte, reamostra, filtro, aac, mux, arquivo, nullptr)) {
      throw std::runtime_error("Não consegui gravar: o GStreamer não ligou o gravador");
    }
    GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(_pipeline));
    gst_bus_set_sync_handler(bus, aoMensageiro, _ocorrido.get(), nullptr);
    gst_object_unref(bus);
    GstPad *saida = gst_element_get_static_pad(filtro, "src");
    gst_pad_add_probe(saida, GST_PAD_PROBE_TYPE_BUFFER, aoPrimeiroSom, _ocorrido.get(), nullptr);
    gst_object_unref(saida);
  }

  // Stops every GStreamer thread before what they report to goes.
  void _soltar() {
    if (_pipeline) {
      gst_element_set_state(_pipeline, GST_STATE_NULL);
      GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(_pipeline));
      gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
      gst_object_unref(bus);
      gst_object_unref(_pipeline);
      _pipeline = nullptr;
    }
    _ocorrido.reset();
  }

  GstElement *_pipeline = nullptr;
  std::unique_ptr<Ocorrido> _ocorrido;
  QString _caminho;
};

} // namespace

// The module's one entry: the program loads it with the first recording.
extern "C" Q_DECL_EXPORT Gravador *vexoraNovoGravador() { return new GravadorGst; }

#include "gravador_gst.moc"
