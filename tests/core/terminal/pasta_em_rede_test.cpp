// Folder sharing between own devices over the loopback: the server's fence,
// pairing and its pause, the wire's statuses and caps, the client's
// operations, and what a relay between the two devices sees and can do.

#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include "core/terminal/cerca_da_pasta.h"
#include "core/terminal/cliente_de_pasta.h"
#include "core/terminal/servidor_de_pasta.h"
#include "core/terminal/canal_da_pasta.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

void escrever(const QString &caminho, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray ler(const QString &caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

template <class F> bool ate(F pronto, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!pronto() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return pronto();
}

// The error a task ends with, or "" when it ended well.
template <class T> QString falhaDe(QCoro::Task<T> &&tarefa) {
  try {
    rodar(std::move(tarefa));
  } catch (const ErroDePasta &e) {
    return e.mensagem;
  } catch (const std::exception &e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}

const QString kCodigoErrado = QStringLiteral("Código errado. Confira o que está na tela do outro aparelho.");
const QString kFora = QStringLiteral("Esse caminho está fora da pasta compartilhada.");
const QString kNaoReconheceu =
    QStringLiteral("O outro aparelho não reconheceu esta ligação. Ele pode ter parado de compartilhar — peça o código de novo.");

} // namespace

TEST(CercaDaPasta, SoOQueFicaDentroDaRaiz) {
  struct Caso {
    const char *valor;
    bool windows;
    std::optional<const char *> esperado;
  };
  const Caso casos[] = {
      {"", false, "/r/p"},
      {"a/b", false, "/r/p/a/b"},
      {"/r/p/a", false, "/r/p/a"},
      {"a/../b", false, "/r/p/b"},
      {"a/./b/", false, "/r/p/a/b"},
      {"..", false, std::nullopt},
      {"a/../../x", false, std::nullopt},
      {"/r/p2", false, std::nullopt},
      {"/etc/passwd", false, std::nullopt},
      {"/r/p/../p2/x", false, std::nullopt},
      {"\\\\servidor\\pasta", false, std::nullopt},
      {"\\\\?\\C:\\Windows", false, std::nullopt},
      {"\\\\.\\PhysicalDrive0", false, std::nullopt},
      // The same root as Windows names it.
      {"A\\B.txt", true, "c:/r/p/a/b.txt"},
      {"C:\\R\\P\\x", true, "c:/r/p/x"},
      {"CON", true, std::nullopt},
      {"sub/nul.txt", true, std::nullopt},
      {"com1", true, std::nullopt},
      {"a.txt:segredo", true, std::nullopt},
      {"D:\\outro", true, std::nullopt},
      {"//servidor/pasta", true, std::nullopt},
  };
  for (const Caso &c : casos) {
    const QString raiz = c.windows ? QStringLiteral("c:/r/p") : QStringLiteral("/r/p");
    const std::optional<QString> r = cerca::permitido(raiz, QString::fromUtf8(c.valor), c.windows);
    if (c.esperado) EXPECT_EQ(r, std::optional<QString>(QString::fromUtf8(*c.esperado))) << c.valor;
    else EXPECT_EQ(r, std::nullopt) << c.valor;
  }
  EXPECT_EQ(cerca::permitido(QStringLiteral("/r/p"), QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false), std::nullopt);
}

// Both sides agree on a key only with the same code; anything that is not a
// point of the curve is refused; a seal opens each record once, in order.
TEST(CanalDaPasta, Spake2ESelo) {
  for (const auto &[codigoA, codigoB, iguais] : {std::tuple{"123456", "123456", true}, std::tuple{"123456", "123457", false}}) {
    canal::Spake2 a(true, QString::fromLatin1(codigoA)), b(false, QString::fromLatin1(codigoB));
    ASSERT_TRUE(a.receber(b.mensagem()));
    ASSERT_TRUE(b.receber(a.mensagem()));
    EXPECT_EQ(a.chave == b.chave, iguais) << codigoB;
    EXPECT_EQ(a.minhaConfirmacao == b.confirmacaoDoOutro, iguais) << codigoB;
    EXPECT_EQ(b.minhaConfirmacao == a.confirmacaoDoOutro, iguais) << codigoB;
  }
  canal::Spake2 a(true, QStringLiteral("123456"));
  QByteArray torto = a.mensagem();
  torto[40] = char(torto[40] ^ 1);
  for (const QByteArray &ruim : {QByteArray(), QByteArray(65, '\0'), torto, a.mensagem().left(33)}) EXPECT_FALSE(a.receber(ruim));

  const QByteArray chave(32, 'k');
  canal::Selo envio(chave), recebimento(chave);
  const QByteArray r1 = envio.selar("um", "h"), r2 = envio.selar("dois", "h");
  EXPECT_NE(envio.selar("um", "h"), r1);
  EXPECT_EQ(canal::Selo(chave).abrir(r2, "h"), std::nullopt);
  EXPECT_EQ(canal::Selo(chave).abrir(r1, "outro"), std::nullopt);
  EXPECT_EQ(recebimento.abrir(r1, "h"), std::optional<QByteArray>("um"));
  EXPECT_EQ(recebimento.abrir(r1, "h"), std::nullopt);
}

class PastaEmRede : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    raiz = temporaria(QStringLiteral("compartilhada"));
    fora = temporaria(QStringLiteral("fora"));
    QDir().mkpath(raiz);
    escrever(raiz + QStringLiteral("/leia.txt"), "olá");
    escrever(fora + QStringLiteral("/segredo.txt"), "não saia daqui");
    servidor.endereco = QHostAddress(QHostAddress::LocalHost);
    servidor.portaDaProcura = 0;
    servidor.nomeDoAparelho = [] { return QStringLiteral("mesa"); };
    servidor.agoraMs = [this] { return agora; };
    codigo = rodar(servidor.ligar(raiz));
  }
  void TearDown() override {
    rodar(servidor.desligar());
    ComPastas::TearDown();
  }
  std::shared_ptr<ClienteDePasta> parear(const QString &c) {
    return rodar(ClienteDePasta::parear(c, QStringLiteral("127.0.0.1"), servidor.porta())).cliente;
  }
  QString errado() const { return codigo == u"123456" ? QStringLiteral("654321") : QStringLiteral("123456"); }

  // A channel of our own: what the server answers (the status line and
  // head) to bytes written as they are; a refused channel gives its status.
  int trocar(const QByteArray &pedido, CanalDaPasta::Modo modo, const QString &segredo) {
    QObject dono;
    auto *s = new QTcpSocket(&dono);
    s->connectToHost(QHostAddress::LocalHost, quint16(servidor.porta()));
    if (!ate([&] { return s->state() == QAbstractSocket::ConnectedState; })) return 0;
    auto *c = new CanalDaPasta(s, modo, segredo, &dono);
    if (!ate([&] { return c->aberto() || c->acabou(); })) return 0;
    c->escrever(pedido);
    QByteArray r;
    ate([&] {
      r += c->ler(1 << 20);
      return r.contains("\r\n\r\n") || c->acabou();
    });
    if (r.isEmpty() && c->recusa()) return *c->recusa();
    return status(r);
  }
  int trocar(const QByteArray &pedido) { return trocar(pedido, CanalDaPasta::Modo::chave, chave); }
  static int status(const QByteArray &resposta) {
    const QList<QByteArray> partes = resposta.left(resposta.indexOf("\r\n")).split(' ');
    return partes.size() >= 2 ? partes[1].toInt() : 0;
  }

  QString chave;
  QString raiz, fora, codigo;
  qint64 agora = 1000;
  ServidorDePasta servidor;
};

