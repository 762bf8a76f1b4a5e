/*
 * Tests how the application starts, restores its windows, words its titles and notices, and shuts
 * down. Arranque is driven through GanchosDoArranque, a set of hooks of which each test fills the
 * ones it watches and leaves the others empty. Most hooks append a name to a list, so the order of
 * the steps can be compared directly. A start runs executarBlocoGuardado first, then
 * iniciarDepoisDoQuadro once the first frame is out, then registrarPronto.
 */
#include "core/shell/arranque.h"
#include "core/shell/processo.h"
#include "data/arquivos/log_local.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QDir>
#include <QFile>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

namespace {
// Reads the log back from disk as parsed entries. A file that cannot be opened gives an empty
// list, so check the size before indexing.
std::vector<Json> linhasDoLog() {
  // Called before the file is opened so that the entries logged so far are in it.
  LogLocal::instance().esvaziar();
  std::vector<Json> out;
  QFile f(QDir(LogLocal::pasta()).filePath(QStringLiteral("vexora.jsonl")));
  if (!f.open(QIODevice::ReadOnly)) return out;
  // The piece after the last line break is empty and does not parse, so it is skipped like other
  // unreadable lines.
  for (const QByteArray &l : f.readAll().split('\n'))
    if (auto j = json::ler(QString::fromUtf8(l).toStdString())) out.push_back(*j);
  return out;
}

// Builds a hook that records its name when called. The list is held by reference and must outlive
// the hook; the name is copied, because the hook runs after this function has returned.
GanchosDoArranque::Passo anotar(QStringList &ordem, const QString &nome) {
  return [&ordem, nome]() -> QCoro::Task<void> {
    ordem << nome;
    co_return;
  };
}
} // namespace

// Windows open inside the screen's available area: the main window's
// 1280 x 860 and the floating chat's 760 x 820 on a 1280 x 800 screen with a
// 30 px panel, a saved position that would leave the window half off screen.
TEST(ArranqueGeometria, JanelaAbreDentroDaAreaDisponivelDaTela) {
  struct Caso {
    const char *nome;
    QSize desejado, minimo;
    QRect area;
    // Empty means that no position was saved, and the window is centred in the area.
    std::optional<QPoint> posicao;
    QRect geometria;
    // The minimum size after fitting: it shrinks when the area is smaller than the minimum asked
    // for.
    QSize menor;
  };
  const QRect tela800(0, 30, 1280, 770);
  // The size is first cut to the area, then placed. For the floating chat 820 becomes 770 and x is
  // (1280 - 760) / 2 = 260. At x 600 a width of 1000 would end at 1600, past 1280, so that window
  // is centred at 140, 65. On the left screen x is -1440 + 340 = -1100. A saved size below the
  // minimum, 1000 x 700, is kept as it is.
  const Caso casos[] = {
      {"principal em tela de 800", {1280, 860}, {1024, 720}, tela800, {}, {0, 30, 1280, 770}, {1024, 720}},
      {"flutuante em tela de 800", {760, 820}, {520, 620}, tela800, {}, {260, 30, 760, 770}, {520, 620}},
      {"cabe: centrada", {1280, 860}, {1024, 720}, {0, 0, 1920, 1080}, {}, {320, 110, 1280, 860}, {1024, 720}},
      {"posição guardada que cabe", {1000, 700}, {1024, 720}, {0, 0, 1920, 1080}, QPoint(40, 50), {40, 50, 1000, 700}, {1024, 720}},
      {"posição que sai da tela", {1000, 700}, {1024, 720}, tela800, QPoint(600, 300), {140, 65, 1000, 700}, {1024, 720}},
      {"tela menor que o mínimo", {1280, 860}, {1024, 720}, {0, 0, 800, 600}, {}, {0, 0, 800, 600}, {800, 600}},
      {"segunda tela à esquerda", {760, 820}, {520, 620}, {-1440, 0, 1440, 900}, {}, {-1100, 40, 760, 820}, {520, 620}},
  };
  for (const Caso &c : casos) {
    const auto n = Arranque::geometriaNaTela(c.desejado, c.minimo, c.area, c.posicao);
    EXPECT_EQ(n.geometria, c.geometria) << c.nome;
    EXPECT_EQ(n.minimo, c.menor) << c.nome;
    EXPECT_TRUE(c.area.contains(n.geometria)) << c.nome;
  }

  // On a real window over the offscreen platform's one screen.
  QWindow janela;
  Arranque::abrirNaTela(janela, QSize(1280, 860), QSize(1024, 720));
  const QRect area = janela.screen()->availableGeometry();
  EXPECT_TRUE(area.contains(janela.geometry())) << area.width() << "x" << area.height();
  // The platform decides the screen's size, so the expected size is worked out from the area
  // instead of written as numbers.
  EXPECT_EQ(janela.geometry().size(), QSize(1280, 860).boundedTo(area.size()));
}

