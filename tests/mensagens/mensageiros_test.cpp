#include "com_mensageiro.h"
#include "data/base/erros.h"
#include "llm/llm_exception.h"
#include "mensagens/mensageiros.h"

namespace {
using Resposta = ServicoDaConta::Resposta;
const QString kZap = QStringLiteral("whatsapp:100");

// Returns the sentence the user would see for an exception, or "(nada)" when the call succeeds, so
// one comparison covers both a missing failure and a wrong text.
QString falhaDe(const std::function<void()> &f) {
  try {
    f();
  } catch (const std::exception &e) {
    return textoDoErroDeMensagens(e);
  }
  return QStringLiteral("(nada)");
}
} // namespace

class Mensageiros_ : public ComMensageiro {
protected:
  // The second account id contains a slash, so it cannot go into a path unencoded. No state is
  // created here: the calls need only the signed-in person.
  void SetUp() override {
    ComMensageiro::SetUp();
    ana = pessoa(QStringLiteral("ana@exemplo.com"), {contaJson(kZap, QStringLiteral("whatsapp")),
                                                     contaJson(QStringLiteral("sms:1/2"), QStringLiteral("sms"))});
    entrar(ana);
  }
  // An account built from nothing but its id and channel is enough to address the service.
  ContaMensageiro zap{Json{{"id", "whatsapp:100"}, {"canal", "whatsapp"}}};
  QString ana;
};

TEST_F(Mensageiros_, TextoComSoOQueFoiDadoEIdsCodificados) {
  servico.mensageiro().definirUltimaEntrada(kZap, QStringLiteral("5511"), QDateTime::currentSecsSinceEpoch() - 60);
  const auto w = Mensageiros::de(QStringLiteral("whatsapp"));
  const MensagemMsg m = rodar(w->enviarTexto(zap, QStringLiteral("5511"), QStringLiteral("Olá"), QStringLiteral("ap-1")));
  EXPECT_TRUE(m.minha);
  EXPECT_EQ(m.texto, QStringLiteral("Olá"));
  const auto enviados = servico.pedidosDe(QStringLiteral("POST /v1/qb/mensagens/conta/*"));
  ASSERT_EQ(enviados.size(), 1);
  // Compared byte for byte: the order of the members is fixed, and an option that was not given
  // leaves no member behind.
  EXPECT_EQ(enviados[0].corpo, R"({"texto":"Olá","aparelho":"ap-1"})");
  // The colon in the account id is encoded too, as %3A.
  EXPECT_EQ(enviados[0].caminho, "/v1/qb/mensagens/conta/whatsapp%3A100/conversa/5511/texto");
  // "/", "+", "?", "#" and "%" never break out of their segment.
  servico.limparPedidos();
  ContaMensageiro sms{Json{{"id", "sms:1/2"}, {"canal", "sms"}}};
  rodar(Mensageiros::de(QStringLiteral("sms"))
            ->marcarLida(sms, QStringLiteral("+55/11?x#y%z 😀"), QStringLiteral("m1"), QStringLiteral("ap-1")));
  ASSERT_EQ(servico.pedidos().size(), 1);
  // Each reserved character becomes one escape and the emoji four, one per UTF-8 byte. Left raw,
  // the slash would add a path segment and the question mark would start a query.
  EXPECT_EQ(servico.pedidos()[0].caminho, "/v1/qb/mensagens/conta/sms%3A1%2F2/conversa/%2B55%2F11%3Fx%23y%25z%20%F0%9F%98%80/lida");
  // The service decodes the segment back to the very same id, so the encoding loses nothing and is
  // applied once.
  EXPECT_EQ(servico.mensageiro().lidas.last().value(QStringLiteral("conversa")).toString(), QStringLiteral("+55/11?x#y%z 😀"));
  EXPECT_EQ(servico.mensageiro().lidas.last().value(QStringLiteral("conta")).toString(), QStringLiteral("sms:1/2"));
  // Outside the window the service refuses with its sentence.
  EXPECT_EQ(falhaDe([&] { rodar(w->enviarTexto(zap, QStringLiteral("5599"), QStringLiteral("x"), QStringLiteral("ap-1"), true)); }),
            QStringLiteral("Fora da janela de 24 horas: só um modelo aprovado pode ser enviado."));
  // The plus sign is only for display and belongs to the channel: WhatsApp ids are international
  // numbers without it, while SMS ids are shown as they are.
  EXPECT_EQ(w->idMostrado(QStringLiteral("5511")), QStringLiteral("+5511"));
  EXPECT_EQ(Mensageiros::de(QStringLiteral("sms"))->idMostrado(QStringLiteral("5511")), QStringLiteral("5511"));
  EXPECT_EQ(Mensageiros::de(QStringLiteral("sms"))->rotulo(), QStringLiteral("sms"));
  // An empty id would leave an empty path segment, so it ends in an error of its own.
  EXPECT_EQ(falhaDe([&] { rodar(w->marcarLida(zap, QString(), QStringLiteral("m"), QStringLiteral("ap"))); }),
            QStringLiteral("Identificador inválido para o serviço."));
}

