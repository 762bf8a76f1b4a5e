#include "com_mensageiro.h"
#include "data/base/console.h"

namespace {
using Resposta = ServicoDaConta::Resposta;
const QString kZap = QStringLiteral("whatsapp:100");
const QString kTele = QStringLiteral("telegram:9");
const QString kCliente = QStringLiteral("5511988887777");
} // namespace

class EstadoDasMensagens : public ComMensageiro {
protected:
  MensageiroFalso &falso() { return servico.mensageiro(); }
  // Events still waiting for this device; zero means that the service has received their
  // confirmation, not merely delivered them.
  int fila(const QString &id) { return falso().filaDe(id, aparelho); }
  // Counts only requests for the account list; the queue and the registration have paths of their
  // own.
  int getsDasContas() { return int(servico.pedidosDe(QStringLiteral("GET /v1/qb/mensagens/")).size()); }
};

TEST_F(EstadoDasMensagens, RegistraRecebeAplicaEConfirma) {
  const QString ana = pessoa(QStringLiteral("ana@exemplo.com"), {contaJson(kZap, QStringLiteral("whatsapp")),
                                                                   contaJson(kTele, QStringLiteral("telegram"))});
  estado = criar();
  estado->ligar();
  // Turning the state on while signed out sends nothing; the sign-in is what starts it.
  EXPECT_EQ(getsDasContas(), 0);
  entrar(ana);
  ASSERT_TRUE(registradoEEsperando(ana));
  EXPECT_EQ(estado->contas.size(), 2);
  EXPECT_TRUE(estado->visivel());
  EXPECT_EQ(falso().chaveDe(ana, aparelho).size(), 32);
  // Kept as text to compare after the restart, when the state has been built anew.
  const QString chaveRegistrada = QString::fromLatin1(falso().chaveDe(ana, aparelho).toHex());
  EXPECT_EQ(estado->canaisConectados(), (QStringList{QStringLiteral("whatsapp"), QStringLiteral("telegram")}));

  // A message in, within one poll; sealed in the file.
  falso().definirPresenca(ana, QJsonObject{{kZap, QJsonObject{{kCliente, QJsonObject{{QStringLiteral("nome"), QStringLiteral("Caio")}}}}}});
  // Presence travels in the same poll answer as the events, so it is set before the message that
  // makes the answer go out.
  falso().injetar(ana, msgJson(kZap, kCliente, QStringLiteral("wamid.1"), QStringLiteral("Quero o orçamento")));
  // Both conditions are needed: the count shows that the event was applied, the empty queue that
  // it was confirmed afterwards.
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado->naoLidas == 1 && fila(ana) == 0; }, 10000));
  EXPECT_EQ(estado->quemResponde(kZap, kCliente).value()["nome"], "Caio");
  const std::optional<ConversaMsg> c = rodar(banco()->conversa(kZap, kCliente));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->nomePerfil, QStringLiteral("Bia Cliente"));
  EXPECT_EQ(c->previa, QStringLiteral("Quero o orçamento"));

  // Read elsewhere.
  falso().injetar(ana, QJsonObject{{QStringLiteral("t"), QStringLiteral("lida")}, {QStringLiteral("conta"), kZap},
                                   {QStringLiteral("conversa"), kCliente}});
  // The event names no message, so it clears the whole conversation.
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado->naoLidas == 0 && fila(ana) == 0; }, 10000));

  // Assignment and its removal; status; reaction; address-book name.
  falso().injetar(ana, QJsonObject{{QStringLiteral("t"), QStringLiteral("atribuicao")}, {QStringLiteral("conta"), kZap},
                                   {QStringLiteral("conversa"), kCliente},
                                   {QStringLiteral("para"), QJsonObject{{QStringLiteral("id"), ana}, {QStringLiteral("nome"), QStringLiteral("Ana")}}}});
  // A status names the account and the message but no conversation, so the message has to be found
  // by its id alone.
  falso().injetar(ana, QJsonObject{{QStringLiteral("t"), QStringLiteral("status")}, {QStringLiteral("conta"), kZap},
                                   {QStringLiteral("id"), QStringLiteral("wamid.1")}, {QStringLiteral("status"), QStringLiteral("read")}});
  // The address-book name is kept apart from the profile name that came with the message, so
  // neither overwrites the other.
  falso().injetar(ana, QJsonObject{{QStringLiteral("t"), QStringLiteral("contato")}, {QStringLiteral("conta"), kZap},
                                   {QStringLiteral("conversa"), kCliente}, {QStringLiteral("nome_agenda"), QStringLiteral("Bia (loja)")}});
  falso().injetar(ana, QJsonObject{{QStringLiteral("t"), QStringLiteral("desconhecido")}, {QStringLiteral("conta"), kZap}});
  // The queue empties although one event is of an unknown kind: it is confirmed like the rest, or
  // it would come back for ever.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fila(ana) == 0 && estado->atribuidaA(kZap, kCliente); }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rodar(banco()->conversa(kZap, kCliente))->nomeAgenda == u"Bia (loja)"; }, 10000));
  EXPECT_EQ(rodar(banco()->mensagem(kZap, QStringLiteral("wamid.1")))->status, QStringLiteral("read"));
  // A null "para" is how an assignment is taken back.
  falso().injetar(ana, QJsonObject{{QStringLiteral("t"), QStringLiteral("atribuicao")}, {QStringLiteral("conta"), kZap},
                                   {QStringLiteral("conversa"), kCliente}, {QStringLiteral("para"), QJsonValue::Null}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !estado->atribuidaA(kZap, kCliente); }, 10000));

  // Envelopes that never open are confirmed and dropped.
  for (const auto ruim : {MensageiroFalso::Ruim::outroAparelho, MensageiroFalso::Ruim::chaveZero,
                          MensageiroFalso::Ruim::lista, MensageiroFalso::Ruim::curto59})
    falso().injetarRuim(ana, aparelho, ruim);
  // Not even decodable text, so this one fails before there is a sealed envelope to open.
  falso().injetarEnvelope(ana, aparelho, QStringLiteral("não é base64url!"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fila(ana) == 0; }, 10000));

  // An event whose application fails is tried three times, then confirmed.
  {
    // The capture lives only in this block, so the counts below cover this one event.
    console::Captura linhas;
    QJsonObject ruim = msgJson(kZap, kCliente, QStringLiteral("wamid.ruim"), QStringLiteral("x"));
    // The envelope opens normally; it is the timestamp, a string with a negative number, that
    // makes applying the event fail.
    ruim.insert(QStringLiteral("ts"), QStringLiteral("-5"));
    falso().injetar(ana, ruim);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fila(ana) == 0; }, 10000));
    EXPECT_EQ(linhas.contar(QStringLiteral("evento não aplicado")), 3);
    // Each line carries the number of the attempt, and the third is the last.
    EXPECT_EQ(linhas.contar(QStringLiteral("(3)")), 1);
    // The counter is dropped once the event is given up, so the table does not grow with every bad
    // event.
    EXPECT_TRUE(estado->falhasPorEvento.isEmpty());
  }

  // A lost confirmation brings the events again; the message stays once.
  falso().perderConfirmacoes = 1;
  const int confirmacoes = int(falso().confirmacoes.size());
  falso().injetar(ana, msgJson(kZap, kCliente, QStringLiteral("wamid.2"), QStringLiteral("Alô?")));
  // Two more confirmations for one message: the lost one, and the one sent after the event came
  // back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fila(ana) == 0 && falso().confirmacoes.size() == confirmacoes + 2; }, 10000));
  // Only wamid.1 and wamid.2 are stored. The failed event left no row, and the second delivery
  // added none.
  EXPECT_EQ(rodar(banco()->mensagens(kZap, kCliente, 50)).size(), 2);
  EXPECT_EQ(estado->naoLidas, 1);

  // An account removed: its rows go, and it leaves the list.
  falso().injetar(ana, msgJson(kTele, QStringLiteral("tg-7"), QStringLiteral("t1"), QStringLiteral("oi do telegram")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado->naoLidas == 2; }, 10000));
  // The service's list changes before the event is sent, so a reload caused by the event already
  // finds the account gone.
  falso().definirContas(ana, {contaJson(kZap, QStringLiteral("whatsapp"))});
  falso().injetar(ana, QJsonObject{{QStringLiteral("t"), QStringLiteral("conta_removida")}, {QStringLiteral("conta"), kTele}});
  // The Telegram message was one of the two unread, so the count falls with its rows.
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado->contas.size() == 1 && estado->naoLidas == 1; }, 10000));
  EXPECT_EQ(rodar(banco()->contasGuardadas()), QSet<QString>{kZap});

  // After a restart the same key is registered and nothing is applied twice.
  const QString arquivo = banco()->caminho();
  // The state goes before the store is closed, because it is the one using it.
  estado.reset();
  rodar(BancoMensagens::fechar());
  MensagensApi::esquecer();
  // The old object's poll must have left the service first; otherwise the single held poll
  // expected below could be the old one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return falso().pollsEmEspera() == 0; }, 10000));
  estado = criar();
  estado->ligar();
  // The unread count comes back from the store, since no event has been sent since the restart.
  ASSERT_TRUE(QTest::qWaitFor([&] { return falso().pollsEmEspera() == 1 && estado->naoLidas == 1; }, 10000));
  EXPECT_EQ(QString::fromLatin1(falso().chaveDe(ana, aparelho).toHex()), chaveRegistrada);
  EXPECT_EQ(rodar(banco()->mensagens(kZap, kCliente, 50)).size(), 2);

  // Signing out ends the polling: the held answer is dropped, no poll follows.
  // A poll sent just before has ended (answered or cut) once the receiver has.
  sair();
  // What is shown is emptied at once, without waiting for the receiver to finish.
  EXPECT_TRUE(estado->contas.isEmpty());
  EXPECT_EQ(estado->naoLidas, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !estado->receptorRodando(); }, 10000));
  const int polls = falso().pollsDe(aparelho);
  falso().injetar(ana, msgJson(kZap, kCliente, QStringLiteral("wamid.3"), QStringLiteral("Depois de sair")));
  EXPECT_EQ(falso().pollsDe(aparelho), polls);
  // The event stays in the service for this device, undelivered and unconfirmed, so it is not lost
  // by signing out.
  EXPECT_EQ(fila(ana), 1);

  // Another account: its own file.
  const QString bia = pessoa(QStringLiteral("bia@exemplo.com"), {contaJson(QStringLiteral("whatsapp:300"), QStringLiteral("whatsapp"))});
  entrar(bia);
  ASSERT_TRUE(registradoEEsperando(bia));
  EXPECT_NE(banco()->caminho(), arquivo);
  // Asking the new file for the first person's account finds nothing, so the two do not share
  // rows.
  EXPECT_TRUE(rodar(banco()->conversas({kZap})).isEmpty());
}

