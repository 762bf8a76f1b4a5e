/*
 * Checks how the team records read loosely typed JSON and how the display helpers turn times,
 * names and errors into text. The record tests parse literal JSON with `j`, build a record from it
 * and compare the getters with the expected default or converted value. Tables cover the
 * permission and summary cases, and a failing row prints its JSON.
 */
#include "equipe/operacoes_da_equipe.h"
#include "equipe/registros_da_equipe.h"
#include "data/base/erros.h"
#include "llm/llm_exception.h"

#include <gtest/gtest.h>

namespace {
Json j(const char *texto) { return Json::parse(texto); }
} // namespace

TEST(RegistrosDaEquipe, ConversaDaCaixaLeComPadroes) {
  const ConversaDaCaixa vazia(j("{}"));
  EXPECT_EQ(vazia.id(), QString());
  EXPECT_EQ(vazia.naoLidas(), 0);
  EXPECT_EQ(vazia.quando(), 0);
  EXPECT_EQ(vazia.atividade(), 0);
  EXPECT_FALSE(vazia.ultima());
  EXPECT_TRUE(vazia.pessoas().isEmpty());

  // A numeric id becomes text, 3.9 is cut to 3, and the entries of "pessoas" that are not objects
  // (7 and "x") are dropped, so index 1 is "b". A "contato" that is a list counts as absent.
  const ConversaDaCaixa c(j(R"({"id": 42, "tipo": "canal", "nao_lidas": 3.9, "fixada": "true", "pessoal": true,
      "pessoas": [{"id": "a"}, 7, "x", {"id": "b"}], "criada_em": 100, "contato": [1]})"));
  EXPECT_EQ(c.id(), QStringLiteral("42"));
  EXPECT_EQ(c.naoLidas(), 3);
  EXPECT_FALSE(c.fixada());  // only the boolean true counts
  EXPECT_TRUE(c.pessoal());
  ASSERT_EQ(c.pessoas().size(), 2);
  EXPECT_EQ(c.pessoas()[1]["id"], "b");
  EXPECT_EQ(c.quando(), 100);
  EXPECT_EQ(c.atividade(), 100);
  EXPECT_FALSE(c.contato());

  // The time of the last message wins over "criada_em": 200.7 gives 200, not 100. The count 1e300
  // fits no integer and reads as 0.
  const ConversaDaCaixa d(j(R"({"ultima": {"quando": 200.7}, "criada_em": 100, "atividade": 300, "nao_lidas": 1e300})"));
  EXPECT_EQ(d.quando(), 200);
  EXPECT_EQ(d.atividade(), 300);
  EXPECT_EQ(d.naoLidas(), 0);
  // Not an object at all: every default.
  EXPECT_EQ(ConversaDaCaixa(j("[1, 2]")).nome(), QString());
}

TEST(RegistrosDaEquipe, QuemPodeSairELevar) {
  struct Caso {
    const char *sala;
    // A plain canal cannot be left, but a restricted one can, and a grupo can even with "restrita"
    // false. In an ia room the owner cannot leave. An admin may take people out of the restricted
    // room of row six, but not out of the personal one of row nine.
    bool sair, admin, restrita, temPessoas, tirar;
  } casos[] = {
      {R"({"tipo": "direta"})", false, false, false, false, false},
      {R"({"tipo": "canal"})", false, false, false, true, false},
      {R"({"tipo": "canal", "restrita": true})", true, false, true, true, false},
      {R"({"tipo": "grupo", "restrita": false})", true, false, true, true, false},
      {R"({"tipo": "ia", "restrita": true, "sou_dono_conversa": true})", false, false, true, true, false},
      {R"({"tipo": "ia", "restrita": true, "pode_gerenciar": true, "meu_papel_equipe": "admin"})", true, true, true,
       true, true},
      {R"({"tipo": "ia", "pessoal": true, "sou_dono_conversa": true})", false, false, false, true, false},
      {R"({"tipo": "ia", "pessoal": true})", true, false, false, true, false},
      {R"({"tipo": "ia", "pessoal": true, "pode_gerenciar": true, "meu_papel_equipe": "dono"})", false, true, false,
       true, false},
      {R"({})", false, false, false, true, false},
  };
  for (const Caso &c : casos) {
    const ConversaGerenciavel g(j(c.sala));
    EXPECT_EQ(g.podeSair(), c.sair) << c.sala;
    EXPECT_EQ(g.souAdminDaEquipe(), c.admin) << c.sala;
    EXPECT_EQ(g.restrita(), c.restrita) << c.sala;
    EXPECT_EQ(g.temPessoas(), c.temPessoas) << c.sala;
    EXPECT_EQ(g.podeTirarDaEquipe(), c.tirar) << c.sala;
  }
  // One active team in the list is enough, and a default ResumoEquipe counts as active. Without
  // "pessoal" the same list gives false.
  const ConversaGerenciavel levavel(j(R"({"tipo": "ia", "pessoal": true, "pode_gerenciar": true})"));
  ResumoEquipe inativa;
  inativa.ativa = false;
  EXPECT_FALSE(levavel.podeLevarParaEquipe({}));
  EXPECT_FALSE(levavel.podeLevarParaEquipe({inativa}));
  EXPECT_TRUE(levavel.podeLevarParaEquipe({inativa, ResumoEquipe{}}));
  EXPECT_FALSE(ConversaGerenciavel(j(R"({"tipo": "ia", "pode_gerenciar": true})")).podeLevarParaEquipe({ResumoEquipe{}}));
}

