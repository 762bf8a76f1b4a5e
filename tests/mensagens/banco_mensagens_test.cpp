/*
 * Exercises the encrypted message store through its public calls and, where the stored form
 * matters, through the sqlite3 command line tool and a peer implementation. Each test gets an
 * in-memory vault, a settings store over it and an open database for the user "u-ana". A message
 * passed to gravarMensagem also updates its conversation's preview, unread count and last incoming
 * entry, which the tests read back. Open databases are shared across the process, so a test that
 * wants a real reopening must drop its handle and call fechar first.
 */
#include "core/ferramentas/canal_executor_crypto.h"
#include "data/base/erros.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "mensagens/banco_mensagens.h"
#include "par_mensagens.h"
#include "pendente.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Two messaging accounts kept in the same user's database, used to show that rows, counts and
// deletions do not cross from one to the other.
const QString kConta = QStringLiteral("whatsapp:100");
const QString kOutra = QStringLiteral("whatsapp:200");

// Builds an incoming message. Tests change the fields that make it a note, an echo or an outgoing
// one. Both conversation and account have defaults, so calls that differ only in id and time share
// one conversation.
MensagemMsg msg(const QString &id, qint64 ts, const QString &texto, const QString &conversa = QStringLiteral("5511999"),
                const QString &conta = kConta) {
  MensagemMsg m;
  m.contaId = conta;
  m.conversaId = conversa;
  m.id = id;
  m.ts = ts;
  m.texto = texto;
  m.origem = QStringLiteral("webhook");
  return m;
}

} // namespace

class BancoDasMensagens : public ComPastas {
protected:
  // The order matters: the base creates the folders that the store needs, and the store must be
  // initialised before a database is opened over it.
  void SetUp() override {
    ComPastas::SetUp();
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    banco = abrir(QStringLiteral("u-ana"));
  }
  // The handle is dropped before fechar() closes the shared databases, and both come before the
  // base clears up, so no file is still open by then.
  void TearDown() override {
    banco.reset();
    rodar(BancoMensagens::fechar());
    ComPastas::TearDown();
  }
  std::shared_ptr<BancoMensagens> abrir(const QString &conta) {
    return rodar(BancoMensagens::de(LugarDoBanco{suporte(QStringLiteral("mensagens")), {store.get()}}, conta));
  }
  // Dereferences the result without a check, so it may be called only for a conversation the test
  // has already stored.
  ConversaMsg conversa(const QString &id = QStringLiteral("5511999"), const QString &conta = kConta) {
    return *rodar(banco->conversa(conta, id));
  }
  // Shared with the store and kept by the fixture, so a test can read the stored keys, erase them
  // or make reads fail.
  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::shared_ptr<BancoMensagens> banco;
  const QSet<QString> contas{kConta, kOutra};
};

