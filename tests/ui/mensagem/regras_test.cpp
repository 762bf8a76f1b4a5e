/*
 * Covers the rules that decide what a message shows, as plain function calls with fixed inputs and
 * no window. They range from the pace of a streamed answer and the point where its text can settle
 * to the header, the waiting words and the grouping of actions between stretches of text. Nearly
 * all are stateless, so most tests are tables of input and expected result. The exception is the
 * streaming state, which remembers what it has already seen and depends on the order of calls.
 */
#include "impressao.h"
#include "ui/mensagem/regras_da_mensagem.h"

#include <gtest/gtest.h>

using namespace mensagem;

namespace {

Message resposta(const QString &status) {
  Message m;
  // The fixed id makes successive calls describe one message in different states, which the
  // streaming memory needs to recognise it.
  m.id = QStringLiteral("m1");
  m.role = QStringLiteral("assistant");
  m.status = status;
  return m;
}

} // namespace

TEST(Transmissao, UmaMensagemVistaFinalNuncaVoltaAParecerTransmitindo) {
  EstadoVisualMonotonicoDaConversa estado;
  EXPECT_TRUE(estado.estaTransmitindo(resposta(QStringLiteral("streaming")), true));
  EXPECT_FALSE(estado.estaTransmitindo(resposta(QStringLiteral("completed")), true));
  // A late "streaming" status arrives after the completed one and is refused, so a finished answer
  // does not start to look live again.
  EXPECT_FALSE(estado.estaTransmitindo(resposta(QStringLiteral("streaming")), true));
  // The stateless function judges the call alone: the status must be a streaming one and the
  // second argument must be true.
  EXPECT_FALSE(respostaEstaVisualmenteEmStreaming(resposta(QStringLiteral("streaming")), false));
  EXPECT_FALSE(respostaEstaVisualmenteEmStreaming(resposta(QStringLiteral("blocked")), true));
}

TEST(Transmissao, RitmoDrenaUmAtrasoDeMilPelosDegraus) {
  qsizetype v = 0;
  QList<qsizetype> passos;
  while (v < 1000) {
    const qsizetype atraso = 1000 - v;
    // The function answers the new visible length, not the step. From 0 of 1000 it gives 32; after
    // nine such steps 712 are left, which is no longer above 720, so the step drops to 20.
    const qsizetype n = proximoTamanhoDaTranscricao(v, 1000);
    const qsizetype esperado = atraso > 720 ? 32 : atraso > 360 ? 20 : atraso > 180 ? 12 : atraso > 72 ? 7 : atraso > 24 ? 3 : 1;
    EXPECT_EQ(n - v, esperado) << atraso;
    passos << n - v;
    v = n;
  }
  EXPECT_EQ(passos.first(), 32);
  EXPECT_EQ(passos.last(), 1);
  // When the text is now shorter than what is visible, the length falls to the new end at once.
  EXPECT_EQ(proximoTamanhoDaTranscricao(50, 10), 10);
}

TEST(Transmissao, LimiteSeguroNaoPartePares) {
  const QString t = QStringLiteral("a😀b");
  // In UTF-16 the emoji takes positions 1 and 2, so a cut at 2 would split its surrogate pair and
  // moves forward to 3. A limit past the end becomes the text's length, 4.
  EXPECT_EQ(limiteSeguro(t, 2), 3);
  EXPECT_EQ(limiteSeguro(t, 1), 1);
  EXPECT_EQ(limiteSeguro(t, 99), 4);
}

