// The welcome screen, the provider picker and the provider page over a
// real store, vault, database and application state, with the loopback
// model stand-in as the provider and as the local servers.
#include "core/conversa/app_state.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/preferencias/cofre_seguro.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/modelos/servidor_de_modelos.h"
#include "ui/conta/onboarding_page.h"
#include "ui/conta/provider_page.h"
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

class Conta : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    ServicosDaConta::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    ASSERT_TRUE(servidor.iniciar());
    servidor.definirModelos(Json::array({Json{{"id", "modelo-a"}}, Json{{"id", "Vexora"}}, Json{{"id", "modelo-c"}}}));
  }
  void TearDown() override {
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    estado.reset();
    db.reset();
    store.reset();
    ComPastas::TearDown();
  }
  // The custom preset pointed at the stand-in, with a key typed.
  void preencher(ProviderPageState &p, const QString &base, const QString &chave) {
    p.iniciarComPreset(QStringLiteral("custom"));
    p.setProperty("nome", QStringLiteral("  Meu servidor "));
    p.setProperty("baseUrl", base);
    p.setProperty("chave", chave);
  }

  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  ServidorDeModelos servidor;
};

} // namespace

TEST_F(Conta, TestarListaOsModelosComAChaveDigitadaSemGuardarNada) {
  ProviderPageState p;
  preencher(p, servidor.urlV1(), QStringLiteral("  sk-teste  "));
  EXPECT_EQ(p.titulo(), QStringLiteral("Novo provedor"));
  rodar(p._test());
  EXPECT_TRUE(p.mensagemDeSucesso()) << p.mensagem().toStdString();
  EXPECT_TRUE(p.mensagem().startsWith(QStringLiteral("3 modelos disponíveis."))) << p.mensagem().toStdString();
  EXPECT_EQ(p.property("modelo").toString(), QStringLiteral("Vexora"));
  EXPECT_EQ(p.rotuloDosModelos(), QStringLiteral("Todos (3)"));
  EXPECT_EQ(servidor.ultimo().cabecalho("Authorization"), QByteArray("Bearer sk-teste"));
  // A new profile is stored only by "Salvar".
  EXPECT_TRUE(estado->providers.isEmpty());
  EXPECT_TRUE(cofre->entradas.empty());
}

// A key or an address that fails gives the transport's sentence and
// stores nothing.
TEST_F(Conta, FalhasDoTesteDaoAFraseENaoGuardamNada) {
  struct Caso {
    const char *nome;
    std::function<QString()> base;
    std::function<void()> preparar;
    const char *comeco;
  } casos[] = {
      {"chave errada", [&] { return servidor.urlV1(); },
       [&] { servidor.enfileirar(QStringLiteral("modelos"), Roteiro::json(401, Json{{"error", {{"message", "Invalid API key"}}}})); },
       "Chave rejeitada (HTTP 401)"},
      {"servidor fora do ar", [] { return QStringLiteral("http://127.0.0.1:1/v1"); }, [] {}, nullptr},
      {"não é compatível", [&] { return servidor.urlV1(); },
       [&] { servidor.enfileirar(QStringLiteral("modelos"), Roteiro::texto(200, "<html>portal</html>", "text/html")); },
       nullptr},
  };
  for (const Caso &c : casos) {
    c.preparar();
    ProviderPageState p;
    preencher(p, c.base(), QStringLiteral("sk-errada"));
    rodar(p._test());
    EXPECT_FALSE(p.mensagemDeSucesso()) << c.nome << ": " << p.mensagem().toStdString();
    EXPECT_FALSE(p.mensagem().isEmpty()) << c.nome;
    EXPECT_FALSE(p.mensagem().contains(QStringLiteral("sk-errada"))) << c.nome;
    if (c.comeco) EXPECT_TRUE(p.mensagem().startsWith(QString::fromUtf8(c.comeco))) << p.mensagem().toStdString();
    EXPECT_FALSE(p.ocupado());
    EXPECT_TRUE(estado->providers.isEmpty()) << c.nome;
    EXPECT_TRUE(cofre->entradas.empty()) << c.nome;
  }
}

