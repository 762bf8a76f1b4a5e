#include "core/terminal/captura_local.h"

#include "core/terminal/porta_da_captura.h"
#include "llm/cerca_de_pagina.h"

#include "par_do_navegador.h"
#include "support/pastas_de_teste.h"
#include "support/png_de_teste.h"
#include "support/rodar.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

const auto semCerca = [](QString) { return true; };

// An executable shell script in the folder.
QString roteiro(const QTemporaryDir &d, const QString &nome, const QByteArray &corpo) {
  const QString c = d.filePath(nome);
  QFile f(c);
  f.open(QIODevice::WriteOnly);
  f.write("#!/bin/sh\n" + corpo);
  f.close();
  f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
  return c;
}

void gravar(const QString &caminho, const QByteArray &corpo) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(corpo);
}

// Names answered by the test: one public, one of the local network, one of
// this computer.
class NomesDoTeste {
public:
  NomesDoTeste() : _antes(CercaDePagina::resolvedor()) {
    CercaDePagina::resolvedor() = [](QString host) -> QCoro::Task<QList<QHostAddress>> {
      if (host == u"casa.exemplo.com") co_return QList<QHostAddress>{QHostAddress(QStringLiteral("192.168.0.7"))};
      if (host == u"volta.exemplo.com") co_return QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.1"))};
      co_return QList<QHostAddress>{};
    };
  }
  ~NomesDoTeste() { CercaDePagina::resolvedor() = _antes; }

private:
  CercaDePagina::Resolvedor _antes;
};

} // namespace

// The capture's proxy, asked directly: the folder's files under its own
// name and nothing beside them, the loopback relayed, the local network
// and names leading to this computer refused before any connection.
TEST(PortaDaCaptura, PastaDoProjetoELoopbackSoEles) {
  QTemporaryDir d;
  ASSERT_TRUE(d.isValid());
  const QString projeto = d.filePath(QStringLiteral("projeto")), fora = d.filePath(QStringLiteral("fora"));
  gravar(projeto + QStringLiteral("/a b.html"), "<p>dentro</p>");
  gravar(fora + QStringLiteral("/segredo.txt"), "SEGREDO");
  ASSERT_TRUE(QFile::link(fora, projeto + QStringLiteral("/ligacao")));
  ASSERT_TRUE(QFile::link(fora + QStringLiteral("/segredo.txt"), projeto + QStringLiteral("/atalho.txt")));
  NomesDoTeste nomes;
  QTcpServer local;
  ASSERT_TRUE(local.listen(QHostAddress::LocalHost, 0));
  QByteArray pedidoLocal;
  QObject::connect(&local, &QTcpServer::newConnection, &local, [&] {
    QTcpSocket *s = local.nextPendingConnection();
    QObject::connect(s, &QTcpSocket::readyRead, s, [s, &pedidoLocal] {
      pedidoLocal += s->readAll();
      if (!pedidoLocal.contains("\r\n\r\n")) return;
      s->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nlocal");
      s->disconnectFromHost();
    });
  });

  PortaDaCaptura porta(projeto);
  ASSERT_TRUE(porta.iniciar());
  const QString pagina = porta.enderecoDe(projeto + QStringLiteral("/a b.html"));
  ASSERT_TRUE(pagina.startsWith(QStringLiteral("http://"))) << pagina.toStdString();
  EXPECT_TRUE(porta.enderecoDe(fora + QStringLiteral("/segredo.txt")).isEmpty());
  EXPECT_TRUE(porta.enderecoDe(projeto + QStringLiteral("/ligacao/segredo.txt")).isEmpty());
  const QByteArray raiz = QUrl(pagina).adjusted(QUrl::RemovePath).toEncoded();
  const auto pedir = [&](const QByteArray &cabeca) -> QByteArray {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, porta.porta());
    s.write(cabeca + "\r\n");
    QByteArray r;
    esperarAte([&] {
      r += s.readAll();
      return s.state() == QAbstractSocket::UnconnectedState;
    });
    return r + s.readAll();
  };
  const QByteArray lida = pedir("GET " + QUrl(pagina).toEncoded() + " HTTP/1.1\r\n");
  EXPECT_TRUE(lida.startsWith("HTTP/1.1 200") && lida.endsWith("<p>dentro</p>")) << lida.toStdString();
  EXPECT_TRUE(lida.contains("Content-Type: text/html")) << lida.toStdString();
  for (const QByteArray &caminho : {QByteArray("/ligacao/segredo.txt"), QByteArray("/atalho.txt"),
                                    QByteArray("/../fora/segredo.txt"), QByteArray("/%2e%2e/fora/segredo.txt"),
                                    QByteArray("/ligacao/"), QByteArray("/nada")}) {
    const QByteArray r = pedir("GET " + raiz + caminho + " HTTP/1.1\r\n");
    EXPECT_TRUE(r.startsWith("HTTP/1.1 40")) << caminho.toStdString() << ": " << r.toStdString();
    EXPECT_FALSE(r.contains("SEGREDO")) << caminho.toStdString();
  }
  EXPECT_TRUE(pedir("CONNECT " + QUrl(raiz).host().toLatin1() + ":80 HTTP/1.1\r\n").startsWith("HTTP/1.1 403"));

  const QByteArray portaLocal = QByteArray::number(local.serverPort());
  const QByteArray relayed = pedir("GET http://127.0.0.1:" + portaLocal + "/x?y=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                   "Proxy-Connection: keep-alive\r\n");
  EXPECT_TRUE(relayed.startsWith("HTTP/1.1 200") && relayed.endsWith("local")) << relayed.toStdString();
  EXPECT_TRUE(pedidoLocal.startsWith("GET /x?y=1 HTTP/1.1\r\n")) << pedidoLocal.toStdString();
  EXPECT_FALSE(pedidoLocal.contains("Proxy-Connection"));
  pedidoLocal.clear();
  for (const QByteArray &cabeca : QList<QByteArray>{
           "CONNECT casa.exemplo.com:443 HTTP/1.1\r\n", "GET http://casa.exemplo.com:" + portaLocal + "/ HTTP/1.1\r\n",
        "GET http://volta.exemplo.com:" + portaLocal + "/ HTTP/1.1\r\n", "GET http://192.168.0.7/ HTTP/1.1\r\n",
        "CONNECT 10.0.0.1:443 HTTP/1.1\r\n", "GET http://sumido.exemplo.com/ HTTP/1.1\r\n",
        "GET ftp://127.0.0.1:" + portaLocal + "/ HTTP/1.1\r\n", "GET /direto HTTP/1.1\r\n"}) {
    const QByteArray r = pedir(cabeca);
    EXPECT_TRUE(r.startsWith("HTTP/1.1 40")) << cabeca.toStdString() << ": " << r.toStdString();
  }
  EXPECT_TRUE(pedidoLocal.isEmpty()) << pedidoLocal.toStdString();
  EXPECT_TRUE(porta.recusados().join(u'\n').contains(QStringLiteral("rede casa.exemplo.com:443")))
      << porta.recusados().join(u'\n').toStdString();
}

