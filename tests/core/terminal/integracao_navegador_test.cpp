/*
 * Tests the local bridge between the program and a browser extension over real loopback sockets.
 * The fixture starts a bridge on a free port, and peers posing as the extension pair with a code,
 * greet with the token they got, and then receive commands. A command is started first, answered
 * by the peer with the same id, and only then awaited. Tests also move the bridge's clock, make
 * the vault refuse writes and shorten limits to reach the failure paths. One test runs the
 * extension in Chromium instead of a simulated peer.
 */
#include "core/terminal/integracao_navegador.h"

#include "../../data/preferencias/store_teste.h"
#include "data/base/console.h"
#include "par_do_navegador.h"

#include <QCryptographicHash>
#include <QImage>
#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Origin the peers present. The scheme is what admits them: the HTTP cases below get through with
// just "x" after it.
const QString kExtensao = QStringLiteral("chrome-extension://abcdefghijklmnopabcdefghijklmnop");

// A null origin leaves the header out, while an empty one sends "Origin: " with no value, so both
// cases can be tested. Each line in extra must bring its own CRLF, since only the blank line that
// ends the head is added here.
QByteArray cabecaHttp(const QByteArray &caminho, const QByteArray &origem, const QByteArray &extra = {}) {
  QByteArray r = "GET " + caminho + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (!origem.isNull()) r += "Origin: " + origem + "\r\n";
  return r + extra + "\r\n";
}

// Encodes a plain red image in memory. The fill is needed because a QImage built from a size
// starts with uninitialised pixels.
QByteArray pngDe(int w, int h) {
  QImage i(w, h, QImage::Format_RGB32);
  i.fill(Qt::red);
  QByteArray b;
  QBuffer buf(&b);
  buf.open(QIODevice::WriteOnly);
  i.save(&buf, "PNG");
  return b;
}

} // namespace

// Holds the bridge most tests use, in ponte. Tests that need other limits build another with
// nova() on the same store.
class IntegracaoNavegadorTest : public ComStore {
protected:
  void SetUp() override {
    // Comes first because nova() dereferences store.
    ComStore::SetUp();
    ponte = nova();
  }
  // Returns a bridge whose iniciar() has already finished, so ouvindo() and porta() can be read at
  // once. Port 0 lets the system choose a free port, which allows several bridges to run side by
  // side.
  std::unique_ptr<IntegracaoNavegador> nova(std::chrono::milliseconds limite = std::chrono::milliseconds(12000),
                                            std::chrono::milliseconds saudacao = std::chrono::milliseconds(5000)) {
    OpcoesDaIntegracaoNavegador o;
    o.porta = 0;
    o.limiteDoComando = limite;
    o.limiteDaSaudacao = saudacao;
    // The clock reads the field at each call, so a test ages a code by adding to agora instead of
    // waiting. The lambda holds this, so the bridge must not outlive the fixture.
    o.agoraMs = [this] { return agora; };
    auto p = std::make_unique<IntegracaoNavegador>(*store, o);
    rodar(p->iniciar());
    return p;
  }
  // A peer that paired and greeted; its token.
  QString parearESaudar(ParDoNavegador &par, const char *navegador = "Chrome/126") {
    EXPECT_TRUE(par.abriu());
    // The code comes from ponte, so the peer must be connected to that bridge and not to one a
    // test holds in a local variable.
    const QString codigo = ponte->novoCodigoPareamento();
    par.enviar(Json{{"type", "pair"}, {"code", codigo.toStdString()}, {"browser", navegador}});
    const auto r = par.mensagem("pair_result");
    EXPECT_TRUE(r && r->value("ok", false));
    // EXPECT does not stop the function: a failed pairing goes on with an empty token, and the
    // greeting check then reports its own failure.
    const QString token = r ? QString::fromStdString(r->value("token", "")) : QString();
    par.enviar(Json{{"type", "hello"}, {"token", token.toStdString()}, {"browser", navegador}, {"version", "1.2.0"}});
    const auto h = par.mensagem("hello_result");
    EXPECT_TRUE(h && h->value("ok", false));
    return token;
  }
  // The next command the peer receives.
  Json comando(ParDoNavegador &par) {
    const auto c = par.mensagem("command");
    EXPECT_TRUE(c.has_value());
    // Falls back to an empty object so that an empty optional is not dereferenced when no command
    // arrives.
    return c.value_or(Json::object());
  }

  // Milliseconds. Declared before ponte, so it is destroyed after the bridge whose clock reads it.
  qint64 agora = 1'700'000'000'000;
  std::unique_ptr<IntegracaoNavegador> ponte;
};

