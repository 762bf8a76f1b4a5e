// The shared inbox's pure rules: role labels and rights shown, the people
// and report answers as the service may send them, the nickname as sent,
// the MIME type of a name, the recording clock and the emoji insertion.
#include "mensagens/equipe_da_caixa.h"

#include <gtest/gtest.h>

using namespace equipe;

namespace {
// Dereferences the parse result unchecked, so the text must be valid JSON; the tests vary the
// shape of the data, not its syntax.
Json j(const char *texto) { return *json::ler(std::string(texto)); }
} // namespace

// Roles are matched exactly, case included. An empty, unknown or upper-case role falls back to the
// label and rights of someone who only sees, so an unexpected value from the service grants
// nothing extra. The owner is the one role that may hand out administration, and the one that
// cannot leave.
TEST(EquipeDaCaixa, PapeisRotulosEDireitos) {
  struct Caso {
    const char *papel, *rotulo;
    bool administra, daAdministra, sai;
  } casos[] = {
      {"dono", "Dona da caixa", true, true, false},
      {"administrar", "Administra", true, false, true},
      {"responder", "Vê e responde", false, false, true},
      {"ver", "Só vê", false, false, true},
      {"", "Só vê", false, false, true},
      {"DONO", "Só vê", false, false, true},
      {"superusuario", "Só vê", false, false, true},
  };
  for (const Caso &c : casos) {
    const QString p = QString::fromUtf8(c.papel);
    EXPECT_EQ(rotuloDoPapel(p), QString::fromUtf8(c.rotulo)) << c.papel;
    EXPECT_EQ(administra(p), c.administra) << c.papel;
    EXPECT_EQ(daAdministra(p), c.daAdministra) << c.papel;
    EXPECT_EQ(podeSair(p), c.sai) << c.papel;
  }
}

TEST(EquipeDaCaixa, RespostaDePessoasRuim) {
  // Of seven entries, the four that are not objects are dropped and three remain. Wrong types
  // inside an object do not drop the person: the number 42 becomes the id "42", and the numeric
  // role becomes empty. A candidate list that is an object counts as empty.
  const PessoasDaCaixa p = lerPessoas(j(R"({"pessoas": [
      {"id": "a", "nome": "Ana", "papel": "dono"},
      7, "texto", null, [1],
      {"id": 42, "papel": 3},
      {"id": "c", "nome": "", "papel": "chefe"}],
    "candidatos": {"id": "x"}, "meu_papel": 5})"));
  ASSERT_EQ(p.pessoas.size(), 3);
  EXPECT_EQ(p.pessoas[1].id, QStringLiteral("42"));
  EXPECT_EQ(p.pessoas[1].papel, QString());
  // Without a name there is no first letter to show, so a question mark takes its place.
  EXPECT_EQ(p.pessoas[1].inicial(), QStringLiteral("?"));
  EXPECT_EQ(rotuloDoPapel(p.pessoas[2].papel), QStringLiteral("Só vê"));
  EXPECT_TRUE(p.candidatos.isEmpty());
  EXPECT_EQ(p.meuPapel, QString());
  // An answer whose top level is a list gives an empty result and no error.
  EXPECT_TRUE(lerPessoas(j("[]")).pessoas.isEmpty());

  // 5,000 people are kept; a 10 kB name is cut; "ana" starts with "A".
  Json muitas = Json::array();
  for (int i = 0; i < 5000; ++i) muitas.push_back(Json{{"id", std::to_string(i)}, {"nome", "ana"}, {"papel", "ver"}});
  muitas.push_back(Json{{"id", "longo"}, {"nome", std::string(10240, 'z')}});
  const PessoasDaCaixa m = lerPessoas(Json{{"pessoas", muitas}});
  EXPECT_EQ(m.pessoas.size(), 5001);
  // The cut happens while reading, so code that shows names can rely on kNome as their upper
  // limit.
  EXPECT_EQ(m.pessoas.last().nome.size(), kNome);
  EXPECT_EQ(m.pessoas.first().inicial(), QStringLiteral("A"));
  // The picker: nobody who only sees; a person without a role stays.
  const QList<Pessoa> a = atribuiveis(lerPessoas(j(R"({"pessoas": [
      {"id": "1", "papel": "ver"}, {"id": "2", "papel": "responder"}, {"id": "3"}, {"id": "4", "papel": "dono"}]})")).pessoas);
  // Only person 1 is left out. Person 3, with no role, is labelled as someone who only sees but
  // can still be picked, so the filter must test for the role "ver" and not for the label or the
  // rights.
  ASSERT_EQ(a.size(), 3);
  EXPECT_EQ(a[0].id, QStringLiteral("2"));
  EXPECT_EQ(a[1].id, QStringLiteral("3"));
}

