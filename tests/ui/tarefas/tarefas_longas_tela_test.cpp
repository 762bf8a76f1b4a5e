// "Tarefas longas" in the program's own window, opened as its layout page,
// over the process's preferences and a real missions file: the policy's
// switches and drop-downs, the local limits and the isolation row, the
// mission cards and the regression review, by mouse, keyboard and screen
// reader, in both themes.
#include "core/ferramentas/catalogo_executores_externos.h"
#include "core/ferramentas/execucoes_externas.h"
#include "core/tarefas/missao_longa.h"
#include "data/preferencias/store.h"
#include "support/rodar.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tarefas/pagina_de_tarefas_longas.h"
#include "ui/tela.h"
#include "tools/executor/executor_falso.h"
#include "ui/zade/motor_falso.h"

#include <QCoroTimer>
#include <algorithm>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr qint64 kMinuto = 60'000;
// Started ten minutes ago: the live card's clock reads like a real one.
const qint64 kInicio = QDateTime::currentMSecsSinceEpoch() - 10 * kMinuto;

MissaoLonga missao(const char *conversa, EstadoMissaoLonga estado, qint64 atualizada) {
  MissaoLonga m;
  m.conversaId = QString::fromLatin1(conversa);
  m.id = QStringLiteral("ml-%1-%2").arg(kInicio).arg(m.conversaId);
  m.estado = estado;
  m.iniciadaEm = kInicio;
  m.atualizadaEm = atualizada;
  m.ciclo = 3;
  m.provedorId = QStringLiteral("prov-1");
  m.modelo = QStringLiteral("modelo-x");
  return m;
}

class TelaDasTarefasLongas : public ::testing::TestWithParam<const char *> {
protected:
  static void SetUpTestSuite() {
    pastasDoPrograma = new QTemporaryDir;
    Pastas::definir(pastasSob(pastasDoPrograma->path()));
    rodar(Store::instance().init());
  }

  void SetUp() override {
    tela::prepararGraficos();
    Store &s = Store::instance();
    for (const char *chave : {"tarefas_longas_ativas", "tarefa_longa_continuar_automaticamente",
                              "tarefa_longa_duracao_minutos", "tarefas_longas_simultaneas",
                              "tarefa_longa_processos_locais", "tarefa_longa_processos_por_tarefa",
                              "tarefa_longa_memoria_por_tarefa_mb", "tarefa_longa_cpu_por_tarefa_percentual",
                              "tarefa_longa_politica_rede", "tarefa_longa_reserva_disco_mb", "tarefa_longa_perda_rede",
                              "tarefa_longa_perda_ssh", "tarefa_longa_orcamento_centavos"})
      rodar(s.remover(QString::fromLatin1(chave)));
    raiz = pastas.path() + QStringLiteral("/long_tasks");
    GanchosDaPaginaDeTarefasLongas &g = ganchosDaPaginaDeTarefasLongas();
    g = GanchosDaPaginaDeTarefasLongas();
    // The diagnostic answers when the test lets it.
    g.diagnosticarIsolamento = [this](PoliticaRedeMissao rede) -> QCoro::Task<DiagnosticoIsolamentoTarefa> {
      redes << rede;
      ++diagnosticosEmCurso;
      while (!liberado) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
      --diagnosticosEmCurso;
      DiagnosticoIsolamentoTarefa d;
      d.nivel = rede == PoliticaRedeMissao::semRede ? NivelIsolamentoTarefa::forte : NivelIsolamentoTarefa::monitorado;
      d.mecanismo = rede == PoliticaRedeMissao::semRede ? QStringLiteral("Namespaces") : QStringLiteral("Monitor");
      d.detalhe = QStringLiteral("Limites aplicados ao processo.");
      co_return d;
    };
    g.abrirDiagnostico = [this] { controle.abrirPagina(QStringLiteral("diagnostico")); };
    montarMissoes({}, {});
    motor.instalar();
    ControleDaTela::instalar(&controle);
    prepararMotorQml(qml);
    QObject::connect(&qml, &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Raiz/Main.qml")));
    ASSERT_FALSE(qml.rootObjects().isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    janela = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
    janela->resize(1200, 1400);
    janela->show();
    janela->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    controle.definirVersao(QStringLiteral("0.1.0"));
    controle.definirAparencia(QString::fromLatin1(GetParam()), 1.0, true);
    controle.definirFase(QStringLiteral("raiz"));
  }
  void TearDown() override {
    controle.fecharPagina();
    tela::assentar(janela);
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    // A diagnostic still waiting reads this fixture: it ends before the fixture goes.
    liberado = true;
    EXPECT_TRUE(QTest::qWaitFor([this] { return diagnosticosEmCurso == 0; }, 3000));
    ganchosDaPaginaDeTarefasLongas() = GanchosDaPaginaDeTarefasLongas();
    ControleDaTela::instalar(nullptr);
    if (missoes) rodar(missoes->aguardarGravacoes());
    MissoesLongas::instalar(nullptr);
  }

  // The store over a missions file written as an earlier run left it.
  void montarMissoes(const QList<MissaoLonga> &lista, const QList<CenarioRegressaoMissao> &cenarios) {
    QDir().mkpath(raiz);
    Json m = Json::array(), r = Json::array();
    for (const MissaoLonga &x : lista) m.push_back(x.toJson());
    for (const CenarioRegressaoMissao &c : cenarios) r.push_back(c.toJson());
    QFile f(raiz + QStringLiteral("/missions.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(json::qtexto(Json{{"versao", 2}, {"missoes", m}, {"regressoes", r}}).toUtf8());
    f.close();
    MissoesLongas::instalar(nullptr);
    missoes = std::make_unique<MissoesLongas>(MissoesLongas::Servicos{raiz, [] { return kInicio + 200 * kMinuto; }});
    rodar(missoes->carregar());
    MissoesLongas::instalar(missoes.get());
  }

  QQuickItem *abrir() {
    controle.abrirPagina(QStringLiteral("tarefas-longas"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("TarefasLongasPage")); }, 5000))
        << avisos.join(QLatin1Char('\n')).toStdString();
    tela::assentar(janela);
    return item(QStringLiteral("TarefasLongasPage"));
  }
  PaginaDeTarefasLongas *vm() {
    QQuickItem *p = item(QStringLiteral("TarefasLongasPage"));
    return p ? p->property("estado").value<PaginaDeTarefasLongas *>() : nullptr;
  }
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  QQuickItem *em(QQuickItem *raiz, const QString &nome) const { return tela::itemVisivel(raiz, nome); }
  QQuickItem *lista(const char *chave) const { return item(QStringLiteral("tarefasLongas-") + QString::fromLatin1(chave)); }
  QString mostrado(const char *chave) const {
    QQuickItem *l = lista(chave);
    return l ? l->property("displayText").toString() : QStringLiteral("<nenhum>");
  }
  QStringList opcoes(const char *chave) const {
    QQuickItem *l = lista(chave);
    return l ? l->property("model").toStringList() : QStringList();
  }
  // The texts a screen reader reads under an item, in order.
  QStringList lidos(QQuickItem *raiz) const {
    QStringList r;
    tela::arvore(QAccessible::queryAccessibleInterface(janela), [&](QAccessibleInterface *i) {
      auto *dono = qobject_cast<QQuickItem *>(i->object());
      if (!i->state().invisible && dono && raiz->isAncestorOf(dono)) r << i->text(QAccessible::Name);
    });
    return r;
  }
  // Scrolls the page until the item is in view, as a person would.
  QQuickItem *ver(QQuickItem *i) {
    auto *rolo = tela::achar<QQuickItem>(janela, QStringLiteral("tarefasLongas-rolo"));
    if (!i || !rolo) return i;
    // Where it stands once the pending layout has run (a row just removed
    // above it moves it up).
    tela::assentar(janela);
    auto *conteudo = rolo->property("contentItem").value<QQuickItem *>();
    const qreal y = i->mapToItem(conteudo, QPointF()).y();
    const qreal maximo = std::max<qreal>(0, rolo->property("contentHeight").toReal() - rolo->height());
    rolo->setProperty("contentY", std::clamp<qreal>(y - 40, 0, maximo));
    tela::assentar(janela);
    return i;
  }
  bool clicar(QQuickItem *i) { return tela::clicar(janela, ver(i)); }
  void foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, nome + u'-' + QString::fromLatin1(GetParam()));
  }

