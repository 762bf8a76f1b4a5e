/*
 * Runs the computer's side of the phone bridge end to end: a scripted phone connects, pairs by QR,
 * chats and is revoked, while a fake model server plays the engine. A bench holds the store,
 * vault, engine, hand-moved clock and credential, and the bridge reads the last three through
 * callbacks, so a test changes its surroundings without rebuilding it. Two tests add a fake
 * account service, through which requests and answers travel instead of the LAN. The network tests
 * launch themselves again in separate network namespaces, and the outer run judges the inner one
 * by its output. A bridge must be loaded, then switched on, before its ports can be read.
 */
#include "celular_de_teste.h"
#include "core/ferramentas/canal_executor_crypto.h"
#include "data/base/console.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "ia_local/ponte/ponte_cripto.h"
#include "ia_local/ponte/ponte_do_pc.h"
#include "support/respostas_do_modelo.h"
#include "support/rede_de_dois_aparelhos.h"
#include "support/rede_propria.h"
#include "support/rodar.h"
#include "tools/modelos/servidor_de_modelos.h"
#include "tools/servico/servico_da_conta.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
// Waits by turning this thread's event loop, since objects living on this thread make no progress
// while it sleeps. The condition is read once more at the end, so one that comes true on the last
// turn still counts, and a timeout returns false instead of throwing.
template <typename F> bool ate(F cond, int ms = 15000) {
  QElapsedTimer t;
  t.start();
  while (!cond() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return cond();
}
} // namespace

namespace {

// Gives an empty string for anything that is not a JSON string, so a missing field fails a
// comparison instead of throwing.
QString txt(const Json &j) { return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString(); }

// One computer on a temporary folder. The bridge takes a raw pointer to the store, so it is
// declared after the store and destroyed before it.
struct Bancada {
  QTemporaryDir pasta;
  // Shared with the store; the test keeps its own handle to look at the entries and to make reads
  // fail.
  std::shared_ptr<CofreEmMemoria> cofre = std::make_shared<CofreEmMemoria>();
  std::unique_ptr<Store> store;
  modelos::ServidorDeModelos motor;
  // What the bridge is told about the engine. The callback returns the current value, so a change
  // here shows at the bridge's next call.
  MotorParaPonte visao;
  // The bridge's time in milliseconds for bridges made by criar(). It stands still until a test
  // adds to it, so expiry and per-minute limits are checked without waiting.
  qint64 relogio = 1'800'000'000'000;
  std::unique_ptr<PonteDoPc> ponte;
  // Empty means signed out. The coroutine given to the bridge reads it at call time, so a test can
  // sign in or out while the bridge lives.
  std::optional<CredencialDaConta> credencial;

  // The engine starts before its view is filled in, because the view holds the address the running
  // engine reports.
  Bancada() {
    store = std::make_unique<Store>(pasta.filePath(QStringLiteral("dados")), cofre);
    rodar(store->init());
    motor.iniciar();
    visao = MotorParaPonte{QStringLiteral("ligado"), QUrl(motor.urlV1()), QStringLiteral("chave-do-motor"),
                           QStringLiteral("modelo-local")};
  }
  // May be called again on the same bench: the new bridge replaces the old one over the same
  // folder, store and vault, which stands for a restart of the program.
  void criar() {
    PonteDoPc::Ajustes a;
    a.endereco = QHostAddress::LocalHost;
    // Port 0 lets the system choose free ports, so tests can run side by side; the real numbers
    // are read back from portaEmUso() and portaDaDescoberta().
    a.portaTcp = 0;
    a.portaDescoberta = 0;
    a.agora = [this] { return relogio; };
    a.nome = [] { return QStringLiteral("PC da Ana"); };
    // Short waits keep the tests quick, as they go through many refusals one after another.
    a.tempos.depoisDaRecusa = 20ms;
    a.tempos.depoisDoPareado = 20ms;
    a.tempos.depoisDaEquipe = 20ms;
    ponte = std::make_unique<PonteDoPc>(
        [this] { return visao; },
        [this]() -> QCoro::Task<std::optional<CredencialDaConta>> { co_return credencial; }, store.get(), a);
    // Run to its end here, so the identity, phones and teams are there as soon as criar() returns.
    rodar(ponte->carregar(pasta.filePath(QStringLiteral("ia_local"))));
  }
  QString arquivo() const { return pasta.filePath(QStringLiteral("ia_local/ponte.json")); }
  // A file that is missing and one that does not parse both give a null Json, which then differs
  // from any object a test expects.
  Json lerArquivo() const {
    QFile f(arquivo());
    if (!f.open(QIODevice::ReadOnly)) return Json();
    return json::ler(QString::fromUtf8(f.readAll())).value_or(Json());
  }
};

// Dereferences the port, so the bridge must already be on the air.
Json conectar(Celular &c, PonteDoPc &p) {
  return c({{"cmd", "conectar"}, {"endereco", "127.0.0.1"}, {"porta", *p.portaEmUso()}});
}

} // namespace