TEST_F(IntegracaoNavegadorTest, SoOrigemDeExtensaoPassaEACaminhoDecide) {
  ASSERT_TRUE(ponte->ouvindo());
  const quint16 porta = ponte->porta();
  // The origin is judged before the path: a web page asking for /health gets 403, while an
  // extension asking for an unknown path gets 404. A null and an empty origin are both refused.
  // /ws without the upgrade headers is a 404 even for an extension.
  struct Caso {
    QByteArray caminho, origem, extra;
    int status;
  } casos[] = {
      {"/health", "https://exemplo.com", {}, 403},
      {"/health", QByteArray(), {}, 403},
      {"/health", "", {}, 403},
      {"/ws", "http://localhost:3000", "Upgrade: websocket\r\nConnection: Upgrade\r\n", 403},
      {"/health", "moz-extension://x", {}, 200},
      {"/ws", "chrome-extension://x", {}, 404},
      {"/outro", "safari-web-extension://x", {}, 404},
  };
  for (const Caso &c : casos) {
    const auto [status, tudo] = pedirHttp(porta, cabecaHttp(c.caminho, c.origem, c.extra));
    EXPECT_EQ(status, c.status) << c.caminho.constData() << " " << c.origem.constData();
    // A reply that ends at the blank line after the head carries no body.
    if (c.status != 200) {
      EXPECT_TRUE(tudo.endsWith("\r\n\r\n")) << "corpo vazio";
    } else {
      // The bridge echoes the caller's origin. The literal matches the single row that expects
      // 200, so another such row would need its own origin checked here.
      EXPECT_TRUE(tudo.contains("Access-Control-Allow-Origin: moz-extension://x\r\n"));
      EXPECT_TRUE(tudo.contains("Cache-Control: no-store\r\n"));
      EXPECT_TRUE(tudo.contains("application/json; charset=utf-8"));
      EXPECT_TRUE(tudo.endsWith(R"({"ok":true,"paired":false})"));
    }
  }
  // A web page's socket is refused before it becomes one.
  ParDoNavegador pagina(porta, QStringLiteral("https://exemplo.com"));
  const auto r = pagina.evento("recusado");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->value("status", 0), 403);
  EXPECT_FALSE(ponte->conectado());
}

