// The account's MCP definitions, automations, house tool server and house
// cloud against the account stand-in: the queue replayed with conditional
// writes, tokens kept here, commands never taken from the account.
#include "core/extensoes/automacoes.h"
#include "core/extensoes/sincronia_da_conta.h"
#include "core/ferramentas/catalogo_executores_externos.h"
#include "data/arquivos/log_local.h"
#include "mcp_teste.h"
#include "tools/servico/servico_da_conta.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Wires the real sync object to a test account service listening on this machine, with the store
// and MCP service from the base fixture. Tests change either side directly, run a sync, and read
// the outcome from the service's collections, its request log or the local store. The key, account
// id and sign-in flag are fixture fields so that a test can alter them between runs.
class SincroniaComAConta : public ComMcp {
protected:
  // The base set-up comes first because store and mcp are used here, and the service has to be
  // listening before baseUrl is read. A failed ASSERT leaves this method early and the test body
  // is skipped, but TearDown still runs.
  void SetUp() override {
    ComMcp::SetUp();
    ASSERT_NE(servico.ouvir(), 0);
    chave = servico.criarConta(QStringLiteral("ana@exemplo.test"), QStringLiteral("senha-1"), QStringLiteral("Ana"));
    rodar(store->setIdAparelho(QStringLiteral("pc-1")));
    log = std::make_unique<LogLocal>(suporte(QStringLiteral("logs")));
    Automacoes::Servicos s;
    s.log = log.get();
    automacoes = std::make_unique<Automacoes>(s);
    automacoes->aparelhoId = QStringLiteral("pc-1");
    automacoes->iniciarExecucao = [this](Automacao a) -> QCoro::Task<QString> {
      execucoes << a.id;
      co_return QStringLiteral("t%1").arg(execucoes.size());
    };
    executores = std::make_unique<CatalogoExecutoresExternos>(suporte(QStringLiteral("executores/catalogo.json")));
    sincronia = std::make_unique<SincroniaDaConta>(*store, *mcp, *automacoes, *executores);
    // Evaluated at call time, so changing chave or entrou in the middle of a test takes effect at
    // the next sync. No value means signed out.
    sincronia->acesso = [this]() -> QCoro::Task<std::optional<AcessoDaConta>> {
      if (!entrou) co_return std::nullopt;
      co_return AcessoDaConta{servico.baseUrl(), chave, contaId};
    };
    sincronia->enderecoDaCasa = [this](QString) -> QString { return origem() + QStringLiteral("/mcp/casa"); };
    sincronia->notificar = [this] { ++notificacoes; };
    // Passes the service's refusal over a full queue on to the sync object, which shows it in
    // erroDosMcps.
    mcp->filaCheia = [this](QString f) { sincronia->recusarPorFilaCheia(f); };
  }
  // The sync object goes first because it was built on the others; automations are then closed
  // through their coroutine while the base fixture is still up. The null check covers a set-up
  // that stopped before creating them.
  void TearDown() override {
    sincronia.reset();
    if (automacoes) rodar(automacoes->encerrar());
    automacoes.reset();
    ComMcp::TearDown();
  }
  // Scheme, host and port without a path. The house address is built on it so that it shares the
  // account's origin, which the key is tied to.
  QString origem() const {
    QUrl u(servico.baseUrl());
    return u.scheme() + QStringLiteral("://") + u.host() + QLatin1Char(':') + QString::number(u.port());
  }
  // Made switched off, so the tests need no server behind the address. The slug follows from the
  // name: Docs becomes docs.
  ServidorMcp remoto(const QString &nome, const QString &token = {}) {
    ServidorMcp s;
    s.nome = nome;
    s.url = QStringLiteral("http://127.0.0.1:9/") + nome;
    s.token = token;
    s.ligado = false;
    return s;
  }
  // Returns when the sync is idle, not just when the first run ends; qWaitFor keeps the event loop
  // turning for up to 10 seconds, which a follow-up run needs to make progress.
  void sincronizar() {
    rodar(sincronia->sincronizarMcps());
    // A rerun it started by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sincronia->sincronizandoMcps; }, 10000));
  }
  QStringList slugsDaConta() {
    QStringList r;
    for (const QJsonValue &v : servico.mcps(chave).value(QStringLiteral("data")).toArray())
      r << v.toObject().value(QStringLiteral("slug")).toString();
    r.sort();
    return r;
  }
  // Counts logged requests whose target starts with the prefix; status 0 accepts whatever answer
  // they got. Clear the log first when earlier traffic would match.
  int pedidos(const QByteArray &metodo, const QByteArray &prefixo, int status = 0) {
    int n = 0;
    for (const auto &p : servico.pedidos())
      if (p.metodo == metodo && p.alvo.startsWith(prefixo) && (!status || p.status == status)) ++n;
    return n;
  }