TEST(ArranqueGeometria, SoRestauraTamanhosEPosicoesPlausiveis) {
  // These values sit on the edge of what is accepted: 900 wide, 640 high and x at -99. The cases
  // below go one past each edge.
  auto g = Arranque::geometriaGuardada(Json::parse(R"({"max":false,"l":900,"a":640,"x":-99,"y":0})"));
  ASSERT_TRUE(g.tamanho);
  EXPECT_EQ(*g.tamanho, QSize(900, 640));
  ASSERT_TRUE(g.posicao);
  g = Arranque::geometriaGuardada(Json::parse(R"({"l":899,"a":700,"x":10,"y":10})"));
  EXPECT_FALSE(g.tamanho);
  // The position alone would be fine, but it is dropped together with the refused size.
  EXPECT_FALSE(g.posicao);
  g = Arranque::geometriaGuardada(Json::parse(R"({"l":1000,"a":639})"));
  EXPECT_FALSE(g.tamanho);
  g = Arranque::geometriaGuardada(Json::parse(R"({"l":1000,"a":700,"x":-100,"y":5})"));
  EXPECT_TRUE(g.tamanho);
  // A refused position does not cost the size; the window then opens with its saved size, without
  // a saved place.
  EXPECT_FALSE(g.posicao);
  // A position no int holds is dropped, never converted.
  g = Arranque::geometriaGuardada(Json::parse(R"({"l":1000,"a":700,"x":1e300,"y":5})"));
  EXPECT_TRUE(g.tamanho);
  EXPECT_FALSE(g.posicao);
  EXPECT_TRUE(Arranque::geometriaGuardada(Json::parse(R"({"max":true})")).maximizar);
  EXPECT_FALSE(Arranque::geometriaGuardada(std::nullopt).valida);
  // The text is compared whole, so key order and the decimal form of the numbers matter.
  EXPECT_EQ(Arranque::geometriaParaGuardar(false, QRect(5, 6, 1200, 800)).dump(),
            R"({"max":false,"l":1200.0,"a":800.0,"x":5.0,"y":6.0})");
  // A maximised window saves no size or position, and reading back "max" alone must still ask for
  // maximising.
  EXPECT_EQ(Arranque::geometriaParaGuardar(true, {}).dump(), R"({"max":true})");
}

TEST(ArranqueTextos, AvisoDeEsperaTitulosEAlerta) {
  const QString t140 = QString(140, QLatin1Char('a'));
  // The limit of 140 applies after trimming, so surrounding blanks do not cause a cut. One
  // character more gives 140 plus the ellipsis, and inner runs of whitespace become one space.
  EXPECT_EQ(Arranque::textoDoAvisoDeEspera(QStringLiteral("  ") + t140 + QStringLiteral("\n")), t140);
  EXPECT_EQ(Arranque::textoDoAvisoDeEspera(t140 + QLatin1Char('b')), t140 + QStringLiteral("…"));
  EXPECT_EQ(Arranque::textoDoAvisoDeEspera(QStringLiteral("posso\n\n  rodar\tisto?")),
            QStringLiteral("posso rodar isto?"));
  EXPECT_EQ(Arranque::tituloDaJanelaFlutuante(QString()), QStringLiteral("Conversa · Vexora"));
  EXPECT_EQ(Arranque::tituloDaJanelaFlutuante(QStringLiteral("Plano")), QStringLiteral("Plano · Vexora"));
  const QDateTime quando(QDate(2026, 3, 4), QTime(5, 6));
  EXPECT_EQ(Arranque::tituloDaJanelaPrincipal(QStringLiteral("1.2.0"), quando),
            QStringLiteral("Vexora  ·  v1.2.0  ·  04/03 05:06"));
  EXPECT_TRUE(Arranque::textoAlertaSaida(2).startsWith(QStringLiteral("Você tem 2 chats trabalhando agora.\n\nSe sair")));
}

