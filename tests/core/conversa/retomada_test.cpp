// Durable resume: the journal's signatures and protected effects, the
// interruption at start-up, the continuation copy, the brake, the note for
// the model, the reconciliation with the service's copy, and the
// application state's resume, refusal and cancel.
#include "com_estado.h"

#include "core/conversa/retomada_duravel.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// The id is kept apart from the name and arguments because it takes no part in the signature.
// Tests pose the same call again just by giving it a new id.
PedidoFerramenta chamada(const QString &id, const QString &nome, Json args = Json::object()) {
  PedidoFerramenta p;
  p.id = id;
  p.nome = nome;
  p.argumentos = std::move(args);
  return p;
}

// Copies the id and name from the call so that the result can be paired with it. The label is the
// tool's name, which is why preserved labels below end in rodar_comando.
RespostaFerramenta resultado(const PedidoFerramenta &p, bool ok, const QString &texto) {
  RespostaFerramenta r;
  r.id = p.id;
  r.nome = p.nome;
  r.ok = ok;
  r.texto = texto;
  r.rotulo = p.nome;
  return r;
}

// A call journaled and closed with its result.
void feita(ExecucaoDaTarefa &e, const PedidoFerramenta &p, bool ok = true, const QString &texto = QStringLiteral("ok")) {
  // Opening and closing must get the same effect flag. Only ler_arquivo is journaled as having no
  // effect, so a read leaves an entry but never a protected one.
  iniciarNoDiario(e, p, 1, p.nome, p.nome != u"ler_arquivo");
  concluirNoDiario(e, p, resultado(p, ok, texto), 2, p.nome != u"ler_arquivo");
}

// One call that changes a file and, below, one that verifies the work. The tests rely on the
// difference, since a later file change cancels the verification but not the other way round.
const PedidoFerramenta kEscrita = chamada(QStringLiteral("w1"), QStringLiteral("escrever_arquivo"),
                                          Json{{"caminho", "a.py"}, {"conteudo", "x"}});
const PedidoFerramenta kTeste = chamada(QStringLiteral("t1"), QStringLiteral("rodar_comando"),
                                        Json{{"comando", "python3 -m unittest"}});

} // namespace

// The keys are swapped at the top, in a nested object and in an object inside an array, so the
// signature has to sort at every depth.
TEST(RetomadaDuravel, AssinaturaIgualEmQualquerOrdemDeChaves) {
  const Json a = Json::parse(R"({"b": {"y": 1, "x": [ {"q": 1, "p": 2} ]}, "a": "ç"})");
  const Json b = Json::parse(R"({"a": "ç", "b": {"x": [ {"p": 2, "q": 1} ], "y": 1}})");
  // Ids 1 and 2 give the same signature, while another tool name with equal arguments gives a
  // different one.
  const QString s = assinaturaDuravel(chamada(QStringLiteral("1"), QStringLiteral("f"), a));
  EXPECT_EQ(s, assinaturaDuravel(chamada(QStringLiteral("2"), QStringLiteral("f"), b)));
  EXPECT_NE(s, assinaturaDuravel(chamada(QStringLiteral("1"), QStringLiteral("g"), a)));
  // The signature is the key of the protected-effects map, so its form must be stable: 64
  // characters, all in lower case.
  EXPECT_EQ(s.size(), 64);
  EXPECT_EQ(s, s.toLower());
}

