// The executor protocol client over real HTTPS against the loopback stand-in
// (a CA and a server certificate made by the openssl program): the seven
// calls, the bearer rule, the 1 MiB cap, the refused TLS peers and redirects,
// and the answers the Part reads leniently or refuses.

#include "core/ferramentas/cliente_executor_externo.h"
#include "tests/core/ferramentas/apoio_executores.h"
#include "data/base/erros.h"
#include "llm/imagens.h"  // ErroDeFormato
#include "llm/llm_exception.h"
#include "support/rodar.h"
#include "tools/executor/executor_falso.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

ConfiguracaoExecutorExterno configuracao(const QUrl &endpoint, const QString &cofre = QStringLiteral("exec-teste")) {
  ConfiguracaoExecutorExterno c;
  c.id = QStringLiteral("maquina-de-build");
  c.name = QStringLiteral("Máquina de build");
  c.endpoint = endpoint;
  c.vaultReference = cofre;
  return c;
}

class ProtocoloExecutor : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tls().bom.erro.isEmpty()) << tls().bom.erro.toStdString();
    ASSERT_NE(executor.ouvirComTls(tls().bom.servidor, tls().bom.chave), 0);
    executor.destinoDaRedirecao = executor.endpoint().resolved(QUrl(QStringLiteral("/v1/outro")));
  }
  ClienteExecutorExterno cliente(std::optional<QString> segredo = QStringLiteral("  token-do-executor "),
                                 QList<QSslCertificate> autoridades = {tls().bom.autoridade},
                                 QString cofre = QStringLiteral("exec-teste")) {
    lidos.clear();
    OpcoesDoTransporteExecutor o;
    o.autoridades = autoridades;
    auto ler = [this, segredo](QString nome) -> QCoro::Task<std::optional<QString>> {
      lidos << nome;
      co_return segredo;
    };
    return ClienteExecutorExterno(configuracao(executor.endpoint(), cofre), transporteHttpExecutorExterno(ler, o));
  }
  ExecutorFalso executor;
  QStringList lidos;
};

} // namespace

TEST_F(ProtocoloExecutor, SeteChamadasComOTokenDoCofre) {
  ClienteExecutorExterno c = cliente();
  const CapacidadesExecutorExterno cap = rodar(c.capacidades());
  EXPECT_EQ(cap.platforms, (QSet<QString>{QStringLiteral("linux"), QStringLiteral("windows")}));
  EXPECT_EQ(cap.concurrencyLimit, 2);
  EXPECT_TRUE(cap.costEstimate);
  EXPECT_EQ(cap.executorVersion, QStringLiteral("1.4.0"));
  EXPECT_EQ(cap.freeDiskBytes, 53687091200LL);
  EXPECT_EQ(lidos, QStringList{QStringLiteral("exec-teste")});

  const DiagnosticoExecutorExterno d = rodar(c.diagnosticar());
  EXPECT_TRUE(d.capacidades);
  EXPECT_TRUE(d.erro.isEmpty());
  EXPECT_GT(d.latencia.count(), 0);

  EXPECT_EQ(rodar(c.estimar(pedidoDeExecucao())), std::optional<qint64>(250));
  const ExecucaoExterna e = rodar(c.submeter(pedidoDeExecucao()));
  EXPECT_EQ(e.id, QStringLiteral("exe-1"));
  EXPECT_EQ(e.estado, EstadoExecucaoExterna::aguardando);
  EXPECT_EQ(e.queuePosition, 1);
  EXPECT_EQ(rodar(c.estado(e.id)).estado, EstadoExecucaoExterna::rodando);
  EXPECT_EQ(rodar(c.estado(e.id)).estado, EstadoExecucaoExterna::concluida);
  executor.artefatos = QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("a1")}}, 7};
  const QList<Json> itens = rodar(c.artefatos(e.id));
  ASSERT_EQ(itens.size(), 1);
  EXPECT_EQ(json::str(itens[0], "id"), QStringLiteral("a1"));
  rodar(c.cancelar(e.id));

  // Every call: one POST with the protocol first, the method last, the
  // trimmed token and the JSON type.
  const auto pedidos = executor.pedidos();
  ASSERT_EQ(pedidos.size(), 8);
  for (const auto &p : pedidos) {
    EXPECT_EQ(p.autorizacao, "Bearer token-do-executor");
    EXPECT_EQ(p.tipoDeConteudo, "application/json; charset=utf-8");
    EXPECT_EQ(p.corpo.value(QStringLiteral("protocol")).toString(), QStringLiteral("vexora.executor.v1"));
  }
  const QJsonObject submetido = pedidos[3].corpo;
  EXPECT_EQ(pedidos[3].metodo, QStringLiteral("execution.submit"));
  EXPECT_EQ(submetido.value(QStringLiteral("execution")).toObject().value(QStringLiteral("command")).toString(),
            QStringLiteral("make test"));
  EXPECT_EQ(pedidos[4].corpo.value(QStringLiteral("executionId")).toString(), QStringLiteral("exe-1"));
}

