// The profile, the recovery e-mail, the credit statement and the deletion
// over a real store, database and application state signed in to the
// account service's stand-in.
#include "core/conversa/app_state.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/registros/presets.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/comum/aviso_flutuante.h"
#include "ui/conta/creditos_page.h"
#include "ui/conta/excluir_conta_dialogo.h"
#include "ui/conta/pagina_legal.h"
#include "ui/conta/profile_page.h"
#include "ui/conta/recuperacao_page.h"
#include "ui/conta/regras_da_conta.h"
#include "ui/conta/servicos_da_conta.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace regras_da_conta;

class Perfil : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    ASSERT_NE(servico.ouvir(), 0);
    const Preset *casa = presetById(QStringLiteral("vexora"));
    // The old addresses are copied before definirCasa replaces them, because TearDown needs them
    // to restore the preset.
    baseAntes = casa->baseUrl;
    siteAntes = casa->keyUrl.value_or(QString());
    Preset::definirCasa(servico.baseUrl(), servico.raiz() + QStringLiteral("/conta"));
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    rodar(estado->boot());
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    ServicosDaConta::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    // Records the address and reports success, so no browser starts and tests can count what would
    // have opened.
    ServicosDaConta::instance().ganchos.abrirEndereco = [this](const QUrl &u) {
      abertos << u.toString();
      return true;
    };
    ServicosDaConta::instance().ganchos.copiar = [this](QString t) { copiado = t; };
  }
  void TearDown() override {
    // The deletion's toast is the process's: it would cover the next screens.
    AvisosFlutuantes::instance().limpar();
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    if (estado && !estado->encerrando) rodar(estado->encerrar());
    // Released by hand, the state before the database and store it refers to, and all of them
    // before the base class cleans up its folders.
    estado.reset();
    db.reset();
    store.reset();
    Preset::definirCasa(baseAntes, siteAntes);
    ComPastas::TearDown();
  }
  // Signs in as a fresh account; its key.
  QString entrar(const QString &email = QStringLiteral("ana@exemplo.test")) {
    const QString chave = servico.criarConta(email, QStringLiteral("senha-boa-1"), QStringLiteral("Ana"));
    rodar(estado->entrarNaConta(email, {}, {}, QStringLiteral("signin"), QStringLiteral("senha-boa-1")));
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(estado->syncProvider().has_value());
    return chave;
  }

  ServicoDaConta servico;
  QString baseAntes, siteAntes;
  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  QStringList abertos;
  QString copiado;
};

// A minimal conversation whose title repeats its id; conta marks the owner, which is what the
// deletion test tells conversations apart by.
Conversation conversaDe(const QString &id, const QString &conta) {
  Conversation c;
  c.id = id;
  c.title = id;
  c.conta = conta;
  c.createdAt = c.updatedAt = QDateTime::currentMSecsSinceEpoch();
  return c;
}

} // namespace

