#pragma once

#include <QString>
#include <optional>

// The text with the content of one fenced plain-text block replaced: the
// `posicao`-th (from 0) of the blocks tagged text, txt, plaintext, prose,
// mensagem or email whose content is `antigo` (line ends aside). The new
// content takes the block's own line ends. None when there is no such block.
std::optional<QString> substituirBlocoDeTextoEditavel(const QString &antigo, const QString &texto,
                                                      const QString &novo, int posicao);
