// The paired executor channel end to end against the service's loopback
// mailbox: a pairing accepted (and withdrawn when it cannot be kept), polls
// proved for the minute, tasks sealed by python3-cryptography run on the
// conversation's project, tasks and mission, and every result sealed, proved
// and posted back; an SSH project's files and metrics over a real sshd.

#include "apoio.h"
#include "core/conversa/com_estado.h"
#include "core/projetos/projetos.h"
#include "core/tarefas/canal_do_executor.h"
#include "support/par_python.h"
#include "support/sshd_de_teste.h"
#include "tools/servico/caixa_do_executor.h"
#include "tools/servico/servico_falso.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The store accepts this shape, "pair-" followed by hexadecimal digits. An id with other
// characters after the prefix is refused, which a test below relies on.
const QString kPareamento = QStringLiteral("pair-0123456789abcdef0123456789abcdef");
const QString kSegredo = QStringLiteral("segredo-do-pareamento-com-mais-de-32-caracteres");

// Holds both ends of the channel: this computer's state with its projects, terminals and tasks,
// and the service whose mailbox plays the panel's side. A test queues sealed tasks, usually runs
// one poll by calling _consultarCanalExecutor, and then opens what was posted back.
class Canal : public ComEstado {
protected:
  void SetUp() override {
    ComEstado::SetUp();
    // The service has to be listening before montar, which puts its address into the provider
    // profile.
    ASSERT_NE(servico.ouvir(), 0);
    pasta = temporaria(QStringLiteral("projeto"));
    QDir().mkpath(pasta + QStringLiteral("/src"));
    // These two files are counted by the project status test, which expects arquivos to be 2. The
    // hidden one also serves the cases of paths that must be refused.
    gravar(QStringLiteral("src/main.cpp"), "int main() {}\n");
    gravar(QStringLiteral(".env"), "SEGREDO=1\n");
    montar();
  }
  void TearDown() override {
    // The state closes first, so no poll is left using the services below it. Tasks stop before
    // the terminals they run in are closed. The check on encerrando is for tests that have already
    // shut the state down.
    if (estado && !estado->encerrando) rodar(estado->encerrar());
    if (tarefas) rodar(tarefas->pararTudo());
    tarefas.reset();
    if (terminais) rodar(terminais->fecharTodos());
    terminais.reset();
    projetos.reset();
    ComEstado::TearDown();
  }

  // The state with the channel's hooks on this test's services, signed in
  // to the stand-in, with conversation c1 (remote r-c1) on project
  // "Projeto".
  void montar(TemposDoEstado tempos = curtos()) {
    // These hooks just record that they were called, in abertas and registros, so a test can tell
    // whether accepting a pairing went all the way through.
    Vizinhos v;
    v.conta.abrirConversaPorLink = [this](QString id) -> QCoro::Task<bool> {
      abertas << id;
      co_return true;
    };
    v.conta.registrarAparelho = [this]() -> QCoro::Task<void> {
      ++registros;
      co_return;
    };
    criar(std::move(v), tempos);
    permissoes = std::make_unique<Permissoes>(*store);
    ServicosDoTerminal st;
    st.store = store.get();
    st.permissoes = permissoes.get();
    st.chaves = &chaves;
    st.pastaDeTrabalho = [this] { return pastas.temporaria; };
    terminais = std::make_unique<Terminais>(st);
    log = std::make_unique<LogLocal>(pastas.suporte + QStringLiteral("/logs"));
    Tarefas::Servicos ts;
    ts.raiz = pastas.suporte + QStringLiteral("/tasks");
    ts.store = store.get();
    ts.permissoes = permissoes.get();
    ts.terminais = terminais.get();
    ts.log = log.get();
    // The tests start real commands such as sleep, which need this permission. The SSH one is
    // granted in the SSH fixture.
    rodar(permissoes->definir(Capacidade::terminalLocal, Permissao::permitir));
    tarefas = std::make_unique<Tarefas>(ts);
    projetos = std::make_unique<Projetos>(store.get());
    // The same name as nomeDoComputador below. The case of an SSH project without a terminal sets
    // dono to it, to get past the ownership check.
    projetos->esteAparelho = [] { return QStringLiteral("este-computador"); };
    Projeto p;
    p.nome = QStringLiteral("Projeto");
    p.caminho = pasta;
    // The conversation refers to its project by name, so this nome has to equal the projeto given
    // to c1 below.
    projetos->recentes = {p};
    ServicosDoCanal sc;
    sc.projetos = projetos.get();
    sc.terminais = terminais.get();
    sc.tarefas = tarefas.get();
    sc.permissoes = permissoes.get();
    sc.nomeDoComputador = [] { return QStringLiteral("este-computador"); };
    // Fills the channel's hooks from these services. A test that replaces a hook does so after
    // montar, since a new call sets them again.
    ligarCanalDoExecutor(estado->vizinhos.canal, sc);

    ProviderProfile perfilDaCasa = perfil(QStringLiteral("casa"), QStringLiteral("Vexora"), QStringLiteral("vexora"));
    perfilDaCasa.baseUrl = servico.baseUrl() + QStringLiteral("/v1");
    perfilDaCasa.qbSync = true;
    estado->providers = {perfilDaCasa};
    // An account without data still counts as signed in; no account at all is std::nullopt, which
    // a later test uses.
    estado->conta = QbAccount();
    rodar(store->writeKey(perfilDaCasa.id, QStringLiteral("chave-da-casa")));
    // The mailbox expects this id in the acceptance and in each poll, and pareado uses the same
    // one.
    rodar(store->setIdAparelho(QStringLiteral("aparelho-1")));

    Conversation c = conversa(QStringLiteral("c1"));
    c.remoteId = QStringLiteral("r-c1");
    c.projeto = QStringLiteral("Projeto");
    rodar(db->upsertConversation(c));
    // c2 is known to the service but has no project and lies outside the pairing, which makes it
    // the conversation a paired panel must not reach.
    Conversation solta = conversa(QStringLiteral("c2"));
    solta.remoteId = QStringLiteral("r-c2");
    rodar(db->upsertConversation(solta));
  }

