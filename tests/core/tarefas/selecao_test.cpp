// Which work belongs to a conversation: resume chains grouped to their
// latest turn, live turns, legacy turns rebuilt from tool actions, the
// recent unseen failures, and the tasks as a paired executor reads them.

#include "core/tarefas/selecao_de_tarefas.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Builds an assistant turn in the finished stage. The moment goes into the execution record while
// the message itself keeps the fixed time 5, so an expectation can tell which of the two was read.
// With a null origem the turn resumes nothing and starts a chain of its own.
Message turno(const char *id, qint64 momento, const char *origem = nullptr, const char *conversa = "c1") {
  Message m;
  m.id = QString::fromLatin1(id);
  m.conversationId = QString::fromLatin1(conversa);
  m.role = QStringLiteral("assistant");
  m.updatedAt = 5;
  ExecucaoDaTarefa e;
  e.etapa = QStringLiteral("concluida");
  e.atualizadaEm = momento;
  if (origem) e.origemRetomadaId = QString::fromLatin1(origem);
  m.execucao = e;
  return m;
}

QStringList ids(const QList<Message> &l) {
  QStringList r;
  for (const Message &m : l) r << m.id;
  return r;
}

// The start is fixed at 1000. Exit code and end stay unset unless given, so a task that ended
// without a code is distinct from one that ended with 0.
Tarefa tarefa(const char *id, EstadoTarefa e, std::optional<qint64> codigo = {}, std::optional<qint64> fim = {},
              const char *conversa = "c1") {
  Tarefa t;
  t.id = QString::fromLatin1(id);
  t.conversaId = QString::fromLatin1(conversa);
  t.estado = e;
  t.codigoSaida = codigo;
  t.inicio = 1000;
  t.fim = fim;
  return t;
}

AcaoDaIa acao(const char *rotulo, bool ok) {
  AcaoDaIa a;
  a.ferramenta = QStringLiteral("rodar_comando");
  a.rotulo = QString::fromUtf8(rotulo);
  a.ok = ok;
  return a;
}

// Leaves execucao unset, which is what makes the turn a legacy one to be rebuilt from its actions.
// Empty text adds no content part at all.
Message mensagem(const char *id, const char *papel, qint64 criada, const char *texto = "", QList<AcaoDaIa> acoes = {},
                 const char *status = "completed") {
  Message m;
  m.id = QString::fromLatin1(id);
  m.conversationId = QStringLiteral("c1");
  m.role = QString::fromLatin1(papel);
  m.createdAt = m.updatedAt = criada;
  if (*texto) m.parts = {ContentPart::text(QString::fromUtf8(texto))};
  m.acoes = std::move(acoes);
  m.status = QString::fromLatin1(status);
  return m;
}

} // namespace

TEST(SelecaoDeTarefas, CadeiasDeRetomadaViramUmGrupo) {
  // The padding shows that the id is trimmed before it is compared with the turns' "c1".
  const std::optional<QString> c1 = QStringLiteral(" c1 ");
  // C resumed B, which resumed A: one group, shown by C.
  EXPECT_EQ(ids(execucoesAgrupadasParaConversa({turno("A", 10), turno("B", 20, "A"), turno("C", 30, "B")}, c1, false)),
            QStringList{"C"});
  // Without B the chain breaks in two.
  EXPECT_EQ(ids(execucoesAgrupadasParaConversa({turno("A", 10), turno("C", 30, "B")}, c1, false)), (QStringList{"C", "A"}));
  // Two turns naming each other: each its own group, no endless walk.
  EXPECT_EQ(execucoesAgrupadasParaConversa({turno("X", 10, "Y"), turno("Y", 20, "X")}, c1, false).size(), 2);
  // Equal moments: the later in the list wins.
  EXPECT_EQ(ids(execucoesAgrupadasParaConversa({turno("A", 10), turno("B", 10, "A")}, c1, false)), QStringList{"B"});
  // A record without an update time takes the message's.
  EXPECT_EQ(momentoDaExecucao(turno("A", 0)), 5);
  // Another conversation, a blank id, and the global form.
  EXPECT_TRUE(execucoesAgrupadasParaConversa({turno("A", 10, nullptr, "c2")}, c1, false).isEmpty());
  // A blank id without the global flag selects nothing, rather than falling back to every
  // conversation.
  EXPECT_TRUE(execucoesVisiveisParaConversa({turno("A", 10)}, QStringLiteral("  "), false).isEmpty());
  EXPECT_EQ(execucoesVisiveisParaConversa({turno("A", 10), turno("B", 10, nullptr, "c2")}, std::nullopt, true).size(), 2);

  // Live only while it streams in an active stage.
  Message viva = turno("V", 40);
  // The stage and the status are both needed. Further down, the status alone goes back to
  // "completed" and the turn stops being live although its stage still says "executando".
  viva.execucao->etapa = QStringLiteral("executando");
  viva.status = QStringLiteral("streaming");
  EXPECT_TRUE(execucaoEstaViva(viva));
  EXPECT_EQ(ids(execucoesAtuaisParaConversa({turno("A", 10), viva}, c1, false)), QStringList{"V"});
  viva.status = QStringLiteral("completed");
  EXPECT_FALSE(execucaoEstaViva(viva));
}