// No value means the count is unknown, which differs from a count of zero. Missing, negative and
// textual counts end up there, while fractions are cut, so 2.7 gives 2. The value 1e300 does not
// fit in 64 bits, and converting it would be undefined in C++, so the range has to be checked
// before the conversion.
TEST(EquipeDaCaixa, PessoasDoCartao) {
  struct Caso {
    const char *conta;
    std::optional<qint64> n;
  } casos[] = {{R"({})", std::nullopt},  {R"({"pessoas": -1})", std::nullopt}, {R"({"pessoas": "2"})", std::nullopt},
               {R"({"pessoas": 1})", 1}, {R"({"pessoas": 2})", 2},            {R"({"pessoas": 1000000000})", 1000000000},
               {R"({"pessoas": 2.7})", 2}, {R"({"pessoas": 1e300})", std::nullopt}};
  for (const Caso &c : casos) EXPECT_EQ(pessoasDoCartao(j(c.conta)), c.n) << c.conta;
}

// Outer spaces are trimmed, and control characters and the line separator U+2028 are removed
// without leaving a space, so "Caixa" and "nova" join up. The limit is 60 UTF-16 units. With 59
// letters and an emoji of two units, a plain cut at 60 would leave half a pair, so the emoji goes
// entirely and 59 remain.
TEST(EquipeDaCaixa, ApelidoComoVai) {
  struct Caso {
    QString digitado, enviado;
  } casos[] = {
      {QStringLiteral("  Loja  "), QStringLiteral("Loja")},
      {QStringLiteral("   "), QString()},
      {QStringLiteral("Lo\tja\n\u0007"), QStringLiteral("Loja")},
      {QString(200, u'a'), QString(60, u'a')},
      {QString(59, u'a') + QString::fromUtf8("😀"), QString(59, u'a')},
      {QStringLiteral("Caixa\u2028nova"), QStringLiteral("Caixanova")},
  };
  for (const Caso &c : casos) EXPECT_EQ(apelidoLimpo(c.digitado), c.enviado) << c.digitado.toStdString();
}

