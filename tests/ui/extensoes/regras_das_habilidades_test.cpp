// The skills page's rules over the account's catalogue: what is kept and
// where it goes, how providers group and read, what the forms send and
// what a follow makes of the service's answers.
#include "core/extensoes/catalogo_habilidades.h"
#include "core/extensoes/loja_mcp.h"
#include "ui/comum/cartao_personalizar.h"
#include "ui/extensoes/regras_das_habilidades.h"

#include <gtest/gtest.h>

namespace {

// The parse result is dereferenced unchecked, so the text passed in has to be valid JSON.
Json ler(const char *texto) { return *json::ler(std::string(texto)); }

// Keeps the array's order, which the tests rely on when they address entries by index.
QList<Json> lista(const char *texto) {
  QList<Json> r;
  for (const Json &e : ler(texto)) r << e;
  return r;
}

// Reduces the groups to their names in order, so one comparison covers both the grouping and the
// ranking.
QStringList nomes(const QList<conexoes::GrupoDeProvedor> &gs) {
  QStringList r;
  for (const auto &g : gs) r << g.nome;
  return r;
}

} // namespace

// "qb" goes, the maker's tool services move under MCP with their server,
// the external database moves under connections; the entries given stay as
// they were.
TEST(RegrasDasHabilidades, Normalizacao) {
  const QList<Json> dadas = lista(R"([
    {"id": "qb", "nome": "Conta"},
    {"id": "internet", "nome": "Internet", "extra": [1, 2]},
    {"id": "mcp_codigo", "nome": "Código"},
    {"id": "mcp_imagens", "categoria": "habilidade"},
    {"id": "database_read", "nome": "Banco"},
    {"nome": "Sem id"},
    {"id": 7, "nome": "Número"}
  ])");
  const QList<Json> r = normalizarCatalogoHabilidades(dadas);
  // Seven entries go in and only "qb" is dropped, so from here on r[i] comes from dadas[i + 1].
  // The entry without an id is kept.
  ASSERT_EQ(r.size(), 6);
  // The whole entry is compared: a skill that needs no move passes through with keys the rules
  // know nothing of, such as "extra".
  EXPECT_EQ(r[0], dadas[1]);
  EXPECT_EQ(r[1]["tipo"], "nativa");
  EXPECT_EQ(r[1]["categoria"], "mcp");
  // The one tool service whose server is not its id without the prefix: "mcp_codigo" belongs to
  // "execucao_de_codigo", so cutting the prefix would give a name that matches no such server.
  EXPECT_EQ(r[1]["mcp_servidor"], "execucao_de_codigo");
  EXPECT_EQ(r[2]["mcp_servidor"], "imagens");
  // This entry arrived with the category "habilidade"; the move to MCP overrides a category
  // already given.
  EXPECT_EQ(r[2]["categoria"], "mcp");
  EXPECT_EQ(r[3]["categoria"], "conexao");
  EXPECT_EQ(r[3]["grupo"], "Bancos de dados");
  EXPECT_EQ(r[3]["provedor"], "database");
  EXPECT_EQ(r[3]["tipo"], "conectar");
  // The normalised copy of this entry gained a category while the one passed in did not, so
  // callers may go on using their own list.
  EXPECT_FALSE(dadas[4].contains("categoria"));
  // An entry with neither id nor category counts as a skill.
  EXPECT_EQ(habilidades::categoriaDe(r[4]), u"habilidade");
  // A numeric id is read as its text, so 7 and "7" name the same entry.
  EXPECT_EQ(habilidades::idDe(r[5]), u"7");
  // Eight of the nine servers are the id without "mcp_"; a native entry
  // finds its MCP server by that name.
  for (const char *id : {"mcp_imagens", "mcp_documentos", "mcp_planilhas", "mcp_apresentacoes", "mcp_pdf",
                         "mcp_navegador", "mcp_mapas", "mcp_clima"})
    EXPECT_EQ(servidorNativoDaHabilidade(QString::fromLatin1(id)), QString::fromLatin1(id).mid(4)) << id;
  // An id that is no tool service yields nothing, which keeps ordinary skills from being tied to a
  // server.
  EXPECT_FALSE(servidorNativoDaHabilidade(QStringLiteral("internet")));
  EXPECT_EQ(servidorMcpDaHabilidade(ler(R"({"id": "mcp_pdf"})")), QStringLiteral("pdf"));
}

