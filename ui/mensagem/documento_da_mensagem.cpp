/*
 * Shows a document attached to a message: setting the part announces it at once, then carregar
 * fills in the text in the background. Loads can overlap, so each works on its own copy of the
 * part and compares it with the current one before publishing.
 */
#include "ui/mensagem/documento_da_mensagem.h"

#include "core/documentos/documentos.h"
#include "data/base/guarda.h"
#include "ui/mensagem/servicos_da_mensagem.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtConcurrent>

void ModeloDoDocumento::setParte(const QVariantMap &p) {
  // Setting an equal part again must not clear the text and read the file once more.
  if (p == _parte) return;
  _parte = p;
  Q_EMIT parteMudou();
  _tarefas.iniciar(carregar(p));
}

QString ModeloDoDocumento::nome() const {
  const QString n = _parte.value(QStringLiteral("nome")).toString();
  return n.isEmpty() ? ServicosDaMensagem::instance().t(QStringLiteral("Documento")) : n;
}

QString ModeloDoDocumento::segundaLinha() const {
  return Documentos::rotuloDe(_parte.value(QStringLiteral("nome")).toString()) + QStringLiteral(" · ") +
         Documentos::tamanhoEscrito(_parte.value(QStringLiteral("tamanho")).toLongLong());
}

// Prefers the ".txt" copy beside the file and extracts from the document itself when that copy
// cannot be opened. A part not marked "lido", or without a path, ends with empty text.
QCoro::Task<void> ModeloDoDocumento::carregar(QVariantMap parte) {
  Guarda eu(this);
  _carregando = true;
  _texto.clear();
  Q_EMIT textoMudou();
  QString texto;
  const QString caminho = parte.value(QStringLiteral("caminho")).toString();
  if (parte.value(QStringLiteral("lido")).toBool() && !caminho.isEmpty()) {
    const QString copia = caminho + QStringLiteral(".txt");
    // Read on a worker: a copy can be megabytes.
    const auto lida = QtConcurrent::run([copia]() -> std::optional<QString> {
      QFile f(copia);
      if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
      return QString::fromUtf8(f.readAll());
    });
    GUARDADO(eu, const std::optional<QString> daCopia = co_await lida);
    if (daCopia) {
      texto = *daCopia;
    } else {
      GUARDADO(eu, const LeituraDoc leitura = co_await Documentos::ler(caminho));
      if (leitura.ok()) texto = leitura.texto;
    }
  }
  // A newer part has its own load, which now owns _texto and _carregando; this late answer must
  // touch neither.
  if (parte != _parte) co_return;
  _texto = texto;
  _carregando = false;
  Q_EMIT textoMudou();
}

void ModeloDoDocumento::abrirFora() {
  const QString caminho = _parte.value(QStringLiteral("caminho")).toString();
  if (!caminho.isEmpty()) ServicosDaMensagem::instance().ganchos.vizinhos.abrirNoNavegador(QUrl::fromLocalFile(caminho));
}
