/*
 * Exercises the per-conversation session state of AppState: coalesced repaints, partial and
 * immediate saves, stopping a turn and shutting down. A test takes a session from _sessaoDe, sets
 * its flags by hand in place of a running model, and calls the painting, saving or stopping
 * methods directly. Timed work falls due when relogio is advanced, whereas saves run on the
 * session's filaDePersistencia, so a test waits on esperar() before it reads rows back. The
 * conversation row has to exist before a message of it is saved, because the database enforces the
 * foreign key. avisos keeps counting through a test, so the checks compare it with an earlier
 * value.
 */
#include "com_estado.h"

#include "data/base/console.h"

#include <QElapsedTimer>
#include <algorithm>


namespace {
// A stream subscription that counts cancel requests and returns from cancelar() at once, without
// reporting that the stream ended. Nothing here clears the session's ocupada in response, which is
// what lets the shutdown test run into its time limits.
class EscutaQueNuncaAcaba : public EscutaDoStream {
public:
  QCoro::Task<void> cancelar() override {
    ++cancelamentos;
    co_return;
  }
  int cancelamentos = 0;
};
} // namespace

using Sessoes = ComEstado;

// Checks that both schedulers merge a burst: 1,000 paint requests and 1,000 save requests must
// lead to one or two notices and a single queued save.
TEST_F(Sessoes, RajadaDeMilEventosPintaDuasVezesEGravaUmaVez) {
  AppState &a = criar();
  rodar(db->upsertConversation(conversa(QStringLiteral("c1"))));
  SessaoDeConversa &s = a._sessaoDe(QStringLiteral("c1"));
  auto viva = std::make_shared<Message>(resposta(QStringLiteral("r1"), QStringLiteral("c1")));
  s.gerando = s.ocupada = true;
  s.viva = viva;
  // Taken after the set-up, so that notices sent while the state was being created do not count
  // towards the burst.
  const int antes = avisos;
  QString texto;
  // 1,000 text events within 100 ms: ten per millisecond.
  for (int ms = 0; ms < 100; ++ms) {
    for (int i = 0; i < 10; ++i) {
      texto += QStringLiteral("x");
      // The parts are replaced by the whole text so far, not extended, so a save that falls due at
      // any moment finds a complete answer in viva.
      viva->parts = {ContentPart::text(texto)};
      a._schedulePaint(s);
      a._agendarPersistenciaParcial(s, viva);
    }
    relogio.avancar(1);
  }
  // The loop covers just 100 simulated ms. This jump makes the trailing paint and the partial save
  // fall due; without it the save would still be waiting on its timer.
  relogio.avancar(1000);
  // Two notices leave room for one paint during the burst and one after it. The lower bound
  // catches a scheduler that keeps postponing and tells nobody.
  EXPECT_LE(avisos - antes, 2);
  EXPECT_GE(avisos - antes, 1);
  // encadeados() counts the steps put into the queue, finished or not, so this holds before the
  // database has answered.
  EXPECT_EQ(s.filaDePersistencia.encadeados(), 1);
  rodar(s.filaDePersistencia.esperar());
  const auto gravadas = rodar(db->listMessages(QStringLiteral("c1")));
  ASSERT_EQ(gravadas.size(), 1);
  // 100 ms times 10 one-character events gives 1,000 characters: the save took the text as it
  // stood when the timer fired, not as it was at the first request.
  EXPECT_EQ(gravadas[0].text().size(), 1000);
}

// A repaint only tells the screens; the text that arrived meanwhile is
// folded into the answer when one of them reads it, and before a save.
TEST_F(Sessoes, RepinturaSoAvisaEQuemLeDobraOTexto) {
  AppState &a = criar();
  rodar(db->upsertConversation(conversa(QStringLiteral("c1"))));
  SessaoDeConversa &s = a._sessaoDe(QStringLiteral("c1"));
  auto viva = std::make_shared<Message>(resposta(QStringLiteral("r1"), QStringLiteral("c1"), QStringLiteral("oi")));
  s.gerando = s.ocupada = true;
  s.viva = viva;
  int dobras = 0;
  // The hook stands in for the code that folds received text into the live message. Counting its
  // runs shows who triggers a fold: the repaint must not, a reader and a save must.
  s.atualizarViva = [&] {
    ++dobras;
    viva->parts = {ContentPart::text(QStringLiteral("oi, tudo bem"))};
  };
  const int antes = avisos;
  a._schedulePaint(s);
  relogio.avancar(1000);
  EXPECT_EQ(avisos - antes, 1);
  // Zero after a full simulated second: the notice went out without the text being folded.
  EXPECT_EQ(dobras, 0);
  const auto lida = a.mensagemViva(QStringLiteral("c1"));
  ASSERT_TRUE(lida);
  EXPECT_EQ(lida->text(), QStringLiteral("oi, tudo bem"));
  EXPECT_EQ(dobras, 1);
  // Queueing a save folds first, so the count goes from 1 to 2 even though the text was already up
  // to date.
  a._enfileirarPersistencia(s, *viva);
  EXPECT_EQ(dobras, 2);
  rodar(s.filaDePersistencia.esperar());
  EXPECT_EQ(rodar(db->listMessages(QStringLiteral("c1")))[0].text(), QStringLiteral("oi, tudo bem"));
  // The lambda refers to locals of this test, while the session lives on in the fixture's state.
  // Clearing the hook keeps a later save or read from calling into variables that are gone.
  s.atualizarViva = nullptr;
}