TEST(SelecaoDeTarefas, TurnosLegadosDasAcoes) {
  // Each message sets one rule: a0 comes before any request, a1 repeats a label, a2 was cancelled,
  // u2 is blank, a3 has a failed action and a4 has no action, so it yields no turn.
  const QList<Message> l = {
      mensagem("a0", "assistant", 1, "", {acao("Listou", true)}),
      mensagem("u1", "user", 2, "Compile o projeto"),
      mensagem("a1", "assistant", 3, "", {acao("Rodou make", true), acao("Rodou make", true)}, "blocked"),
      mensagem("a2", "assistant", 4, "", {acao("Rodou testes", true)}, "cancelled"),
      mensagem("u2", "user", 5, "   "),
      mensagem("a3", "assistant", 6, "", {acao("Leu", true), acao("Testou", false)}),
      mensagem("a4", "assistant", 7),
  };
  // a5 has actions but also an execution record, so it must not be rebuilt a second time as a
  // legacy turn.
  QList<Message> comRegistro = l;
  comRegistro << turno("a5", 8);
  comRegistro.last().acoes = {acao("Editou", true)};
  const QList<Message> r = execucoesLegadasIndexadasParaConversa(comRegistro, QStringLiteral("c1"), false);
  // Newest first, the reverse of the input. The suffix keeps a rebuilt turn's id apart from that
  // of the message it came from.
  ASSERT_EQ(ids(r), (QStringList{"a3-indice-legado", "a2-indice-legado", "a1-indice-legado", "a0-indice-legado"}));
  struct Esperado {
    const char *etapa, *pedido;
    QStringList evidencias, pendencias;
  };
  // In the order of r. a3 fails through its one bad action, which becomes pending; its request
  // skips the blank u2 and goes back to u1. a2 fails by its cancelled status although its action
  // succeeded. a1's two equal labels become one piece of evidence. a0 has no request before it and
  // takes its action's label instead.
  const Esperado e[] = {{"falhou", "Compile o projeto", {"Leu"}, {"Testou"}},
                        {"falhou", "Compile o projeto", {"Rodou testes"}, {}},
                        {"bloqueada", "Compile o projeto", {"Rodou make"}, {}},
                        {"concluida", "Listou", {"Listou"}, {}}};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(r[i].execucao);
    EXPECT_EQ(r[i].execucao->etapa, QString::fromLatin1(e[i].etapa)) << i;
    EXPECT_EQ(r[i].execucao->pedido, QString::fromUtf8(e[i].pedido)) << i;
    EXPECT_EQ(r[i].execucao->evidencias, e[i].evidencias) << i;
    EXPECT_EQ(r[i].execucao->pendencias, e[i].pendencias) << i;
    EXPECT_EQ(r[i].execucao->atualizadaEm, r[i].updatedAt);
  }
  EXPECT_TRUE(execucoesLegadasIndexadasParaConversa(l, std::nullopt, false).isEmpty());
}

TEST(SelecaoDeTarefas, AtuaisHistoricasEFalhas) {
  // t0 and t1 differ in nothing but the exit code, and "o" belongs to another conversation, so it
  // may show up in the global form alone.
  const QList<Tarefa> l = {tarefa("r", EstadoTarefa::rodando), tarefa("p", EstadoTarefa::pausada),
                           tarefa("t0", EstadoTarefa::terminou, 0), tarefa("t1", EstadoTarefa::terminou, 1),
                           tarefa("f", EstadoTarefa::falhou), tarefa("x", EstadoTarefa::parada),
                           tarefa("o", EstadoTarefa::rodando, {}, {}, "c2")};
  auto nomes = [](const QList<Tarefa> &ts) {
    QStringList r;
    for (const Tarefa &t : ts) r << t.id;
    return r;
  };
  // A paused task is still current; whatever finished, failed or was stopped is history.
  EXPECT_EQ(nomes(tarefasAtuaisParaConversa(l, QStringLiteral("c1"), false)), (QStringList{"r", "p"}));
  EXPECT_EQ(nomes(tarefasHistoricasParaConversa(l, QStringLiteral("c1"), false)), (QStringList{"t0", "t1", "f", "x"}));
  EXPECT_EQ(tarefasVisiveisParaConversa(l, std::nullopt, true).size(), l.size());
  EXPECT_TRUE(tarefasVisiveisParaConversa(l, QString(), false).isEmpty());
  // A failure is either the failed state or an end with a non-zero code. The stopped "x" is not
  // one.
  QStringList falhas;
  for (const Tarefa &t : l)
    if (tarefaFalhou(t)) falhas << t.id;
  EXPECT_EQ(falhas, (QStringList{"t1", "f"}));
}

