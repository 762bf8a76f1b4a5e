/*
 * Pairs calls on the sync client with the HTTP request that each should produce, as a table a test
 * can walk. `linhas()` builds the rows; a row holds a callable that makes the call on a given
 * client and, beside it, the expected verb, address, body and revision header. Building the table
 * sends nothing: a request starts when the caller invokes `chamar`. Answers of different types go
 * through `descartar`, so that all rows fit one signature. The rows are plain data and compare
 * nothing themselves.
 */
#pragma once

// Every endpoint method of the service client, one row each: the call, the
// method, the address as sent after "/v1" (or, with a leading "!", on the
// base's origin), the body and "If-Match".
#include "sync/qb_sync.h"

#include <functional>
#include <vector>

namespace pontos {

// An aggregate filled by position, so the order of the fields is part of the table's format. Four
// of the fields are byte arrays: swapping two of them would still compile and would quietly change
// what every row expects. A new field belongs at the end with a default, as `ifMatch` has, so that
// existing rows stay valid.
struct Linha {
  // Label to tell rows apart in a failure. Variants of one method add a word or a value, such as
  // "adminFeedback 0" and "adminFeedback 365". It is a bare pointer, so it has to point at text
  // that outlives the row, as string literals do.
  const char *nome;
  // Starts the call and hands back its task, which the caller has to await to see the request
  // finish or fail. The client comes in by reference and must outlive that task. Since
  // `std::function` needs a copyable target, rows that capture data do so by value and still work
  // after `linhas()` has returned.
  std::function<QCoro::Task<void>(QbSync &)> chamar;
  // Expected verb. For `push`, `equipe` and `mensagens` the verb is also an argument of the call,
  // so those rows check that it is passed on unchanged.
  QByteArray metodo;
  // Holds the escaped form, query included. An id is one path segment, so "a/b" must appear as
  // "a%2Fb" or it would name another route; a space becomes "%20", not "+". Values in the query
  // are escaped too: "a&limite=1#x" becomes "a%26limite%3D1%23x", which keeps it from adding a
  // second `limite` or cutting the address at "#". Fixed values such as "limit=50" are what the
  // client adds by itself.
  QByteArray alvo; // after "/v1"
  // JSON text of the expected body. Empty and `{}` are different expectations: `atualizarPerfil()`
  // without a name still sends an empty object, while `marcarLida` is a POST with no body. The
  // verb does not settle it either, as `deleteMedia` is a DELETE that carries its items. Optional
  // values that were not given are missing from the text, not present as null.
  QByteArray corpo; // empty for none
  // The revision in text form: `delete_` with 4 expects "4". Rows that pass no revision leave this
  // out, and the default then gives an empty array, meaning that no header is expected. "delete"
  // and "delete sem revisao" differ in just this.
  QByteArray ifMatch = {};
};

// Turns a task of any result type into `Task<void>`. The task is taken by value, so it moves into
// this coroutine's frame and lives until the answer has arrived; a reference could dangle once the
// calling lambda returns. The result is dropped, but an exception from the awaited call still
// passes through to whoever awaits the outer task.
template <typename T> QCoro::Task<void> descartar(QCoro::Task<T> t) { co_await std::move(t); }

// A call whose answer the row does not look at.
#define PONTO_CHAMA(expr) [](QbSync &q) -> QCoro::Task<void> { return descartar(q.expr); }

// Returns a new vector on each call, so a caller may alter or filter its copy freely. Most rows
// use `PONTO_CHAMA`, whose lambda captures nothing and holds one expression. A row that needs
// local data or several statements writes its lambda out. Rows that return the client's task
// directly, such as `registrarUsoIaLocal`, depend on that method already giving `Task<void>`.
inline std::vector<Linha> linhas() {
  // Connection for the `nuvemGuardarChave` row. Its key password stays unset, and that row's body
  // accordingly has no "senha_chave". The values set below reappear literally in the bodies of
  // both rows that use this data, so a change here needs the same change there.
  ConexaoDaNuvem nuvem;
  nuvem.chavePem = QStringLiteral("PEM");
  nuvem.conexaoId = QStringLiteral("c1");
  nuvem.host = QStringLiteral("h");
  // Sent as a JSON number, 2222 without quotes, under "porta".
  nuvem.porta = 2222;
  nuvem.usuario = QStringLiteral("u");
  // The copy is taken after the common fields are set, so both connections agree on them; a field
  // set on `nuvem` below this line would not reach `comSenha`. The `nuvemLigar` row uses it and
  // expects the same body plus "senha_chave":"s" at the end.
  ConexaoDaNuvem comSenha = nuvem;
  comSenha.senhaChave = QStringLiteral("s");
  // Several rows pin limits and argument order. `pesquisarInternet` turns 0 into 1 and 25 into 10;
  // `adminFeedback` turns 0 into 1 and 365 into 90. A label of two spaces is dropped and " r "
  // becomes "r". `attachImages` takes three images with one flag: the first gets "sensitive":true
  // and the others lack the key. Arguments need not follow the order on the wire:
  // `adminRelatorioUso` gets February first and sends it as "ate", and `adminHistoricoConta` takes
  // 20 before 2 yet sends "pagina=2&limite=20".
  return {
      // Conversations.
      {"list", PONTO_CHAMA(list()), "GET", "/qb/conversations?limit=50", ""},
      {"list vazio", PONTO_CHAMA(list(QString())), "GET", "/qb/conversations?limit=50", ""},
      {"list cursor", PONTO_CHAMA(list(QStringLiteral("c 2"))), "GET", "/qb/conversations?limit=50&cursor=c%202", ""},
      {"get", PONTO_CHAMA(get(QStringLiteral("a/b"))), "GET", "/qb/conversations/a%2Fb", ""},
      {"delete", PONTO_CHAMA(delete_(QStringLiteral("c1"), 4)), "DELETE", "/qb/conversations/c1", "", "4"},
      {"delete sem revisao", PONTO_CHAMA(delete_(QStringLiteral("c1"))), "DELETE", "/qb/conversations/c1", ""},
      {"rename", PONTO_CHAMA(rename(QStringLiteral("c1"), QStringLiteral("Novo"), 2)), "PATCH", "/qb/conversations/c1",
       R"({"title":"Novo"})", "2"},
      {"patchModel", PONTO_CHAMA(patchModel(QStringLiteral("c1"), QStringLiteral("m"))), "PATCH", "/qb/conversations/c1",
       R"({"model":"m"})"},
      {"attachImages", PONTO_CHAMA(attachImages(QStringLiteral("c1"), {QStringLiteral("d1"), QStringLiteral("d2"), QStringLiteral("d3")}, {true})),
       "PUT", "/qb/conversations/c1/media", R"({"images":[{"data":"d1","sensitive":true},{"data":"d2"},{"data":"d3"}]})"},
      {"attachFiles", PONTO_CHAMA(attachFiles(QStringLiteral("c1"), Json::array(), QStringLiteral("user"), QString(), 12)),
       "PUT", "/qb/conversations/c1/files", R"({"files":[],"target_role":"user"})", "12"},
      {"attachFiles mensagem", PONTO_CHAMA(attachFiles(QStringLiteral("c1"), Json::array(), QStringLiteral("assistant"), QStringLiteral("m1"))),
       "PUT", "/qb/conversations/c1/files", R"({"files":[],"message_id":"m1","target_role":"assistant"})"},
      {"deleteMedia", PONTO_CHAMA(deleteMedia(QStringLiteral("c1"), Json::parse(R"([{"message_id":"m","index":1}])"), 3)),
       "DELETE", "/qb/conversations/c1/media", R"({"items":[{"message_id":"m","index":1}]})", "3"},
      {"compartilhar", PONTO_CHAMA(compartilhar(QStringLiteral("c1"))), "POST", "/qb/conversations/c1/share", R"({"aberto":true})"},
      {"descompartilhar", PONTO_CHAMA(descompartilhar(QStringLiteral("c1"))), "DELETE", "/qb/conversations/c1/share", ""},
      {"vinculo", PONTO_CHAMA(vinculo(QStringLiteral("l&1"))), "GET", "/qb/link?client_id=l%261", ""},
      {"vinculoConfirmado", PONTO_CHAMA(vinculoConfirmado(QStringLiteral("l1"))), "GET", "/qb/link?client_id=l1", ""},
      // Library and synced data.
      {"storage", PONTO_CHAMA(storage()), "GET", "/qb/storage", ""},
      {"espaco", PONTO_CHAMA(espaco()), "GET", "/qb/espaco", ""},
      {"salvarEspaco", PONTO_CHAMA(salvarEspaco(EspacoParaSalvar())), "PUT", "/qb/espaco",
       R"({"pastas":[],"projetos":[],"pastas_em":{},"pastas_apagadas":{},"projetos_em":{},"projetos_apagados":{}})"},
      {"salvarEspaco ordem", [](QbSync &q) -> QCoro::Task<void> {
         // Starts from the same default object as the plain "salvarEspaco" row and sets three
         // optional parts. The six keys of that row's body are expected again, and the three
         // additions join them; the order of the projects stays unset and so does not appear.
         EspacoParaSalvar e;
         e.ordemPastas = Json::array({"p1"});
         // Goes with the order of the folders as its own key: 9 becomes "ordem_pastas_em":9.
         e.ordemPastasEm = 9;
         // An empty object is not the same as an unset one. Set like this, "chats":{} is part of
         // the body; in the plain row, where it is left alone, the key is missing.
         e.chats = Json::object();
         // The lambda is no coroutine, as it has no `co_await`: it starts the call and returns the
         // task. `e` is destroyed at that return, so the client must not rely on the caller's
         // object after its first suspension.
         return descartar(q.salvarEspaco(e));
       },
       "PUT", "/qb/espaco",
       R"({"pastas":[],"projetos":[],"ordem_pastas":["p1"],"ordem_pastas_em":9,"pastas_em":{},"pastas_apagadas":{},"projetos_em":{},"projetos_apagados":{},"chats":{}})"},
      {"memorias", PONTO_CHAMA(memorias()), "GET", "/qb/memories", ""},
      {"criarMemoria", PONTO_CHAMA(criarMemoria(true, false, QStringLiteral("o"), QStringLiteral("t"))), "POST", "/qb/memories",
       R"({"texto":"t","ativa":true,"automatica":false,"origem":"o"})"},
      {"atualizarMemoria", PONTO_CHAMA(atualizarMemoria(false, true, QStringLiteral("m?1"), QStringLiteral("o"), 5, QStringLiteral("t"))),
       "PATCH", "/qb/memories/m%3F1", R"({"texto":"t","ativa":false,"automatica":true,"origem":"o"})", "5"},
      {"apagarMemoria", PONTO_CHAMA(apagarMemoria(QStringLiteral("m1"))), "DELETE", "/qb/memories/m1", ""},
      {"mcps", PONTO_CHAMA(mcps()), "GET", "/qb/mcps", ""},
      {"sincronizarAutomacoes", PONTO_CHAMA(sincronizarAutomacoes(QStringLiteral("ap"), Json::array())), "POST",
       "/qb/automacoes/sync", R"({"aparelho_id":"ap","automacoes":[]})"},
      {"push", PONTO_CHAMA(push("POST", QStringLiteral("evento"), Json{{"a", 1}})), "POST", "/qb/push/evento", R"({"a":1})"},
      // Account.
      {"me", PONTO_CHAMA(me()), "GET", "/qb/me", ""},
      {"sondarConta", PONTO_CHAMA(sondarConta()), "GET", "/qb/me", ""},
      {"atualizarPerfil nome", PONTO_CHAMA(atualizarPerfil(QStringLiteral("Ana"))), "POST", "/qb/me", R"({"nome":"Ana"})"},
      {"atualizarPerfil vazio", PONTO_CHAMA(atualizarPerfil()), "POST", "/qb/me", R"({})"},
      {"excluirConta", PONTO_CHAMA(excluirConta(QString())), "POST", "/qb/conta/excluir", R"({"confirmar":true})"},
      {"excluirConta senha", PONTO_CHAMA(excluirConta(QStringLiteral("p"))), "POST", "/qb/conta/excluir",
       R"({"confirmar":true,"senha":"p"})"},
      {"recuperacao", PONTO_CHAMA(recuperacao()), "GET", "/qb/recuperacao", ""},
      {"definirRecuperacao", PONTO_CHAMA(definirRecuperacao(QStringLiteral("a@b.c"))), "POST", "/qb/recuperacao", R"({"email":"a@b.c"})"},
      {"confirmarRecuperacao", PONTO_CHAMA(confirmarRecuperacao(QStringLiteral("123"))), "POST", "/qb/recuperacao", R"({"codigo":"123"})"},
      {"removerRecuperacao", PONTO_CHAMA(removerRecuperacao()), "DELETE", "/qb/recuperacao", ""},
      // Devices and usage.
      {"registrarSessao", PONTO_CHAMA(registrarSessao(QStringLiteral("ap"), Json::object(), QStringLiteral("pc"), QStringLiteral("1.1.0"))),
       "POST", "/qb/sessoes", R"({"aparelho_id":"ap","nome":"pc","plataforma":"windows","versao":"1.1.0"})"},
      {"registrarSessao linguagens", PONTO_CHAMA(registrarSessao(QStringLiteral("ap"), Json{{"cpp", 3}}, QStringLiteral("pc"), QStringLiteral("1"))),
       "POST", "/qb/sessoes", R"({"aparelho_id":"ap","nome":"pc","plataforma":"windows","versao":"1","linguagens":{"cpp":3}})"},
      {"sessoes", PONTO_CHAMA(sessoes(QStringLiteral("ap"))), "GET", "/qb/sessoes", ""},
      {"esquecerSessao", PONTO_CHAMA(esquecerSessao(QStringLiteral("ap 2"))), "DELETE", "/qb/sessoes/ap%202", ""},
      {"atividade", PONTO_CHAMA(atividade()), "GET", "/qb/atividade", ""},
      {"uso", PONTO_CHAMA(uso()), "GET", "/qb/usage", ""},
      {"usarRedefinicaoUso", PONTO_CHAMA(usarRedefinicaoUso(QStringLiteral("r1"))), "POST", "/qb/usage/resets/r1/redeem", ""},
      {"creditos", PONTO_CHAMA(creditos()), "GET", "/qb/creditos", ""},
      {"pagamentos", PONTO_CHAMA(pagamentos()), "GET", "/qb/payments", ""},
      {"comprovante", PONTO_CHAMA(comprovante(QStringLiteral("p/1"))), "GET", "/qb/payments/p%2F1/comprovante", ""},
      {"inbox", PONTO_CHAMA(inbox()), "GET", "/qb/inbox", ""},
      {"marcarLida", PONTO_CHAMA(marcarLida(QStringLiteral("n1"))), "POST", "/qb/inbox/n1", ""},
      {"marcarTodasLidas", PONTO_CHAMA(marcarTodasLidas()), "POST", "/qb/inbox/lidas", ""},
      // Connections.
      {"googleEstado", PONTO_CHAMA(googleEstado()), "GET", "/qb/google", ""},
      {"googleIniciar", PONTO_CHAMA(googleIniciar()), "POST", "/qb/google/iniciar", ""},
      {"googleDesconectar", PONTO_CHAMA(googleDesconectar()), "DELETE", "/qb/google", ""},
      {"githubEstado", PONTO_CHAMA(githubEstado()), "GET", "/qb/github", ""},
      {"githubIniciar", PONTO_CHAMA(githubIniciar()), "POST", "/qb/github/iniciar", ""},
      {"githubDesconectar", PONTO_CHAMA(githubDesconectar()), "DELETE", "/qb/github", ""},
      {"whatsappConectar", PONTO_CHAMA(whatsappConectar(QStringLiteral("55"), QStringLiteral("pn"), QStringLiteral("tk"))), "POST",
       "/qb/whatsapp", R"({"numero":"55","phone_number_id":"pn","token":"tk"})"},
      {"whatsappDesconectar", PONTO_CHAMA(whatsappDesconectar()), "DELETE", "/qb/whatsapp", ""},
      {"whatsappDesconectar id", PONTO_CHAMA(whatsappDesconectar(QStringLiteral("pn"))), "DELETE", "/qb/whatsapp?phone_number_id=pn", ""},
      {"whatsappCoexistenciaIniciar", PONTO_CHAMA(whatsappCoexistenciaIniciar()), "POST", "/qb/whatsapp/coexistencia/iniciar", ""},
      {"whatsappCoexistenciaEstado", PONTO_CHAMA(whatsappCoexistenciaEstado(QStringLiteral("s1"))), "GET",
       "/qb/whatsapp/coexistencia/status?state=s1", ""},
      {"databaseConectar", PONTO_CHAMA(databaseConectar(QStringLiteral("db"), QStringLiteral("pg"), QStringLiteral("h"), QStringLiteral("  "),
                                                   QStringLiteral("pw"), 5432, true, QStringLiteral("u"))),
       "POST", "/qb/database", R"({"engine":"pg","host":"h","port":5432,"database":"db","username":"u","password":"pw","ssl":true})"},
      {"databaseConectar rotulo", PONTO_CHAMA(databaseConectar(QStringLiteral("db"), QStringLiteral("pg"), QStringLiteral("h"),
                                                          QStringLiteral(" r "), QStringLiteral("pw"), 1, false, QStringLiteral("u"))),
       "POST", "/qb/database",
       R"({"engine":"pg","host":"h","port":1,"database":"db","username":"u","password":"pw","ssl":false,"label":"r"})"},
      {"databaseDesconectar", PONTO_CHAMA(databaseDesconectar()), "DELETE", "/qb/database", ""},
      {"emailConectar", PONTO_CHAMA(emailConectar(QStringLiteral("e"), QStringLiteral("ih"), 993, QStringLiteral("ssl"), QStringLiteral("pw"),
                                             QStringLiteral("sh"), 587, QStringLiteral("tls"), QStringLiteral("u"))),
       "POST", "/qb/email",
       R"({"email":"e","username":"u","password":"pw","imap_host":"ih","imap_port":993,"imap_security":"ssl","smtp_host":"sh","smtp_port":587,"smtp_security":"tls"})"},
      {"emailDesconectar", PONTO_CHAMA(emailDesconectar()), "DELETE", "/qb/email", ""},
      {"conectoresEstado", PONTO_CHAMA(conectoresEstado()), "GET", "/qb/conectores", ""},
      {"conectorIniciar", PONTO_CHAMA(conectorIniciar(QStringLiteral("a/b"))), "POST", "/qb/conectores/a%2Fb/iniciar", ""},
      {"conectorDesconectar", PONTO_CHAMA(conectorDesconectar(QStringLiteral("x"))), "DELETE", "/qb/conectores/x", ""},
      {"habilidades", PONTO_CHAMA(habilidades()), "GET", "/qb/skills", ""},
      {"ligarHabilidade", PONTO_CHAMA(ligarHabilidade(QStringLiteral("s1"), false)), "POST", "/qb/skills", R"({"id":"s1","ligar":false})"},
      // Cloud SSH: on the base's origin.
      {"nuvemChave", PONTO_CHAMA(nuvemChave(QStringLiteral("c 1"))), "GET", "!/ssh-nuvem/chave?conexao_id=c%201", ""},
      {"nuvemGuardarChave", [nuvem](QbSync &q) { return descartar(q.nuvemGuardarChave(nuvem)); }, "POST", "!/ssh-nuvem/guardar",
       R"({"conexao_id":"c1","host":"h","porta":2222,"usuario":"u","chave_pem":"PEM"})"},
      {"nuvemLigar", [comSenha](QbSync &q) { return descartar(q.nuvemLigar(comSenha)); }, "POST", "!/ssh-nuvem/ligar",
       R"({"conexao_id":"c1","host":"h","porta":2222,"usuario":"u","chave_pem":"PEM","senha_chave":"s"})"},
      {"nuvemDesligar", PONTO_CHAMA(nuvemDesligar(QStringLiteral("c1"))), "POST", "!/ssh-nuvem/desligar", R"({"conexao_id":"c1"})"},
      {"nuvemSessoes", PONTO_CHAMA(nuvemSessoes()), "GET", "!/ssh-nuvem/sessoes", ""},
      {"nuvemDaCasa", PONTO_CHAMA(nuvemDaCasa()), "GET", "/qb/nuvem", ""},
      // Borrowed services.
      {"pesquisarInternet 0", PONTO_CHAMA(pesquisarInternet(QStringLiteral("q"), 0)), "POST", "/qb/search", R"({"query":"q","limit":1})"},
      {"pesquisarInternet 25", PONTO_CHAMA(pesquisarInternet(QStringLiteral("q"), 25)), "POST", "/qb/search", R"({"query":"q","limit":10})"},
      {"previaDeLink", PONTO_CHAMA(previaDeLink(QStringLiteral("https://a.test/?x=1"))), "GET",
       "/qb/link-preview?url=https%3A%2F%2Fa.test%2F%3Fx%3D1", ""},
      {"aceitarPareamentoExecutor", PONTO_CHAMA(aceitarPareamentoExecutor(QStringLiteral("ap"), QStringLiteral("p 1"), QStringLiteral("s"))),
       "POST", "/qb/executor-pairings/p%201/accept", R"({"device_id":"ap","secret":"s"})"},
      {"concluirTarefaExecutor", PONTO_CHAMA(concluirTarefaExecutor(QStringLiteral("p"), QStringLiteral("t/1"), QStringLiteral("n"),
                                                               QStringLiteral("c"), QStringLiteral("pr"), true)),
       "POST", "/qb/executor-pairings/p/tasks/t%2F1/complete", R"({"nonce":"n","ciphertext":"c","proof":"pr","failed":true})"},
      {"revogarPareamentoExecutor", PONTO_CHAMA(revogarPareamentoExecutor(QStringLiteral("p"))), "DELETE", "/qb/executor-pairings/p", ""},
      {"registrarUsoIaLocal", [](QbSync &q) { return q.registrarUsoIaLocal(10, 20); }, "POST", "/qb/uso-modo",
       R"({"modo":"ia_local","entrada":10,"saida":20,"chamadas":1,"plataforma":"windows"})"},
      {"registrarUsoDeRecurso", [](QbSync &q) { return q.registrarUsoDeRecurso(QStringLiteral("loja_instalou")); }, "POST", "/qb/uso",
       R"({"recurso":"loja_instalou"})"},
      {"enviarEvidenciaCoding", [](QbSync &q) { return q.enviarEvidenciaCoding(Json{{"nota", 5}}); }, "POST",
       "/qb/telemetry/coding", R"({"nota":5})"},
      // Team and messenger.
      {"equipe", PONTO_CHAMA(equipe("GET", QStringLiteral("/salas"), std::nullopt, Consulta{{QStringLiteral("q"), QStringLiteral("a b")}})),
       "GET", "/qb/equipe/salas?q=a%20b", ""},
      {"equipe vazio", PONTO_CHAMA(equipe("POST", QString(), Json{{"a", 1}})), "POST", "/qb/equipe", R"({"a":1})"},
      {"mensagens", PONTO_CHAMA(mensagens("DELETE", QStringLiteral("/conta/1"))), "DELETE", "/qb/mensagens/conta/1", ""},
      // Administration.
      {"painel", PONTO_CHAMA(painel(QStringLiteral("geral"))), "GET", "/qb/admin/painel/geral", ""},
      {"acaoPainel", PONTO_CHAMA(acaoPainel(QStringLiteral("geral"), QStringLiteral("a"), Json{{"x", 1}})), "POST",
       "/qb/admin/painel/geral/acao", R"({"acao":"a","dados":{"x":1}})"},
      {"relatos", PONTO_CHAMA(relatos(QStringLiteral("zade-vexora-ia,app-automatico"))), "GET",
       "/qb/admin/relatos?origem=zade-vexora-ia%2Capp-automatico&limite=60", ""},
      {"relatos hostil", PONTO_CHAMA(relatos(QStringLiteral("a&limite=1#x"))), "GET", "/qb/admin/relatos?origem=a%26limite%3D1%23x&limite=60", ""},
      {"decidirRelato", PONTO_CHAMA(decidirRelato(QStringLiteral("r1"), QStringLiteral("fechar"))), "POST", "/qb/admin/relatos",
       R"({"id":"r1","acao":"fechar"})"},
      {"adminFeedback 0", PONTO_CHAMA(adminFeedback(0)), "GET", "/qb/admin/feedback?days=1", ""},
      {"adminFeedback 365", PONTO_CHAMA(adminFeedback(365)), "GET", "/qb/admin/feedback?days=90", ""},
      {"adminAtividade", PONTO_CHAMA(adminAtividade()), "GET", "/qb/admin/atividade?janela=90&dias=30", ""},
      {"adminRelatorioUso", PONTO_CHAMA(adminRelatorioUso(QString(), QString(), 7, QString())), "GET", "/qb/admin/relatorio-uso?dias=7", ""},
      {"adminRelatorioUso tudo", PONTO_CHAMA(adminRelatorioUso(QStringLiteral("2026-02-01"), QStringLiteral("2026-01-01"), 7, QStringLiteral("pro"))),
       "GET", "/qb/admin/relatorio-uso?dias=7&de=2026-01-01&ate=2026-02-01&plano=pro", ""},
      {"adminFaturas", PONTO_CHAMA(adminFaturas()), "GET", "/qb/admin/faturas?limite=200", ""},
      {"adminContas", PONTO_CHAMA(adminContas(QString())), "GET", "/qb/admin/users", ""},
      {"adminContas busca", PONTO_CHAMA(adminContas(QStringLiteral("ana"))), "GET", "/qb/admin/users?q=ana", ""},
      {"adminConta", PONTO_CHAMA(adminConta(QStringLiteral("u/1"))), "GET", "/qb/admin/users/u%2F1", ""},
      {"adminAjustar", PONTO_CHAMA(adminAjustar(QStringLiteral("u1"), QStringLiteral("plano"), Json("pro"), Json{{"motivo", "m"}})), "POST",
       "/qb/admin/users/u1", R"({"acao":"plano","valor":"pro","motivo":"m"})"},
      {"adminHistoricoConta", PONTO_CHAMA(adminHistoricoConta(QStringLiteral("u1"), QString(), 20, 2, QString())), "GET",
       "/qb/admin/users/u1/historico?pagina=2&limite=20", ""},
      {"adminFaturasConta", PONTO_CHAMA(adminFaturasConta(QStringLiteral("u1"), QStringLiteral("x"), 20, 1, QStringLiteral("pago"))), "GET",
       "/qb/admin/users/u1/faturas?pagina=1&limite=20&q=x&status=pago", ""},
      {"adminConversas", PONTO_CHAMA(adminConversas(QStringLiteral("u1"), QString(), 10, 1, QString())), "GET",
       "/qb/admin/users/u1/conversas?pagina=1&limite=10", ""},
      {"adminComprovanteConta", PONTO_CHAMA(adminComprovanteConta(QStringLiteral("u1"), QStringLiteral("f?1"))), "GET",
       "/qb/admin/users/u1/faturas/f%3F1/comprovante", ""},
      {"adminAviso", PONTO_CHAMA(adminAviso(QStringLiteral("t"), QStringLiteral("T"))), "POST", "/qb/admin/aviso",
       R"({"destino":"*","titulo":"T","texto":"t"})"},
      {"adminAvisos", PONTO_CHAMA(adminAvisos()), "GET", "/qb/admin/aviso", ""},
      {"adminApagarAviso", PONTO_CHAMA(adminApagarAviso(QStringLiteral("a1"))), "DELETE", "/qb/admin/aviso/a1", ""},
      {"adminPresentearRedefinicoesUso", PONTO_CHAMA(adminPresentearRedefinicoesUso(QStringLiteral("m"), 2, QStringLiteral("r"), 30)),
       "POST", "/qb/admin/usage-resets", R"({"destino":"todos","quantidade":2,"validade_dias":30,"request_id":"r","motivo":"m"})"},
  };
}

} // namespace pontos
