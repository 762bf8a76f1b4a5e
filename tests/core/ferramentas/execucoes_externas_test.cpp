// External executions on a real history file against the HTTPS executor
// stand-in: preparation against a budget, one record per request id, a
// finished execution with sanitised artefacts, cancellation, reconciliation,
// a submission cut short by the program's end resumed exactly once, and the
// history's bad files.

#include "core/ferramentas/execucoes_externas.h"
#include "tests/core/ferramentas/apoio_executores.h"
#include "data/base/erros.h"
#include "llm/imagens.h"  // ErroDeFormato
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/executor/executor_falso.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

QByteArray ler(const QString &caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Execucoes : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    ASSERT_TRUE(tls().bom.erro.isEmpty()) << tls().bom.erro.toStdString();
    ASSERT_NE(executor.ouvirComTls(tls().bom.servidor, tls().bom.chave), 0);
    config.id = QStringLiteral("maquina");
    config.name = QStringLiteral("Máquina");
    config.endpoint = executor.endpoint();
    config.vaultReference = QStringLiteral("maquina");
    execucoes = std::make_unique<ExecucoesExternas>(suporte(QStringLiteral("executores/execucoes.json")));
    ligar(*execucoes);
  }
  // The start-up's factory: a validated configuration and the HTTPS
  // transport over a vault that holds the token.
  void ligar(ExecucoesExternas &e) {
    e.agora = [this] { return relogio; };
    e.fabrica = [](const ConfiguracaoExecutorExterno &c) {
      c.validar();
      OpcoesDoTransporteExecutor o;
      o.autoridades = {tls().bom.autoridade};
      auto cofre = [](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("token-do-executor"); };
      return std::make_shared<ClienteExecutorExterno>(c, transporteHttpExecutorExterno(cofre, o));
    };
  }
  ExecutorFalso executor;
  ConfiguracaoExecutorExterno config;
  std::unique_ptr<ExecucoesExternas> execucoes;
  qint64 relogio = 1000;
};

} // namespace

TEST_F(Execucoes, PreparaContraOOrcamentoEAPlataforma) {
  executor.estimativa = 501;
  EXPECT_EQ(falha([&] { rodar(execucoes->preparar(config, pedidoDeExecucao(QStringLiteral("e-1"), 500))); }),
            QStringLiteral("A estimativa excede o orçamento informado."));
  EXPECT_EQ(rodar(execucoes->preparar(config, pedidoDeExecucao(QStringLiteral("e-1"), 0))).estimatedCostCents,
            std::optional<qint64>(501));
  EXPECT_EQ(rodar(execucoes->preparar(config, pedidoDeExecucao(QStringLiteral("e-1"), 501))).estimatedCostCents,
            std::optional<qint64>(501));
  PedidoExecucaoExterna mac = pedidoDeExecucao(QStringLiteral("e-1"));
  mac.platform = QStringLiteral("macos");
  EXPECT_EQ(falha([&] { rodar(execucoes->preparar(config, mac)); }),
            QStringLiteral("O executor não oferece a plataforma solicitada."));
  executor.capacidades.insert(QStringLiteral("costEstimate"), false);
  EXPECT_FALSE(rodar(execucoes->preparar(config, pedidoDeExecucao(QStringLiteral("e-1"), 1))).estimatedCostCents);
  EXPECT_EQ(executor.pedidosDe(QStringLiteral("execution.estimate")), 3);
  EXPECT_TRUE(execucoes->registros().isEmpty());  // preparing stores nothing
  EXPECT_FALSE(QFile::exists(execucoes->arquivo()));

  ExecucoesExternas semFabrica{temporaria(QStringLiteral("x.json"))};
  EXPECT_EQ(falha([&] { rodar(semFabrica.preparar(config, pedidoDeExecucao(QStringLiteral("e-1")))); }),
            QStringLiteral("Transporte de executor externo indisponível."));
}

