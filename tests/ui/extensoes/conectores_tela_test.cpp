// The service's official connectors in the connections tab, signed in, over
// the service stand-in: connecting through the browser and the wait for the
// authorisation, one connector at a time, disconnecting, and the answers a
// person must never see acted on.
#include "ui/extensoes/conectores_oficiais.h"
#include "ui/extensoes/tela_com_conta.h"

namespace {

const char *kConectores = R"([
  {"slug": "notion", "nome": "Notion", "descricao": "Páginas e bases do seu espaço.", "conectado": false},
  {"slug": "slack", "nome": "Slack", "descricao": "Canais do seu time.", "conectado": "true"},
  "não é um conector",
  {"slug": "drive", "nome": "Google Drive", "conectado": true}
])";

class TelaDosConectores : public TelaComConta {
protected:
  void abrir() {
    servico.conexoes.conectores = QJsonDocument::fromJson(kConectores).array();
    ServicosDasExtensoes::instance().ganchos.vizinhos.conectoresOficiais = [] {
      return QStringLiteral("qrc:/qt/qml/Vexora/Extensoes/ConectoresOficiais.qml");
    };
    iniciar("[]");
    controle.abrirPagina(QStringLiteral("ajustes-habilidades"));
    ASSERT_TRUE(esperarItem(QStringLiteral("habilidades-aba-conexao")));
    ASSERT_TRUE(clicar(QStringLiteral("habilidades-aba-conexao")));
    ASSERT_TRUE(esperarItem(QStringLiteral("conector-notion")));
    tela::assentar(janela);
  }
  void foto(const QString &nome) { tela::foto(janela, QStringLiteral("conectores_") + nome + u'_' + modo()); }
};

} // namespace

// Only objects are rows and only a true "conectado" is connected; "Conectar"
// sends the https address to the browser and waits with every other button
// off until the service says it is authorised, then reloads the house tools;
// "Desconectar" sends the DELETE and reads the list again.
TEST_P(TelaDosConectores, ConectaPeloNavegadorEDesconecta) {
  abrir();
  EXPECT_EQ(nomeAcessivel(QStringLiteral("conector-notion")), QStringLiteral("Notion, Páginas e bases do seu espaço."));
  EXPECT_EQ(textoDe(QStringLiteral("conector-acao-slack")), QStringLiteral("Conectar"));
  EXPECT_EQ(textoDe(QStringLiteral("conector-acao-drive")), QStringLiteral("Desconectar"));
  foto(QStringLiteral("lista"));

  // The wait's rounds pass on the test's clock: the first list still says
  // not connected, the second says connected.
  ASSERT_TRUE(clicar(QStringLiteral("conector-acao-notion")));
  EXPECT_EQ(abertos, QStringList{QStringLiteral("https://conector.example/entrar")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("conector-acao-notion")) == u"Desconectar"; }, 10000));
  EXPECT_EQ(servico.conexoes.pedidosDe(QStringLiteral("POST /conectores/notion/iniciar")).size(), 1);
  EXPECT_GE(servico.conexoes.pedidosDe(QStringLiteral("GET /conectores")).size(), 3);
  EXPECT_EQ(recargasDaCasa, 1);

  ASSERT_TRUE(clicar(QStringLiteral("conector-acao-drive")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("conector-acao-drive")) == u"Conectar"; }, 10000));
  EXPECT_EQ(servico.conexoes.pedidosDe(QStringLiteral("DELETE /conectores/drive")).size(), 1);
  EXPECT_EQ(recargasDaCasa, 2);
  EXPECT_TRUE(tela::faltasDeAcessibilidade(janela).isEmpty()) << tela::faltasDeAcessibilidade(janela).join(u'\n').toStdString();
}

// While one waits for its authorisation the others cannot start; a wait
// the person never answers ends quietly after its rounds.
TEST_P(TelaDosConectores, UmDeCadaVezEAEsperaTerminaCalada) {
  servico.conexoes.conectorAutoriza = false;
  // The pauses of the wait hold until the test lets them go.
  bool solto = false;
  ServicosDasExtensoes::instance().ganchos.pausa = [&solto](std::chrono::milliseconds) -> QCoro::Task<void> {
    while (!solto) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
  };
  abrir();
  // Fewer rounds than a person gets, so that the test asks fewer times.
  auto *vm = tela::achar(janela, QStringLiteral("conectores-oficiais"))->property("vm").value<ConectoresOficiaisState *>();
  ASSERT_TRUE(vm);
  EXPECT_EQ(vm->rodadas, 300);
  vm->rodadas = 12;
  ASSERT_TRUE(clicar(QStringLiteral("conector-acao-notion")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return nomeAcessivel(QStringLiteral("conector-notion")).contains(u"Aguardando"); }, 5000));
  EXPECT_FALSE(item(QStringLiteral("conector-acao-notion")));
  EXPECT_FALSE(habilitado(QStringLiteral("conector-acao-slack")));
  EXPECT_FALSE(habilitado(QStringLiteral("conector-acao-drive")));
  foto(QStringLiteral("aguardando"));
  solto = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return habilitado(QStringLiteral("conector-acao-notion")); }, 10000));
  EXPECT_EQ(textoDe(QStringLiteral("conector-acao-notion")), QStringLiteral("Conectar"));
  EXPECT_EQ(servico.conexoes.pedidosDe(QStringLiteral("GET /conectores")).size(), 1 + 12);
  EXPECT_EQ(aviso(), QString());
  EXPECT_EQ(recargasDaCasa, 0);
}

// An address that is not https opens nothing; a start without an address
// shows the service's words; nobody signed in gets the sign-in sentence.
TEST_P(TelaDosConectores, EnderecoInseguroErroDoServicoESemConta) {
  abrir();
  for (const char *url : {"http://conector.example/entrar", "javascript:alert(1)", "file:///etc/passwd"}) {
    servico.conexoes.urlConector = QString::fromLatin1(url);
    ASSERT_TRUE(clicar(QStringLiteral("conector-acao-notion")));
    ASSERT_TRUE(esperarAviso(QStringLiteral("Não consegui abrir o navegador."))) << url;
    ASSERT_TRUE(QTest::qWaitFor([&] { return habilitado(QStringLiteral("conector-acao-notion")); }, 5000));
  }
  EXPECT_TRUE(abertos.isEmpty()) << abertos.join(u' ').toStdString();

  servico.conexoes.urlConector.clear();
  servico.conexoes.erroDoConector = QStringLiteral("Este conector está em manutenção.");
  ASSERT_TRUE(clicar(QStringLiteral("conector-acao-notion")));
  ASSERT_TRUE(esperarAviso(QStringLiteral("Este conector está em manutenção.")));
  foto(QStringLiteral("erro_do_servico"));

  // Signed out while the tab is open: the next action says so.
  rodar(estado->removeProvider(QStringLiteral("vexora")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return habilitado(QStringLiteral("conector-acao-notion")); }, 5000));
  ASSERT_TRUE(clicar(QStringLiteral("conector-acao-notion")));
  ASSERT_TRUE(esperarAviso(QStringLiteral("Entre na sua conta para conectar serviços.")));
}

INSTANTIATE_TEST_SUITE_P(Temas, TelaDosConectores, ::testing::Values("claro", "escuro"));
