// The memory merge against the account stand-in and a real database file:
// the same fact from two devices becomes one, deletions travel both ways, a
// conflicting write is repeated once, and a failure part-way keeps what it
// wrote and the count it reached.
#include "data/banco/db.h"
#include "llm/llm_exception.h"
#include "support/rodar.h"
#include "sync/memorias_da_conta.h"
#include "tools/servico/servico_da_conta.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kConta = QStringLiteral("ana@exemplo.test");

class MesclaDeMemorias : public ::testing::Test {
protected:
  // An ASSERT that fails here returns from SetUp, and googletest then skips the test body. The
  // bodies rely on that, because db is still null at that point and local() dereferences it.
  void SetUp() override {
    ASSERT_NE(servico.ouvir(), 0);
    chave = servico.criarConta(kConta, QStringLiteral("senha-1"), QStringLiteral("Ana"));
    db = std::make_unique<Db>(pasta.path());
    // Both lambdas read the fixture's members when they are called. A test can therefore compare a
    // date with agora exactly, and the ids handed out are local-1, local-2 and so on.
    relogio.agoraMs = [this] { return agora; };
    relogio.novoId = [this] { return QStringLiteral("local-%1").arg(++ids); };
  }

  // Writes a row straight into the database without going through the merge, so a test can begin
  // from any sync state. The defaults describe a memory the account has not seen: no remote id and
  // revision 0. The small values passed as atualizada, such as 10 and 20, serve to order the rows.
  Memoria local(const QString &id, const QString &texto, const QString &estado, qint64 atualizada,
                std::optional<QString> remoto = std::nullopt, qint64 revisao = 0) {
    Memoria m;
    m.id = id;
    m.texto = texto;
    m.conta = kConta;
    m.remoteId = remoto;
    m.remoteRevision = revisao;
    m.syncState = estado;
    m.origem = QStringLiteral("você escreveu");
    m.automatica = false;
    m.createdAt = atualizada;
    m.updatedAt = atualizada;
    rodar(db->upsertMemoria(m));
    return m;
  }

  int mesclar() {
    QbSync qb(servico.baseUrl(), chave);
    return rodar(mesclarMemorias(*db, qb, kConta, relogio));
  }
  QList<Memoria> locais() { return rodar(db->listMemorias(kConta)); }
  QStringList textosDaConta() {
    QStringList r;
    for (const QJsonValue &v : servico.memorias(chave)) r << v.toObject().value(QStringLiteral("texto")).toString();
    r.sort();
    return r;
  }

  // Declared before db, and members are destroyed in reverse order, so the database object goes
  // before its folder is removed.
  QTemporaryDir pasta;
  ServicoDaConta servico;
  QString chave;
  std::unique_ptr<Db> db;
  RelogioDaMescla relogio;
  qint64 agora = 1'700'000'000'000;
  int ids = 0;
};

} // namespace

TEST_F(MesclaDeMemorias, OMesmoFatoDeDoisAparelhosViraUmSoComOTextoDeQuemLigou) {
  local(QStringLiteral("a"), QStringLiteral("Gosto de café!"), QStringLiteral("local"), 10);
  // Differs from the local text in its capital, its exclamation mark and its run of spaces, and
  // must still count as the same fact.
  const QString remoto = servico.outroAparelhoCriaMemoria(chave, QStringLiteral("gosto de   café"));
  // One change, not two: linking the pair and sending this device's wording count together.
  EXPECT_EQ(mesclar(), 1);
  EXPECT_EQ(textosDaConta(), QStringList{QStringLiteral("Gosto de café!")});
  const QList<Memoria> l = locais();
  ASSERT_EQ(l.size(), 1);
  // The local row keeps its own id and only gains the remote one. No second row is pulled in for
  // the account's copy.
  EXPECT_EQ(l[0].id, QStringLiteral("a"));
  EXPECT_EQ(l[0].remoteId, remoto);
  EXPECT_EQ(l[0].syncState, QStringLiteral("synced"));
  // Nothing left to do: a second merge changes nothing.
  EXPECT_EQ(mesclar(), 0);
  EXPECT_EQ(servico.memorias(chave).size(), 1);
}

