// Long missions: the policy, the cycle decisions and failure policy, the
// durable tasks of a mission, the regression review, and the file that
// keeps them across restarts.
#include "../../data/preferencias/store_teste.h"
#include "core/conversa/retomada_duravel.h"
#include "core/tarefas/missao_longa.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Each test gets its own MissoesLongas over a missions.json under raiz, with time read from the
// member agora. The helpers build cycle starts, answers and execution records that are the same on
// every call, so a test changes one field or argument and any different outcome comes from that
// change.
class Missoes : public ComStore {
protected:
  // The base set-up comes first because raiz is built from pastas, which belongs to ComStore, and
  // criar() in turn needs raiz.
  void SetUp() override {
    ComStore::SetUp();
    raiz = pastas.suporte + QStringLiteral("/long_tasks");
    criar();
  }
  // Replaces the store without reading the file: the new one knows no mission until carregar()
  // runs. The clock is a lambda that reads agora when called, not a copy taken here.
  void criar() { missoes = std::make_unique<MissoesLongas>(MissoesLongas::Servicos{raiz, [this] { return agora; }}); }
  // The store again over the same file, as after a restart.
  void reiniciar() {
    // Pending writes are waited for before the old store is destroyed; otherwise the new one could
    // read a file that lacks the latest changes and a test would fail for a reason of its own.
    rodar(missoes->aguardarGravacoes());
    criar();
    rodar(missoes->carregar());
  }
  // The default start of a cycle. Two calls for one conversation give equal values, so the second
  // counts as the next cycle of the same mission; a test that wants a refusal or a pause alters a
  // single field, such as projetoId.
  InicioDeCiclo inicio(const QString &conversa, PoliticaMissaoLonga p = {}) {
    InicioDeCiclo i;
    i.agora = agora;
    i.conversaId = conversa;
    i.executor = QStringLiteral("windows local");
    i.executorId = QStringLiteral("local:aparelho");
    i.modelo = QStringLiteral("modelo-x");
    i.pedido = QStringLiteral("corrija o parser");
    i.plano = {QStringLiteral("Atender ao pedido")};
    i.politica = p;
    i.projetoId = QStringLiteral("proj-1");
    i.provedorId = QStringLiteral("prov-1");
    return i;
  }
  // For tests that need a mission to exist: a start that yields none is a failure here. Where a
  // refusal is the expected result, the tests call iniciarCiclo directly.
  MissaoLonga comecar(const QString &conversa, PoliticaMissaoLonga p = {}) {
    const auto m = rodar(missoes->iniciarCiclo(inicio(conversa, p)));
    EXPECT_TRUE(m);
    return *m;
  }
  // An answer of a cycle: its status, error and record.
  static Message resposta(const QString &id, const QString &status, const QString &erro = {},
                          std::optional<ExecucaoDaTarefa> e = std::nullopt) {
    // The message says conversation c1 even when a test concludes a cycle of another one; the
    // conversation that counts is the one passed to concluirCiclo. The error is set only when
    // there is text, so an answer without a failure keeps the field as a new Message has it.
    Message m;
    m.id = id;
    m.conversationId = QStringLiteral("c1");
    m.role = QStringLiteral("assistant");
    m.status = status;
    if (!erro.isEmpty()) m.error = erro;
    m.execucao = std::move(e);
    return m;
  }
  // A record that can resume and confirmed a write.
  static ExecucaoDaTarefa retomavel(const QString &arquivo = QStringLiteral("a.py")) {
    // The journal entry is opened at time 1 and closed at time 2 under the same id, with ok set,
    // which is what makes the write confirmed rather than still open. The id comes from the file
    // name, so a record for another file would get another id.
    ExecucaoDaTarefa e;
    e.criterios = {QStringLiteral("Atender ao pedido")};
    e.retomadaDisponivel = true;
    e.pontoSeguro = QStringLiteral("Último ponto confirmado: escrever");
    PedidoFerramenta p;
    p.id = QStringLiteral("id-") + arquivo;
    p.nome = QStringLiteral("escrever_arquivo");
    p.argumentos = Json{{"caminho", arquivo.toStdString()}};
    iniciarNoDiario(e, p, 1, QStringLiteral("escrever"), true);
    RespostaFerramenta r;
    r.id = p.id;
    r.nome = p.nome;
    r.ok = true;
    concluirNoDiario(e, p, r, 2);
    return e;
  }
  // The resumable record plus a receipt. The receipt is the only difference from retomavel(), so
  // the pair shows that a completed answer ends the mission only when it carries one.
  static ExecucaoDaTarefa concluida() {
    ExecucaoDaTarefa e = retomavel();
    ComprovanteDaTarefa c;
    c.estado = QStringLiteral("concluida");
    c.tipo = QStringLiteral("alteracao_codigo");
    c.persistenciaConfirmada = true;
    c.acoesConfirmadas = 1;
    c.arquivosPersistidos = {QStringLiteral("a.py")};
    c.verificacoes = {QStringLiteral("python3 -m unittest")};
    e.comprovante = c;
    return e;
  }
  QString arquivo() const { return raiz + QStringLiteral("/missions.json"); }
  // The folder is made first because a test may write the file before any store has created it, or
  // after removing the whole folder. The file is closed when f leaves scope, so the bytes are
  // there for the next load.
  void escrever(const QByteArray &bytes) {
    QDir().mkpath(raiz);
    QFile f(arquivo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Counts the files set aside by a load that could not use all of missions.json. Zero means the
  // load rejected nothing.
  QStringList copiasGuardadas() const {
    return QDir(raiz).entryList({QStringLiteral("missions.json.corrupt-*")}, QDir::Files);
  }

  QString raiz;
  // Fixed, in milliseconds, because it ends up in mission ids: a mission of c1 started now is
  // ml-1700000000000-c1.
  qint64 agora = 1700000000000;
  std::unique_ptr<MissoesLongas> missoes;
};

} // namespace

// Numbers out of range are brought to the nearest limit instead of being refused: 20 simultaneous
// becomes 8, and 10 minutes becomes 30. The words are case sensitive, so "PAUSAR" is unknown and
// falls back to waiting while "pausar" is taken. The last two checks cover preferences never
// written here, hence their defaults.
TEST_F(Missoes, PoliticaLidaDasPreferenciasComLimites) {
  rodar(store->gravar(QStringLiteral("tarefas_longas_simultaneas"), 20));
  rodar(store->gravar(QStringLiteral("tarefa_longa_duracao_minutos"), 10));
  rodar(store->gravar(QStringLiteral("tarefa_longa_perda_rede"), "PAUSAR"));
  rodar(store->gravar(QStringLiteral("tarefa_longa_perda_ssh"), "pausar"));
  const PoliticaMissaoLonga p = politicaTarefasLongas(*store);
  EXPECT_EQ(p.maxSimultaneas, 8);
  EXPECT_EQ(p.duracaoMaxima, 30min);
  EXPECT_EQ(p.perdaRede, ComportamentoPerdaMissao::aguardar);
  EXPECT_EQ(p.perdaSsh, ComportamentoPerdaMissao::pausar);
  EXPECT_TRUE(p.missoesAtivas);
  EXPECT_EQ(p.orcamentoCentavos, 0);
}

TEST_F(Missoes, CicloCriaAMissaoCortaOPlanoERecusaSemVaga) {
  PoliticaMissaoLonga p;
  p.maxSimultaneas = 1;
  InicioDeCiclo i = inicio(QStringLiteral("c1"), p);
  // With the one criterion from inicio() the plan has 10001 entries, and the mission keeps 30 of
  // them.
  for (int n = 0; n < 10000; ++n) i.plano << QStringLiteral("critério %1").arg(n);
  const auto m = rodar(missoes->iniciarCiclo(i));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->id, QStringLiteral("ml-1700000000000-c1"));
  EXPECT_EQ(m->estado, EstadoMissaoLonga::ativa);
  EXPECT_EQ(m->ciclo, 1);
  EXPECT_EQ(m->plano.size(), 30);
  // The only slot is taken: a second conversation waits, the first goes on.
  EXPECT_FALSE(missoes->podeIniciarCiclo(QStringLiteral("c2"), p));
  EXPECT_FALSE(rodar(missoes->iniciarCiclo(inicio(QStringLiteral("c2"), p))));
  // A conversation that already holds the slot does not compete with itself: with a limit of 1 its
  // next cycle starts and the count goes from 1 to 2.
  EXPECT_EQ(rodar(missoes->iniciarCiclo(inicio(QStringLiteral("c1"), p)))->ciclo, 2);
  // Missions switched off: nothing is made and nothing waits.
  p.missoesAtivas = false;
  // Switched off, the answer is yes even with the slot taken, because the conversation may go on
  // without a mission. iniciarCiclo then returns nothing, and that is not a refusal for lack of a
  // slot.
  EXPECT_TRUE(missoes->podeIniciarCiclo(QStringLiteral("c2"), p));
  EXPECT_FALSE(rodar(missoes->iniciarCiclo(inicio(QStringLiteral("c2"), p))));
  EXPECT_FALSE(missoes->daConversa(QStringLiteral("c2")));
}

