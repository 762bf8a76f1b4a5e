#include "core/ferramentas/canal_executor_crypto.h"
#include "data/base/cripto.h"
#include "ia_local/ponte/ponte_cripto.h"
#include "ia_local/ponte/rotulos_da_ponte.h"
#include "llm/imagens.h"
#include "support/pastas_de_teste.h"
#include "celular_de_teste.h"
#include "support/rodar.h"

#include <QProcess>
#include <QTimer>
#include <QCoroTimer>
#include <gtest/gtest.h>

namespace {

QString b64(const QByteArray &b) { return CanalExecutorCrypto::_b64(b); }
// A value that is not a string gives an empty QString, where get<std::string>() alone would throw
// a JSON type error and hide which comparison failed.
QString txt(const Json &j) { return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString(); }
QByteArray deb64(const Json &j) { return PonteCripto::_deB64(txt(j)); }

// The computer's id comes before the phone's, whoever is sealing: both ends must build the same
// bytes, or the tag does not verify.
QString rotulo(const char *palavra, const QString &pc, const QString &aparelho) {
  return QLatin1String(palavra) + u'|' + pc + u'|' + aparelho;
}

// The phone's id holds a "ü", two bytes in UTF-8, so the ends agree on secrets and labels only if
// both encode ids the same way.
struct Par {
  ParDeChaves pc = rodar(PonteCripto::novoPar());
  const QString idPc = QStringLiteral("pc-1");
  const QString idAparelho = QStringLiteral("cel-ü");
};

} // namespace

TEST(PonteCripto, SeloDePareamentoAbreSoComOMesmoRotuloEEmTamanhoDeSelo) {
  const QByteArray chave = PonteCripto::aleatorio(32);
  const Json pedido{{"op", "parear"}, {"nome", "Celular da Ana"}};
  const QString r = rotulo(rotulos_da_ponte::kPedidoDePareamento, QStringLiteral("pc"), QStringLiteral("a"));
  const QString selado = rodar(PonteCripto::selar(chave, pedido, r));
  EXPECT_FALSE(selado.contains(u'='));
  EXPECT_EQ(rodar(PonteCripto::abrir(chave, selado, r)), pedido);
  // Another phone's label, the answer's label of the same ids, another key.
  for (const auto &[k, l] : std::vector<std::pair<QByteArray, QString>>{
           {chave, rotulo(rotulos_da_ponte::kPedidoDePareamento, QStringLiteral("pc"), QStringLiteral("b"))},
           {chave, rotulo(rotulos_da_ponte::kRespostaDePareamento, QStringLiteral("pc"), QStringLiteral("a"))},
           {PonteCripto::aleatorio(32), r}})
    EXPECT_THROW(rodar(PonteCripto::abrir(k, selado, l)), PonteCifraErro) << l.toStdString();
  // 27 bytes are refused before any decryption; 28 are tried and fail.
  EXPECT_THROW(rodar(PonteCripto::abrir(chave, b64(QByteArray(27, 'x')), r)), PonteCifraErro);
  EXPECT_THROW(rodar(PonteCripto::abrir(chave, b64(QByteArray(28, 'x')), r)), PonteCifraErro);
  // A sealed text that is not an object, or not UTF-8, is no frame either.
  const QByteArray nonce = PonteCripto::aleatorio(12);
  // Sealed here by hand with the right key, nonce and label, so the tag verifies and the refusal
  // must come from the content. The empty text makes a frame of 12 + 0 + 16 = 28 bytes, the
  // shortest that is tried.
  for (const QByteArray &claro : {QByteArray("[1,2]"), QByteArray("\xff\xfe{}"), QByteArray()})
    EXPECT_THROW(rodar(PonteCripto::abrir(chave, b64(nonce + cripto::selarGcm(chave, nonce, claro, r.toUtf8())), r)),
                 PonteCifraErro);
  // Not base64 at all is a format error, not a wrong key.
  EXPECT_THROW(rodar(PonteCripto::abrir(chave, QStringLiteral("@@@@"), r)), ErroDeFormato);
}