  ServicoDaConta servico;
  QString chave;
  QString contaId = QStringLiteral("conta-ana");
  bool entrou = true;
  std::unique_ptr<LogLocal> log;
  std::unique_ptr<Automacoes> automacoes;
  std::unique_ptr<CatalogoExecutoresExternos> executores;
  std::unique_ptr<SincroniaDaConta> sincronia;
  QStringList execucoes;
  int notificacoes = 0;
};

} // namespace

TEST_F(SincroniaComAConta, PrimeiraSubidaLevaOsServidoresPorEnderecoSemOToken) {
  EXPECT_FALSE(rodar(mcp->adicionar(remoto(QStringLiteral("Docs"), QStringLiteral("segredo-docs")))));
  EXPECT_FALSE(rodar(mcp->adicionar(remoto(QStringLiteral("Wiki")))));
  EXPECT_FALSE(rodar(mcp->adicionar(local(QStringLiteral("Arquivos"), QStringLiteral("true")))));
  // What the service queued itself stays; the first upload adds none twice.
  ASSERT_EQ(store->filaSyncMcp().size(), 3);
  // Emptying the queue makes the first upload find the servers by itself. Docs and Wiki go up
  // because they have an address; Arquivos is a local command and stays out.
  rodar(store->setFilaSyncMcp({}));
  sincronizar();
  EXPECT_TRUE(sincronia->erroDosMcps.isEmpty()) << sincronia->erroDosMcps.toStdString();
  EXPECT_EQ(slugsDaConta(), (QStringList{QStringLiteral("docs"), QStringLiteral("wiki")}));
  const QByteArray guardado = QJsonDocument(servico.mcps(chave)).toJson();
  EXPECT_FALSE(guardado.contains("segredo-docs"));
  EXPECT_TRUE(guardado.contains("token_no_cofre"));
  EXPECT_EQ(store->mcpContaDona(), contaId);
  EXPECT_TRUE(store->filaSyncMcp().isEmpty());
  // The token never left: the server still has it here.
  ASSERT_TRUE(mcp->porSlug(QStringLiteral("docs")));
  EXPECT_EQ(mcp->porSlug(QStringLiteral("docs"))->token, QStringLiteral("segredo-docs"));
  // The local server stays a local process.
  ASSERT_TRUE(mcp->porSlug(QStringLiteral("arquivos")));
  EXPECT_FALSE(mcp->porSlug(QStringLiteral("arquivos"))->referenciaLocal);

  // The house server, with the account key, answering its two tools.
  const std::optional<ServidorMcp> casa = mcp->porSlug(kSlugDaCasa);
  ASSERT_TRUE(casa);
  EXPECT_EQ(casa->nome, QStringLiteral("Vexora Casa"));
  EXPECT_EQ(casa->token, chave);
  EXPECT_TRUE(store->lerBool(QStringLiteral("casa_ja_oferecida"), false));
  EXPECT_TRUE(esperarEstado(kSlugDaCasa, EstadoMcp::pronto));
  EXPECT_EQ(mcp->ferramentasDe(*casa).size(), 2);
  EXPECT_GE(notificacoes, 2);
}

