// The problem-report chat in the program's root: as a page of the layout and
// in the chat screen's dialog, against the report desk of the service
// stand-in on the loopback, with a real picture compacted on its worker.
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/conta/estado_do_relato.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tela.h"

#include <QAccessible>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QQmlApplicationEngine>

namespace {

// Plays the report chat as a user would, by object name and key presses, and checks each step on
// the screen, in its EstadoDoRelato and in the requests the service received. The hooks set in
// SetUp read the fixture's fields when they are called, so a test fills imagem or conta first and
// acts afterwards. A chat starts with one greeting and each sent message adds two entries, hence
// the counts 1, 3, 5 and 7. TearDown closes the page before it takes the process-wide hooks and
// the controller away.
class Relato : public ComPastas, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    ASSERT_NE(servico.ouvir(), 0);
    Relatos::balcao() = servico.raiz();
    GanchosDoRelato &g = ganchosDoRelato();
    // Starts from defaults, so a hook left by another test cannot stay in force. The lambdas below
    // capture this and must not outlive the fixture.
    g = GanchosDoRelato();
    g.escolherImagem = [this]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(imagem); };
    g.conta = [this]() -> QCoro::Task<std::optional<ContaDoRelato>> { co_return std::optional<ContaDoRelato>(conta); };
    g.versao = [] { return QStringLiteral("0.1.0+7"); };
    g.mostrarBarra = [this](QString t) { barras << t; };

    ControleDaTela::instalar(&controle);
    prepararMotorQml(qml);
    // Connected before load(), so the warnings of the load itself are collected too; they are the
    // text shown when no root object comes out.
    QObject::connect(&qml, &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisosQml << e.toString();
    });
    qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Raiz/Main.qml")));
    ASSERT_FALSE(qml.rootObjects().isEmpty()) << avisosQml.join(QLatin1Char('\n')).toStdString();
    janela = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
    janela->resize(1100, 800);
    janela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    controle.definirVersao(QStringLiteral("0.1.0"));
    controle.definirAparencia(QString::fromLatin1(GetParam()), 1.0, true);
    controle.definirFase(QStringLiteral("raiz"));
    tela::assentar(janela);
  }
  // Closes the page first and lets the window settle, so warnings raised while closing still
  // count; a single one fails the test. The hooks and the controller go after that, once no page
  // is left to call them.
  void TearDown() override {
    controle.fecharPagina();
    tela::assentar(janela);
    EXPECT_TRUE(avisosQml.isEmpty()) << avisosQml.join(QLatin1Char('\n')).toStdString();
    ganchosDoRelato() = GanchosDoRelato();
    ControleDaTela::instalar(nullptr);
    ComPastas::TearDown();
  }

  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  void foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, nome + QLatin1Char('-') + QString::fromLatin1(GetParam()));
  }
  // Looked up afresh on each call through the visible page, and null when there is none. The tests
  // use this to see the chat open and close, so the pointer is not kept across steps.
  EstadoDoRelato *vm() {
    QQuickItem *p = item(QStringLiteral("RelatarPage"));
    return p ? p->findChild<EstadoDoRelato *>() : nullptr;
  }
  // Typed into the field and sent with Enter.
  void escrever(const QString &texto) {
    QQuickItem *campo = item(QStringLiteral("relatar:campo"));
    ASSERT_TRUE(campo);
    campo->forceActiveFocus();
    campo->setProperty("text", texto);
    QTest::keyClick(janela, Qt::Key_Return);
  }
  int falas() { return vm() ? int(vm()->conversa().size()) : 0; }
  // Waits up to ten seconds for exactly n entries with the chat idle again; a count that
  // overshoots n never matches and times out. n must be at least 1, since falas() is also 0
  // without a page, and vm() is then null.
  bool respondeu(int n) {
    return QTest::qWaitFor([&] { return falas() == n && !vm()->ocupado(); }, 10000);
  }
  // A picture far above the size that travels.
  QString fotoGrande() {
    QImage img(6000, 4000, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 6000, 4000);
    g.setColorAt(0, Qt::darkBlue);
    g.setColorAt(1, Qt::yellow);
    p.fillRect(img.rect(), g);
    // The last bar, i = 59, starts at x 5900 and y 2183 with hue 354, so it stays inside the
    // picture and within the valid hues, 0 to 359.
    for (int i = 0; i < 60; ++i) p.fillRect(i * 100, (i * 37) % 3800, 90, 200, QColor::fromHsv(i * 6, 200, 220));
    p.end();
    const QString caminho = temporaria(QStringLiteral("tela.png"));
    EXPECT_TRUE(img.save(caminho, "PNG"));
    return caminho;
  }

  ServicoDaConta servico;
  std::optional<ContaDoRelato> conta;
  QString imagem;
  QStringList barras;
  // Declared before the engine and so destroyed after it, as is the service: the QML objects are
  // gone before what they use.
  ControleDaTela controle{false};
  QQmlApplicationEngine qml;
  QQuickWindow *janela = nullptr;
  QStringList avisosQml;
};