TEST_F(Missoes, OutroProjetoNoMeioDaMissaoPausaEFalha) {
  comecar(QStringLiteral("c1"));
  InicioDeCiclo i = inicio(QStringLiteral("c1"));
  i.projetoId = QStringLiteral("proj-2");
  try {
    rodar(missoes->iniciarCiclo(i));
    FAIL() << "o ciclo começou em outro projeto";
  } catch (const ErroDaMissao &e) {
    EXPECT_TRUE(e.frase.startsWith(QStringLiteral("O projeto da conversa mudou")));
  }
  // The pause has to be recorded before the exception leaves iniciarCiclo; a throw alone would
  // leave the mission active and holding its slot.
  EXPECT_EQ(missoes->daConversa(QStringLiteral("c1"))->estado, EstadoMissaoLonga::pausada);
}

TEST_F(Missoes, FimDoCicloDecideConclusaoEsperaELimites) {
  // One row for each way a cycle can end. The rows for time and budget repeat the network failure
  // and change only depois or custo, so the limit is shown to win over a failure that would
  // otherwise be retried.
  struct Caso {
    const char *nome;
    Message resposta;
    std::optional<qint64> custo;
    qint64 depois;
    EstadoMissaoLonga estado;
    bool continuar;
  };
  // Nine hours in milliseconds, past the default maximum duration that p keeps.
  const qint64 h9 = 9 * 3600 * 1000;
  PoliticaMissaoLonga p;
  // In cents: a cost of 10 fits, and the 900 of the budget row goes over.
  p.orcamentoCentavos = 500;
  const Caso casos[] = {
      {"recibo válido", resposta(QStringLiteral("m1"), QStringLiteral("completed"), {}, concluida()), 10, 0,
       EstadoMissaoLonga::concluida, false},
      {"sem recibo", resposta(QStringLiteral("m1"), QStringLiteral("completed"), {}, retomavel()), 10, 0,
       EstadoMissaoLonga::pausada, false},
      {"rede caiu", resposta(QStringLiteral("m1"), QStringLiteral("failed"), QStringLiteral("connection refused"), retomavel()),
       10, 0, EstadoMissaoLonga::aguardandoRede, true},
      {"ssh caiu",
       resposta(QStringLiteral("m1"), QStringLiteral("failed"), QStringLiteral("SSH connection lost"), retomavel()), 10,
       0, EstadoMissaoLonga::aguardandoSsh, true},
      {"tempo esgotado",
       resposta(QStringLiteral("m1"), QStringLiteral("failed"), QStringLiteral("connection refused"), retomavel()), 10, h9,
       EstadoMissaoLonga::limiteAtingido, false},
      {"orçamento esgotado",
       resposta(QStringLiteral("m1"), QStringLiteral("failed"), QStringLiteral("connection refused"), retomavel()), 900, 0,
       EstadoMissaoLonga::limiteAtingido, false},
      {"sem ponto seguro", resposta(QStringLiteral("m1"), QStringLiteral("failed"), QStringLiteral("connection refused")), 10,
       0, EstadoMissaoLonga::pausada, false},
      {"cancelada", resposta(QStringLiteral("m1"), QStringLiteral("cancelled")), 10, 0, EstadoMissaoLonga::parada,
       false},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    // A store that has not loaded the file, so the mission left by the previous row, perhaps
    // finished or paused, does not reach this one.
    missoes = std::make_unique<MissoesLongas>(MissoesLongas::Servicos{raiz, [this] { return agora; }});
    comecar(QStringLiteral("c1"), p);
    // Time passes only through this argument; the fixture's clock stays at agora. The duration
    // limit is therefore judged by the moment given here against the start of the mission.
    const auto d = rodar(missoes->concluirCiclo(agora + c.depois, QStringLiteral("c1"), c.custo, c.resposta, p));
    ASSERT_TRUE(d);
    // Compared by name so that a failure prints a readable state, together with the next step the
    // mission chose.
    EXPECT_EQ(nomeDe(d->missao.estado), nomeDe(c.estado)) << d->missao.proximoPasso.toStdString();
    EXPECT_EQ(d->continuar, c.continuar);
    EXPECT_EQ(d->missao.ultimaMensagemId, QStringLiteral("m1"));
    // A cycle that will be retried must wait before it starts and must leave exactly one failure
    // on record; without the delay a lost network would be retried in a tight loop.
    if (c.continuar) {
      EXPECT_GT(d->atraso, 0ms);
      EXPECT_EQ(d->missao.falhas.size(), 1);
    }
  }
}

