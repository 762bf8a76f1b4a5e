/*
 * Checks the estimate of whether a model fits a computer, from the size of the file to the badge
 * and the text shown to the user. The memory needed is the file, plus a cache per token of
 * context, plus working memory, and it is set against what the graphics card and the RAM can give
 * after their reserves. The helpers build the model and the machines, and most tests sit exactly
 * on a limit, so a changed constant or comparison shows up here.
 */
#include "ia_local/cabimento.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr qint64 mib = 1048576;
constexpr qint64 gib = 1073741824;

// The model of about 4.36 GiB named with Q4_K_M and nothing else known.
FichaDoModelo q4km() { return {4681514353, {}, {}, {}, QStringLiteral("modelo-q4_k_m.gguf")}; }

// A Linux machine. Free RAM stays unknown unless a test sets it, which also keeps the note about
// closing programs out of the text.
PerfilDoComputador pc(qint64 ram, std::optional<GpuDetectada> placa = {}, bool avx2 = true) {
  PerfilDoComputador p;
  p.sistema = QStringLiteral("linux");
  p.ramTotal = ram;
  p.avx2 = avx2;
  if (placa) p.gpus = {*placa};
  return p;
}

// Leaving livre empty means the card's free memory is unknown, which makes the estimate keep a
// larger margin than when it is known.
GpuDetectada placa(qint64 vram, std::optional<qint64> livre = {}) {
  return GpuDetectada{QStringLiteral("Placa"), FabricanteGpu::nvidia, vram, livre, false};
}

PerfilDoComputador mac(qint64 ram) {
  PerfilDoComputador p = pc(ram);
  p.sistema = QStringLiteral("macos");
  p.appleSilicon = true;
  return p;
}

} // namespace

TEST(Cabimento, GbEmUmaCasaAbaixoDeDezESemCasaDaiEmDiante) {
  // The unit is 2^30 bytes. The choice of decimals is made before rounding, so one byte under 10
  // GiB gives "10.0" and exactly 10 GiB gives "10". Halves round away from zero: 0.25 gives 0.3
  // and -0.25 gives -0.3.
  const std::pair<qint64, const char *> casos[] = {
      {0, "0.0"},           {536870912, "0.5"},      {10 * gib - 1, "10.0"}, {10 * gib, "10"},
      {gib / 4, "0.3"},     {-gib / 4, "-0.3"},      {10 * gib + gib / 2, "11"}, {-5 * gib, "-5.0"},
      {3 * gib / 20 + 1, "0.2"}, {std::numeric_limits<qint64>::max(), "8589934592"},
  };
  for (const auto &[bytes, texto] : casos) EXPECT_EQ(gb(bytes), QLatin1String(texto)) << bytes;
}

TEST(Cabimento, QuantizacaoDoNome) {
  ASSERT_EQ(tabelaDeQuantizacao().size(), 15u);
  // Case is ignored and the tag that starts earliest in the name wins, not the longest or the most
  // precise. That is also why BF16 is not read as the F16 inside it. A null tag here means that
  // none is found.
  const std::pair<const char *, const char *> casos[] = {
      {"model-q4_k_m.gguf", "Q4_K_M"}, {"x-BF16.gguf", "BF16"},      {"x-f16.gguf", "F16"},
      {"Qwen3-IQ4_XS.gguf", "IQ4_XS"}, {"a-Q4_K_M-Q8_0", "Q4_K_M"},  {"a-Q4_K_S-Q4_K_M", "Q4_K_S"},
      {"gpt-oss-MXFP4-Q4_0", "MXFP4"}, {"a-Q3_K_S-IQ4_XS", "Q3_K_S"}, {"modelo.gguf", nullptr},
      {"", nullptr},
  };
  for (const auto &[nome, tag] : casos) {
    const auto r = FichaDoModelo::quantizacaoDoNome(QString::fromUtf8(nome));
    EXPECT_EQ(r, tag ? std::optional<QString>(QString::fromLatin1(tag)) : std::nullopt) << nome;
  }
  EXPECT_DOUBLE_EQ(bitsPorPesoDoNome(QStringLiteral("a-q8_0")), 8.5);
  // A name without a tag is counted at 4.85 bits per weight.
  EXPECT_DOUBLE_EQ(bitsPorPesoDoNome(QStringLiteral("sem")), 4.85);
}

