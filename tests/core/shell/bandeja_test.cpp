#include "core/shell/bandeja.h"
#include "core/shell/processo.h"
#include "support/rodar.h"

#include <QCoroTimer>
#include <gtest/gtest.h>

namespace {

class CamadaGravadora : public CamadaDaBandeja {
public:
  bool tem = true;
  int menus = 0, dicas = 0, removida = 0;
  QString ultimaDica;
  QList<ItemDoMenuDaBandeja> ultimoMenu;
  bool disponivel() const override { return tem; }
  void mostrarIcone(const QString &) override {}
  void definirDica(const QString &d) override { ++dicas; ultimaDica = d; }
  void definirMenu(const QList<ItemDoMenuDaBandeja> &m) override { ++menus; ultimoMenu = m; }
  void remover() override { ++removida; }
};

class JanelaGravadora : public JanelaDoApp {
public:
  QStringList eventos;
  bool impedindo = false;
  void mostrar() override { eventos << QStringLiteral("mostrar"); }
  void focar() override { eventos << QStringLiteral("focar"); }
  void esconder() override { eventos << QStringLiteral("esconder"); }
  void destruir() override { eventos << QStringLiteral("destruir"); }
  void impedirFechar(bool s) override { impedindo = s; }
};

class BandejaTeste : public ::testing::Test {
protected:
  void SetUp() override {
    Processo::atual().ehJanelaFlutuante = false;
    b.usarCamada(&camada);
    b.usarJanela(&janela);
  }
  void TearDown() override { Processo::atual().ehJanelaFlutuante = false; }
  CamadaGravadora camada;
  JanelaGravadora janela;
  Bandeja b;
};

} // namespace

TEST(TextosDaBandeja, NumerosCurtos) {
  EXPECT_EQ(numeroCurtoDaBandeja(999), QStringLiteral("999"));
  EXPECT_EQ(numeroCurtoDaBandeja(1000), QStringLiteral("1,0 mil"));
  EXPECT_EQ(numeroCurtoDaBandeja(999999), QStringLiteral("1000,0 mil"));
  EXPECT_EQ(numeroCurtoDaBandeja(1000000), QStringLiteral("1,0 mi"));
  EXPECT_EQ(numeroCurtoDaBandeja(2550000), QStringLiteral("2,5 mi"));
}

TEST(TextosDaBandeja, ContaPlanoUsoEDica) {
  auto i = montarInformacoesDaBandeja(true, QStringLiteral("a@b.c"), QStringLiteral("  Ana "),
                                      QStringLiteral(" pro "), true, false, 1500, 3000);
  EXPECT_EQ(i.conta, QStringLiteral("Conectado: Ana"));
  EXPECT_EQ(i.plano, QStringLiteral("Plano: pro"));
  EXPECT_EQ(i.uso, QStringLiteral("Hoje: 1,5 mil / 3,0 mil tokens · 50%"));
  EXPECT_EQ(i.dica, QStringLiteral("Vexora · Conectado: Ana · Hoje: 1,5 mil / 3,0 mil tokens · 50%"));
  i = montarInformacoesDaBandeja(true, QString(), QString(), QString(), true, false, 10, 0);
  EXPECT_EQ(i.conta, QStringLiteral("conta conectada"));
  EXPECT_TRUE(i.plano.isEmpty());
  EXPECT_EQ(i.uso, QStringLiteral("Hoje: 10 tokens · sem limite"));
  i = montarInformacoesDaBandeja(false, QStringLiteral("a@b.c"), QString(), QStringLiteral("pro"), true,
                                 false, 5000, 1000);
  EXPECT_EQ(i.conta, QStringLiteral("Modo local, sem conta"));
  EXPECT_TRUE(i.plano.isEmpty());
  EXPECT_TRUE(i.uso.endsWith(QStringLiteral("100%")));
  EXPECT_EQ(montarInformacoesDaBandeja(false, {}, {}, {}).dica, QStringLiteral("Vexora · Modo local, sem conta"));
  EXPECT_EQ(mensagemChatsTrabalhando(1), QStringLiteral("Você tem 1 chat trabalhando agora."));
  EXPECT_EQ(mensagemChatsTrabalhando(3), QStringLiteral("Você tem 3 chats trabalhando agora."));
}

TEST_F(BandejaTeste, MenuSegueOsTextosERefrescoIgualNaoTocaNaBandeja) {
  b.ligar();
  EXPECT_TRUE(janela.impedindo);
  QStringList chaves;
  for (const auto &i : camada.ultimoMenu) chaves << i.chave;
  EXPECT_EQ(chaves, (QStringList{"abrir", "", "uso", "", "sair"}));
  const auto info = montarInformacoesDaBandeja(true, {}, QStringLiteral("Ana"), QStringLiteral("pro"), true,
                                               true, 10, 0);
  b.atualizar(info);
  chaves.clear();
  for (const auto &i : camada.ultimoMenu) chaves << i.chave;
  EXPECT_EQ(chaves, (QStringList{"abrir", "", "conta_info", "plano_info", "", "uso", "uso_info", "", "sair"}));
  EXPECT_EQ(camada.ultimoMenu[2].rotulo, QStringLiteral("   Conectado: Ana"));
  EXPECT_FALSE(camada.ultimoMenu[2].habilitado);
  EXPECT_EQ(camada.ultimaDica, info.dica);
  const int menus = camada.menus, dicas = camada.dicas;
  b.atualizar(info);
  EXPECT_EQ(camada.menus, menus);
  EXPECT_EQ(camada.dicas, dicas);
  // Without a tray the new texts are kept anyway, so the same refresh later
  // does not push them again.
  camada.tem = false;
  const auto outra = montarInformacoesDaBandeja(false, {}, {}, {});
  b.atualizar(outra);
  EXPECT_EQ(camada.menus, menus);
  EXPECT_EQ(b.informacoes(), outra);
}