TEST_F(Missoes, DoisCiclosNoMesmoCheckpointPausam) {
  comecar(QStringLiteral("c1"));
  // Every answer in this test carries this same record, so the checkpoint never advances, whatever
  // the message id.
  const Message falhou = resposta(QStringLiteral("m1"), QStringLiteral("failed"), QStringLiteral("connection refused"),
                                  retomavel());
  EXPECT_TRUE(rodar(missoes->concluirCiclo(agora, QStringLiteral("c1"), 0, falhou, {}))->continuar);
  for (const char *id : {"m2", "m3"}) {
    rodar(missoes->iniciarCiclo(inicio(QStringLiteral("c1"))));
    Message outra = falhou;
    outra.id = QString::fromLatin1(id);
    const auto d = rodar(missoes->concluirCiclo(agora, QStringLiteral("c1"), 0, outra, {}));
    // The first end, m1, still continues. By m3 the mission has come back to the same checkpoint
    // often enough to stop, although the error is one that is normally retried. The result for m2
    // is not checked.
    if (outra.id == u"m3") {
      EXPECT_FALSE(d->continuar);
      EXPECT_EQ(d->missao.estado, EstadoMissaoLonga::pausada);
      EXPECT_TRUE(d->missao.proximoPasso.startsWith(QStringLiteral("Dois ciclos terminaram")));
    }
  }
}

