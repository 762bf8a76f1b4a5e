/*
 * Checks the list's rules as plain functions, with no database, model or event loop. Most row
 * tests build conversations with conversa, group them through escolha, pass the result to
 * linhasParaMostrar and compare the short marks that marcas makes of the entries. The later tests
 * call single rules directly: ages, group labels, tab choice, folder order, titles, addresses and
 * the merge of shared rooms. The tests share no state, so each can run alone.
 */
#include "ui/lista/regras_da_lista.h"

#include <QDateTime>
#include <limits>
#include <gtest/gtest.h>

using namespace lista;

namespace {

// quando fills only updatedAt, in milliseconds, which is the activity the ordering tests compare.
// With the defaults the result is a loose, unpinned conversation.
Conversation conversa(const QString &id, const QString &pasta = {}, bool fixada = false, qint64 quando = 0) {
  Conversation c;
  c.id = id;
  c.projeto = pasta;
  c.pinned = fixada;
  c.updatedAt = quando;
  return c;
}

// The entries as short marks: "g:key", "c:id", "+key=n", "inicio", "fim", "s:id".
QStringList marcas(const QList<Entrada> &es) {
  QStringList r;
  for (const Entrada &e : es) {
    // There is no default branch: a type without a case here would leave no mark, and the expected
    // lists would come out short.
    switch (e.tipo) {
    case TipoDeEntrada::cabecalho: r << QStringLiteral("g:") + e.cabecalho.chave; break;
    case TipoDeEntrada::conversa: r << QStringLiteral("c:") + e.conversa.id; break;
    case TipoDeEntrada::sala: r << QStringLiteral("s:") + e.sala.id; break;
    case TipoDeEntrada::inicioDosChats: r << QStringLiteral("inicio"); break;
    case TipoDeEntrada::fimDasFixadas: r << QStringLiteral("fim"); break;
    case TipoDeEntrada::mais:
      r << QStringLiteral("+") + e.cabecalho.chave + u'=' + QString::number(e.cabecalho.quantidade);
      break;
    }
  }
  return r;
}

// Builds the input the way the row tests need it: grouped by folder, with pastas serving as both
// folder lists of agruparConversas. Limits, rooms, tab and activity keep their defaults until a
// test sets them on the result.
EscolhaDeEntradas escolha(const QList<Conversation> &cs, const QStringList &pastas = {},
                          const QSet<QString> &recolhidos = {}) {
  EscolhaDeEntradas e;
  e.carregadas = cs;
  e.linhas = agruparConversas(cs, Agrupamento::projeto, pastas, pastas, recolhidos);
  // The set is captured by value because the returned object outlives the parameter. It must be
  // the same set that went into the grouping, or headers and rows would disagree on what is
  // collapsed.
  e.recolhido = [recolhidos](const QString &k) { return recolhidos.contains(k); };
  return e;
}

int conversas(const QList<Entrada> &es) {
  return int(std::count_if(es.cbegin(), es.cend(), [](const Entrada &e) { return e.tipo == TipoDeEntrada::conversa; }));
}

} // namespace

// The "mais" mark carries what is still hidden: of 45 rows, a limit of 20 leaves 25 and 40 leaves
// 5. A limit of 60 passes the total, so all 45 show and the mark goes away.
TEST(EntradasDaLista, PastaGrandeMostraVinteEOMaisSobeDeVinteEmVinte) {
  QList<Conversation> cs;
  for (int i = 0; i < 45; ++i) cs << conversa(QString::number(i), QStringLiteral("obra"), false, 1000 - i);
  EscolhaDeEntradas e = escolha(cs);
  struct Caso {
    int limite;
    int mostradas;
    QString mais;
  };
  for (const Caso &c : {Caso{20, 20, QStringLiteral("+p:obra=25")}, Caso{40, 40, QStringLiteral("+p:obra=5")},
                        Caso{60, 45, QString()}}) {
    // Limits are looked up by the full group key, with its "p:" prefix, not by the folder's name.
    e.limites[QStringLiteral("p:obra")] = c.limite;
    const auto es = linhasParaMostrar(e);
    EXPECT_EQ(conversas(es), c.mostradas) << c.limite;
    const QString ultima = marcas(es).constLast();
    // Without a "mais" the last mark is a conversation; it is turned into an empty string to match
    // the third case.
    EXPECT_EQ(ultima.startsWith(u'+') ? ultima : QString(), c.mais) << c.limite;
  }
}

