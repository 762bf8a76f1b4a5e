// Every endpoint method of the service client, one row each: the method, the
// address as sent (path and query), the body and "If-Match".
#include "llm/llm_exception.h"
#include "support/rodar.h"
#include "sync/qb_sync.h"
#include "sync/servidor_cru.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Linha {
  const char *nome;
  std::function<QCoro::Task<void>(QbSync &)> chamar;
  QByteArray metodo;
  QByteArray alvo; // after "/v1"
  QByteArray corpo; // empty for none
  QByteArray ifMatch = {};
};

template <typename T> QCoro::Task<void> descartar(QCoro::Task<T> t) { co_await std::move(t); }

// A call whose answer the row does not look at.
#define CHAMA(expr) [](QbSync &q) -> QCoro::Task<void> { return descartar(q.expr); }

std::vector<Linha> linhas() {
  ConexaoDaNuvem nuvem;
  nuvem.chavePem = QStringLiteral("PEM");
  nuvem.conexaoId = QStringLiteral("c1");
  nuvem.host = QStringLiteral("h");
  nuvem.porta = 2222;
  nuvem.usuario = QStringLiteral("u");
  ConexaoDaNuvem comSenha = nuvem;
  comSenha.senhaChave = QStringLiteral("s");
  return {
      // Conversations.
      {"list", CHAMA(list()), "GET", "/qb/conversations?limit=50", ""},
      {"list vazio", CHAMA(list(QString())), "GET", "/qb/conversations?limit=50", ""},
      {"list cursor", CHAMA(list(QStringLiteral("c 2"))), "GET", "/qb/conversations?limit=50&cursor=c%202", ""},
      {"get", CHAMA(get(QStringLiteral("a/b"))), "GET", "/qb/conversations/a%2Fb", ""},
      {"delete", CHAMA(delete_(QStringLiteral("c1"), 4)), "DELETE", "/qb/conversations/c1", "", "4"},
      {"delete sem revisao", CHAMA(delete_(QStringLiteral("c1"))), "DELETE", "/qb/conversations/c1", ""},
      {"rename", CHAMA(rename(QStringLiteral("c1"), QStringLiteral("Novo"), 2)), "PATCH", "/qb/conversations/c1",
       R"({"title":"Novo"})", "2"},
      {"patchModel", CHAMA(patchModel(QStringLiteral("c1"), QStringLiteral("m"))), "PATCH", "/qb/conversations/c1",
       R"({"model":"m"})"},
      {"attachImages", CHAMA(attachImages(QStringLiteral("c1"), {QStringLiteral("d1"), QStringLiteral("d2"), QStringLiteral("d3")}, {true})),
       "PUT", "/qb/conversations/c1/media", R"({"images":[{"data":"d1","sensitive":true},{"data":"d2"},{"data":"d3"}]})"},
      {"attachFiles", CHAMA(attachFiles(QStringLiteral("c1"), Json::array(), QStringLiteral("user"), QString(), 12)),
       "PUT", "/qb/conversations/c1/files", R"({"files":[],"target_role":"user"})", "12"},
      {"attachFiles mensagem", CHAMA(attachFiles(QStringLiteral("c1"), Json::array(), QStringLiteral("assistant"), QStringLiteral("m1"))),
       "PUT", "/qb/conversations/c1/files", R"({"files":[],"message_id":"m1","target_role":"assistant"})"},
      {"deleteMedia", CHAMA(deleteMedia(QStringLiteral("c1"), Json::parse(R"([{"message_id":"m","index":1}])"), 3)),
       "DELETE", "/qb/conversations/c1/media", R"({"items":[{"message_id":"m","index":1}]})", "3"},
      {"compartilhar", CHAMA(compartilhar(QStringLiteral("c1"))), "POST", "/qb/conversations/c1/share", R"({"aberto":true})"},
      {"descompartilhar", CHAMA(descompartilhar(QStringLiteral("c1"))), "DELETE", "/qb/conversations/c1/share", ""},
      {"vinculo", CHAMA(vinculo(QStringLiteral("l&1"))), "GET", "/qb/link?client_id=l%261", ""},
      {"vinculoConfirmado", CHAMA(vinculoConfirmado(QStringLiteral("l1"))), "GET", "/qb/link?client_id=l1", ""},
      // Library and synced data.
      {"storage", CHAMA(storage()), "GET", "/qb/storage", ""},
      {"espaco", CHAMA(espaco()), "GET", "/qb/espaco", ""},
      {"salvarEspaco", CHAMA(salvarEspaco(EspacoParaSalvar())), "PUT", "/qb/espaco",
       R"({"pastas":[],"projetos":[],"pastas_em":{},"pastas_apagadas":{},"projetos_em":{},"projetos_apagados":{}})"},
      {"salvarEspaco ordem", [](QbSync &q) -> QCoro::Task<void> {
         EspacoParaSalvar e;
         e.ordemPastas = Json::array({"p1"});
         e.ordemPastasEm = 9;
         e.chats = Json::object();
         return descartar(q.salvarEspaco(e));
       },
       "PUT", "/qb/espaco",
       R"({"pastas":[],"projetos":[],"ordem_pastas":["p1"],"ordem_pastas_em":9,"pastas_em":{},"pastas_apagadas":{},"projetos_em":{},"projetos_apagados":{},"chats":{}})"},
      {"memorias", CHAMA(memorias()), "GET", "/qb/memories", ""},
      {"criarMemoria", CHAMA(criarMemoria(true, false, QStringLiteral("o"), QStringLiteral("t"))), "POST", "/qb/memories",
       R"({"texto":"t","ativa":true,"automatica":false,"origem":"o"})"},
      {"atualizarMemoria", CHAMA(atualizarMemoria(false, true, QStringLiteral("m?1"), QStringLiteral("o"), 5, QStringLiteral("t"))),
       "PATCH", "/qb/memories/m%3F1", R"({"texto":"t","ativa":false,"automatica":true,"origem":"o"})", "5"},
      {"apagarMemoria", CHAMA(apagarMemoria(QStringLiteral("m1"))), "DELETE", "/qb/memories/m1", ""},
      {"mcps", CHAMA(mcps()), "GET", "/qb/mcps", ""},
      {"sincronizarAutomacoes", CHAMA(sincronizarAutomacoes(QStringLiteral("ap"), Json::array())), "POST",
       "/qb/automacoes/sync", R"({"aparelho_id":"ap","automacoes":[]})"},
      {"push", CHAMA(push("POST", QStringLiteral("evento"), Json{{"a", 1}})), "POST", "/qb/push/evento", R"({"a":1})"},
      // Account.
      {"me", CHAMA(me()), "GET", "/qb/me", ""},
      {"sondarConta", CHAMA(sondarConta()), "GET", "/qb/me", ""},
      {"atualizarPerfil nome", CHAMA(atualizarPerfil(QStringLiteral("Ana"))), "POST", "/qb/me", R"({"nome":"Ana"})"},
      {"atualizarPerfil vazio", CHAMA(atualizarPerfil()), "POST", "/qb/me", R"({})"},
      {"excluirConta", CHAMA(excluirConta(QString())), "POST", "/qb/conta/excluir", R"({"confirmar":true})"},
      {"excluirConta senha", CHAMA(excluirConta(QStringLiteral("p"))), "POST", "/qb/conta/excluir",
       R"({"confirmar":true,"senha":"p"})"},
      {"recuperacao", CHAMA(recuperacao()), "GET", "/qb/recuperacao", ""},
      {"definirRecuperacao", CHAMA(definirRecuperacao(QStringLiteral("a@b.c"))), "POST", "/qb/recuperacao", R"({"email":"a@b.c"})"},
      {"confirmarRecuperacao", CHAMA(confirmarRecuperacao(QStringLiteral("123"))), "POST", "/qb/recuperacao", R"({"codigo":"123"})"},
      {"removerRecuperacao", CHAMA(removerRecuperacao()), "DELETE", "/qb/recuperacao", ""},
      // Devices and usage.
      {"registrarSessao", CHAMA(registrarSessao(QStringLiteral("ap"), Json::object(), QStringLiteral("pc"), QStringLiteral("1.1.0"))),
       "POST", "/qb/sessoes", R"({"aparelho_id":"ap","nome":"pc","plataforma":"windows","versao":"1.1.0"})"},
      {"registrarSessao linguagens", CHAMA(registrarSessao(QStringLiteral("ap"), Json{{"cpp", 3}}, QStringLiteral("pc"), QStringLiteral("1"))),
       "POST", "/qb/sessoes", R"({"aparelho_id":"ap","nome":"pc","plataforma":"windows","versao":"1","linguagens":{"cpp":3}})"},
      {"sessoes", CHAMA(sessoes(QStringLiteral("ap"))), "GET", "/qb/sessoes", ""},
      {"esquecerSessao", CHAMA(esquecerSessao(QStringLiteral("ap 2"))), "DELETE", "/qb/sessoes/ap%202", ""},
      {"atividade", CHAMA(atividade()), "GET", "/qb/atividade", ""},
      {"uso", CHAMA(uso()), "GET", "/qb/usage", ""},
      {"usarRedefinicaoUso", CHAMA(usarRedefinicaoUso(QStringLiteral("r1"))), "POST", "/qb/usage/resets/r1/redeem", ""},
      {"creditos", CHAMA(creditos()), "GET", "/qb/creditos", ""},
      {"pagamentos", CHAMA(pagamentos()), "GET", "/qb/payments", ""},
      {"comprovante", CHAMA(comprovante(QStringLiteral("p/1"))), "GET", "/qb/payments/p%2F1/comprovante", ""},
      {"inbox", CHAMA(inbox()), "GET", "/qb/inbox", ""},
      {"marcarLida", CHAMA(marcarLida(QStringLiteral("n1"))), "POST", "/qb/inbox/n1", ""},
      {"marcarTodasLidas", CHAMA(marcarTodasLidas()), "POST", "/qb/inbox/lidas", ""},
      // Connections.
      {"googleEstado", CHAMA(googleEstado()), "GET", "/qb/google", ""},
      {"googleIniciar", CHAMA(googleIniciar()), "POST", "/qb/google/iniciar", ""},
      {"googleDesconectar", CHAMA(googleDesconectar()), "DELETE", "/qb/google", ""},
      {"githubEstado", CHAMA(githubEstado()), "GET", "/qb/github", ""},
      {"githubIniciar", CHAMA(githubIniciar()), "POST", "/qb/github/iniciar", ""},
      {"githubDesconectar", CHAMA(githubDesconectar()), "DELETE", "/qb/github", ""},
      {"whatsappConectar", CHAMA(whatsappConectar(QStringLiteral("55"), QStringLiteral("pn"), QStringLiteral("tk"))), "POST",
       "/qb/whatsapp", R"({"numero":"55","phone_number_id":"pn","token":"tk"})"},
      {"whatsappDesconectar", CHAMA(whatsappDesconectar()), "DELETE", "/qb/whatsapp", ""},
      {"whatsappDesconectar id", CHAMA(whatsappDesconectar(QStringLiteral("pn"))), "DELETE", "/qb/whatsapp?phone_number_id=pn", ""},
      {"whatsappCoexistenciaIniciar", CHAMA(whatsappCoexistenciaIniciar()), "POST", "/qb/whatsapp/coexistencia/iniciar", ""},
      {"whatsappCoexistenciaEstado", CHAMA(whatsappCoexistenciaEstado(QStringLiteral("s1"))), "GET",
       "/qb/whatsapp/coexistencia/status?state=s1", ""},
      {"databaseConectar", CHAMA(databaseConectar(QStringLiteral("db"), QStringLiteral("pg"), QStringLiteral("h"), QStringLiteral("  "),
                                                   QStringLiteral("pw"), 5432, true, QStringLiteral("u"))),
       "POST", "/qb/database", R"({"engine":"pg","host":"h","port":5432,"database":"db","username":"u","password":"pw","ssl":true})"},
      {"databaseConectar rotulo", CHAMA(databaseConectar(QStringLiteral("db"), QStringLiteral("pg"), QStringLiteral("h"),
                                                          QStringLiteral(" r "), QStringLiteral("pw"), 1, false, QStringLiteral("u"))),
       "POST", "/qb/database",
       R"({"engine":"pg","host":"h","port":1,"database":"db","username":"u","password":"pw","ssl":false,"label":"r"})"},
      {"databaseDesconectar", CHAMA(databaseDesconectar()), "DELETE", "/qb/database", ""},
      {"emailConectar", CHAMA(emailConectar(QStringLiteral("e"), QStringLiteral("ih"), 993, QStringLiteral("ssl"), QStringLiteral("pw"),
                                             QStringLiteral("sh"), 587, QStringLiteral("tls"), QStringLiteral("u"))),
       "POST", "/qb/email",
       R"({"email":"e","username":"u","password":"pw","imap_host":"ih","imap_port":993,"imap_security":"ssl","smtp_host":"sh","smtp_port":587,"smtp_security":"tls"})"},
      {"emailDesconectar", CHAMA(emailDesconectar()), "DELETE", "/qb/email", ""},
      {"conectoresEstado", CHAMA(conectoresEstado()), "GET", "/qb/conectores", ""},
      {"conectorIniciar", CHAMA(conectorIniciar(QStringLiteral("a/b"))), "POST", "/qb/conectores/a%2Fb/iniciar", ""},
      {"conectorDesconectar", CHAMA(conectorDesconectar(QStringLiteral("x"))), "DELETE", "/qb/conectores/x", ""},
      {"habilidades", CHAMA(habilidades()), "GET", "/qb/skills", ""},
      {"ligarHabilidade", CHAMA(ligarHabilidade(QStringLiteral("s1"), false)), "POST", "/qb/skills", R"({"id":"s1","ligar":false})"},
      // Cloud SSH: on the base's origin.
      {"nuvemChave", CHAMA(nuvemChave(QStringLiteral("c 1"))), "GET", "!/ssh-nuvem/chave?conexao_id=c%201", ""},
      {"nuvemGuardarChave", [nuvem](QbSync &q) { return descartar(q.nuvemGuardarChave(nuvem)); }, "POST", "!/ssh-nuvem/guardar",
       R"({"conexao_id":"c1","host":"h","porta":2222,"usuario":"u","chave_pem":"PEM"})"},
      {"nuvemLigar", [comSenha](QbSync &q) { return descartar(q.nuvemLigar(comSenha)); }, "POST", "!/ssh-nuvem/ligar",
       R"({"conexao_id":"c1","host":"h","porta":2222,"usuario":"u","chave_pem":"PEM","senha_chave":"s"})"},
      {"nuvemDesligar", CHAMA(nuvemDesligar(QStringLiteral("c1"))), "POST", "!/ssh-nuvem/desligar", R"({"conexao_id":"c1"})"},
      {"nuvemSessoes", CHAMA(nuvemSessoes()), "GET", "!/ssh-nuvem/sessoes", ""},
      {"nuvemDaCasa", CHAMA(nuvemDaCasa()), "GET", "/qb/nuvem", ""},
      // Borrowed services.
      {"pesquisarInternet 0", CHAMA(pesquisarInternet(QStringLiteral("q"), 0)), "POST", "/qb/search", R"({"query":"q","limit":1})"},
      {"pesquisarInternet 25", CHAMA(pesquisarInternet(QStringLiteral("q"), 25)), "POST", "/qb/search", R"({"query":"q","limit":10})"},
      {"previaDeLink", CHAMA(previaDeLink(QStringLiteral("https://a.test/?x=1"))), "GET",
       "/qb/link-preview?url=https%3A%2F%2Fa.test%2F%3Fx%3D1", ""},
      {"aceitarPareamentoExecutor", CHAMA(aceitarPareamentoExecutor(QStringLiteral("ap"), QStringLiteral("p 1"), QStringLiteral("s"))),
       "POST", "/qb/executor-pairings/p%201/accept", R"({"device_id":"ap","secret":"s"})"},
      {"concluirTarefaExecutor", CHAMA(concluirTarefaExecutor(QStringLiteral("p"), QStringLiteral("t/1"), QStringLiteral("n"),
                                                               QStringLiteral("c"), QStringLiteral("pr"), true)),
       "POST", "/qb/executor-pairings/p/tasks/t%2F1/complete", R"({"nonce":"n","ciphertext":"c","proof":"pr","failed":true})"},
      {"revogarPareamentoExecutor", CHAMA(revogarPareamentoExecutor(QStringLiteral("p"))), "DELETE", "/qb/executor-pairings/p", ""},
      {"registrarUsoIaLocal", [](QbSync &q) { return q.registrarUsoIaLocal(10, 20); }, "POST", "/qb/uso-modo",
       R"({"modo":"ia_local","entrada":10,"saida":20,"chamadas":1,"plataforma":"windows"})"},
      {"registrarUsoDeRecurso", [](QbSync &q) { return q.registrarUsoDeRecurso(QStringLiteral("loja_instalou")); }, "POST", "/qb/uso",
       R"({"recurso":"loja_instalou"})"},
      {"enviarEvidenciaCoding", [](QbSync &q) { return q.enviarEvidenciaCoding(Json{{"nota", 5}}); }, "POST",
       "/qb/telemetry/coding", R"({"nota":5})"},
      // Team and messenger.
      {"equipe", CHAMA(equipe("GET", QStringLiteral("/salas"), std::nullopt, Consulta{{QStringLiteral("q"), QStringLiteral("a b")}})),
       "GET", "/qb/equipe/salas?q=a%20b", ""},
      {"equipe vazio", CHAMA(equipe("POST", QString(), Json{{"a", 1}})), "POST", "/qb/equipe", R"({"a":1})"},
      {"mensagens", CHAMA(mensagens("DELETE", QStringLiteral("/conta/1"))), "DELETE", "/qb/mensagens/conta/1", ""},
      // Administration.
      {"painel", CHAMA(painel(QStringLiteral("geral"))), "GET", "/qb/admin/painel/geral", ""},
      {"acaoPainel", CHAMA(acaoPainel(QStringLiteral("geral"), QStringLiteral("a"), Json{{"x", 1}})), "POST",
       "/qb/admin/painel/geral/acao", R"({"acao":"a","dados":{"x":1}})"},
      {"relatos", CHAMA(relatos(QStringLiteral("zade-vexora-ia,app-automatico"))), "GET",
       "/qb/admin/relatos?origem=zade-vexora-ia%2Capp-automatico&limite=60", ""},
      {"relatos hostil", CHAMA(relatos(QStringLiteral("a&limite=1#x"))), "GET", "/qb/admin/relatos?origem=a%26limite%3D1%23x&limite=60", ""},
      {"decidirRelato", CHAMA(decidirRelato(QStringLiteral("r1"), QStringLiteral("fechar"))), "POST", "/qb/admin/relatos",
       R"({"id":"r1","acao":"fechar"})"},
      {"adminFeedback 0", CHAMA(adminFeedback(0)), "GET", "/qb/admin/feedback?days=1", ""},
      {"adminFeedback 365", CHAMA(adminFeedback(365)), "GET", "/qb/admin/feedback?days=90", ""},
      {"adminAtividade", CHAMA(adminAtividade()), "GET", "/qb/admin/atividade?janela=90&dias=30", ""},
      {"adminRelatorioUso", CHAMA(adminRelatorioUso(QString(), QString(), 7, QString())), "GET", "/qb/admin/relatorio-uso?dias=7", ""},
      {"adminRelatorioUso tudo", CHAMA(adminRelatorioUso(QStringLiteral("2026-02-01"), QStringLiteral("2026-01-01"), 7, QStringLiteral("pro"))),
       "GET", "/qb/admin/relatorio-uso?dias=7&de=2026-01-01&ate=2026-02-01&plano=pro", ""},
      {"adminFaturas", CHAMA(adminFaturas()), "GET", "/qb/admin/faturas?limite=200", ""},
      {"adminContas", CHAMA(adminContas(QString())), "GET", "/qb/admin/users", ""},
      {"adminContas busca", CHAMA(adminContas(QStringLiteral("ana"))), "GET", "/qb/admin/users?q=ana", ""},
      {"adminConta", CHAMA(adminConta(QStringLiteral("u/1"))), "GET", "/qb/admin/users/u%2F1", ""},
      {"adminAjustar", CHAMA(adminAjustar(QStringLiteral("u1"), QStringLiteral("plano"), Json("pro"), Json{{"motivo", "m"}})), "POST",
       "/qb/admin/users/u1", R"({"acao":"plano","valor":"pro","motivo":"m"})"},
      {"adminHistoricoConta", CHAMA(adminHistoricoConta(QStringLiteral("u1"), QString(), 20, 2, QString())), "GET",
       "/qb/admin/users/u1/historico?pagina=2&limite=20", ""},
      {"adminFaturasConta", CHAMA(adminFaturasConta(QStringLiteral("u1"), QStringLiteral("x"), 20, 1, QStringLiteral("pago"))), "GET",
       "/qb/admin/users/u1/faturas?pagina=1&limite=20&q=x&status=pago", ""},
      {"adminConversas", CHAMA(adminConversas(QStringLiteral("u1"), QString(), 10, 1, QString())), "GET",
       "/qb/admin/users/u1/conversas?pagina=1&limite=10", ""},
      {"adminComprovanteConta", CHAMA(adminComprovanteConta(QStringLiteral("u1"), QStringLiteral("f?1"))), "GET",
       "/qb/admin/users/u1/faturas/f%3F1/comprovante", ""},
      {"adminAviso", CHAMA(adminAviso(QStringLiteral("t"), QStringLiteral("T"))), "POST", "/qb/admin/aviso",
       R"({"destino":"*","titulo":"T","texto":"t"})"},
      {"adminAvisos", CHAMA(adminAvisos()), "GET", "/qb/admin/aviso", ""},
      {"adminApagarAviso", CHAMA(adminApagarAviso(QStringLiteral("a1"))), "DELETE", "/qb/admin/aviso/a1", ""},
      {"adminPresentearRedefinicoesUso", CHAMA(adminPresentearRedefinicoesUso(QStringLiteral("m"), 2, QStringLiteral("r"), 30)),
       "POST", "/qb/admin/usage-resets", R"({"destino":"todos","quantidade":2,"validade_dias":30,"request_id":"r","motivo":"m"})"},
  };
}

} // namespace