// A task that ends after the person paused only records its end.
TEST_F(Missoes, TarefaDuravelEsperadaERegistradaSemReviverMissaoPausada) {
  comecar(QStringLiteral("c1"));
  rodar(missoes->registrarTarefa(agora, QStringLiteral("c1"), QStringLiteral("t1")));
  rodar(missoes->registrarTarefa(agora, QStringLiteral("c1"), QStringLiteral("t2")));
  EXPECT_EQ(missoes->daConversa(QStringLiteral("c1"))->estado, EstadoMissaoLonga::aguardandoTarefa);
  // The answer is completed without a receipt, but t1 and t2 are still open, so the mission goes
  // on waiting for them instead of being paused.
  const auto d = rodar(missoes->concluirCiclo(agora, QStringLiteral("c1"), 0,
                                              resposta(QStringLiteral("m1"), QStringLiteral("completed")), {}));
  EXPECT_EQ(d->missao.estado, EstadoMissaoLonga::aguardandoTarefa);
  // False because t2 is still running: the result tells whether this end was the last one awaited.
  EXPECT_FALSE(rodar(missoes->concluirTarefa(agora, QStringLiteral("c1"), QStringLiteral("ok"), true, QStringLiteral("t1"))));
  rodar(missoes->pausar(QStringLiteral("c1"), QStringLiteral("Pausada pela pessoa.")));
  // True because no task is left open, even though the mission is paused. The result does not mean
  // that the mission may run; the state and the sentence of the pause, checked below, must stay as
  // the person left them.
  EXPECT_TRUE(rodar(missoes->concluirTarefa(agora, QStringLiteral("c1"), QStringLiteral("falhou"), false,
                                            QStringLiteral("t2"))));
  const MissaoLonga m = *missoes->daConversa(QStringLiteral("c1"));
  EXPECT_EQ(m.estado, EstadoMissaoLonga::pausada);
  EXPECT_EQ(m.proximoPasso, QStringLiteral("Pausada pela pessoa."));
  ASSERT_EQ(m.tarefas.size(), 2);
  EXPECT_EQ(m.tarefas[1].ok, false);
  EXPECT_TRUE(m.tarefas[1].terminouEm);
  // An unknown task changes nothing.
  EXPECT_FALSE(rodar(missoes->concluirTarefa(agora, QStringLiteral("c1"), {}, true, QStringLiteral("t9"))));
}

