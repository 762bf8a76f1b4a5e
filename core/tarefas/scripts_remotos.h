#pragma once

// The shell text a remote command task sends to its SSH server: the start
// script with its two launchers, the systemd probe, the monitor's one-line
// command, the tree stop and the free-space query. Pure.

#include <QString>
#include <optional>

// "$HOME/.vexora/tasks/<id>", expanded by the server's shell.
QString pastaRemotaDaTarefa(const QString &id);

// The launcher without systemd: nohup, then the background pid.
QString lancadorNohupRemoto();
// The launcher with systemd, for the unit "vexora-task-<id>".
QString _scriptIniciarSystemdRemoto(const QString &unidade, int cpuPercentual, qint64 memoriaMb, qint64 processos,
                                    bool semRede);
// Writes "command.sh" (sent as Base64) and "run.sh", then launches.
QString scriptIniciarRemoto(const QString &id, const QString &comando, const QString &pasta, const QString &lancador);

QString comandoSondaSystemdRemota(qint64 microssegundos, bool semRede);
QString comandoMonitorRemoto(const QString &rc, const QString &log);
QString scriptPararArvoreRemota(qint64 pid);

// The monitor's answer: the output tail after "\nOUT:", the status after
// "RC:" when it is an integer.
struct LeituraDoMonitorRemoto {
  std::optional<QString> saida;
  std::optional<qint64> codigo;
};
LeituraDoMonitorRemoto lerMonitorRemoto(const QByteArray &resposta);

// A status file's text as an exit status: trimmed, an integer that fits.
std::optional<qint64> lerCodigoDeSaida(const QByteArray &texto);
// UTF-8 that may start inside a character (a tail cut by bytes).
QString utf8DoFinal(QByteArray bytes);