  static inline QTemporaryDir *pastasDoPrograma = nullptr;
  QTemporaryDir pastas;
  QString raiz;
  std::unique_ptr<MissoesLongas> missoes;
  bool liberado = false;
  int diagnosticosEmCurso = 0;
  QList<PoliticaRedeMissao> redes;
  MotorFalso motor;
  ControleDaTela controle{false};
  QQmlApplicationEngine qml;
  QQuickWindow *janela = nullptr;
  QStringList avisos;
};

} // namespace

TEST_P(TelaDasTarefasLongas, PoliticaPadraoEGravadaAoEscolher) {
  ASSERT_TRUE(abrir());
  EXPECT_EQ(item(QStringLiteral("tarefasLongas-titulo"))->property("text").toString(), QStringLiteral("Tarefas longas"));
  EXPECT_TRUE(item(QStringLiteral("tarefasLongas-ativas"))->property("checked").toBool());
  EXPECT_TRUE(item(QStringLiteral("tarefasLongas-continuar"))->property("checked").toBool());
  const std::pair<const char *, const char *> padroes[] = {
      {"tarefa_longa_duracao_minutos", "8h 00min"},
      {"tarefas_longas_simultaneas", "4"},
      {"tarefa_longa_processos_locais", "4"},
      {"tarefa_longa_processos_por_tarefa", "64"},
      {"tarefa_longa_memoria_por_tarefa_mb", "4 GB"},
      {"tarefa_longa_cpu_por_tarefa_percentual", "90%"},
      {"tarefa_longa_politica_rede", "Conforme permissões do Vexora"},
      {"tarefa_longa_reserva_disco_mb", "2 GB"},
      {"tarefa_longa_perda_rede", "Aguardar e retomar"},
      {"tarefa_longa_perda_ssh", "Aguardar e retomar"},
      {"tarefa_longa_orcamento_centavos", "Sem teto adicional"},
  };
  for (const auto &[chave, texto] : padroes) EXPECT_EQ(mostrado(chave), QString::fromUtf8(texto)) << chave;
  // Until the diagnostic answers, the isolation row says it is looking.
  const QStringList recursos = lidos(item(QStringLiteral("tarefasLongas-recursos")));
  EXPECT_TRUE(recursos.contains(QStringLiteral("Processos por tarefa: 64. Limita compiladores, workers e watchers "
                                               "abertos por uma única missão.")))
      << recursos.join(u'|').toStdString();
  EXPECT_TRUE(recursos.contains(QStringLiteral("Proteção monitorada. Verificando a proteção disponível neste aparelho…")));
  liberado = true;
  EXPECT_TRUE(QTest::qWaitFor([&] { return vm()->isolamento().value(QStringLiteral("pronto")).toBool(); }, 3000));
  EXPECT_EQ(redes, QList<PoliticaRedeMissao>{PoliticaRedeMissao::conformePermissoes});
  EXPECT_TRUE(lidos(item(QStringLiteral("tarefasLongas-recursos")))
                  .contains(QStringLiteral("Proteção monitorada. Monitor · Limites aplicados ao processo.")));
  EXPECT_TRUE(item(QStringLiteral("tarefasLongas-vazio")));
  foto(QStringLiteral("tarefas-longas-padrao"));

  // Every drop-down writes its preference at once, and shows it back.
  Store &s = Store::instance();
  struct Escolha {
    const char *chave;
    int indice;
    const char *mostra;
    std::function<bool()> gravado;
  };
  const Escolha escolhas[] = {
      {"tarefa_longa_duracao_minutos", 0, "2h 00min", [&] { return s.duracaoMaximaTarefaLongaMinutos() == 120; }},
      {"tarefas_longas_simultaneas", 7, "8", [&] { return s.maxTarefasLongasSimultaneas() == 8; }},
      {"tarefa_longa_processos_locais", 1, "2", [&] { return s.maxProcessosLocaisTarefaLonga() == 2; }},
      {"tarefa_longa_processos_por_tarefa", 5, "512", [&] { return s.maxProcessosPorTarefaLonga() == 512; }},
      {"tarefa_longa_memoria_por_tarefa_mb", 0, "512 MB", [&] { return s.memoriaMaximaPorTarefaLongaMb() == 512; }},
      {"tarefa_longa_cpu_por_tarefa_percentual", 5, "Sem teto adicional",
       [&] { return s.cpuMaximaPorTarefaLongaPercentual() == 100; }},
      {"tarefa_longa_reserva_disco_mb", 6, "50 GB", [&] { return s.reservaMinimaDiscoTarefaLongaMb() == 51200; }},
      {"tarefa_longa_perda_rede", 1, "Pausar para revisar", [&] { return s.perdaRedeTarefaLonga() == u"pausar"; }},
      {"tarefa_longa_perda_ssh", 1, "Pausar para revisar", [&] { return s.perdaSshTarefaLonga() == u"pausar"; }},
      {"tarefa_longa_orcamento_centavos", 2, "R$ 25.00", [&] { return s.orcamentoTarefaLongaCentavos() == 2500; }},
      {"tarefa_longa_politica_rede", 1, "Sem acesso à rede", [&] { return s.politicaRedeTarefaLonga() == u"bloqueada"; }},
  };
  for (const Escolha &e : escolhas) {
    QQuickItem *l = lista(e.chave);
    ASSERT_TRUE(l) << e.chave;
    l->setProperty("currentIndex", e.indice);
    QMetaObject::invokeMethod(l, "activated", Q_ARG(int, e.indice));
    EXPECT_TRUE(QTest::qWaitFor(e.gravado, 3000)) << e.chave;
    tela::assentar(janela);
    EXPECT_EQ(mostrado(e.chave), QString::fromUtf8(e.mostra)) << e.chave;
  }
  // A new network policy asks for the diagnostic again, without network.
  liberado = true;
  EXPECT_TRUE(QTest::qWaitFor([&] { return vm()->isolamento().value(QStringLiteral("forte")).toBool(); }, 3000));
  EXPECT_EQ(redes.last(), PoliticaRedeMissao::semRede);
  const QStringList recursos2 = lidos(item(QStringLiteral("tarefasLongas-recursos")));
  EXPECT_TRUE(recursos2.contains(QStringLiteral("Proteção forte do sistema. Namespaces · Limites aplicados ao processo.")));
  EXPECT_TRUE(recursos2.contains(QStringLiteral("CPU máxima por tarefa: Sem teto adicional. Picos de compilação são "
                                                "preservados; somente uso alto sustentado encerra a árvore e mantém o "
                                                "checkpoint.")));

  // Off, the second switch stays with its value but cannot be changed.
  ASSERT_TRUE(clicar(item(QStringLiteral("tarefasLongas-ativas"))));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !s.tarefasLongasAtivas(); }, 3000));
  tela::assentar(janela);
  QQuickItem *continuar = item(QStringLiteral("tarefasLongas-continuar"));
  EXPECT_FALSE(continuar->isEnabled());
  EXPECT_TRUE(continuar->property("checked").toBool());
  EXPECT_FALSE(item(QStringLiteral("tarefasLongas-ativas"))->property("checked").toBool());
  foto(QStringLiteral("tarefas-longas-escolhas"));
}

