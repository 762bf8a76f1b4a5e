// The welcome screen and the provider picker over a real store, vault,
// database and application state, with the loopback model stand-in as the
// local servers.
#include "core/conversa/app_state.h"
#include "data/preferencias/cofre_seguro.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "data/registros/presets.h"
#include "tools/modelos/servidor_de_modelos.h"
#include "tools/servico/servico_da_conta.h"
#include "llm/llm_exception.h"
#include "ui/conta/conta_page.h"
#include "ui/conta/onboarding_page.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/tela.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using modelos::Json;
using modelos::Roteiro;
using modelos::ServidorDeModelos;

// Fixture with a real Store, Db and AppState in the test's own folders. AppState is built from
// references to *store and *db, so both must exist first and it has to go before them. The page
// states reach it through the hooks in the ServicosDaConta singleton.
class Conta : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    // The hooks live in a process-wide singleton, so each test starts from a blank set and then
    // adds what it needs.
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    ServicosDaConta::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    ASSERT_TRUE(servidor.iniciar());
    servidor.definirModelos(Json::array({Json{{"id", "modelo-a"}}, Json{{"id", "Vexora"}}, Json{{"id", "modelo-c"}}}));
  }
  // The hooks go first because they capture this fixture. The objects follow in the reverse of
  // their construction, and the folders they were opened on come last.
  void TearDown() override {
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    estado.reset();
    db.reset();
    store.reset();
    ComPastas::TearDown();
  }
  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  ServidorDeModelos servidor;
};

} // namespace

// Two attempts on one screen object, first with no start hook and then with one that succeeds, so
// the second also shows that the first left nothing behind.
TEST_F(Conta, ComecoComoConvidadoSemServicoLimiteEPularBoasVindas) {
  // No house service yet: the screen's own sentence, nothing written.
  OnboardingPageState tela;
  QSignalSpy concluida(&tela, &OnboardingPageState::concluida);
  tela.setProperty("pularBoasVindas", true);
  rodar(tela._comecar());
  EXPECT_EQ(tela.erro(), QStringLiteral("Não consegui preparar o app agora. Confira sua internet e tente de novo."));
  EXPECT_FALSE(tela.preparando());
  // The box was ticked before the failed start, so this shows that the preference depends on a
  // start that succeeded and not on the tick alone.
  EXPECT_FALSE(store->pulaBoasVindas());

  // A reference into the singleton: assigning to it changes what the same screen finds on its next
  // attempt.
  auto &g = ServicosDaConta::instance().ganchos;
  // Success with the box ticked writes "pula_boasvindas" before the chat opens.
  g.comecarComoConvidado = []() -> QCoro::Task<void> { co_return; };
  rodar(tela._comecar());
  EXPECT_TRUE(tela.erro().isEmpty());
  // The spy has been listening since before the failed attempt, so a count of 1 also says that the
  // failure did not emit the signal.
  EXPECT_EQ(concluida.count(), 1);
  EXPECT_TRUE(store->pulaBoasVindas());
}