// Rows, cards and sections: "integrada" counts as active and never
// switches; an unavailable entry without a reason reads the sentence.
TEST(RegrasDasHabilidades, LinhasCartoesESecoes) {
  using habilidades::FimDaLinha;
  using habilidades::FimDoCartao;
  // One entry for each outcome: on, built in, available but off, unavailable with a reason, and
  // one with the wrong JSON types. The last shows that the string "true" does not count as
  // available.
  const QList<Json> es = lista(R"([
    {"id": "a", "ligada": true, "disponivel": true},
    {"id": "b", "tipo": "integrada"},
    {"id": "c", "disponivel": true},
    {"id": "d", "motivo": "Só no plano Pro"},
    {"id": "e", "disponivel": "true", "ligada": 1}
  ])");
  EXPECT_EQ(habilidades::fimDaLinha(es[0]), FimDaLinha::chave);
  // "b" has no "disponivel" at all, yet being built in is decided ahead of availability; otherwise
  // it would end up as unavailable.
  EXPECT_EQ(habilidades::fimDaLinha(es[1]), FimDaLinha::integrada);
  EXPECT_EQ(habilidades::fimDaLinha(es[3]), FimDaLinha::info);
  EXPECT_EQ(habilidades::fimDaLinha(es[4]), FimDaLinha::info);
  EXPECT_EQ(habilidades::fimDoCartao(es[0], false), FimDoCartao::ativa);
  // The second argument marks a change in progress, and it wins over the state the entry already
  // has.
  EXPECT_EQ(habilidades::fimDoCartao(es[0], true), FimDoCartao::progresso);
  EXPECT_EQ(habilidades::fimDoCartao(es[1], false), FimDoCartao::integrada);
  EXPECT_EQ(habilidades::fimDoCartao(es[2], false), FimDoCartao::ligar);
  EXPECT_EQ(habilidades::estadoDoCartao(es[1]), u"Ativa");
  EXPECT_EQ(habilidades::estadoDoCartao(es[2]), u"Desligada");
  EXPECT_EQ(habilidades::estadoDoCartao(es[4]), u"Indisponível nesta conta");
  // Built-in entries are drawn at full strength although they never say they are available; only
  // the truly unavailable ones are dimmed.
  EXPECT_FALSE(habilidades::cartaoApagado(es[1]));
  EXPECT_TRUE(habilidades::cartaoApagado(es[3]));
  EXPECT_EQ(habilidades::motivoOuIndisponivel(es[3]), u"Só no plano Pro");
  EXPECT_EQ(habilidades::motivoOuIndisponivel(es[4]), u"Indisponível nesta conta");

  QList<qsizetype> todas;
  for (qsizetype i = 0; i < es.size(); ++i) todas << i;
  // The grid gets the entries and the indices to show, so a filtered view can pass fewer indices
  // over the same list. With all five, "a" and "b" are active, "c" is available, and "d" and "e"
  // are unavailable.
  const auto secoes = habilidades::secoesDaGrade(es, todas);
  ASSERT_EQ(secoes.size(), 3);
  EXPECT_EQ(secoes[0].titulo, u"Ativas");
  EXPECT_EQ(secoes[0].indices.size(), 2);
  EXPECT_FALSE(secoes[0].compacto);
  EXPECT_EQ(secoes[1].titulo, u"Disponíveis");
  EXPECT_TRUE(secoes[1].compacto);
  EXPECT_EQ(secoes[2].titulo, u"Indisponíveis nesta conta");
  EXPECT_TRUE(secoes[2].compacto);
  // Without active entries "Disponíveis" takes the large title.
  const auto semAtivas = habilidades::secoesDaGrade(es, {2, 3});
  // Only "c" and "d" are passed, and the section with no entries is left out instead of being
  // shown empty.
  ASSERT_EQ(semAtivas.size(), 2);
  EXPECT_FALSE(semAtivas[0].compacto);

  // An id missing from the icon table takes the icon of "outro", so a skill newly added by the
  // service still gets one. The detail text has a general sentence for the same case.
  EXPECT_EQ(habilidades::icone(QStringLiteral("sem-tabela")), habilidades::icone(QStringLiteral("outro")));
  EXPECT_NE(habilidades::icone(QStringLiteral("internet")), habilidades::icone(QStringLiteral("outro")));
  EXPECT_EQ(habilidades::detalhe(QStringLiteral("sem-tabela")),
            u"Ligada, esta habilidade fica disponível para a IA usar quando o pedido precisar dela.");
  EXPECT_EQ(habilidades::rotuloCapacidade(QStringLiteral("ver")), u"Ver");
  // A capability without a label is shown as the service sent it, hence the small initial here
  // beside "Ver" above.
  EXPECT_EQ(habilidades::rotuloCapacidade(QStringLiteral("aprovar")), u"aprovar");
  // The search text is trimmed and case is ignored, and a match inside a word is enough: "git" is
  // found in "GitHub".
  EXPECT_TRUE(habilidades::corresponde(QStringLiteral("  GIT "), QStringLiteral("Repos do GitHub")));
  EXPECT_FALSE(habilidades::corresponde(QStringLiteral("git"), QStringLiteral("Agenda")));
}