TEST(EquipeDaCaixa, RelatorioEParteDaIa) {
  // The share is a whole percentage, rounded with halves going up: 1 of 8 is 12.5 and gives 13, 1
  // of 200 is 0.5 and gives 1, and 1 of 201 gives 0. Nothing sent gives 0 instead of a division by
  // zero, and the result stays within 0 to 100 even for 9 of 4 or a negative count. At the largest
  // count, 10^15, multiplying by 100 still fits in 64 bits.
  struct Parte {
    qint64 ia, enviadas;
    int parte;
  } partes[] = {{1, 3, 33}, {1, 8, 13}, {2, 3, 67}, {3, 8, 38}, {5, 0, 0}, {0, 0, 0}, {1, 200, 1},
                {1, 201, 0}, {9, 4, 100}, {-2, 4, 0}, {qint64(1'000'000'000'000'000), qint64(1'000'000'000'000'000), 100}};
  for (const Parte &p : partes) EXPECT_EQ(parteDaIa(p.ia, p.enviadas), p.parte) << p.ia << "/" << p.enviadas;

  // Each count is judged on its own: text, a negative number or anything above 10^15 becomes 0,
  // while its neighbours keep their values. In the fifth case 10^15 is accepted and one more is
  // not, and 4.9 is cut to 4.
  struct Caso {
    const char *resposta;
    qint64 recebidas, enviadas, equipe;
    int parte;
  } casos[] = {
      {R"({"total": {"recebidas": 10, "enviadas": 3, "enviadas_ia": 1, "enviadas_equipe": 2}})", 10, 3, 2, 33},
      {R"({})", 0, 0, 0, 0},
      {R"({"total": [1, 2]})", 0, 0, 0, 0},
      {R"({"total": {"recebidas": "10", "enviadas": -3, "enviadas_ia": 1}})", 0, 0, 0, 0},
      {R"({"total": {"recebidas": 1e15, "enviadas": 1000000000000001, "enviadas_equipe": 4.9}})", 1'000'000'000'000'000, 0, 4, 0},
      {R"([])", 0, 0, 0, 0},
  };
  for (const Caso &c : casos) {
    const Relatorio r = lerRelatorio(j(c.resposta));
    EXPECT_EQ(r.recebidas, c.recebidas) << c.resposta;
    EXPECT_EQ(r.enviadas, c.enviadas) << c.resposta;
    EXPECT_EQ(r.enviadasEquipe, c.equipe) << c.resposta;
    // The share follows the cleaned counts: in the fourth case -3 sent becomes 0, so one AI
    // message still gives 0 percent.
    EXPECT_EQ(r.parteDaIa(), c.parte) << c.resposta;
  }
}

// Only what follows the last dot of the file name counts, in either case of letters. A leading
// dot, as in .bashrc, starts a hidden name and not an extension, and a dot in a folder name is
// ignored. A final dot, an unknown extension or none at all gives the generic binary type, so
// nota.pdf.exe is not taken for a PDF.
TEST(EquipeDaCaixa, MimeDoNome) {
  struct Caso {
    const char *nome, *mime;
  } casos[] = {
      {"foto.JPG", "image/jpeg"},
      {"foto.jpeg", "image/jpeg"},
      {".bashrc", "application/octet-stream"},
      {"LEIAME", "application/octet-stream"},
      {"relatorio.final.PDF", "application/pdf"},
      {"/home/ana/.config/x.png", "image/png"},
      {"C:\\Docs\\planilha.XLSX", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"pasta.d/arquivo", "application/octet-stream"},
      {"audio.m4a", "audio/mp4"},
      {"video.3gp", "video/3gpp"},
      {"fim.", "application/octet-stream"},
      {"nota.pdf.exe", "application/octet-stream"},
  };
  for (const Caso &c : casos) EXPECT_EQ(mimeDoNome(QString::fromUtf8(c.nome)), QString::fromLatin1(c.mime)) << c.nome;
}

TEST(EquipeDaCaixa, RelogioEEmoji) {
  // Minutes do not roll over into hours: 3725 seconds are 62 times 60 plus 5, shown as 62:05. A
  // negative time shows as zero.
  struct Relogio {
    qint64 s;
    const char *texto;
  } relogios[] = {{0, "0:00"}, {5, "0:05"}, {65, "1:05"}, {600, "10:00"}, {3725, "62:05"}, {-3, "0:00"}};
  for (const Relogio &r : relogios) EXPECT_EQ(relogioDaGravacao(r.s), QString::fromLatin1(r.texto)) << r.s;

  ASSERT_EQ(emojiDoCompositor().size(), 24);
  // The second code point, U+FE0F, asks for the coloured form of the heart; without it many fonts
  // draw a plain text symbol.
  EXPECT_EQ(emojiDoCompositor()[9].emoji, QString::fromUtf8("\u2764\uFE0F"));
  EXPECT_EQ(emojiDoCompositor().last().emoji, QString::fromUtf8("💬"));

  const QString riso = QString::fromUtf8("😂");
  // Positions and the cursor count UTF-16 units, and the emoji takes two of them. Replacing
  // "mundo" in "Oi mundo" keeps three units and adds two, so the cursor lands on 5. A range that
  // is partly outside the text, such as 1 to 9 in "Oi", is dropped whole: nothing is deleted and
  // the emoji goes to the end.
  struct Caso {
    QString texto;
    int inicio, fim;
    QString depois;
    int cursor;
  } casos[] = {
      {QStringLiteral("Oi mundo"), 3, 8, QStringLiteral("Oi ") + riso, 5},      // the selection goes
      {QStringLiteral("Oi mundo"), 8, 3, QStringLiteral("Oi ") + riso, 5},      // either direction
      {QStringLiteral("Oi"), 0, 0, riso + QStringLiteral("Oi"), 2},             // at the caret
      {QStringLiteral("Oi"), 2, 2, QStringLiteral("Oi") + riso, 4},
      {QStringLiteral("Oi"), -1, -1, QStringLiteral("Oi") + riso, 4},           // no valid selection: the end
      {QStringLiteral("Oi"), 1, 9, QStringLiteral("Oi") + riso, 4},
      {QString(), 0, 0, riso, 2},
      {QStringLiteral("a") + riso, 2, 2, QStringLiteral("a") + riso + riso, 5}, // never inside a pair
  };
  for (const Caso &c : casos) {
    const Insercao i = inserirNaSelecao(c.texto, c.inicio, c.fim, riso);
    EXPECT_EQ(i.texto, c.depois) << c.texto.toStdString() << " " << c.inicio << "-" << c.fim;
    // The cursor is checked apart from the text because the last case needs it. Position 2 falls
    // between the halves of the first emoji, and inserting before or after that emoji gives the
    // same text. Only the cursor tells them apart: 5 means that the position moved forward to 3,
    // while moving back to 1 would give 3.
    EXPECT_EQ(i.cursor, c.cursor) << c.texto.toStdString() << " " << c.inicio << "-" << c.fim;
  }
}