TEST(CercaDeCapturaLocal, EnderecosAceitosERecusadosComOsTextos) {
  const QString projeto = QStringLiteral("/home/ana/site");
  struct Caso {
    const char *endereco;
    std::optional<QString> pasta;
    std::optional<const char *> recusa;
  } casos[] = {
      {"http://localhost:5173/painel?x=1", std::nullopt, std::nullopt},
      {"https://127.0.0.1/", std::nullopt, std::nullopt},
      {"http://[::1]:8080/", std::nullopt, std::nullopt},
      {"http://0.0.0.0:3000", std::nullopt, std::nullopt},
      {"http://192.168.0.10:3000/", std::nullopt,
       "Só capturo páginas deste aparelho (localhost, 127.0.0.1, [::1] ou 0.0.0.0). Para um site da internet use ler_pagina."},
      {"localhost:3000", std::nullopt, "Só capturo http(s) local ou file:// do projeto. Este é \"localhost\"."},
      {"ftp://localhost/", std::nullopt, "Só capturo http(s) local ou file:// do projeto. Este é \"ftp\"."},
      {"https://ana:segredo@localhost/", std::nullopt, "Endereço com usuário/senha na URL não é aceito."},
      {"http://ana@127.0.0.1/", std::nullopt, "Endereço com usuário/senha na URL não é aceito."},
      {"sem esquema", std::nullopt, "Endereço inválido. Use algo como http://localhost:3000/"},
      {"file:///home/ana/site/index.html", projeto, std::nullopt},
      {"file://localhost/home/ana/site/a/b.html", projeto, std::nullopt},
      {"file:///home/ana/site/index.html", std::nullopt, "file:// só vale para arquivo dentro do projeto local aberto."},
      {"file:///home/ana/site/index.html", QStringLiteral("  "), "file:// só vale para arquivo dentro do projeto local aberto."},
      {"file://servidor/c/x.html", projeto, "Arquivo de outra máquina (file://servidor) não é aberto."},
      {"file:///home/ana/site/index.html?x=1", projeto, "Caminho de arquivo inválido."},
      {"file:///home/ana/site/index.html#topo", projeto, "Caminho de arquivo inválido."},
      {"file:///home/ana/site/../segredo.txt", projeto, "Esse arquivo está fora da pasta do projeto: /home/ana/segredo.txt"},
      {"file:///home/ana/site2/x.html", projeto, "Esse arquivo está fora da pasta do projeto: /home/ana/site2/x.html"},
  };
  for (const Caso &c : casos) {
    const auto r = CercaDeCapturaLocal::recusa(QString::fromUtf8(c.endereco), semCerca, c.pasta);
    if (c.recusa) EXPECT_EQ(r, QString::fromUtf8(*c.recusa)) << c.endereco;
    else EXPECT_FALSE(r) << c.endereco << " " << r.value_or(QString()).toStdString();
  }
  const auto foraDaCerca = CercaDeCapturaLocal::recusa(QStringLiteral("file:///home/ana/site/index.html"),
                                                       [](QString) { return false; }, projeto);
  EXPECT_EQ(foraDaCerca, QStringLiteral("Fora das pastas permitidas: /home/ana/site/index.html"));
}