// Providers by "grupo", else by id; ranked with ties in order of first
// appearance; the key, the account and what is missing.
TEST(RegrasDasHabilidades, Provedores) {
  // The first row has a group made of spaces, which counts as none, so the provider comes from the
  // id. The last has a real group, which is trimmed and used as it stands. An id that points to no
  // provider, like "cloudflare", ends under "Outros".
  const struct {
    const char *entrada;
    const char *provedor;
  } casos[] = {
      {R"({"id": "google_agenda", "grupo": "  "})", "Google"},
      {R"({"id": "whatsapp"})", "Meta"},
      {R"({"id": "facebook_paginas"})", "Meta"},
      {R"({"id": "meta_ads"})", "Meta"},
      {R"({"id": "cloudflare"})", "Outros"},
      {R"({"id": "x", "grupo": " Google Workspace "})", "Google Workspace"},
  };
  for (const auto &c : casos) EXPECT_EQ(conexoes::provedorDe(ler(c.entrada)), QString::fromUtf8(c.provedor)) << c.entrada;

  // The input order differs from the expected one on purpose. "Outros" and "Zeta" close the list
  // in the order they came in, and the two "Google Workspace" entries become a single group.
  const auto grupos = conexoes::porProvedor(lista(R"([
    {"id": "w", "grupo": "Meta"},
    {"id": "o", "grupo": "Outros", "conectado": true},
    {"id": "g1", "grupo": "GitHub"},
    {"id": "gw", "grupo": "Google Workspace", "tipo": "conectar", "conta": "  "},
    {"id": "gw2", "grupo": "Google Workspace", "conta": " ana@x.example ", "tipo": "conectar", "conectado": true},
    {"id": "e", "grupo": "E-mail privado"},
    {"id": "d", "grupo": "Bancos de dados", "tipo": "conectar"},
    {"id": "z", "grupo": "Zeta"}
  ])"));
  EXPECT_EQ(nomes(grupos), (QStringList{QStringLiteral("Google Workspace"), QStringLiteral("E-mail privado"),
                                        QStringLiteral("Bancos de dados"), QStringLiteral("GitHub"),
                                        QStringLiteral("Meta"), QStringLiteral("Outros"), QStringLiteral("Zeta")}));
  // The first entry's account is only spaces and is passed over; the second's is used, trimmed.
  EXPECT_EQ(grupos[0].conta, u"ana@x.example");
  // Both hold at once because the group has one entry still to connect and one connected, so
  // neither may be worked out as the opposite of the other.
  EXPECT_TRUE(grupos[0].faltaConectar);
  EXPECT_TRUE(grupos[0].algumConectado());
  EXPECT_TRUE(grupos[2].faltaConectar);
  // GitHub's entry is not connected either, but it lacks the type "conectar", so there is nothing
  // to connect.
  EXPECT_FALSE(grupos[3].faltaConectar);
  EXPECT_EQ(conexoes::chaveDoProvedor(QStringLiteral("Google Workspace")), u"Google");
  EXPECT_EQ(conexoes::chaveDoProvedor(QStringLiteral("Meta")), u"Meta");
  EXPECT_TRUE(conexoes::conectavel(QStringLiteral("Google Workspace")));
  // Sharing the prefix is not enough to be connectable. "Google Fotos" still ranks with Google at
  // 0 below, but it gets the plain "Conectar" label.
  EXPECT_FALSE(conexoes::conectavel(QStringLiteral("Google Fotos")));
  EXPECT_FALSE(conexoes::conectavel(QStringLiteral("Outros")));
  EXPECT_EQ(conexoes::rotuloConectar(QStringLiteral("Google Workspace"), true), u"Abrindo o Google...");
  EXPECT_EQ(conexoes::rotuloConectar(QStringLiteral("Google Fotos"), false), u"Conectar");
  EXPECT_EQ(conexoes::ordemDoProvedor(QStringLiteral("Google Fotos")), 0);
  EXPECT_EQ(conexoes::rotuloDesconectar(QStringLiteral("Outros")), u"Desconectar");

  // Numbers from the whole catalogue, entries that are not objects skipped.
  const QList<Json> catalogo = lista(R"([
    {"id": "whatsapp", "pode_conectar_mais": true, "numeros": [
      {"phone_number_id": "111", "nome": "Loja", "pista": "4321"}, "lixo", 3,
      {"phone_number_id": "222", "nome": ""}]},
    {"id": "whatsapp", "numeros": "nada"}
  ])");
  // Of the four items in the first entry two are objects, and the second entry's "numeros" is a
  // string and adds none, so two numbers remain.
  const QList<Json> ns = conexoes::numerosWhatsapp(catalogo);
  ASSERT_EQ(ns.size(), 2);
  EXPECT_EQ(conexoes::rotuloDoNumero(ns[0]), u"Loja · •••• 4321");
  // An empty name falls back to "WhatsApp". With no hint the label stops after the dots and the
  // space.
  EXPECT_EQ(conexoes::rotuloDoNumero(ns[1]), u"WhatsApp · •••• ");
  EXPECT_TRUE(conexoes::whatsappPodeMais(catalogo));
  // Only a JSON true allows another number; a string such as "sim" does not.
  EXPECT_FALSE(conexoes::whatsappPodeMais(lista(R"([{"id": "whatsapp", "pode_conectar_mais": "sim"}])")));
}