TEST_F(Execucoes, SubmeteSegueAteConcluidaComArtefatosLimpos) {
  QJsonArray artefatos;
  for (int i = 0; i < 150; ++i)
    artefatos.append(QJsonObject{{QStringLiteral("id"), QStringLiteral(" art-%1 ").arg(i)},
                                 {QStringLiteral("name"), QStringLiteral("saida-%1.zip").arg(i)},
                                 {QStringLiteral("url"), QStringLiteral("https://pessoa:senha@cdn.exemplo:8443/a/%1.zip"
                                                                        "?X-Amz-Signature=segredo#parte")
                                                             .arg(i)},
                                 {QStringLiteral("size"), 1234.9},
                                 {QStringLiteral("sha256"), QString(200, u'f')},
                                 {QStringLiteral("extra"), QStringLiteral("fora")}});
  artefatos[0] = QJsonObject{{QStringLiteral("name"), QStringLiteral("sem-id")},
                             {QStringLiteral("url"), QStringLiteral("nem é endereço")},
                             {QStringLiteral("size"), QStringLiteral("12")}};
  executor.artefatos = artefatos;
  QSignalSpy mudou(execucoes.get(), &ExecucoesExternas::mudou);

  const RegistroExecucaoExterna r = rodar(execucoes->submeter(config, pedidoDeExecucao(QStringLiteral("e-1"))));
  EXPECT_EQ(r.remoteId, QStringLiteral("exe-1"));
  EXPECT_EQ(r.state, EstadoExecucaoExterna::aguardando);
  EXPECT_EQ(r.queuePosition, 1);
  EXPECT_EQ(r.estimatedCostCents, 250);
  EXPECT_EQ(mudou.count(), 2);  // recorded, then accepted

  // Twice the same request: one record, no second submission.
  rodar(execucoes->submeter(config, pedidoDeExecucao(QStringLiteral("e-1"))));
  EXPECT_EQ(execucoes->registros().size(), 1);
  EXPECT_EQ(executor.pedidosDe(QStringLiteral("execution.submit")), 1);
  // Another request, or another executor, under the same id.
  ConfiguracaoExecutorExterno outra = config;
  outra.id = QStringLiteral("outra");
  const QString dono = QStringLiteral("O identificador pertence a outra execução externa.");
  EXPECT_EQ(falha([&] { rodar(execucoes->submeter(outra, pedidoDeExecucao(QStringLiteral("e-1")))); }), dono);
  EXPECT_EQ(falha([&] { rodar(execucoes->submeter(config, pedidoDeExecucao(QStringLiteral("e-1"), 9))); }), dono);

  relogio = 2000;
  executor.estimativa = 0;  // a status without cost keeps the estimate
  RegistroExecucaoExterna atual = rodar(execucoes->atualizar(r, config));
  EXPECT_EQ(atual.state, EstadoExecucaoExterna::rodando);
  EXPECT_EQ(atual.estimatedCostCents, 250);
  EXPECT_TRUE(atual.artifacts.isEmpty());
  rodar(execucoes->reconciliar(CatalogoExecutoresExternos()));  // an empty catalogue: untouched
  EXPECT_EQ(executor.pedidosDe(QStringLiteral("execution.status")), 1);

  CatalogoExecutoresExternos catalogo(temporaria(QStringLiteral("catalogo.json")));
  rodar(catalogo.salvar(config));
  rodar(execucoes->reconciliar(catalogo));
  atual = execucoes->registros().first();
  EXPECT_EQ(atual.state, EstadoExecucaoExterna::concluida);
  EXPECT_EQ(atual.updatedAt, 2000);
  ASSERT_EQ(atual.artifacts.size(), 100);
  EXPECT_EQ(json::texto(atual.artifacts[0]), R"({"name":"sem-id"})");
  EXPECT_EQ(json::texto(atual.artifacts[1]),
            R"({"id":"art-1","name":"saida-1.zip","url":"https://cdn.exemplo:8443/a/1.zip","size":1234,"sha256":")" +
                std::string(128, 'f') + R"("})");
  // A finished record is not asked again.
  rodar(execucoes->reconciliar(catalogo));
  EXPECT_EQ(executor.pedidosDe(QStringLiteral("execution.status")), 2);

  // The file holds what memory holds, keys in order.
  ExecucoesExternas relida(execucoes->arquivo());
  rodar(relida.carregar());
  ASSERT_EQ(relida.registros().size(), 1);
  const Json gravado = relida.registros().first().toJson();
  EXPECT_EQ(json::texto(gravado).substr(0, 40), R"({"localId":"e-1","executorId":"maquina",)");
  EXPECT_EQ(gravado["artifacts"].size(), 100u);
  EXPECT_FALSE(gravado.contains("error"));
}