// Follows one phone through its whole life on the LAN, in order: discovery, QR, pairing, hello,
// status, chats and revocation. The later steps rely on "cel-1" having been paired by the earlier
// ones.
TEST(PonteDoPc, DoQrAoChatComOMotorEARevogacao) {
  Bancada b;
  b.criar();
  // A first start makes the identity at once, its key in the vault only.
  ASSERT_EQ(b.ponte->idDoPc().size(), 16);
  EXPECT_TRUE(b.cofre->entradas.count(PonteDoPc::kEntradaNoCofre));
  // Compares the whole object, so a stray field, such as the key itself, would fail as surely as a
  // wrong value.
  EXPECT_EQ(b.lerArquivo(), (Json{{"usarNoCelular", false}, {"pc", json::u8(b.ponte->idDoPc())},
                                  {"aparelhos", Json::array()}, {"equipes", Json::array()}}));
  rodar(b.ponte->definirUsarNoCelular(true, true));
  ASSERT_TRUE(b.ponte->noAr());
  // An ASSERT, because the optional port is dereferenced from here on.
  ASSERT_TRUE(b.ponte->portaEmUso());

  Celular celular;
  const QString marca = PonteProtocolo::marcaDoPc(b.ponte->idDoPc());
  // The probe goes to the UDP port, but the answer names the TCP port to connect to, after the
  // computer's own mark.
  EXPECT_EQ(celular({{"cmd", "descobrir"}, {"endereco", "127.0.0.1"}, {"porta", *b.ponte->portaDaDescoberta()},
                     {"marca", json::u8(marca)}}),
            (Json{{"resposta", json::u8(QStringLiteral("VXP!%1:%2").arg(marca).arg(*b.ponte->portaEmUso()))}}));
  // A probe carrying another computer's mark gets silence, not a refusal, so the phone sees a null
  // answer when its 300 ms run out.
  EXPECT_EQ(celular({{"cmd", "descobrir"}, {"endereco", "127.0.0.1"}, {"porta", *b.ponte->portaDaDescoberta()},
                     {"marca", "outroPCxxx"}, {"ms", 300}}),
            (Json{{"resposta", nullptr}}));

  const ConviteDaPonte convite = rodar(b.ponte->novoConvite());
  const QString qr = convite.paraQr();
  ASSERT_TRUE(qr.startsWith(QStringLiteral("vexoraponte:1:")));
  // The prefix "vexoraponte:1:" is 14 characters long (6 + 5 + 3); what follows it is base64 of a
  // JSON object.
  const Json doQr = *json::ler(QString::fromUtf8(PonteCripto::_deB64(qr.mid(14))));
  // Collected by iterating, so the order of the fields is checked as well as their names; the
  // expected order is not alphabetical.
  std::vector<std::string> chaves;
  for (auto it = doQr.begin(); it != doQr.end(); ++it) chaves.push_back(it.key());
  EXPECT_EQ(chaves, (std::vector<std::string>{"pc", "n", "k", "s", "e", "x"}));
  // The clock has not moved since the invitation was made, so this is exactly five minutes later:
  // 1'800'000'300'000.
  EXPECT_EQ(doQr["x"], b.relogio + 300000);

  QSignalSpy pareou(b.ponte.get(), &PonteDoPc::pareou);
  conectar(celular, *b.ponte);
  // One character over what is kept: 61 go in and the list below shows 60, so a long name is cut
  // and not refused.
  const QString nomeLongo = QString(61, u'n');
  const Json pareado = celular({{"cmd", "parear"}, {"qr", json::u8(qr)}, {"id", "cel-1"}, {"nome", json::u8(nomeLongo)}});
  EXPECT_EQ(pareado, (Json{{"pareado", {{"ok", true}, {"nome", "PC da Ana"}}}}));
  ASSERT_EQ(b.ponte->aparelhos().size(), 1u);
  EXPECT_EQ(b.ponte->aparelhos()[0].nome, QString(60, u'n'));
  EXPECT_EQ(pareou.count(), 1);
  // Pairing spends the invitation, which is why the same QR fails further down.
  EXPECT_EQ(b.ponte->convites(), 0);
  // The bridge itself ends the pairing connection after its answer, so the phone has to connect
  // again to say hello.
  EXPECT_EQ(celular({{"cmd", "ler"}, {"ms", 3000}}), (Json{{"fim", true}}));
  celular({{"cmd", "fechar"}});

  // The used QR pairs nothing more.
  conectar(celular, *b.ponte);
  // Tried under a new phone id, so the refusal is about the invitation and not about a phone that
  // is already listed.
  EXPECT_EQ(celular({{"cmd", "parear"}, {"qr", json::u8(qr)}, {"id", "cel-2"}, {"nome", "Outro"}}),
            (Json{{"quadro", {{"t", "recusa"}, {"motivo", "convite"}}}}));
  celular({{"cmd", "fechar"}});
  // The paired phone says hello: the first sealed message is the status.
  b.relogio += 5000;
  conectar(celular, *b.ponte);
  const Json ola = celular({{"cmd", "ola"}, {"id", "cel-1"}});
  ASSERT_TRUE(ola.contains("estado")) << ola.dump();
  // Compared whole: the greeting carries the engine's state, model and port but no addresses,
  // unlike the status asked for below.
  EXPECT_EQ(ola["estado"], (Json{{"op", "estado"}, {"nome", "PC da Ana"}, {"motor", "ligado"}, {"modelo", "modelo-local"},
                                 {"porta", *b.ponte->portaEmUso()}}));
  // The clock moved 5000 ms after the pairing, so this match shows that the hello itself renewed
  // the time the phone was last seen.
  EXPECT_EQ(b.ponte->aparelhos()[0].visto, b.relogio);
  EXPECT_EQ(b.ponte->aparelhos()[0].via, QStringLiteral("casa"));

  // A status asked for by the phone also lists the computer's addresses, so the phone can learn
  // them again without a new QR.
  celular({{"cmd", "op"}, {"objeto", {{"op", "estado"}}}});
  const Json estado = celular({{"cmd", "ler"}})["quadro"];
  EXPECT_TRUE(estado.contains("enderecos")) << estado.dump();
  celular({{"cmd", "op"}, {"objeto", {{"op", "ping"}}}});
  EXPECT_EQ(celular({{"cmd", "ler"}}), (Json{{"quadro", {{"op", "pong"}}}}));

  // A chat streams the engine's answer back as it produced it.
  b.motor.enfileirar(respostas::texto(QStringLiteral("Olá do motor local")));
  // The phone names model "x" on purpose; the request recorded by the engine further down shows
  // that the bridge put its own model in its place.
  celular({{"cmd", "op"}, {"objeto", {{"op", "zade"}, {"id", "c1"},
                                      {"corpo", {{"model", "x"}, {"stream", true},
                                                 {"messages", Json::array({{{"role", "user"}, {"content", "oi"}}})}}}}}});
  // The engine's event stream as it produced it: its pieces join into the answer.
  const QString fluxo = celular.fluxo();
  EXPECT_EQ(conteudoDoFluxo(fluxo), QStringLiteral("Olá do motor local")) << fluxo.toStdString();
  EXPECT_TRUE(fluxo.contains(QStringLiteral("data: [DONE]")));
  const modelos::PedidoGravado pedido = b.motor.ultimo();
  EXPECT_EQ(pedido.caminho, QByteArray("/v1/chat/completions"));
  // The bridge adds the engine's key on the way; it appears in nothing the phone sent.
  EXPECT_EQ(pedido.cabecalho("authorization"), QByteArray("Bearer chave-do-motor"));
  EXPECT_EQ(pedido.json()["model"], "modelo-local");

  // Two chats held open; a third at once is refused; a cancelled one ends
  // with neither "fim" nor "erro".
  modelos::Roteiro preso = respostas::texto(QStringLiteral("devagar"));
  preso.pendurar = true;
  // Two held answers are queued, for "a" and "b". Nothing is queued for "c", whose refusal has to
  // come from the bridge.
  b.motor.enfileirar(preso);
  b.motor.enfileirar(preso);
  const Json corpo{{"stream", true}, {"messages", Json::array()}};
  // All three go out on the same session without waiting for an answer, so the first two are still
  // open when the third arrives.
  for (const char *id : {"a", "b", "c"}) celular({{"cmd", "op"}, {"objeto", {{"op", "zade"}, {"id", id}, {"corpo", corpo}}}});
  bool limite = false;
  // Pieces of "a" and "b" may come before the refusal of "c", so up to 20 frames are read until
  // the exact 429 turns up.
  for (int i = 0; i < 20 && !limite; ++i) {
    const Json q = celular({{"cmd", "ler"}, {"ms", 2000}})["quadro"];
    limite = q == Json{{"op", "erro"}, {"id", "c"}, {"st", 429}, {"tipo", "limite"}};
  }
  EXPECT_TRUE(limite);
  {
    // A chat the phone cancels is no engine failure to log.
    console::Captura registro;
    celular({{"cmd", "op"}, {"objeto", {{"op", "cancelar"}, {"id", "a"}}}});
    celular({{"cmd", "op"}, {"objeto", {{"op", "cancelar"}, {"id", "b"}}}});
    // Reads on until 500 ms pass without a frame. Pieces already on their way are allowed, but a
    // "fim" would mean a cancelled chat was reported as complete.
    for (Json q = celular({{"cmd", "ler"}, {"ms", 500}}); q.contains("quadro"); q = celular({{"cmd", "ler"}, {"ms", 500}}))
      EXPECT_NE(q["quadro"]["op"], "fim") << q.dump();
    // The capture covers only this block, so log lines from the earlier chats do not count.
    EXPECT_EQ(registro.contar(QStringLiteral("[ponte] chat")), 0) << registro.linhas().join(u'\n').toStdString();
  }

  // Revoked from the card: the live session hears it and ends; the next
  // hello is refused.
  rodar(b.ponte->revogar(QStringLiteral("cel-1")));
  // The notice has to come before the end of the connection; otherwise the phone could not tell a
  // revocation from a lost network.
  EXPECT_EQ(celular({{"cmd", "ler"}}), (Json{{"quadro", {{"op", "revogado"}}}}));
  EXPECT_EQ(celular({{"cmd", "ler"}}), (Json{{"fim", true}}));
  celular({{"cmd", "fechar"}});
  conectar(celular, *b.ponte);
  // The phone is no longer in the list, yet the hello still gets a reason it can act on,
  // "revogado", and not a silent close.
  EXPECT_EQ(celular({{"cmd", "ola"}, {"id", "cel-1"}}), (Json{{"quadro", {{"t", "recusa"}, {"motivo", "revogado"}}}}));
  EXPECT_TRUE(b.lerArquivo()["aparelhos"].empty());
  rodar(b.ponte->encerrar());
  EXPECT_FALSE(b.ponte->noAr());
}

