#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// File icons and colours, path breadcrumbs, and the tab-separated text of an
// answer's table.
namespace icones {

struct TipoDeArquivoVisual {
  QString icone;   // the Material icon's name
  QString glifo;   // what stands for it on screen
  std::optional<QColor> cor;
  // Its own colour, else the scheme's muted text colour.
  QColor corNo(const QColor &textoSecundario) const { return cor.value_or(textoSecundario); }
  bool operator==(const TipoDeArquivoVisual &) const = default;
};

TipoDeArquivoVisual visualDoArquivo(const QString &nome, bool pasta = false);

// The icon of the program's set that draws a file of that kind; a kind the
// set has no picture for is a plain document.
QString iconeDoConjunto(const TipoDeArquivoVisual &tipo);

struct SegmentoDeCaminho {
  QString rotulo;
  QString caminho;
  bool pasta = false;
  bool operator==(const SegmentoDeCaminho &) const = default;
};

// The named segments of a Windows or POSIX path, under a root when given.
QList<SegmentoDeCaminho> segmentosDoCaminho(const QString &caminho, const QString &nomeDaRaiz = {},
                                            const QString &raiz = {});

// The rows joined with "\n", the cells with "\t", each cell trimmed and its
// tabs and line breaks made one space.
QString textoTabuladoDaTabela(const QList<QStringList> &linhas);

} // namespace icones