TEST_F(EstadoDasMensagens, ListaMalFormadaNaoApagaNadaEAListaVaziaApaga) {
  const QString ana = pessoa(QStringLiteral("ana@exemplo.com"), {contaJson(kZap, QStringLiteral("whatsapp"))});
  estado = criar();
  estado->ligar();
  entrar(ana);
  ASSERT_TRUE(registradoEEsperando(ana));
  falso().injetar(ana, msgJson(kZap, kCliente, QStringLiteral("wamid.1"), QStringLiteral("Oi")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado->naoLidas == 1; }, 10000));
  // A missing list, a string and an object: none of them is an array, so none says which accounts
  // exist. Reading one as an empty list would delete the stored messages.
  for (const QByteArray &corpo : {QByteArray("{}"), QByteArray(R"({"contas": "x"})"), QByteArray(R"({"contas": {"a": 1}})")}) {
    falso().definirRespostaDasContas(ana, corpo);
    rodar(estado->carregar());
    EXPECT_EQ(estado->contas.size(), 1) << corpo.toStdString();
    EXPECT_EQ(rodar(banco()->contasGuardadas()), QSet<QString>{kZap}) << corpo.toStdString();
  }
  // A failed request keeps the accounts for the same reason.
  servico.roteirizar(QStringLiteral("GET /v1/qb/mensagens/"), Resposta::de(500));
  rodar(estado->carregar());
  EXPECT_EQ(estado->contas.size(), 1);
  // The 120 s reload.
  const int antes = getsDasContas();
  // The timer follows the test clock, so two minutes pass at once.
  relogio.avancar(120'000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return getsDasContas() == antes + 1; }, 10000));
  // An empty list deletes the stored accounts, and the loop ends.
  falso().definirContas(ana, {}, 5);
  rodar(estado->carregar());
  EXPECT_FALSE(estado->visivel());
  EXPECT_TRUE(rodar(banco()->contasGuardadas()).isEmpty());
  // The receiver is held inside a poll and cannot notice that no account is left. An event makes
  // the poll return, and the loop then sees the empty list and ends.
  falso().injetar(ana, msgJson(kZap, kCliente, QStringLiteral("wamid.2"), QStringLiteral("Acordar o laço")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !estado->receptorRodando(); }, 10000));
  // The limit per channel is taken from the answer even when its list is empty.
  EXPECT_EQ(estado->limitePorCanal, 5);
}

