#include "com_servico.h"
#include "core/conversa/falsos.h"
#include "equipe/acoes_da_conversa.h"
#include "equipe/caixa_da_equipe.h"
#include "equipe/sala_da_equipe.h"

#include <QElapsedTimer>
#include <QTest>
#include <QJsonArray>
#include <QJsonDocument>

using namespace acoes_equipe;

namespace {

// Goes through deJson, so the tests get a message parsed as a payload would be. The default ordem
// of 3 matters to the read-receipt test, which compares it with the positions people have reached.
MensagemDaSala msg(const char *autor, const char *nome = "Bia Lima", qint64 ordem = 3, const char *texto = "oi") {
  return MensagemDaSala::deJson(Json{{"id", "m1"}, {"autor_id", autor}, {"autor_nome", nome}, {"ordem", ordem}, {"texto", texto}});
}
QStringList valores(const QList<ItemDoMenu> &l) {
  QStringList r;
  for (const ItemDoMenu &i : l) r << i.valor;
  return r;
}
// Flattens the sections into one list with "|" between them, so a single comparison covers both
// the rows and where a section ends: sections {a, b} and {c} give a, b, |, c. The bar is written
// only once something is in the list, so there is no leading one.
QStringList valores(const QList<SecaoDoMenu> &secoes) {
  QStringList r;
  for (const SecaoDoMenu &s : secoes) {
    if (!r.isEmpty()) r << QStringLiteral("|");
    r << valores(s.itens);
  }
  return r;
}
// Fields in extra replace the defaults of the same name, so a case spells out only what differs
// from a plain group. The id stays "s1" unless it is overridden, which is why the expected paths
// below start with /sala/s1.
Json sala(Json extra) {
  Json s{{"id", "s1"}, {"tipo", "grupo"}, {"nome", "Grupo"}};
  for (auto it = extra.begin(); it != extra.end(); ++it) s[it.key()] = it.value();
  return s;
}

} // namespace

TEST(FolhaDaMensagem, LinhasPorAutorEPapel) {
  // The reader is "eu" in all cases, so an author of "eu" means an own message. The first two rows
  // differ only in outros, and that alone adds or removes "info". In a room of tipo "ia" the
  // "responder" row goes away, even for an own message.
  struct Caso {
    const char *nome;
    MensagemDaSala m;
    Json sala;
    bool outros;
    QStringList esperado;
  } casos[] = {
      {"minha num grupo com outros", msg("eu"), sala({}), true,
       {"responder", "info", "copiar", "tarefa", "apagar"}},
      {"minha sozinho", msg("eu"), sala({}), false, {"responder", "copiar", "tarefa", "apagar"}},
      {"da IA numa sala de IA", msg("ia", "IA"), sala({{"tipo", "ia"}}), true, {"copiar", "tarefa"}},
      {"de outra pessoa", msg("b"), sala({}), true, {"responder", "copiar", "tarefa", "denunciar", "bloquear"}},
      {"de outra pessoa, visto por um admin", msg("b"), sala({{"meu_papel", "admin"}}), true,
       {"responder", "copiar", "tarefa", "denunciar", "bloquear", "apagar"}},
      {"minha numa sala de IA", msg("eu"), sala({{"tipo", "ia"}}), true, {"info", "copiar", "tarefa", "apagar"}},
  };
  for (const Caso &c : casos) {
    const auto linhas = linhasDaMensagem(c.m, c.sala, QStringLiteral("eu"), c.outros);
    EXPECT_EQ(valores(linhas), c.esperado) << c.nome;
    for (const ItemDoMenu &i : linhas) {
      // The label carries the author's name from the message itself, here the default of msg.
      if (i.valor == u"bloquear") EXPECT_EQ(i.rotulo, QStringLiteral("Bloquear Bia Lima"));
      // Only deleting is marked as dangerous; reporting and blocking are expected without the
      // mark.
      EXPECT_EQ(i.perigo, i.valor == u"apagar") << c.nome;
    }
  }
  EXPECT_EQ(reacoes().size(), 6);
  // The heart is two code points, U+2764 and the variation selector U+FE0F. Dropping the selector
  // would make a different string, and this comparison would fail.
  EXPECT_EQ(reacoes()[1], QString::fromUtf8("\u2764\uFE0F"));
  // A task title is the first line of the message, and an empty message gives an empty title.
  EXPECT_EQ(tituloDaTarefa(QStringLiteral("um\ndois\ntres")), QStringLiteral("um"));
  EXPECT_EQ(tituloDaTarefa(QString()), QString());
}