TEST_F(Conta, SeletorDetectaServidoresLocais) {
  ServidorDeModelos outro;
  ASSERT_TRUE(outro.iniciar());
  auto &g = ServicosDaConta::instance().ganchos;
  // Bounds each probe, so a target that stays silent holds the test up for 300 ms at most.
  g.limiteDaSondagem = std::chrono::milliseconds(300);
  auto alvo = [](const ServidorDeModelos &s, const char *preset) {
    return AlvoLocal{s.urlV1(), QString::fromLatin1(preset), QString::fromLatin1(preset), s.urlV1() + QStringLiteral("/models")};
  };
  // A loopback port where no server is expected, standing for a program that is not running.
  const AlvoLocal ninguem{QStringLiteral("http://127.0.0.1:1/v1"), QStringLiteral("Ollama"), QStringLiteral("ollama"), QStringLiteral("http://127.0.0.1:1/api/tags")};

  SeletorDeProvedorState seletor;
  QSignalSpy escolhido(&seletor, &SeletorDeProvedorState::escolhido);
  const QVariantList grupos = seletor.grupos();
  // Fatal on a mismatch, because grupos[2] is indexed below.
  ASSERT_EQ(grupos.size(), 5);
  QStringList titulos;
  for (const QVariant &gr : grupos) titulos << gr.toMap().value(QStringLiteral("titulo")).toString();
  EXPECT_EQ(titulos, (QStringList{QStringLiteral("DA CASA"), QStringLiteral("ASSINATURAS OFICIAIS"), QStringLiteral("NESTE COMPUTADOR"),
                                  QStringLiteral("NA NUVEM"), QStringLiteral("PERSONALIZADO")}));
  EXPECT_EQ(grupos[2].toMap().value(QStringLiteral("presets")).toList().size(), 3);

  g.alvosLocais = {ninguem};
  rodar(seletor._detectar());
  EXPECT_EQ(seletor.status(), QStringLiteral("Nenhum servidor local respondeu neste computador."));
  EXPECT_EQ(escolhido.count(), 0);

  // One of the two targets answers, and a single find is chosen without asking. The signal's first
  // argument is the preset id.
  g.alvosLocais = {ninguem, alvo(servidor, "lmstudio")};
  rodar(seletor._detectar());
  ASSERT_EQ(escolhido.count(), 1);
  EXPECT_EQ(escolhido.first().first().toString(), QStringLiteral("lmstudio"));

  g.alvosLocais = {alvo(servidor, "lmstudio"), alvo(outro, "llamacpp")};
  rodar(seletor._detectar());
  // The spy accumulates over the whole test: still 1 means that the run with two finds chose
  // nothing by itself.
  EXPECT_EQ(escolhido.count(), 1);
  EXPECT_EQ(seletor.status(), QStringLiteral("Mais de um servidor encontrado. Escolha abaixo."));
  int marcados = 0;
  // The groups are read again because the list taken at the top dates from before any detection
  // and carries no marks from it.
  for (const QVariant &p : seletor.grupos()[2].toMap().value(QStringLiteral("presets")).toList())
    marcados += p.toMap().value(QStringLiteral("detectado")).toBool();
  EXPECT_EQ(marcados, 2);
}

// A start slower than the limit: the time-limit text and the buttons back;
// a second press waits for the same start instead of starting another, and
// a screen that goes before the start ends is told nothing.
TEST_F(Conta, ComecoComoConvidadoAlemDoLimite) {
  // Held by pointer so that the test can destroy the screen while its start is still pending.
  auto tela = std::make_unique<OnboardingPageState>();
  QSignalSpy concluida(tela.get(), &OnboardingPageState::concluida);
  auto &g = ServicosDaConta::instance().ganchos;
  // The start below polls every 5 ms until it is released, so 30 ms is sure to run out first.
  g.limiteDoConvidado = std::chrono::milliseconds(30);
  int inicios = 0;
  bool liberar = false, terminou = false;
  // A lambda coroutine reads its captures through the closure, which is stored in the hook. The
  // hook must therefore stay in place until the start has ended.
  g.comecarComoConvidado = [&]() -> QCoro::Task<void> {
    ++inicios;
    QTimer t;
    t.start(5);
    while (!liberar) co_await t;
    terminou = true;
  };
  for (int vez = 0; vez < 2; ++vez) {
    rodar(tela->_comecar());
    EXPECT_TRUE(tela->erro().startsWith(QStringLiteral("A preparação demorou demais."))) << tela->erro().toStdString();
    EXPECT_FALSE(tela->preparando());
  }
  // Both presses ran into the limit, yet the hook was entered once: the second press joined the
  // start still pending.
  EXPECT_EQ(inicios, 1);
  // The screen goes before the release, so the start is certain to end with nobody left to tell.
  tela.reset();
  liberar = true;
  // Runs the event loop so that the start's timer can fire and see the release.
  ASSERT_TRUE(QTest::qWaitFor([&] { return terminou; }, 5000));
  EXPECT_EQ(concluida.count(), 0);
}

