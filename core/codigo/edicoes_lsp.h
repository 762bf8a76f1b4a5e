#pragma once

// A rename answer (a workspace edit) turned into the new whole text of each
// document it touches, every document checked to be a local file inside the
// project. Nothing is written here.

#include "core/codigo/protocolo_lsp.h"

#include <QList>
#include <utility>

// The edits of a workspace edit by document URI, in the order first met
// ("documentChanges" replaces "changes" for one document).
QList<std::pair<QString, QList<Json>>> edicoesPorDocumento(const Json &resultado);

QList<EdicaoLsp> materializarEdicoes(const QString &raiz, const Json &resultado);
QString aplicarEdicoes(const QString &texto, const QList<Json> &edicoes);
// The UTF-16 offset of an LSP position in `texto`.
qsizetype _offset(const QString &texto, const Json &posicao);