TEST_F(BancoDasMensagens, UmaMensagemGuardadaUmaVezComSuaConversa) {
  // The result says whether the message was new: true here, false for the repeat below, which
  // still refreshes the status but leaves the unread count at 1.
  EXPECT_TRUE(rodar(banco->gravarMensagem(msg("m1", 100, QStringLiteral("Oi")), QString(), QStringLiteral("Bia"))));
  // The same event again (a lost confirmation): stored once, the status refreshed.
  MensagemMsg repetida = msg("m1", 100, QStringLiteral("Oi"));
  repetida.status = QStringLiteral("delivered");
  EXPECT_FALSE(rodar(banco->gravarMensagem(repetida, QString())));
  ConversaMsg c = conversa();
  EXPECT_EQ(c.naoLidas, 1);
  EXPECT_EQ(c.nome(), QStringLiteral("Bia"));
  EXPECT_EQ(c.previa, QStringLiteral("Oi"));
  EXPECT_EQ(c.ultimaEntradaId, QStringLiteral("m1"));
  EXPECT_EQ(rodar(banco->mensagem(kConta, QStringLiteral("m1")))->status, QStringLiteral("delivered"));
  // The same id in another account is another message.
  EXPECT_TRUE(rodar(banco->gravarMensagem(msg("m1", 100, QStringLiteral("Outra"), QStringLiteral("5511999"), kOutra), {})));

  // A note starts no preview; one of the business resets unread when it is mine or an echo.
  MensagemMsg nota = msg("n1", 200, QStringLiteral("ver isso"));
  nota.interna = true;
  nota.tipo = QStringLiteral("nota");
  nota.origem = QStringLiteral("nota");
  rodar(banco->gravarMensagem(nota, {}));
  EXPECT_EQ(conversa().previa, QStringLiteral("Oi"));
  EXPECT_EQ(conversa().naoLidas, 1);
  // Sent by a colleague, not by the user given as the second argument. The preview changes and is
  // marked as ours, but "u-ana" has not read the chat, so her unread count stays at 1.
  MensagemMsg deOutro = msg("m2", 300, QStringLiteral("Resposta"));
  deOutro.minha = true;
  deOutro.origem = QStringLiteral("app");
  deOutro.porId = QStringLiteral("u-outro");
  rodar(banco->gravarMensagem(deOutro, QStringLiteral("u-ana")));
  EXPECT_EQ(conversa().naoLidas, 1);
  EXPECT_TRUE(conversa().previaMinha);
  // An echo is a message sent from the phone itself, so somebody has the conversation in front of
  // them and the count goes to zero, whoever is signed in here.
  MensagemMsg eco = msg("m3", 400, QStringLiteral("Do celular"));
  eco.minha = true;
  eco.origem = QStringLiteral("eco");
  rodar(banco->gravarMensagem(eco, {}));
  EXPECT_EQ(conversa().naoLidas, 0);
  // Brings the count back up to 1. Without it, the zero expected after the user's own message
  // would prove nothing.
  rodar(banco->gravarMensagem(msg("m4", 500, QStringLiteral("E aí?")), {}));
  MensagemMsg minha = msg("m5", 600, QStringLiteral("Oi de novo"));
  minha.minha = true;
  minha.origem = QStringLiteral("app");
  minha.porId = QStringLiteral("u-ana");
  rodar(banco->gravarMensagem(minha, QStringLiteral("u-ana")));
  EXPECT_EQ(conversa().naoLidas, 0);
  // Not counted while the conversation is open.
  rodar(banco->gravarMensagem(msg("m6", 700, QStringLiteral("Aberta")), {}, {}, false));
  EXPECT_EQ(conversa().naoLidas, 0);
  // Leaving a message out of the unread count does not leave it out of the conversation: the last
  // incoming entry still moves to it.
  EXPECT_EQ(conversa().ultimaEntradaId, QStringLiteral("m6"));
  // Without an id or a conversation nothing is stored.
  EXPECT_FALSE(rodar(banco->gravarMensagem(msg("", 1, QStringLiteral("x")), {})));
  EXPECT_FALSE(rodar(banco->gravarMensagem(msg("m9", 1, QStringLiteral("x"), QString()), {})));
}

// Delivery confirmations can arrive late or out of order, so a status only moves forward.
// "delivered" after "read" is ignored, and so is "sent" on a repeated message; "failed" is
// accepted even after "read" and stores its code.
TEST_F(BancoDasMensagens, OsEstadosDeEntregaEAsReacoes) {
  rodar(banco->gravarMensagem(msg("m1", 100, QStringLiteral("Oi")), {}));
  const auto status = [&] { return rodar(banco->mensagem(kConta, QStringLiteral("m1")))->status; };
  rodar(banco->atualizarStatus(kConta, QStringLiteral("m1"), QStringLiteral("read"), {}));
  rodar(banco->atualizarStatus(kConta, QStringLiteral("m1"), QStringLiteral("delivered"), {}));
  EXPECT_EQ(status(), QStringLiteral("read"));
  MensagemMsg repetida = msg("m1", 100, QStringLiteral("Oi"));
  repetida.status = QStringLiteral("sent");
  rodar(banco->gravarMensagem(repetida, {}));
  EXPECT_EQ(status(), QStringLiteral("read"));
  rodar(banco->atualizarStatus(kConta, QStringLiteral("m1"), QStringLiteral("failed"), QStringLiteral("131047")));
  EXPECT_EQ(status(), QStringLiteral("failed"));
  EXPECT_EQ(rodar(banco->mensagem(kConta, QStringLiteral("m1")))->erro, QStringLiteral("131047"));
  rodar(banco->reagir(kConta, QStringLiteral("m1"), QStringLiteral("👍")));
  EXPECT_EQ(rodar(banco->mensagem(kConta, QStringLiteral("m1")))->reacao, QStringLiteral("👍"));
  // Setting a reaction must leave the text of the same message as it was.
  EXPECT_EQ(rodar(banco->mensagem(kConta, QStringLiteral("m1")))->texto, QStringLiteral("Oi"));
  // A reaction to a message that is not stored is ignored; the test passes as long as nothing is
  // thrown.
  rodar(banco->reagir(kConta, QStringLiteral("nenhuma"), QStringLiteral("👍")));
}