// "Começar a conversar" offline, many times in a row, the start failing at
// once or after a wait: each press gives the screen's sentence and leaves
// the screen ready for the next, and a screen closed during its start is
// left alone by it.
TEST_F(Conta, ComecoSemRedeRepetido) {
  auto &g = ServicosDaConta::instance().ganchos;
  int iniciados = 0, falharam = 0;
  // Two ways to fail: before the first suspension, while the caller is still inside the call, and
  // after a trip through the event loop.
  const std::function<QCoro::Task<void>()> falhas[] = {
      [&]() -> QCoro::Task<void> {
        ++iniciados;
        ++falharam;
        throw std::runtime_error("sem rede");
        // Not reached, but the keyword makes this lambda a coroutine. Without it the exception
        // would leave the call itself instead of being delivered through the task.
        co_return;
      },
      [&]() -> QCoro::Task<void> {
        ++iniciados;
        // Even a wait of zero suspends, so the failure arrives later, when a screen closed at once
        // is already gone.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        ++falharam;
        throw std::runtime_error("sem rede");
      },
  };
  for (const auto &falha : falhas) {
    g.comecarComoConvidado = falha;
    for (int i = 0; i < 100; ++i) {
      auto tela = std::make_unique<OnboardingPageState>();
      // Every fourth screen, i = 3, 7, ... 99, is pressed without waiting and destroyed at the end
      // of the same iteration. That is 25 in each hundred.
      if (i % 4 == 3) {
        tela->comecar();
        continue;  // closed at once
      }
      rodar(tela->_comecar());
      EXPECT_EQ(tela->erro(), QStringLiteral("Não consegui preparar o app agora. Confira sua internet e tente de novo.")) << i;
      EXPECT_FALSE(tela->preparando());
    }
  }
  // Iteration 99 is one of the closed ones, so a start may still be pending here. It uses the
  // counters and the hook's closure, which must outlive it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return falharam == iniciados; }, 5000));
  // Two failures times 100 presses. The 50 screens closed at once are counted too, so each press
  // began exactly one start.
  EXPECT_EQ(iniciados, 200);
}

TEST(TelaDaConta, EmailLimpoEFraseDeCadaFalha) {
  // Spaces, tabs and line breaks go from the middle as well as the ends, and the letters become
  // lower case.
  EXPECT_EQ(ContaPageState::emailLimpo(QStringLiteral("  Ana Lima@Exem\tPlo.test \n")), QStringLiteral("analima@exemplo.test"));
  struct Caso {
    const char *nome;
    std::exception_ptr falha;
    QString frase;
  };
  const QString credenciais =
      QStringLiteral("E-mail ou senha não conferem. A senha diferencia letras maiúsculas e minúsculas.");
  // A 400 whose type is invalid_credentials reads like a 401. The 409 and 403 rows keep the
  // service's own message, the 429 and 502 rows replace it, and a failure without a status gets
  // the connection sentence with the detail in brackets.
  const QList<Caso> casos{
      {"401", std::make_exception_ptr(LlmException(QStringLiteral("x"), 401)), credenciais},
      {"tipo", std::make_exception_ptr(LlmException(QStringLiteral("x"), 400, QStringLiteral("invalid_credentials"))),
       credenciais},
      {"429", std::make_exception_ptr(LlmException(QStringLiteral("x"), 429)),
       QStringLiteral("Muitas tentativas seguidas. Espere alguns minutos e tente de novo.")},
      {"409", std::make_exception_ptr(LlmException(QStringLiteral("Este e-mail já tem uma conta."), 409)),
       QStringLiteral("Este e-mail já tem uma conta.")},
      {"403", std::make_exception_ptr(LlmException(QStringLiteral("Proibido."), 403)), QStringLiteral("Proibido.")},
      {"502", std::make_exception_ptr(LlmException(QStringLiteral("x"), 502)),
       QStringLiteral("O servidor de contas não respondeu agora. Tente de novo em instantes.")},
      {"sem status",
       std::make_exception_ptr(LlmException(QStringLiteral("O servidor demorou demais para responder. Tente novamente."))),
       QStringLiteral("Não consegui falar com o servidor. Confira a internet e tente de novo.\n(O servidor demorou demais "
                      "para responder. Tente novamente.)")},
      {"outra", std::make_exception_ptr(std::runtime_error("rede caiu")),
       QStringLiteral("Não consegui falar com o servidor. Confira a internet e tente de novo.\n(rede caiu)")},
  };
  for (const Caso &c : casos) EXPECT_EQ(ContaPageState::mensagemDeFalha(c.falha), c.frase) << c.nome;
}