  // A failed ASSERT leaves this function alone: the failure is recorded and the caller goes on.
  void gravar(const QString &rel, const QByteArray &bytes) {
    QFile f(pasta + QLatin1Char('/') + rel);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // A pairing this computer accepted for r-c1, known to the mailbox.
  void pareado(const QString &conversa = QStringLiteral("r-c1")) {
    // Takes the place of the acceptance by writing both ends directly: the mailbox learns of the
    // pairing and the store keeps the channel, valid for an hour. Both need the same id and
    // secret, or the proofs and seals would not match.
    CaixaDoExecutorFalsa::Pareamento p;
    p.segredo = kSegredo;
    p.estado = QStringLiteral("accepted");
    p.aparelho = QStringLiteral("aparelho-1");
    caixa().pareamentos.insert(kPareamento, p);
    rodar(store->salvarCanalExecutor(kPareamento, kSegredo, QDateTime::currentSecsSinceEpoch() + 3600, conversa));
  }

  CaixaDoExecutorFalsa &caixa() { return servico.caixaDoExecutor(); }

  // Tasks as the panel would seal them, sealed by python in one call, for
  // r-c1 unless told.
  QStringList enfileirar(const QList<std::pair<Json, QString>> &cargas) {
    Json ops = Json::array();
    // The nonce is a counter padded to 24 digits, which are read as hexadecimal, so it makes 12
    // bytes. The counter belongs to the fixture and runs on between calls, so no two envelopes
    // under this secret repeat a nonce.
    for (qsizetype i = 0; i < cargas.size(); ++i)
      ops.push_back(Json::object({{"op", "selar"},
                                  {"texto", json::texto(cargas[i].first)},
                                  {"segredo", json::u8(kSegredo)},
                                  {"nonce_hex", json::u8(QStringLiteral("%1").arg(++_nonces, 24, 10, QLatin1Char('0')))}}));
    const Json py = pelaPython(ops);
    QStringList ids;
    // The loop goes over python's answers, so if sealing failed there are fewer ids than tasks,
    // and the size checks in the tests show it.
    for (size_t i = 0; i < py.size(); ++i)
      ids << caixa().enfileirarEnvelope(kPareamento, cargas[qsizetype(i)].second, json::str(py[i], "nonce"),
                                        json::str(py[i], "ciphertext"));
    return ids;
  }
  QStringList enfileirar(const QList<Json> &cargas) {
    QList<std::pair<Json, QString>> l;
    for (const Json &c : cargas) l << std::pair{c, QStringLiteral("r-c1")};
    return enfileirar(l);
  }
  // The list type is spelled out to choose the overload that addresses r-c1. If sealing gave
  // nothing, value(0) returns an empty id and does not go out of bounds.
  QString tarefa(const Json &carga) { return enfileirar(QList<Json>{carga}).value(0); }
  // Every posted result, opened by python (null when it did not open).
  QList<Json> resultados() {
    // Returns the results posted since the test began, not just those of the last poll, in the
    // order they were posted. One that does not open keeps its place as null, so the indexes still
    // line up with the queued tasks.
    Json ops = Json::array();
    for (const CaixaDoExecutorFalsa::Conclusao &c : caixa().conclusoes())
      ops.push_back(Json::object({{"op", "abrir"},
                                  {"nonce", json::u8(c.nonce)},
                                  {"ciphertext", json::u8(c.ciphertext)},
                                  {"segredo", json::u8(kSegredo)}}));
    QList<Json> r;
    for (const Json &a : pelaPython(ops))
      r << (a.value("ok", false) ? json::ler(a.value("texto", std::string())).value_or(Json()) : Json());
    return r;
  }
  // An empty string means that the result carries no error code.
  static std::string erroDe(const Json &r) { return r.value("error", std::string()); }

  QString pasta;
  ServicoFalso servico;
  std::unique_ptr<Permissoes> permissoes;
  ChavesConhecidas chaves;
  std::unique_ptr<Terminais> terminais;
  std::unique_ptr<LogLocal> log;
  std::unique_ptr<Tarefas> tarefas;
  std::unique_ptr<Projetos> projetos;
  QStringList abertas;
  int registros = 0;
  int _nonces = 0;
};

} // namespace

