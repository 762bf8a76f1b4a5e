// A messenger conversation in the shipped program, signed in to the account
// stand-in run as its own process, read and answered as a screen reader user
// does, in the light theme and in the dark one.
#include "mensageiro_no_programa.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <functional>
#include <optional>

namespace {

const QString kZap = QStringLiteral("whatsapp:100");
const QString kBia = QStringLiteral("5511911110000"), kCaio = QStringLiteral("5511922220000");

QJsonObject mensagem(const QString &conversa, const QString &nome, const QString &id, const QString &texto, qint64 ts) {
  return {{QStringLiteral("t"), QStringLiteral("msg")},     {QStringLiteral("conta"), kZap},
          {QStringLiteral("conversa"), conversa},          {QStringLiteral("id"), id},
          {QStringLiteral("ts"), double(ts)},              {QStringLiteral("origem"), QStringLiteral("webhook")},
          {QStringLiteral("texto"), texto},                {QStringLiteral("nome"), nome}};
}

// The reader's "conversa: WHAT: <json>" line.
QJsonValue lido(const QString &saida, const QString &oQue) {
  return lidoPeloLeitor(saida, QStringLiteral("conversa"), oQue);
}

bool algumCasa(const QStringList &lista, const QString &padrao) {
  const QRegularExpression e(QStringLiteral("^") + padrao + QStringLiteral("$"));
  return std::any_of(lista.begin(), lista.end(), [&](const QString &t) { return e.match(t).hasMatch(); });
}

} // namespace

class ConversaDeMensagensNoPrograma : public MensageiroNoPrograma, public ::testing::WithParamInterface<const char *> {
protected:
  QString banco() { return bancoDeMensagens(); }

  // Ana's own inbox in the theme of the run; `antes` readies the stand-in
  // before the program starts.
  void entrar(const std::function<void(ServicoLocal &)> &antes = {}) {
    tema = QString::fromLatin1(GetParam());
    MensageiroNoPrograma::entrar({QJsonObject{{QStringLiteral("id"), kZap}, {QStringLiteral("canal"), QStringLiteral("whatsapp")},
                                              {QStringLiteral("apelido"), QStringLiteral("Loja")}, {QStringLiteral("papel"), QStringLiteral("dono")},
                                              {QStringLiteral("compartilhada"), false}}},
                                 tema, antes);
  }
  // The messenger reader's step.
  QString leitor(const QStringList &passo) { return a11y->rodarScript(aoLadoDoTeste(VEXORA_LEITOR_MENSAGENS), passo, 60000); }

  QString tema;
};

