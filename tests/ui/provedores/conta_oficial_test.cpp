// The official-account page over the vendor tool stand-in: its status box,
// signing in (the Codex app server kept for the browser sign-in, watched
// until connected), signing out, and the installation dialog's figures.
#include "core/conversa/app_state.h"
#include "data/preferencias/cofre_seguro.h"
#include "ferramentas.h"
#include "support/rodar.h"
#include "llm/fornecedores/runtime_oficial_transport.h"
#include "ui/provedores/instalacao_oficial_page.h"
#include "ui/provedores/provider_page.h"
#include "ui/provedores/servicos_dos_provedores.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <csignal>

namespace {

class ContaOficial : public ComFerramentas {
protected:
  void SetUp() override {
    ComFerramentas::SetUp();
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    auto &g = ServicosDosProvedores::instance().ganchos;
    g = GanchosDosProvedores();
    g.estado = [this]() -> AppState & { return *estado; };
    g.abrirEndereco = [this](const QUrl &u) {
      abertos << u.toString();
      return true;
    };
    ProviderPageState::intervaloDaVigia() = std::chrono::milliseconds(50);
  }
  void TearDown() override {
    RuntimeOficial::_encerrarLoginCodex();
    ProviderPageState::intervaloDaVigia() = std::chrono::milliseconds(3000);
    ServicosDosProvedores::instance().ganchos = GanchosDosProvedores();
    estado.reset();
    db.reset();
    store.reset();
    ComFerramentas::TearDown();
  }
  // The page of a new profile of that preset, its state loaded.
  std::unique_ptr<ProviderPageState> pagina(const char *preset) {
    auto p = std::make_unique<ProviderPageState>();
    p->iniciarComPreset(QString::fromLatin1(preset));
    EXPECT_TRUE(p->contaOficial());
    EXPECT_TRUE(QTest::qWaitFor([&] { return p->estadoDaConta().has_value(); }, 10000)) << preset;
    return p;
  }

  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  QStringList abertos;
};

bool vivo(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

} // namespace

TEST_F(ContaOficial, CaixaDeEstadoDeCadaCliente) {
  // Claude Code with a key: connected, and "Conectar" starts nothing.
  auto claude = pagina("conta-claude");
  EXPECT_EQ(claude->titulo(), QStringLiteral("Assinaturas oficiais"));
  EXPECT_EQ(claude->faceDoEstado(), QStringLiteral("conectado"));
  EXPECT_EQ(claude->tituloDoEstado(), QStringLiteral("Conectado"));
  EXPECT_EQ(claude->detalheDoEstado(), QStringLiteral("Conectado · chave de API"));
  EXPECT_EQ(claude->versaoInstalada(), QStringLiteral("1.0.0 (falso)"));
  const size_t antes = registros().size();
  rodar(claude->_conectarContaOficial());
  EXPECT_EQ(claude->mensagem(), QStringLiteral("Conta já conectada no cliente oficial. Conectado · chave de API"));
  EXPECT_FALSE(claude->vigiando());
  EXPECT_EQ(registros().size(), antes);
  ASSERT_EQ(estado->providers.size(), 1);
  EXPECT_EQ(store->activeProviderId(), estado->providers.first().id);
  EXPECT_FALSE(claude->modelosDaConta().isEmpty());

  // Muse Code: a Desk is needed, nothing to press.
  auto muse = std::make_unique<ProviderPageState>();
  muse->iniciarComPreset(QStringLiteral("conta-muse"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return muse->estadoDaConta().has_value(); }, 5000));
  EXPECT_EQ(muse->faceDoEstado(), QStringLiteral("desk"));
  EXPECT_EQ(muse->tituloDoEstado(), QStringLiteral("Desk necessário"));
  EXPECT_FALSE(muse->suportado());
  rodar(muse->_conectarContaOficial());
  EXPECT_EQ(muse->mensagem(), QStringLiteral("Este provedor precisa de um computador vinculado e online."));

  // Gemini CLI absent: "Instalar" asks the dialog, and a dialog closed
  // without installing leaves the state as read.
  ASSERT_TRUE(QFile::remove(QDir(bin()).filePath(QStringLiteral("gemini"))));
  auto gemini = pagina("conta-gemini");
  EXPECT_EQ(gemini->faceDoEstado(), QStringLiteral("instalar"));
  EXPECT_EQ(gemini->tituloDoEstado(), QStringLiteral("Cliente oficial não instalado"));
  QSignalSpy dialogo(gemini.get(), &ProviderPageState::abrirInstalacao);
  QObject::connect(gemini.get(), &ProviderPageState::abrirInstalacao, gemini.get(), [&] {
    QMetaObject::invokeMethod(gemini.get(), [&] { gemini->responderInstalacao(false); }, Qt::QueuedConnection);
  });
  rodar(gemini->_conectarContaOficial());
  ASSERT_EQ(dialogo.count(), 1);
  EXPECT_EQ(dialogo.first().first().toString(), QStringLiteral("gemini"));
  EXPECT_TRUE(gemini->mensagem().isEmpty());
  EXPECT_FALSE(gemini->ocupado());
}