TEST_F(Canal, AceitarGuardaOCanalComSuaConversaEPassaAConsultar) {
  CaixaDoExecutorFalsa::Pareamento p;
  p.segredo = kSegredo;
  p.conversa = QStringLiteral("r-c1");
  p.expiraEm = QDateTime::currentSecsSinceEpoch() + 600;
  caixa().pareamentos.insert(kPareamento, p);

  // One extra character makes the secret wrong. The refused attempt must leave no channel in the
  // state or the store.
  EXPECT_FALSE(rodar(estado->aceitarPareamentoExecutor(QStringLiteral("c-do-link"), kPareamento,
                                                       kSegredo + QStringLiteral("x"))));
  EXPECT_FALSE(estado->canalExecutorLigado());
  EXPECT_TRUE(rodar(store->canaisExecutor()).isEmpty());
  // Log lines are buffered, so they are flushed before the file is read. The failure has to be
  // there, without the secret.
  LogLocal::instance().esvaziar();
  EXPECT_TRUE(lerLog().contains(QStringLiteral("pareamento_executor_falhou")));
  EXPECT_FALSE(lerLog().contains(kSegredo));

  // The same pairing is accepted with the right secret, so a refused attempt does not use it up.
  EXPECT_TRUE(rodar(estado->aceitarPareamentoExecutor(QStringLiteral("c-do-link"), kPareamento, kSegredo)));
  const QList<CanalExecutor> canais = rodar(store->canaisExecutor());
  ASSERT_EQ(canais.size(), 1);
  EXPECT_EQ(canais[0].id, kPareamento);
  EXPECT_EQ(canais[0].segredo, kSegredo);
  // The expiry kept is the one the service set, 600 seconds ahead, because polling depends on the
  // service honouring the pairing.
  EXPECT_EQ(canais[0].expiraEm, p.expiraEm);
  EXPECT_EQ(canais[0].conversaId, QStringLiteral("r-c1"));
  EXPECT_EQ(caixa().aceites().last().value(QStringLiteral("device_id")).toString(), QStringLiteral("aparelho-1"));
  // The answer's conversation wins over the link's.
  EXPECT_EQ(abertas, QStringList{QStringLiteral("r-c1")});
  // One registration after two attempts: the refused one does not register the device.
  EXPECT_EQ(registros, 1);
  // Polled at once, then every 2 s on the state's clock, each proved for
  // the device and the minute.
  EXPECT_TRUE(estado->canalExecutorLigado());
  // Waits until the first poll has ended, not merely arrived, before moving the clock, so the
  // second one does not fall due while the first is still running.
  ASSERT_TRUE(QTest::qWaitFor([&] { return caixa().consultas().size() == 1 && !estado->_consultandoCanal; }, 20000));
  // This is the test's own clock, so the two-second interval passes at once.
  relogio.avancar(2000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return caixa().consultas().size() == 2; }, 20000));
  for (const auto &c : caixa().consultas()) {
    EXPECT_TRUE(c.provaConfere);
    EXPECT_EQ(c.aparelho, QStringLiteral("aparelho-1"));
  }
  rodar(estado->encerrar());
  EXPECT_FALSE(estado->canalExecutorLigado());
}