TEST_F(BandejaTeste, FecharEscondeNaBandejaOuSaiConformeAPreferencia) {
  b.ligar();
  b.aoPedirFechar();
  EXPECT_EQ(janela.eventos, QStringList{QStringLiteral("esconder")});
  EXPECT_FALSE(b.saidaFeita());
  janela.eventos.clear();
  b.fecharNaBandeja = [] { return false; };
  int perguntas = 0;
  b.confirmarSaida = [&]() -> QCoro::Task<bool> {
    ++perguntas;
    co_return true;
  };
  b.aoPedirFechar();
  EXPECT_EQ(perguntas, 1);
  EXPECT_TRUE(b.saidaFeita());
  EXPECT_EQ(janela.eventos, (QStringList{QStringLiteral("esconder"), QStringLiteral("destruir")}));
  EXPECT_EQ(camada.removida, 1);
  EXPECT_FALSE(janela.impedindo);
  // After the exit, close requests are ignored.
  b.aoPedirFechar();
  EXPECT_EQ(perguntas, 1);
}

// Hiding needs a tray icon to come back through. With no tray on the
// desktop, or before the tray is on (splash, broken start), closing is the
// confirmed exit, whatever the preference says.
TEST_F(BandejaTeste, SemBandejaFecharEASaidaConfirmada) {
  int perguntas = 0;
  bool resposta = false;
  b.confirmarSaida = [&]() -> QCoro::Task<bool> {
    ++perguntas;
    co_return resposta;
  };
  b.prepararFechamento();
  b.aoPedirFechar();  // tray not on yet
  EXPECT_EQ(perguntas, 1);
  EXPECT_TRUE(janela.eventos.isEmpty());  // "Continuar trabalhando": nothing hidden

  camada.tem = false;
  b.ligar();
  b.aoPedirFechar();
  EXPECT_EQ(perguntas, 2);
  EXPECT_TRUE(janela.eventos.isEmpty());
  resposta = true;
  b.aoPedirFechar();
  EXPECT_EQ(perguntas, 3);
  EXPECT_TRUE(b.saidaFeita());
  EXPECT_EQ(janela.eventos, (QStringList{QStringLiteral("esconder"), QStringLiteral("destruir")}));
}

TEST_F(BandejaTeste, SairPerguntaUmaVezEContinuarMantemTudo) {
  b.ligar();
  int perguntas = 0, limpezas = 0;
  bool resposta = false;
  b.confirmarSaida = [&]() -> QCoro::Task<bool> {
    ++perguntas;
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    co_return resposta;
  };
  b.limpezaAntesDeSair = [&]() -> QCoro::Task<void> {
    ++limpezas;
    co_return;
  };
  auto primeira = b.sair();
  rodar(b.sair());  // a second click while the question is open does nothing
  rodar(std::move(primeira));
  EXPECT_EQ(perguntas, 1);
  EXPECT_EQ(limpezas, 0);
  EXPECT_TRUE(janela.eventos.isEmpty());
  EXPECT_FALSE(b.saindo());
  resposta = true;
  rodar(b.sair());
  EXPECT_EQ(limpezas, 1);
  EXPECT_TRUE(b.saidaFeita());
  EXPECT_EQ(janela.eventos.last(), QStringLiteral("destruir"));
}

TEST_F(BandejaTeste, LimpezaQueFalhaNaoImpedeASaida) {
  b.ligar();
  b.limpezaAntesDeSair = []() -> QCoro::Task<void> {
    throw std::runtime_error("motor travado");
    co_return;
  };
  rodar(b.sair());
  EXPECT_EQ(janela.eventos.last(), QStringLiteral("destruir"));
}

TEST_F(BandejaTeste, MenuDaBandejaAbreUsoESai) {
  b.ligar();
  int usos = 0;
  b.abrirUso = [&] { ++usos; };
  camada.aoEscolher(QStringLiteral("uso"));
  EXPECT_EQ(usos, 1);
  EXPECT_EQ(janela.eventos, (QStringList{QStringLiteral("mostrar"), QStringLiteral("focar")}));
  camada.aoEscolher(QStringLiteral("conta_info"));
  camada.aoTocar();
  EXPECT_EQ(janela.eventos.size(), 4);
  camada.aoEscolher(QStringLiteral("sair"));
  EXPECT_TRUE(b.saidaFeita());
}

TEST_F(BandejaTeste, JanelaFlutuanteNaoTemBandeja) {
  Processo::atual().ehJanelaFlutuante = true;
  EXPECT_FALSE(Bandeja::suportado());
  b.ligar();
  EXPECT_FALSE(b.ligada());
  EXPECT_EQ(camada.menus, 0);
  b.aoPedirFechar();
  rodar(b.sair());
  EXPECT_TRUE(janela.eventos.isEmpty());
}
