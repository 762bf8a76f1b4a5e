#pragma once

#include <QString>
#include <optional>

// Whether a fenced block's info text marks text meant to be reused word for
// word (the message view shows it editable): its first word is text, txt,
// plaintext, prose, mensagem or email, in any case.
bool linguagemDeTextoEditavel(const QString &info);

// The text with the content of one fenced plain-text block replaced: the
// `posicao`-th (from 0) of the editable blocks whose content is `antigo`
// (line ends aside). The new
// content takes the block's own line ends. None when there is no such block.
std::optional<QString> substituirBlocoDeTextoEditavel(const QString &antigo, const QString &texto,
                                                      const QString &novo, int posicao);
