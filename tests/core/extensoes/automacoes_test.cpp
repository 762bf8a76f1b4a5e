// The automations service over its real document, on a clock the test
// moves: what loads, when the 20 s check finds a run due, what a run and its
// end leave on the record, and the account exchange's two halves.
#include "../conversa/falsos.h"

#include "core/extensoes/automacoes.h"
#include "data/arquivos/log_local.h"
#include "data/base/erros.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

constexpr qint64 kDia = 86400000;
constexpr qint64 kHora = 3600000;

// Seven minutes past nine on the seventh of March, local time.
const qint64 kBase = QDateTime(QDate(2025, 3, 7), QTime(9, 7), Qt::LocalTime).toMSecsSinceEpoch();

Json registro(const char *id, const char *frequencia, qint64 proxima, Json resto = Json::object()) {
  Json j = Json::object();
  j["id"] = id;
  j["instrucao"] = std::string("Faça ") + id;
  j["conversa_id"] = "c1";
  j["frequencia"] = frequencia;
  j["proxima_execucao"] = proxima;
  for (auto it = resto.begin(); it != resto.end(); ++it) j[it.key()] = it.value();
  return j;
}

class ServicoDeAutomacoes : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    log = std::make_unique<LogLocal>(suporte(QStringLiteral("logs")));
    servico = novo();
  }
  void TearDown() override {
    if (servico) rodar(servico->encerrar());
    servico.reset();
    ComPastas::TearDown();
  }

  std::unique_ptr<Automacoes> novo() {
    Automacoes::Servicos s;
    s.log = log.get();
    s.agoraUs = [this] { return (kBase + relogio.agora) * 1000 + micro++; };
    s.temporizacao = relogio.temporizacao();
    auto a = std::make_unique<Automacoes>(s);
    a->aparelhoId = QStringLiteral("pc");
    a->iniciarExecucao = [this](Automacao x) -> QCoro::Task<QString> {
      pedidos << x.id;
      if (!recusa.isEmpty()) throw ErroDeEstado(recusa);
      co_return QStringLiteral("t%1").arg(pedidos.size());
    };
    a->sincronizarConta = [this] { ++sincronias; };
    return a;
  }

  QString arquivo() const { return suporte(QStringLiteral("automations/automations.json")); }
  void gravar(const QByteArray &bytes) {
    QDir().mkpath(suporte(QStringLiteral("automations")));
    QFile f(arquivo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  void gravar(const Json &doc) { gravar(QByteArray::fromStdString(doc.dump())); }
  QByteArray lerArquivo() const {
    QFile f(arquivo());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  Json documento() const { return Json::parse(lerArquivo().toStdString()); }
  QStringList copiasDeLado() const {
    return QDir(suporte(QStringLiteral("automations"))).entryList({QStringLiteral("automations.json.corrupt-*")});
  }
  QList<Json> eventosDoLog() {
    log->esvaziar();
    QFile f(suporte(QStringLiteral("logs/vexora.jsonl")));
    QList<Json> r;
    if (!f.open(QIODevice::ReadOnly)) return r;
    for (const QByteArray &l : f.readAll().split('\n'))
      if (!l.trimmed().isEmpty()) r << Json::parse(l.toStdString());
    return r;
  }
  Automacao a(const char *id) const { return servico->porId(QString::fromUtf8(id)).value_or(Automacao()); }
  // Moves the clock and waits for what the due checks started.
  void avancar(qint64 ms, qsizetype pedidosEsperados) {
    relogio.avancar(ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pedidos.size() == pedidosEsperados; }, 5000)) << pedidos.size();
    // Until each run started has its answer from the executor.
    EXPECT_TRUE(QTest::qWaitFor([&] {
      const QList<Automacao> todas = servico->tudo();
      return std::none_of(todas.cbegin(), todas.cend(),
                          [](const Automacao &x) { return x.ultimoEstado == u"iniciando"; });
    }, 5000));
    tela();
  }
  static void tela() {
    for (int i = 0; i < 4; ++i) QTest::qWait(0);
  }
  NovaAutomacao nova(const char *instrucao, FrequenciaAutomacao f, qint64 quando) {
    NovaAutomacao n;
    n.conversaId = QStringLiteral(" c1 ");
    n.instrucao = QString::fromUtf8(instrucao);
    n.frequencia = f;
    n.quando = quando;
    return n;
  }

  RelogioFalso relogio;
  qint64 micro = 0;
  std::unique_ptr<LogLocal> log;
  std::unique_ptr<Automacoes> servico;
  QStringList pedidos;
  QString recusa;
  int sincronias = 0;
};

} // namespace