// A pairing the store refuses (its id is not a pairing id) is withdrawn at
// the service; a state other than "accepted" keeps nothing either.
TEST_F(Canal, AceiteQueNaoSeGuardaERevogado) {
  // The mailbox knows this pairing and accepts it, so the refusal comes from the local store after
  // the service has said yes. Without the withdrawal the service would go on believing in a
  // pairing this computer does not have.
  const QString torto = QStringLiteral("pair-NAO-HEX");
  CaixaDoExecutorFalsa::Pareamento p;
  p.segredo = kSegredo;
  caixa().pareamentos.insert(torto, p);
  EXPECT_FALSE(rodar(estado->aceitarPareamentoExecutor(QString(), torto, kSegredo)));
  EXPECT_EQ(caixa().revogados(), QStringList{torto});
  EXPECT_FALSE(estado->canalExecutorLigado());

  caixa().pareamentos.insert(kPareamento, p);
  // The id is good this time and the answer is what fails. No channel is stored, no conversation
  // opened and no device registered.
  caixa().estadoForcadoDoAceite = QStringLiteral("expired");
  EXPECT_FALSE(rodar(estado->aceitarPareamentoExecutor(QString(), kPareamento, kSegredo)));
  EXPECT_TRUE(rodar(store->canaisExecutor()).isEmpty());
  EXPECT_TRUE(abertas.isEmpty());
  EXPECT_EQ(registros, 0);

  // Nobody signed in: nothing reaches the service.
  caixa().estadoForcadoDoAceite.clear();
  estado->conta = std::nullopt;
  // The earlier attempts are counted too, so the number is compared with the one just before the
  // call and not with zero.
  const auto antes = caixa().aceites().size();
  EXPECT_FALSE(rodar(estado->aceitarPareamentoExecutor(QString(), kPareamento, kSegredo)));
  EXPECT_EQ(caixa().aceites().size(), antes);
}