TEST_F(Execucoes, FalhaFicaNoRegistroEAReconciliacaoSubmeteDeNovo) {
  executor.falhas = {ExecutorFalso::Falha::erro500};
  EXPECT_EQ(falha([&] { rodar(execucoes->submeter(config, pedidoDeExecucao(QStringLiteral("e-9")))); }),
            QStringLiteral("Executor respondeu HTTP 500."));
  RegistroExecucaoExterna r = execucoes->registros().first();
  EXPECT_EQ(r.state, EstadoExecucaoExterna::aguardando);
  EXPECT_TRUE(r.remoteId.isEmpty());
  EXPECT_EQ(r.error, QStringLiteral("Executor respondeu HTTP 500."));
  EXPECT_EQ(falha([&] { rodar(execucoes->atualizar(r, config)); }),
            QStringLiteral("A execução ainda aguarda confirmação do executor."));

  // An answer without an id is a failure kept on the record too.
  executor.falhas = {ExecutorFalso::Falha::semId};
  EXPECT_EQ(falha([&] { rodar(execucoes->submeter(config, pedidoDeExecucao(QStringLiteral("e-9")))); }),
            QStringLiteral("Executor não devolveu o id da execução."));

  CatalogoExecutoresExternos catalogo(temporaria(QStringLiteral("catalogo.json")));
  rodar(catalogo.salvar(config));
  rodar(execucoes->reconciliar(catalogo));
  r = execucoes->registros().first();
  EXPECT_FALSE(r.remoteId.isEmpty());
  EXPECT_TRUE(r.error.isEmpty());
  // Submitted, then refreshed in the same pass.
  EXPECT_EQ(executor.pedidosDe(QStringLiteral("execution.submit")), 3);
  EXPECT_EQ(r.state, EstadoExecucaoExterna::rodando);

  // Cancelling: at the executor when accepted, locally only otherwise.
  rodar(execucoes->cancelar(r, config));
  EXPECT_EQ(execucoes->registros().first().state, EstadoExecucaoExterna::cancelada);
  EXPECT_EQ(executor.pedidosDe(QStringLiteral("execution.cancel")), 1);
  executor.falhas = {ExecutorFalso::Falha::erro500};
  EXPECT_THROW(rodar(execucoes->submeter(config, pedidoDeExecucao(QStringLiteral("e-10")))), ErroDeEstado);
  rodar(execucoes->cancelar(execucoes->registros().first(), config));
  EXPECT_EQ(execucoes->registros().first().state, EstadoExecucaoExterna::cancelada);
  EXPECT_EQ(executor.pedidosDe(QStringLiteral("execution.cancel")), 1);
  // Nothing unfinished is left for a pass.
  const qsizetype antes = executor.pedidos().size();
  rodar(execucoes->reconciliar(catalogo));
  EXPECT_EQ(executor.pedidos().size(), antes);
}