TEST_F(Missoes, ArquivoSobreviveAoReinicio) {
  comecar(QStringLiteral("c1"));
  rodar(missoes->registrarTarefa(agora, QStringLiteral("c1"), QStringLiteral("t1")));
  comecar(QStringLiteral("c2"));
  // The error begins with 1048576 control characters, each of which JSON has to escape. A writer
  // that let them through raw would produce a file the next load rejects.
  rodar(missoes->concluirCiclo(agora, QStringLiteral("c2"), 42,
                               resposta(QStringLiteral("m2"), QStringLiteral("failed"),
                                        QString(1 << 20, u'\x01') + QStringLiteral("connection refused"), retomavel()),
                               {}));
  const QList<MissaoLonga> antes = missoes->tudo();
  reiniciar();
  // Whole missions are compared, so a field that is not written, or is read back differently,
  // fails here.
  EXPECT_EQ(missoes->tudo(), antes);
  EXPECT_TRUE(copiasGuardadas().isEmpty());
}

// One record of the wrong kind is left out and logged; the others load, the
// file is kept aside, and the next write keeps every mission read.
TEST_F(Missoes, RegistroMalTipadoFicaDeFora) {
  comecar(QStringLiteral("c1"));
  comecar(QStringLiteral("c2"));
  comecar(QStringLiteral("c3"));
  // The file is about to be read and edited by hand; a write still pending could leave it
  // incomplete now or replace the edited version later.
  rodar(missoes->aguardarGravacoes());
  QFile f(arquivo());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  Json d = *json::ler(f.readAll().toStdString());
  f.close();
  for (Json &m : d["missoes"])
    if (m["conversa_id"] == "c2") m["ciclo"] = "muitos";
  escrever(QByteArray::fromStdString(json::texto(d)));
  reiniciar();
  EXPECT_TRUE(missoes->daConversa(QStringLiteral("c1")));
  EXPECT_FALSE(missoes->daConversa(QStringLiteral("c2")));
  EXPECT_TRUE(missoes->daConversa(QStringLiteral("c3")));
  EXPECT_EQ(copiasGuardadas().size(), 1);
  // Any change makes the store write the file again. The restart after it shows that c3, untouched
  // by this change, was written too and not lost along with the bad record.
  rodar(missoes->pausar(QStringLiteral("c1"), QStringLiteral("x")));
  reiniciar();
  EXPECT_TRUE(missoes->daConversa(QStringLiteral("c3")));
  EXPECT_EQ(missoes->daConversa(QStringLiteral("c1"))->estado, EstadoMissaoLonga::pausada);
}

TEST_F(Missoes, ArquivoIlegivelEGuardadoEONovoEstadoComecaVazio) {
  QByteArray grande(33 * 1024 * 1024, ' ');
  grande.prepend("{\"missoes\": []");
  // Different ways of being unusable, from bytes that do not parse to valid JSON of the wrong
  // shape: a list at the top, or an object where the list of missions belongs.
  const std::pair<const char *, QByteArray> casos[] = {
      {"lista", "[1, 2]"},
      {"truncado", "{\"missoes\": [{\"id\": \"ml-1\", \"conv"},
      {"grande demais", grande},
      {"missoes não é lista", "{\"missoes\": {\"a\": 1}}"},
  };
  for (const auto &[nome, bytes] : casos) {
    SCOPED_TRACE(nome);
    // Removes the copies set aside by the previous case, so the count of one below belongs to this
    // case alone.
    QDir(raiz).removeRecursively();
    escrever(bytes);
    criar();
    rodar(missoes->carregar());
    EXPECT_TRUE(missoes->tudo().isEmpty());
    comecar(QStringLiteral("c1"));
    rodar(missoes->aguardarGravacoes());
    // Checked after a mission has been written, so the new file has not cost the old one its copy.
    EXPECT_EQ(copiasGuardadas().size(), 1);
    reiniciar();
    EXPECT_TRUE(missoes->daConversa(QStringLiteral("c1")));
  }
}

TEST_F(Missoes, ReinicioRetomaDoPontoSeguroConformeAPolitica) {
  comecar(QStringLiteral("c1"));
  ExecucaoDaTarefa e = retomavel();
  Message interrompida = resposta(QStringLiteral("m1"), QStringLiteral("streaming"), {}, e);
  // The stored answer still says streaming, as a process that stopped midway leaves it. It is
  // turned into an interrupted one before the mission decides what to do with it.
  prepararInterrupcao(interrompida, agora);
  auto d = rodar(missoes->prepararRetomadaAposReinicio(agora, QStringLiteral("c1"), interrompida, {}));
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->continuar);
  EXPECT_EQ(d->missao.ultimaMensagemId, QStringLiteral("m1"));
  PoliticaMissaoLonga manual;
  // The same message and conversation as above: only this flag changes, so the pause comes from
  // the policy and not from the checkpoint.
  manual.continuarAutomaticamente = false;
  d = rodar(missoes->prepararRetomadaAposReinicio(agora, QStringLiteral("c1"), interrompida, manual));
  EXPECT_FALSE(d->continuar);
  EXPECT_EQ(d->missao.estado, EstadoMissaoLonga::pausada);
  EXPECT_EQ(d->missao.proximoPasso, QStringLiteral("A continuação automática está desligada."));
}