TEST_F(SincroniaComAConta, AContaNaoDaComandoNemServidorSemSlugETokenVaiParaOCofre) {
  // With the owner already set to this account the run is an ordinary one, neither a first upload
  // nor a change of account.
  rodar(store->setMcpContaDona(contaId));
  // revision comes as text here and as a number in the conflict test; both are accepted. Roda
  // carries a command, and the sync has to turn it into a reference without one.
  const QByteArray colecao = R"({"revision":"7","data":[
    {"nome":"Roda","slug":"roda","comando":"touch /tmp/nao-roda"},
    {"url":"http://127.0.0.1:9/x"},
    {"nome":"Com token","slug":"com_token","url":"http://127.0.0.1:9/t","token":"tok-da-conta","ligado":false},
    {"nome":"Estranho","slug":"a/b c","url":"http://127.0.0.1:9/e","ligado":false}]})";
  servico.roteirizar(QStringLiteral("GET /v1/qb/mcps"), ServicoDaConta::Resposta::de(200, colecao));
  sincronizar();
  EXPECT_TRUE(sincronia->erroDosMcps.isEmpty()) << sincronia->erroDosMcps.toStdString();
  const std::optional<ServidorMcp> roda = mcp->porSlug(QStringLiteral("roda"));
  ASSERT_TRUE(roda);
  EXPECT_TRUE(roda->comando.isEmpty());
  EXPECT_TRUE(roda->referenciaLocal);
  EXPECT_TRUE(mcp->porSlug(QStringLiteral("a/b c")));
  // The token from the account ends up under the server's slug in the token storage, and the saved
  // list holds neither it nor the command.
  EXPECT_EQ(store->tokenMcp(QStringLiteral("com_token")).value_or(QString()), QStringLiteral("tok-da-conta"));
  EXPECT_FALSE(store->servidoresMcp().value_or(QString()).contains(QStringLiteral("tok-da-conta")));
  EXPECT_FALSE(store->servidoresMcp().value_or(QString()).contains(QStringLiteral("nao-roda")));
}

TEST_F(SincroniaComAConta, ConflitoReleUmaVezERepete) {
  rodar(store->setMcpContaDona(contaId));
  sincronizar();
  servico.outroAparelhoMudaMcp(chave, QStringLiteral("dele"), QJsonObject{{QStringLiteral("nome"), QStringLiteral("Dele")},
                                                                         {QStringLiteral("url"), QStringLiteral("http://127.0.0.1:9/d")}});
  // This device reads the collection as it was before the other device's
  // write.
  servico.roteirizar(QStringLiteral("GET /v1/qb/mcps"),
                     ServicoDaConta::Resposta::de(200, R"({"revision":0,"data":[]})"));
  // The new server is written against revision 0 though the account has moved on, so the first PUT
  // gets 409. The scripted read is used up by then; the reread returns the real collection and the
  // second PUT gets 200, with the other device's server kept.
  EXPECT_FALSE(rodar(mcp->adicionar(remoto(QStringLiteral("Meu")))));
  servico.limparPedidos();
  sincronizar();
  EXPECT_TRUE(sincronia->erroDosMcps.isEmpty()) << sincronia->erroDosMcps.toStdString();
  EXPECT_EQ(pedidos("PUT", "/v1/qb/mcps/meu", 409), 1);
  EXPECT_EQ(pedidos("PUT", "/v1/qb/mcps/meu", 200), 1);
  EXPECT_EQ(slugsDaConta(), (QStringList{QStringLiteral("dele"), QStringLiteral("meu")}));
  EXPECT_TRUE(mcp->porSlug(QStringLiteral("dele")));
}

