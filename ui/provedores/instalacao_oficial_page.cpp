/*
 * Runs one vendor installation as a coroutine and turns its progress into the fraction and texts a
 * dialog binds to. While it runs, a one-second timer refreshes the elapsed time and progress
 * callbacks are gathered into fewer repaints. When it ends, the clock is frozen and the result
 * stored, and from then on the texts come from the result instead of the progress. Closing or
 * destroying the object during a run asks the runtime layer to cancel.
 */
#include "ui/provedores/instalacao_oficial_page.h"

#include "core/conversa/traducao.h"
#include "data/base/guarda.h"
#include "llm/llm_exception.h"

#include <cmath>

InstalacaoOficialState::InstalacaoOficialState(QObject *parent) : QObject(parent) {
  // Three sources in this order: the frozen value once finished, the running clock, and 0 before
  // the first start. -1 means not frozen, so a run that took 0 ms still counts as finished.
  decorrido = [this]() -> qint64 { return _parado >= 0 ? _parado : _relogio.isValid() ? _relogio.elapsed() : 0; };
  _ticker.setInterval(1000);
  connect(&_ticker, &QTimer::timeout, this, [this] {
    if (_instalando) Q_EMIT mudou();
  });
  _pintura.setSingleShot(true);
  _pintura.setInterval(100);
  connect(&_pintura, &QTimer::timeout, this, &InstalacaoOficialState::mudou);
}

InstalacaoOficialState::~InstalacaoOficialState() {
  if (_instalando) RuntimeOficial::cancelarInstalacao();
}

QCoro::Task<void> InstalacaoOficialState::_instalar() {
  if (_instalando) co_return;
  Guarda eu(this);
  _ticker.stop();
  _relogio.start();
  _parado = -1;
  _instalando = true;
  _resultado.reset();
  _progresso = ProgressoInstalacaoRuntime{QStringLiteral("Preparando instalação"),
                                          traduzir("Conectando ao instalador oficial do fabricante…"), 0.04};
  _ticker.start();
  Q_EMIT mudou();
  // The callback may be called after this object is gone, so it holds a QPointer, which turns null
  // on destruction.
  QPointer<InstalacaoOficialState> vivo(this);
  const std::function<void(ProgressoInstalacaoRuntime)> aoProgredir = [vivo](ProgressoInstalacaoRuntime p) {
    if (!vivo) return;
    vivo->_progresso = std::move(p);
    // An active timer is left alone: restarting it on each line would keep pushing the repaint
    // back while output flows.
    if (!vivo->_pintura.isActive()) vivo->_pintura.start();
  };
  ResultadoInstalacaoRuntime r;
  try {
    GUARDADO(eu, const ResultadoInstalacaoRuntime lido = co_await RuntimeOficial::instalar(_id, aoProgredir));
    r = lido;
  } catch (const LlmException &e) {
    r = ResultadoInstalacaoRuntime{false, e.mensagem};
  }
  if (!eu) co_return;
  _ticker.stop();
  // A repaint still pending is dropped, since the signal below already covers it.
  _pintura.stop();
  _parado = _relogio.elapsed();
  _instalando = false;
  _resultado = r;
  Q_EMIT mudou();
}

bool InstalacaoOficialState::fechar() {
  if (_instalando) RuntimeOficial::cancelarInstalacao();
  return pronto();
}

double InstalacaoOficialState::fracao() const {
  if (_resultado) return 1.0;
  return progressoVisualDaInstalacao(decorrido(), _progresso ? _progresso->fracao : std::nullopt, _id);
}

QString InstalacaoOficialState::percentual() const {
  if (_resultado) return _resultado->pronto ? QStringLiteral("100%") : traduzir("Interrompido");
  return QString::number(std::lround(fracao() * 100)) + QStringLiteral("% · ") + traduzir("estimado");
}

QString InstalacaoOficialState::etapaDeTres() const {
  if (_resultado) return {};
  // Without a fraction the stage is 2. A fraction of 0.04 gives 1, and 0.9 or more gives 3.
  const int n = !_progresso || !_progresso->fracao ? 2 : *_progresso->fracao >= 0.9 ? 3 : 1;
  return traduzir("Etapa") + QLatin1Char(' ') + QString::number(n) + QLatin1Char(' ') + traduzir("de") + QStringLiteral(" 3");
}

QString InstalacaoOficialState::linhaDoTempo() const {
  if (_resultado) return {};
  const qint64 ms = decorrido();
  const QString gasto = _tempo(ms) + QLatin1Char(' ') + traduzir("decorrido");
  const auto resto = tempoRestanteVisualDaInstalacao(ms, _id);
  // No remaining estimate means the expected time is used up, so the line says it is finishing
  // instead of showing a number.
  if (!resto) return gasto + QStringLiteral(" · ") + traduzir("Finalizando…");
  return gasto + QStringLiteral(" · ~") + _tempo(*resto) + QLatin1Char(' ') + traduzir("restante");
}

QString InstalacaoOficialState::etapa() const {
  if (_resultado) return _resultado->pronto ? traduzir("Instalação concluída") : traduzir("A instalação falhou");
  return _progresso ? traduzir(_progresso->etapa) : traduzir("Preparando instalação");
}

QString InstalacaoOficialState::detalhe() const {
  if (_resultado) return _resultado->mensagem;
  return _progresso ? _progresso->detalhe : QString();
}