// Each form sends exactly its body: the keys in order, the texts trimmed
// but the password as typed, the ports read as whole numbers with their
// fallbacks.
TEST(RegrasDasHabilidades, CorposDosFormularios) {
  // Builds the body with the engine, port and label varying. The fixed values carry outer spaces
  // so the trimming shows, and the result is compared as text, which makes the order of the keys
  // part of the check.
  const auto banco = [](const char *engine, const char *porta, const char *rotulo) {
    return json::texto(conexoes::corpoDoBanco({{QStringLiteral("engine"), QString::fromUtf8(engine)},
                                               {QStringLiteral("label"), QString::fromUtf8(rotulo)},
                                               {QStringLiteral("host"), QStringLiteral(" db.exemplo.com ")},
                                               {QStringLiteral("porta"), QString::fromUtf8(porta)},
                                               {QStringLiteral("database"), QStringLiteral("loja ")},
                                               {QStringLiteral("username"), QStringLiteral(" leitor")},
                                               {QStringLiteral("password"), QStringLiteral(" s3 nha ")},
                                               {QStringLiteral("ssl"), false}}));
  };
  // "abc" is no number, so MySQL's 3306 is used; an empty label leaves its key out altogether. The
  // password keeps its outer spaces, since they may belong to it.
  EXPECT_EQ(banco("mysql", "abc", ""), R"({"engine":"mysql","host":"db.exemplo.com","port":3306,"database":"loja","username":"leitor","password":" s3 nha ","ssl":false})");
  EXPECT_EQ(banco("postgresql", " 6543 ", " Loja principal "), R"({"engine":"postgresql","host":"db.exemplo.com","port":6543,"database":"loja","username":"leitor","password":" s3 nha ","ssl":false,"label":"Loja principal"})");
  // The fallback follows the engine: an empty port gives 5432 here, not 3306.
  EXPECT_EQ(banco("postgresql", "", ""), R"({"engine":"postgresql","host":"db.exemplo.com","port":5432,"database":"loja","username":"leitor","password":" s3 nha ","ssl":false})");
  // Out of range is the service's to refuse.
  EXPECT_EQ(banco("mariadb", "70000", ""), R"({"engine":"mariadb","host":"db.exemplo.com","port":70000,"database":"loja","username":"leitor","password":" s3 nha ","ssl":false})");

  // A blank user name takes the trimmed address, an unreadable SMTP port becomes 465 and an empty
  // SMTP security becomes "ssl", while the values given for IMAP are kept.
  EXPECT_EQ(json::texto(conexoes::corpoDoEmail({{QStringLiteral("email"), QStringLiteral(" ana@exemplo.com ")},
                                                {QStringLiteral("username"), QStringLiteral("  ")},
                                                {QStringLiteral("password"), QStringLiteral("app senha ")},
                                                {QStringLiteral("imap_host"), QStringLiteral("imap.exemplo.com")},
                                                {QStringLiteral("imap_port"), QStringLiteral("993")},
                                                {QStringLiteral("imap_security"), QStringLiteral("starttls")},
                                                {QStringLiteral("smtp_host"), QStringLiteral(" smtp.exemplo.com")},
                                                {QStringLiteral("smtp_port"), QStringLiteral("x")},
                                                {QStringLiteral("smtp_security"), QString()}})),
            R"({"email":"ana@exemplo.com","username":"ana@exemplo.com","password":"app senha ","imap_host":"imap.exemplo.com","imap_port":993,"imap_security":"starttls","smtp_host":"smtp.exemplo.com","smtp_port":465,"smtp_security":"ssl"})");
  // Unlike the passwords above, the token is trimmed along with the other two fields.
  EXPECT_EQ(json::texto(conexoes::corpoDoWhatsapp({{QStringLiteral("numero"), QStringLiteral(" +55 11 90000-0000 ")},
                                                   {QStringLiteral("phone_number_id"), QStringLiteral(" 123 ")},
                                                   {QStringLiteral("token"), QStringLiteral(" EAAB ")}})),
            R"({"numero":"+55 11 90000-0000","phone_number_id":"123","token":"EAAB"})");
}