// A bad record is skipped and logged, the records after it still load, and
// the document is copied aside before anything replaces it; records that
// lack what they need are dropped quietly; a run left going reads as
// interrupted.
TEST_F(ServicoDeAutomacoes, CarregaPulandoORegistroRuimEGuardaOArquivo) {
  Json doc = Json::object();
  doc["versao"] = 1;
  doc["automacoes"] = Json::array({
      registro("a1", "diariamente", kBase,
               Json{{"titulo", " Resumo "}, {"executando", true}, {"ultimo_estado", "rodando"}, {"execucoes", 2}}),
      registro("ruim", "umaVez", kBase, Json{{"execucoes", "dois"}}),
      registro("sem-instrucao", "umaVez", kBase, Json{{"instrucao", "  "}}),
      registro("caixa", "Diariamente", kBase),
      registro("zero", "umaVez", 0),
      registro("sem-momento", "umaVez", kBase),
      registro("fora", "umaVez", kBase, Json{{"ultima_execucao", 1e300}}),
      "texto",
      registro("7", "aCadaHora", kBase, Json{{"ativa", false}, {"pendente_sync", false}, {"revisao", 4.9}}),
  });
  doc["automacoes"][8]["id"] = 7;
  doc["automacoes"][5].erase("proxima_execucao");
  doc["apagadas"] = Json{{"velha", 3}, {" ", 1}, {"nula", nullptr}};
  gravar(doc);
  const QByteArray antes = lerArquivo();

  rodar(servico->carregar());
  QStringList ids;
  for (const Automacao &x : servico->tudo()) ids << x.id;
  EXPECT_EQ(ids, (QStringList{QStringLiteral("a1"), QStringLiteral("7")}));
  EXPECT_FALSE(a("a1").executando);
  EXPECT_EQ(a("a1").ultimoEstado, QStringLiteral("interrompida"));
  EXPECT_EQ(a("a1").titulo, QStringLiteral("Resumo"));
  EXPECT_EQ(a("a1").execucoes, 2);
  EXPECT_TRUE(a("a1").ativa);
  EXPECT_TRUE(a("a1").pendenteSync);
  EXPECT_FALSE(a("7").ativa);
  EXPECT_FALSE(a("7").pendenteSync);
  EXPECT_EQ(a("7").revisao, 4);
  EXPECT_EQ(servico->apagadas(), (QList<std::pair<QString, qint64>>{{QStringLiteral("velha"), 3},
                                                                     {QStringLiteral("nula"), 0}}));

  const QStringList copias = copiasDeLado();
  ASSERT_EQ(copias.size(), 1);
  QFile copia(suporte(QStringLiteral("automations/")) + copias[0]);
  ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
  EXPECT_EQ(copia.readAll(), antes);
  EXPECT_EQ(lerArquivo(), antes);  // not rewritten until something changes
  const QList<Json> eventos = eventosDoLog();
  ASSERT_EQ(eventos.size(), 1);
  EXPECT_EQ(eventos[0]["evento"], "automacoes_estado_invalido");
  EXPECT_EQ(eventos[0]["nivel"], "erro");
  const QString erro = json::qs(eventos[0]["dados"]["erro"].get<std::string>());
  EXPECT_TRUE(erro.contains(QStringLiteral("registro 2"))) << erro.toStdString();
  EXPECT_TRUE(erro.contains(QStringLiteral("registro 7"))) << erro.toStdString();
  EXPECT_EQ(json::qs(eventos[0]["dados"]["copia_preservada"].get<std::string>()),
            suporte(QStringLiteral("automations/")) + copias[0]);

  // The next change writes what loaded; the copy aside stays the only one.
  rodar(servico->definirAtiva(QStringLiteral("7"), true));
  const Json depois = documento();
  ASSERT_EQ(depois["automacoes"].size(), 2u);
  EXPECT_EQ(depois["automacoes"][0]["ultimo_estado"], "interrompida");
  EXPECT_EQ(depois["apagadas"], (Json{{"velha", 3}, {"nula", 0}}));
  EXPECT_EQ(copiasDeLado().size(), 1);
}

