// Folder sharing between own devices as a person does it: the sharing panel
// and the search panel in the program's root composition over the loopback,
// then the whole path across two network namespaces joined by a veth pair
// (the sharing device in one, the searching device in the other), so that
// the broadcasts never reach the machine's network.

#include "raiz_do_ssh.h"
#include "support/rede_de_dois_aparelhos.h"

#include "core/terminal/cerca_da_pasta.h"
#include "core/terminal/cliente_de_pasta.h"
#include "core/terminal/servidor_de_pasta.h"
#include "ui/ssh/pastas_dos_aparelhos.h"
#include "ui/ssh/regras_do_ssh.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <unistd.h>

namespace {

const QString kCodigoErrado = QStringLiteral("Código errado. Confira o que está na tela do outro aparelho.");

void escrever(const QString &caminho, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
}

class PainelDePastas : public RaizDoSsh, public ::testing::WithParamInterface<const char *> {
protected:
  QString modo() const override { return QString::fromLatin1(GetParam()); }
};

// The sharing panel shows the code; a wrong try from the search panel says
// so and the list stays; the right one answers the shared folder's project.
TEST_P(PainelDePastas, CompartilharProcurarEParear) {
  const QString raiz = temporaria(QStringLiteral("Obra do Site"));
  escrever(raiz + QStringLiteral("/index.html"), "<h1>oi</h1>");
  QUdpSocket livre;
  livre.bind(QHostAddress::LocalHost, 0);
  const quint16 portaDaProcura = livre.localPort();
  livre.close();
  servidorDePasta.portaDaProcura = portaDaProcura;

  auto compartilhar = TelasDoSsh::instance().compartilharPasta(raiz);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("painelCompartilhando")));
  ASSERT_TRUE(esperarTexto(QStringLiteral("compartilhando-codigo"), [](const QString &c) { return c.size() == 6; }));
  EXPECT_EQ(texto(QStringLiteral("compartilhando-pasta")), u"Obra do Site");
  EXPECT_EQ(texto(QStringLiteral("compartilhando-onde")), QStringLiteral("pc-de-teste · porta ") + QString::number(servidorDePasta.porta()));
  foto(QStringLiteral("compartilhando"));
  ASSERT_TRUE(clicar(QStringLiteral("compartilhando-copiar")));
  EXPECT_EQ(copiados, QStringList{servidorDePasta.codigo()});
  ASSERT_TRUE(clicar(QStringLiteral("compartilhando-deixar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return compartilhar.isReady(); }, 3000));
  EXPECT_TRUE(servidorDePasta.ligado());

  // The search finds this computer's own sharing, and leaves it out by its
  // port.
  TelasDoSsh::instance().ganchos.procurar = [portaDaProcura]() -> QCoro::Task<QList<AparelhoNaRede>> {
    OpcoesDaProcura o;
    o.porta = portaDaProcura;
    o.espera = std::chrono::milliseconds(300);
    o.enderecos = QStringList{QStringLiteral("127.0.0.1")};
    auto procura = ClienteDePasta::procurar(o);
    const QList<AparelhoNaRede> r = co_await procura;
    EXPECT_EQ(r.size(), 1);
    co_return r;
  };
  ServidorDePasta &s = servidorDePasta;
  std::optional<std::optional<Projeto>> projeto;
  auto procurar = [](std::optional<std::optional<Projeto>> *fim) -> QCoro::Task<void> {
    auto painel = TelasDoSsh::instance().abrirPastaDeOutroAparelho();
    *fim = co_await painel;
  }(&projeto);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("painelProcurando")));
  ASSERT_TRUE(esperarItem(QStringLiteral("procurando-vazio")));
  foto(QStringLiteral("procurando_vazio"));

  // A device of its own that shares: found on the loopback under another
  // port than ours.
  ServidorDePasta notebook;
  notebook.endereco = QHostAddress(QHostAddress::LocalHost);
  notebook.portaDaProcura = 0;
  notebook.nomeDoAparelho = [] { return QStringLiteral("notebook"); };
  const QString codigo = rodar(notebook.ligar(raiz));
  TelasDoSsh::instance().ganchos.procurar = [&notebook, &s]() -> QCoro::Task<QList<AparelhoNaRede>> {
    co_return QList<AparelhoNaRede>{
        {QStringLiteral("notebook"), QStringLiteral("Obra do Site"), QStringLiteral("127.0.0.1"), notebook.porta()},
        {QStringLiteral("pc-de-teste"), QStringLiteral("Obra do Site"), QStringLiteral("127.0.0.1"), s.porta()}};
  };
  ASSERT_TRUE(clicar(QStringLiteral("procurando-de-novo")));
  ASSERT_TRUE(esperarItem(QStringLiteral("procurando-aparelho-0")));
  EXPECT_FALSE(item(QStringLiteral("procurando-aparelho-1")));
  foto(QStringLiteral("procurando"));

  ASSERT_TRUE(clicar(QStringLiteral("procurando-aparelho-0")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("dialogoDoCodigo")));
  ASSERT_TRUE(digitar(QStringLiteral("codigo-campo"), codigo == u"111111" ? QStringLiteral("222222") : QStringLiteral("111111")));
  foto(QStringLiteral("codigo"));
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(esperarTexto(QStringLiteral("procurando-erro"), [](const QString &e) { return e == kCodigoErrado; }));
  EXPECT_TRUE(item(QStringLiteral("procurando-aparelho-0")));
  foto(QStringLiteral("procurando_codigo_errado"));

  notebook.agoraMs = [] { return qint64(1) << 40; };
  ASSERT_TRUE(clicar(QStringLiteral("procurando-aparelho-0")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("dialogoDoCodigo")));
  ASSERT_TRUE(digitar(QStringLiteral("codigo-campo"), codigo));
  ASSERT_TRUE(clicar(QStringLiteral("codigo-abrir")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return projeto.has_value(); }, 10000));
  ASSERT_TRUE(*projeto);
  const Projeto &p = **projeto;
  EXPECT_EQ(p.nome, u"Obra do Site");
  EXPECT_EQ(p.onde, OndeMora::rede);
  EXPECT_EQ(p.host, u"127.0.0.1");
  EXPECT_EQ(p.porta, notebook.porta());
  EXPECT_EQ(p.dono, u"notebook");
  EXPECT_EQ(p.ficha.size(), 32);
  EXPECT_EQ(fechadas, QStringList{QStringLiteral("Obra do Site")});
  rodar(notebook.desligar());

  // "Parar" from a new opening: a new code, then sharing ends.
  const QString antes = servidorDePasta.codigo();
  auto deNovo = TelasDoSsh::instance().compartilharPasta(raiz);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("painelCompartilhando")));
  ASSERT_TRUE(esperarTexto(QStringLiteral("compartilhando-codigo"), [&](const QString &c) { return c.size() == 6 && c != antes; }));
  ASSERT_TRUE(clicar(QStringLiteral("compartilhando-parar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return deNovo.isReady(); }, 3000));
  EXPECT_FALSE(servidorDePasta.ligado());

  // A folder gone: the panel says so.
  auto sumida = TelasDoSsh::instance().compartilharPasta(temporaria(QStringLiteral("sumiu")));
  ASSERT_TRUE(esperarTexto(QStringLiteral("compartilhando-erro"), [](const QString &e) { return e == u"Essa pasta não existe mais aqui."; }));
  foto(QStringLiteral("compartilhando_erro"));
  ASSERT_TRUE(clicar(QStringLiteral("compartilhando-deixar")));
}

INSTANTIATE_TEST_SUITE_P(Temas, PainelDePastas, ::testing::Values("claro", "escuro"));

TEST(RegrasDasPastas, NomeDaPastaEOProprioFora) {
  EXPECT_EQ(regras_ssh::nomeDaPasta(QStringLiteral("/home/ana/site")), u"site");
  EXPECT_EQ(regras_ssh::nomeDaPasta(QStringLiteral("C:\\obras\\site")), u"site");
  EXPECT_EQ(regras_ssh::nomeDaPasta(QStringLiteral("/home/ana/site/")), u"site");
  EXPECT_EQ(regras_ssh::nomeDaPasta(QStringLiteral("c:/obras\\misto/api")), u"api");
  const QList<AparelhoNaRede> achados{{QStringLiteral("a"), QString(), QStringLiteral("10.0.0.2"), 5000},
                                      {QStringLiteral("b"), QString(), QStringLiteral("10.0.0.3"), 6000}};
  EXPECT_EQ(regras_ssh::semOProprio(achados, 0).size(), 2);
  EXPECT_EQ(regras_ssh::semOProprio(achados, 6000), QList<AparelhoNaRede>{achados[0]});
  EXPECT_EQ(regras_ssh::subtituloDoAparelho(achados[0]), u"10.0.0.2");
  AparelhoNaRede comPasta = achados[1];
  comPasta.pasta = QStringLiteral("site");
  EXPECT_EQ(regras_ssh::subtituloDoAparelho(comPasta), u"site · 10.0.0.3");
}

// ------------------------------------------------------ two network namespaces

// Inside the first namespace: shares a folder (with a link that points out
// of it) on every interface and the search port, prints its code, and
// serves until told to stop.
TEST(PastaEntreAparelhos, LadoQueCompartilha) {
  const QString raiz = qEnvironmentVariable("VEXORA_PASTA_COMPARTILHADA");
  if (raiz.isEmpty()) GTEST_SKIP() << "só roda dentro do namespace do teste";
  ServidorDePasta s;
  s.nomeDoAparelho = [] { return QStringLiteral("mesa-da-sala"); };
  // The pause after wrong codes is the loopback test's; here the clock runs
  // a minute per look.
  qint64 relogio = 0;
  s.agoraMs = [&relogio] { return relogio += 60000; };
  const QString codigo = rodar(s.ligar(raiz));
  int mudancas = s.mudancas();
  printf("CODIGO %s PORTA %d\n", qPrintable(codigo), s.porta());
  fflush(stdout);
  QObject::connect(&s, &ServidorDePasta::mudou, [&] {
    printf("CODIGO %s PORTA %d\n", qPrintable(s.codigo()), s.porta());
    fflush(stdout);
  });
  const QString fim = raiz + QStringLiteral("/.fim");
  QTest::qWaitFor([&] { return QFileInfo::exists(fim); }, 120000);
  EXPECT_GT(s.mudancas(), mudancas);
  rodar(s.desligar());
}

// Inside the second namespace: this device also shares a folder of its own;
// the search panel's state finds the other device only, pairs after a
// wrong code, works the folder through PastasEmRede, and is cut off after
// three wrong codes.
TEST(PastaEntreAparelhos, LadoQueProcura) {
  const QString codigo = qEnvironmentVariable("VEXORA_CODIGO");
  if (codigo.isEmpty()) GTEST_SKIP() << "só roda dentro do namespace do teste";
  const QString propria = qEnvironmentVariable("VEXORA_PASTA_PROPRIA");
  ServidorDePasta meu;
  meu.nomeDoAparelho = [] { return QStringLiteral("este"); };
  rodar(meu.ligar(propria));
  while (QString::number(meu.porta()) == qEnvironmentVariable("VEXORA_PORTA")) rodar(meu.ligar(propria));

  GanchosDoSsh &g = TelasDoSsh::instance().ganchos;
  g.servidorDePasta = [&meu]() -> ServidorDePasta & { return meu; };
  g.procurar = [] { return ClienteDePasta::procurar(); };
  g.parear = [](QString c, QString host, int porta) { return ClienteDePasta::parear(c, host, porta); };
  g.fecharPastaEmRede = [](QString nome) { PastasEmRede::instance().fechar(nome); };
  // The search panel's request, answered by its state as the panel's is.
  QObject anfitriao;
  TelasDoSsh::instance().assumir(&anfitriao);
  std::unique_ptr<EstadoDaProcura> procura;
  QObject::connect(&TelasDoSsh::instance(), &TelasDoSsh::pedido, &anfitriao, [&procura](int pedido, const QString &tipo) {
    ASSERT_EQ(tipo, u"procurar");
    procura = std::make_unique<EstadoDaProcura>();
    procura->setPedido(pedido);
  });
  std::optional<std::optional<Projeto>> escolhido;
  auto painel = [](std::optional<std::optional<Projeto>> *fim) -> QCoro::Task<void> {
    auto p = TelasDoSsh::instance().abrirPastaDeOutroAparelho();
    *fim = co_await p;
  }(&escolhido);
  ASSERT_TRUE(procura);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !procura->ocupado(); }, 10000));
  ASSERT_EQ(procura->achados().size(), 1);
  const AparelhoNaRede outro = procura->achados()[0];
  // The search's answer names neither the computer nor the folder: they
  // come with the pairing.
  EXPECT_EQ(outro.aparelho, u"?");
  EXPECT_EQ(outro.endereco, RedeDeDoisAparelhos::kEnderecoA);
  EXPECT_EQ(outro.pasta, QString());

  // A wrong code: said so, the list stays; the right one answers the
  // shared folder's project.
  procura->parear(0, codigo == u"111111" ? QStringLiteral("222222") : QStringLiteral("111111"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !procura->ocupado(); }, 15000));
  EXPECT_EQ(procura->erro(), kCodigoErrado);
  EXPECT_EQ(procura->achados().size(), 1);
  procura->parear(0, codigo);
  ASSERT_TRUE(QTest::qWaitFor([&] { return escolhido.has_value(); }, 15000));
  ASSERT_TRUE(*escolhido);
  const Projeto projeto = **escolhido;
  EXPECT_EQ(projeto.onde, OndeMora::rede);
  EXPECT_EQ(projeto.host, RedeDeDoisAparelhos::kEnderecoA);
  EXPECT_EQ(projeto.dono, u"mesa-da-sala");
  EXPECT_EQ(projeto.caminho, qEnvironmentVariable("VEXORA_RAIZ_DO_OUTRO"));
  ClienteDeArquivos *pasta = PastasEmRede::instance().de(projeto);
  ASSERT_TRUE(pasta);
  auto *cliente = static_cast<ClienteDePasta *>(pasta);
  QStringList nomes;
  for (const ItemArquivo &i : rodar(cliente->listar(QString()))) nomes << i.nome;
  nomes.sort();
  EXPECT_EQ(nomes, (QStringList{QStringLiteral("fora"), QStringLiteral("leia.txt")}));
  EXPECT_EQ(rodar(cliente->lerBytes(QStringLiteral("leia.txt"))), QByteArray("do outro lado"));
  rodar(cliente->gravarBytes(QStringLiteral("novo/escrito.txt"), "escrito de longe"));
  rodar(cliente->mover(QStringLiteral("novo/escrito.txt"), QStringLiteral("movido.txt")));
  EXPECT_EQ(rodar(cliente->lerBytes(QStringLiteral("movido.txt"))), QByteArray("escrito de longe"));
  rodar(cliente->remover(QStringLiteral("movido.txt")));
  EXPECT_FALSE(rodar(cliente->existe(QStringLiteral("movido.txt"))));
  // The link out of the folder is refused both ways.
  const QString fora = QStringLiteral("Esse caminho está fora da pasta compartilhada.");
  try {
    rodar(cliente->lerBytes(QStringLiteral("fora/segredo.txt")));
    ADD_FAILURE() << "leu pelo link";
  } catch (const ErroDePasta &e) {
    EXPECT_EQ(e.mensagem, fora);
  }
  try {
    rodar(cliente->gravarBytes(QStringLiteral("fora/segredo.txt"), "trocado"));
    ADD_FAILURE() << "gravou pelo link";
  } catch (const ErroDePasta &e) {
    EXPECT_EQ(e.mensagem, fora);
  }

  // Three wrong codes: the other device makes a new code and key, and this
  // device is cut off.
  auto errado = TelasDoSsh::instance().ganchos.parear;
  for (int i = 0; i < 3; ++i) {
    const std::optional<QString> falha = [&]() -> std::optional<QString> {
      try {
        rodar(errado(QStringLiteral("000000"), outro.endereco, outro.porta));
      } catch (const ErroDePasta &e) {
        return e.mensagem;
      }
      return std::nullopt;
    }();
    EXPECT_EQ(falha, kCodigoErrado);
  }
  try {
    rodar(cliente->listar(QString()));
    ADD_FAILURE() << "listou depois de três códigos errados";
  } catch (const ErroDePasta &e) {
    EXPECT_TRUE(e.mensagem.startsWith(QStringLiteral("O outro aparelho não reconheceu esta ligação."))) << e.mensagem.toStdString();
  }
  rodar(meu.desligar());
  TelasDoSsh::instance().ganchos = GanchosDoSsh();
}