// A confirmed effect stands until a change of the files after it; an
// uncertain one is refused; a read always runs again.
TEST(RetomadaDuravel, EfeitoProtegidoAteANovaAlteracao) {
  // Three calls are journaled but two are protected, because the read drops out. The command still
  // stands since the write came before it.
  ExecucaoDaTarefa e;
  feita(e, kEscrita);
  feita(e, kTeste);
  feita(e, chamada(QStringLiteral("l1"), QStringLiteral("ler_arquivo"), Json{{"caminho", "a.py"}}));
  EfeitosProtegidos m = efeitosProtegidos(e);
  EXPECT_EQ(m.size(), 2);
  // The entry is found by signature although the new call has the id t9. The answer must carry
  // that new id, as it replies to the new call, while its text keeps the earlier result after a
  // fixed warning.
  const RespostaFerramenta dada = respostaProtegida(chamada(QStringLiteral("t9"), kTeste.nome, kTeste.argumentos),
                                                    m.at(assinaturaDuravel(kTeste)));
  EXPECT_EQ(dada.id, QStringLiteral("t9"));
  EXPECT_EQ(dada.texto, QStringLiteral("AÇÃO JÁ EXECUTADA E CONFIRMADA. Não repita. Resultado preservado: ok"));
  EXPECT_EQ(dada.rotulo, QStringLiteral("Preservado: rodar_comando"));

  // A new edit: the earlier test no longer stands, and runs for real.
  feita(e, chamada(QStringLiteral("w2"), QStringLiteral("editar_arquivo"), Json{{"caminho", "a.py"}}));
  // The map is a snapshot of the journal and has to be built again after an entry is added. The
  // new edit is itself protected, and only the verification before it is lost.
  m = efeitosProtegidos(e);
  EXPECT_FALSE(m.count(assinaturaDuravel(kTeste)));
  EXPECT_TRUE(m.count(assinaturaDuravel(chamada({}, QStringLiteral("editar_arquivo"), Json{{"caminho", "a.py"}}))));
  // The same inside a turn, as results come in.
  protegerEfeito(m, kTeste.nome, assinaturaDuravel(kTeste), resultado(kTeste, true, QStringLiteral("ok")));
  // A patch also counts as a file change, so it removes the command put back just above. The
  // signature given here is only a map key and need not belong to a real call.
  protegerEfeito(m, QStringLiteral("aplicar_patch"), QStringLiteral("sig-patch"), resultado(kTeste, true, {}));
  EXPECT_FALSE(m.count(assinaturaDuravel(kTeste)));

  // An interrupted write is uncertain: never run again, refused.
  ExecucaoDaTarefa f;
  // Opened and not closed, as when the application stops in the middle of a write and nobody knows
  // whether the file was changed.
  iniciarNoDiario(f, kEscrita, 1, QStringLiteral("Escrevendo a.py"), true);
  Message msg;
  msg.role = QStringLiteral("assistant");
  msg.status = QStringLiteral("streaming");
  msg.execucao = f;
  // Turns the open entry into an uncertain one. It acts only on a streaming answer, hence the
  // status set above.
  prepararInterrupcao(msg, 9);
  // An uncertain call sits in the same map as the confirmed ones, but with ok false. One lookup
  // therefore serves both, and the stored result says whether the call is preserved or refused.
  const RespostaFerramenta recusa = efeitosProtegidos(msg.execucao).at(assinaturaDuravel(kEscrita));
  EXPECT_FALSE(recusa.ok);
  EXPECT_TRUE(recusa.texto.startsWith(QStringLiteral("AÇÃO NÃO REPETIDA: esta chamada estava em execução")));
  EXPECT_EQ(respostaProtegida(kEscrita, recusa).rotulo,
            QStringLiteral("Conferir antes de agir: Requer conferência: Escrevendo a.py"));
}

TEST(RetomadaDuravel, InterrupcaoNoArranqueDeixaORegistroRetomavel) {
  ExecucaoDaTarefa e;
  // A closed entry followed by an open one, so the interruption has to touch the last entry and
  // leave the finished one as it is.
  feita(e, kTeste);
  iniciarNoDiario(e, kEscrita, 3, QStringLiteral("Escrevendo a.py"), true);
  Message m;
  m.role = QStringLiteral("assistant");
  m.status = QStringLiteral("streaming");
  m.execucao = e;
  prepararInterrupcao(m, 50);
  EXPECT_EQ(m.status, QStringLiteral("blocked"));
  // The error starts with a code, then a colon and a sentence for people.
  EXPECT_EQ(m.error, QStringLiteral("execucao_interrompida: o aplicativo fechou antes da confirmação final"));
  const ExecucaoDaTarefa &x = *m.execucao;
  EXPECT_EQ(x.diario.last().estado, QStringLiteral("incerta"));
  // The uncertain entry is closed with the time handed to the interruption, 50, and not with the
  // time at which it was opened.
  EXPECT_EQ(x.diario.last().concluiuEm, 50);
  EXPECT_EQ(x.etapa, QStringLiteral("interrompida"));
  EXPECT_TRUE(x.retomadaDisponivel);
  // The title given when the write was journaled, Escrevendo a.py, comes back in the safe point,
  // which then becomes the only pending item.
  EXPECT_EQ(x.pontoSeguro, QStringLiteral("A última ação (Escrevendo a.py) não confirmou o resultado. A retomada vai "
                                          "primeiro conferir o estado atual e não repetirá essa mesma chamada."));
  EXPECT_EQ(x.pendencias, QStringList{x.pontoSeguro});
  // Only a streaming answer is touched.
  Message pronta = m;
  pronta.status = QStringLiteral("completed");
  prepararInterrupcao(pronta, 60);
  EXPECT_EQ(pronta.updatedAt, m.updatedAt);
}