TEST(FolhaDaMensagem, LidoPorPelasLeituras) {
  // The bare "texto" among the people is deliberate: an entry that is not an object has to be
  // passed over without spoiling the lookup of Bia.
  const Json registro = sala({{"pessoas", Json::array({Json{{"id", "b"}, {"nome", "Bia"}, {"foto", "/f/b"}}, "texto"})}});
  // A time counts only if the person's position has reached the message's ordem, 3 here. Bia's
  // vista of 3 reaches it, so both her times are reported.
  const Json leituras{{"b", {{"vista", 3}, {"vista_em", 100}, {"entregue", 3}, {"entregue_em", 90}}},
                      {"c", {{"vista", 2}, {"vista_em", 50}, {"entregue", 5}, {"entregue_em", 95}}}};
  // Names come from two places: Bia's from the room record, Caio's from the list of members keyed
  // by user_id. The last argument gives the ids to report on, and the result follows its order.
  const auto e = lidoPor(msg("eu"), registro, leituras, {Json{{"user_id", "c"}, {"nome", "Caio"}}},
                         {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
  ASSERT_EQ(e.size(), 3);
  EXPECT_EQ(e[0], (EntradaLidoPor{"b", "Bia", "/f/b", 100, 90}));
  // Caio's vista is 2, short of 3, so his vista_em of 50 is left out and reads 0. His entregue is
  // 5, past 3, so the delivery time 95 stands.
  EXPECT_EQ(e[1], (EntradaLidoPor{"c", "Caio", "", 0, 95}));
  // Nobody knows "d": with no name and no positions the entry is still listed, with a placeholder
  // name and zero times.
  EXPECT_EQ(e[2], (EntradaLidoPor{"d", "Alguém", "", 0, 0}));
}

TEST(MenuDaConversa, LinhasPorTipoEPermissao) {
  // One team to go to, which the "levar" row of a personal chat depends on.
  const QList<ResumoEquipe> ativa{ResumoEquipe{QStringLiteral("t"), QStringLiteral("Casa")}};
  // A "|" in esperado is the section border written by valores. Rights are read from fields of the
  // record: the member's channel lacks renomear and the whole second section that the admin's has.
  // For an AI chat with an owner, the pessoal field decides between "levar" and "tirar".
  struct Caso {
    const char *nome;
    Json sala;
    QStringList esperado;
  } casos[] = {
      {"canal visto por admin",
       sala({{"tipo", "canal"}, {"meu_papel_equipe", "admin"}, {"pode_gerenciar", true}, {"pode_excluir", true}}),
       {"dados", "pessoas", "renomear", "fixar", "silenciar", "arquivar", "|", "arquivar-canal", "excluir"}},
      {"canal visto por membro", sala({{"tipo", "canal"}, {"meu_papel_equipe", "membro"}}),
       {"dados", "pessoas", "fixar", "silenciar", "arquivar"}},
      {"grupo de membro", sala({{"tipo", "grupo"}}),
       {"dados", "pessoas", "fixar", "silenciar", "arquivar", "|", "sair", "limpar"}},
      {"direta", sala({{"tipo", "direta"}}), {"dados", "fixar", "silenciar", "arquivar", "|", "limpar"}},
      {"IA da equipe, dono", sala({{"tipo", "ia"}, {"pode_gerenciar", true}, {"sou_dono_conversa", true}, {"pode_excluir", true}}),
       {"dados", "pessoas", "renomear", "fixar", "silenciar", "arquivar", "|", "tirar", "excluir"}},
      {"IA pessoal, dono", sala({{"tipo", "ia"}, {"pessoal", true}, {"pode_gerenciar", true}, {"sou_dono_conversa", true}}),
       {"dados", "pessoas", "renomear", "fixar", "silenciar", "arquivar", "|", "levar"}},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(valores(menuDaConversa(ConversaGerenciavel(c.sala), ativa)), c.esperado) << c.nome;

  // With the three states already on, the values stay the same and only the labels turn into their
  // opposites. The fixed indexes work because a direct conversation's first section is dados,
  // fixar, silenciar, arquivar.
  const auto rotulos = menuDaConversa(ConversaGerenciavel(sala({{"tipo", "direta"}, {"silenciada", true}, {"arquivada", true}, {"fixada", true}})), {});
  EXPECT_EQ(rotulos[0].itens[0].rotulo, QStringLiteral("Dados do contato"));
  EXPECT_EQ(rotulos[0].itens[1].rotulo, QStringLiteral("Desafixar"));
  EXPECT_EQ(rotulos[0].itens[2].rotulo, QStringLiteral("Reativar notificações"));
  EXPECT_EQ(rotulos[0].itens[3].rotulo, QStringLiteral("Desarquivar"));
  // A shared chat with no active team has nowhere to go.
  EXPECT_FALSE(valores(menuDaConversa(ConversaGerenciavel(sala({{"tipo", "ia"}, {"pessoal", true}, {"pode_gerenciar", true}})), {}))
                   .contains(QStringLiteral("levar")));
  // An extra row gets a section of its own after the two that a plain group has, hence index 2.
  // Its value comes back with the prefix "extra:", which keeps it apart from the built-in action
  // names.
  ItemDoMenu uso{QStringLiteral("Uso por pessoa"), {}, QStringLiteral("uso"), QStringLiteral("equipe-uso")};
  const auto comExtra = menuDaConversa(ConversaGerenciavel(sala({})), {}, {uso});
  ASSERT_EQ(comExtra.size(), 3);
  EXPECT_EQ(comExtra[2].itens[0].valor, QStringLiteral("extra:uso"));
}

TEST(AcoesDaConversa, PerguntasEPedidos) {
  // The same action name works both ways, and arquivada_sala picks the direction. Archiving a
  // channel asks for confirmation first; bringing it back asks nothing and sends arquivar as
  // false.
  const ConversaGerenciavel canal(sala({{"tipo", "canal"}, {"arquivada_sala", false}}));
  const ConversaGerenciavel arquivado(sala({{"tipo", "canal"}, {"arquivada_sala", true}}));
  EXPECT_EQ(perguntaDaAcao(QStringLiteral("arquivar-canal"), canal), Pergunta::confirmar);
  EXPECT_EQ(perguntaDaAcao(QStringLiteral("arquivar-canal"), arquivado), Pergunta::nenhuma);
  EXPECT_EQ(pedidoDaAcao(QStringLiteral("arquivar-canal"), arquivado)->corpo, (Json{{"arquivar", false}}));

  const ConversaGerenciavel g(sala({}));
  RespostaDaPergunta nome;
  // The length is judged after trimming: "  a  " leaves one character and yields no request, while
  // " ab " leaves two and is sent as "ab".
  nome.texto = QStringLiteral("  a  ");
  EXPECT_FALSE(pedidoDaAcao(QStringLiteral("renomear"), g, nome));
  nome.texto = QStringLiteral(" ab ");
  const auto renomear = pedidoDaAcao(QStringLiteral("renomear"), g, nome);
  EXPECT_EQ(renomear->metodo, "PATCH");
  EXPECT_EQ(renomear->caminho, QStringLiteral("/sala/s1"));
  EXPECT_EQ(renomear->corpo, (Json{{"nome", "ab"}}));

  EXPECT_EQ(perguntaDaAcao(QStringLiteral("silenciar"), g), Pergunta::silencio);
  // An action that still needs an answer yields no request, so a caller must ask before it can
  // send.
  EXPECT_FALSE(pedidoDaAcao(QStringLiteral("silenciar"), g));
  RespostaDaPergunta semana;
  // A week in hours, 7 * 24 = 168.
  semana.horas = 168;
  EXPECT_EQ(pedidoDaAcao(QStringLiteral("silenciar"), g, semana)->corpo, (Json{{"silenciar_horas", 168}}));
  // On a muted conversation the action means unmuting: no question, and 0 hours in the body even
  // though no answer was given.
  const ConversaGerenciavel muda(sala({{"silenciada", true}}));
  EXPECT_EQ(perguntaDaAcao(QStringLiteral("silenciar"), muda), Pergunta::nenhuma);
  EXPECT_EQ(pedidoDaAcao(QStringLiteral("silenciar"), muda)->corpo, (Json{{"silenciar_horas", 0}}));

  // Only the id travels in the body; the name is used for the notice alone. With no members
  // chosen, membros is still sent, as an empty array.
  RespostaDaPergunta time;
  time.equipeId = QStringLiteral("t1");
  time.equipeNome = QStringLiteral("Casa");
  const auto levar = pedidoDaAcao(QStringLiteral("levar"), g, time);
  EXPECT_EQ(levar->caminho, QStringLiteral("/sala/s1/levar"));
  EXPECT_EQ(levar->corpo, (Json{{"equipe_id", "t1"}, {"membros", Json::array()}}));
  EXPECT_EQ(levar->aviso, QStringLiteral("Conversa levada para Casa."));

  // sair tells whether the person loses the conversation by the action. Taking a chat out of the
  // team leaves it with its owner, so it is true for others and false for the owner.
  EXPECT_TRUE(pedidoDaAcao(QStringLiteral("tirar"), ConversaGerenciavel(sala({{"tipo", "ia"}})))->sair);
  EXPECT_FALSE(pedidoDaAcao(QStringLiteral("tirar"), ConversaGerenciavel(sala({{"tipo", "ia"}, {"sou_dono_conversa", true}})))->sair);
  EXPECT_EQ(confirmacaoDaAcao(QStringLiteral("tirar"), ConversaGerenciavel(sala({{"dono_conversa_nome", "Ana"}})))->texto,
            QStringLiteral("A conversa volta a ser só de Ana, com o histórico inteiro. Ela some da equipe para os outros na hora."));
  EXPECT_EQ(confirmacaoDaAcao(QStringLiteral("excluir"), canal)->titulo, QStringLiteral("Excluir o canal para todos?"));
  EXPECT_TRUE(confirmacaoDaAcao(QStringLiteral("sair"), g)->perigo);
  EXPECT_EQ(pedidoDaAcao(QStringLiteral("excluir"), g)->metodo, "DELETE");
  // An unknown action name gives no request rather than an error.
  EXPECT_FALSE(pedidoDaAcao(QStringLiteral("qualquer"), g));

  // A record without an id sends nothing to "/sala/".
  EXPECT_THROW(pedidoDaAcao(QStringLiteral("fixar"), ConversaGerenciavel(Json{{"tipo", "grupo"}})), std::runtime_error);
  // An id is one path segment.
  EXPECT_EQ(pedidoDaAcao(QStringLiteral("fixar"), ConversaGerenciavel(Json{{"id", "../x"}}))->caminho,
            QStringLiteral("/sala/..%2Fx/prefs"));
}

// Messages are given oldest first and collected from the last one back. The newest gives b, cut
// before the comma; the middle one gives a, cut before "?!"; the oldest repeats a and b, which are
// skipped, and adds c. The uppercase HTTPS scheme and the javascript text are not taken as links.
TEST(MidiasDaConversa, JuntaDoMaisNovoAoMaisVelho) {
  const QList<AnexoDaSala> velhos{{"a1", "foto.png", "image/png", 10}, {"a2", "doc.pdf", "application/pdf", 2048}};
  const QList<AnexoDaSala> novos{{"a3", "FOTO.PNG", "IMAGE/PNG", 1}};
  const auto m = equipe::MidiasDaConversa::de({
      {velhos, QStringLiteral("veja https://a.example/x. e (https://b.example/y) e \"https://c.example/z\"")},
      {{}, QStringLiteral("HTTPS://maiuscula.example javascript:alert(1) https://a.example/x?!")},
      {novos, QStringLiteral("de novo https://b.example/y, fim")},
  });
  EXPECT_EQ(m.links, (QStringList{"https://b.example/y", "https://a.example/x", "https://c.example/z"}));
  // The type is compared as written: "image/png" makes a1 an image, while "IMAGE/PNG" leaves a3
  // among the files, ahead of a2 because it is newer. The total is 3 links + 1 image + 2 files =
  // 6.
  ASSERT_EQ(m.imagens.size(), 1);
  EXPECT_EQ(m.imagens[0].id, QStringLiteral("a1"));
  ASSERT_EQ(m.arquivos.size(), 2);
  EXPECT_EQ(m.arquivos[0].id, QStringLiteral("a3"));
  EXPECT_EQ(m.total(), 6);
  EXPECT_EQ(equipe::MidiasDaConversa::de({}).total(), 0);
  // Equal addresses show that both calls hand out one shared object instead of building a new one.
  EXPECT_EQ(&equipe::MidiasDaConversa::_link(), &equipe::MidiasDaConversa::_link());
}

TEST(PessoasDaConversa, ValoresDerivadosDoPayload) {
  // The second argument is the room's own record, which fills in what the payload lacks; the _tipo
  // check below gets "grupo" from it.
  auto p = [](Json d) { return PessoasDaConversa(std::move(d), Json{{"tipo", "grupo"}}); };
  const Json duas = Json::array({Json{{"id", "a"}}, Json{{"id", "b"}}});
  // Pending invitations take up room too: a limit of 4, less 2 people and 1 invitation, leaves 1.
  // The summary counts only the people, so it says 2/4.
  const auto compartilhada = p(Json{{"pessoal", true}, {"limite", 4}, {"pessoas", duas}, {"convites", Json::array({Json{{"id", "c"}}})}});
  EXPECT_EQ(compartilhada._cabem(), 1);
  EXPECT_EQ(compartilhada.resumo(), QStringLiteral("2/4 pessoas · cada pedido usa o limite de quem pediu"));
  EXPECT_EQ(p(Json{{"pessoas", duas}}).resumo(), QStringLiteral("2 pessoas · só elas veem esta conversa"));
  EXPECT_EQ(p(Json{{"toda_equipe", true}}).resumo(), QStringLiteral("A equipe toda vê esta conversa."));
  // Without the personal limit there is a fixed high number instead of a count of free places.
  EXPECT_EQ(p(Json{{"pessoas", duas}})._cabem(), 999);
  // Bad input: a limit as text, huge, fractional; people as strings; the owner a number.
  EXPECT_EQ(p(Json{{"pessoal", true}, {"limite", "4"}})._limite(), 0);
  // A double this large does not fit an integer, and converting it directly is undefined in C++,
  // so the expected result is a fixed ceiling. The fraction 4.9 is cut to 4, not rounded.
  EXPECT_EQ(p(Json{{"pessoal", true}, {"limite", 1e300}})._limite(), 1'000'000'000);
  EXPECT_EQ(p(Json{{"limite", 4.9}})._limite(), 4);
  // Entries that are not objects are dropped, so callers of _lista can read fields without
  // checking each one.
  EXPECT_EQ(p(Json{{"pessoas", Json::array({"a", "b"})}})._lista("pessoas").size(), 0);
  EXPECT_EQ(p(Json{{"dono", 7}}).dono(), QStringLiteral("7"));
  EXPECT_EQ(p(Json::object())._tipo(), QStringLiteral("grupo"));
  // The right to manage is not enough: the same flag shows the whole-team switch for an "ia" room
  // but not for a group.
  EXPECT_FALSE(p(Json{{"pode_gerenciar", true}}).mostraTodaEquipe());
  EXPECT_TRUE(PessoasDaConversa(Json{{"pode_gerenciar", true}, {"tipo", "ia"}}).mostraTodaEquipe());
  EXPECT_FALSE(PessoasDaConversa().carregado());

  EXPECT_EQ(_papel(Json::object()), QStringLiteral("Membro"));
  EXPECT_EQ(_papel(Json{{"papel_conversa", "dono"}, {"papel_equipe", "admin"}}),
            QStringLiteral("Dono da conversa · Admin da equipe"));
}

TEST(SeletorComQuem, RegrasDoEmailEDaContagem) {
  for (const char *bom : {"a@b.c", "ana.souza@exemplo.com.br"}) EXPECT_TRUE(emailValido(QString::fromUtf8(bom))) << bom;
  for (const char *ruim : {"a@b", "a b@c.d", "@b.c", "a@@b.c", "a@b.c ", ""}) EXPECT_FALSE(emailValido(QString::fromUtf8(ruim))) << ruim;
  // The two counts plus one more: 2 + 1 + 1 = 4.
  EXPECT_EQ(contagemDePessoas(2, 1), 4);
  // The team id is the middle part, between "eq:" and the next colon; other options give an empty
  // string.
  EXPECT_EQ(equipeDaOpcao(QStringLiteral("eq:t1:escolher")), QStringLiteral("t1"));
  EXPECT_EQ(equipeDaOpcao(QStringLiteral("pessoal")), QString());
}

// The actions against the stand-in: two people of one team in one group.
class AcoesNoServico : public ComServico {
protected:
  void SetUp() override {
    ComServico::SetUp();
    ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana Souza"));
    bia = conta(QStringLiteral("bia@exemplo.com"), QStringLiteral("Bia Lima"));
    idAna = servico.idDe(ana);
    idBia = servico.idDe(bia);
    time = equipes().criarEquipe(idAna, QStringLiteral("Casa"));
    equipes().adicionarMembro(time, idBia);
    grupo = equipes().criarSala(time, idBia, QStringLiteral("grupo"), QStringLiteral("Grupo"), {idAna});
    entrar(ana);
    caixa = std::make_unique<CaixaDaEquipe>(*estado, relogio.temporizacao());
  }
  void TearDown() override {
    // The box was built on *estado, which the base destroys in its own TearDown. As a member it
    // would otherwise live until the fixture's destructor, after that state is gone.
    caixa.reset();
    EquipeApi::esquecer();
    ComServico::TearDown();
  }
  ConversaGerenciavel registro() {
    return ConversaGerenciavel(*json::ler(QJsonDocument(equipes().registroDaSala(grupo, idAna)).toJson().toStdString()));
  }
  // Three outcomes stay apart: no value means the service accepted, a text is its refusal, and
  // "nada" means that no request was built. The record is read fresh, so toggles such as
  // "silenciar" follow the effect of earlier steps.
  std::optional<QString> agir(const QString &acao, const RespostaDaPergunta &r = {}) {
    const auto p = pedidoDaAcao(acao, registro(), r);
    if (!p) return QStringLiteral("nada");
    return rodar(fazer(*p, caixa.get()));
  }
  RelogioFalso relogio;
  std::unique_ptr<CaixaDaEquipe> caixa;
  // conta returns the account's key, so ana and bia are what entrar takes; idAna and idBia are the
  // ids the service uses for people.
  QString ana, bia, idAna, idBia, time, grupo;
};

TEST_F(AcoesNoServico, PreferenciasSairEFalhas) {
  EXPECT_EQ(agir(QStringLiteral("fixar")), std::nullopt);
  EXPECT_TRUE(registro().fixada());
  RespostaDaPergunta oito;
  oito.horas = 8;
  EXPECT_EQ(agir(QStringLiteral("silenciar"), oito), std::nullopt);
  EXPECT_TRUE(registro().silenciada());
  const auto menu = menuDaConversa(registro(), {});
  for (const ItemDoMenu &i : menu[0].itens)
    if (i.valor == u"silenciar") EXPECT_EQ(i.rotulo, QStringLiteral("Reativar notificações"));
  // No hours are needed this time: the fresh record is already muted, so the action sends 0 and
  // unmutes.
  EXPECT_EQ(agir(QStringLiteral("silenciar")), std::nullopt);
  EXPECT_FALSE(registro().silenciada());
  EXPECT_EQ(agir(QStringLiteral("arquivar")), std::nullopt);
  EXPECT_TRUE(registro().arquivada());
  RespostaDaPergunta nome;
  nome.texto = QStringLiteral("  Novo nome ");
  EXPECT_EQ(agir(QStringLiteral("renomear"), nome), std::nullopt);
  EXPECT_EQ(registro().nome(), QStringLiteral("Novo nome"));
  // A group is no channel: refused with the service's sentence.
  EXPECT_EQ(agir(QStringLiteral("arquivar-canal")), QStringLiteral("Só administradores arquivam canais."));
  EXPECT_EQ(agir(QStringLiteral("sair")), std::nullopt);
  // Read as Bia, because Ana has just left the group.
  EXPECT_TRUE(equipes().registroDaSala(grupo, idBia)[QStringLiteral("membros")].toArray().size() == 1);
}

TEST_F(AcoesNoServico, RecarregarASalaGuardaORegistroEOBloqueioPedeDoInicio) {
  // Takes its time from the fake clock, so the page's pauses end when the test moves that clock
  // on.
  ServicosDaSala s;
  s.temporizacao = relogio.temporizacao();
  s.agoraMs = relogio.agoraMs();
  s.caixa = caixa.get();
  QString copiado;
  // Captures copiado by reference, which is why copiado is declared before the page and outlives
  // it.
  s.copiar = [&](const QString &t) { copiado = t; };
  auto sala = std::make_unique<SalaPageState>(grupo, time, false, s);
  sala->initState();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sala->carregou(); }, 5000));
  // The reload hands the record out and keeps it.
  const auto r = rodar(sala->_recarregarSala());
  ASSERT_TRUE(r);
  EXPECT_EQ(equipe::texto(*r, "nome"), QStringLiteral("Grupo"));
  EXPECT_EQ(equipe::texto(sala->_registroDaSala, "nome"), QStringLiteral("Grupo"));
  EXPECT_EQ(sala->registro().value(QStringLiteral("tipo")).toString(), QStringLiteral("grupo"));

  equipes().postar(grupo, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("linha um\nlinha dois")}});
  // The loop's pauses run on the test's clock.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    // Moves the fake clock a second at each try; the 5000 ms limit is real time.
    relogio.avancar(1000);
    return sala->mensagens()->rowCount() == 1;
  }, 5000));
  const QString id = equipes().mensagensDe(grupo)[0].value(QStringLiteral("id")).toString();
  rodar(sala->_agirNaMensagem(id, QStringLiteral("copiar"), {}));
  EXPECT_EQ(copiado, QStringLiteral("linha um\nlinha dois"));
  // A report with no reason sends nothing.
  rodar(sala->_agirNaMensagem(id, QStringLiteral("denunciar"), {}));
  EXPECT_TRUE(servico.pedidosDe(QStringLiteral("POST /v1/qb/equipe/mensagem/") + id + QStringLiteral("/denunciar")).isEmpty());
  // Clears the log so that the search for desde=0 below cannot match a request from the page's
  // first load.
  servico.limparPedidos();
  rodar(sala->_agirNaMensagem(id, QStringLiteral("bloquear"), {}));
  EXPECT_EQ(sala->_seqDaSala, 0);
  // The poll held before the block answers; the next one still asks from the start.
  equipes().postar(grupo, idBia, QJsonObject{{QStringLiteral("texto"), QStringLiteral("de novo")}});
  ASSERT_TRUE(QTest::qWaitFor([&] {
    relogio.avancar(1000);
    for (const auto &p : servico.pedidosDe(QStringLiteral("GET /v1/qb/equipe/sala/") + grupo))
      if (p.alvo.contains("desde=0")) return true;
    return false;
  }, 5000));
  sala->dispose();
}

