#pragma once

#include "core/documentos/itens_da_biblioteca.h"
#include "data/base/json.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// How the library screen words and draws its items: labels, icons and
// colours of kinds and origins, titles, dates, sizes, the actions an item
// offers, the periods of the date chip and the storage gauge. Pure rules;
// texts are the Portuguese sources, translated by the screen.
namespace biblioteca {

// The actions on an item, in the order menus and the viewer show them.
enum class AcaoImagem { abrir, localizar, baixar, compartilhar, adicionarNuvem, removerNuvem, excluir };
QString nomeDaAcao(AcaoImagem a);
std::optional<AcaoImagem> acaoDeNome(const QString &nome);
// "Abrir" first; a generated video without its file offers only
// "Localizar na conversa" besides it.
// Without the account's cloud, no cloud action.
QList<AcaoImagem> acoesDe(const ItemDaBiblioteca &item, bool comNuvem = true);
QString rotuloDaAcao(AcaoImagem a);
// The icon's name in the program's icon set.
QString iconeDaAcao(AcaoImagem a);
// The full-screen viewer's short labels.
QString rotuloCurtoDaAcao(AcaoImagem a);

QString rotuloDoTipo(TipoDoArquivo t);
// A document's icon follows its name's extension (no name: the page).
QString iconeDoTipo(TipoDoArquivo t, const QString &nome = {});
// "#RRGGBB", or "primaria" / "variante" for the theme's own colours.
QString corDoTipo(TipoDoArquivo t);
QString rotuloDaOrigem(OrigemImagem o);
QString iconeDaOrigem(OrigemImagem o);

// Images and generated videos by their conversation, other files by name.
QString tituloDoItem(const ItemDaBiblioteca &item);
// "05/03/2025 · 09:07", local time.
QString quando(qint64 ms);
// "1.4 MB", "150 MB", "3.0 GB", "2 KB", "512 B".
QString bytes(qint64 n);

enum class Periodo { todas, hoje, seteDias, trintaDias, personalizado };
QString nomeDoPeriodo(Periodo p);
std::optional<Periodo> periodoDeNome(const QString &nome);
QString rotuloDoPeriodo(Periodo p);
struct Intervalo {
  std::optional<qint64> inicio;
  std::optional<qint64> fimExclusivo;
  bool operator==(const Intervalo &) const = default;
};
// The fixed periods from today's local midnight.
Intervalo intervaloDo(Periodo p, const QDate &hoje);
// From the first day's local midnight to the day after the last one.
Intervalo intervaloEntre(const QDate &primeiro, const QDate &ultimo);

// The compact storage gauge of the header.
struct Medidor {
  bool visivel = false;
  bool nuvem = false;   // cloud icon, else the phone
  QString texto;        // already worded, sizes included
  QString dica;
  bool barra = false;
  double fracao = 0;
  bool alerta = false;  // 95 % or more
};
Medidor medidorDoArmazenamento(const Json &armazenamento, bool soNesteAparelho);

} // namespace biblioteca