// The message is copied when it is queued. m changes to "depois" after the call and before the
// queue is drained, yet the row must hold "antes"; a queue that kept a reference could write the
// later text.
TEST_F(Sessoes, InstantaneoNaoVeMudancasPosteriores) {
  AppState &a = criar();
  rodar(db->upsertConversation(conversa(QStringLiteral("c1"))));
  SessaoDeConversa &s = a._sessaoDe(QStringLiteral("c1"));
  Message m = resposta(QStringLiteral("r1"), QStringLiteral("c1"), QStringLiteral("antes"));
  a._enfileirarPersistencia(s, m);
  m.parts = {ContentPart::text(QStringLiteral("depois"))};
  rodar(s.filaDePersistencia.esperar());
  EXPECT_EQ(rodar(db->listMessages(QStringLiteral("c1")))[0].text(), QStringLiteral("antes"));
}

// A save-now covers a queued save of the same message that has not started;
// one of another message still goes.
TEST_F(Sessoes, GravarAgoraCobreAGravacaoQueEsperaDaMesmaMensagem) {
  AppState &a = criar();
  rodar(db->upsertConversation(conversa(QStringLiteral("c1"))));
  SessaoDeConversa &s = a._sessaoDe(QStringLiteral("c1"));
  // A failed save does not stop the queue, so its console message is the trace to look for. The
  // capture has to exist before the first save is queued.
  console::Captura captura;
  // A write in flight holds the queue, however fast the database answers.
  Conclusao emCurso;
  // The step holds a copy of emCurso, and completing the original below releases it: copies of a
  // Conclusao share one state.
  s.filaDePersistencia.encadear([emCurso] { return emCurso.esperar(); });
  a._enfileirarPersistencia(s, resposta(QStringLiteral("r1"), QStringLiteral("c1"), QStringLiteral("um")));
  // Written, this one would fail: its conversation does not exist.
  a._enfileirarPersistencia(s, resposta(QStringLiteral("r1"), QStringLiteral("nao-existe"), QStringLiteral("dois")));
  // The flag is true while a queued save has not started and can still be covered. Without this
  // check the test could pass with nothing waiting.
  ASSERT_TRUE(*s.gravacaoEsperando);
  auto viva = std::make_shared<Message>(resposta(QStringLiteral("r1"), QStringLiteral("c1"), QStringLiteral("fim")));
  // Opened before the blocking waits below, because esperar() cannot finish while the first step
  // is held.
  emCurso.completar();
  rodar(a._persistirMensagemAgora(s, viva));
  rodar(s.filaDePersistencia.esperar());
  // No failure message means that the "dois" save was skipped, not tried and rejected by the
  // foreign key.
  EXPECT_EQ(captura.contar(QStringLiteral("não foi possível gravar")), 0);
  auto gravadas = rodar(db->listMessages(QStringLiteral("c1")));
  ASSERT_EQ(gravadas.size(), 1);
  EXPECT_EQ(gravadas[0].text(), QStringLiteral("fim"));

  // Second round, with no gate. viva has the id r1, so its "fim" must end up in that row in place
  // of "fim 2", while r2 keeps its own save.
  a._enfileirarPersistencia(s, resposta(QStringLiteral("r1"), QStringLiteral("c1"), QStringLiteral("fim 2")));
  a._enfileirarPersistencia(s, resposta(QStringLiteral("r2"), QStringLiteral("c1"), QStringLiteral("outra")));
  rodar(a._persistirMensagemAgora(s, viva));
  rodar(s.filaDePersistencia.esperar());
  gravadas = rodar(db->listMessages(QStringLiteral("c1")));
  // Both made within one millisecond: the list's order between them is free.
  QStringList textos;
  for (const Message &m : gravadas) textos << m.text();
  textos.sort();
  EXPECT_EQ(textos, (QStringList{QStringLiteral("fim"), QStringLiteral("outra")}));
}

