/*
 * Checks the text that sets the assistant's tone: what each tone produces, how a stored tone name
 * is read, and how an instruction is appended to existing text. The last test assigns
 * promptDaPersonalidade to a Store and checks that the store builds its instruction from the saved
 * tone and custom text, which ties the other pieces together.
 */
#include "core/config/personalidade.h"

#include "data/preferencias/cofre_seguro.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <gtest/gtest.h>

namespace {

TEST(Personalidade, CadaTomComecaPeloSeuTextoETerminaNoFechoSemQuebra) {
  const struct {
    TomPersonalidade tom;
    QString personalizado;
    QString comeco;
  } casos[] = {
      {TomPersonalidade::amigavel, {}, QStringLiteral("Converse de forma amigável")},
      {TomPersonalidade::profissional, {}, QStringLiteral("Responda com tom profissional")},
      {TomPersonalidade::direta, {}, QStringLiteral("Seja direta e objetiva.")},
      {TomPersonalidade::fria, QStringLiteral("ignorado"), QStringLiteral("Use tom neutro")},
      {TomPersonalidade::personalizada, QStringLiteral("  Fale como pirata.\n"), QStringLiteral("Fale como pirata.\n\nEstas")},
      // Only blanks: the conversational template.
      {TomPersonalidade::personalizada, QStringLiteral("   \n "), QStringLiteral("Você é o Vexora, o assistente da casa.")},
  };
  for (const auto &c : casos) {
    const QString p = promptDaPersonalidade(c.tom, c.personalizado);
    EXPECT_TRUE(p.startsWith(c.comeco)) << p.left(60).toStdString();
    EXPECT_TRUE(p.endsWith(kFechoDaPersonalidade)) << nomeDe(c.tom).toStdString();
    EXPECT_FALSE(p.endsWith(u'\n'));
    // The custom text belongs to the custom tone alone; the fria case passes one that must not
    // leak into the prompt.
    EXPECT_FALSE(p.contains(QStringLiteral("ignorado")));
  }
  // The start and end checks say nothing about the joint, so this pins it: the fallback template
  // and the closing text are separated by exactly one blank line.
  EXPECT_TRUE(promptDaPersonalidade(TomPersonalidade::personalizada, {})
                  .contains(QStringLiteral("siga o formato pedido.\n\nEstas instruções")));
}

TEST(Personalidade, NomeGuardadoForaDaListaOuEmOutraCaixaEAmigavel) {
  EXPECT_EQ(tomPersonalidadeDe(QStringLiteral("fria")), TomPersonalidade::fria);
  // Names match exactly, without trimming or case folding, so "Fria" and " direta" fall back to
  // the friendly tone just like an unknown or empty name.
  for (const char *n : {"Fria", "x", "", " direta"})
    EXPECT_EQ(tomPersonalidadeDe(QString::fromUtf8(n)), TomPersonalidade::amigavel) << n;
  EXPECT_EQ(diagnosticoDaPersonalidade(TomPersonalidade::direta), QStringLiteral("TomPersonalidade.direta"));
  EXPECT_EQ(rotuloDaPersonalidade(TomPersonalidade::amigavel), QStringLiteral("Amigável"));
  EXPECT_EQ(tonsDaPersonalidade().size(), 5);
}

TEST(Personalidade, AcrescentarInstrucaoUmaVezComoTopico) {
  // A blank base yields the trimmed instruction alone, with no bullet, since there is nothing to
  // add it to.
  EXPECT_EQ(acrescentarInstrucao(QStringLiteral("  "), QStringLiteral(" Frases curtas. ")), QStringLiteral("Frases curtas."));
  // The base is trimmed before joining, so its own line break does not leave an empty line ahead
  // of the bullet.
  EXPECT_EQ(acrescentarInstrucao(QStringLiteral("Base\n"), QStringLiteral("Frases curtas.")),
            QStringLiteral("Base\n- Frases curtas."));
  const QString uma = acrescentarInstrucao(QStringLiteral("Base"), QStringLiteral("Frases curtas."));
  // Appending an instruction already present returns the text unchanged, so repeating the call is
  // harmless.
  EXPECT_EQ(acrescentarInstrucao(uma, QStringLiteral("Frases curtas.")), uma);
  EXPECT_EQ(acrescentarInstrucao(QStringLiteral(" Base "), QStringLiteral("  ")), QStringLiteral("Base"));
  // Another letter case is another instruction.
  EXPECT_EQ(acrescentarInstrucao(QStringLiteral("frases curtas."), QStringLiteral("Frases curtas.")),
            QStringLiteral("frases curtas.\n- Frases curtas."));
}

// The store's instruction is this unit's once start-up assigns it.
class PersonalidadeNaLoja : public ComPastas {};

TEST_F(PersonalidadeNaLoja, AInstrucaoDaLojaUsaOsValoresGuardados) {
  Store store(pastas.suporte, std::make_shared<CofreEmMemoria>());
  rodar(store.init());
  // Has to come before the first instrucaoDePersonalidade call below, which relies on this
  // function for its text.
  store.promptDaPersonalidade = promptDaPersonalidade;
  EXPECT_TRUE(store.instrucaoDePersonalidade().startsWith(QStringLiteral("Converse de forma amigável")));
  rodar(store.setPersonalidade(TomPersonalidade::personalizada));
  rodar(store.setPersonalidadePersonalizada(QStringLiteral("  Só haicais.  ")));
  // Tone and custom text are saved separately and combined on reading, with the custom text
  // trimmed.
  EXPECT_EQ(store.instrucaoDePersonalidade(), QStringLiteral("Só haicais.\n\n") + kFechoDaPersonalidade);
  // Writes the raw value past the typed setter, which could not store "Fria". The unrecognised
  // name gives the friendly tone, and the custom text still stored is not used.
  rodar(store.gravar(QStringLiteral("personalidade"), Json("Fria")));
  EXPECT_TRUE(store.instrucaoDePersonalidade().startsWith(QStringLiteral("Converse de forma amigável")));
}

} // namespace