TEST_F(MesclaDeMemorias, DuasLocaisComAMesmaChaveLigaAMaisAntigaECriaAOutra) {
  // The newer row is saved first, so picking the first one inserted would give the wrong answer.
  // The dates decide: 10 is older than 20, so "velha" gets the link.
  local(QStringLiteral("nova"), QStringLiteral("Tenho dois gatos."), QStringLiteral("local"), 20);
  local(QStringLiteral("velha"), QStringLiteral("tenho dois gatos"), QStringLiteral("local"), 10);
  const QString remoto = servico.outroAparelhoCriaMemoria(chave, QStringLiteral("Tenho dois gatos"));
  // One link and one creation. All three texts reduce to the same key, but an account memory is
  // linked to one local row only, so the other row becomes a second account memory.
  EXPECT_EQ(mesclar(), 2);
  EXPECT_EQ(servico.memorias(chave).size(), 2);
  for (const Memoria &m : locais()) {
    ASSERT_TRUE(m.remoteId.has_value());
    if (m.id == u"velha") EXPECT_EQ(*m.remoteId, remoto);
    else EXPECT_NE(*m.remoteId, remoto);
  }
}

TEST_F(MesclaDeMemorias, ApagadaNoutroAparelhoSaiDaquiOuVoltaSeMudouAqui) {
  // Both rows name remote ids that the account no longer lists. The state tells them apart:
  // "synced" means nothing was edited here, so the row goes, while "dirty" holds an edit that must
  // not be lost.
  local(QStringLiteral("limpa"), QStringLiteral("Moro em Lisboa"), QStringLiteral("synced"), 10,
        QStringLiteral("mem-sumiu-1"), 3);
  local(QStringLiteral("suja"), QStringLiteral("Trabalho com dados"), QStringLiteral("dirty"), 11,
        QStringLiteral("mem-sumiu-2"), 3);
  // An account memory whose dates are 0 takes the merge's clock.
  QJsonObject sem{{QStringLiteral("id"), QStringLiteral("mem-sem-data")},
                  {QStringLiteral("texto"), QStringLiteral("Prefiro respostas curtas")},
                  {QStringLiteral("revisao"), 4},
                  {QStringLiteral("created_at"), 0}};
  // This scripted answer takes the place of the real listing. It contains neither mem-sumiu id,
  // which the merge has to read as a deletion on another device.
  servico.roteirizar(QStringLiteral("GET /v1/qb/memories"),
                     ServicoDaConta::Resposta::de(200, QJsonDocument(QJsonObject{{QStringLiteral("data"), QJsonArray{sem}}}).toJson()));
  // One row deleted here, one created again on the account and one pulled.
  EXPECT_EQ(mesclar(), 3);
  QMap<QString, Memoria> porTexto;
  for (const Memoria &m : locais()) porTexto.insert(m.texto, m);
  EXPECT_FALSE(porTexto.contains(QStringLiteral("Moro em Lisboa")));
  ASSERT_TRUE(porTexto.contains(QStringLiteral("Trabalho com dados")));
  // The old remote id is gone, so the text returns as a new account memory with an id of its own.
  EXPECT_NE(porTexto[QStringLiteral("Trabalho com dados")].remoteId, QStringLiteral("mem-sumiu-2"));
  EXPECT_EQ(porTexto[QStringLiteral("Trabalho com dados")].syncState, QStringLiteral("synced"));
  const Memoria puxada = porTexto.value(QStringLiteral("Prefiro respostas curtas"));
  EXPECT_EQ(puxada.remoteId, QStringLiteral("mem-sem-data"));
  EXPECT_EQ(puxada.createdAt, agora);
  EXPECT_EQ(puxada.remoteRevision, 4);
  EXPECT_EQ(textosDaConta(), QStringList{QStringLiteral("Trabalho com dados")});
}

TEST_F(MesclaDeMemorias, EditadaAquiEAliORepeteComARevisaoDaContaEEsteAparelhoGanha) {
  const QString remoto = servico.outroAparelhoCriaMemoria(chave, QStringLiteral("Uso Linux"));
  // The row holds revision 1, and the edit made next on the other device leaves that number stale.
  local(QStringLiteral("a"), QStringLiteral("Uso Debian"), QStringLiteral("dirty"), 10, remoto, 1);
  ASSERT_TRUE(servico.outroAparelhoMudaMemoria(chave, remoto, QStringLiteral("Uso Fedora")));
  // Drops the requests logged so far, so that the counts below cover the merge alone.
  servico.limparPedidos();
  EXPECT_EQ(mesclar(), 1);
  EXPECT_EQ(textosDaConta(), QStringList{QStringLiteral("Uso Debian")});
  int patches = 0, conflitos = 0;
  for (const auto &p : servico.pedidos())
    if (p.metodo == "PATCH") {
      ++patches;
      // The comparison adds 1 for a 409 and 0 for another status.
      conflitos += p.status == 409;
    }
  // The first PATCH carries the stale revision and is refused. The second carries the account's
  // revision and goes through, and there is no third.
  EXPECT_EQ(patches, 2);
  EXPECT_EQ(conflitos, 1);
}

