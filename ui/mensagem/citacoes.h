#pragma once

#include "data/registros/web_source.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>

// Numbered citations of an answer that searched the web, the typed
// bibliography models append, and the labels of the sources.
namespace citacoes {

// The text with "[n]" markers outside code turned into markdown links to the
// n-th source.
QString markdownComCitacoesInline(const QString &texto, const QList<WebSource> &fontes);

struct BibliografiaTextual {
  QList<WebSource> fontes;
  QString corpo;
};
// A final section of markdown links under a "Fontes:" heading, taken out of
// the text; anything else in the section keeps it in.
BibliografiaTextual separarBibliografiaTextual(const QString &texto);

// The text without a final bibliography that only repeats the sources.
QString textoSemBibliografiaDuplicada(const QString &texto, const QList<WebSource> &fontes);

QString rotuloDaFonteInline(const WebSource &fonte, int n);
QString rotuloCurtoDaFonte(const QString &rotulo);
QString hostDaFonte(const QString &link);

// The citation number a link of the answer stands for (its label "n" or
// "[n]" and its target the n-th source's address), or 0.
int citacaoDoLink(const QString &rotulo, const QString &alvo, const QList<WebSource> &fontes);

// One source as the chips, cards and strip read it: "n", "total", "titulo",
// "link", "site", "host", "rotulo" (in full), "rotuloCurto", "segunda" (date
// or snippet), "imagem" (an http(s) picture or empty), "web" (opens), and
// the source's own fields, which `fonteDoMapa` reads back.
QVariantMap mapaDaFonte(const WebSource &f, int n, int total);
QVariantList mapasDasFontes(const QList<WebSource> &fontes);
WebSource fonteDoMapa(const QVariantMap &m);

// Width of one card of the source strip, from the width the row has.
double larguraDoCartaoDeFonte(double largura, bool pequeno);

} // namespace citacoes
