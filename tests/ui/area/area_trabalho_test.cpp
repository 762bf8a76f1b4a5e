// The work area's layout over a real preference file: what loads, what is
// allowed, what is written, and the header buttons' activity.
#include "data/preferencias/store.h"
#include "support/rodar.h"
#include "ui/area/acoes_da_bancada.h"
#include "ui/area/area_trabalho.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What the area's hooks answer about the current conversation. A test edits the fields in place,
// and the next query sees the change because the hooks read them through the fixture.
struct Conversa {
  std::optional<QString> id;
  bool codigo = true;
  bool qb = false;
};

class Area : public ::testing::Test {
protected:
  void SetUp() override {
    store = std::make_unique<Store>(pasta.path());
    rodar(store->init());
    fresca();
  }
  // Swaps in a new area over the same store, with nothing loaded until carregar is called. The
  // hooks belong to the replaced object, so they have to be set again.
  void fresca() {
    area = std::make_unique<AreaTrabalho>(*store);
    area->ganchos.estado.idDaConversaAtual = [this] { return conversa.id; };
    area->ganchos.estado.codigoAtual = [this] { return conversa.codigo; };
    area->ganchos.estado.modoQbAtual = [this] { return conversa.qb; };
  }
  // The preference as another start of the program finds it.
  void guardar(const QString &texto) { rodar(store->gravar(QStringLiteral("area_trabalho"), texto.toStdString())); }
  // Waits for the area's writes, then for the store to put them on disk. A second store on the
  // same directory does the reading, so a value held only in the first one's memory cannot pass.
  // An absent key gives an empty string.
  QString noDisco() {
    rodar(area->gravacoesTerminadas());
    rodar(store->gravado());
    Store outra(pasta.path());
    rodar(outra.init());
    return outra.lerTexto(QStringLiteral("area_trabalho")).value_or(QString());
  }

  // Declared in order of dependence: the area is destroyed first, then the store it refers to, and
  // the directory last.
  QTemporaryDir pasta;
  std::unique_ptr<Store> store;
  std::unique_ptr<AreaTrabalho> area;
  Conversa conversa{QStringLiteral("c1")};
};

} // namespace

TEST_F(Area, CarregaOQueFoiGuardadoEDaOPadraoAoQueNaoServe) {
  struct Caso {
    const char *nome;
    QString guardado;
    double altura, largura, explorador;
  };
  // Valid JSON of a little over 5 << 20 = 5,242,880 characters. Its altura of 300 is within range,
  // so the expected 260 shows that the text was not used.
  const QString enorme = QStringLiteral("{\"altura\": 300, \"x\": \"") + QString(5 << 20, u'a') + QStringLiteral("\"}");
  // A number somewhat outside its range goes to the nearest limit: 100 becomes 140, 900 becomes
  // 720 and 150 becomes 200. A value of another type, or one as extreme as 1e300, gives the
  // default and not the limit.
  const Caso casos[] = {
      {"nada guardado", {}, 260, 380, 280},
      {"fora da faixa", R"({"altura":100,"largura":900,"larguraExplorador":150})", 140, 720, 200},
      {"dentro da faixa", R"({"altura":333.5,"largura":500,"larguraExplorador":300})", 333.5, 500, 300},
      {"tamanhos em texto", R"({"altura":"300","largura":"500","larguraExplorador":true})", 260, 380, 280},
      {"tamanhos absurdos", R"({"altura":1e300,"largura":-1e300,"larguraExplorador":1e308})", 260, 380, 280},
      {"não é JSON", "{altura: 300", 260, 380, 280},
      {"não é objeto", "[300, 400]", 260, 380, 280},
      {"5 MB", enorme, 260, 380, 280},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    if (c.guardado.isEmpty()) rodar(store->remover(QStringLiteral("area_trabalho")));
    else guardar(c.guardado);
    fresca();
    area->carregar();
    EXPECT_EQ(area->altura(), c.altura);
    EXPECT_EQ(area->largura(), c.largura);
    EXPECT_EQ(area->larguraExplorador(), c.explorador);
  }
}