// Two conversations wait, Bia's with two messages in and one of ours read
// by her: the rail's "Mensagens" opens the page, whose rows read each name,
// unread count, time and last message; Bia's opens beside the list, takes
// her two from the rail's count, and reads each
// bubble's text, time and, for ours, its mark; every composer control and
// the header's menu are named; a suggestion's chip fills the field and the
// menu's summary shows the service's; a text typed with real keys and sent
// with Enter goes once, is stored once and reads as sent.
TEST_P(ConversaDeMensagensNoPrograma, LeitorDeTelaLeACaixaEAConversaEResponde) {
  ASSERT_NO_FATAL_FAILURE(entrar());
  if (IsSkipped()) return;
  QString r;
  const auto trilho = [&](const QString &nome) { return leitor({QStringLiteral("trilho"), nome}); };
  const QString aparelho = servico->aparelhos(kAna).begin().key();

  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  servico->injetar(kAna, mensagem(kBia, QStringLiteral("Bia Cliente"), QStringLiteral("wamid.b1"), QStringLiteral("Bom dia"), agora - 300));
  QJsonObject nossa = mensagem(kBia, QStringLiteral("Bia Cliente"), QStringLiteral("wamid.n1"), QStringLiteral("Bom dia, em que posso ajudar?"), agora - 250);
  nossa.insert(QStringLiteral("minha"), true);
  nossa.insert(QStringLiteral("status"), QStringLiteral("read"));
  servico->injetar(kAna, nossa);
  servico->injetar(kAna, mensagem(kBia, QStringLiteral("Bia Cliente"), QStringLiteral("wamid.b2"), QStringLiteral("Tem a mesa azul?"), agora - 200));
  servico->injetar(kAna, mensagem(kCaio, QStringLiteral("Caio Souza"), QStringLiteral("wamid.c1"), QStringLiteral("Meu pedido chegou?"), agora - 100));
  const auto filaVazia = [&] {
    return QTest::qWaitFor([&] { return servico->aparelhos(kAna).value(aparelho).toObject().value(QStringLiteral("fila")).toInt() == 0; }, 20000);
  };
  ASSERT_TRUE(filaVazia());
  r = trilho(QStringLiteral("Mensagens (3)"));
  ASSERT_TRUE(r.contains(QStringLiteral("mensagens: ok"))) << r.toStdString();

  const QString sugestao = QStringLiteral("Temos, sim: a azul está na loja."), resumo = QStringLiteral("Bia quer saber da mesa azul.");
  servico->controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_ia")},
                     {QStringLiteral("sugestoes"), QJsonArray{sugestao, QStringLiteral("Posso reservar para você?")}},
                     {QStringLiteral("resumo"), resumo}});
  const QString texto = QStringLiteral("Temos sim, quer reservar?");
  const QString foto = QFileInfo(aoLadoDoTeste(VEXORA_PASTA_DE_BUILD) + QStringLiteral("/mensagens_conversa_no_programa_") + tema +
                                 QStringLiteral(".png")).absoluteFilePath();
  const QString leitura = a11y->rodarScript(aoLadoDoTeste(VEXORA_LEITOR_CONVERSA_MENSAGENS),
                                           {QStringLiteral("ler"), pid, QStringLiteral("Bia Cliente"), texto, foto}, 120000);
  ASSERT_TRUE(leitura.contains(QStringLiteral("conversa: ok"))) << leitura.toStdString() << p->saida.right(3000).toStdString();

  // Each row: its name, its unread count, its time, its last message.
  const QString hora = QStringLiteral("\\d\\d:\\d\\d");
  const QStringList linhas = textos(lido(leitura, QStringLiteral("linhas")));
  ASSERT_EQ(linhas.size(), 2) << leitura.toStdString();
  EXPECT_TRUE(algumCasa(linhas, QStringLiteral("Caio Souza, 1 não lidas, ") + hora + QStringLiteral(", Meu pedido chegou\\?")))
      << linhas.join(u'\n').toStdString();
  EXPECT_TRUE(algumCasa(linhas, QStringLiteral("Bia Cliente, 2 não lidas, ") + hora + QStringLiteral(", Tem a mesa azul\\?")))
      << linhas.join(u'\n').toStdString();
  // Newest first.
  EXPECT_TRUE(linhas.first().startsWith(QStringLiteral("Caio Souza, ")));

  // Each bubble: who, the text, the time and, for ours, the mark.
  const QStringList baloes = textos(lido(leitura, QStringLiteral("baloes")));
  EXPECT_TRUE(baloes.contains(QStringLiteral("Hoje"))) << baloes.join(u'\n').toStdString();
  EXPECT_TRUE(algumCasa(baloes, QStringLiteral("Contato: Bom dia, ") + hora)) << baloes.join(u'\n').toStdString();
  EXPECT_TRUE(algumCasa(baloes, QStringLiteral("Você: Bom dia, em que posso ajudar\\?, ") + hora + QStringLiteral(", Lida")))
      << baloes.join(u'\n').toStdString();
  EXPECT_TRUE(algumCasa(baloes, QStringLiteral("Contato: Tem a mesa azul\\?, ") + hora)) << baloes.join(u'\n').toStdString();

  // Every control of the composer and the header's menu, by name and role.
  const QJsonArray controles = lido(leitura, QStringLiteral("controles")).toArray();
  const QJsonArray esperados{QJsonArray{QStringLiteral("Sugerir resposta"), QStringLiteral("push button")},
                             QJsonArray{QStringLiteral("Anexar"), QStringLiteral("push button")},
                             QJsonArray{QStringLiteral("Emoji"), QStringLiteral("push button")},
                             QJsonArray{QStringLiteral("Mensagem"), QStringLiteral("text")},
                             QJsonArray{QStringLiteral("Gravar áudio"), QStringLiteral("push button")},
                             QJsonArray{QStringLiteral("Mais"), QStringLiteral("push button")}};
  EXPECT_EQ(controles, esperados) << QJsonDocument(controles).toJson().toStdString();
  // Not shared: the menu has the summary alone.
  EXPECT_EQ(textos(lido(leitura, QStringLiteral("menu"))), QStringList{QStringLiteral("Resumir conversa")});
  EXPECT_EQ(lido(leitura, QStringLiteral("principal")).toString(), QStringLiteral("Enviar"));
  // A suggestion's chip fills the field; the summary is the service's.
  EXPECT_EQ(textos(lido(leitura, QStringLiteral("sugestoes"))), (QStringList{sugestao, QStringLiteral("Posso reservar para você?")}));
  EXPECT_EQ(lido(leitura, QStringLiteral("campo")).toString(), sugestao);
  EXPECT_EQ(lido(leitura, QStringLiteral("resumo")).toString(), resumo);

  // Opening it sent her read mark: her count left the rail.
  r = trilho(QStringLiteral("Mensagens (1)"));
  EXPECT_TRUE(r.contains(QStringLiteral("mensagens: ok"))) << r.toStdString();

  // The answer went once and reads as sent; its echo is stored once.
  EXPECT_TRUE(algumCasa(textos(lido(leitura, QStringLiteral("depois"))),
                        QRegularExpression::escape(QStringLiteral("Você: ") + texto + QStringLiteral(", ")) + hora + QStringLiteral(", (Enviada|Entregue|Lida)")))
      << leitura.toStdString();
  const QJsonArray enviados =
      servico->controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_enviados")}}).value(QStringLiteral("enviados")).toArray();
  ASSERT_EQ(enviados.size(), 1);
  EXPECT_EQ(enviados[0].toObject().value(QStringLiteral("texto")).toString(), texto);
  ASSERT_TRUE(filaVazia());
  const QString db = banco();
  ASSERT_FALSE(db.isEmpty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return sqlite(db, QStringLiteral("SELECT count(*) FROM mensagens WHERE minha = 1")) == u"2"; }, 10000));
  EXPECT_EQ(sqlite(db, QStringLiteral("SELECT count(*) FROM mensagens")), QStringLiteral("5"));
  const QImage imagem(foto);
  EXPECT_FALSE(imagem.isNull());
}

