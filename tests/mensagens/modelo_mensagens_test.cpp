/*
 * Checks the records behind the conversation list: message previews, contact names and initials,
 * the reply window, service accounts, event parsing, and the hours and colours shown. The tests
 * fill plain records by hand or build them from JSON, then compare the derived text or number with
 * a literal. They need no folder, host or event loop, and the current time is passed in as an
 * argument, so results don't depend on when they run. Several tests reuse one record and change a
 * field at a time, so the order of their lines matters.
 */
#include "data/base/erros.h"
#include "mensagens/modelo_mensagens.h"

#include <QDateTime>
#include <gtest/gtest.h>

// A caption or file name replaces the generic word after the type's emoji. A type without a label
// of its own, such as "location" here, falls to "Mensagem" when it has no text.
TEST(RegistrosDeMensagens, PreviaPorTipo) {
  const struct {
    const char *tipo, *texto, *nome, *previa;
  } casos[] = {
      {"image", "legenda", "", "📷 legenda"}, {"image", "", "", "📷 Foto"},       {"document", "", "", "📄 Documento"},
      {"document", "", "nota.pdf", "📄 nota.pdf"}, {"location", "", "", "Mensagem"}, {"text", "Oi", "", "Oi"},
      {"sticker", "", "", "Figurinha"},        {"audio", "", "", "🎤 Áudio"},      {"video", "", "", "🎬 Vídeo"},
  };
  for (const auto &c : casos) {
    MensagemMsg m;
    m.tipo = QString::fromUtf8(c.tipo);
    m.texto = QString::fromUtf8(c.texto);
    m.midiaNome = QString::fromUtf8(c.nome);
    EXPECT_EQ(m.previa(), QString::fromUtf8(c.previa)) << c.tipo << " " << c.texto;
  }
}

TEST(RegistrosDeMensagens, NomeIniciaisCanalEJanela) {
  // The record is reused on purpose: the address book name wins over the profile name, which wins
  // over the conversation id. A profile name of blanks counts as none, and the id gets a "+" when
  // it is all digits.
  ConversaMsg c;
  c.contaId = QStringLiteral("whatsapp:123");
  c.conversaId = QStringLiteral("5511999");
  c.nomePerfil = QStringLiteral("   ");
  EXPECT_EQ(c.nome(), QStringLiteral("+5511999"));
  EXPECT_EQ(c.iniciais(), QStringLiteral("#"));
  EXPECT_EQ(c.canal(), QStringLiteral("whatsapp"));
  c.conversaId = QStringLiteral("abc");
  EXPECT_EQ(c.nome(), QStringLiteral("abc"));
  c.nomePerfil = QStringLiteral("ana maria souza");
  // Initials come from the first and last words, so "maria" is skipped.
  EXPECT_EQ(c.iniciais(), QStringLiteral("AS"));
  c.nomeAgenda = QStringLiteral("Zé");
  EXPECT_EQ(c.iniciais(), QStringLiteral("Z"));
  c.nomeAgenda = QStringLiteral("11 22 33");
  EXPECT_EQ(c.iniciais(), QStringLiteral("#"));
  // Words part at ASCII white space and marks; an emoji is a letter of its own,
  // a space beyond ASCII stays inside its word.
  const struct {
    // Words that start with a digit give no initial: "ana 2 bia 3" yields "AB", and a name with no
    // usable word yields "#".
    const char *nome, *iniciais;
  } casos[] = {{"ana\t\nbeatriz", "AB"}, {"(ana)-[bia]", "AB"}, {"  joão  ", "J"}, {"😀 ana", "😀A"},
               {"ana\u00a0bia", "A"}, {"ana 2 bia 3", "AB"}, {"...", "#"}};
  for (const auto &k : casos) {
    c.nomeAgenda = QString::fromUtf8(k.nome);
    EXPECT_EQ(c.iniciais(), QString::fromUtf8(k.iniciais)) << k.nome;
  }
  // With no incoming message recorded, the window is closed.
  EXPECT_EQ(c.janelaS(1000), 0);
  c.ultimaEntradaEm = 1000;
  // The window lasts 86400 seconds from the last incoming message: five seconds before its end 5
  // remain, and one second past it the result stops at 0 instead of going negative.
  EXPECT_EQ(c.janelaS(1000 + 86400 - 5), 5);
  EXPECT_EQ(c.janelaS(1000 + 86401), 0);
}

