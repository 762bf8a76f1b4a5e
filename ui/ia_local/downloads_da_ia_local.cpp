/*
 * Turns the coordinator's unfinished downloads into rows for QML and passes pause, resume and
 * cancel back to its downloader. A change in the coordinator reaches _avisar, which builds the
 * maps again from the live downloads, hands them to the row model and then emits mudou. The
 * buttons act by id on whatever coordinator _ia() finds at that moment.
 */
#include "ui/ia_local/downloads_da_ia_local.h"

#include "core/conversa/traducao.h"
#include "ia_local/ia_local.h"

DownloadsDaIaLocal::DownloadsDaIaLocal(QObject *parent) : QObject(parent) {
  if (IaLocal *ia = IaLocal::instance()) connect(ia, &IaLocal::mudou, this, &DownloadsDaIaLocal::_avisar);
  _atualizar();
}

// The delegated constructor may already have connected to the global instance;
// Qt::UniqueConnection avoids a second connection when ia is that same object. The second
// _atualizar is needed because the first ran before _iaPropria was set.
DownloadsDaIaLocal::DownloadsDaIaLocal(IaLocal &ia, QObject *parent) : DownloadsDaIaLocal(parent) {
  _iaPropria = &ia;
  connect(&ia, &IaLocal::mudou, this, &DownloadsDaIaLocal::_avisar, Qt::UniqueConnection);
  _atualizar();
}

// Rows change in place, so a button is not rebuilt under the pointer as the
// progress moves.
// The rows before the notification: QML reads the counts as it is told.
void DownloadsDaIaLocal::_avisar() {
  _atualizar();
  Q_EMIT mudou();
}

void DownloadsDaIaLocal::_atualizar() {
  QList<QVariantMap> linhas;
  for (const QVariant &v : downloads()) {
    const QVariantMap d = v.toMap();
    linhas << QVariantMap{{QStringLiteral("chave"), d.value(QStringLiteral("id"))}, {QStringLiteral("dados"), d}};
  }
  _linhas.definir(std::move(linhas));
}

// A QPointer reads null once its object is destroyed, so this then falls back to the global
// instance, which can itself be null: callers check.
IaLocal *DownloadsDaIaLocal::_ia() const { return _iaPropria ? _iaPropria.data() : IaLocal::instance(); }

QString DownloadsDaIaLocal::progressoTexto(const Download &d) {
  QString t = gb(d.baixados) + QStringLiteral(" / ") + gb(d.total()) + QStringLiteral(" GB");
  // The speed is divided by 2^20, so 3355443 shows as "3.2 MB/s". A speed of zero leaves the
  // suffix out.
  if (d.estado == EstadoDoDownload::baixando && d.velocidade > 0)
    t += QStringLiteral(" · ") + QString::number(d.velocidade / double(1 << 20), 'f', 1) + QStringLiteral(" MB/s");
  return t;
}

QString DownloadsDaIaLocal::status(const Download &d) {
  // An error text wins over the state, whatever the state is.
  if (!d.erro.isEmpty()) return d.erro;
  switch (d.estado) {
  case EstadoDoDownload::naFila: return traduzir("Na fila");
  case EstadoDoDownload::baixando: return traduzir("Baixando do Hugging Face…");
  case EstadoDoDownload::conferindo: return traduzir("Conferindo o arquivo (SHA-256)…");
  case EstadoDoDownload::pausado: return traduzir("Pausado — continua de onde parou");
  case EstadoDoDownload::erro: return traduzir("Parou com erro");
  case EstadoDoDownload::concluido: break;
  }
  return {};
}

QVariantList DownloadsDaIaLocal::downloads() const {
  QVariantList r;
  IaLocal *ia = _ia();
  if (!ia) return r;
  for (const auto &d : ia->baixador().downloads) {
    // Paused and failed downloads stay in the list with ativo false; temDownloads applies this
    // same filter, so the two must change together.
    if (d->estado == EstadoDoDownload::concluido) continue;
    const bool ativo = d->estado == EstadoDoDownload::naFila || d->estado == EstadoDoDownload::baixando ||
                       d->estado == EstadoDoDownload::conferindo;
    r << QVariantMap{{QStringLiteral("id"), d->id()},
                     {QStringLiteral("nome"), d->modelo.nome},
                     {QStringLiteral("progressoTexto"), progressoTexto(*d)},
                     {QStringLiteral("progresso"), d->progresso()},
                     {QStringLiteral("status"), status(*d)},
                     {QStringLiteral("comErro"), !d->erro.isEmpty()},
                     {QStringLiteral("ativo"), ativo}};
  }
  return r;
}

bool DownloadsDaIaLocal::temDownloads() const {
  IaLocal *ia = _ia();
  if (!ia) return false;
  for (const auto &d : ia->baixador().downloads)
    if (d->estado != EstadoDoDownload::concluido) return true;
  return false;
}

void DownloadsDaIaLocal::pausar(const QString &id) {
  if (IaLocal *ia = _ia()) ia->baixador().pausar(id);
}

void DownloadsDaIaLocal::continuar(const QString &id) {
  if (IaLocal *ia = _ia()) ia->baixador().retomar(id);
}

void DownloadsDaIaLocal::cancelar(const QString &id) {
  if (IaLocal *ia = _ia()) _tarefas.iniciar(ia->baixador().cancelar(id));
}