TEST_F(PastaEmRede, CodigoErradoDepoisCertoEAsOperacoesDentroDaPasta) {
  EXPECT_EQ(falhaDe(ClienteDePasta::parear(errado(), QStringLiteral("127.0.0.1"), servidor.porta())), kCodigoErrado);
  agora += ServidorDePasta::pausaAposErros(1);
  const ResultadoDoPareamento r =
      rodar(ClienteDePasta::parear(QStringLiteral("  ") + codigo + u'\n', QStringLiteral("127.0.0.1"), servidor.porta()));
  EXPECT_EQ(r.aparelho, u"mesa");
  EXPECT_EQ(r.pasta, u"compartilhada");
  EXPECT_EQ(r.raiz, cerca::canonico(raiz));
  ClienteDePasta &c = *r.cliente;

  const Json ola = rodar(c.ola());
  EXPECT_EQ(json::str(ola, "aparelho"), u"mesa");
  EXPECT_EQ(rodar(c.lerBytes(QStringLiteral("leia.txt"))), QByteArray("olá"));
  rodar(c.gravarBytes(QStringLiteral("nova/pasta/nota.md"), "# nota"));
  EXPECT_EQ(ler(raiz + QStringLiteral("/nova/pasta/nota.md")), QByteArray("# nota"));
  rodar(c.criarPasta(QStringLiteral("docs")));
  rodar(c.criarArquivo(QStringLiteral("docs/vazio.txt")));
  EXPECT_EQ(falhaDe(c.criarArquivo(QStringLiteral("docs/vazio.txt"))), u"O outro aparelho respondeu 409.");
  rodar(c.mover(QStringLiteral("leia.txt"), QStringLiteral("docs/leia.txt")));
  EXPECT_TRUE(rodar(c.existe(QStringLiteral("docs/leia.txt"))));
  EXPECT_FALSE(rodar(c.existe(QStringLiteral("leia.txt"))));
  EXPECT_EQ(falhaDe(c.mover(QStringLiteral("docs"), QStringLiteral("docs/dentro"))), u"O outro aparelho respondeu 400.");
  EXPECT_EQ(falhaDe(c.mover(QString(), QStringLiteral("x"))), kFora);

  QStringList nomes;
  for (const ItemArquivo &i : rodar(c.listar(QStringLiteral("docs")))) nomes << i.nome + (i.pasta ? QStringLiteral("/") : QString());
  nomes.sort();
  EXPECT_EQ(nomes, (QStringList{QStringLiteral("leia.txt"), QStringLiteral("vazio.txt")}));
  rodar(c.remover(QStringLiteral("docs/vazio.txt")));
  rodar(c.remover(QStringLiteral("docs")));  // a folder stays
  EXPECT_FALSE(QFileInfo::exists(raiz + QStringLiteral("/docs/vazio.txt")));
  EXPECT_TRUE(QFileInfo(raiz + QStringLiteral("/docs")).isDir());

  escrever(raiz + QStringLiteral("/node_modules/x/achado.js"), "x");
  escrever(raiz + QStringLiteral("/src/achado.js"), "x");
  QStringList achados;
  for (const ItemArquivo &i : rodar(c.buscar(QString(), QStringLiteral("achado")))) achados << i.caminho;
  EXPECT_EQ(achados, QStringList{cerca::canonico(raiz + QStringLiteral("/src/achado.js"))});
  EXPECT_TRUE(rodar(c.buscar(QString(), QString())).isEmpty());

  // Out of the folder: refused, nothing touched.
  EXPECT_EQ(falhaDe(c.lerBytes(QStringLiteral("../fora/segredo.txt"))), kFora);
  EXPECT_EQ(falhaDe(c.lerBytes(fora + QStringLiteral("/segredo.txt"))), kFora);
  EXPECT_EQ(falhaDe(c.gravarBytes(QStringLiteral("../fora/segredo.txt"), "trocado")), kFora);
  EXPECT_EQ(falhaDe(c.remover(QStringLiteral("/etc/hostname"))), kFora);
  EXPECT_EQ(falhaDe(c.lerBytes(QStringLiteral("docs"))), u"Não achei esse arquivo no outro aparelho.");
  EXPECT_EQ(ler(fora + QStringLiteral("/segredo.txt")), QByteArray("não saia daqui"));
}

