#pragma once

#include "data/preferencias/store.h"  // TomPersonalidade, tomPersonalidadeDe

#include <QList>
#include <QString>

// The tone of every answer: four ready tones or the person's own text. The
// store keeps the choice; this unit turns it into the instruction that opens
// every system prompt.

// Portuguese source texts; screens pass them through the translation.
QString rotuloDaPersonalidade(TomPersonalidade t);
QString descricaoDaPersonalidade(TomPersonalidade t);
// "TomPersonalidade." followed by the name.
QString diagnosticoDaPersonalidade(TomPersonalidade t);
// Every tone, in the order the page lists them.
const QList<TomPersonalidade> &tonsDaPersonalidade();

// The ready tone's text, or the custom text (the conversational template
// when blank), then the closing text; never ends with a line break.
QString promptDaPersonalidade(TomPersonalidade tom, const QString &personalizado);
// The text with the instruction as one more bullet, once.
QString acrescentarInstrucao(const QString &texto, const QString &instrucao);

extern const QString kFechoDaPersonalidade;

// A behaviour shortcut of the personality page (Portuguese source texts).
struct AtalhoDePersonalidade {
  QString rotulo;
  QString instrucao;
};
const QList<AtalhoDePersonalidade> &atalhosDePersonalidade();
