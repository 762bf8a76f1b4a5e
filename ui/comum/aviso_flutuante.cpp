#include "ui/comum/aviso_flutuante.h"

#include <QJSEngine>

AvisosFlutuantes &AvisosFlutuantes::instance() {
  static auto *a = new AvisosFlutuantes(nullptr);
  return *a;
}

AvisosFlutuantes *AvisosFlutuantes::create(QQmlEngine *, QJSEngine *) {
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

void AvisosFlutuantes::mostrar(AvisoFlutuante aviso) {
  if (_atual) {
    _fila.push_back(std::move(aviso));
    return;
  }
  _atual = std::move(aviso);
  ++_chave;
  Q_EMIT mudou();
}

void AvisosFlutuantes::substituir(AvisoFlutuante aviso) {
  esconderAtual();
  mostrar(std::move(aviso));
}

void AvisosFlutuantes::_proximo() {
  _atual.reset();
  if (!_fila.empty()) {
    _atual = std::move(_fila.front());
    _fila.pop_front();
  }
  ++_chave;
  Q_EMIT mudou();
}

void AvisosFlutuantes::agir() {
  if (!_atual) return;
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
  ++_chave;
  Q_EMIT mudou();
}
