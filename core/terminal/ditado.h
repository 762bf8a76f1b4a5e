#pragma once

#include "core/terminal/gravador.h"

#include <QObject>
#include <QString>
#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

// The provider that transcribes: its base address and its key.
struct ProvedorDoDitado {
  QString baseUrl;
  QString chave;
};

// The person speaks instead of typing: a press records the microphone, the
// next stops it and the provider's "/audio/transcriptions" turns the speech
// into text. Process-wide; screens listen to `mudou`.
class Ditado : public QObject {
  Q_OBJECT
public:
  static constexpr qint64 kMenorGravacao = 2048;

  explicit Ditado(std::unique_ptr<Gravador> gravador, QObject *parent = nullptr);
  static Ditado &instance();

  // The account's provider, else the active one; none without any.
  std::function<QCoro::Task<std::optional<ProvedorDoDitado>>()> provedor;

  QCoro::Task<bool> comecar(std::function<void(QString)> destino);
  QCoro::Task<std::optional<QString>> parar();
  QCoro::Task<void> conferirServidor();

  bool gravando() const { return _gravando; }
  bool transcrevendo() const { return _transcrevendo; }
  std::optional<QString> ultimoErro() const { return _ultimoErro; }
  std::optional<bool> servidorTranscreve() const { return _servidorTranscreve; }
  // Never changed here: this service publishes no partial text.
  QString textoAoVivo() const { return _textoAoVivo; }
  const std::function<void(QString)> &destino() const { return _destino; }

  // The addresses of both calls, from the provider's base address.
  static QUrl enderecoDaTranscricao(const QString &baseUrl);
  static QUrl enderecoDaSaude(const QString &baseUrl);
  static int limiteDaTranscricaoS(qint64 bytes);

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<std::optional<QString>> _transcrever(QString arquivo);

  std::unique_ptr<Gravador> _gravador;
  std::optional<QString> _arquivoAtual;
  std::function<void(QString)> _destino;
  QString _textoAoVivo;
  bool _gravando = false;
  bool _comecando = false;
  bool _transcrevendo = false;
  std::optional<QString> _ultimoErro;
  std::optional<bool> _servidorTranscreve;
};
