/*
 * Fetches a generated video's file and its cover through ClienteDoVideo, in coroutines each object
 * starts in its own _tarefas. Both objects take their row or id once, and later sets are ignored.
 * Results reach the screen through mudou.
 */
#include "ui/documentos/video_da_biblioteca.h"

#include "data/base/guarda.h"
#include "ui/mensagem/video_gerado.h"

#include <QFileInfo>

void VideoNaTelaCheiaState::setItem(const QVariantMap &item) {
  if (!_item.isEmpty()) return;
  _item = item;
  const QString c = item.value(QStringLiteral("caminho")).toString();
  // The row may name a file that is gone; then caminho stays empty until a download fills it.
  if (!c.isEmpty() && QFileInfo(c).isFile()) _caminho = c;
  Q_EMIT mudou();
}

void VideoNaTelaCheiaState::baixar() {
  if (!_baixando) _tarefas.iniciar(_baixar());
}

QCoro::Task<void> VideoNaTelaCheiaState::_baixar() {
  Guarda eu(this);
  _baixando = true;
  _falhou = false;
  Q_EMIT mudou();
  const QString id = _item.value(QStringLiteral("videoId")).toString();
  const QString c = _item.value(QStringLiteral("cloudId")).toString();
  std::optional<QString> nuvem;
  if (!c.isEmpty()) nuvem = c;
  std::optional<QString> caminho;
  try {
    GUARDADO(eu, const std::optional<QString> baixado = co_await ClienteDoVideo::instancia().baixar(id, nuvem));
    caminho = baixado;
  } catch (const std::exception &) {
  }
  // The catch swallows what the wait threw, so the object is checked here before its members are
  // touched.
  if (!eu) co_return;
  _baixando = false;
  _falhou = !caminho;
  if (caminho) _caminho = *caminho;
  Q_EMIT mudou();
}

void CapaDoVideoState::setVideoId(const QString &id) {
  if (!_videoId.isEmpty() || id.isEmpty()) return;
  _videoId = id;
  Q_EMIT mudou();
  _tarefas.iniciar(_pedir());
}

QCoro::Task<void> CapaDoVideoState::_pedir() {
  Guarda eu(this);
  GUARDADO(eu, const std::optional<QString> capa = co_await ClienteDoVideo::instancia().capa(_videoId));
  if (!capa || !QFileInfo(*capa).isFile()) co_return;
  _capa = *capa;
  Q_EMIT mudou();
}
