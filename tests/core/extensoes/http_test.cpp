#include "mcp_teste.h"

#include "data/base/espera_de_processo.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QProcess>

namespace {

// The SDK peer in one mode, on a free loopback port.
struct ParHttp {
  ProcessoFilho processo{new QProcess};
  int porta = 0;
  bool iniciar(const char *modo) {
    processo->setProgram(QStringLiteral("node"));
    processo->setArguments({arquivoDoTeste("par_http.mjs"), pastaNpmMcp(), QString::fromUtf8(modo), QStringLiteral("tk")});
    processo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processo->start();
    QProcess *p = processo.get();
    if (!QTest::qWaitFor([p] { return p->canReadLine() || p->state() == QProcess::NotRunning; }, 20000)) return false;
    const auto j = json::ler(QString::fromUtf8(processo->readLine()));
    porta = j ? static_cast<int>(json::inteiro(*j, "porta")) : 0;
    return porta > 0;
  }
  QString url(const char *caminho = "/mcp") const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(porta) + QString::fromUtf8(caminho);
  }
};

} // namespace

class HttpMcp : public ComMcp {
protected:
  ServidorMcp remoto(const QString &nome, const QString &url, const QString &token = QStringLiteral("tk")) {
    ServidorMcp s;
    s.nome = nome;
    s.url = url;
    s.token = token;
    return s;
  }
};

// In both answer modes: the token reaches the server, sessions hold, a
// lost session drops the channel and the next call opens a new one.
TEST_F(HttpMcp, SessoesNosDoisModosETokenDoCofreAposReiniciar) {
  PRECISA_DE_NODE();
  for (const char *modo : {"sse", "json"}) {
    ParHttp par;
    ASSERT_TRUE(par.iniciar(modo)) << modo;
    const QString slug = QStringLiteral("par_") + QString::fromUtf8(modo);
    const auto erro = rodar(mcp->adicionar(remoto(slug, par.url()), true));
    ASSERT_FALSE(erro) << erro->toStdString();
    auto *canal = dynamic_cast<CanalHttp *>(mcp->canais[slug].get());
    ASSERT_TRUE(canal && canal->idSessao) << modo;
    EXPECT_EQ(canal->versaoProtocolo, QStringLiteral("2025-06-18"));
    EXPECT_EQ(chamar(QStringLiteral("mcp__") + slug + QStringLiteral("__echo"), Json{{"message", "oi"}}).texto,
              QStringLiteral("eco: oi"));

    EXPECT_EQ(chamar(QStringLiteral("mcp__") + slug + QStringLiteral("__esquecer")).texto, QStringLiteral("esqueci"));
    EXPECT_TRUE(falhaDe(QStringLiteral("mcp__") + slug + QStringLiteral("__echo")).startsWith(QStringLiteral("HTTP 404")));
    EXPECT_EQ(estado(slug), EstadoMcp::erro);
    EXPECT_FALSE(mcp->canais.count(slug));
    EXPECT_EQ(chamar(QStringLiteral("mcp__") + slug + QStringLiteral("__echo"), Json{{"message", "de novo"}}).texto,
              QStringLiteral("eco: de novo"));
    EXPECT_EQ(estado(slug), EstadoMcp::pronto);
  }

  // A wrong token is refused; after a restart the token comes from the vault.
  ParHttp par;
  ASSERT_TRUE(par.iniciar("json"));
  EXPECT_EQ(rodar(mcp->adicionar(remoto(QStringLiteral("Errado"), par.url(), QStringLiteral("outro")), true)).value_or(QString()),
            QStringLiteral("HTTP 401: token recusado"));
  ASSERT_FALSE(rodar(mcp->adicionar(remoto(QStringLiteral("Cofre"), par.url()), true)));
  EXPECT_FALSE(store->servidoresMcp()->contains(QStringLiteral("\"tk\"")));
  reiniciar();
  mcp->acordar();
  EXPECT_TRUE(esperarEstado(QStringLiteral("cofre"), EstadoMcp::pronto));
}