TEST_F(EstadoDasMensagens, FalhasRecuamEAparelhoDesconhecidoRegistraDeNovo) {
  const QString ana = pessoa(QStringLiteral("ana@exemplo.com"), {contaJson(kZap, QStringLiteral("whatsapp"))});
  // The service forgot this device once, then fails seven times.
  servico.roteirizar(QStringLiteral("GET /v1/qb/mensagens/fila"),
                     Resposta::de(400, R"({"error":{"type":"mensagens_aparelho","message":"?"}})"));
  servico.roteirizar(QStringLiteral("GET /v1/qb/mensagens/fila"), Resposta::de(503).repetida(7));
  estado = criar();
  estado->ligar();
  entrar(ana);
  ASSERT_TRUE(registradoEEsperando(ana));
  // One registration at the start and one after the service said that it did not know the device.
  EXPECT_EQ(servico.pedidosDe(QStringLiteral("POST /v1/qb/mensagens/aparelho")).size(), 2);
  // The 400 and the seven 503 make eight failures in a row: five short pauses of 2 s, then 15 s
  // from the sixth on. Later pauses belong to the normal loop and are left out.
  const QList<qint64> recuos(pausas.begin(), pausas.begin() + 8);
  EXPECT_EQ(recuos, (QList<qint64>{2000, 2000, 2000, 2000, 2000, 15000, 15000, 15000}));
}

