// The people screen's state against the stand-in: a load started before a
// change and answered after it never replaces the change's newer payload.
#include "core/conversa/falsos.h"
#include "equipe/caixa_da_equipe.h"
#include "equipe/com_servico.h"
#include "ui/equipe/pessoas_na_tela.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// Signs Ana in to a team of two with one channel. The inbox takes its timing from relogio, which
// is declared before it and so outlives it.
class PessoasSemTela : public ComServico {
protected:
  void SetUp() override {
    ComServico::SetUp();
    ana = conta(QStringLiteral("ana@exemplo.com"), QStringLiteral("Ana Souza"));
    bia = conta(QStringLiteral("bia@exemplo.com"), QStringLiteral("Bia Lima"));
    time = equipes().criarEquipe(servico.idDe(ana), QStringLiteral("Casa"));
    equipes().adicionarMembro(time, servico.idDe(bia));
    canal = equipes().criarSala(time, servico.idDe(ana), QStringLiteral("canal"), QStringLiteral("geral"));
    entrar(ana);
    caixa = std::make_unique<CaixaDaEquipe>(*estado, relogio.temporizacao());
  }
  void TearDown() override {
    caixa.reset();
    EquipeApi::esquecer();
    ComServico::TearDown();
  }
  RelogioFalso relogio;
  std::unique_ptr<CaixaDaEquipe> caixa;
  QString ana, bia, time, canal;
};

TEST_F(PessoasSemTela, ACargaMaisVelhaNaoTrocaAMudancaMaisNova) {
  ServicoDaConta::Resposta velha;
  // The delay lets the change's answer arrive first, and it is shorter than the 1200 ms wait
  // below, so the late answer does land within the test.
  velha.atrasoMs = 800;
  // Differs from the true state in both things checked later: one person instead of two, and
  // toda_equipe false. If it replaced the newer payload, the checks would show it.
  velha.corpo = QJsonDocument(QJsonObject{{QStringLiteral("pessoas"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("x")}}}},
                                          {QStringLiteral("tipo"), QStringLiteral("canal")},
                                          {QStringLiteral("toda_equipe"), false}})
                    .toJson();
  servico.roteirizar(QStringLiteral("GET /v1/qb/equipe/sala/") + canal + QStringLiteral("/pessoas"), velha);
  PessoasNaTela p;
  p.caixa = caixa.get();
  p.definirSala({{QStringLiteral("id"), canal}, {QStringLiteral("tipo"), QStringLiteral("canal")}});
  p.carregar();
  // Sent with no wait after carregar, so both requests are under way together.
  p.mudar({{QStringLiteral("todos"), true}});
  EXPECT_TRUE(p.ocupado());
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.carregado() && !p.ocupado(); }, 5000));
  EXPECT_TRUE(p.todaEquipe());
  // The old load's answer comes and goes.
  QTest::qWait(1200);
  EXPECT_TRUE(p.todaEquipe());
  // Ana and Bia, the whole team; the old answer's single person "x" would make it 1.
  EXPECT_EQ(p.pessoas().size(), 2);
  EXPECT_EQ(p.resumo(), QStringLiteral("A equipe toda vê esta conversa."));
}

TEST_F(PessoasSemTela, RegistroSemIdNaoPedeNada) {
  PessoasNaTela p;
  QSignalSpy avisos(&p, &PessoasNaTela::aviso);
  p.definirSala({{QStringLiteral("tipo"), QStringLiteral("grupo")}});
  servico.limparPedidos();
  p.carregar();
  p.mudar({{QStringLiteral("tirar"), QVariantList{QStringLiteral("a")}}});
  // The two calls report differently: the load fills erro, while the change sends a notice, hence
  // one notice for two calls.
  EXPECT_FALSE(p.erro().isEmpty());
  EXPECT_EQ(avisos.size(), 1);
  // Gives a stray request time to arrive before the list is read.
  QTest::qWait(100);
  for (const auto &x : servico.pedidos()) EXPECT_FALSE(x.caminho.contains("/sala/")) << x.caminho.toStdString();
}
