#include "core/tarefas/scripts_remotos.h"

#include "core/tarefas/isolamento_tarefa.h"

#include <QStringDecoder>
#include <QStringList>

QString pastaRemotaDaTarefa(const QString &id) { return QStringLiteral("$HOME/.vexora/tasks/") + id; }

QString lancadorNohupRemoto() {
  return QStringLiteral("nohup \"$dir/run.sh\" >/dev/null 2>&1 </dev/null &\nprintf '%s\\n' \"$!\"");
}

QString _scriptIniciarSystemdRemoto(const QString &unidade, int cpuPercentual, qint64 memoriaMb, qint64 processos,
                                    bool semRede) {
  const QString u = _literalShell(unidade);
  QString run = QStringLiteral("systemd-run --user --quiet --collect --unit=%1 --property=MemoryMax=%2M "
                               "--property=TasksMax=%3$quota ")
                    .arg(u)
                    .arg(memoriaMb)
                    .arg(processos);
  if (semRede) run += QStringLiteral("--property=IPAddressDeny=any ");
  run += QStringLiteral("/bin/sh \"$dir/run.sh\"");
  const QStringList linhas = {
      QStringLiteral("cores=$(getconf _NPROCESSORS_ONLN 2>/dev/null || printf '1')"),
      QStringLiteral("case \"$cores\" in ''|*[!0-9]*) cores=1 ;; esac"),
      QStringLiteral("quota=''"),
      cpuPercentual < 100 ? QStringLiteral("quota=\" --property=CPUQuota=$((cores * %1))%\"").arg(cpuPercentual)
                          : QString(),
      run,
      QStringLiteral("i=0"),
      QStringLiteral("while [ \"$i\" -lt 20 ]; do"),
      QStringLiteral("  pid=$(systemctl --user show --property=MainPID --value %1 2>/dev/null || true)").arg(u),
      QStringLiteral("  case \"$pid\" in"),
      QStringLiteral("    ''|0) sleep 0.1 ;;"),
      QStringLiteral("    *) printf '%s\\n' \"$pid\"; break ;;"),
      QStringLiteral("  esac"),
      QStringLiteral("  i=$((i + 1))"),
      QStringLiteral("done"),
  };
  return linhas.join(u'\n');
}

QString scriptIniciarRemoto(const QString &id, const QString &comando, const QString &pasta, const QString &lancador) {
  const QString dir = pastaRemotaDaTarefa(id);
  const QString b64 = QString::fromLatin1(comando.toUtf8().toBase64());
  QString cd;
  if (!pasta.isEmpty()) {
    QString p = pasta;
    p.replace(u'\'', QStringLiteral("'\"'\"'"));
    cd = QStringLiteral("cd -- '") + p + QStringLiteral("' && ");
  }
  const QStringList linhas = {
      QStringLiteral("set -eu"),
      QStringLiteral("dir=\"%1\"").arg(dir),
      QStringLiteral("mkdir -p \"$dir\""),
      QStringLiteral("printf '%s' '%1' | base64 -d > \"$dir/command.sh\"").arg(b64),
      QStringLiteral("cat > \"$dir/run.sh\" <<'VEXORA_RUN'"),
      QStringLiteral("#!/bin/sh"),
      cd + QStringLiteral("/bin/sh \"%1/command.sh\" >> \"%1/output.log\" 2>&1").arg(dir),
      QStringLiteral("rc=$?"),
      QStringLiteral("printf '%s"),
      QStringLiteral("' \"$rc\" > \"%1/exit.code.tmp\"").arg(dir),
      QStringLiteral("mv -f \"%1/exit.code.tmp\" \"%1/exit.code\"").arg(dir),
      QStringLiteral("VEXORA_RUN"),
      QStringLiteral("chmod 700 \"$dir/run.sh\" \"$dir/command.sh\""),
      lancador,
  };
  return linhas.join(u'\n') + u'\n';
}

QString comandoSondaSystemdRemota(qint64 microssegundos, bool semRede) {
  return QStringLiteral("systemd-run --user --quiet --wait --collect --unit=") +
         _literalShell(QStringLiteral("vexora-probe-") + QString::number(microssegundos)) +
         QStringLiteral(" --property=MemoryMax=64M --property=TasksMax=4 ") +
         (semRede ? QStringLiteral("--property=IPAddressDeny=any ") : QString()) + QStringLiteral("/bin/true");
}

QString comandoMonitorRemoto(const QString &rc, const QString &log) {
  auto escapar = [](QString s) { return s.replace(u'"', QStringLiteral("\\\"")); };
  return QStringLiteral("if [ -f \"%1\" ]; then printf 'RC:'; cat \"%1\"; fi; printf '\\nOUT:'; tail -c 60000 \"%2\" "
                        "2>/dev/null || true")
      .arg(escapar(rc), escapar(log));
}

QString scriptPararArvoreRemota(qint64 pid) {
  const QStringList linhas = {
      QStringLiteral("kill_tree() {"),
      QStringLiteral("  for child in $(ps -eo pid=,ppid= | awk -v p=\"$1\" '$2 == p {print $1}'); do"),
      QStringLiteral("    kill_tree \"$child\""),
      QStringLiteral("  done"),
      QStringLiteral("  kill -TERM \"$1\" 2>/dev/null || true"),
      QStringLiteral("}"),
      QStringLiteral("kill_tree ") + QString::number(pid),
  };
  return linhas.join(u'\n');
}

std::optional<qint64> lerCodigoDeSaida(const QByteArray &texto) {
  bool ok = false;
  const qint64 v = QString::fromUtf8(texto.left(64)).trimmed().toLongLong(&ok);
  if (!ok || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return v;
}

QString utf8DoFinal(QByteArray bytes) {
  qsizetype i = 0;
  while (i < bytes.size() && i < 4 && (uchar(bytes[i]) & 0xC0) == 0x80) ++i;
  bytes.remove(0, i);
  QStringDecoder d(QStringDecoder::Utf8);
  return QString(d(bytes));
}

LeituraDoMonitorRemoto lerMonitorRemoto(const QByteArray &resposta) {
  LeituraDoMonitorRemoto r;
  const qsizetype corte = resposta.indexOf("\nOUT:");
  const QByteArray antes = corte < 0 ? resposta : resposta.left(corte);
  if (corte >= 0) {
    const QByteArray depois = resposta.mid(corte + 5);
    if (!depois.isEmpty()) r.saida = utf8DoFinal(depois);
  }
  if (antes.startsWith("RC:")) r.codigo = lerCodigoDeSaida(antes.mid(3));
  return r;
}
