#pragma once

#include "data/base/json.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// Word and PowerPoint files written and edited for the agent's tools: pure operations from
// texts and bytes to the bytes of a whole package. Every failure is a
// `FalhaDeFormato`; edits leave every part they do not touch byte for byte.
class DocumentosOffice {
public:
  static QByteArray criarWord(const QString &conteudo, const QString &titulo);
  static QByteArray editarWord(const QByteArray &original, const Json &substituicoes, const QString &acrescentar);
  static QByteArray criarPowerPoint(const Json &slides, const QString &titulo);
  static QByteArray editarPowerPoint(const QByteArray &original, const Json &substituicoes);

  // The five predefined entities undone, one level.
  static QString _desxml(const QString &texto);
  // Characters XML 1.0 cannot hold dropped, the five entities escaped.
  static QString _xml(const QString &texto);
  // Paragraphs from plain text with "#", "##", "###" and "-" prefixes.
  static QString _blocosWord(const QString &texto);
  // The one occurrence of `antigo` in the part's paragraphs replaced.
  static QString _substituirUnicoEmParagrafos(const QString &xml, const QString &antigo, const QString &novo,
                                              bool apresentacao = false);
};

// A package written from (entry, text) pairs in order, each Deflate-compressed.
QByteArray zipDeTextos(const std::vector<std::pair<QString, QByteArray>> &entradas);