TEST_F(EstadoDasMensagens, CofreIndisponivelTentaDeNovoComRecuo) {
  const QString ana = pessoa(QStringLiteral("ana@exemplo.com"), {contaJson(kZap, QStringLiteral("whatsapp"))});
  // The vault fails on reading, which is not the same as having no key stored.
  cofre->recusarLeituras = true;
  estado = criar();
  estado->ligar();
  entrar(ana);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pausas.size() >= 7; }, 10000));
  // The seventh pause, already on the long step, so vault failures back off just as service
  // failures do.
  EXPECT_EQ(pausas[6], 15000);
  // No key is made up and registered while the stored one cannot be read.
  EXPECT_TRUE(falso().aparelhosDe(ana).isEmpty());
  // The vault back, but refusing writes: the keys go to owner-only files.
  cofre->recusarLeituras = false;
  cofre->recusarGravacoes = true;
  ASSERT_TRUE(registradoEEsperando(ana));
  const QStringList arquivos = QDir(suporte(QStringLiteral("mensagens"))).entryList({QStringLiteral("*.par"), QStringLiteral("*.chave")});
  EXPECT_EQ(arquivos.size(), 1);  // the device key; the store opens on the first event
  // The first event opens the store, which needs a key of its own and so adds the second file.
  falso().injetar(ana, msgJson(kZap, kCliente, QStringLiteral("wamid.1"), QStringLiteral("Oi")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado->naoLidas == 1; }, 10000));
  // No permission bit for the group or for others may be set on either file.
  for (const QFileInfo &f : QDir(suporte(QStringLiteral("mensagens"))).entryInfoList({QStringLiteral("*.par"), QStringLiteral("*.chave")}))
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                 QFileDevice::WriteOther), QFileDevice::Permissions()) << f.fileName().toStdString();
  EXPECT_EQ(QDir(suporte(QStringLiteral("mensagens"))).entryList({QStringLiteral("*.chave")}).size(), 1);
}