TEST_F(BancoDasMensagens, ListasPaginasBuscaEContagem) {
  // a1 to a5 get the times 101 to 105, which the page and period limits below are computed from.
  for (int i = 1; i <= 5; ++i) rodar(banco->gravarMensagem(msg(QStringLiteral("a%1").arg(i), 100 + i, QStringLiteral("pedido %1").arg(i)), {}));
  rodar(banco->gravarMensagem(msg("b1", 150, QStringLiteral("boleto"), QStringLiteral("5521888")), {}));
  rodar(banco->gravarMensagem(msg("c1", 160, QStringLiteral("pedido outra conta"), QStringLiteral("1"), kOutra), {}));
  rodar(banco->nomeDaAgenda(kConta, QStringLiteral("5521888"), QStringLiteral("Carlos Pereira")));
  // Named only: not listed until a message or an open.
  rodar(banco->nomeDaAgenda(kConta, QStringLiteral("5531777"), QStringLiteral("Dani")));
  const QList<ConversaMsg> lista = rodar(banco->conversas({kConta}));
  ASSERT_EQ(lista.size(), 2);
  // Newest first: this conversation's last message is at 150, the other one's at 105.
  EXPECT_EQ(lista[0].conversaId, QStringLiteral("5521888"));
  EXPECT_EQ(lista[0].nome(), QStringLiteral("Carlos Pereira"));
  EXPECT_EQ(lista[0].iniciais(), QStringLiteral("CP"));
  EXPECT_EQ(rodar(banco->abrirConversa(kConta, QStringLiteral("5531777"))).nomeAgenda, QStringLiteral("Dani"));
  EXPECT_EQ(rodar(banco->conversas({kConta})).size(), 3);

  // A page takes the newest rows but returns them oldest first, ready to be shown: with a size of
  // 2, a4 and then a5.
  const QList<MensagemMsg> ultimas = rodar(banco->mensagens(kConta, QStringLiteral("5511999"), 2));
  ASSERT_EQ(ultimas.size(), 2);
  EXPECT_EQ(ultimas[0].id, QStringLiteral("a4"));
  EXPECT_EQ(ultimas[1].id, QStringLiteral("a5"));
  // The time limit is exclusive. a4 is at 104 and is left out, so the two rows before it are a2
  // and a3.
  const QList<MensagemMsg> antes = rodar(banco->mensagens(kConta, QStringLiteral("5511999"), 2, 104));
  ASSERT_EQ(antes.size(), 2);
  EXPECT_EQ(antes[0].id, QStringLiteral("a2"));

  // The query is trimmed and matched without regard to case. Only the accounts given are searched,
  // so the sixth "pedido", in the other account, is not found.
  const QList<AchadoMsg> achados = rodar(banco->buscar(QStringLiteral("  PEDIDO "), {kConta}));
  ASSERT_EQ(achados.size(), 5);
  EXPECT_EQ(achados[0].mensagem->id, QStringLiteral("a5"));
  const QList<AchadoMsg> porNome = rodar(banco->buscar(QStringLiteral("carlos"), {kConta}));
  ASSERT_EQ(porNome.size(), 1);
  // A match on the contact's name gives a find without a message, so callers must check before
  // they open it.
  EXPECT_FALSE(porNome[0].mensagem);
  // A query of blanks finds nothing; it must not match every row.
  EXPECT_TRUE(rodar(banco->buscar(QStringLiteral("   "), contas)).isEmpty());
  EXPECT_EQ(rodar(banco->buscar(QStringLiteral("pedido"), contas, 3)).size(), 3);

  // Five from 5511999 and one from 5521888 make 6, and the other account adds one for 7. Clearing
  // the first conversation leaves 1.
  EXPECT_EQ(rodar(banco->naoLidas({kConta})), 6);
  EXPECT_EQ(rodar(banco->naoLidas(contas)), 7);
  rodar(banco->zerarNaoLidas(kConta, QStringLiteral("5511999")));
  EXPECT_EQ(rodar(banco->naoLidas({kConta})), 1);
  EXPECT_EQ(rodar(banco->contasGuardadas()), contas);

  // A day bounded at its end; the limit says it cut.
  const PeriodoMsg dia = rodar(banco->doPeriodo(102, 105, contas));
  // The start is included and the end is not: 102, 103 and 104 are in, 105 is out.
  EXPECT_EQ(dia.mensagens.size(), 3);
  EXPECT_FALSE(dia.cortado);
  // Seven messages fall in this range and the limit is 2, so the result must say that it was cut.
  EXPECT_TRUE(rodar(banco->doPeriodo(100, 200, contas, 2)).cortado);
  // The start is included here as well: b1, at exactly 150, is the one message returned.
  EXPECT_EQ(rodar(banco->desde(150, {kConta})).size(), 1);

  // Removes one account's messages and conversations; the other account in the same file stays.
  rodar(banco->apagarConta(kConta));
  EXPECT_EQ(rodar(banco->contasGuardadas()), QSet<QString>{kOutra});
  EXPECT_TRUE(rodar(banco->mensagens(kConta, QStringLiteral("5511999"), 10)).isEmpty());
}

