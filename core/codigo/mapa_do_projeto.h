#pragma once

#include "data/base/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// One indexed text file of a project.
struct ArquivoIndexado {
  QString caminho;  // relative to the root, "/" as separator
  qint64 tamanho = 0;
  qint64 modificadoEm = 0;  // epoch ms
  QString linguagem;
  QStringList simbolos;
  bool teste = false;
  QStringList importacoes;

  Json toJson() const;
  static std::optional<ArquivoIndexado> fromJson(const Json &j);
  bool operator==(const ArquivoIndexado &) const = default;
};

// The index of one local project, and the map text the model gets for a
// request. Pure: nothing here reads the disk.
struct MapaDoProjeto {
  QString raiz;
  qint64 atualizadoEm = 0;
  QList<ArquivoIndexado> arquivos;                 // sorted by caminho (code units)
  QList<std::pair<QString, qint64>> linguagens;  // in order first met
  QStringList marcadores;
  QStringList dependencias;
  QStringList comandos;
  bool truncado = false;
  QList<std::pair<QString, qint64>> atividadeGit;

  // The stored document ("versao" 1).
  Json toJson() const;
  // Nothing unless it is a version-1 object whose values have the right kinds.
  static std::optional<MapaDoProjeto> fromJson(const Json &j);

  int testes() const;
  QList<ArquivoIndexado> relevantes(const QString &pedido) const;
  QStringList diretoriosRelevantes(const QString &pedido) const;
  QString contextoPara(const QString &pedido) const;
  bool operator==(const MapaDoProjeto &) const = default;
};

// A path as one line of the map text: control characters and bidirectional
// marks are written as escapes, so a hostile file name cannot forge lines.
QString caminhoNumaLinha(const QString &caminho);