TEST_F(Area, LeCadaLayoutComOsValoresQueSaoDeFatoDoTipo) {
  // The text "true" is not a boolean, so c1's doca stays false while its painel is still read. An
  // unknown name or a number in qual gives resumo, and c3, being no object, gets no entry.
  guardar(R"({"porConversa":{"c1":{"doca":"true","painel":true,"qual":"nenhum"},
              "c2":{"doca":true,"painel":false,"qual":"tarefas"},"c3":7,"c4":{"qual":3}}})");
  area->carregar();
  ASSERT_EQ(area->porConversa().size(), 3);
  EXPECT_FALSE(area->porConversa()["c1"].doca);
  EXPECT_TRUE(area->porConversa()["c1"].painel);
  EXPECT_EQ(area->porConversa()["c1"].qual, Painel::resumo);
  EXPECT_TRUE(area->porConversa()["c2"].doca);
  EXPECT_EQ(area->porConversa()["c2"].qual, Painel::tarefas);
  EXPECT_EQ(area->porConversa()["c4"].qual, Painel::resumo);
  EXPECT_FALSE(area->porConversa().contains("c3"));
}

TEST_F(Area, SemConversaAbertaOPrimeiroPedidoCriaOLayoutAvulso) {
  conversa = {std::nullopt, false, false};
  EXPECT_FALSE(area->painelAberto());
  EXPECT_EQ(area->painelAtual(), Painel::resumo);
  EXPECT_TRUE(area->porConversa().contains(QStringLiteral("_avulsa")));
  EXPECT_FALSE(area->painelPermitido(Painel::terminal));
  // An empty id counts as no conversation and reaches the same _avulsa entry as nullopt.
  conversa.id = QString();
  area->abrirPainelEm(Painel::resumo);
  EXPECT_TRUE(area->porConversa()[QStringLiteral("_avulsa")].painel);
}

TEST_F(Area, PaineisDeCodigoSoNumaConversaDeCodigoForaDoModoQb) {
  conversa.codigo = false;
  QSignalSpy mudou(area.get(), &AreaTrabalho::mudou);
  area->abrirPainelEm(Painel::projeto);
  area->mostrarPainelEm(Painel::terminal);
  area->alternarDoca();
  EXPECT_EQ(mudou.count(), 0);
  EXPECT_FALSE(area->docaAberta());
  EXPECT_EQ(area->paineisPermitidos(),
            QStringList({"arquivo", "biblioteca", "resumo", "navegador", "tarefas"}));
  area->abrirPainelEm(Painel::resumo);
  EXPECT_TRUE(area->painelAberto());

  // Kept while hidden: qb mode hides an open project panel, leaving it.
  conversa = {QStringLiteral("c2"), true, false};
  area->abrirPainelEm(Painel::projeto);
  area->alternarDoca();
  // The area is not told of this change. It asks the hooks again on the queries below, which mask
  // the open flags but leave what was stored for c2 alone.
  conversa.qb = true;
  EXPECT_FALSE(area->painelAberto());
  EXPECT_FALSE(area->docaAberta());
  EXPECT_EQ(area->painelAtual(), Painel::projeto);
  conversa.qb = false;
  EXPECT_TRUE(area->painelAberto());
  EXPECT_TRUE(area->docaAberta());
}

TEST_F(Area, AlternarFechaEMostrarNaoAlternaNemGravaDeNovo) {
  area->abrirPainelEm(Painel::tarefas);
  area->abrirPainelEm(Painel::tarefas);
  EXPECT_FALSE(area->painelAberto());
  EXPECT_EQ(area->painelAtual(), Painel::tarefas);

  QSignalSpy mudou(area.get(), &AreaTrabalho::mudou);
  area->mostrarPainelEm(Painel::biblioteca);
  area->mostrarPainelEm(Painel::biblioteca);
  // The first call opens biblioteca from closed and signals; the second finds it showing and
  // changes nothing.
  EXPECT_EQ(mudou.count(), 1);
  EXPECT_TRUE(area->painelAberto());
  // Another panel replaces the open one.
  area->abrirPainelEm(Painel::resumo);
  EXPECT_TRUE(area->painelAberto());
  EXPECT_EQ(area->painelAtual(), Painel::resumo);
}