TEST_F(MesclaDeMemorias, FalhaNoMeioGuardaOQueEscreveuEAContagem) {
  // The first pass deletes a clean memory gone from the account; the second
  // pass's write then fails.
  local(QStringLiteral("limpa"), QStringLiteral("Moro em Lisboa"), QStringLiteral("synced"), 10,
        QStringLiteral("mem-sumiu"), 3);
  // Has the same key as the account memory created next, so the merge has to send a PATCH to link
  // them, and that is the request scripted to fail.
  local(QStringLiteral("b"), QStringLiteral("Gosto de chá"), QStringLiteral("local"), 11);
  servico.outroAparelhoCriaMemoria(chave, QStringLiteral("gosto de chá"));
  servico.roteirizar(QStringLiteral("PATCH /v1/qb/memories/*"), ServicoDaConta::Resposta::de(500));
  QbSync qb(servico.baseUrl(), chave);
  try {
    rodar(mesclarMemorias(*db, qb, kConta, relogio));
    FAIL() << "the merge went through";
  } catch (const MesclaInterrompida &e) {
    // Counts the deletion of "limpa", which was already done. The link that failed is not
    // included.
    EXPECT_EQ(e.mudancas, 1);
    EXPECT_FALSE(QString::fromUtf8(e.what()).isEmpty());
  }
  const QList<Memoria> l = locais();
  // The deletion is not rolled back, and the row whose write failed is still here.
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l[0].id, QStringLiteral("b"));
}

TEST_F(MesclaDeMemorias, UmaRespostaComUmaChaveFalsaNaoEscreveNada) {
  local(QStringLiteral("a"), QStringLiteral("Gosto de café"), QStringLiteral("synced"), 10, QStringLiteral("mem-1"), 1);
  // The flag "ativa" holds a text. The revision 2 beside it is valid, so if the entry were applied
  // in part the stored revision would show it.
  const QByteArray corpo = R"({"data":[{"id":"mem-1","texto":"Gosto de café","ativa":"sim","revisao":2}]})";
  servico.roteirizar(QStringLiteral("GET /v1/qb/memories"), ServicoDaConta::Resposta::de(200, corpo));
  QbSync qb(servico.baseUrl(), chave);
  EXPECT_THROW(rodar(mesclarMemorias(*db, qb, kConta, relogio)), MesclaInterrompida);
  const QList<Memoria> l = locais();
  // The row must survive as well: a listing that cannot be read must not be taken for an account
  // without memories.
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l[0].remoteRevision, 1);
}

// An edit of a linked memory, made here or on another device, is a change the
// merge reports; a linked memory equal on both sides is not.
TEST_F(MesclaDeMemorias, UmaEdicaoDeUmaLigadaContaNosDoisSentidos) {
  const QString daqui = servico.outroAparelhoCriaMemoria(chave, QStringLiteral("Uso Linux"));
  const QString dali = servico.outroAparelhoCriaMemoria(chave, QStringLiteral("Tenho um cão"));
  servico.outroAparelhoCriaMemoria(chave, QStringLiteral("Moro no Porto"));
  EXPECT_EQ(mesclar(), 3);
  EXPECT_EQ(mesclar(), 0);

  // Edited here: the memory screen saves the row as "dirty".
  QList<Memoria> l = locais();
  // Each m is a copy, so the edit reaches the database only through upsertMemoria. The remote id
  // and revision stay as they were, which makes this an edit of a linked memory and not a new one.
  for (Memoria m : l)
    if (m.remoteId == daqui) {
      m.texto = QStringLiteral("Uso Debian");
      m.syncState = QStringLiteral("dirty");
      rodar(db->upsertMemoria(m));
    }
  EXPECT_EQ(mesclar(), 1);
  EXPECT_TRUE(textosDaConta().contains(QStringLiteral("Uso Debian")));

  // Edited on another device: pulled, counted once, then quiet again.
  ASSERT_TRUE(servico.outroAparelhoMudaMemoria(chave, dali, QStringLiteral("Tenho dois cães")));
  EXPECT_EQ(mesclar(), 1);
  QStringList textos;
  for (const Memoria &m : locais()) {
    textos << m.texto;
    EXPECT_EQ(m.syncState, QStringLiteral("synced"));
  }
  textos.sort();
  // Still three rows: the pulled edit replaced the text of its row and did not add another.
  EXPECT_EQ(textos, (QStringList{QStringLiteral("Moro no Porto"), QStringLiteral("Tenho dois cães"),
                                 QStringLiteral("Uso Debian")}));
  EXPECT_EQ(mesclar(), 0);
}
