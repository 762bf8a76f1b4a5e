// The rules the team space's window screens draw by: a section row, a task,
// a memory entry, a usage row, and the share picker's choices.
#include "equipe/com_servico.h"
#include "equipe/equipe_estado.h"
#include "ui/equipe/abas_do_espaco.h"
#include "ui/equipe/avisos_da_equipe.h"
#include "ui/equipe/sala_na_tela.h"
#include "ui/equipe/secao_na_tela.h"
#include "ui/equipe/seletor_com_quem.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Checks the rules that turn team records into what the screens show, without opening a window.
// The plain tests feed hand-written JSON to the static row builders and compare the resulting
// maps; the ComServico tests sign in and let the task tab and the share picker talk to the local
// account service, polling for answers. The last test turns arrivals into banners and follows a
// tap through the hooks of SalaNaTela, which are shared by the process and so are emptied at its
// end. This helper parses the JSON literals used throughout.
Json j(const char *t) { return Json::parse(t); }
} // namespace

// The present moment is passed in as agora, so the outcome does not depend on the day the test
// runs.
TEST(LinhaDaSecao, PreviaTiqueHoraEDestaque) {
  const QDateTime agora(QDate(2026, 3, 6), QTime(10, 0));
  const qint64 hoje = QDateTime(QDate(2026, 3, 6), QTime(8, 5)).toSecsSinceEpoch();
  // Only 11 hours before agora but on the day before: the calendar day decides, so this one shows
  // "05/03" where the time of the same day shows "08:05".
  const qint64 ontem = QDateTime(QDate(2026, 3, 5), QTime(23, 0)).toSecsSinceEpoch();
  Json grupo = j(R"({"id": "g", "tipo": "grupo", "nome": "Projeto", "nao_lidas": 2,
                     "ultima": {"texto": "**Bom** dia", "autor": "Ana Souza", "minha": false}})");
  // Filled in after parsing because the seconds come from a local date and time; a fixed number in
  // the JSON would read as another hour in another time zone.
  grupo["ultima"]["quando"] = hoje;
  // The second argument is the key of the page now open, "sala-" plus the room's id. It matches
  // here, so the row is selected; the calls below pass an empty key.
  QVariantMap l = SecaoEquipeNaTela::linhaDe(ConversaDaCaixa(grupo), QStringLiteral("sala-g"), agora);
  // "Ana Souza" is cut to the first name and the ** marks are dropped.
  EXPECT_EQ(l.value("previa").toString(), QStringLiteral("Ana: Bom dia"));
  EXPECT_EQ(l.value("quando").toString(), QStringLiteral("08:05"));
  EXPECT_TRUE(l.value("selecionada").toBool());
  EXPECT_TRUE(l.value("negrito").toBool());
  EXPECT_TRUE(l.value("destaque").toBool());

  Json canal = j(R"({"id": "c", "tipo": "canal", "nome": "geral", "silenciada": true, "nao_lidas": 5,
                     "ultima": {"texto": "feito", "autor": "Bia", "minha": true, "leitura": "lida"}})");
  canal["ultima"]["quando"] = ontem;
  l = SecaoEquipeNaTela::linhaDe(ConversaDaCaixa(canal), QString(), agora);
  EXPECT_EQ(l.value("titulo").toString(), QStringLiteral("# geral"));
  // The person's own message goes without an author, although the record names "Bia".
  EXPECT_EQ(l.value("previa").toString(), QStringLiteral("feito"));
  EXPECT_TRUE(l.value("minha").toBool());
  EXPECT_EQ(l.value("leitura").toString(), QStringLiteral("lida"));
  EXPECT_EQ(l.value("quando").toString(), QStringLiteral("05/03"));
  EXPECT_FALSE(l.value("destaque").toBool());  // muted: grey, not bold
  EXPECT_FALSE(l.value("negrito").toBool());

  // A direct room: the contact's colour and dot, the text alone; no message, no time.
  l = SecaoEquipeNaTela::linhaDe(ConversaDaCaixa(j(R"({"id": "d", "tipo": "direta", "nome": "Caio",
      "contato": {"id": 7, "online": true}, "ultima": {"texto": "oi", "autor": "Caio"}})")), QString(), agora);
  EXPECT_EQ(l.value("previa").toString(), QStringLiteral("oi"));
  // The contact's number 7 arrives as the text "7".
  EXPECT_EQ(l.value("semente").toString(), QStringLiteral("7"));
  EXPECT_TRUE(l.value("online").toBool());
  // Without "quando" the time stays empty instead of turning into a date counted from zero.
  EXPECT_EQ(l.value("quando").toString(), QString());

  // A name of 10,000 characters and a text of a megabyte: cut between code points.
  Json grande = Json::object();
  grande["id"] = "x";
  grande["tipo"] = "grupo";
  grande["nome"] = json::u8(QString(10'000, u'n'));
  grande["ultima"] = Json{{"texto", json::u8(QString(1 << 20, u'a') )}, {"autor", json::u8(QStringLiteral("🙂").repeated(5000))}};
  l = SecaoEquipeNaTela::linhaDe(ConversaDaCaixa(grande), QString(), agora);
  // The limit counts UTF-16 units, as QString::size does, not visible characters.
  EXPECT_LE(l.value("previa").toString().size(), 240);
  EXPECT_LE(l.value("nome").toString().size(), 240);
  // Each emoji of the author takes two units, so a careless cut could end on the first half of a
  // pair. Index 239 is the last unit of a preview that fills its 240.
  EXPECT_FALSE(l.value("previa").toString().at(239).isHighSurrogate());
}

TEST(AbasDoEspaco, TarefaMemoriaEUso) {
  struct Caso {
    const char *tarefa, *titulo, *subtitulo;
    bool riscada;
  };
  // The cases cover a cancelled task, the one state that is struck through; an unknown state,
  // which reads as "Aberta"; a number as title, shown as the text "42"; and a missing or empty
  // person in charge, both shown as "sem responsável".
  for (const Caso &k : {Caso{R"({"id": "1", "titulo": "A", "estado": "cancelada", "responsavel_nome": "Bia"})", "A", "Cancelada · Bia", true},
                        Caso{R"({"id": "2", "titulo": 42, "estado": "outra"})", "42", "Aberta · sem responsável", false},
                        Caso{R"({"id": "3", "titulo": "C", "estado": "fazendo", "responsavel_nome": ""})", "C", "Fazendo · sem responsável", false}}) {
    const QVariantMap l = AbaDasTarefas::linhaDe(j(k.tarefa));
    EXPECT_EQ(l.value("titulo").toString(), QString::fromUtf8(k.titulo)) << k.tarefa;
    EXPECT_EQ(l.value("subtitulo").toString(), QString::fromUtf8(k.subtitulo)) << k.tarefa;
    EXPECT_EQ(l.value("riscada").toBool(), k.riscada) << k.tarefa;
  }
  QStringList estados;
  for (const QVariant &e : AbaDasTarefas::estados()) estados << e.toMap().value("rotulo").toString();
  // Compared as a whole list, so the order of the states counts as well as their labels.
  EXPECT_EQ(estados, (QStringList{"Aberta", "Fazendo", "Feita", "Cancelada"}));
  // A title of 100,000 characters shows its head only.
  Json longa = Json::object();
  longa["titulo"] = json::u8(QString(100'000, u't'));
  EXPECT_LE(AbaDasTarefas::linhaDe(longa).value("titulo").toString().size(), 2000);

  const QVariantMap m = AbaDaMemoria::linhaDe(j(R"({"id": "m", "pergunta": "", "resposta": "9h", "criado_por": "Ana"})"));
  // An empty question leaves the title empty; the answer does not move up into it.
  EXPECT_EQ(m.value("titulo").toString(), QString());
  EXPECT_EQ(m.value("subtitulo").toString(), QStringLiteral("9h\nPor Ana"));

  QVariantMap u = AbaDoUso::linhaDe(j(R"({"nome": "Bia", "sala": "Vendas", "prompts": 12, "tokens": 3400, "pago_por": "equipe"})"));
  EXPECT_EQ(u.value("subtitulo").toString(), QStringLiteral("Vendas · 12 pedidos · pago pela equipe"));
  EXPECT_EQ(u.value("tokens").toString(), QStringLiteral("3400 tokens"));
  // An empty room name becomes "Conversa", a token count sent as text is shown unchanged, and
  // "proprio" adds no third part about who pays.
  u = AbaDoUso::linhaDe(j(R"({"nome": "Ana", "sala": "", "prompts": 1, "tokens": "muitos", "pago_por": "proprio"})"));
  EXPECT_EQ(u.value("subtitulo").toString(), QStringLiteral("Conversa · 1 pedidos"));
  EXPECT_EQ(u.value("tokens").toString(), QStringLiteral("muitos tokens"));
}

// Overlapping loads: the one started last sets the list.
TEST_F(ComServico, AbaDeTarefasFicaComACargaMaisNova) {
  const QString ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana"));
  const QString time = equipes().criarEquipe(servico.idDe(ana), QStringLiteral("Casa"));
  entrar(ana);
  AbaDasTarefas aba;
  QStringList avisos;
  QObject::connect(&aba, &AbaDoEspaco::aviso, [&](const QString &t) { avisos << t; });
  // The first load is slow; a task is made and the reload after it is quick.
  // The slow one answers the empty list it would have seen before the task.
  ServicoDaConta::Resposta lenta = ServicoDaConta::Resposta::de(200, R"({"data": []})");
  lenta.atrasoMs = 600;
  // Scripted before definirEquipeId, which starts the first load. The reload after criar has to
  // get the service's real list, or the count below would not reach 1.
  servico.roteirizar(QStringLiteral("GET /v1/qb/equipe/") + time + QStringLiteral("/tarefas"), lenta);
  aba.definirEquipeId(time);
  aba.criar(QStringLiteral("  Nova  "), QString());
  ASSERT_TRUE(QTest::qWaitFor([&] { return aba.itens.size() == 1; }, 5000));
  // Longer than the 600 ms delay, so the slow empty answer has had time to arrive. If it replaced
  // the newer list, the count would fall back to 0.
  QTest::qWait(800);
  EXPECT_EQ(aba.itens.size(), 1);
  EXPECT_EQ(equipe::texto(aba.itens[0], "titulo"), QStringLiteral("Nova"));
  const auto criadas = servico.pedidosDe(QStringLiteral("POST /v1/qb/equipe/") + time + QStringLiteral("/tarefas"));
  ASSERT_EQ(criadas.size(), 1);
  // With no person chosen the field is left out of the body, not sent as an empty string.
  EXPECT_FALSE(criadas[0].json().contains(QStringLiteral("responsavel_id")));
  // Blank: nothing sent.
  aba.criar(QStringLiteral("   "), QString());
  EXPECT_EQ(servico.pedidosDe(QStringLiteral("POST /v1/qb/equipe/") + time + QStringLiteral("/tarefas")).size(), 1);
  // A refused change says why and reloads nothing.
  servico.roteirizar(QStringLiteral("PATCH /v1/qb/equipe/tarefa/*"),
                     ServicoDaConta::Resposta::de(403, R"({"error": {"message": "Sem permissão.", "type": "forbidden"}})"));
  // Counted before the change, so that the loads made so far do not disturb the comparison after
  // the refusal.
  const int cargas = int(servico.pedidosDe(QStringLiteral("GET /v1/qb/equipe/") + time + QStringLiteral("/tarefas")).size());
  aba.mudar(equipe::texto(aba.itens[0], "id"), QStringLiteral("feita"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !avisos.isEmpty(); }, 5000));
  // The text is the message in the service's error body, passed on as it came.
  EXPECT_EQ(avisos.last(), QStringLiteral("Sem permissão."));
  EXPECT_EQ(servico.pedidosDe(QStringLiteral("GET /v1/qb/equipe/") + time + QStringLiteral("/tarefas")).size(), cargas);
}

// Each block makes its own picker over the same loaded teams, so choices and errors do not carry
// over from one to the next.
TEST_F(ComServico, SeletorComQuemEscolheEConfere) {
  const QString ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana"));
  const QString bia = conta(QStringLiteral("bia@exemplo.com"), QStringLiteral("Bia"));
  const QString time = equipes().criarEquipe(servico.idDe(ana), QStringLiteral("Casa"));
  equipes().adicionarMembro(time, servico.idDe(bia));
  entrar(ana);
  EquipeEstado acesso(*estado);
  // The picker reads its teams from acesso, so they are loaded before the first iniciar.
  rodar(acesso.carregar());
  ASSERT_EQ(acesso.equipes.size(), 1);

  {
    // Preferring the team: its whole team is chosen at once.
    SeletorComQuemNaTela s;
    s.estado = &acesso;
    // Set before iniciar, which picks the first choice from it.
    s.setProperty("preferirEquipe", true);
    s.iniciar();
    EXPECT_EQ(s.escolhida(), QStringLiteral("eq:") + time + QStringLiteral(":todos"));
    const QVariantMap d = s.confirmar();
    EXPECT_EQ(d.value("equipeId").toString(), time);
    // With the whole team chosen the map names the team and leaves the members empty; a refusal is
    // an entirely empty map.
    EXPECT_TRUE(d.value("membros").toStringList().isEmpty());
    // Chosen members: never the person; none marked refuses.
    s.escolher(QStringLiteral("eq:") + time + QStringLiteral(":escolher"));
    // The people are loaded once this option is chosen, so they are read after carregando turns
    // false. Ana is signed in and left out, which leaves one of the two members.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.opcoes()[1].toMap().value("carregando").toBool(); }, 5000));
    const QVariantList pessoas = s.opcoes()[1].toMap().value("pessoas").toList();
    ASSERT_EQ(pessoas.size(), 1);
    EXPECT_EQ(pessoas[0].toMap().value("id").toString(), servico.idDe(bia));
    EXPECT_TRUE(s.confirmar().isEmpty());
    EXPECT_EQ(s.erro(), QStringLiteral("Escolha pelo menos uma pessoa da equipe."));
    s.marcar(servico.idDe(bia), true);
    // Marking someone clears the message left by the refused confirmation.
    EXPECT_EQ(s.erro(), QString());
    EXPECT_EQ(s.confirmar().value("membros").toStringList(), QStringList{servico.idDe(bia)});
  }
  {
    // People: e-mails trimmed and in lower case, once each; four in all.
    SeletorComQuemNaTela s;
    s.estado = &acesso;
    s.iniciar();
    EXPECT_EQ(s.escolhida(), QStringLiteral("pessoal"));
    // Refused for a domain without a dot.
    EXPECT_FALSE(s.adicionarEmail(QStringLiteral("semponto@x")));
    EXPECT_EQ(s.erro(), QStringLiteral("Informe um e-mail válido."));
    EXPECT_TRUE(s.adicionarEmail(QStringLiteral(" Um@Fora.COM ")));
    EXPECT_TRUE(s.adicionarEmail(QStringLiteral("um@fora.com")));
    EXPECT_EQ(s.emails(), QStringList{QStringLiteral("um@fora.com")});
    s.marcar(QStringLiteral("p1"), true);
    EXPECT_TRUE(s.adicionarEmail(QStringLiteral("dois@fora.com")));
    // Four places: the signed-in person, "p1" and the two e-mails. The next address would be the
    // fifth.
    EXPECT_TRUE(s.cheia());
    EXPECT_FALSE(s.adicionarEmail(QStringLiteral("tres@fora.com")));
    EXPECT_EQ(s.erro(), QStringLiteral("Uma conversa compartilhada tem até 4 pessoas."));
    EXPECT_TRUE(s.linhaDaContagem().startsWith(QStringLiteral("Pessoas: 4/4 · ")));
    // Another option unmarks everyone; the e-mails stay.
    s.escolher(QStringLiteral("eq:") + time + QStringLiteral(":todos"));
    s.escolher(QStringLiteral("pessoal"));
    const QVariantMap d = s.confirmar();
    // Passes both when the key is missing and when it holds null; either means no team.
    EXPECT_FALSE(d.value("equipeId").isValid() && !d.value("equipeId").isNull());
    EXPECT_TRUE(d.value("pessoas").toStringList().isEmpty());
    EXPECT_EQ(d.value("emails").toStringList().size(), 2);
  }
  {
    // The chosen team leaves the active ones while the picker is open: it
    // stays open, the choice goes, and it says so.
    SeletorComQuemNaTela s;
    s.estado = &acesso;
    s.setProperty("soEquipe", true);
    s.iniciar();
    ASSERT_EQ(s.escolhida(), QStringLiteral("eq:") + time + QStringLiteral(":todos"));
    // A copy, to put the list back after the block has changed the team in place.
    const QList<ResumoEquipe> antes = acesso.equipes;
    acesso.equipes[0].ativa = false;
    // Writing the field tells nobody, so the signal is sent by hand. The picker reacts during the
    // emit, which is why the checks follow without a wait.
    Q_EMIT acesso.mudou();
    EXPECT_EQ(s.escolhida(), QString());
    EXPECT_EQ(s.erro(), QStringLiteral("Essa equipe não está mais disponível. Escolha de novo."));
    EXPECT_TRUE(s.confirmar().isEmpty());
    acesso.equipes = antes;
    Q_EMIT acesso.mudou();
    // Closed and opened again: a fresh start, and the members load again.
    s.escolher(QStringLiteral("eq:") + time + QStringLiteral(":escolher"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.opcoes()[1].toMap().value("carregando").toBool(); }, 5000));
    s.marcar(servico.idDe(bia), true);
    s.encerrar();
    s.iniciar();
    EXPECT_EQ(s.erro(), QString());
    s.escolher(QStringLiteral("eq:") + time + QStringLiteral(":escolher"));
    // Loading again right after the choice shows that the members of the earlier opening were not
    // kept.
    EXPECT_TRUE(s.opcoes()[1].toMap().value("carregando").toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.opcoes()[1].toMap().value("carregando").toBool(); }, 5000));
    EXPECT_FALSE(s.opcoes()[1].toMap().value("pessoas").toList()[0].toMap().value("marcado").toBool());
  }
  {
    // Teams only and no active team: nothing chosen, nothing to confirm.
    EquipeEstado vazio(*estado);
    SeletorComQuemNaTela s;
    s.estado = &vazio;
    s.setProperty("soEquipe", true);
    s.iniciar();
    EXPECT_EQ(s.escolhida(), QString());
    EXPECT_TRUE(s.confirmar().isEmpty());
    EXPECT_TRUE(s.opcoes().isEmpty());
  }
}

