/*
 * Estimates the memory a model needs from its weights, its context cache and a fixed overhead,
 * then compares that with what the computer can give and turns the result into a badge, a GPU
 * layer count and a translated explanation. Figures missing from the model are estimated in a
 * chain: the name's tag gives bits per weight, these give the parameter count, and that gives
 * layers and cache size. Apple Silicon is judged against one shared memory budget, other machines
 * against video memory plus system memory. When a suggestion is wanted, the same evaluation runs
 * again on a smaller context or a more compact variant.
 */
#include "ia_local/cabimento.h"

#include "data/base/numeros.h"
#include "data/base/traducao.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr qint64 mib = 1048576;
constexpr qint64 gib = 1073741824;
constexpr int todasAsCamadas = 999;

// Tags must be upper case, since names are upper-cased before the search. The array size must
// equal the number of rows: a surplus row would carry a null tag into strlen.
constexpr std::array<Quantizacao, 15> tabela{{
    {"Q2_K", 3.0},
    {"Q3_K_S", 3.5},
    {"Q3_K_M", 3.9},
    {"Q3_K_L", 4.3},
    {"IQ4_XS", 4.3},
    {"Q4_0", 4.5},
    {"MXFP4", 4.3},
    {"Q4_K_S", 4.6},
    {"Q4_K_M", 4.85},
    {"Q5_K_S", 5.5},
    {"Q5_K_M", 5.7},
    {"Q6_K", 6.6},
    {"Q8_0", 8.5},
    {"BF16", 16.0},
    {"F16", 16.0},
}};

constexpr double bitsSemTag = 4.85;

// The translated template with its placeholders filled in order; a value
// (a card's name) is never searched for the next placeholder.
QString frase(const char *modelo, std::initializer_list<std::pair<const char *, QString>> valores) {
  QString t = traducao::traduzir(QString::fromUtf8(modelo));
  qsizetype depois = 0;
  for (const auto &[marca, valor] : valores) {
    const QLatin1String m(marca);
    // The search resumes after the last inserted value, so a translation must keep the
    // placeholders in the order the caller lists them; one that is not found is skipped.
    const qsizetype i = t.indexOf(m, depois);
    if (i < 0) continue;
    t.replace(i, m.size(), valor);
    depois = i + valor.size();
  }
  return t;
}

} // namespace

std::span<const Quantizacao> tabelaDeQuantizacao() { return tabela; }

std::optional<QString> FichaDoModelo::quantizacaoDoNome(const QString &nome) {
  const QString maiusculo = nome.toUpper();
  const Quantizacao *melhor = nullptr;
  // The longest match matters because tags can contain each other: a name with "bf16" matches both
  // BF16 and F16, and BF16 wins.
  for (const Quantizacao &q : tabela)
    if (maiusculo.contains(QLatin1String(q.tag)) && (!melhor || std::strlen(q.tag) > std::strlen(melhor->tag)))
      melhor = &q;
  if (!melhor) return std::nullopt;
  return QString::fromLatin1(melhor->tag);
}

double bitsPorPesoDoNome(const QString &nome) {
  const std::optional<QString> tag = FichaDoModelo::quantizacaoDoNome(nome);
  if (!tag) return bitsSemTag;
  for (const Quantizacao &q : tabela)
    if (*tag == QLatin1String(q.tag)) return q.bitsPorPeso;
  return bitsSemTag;
}

// In billions: 4,850,000,000 bytes tagged Q4_K_M give 4.85e9 * 8 / 4.85 / 1e9 = 8.
double FichaDoModelo::parametrosEstimados() const {
  if (parametrosB && *parametrosB > 0) return *parametrosB;
  return double(bytes) * 8.0 / bitsPorPesoDoNome(nome) / 1e9;
}

// Upper bounds are inclusive: an estimate of 10 gives 36 layers, anything just above it 48.
int FichaDoModelo::camadasEstimadas() const {
  if (camadas && *camadas > 0) return *camadas;
  const double p = parametrosEstimados();
  if (p <= 1) return 24;
  if (p <= 2.5) return 28;
  if (p <= 10) return 36;
  if (p <= 16) return 48;
  if (p <= 40) return 64;
  return 80;
}

// With no known figures, a model of 8 billion parameters gets 36 * 2 * 1024 * 2 = 147456 bytes per
// token of context.
qint64 FichaDoModelo::kvPorTokenEstimado() const {
  if (kvBytesPorToken && *kvBytesPorToken > 0) return *kvBytesPorToken;
  const qint64 d = parametrosEstimados() < 2.5 ? 512 : 1024;
  return qint64(camadasEstimadas()) * 2 * d * 2;
}

