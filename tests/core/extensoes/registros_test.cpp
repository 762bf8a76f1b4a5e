/*
 * Feeds literal JSON and plain strings to the MCP record functions and compares the results with
 * exact values. It follows a server record through reading, saving, account export and renaming,
 * then covers the address check, listed tools with their time limits and aliases, and the bounding
 * of tool results and arguments. The cases are direct calls with no store, network or event loop,
 * and they share nothing but a small JSON reader.
 */
#include "core/extensoes/servidor_mcp.h"

#include <gtest/gtest.h>

namespace {
// Dereferences the parse result unchecked, so a literal passed here has to be valid JSON.
Json lido(const char *t) { return *json::ler(std::string(t)); }
} // namespace

TEST(ServidorMcpRegistro, SlugLeituraEFormas) {
  struct Caso {
    const char *nome, *slug;
  };
  // Letters are lowered, a run outside a-z and 0-9 becomes one underscore, and underscores at the
  // ends are dropped. In the second name "çã" is one run and " -- " another, which gives a_o_x. A
  // name with nothing usable gives an empty slug.
  for (const Caso &c : {Caso{"Meu Servidor 2", "meu_servidor_2"}, Caso{"  Ação -- X ", "a_o_x"},
                        Caso{"!!!", ""}, Caso{"GitHub", "github"}})
    EXPECT_EQ(slugDeNome(QString::fromUtf8(c.nome)), QString::fromUtf8(c.slug)) << c.nome;

  const ServidorMcp so = ServidorMcp::fromJson(lido(R"({"nome":"So nome"})"));
  EXPECT_TRUE(so.ligado);
  EXPECT_TRUE(so.url.isEmpty() && so.token.isEmpty() && !so.tokenNoCofre);
  EXPECT_EQ(so.timeoutFerramentaSegundos, 300);
  // A null counts as absent and keeps the default of true; an explicit false is what switches the
  // server off.
  EXPECT_TRUE(ServidorMcp::fromJson(lido(R"({"nome":"a","ligado":null})")).ligado);
  EXPECT_FALSE(ServidorMcp::fromJson(lido(R"({"nome":"a","ligado":false})")).ligado);
  // The limit may come as a number or as digits in text. 120.5 is not cut to 120: it falls back to
  // the default of 300.
  EXPECT_EQ(ServidorMcp::fromJson(lido(R"({"timeout_ferramenta_segundos":"90"})")).timeoutFerramentaSegundos, 90);
  EXPECT_EQ(ServidorMcp::fromJson(lido(R"({"timeout_ferramenta_segundos":120})")).timeoutFerramentaSegundos, 120);
  EXPECT_EQ(ServidorMcp::fromJson(lido(R"({"timeout_ferramenta_segundos":120.5})")).timeoutFerramentaSegundos, 300);
  EXPECT_TRUE(ServidorMcp::fromJson(lido(R"({"tipo_execucao":"processo_local"})")).referenciaLocal);

  ServidorMcp remoto = ServidorMcp::fromJson(lido(R"({"nome":"R","url":"https://x/mcp","token":"segredo"})"));
  EXPECT_TRUE(remoto.tokenNoCofre);
  const Json guardado = remoto.toJson();
  // Compared as text, so key order is part of the expectation. The slug is written out though the
  // input had none, and the token is replaced by the token_no_cofre flag.
  EXPECT_EQ(json::qtexto(guardado),
            QStringLiteral(R"({"nome":"R","slug":"r","url":"https://x/mcp","token_no_cofre":true,"ligado":true,)"
                           R"("exclusivo":false,"permite_projeto_local":false,"permite_projeto_remoto":false,)"
                           R"("timeout_ferramenta_segundos":300})"));

  // With both a command and an address the record counts as a local process: the account copy
  // carries neither, just the reference flag and the device it came from.
  const ServidorMcp proc = ServidorMcp::fromJson(lido(R"({"nome":"P","comando":"npx x","url":"http://a"})"));
  const Json conta = proc.paraSincronia(QStringLiteral("aparelho-1"));
  EXPECT_TRUE(conta["referencia_local"].get<bool>());
  EXPECT_FALSE(conta.contains("comando") || conta.contains("url"));
  EXPECT_EQ(json::str(conta, "aparelho_origem"), QStringLiteral("aparelho-1"));

  // A rename keeps the slug the record had.
  const ServidorMcp renomeado = so.comNome(QStringLiteral("Outro"));
  EXPECT_EQ(renomeado.slug(), QStringLiteral("so_nome"));
}

TEST(ServidorMcpRegistro, CercaDeEnderecos) {
  struct Caso {
    const char *endereco;
    bool token;
    const char *recusa;  // nullptr: accepted
  };
  const char *semHttps = "Com token, o endereço precisa ser https — em http o token atravessa a rede em texto puro "
                         "e qualquer um no caminho o lê.";
  // A token over plain http is accepted for the machine itself, with the host compared without
  // regard to case and the IPv6 form included. The same private-network address is refused with a
  // token and accepted without one.
  for (const Caso &c : {Caso{"", false, "Falta o endereço do servidor."},
                        Caso{"http://LOCALHOST:8080/mcp", true, nullptr}, Caso{"http://[::1]:1/mcp", true, nullptr},
                        Caso{"http://10.0.0.2/mcp", true, semHttps}, Caso{"http://10.0.0.2/mcp", false, nullptr},
                        Caso{"ftp://x.com/mcp", false, "Só https (ou http para a própria máquina)."},
                        Caso{"https://mcp.exemplo.com/mcp", true, nullptr}}) {
    const auto r = CercaMcp::recusa(QString::fromUtf8(c.endereco), c.token);
    if (c.recusa) EXPECT_EQ(r.value_or(QString()), QString::fromUtf8(c.recusa)) << c.endereco;
    else EXPECT_FALSE(r) << c.endereco << " " << r->toStdString();
  }
  EXPECT_TRUE(CercaMcp::recusa(QStringLiteral("sem esquema"), false)->startsWith(QStringLiteral("Endereço inválido.")));
  // The warning is separate from the refusal: plain http to another machine passes the check when
  // no token is involved, yet still earns a warning here.
  EXPECT_TRUE(CercaMcp::aviso(QStringLiteral("http://192.168.0.9/mcp")));
  EXPECT_FALSE(CercaMcp::aviso(QStringLiteral("http://LocalHost/mcp")));
  EXPECT_FALSE(CercaMcp::aviso(QStringLiteral("https://x.com/mcp")));
}

TEST(ServidorMcpRegistro, FerramentaListadaEPrazos) {
  const auto f = FerramentaMcp::deJson(QStringLiteral("s"), lido(R"({"name":"t","annotations":{"destructiveHint":true}})"));
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->pedeConfirmacao);
  EXPECT_EQ(json::qtexto(f->esquema), QStringLiteral(R"({"type":"object","properties":{}})"));
  // A schema that is not an object would make the vendor refuse the turn.
  for (const char *esquema : {R"("texto")", "[1]", "null", "7"}) {
    const auto g = FerramentaMcp::deJson(QStringLiteral("s"), lido((std::string(R"({"name":"t","inputSchema":)") + esquema + "}").c_str()));
    EXPECT_TRUE(g->esquema.is_object() && g->esquema.contains("properties")) << esquema;
  }
  EXPECT_FALSE(FerramentaMcp::deJson(QStringLiteral("s"), lido("[]")));

  // A tools/call limit is held between 30 and 1800 seconds, so 10 rises to 30 and 5000 drops to
  // 1800. tools/list gets 30 even with 5000 configured.
  EXPECT_EQ(timeoutMcpPara(QStringLiteral("tools/call"), 10), 30);
  EXPECT_EQ(timeoutMcpPara(QStringLiteral("tools/call"), 5000), 1800);
  EXPECT_EQ(timeoutMcpPara(QStringLiteral("resources/read"), 90), 90);
  EXPECT_EQ(timeoutMcpPara(QStringLiteral("tools/list"), 5000), 30);

  // Names outside the vendors' rule get a stable alias that fits it.
  for (const QString &n : QStringList{QStringLiteral("mcp__s__ação"), QStringLiteral("mcp__s__") + QString(300, u'x'),
                           QStringLiteral("mcp__s__a.b")}) {
    EXPECT_FALSE(nomeAceitoPeloFornecedor(n));
    EXPECT_TRUE(nomeAceitoPeloFornecedor(apelidoDeFerramenta(n))) << apelidoDeFerramenta(n).toStdString();
    EXPECT_EQ(apelidoDeFerramenta(n), apelidoDeFerramenta(n));
  }
  EXPECT_NE(apelidoDeFerramenta(QStringLiteral("mcp__s__ação")), apelidoDeFerramenta(QStringLiteral("mcp__s__ação2")));
  EXPECT_TRUE(nomeAceitoPeloFornecedor(QStringLiteral("mcp__github__create_issue")));
}

TEST(ConteudoMcp, TextoImagensENotas) {
  const std::string png = "iVBORw0KGgo=";
  Json itens = Json::array();
  for (int i = 0; i < 5; ++i) itens.push_back(Json{{"type", "image"}, {"mimeType", "IMAGE/PNG"}, {"data", png}});
  itens.push_back(Json{{"type", "image"}, {"mimeType", "image/png"}, {"data", ""}});
  itens.push_back(Json{{"type", "image"}, {"mimeType", "text/plain"}, {"data", "AAAA"}});
  itens.push_back(Json{{"type", "audio"}, {"mimeType", "audio/wav"}, {"data", std::string(4000, 'A')}});
  itens.push_back(Json{{"type", "resource"}, {"resource", {{"uri", "file:///a.txt"}, {"text", "conteúdo"}}}});
  itens.push_back(Json{{"type", "resource"}, {"resource", {{"uri", "file:///a.pdf"}, {"mimeType", "application/pdf"}, {"blob", std::string(800, 'A')}}}});
  itens.push_back(Json{{"type", "resource"}, {"resource", {{"uri", "file:///v"}}}});
  itens.push_back(Json{{"type", "resource_link"}, {"uri", "demo://x"}, {"name", "X"}});
  itens.push_back(Json{{"type", "novo"}});
  itens.push_back(7);
  // One character past 5 MB of base64 (5242880). The ceiling applies to the encoded text while the
  // note reports the decoded size: three quarters of 5242881 is about 3932160 bytes, shown as 3.8
  // MB.
  itens.push_back(Json{{"type", "image"}, {"mimeType", "image/jpeg"}, {"data", std::string(5242881, 'A')}});
  const ResultadoMcp r = conteudoMcpParaOModelo(itens);
  // Four images are passed on and the fifth turns into a note. The empty and the oversized one get
  // their own notes though the four places are taken, so those checks come before the count. The
  // bare number 7 adds no line, and the text resource adds two.
  ASSERT_EQ(r.imagens.size(), 4);
  EXPECT_EQ(r.imagens[0].mime, QStringLiteral("image/png"));
  EXPECT_EQ(r.texto.split(u'\n'),
            (QStringList{QStringLiteral("[imagem image/png omitida: só 4 imagens por resultado]"),
                         QStringLiteral("[imagem image/png vazia, ignorada]"),
                         QStringLiteral("[imagem: text/plain, 3 bytes — conteúdo binário não repassado ao modelo]"),
                         QStringLiteral("[áudio: audio/wav, 3 KB — conteúdo binário não repassado ao modelo]"),
                         QStringLiteral("[recurso file:///a.txt]"), QStringLiteral("conteúdo"),
                         QStringLiteral("[recurso file:///a.pdf: application/pdf, 600 bytes — conteúdo binário não repassado ao modelo]"),
                         QStringLiteral("[recurso file:///v sem conteúdo]"),
                         QStringLiteral("[link de recurso: demo://x (X) — leia com mcp_ler_recurso]"),
                         QStringLiteral("[novo]"),
                         QStringLiteral("[imagem image/jpeg com 3.8 MB omitida: passa do teto de 5 MB]")}));
  // 2000000 characters decode to 1500000 bytes, and 1500000 / 1048576 is 1.43.
  EXPECT_EQ(_tamanhoDoBase64(2000000), QStringLiteral("1.4 MB"));
  const ResultadoMcp vazio = conteudoMcpParaOModelo(Json::array());
  EXPECT_TRUE(vazio.texto.isEmpty() && vazio.imagens.isEmpty());
}

TEST(ConteudoMcp, PreviaLimitadaDosArgumentos) {
  Json a = Json::object();
  a["texto"] = std::string(10000, 'a');
  a["lista"] = Json::array();
  for (int i = 0; i < 25; ++i) a["lista"].push_back(i);
  // Five objects deep counted from this one; the value under d is the fifth and is replaced by the
  // nesting note.
  a["fundo"] = Json{{"a", {{"b", {{"c", {{"d", {{"e", 1}}}}}}}}}};
  const QString p = resumirArgumentosMcp(a);
  EXPECT_TRUE(p.contains(QString(600, u'a') + QStringLiteral("… [10000 caracteres]")));
  EXPECT_FALSE(p.contains(QString(601, u'a')));
  EXPECT_TRUE(p.contains(QStringLiteral("[mais 5 itens]")));
  EXPECT_TRUE(p.contains(QStringLiteral(R"("d":"[conteúdo aninhado]")"))) << p.toStdString();
  Json muitos = Json::object();
  for (int i = 0; i < 45; ++i) muitos["k" + std::to_string(i)] = i;
  EXPECT_TRUE(resumirArgumentosMcp(muitos).contains(QStringLiteral(R"("…":"[mais 5 campos]")")));
  // 20 items of 590 characters stay within the item limit and the 600-character cut, so it is the
  // limit on the whole preview that shortens these 11800 characters.
  Json enorme = Json::array();
  for (int i = 0; i < 20; ++i) enorme.push_back(std::string(590, 'b'));
  EXPECT_TRUE(resumirArgumentosMcp(enorme).endsWith(QStringLiteral("… [prévia limitada]")));
}
