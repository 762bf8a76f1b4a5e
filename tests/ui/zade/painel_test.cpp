// A conversation beside the main one: which copy of a message it shows, in
// which order, and why a floating window did not open.
#include "ui/zade/painel_de_zade.h"
#include "ui/zade/regras_do_zade.h"

#include <gtest/gtest.h>

namespace {

QString u8(const char *s) { return QString::fromUtf8(s); }

} // namespace

// A message the list holds and the engine's live copy: the one shown.
TEST(MensagensDoPainel, AMaisAvancadaDeDuasCopiasEAOrdemNaTela) {
  // Builds an assistant message with a single text part; the last argument becomes createdAt,
  // which the order on screen follows.
  const auto msg = [](const char *id, const char *status, const char *texto, qint64 criada) {
    Message m;
    m.id = QString::fromUtf8(id);
    m.role = QStringLiteral("assistant");
    m.status = QString::fromUtf8(status);
    m.parts << ContentPart::text(QString::fromUtf8(texto));
    m.createdAt = criada;
    return m;
  };
  // Row by row: a live message with another id wins outright; a live copy still streaming beats a
  // blocked one; a completed copy beats a streaming one even when the streaming text is longer;
  // between two streaming copies the longer text wins.
  struct Caso {
    Message listada, viva;
    bool vivaVence;
  } casos[] = {
      {msg("a", "completed", "tudo", 1), msg("b", "streaming", "t", 1), true},
      {msg("a", "blocked", "bloqueado", 1), msg("a", "streaming", "b", 1), true},
      {msg("a", "completed", "fim", 1), msg("a", "streaming", "fim e mais", 1), false},
      {msg("a", "streaming", "texto longo", 1), msg("a", "streaming", "texto", 1), false},
      {msg("a", "streaming", "texto longo", 1), msg("a", "completed", "texto", 1), true},
      {msg("a", "streaming", "t", 1), msg("a", "streaming", "texto", 1), true},
  };
  // Comparing addresses works because the function returns a reference to one of its two
  // arguments; returning a copy would make each row read as "the listed one won".
  for (const Caso &c : casos)
    EXPECT_EQ(&zade::mensagemMaisAvancadaVisual(c.listada, c.viva) == &c.viva, c.vivaVence)
        << c.listada.status.toStdString() << " / " << c.viva.status.toStdString();

  // Dated 5, before both answers, so it would come first if queued questions were shown; the
  // expected ids leave it out.
  Message fila = msg("q", "queued", "depois", 5);
  fila.role = QStringLiteral("user");
  // Stored newest first on purpose: m1 (10) must still come out before m2 (20).
  const QList<Message> guardadas{msg("m2", "completed", "segunda", 20), msg("m1", "completed", "primeira", 10), fila};
  QStringList ids;
  for (const Message &m : zade::mensagensNaTela(guardadas, msg("m3", "streaming", "viva", 30))) ids << m.id;
  EXPECT_EQ(ids, QStringList({"m1", "m2", "m3"}));
  ids.clear();
  // The live copy shares the id m2, so it competes with the stored one instead of adding a third
  // row, and the completed "segunda" wins.
  for (const Message &m : zade::mensagensNaTela(guardadas, msg("m2", "streaming", "segunda e mais", 20))) ids << m.text();
  EXPECT_EQ(ids, QStringList({"primeira", "segunda"}));
}

TEST(MensagensDoPainel, JanelaFlutuanteDizPorQueNaoAbriu) {
  EXPECT_TRUE(PainelDeZadeState::avisoDaJanela(ResultadoJanelaFlutuante::abriu).isEmpty());
  EXPECT_EQ(PainelDeZadeState::avisoDaJanela(ResultadoJanelaFlutuante::jaAberta),
            u8("Esta conversa já está aberta em outra janela."));
  EXPECT_EQ(PainelDeZadeState::avisoDaJanela(ResultadoJanelaFlutuante::limite),
            u8("Você pode manter até 2 conversas em janelas flutuantes."));
  EXPECT_EQ(PainelDeZadeState::avisoDaJanela(ResultadoJanelaFlutuante::indisponivel),
            u8("Janelas flutuantes estão disponíveis no Vexora para Windows."));
  EXPECT_EQ(PainelDeZadeState::avisoDaJanela(ResultadoJanelaFlutuante::falhou),
            u8("Não consegui abrir esta conversa em outra janela."));
}