TEST_F(IntegracaoNavegadorTest, PareiaSaudaRelataEOTokenSobreviveAoReinicio) {
  ParDoNavegador par(ponte->porta(), kExtensao);
  ASSERT_TRUE(par.abriu());
  // Before greeting, nothing but pairing and greeting is heard.
  par.enviar(Json{{"type", "tab"}, {"title", "x"}});
  // When no message arrives, value_or gives a null Json whose lookup is null too, so the
  // comparison fails without a crash. The same form is used throughout.
  EXPECT_EQ(par.mensagem("error").value_or(Json())["message"], "not_authenticated");

  const QString codigo = ponte->novoCodigoPareamento();
  ASSERT_EQ(codigo.size(), 6);
  EXPECT_EQ(ponte->codigoPendente(), codigo);
  // One wrong guess does not withdraw the code: the right one still pairs just below.
  par.enviar(Json{{"type", "pair"}, {"code", "000000"}});
  EXPECT_EQ(par.mensagem("pair_result").value_or(Json())["error"], "invalid_code");
  par.enviar(Json{{"type", "pair"}, {"code", codigo.toStdString()}, {"browser", "Mozilla/5.0 Chrome/126 Edg/126"}});
  const auto r = par.mensagem("pair_result");
  ASSERT_TRUE(r && r->value("ok", false));
  const QString token = QString::fromStdString(r->value("token", ""));
  EXPECT_EQ(token.size(), 43);
  // The client id is the first 16 hex digits (8 bytes) of the token's SHA-256. It depends on the
  // token alone, so connections that greet with the same token share an id.
  EXPECT_EQ(QString::fromStdString(r->value("clientId", "")),
            QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex().left(16)));
  // The string sent contains both Chrome and Edg, and Edg wins.
  EXPECT_EQ(r->value("browser", ""), "Microsoft Edge");
  EXPECT_FALSE(ponte->codigoPendente()) << "a code pairs once";
  EXPECT_FALSE(ponte->conectado()) << "pairing does not greet";
  // "paired" tells whether a pairing exists, not whether a browser is connected: nobody has
  // greeted yet.
  EXPECT_TRUE(pedirHttp(ponte->porta(), cabecaHttp("/health", "chrome-extension://x")).second.endsWith(R"("paired":true})"));
  EXPECT_EQ(rodar(store->tokensNavegador()).value(QString::fromStdString(r->value("clientId", ""))), token);

  // A wrong token is answered without closing the connection, as the next hello goes through the
  // same socket.
  par.enviar(Json{{"type", "hello"}, {"token", "errado"}});
  EXPECT_EQ(par.mensagem("hello_result").value_or(Json())["error"], "invalid_token");
  // Sites are trimmed, lowercased and merged: "Banco.com" and "banco.com " reach the extension as
  // a single "banco.com". The greeting's answer carries this configuration.
  rodar(store->setSitesBloqueadosNavegador({QStringLiteral("Banco.com"), QStringLiteral("banco.com ")}));
  par.enviar(Json{{"type", "hello"}, {"token", token.toStdString()}, {"browser", "Chrome"}});
  const auto h = par.mensagem("hello_result");
  ASSERT_TRUE(h);
  EXPECT_EQ(json::texto((*h)["config"]), R"({"policy":"perguntar","blocked":["banco.com"]})");
  ASSERT_TRUE(ponte->conectado());
  EXPECT_EQ(ponte->clientes().first().nome, QStringLiteral("Google Chrome"));
  // The hello had no version, which reads as an empty string, whereas the title is an empty
  // optional until a tab is reported.
  EXPECT_EQ(ponte->clientes().first().versao, QString());
  EXPECT_FALSE(ponte->clientes().first().titulo);

  par.enviar(Json{{"type", "tab"}, {"title", "Primeira"}, {"url", "https://a.com/"}});
  par.enviar(Json{{"type", "tab"}, {"title", "  "}, {"url", "https://b.com/"}});
  // A result nobody waits for still reports the tab.
  par.enviar(Json{{"type", "result"}, {"id", "desconhecido"}, {"ok", true}, {"title", "Segunda"}});
  // Text that is not JSON and JSON that is not an object get the same error, and the connection
  // stays open. Waiting for these answers also gives the bridge time to handle the tab messages
  // sent before them, which the checks below rely on.
  par.enviarTexto(QStringLiteral("isto não é JSON"));
  EXPECT_EQ(par.mensagem("error").value_or(Json())["message"], "invalid_json");
  par.enviarTexto(QStringLiteral("[1,2]"));
  EXPECT_EQ(par.mensagem("error").value_or(Json())["message"], "invalid_json");
  // The result brought a title and no url, so the url is still the one from the second tab
  // message: a field that is not sent keeps its value.
  EXPECT_EQ(ponte->clientes().first().titulo, QStringLiteral("Segunda"));
  EXPECT_EQ(ponte->clientes().first().url, QStringLiteral("https://b.com/"));

  rodar(store->setPoliticaSitesNavegador(QStringLiteral("todos")));
  // Pushes the new policy to a browser that has already greeted, which would otherwise keep the
  // configuration from its hello_result.
  ponte->sincronizarConfiguracao();
  EXPECT_EQ(par.mensagem("config").value_or(Json())["config"]["policy"], "todos");

  // The stop says goodbye with 1001; the token stays for the next start.
  rodar(ponte->parar());
  const auto fechado = par.evento("fechado");
  ASSERT_TRUE(fechado);
  EXPECT_EQ(fechado->value("codigo", 0), 1001);
  EXPECT_EQ(fechado->value("motivo", ""), "Vexora encerrado");
  EXPECT_FALSE(ponte->conectado());

  // The next bridge can know the token only through the store, so a hello accepted without pairing
  // shows that it was saved.
  reabrir();
  ponte = nova();
  ParDoNavegador depois(ponte->porta(), kExtensao);
  ASSERT_TRUE(depois.abriu());
  depois.enviar(Json{{"type", "hello"}, {"token", token.toStdString()}});
  EXPECT_EQ(depois.mensagem("hello_result").value_or(Json())["ok"], true);
  // The name comes from each greeting and is not kept with the token: this client paired as Edge,
  // greeted as Chrome, and now sends no name, which gives the default.
  EXPECT_EQ(ponte->clientes().first().nome, QStringLiteral("Navegador"));
}