// A document that is not JSON starts the service empty, copied aside.
TEST_F(ServicoDeAutomacoes, DocumentoIlegivelComecaVazio) {
  gravar(QByteArray("{\"automacoes\": [ nao é json"));
  rodar(servico->carregar());
  EXPECT_TRUE(servico->tudo().isEmpty());
  EXPECT_EQ(copiasDeLado().size(), 1);
  rodar(servico->criar(nova("Resuma", FrequenciaAutomacao::umaVez, kBase)));
  EXPECT_EQ(documento()["automacoes"].size(), 1u);
  EXPECT_EQ(copiasDeLado().size(), 1);
}

// Nothing runs at load; each 20 s check starts what is due, in list order
// and with the check's moment; a daily one missed for three days runs once
// and keeps its minute of the day; a single run switches itself off; the
// moment itself counts as due.
TEST_F(ServicoDeAutomacoes, AChecagemDe20sComecaOQueVenceu) {
  Json doc = Json::object();
  doc["automacoes"] = Json::array({
      registro("diaria", "diariamente", kBase - 3 * kDia),
      registro("pausada", "aCadaHora", kBase - kDia, Json{{"ativa", false}}),
      registro("igual", "umaVez", kBase + 20000),
      registro("hora", "aCadaHora", kBase + 60000),
  });
  gravar(doc);
  rodar(servico->carregar());
  rodar(servico->carregar());
  EXPECT_EQ(relogio.pendentes(), 1);
  relogio.avancar(19999);
  tela();
  EXPECT_TRUE(pedidos.isEmpty());

  avancar(1, 2);
  EXPECT_EQ(pedidos, (QStringList{QStringLiteral("diaria"), QStringLiteral("igual")}));
  const Automacao d = a("diaria");
  EXPECT_TRUE(d.executando);
  EXPECT_EQ(d.ultimoEstado, QStringLiteral("rodando"));
  EXPECT_EQ(d.ultimaTarefaId, QStringLiteral("t1"));
  EXPECT_EQ(d.execucoes, 1);
  EXPECT_EQ(d.ultimaExecucao, kBase + 20000);
  EXPECT_EQ(d.proximaExecucao, kBase + kDia);
  EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(d.proximaExecucao).time(), QTime(9, 7));
  EXPECT_FALSE(a("igual").ativa);
  EXPECT_EQ(a("igual").proximaExecucao, kBase + 20000);
  EXPECT_EQ(a("igual").ultimaTarefaId, QStringLiteral("t2"));
  EXPECT_EQ(documento()["automacoes"][0]["ultimo_estado"], "rodando");

  // Running ones and switched-off ones are not picked again.
  avancar(20000, 2);
  avancar(20000, 3);
  EXPECT_EQ(pedidos.last(), QStringLiteral("hora"));
  EXPECT_EQ(a("hora").proximaExecucao, kBase + 60000 + kHora);
  EXPECT_EQ(a("pausada").execucoes, 0);
  EXPECT_GE(sincronias, 6);
}