// A list-changed notice on the answer's stream refreshes the list once and
// notifies once.
TEST_F(HttpMcp, ListaMudadaReleENotificaUmaVez) {
  PRECISA_DE_NODE();
  ParHttp par;
  ASSERT_TRUE(par.iniciar("sse"));
  ASSERT_FALSE(rodar(mcp->adicionar(remoto(QStringLiteral("Par"), par.url()), true)));
  const ServidorMcp s = *mcp->porSlug(QStringLiteral("par"));
  ASSERT_EQ(mcp->ferramentasDe(s).size(), 3);
  int avisos = 0;
  QObject::connect(mcp.get(), &Mcp::mudou, [&] { ++avisos; });
  EXPECT_EQ(chamar(QStringLiteral("mcp__par__mudar")).texto, QStringLiteral("mudou"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return mcp->ferramentasDe(s).size() == 4; }, 10000));
  // A second refresh of the same list notifies nobody.
  rodar(mcp->_atualizarFerramentas(QStringLiteral("par"), mcp->canais[QStringLiteral("par")]));
  EXPECT_EQ(avisos, 1);
}

// A stream kept open after its answer, a version refusal, a redirect and an
// oversized body.
TEST_F(HttpMcp, FluxoAbertoVersaoAntigaDesvioECorpoGrande) {
  PRECISA_DE_NODE();
  ParHttp par;
  ASSERT_TRUE(par.iniciar("sse"));
  QElapsedTimer relogio;
  relogio.start();
  ASSERT_FALSE(rodar(mcp->adicionar(remoto(QStringLiteral("Aberto"), par.url("/aberto")), true)));
  EXPECT_LT(relogio.elapsed(), 10000) << "the answer is taken while the stream stays open";
  // After "2025-06-18" every request carries the header.
  const QString vistas = chamar(QStringLiteral("mcp__aberto__versoes")).texto;
  EXPECT_EQ(vistas, QStringLiteral("-,2025-06-18,2025-06-18,2025-06-18"));

  ASSERT_FALSE(rodar(mcp->adicionar(remoto(QStringLiteral("Antigo"), par.url("/antigo")), true)));
  EXPECT_EQ(mcp->canais[QStringLiteral("antigo")]->versaoProtocolo, QStringLiteral("2024-11-05"));
  // The refused initialize, the second one, the notice, the listing, this call.
  EXPECT_TRUE(chamar(QStringLiteral("mcp__antigo__versoes")).texto.endsWith(QStringLiteral(",-,-,-,-,-")));

  EXPECT_EQ(rodar(mcp->adicionar(remoto(QStringLiteral("Desvio"), par.url("/desvio")), true)).value_or(QString()),
            QStringLiteral("HTTP 307"));
  EXPECT_EQ(rodar(mcp->adicionar(remoto(QStringLiteral("Grande"), par.url("/grande")), true)).value_or(QString()),
            QStringLiteral("resposta do servidor MCP passou de 4 MB"));
  ServidorMcp fora = remoto(QStringLiteral("Fora"), QStringLiteral("http://10.1.2.3/mcp"));
  EXPECT_EQ(rodar(mcp->adicionar(fora, true)).value_or(QString()),
            QStringLiteral("Com token, o endereço precisa ser https — em http o token atravessa a rede em texto puro e "
                           "qualquer um no caminho o lê."));
}

namespace {

// A loopback MCP server of our own that counts the requests it read whole:
// "tools/call" of "cai" closes the connection without an answer, of
// "lento" answers after `atraso`, of "mudo" never; the rest at once.
class ServidorContado : public QObject {
public:
  ServidorContado() {
    _tcp.listen(QHostAddress::LocalHost, 0);
    connect(&_tcp, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *s = _tcp.nextPendingConnection()) _aceitar(s);
    });
  }
  QString url() const { return QStringLiteral("http://127.0.0.1:%1/mcp").arg(_tcp.serverPort()); }
  QStringList pedidos;
  std::chrono::milliseconds atraso{0};

