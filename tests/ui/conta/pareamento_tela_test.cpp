// The pairing page inside the program's root, opened from the settings hub
// against the account stand-in's mailbox: the code and its rotation, the QR
// read back by zbarimg and opened by python3-cryptography, and receiving a
// provider whose id already exists here. The key is a throwaway one.
#include "core/conversa/app_state.h"
#include "data/preferencias/cofre_seguro.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "sync/enderecos.h"
#include "sync/pareamento.h"
#include "tools/servico/servico_da_conta.h"
#include "tools/servico/social_falso.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/conta/pareamento_page.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/raiz_na_tela.h"
#include "ui/tela.h"

#include <QProcess>
#include <QQmlApplicationEngine>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// SetUp saves it with the profile "meu-provedor"; tests later look for this same constant in the
// decrypted QR envelope and in the vault, so the value can change without touching them.
constexpr const char *kChave = "sk-descartavel-so-para-o-teste";

class PareamentoNaTela : public ComPastas, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    // A fatal failure here skips the test body but not TearDown, which is why TearDown checks that
    // estado exists.
    ASSERT_NE(servico.ouvir(), 0);
    ASSERT_FALSE(EnderecosDoServico::definir(servico.baseUrl()));
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    // AppState is built on references to the store and the database, so both must stay alive for
    // as long as it does.
    estado = std::make_unique<AppState>(*store, *db);
    rodar(estado->boot());
    ProviderProfile p;
    p.id = QStringLiteral("meu-provedor");
    p.name = QStringLiteral("Meu provedor");
    p.baseUrl = QStringLiteral("http://127.0.0.1:9/v1");
    p.model = QStringLiteral("modelo-a");
    // Saved before the window opens, so the page has a provider with a key to send.
    rodar(estado->saveProvider(p, QString::fromLatin1(kChave)));
    GanchosDaConta &g = ServicosDaConta::instance().ganchos;
    // Replaces the whole set, so a hook left by an earlier test cannot act here.
    g = GanchosDaConta();
    // The lambda captures the fixture itself; it would dangle after the test if TearDown did not
    // clear it.
    g.estado = [this]() -> AppState & { return *estado; };
    ServicosDosAjustes::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    // The settings hub reaches the pairing page through this hook, which names the page's QML.
    ServicosDosAjustes::instance().ganchos.paginas.pareamento = [] {
      return QStringLiteral("qrc:/qt/qml/Vexora/Conta/PareamentoPage.qml");
    };
    // avisosQml is handed over to gather QML warnings, and TearDown fails the test if it holds
    // one. The theme comes from the test parameter.
    janela = tela::abrirRaiz(qml, controle, avisosQml, QSize(1100, 900), QString::fromLatin1(GetParam()));
    ASSERT_TRUE(janela);
  }
  void TearDown() override {
    // The page is closed and the window settled before the warnings are checked, so those raised
    // while closing count too.
    controle.fecharPagina();
    tela::assentar(janela);
    EXPECT_TRUE(avisosQml.isEmpty()) << avisosQml.join(QLatin1Char('\n')).toStdString();
    // A test that stops at a failed ASSERT never reaches its own reset of the clock.
    Pareamento::relogio() = nullptr;
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    ServicosDosAjustes::instance().ganchos.paginas.pareamento = [] { return QString(); };
    ServicosDosAjustes::instance().ganchos.estado = nullptr;
    ControleDaTela::instalar(nullptr);
    EnderecosDoServico::restaurar();
    // Shuts down unless a shutdown has already begun.
    if (estado && !estado->encerrando) rodar(estado->encerrar());
    ComPastas::TearDown();
  }
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  // qWaitFor keeps the event loop turning, so the page, its requests and its ticker advance while
  // the test polls.
  bool aparece(const QString &nome, int ms = 8000) {
    return QTest::qWaitFor([&] { return item(nome) != nullptr; }, ms);
  }
  // Gives an empty string when the item is not on screen. The polling lambdas rely on this: the
  // empty text fails the code pattern and the wait goes on.
  QString texto(const QString &nome) {
    QQuickItem *i = item(nome);
    return i ? i->property("text").toString() : QString();
  }
  void foto(const QString &nome) {
    tela::assentar(janela);
    QTest::qWait(50);
    // The theme is part of the name, so the second run does not overwrite the first one's picture.
    tela::foto(janela, nome + QLatin1Char('-') + QString::fromLatin1(GetParam()));
  }
  // The send view's state, found as a child of the visible item; null while that view is not
  // shown, as in receive mode.
  EnviarPareamentoState *envio() const {
    QQuickItem *v = tela::itemVisivel(janela, QStringLiteral("pareamento-enviar"));
    return v ? v->findChild<EnviarPareamentoState *>() : nullptr;
  }
  // The hub's row "Passar provedor para outro aparelho".
  void abrirPagina() {
    controle.abrirPagina(QStringLiteral("ajustes-provedores"));
    ASSERT_TRUE(aparece(QStringLiteral("ajustes-passar-provedor")));
    ASSERT_TRUE(clicar(QStringLiteral("ajustes-passar-provedor")));
    ASSERT_TRUE(aparece(QStringLiteral("PareamentoPage")));
  }
  // Clears the field and then sends one key event per character, so the field handles the text as
  // typed input. Characters must fit Latin-1.
  void digitar(const QString &t) {
    QQuickItem *campo = item(QStringLiteral("pareamento-campo"));
    ASSERT_TRUE(campo);
    campo->forceActiveFocus();
    campo->setProperty("text", QString());
    for (const QChar c : t) QTest::keyClick(janela, c.toLatin1());
  }

  // Members are destroyed from the last to the first: the QML engine goes before the controller
  // and the state, and the state before the database and store it refers to. Keep this order when
  // adding members.
  ServicoDaConta servico;
  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  ControleDaTela controle{false};
  QQmlApplicationEngine qml;
  QQuickWindow *janela = nullptr;
  QStringList avisosQml;
};