// Each fetched task gets one sealed, proved result, in order; failures
// carry the channel's codes and nothing of the secret.
TEST_F(Canal, TarefasDoPainelRecebemResultadosSelados) {
  pareado();
  struct Caso {
    Json carga;
    QString conversa;
    QString erro;  // empty: it succeeds
  };
  // The second case names the conversation by its local id, c1, and the others that succeed use
  // the remote one: both are understood. An empty path means the project's root. The hidden file
  // gets a different code for listing than for reading, since separate checks refuse it.
  const QList<Caso> casos = {
      {Json::object({{"operation", "project.read"}, {"path", "src/main.cpp"}}), QStringLiteral("r-c1"), {}},
      {Json::object({{"operation", "project.list"}, {"path", ""}}), QStringLiteral("c1"), {}},
      {Json::object({{"operation", "project.list"}, {"path", ".env"}}), QStringLiteral("r-c1"),
       QStringLiteral("sensitive_path")},
      {Json::object({{"operation", "project.read"}, {"path", ".env"}}), QStringLiteral("r-c1"),
       QStringLiteral("file_type_not_readable")},
      {Json::object({{"operation", "project.read"}, {"path", "../fora.txt"}}), QStringLiteral("r-c1"),
       QStringLiteral("invalid_relative_path")},
      {Json::object({{"operation", "shell.run"}, {"command", "rm -rf /"}}), QStringLiteral("r-c1"),
       QStringLiteral("operation_not_allowed")},
      {Json::object({{"operation", "project.status"}, {"projectId", "project:outro"}}), QStringLiteral("r-c1"),
       QStringLiteral("project_mismatch")},
      {Json::object({{"operation", "project.status"}}), QStringLiteral("r-c9"),
       QStringLiteral("conversation_without_project")},
      // Another conversation of this computer is out of this pairing's reach.
      {Json::object({{"operation", "project.status"}}), QStringLiteral("r-c2"), QStringLiteral("operation_not_allowed")},
      {Json::object({{"operation", "task.pause"}, {"taskId", "nenhuma"}}), QStringLiteral("r-c1"),
       QStringLiteral("task_not_found")},
      {Json::object({{"operation", "mission.pause"}}), QStringLiteral("r-c1"), QStringLiteral("mission_not_found")},
  };
  QList<std::pair<Json, QString>> cargas;
  for (const Caso &c : casos) cargas << std::pair{c.carga, c.conversa};
  // The ids follow the order of casos, and two broken envelopes are added after them. Index i
  // therefore means the same task in ids, feitas and abertos.
  QStringList ids = enfileirar(cargas);
  // An envelope sealed with another secret does not authenticate; one too
  // short is malformed.
  const Json alheio = pelaPython(Json::array({Json::object({{"op", "selar"},
                                                             {"texto", "{}"},
                                                             {"segredo", "outro-segredo-qualquer-com-32-caracteres"},
                                                             {"nonce_hex", "00000000000000000000aaaa"}})}));
  // Checked before indexing, because python may have returned nothing.
  ASSERT_FALSE(alheio.empty());
  ids << caixa().enfileirarEnvelope(kPareamento, QStringLiteral("r-c1"), json::str(alheio[0], "nonce"),
                                    json::str(alheio[0], "ciphertext"));
  ids << caixa().enfileirarEnvelope(kPareamento, QStringLiteral("r-c1"), QStringLiteral("AAAAAAAAAAAAAAAA"),
                                    QStringLiteral("AAAA"));

  // One poll handles the whole queue, including the tasks after a failed one.
  rodar(estado->_consultarCanalExecutor());

  const QList<CaixaDoExecutorFalsa::Conclusao> feitas = caixa().conclusoes();
  ASSERT_EQ(feitas.size(), ids.size());
  const QList<Json> abertos = resultados();
  ASSERT_EQ(abertos.size(), ids.size());
  for (int i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(feitas[i].tarefa, ids[i]);
    // The mailbox checks a proof on the posted result as well as on the poll.
    EXPECT_TRUE(feitas[i].provaConfere) << i;
    const QString esperado = i < casos.size() ? casos[i].erro
                                              : (i == casos.size() ? QStringLiteral("executor_failed")
                                                                   : QStringLiteral("envelope inválido"));
    EXPECT_EQ(erroDe(abertos[i]), esperado.toStdString()) << i;
    // The failure flag travels outside the seal and ok inside it, so the two have to agree in each
    // result.
    EXPECT_EQ(feitas[i].falhou, !esperado.isEmpty()) << i;
    EXPECT_EQ(abertos[i].value("ok", false), esperado.isEmpty()) << i;
    EXPECT_FALSE(QString::fromStdString(json::texto(abertos[i])).contains(kSegredo));
  }
  // Compared as text, which fixes the order of the fields too. The size is in bytes: 13 characters
  // and the line break make 14.
  EXPECT_EQ(json::texto(abertos[0]), R"({"ok":true,"operation":"project.read","project":"Projeto",)"
                                     R"("path":"src/main.cpp","name":"main.cpp","size":14,)"
                                     R"("content":"int main() {}\n","truncated":false})");
  QStringList nomes;
  for (const Json &e : abertos[1]["items"]) nomes << json::str(e, "name");
  // The hidden file is left out of the listing without an error, although asking for it by name
  // gives one.
  EXPECT_EQ(nomes.join(u','), QStringLiteral("src"));

  // Done tasks leave the box: the next poll posts nothing more.
  rodar(estado->_consultarCanalExecutor());
  EXPECT_EQ(caixa().conclusoes().size(), ids.size());
}

TEST_F(Canal, EstadoDoProjetoTrazMetricasTarefasEMissao) {
  pareado();
  // Long enough to be still running when the poll reads it. TearDown stops it.
  const Tarefa t = rodar(tarefas->iniciar(QStringLiteral("sleep 30"), QStringLiteral("c1"), QStringLiteral("Dormir")));
  // The task arrives with the remote id r-c1, but the hook is asked for the local c1: the channel
  // translates the id before it calls its neighbours.
  estado->vizinhos.canal.missao = [](QString conversa) -> std::optional<MissaoDoCanal> {
    if (conversa != u"c1") return std::nullopt;
    MissaoDoCanal m;
    m.objetivo = QStringLiteral("Portar o build");
    m.estado = QStringLiteral("rodando");
    m.ciclo = 3;
    return m;
  };
  tarefa(Json::object({{"operation", "project.status"}}));
  rodar(estado->_consultarCanalExecutor());
  const QList<Json> r = resultados();
  ASSERT_EQ(r.size(), 1);
  const Json &s = r[0];
  QStringList chaves;
  for (auto it = s.begin(); it != s.end(); ++it) chaves << QString::fromStdString(it.key());
  // The keys are read in the order they were written, so this checks the layout as well as the
  // names.
  EXPECT_EQ(chaves, (QStringList{"ok", "operation", "project", "device", "platform", "version", "seenAt", "metrics",
                                 "capabilities", "mission", "tasks"}));
  EXPECT_EQ(json::str(s, "project"), QStringLiteral("Projeto"));
  // Both files count, the hidden one too, although a listing does not show it.
  EXPECT_EQ(s["metrics"].value("arquivos", 0), 2);
  // The panel is told that it cannot run commands, which agrees with the refusal of shell.run
  // above.
  EXPECT_FALSE(s["capabilities"]["execute"].get<bool>());
  EXPECT_EQ(s["capabilities"]["operations"].size(), 10u);
  EXPECT_EQ(json::str(s["mission"], "objective"), QStringLiteral("Portar o build"));
  EXPECT_EQ(s["mission"]["cycle"], 3);
  ASSERT_EQ(s["tasks"].size(), 1u);
  EXPECT_EQ(json::str(s["tasks"][0], "id"), t.id);
  EXPECT_EQ(json::str(s["tasks"][0], "title"), QStringLiteral("Dormir"));
  EXPECT_EQ(json::str(s["tasks"][0], "state"), QStringLiteral("rodando"));
}