TEST(CapturaLocal, CandidatosNaOrdemEArgumentos) {
  const QMap<QString, QString> ambiente = {{QStringLiteral("VEXORA_NAVEGADOR"), QStringLiteral(" C:\\b\\meu.exe ")},
                                           {QStringLiteral("LOCALAPPDATA"), QStringLiteral("C:\\Users\\ana\\AppData\\Local")},
                                           {QStringLiteral("Path"), QStringLiteral("C:\\bin;; C:\\outro\\")}};
  const QStringList w = CapturaLocal::candidatos(ambiente, true);
  ASSERT_EQ(w.size(), 1 + 12 + 8);
  EXPECT_EQ(w[0], QStringLiteral("C:\\b\\meu.exe"));
  EXPECT_EQ(w[1], QStringLiteral("C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"));
  EXPECT_EQ(w[2], QStringLiteral("C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe"));
  EXPECT_EQ(w[3], QStringLiteral("C:\\Users\\ana\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe"));
  EXPECT_EQ(w[4], QStringLiteral("C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe"));
  EXPECT_EQ(w[12], QStringLiteral("C:\\Users\\ana\\AppData\\Local\\Chromium\\Application\\chrome.exe"));
  EXPECT_EQ(w[13], QStringLiteral("C:\\bin\\chrome.exe"));
  EXPECT_EQ(w[16], QStringLiteral("C:\\bin\\chromium.exe"));
  EXPECT_EQ(w[17], QStringLiteral(" C:\\outro\\chrome.exe"));
  // Here, PATH (":"-separated) is searched for chromium right after the
  // chosen program.
  const QStringList aqui = CapturaLocal::candidatos({{QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin")}}, false);
  EXPECT_EQ(aqui.mid(0, 2), (QStringList{QStringLiteral("/usr/local/bin/chromium"), QStringLiteral("/usr/bin/chromium")}));

  const QStringList a = CapturaLocal::argumentos(QStringLiteral("/t/perfil"), QStringLiteral("/t/pagina.png"),
                                                 QStringLiteral("http://localhost:1/"), 1280, 800, 15000);
  EXPECT_EQ(a.join(' '), QStringLiteral("--headless=new --disable-gpu --hide-scrollbars --no-first-run "
                                        "--no-default-browser-check --disable-extensions --disable-sync "
                                        "--disable-background-networking --mute-audio --user-data-dir=/t/perfil "
                                        "--screenshot=/t/pagina.png --window-size=1280,800 "
                                        "--virtual-time-budget=15000 http://localhost:1/"));
  EXPECT_FALSE(CapturaLocal::argumentos({}, {}, {}, 1, 1, 0).join(' ').contains(QStringLiteral("budget")));
  EXPECT_EQ(CapturaLocal::limiteMs(15000), 45000);
  EXPECT_EQ(CapturaLocal::limiteMs(0), 30000);
  EXPECT_EQ(CapturaLocal::limiteMs(99999), 45000);
}

class CapturaReal : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(d.isValid());
    QFile pagina(d.filePath(QStringLiteral("index.html")));
    pagina.open(QIODevice::WriteOnly);
    pagina.write("<html><body style='background:#0a0'><h1>Vexora</h1></body></html>");
    pagina.close();
    servidor.setWorkingDirectory(d.path());
    servidor.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"),
                    QStringLiteral("--bind"), QStringLiteral("127.0.0.1")});
    QByteArray saida;
    ASSERT_TRUE(esperarAte([&] {
      saida += servidor.readAllStandardOutput();
      return saida.contains("port ");
    }));
    porta = QRegularExpression(QStringLiteral("port (\\d+)")).match(QString::fromUtf8(saida)).captured(1).toInt();
    // As root, Chromium starts only without its sandbox: the wrapper adds
    // that, so the program's own arguments stay as they are.
    chromium = ::geteuid() == 0 ? roteiro(d, QStringLiteral("chromium"), "exec /usr/bin/chromium --no-sandbox \"$@\"\n")
                                : QStringLiteral("/usr/bin/chromium");
  }
  void TearDown() override {
    servidor.kill();
    servidor.waitForFinished(5000);
    CapturaLocal::folgaMs = 30000;
  }
  QString endereco() const { return QStringLiteral("http://127.0.0.1:") + QString::number(porta) + QStringLiteral("/index.html"); }

  QTemporaryDir d;
  QProcess servidor;
  int porta = 0;
  QString chromium;
};