// Stored values outside the fixed lists: offered in their place, or not.
TEST_P(TelaDasTarefasLongas, ValoresGuardadosForaDasListas) {
  Store &s = Store::instance();
  rodar(s.setDuracaoMaximaTarefaLongaMinutos(90));
  rodar(s.setOrcamentoTarefaLongaCentavos(1234));
  rodar(s.setMaxProcessosPorTarefaLonga(300));
  rodar(s.setMemoriaMaximaPorTarefaLongaMb(1536));
  ASSERT_TRUE(abrir());
  EXPECT_EQ(opcoes("tarefa_longa_duracao_minutos"),
            (QStringList{"1h 30min", "2h 00min", "4h 00min", "8h 00min", "12h 00min", "24h 00min", "48h 00min"}));
  EXPECT_EQ(mostrado("tarefa_longa_duracao_minutos"), QStringLiteral("1h 30min"));
  EXPECT_EQ(opcoes("tarefa_longa_orcamento_centavos"),
            (QStringList{"Sem teto adicional", "R$ 10.00", "R$ 12.34", "R$ 25.00", "R$ 50.00", "R$ 100.00"}));
  EXPECT_EQ(opcoes("tarefa_longa_processos_por_tarefa"), (QStringList{"16", "32", "64", "128", "256", "512"}));
  EXPECT_EQ(mostrado("tarefa_longa_memoria_por_tarefa_mb"), QStringLiteral("1.5 GB"));
  // Choosing another duration drops the extra option and keeps the choice.
  QQuickItem *l = lista("tarefa_longa_duracao_minutos");
  l->setProperty("currentIndex", 3);
  QMetaObject::invokeMethod(l, "activated", Q_ARG(int, 3));
  EXPECT_TRUE(QTest::qWaitFor([&] { return s.duracaoMaximaTarefaLongaMinutos() == 480; }, 3000));
  tela::assentar(janela);
  EXPECT_EQ(opcoes("tarefa_longa_duracao_minutos").size(), 6);
  EXPECT_EQ(mostrado("tarefa_longa_duracao_minutos"), QStringLiteral("8h 00min"));

  // Below 620 px the grid is one column.
  const auto colunas = [&] {
    QQuickItem *a = lista("tarefa_longa_duracao_minutos"), *b = lista("tarefas_longas_simultaneas");
    return a->mapToScene({}).y() == b->mapToScene({}).y() ? 2 : 1;
  };
  EXPECT_EQ(colunas(), 2);
  janela->resize(600, 1400);
  tela::assentar(janela);
  EXPECT_EQ(colunas(), 1);
}