TEST_F(SincroniaComAConta, DoisConflitosSeguidosDeixamAEntradaNaFila) {
  rodar(store->setMcpContaDona(contaId));
  EXPECT_FALSE(rodar(mcp->adicionar(remoto(QStringLiteral("Meu")))));
  // Both attempts of one run meet a 409. The run then stops with an error instead of trying on,
  // the entry waits in the queue, and the busy flag is cleared so the next run can start.
  servico.roteirizar(QStringLiteral("PUT /v1/qb/mcps/*"), ServicoDaConta::Resposta::de(409).repetida(2));
  sincronizar();
  EXPECT_FALSE(sincronia->erroDosMcps.isEmpty());
  EXPECT_EQ(store->filaSyncMcp().size(), 1);
  EXPECT_FALSE(sincronia->sincronizandoMcps);
  // The next run reaches the account.
  sincronizar();
  EXPECT_TRUE(sincronia->erroDosMcps.isEmpty());
  EXPECT_TRUE(store->filaSyncMcp().isEmpty());
}

TEST_F(SincroniaComAConta, CentoECinquentaNaFilaVaoEmDuasRodadas) {
  rodar(store->setMcpContaDona(contaId));
  QList<Json> fila;
  for (int i = 0; i < 150; ++i) {
    Json e = Json::object();
    e["id"] = 1000 + i;
    e["operacao"] = "salvar";
    e["slug"] = json::u8(QStringLiteral("s%1").arg(i));
    e["servidor"] = Json{{"nome", json::u8(QStringLiteral("S%1").arg(i))}, {"url", "http://127.0.0.1:9/s"}, {"ligado", false}};
    fila << e;
  }
  // An entry without a slug goes without a request.
  fila.insert(10, Json{{"id", 1}, {"operacao", "salvar"}});
  rodar(store->setFilaSyncMcp(fila));
  ASSERT_EQ(store->filaSyncMcp().size(), 151);
  sincronizar();
  // The helper can return between two rounds, so this waits for an empty queue and an idle sync
  // together.
  EXPECT_TRUE(QTest::qWaitFor([&] { return store->filaSyncMcp().isEmpty() && !sincronia->sincronizandoMcps; }, 20000));
  EXPECT_EQ(servico.mcps(chave).value(QStringLiteral("data")).toArray().size(), 150);
  EXPECT_EQ(pedidos("PUT", "/v1/qb/mcps/"), 150);
  EXPECT_EQ(mcp->externos().size(), 150);
}

TEST_F(SincroniaComAConta, FilaCheiaRecusaAMudancaComAFrase) {
  QList<Json> fila;
  for (int i = 0; i < Store::kTetoDaFilaMcp; ++i)
    fila << Json{{"id", i + 1}, {"operacao", "apagar"}, {"slug", json::u8(QStringLiteral("x%1").arg(i))}};
  rodar(store->setFilaSyncMcp(fila));
  ASSERT_EQ(store->filaSyncMcp().size(), Store::kTetoDaFilaMcp);
  // The ceiling refuses before the server is stored: it is absent afterwards, and the same
  // sentence reaches the caller and, through filaCheia, the sync object.
  EXPECT_EQ(rodar(mcp->adicionar(remoto(QStringLiteral("Novo")))).value_or(QString()), Mcp::kFilaCheia);
  EXPECT_FALSE(mcp->porSlug(QStringLiteral("novo")));
  EXPECT_EQ(sincronia->erroDosMcps, Mcp::kFilaCheia);
  // One already queued is replaced, not refused.
  rodar(mcp->remover(remoto(QStringLiteral("x3"))));
  EXPECT_EQ(store->filaSyncMcp().size(), Store::kTetoDaFilaMcp);
}

TEST_F(SincroniaComAConta, OutraContaTiraOsServidoresDaPrimeiraESobeNada) {
  rodar(store->setMcpContaDona(QStringLiteral("conta-antiga")));
  ServidorMcp daAntiga = remoto(QStringLiteral("Antigo"));
  EXPECT_FALSE(rodar(mcp->adicionar(daAntiga)));
  servico.outroAparelhoMudaMcp(chave, QStringLiteral("novo"), QJsonObject{{QStringLiteral("nome"), QStringLiteral("Novo")},
                                                                          {QStringLiteral("url"), QStringLiteral("http://127.0.0.1:9/n")},
                                                                          {QStringLiteral("ligado"), false}});
  servico.limparPedidos();
  sincronizar();
  // The add was queued under the previous owner, so sending it would put one account's server into
  // another. No write goes out, the list is taken from the new account, and the owner is updated.
  EXPECT_EQ(pedidos("PUT", "/v1/qb/mcps/"), 0);
  EXPECT_FALSE(mcp->porSlug(QStringLiteral("antigo")));
  EXPECT_TRUE(mcp->porSlug(QStringLiteral("novo")));
  EXPECT_EQ(store->mcpContaDona(), contaId);
}