TEST_F(BancoDasMensagens, ListadasSemTextosEAbertasNaOrdemPedida) {
  rodar(banco->gravarMensagem(msg("a1", 100, QStringLiteral("pedido")), {}, QStringLiteral("Bia")));
  rodar(banco->gravarMensagem(msg("b1", 150, QStringLiteral("boleto"), QStringLiteral("5521888")), {}, QStringLiteral("Caio")));
  rodar(banco->gravarMensagem(msg("c1", 160, QStringLiteral("outra"), QStringLiteral("1"), kOutra), {}));
  rodar(banco->gravarMensagem(msg("d1", 120, QStringLiteral("oi"), QStringLiteral("5531777")), {}, QStringLiteral("Dani")));
  // The same rows and plain columns as the opened list, in its order.
  const QList<ConversaMsg> cheias = rodar(banco->conversas({kConta}));
  const QList<ListadaMsg> listadas = rodar(banco->listadas({kConta}));
  ASSERT_EQ(listadas.size(), cheias.size());
  // The light list must match the full one row by row, because a screen can show its order first
  // and open the texts later.
  for (qsizetype i = 0; i < cheias.size(); ++i) {
    EXPECT_EQ(listadas[i].contaId, cheias[i].contaId);
    EXPECT_EQ(listadas[i].conversaId, cheias[i].conversaId);
    EXPECT_EQ(listadas[i].ultimoEm, cheias[i].ultimoEm);
    EXPECT_EQ(listadas[i].naoLidas, cheias[i].naoLidas);
  }
  EXPECT_EQ(rodar(banco->listadas(contas)).size(), 4);
  // The first page alone: the newest rows, another account's counted.
  const QList<ListadaMsg> topo = rodar(banco->listadas({kConta}, 2));
  // The newest two across both accounts are c1 at 160, from the other account, and b1 at 150. The
  // limit is applied before the account filter, so one row is left for this account.
  ASSERT_EQ(topo.size(), 1);
  EXPECT_EQ(topo[0].conversaId, listadas[0].conversaId);
  EXPECT_EQ(rodar(banco->listadas(contas, 3)).size(), 3);

  // A draft writes the texts again: only that row's fingerprint moves.
  rodar(banco->guardarRascunho(kConta, QStringLiteral("5531777"), QStringLiteral("vou ver")));
  const QList<ListadaMsg> depois = rodar(banco->listadas({kConta}));
  ASSERT_EQ(depois.size(), listadas.size());
  // Rows are compared by position, so this also needs the draft to leave the order alone. The
  // fingerprint must stay equal in each row but 5531777, where it must differ; a reader can then
  // tell which rows to open again.
  for (qsizetype i = 0; i < depois.size(); ++i)
    EXPECT_EQ(depois[i].selo == listadas[i].selo, depois[i].conversaId != u"5531777") << i;

  // Opened in the order asked; one not stored is left out.
  const QList<ConversaMsg> abertas = rodar(banco->abrir({{kConta, QStringLiteral("5531777")},
                                                         {kConta, QStringLiteral("nao-existe")},
                                                         {kOutra, QStringLiteral("1")},
                                                         {kConta, QStringLiteral("5511999")}}));
  // Four were asked for and one does not exist. No gap is left in its place, so callers must match
  // results by their ids and not by position.
  ASSERT_EQ(abertas.size(), 3);
  EXPECT_EQ(abertas[0].nome(), QStringLiteral("Dani"));
  EXPECT_EQ(abertas[0].rascunho, QStringLiteral("vou ver"));
  EXPECT_EQ(abertas[1].contaId, kOutra);
  EXPECT_EQ(abertas[1].previa, QStringLiteral("outra"));
  EXPECT_EQ(abertas[2].nome(), QStringLiteral("Bia"));
  EXPECT_EQ(abertas[2].previa, QStringLiteral("pedido"));
}