TEST_P(TelaDasTarefasLongas, CartoesDasMissoesERevisao) {
  MissaoLonga viva = missao("c-viva", EstadoMissaoLonga::ativa, kInicio + 10 * kMinuto);
  viva.plano = {QStringLiteral("Ler o parser"), QStringLiteral("Rodar os testes")};
  viva.proximoPasso = QStringLiteral("Rodar os testes");
  viva.ultimoCheckpoint = QStringLiteral("cp-2");
  viva.executor = QStringLiteral("windows local");
  viva.orcamentoMaximoCentavos = 1000;
  viva.custoCentavos = 123;
  viva.pedido = QStringLiteral("  corrija o parser  ");
  for (int i = 1; i <= 7; ++i)
    viva.falhas << FalhaDaMissao{kInicio + i, QStringLiteral("falha %1").arg(i), QStringLiteral("x"), {}, {}};
  viva.tarefas = {TarefaDaMissao{QStringLiteral("t1"), kInicio, std::nullopt, std::nullopt, {}}};
  MissaoLonga parada = missao("c-parada", EstadoMissaoLonga::pausada, kInicio + 90 * kMinuto);
  CenarioRegressaoMissao c;
  c.id = QStringLiteral("rg-1");
  c.origemHash = QStringLiteral("h1");
  c.motivo = QStringLiteral("looped");
  c.cenario = QStringLiteral("Missão repete a mesma ação sem progresso.");
  c.ciclo = 4;
  c.temCheckpoint = true;
  c.criadoEm = c.atualizadoEm = kInicio;
  CenarioRegressaoMissao d = c;
  d.id = QStringLiteral("rg-2");
  d.origemHash = QStringLiteral("h2");
  d.temCheckpoint = false;
  montarMissoes({viva, parada}, {c, d});
  ASSERT_TRUE(abrir());
  EXPECT_FALSE(item(QStringLiteral("tarefasLongas-vazio")));

  QQuickItem *cartao = item(QStringLiteral("tarefasLongas-missao-c-viva"));
  ASSERT_TRUE(cartao);
  const QStringList v = lidos(cartao);
  for (const char *esperado : {"corrija o parser", "Em execução", "prov-1 · modelo-x", "Ciclo 3", "Executor: windows local",
                               "Checkpoint salvo", "1 tarefa em segundo plano", "Fechar interrompe com checkpoint",
                               "R$ 1.23 / R$ 10.00", "Plano persistido (2)", "Próximo passo: Rodar os testes",
                               "Histórico de falhas (7)", "Pausar", "Parar missão"})
    EXPECT_TRUE(v.contains(QString::fromUtf8(esperado))) << esperado << " em " << v.join(u'|').toStdString();
  // The failures open on demand: the newest five.
  ASSERT_TRUE(clicar(em(em(cartao, QStringLiteral("falhasDaMissao")), QStringLiteral("cabecaDaSecao"))));
  const QStringList f = lidos(em(cartao, QStringLiteral("falhasDaMissao")));
  EXPECT_TRUE(f.contains(QStringLiteral("falha 7")) && f.contains(QStringLiteral("falha 3")));
  EXPECT_FALSE(f.contains(QStringLiteral("falha 2")));
  ASSERT_TRUE(clicar(em(em(cartao, QStringLiteral("planoDaMissao")), QStringLiteral("cabecaDaSecao"))));

  QQuickItem *outra = item(QStringLiteral("tarefasLongas-missao-c-parada"));
  ASSERT_TRUE(outra);
  const QStringList p = lidos(outra);
  for (const char *esperado : {"Missão de Código", "Pausada", "1h 30min", "Executor: Não informado", "Sem checkpoint",
                               "Pode fechar com segurança", "R$ 0.00 · sem teto"})
    EXPECT_TRUE(p.contains(QString::fromUtf8(esperado))) << esperado << " em " << p.join(u'|').toStdString();
  EXPECT_FALSE(em(outra, QStringLiteral("pausarMissao")));
  EXPECT_FALSE(em(outra, QStringLiteral("pararMissao")));

  QQuickItem *cenario = item(QStringLiteral("tarefasLongas-regressao-rg-1"));
  ASSERT_TRUE(cenario);
  const QStringList r = lidos(cenario);
  EXPECT_TRUE(r.contains(QStringLiteral("Motivo fechado: Travou ou repetiu · Ciclo 4 · Checkpoint salvo")));
  EXPECT_TRUE(r.contains(QStringLiteral("Aguardando revisão humana")));
  EXPECT_TRUE(lidos(item(QStringLiteral("tarefasLongas-regressao-rg-2")))
                  .contains(QStringLiteral("Motivo fechado: Travou ou repetiu · Ciclo 4 · Sem checkpoint")));
  ver(outra);
  foto(QStringLiteral("tarefas-longas-missoes"));

  // The clock's rebuild keeps the live card and the focus on its button.
  QQuickItem *pausar = em(cartao, QStringLiteral("pausarMissao"));
  pausar->forceActiveFocus(Qt::TabFocusReason);
  vm()->_tique();
  tela::assentar(janela);
  EXPECT_EQ(item(QStringLiteral("tarefasLongas-missao-c-viva")), cartao);
  EXPECT_TRUE(pausar->hasActiveFocus());
  // Enter pauses it, with no question; the buttons go.
  QTest::keyClick(janela, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return missoes->daConversa(QStringLiteral("c-viva"))->estado == EstadoMissaoLonga::pausada; }, 3000));
  EXPECT_EQ(missoes->daConversa(QStringLiteral("c-viva"))->falhas.size(), 7);
  tela::assentar(janela);
  EXPECT_FALSE(em(item(QStringLiteral("tarefasLongas-missao-c-viva")), QStringLiteral("pausarMissao")));
  EXPECT_TRUE(lidos(item(QStringLiteral("tarefasLongas-missao-c-viva"))).contains(QStringLiteral("Pausada")));

  // Approving and discarding take the scenarios off the page.
  ASSERT_TRUE(clicar(em(cenario, QStringLiteral("aprovarCenario"))));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("tarefasLongas-regressao-rg-1")); }, 3000));
  ASSERT_TRUE(clicar(em(item(QStringLiteral("tarefasLongas-regressao-rg-2")), QStringLiteral("descartarCenario"))));
  EXPECT_TRUE(QTest::qWaitFor([&] { return missoes->aguardandoRevisao().isEmpty(); }, 3000));
  int aprovadas = 0, descartadas = 0;
  for (const CenarioRegressaoMissao &x : missoes->regressoes()) {
    aprovadas += x.estado == EstadoRevisaoRegressao::aprovada;
    descartadas += x.estado == EstadoRevisaoRegressao::descartada;
  }
  EXPECT_EQ(aprovadas, 1);
  EXPECT_EQ(descartadas, 1);

  // The export opens the diagnostics page.
  ASSERT_TRUE(clicar(item(QStringLiteral("tarefasLongas-exportar"))));
  EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("DiagnosticoCodingPage")); }, 5000));
}