// The shared folder's Git data is never changed from the other device: no
// write, creation, move or removal reaches it, whatever the spelling, but
// it still reads.
TEST_F(PastaEmRede, OGitDaPastaNaoSeMudaDeOutroAparelho) {
  escrever(raiz + QStringLiteral("/.git/config"), "[core]");
  escrever(raiz + QStringLiteral("/.git/hooks/leia-me"), "x");
  escrever(raiz + QStringLiteral("/sub/.Git/HEAD"), "ref");
  ASSERT_TRUE(QFile::link(raiz + QStringLiteral("/.git"), raiz + QStringLiteral("/atalho")));
  ASSERT_TRUE(QFile::link(QStringLiteral(".git/config"), raiz + QStringLiteral("/config-do-git")));
  const std::shared_ptr<ClienteDePasta> cliente = parear(codigo);
  ClienteDePasta &c = *cliente;
  const QString caminhos[] = {
      QStringLiteral(".git/config"),          QStringLiteral(".GIT/hooks/pre-commit"), QStringLiteral("sub/../.git/x"),
      QStringLiteral("sub/.git/HEAD"),        QStringLiteral("atalho/hooks/pre-commit"), QStringLiteral("config-do-git"),
      QStringLiteral("a\\.git\\config"),     QStringLiteral(".git./config"),           QStringLiteral(".git"),
      raiz + QStringLiteral("/.git/novo"),
  };
  for (const QString &p : caminhos) {
    EXPECT_EQ(falhaDe(c.gravarBytes(p, "trocado")), kFora) << p.toStdString();
    EXPECT_EQ(falhaDe(c.criarArquivo(p + QStringLiteral("/novo"))), kFora) << p.toStdString();
    EXPECT_EQ(falhaDe(c.criarPasta(p + QStringLiteral("/nova"))), kFora) << p.toStdString();
    EXPECT_EQ(falhaDe(c.remover(p)), kFora) << p.toStdString();
    EXPECT_EQ(falhaDe(c.mover(p, QStringLiteral("levado"))), kFora) << p.toStdString();
    EXPECT_EQ(falhaDe(c.mover(QStringLiteral("leia.txt"), p + QStringLiteral("/trazido"))), kFora) << p.toStdString();
  }
  EXPECT_EQ(falhaDe(c.criarPasta(QStringLiteral("sub/.git/hooks"))), kFora);
  EXPECT_EQ(ler(raiz + QStringLiteral("/.git/config")), QByteArray("[core]"));
  EXPECT_EQ(ler(raiz + QStringLiteral("/sub/.Git/HEAD")), QByteArray("ref"));
  EXPECT_EQ(QDir(raiz + QStringLiteral("/.git/hooks")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList{QStringLiteral("leia-me")});
  EXPECT_EQ(QDir(raiz).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System),
            (QStringList{QStringLiteral(".git"), QStringLiteral("atalho"), QStringLiteral("config-do-git"),
                         QStringLiteral("leia.txt"), QStringLiteral("sub")}));
  // It reads, and names that only look alike are written.
  EXPECT_EQ(rodar(c.lerBytes(QStringLiteral(".git/config"))), QByteArray("[core]"));
  rodar(c.gravarBytes(QStringLiteral(".github/ci.yml"), "x"));
  rodar(c.gravarBytes(QStringLiteral("x.git/y"), "x"));
  rodar(c.gravarBytes(QStringLiteral("sub/git"), "x"));
  EXPECT_TRUE(QFileInfo::exists(raiz + QStringLiteral("/.github/ci.yml")));
}

