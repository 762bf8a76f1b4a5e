// Folders, projects and conversation marks kept in step with the account's
// workspace, between two devices of one account on the service's loopback
// stand-in; the folder actions' stamps; deletions on the account and their
// tombstones.
#include "com_estado.h"
#include "data/base/console.h"
#include "sync/regras_do_espaco.h"
#include "tools/servico/servico_da_conta.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// One more device of the same person: its own store, database and state.
struct Aparelho {
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
};

class Espaco : public ComEstado {
protected:
  void SetUp() override {
    ComEstado::SetUp();
    ASSERT_NE(servico.ouvir(), 0);
    chave = servico.criarConta(QStringLiteral("ana@exemplo.com"), QStringLiteral("segredo-123"));
    ASSERT_FALSE(chave.isEmpty());
    criar();
    entrar(*estado, *store);
  }
  void TearDown() override {
    if (outro.estado) rodar(outro.estado->encerrar());
    outro = {};
    ComEstado::TearDown();
  }

  void entrar(AppState &s, Store &st) {
    ProviderProfile p = perfil(QStringLiteral("casa"), QStringLiteral("Vexora"), QStringLiteral("vexora"));
    p.baseUrl = servico.baseUrl();
    p.qbSync = true;
    s.providers = {p};
    rodar(st.writeKey(p.id, chave));
  }
  AppState &segundo() {
    const QString pasta = QDir(pastas.suporte).filePath(QStringLiteral("segundo"));
    QDir().mkpath(pasta);
    outro.store = std::make_unique<Store>(pasta, cofre);
    outro.db = std::make_unique<Db>(pasta);
    outro.estado = std::make_unique<AppState>(*outro.store, *outro.db, Vizinhos{}, relogio.temporizacao(),
                                              pausaDoQt(), curtos());
    rodar(outro.store->init());
    entrar(*outro.estado, *outro.store);
    return *outro.estado;
  }

  // A conversation that talked, so that the workspace counts it.
  void guardar(Db &d, Conversation c) {
    rodar(d.upsertConversation(c));
    Message m = resposta(c.id + QStringLiteral("-m"), c.id, QStringLiteral("oi"));
    m.status = QStringLiteral("completed");
    rodar(d.upsertMessage(m));
  }
  QJsonObject doc() { return servico.espaco(chave); }
  QStringList pastasDoDoc() {
    QStringList r;
    for (const auto &v : doc().value(QStringLiteral("pastas")).toArray()) r << v.toString();
    return r;
  }

  ServicoDaConta servico;
  QString chave;
  Aparelho outro;
};

} // namespace

// A folder created on one device appears on the other; renamed there, the
// old name does not come back on either; deleted and created again later,
// it is on both.
TEST_F(Espaco, PastaCriadaRenomeadaApagadaERecriadaEntreDoisAparelhos) {
  AppState &b = segundo();
  rodar(estado->criarPasta(QStringLiteral("  Obras ")));
  rodar(estado->sincronizarEspaco());
  EXPECT_EQ(pastasDoDoc(), QStringList{QStringLiteral("Obras")});
  EXPECT_TRUE(doc().value(QStringLiteral("pastas_em")).toObject().contains(QStringLiteral("Obras")));

  rodar(b.sincronizarEspaco());
  EXPECT_EQ(outro.store->pastas(), QStringList{QStringLiteral("Obras")});

  rodar(b.renomearPasta(QStringLiteral("Obras"), QStringLiteral("Reformas")));
  rodar(b.sincronizarEspaco());
  rodar(estado->sincronizarEspaco());
  EXPECT_EQ(store->pastas(), QStringList{QStringLiteral("Reformas")});
  rodar(b.sincronizarEspaco());
  EXPECT_EQ(outro.store->pastas(), QStringList{QStringLiteral("Reformas")});
  EXPECT_EQ(pastasDoDoc(), QStringList{QStringLiteral("Reformas")});

  EXPECT_EQ(rodar(estado->excluirPasta(QStringLiteral("Reformas"))), std::nullopt);
  rodar(estado->sincronizarEspaco());
  rodar(b.sincronizarEspaco());
  EXPECT_TRUE(outro.store->pastas().isEmpty());

  // Re-created on the other device in the same second: the stamp rule puts
  // it after the deletion.
  rodar(b.criarPasta(QStringLiteral("Reformas")));
  rodar(b.sincronizarEspaco());
  rodar(estado->sincronizarEspaco());
  EXPECT_EQ(store->pastas(), QStringList{QStringLiteral("Reformas")});
  EXPECT_GT(store->pastasEm().value(QStringLiteral("Reformas")), store->pastasApagadas().value(QStringLiteral("Reformas")));
}

