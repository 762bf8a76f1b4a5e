// The task tools as the model calls them, through the dispatcher, over a
// real store and real processes.

#include "apoio.h"
#include "core/ferramentas/despachante.h"
#include "core/tarefas/ramos_de_tarefas.h"

namespace {

class RamosDeTarefas : public ComTarefas {
protected:
  void SetUp() override {
    ComTarefas::SetUp();
    registrarRamosDeTarefas(ferramentas, *tarefas);
    contexto.conversaId = QStringLiteral("c1");
    contexto.mensagemId = QStringLiteral("m1");
  }
  RespostaFerramenta chamar(const QString &nome, const Json &args) {
    PedidoFerramenta p;
    p.id = QStringLiteral("x");
    p.nome = nome;
    p.argumentos = args;
    return rodar(ferramentas.atender(p, contexto));
  }
  Projetos projetos{nullptr};
  Checkpoints checkpoints{QString()};
  Ferramentas ferramentas{&projetos, &checkpoints};
  ContextoDaChamada contexto;
};

} // namespace

TEST_F(RamosDeTarefas, ComecaAcompanhaEPara) {
  EXPECT_TRUE(ferramentas.temRamo(QStringLiteral("rodar_em_segundo_plano")));
  RespostaFerramenta r = chamar(QStringLiteral("ver_tarefas"), Json::object());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("0 tarefa(s)"));
  EXPECT_EQ(r.texto, QStringLiteral("Nenhuma tarefa em segundo plano."));

  r = chamar(QStringLiteral("rodar_em_segundo_plano"),
             Json{{"comando", "head -c 4001 /dev/zero | tr '\\0' x; echo; sleep 120"}, {"titulo", "longo"}});
  ASSERT_TRUE(r.ok) << r.texto.toStdString();
  EXPECT_EQ(r.rotulo, QStringLiteral("Rodando atrás: longo"));
  const QString id = r.texto.section(QStringLiteral("id="), 1).section(u'.', 0, 0);
  EXPECT_EQ(r.texto, QStringLiteral("Comecei em segundo plano. id=") + id +
                         QStringLiteral(". Use ver_tarefas para acompanhar; a pessoa também vê e pode parar."));
  const Tarefa *t = tarefas->porId(id);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->escopo, QStringLiteral("m1"));
  EXPECT_EQ(t->conversaId, QStringLiteral("c1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return tarefas->porId(id)->saida().size() >= 4002; }, 60000));

  r = chamar(QStringLiteral("ver_tarefas"), Json{{"id", " " + json::u8(id) + " "}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("longo — rodando"));
  const QString saida = r.texto.section(QStringLiteral("\n--- saída ---\n"), 1);
  EXPECT_EQ(saida.size(), 4000);  // the last 4,000 of 4,002
  EXPECT_TRUE(json::ler(r.texto.section(QStringLiteral("\n--- saída ---\n"), 0, 0)));

  r = chamar(QStringLiteral("ver_tarefas"), Json{{"id", "t-nada"}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Tarefa t-nada não existe"));
  EXPECT_EQ(r.texto, QStringLiteral("Não há tarefa com id t-nada."));

  r = chamar(QStringLiteral("parar_tarefa"), Json{{"id", json::u8(id)}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Parou ") + id);
  EXPECT_EQ(r.texto, QStringLiteral("Tarefa ") + id + QStringLiteral(" parada."));
  r = chamar(QStringLiteral("parar_tarefa"), Json{{"id", json::u8(id)}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Nada a parar em ") + id);
  EXPECT_EQ(r.texto, QStringLiteral("A tarefa ") + id + QStringLiteral(" não existe ou já tinha terminado."));
  r = chamar(QStringLiteral("ver_tarefas"), Json::object());
  EXPECT_EQ(r.rotulo, QStringLiteral("1 tarefa(s)"));
  EXPECT_EQ(json::ler(r.texto)->at("estado"), "parada");
}

TEST_F(RamosDeTarefas, RecusaDaPortaChegaAoModeloSemTarefa) {
  rodar(permissoes->definir(Capacidade::terminalLocal, Permissao::negar));
  const RespostaFerramenta r = chamar(QStringLiteral("rodar_em_segundo_plano"), Json{{"comando", "true"}});
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.texto.contains(QStringLiteral("Terminal deste computador"))) << r.texto.toStdString();
  EXPECT_TRUE(tarefas->tudo().isEmpty());
}

TEST_F(RamosDeTarefas, SemOServicoNaoEOferecida) {
  tarefas.reset();
  EXPECT_FALSE(ferramentas.temRamo(QStringLiteral("rodar_em_segundo_plano")));
  EXPECT_FALSE(ferramentas.temRamo(QStringLiteral("ver_tarefas")));
  EXPECT_FALSE(ferramentas.temRamo(QStringLiteral("parar_tarefa")));
}

TEST_F(RamosDeTarefas, ComandoLongoViraTarefa) {
  const RespostaFerramenta r =
      chamar(QStringLiteral("rodar_comando"), Json{{"comando", "echo feito"}, {"duracao_estimada_segundos", 60}});
  ASSERT_TRUE(r.ok) << r.texto.toStdString();
  EXPECT_EQ(r.nome, QStringLiteral("rodar_em_segundo_plano"));
  EXPECT_EQ(r.rotulo, QStringLiteral("Rodando atrás: echo feito"));
  EXPECT_TRUE(r.texto.startsWith(QStringLiteral("Comando longo promovido automaticamente para uma tarefa durável. id=t")));
  ASSERT_EQ(tarefas->tudo().size(), 1);
  const Tarefa *t = ateTerminar(tarefas->tudo().first().id);
  EXPECT_EQ(t->estado, EstadoTarefa::terminou);
  EXPECT_EQ(t->saida(), QStringLiteral("feito\n"));
}

// A task the tools start joins the conversation's long mission. One that
// ended while starting (its folder is gone) is reported at once to the
// mission and once more to the completion hook; without a mission its end
// is told only once.
TEST_F(RamosDeTarefas, TarefaEntraNaMissaoDaConversa) {
  QStringList registradas, naMissao;
  bool temMissao = true;
  ferramentas.ganchos.missoes.registrarTarefa = [&](qint64, QString c, QString id) -> QCoro::Task<bool> {
    registradas << c + u':' + id;
    co_return temMissao;
  };
  ferramentas.ganchos.missoes.concluirTarefa = [&](qint64, QString c, QString saida, bool sucesso,
                                                   QString id) -> QCoro::Task<bool> {
    naMissao << c + u':' + id + (sucesso ? QStringLiteral(":ok:") : QStringLiteral(":falhou:")) + saida;
    co_return true;
  };
  const auto idDe = [](const RespostaFerramenta &r) { return r.texto.section(QStringLiteral("id="), 1).section(u'.', 0, 0); };
  RespostaFerramenta r =
      chamar(QStringLiteral("rodar_comando"), Json{{"comando", "sleep 120"}, {"duracao_estimada_segundos", 60}});
  ASSERT_TRUE(r.ok) << r.texto.toStdString();
  const QString longa = idDe(r);
  EXPECT_EQ(registradas, QStringList{QStringLiteral("c1:") + longa});
  EXPECT_TRUE(naMissao.isEmpty());

  Projeto sumido;
  sumido.nome = QStringLiteral("sumido");
  sumido.caminho = pastas.temporaria + QStringLiteral("/pasta-que-nao-existe");
  contexto.projeto = sumido;
  r = chamar(QStringLiteral("rodar_em_segundo_plano"), Json{{"comando", "true"}});
  ASSERT_TRUE(r.ok) << r.texto.toStdString();
  const QString caiu = idDe(r);
  ASSERT_EQ(tarefas->porId(caiu)->estado, EstadoTarefa::falhou);
  ASSERT_EQ(naMissao.size(), 1);
  EXPECT_TRUE(naMissao[0].startsWith(QStringLiteral("c1:") + caiu + QStringLiteral(":falhou:"))) << naMissao[0].toStdString();
  EXPECT_EQ(concluidas.count(caiu), 2);

  temMissao = false;
  r = chamar(QStringLiteral("rodar_em_segundo_plano"), Json{{"comando", "true"}});
  const QString semMissao = idDe(r);
  EXPECT_EQ(tarefas->porId(semMissao)->estado, EstadoTarefa::falhou);
  EXPECT_EQ(naMissao.size(), 1);
  EXPECT_EQ(concluidas.count(semMissao), 1);
  EXPECT_EQ(registradas.size(), 3);
}