TEST(RegistrosDaEquipe, ResumoEConviteDeJson) {
  struct Caso {
    const char *mapa;
    // Only the boolean false makes a team inactive: null and 0 both leave it active. Text is not
    // parsed as a number, so "3" members reads as 0, while 3.5 is cut to 3.
    ResumoEquipe esperado;
  } casos[] = {
      {"{}", {QString(), QString(), QStringLiteral("membro"), 0, true, 0}},
      {R"({"id": "e1", "nome": "Time", "papel": "dono", "membros": 3.5, "ativa": false, "nao_lidas": 2})",
       {QStringLiteral("e1"), QStringLiteral("Time"), QStringLiteral("dono"), 3, false, 2}},
      {R"({"id": 7, "ativa": null, "membros": "3", "nao_lidas": 1e300})",
       {QStringLiteral("7"), QString(), QStringLiteral("membro"), 0, true, 0}},
      {R"({"ativa": 0, "papel": "admin"})", {QString(), QString(), QStringLiteral("admin"), 0, true, 0}},
  };
  for (const Caso &c : casos) EXPECT_EQ(ResumoEquipe::deJson(j(c.mapa)), c.esperado) << c.mapa;
  EXPECT_FALSE(ResumoEquipe::deJson(j("{}")).souAdmin());
  EXPECT_TRUE(ResumoEquipe::deJson(j(R"({"papel": "admin"})")).souAdmin());

  EXPECT_EQ(ConviteEquipe::deJson(j(R"({"id": 1, "equipe_nome": "T", "convidado_por": "Ana", "token": "k"})")),
            (ConviteEquipe{QStringLiteral("1"), QStringLiteral("T"), QStringLiteral("Ana"), QStringLiteral("k")}));
  EXPECT_EQ(ConviteEquipe::deJson(j("{}")), ConviteEquipe{});
}

TEST(OperacoesDaEquipe, Formatos) {
  // These times are built in local time, so the expected texts do not hang on the machine's time
  // zone.
  const QDateTime agora(QDate(2026, 3, 10), QTime(15, 0));
  const qint64 cedo = QDateTime(QDate(2026, 3, 10), QTime(8, 5)).toSecsSinceEpoch();
  const qint64 anoPassado = QDateTime(QDate(2025, 3, 10), QTime(8, 5)).toSecsSinceEpoch();
  EXPECT_EQ(equipe::_horaDaLista(cedo, agora), QStringLiteral("08:05"));
  // Same day and month, one year earlier: the full date must be compared, or this would pass for
  // today and show 08:05.
  EXPECT_EQ(equipe::_horaDaLista(anoPassado, agora), QStringLiteral("10/03"));
  EXPECT_EQ(equipe::_horaDaLista(0, agora), QString());
  EXPECT_EQ(equipe::_data(cedo), QStringLiteral("10/03 08:05"));
  EXPECT_EQ(equipe::_data(0), QString());
  EXPECT_EQ(equipe::_data(-5), QString());
  EXPECT_EQ(equipe::_inicial(QStringLiteral("  ana")), QStringLiteral("A"));
  EXPECT_EQ(equipe::_inicial(QStringLiteral("   ")), QStringLiteral("?"));
  EXPECT_EQ(equipe::_inicial(QString()), QStringLiteral("?"));
  // The emoji takes two UTF-16 units, so taking the first QChar alone would return half a
  // character.
  EXPECT_EQ(equipe::_inicial(QStringLiteral("\U0001F600x")), QStringLiteral("\U0001F600"));
}

TEST(OperacoesDaEquipe, TextoDoErro) {
  const QString generico = QStringLiteral("Não consegui falar com o servidor agora. Tente de novo.");
  EXPECT_EQ(textoDoErroDaEquipe(LlmException::http(403, QStringLiteral(R"({"error": {"message": "  Só o dono.  ", "type": "forbidden"}})"))),
            QStringLiteral("Só o dono."));
  // The message is blank once trimmed, so the exception's own text is used instead, and that text
  // must not be blank either.
  const LlmException semMensagem = LlmException::http(403, QStringLiteral(R"({"error": {"message": " ", "type": "x"}})"));
  EXPECT_EQ(textoDoErroDaEquipe(semMensagem), semMensagem.mensagem);
  EXPECT_FALSE(semMensagem.mensagem.trimmed().isEmpty());
  EXPECT_EQ(textoDoErroDaEquipe(ErroDeEstado(QStringLiteral("Entre na sua conta Vexora para usar a Equipe."))),
            QStringLiteral("Entre na sua conta Vexora para usar a Equipe."));
  EXPECT_EQ(textoDoErroDaEquipe(std::runtime_error("disco")), generico);
  // An int is no std::exception, so the text has to come from a path that accepts whatever was
  // thrown.
  EXPECT_EQ(textoDoErroDaEquipe(std::make_exception_ptr(42)), generico);
  EXPECT_EQ(textoDoErroDaEquipe(std::make_exception_ptr(LlmException(QStringLiteral("Caiu.")))), QStringLiteral("Caiu."));
}
