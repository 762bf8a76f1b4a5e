// Conversations from other tools' histories stored in a real database: what
// a second import writes, what the person changed surviving a re-import,
// and the pass at start-up.
#include "com_estado.h"

#include "data/base/texto.h"
#include "support/historicos_reais.h"

#include <QDir>
#include <QFile>

#include <algorithm>

using Importacoes = ComEstado;

namespace {

// Builds a source conversation in memory, so the path serves as an identity and need not exist on
// disk. The fixed modification time is the base for the timestamps the tests check.
ConversaDeFora deFora(const QString &arquivo, const QString &sessao, QList<QPair<QString, QString>> mensagens,
                      const QString &titulo = QStringLiteral("Título")) {
  ConversaDeFora c;
  c.fonte = QStringLiteral("claude-code");
  c.rotulo = QStringLiteral("Claude Code");
  c.titulo = titulo;
  c.arquivo = arquivo;
  c.chave = sessao;
  c.modificadaEm = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
  c.mensagens = std::move(mensagens);
  return c;
}

const QString u = QStringLiteral("user"), a = QStringLiteral("assistant");

// Truncates, so a test that extends a history has to write the earlier lines again. A failed
// ASSERT_TRUE leaves this helper but not the test that called it.
void escrever(const QString &caminho, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

} // namespace

TEST_F(Importacoes, SegundaImportacaoNaoDuplicaESoGravaOQueMudou) {
  AppState &e = criar();
  rodar(e.saveProvider(perfil(QStringLiteral("p1"), QStringLiteral("m1"))));
  const QList<ConversaDeFora> tres{
      deFora(QStringLiteral("/h/a.jsonl"), QStringLiteral("s1"), {{u, QStringLiteral("oi")}, {a, QStringLiteral("olá")}}),
      deFora(QStringLiteral("/h/b.jsonl"), QStringLiteral("s2"), {{u, QStringLiteral("b")}}),
      deFora(QStringLiteral("/h/c.jsonl"), QStringLiteral("s3"), {{u, QStringLiteral("c")}}),
  };
  EXPECT_FALSE(rodar(e.conversaJaImportada(tres[0])));
  QList<std::pair<int, int>> progresso;
  AppState::OpcoesDeImportacao o;
  o.progresso = [&](int feitas, int total) { progresso.append({feitas, total}); };
  // The result counts conversations written, not conversations offered: 1 here, then 2 of the 3
  // because s1 is already stored unchanged, then 0 when nothing differs.
  EXPECT_EQ(rodar(e.importarVarias(tres.mid(0, 1), o)), 1);
  EXPECT_EQ(progresso, (QList<std::pair<int, int>>{{1, 1}}));
  EXPECT_TRUE(rodar(e.conversaJaImportada(tres[0])));
  EXPECT_EQ(rodar(e.importarVarias(tres)), 2);
  EXPECT_EQ(rodar(e.importarVarias(tres)), 0);

  const QString id = Importador::idLocal(tres[0]);
  const auto c = rodar(db->getConversation(id));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->title, QStringLiteral("Título"));
  EXPECT_EQ(c->projeto, QStringLiteral("Claude Code"));
  EXPECT_EQ(c->providerId, QStringLiteral("p1"));
  EXPECT_EQ(c->model, QStringLiteral("m1"));
  // An imported conversation starts out local to this device and is not marked for syncing with
  // the account.
  EXPECT_FALSE(c->sincroniza);
  EXPECT_EQ(c->createdAt, 1'700'000'000'000);
  const QList<Message> ms = rodar(db->listMessages(id));
  ASSERT_EQ(ms.size(), 2);
  // Message ids are the conversation id plus the position in the source, so a later import can
  // match its own rows and tell them from messages the person wrote.
  EXPECT_EQ(ms[0].id, id + QStringLiteral(":0"));
  EXPECT_EQ(ms[1].id, id + QStringLiteral(":1"));
  EXPECT_EQ(ms[1].role, a);
  EXPECT_EQ(ms[1].text(), QStringLiteral("olá"));
  // The position is added to the file's time in milliseconds: message 1 gets 1'700'000'000'000 +
  // 1, which gives messages from one file distinct, ascending times.
  EXPECT_EQ(ms[1].createdAt, 1'700'000'000'001);
  EXPECT_EQ(ms[1].status, QStringLiteral("completed"));
  EXPECT_TRUE(store->pastas().contains(QStringLiteral("Claude Code")));
  // The sync switch was never turned on in this test, so importing must not register the source
  // for the start-up pass.
  EXPECT_TRUE(store->fontesDeImportacaoSincronizadas().isEmpty());

