#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The lines of a text: terminators removed, the separator and whether the
// text ended with a line break kept, so the text can be rebuilt.
struct _DocumentoEmLinhas {
  QStringList linhas;
  QString separador = QStringLiteral("\n");
  bool quebraFinal = false;

  static _DocumentoEmLinhas de(const QString &texto);
  QString texto() const;
};

enum class _TipoOp { igual, adicionada, removida };
struct _Op {
  _TipoOp tipo;
  QString texto;
  std::optional<int> grupo;
};

enum class TipoLinhaDoDiff { contexto, adicionada, removida, movidaDe, movidaPara };

struct LinhaDoDiff {
  TipoLinhaDoDiff tipo;
  QString texto;
  std::optional<int> numeroAntes;
  std::optional<int> numeroDepois;
};

struct HunkDoDiff {
  int indice = 0;
  int inicioAntes = 0;
  int inicioDepois = 0;
  QStringList linhasAntes;
  QStringList linhasDepois;
  std::vector<LinhaDoDiff> linhas;
  bool temMovimento = false;
  bool chegaAoFim = false;
  bool quebraFinalAntes = false;

  QString cabecalho() const;
};

// Line diff with moved lines, three lines of context and a compact text form.
struct DiffProfissional {
  std::vector<HunkDoDiff> hunks;
  int adicionadas = 0;
  int removidas = 0;
  int movimentos = 0;

  static DiffProfissional criar(const QString &antes, const QString &depois);
  QString serializar() const;
  // The text with one hunk put back; throws ErroDeEstado with the reason.
  static QString reverter(const QString &atual, const HunkDoDiff &hunk);

  // Exposed for the tests.
  static std::vector<_Op> _calcularOperacoes(const QStringList &a, const QStringList &b);
  static void _marcarMovimentos(std::vector<_Op> &ops);
};

bool _listasIguais(const QStringList &a, const QStringList &b);
