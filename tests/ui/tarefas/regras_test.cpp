// The tasks panel's rules: a task's look and meta line, the time texts and
// the badge, and an agentic turn's stage line.

#include "ui/tarefas/executores_da_pagina.h"
#include "ui/tarefas/regras_das_tarefas_longas.h"
#include "ui/tarefas/regras_do_painel_de_tarefas.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace painel_tarefas;

namespace {

Tarefa tarefa(EstadoTarefa e, std::optional<qint64> codigo = {}, bool remota = false) {
  Tarefa t;
  t.estado = e;
  t.codigoSaida = codigo;
  t.remota = remota;
  t.inicio = 1000;
  t.fim = 1000 + 65000;
  return t;
}

} // namespace

TEST(RegrasDoPainelDeTarefas, VisualEMetaDaTarefa) {
  struct Caso {
    const char *nome;
    Tarefa t;
    VisualDaTarefa visual;
    const char *meta;
  };
  const Caso casos[] = {
      {"saída 2", tarefa(EstadoTarefa::terminou, 2), {"erro", "error_outline", "falhou"}, "falhou · 1min 5s · saída 2"},
      {"saída 0", tarefa(EstadoTarefa::terminou, 0), {"verde", "check_circle_outline", "concluída"}, "concluída · 1min 5s"},
      {"sem saída", tarefa(EstadoTarefa::terminou), {"verde", "check_circle_outline", "concluída"}, "concluída · 1min 5s"},
      {"remota", tarefa(EstadoTarefa::terminou, 0, true), {"verde", "check_circle_outline", "concluída"},
       "concluída · 1min 5s · SSH"},
      {"falhou", tarefa(EstadoTarefa::falhou), {"erro", "error_outline", "falhou"}, "falhou · 1min 5s"},
      {"pausada", tarefa(EstadoTarefa::pausada), {"ardosia", "pause_circle_outline", "pausada"}, "pausada · 1min 5s"},
      {"rodando", tarefa(EstadoTarefa::rodando), {"primaria", "autorenew", "rodando"}, "rodando · 1min 5s"},
      {"parada", tarefa(EstadoTarefa::parada), {"mudo", "stop_circle", "parada"}, "parada · 1min 5s"},
  };
  for (const Caso &c : casos) {
    EXPECT_EQ(visualDe(c.t), c.visual) << c.nome;
    EXPECT_EQ(metaDaTarefa(c.t, 0), QString::fromUtf8(c.meta)) << c.nome;
  }
}

TEST(RegrasDoPainelDeTarefas, TemposSelosEFichas) {
  EXPECT_EQ(tempo(42000), QStringLiteral("42s"));
  EXPECT_EQ(tempo(723999), QStringLiteral("12min 3s"));
  EXPECT_EQ(tempo(-5), QStringLiteral("0s"));
  const QDateTime h(QDate(2024, 3, 1), QTime(9, 5));
  EXPECT_EQ(horario(h.toMSecsSinceEpoch()), QStringLiteral("09:05"));
  EXPECT_EQ(seloDaContagem(0), QString());
  EXPECT_EQ(seloDaContagem(99), QStringLiteral("99"));
  EXPECT_EQ(seloDaContagem(100), QStringLiteral("99+"));
  Tarefa t;
  t.tokensUsados = 1200;
  EXPECT_EQ(tokensDe(t), QStringLiteral("1200"));
  t.orcamentoTokens = 50000;
  EXPECT_EQ(tokensDe(t), QStringLiteral("1200/50000"));
  t.permissoesHerdadas = {{QStringLiteral("a"), QStringLiteral("permitir")}, {QStringLiteral("b"), QStringLiteral("negar")},
                          {QStringLiteral("c"), QStringLiteral("permitir")}};
  EXPECT_EQ(permissoesPermitidas(t), 2);
  EXPECT_EQ(perfilDe(t), QString());
  t.perfilAgente = Json{{"id", "r"}, {"nome", "Revisora"}};
  EXPECT_EQ(perfilDe(t), QStringLiteral("Revisora"));
}

TEST(RegrasDoPainelDeTarefas, EtapaDoTurno) {
  auto turno = [](const char *etapa, const char *status, bool retomada) {
    Message m;
    m.status = QString::fromLatin1(status);
    ExecucaoDaTarefa e;
    e.etapa = QString::fromLatin1(etapa);
    e.retomadaDisponivel = retomada;
    m.execucao = e;
    return m;
  };
  struct Caso {
    Message m;
    EstadoDaExecucao estado;
    const char *etapa;
  };
  const Caso casos[] = {
      {turno("executando", "streaming", false), EstadoDaExecucao::viva, "Executando a tarefa"},
      {turno("executando", "completed", true), EstadoDaExecucao::parada, "Execução pronta para retomar"},
      {turno("executando", "failed", false), EstadoDaExecucao::parada, "Parou antes de terminar"},
      {turno("concluida", "completed", false), EstadoDaExecucao::concluida, "Tarefa concluída e verificada"},
      {turno("desfeita", "completed", false), EstadoDaExecucao::concluida, "Alterações desfeitas"},
      {turno("falhou", "completed", false), EstadoDaExecucao::falhou, "A tarefa falhou"},
      {turno("bloqueada", "completed", false), EstadoDaExecucao::parada, "Tarefa bloqueada"},
  };
  for (const Caso &c : casos) {
    EXPECT_EQ(estadoDaExecucao(c.m), c.estado) << c.etapa;
    EXPECT_EQ(etapaDaExecucao(c.m), QString::fromUtf8(c.etapa));
  }
}