// A command task does not pause; it stops. The mission's operations reach
// its hooks and answer its state afterwards.
TEST_F(Canal, ControleDeTarefasEDaMissao) {
  pareado();
  const Tarefa t = rodar(tarefas->iniciar(QStringLiteral("sleep 30"), QStringLiteral("c1"), QString()));
  // The hooks below hold references to this and to chamadas. That is valid because rodar finishes
  // the poll before the test returns.
  std::optional<MissaoDoCanal> missao = MissaoDoCanal{};
  missao->objetivo = QStringLiteral("antes");
  missao->estado = QStringLiteral("rodando");
  QStringList chamadas;
  VizinhosDoCanal &v = estado->vizinhos.canal;
  v.missao = [&](QString) { return missao; };
  v.atualizarObjetivo = [&](QString, QString objetivo) -> QCoro::Task<void> {
    missao->objetivo = objetivo;
    chamadas << QStringLiteral("objetivo");
    co_return;
  };
  // The reason is recorded in place of a fixed word, so the last check also covers the text that
  // the channel passes on.
  v.pausarMissao = [&](QString, QString motivo) -> QCoro::Task<void> {
    missao->estado = QStringLiteral("pausada");
    chamadas << motivo;
    co_return;
  };
  // The order matters. The pause has to meet a task still running, before the cancel ends it, and
  // the mission's pause comes after the update so that its answer shows the new objective. The
  // cancel's id has two leading spaces, and the answer returns it without them.
  const QList<Json> cargas = {
      Json::object({{"operation", "task.pause"}, {"taskId", json::u8(t.id)}}),
      Json::object({{"operation", "task.cancel"}, {"taskId", json::u8(QStringLiteral("  ") + t.id)}}),
      Json::object({{"operation", "mission.update"}, {"objective", "   "}}),
      Json::object({{"operation", "mission.update"}, {"objective", "  depois "}}),
      Json::object({{"operation", "mission.pause"}}),
      // No message to resume from.
      Json::object({{"operation", "mission.resume"}}),
  };
  enfileirar(cargas);
  rodar(estado->_consultarCanalExecutor());
  const QList<Json> r = resultados();
  ASSERT_EQ(r.size(), cargas.size());
  EXPECT_EQ(erroDe(r[0]), "task_state_not_controllable");
  EXPECT_EQ(json::texto(r[1]), json::texto(Json::object({{"ok", true},
                                                         {"operation", "task.cancel"},
                                                         {"taskId", json::u8(t.id)},
                                                         {"state", "parada"}})));
  // The answer says "parada" and the task store agrees, so the command was really stopped.
  EXPECT_EQ(tarefas->porId(t.id)->estado, EstadoTarefa::parada);
  // An objective of spaces is empty once trimmed and is refused before the hook runs, which is why
  // chamadas holds "objetivo" once.
  EXPECT_EQ(erroDe(r[2]), "mission_objective_required");
  // "  depois " is trimmed to "depois". The state and objective are read after the hook ran, so
  // the answer shows the result of the change.
  EXPECT_EQ(json::texto(r[3]), R"({"ok":true,"operation":"mission.update","state":"rodando","objective":"depois"})");
  EXPECT_EQ(json::texto(r[4]), R"({"ok":true,"operation":"mission.pause","state":"pausada","objective":"depois"})");
  EXPECT_EQ(erroDe(r[5]), "mission_not_resumable");
  EXPECT_EQ(chamadas, (QStringList{QStringLiteral("objetivo"),
                                   QStringLiteral("A missão foi pausada pelo painel Web pareado.")}));
}

