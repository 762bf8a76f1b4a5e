#pragma once

#include "data/base/json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <vector>

struct AlvoLocal {
  QString baseUrl;
  QString nome;
  QString presetId;
  QString rota;
};

struct ProvedorLocalEncontrado {
  QString presetId;
  QString nome;
  QString baseUrl;
  QStringList modelos;
  bool operator==(const ProvedorLocalEncontrado &) const = default;
};

// Asks the local model servers on their usual loopback ports, all at once,
// whether they run and what they serve. Tests pass their own targets.
class ProvedoresLocais {
public:
  static std::vector<AlvoLocal> alvosPadrao();

  explicit ProvedoresLocais(std::vector<AlvoLocal> alvos = alvosPadrao(),
                            std::chrono::milliseconds limite = std::chrono::milliseconds{850});

  // Never fails; only the servers that answered, in the targets' order.
  QCoro::Task<std::vector<ProvedorLocalEncontrado>> detectar(std::optional<QString> somente = std::nullopt);

  QCoro::Task<std::optional<ProvedorLocalEncontrado>> _consultarAlvo(AlvoLocal alvo);
  static QCoro::Task<std::optional<Json>> _consultar(QString endereco, std::chrono::milliseconds limite);

private:
  std::vector<AlvoLocal> _alvos;
  std::chrono::milliseconds _limite;
};