  // The legacy identifier of an earlier version is found and kept.
  Conversation velha = conversa(QStringLiteral("imp-") + QString::number(texto::fnv1a(QStringLiteral("/h/v.jsonl"))));
  rodar(db->upsertConversation(velha));
  const ConversaDeFora legada = deFora(QStringLiteral("/h/v.jsonl"), QStringLiteral("s9"), {{u, QStringLiteral("v")}});
  // The older id is built from a hash of the file path alone, so it is found even though the
  // session key s9 played no part in it.
  EXPECT_EQ(rodar(e._idDaImportacaoExistente(legada)), velha.id);
  EXPECT_TRUE(rodar(e.importarConversa(legada)));
  EXPECT_EQ(rodar(db->listMessages(velha.id)).size(), 1);
  // The message went under the old id, and no second conversation may appear under the id the
  // importer would give today.
  EXPECT_FALSE(rodar(db->getConversation(Importador::idLocal(legada))));
}

TEST_F(Importacoes, ReimportarGuardaOQueAPessoaMudouEAcrescentou) {
  AppState &e = criar();
  ConversaDeFora c =
      deFora(QStringLiteral("/h/a.jsonl"), QStringLiteral("s1"), {{u, QStringLiteral("oi")}, {a, QStringLiteral("olá")}});
  ASSERT_TRUE(rodar(e.importarConversa(c)));
  const QString id = Importador::idLocal(c);
  // Title, pin and folder are the fields a person can change on an imported conversation; each is
  // set to something the import would not produce, so an overwrite would show.
  Conversation mudada = *rodar(db->getConversation(id));
  mudada.title = QStringLiteral("Meu nome");
  mudada.pinned = true;
  mudada.projeto = QStringLiteral("Minha pasta");
  rodar(db->upsertConversation(mudada));
  Message minha;
  minha.id = QStringLiteral("minha-1");
  minha.conversationId = id;
  minha.role = u;
  minha.parts = {ContentPart::text(QStringLiteral("continuei aqui"))};
  minha.createdAt = 1'700'000'100'000;
  minha.updatedAt = minha.createdAt;
  rodar(db->upsertMessage(minha));

  // The stored row differs from the source by now, but the source itself has not changed, so there
  // is nothing to import.
  EXPECT_FALSE(rodar(e.importarConversa(c)));
  // The source grows by one message, padded with spaces that the import must trim, and also
  // changes its title and modification time.
  c.mensagens.append({u, QStringLiteral("  mais uma  ")});
  c.titulo = QStringLiteral("Outro título");
  c.modificadaEm = QDateTime::fromMSecsSinceEpoch(1'700'000'200'000);
  EXPECT_TRUE(rodar(e.importarConversa(c)));

  const Conversation depois = *rodar(db->getConversation(id));
  EXPECT_EQ(depois.title, QStringLiteral("Meu nome"));
  EXPECT_TRUE(depois.pinned);
  EXPECT_EQ(depois.projeto, QStringLiteral("Minha pasta"));
  // The time follows the source even though the title, pin and folder keep the person's values.
  EXPECT_EQ(depois.updatedAt, 1'700'000'200'000);
  const QList<Message> ms = rodar(db->listMessages(id));
  QStringList ids, textos;
  for (const Message &m : ms) {
    ids << m.id;
    textos << m.text();
  }
  // The person's message is stamped 100 s after the first file time and the grown file 200 s after
  // it, so the new message :2 belongs after minha-1 while :0 and :1 stay before it.
  EXPECT_EQ(ids, (QStringList{id + QStringLiteral(":0"), id + QStringLiteral(":1"), QStringLiteral("minha-1"),
                              id + QStringLiteral(":2")}));
  EXPECT_EQ(textos.last(), QStringLiteral("mais uma"));
  EXPECT_EQ(ms[2], minha);

  // A file that shrank loses only its own messages.
  c.mensagens = c.mensagens.mid(0, 1);
  // The modification time is the same as in the previous import, so the shorter message list alone
  // must count as a change. Messages :1 and :2 go, while minha-1 stays because its id is not one
  // the import made.
  EXPECT_TRUE(rodar(e.importarConversa(c)));
  ids.clear();
  for (const Message &m : rodar(db->listMessages(id))) ids << m.id;
  EXPECT_EQ(ids, (QStringList{id + QStringLiteral(":0"), QStringLiteral("minha-1")}));
}