TEST(RetomadaDuravel, CopiaNotaEFreio) {
  ExecucaoDaTarefa e;
  e.pedido = QStringLiteral("corrija o parser");
  e.criterios = {QStringLiteral("Atender ao pedido")};
  e.retomadaDisponivel = true;
  e.pendencias = {QStringLiteral("As alterações ainda não foram verificadas por teste, análise ou build executado "
                                 "depois da última edição.")};
  feita(e, kEscrita);
  // The safe point describes the journal, so it is computed after the write has been added.
  e.pontoSeguro = descreverPontoSeguro(e);
  // The copy is the record of the next attempt. It names the answer it came from, counts one more
  // attempt, from 0 to 1, and takes the whole journal, without which confirmed actions could run
  // again.
  const ExecucaoDaTarefa c = copiarParaRetomada(e, 7, QStringLiteral("m1"));
  EXPECT_EQ(c.etapa, QStringLiteral("recuperando"));
  EXPECT_EQ(c.origemRetomadaId, QStringLiteral("m1"));
  EXPECT_EQ(c.tentativasRetomada, 1);
  EXPECT_FALSE(c.retomadaDisponivel);
  // The pending items are emptied for the new attempt, yet the brake below recognises the old one
  // coming back. The copy must therefore keep its own trace of the earlier block and progress.
  EXPECT_TRUE(c.pendencias.isEmpty());
  EXPECT_EQ(c.diario, e.diario);

  // The note is what the model reads on resuming: the original request first, then the journal
  // with each action's state and result.
  const QString nota = notaDeRetomadaDuravel(c);
  EXPECT_TRUE(nota.contains(QStringLiteral("[RETOMADA DURÁVEL INTERNA]\nObjetivo original: corrija o parser\n")));
  EXPECT_TRUE(nota.contains(QStringLiteral("- CONFIRMADO: escrever_arquivo — ok")));

  // The same block, with other numbers and paths, and no new progress: braked.
  ExecucaoDaTarefa volta = c;
  volta.retomadaDisponivel = true;
  // The first text ended right after the word "edição", this one adds a path and a number. Both
  // are left out of the comparison, so the two count as the same block.
  volta.pendencias = {QStringLiteral("As alterações ainda não foram verificadas por teste, análise ou build executado "
                                     "depois da última edição /tmp/x 42.")};
  EXPECT_EQ(motivoParaFrearRetomada(volta), MotivoFreioRetomada::bloqueioRepetido);
  // Applying the brake withdraws the offer to resume and adds the reason to the pending items; the
  // return value tells whether it was applied.
  EXPECT_TRUE(frearRetomadaRepetida(volta, 8, textoDoFreioDeRetomada()));
  EXPECT_FALSE(volta.retomadaDisponivel);
  EXPECT_TRUE(volta.pendencias.contains(textoDoFreioDeRetomada()));
  // Progress lets it go on, but never past the third resume.
  ExecucaoDaTarefa andou = c;
  // One more confirmed action changes the progress, so the same pending items no longer stop the
  // resume. At three attempts the limit applies even with that progress.
  feita(andou, kTeste);
  andou.pendencias = volta.pendencias;
  EXPECT_FALSE(motivoParaFrearRetomada(andou));
  andou.tentativasRetomada = 3;
  EXPECT_EQ(motivoParaFrearRetomada(andou), MotivoFreioRetomada::tentativasEsgotadas);
  EXPECT_FALSE(motivoParaFrearRetomada(e));  // a first record is never braked
}