// The long-tasks page's wording.
TEST(RegrasDasTarefasLongas, DuracoesTamanhosEDinheiro) {
  using namespace tarefas_longas;
  const std::pair<qint64, const char *> duracoes[] = {
      {480 * 60000LL, "8h 00min"}, {90 * 60000LL, "1h 30min"}, {30 * 60000LL, "30min 00s"},
      {61000, "1min 01s"},         {42000, "42s"},             {0, "0s"}};
  for (const auto &[ms, texto] : duracoes) EXPECT_EQ(duracaoCurta(ms), QString::fromUtf8(texto)) << ms;
  const std::pair<qint64, const char *> tamanhos[] = {{2048, "2 GB"}, {1536, "1.5 GB"}, {1024, "1 GB"}, {512, "512 MB"}};
  for (const auto &[mb, texto] : tamanhos) EXPECT_EQ(tamanho(mb), QString::fromUtf8(texto)) << mb;
  EXPECT_EQ(dinheiro(1000), QStringLiteral("R$ 10.00"));
  EXPECT_EQ(dinheiro(1234), QStringLiteral("R$ 12.34"));
  EXPECT_EQ(opcoesCom({120, 240}, 90), (QList<qint64>{90, 120, 240}));
  EXPECT_EQ(opcoesCom({120, 240}, 240), (QList<qint64>{120, 240}));
  MissaoLonga m;
  m.custoCentavos = 250;
  EXPECT_EQ(orcamentoDaMissao(m), QStringLiteral("R$ 2.50 · sem teto"));
  m.orcamentoMaximoCentavos = 0;
  EXPECT_EQ(orcamentoDaMissao(m), QStringLiteral("R$ 2.50 · sem teto"));
  m.orcamentoMaximoCentavos = 1000;
  EXPECT_EQ(orcamentoDaMissao(m), QStringLiteral("R$ 2.50 / R$ 10.00"));
}

// The new-execution dialog's texts as a request, and a new executor's id.
TEST(ExecutoresDaPagina, PedidoDosTextosDoDialogo) {
  struct Caso {
    const char *limite;
    const char *orcamento;
    int minutos;
    qint64 centavos;
  };
  const Caso casos[] = {
      {"30", "12,5", 30, 1250}, {" 90 ", "0.015", 90, 2}, {"meia hora", "caro", 45, 0}, {"", "", 45, 0}, {"0", "3", 0, 300},
  };
  for (const Caso &c : casos) {
    const PedidoExecucaoExterna p =
        ExecutoresDaPagina::pedidoDe(QStringLiteral("c-1"), 1700000000000001, QStringLiteral(" https://git/r.git "),
                                     QStringLiteral(" HEAD "), QStringLiteral("linux"), QStringLiteral(" make \n"),
                                     QString::fromUtf8(c.limite), QString::fromUtf8(c.orcamento), false);
    EXPECT_EQ(p.timeoutMinutes, c.minutos) << c.limite;
    EXPECT_EQ(p.budgetCents, c.centavos) << c.orcamento;
    EXPECT_EQ(p.id, QStringLiteral("run-1700000000000001"));
    EXPECT_EQ(p.repository, QStringLiteral("https://git/r.git"));
    EXPECT_EQ(p.command, QStringLiteral("make"));
  }
  // A limit out of range passes here and is refused by the request's check.
  EXPECT_THROW(ExecutoresDaPagina::pedidoDe(QStringLiteral("c-1"), 1, QStringLiteral("r"), QStringLiteral("HEAD"),
                                            QStringLiteral("linux"), QStringLiteral("make"), QStringLiteral("0"),
                                            QStringLiteral("0"), false)
                   .validar(),
               std::exception);
  // No whole number of cents: refused in the request's own words.
  for (const char *sem : {"inf", "-inf", "nan", "1e300"}) {
    try {
      ExecutoresDaPagina::pedidoDe(QStringLiteral("c-1"), 1, QStringLiteral("r"), QStringLiteral("HEAD"),
                                   QStringLiteral("linux"), QStringLiteral("make"), QStringLiteral("45"),
                                   QString::fromLatin1(sem), false);
      ADD_FAILURE() << sem;
    } catch (const std::exception &e) {
      EXPECT_STREQ(e.what(), "Pedido de execução externa inválido.") << sem;
    }
  }
}

TEST(ExecutoresDaPagina, IdDeUmExecutorNovo) {
  EXPECT_EQ(ExecutoresDaPagina::idNovo(QStringLiteral("  Build Própria #2 "), 42), QStringLiteral("external.build-pr-pria-2.42"));
  EXPECT_EQ(ExecutoresDaPagina::idNovo(QStringLiteral("*** !!"), 42), QStringLiteral("external.executor.42"));
  // A slug past 105 characters makes an id the catalogue refuses.
  ConfiguracaoExecutorExterno c;
  c.id = ExecutoresDaPagina::idNovo(QString(106, u'a'), 1700000000000);
  c.name = QStringLiteral("a");
  c.endpoint = QUrl(QStringLiteral("https://ex.com/v1"));
  try {
    c.validar();
    ADD_FAILURE();
  } catch (const std::exception &e) {
    EXPECT_STREQ(e.what(), "ID de executor inválido.");
  }
}