TEST(CercaDaPasta, SegmentoDoGitEmQualquerGrafia) {
  struct Caso {
    const char *caminho;
    bool windows;
    bool noGit;
  };
  const Caso casos[] = {
      {"/r/p/.git", false, true},      {"/r/p/a/.GiT/b", false, true}, {"/r/p/a\\.git\\b", false, true},
      {"/r/p/.git. /x", false, true},  {"/r/p/.gitignore", false, false}, {"/r/p/git", false, false},
      {"/r/p/git~1/x", false, false},  {"c:/r/p/git~1/x", true, true},  {"/r/.git/p", false, false},
  };
  for (const Caso &c : casos) {
    const QString raiz = c.windows ? QStringLiteral("c:/r/p") : QStringLiteral("/r/p");
    EXPECT_EQ(cerca::noGit(raiz, QString::fromUtf8(c.caminho), c.windows), c.noGit) << c.caminho;
  }
}

// A link inside the folder never opens the rest of this computer: not to
// read, write, create, list, move or remove; links are not listed as
// folders nor searched.
// A file of many megabytes goes and comes back whole, past the socket's
// write-ahead and the reader's chunks.
TEST_F(PastaEmRede, ArquivoGrandeVaiEVoltaInteiro) {
  const std::shared_ptr<ClienteDePasta> cliente = parear(codigo);
  QByteArray grande(16 * 1024 * 1024, '\0');
  for (qsizetype i = 0; i < grande.size(); ++i) grande[i] = char((i * 131) ^ (i >> 12));
  rodar(cliente->gravarBytes(QStringLiteral("grande.bin"), grande));
  EXPECT_EQ(ler(raiz + QStringLiteral("/grande.bin")) == grande, true);
  EXPECT_EQ(rodar(cliente->lerBytes(QStringLiteral("grande.bin"))) == grande, true);
}

TEST_F(PastaEmRede, LinkQueApontaParaForaERecusado) {
  ASSERT_TRUE(QFile::link(fora, raiz + QStringLiteral("/atalho")));
  ASSERT_TRUE(QFile::link(fora + QStringLiteral("/segredo.txt"), raiz + QStringLiteral("/segredo.txt")));
  ASSERT_TRUE(QFile::link(raiz + QStringLiteral("/leia.txt"), raiz + QStringLiteral("/mesmo.txt")));
  // A dangling link: writing through it would create the file outside.
  ASSERT_TRUE(QFile::link(fora + QStringLiteral("/ainda-nao.txt"), raiz + QStringLiteral("/pendente.txt")));
  const std::shared_ptr<ClienteDePasta> cliente = parear(codigo);
  ClienteDePasta &c = *cliente;
  EXPECT_EQ(falhaDe(c.lerBytes(QStringLiteral("segredo.txt"))), kFora);
  EXPECT_EQ(falhaDe(c.lerBytes(QStringLiteral("atalho/segredo.txt"))), kFora);
  EXPECT_EQ(falhaDe(c.gravarBytes(QStringLiteral("segredo.txt"), "trocado")), kFora);
  EXPECT_EQ(falhaDe(c.gravarBytes(QStringLiteral("atalho/novo.txt"), "x")), kFora);
  EXPECT_EQ(falhaDe(c.gravarBytes(QStringLiteral("pendente.txt"), "x")), kFora);
  EXPECT_EQ(falhaDe(c.criarPasta(QStringLiteral("atalho/nova"))), kFora);
  EXPECT_EQ(falhaDe(c.listar(QStringLiteral("atalho"))), kFora);
  EXPECT_EQ(falhaDe(c.mover(QStringLiteral("atalho/segredo.txt"), QStringLiteral("roubado.txt"))), kFora);
  EXPECT_EQ(falhaDe(c.remover(QStringLiteral("atalho/segredo.txt"))), kFora);
  EXPECT_EQ(ler(fora + QStringLiteral("/segredo.txt")), QByteArray("não saia daqui"));
  EXPECT_FALSE(QFileInfo::exists(fora + QStringLiteral("/novo.txt")));
  EXPECT_FALSE(QFileInfo::exists(fora + QStringLiteral("/ainda-nao.txt")));
  EXPECT_FALSE(QFileInfo::exists(fora + QStringLiteral("/nova")));
  // A link that stays inside still reads.
  EXPECT_EQ(rodar(c.lerBytes(QStringLiteral("mesmo.txt"))), QByteArray("olá"));
  for (const ItemArquivo &i : rodar(c.listar(QString()))) {
    if (i.nome == u"atalho") {
      EXPECT_FALSE(i.pasta);
    }
  }
  EXPECT_TRUE(rodar(c.buscar(QString(), QStringLiteral("segredo"))).isEmpty());
}

