#pragma once

// Whether a model fits on this computer, and how: the rules of the fit
// verdict as pure functions of a model's figures and the hardware
// profile. Sizes are bytes; "GB" in texts means 2^30 bytes, written by `gb`.

#include "ia_local/analisador_do_computador.h"

#include <QString>
#include <optional>
#include <span>

// A lower value is better.
enum class Selo { liso, lento, naoCabe };

struct Quantizacao {
  const char *tag;
  double bitsPorPeso;
};
// In the order that settles ties between tags of one length.
std::span<const Quantizacao> tabelaDeQuantizacao();
// Bits per weight of a name's tag; 4.85 for a name without one.
double bitsPorPesoDoNome(const QString &nome);

struct FichaDoModelo {
  // The weights on disk, all parts of a split model.
  qint64 bytes = 0;
  std::optional<double> parametrosB;
  std::optional<int> camadas;
  std::optional<qint64> kvBytesPorToken;
  // Only its quantisation tag is used.
  QString nome;

  // The known value when above 0, else estimated from the size and the tag.
  double parametrosEstimados() const;
  int camadasEstimadas() const;
  qint64 kvPorTokenEstimado() const;
  // The longest tag of the table in the name (case ignored), the earlier
  // one on a tie.
  static std::optional<QString> quantizacaoDoNome(const QString &nome);
};

struct Veredito {
  Selo selo = Selo::naoCabe;
  // 999: all of them; 0: none.
  int camadasNaGpu = 0;
  QString explicacao;
  QString sugestao;
  // "Roda liso", "Roda lento" or "Não cabe", translated.
  QString rotulo() const;
  bool operator==(const Veredito &) const = default;
};
QString rotuloDoSelo(Selo s);

// Kept for the operating system and other programs.
qint64 reservaDoSistema(qint64 ramTotal);
// What the AI may use of an Apple Silicon Mac's memory; negative for very
// small memories.
qint64 orcamentoMetal(qint64 ramTotal);
// Gigabytes with one decimal below 10, none from 10 up: 0 is "0.0",
// 536870912 "0.5", 10 GiB "10".
QString gb(qint64 bytes);

Veredito avaliarCabimento(const FichaDoModelo &modelo, const PerfilDoComputador &perfil, int contexto,
                          bool sugerir = true);
// What would make it fit better, given the badge just reached; empty for none.
QString _sugestao(const FichaDoModelo &modelo, const PerfilDoComputador &perfil, int contexto, Selo selo);