// Gemini CLI, Copilot CLI and Qwen Code never say whether they are signed
// in: their page offers "Desconectar" beside "Conectar". Copilot's opens its
// window with the sentence; a Qwen profile's deletes its two folders only.
TEST_F(ContaOficial, SairDosClientesQueNaoDizemSeEstaoConectados) {
  // A terminal that writes down what it was asked to run.
  const QString janelas = QDir(raiz.path()).filePath(QStringLiteral("janelas.txt"));
  {
    QFile t(QDir(bin()).filePath(QStringLiteral("x-terminal-emulator")));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("#!/bin/sh\necho \"$@\" >> '" + janelas.toUtf8() + "'\n");
    t.close();
    t.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  auto lidas = [&] {
    QFile f(janelas);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
  };
  auto copilot = pagina("conta-copilot");
  EXPECT_EQ(copilot->faceDoEstado(), QStringLiteral("conectar"));
  EXPECT_TRUE(copilot->desconectarSemEstado());
  rodar(copilot->_desconectarContaOficial());
  EXPECT_TRUE(copilot->mensagemDeSucesso());
  EXPECT_EQ(copilot->mensagem(),
            QStringLiteral("O Copilot oficial foi aberto. Digite /logout para desconectar a conta e depois volte ao Vexora."));
  ASSERT_TRUE(QTest::qWaitFor([&] { return lidas().size() == 1; }, 5000));
  EXPECT_EQ(lidas().first(), QStringLiteral("-e ") + QDir(bin()).filePath(QStringLiteral("copilot")));

  rodar(RuntimeOficial::_prepararAmbiente(QStringLiteral("qwen-zai")));
  auto qwen = pagina("conta-qwen");
  EXPECT_TRUE(qwen->desconectarSemEstado());
  ASSERT_TRUE(QFileInfo::exists(suporte(QStringLiteral("runtimes/qwen/home"))));
  rodar(qwen->_desconectarContaOficial());
  EXPECT_EQ(qwen->mensagem(), QStringLiteral("Conta desconectada deste perfil do Qwen Code no Vexora."));
  EXPECT_FALSE(QFileInfo::exists(suporte(QStringLiteral("runtimes/qwen/home"))));
  EXPECT_FALSE(QFileInfo::exists(suporte(QStringLiteral("runtimes/qwen/runtime"))));
  EXPECT_TRUE(QFileInfo::exists(suporte(QStringLiteral("runtimes/qwen-zai/home"))));
  EXPECT_EQ(lidas().size(), 1) << "Qwen signs out without a window";

  // Claude Code and Codex say it: their sign-out sits on "Conectado" only.
  EXPECT_FALSE(pagina("conta-claude")->desconectarSemEstado());
  EXPECT_FALSE(pagina("conta-codex")->desconectarSemEstado());
}

// Codex: the sign-in address goes to the browser opener, the watch polls
// until the account connects, a second start ends the first app server,
// and signing out ends the pending one and runs "codex logout".
TEST_F(ContaOficial, CodexEntraPeloNavegadorESai) {
  roteiro({{"codex", {{"app_server", {{"resultado", {{"authUrl", "https://auth.exemplo/entrar?x=1"}}}}}}}});
  auto p = pagina("conta-codex");
  EXPECT_EQ(p->faceDoEstado(), QStringLiteral("conectar"));
  rodar(p->_conectarContaOficial());
  EXPECT_TRUE(p->mensagemDeSucesso()) << p->mensagem().toStdString();
  EXPECT_EQ(p->mensagem(), QStringLiteral("Autenticação oficial aberta no navegador. Ao concluir, volte e toque em Testar."));
  EXPECT_EQ(abertos, QStringList{QStringLiteral("https://auth.exemplo/entrar?x=1")});
  EXPECT_TRUE(p->aguardandoLogin());
  EXPECT_TRUE(p->vigiando());
  const qint64 primeiro = RuntimeOficial::pidDoLoginCodex();
  ASSERT_TRUE(vivo(primeiro));

  // A second start: one app server only.
  rodar(p->_conectarContaOficial());
  const qint64 segundo = RuntimeOficial::pidDoLoginCodex();
  EXPECT_NE(segundo, primeiro);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !vivo(primeiro); }, 5000));

  // Signed in (as the browser would finish): the next poll shows it.
  roteiro(Json::object());
  ASSERT_TRUE(QTest::qWaitFor([&] { return p->faceDoEstado() == u"conectado"; }, 5000));
  EXPECT_FALSE(p->vigiando());
  EXPECT_FALSE(p->aguardandoLogin());
  EXPECT_TRUE(p->mensagem().isEmpty());

  rodar(p->_desconectarContaOficial());
  EXPECT_EQ(p->mensagem(), QStringLiteral("Conta desconectada do cliente oficial neste computador."));
  EXPECT_EQ(p->faceDoEstado(), QStringLiteral("conectar"));
  EXPECT_EQ(RuntimeOficial::pidDoLoginCodex(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !vivo(segundo); }, 5000));
  // The account's model list, read once it connected, may still be writing
  // its own record down after the sign-out's.
  const std::vector<Json> r = registros();
  EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const Json &j) { return j.value("args", Json()) == Json::array({"logout"}); }), 1)
      << json::texto(Json(r));
}