// After a wrong code, codes are refused unseen for a pause that doubles (1 s
// up to 60 s); the right one after the pause pairs. The third wrong code
// makes a new code and key: a device paired before is cut off.
TEST_F(PastaEmRede, PausaDepoisDeCodigoErradoETresErrosCortamOPareado) {
  EXPECT_EQ(ServidorDePasta::pausaAposErros(1), 1000);
  EXPECT_EQ(ServidorDePasta::pausaAposErros(2), 2000);
  EXPECT_EQ(ServidorDePasta::pausaAposErros(6), 32000);
  EXPECT_EQ(ServidorDePasta::pausaAposErros(7), 60000);
  EXPECT_EQ(ServidorDePasta::pausaAposErros(40), 60000);

  std::shared_ptr<ClienteDePasta> antes = parear(codigo);
  int mudancas = servidor.mudancas();
  EXPECT_EQ(falhaDe(ClienteDePasta::parear(errado(), QStringLiteral("127.0.0.1"), servidor.porta())), kCodigoErrado);
  // Within the pause even the right code is refused, and does not count.
  EXPECT_EQ(falhaDe(ClienteDePasta::parear(codigo, QStringLiteral("127.0.0.1"), servidor.porta())), kCodigoErrado);
  agora += 1000;
  EXPECT_EQ(falhaDe(ClienteDePasta::parear(errado(), QStringLiteral("127.0.0.1"), servidor.porta())), kCodigoErrado);
  agora += 1999;
  EXPECT_EQ(falhaDe(ClienteDePasta::parear(codigo, QStringLiteral("127.0.0.1"), servidor.porta())), kCodigoErrado);
  agora += 1;
  EXPECT_EQ(servidor.mudancas(), mudancas);
  EXPECT_EQ(falhaDe(ClienteDePasta::parear(errado(), QStringLiteral("127.0.0.1"), servidor.porta())), kCodigoErrado);
  EXPECT_EQ(servidor.mudancas(), mudancas + 1);
  EXPECT_NE(servidor.codigo(), codigo);
  EXPECT_EQ(falhaDe(antes->ola()), kNaoReconheceu);
  // The pause went on growing with the new code: 4 s now.
  agora += 3999;
  EXPECT_EQ(falhaDe(ClienteDePasta::parear(servidor.codigo(), QStringLiteral("127.0.0.1"), servidor.porta())), kCodigoErrado);
  agora += 1;
  std::shared_ptr<ClienteDePasta> depois = parear(servidor.codigo());
  EXPECT_EQ(rodar(depois->lerBytes(QStringLiteral("leia.txt"))), QByteArray("olá"));
}