// The person writes into the conversation at every point of a re-import's
// run: the import's reads and writes never carry that message away.
TEST_F(Importacoes, ReimportarNaoLevaOQueAPessoaEscreveDuranteAImportacao) {
  AppState &e = criar();
  ConversaDeFora c = deFora(QStringLiteral("/h/a.jsonl"), QStringLiteral("s1"), {{u, QStringLiteral("oi")}});
  ASSERT_TRUE(rodar(e.importarConversa(c)));
  const QString id = Importador::idLocal(c);
  // Each round lets the import take up to this many turns of the event loop before the person's
  // message is written, so the write lands at a different point of the run; at 0 it comes before
  // any turn made here.
  for (int passos = 0; passos < 16; ++passos) {
    SCOPED_TRACE(passos);
    Message minha;
    minha.id = QStringLiteral("minha-") + QString::number(passos);
    minha.conversationId = id;
    minha.role = u;
    minha.parts = {ContentPart::text(QStringLiteral("escrevi durante"))};
    // Later than the source's time, and one millisecond apart from round to round, so the person's
    // messages keep distinct times.
    minha.createdAt = 1'800'000'000'000 + passos;
    minha.updatedAt = minha.createdAt;
    c.mensagens.append({a, QStringLiteral("resposta ") + QString::number(passos)});
    // Started but not awaited: the coroutine runs to its first suspension and goes on as the event
    // loop turns, which leaves room for the write in between.
    auto importacao = e.importarConversa(c);
    // The isReady() check matters because WaitForMoreEvents blocks, and once the import has
    // finished there may be no further event to wake it.
    for (int i = 0; i < passos && !importacao.isReady(); ++i)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    rodar(db->upsertMessage(minha));
    EXPECT_TRUE(QCoro::waitFor(std::move(importacao)));
    const QList<Message> ms = rodar(db->listMessages(id));
    EXPECT_TRUE(std::any_of(ms.begin(), ms.end(), [&](const Message &m) { return m.id == minha.id; }));
    // Counts every round's messages, so a loss or a duplicate from an earlier round shows as well.
    // At passos 0 the source has 2 messages and the person 1, which makes 3.
    EXPECT_EQ(ms.size(), c.mensagens.size() + passos + 1);
  }
}

