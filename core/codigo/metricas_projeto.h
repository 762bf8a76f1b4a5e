#pragma once

// A small, quickly gathered summary of a project's folder: how many files
// and bytes it holds, the newest change, the free space of its drive, the
// machine's system and architecture, and how many paths its Git working tree
// has changed. Local folders are walked on a short-lived worker; folders on
// an SSH server are measured by two shell scripts run there. Nothing fails
// to the caller: a figure that cannot be had is absent, and a walk or script
// cut short marks the result partial.

#include "data/base/json.h"
#include "data/base/plataforma.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

struct MetricasProjeto {
  std::optional<qint64> arquivos;
  std::optional<qint64> bytes;
  std::optional<qint64> bytesLivres;
  std::optional<QDateTime> ultimaEdicao;
  std::optional<QString> sistema;
  std::optional<QString> arquitetura;
  std::optional<qint64> mudancas;
  bool parcial = false;

  bool vazia() const;
  // Keys in the order "arquivos", "bytes", "bytes_livres",
  // "ultima_edicao_ms", "sistema", "arquitetura", "mudancas", "parcial"; a
  // key only for a figure that is present, "parcial" always.
  Json toMap() const;
  // Throws std::invalid_argument when a figure's key holds no number.
  static MetricasProjeto fromMap(const Json &mapa);
  bool operator==(const MetricasProjeto &) const = default;
};

QCoro::Task<MetricasProjeto> coletarMetricasProjetoLocal(QString pasta);
// The raw map of the same walk (the folder-sharing server answers with it).
QCoro::Task<Json> coletarMapaMetricasProjetoLocal(QString pasta);

// Runs one shell command where the project lives and gives its standard
// output, or none when it could not be sent or `prazo` passed first. An
// open SSH connection's executor is `executorDoSsh` (core/terminal).
using ExecutorRemoto = std::function<QCoro::Task<std::optional<QByteArray>>(QString comando, std::chrono::milliseconds prazo)>;

QCoro::Task<MetricasProjeto> coletarMetricasProjetoSsh(ExecutorRemoto executar, QString pasta);
QCoro::Task<std::optional<qint64>> espacoLivreProjetoSsh(ExecutorRemoto executar, QString caminho);

// Free bytes of the local drive that holds the path (platform layer). It
// may wait up to 4 s for the system's answer: off the UI thread, or through
// `espacoLivre`, which asks it on a worker.
std::optional<qint64> _espacoLivre(const QString &caminho);
QCoro::Task<std::optional<qint64>> espacoLivre(QString caminho);

// 1536 gives "1.5 KB"; 1 KB = 1024 bytes; "." whatever the language.
QString formatarBytesProjeto(qint64 bytes);

// Steps of the walk and the scripts, apart for their tests.
Json _coletarMapaLocal(const Json &argumentos);
QCoro::Task<std::optional<qint64>> _mudancasGitLocal(QString caminho);
QString _sistemaLocal();
std::optional<QString> _arquiteturaLocal();
QString literalShell(const QString &texto);
QString _scriptDoSistema();
QString _scriptDosArquivos();
QString _comandoRemoto(const QString &script, int segundos, const QString &caminhoCitado);