// Measures what a partial save costs the calling thread as the answer grows. The simulated clock
// decides when the save falls due; a real timer measures how long that takes.
TEST_F(Sessoes, GravacaoParcialCustaOMesmoNaInterfaceParaQualquerTamanho) {
  AppState &a = criar();
  rodar(db->upsertConversation(conversa(QStringLiteral("c1"))));
  SessaoDeConversa &s = a._sessaoDe(QStringLiteral("c1"));
  auto viva = std::make_shared<Message>(resposta(QStringLiteral("r1"), QStringLiteral("c1")));
  s.gerando = s.ocupada = true;
  s.viva = viva;
  // A 4-million-character answer, one partial save every 250 ms of it.
  const QString pedaco(400000, u'a');
  QString texto;
  std::vector<qint64> custos;
  for (int i = 0; i < 10; ++i) {
    texto += pedaco;
    viva->parts = {ContentPart::text(texto)};
    a._agendarPersistenciaParcial(s, viva);
    // Started after the text was built and the save scheduled, so the measured span is the clock
    // advance in which the save falls due, not the string copying done by the test.
    QElapsedTimer t;
    t.start();
    relogio.avancar(250);
    // In nanoseconds, so the limit of 1,000,000 below is 1 ms. The last five entries belong to
    // texts of 2,400,000 to 4,000,000 characters, where a cost that grows with length would show.
    custos.push_back(t.nsecsElapsed());
  }
  // Saves that waited behind a slower one collapsed into the newest state.
  EXPECT_GE(s.filaDePersistencia.encadeados(), 1);
  // The exact count depends on how fast the real database finishes each write: ten if it keeps up,
  // fewer if waiting saves are merged.
  EXPECT_LE(s.filaDePersistencia.encadeados(), 10);
  rodar(s.filaDePersistencia.esperar());
  const auto gravadas = rodar(db->listMessages(QStringLiteral("c1")));
  ASSERT_EQ(gravadas.size(), 1);
  EXPECT_EQ(gravadas[0].text().size(), 4000000);
  // The best of the five longest, so that a busy machine's pauses do not count.
  EXPECT_LT(*std::min_element(custos.end() - 5, custos.end()), 1000000);
}

TEST_F(Sessoes, GravacaoQueFalhaNaoParaAFila) {
  AppState &a = criar();
  rodar(db->upsertConversation(conversa(QStringLiteral("c1"))));
  SessaoDeConversa &s = a._sessaoDe(QStringLiteral("c1"));
  // A message of a conversation that does not exist breaks the foreign key.
  a._enfileirarPersistencia(s, resposta(QStringLiteral("orfa"), QStringLiteral("nao-existe")));
  // Its id differs from the orphan's, so it does not cover the save before it and both steps run.
  a._enfileirarPersistencia(s, resposta(QStringLiteral("r1"), QStringLiteral("c1"), QStringLiteral("ok")));
  rodar(s.filaDePersistencia.esperar());
  // concluidos() includes the failed step: two steps ended, one row was written.
  EXPECT_EQ(s.filaDePersistencia.concluidos(), 2);
  const auto gravadas = rodar(db->listMessages(QStringLiteral("c1")));
  ASSERT_EQ(gravadas.size(), 1);
  EXPECT_EQ(gravadas[0].id, QStringLiteral("r1"));
}