TEST(EntradasDaLista, FixadasDemaisMostramMaisAntesDoDivisor) {
  QList<Conversation> cs;
  for (int i = 0; i < 21; ++i) cs << conversa(QStringLiteral("f") + QString::number(i), {}, true, 500 - i);
  cs << conversa(QStringLiteral("solta"));
  const QStringList m = marcas(linhasParaMostrar(escolha(cs)));
  // Guards the fixed indexes below: header at 0, twenty pinned at 1 to 20, "mais" at 21, "fim" at
  // 22, "inicio" at 23 and the loose one at 24.
  ASSERT_GE(m.size(), 25);
  EXPECT_EQ(m.first(), QStringLiteral("g:fixadas"));
  EXPECT_EQ(m[21], QStringLiteral("+fixadas=1"));
  EXPECT_EQ(m[22], QStringLiteral("fim"));
  EXPECT_EQ(m.mid(23), (QStringList{QStringLiteral("inicio"), QStringLiteral("c:solta")}));
}

// The given folder order wins over activity: "B" comes before "A" although a1 (8) is more recent
// than b1 (7). Pinned rows come first and loose ones last.
TEST(EntradasDaLista, OrdemSemAbasERecolhidoSemMais) {
  QList<Conversation> cs{conversa(QStringLiteral("p1"), {}, true, 9), conversa(QStringLiteral("a1"), QStringLiteral("A"), false, 8),
                         conversa(QStringLiteral("b1"), QStringLiteral("B"), false, 7), conversa(QStringLiteral("s1"), {}, false, 6),
                         conversa(QStringLiteral("s2"), {}, false, 5)};
  QList<Conversation> muitas = cs;
  // Adds b2 to b31, so "B" holds 31 rows, enough for a "mais" if it were open.
  for (int i = 0; i < 30; ++i) muitas << conversa(QStringLiteral("b") + QString::number(i + 2), QStringLiteral("B"), false, 1);
  EXPECT_EQ(marcas(linhasParaMostrar(escolha(cs, {QStringLiteral("B"), QStringLiteral("A")}))),
            (QStringList{"g:fixadas", "c:p1", "fim", "g:p:B", "c:b1", "g:p:A", "c:a1", "inicio", "c:s1", "c:s2"}));
  // A collapsed group shows its header and no "mais", whatever it holds.
  const auto recolhida = marcas(linhasParaMostrar(escolha(muitas, {}, {QStringLiteral("p:B")})));
  EXPECT_TRUE(recolhida.contains(QStringLiteral("g:p:B")));
  EXPECT_FALSE(recolhida.join(u' ').contains(QStringLiteral("+p:B")));
  EXPECT_FALSE(recolhida.contains(QStringLiteral("c:b1")));
}

