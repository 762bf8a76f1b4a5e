// The SSH screens in the program's root composition against a real sshd on
// the loopback: the connection dialog and its test, the host-identity
// questions, the connections page and its card, deleting a connection, and
// the remote folder picker over SFTP.

#include "raiz_do_ssh.h"
#include "support/sshd_de_teste.h"

#include "core/terminal/cliente_ssh.h"
#include "ui/ssh/lista_de_conexoes.h"

#include <QDir>

namespace {

class TelasSsh : public RaizDoSsh, protected SshdDeTeste, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    RaizDoSsh::SetUp();
    if (!permitido()) GTEST_SKIP() << "unshare --mount não é permitido aqui (os testes de SSH rodam como root)";
    prepararSshd(temporaria(QStringLiteral("ssh")));
  }
  void TearDown() override {
    RaizDoSsh::TearDown();
    parar();
  }
  QString modo() const override { return QString::fromLatin1(GetParam()); }

  // Opens "Conectar por SSH" for the terminal, as the terminal panel does.
  void abrirDialogo(Terminal &t, std::optional<Servidor> pre = std::nullopt) {
    resultado.reset();
    tarefa = [](TelasSsh *eu, Terminal *t, std::optional<Servidor> pre) -> QCoro::Task<void> {
      auto dialogo = TelasDoSsh::instance().conectarSsh(*t, pre);
      const bool r = co_await dialogo;
      eu->resultado = r;
    }(this, &t, std::move(pre));
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("dialogoConectarSsh"), 5000));
  }
  void preencher(const QString &senha) {
    ASSERT_TRUE(digitar(QStringLiteral("ssh-servidor"), QStringLiteral("127.0.0.1")));
    ASSERT_TRUE(digitar(QStringLiteral("ssh-porta"), QString::number(porta)));
    ASSERT_TRUE(digitar(QStringLiteral("ssh-usuario"), QStringLiteral("vexorateste")));
    ASSERT_TRUE(digitar(QStringLiteral("ssh-senha"), senha));
  }
  Projeto conexao(const QString &dono = QStringLiteral("pc-de-teste")) const {
    Projeto p;
    p.nome = QStringLiteral("servidor-de-teste");
    p.caminho = d + QStringLiteral("/home");
    p.onde = OndeMora::ssh;
    p.host = QStringLiteral("127.0.0.1");
    p.usuario = QStringLiteral("vexorateste");
    p.porta = porta;
    p.dono = dono;
    return p;
  }

  QCoro::Task<void> tarefa = []() -> QCoro::Task<void> { co_return; }();
  std::optional<bool> resultado;
};