TEST_F(ContaOficial, CodexComEnderecoRuimNaoAbreNada) {
  for (const char *ruim : {"http://auth.exemplo/entrar", "javascript:alert(1)", "não é endereço"}) {
    roteiro({{"codex", {{"app_server", {{"resultado", {{"authUrl", ruim}}}}}}}});
    try {
      rodar(RuntimeOficial::iniciarLogin(QStringLiteral("codex")));
      ADD_FAILURE() << ruim;
    } catch (const LlmException &e) {
      EXPECT_EQ(e.mensagem, QStringLiteral("O Codex devolveu uma URL OAuth inválida.")) << ruim;
    }
    EXPECT_EQ(RuntimeOficial::pidDoLoginCodex(), 0) << ruim;
  }
  EXPECT_TRUE(abertos.isEmpty());
}

// The pending sign-in's app server that ends after its initialize answer,
// never answers it, or never answers the sign-in; and the browser sign-in
// that never completes: each ends with its sentence and no app server left.
// The limits are shortened (8 s, 12 s and 900 s in the program).
TEST_F(ContaOficial, AppServerDoLoginQueSaiOuSeCala) {
  const PrazosDoLoginCodex antes = RuntimeOficial::prazosDoLoginCodex();
  RuntimeOficial::prazosDoLoginCodex() = {std::chrono::milliseconds(400), std::chrono::milliseconds(600),
                                          std::chrono::milliseconds(500)};
  const QString codex = QDir(bin()).filePath(QStringLiteral("codex"));
  struct Caso {
    const char *nome;
    Json app;
    const char *mensagem;
  } casos[] = {
      {"sai depois do início", {{"sair_apos_inicio", true}}, "O cliente Codex encerrou antes de abrir o OAuth."},
      {"não responde ao início", {{"mudo", true}}, "O Codex não respondeu ao início em 8 s."},
      {"não abre o OAuth", {{"silencio", true}}, "O Codex não abriu o OAuth em 12 s."},
  };
  for (const Caso &c : casos) {
    roteiro({{"codex", {{"app_server", c.app}}}});
    std::optional<QString> falha;
    QElapsedTimer relogio;
    relogio.start();
    try {
      rodar(RuntimeOficial::_iniciarLoginCodex(codex));
    } catch (const LlmException &e) {
      falha = e.mensagem;
    }
    EXPECT_EQ(falha.value_or(QStringLiteral("(sem falha)")), QString::fromUtf8(c.mensagem)) << c.nome;
    EXPECT_LT(relogio.elapsed(), 5000) << c.nome;
    EXPECT_EQ(RuntimeOficial::pidDoLoginCodex(), 0) << c.nome;
  }
  // Every app server the stand-in started is gone.
  const QByteArray servidor = codex.toUtf8() + QByteArray(1, '\0') + QByteArray("app-server");
  EXPECT_TRUE(QTest::qWaitFor([&] {
    for (const QString &p : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
      QFile f(QStringLiteral("/proc/%1/cmdline").arg(p));
      if (f.open(QIODevice::ReadOnly) && f.readAll().contains(servidor) && vivo(p.toLongLong())) return false;
    }
    return true;
  }, 5000));

  // On the page: the sentence in the failure colour, nothing opened, no watch.
  roteiro({{"codex", {{"app_server", {{"sair_apos_inicio", true}}}}}});
  auto p = pagina("conta-codex");
  rodar(p->_conectarContaOficial());
  EXPECT_FALSE(p->mensagemDeSucesso());
  EXPECT_EQ(p->mensagem(), QStringLiteral("O cliente Codex encerrou antes de abrir o OAuth."));
  EXPECT_FALSE(p->vigiando());
  EXPECT_TRUE(abertos.isEmpty());

  // A browser sign-in that never completes ends at the expiry.
  roteiro({{"codex", {{"app_server", {{"resultado", {{"authUrl", "https://auth.exemplo/entrar"}}}}}}}});
  const InicioLoginOficial inicio = rodar(RuntimeOficial::_iniciarLoginCodex(codex));
  EXPECT_EQ(inicio.endereco, QUrl(QStringLiteral("https://auth.exemplo/entrar")));
  const qint64 pid = RuntimeOficial::pidDoLoginCodex();
  ASSERT_TRUE(vivo(pid));
  EXPECT_TRUE(QTest::qWaitFor([&] { return RuntimeOficial::pidDoLoginCodex() == 0; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !vivo(pid); }, 5000));
  RuntimeOficial::prazosDoLoginCodex() = antes;
}