// "_-8" is 63, 62, 60: 18 bits, of which 16 make ff ef and the last two are zero. "a" and "abcde"
// leave a lone character, 6 bits and no whole byte; "a+b/" uses the standard alphabet's signs, and
// "ab c" holds a space.
TEST(PonteCripto, Base64UrlSemPreenchimentoEOQueNaoEBase64) {
  EXPECT_EQ(PonteCripto::_deB64(QStringLiteral("_-8")), QByteArray("\xff\xef", 2));
  EXPECT_EQ(PonteCripto::_deB64(QStringLiteral("_-8=")), QByteArray("\xff\xef", 2));
  // One character over in the last group of four is no base64.
  for (const char *t : {"a", "abcde", "a+b/", "ab c"})
    EXPECT_THROW(PonteCripto::_deB64(QString::fromLatin1(t)), ErroDeFormato) << t;
}

TEST(PonteCripto, DerivarRecusaChavePublicaDeTamanhoErradoOuDePontoDeOrdemBaixa) {
  const ParDeChaves meu = rodar(PonteCripto::novoPar());
  EXPECT_EQ(meu.privada.size(), 32);
  EXPECT_EQ(rodar(PonteCripto::publicaDe(meu.privada)), meu.publica);
  const QByteArray zero(32, '\0');
  // A low-order point of Curve25519 (order 8): its agreement is all zeros.
  const QByteArray ordemOito = QByteArray::fromHex("e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800");
  // The first two fail on length alone. The other two have the right 32 bytes, so it takes a check
  // of the agreement's result to refuse them.
  for (const QByteArray &chave : {QByteArray(31, 'a'), QByteArray(33, 'a'), zero, ordemOito}) {
    try {
      rodar(PonteCripto::derivar(QStringLiteral("x"), meu.privada, chave, {}));
      ADD_FAILURE() << "aceitou " << chave.toHex().toStdString();
    } catch (const ErroDeFormato &e) {
      // The text is compared too, which EXPECT_THROW would not do: all four keys must give the
      // same message. An exception of another type leaves the loop and fails the test.
      EXPECT_EQ(e.texto(), QStringLiteral("chave pública inválida"));
    }
  }
}