// A single run after its moment switches off; run now runs it again and
// leaves it off; switched on with its time past, the next check runs it
// and switches it off again. Running now one that runs starts a second
// worker, and only the newer task's end closes the run. A running
// automation cannot be edited; an edit keeps its conversation, device and
// counters.
TEST_F(ServicoDeAutomacoes, PausarExecutarAgoraEditarEExcluir) {
  rodar(servico->carregar());
  for (const auto &[conversa, instrucao] :
       {std::pair{" ", "Resuma"}, std::pair{"c1", "   "}}) {
    NovaAutomacao n = nova(instrucao, FrequenciaAutomacao::umaVez, kBase);
    n.conversaId = QString::fromUtf8(conversa);
    try {
      rodar(servico->criar(n));
      ADD_FAILURE() << "created without " << (QString::fromUtf8(conversa).trimmed().isEmpty() ? "conversation" : "instruction");
    } catch (const std::invalid_argument &e) {
      EXPECT_STREQ(e.what(), "Automação precisa de conversa e instrução.");
    }
  }
  EXPECT_TRUE(servico->tudo().isEmpty());

  NovaAutomacao n = nova("  Resuma o dia  ", FrequenciaAutomacao::umaVez, kBase + 30000);
  n.titulo = QStringLiteral("   ");
  n.perfil = QStringLiteral(" revisor ");
  const Automacao criada = rodar(servico->criar(n));
  ASSERT_TRUE(criada.id.startsWith(QStringLiteral("auto-")));
  EXPECT_EQ(criada.id.mid(5).toLongLong() / 1000, kBase);
  EXPECT_EQ(criada.titulo, QStringLiteral("Automação"));
  EXPECT_EQ(criada.instrucao, QStringLiteral("Resuma o dia"));
  EXPECT_EQ(criada.conversaId, QStringLiteral("c1"));
  EXPECT_EQ(criada.perfil, QStringLiteral("revisor"));
  EXPECT_EQ(criada.aparelhoId, QStringLiteral("pc"));
  EXPECT_TRUE(criada.ativa && criada.pendenteSync);
  EXPECT_EQ(servico->daConversa(QStringLiteral("c1")).size(), 1);
  EXPECT_TRUE(servico->daConversa(QStringLiteral(" c1")).isEmpty());
  const QString id = criada.id;
  auto agora = [&] { return servico->porId(id).value_or(Automacao()); };

  avancar(20000, 0);
  avancar(20000, 1);
  EXPECT_FALSE(agora().ativa);
  rodar(servico->registrarConclusao(QStringLiteral("t1"), QStringLiteral("terminou")));
  EXPECT_FALSE(agora().executando);
  EXPECT_EQ(agora().ultimoEstado, QStringLiteral("terminou"));

  rodar(servico->executarAgora(id));
  EXPECT_EQ(pedidos.size(), 2);
  EXPECT_FALSE(agora().ativa);
  EXPECT_EQ(agora().proximaExecucao, kBase + 30000);
  EXPECT_EQ(agora().execucoes, 2);
  try {
    rodar(servico->atualizar(id, nova("Outra", FrequenciaAutomacao::diariamente, kBase)));
    ADD_FAILURE() << "edited while running";
  } catch (const ErroDeEstado &e) {
    EXPECT_EQ(e.texto(), QStringLiteral("Não é possível editar uma automação em execução."));
  }
  EXPECT_EQ(agora().instrucao, QStringLiteral("Resuma o dia"));
  rodar(servico->executarAgora(id));
  EXPECT_EQ(agora().ultimaTarefaId, QStringLiteral("t3"));
  rodar(servico->registrarConclusao(QStringLiteral("t2"), QStringLiteral("falhou")));
  EXPECT_TRUE(agora().executando);
  rodar(servico->registrarConclusao(QStringLiteral("t3"), QStringLiteral("parada")));
  EXPECT_FALSE(agora().executando);
  EXPECT_EQ(agora().ultimoEstado, QStringLiteral("parada"));

  rodar(servico->definirAtiva(id, true));
  avancar(20000, 4);
  EXPECT_FALSE(agora().ativa);
  rodar(servico->registrarConclusao(QStringLiteral("t4"), QStringLiteral("terminou")));
  // Paused, nothing is due however late it gets.
  rodar(servico->definirAtiva(id, false));
  NovaAutomacao edicao = nova("  Resuma a semana ", FrequenciaAutomacao::semanalmente, kBase - kDia);
  edicao.conversaId = QStringLiteral("outra");
  edicao.provedorId = QStringLiteral("p1");
  edicao.modelo = QStringLiteral("m|1");
  rodar(servico->atualizar(id, edicao));
  avancar(40000, 4);
  const Automacao editada = agora();
  EXPECT_EQ(editada.revisao, 1);
  EXPECT_EQ(editada.instrucao, QStringLiteral("Resuma a semana"));
  EXPECT_EQ(editada.frequencia, FrequenciaAutomacao::semanalmente);
  EXPECT_EQ(editada.proximaExecucao, kBase - kDia);
  EXPECT_EQ(editada.perfil, QString());
  EXPECT_EQ(editada.modelo, QStringLiteral("m|1"));
  EXPECT_EQ(editada.conversaId, QStringLiteral("c1"));
  EXPECT_EQ(editada.aparelhoId, QStringLiteral("pc"));
  EXPECT_EQ(editada.execucoes, 4);
  try {
    rodar(servico->atualizar(QStringLiteral("nenhuma"), edicao));
    ADD_FAILURE() << "edited an unknown automation";
  } catch (const std::invalid_argument &e) {
    EXPECT_STREQ(e.what(), "Automação inválida ou sem instrução.");
  }

  // Deleting leaves a tombstone with its revision, exported for the account.
  rodar(servico->excluir(id));
  EXPECT_TRUE(servico->tudo().isEmpty());
  EXPECT_EQ(servico->apagadas(), (QList<std::pair<QString, qint64>>{{id, 1}}));
  const QList<Json> saida = servico->paraSincronia();
  ASSERT_EQ(saida.size(), 1);
  EXPECT_EQ(saida[0], (Json{{"id", json::u8(id)}, {"revisao", 1}, {"apagada", true}, {"aparelho_id", "pc"}}));
  EXPECT_EQ(documento()["apagadas"], (Json{{json::u8(id), 1}}));
  // The end of a worker of a deleted automation changes nothing.
  rodar(servico->registrarConclusao(QStringLiteral("t4"), QStringLiteral("terminou")));
  EXPECT_TRUE(servico->tudo().isEmpty());
}

