/*
 * Checks the conversation rules as plain functions: literal inputs go in, and the returned text,
 * flag or optional is compared with a literal answer. The tests share nothing but the constants
 * below, so they can run in any order. Where a rule has many cases, a table of rows feeds one loop
 * and a failing row prints its own input, so a new case is a new row. Several rows match two rules
 * at once, and those rows are what fix the precedence between rules.
 */
#include "core/conversa/regras.h"

#include <gtest/gtest.h>

using namespace regras;

namespace {
// The expected screen texts are written out in full here, so a changed word in the rules shows up
// as a failed comparison.
const QString vazia = QStringLiteral("A resposta falhou. Toque em tentar de novo.");
const QString semResposta = QStringLiteral("O modelo não conseguiu responder desta vez. Tente de novo.");
const QString homologacao = QStringLiteral(
    "Este motor ainda não concluiu a homologação Code neste ambiente. Abra Ajustes → Provedores, "
    "toque em Testar e conclua as seis provas antes de alterar projetos.");
const QString demorou = QStringLiteral("A resposta demorou demais e foi encerrada. Tente de novo.");
const QString semConexao =
    QStringLiteral("Sem conexão com o servidor agora. Tente de novo em instantes.");
const QString generica = QStringLiteral(
    "Não consegui responder agora. Tente de novo; se continuar, fale com o suporte.");
} // namespace

// Rows that fit two rules decide the order. "SocketException: tempo esgotado na rede" names both a
// timeout and the network and must give the timeout text, so the timeout rule has to run before
// the connection rule.
TEST(ErroParaTela, CadaRegraNaOrdem) {
  const QString frase = QStringLiteral("O projeto mudou durante a tarefa.");
  struct Caso {
    std::optional<QString> erro;
    bool admin;
    QString esperado;
  };
  // Blank input is settled before the admin flag counts; after that an admin gets the raw error,
  // only trimmed. For others, the code in front of a credit or guest message is cut, and a known
  // phrase is lifted out of the noise around it. The code resposta_vazia counts only at the start:
  // "falhou: resposta_vazia" falls to the generic text, and adding "na rede" turns that into the
  // connection text. The homologation rule accepts both the code with an underscore and the
  // accented words.
  const QList<Caso> casos{
      {std::nullopt, false, vazia},
      {QStringLiteral("   "), true, vazia},
      {QStringLiteral("resposta_vazia: nada veio"), true, QStringLiteral("resposta_vazia: nada veio")},
      {QStringLiteral("  timeout após 120 s "), true, QStringLiteral("timeout após 120 s")},
      {QStringLiteral("insufficient_credits: Seus créditos acabaram."), false,
       QStringLiteral("Seus créditos acabaram.")},
      {QStringLiteral("guest_limit: Crie uma conta para continuar."), false,
       QStringLiteral("Crie uma conta para continuar.")},
      {QStringLiteral("HTTP 402: Saldo insuficiente"), false, QStringLiteral("HTTP 402: Saldo insuficiente")},
      {QStringLiteral("LlmException: ") + frase + QStringLiteral(" (stack xyz)"), false, frase},
      {QStringLiteral("resposta_vazia: o motor terminou"), false, semResposta},
      {QStringLiteral("falhou: resposta_vazia"), false, generica},
      {QStringLiteral("falhou: resposta_vazia na rede"), false, semConexao},
      {QStringLiteral("Motor sem homologacao_code"), false, homologacao},
      {QStringLiteral("Falta a Homologação Code"), false, homologacao},
      {QStringLiteral("SocketException: tempo esgotado na rede"), false, demorou},
      {QStringLiteral("TimeoutException"), false, demorou},
      {QStringLiteral("SocketException: Connection refused"), false, semConexao},
      {QStringLiteral("sem conexão"), false, semConexao},
      {QStringLiteral("HTTP 500 Internal Server Error"), false, generica},
  };
  // The phrase list holds one entry for every row, so rows that don't contain it also show that
  // the list alone changes nothing.
  for (const Caso &c : casos)
    EXPECT_EQ(erroParaTela(c.erro, c.admin, {frase}), c.esperado) << c.erro.value_or("<none>").toStdString();
}

// The order of the list decides, not the position in the error. "Segunda frase." comes first in
// the text, yet "Primeira frase." is returned because it is first in the list.
TEST(ErroParaTela, FrasesLegiveisNaOrdemEmQueEntraram) {
  const QStringList frases{QStringLiteral("Primeira frase."), QStringLiteral("Segunda frase.")};
  EXPECT_EQ(erroParaTela(QStringLiteral("x Segunda frase. y Primeira frase."), false, frases),
            QStringLiteral("Primeira frase."));
}