TEST_F(ProtocoloExecutor, SemTokenNadaSaiENoCofreVazioNemSeLe) {
  for (const std::optional<QString> &segredo : {std::optional<QString>(), std::optional<QString>(QStringLiteral("  "))}) {
    ClienteExecutorExterno c = cliente(segredo);
    EXPECT_EQ(falha([&] { rodar(c.capacidades()); }), QStringLiteral("Credencial do executor indisponível no cofre."));
  }
  EXPECT_TRUE(executor.pedidos().isEmpty());
  // Without a vault reference the call carries no authorization at all.
  executor.token.clear();
  ClienteExecutorExterno aberto = cliente(QStringLiteral("nunca"), {tls().bom.autoridade}, QStringLiteral("  "));
  rodar(aberto.capacidades());
  EXPECT_TRUE(lidos.isEmpty());
  ASSERT_EQ(executor.pedidos().size(), 1);
  EXPECT_TRUE(executor.pedidos()[0].autorizacao.isEmpty());
}

TEST_F(ProtocoloExecutor, PedidoRecusadoAntesDaRede) {
  ClienteExecutorExterno c = cliente();
  PedidoExecucaoExterna comRede = pedidoDeExecucao();
  comRede.networkAllowed = true;
  EXPECT_EQ(falha([&] { rodar(c.submeter(comRede)); }), QStringLiteral("Este executor não recebeu permissão de rede."));
  EXPECT_EQ(falha([&] { rodar(c.estimar(comRede)); }), QStringLiteral("Este executor não recebeu permissão de rede."));
  const QString invalido = QStringLiteral("Pedido de execução externa inválido.");
  PedidoExecucaoExterna longo = pedidoDeExecucao();
  longo.command = QString(4001, u' ');
  longo.command[0] = u'x';  // trimming would make it short
  PedidoExecucaoExterna semComando = pedidoDeExecucao();
  semComando.command = QStringLiteral("  ");
  PedidoExecucaoExterna tempo = pedidoDeExecucao();
  tempo.timeoutMinutes = 1441;
  PedidoExecucaoExterna id = pedidoDeExecucao(QStringLiteral("-x1"));
  PedidoExecucaoExterna orcamento = pedidoDeExecucao();
  orcamento.budgetCents = -1;
  for (const PedidoExecucaoExterna &p : {longo, semComando, tempo, id, orcamento})
    EXPECT_EQ(falha([&] { rodar(c.submeter(p)); }), invalido) << p.command.size() << " " << p.id.toStdString();
  EXPECT_TRUE(executor.pedidos().isEmpty());
  PedidoExecucaoExterna exato = pedidoDeExecucao(QStringLiteral("A.b_c-9"));
  exato.command = QString(4000, u'x');
  EXPECT_NO_THROW(exato.validar());
}

TEST_F(ProtocoloExecutor, RespostasQueORegulamentoLeOuRecusa) {
  ClienteExecutorExterno c = cliente();
  const ExecucaoExterna submetida = rodar(c.submeter(pedidoDeExecucao()));
  using F = ExecutorFalso::Falha;
  struct Caso {
    F falha;
    QString esperado;  // empty: the call goes through
  } casos[] = {
      {F::protocoloErrado, QStringLiteral("Executor respondeu com protocolo inválido.")},
      {F::semProtocolo, QStringLiteral("Executor respondeu com protocolo inválido.")},
      {F::erro500, QStringLiteral("Executor respondeu HTTP 500.")},
      {F::redirecao, QStringLiteral("Executor respondeu HTTP 307.")},
      {F::naoObjeto, QStringLiteral("Resposta do executor não é um objeto.")},
      {F::naoUtf8, QStringLiteral("O executor respondeu com um texto que não é UTF-8.")},
      {F::recusa, QStringLiteral("Fila cheia.")},
      {F::numerosEmTexto, {}},
      {F::estadoDesconhecido, {}},
  };
  for (const Caso &k : casos) {
    executor.falhas = {k.falha};
    ExecucaoExterna e;
    EXPECT_EQ(falha([&] { e = rodar(c.estado(submetida.id)); }), k.esperado) << int(k.falha);
    if (k.falha == F::numerosEmTexto) {
      EXPECT_EQ(e.estimatedCostCents, 0);
      EXPECT_EQ(e.queuePosition, 0);
    }
    if (k.falha == F::estadoDesconhecido) {
      EXPECT_EQ(e.estado, EstadoExecucaoExterna::falhou);
    }
  }
  // The redirect was not followed: nothing reached its target.
  EXPECT_EQ(executor.pedidosDe(QStringLiteral("(redirecionado)")), 0);

  // A submission answered without an id reads as an empty one.
  executor.falhas = {F::semId};
  EXPECT_TRUE(rodar(c.submeter(pedidoDeExecucao(QStringLiteral("exec-002")))).id.isEmpty());

  // A capabilities answer whose numbers are texts is refused.
  executor.capacidades.insert(QStringLiteral("maxMinutes"), QStringLiteral("120"));
  EXPECT_EQ(falha([&] { rodar(c.capacidades()); }), QStringLiteral("Capacidades do executor inválidas."));
  executor.capacidades.insert(QStringLiteral("maxMinutes"), QJsonValue());
  executor.capacidades.insert(QStringLiteral("platforms"), QStringLiteral("linux"));
  EXPECT_EQ(falha([&] { rodar(c.capacidades()); }), QStringLiteral("Capacidades do executor inválidas."));
}

