/*
 * Holds the data passed between suggesting and accepting: a list of entries and the stretch of
 * text an accepted one replaces. The caller keeps the menu from `sugerir` and hands it to
 * `aplicar` with the chosen entry.
 */
#pragma once

#include "core/codigo/comandos_salvos.h"
#include "core/codigo/mapa_do_projeto.h"

#include <QList>
#include <QString>
#include <utility>

enum class TipoSugestao { comando, arquivo, simbolo };

struct SugestaoDoCompositor {
  TipoSugestao tipo = TipoSugestao::comando;
  QString rotulo;
  // For a symbol this is "@" and its file's path, while `rotulo` holds the symbol's name.
  QString insercao;
  QString detalhe;
  bool operator==(const SugestaoDoCompositor &) const = default;
};

struct MenuDoCompositor {
  QList<SugestaoDoCompositor> sugestoes;
  // The range is half-open: `fim` is the cursor, and the character there stays.
  qsizetype inicio = 0;
  qsizetype fim = 0;
  bool temSugestao() const { return !sugestoes.isEmpty(); }
};

// The composer's "/" and "@" shortcuts, as pure functions.
namespace AtalhosDoCompositor {
QString expandir(const QString &texto, const QList<ComandoSalvo> &itens);
MenuDoCompositor sugerir(const QList<ComandoSalvo> &itens, qsizetype cursor, const MapaDoProjeto *mapa,
                         const QString &texto);
std::pair<QString, qsizetype> aplicar(const QString &texto, const MenuDoCompositor &menu,
                                      const SugestaoDoCompositor &escolha);
}  // namespace AtalhosDoCompositor
