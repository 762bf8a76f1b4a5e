#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <functional>

class Ditado;

// A composer's dictation button over the process-wide dictation service:
// the first press records, the second stops and transcribes, and the text
// goes to the composer of the button pressed to stop. Every button follows
// the same service, each with its own clock.
class EstadoDoBotaoDitado : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool gravando READ gravando NOTIFY mudou)
  Q_PROPERTY(bool transcrevendo READ transcrevendo NOTIFY mudou)
  // Shown unless the provider said it has no speech-to-text.
  Q_PROPERTY(bool disponivel READ disponivel NOTIFY mudou)
  Q_PROPERTY(QString dica READ dica NOTIFY mudou)
  Q_PROPERTY(QString relogio READ relogio NOTIFY mudou)
public:
  explicit EstadoDoBotaoDitado(QObject *parent = nullptr);

  bool gravando() const;
  bool transcrevendo() const;
  bool disponivel() const;
  QString dica() const;
  QString relogio() const { return relogioDe(_decorridoMs); }

  Q_INVOKABLE void tocar();
  // The clock's tick: the time since this button saw the recording start.
  Q_INVOKABLE void tique();

  // Minutes, ":" and two-digit seconds.
  static QString relogioDe(qint64 ms);
  // The service the buttons drive and the clock they read; tests give theirs.
  static std::function<Ditado &()> &servico();
  static std::function<qint64()> &agora();

Q_SIGNALS:
  void mudou();
  // The transcribed text, for this button's composer.
  void ditou(QString texto);
  // A failure's text, already translated.
  void aviso(QString texto);

private:
  void _aoMudar();

  QPointer<Ditado> _ditado;
  bool _viuGravar = false;
  qint64 _inicio = 0;
  qint64 _decorridoMs = 0;
};
