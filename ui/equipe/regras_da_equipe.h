#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

// The team screens' rules, as pure functions.
namespace regras_equipe {

// The colour of a person's, room's or team's id: h = h * 31 + c over the
// UTF-16 units (32 bits), its lower 31 bits modulo 8 into the palette.
QColor corDe(const QString &semente);

QString rotuloDoPapel(const QString &papel);  // translated
QString rotuloDaAcao(const QString &acao);    // translated; an unknown code as it is

// The member menu's values, in order, for the caller's role on a row.
QStringList menuDoMembro(const QString &meuPapel, const QString &papelDoAlvo, bool bloqueado);

// The header's summary line.
QString resumoDaEquipe(qint64 membros, int online, const QString &papel);

// The cap typed in its dialog: a whole number from 0 up, or nothing.
std::optional<qint64> tetoDigitado(const QString &texto);

} // namespace regras_equipe