TEST_F(EstadoDasMensagens, UmaFalhaQueChegaDepoisDoFimNaoTocaNoEstado) {
  const QString ana = pessoa(QStringLiteral("ana@exemplo.com"), {contaJson(kZap, QStringLiteral("whatsapp"))});
  // The 200 ms leave time to destroy the state while its request is still unanswered.
  servico.roteirizar(QStringLiteral("GET /v1/qb/mensagens/fila"), Resposta::de(503).atrasada(200));
  estado = criar();
  estado->ligar();
  entrar(ana);
  // The request must have reached the service before the state goes away, or there would be no
  // late answer to test.
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.pedidosDe(QStringLiteral("GET /v1/qb/mensagens/fila")).size() == 1; }, 10000));
  int falhas = 0;
  QObject::connect(&servico, &ServicoDaConta::atendido, [&](const QByteArray &, const QByteArray &, int status) {
    falhas += status == 503;
  });
  estado.reset();
  // Waits until the 503 has really been sent, so the failure arrives after the destruction and not
  // before it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return falhas == 1; }, 10000));
  // The loop's failure path ran after its object was gone; the event loop goes on.
  QCoreApplication::processEvents();
  // Getting here without a crash is the whole check.
  SUCCEED();
}

TEST_F(EstadoDasMensagens, UmaFilaQueNuncaRespondeVenceNoPrazoEOLacoSegue) {
  const QString ana = pessoa(QStringLiteral("ana@exemplo.com"), {contaJson(kZap, QStringLiteral("whatsapp"))});
  // The first poll is accepted and never answered; the following ones behave normally.
  servico.roteirizar(QStringLiteral("GET /v1/qb/mensagens/fila"), Resposta::propria().silenciosa());
  // The options are written out here because the queue's deadline has to change before the state
  // is built.
  MensagensEstado::Opcoes o;
  o.lugar = LugarDoBanco{suporte(QStringLiteral("mensagens")), {store.get()}};
  o.temporizacao = relogio.temporizacao();
  o.pausa = [this](std::chrono::milliseconds ms) -> QCoro::Task<void> { return pausar(this, ms); };
  // The 40 s of the queue's deadline, shortened.
  o.tempos.prazoDaFila = std::chrono::milliseconds(300);
  estado = std::make_unique<MensagensEstado>(o);
  estado->ligar();
  entrar(ana);
  // A second poll can only happen once the first has run into its deadline, since the loop holds
  // one at a time.
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.pedidosDe(QStringLiteral("GET /v1/qb/mensagens/fila")).size() == 2; }, 10000));
  // The deadline counts as one failure, hence a single pause of the short back-off step.
  EXPECT_EQ(pausas, QList<qint64>{2000});
  falso().injetar(ana, msgJson(kZap, kCliente, QStringLiteral("wamid.1"), QStringLiteral("Oi")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado->naoLidas == 1; }, 10000));
}

TEST_F(EstadoDasMensagens, RespostasMalFormadasDaFilaEAvisosSemMudancaDeConta) {
  // The state's own held poll must not answer beside the batches this test
  // hands it: it would set the version and the revision too.
  falso().esperaMaximaMs = 30000;
  const QString ana = pessoa(QStringLiteral("ana@exemplo.com"), {contaJson(kZap, QStringLiteral("whatsapp"))});
  estado = criar();
  estado->ligar();
  entrar(ana);
  ASSERT_TRUE(registradoEEsperando(ana));
  // The accounts' assignments and windows arrive beside the poll and end in a
  // revision of their own; the counts below must not see it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado->revisao >= 1; }, 10000));
  // A notice of the state that leaves the account as it was changes nothing.
  const quint64 geracao = estado->geracao;
  const int gets = getsDasContas();
  // The account is the same before and after, so the notice starts no new generation and no
  // reload. Restarting each time would cut the poll in progress.
  Q_EMIT sinal.mudou();
  Q_EMIT sinal.mudou();
  EXPECT_EQ(estado->geracao, geracao);
  EXPECT_EQ(getsDasContas(), gets);

  estado->versao = 7;
  // Someone is put in the presence table so that its clearing can be seen.
  estado->presenca[kZap][kCliente] = Json{{"nome", "Caio"}};
  const int revisao = estado->revisao;
  const int antes = avisos;
  // Every member has the wrong type: the version is text, the presence an array, the events an
  // object. The version is kept, the presence becomes empty, and no event is read, so the revision
  // stays while the change of presence gives one notice.
  rodar(estado->processarLote(Json{{"versao", "8"}, {"presenca", Json::array({1})}, {"eventos", {{"id", 1}}}}));
  EXPECT_EQ(estado->versao, 7);
  EXPECT_TRUE(estado->presenca.isEmpty());
  EXPECT_EQ(estado->revisao, revisao);
  EXPECT_EQ(avisos, antes + 1);
  // An event without an id is neither applied nor confirmed.
  const int confirmacoes = int(falso().confirmacoes.size());
  // The version is a number this time and is taken. The event has no id to confirm it by.
  rodar(estado->processarLote(Json{{"versao", 9}, {"eventos", Json::array({Json{{"envelope", "x"}}})}}));
  EXPECT_EQ(estado->versao, 9);
  EXPECT_EQ(falso().confirmacoes.size(), confirmacoes);
  // A proper list of events raises the revision once for the batch, even though its only event was
  // skipped.
  EXPECT_EQ(estado->revisao, revisao + 1);
}