TEST(PonteCripto, OsDoisLadosDerivamOMesmoSegredoEACoisaSelada) {
  Par par;
  Celular celular;
  const Json seu = celular({{"cmd", "par"}});
  const QByteArray publicaDoCelular = deb64(seu["publica"]);
  // Each end combines its own private key with the other's public one, with the same two ids; the
  // results must match byte for byte.
  const QByteArray segredo = rodar(PonteCripto::segredoDoAparelho(par.idAparelho, par.pc.privada, par.idPc,
                                                                   publicaDoCelular));
  const Json dele = celular({{"cmd", "segredo"}, {"privada", seu["privada"]}, {"publica_do_pc", json::u8(b64(par.pc.publica))},
                             {"id_pc", json::u8(par.idPc)}, {"id_aparelho", json::u8(par.idAparelho)}});
  EXPECT_EQ(deb64(dele["segredo"]), segredo);

  // The phone's pairing request, sealed under the invitation's secret.
  const QByteArray convite = PonteCripto::aleatorio(16);
  const QString info = rotulo(rotulos_da_ponte::kPedidoDePareamento, par.idPc, par.idAparelho);
  // The same key pairs as for the device secret, but with the request's label and the invitation's
  // bytes mixed in.
  const QByteArray chave = rodar(PonteCripto::derivar(info, par.pc.privada, publicaDoCelular, convite));
  const Json chaveDele = celular({{"cmd", "chave_de_pareamento"}, {"privada", seu["privada"]},
                                  {"publica_do_pc", json::u8(b64(par.pc.publica))}, {"segredo_do_convite", json::u8(b64(convite))},
                                  {"id_pc", json::u8(par.idPc)}, {"id_aparelho", json::u8(par.idAparelho)}});
  EXPECT_EQ(deb64(chaveDele["chave"]), chave);
  const Json pedido{{"nome", "Celular da Ana"}, {"ap", json::u8(par.idAparelho)}};
  const Json selado = celular({{"cmd", "selar"}, {"chave", chaveDele["chave"]}, {"objeto", pedido}, {"rotulo", json::u8(info)}});
  EXPECT_EQ(rodar(PonteCripto::abrir(chave, txt(selado["selado"]), info)), pedido);
  // The answer reuses the request's key; its label alone keeps one from being opened as the other.
  const QString resposta = rotulo(rotulos_da_ponte::kRespostaDePareamento, par.idPc, par.idAparelho);
  const QString nossa = rodar(PonteCripto::selar(chave, Json{{"ok", true}}, resposta));
  EXPECT_EQ(celular({{"cmd", "abrir"}, {"chave", chaveDele["chave"]}, {"selado", json::u8(nossa)}, {"rotulo", json::u8(resposta)}}),
            (Json{{"objeto", {{"ok", true}}}}));

  // A session: each end opens what the other sealed, in order.
  const QByteArray nc = PonteCripto::aleatorio(16), ns = PonteCripto::aleatorio(16);
  auto sessao = rodar(SessaoCifrada::criar(nc, ns, segredo, true));
  // The phone's process keeps this session between commands, so it must be set up before the first
  // selar_sessao or abrir_sessao.
  celular({{"cmd", "sessao"}, {"nc", json::u8(b64(nc))}, {"ns", json::u8(b64(ns))}, {"segredo", dele["segredo"]}});
  // Round i uses number i in both directions; a skipped or repeated step on one side would make
  // the next opening fail.
  for (int i = 1; i <= 3; ++i) {
    const Json dela = celular({{"cmd", "selar_sessao"}, {"objeto", {{"op", "chat"}, {"n", i}}}});
    EXPECT_EQ(rodar(sessao->abrir(txt(dela["selado"]))), (Json{{"op", "chat"}, {"n", i}}));
    QString texto;
    rodar(sessao->selarEEnviar(Json{{"op", "sse"}, {"n", i}}, [&](QString t) -> QCoro::Task<void> {
      texto = t;
      co_return;
    }));
    EXPECT_EQ(celular({{"cmd", "abrir_sessao"}, {"selado", json::u8(texto)}}), (Json{{"objeto", {{"op", "sse"}, {"n", i}}}}));
  }
  // Each direction has its own count: 3 and 3 after three rounds, not a shared 6.
  EXPECT_EQ(sessao->enviadas(), 3u);
  EXPECT_EQ(sessao->recebidas(), 3u);
}