TEST(Transmissao, FronteiraDoTextoAssentado) {
  // The paragraph is longer than 400, so a boundary after it is far enough along to count.
  const QString p(420, u'a');
  struct Caso {
    const char *nome;
    QString texto;
    qsizetype esperado;
  };
  // The result is the offset just after the last usable blank line, or 0 when nothing can settle.
  // One paragraph gives 420 + 2 = 422, and a further "x" with its blank line gives 425. An open
  // fence, a list item before the gap, or an indent or quote after it can still belong to one
  // block, so those cases stay at 0. So does a blank line with no text after it yet.
  const Caso casos[] = {
      {"curto", QStringLiteral("a\n\nb"), 0},
      {"paragrafos", p + QStringLiteral("\n\nfim"), p.size() + 2},
      {"o ultimo vale", p + QStringLiteral("\n\nx\n\ny"), p.size() + 5},
      {"dentro da cerca", QStringLiteral("```\n") + p + QStringLiteral("\n\ncod\n```"), 0},
      {"recuo depois", p + QStringLiteral("\n\n  recuado"), 0},
      {"citacao depois", p + QStringLiteral("\n\n> dito"), 0},
      {"depois de item", QStringLiteral("- ") + p + QStringLiteral("\n\nfim"), 0},
      {"abaixo de 400", QStringLiteral("a\n\nb") + p, 0},
      {"no fim", p + QStringLiteral("\n\n"), 0},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(fronteiraDoTextoAssentado(c.texto), c.esperado);
  }
}

TEST(Transmissao, ContinuacaoComparaPrimeiroEUltimoPedaco) {
  EXPECT_TRUE(aindaEhAContinuacao(QStringLiteral("abcdef"), {}, 0));
  // The two pieces cover the 4 characters given as settled. Changing the first character breaks
  // the match, and so does a text shorter than those 4; with no pieces there is nothing to
  // contradict.
  EXPECT_TRUE(aindaEhAContinuacao(QStringLiteral("abcdef"), {QStringLiteral("ab"), QStringLiteral("cd")}, 4));
  EXPECT_FALSE(aindaEhAContinuacao(QStringLiteral("xbcdef"), {QStringLiteral("ab"), QStringLiteral("cd")}, 4));
  EXPECT_FALSE(aindaEhAContinuacao(QStringLiteral("ab"), {QStringLiteral("ab"), QStringLiteral("cd")}, 4));
}

TEST(Cabecalho, DemoraEHora) {
  Message m = resposta(QStringLiteral("completed"));
  // Under a second there are two decimals, then one: 4210 ms reads "4.2s". 125000 ms is 2 × 60 + 5
  // seconds. Minutes are not carried into hours, and zero counts as no duration.
  const std::pair<std::optional<qint64>, std::optional<QString>> guardadas[] = {
      {850, QStringLiteral("0.85s")}, {4210, QStringLiteral("4.2s")}, {125000, QStringLiteral("2min 5s")},
      {3600001, QStringLiteral("60min 0s")}, {0, std::nullopt}};
  for (const auto &[ms, texto] : guardadas) {
    m.duracaoMs = ms;
    EXPECT_EQ(demora(m), texto);
  }
  m.duracaoMs.reset();
  m.createdAt = 1000;
  // With no stored duration the two timestamps are used instead. This gap is one millisecond over
  // an hour and is refused, although the same value was accepted above when stored.
  m.updatedAt = 1000 + 3600001;
  EXPECT_EQ(demora(m), std::nullopt);
  // A user's message shows no duration, even with one stored.
  m.role = QStringLiteral("user");
  m.duracaoMs = 900;
  EXPECT_EQ(demora(m), std::nullopt);
  EXPECT_EQ(hora(QDateTime(QDate(2024, 1, 2), QTime(9, 5)).toMSecsSinceEpoch()), QStringLiteral("09:05"));
}

TEST(Cabecalho, FaltaDeSaldo) {
  // The word for credit is not enough by itself: a provider without credit is false, while the
  // person's own credit having run out is true.
  const std::pair<std::optional<QString>, bool> casos[] = {
      {std::nullopt, false},
      {QStringLiteral("HTTP 402 Payment Required"), true},
      {QStringLiteral("insufficient_credits: acabou"), true},
      {QStringLiteral("Sem crédito no provedor"), false},
      {QStringLiteral("Seu crédito acabou"), true},
      {QStringLiteral("Sem saldo"), true},
      {QStringLiteral("timeout"), false}};
  for (const auto &[erro, esperado] : casos) EXPECT_EQ(ehFaltaDeSaldo(erro), esperado) << erro.value_or("-").toStdString();
}