// Ten thousand events from a hundred customers in one queue answer, whose
// confirmation is lost once: they come again whole, and each message stays
// stored once; the loop goes on with its pause, never its back-off.
TEST_F(EstadoDasMensagens, DezMilEventosNumaRespostaFicamUmaVezMesmoQuandoVoltam) {
  constexpr int kEventos = 10'000, kClientes = 100;
  const QString ana = pessoa(QStringLiteral("ana@exemplo.com"), {contaJson(kZap, QStringLiteral("whatsapp"))});
  estado = criar();
  estado->ligar();
  entrar(ana);
  ASSERT_TRUE(registradoEEsperando(ana));
  // Pads the customer number to nine digits, so 7 and 107 both give 5511000000007 and each
  // customer gets every hundredth event.
  const auto cliente = [](int i) { return QStringLiteral("5511%1").arg(i % kClientes, 9, 10, QLatin1Char('0')); };
  // Holding the queue lets all events pile up, so that they leave in one answer instead of many
  // small ones.
  falso().segurarFila = true;
  // The timestamps below run from 10,000 s ago to 1 s ago, one second apart, so every message has
  // its own place in the order.
  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  for (int i = 0; i < kEventos; ++i)
    falso().injetar(ana, msgJson(kZap, cliente(i), QStringLiteral("wamid.%1").arg(i), QStringLiteral("Pedido número %1").arg(i),
                                 agora - kEventos + i));
  ASSERT_EQ(fila(ana), kEventos);
  falso().perderConfirmacoes = 1;
  const qsizetype confirmacoes = falso().confirmacoes.size();
  // Pauses from the start of the test are dropped, so the check at the end covers only this batch
  // and what follows it.
  pausas.clear();
  falso().soltarFila();
  ASSERT_TRUE(QTest::qWaitFor([&] { return fila(ana) == 0; }, 120000));
  ASSERT_EQ(falso().confirmacoes.size(), confirmacoes + 2);
  // Both confirmations list all 10,000 ids: the batch is confirmed as a whole, and after the loss
  // it comes back as a whole.
  for (qsizetype i = confirmacoes; i < falso().confirmacoes.size(); ++i)
    EXPECT_EQ(falso().confirmacoes[i].value(QStringLiteral("ids")).toArray().size(), kEventos);
  EXPECT_EQ(estado->naoLidas, kEventos);
  const QList<ConversaMsg> conversas = rodar(banco()->conversas({kZap}));
  EXPECT_EQ(conversas.size(), kClientes);
  for (const ConversaMsg &c : conversas) EXPECT_EQ(c.naoLidas, kEventos / kClientes) << c.conversaId.toStdString();
  // The limit of 1000 is far above the 100 expected, so duplicates would show instead of being cut
  // off.
  const QList<MensagemMsg> ultimas = rodar(banco()->mensagens(kZap, cliente(kEventos - 1), 1000));
  ASSERT_EQ(ultimas.size(), kEventos / kClientes);
  EXPECT_TRUE(std::any_of(ultimas.begin(), ultimas.end(),
                          [](const MensagemMsg &m) { return m.texto == QStringLiteral("Pedido número %1").arg(kEventos - 1); }));
  // Events that come a second time are not failures and leave no counter behind.
  EXPECT_TRUE(estado->falhasPorEvento.isEmpty());

  // The loop goes on.
  falso().injetar(ana, msgJson(kZap, cliente(0), QStringLiteral("wamid.depois"), QStringLiteral("Mais um")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado->naoLidas == kEventos + 1 && fila(ana) == 0; }, 10000));
  EXPECT_FALSE(pausas.isEmpty());
  // 250 ms is the pause between good polls. A failure would have left 2000 or 15000 in the list,
  // so the lost confirmation did not count as one.
  for (const qint64 p : std::as_const(pausas)) EXPECT_EQ(p, 250);
}