TEST_F(CapturaReal, UmPngDoTamanhoPedidoDeUmaPaginaLocal) {
  const CapturaDePagina c = rodar(CapturaLocal::capturar(chromium, endereco(), 800, 600, 0));
  ASSERT_TRUE(c.png) << c.erro.value_or(QString()).toStdString();
  EXPECT_FALSE(c.erro);
  const QImage i = QImage::fromData(*c.png, "PNG");
  EXPECT_EQ(i.size(), QSize(800, 600));
  EXPECT_EQ(QColor(i.pixel(790, 590)), QColor(0, 0xaa, 0));
  EXPECT_FALSE(c.semSandbox);
}

// A project page points its frames, pictures, style sheets, scripts and
// fetches outside the folder (by file: address, through a link, by "..")
// and at the local network: each would paint its square red. None does;
// what it points at inside the project and on this computer's loopback
// still loads (green).
TEST_F(CapturaReal, PaginaDoProjetoNaoLeNadaDeFora) {
  const QString projeto = d.filePath(QStringLiteral("projeto")), fora = d.filePath(QStringLiteral("fora"));
  const QByteArray f = QUrl::fromLocalFile(fora).toEncoded();
  gravar(fora + QStringLiteral("/vermelho.html"), "<body style='margin:0;background:#f00'>SEGREDO</body>");
  gravar(fora + QStringLiteral("/vermelho.png"), pngDe(Qt::red));
  gravar(fora + QStringLiteral("/vermelho.css"), ".css{background:#f00}");
  gravar(fora + QStringLiteral("/vermelho.js"), "document.getElementById('js').style.background='#f00';");
  gravar(fora + QStringLiteral("/segredo.txt"), "SEGREDO");
  gravar(projeto + QStringLiteral("/verde.html"), "<body style='margin:0;background:#0a0'></body>");
  gravar(d.filePath(QStringLiteral("verde.png")), pngDe(QColor(0, 0xaa, 0)));
  ASSERT_TRUE(QFile::link(fora, projeto + QStringLiteral("/ligacao")));
  NomesDoTeste nomes;
  const QByteArray q = "style='width:150px;height:150px;border:0;display:block'";
  const QByteArray pagina =
      "<html><head><link rel=stylesheet href='" + f + "/vermelho.css'></head>"
      "<body style='margin:0;background:#fff;display:flex;flex-wrap:wrap'>"
      "<iframe src='" + f + "/vermelho.html' " + q + "></iframe>"
      "<iframe src='ligacao/vermelho.html' " + q + "></iframe>"
      "<iframe src='../fora/vermelho.html' " + q + "></iframe>"
      "<img src='" + f + "/vermelho.png' " + q + ">"
      "<img src='ligacao/vermelho.png' " + q + ">"
      "<img src='http://casa.exemplo.com:" + QByteArray::number(porta) + "/verde.png' " + q + ">"
      "<div class=css " + q + "></div><div id=js " + q + "></div><div id=busca " + q + "></div>"
      "<iframe src='verde.html' " + q + "></iframe>"
      "<img src='http://127.0.0.1:" + QByteArray::number(porta) + "/verde.png' " + q + ">"
      "<script src='" + f + "/vermelho.js'></script>"
      "<script>fetch('" + f + "/segredo.txt').then(r => r.text()).then(t => {"
      "const b = document.getElementById('busca'); b.style.background = '#f00'; b.textContent = t; });"
      "fetch('ligacao/segredo.txt').then(r => { if (r.ok) document.getElementById('busca').style.background = '#f00'; });"
      "</script></body></html>";
  gravar(projeto + QStringLiteral("/index.html"), pagina);
  const CapturaDePagina c = rodar(CapturaLocal::capturar(
      chromium, QUrl::fromLocalFile(projeto + QStringLiteral("/index.html")).toString(), 800, 600, 2000, projeto));
  ASSERT_TRUE(c.png) << c.erro.value_or(QString()).toStdString();
  const QImage i = QImage::fromData(*c.png, "PNG").convertToFormat(QImage::Format_RGB32);
  int vermelhos = 0, verdes = 0;
  for (int y = 0; y < i.height(); ++y)
    for (int x = 0; x < i.width(); ++x) {
      const QColor p(i.pixel(x, y));
      if (p.red() > 200 && p.green() < 80 && p.blue() < 80) ++vermelhos;
      if (p.red() < 40 && p.green() > 140 && p.green() < 200 && p.blue() < 40) ++verdes;
    }
  EXPECT_EQ(vermelhos, 0) << c.recusados.join(u'\n').toStdString();
  EXPECT_GE(verdes, 2 * 150 * 150 * 9 / 10);
  const QString recusados = c.recusados.join(u'\n');
  EXPECT_TRUE(recusados.contains(QStringLiteral("rede casa.exemplo.com:"))) << recusados.toStdString();
  EXPECT_TRUE(recusados.contains(fora + QStringLiteral("/vermelho.html"))) << recusados.toStdString();
}