TEST_F(IntegracaoNavegadorTest, CodigoVenceSaiDepoisDeCincoErrosEUmNovoSubstitui) {
  ParDoNavegador par(ponte->porta(), kExtensao);
  ASSERT_TRUE(par.abriu());
  const QString velho = ponte->novoCodigoPareamento();
  const QString codigo = ponte->novoCodigoPareamento();
  // Two generated codes may happen to be equal. The old one would then still pair, so the check is
  // skipped.
  if (velho != codigo) {
    par.enviar(Json{{"type", "pair"}, {"code", velho.toStdString()}});
    EXPECT_EQ(par.mensagem("pair_result").value_or(Json())["ok"], false);
  }
  // Just over five minutes on the bridge's clock, enough for the code to expire.
  agora += 300'001;
  par.enviar(Json{{"type", "pair"}, {"code", codigo.toStdString()}});
  EXPECT_EQ(par.mensagem("pair_result").value_or(Json())["error"], "invalid_code");
  EXPECT_EQ(ponte->codigoPendente(), codigo) << "an expired code stays shown";

  const QString novo = ponte->novoCodigoPareamento();
  for (int i = 0; i < IntegracaoNavegador::kTentativasDoCodigo; ++i) {
    // Gives six-digit codes that differ from novo. For 123456 the first try is 100000 + 123457 =
    // 223457; for 950000 it is 100000 + 950001 % 900000 = 150001. A result equal to novo would
    // need an i of 799999.
    par.enviar(Json{{"type", "pair"}, {"code", QString::number(100000 + (novo.toInt() + 1 + i) % 900000).toStdString()}});
    EXPECT_EQ(par.mensagem("pair_result").value_or(Json())["error"], "invalid_code");
  }
  EXPECT_FALSE(ponte->codigoPendente()) << "five wrong codes withdraw it";
  // Once withdrawn, the right code gets the same answer as a wrong one.
  par.enviar(Json{{"type", "pair"}, {"code", novo.toStdString()}});
  EXPECT_EQ(par.mensagem("pair_result").value_or(Json())["error"], "invalid_code");
  EXPECT_TRUE(rodar(store->tokensNavegador()).isEmpty());
}