QString rotuloDoSelo(Selo s) {
  switch (s) {
  case Selo::liso: return traducao::traduzir(QStringLiteral("Roda liso"));
  case Selo::lento: return traducao::traduzir(QStringLiteral("Roda lento"));
  case Selo::naoCabe: break;
  }
  return traducao::traduzir(QStringLiteral("Não cabe"));
}

QString Veredito::rotulo() const { return rotuloDoSelo(selo); }

// The 3 GiB floor governs up to 15 GiB of memory: 8 GiB reserves 3 GiB, 32 GiB reserves 6.4 GiB.
qint64 reservaDoSistema(qint64 ramTotal) {
  return std::max(numeros::arredondar(double(ramTotal) * 0.2), 3 * gib);
}

// 16 GiB gives 16 * 0.66 - 1 = 9.56 GiB; 64 GiB gives 64 * 0.75 - 1 = 47 GiB.
qint64 orcamentoMetal(qint64 ramTotal) {
  const double fator = ramTotal <= 36 * gib ? 0.66 : 0.75;
  return numeros::somar(numeros::arredondar(double(ramTotal) * fator), -gib);
}

QString gb(qint64 bytes) {
  const double x = double(bytes) / double(gib);
  const bool negativo = bytes < 0;
  if (x < 10) {
    // Works on the absolute value and adds the sign afterwards, because / and % on a negative
    // count would put a minus on the decimal digit too.
    const qint64 decimos = numeros::arredondar(std::fabs(x) * 10.0);
    const QString t = QString::number(decimos / 10) + QLatin1Char('.') + QString::number(decimos % 10);
    return negativo ? QLatin1Char('-') + t : t;
  }
  return QString::number(numeros::arredondar(x));
}