// A refused start marks the record, logs why, keeps the counted run and the
// advanced schedule, and is not retried before it is due again. Without an
// executor nothing starts and nothing changes.
TEST_F(ServicoDeAutomacoes, InicioRecusadoEFaltaDeExecutor) {
  Json doc = Json::object();
  doc["automacoes"] = Json::array({registro("diaria", "diariamente", kBase)});
  gravar(doc);
  rodar(servico->carregar());
  recusa = QStringLiteral("Esta conversa já tem 4 trabalhadores rodando.");
  avancar(20000, 1);
  Automacao d = a("diaria");
  EXPECT_FALSE(d.executando);
  EXPECT_EQ(d.ultimoEstado, QStringLiteral("falhou ao iniciar"));
  EXPECT_EQ(d.execucoes, 1);
  EXPECT_EQ(d.proximaExecucao, kBase + kDia);
  EXPECT_EQ(documento()["automacoes"][0]["ultimo_estado"], "falhou ao iniciar");
  const QList<Json> eventos = eventosDoLog();
  ASSERT_EQ(eventos.size(), 1);
  EXPECT_EQ(eventos[0]["evento"], "automacao_falhou_ao_iniciar");
  EXPECT_EQ(eventos[0]["nivel"], "erro");
  EXPECT_EQ(eventos[0]["dados"], (Json{{"automacao", "diaria"}, {"erro", "Esta conversa já tem 4 trabalhadores rodando."}}));
  avancar(20000, 1);

  servico->iniciarExecucao = nullptr;
  rodar(servico->executarAgora(QStringLiteral("diaria")));
  relogio.avancar(kDia);
  tela();
  EXPECT_EQ(a("diaria").execucoes, 1);
  EXPECT_EQ(a("diaria").ultimoEstado, QStringLiteral("falhou ao iniciar"));
}

