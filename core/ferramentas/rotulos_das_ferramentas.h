#pragma once

#include <QString>

// The words a person reads for a tool: the catalogue's tools and the image
// tool by their label in the display language; any other name (an MCP
// server's tool) as it is.
QString rotuloDaFerramenta(const QString &nome);