TEST(FaixaDaChegada, TituloPorTipoHoraEToqueSoComARaiz) {
  struct Caso {
    const char *sala, *titulo, *corpo;
  };
  // A channel or AI room puts the team in front, as in "Casa · geral"; a group, a personal room
  // and a direct one show their own name alone. In a direct room the title is already the author,
  // so the body leaves the name out: "oi" instead of "Ana: oi".
  for (const Caso &k : {Caso{R"({"id": "c", "tipo": "canal", "nome": "geral", "equipe_nome": "Casa"})", "Casa · geral", "Ana: oi"},
                        Caso{R"({"id": "i", "tipo": "ia", "nome": "Plano", "equipe_nome": "Casa"})", "Casa · Plano", "Ana: oi"},
                        Caso{R"({"id": "g", "tipo": "grupo", "nome": "Projeto", "equipe_nome": "Casa"})", "Projeto", "Ana: oi"},
                        Caso{R"({"id": "p", "tipo": "ia", "nome": "Viagem", "pessoal": true, "equipe_nome": "x"})", "Viagem", "Ana: oi"},
                        Caso{R"({"id": "d", "tipo": "direta", "nome": "Ana", "equipe_nome": "Casa"})", "Ana", "oi"}}) {
    // The last field is the time in seconds; 0 stands for none, and the banner then has no hora.
    const ChegadaNaCaixa c{ConversaDaCaixa(j(k.sala)), QStringLiteral("Ana"), QString(), QStringLiteral("a1"), QStringLiteral("oi"), 0};
    const FaixaDoAviso f = faixaDaChegada(c, nullptr);
    EXPECT_EQ(FaixasDoTopo::tituloDe(f), QString::fromUtf8(k.titulo)) << k.sala;
    EXPECT_EQ(FaixasDoTopo::corpoDe(f), QString::fromUtf8(k.corpo)) << k.sala;
    EXPECT_FALSE(f.hora.has_value());  // the banner shows the current time
    EXPECT_TRUE(f.daEquipe);
    EXPECT_EQ(f.autorId.value_or(QString()), QStringLiteral("a1"));
  }
  // Tapped after the window's root went: nothing opens.
  QString aberta;
  SalaNaTela::ganchos().abrirPagina = [&](const QString &chave) { aberta = chave; };
  auto *raiz = new QObject;
  const ChegadaNaCaixa c{ConversaDaCaixa(j(R"({"id": "c", "tipo": "canal", "equipe_id": "t"})")), QStringLiteral("Ana"),
                         QString(), QString(), QStringLiteral("oi"), 1'700'000'000};
  // The banner is tied to raiz: the tap works while that object lives and does nothing after it is
  // deleted, though the callback can still be called.
  const FaixaDoAviso viva = faixaDaChegada(c, raiz);
  ASSERT_TRUE(viva.hora.has_value());
  viva.aoTocar();
  EXPECT_EQ(aberta, QStringLiteral("sala-c"));
  aberta.clear();
  delete raiz;
  viva.aoTocar();
  EXPECT_TRUE(aberta.isEmpty());
  // The hook refers to the local variable aberta, so it must go before the function returns.
  SalaNaTela::ganchos() = {};
}