// A guest: the greeting, the desk's two questions, the ticket, a screenshot
// that arrives as a small JPEG, and the registration at the desk itself.
TEST_P(Relato, ConvidadoConversaAnexaERegistraNoBalcao) {
  controle.abrirPagina(QStringLiteral("relatar"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm() != nullptr; }, 5000));
  EXPECT_EQ(falas(), 1);
  foto(QStringLiteral("relato_vazio"));

  // Blanks send nothing.
  escrever(QStringLiteral("   "));
  // Had the blanks been sent, the wait for 3 below would miss as well.
  EXPECT_EQ(falas(), 1);
  escrever(QStringLiteral("O app fechou sozinho"));
  ASSERT_TRUE(respondeu(3));
  EXPECT_TRUE(item(QStringLiteral("relatar:campo"))->property("text").toString().isEmpty());
  const auto primeiro = servico.pedidosDe(QStringLiteral("POST /relato-intake"));
  ASSERT_EQ(primeiro.size(), 1);
  // The greeting travels too: with the user's text that makes two messages.
  EXPECT_EQ(primeiro[0].json().value(QStringLiteral("messages")).toArray().size(), 2);
  EXPECT_FALSE(item(QStringLiteral("registrarRelato")));
  foto(QStringLiteral("relato_com_resposta"));

  escrever(QStringLiteral("Ao abrir uma conversa"));
  ASSERT_TRUE(respondeu(5));
  escrever(QStringLiteral("Sempre"));
  ASSERT_TRUE(respondeu(7));
  ASSERT_TRUE(item(QStringLiteral("registrarRelato")));

  imagem = fotoGrande();
  ASSERT_TRUE(clicar(QStringLiteral("anexarPrint")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm()->temAnexo(); }, 30000));
  EXPECT_TRUE(vm()->anexo().startsWith(QStringLiteral("data:image/jpeg;base64,")));
  // The prefix checked above is 23 characters long, so the rest is pure base64. The limit applies
  // to the decoded bytes, 716800 at most.
  EXPECT_LE(QByteArray::fromBase64(vm()->anexo().mid(23).toLatin1()).size(), 700 * 1024);
  EXPECT_TRUE(item(QStringLiteral("printAnexado")));
  foto(QStringLiteral("relato_com_anexo"));

  // Not a picture: ignored, the previous one stays.
  imagem = temporaria(QStringLiteral("nao.png"));
  {
    QFile f(imagem);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("isto não é uma imagem");
  }
  const QString anterior = vm()->anexo();
  // Called directly and run to its end: a refused picture changes nothing on screen that a wait
  // could look for, so after a click the comparison might come too early.
  rodar(vm()->_anexar());
  EXPECT_EQ(vm()->anexo(), anterior);
  // Above 50 MB: not even read.
  imagem = temporaria(QStringLiteral("enorme.png"));
  {
    QFile f(imagem);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over the limit; resize() sets the length without the content having to be written.
    ASSERT_TRUE(f.resize(kMaximoDoPrint + 1));
  }
  rodar(vm()->_anexar());
  EXPECT_EQ(vm()->anexo(), anterior);

  ASSERT_TRUE(clicar(QStringLiteral("registrarRelato")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("relatoRegistrado")) != nullptr; }, 10000));
  const QJsonArray recebidos = servico.relatosRecebidos();
  ASSERT_EQ(recebidos.size(), 1);
  const QJsonObject r = recebidos[0].toObject();
  EXPECT_EQ(r.value(QStringLiteral("solicitante")).toString(), u"convidado do aplicativo");
  // The three user messages in order, one to a line; the greeting and the desk's answers stay out.
  EXPECT_EQ(r.value(QStringLiteral("descricao")).toString(), u"O app fechou sozinho\nAo abrir uma conversa\nSempre");
  EXPECT_EQ(r.value(QStringLiteral("imagem")).toString(), anterior);
  EXPECT_EQ(r.value(QStringLiteral("versao")).toString(), u"0.1.0+7");
  EXPECT_EQ(r.value(QStringLiteral("plataforma")).toString(), u"windows");
  EXPECT_TRUE(r.value(QStringLiteral("conta")).toString().isEmpty());
  const auto registro = servico.pedidosDe(QStringLiteral("POST /relato-criar"));
  ASSERT_EQ(registro.size(), 1);
  EXPECT_TRUE(registro[0].cabecalho("Authorization").isEmpty());
  foto(QStringLiteral("relato_registrado"));

  ASSERT_TRUE(clicar(QStringLiteral("fecharRelato")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return controle.paginaNoLayout().isEmpty(); }, 5000));
}