TEST(EntradasDaLista, SoltasSeOrdenamPorAtividadeComSalasEntreElas) {
  QList<Conversation> cs{conversa(QStringLiteral("nova"), {}, false, 300), conversa(QStringLiteral("velha"), {}, false, 100)};
  EscolhaDeEntradas e = escolha(cs);
  // A single loose conversation and no rooms keep their place.
  EXPECT_EQ(marcas(linhasParaMostrar(escolha({cs.first()}))), (QStringList{"inicio", "c:nova"}));
  // One that is answering goes first; a room sits by its activity (seconds).
  e.atividade = [](const Conversation &c) { return c.id == QLatin1String("velha") ? qint64(10'000) : c.updatedAt; };
  e.salas = {SalaCompartilhada{QStringLiteral("r"), QStringLiteral("Sala"), 1}};
  EXPECT_EQ(marcas(linhasParaMostrar(e)), (QStringList{"inicio", "c:velha", "s:r", "c:nova"}));
  // Tabs on and not on "Chats": no rooms; other tabs' rows left out.
  e.aba = 1;
  EXPECT_EQ(marcas(linhasParaMostrar(e)), QStringList());
}

// With a tab on, the pinned group is split as well: tab 1 keeps the pinned rows that have a folder
// and tab 0 those without. The header counts only what its tab shows, here 1 of 2. Tab 0 also has
// no "inicio" mark.
TEST(EntradasDaLista, AbaLocalContaSoFixadasDasPastas) {
  QList<Conversation> cs{conversa(QStringLiteral("fp"), QStringLiteral("A"), true, 9), conversa(QStringLiteral("fs"), {}, true, 8),
                         conversa(QStringLiteral("a1"), QStringLiteral("A"), false, 7), conversa(QStringLiteral("s1"), {}, false, 6)};
  EscolhaDeEntradas e = escolha(cs, {QStringLiteral("A")});
  e.aba = 1;
  const auto es = linhasParaMostrar(e);
  EXPECT_EQ(marcas(es), (QStringList{"g:fixadas", "c:fp", "fim", "g:p:A", "c:a1"}));
  EXPECT_EQ(es.first().cabecalho.quantidade, 1);
  e.aba = 0;
  EXPECT_EQ(marcas(linhasParaMostrar(e)), (QStringList{"g:fixadas", "c:fs", "fim", "c:s1"}));
}

// Both conditions are needed: more to read, and fewer rows loaded than the total. 120 of 120 shows
// nothing even when the first argument is true.
TEST(EntradasDaLista, PaginacaoSoQuandoHaMaisEFaltamLinhas) {
  EXPECT_TRUE(mostrarPaginacao(true, 50, 120));
  EXPECT_FALSE(mostrarPaginacao(false, 10, 120));
  EXPECT_FALSE(mostrarPaginacao(true, 120, 120));
}

TEST(RegrasDaLista, IdadeDasConversas) {
  // Noon keeps the dated case away from midnight: 8 days earlier is still 12 March if the local
  // clock shifts by an hour in between.
  const qint64 agora = QDateTime(QDate(2026, 3, 20), QTime(12, 0)).toMSecsSinceEpoch();
  constexpr qint64 s = 1000, m = 60 * s, h = 60 * m, d = 24 * h;
  struct Caso {
    qint64 idade;
    const char *texto;
  };
  // A negative age, a time ahead of the clock, reads as "agora" too. Past the days range the text
  // becomes day and month.
  for (const Caso &c : {Caso{30 * s, "agora"}, Caso{-5 * m, "agora"}, Caso{59 * m, "59 min"}, Caso{23 * h, "23 h"},
                        Caso{6 * d, "6 d"}, Caso{8 * d, "12/03"}})
    EXPECT_EQ(quando(agora - c.idade, agora), QString::fromUtf8(c.texto)) << c.idade;
}

TEST(RegrasDaLista, RotulosDosGrupos) {
  // An identity translation, so the labels come out as their source text.
  const Traduzir t = [](const QString &s) { return s; };
  struct Caso {
    const char *chave;
    int ano;
    const char *rotulo;
  };
  // A month shows its year only when it differs from the given one: "m:2023-07" is "Julho 2023" in
  // 2024 and "Julho" in 2023. A key that cannot be read, such as month 13, comes back unchanged.
  for (const Caso &c : {Caso{"fixadas", 2026, "Fixadas"}, Caso{"semana", 2026, "Últimos 7 dias"}, Caso{"p:", 2026, "Chats"},
                        Caso{"p:Obra", 2026, "Obra"}, Caso{"m:2023-07", 2024, "Julho 2023"}, Caso{"m:2023-07", 2023, "Julho"},
                        Caso{"m:2023-13", 2023, "m:2023-13"}, Caso{"m:x-y", 2023, "m:x-y"}, Caso{"outra", 2023, "outra"}})
    EXPECT_EQ(rotuloDoGrupo(QString::fromUtf8(c.chave), c.ano, t), QString::fromUtf8(c.rotulo)) << c.chave;
  EXPECT_TRUE(grupoEhPasta(QStringLiteral("p:a")));
  // "p:" alone is the loose group, labelled "Chats", and does not count as a folder.
  EXPECT_FALSE(grupoEhPasta(QStringLiteral("p:")));
  EXPECT_FALSE(grupoEhPasta(QStringLiteral("fixadas")));
}

// The conversation's tab is taken only when the first argument is true and the tab is among those
// offered; 5 is not, so the current tab 1 stays. A current tab that is not offered gives way to
// the first of the list, and an empty list gives 0.
TEST(RegrasDaLista, AbaQueSegueAConversa) {
  const QList<int> tipos{0, 1, 2};
  EXPECT_EQ(tipoDeAbaParaContexto(true, 2, tipos, 0), 2);
  EXPECT_EQ(tipoDeAbaParaContexto(false, 2, tipos, 1), 1);
  EXPECT_EQ(tipoDeAbaParaContexto(false, std::nullopt, {1, 2}, 0), 1);
  EXPECT_EQ(tipoDeAbaParaContexto(true, 5, tipos, 1), 1);
  EXPECT_EQ(tipoDeAbaParaContexto(true, 1, {}, 1), 0);
}

// The dragged folder lands just before its target: "A" dropped on "C" gives B, A, C. An unknown
// target sends it to the end, and a drop on itself returns no order at all.
TEST(RegrasDaLista, OrdemDasPastasAoSoltar) {
  const QStringList abc{"A", "B", "C"};
  EXPECT_EQ(reordenarPastas(abc, "C", "A"), (QStringList{"C", "A", "B"}));
  EXPECT_EQ(reordenarPastas(abc, "A", "C"), (QStringList{"B", "A", "C"}));
  EXPECT_EQ(reordenarPastas(abc, "A", "Z"), (QStringList{"B", "C", "A"}));
  EXPECT_FALSE(reordenarPastas(abc, "B", "B"));
}

TEST(RegrasDaLista, TituloGravadoEEnderecosQueAbrem) {
  EXPECT_EQ(tituloParaGravar(QStringLiteral("   ")), QStringLiteral("Sem título"));
  EXPECT_EQ(tituloParaGravar(QStringLiteral("  Plano  ")), QStringLiteral("Plano"));
  struct Caso {
    const char *url;
    bool abre;
  };
  for (const Caso &c : {Caso{"https://exemplo.com/a", true}, Caso{"HTTP://exemplo.com", true}, Caso{"file:///etc/passwd", false},
                        Caso{"javascript:alert(1)", false}, Caso{"https://", false}, Caso{"vexora://x", false},
                        Caso{"", false}})
    EXPECT_EQ(enderecoAbrivel(QUrl(QString::fromUtf8(c.url))), c.abre) << c.url;
}

TEST(MesclarCompartilhadas, CasosDaRegra) {
  // Leaves tipo at its default, which marcas reads as a conversation.
  auto linha = [](const Conversation &c) {
    Entrada e;
    e.conversa = c;
    return e;
  };
  auto marco = [](TipoDeEntrada t) {
    Entrada e;
    e.tipo = t;
    return e;
  };
  const auto atividade = [](const Conversation &c) { return c.updatedAt; };
  // Tells the merge where rooms go when there is no loose row to sort them with; if no entry
  // matches either, they go to the end.
  const auto ancora = [](const Entrada &e) { return e.tipo == TipoDeEntrada::inicioDosChats; };
  const SalaCompartilhada viva{QStringLiteral("viva"), QStringLiteral("Viva"), 9, QStringLiteral("t")};
  const SalaCompartilhada empate{QStringLiteral("empate"), QStringLiteral("E"), 5, QStringLiteral("t")};
  // Turning this many seconds into milliseconds does not fit in a qint64, yet the room must still
  // sort first.
  const SalaCompartilhada enorme{QStringLiteral("enorme"), QStringLiteral("X"), std::numeric_limits<qint64>::max(), {}};
  struct Caso {
    const char *nome;
    QList<Entrada> linhas;
    QList<SalaCompartilhada> salas;
    QStringList esperado;
  };
  // This row and the next are far more active than "viva" (9 s, or 9,000 ms), yet keep their
  // place: only loose conversations and rooms are sorted.
  const Entrada fixa = linha(conversa(QStringLiteral("fixa"), {}, true, 100'000));
  const Entrada obra = linha(conversa(QStringLiteral("obra"), QStringLiteral("obra"), false, 100'000));
  // In the third case "empate" has 5 s, equal to the 5,000 ms of "a", and a tie puts the
  // conversation first. In the second, "b" moves up to the slot of "a", the first loose row, ahead
  // of the folder row that stood between them.
  const QList<Caso> casos = {
      {"uma solta, sem salas: igual", {linha(conversa(QStringLiteral("a"), {}, false, 1))}, {}, {"c:a"}},
      {"várias soltas: por atividade no lugar da primeira",
       {fixa, linha(conversa(QStringLiteral("a"), {}, false, 1000)), obra, linha(conversa(QStringLiteral("b"), {}, false, 3000))},
       {},
       {"c:fixa", "c:b", "c:a", "c:obra"}},
      {"sala mais viva na frente; empate depois da conversa",
       {linha(conversa(QStringLiteral("a"), {}, false, 5000)), linha(conversa(QStringLiteral("b"), {}, false, 1000))},
       {empate, viva},
       {"s:viva", "c:a", "s:empate", "c:b"}},
      {"só fixadas e projetos: logo depois do início dos chats",
       {fixa, marco(TipoDeEntrada::inicioDosChats), obra}, {viva}, {"c:fixa", "inicio", "s:viva", "c:obra"}},
      {"sem início dos chats: no fim", {fixa, obra}, {viva}, {"c:fixa", "c:obra", "s:viva"}},
      {"atividade enorme não estoura", {linha(conversa(QStringLiteral("a"), {}, false, 1))}, {enorme, viva},
       {"s:enorme", "s:viva", "c:a"}},
  };
  for (const Caso &k : casos)
    EXPECT_EQ(marcas(mesclarCompartilhadas(k.linhas, k.salas, atividade, ancora)), k.esperado) << k.nome;
  // Loose means a conversation entry that is neither pinned nor in a folder; a divider fails even
  // though its conversation is blank.
  EXPECT_TRUE(solta(linha(conversa(QStringLiteral("a")))));
  EXPECT_FALSE(solta(fixa));
  EXPECT_FALSE(solta(obra));
  EXPECT_FALSE(solta(marco(TipoDeEntrada::inicioDosChats)));
}