TEST(SessaoCifrada, NonceDeDirecaoEContadorSemReplayNemTroca) {
  const QByteArray segredo = PonteCripto::aleatorio(32), nc = PonteCripto::aleatorio(16), ns = PonteCripto::aleatorio(16);
  // Same nonces and secret at both ends; the last argument alone tells the computer's side (true)
  // from the phone's (false), and so which key and direction word it seals with.
  auto pc = rodar(SessaoCifrada::criar(nc, ns, segredo, true));
  auto celular = rodar(SessaoCifrada::criar(nc, ns, segredo, false));
  // The computer's first message: direction word 2, counter 1, under the
  // computer-to-phone key.
  const QString primeiro = pc->_selar(Json{{"n", 1}});
  const QByteArray k2 = PonteCripto::_hkdf(segredo, rotulos_da_ponte::kSessaoDoPcAoCelular, nc + ns);
  // Four bytes of direction, then eight of counter, both big-endian: 00000002 and
  // 0000000000000001. The receiver rebuilds these 12 bytes from its own count, which is why a
  // session text is ciphertext and tag with no nonce in front.
  EXPECT_EQ(SessaoCifrada::_nonce(2, 1).toHex(), QByteArray("000000020000000000000001"));
  EXPECT_TRUE(cripto::abrirGcm(k2, SessaoCifrada::_nonce(2, 1), PonteCripto::_deB64(primeiro)));
  const QString doCelular = celular->_selar(Json{{"n", 1}});
  const QByteArray k1 = PonteCripto::_hkdf(segredo, rotulos_da_ponte::kSessaoDoCelularAoPc, nc + ns);
  EXPECT_TRUE(cripto::abrirGcm(k1, SessaoCifrada::_nonce(1, 1), PonteCripto::_deB64(doCelular)));

  // Sealed before the first is opened, so it carries number 2 while the receiver still expects 1.
  const QString segundo = pc->_selar(Json{{"n", 2}});
  // Out of order: refused, and the counter stays for the right one.
  EXPECT_THROW(rodar(celular->abrir(segundo)), PonteCifraErro);
  EXPECT_EQ(celular->recebidas(), 0u);
  EXPECT_EQ(rodar(celular->abrir(primeiro)), (Json{{"n", 1}}));
  // The same text twice: its number has passed.
  EXPECT_THROW(rodar(celular->abrir(primeiro)), PonteCifraErro);
  EXPECT_EQ(rodar(celular->abrir(segundo)), (Json{{"n", 2}}));
  // A bare tag passes the length test and still fails; shorter is refused.
  EXPECT_THROW(rodar(celular->abrir(b64(QByteArray(16, 'x')))), PonteCifraErro);
  EXPECT_THROW(rodar(celular->abrir(b64(QByteArray(15, 'x')))), PonteCifraErro);
  // Its own messages do not open as the peer's.
  EXPECT_THROW(rodar(pc->abrir(pc->_selar(Json::object()))), PonteCifraErro);
  // Two texts opened; the four refused ones did not move the count.
  EXPECT_EQ(celular->recebidas(), 2u);
}

TEST(SessaoCifrada, SelaEEntregaNaOrdemDasChamadasMesmoComEnvioLentoOuFalho) {
  auto pc = rodar(SessaoCifrada::criar(QByteArray(16, 'a'), QByteArray(16, 'b'), QByteArray(32, 'c'), true));
  auto celular = rodar(SessaoCifrada::criar(QByteArray(16, 'a'), QByteArray(16, 'b'), QByteArray(32, 'c'), false));
  QStringList canal;
  int chamada = 0;
  // The first send is slow, the second fails: the third still goes after the
  // first, and only the second's caller sees the failure.
  auto enviar = [&](QString t) -> QCoro::Task<void> {
    // Copied at once, since chamada is shared by the calls and may change while this one sleeps.
    const int eu = ++chamada;
    if (eu == 1) co_await QCoro::sleepFor(std::chrono::milliseconds(30));
    if (eu == 2) throw std::runtime_error("canal caiu");
    canal << t;
  };
  auto tudo = [&]() -> QCoro::Task<QStringList> {
    QStringList erros;
    // All three are called before any is awaited; QCoro tasks start when called, so the order of
    // these lines sets the numbers 1, 2 and 3.
    auto a = pc->selarEEnviar(Json{{"n", 1}}, enviar);
    auto b = pc->selarEEnviar(Json{{"n", 2}}, enviar);
    auto c = pc->selarEEnviar(Json{{"n", 3}}, enviar);
    // One try for each task, so the second's exception does not keep the third from being awaited;
    // an empty string marks success and keeps the list in call order.
    for (auto *t : {&a, &b, &c}) {
      try {
        co_await std::move(*t);
        erros << QString();
      } catch (const std::exception &e) {
        erros << QString::fromUtf8(e.what());
      }
    }
    co_return erros;
  };
  EXPECT_EQ(rodar(tudo()), (QStringList{QString(), QStringLiteral("canal caiu"), QString()}));
  // Stops here on another size, since canal[0] and canal[1] are read next.
  ASSERT_EQ(canal.size(), 2);
  EXPECT_EQ(rodar(celular->abrir(canal[0])), (Json{{"n", 1}}));
  // The failed step spent number 2: the third carries 3.
  EXPECT_THROW(rodar(celular->abrir(canal[1])), PonteCifraErro);
  // Three numbers spent for two texts delivered. The receiver still waits for 2, so a failed send
  // leaves a gap that later messages cannot pass.
  EXPECT_EQ(pc->enviadas(), 3u);
}