TEST_F(CapturaReal, NavegadorQueNaoGeraQueTravaOuNaoInicia) {
  const QString mudo = roteiro(d, QStringLiteral("mudo"), "for i in 1 2 3 4 5 6 7 8; do echo linha$i >&2; done\nexit 0\n");
  CapturaDePagina c = rodar(CapturaLocal::capturar(mudo, endereco(), 800, 600, 0));
  EXPECT_FALSE(c.png);
  EXPECT_EQ(c.erro, QStringLiteral("O navegador saiu com código 0 sem gerar o print.\nlinha3\nlinha4\nlinha5\nlinha6\nlinha7\nlinha8"));

  // A browser that hangs is killed at the limit and its folder goes.
  const QString rastro = d.filePath(QStringLiteral("perfil.txt"));
  const QString preso = roteiro(d, QStringLiteral("preso"),
                                "for a in \"$@\"; do case \"$a\" in --user-data-dir=*) echo \"${a#--user-data-dir=}\" > " +
                                    rastro.toUtf8() + ";; esac; done\nexec sleep 60\n");
  CapturaLocal::folgaMs = 1000;
  c = rodar(CapturaLocal::capturar(preso, endereco(), 800, 600, 0));
  EXPECT_EQ(c.erro, QStringLiteral("O navegador não terminou em 1s e não gerou o print. Confira se o servidor local está no ar."));
  QFile f(rastro);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString perfil = QString::fromUtf8(f.readAll()).trimmed();
  EXPECT_TRUE(QFileInfo(perfil).fileName() == u"perfil" && QFileInfo(perfil).path().contains(QStringLiteral("vexora_captura_")));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(perfil).path()));

  c = rodar(CapturaLocal::capturar(d.filePath(QStringLiteral("nao-existe")), endereco(), 800, 600, 0));
  EXPECT_TRUE(c.erro && c.erro->startsWith(QStringLiteral("Não consegui iniciar ") + d.filePath(QStringLiteral("nao-existe")) + QStringLiteral(": ")));
}

TEST_F(CapturaReal, ComoRootSemOInvolucroNaoHaSandbox) {
  if (::geteuid() != 0) GTEST_SKIP() << "Chromium has its sandbox for other users";
  const CapturaDePagina c = rodar(CapturaLocal::capturar(QStringLiteral("/usr/bin/chromium"), endereco(), 400, 300, 0));
  EXPECT_FALSE(c.png);
  EXPECT_TRUE(c.sandboxFalhou);
  EXPECT_TRUE(c.erro && c.erro->startsWith(QStringLiteral("O navegador saiu com código "))) << c.erro.value_or(QString()).toStdString();
}