TEST(RegistrosDeMensagens, ContaDoServico) {
  ContaMensageiro c{Json{{"id", "whatsapp:1"}, {"canal", "whatsapp"}}};
  EXPECT_EQ(c.apelido(), QStringLiteral("whatsapp"));
  EXPECT_EQ(c.papel(), QStringLiteral("ver"));
  EXPECT_FALSE(c.possoResponder());
  EXPECT_EQ(c.cor(), 0xFF64748Bu);
  const struct {
    // The colour is held as JSON, not text, so that a value of the wrong type (12) can be tried
    // too; it gets the same default as bad hex digits.
    Json cor;
    quint32 esperada;
  } cores[] = {{"#25D366", 0xFF25D366}, {"25d366", 0xFF25D366}, {"#GGGGGG", 0xFF64748B}, {12, 0xFF64748B}};
  for (const auto &k : cores) {
    c.dados["cor"] = k.cor;
    EXPECT_EQ(c.cor(), k.esperada) << k.cor.dump();
  }
  c.dados["canal_nome"] = "";
  // A name that is present but empty is kept; the channel stands in when the key is absent.
  EXPECT_EQ(c.apelido(), QString());
  c.dados["papel"] = "responder";
  EXPECT_TRUE(c.possoResponder());
}

TEST(RegistrosDeMensagens, EventoMalFormadoFalha) {
  const MensagemMsg m = MensagemMsg::deEvento(Json{{"t", "msg"}, {"conta", "whatsapp:1"}, {"conversa", 5511}, {"id", "x"},
                                                   {"ts", 12.9}, {"midia", {{"id", "m1"}, {"voz", true}}},
                                                   {"status", "failed"}, {"erro", "Número sem WhatsApp."}});
  // A numeric conversation id is accepted and turned into text, and a fractional time loses its
  // fraction: 12.9 becomes 12.
  EXPECT_EQ(m.conversaId, QStringLiteral("5511"));
  EXPECT_EQ(m.ts, 12);
  EXPECT_TRUE(m.voz);
  EXPECT_TRUE(m.temMidia());
  EXPECT_EQ(m.erro, QStringLiteral("Número sem WhatsApp."));
  EXPECT_EQ(MensagemMsg::deEvento(Json{{"t", "msg"}}).erro, QString());
  EXPECT_EQ(MensagemMsg::deEvento(Json{{"t", "nota"}}).tipo, QStringLiteral("nota"));
  // Wrong shapes throw instead of being replaced by defaults: an object as account, a time too
  // large for 64 bits, a time given as text, media that isn't an object, and a number in "por".
  for (const Json &ruim : {Json{{"conta", {{"a", 1}}}}, Json{{"ts", 1e300}}, Json{{"ts", "-5"}}, Json{{"midia", "texto"}},
                           Json{{"por", 3}}})
    EXPECT_THROW(MensagemMsg::deEvento(ruim), ErroDeEstado) << ruim.dump();
}

TEST(RegistrosDeMensagens, HorasECores) {
  const QDateTime hoje(QDate(2026, 1, 1), QTime(9, 5));
  const qint64 agora = hoje.toSecsSinceEpoch();
  EXPECT_EQ(horaDaLista(0, agora), QString());
  EXPECT_EQ(horaDaLista(QDateTime(QDate(2026, 1, 1), QTime(8, 3)).toSecsSinceEpoch(), agora), QStringLiteral("08:03"));
  // Days are compared by calendar date, not by elapsed hours: 23:00 is about ten hours before
  // 09:05 yet reads "Ontem", even across the year's end.
  EXPECT_EQ(horaDaLista(QDateTime(QDate(2025, 12, 31), QTime(23, 0)).toSecsSinceEpoch(), agora), QStringLiteral("Ontem"));
  EXPECT_EQ(horaDaLista(QDateTime(QDate(2025, 12, 30), QTime(23, 0)).toSecsSinceEpoch(), agora), QStringLiteral("30/12/25"));
  EXPECT_EQ(horaCurtaDe(agora), QStringLiteral("09:05"));
  EXPECT_EQ(corDoContato(QString()), 0xFF128C7Eu);
  // "a" is 97: 97 mod 8 = 1.
  EXPECT_EQ(corDoContato(QStringLiteral("a")), 0xFF2563EBu);
}