TEST_F(ComPastas, BlocoGuardadoSegueAOrdemEAnotaOInicio) {
  QStringList ordem;
  GanchosDoArranque g;
  // The hooks are filled in a different order from the one expected, so the result shows the order
  // set by Arranque.
  g.estado.boot = anotar(ordem, "boot");
  g.iaLocal.iniciar = anotar(ordem, "ia");
  g.provedores.iniciar = anotar(ordem, "provedores");
  g.permissoes.carregar = anotar(ordem, "permissoes");
  g.areaDeTrabalho.carregar = anotar(ordem, "area");
  g.navegador.iniciar = anotar(ordem, "navegador");
  g.preferencias.pulaBoasVindas = [] { return true; };
  std::function<bool()> algo;
  GanchosDoArranque::Passo parar;
  // Keeps the two functions handed to the updater so the test can call the first; it answers false
  // here, where no hook reports work in progress.
  g.atualizacoes.ganchosDoAtualizador = [&](std::function<bool()> a, GanchosDoArranque::Passo p) {
    algo = a;
    parar = p;
  };
  Arranque a(g);
  const auto r = rodar(a.executarBlocoGuardado(false, std::nullopt));
  EXPECT_TRUE(r.ok);
  // What the root's first frame does not show starts only after it.
  EXPECT_EQ(ordem, (QStringList{"boot", "permissoes", "area"}));
  // false stands for the main window, which then starts its engine, its providers and its browser,
  // in that order.
  a.iniciarDepoisDoQuadro(false);
  EXPECT_EQ(ordem, (QStringList{"boot", "permissoes", "area", "ia", "provedores", "navegador"}));
  EXPECT_TRUE(Processo::atual().passouDasBoasVindas);
  ASSERT_TRUE(algo);
  EXPECT_FALSE(algo());
  a.registrarPronto(false);
  const auto log = linhasDoLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0]["evento"], "aplicativo_inicio");
  EXPECT_EQ(log[0]["dados"]["janela_flutuante"], false);
  EXPECT_EQ(log.back()["evento"], "aplicativo_pronto");
  for (const char *k : {"total_ms", "versao_ms", "boot_ms", "plataforma", "janela_flutuante"})
    EXPECT_TRUE(log.back()["dados"].contains(k)) << k;
}

TEST_F(ComPastas, FalhaNoBootParaTudoEDevolveOErro) {
  QStringList ordem;
  GanchosDoArranque g;
  g.estado.boot = []() -> QCoro::Task<void> {
    // The co_return after the throw makes this a coroutine, so the error travels inside the task
    // and reaches the awaiting startup code.
    throw std::runtime_error("banco trancado");
    co_return;
  };
  g.navegador.iniciar = anotar(ordem, "navegador");
  Arranque a(g);
  const auto r = rodar(a.executarBlocoGuardado(false, std::nullopt));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.erro, QStringLiteral("banco trancado"));
  EXPECT_TRUE(ordem.isEmpty());
  // The start is logged before the boot runs, so it is there even when the boot fails, and nothing
  // is logged after it.
  EXPECT_EQ(linhasDoLog().back()["evento"], "aplicativo_inicio");
}

