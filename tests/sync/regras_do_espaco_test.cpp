// The workspace's rules of who wins, the stamps of folders, the document as
// read from the account, tombstones and the absent list.
#include "llm/llm_exception.h"
#include "sync/ausentes_no_servidor.h"
#include "sync/regras_do_espaco.h"

#include <gtest/gtest.h>

using namespace espaco;

namespace {
// The remote id can be absent, present but empty, or set, and the tests below use all three forms.
Conversation conversa(QString id, std::optional<QString> remoto = std::nullopt) {
  Conversation c;
  c.id = std::move(id);
  c.remoteId = std::move(remoto);
  return c;
}
// The parse result is dereferenced without a check, so the text must be valid JSON, even for
// documents meant to be refused later.
Json doc(const char *texto) { return *json::ler(std::string(texto)); }
} // namespace

// The result holds conversation ids from the account, not folder names. l1 matches by local id and
// r2 by the trimmed remote id " r2 ". r8 is left out because its folder is blank. The empty id is
// still reported, since l3's empty remote id does not count as a match for it.
TEST(RegrasDoEspaco, IdsDeProjetosAusentesSaoOsQueNenhumaConversaDaquiTem) {
  const QList<Conversation> aqui{conversa("l1"), conversa("l2", QStringLiteral(" r2 ")), conversa("l3", QString())};
  const QHash<QString, QString> daConta{{"l1", "A"}, {"r2", "B"}, {"r9", "C"}, {"r8", "  "}, {"l3", "D"}, {"", "E"}};
  EXPECT_EQ(idsDeProjetosAusentes(aqui, daConta), (QSet<QString>{"r9", ""}));
  EXPECT_TRUE(idsDeProjetosAusentes(aqui, {}).isEmpty());
}

TEST(RegrasDoEspaco, QuemVenceAMarcaEComoElaSeAplica) {
  struct Caso {
    const char *nome;
    std::optional<Marca> conta;
    Marca local;
    bool venceLocal;
  };
  // Marca lists codigo, em, qb and pasta in that order. The higher em wins, and with no mark in
  // the account the local one wins. On a tie the account wins unless only the local mark has a
  // folder: at 6 against 6, "B" beats an empty folder but not "A".
  const Caso casos[] = {
      {"sem marca na conta", std::nullopt, {false, 5, false, ""}, true},
      {"local mais nova", Marca{false, 5, false, "A"}, {false, 6, false, ""}, true},
      {"conta mais nova", Marca{false, 7, false, ""}, {true, 6, false, "B"}, false},
      {"empate, só a local tem pasta", Marca{false, 6, false, ""}, {true, 6, false, "B"}, true},
      {"empate, as duas têm pasta", Marca{true, 6, false, "A"}, {true, 6, false, "B"}, false},
      {"empate, nenhuma tem pasta", Marca{false, 6, false, ""}, {false, 6, false, ""}, false},
  };
  for (const Caso &c : casos) EXPECT_EQ(marcaLocalVenceNoEspaco(c.conta, c.local), c.venceLocal) << c.nome;

  struct Aplicacao {
    const char *nome;
    qint64 atualizada, em;
    bool codigo, qb, qbDaMarca;
    QString pasta, pastaDaMarca;
    MarcaAplicada esperada;
  };
  // A conversation without a folder takes the mark's whatever the age (10 against 5). Otherwise
  // only a newer mark replaces it, and a newer empty one removes it. qb stays once either side has
  // it. codigo is then derived: true with a folder and no qb. That is why the last row reports a
  // change although the mark is older and names the same folder.
  const Aplicacao aplicacoes[] = {
      {"sem pasta toma a da marca", 10, 5, false, false, false, "", "A", {true, false, "A", true}},
      {"marca mais nova troca a pasta", 10, 11, true, false, false, "A", "B", {true, false, "B", true}},
      {"marca mais velha não troca", 10, 9, true, false, false, "A", "B", {true, false, "A", false}},
      {"marca vazia mais nova tira a pasta", 10, 11, true, false, false, "A", "", {false, false, "", true}},
      {"qb da marca vence e tira o código", 10, 9, true, false, true, "A", "A", {false, true, "A", true}},
      {"qb nunca sai", 10, 11, false, true, false, "A", "A", {false, true, "A", false}},
      {"código torto fica canônico", 10, 9, false, false, false, "A", "A", {true, false, "A", true}},
  };
  for (const Aplicacao &a : aplicacoes) {
    const MarcaAplicada r = aplicarMarcaDaConta(a.atualizada, a.em, a.codigo, a.qb, a.qbDaMarca, a.pasta, a.pastaDaMarca);
    EXPECT_EQ(r.pasta, a.esperada.pasta) << a.nome;
    EXPECT_EQ(r.qb, a.esperada.qb) << a.nome;
    EXPECT_EQ(r.codigo, a.esperada.codigo) << a.nome;
    EXPECT_EQ(r.mudou, a.esperada.mudou) << a.nome;
  }

  // Marks are keyed by remote id, or by local id when there is none. updatedAt is divided by 1000
  // and truncated, so 12999 becomes 12, the unit that em uses.
  Conversation c = conversa("l1", QStringLiteral("r1"));
  c.projeto = QStringLiteral("A");
  c.updatedAt = 12999;
  const auto marcas = marcasLocaisDoEspaco({c, conversa("l2")});
  EXPECT_EQ(marcas.value("r1"), (Marca{true, 12, false, "A"}));
  EXPECT_EQ(marcas.value("l2"), (Marca{false, 0, false, ""}));
}