TEST(Cabecalho, MarcaDoProvedor) {
  ProviderProfile claude;
  claude.id = QStringLiteral("p1");
  claude.name = QStringLiteral("Claude via OpenRouter");
  ProviderProfile rota;
  rota.id = QStringLiteral("openrouter");
  rota.name = QStringLiteral("OpenRouter");
  ProviderProfile embutido;
  embutido.id = QStringLiteral("casa");
  embutido.builtin = true;
  ProviderProfile codex = embutido;
  codex.runtimeId = QStringLiteral("codex-cli");
  // A profile's name can settle the brand, as claude does despite also naming the router. The
  // plain router profile leaves it to the model's name. A built-in profile gets the house brand
  // unless its runtime says otherwise, and a model nobody recognises gets the generic one.
  const std::tuple<QString, std::optional<ProviderProfile>, MarcaProvedor> casos[] = {
      {QStringLiteral("x"), claude, MarcaProvedor::anthropic},
      {QStringLiteral("deepseek-chat"), rota, MarcaProvedor::deepseek},
      {QStringLiteral("x"), codex, MarcaProvedor::openai},
      {QStringLiteral("x"), embutido, MarcaProvedor::vexora},
      {QStringLiteral("llama3"), std::nullopt, MarcaProvedor::meta},
      {QStringLiteral("ollama/qwen"), std::nullopt, MarcaProvedor::ollama},
      {QStringLiteral("gpt-4o"), std::nullopt, MarcaProvedor::openai},
      {QStringLiteral("nada"), std::nullopt, MarcaProvedor::generico}};
  for (const auto &[modelo, perfil, marca] : casos)
    EXPECT_EQ(nomeDaMarca(marcaProvedorDaResposta(modelo, perfil)), nomeDaMarca(marca)) << modelo.toStdString();
}

TEST(Espera, PalavrasRelogioEProgresso) {
  // A step taken from the reasoning is shown whatever the elapsed time, but the last argument,
  // when true, replaces even that step.
  EXPECT_EQ(textoDeEspera(QStringLiteral("🔧 compilando"), false, true, true, 99), QStringLiteral("🔧 compilando"));
  EXPECT_EQ(textoDeEspera(QStringLiteral("🔧 compilando"), false, true, true, 99, true), QStringLiteral("aguardando sua resposta..."));
  // Without a step the words follow the seconds: 3 still reads the message and 4 already thinks,
  // with later wording at 12 and 30. The last two of these calls show that the other flags replace
  // the timed words.
  EXPECT_EQ(textoDeEspera({}, false, true, false, 3), QStringLiteral("lendo sua mensagem..."));
  EXPECT_EQ(textoDeEspera({}, false, true, false, 4), QStringLiteral("pensando..."));
  EXPECT_EQ(textoDeEspera({}, false, true, true, 12), QStringLiteral("pensando com calma..."));
  EXPECT_EQ(textoDeEspera({}, false, true, true, 30), QStringLiteral("terminando de pensar..."));
  EXPECT_EQ(textoDeEspera({}, false, false, true, 30), QStringLiteral("digitando..."));
  EXPECT_EQ(textoDeEspera({}, true, true, true, 30), QStringLiteral("procurando na internet..."));
  EXPECT_EQ(relogio(12), QStringLiteral("12s"));
  EXPECT_EQ(relogio(60), QStringLiteral("1min 00s"));
  EXPECT_EQ(relogio(65), QStringLiteral("1min 05s"));
  // The document figures fit a 60-second estimate: 30 / 60 is 50% with about 30 seconds left, and
  // 52 / 60 rounds to 87%. Past the estimate the bar stops at 92%, so it does not look finished
  // while work goes on.
  EXPECT_EQ(std::lround(fracaoDaForja(ForjaNaResposta::documento, 30) * 100), 50);
  EXPECT_EQ(quantoFalta(ForjaNaResposta::documento, 30), QStringLiteral("~30s"));
  EXPECT_EQ(std::lround(fracaoDaForja(ForjaNaResposta::documento, 52) * 100), 87);
  EXPECT_EQ(quantoFalta(ForjaNaResposta::documento, 52), QStringLiteral("quase lá"));
  EXPECT_EQ(std::lround(fracaoDaForja(ForjaNaResposta::documento, 120) * 100), 92);
  EXPECT_EQ(quantoFalta(ForjaNaResposta::video, 1), QStringLiteral("~14s"));
  // One second into a video leaves about 14, so at 7 seconds about 8 are left and the number gives
  // way to words.
  EXPECT_EQ(quantoFalta(ForjaNaResposta::video, 7), QStringLiteral("quase lá"));
}