TEST_F(Missoes, FeedbackNegativoViraCenarioRevisadoESemDadosDaConversa) {
  comecar(QStringLiteral("conversa-secreta"));
  // The ids and the path in the error are marker strings; the summary is searched for them further
  // down.
  rodar(missoes->concluirCiclo(agora, QStringLiteral("conversa-secreta"), 7,
                               resposta(QStringLiteral("msg-secreta"), QStringLiteral("failed"),
                                        QStringLiteral("connection refused /home/pessoa/projeto"), retomavel()),
                               {}));
  // A reason outside the closed set, and a conversation without a mission, make nothing.
  rodar(missoes->registrarFeedbackParaRegressao(agora, QStringLiteral("down"), QStringLiteral("conversa-secreta"),
                                                QStringLiteral("failed"), QStringLiteral("msg-secreta"),
                                                QStringLiteral("texto livre")));
  // The reason is a valid one this time, so only the lack of a mission can explain why nothing is
  // made.
  rodar(missoes->registrarFeedbackParaRegressao(agora, QStringLiteral("down"), QStringLiteral("outra"),
                                                QStringLiteral("failed"), QStringLiteral("m"), QStringLiteral("looped")));
  EXPECT_TRUE(missoes->regressoes().isEmpty());
  // The same feedback twice, one millisecond apart, must give a single scenario to review.
  for (int i = 0; i < 2; ++i)
    rodar(missoes->registrarFeedbackParaRegressao(agora + i, QStringLiteral("down"), QStringLiteral("conversa-secreta"),
                                                  QStringLiteral("failed"), QStringLiteral("msg-secreta"),
                                                  QStringLiteral("looped")));
  ASSERT_EQ(missoes->aguardandoRevisao().size(), 1);
  const CenarioRegressaoMissao c = missoes->aguardandoRevisao().first();
  // The sentence belongs to the reason "looped" and quotes nothing from the conversation.
  EXPECT_EQ(c.cenario,
            QStringLiteral("Bloquear nova continuacao quando o checkpoint e as evidencias nao avancarem."));
  EXPECT_EQ(c.estadoMissao, QStringLiteral("aguardandoRede"));
  EXPECT_TRUE(c.temCheckpoint);

  // Besides the markers, the list has the request text from inicio() and the prefixes of mission
  // and regression ids, since an ml- id contains the conversation's own id.
  const QString resumo = json::qtexto(missoes->resumoSanitizado());
  for (const char *proibido : {"conversa-secreta", "msg-secreta", "/home/pessoa", "corrija o parser", "ml-", "reg-"})
    EXPECT_FALSE(resumo.contains(QString::fromLatin1(proibido))) << proibido;
  EXPECT_EQ(missoes->resumoSanitizado()["regressoes_aguardando_revisao"], 1);

  EXPECT_TRUE(rodar(missoes->revisarRegressao(agora, true, c.id)));
  // A scenario is reviewed once: the second decision is refused and the approval stands, also
  // after the restart below.
  EXPECT_FALSE(rodar(missoes->revisarRegressao(agora, false, c.id)));
  EXPECT_EQ(missoes->regressoes().first().estado, EstadoRevisaoRegressao::aprovada);
  reiniciar();
  EXPECT_EQ(missoes->regressoes().first().estado, EstadoRevisaoRegressao::aprovada);
  // A later thumbs-up withdraws it.
  rodar(missoes->registrarFeedbackParaRegressao(agora, QStringLiteral("up"), QStringLiteral("conversa-secreta"),
                                                QStringLiteral("completed"), QStringLiteral("msg-secreta"), {}));
  // Approval does not protect it from being withdrawn, and the record stays in the list with its
  // new state instead of being deleted.
  EXPECT_EQ(missoes->regressoes().first().estado, EstadoRevisaoRegressao::retirada);
}