// A new stamp is the clock, or one more than the opposing stamp when that is not behind it.
// Creation has to land strictly above the deletion, because with equal stamps the folder counts as
// dead: 100 against 100 gives 101.
TEST(RegrasDoEspaco, CarimbosDeCriacaoEExclusaoEAPastaMorta) {
  EXPECT_EQ(carimboDeCriacao(100, std::nullopt), 100);
  EXPECT_EQ(carimboDeCriacao(100, 99), 100);
  EXPECT_EQ(carimboDeCriacao(100, 100), 101);
  EXPECT_EQ(carimboDeCriacao(100, 5000), 5001);  // a deletion stamped ahead of this clock
  EXPECT_EQ(carimboDeExclusao(100, 100), 101);
  EXPECT_EQ(carimboDeExclusao(100, 7), 100);
  EXPECT_TRUE(morta("A", {{"A", 100}}, {{"A", 100}}));  // equal stamps: the deletion wins
  EXPECT_FALSE(morta("A", {{"A", 101}}, {{"A", 100}}));
  // A deletion stamped 0 still kills a folder with no creation stamp, so a missing creation must
  // not be treated as an equal chance to live.
  EXPECT_TRUE(morta("A", {}, {{"A", 0}}));
  EXPECT_FALSE(morta("A", {{"A", 1}}, {}));
  // Merging keeps every name from both sides with its larger stamp: A takes 7 over 5, B keeps 9
  // over 3, and C comes from the second map alone.
  EXPECT_EQ(mesclarCarimbos({{"A", 5}, {"B", 9}}, {{"A", 7}, {"B", 3}, {"C", 1}}),
            (Carimbos{{"A", 7}, {"B", 9}, {"C", 1}}));
  EXPECT_TRUE(mapaIgual({{"A", 1}}, {{"A", 1}}));
  EXPECT_FALSE(mapaIgual({{"A", 1}}, {{"A", 2}}));
  EXPECT_FALSE(mapaIgual({{"A", 1}}, {{"A", 1}, {"B", 1}}));
}