// The program ends after the record is on disk and before the executor
// answered: the next start submits it once, and only once.
TEST_F(Execucoes, SubmissaoInterrompidaSeguePelaProximaPartidaUmaVezSo) {
  {
    ExecucoesExternas primeira(execucoes->arquivo());
    primeira.agora = [] { return qint64(5); };
    // A transport that never answers: the program dies waiting.
    primeira.fabrica = [](const ConfiguracaoExecutorExterno &c) {
      auto nunca = [](QUrl, QString, Json, QString) -> QCoro::Task<Json> {
        co_await QCoro::sleepFor(std::chrono::hours(1));
        co_return Json::object();
      };
      auto cliente = std::make_shared<ClienteExecutorExterno>(c, nunca);
      cliente->prazo = std::chrono::hours(2);
      return cliente;
    };
    auto tarefa = primeira.submeter(config, pedidoDeExecucao(QStringLiteral("e-77")));
    for (int i = 0; i < 200 && !QFile::exists(primeira.arquivo()); ++i)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(QFile::exists(primeira.arquivo()));
    Q_UNUSED(tarefa);
  }
  EXPECT_TRUE(executor.pedidos().isEmpty());

  ExecucoesExternas depois(execucoes->arquivo());
  ligar(depois);
  rodar(depois.carregar());
  ASSERT_EQ(depois.registros().size(), 1);
  EXPECT_TRUE(depois.registros().first().remoteId.isEmpty());
  CatalogoExecutoresExternos catalogo(temporaria(QStringLiteral("catalogo.json")));
  rodar(catalogo.salvar(config));
  rodar(depois.reconciliar(catalogo));
  rodar(depois.reconciliar(catalogo));
  EXPECT_EQ(executor.pedidosDe(QStringLiteral("execution.submit")), 1);
  EXPECT_EQ(depois.registros().first().remoteId, QStringLiteral("exe-1"));
  EXPECT_EQ(depois.registros().first().createdAt, 5);
}

TEST_F(Execucoes, HistoricoGuardaOsNaoTerminadosAntesDosMaisNovos) {
  Json lista = Json::array();
  for (int i = 0; i < 250; ++i) {
    Json r = RegistroExecucaoExterna().toJson();
    r["localId"] = "e-" + std::to_string(i);
    r["executorId"] = "maquina";
    // The ten oldest still run at their executor; the rest ended.
    r["state"] = i < 10 ? "rodando" : "concluida";
    r["createdAt"] = i;
    lista.push_back(r);
  }
  lista.push_back(Json::array());                                   // not an object
  lista.push_back(Json{{"localId", "sem-executor"}});                // no executor
  lista.push_back(Json{{"localId", "e-3"}, {"executorId", "outro"}}); // repeated id
  lista.push_back(Json{{"localId", 7}, {"executorId", "maquina"}, {"state", "sumiu"}, {"createdAt", 9.9},
                       {"artifacts", Json::array({1, Json::object({{"a", 1}})})},
                       {"request", Json{{"id", "x"}}}});
  Json doc = Json::object();
  doc["schema"] = "vexora.external-executions.v1";
  doc["executions"] = lista;
  QDir().mkpath(QFileInfo(execucoes->arquivo()).path());
  QFile f(execucoes->arquivo());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray::fromStdString(json::texto(doc)));
  f.close();

  rodar(execucoes->carregar());
  const auto registros = execucoes->registros();
  ASSERT_EQ(registros.size(), 200);
  qsizetype rodando = 0;
  for (const auto &r : registros)
    if (r.state == EstadoExecucaoExterna::rodando) ++rodando;
  EXPECT_EQ(rodando, 10);
  const RegistroExecucaoExterna &estranho = registros.first();
  EXPECT_EQ(estranho.localId, QStringLiteral("7"));
  EXPECT_EQ(estranho.state, EstadoExecucaoExterna::falhou);
  EXPECT_EQ(estranho.createdAt, 9);
  EXPECT_EQ(estranho.artifacts.size(), 1);
  EXPECT_EQ(estranho.request.timeoutMinutes, 45);
  EXPECT_EQ(registros.last().localId, QStringLiteral("e-0"));

  const QByteArray ruins[] = {
      "{\"schema\":\"vexora.external-executions.v1\",\"executions\":[{\"localId\":\"a\"",
      R"({"schema":"vexora.external-executions.v0","executions":[]})",
      R"({"schema":"vexora.external-executions.v1","executions":"x"})",
      R"(["vexora.external-executions.v1"])",
  };
  for (const QByteArray &ruim : ruins) {
    ExecucoesExternas h(temporaria(QStringLiteral("h.json")));
    QFile::remove(h.arquivo());
    QFile g(h.arquivo());
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(ruim);
    g.close();
    rodar(h.carregar());
    EXPECT_TRUE(h.registros().isEmpty()) << ruim.constData();
    EXPECT_EQ(ler(h.arquivo()), ruim);
  }
  EXPECT_EQ(QDir(temporaria()).entryList({QStringLiteral("h.json.corrupt-*")}, QDir::Files).size(), 4);
}
