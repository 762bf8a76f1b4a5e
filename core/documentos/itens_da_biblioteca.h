#pragma once

#include "data/registros/biblioteca.h"

#include <QList>
#include <QString>
#include <optional>

// The kinds, origins and filters of the library's items: pure rules over
// `ItemDaBiblioteca`, as the library screen and its viewer read them.

enum class TipoDoArquivo { imagem, video, documento, codigo, modelo3d, audio, outro };
// The origin choice of the screen's filter.
enum class OrigemDoFiltro { todas, geradas, enviadas, recebidas };

// "imagem", "video", … and back; none for an unknown name.
QString nomeDoTipo(TipoDoArquivo t);
std::optional<TipoDoArquivo> tipoDeNome(const QString &nome);
QString nomeDaOrigemDoFiltro(OrigemDoFiltro o);
std::optional<OrigemDoFiltro> origemDoFiltroDeNome(const QString &nome);

// The kind of a file by its name's extension, else by its MIME type.
TipoDoArquivo tipoDoArquivo(const QString &nomeOuCaminho, const QString &mime);
// By the name (the path when the name is blank) or by a raster MIME type.
bool ehImagemRaster(const ItemDaBiblioteca &item);
TipoDoArquivo tipoDoItem(const ItemDaBiblioteca &item);

// Kinds (empty: every kind) and origin; `outro` passes with `documento`.
struct FiltroDaBiblioteca {
  QList<TipoDoArquivo> tipos{};
  OrigemDoFiltro origem = OrigemDoFiltro::todas;

  FiltroDaBiblioteca copiar(std::optional<QList<TipoDoArquivo>> novosTipos,
                            std::optional<OrigemDoFiltro> novaOrigem = std::nullopt) const;
  bool vazio() const { return tipos.isEmpty() && origem == OrigemDoFiltro::todas; }
  bool aceita(const ItemDaBiblioteca &item) const;
  bool operator==(const FiltroDaBiblioteca &) const = default;
};

// What the database query understands of an origin choice: generated and
// received items only come from assistant messages.
FiltroBiblioteca restricaoDaOrigem(OrigemDoFiltro o);

// Whether the file at `caminho`, its links resolved, lies inside `pasta`
// (also resolved). A missing file or folder answers false.
bool dentroDaPasta(const QString &caminho, const QString &pasta);