TEST_F(BancoDasMensagens, AJanelaDoServidorSoAvancaEORascunhoFica) {
  rodar(banco->gravarMensagem(msg("m1", 1000, QStringLiteral("Oi")), {}));
  // 500 is older than the stored 1000 and is ignored; 2000 below is newer and is taken.
  rodar(banco->janelaDoServidor(kConta, QStringLiteral("5511999"), 500));
  EXPECT_EQ(conversa().ultimaEntradaEm, 1000);
  rodar(banco->janelaDoServidor(kConta, QStringLiteral("5511999"), 2000));
  EXPECT_EQ(conversa().ultimaEntradaEm, 2000);
  rodar(banco->janelaDoServidor(kConta, QStringLiteral("não existe"), 2000));
  // A window reported for an unknown conversation must not create a row for it.
  EXPECT_FALSE(rodar(banco->conversa(kConta, QStringLiteral("não existe"))));
  rodar(banco->guardarRascunho(kConta, QStringLiteral("5511999"), QStringLiteral("Já te respondo")));
  EXPECT_EQ(conversa().rascunho, QStringLiteral("Já te respondo"));
  // A draft is kept beside the preview and does not replace it.
  EXPECT_EQ(conversa().previa, QStringLiteral("Oi"));
}

TEST_F(BancoDasMensagens, OArquivoGuardaTudoSeladoECadaContaOSeu) {
  const QString segredo = QStringLiteral("senha do cofre 4471");
  MensagemMsg m = msg("m1", 100, segredo);
  m.midiaNome = QStringLiteral("contrato-secreto.pdf");
  rodar(banco->gravarMensagem(m, {}, QStringLiteral("Beatriz Sigilosa")));
  rodar(banco->guardarRascunho(kConta, QStringLiteral("5511999"), QStringLiteral("rascunho confidencial")));
  const QString arquivo = banco->caminho();
  EXPECT_TRUE(arquivo.endsWith(BancoMensagens::radical(QStringLiteral("u-ana")) + QStringLiteral(".db")));
  EXPECT_EQ(BancoMensagens::radical(QStringLiteral("u-ana")).size(), 24);
  // Reads the file from outside the store, as any other program would. This needs the sqlite3 tool
  // to be installed on the machine.
  QProcess sq;
  sq.start(QStringLiteral("sqlite3"), {arquivo, QStringLiteral(".dump")});
  ASSERT_TRUE(sq.waitForFinished(30000));
  const QString dump = QString::fromUtf8(sq.readAllStandardOutput());
  // Ids are stored in the clear. Finding one shows that the dump really holds the rows; with an
  // empty dump the checks for absent text below would pass for nothing.
  ASSERT_TRUE(dump.contains(QStringLiteral("5511999")));
  for (const QString &claro : {segredo, QStringLiteral("Beatriz"), QStringLiteral("contrato"), QStringLiteral("confidencial")})
    EXPECT_FALSE(dump.contains(claro)) << claro.toStdString();

  // The peer opens a row's dados_c with the vault's store key.
  sq.start(QStringLiteral("sqlite3"), {arquivo, QStringLiteral("SELECT dados_c FROM mensagens WHERE id = 'm1'")});
  ASSERT_TRUE(sq.waitForFinished(30000));
  const QString dados = QString::fromUtf8(sq.readAllStandardOutput()).trimmed();
  // The key sits in the vault under a name derived from the user's file stem, so each user's
  // database has a key entry of its own.
  const QString chave = cofre->entradas.at(BancoMensagens::_chaveDa(BancoMensagens::radical(QStringLiteral("u-ana"))));
  const Json r = peloPar(Json::array({Json{{"op", "abrir_local"}, {"chave", json::u8(chave)}, {"selado", json::u8(dados)}}}));
  ASSERT_EQ(r.size(), 1u);
  // What is sealed is a JSON object with the message's private fields, not the bare text.
  EXPECT_EQ(json::ler(r[0].get<std::string>()).value()["texto"], json::u8(segredo));

  // Another account: its own file; back to the first: its rows.
  banco = abrir(QStringLiteral("u-bia"));
  EXPECT_NE(banco->caminho(), arquivo);
  EXPECT_TRUE(rodar(banco->conversas(contas)).isEmpty());
  banco = abrir(QStringLiteral("u-ana"));
  EXPECT_EQ(rodar(banco->conversas(contas)).size(), 1);

  // A store key lost from the vault: the rows read as empty fields, not errors.
  banco.reset();
  rodar(BancoMensagens::fechar());
  // Done after the database is closed, so the reopening has to go back to the vault instead of
  // using a key still held in memory.
  cofre->entradas.clear();
  banco = abrir(QStringLiteral("u-ana"));
  const QList<ConversaMsg> lista = rodar(banco->conversas(contas));
  ASSERT_EQ(lista.size(), 1);
  // With the sealed name unreadable, the conversation falls back to its id with a plus sign. The
  // row itself is still listed, because the columns used for listing are in the clear.
  EXPECT_EQ(lista[0].nome(), QStringLiteral("+5511999"));
  EXPECT_EQ(rodar(banco->mensagem(kConta, QStringLiteral("m1")))->texto, QString());
}

