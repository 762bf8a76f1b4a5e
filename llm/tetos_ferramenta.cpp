#include "llm/tetos_ferramenta.h"

#include <QUrl>

using namespace std::chrono_literals;

QString TetosFerramenta::toString() const {
  // Hours:minutes:seconds.microseconds, the usual text of a duration here.
  const qint64 us = duracao.count() * 1000;
  const qint64 s = us / 1000000;
  const QString d = QStringLiteral("%1:%2:%3.%4")
                        .arg(s / 3600)
                        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
                        .arg(s % 60, 2, 10, QLatin1Char('0'))
                        .arg(us % 1000000, 6, 10, QLatin1Char('0'));
  return QStringLiteral("TetosFerramenta(voltas: %1, recuperacoes: %2, semProgresso: %3, duracao: %4)")
      .arg(voltas)
      .arg(recuperacoes)
      .arg(semProgresso)
      .arg(d);
}

bool enderecoLocal(const QString &endereco) {
  const QString t = endereco.trimmed().toLower();
  if (t.isEmpty()) return false;
  const QUrl url(t);
  const QString host = url.isValid() ? url.host().toLower() : QString();
  if (host.isEmpty()) return false;
  if (host == QLatin1String("localhost") || host == QLatin1String("0.0.0.0") || host == QLatin1String("::1") ||
      host == QLatin1String("host.docker.internal"))
    return true;
  for (const char *p : {"127.", "10.", "192.168.", "fc", "fd"})
    if (host.startsWith(QLatin1String(p))) return true;
  const QStringList partes = host.split(u'.');
  if (partes.size() == 4 && partes[0] == QLatin1String("172")) {
    bool ok = false;
    const int segundo = partes[1].toInt(&ok);
    if (ok && segundo >= 16 && segundo <= 31) return true;
  }
  return false;
}

TetosFerramenta tetosPara(const QString &baseUrl, std::optional<std::chrono::milliseconds> duracao,
                          ModoDeUso modo, std::optional<int> voltas) {
  TetosFerramenta base;
  if (enderecoLocal(baseUrl)) base = {8, 0, 4, 480s};
  else if (modo == ModoDeUso::code) base = {200, 0, 8, 2700s};
  else base = {60, 0, 6, 900s};
  if (!duracao && !voltas) return base;
  TetosFerramenta t = base;
  t.voltas = voltas && *voltas >= 1 ? *voltas : base.voltas;
  t.duracao = duracao && duracao->count() > 0 ? *duracao : base.duracao;
  t.recuperacoes = 0;
  return t;
}
