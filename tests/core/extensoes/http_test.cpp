#include "mcp_teste.h"

#include "data/base/espera_de_processo.h"

#include <QElapsedTimer>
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