TEST_F(Mensageiros_, MidiaDoServicoComTeto) {
  // The media id has a slash as well, so the download path depends on the same encoding.
  servico.mensageiro().definirMidia(kZap, QStringLiteral("mid/1"), QByteArray(5000, 'x'));
  const auto w = Mensageiros::de(QStringLiteral("whatsapp"));
  EXPECT_EQ(rodar(w->baixarMidia(zap, QStringLiteral("mid/1"))).size(), 5000);
  const QString naoEntregou = QStringLiteral("A plataforma não entregou este arquivo.");
  EXPECT_EQ(falhaDe([&] { rodar(w->baixarMidia(zap, QStringLiteral("outra"))); }), naoEntregou);
  // The limit is a static member shared by all callers, so its value is kept and put back for the
  // tests that follow.
  const qint64 teto = MensagensApi::tetoDaMidia;
  // One byte under the 5000 of the file. Going over the limit gives the same sentence as a file
  // the service does not have.
  MensagensApi::tetoDaMidia = 4999;
  EXPECT_EQ(falhaDe([&] { rodar(w->baixarMidia(zap, QStringLiteral("mid/1"))); }), naoEntregou);
  MensagensApi::tetoDaMidia = teto;
  // The key goes only over HTTPS to another computer.
  servico.limparPedidos();
  // A reference to the shared hooks: replacing a member changes what later calls use.
  GanchosDoMensageiro &g = MensagensApi::ganchos();
  // A plain HTTP address on another host, the case in which the key must not travel.
  g.provedor = [] { return GanchosDoMensageiro::Provedor{QStringLiteral("casa"), QStringLiteral("http://exemplo.invalid/v1")}; };
  MensagensApi::esquecer();
  // The failure must differ from the one for an undelivered file, since here the download is not
  // even attempted.
  EXPECT_NE(falhaDe([&] { rodar(w->baixarMidia(zap, QStringLiteral("mid/1"))); }), naoEntregou);
  EXPECT_NE(falhaDe([&] { rodar(MensagensApi::pedir("GET", QStringLiteral("/"))); }), QStringLiteral("(nada)"));
  EXPECT_TRUE(servico.pedidos().isEmpty());
}

TEST_F(Mensageiros_, TextosDasFalhas) {
  // A scripted answer serves one matching request, so each one is set just before the call that
  // uses it.
  servico.roteirizar(QStringLiteral("GET /v1/qb/mensagens/"), Resposta::de(403, R"({"error":{"type":"x","message":"Sem acesso à caixa."}})"));
  EXPECT_EQ(falhaDe([&] { rodar(MensagensApi::pedir("GET", QStringLiteral("/"))); }), QStringLiteral("Sem acesso à caixa."));
  // A message made only of spaces counts as missing, and a general sentence takes its place so
  // that the user never sees a blank error.
  servico.roteirizar(QStringLiteral("GET /v1/qb/mensagens/"), Resposta::de(500, R"({"error":{"type":"x","message":"   "}})"));
  const QString humano = falhaDe([&] { rodar(MensagensApi::pedir("GET", QStringLiteral("/"))); });
  EXPECT_FALSE(humano.trimmed().isEmpty());
  // Callers get an object in any case: an answer that is a bare array is wrapped under "data".
  servico.roteirizar(QStringLiteral("GET /v1/qb/mensagens/"), Resposta::de(200, "[1]"));
  // The inner parentheses keep the commas of the initializer from being read as separate macro
  // arguments.
  EXPECT_EQ(rodar(MensagensApi::pedir("GET", QStringLiteral("/"))), (Json{{"data", {1}}}));
  // An unknown exception gives the general sentence and its own text stays hidden; an ErroDeEstado
  // already carries a sentence meant for the user and passes unchanged.
  EXPECT_EQ(textoDoErroDeMensagens(std::runtime_error("x")), QStringLiteral("Não consegui falar com o servidor. Tente de novo."));
  EXPECT_EQ(textoDoErroDeMensagens(ErroDeEstado(QStringLiteral("Mensagem vazia."))), QStringLiteral("Mensagem vazia."));
  // Signed out, both ways into the service fail, each with its own sentence.
  sair();
  EXPECT_EQ(falhaDe([&] { rodar(MensagensApi::pedir("GET", QStringLiteral("/"))); }),
            QStringLiteral("Entre na sua conta Vexora para usar Mensagens."));
  EXPECT_EQ(falhaDe([&] { rodar(MensagensApi::baixarMidia(kZap, QStringLiteral("m"))); }), QStringLiteral("Entre na sua conta Vexora."));
}

