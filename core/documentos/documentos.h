#pragma once

#include <QByteArray>
#include <QString>

#include <qcorotask.h>

#include <optional>
#include <utility>

// The result of reading a document: its text, or why it was not read.
struct LeituraDoc {
  QString texto;
  std::optional<QString> motivo;
  bool ok() const { return !motivo && !texto.trimmed().isEmpty(); }
};

// Turns a file into plain text for a model and answers what the rest of the
// program asks of a file by its name. No state; every read answers a
// `LeituraDoc`, never an exception.
class Documentos {
public:
  // Later: the file's text. Read and parsed on a worker thread.
  static QCoro::Task<LeituraDoc> ler(QString caminho);
  // Only the extension of `nome` is used. CPU-bound: callers on the UI
  // thread go through `lerDocumentoNoFundo` on a worker.
  static LeituraDoc lerBytes(const QByteArray &bytes, const QString &nome);
  static QString paraOModelo(const QString &nome, const QString &texto);

  static QString extensaoDe(const QString &caminho);
  static QString mimeDe(const QString &caminho);
  static QString rotuloDe(const QString &caminho);
  static QString tamanhoEscrito(qint64 bytes);
  static bool ehImagemRaster(const QString &caminho);
  static bool permitidoNaBiblioteca(const QString &caminho);
  // Later: the path of the local copy of a cloud-library file inside `pasta`
  // (the library's "nuvem" folder, which its caller gives); written once.
  // Fails with `FalhaDeFormato` "arquivo da nuvem inválido".
  static QCoro::Task<QString> guardarDaNuvem(QByteArray bytes, QString id, QString nome, QString pasta);

  static constexpr qint64 kTetoDeTamanho = 20971520;
  static constexpr qsizetype kTetoParaOModelo = 60000;
  // Bounds of what one Office file may inflate: one entry, and all of them.
  static constexpr qint64 kTetoDaParte = qint64(256) << 20;
  static constexpr qint64 kTetoDoPacote = qint64(512) << 20;

  // Reasons, as stored and shown (callers translate them for display).
  static const QString kSumiu, kGrandeDemais, kNaoAbriu, kDanificado, kAntigo, kDesconhecido, kSemTexto;
};

// `Documentos::lerBytes` on one (bytes, name) pair, as a worker receives it.
LeituraDoc lerDocumentoNoFundo(const std::pair<QByteArray, QString> &arquivo);

// XML text with its character references undone, one level (Office parts).
QString semEntidade(QString xml);
// Line ends made LF, trailing white space and runs of blank lines dropped,
// the whole trimmed.
QString enxugarTexto(const QString &texto);