// Covers the ways a pairing can fail. The clock stands still between the tries that count, so all
// of them fall within one minute and the arithmetic below is exact.
TEST(PonteDoPc, ConviteVencidoSelosErradosEUmMinutoPorEndereco) {
  Bancada b;
  b.criar();
  rodar(b.ponte->definirUsarNoCelular(true, true));
  Celular celular;
  const QString vencido = rodar(b.ponte->novoConvite()).paraQr();
  b.relogio += 300001;
  conectar(celular, *b.ponte);
  // An invitation lasts 300000 ms and the clock moved 300001, one past its end. Expired and used
  // invitations get the same reason.
  EXPECT_EQ(celular({{"cmd", "parear"}, {"qr", json::u8(vencido)}, {"id", "cel"}, {"nome", "A"}}),
            (Json{{"quadro", {{"t", "recusa"}, {"motivo", "convite"}}}}));
  // The expired invitation is also gone from the count, not merely refused.
  EXPECT_EQ(b.ponte->convites(), 0);
  celular({{"cmd", "fechar"}});

  // Another computer's id is refused as such.
  const QString qr = rodar(b.ponte->novoConvite()).paraQr();
  conectar(celular, *b.ponte);
  // The QR is good, but the phone names another computer. The reason differs from "convite", so
  // the phone can tell a wrong computer from a bad invitation.
  EXPECT_EQ(celular({{"cmd", "parear"}, {"qr", json::u8(qr)}, {"id", "cel"}, {"nome", "A"}, {"pc", "outro"}}),
            (Json{{"quadro", {{"t", "recusa"}, {"motivo", "outro_pc"}}}}));
  celular({{"cmd", "fechar"}});
  // Sealed for a secret of its own: each try is a wrong seal; past the
  // minute's share the computer closes without answering.
  ConviteDaPonte falso = rodar(b.ponte->novoConvite());
  // Changes only this copy. The bridge knows the invitation but holds a different secret, so the
  // seal is what fails and not the lookup.
  falso.segredo = QByteArray(16, 'z');
  int recusas = 0, caladas = 0;
  // With a limit of N, two tries are already spent. The loop makes N + 3: the first N - 2 are
  // answered, and the remaining (N + 3) - (N - 2) = 5 meet silence.
  for (int i = 0; i < PonteDoPc::kTentativasPorMinuto + 3; ++i) {
    conectar(celular, *b.ponte);
    const Json r = celular({{"cmd", "parear"}, {"qr", json::u8(falso.paraQr())}, {"id", "cel"}, {"nome", "A"}});
    // An answer of any other kind raises neither counter, so the two totals below would no longer
    // match.
    if (r == Json{{"quadro", {{"t", "recusa"}, {"motivo", "convite"}}}}) ++recusas;
    else if (r == Json{{"fim", true}}) ++caladas;
    // Closed after each try, because the limit is counted per address across connections and not
    // within one.
    celular({{"cmd", "fechar"}});
  }
  EXPECT_EQ(recusas, PonteDoPc::kTentativasPorMinuto - 2);  // two went to the tries above
  EXPECT_EQ(caladas, 5);
  EXPECT_TRUE(b.ponte->aparelhos().empty());
  // Wrong seals pair nobody and do not bring the number of standing invitations down to zero.
  EXPECT_EQ(b.ponte->convites(), 1);
  // A minute later the true QR still pairs.
  b.relogio += 61000;
  // The clock has moved 61000 ms, just over the minute, so the same address is answered again.
  const QString bom = rodar(b.ponte->novoConvite()).paraQr();
  conectar(celular, *b.ponte);
  // A name of blanks alone is accepted but not kept: the phone is listed under the default
  // "Celular".
  EXPECT_TRUE(celular({{"cmd", "parear"}, {"qr", json::u8(bom)}, {"id", "cel"}, {"nome", "  "}}).contains("pareado"));
  ASSERT_EQ(b.ponte->aparelhos().size(), 1u);
  EXPECT_EQ(b.ponte->aparelhos()[0].nome, QStringLiteral("Celular"));
}

