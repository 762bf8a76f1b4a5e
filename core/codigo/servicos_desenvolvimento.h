#pragma once

// What developer tools print, made into small records for the project panel
// and the terminal: problems from language-server diagnostics and from
// compiler or linter output, line coverage from an lcov report, the counts
// of a test run, a ranked quick search over the project map, and the file a
// click in the terminal points at. Pure computation over values handed in.

#include "core/codigo/mapa_do_projeto.h"
#include "data/base/json.h"

#include <QList>
#include <QString>
#include <optional>

enum class SeveridadeProblema { erro, aviso, informacao };

struct ProblemaCodigo {
  QString caminho;
  int linha = 1;
  int coluna = 1;
  QString mensagem;
  SeveridadeProblema severidade = SeveridadeProblema::erro;
  QString codigo;
  bool operator==(const ProblemaCodigo &) const = default;
};
// Its texts and numbers move as bytes: a list of hundreds of thousands grows
// without moving each one.
Q_DECLARE_TYPEINFO(ProblemaCodigo, Q_RELOCATABLE_TYPE);

struct CoberturaArquivo {
  QString arquivo;
  qint64 linhasTotais = 0;
  qint64 linhasCobertas = 0;
  bool operator==(const CoberturaArquivo &) const = default;
};

struct ResumoTestes {
  qint64 passaram = 0;
  qint64 falharam = 0;
  qint64 ignorados = 0;
  bool sucesso = false;
  bool operator==(const ResumoTestes &) const = default;
};

struct ItemBuscaRapida {
  ArquivoIndexado arquivo;
  QString rotulo;
  int pontuacao = 0;
};

struct ReferenciaArquivoTerminal {
  QString caminho;
  int linha = 1;
  bool operator==(const ReferenciaArquivoTerminal &) const = default;
};

QList<ProblemaCodigo> problemasDoLsp(const Json &diagnosticos, const QString &caminho);

struct ProblemMatcherVexora {
  // "note" and "remark" lines (GCC, Clang and ShellCheck print them under
  // most findings) are information, not errors.
  static QList<ProblemaCodigo> analisar(const QString &saida);
};

struct LeitorLcov {
  // A count that is not a whole number from 0 up (1e30, -3, a word) reads 0.
  static QList<CoberturaArquivo> analisar(const QString &relatorio);
  // The project's line coverage in percent (hits counted at most up to the
  // lines found), or none when no line was found.
  static std::optional<double> percentual(const QList<CoberturaArquivo> &arquivos);
  // Reports past this size are not read (the panel shows no coverage).
  static constexpr qint64 kTamanhoMaximo = 5242880;
};

struct LeitorResultadoTestes {
  static ResumoTestes analisar(const QString &saida, std::optional<int> codigoSaida = std::nullopt);
};

struct BuscaRapidaProjeto {
  static QList<ItemBuscaRapida> buscar(const MapaDoProjeto &mapa, const QString &busca);
};

std::optional<ReferenciaArquivoTerminal> referenciaDeTerminal(const QString &linha, int coluna);