TEST_F(IntegracaoNavegadorTest, ComandosVaoAoPrimeiroComOsCamposDoPedidoPorUltimo) {
  // With no browser connected, the two reads return an empty optional, while agir throws.
  EXPECT_FALSE(rodar(ponte->lerAbaAtiva()));
  EXPECT_FALSE(rodar(ponte->capturarAbaAtiva()));
  EXPECT_THROW(rodar(ponte->agir(QStringLiteral("clicar"), Json::object())), std::runtime_error);

  ParDoNavegador primeiro(ponte->porta(), kExtensao), segundo(ponte->porta(), kExtensao);
  parearESaudar(primeiro);
  parearESaudar(segundo, "Safari/17");

  // The command leaves at once, but its result is awaited only after the peer answers. Awaiting it
  // here would just run into the time limit, since the reply is sent by this same test.
  auto leitura = ponte->lerAbaAtiva();
  Json c = comando(primeiro);
  EXPECT_EQ(c["action"], "read_active_tab");
  const std::string id = c.value("id", "");
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+-\\d{1,4}$")).match(QString::fromStdString(id)).hasMatch()) << id;
  // Strings come back trimmed and visual is kept as an object, while the number given as rede does
  // not appear in the result.
  primeiro.enviar(Json{{"type", "result"}, {"id", id}, {"ok", true}, {"title", " Página "}, {"url", "http://x/"},
                       {"text", " corpo "}, {"visual", {{"contagens", {{"imagensQuebradas", 1}}}}}, {"rede", 3}});
  EXPECT_EQ(rodar(std::move(leitura)),
            QStringLiteral(R"({"title":"Página","url":"http://x/","text":"corpo","visual":{"contagens":{"imagensQuebradas":1}}})"));

  // The model's arguments cannot change what the gate allowed, nor the id.
  auto acao = ponte->agir(QStringLiteral("clicar"),
                          Json{{"acao", "clicar"}, {"type", "hello"}, {"id", "forjado"}, {"action", "revoke"}, {"x", 4}});
  c = comando(primeiro);
  EXPECT_EQ(c["type"], "command");
  EXPECT_EQ(c["action"], "clicar");
  EXPECT_NE(c["id"], "forjado");
  // An argument whose name does not clash with the bridge's own fields arrives as given.
  EXPECT_EQ(c["x"], 4);
  // A refusal by the browser is returned as a sentence and not thrown; without an error text the
  // reason is "falha desconhecida". Exceptions are for commands that got no answer.
  primeiro.enviar(Json{{"type", "result"}, {"id", c["id"]}, {"ok", false}});
  EXPECT_EQ(rodar(std::move(acao)), QStringLiteral("Não foi possível agir no navegador: falha desconhecida"));
  // A success that brings no text gets a generic sentence.
  acao = ponte->agir(QStringLiteral("rolar"), Json::object());
  c = comando(primeiro);
  primeiro.enviar(Json{{"type", "result"}, {"id", c["id"]}, {"ok", true}});
  EXPECT_EQ(rodar(std::move(acao)), QStringLiteral("Ação concluída."));

  // Captures: a PNG data URL only, within 9 MiB.
  const QByteArray png = pngDe(40, 30);
  // The JPEG row carries the same bytes as the accepted one, so the type in the prefix alone
  // refuses it. The last row is valid base64 that decodes to 3 bytes over kMaiorImagem.
  struct Caso {
    std::string dataUrl;
    bool imagem;
  } casos[] = {
      {"data:image/png;base64," + png.toBase64().toStdString(), true},
      {"data:image/jpeg;base64," + png.toBase64().toStdString(), false},
      {"data:image/png;base64,", false},
      {"data:image/png;base64,@@não é base64@@", false},
      {"data:image/png;base64," + QByteArray(IntegracaoNavegador::kMaiorImagem + 3, 'a').toBase64().toStdString(), false},
  };
  for (const Caso &k : casos) {
    auto captura = ponte->capturarAbaAtiva();
    c = comando(primeiro);
    EXPECT_EQ(c["action"], "capture_screenshot");
    primeiro.enviar(Json{{"type", "result"}, {"id", c["id"]}, {"ok", true}, {"dataUrl", k.dataUrl}});
    const auto r = rodar(std::move(captura));
    // The URL is cut in the message because the last row is huge: with a 9 MiB cap, 9,437,187
    // bytes become 12,582,916 base64 characters.
    EXPECT_EQ(r.has_value(), k.imagem) << k.dataUrl.substr(0, 30);
    if (k.imagem) EXPECT_EQ(*r, png);
  }

  // When the first goes, the next one is the target.
  primeiro.ordem(Json{{"fechar", true}});
  ASSERT_TRUE(primeiro.evento("fechado"));
  // The peer may see the close before the bridge has removed the client, so the list itself is
  // waited for.
  esperarAte([&] { return ponte->clientes().size() == 1; });
  ASSERT_EQ(ponte->clientes().size(), 1);
  EXPECT_EQ(ponte->clientes().first().nome, QStringLiteral("Safari"));
  leitura = ponte->lerAbaAtiva();
  c = comando(segundo);
  segundo.enviar(Json{{"type", "result"}, {"id", c["id"]}, {"ok", true}, {"text", "  "}});
  EXPECT_FALSE(rodar(std::move(leitura))) << "no text and no visual report";
}

TEST_F(IntegracaoNavegadorTest, SemRespostaNoPrazoEEncerradaNoMeio) {
  // The new bridge is running before the assignment destroys the one from SetUp; each has its own
  // port, so they do not collide. This peer leaves its commands unanswered, so each one lasts the
  // full 300 ms.
  ponte = nova(std::chrono::milliseconds(300));
  ParDoNavegador par(ponte->porta(), kExtensao);
  parearESaudar(par);
  EXPECT_FALSE(rodar(ponte->lerAbaAtiva()));
  EXPECT_THROW(rodar(ponte->agir(QStringLiteral("clicar"), Json::object())), std::runtime_error);
  // A result that comes late still reports the tab.
  const Json c = comando(par);
  par.enviar(Json{{"type", "result"}, {"id", c["id"]}, {"ok", true}, {"title", "Tarde"}});
  par.enviar(Json{{"type", "tab"}, {"url", "http://depois/"}});
  // The tab message was sent after the late result and is the first to bring a url. Once the url
  // shows, the result has been handled too and the title can be checked.
  esperarAte([&] { return ponte->clientes().first().url.has_value(); });
  EXPECT_EQ(ponte->clientes().first().titulo, QStringLiteral("Tarde"));

  // A limit this long leaves the stop as the only thing that can end the command during the test.
  ponte = nova(std::chrono::milliseconds(60000));
  ParDoNavegador outro(ponte->porta(), kExtensao);
  parearESaudar(outro);
  auto acao = ponte->agir(QStringLiteral("clicar"), Json::object());
  // Waits until the command has reached the peer, so that it is truly pending when the bridge
  // stops.
  comando(outro);
  rodar(ponte->parar());
  try {
    rodar(std::move(acao));
    ADD_FAILURE() << "a pending command fails when the bridge stops";
  } catch (const std::exception &e) {
    // Other failures of agir are also runtime errors, so the text is what ties this one to the
    // stop.
    EXPECT_STREQ(e.what(), "integração encerrada");
  }
}

TEST_F(IntegracaoNavegadorTest, RevogarFechaCom1008MesmoQuandoOCofreRecusa) {
  ParDoNavegador a(ponte->porta(), kExtensao), b(ponte->porta(), kExtensao);
  const QString token = parearESaudar(a);
  ASSERT_TRUE(b.abriu());
  // b greets with a's token without pairing, so one pairing has two connections and both appear in
  // clientes().
  b.enviar(Json{{"type", "hello"}, {"token", token.toStdString()}});
  ASSERT_TRUE(b.mensagem("hello_result"));
  ASSERT_EQ(ponte->clientes().size(), 2);
  const QString id = ponte->clientes().first().id;
  // One call closes each connection that shares the id, not just the first in the list.
  rodar(ponte->revogar(id));
  for (ParDoNavegador *p : {&a, &b}) {
    const auto f = p->evento("fechado");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->value("codigo", 0), 1008);
    EXPECT_EQ(f->value("motivo", ""), "Pareamento revogado");
  }
  EXPECT_FALSE(ponte->conectado());
  EXPECT_TRUE(rodar(store->tokensNavegador()).isEmpty());

  // The store refuses: the browser is disconnected all the same, and the
  // caller hears that the revocation was not saved.
  ParDoNavegador c(ponte->porta(), kExtensao);
  parearESaudar(c);
  cofre->recusarGravacoes = true;
  // first() is c, because the earlier revocation left the list empty.
  EXPECT_THROW(rodar(ponte->revogar(ponte->clientes().first().id)), CofreIndisponivel);
  EXPECT_EQ(c.evento("fechado").value_or(Json())["codigo"], 1008);
  EXPECT_FALSE(ponte->conectado());

  // The extension gives up its own pairing.
  cofre->recusarGravacoes = false;
  ParDoNavegador d(ponte->porta(), kExtensao);
  parearESaudar(d);
  // The message names no id: it revokes the pairing of the connection that sends it.
  d.enviar(Json{{"type", "revoke"}});
  EXPECT_EQ(d.evento("fechado").value_or(Json())["codigo"], 1008);
}

// A pairing the vault cannot save is answered with the failure, leaves no
// token behind, and the same code pairs once the vault takes it.
TEST_F(IntegracaoNavegadorTest, PareamentoNaoGravadoRespondeAFalha) {
  ParDoNavegador par(ponte->porta(), kExtensao);
  ASSERT_TRUE(par.abriu());
  const QString codigo = ponte->novoCodigoPareamento();
  cofre->recusarGravacoes = true;
  par.enviar(Json{{"type", "pair"}, {"code", codigo.toStdString()}});
  const auto r = par.mensagem("pair_result");
  ASSERT_TRUE(r);
  // The default is true, so an answer without the field fails the check as well.
  EXPECT_EQ(r->value("ok", true), false);
  EXPECT_EQ(r->value("error", ""), "token_not_saved");
  EXPECT_EQ(ponte->codigoPendente(), codigo);
  // Shows that the running bridge does not count the failed pairing either.
  EXPECT_TRUE(pedirHttp(ponte->porta(), cabecaHttp("/health", kExtensao.toUtf8())).second.endsWith(R"("paired":false})"));
  cofre->recusarGravacoes = false;
  par.enviar(Json{{"type", "pair"}, {"code", codigo.toStdString()}});
  const auto depois = par.mensagem("pair_result");
  EXPECT_TRUE(depois && depois->value("ok", false));
  EXPECT_FALSE(ponte->codigoPendente());
}

// Connections that do not finish their head or do not greet in time are
// dropped, a greeted one stays; past the cap of those not greeted, new ones
// are closed as they arrive.
TEST_F(IntegracaoNavegadorTest, ConexoesSemSaudacaoCaemNoPrazoEComTeto) {
  {
    const auto curta = nova(std::chrono::milliseconds(12000), std::chrono::milliseconds(300));
    // saudado will greet, mudo opens its WebSocket and says nothing, and cru, further down,
    // connects without sending even a request head.
    ParDoNavegador saudado(curta->porta(), kExtensao), mudo(curta->porta(), kExtensao);
    ASSERT_TRUE(saudado.abriu());
    // The code must come from curta, so parearESaudar, which takes codes from ponte, cannot be
    // used.
    const QString codigo = curta->novoCodigoPareamento();
    saudado.enviar(Json{{"type", "pair"}, {"code", codigo.toStdString()}});
    const auto r = saudado.mensagem("pair_result");
    ASSERT_TRUE(r && r->value("ok", false));
    saudado.enviar(Json{{"type", "hello"}, {"token", r->value("token", "")}});
    ASSERT_TRUE(saudado.mensagem("hello_result"));
    ASSERT_TRUE(mudo.abriu());
    QTcpSocket cru;
    cru.connectToHost(QHostAddress::LocalHost, curta->porta());
    ASSERT_TRUE(esperarAte([&] { return cru.state() == QAbstractSocket::ConnectedState; }));
    EXPECT_TRUE(mudo.evento("fechado"));
    EXPECT_TRUE(esperarAte([&] { return cru.state() == QAbstractSocket::UnconnectedState; }));
    // saudado connected before the two that were dropped, so its own 300 ms have passed as well
    // and only the greeting kept it open.
    EXPECT_TRUE(curta->conectado());
    // With 0 it checks what has already arrived instead of waiting for a close that should not
    // come.
    EXPECT_FALSE(saudado.evento("fechado", 0));
  }

  std::vector<std::unique_ptr<QTcpSocket>> calados;
  // Opens one socket more than the cap, and none of them sends a byte.
  for (int i = 0; i < IntegracaoNavegador::kMaximoSemSaudacao + 1; ++i) {
    calados.push_back(std::make_unique<QTcpSocket>());
    calados.back()->connectToHost(QHostAddress::LocalHost, ponte->porta());
  }
  QTcpSocket *demais = calados.back().get();
  ASSERT_TRUE(esperarAte([&] { return demais->state() == QAbstractSocket::UnconnectedState; }));
  // These sockets have not greeted either, so this check must run before the default 5000 ms limit
  // closes them too.
  for (int i = 0; i < IntegracaoNavegador::kMaximoSemSaudacao; ++i)
    EXPECT_EQ(calados[size_t(i)]->state(), QAbstractSocket::ConnectedState) << i;
}

TEST_F(IntegracaoNavegadorTest, QuadroGrandeDemaisFechaAConexaoEPortaOcupadaFicaParada) {
  ParDoNavegador par(ponte->porta(), kExtensao);
  parearESaudar(par);
  par.ordem(Json{{"enviarBytes", 100'000'000}});
  // Refused at its header (1009), the peer still writing, so it may only
  // see the connection drop.
  const auto f = par.evento("fechado", 30000);
  ASSERT_TRUE(f);
  // 1006 is the code a WebSocket peer reports when the connection ends without a close frame.
  EXPECT_TRUE(f->value("codigo", 0) == 1009 || f->value("codigo", 0) == 1006) << f->value("codigo", 0);
  esperarAte([&] { return !ponte->conectado(); });
  EXPECT_FALSE(ponte->conectado());
  // The oversized frame costs only its own connection; the bridge still accepts new ones.
  ParDoNavegador depois(ponte->porta(), kExtensao);
  EXPECT_TRUE(depois.abriu());

  OpcoesDaIntegracaoNavegador o;
  // ponte already holds this port, so listening fails. iniciar() does not throw: it leaves
  // ouvindo() false and writes a line to the console.
  o.porta = ponte->porta();
  IntegracaoNavegador segunda(*store, o);
  // Must exist before iniciar() to catch that line.
  console::Captura console;
  rodar(segunda.iniciar());
  EXPECT_FALSE(segunda.ouvindo());
  EXPECT_TRUE(console.linhas().join('\n').contains(QStringLiteral("[navegador] ponte local indisponível: ")));

  // Switched off, it does not start.
  rodar(ponte->parar());
  rodar(store->setIntegracaoNavegadorAtiva(false));
  rodar(ponte->iniciar());
  EXPECT_FALSE(ponte->ouvindo());
}

TEST(NomeDoNavegador, NormalizadoNaOrdemDosTestes) {
  // The order of the tests decides, not the position in the text: "Chrome Edg/1" is Edge and
  // "Safari Chrome" is Safari. Case does not matter, an unrecognised name is returned trimmed, and
  // a blank one becomes "Navegador".
  EXPECT_EQ(IntegracaoNavegador::normalizarNome(QStringLiteral("Chrome Edg/1")), QStringLiteral("Microsoft Edge"));
  EXPECT_EQ(IntegracaoNavegador::normalizarNome(QStringLiteral("Safari Chrome")), QStringLiteral("Safari"));
  EXPECT_EQ(IntegracaoNavegador::normalizarNome(QStringLiteral("CHROME")), QStringLiteral("Google Chrome"));
  EXPECT_EQ(IntegracaoNavegador::normalizarNome(QStringLiteral(" Firefox ")), QStringLiteral("Firefox"));
  EXPECT_EQ(IntegracaoNavegador::normalizarNome(QStringLiteral("  ")), QStringLiteral("Navegador"));
  EXPECT_TRUE(IntegracaoNavegador::tokensIguais(QStringLiteral("abc"), QStringLiteral("abc")));
  EXPECT_FALSE(IntegracaoNavegador::tokensIguais(QStringLiteral("abc"), QStringLiteral("abd")));
  // A token that only begins like the other is not equal to it.
  EXPECT_FALSE(IntegracaoNavegador::tokensIguais(QStringLiteral("abc"), QStringLiteral("abcd")));
}

// Our extension folder in Debian's Chromium, paired from its popup with the
// bridge's code: the agent's read, capture and click reach a local page and
// come back.
TEST_F(IntegracaoNavegadorTest, ExtensaoDeVerdadeNoChromium) {
  QTemporaryDir d;
  QFile pagina(d.filePath(QStringLiteral("index.html")));
  ASSERT_TRUE(pagina.open(QIODevice::WriteOnly));
  // The button changes the document's title, which lets a later read prove that the click reached
  // the page.
  pagina.write("<!doctype html><html><head><meta charset=\"utf-8\"><title>Local</title></head><body><h1>Olá da extensão</h1>"
               "<button onclick=\"document.title='Clicado'\">Mudar</button></body></html>");
  pagina.close();
  QProcess http;
  http.setWorkingDirectory(d.path());
  // Port 0 makes Python choose a free port and print it. With -u the line is not held in a buffer,
  // so the loop below can pick the port from it.
  http.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                                  QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1")});
  QByteArray saida;
  ASSERT_TRUE(esperarAte([&] {
    saida += http.readAllStandardOutput();
    return saida.contains("port ");
  }));
  const QString portaHttp = QRegularExpression(QStringLiteral("port (\\d+)")).match(QString::fromUtf8(saida)).captured(1);
  const QString endereco = QStringLiteral("http://127.0.0.1:") + portaHttp + QStringLiteral("/index.html");
  // Set before the extension greets, so the configuration it receives then already has this
  // policy.
  rodar(store->setPoliticaSitesNavegador(QStringLiteral("todos")));

  QProcess chromium;
  std::vector<Json> eventos;
  QObject::connect(&chromium, &QProcess::readyReadStandardOutput, [&] {
    // Each complete line is one JSON event, and a partial line stays in the process's buffer until
    // its end arrives. Lines that do not parse are skipped.
    while (chromium.canReadLine())
      if (const auto j = json::ler(QString::fromUtf8(chromium.readLine()))) eventos.push_back(*j);
  });
  chromium.start(QStringLiteral("node"), {aoLadoDoTeste(VEXORA_EXTENSAO_NO_CHROMIUM), aoLadoDoTeste(VEXORA_EXTENSAO),
                                          QString::number(ponte->porta()), ponte->novoCodigoPareamento(), endereco});
  const auto ultimo = [&] { return eventos.empty() ? std::string() : eventos.back().value("evento", ""); };
  // Accepting "erro" as well ends the wait as soon as the script fails, instead of after 90
  // seconds; the next check tells the two apart.
  ASSERT_TRUE(esperarAte([&] { return ultimo() == "pareada" || ultimo() == "erro"; }, 90000))
      << chromium.readAllStandardError().toStdString();
  ASSERT_EQ(ultimo(), "pareada") << eventos.back().dump();
  // Paired, and then connected once the popup looks again.
  EXPECT_TRUE(eventos.back()["estado"] == "Pareado." || eventos.back()["estado"] == "Conectado ao Vexora deste computador.")
      << eventos.back().dump();
  // Pairing does not connect the client. Commands need one that has greeted, so that is waited for
  // separately.
  ASSERT_TRUE(esperarAte([&] { return ponte->conectado(); }, 30000));

  const std::optional<QString> lido = rodar(ponte->lerAbaAtiva());
  ASSERT_TRUE(lido);
  const std::optional<Json> j = json::ler(*lido);
  ASSERT_TRUE(j) << lido->toStdString();
  EXPECT_EQ((*j)["title"], "Local");
  EXPECT_EQ((*j)["url"], endereco.toStdString());
  EXPECT_NE((*j).value("text", "").find("Olá da extensão"), std::string::npos) << j->dump();

  const std::optional<QByteArray> imagem = rodar(ponte->capturarAbaAtiva());
  ASSERT_TRUE(imagem);
  // Decoding the bytes shows that a readable PNG came back, not merely some data.
  EXPECT_FALSE(QImage::fromData(*imagem, "PNG").isNull());

  // The button is found by its label. The sentence differs from the bridge's generic one, so it
  // came from the extension.
  EXPECT_EQ(rodar(ponte->agir(QStringLiteral("clicar"), Json{{"texto", "Mudar"}})), QStringLiteral("Cliquei."));
  // A read that returns nothing becomes an empty text, which does not parse, and the assertion
  // below stops the test.
  const std::optional<Json> depois = json::ler(rodar(ponte->lerAbaAtiva()).value_or(QString()));
  ASSERT_TRUE(depois);
  EXPECT_EQ((*depois)["title"], "Clicado");

  // Asks the script to finish by itself and gives it 30 seconds. The Python server has no such
  // request and runs until killed.
  chromium.write("fim\n");
  chromium.waitForFinished(30000);
  http.kill();
  http.waitForFinished(5000);
}