// The newer order wins and is sent back with its own stamp, so that the
// account's order stamp never goes backwards.
TEST_F(Espaco, OrdemMaisNovaDaContaVoltaComOProprioCarimbo) {
  rodar(store->setPastas({QStringLiteral("A"), QStringLiteral("B")}));
  rodar(store->setOrdemPastas({QStringLiteral("A"), QStringLiteral("B")}));
  rodar(store->setOrdemPastasEm(100));
  QJsonObject e;
  e[QStringLiteral("pastas")] = QJsonArray{QStringLiteral("A"), QStringLiteral("B")};
  e[QStringLiteral("ordem_pastas")] = QJsonArray{QStringLiteral("B"), QStringLiteral("A")};
  e[QStringLiteral("ordem_pastas_em")] = 200;
  ASSERT_TRUE(servico.outroAparelhoSalvaEspaco(chave, e));
  rodar(estado->sincronizarEspaco());
  EXPECT_EQ(store->ordemPastas(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
  EXPECT_EQ(store->ordemPastasEm(), 200);
  EXPECT_EQ(doc().value(QStringLiteral("ordem_pastas_em")).toInteger(), 200);
}

// A conversation's folder: this device's newer mark reaches the account; a
// newer mark of another device moves it; an older one does not; qb mode on
// either side stays and ends code mode.
TEST_F(Espaco, MarcasDasConversasEntreAContaEEsteAparelho) {
  Conversation c = conversa(QStringLiteral("c1"));
  c.remoteId = QStringLiteral("r1");
  c.projeto = QStringLiteral("Obras");
  c.updatedAt = 1000000;  // 1000 s
  guardar(*db, c);
  rodar(estado->sincronizarEspaco());
  QJsonObject marca = doc().value(QStringLiteral("chats")).toObject().value(QStringLiteral("r1")).toObject();
  EXPECT_EQ(marca.value(QStringLiteral("pasta")).toString(), QStringLiteral("Obras"));
  EXPECT_EQ(marca.value(QStringLiteral("em")).toInteger(), 1000);
  EXPECT_TRUE(marca.value(QStringLiteral("codigo")).toBool());
  EXPECT_EQ(estado->pastasDaConta.value(QStringLiteral("r1")), QStringLiteral("Obras"));

  auto marcar = [&](const QString &pasta, qint64 em, bool qb) {
    QJsonObject e = doc();
    QJsonObject chats = e.value(QStringLiteral("chats")).toObject();
    QJsonObject m{{QStringLiteral("pasta"), pasta}, {QStringLiteral("em"), em}};
    if (qb) m[QStringLiteral("qb")] = true;
    chats[QStringLiteral("r1")] = m;
    e[QStringLiteral("chats")] = chats;
    ASSERT_TRUE(servico.outroAparelhoSalvaEspaco(chave, e));
  };
  marcar(QStringLiteral("Casa"), 999, false);  // older than the conversation
  rodar(estado->sincronizarEspaco());
  EXPECT_EQ(rodar(db->getConversation(QStringLiteral("c1")))->projeto, QStringLiteral("Obras"));

  marcar(QStringLiteral("Casa"), 2000, true);  // newer, in qb mode
  rodar(estado->sincronizarEspaco());
  const auto lida = rodar(db->getConversation(QStringLiteral("c1")));
  EXPECT_EQ(lida->projeto, QStringLiteral("Casa"));
  EXPECT_TRUE(lida->qb);
  EXPECT_FALSE(lida->codigo);
  EXPECT_TRUE(estado->qbDaConta.contains(QStringLiteral("r1")));
  marca = doc().value(QStringLiteral("chats")).toObject().value(QStringLiteral("r1")).toObject();
  EXPECT_TRUE(marca.value(QStringLiteral("qb")).toBool());
  EXPECT_FALSE(marca.contains(QStringLiteral("codigo")));
}

// A document of the wrong shape ends the run with one console line; what
// was already merged stays written and nothing is sent.
TEST_F(Espaco, DocumentoRuimParaNoMeioENaoPerdeOJaMesclado) {
  QJsonObject e;
  e[QStringLiteral("pastas")] = QJsonArray{QStringLiteral("Da conta")};
  e[QStringLiteral("pastas_em")] = QJsonObject{{QStringLiteral("Da conta"), 50}};
  e[QStringLiteral("chats")] = QJsonObject{{QStringLiteral("r1"), QStringLiteral("Obras")}};
  ASSERT_TRUE(servico.outroAparelhoSalvaEspaco(chave, e));
  console::Captura linhas;
  rodar(estado->sincronizarEspaco());
  EXPECT_TRUE(linhas.linhas().join(u'\n').contains(QStringLiteral("[espaco] nao sincronizei: ")));
  EXPECT_EQ(store->pastasEm().value(QStringLiteral("Da conta")), 50);
  EXPECT_EQ(store->pastas(), QStringList{QStringLiteral("Da conta")});
  EXPECT_TRUE(servico.pedidosDe(QStringLiteral("PUT /v1/qb/espaco")).isEmpty());

  for (const char *ruim : {R"({"pastas":{"A":1}})", R"({"revisao":true})", R"({"chats":{"r1":{"em":"12"}}})"}) {
    servico.roteirizar(QStringLiteral("GET /v1/qb/espaco"), ServicoDaConta::Resposta::de(200, ruim));
    console::Captura outra;
    rodar(estado->sincronizarEspaco());
    EXPECT_TRUE(outra.linhas().join(u'\n').contains(QStringLiteral("[espaco] nao sincronizei: "))) << ruim;
  }
  EXPECT_EQ(store->pastas(), QStringList{QStringLiteral("Da conta")});
}

// A burst of folder actions costs one running merge and one rerun.
TEST_F(Espaco, RajadaDeAcoesDePastaFazUmaMesclagemEUmaRepeticao) {
  rodar(estado->sincronizarEspaco());
  servico.limparPedidos();
  std::vector<QCoro::Task<void>> acoes;
  for (int i = 0; i < 100; ++i) acoes.push_back(estado->criarPasta(QStringLiteral("P%1").arg(i)));
  for (auto &a : acoes) rodar(std::move(a));
  rodar(estado->sincronizarEspaco());
  // The run under way, the one rerun, and the last call's own.
  EXPECT_LE(servico.pedidosDe(QStringLiteral("GET /v1/qb/espaco")).size(), 3);
  EXPECT_EQ(pastasDoDoc().size(), 100);
}

// Deleting a folder: one that still holds stored conversations is refused
// (even those the list has not loaded), and a folder that is a local
// project forgets it and stamps it.
TEST_F(Espaco, ExcluirPastaComConversasRecusaEProjetoLocalEEsquecido) {
  Vizinhos v;
  QStringList esquecidos;
  v.projetos.projetosRecentes = [] {
    return QList<ProjetoConhecido>{ProjetoConhecido{QStringLiteral("app"), OndeMora::local, {}, {}, {}, {}},
                                   ProjetoConhecido{QStringLiteral("servidor"), OndeMora::ssh, {}, {}, {}, {}}};
  };
  v.projetos.esquecerProjeto = [&esquecidos](QString nome) -> QCoro::Task<void> {
    esquecidos << nome;
    co_return;
  };
  criar(std::move(v));
  entrar(*estado, *store);
  rodar(store->setPastas({QStringLiteral("Obras"), QStringLiteral("app"), QStringLiteral("servidor")}));
  for (int i = 0; i < 60; ++i) {
    Conversation c = conversa(QStringLiteral("c%1").arg(i));
    c.projeto = QStringLiteral("Obras");
    guardar(*db, c);
  }
  EXPECT_EQ(rodar(estado->conversasNaPasta(QStringLiteral("Obras"))), 60);
  EXPECT_EQ(rodar(estado->excluirPasta(QStringLiteral("Obras"))),
            QStringLiteral("Esta pasta tem conversas dentro. Mova ou exclua as conversas antes de excluir a pasta."));
  EXPECT_EQ(rodar(estado->excluirPasta(QStringLiteral("servidor"))),
            QStringLiteral("Esta pasta é uma conexão. Para tirá-la daqui, exclua a conexão em Conexões remotas."));
  EXPECT_EQ(rodar(estado->excluirPasta(QStringLiteral("app"))), std::nullopt);
  EXPECT_EQ(esquecidos, QStringList{QStringLiteral("app")});
  EXPECT_TRUE(store->projetosApagados().contains(QStringLiteral("app")));
  EXPECT_EQ(store->pastas(), (QStringList{QStringLiteral("Obras"), QStringLiteral("servidor")}));

  // Renaming moves every stored conversation, not only a loaded page.
  rodar(estado->renomearPasta(QStringLiteral("Obras"), QStringLiteral("Reformas")));
  EXPECT_EQ(rodar(estado->conversasNaPasta(QStringLiteral("Reformas"))), 60);
  EXPECT_EQ(rodar(estado->conversasNaPasta(QStringLiteral("Obras"))), 0);
  EXPECT_TRUE(store->pastasApagadas().contains(QStringLiteral("Obras")));
  EXPECT_EQ(rodar(estado->excluirPasta(QStringLiteral("Reformas"), true)), std::nullopt);
  EXPECT_EQ(rodar(estado->conversasNaPasta(QStringLiteral("Reformas"))), 0);
}

// "Apagar em todos os aparelhos": the account first (found through the
// link lookup when this device never learnt the remote id), then here, with
// tombstones; a refusal keeps the conversation and says why.
TEST_F(Espaco, ApagarEmTodosOsAparelhos) {
  const QString remoto = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Oi"), {}, QStringLiteral("c1"));
  ASSERT_FALSE(remoto.isEmpty());
  Conversation c = conversa(QStringLiteral("c1"));
  guardar(*db, c);
  EXPECT_TRUE(rodar(estado->deleteConversation(QStringLiteral("c1"), true)));
  EXPECT_FALSE(servico.conversas(chave).contains(remoto));
  const auto lapides = store->conversasApagadas();
  EXPECT_TRUE(lapides.contains(QStringLiteral("c:c1")));
  EXPECT_FALSE(rodar(db->conversationExists(QStringLiteral("c1"))));

  struct Caso {
    const char *nome;
    ServicoDaConta::Resposta resposta;
    std::optional<QString> erro;  // none: deleted
  };
  const QString prefixo = QStringLiteral("Não apaguei: a conta não confirmou a exclusão. ");
  const Caso casos[] = {
      {"409 duas vezes", ServicoDaConta::Resposta::de(409).repetida(2),
       QStringLiteral("Essa conversa mudou em outro aparelho. Sincronize e tente de novo.")},
      {"500", ServicoDaConta::Resposta::de(500), std::nullopt},
      {"404: a conta já não a tem", ServicoDaConta::Resposta::de(404), std::nullopt},
      {"409 uma vez", ServicoDaConta::Resposta::de(409), std::nullopt},
  };
  int n = 0;
  for (const Caso &caso : casos) {
    const QString id = QStringLiteral("d%1").arg(++n);
    const QString r = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Oi"), {}, id);
    Conversation d = conversa(id);
    d.remoteId = r;
    d.revision = 1;
    guardar(*db, d);
    servico.roteirizar(QStringLiteral("DELETE /v1/qb/conversations/") + r, caso.resposta);
    estado->erroSync.reset();
    const bool apagou = rodar(estado->deleteConversation(id, true));
    const bool esperado500 = QByteArray(caso.nome) == "500";
    if (esperado500) {
      EXPECT_FALSE(apagou) << caso.nome;
      EXPECT_TRUE(estado->erroSync.value_or(QString()).startsWith(prefixo)) << caso.nome;
      EXPECT_TRUE(rodar(db->conversationExists(id))) << caso.nome;
    } else if (caso.erro) {
      EXPECT_FALSE(apagou) << caso.nome;
      EXPECT_EQ(estado->erroSync, caso.erro) << caso.nome;
      EXPECT_TRUE(rodar(db->conversationExists(id))) << caso.nome;
      EXPECT_FALSE(store->conversasApagadas().contains(QStringLiteral("r:") + r)) << caso.nome;
    } else {
      EXPECT_TRUE(apagou) << caso.nome;
      EXPECT_FALSE(rodar(db->conversationExists(id))) << caso.nome;
      EXPECT_TRUE(store->conversasApagadas().contains(QStringLiteral("r:") + r)) << caso.nome;
    }
    servico.limparRoteiros();
  }

  // Signed out: nothing deleted, and why.
  Conversation e = conversa(QStringLiteral("e1"));
  guardar(*db, e);
  estado->providers.clear();
  EXPECT_FALSE(rodar(estado->deleteConversation(QStringLiteral("e1"), true)));
  EXPECT_EQ(estado->erroSync,
            QStringLiteral("Não apaguei: conecte a conta para confirmar a exclusão em todos os aparelhos."));
  EXPECT_TRUE(rodar(db->conversationExists(QStringLiteral("e1"))));
}

// A deletion another device announced: a copy here goes; one never seen
// leaves its tombstones; an empty id is ignored.
TEST_F(Espaco, ExclusaoAnunciadaPelaConta) {
  Conversation c = conversa(QStringLiteral("c1"));
  c.remoteId = QStringLiteral("r1");
  guardar(*db, c);
  EXPECT_TRUE(rodar(estado->aplicarExclusaoRemota(QbDeletedConversation{QStringLiteral("r1"), {}, 0})));
  EXPECT_FALSE(rodar(db->conversationExists(QStringLiteral("c1"))));
  EXPECT_TRUE(estado->_idRemotoFoiApagado(QStringLiteral("r1")));

  EXPECT_FALSE(rodar(estado->aplicarExclusaoRemota(QbDeletedConversation{QStringLiteral("r9"), QStringLiteral("x9"), 77})));
  EXPECT_EQ(store->conversasApagadas().value(QStringLiteral("r:r9")), 77);
  QbConversation chegando;
  chegando.id = QStringLiteral("outra");
  chegando.clientId = QStringLiteral("x9");
  EXPECT_TRUE(estado->_conversaRemotaFoiApagada(chegando));

  const auto antes = store->conversasApagadas();
  EXPECT_FALSE(rodar(estado->aplicarExclusaoRemota(QbDeletedConversation{QString(), QStringLiteral("x9"), 0})));
  EXPECT_EQ(store->conversasApagadas(), antes);

  Conversation local = conversa(QStringLiteral("l1"));
  local.remoteId = QStringLiteral("r2");
  local.sincroniza = false;
  guardar(*db, local);
  EXPECT_FALSE(rodar(estado->aplicarExclusaoRemota(QbDeletedConversation{QStringLiteral("r2"), {}, 0})));
  EXPECT_TRUE(rodar(db->conversationExists(QStringLiteral("l1"))));
}

// Renaming a conversation: blank becomes "Sem título", the title is settled
// and the account's copy follows under the revision rule.
TEST_F(Espaco, RenomearConversaNaContaComARegraDaRevisao) {
  const QString remoto = servico.outroAparelhoCriaConversa(chave, QStringLiteral("Oi"), {}, QStringLiteral("c1"));
  Conversation c = conversa(QStringLiteral("c1"));
  c.remoteId = remoto;
  c.revision = 1;
  guardar(*db, c);
  servico.roteirizar(QStringLiteral("PATCH /v1/qb/conversations/") + remoto, ServicoDaConta::Resposta::de(409));
  rodar(estado->renameConversation(QStringLiteral("c1"), QStringLiteral("  Obra da cozinha ")));
  const auto lida = rodar(db->getConversation(QStringLiteral("c1")));
  EXPECT_EQ(lida->title, QStringLiteral("Obra da cozinha"));
  EXPECT_TRUE(lida->tituladaPorIa);
  EXPECT_EQ(servico.conversa(chave, remoto).value(QStringLiteral("title")).toString(), QStringLiteral("Obra da cozinha"));
  EXPECT_GT(lida->revision, 1);
  EXPECT_FALSE(estado->erroSync);

  servico.roteirizar(QStringLiteral("PATCH /v1/qb/conversations/") + remoto, ServicoDaConta::Resposta::de(409).repetida(2));
  rodar(estado->renameConversation(QStringLiteral("c1"), QStringLiteral("   ")));
  EXPECT_EQ(rodar(db->getConversation(QStringLiteral("c1")))->title, QStringLiteral("Sem título"));
  EXPECT_EQ(estado->erroSync, QStringLiteral("O nome mudou aqui, mas não no servidor."));

  servico.roteirizar(QStringLiteral("PATCH /v1/qb/conversations/") + remoto, ServicoDaConta::Resposta::de(404));
  rodar(estado->renameConversation(QStringLiteral("c1"), QStringLiteral("Outro")));
  EXPECT_TRUE(estado->remotaAusenteNoServidor(remoto));
}