TEST(SelecaoDeTarefas, FalhasRecentesAteDuasHorasEVistasUmaVez) {
  // A fixed clock in milliseconds puts the edge of the two hours at 92800000, so the result does
  // not depend on when the test runs.
  const qint64 agora = 100000000;
  const qint64 duasHoras = 7200000;
  QList<Tarefa> l = {tarefa("no-limite", EstadoTarefa::falhou, {}, agora - duasHoras),
                     tarefa("antes", EstadoTarefa::terminou, 2, agora - duasHoras - 1),
                     tarefa("futura", EstadoTarefa::falhou, {}, agora + 5000),
                     tarefa("boa", EstadoTarefa::terminou, 0, agora)};
  // Both callbacks capture by reference, so later changes to l reach f without building it again.
  FalhasRecentes f([&](const QString &id) { return id == u"c1" ? l : QList<Tarefa>(); }, [&] { return agora; });
  QSignalSpy avisos(&f, &FalhasRecentes::mudou);
  // "no-limite" ended exactly on the edge and still counts, "antes" is one millisecond too old,
  // "futura" counts although its end lies ahead of the clock, and "boa" ended with 0: two in all.
  EXPECT_EQ(f.naoVistas(QStringLiteral("c1")), 2);
  EXPECT_EQ(f.naoVistas(QStringLiteral("  ")), 0);
  f.marcarVistas(QStringLiteral("c1"));
  f.marcarVistas(QStringLiteral("c1"));
  // The second marking changes nothing, so it sends no signal.
  EXPECT_EQ(avisos.size(), 1);
  EXPECT_EQ(f.naoVistas(QStringLiteral("c1")), 0);
  // The old one was marked too: seen, whatever its age.
  l[1].fim = agora;
  EXPECT_EQ(f.naoVistas(QStringLiteral("c1")), 0);
  l << tarefa("nova", EstadoTarefa::falhou, {}, agora);
  EXPECT_EQ(f.naoVistas(QStringLiteral("c1")), 1);
}

TEST(SelecaoDeTarefas, TarefasParaOExecutorPareado) {
  Tarefa t = tarefa("abc", EstadoTarefa::rodando);
  // A blank title gives way to the name of the task's kind.
  t.titulo = QStringLiteral("  ");
  t.tipo = TipoTarefa::agente;
  t.modelo = QStringLiteral(" m1 ");
  t.tokensUsados = 7;
  // More events than the executor is given: of 45, the last 30 stay, so the labels run from 45 -
  // 30 = 15 to 44.
  for (int i = 0; i < 45; ++i) t.eventos << EventoTarefa{QStringLiteral("e"), QString::number(i), {}, i};
  const Json j = tarefaParaExecutor(t);
  EXPECT_EQ(j["title"], "agente");
  EXPECT_EQ(j["model"], "m1");
  EXPECT_FALSE(j.contains("scope"));
  EXPECT_FALSE(j.contains("tokenBudget"));
  EXPECT_FALSE(j.contains("finishedAt"));
  ASSERT_EQ(j["events"].size(), 30u);
  EXPECT_EQ(j["events"][0]["rotulo"], "15");
  EXPECT_EQ(j["events"][29]["rotulo"], "44");
  QStringList chaves;
  for (auto it = j.begin(); it != j.end(); ++it) chaves << QString::fromStdString(it.key());
  // This order is not alphabetical, so the Json type has to keep the order of insertion.
  EXPECT_EQ(chaves, (QStringList{"id", "title", "state", "kind", "model", "tokensUsed", "events", "startedAt"}));
  t.orcamentoTokens = 100;
  t.fim = 2000;
  EXPECT_EQ(tarefaParaExecutor(t)["tokenBudget"], 100);
  EXPECT_EQ(tarefaParaExecutor(t)["finishedAt"], 2000);

  // The cap is 50 entries. The equal ids show that the list is cut by count and not merged by id.
  QList<Tarefa> muitas;
  for (int i = 0; i < 60; ++i) muitas << tarefa("x", EstadoTarefa::terminou);
  EXPECT_EQ(tarefasParaExecutor(muitas).size(), 50u);
  EXPECT_EQ(tarefaDoPedidoDoExecutor({t}, QStringLiteral(" abc "))->id, QStringLiteral("abc"));
  EXPECT_FALSE(tarefaDoPedidoDoExecutor({t}, QStringLiteral("abd")));
}
