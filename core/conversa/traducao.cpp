#include "core/conversa/traducao.h"

QString traduzir(const QString &texto) { return texto; }