Veredito avaliarCabimento(const FichaDoModelo &modelo, const PerfilDoComputador &perfil, int contexto,
                          bool sugerir) {
  // Saturating sums: an absurd header makes a need no computer meets.
  const qint64 w = modelo.bytes;
  const qint64 kv = numeros::multiplicar(modelo.kvPorTokenEstimado(), contexto);
  // 5% of the weights plus 400 MiB. This part and the cache do not shrink with the number of
  // layers placed on the GPU.
  const qint64 extra = numeros::arredondar(0.05 * double(w) + 419430400.0);
  const qint64 kvMaisExtra = numeros::somar(kv, extra);
  const qint64 precisa = numeros::somar(w, kvMaisExtra);
  const int l = modelo.camadasEstimadas();
  Veredito v;

  if (perfil.appleSilicon) {
    const qint64 orcamento = std::max<qint64>(orcamentoMetal(perfil.ramTotal), 0);
    if (precisa <= orcamento) {
      v = {Selo::liso, todasAsCamadas,
           frase("Cabe inteiro na memória do chip Apple ({n} GB de {m} GB disponíveis para a IA).",
                 {{"{n}", gb(precisa)}, {"{m}", gb(orcamento)}}),
           {}};
    } else if (precisa > std::max<qint64>(numeros::somar(perfil.ramTotal, -3 * gib), 0)) {
      v = {Selo::naoCabe, 0,
           frase("Precisa de {n} GB e este Mac tem {m} GB no total.", {{"{n}", gb(precisa)}, {"{m}", gb(perfil.ramTotal)}}),
           {}};
    } else {
      // On a 16 GiB Mac this covers needs above 9.56 GiB and up to 13 GiB.
      v = {Selo::lento, todasAsCamadas,
           frase("Usa quase toda a memória do Mac ({n} GB). Roda, mas outros programas vão ficar lentos.",
                 {{"{n}", gb(precisa)}}),
           {}};
    }
  } else {
    const std::optional<GpuDetectada> g = perfil.melhorGpu();
    qint64 vUtil = 0;
    // Measured free video memory loses a 200 MiB margin; when only the card's total is known, the
    // margin is 600 MiB. Clamping at 0 keeps a tiny card from reducing the combined total below.
    if (g) vUtil = std::max<qint64>(0, g->vramLivre ? numeros::somar(*g->vramLivre, -200 * mib) : numeros::somar(g->vram, -600 * mib));
    // Uses total memory, not free memory, so the badge does not change with the programs open at
    // the moment.
    const qint64 r = std::max<qint64>(0, numeros::somar(perfil.ramTotal, -reservaDoSistema(perfil.ramTotal)));
    if (g && precisa <= vUtil) {
      v = {Selo::liso, todasAsCamadas,
           frase("Cabe inteiro na placa de vídeo {placa} ({n} GB de {m} GB).",
                 {{"{placa}", g->nome}, {"{n}", gb(precisa)}, {"{m}", gb(vUtil)}}),
           {}};
    } else {
      const qint64 t = numeros::somar(vUtil, r);
      if (precisa > t) {
        v = {Selo::naoCabe, 0,
             frase("Precisa de {n} GB e este computador consegue dar {m} GB sem travar.",
                   {{"{n}", gb(precisa)}, {"{m}", gb(t)}}),
             {}};
      } else if (!g || vUtil <= kvMaisExtra) {
        // Reached without a GPU, or when cache and overhead alone would fill its usable memory,
        // leaving no room for layers.
        if (modelo.parametrosEstimados() <= 4.5 && perfil.avx2)
          v = {Selo::liso, 0,
               frase("Modelo pequeno: roda bem só no processador ({n} GB de memória).", {{"{n}", gb(precisa)}}), {}};
        else
          v = {Selo::lento, 0,
               frase("Roda só no processador ({n} GB de memória). Funciona, mas responde devagar.", {{"{n}", gb(precisa)}}),
               {}};
      } else {
        // Cache and overhead are taken from video memory first, and the remainder is divided by
        // the weights. With 4 GiB usable, 4.85e9 bytes of weights and 1265910176 of cache and
        // overhead, the fraction is about 0.62, so 22 of 36 layers go to the GPU.
        double fracao = w > 0 ? double(vUtil - kvMaisExtra) / double(w) : 1.0;
        fracao = std::clamp(fracao, 0.0, 1.0);
        const int camadas = int(std::floor(double(l) * fracao));
        v = {Selo::lento, camadas,
             frase("Não cabe todo na placa: {g} de {c} camadas vão para a placa de vídeo e o resto roda na CPU. "
                   "Funciona, mas responde mais devagar.",
                   {{"{g}", QString::number(camadas)}, {"{c}", QString::number(l)}}),
             {}};
      }
      // Only adds a warning and leaves the badge alone. Free memory is compared with the part of
      // the need that video memory cannot hold; a free figure of 0 skips the check.
      if (v.selo != Selo::naoCabe && v.camadasNaGpu < todasAsCamadas && perfil.ramLivre > 0 &&
          perfil.ramLivre < precisa - std::min(precisa, vUtil))
        v.explicacao += QLatin1Char(' ') + frase("Agora há {n} GB livres: feche programas pesados antes de ligar.",
                                                 {{"{n}", gb(perfil.ramLivre)}});
    }
  }
  // The evaluations made inside _sugestao pass false here, which stops the two functions from
  // calling each other endlessly.
  if (sugerir) v.sugestao = _sugestao(modelo, perfil, contexto, v.selo);
  return v;
}

QString _sugestao(const FichaDoModelo &modelo, const PerfilDoComputador &perfil, int contexto, Selo selo) {
  if (selo == Selo::liso) return {};
  if (contexto > 4096) {
    const Veredito menor = avaliarCabimento(modelo, perfil, 4096, false);
    // Relies on Selo running from best to worst; a change that leaves the badge the same is not
    // offered.
    if (menor.selo < selo)
      return frase("Com contexto de 4096 tokens ele fica \"{selo}\".", {{"{selo}", menor.rotulo()}});
  }
  const double bits = bitsPorPesoDoNome(modelo.nome);
  if (bits > 3.9) {
    FichaDoModelo compacta = modelo;
    compacta.bytes = numeros::arredondar(double(modelo.bytes) * 3.9 / bits);
    // Pins the parameter count to the original's, so the layer and cache estimates stay those of
    // the same model and only the weights shrink, for example from 4.85e9 to 3.9e9 bytes.
    compacta.parametrosB = modelo.parametrosEstimados();
    compacta.nome = QStringLiteral("Q3_K_M");
    const Veredito q3 = avaliarCabimento(compacta, perfil, contexto, false);
    if (q3.selo < selo)
      return frase("Uma versão Q3_K_M (mais compacta, um pouco menos precisa) ficaria \"{selo}\".",
                   {{"{selo}", q3.rotulo()}});
  }
  // Also the answer for a model already at 3.9 bits or fewer when a shorter context does not
  // improve its badge.
  return traducao::traduzir(QStringLiteral("Prefira um modelo menor da mesma família."));
}