// The dialog's figures while the installer runs (a download that never
// answers) and after it was cancelled.
TEST_F(ContaOficial, DialogoDeInstalacao) {
  QTcpServer mudo;
  ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost, 0));
  const EnderecosOficiais anteriores = RuntimeOficial::enderecos();
  RuntimeOficial::enderecos().codexSh = QStringLiteral("http://127.0.0.1:%1/install.sh").arg(mudo.serverPort());
  ASSERT_TRUE(QFile::remove(QDir(bin()).filePath(QStringLiteral("codex"))));
  InstalacaoOficialState d;
  qint64 agora = 45000;
  d.decorrido = [&] { return agora; };
  d.iniciar(QStringLiteral("codex"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return d.etapa() == u"Instalando"; }, 5000));
  EXPECT_TRUE(d.instalando());
  EXPECT_EQ(d.percentual(), QStringLiteral("50% · estimado"));
  EXPECT_EQ(d.etapaDeTres(), QStringLiteral("Etapa 2 de 3"));
  EXPECT_EQ(d.linhaDoTempo(), QStringLiteral("00:45 decorrido · ~00:45 restante"));
  agora = 95000;
  EXPECT_EQ(d.percentual(), QStringLiteral("88% · estimado"));
  EXPECT_EQ(d.linhaDoTempo(), QStringLiteral("01:35 decorrido · Finalizando…"));
  EXPECT_FALSE(d.fechar());
  ASSERT_TRUE(QTest::qWaitFor([&] { return d.terminou(); }, 10000));
  EXPECT_EQ(d.percentual(), QStringLiteral("Interrompido"));
  EXPECT_EQ(d.etapa(), QStringLiteral("A instalação falhou"));
  EXPECT_EQ(d.detalhe(), QStringLiteral("Instalação cancelada."));
  EXPECT_FALSE(RuntimeOficial::instalando());

  // Already installed: 100 % and ready at once.
  InstalacaoOficialState pronto;
  pronto.iniciar(QStringLiteral("claude"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return pronto.terminou(); }, 5000));
  EXPECT_TRUE(pronto.pronto());
  EXPECT_EQ(pronto.percentual(), QStringLiteral("100%"));
  EXPECT_EQ(pronto.etapa(), QStringLiteral("Instalação concluída"));
  EXPECT_EQ(pronto.detalhe(), QStringLiteral("Cliente oficial claude já está instalado."));
  RuntimeOficial::enderecos() = anteriores;
}

// "Testar Code" stops at the tool's state when it is not signed in, and at
// the account's validation when the tool answers nothing: no model is
// certified in either case.
TEST_F(ContaOficial, TestarCodeParaNoEstadoOuNaValidacao) {
  // As app/ registers it.
  const auto fabrica = fabricasDeTransporte().runtimeOficial;
  fabricasDeTransporte().runtimeOficial = []() -> std::shared_ptr<LlmTransport> { return runtimeOficialTransport(); };
  roteiro({{"claude", {{"auth status", {{"saida", "{\"loggedIn\": false}\n"}, {"codigo", 1}}}}}});
  auto fora = pagina("conta-claude");
  ASSERT_FALSE(fora->estadoDaConta()->conectado);
  const QString detalhe = fora->estadoDaConta()->detalhe;
  const size_t antes = registros().size();
  rodar(fora->_test());
  EXPECT_FALSE(fora->mensagemDeSucesso());
  EXPECT_EQ(fora->mensagem(), detalhe);
  EXPECT_EQ(registros().size(), antes) << "no run of the tool";
  EXPECT_TRUE(fora->matrizCode().isEmpty());

  // Signed in, but the run answers no text.
  roteiro({{"claude", {{"linhas", Json::array()}}}});
  auto mudo = pagina("conta-claude");
  rodar(mudo->_test());
  EXPECT_FALSE(mudo->mensagemDeSucesso());
  EXPECT_EQ(mudo->mensagem(),
            QStringLiteral("O cliente abriu, mas a conta não devolveu uma resposta. Confira assinatura e limite."));
  EXPECT_TRUE(mudo->matrizCode().isEmpty());
  for (const ProviderProfile &p : estado->providers)
    EXPECT_EQ(json::texto(p.modelInfo).find("certificacao_code"), std::string::npos);
  fabricasDeTransporte().runtimeOficial = fabrica;
}