// The project must be this device's: a missing folder, a shared folder of
// another device, an SSH project owned by another computer or without its
// connected terminal each answer their code.
TEST_F(Canal, ProjetoQueNaoEDesteAparelho) {
  pareado();
  // mudar alters one property of a copy of the fixture's project, so each code can be traced to a
  // single cause.
  struct Caso {
    const char *nome;
    std::function<void(Projeto &)> mudar;
    QString erro;
  };
  const QList<Caso> casos = {
      {"pasta sumiu", [](Projeto &p) { p.caminho += QStringLiteral("-sumiu"); }, QStringLiteral("project_not_local")},
      {"de outro aparelho", [](Projeto &p) { p.dono = QStringLiteral("outro"); }, QStringLiteral("project_not_local")},
      {"pasta de rede", [](Projeto &p) { p.onde = OndeMora::rede; }, QStringLiteral("project_not_local")},
      {"ssh de outro computador",
       [](Projeto &p) {
         p.onde = OndeMora::ssh;
         p.host = QStringLiteral("127.0.0.1");
         p.dono = QStringLiteral("outro-computador");
       },
       QStringLiteral("remote_owned_by_another_device")},
      {"ssh sem terminal",
       [](Projeto &p) {
         p.onde = OndeMora::ssh;
         p.host = QStringLiteral("127.0.0.1");
         p.dono = QStringLiteral("este-computador");
       },
       QStringLiteral("remote_executor_offline")},
  };
  const Projeto original = projetos->recentes[0];
  // Each case is queued and polled by itself, because the project is looked up during the poll: a
  // single poll at the end would judge all the tasks by the last project. Starting again from
  // original keeps the changes from piling up.
  for (const Caso &c : casos) {
    Projeto p = original;
    c.mudar(p);
    projetos->recentes = {p};
    tarefa(Json::object({{"operation", "project.status"}}));
    rodar(estado->_consultarCanalExecutor());
  }
  const QList<Json> r = resultados();
  ASSERT_EQ(r.size(), casos.size());
  for (qsizetype i = 0; i < casos.size(); ++i) EXPECT_EQ(erroDe(r[i]), casos[i].erro.toStdString()) << casos[i].nome;
}

namespace {

// An SSH project whose file operations take far longer than the limit.
class ProjetoParado : public ProjetoDoCanal {
public:
  QString nome() const override { return QStringLiteral("Projeto"); }
  // Says that the project is remote, which brings its operations under the limit for SSH.
  bool ssh() const override { return true; }
  // Answers at once, so the status request after the slow listing can succeed.
  QCoro::Task<Json> metricas() override { co_return Json::object(); }
  QCoro::Task<Json> listar(QString) override {
    // Two seconds against the 50 ms that the test allows: the limit runs out long before this
    // ends, even on a slow machine.
    co_await QCoro::sleepFor(std::chrono::seconds(2));
    co_return Json::object();
  }
  QCoro::Task<Json> ler(QString c) override { return listar(c); }
};

} // namespace

// An SSH operation past its limit answers the timeout, and the poll goes on
// to the next task.
TEST_F(Canal, OperacaoPorSshQuePassaDoLimite) {
  TemposDoEstado t = curtos();
  t.operacaoRemotaDoCanal = std::chrono::milliseconds(50);
  // The times are given to the state when it is created, so the first one is closed and another
  // built with the short limit.
  rodar(estado->encerrar());
  montar(t);
  pareado();
  // Set after montar, which connects the channel's hooks again and would replace this one.
  estado->vizinhos.canal.projeto = [](QString, QString, bool) -> QCoro::Task<std::shared_ptr<ProjetoDoCanal>> {
    co_return std::make_shared<ProjetoParado>();
  };
  enfileirar(QList<Json>{Json::object({{"operation", "project.list"}, {"path", ""}}),
                         Json::object({{"operation", "project.status"}})});
  rodar(estado->_consultarCanalExecutor());
  const QList<Json> r = resultados();
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(erroDe(r[0]), "remote_executor_timeout");
  EXPECT_TRUE(caixa().conclusoes()[0].falhou);
  // The second task in the same poll succeeds, so the abandoned operation does not hold up the
  // queue.
  EXPECT_TRUE(r[1].value("ok", false));
}