// The screen's checks come before any call; one press while busy sends once.
TEST_F(Conta, TelaDaContaConfereAntesDeChamarEUmEnvioPorVez) {
  // Stays at 0 through the whole table, which shows that the refusals come from the screen and not
  // from the service.
  int chamadas = 0;
  ServicosDaConta::instance().ganchos.entrarNaConta = [&](QString, QString, QString, QString,
                                                          QString) -> QCoro::Task<void> {
    ++chamadas;
    // Keeps the first submission in flight long enough for the second press to find the screen
    // busy.
    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
  };
  ContaPageState t;
  // The terms are demanded when an account is being created, so the last row of the table needs
  // this mode.
  t.definirCriando(true);
  struct Caso {
    const char *email, *senha;
    bool termos;
    const char *erro;
  };
  const Caso casos[] = {
      {"a@b.c", "12345678", true, "Informe um e-mail válido."},
      {"semarroba", "12345678", true, "Informe um e-mail válido."},
      {"a@b.co", "", true, "A senha precisa de pelo menos 8 caracteres."},
      {"a@b.co", "1234567", true, "A senha precisa de pelo menos 8 caracteres."},
      {"a@b.co", "12345678", false, "Para criar a conta, aceite os Termos de Uso e a Política de Privacidade."},
  };
  for (const Caso &c : casos) {
    t.setProperty("termosAceitos", c.termos);
    rodar(t._enviar({}, QString::fromUtf8(c.email), QString::fromUtf8(c.senha), {}));
    EXPECT_EQ(t.erro(), QString::fromUtf8(c.erro)) << c.email << " " << c.senha;
  }
  EXPECT_EQ(chamadas, 0);
  QSignalSpy concluida(&t, &ContaPageState::concluida);
  t.setProperty("termosAceitos", true);
  // enviar returns without waiting, so the second call lands while the first is still inside its
  // 50 ms.
  t.enviar({}, QStringLiteral("a@b.co"), QStringLiteral("12345678"), {});
  t.enviar({}, QStringLiteral("a@b.co"), QStringLiteral("12345678"), {});
  EXPECT_TRUE(t.ocupado());
  ASSERT_TRUE(concluida.wait(3000));
  EXPECT_EQ(chamadas, 1);
  EXPECT_FALSE(t.ocupado());
  EXPECT_TRUE(t.erro().isEmpty());
}

// The forgotten-password link: the same confirmation whether the service
// took the address or could not be reached; an empty address sends nothing.
TEST_F(Conta, EsqueciASenhaConfirmaSempreSemDizerSeAContaExiste) {
  ServicoDaConta servico;
  ASSERT_NE(servico.ouvir(), 0);
  // A copy, not a pointer into the registry: definirCasa changes the preset for the whole process,
  // and the old values are needed to put it back at the end.
  const Preset antes = *presetById(QStringLiteral("vexora"));
  Preset::definirCasa(servico.baseUrl(), servico.raiz() + QStringLiteral("/conta"));
  ContaPageState t;
  QSignalSpy mandado(&t, &ContaPageState::linkMandado);
  rodar(t._esqueci(QStringLiteral("  ")));
  EXPECT_EQ(mandado.count(), 0);
  // The typed address is cleaned before it is sent: the service records it without the outer
  // spaces and in lower case.
  rodar(t._esqueci(QStringLiteral("  Ana@Exemplo.test ")));
  EXPECT_EQ(mandado.count(), 1);
  EXPECT_EQ(servico.senhasEsquecidas(), QStringList{QStringLiteral("ana@exemplo.test")});
  // Moves the API to a port where no server is expected, so the next request fails to connect. The
  // confirmation must still come, taking the count from 1 to 2.
  Preset::definirCasa(QStringLiteral("http://127.0.0.1:1/v1"), servico.raiz() + QStringLiteral("/conta"));
  rodar(t._esqueci(QStringLiteral("ana@exemplo.test")));
  EXPECT_EQ(mandado.count(), 2);
  Preset::definirCasa(antes.baseUrl, antes.keyUrl.value_or(QString()));
}