// Loading has to survive a damaged file and a failing vault without losing the computer's
// identity, since a new one would cut off the phones already paired.
TEST(PonteDoPc, ArquivoComUmCelularRuimChaveNoArquivoECofreQueFalha) {
  {
    // One unreadable phone: the others stay, the text is kept aside.
    Bancada b;
    // The file is written before any bridge has run, and opening a file for writing does not
    // create its folder.
    QDir().mkpath(b.pasta.filePath(QStringLiteral("ia_local")));
    const QString chave = CanalExecutorCrypto::_b64(QByteArray(32, 'p'));
    // Each odd value has its check below: "@@@" is no valid key, 1.9 is not a whole number, the
    // teams are out of order and "k" sits in the file instead of the vault.
    const Json arquivo{{"usarNoCelular", true}, {"pc", "PCPCPCPCPCPCPCPC"},
                       {"aparelhos", Json::array({{{"id", "bom"}, {"pub", json::u8(chave)}, {"criado", 1.9}},
                                                  {{"id", "ruim"}, {"pub", "@@@"}}})},
                       {"equipes", Json::array({"b", "a"})},
                       {"k", json::u8(CanalExecutorCrypto::_b64(QByteArray(32, 'k')))}};
    QFile f(b.arquivo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(arquivo.dump()));
    // Closed first, so the bridge reads the complete text and not one still partly in the buffer.
    f.close();
    b.criar();
    // The id found in the file is kept; a fresh one is made only when there is none, as in the
    // first test.
    EXPECT_EQ(b.ponte->idDoPc(), QStringLiteral("PCPCPCPCPCPCPCPC"));
    ASSERT_EQ(b.ponte->aparelhos().size(), 1u);
    // The fraction is cut, not rounded: 1.9 becomes 1.
    EXPECT_EQ(b.ponte->aparelhos()[0].criado, 1);
    // Given as "b", "a" and read back sorted.
    EXPECT_EQ(b.ponte->equipes(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The key moved into the vault; the file holds it no more.
    EXPECT_EQ(b.cofre->entradas[PonteDoPc::kEntradaNoCofre], CanalExecutorCrypto::_b64(QByteArray(32, 'k')));
    EXPECT_FALSE(b.lerArquivo().contains("k"));
    EXPECT_TRUE(QFile::exists(b.arquivo() + QStringLiteral(".ilegivel")));
  }
  {
    // A vault that cannot be read: no new identity, the bridge stays down.
    Bancada b;
    // The first bridge makes the identity while the vault still works; the second criar() then
    // plays a restart that finds the vault unreadable.
    b.criar();
    const QString id = b.ponte->idDoPc();
    b.cofre->recusarLeituras = true;
    b.criar();
    EXPECT_FALSE(b.ponte->erroDoCofre().isEmpty());
    // The id comes from the file, so it is still known although its key cannot be read.
    EXPECT_EQ(b.ponte->idDoPc(), id);
    // Switching on must not succeed without the key, and must not replace the identity either; the
    // id in the file is checked afterwards for that.
    rodar(b.ponte->definirUsarNoCelular(true, true));
    EXPECT_FALSE(b.ponte->noAr());
    EXPECT_EQ(txt(b.lerArquivo()["pc"]), id);
  }
}


// Through the person's account: the computer long-polls the service, a
// consented team's request streams from the engine in "parcial" answers at
// least 400 ms apart and one "fim"; another team is refused; signing out
// drops the relay and leaves the LAN up.
TEST(PonteDoPc, PedidosDaEquipePeloRepasseDaConta) {
  // Declared before the bench, so it is destroyed after the bridge that polls it.
  ServicoDaConta servico;
  // Port 0 asks for a free one, and a returned 0 means the service could not listen.
  ASSERT_NE(servico.ouvir(0), 0);
  const QString chave = servico.criarConta(QStringLiteral("ana@exemplo.com"), QStringLiteral("s"));
  Bancada b;
  b.credencial = CredencialDaConta{servico.baseUrl(), chave};
  b.criar();
  // The consent is given before the bridge is switched on, so the polls already name the team.
  rodar(b.ponte->definirEquipe(QStringLiteral("eq1"), true));
  rodar(b.ponte->definirUsarNoCelular(true, true));
  ASSERT_TRUE(b.ponte->contaDisponivel());
  ASSERT_TRUE(ate([&] { return b.ponte->nuvemConectada(); }));
  // The wait grows to 20 seconds once a poll has succeeded. Waiting for it makes sure that the
  // recorded poll is a settled one.
  ASSERT_TRUE(ate([&] { return servico.ponteUltimaEspera(chave).value(QStringLiteral("espera")).toDouble() == 20; }));
  EXPECT_EQ(servico.ponteUltimaEspera(chave).value(QStringLiteral("nome")).toString(), QStringLiteral("PC da Ana"));
  EXPECT_EQ(servico.ponteUltimaEspera(chave).value(QStringLiteral("equipes")).toArray(), QJsonArray{QStringLiteral("eq1")});

  // Four pieces with a 300 ms delay. That is closer together than the 400 ms between partial
  // answers, so pieces have to be joined and the number of partials depends on timing.
  QList<modelos::Json> pedacos;
  for (const char *p : {"Um ", "dois ", "três ", "quatro"})
    pedacos << modelos::Json{{"choices", modelos::Json::array({{{"delta", {{"content", p}}}}})}};
  b.motor.enfileirar(modelos::Roteiro::eventos(pedacos).comAtraso(300));
  const QString pc = b.ponte->idDoPc();
  // Plays a message that arrives from the service; "eq:1" is the channel on which the answers are
  // looked up afterwards.
  servico.ponteParaOPc(chave, pc, QStringLiteral("eq:1"),
                       QStringLiteral(R"({"op":"equipe","equipe":"eq1","mensagens":[{"role":"user","content":"oi"}]})"));
  // Waits for the closing answer and not for a number of answers, since how many partials come is
  // not fixed.
  ASSERT_TRUE(ate([&] {
    const QStringList l = servico.ponteDoPc(chave, QStringLiteral("eq:1"));
    return !l.isEmpty() && l.last().contains(QStringLiteral("\"fim\""));
  }));
  const QStringList respostas = servico.ponteDoPc(chave, QStringLiteral("eq:1"));
  // The last answer carries the whole text and not just the final piece, so a reader who missed
  // the partials loses nothing. Four pieces count as 4 tokens.
  EXPECT_EQ(*json::ler(respostas.last()), (Json{{"op", "fim"}, {"texto", "Um dois três quatro"}, {"tokens", 4}}));
  // At least one partial and the end. A single answer would mean that nothing was streamed.
  ASSERT_GE(respostas.size(), 2) << respostas.join(u'\n').toStdString();
  for (const QString &r : respostas.mid(0, respostas.size() - 1)) EXPECT_TRUE(r.contains(QStringLiteral("parcial")));
  const modelos::Json enviado = b.motor.ultimo().json();
  EXPECT_EQ(b.motor.ultimo().caminho, QByteArray("/v1/chat/completions"));
  // The team's request held nothing but messages; the thinking switch, the limit of 1024, the
  // model and streaming are all filled in by the bridge.
  EXPECT_EQ(enviado["chat_template_kwargs"], (modelos::Json{{"enable_thinking", false}}));
  EXPECT_EQ(enviado["max_tokens"], 1024);
  EXPECT_EQ(enviado["model"], "modelo-local");
  EXPECT_EQ(enviado["stream"], true);

  // Neither request may reach the engine: "eq9" was not consented to, and the second text cannot
  // name a team at all.
  servico.ponteParaOPc(chave, pc, QStringLiteral("eq:2"), QStringLiteral(R"({"op":"equipe","equipe":"eq9"})"));
  servico.ponteParaOPc(chave, pc, QStringLiteral("eq:3"), QStringLiteral("não é json"));
  // Exactly one answer each: refused once, with no stream behind it.
  ASSERT_TRUE(ate([&] {
    return servico.ponteDoPc(chave, QStringLiteral("eq:2")).size() == 1 &&
           servico.ponteDoPc(chave, QStringLiteral("eq:3")).size() == 1;
  }));
  // Unreadable text gets the same answer as a missing consent.
  for (const char *c : {"eq:2", "eq:3"})
    EXPECT_EQ(*json::ler(servico.ponteDoPc(chave, QString::fromLatin1(c)).first()),
              (Json{{"op", "erro"}, {"tipo", "sem_consentimento"}}));

  // Signed out: no relay, the LAN stays.
  b.credencial.reset();
  // Clearing the credential is not enough by itself; this call makes the bridge look at it again.
  rodar(b.ponte->sincronizar(true));
  EXPECT_FALSE(b.ponte->contaDisponivel());
  EXPECT_FALSE(b.ponte->escuta());
  EXPECT_TRUE(b.ponte->portaEmUso());
  rodar(b.ponte->encerrar());
}

// On every interface of a network of the test's own: a peer on the home
// network (10.77.0.0/24) is served; one with a public address (203.0.113.5)
// is dropped at accept and gets no discovery answer.
TEST(PonteDoPc, SoAtendeEnderecosDaRedeDeCasa) {
  // The outer run only starts this same test again in its own network, with the addresses set on
  // the loopback interface, and reports the result. The body below belongs to the inner run.
  if (!naRedePropria()) {
    const SaidaDaRedePropria r = rodarNaRedePropria(
        QStringLiteral("PonteDoPc.SoAtendeEnderecosDaRedeDeCasa"),
        QStringLiteral("ip link set lo up && ip addr add 10.77.0.1/24 dev lo && ip addr add 203.0.113.5/32 dev lo"));
    // A machine that forbids namespaces skips the test; a failure inside the namespace still fails
    // it.
    if (!r.permitido) GTEST_SKIP() << "sem namespaces de rede aqui: " << r.saida.toStdString();
    EXPECT_TRUE(r.passou) << r.saida.toStdString();
    return;
  }
  Bancada b;
  // The listening address is left at its default, unlike in criar(), because the choice between
  // home and public peers is what is tested.
  PonteDoPc::Ajustes a;
  a.portaTcp = 0;
  a.portaDescoberta = 0;
  b.ponte = std::make_unique<PonteDoPc>(
      [&] { return b.visao; }, []() -> QCoro::Task<std::optional<CredencialDaConta>> { co_return std::nullopt; },
      b.store.get(), a);
  rodar(b.ponte->carregar(b.pasta.filePath(QStringLiteral("ia_local"))));
  rodar(b.ponte->definirUsarNoCelular(true, true));
  const quint16 tcp = *b.ponte->portaEmUso(), udp = *b.ponte->portaDaDescoberta();
  const QHostAddress pc(QStringLiteral("10.77.0.1"));
  const QString sonda = QStringLiteral("VXP?") + PonteProtocolo::marcaDoPc(b.ponte->idDoPc());

  // Sends a probe from the given source address, which is what the bridge judges. Silence for 700
  // ms comes back as an empty string.
  const auto sondar = [&](const char *de) {
    QUdpSocket u;
    u.bind(QHostAddress(QString::fromLatin1(de)), 0);
    u.writeDatagram(sonda.toUtf8(), pc, udp);
    ate([&] { return u.hasPendingDatagrams(); }, 700);
    return u.hasPendingDatagrams() ? QString::fromUtf8(u.receiveDatagram().data()) : QString();
  };
  // The home address goes first: its answer proves that the port works, so the silence after it is
  // a refusal.
  EXPECT_EQ(sondar("10.77.0.1"), QStringLiteral("VXP!%1:%2").arg(PonteProtocolo::marcaDoPc(b.ponte->idDoPc())).arg(tcp));
  EXPECT_EQ(sondar("203.0.113.5"), QString());

  // Binding before connecting fixes the source address. The result of the wait is ignored, because
  // a peer that is dropped at once may be gone before its connected state is seen.
  const auto ligar = [&](const char *de) {
    auto s = std::make_unique<QTcpSocket>();
    s->bind(QHostAddress(QString::fromLatin1(de)), 0);
    s->connectToHost(pc, tcp);
    ate([&] { return s->state() == QAbstractSocket::ConnectedState; }, 3000);
    return s;
  };
  auto publico = ligar("203.0.113.5");
  // The public peer is cut by the bridge; nothing on this side closes the socket.
  EXPECT_TRUE(ate([&] { return publico->state() == QAbstractSocket::UnconnectedState; }, 3000));
  auto deCasa = ligar("10.77.0.1");
  // Counts one session although two peers connected, so the dropped one left nothing behind.
  ate([&] { return b.ponte->sessoes() == 1; }, 3000);
  EXPECT_EQ(b.ponte->sessoes(), 1);
  EXPECT_EQ(deCasa->state(), QAbstractSocket::ConnectedState);
  rodar(b.ponte->encerrar());
}

// Across a veth: the test runs again in a namespace of its own at 10.77.0.1,
// the phone in another at 10.77.0.2. The bridge on every IPv4 interface and
// its own ports answers the phone's broadcast probe, the QR and the status
// carry the home address, and the phone pairs and chats.
TEST(PonteDoPc, CelularDoOutroLadoDaVethAchaPareiaEConversa) {
  // The variable has two uses: its presence marks the inner run, and its value names the namespace
  // where the phone lives.
  const QString doCelular = qEnvironmentVariable("VEXORA_NS_DO_CELULAR");
  if (doCelular.isEmpty()) {
    if (::geteuid() != 0) GTEST_SKIP() << "namespaces de rede precisam de root";
    RedeDeDoisAparelhos rede;
    QString porque;
    if (!rede.montar(&porque)) GTEST_SKIP() << "sem namespaces de rede aqui: " << porque.toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VEXORA_NS_DO_CELULAR"), rede.b);
    auto pc = rede.rodarEm(rede.a, {QStringLiteral("--gtest_filter=PonteDoPc.CelularDoOutroLadoDaVethAchaPareiaEConversa")}, env);
    // Two minutes at most. A killed run prints no passing line, so the check below fails instead
    // of the test hanging.
    if (!pc->waitForFinished(120000)) pc->kill();
    const QString saida = QString::fromUtf8(pc->readAllStandardOutput() + pc->readAllStandardError());
    // The exit code alone is not enough: a run whose test was skipped, or whose filter matched
    // nothing, also ends with 0, but it reports no test as passed.
    EXPECT_TRUE(pc->exitCode() == 0 && saida.contains(QStringLiteral("[  PASSED  ] 1 test"))) << saida.toStdString();
    return;
  }
  Bancada b;
  // Ports and address keep their defaults, because the phone uses the fixed numbers 47815 and
  // 47816 here.
  PonteDoPc::Ajustes a;
  a.nome = [] { return QStringLiteral("PC da Ana"); };
  b.ponte = std::make_unique<PonteDoPc>(
      [&] { return b.visao; }, []() -> QCoro::Task<std::optional<CredencialDaConta>> { co_return std::nullopt; },
      b.store.get(), a);
  rodar(b.ponte->carregar(b.pasta.filePath(QStringLiteral("ia_local"))));
  rodar(b.ponte->definirUsarNoCelular(true, true));
  ASSERT_EQ(b.ponte->portaEmUso(), PonteDoPc::kPortaTcp);
  ASSERT_EQ(b.ponte->portaDaDescoberta(), PonteDoPc::kPortaDescoberta);
  const QString casa = RedeDeDoisAparelhos::kEnderecoA + QStringLiteral(":47815");

  // Given a namespace, the scripted phone runs on the other side of the veth and not beside the
  // bridge.
  Celular celular(doCelular);
  const QString marca = PonteProtocolo::marcaDoPc(b.ponte->idDoPc());
  EXPECT_EQ(celular({{"cmd", "descobrir"}, {"endereco", "10.77.0.255"}, {"porta", 47816}, {"marca", json::u8(marca)}}),
            (Json{{"resposta", json::u8(QStringLiteral("VXP!") + marca + QStringLiteral(":47815"))}}));
  const ConviteDaPonte convite = rodar(b.ponte->novoConvite());
  // A list of exactly one address, so loopback, useless to a phone, is not offered.
  EXPECT_EQ(convite.enderecos, QStringList{casa});
  const Json endereco{{"cmd", "conectar"}, {"endereco", json::u8(RedeDeDoisAparelhos::kEnderecoA)}, {"porta", 47815}};
  EXPECT_EQ(celular(endereco), (Json{{"ok", true}}));
  EXPECT_EQ(celular({{"cmd", "parear"}, {"qr", json::u8(convite.paraQr())}, {"id", "cel-1"}, {"nome", "Celular da Ana"}}),
            (Json{{"pareado", {{"ok", true}, {"nome", "PC da Ana"}}}}));
  celular({{"cmd", "fechar"}});

  // A second connection, since the pairing one is not used for the hello.
  celular(endereco);
  const Json ola = celular({{"cmd", "ola"}, {"id", "cel-1"}});
  ASSERT_TRUE(ola.contains("estado")) << ola.dump();
  EXPECT_EQ(ola["estado"]["motor"], "ligado");
  celular({{"cmd", "op"}, {"objeto", {{"op", "estado"}}}});
  // The same address as in the QR, so what a phone learns later agrees with its invitation.
  EXPECT_EQ(celular({{"cmd", "ler"}})["quadro"]["enderecos"], (Json::array({json::u8(casa)})));
  EXPECT_EQ(b.ponte->aparelhos().at(0).via, QStringLiteral("casa"));

  b.motor.enfileirar(respostas::texto(QStringLiteral("Olá pela veth")));
  celular({{"cmd", "op"}, {"objeto", {{"op", "zade"}, {"id", "c1"},
                                      {"corpo", {{"stream", true}, {"messages", Json::array({{{"role", "user"}, {"content", "oi"}}})}}}}}});
  const QString fluxo = celular.fluxo();
  EXPECT_EQ(conteudoDoFluxo(fluxo), QStringLiteral("Olá pela veth")) << fluxo.toStdString();
  EXPECT_TRUE(fluxo.contains(QStringLiteral("data: [DONE]")));
  rodar(b.ponte->encerrar());
}

// Away from home across the veth: paired at home (10.77.0.2), the phone then
// at a public-range address (203.0.113.7) is refused by the bridge itself and
// chats through the account's relay, which listens in the computer's
// namespace and carries only hellos and sealed frames.
TEST(PonteDoPc, CelularForaDeCasaConversaPeloRepasseAtravesDaVeth) {
  // Splits into an outer and an inner run as in the previous test, with a second pair of addresses
  // outside the home range.
  const QString doCelular = qEnvironmentVariable("VEXORA_NS_DO_CELULAR");
  if (doCelular.isEmpty()) {
    if (::geteuid() != 0) GTEST_SKIP() << "namespaces de rede precisam de root";
    RedeDeDoisAparelhos rede;
    QString porque;
    // The outside addresses go on top of the first setup, so they are tried only if it worked;
    // either failure leaves its reason in the same string.
    if (!rede.montar(&porque) || !rede.montarForaDeCasa(&porque))
      GTEST_SKIP() << "sem namespaces de rede aqui: " << porque.toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VEXORA_NS_DO_CELULAR"), rede.b);
    auto pc = rede.rodarEm(rede.a, {QStringLiteral("--gtest_filter=PonteDoPc.CelularForaDeCasaConversaPeloRepasseAtravesDaVeth")}, env);
    if (!pc->waitForFinished(120000)) pc->kill();
    const QString saida = QString::fromUtf8(pc->readAllStandardOutput() + pc->readAllStandardError());
    EXPECT_TRUE(pc->exitCode() == 0 && saida.contains(QStringLiteral("[  PASSED  ] 1 test"))) << saida.toStdString();
    return;
  }
  ServicoDaConta servico;
  // Listens on all IPv4 addresses, because the phone calls from another namespace, where this
  // one's loopback cannot be reached.
  ASSERT_NE(servico.ouvir(0, QHostAddress(QHostAddress::AnyIPv4)), 0);
  const QString chave = servico.criarConta(QStringLiteral("ana@exemplo.com"), QStringLiteral("s"));
  Bancada b;
  b.credencial = CredencialDaConta{servico.baseUrl(), chave};
  PonteDoPc::Ajustes a;
  a.nome = [] { return QStringLiteral("PC da Ana"); };
  // Unlike the previous test, this one hands over a real credential; without it the bridge would
  // not open the relay.
  b.ponte = std::make_unique<PonteDoPc>(
      [&] { return b.visao; }, [&]() -> QCoro::Task<std::optional<CredencialDaConta>> { co_return b.credencial; },
      b.store.get(), a);
  rodar(b.ponte->carregar(b.pasta.filePath(QStringLiteral("ia_local"))));
  rodar(b.ponte->definirUsarNoCelular(true, true));
  ASSERT_EQ(b.ponte->portaEmUso(), PonteDoPc::kPortaTcp);
  ASSERT_TRUE(ate([&] { return b.ponte->nuvemConectada(); }));
  // The invitation names the home address only.
  const ConviteDaPonte convite = rodar(b.ponte->novoConvite());
  // Checked while the relay is up and the computer also has an outside address, so neither of them
  // slips into the QR.
  EXPECT_EQ(convite.enderecos, QStringList{RedeDeDoisAparelhos::kEnderecoA + QStringLiteral(":47815")});

  Celular celular(doCelular);
  ASSERT_EQ(celular({{"cmd", "conectar"}, {"endereco", json::u8(RedeDeDoisAparelhos::kEnderecoA)}, {"porta", 47815}}),
            (Json{{"ok", true}}));
  // Paired at home first: the relay hello further down uses this same phone id and needs it to be
  // known.
  ASSERT_TRUE(celular({{"cmd", "parear"}, {"qr", json::u8(convite.paraQr())}, {"id", "cel-1"}, {"nome", "Celular da Ana"}})
                  .contains("pareado"));
  celular({{"cmd", "fechar"}});

  // Straight to the bridge from the public address: closed at accept.
  ASSERT_EQ(celular({{"cmd", "conectar"}, {"endereco", json::u8(RedeDeDoisAparelhos::kForaA)}, {"porta", 47815}}),
            (Json{{"ok", true}}));
  // Closed before a word: the hello meets the end, or a reset.
  const Json recusado = celular({{"cmd", "ola"}, {"id", "cel-1"}});
  EXPECT_TRUE(recusado == (Json{{"fim", true}}) || recusado.contains("erro")) << json::texto(recusado);
  EXPECT_EQ(b.ponte->sessoes(), 0);
  celular({{"cmd", "fechar"}});
  // The discovery port follows the same rule as the TCP one: no answer outside the home range.
  EXPECT_EQ(celular({{"cmd", "descobrir"}, {"endereco", json::u8(RedeDeDoisAparelhos::kForaA)}, {"porta", 47816},
                     {"marca", json::u8(PonteProtocolo::marcaDoPc(b.ponte->idDoPc()))}}),
            (Json{{"resposta", nullptr}}));

  // Through the relay at the same public address.
  const QString base = QStringLiteral("http://%1:%2/v1").arg(RedeDeDoisAparelhos::kForaA).arg(servico.porta());
  // From here the phone speaks through the service with the same account key. The channel name
  // "k1" is how the recorded lines are found below.
  celular({{"cmd", "nuvem"}, {"base", json::u8(base)}, {"chave", json::u8(chave)}, {"canal", "k1"}});
  // The same hello as on the LAN; the pairing made at home holds on both paths.
  const Json ola = celular({{"cmd", "ola"}, {"id", "cel-1"}});
  ASSERT_TRUE(ola.contains("estado")) << ola.dump();
  EXPECT_EQ(ola["estado"]["motor"], "ligado");
  b.motor.enfileirar(respostas::texto(QStringLiteral("Olá pela conta")));
  celular({{"cmd", "op"}, {"objeto", {{"op", "zade"}, {"id", "c1"},
                                      {"corpo", {{"stream", true}, {"messages", Json::array({{{"role", "user"}, {"content", "oi de longe"}}})}}}}}});
  const QString fluxo = celular.fluxo();
  EXPECT_EQ(conteudoDoFluxo(fluxo), QStringLiteral("Olá pela conta")) << fluxo.toStdString();
  // The recorded path changes from "casa" to "nuvem".
  EXPECT_TRUE(ate([&] { return b.ponte->aparelhos().at(0).via == QStringLiteral("nuvem"); }));
  // Everything the service carried on this channel, split by direction: from the phone, then from
  // the computer.
  const QStringList idas = servico.ponteDoCelular(chave, QStringLiteral("k1")),
                    voltas = servico.ponteDoPc(chave, QStringLiteral("k1"));
  // At least the hello and the sealed request one way, and on the way back the hello, the status
  // and part of the chat.
  ASSERT_GE(idas.size(), 2);
  ASSERT_GE(voltas.size(), 3);
  // Starts at index 1, because the first line each way is the hello, which is not sealed.
  for (const QStringList *lado : {&idas, &voltas})
    for (qsizetype i = 1; i < lado->size(); ++i) {
      const Json l = json::ler(lado->at(i)).value_or(Json());
      // Exactly two fields, so nothing else travels beside the sealed content, and "t" marks the
      // line as a sealed frame.
      EXPECT_EQ(l.size(), 2u) << lado->at(i).toStdString();
      EXPECT_EQ(l.value("t", ""), "q") << lado->at(i).toStdString();
    }
  // Includes the hellos: neither the question nor the answer may be readable by the relay on any
  // line.
  for (const QString &l : idas + voltas) {
    EXPECT_FALSE(l.contains(QStringLiteral("oi de longe"))) << l.toStdString();
    EXPECT_FALSE(l.contains(QStringLiteral("Olá pela conta"))) << l.toStdString();
  }
  rodar(b.ponte->encerrar());
}