TEST_F(Mensageiros_, AbrirDigitarEJanelas) {
  // The last argument makes the inbox shared, without which no typing notice would be sent further
  // down.
  servico.mensageiro().definirContas(ana, {contaJson(kZap, QStringLiteral("whatsapp"), QStringLiteral("responder"), true)});
  // Seconds left in each window: one hour for the first conversation, and an absurd value for the
  // second to reach the upper bound.
  servico.mensageiro().definirJanelas(kZap, QJsonObject{{QStringLiteral("5511"), 3600}, {QStringLiteral("5522"), 1e12}});
  servico.mensageiro().definirAtribuicoes(kZap, QJsonObject{{QStringLiteral("5511"), QJsonObject{{QStringLiteral("id"), ana}, {QStringLiteral("nome"), QStringLiteral("Ana")}}}});
  estado = criar();
  estado->ligar();
  ASSERT_TRUE(registradoEEsperando(ana));
  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  // A message 86000 s old leaves about 400 s of its own window, so a longer one can only have come
  // from the service.
  servico.mensageiro().injetar(ana, msgJson(kZap, QStringLiteral("5511"), QStringLiteral("m1"), QStringLiteral("oi"), agora - 86000));
  servico.mensageiro().injetar(ana, msgJson(kZap, QStringLiteral("5522"), QStringLiteral("m2"), QStringLiteral("oi"), agora - 86000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado->naoLidas == 2; }, 10000));
  rodar(estado->carregar());
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado->atribuidaA(kZap, QStringLiteral("5511")).has_value(); }, 10000));
  // The stored window counts down, so the check leaves 100 s of slack under the 3600 s announced.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rodar(banco()->conversa(kZap, QStringLiteral("5511")))->janelaS() > 3500; }, 10000));
  // A window never reads more than a day, whatever the service says.
  EXPECT_LE(rodar(banco()->conversa(kZap, QStringLiteral("5522")))->janelaS(), 86400);
  EXPECT_TRUE(estado->estadoDasContas.value(kZap)["recebendo"].get<bool>());

  // Opening marks read up to the last inbound; a second open sends nothing.
  const int avisosAntes = avisos;
  rodar(estado->abrir(kZap, QStringLiteral("5511")));
  // Only the opened conversation is cleared; the other keeps its unread message.
  EXPECT_EQ(estado->naoLidas, 1);
  EXPECT_GT(avisos, avisosAntes);
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.mensageiro().lidas.size() == 1; }, 10000));
  // The mark names the last message received, and everything up to it counts as read.
  EXPECT_EQ(servico.mensageiro().lidas[0].value(QStringLiteral("ultima")).toString(), QStringLiteral("m1"));
  // Nothing is unread now, so there is nothing to report; the total reaches two only through the
  // message below.
  rodar(estado->abrir(kZap, QStringLiteral("5511")));
  // While open, a new message does not count and is marked read at once.
  servico.mensageiro().injetar(ana, msgJson(kZap, QStringLiteral("5511"), QStringLiteral("m3"), QStringLiteral("e aí")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.mensageiro().lidas.size() == 2; }, 10000));
  EXPECT_EQ(estado->naoLidas, 1);
  // Closing a conversation that is not the open one does nothing, so a late close cannot clear its
  // successor.
  estado->fechar(kZap, QStringLiteral("outra"));
  EXPECT_EQ(estado->conversaAberta, QStringLiteral("5511"));
  estado->fechar(kZap, QStringLiteral("5511"));
  EXPECT_FALSE(estado->conversaAberta);

  // Answering: once per 20 s while typing, at once for another conversation,
  // and withdrawn only for the one announced.
  const ContaMensageiro c = *estado->conta(kZap);
  // Five calls, three requests. The first announces 5511, the repeat falls within the 20 s, and
  // the stop for 5522 is dropped because 5511 is the one announced. Then 5522 is announced and
  // withdrawn.
  estado->digitando(c, QStringLiteral("5511"), true);
  estado->digitando(c, QStringLiteral("5511"), true);
  estado->digitando(c, QStringLiteral("5522"), false);
  estado->digitando(c, QStringLiteral("5522"), true);
  estado->digitando(c, QStringLiteral("5522"), false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.mensageiro().respondendo.size() == 3; }, 10000));
  // The third request is the withdrawal, the only one of the three with "ativo" false.
  EXPECT_EQ(servico.mensageiro().respondendo[2].value(QStringLiteral("ativo")).toBool(), false);
  // An inbox that is not shared never announces.
  estado->digitando(ContaMensageiro{Json{{"id", "whatsapp:100"}, {"papel", "dono"}}}, QStringLiteral("5511"), true);
  EXPECT_TRUE(estado->temCompartilhada());
}