TEST_F(Conta, SalvarGuardaOPerfilEAChaveNoCofreOuNada) {
  ProviderPageState p;
  QSignalSpy salvo(&p, &ProviderPageState::salvo);
  preencher(p, servidor.urlV1(), QStringLiteral(" sk-boa "));
  p.setProperty("voltas", QStringLiteral("0"));
  p.setProperty("minutos", QStringLiteral("12"));

  // The vault refuses: neither the key nor the profile is stored, the page stays.
  cofre->recusarGravacoes = true;
  rodar(p._save());
  EXPECT_EQ(p.mensagem(), QStringLiteral("O cofre de senhas do sistema não respondeu — a chave não foi guardada."));
  EXPECT_TRUE(estado->providers.isEmpty());
  EXPECT_EQ(salvo.count(), 0);
  EXPECT_FALSE(p.ocupado());

  cofre->recusarGravacoes = false;
  rodar(p._save());
  ASSERT_EQ(salvo.count(), 1);
  const QString id = salvo.first().first().toString();
  ASSERT_EQ(estado->providers.size(), 1);
  const ProviderProfile &guardado = estado->providers.first();
  EXPECT_EQ(guardado.id, id);
  EXPECT_EQ(guardado.name, QStringLiteral("Meu servidor"));
  EXPECT_FALSE(guardado.voltasFerramenta);
  EXPECT_EQ(guardado.minutosCicloFerramentas, 12);
  EXPECT_EQ(guardado.models.size(), 3);  // fetched after saving
  EXPECT_EQ(guardado.model, guardado.models.first());  // saved by hand: the first one listed
  EXPECT_EQ(cofre->entradas.at(QStringLiteral("apikey_") + id), QStringLiteral("sk-boa"));
  EXPECT_EQ(store->activeProviderId(), id);
  EXPECT_TRUE(estado->configured());
  // A fresh store over the same folder reads the profile back.
  Store outro(pastas.suporte, cofre);
  rodar(outro.init());
  EXPECT_EQ(outro.loadProviders().size(), 1);

  // Editing it: the stored key fills the field; an empty name becomes "Provedor".
  ProviderPageState edicao;
  edicao.iniciarComPerfil(id);
  EXPECT_EQ(edicao.titulo(), QStringLiteral("Editar provedor"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return edicao.property("chave").toString() == u"sk-boa"; }, 3000));
  edicao.setProperty("nome", QStringLiteral("   "));
  rodar(edicao._save());
  EXPECT_EQ(estado->providers.first().name, QStringLiteral("Provedor"));

  // An empty base URL stores nothing.
  ProviderPageState semUrl;
  preencher(semUrl, QStringLiteral("  "), QStringLiteral("k"));
  rodar(semUrl._save());
  EXPECT_FALSE(semUrl.mensagemDeSucesso());
  EXPECT_EQ(estado->providers.size(), 1);
}

// The profile list cannot reach the disk: the save is one step, so the key
// goes back to what it was (none for a new profile, the old one for an
// edited profile), the list too, and the page is free and says why.
TEST_F(Conta, PerfilQueNaoChegaAoDiscoDevolveAChaveEDizPorque) {
  ProviderPageState primeira;
  preencher(primeira, servidor.urlV1(), QStringLiteral("sk-antiga"));
  rodar(primeira._save());
  ASSERT_EQ(estado->providers.size(), 1);
  const QString id = estado->providers.first().id;

  // The preference file's place taken by a folder: no write of it succeeds
  // (and the writer gives up soon).
  const auto limite = ArquivoAtomico::limiteDaTroca;
  ArquivoAtomico::limiteDaTroca = std::chrono::milliseconds(100);
  const QString arquivo = store->caminhoDoArquivo();
  ASSERT_TRUE(QFile::remove(arquivo));
  ASSERT_TRUE(QDir().mkpath(arquivo));
  struct Caso {
    const char *nome;
    std::function<void(ProviderPageState &)> abrir;
    std::map<QString, QString> cofreDepois;
  } casos[] = {
      {"novo", [&](ProviderPageState &p) { preencher(p, servidor.urlV1(), QStringLiteral("sk-nova")); },
       {{QStringLiteral("apikey_") + id, QStringLiteral("sk-antiga")}}},
      {"editado",
       [&](ProviderPageState &p) {
         p.iniciarComPerfil(id);
         ASSERT_TRUE(QTest::qWaitFor([&] { return p.property("chave").toString() == u"sk-antiga"; }, 3000));
         p.setProperty("nome", QStringLiteral("Outro nome"));
         p.setProperty("chave", QStringLiteral("sk-trocada"));
       },
       {{QStringLiteral("apikey_") + id, QStringLiteral("sk-antiga")}}},
  };
  for (const Caso &c : casos) {
    ProviderPageState p;
    QSignalSpy salvo(&p, &ProviderPageState::salvo);
    c.abrir(p);
    rodar(p._save());
    EXPECT_EQ(salvo.count(), 0) << c.nome;
    EXPECT_FALSE(p.ocupado()) << c.nome;
    EXPECT_FALSE(p.mensagemDeSucesso()) << c.nome;
    EXPECT_TRUE(p.mensagem().startsWith(QStringLiteral("Não consegui salvar o provedor: "))) << p.mensagem().toStdString();
    EXPECT_EQ(cofre->entradas, c.cofreDepois) << c.nome;
    ASSERT_EQ(estado->providers.size(), 1) << c.nome;
    EXPECT_EQ(estado->providers.first().name, QStringLiteral("Meu servidor")) << c.nome;
    EXPECT_EQ(store->loadProviders().size(), 1) << c.nome;
  }
  ArquivoAtomico::limiteDaTroca = limite;
}

