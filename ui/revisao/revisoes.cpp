/*
 * Keeps at most one review current: opening another closes the previous one, and each opening
 * coroutine waits for its own review's fechada before releasing it.
 */
#include "ui/revisao/revisoes.h"

#include <QCoroSignal>
#include <QQmlEngine>

Revisoes &Revisoes::instance() {
  static Revisoes *r = new Revisoes();
  return *r;
}

Revisoes *Revisoes::create(QQmlEngine *, QJSEngine *) {
  Revisoes *r = &instance();
  QQmlEngine::setObjectOwnership(r, QQmlEngine::CppOwnership);
  return r;
}

void Revisoes::abrir(const QString &conversaId, const QString &mensagemId) {
  if (abrirDaMensagem) abrirDaMensagem(conversaId, mensagemId);
}

QCoro::Task<void> mostrarRevisaoDeCodigo(EntradaDaRevisao entrada) {
  Revisoes &rs = Revisoes::instance();
  if (rs._atual) rs._atual->fechar();
  auto *r = new RevisaoDeCodigo(std::move(entrada), &rs);
  r->previas = rs.previas;
  QPointer<RevisaoDeCodigo> guarda(r);
  rs._atual = r;
  Q_EMIT rs.atualMudou();
  co_await qCoro(r, &RevisaoDeCodigo::fechada);
  // A newer review may already hold the slot, so it is emptied only if it is still this one.
  if (rs._atual == guarda) {
    rs._atual = nullptr;
    Q_EMIT rs.atualMudou();
  }
  if (guarda) guarda->deleteLater();
}