TEST(Cabimento, EstimativasDeParametrosCamadasEKv) {
  // 4681514353 bytes times 8, divided by 4.85 bits, is about 7.72 billion parameters. That falls
  // in the step of 36 layers, and 36 * 2 * 1024 * 2 gives the 147456 bytes per token below.
  EXPECT_NEAR(q4km().parametrosEstimados(), 7.72, 0.01);
  EXPECT_EQ(q4km().camadasEstimadas(), 36);
  EXPECT_EQ(q4km().kvPorTokenEstimado(), 147456);
  // The catalogue's or the header's values win when above 0.
  EXPECT_EQ((FichaDoModelo{gib, 7.0, 32, 131072, {}}.kvPorTokenEstimado()), 131072);
  // Zero counts as unknown, so both values are estimated: 1 GiB at 4.85 bits is about 1.77 billion
  // parameters, hence 28 layers.
  EXPECT_EQ((FichaDoModelo{gib, 0.0, 0, 0, {}}.camadasEstimadas()), 28);
  // Upper limits belong to their step: 1 still gives 24 layers and 1.01 gives 28.
  const std::pair<double, int> camadas[] = {{0.5, 24}, {1, 24}, {1.01, 28}, {2.5, 28}, {10, 36},
                                            {16, 48},  {40, 64}, {40.1, 80}, {400, 80}};
  for (const auto &[p, l] : camadas) EXPECT_EQ((FichaDoModelo{gib, p, {}, {}, {}}.camadasEstimadas()), l) << p;
  // The width in the cache formula goes from 512 to 1024 at 2.5 itself, while the layer count
  // stays at 28 there. The result doubles from 57344 to 114688.
  EXPECT_EQ((FichaDoModelo{gib, 2.4, {}, {}, {}}.kvPorTokenEstimado()), 28 * 2 * 512 * 2);
  EXPECT_EQ((FichaDoModelo{gib, 2.5, {}, {}, {}}.kvPorTokenEstimado()), 28 * 2 * 1024 * 2);
}

TEST(Cabimento, ReservaEOrcamentoMetal) {
  // The reserve is a fifth of the RAM but at least 3 GiB. For 8 GiB a fifth is 1.6, so 3 applies;
  // for 16 GiB it is 3.2 GiB, rounded to a whole byte.
  EXPECT_EQ(reservaDoSistema(8 * gib), 3 * gib);
  EXPECT_EQ(reservaDoSistema(16 * gib), 3435973837);
  EXPECT_EQ(reservaDoSistema(0), 3 * gib);
  // 16 GiB * 0.66 - 1 GiB is 9.56, shown as 9.6; 48 GiB * 0.75 - 1 GiB is 35. The share changes
  // just above 36 GiB, which itself still uses 0.66.
  EXPECT_EQ(gb(orcamentoMetal(16 * gib)), QStringLiteral("9.6"));
  EXPECT_EQ(gb(orcamentoMetal(48 * gib)), QStringLiteral("35"));
  EXPECT_EQ(orcamentoMetal(36 * gib), qint64(std::round(36.0 * gib * 0.66)) - gib);
  EXPECT_EQ(orcamentoMetal(36 * gib + 4), qint64(std::round((36.0 * gib + 4) * 0.75)) - gib);
  // The result is not clamped here, so callers must expect a negative budget on very small
  // machines.
  EXPECT_LT(orcamentoMetal(gib), 0);
}

TEST(Cabimento, RotulosDosSelos) {
  const auto rotulo = [](Selo s) { return Veredito{s, 0, {}, {}}.rotulo(); };
  EXPECT_EQ(rotulo(Selo::liso), QStringLiteral("Roda liso"));
  EXPECT_EQ(rotulo(Selo::lento), QStringLiteral("Roda lento"));
  EXPECT_EQ(rotulo(Selo::naoCabe), QStringLiteral("Não cabe"));
  EXPECT_LT(Selo::liso, Selo::lento);
  EXPECT_LT(Selo::lento, Selo::naoCabe);
}