TEST_F(ProtocoloExecutor, RespostaDeUmMegaAceitaUmByteAMaisNao) {
  ClienteExecutorExterno c = cliente();
  executor.tamanhoDoCorpo = 1048576;
  executor.falhas = {ExecutorFalso::Falha::corpoExato};
  EXPECT_NO_THROW(rodar(c.capacidades()));
  executor.tamanhoDoCorpo = 1048577;
  executor.falhas = {ExecutorFalso::Falha::corpoExato};
  EXPECT_EQ(falha([&] { rodar(c.capacidades()); }), QStringLiteral("Resposta do executor excedeu 1 MB."));
}

TEST_F(ProtocoloExecutor, CertificadoSemConfiancaOuDeOutroNomeERecusado) {
  ClienteExecutorExterno semCa = cliente(QStringLiteral("token-do-executor"), {});
  const QString semConfianca = falha([&] { rodar(semCa.capacidades()); });
  EXPECT_FALSE(semConfianca.isEmpty());
  EXPECT_TRUE(executor.pedidos().isEmpty());

  ExecutorFalso outro;
  ASSERT_NE(outro.ouvirComTls(tls().outroNome.servidor, tls().outroNome.chave), 0);
  OpcoesDoTransporteExecutor o;
  o.autoridades = {tls().outroNome.autoridade};
  auto ler = [](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("token-do-executor"); };
  ClienteExecutorExterno nomeErrado(configuracao(outro.endpoint()), transporteHttpExecutorExterno(ler, o));
  EXPECT_FALSE(falha([&] { rodar(nomeErrado.capacidades()); }).isEmpty());
  EXPECT_TRUE(outro.pedidos().isEmpty());
  // The diagnosis tells the same failure with the time it took.
  const DiagnosticoExecutorExterno d = rodar(nomeErrado.diagnosticar());
  EXPECT_FALSE(d.capacidades);
  EXPECT_FALSE(d.erro.isEmpty());
}

TEST_F(ProtocoloExecutor, RespostaLentaPassaDoPrazoDaChamada) {
  ClienteExecutorExterno c = cliente();
  c.prazo = std::chrono::milliseconds(150);
  executor.atrasoMs = 2000;
  executor.falhas = {ExecutorFalso::Falha::lento};
  EXPECT_EQ(falha([&] { rodar(c.capacidades()); }), QStringLiteral("O executor demorou demais para responder."));
  // A peer that takes the connection and never starts TLS: the connection's
  // own limit ends it, well before the call's.
  QTcpServer mudo;
  ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost, 0));
  OpcoesDoTransporteExecutor o;
  o.conexao = std::chrono::milliseconds(200);
  ClienteExecutorExterno calado(
      configuracao(QUrl(QStringLiteral("https://127.0.0.1:%1/v1").arg(mudo.serverPort()))),
      transporteHttpExecutorExterno(
          [](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("t"); }, o));
  QElapsedTimer relogio;
  relogio.start();
  EXPECT_TRUE(falha([&] { rodar(calado.capacidades()); }).contains(QStringLiteral("A conexão demorou demais para abrir")));
  EXPECT_LT(relogio.elapsed(), 20000);
  // An unreachable executor: the diagnosis answers without capabilities.
  ClienteExecutorExterno fora(configuracao(QUrl(QStringLiteral("https://127.0.0.1:1/v1"))),
                              transporteHttpExecutorExterno(
                                  [](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("t"); }));
  const DiagnosticoExecutorExterno d = rodar(fora.diagnosticar());
  EXPECT_FALSE(d.capacidades);
  EXPECT_FALSE(d.erro.isEmpty());
}