TEST(RegrasDaConta, FrasesDaRecuperacaoTempoChaveEBarras) {
  // Takes the sentence between "message:" and the next field and trims it.
  EXPECT_EQ(humano(QStringLiteral("Erro(status: 400, message:  Código incorreto. , tipo: x)")), QStringLiteral("Código incorreto."));
  // Text without a message field gives the general sentence.
  EXPECT_EQ(humano(QStringLiteral("sem nada")), QStringLiteral("Não consegui agora. Tente de novo."));

  // A fixed local noon, so the cases do not depend on the day the test runs.
  const qint64 agora = QDateTime(QDate(2026, 3, 7), QTime(12, 0)).toMSecsSinceEpoch();
  struct Tempo { qint64 ms; QString frase; };
  // Zero means never, and a time in the future reads as now instead of a negative age. 23 hours
  // back falls on the previous day yet stays relative; 5 March 09:04 is more than two days back
  // and becomes a date.
  const Tempo tempos[] = {
      {0, QStringLiteral("nunca")},
      {agora - 30'000, QStringLiteral("agora")},
      {agora + 3'600'000, QStringLiteral("agora")},
      {agora - 59 * 60'000, QStringLiteral("há 59 min")},
      {agora - 23 * 3'600'000LL, QStringLiteral("há 23 h")},
      {QDateTime(QDate(2026, 3, 5), QTime(9, 4)).toMSecsSinceEpoch(), QStringLiteral("05/03 09:04")},
  };
  for (const Tempo &t : tempos) EXPECT_EQ(quando(t.ms, agora), t.frase) << t.ms;

  // Only keys of 24 characters or more show their head.
  const QString bolas(12, QChar(0x2022));
  // This key has 28 characters, so its first 7 and last 4 show. With 12 characters only the last 4
  // do, and with 11 or none just the bullets. There are twelve bullets in every case, so the mask
  // does not tell the key's length.
  EXPECT_EQ(mascararChave(QStringLiteral("vx-abcdefghijklmnopqrstu1234")), QStringLiteral("vx-abcd") + bolas + QStringLiteral("1234"));
  EXPECT_EQ(mascararChave(QStringLiteral("abcdefghWXYZ")), bolas + QStringLiteral("WXYZ"));
  EXPECT_EQ(mascararChave(QStringLiteral("abcdefghijk")), bolas);
  EXPECT_EQ(mascararChave(QString()), bolas);

  struct Caso { qint64 limite, usado; int porcento; bool aviso; double fracao; };
  // A limit of zero gives an empty bar instead of a division by zero. 15 of 10 stops at 100, and a
  // negative use counts as 0. 159 of 200 is 79.5 per cent, shown as 80 with the warning, while 157
  // of 200 is 78.5, shown as 79 without it. The fraction keeps the unrounded value.
  const Caso barras[] = {{0, 5, 0, false, 0}, {10, 15, 100, true, 1}, {200, 159, 80, true, 0.795},
                         {200, 157, 79, false, 0.785}, {100, -3, 0, false, 0}};
  for (const Caso &c : barras) {
    const Barra b = barra(c.limite, c.usado);
    EXPECT_EQ(b.porcento, c.porcento) << c.limite << "/" << c.usado;
    EXPECT_EQ(b.aviso, c.aviso) << c.limite << "/" << c.usado;
    EXPECT_DOUBLE_EQ(b.fracao, c.fracao);
  }

  // 3900 s is one hour of 3600 and 300 s more. Part of a minute is cut off, and text or a negative
  // number counts as zero.
  EXPECT_EQ(tempoOnline(Json(3900)), QStringLiteral("1h 5min"));
  EXPECT_EQ(tempoOnline(Json(59.9)), QStringLiteral("0min"));
  EXPECT_EQ(tempoOnline(Json("x")), QStringLiteral("0min"));
  EXPECT_EQ(tempoOnline(Json(-5)), QStringLiteral("0min"));

  // Entries of the wrong kind are mixed in to show that the limit of two counts valid names: "a",
  // 3, "b" gives a and b, where cutting the raw list at two would give a alone.
  const Json atividade = {{"modelos", Json::array({Json{{"modelo", "a"}}, 3, Json{{"modelo", "b"}}, Json{{"modelo", "c"}}})},
                          {"linguagens", Json::array({Json{{"linguagem", "C++"}}, "x", Json{{"linguagem", "Go"}},
                                                      Json::object(), Json{{"linguagem", "Rust"}}})}};
  EXPECT_EQ(modelosUsados(atividade), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_EQ(linguagensUsadas(atividade), (QStringList{QStringLiteral("C++"), QStringLiteral("Go")}));
  EXPECT_TRUE(modelosUsados(Json::array()).isEmpty());

  // An unknown number of devices leaves the count out of the sentence.
  EXPECT_EQ(subtituloDosAparelhos(std::nullopt), QStringLiteral("Onde a sua conta está sendo usada"));
  EXPECT_EQ(subtituloDosAparelhos(3), QStringLiteral("3 · Onde a sua conta está sendo usada"));

  // Counts from the service are forced into range: text and negatives become 0, and 1e15 is cut to
  // 1e12.
  EXPECT_EQ(contagem(Json("12")), 0);
  EXPECT_EQ(contagem(Json(-4)), 0);
  EXPECT_EQ(contagem(Json(1e15)), 1'000'000'000'000LL);
}

TEST(RegrasDaConta, MovimentosDoExtratoESaldo) {
  // Stands in for the model name lookup, so the titles show where the label was used.
  const auto rotulo = [](const QString &m) -> QString { return QStringLiteral("Rótulo ") + m; };
  struct Caso { Json mov; QString titulo; bool credito; };
  // A usage title joins the model label, the tokens (1200 + 300 = 1500) and the origin; an empty
  // model is left out, and so is the origin "app". Whether a line is a credit depends on "tipo"
  // alone. Its title comes from the origin: a known one gets a word, an unknown one is shown as it
  // is, and none falls back to "Uso".
  const Caso casos[] = {
      {Json{{"tipo", "uso"}, {"modelo", ""}, {"entrada", 1200}, {"saida", 300}, {"origem", "api"}}, QStringLiteral("1500 tokens · api"), false},
      {Json{{"tipo", "uso"}, {"origem", "app"}}, QStringLiteral("Uso"), false},
      {Json{{"tipo", "uso"}, {"modelo", "m1"}, {"entrada", 10}, {"origem", "app"}}, QStringLiteral("Rótulo m1 · 10 tokens"), false},
      {Json{{"tipo", "credito"}, {"origem", "recarga_pix"}, {"centavos", 500}}, QStringLiteral("Recarga"), true},
      {Json{{"tipo", "credito"}, {"origem", "bonus"}}, QStringLiteral("bonus"), true},
      {Json{{"tipo", "credito"}}, QStringLiteral("Uso"), true},
      {Json("não é objeto"), QStringLiteral("Uso"), false},
  };
  for (const Caso &c : casos) {
    const Movimento m = movimento(c.mov, rotulo);
    EXPECT_EQ(m.titulo, c.titulo) << c.mov.dump();
    EXPECT_EQ(m.credito, c.credito) << c.mov.dump();
  }
  // Unlike the counts, a balance may be negative and must keep its sign.
  EXPECT_EQ(saldo(Json{{"saldo_centavos", -250}}), -250);
  EXPECT_EQ(saldo(Json::object()), 0);
  EXPECT_EQ(saldo(Json{{"saldo_centavos", "x"}}), 0);
  // The magnitude is 2 to the 53rd, which a double holds exactly, so the value must come through
  // unchanged.
  EXPECT_EQ(saldo(Json{{"saldo_centavos", -9007199254740992.0}}), -9007199254740992LL);
  // A moment too far ahead is held at an upper bound.
  EXPECT_EQ(movimento(Json{{"quando", 1e15}}, rotulo).quandoSegundos, 253402300799LL);
}

TEST(RegrasDaConta, SoEnderecoSeguroDeConsentimentoVaiAoNavegador) {
  // https passes with an outside host, while plain http passes for the loopback address. The list
  // below covers plain http elsewhere, other schemes, an empty string and https without a host.
  EXPECT_TRUE(enderecoDeConsentimentoSeguro(QStringLiteral("https://accounts.exemplo.test/o?x=1")));
  EXPECT_TRUE(enderecoDeConsentimentoSeguro(QStringLiteral("http://127.0.0.1:4000/autorizar")));
  for (const char *ruim : {"javascript:alert(1)", "http://exemplo.test/x", "file:///etc/passwd", "vexora://x", "", "https://"})
    EXPECT_FALSE(enderecoDeConsentimentoSeguro(QString::fromUtf8(ruim))) << ruim;
}

// The legal page: the view stays on the site's origin; a link elsewhere goes
// to the launcher only when it is http or https.
TEST_F(Perfil, PaginaLegalFicaNaOrigemEMandaOResto) {
  PaginaLegalState p;
  p.definirEndereco(QStringLiteral("https://site.exemplo.test/termos/"));
  // Scheme, host and port must all agree, while the path may differ; each of the three refusals
  // below changes just one of them.
  EXPECT_TRUE(p.mesmaOrigem(QUrl(QStringLiteral("https://site.exemplo.test/privacidade/"))));
  EXPECT_FALSE(p.mesmaOrigem(QUrl(QStringLiteral("https://outro.exemplo.test/"))));
  EXPECT_FALSE(p.mesmaOrigem(QUrl(QStringLiteral("http://site.exemplo.test/termos/"))));
  EXPECT_FALSE(p.mesmaOrigem(QUrl(QStringLiteral("https://site.exemplo.test:8443/"))));
  EXPECT_TRUE(p.abrirFora(QStringLiteral("https://outro.exemplo.test/a")));
  EXPECT_FALSE(p.abrirFora(QStringLiteral("file:///etc/passwd")));
  EXPECT_FALSE(p.abrirFora(QStringLiteral("javascript:alert(1)")));
  EXPECT_TRUE(p.abrirDocumentoFora());
  // The list holds the two accepted addresses in order, so the refused ones never reached the
  // hook. abrirDocumentoFora sends the page's own address.
  EXPECT_EQ(abertos, (QStringList{QStringLiteral("https://outro.exemplo.test/a"), QStringLiteral("https://site.exemplo.test/termos/")}));
}

TEST_F(Perfil, CreditosComSaldoNegativoEOsCasosDoExtrato) {
  // With nobody signed in, loading ends in a sentence asking for the sign-in.
  CreditosPageState semConta;
  rodar(semConta._carregar());
  EXPECT_EQ(semConta.erro(), QStringLiteral("Entre na sua conta Vexora para ver seus créditos."));

  const QString chave = entrar();
  servico.definirCreditos(chave, -250);
  QJsonArray l;
  // A top-up, a use with tokens, a bare use, and a number where an object belongs; the last must
  // not break the list.
  l << QJsonObject{{"tipo", "credito"}, {"origem", "recarga_cartao"}, {"centavos", 1000}, {"quando", 1741183620}}
    << QJsonObject{{"tipo", "uso"}, {"entrada", 1200}, {"saida", 300}, {"origem", "api"}, {"centavos", 3}}
    << QJsonObject{{"tipo", "uso"}, {"origem", "app"}} << QJsonValue(7);
  servico.definirLancamentos(chave, l);
  CreditosPageState t;
  rodar(t._carregar());
  ASSERT_TRUE(t.erro().isEmpty()) << t.erro().toStdString();
  EXPECT_FALSE(t.carregando());
  EXPECT_TRUE(t.negativo());
  EXPECT_EQ(t.saldoCentavos(), -250);
  // -250 cents reads as 2,50. Only the digits are compared, which leaves the sign and the
  // currency's spacing free.
  EXPECT_TRUE(t.saldoTexto().contains(QStringLiteral("2,50"))) << t.saldoTexto().toStdString();
  // The entry that is not an object still takes a row, so the count stays 4.
  ASSERT_EQ(t.extrato().size(), 4);
  const auto linha = [&t](int i) { return t.extrato()[i].toMap(); };
  EXPECT_EQ(linha(0)[QStringLiteral("titulo")].toString(), QStringLiteral("Recarga"));
  EXPECT_TRUE(linha(0)[QStringLiteral("valor")].toString().startsWith(u'+'));
  EXPECT_EQ(linha(1)[QStringLiteral("titulo")].toString(), QStringLiteral("1500 tokens · api"));
  // Uses are marked with the typographic minus, U+2212, so comparing with an ASCII hyphen would
  // fail.
  EXPECT_TRUE(linha(1)[QStringLiteral("valor")].toString().startsWith(QChar(0x2212)));
  EXPECT_EQ(linha(2)[QStringLiteral("titulo")].toString(), QStringLiteral("Uso"));

  // A held answer runs out at the client's deadline; the view says why.
  servico.roteirizar(QStringLiteral("GET /v1/qb/creditos"), ServicoDaConta::Resposta::de(500));
  rodar(t._carregar());
  EXPECT_FALSE(t.erro().isEmpty());
  // The technical prefix has to be removed before the sentence is shown.
  EXPECT_FALSE(t.erro().startsWith(QStringLiteral("Exception: ")));
}

// Overlapping loads: only the one started last stores what it read.
TEST_F(Perfil, CreditosDeUmaCargaAntigaNaoSobrescrevemANova) {
  const QString chave = entrar();
  servico.definirCreditos(chave, 100);
  // Holds the first answer back by 400 ms, so the second load, started after it, finishes before
  // it.
  servico.roteirizar(QStringLiteral("GET /v1/qb/creditos"), ServicoDaConta::Resposta::propria().atrasada(400));
  CreditosPageState t;
  // The task is kept and not awaited, which leaves two loads running on the same state.
  auto antiga = t._carregar();
  // Lets the event loop send the first request, so that the delay falls on it and not on the
  // second one.
  QTest::qWait(50);
  servico.definirCreditos(chave, 900);
  rodar(t._carregar());
  EXPECT_EQ(t.saldoCentavos(), 900);
  // Waits for the late answer to arrive; only then does the next check show that it was discarded.
  rodar(std::move(antiga));
  EXPECT_EQ(t.saldoCentavos(), 900);
}

TEST_F(Perfil, RecuperacaoMandaConfirmaERemoveSoQuandoOServicoAceita) {
  const QString chave = entrar();
  RecuperacaoPageState t;
  rodar(t._carregar());
  EXPECT_FALSE(t.carregando());
  EXPECT_TRUE(t.endereco().isEmpty());
  // Blanks alone are trimmed to nothing: no code is asked for and no message appears.
  rodar(t._mandarCodigo(QStringLiteral("   ")));
  EXPECT_TRUE(t.mensagem().isEmpty());
  // The spaces around the address are dropped, as the stored address read back further down shows.
  rodar(t._mandarCodigo(QStringLiteral(" reserva@exemplo.test ")));
  EXPECT_TRUE(t.aguardandoCodigo());
  EXPECT_EQ(t.mensagem(), QStringLiteral("Mandamos um código de 6 dígitos para esse endereço."));
  // Sent as typed; the service answers.
  rodar(t._confirmar(QStringLiteral("abc")));
  EXPECT_EQ(t.mensagem(), QStringLiteral("Código incorreto."));
  // A wrong code leaves the page waiting, so the person can try again with the same one.
  EXPECT_TRUE(t.aguardandoCodigo());
  // Attached after the wrong attempt, so the single signal counted belongs to the accepted code.
  QSignalSpy limpou(&t, &RecuperacaoPageState::limparCodigo);
  rodar(t._confirmar(servico.codigoDeRecuperacao(chave)));
  EXPECT_TRUE(t.confirmado());
  EXPECT_TRUE(t.mensagem().isEmpty());
  EXPECT_EQ(limpou.count(), 1);
  // Opened again: the confirmed card.
  RecuperacaoPageState outra;
  // A new state has no memory of the steps above, so what it shows was read from the service.
  rodar(outra._carregar());
  EXPECT_TRUE(outra.confirmado());
  EXPECT_EQ(outra.endereco(), QStringLiteral("reserva@exemplo.test"));
  // A removal the service refused keeps the address and says why.
  servico.roteirizar(QStringLiteral("DELETE /v1/qb/recuperacao"),
                     ServicoDaConta::Resposta::de(503, R"x({"error":{"message":"Fora do ar agora."}})x"));
  rodar(outra._remover());
  EXPECT_TRUE(outra.confirmado());
  EXPECT_EQ(outra.endereco(), QStringLiteral("reserva@exemplo.test"));
  EXPECT_FALSE(outra.mensagem().isEmpty());
  rodar(outra._remover());
  EXPECT_FALSE(outra.confirmado());
  EXPECT_TRUE(outra.endereco().isEmpty());
}

TEST_F(Perfil, RecuperacaoSemContaFalhaComAFraseGeral) {
  RecuperacaoPageState t;
  // Without an account the load still has to end, or the page would stay busy for good.
  rodar(t._carregar());
  EXPECT_FALSE(t.carregando());
  rodar(t._mandarCodigo(QStringLiteral("a@b.co")));
  EXPECT_EQ(t.mensagem(), QStringLiteral("Não consegui agora. Tente de novo."));
}

TEST_F(Perfil, CabecalhoUsoChaveENomeDoPerfil) {
  ProfilePageState local;
  // Read before signing in, to cover the header of the local mode.
  local.iniciar();
  EXPECT_FALSE(local.entrou());
  EXPECT_EQ(local.nome(), QStringLiteral("Você"));
  EXPECT_EQ(local.email(), QStringLiteral("modo local, sem conta"));

  const QString chave = entrar();
  servico.definirLimiteDiario(chave, 50);
  ProfilePageState t;
  t.iniciar();
  // iniciar returns while its reads are still running; the key and the end of the Google check are
  // what the lines below depend on.
  ASSERT_TRUE(QTest::qWaitFor([&] { return t.temChave() && !t.googleOcupado(); }, 5000));
  EXPECT_TRUE(t.entrou());
  EXPECT_EQ(t.email(), QStringLiteral("ana@exemplo.test"));
  // Positions 8 to 15 of the key lie in the part the mask covers, past the 7 characters shown at
  // the start.
  EXPECT_FALSE(t.chaveVista().contains(chave.mid(8, 8)));
  t.alternarChave();
  EXPECT_EQ(t.chaveVista(), chave);
  t.copiarChave();
  // The copy takes the whole key, not the text on screen.
  EXPECT_EQ(copiado, chave);

  // A one-character name stays here; a longer one reaches the account.
  rodar(t._editarNome(QStringLiteral("  B ")));
  EXPECT_EQ(store->localName(), QStringLiteral("B"));
  // The trimmed "B" is stored locally, but the account keeps its former name.
  EXPECT_EQ(estado->conta->name, QStringLiteral("Ana"));
  // The control character is dropped along with the outer blanks. The space after \x01 also
  // matters to the compiler: a hex escape takes in all the hex digits that follow it.
  rodar(t._editarNome(QStringLiteral(" Bia\x01 Souza ")));
  EXPECT_EQ(store->localName(), QStringLiteral("Bia Souza"));
  EXPECT_EQ(estado->conta->name, QStringLiteral("Bia Souza"));
  EXPECT_EQ(t.nome(), QStringLiteral("Bia Souza"));
  const QVariantMap uso = t.uso();
  EXPECT_FALSE(uso.isEmpty());
}

// Google Workspace: the stand-in's consent address opens, the checks run
// until it is connected; an unsafe address never reaches the browser.
TEST_F(Perfil, GoogleConectaPeloEnderecoDoServicoERecusaOInseguro) {
  entrar();
  ProfilePageState t;
  // Shortens the pause between checks, so the connection is noticed within milliseconds.
  t.intervaloDoGoogleMs = 20;
  QSignalSpy barras(&t, &ProfilePageState::barra);
  // Returns once the connection is confirmed or has failed, so the message can be checked right
  // away.
  rodar(t._ligarGoogle());
  ASSERT_EQ(barras.count(), 1);
  EXPECT_EQ(barras[0][0].toString(), QStringLiteral("Google conectado com sucesso"));
  ASSERT_EQ(abertos.size(), 1);
  EXPECT_TRUE(abertos[0].endsWith(QStringLiteral("/autorizar/google"))) << abertos[0].toStdString();
  EXPECT_EQ(t.googleEmail(), QStringLiteral("ana@exemplo.test"));

  servico.roteirizar(QStringLiteral("POST /v1/qb/google/iniciar"),
                     ServicoDaConta::Resposta::de(200, R"x({"url":"javascript:alert(1)"})x"));
  rodar(t._ligarGoogle());
  ASSERT_EQ(barras.count(), 2);
  // A refused address is reported the same way as a missing one.
  EXPECT_EQ(barras[1][0].toString(), QStringLiteral("Não consegui: sem url"));
  // Still 1: the second address did not reach the hook.
  EXPECT_EQ(abertos.size(), 1);

  // Never connected: the deadline's sentence, without "Exception: ".
  rodar(t._desligarGoogle());
  // -1 repeats the answer without end, so no check can find the account connected and the deadline
  // has to close the attempt.
  servico.roteirizar(QStringLiteral("GET /v1/qb/google"),
                     ServicoDaConta::Resposta::de(200, R"x({"conectado":false})x").repetida(-1));
  t.prazoDoGoogleMs = 100;
  rodar(t._ligarGoogle());
  ASSERT_EQ(barras.count(), 3);
  EXPECT_EQ(barras[2][0].toString(), QStringLiteral("Não consegui: Não conectou; tente novamente"));
}

TEST_F(Perfil, FotoViraJpegPequenoSemMetadadosEArquivosRuinsSaoRecusados) {
  const QString pasta = pastas.suporte;
  // A wide PNG with a text chunk standing for the camera's position.
  QImage grande(1600, 900, QImage::Format_RGB32);
  grande.fill(Qt::blue);
  // Qt writes this text into the PNG, giving the file metadata that the conversion must not carry
  // over.
  grande.setText(QStringLiteral("GPSLatitude"), QStringLiteral("-23.55"));
  const QString png = pasta + QStringLiteral("/foto-gps.png");
  ASSERT_TRUE(grande.save(png, "PNG"));
  // A JPEG with an EXIF block holding GPS data, written by hand.
  QByteArray jpeg;
  {
    QBuffer b(&jpeg);
    b.open(QIODevice::WriteOnly);
    QImage(64, 64, QImage::Format_RGB32).save(&b, "JPEG", 90);
  }
  // The six-byte Exif mark, an eight-byte big-endian TIFF header and plain text to search for. The
  // lengths are given because the literals contain zero bytes, where a conversion without a length
  // would stop.
  const QByteArray exif = QByteArray("Exif\0\0", 6) + QByteArray("MM\0*\0\0\0\x08", 8) + QByteArray("GPSLatitude=-23.55;GPSLongitude=-46.63");
  QByteArray app1 = QByteArray("\xFF\xE1", 2);
  // The segment's length counts its own two bytes and is stored high byte first: 6 + 8 + 38 = 52
  // bytes of data give 54, written as 00 36.
  const int tam = exif.size() + 2;
  app1 += char(tam >> 8);
  app1 += char(tam & 0xFF);
  app1 += exif;
  // Offset 2 is right behind the two bytes that open a JPEG, where its first segment begins.
  jpeg.insert(2, app1);
  const QString jpg = pasta + QStringLiteral("/foto-gps.jpg");
  {
    QFile f(jpg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(jpeg);
  }
  // Returns the path; the file is flushed and closed when the lambda ends, before the path is
  // used.
  const auto escrever = [&](const QString &nome, const QByteArray &bytes) {
    QFile f(pasta + u'/' + nome);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  };
  for (const QString &bom : {png, jpg}) {
    const auto foto = ProfilePageState::fotoParaAConta(bom);
    ASSERT_TRUE(foto.has_value()) << bom.toStdString();
    // FF D8 opens every JPEG, so this also proves that the PNG was converted.
    EXPECT_TRUE(foto->startsWith("\xFF\xD8")) << "not a JPEG";
    EXPECT_FALSE(foto->contains("GPS"));
    EXPECT_FALSE(foto->contains("Exif"));
    QImage lida;
    ASSERT_TRUE(lida.loadFromData(*foto, "JPEG"));
    EXPECT_LE(lida.width(), 512);
  }
  EXPECT_FALSE(ProfilePageState::fotoParaAConta(escrever(QStringLiteral("vazia.png"), {})).has_value());
  // The name says PNG but the content is text, so the extension must not decide.
  EXPECT_FALSE(ProfilePageState::fotoParaAConta(escrever(QStringLiteral("foto.png"), "só texto, nada de imagem")).has_value());
  {
    QFile f(pasta + QStringLiteral("/enorme.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over the limit, made by resizing so the test need not write that much data.
    ASSERT_TRUE(f.resize(ProfilePageState::kMaiorFoto + 1));
    f.close();
    EXPECT_FALSE(ProfilePageState::fotoParaAConta(f.fileName()).has_value());
    QFile::remove(f.fileName());
  }

  // Signed out: the picker first; nothing picked says nothing, a picture
  // asks to sign in.
  QStringList escolha;
  // Stands in for the file picker. It captures escolha by reference, so changing the list below
  // changes what the next call picks.
  ServicosDaConta::instance().ganchos.escolherFoto = [&escolha](QString) -> QCoro::Task<QStringList> {
    co_return QStringList(escolha);
  };
  {
    ProfilePageState fora;
    QSignalSpy barrasFora(&fora, &ProfilePageState::barra);
    rodar(fora._trocarFoto());
    // Nothing picked counts as a cancel: no message, not even the request to sign in.
    EXPECT_EQ(barrasFora.count(), 0);
    escolha = {png};
    rodar(fora._trocarFoto());
    ASSERT_EQ(barrasFora.count(), 1);
    EXPECT_EQ(barrasFora[0][0].toString(), QStringLiteral("Entre na sua conta para trocar a foto."));
  }

  // Signed in, the account receives the JPEG behind its prefix.
  const QString chave = entrar();
  ProfilePageState t;
  QSignalSpy barras(&t, &ProfilePageState::barra);
  rodar(t._enviarFoto(png));
  // A successful upload is silent.
  EXPECT_EQ(barras.count(), 0);
  const QString recebida = servico.fotoDaConta(chave);
  ASSERT_TRUE(recebida.startsWith(QStringLiteral("data:image/jpeg;base64,")));
  QImage noServico;
  // The prefix "data:image/jpeg;base64," has 23 characters, and the Base64 text starts right after
  // it.
  ASSERT_TRUE(noServico.loadFromData(QByteArray::fromBase64(recebida.mid(23).toLatin1()), "JPEG"));
  // The picture was 1600 wide and is reduced to 512.
  EXPECT_EQ(noServico.width(), 512);
  // This is the text file written above under a PNG name; it fails in the conversion and the
  // person gets the general sentence.
  rodar(t._enviarFoto(pasta + QStringLiteral("/foto.png")));
  ASSERT_EQ(barras.count(), 1);
  EXPECT_EQ(barras[0][0].toString(), QStringLiteral("Não consegui trocar a foto agora."));
}

// A running synchronisation's changes: at most one statistics read every
// 250 ms, the last change always read.
TEST_F(Perfil, SincronizacaoLeEstatisticasEspacadas) {
  ProfilePageState t;
  // Shorter than the normal spacing, to keep the test quick; the bound at the end divides by this
  // same number.
  t.espacoDasEstatisticasMs = 100;
  t.iniciar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !t.googleOcupado(); }, 2000));
  // Baseline taken once the first loads are over, so the reads made by iniciar do not count.
  const int antes = t.leiturasDeEstatisticas();
  estado->sincronizando = true;
  QElapsedTimer relogio;
  relogio.start();
  for (int i = 0; i < 2000; ++i) {
    // Stored just before the final notification. If the spacing dropped the last change instead of
    // postponing its read, the conversation would never show up.
    if (i == 1999) rodar(db->upsertConversation(conversaDe(QStringLiteral("ultima"), estado->contaDasConversas())));
    estado->notifyListeners();
    // Ten pauses of 20 ms let the spacing timer run during the burst; without them all the
    // notifications would come before the event loop turns.
    if (i % 200 == 0) QTest::qWait(20);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return t.conversas() >= 1; }, 3000));
  const int leituras = t.leiturasDeEstatisticas() - antes;
  EXPECT_GE(leituras, 1);
  // One read per 100 ms elapsed, plus one for the start and one for the end: 450 ms allow 4 + 2 =
  // 6, far below the 2000 notifications.
  EXPECT_LE(leituras, 2 + int(relogio.elapsed() / 100));
  estado->sincronizando = false;
}

// The deletion: a wrong password keeps the dialog with the service's
// sentence; the right one signs out and deletes only this account's own
// conversations.
TEST_F(Perfil, ExclusaoComSenhaErradaEDepoisSoAsConversasDaConta) {
  // Belongs to another account and must survive the deletion.
  rodar(db->upsertConversation(conversaDe(QStringLiteral("de-outra"), QStringLiteral("outra@exemplo.test"))));
  entrar();
  // The owner is taken from the state, so the two conversations are marked the way the application
  // marks them.
  const QString dona = estado->contaDasConversas();
  rodar(db->upsertConversation(conversaDe(QStringLiteral("da-ana-1"), dona)));
  rodar(db->upsertConversation(conversaDe(QStringLiteral("da-ana-2"), dona)));

  ExcluirContaState d;
  QSignalSpy aceita(&d, &ExcluirContaState::aceita);
  // The right password with blanks around it is refused, which shows that it is sent as typed and
  // not trimmed.
  rodar(d._excluir(QStringLiteral(" senha-boa-1 ")));
  EXPECT_EQ(aceita.count(), 0);
  EXPECT_EQ(d.erro(), QStringLiteral("Senha incorreta."));
  EXPECT_FALSE(d.ocupado());
  // The same dialog accepts a second try after the refusal.
  rodar(d._excluir(QStringLiteral("senha-boa-1")));
  ASSERT_EQ(aceita.count(), 1);

  bool voltou = false;
  ServicosDaConta::instance().ganchos.voltarAoInicio = [&voltou] { voltou = true; };
  QStringList mensageiros;
  // Records the id it is given, to show which account's messenger would be erased.
  ServicosDaConta::instance().ganchos.apagarMensageiroDaConta = [&mensageiros](QString id) -> QCoro::Task<void> {
    mensageiros << id;
    co_return;
  };
  // Read now, because the sign-out inside _aposExcluir takes the account away.
  const QString contaId = estado->conta->id;
  ProfilePageState t;
  QSignalSpy excluida(&t, &ProfilePageState::excluida);
  // The dialog only gets the deletion accepted; this step signs out, removes the local
  // conversations and announces the result.
  rodar(t._aposExcluir());
  ASSERT_EQ(excluida.count(), 1);
  EXPECT_EQ(excluida[0][0].toString(), QStringLiteral("Conta excluída. Não sobrou nada nosso."));
  EXPECT_FALSE(estado->syncProvider().has_value());
  EXPECT_FALSE(rodar(db->conversationExists(QStringLiteral("da-ana-1"))));
  EXPECT_FALSE(rodar(db->conversationExists(QStringLiteral("da-ana-2"))));
  EXPECT_TRUE(rodar(db->conversationExists(QStringLiteral("de-outra"))));
  // Called once, with the id of the account that was just deleted.
  EXPECT_EQ(mensageiros, QStringList{contaId});
  // The return to the start may come after _aposExcluir has ended, so it is waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return voltou; }, 1000));
}