// Dora wrote two days ago: her conversation offers no field, only an
// approved template; the sheet lists the account's templates, refuses a
// send with an empty variable, previews the values as typed and sends, and
// the bubble reads "Modelo" and the filled text.
TEST_P(ConversaDeMensagensNoPrograma, ForaDaJanelaSoUmModeloAprovado) {
  ASSERT_NO_FATAL_FAILURE(entrar());
  if (IsSkipped()) return;
  QString r;
  const QString dora = QStringLiteral("5511933330000");
  servico->injetar(kAna, mensagem(dora, QStringLiteral("Dora Antiga"), QStringLiteral("wamid.d1"), QStringLiteral("Vocês abrem sábado?"),
                                 QDateTime::currentSecsSinceEpoch() - 2 * 86400));
  r = leitor({QStringLiteral("trilho"), QStringLiteral("Mensagens (1)")});
  ASSERT_TRUE(r.contains(QStringLiteral("mensagens: ok"))) << r.toStdString();

  const QString foto = QFileInfo(aoLadoDoTeste(VEXORA_PASTA_DE_BUILD) + QStringLiteral("/mensagens_modelo_no_programa_") + tema +
                                 QStringLiteral(".png")).absoluteFilePath();
  const QString leitura = a11y->rodarScript(aoLadoDoTeste(VEXORA_LEITOR_CONVERSA_MENSAGENS),
                                           {QStringLiteral("modelo"), pid, QStringLiteral("Dora Antiga"), QStringLiteral("Dora"),
                                            QStringLiteral("Loja Azul"), foto}, 120000);
  ASSERT_TRUE(leitura.contains(QStringLiteral("conversa: ok"))) << leitura.toStdString() << p->saida.right(3000).toStdString();
  EXPECT_TRUE(lido(leitura, QStringLiteral("fora")).toString().startsWith(QStringLiteral("Já passaram 24 horas desde a última mensagem")));
  EXPECT_FALSE(lido(leitura, QStringLiteral("campo")).toBool());
  const QStringList modelos = textos(lido(leitura, QStringLiteral("modelos")));
  EXPECT_TRUE(modelos.contains(QStringLiteral("retomar_contato. Olá {{1}}, aqui é da {{2}}. Podemos continuar?")))
      << modelos.join(u'\n').toStdString();
  EXPECT_EQ(lido(leitura, QStringLiteral("aviso")).toString(), QStringLiteral("Preencha todos os campos do modelo."));
  EXPECT_EQ(lido(leitura, QStringLiteral("previa")).toString(), QStringLiteral("Olá Dora, aqui é da Loja Azul. Podemos continuar?"));
  const QStringList depois = textos(lido(leitura, QStringLiteral("depois")));
  EXPECT_TRUE(algumCasa(depois, QStringLiteral("Você: Olá Dora, aqui é da Loja Azul\\. Podemos continuar\\?, \\d\\d:\\d\\d, .*")))
      << depois.join(u'\n').toStdString();
  // Sent once, and stored.
  EXPECT_TRUE(QTest::qWaitFor([&] { return sqlite(banco(), QStringLiteral("SELECT count(*) FROM mensagens WHERE minha = 1")) == u"1"; }, 10000));
  EXPECT_FALSE(QImage(foto).isNull());
}