// Guards the cost of reading a very long journal, and the cut of one very long output.
TEST(RetomadaDuravel, DiarioEnormeEFalhasLongas) {
  ExecucaoDaTarefa e;
  // The argument n takes 50 values, each repeated 2000 times, so 100000 entries share 50
  // signatures. Every third call fails, and since 3 doesn't divide 50, each signature gets both
  // failures and successes.
  for (int i = 0; i < 100000; ++i) {
    const PedidoFerramenta p = chamada(QString::number(i), QStringLiteral("rodar_comando"), Json{{"n", i % 50}});
    iniciarNoDiario(e, p, i, {}, true);
    // Entry 7 succeeds, as 7 % 3 is 1, and carries 1048576 control characters. The others carry
    // ten.
    concluirNoDiario(e, p, resultado(p, i % 3 != 0, QString(i == 7 ? 1 << 20 : 10, u'\x07')), i + 1);
  }
  QElapsedTimer t;
  // The clock starts after the journal is filled, so only the reading is timed. The limit of 20
  // seconds is wide, meant to catch a cost that grows with the square of the entries.
  t.start();
  const EfeitosProtegidos m = efeitosProtegidos(e);
  EXPECT_EQ(m.size(), 50u);
  // Unlike the protected effects, the list of results isn't merged by signature and keeps one
  // result per entry.
  EXPECT_EQ(resultadosDoDiario(e).size(), 100000u);
  EXPECT_FALSE(assinaturaDoProgresso(e).isEmpty());
  EXPECT_LT(e.diario[7].saida.size(), 1 << 20);  // cut like every action's output
  EXPECT_LT(t.elapsed(), 20000);
}

TEST(RetomadaDuravel, CopiaDoServicoSoConcluiComOMesmoHandoff) {
  Message local;
  local.id = QStringLiteral("m1");
  local.role = QStringLiteral("assistant");
  local.status = QStringLiteral("blocked");
  ExecucaoDaTarefa e;
  e.etapa = QStringLiteral("interrompida");
  e.retomadaDisponivel = true;
  feita(e, kEscrita);
  local.execucao = e;

  // The service's copy says completed but carries no execution record, so nothing shows that it
  // continued the local work.
  Message veio;
  veio.id = QStringLiteral("m2");
  veio.role = QStringLiteral("assistant");
  veio.status = QStringLiteral("completed");
  veio.parts << ContentPart::text(QStringLiteral("pronto"));
  veio.updatedAt = 99;
  Message semProva = veio;
  // The reconciliation may change both messages, so each half of the test works on its own copies.
  Message l1 = local;
  reconciliarConclusaoRemota(semProva, l1);
  // A bare completed status isn't believed. The remote answer is blocked and gets a receipt that
  // counts the one action confirmed in the local journal, and the local record stays open to
  // resume.
  EXPECT_EQ(semProva.status, QStringLiteral("blocked"));
  EXPECT_EQ(semProva.error, QStringLiteral("handoff_sem_comprovante"));
  EXPECT_EQ(semProva.execucao->comprovante->acoesConfirmadas, 1);
  EXPECT_TRUE(l1.execucao->retomadaDisponivel);

  // Here the proof agrees with the local record: it names m1 as the origin, its handoff id starts
  // with m1, persistence is confirmed and it counts the same single action.
  ExecucaoDaTarefa r;
  r.origemRetomadaId = QStringLiteral("m1");
  ComprovanteDaTarefa c;
  c.estado = QStringLiteral("concluida");
  c.persistenciaConfirmada = true;
  c.acoesConfirmadas = 1;
  c.idHandoff = QStringLiteral("m1:cp:abc:1");
  r.comprovante = c;
  veio.execucao = r;
  Message l2 = local;
  reconciliarConclusaoRemota(veio, l2);
  EXPECT_EQ(veio.status, QStringLiteral("completed"));
  // Once the handoff is accepted the local record is closed as transferred, so the same work can't
  // be resumed a second time from here.
  EXPECT_EQ(l2.execucao->etapa, QStringLiteral("transferida"));
  EXPECT_FALSE(l2.execucao->retomadaDisponivel);
}

