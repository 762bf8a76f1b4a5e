/*
 * Checks the chat's display rules as plain functions, with no window or engine behind them:
 * grouping answers, dividing turns and days, shortening names, and choosing labels and widths.
 * Messages come from msg and their instants from em, which together give full control over role,
 * status, model and day. The neighbour before a message is passed as a pointer, and null stands
 * for the first message of the conversation. "Today" is an argument as well, so the results do not
 * depend on the day the tests run.
 */
#include "ui/zade/regras_do_zade.h"

#include <QDateTime>
#include <gtest/gtest.h>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The instant is taken in the machine's local time zone. Noon is the default so that adding a few
// milliseconds cannot cross into another day.
qint64 em(int ano, int mes, int dia, int hora = 12) {
  return QDateTime(QDate(ano, mes, dia), QTime(hora, 0)).toMSecsSinceEpoch();
}

Message msg(const char *papel, qint64 criado, const char *texto = "", const char *modelo = "",
            const char *status = "completed") {
  Message m;
  // The id joins text and time, so two messages with the same text and instant share one.
  m.id = QString::fromUtf8(texto) + QString::number(criado);
  m.role = QString::fromLatin1(papel);
  m.createdAt = criado;
  m.model = QString::fromUtf8(modelo);
  m.status = QString::fromLatin1(status);
  ContentPart p;
  p.texto = QString::fromUtf8(texto);
  m.parts = {p};
  return m;
}

} // namespace

// Which consecutive answers read as one, and what the last one copies.
TEST(RegrasDoZade, RespostaVisualAgrupaSoRespostasCompativeisDoMesmoDia) {
  const qint64 dia = em(2026, 3, 3);
  // A missing model is compatible with any other, but two different ones split the run, as does a
  // failed, blocked or cancelled answer on the side tested. The last row is only one hour apart,
  // yet falls on two calendar days.
  struct Caso {
    const char *nome;
    Message anterior, atual;
    bool continua;
  } casos[] = {
      {"mesmo modelo, mesmo dia", msg("assistant", dia, "a", "m1"), msg("assistant", dia + 1, "b", "m1"), true},
      {"um sem modelo", msg("assistant", dia, "a", ""), msg("assistant", dia + 1, "b", "m2"), true},
      {"modelos diferentes", msg("assistant", dia, "a", "m1"), msg("assistant", dia + 1, "b", "m2"), false},
      {"anterior falhou", msg("assistant", dia, "a", "m1", "failed"), msg("assistant", dia + 1, "b", "m1"), false},
      {"atual cancelada", msg("assistant", dia, "a", "m1"), msg("assistant", dia + 1, "b", "m1", "cancelled"), false},
      {"anterior bloqueada", msg("assistant", dia, "a", "m1", "blocked"), msg("assistant", dia + 1, "b", "m1"), false},
      {"pergunta antes", msg("user", dia, "a"), msg("assistant", dia + 1, "b"), false},
      {"passa da meia-noite", msg("assistant", em(2026, 3, 3, 23)), msg("assistant", em(2026, 3, 4, 0)), false},
  };
  for (const Caso &c : casos) EXPECT_EQ(zade::continuaRespostaVisual(&c.anterior, c.atual), c.continua) << c.nome;
  EXPECT_FALSE(zade::continuaRespostaVisual(nullptr, casos[0].atual));

  const QList<Message> run{msg("user", dia, "pergunta"), msg("assistant", dia + 1, "um", "m"),
                           msg("assistant", dia + 2, "", "m"), msg("assistant", dia + 3, "dois", "m")};
  // From index 3 the text gathers back to the question, skipping the empty answer so that no extra
  // blank line appears. From index 1 later answers are ignored, and index 9, past the end, gives
  // an empty string.
  EXPECT_EQ(zade::textoDaRespostaVisual(run, 3), QStringLiteral("um\n\ndois"));
  EXPECT_EQ(zade::textoDaRespostaVisual(run, 1), QStringLiteral("um"));
  EXPECT_EQ(zade::textoDaRespostaVisual(run, 9), QString());
}

TEST(RegrasDoZade, DivisorSoEntreRespostaEPerguntaESeparadorQuandoODiaMuda) {
  const qint64 dia = em(2026, 3, 3);
  const Message p = msg("user", dia), r = msg("assistant", dia), p2 = msg("user", dia);
  // With nothing before it, a message gets no turn divider but does get its date, as the null case
  // of mudouDeDia shows below.
  EXPECT_FALSE(zade::separarTurnos(nullptr, p));
  EXPECT_TRUE(zade::separarTurnos(&r, p2));
  EXPECT_FALSE(zade::separarTurnos(&p, p2));
  EXPECT_FALSE(zade::separarTurnos(&p, r));
  EXPECT_TRUE(zade::mudouDeDia(nullptr, p));
  EXPECT_FALSE(zade::mudouDeDia(&p, r));
  EXPECT_TRUE(zade::mudouDeDia(&r, msg("user", em(2026, 3, 4, 0))));

  const QDate hoje(2026, 3, 10);
  // The year is written only when it differs from today's, for past and future alike; "Ontem"
  // depends on the calendar day, not on 24 hours having passed.
  struct Caso {
    qint64 quando;
    const char *rotulo;
  } dias[] = {{em(2026, 3, 10, 0), "Hoje"},     {em(2026, 3, 9, 23), "Ontem"},
              {em(2026, 3, 3), "3 de mar"},      {em(2024, 12, 28), "28 de dez de 2024"},
              {em(2026, 4, 2), "2 de abr"},      {em(2027, 1, 5), "5 de jan de 2027"}};
  for (const Caso &c : dias) EXPECT_EQ(zade::rotuloDoDia(c.quando, hoje), QString::fromUtf8(c.rotulo));
}