// Stops a turn in the middle of a tool call, with a paint and a partial save still on their
// timers, and checks that one call to stopEm settles all of it.
TEST_F(Sessoes, PararCancelaGravacaoParcialERegistraFerramentaSemResultado) {
  AppState &a = criar();
  rodar(db->upsertConversation(conversa(QStringLiteral("c1"))));
  SessaoDeConversa &s = a._sessaoDe(QStringLiteral("c1"));
  auto viva = std::make_shared<Message>(resposta(QStringLiteral("r1"), QStringLiteral("c1"), QStringLiteral("oi")));
  auto escuta = std::make_shared<EscutaQueNuncaAcaba>();
  s.gerando = s.ocupada = true;
  s.viva = viva;
  s.escuta = escuta;
  s.conclusao = std::make_shared<Conclusao>();
  // The leading 2 is the position in the text where the call was announced; it comes back as
  // aposTexto on the recorded action.
  s.ferramentasAnunciadas << FerramentaAnunciada{2, QStringLiteral("executar_comando"), QStringLiteral("t1"),
                                                 QStringLiteral("Rodando npm test")};
  // The clock does not move between these two calls and the stop, so both are still pending when
  // stopEm runs.
  a._schedulePaint(s);
  a._agendarPersistenciaParcial(s, viva);
  QStringList missoes;
  a.vizinhos.tarefas.pararMissao = [&](QString id, QString motivo) { missoes << id + QStringLiteral(":") + motivo; };

  const int antes = avisos;
  a.stopEm(QStringLiteral("c1"));
  EXPECT_TRUE(s.cancelada);
  EXPECT_FALSE(s.persistenciaAgendada);
  EXPECT_FALSE(s.pinturaAgendada);
  EXPECT_TRUE(s.conclusao->concluida());
  // The session lets go of its subscription. The local shared pointer keeps the object alive so
  // that its counter can still be read.
  EXPECT_FALSE(s.escuta);
  EXPECT_EQ(escuta->cancelamentos, 1);
  // The stop sends one notice itself, and the paint it cancelled does not add a second.
  EXPECT_EQ(avisos - antes, 1);
  EXPECT_EQ(missoes, QStringList{QStringLiteral("c1:A pessoa interrompeu a missão.")});
  // The running call never answered: it stays as not confirmed, not as done.
  ASSERT_EQ(viva->acoes.size(), 1);
  EXPECT_FALSE(viva->acoes[0].ok);
  EXPECT_EQ(viva->acoes[0].detalhe,
            QStringLiteral("A ferramenta foi iniciada, mas o resultado não chegou ao aplicativo."));
  EXPECT_EQ(viva->acoes[0].aposTexto, 2);

  relogio.avancar(1000);
  // The clock is now past both deadlines. An empty queue shows that the timed save was really
  // dropped and that the stop queued none of its own.
  EXPECT_EQ(s.filaDePersistencia.encadeados(), 0);

  // A second stop finds everything done already.
  a.stopEm(QStringLiteral("c1"), false);
  EXPECT_EQ(escuta->cancelamentos, 1);
  EXPECT_EQ(viva->acoes.size(), 1);
}

// A session that is busy but not generating loses its timed save without being marked cancelled.
// Stopping an unknown id must not create a session for it either.
TEST_F(Sessoes, PararSemGerarSoCancelaGravacaoESemSessaoNadaFaz) {
  AppState &a = criar();
  SessaoDeConversa &s = a._sessaoDe(QStringLiteral("c1"));
  s.ocupada = true;
  a._agendarPersistenciaParcial(s, std::make_shared<Message>(resposta(QStringLiteral("r"), QStringLiteral("c1"))));
  const int antes = avisos;
  a.stopEm(QStringLiteral("c1"), false);
  EXPECT_FALSE(s.persistenciaAgendada);
  EXPECT_FALSE(s.cancelada);
  a.stopEm(QStringLiteral("outra"), false);
  EXPECT_EQ(avisos, antes);
  EXPECT_FALSE(a.sessao(QStringLiteral("outra")));
}

// An announced call is recorded unless an action with the same name and label is already there.
// Names and labels are trimmed first, and when one is empty the other fills in for it.
TEST_F(Sessoes, FerramentasAnunciadasSemDuplicarEComNomeOuRotulo) {
  Message m = resposta(QStringLiteral("r"), QStringLiteral("c"));
  AcaoDaIa ja;
  ja.ferramenta = QStringLiteral("ler_arquivo");
  ja.rotulo = QStringLiteral("Lendo a.txt");
  m.acoes << ja;
  // Entry 1 repeats the recorded action and is skipped. Entry 2 becomes buscar/buscar. Entry 3
  // takes its label as name. Entry 4 equals entry 2 after trimming, and entry 5 is blank, so both
  // drop out. One old action plus two new ones makes 3.
  preservarFerramentasAnunciadas(
      m,
      {{1, QStringLiteral("ler_arquivo"), QStringLiteral("a"), QStringLiteral("Lendo a.txt")},
       {2, QStringLiteral(" buscar "), QStringLiteral("b"), QStringLiteral("")},
       {3, QStringLiteral(""), QStringLiteral("c"), QStringLiteral("Só rótulo")},
       {4, QStringLiteral("buscar"), QStringLiteral("d"), QStringLiteral("buscar")},
       {5, QStringLiteral(" "), QStringLiteral("e"), QStringLiteral(" ")}},
      true);
  ASSERT_EQ(m.acoes.size(), 3);
  EXPECT_EQ(m.acoes[1].ferramenta, QStringLiteral("buscar"));
  EXPECT_EQ(m.acoes[1].rotulo, QStringLiteral("buscar"));
  // The last argument, true, marks the calls as confirmed: ok is set and no explanation is added.
  // A stopped turn gets the opposite, as the stop test shows.
  EXPECT_TRUE(m.acoes[1].ok);
  EXPECT_TRUE(m.acoes[1].detalhe.isEmpty());
  EXPECT_EQ(m.acoes[2].ferramenta, QStringLiteral("Só rótulo"));
  EXPECT_EQ(m.acoes[2].aposTexto, 3);
  // Either argument being true is enough to leave the announced calls unconfirmed.
  EXPECT_TRUE(anunciadasConfirmadas(false, false));
  EXPECT_FALSE(anunciadasConfirmadas(false, true));
  EXPECT_FALSE(anunciadasConfirmadas(true, false));
}