TEST(Cabimento, OModeloQ4KMEmQuatroComputadores) {
  // Needed at 8192 tokens: 4.36 GiB of model, 1.125 of cache and 0.61 of working memory, 6.1 in
  // all. The card offers 11000 - 200 MiB, shown as 11 GB. 999 layers stands for the whole model.
  const Veredito inteiro = avaliarCabimento(q4km(), pc(32 * gib, placa(12 * gib, 11000 * mib)), 8192);
  EXPECT_EQ(inteiro.selo, Selo::liso);
  EXPECT_EQ(inteiro.camadasNaGpu, 999);
  EXPECT_EQ(inteiro.explicacao, QStringLiteral("Cabe inteiro na placa de vídeo Placa (6.1 GB de 11 GB)."));
  EXPECT_EQ(inteiro.sugestao, QString());

  // The card gives 4096 - 600 = 3496 MiB. After cache and working memory about 1.80 billion bytes
  // remain, and at 130 million per layer that is 13.9, cut to 13.
  const Veredito parcial = avaliarCabimento(q4km(), pc(16 * gib, placa(4 * gib)), 8192);
  EXPECT_EQ(parcial.selo, Selo::lento);
  EXPECT_EQ(parcial.camadasNaGpu, 13);
  EXPECT_EQ(parcial.explicacao, QStringLiteral("Não cabe todo na placa: 13 de 36 camadas vão para a placa de vídeo e o "
                                               "resto roda na CPU. Funciona, mas responde mais devagar."));

  const Veredito cpu = avaliarCabimento(q4km(), pc(16 * gib), 8192);
  EXPECT_EQ(cpu.selo, Selo::lento);
  EXPECT_EQ(cpu.camadasNaGpu, 0);
  EXPECT_EQ(cpu.explicacao, QStringLiteral("Roda só no processador (6.1 GB de memória). Funciona, mas responde devagar."));
  EXPECT_EQ(cpu.sugestao, QStringLiteral("Prefira um modelo menor da mesma família."));

  // 8 GiB less the reserve of 3 GiB leaves the 5.0 GB named in the text.
  const Veredito naoCabe = avaliarCabimento(q4km(), pc(8 * gib), 8192);
  EXPECT_EQ(naoCabe.selo, Selo::naoCabe);
  EXPECT_EQ(naoCabe.explicacao, QStringLiteral("Precisa de 6.1 GB e este computador consegue dar 5.0 GB sem travar."));

  // With free memory short of what the processor's share needs, a note.
  PerfilDoComputador apertado = pc(16 * gib, placa(4 * gib));
  // The processor's share is about 2.7 GiB, the need minus what the card takes. 1 GiB free is
  // short of that and adds the note; 4 GiB is enough and does not.
  apertado.ramLivre = gib;
  EXPECT_TRUE(avaliarCabimento(q4km(), apertado, 8192)
                  .explicacao.endsWith(QStringLiteral(" Agora há 1.0 GB livres: feche programas pesados antes de ligar.")));
  apertado.ramLivre = 4 * gib;
  EXPECT_TRUE(avaliarCabimento(q4km(), apertado, 8192).explicacao.endsWith(QStringLiteral("devagar.")));
}

TEST(Cabimento, LimitesExatosDaPlacaEDaMemoria) {
  // W = 1 GiB, kv = 10^6, extra = round(0.05 W + 400 MiB): need = 1547859315.
  const FichaDoModelo m{gib, {}, {}, 1000, QStringLiteral("m")};
  const qint64 precisa = 1547859315;
  // The cache and working memory, 474117491 bytes, which the card must hold before any layer can
  // go there.
  const qint64 kvMaisExtra = precisa - gib;
  EXPECT_EQ(avaliarCabimento(m, pc(64 * gib, placa(8 * gib, precisa + 200 * mib)), 1000).camadasNaGpu, 999);
  // need = V + R exactly (R = 1 on 3 GiB + 1): fits, split with the card.
  const PerfilDoComputador justo = pc(3 * gib + 1, placa(8 * gib, precisa - 1 + 200 * mib));
  EXPECT_EQ(avaliarCabimento(m, justo, 1000).selo, Selo::lento);
  // One byte less RAM leaves nothing after the reserve, and the missing byte has nowhere to go.
  EXPECT_EQ(avaliarCabimento(m, pc(3 * gib, placa(8 * gib, precisa - 1 + 200 * mib)), 1000).selo, Selo::naoCabe);
  // A card that holds only the cache and working memory: processor only.
  const Veredito soCpu = avaliarCabimento(m, pc(64 * gib, placa(8 * gib, kvMaisExtra + 200 * mib)), 1000);
  EXPECT_EQ(soCpu.camadasNaGpu, 0);
  EXPECT_EQ(soCpu.selo, Selo::liso);
  EXPECT_EQ(soCpu.explicacao, QStringLiteral("Modelo pequeno: roda bem só no processador (1.4 GB de memória)."));
  // One byte more and the card takes part: split, though no whole layer fits.
  const Veredito umByte = avaliarCabimento(m, pc(64 * gib, placa(8 * gib, kvMaisExtra + 200 * mib + 1)), 1000);
  EXPECT_EQ(umByte.selo, Selo::lento);
  EXPECT_EQ(umByte.camadasNaGpu, 0);
  // Unknown free video memory: 600 MiB are kept; a card below that is 0.
  EXPECT_EQ(avaliarCabimento(m, pc(64 * gib, placa(precisa + 600 * mib)), 1000).camadasNaGpu, 999);
  EXPECT_EQ(avaliarCabimento(m, pc(64 * gib, placa(100 * mib)), 1000).camadasNaGpu, 0);
}

TEST(Cabimento, ModelosPequenosNoProcessador) {
  // Up to and including 4.5 billion parameters a model runs well on the processor alone, but only
  // with AVX2.
  const std::tuple<double, bool, Selo> casos[] = {
      {1.5, true, Selo::liso}, {1.5, false, Selo::lento}, {4.5, true, Selo::liso}, {4.6, true, Selo::lento}};
  for (const auto &[p, avx2, selo] : casos)
    EXPECT_EQ(avaliarCabimento(FichaDoModelo{gib, p, {}, {}, {}}, pc(16 * gib, {}, avx2), 4096).selo, selo) << p;
}