TEST(RegrasDoZade, TitulosENomesContamPontosDeCodigoECortamBrancos) {
  const QString vinteEQuatro(24, QLatin1Char('a'));
  EXPECT_EQ(zade::tituloCurtoMobile(vinteEQuatro), vinteEQuatro);
  // The limit is 24 with the ellipsis included: 25 letters become 23 plus the mark.
  EXPECT_EQ(zade::tituloCurtoMobile(vinteEQuatro + QLatin1Char('b')), QString(23, QLatin1Char('a')) + u"…");
  EXPECT_EQ(zade::tituloCurtoMobile(QStringLiteral("  Plano   de\tviagem  ")), QStringLiteral("Plano de viagem"));
  // 24 emoji are 48 storage units and still fit.
  QString emojis;
  for (int i = 0; i < 24; ++i) emojis += QString::fromUtf8("😀");
  EXPECT_EQ(zade::tituloCurtoMobile(emojis), emojis);
  // Each emoji takes two UTF-16 units, so 23 of them plus the ellipsis make 47; cutting by units
  // could split a pair in half.
  EXPECT_EQ(zade::tituloCurtoMobile(emojis + u"x").size(), 23 * 2 + 1);

  EXPECT_EQ(zade::nomeLimpo(QStringLiteral("   ")), QString());
  EXPECT_EQ(zade::nomeLimpo(QStringLiteral("  Ana   Maria  Souza ")), QStringLiteral("Ana Maria Souza"));
  EXPECT_EQ(zade::primeiroNome(QStringLiteral("  Ana   Maria ")), QStringLiteral("Ana"));
  EXPECT_EQ(zade::primeiroNome(QString()), QString());
}

TEST(RegrasDoZade, EtapasModoLateralELargurasDoRodape) {
  EXPECT_EQ(zade::rotuloDaEtapa(std::nullopt), QStringLiteral("Pronto"));
  EXPECT_EQ(zade::rotuloDaEtapa(std::nullopt, true), QStringLiteral("Respondendo"));
  EXPECT_TRUE(zade::etapaEmCurso(std::nullopt, true));
  EXPECT_EQ(zade::rotuloDaEtapa(QStringLiteral("concluida")), QStringLiteral("Tarefa concluída e verificada"));
  // An unknown step falls back to the resting label instead of showing its raw id.
  EXPECT_EQ(zade::rotuloDaEtapa(QStringLiteral("estranha")), QStringLiteral("Pronto"));
  EXPECT_TRUE(zade::etapaEmCurso(QStringLiteral("recuperando")));
  EXPECT_FALSE(zade::etapaEmCurso(QStringLiteral("interrompida")));
  EXPECT_FALSE(zade::aguardandoLugarDoCodigo(true, false, QStringLiteral("app"), true));
  // A name of spaces alone counts as no place chosen.
  EXPECT_TRUE(zade::aguardandoLugarDoCodigo(true, false, QStringLiteral("   "), true));
  EXPECT_FALSE(zade::aguardandoLugarDoCodigo(true, true, QString(), true));
  EXPECT_FALSE(zade::aguardandoLugarDoCodigo(true, false, QString(), false));

  using zade::ModoLateral;
  EXPECT_EQ(zade::modoLateral(false, 950, false), ModoLateral::fixa);
  EXPECT_EQ(zade::modoLateral(false, 950, true), ModoLateral::recolhida);
  EXPECT_EQ(zade::modoLateral(false, 850, false), ModoLateral::oculta);
  EXPECT_EQ(zade::modoLateral(true, 1400, false), ModoLateral::oculta);
  // Comparisons with NaN are false, so a width not yet known must fall on the fixed side, not the
  // hidden one.
  EXPECT_EQ(zade::modoLateral(false, std::nan(""), false), ModoLateral::fixa);

  EXPECT_TRUE(zade::rodapeCompacto(619));
  EXPECT_FALSE(zade::rodapeCompacto(620));
  // The space set aside grows in steps with the width: 195, then 239 from 400 on, and 342 at 700.
  // At 200 only 5 would remain, so the floor of 34 applies.
  EXPECT_EQ(zade::larguraMaximaDasPastilhas(399), 399 - 195);
  EXPECT_EQ(zade::larguraMaximaDasPastilhas(400), 400 - 239);
  EXPECT_EQ(zade::larguraMaximaDasPastilhas(700), 700 - 342);
  EXPECT_EQ(zade::larguraMaximaDasPastilhas(200), 34);
}