TEST_F(Area, RedimensionaDentroDasFaixas) {
  struct Caso {
    const char *nome;
    void (AreaTrabalho::*operacao)(double);
    double (AreaTrabalho::*valor)() const;
    double antes, d, depois;
  };
  // Panel and dock grow when d is negative, the explorer when it is positive. Three cases meet a
  // limit: 300 - 50 = 250 stops at 280, 650 + 100 = 750 at 700, and 555 + 10 = 565 at 560.
  const Caso casos[] = {
      {"painel mais estreito", &AreaTrabalho::redimensionarPainel, &AreaTrabalho::largura, 300, 50, 280},
      {"painel mais largo", &AreaTrabalho::redimensionarPainel, &AreaTrabalho::largura, 380, -30, 410},
      {"doca mais alta", &AreaTrabalho::redimensionarDoca, &AreaTrabalho::altura, 650, -100, 700},
      {"doca mais baixa", &AreaTrabalho::redimensionarDoca, &AreaTrabalho::altura, 260, 30, 230},
      {"explorador", &AreaTrabalho::redimensionarExplorador, &AreaTrabalho::larguraExplorador, 555, 10, 560},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    fresca();
    // Distance from the default to the start: 300 - 380 = -80 in the first case. Panel and dock
    // subtract what they are given, so they get -ate, here 80, and 380 - 80 gives 300.
    const double ate = c.antes - (area.get()->*c.valor)();
    // Reach the starting value through the operation itself.
    if (c.operacao == &AreaTrabalho::redimensionarExplorador) (area.get()->*c.operacao)(ate);
    else (area.get()->*c.operacao)(-ate);
    ASSERT_EQ((area.get()->*c.valor)(), c.antes);
    (area.get()->*c.operacao)(c.d);
    EXPECT_EQ((area.get()->*c.valor)(), c.depois);
  }
}

// A drag sends a resize on every update: the file ends with the last one.
TEST_F(Area, UmArrasteRapidoGuardaOUltimoTamanho) {
  // 380 + 200 steps of 1 = 580, with no wait between them, so a later size can arrive while an
  // earlier write is still pending.
  for (int i = 0; i < 200; ++i) area->redimensionarPainel(-1);
  area->abrirPainelEm(Painel::navegador);
  const QString texto = noDisco();
  EXPECT_TRUE(texto.contains(QStringLiteral("\"largura\":580.0"))) << texto.toStdString();
  EXPECT_TRUE(texto.contains(QStringLiteral("\"altura\":260.0"))) << texto.toStdString();

  Store relida(pasta.path());
  rodar(relida.init());
  AreaTrabalho depois(relida);
  // The layout is looked up by conversation id, so the second area needs the same hooks to find
  // c1's open panel.
  depois.ganchos.estado = area->ganchos.estado;
  depois.carregar();
  EXPECT_EQ(depois.largura(), 580);
  EXPECT_TRUE(depois.painelAberto());
  EXPECT_EQ(depois.painelAtual(), Painel::navegador);
}

TEST_F(Area, MosaicoRespeitaOTetoENaoSeGuarda) {
  QSignalSpy mudou(area.get(), &AreaTrabalho::mudou);
  // With room for three, d is refused and the repeated a is already there, so five calls give
  // three ids and three signals.
  for (const char *id : {"a", "b", "c", "d", "a"}) area->abrirNoMosaico(QString::fromLatin1(id));
  EXPECT_EQ(area->mosaico(), QStringList({"a", "b", "c"}));
  EXPECT_EQ(mudou.count(), 3);
  // Lowering the ceiling drops ids from the end and keeps those opened first.
  area->ajustarTetoDoMosaico(1);
  EXPECT_EQ(area->mosaico(), QStringList({"a"}));
  area->ajustarTetoDoMosaico(0);
  EXPECT_TRUE(area->mosaico().isEmpty());

  // An id only in the mosaic leaves it, and nothing is written.
  area->ajustarTetoDoMosaico(3);
  area->abrirNoMosaico(QStringLiteral("x"));
  mudou.clear();
  area->descartar(QStringLiteral("x"));
  EXPECT_EQ(mudou.count(), 1);
  // Still no entry at all: opening, cutting and discarding in the mosaic have caused no write.
  EXPECT_TRUE(noDisco().isEmpty());

  // A layout goes with its conversation.
  area->abrirPainelEm(Painel::resumo);
  area->descartar(QStringLiteral("c1"));
  EXPECT_FALSE(noDisco().contains(QStringLiteral("c1")));
}