TEST(RegrasDoEspaco, EstruturaEProjetosQueFazemReescreverODocumento) {
  const QSet<QString> ab{"A", "B"};
  // The baseline with matching arguments needs no save. Each later call alters a single argument,
  // in positions 6, 3, 1, 11, 9 and 7, and that alone must force one. The arguments are
  // positional, so count them before editing a call.
  EXPECT_FALSE(estruturaDoEspacoPrecisaSalvar({}, {}, {}, {}, ab, ab, {}, {}, {}, {}, {}, {}));
  EXPECT_TRUE(estruturaDoEspacoPrecisaSalvar({}, {}, {}, {}, ab, {"A"}, {}, {}, {}, {}, {}, {}));
  EXPECT_TRUE(estruturaDoEspacoPrecisaSalvar({}, {}, {{"A", 1}}, {}, ab, ab, {}, {}, {}, {}, {}, {}));
  EXPECT_TRUE(estruturaDoEspacoPrecisaSalvar({{"A", 1}}, {}, {}, {}, ab, ab, {}, {}, {}, {}, {}, {}));
  EXPECT_TRUE(estruturaDoEspacoPrecisaSalvar({}, {}, {}, {}, ab, ab, {}, {}, {}, {}, {"p"}, {}));
  EXPECT_TRUE(estruturaDoEspacoPrecisaSalvar({}, {}, {}, {}, ab, ab, {}, {}, {{"p", 1}}, {}, {}, {}));
  EXPECT_TRUE(estruturaDoEspacoPrecisaSalvar({}, {}, {}, {}, ab, ab, {{"p", 1}}, {}, {}, {}, {}, {}));

  // These two count as equal because the name is trimmed, a missing "onde" means local, a missing
  // port means 22, and "apelido" is not compared.
  const Json local = doc(R"({"nome":" app ","caminho":"/a","onde":"local","dono":"pc"})");
  const Json igual = doc(R"({"nome":"app","caminho":"/a","porta":22,"dono":"pc","apelido":"x"})");
  const Json outroHost = doc(R"({"nome":"app","caminho":"/a","onde":"ssh","host":"h"})");
  EXPECT_FALSE(projetosDoEspacoDiferem({local}, {igual}));
  EXPECT_TRUE(projetosDoEspacoDiferem({local}, {outroHost}));
  EXPECT_TRUE(projetosDoEspacoDiferem({local}, {}));
  // Without a name a project is nobody's; of two with one name the later counts.
  EXPECT_FALSE(projetosDoEspacoDiferem({local}, {igual, doc(R"({"caminho":"/z"})")}));
  EXPECT_FALSE(projetosDoEspacoDiferem({local}, {outroHost, igual}));
  // An unknown "onde" also falls back to local. The parts are joined with a NUL character, which
  // keeps neighbouring fields from running together into the same signature.
  EXPECT_EQ(assinaturaDoProjeto(doc(R"({"nome":"n","onde":"marte"})")),
            QStringList({"n", "", "local", "", "", "22", ""}).join(QChar(0)));
}

TEST(RegrasDoEspaco, DocumentoDaContaComCamposDoTipoErrado) {
  // These odd values are tolerated: the number 3 becomes "3", null becomes an empty text or stamp
  // 0, and 7.9 is cut to 7. A flag must be a real boolean, so "true" in quotes reads as false. An
  // absent number is 0.
  const Json bom = doc(R"({"pastas":["A"," ",3,null],"pastas_em":{"A":5,"B":null,"C":7.9},"revisao":4,
                            "chats":{"r1":{"pasta":"A","em":9,"qb":true,"codigo":"true"},"r2":{}}})");
  EXPECT_EQ(lerTextos(bom, "pastas"), (QStringList{"A", " ", "3", ""}));
  EXPECT_EQ(lerCarimbos(bom, "pastas_em"), (Carimbos{{"A", 5}, {"B", 0}, {"C", 7}}));
  EXPECT_EQ(lerNumero(bom, "revisao"), 4);
  EXPECT_EQ(lerNumero(bom, "ordem_pastas_em"), 0);
  const auto marcas = lerMarcas(bom);
  EXPECT_EQ(marcas.value("r1"), (Marca{false, 9, true, "A"}));
  EXPECT_EQ(marcas.value("r2"), Marca{});
  // A false qb is left out of the written object.
  EXPECT_EQ(marcaParaJson(Marca{true, 3, false, "A"}), doc(R"({"pasta":"A","em":3,"codigo":true})"));

  // Each text spoils one field: the wrong container, a number in quotes, or a boolean where a
  // number belongs. Unlike null, these must throw rather than read as 0, or a damaged document
  // would pass for an empty one.
  const char *ruins[] = {
      R"({"pastas":{"A":1}})",          R"({"pastas_em":{"A":"1"}})",       R"({"pastas_apagadas":[]})",
      R"({"chats":{"r1":"A"}})",        R"({"chats":{"r1":{"em":"12"}}})", R"({"revisao":true})",
      R"({"chats":[]})",                R"({"ordem_pastas_em":"3"})",
  };
  for (const char *r : ruins) {
    const Json d = doc(r);
    // All the readers run on each text, and the ones whose field is absent must return normally
    // for the block to reach the spoiled one.
    EXPECT_THROW(
        {
          lerTextos(d, "pastas");
          lerCarimbos(d, "pastas_em");
          lerCarimbos(d, "pastas_apagadas");
          lerMarcas(d);
          lerNumero(d, "revisao");
          lerNumero(d, "ordem_pastas_em");
        },
        DocumentoRuim)
        << r;
  }
}

