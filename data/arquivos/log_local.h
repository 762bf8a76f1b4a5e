#pragma once

#include "data/base/json.h"

#include <QString>
#include <QCoroTask>
#include <memory>

class QThreadPool;

// The persistent event log: one JSON object per line in
// <support>/logs/vexora.jsonl, rotated at 4 MiB with five older files, secrets
// scrubbed before a line is written. Writing never fails and never blocks the
// caller: lines go out one at a time, in call order, on a worker thread.
class LogLocal {
public:
  static LogLocal &instance();

  // A log in `pastaFixa` (the folder that holds the files); empty follows the
  // process-wide application folders at each call.
  explicit LogLocal(QString pastaFixa = {});
  ~LogLocal();
  LogLocal(const LogLocal &) = delete;
  LogLocal &operator=(const LogLocal &) = delete;

  // Queues one line; the task completes when it has been written or dropped.
  // Callers usually do not wait for it.
  QCoro::Task<void> registrar(QString evento, QString nivel = QStringLiteral("info"),
                              Json dados = Json::object());

  // Waits until every queued line is on disk (shut-down, tests).
  void esvaziar();

  // The log folder for the current application folders.
  static QString pasta();

  // Scrubs secrets from one text value and cuts it to 4,000 characters.
  static QString limpar(const QString &texto);

  static constexpr qint64 tamanhoDeRotacao = 4 * 1024 * 1024;
  static constexpr int arquivosAntigos = 5;

private:
  QString _pastaFixa;
  std::unique_ptr<QThreadPool> _fila;
};