// The merge keeps this device's records as the account has them: another
// device's elements are skipped, a deletion removes the record and its
// tombstone, a run-now request is confirmed and answered once, unconfirmed
// local changes survive with this device's id, confirmed ones the reply
// lacks go. An element it cannot read changes nothing.
TEST_F(ServicoDeAutomacoes, SincroniaComAConta) {
  Json doc = Json::object();
  doc["automacoes"] = Json::array({
      registro("confirmada", "umaVez", kBase, Json{{"aparelho_id", "pc"}, {"pendente_sync", false}}),
      registro("de-outro", "umaVez", kBase, Json{{"aparelho_id", "outro"}, {"pendente_sync", false}}),
      registro("pendente", "umaVez", kBase, Json{{"aparelho_id", "outro"}}),
      registro("sem-dono", "umaVez", kBase, Json{{"pendente_sync", false}}),
      registro("removida", "umaVez", kBase, Json{{"aparelho_id", "pc"}}),
  });
  doc["apagadas"] = Json{{"antiga", 2}, {"confirmada-la", 5}};
  gravar(doc);
  rodar(servico->carregar());
  servico->aparelhoId.clear();
  const QList<Json> saida = servico->paraSincronia();
  ASSERT_EQ(saida.size(), 7);
  EXPECT_EQ(saida[1]["aparelho_id"], "outro");
  EXPECT_EQ(saida[3]["aparelho_id"], "");
  EXPECT_EQ(saida[6], (Json{{"id", "confirmada-la"}, {"revisao", 5}, {"apagada", true}, {"aparelho_id", ""}}));

  const QList<Json> resposta = {
      registro("de-la", "umaVez", kBase, Json{{"aparelho_id", "outro"}}),
      Json{{"id", "removida"}, {"apagada", true}, {"aparelho_id", "pc"}},
      registro("remota", "aCadaHora", kBase,
               Json{{"aparelho_id", "pc"}, {"executar_agora_em", 5}, {"executar_agora_confirmado_em", 2},
                    {"executando", true}, {"ultimo_estado", "rodando"}}),
      registro("confirmada-la", "umaVez", kBase, Json{{"aparelho_id", "pc"}, {"titulo", "primeira"}}),
      registro("sem-instrucao", "umaVez", kBase, Json{{"aparelho_id", "pc"}, {"instrucao", ""}}),
      Json("texto"),
      registro("confirmada-la", "umaVez", kBase,
               Json{{"aparelho_id", "pc"}, {"titulo", "segunda"}, {"executar_agora_em", 1}}),
  };
  const QStringList rodarAgora = rodar(servico->aplicarSincronia(resposta, QStringLiteral("pc")));
  EXPECT_EQ(rodarAgora, (QStringList{QStringLiteral("remota"), QStringLiteral("confirmada-la")}));
  QStringList ids;
  for (const Automacao &x : servico->tudo()) ids << x.id + u'@' + x.aparelhoId;
  EXPECT_EQ(ids, (QStringList{QStringLiteral("de-outro@outro"), QStringLiteral("remota@pc"),
                              QStringLiteral("confirmada-la@pc"), QStringLiteral("pendente@pc")}));
  EXPECT_EQ(a("confirmada-la").titulo, QStringLiteral("segunda"));
  EXPECT_FALSE(a("remota").pendenteSync);
  EXPECT_TRUE(a("remota").executando);
  EXPECT_EQ(a("remota").ultimoEstado, QStringLiteral("rodando"));
  EXPECT_EQ(a("remota").executarAgoraConfirmadoEm, 5);
  EXPECT_TRUE(a("pendente").pendenteSync);
  EXPECT_EQ(servico->apagadas(), (QList<std::pair<QString, qint64>>{{QStringLiteral("antiga"), 2}}));
  EXPECT_EQ(documento()["automacoes"].size(), 4u);
  EXPECT_EQ(servico->paraSincronia()[1]["executar_agora_confirmado_em"], 5);

  const QList<Json> ruim = {Json{{"id", "x"}, {"apagada", true}, {"aparelho_id", "pc"}},
                            registro("remota", "umaVez", kBase, Json{{"aparelho_id", "pc"}, {"revisao", "dois"}})};
  EXPECT_THROW(rodar(servico->aplicarSincronia(ruim, QStringLiteral("pc"))), ErroDeAutomacao);
  EXPECT_EQ(servico->tudo().size(), 4);
  EXPECT_EQ(a("remota").frequencia, FrequenciaAutomacao::aCadaHora);
}