// A personal shared chat goes into a team and back out: who sees it each
// time, the people payload of a shared chat, and the refusals.
TEST_F(AcoesNoServico, LevarParaAEquipeETirarDela) {
  const QString cai = servico.idDe(conta(QStringLiteral("cai@exemplo.com"), QStringLiteral("Cai Rocha")));
  equipes().adicionarMembro(time, cai);
  const QString chat = equipes().criarConversaPessoal(idAna, QStringLiteral("Roteiro"), {idBia});
  // Reads the chat as Ana sees it at the moment of the call, so the same checks can be repeated
  // after each move.
  auto deAna = [&] {
    return ConversaGerenciavel(*json::ler(QJsonDocument(equipes().registroDaSala(chat, idAna)).toJson().toStdString()));
  };
  EXPECT_TRUE(deAna().pessoal());
  EXPECT_TRUE(deAna().podeLevarParaEquipe({ResumoEquipe{time, QStringLiteral("Casa")}}));
  EXPECT_FALSE(deAna().podeTirarDaEquipe());
  const Json pessoas = rodar(EquipeApi::pedir("GET", QStringLiteral("/sala/") + chat + QStringLiteral("/pessoas")));
  const PessoasDaConversa p(pessoas);
  EXPECT_EQ(p.resumo(), QStringLiteral("2/4 pessoas · cada pedido usa o limite de quem pediu"));
  // A limit of 4 less the 2 people in it, with no invitation pending.
  EXPECT_EQ(p._cabem(), 2);
  // Cai shares the team with Ana: a candidate of her shared chat.
  ASSERT_EQ(p._lista("candidatos").size(), 1);
  EXPECT_EQ(equipe::texto(p._lista("candidatos")[0], "id"), cai);

  // Bia, not its owner, cannot bring it in; nor can it go to a team Ana is not in.
  const PedidoDaAcao levar = *pedidoDaAcao(QStringLiteral("levar"), deAna(), [&] {
    RespostaDaPergunta r;
    r.equipeId = time;
    r.equipeNome = QStringLiteral("Casa");
    r.membros = {cai};
    return r;
  }());
  EXPECT_EQ(levar.aviso, QStringLiteral("Conversa levada para Casa."));
  // The same request with another team in the body. EXPECT_TRUE on the result means that there is
  // a refusal text, whatever its wording.
  PedidoDaAcao alheia = levar;
  alheia.corpo = Json{{"equipe_id", json::u8(equipes().criarEquipe(idBia, QStringLiteral("Outra")))}, {"membros", Json::array()}};
  EXPECT_TRUE(rodar(fazer(alheia, caixa.get())));
  // Ana brings it to the team for Cai alone: Bia, who is in the team but not chosen, no longer sees it.
  EXPECT_EQ(rodar(fazer(levar, caixa.get())), std::nullopt);
  EXPECT_EQ(equipes().equipeDaSala(chat), time);
  EXPECT_FALSE(deAna().pessoal());
  EXPECT_TRUE(deAna().podeTirarDaEquipe());
  EXPECT_EQ(equipes().registroDaSala(chat, idAna).value(QStringLiteral("membros")).toArray(), (QJsonArray{idAna, cai}));
  // The request was built while the chat was still personal, so it is the service that turns down
  // the repeat.
  EXPECT_EQ(rodar(fazer(levar, caixa.get())), QStringLiteral("Esta conversa já é de uma equipe."));

  // Out again: only Ana's, with its history; its owner stays in it.
  const PedidoDaAcao tirar = *pedidoDaAcao(QStringLiteral("tirar"), deAna());
  EXPECT_FALSE(tirar.sair);
  EXPECT_EQ(tirar.caminho, QStringLiteral("/sala/") + chat + QStringLiteral("/tirar"));
  EXPECT_EQ(rodar(fazer(tirar, caixa.get())), std::nullopt);
  EXPECT_TRUE(deAna().pessoal());
  EXPECT_EQ(equipes().registroDaSala(chat, idAna).value(QStringLiteral("membros")).toArray(), QJsonArray{idAna});
  EXPECT_NE(equipes().equipeDaSala(chat), time);
}
