#pragma once

#include <QString>
#include <QCoroTask>
#include <memory>
#include <optional>

// The format dictation records in: AAC-LC in an MPEG-4 audio file, mono.
struct FormatoDeGravacao {
  int taxaDeBits = 64000;
  int taxaDeAmostragem = 16000;
  int canais = 1;
};

// The microphone recorder dictation owns. Failures are exceptions carrying
// the person's sentence.
class Gravador {
public:
  virtual ~Gravador() = default;
  // Whether the microphone may be used.
  virtual QCoro::Task<bool> permitido() = 0;
  // Starts writing to the path; completes once it records.
  virtual QCoro::Task<void> comecar(QString caminho, FormatoDeGravacao formato) = 0;
  // Stops; the path it wrote, when it says one.
  virtual QCoro::Task<std::optional<QString>> parar() = 0;
};

// A GStreamer pipeline here, Qt Multimedia (Media Foundation) on Windows, in
// a module of its own beside the program ("vexora_gravador"), loaded with
// the first use: the media framework and its codecs cost every start memory
// that only recording needs. `pastaDoModulo` empty: the program's folder.
std::unique_ptr<Gravador> novoGravadorDoSistema(QString pastaDoModulo = {});