TEST(Cabimento, MacComChipApple) {
  const Veredito liso = avaliarCabimento(q4km(), mac(16 * gib), 8192);
  EXPECT_EQ(liso.selo, Selo::liso);
  EXPECT_EQ(liso.camadasNaGpu, 999);
  EXPECT_EQ(liso.explicacao, QStringLiteral("Cabe inteiro na memória do chip Apple (6.1 GB de 9.6 GB disponíveis para a IA)."));
  // The budget is 10 * 0.66 - 1 = 5.6 GiB, under the 6.1 needed, yet 7 GiB remain after the
  // reserve. So it runs slowly, still with every layer on the chip.
  const Veredito lento = avaliarCabimento(q4km(), mac(10 * gib), 8192);
  EXPECT_EQ(lento.selo, Selo::lento);
  EXPECT_EQ(lento.camadasNaGpu, 999);
  EXPECT_EQ(lento.explicacao,
            QStringLiteral("Usa quase toda a memória do Mac (6.1 GB). Roda, mas outros programas vão ficar lentos."));
  PerfilDoComputador pequeno = mac(8 * gib);
  pequeno.ramLivre = 1;
  const Veredito naoCabe = avaliarCabimento(q4km(), pequeno, 8192);
  EXPECT_EQ(naoCabe.selo, Selo::naoCabe);
  EXPECT_EQ(naoCabe.explicacao, QStringLiteral("Precisa de 6.1 GB e este Mac tem 8.0 GB no total."));
  // No memory note on a Mac; a budget below 0 counts as 0.
  EXPECT_EQ(avaliarCabimento(q4km(), mac(gib), 8192).selo, Selo::naoCabe);
}

TEST(Cabimento, Sugestoes) {
  // 6.0 GiB usable on the card: too little at 8192 tokens, enough at 4096.
  const PerfilDoComputador seis = pc(32 * gib, placa(8 * gib, 6 * gib + 200 * mib));
  EXPECT_EQ(avaliarCabimento(q4km(), seis, 8192).sugestao, QStringLiteral("Com contexto de 4096 tokens ele fica \"Roda liso\"."));
  EXPECT_EQ(avaliarCabimento(q4km(), seis, 4096).sugestao, QString());
  // 5 GiB: only a Q3_K_M version fits whole.
  const PerfilDoComputador cinco = pc(32 * gib, placa(8 * gib, 5 * gib + 200 * mib));
  EXPECT_EQ(avaliarCabimento(q4km(), cinco, 4096).sugestao,
            QStringLiteral("Uma versão Q3_K_M (mais compacta, um pouco menos precisa) ficaria \"Roda liso\"."));
  // A model already at Q3_K_M or more compact gets no advice to move to Q3_K_M, only the general
  // one.
  for (const char *nome : {"m-Q3_K_M", "m-Q3_K_S", "m-Q2_K"}) {
    FichaDoModelo m = q4km();
    m.nome = QString::fromLatin1(nome);
    m.bytes = 5 * gib;
    EXPECT_EQ(_sugestao(m, cinco, 4096, Selo::lento), QStringLiteral("Prefira um modelo menor da mesma família.")) << nome;
  }
  EXPECT_EQ(_sugestao(q4km(), cinco, 4096, Selo::liso), QString());
  // The last argument switches suggestions off; the same machine and model give one in an earlier
  // test.
  EXPECT_EQ(avaliarCabimento(q4km(), pc(16 * gib), 8192, false).sugestao, QString());
}

TEST(Cabimento, NumerosAbsurdosSaturamEmNaoCabe) {
  // Cache bytes per token times 32768 tokens is far beyond 64 bits. A wrapped product could look
  // small or negative and pass as a fit, so the sum has to stop at the maximum.
  const FichaDoModelo absurdo{gib, {}, 2000000000, std::numeric_limits<qint64>::max() / 2, QStringLiteral("x")};
  const Veredito v = avaliarCabimento(absurdo, pc(std::numeric_limits<qint64>::max() / 4, placa(64 * gib, 60 * gib)), 32768);
  EXPECT_EQ(v.selo, Selo::naoCabe);
  EXPECT_EQ(v.camadasNaGpu, 0);
  // Here the file size alone is already the largest value, so adding anything to it would
  // overflow.
  const FichaDoModelo enorme{std::numeric_limits<qint64>::max(), 1e300, {}, {}, QStringLiteral("x")};
  EXPECT_EQ(avaliarCabimento(enorme, pc(64 * gib), 8192).selo, Selo::naoCabe);
}