TEST(PastaEntreAparelhos, BuscaPareiaEOperaPelaVeth) {
  if (::geteuid() != 0) GTEST_SKIP() << "namespaces de rede precisam de root";
  RedeDeDoisAparelhos rede;
  QString porque;
  if (!rede.montar(&porque)) GTEST_SKIP() << "sem namespaces de rede aqui: " << porque.toStdString();

  QTemporaryDir d;
  const QString raiz = d.filePath(QStringLiteral("compartilhada"));
  const QString fora = d.filePath(QStringLiteral("fora-da-pasta"));
  const QString propria = d.filePath(QStringLiteral("minha"));
  escrever(raiz + QStringLiteral("/leia.txt"), "do outro lado");
  escrever(fora + QStringLiteral("/segredo.txt"), "não saia daqui");
  QDir().mkpath(propria);
  ASSERT_TRUE(QFile::link(fora, raiz + QStringLiteral("/fora")));

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VEXORA_PASTA_COMPARTILHADA"), raiz);
  auto compartilha = rede.rodarEm(rede.a, {QStringLiteral("--gtest_filter=PastaEntreAparelhos.LadoQueCompartilha")}, env);
  QByteArray saida;
  QElapsedTimer t;
  t.start();
  while (!saida.contains("CODIGO ") && compartilha->state() != QProcess::NotRunning && t.elapsed() < 30000) {
    compartilha->waitForReadyRead(100);
    saida += compartilha->readAllStandardOutput();
  }
  const qsizetype i = saida.indexOf("CODIGO ");
  ASSERT_GE(i, 0) << saida.toStdString() << compartilha->readAllStandardError().toStdString();
  const QList<QByteArray> partes = saida.mid(i).split('\n').first().split(' ');
  ASSERT_EQ(partes.size(), 4);

  QProcessEnvironment envB = QProcessEnvironment::systemEnvironment();
  envB.insert(QStringLiteral("VEXORA_CODIGO"), QString::fromLatin1(partes[1]));
  envB.insert(QStringLiteral("VEXORA_PORTA"), QString::fromLatin1(partes[3]));
  envB.insert(QStringLiteral("VEXORA_PASTA_PROPRIA"), propria);
  envB.insert(QStringLiteral("VEXORA_RAIZ_DO_OUTRO"), cerca::canonico(raiz));
  auto procura = rede.rodarEm(rede.b, {QStringLiteral("--gtest_filter=PastaEntreAparelhos.LadoQueProcura")}, envB);
  ASSERT_TRUE(procura->waitForFinished(120000));
  const QString relato = QString::fromUtf8(procura->readAllStandardOutput() + procura->readAllStandardError());
  EXPECT_EQ(procura->exitCode(), 0) << relato.toStdString();
  EXPECT_TRUE(relato.contains(QStringLiteral("[  PASSED  ] 1 test"))) << relato.toStdString();

  escrever(raiz + QStringLiteral("/.fim"), "");
  ASSERT_TRUE(compartilha->waitForFinished(30000));
  saida += compartilha->readAllStandardOutput();
  EXPECT_EQ(compartilha->exitCode(), 0) << saida.toStdString();
  EXPECT_TRUE(saida.contains("[  PASSED  ] 1 test")) << saida.toStdString();
  // The code changed after the three wrong ones.
  EXPECT_GE(saida.count("CODIGO "), 2) << saida.toStdString();
  // Nothing outside the folder was touched.
  QFile segredo(fora + QStringLiteral("/segredo.txt"));
  ASSERT_TRUE(segredo.open(QIODevice::ReadOnly));
  EXPECT_EQ(segredo.readAll(), QByteArray("não saia daqui"));
}

} // namespace