TEST_F(Conta, ComecoComoConvidadoSemServicoLimiteEPularBoasVindas) {
  // No house service yet: the screen's own sentence, nothing written.
  OnboardingPageState tela;
  QSignalSpy concluida(&tela, &OnboardingPageState::concluida);
  tela.setProperty("pularBoasVindas", true);
  rodar(tela._comecar());
  EXPECT_EQ(tela.erro(), QStringLiteral("Não consegui preparar o app agora. Confira sua internet e tente de novo."));
  EXPECT_FALSE(tela.preparando());
  EXPECT_FALSE(store->pulaBoasVindas());

  auto &g = ServicosDaConta::instance().ganchos;
  // Success with the box ticked writes "pula_boasvindas" before the chat opens.
  g.comecarComoConvidado = []() -> QCoro::Task<void> { co_return; };
  rodar(tela._comecar());
  EXPECT_TRUE(tela.erro().isEmpty());
  EXPECT_EQ(concluida.count(), 1);
  EXPECT_TRUE(store->pulaBoasVindas());
}

TEST_F(Conta, SeletorDetectaServidoresLocais) {
  ServidorDeModelos outro;
  ASSERT_TRUE(outro.iniciar());
  auto &g = ServicosDaConta::instance().ganchos;
  g.limiteDaSondagem = std::chrono::milliseconds(300);
  auto alvo = [](const ServidorDeModelos &s, const char *preset) {
    return AlvoLocal{s.urlV1(), QString::fromLatin1(preset), QString::fromLatin1(preset), s.urlV1() + QStringLiteral("/models")};
  };
  const AlvoLocal ninguem{QStringLiteral("http://127.0.0.1:1/v1"), QStringLiteral("Ollama"), QStringLiteral("ollama"), QStringLiteral("http://127.0.0.1:1/api/tags")};

  SeletorDeProvedorState seletor;
  QSignalSpy escolhido(&seletor, &SeletorDeProvedorState::escolhido);
  const QVariantList grupos = seletor.grupos();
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

  g.alvosLocais = {ninguem, alvo(servidor, "lmstudio")};
  rodar(seletor._detectar());
  ASSERT_EQ(escolhido.count(), 1);
  EXPECT_EQ(escolhido.first().first().toString(), QStringLiteral("lmstudio"));

  g.alvosLocais = {alvo(servidor, "lmstudio"), alvo(outro, "llamacpp")};
  rodar(seletor._detectar());
  EXPECT_EQ(escolhido.count(), 1);
  EXPECT_EQ(seletor.status(), QStringLiteral("Mais de um servidor encontrado. Escolha abaixo."));
  int marcados = 0;
  for (const QVariant &p : seletor.grupos()[2].toMap().value(QStringLiteral("presets")).toList())
    marcados += p.toMap().value(QStringLiteral("detectado")).toBool();
  EXPECT_EQ(marcados, 2);
}

// A start slower than the limit: the time-limit text and the buttons back;
// a second press waits for the same start instead of starting another, and
// a screen that goes before the start ends is told nothing.
TEST_F(Conta, ComecoComoConvidadoAlemDoLimite) {
  auto tela = std::make_unique<OnboardingPageState>();
  QSignalSpy concluida(tela.get(), &OnboardingPageState::concluida);
  auto &g = ServicosDaConta::instance().ganchos;
  g.limiteDoConvidado = std::chrono::milliseconds(30);
  int inicios = 0;
  bool liberar = false, terminou = false;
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
  EXPECT_EQ(inicios, 1);
  tela.reset();
  liberar = true;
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
  const std::function<QCoro::Task<void>()> falhas[] = {
      [&]() -> QCoro::Task<void> {
        ++iniciados;
        ++falharam;
        throw std::runtime_error("sem rede");
        co_return;
      },
      [&]() -> QCoro::Task<void> {
        ++iniciados;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        ++falharam;
        throw std::runtime_error("sem rede");
      },
  };
  for (const auto &falha : falhas) {
    g.comecarComoConvidado = falha;
    for (int i = 0; i < 100; ++i) {
      auto tela = std::make_unique<OnboardingPageState>();
      if (i % 4 == 3) {
        tela->comecar();
        continue;  // closed at once
      }
      rodar(tela->_comecar());
      EXPECT_EQ(tela->erro(), QStringLiteral("Não consegui preparar o app agora. Confira sua internet e tente de novo.")) << i;
      EXPECT_FALSE(tela->preparando());
    }
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return falharam == iniciados; }, 5000));
  EXPECT_EQ(iniciados, 200);
}