TEST_F(PastaEmRede, PedidosRuinsRecebemOStatusDaRegraSemLerOCorpo) {
  chave = parear(codigo)->chave();
  const QByteArray k = chave.toUtf8();
  auto pedido = [](const QByteArray &linha, const QByteArray &cabecalhos, const QByteArray &corpo = {}) -> QByteArray {
    return linha + " HTTP/1.1\r\nHost: x\r\n" + cabecalhos + "\r\n" + corpo;
  };
  struct Caso {
    const char *nome;
    QByteArray bytes;
    int esperado;
  };
  const Caso casos[] = {
      {"sem chave", pedido("GET /ola", ""), 401},
      {"Bearer vazio", pedido("GET /ola", "Authorization: Bearer \r\n"), 401},
      {"outro esquema", pedido("GET /ola", "Authorization: Basic " + k + "\r\n"), 401},
      // Its last character changed (a key may end in "x" itself).
      {"chave errada", pedido("GET /ola", "Authorization: Bearer " + k.chopped(1) + (k.endsWith('x') ? "y" : "x") + "\r\n"), 401},
      {"caminho desconhecido", pedido("GET /etc", "Authorization: Bearer " + k + "\r\n"), 404},
      {"fora da pasta", pedido("GET /ler?c=%2Fetc%2Fpasswd", "Authorization: Bearer " + k + "\r\n"), 403},
      {"NUL no caminho", pedido("GET /ler?c=a%00b", "Authorization: Bearer " + k + "\r\n"), 403},
      {"UNC", pedido("GET /ler?c=%5C%5Cservidor%5Cx", "Authorization: Bearer " + k + "\r\n"), 403},
      // Caps: the head decides before any of the body is read.
      {"pareamento grande", pedido("POST /parear", "Content-Length: 10485760\r\n"), 400},
      {"gravação grande",
       pedido("POST /gravar?c=x.bin", "Authorization: Bearer " + k + "\r\nContent-Length: " +
                                          QByteArray::number(ServidorDePasta::kTetoDoArquivo + 1) + "\r\n"),
       413},
      {"gravação sem chave, grande", pedido("POST /gravar?c=x.bin", "Content-Length: 99999999999\r\n"), 401},
      {"corpo em pedaços", pedido("POST /gravar?c=x.bin", "Authorization: Bearer " + k + "\r\nTransfer-Encoding: chunked\r\n"),
       411},
      {"cabeça sem fim", "GET /ola HTTP/1.1\r\nX: " + QByteArray(20000, 'a') + "\r\n\r\n", 431},
      {"linha torta", "QUALQUER COISA\r\n\r\n", 400},
  };
  for (const Caso &c : casos) EXPECT_EQ(trocar(c.bytes), c.esperado) << c.nome;
  EXPECT_FALSE(QFileInfo::exists(raiz + QStringLiteral("/x.bin")));

  // The channel itself: another key, or a code over a channel opened with
  // the key, is refused; a wrong code is a wrong try.
  const QString outra = chave.chopped(1) + (chave.endsWith(u'x') ? u'y' : u'x');
  EXPECT_EQ(trocar(pedido("GET /ola", "Authorization: Bearer " + outra.toUtf8() + "\r\n"), CanalDaPasta::Modo::chave, outra), 401);
  EXPECT_EQ(trocar(pedido("POST /parear", "Content-Length: 2\r\n", "{}")), 403);
  EXPECT_EQ(trocar(pedido("POST /parear", "Content-Length: 2\r\n", "{}"), CanalDaPasta::Modo::codigo, errado()), 403);
  agora += 60000;
  EXPECT_EQ(trocar(pedido("POST /parear", "Content-Length: 2\r\n", "{}"), CanalDaPasta::Modo::codigo, codigo), 200);
  // Bytes that are no channel get nothing back.
  QTcpSocket cru;
  cru.connectToHost(QHostAddress::LocalHost, quint16(servidor.porta()));
  cru.write("GET /ola HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + k + "\r\n\r\n");
  EXPECT_TRUE(ate([&] { return cru.state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_EQ(cru.readAll(), QByteArray());
  // The server goes on serving.
  EXPECT_EQ(rodar(parear(servidor.codigo())->lerBytes(QStringLiteral("leia.txt"))), QByteArray("olá"));
}

// Connections are few per address and in all: past either cap a new one is
// closed as it comes; one that does not authenticate in time is dropped,
// one that did stays.
TEST_F(PastaEmRede, ConexoesTemTetoEPrazoParaAutenticar) {
  const int porEndereco = ServidorHttpDaPasta::tetoPorEndereco, total = ServidorHttpDaPasta::tetoDeConexoes,
            prazo = ServidorHttpDaPasta::prazoDaAutenticacaoMs;
  struct Caso {
    int porEndereco, total;
  };
  for (const Caso caso : {Caso{3, 64}, Caso{64, 3}}) {
    ServidorHttpDaPasta::tetoPorEndereco = caso.porEndereco;
    ServidorHttpDaPasta::tetoDeConexoes = caso.total;
    ServidorHttpDaPasta::prazoDaAutenticacaoMs = 600000;
    codigo = rodar(servidor.ligar(raiz));
    std::vector<std::unique_ptr<QTcpSocket>> abertas;
    for (int i = 0; i < 4; ++i) {
      abertas.push_back(std::make_unique<QTcpSocket>());
      abertas.back()->connectToHost(QHostAddress::LocalHost, quint16(servidor.porta()));
    }
    EXPECT_TRUE(ate([&] { return abertas[3]->state() == QAbstractSocket::UnconnectedState; })) << caso.porEndereco;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(abertas[i]->state(), QAbstractSocket::ConnectedState) << i;
  }
  ServidorHttpDaPasta::tetoPorEndereco = porEndereco;
  ServidorHttpDaPasta::tetoDeConexoes = total;

  ServidorHttpDaPasta::prazoDaAutenticacaoMs = 300;
  codigo = rodar(servidor.ligar(raiz));
  chave = parear(codigo)->chave();
  QTcpSocket calada;
  calada.connectToHost(QHostAddress::LocalHost, quint16(servidor.porta()));
  auto *s = new QTcpSocket;
  s->connectToHost(QHostAddress::LocalHost, quint16(servidor.porta()));
  ASSERT_TRUE(ate([&] { return s->state() == QAbstractSocket::ConnectedState; }));
  CanalDaPasta comChave(s, CanalDaPasta::Modo::chave, chave);
  const QByteArray ola = "GET /ola HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + chave.toUtf8() + "\r\n\r\n";
  auto pedir = [&] {
    ate([&] { return comChave.aberto() || comChave.acabou(); });
    comChave.escrever(ola);
    QByteArray r;
    ate([&] {
      r += comChave.ler(1 << 20);
      return r.contains("}") || comChave.acabou();
    });
    return status(r);
  };
  EXPECT_EQ(pedir(), 200);
  // The silent one trickles a byte now and then: still dropped in time.
  calada.write("G");
  EXPECT_TRUE(ate([&] { return calada.state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_FALSE(comChave.acabou());
  EXPECT_EQ(pedir(), 200);
  ServidorHttpDaPasta::prazoDaAutenticacaoMs = prazo;
}

// A body's announced size reserves nothing: connections that announce the
// largest file hold what has arrived, not what was announced.
TEST_F(PastaEmRede, TamanhoAnunciadoNaoReservaMemoria) {
#ifndef __linux__
  GTEST_SKIP() << "mede a memória por /proc";
#endif
  const auto memoria = [] {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return qint64(-1);
    for (const QByteArray &l : f.readAll().split('\n'))
      if (l.startsWith("VmSize:")) return l.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    return qint64(-1);
  };
  chave = parear(codigo)->chave();
  const qint64 antes = memoria();
  std::vector<std::unique_ptr<CanalDaPasta>> abertas;
  for (int i = 0; i < 3; ++i) {
    auto *s = new QTcpSocket;
    s->connectToHost(QHostAddress::LocalHost, quint16(servidor.porta()));
    ASSERT_TRUE(ate([&] { return s->state() == QAbstractSocket::ConnectedState; }));
    auto c = std::make_unique<CanalDaPasta>(s, CanalDaPasta::Modo::chave, chave);
    ASSERT_TRUE(ate([&] { return c->aberto(); }));
    c->escrever("POST /gravar?c=x.bin HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + chave.toUtf8() + "\r\nContent-Length: " +
                QByteArray::number(ServidorDePasta::kTetoDoArquivo) + "\r\nExpect: 100-continue\r\n\r\nabc");
    QByteArray r;
    // "100 Continue" comes once the head has been taken in.
    ASSERT_TRUE(ate([&] {
      r += c->ler(1 << 20);
      return r.contains("100 Continue");
    }));
    abertas.push_back(std::move(c));
  }
  EXPECT_LT(memoria() - antes, ServidorDePasta::kTetoDoArquivo / 2);
}

// An expression that backtracks without end is given up, not run forever.
TEST_F(PastaEmRede, ExpressaoCatastroficaTemOrcamento) {
  escrever(raiz + QStringLiteral("/") + QString(40, u'a') + QStringLiteral("!"), "x");
  const std::shared_ptr<ClienteDePasta> cliente = parear(codigo);
  ClienteDePasta &c = *cliente;
  QElapsedTimer t;
  t.start();
  const QList<ItemArquivo> r = rodar(c.buscar(QString(), QStringLiteral("^(a+)+$")));
  EXPECT_TRUE(r.isEmpty());
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_EQ(falhaDe(c.buscar(QString(), QStringLiteral("(sem fim"))), QString());
}

TEST_F(PastaEmRede, DezMilEntradasListadas) {
  const QString grande = raiz + QStringLiteral("/grande");
  QDir().mkpath(grande);
  // Files: removing ten thousand folders takes this disk half a minute.
  for (int i = 0; i < 10000; ++i) escrever(grande + QStringLiteral("/a") + QString::number(i), QByteArray());
  const std::shared_ptr<ClienteDePasta> cliente = parear(codigo);
  ClienteDePasta &c = *cliente;
  const QList<ItemArquivo> l = rodar(c.listar(QStringLiteral("grande")));
  ASSERT_EQ(l.size(), 10000);
  EXPECT_TRUE(std::none_of(l.begin(), l.end(), [](const ItemArquivo &i) { return i.pasta; }));
}

// A relay between the two devices: records what crosses it and may hold,
// repeat or change the frames the client sends.
class Relevo : public QObject {
public:
  explicit Relevo(quint16 destino) : _destino(destino) {
    _tcp.listen(QHostAddress::LocalHost, 0);
    connect(&_tcp, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *a = _tcp.nextPendingConnection()) _ligar(a);
    });
  }
  quint16 porta() const { return _tcp.serverPort(); }
  // From the client's frames in order, what goes on; none: the bytes as
  // they came.
  std::function<QList<QByteArray>(int indice, const QByteArray &quadro)> naIda;
  QByteArray ida, volta;
  // What each connection's client sent, as it sent it.
  QList<QByteArray> idas;

private:
  void _ligar(QTcpSocket *a) {
    a->setParent(this);
    auto *b = new QTcpSocket(this);
    b->connectToHost(QHostAddress::LocalHost, _destino);
    const int n = int(idas.size());
    idas << QByteArray();
    auto pendente = std::make_shared<QByteArray>();
    auto indice = std::make_shared<int>(0);
    connect(a, &QTcpSocket::readyRead, this, [=, this] {
      const QByteArray d = a->readAll();
      ida += d;
      idas[n] += d;
      if (!naIda) {
        b->write(d);
        return;
      }
      *pendente += d;
      while (pendente->size() >= 4) {
        const qsizetype t = 4 + qsizetype(qFromBigEndian<quint32>(pendente->constData()));
        if (pendente->size() < t) break;
        const QByteArray q = pendente->left(t);
        pendente->remove(0, t);
        for (const QByteArray &x : naIda((*indice)++, q)) b->write(x);
      }
    });
    connect(b, &QTcpSocket::readyRead, this, [=, this] {
      const QByteArray d = b->readAll();
      volta += d;
      a->write(d);
    });
    connect(a, &QTcpSocket::disconnected, b, &QTcpSocket::disconnectFromHost);
    connect(b, &QTcpSocket::disconnected, a, &QTcpSocket::disconnectFromHost);
  }
  QTcpServer _tcp;
  quint16 _destino;
};

// What crosses the network tells nothing: neither the code, the key, the
// files, the names nor the requests; a record held back, repeated or
// changed on the way ends its connection before anything is written, and
// a whole connection played again changes nothing.
TEST_F(PastaEmRede, NadaPassaEmClaroNemSeRepeteNoCaminho) {
  const QByteArray conteudo = "so-os-dois-aparelhos-leem-isto-" + QByteArray(40000, 'z');
  escrever(raiz + QStringLiteral("/segredo.txt"), conteudo);
  Relevo relevo(quint16(servidor.porta()));
  const ResultadoDoPareamento r = rodar(ClienteDePasta::parear(codigo, QStringLiteral("127.0.0.1"), relevo.porta()));
  ClienteDePasta &c = *r.cliente;
  EXPECT_EQ(r.aparelho, u"mesa");
  EXPECT_EQ(rodar(c.lerBytes(QStringLiteral("segredo.txt"))), conteudo);
  rodar(c.gravarBytes(QStringLiteral("copia.txt"), conteudo));
  const QByteArray gravacao = relevo.idas.last();
  EXPECT_EQ(ler(raiz + QStringLiteral("/copia.txt")), conteudo);
  const QByteArray fio = relevo.ida + relevo.volta;
  ASSERT_GT(fio.size(), 2 * conteudo.size());
  for (const QByteArray &claro : {c.chave().toUtf8(), codigo.toUtf8(), conteudo.left(31), QByteArray("zzzzzzzz"),
                                  QByteArray("HTTP/1.1"), QByteArray("segredo"), QByteArray("compartilhada"), QByteArray("mesa")})
    EXPECT_FALSE(fio.contains(claro)) << claro.left(40).toStdString();

  // The frames of a write: 0 opens, 1 is the head, 2 to 4 the body.
  struct Caso {
    const char *nome;
    std::function<QList<QByteArray>(int, const QByteArray &)> mexer;
  };
  QByteArray guardado;
  const Caso casos[] = {
      {"fora de ordem",
       [&](int i, const QByteArray &q) -> QList<QByteArray> {
         if (i == 2) {
           guardado = q;
           return {};
         }
         return i == 3 ? QList<QByteArray>{q, guardado} : QList<QByteArray>{q};
       }},
      {"repetido", [](int i, const QByteArray &q) { return i == 2 ? QList<QByteArray>{q, q} : QList<QByteArray>{q}; }},
      {"mudado",
       [](int i, QByteArray q) {
         if (i == 2) q[q.size() - 3] = char(q[q.size() - 3] ^ 1);
         return QList<QByteArray>{q};
       }},
      {"cabeça mudada",
       [](int i, QByteArray q) {
         if (i == 1) q[8] = char(q[8] ^ 1);
         return QList<QByteArray>{q};
       }},
  };
  for (const Caso &caso : casos) {
    relevo.naIda = caso.mexer;
    EXPECT_NE(falhaDe(c.gravarBytes(QStringLiteral("mexido.txt"), conteudo)), QString()) << caso.nome;
    EXPECT_FALSE(QFileInfo::exists(raiz + QStringLiteral("/mexido.txt"))) << caso.nome;
  }
  relevo.naIda = nullptr;

  // The write played again on a connection of its own.
  QFile::remove(raiz + QStringLiteral("/copia.txt"));
  ASSERT_GT(gravacao.size(), conteudo.size());
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, quint16(servidor.porta()));
  s.write(gravacao);
  EXPECT_TRUE(ate([&] { return s.state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_FALSE(QFileInfo::exists(raiz + QStringLiteral("/copia.txt")));
  // The client goes on as before.
  EXPECT_EQ(rodar(c.lerBytes(QStringLiteral("segredo.txt"))), conteudo);
}

// The search responder answers the probe alone, and only while sharing.
TEST_F(PastaEmRede, ProcuraRespondeSoASondagem) {
  rodar(servidor.desligar());
  QUdpSocket livre;
  livre.bind(QHostAddress::LocalHost, 0);
  const quint16 portaDaProcura = livre.localPort();
  livre.close();
  servidor.portaDaProcura = portaDaProcura;
  codigo = rodar(servidor.ligar(raiz));

  QUdpSocket s;
  ASSERT_TRUE(s.bind(QHostAddress::LocalHost, 0));
  const QHostAddress lo(QHostAddress::LocalHost);
  s.writeDatagram(QByteArray(65000, 'x'), lo, portaDaProcura);
  s.writeDatagram("\xff\xfe\x00garbage", lo, portaDaProcura);
  s.writeDatagram("VEXORA-PASTA-PROCURA/2", lo, portaDaProcura);
  // The probe and then a long run of padding is not a probe.
  s.writeDatagram("VEXORA-PASTA-PROCURA/1" + QByteArray(1000, ' '), lo, portaDaProcura);
  s.writeDatagram("  VEXORA-PASTA-PROCURA/1\r\n", lo, portaDaProcura);
  ASSERT_TRUE(ate([&] { return s.hasPendingDatagrams(); }));
  const QNetworkDatagram d = s.receiveDatagram();
  // Only where to pair: no computer's name, no folder.
  EXPECT_EQ(json::ler(QString::fromUtf8(d.data())).value_or(Json()), Json({{"porta", servidor.porta()}}));
  // A last probe marks the end: its answer is the next datagram.
  s.writeDatagram(ServidorDePasta::kSondagem, lo, portaDaProcura);
  ASSERT_TRUE(ate([&] { return s.hasPendingDatagrams(); }));
  s.receiveDatagram();
  EXPECT_FALSE(s.hasPendingDatagrams());

  // The client's search finds it, by name.
  OpcoesDaProcura o;
  o.porta = portaDaProcura;
  o.espera = std::chrono::milliseconds(500);
  o.enderecos = QStringList{QStringLiteral("127.0.0.1")};
  const QList<AparelhoNaRede> achados = rodar(ClienteDePasta::procurar(o));
  ASSERT_EQ(achados.size(), 1);
  EXPECT_EQ(achados[0].aparelho, u"?");
  EXPECT_EQ(achados[0].porta, servidor.porta());

  rodar(servidor.desligar());
  EXPECT_TRUE(rodar(ClienteDePasta::procurar(o)).isEmpty());
}

// Sharing again gives a new code and key: the device paired before is out.
TEST_F(PastaEmRede, CompartilharDeNovoTrocaCodigoEChave) {
  std::shared_ptr<ClienteDePasta> antes = parear(codigo);
  const QString novo = rodar(servidor.ligar(raiz));
  EXPECT_NE(novo, codigo);
  EXPECT_NE(falhaDe(antes->ola()), QString());
  EXPECT_EQ(falhaDe(servidor.ligar(temporaria(QStringLiteral("nao-existe")))), u"Essa pasta não existe mais aqui.");
  EXPECT_EQ(servidor.porta(), 0);
}