TEST(Raciocinio, PassoVivoEForja) {
  // The last line has no leading emoji, so it is not taken as a step. The next call shows that
  // trailing blank lines and outer spaces do not hide a valid one.
  EXPECT_EQ(passoVivoDoRaciocinio(QStringLiteral("x\nLendo arquivos")), QString());
  EXPECT_EQ(passoVivoDoRaciocinio(QStringLiteral("x\n  🔍 Lendo arquivos \n\n")), QStringLiteral("🔍 Lendo arquivos"));
  EXPECT_EQ(passoVivoDoRaciocinio(QStringLiteral("🔍") + QString(159, u'a')), QString());
  EXPECT_EQ(forjaDoRaciocinio(QStringLiteral("Gerando a imagem e Criando o video")), ForjaNaResposta::video);
  // The match is case-sensitive: the same phrase with a small first letter is not recognised.
  EXPECT_EQ(forjaDoRaciocinio(QStringLiteral("criando o video")), ForjaNaResposta::nada);
  EXPECT_EQ(larguraDoAvisoDeCopia(13, 1000), 173);
  EXPECT_EQ(larguraDoAvisoDeCopia(2, 1000), 128);
  // The width stops at 240 however long the text is, and a window of 200 lowers it to 176, leaving
  // 24 free.
  EXPECT_EQ(larguraDoAvisoDeCopia(40, 1000), 240);
  EXPECT_EQ(larguraDoAvisoDeCopia(40, 200), 176);
}

TEST(Blocos, TextoEditavelEMidias) {
  // Case and extra spaces, at the ends or between the words, make no difference to the language
  // name.
  EXPECT_TRUE(linguagemDeTextoEditavel(QStringLiteral(" Email  resposta")));
  EXPECT_FALSE(linguagemDeTextoEditavel(QStringLiteral("python")));
  EXPECT_FALSE(linguagemDeTextoEditavel(QString()));
  EXPECT_EQ(textoDasMidiasExcluidas(1), QStringLiteral("Mídia excluída"));
  EXPECT_EQ(textoDasMidiasExcluidas(3), QStringLiteral("Mídias excluídas (3)"));
}

TEST(Intercalados, AgrupaPorPosicao) {
  AcaoDaIa a0, a5, b5, semPos, alem;
  a0.rotulo = QStringLiteral("a0");
  a0.aposTexto = 0;
  a5.rotulo = QStringLiteral("a5");
  a5.aposTexto = 5;
  b5.rotulo = QStringLiteral("b5");
  b5.aposTexto = 5;
  semPos.rotulo = QStringLiteral("fim");
  alem.rotulo = QStringLiteral("alem");
  alem.aposTexto = 999;
  // The text length is 10, so the action with no position and the one at 999 both end there. The
  // blocks come out in order of position although the input is not, and the blank note at 2 makes
  // no block of its own.
  const auto blocos = blocosDeAcoesIntercaladas({a5, a0, b5, semPos, alem},
                                                {{5, QStringLiteral("  lendo ")}, {2, QStringLiteral("  ")}, {7, QStringLiteral("x")}}, 10);
  ASSERT_EQ(blocos.size(), 4);
  EXPECT_EQ(blocos[0].posicao, 0);
  EXPECT_EQ(blocos[1].posicao, 5);
  EXPECT_EQ(blocos[1].acoes.size(), 2);
  // Actions at one position keep the order in which they were given.
  EXPECT_EQ(blocos[1].acoes[0].rotulo, QStringLiteral("a5"));
  EXPECT_EQ(blocos[1].emCurso, QStringList{QStringLiteral("lendo")});
  EXPECT_EQ(blocos[2].posicao, 7);
  EXPECT_TRUE(blocos[2].acoes.isEmpty());
  EXPECT_EQ(blocos[3].posicao, 10);
  EXPECT_EQ(blocos[3].acoes.size(), 2);
}