// Saves the image to a temporary PNG and returns what zbarimg reads in it. A failed save, a
// missing program or a timeout gives an empty string, which the caller sees as a mismatch.
QString lerQr(const QImage &imagem) {
  QTemporaryDir pasta;
  const QString arquivo = pasta.filePath(QStringLiteral("qr.png"));
  if (!imagem.save(arquivo)) return {};
  QProcess z;
  // With --raw the payload comes without the symbology name in front; the line end is trimmed
  // below.
  z.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), arquivo});
  if (!z.waitForFinished(20000)) return {};
  return QString::fromUtf8(z.readAllStandardOutput()).trimmed();
}

// Sends the script a JSON array with one "abrir" operation on standard input and takes "r" from
// the first element of the array it answers. A timeout, a non-zero exit or an answer that is not a
// filled array gives an empty string.
QString abrirPeloPython(const QString &codigo, const QString &envelope) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), {aoLadoDoTeste(VEXORA_PAR_PAREAMENTO)});
  p.write(QByteArray::fromStdString(
      json::texto(Json::array({{{"op", "abrir"}, {"codigo", json::u8(codigo)}, {"envelope", json::u8(envelope)}}}))));
  // Closing the channel is what gives the script its end of input.
  p.closeWriteChannel();
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  const std::optional<Json> r = json::ler(p.readAllStandardOutput().toStdString());
  return r && r->is_array() && !r->empty() ? json::qs((*r)[0]["r"].get<std::string>()) : QString();
}

} // namespace