TEST_F(Importacoes, PassagemDoArranqueRelêAsFontesRegistradas) {
  const QString casa = home(QStringLiteral("outra"));
  const Importador imp(casa, casa + QStringLiteral("/dados"));
  const QString arquivo = casa + QStringLiteral("/.claude/projects/p/s.jsonl");
  escrever(arquivo, "{\"type\":\"user\",\"sessionId\":\"s\",\"message\":{\"content\":\"primeira\"}}\n");
  AppState &e = criar();
  int recargas = 0;
  // Counts list reloads, to show that the pass asks for one when it wrote something and for none
  // when it did not.
  e.vizinhos.conta.refreshConversations = [&]() -> QCoro::Task<void> {
    ++recargas;
    co_return;
  };
  // Off, or on with no source registered: nothing is read.
  EXPECT_EQ(rodar(e.sincronizarImportacoesExternas(&imp)), 0);
  // Must be on before the import below, since importing registers its source while the switch is
  // on.
  rodar(store->setSincronizarImportacoes(true));
  EXPECT_EQ(rodar(e.sincronizarImportacoesExternas(&imp)), 0);
  const QList<ConversaDeFora> lidas = rodar(imp.ler(QStringLiteral("claude-code")));
  ASSERT_EQ(lidas.size(), 1);
  EXPECT_EQ(rodar(e.importarVarias(lidas)), 1);
  EXPECT_EQ(store->fontesDeImportacaoSincronizadas(), QSet<QString>{QStringLiteral("claude-code")});
  // Discards any reloads caused by the import itself, so that the counts below belong to the pass
  // alone.
  recargas = 0;

  escrever(arquivo, "{\"type\":\"user\",\"sessionId\":\"s\",\"message\":{\"content\":\"primeira\"}}\n"
                    "{\"type\":\"assistant\",\"sessionId\":\"s\",\"message\":{\"content\":\"resposta nova\"}}\n");
  // One conversation was updated, however many messages it gained; the source is read again from
  // disk, not from the list read earlier.
  EXPECT_EQ(rodar(e.sincronizarImportacoesExternas(&imp)), 1);
  EXPECT_EQ(recargas, 1);
  const QList<Message> ms = rodar(db->listMessages(Importador::idLocal(lidas[0])));
  ASSERT_EQ(ms.size(), 2);
  EXPECT_EQ(ms[1].text(), QStringLiteral("resposta nova"));
  EXPECT_EQ(rodar(e.sincronizarImportacoesExternas(&imp)), 0);
  EXPECT_EQ(recargas, 1);

  // Turning the switch off keeps the list but stops the pass.
  rodar(store->setSincronizarImportacoes(false));
  // The registered sources survive, so turning the switch on again would not need a new import to
  // know them.
  EXPECT_EQ(store->fontesDeImportacaoSincronizadas().size(), 1);
  EXPECT_EQ(rodar(e.sincronizarImportacoesExternas(&imp)), 0);
}

