#pragma once

// Small pure rules of the account screens: they read only what they are
// given, so the screens and their tests share one version.

#include "data/base/json.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace regras_da_conta {

// A failed recovery send or confirm: the sentence after the service's
// "message:", up to its first comma; the generic sentence without one.
QString humano(const QString &falha);

// A moment in epoch ms against `agoraMs`: "nunca", "agora", "há N min",
// "há N h", else DD/MM HH:mm in local time.
QString quando(qint64 ms, qint64 agoraMs);

// The access key as its card shows it: keys of 24 characters or more keep
// their first 7 and last 4 around 12 bullets; shorter ones of 12 or more
// only their last 4; under 12, bullets only.
QString mascararChave(const QString &chave);

// A usage bar: the fraction filled, the whole percentage (halves away from
// zero) and whether it warns (80 % or more).
struct Barra {
  double fracao = 0;
  int porcento = 0;
  bool aviso = false;
};
Barra barra(qint64 limite, qint64 usado);

// "5min" or "1h 5min" from "segundos_online".
QString tempoOnline(const Json &segundos);
// The first 3 "modelos" and 4 "linguagens" of the activity: entries that are
// not maps count but give nothing.
QStringList modelosUsados(const Json &atividade);
QStringList linguagensUsadas(const Json &atividade);

// A movement of the credit statement: its title (the model's label through
// `rotulo`), whether it is a credit, its amount and when.
struct Movimento {
  QString titulo;
  bool credito = false;
  qint64 centavos = 0;
  qint64 quandoSegundos = 0;
};
Movimento movimento(const Json &m, const std::function<QString(const QString &)> &rotulo);
// "saldo_centavos" as a whole number, 0 when absent or not a number.
qint64 saldo(const Json &resposta);
// DD/MM HH:mm of a moment in seconds, local time.
QString diaEHora(qint64 segundos);

QString subtituloDosAparelhos(std::optional<qint64> aparelhos);

// A count of the service's account answer held within what a screen shows.
qint64 contagem(const Json &v);

// A failure's text without its leading "Exception: ".
QString semExcecao(QString texto);

// Whether a consent address may open in the browser: https, or http on the
// loopback.
bool enderecoDeConsentimentoSeguro(const QString &endereco);

} // namespace regras_da_conta