TEST_F(SincroniaComAConta, ChaveNovaTrocaOServidorDaCasaEDesligadoVoltaALigar) {
  rodar(sincronia->ligarServidorDaCasa());
  ASSERT_TRUE(mcp->porSlug(kSlugDaCasa));
  rodar(mcp->alternar(*mcp->porSlug(kSlugDaCasa), false));
  // The call switches an existing house server back on instead of leaving it as it was.
  rodar(sincronia->ligarServidorDaCasa());
  EXPECT_TRUE(mcp->porSlug(kSlugDaCasa)->ligado);
  const QString outra = servico.criarConta(QStringLiteral("bia@exemplo.test"), QStringLiteral("senha-2"));
  chave = outra;
  rodar(sincronia->ligarServidorDaCasa());
  int casas = 0;
  // Adds 1 for a match. Signing in with another account has to leave one house server, now holding
  // the new key, and not a second one beside it.
  for (const ServidorMcp &s : mcp->servidores) casas += s.slug() == kSlugDaCasa;
  EXPECT_EQ(casas, 1);
  EXPECT_EQ(mcp->porSlug(kSlugDaCasa)->token, outra);
  // The house server never reaches the account's list.
  for (const Json &e : store->filaSyncMcp()) EXPECT_NE(json::str(e, "slug"), kSlugDaCasa);
  // Signed out nothing changes.
  entrou = false;
  rodar(sincronia->ligarServidorDaCasa(true));
  EXPECT_EQ(mcp->porSlug(kSlugDaCasa)->token, outra);
}

TEST_F(SincroniaComAConta, UmaExecucaoPedidaPorOutroAparelhoRodaUmaVezEFicaConfirmada) {
  NovaAutomacao n;
  n.conversaId = QStringLiteral("c1");
  n.instrucao = QStringLiteral("Resuma o dia");
  n.frequencia = FrequenciaAutomacao::diariamente;
  // One hour ahead, so the schedule itself does not start a run and the one recorded comes from
  // the other device's request.
  n.quando = QDateTime::currentMSecsSinceEpoch() + 3'600'000;
  const Automacao a = rodar(automacoes->criar(n));
  rodar(sincronia->sincronizarAutomacoes());
  ASSERT_EQ(servico.automacoes(chave).size(), 1);
  EXPECT_TRUE(execucoes.isEmpty());
  ASSERT_TRUE(servico.pedirExecucaoAgora(chave, a.id));
  servico.limparPedidos();
  rodar(sincronia->sincronizarAutomacoes());
  EXPECT_EQ(execucoes, QStringList{a.id});
  // Two exchanges in one sync: the first brings the request, the second reports the run back.
  EXPECT_EQ(pedidos("POST", "/v1/qb/automacoes/sync"), 2);
  const QJsonObject la = servico.automacoes(chave)[0].toObject();
  // The confirmation time must reach the request time; that is how a request already served is
  // told from a new one.
  EXPECT_GE(la.value(QStringLiteral("executar_agora_confirmado_em")).toInteger(),
            la.value(QStringLiteral("executar_agora_em")).toInteger());
  // Confirmed: the next exchange runs nothing.
  rodar(sincronia->sincronizarAutomacoes());
  EXPECT_EQ(execucoes.size(), 1);
}