// A request needs an order to act together with a target, either the web or a link. "o que é a
// web?" has the target but no order, and a link followed by a question stays false, while the same
// link with "resuma" is true.
TEST(PedidoDePesquisa, PedidosEPerguntas) {
  struct Caso {
    const char *texto;
    bool pede;
  };
  // Two kinds of text hold both verb and target and still give false: a standing instruction
  // ("sempre que", "automaticamente") and a question about ability ("consegue", "pode"). Capital
  // letters, repeated spaces and a line break between the words don't prevent a match, and the
  // target may come before the verb.
  const QList<Caso> casos{
      {"pesquise na internet o preço do dólar hoje", true},
      {"Procure   na\n WEB as notícias de agora", true},
      {"na internet, busque a cotação", true},
      {"sempre que eu perguntar, pesquise na web antes de responder", false},
      {"automaticamente consulte a internet", false},
      {"voce consegue pesquisar na internet?", false},
      {"vc pode procurar na web?", false},
      {"abra https://exemplo.com.br/artigo e resuma", true},
      {"https://exemplo.com.br/artigo o que acha?", false},
      {"o que é a web?", false},
      {"", false},
      {"   ", false},
      // \w knows only ASCII: "pesquisá" ends before the accent, so the verb still matches.
      {"pesquisá-la na internet", true},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(pedidoPedePesquisaInternet(QString::fromUtf8(c.texto)), c.pede) << c.texto;
}

// A turn tells that it goes without commands only while the terminal's gate
// is closed and the conversation codes or the text asks to run something.
TEST(ComandosFechados, SoQuandoAPortaFechaOQueOPedidoPrecisa) {
  struct Caso {
    bool fechado, codigo;
    const char *pedido;
    bool avisa;
  };
  // The columns are gate closed, coding conversation, request, and expected notice. With the gate
  // closed, coding alone is enough, so even "Olá" gives the notice; without coding the words
  // decide. With the gate open nothing gives it, not even a coding conversation that asks to run
  // tests.
  const Caso casos[] = {
      {true, true, "Olá", true},
      {true, false, "Rode os testes do projeto", true},
      {true, false, "execute npm install", true},
      {true, false, "pode instalar as dependências?", true},
      {true, false, "Qual é a capital da França?", false},
      {true, false, "", false},
      {false, true, "Rode os testes", false},
      {false, false, "rode o build", false},
      // Only whole words: "terminal" asks, "terminou" does not.
      {true, false, "O filme terminou bem?", false},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(avisarComandosFechados(c.fechado, c.codigo, QString::fromUtf8(c.pedido)), c.avisa) << c.pedido;
}

// The flag picks which of the two house names is right, and the result is the corrected name or
// nothing. The name is trimmed and compared without regard to case.
TEST(MotorDaCasa, CorrecaoPeloModo) {
  EXPECT_EQ(motorDaCasaCorrigido(QStringLiteral("vexora"), true), QStringLiteral("Zelvi"));
  EXPECT_EQ(motorDaCasaCorrigido(QStringLiteral(" Zelvi "), false), QStringLiteral("Vexora"));
  // An empty optional means leave the name alone. It covers both a house name that already fits
  // the mode, in whatever case, and a name from outside the house, which must not be replaced.
  EXPECT_EQ(motorDaCasaCorrigido(QStringLiteral("ZELVI"), true), std::nullopt);
  EXPECT_EQ(motorDaCasaCorrigido(QStringLiteral("gpt-5"), true), std::nullopt);
  // A set first argument turns the answer off even with the text that otherwise gives true, and a
  // text of spaces counts as no text.
  EXPECT_TRUE(codigoCanonico(false, QStringLiteral(" app ")));
  EXPECT_FALSE(codigoCanonico(true, QStringLiteral("app")));
  EXPECT_FALSE(codigoCanonico(false, QStringLiteral("  ")));
}

TEST(Niveis, ListaDoModeloEPadroes) {
  // Entries are trimmed and lowered before duplicates are dropped, so " High " and "high" become
  // one, and the order of first appearance is kept.
  EXPECT_EQ(niveisDeLista({QStringLiteral(" High "), QStringLiteral("high"), QStringLiteral("LOW"),
                           QStringLiteral("")}),
            (QStringList{QStringLiteral("high"), QStringLiteral("low")}));
  // Without a preference the default depends on the list: medium for the house levels, auto for
  // the standard ones.
  EXPECT_EQ(nivelPadraoEntre(niveisDaCasa(), QString()), QStringLiteral("medium"));
  EXPECT_EQ(nivelPadraoEntre(niveisPadrao(), QString()), QStringLiteral("auto"));
  // The preference is normalised before the lookup, so " HIGH" finds high. One that isn't in the
  // list is ignored, and a list with neither medium nor auto falls back to its first entry, here
  // low.
  EXPECT_EQ(nivelPadraoEntre(niveisPadrao(), QStringLiteral(" HIGH")), QStringLiteral("high"));
  EXPECT_EQ(nivelPadraoEntre({QStringLiteral("low"), QStringLiteral("max")}, QStringLiteral("xx")),
            QStringLiteral("low"));
  // An empty list has no first entry to fall back on, so auto is the last resort.
  EXPECT_EQ(nivelPadraoEntre({}, QString()), QStringLiteral("auto"));
}

// Case is folded but spaces are kept, so "on " is not "on" and becomes auto like any unknown
// value.
TEST(ModoWeb, NormalizacaoSemAparar) {
  EXPECT_EQ(normalizarModoWeb(QStringLiteral("ON")), QStringLiteral("on"));
  EXPECT_EQ(normalizarModoWeb(QStringLiteral("sempre")), QStringLiteral("auto"));
  EXPECT_EQ(normalizarModoWeb(QStringLiteral("on ")), QStringLiteral("auto"));
  EXPECT_EQ(normalizarModoWeb(QStringLiteral("off")), QStringLiteral("off"));
}

TEST(SelecaoMcp, ExclusivoETrava) {
  // Only x is exclusive here. The third argument of the selection call says whether the last one
  // is being switched on or off.
  auto exclusivo = [](const QString &s) { return s == QLatin1String("x"); };
  const QStringList comA = proximaSelecaoMcp({QStringLiteral("a")}, exclusivo, true, QStringLiteral("b"));
  EXPECT_EQ(comA, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  // Switching on the exclusive entry drops both a and b, and switching on an ordinary one
  // afterwards drops x, so x never shares a selection.
  const QStringList soX = proximaSelecaoMcp(comA, exclusivo, true, QStringLiteral("x"));
  EXPECT_EQ(soX, QStringList{QStringLiteral("x")});
  EXPECT_EQ(proximaSelecaoMcp(soX, exclusivo, true, QStringLiteral("a")), QStringList{QStringLiteral("a")});
  EXPECT_EQ(proximaSelecaoMcp(comA, exclusivo, false, QStringLiteral("a")), QStringList{QStringLiteral("b")});

  // For the lock, everything but util counts as a system. A conversation holds on to the system it
  // started with, but may still add servers that aren't systems.
  auto sistema = [](const QString &s) { return s != QLatin1String("util"); };
  EXPECT_EQ(recusaDaTravaMcp({}, sistema, false, {}, QStringLiteral("a")), std::nullopt);
  // The same call that passes with nothing fixed is refused once a is fixed, because it would
  // switch a off.
  EXPECT_EQ(recusaDaTravaMcp({QStringLiteral("a")}, sistema, false, {}, QStringLiteral("a")),
            RecusaTravaMcp::fixoNaConversa);
  // With a fixed, a second system b is refused, while util beside a is accepted.
  EXPECT_EQ(recusaDaTravaMcp({QStringLiteral("a")}, sistema, true,
                             {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("b")),
            RecusaTravaMcp::outroSistemaFixo);
  EXPECT_EQ(recusaDaTravaMcp({QStringLiteral("a")}, sistema, true,
                             {QStringLiteral("a"), QStringLiteral("util")}, QStringLiteral("util")),
            std::nullopt);
}

TEST(InstrucaoMcp, ParagrafoComEntradas) {
  // The translator returns its input, so the checks below see the source wording.
  auto id = [](const QString &t) { return t; };
  EXPECT_EQ(instrucaoDosMcpsDaConversa({}, id), QString());
  // The first field is the shown name and the second builds the tool prefix, so "Banco" is listed
  // with mcp__banco__*. Entries are listed whether their flag is true or false.
  const QString t = instrucaoDosMcpsDaConversa(
      {{QStringLiteral("Banco"), QStringLiteral("banco"), true},
       {QStringLiteral("Git"), QStringLiteral("git"), false}},
      id);
  EXPECT_TRUE(t.startsWith(QStringLiteral(
      "Servidores MCP: esta conversa está ligada a \"Banco\" (ferramentas mcp__banco__*), \"Git\" "
      "(ferramentas mcp__git__*). Cada ferramenta MCP")));
  EXPECT_TRUE(t.endsWith(QStringLiteral("abrir uma nova conversa com aquele MCP.")));
}

TEST(SondagemDaConta, ParesResultantes) {
  using D = Disponibilidade;
  // A successful probe gives the pair true and false even when the account entered with the
  // opposite flags.
  EXPECT_EQ(estadoDaContaAposSondagem({}, false, true, true, D::disponivel), std::pair(true, false));
  // Out of reach never changes the flags.
  EXPECT_EQ(estadoDaContaAposSondagem({}, true, false, true, D::indisponivel), std::pair(true, false));
  EXPECT_EQ(estadoDaContaAposSondagem({}, false, true, false, D::indisponivel), std::pair(false, true));
  // A refusal clears the first flag. The second stays set if it was set already, and the next row
  // shows it stays clear when neither it nor the fourth argument is set.
  EXPECT_EQ(estadoDaContaAposSondagem({}, true, true, false, D::recusada), std::pair(false, true));
  EXPECT_EQ(estadoDaContaAposSondagem({}, true, false, false, D::recusada), std::pair(false, false));
  EXPECT_EQ(estadoDaContaAposSondagem(QStringLiteral(""), true, false, true, D::recusada),
            std::pair(false, true));
  // The guest domain is recognised despite the trailing space and raises the second flag. The
  // ordinary address below goes in with the same flags and the same refusal, and leaves it clear.
  EXPECT_EQ(estadoDaContaAposSondagem(QStringLiteral("ID@convidado.vexora.local "), true, false, true,
                                      D::recusada),
            std::pair(false, true));
  EXPECT_EQ(estadoDaContaAposSondagem(QStringLiteral("ana@x.com"), true, false, true, D::recusada),
            std::pair(false, false));
}