// Tab walks the page's controls; every one of them has words to be read.
TEST_P(TelaDasTarefasLongas, TecladoELeitorDeTela) {
  montarMissoes({missao("c-viva", EstadoMissaoLonga::aguardandoRede, kInicio)}, {});
  QQuickItem *pagina = abrir();
  ASSERT_TRUE(pagina);
  QStringList semNome;
  tela::arvore(QAccessible::queryAccessibleInterface(janela), [&](QAccessibleInterface *i) {
    auto *dono = qobject_cast<QQuickItem *>(i->object());
    if (i->state().invisible || !dono || !pagina->isAncestorOf(dono)) return;
    const QAccessible::Role r = i->role();
    if ((r == QAccessible::Button || r == QAccessible::CheckBox || r == QAccessible::ComboBox ||
         r == QAccessible::StaticText || r == QAccessible::Heading) &&
        i->text(QAccessible::Name).trimmed().isEmpty())
      semNome << dono->objectName() + u':' + QString::number(int(r));
  });
  EXPECT_TRUE(semNome.isEmpty()) << semNome.join(u',').toStdString();
  EXPECT_TRUE(lidos(pagina).contains(QStringLiteral("Aguardando rede")));

  // Tab from the first switch reaches every drop-down, then the mission's buttons.
  QQuickItem *ativas = item(QStringLiteral("tarefasLongas-ativas"));
  ativas->forceActiveFocus(Qt::TabFocusReason);
  QStringList passou;
  for (int i = 0; i < 30; ++i) {
    QTest::keyClick(janela, Qt::Key_Tab);
    QQuickItem *f = janela->activeFocusItem();
    if (!f || !pagina->isAncestorOf(f)) break;
    passou << f->objectName();
  }
  EXPECT_EQ(passou.value(0), QStringLiteral("tarefasLongas-continuar"));
  EXPECT_EQ(passou.value(1), QStringLiteral("tarefasLongas-tarefa_longa_duracao_minutos"));
  EXPECT_TRUE(passou.contains(QStringLiteral("tarefasLongas-tarefa_longa_orcamento_centavos")));
  EXPECT_TRUE(passou.contains(QStringLiteral("pausarMissao"))) << passou.join(u',').toStdString();
  EXPECT_TRUE(passou.contains(QStringLiteral("pararMissao")));

  // Space on a switch turns it; the arrow keys choose in a drop-down.
  ativas->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyClick(janela, Qt::Key_Space);
  EXPECT_TRUE(QTest::qWaitFor([] { return !Store::instance().tarefasLongasAtivas(); }, 3000));
  lista("tarefas_longas_simultaneas")->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyClick(janela, Qt::Key_Down);
  EXPECT_TRUE(QTest::qWaitFor([] { return Store::instance().maxTarefasLongasSimultaneas() == 5; }, 3000));
  tela::assentar(janela);
  EXPECT_TRUE(lista("tarefas_longas_simultaneas")->hasActiveFocus());
  foto(QStringLiteral("tarefas-longas-teclado"));
}