private:
  void _aceitar(QTcpSocket *s) {
    auto bruto = std::make_shared<QByteArray>();
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    connect(s, &QTcpSocket::readyRead, s, [this, s, bruto] {
      *bruto += s->readAll();
      const qsizetype fim = bruto->indexOf("\r\n\r\n");
      if (fim < 0) return;
      static const QRegularExpression tamanho(QStringLiteral("content-length:\\s*(\\d+)"),
                                              QRegularExpression::CaseInsensitiveOption);
      const auto achado = tamanho.match(QString::fromLatin1(bruto->left(fim)));
      const qsizetype n = achado.hasMatch() ? achado.captured(1).toLongLong() : 0;
      if (bruto->size() < fim + 4 + n) return;
      s->disconnect(s, &QTcpSocket::readyRead, nullptr, nullptr);
      const Json m = json::ler(bruto->mid(fim + 4, n).toStdString()).value_or(Json::object());
      QString nome = json::str(m, "method");
      if (nome == u"tools/call") nome += QLatin1Char(':') + json::str(m["params"], "name");
      pedidos << nome;
      if (nome == u"tools/call:cai") {
        s->disconnectFromHost();
        return;
      }
      if (nome == u"tools/call:mudo") return;
      Json resultado = Json::object();
      if (nome == u"initialize") resultado = Json{{"protocolVersion", "2025-06-18"}, {"capabilities", Json::object()}};
      if (nome == u"tools/list")
        resultado = Json{{"tools", Json::array({Json{{"name", "cai"}}, Json{{"name", "lento"}}, Json{{"name", "mudo"}}})}};
      if (nome.startsWith(u"tools/call"))
        resultado = Json{{"content", Json::array({Json{{"type", "text"}, {"text", "feito"}}})}};
      const QByteArray corpo = m.contains("id") ? QByteArray::fromStdString(
                                                      Json{{"jsonrpc", "2.0"}, {"id", m["id"]}, {"result", resultado}}.dump())
                                                : QByteArray();
      const QByteArray resposta = QByteArray(m.contains("id") ? "HTTP/1.1 200 OK" : "HTTP/1.1 202 Accepted") +
                                  "\r\ncontent-type: application/json\r\ncontent-length: " +
                                  QByteArray::number(corpo.size()) + "\r\nconnection: close\r\n\r\n" + corpo;
      QPointer<QTcpSocket> vivo(s);
      const auto responder = [vivo, resposta] {
        if (!vivo) return;
        vivo->write(resposta);
        vivo->disconnectFromHost();
      };
      if (nome == u"tools/call:lento") QTimer::singleShot(atraso, s, responder);
      else responder();
    });
  }
  QTcpServer _tcp;
};

} // namespace

// A tool call is sent once: a server that closes the connection after
// reading it (it may have acted) is a failure the model hears of, and the
// next request it reads is the next call, never the same one again.
TEST_F(HttpMcp, ConexaoQueCaiAntesDaRespostaNaoReenviaAChamada) {
  ServidorContado servidor;
  ASSERT_FALSE(rodar(mcp->adicionar(remoto(QStringLiteral("Conta"), servidor.url(), QString()), true)));
  const QStringList antes = servidor.pedidos;
  EXPECT_NE(falhaDe(QStringLiteral("mcp__conta__cai")), QStringLiteral("(sem falha)"));
  EXPECT_EQ(chamar(QStringLiteral("mcp__conta__lento")).texto, QStringLiteral("feito"));
  EXPECT_EQ(servidor.pedidos.mid(antes.size()),
            (QStringList{QStringLiteral("tools/call:cai"), QStringLiteral("tools/call:lento")}));
}

// A tool call's limit is the server's own, not the 30 s of the other
// methods, and passing it fails with the channel's sentence.
TEST_F(HttpMcp, ChamadaTemOLimiteConfiguradoDoServidor) {
  struct Volta {
    std::chrono::milliseconds unidade = CanalHttp::unidadeDoLimite;
    ~Volta() { CanalHttp::unidadeDoLimite = unidade; }
  } volta;
  CanalHttp::unidadeDoLimite = std::chrono::milliseconds(10);
  ServidorContado servidor;
  servidor.atraso = std::chrono::milliseconds(450);  // past 30 units, within 60
  ServidorMcp s = remoto(QStringLiteral("Lento"), servidor.url(), QString());
  s.timeoutFerramentaSegundos = 60;
  ASSERT_FALSE(rodar(mcp->adicionar(s, true)));
  EXPECT_EQ(chamar(QStringLiteral("mcp__lento__lento")).texto, QStringLiteral("feito"));
  EXPECT_EQ(falhaDe(QStringLiteral("mcp__lento__mudo")), QStringLiteral("A ferramenta MCP excedeu 60 segundos."));
}
