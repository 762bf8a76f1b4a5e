#pragma once

#include "core/codigo/mapa_do_projeto.h"
#include "core/terminal/leitura_da_saida.h"
#include "data/base/json.h"

#include <QList>
#include <QString>
#include <optional>

// What the project panel reads of a language server's diagnostics, a
// coverage report, a test run and the project index. Pure.

QList<ProblemaCodigo> problemasDoLsp(const Json &diagnosticos, const QString &caminho);

struct CoberturaArquivo {
  QString arquivo;
  qint64 encontradas = 0;
  qint64 cobertas = 0;
  bool operator==(const CoberturaArquivo &) const = default;
};

struct LeitorLcov {
  // One record per "SF:" closed by "end_of_record", in report order.
  static QList<CoberturaArquivo> analisar(const QString &texto);
};

// A run passed: it ended with 0 and either says so or failed nothing.
bool execucaoDeTestesOk(const QString &saida, std::optional<qint64> codigoSaida, const ResumoTestes &resumo);

struct ItemBuscaRapida {
  ArquivoIndexado arquivo;
  QString rotulo;
  int pontuacao = 0;
};

struct BuscaRapidaProjeto {
  static constexpr int maximo = 40;
  // By file name, path and symbol, best first, ties by path.
  static QList<ItemBuscaRapida> buscar(const MapaDoProjeto &mapa, const QString &texto);
};