// The executors section against the loopback executor: an address refused,
// the executor saved, tested, a build estimated, confirmed and followed in
// the history, then the executor removed.
TEST_P(TelaDasTarefasLongas, ExecutoresExternosComOExecutorDeTeste) {
  CatalogoExecutoresExternos &catalogo = CatalogoExecutoresExternos::instance();
  ExecucoesExternas &execucoes = ExecucoesExternas::instance();
  for (const ConfiguracaoExecutorExterno &c : catalogo.itens()) rodar(catalogo.remover(c.id));
  execucoes.fabrica = [](const ConfiguracaoExecutorExterno &c) {
    c.validar();
    return std::make_shared<ClienteExecutorExterno>(
        c, transporteHttpExecutorExterno([](QString nome) { return Store::instance().readKey(nome); }));
  };
  // The process's vault is the system's, absent here: the executor asks no token.
  ExecutorFalso executor;
  executor.token.clear();
  ASSERT_NE(executor.ouvir(), 0);
  // Its name changed stands for the account changing.
  QObject conta;
  ganchosDaPaginaDeTarefasLongas().seguirConta = [&](QObject *dono, std::function<void()> aoMudar) {
    QObject::connect(&conta, &QObject::objectNameChanged, dono, std::move(aoMudar));
  };
  QStringList barras;
  QQuickItem *pagina = abrir();
  ASSERT_TRUE(pagina);
  QObject ouvinte;  // the bars are heard only while the test runs
  QObject::connect(vm()->executores(), &ExecutoresDaPagina::aviso, &ouvinte, [&](const QString &t) { barras << t; });
  EXPECT_TRUE(item(QStringLiteral("executores-nenhum")));
  // No account service yet: the house cloud says so instead of a button.
  EXPECT_FALSE(item(QStringLiteral("executores-conectarNuvem")));
  EXPECT_TRUE(item(QStringLiteral("executores-semConta")));

  const auto preencher = [&](const char *nome, const QString &texto) {
    QQuickItem *campo = item(QString::fromLatin1(nome));
    ASSERT_TRUE(campo) << nome;
    campo->setProperty("text", texto);
  };
  // Plain HTTP away from this computer is refused and nothing is stored.
  ASSERT_TRUE(clicar(item(QStringLiteral("executores-adicionar"))));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("executores-editar-dialogo")));
  EXPECT_TRUE(item(QStringLiteral("executor-nome"))->hasActiveFocus());
  preencher("executor-nome", QStringLiteral("Build Própria"));
  preencher("executor-endpoint", QStringLiteral("http://10.0.0.5/v1"));
  ASSERT_TRUE(clicar(item(QStringLiteral("executor-salvar"))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !barras.isEmpty(); }, 3000));
  EXPECT_EQ(barras.takeLast(), QStringLiteral("Executor externo exige HTTPS; HTTP só é aceito no próprio aparelho."));
  EXPECT_TRUE(catalogo.itens().isEmpty());

  ASSERT_TRUE(clicar(item(QStringLiteral("executores-adicionar"))));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("executores-editar-dialogo")));
  EXPECT_TRUE(item(QStringLiteral("executor-token"))->property("text").toString().isEmpty());
  preencher("executor-nome", QStringLiteral("Build Própria"));
  preencher("executor-endpoint", executor.endpoint().toString());
  ASSERT_TRUE(clicar(item(QStringLiteral("executor-salvar"))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return catalogo.itens().size() == 1; }, 3000)) << barras.join(u'|').toStdString();
  const ConfiguracaoExecutorExterno salvo = catalogo.itens().first();
  EXPECT_TRUE(salvo.id.startsWith(QStringLiteral("external.build-pr-pria."))) << salvo.id.toStdString();
  // Saved without a token, it has no name in the vault.
  EXPECT_TRUE(salvo.vaultReference.isEmpty());

  // The row's menu tests it: the diagnosis fills the row. Rows are made
  // anew at each change, so they are looked up each time.
  const auto linha = [&] { return item(QStringLiteral("executor-") + salvo.id); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return linha(); }, 3000));
  const auto escolher = [&](const char *valor) {
    ASSERT_TRUE(clicar(em(linha(), QStringLiteral("executor-opcoes"))));
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("executores-menu")));
    tela::assentar(janela);
    ASSERT_TRUE(tela::clicar(janela, item(QStringLiteral("menu-") + QString::fromLatin1(valor))));
    tela::assentar(janela);
  };
  escolher("test");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !barras.isEmpty(); }, 5000));
  EXPECT_EQ(barras.takeLast(), QStringLiteral("Conectado · linux, windows · Concorrência: 2"));
  tela::assentar(janela);
  const QString lido = linha()->property("subtitulo").toString();
  EXPECT_TRUE(lido.startsWith(QStringLiteral("127.0.0.1 · "))) << lido.toStdString();
  EXPECT_TRUE(lido.endsWith(QStringLiteral(" ms · linux x86_64 · v1.4.0 · Capacidade: 2 · Espaço livre: 50.0 GB")))
      << lido.toStdString();
  EXPECT_EQ(linha()->property("marca").toString(), QStringLiteral("Disponível"));

  // A build needs a Code conversation with a project.
  escolher("run");
  ASSERT_FALSE(barras.isEmpty());
  EXPECT_EQ(barras.takeLast(), QStringLiteral("Abra uma conversa Code vinculada a um projeto para executar."));
  EXPECT_FALSE(item(QStringLiteral("executores-nova-dialogo")));
  ganchosDaPaginaDeTarefasLongas().conversaDeCodigo = [] { return QStringLiteral("c-codigo"); };
  escolher("run");
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("executores-nova-dialogo"), 5000));
  tela::assentar(janela);
  EXPECT_EQ(item(QStringLiteral("execucao-plataforma"))->property("model").toStringList(),
            (QStringList{QStringLiteral("linux"), QStringLiteral("windows")}));
  EXPECT_EQ(item(QStringLiteral("execucao-revisao"))->property("text").toString(), QStringLiteral("HEAD"));
  // The executor was not given network: the build's switch is off and locked.
  EXPECT_FALSE(item(QStringLiteral("execucao-rede"))->isEnabled());
  preencher("execucao-repositorio", QStringLiteral("https://git.exemplo.com.br/equipe/projeto.git"));
  item(QStringLiteral("execucao-comando"))->setProperty("text", QStringLiteral("cmake --build build"));
  preencher("execucao-orcamento", QStringLiteral("12,5"));
  foto(QStringLiteral("tarefas-longas-nova-execucao"));
  ASSERT_TRUE(clicar(item(QStringLiteral("execucao-revisar"))));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("executores-confirmar-dialogo"), 5000));
  tela::assentar(janela);
  EXPECT_EQ(item(QStringLiteral("execucao-resumo"))->property("text").toString(),
            QStringLiteral("Build Própria · linux\ncmake --build build\n\nEstimativa: R$ 2.50"));
  ASSERT_TRUE(clicar(item(QStringLiteral("execucao-executar"))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !execucoes.registros().isEmpty() && !execucoes.registros().first().remoteId.isEmpty()
                                          && execucoes.registros().first().request.conversationId == u"c-codigo"; }, 5000));
  const RegistroExecucaoExterna enviado = execucoes.registros().first();
  EXPECT_EQ(enviado.request.budgetCents, 1250);
  EXPECT_EQ(enviado.request.timeoutMinutes, 45);
  EXPECT_EQ(executor.pedidosDe(QStringLiteral("execution.submit")), 1);
  const auto historico = [&] { return item(QStringLiteral("execucaoExterna-") + enviado.localId); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return historico(); }, 3000));
  EXPECT_EQ(historico()->property("titulo").toString(), QStringLiteral("linux · HEAD"));
  EXPECT_TRUE(historico()->property("subtitulo").toString().startsWith(QStringLiteral("Build Própria · Aguardando")))
      << historico()->property("subtitulo").toString().toStdString();
  EXPECT_TRUE(em(historico(), QStringLiteral("execucaoExterna-cancelar")));
  // Refreshed until it ends: a finished execution offers only the refresh.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(clicar(em(historico(), QStringLiteral("execucaoExterna-atualizar"))));
    (void)QTest::qWaitFor([&] { return executor.pedidosDe(QStringLiteral("execution.status")) > i; }, 3000);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return historico()->property("subtitulo").toString().contains(QStringLiteral("Concluída")); }, 5000));
  tela::assentar(janela);
  EXPECT_FALSE(em(historico(), QStringLiteral("execucaoExterna-cancelar")));
  EXPECT_TRUE(em(historico(), QStringLiteral("execucaoExterna-atualizar")));

  // Every control of the section has a name, and Tab reaches them.
  QStringList semNome;
  QQuickItem *secao = item(QStringLiteral("tarefasLongas-executores"));
  tela::arvore(QAccessible::queryAccessibleInterface(janela), [&](QAccessibleInterface *i) {
    auto *dono = qobject_cast<QQuickItem *>(i->object());
    if (i->state().invisible || !dono || !secao->isAncestorOf(dono)) return;
    if (i->text(QAccessible::Name).trimmed().isEmpty()) semNome << dono->objectName() + u':' + QString::number(int(i->role()));
  });
  EXPECT_TRUE(semNome.isEmpty()) << semNome.join(u',').toStdString();
  EXPECT_TRUE(lidos(secao).contains(QStringLiteral("Opções: Build Própria")));
  item(QStringLiteral("executores-adicionar"))->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyClick(janela, Qt::Key_Tab);
  EXPECT_EQ(janela->activeFocusItem()->objectName(), QStringLiteral("executor-opcoes"));
  // Enter opens the menu's dialog of a new executor; Escape closes it.
  item(QStringLiteral("executores-adicionar"))->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("executores-editar-dialogo")));
  QTest::keyClick(janela, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("executores-editar-dialogo")); }, 3000));
  foto(QStringLiteral("tarefas-longas-executores"));

  // Removed; its execution stays, without buttons.
  escolher("remove");
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("executores-remover-dialogo")));
  ASSERT_TRUE(clicar(item(QStringLiteral("executores-remover-confirmar"))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return catalogo.itens().isEmpty(); }, 3000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !em(historico(), QStringLiteral("execucaoExterna-atualizar")); }, 3000));
  EXPECT_TRUE(historico()->property("subtitulo").toString().startsWith(salvo.id + QStringLiteral(" · Concluída")));
  execucoes.fabrica = nullptr;
}

