/*
 * Shows one toast at a time and keeps the others in order of arrival. `_entrar` shows a toast or
 * queues it, and `_proximo` moves the queue on when the current one goes. Each change of the
 * current toast raises `_chave`, by which a timer knows whether its toast is still up.
 */
#include "ui/comum/aviso_flutuante.h"

#include <QJSEngine>
#include <QTimer>

AvisosFlutuantes &AvisosFlutuantes::instance() {
  static auto *a = new AvisosFlutuantes(nullptr);
  return *a;
}

AvisosFlutuantes *AvisosFlutuantes::create(QQmlEngine *, QJSEngine *) {
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

void AvisosFlutuantes::mostrar(AvisoFlutuante aviso) { _entrar(std::move(aviso), std::nullopt); }

void AvisosFlutuantes::passar(const QString &mensagem, int ms) {
  AvisoFlutuante a;
  a.mensagem = mensagem;
  _entrar(std::move(a), ms);
}

void AvisosFlutuantes::_entrar(AvisoFlutuante aviso, std::optional<int> passageiroMs) {
  if (_atual) {
    // A queued passing toast keeps its time, which starts to count only once it is shown.
    _fila.emplace_back(std::move(aviso), passageiroMs);
    return;
  }
  _atual = std::move(aviso);
  _passageiroMs = passageiroMs;
  _mostrado();
}

void AvisosFlutuantes::substituir(AvisoFlutuante aviso) {
  esconderAtual();
  mostrar(std::move(aviso));
}

void AvisosFlutuantes::_proximo() {
  _atual.reset();
  _passageiroMs.reset();
  if (!_fila.empty()) {
    _atual = std::move(_fila.front().first);
    _passageiroMs = _fila.front().second;
    _fila.pop_front();
  }
  _mostrado();
}

void AvisosFlutuantes::_mostrado() {
  ++_chave;
  if (_atual && _passageiroMs)
    QTimer::singleShot(*_passageiroMs, this, [this, chave = _chave] {
      // A timer set at key 4 does nothing if key 5 is showing.
      if (_chave == chave) esconderAtual();
    });
  Q_EMIT mudou();
}

void AvisosFlutuantes::agir() {
  if (!_atual) return;
  // Copied because `_proximo` discards the current toast.
  const std::function<void()> acao = _atual->acao;
  _proximo();
  if (acao) acao();
}

void AvisosFlutuantes::esconderAtual() {
  if (_atual) _proximo();
}

void AvisosFlutuantes::limpar() {
  _fila.clear();
  _atual.reset();
  _passageiroMs.reset();
  ++_chave;
  Q_EMIT mudou();
}