TEST_F(SincroniaComAConta, TrocaDeAutomacoesSemDataOuSemAparelhoNaoFalha) {
  // An answer without data and a server error both have to leave the busy flag cleared. Without a
  // device id no exchange is sent.
  servico.roteirizar(QStringLiteral("POST /v1/qb/automacoes/sync"), ServicoDaConta::Resposta::de(200, "{}"));
  rodar(sincronia->sincronizarAutomacoes());
  EXPECT_FALSE(sincronia->sincronizandoAutomacoes);
  servico.roteirizar(QStringLiteral("POST /v1/qb/automacoes/sync"), ServicoDaConta::Resposta::de(500));
  rodar(sincronia->sincronizarAutomacoes());
  EXPECT_FALSE(sincronia->sincronizandoAutomacoes);
  rodar(store->setIdAparelho(QString()));
  servico.limparPedidos();
  rodar(sincronia->sincronizarAutomacoes());
  EXPECT_EQ(pedidos("POST", "/v1/qb/automacoes/sync"), 0);
}

TEST_F(SincroniaComAConta, NuvemDaCasaSoComEnderecoAceitoETokenGuardaOToken) {
  struct Caso {
    QString base;
    QString token;
    bool ok;
    QString motivo;
  };
  // The refused cases come first: once the last one succeeds, the key and the catalogue entry
  // exist and the checks for their absence would fail. An empty motivo in a refused case just
  // requires some sentence.
  const QList<Caso> casos = {
      {QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("t1"), false, {}},
      {QStringLiteral("http://10.0.0.5:8080"), QStringLiteral("t2"), false, {}},
      {QStringLiteral("http://127.0.0.1:8123"), QString(), false, QStringLiteral("A nuvem não respondeu com um endereço.")},
      {QStringLiteral("http://127.0.0.1:8123"), QStringLiteral("tok-nuvem"), true, QString()},
  };
  for (const Caso &c : casos) {
    servico.definirNuvem(chave, c.base, c.token);
    const ResultadoDaNuvem r = rodar(sincronia->conectarNuvemDaCasa());
    EXPECT_EQ(r.ok, c.ok) << c.base.toStdString();
    if (!c.motivo.isEmpty()) EXPECT_EQ(r.motivo, c.motivo);
    if (!c.ok) {
      EXPECT_FALSE(r.motivo.isEmpty());
      EXPECT_FALSE(rodar(store->readKey(CatalogoExecutoresExternos::kNuvemDaCasa)).has_value()) << c.base.toStdString();
      EXPECT_FALSE(executores->porId(CatalogoExecutoresExternos::kNuvemDaCasa));
    }
  }
  EXPECT_EQ(rodar(store->readKey(CatalogoExecutoresExternos::kNuvemDaCasa)).value_or(QString()), QStringLiteral("tok-nuvem"));
  const auto nuvem = executores->porId(CatalogoExecutoresExternos::kNuvemDaCasa);
  ASSERT_TRUE(nuvem);
  EXPECT_EQ(nuvem->name, QStringLiteral("Nuvem Quimbo"));
  EXPECT_EQ(servico.recursosUsados(chave).value(QStringLiteral("nuvem_conectada_app")).toInt(), 1);
  entrou = false;
  EXPECT_EQ(rodar(sincronia->conectarNuvemDaCasa()).motivo, QStringLiteral("Entre na sua conta Vexora."));
}

TEST_F(SincroniaComAConta, AChaveDaContaNaoVaiParaOutraOrigem) {
  // The first address is on this machine but on another port, which already makes it another
  // origin; the others differ in host or scheme. The server is not registered at all, so there is
  // no entry that could carry the key.
  const QList<QString> enderecos = {QStringLiteral("http://localhost:1/mcp/casa"),
                                    QStringLiteral("http://192.168.0.9:8080/mcp/casa"),
                                    QStringLiteral("ftp://127.0.0.1/mcp/casa")};
  for (const QString &e : enderecos) {
    sincronia->enderecoDaCasa = [e](QString) { return e; };
    rodar(sincronia->ligarServidorDaCasa());
    EXPECT_FALSE(mcp->porSlug(kSlugDaCasa)) << e.toStdString();
  }
}
