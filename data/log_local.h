#pragma once

#include "data/json.h"

#include <QString>
#include <QCoroTask>

// The persistent event log: one JSON object per line in
// <support>/logs/vexora.jsonl, secrets scrubbed before a line is written.
// Writing never fails and never blocks the caller.
class LogLocal {
public:
  static LogLocal &instance();

  // Queues one line; the task completes when it has been written or dropped.
  // Callers usually do not wait for it.
  QCoro::Task<void> registrar(QString evento, QString nivel = QStringLiteral("info"),
                              Json dados = Json::object());

  // Waits until every queued line is on disk (shut-down, tests).
  void esvaziar();

  // The log folder for the current application folders.
  static QString pasta();

  // Scrubs secrets from one text value.
  static QString limpar(const QString &texto);
};
