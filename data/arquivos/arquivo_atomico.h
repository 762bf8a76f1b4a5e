#pragma once

#include "data/base/json.h"

#include <QByteArray>
#include <QString>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <stdexcept>

// A file-system failure with the path it concerns and the OS error code.
class ErroDeArquivo : public std::runtime_error {
public:
  ErroDeArquivo(const QString &mensagem, QString caminho, int codigo = 0,
                QString mensagemDoSistema = {})
      : std::runtime_error(mensagem.toStdString()), caminho(std::move(caminho)),
        codigo(codigo), mensagemDoSistema(std::move(mensagemDoSistema)) {}
  QString caminho;
  int codigo;
  QString mensagemDoSistema;
};

// Replaces files so that a reader sees the old or the new content, never a
// half-written file: write a temporary file beside the target, flush it and
// rename it over the target, insisting while another process holds the
// target. Error codes are Windows codes on every platform (errno is mapped),
// so reports read the same everywhere.
class ArquivoAtomico {
public:
  // Report hook (event name, data). Start-up points it at the local log.
  static std::function<void(const QString &, const Json &)> relator;

  static QCoro::Task<void> gravarBytes(QString caminho, QByteArray bytes);
  static QCoro::Task<void> gravarTexto(QString caminho, QString texto);
  static QCoro::Task<void> substituir(QString temporario, QString destino);

  // Synchronous forms for callers that cannot wait (shut-down, worker
  // threads); they block between attempts.
  static void gravarBytesAgora(const QString &caminho, const QByteArray &bytes);
  static void substituirAgora(const QString &temporario, const QString &destino);

  // Copies an unreadable file aside ("<path>.corrupt-<µs>") and answers the
  // copy's path; the file itself stays.
  static QString preservarInvalido(const QString &caminho);

  // "<code> <NAME>" for the known codes, the code alone otherwise.
  static QString descreverErro(int codigo);
  static bool codigoPermanente(int codigo);

  // How long a replacement and a clean-up may insist. Tests shorten them.
  static std::chrono::milliseconds limiteDaTroca;
  static std::chrono::milliseconds limiteDoDescarte;
};