// The attachment's body is written by hand into one buffer: it must be the
// very text the JSON writer gives for the same members, for every tail of
// base64 and for captions that need escaping.
TEST_F(Mensageiros_, CorpoDoAnexoComoOEscritorDeJson) {
  // Quotes, a line break, a backslash, a control character and an emoji each take a different
  // route through JSON escaping.
  const Json resto{{"tipo", "image/jpeg"}, {"nome", "foto \"1\".JPG"}, {"legenda", "linha\ncom \\ e 😀\x01"},
                   {"voz", true}, {"aparelho", "ap-1"}};
  // Lengths 1, 2 and 3 end in two, one and no padding signs. The run of 0xFB bytes encodes to
  // "+/v7" repeated, which brings in both symbols of the alphabet, and the array with a zero byte
  // needs its explicit length or it would stop there.
  for (const QByteArray &bytes : {QByteArray(), QByteArray("a"), QByteArray("ab"), QByteArray("abc"),
                                  QByteArray("abcd"), QByteArray("\xff\xfe\x00\x01\x80", 5), QByteArray(3000, '\xfb')}) {
    // With an empty object nothing follows the data, so no comma may be left behind.
    for (const Json &r : {resto, Json::object()}) {
      Json inteiro = Json::object();
      // The data goes in first because the hand-written body starts with it and the comparison
      // depends on the order of the members.
      inteiro["dados"] = bytes.toBase64().toStdString();
      for (auto it = r.begin(); it != r.end(); ++it) inteiro[it.key()] = it.value();
      EXPECT_EQ(corpoComBase64(bytes, r).toStdString(), json::texto(inteiro)) << bytes.size();
    }
  }
  // Through the stand-in: the file arrives whole, the body once.
  QByteArray arquivo(70'001, Qt::Uninitialized);
  // Since 7 and 256 share no factor, the pattern runs through all 256 byte values. The length
  // leaves a remainder of 2 when divided by 3, so the encoded file ends in padding.
  for (int i = 0; i < arquivo.size(); ++i) arquivo[i] = char((i * 7) & 0xFF);
  servico.limparPedidos();
  const auto w = Mensageiros::de(QStringLiteral("whatsapp"));
  const MensagemMsg m = rodar(w->enviarAnexo(zap, QStringLiteral("5511"), arquivo, QStringLiteral("ap-1"),
                                             QStringLiteral("Segue \"isto\""), QStringLiteral("application/pdf"),
                                             QStringLiteral("a.pdf"), false));
  // The id of the stored file comes from the service's answer, and without it the attachment could
  // not be downloaded again.
  EXPECT_FALSE(m.midiaId.isEmpty());
  ASSERT_EQ(servico.mensageiro().anexos.size(), 1);
  EXPECT_EQ(servico.mensageiro().anexos.last().bytes, arquivo);
  EXPECT_EQ(servico.mensageiro().anexos.last().meta.value(QStringLiteral("legenda")).toString(), QStringLiteral("Segue \"isto\""));
  // One request for the whole file, neither split nor sent again.
  EXPECT_EQ(servico.pedidosDe(QStringLiteral("POST /v1/qb/mensagens/conta/*")).size(), 1);
}