namespace {

// An SSH project on a real sshd, its terminal connected.
class CanalPorSsh : public Canal, protected SshdDeTeste {
protected:
  void SetUp() override {
    Canal::SetUp();
    // Skipping returns from here with terminal still null. TearDown runs all the same and uses
    // that to know how far the setup got.
    if (!permitido()) GTEST_SKIP() << "unshare --mount não é permitido aqui (os testes de SSH rodam como root)";
    // Terminal::tempos is shared by the whole process, so it is saved now and put back in
    // TearDown. The reconnection delay becomes one hour, which keeps the terminal from
    // reconnecting by itself during a test.
    temposAntes = Terminal::tempos;
    Terminal::tempos.religar = [](int) { return std::chrono::milliseconds(3600000); };
    prepararSshd(temporaria(QStringLiteral("ssh")));
    rodar(permissoes->definir(Capacidade::terminalSsh, Permissao::permitir));
    // The terminal belongs to c1, the conversation that the pairing covers. The channel reaches
    // the remote files through this connection, so without it the project would count as offline.
    terminal = &terminais->de(QStringLiteral("c1"));
    rodar(terminal->conectar(servidor(QStringLiteral("id_openssh"))));
    ASSERT_TRUE(terminal->conectado());
    remota = d + QStringLiteral("/home/obra");
    QDir().mkpath(remota + QStringLiteral("/docs"));
    QFile f(remota + QStringLiteral("/docs/notas.md"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# Notas\n");
    // Closed so that the content is on disk before the remote side reads it.
    f.close();
    // This folder lies beside the project, and a link inside the project leads to it. The path of
    // the link looks local to the project, but its target is outside.
    QDir().mkpath(d + QStringLiteral("/fora"));
    QFile fora(d + QStringLiteral("/fora/segredo.txt"));
    ASSERT_TRUE(fora.open(QIODevice::WriteOnly));
    fora.write("de fora\n");
    fora.close();
    QFile::link(d + QStringLiteral("/fora"), remota + QStringLiteral("/fora"));
    Projeto p;
    p.nome = QStringLiteral("Projeto");
    p.onde = OndeMora::ssh;
    p.host = QStringLiteral("127.0.0.1");
    p.porta = porta;
    p.usuario = QStringLiteral("vexorateste");
    p.caminho = remota;
    projetos->recentes = {p};
    pareado();
  }
  void TearDown() override {
    // The connections are closed while the server is still there to answer, and the server stops
    // afterwards.
    if (terminais) rodar(terminais->fecharTodos());
    parar();
    // When the test was skipped nothing was saved, and copying temposAntes would overwrite the
    // shared times with default values.
    if (terminal) Terminal::tempos = temposAntes;
    Canal::TearDown();
  }
  Terminal *terminal = nullptr;
  TemposDoTerminal temposAntes;
  QString remota;
};

} // namespace

TEST_F(CanalPorSsh, ArquivosEMetricasPeloSftpDoTerminal) {
  const QList<Json> cargas = {
      Json::object({{"operation", "project.list"}, {"path", ""}}),
      Json::object({{"operation", "project.read"}, {"path", "docs/notas.md"}}),
      Json::object({{"operation", "project.read"}, {"path", "fora/segredo.txt"}}),
      Json::object({{"operation", "project.list"}, {"path", "docs/nada"}}),
      Json::object({{"operation", "project.status"}}),
  };
  enfileirar(cargas);
  rodar(estado->_consultarCanalExecutor());
  const QList<Json> r = resultados();
  ASSERT_EQ(r.size(), cargas.size());
  QStringList nomes;
  for (const Json &e : r[0]["items"]) nomes << json::str(e, "name");
  // The link out of the project is not offered.
  EXPECT_EQ(nomes.join(u','), QStringLiteral("docs"));
  EXPECT_EQ(r[1].value("content", std::string()), "# Notas\n");
  // The path has no "..", so the text alone would pass. The refusal shows that the link's real
  // target is compared with the project's folder.
  EXPECT_EQ(erroDe(r[2]), "path_outside_project");
  EXPECT_EQ(erroDe(r[3]), "path_not_found");
  EXPECT_TRUE(r[4].value("ok", false)) << json::texto(r[4]);
  // The note is the one file counted: what lies behind the link is not followed for the metrics
  // either.
  EXPECT_EQ(r[4]["metrics"].value("arquivos", 0), 1);
  // The operations still work once the channel's sessions went.
  EXPECT_TRUE(terminal->conectado());
}