TEST_P(PareamentoNaTela, CodigoQueGiraEQrQueOPythonAbre) {
  abrirPagina();
  static const QRegularExpression forma(QStringLiteral("^[0-9A-Z]{4}-[0-9A-Z]{4}$"));
  // The code is published asynchronously, so the page can be on screen before the code is.
  ASSERT_TRUE(QTest::qWaitFor([&] { return forma.match(texto(QStringLiteral("pareamento-codigo"))).hasMatch(); }, 8000));
  EnviarPareamentoState *env = envio();
  ASSERT_TRUE(env);
  EXPECT_FALSE(item(QStringLiteral("pareamento-sem-chave")));
  // Exactly one box exists, and it is the one the view holds.
  EXPECT_EQ(servico.social().caixas(), QStringList{env->caixa()});
  EXPECT_TRUE(texto(QStringLiteral("pareamento-troca")).startsWith(QStringLiteral("Troca em ")));
  foto(QStringLiteral("pareamento_codigo"));
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty())
      << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();

  // Thirty seconds later the ticker publishes a new code and deletes the old box.
  const QString antigo = texto(QStringLiteral("pareamento-codigo"));
  const QString caixaAntiga = env->caixa();
  const qint64 base = QDateTime::currentMSecsSinceEpoch();
  // A fixed instant 31 s ahead, just past the 30 s life of a code, so the test need not wait. It
  // does not advance, so on this clock no more time passes during the checks below.
  Pareamento::relogio() = [base] { return base + 31'000; };
  // Asks for the code's form as well as a difference: an empty or passing text would also differ
  // from the old code.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return forma.match(texto(QStringLiteral("pareamento-codigo"))).hasMatch() &&
           texto(QStringLiteral("pareamento-codigo")) != antigo;
  }, 8000));
  // Waited for on its own, because the old box may still exist when the new code appears.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !servico.social().caixas().contains(caixaAntiga); }, 3000));
  EXPECT_EQ(servico.social().caixas(), QStringList{env->caixa()});
  Pareamento::relogio() = nullptr;

  // The QR: read back from the screen, it is the QR text, and the peer opens
  // its envelope with the code it carries.
  ASSERT_TRUE(clicar(QStringLiteral("pareamento-aba-1")));
  ASSERT_TRUE(aparece(QStringLiteral("pareamento-qr")));
  // The QR text can arrive later than its tab.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !env->textoDoQr().isEmpty(); }, 8000));
  foto(QStringLiteral("pareamento_qr"));
  QQuickItem *qr = item(QStringLiteral("pareamento-qr"));
  EXPECT_EQ(qr->width(), 340);
  const QImage tudo = janela->grabWindow();
  const QRectF r = tela::naJanela(qr);
  const qreal dpr = tudo.devicePixelRatio();
  // Item geometry is in logical pixels and the grabbed image in device pixels, hence the factor.
  // With a ratio of 2 and an item at x 100, the crop starts at 180 and is 340 * 2 + 40 = 720 wide.
  // The 20 pixels on each side keep a border around the symbol for the reader.
  const QImage recorte = tudo.copy(QRect(int(r.x() * dpr) - 20, int(r.y() * dpr) - 20, int(r.width() * dpr) + 40,
                                         int(r.height() * dpr) + 40));
  const QString lido = lerQr(recorte);
  ASSERT_EQ(lido, env->textoDoQr());
  const QStringList partes = lido.split(u':');
  // The four parts are a prefix, a version, the code and the envelope; a colon inside the envelope
  // would break this count.
  ASSERT_EQ(partes.size(), 4);
  EXPECT_EQ(partes[0] + u':' + partes[1], QStringLiteral("vexorapair:1"));
  const QString aberto = abrirPeloPython(partes[2], partes[3]);
  EXPECT_TRUE(aberto.contains(QLatin1String(kChave)));
  EXPECT_TRUE(aberto.contains(QStringLiteral("\"provedor\"")));

  // Receiving: the code of a box already gone is "incorrect or expired".
  ASSERT_TRUE(clicar(QStringLiteral("pareamento-modo-1")));
  ASSERT_TRUE(aparece(QStringLiteral("pareamento-campo")));
  // Leaving the send view deleted its box.
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.social().caixas().isEmpty(); }, 3000));
  // The first code's box went away at the rotation, so a well-formed code now leads nowhere. The
  // field restores the upper case.
  digitar(antigo.toLower());
  EXPECT_EQ(texto(QStringLiteral("pareamento-campo")), antigo);
  // Return submits the same way as the button used in the next test.
  QTest::keyClick(janela, Qt::Key_Return);
  // The error item carries its sentence in "texto", not "text", so the fixture's helper cannot
  // read it.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return item(QStringLiteral("pareamento-erro")) &&
           item(QStringLiteral("pareamento-erro"))->property("texto").toString() ==
               u"Código incorreto ou já vencido. Confira no computador.";
  }, 8000));
}

// Another device sends a provider with the id of one here, flagged as the
// account's: the person keeps both, and the received one is an ordinary
// profile with its key in the vault.
TEST_P(PareamentoNaTela, RecebidoComIdQueJaExisteFicaAoLado) {
  ProviderProfile outro;
  outro.id = QStringLiteral("meu-provedor");
  outro.name = QStringLiteral("Provedor do celular");
  outro.baseUrl = QStringLiteral("http://127.0.0.1:9/v1");
  // Both flags are set so that the checks at the end prove they are dropped on arrival.
  outro.qbSync = true;
  outro.builtin = true;
  const QString codigo = Pareamento::novoCodigo();
  // The code gives both the encryption and, below, the box's id, so typing it is enough to find
  // the envelope and open it.
  const QString envelope = rodar(Pareamento::cifrar(Pacote::deProvedor(outro, QStringLiteral("sk-do-outro"), {}), codigo));
  Rendezvous r(servico.baseUrl());
  rodar(r.publicar(envelope, rodar(Pareamento::idDaCaixa(codigo))));

  abrirPagina();
  ASSERT_TRUE(clicar(QStringLiteral("pareamento-modo-1")));
  ASSERT_TRUE(aparece(QStringLiteral("pareamento-campo")));
  QQuickItem *botao = item(QStringLiteral("pareamento-receber-botao"));
  ASSERT_TRUE(botao);
  // Typed with a blank and in lower case; a ninth symbol is ignored.
  digitar(codigo.left(4).toLower() + u' ' + codigo.mid(4).toLower() + u'z');
  // For a code ABCD2345 the keys were "abcd 2345z": the blank and the extra z are dropped and the
  // field shows ABCD-2345.
  EXPECT_EQ(texto(QStringLiteral("pareamento-campo")), Pareamento::formatar(codigo));
  EXPECT_TRUE(botao->isEnabled());
  foto(QStringLiteral("pareamento_receber"));
  ASSERT_TRUE(clicar(QStringLiteral("pareamento-receber-botao")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("pareamento-substituir"), 8000));
  // Declining the replacement keeps both profiles.
  ASSERT_TRUE(clicar(QStringLiteral("pareamento-substituir-nao")));
  ASSERT_TRUE(aparece(QStringLiteral("pareamento-sucesso")));
  EXPECT_EQ(item(QStringLiteral("pareamento-sucesso"))->property("texto").toString(),
            QStringLiteral("Provedor do celular chegou neste aparelho."));
  ASSERT_EQ(estado->providers.size(), 2);
  // The received profile is appended, so the original stays at index 0.
  const ProviderProfile &novo = estado->providers[1];
  EXPECT_NE(novo.id, QStringLiteral("meu-provedor"));
  EXPECT_FALSE(novo.qbSync);
  EXPECT_FALSE(novo.builtin);
  EXPECT_EQ(estado->providers[0].name, QStringLiteral("Meu provedor"));
  // Keys are looked up by profile id: the new id leads to the received key and the old id still
  // leads to its own.
  EXPECT_EQ(rodar(estado->keyOf(novo.id)), QStringLiteral("sk-do-outro"));
  EXPECT_EQ(rodar(estado->keyOf(QStringLiteral("meu-provedor"))), QString::fromLatin1(kChave));
  // A successful receipt empties the mailbox, so the code cannot be used twice.
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.social().caixas().isEmpty(); }, 3000));
  EXPECT_TRUE(texto(QStringLiteral("pareamento-campo")).isEmpty());
}

