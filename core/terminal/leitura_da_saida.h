#pragma once

// Readers of terminal output: problems a compiler or linter printed, test
// counts, and the file reference under a tapped column.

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
};

struct ResumoTestes {
  int passaram = 0;
  int falharam = 0;
  int ignorados = 0;
  bool ok() const { return falharam < 1 && passaram > 0; }
};

struct ReferenciaDeArquivo {
  QString caminho;
  int linha = 1;
};

QString semSequenciasAnsi(const QString &texto);

struct ProblemMatcherVexora {
  static QList<ProblemaCodigo> analisar(const QString &texto);
};

struct LeitorResultadoTestes {
  // Commas are removed before reading ("1,024 passed").
  static ResumoTestes analisar(const QString &texto);
};

std::optional<ReferenciaDeArquivo> referenciaDeTerminal(const QString &linha, int coluna);

// The panel's reading of recent output: the problems, and the tests when a
// count is at least 1.
struct LeituraDaSaida {
  QList<ProblemaCodigo> problemas;
  std::optional<ResumoTestes> testes;
};
LeituraDaSaida lerSaidaDoTerminal(const QString &texto);
