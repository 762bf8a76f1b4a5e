#pragma once

#include "llm/raciocinio.h"

#include <QString>
#include <chrono>
#include <optional>

// The ceilings of one tool loop.
struct TetosFerramenta {
  int voltas = 0;
  int recuperacoes = 0;
  int semProgresso = 0;
  std::chrono::milliseconds duracao{0};

  QString toString() const;
  bool operator==(const TetosFerramenta &) const = default;
};

// Small local models loop more and run slower, hence their own set.
TetosFerramenta tetosPara(const QString &baseUrl, std::optional<std::chrono::milliseconds> duracao,
                          ModoDeUso modo, std::optional<int> voltas);

// Whether an address points to this machine or a private network.
bool enderecoLocal(const QString &endereco);