// Failures keep everything: the desk's note in the chat with the message,
// the refusal's own sentence in a bar and the ticket still there.
TEST_P(Relato, FalhasGuardamAConversaEOTicket) {
  controle.abrirPagina(QStringLiteral("relatar"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm() != nullptr; }, 5000));
  // The scripted 500 meets the first turn. The later turns get normal answers, which is how the
  // ticket is still reached.
  servico.roteirizar(QStringLiteral("POST /relato-intake"), ServicoDaConta::Resposta::de(500));
  escrever(QStringLiteral("Travou"));
  ASSERT_TRUE(respondeu(3));
  // Entry 0 is the greeting, so the user's message is 1 and the note that takes the place of the
  // desk's answer is 2.
  EXPECT_EQ(vm()->conversa()[1].toMap().value(QStringLiteral("texto")).toString(), u"Travou");
  EXPECT_EQ(vm()->conversa()[2].toMap().value(QStringLiteral("texto")).toString(),
            u"Deu um erro para falar com a central. Tenta de novo?");
  escrever(QStringLiteral("De novo"));
  ASSERT_TRUE(respondeu(5));
  escrever(QStringLiteral("Sempre"));
  ASSERT_TRUE(respondeu(7));
  ASSERT_TRUE(vm()->temTicket());

  // The refusal comes with status 200: what marks it is ok being false in the body, and erro holds
  // the sentence to show.
  servico.roteirizar(QStringLiteral("POST /relato-criar"),
                     ServicoDaConta::Resposta::de(200, R"({"ok": false, "erro": "Central em manutenção."})"));
  ASSERT_TRUE(clicar(QStringLiteral("registrarRelato")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !barras.isEmpty(); }, 10000));
  EXPECT_EQ(barras, QStringList{QStringLiteral("Central em manutenção.")});
  EXPECT_FALSE(vm()->feito());
  EXPECT_TRUE(vm()->temTicket());
  EXPECT_TRUE(item(QStringLiteral("registrarRelato"))->isEnabled());
  // The desk's note travelled with the later turns.
  const auto turnos = servico.pedidosDe(QStringLiteral("POST /relato-intake"));
  ASSERT_FALSE(turnos.isEmpty());
  // The last request carries the greeting, three user messages and two replies, the note among
  // them: 1 + 3 + 2 = 6. Its own answer came later and is not counted.
  EXPECT_EQ(turnos.last().json().value(QStringLiteral("messages")).toArray().size(), 6);
}

// From the chat screen on a wide window: a dialog; signed in, the report
// goes to the account's origin with its key and e-mail.
TEST_P(Relato, NoDialogoDaConversaComContaRegistraPelaConta) {
  const QString chave = servico.criarConta(QStringLiteral("ana@exemplo.com"), QStringLiteral("segredo123"));
  conta = ContaDoRelato{QUrl(servico.baseUrl() + QStringLiteral("/")), chave, QStringLiteral("ana@exemplo.com")};
  ASSERT_TRUE(clicar(QStringLiteral("botaoDeRelato")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm() != nullptr; }, 5000));
  // The chat is visible while the layout has no page: that tells the dialog from the page.
  EXPECT_TRUE(controle.paginaNoLayout().isEmpty());
  QAccessibleInterface *campo = QAccessible::queryAccessibleInterface(item(QStringLiteral("relatar:campo")));
  ASSERT_TRUE(campo);
  EXPECT_EQ(campo->text(QAccessible::Name), u"Conte o que aconteceu...");
  EXPECT_TRUE(item(QStringLiteral("relatar:campo"))->hasActiveFocus());
  foto(QStringLiteral("relato_no_dialogo"));
  for (const char *t : {"Não salva", "Ao salvar", "Sempre"}) {
    const int antes = falas();
    // Decoded as UTF-8 for the sake of the ã in the first message, which Latin-1 would turn into
    // two characters.
    escrever(QString::fromUtf8(t));
    ASSERT_TRUE(respondeu(antes + 2));
  }
  ASSERT_TRUE(clicar(QStringLiteral("registrarRelato")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("relatoRegistrado")) != nullptr; }, 10000));
  const auto registro = servico.pedidosDe(QStringLiteral("POST /v1/qb/relato"));
  ASSERT_EQ(registro.size(), 1);
  EXPECT_EQ(registro[0].cabecalho("Authorization"), QByteArray("Bearer ") + chave.toLatin1());
  EXPECT_EQ(servico.relatosRecebidos()[0].toObject().value(QStringLiteral("solicitante")).toString(), u"ana@exemplo.com");
  EXPECT_EQ(servico.relatosRecebidos()[0].toObject().value(QStringLiteral("imagem")).toString(), QString());
  ASSERT_TRUE(clicar(QStringLiteral("fecharRelato")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return vm() == nullptr; }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Temas, Relato, ::testing::Values("claro", "escuro"));

} // namespace