TEST(TetoDoMosaico, SegueOEspacoDaConversa) {
  // Width, height and the ceiling expected, on both sides of the thresholds. Under 680 wide or 300
  // high gives 0; from 300 high it is 1, and at 600 it goes straight to 3.
  const std::tuple<double, double, int> casos[] = {
      {679, 900, 0}, {680, 299, 0}, {680, 300, 1}, {680, 599, 1}, {680, 600, 3}, {1600, 1000, 3}};
  for (const auto &[l, a, n] : casos) EXPECT_EQ(tetoDoMosaicoParaEspaco(QSizeF(l, a)), n) << l << "x" << a;
}

TEST(AtividadeDoPainel, ContaOQueTrabalhaAtrasDeCadaBotao) {
  struct Caso {
    const char *nome;
    QStringList ferramentas;
    Painel painel;
    EntradasDaAtividade e;
    AtividadeDoPainel esperado;
  };
  const QStringList duasLeituras{"ler_arquivo", "ler_arquivo", "rodar_comando"};
  // Reading calls count for projeto; the terminal adds its command to the running process, 1 + 1 =
  // 2. A connected terminal is marked without counting as work, and an unseen failure is marked
  // only when no task is running: beside 120 tasks it stays off.
  const Caso casos[] = {
      {"duas leituras", duasLeituras, Painel::projeto, {}, {true, 2}},
      {"um comando e um processo", duasLeituras, Painel::terminal, {.processosRodando = 1}, {true, 2}},
      {"terminal ligado", {}, Painel::terminal, {.terminalLigado = true}, {false, 0, true}},
      {"terminal falhou", {}, Painel::terminal, {.terminalLigado = true, .terminalFalhou = true},
       {false, 0, true, false, true}},
      {"navegador carregando", {}, Painel::navegador, {.navegadorCarregando = true}, {true, 0}},
      {"tarefas rodando", {}, Painel::tarefas, {.tarefasRodando = 120, .falhasNaoVistas = 1}, {true, 120}},
      {"falha não vista", {}, Painel::tarefas, {.falhasNaoVistas = 1}, {false, 0, false, false, false, true}},
      {"resumo nunca", duasLeituras, Painel::resumo, {.tarefasRodando = 3}, {}},
  };
  for (const Caso &c : casos) EXPECT_EQ(calcularAtividadeDoPainel(c.ferramentas, c.painel, c.e), c.esperado) << c.nome;

  EXPECT_EQ(AcoesDaBancada::dicaCom(QStringLiteral("Tarefas"), 2), QStringLiteral("Tarefas · 2 em andamento"));
  EXPECT_EQ(AcoesDaBancada::dicaCom(QStringLiteral("Tarefas"), 120), QStringLiteral("Tarefas · 99 em andamento"));
  EXPECT_EQ(AcoesDaBancada::dicaCom(QStringLiteral("Tarefas"), 0), QStringLiteral("Tarefas"));
}

TEST_F(Area, BotoesDoCabecalhoNaOrdemDosPaineis) {
  // The 120 reaches the tarefas button and the 1 the terminal's.
  area->ganchos.atividade.tarefas = [](QString) { return TarefasNaBancada{120, 1}; };
  AcoesDaBancada acoes;
  acoes.usar(area.get());
  auto nomes = [&] {
    QStringList r;
    for (const QVariant &b : acoes.botoes()) r << b.toMap().value("nome").toString();
    return r;
  };
  EXPECT_EQ(nomes(), QStringList({"projeto", "arquivo", "biblioteca", "resumo", "terminal", "navegador", "tarefas"}));
  const QVariantMap tarefas = acoes.botoes().last().toMap();
  // The badge says 99+ where the hint, capped at the same number, says 99.
  EXPECT_EQ(tarefas.value("selo").toString(), QStringLiteral("99+"));
  EXPECT_TRUE(tarefas.value("dica").toString().endsWith(QStringLiteral(" · 99 em andamento")));
  EXPECT_EQ(acoes.botoes()[4].toMap().value("selo").toString(), QStringLiteral("1"));

  // This button opens the dock, not the side panel.
  acoes.tocar(QStringLiteral("terminal"));
  EXPECT_TRUE(area->docaAberta());
  EXPECT_TRUE(acoes.botoes()[4].toMap().value("ativo").toBool());

  conversa.codigo = false;
  // A hook's new answer raises no signal of its own, so the area is told to look again.
  area->conversaPodeTerMudado();
  EXPECT_EQ(nomes(), QStringList({"arquivo", "biblioteca", "resumo", "navegador", "tarefas"}));
}
