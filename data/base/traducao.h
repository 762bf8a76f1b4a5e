#pragma once

#include <QString>
#include <functional>

// The display language as the layers below the shell see it. The translation
// lookup installs both hooks when it starts; until then texts stay in
// Portuguese.
namespace traducao {

extern std::function<QString()> codigoAtual;
extern std::function<QString(const QString &)> texto;

// The current display language code, "pt" when unset.
QString codigo();
// The source text in the display language.
QString traduzir(const QString &fonte);
// A count and its noun in agreement: "1 arquivo", "0 arquivos", "3 arquivos",
// "1.200 arquivos" (each noun translated, the number as the language writes it).
QString contagem(qint64 n, const QString &um, const QString &varios);

} // namespace traducao
