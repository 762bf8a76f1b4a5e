#pragma once

#include "core/documentos/documentos.h"
#include "data/registros/content_part.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

// Files the person picks or pastes become attachments waiting in the
// composer: images stored compacted, documents copied into the library and
// read to text on a worker (by the service for a scanned PDF or a legacy
// Office file). Refusals and failures go to the notice; nothing is thrown.
namespace anexos {

// The owner's transient bar: a text, and whether it is in the error look.
using Aviso = std::function<void(const QString &texto, bool erro)>;

// What the module reaches outside itself; app/ assigns these, tests give
// fakes. The defaults are a program with no picker, clipboard or service.
struct Vizinhos {
  // The platform's multi-file picker; empty when dismissed.
  std::function<QCoro::Task<QStringList>()> escolherArquivos = []() -> QCoro::Task<QStringList> {
    co_return QStringList();
  };
  // The library's "documentos" folder (created when missing; may throw).
  std::function<QString()> pastaDosDocumentos = [] { return QString(); };
  // Compacts and stores image bytes: the stored path and its type.
  std::function<QCoro::Task<std::pair<QString, QString>>(QByteArray)> guardarImagem =
      [](QByteArray) -> QCoro::Task<std::pair<QString, QString>> {
    throw std::runtime_error("imagens não disponíveis");
    co_return {};
  };
  // The document's text on a worker.
  std::function<QCoro::Task<LeituraDoc>(QByteArray, QString)> lerNoFundo =
      [](QByteArray bytes, QString nome) -> QCoro::Task<LeituraDoc> { co_return Documentos::lerBytes(bytes, nome); };
  // Whether the home service provider is configured, and its reading.
  std::function<bool()> temProvedorDaCasa = [] { return false; };
  std::function<QCoro::Task<LeituraDoc>(QByteArray, QString)> lerNoServidor =
      [](QByteArray, QString) -> QCoro::Task<LeituraDoc> {
    co_return LeituraDoc{QString(), QStringLiteral("sem conta para ler no servidor")};
  };
  // The clipboard: local file paths, image bytes, plain text.
  std::function<QStringList()> arquivosNaAreaDeTransferencia = [] { return QStringList(); };
  std::function<QByteArray()> imagemNaAreaDeTransferencia = [] { return QByteArray(); };
  std::function<QString()> textoNaAreaDeTransferencia = [] { return QString(); };
};
// The process's: the library, the image store, the document readers and
// the system clipboard are the real ones; app/ gives the picker and the
// service.
Vizinhos &vizinhos();

// The system clipboard's local file paths (a file manager's copy), and its
// image as encoded bytes (empty for none).
QStringList arquivosCopiados();
QByteArray imagemCopiada();

inline constexpr qint64 kTeto = 20971520;
bool ehImagem(const QString &nome);
bool recusado(const QString &extensao);
// The picked name as this platform names it (a backslash belongs to the
// name on POSIX).
QString nomeDe(const QString &caminho);
// The stored copy's extension, dot included: kept with its case when it is 1
// to 12 letters or digits, else none (a name such as "nota.txt:fluxo" would
// be an alternate stream on Windows).
QString extensaoDaCopia(const QString &nome);

QCoro::Task<QList<ContentPart>> anexarArquivos(Aviso aviso);
QCoro::Task<QList<ContentPart>> separarEGuardar(QStringList arquivos, Aviso aviso);
QCoro::Task<QList<ContentPart>> _guardarImagens(QStringList arquivos);
QCoro::Task<QList<ContentPart>> _guardarDocumentos(QStringList arquivos, Aviso aviso);

// The result of an attachment paste: `tinha` is true when the clipboard
// held files or an image, even when every file was refused.
struct ColagemDeAnexos {
  QList<ContentPart> partes;
  bool tinha = false;
};
QCoro::Task<ColagemDeAnexos> anexarDaAreaDeTransferencia(Aviso aviso);

// The clipboard's text over [inicio, fim) of `texto` (the end when the
// selection is invalid): the new text and the caret after the insertion.
std::pair<QString, int> colarTexto(const QString &texto, int inicio, int fim, const QString &colado);

} // namespace anexos