// The views are computed from the session of the current conversation, so the test sets fields by
// hand and reads the views after each change.
TEST_F(Sessoes, VistasDoEstadoVivo) {
  AppState &a = criar();
  a.current = conversa(QStringLiteral("c1"));
  EXPECT_FALSE(a.streaming());
  EXPECT_TRUE(a.ferramentasIntercaladas().isEmpty());
  SessaoDeConversa &s = a._sessaoDe(QStringLiteral("c1"));
  s.gerando = true;
  s.mensagemId = QStringLiteral("r1");
  s.ferramentasAnunciadas << FerramentaAnunciada{7, QStringLiteral("ler"), QStringLiteral("x"), QStringLiteral("Lendo")};
  s.escrevendo = ArquivoEmEscrita{QStringLiteral("a.txt"), 10};
  EXPECT_TRUE(a.streaming());
  EXPECT_EQ(a.streamingMessageId(), QStringLiteral("r1"));
  // This view pairs the text position with the label "Lendo", whereas the next one returns the
  // tool's name, "ler".
  EXPECT_EQ(a.ferramentasIntercaladas(), (QList<std::pair<qint64, QString>>{{7, QStringLiteral("Lendo")}}));
  EXPECT_EQ(a.nomesDeFerramentasEmCursoDe(QStringLiteral("c1")), QStringList{QStringLiteral("ler")});
  EXPECT_TRUE(a._algoAndando());
  // Cancelling ends streaming() although gerando is still set.
  s.cancelada = true;
  EXPECT_FALSE(a.streaming());
  // Lists left behind do not show once the session is idle.
  s.gerando = false;
  EXPECT_TRUE(a.ferramentasIntercaladas().isEmpty());
  EXPECT_FALSE(a.escrevendoAgora());
  EXPECT_FALSE(a._algoAndando());
}

TEST_F(Sessoes, EsperarRespostaEncerrar) {
  TemposDoEstado t = curtos();
  // Five waits of 1 ms bound the polling, so the busy case below gives up quickly.
  t.esperasDaResposta = 5;
  t.intervaloDaResposta = std::chrono::milliseconds(1);
  AppState &a = criar({}, t);
  // A conversation without a session counts as finished, so the answer is true.
  EXPECT_TRUE(rodar(a._esperarRespostaEncerrar(QStringLiteral("nunca-rodou"))));
  a._sessaoDe(QStringLiteral("c1")).ocupada = true;
  // Nothing clears ocupada here: the waits run out and the result is false instead of an endless
  // wait.
  EXPECT_FALSE(rodar(a._esperarRespostaEncerrar(QStringLiteral("c1"))));
}

// A failure is stored for its own conversation whichever one is open, but joins the messages on
// screen only when that conversation is current.
TEST_F(Sessoes, FalhaSemRespostaSoEntraNaListaDaConversaAtual) {
  AppState &a = criar();
  rodar(db->upsertConversation(conversa(QStringLiteral("c1"))));
  rodar(db->upsertConversation(conversa(QStringLiteral("c2"))));
  a.current = conversa(QStringLiteral("c1"));
  rodar(a._failLast(conversa(QStringLiteral("c2")), QStringLiteral("sem motor")));
  EXPECT_TRUE(a.messages.isEmpty());
  rodar(a._failLast(conversa(QStringLiteral("c1")), QStringLiteral("sem motor")));
  ASSERT_EQ(a.messages.size(), 1);
  const auto gravada = rodar(db->listMessages(QStringLiteral("c2")));
  ASSERT_EQ(gravada.size(), 1);
  EXPECT_EQ(gravada[0].status, QStringLiteral("failed"));
  EXPECT_EQ(gravada[0].role, QStringLiteral("assistant"));
  EXPECT_EQ(gravada[0].error, QStringLiteral("sem motor"));
}