namespace {

// The application state's resume over a real database; the turn it starts
// is the test's, which marks the session busy as a real one would.
class Retomada : public ComEstado {
protected:
  // Leaves every test with conversation c1 and the answer r1, interrupted after one confirmed
  // write and with one command still open. The neighbours must be filled in before criar, which
  // takes them over.
  AppState &preparar() {
    Vizinhos v;
    v.motor.gerarTurno = [this](Conversation c, std::optional<Message>) -> QCoro::Task<void> {
      ++turnos;
      // Returning before the session is marked busy is how a test plays a turn that doesn't start.
      if (!iniciarTurno) co_return;
      // The reference is used again after the pause below, so the session must stay at the same
      // place in memory while the turn is suspended.
      SessaoDeConversa &s = estado->_sessaoDe(c.id);
      s.gerando = true;
      pendenteNoTurno = estado->retomadasPendentes.count(c.id) > 0;
      // Suspends the turn while the session is still marked busy, which gives code outside it a
      // chance to see that the turn has started.
      co_await pausaDoQt()(std::chrono::milliseconds(0));
      s.gerando = false;
    };
    v.tarefas.missaoConcluida = [this](QString) { return missaoConcluida; };
    AppState &a = criar(std::move(v));
    ProviderProfile p = perfil(QStringLiteral("p1"), QStringLiteral("m1"));
    a.providers = {p};
    Conversation c = conversa(QStringLiteral("c1"));
    c.codigo = true;
    rodar(db->upsertConversation(c));
    Message m = resposta(QStringLiteral("r1"), c.id, QStringLiteral("parcial"));
    ExecucaoDaTarefa e;
    e.pedido = QStringLiteral("corrija");
    feita(e, kEscrita);
    iniciarNoDiario(e, kTeste, 3, {}, true);
    m.execucao = e;
    rodar(db->upsertMessage(m));
    // Runs the start-up recovery itself, so the tests begin from a state made by the application
    // and not by hand. The result is the number of answers recovered.
    EXPECT_EQ(rodar(a.recuperarExecucoesInterrompidas()), 1);
    return a;
  }
  // Reads the answer back from the database, so the checks see what was stored and not what is
  // held in memory.
  Message guardada() { return rodar(db->listMessages(QStringLiteral("c1"))).first(); }

  // The callbacks capture the fixture and read these switches when called, so a test may change
  // them after preparar.
  bool iniciarTurno = true;
  bool missaoConcluida = false;
  bool pendenteNoTurno = false;
  int turnos = 0;
};

} // namespace

TEST_F(Retomada, RetomaUmaVezEOSegundoPedidoERecusado) {
  AppState &a = preparar();
  const Message antes = guardada();
  EXPECT_EQ(antes.status, QStringLiteral("blocked"));
  EXPECT_TRUE(rodar(a.retomarTarefa(QStringLiteral("c1"), QStringLiteral("r1"))));
  // Sampled inside the turn: the pending resume has to be in place before the turn starts, since
  // the turn takes its continuation from there.
  EXPECT_TRUE(pendenteNoTurno);
  const Message depois = guardada();
  EXPECT_EQ(depois.execucao->etapa, QStringLiteral("transferida"));
  EXPECT_FALSE(depois.execucao->retomadaDisponivel);
  EXPECT_FALSE(depois.error);
  EXPECT_EQ(a.retomadasPendentes.at(QStringLiteral("c1")).execucao.origemRetomadaId, QStringLiteral("r1"));

  // The source was marked as transferred by the first request, so the second is refused without
  // starting a turn, and the count stays at one.
  EXPECT_FALSE(rodar(a.retomarTarefa(QStringLiteral("c1"), QStringLiteral("r1"))));
  ASSERT_TRUE(a.recusaDaRetomada(QStringLiteral("c1")));
  EXPECT_EQ(a.recusaDaRetomada(QStringLiteral("c1"))->motivo, QStringLiteral("A tarefa longa já seguiu por outra rodada."));
  EXPECT_TRUE(a.recusaDaRetomada(QStringLiteral("c1"))->transitoria);
  EXPECT_EQ(turnos, 1);
}