TEST_F(ComPastas, JanelaFlutuanteAbreSuaConversaENaoIniciaServicosDaPrincipal) {
  QStringList ordem;
  GanchosDoArranque g;
  g.iaLocal.iniciar = anotar(ordem, "ia");
  g.estado.abrirConversaFlutuante = [&](QString id) -> QCoro::Task<void> {
    ordem << QStringLiteral("abrir ") + id;
    co_return;
  };
  Arranque a(g);
  ConfigJanelaFlutuante c{QStringLiteral("c1"), {}, 1, QStringLiteral("t")};
  EXPECT_TRUE(rodar(a.executarBlocoGuardado(true, c)).ok);
  a.iniciarDepoisDoQuadro(true);
  // The engine hook stays silent even after the first frame; the floating window only opens the
  // conversation named in its configuration.
  EXPECT_EQ(ordem, QStringList{QStringLiteral("abrir c1")});
}

TEST(ArranqueSaida, PerguntaSoComTrabalhoEmAndamento) {
  GanchosDoArranque g;
  int n = 0;
  g.estado.conversasComTrabalho = [&] { return n; };
  Arranque a(g);
  int alertas = 0, mostrou = 0;
  // Three states: true leaves, false stays, and empty means the alert was closed without a choice,
  // which counts as staying.
  std::optional<bool> resposta = false;
  auto alerta = [&](int q) -> QCoro::Task<std::optional<bool>> {
    ++alertas;
    EXPECT_EQ(q, n);
    co_return resposta;
  };
  EXPECT_TRUE(rodar(a.confirmarSaidaDoVexora([&] { ++mostrou; }, alerta)));
  // With no conversation working the exit is granted without an alert.
  EXPECT_EQ(alertas, 0);
  n = 2;
  EXPECT_FALSE(rodar(a.confirmarSaidaDoVexora([&] { ++mostrou; }, alerta)));
  // The window is brought up once per question, so the alert is not asked over a hidden window.
  EXPECT_EQ(mostrou, 1);
  resposta = true;
  EXPECT_TRUE(rodar(a.confirmarSaidaDoVexora([&] { ++mostrou; }, alerta)));
  resposta.reset();  // closed without an answer
  EXPECT_FALSE(rodar(a.confirmarSaidaDoVexora([&] { ++mostrou; }, alerta)));
  // Work is still in progress here and there is no way to ask, so the answer is to stay.
  EXPECT_FALSE(rodar(a.confirmarSaidaDoVexora([&] { ++mostrou; }, {})));
}

TEST_F(ComPastas, LimpezaFechaJanelasDepoisMotorDepoisEstado) {
  QStringList ordem;
  GanchosDoArranque g;
  g.iaLocal.encerrar = anotar(ordem, "ia");
  g.estado.encerrar = anotar(ordem, "estado");
  Arranque a(g);
  JanelasFlutuantes janelas;
  rodar(a.limpezaAntesDeSair(janelas));
  // The engine has to end before the state does, although no floating window was open.
  EXPECT_EQ(ordem, (QStringList{"ia", "estado"}));
}

TEST(ArranqueAviso, EsperaSoForaDoPrimeiroPlano) {
  GanchosDoArranque g;
  bool frente = true;
  QStringList enviados;
  g.estado.emPrimeiroPlano = [&] { return frente; };
  g.estado.conversaAtual = [] { return QStringLiteral("c9"); };
  g.avisos.avisarDoAparelho = [&](QString chave, QString link, QString corpo, QString) {
    // Keeps the first two '#' fields of the key, so whatever follows a second '#' does not affect
    // the comparison.
    enviados << chave.section('#', 0, 1) + QLatin1Char('|') + link + QLatin1Char('|') + corpo;
  };
  Arranque a(g);
  a.avisarQuePrecisaDeVoce(QStringLiteral("posso?"));
  // In the foreground the request is already visible, so no device notice goes out.
  EXPECT_TRUE(enviados.isEmpty());
  frente = false;
  a.avisarQuePrecisaDeVoce(QStringLiteral("  posso?  "));
  // The conversation id is used in both the key and the link, and the body is trimmed.
  EXPECT_EQ(enviados, QStringList{QStringLiteral("aprovacao#c9|vexora://conversa/c9|posso?")});
}