TEST(PontosDoServico, CadaLinhaComMetodoEnderecoCorpoERevisao) {
  ServidorCru s;
  QbSync qb(s.base(), QStringLiteral("vx-k"));
  for (const Linha &l : linhas()) {
    s.pedidos.clear();
    rodar(l.chamar(qb));
    ASSERT_EQ(s.pedidos.size(), 1) << l.nome;
    const PedidoRecebido &p = s.pedidos[0];
    const QByteArray alvo = l.alvo.startsWith('!') ? l.alvo.mid(1) : "/v1" + l.alvo;
    EXPECT_EQ(p.metodo, l.metodo) << l.nome;
    EXPECT_EQ(p.alvo, alvo) << l.nome;
    EXPECT_EQ(p.corpo, l.corpo) << l.nome;
    EXPECT_EQ(p.cabecalho("If-Match"), l.ifMatch) << l.nome;
    EXPECT_EQ(p.tem("If-Match"), !l.ifMatch.isEmpty()) << l.nome;
    EXPECT_EQ(p.cabecalho("Authorization"), "Bearer vx-k") << l.nome;
  }
}

TEST(PontosDoServico, RespostasQueOsMetodosLeem) {
  ServidorCru s;
  QbSync qb(s.base(), QStringLiteral("k"));
  s.responder(200, R"({"data":[{"id":"c1","revision":2}],"next_cursor":"n2","has_more":true,
                      "deleted":[{"id":"d1"},{"client_id":"sem id"},3]})");
  const QbPage p = rodar(qb.list());
  ASSERT_EQ(p.conversations.size(), 1);
  EXPECT_EQ(p.nextCursor, QStringLiteral("n2"));
  EXPECT_TRUE(p.hasMore);
  ASSERT_EQ(p.deleted.size(), 1);
  for (const char *ruim : {R"({"has_more":"yes"})", R"({"next_cursor":5})", R"({"data":[1]})"}) {
    s.responder(200, ruim);
    EXPECT_THROW(rodar(qb.list()), LlmException) << ruim;
  }
  s.responder(200, R"({"next_cursor":null})");
  EXPECT_FALSE(rodar(qb.list()).nextCursor);

  // The link: none for an empty id; only vinculoConfirmado passes a 500 on.
  s.responder(200, R"({"conversation_id":""})");
  EXPECT_FALSE(rodar(qb.vinculo(QStringLiteral("l"))));
  EXPECT_FALSE(rodar(qb.vinculoConfirmado(QStringLiteral("l"))));
  s.responder(200, R"({"conversation_id":"r9"})");
  EXPECT_EQ(rodar(qb.vinculoConfirmado(QStringLiteral("l"))), QStringLiteral("r9"));
  s.responder(500, "{}");
  EXPECT_FALSE(rodar(qb.vinculo(QStringLiteral("l"))));
  EXPECT_THROW(rodar(qb.vinculoConfirmado(QStringLiteral("l"))), LlmException);
  s.responder(404, "{}");
  EXPECT_FALSE(rodar(qb.vinculoConfirmado(QStringLiteral("l"))));

  s.responder(200, R"({"data":[{"id":"m1","texto":"  "},{"id":"m2","texto":"fica"}]})");
  const QList<QbMemory> ms = rodar(qb.memorias());
  ASSERT_EQ(ms.size(), 1);
  EXPECT_EQ(ms[0].id, QStringLiteral("m2"));

  s.responder(200, R"({"results":[{"title":"a"},"x",{"title":"b"}]})");
  const QList<Json> r = rodar(qb.pesquisarInternet(QStringLiteral("q"), 5));
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(json::str(r[1], "title"), QStringLiteral("b"));
  s.responder(200, R"({"results":{}})");
  EXPECT_THROW(rodar(qb.pesquisarInternet(QStringLiteral("q"), 5)), LlmException);

  // The use count swallows every failure; the coding evidence does not.
  s.responder(500, "{}");
  rodar(qb.registrarUsoDeRecurso(QStringLiteral("x")));
  EXPECT_THROW(rodar(qb.enviarEvidenciaCoding(Json::object())), LlmException);
  // Sessions: the device header only when there is a device.
  s.responder(200, "[]");
  EXPECT_TRUE(rodar(qb.sessoes(QString())).contains("data"));
  EXPECT_FALSE(s.pedidos.last().tem("x-vexora-aparelho"));
  rodar(qb.sessoes(QStringLiteral("ap")));
  EXPECT_EQ(s.pedidos.last().cabecalho("x-vexora-aparelho"), "ap");
}
