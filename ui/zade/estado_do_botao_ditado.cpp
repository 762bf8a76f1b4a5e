/*
 * Mirrors the shared dictation service for one button and turns a press into a start or a stop.
 * The service's change signal runs _aoMudar, which keeps the clock and passes the change on to
 * QML, while tique moves the clock during a recording. The service and the button can each die
 * during a wait, so both are held by QPointer.
 */
#include "ui/zade/estado_do_botao_ditado.h"

#include "core/shell/idioma.h"
#include "core/terminal/ditado.h"

#include <QDateTime>

std::function<Ditado &()> &EstadoDoBotaoDitado::servico() {
  static std::function<Ditado &()> f = [] () -> Ditado & { return Ditado::instance(); };
  return f;
}

std::function<qint64()> &EstadoDoBotaoDitado::agora() {
  static std::function<qint64()> f = [] { return QDateTime::currentMSecsSinceEpoch(); };
  return f;
}

EstadoDoBotaoDitado::EstadoDoBotaoDitado(QObject *parent) : QObject(parent), _ditado(&servico()()) {
  connect(_ditado, &Ditado::mudou, this, &EstadoDoBotaoDitado::_aoMudar);
  // Catches up with a recording already running; its clock then counts from now.
  _aoMudar();
}

bool EstadoDoBotaoDitado::gravando() const { return _ditado && _ditado->gravando(); }
bool EstadoDoBotaoDitado::transcrevendo() const { return _ditado && _ditado->transcrevendo(); }
bool EstadoDoBotaoDitado::disponivel() const { return !_ditado || _ditado->servidorTranscreve() != false; }

QString EstadoDoBotaoDitado::dica() const {
  Idioma &i = Idioma::instance();
  if (transcrevendo()) return i.texto(QStringLiteral("Transcrevendo..."));
  if (gravando()) return i.texto(QStringLiteral("Parar e transcrever"));
  return i.texto(QStringLiteral("Falar em vez de digitar"));
}

// 125000 ms gives 125 s and "2:05"; a wall clock set back gives "0:00", not a negative time.
QString EstadoDoBotaoDitado::relogioDe(qint64 ms) {
  const qint64 s = std::max<qint64>(0, ms / 1000);
  return QString::number(s / 60) + u':' + QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
}

void EstadoDoBotaoDitado::_aoMudar() {
  // The flag marks the edge, so further changes during one recording do not restart the clock.
  if (gravando() && !_viuGravar) {
    _viuGravar = true;
    _inicio = agora()();
    _decorridoMs = 0;
  } else if (!gravando() && _viuGravar) {
    _viuGravar = false;
    _decorridoMs = 0;
  }
  Q_EMIT mudou();
}

void EstadoDoBotaoDitado::tique() {
  if (!_viuGravar) return;
  _decorridoMs = agora()() - _inicio;
  Q_EMIT mudou();
}

void EstadoDoBotaoDitado::tocar() {
  if (!_ditado || _ditado->transcrevendo()) return;
  // The pointers are parameters, not captures: the coroutine frame copies parameters, while
  // captures would die with this temporary lambda at the first wait.
  [](QPointer<EstadoDoBotaoDitado> eu, QPointer<Ditado> d) -> QCoro::Task<void> {
    if (d->gravando()) {
      const std::optional<QString> texto = co_await d->parar();
      if (!eu) co_return;
      if (texto) {
        Q_EMIT eu->ditou(*texto);
        co_return;
      }
    } else {
      // A named local: GCC 12 destroys twice a capturing lambda built inside
      // the co_await, and a QPointer released twice corrupts the heap.
      const std::function<void(QString)> destino = [eu](QString texto) {
        if (eu) Q_EMIT eu->ditou(texto);
      };
      const bool comecou = co_await d->comecar(destino);
      if (comecou || !eu) co_return;
    }
    if (d && d->ultimoErro()) Q_EMIT eu->aviso(Idioma::instance().texto(*d->ultimoErro()));
  }(this, _ditado);
}