// Three publish collisions and then a free id show the fourth code; four
// collisions show the service's sentence and "Tentar de novo".
TEST_P(PareamentoNaTela, ColisoesAoPublicar) {
  const auto colisao = ServicoDaConta::Resposta::de(
      409, R"x({"error":{"type":"pairing_id_taken","message":"Este código já está em uso."}})x");
  servico.roteirizar(QStringLiteral("POST /v1/qb/pareamento"), colisao.repetida(3));
  abrirPagina();
  static const QRegularExpression forma(QStringLiteral("^[0-9A-Z]{4}-[0-9A-Z]{4}$"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return forma.match(texto(QStringLiteral("pareamento-codigo"))).hasMatch(); }, 10000));
  // Three refusals and the accepted one make 4 requests, of which only the last left a box.
  EXPECT_EQ(servico.pedidosDe(QStringLiteral("POST /v1/qb/pareamento")).size(), 4);
  EXPECT_EQ(servico.social().caixas().size(), 1);

  // Four refusals this time use up the page's tries, giving 4 + 4 = 8 requests in total.
  servico.roteirizar(QStringLiteral("POST /v1/qb/pareamento"), colisao.repetida(4));
  const qint64 base = QDateTime::currentMSecsSinceEpoch();
  // Makes the current code expire at once, which starts the new round of publishing.
  Pareamento::relogio() = [base] { return base + 31'000; };
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QQuickItem *e = item(QStringLiteral("pareamento-erro-codigo"));
    return e && e->property("texto").toString() == u"Este código já está em uso.";
    // Four more codes, each with its keys derived: slow on a busy machine
    // (over 30 s seen with fifteen tests at once).
  }, 90000));
  // The ticker may already be trying again.
  EXPECT_GE(servico.pedidosDe(QStringLiteral("POST /v1/qb/pareamento")).size(), 8);
  EXPECT_TRUE(item(QStringLiteral("pareamento-tentar")));
}

// A profile whose system prompt makes the QR text too long: the QR tab
// says so, the code still goes.
TEST_P(PareamentoNaTela, ProvedorQueNaoCabeNoQr) {
  ProviderProfile p = estado->providers.first();
  // Long enough to push the QR text past its limit. It is saved before the page opens, so the
  // page's first package already includes it.
  p.systemPrompt = QString(1800, u'x');
  rodar(estado->saveProvider(p));
  abrirPagina();
  static const QRegularExpression forma(QStringLiteral("^[0-9A-Z]{4}-[0-9A-Z]{4}$"));
  // The code way has no such limit, so it must still publish.
  ASSERT_TRUE(QTest::qWaitFor([&] { return forma.match(texto(QStringLiteral("pareamento-codigo"))).hasMatch(); }, 10000));
  ASSERT_TRUE(clicar(QStringLiteral("pareamento-aba-1")));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QQuickItem *e = item(QStringLiteral("pareamento-erro-qr"));
    return e && e->property("texto").toString().startsWith(u"Este provedor não cabe num QR");
  }, 10000));
  EXPECT_FALSE(item(QStringLiteral("pareamento-qr")));
}

// Runs every test above once per theme; the string reaches the window and the picture names.
INSTANTIATE_TEST_SUITE_P(Temas, PareamentoNaTela, ::testing::Values("claro", "escuro"));