TEST_F(BancoDasMensagens, UmaAberturaDeCadaVezECofreIndisponivelFalha) {
  banco.reset();
  rodar(BancoMensagens::fechar());
  // Two callers at once share the one open.
  const LugarDoBanco lugar{suporte(QStringLiteral("mensagens")), {store.get()}};
  // Both calls are made before either is waited for, so the second arrives while the first open is
  // still under way. Two separate connections to one file would be the result if they did not
  // share it.
  auto a = BancoMensagens::de(lugar, QStringLiteral("u-ana"));
  auto b = BancoMensagens::de(lugar, QStringLiteral("u-ana"));
  const std::shared_ptr<BancoMensagens> x = rodar(std::move(a));
  const std::shared_ptr<BancoMensagens> y = rodar(std::move(b));
  EXPECT_EQ(x.get(), y.get());
  // "u-carla" has not been opened before, so her key must come from the vault. A refused read has
  // to raise an error: taking it for a missing key could put a new key over one that still exists.
  cofre->recusarLeituras = true;
  EXPECT_THROW(rodar(BancoMensagens::de(lugar, QStringLiteral("u-carla"))), ErroDeEstado);
}

// A store made before the index of the newest conversations gets it once
// reopened, keeps its rows, and the newest are read off the index.
TEST_F(BancoDasMensagens, UmArquivoAntigoGanhaOIndiceDasRecentes) {
  rodar(banco->gravarMensagem(msg("m1", 100, QStringLiteral("Oi")), {}, QStringLiteral("Bia")));
  const QString arquivo = banco->caminho();
  banco.reset();
  rodar(BancoMensagens::fechar());
  // Runs a statement on the file from outside and returns its trimmed output. The database is
  // closed before each use, so the tool neither meets a lock nor misses pending writes.
  const auto sql = [&](const QString &comando) {
    QProcess sq;
    sq.start(QStringLiteral("sqlite3"), {arquivo, comando});
    EXPECT_TRUE(sq.waitForFinished(30000));
    return QString::fromUtf8(sq.readAllStandardOutput()).trimmed();
  };
  // Makes the file look like one from before the index: the index is dropped and the version set
  // to 1.
  sql(QStringLiteral("DROP INDEX conversas_recentes; PRAGMA user_version = 1;"));
  ASSERT_EQ(sql(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'conversas_recentes'")), QStringLiteral("0"));
  banco = abrir(QStringLiteral("u-ana"));
  rodar(banco->gravarMensagem(msg("m2", 200, QStringLiteral("Olá"), QStringLiteral("5511888")), {}, QStringLiteral("Caio")));
  const QList<ConversaMsg> recentes = rodar(banco->conversas(contas, 6));
  ASSERT_EQ(recentes.size(), 2);
  EXPECT_EQ(recentes[0].conversaId, QStringLiteral("5511888"));
  banco.reset();
  rodar(BancoMensagens::fechar());
  // The version is still 1 after the reopening, so the index is added without raising the number.
  // Code that depends on the index must not judge its presence by the version.
  EXPECT_EQ(sql(QStringLiteral("PRAGMA user_version")), QStringLiteral("1"));
  // The plan text names the index it uses. Its appearance shows that the newest conversations are
  // read in index order, with no scan and sort of the whole table.
  EXPECT_TRUE(sql(QStringLiteral("EXPLAIN QUERY PLAN SELECT conta_id FROM conversas WHERE ultimo_em > 0 ORDER BY ultimo_em DESC"))
                  .contains(QStringLiteral("conversas_recentes")));
}
