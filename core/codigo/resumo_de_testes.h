#pragma once

// Short summaries of what six test runners printed (Dart/Flutter, Jest or
// Vitest, PHPUnit, pytest, `go test`, `cargo test`): the totals and each
// failing test with its file and line, put before the full output the
// agent's validation hands to the model. Text only: no files, no processes.

#include <QString>
#include <QStringList>
#include <optional>

struct ResumoDeTestes {
  QString executor;
  // Absent when the runner's output did not report it; never shown as 0.
  std::optional<qint64> passaram;
  std::optional<qint64> falharam;
  std::optional<qint64> pulados;
  // "name (path:line)" or the bare name, in order of first appearance.
  QStringList falhas;

  // The summary block of one output; `rotulo` is the command that printed it.
  QString bloco(const std::optional<QString> &rotulo = std::nullopt) const;
};

// The outputs of the commands that ran, in order (each "$ command\n" and
// its output), with one block per recognised output before the full text;
// paths under `raiz` become relative. Output no runner recognises passes
// unchanged. Never fails. An output handed over whole (moved in) takes the
// summary in its own buffer, without a copy of itself.
QString saidaComResumoDeTestes(QStringList saidas, const QString &raiz);

// One output's summary, or none when no runner is recognised.
std::optional<ResumoDeTestes> resumirSaidaDeTestes(const QString &saida);

namespace resumo_de_testes {
// Lines longer than this are matched on their start only: a pathological
// line (a minified bundle, a megabyte of progress dots) costs no more than
// an ordinary one.
inline constexpr qsizetype kLinhaMaxima = 4096;
// One line without its trailing white space, and its first characters
// (zero past its end) held apart: the parsers read every line's start, and
// reading it from here spares them the text's memory.
struct Linha {
  QStringView texto;
  char16_t cabeca[8];
  operator QStringView() const { return texto; }
};
// The output without terminal colour codes, and its lines.
struct Linhas {
  QString texto;
  QList<Linha> linhas;
};
Linhas _linhas(const QString &saida);
}  // namespace resumo_de_testes