TEST(RegrasDoEspaco, LapidesDuramUmAnoESoOs10000MaisNovos) {
  const qint64 agora = 100000000;
  // Stamp 0 means use the current time. The local id is stored under "c:" and the remote one under
  // "r:". An entry exactly kVidaDaLapide old stays, and one second more drops it.
  Carimbos l = guardarLapides({{"c:velha", agora - kVidaDaLapide - 1}, {"r:viva", agora - kVidaDaLapide}}, "l1", "r1", 0,
                              agora);
  EXPECT_EQ(l, (Carimbos{{"r:viva", agora - kVidaDaLapide}, {"c:l1", agora}, {"r:r1", agora}}));
  // An empty id adds no entry, and a stamp other than 0 is stored as given.
  EXPECT_EQ(guardarLapides({}, "", "r2", 77, agora), (Carimbos{{"r:r2", 77}}));
  EXPECT_TRUE(conversaRemotaFoiApagada(l, "r1", ""));
  EXPECT_TRUE(conversaRemotaFoiApagada(l, "outra", "l1"));
  EXPECT_FALSE(conversaRemotaFoiApagada(l, "outra", ""));
  EXPECT_TRUE(idRemotoFoiApagado(l, "r1"));
  // Only "r:" entries are consulted here, so l1 is not found although "c:l1" exists.
  EXPECT_FALSE(idRemotoFoiApagado(l, "l1"));

  Carimbos cheio;
  // Stamps rise with i, so r:0 is the oldest. With the new entry there are 12001, and cutting to
  // 10000 drops the 2001 oldest, r:0 to r:2000.
  for (int i = 0; i < 12000; ++i) cheio.insert(QStringLiteral("r:%1").arg(i), agora - 12000 + i);
  const Carimbos podado = guardarLapides(cheio, "nova", "", 0, agora);
  EXPECT_EQ(podado.size(), kMaximoDeLapides);
  EXPECT_TRUE(podado.contains("c:nova"));
  EXPECT_FALSE(podado.contains("r:2000"));
  EXPECT_TRUE(podado.contains("r:2001"));
}

TEST(RegrasDoEspaco, AusentesNoServidorEARevisaoDoConflito) {
  const qint64 agora = 10000000;
  AusentesNoServidor::Mapa m{{"velho", agora - 31 * 86400}, {"recente", agora - 86400}};
  m = AusentesNoServidor::marcar(m, "novo", agora);
  EXPECT_EQ(m, (AusentesNoServidor::Mapa{{"recente", agora - 86400}, {"novo", agora}}));
  EXPECT_TRUE(AusentesNoServidor::contem(m, "recente", agora));
  // The lookup checks the age itself, since a map that has not been through marcar may still hold
  // expired entries.
  EXPECT_FALSE(AusentesNoServidor::contem({{"x", agora - 31 * 86400}}, "x", agora));
  AusentesNoServidor::Mapa cheio;
  // The map starts full, so adding one more must push out "0", the oldest.
  for (int i = 0; i < 2000; ++i) cheio.insert(QString::number(i), agora - 2000 + i);
  cheio = AusentesNoServidor::marcar(cheio, "ultimo", agora);
  EXPECT_EQ(cheio.size(), 2000);
  EXPECT_FALSE(cheio.contains("0"));

  // The revision has to come from the message inside the details, as the exception's own message
  // is just "x".
  auto erro = [](int status, const char *mensagem) {
    return LlmException(QStringLiteral("x"), status, std::nullopt, doc(mensagem));
  };
  // The x delimiter is needed because the text contains a closing parenthesis followed by a quote,
  // which would end a plain raw string early.
  EXPECT_EQ(revisaoDoConflito(erro(409, R"x({"message":"revisão (12)"})x")), 12);
  // A word between them: the revision is read from the conversation instead.
  EXPECT_EQ(revisaoDoConflito(erro(409, R"x({"message":"revisão atual (12)"})x")), std::nullopt);
  // The accent, the parentheses and blanks before the number are optional, but a capital R is not
  // accepted, and any status other than 409 gives nothing.
  EXPECT_EQ(revisaoDoConflito(erro(409, R"({"message":"revisao 12"})")), 12);
  EXPECT_EQ(revisaoDoConflito(erro(409, R"x({"message":"revisão(  12)"})x")), 12);
  EXPECT_EQ(revisaoDoConflito(erro(409, R"({"message":"conflito"})")), std::nullopt);
  EXPECT_EQ(revisaoDoConflito(erro(409, R"({"message":"Revisão 12"})")), std::nullopt);
  EXPECT_EQ(revisaoDoConflito(erro(500, R"({"message":"revisão 12"})")), std::nullopt);
  EXPECT_EQ(revisaoDoConflito(LlmException(QStringLiteral("x"), 409)), std::nullopt);
}