// What a follow makes of the service's answers, and which addresses may
// reach the browser.
TEST(RegrasDasHabilidades, VereditosEEnderecos) {
  EXPECT_EQ(conexoes::veredictoDoEstado(ler(R"({"conectado": true})")), u"success");
  EXPECT_EQ(conexoes::veredictoDoEstado(ler(R"({"conectado": "true"})")), u"pending");
  // An answer that is not an object throws instead of reading as "pending", so a malformed reply
  // cannot be taken for a connection still under way.
  EXPECT_THROW(conexoes::veredictoDoEstado(ler(R"([1])")), std::exception);
  QString ultimo;
  // "done" alone is no success: the result must also carry the mode "coexistencia". An "error"
  // text is passed on untouched, even when it is only spaces, while "ultimo_erro" is trimmed and
  // leaves the verdict at "pending".
  const struct {
    const char *resposta;
    const char *veredicto;
    const char *ultimoErro;
  } casos[] = {
      {R"({"status": "done", "result": {"modo": "coexistencia"}})", "success", ""},
      {R"({"status": "done", "result": {"modo": "api"}})", "error:A conexão concluída não é do WhatsApp Business do celular", ""},
      {R"({"status": "done"})", "error:A conexão concluída não é do WhatsApp Business do celular", ""},
      {R"({"status": "error", "error": "Recusado pela Meta"})", "error:Recusado pela Meta", ""},
      {R"({"status": "error"})", "error:Não conectou", ""},
      {R"({"status": "error", "error": "   "})", "error:   ", ""},
      {R"({"status": "pending", "ultimo_erro": "  Aguardando a Meta "})", "pending", "Aguardando a Meta"},
  };
  for (const auto &c : casos) {
    // Cleared for each row, so a text left by one answer cannot pass for the result of the next.
    ultimo.clear();
    EXPECT_EQ(conexoes::veredictoDaCoexistencia(ler(c.resposta), &ultimo), QString::fromUtf8(c.veredicto)) << c.resposta;
    EXPECT_EQ(ultimo, QString::fromUtf8(c.ultimoErro)) << c.resposta;
  }
  EXPECT_TRUE(conexoes::enderecoDaAutorizacao(QStringLiteral("https://accounts.example/o?x=1")));
  EXPECT_TRUE(conexoes::enderecoDaAutorizacao(QStringLiteral("http://127.0.0.1:9/auth")));
  for (const char *ruim : {"", "   ", "file:///etc/passwd", "javascript:x", "https://", "ftp://x.example/a"})
    EXPECT_FALSE(conexoes::enderecoDaAutorizacao(QString::fromLatin1(ruim))) << ruim;
  EXPECT_EQ(conexoes::portaDe(QStringLiteral(" 6543 "), 1), 6543);
  // A fraction is not cut down to 65; the whole text must be an integer or the fallback, here 1,
  // is returned.
  EXPECT_EQ(conexoes::portaDe(QStringLiteral("65.5"), 1), 1);
}