// Claude Code, OpenAI Codex and Gemini CLI themselves write their histories
// in the test's home against the model stand-in; they are imported with
// their roles, titles and texts, and when each tool goes on with its
// session, the pass of the next start brings the new turn in beside what
// the person wrote meanwhile.
TEST_F(Importacoes, HistoricosDasFerramentasDeVerdadeEntramEVoltamAtualizados) {
  const QString casa = home(QStringLiteral("ferramentas"));
  HistoricosReais clis(aoLadoDoTeste(VEXORA_CLIS), casa);
  ASSERT_TRUE(clis.instaladas()) << "run scripts/setup to install the tools of tools/clis/npm";
  struct Caso {
    QString fonte, pergunta, resposta, segunda, resposta2;
  };
  const QList<Caso> casos{
      {QStringLiteral("claude-code"), QStringLiteral("Como rodo o build?"), QStringLiteral("Use cmake --build."),
       QStringLiteral("E os testes?"), QStringLiteral("Rode o ctest.")},
      {QStringLiteral("codex"), QStringLiteral("Liste os arquivos, por favor"), QStringLiteral("Há três arquivos."),
       QStringLiteral("Qual é o maior?"), QStringLiteral("O README.")},
      {QStringLiteral("gemini-cli"), QStringLiteral("Quanto é 2 + 2?"), QStringLiteral("São 4."),
       QStringLiteral("E 3 + 3?"), QStringLiteral("São 6.")},
  };
  // The tools have to run before the search below, which finds a source by the history it left in
  // this home.
  for (const Caso &c : casos)
    ASSERT_TRUE(rodar(clis.turno(c.fonte, c.pergunta, c.resposta))) << c.fonte.toStdString() << ": "
                                                                     << clis.saida.toStdString();

  const Importador imp(casa, casa + QStringLiteral("/dados"));
  QStringList achadas;
  for (const FonteDeImportacao &f : rodar(imp.procurar())) achadas << f.id;
  EXPECT_EQ(achadas, (QStringList{QStringLiteral("claude-code"), QStringLiteral("codex"), QStringLiteral("gemini-cli")}));

  AppState &e = criar();
  rodar(store->setSincronizarImportacoes(true));
  QHash<QString, QString> ids;
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.fonte.toStdString());
    const QList<ConversaDeFora> lidas = rodar(imp.ler(c.fonte));
    ASSERT_EQ(lidas.size(), 1);
    // The context each tool puts first is not the person's words.
    EXPECT_EQ(lidas[0].mensagens, (QList<QPair<QString, QString>>{{u, c.pergunta}, {a, c.resposta}}));
    EXPECT_EQ(lidas[0].titulo, c.pergunta);
    EXPECT_FALSE(lidas[0].chave.isEmpty());
    EXPECT_EQ(rodar(e.importarVarias(lidas)), 1);
    EXPECT_EQ(rodar(e.importarVarias(lidas)), 0);
    // Kept for the second half, where the same session, read again after growing, must still map
    // to this conversation.
    ids.insert(c.fonte, Importador::idLocal(lidas[0]));
    const auto conversa = rodar(db->getConversation(ids[c.fonte]));
    ASSERT_TRUE(conversa);
    EXPECT_EQ(conversa->title, c.pergunta);
    EXPECT_EQ(conversa->projeto, lidas[0].rotulo);
  }
  EXPECT_EQ(store->fontesDeImportacaoSincronizadas().size(), 3);

  // The person goes on in each imported conversation; each tool goes on
  // with its own session; the program starts again.
  for (const Caso &c : casos) {
    // Written before the tool's second turn and stamped with the real clock, so it falls between
    // the first exchange and the new one in the order expected at the end.
    Message minha;
    minha.id = QStringLiteral("minha-") + c.fonte;
    minha.conversationId = ids[c.fonte];
    minha.role = u;
    minha.parts = {ContentPart::text(QStringLiteral("Anotei aqui."))};
    minha.createdAt = minha.updatedAt = QDateTime::currentMSecsSinceEpoch();
    rodar(db->upsertMessage(minha));
    ASSERT_TRUE(rodar(clis.turno(c.fonte, c.segunda, c.resposta2, true))) << c.fonte.toStdString() << ": "
                                                                          << clis.saida.toStdString();
  }
  // A second state stands for the next start. The switch and the sources are not set again, so the
  // pass has to find them in the store.
  AppState &depois = criar();
  EXPECT_EQ(rodar(depois.sincronizarImportacoesExternas(&imp)), 3);
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.fonte.toStdString());
    QStringList textos;
    for (const Message &m : rodar(db->listMessages(ids[c.fonte]))) textos << m.role + u':' + m.text();
    // The person's note stays between the two turns, and the first exchange appears once although
    // the whole history was read again.
    EXPECT_EQ(textos, (QStringList{u + u':' + c.pergunta, a + u':' + c.resposta, u + QStringLiteral(":Anotei aqui."),
                                   u + u':' + c.segunda, a + u':' + c.resposta2}));
  }
  // The note exists in the database but not in the tools' files, and it must not make a
  // conversation look changed on the next pass.
  EXPECT_EQ(rodar(depois.sincronizarImportacoesExternas(&imp)), 0);
}