// The house cloud's row: signed out it offers no connection; signed in
// "Conectar" registers "Nuvem Quimbo" through the account's hook and tests
// it against the executor stand-in.
TEST_P(TelaDasTarefasLongas, NuvemDaCasaSoComContaEConectaOExecutor) {
  CatalogoExecutoresExternos &catalogo = CatalogoExecutoresExternos::instance();
  ExecucoesExternas &execucoes = ExecucoesExternas::instance();
  for (const ConfiguracaoExecutorExterno &c : catalogo.itens()) rodar(catalogo.remover(c.id));
  execucoes.fabrica = [](const ConfiguracaoExecutorExterno &c) {
    c.validar();
    return std::make_shared<ClienteExecutorExterno>(
        c, transporteHttpExecutorExterno([](QString) -> QCoro::Task<std::optional<QString>> {
          // The token the account gave, as the vault holds it.
          co_return QStringLiteral("tok-da-nuvem");
        }));
  };
  ExecutorFalso executor;
  executor.token.clear();
  ASSERT_NE(executor.ouvir(), 0);
  bool comConta = false;
  int conexoes = 0;
  ganchosDaPaginaDeTarefasLongas().comConta = [&] { return comConta; };
  ganchosDaPaginaDeTarefasLongas().conectarNuvemDaCasa = [&]() -> QCoro::Task<QString> {
    ++conexoes;
    co_await catalogo.registrarNuvemDaCasa(executor.endpoint());
    co_return QString();
  };
  // Its name changed stands for the account changing.
  QObject conta;
  ganchosDaPaginaDeTarefasLongas().seguirConta = [&](QObject *dono, std::function<void()> aoMudar) {
    QObject::connect(&conta, &QObject::objectNameChanged, dono, std::move(aoMudar));
  };
  QStringList barras;
  QQuickItem *pagina = abrir();
  ASSERT_TRUE(pagina);
  QObject ouvinte;
  QObject::connect(vm()->executores(), &ExecutoresDaPagina::aviso, &ouvinte, [&](const QString &t) { barras << t; });
  EXPECT_FALSE(item(QStringLiteral("executores-conectarNuvem")));
  ASSERT_TRUE(item(QStringLiteral("executores-semConta")));
  EXPECT_EQ(item(QStringLiteral("executores-semConta"))->property("text").toString(),
            QStringLiteral("Entre na sua conta Vexora para conectar a nuvem da casa."));
  foto(QStringLiteral("tarefas-longas-nuvem-sem-conta"));

  comConta = true;
  controle.fecharPagina();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("TarefasLongasPage")); }, 5000));
  pagina = abrir();
  ASSERT_TRUE(pagina);
  QObject::connect(vm()->executores(), &ExecutoresDaPagina::aviso, &ouvinte, [&](const QString &t) { barras << t; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("executores-conectarNuvem")); }, 3000));
  QQuickItem *conectar = item(QStringLiteral("executores-conectarNuvem"));
  foto(QStringLiteral("tarefas-longas-nuvem"));
  ASSERT_TRUE(clicar(conectar));
  ASSERT_TRUE(QTest::qWaitFor([&] { return catalogo.porId(CatalogoExecutoresExternos::kNuvemDaCasa).has_value(); }, 3000));
  EXPECT_EQ(conexoes, 1);
  EXPECT_EQ(catalogo.porId(CatalogoExecutoresExternos::kNuvemDaCasa)->name, QStringLiteral("Nuvem Quimbo"));
  // Its test reaches the executor stand-in.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !barras.isEmpty(); }, 5000));
  EXPECT_EQ(barras.takeLast(), QStringLiteral("Conectado · linux, windows · Concorrência: 2"));
  foto(QStringLiteral("tarefas-longas-nuvem-conectada"));
  // Signed out with the page open: the row no longer offers its connection.
  comConta = false;
  conta.setObjectName(QStringLiteral("saiu"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("executores-conectarNuvem")); }, 3000));
  ganchosDaPaginaDeTarefasLongas().seguirConta = nullptr;
  rodar(catalogo.remover(CatalogoExecutoresExternos::kNuvemDaCasa));
  execucoes.fabrica = nullptr;
}

INSTANTIATE_TEST_SUITE_P(, TelaDasTarefasLongas, ::testing::Values("claro", "escuro"));