// The icon tile's colour is the key's h × 31 + u hash over eight colours;
// the grid has two columns from 640 wide.
TEST(PecasPersonalizar, CorDaChaveEColunas) {
  // Worked through for "abc": 97 × 31 + 98 = 3105, then 3105 × 31 + 99 = 96354, which leaves 2
  // when divided by eight.
  EXPECT_EQ(corDoIconePersonalizar(QStringLiteral("abc")), 0xFF0D9488u);
  EXPECT_EQ(corDoIconePersonalizar(QStringLiteral("github")), 0xFFD97706u);
  // With no characters the hash stays at 0, so an empty key still gets a colour.
  EXPECT_EQ(corDoIconePersonalizar(QString()), 0xFF2563EBu);
  // Long keys wrap past 31 bits and stay the same across calls.
  const QString longa(500, u'\uFFFF');
  // In C++ the remainder of a negative number is not positive, so a hash that wrapped below zero
  // could not serve as a colour index; a key of 500 high characters exercises that range.
  EXPECT_EQ(corDoIconePersonalizar(longa), corDoIconePersonalizar(QString(longa)));
  // The width is a real number and is not rounded: 639.9 still gives one column.
  EXPECT_EQ(colunasDaGradePersonalizar(639.9), 1);
  EXPECT_EQ(colunasDaGradePersonalizar(640), 2);
}