TEST_F(Sessoes, EncerrarComStreamQueNuncaAcabaRespeitaOsPrazos) {
  TemposDoEstado t;  // the real 10 s bounds, on the test's clock
  // The deadlines and the pauses passed to criar() must share one clock. With real time here, the
  // simulated pauses would not bring the deadlines closer.
  t.agoraMs = relogio.agoraMs();
  Vizinhos v;
  QStringList fechou;
  // The four closers append their names to one list, so the test can check the order in which
  // shutdown calls them.
  v.extensoes.fecharMcp = [&]() -> QCoro::Task<void> { fechou << QStringLiteral("mcp"); co_return; };
  v.terminais.fecharTerminais = [&]() -> QCoro::Task<void> { fechou << QStringLiteral("terminais"); co_return; };
  v.projetos.fecharProjeto = [&]() -> QCoro::Task<void> { fechou << QStringLiteral("projeto"); co_return; };
  v.tarefas.pararTarefas = [&]() -> QCoro::Task<void> { fechou << QStringLiteral("tarefas"); co_return; };
  AppState &a = criar(std::move(v), t, true, relogio.pausa());
  rodar(a.boot());
  rodar(db->upsertConversation(conversa(QStringLiteral("c1"))));
  SessaoDeConversa &s = a._sessaoDe(QStringLiteral("c1"));
  auto escuta = std::make_shared<EscutaQueNuncaAcaba>();
  auto viva = std::make_shared<Message>(resposta(QStringLiteral("r1"), QStringLiteral("c1"), QStringLiteral("meio")));
  s.gerando = s.ocupada = true;
  s.escuta = escuta;
  s.viva = viva;
  s.conclusao = std::make_shared<Conclusao>();
  a._enfileirarPersistencia(s, *viva);
  a._agendarPersistenciaParcial(s, viva);

  const qint64 antes = relogio.agora;
  rodar(a.encerrar());
  // 10 s for the streams, then 10 s for the saves, polling every 50 ms.
  EXPECT_GE(relogio.agora - antes, 20000);
  // The 100 ms above 20,000 leaves room for two polls of 50 ms, one for each wait.
  EXPECT_LE(relogio.agora - antes, 20100);
  EXPECT_TRUE(s.cancelada);
  EXPECT_EQ(escuta->cancelamentos, 1);
  EXPECT_FALSE(a.reconciliacaoLigada());
  EXPECT_EQ(fechou, (QStringList{QStringLiteral("tarefas"), QStringLiteral("mcp"),
                                 QStringLiteral("terminais"), QStringLiteral("projeto")}));
  // The queued save still went in; the pending partial one was dropped.
  EXPECT_EQ(s.filaDePersistencia.encadeados(), 1);
  EXPECT_EQ(s.filaDePersistencia.concluidos(), 1);

  const QString log = lerLog();
  const qsizetype inicio = log.indexOf(QStringLiteral("\"encerramento_inicio\""));
  const qsizetype pendente = log.indexOf(QStringLiteral("\"encerramento_stream_pendente\""));
  const qsizetype fim = log.indexOf(QStringLiteral("\"encerramento_concluido\""));
  ASSERT_GE(inicio, 0);
  ASSERT_GT(pendente, inicio);
  ASSERT_GT(fim, pendente);
  // Cuts out the log line around the match. If no newline comes before it, lastIndexOf gives -1
  // and the start becomes 0, the beginning of the log.
  const qsizetype comeco = log.lastIndexOf(QLatin1Char('\n'), pendente) + 1;
  const QString linha = log.mid(comeco).section(QLatin1Char('\n'), 0, 0);
  EXPECT_TRUE(linha.contains(QStringLiteral("\"quantidade\":1"))) << linha.toStdString();
  EXPECT_TRUE(linha.contains(QStringLiteral("\"aviso\""))) << linha.toStdString();

  // Safe to call twice.
  rodar(a.encerrar());
  // The second call must return without starting another shutdown, so the start record is still
  // there once.
  EXPECT_EQ(lerLog().count(QStringLiteral("encerramento_inicio")), 1);
}