// A turn that does not start leaves the source exactly as it was.
TEST_F(Retomada, TurnoQueNaoComecaDesfazTudo) {
  AppState &a = preparar();
  iniciarTurno = false;
  const Message antes = guardada();
  EXPECT_FALSE(rodar(a.retomarTarefa(QStringLiteral("c1"), QStringLiteral("r1"))));
  EXPECT_EQ(a.recusaDaRetomada(QStringLiteral("c1"))->motivo,
            QStringLiteral("A conversa ainda está terminando a resposta anterior."));
  EXPECT_TRUE(a.recusaDaRetomada(QStringLiteral("c1"))->transitoria);
  const Message depois = guardada();
  // The whole record is compared, so anything written before the failed start, the stage and the
  // resumable flag included, has to be put back.
  EXPECT_EQ(depois.execucao, antes.execucao);
  EXPECT_EQ(depois.error, antes.error);
  EXPECT_TRUE(a.retomadasPendentes.empty());
}

// Each refusal returns false and leaves its reason under the conversation's id. The cases run on
// one state, so none of them may use up the resume point the next one needs.
TEST_F(Retomada, RecusasComMotivo) {
  AppState &a = preparar();
  EXPECT_FALSE(rodar(a.retomarTarefa(QStringLiteral("c1"), QStringLiteral("nao-existe"))));
  EXPECT_EQ(a.recusaDaRetomada(QStringLiteral("c1"))->motivo,
            QStringLiteral("O ponto de retomada desta tarefa não foi encontrado na conversa."));
  EXPECT_FALSE(a.recusaDaRetomada(QStringLiteral("c1"))->transitoria);
  // The reason is kept even for a conversation that doesn't exist, so the caller can look it up in
  // the same way.
  EXPECT_FALSE(rodar(a.retomarTarefa(QStringLiteral("c9"), QStringLiteral("r1"))));
  EXPECT_EQ(a.recusaDaRetomada(QStringLiteral("c9"))->motivo,
            QStringLiteral("A conversa desta tarefa não está mais neste aparelho."));
  // A concluded mission refuses the resume although r1 itself is still open. The switch goes back
  // to false afterwards so that the next case gets as far as the check for an engine.
  missaoConcluida = true;
  EXPECT_FALSE(rodar(a.retomarTarefa(QStringLiteral("c1"), QStringLiteral("r1"))));
  EXPECT_EQ(a.recusaDaRetomada(QStringLiteral("c1"))->motivo, QStringLiteral("A tarefa longa já seguiu por outra rodada."));
  missaoConcluida = false;
  a.providers.clear();
  EXPECT_FALSE(rodar(a.retomarTarefa(QStringLiteral("c1"), QStringLiteral("r1"))));
  EXPECT_EQ(a.recusaDaRetomada(QStringLiteral("c1"))->motivo,
            QStringLiteral("Nenhum motor configurado para continuar esta tarefa."));
  EXPECT_EQ(turnos, 0);
}

TEST_F(Retomada, CancelarEncerraOPontoDeRetomada) {
  AppState &a = preparar();
  // Cancelling closes the stored record as well as the status. A second cancel finds nothing open
  // and returns false, and a resume gets a reason of its own, different from that of a transferred
  // task.
  EXPECT_TRUE(rodar(a.cancelarRetomada(QStringLiteral("c1"), QStringLiteral("r1"))));
  const Message m = guardada();
  EXPECT_EQ(m.status, QStringLiteral("cancelled"));
  EXPECT_EQ(m.error, QStringLiteral("Retomada cancelada pela pessoa."));
  EXPECT_EQ(m.execucao->etapa, QStringLiteral("cancelada"));
  EXPECT_FALSE(rodar(a.cancelarRetomada(QStringLiteral("c1"), QStringLiteral("r1"))));
  EXPECT_FALSE(rodar(a.retomarTarefa(QStringLiteral("c1"), QStringLiteral("r1"))));
  EXPECT_EQ(a.recusaDaRetomada(QStringLiteral("c1"))->motivo,
            QStringLiteral("Este ponto de retomada já foi usado ou cancelado."));
}
