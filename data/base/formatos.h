#pragma once

#include "data/base/falha_lida.h"

#include <QDateTime>
#include <QString>
#include <QCoroTask>
#include <functional>
#include <optional>
#include <variant>

// Numbers, money and dates as the display language writes them ("pt", "en",
// "es", "ja"; any other code reads as "pt").
QString formatarNumero(double valor, int casas = 0,
                       const std::optional<QString> &codigoIdioma = std::nullopt);
QString formatarDinheiro(qint64 centavos, const QString &moeda = QStringLiteral("BRL"));
// Uses the date's own fields: callers pass local time.
QString formatarData(const QDateTime &quando, bool incluirAno, bool incluirHora = false);
QString formatarDataEpoch(qint64 segundos, bool incluirAno = true, bool incluirHora = false,
                          const QString &vazio = QStringLiteral("—"));

// An integer or a real number, as typed.
using NumeroLocalizado = std::variant<qint64, double>;
std::optional<NumeroLocalizado> parsearNumeroLocalizado(const QString &texto);

namespace formatos {
QString codigo(const std::optional<QString> &codigoIdioma = std::nullopt);
QString separadorDecimal(const QString &codigo);
QString separadorMilhar(const QString &codigo);
} // namespace formatos

// Whether a failure was the network's.
bool falhaDeRede(const FalhaLida &erro);
bool falhaDeRede(const std::exception_ptr &erro);

// The translated sentence a person sees when synchronisation failed.
QString textoDaFalhaDeSync(const FalhaLida &erro);
QString textoDaFalhaDeSync(const std::exception_ptr &erro);

// Cancels a stream subscription (an empty function is none); an error of
// the cancellation is printed, never thrown.
QCoro::Task<void> cancelarEmSilencio(std::function<QCoro::Task<void>()> cancelar);