// A photo and a contact's "nota.pdf.exe": the photo is drawn in its bubble
// and opens zoomed under the real pointer; the file's card never opens and
// says why.
TEST_P(ConversaDeMensagensNoPrograma, FotoAmpliadaEArquivoQueExecutaNaoAbre) {
  QImage cor(640, 480, QImage::Format_RGB32);
  cor.fill(QColor(0x25, 0x63, 0xEB));
  QByteArray png;
  QBuffer saida(&png);
  ASSERT_TRUE(saida.open(QIODevice::WriteOnly) && cor.save(&saida, "PNG"));
  ASSERT_NO_FATAL_FAILURE(entrar([&](ServicoLocal &s) {
    const auto midia = [&](const char *id, const QByteArray &bytes) {
      s.controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_midia")}, {QStringLiteral("conta"), kZap},
                   {QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("base64"), QString::fromLatin1(bytes.toBase64())}});
    };
    midia("m-foto", png);
    midia("m-exe", QByteArrayLiteral("MZ\x90"));
  }));
  if (IsSkipped()) return;
  QString r;
  const qint64 agora = QDateTime::currentSecsSinceEpoch();
  QJsonObject foto = mensagem(kBia, QStringLiteral("Bia Cliente"), QStringLiteral("wamid.f1"), QString(), agora - 60);
  foto.insert(QStringLiteral("tipo"), QStringLiteral("image"));
  foto.insert(QStringLiteral("midia"), QJsonObject{{QStringLiteral("id"), QStringLiteral("m-foto")}, {QStringLiteral("mime"), QStringLiteral("image/png")}});
  servico->injetar(kAna, foto);
  QJsonObject exe = mensagem(kBia, QStringLiteral("Bia Cliente"), QStringLiteral("wamid.e1"), QString(), agora - 30);
  exe.insert(QStringLiteral("tipo"), QStringLiteral("document"));
  exe.insert(QStringLiteral("midia"), QJsonObject{{QStringLiteral("id"), QStringLiteral("m-exe")},
                                                  {QStringLiteral("mime"), QStringLiteral("application/x-msdownload")},
                                                  {QStringLiteral("nome"), QStringLiteral("nota.pdf.exe")}});
  servico->injetar(kAna, exe);
  r = leitor({QStringLiteral("trilho"), QStringLiteral("Mensagens (2)")});
  ASSERT_TRUE(r.contains(QStringLiteral("mensagens: ok"))) << r.toStdString();

  const QString arquivo = QFileInfo(aoLadoDoTeste(VEXORA_PASTA_DE_BUILD) + QStringLiteral("/mensagens_foto_ampliada_no_programa_") + tema +
                                    QStringLiteral(".png")).absoluteFilePath();
  const QString leitura = a11y->rodarScript(aoLadoDoTeste(VEXORA_LEITOR_CONVERSA_MENSAGENS),
                                           {QStringLiteral("midia"), pid, QStringLiteral("Bia Cliente"), arquivo}, 120000);
  ASSERT_TRUE(leitura.contains(QStringLiteral("conversa: ok"))) << leitura.toStdString() << p->saida.right(3000).toStdString();
  // Drawn 260 wide in its bubble, at the picture's shape.
  EXPECT_EQ(lido(leitura, QStringLiteral("foto")).toArray(), (QJsonArray{260, 195}));
  EXPECT_EQ(lido(leitura, QStringLiteral("ampliada")).toString(), QStringLiteral("Foto"));
  EXPECT_EQ(lido(leitura, QStringLiteral("bloqueado")).toString(),
            QStringLiteral("nota.pdf.exe. Este arquivo pode executar programas e não abre por aqui."));
  EXPECT_FALSE(QImage(arquivo).isNull());
}

INSTANTIATE_TEST_SUITE_P(, ConversaDeMensagensNoPrograma, ::testing::Values("claro", "escuro"),
                         [](const auto &info) { return std::string(info.param); });