// The form checks itself, "Testar" asks the new host key once and says so
// in green; "Conectar" then connects without asking again.
TEST_P(TelasSsh, TestarPerguntaAIdentidadeEConectar) {
  Terminal &t = Terminal::instance();
  abrirDialogo(t);
  foto(QStringLiteral("dialogo_vazio"));
  // The form's own checks.
  ASSERT_TRUE(digitar(QStringLiteral("ssh-porta"), QStringLiteral("70000")));
  ASSERT_TRUE(digitar(QStringLiteral("ssh-servidor"), QStringLiteral("127.0.0.1")));
  ASSERT_TRUE(digitar(QStringLiteral("ssh-usuario"), QStringLiteral("vexorateste")));
  ASSERT_TRUE(clicar(QStringLiteral("ssh-conectar")));
  EXPECT_TRUE(esperarTexto(QStringLiteral("ssh-texto-da-mensagem"), [](const QString &m) { return !m.isEmpty(); }));
  EXPECT_TRUE(item(QStringLiteral("dialogoConectarSsh")) || tela::achar(janela, QStringLiteral("dialogoConectarSsh")));
  preencher(QStringLiteral("senha123"));
  EXPECT_EQ(texto(QStringLiteral("ssh-texto-da-mensagem")), QString());

  ASSERT_TRUE(clicar(QStringLiteral("ssh-testar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("dialogoDeIdentidade"), 15000));
  EXPECT_EQ(tituloDe(QStringLiteral("dialogoDeIdentidade")), u"Primeira vez neste servidor");
  foto(QStringLiteral("identidade_nova"));
  EXPECT_EQ(dialogoSemNome(QStringLiteral("dialogoDeIdentidade")), QStringList());
  ASSERT_TRUE(clicar(QStringLiteral("identidade-aceitar")));
  ASSERT_TRUE(esperarTexto(QStringLiteral("ssh-texto-da-mensagem"),
                           [](const QString &m) { return m == u"Conexão certa. Pode conectar."; }))
      << texto(QStringLiteral("ssh-texto-da-mensagem")).toStdString();
  foto(QStringLiteral("dialogo_testado"));
  // The dialog, read by a screen reader.
  EXPECT_EQ(dialogoSemNome(QStringLiteral("dialogoConectarSsh")), QStringList());

  ASSERT_TRUE(clicar(QStringLiteral("ssh-conectar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return resultado.has_value(); }, 20000));
  EXPECT_TRUE(*resultado);
  EXPECT_TRUE(t.conectado());
  EXPECT_FALSE(tela::achar(janela, QStringLiteral("dialogoDeIdentidade")));
  // The password is kept once the login succeeded.
  EXPECT_EQ(rodar(store->readSshPassword(QStringLiteral("127.0.0.1"), porta, QStringLiteral("vexorateste"))),
            std::optional<QString>(QStringLiteral("senha123")));
}

// A changed host key: an outside tap does not dismiss the question;
// "Não conectar" leaves the terminal disconnected and the bar names the host.
TEST_P(TelasSsh, IdentidadeMudadaSoFechaPelosBotoes) {
  // The first key, trusted without asking.
  const auto pergunta = Terminal::confirmarIdentidade;
  Terminal::confirmarIdentidade = nullptr;
  rodar(testarConexao(servidor(), QStringLiteral("senha123"), std::nullopt, &chaves));
  Terminal::confirmarIdentidade = pergunta;
  parar();
  iniciarSshd(QStringLiteral("host2"));
  Terminal &t = Terminal::instance();
  Servidor s = servidor();
  abrirDialogo(t, s);
  ASSERT_TRUE(digitar(QStringLiteral("ssh-senha"), QStringLiteral("senha123")));
  ASSERT_TRUE(clicar(QStringLiteral("ssh-conectar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("dialogoDeIdentidade"), 15000));
  EXPECT_EQ(tituloDe(QStringLiteral("dialogoDeIdentidade")), u"A identidade deste servidor mudou");
  foto(QStringLiteral("identidade_mudou"));
  QTest::mouseClick(janela, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);
  EXPECT_TRUE(tela::aberto(janela, QStringLiteral("dialogoDeIdentidade"), 500));
  ASSERT_TRUE(clicar(QStringLiteral("identidade-recusar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return resultado.has_value(); }, 20000));
  EXPECT_FALSE(*resultado);
  EXPECT_FALSE(t.conectado());
  ASSERT_FALSE(barras.isEmpty());
  EXPECT_TRUE(barras.last().contains(QStringLiteral("127.0.0.1"))) << barras.last().toStdString();
}

// The connections page: the card of a connected terminal with its latency,
// "Desconectar", then deleting forgets the saved password and key path.
TEST_P(TelasSsh, PaginaDeConexoesCartaoDesconectarEExcluir) {
  Terminal &t = Terminal::instance();
  Servidor s = servidor(QStringLiteral("id_openssh"));
  s.apelido = QStringLiteral("servidor-de-teste");
  conectarSemPerguntar(t, s, QStringLiteral("senha123"));
  ASSERT_TRUE(t.conectado());
  ASSERT_TRUE(store->readSshKeyPath(QStringLiteral("127.0.0.1"), porta, QStringLiteral("vexorateste")));
  Projeto p = conexao();
  p.chave = s.chave.value_or(QString());
  rodar(projetos->substituirRecentes({p}));
  Conversation c;
  c.id = QStringLiteral("conv-1");
  c.title = QStringLiteral("Deploy do site");
  c.projeto = p.nome;
  c.updatedAt = 10;
  estado->conversations = {c};

  controle.abrirPagina(QStringLiteral("conexoes"));
  ASSERT_TRUE(esperarTexto(QStringLiteral("conexao-estado"), [](const QString &e) { return e == u"Conectado"; }))
      << texto(QStringLiteral("conexao-estado")).toStdString();
  EXPECT_EQ(texto(QStringLiteral("conexao-nome")), u"servidor-de-teste");
  EXPECT_EQ(texto(QStringLiteral("conexao-endereco")), QStringLiteral("vexorateste@127.0.0.1:") + QString::number(porta));
  EXPECT_EQ(texto(QStringLiteral("conexao-quem")), u"Este computador");
  EXPECT_EQ(texto(QStringLiteral("conexoes-cabecalho")), u"1 conexão");
  EXPECT_TRUE(texto(QStringLiteral("conexao-linha")).contains(QStringLiteral("Latência: "))) << texto(QStringLiteral("conexao-linha")).toStdString();
  EXPECT_EQ(texto(QStringLiteral("conexao-principal-0")), u"Abrir terminal");
  ASSERT_TRUE(clicar(QStringLiteral("conexao-conversas-0")));
  EXPECT_TRUE(esperarTexto(QStringLiteral("conexao-conversa-0"), [](const QString &t) { return t.contains(u"Deploy do site"); }));
  foto(QStringLiteral("conexoes_conectado"));
  // The page, read by a screen reader.
  EXPECT_EQ(semNome(item(QStringLiteral("ConexoesPage"))), QStringList());

  ASSERT_TRUE(clicar(QStringLiteral("conexao-desconectar-0")));
  ASSERT_TRUE(esperarTexto(QStringLiteral("conexao-estado"), [](const QString &e) { return e == u"Desconectado"; }));
  EXPECT_FALSE(t.conectado());
  EXPECT_EQ(texto(QStringLiteral("conexao-principal-0")), u"Conectar");
  foto(QStringLiteral("conexoes_desconectado"));

  ASSERT_TRUE(clicar(QStringLiteral("conexao-mais-0")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conexao-menu-0")));
  auto *pagina = tela::achar(janela, QStringLiteral("ConexoesPage"));
  ListaDeConexoes *lista = qvariant_cast<ListaDeConexoes *>(pagina->property("estado"));
  ASSERT_TRUE(lista);
  QMetaObject::invokeMethod(tela::achar(janela, QStringLiteral("conexao-menu-0")), "close");
  lista->acao(0, QStringLiteral("excluir"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("conexoes-exclusao")));
  foto(QStringLiteral("conexoes_excluir"));
  ASSERT_TRUE(clicar(QStringLiteral("exclusao-excluir")));
  ASSERT_TRUE(esperarItem(QStringLiteral("conexoes-vazio")));
  EXPECT_TRUE(projetos->recentes.isEmpty());
  EXPECT_EQ(store->projetosApagados().value(QStringLiteral("servidor-de-teste")), 1700000000);
  EXPECT_EQ(rodar(store->readSshPassword(QStringLiteral("127.0.0.1"), porta, QStringLiteral("vexorateste"))), std::nullopt);
  EXPECT_EQ(store->readSshKeyPath(QStringLiteral("127.0.0.1"), porta, QStringLiteral("vexorateste")), std::nullopt);
  EXPECT_EQ(texto(QStringLiteral("conexoes-nova")).contains(QStringLiteral("Conectar por SSH")), true);
  foto(QStringLiteral("conexoes_vazio"));
}

// The remote picker walks the server's folders over SFTP and answers the
// folder shown; its channel ends with it.
TEST_P(TelasSsh, EscolherPastaRemota) {
  const QString arvore = d + QStringLiteral("/home/arvore");
  for (const char *n : {"projetos/site", "projetos/api", "Docs"}) QDir().mkpath(arvore + u'/' + QString::fromUtf8(n));
  Terminal &t = Terminal::instance();
  conectarSemPerguntar(t, servidor(), QStringLiteral("senha123"));
  std::optional<std::optional<QString>> escolha;
  auto escolher = [](std::optional<std::optional<QString>> *fim, ClienteSsh *c, QString inicio) -> QCoro::Task<void> {
    auto painel = TelasDoSsh::instance().escolherPastaRemota(c, inicio, QStringLiteral("Pasta em 127.0.0.1"));
    *fim = co_await painel;
  }(&escolha, t.ssh(), arvore);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("navegadorRemoto")));
  ASSERT_TRUE(esperarItem(QStringLiteral("navegador-pasta-0")));
  EXPECT_EQ(texto(QStringLiteral("navegador-rodape")), u"2 pastas");
  EXPECT_TRUE(texto(QStringLiteral("navegador-pasta-0")).endsWith(u"Docs"));
  foto(QStringLiteral("pasta_remota"));
  ASSERT_TRUE(clicar(QStringLiteral("navegador-pasta-1")));
  ASSERT_TRUE(esperarTexto(QStringLiteral("navegador-aqui"), [&](const QString &a) { return a == arvore + QStringLiteral("/projetos"); }));
  ASSERT_TRUE(esperarItem(QStringLiteral("navegador-pasta-1")));
  ASSERT_TRUE(clicar(QStringLiteral("navegador-pasta-1")));
  ASSERT_TRUE(esperarTexto(QStringLiteral("navegador-rodape"), [](const QString &r) { return r == u"Nenhuma subpasta aqui."; }));
  ASSERT_TRUE(clicar(QStringLiteral("navegador-usar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return escolha.has_value(); }, 5000));
  EXPECT_EQ(*escolha, std::optional<QString>(arvore + QStringLiteral("/projetos/site")));
}

INSTANTIATE_TEST_SUITE_P(Temas, TelasSsh, ::testing::Values("claro", "escuro"));

} // namespace
